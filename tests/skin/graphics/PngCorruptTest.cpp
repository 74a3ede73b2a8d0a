// Damaged PNG files: each ends with its exception and message, or loads,
// and none hangs or reads past its data; a failed load keeps the picture
// held before, and a stated size costs no more than the data holds.
#include "MemorySupport.h"
#include "PngTestHelpers.h"
#include "TestSupport.h"
#include <functional>

namespace {

using pngwriter::Chunk;

const std::string ReadError = "EReadError: Stream read error";
const std::string InvalidFormat = "EInvalidGraphic: Cannot load image. Invalid or unexpected PNG image format.";
const std::string CRCError = "EInvalidGraphic: Cannot load image. CRC error found in PNG file.";
const std::string BadPalette = "EInvalidGraphic: Cannot load image. Palette in PNG file is invalid.";
const std::string BadColorFormat = "EInvalidGraphic: Invalid color format in PNG file.";
const std::string CompressionError = "EInvalidGraphic: Cannot load image. Compression error found in PNG file.";
const std::string ExtraData = "EInvalidGraphic: Cannot load image. Extra compressed data found in PNG file.";
const std::string EndsEarly = "EInvalidGraphic: Cannot load image. Compressed data in PNG file ends too early.";
const std::string Split = "EInvalidGraphic: Cannot load image. Image data in PNG file is split by another chunk.";
const std::string NoImageData = "EInvalidGraphic: Cannot load image. No image data found in PNG file.";
const std::string Critical = "EInvalidGraphic: Cannot load PNG image. Unexpected but critical chunk detected.";
const std::string OutOfResources = "EOutOfResources: Out of system resources";
const std::string NoCompression = "EInvalidGraphic: Cannot load image. The compression scheme is not supported for PNG files.";

pngwriter::Image BaseImage()
{
    pngwriter::Image image = pngwriter::MakeImage(20, 12, 3, 8);
    image.Transparency = "\x10\x20";
    image.Background = std::string("\x01", 1);
    return image;
}

// Every kind of chunk the reader meets, the image data in three parts.
std::vector<Chunk> BaseChunks()
{
    pngwriter::Image image = BaseImage();
    std::string gamma;
    pngwriter::PutBE32(gamma, 100000);
    std::vector<Chunk> chunks = pngwriter::Chunks(image);
    std::string data = pngwriter::Deflate(pngwriter::RawImageData(image));
    size_t third = data.size() / 3;
    std::vector<Chunk> result = {chunks[0], {"gAMA", gamma}, chunks[1], chunks[2], chunks[3],
                                 {"tEXt", std::string("Title\0x", 7)}};
    result.push_back({"IDAT", data.substr(0, third)});
    result.push_back({"IDAT", data.substr(third, third)});
    result.push_back({"IDAT", data.substr(2 * third)});
    result.push_back({"zTXt", "after"});
    result.push_back({"IEND", ""});
    return result;
}

std::string HeaderFile(uint32_t width, uint32_t height, int depth, int colorType, int compression = 0,
                       int interlace = 0)
{
    pngwriter::Image image = pngwriter::MakeImage(2, 2, 2, 8);
    auto chunks = pngwriter::Chunks(image);
    chunks[0].Data = pngwriter::HeaderData(width, height, depth, colorType, interlace);
    chunks[0].Data[10] = static_cast<char>(compression);
    return pngwriter::FileOf(chunks);
}

// The base file with chunk Index changed by Change.
std::string Changed(size_t index, const std::function<void(Chunk&)>& change)
{
    auto chunks = BaseChunks();
    change(chunks[index]);
    return pngwriter::FileOf(chunks);
}

std::string WithImageData(const std::string& data, int colorType = 2)
{
    pngwriter::Image image = pngwriter::MakeImage(16, 16, colorType, 8);
    auto chunks = pngwriter::Chunks(image);
    chunks[chunks.size() - 2].Data = data;
    return pngwriter::FileOf(chunks);
}

std::string Inserted(size_t at, const Chunk& chunk)
{
    auto chunks = BaseChunks();
    chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(at), chunk);
    return pngwriter::FileOf(chunks);
}

struct CorruptCase {
    std::string Name;
    std::string File;
    std::string Outcome;
};

