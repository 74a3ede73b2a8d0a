// pngfuzz: feeds mutated PNG files through TPNGGraphic and mutated zlib
// streams through the inflate stream until the time limit, then prints how
// many inputs ended which way, the slowest input and the GDI objects left.
// Every input is written to <folder>\current.bin before it is tried, so that
// one that crashes or hangs the process is still there afterwards; a
// watchdog ends the run when one input takes longer than the hang limit.
//
// Usage: pngfuzz [seconds [folder [seed]]]   (defaults: 180, .\pngfuzz-out, 1)
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "Forms.h"
#include "FuzzHarness.h"
#include "PngWriter.h"
#include "SysUtils.h"
#include "acGraphicsStartup.h"
#include "acPNG.h"
#include "acZLibEx.h"

namespace {

using fuzz::TRandom;

// ---------------------------------------------------------------------------
// Chunks of a file as the writer makes them, for mutations that keep CRCs right.
std::vector<pngwriter::Chunk> Split(const std::string& file)
{
    // Starts behind the 8-byte signature. A chunk is a 4-byte big-endian length, a 4-byte type,
    // the data and a 4-byte CRC, hence 12 bytes beyond the data. The CRC is neither checked nor
    // kept, and whatever follows the last whole chunk is dropped.
    std::vector<pngwriter::Chunk> chunks;
    size_t at = 8;
    while (at + 12 <= file.size()) {
        auto p = reinterpret_cast<const unsigned char*>(file.data() + at);
        uint32_t length = uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
        if (length > file.size() - at - 12)
            break;
        chunks.push_back({file.substr(at + 4, 4), file.substr(at + 8, length)});
        at += 12 + length;
    }
    return chunks;
}

// Inflates as far as the data allows: output made before an error is kept, so a damaged stream
// gives its good part and an empty one an empty string.
std::string Inflated(const std::string& packed)
{
    z_stream z{};
    inflateInit(&z);
    std::string out;
    char buffer[65536];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    int result = Z_OK;
    // The limit of 64 MB bounds memory; the last round can pass it by less than one buffer.
    while (result == Z_OK && out.size() < (64u << 20)) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof(buffer);
        result = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof(buffer) - z.avail_out);
        if (z.avail_out == sizeof(buffer))
            break;
    }
    inflateEnd(&z);
    return out;
}

