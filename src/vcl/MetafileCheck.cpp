#include "MetafileCheck.h"
#include "PixelLimit.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <queue>
#include <utility>
#include <vector>
#include <windows.h>

namespace {

// A record's bytes; every read is inside them, or gives 0 when a caller
// asks past their end (each check below first makes sure of its fields).
struct TSpan {
    const uint8_t* Data;
    uint64_t Size;

    uint32_t U16(uint64_t at) const { return at + 2 <= Size ? uint32_t(Data[at] | Data[at + 1] << 8) : 0; }
    uint32_t U32(uint64_t at) const
    {
        return at + 4 <= Size ? uint32_t(Data[at]) | uint32_t(Data[at + 1]) << 8 | uint32_t(Data[at + 2]) << 16 |
                                    uint32_t(Data[at + 3]) << 24
                              : 0;
    }
    int64_t I32(uint64_t at) const { return static_cast<int32_t>(U32(at)); }
    TSpan From(uint64_t at) const { return at <= Size ? TSpan{Data + at, Size - at} : TSpan{Data + Size, 0}; }
    // Whether Count items of Each bytes starting at At lie within.
    bool Holds(uint64_t At, uint64_t Count, uint64_t Each) const
    {
        return At <= Size && (Each == 0 || Count <= (Size - At) / Each);
    }
};

constexpr uint32_t DibPaletteIndices = 1; // DIB_PAL_COLORS
// A copy's mask as the platform records it: one bit a pixel, black and
// white without a colour table.
constexpr uint32_t DibMonoMask = 2;

// The length of a bitmap's header with its colour table as the platform
// measures it, when both lie within Info; 0 when they do not.
uint64_t DibHeaderLength(TSpan Info, uint32_t Usage)
{
    const uint64_t headerSize = Info.U32(0);
    if (Info.Size < 12 || headerSize < 12 || headerSize > Info.Size || (headerSize < 40 && headerSize != 12))
        return 0;
    const bool core = headerSize == 12;
    const uint64_t bitCount = core ? Info.U16(10) : Info.U16(14);
    const uint64_t used = core ? 0 : Info.U32(32);
    uint64_t colours = used > 256 ? 256 : used;
    if (colours == 0 && bitCount >= 1 && bitCount <= 8)
        colours = uint64_t(1) << bitCount;
    const uint64_t entry = Usage == DibPaletteIndices ? 2 : Usage == DibMonoMask ? 0 : core ? 3 : 4;
    uint64_t length = headerSize;
    if (!core && Info.U32(16) == 3 /* BI_BITFIELDS */ && length < 40 + 12)
        length = 40 + 12;
    length += colours * entry;
    return length <= Info.Size ? length : 0;
}

// Colours as values or as palette indexes, and one plane: the player makes
// no bitmap of another form and writes through the null it gets.
// A mask may also be black and white of one bit a pixel.
bool DibFormKnown(TSpan Info, uint32_t Usage, bool Mask = false)
{
    const bool core = Info.U32(0) == 12;
    const bool mono = Mask && Usage == DibMonoMask && (core ? Info.U16(10) : Info.U16(14)) == 1;
    return (Usage <= DibPaletteIndices || mono) && (core ? Info.U16(8) : Info.U16(12)) == 1;
}

// The most pixels a run-length bitmap may have: the pixel limit's count.
constexpr uint64_t MaxRunLengthPixels = uint64_t(4096) * 4096;

// A bitmap's header and colours within Info, and the rows the platform reads
// (all of them, or of a bottom-up bitmap at most RowsPlayed when that is not
// 0) within BitsSize.
bool DibWhole(TSpan Info, uint64_t BitsSize, uint32_t Usage, uint64_t RowsPlayed)
{
    if (DibHeaderLength(Info, Usage) == 0)
        return false;
    const bool core = Info.U32(0) == 12;
    const int64_t w = core ? Info.U16(4) : Info.I32(4), h = core ? Info.U16(6) : Info.I32(8);
    const uint64_t width = static_cast<uint64_t>(w < 0 ? -w : w), height = static_cast<uint64_t>(h < 0 ? -h : h);
    const uint64_t bitCount = core ? Info.U16(10) : Info.U16(14);
    const uint32_t compression = core ? 0 : Info.U32(16);
    // Only the forms the player decodes: a form it does not know it writes
    // through as if it did (a write fault at a null address here).
    if (compression == 3 && bitCount != 16 && bitCount != 32)
        return false;
    if (compression == 0 || compression == 3) {
        if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
            return false;
        const uint64_t stride = (width * bitCount + 31) / 32 * 4;
        // A top-down bitmap's scans are placed from its whole height.
        const uint64_t rows = RowsPlayed && h > 0 && RowsPlayed < height ? RowsPlayed : height;
        return rows == 0 || stride <= BitsSize / rows;
    }
    // Run lengths of 8 and 4 bits, read for the length the header states;
    // their few bytes may state any count of pixels, which is held to the
    // pixel limit's count.
    const bool runs = (compression == 1 && bitCount == 8) || (compression == 2 && bitCount == 4);
    return runs && width * height <= MaxRunLengthPixels && Info.U32(20) <= BitsSize;
}

// A bitmap whose rows follow its colours, read from its header onwards.
bool PackedDibWhole(TSpan Dib, uint32_t Usage, uint64_t RowsPlayed = 0)
{
    const uint64_t header = DibHeaderLength(Dib, Usage);
    return header != 0 && DibWhole(Dib, Dib.Size - header, Usage, RowsPlayed);
}

// ---------------------------------------------------------------------------
// Enhanced metafiles.

constexpr uint32_t EmrHeader = 1, EmrEof = 14;

// The fixed part of each record type, in bytes; 8 (type and size) for types
// the platform passes over.
constexpr uint16_t EmrFixed[] = {
    8,   88,  28,  28,  28,  28,  28,  32,  32,  16,  // 0-9
    16,  16,  16,  16,  20,  20,  12,  12,  12,  12,  // 10-19
    12,  12,  12,  32,  12,  12,  16,  16,  8,   24,  // 20-29
    24,  24,  24,  8,   12,  32,  36,  12,  28,  24,  // 30-39
    12,  28,  24,  24,  32,  40,  40,  40,  12,  16,  // 40-49
    20,  16,  8,   24,  16,  40,  28,  12,  12,  8,   // 50-59
    8,   8,   24,  24,  24,  8,   8,   12,  8,   8,   // 60-69
    12,  32,  40,  28,  28,  16,  100, 108, 128, 140, // 70-79
    76,  80,  104, 76,  76,  28,  28,  28,  28,  28,  // 80-89
    32,  32,  28,  32,  32,  52,  40,  40,  12,  340, // 90-99
    12,  12,  12,  28,  48,  16,  16,  8,   8,   12,  // 100-109
    20,  24,  20,  20,  108, 12,  108, 8,   36,  12,  // 110-119
    16,  24,  608,                                    // 120-122
};

// Where a copy, brush or pen record states its bitmaps: the offset of its
// header, the header's length, the offset of its rows and their length, and
// where the record states the colour usage; up to two bitmaps (source, mask).
struct TEmrBitmaps {
    uint32_t Type;
    uint32_t Quad[2];
    uint32_t Usage[2];
    bool Packed; // the platform reads the rows right after the colours
    // The platform takes a bitmap wherever its header's offset is set (the
    // copy records); brushes and pens take one by their style.
    bool ByOffset;
};

constexpr uint32_t None = 0;
constexpr TEmrBitmaps EmrBitmapRecords[] = {
    {76, {84, None}, {80, None}, false, true},   // BITBLT
    {77, {84, None}, {80, None}, false, true},   // STRETCHBLT
    {78, {84, 112}, {80, 108}, false, true},     // MASKBLT
    {79, {96, 124}, {92, 120}, false, true},     // PLGBLT
    {80, {48, None}, {64, None}, false, true},   // SETDIBITSTODEVICE
    {81, {48, None}, {64, None}, false, true},   // STRETCHDIBITS
    {93, {16, None}, {12, None}, true, false},    // CREATEMONOBRUSH
    {94, {16, None}, {12, None}, true, false},    // CREATEDIBPATTERNBRUSHPT
    {95, {12, None}, {None, None}, true, false},  // EXTCREATEPEN
    {114, {84, None}, {80, None}, false, true},  // ALPHABLEND
    {116, {84, None}, {80, None}, false, true},  // TRANSPARENTBLT
};

bool EmrBitmapsWhole(const TSpan& Record, uint32_t Type)
{
    for (const TEmrBitmaps& form : EmrBitmapRecords) {
        if (form.Type != Type)
            continue;
        for (int i = 0; i < 2 && form.Quad[i] != None; ++i) {
            const uint32_t at = form.Quad[i];
            const uint64_t offInfo = Record.U32(at), sizeInfo = Record.U32(at + 4);
            const uint64_t offBits = Record.U32(at + 8), sizeBits = Record.U32(at + 12);
            if (sizeInfo == 0 && sizeBits == 0 && (offInfo == 0 || !form.ByOffset))
                continue;
            if (!Record.Holds(offInfo, sizeInfo, 1) || !Record.Holds(offBits, sizeBits, 1))
                return false;
            const uint32_t usage = form.Usage[i] != None ? Record.U32(form.Usage[i]) : 0;
            const uint64_t rows = Type == 80 ? Record.U32(72) : 0; // SETDIBITSTODEVICE plays cScans rows
            const TSpan info{Record.Data + offInfo, sizeInfo};
            if (!DibFormKnown(info, usage, i == 1))
                return false;
            if (!DibWhole(info, sizeBits, usage, rows))
                return false;
            if (form.Packed && !PackedDibWhole(Record.From(offInfo), usage))
                return false;
        }
    }
    return true;
}

// A text record's characters and spacing within it (EMRTEXT at At).
bool EmrTextWhole(const TSpan& Record, uint64_t At, uint64_t CharSize)
{
    const uint64_t chars = Record.U32(At + 8), offString = Record.U32(At + 12), options = Record.U32(At + 16);
    const uint64_t offDx = Record.U32(At + 36);
    if (chars > 0 && !Record.Holds(offString, chars, CharSize))
        return false;
    const uint64_t dxSize = options & 0x2000 /* ETO_PDY */ ? 8 : 4;
    return offDx == 0 || Record.Holds(offDx, chars, dxSize);
}

bool RegionWhole(const TSpan& Record, uint64_t At, uint64_t Size)
{
    if (!Record.Holds(At, Size, 1))
        return false;
    if (Size == 0)
        return true;
    const TSpan region{Record.Data + At, Size};
    return Size >= 32 && region.Holds(32, region.U32(8), 16);
}

bool PolyPolyWhole(const TSpan& Record, uint64_t PointSize)
{
    const uint64_t polys = Record.U32(24), points = Record.U32(28);
    if (!Record.Holds(32, polys, 4) || !Record.Holds(32 + 4 * polys, points, PointSize))
        return false;
    uint64_t total = 0;
    for (uint64_t i = 0; i < polys; ++i)
        total += Record.U32(32 + 4 * i);
    return total <= points;
}

bool GradientWhole(const TSpan& Record)
{
    const uint64_t vertices = Record.U32(24), shapes = Record.U32(28);
    const uint64_t shapeSize = Record.U32(32) == 2 /* GRADIENT_FILL_TRIANGLE */ ? 12 : 8;
    if (!Record.Holds(36, vertices, 16) || !Record.Holds(36 + 16 * vertices, shapes, shapeSize))
        return false;
    const uint64_t firstShape = 36 + 16 * vertices;
    for (uint64_t i = 0; i < shapes * (shapeSize / 4); ++i)
        if (Record.U32(firstShape + 4 * i) >= vertices)
            return false;
    return true;
}

// Where records name a slot of the object table the header sizes.
struct TEmrObjectIndex {
    uint32_t Type;
    uint32_t At;
};

constexpr TEmrObjectIndex EmrObjectIndices[] = {
    {37, 8},  {38, 8},  {39, 8},  {40, 8},  {48, 8},  {49, 8},  {50, 8},  {51, 8},  {71, 28},  {72, 28},
    {82, 8},  {93, 8},  {94, 8},  {95, 8},  {99, 8},  {100, 8}, {101, 8}, {111, 8}, {122, 8},
};

// A record's object slot within the table, past slot 0 (the metafile's
// own); a stock object (the high bit set) only where the platform takes
// one, in a selection: elsewhere it would index the table with it.
bool EmrObjectIndexWithin(const TSpan& Record, uint32_t Type, uint64_t Handles)
{
    for (const TEmrObjectIndex& index : EmrObjectIndices)
        if (index.Type == Type) {
            const uint32_t slot = Record.U32(index.At);
            if (slot & 0x80000000u)
                return Type == 37 /* SELECTOBJECT */ || Type == 48 /* SELECTPALETTE */;
            return slot != 0 && slot < Handles;
        }
    return true;
}

// ---------------------------------------------------------------------------
// What records state. Every coordinate a drawing record places, and every
// pen width and font size it draws with, is held to the picture's own
// extent with a margin of half its larger side, where the records' own
// mapping places it; the extent is mapped onto the rectangle the picture is
// drawn in, so nothing a record states costs more than drawing that
// rectangle's pixels a few times over, whatever the picture's size.

// The picture's extent, in the units the mapping below reaches.
struct TExtent {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;