std::vector<CorruptCase> Cases()
{
    std::vector<CorruptCase> cases;
    const auto chunks = BaseChunks();
    const std::string whole = pngwriter::FileOf(chunks);
    // Cut at and inside every chunk, and a wrong CRC in each.
    size_t offset = 8;
    cases.push_back({"cut inside the signature", whole.substr(0, 5), InvalidFormat});
    for (size_t i = 0; i < chunks.size(); ++i) {
        const Chunk& c = chunks[i];
        const std::string name = c.Type + " #" + std::to_string(i);
        const size_t size = 12 + c.Data.size();
        cases.push_back({"cut at " + name, whole.substr(0, offset), ReadError});
        cases.push_back({"cut inside the header of " + name, whole.substr(0, offset + 6), ReadError});
        // A cut inside the end chunk's CRC loses nothing that is read.
        cases.push_back({"cut inside the data or CRC of " + name, whole.substr(0, offset + size - 2),
                         c.Type == "IEND" ? "ok" : ReadError});
        bool ancillary = c.Type[0] & 0x20;
        cases.push_back({"bad CRC in " + name, Changed(i, [](Chunk& k) { k.BadCRC = true; }),
                         ancillary && c.Type != "gAMA" && c.Type != "bKGD" && c.Type != "tRNS"
                             ? "ok"
                             : c.Type == "IEND" ? "ok" : CRCError});
        offset += size;
    }
    auto length = [](uint32_t value) {
        return [value](Chunk& k) {
            k.HasLength = true;
            k.Length = value;
        };
    };
    for (uint32_t value : {0xFFFFFFF4u, 0xFFFFFFFFu, 0x7FFFFFFFu}) {
        const std::string hex = std::to_string(value);
        cases.push_back({"length " + hex + " of a text chunk", Changed(5, length(value)), ReadError});
        cases.push_back({"length " + hex + " of image data", Changed(6, length(value)), ReadError});
        cases.push_back({"length " + hex + " of the header", Changed(0, length(value)), ReadError});
        cases.push_back({"length " + hex + " of the palette", Changed(2, length(value)),
                         value % 3 == 0 ? ReadError : BadPalette});
    }
    cases.push_back({"palette of 7 bytes", Changed(2, [](Chunk& k) { k.Data.resize(7); }), BadPalette});
    cases.push_back({"header of 12 bytes", Changed(0, [](Chunk& k) { k.Data.resize(12); }), InvalidFormat});
    cases.push_back({"empty header", Changed(0, [](Chunk& k) { k.Data.clear(); }), InvalidFormat});
    cases.push_back({"gamma chunk first", Changed(0, [](Chunk& k) { k.Type = "gAMA"; }), InvalidFormat});

    cases.push_back({"zero width", HeaderFile(0, 5, 8, 2), InvalidFormat});
    cases.push_back({"zero height", HeaderFile(5, 0, 8, 2), InvalidFormat});
    cases.push_back({"width past 2^31", HeaderFile(0x80000000u, 1, 8, 2), InvalidFormat});
    cases.push_back({"height past 2^31", HeaderFile(1, 0xFFFFFFFFu, 8, 2), InvalidFormat});
    cases.push_back({"largest sizes", HeaderFile(0x7FFFFFFF, 0x7FFFFFFF, 8, 6), InvalidFormat});
    // Sizes whose rows the rest of the file cannot hold end before any bitmap is made.
    cases.push_back({"more pixels than a bitmap holds", HeaderFile(0x20000000, 0x7FFFFFFF, 8, 0), EndsEarly});
    cases.push_back({"65536 square", HeaderFile(65536, 65536, 8, 2), EndsEarly});
    // One row of 2^28 pixels of 8 bytes: the row size needs more than 31 bits.
    cases.push_back({"row size past 2^31", HeaderFile(1u << 28, 1, 16, 6), InvalidFormat});
    // Interlaced, the rows of each pass counted past 2^31.
    for (auto [type, depth] : {std::pair{3, 2}, {6, 8}, {0, 16}, {2, 8}, {0, 1}})
        cases.push_back({"interlaced, 2^31 - 1 rows, colour type " + std::to_string(type) + " depth " +
                             std::to_string(depth),
                         HeaderFile(11, 0x7FFFFFFF, depth, type, 0, 1), EndsEarly});
    cases.push_back({"compression method 1", HeaderFile(2, 2, 8, 2, 1), NoCompression});
    for (auto [type, depth] : {std::pair{5, 8}, {1, 8}, {7, 8}, {2, 4}, {3, 16}, {0, 3}, {4, 1}, {6, 2}})
        cases.push_back({"colour type " + std::to_string(type) + " depth " + std::to_string(depth),
                         HeaderFile(2, 2, depth, type), BadColorFormat});

    cases.push_back({"unknown critical chunk before the data", Inserted(3, {"ABCD", "x"}), Critical});
    cases.push_back({"unknown critical chunk after the data", Inserted(9, {"ABCD", "x"}), Critical});
    cases.push_back({"palette after the data", Inserted(9, {"PLTE", "abc"}), Critical});
    cases.push_back({"second header", Inserted(1, chunks[0]), Critical});
    cases.push_back({"unknown ancillary chunk", Inserted(3, {"aBCD", "x"}), "ok"});
    cases.push_back({"image data again after a text chunk", Inserted(10, chunks[6]), ExtraData});

    const std::string raw = pngwriter::RawImageData(pngwriter::MakeImage(16, 16, 2, 8));
    cases.push_back({"image data that is no zlib stream", WithImageData(std::string(200, 'x')), CompressionError});
    cases.push_back({"image data ending too soon", WithImageData(pngwriter::Deflate(raw.substr(0, 100))), EndsEarly});
    cases.push_back({"image data with bytes after its end", WithImageData(pngwriter::Deflate(raw) + "junk"), ExtraData});
    const std::string packed = pngwriter::Deflate(raw);
    cases.push_back({"image data cut short", WithImageData(packed.substr(0, packed.size() / 2)), EndsEarly});
    cases.push_back({"empty image data", WithImageData(""), EndsEarly});
    // 50 MB of zeros behind the image's rows: the first byte past the image ends it.
    cases.push_back({"image data inflating far past the image",
                     WithImageData(pngwriter::Deflate(raw + std::string(50 << 20, '\0'), 9)), ExtraData});
    cases.push_back({"no image data", [] {
                         auto c = BaseChunks();
                         c.erase(c.begin() + 6, c.begin() + 9);
                         return pngwriter::FileOf(c);
                     }(),
                     NoImageData});
    return cases;
}

