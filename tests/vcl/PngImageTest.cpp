// TPngImage: decoding and encoding through the platform's codecs, with alpha.
#include <gtest/gtest.h>
#include "GraphicsTestSupport.h"
#include "MemorySupport.h"
#include "PixelLimit.h"
#include "PngImage.h"
#include "PngWriter.h"
#include "WicCodec.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

using graphics_test::BytesOf;
using graphics_test::Fixture;
using graphics_test::ReadFixture;
using graphics_test::StreamOf;
using PngImageTest = graphics_test::GdiLeakTest;

// The fixture is 4 x 4 and transparent but for an opaque red pixel at (0, 0),
// a half-transparent blue one at (1, 0) and an opaque lime one at (3, 3).
TEST_F(PngImageTest, LoadsColoursAndAlphaAndDrawsThemBlended)
{
    TOwned<TPngImage> png(New<TPngImage>());
    png->LoadFromFile(Fixture(L"alpha.png"));
    EXPECT_EQ(png->GetWidth(), 4);
    EXPECT_EQ(png->GetHeight(), 4);
    EXPECT_TRUE(png->GetTransparent());
    EXPECT_EQ(png->GetPixel(0, 0), clRed);
    EXPECT_EQ(png->GetAlpha(0, 0), 255);
    EXPECT_EQ(png->GetPixel(1, 0), clBlue);
    EXPECT_NEAR(png->GetAlpha(1, 0), 128, 1);
    EXPECT_EQ(png->GetAlpha(2, 2), 0);
    EXPECT_THROW(png->GetPixel(4, 0), EInvalidGraphicOperation);

    TOwned<TBitmap> target(New<TBitmap>());
    target->SetPixelFormat(pf32bit);
    target->SetSize(8, 8);
    target->GetCanvas()->StretchDraw(Rect(0, 0, 8, 8), png.get());
    EXPECT_EQ(target->GetCanvas()->GetPixels(1, 1), clRed);
    TColor half = target->GetCanvas()->GetPixels(3, 1);
    EXPECT_NEAR(GetRValue(half), 127, 3);
    EXPECT_EQ(GetBValue(half), 255);
    EXPECT_EQ(target->GetCanvas()->GetPixels(5, 5), clWhite);
    EXPECT_EQ(target->GetCanvas()->GetPixels(7, 7), clLime);

    // Saved as read.
    TOwned<TMemoryStream> saved(New<TMemoryStream>());
    png->SaveToStream(saved.get());
    EXPECT_EQ(BytesOf(saved.get()), ReadFixture(L"alpha.png"));
}

TEST_F(PngImageTest, BitmapsBecomePngFilesAndBack)
{
    // An opaque bitmap: the fourth byte of a 24-bit picture is no alpha.
    TOwned<TBitmap> opaque(New<TBitmap>());
    opaque->LoadFromResourceName(HInstance(), L"TAVELIN_TEST_QUAD");
    TOwned<TPngImage> png(New<TPngImage>());
    png->Assign(opaque.get());
    EXPECT_FALSE(png->GetTransparent());
    TOwned<TMemoryStream> file(New<TMemoryStream>());
    png->SaveToStream(file.get());
    std::vector<Byte> bytes = BytesOf(file.get());
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");

    TOwned<TPngImage> reread(New<TPngImage>());
    reread->LoadFromStream(StreamOf(bytes).get());
    EXPECT_FALSE(reread->GetTransparent());
    EXPECT_EQ(reread->GetPixel(3, 1), clFuchsia);
    EXPECT_EQ(reread->GetAlpha(3, 1), 255);

    // A 32-bit bitmap with defined alpha keeps it through the file.
    TOwned<TBitmap> glass(New<TBitmap>());
    glass->SetPixelFormat(pf32bit);
    glass->SetSize(2, 1);
    static_cast<DWORD*>(glass->GetScanLine(0))[0] = 0x40FF0000;
    static_cast<DWORD*>(glass->GetScanLine(0))[1] = 0xFF00FF00;
    glass->SetAlphaFormat(afDefined);
    png->Assign(glass.get());
    file->Clear();
    png->SaveToStream(file.get());
    reread->LoadFromStream(StreamOf(BytesOf(file.get())).get());
    EXPECT_TRUE(reread->GetTransparent());
    EXPECT_EQ(reread->GetAlpha(0, 0), 0x40);
    EXPECT_EQ(reread->GetPixel(0, 0), clRed);

    // And back into a bitmap with the alpha defined.
    TOwned<TBitmap> back(New<TBitmap>());
    back->Assign(reread.get());
    EXPECT_EQ(back->GetPixelFormat(), pf32bit);
    EXPECT_EQ(back->GetAlphaFormat(), afDefined);
    EXPECT_EQ(static_cast<DWORD*>(back->GetScanLine(0))[0], 0x40FF0000u);
}

