// The PNG reader against the platform's own decoder: files of every colour
// type, depth, filter and interlace made by the tests' writer must give
// WIC's pixels; then the reader's own rules (palettes, transparency,
// progress, alpha, drawing, registration).
#include "PngTestHelpers.h"
#include "BitmapHelpers.h"
#include "MemorySupport.h"
#include "TestSupport.h"
#include "sSkinText.h"
#include "../engine/SeededSteps.h"
#include <cstring>

namespace {

struct Fixture {
    int ColorType;
    int Depth;
};
const Fixture Fixtures[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                            {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};

struct Shape {
    uint32_t Width, Height;
    int Interlace;
    int Filter;
};
// Odd sizes reach every Adam7 pass; the narrow ones skip passes 2, 4 and 6.
const Shape Shapes[] = {{37, 29, 0, -1}, {37, 29, 1, -1}, {13, 11, 0, 0}, {13, 11, 0, 1}, {13, 11, 0, 2},
                        {13, 11, 0, 3}, {13, 11, 0, 4},  {13, 11, 1, 4}, {4, 9, 1, -1},  {1, 7, 1, -1},
                        {1, 1, 0, -1},  {9, 1, 1, -1},
                        // Rows longer than the pieces the reader unfilters at a time.
                        {16397, 5, 0, -1}, {16397, 5, 1, -1}, {8200, 2, 0, 4}, {8200, 2, 0, 3}};

TEST(PngReader, EveryTypeDepthFilterAndPassGivesThePlatformsPixels)
{
    for (const auto& f : Fixtures) {
        for (const auto& s : Shapes) {
            SCOPED_TRACE(testing::Message() << "type " << f.ColorType << " depth " << f.Depth << " " << s.Width
                                            << "x" << s.Height << " interlace " << s.Interlace << " filter "
                                            << s.Filter);
            pngwriter::Image image = pngwriter::MakeImage(s.Width, s.Height, f.ColorType, f.Depth,
                                                          s.Width * 31 + f.ColorType * 7 + f.Depth);
            image.Interlace = s.Interlace;
            image.Filter = s.Filter;
            if (f.ColorType == 3)
                image.Transparency = std::string("\x00\x80\xFF", 3); // the rest stays opaque
            const std::string file = pngwriter::Encode(image, 97);

            TOwned<TPngImage> wic(New<TPngImage>());
            auto stream = StreamOf(file);
            wic->LoadFromStream(stream.get());
            auto png = LoadPng(file);
            ASSERT_EQ(png->GetWidth(), static_cast<int>(s.Width));
            ASSERT_EQ(png->GetHeight(), static_cast<int>(s.Height));

            // 16-bit samples narrow to 8 bits with truncation here, rounding there.
            const int tolerance = f.Depth == 16 ? 1 : 0;
            std::vector<Cardinal> colours = ColoursOf(png.get());
            TOwned<TBitmap> alpha(New<TBitmap>());
            ApplyPngAlpha(alpha.get(), png.get());
            int mismatches = 0;
            for (uint32_t y = 0; y < s.Height; ++y)
                for (uint32_t x = 0; x < s.Width; ++x) {
                    TColor c = wic->GetPixel(static_cast<int>(x), static_cast<int>(y));
                    Cardinal expected = SwapRedBlue(static_cast<Cardinal>(c)) & 0xFFFFFF;
                    // Grey with alpha keeps only its grey; the rest keep their alpha.
                    // Wine's codec drops the alpha table of 1-bit indexed images.
                    const bool alphaToo = f.ColorType == 6 || (f.ColorType == 3 && f.Depth > 1);
                    if (alphaToo)
                        expected |= Cardinal(wic->GetAlpha(static_cast<int>(x), static_cast<int>(y))) << 24;
                    Cardinal actual = colours[y * s.Width + x];
                    if (alphaToo)
                        actual |= GetBitmap32Pixel(alpha.get(), static_cast<int>(x), static_cast<int>(y)) & 0xFF000000;
                    if (!PixelNear(actual, expected, tolerance) && ++mismatches <= 3)
                        ADD_FAILURE() << "at " << x << "," << y << ": " << PixelNear(actual, expected, tolerance).message();
                }
        }
    }
}

// A random valid picture: any colour type and depth, interlaced or not, any
// filter, palettes with a partial alpha table, a transparent key colour, bits
// set in the unused ends of rows, rows wider than the reader's pieces, and
// the image data cut into chunks of any size.
struct TRandomPng {
    pngwriter::Image Image;
    size_t ChunkSize = 0;
    bool Key = false;
};

TRandomPng MakeRandomPng(uint32_t Width, uint32_t Height, uint32_t Seed)
{
    TSeededSteps steps{Seed};
    const Fixture f = Fixtures[steps.Next(std::size(Fixtures))];
    TRandomPng png;
    png.Image = pngwriter::MakeImage(Width, Height, f.ColorType, f.Depth, Seed);
    png.Image.Interlace = static_cast<int>(steps.Next(2));
    png.Image.Filter = static_cast<int>(steps.Next(6)) - 1;
    png.Image.Padding = steps.Next(2) ? static_cast<uint8_t>(steps.Next(256)) : 0;
    png.ChunkSize = 1 + steps.Next(400);
    if (f.ColorType == 3) {
        const uint32_t entries = steps.Next((1u << f.Depth) + 1);
        for (uint32_t i = 0; i < entries; ++i)
            png.Image.Transparency.push_back(static_cast<char>(steps.Next(256)));
    } else if ((f.ColorType == 0 || f.ColorType == 2) && steps.Next(2)) {
        // The first pixel's colour is the key.
        png.Key = true;
        for (int c = 0; c < pngwriter::Channels(f.ColorType); ++c) {
            const uint16_t v = png.Image.Sample(0, 0, c);
            png.Image.Transparency.push_back(static_cast<char>(v >> 8));
            png.Image.Transparency.push_back(static_cast<char>(v & 0xFF));
        }
    }
    return png;
}

// A picture's size: one in WideOneIn is a few rows wider than the reader's
// pieces (from WideFrom pixels), the rest small.
std::pair<uint32_t, uint32_t> RandomPngSize(TSeededSteps& steps, uint32_t WideOneIn, uint32_t WideFrom,
                                            uint32_t WideRows, uint32_t NarrowWidth, uint32_t NarrowRows)
{
    const bool wide = steps.Next(WideOneIn) == 0;
    const uint32_t width = wide ? WideFrom + steps.Next(8300) : 1 + steps.Next(NarrowWidth);
    const uint32_t height = 1 + steps.Next(wide ? WideRows : NarrowRows);
    return {width, height};
}

TRandomPng RandomPng(uint32_t Seed)
{
    TSeededSteps steps{Seed ^ 0x5A5A5A5Au};
    const auto [width, height] = RandomPngSize(steps, 8, 8180, 3, 70, 40);
    return MakeRandomPng(width, height, Seed);
}

// Where the reader's picture differs from WIC's, or empty.
std::string MismatchWithPlatform(const TRandomPng& c)
{
    const pngwriter::Image& image = c.Image;
    const std::string file = pngwriter::Encode(image, c.ChunkSize);
    TOwned<TPngImage> wic(New<TPngImage>());
    auto stream = StreamOf(file);
    wic->LoadFromStream(stream.get());
    const std::string outcome = LoadOutcome(file);
    if (outcome != "ok")
        return "refused: " + outcome;
    auto png = LoadPng(file);
    if (png->GetWidth() != int(image.Width) || png->GetHeight() != int(image.Height))
        return "size " + std::to_string(png->GetWidth()) + "x" + std::to_string(png->GetHeight());
    const int tolerance = image.BitDepth == 16 ? 1 : 0;
    // Grey with alpha keeps only its grey; Wine's codec drops the alpha
    // table of 1-bit indexed images.
    const bool alphaToo = image.ColorType == 6 || (image.ColorType == 3 && image.BitDepth > 1);
    const std::vector<Cardinal> colours = ColoursOf(png.get());
    TOwned<TBitmap> alpha(New<TBitmap>());
    ApplyPngAlpha(alpha.get(), png.get());
    for (uint32_t y = 0; y < image.Height; ++y)
        for (uint32_t x = 0; x < image.Width; ++x) {
            Cardinal expected =
                SwapRedBlue(static_cast<Cardinal>(wic->GetPixel(static_cast<int>(x), static_cast<int>(y)))) & 0xFFFFFF;
            Cardinal actual = colours[y * image.Width + x];
            if (alphaToo) {
                expected |= Cardinal(wic->GetAlpha(static_cast<int>(x), static_cast<int>(y))) << 24;
                actual |= GetBitmap32Pixel(alpha.get(), static_cast<int>(x), static_cast<int>(y)) & 0xFF000000;
            }
            if (!PixelNear(actual, expected, tolerance))
                return "at " + std::to_string(x) + "," + std::to_string(y) + ": " +
                       PixelNear(actual, expected, tolerance).message();
        }
    if (c.Key) {
        // The key is the colour the first pixel shows, so that it is the one left out.
        if (!png->GetTransparent())
            return "no key";
        const Cardinal key = SwapRedBlue(static_cast<Cardinal>(ColorToRGB(png->GetTransparentColor()))) & 0xFFFFFF;
        if (key != colours[0])
            return "key " + std::to_string(key) + " against the first pixel's " + std::to_string(colours[0]);
    }
    return {};
}

// The smallest picture of the same seed that still differs: fewer columns,
// fewer rows, one chunk of data.
TRandomPng ShrunkPng(TRandomPng c, uint32_t Seed)
{
    for (bool smaller = true; smaller;) {
        smaller = false;
        const uint32_t w = c.Image.Width, h = c.Image.Height;
        const std::pair<uint32_t, uint32_t> tries[] = {{w / 2, h}, {w - 1, h}, {w, h / 2}, {w, h - 1}};
        for (const auto& [tw, th] : tries) {
            if (tw == 0 || th == 0 || (tw == w && th == h))
                continue;
            TRandomPng t = MakeRandomPng(tw, th, Seed);
            t.ChunkSize = c.ChunkSize;
            if (!MismatchWithPlatform(t).empty()) {
                c = t;
                smaller = true;
                break;
            }
        }
    }
    return c;
}

// Random valid pictures decode to the platform's pixels. TAVELIN_PNG_SEEDS
// (<first>:<count>) runs other seeds.
TEST(PngReader, RandomValidPicturesGiveThePlatformsPixels)
{
    std::vector<uint32_t> suite;
    for (uint32_t s = 1; s <= 120; ++s)
        suite.push_back(s);
    for (const uint32_t seed : SeedsToRun("TAVELIN_PNG_SEEDS", suite)) {
        const TRandomPng c = RandomPng(seed);
        const std::string mismatch = MismatchWithPlatform(c);
        if (mismatch.empty())
            continue;
        const TRandomPng small = ShrunkPng(c, seed);
        ADD_FAILURE() << "seed " << seed << ": " << mismatch << "; smallest: type " << small.Image.ColorType
                      << " depth " << small.Image.BitDepth << " " << small.Image.Width << "x" << small.Image.Height
                      << " interlace " << small.Image.Interlace << " filter " << small.Image.Filter << " padding "
                      << int(small.Image.Padding) << " chunk " << small.ChunkSize << ": "
                      << MismatchWithPlatform(small);
    }
}

TEST(PngReader, BitmapFormatsPalettesAndTables)
{
    {
        // 2-bit grey: a 4-bit bitmap with a 16-step ramp; samples on 0, 5, 10, 15.
        pngwriter::Image image = pngwriter::MakeImage(4, 1, 0, 2);
        image.Samples = {0, 1, 2, 3};
        auto png = LoadPng(pngwriter::Encode(image));
        EXPECT_EQ(png->GetPixelFormat(), pf4bit);
        const auto* row = static_cast<const Byte*>(png->GetScanLine(0));
        EXPECT_EQ(row[0], 0x05);
        EXPECT_EQ(row[1], 0xAF);
        RGBQUAD table[16];
        ASSERT_EQ(GetDIBColorTable(png->GetCanvas()->GetHandle(), 0, 16, table), 16u);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(table[i].rgbGreen, i * 17) << i;
    }
    {
        // An alpha table of 3 entries: the others are opaque.
        pngwriter::Image image = pngwriter::MakeImage(5, 5, 3, 8);
        image.Transparency = std::string("\x10\x20\x30", 3);
        auto png = LoadPng(pngwriter::Encode(image));
        EXPECT_EQ(png->GetPixelFormat(), pf8bit);
        ASSERT_EQ(png->Transparency().size(), 256u);
        EXPECT_EQ(png->Transparency()[2], 0x30);
        for (size_t i = 3; i < 256; ++i)
            EXPECT_EQ(png->Transparency()[i], 255) << i;
    }
    const struct {
        int ColorType, Depth;
        TPixelFormat Format;
    } formats[] = {{0, 1, pf1bit}, {0, 4, pf4bit}, {0, 16, pf8bit}, {2, 8, pf24bit},
                   {3, 1, pf1bit}, {3, 2, pf4bit}, {4, 16, pf8bit}, {6, 16, pf32bit}};
    for (const auto& f : formats) {
        EXPECT_EQ(LoadPng(pngwriter::Encode(pngwriter::MakeImage(3, 3, f.ColorType, f.Depth)))->GetPixelFormat(),
                  f.Format)
            << f.ColorType << "/" << f.Depth;
    }
}

std::string WithChunk(const pngwriter::Image& image, const pngwriter::Chunk& extra, size_t before = 1)
{
    auto chunks = pngwriter::Chunks(image);
    chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(before), extra);
    return pngwriter::FileOf(chunks);
}

TEST(PngReader, BackgroundAndTransparentColours)
{
    const struct {
        int ColorType, Depth;
        std::string Data;
        TColor Background;
    } backgrounds[] = {
        {2, 8, std::string("\x00\x10\x00\x20\x00\x30", 6), 0x302010},
        {6, 16, std::string("\xFF\xFF\x80\x00\x00\x00", 6), static_cast<TColor>(0x00 << 16 | (0x8000 * 255 / 65535) << 8 | 0xFF)},
        {0, 2, std::string("\x00\x02", 2), 0xAAAAAA},
        {4, 16, std::string("\xFF\xFF", 2), 0xFFFFFF},
        {3, 2, std::string("\x01", 1), 0}, // palette entry 1, filled in below
        {2, 8, std::string("\x00\x10", 2), 0xFFFFFF}, // too short: passed over
    };
    for (const auto& b : backgrounds) {
        pngwriter::Image image = pngwriter::MakeImage(3, 2, b.ColorType, b.Depth);
        TColor expected = b.Background;
        if (b.ColorType == 3)
            expected = RGB(Byte(image.Palette[3]), Byte(image.Palette[4]), Byte(image.Palette[5]));
        size_t at = image.Palette.empty() ? 1 : 2;
        auto png = LoadPng(WithChunk(image, {"bKGD", b.Data}, at));
        EXPECT_EQ(png->BackgroundColor(), expected) << b.ColorType << "/" << b.Depth;
    }
    const struct {
        int ColorType, Depth;
        std::string Data;
        TColor Transparent; // clNone: not transparent
    } keys[] = {
        {0, 8, std::string("\x00\x40", 2), 0x404040},
        {0, 16, std::string("\xFF\xFF", 2), 0xFFFFFF},
        {0, 4, std::string("\x00\x05", 2), 0x555555},
        {2, 8, std::string("\x00\x01\x00\x02\x00\x03", 6), 0x030201},
        {2, 8, std::string("\x00", 1), clNone},
        {6, 8, std::string("\x00\x01\x00\x02\x00\x03", 6), clNone},
    };
    for (const auto& k : keys) {
        pngwriter::Image image = pngwriter::MakeImage(3, 2, k.ColorType, k.Depth);
        auto png = LoadPng(WithChunk(image, {"tRNS", k.Data}));
        EXPECT_EQ(png->GetTransparent(), k.Transparent != clNone) << k.ColorType << "/" << k.Depth;
        if (k.Transparent != clNone) {
            EXPECT_EQ(png->GetTransparentColor(), k.Transparent);
        }
    }
}

TEST(PngReader, ApplyPngAlphaBranches)
{
    // Indexed, 2 bits: the 4-bit bitmap holds 0, 5, 10, 15; the alpha table
    // follows the file's indexes.
    pngwriter::Image indexed = pngwriter::MakeImage(4, 1, 3, 2);
    indexed.Samples = {3, 2, 1, 0};
    indexed.Transparency = std::string("\x00\x55\xAA\xFF", 4);
    auto png = LoadPng(pngwriter::Encode(indexed));
    TOwned<TBitmap> bmp(New<TBitmap>());
    ApplyPngAlpha(bmp.get(), png.get());
    ASSERT_EQ(bmp->GetPixelFormat(), pf32bit);
    const Byte alphas[4] = {0xFF, 0xAA, 0x55, 0x00};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(GetBitmap32Pixel(bmp.get(), x, 0) >> 24, alphas[x]) << x;

    // Grey with a gamma chunk: a black mask, opaque where the image is dark.
    pngwriter::Image grey = pngwriter::MakeImage(2, 1, 0, 8);
    grey.Samples = {0, 255};
    std::string gamma;
    pngwriter::PutBE32(gamma, 45455);
    png = LoadPng(WithChunk(grey, {"gAMA", gamma}));
    ApplyPngAlpha(bmp.get(), png.get());
    const Byte* table = png->ColorManager()->GetGammaTable();
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 0, 0), Cardinal(255 - table[0]) << 24);
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 1, 0), Cardinal(255 - table[255]) << 24);

    // RGB with gamma: opaque everywhere.
    png = LoadPng(WithChunk(pngwriter::MakeImage(3, 3, 2, 8), {"gAMA", gamma}));
    ApplyPngAlpha(bmp.get(), png.get());
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(GetBitmap32Pixel(bmp.get(), x, 2) >> 24, 255u);

    // A transparent target bitmap: the bottom-left colour stays clear.
    pngwriter::Image rgb = pngwriter::MakeImage(2, 2, 2, 8);
    rgb.Samples = {9, 9, 9, 200, 100, 50, 9, 9, 9, 1, 2, 3};
    png = LoadPng(pngwriter::Encode(rgb));
    TOwned<TBitmap> keyed(New<TBitmap>());
    keyed->SetTransparent(true);
    ApplyPngAlpha(keyed.get(), png.get());
    EXPECT_EQ(GetBitmap32Pixel(keyed.get(), 0, 1) >> 24, 0u);
    EXPECT_EQ(GetBitmap32Pixel(keyed.get(), 0, 0) >> 24, 0u);
    EXPECT_EQ(GetBitmap32Pixel(keyed.get(), 1, 0) >> 24, 255u);
    EXPECT_EQ(GetBitmap32Pixel(keyed.get(), 1, 1) & 0xFFFFFF, 0x010203u);
    // An RGBA image keeps its decoded alpha.
    pngwriter::Image rgba = pngwriter::MakeImage(1, 1, 6, 8);
    rgba.Samples = {1, 2, 3, 77};
    png = LoadPng(pngwriter::Encode(rgba));
    ApplyPngAlpha(bmp.get(), png.get());
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 0, 0), 0x4D010203u);
}

