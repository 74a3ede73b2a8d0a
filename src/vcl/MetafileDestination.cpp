#include "MetafileDestination.h"
#include <cstdint>
#include <cstring>

namespace {

uint32_t U16(const uint8_t* Data, std::size_t At) { return uint32_t(Data[At] | Data[At + 1] << 8); }
uint32_t U32(const uint8_t* Data, std::size_t At)
{
    return uint32_t(Data[At]) | uint32_t(Data[At + 1]) << 8 | uint32_t(Data[At + 2]) << 16 |
           uint32_t(Data[At + 3]) << 24;
}

// A raster operation of three operands, by its index (the third byte of its
// code): bit (P << 2 | S << 1 | D) holds the result for those inputs, so it
// reads the target when some pair of bits that differ only in D differ.
bool RopReadsDestination(uint32_t Rop)
{
    const uint32_t index = (Rop >> 16) & 0xFF;
    return ((index >> 1) ^ index) & 0x55;
}

// A pen mix, 1 to 16: its value less one holds the result for (P << 1 | D).
// Values the platform does not know leave the mix as it was, which may read.
bool Rop2ReadsDestination(uint32_t Mode)
{
    if (Mode < 1 || Mode > 16)
        return true;
    const uint32_t table = Mode - 1;
    return ((table >> 1) ^ table) & 0x5;
}

// Extended-form records inside a comment: only the compositing mode can
// replace what lies below with alpha rather than lay colour over it.
bool EmfPlusReadsDestination(const uint8_t* Data, std::size_t Size)
{
    constexpr uint32_t SetCompositingMode = 0x4023, SourceOver = 0;
    std::size_t at = 0;
    while (at + 12 <= Size) {
        const uint32_t type = U16(Data, at), flags = U16(Data, at + 2), size = U32(Data, at + 4);
        if (size < 12 || size % 4 || size > Size - at)
            return true;
        if (type == SetCompositingMode && (flags & 0xFF) != SourceOver)
            return true;
        at += size;
    }
    return at != Size;
}

// Enhanced metafile records by kind: whether the kind paints without
// reading the target (the table of what is known), and where a raster
// operation or pen mix lies in those whose result depends on one.
enum class TEmfKind { Writes, Reads, Rop2At8, RopAt40, MaskRopAt40, RopAt68, MaskAt128, Comment, End };

TEmfKind EmfKind(uint32_t Type)
{
    switch (Type) {
    case 14: // EOF
        return TEmfKind::End;
    case 20: // SETROP2
        return TEmfKind::Rop2At8;
    case 76: // BITBLT (and the pattern fills recorded as one)
    case 77: // STRETCHBLT
        return TEmfKind::RopAt40;
    case 78: // MASKBLT: a foreground and a background operation
        return TEmfKind::MaskRopAt40;
    case 81: // STRETCHDIBITS
        return TEmfKind::RopAt68;
    case 79: // PLGBLT: with a mask, the platform's play mixes what lies below
        return TEmfKind::MaskAt128;
    case 70: // GDICOMMENT
        return TEmfKind::Comment;
    case 53: // EXTFLOODFILL: fills up to or over a colour found below
    case 73: // INVERTRGN
    case 69: // reserved
    case 105: // DRAWESCAPE
    case 106: // EXTESCAPE
    case 110: // NAMEDESCAPE
    case 117: // reserved
        return TEmfKind::Reads;
    default:
        // Every other kind from the header (1) to the last (122) lays its
        // colour over the target: shapes and text by the pen mix, copies
        // without an operation (SETDIBITSTODEVICE, ALPHABLEND,
        // TRANSPARENTBLT) as they are, by a transparent colour or alpha.
        return Type >= 1 && Type <= 122 ? TEmfKind::Writes : TEmfKind::Reads;
    }
}

bool EnhancedReadsDestination(const uint8_t* Data, std::size_t Size)
{
    std::size_t at = 0;
    while (at + 8 <= Size) {
        const uint32_t type = U32(Data, at), size = U32(Data, at + 4);
        if (size < 8 || size % 4 || size > Size - at)
            return true;
        const uint8_t* record = Data + at;
        switch (EmfKind(type)) {
        case TEmfKind::End:
            return false;
        case TEmfKind::Reads:
            return true;
        case TEmfKind::Writes:
            break;
        case TEmfKind::Rop2At8:
            if (size < 12 || Rop2ReadsDestination(U32(record, 8)))
                return true;
            break;
        case TEmfKind::RopAt40:
            if (size < 44 || RopReadsDestination(U32(record, 40)))
                return true;
            break;
        case TEmfKind::MaskRopAt40:
            // The background operation is the code's top byte.
            if (size < 44 || RopReadsDestination(U32(record, 40)) || RopReadsDestination(U32(record, 40) >> 8))
                return true;
            break;
        case TEmfKind::RopAt68:
            if (size < 72 || RopReadsDestination(U32(record, 68)))
                return true;
            break;
        case TEmfKind::MaskAt128:
            if (size < 132 || U32(record, 128) != 0) // the mask's header length
                return true;
            break;
        case TEmfKind::Comment: {
            const uint32_t length = size >= 12 ? U32(record, 8) : 0;
            if (length >= 4 && length <= size - 12 && std::memcmp(record + 12, "EMF+", 4) == 0 &&
                EmfPlusReadsDestination(record + 16, length - 4))
                return true;
            break;
        }
        }
        at += size;
    }
    // No end record: what follows is not known.
    return true;
}

// Windows metafile functions that paint without reading the target, and
// those whose raster operation or pen mix decides.
enum class TWmfKind { Writes, Reads, Rop2, Rop, End };

TWmfKind WmfKind(uint32_t Function)
{
    switch (Function) {
    case 0x0000: // EOF
        return TWmfKind::End;
    case 0x0104: // SETROP2
        return TWmfKind::Rop2;
    case 0x061D: // PATBLT
    case 0x0922: // BITBLT
    case 0x0B23: // STRETCHBLT
    case 0x0940: // DIBBITBLT
    case 0x0B41: // DIBSTRETCHBLT
    case 0x0F43: // STRETCHDIB
        return TWmfKind::Rop;
    case 0x0201: case 0x0102: case 0x0103: case 0x0105: case 0x0106: case 0x0107: case 0x0108:
    case 0x0209: case 0x020A: case 0x020B: case 0x020C: case 0x020D: case 0x020E: case 0x020F:
    case 0x0410: case 0x0211: case 0x0412: case 0x0213: case 0x0214: case 0x0415: case 0x0416:
    case 0x0817: case 0x0418: case 0x081A: case 0x041B: case 0x061C: case 0x001E: case 0x041F:
    case 0x0220: case 0x0521: case 0x0324: case 0x0325: case 0x0127: case 0x0228: case 0x0429:
    case 0x012B: case 0x012C: case 0x012D: case 0x012E: case 0x0830: case 0x0231: case 0x0A32:
    case 0x0D33: case 0x0234: case 0x0035: case 0x0436: case 0x0037: case 0x0538: case 0x0139:
    case 0x0142: case 0x01F0: case 0x00F7: case 0x01F9: case 0x02FA: case 0x02FB: case 0x02FC:
    case 0x06FF: case 0x0149:
        // Attributes, objects, clipping, shapes and text by the pen mix,
        // copies of a device-independent bitmap without an operation.
        return TWmfKind::Writes;
    default:
        // Flood fills (0x0419, 0x0548), region inversion (0x012A), escapes
        // (0x0626) and anything not known.
        return TWmfKind::Reads;
    }
}

bool WindowsReadsDestination(const uint8_t* Data, std::size_t Size)
{
    std::size_t at = U32(Data, 0) == 0x9AC6CDD7 ? 22 : 0;
    if (at + 18 > Size)
        return true;
    at += U16(Data, at + 2) * 2;
    while (at + 6 <= Size) {
        const std::size_t size = std::size_t(U32(Data, at)) * 2;
        if (size < 6 || size > Size - at)
            return true;
        const uint8_t* record = Data + at;
        switch (WmfKind(U16(Data, at + 4))) {
        case TWmfKind::End:
            return false;
        case TWmfKind::Reads:
            return true;
        case TWmfKind::Writes:
            break;
        case TWmfKind::Rop2:
            if (size < 8 || Rop2ReadsDestination(U16(record, 6)))
                return true;
            break;
        case TWmfKind::Rop:
            if (size < 10 || RopReadsDestination(U32(record, 6)))
                return true;
            break;
        }
        at += size;
    }
    return true;
}

} // namespace

bool MetafileReadsDestination(const void* Data, std::size_t Size)
{
    const auto* bytes = static_cast<const uint8_t*>(Data);
    if (!bytes || Size < 8)
        return true;
    return U32(bytes, 0) == 1 ? EnhancedReadsDestination(bytes, Size) : WindowsReadsDestination(bytes, Size);
}
