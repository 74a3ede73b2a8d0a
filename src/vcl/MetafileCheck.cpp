#include "MetafileCheck.h"
#include <cstdint>
#include <cstring>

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
// (all of them, or at most RowsPlayed when that is not 0) within BitsSize.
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
        const uint64_t rows = RowsPlayed && RowsPlayed < height ? RowsPlayed : height;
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

// A record's object slot within the table; stock objects (the high bit set)
// are the platform's own.
bool EmrObjectIndexWithin(const TSpan& Record, uint32_t Type, uint64_t Handles)
{
    for (const TEmrObjectIndex& index : EmrObjectIndices)
        if (index.Type == Type) {
            const uint32_t slot = Record.U32(index.At);
            return (slot & 0x80000000u) != 0 || slot < Handles;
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
    // Windows metafiles are not walked yet: the platform reads them as they are.
    return file.U32(0) != 1 || EnhancedMetafileIntact(file);
}