TEST(PngCorrupt, EachDamagedFileEndsAsTheReaderPromises)
{
    const DWORD gdiBefore = testing_support::GdiObjectCount();
    for (const auto& c : Cases())
        EXPECT_EQ(LoadOutcome(c.File), c.Outcome) << c.Name;
    EXPECT_EQ(testing_support::GdiObjectCount(), gdiBefore);
}

// Inputs the read fuzzer saved: interlaced pictures of 2^31 - 1 rows, whose
// passes' data sizes wrapped round to below zero and asked for a row store
// larger than memory can be. Each ends as data that the file cannot hold.
TEST(PngCorrupt, SavedFuzzInputsEndAsTheReaderPromises)
{
    for (const wchar_t* name : {L"interlaced-tallest-palette.png", L"interlaced-tallest-rgba.png",
                                L"interlaced-tallest-grey16.png"}) {
        TOwned<TMemoryStream> file(New<TMemoryStream>());
        file->LoadFromFile(testing_support::SourceDir() + L"\\tests\\fixtures\\skin\\png\\" + name);
        const std::string bytes = testing_support::BytesOf<std::string>(file.get());
        std::string outcome;
        try {
            outcome = LoadOutcome(bytes);
        } catch (const std::exception& e) {
            outcome = std::string("not the class library's: ") + e.what();
        }
        EXPECT_EQ(outcome, EndsEarly) << std::string(name, name + wcslen(name));
    }
}