// Makes 30 files: the 15 pairs of colour type and bit depth that PNG permits, each with Interlace
// 0 and 1. seed varies the first two arguments of MakeImage as well, from 6 and 4 for the first
// file to 35 and 10 for the last.
std::vector<std::string> Corpus()
{
    std::vector<std::string> files;
    const int layouts[][2] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                              {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
    uint32_t seed = 1;
    for (const auto& l : layouts)
        for (int interlace = 0; interlace < 2; ++interlace) {
            pngwriter::Image image = pngwriter::MakeImage(5 + seed % 40, 3 + seed % 23, l[0], l[1], seed);
            image.Interlace = interlace;
            if (l[0] == 3)
                image.Transparency = "\x00\x40\x80";
            if (l[0] == 2)
                image.Background = std::string("\x00\x10\x00\x20\x00\x30", 6);
            files.push_back(pngwriter::Encode(image, 64 + seed % 200));
            ++seed;
        }
    return files;
}

using TMutation = std::string (*)(const std::string&, TRandom&);

// The input must not be empty, since a position is drawn from its size; wmain ends a chain of
// mutations once fewer than 8 bytes are left.
std::string FlipBits(const std::string& file, TRandom& r)
{
    std::string s = file;
    for (uint32_t n = 1 + r.Below(8); n > 0; --n)
        s[r.Below(static_cast<uint32_t>(s.size()))] ^= static_cast<char>(1 << r.Below(8));
    return s;
}

std::string Cut(const std::string& file, TRandom& r) { return file.substr(0, r.Below(static_cast<uint32_t>(file.size()))); }

// Overwrites the length field of one chunk in place. A PNG chunk's CRC covers the type and the
// data but not the length, so the CRC bytes need no change.
std::string ForgeLength(const std::string& file, TRandom& r)
{
    auto chunks = Split(file);
    if (chunks.empty())
        return file;
    static const uint32_t values[] = {0, 1, 2, 3, 12, 13, 0x7FFFFFFF, 0x80000000, 0xFFFFFFF4, 0xFFFFFFFF, 0xFFFFFFFC};
    std::string s = file;
    // Split starts at the same offset, so adding 12 plus the data size of each earlier chunk lands
    // on the target's length field.
    size_t at = 8;
    uint32_t target = r.Below(static_cast<uint32_t>(chunks.size()));
    for (uint32_t i = 0; i < target; ++i)
        at += 12 + chunks[i].Data.size();
    // One time in three the true length moved by -4 to +4, otherwise a value from the list. Short
    // chunks can wrap: no data and a draw of 1 give 0 + 1 - 4 = 0xFFFFFFFD.
    uint32_t value = r.Below(3) == 0 ? static_cast<uint32_t>(chunks[target].Data.size()) + r.Below(9) - 4
                                     : values[r.Below(std::size(values))];
    for (int b = 0; b < 4; ++b)
        s[at + b] = static_cast<char>(value >> (24 - 8 * b));
    return s;
}

// Swaps, repeats, removes or adds a chunk and builds the file anew. Positions are drawn below the
// count, so an added chunk never comes after the last one; a swap can draw the same chunk twice
// and change nothing.
std::string Reorder(const std::string& file, TRandom& r)
{
    auto chunks = Split(file);
    if (chunks.empty())
        return file;
    switch (r.Below(4)) {
    case 0: std::swap(chunks[r.Below(uint32_t(chunks.size()))], chunks[r.Below(uint32_t(chunks.size()))]); break;
    case 1: chunks.insert(chunks.begin() + r.Below(uint32_t(chunks.size())), chunks[r.Below(uint32_t(chunks.size()))]); break;
    case 2: chunks.erase(chunks.begin() + r.Below(uint32_t(chunks.size()))); break;
    default: {
        static const char* types[] = {"PLTE", "tRNS", "bKGD", "gAMA", "IHDR", "IEND", "ABCD", "tEXt"};
        chunks.insert(chunks.begin() + r.Below(uint32_t(chunks.size())),
                      {types[r.Below(std::size(types))], std::string(r.Below(20), char(r.Below(256)))});
    }
    }
    return pngwriter::FileOf(chunks);
}

// The header's fields changed, its CRC made right again.
std::string Header(const std::string& file, TRandom& r)
{
    auto chunks = Split(file);
    if (chunks.empty() || chunks[0].Data.size() < 13)
        return file;
    // The first chunk is taken as the header whatever its type, which after Reorder may be
    // another. The check for 13 bytes above keeps h[8] to h[12] in range.
    std::string& h = chunks[0].Data;
    static const uint32_t sizes[] = {0, 1, 2, 7, 8, 9, 255, 65535, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x10000000};
    switch (r.Below(5)) {
    case 0:
    case 1: {
        std::string v;
        // The unsigned sum may wrap: 0xFFFFFFFF plus 5 gives 4. The value then replaces the width
        // at offset 0 or the height at offset 4.
        pngwriter::PutBE32(v, sizes[r.Below(std::size(sizes))] + (r.Below(2) ? 0 : r.Below(100)));
        h.replace(r.Below(2) * 4, 4, v);
        break;
    }
    // Bit depth: half the time a power of two from 1 to 16, otherwise any byte.
    case 2: h[8] = static_cast<char>(r.Below(2) ? 1 << r.Below(5) : r.Below(256)); break;
    // Colour types 0 to 7 take in 1, 5 and 7, which PNG does not define.
    case 3: h[9] = static_cast<char>(r.Below(8)); break;
    default: h[10 + r.Below(3)] = static_cast<char>(r.Below(3)); break;
    }
    return pngwriter::FileOf(chunks);
}

// The image data inflated, changed (bytes, filter bytes, length) and
// deflated again into valid chunks: damage that reaches the row decoder.
std::string ImageData(const std::string& file, TRandom& r)
{
    // One zlib stream may be spread over several IDAT chunks, so their data is joined before
    // inflating; the other chunks keep their order in rest.
    auto chunks = Split(file);
    std::string packed;
    std::vector<pngwriter::Chunk> rest;
    size_t firstData = chunks.size();
    for (size_t i = 0; i < chunks.size(); ++i) {
        if (chunks[i].Type == "IDAT") {
            packed += chunks[i].Data;
            // Chunks before the first IDAT have all gone to rest, so this index fits rest too.
            // With no IDAT it stays at the chunk count and the new data goes to the end.
            firstData = std::min(firstData, i);
        } else {
            rest.push_back(chunks[i]);
        }
    }
    // Nothing inflated is replaced by one byte, so that the draws below have a position to hit.
    std::string raw = Inflated(packed);
    if (raw.empty())
        raw = "x";
    switch (r.Below(5)) {
    case 0:
        for (uint32_t n = 1 + r.Below(16); n > 0; --n)
            raw[r.Below(uint32_t(raw.size()))] = static_cast<char>(r.Below(256));
        break;
    case 1: raw.resize(r.Below(uint32_t(raw.size()))); break;
    case 2: raw += std::string(r.Below(2) ? r.Below(1000) : (1u << 20) * (1 + r.Below(64)), char(r.Below(256))); break;
    case 3:
        for (uint32_t n = 1 + r.Below(4); n > 0; --n)
            raw[r.Below(uint32_t(raw.size()))] = static_cast<char>(5 + r.Below(250)); // likely a filter byte
        break;
    default: raw.insert(r.Below(uint32_t(raw.size())), std::string(1 + r.Below(40), '\0')); break;
    }
    std::string data = pngwriter::Deflate(raw, int(r.Below(10)));
    // The part is 1 to size + 1 bytes; a 0 would keep the loop below from advancing. 100 bytes
    // with a part of 30 give chunks of 30, 30, 30 and 10.
    size_t part = 1 + r.Below(static_cast<uint32_t>(data.size()) + 1);
    std::vector<pngwriter::Chunk> out(rest.begin(), rest.begin() + std::min(firstData, rest.size()));
    for (size_t at = 0; at < data.size(); at += part)
        out.push_back({"IDAT", data.substr(at, part)});
    out.insert(out.end(), rest.begin() + std::min(firstData, rest.size()), rest.end());
    return pngwriter::FileOf(out);
}

struct TMutator {
    const char* Name;
    TMutation Apply;
};
const TMutator Mutators[] = {{"bit flips", FlipBits},   {"cut", Cut},       {"length", ForgeLength},
                             {"chunk order", Reorder},  {"header", Header}, {"image data", ImageData}};

// The text becomes a key in the run's counts, so each distinct message gets a line of its own in
// the report.
std::string OutcomeOf(const Exception& e)
{
    std::wstring text = e.ClassName() + L": " + e.Message();
    return std::string(text.begin(), text.end());
}

std::string TryPng(const std::string& bytes)
{
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    stream->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    stream->SetPosition(0);
    try {
        TOwned<TPNGGraphic> png(New<TPNGGraphic>());
        png->LoadFromStream(stream.get());
        TOwned<TBitmap> alpha(New<TBitmap>());
        ApplyPngAlpha(alpha.get(), png.get());
        return "png ok";
    } catch (const Exception& e) {
        return "png " + OutcomeOf(e);
    }
}

std::string TryStream(const std::string& bytes, TRandom& r)
{
    TOwned<TMemoryStream> source(New<TMemoryStream>());
    // Four foreign bytes come first and the position is set behind them, so decompression has to
    // start where the source stands and not at its beginning.
    source->WriteBuffer("head", 4);
    source->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    source->SetPosition(4);
    try {
        TOwned<TZDecompressionStream> z(New<TZDecompressionStream>(source.get()));
        TOwned<TMemoryStream> target(New<TMemoryStream>());
        // Copies in one call or reads pieces of 1 to 65536 bytes. The piece sizes come from the
        // run's generator, so the number of reads affects which inputs follow, and current.bin
        // alone does not repeat them.
        if (r.Below(2))
            target->CopyFrom(z.get(), 0);
        else {
            char buffer[65536];
            while (z->Read(buffer, 1 + int(r.Below(sizeof(buffer)))) > 0) {
            }
        }
        return "stream ok";
    } catch (const Exception& e) {
        return "stream " + OutcomeOf(e);
    }
}

// A zlib stream that inflates to 70 x 64 MB of zeros: blocks after a full
// flush do not look back, so one compressed block can stand 70 times.
std::string Bomb(uint64_t& inflatedSize)
{
    // 70 x 67,108,864 = 4,697,620,480 bytes, above the 4,294,967,296 values that 32 bits can hold.
    const size_t block = 64u << 20;
    const int copies = 70;
    std::vector<unsigned char> zeros(block, 0);
    z_stream z{};
    // Negative window bits give raw deflate without header or checksum, so that copies can be
    // strung together; both are added by hand below.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string packed(deflateBound(&z, block) + 64, '\0');
    z.next_in = zeros.data();
    z.avail_in = static_cast<uInt>(block);
    z.next_out = reinterpret_cast<Bytef*>(&packed[0]);
    z.avail_out = static_cast<uInt>(packed.size());
    // The flush ends on a byte boundary and marks no block as final, so another copy can follow
    // directly.
    deflate(&z, Z_FULL_FLUSH);
    packed.resize(packed.size() - z.avail_out);
    deflateEnd(&z);
    // The checksum is over the inflated bytes, so the zeros go through it once per copy although
    // they are compressed once.
    uLong adler = adler32(0, nullptr, 0);
    for (int i = 0; i < copies; ++i)
        adler = adler32(adler, zeros.data(), static_cast<uInt>(block));
    std::string bomb = "\x78\xDA";
    for (int i = 0; i < copies; ++i)
        bomb += packed;
    bomb += std::string("\x03\x00", 2); // an empty final block
    pngwriter::PutBE32(bomb, static_cast<uint32_t>(adler));
    inflatedSize = uint64_t(block) * copies;
    return bomb;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const double seconds = argc > 1 ? _wtof(argv[1]) : 180;
    const std::wstring folder = argc > 2 ? argv[2] : L"pngfuzz-out";
    TRandom random{argc > 3 ? static_cast<uint64_t>(_wtoi64(argv[3])) : 1};

    SysUtils_Initialize();
    Graphics_Initialize();
    Controls_Initialize();
    Forms_Initialize();
    SkinGraphics_Initialize();
    fuzz::TRun run(folder);
    run.MarkGdiStart();

    // The bomb first: Size must pass 4 GB, counted in 64 bits.
    {
        uint64_t expected = 0;
        std::string bomb = Bomb(expected);
        // Timed like the other inputs, so the run's hang limit of 30 s holds for working out the
        // size too.
        run.Timed("bomb", bomb, [&] {
            TOwned<TMemoryStream> source(New<TMemoryStream>());
            source->WriteBuffer(bomb.data(), static_cast<Int64>(bomb.size()));
            source->SetPosition(0);
            TOwned<TZDecompressionStream> z(New<TZDecompressionStream>(source.get()));
            Int64 size = z->GetSize();
            std::printf("bomb: %zu bytes inflate to %llu; Size says %lld (%s)\n", bomb.size(),
                        static_cast<unsigned long long>(expected), static_cast<long long>(size),
                        uint64_t(size) == expected ? "right" : "WRONG");
            return std::string(uint64_t(size) == expected ? "bomb size right" : "bomb size WRONG");
        });
    }

    const std::vector<std::string> corpus = Corpus();
    // Eight streams, each a run of one letter (1000 bytes, doubling up to 128,000) followed by a
    // corpus file. The index i * 3 reaches 21 of 30 files; it would pass the end from an i of 10
    // on.
    std::vector<std::string> streams;
    for (int i = 0; i < 8; ++i)
        streams.push_back(pngwriter::Deflate(std::string(1000u << i, char('a' + i)) + corpus[i * 3], i));
    const double deadline = fuzz::Seconds() + seconds;
    while (fuzz::Seconds() < deadline) {
        if (random.Below(5) == 0) {
            const std::string& seed = streams[random.Below(uint32_t(streams.size()))];
            std::string bytes = random.Below(2) ? FlipBits(seed, random) : Cut(seed, random);
            run.Timed("stream", bytes, [&] { return TryStream(bytes, random); });
            continue;
        }
        std::string bytes = corpus[random.Below(uint32_t(corpus.size()))];
        std::string name;
        for (uint32_t n = 1 + random.Below(2); n > 0; --n) {
            const TMutator& m = Mutators[random.Below(std::size(Mutators))];
            bytes = m.Apply(bytes, random);
            name += name.empty() ? m.Name : std::string(" + ") + m.Name;
            // Cut can leave nothing at all, and FlipBits needs at least one byte.
            if (bytes.size() < 8)
                break;
        }
        run.Timed(name, bytes, [&] { return TryPng(bytes); });
    }
    run.Stop();
    run.PrintCounts(seconds);
    // Counted while the libraries are still initialized, so GDI objects they made during the run
    // and keep until they are finalized show as left.
    run.PrintGdiLeft();
    SkinGraphics_Finalize();
    Forms_Finalize();
    Controls_Finalize();
    Graphics_Finalize();
    SysUtils_Finalize();
    return 0;
}