TEST_F(PngImageTest, GrowsWithTransparencyAndRefusesOtherData)
{
    TOwned<TPngImage> png(New<TPngImage>());
    png->LoadFromFile(Fixture(L"alpha.png"));
    png->SetSize(6, 5);
    EXPECT_EQ(png->GetWidth(), 6);
    EXPECT_EQ(png->GetPixel(0, 0), clRed);
    EXPECT_EQ(png->GetAlpha(5, 4), 0);

    for (const auto& bytes : {ReadFixture(L"photo.jpg"), std::vector<Byte>{0x89, 'P', 'N', 'G'}, std::vector<Byte>{}}) {
        EXPECT_THROW(png->LoadFromStream(StreamOf(bytes).get()), EInvalidGraphic) << bytes.size();
        EXPECT_EQ(png->GetWidth(), 6) << "a failed load replaced the image";
    }

    TOwned<TPicture> picture(New<TPicture>());
    picture->LoadFromStream(StreamOf(ReadFixture(L"alpha.png")).get());
    EXPECT_NE(dynamic_cast<TPngImage*>(picture->GetGraphic()), nullptr);
    picture->LoadFromFile(Fixture(L"alpha.png"));
    EXPECT_NE(dynamic_cast<TPngImage*>(picture->GetGraphic()), nullptr);
}

// The platform's codec decodes a whole picture before it tells its size:
// under a pixel limit the size is read from the file's header first, and a
// larger picture costs nothing of its size.
TEST_F(PngImageTest, APixelLimitRefusesALargerPictureFromItsHeader)
{
    // 8192 x 8192 grey pixels in about 65 KB.
    const std::string big = pngwriter::RepeatedRowFile(8192, 8192, 8, 0, std::string(8192, '\x80'));
    const std::vector<Byte> bytes(big.begin(), big.end());
    TOwned<TPngImage> png(New<TPngImage>());
    png->LoadFromFile(Fixture(L"alpha.png"));
    String message;
    const SIZE_T grown = testing_support::PeakMemoryRise([&] {
        try {
            TPixelLimitScope limit(4096 * 4096);
            png->LoadFromStream(StreamOf(bytes).get());
        } catch (const EPictureTooLarge& e) {
            message = e.Message();
        }
    });
    EXPECT_NE(message.find(L"8192 x 8192"), String::npos) << message.c_str();
    EXPECT_LT(grown, SIZE_T(16) << 20) << "the picture is 64 MB";
    EXPECT_EQ(png->GetWidth(), 4);
    EXPECT_EQ(png->GetPixel(0, 0), clRed);

    // A file whose first chunk is not its header is no PNG picture.
    std::vector<Byte> headless = ReadFixture(L"alpha.png");
    std::memcpy(headless.data() + 12, "IDAT", 4);
    EXPECT_THROW(png->LoadFromStream(StreamOf(headless).get()), EInvalidGraphic);
    TPixelLimitScope limit(16);
    png->LoadFromFile(Fixture(L"alpha.png"));
    EXPECT_EQ(png->GetWidth(), 4);
}

// The rows of a PNG as the imaging component gives them converted to 32-bit
// BGRA, each into the same row of memory: what the component itself holds
// to decode a picture, without a bitmap to hold it.
void ComponentRowsOf(const std::string& File)
{
    TComInitializer com;
    TComPtr<IWICImagingFactory> factory = ImagingFactory();
    TComPtr<IWICStream> stream;
    TComPtr<IWICBitmapDecoder> decoder;
    TComPtr<IWICBitmapFrameDecode> frame;
    TComPtr<IWICFormatConverter> converter;
    UINT width = 0, height = 0;
    ASSERT_TRUE(SUCCEEDED(factory->CreateStream(stream.ReleaseAndGetAddressOf())) &&
                SUCCEEDED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(File.data())),
                                                       static_cast<DWORD>(File.size()))) &&
                SUCCEEDED(factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.ReleaseAndGetAddressOf())) &&
                SUCCEEDED(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand)) &&
                SUCCEEDED(decoder->GetFrame(0, frame.ReleaseAndGetAddressOf())) &&
                SUCCEEDED(factory->CreateFormatConverter(converter.ReleaseAndGetAddressOf())) &&
                SUCCEEDED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                                nullptr, 0, WICBitmapPaletteTypeCustom)) &&
                SUCCEEDED(converter->GetSize(&width, &height)));
    std::vector<BYTE> row(std::size_t(width) * 4);
    for (UINT y = 0; y < height; ++y) {
        const WICRect line{0, static_cast<INT>(y), static_cast<INT>(width), 1};
        ASSERT_TRUE(SUCCEEDED(converter->CopyPixels(&line, width * 4, width * 4, row.data())));
    }
}