TEST(PngReader, ChunkRulesAndShortChunks)
{
    pngwriter::Image image = pngwriter::MakeImage(6, 4, 2, 8);
    auto chunks = pngwriter::Chunks(image);
    // "iend" in lower case ends the file; a text chunk after the image data
    // and an ancillary chunk with a wrong CRC are passed over.
    chunks.back().Type = "iend";
    chunks.insert(chunks.end() - 1, {"tEXt", "Comment\0hi", true});
    chunks.insert(chunks.begin() + 1, {"gAMA", "\x01\x02", false});
    chunks.insert(chunks.begin() + 1, {"bKGD", "\x01", false});
    chunks.insert(chunks.begin() + 1, {"tRNS", "", false});
    chunks.push_back({"JUNK", "never read"});
    auto png = LoadPng(pngwriter::FileOf(chunks));
    EXPECT_FALSE(png->GetImageProperties().Options.Contains(ioUseGamma));
    EXPECT_EQ(png->BackgroundColor(), 0xFFFFFF);
    EXPECT_FALSE(png->GetTransparent());
    std::vector<Cardinal> colours = ColoursOf(png.get());
    EXPECT_EQ(colours[0], Cardinal(image.Sample(0, 0, 0)) << 16 | image.Sample(0, 0, 1) << 8 | image.Sample(0, 0, 2));

    // A signature alone is no image.
    auto signature = StreamOf(pngwriter::Signature());
    EXPECT_FALSE(TPNGGraphic::CanLoad(signature.get()));
    auto whole = StreamOf(pngwriter::Encode(image));
    whole->SetPosition(0);
    EXPECT_TRUE(TPNGGraphic::CanLoad(whole.get()));
    EXPECT_EQ(whole->GetPosition(), 0);
}

