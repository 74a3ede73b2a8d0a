#include "MetafileCheck.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <queue>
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
    const uint64_t entry = Usage == DibPaletteIndices ? 2 : core ? 3 : 4;
    uint64_t length = headerSize;
    if (!core && Info.U32(16) == 3 /* BI_BITFIELDS */ && length < 40 + 12)
        length = 40 + 12;
    length += colours * entry;
    return length <= Info.Size ? length : 0;
}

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
    if (compression == 0 || compression == 3) {
        if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
            return false;
        const uint64_t stride = (width * bitCount + 31) / 32 * 4;
        // A top-down bitmap's scans are placed from its whole height.
        const uint64_t rows = RowsPlayed && h > 0 && RowsPlayed < height ? RowsPlayed : height;
        return rows == 0 || stride <= BitsSize / rows;
    }
    // Run-length and embedded forms are read for the length the header states.
    return Info.U32(20) <= BitsSize;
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

// The records of the platform's extended form a comment carries (Data: its
// identifier, then the records): each record's header within the comment,
// its size at least the header and within the comment, its data within its
// size. Bytes too few for another header after the last are passed over.
bool EmfPlusWhole(const uint8_t* Data, uint64_t Size)
{
    const TSpan comment{Data, Size};
    if (Size < 4 || comment.U32(0) != 0x2B464D45 /* "EMF+" */)
        return true;
    for (uint64_t at = 4; Size - at >= 12;) {
        const uint64_t size = comment.U32(at + 4), dataSize = comment.U32(at + 8);
        if (size < 12 || size > Size - at || dataSize > size - 12)
            return false;
        at += size;
    }
    return true;
}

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
        return r.Holds(12, r.U32(8), 1) && EmfPlusWhole(r.From(12).Data, r.U32(8));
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

bool EnhancedMetafileIntact(TSpan file)
{
    const TSpan header{file.Data, file.Size};
    const uint64_t headerSize = header.U32(4), bytes = header.U32(48), records = header.U32(52);
    if (file.Size < 88 || header.U32(0) != EmrHeader || headerSize < 88 || bytes > file.Size || headerSize > bytes)
        return false;
    const TSpan head{file.Data, headerSize};
    const uint64_t descriptionChars = head.U32(60), offDescription = head.U32(64);
    if (descriptionChars > 0 && !head.Holds(offDescription, descriptionChars, 2))
        return false;
    if (headerSize >= 100 && head.U32(88) > 0 && !head.Holds(head.U32(92), head.U32(88), 1))
        return false;
    const uint64_t handles = head.U16(56);
    uint64_t at = headerSize, count = 1;
    const TSpan all{file.Data, bytes};
    while (at < bytes) {
        if (bytes - at < 8)
            return false;
        const uint32_t type = all.U32(at);
        const uint64_t size = all.U32(at + 4);
        const uint64_t fixed = type < sizeof EmrFixed / sizeof EmrFixed[0] ? EmrFixed[type] : 8;
        if (type == EmrHeader || size < fixed || size > bytes - at)
            return false;
        const TSpan record{file.Data + at, size};
        if (!EmrRecordWhole(record, type) || !EmrObjectIndexWithin(record, type, handles))
            return false;
        ++count;
        at += size;
        if (type == EmrEof)
            return at == bytes && count == records;
    }
    return false;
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
        return DibHeaderLength(r.From(6 + 2 * k), usage) != 0 && PackedDibWhole(ToEnd.From(6 + 2 * k), usage, rows);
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
        FUsed[FFree.top()] = true;
        FFree.pop();
        return true;
    }

private:
    std::vector<bool> FUsed;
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

bool WindowsMetafileIntact(TSpan file)
{
    if (file.U32(0) == WmfPlaceableKey)
        file = file.From(22);
    const TSpan header = file;
    const uint32_t type = header.U16(0), version = header.U16(4);
    const uint64_t words = header.U32(6), objects = header.U16(10), maxRecord = header.U32(12);
    if (file.Size < 2 * WmfHeaderWords || (type != 1 && type != 2) || header.U16(2) != WmfHeaderWords ||
        (version != 0x100 && version != 0x300) || words > file.Size / 2)
        return false;
    const TSpan all{file.Data, 2 * words};
    TWmfSlots slots(objects);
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
            !slots.Take(record, function))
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

bool MetafileIntact(const void* Data, std::size_t Size)
{
    if (!IsMetafileData(Data, Size))
        return false;
    const TSpan file{static_cast<const uint8_t*>(Data), Size};
    return file.U32(0) == EmrHeader ? EnhancedMetafileIntact(file) : WindowsMetafileIntact(file);
}
