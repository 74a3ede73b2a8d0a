#include "TiffDirectories.h"
#include "PixelLimit.h"
#include <cstdint>
#include <iterator>
#include <map>

namespace {

enum : uint32_t {
    ImageWidth = 256,
    ImageLength = 257,
    StripOffsets = 273,
    StripByteCounts = 279,
    TileWidth = 322,
    TileLength = 323,
    TileOffsets = 324,
    TileByteCounts = 325,
};

class TTiffBytes {
public:
    TTiffBytes(const std::vector<Byte>& bytes, const wchar_t* invalid) : bytes_(bytes), invalid_(invalid)
    {
        little_ = bytes.size() >= 2 && bytes[0] == 'I';
    }

    uint64_t Size() const { return bytes_.size(); }
    [[noreturn]] void Damage() const { throw EInvalidGraphic(invalid_); }

    // Count items of Each bytes at At, or damage.
    void Need(uint64_t At, uint64_t Count, uint64_t Each) const
    {
        if (At > Size() || (Each != 0 && Count > (Size() - At) / Each))
            Damage();
    }
    uint32_t U16(uint64_t at) const
    {
        Need(at, 1, 2);
        const uint32_t a = bytes_[at], b = bytes_[at + 1];
        return little_ ? a | b << 8 : a << 8 | b;
    }
    uint32_t U32(uint64_t at) const
    {
        return little_ ? U16(at) | U16(at + 2) << 16 : U16(at) << 16 | U16(at + 2);
    }

private:
    const std::vector<Byte>& bytes_;
    const wchar_t* invalid_;
    bool little_ = true;
};

// One directory entry: its type, count and the place of its values (inline
// in the entry when they fit in four bytes).
struct TEntry {
    uint32_t Type = 0;
    uint64_t Count = 0;
    uint64_t Values = 0;
    bool Present = false;
};

uint64_t TypeSize(uint32_t type)
{
    switch (type) {
    case 3: return 2; // SHORT
    case 4: return 4; // LONG
    default: return 0;
    }
}

// The I-th value of an entry of SHORTs or LONGs; 0 for any other type.
uint64_t ValueOf(const TTiffBytes& in, const TEntry& e, uint64_t i)
{
    if (e.Type == 3)
        return in.U16(e.Values + 2 * i);
    if (e.Type == 4)
        return in.U32(e.Values + 4 * i);
    return 0;
}

uint64_t OneValue(const TTiffBytes& in, const TEntry& e)
{
    return e.Present && e.Count >= 1 ? ValueOf(in, e, 0) : 0;
}

// Each strip or tile's bytes within the file.
void CheckPieces(const TTiffBytes& in, const TEntry& offsets, const TEntry& counts)
{
    if (!offsets.Present || !counts.Present)
        return;
    const uint64_t pieces = offsets.Count < counts.Count ? offsets.Count : counts.Count;
    for (uint64_t i = 0; i < pieces; ++i) {
        const uint64_t at = ValueOf(in, offsets, i), length = ValueOf(in, counts, i);
        if (length > 0)
            in.Need(at, length, 1);
    }
}

constexpr uint64_t EntrySize = 12;
// A directory's entry count, one entry and the next directory's offset.
constexpr uint64_t SmallestDirectory = 2 + EntrySize + 4;

} // namespace

void CheckTiffDirectories(const std::vector<Byte>& Bytes, const wchar_t* Invalid)
{
    const TTiffBytes in(Bytes, Invalid);
    if (Bytes.size() < 8)
        in.Damage();
    // The places of the directories read so far, start to end: a directory
    // over one of them is damage, which ends every loop in the chain.
    std::map<uint64_t, uint64_t> directories;
    const uint64_t mostDirectories = in.Size() / SmallestDirectory;
    for (uint64_t at = in.U32(4); at != 0; at = in.U32(at + 2 + EntrySize * in.U16(at))) {
        const uint64_t entries = in.U16(at);
        const uint64_t end = at + 2 + EntrySize * entries + 4;
        in.Need(at, 1, end - at);
        const auto after = directories.lower_bound(at);
        if ((after != directories.end() && after->first < end) ||
            (after != directories.begin() && std::prev(after)->second > at) || directories.size() >= mostDirectories)
            in.Damage();
        directories.emplace(at, end);

        TEntry tags[TileByteCounts - ImageWidth + 1];
        for (uint64_t i = 0; i < entries; ++i) {
            const uint64_t entry = at + 2 + EntrySize * i;
            const uint32_t tag = in.U16(entry);
            if (tag < ImageWidth || tag > TileByteCounts || tags[tag - ImageWidth].Present)
                continue; // the codec keeps the first of a tag named twice
            TEntry& e = tags[tag - ImageWidth];
            e.Present = true;
            e.Type = in.U16(entry + 2);
            e.Count = in.U32(entry + 4);
            const uint64_t size = TypeSize(e.Type);
            e.Values = size * e.Count <= 4 ? entry + 8 : in.U32(entry + 8);
            if (size != 0)
                in.Need(e.Values, e.Count, size);
        }
        const auto tagged = [&](uint32_t tag) -> const TEntry& { return tags[tag - ImageWidth]; };
        const uint64_t width = OneValue(in, tagged(ImageWidth)), height = OneValue(in, tagged(ImageLength));
        CheckPixelLimit(static_cast<Int64>(width), static_cast<Int64>(height));
        if (tagged(TileWidth).Present || tagged(TileLength).Present) {
            const uint64_t tileWidth = OneValue(in, tagged(TileWidth)), tileLength = OneValue(in, tagged(TileLength));
            const auto wholeTiles = [](uint64_t size) { return (size + 15) / 16 * 16; };
            if (tileWidth == 0 || tileLength == 0 || tileWidth > wholeTiles(width) || tileLength > wholeTiles(height))
                in.Damage();
        }
        // Only the first directory is decoded; walking the pieces of every
        // one could cost the count of directories times the file.
        if (directories.size() == 1) {
            if (tagged(TileWidth).Present || tagged(TileLength).Present)
                CheckPieces(in, tagged(TileOffsets), tagged(TileByteCounts));
            else
                CheckPieces(in, tagged(StripOffsets), tagged(StripByteCounts));
        }
    }
}