TEST(PngReader, ProgressOrderAndLoadingAgain)
{
    pngwriter::Image image = pngwriter::MakeImage(5, 3, 3, 4);
    TOwned<TPNGGraphic> png(New<TPNGGraphic>());
    std::vector<std::wstring> steps;
    png->OnProgress = [&](TObject*, TProgressStage stage, Byte, bool, const TRect&, const String& msg) {
        steps.push_back((stage == psStarting ? L"starting " : stage == psEnding ? L"ending " : L"running ") + msg);
    };
    auto stream = StreamOf(pngwriter::Encode(image));
    png->LoadFromStream(stream.get());
    const std::vector<std::wstring> expected = {L"starting Preparing...", L"ending ", L"starting Transfering...",
                                                L"ending "};
    EXPECT_EQ(steps, expected);
    // A second load on the same object starts from an empty bitmap: an RGB
    // image after an indexed one is 24-bit.
    steps.clear();
    auto rgb = StreamOf(pngwriter::Encode(pngwriter::MakeImage(2, 2, 2, 8)));
    png->LoadFromStream(rgb.get());
    EXPECT_EQ(png->GetPixelFormat(), pf24bit);
    EXPECT_TRUE(png->Transparency().empty());
    // Nor do an earlier file's gamma and transparent colour stay.
    pngwriter::Image grey = pngwriter::MakeImage(4, 4, 2, 8);
    std::string gamma;
    pngwriter::PutBE32(gamma, 45455);
    auto withGamma = pngwriter::Chunks(grey);
    withGamma.insert(withGamma.begin() + 1, {"gAMA", gamma});
    withGamma.insert(withGamma.begin() + 1, {"tRNS", std::string("\0\1\0\2\0\3", 6)});
    auto first = StreamOf(pngwriter::FileOf(withGamma));
    png->LoadFromStream(first.get());
    EXPECT_TRUE(png->GetTransparent());
    auto plain = StreamOf(pngwriter::Encode(grey));
    png->LoadFromStream(plain.get());
    EXPECT_FALSE(png->GetTransparent());
    EXPECT_EQ(ColoursOf(png.get()), ColoursOf(LoadPng(pngwriter::Encode(grey)).get()));
    // A failing load still ends its progress.
    steps.clear();
    auto chunks = pngwriter::Chunks(image);
    chunks[chunks.size() - 2].BadCRC = true;
    auto broken = StreamOf(pngwriter::FileOf(chunks));
    EXPECT_ANY_THROW(png->LoadFromStream(broken.get()));
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), L"ending ");
}