// A 16-bit RGBA picture at the limit (4096 x 4096) is decoded through the
// imaging component straight into its bitmap: the decode at its peak holds
// no more beside the finished bitmap (64 MB) than the component alone holds
// to give the same rows (it reads the whole picture at its depth, 8 bytes a
// pixel, 128 MB, when its frame is made).
TEST_F(PngImageTest, A16BitPictureAtTheLimitIsDecodedStraightIntoItsBitmap)
{
    constexpr SIZE_T MB = SIZE_T(1) << 20;
    for (const auto& [width, height] : {std::pair{4096u, 4096u}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const std::string file = pngwriter::ZeroRowsFile(width, height, 16, 6);
        const std::vector<Byte> bytes(file.begin(), file.end());
        const SIZE_T bitmap = SIZE_T(width) * height * 4;
        const SIZE_T component = testing_support::PeakMemoryRise([&] { ComponentRowsOf(file); });
        const SIZE_T decode = testing_support::PeakMemoryRise([&] {
            const TOwned<TBitmap> decoded = DecodeWithCodec(bytes, GUID_ContainerFormatPng, L"not valid");
            EXPECT_EQ(decoded->GetWidth(), static_cast<int>(width));
        });
        std::printf("%u x %u: decode %zu MB at its peak, the component alone %zu MB, the bitmap %zu MB\n", width,
                    height, decode / MB, component / MB, bitmap / MB);
        EXPECT_GT(component, bitmap) << "the component reads the picture at its depth";
        EXPECT_LT(decode, component + bitmap + 8 * MB);
    }
}

// 8-bit RGBA rows of one colour and alpha, Width x Height.
std::string PlainRgbaFile(uint32_t Width, uint32_t Height, Byte R, Byte G, Byte B, Byte A)
{
    std::string row;
    for (uint32_t x = 0; x < Width; ++x)
        row += std::string{char(R), char(G), char(B), char(A)};
    return pngwriter::RepeatedRowFile(Width, Height, 8, 6, row);
}

// A translucent picture drawn again and again is premultiplied once: a draw
// after the first makes no copy of the picture (16 MB here), and 1,000
// draws keep nothing more.
TEST_F(PngImageTest, ATranslucentPictureIsPremultipliedOnceForItsDraws)
{
    TOwned<TBitmap> target(New<TBitmap>());
    target->SetPixelFormat(pf32bit);
    target->SetSize(16, 16);
    TOwned<TPngImage> big(New<TPngImage>());
    const std::string bigFile = PlainRgbaFile(2048, 2048, 255, 0, 0, 128);
    big->LoadFromStream(StreamOf(std::vector<Byte>(bigFile.begin(), bigFile.end())).get());
    target->GetCanvas()->Draw(0, 0, big.get());
    // Half red over white.
    const TColor first = target->GetCanvas()->GetPixels(3, 3);
    EXPECT_EQ(GetRValue(first), 255);
    EXPECT_NEAR(GetGValue(first), 127, 1);
    EXPECT_NEAR(GetBValue(first), 127, 1);
    const SIZE_T peak = testing_support::PeakMemoryRise([&] { target->GetCanvas()->Draw(0, 0, big.get()); });
    EXPECT_LT(peak, SIZE_T(4) << 20) << "the picture is 16 MB";
    big.reset();

    TOwned<TPngImage> small(New<TPngImage>());
    const std::string smallFile = PlainRgbaFile(16, 16, 0, 0, 255, 64);
    small->LoadFromStream(StreamOf(std::vector<Byte>(smallFile.begin(), smallFile.end())).get());
    target->GetCanvas()->Draw(0, 0, small.get());
    const SIZE_T before = testing_support::MemoryInUse();
    for (int draw = 0; draw < 1000; ++draw)
        target->GetCanvas()->Draw(0, 0, small.get());
    EXPECT_LT(Int64(testing_support::MemoryInUse()) - Int64(before), Int64(64 * 1024));
}

// Every road that changes a picture (a load, a picture or bitmap assigned,
// a new size, cleared, its pixels handed over) draws its new pixels, never
// the premultiplied form kept from an earlier draw: random sequences of
// changes and draws, each draw against a fresh copy of the picture, which
// has kept nothing. TAVELIN_PNG_DRAW_SEEDS="<count>+<first>" runs others.
struct TDrawStep {
    int Kind;
    uint32_t A, B;
};

std::vector<TDrawStep> RandomDrawSteps(uint32_t Seed, int Count)
{
    std::mt19937 random(Seed);
    std::vector<TDrawStep> steps;
    for (int i = 0; i < Count; ++i)
        steps.push_back({int(random() % 6), uint32_t(random()), uint32_t(random())});
    return steps;
}

std::string DrawStepsMismatch(const std::vector<TDrawStep>& Steps)
{
    const std::string files[] = {PlainRgbaFile(4, 4, 255, 0, 0, 128), PlainRgbaFile(5, 3, 0, 0, 255, 200),
                                 PlainRgbaFile(4, 4, 0, 255, 0, 255), PlainRgbaFile(3, 6, 40, 90, 10, 1)};
    auto load = [&](TPngImage* png, uint32_t k) {
        const std::string& f = files[k % std::size(files)];
        png->LoadFromStream(StreamOf(std::vector<Byte>(f.begin(), f.end())).get());
    };
    auto drawn = [](TGraphic* picture) {
        TOwned<TBitmap> target(New<TBitmap>());
        target->SetPixelFormat(pf32bit);
        target->SetSize(10, 10);
        target->GetCanvas()->StretchDraw(Rect(1, 1, 9, 9), picture);
        std::vector<TColor> pixels;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                pixels.push_back(target->GetCanvas()->GetPixels(x, y));
        return pixels;
    };
    TOwned<TPngImage> png(New<TPngImage>());
    load(png.get(), 0);
    for (size_t i = 0; i < Steps.size(); ++i) {
        const TDrawStep& step = Steps[i];
        switch (step.Kind) {
        case 0: load(png.get(), step.A); break;
        case 1: {
            TOwned<TPngImage> other(New<TPngImage>());
            load(other.get(), step.A);
            png->Assign(other.get());
            break;
        }
        case 2: {
            TOwned<TBitmap> bitmap(New<TBitmap>());
            bitmap->SetPixelFormat(pf32bit);
            bitmap->SetSize(1 + int(step.A % 5), 1 + int(step.B % 5));
            for (int y = 0; y < bitmap->GetHeight(); ++y) {
                auto* row = static_cast<DWORD*>(bitmap->GetScanLine(y));
                for (int x = 0; x < bitmap->GetWidth(); ++x)
                    row[x] = (step.A * 2654435761u + step.B + DWORD(x * 31 + y * 7)) * 40503u;
            }
            bitmap->SetAlphaFormat(afDefined);
            png->Assign(bitmap.get());
            break;
        }
        case 3: png->SetSize(1 + int(step.A % 8), 1 + int(step.B % 8)); break;
        case 4:
            if (step.A % 3 == 0)
                png->Assign(nullptr);
            else
                png->ReleaseImage();
            break;
        default: break; // a draw alone
        }
        TOwned<TPngImage> fresh(New<TPngImage>());
        fresh->Assign(png.get());
        if (drawn(png.get()) != drawn(fresh.get()))
            return "step " + std::to_string(i) + " (kind " + std::to_string(step.Kind) + ")";
    }
    return {};
}

TEST_F(PngImageTest, RandomChangesDrawTheirNewPixels)
{
    int count = 25;
    uint32_t first = 1;
    if (const char* runs = std::getenv("TAVELIN_PNG_DRAW_SEEDS"))
        std::sscanf(runs, "%d+%u", &count, &first);
    for (uint32_t seed = first; seed < first + uint32_t(count); ++seed) {
        std::vector<TDrawStep> steps = RandomDrawSteps(seed, 14);
        if (DrawStepsMismatch(steps).empty())
            continue;
        // Shrunk: steps left out while it still differs.
        for (size_t i = 0; i < steps.size();) {
            std::vector<TDrawStep> shorter = steps;
            shorter.erase(shorter.begin() + std::ptrdiff_t(i));
            if (!DrawStepsMismatch(shorter).empty())
                steps = shorter;
            else
                ++i;
        }
        std::string kinds;
        for (const TDrawStep& s : steps)
            kinds += std::to_string(s.Kind) + " ";
        ADD_FAILURE() << "seed " << seed << ": steps " << kinds << "differ at " << DrawStepsMismatch(steps);
    }
}

} // namespace