    double Side() const { return std::max(Right - Left, Bottom - Top); }
    // Comparisons of NaN fail: a mapping or value out of range holds nothing.
    bool Holds(double x, double y) const
    {
        const double margin = Side() / 2;
        return x >= Left - margin && x <= Right + margin && y >= Top - margin && y <= Bottom + margin;
    }
    bool HoldsSize(double size) const { return size >= -2 * Side() && size <= 2 * Side(); }
};

// An affine mapping, as the platform's transforms state it:
// x' = x M11 + y M21 + Dx, y' = x M12 + y M22 + Dy.
struct TAffine {
    double M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;

    // This mapping, then Next.
    TAffine Then(const TAffine& n) const
    {
        return {M11 * n.M11 + M12 * n.M21, M11 * n.M12 + M12 * n.M22, M21 * n.M11 + M22 * n.M21,
                M21 * n.M12 + M22 * n.M22, Dx * n.M11 + Dy * n.M21 + n.Dx, Dx * n.M12 + Dy * n.M22 + n.Dy};
    }
    double X(double x, double y) const { return x * M11 + y * M21 + Dx; }
    double Y(double x, double y) const { return x * M12 + y * M22 + Dy; }
    // At least how much a length grows.
    double Scale() const { return std::sqrt(M11 * M11 + M12 * M12 + M21 * M21 + M22 * M22); }
};

float FloatAt(const TSpan& r, uint64_t at)
{
    const uint32_t bits = r.U32(at);
    float value = 0;
    std::memcpy(&value, &bits, 4);
    return value;
}

TAffine XformAt(const TSpan& r, uint64_t at)
{
    return {FloatAt(r, at), FloatAt(r, at + 4), FloatAt(r, at + 8), FloatAt(r, at + 12), FloatAt(r, at + 16),
            FloatAt(r, at + 20)};
}

// A copy's source (or mask) rectangle, through the transform of its source
// device, within the bitmap it copies from and a margin of that bitmap's own
// size or the picture's side, whichever is larger: the player stretches what
// the rectangle states, and a height of 2^24 took seconds and then a write
// fault at a null address, while a copy larger than a small bitmap (a plain
// copy of 32 x 32 from 4 x 4) is recorded as the program asked and plays. A
// copy without a bitmap (a pattern fill) has no source to hold.
// The width and height of the bitmap a copy record carries at offBmiAt; 0, 0
// where it carries none, -1, -1 where its header is cut.
std::pair<double, double> CopiedBitmapSize(const TSpan& r, uint64_t offBmiAt)
{
    const uint64_t offBmi = r.U32(offBmiAt);
    if (offBmi == 0)
        return {0, 0};
    const TSpan info = r.From(offBmi);
    if (info.Size < 12)
        return {-1, -1};
    const bool core = info.U32(0) == 12;
    return {core ? info.U16(4) : std::abs(double(info.I32(4))), core ? info.U16(6) : std::abs(double(info.I32(8)))};
}

bool SourceWithinBitmap(const TSpan& r, uint64_t offBmiAt, double Side, double x, double y, double cx, double cy,
                        const TAffine& m = {})
{
    if (r.U32(offBmiAt) == 0)
        return true;
    const auto [width, height] = CopiedBitmapSize(r, offBmiAt);
    // The player makes no bitmap of no pixels and writes through the null.
    if (!(width >= 1 && height >= 1))
        return false;
    for (const auto& [px, py] : {std::pair{x, y}, {x + cx, y}, {x, y + cy}, {x + cx, y + cy}}) {
        const double bx = m.X(px, py), by = m.Y(px, py);
        // Comparisons of NaN fail.
        const double marginX = std::max(width, Side) + 1, marginY = std::max(height, Side) + 1;
        if (!(bx >= -marginX && bx <= width + marginX && by >= -marginY && by <= height + marginY))
            return false;
    }
    return true;
}

// The platform's map modes: text, the metric and English ones, isotropic
// and anisotropic.
constexpr uint32_t MmText = 1, MmIsotropic = 7, MmAnisotropic = 8;

// The state of the device a metafile plays on, as its records set it.
struct TPlayState {
    TAffine World;
    uint32_t MapMode = MmText;
    double WinOrgX = 0, WinOrgY = 0, WinExtX = 1, WinExtY = 1;
    double VpOrgX = 0, VpOrgY = 0, VpExtX = 1, VpExtY = 1;
    double Pen = 1, Font = 0; // the selected pen's width and font's size, in logical units; 0: the player's own
};

// The stock pens (white, black, none) and fonts a selection may name.
bool StockPen(uint32_t Index) { return Index >= 6 && Index <= 8; }
bool StockFont(uint32_t Index) { return Index >= 10 && Index <= 17; }

// The objects a metafile makes, by slot: what they are and their size, and
// (in an enhanced one) which slots hold one: the player keeps an object
// made over another nowhere, so it is never deleted.
struct TSizedObjects {
    enum TKind : uint8_t { Other, Pen, Font };
    std::vector<std::pair<TKind, double>> Slots;
    std::vector<bool> Held;