// One reader loading files of every depth in turn, most with a gamma chunk,
// must give what a fresh reader gives for each: nothing of an earlier file
// (its depth, its gamma table) may colour the next.
TEST(PngReader, AReusedReaderGivesAFreshReadersPixels)
{
    std::string gamma;
    pngwriter::PutBE32(gamma, 45455);
    const struct {
        int ColorType, Depth;
        bool Gamma;
    } files[] = {{0, 4, true}, {0, 8, true}, {0, 1, true}, {0, 16, true}, {0, 2, true}, {0, 8, false},
                 {3, 2, true}, {3, 8, true}, {4, 8, true}, {4, 16, true}, {2, 16, true}, {0, 4, true},
                 {6, 8, true}, {2, 8, false}, {0, 2, false}, {0, 8, true}};
    TOwned<TPNGGraphic> reused(New<TPNGGraphic>());
    int index = 0;
    for (const auto& f : files) {
        SCOPED_TRACE(testing::Message() << "file " << index << ": type " << f.ColorType << " depth " << f.Depth);
        pngwriter::Image image = pngwriter::MakeImage(11, 7, f.ColorType, f.Depth, 40 + index++);
        const std::string file = f.Gamma ? WithChunk(image, {"gAMA", gamma}) : pngwriter::Encode(image);
        auto stream = StreamOf(file);
        reused->LoadFromStream(stream.get());
        auto fresh = LoadPng(file);
        ASSERT_EQ(reused->GetPixelFormat(), fresh->GetPixelFormat());
        EXPECT_EQ(ColoursOf(reused.get()), ColoursOf(fresh.get()));
        EXPECT_EQ(0, std::memcmp(reused->ColorManager()->GetGammaTable(), fresh->ColorManager()->GetGammaTable(), 256));
        TOwned<TBitmap> fromReused(New<TBitmap>()), fromFresh(New<TBitmap>());
        ApplyPngAlpha(fromReused.get(), reused.get());
        ApplyPngAlpha(fromFresh.get(), fresh.get());
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 11; ++x)
                ASSERT_EQ(GetBitmap32Pixel(fromReused.get(), x, y), GetBitmap32Pixel(fromFresh.get(), x, y))
                    << x << "," << y;
    }
}

TEST(PngReader, RegisteredForPngAtStartUp)
{
    EXPECT_EQ(TPicture::FileFormatClass(L"png"), GraphicClass<TPNGGraphic>());
    testing_support::TempDir dir;
    pngwriter::Image image = pngwriter::MakeImage(7, 5, 6, 8);
    testing_support::WriteBytes(dir.File(L"glyph.png"), pngwriter::Encode(image));
    TOwned<TPicture> picture(New<TPicture>());
    picture->LoadFromFile(dir.File(L"glyph.png"));
    auto* png = dynamic_cast<TPNGGraphic*>(picture->GetGraphic());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->GetWidth(), 7);
    EXPECT_TRUE(TPNGGraphic::CanLoad(dir.File(L"glyph.png")));
}