// Image data that is damaged inside: none of these may load as a picture.
TEST(PngCorrupt, DamagedImageDataIsAnError)
{
    pngwriter::Image image = BaseImage();
    const std::string raw = pngwriter::RawImageData(image);
    const std::string packed = pngwriter::Deflate(raw);
    auto chunks = pngwriter::Chunks(image); // IHDR PLTE tRNS bKGD IDAT IEND
    const size_t data = chunks.size() - 2;
    auto withData = [&](std::vector<Chunk> imageData) {
        auto c = chunks;
        c.erase(c.begin() + static_cast<std::ptrdiff_t>(data));
        c.insert(c.begin() + static_cast<std::ptrdiff_t>(data), imageData.begin(), imageData.end());
        return pngwriter::FileOf(c);
    };
    auto flipped = [](std::string bytes, size_t at) {
        bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
        return bytes;
    };
    // Stored blocks keep every row's bytes: a flipped byte still fills
    // every row, and only the stream's checksum tells.
    const std::string stored = pngwriter::Deflate(raw, 0);
    const std::string head = packed.substr(0, 20), tail = packed.substr(20);
    std::string gamma;
    pngwriter::PutBE32(gamma, 100000);
    const std::string alphas(256, '\x40');
    const CorruptCase cases[] = {
        {"split by a background chunk", withData({{"IDAT", head}, {"bKGD", "\x01"}, {"IDAT", tail}}), Split},
        {"split by a gamma chunk", withData({{"IDAT", head}, {"gAMA", gamma}, {"IDAT", tail}}), Split},
        // The transparency table is larger than the first part, so the chunk
        // buffer moves before the second part is read.
        {"split by a text and a transparency chunk",
         withData({{"IDAT", head}, {"tEXt", "a\0b"}, {"tRNS", alphas}, {"IDAT", tail}}), Split},
        {"split by text, transparency, gamma and background",
         withData({{"IDAT", head}, {"tEXt", "a\0b"}, {"tRNS", alphas}, {"gAMA", gamma}, {"bKGD", "\x01"},
                   {"IDAT", tail}}),
         Split},
        {"no image data chunk", withData({}), NoImageData},
        {"a flipped byte in stored rows", withData({{"IDAT", flipped(stored, stored.size() / 2)}}),
         CompressionError},
        {"a flipped byte in the checksum", withData({{"IDAT", flipped(packed, packed.size() - 2)}}),
         CompressionError},
        {"a flipped checksum byte in a chunk of its own",
         withData({{"IDAT", flipped(packed, packed.size() - 2).substr(0, packed.size() - 3)},
                   {"IDAT", flipped(packed, packed.size() - 2).substr(packed.size() - 3)}}),
         CompressionError},
        {"a stream of too few rows", withData({{"IDAT", pngwriter::Deflate(raw.substr(0, raw.size() - 5))}}),
         EndsEarly},
        {"a stream of one byte too many", withData({{"IDAT", pngwriter::Deflate(raw + "x")}}), ExtraData},
        // The rows are whole; the stream's checksum comes after another chunk.
        {"the checksum split off by a text chunk",
         withData({{"IDAT", packed.substr(0, packed.size() - 4)}, {"tEXt", "a\0b"}, {"IDAT", packed.substr(packed.size() - 4)}}),
         Split},
        // Every row read up to one that the stream has ended before: that the
        // chunks go on after a text chunk does not make it a split.
        {"a stream of whole rows that ends, then a text chunk and more image data",
         withData({{"IDAT", pngwriter::Deflate(raw.substr(0, raw.size() / 2))}, {"tEXt", "a\0b"}, {"IDAT", tail}}),
         EndsEarly},
        {"a short stream, then a text chunk and no more image data",
         withData({{"IDAT", head}, {"tEXt", "a\0b"}}), EndsEarly},
        {"the whole stream after an empty chunk", withData({{"IDAT", ""}, {"IDAT", packed}}), "ok"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadOutcome(c.File), c.Outcome) << c.Name;
}

// A filter byte PNG does not define leaves its row as it was read.
TEST(PngCorrupt, AnUndefinedFilterByteLeavesItsRow)
{
    pngwriter::Image odd = pngwriter::MakeImage(5, 3, 2, 8);
    std::string raw;
    for (uint32_t y = 0; y < 3; ++y)
        raw += std::string(1, y == 1 ? '\x07' : '\x00') + pngwriter::PackRow(odd, y, 0, 1);
    auto chunks = pngwriter::Chunks(odd);
    chunks[1].Data = pngwriter::Deflate(raw);
    auto png = LoadPng(pngwriter::FileOf(chunks));
    std::vector<Cardinal> colours = ColoursOf(png.get());
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 5; ++x)
            EXPECT_EQ(colours[y * 5 + x], Cardinal(odd.Sample(x, y, 0)) << 16 | odd.Sample(x, y, 1) << 8 |
                                              odd.Sample(x, y, 2));
}