    bool Take(uint64_t Slot)
    {
        if (Held.size() < Slots.size())
            Held.resize(Slots.size());
        if (Slot >= Held.size() || Held[Slot])
            return false;
        Held[Slot] = true;
        return true;
    }
    void Free(uint64_t Slot)
    {
        if (Slot < Held.size())
            Held[Slot] = false;
    }

    void Make(uint64_t Slot, TKind Kind, double Size)
    {
        if (Slot < Slots.size())
            Slots[Slot] = {Kind, Size};
    }
    void Select(uint64_t Slot, TPlayState& State) const
    {
        if (Slot >= Slots.size())
            return;
        if (Slots[Slot].first == Pen)
            State.Pen = Slots[Slot].second;
        else if (Slots[Slot].first == Font)
            State.Font = Slots[Slot].second;
    }
};

// An enhanced metafile's records played on the reference device: the
// mapping from their logical units to the device's pixels, where its frame
// lies.
class TEmfStatements {
public:
    // False when the header's frame and reference sizes are not positive.
    bool Start(const TSpan& Header)
    {
        const double deviceX = Header.I32(72), deviceY = Header.I32(76);
        const double millimetresX = Header.I32(80), millimetresY = Header.I32(84);
        if (deviceX <= 0 || deviceY <= 0 || millimetresX <= 0 || millimetresY <= 0)
            return false;
        // Pixels of the reference device in a hundredth of a millimetre.
        FPerUnitX = deviceX / millimetresX / 100;
        FPerUnitY = deviceY / millimetresY / 100;
        FExtent = {Header.I32(24) * FPerUnitX, Header.I32(28) * FPerUnitY, Header.I32(32) * FPerUnitX,
                   Header.I32(36) * FPerUnitY};
        FObjects.Slots.assign(Header.U16(56), {TSizedObjects::Other, 0});
        // A picture of less than a pixel of its device has no margin for a pen.
        return FExtent.Right - FExtent.Left >= 1 && FExtent.Bottom - FExtent.Top >= 1;
    }
    const TExtent& Extent() const { return FExtent; }
    // Pixels of the reference device a millimetre.
    double PerMillimetre() const { return std::max(FPerUnitX, FPerUnitY) * 100; }

    // Whether what the record states lies within the extent; it changes the
    // state as the player would.
    bool Holds(const TSpan& r, uint32_t type);

private:
    TAffine Mapping() const
    {
        const TPlayState& s = FState;
        double sx = 1, sy = 1;
        if (s.MapMode > MmText && s.MapMode < MmIsotropic) {
            sx = MetricScale(s.MapMode) * FPerUnitX;
            sy = -MetricScale(s.MapMode) * FPerUnitY;
        } else if (s.MapMode == MmIsotropic || s.MapMode == MmAnisotropic) {
            sx = s.VpExtX / s.WinExtX;
            sy = s.VpExtY / s.WinExtY;
            if (s.MapMode == MmIsotropic) {
                const double least = std::min(std::fabs(sx), std::fabs(sy));
                sx = std::copysign(least, sx);
                sy = std::copysign(least, sy);
            }
        }
        return s.World.Then({sx, 0, 0, sy, s.VpOrgX - s.WinOrgX * sx, s.VpOrgY - s.WinOrgY * sy});
    }
    bool Point(double x, double y) const
    {
        const TAffine m = Mapping();
        return FExtent.Holds(m.X(x, y), m.Y(x, y));
    }
    // Each corner of a box, as a turned mapping may place any of them.
    bool Box(double left, double top, double right, double bottom) const
    {
        return Point(left, top) && Point(right, top) && Point(left, bottom) && Point(right, bottom);
    }
    bool BoxAt(const TSpan& r, uint64_t at) const { return Box(r.I32(at), r.I32(at + 4), r.I32(at + 8), r.I32(at + 12)); }
    // A destination given by its corner and size.
    bool PlaceAt(const TSpan& r, uint64_t xAt, uint64_t yAt, uint64_t cxAt, uint64_t cyAt) const
    {
        const double x = r.I32(xAt), y = r.I32(yAt);
        return Box(x, y, x + r.I32(cxAt), y + r.I32(cyAt));
    }
    // The player fills a mask or skew copy's bounds on its source device
    // through the source's transform at XformAt: the bounds it reaches (a
    // write fault at a null address with one edge at 2^24) are held to the
    // extent as the device's own pixels.
    bool SourceFillHolds(const TSpan& r, uint64_t xformAt) const
    {
        const TAffine m = XformAt(r, xformAt);
        const double left = r.I32(8), top = r.I32(12), right = r.I32(16), bottom = r.I32(20);
        for (const auto& [x, y] : {std::pair{left, top}, {right, top}, {left, bottom}, {right, bottom}})
            if (!FExtent.Holds(m.X(x, y), m.Y(x, y)))
                return false;
        return true;
    }
    // A masked or skew copy is played through bitmaps of its source's size,
    // made before anything is clipped: a source of 2^24 x 4 in a frame as
    // long took seconds at every paint, whatever the bitmap it copies from.
    // So its source covers no more pixels than that bitmap or the picture's
    // own extent, counted up to the largest picture taken from outside.
    bool CopiedAreaHolds(const TSpan& r, uint64_t offBmiAt, uint64_t cxAt, uint64_t cyAt) const
    {
        constexpr double largestPicture = 4096.0 * 4096.0;
        const auto [width, height] = CopiedBitmapSize(r, offBmiAt);
        const double extent = (FExtent.Right - FExtent.Left) * (FExtent.Bottom - FExtent.Top);
        const double area = std::fabs(double(r.I32(cxAt))) * std::fabs(double(r.I32(cyAt)));
        return area <= std::max(width * height, std::min(extent, largestPicture));
    }
    bool Size(double size) const { return FExtent.HoldsSize(size * Mapping().Scale()); }
    bool PenHolds() const { return Size(FState.Pen); }
    bool FontHolds() const { return FState.Font == 0 || Size(FState.Font); }
    bool Points(const TSpan& r, uint64_t at, uint64_t count, bool wide) const
    {
        for (uint64_t i = 0; i < count; ++i) {
            const bool held = wide ? Point(r.I32(at + 8 * i), r.I32(at + 8 * i + 4))
                                   : Point(static_cast<int16_t>(r.U16(at + 4 * i)),
                                           static_cast<int16_t>(r.U16(at + 4 * i + 2)));
            if (!held)
                return false;
        }
        return PenHolds();
    }
    void SetMapMode(uint32_t mode)
    {
        TPlayState& s = FState;
        if (mode < MmText || mode > MmAnisotropic || mode == s.MapMode)
            return;
        if ((mode == MmIsotropic || mode == MmAnisotropic) && !Scaled()) {
            // The scale of the mode left behind stays in force.
            s.WinExtX = s.WinExtY = 1;
            s.VpExtX = s.MapMode == MmText ? 1 : MetricScale(s.MapMode) * FPerUnitX;
            s.VpExtY = s.MapMode == MmText ? 1 : -MetricScale(s.MapMode) * FPerUnitY;
        }
        s.MapMode = mode;
    }
    // Hundredths of a millimetre a unit of a metric or English map mode.
    static double MetricScale(uint32_t mode)
    {
        constexpr double unitMillimetres[] = {0, 0, 0.1, 0.01, 0.254, 0.0254, 25.4 / 1440};
        return unitMillimetres[mode] * 100;
    }
    bool Scaled() const { return FState.MapMode == MmIsotropic || FState.MapMode == MmAnisotropic; }