TEST(PngReader, DrawsWithAlphaOverTheCanvasAtAnySize)
{
    const DWORD gdiBefore = testing_support::GdiObjectCount();
    {
        pngwriter::Image image = pngwriter::MakeImage(4, 4, 6, 8);
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x) {
                size_t i = (y * 4 + x) * 4;
                // Left half opaque red, right half clear blue.
                image.Samples[i] = x < 2 ? 255 : 0;
                image.Samples[i + 1] = 0;
                image.Samples[i + 2] = x < 2 ? 0 : 255;
                image.Samples[i + 3] = x < 2 ? 255 : 0;
            }
        auto png = LoadPng(pngwriter::Encode(image));
        // Full alpha mixes to within 1 of the image's colour.
        auto canvas = Bitmap32(20, 10, 0xFF00FF00);
        canvas->GetCanvas()->Draw(1, 1, png.get());
        EXPECT_TRUE(PixelNear(GetBitmap32Pixel(canvas.get(), 1, 1) & 0xFFFFFF, 0xFF0000, 1));
        EXPECT_TRUE(PixelNear(GetBitmap32Pixel(canvas.get(), 4, 4) & 0xFFFFFF, 0x00FF00));
        EXPECT_TRUE(PixelNear(GetBitmap32Pixel(canvas.get(), 0, 0) & 0xFFFFFF, 0x00FF00));
        // Stretched to 8 x 8 from (10, 1): twice as wide halves.
        canvas->GetCanvas()->StretchDraw(TRect(10, 1, 18, 9), png.get());
        EXPECT_TRUE(PixelNear(GetBitmap32Pixel(canvas.get(), 11, 2) & 0xFFFFFF, 0xFF0000, 1));
        EXPECT_TRUE(PixelNear(GetBitmap32Pixel(canvas.get(), 13, 8) & 0xFFFFFF, 0xFF0000, 1));
        EXPECT_TRUE(PixelNear(GetBitmap32Pixel(canvas.get(), 15, 8) & 0xFFFFFF, 0x00FF00));
        EXPECT_TRUE(PixelNear(GetBitmap32Pixel(canvas.get(), 18, 5) & 0xFFFFFF, 0x00FF00));
        // A 24-bit image draws as any bitmap.
        auto rgb = LoadPng(pngwriter::Encode(pngwriter::MakeImage(2, 2, 2, 8)));
        canvas->GetCanvas()->Draw(0, 0, rgb.get());
        EXPECT_EQ(GetBitmap32Pixel(canvas.get(), 0, 0) & 0xFFFFFF, ColoursOf(rgb.get())[0]);
    }
    EXPECT_EQ(testing_support::GdiObjectCount(), gdiBefore);
}

TEST(PngReader, RepeatedPalettesLeaveNoGdiObjects)
{
    pngwriter::Image image = pngwriter::MakeImage(8, 8, 3, 8);
    auto chunks = pngwriter::Chunks(image);
    chunks.insert(chunks.begin() + 2, {"PLTE", image.Palette});
    const std::string twoPalettes = pngwriter::FileOf(chunks);
    const DWORD gdiBefore = testing_support::GdiObjectCount();
    for (int i = 0; i < 20; ++i) {
        LoadPng(twoPalettes);
        // A load that fails after the palette frees it too.
        EXPECT_ANY_THROW(LoadPng(twoPalettes.substr(0, twoPalettes.size() - 30)));
    }
    EXPECT_EQ(testing_support::GdiObjectCount(), gdiBefore);
}

// The rows of a file are not kept beside the bitmap they make: with 16-bit
// samples they would be twice its size.
TEST(PngReader, ALoadCostsItsBitmapAndNoStoreOfTheFilesRows)
{
    std::string row;
    for (int x = 0; x < 2048; ++x)
        row.append("\xFF\xFF\x80\x80\x00\x00\xFF\xFF", 8); // red 65535, green 32896 (128 in 8 bits), opaque
    const std::string file = pngwriter::RepeatedRowFile(2048, 2048, 16, 6, row);
    TOwned<TPNGGraphic> png(New<TPNGGraphic>());
    const SIZE_T grown = testing_support::PeakMemoryRise([&] {
        auto stream = StreamOf(file);
        png->LoadFromStream(stream.get());
    });
    ASSERT_EQ(png->GetWidth(), 2048);
    ASSERT_EQ(png->GetHeight(), 2048);
    for (const POINT p : {POINT{0, 0}, POINT{2047, 2047}, POINT{1000, 1500}})
        EXPECT_EQ(GetBitmap32Pixel(png.get(), p.x, p.y), 0xFFFF8000u) << p.x << ", " << p.y;
    EXPECT_LT(grown, SIZE_T(24) << 20) << "the bitmap is 16 MB, the file " << file.size() << " bytes";
}

// The widest picture within the limit, one row of 16,777,216 pixels of
// 16-bit samples, costs its bitmap: its rows at the file's depth (128 MB
// each at RGBA) are not held, and a skin's bitmap takes the reader's bitmap
// instead of a copy of it. An RGB picture a skin takes is read as 32 bits
// (64 MB), never at 24 bits (48 MB) beside that.
TEST(PngReader, APictureOneRowHighAtTheLimitCostsItsBitmap)
{
    constexpr uint32_t Width = 4096u * 4096u;
    const struct {
        int Depth, ColorType;
        SIZE_T ReaderMB, SkinMB;
    } cases[] = {{16, 6, 72, 72}, {16, 2, 72, 72}, {8, 2, 72, 72}};
    for (const auto& [depth, colorType, readerMB, skinMB] : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << depth << " type " << colorType);
        const std::string file = pngwriter::ZeroRowsFile(Width, 1, depth, colorType);
        ASSERT_LT(file.size(), size_t(1) << 20);
        int readerWidth = 0, skinWidth = 0;
        const SIZE_T reader = testing_support::PeakMemoryRise([&] {
            auto stream = StreamOf(file);
            TOwned<TPNGGraphic> png(New<TPNGGraphic>());
            png->LoadFromStream(stream.get());
            readerWidth = png->GetWidth();
        });
        const SIZE_T skin = testing_support::PeakMemoryRise([&] {
            auto stream = StreamOf(file);
            TOwned<TBitmap> bmp(New<TBitmap>());
            LoadPngStreamToBitmap(bmp.get(), stream.get());
            skinWidth = bmp->GetWidth();
        });
        EXPECT_EQ(readerWidth, int(Width));
        EXPECT_EQ(skinWidth, int(Width));
        EXPECT_LT(reader, readerMB << 20);
        EXPECT_LT(skin, skinMB << 20);
    }
}

// A picture of two rows at the limit costs its bitmap too: the row above,
// which the second row's filter reads, is taken back from the bitmap where
// the bitmap holds the file's values (8-bit colour, grey and indexes), not
// kept beside it at the file's depth.
TEST(PngReader, APictureOfTwoRowsAtTheLimitCostsItsBitmap)
{
    constexpr uint32_t Width = 4096u * 4096u / 2;
    const struct {
        int Depth, ColorType;
        SIZE_T BitmapMB;
    } cases[] = {{8, 6, 64}, {8, 2, 48}, {8, 0, 16}, {4, 0, 8}, {1, 0, 2}};
    for (const auto& [depth, colorType, bitmapMB] : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << depth << " type " << colorType);
        const std::string file = pngwriter::ZeroRowsFile(Width, 2, depth, colorType);
        int height = 0;
        const SIZE_T grown = testing_support::PeakMemoryRise([&] {
            auto stream = StreamOf(file);
            TOwned<TPNGGraphic> png(New<TPNGGraphic>());
            png->LoadFromStream(stream.get());
            height = png->GetHeight();
        });
        EXPECT_EQ(height, 2);
        EXPECT_LT(grown, (bitmapMB + 6) << 20);
    }
}

