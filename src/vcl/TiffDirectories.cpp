#include "TiffDirectories.h"
#include "PixelLimit.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>

namespace {

enum : uint32_t {
    ImageWidth = 256,
    ImageLength = 257,
    BitsPerSample = 258,
    Compression = 259,
    StripOffsets = 273,
    SamplesPerPixel = 277,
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
    uint32_t U8(uint64_t at) const
    {
        Need(at, 1, 1);
        return bytes_[at];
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
    case 1: return 1; // BYTE
    case 3: return 2; // SHORT
    case 4: return 4; // LONG
    default: return 0;
    }
}

// The I-th value of an entry of BYTEs, SHORTs or LONGs (the codec takes a
// size or a piece's place in any of them); 0 for any other type.
uint64_t ValueOf(const TTiffBytes& in, const TEntry& e, uint64_t i)
{
    if (e.Type == 1) {
        in.Need(e.Values + i, 1, 1);
        return in.U8(e.Values + i);
    }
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

// The most bytes of the picture a byte of a piece can give under each
// compression whose worst case is known: a PackBits run of 2 bytes gives
// 128, a deflate stream at most 1032 for 1, an LZW code of 9 bits or more
// a string of at most 4096; uncompressed pieces hold their bytes as they
// are. 0 where no bound is sound (JPEG, fax codes and the rest).
double MostBytesPerByte(uint64_t compression)
{
    switch (compression) {
    case 1: return 1;
    case 32773: return 64;
    case 8: case 32946: return 1032;
    case 5: return 4096;
    default: return 0;
    }
}

// Each strip or tile's bytes within the file, and the pieces together at
// least as many as the picture's rows need under their compression, so that
// a picture whose pieces cannot hold it is refused before its codec makes a
// bitmap of its size. A single piece may run to the file's end past its
// stated count: the codec reads it so when its count looks short.
void CheckPieces(const TTiffBytes& in, const TEntry& offsets, const TEntry& counts, uint64_t width, uint64_t height,
                 uint64_t pixelBits, uint64_t compression)
{
    if (!offsets.Present || !counts.Present)
        return;
    const uint64_t pieces = offsets.Count < counts.Count ? offsets.Count : counts.Count;
    double held = 0;
    for (uint64_t i = 0; i < pieces; ++i) {
        const uint64_t at = ValueOf(in, offsets, i), length = ValueOf(in, counts, i);
        if (length > 0)
            in.Need(at, length, 1);
        held += static_cast<double>(pieces == 1 && at < in.Size() ? std::max(length, in.Size() - at) : length);
    }
    // Whole bytes of each row, rounded down: a bound below what any
    // arrangement of the samples needs.
    const double needed = static_cast<double>(height) * std::floor(static_cast<double>(width) * pixelBits / 8);
    const double most = MostBytesPerByte(compression);
    if (most > 0 && needed > held * most)
        in.Damage();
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
            // Absent tags take the format's defaults: 1 sample of 1 bit, uncompressed.
            const TEntry& bits = tagged(BitsPerSample);
            const uint64_t samples = tagged(SamplesPerPixel).Present ? OneValue(in, tagged(SamplesPerPixel)) : 1;
            uint64_t pixelBits = 0;
            for (uint64_t i = 0; i < samples && i < 0x10000; ++i)
                pixelBits += !bits.Present ? 1 : ValueOf(in, bits, i < bits.Count ? i : 0);
            const uint64_t compression = tagged(Compression).Present ? OneValue(in, tagged(Compression)) : 1;
            if (tagged(TileWidth).Present || tagged(TileLength).Present)
                CheckPieces(in, tagged(TileOffsets), tagged(TileByteCounts), width, height, pixelBits, compression);
            else
                CheckPieces(in, tagged(StripOffsets), tagged(StripByteCounts), width, height, pixelBits,
                            compression);
        }
    }
}