    double FPerUnitX = 1, FPerUnitY = 1;
    TExtent FExtent;
    TPlayState FState;
    std::vector<TPlayState> FSaved;
    TSizedObjects FObjects;
};

bool TEmfStatements::Holds(const TSpan& r, uint32_t type)
{
    TPlayState& s = FState;
    // Extents of 0 and scales by 0 fail in the player and change nothing.
    const auto setExtent = [](double& x, double& y, double nx, double ny) {
        if (nx != 0 && ny != 0) {
            x = nx;
            y = ny;
        }
    };
    switch (type) {
    case 9:
        if (Scaled())
            setExtent(s.WinExtX, s.WinExtY, r.I32(8), r.I32(12));
        return true;
    case 10:
        s.WinOrgX = r.I32(8);
        s.WinOrgY = r.I32(12);
        return true;
    case 11:
        if (Scaled())
            setExtent(s.VpExtX, s.VpExtY, r.I32(8), r.I32(12));
        return true;
    case 12:
        s.VpOrgX = r.I32(8);
        s.VpOrgY = r.I32(12);
        return true;
    case 17:
        SetMapMode(r.U32(8));
        return true;
    case 31: case 32: { // SCALEVIEWPORTEXTEX, SCALEWINDOWEXTEX
        const double xNum = r.I32(8), xDenom = r.I32(12), yNum = r.I32(16), yDenom = r.I32(20);
        double& x = type == 31 ? s.VpExtX : s.WinExtX;
        double& y = type == 31 ? s.VpExtY : s.WinExtY;
        if (Scaled() && xDenom != 0 && yDenom != 0)
            setExtent(x, y, std::trunc(x * xNum / xDenom), std::trunc(y * yNum / yDenom));
        return true;
    }
    case 33:
        FSaved.push_back(s);
        return true;
    case 34: { // RESTOREDC: back by a count, or to a level; past the saved, it fails
        const int64_t n = r.I32(8);
        const int64_t depth = static_cast<int64_t>(FSaved.size());
        const int64_t keep = n < 0 ? depth + n : n - 1;
        if (keep >= 0 && keep < depth) {
            s = FSaved[keep];
            FSaved.resize(keep);
        }
        return true;
    }
    case 35:
        s.World = XformAt(r, 8);
        return true;
    case 36: {
        const TAffine x = XformAt(r, 8);
        switch (r.U32(32)) {
        case 1: s.World = {}; break;
        case 2: s.World = x.Then(s.World); break;
        case 3: s.World = s.World.Then(x); break;
        case 4: s.World = x; break;
        default: break;
        }
        return true;
    }
    case 39: case 49: case 93: case 94: case 99: case 122:
        return FObjects.Take(r.U32(8));
    case 40: case 101:
        FObjects.Free(r.U32(8));
        return true;
    case 37: {
        const uint32_t slot = r.U32(8);
        if (slot & 0x80000000u) {
            if (StockPen(slot & 0x7FFFFFFF))
                s.Pen = 1;
            else if (StockFont(slot & 0x7FFFFFFF))
                s.Font = 0;
        } else {
            FObjects.Select(slot, s);
        }
        return true;
    }
    case 38:
        FObjects.Make(r.U32(8), TSizedObjects::Pen, std::fabs(double(r.I32(16))));
        return FObjects.Take(r.U32(8));
    case 95:
        FObjects.Make(r.U32(8), TSizedObjects::Pen, r.U32(32));
        return FObjects.Take(r.U32(8));
    case 82:
        FObjects.Make(r.U32(8), TSizedObjects::Font, std::max(std::fabs(double(r.I32(12))), std::fabs(double(r.I32(16)))));
        return FObjects.Take(r.U32(8));
    case 2: case 3: case 4: case 5: case 6:
        return Points(r, 28, r.U32(24), true);
    case 85: case 86: case 87: case 88: case 89:
        return Points(r, 28, r.U32(24), false);
    case 7: case 8:
        return Points(r, 32 + 4 * uint64_t(r.U32(24)), r.U32(28), true);
    case 90: case 91:
        return Points(r, 32 + 4 * uint64_t(r.U32(24)), r.U32(28), false);
    case 56:
        return Points(r, 28, r.U32(24), true);
    case 92:
        return Points(r, 28, r.U32(24), false);
    case 27: case 54:
        return Point(r.I32(8), r.I32(12)) && PenHolds();
    case 42: case 43: case 45: case 46: case 47: case 55:
        return BoxAt(r, 8) && PenHolds();
    case 44:
        return BoxAt(r, 8) && Size(r.I32(24)) && Size(r.I32(28)) && PenHolds();
    case 41: { // ANGLEARC: a centre and a radius
        const double x = r.I32(8), y = r.I32(12), radius = r.U32(16);
        return Box(x - radius, y - radius, x + radius, y + radius) && PenHolds();
    }
    case 63: case 64: case 66: // paths stroked or widened with the pen
        return PenHolds();
    case 72: // FRAMERGN: the frame's width and height
        return Size(r.I32(32)) && Size(r.I32(36));
    case 76: // BITBLT: the source is the destination's size
        return PlaceAt(r, 24, 28, 32, 36) &&
               SourceWithinBitmap(r, 84, FExtent.Side(), r.I32(44), r.I32(48), r.I32(32), r.I32(36), XformAt(r, 52));
    case 77: case 114: case 116:
        return PlaceAt(r, 24, 28, 32, 36) &&
               SourceWithinBitmap(r, 84, FExtent.Side(), r.I32(44), r.I32(48), r.I32(100), r.I32(104), XformAt(r, 52));
    case 78: // MASKBLT: the mask is the destination's size
        return PlaceAt(r, 24, 28, 32, 36) && SourceFillHolds(r, 52) && CopiedAreaHolds(r, 84, 32, 36) &&
               SourceWithinBitmap(r, 84, FExtent.Side(), r.I32(44), r.I32(48), r.I32(32), r.I32(36), XformAt(r, 52)) &&
               SourceWithinBitmap(r, 112, FExtent.Side(), r.I32(100), r.I32(104), r.I32(32), r.I32(36));
    case 79: // PLGBLT: three corners; the mask is the source's size
        return Points(r, 24, 3, true) && SourceFillHolds(r, 64) && CopiedAreaHolds(r, 96, 56, 60) &&
               SourceWithinBitmap(r, 96, FExtent.Side(), r.I32(48), r.I32(52), r.I32(56), r.I32(60), XformAt(r, 64)) &&
               SourceWithinBitmap(r, 124, FExtent.Side(), r.I32(112), r.I32(116), r.I32(56), r.I32(60));
    case 80:
        return PlaceAt(r, 24, 28, 40, 44) && SourceWithinBitmap(r, 48, FExtent.Side(), r.I32(32), r.I32(36), r.I32(40), r.I32(44));
    case 81:
        return PlaceAt(r, 24, 28, 72, 76) && SourceWithinBitmap(r, 48, FExtent.Side(), r.I32(32), r.I32(36), r.I32(40), r.I32(44));
    case 83: case 84: case 96: case 97:
        return FontHolds();
    case 118: {
        const uint64_t vertices = r.U32(24);
        for (uint64_t i = 0; i < vertices; ++i)
            if (!Point(r.I32(36 + 16 * i), r.I32(40 + 16 * i)))
                return false;
        return true;
    }
    default:
        return true;
    }
}

// ---------------------------------------------------------------------------
// The records of the platform's extended form, which comments carry. The
// player reads each kind's fixed part and what it states as trusted, so
// only the kinds below, whose fixed parts and statements are checked here,
// are played; a file with any other (objects other than solid brushes,
// plain pens and fonts, paths, images, transforms, relative points) or one
// that states more than its records hold or places a shape past its extent
// is played from its own records without the comments, which every file
// carrying both forms has, and refused when it has only the extended form.

struct TPlusKind {
    uint16_t Type;
    uint16_t Fixed; // the least data the kind has, in bytes
};

constexpr TPlusKind PlusKinds[] = {
    {0x4001, 16}, // header: version, flags, resolution
    {0x4002, 0},  {0x4003, 0}, {0x4004, 0}, // end, comment, the device for the records that follow
    {0x4008, 4},  // object
    {0x4009, 4},  // clear
    {0x400A, 8},  {0x400B, 4}, {0x400C, 8}, {0x400D, 4}, // rectangles, polygon, lines
    {0x400E, 12}, {0x400F, 8}, // ellipses
    {0x4010, 20}, {0x4011, 16}, {0x4012, 16}, // pie, arc
    {0x4016, 12}, {0x4017, 8}, {0x4018, 16}, {0x4019, 4}, // curves, beziers
    {0x401C, 28}, // string
    {0x401D, 8},  // rendering origin
    {0x401E, 0},  {0x401F, 0}, {0x4020, 0}, {0x4021, 0}, {0x4022, 0}, {0x4023, 0}, {0x4024, 0}, // modes
    {0x4025, 4},  {0x4026, 4}, {0x4028, 4}, {0x4029, 4}, // save, restore, containers without a mapping
    {0x402B, 0},  // the transform reset
    {0x4031, 0},  {0x4032, 16}, {0x4035, 8}, // clip reset, set to a rectangle, offset
};

class TExtendedRecords {
public:
    explicit TExtendedRecords(const TEmfStatements& Statements) : FStatements(Statements) {}