// Every load that fails, whatever the damage, leaves the picture held before
// as it was: its size, pixel format, pixels, palette and tables.
TEST(PngCorrupt, AFailedLoadKeepsThePictureItHeld)
{
    const std::string good = pngwriter::FileOf(BaseChunks());
    TOwned<TPNGGraphic> png = LoadPng(good);
    ASSERT_EQ(png->GetWidth(), 20);
    ASSERT_EQ(png->GetPixelFormat(), pf8bit);
    const std::vector<Cardinal> colours = ColoursOf(png.get());
    const std::vector<Byte> transparency = png->Transparency();
    const TColor background = png->BackgroundColor();

    std::vector<CorruptCase> failing = Cases();
    failing.push_back({"no PNG at all", "GIF89a and more", ""});
    failing.push_back({"nothing", "", ""});
    int count = 0;
    for (const CorruptCase& c : failing) {
        if (c.Outcome == "ok")
            continue;
        ++count;
        auto stream = StreamOf(c.File);
        EXPECT_THROW(png->LoadFromStream(stream.get()), Exception) << c.Name;
        EXPECT_EQ(png->GetWidth(), 20) << c.Name;
        EXPECT_EQ(png->GetHeight(), 12) << c.Name;
        EXPECT_EQ(png->GetPixelFormat(), pf8bit) << c.Name;
        EXPECT_EQ(ColoursOf(png.get()), colours) << c.Name;
        EXPECT_EQ(png->Transparency(), transparency) << c.Name;
        EXPECT_EQ(png->BackgroundColor(), background) << c.Name;
        EXPECT_EQ(png->GetImageProperties().Width, 20u) << c.Name;
        EXPECT_EQ(png->GetImageProperties().ColorScheme, csIndexed) << c.Name;
    }
    EXPECT_GT(count, 40);
    // And a good load after them all reads as a fresh reader's.
    auto again = StreamOf(good);
    png->LoadFromStream(again.get());
    EXPECT_EQ(ColoursOf(png.get()), colours);
}

// Files of a few bytes whose header states a picture of up to a gigabyte:
// the load fails where the data runs out, having made nothing of the
// stated size and worked through no more rows than the data held.
TEST(PngCorrupt, AStatedSizeCostsNoMoreThanTheDataHolds)
{
    auto header = [](uint32_t width, uint32_t height, int depth, int colorType, int interlace = 0) {
        return Chunk{"IHDR", pngwriter::HeaderData(width, height, depth, colorType, interlace)};
    };
    // A zlib stream that stops inside its data: no end, no checksum.
    auto cut = [](const std::string& raw) {
        std::string packed = pngwriter::Deflate(raw);
        return packed.substr(0, packed.size() - 6);
    };
    // 40 full rows of 4096 RGBA pixels that do not compress, then the cut.
    pngwriter::Image rows = pngwriter::MakeImage(4096, 40, 6, 8);
    rows.Filter = 0;
    const struct {
        const char* Name;
        std::vector<Chunk> Chunks;
        int RowsThere;
    } cases[] = {
        {"16384 x 16384 RGBA", {header(16384, 16384, 8, 6), {"IDAT", cut(std::string(100, '\0'))}, {"IEND", ""}}, 0},
        {"16384 x 16384 RGB", {header(16384, 16384, 8, 2), {"IDAT", cut(std::string(100, '\0'))}, {"IEND", ""}}, 0},
        {"16384 x 16384 RGBA interlaced",
         {header(16384, 16384, 8, 6, 1), {"IDAT", cut(std::string(100, '\0'))}, {"IEND", ""}}, 0},
        {"1 x 200,000,000 grey", {header(1, 200000000, 8, 0), {"IDAT", cut(std::string(100, '\0'))}, {"IEND", ""}}, 50},
        {"4096 x 16384 RGBA with 40 rows",
         {header(4096, 16384, 8, 6), {"IDAT", cut(pngwriter::RawImageData(rows))}, {"IEND", ""}}, 40},
    };
    for (const auto& c : cases) {
        const std::string file = pngwriter::FileOf(c.Chunks);
        TOwned<TPNGGraphic> png(New<TPNGGraphic>());
        int rowsDone = -1;
        png->OnProgress = [&](TObject*, TProgressStage stage, Byte, bool, const TRect& r, const String&) {
            if (stage == psEnding)
                rowsDone = r.top;
        };
        std::string outcome;
        const SIZE_T grown = testing_support::PeakMemoryRise([&] {
            try {
                auto stream = StreamOf(file);
                png->LoadFromStream(stream.get());
                outcome = "ok";
            } catch (const Exception& e) {
                std::wstring text = e.ClassName() + L": " + e.Message();
                outcome.assign(text.begin(), text.end());
            }
        });
        EXPECT_EQ(outcome, EndsEarly) << c.Name << ", " << file.size() << " bytes";
        EXPECT_LE(rowsDone, c.RowsThere) << c.Name;
        EXPECT_LT(grown, SIZE_T(32) << 20) << c.Name;
        EXPECT_TRUE(png->GetEmpty()) << c.Name;
    }
}

} // namespace