// A file with a gamma chunk put just behind its header.
std::string WithGamma(const std::string& file, uint32_t Gamma)
{
    std::string data;
    pngwriter::PutBE32(data, Gamma);
    const size_t behindHeader = 8 + 12 + 13;
    return file.substr(0, behindHeader) + pngwriter::ChunkBytes({"gAMA", data}) + file.substr(behindHeader);
}

// Where the bitmap narrows the file's values (16-bit samples, grey with
// alpha, colour with gamma), the row above that the second row's filter
// reads is not held beside the bitmap at the file's depth either: 64 MB
// more for 16-bit RGBA two rows high, 16 MB for 8-bit grey with alpha.
TEST(PngReader, APictureOfTwoRowsAtTheLimitCostsItsBitmapWhereTheBitmapNarrowsTheValues)
{
    constexpr uint32_t Width = 4096u * 4096u / 2;
    const struct {
        int Depth, ColorType;
        bool Gamma;
        SIZE_T BitmapMB;
    } cases[] = {{16, 6, false, 64}, {16, 2, false, 48}, {16, 0, false, 16}, {16, 4, false, 16},
                 {8, 4, false, 16},  {8, 6, true, 64},   {8, 2, true, 48},   {16, 6, true, 64}};
    for (const auto& [depth, colorType, gamma, bitmapMB] : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << depth << " type " << colorType << " gamma " << gamma);
        std::string file = pngwriter::ZeroRowsFile(Width, 2, depth, colorType);
        if (gamma)
            file = WithGamma(file, 45455);
        int height = 0;
        const SIZE_T grown = testing_support::PeakMemoryRise([&] {
            auto stream = StreamOf(file);
            TOwned<TPNGGraphic> png(New<TPNGGraphic>());
            png->LoadFromStream(stream.get());
            height = png->GetHeight();
        });
        EXPECT_EQ(height, 2);
        EXPECT_LT(grown, (bitmapMB + 6) << 20);
    }
}

// The forms whose rows are held in the bitmap until the row below has read
// them: each random picture, of any filter, interlaced or not, with rows
// wider than the reader's pieces, must give the same bitmap, byte for byte,
// as the same samples written unfiltered and plain, whose rows read nothing
// from the row above. TAVELIN_PNG_HELD_SEEDS (<first>:<count>) runs others.
struct THeldForm {
    int ColorType, Depth;
    bool Gamma;
};
const THeldForm HeldForms[] = {{0, 16, false}, {2, 16, false}, {2, 16, true}, {2, 8, true}, {4, 8, false},
                               {4, 16, false}, {4, 16, true},  {6, 8, true},  {6, 16, false}, {6, 16, true}};

struct TRandomHeldPng {
    pngwriter::Image Image;
    THeldForm Form{};
    bool As32Bits = false;
    size_t ChunkSize = 0;
};

TRandomHeldPng MakeRandomHeldPng(uint32_t Width, uint32_t Height, uint32_t Seed)
{
    TSeededSteps steps{Seed * 2654435761u};
    TRandomHeldPng c;
    c.Form = HeldForms[steps.Next(std::size(HeldForms))];
    c.Image = pngwriter::MakeImage(Width, Height, c.Form.ColorType, c.Form.Depth, Seed);
    c.Image.Interlace = static_cast<int>(steps.Next(2));
    c.Image.Filter = static_cast<int>(steps.Next(6)) - 1;
    c.As32Bits = steps.Next(2) == 1;
    c.ChunkSize = 1 + steps.Next(3000);
    return c;
}

TRandomHeldPng RandomHeldPng(uint32_t Seed)
{
    TSeededSteps steps{Seed ^ 0x3C3C3C3Cu};
    const auto [width, height] = RandomPngSize(steps, 6, 8185, 4, 60, 30);
    return MakeRandomHeldPng(width, height, Seed);
}

// The bitmap's bytes row by row, its palette, transparency and alpha.
std::string HeldPngBytes(const pngwriter::Image& Image, const TRandomHeldPng& c, size_t ChunkSize)
{
    std::string file = pngwriter::Encode(Image, ChunkSize);
    if (c.Form.Gamma)
        file = WithGamma(file, 45455);
    TOwned<TPNGGraphic> png(New<TPNGGraphic>());
    png->SetRGBAs32Bits(c.As32Bits);
    auto stream = StreamOf(file);
    png->LoadFromStream(stream.get());
    std::string bytes = std::to_string(png->GetWidth()) + "x" + std::to_string(png->GetHeight()) + " format " +
                        std::to_string(int(png->GetPixelFormat())) + ":";
    const int bits = png->GetPixelFormat() == pf8bit ? 8 : png->GetPixelFormat() == pf24bit ? 24 : 32;
    for (int y = 0; y < png->GetHeight(); ++y)
        bytes.append(static_cast<const char*>(png->GetScanLine(y)), size_t(png->GetWidth()) * bits / 8);
    TOwned<TBitmap> alpha(New<TBitmap>());
    ApplyPngAlpha(alpha.get(), png.get());
    for (int y = 0; y < alpha->GetHeight(); ++y)
        bytes.append(static_cast<const char*>(alpha->GetScanLine(y)), size_t(alpha->GetWidth()) * 4);
    return bytes;
}

// Where the picture differs from its plain form, or empty.
std::string HeldMismatch(const TRandomHeldPng& c)
{
    pngwriter::Image plain = c.Image;
    plain.Interlace = 0;
    plain.Filter = 0;
    const std::string expected = HeldPngBytes(plain, c, 1 << 20), actual = HeldPngBytes(c.Image, c, c.ChunkSize);
    if (expected == actual)
        return {};
    if (expected.size() != actual.size())
        return "sizes " + std::to_string(actual.size()) + " against " + std::to_string(expected.size());
    const size_t at = std::mismatch(expected.begin(), expected.end(), actual.begin()).first - expected.begin();
    return "first byte apart " + std::to_string(at) + " of " + std::to_string(expected.size()) + ": " +
           std::to_string(Byte(actual[at])) + " against " + std::to_string(Byte(expected[at]));
}