    // A comment's data (its identifier first).
    void Read(const TSpan& Comment)
    {
        if (Comment.Size < 4 || Comment.U32(0) != 0x2B464D45 /* "EMF+" */)
            return;
        FSeen = true;
        for (uint64_t at = 4; Comment.Size - at >= 12 && FChecked;) {
            const uint64_t size = Comment.U32(at + 4), dataSize = Comment.U32(at + 8);
            if (size < 12 || size > Comment.Size - at || dataSize > size - 12) {
                FChecked = false;
                return;
            }
            const TSpan data{Comment.Data + at + 12, dataSize};
            FChecked = RecordHolds(Comment.U16(at), Comment.U16(at + 2), data);
            at += size;
        }
    }
    // Whether the comments carry records of the extended form.
    bool Seen() const { return FSeen; }
    // Whether every one of them is of a kind checked and holds.
    bool Checked() const { return FChecked; }
    // Whether the file states it carries its picture in its own records too;
    // comments without the extended form's header are no such picture.
    bool Dual() const { return !FHeader || FDual; }

private:
    bool RecordHolds(uint32_t type, uint32_t flags, const TSpan& d)
    {
        const TPlusKind* kind = nullptr;
        for (const TPlusKind& k : PlusKinds)
            if (k.Type == type)
                kind = &k;
        if (!kind || d.Size < kind->Fixed)
            return false;
        const bool compressed = flags & 0x4000;
        const uint64_t pointSize = compressed ? 4 : 8, rectSize = compressed ? 8 : 16;
        if (flags & 0x0800 && (type == 0x400C || type == 0x400D || (type >= 0x4016 && type <= 0x4019)))
            return false; // relative points
        const auto points = [&](uint64_t at, uint64_t count) {
            if (!d.Holds(at, count, pointSize))
                return false;
            for (uint64_t i = 0; i < count; ++i)
                if (!Holds(Coordinate(d, at + pointSize * i, compressed), Coordinate(d, at + pointSize * i + pointSize / 2, compressed)))
                    return false;
            return true;
        };
        const auto rects = [&](uint64_t at, uint64_t count) {
            if (!d.Holds(at, count, rectSize))
                return false;
            const uint64_t part = rectSize / 4;
            for (uint64_t i = 0; i < count; ++i) {
                const uint64_t r = at + rectSize * i;
                const double x = Coordinate(d, r, compressed), y = Coordinate(d, r + part, compressed);
                const double w = Coordinate(d, r + 2 * part, compressed), h = Coordinate(d, r + 3 * part, compressed);
                if (!Holds(x, y) || !Holds(x + w, y + h))
                    return false;
            }
            return true;
        };
        const auto angles = [&](uint64_t at) {
            const double start = FloatAt(d, at), sweep = FloatAt(d, at + 4);
            return std::fabs(start) <= 3600 && std::fabs(sweep) <= 720;
        };
        const auto tension = [&](uint64_t at) { return std::fabs(FloatAt(d, at)) <= 3; };
        switch (type) {
        case 0x4001: {
            FHeader = true;
            FDual = flags & 1;
            FDpiX = d.U32(8);
            FDpiY = d.U32(12);
            return FDpiX > 0 && FDpiY > 0 && FDpiX <= 0x10000 && FDpiY <= 0x10000;
        }
        case 0x4008:
            return ObjectHolds(flags, d);
        case 0x400A:
            return rects(8, d.U32(4));
        case 0x400B:
            return rects(4, d.U32(0));
        case 0x400C:
            return points(8, d.U32(4));
        case 0x400D:
        case 0x4019:
            return points(4, d.U32(0));
        case 0x400E:
            return rects(4, 1);
        case 0x400F:
            return rects(0, 1);
        case 0x4010:
            return angles(4) && rects(12, 1);
        case 0x4011:
        case 0x4012:
            return angles(0) && rects(8, 1);
        case 0x4016:
            return tension(4) && points(12, d.U32(8));
        case 0x4017:
            return tension(0) && points(8, d.U32(4));
        case 0x4018: {
            const uint64_t offset = d.U32(4), segments = d.U32(8), count = d.U32(12);
            return tension(0) && count >= 1 && offset <= count - 1 && segments <= count - 1 - offset &&
                   points(16, count);
        }
        case 0x401C: {
            const double x = FloatAt(d, 12), y = FloatAt(d, 16), w = FloatAt(d, 20), h = FloatAt(d, 24);
            return d.Holds(28, d.U32(8), 2) && Holds(x, y) && Holds(x + w, y + h);
        }
        case 0x4032:
            return std::isfinite(FloatAt(d, 0)) && std::isfinite(FloatAt(d, 4)) && std::isfinite(FloatAt(d, 8)) &&
                   std::isfinite(FloatAt(d, 12));
        case 0x4035:
            return std::isfinite(FloatAt(d, 0)) && std::isfinite(FloatAt(d, 4));
        default:
            return true;
        }
    }

    // Objects: a solid brush, a pen of no optional parts drawing with one,
    // a font; each size held to the extent.
    bool ObjectHolds(uint32_t flags, const TSpan& d) const
    {
        if (flags & 0x8000)
            return false; // an object continued over several records
        const auto solidBrush = [&](uint64_t at) { return d.Holds(at, 1, 12) && d.U32(at + 4) == 0; };
        switch ((flags >> 8) & 0x7F) {
        case 1:
            return solidBrush(0);
        case 2:
            return d.Size >= 20 && d.U32(4) == 0 && d.U32(8) == 0 && SizeHolds(FloatAt(d, 16), d.U32(12)) &&
                   solidBrush(20);
        case 6:
            return d.Size >= 24 && SizeHolds(FloatAt(d, 4), d.U32(8)) && d.Holds(24, d.U32(20), 2);
        default:
            return false;
        }
    }

    static double Coordinate(const TSpan& d, uint64_t at, bool compressed)
    {
        return compressed ? static_cast<int16_t>(d.U16(at)) : static_cast<double>(FloatAt(d, at));
    }

    // Held in the extent at the file's own resolution and at the extended
    // header's, whichever the player maps.
    bool Holds(double x, double y) const
    {
        if (!FHeader)
            return false;
        const TExtent& own = FStatements.Extent();
        const double scaleX = FDpiX / 25.4 / FStatements.PerMillimetre(), scaleY = FDpiY / 25.4 / FStatements.PerMillimetre();
        const TExtent stated{own.Left * scaleX, own.Top * scaleY, own.Right * scaleX, own.Bottom * scaleY};
        return own.Holds(x, y) && stated.Holds(x, y);
    }
    // A width or size in a unit of the extended form: the world's or the
    // display's (pixels), points, inches, documents or millimetres.
    bool SizeHolds(double size, uint32_t unit) const
    {
        constexpr double perInch[] = {0, 0, 0, 72, 1, 300, 25.4};
        if (unit > 6 || !FHeader)
            return false;
        const double pixels = unit <= 2 ? size : size / perInch[unit] * std::max(FDpiX, FDpiY);
        const TExtent& own = FStatements.Extent();
        const double least = std::min(1.0, std::min(FDpiX, FDpiY) / 25.4 / FStatements.PerMillimetre());
        return TExtent{own.Left * least, own.Top * least, own.Right * least, own.Bottom * least}.HoldsSize(pixels);
    }

    const TEmfStatements& FStatements;
    bool FSeen = false, FChecked = true, FHeader = false, FDual = false;
    double FDpiX = 0, FDpiY = 0;
};

// What a record states about its own contents, within it.
bool EmrRecordWhole(const TSpan& r, uint32_t type)
{
    switch (type) {
    case 2: case 3: case 4: case 5: case 6: // the polylines and polygons
        return r.Holds(28, r.U32(24), 8);
    case 85: case 86: case 87: case 88: case 89: // their 16-bit forms
        return r.Holds(28, r.U32(24), 4);
    case 7: case 8:
        return PolyPolyWhole(r, 8);
    case 90: case 91:
        return PolyPolyWhole(r, 4);
    case 56: // POLYDRAW: points, then a type byte each
        return r.Holds(28, r.U32(24), 9);
    case 92:
        return r.Holds(28, r.U32(24), 5);
    case EmrEof:
        return r.U32(8) == 0 || r.Holds(r.U32(12), r.U32(8), 4);
    case 49: // CREATEPALETTE
        return r.Holds(16, r.U16(14), 4);
    case 50: // SETPALETTEENTRIES
        return r.Holds(20, r.U32(16), 4);
    case 70: // GDICOMMENT
        return r.Holds(12, r.U32(8), 1);
    case 71:
        return RegionWhole(r, 32, r.U32(24));
    case 72:
        return RegionWhole(r, 40, r.U32(24));
    case 73: case 74:
        return RegionWhole(r, 28, r.U32(24));
    case 75: // EXTSELECTCLIPRGN: no region resets the clip
        return RegionWhole(r, 16, r.U32(8));
    case 83:
        return EmrTextWhole(r, 36, 1);
    case 84:
        return EmrTextWhole(r, 36, 2);
    case 96: case 97: {
        const uint64_t strings = r.U32(36);
        if (!r.Holds(40, strings, 40))
            return false;
        for (uint64_t i = 0; i < strings; ++i)
            if (!EmrTextWhole(r, 40 + 40 * i, type == 96 ? 1 : 2))
                return false;
        return true;
    }
    case 95: // EXTCREATEPEN's style entries
        return r.Holds(52, r.U32(48), 4) && EmrBitmapsWhole(r, type);
    case 118:
        return GradientWhole(r);
    default:
        return EmrBitmapsWhole(r, type);
    }
}

// What the walk makes of a file: refused, played as it is, or played from
// its own records without the comments of the extended form.
enum class TVerdict { Refused, Whole, WithoutExtended };

TVerdict EnhancedMetafileVerdict(TSpan file)
{
    const TSpan header{file.Data, file.Size};
    const uint64_t headerSize = header.U32(4), bytes = header.U32(48), records = header.U32(52);
    if (file.Size < 88 || header.U32(0) != EmrHeader || headerSize < 88 || bytes > file.Size || headerSize > bytes)
        return TVerdict::Refused;
    const TSpan head{file.Data, headerSize};
    const uint64_t descriptionChars = head.U32(60), offDescription = head.U32(64);
    if (descriptionChars > 0 && !head.Holds(offDescription, descriptionChars, 2))
        return TVerdict::Refused;
    if (headerSize >= 100 && head.U32(88) > 0 && !head.Holds(head.U32(92), head.U32(88), 1))
        return TVerdict::Refused;
    TEmfStatements statements;
    if (!statements.Start(head))
        return TVerdict::Refused;
    TExtendedRecords extended(statements);
    const uint64_t handles = head.U16(56);
    uint64_t at = headerSize, count = 1;
    const TSpan all{file.Data, bytes};
    while (at < bytes) {
        if (bytes - at < 8)
            return TVerdict::Refused;
        const uint32_t type = all.U32(at);
        const uint64_t size = all.U32(at + 4);
        const uint64_t fixed = type < sizeof EmrFixed / sizeof EmrFixed[0] ? EmrFixed[type] : 8;
        if (type == EmrHeader || size < fixed || size > bytes - at)
            return TVerdict::Refused;
        const TSpan record{file.Data + at, size};
        if (!EmrRecordWhole(record, type) || !EmrObjectIndexWithin(record, type, handles) ||
            !statements.Holds(record, type))
            return TVerdict::Refused;
        if (type == 70)
            extended.Read(TSpan{record.Data + 12, record.U32(8)});
        ++count;
        at += size;
        if (type == EmrEof) {
            if (at != bytes || count != records)
                return TVerdict::Refused;
            if (!extended.Seen() || extended.Checked())
                return TVerdict::Whole;
            return extended.Dual() ? TVerdict::WithoutExtended : TVerdict::Refused;
        }
    }
    return TVerdict::Refused;
}

// The file without its comments of the extended form, its header's size
// and count of records made to agree.
std::vector<uint8_t> WithoutExtendedRecords(TSpan file)
{
    const uint64_t headerSize = file.U32(4), bytes = file.U32(48);
    std::vector<uint8_t> kept(file.Data, file.Data + headerSize);
    uint32_t records = 1;
    for (uint64_t at = headerSize; at < bytes;) {
        const TSpan record{file.Data + at, file.U32(at + 4)};
        const bool extended = record.U32(0) == 70 && record.U32(8) >= 4 && record.U32(12) == 0x2B464D45;
        if (!extended) {
            kept.insert(kept.end(), record.Data, record.Data + record.Size);
            ++records;
        }
        at += record.Size;
    }
    const auto set32 = [&](std::size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            kept[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    set32(48, static_cast<uint32_t>(kept.size()));
    set32(52, records);
    return kept;
}

// ---------------------------------------------------------------------------
// Windows metafiles. Sizes are in words; a record is its size (4 bytes),
// its function (2) and its parameters, which the platform's player reads
// as the function states them.

constexpr uint32_t WmfPlaceableKey = 0x9AC6CDD7;
constexpr uint32_t WmfHeaderWords = 9;

struct TWmfFixed {
    uint16_t Function;
    uint16_t Words; // the record's fixed part, its size and function included
};

// The functions whose parameters the player reads past the record's own
// size and function; others need no more than those 3 words.
constexpr TWmfFixed WmfFixed[] = {
    {0x0037, 5},  // SETPALENTRIES
    {0x00F7, 5},  // CREATEPALETTE
    {0x0102, 4},  {0x0103, 4}, {0x0104, 4}, {0x0106, 4}, {0x0107, 4}, {0x0108, 4}, // modes
    {0x0127, 4},  // RESTOREDC
    {0x012A, 4},  {0x012B, 4}, {0x012C, 4}, {0x012D, 4}, {0x012E, 4}, // regions, objects, text align
    {0x0139, 4},  // RESIZEPALETTE
    {0x0142, 5},  // DIBCREATEPATTERNBRUSH
    {0x0149, 5},  // SETLAYOUT
    {0x01F0, 4},  // DELETEOBJECT
    {0x0201, 5},  {0x0209, 5}, {0x020A, 5}, {0x020B, 5}, {0x020C, 5}, {0x020D, 5}, {0x020E, 5}, {0x020F, 5},
    {0x0211, 5},  {0x0213, 5}, {0x0214, 5}, {0x0220, 5}, {0x0228, 5}, {0x0231, 5}, {0x0234, 4},
    {0x02FA, 8},  // CREATEPENINDIRECT
    {0x02FB, 12}, // CREATEFONTINDIRECT, its face name after
    {0x02FC, 7},  // CREATEBRUSHINDIRECT
    {0x0324, 4},  {0x0325, 4}, // POLYGON, POLYLINE
    {0x0410, 7},  {0x0412, 7}, {0x0415, 7}, {0x0416, 7}, {0x0418, 7}, {0x0419, 7}, {0x041B, 7}, {0x041F, 7},
    {0x0429, 7},  // FRAMEREGION
    {0x0436, 5},  // ANIMATEPALETTE
    {0x0521, 4},  // TEXTOUT
    {0x0538, 4},  // POLYPOLYGON
    {0x0548, 8},  // EXTFLOODFILL
    {0x061C, 9},  {0x061D, 9}, // ROUNDRECT, PATBLT
    {0x0626, 5},  // ESCAPE
    {0x06FF, 14}, // CREATEREGION
    {0x0817, 11}, {0x081A, 11}, {0x0830, 11}, // ARC, PIE, CHORD
    {0x0922, 12}, // BITBLT
    {0x0940, 12}, // DIBBITBLT
    {0x0A32, 7},  // EXTTEXTOUT
    {0x0B23, 14}, // STRETCHBLT
    {0x0B41, 14}, // DIBSTRETCHBLT
    {0x0D33, 12}, // SETDIBTODEV
    {0x0F43, 14}, // STRETCHDIB
};

uint64_t WmfFixedWords(uint32_t Function)
{
    for (const TWmfFixed& f : WmfFixed)
        if (f.Function == Function)
            return f.Words;
    return 3;
}

// A bitmap of the old device-dependent form (its rows in words) whose rows
// follow its header at At: its rows within the record.
bool WmfOldBitmapWhole(const TSpan& r, uint64_t At)
{
    if (!r.Holds(At, 10, 1))
        return false;
    const uint64_t width = r.U16(At + 2), height = r.U16(At + 4), widthBytes = r.U16(At + 6);
    const uint64_t planes = r.Data[At + 8], bitsPixel = r.Data[At + 9];
    const uint64_t stride = std::max<uint64_t>(widthBytes, (width * bitsPixel * (planes ? planes : 1) + 15) / 16 * 2);
    return height == 0 || stride == 0 || r.Holds(At + 10, height, stride);
}

// A region's scans, each a count of edges, its top and bottom, the edges
// and the count again.
bool WmfRegionWhole(const TSpan& r)
{
    const uint64_t scans = r.U16(6 + 2 * 5);
    uint64_t at = 6 + 2 * 11;
    for (uint64_t i = 0; i < scans; ++i) {
        if (!r.Holds(at, 1, 2))
            return false;
        const uint64_t edges = r.U16(at);
        if (!r.Holds(at, edges + 4, 2))
            return false;
        at += 2 * (edges + 4);
    }
    return true;
}

// What a record states about its own contents, within it (r holds the
// whole record, ToEnd the file from it on; parameter k lies at 6 + 2k).
bool WmfRecordWhole(const TSpan& r, const TSpan& ToEnd, uint32_t function)
{
    const auto parm = [&](uint64_t k) { return r.U16(6 + 2 * k); };
    // A bitmap's header and colours within the record, its rows within the
    // file: the platform's own recorder leaves the rows of its bitmap
    // copies out of the record's size, and its player reads them after.
    const auto dibAt = [&](uint64_t k, uint32_t usage, uint64_t rows = 0) {
        return DibFormKnown(r.From(6 + 2 * k), usage) && DibHeaderLength(r.From(6 + 2 * k), usage) != 0 &&
               PackedDibWhole(ToEnd.From(6 + 2 * k), usage, rows);
    };
    switch (function) {
    case 0x0037: case 0x0436: case 0x00F7: // palette entries, 4 bytes each
        return r.Holds(10, parm(1), 4);
    case 0x0324: case 0x0325: // points
        return r.Holds(8, parm(0), 4);
    case 0x0538: { // POLYPOLYGON: the counts, then the points they add up to
        const uint64_t polys = parm(0);
        if (!r.Holds(8, polys, 2))
            return false;
        uint64_t points = 0;
        for (uint64_t i = 0; i < polys; ++i)
            points += parm(1 + i);
        return r.Holds(8 + 2 * polys, points, 4);
    }
    case 0x0521: // TEXTOUT: the characters (in words), then y and x
        return r.Holds(8, (parm(0) + 1) / 2 + 2, 2);
    case 0x0A32: { // EXTTEXTOUT: y, x, count, options, a rectangle when asked, the characters
        // and, when more follows, a spacing word for each character.
        const uint64_t rect = parm(3) & (ETO_OPAQUE | ETO_CLIPPED) ? 8 : 0, chars = parm(2);
        if (!r.Holds(14 + rect, chars, 1))
            return false;
        const uint64_t spacing = 14 + rect + (chars + 1) / 2 * 2;
        return spacing >= r.Size || r.Holds(spacing, chars, 2);
    }
    case 0x0626: // ESCAPE: its bytes
        return r.Holds(10, parm(1), 1);
    case 0x02FB: { // CREATEFONTINDIRECT: a face name of at most 32 bytes, ended within the record
        const TSpan name = r.From(6 + 18);
        return name.Size >= 32 || std::memchr(name.Data, 0, name.Size) != nullptr;
    }
    case 0x06FF:
        return WmfRegionWhole(r);
    case 0x0142: // DIBCREATEPATTERNBRUSH: style, usage, the bitmap
        return dibAt(2, parm(1));
    case 0x0940: // DIBBITBLT: the bitmap, unless the record has none
        return r.Size <= 2 * 12 || dibAt(8, 0);
    case 0x0B41: // DIBSTRETCHBLT
        return r.Size <= 2 * 14 || dibAt(10, 0);
    case 0x0F43: // STRETCHDIB: usage at 2
        return dibAt(11, parm(2));
    case 0x0D33: // SETDIBTODEV: usage at 0, the scans played at 1
        return dibAt(9, parm(0), parm(1));
    case 0x0922: // BITBLT: an old bitmap, unless the record has none
        return r.Size <= 2 * 12 || WmfOldBitmapWhole(r, 6 + 2 * 8);
    case 0x0B23: // STRETCHBLT
        return r.Size <= 2 * 14 || WmfOldBitmapWhole(r, 6 + 2 * 10);
    default:
        return true;
    }
}

// The functions that make an object, which the player puts in the first
// free slot of the table the header sizes (a made object with no slot free
// would be kept nowhere and never deleted).
constexpr uint16_t WmfMakers[] = {0x00F7, 0x00F8, 0x01F9, 0x0142, 0x02FA, 0x02FB, 0x02FC, 0x02FD, 0x06FE, 0x06FF};

// The object table as the records fill and empty it: the free slots, the
// lowest first, each once.
class TWmfSlots {
public:
    explicit TWmfSlots(uint64_t Count) : FUsed(Count, false)
    {
        std::vector<uint32_t> all(Count);
        for (uint32_t i = 0; i < Count; ++i)
            all[i] = i;
        FFree = decltype(FFree)(std::greater<uint32_t>(), std::move(all));
    }
    // Whether a record finds what it needs: a free slot for an object it
    // makes; the slot it deletes (within the table: walked first) is free
    // again.
    bool Take(const TSpan& r, uint32_t function)
    {
        if (function == 0x01F0) {
            const uint32_t slot = r.U16(6);
            if (FUsed[slot]) {
                FUsed[slot] = false;
                FFree.push(slot);
            }
            return true;
        }
        if (std::find(std::begin(WmfMakers), std::end(WmfMakers), function) == std::end(WmfMakers))
            return true;
        if (FFree.empty())
            return false;
        FLastMade = FFree.top();
        FUsed[FLastMade] = true;
        FFree.pop();
        return true;
    }
    // The slot the last object made went to.
    uint32_t LastMade() const { return FLastMade; }

private:
    std::vector<bool> FUsed;
    uint32_t FLastMade = 0;
    std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<uint32_t>> FFree;
};

// Where records name a slot of the object table the header sizes: the
// parameters holding slots; a clip region's 0 is none.
bool WmfObjectsWithin(const TSpan& r, uint32_t function, uint64_t Objects)
{
    const auto within = [&](uint64_t k) { return r.U16(6 + 2 * k) < Objects; };
    switch (function) {
    case 0x012C: // SELECTCLIPREGION
        return r.U16(6) == 0 || within(0);
    case 0x012A: case 0x012B: case 0x012D: case 0x01F0: case 0x0234:
        return within(0);
    case 0x0228: // FILLREGION: brush and region (parameters lie in reverse order)
        return within(0) && within(1);
    case 0x0429: // FRAMEREGION: width, height, brush and region
        return within(2) && within(3);
    default:
        return true;
    }
}

// A Windows metafile's records played: the player maps the window its
// records set (at first, behind a placeable header, its bounds; else the
// platform's unit window) onto the rectangle it is drawn in, so
// coordinates are held to the window in force. Records that set the
// viewport or a map mode other than the scaled ones would map by the
// device's own units, which the walk cannot know: they are not played.
class TWmfStatements {
public:
    TWmfStatements(const TSpan& Placeable, uint64_t Objects) : FObjects{std::vector<std::pair<TSizedObjects::TKind, double>>(Objects, {TSizedObjects::Other, 0}), {}}
    {
        if (Placeable.Size == 0)
            return;
        const double left = static_cast<int16_t>(Placeable.U16(6)), top = static_cast<int16_t>(Placeable.U16(8));
        const double right = static_cast<int16_t>(Placeable.U16(10)), bottom = static_cast<int16_t>(Placeable.U16(12));
        FState.WinOrgX = left;
        FState.WinOrgY = top;
        FState.WinExtX = right - left;
        FState.WinExtY = bottom - top;
    }

    bool Holds(const TSpan& r, uint32_t function, const TWmfSlots& Slots)
    {
        TPlayState& s = FState;
        const auto parm = [&](uint64_t k) { return static_cast<double>(static_cast<int16_t>(r.U16(6 + 2 * k))); };
        // Boxes stated bottom, right, top, left from parameter K on.
        const auto boxAt = [&](uint64_t k) { return Point(parm(k + 3), parm(k + 2)) && Point(parm(k + 1), parm(k)); };
        switch (function) {
        case 0x020B:
            s.WinOrgX = parm(1);
            s.WinOrgY = parm(0);
            return true;
        case 0x020F:
            s.WinOrgX += parm(1);
            s.WinOrgY += parm(0);
            return true;
        case 0x020C:
            if (parm(0) != 0 && parm(1) != 0) {
                s.WinExtX = parm(1);
                s.WinExtY = parm(0);
            }
            return true;
        case 0x0410: { // SCALEWINDOWEXT: y denominator, y numerator, x denominator, x numerator
            if (parm(0) == 0 || parm(2) == 0)
                return true;
            const double x = std::trunc(s.WinExtX * parm(3) / parm(2)), y = std::trunc(s.WinExtY * parm(1) / parm(0));
            if (x != 0 && y != 0) {
                s.WinExtX = x;
                s.WinExtY = y;
            }
            return true;
        }
        case 0x0103:
            return r.U16(6) == MmIsotropic || r.U16(6) == MmAnisotropic;
        case 0x020D: case 0x020E: case 0x0211: case 0x0412: // the viewport's origin and extent
            return false;
        case 0x001E:
            FSaved.push_back(s);
            return true;
        case 0x0127: {
            const int64_t n = static_cast<int16_t>(r.U16(6));
            const int64_t depth = static_cast<int64_t>(FSaved.size());
            const int64_t keep = n < 0 ? depth + n : n - 1;
            if (keep >= 0 && keep < depth) {
                s = FSaved[keep];
                FSaved.resize(keep);
            }
            return true;
        }
        case 0x02FA:
            FObjects.Make(Slots.LastMade(), TSizedObjects::Pen, std::fabs(parm(1)));
            return true;
        case 0x02FB:
            FObjects.Make(Slots.LastMade(), TSizedObjects::Font, std::max(std::fabs(parm(0)), std::fabs(parm(1))));
            return true;
        case 0x012D:
            FObjects.Select(r.U16(6), s);
            return true;
        case 0x0214: case 0x0213:
            return Point(parm(1), parm(0)) && PenHolds();
        case 0x041B: case 0x0418:
            return boxAt(0) && PenHolds();
        case 0x061C:
            return boxAt(2) && Size(parm(0)) && Size(parm(1)) && PenHolds();
        case 0x0817: case 0x081A: case 0x0830:
            return boxAt(4) && PenHolds();
        case 0x0324: case 0x0325:
            return Points(r, 8, r.U16(6));
        case 0x0538: {
            const uint64_t polys = r.U16(6);
            uint64_t points = 0;
            for (uint64_t i = 0; i < polys; ++i)
                points += r.U16(8 + 2 * i);
            return Points(r, 8 + 2 * polys, points);
        }
        case 0x061D: // PATBLT: height, width, y, x after the operation
            return Place(parm(5), parm(4), parm(3), parm(2));
        case 0x0F43: // STRETCHDIB: its destination from parameter 7
            return Place(parm(10), parm(9), parm(8), parm(7));
        case 0x0429: // FRAMEREGION: the frame's height and width
            return Size(parm(0)) && Size(parm(1));
        case 0x0521: case 0x0A32:
            return s.Font == 0 || Size(s.Font);
        default:
            return true;
        }
    }

private:
    // The window in force, with the margin, holds the point.
    bool Point(double x, double y) const
    {
        const TPlayState& s = FState;
        return TExtent{std::min(s.WinOrgX, s.WinOrgX + s.WinExtX), std::min(s.WinOrgY, s.WinOrgY + s.WinExtY),
                       std::max(s.WinOrgX, s.WinOrgX + s.WinExtX), std::max(s.WinOrgY, s.WinOrgY + s.WinExtY)}
            .Holds(x, y);
    }
    bool Size(double size) const
    {
        return std::fabs(size) <= 2 * std::max(std::fabs(FState.WinExtX), std::fabs(FState.WinExtY));
    }
    bool PenHolds() const { return Size(FState.Pen); }
    bool Place(double x, double y, double w, double h) const { return Point(x, y) && Point(x + w, y + h); }
    bool Points(const TSpan& r, uint64_t at, uint64_t count) const
    {
        for (uint64_t i = 0; i < count; ++i)
            if (!Point(static_cast<int16_t>(r.U16(at + 4 * i)), static_cast<int16_t>(r.U16(at + 4 * i + 2))))
                return false;
        return PenHolds();
    }

    TPlayState FState;
    std::vector<TPlayState> FSaved;
    TSizedObjects FObjects;
};

bool WindowsMetafileIntact(TSpan file)
{
    TSpan placeable{file.Data, 0};
    if (file.U32(0) == WmfPlaceableKey) {
        placeable = TSpan{file.Data, 22};
        // Its bounds are the picture's extent, and an inch of them a length.
        if (placeable.Size > file.Size || static_cast<int16_t>(placeable.U16(10)) <= static_cast<int16_t>(placeable.U16(6)) ||
            static_cast<int16_t>(placeable.U16(12)) <= static_cast<int16_t>(placeable.U16(8)) || placeable.U16(14) == 0)
            return false;
        file = file.From(22);
    }
    const TSpan header = file;
    const uint32_t type = header.U16(0), version = header.U16(4);
    const uint64_t words = header.U32(6), objects = header.U16(10), maxRecord = header.U32(12);
    if (file.Size < 2 * WmfHeaderWords || (type != 1 && type != 2) || header.U16(2) != WmfHeaderWords ||
        (version != 0x100 && version != 0x300) || words > file.Size / 2)
        return false;
    const TSpan all{file.Data, 2 * words};
    TWmfSlots slots(objects);
    TWmfStatements statements(placeable, objects);
    uint64_t at = 2 * WmfHeaderWords;
    while (at < all.Size) {
        if (all.Size - at < 6)
            return false;
        const uint64_t size = all.U32(at);
        const uint32_t function = all.U16(at + 4);
        if (size < WmfFixedWords(function) || size < 3 || size > (all.Size - at) / 2 || size > maxRecord)
            return false;
        const TSpan record{all.Data + at, 2 * size};
        if (!WmfRecordWhole(record, all.From(at), function) || !WmfObjectsWithin(record, function, objects) ||
            !slots.Take(record, function) || !statements.Holds(record, function, slots))
            return false;
        at += 2 * size;
        if (function == 0)
            return at == all.Size;
    }
    return false;
}

} // namespace

bool IsMetafileData(const void* Data, std::size_t Size)
{
    const auto* bytes = static_cast<const uint8_t*>(Data);
    const auto starts = [&](const char* sign, std::size_t length, std::size_t at = 0) {
        return Data && Size >= at + length && std::memcmp(bytes + at, sign, length) == 0;
    };
    return starts("\xD7\xCD\xC6\x9A", 4) || starts("\1\0\x09\0\0\3", 6) || starts("\2\0\x09\0\0\3", 6) ||
           (starts("\1\0\0\0", 4) && starts(" EMF", 4, 40));
}

std::vector<unsigned char> PlayableMetafile(const void* Data, std::size_t Size)
{
    if (!IsMetafileData(Data, Size))
        return {};
    const TSpan file{static_cast<const uint8_t*>(Data), Size};
    if (file.U32(0) != EmrHeader)
        return WindowsMetafileIntact(file) ? std::vector<unsigned char>(file.Data, file.Data + Size)
                                           : std::vector<unsigned char>{};
    switch (EnhancedMetafileVerdict(file)) {
    case TVerdict::Whole:
        return std::vector<unsigned char>(file.Data, file.Data + Size);
    case TVerdict::WithoutExtended:
        return WithoutExtendedRecords(file);
    case TVerdict::Refused:
        break;
    }
    return {};
}

bool MetafileIntact(const void* Data, std::size_t Size)
{
    if (!IsMetafileData(Data, Size))
        return false;
    const TSpan file{static_cast<const uint8_t*>(Data), Size};
    return file.U32(0) == EmrHeader ? EnhancedMetafileVerdict(file) != TVerdict::Refused
                                    : WindowsMetafileIntact(file);
}

void CheckMetafileSize(int64_t Width, int64_t Height)
{
    if (Width <= 0 || Height <= 0)
        throw EInvalidGraphic(L"Metafile is not valid");
    CheckPixelLimit(Width, Height);
}