TEST(PngReader, RandomHeldRowsGiveThePlainPicturesBitmap)
{
    std::vector<uint32_t> suite;
    for (uint32_t s = 1; s <= 80; ++s)
        suite.push_back(s);
    for (const uint32_t seed : SeedsToRun("TAVELIN_PNG_HELD_SEEDS", suite)) {
        TRandomHeldPng c = RandomHeldPng(seed);
        if (HeldMismatch(c).empty())
            continue;
        for (bool smaller = true; smaller;) {
            smaller = false;
            const uint32_t w = c.Image.Width, h = c.Image.Height;
            const std::pair<uint32_t, uint32_t> tries[] = {{w / 2, h}, {w - 1, h}, {w, h / 2}, {w, h - 1}};
            for (const auto& [tw, th] : tries) {
                if (tw == 0 || th == 0 || (tw == w && th == h))
                    continue;
                TRandomHeldPng t = MakeRandomHeldPng(tw, th, seed);
                if (!HeldMismatch(t).empty()) {
                    c = t;
                    smaller = true;
                    break;
                }
            }
        }
        ADD_FAILURE() << "seed " << seed << ": type " << c.Form.ColorType << " depth " << c.Form.Depth << " gamma "
                      << c.Form.Gamma << " 32 bits " << c.As32Bits << " " << c.Image.Width << "x" << c.Image.Height
                      << " interlace " << c.Image.Interlace << " filter " << c.Image.Filter << ": "
                      << HeldMismatch(c);
    }
}

// The image data is inflated once: the file's bytes are read once, but for
// the chunk headers, read again after the properties.
class TCountingStream : public TMemoryStream {
public:
    int Read(void* Buffer, int Count) override
    {
        const int read = TMemoryStream::Read(Buffer, Count);
        BytesRead += read;
        return read;
    }
    Int64 BytesRead = 0;
};

TEST(PngReader, TheImageDataIsReadOnce)
{
    for (const int interlace : {0, 1}) {
        pngwriter::Image image = pngwriter::MakeImage(300, 200, 6, 8, 5);
        image.Interlace = interlace;
        const std::string file = pngwriter::Encode(image, 4000);
        TOwned<TCountingStream> stream(New<TCountingStream>());
        stream->WriteBuffer(file.data(), static_cast<int>(file.size()));
        stream->SetPosition(0);
        stream->BytesRead = 0;
        TOwned<TPNGGraphic> png(New<TPNGGraphic>());
        png->LoadFromStream(stream.get());
        EXPECT_EQ(png->GetWidth(), 300);
        // The chunk headers are read a second time, once for the properties.
        EXPECT_LT(stream->BytesRead, Int64(file.size()) * 11 / 10) << "interlace " << interlace;
    }
}

// A skin's bitmap read from a file or a stream is the one a copy of the
// reader's bitmap gives: pixels, alpha and key, whether the bitmap was
// transparent before or not.
TEST(PngReader, ASkinBitmapTakesTheReadersBitmapAsItsCopyWould)
{
    pngwriter::Image keyed = pngwriter::MakeImage(9, 7, 2, 8, 5);
    keyed.Transparency = std::string("\x00\x10\x00\x20\x00\x30", 6);
    pngwriter::Image palette = pngwriter::MakeImage(9, 7, 3, 4, 6);
    palette.Transparency = std::string("\x00\x80", 2);
    const struct {
        const char* What;
        pngwriter::Image Image;
    } pictures[] = {
        {"RGBA 8", pngwriter::MakeImage(9, 7, 6, 8, 1)},   {"RGBA 16", pngwriter::MakeImage(9, 7, 6, 16, 2)},
        {"RGB 8", pngwriter::MakeImage(9, 7, 2, 8, 3)},    {"RGB 16", pngwriter::MakeImage(9, 7, 2, 16, 4)},
        {"RGB keyed", keyed},                               {"palette, alpha table", palette},
        {"grey 16", pngwriter::MakeImage(9, 7, 0, 16, 7)}, {"grey alpha 8", pngwriter::MakeImage(9, 7, 4, 8, 8)},
    };
    testing_support::TempDir dir;
    for (const auto& p : pictures) {
        const std::string file = pngwriter::Encode(p.Image);
        const std::wstring name = dir.File(L"picture.png");
        testing_support::WriteBytes(name, file);
        for (const bool wasTransparent : {false, true}) {
            SCOPED_TRACE(testing::Message() << p.What << (wasTransparent ? ", transparent before" : ""));
            auto png = LoadPng(file);
            // As the skin's loaders made their bitmaps before: a copy first.
            TOwned<TBitmap> copiedFromStream(New<TBitmap>()), copiedFromFile(New<TBitmap>());
            copiedFromStream->SetTransparent(wasTransparent);
            copiedFromStream->Assign(png.get());
            copiedFromStream->SetTransparent(wasTransparent);
            ApplyPngAlpha(copiedFromStream.get(), png.get());
            copiedFromFile->Assign(png.get());
            ApplyPngAlpha(copiedFromFile.get(), png.get());

            TOwned<TBitmap> fromStream(New<TBitmap>()), fromFile(New<TBitmap>());
            fromStream->SetTransparent(wasTransparent);
            fromFile->SetTransparent(wasTransparent);
            auto stream = StreamOf(file);
            LoadPngStreamToBitmap(fromStream.get(), stream.get());
            LoadPngFileToBitmap(fromFile.get(), name);
            for (const auto& [made, copied] :
                 {std::pair{fromStream.get(), copiedFromStream.get()}, std::pair{fromFile.get(), copiedFromFile.get()}}) {
                ASSERT_EQ(made->GetWidth(), 9);
                ASSERT_EQ(made->GetHeight(), 7);
                EXPECT_EQ(made->GetPixelFormat(), copied->GetPixelFormat());
                EXPECT_EQ(made->GetAlphaFormat(), copied->GetAlphaFormat());
                EXPECT_EQ(made->GetTransparent(), copied->GetTransparent());
                EXPECT_EQ(made->GetTransparentMode(), copied->GetTransparentMode());
                EXPECT_EQ(made->GetTransparentColor(), copied->GetTransparentColor());
                int different = 0;
                for (int y = 0; y < 7; ++y)
                    for (int x = 0; x < 9; ++x)
                        different += GetBitmap32Pixel(made, x, y) != GetBitmap32Pixel(copied, x, y);
                EXPECT_EQ(different, 0);
            }
        }
    }
}

// The pixels a skin takes from an RGB picture, written as the file states
// them: its colours, opaque, and, from a file whose picture has a key, the
// key's pixels (the bottom-left pixel's colour) clear.
TEST(PngReader, ASkinTakesAnRGBPicturesColours)
{
    // Rows: red, green, (10, 20, 30); (10, 20, 30), blue, white.
    const uint16_t samples[] = {255, 0, 0, 0, 255, 0, 10, 20, 30, 10, 20, 30, 0, 0, 255, 255, 255, 255};
    const Cardinal colours[] = {0xFF0000, 0x00FF00, 0x0A141E, 0x0A141E, 0x0000FF, 0xFFFFFF};
    testing_support::TempDir dir;
    for (const int depth : {8, 16}) {
        for (const int keyedInterlaced : {0, 1, 2, 3}) {
            const bool keyed = keyedInterlaced & 1;
            SCOPED_TRACE(testing::Message() << "depth " << depth << (keyed ? ", keyed" : "")
                                            << (keyedInterlaced & 2 ? ", interlaced" : ""));
            pngwriter::Image image = pngwriter::MakeImage(3, 2, 2, depth);
            image.Interlace = keyedInterlaced >> 1;
            for (size_t i = 0; i < std::size(samples); ++i)
                // 16 bits: v * 257 narrows back to v.
                image.Samples[i] = static_cast<uint16_t>(depth == 16 ? samples[i] * 257 : samples[i]);
            if (keyed)
                image.Transparency = depth == 16 ? std::string("\x0A\x0A\x14\x14\x1E\x1E", 6)
                                                 : std::string("\x00\x0A\x00\x14\x00\x1E", 6);
            const std::string file = pngwriter::Encode(image);
            const std::wstring name = dir.File(L"rgb.png");
            testing_support::WriteBytes(name, file);
            TOwned<TBitmap> fromStream(New<TBitmap>()), fromFile(New<TBitmap>());
            auto stream = StreamOf(file);
            LoadPngStreamToBitmap(fromStream.get(), stream.get());
            LoadPngFileToBitmap(fromFile.get(), name);
            for (TBitmap* bmp : {fromStream.get(), fromFile.get()}) {
                ASSERT_EQ(bmp->GetWidth(), 3);
                ASSERT_EQ(bmp->GetHeight(), 2);
                EXPECT_EQ(bmp->GetPixelFormat(), pf32bit);
                // Only the file's road makes the bitmap take the picture's key.
                const bool clearKey = keyed && bmp == fromFile.get();
                for (int i = 0; i < 6; ++i) {
                    const Cardinal alpha = clearKey && colours[i] == 0x0A141E ? 0 : 0xFF000000;
                    EXPECT_EQ(GetBitmap32Pixel(bmp, i % 3, i / 3), alpha | colours[i]) << i % 3 << ", " << i / 3;
                }
            }
        }
    }
}

// A picture drawn stretched into fewer pixels costs the pixels drawn: no
// copy of its alpha at its own size, and no copy of it turned into the
// target's 32 bits by the platform.
TEST(PngReader, AStretchedDrawingCostsThePixelsDrawn)
{
    const struct {
        const char* What;
        uint32_t Width;
        int Depth, ColorType;
        std::string Row;
        SIZE_T WholeCopy; // what the copy of the whole picture came to
    } pictures[] = {
        {"RGBA 8", 4000, 8, 6, std::string(16000, '\x80'), 8000000},
        {"RGB 8", 4000, 8, 2, std::string(12000, '\x40'), 32000000},
        {"grey 1", 8000, 1, 0, std::string(1000, '\x55'), 64000000},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.What);
        auto png = LoadPng(pngwriter::RepeatedRowFile(p.Width, 2000, p.Depth, p.ColorType, p.Row));
        auto canvas = Bitmap32(48, 48, 0xFF00FF00);
        const SIZE_T grown =
            testing_support::PeakMemoryRise([&] { canvas->GetCanvas()->StretchDraw(TRect(0, 0, 48, 48), png.get()); });
        EXPECT_LT(grown, SIZE_T(4) << 20) << "a whole copy is " << p.WholeCopy << " bytes";
    }
}

// Drawn stretched into fewer pixels, a picture gives the pixels it gave:
// colours and alpha over the canvas, a key, and a two-colour picture
// keeping black where its columns meet.
TEST(PngReader, StretchedSmallerEachKindGivesItsPixels)
{
    constexpr Cardinal Green = 0x00FF00;
    // 16 x 16, drawn at 8 x 8 from (2, 2) on a green canvas of 12 x 12: the
    // left half of the picture is x 2 to 5, the right half x 6 to 9.
    auto halves = [](int colorType, int depth, std::initializer_list<uint16_t> left,
                     std::initializer_list<uint16_t> right) {
        pngwriter::Image image = pngwriter::MakeImage(16, 16, colorType, depth);
        const size_t channels = left.size();
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x)
                std::copy_n((x < 8 ? left : right).begin(), channels, image.Samples.begin() + (y * 16 + x) * channels);
        return image;
    };
    pngwriter::Image keyed = halves(2, 8, {10, 20, 30}, {200, 100, 50});
    keyed.Transparency = std::string("\x00\x0A\x00\x14\x00\x1E", 6);
    // Black and white columns by turns on the left, white on the right.
    pngwriter::Image stripes = halves(0, 1, {0}, {1});
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            stripes.Samples[y * 16 + x] = static_cast<uint16_t>(x % 2);
    // The same with white as colour 0: kept as the target's colours meet, black.
    pngwriter::Image whiteFirst = stripes;
    whiteFirst.ColorType = 3;
    whiteFirst.Palette = std::string("\xFF\xFF\xFF\x00\x00\x00", 6);
    for (uint16_t& sample : whiteFirst.Samples)
        sample = static_cast<uint16_t>(1 - sample);
    const struct {
        const char* What;
        pngwriter::Image Image;
        Cardinal Left, Right;
        int Tolerance;
    } pictures[] = {
        // Blue at alpha 128 over green: blue 255 * 128 / 255, green 255 * 127 / 255.
        {"RGBA 8", halves(6, 8, {255, 0, 0, 255}, {0, 0, 255, 128}), 0xFF0000, 0x007F80, 1},
        {"RGB 8", halves(2, 8, {200, 100, 50}, {0, 0, 0}), 0xC86432, 0x000000, 0},
        {"RGB 16", halves(2, 16, {200 * 257, 100 * 257, 50 * 257}, {65535, 0, 0}), 0xC86432, 0xFF0000, 0},
        {"RGB keyed", keyed, Green, 0xC86432, 0},
        {"grey 8", halves(0, 8, {0x40}, {0xC0}), 0x404040, 0xC0C0C0, 0},
        {"grey 1, stripes", stripes, 0x000000, 0xFFFFFF, 0},
        {"palette 1, white first", whiteFirst, 0x000000, 0xFFFFFF, 0},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.What);
        auto png = LoadPng(pngwriter::Encode(p.Image));
        auto canvas = Bitmap32(12, 12, 0xFF000000 | Green);
        canvas->GetCanvas()->StretchDraw(TRect(2, 2, 10, 10), png.get());
        for (const POINT at : {POINT{2, 2}, POINT{5, 9}, POINT{3, 6}})
            EXPECT_TRUE(PixelNear(GetBitmap32Pixel(canvas.get(), at.x, at.y) & 0xFFFFFF, p.Left, p.Tolerance))
                << at.x << ", " << at.y;
        for (const POINT at : {POINT{6, 2}, POINT{9, 9}, POINT{7, 5}})
            EXPECT_TRUE(PixelNear(GetBitmap32Pixel(canvas.get(), at.x, at.y) & 0xFFFFFF, p.Right, p.Tolerance))
                << at.x << ", " << at.y;
        for (const POINT at : {POINT{1, 1}, POINT{10, 10}, POINT{0, 5}})
            EXPECT_EQ(GetBitmap32Pixel(canvas.get(), at.x, at.y) & 0xFFFFFF, Green) << at.x << ", " << at.y;
    }
}

} // namespace
