// TBitmap: pixel formats, scan lines, BMP files and resources, transparency.
#include <gtest/gtest.h>
#include "MemorySupport.h"
#include "Graphics.h"
#include "PixelLimit.h"
#include "GraphicsTestSupport.h"
#include <cstring>
#include <functional>
#include <random>

namespace {

using graphics_test::ReadFixture;
using graphics_test::StreamOf;

// The fixture pictures are 4 x 2: red, lime, blue, white over black, yellow, aqua, fuchsia.
const TColor QuadColors[2][4] = {
    {clRed, clLime, clBlue, clWhite},
    {clBlack, clYellow, clAqua, clFuchsia},
};

void ExpectQuad(TBitmap* bitmap, const String& what)
{
    ASSERT_EQ(bitmap->GetWidth(), 4) << what;
    ASSERT_EQ(bitmap->GetHeight(), 2) << what;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(bitmap->GetCanvas()->GetPixels(x, y), QuadColors[y][x]) << what << " at " << x << "," << y;
}

using BitmapTest = graphics_test::GdiLeakTest;

struct FormatCase {
    TPixelFormat Format;
    int BitsPerPixel;
    TColor Ink; // a colour every format holds exactly
};

const FormatCase Formats[] = {
    {pf1bit, 1, clWhite}, {pf4bit, 4, clRed},   {pf8bit, 8, clRed},   {pf15bit, 16, clRed},
    {pf16bit, 16, clRed}, {pf24bit, 24, clRed}, {pf32bit, 32, clRed},
};

TEST_F(BitmapTest, EveryPixelFormatDrawsHasRowsAndSurvivesItsFile)
{
    for (const auto& c : Formats) {
        SCOPED_TRACE(c.BitsPerPixel);
        TOwned<TBitmap> bitmap(New<TBitmap>());
        bitmap->SetPixelFormat(c.Format);
        bitmap->SetSize(10, 3);
        EXPECT_EQ(bitmap->GetHandleType(), bmDIB);
        EXPECT_EQ(bitmap->GetMonochrome(), c.Format == pf1bit);
        bitmap->GetCanvas()->GetBrush()->SetColor(clBlack);
        bitmap->GetCanvas()->FillRect(Rect(0, 0, 10, 3));
        bitmap->GetCanvas()->GetBrush()->SetColor(c.Ink);
        bitmap->GetCanvas()->FillRect(Rect(0, 0, 5, 1));

        // Rows are stored bottom-up and padded to four bytes.
        auto* top = static_cast<Byte*>(bitmap->GetScanLine(0));
        auto* next = static_cast<Byte*>(bitmap->GetScanLine(1));
        EXPECT_EQ(top - next, (10 * c.BitsPerPixel + 31) / 32 * 4);

        TOwned<TMemoryStream> file(New<TMemoryStream>());
        bitmap->SaveToStream(file.get());
        file->SetPosition(0);
        TOwned<TBitmap> loaded(New<TBitmap>());
        loaded->LoadFromStream(file.get());
        EXPECT_EQ(loaded->GetPixelFormat(), c.Format);
        EXPECT_EQ(loaded->GetCanvas()->GetPixels(4, 0), c.Ink);
        EXPECT_EQ(loaded->GetCanvas()->GetPixels(5, 0), clBlack);
        EXPECT_EQ(loaded->GetCanvas()->GetPixels(0, 1), clBlack);
        EXPECT_EQ(std::memcmp(loaded->GetScanLine(0), bitmap->GetScanLine(0), static_cast<size_t>(top - next)), 0);
    }
}

TEST_F(BitmapTest, CanvasDrawsIntoA32BitBitmap)
{
    TOwned<TBitmap> bitmap(New<TBitmap>());
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(40, 30);
    TCanvas* canvas = bitmap->GetCanvas();
    canvas->GetBrush()->SetColor(clNavy);
    canvas->FillRect(Rect(0, 0, 40, 30));
    canvas->GetPen()->SetColor(clYellow);
    canvas->GetBrush()->SetColor(clRed);
    canvas->Ellipse(5, 5, 35, 25);
    canvas->GetPen()->SetColor(clLime);
    canvas->MoveTo(0, 29);
    canvas->LineTo(40, 29);

    auto pixel = [&](int x, int y) {
        const auto* row = static_cast<const DWORD*>(bitmap->GetScanLine(y));
        return row[x] & 0xFFFFFF; // 0x00RRGGBB in memory
    };
    EXPECT_EQ(pixel(20, 15), 0xFF0000u);
    EXPECT_EQ(pixel(1, 1), 0x000080u);
    EXPECT_EQ(pixel(20, 5), 0xFFFF00u);
    EXPECT_EQ(pixel(39, 29), 0x00FF00u);
}

TEST_F(BitmapTest, DeviceBitmapsBecomeDIBsForScanLines)
{
    TOwned<TBitmap> bitmap(New<TBitmap>(6, 6));
    EXPECT_EQ(bitmap->GetPixelFormat(), pfDevice);
    EXPECT_EQ(bitmap->GetHandleType(), bmDDB);
    bitmap->GetCanvas()->GetBrush()->SetColor(clTeal);
    bitmap->GetCanvas()->FillRect(Rect(0, 0, 3, 6));
    EXPECT_NE(bitmap->GetScanLine(2), nullptr);
    EXPECT_EQ(bitmap->GetHandleType(), bmDIB);
    EXPECT_EQ(bitmap->GetCanvas()->GetPixels(2, 2), clTeal);
    EXPECT_EQ(bitmap->GetCanvas()->GetPixels(3, 2), clWhite);

    EXPECT_THROW(bitmap->GetScanLine(6), EInvalidGraphicOperation);
    EXPECT_THROW(bitmap->GetScanLine(-1), EInvalidGraphicOperation);
    EXPECT_THROW(TOwned<TBitmap>(New<TBitmap>())->GetScanLine(0), EInvalidGraphicOperation);
}

TEST_F(BitmapTest, ResizingKeepsTheOverlapAndPaintsTheRestWithTheBrush)
{
    TOwned<TBitmap> bitmap(New<TBitmap>());
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(4, 4);
    for (int y = 0; y < 4; ++y) {
        auto* row = static_cast<DWORD*>(bitmap->GetScanLine(y));
        for (int x = 0; x < 4; ++x)
            row[x] = 0x80000000u | static_cast<DWORD>(y * 4 + x); // alpha must survive too
    }
    bitmap->GetCanvas()->GetBrush()->SetColor(clGreen);
    bitmap->SetSize(6, 3);
    EXPECT_EQ(bitmap->GetWidth(), 6);
    EXPECT_EQ(bitmap->GetHeight(), 3);
    EXPECT_EQ(static_cast<DWORD*>(bitmap->GetScanLine(2))[3], 0x80000000u | 11);
    EXPECT_EQ(bitmap->GetCanvas()->GetPixels(5, 0), clGreen);

    int changes = 0;
    bitmap->OnChange = [&](TObject*) { ++changes; };
    bitmap->SetSize(0, 3);
    EXPECT_TRUE(bitmap->GetEmpty());
    EXPECT_EQ(bitmap->GetWidth(), 0);
    EXPECT_EQ(bitmap->GetPixelFormat(), pf32bit) << "an emptied bitmap keeps its format";
    EXPECT_EQ(changes, 1);
}

struct FileCase {
    const wchar_t* File;
    TPixelFormat Format;
};

TEST_F(BitmapTest, ReadsTheBmpVariants)
{
    const FileCase files[] = {
        {L"quad24.bmp", pf24bit},   // BITMAPINFOHEADER
        {L"quad8-rle.bmp", pf8bit}, // run-length encoded with a palette
        {L"quad16.bmp", pf16bit},   // 5-6-5 bit fields in a V5 header
        {L"quad-os2.bmp", pf24bit}, // BITMAPCOREHEADER and RGB triples
        {L"quad32.bmp", pf32bit},   // alpha in a V5 header
    };
    for (const auto& f : files) {
        TOwned<TBitmap> bitmap(New<TBitmap>());
        auto stream = StreamOf(ReadFixture(f.File));
        ASSERT_GT(stream->GetSize(), 0) << f.File;
        bitmap->LoadFromStream(stream.get());
        EXPECT_EQ(bitmap->GetPixelFormat(), f.Format) << f.File;
        ExpectQuad(bitmap.get(), f.File);
        EXPECT_EQ(stream->GetPosition(), stream->GetSize()) << f.File;
    }

    // The alpha of the 32-bit file is kept: opaque on top, half below.
    TOwned<TBitmap> alpha(New<TBitmap>());
    alpha->LoadFromStream(StreamOf(ReadFixture(L"quad32.bmp")).get());
    EXPECT_EQ(static_cast<Byte*>(alpha->GetScanLine(0))[3], 255);
    EXPECT_EQ(static_cast<Byte*>(alpha->GetScanLine(1))[3], 127);

    // Rows stored top-down (negative height) read the same.
    std::vector<Byte> file = ReadFixture(L"quad24.bmp");
    auto* info = reinterpret_cast<BITMAPINFOHEADER*>(file.data() + sizeof(BITMAPFILEHEADER));
    info->biHeight = -info->biHeight;
    Byte* bits = file.data() + reinterpret_cast<BITMAPFILEHEADER*>(file.data())->bfOffBits;
    std::swap_ranges(bits, bits + 12, bits + 12);
    TOwned<TBitmap> topDown(New<TBitmap>());
    topDown->LoadFromStream(StreamOf(file).get());
    ExpectQuad(topDown.get(), L"top-down");
}

TEST_F(BitmapTest, RefusesBrokenFilesAndKeepsItsPicture)
{
    const std::vector<Byte> good = ReadFixture(L"quad24.bmp");
    auto patched = [&](size_t at, std::initializer_list<Byte> bytes) {
        std::vector<Byte> file = good;
        for (Byte b : bytes)
            file.at(at++) = b;
        return file;
    };
    constexpr size_t info = sizeof(BITMAPFILEHEADER);
    const std::pair<const char*, std::vector<Byte>> broken[] = {
        {"not a bitmap", patched(0, {'P', 'K'})},
        {"header only", std::vector<Byte>(good.begin(), good.begin() + 20)},
        {"rows cut off", std::vector<Byte>(good.begin(), good.end() - 8)},
        {"seven bits per pixel", patched(info + 14, {7, 0})},
        {"zero width", patched(info + 4, {0, 0, 0, 0})},
        {"enormous", patched(info + 4, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"unknown header size", patched(info, {20, 0, 0, 0})},
        {"run-length on 24 bits", patched(info + 16, {BI_RLE8, 0, 0, 0})},
        {"JPEG inside", patched(info + 16, {BI_JPEG, 0, 0, 0})},
    };
    TOwned<TBitmap> bitmap(New<TBitmap>());
    bitmap->LoadFromStream(StreamOf(good).get());
    for (const auto& [what, bytes] : broken) {
        EXPECT_THROW(bitmap->LoadFromStream(StreamOf(bytes).get()), EInvalidGraphic) << what;
        ExpectQuad(bitmap.get(), L"after a broken file");
    }
    // Nothing left in the stream means no picture.
    TOwned<TMemoryStream> empty(New<TMemoryStream>());
    bitmap->LoadFromStream(empty.get());
    EXPECT_TRUE(bitmap->GetEmpty());
    bitmap->SaveToStream(empty.get());
    EXPECT_EQ(empty->GetSize(), 0);
}

// A run-length bitmap can state any size in a few bytes (an end-of-line or
// end-of-bitmap code leaves the rest of a row or of the picture unwritten),
// and is valid whatever it states. Under a pixel limit, the limit alone
// bounds it, whatever the coding; with none, what it may state above 4096 x
// 4096 is tied to the data it carries, 256 pixels a byte, while a whole
// encoding of every row reads.
TEST_F(BitmapTest, ARunLengthBitmapStatesNoMoreThanItsDataOrTheLimitAllow)
{
    const std::vector<Byte> quad = ReadFixture(L"quad8-rle.bmp"); // 1,100 bytes, 4 x 2
    auto sized = [](std::vector<Byte> file, LONG width, LONG height) {
        auto* info = reinterpret_cast<BITMAPINFOHEADER*>(file.data() + sizeof(BITMAPFILEHEADER));
        info->biWidth = width;
        info->biHeight = height;
        return file;
    };
    // Every row as runs of colour 1, the runs of at most Run pixels, each
    // row ended by an end-of-line code.
    auto encoded = [&](LONG width, LONG height, LONG run) {
        std::vector<Byte> file(quad.begin(), quad.begin() + reinterpret_cast<const BITMAPFILEHEADER*>(quad.data())->bfOffBits);
        for (LONG y = 0; y < height; ++y) {
            for (LONG left = width; left > 0; left -= run)
                file.insert(file.end(), {static_cast<Byte>(std::min<LONG>(left, run)), 1});
            file.insert(file.end(), {0, 0});
        }
        file.insert(file.end(), {0, 1});
        auto* info = reinterpret_cast<BITMAPINFOHEADER*>(file.data() + sizeof(BITMAPFILEHEADER));
        info->biSizeImage = static_cast<DWORD>(file.size() - reinterpret_cast<BITMAPFILEHEADER*>(file.data())->bfOffBits);
        reinterpret_cast<BITMAPFILEHEADER*>(file.data())->bfSize = static_cast<DWORD>(file.size());
        return sized(file, width, height);
    };
    // Every row left to its end-of-line code: 4096 x 4096 in about 9 KB.
    std::vector<Byte> endsOfLines = encoded(4096, 4096, 255);
    {
        const auto offBits = reinterpret_cast<const BITMAPFILEHEADER*>(endsOfLines.data())->bfOffBits;
        endsOfLines.resize(offBits);
        for (int y = 0; y < 4096; ++y)
            endsOfLines.insert(endsOfLines.end(), {1, 1, 0, 0}); // one pixel of colour 1, then the line ends
        endsOfLines.insert(endsOfLines.end(), {0, 1});
        auto* info = reinterpret_cast<BITMAPINFOHEADER*>(endsOfLines.data() + sizeof(BITMAPFILEHEADER));
        info->biSizeImage = static_cast<DWORD>(endsOfLines.size() - offBits);
        reinterpret_cast<BITMAPFILEHEADER*>(endsOfLines.data())->bfSize = static_cast<DWORD>(endsOfLines.size());
    }
    const struct {
        const char* what;
        std::vector<Byte> bytes;
        Int64 limit;
    } refused[] = {
        {"16384 x 16384 in 1,100 bytes", sized(quad, 16384, 16384), 0},
        {"4 x 17,000,000 in 1,100 bytes", sized(quad, 4, 17000000), 0},
        {"4097 x 4096 under the limit", sized(quad, 4097, 4096), 4096 * 4096},
    };
    TOwned<TBitmap> bitmap(New<TBitmap>());
    bitmap->LoadFromStream(StreamOf(quad).get());
    for (const auto& c : refused) {
        const SIZE_T grown = testing_support::PeakMemoryRise([&] {
            TPixelLimitScope limit(c.limit);
            EXPECT_THROW(bitmap->LoadFromStream(StreamOf(c.bytes).get()), EInvalidGraphic) << c.what;
        });
        EXPECT_LT(grown, SIZE_T(16) << 20) << c.what;
        ExpectQuad(bitmap.get(), L"after a refused run-length file");
    }
    const struct {
        const char* what;
        std::vector<Byte> bytes;
        Int64 limit;
        int width, height;
    } read[] = {
        {"2000 x 1000 in runs, no limit", encoded(2000, 1000, 255), 0, 2000, 1000},
        {"4096 x 4096 ending its lines early, under the limit", endsOfLines, 4096 * 4096, 4096, 4096},
        {"4096 x 4096 in runs, under the limit", encoded(4096, 4096, 255), 4096 * 4096, 4096, 4096},
        {"4096 x 4096 ending its lines early, no limit", endsOfLines, 0, 4096, 4096},
        {"4096 x 4096 in 1,100 bytes, no limit", sized(quad, 4096, 4096), 0, 4096, 4096},
    };
    for (const auto& c : read) {
        TOwned<TBitmap> whole(New<TBitmap>());
        try {
            TPixelLimitScope limit(c.limit);
            whole->LoadFromStream(StreamOf(c.bytes).get());
        } catch (const Exception& e) {
            ADD_FAILURE() << c.what << ": " << e.Message().c_str();
            continue;
        }
        EXPECT_EQ(whole->GetWidth(), c.width) << c.what;
        EXPECT_EQ(whole->GetHeight(), c.height) << c.what;
    }
    TOwned<TBitmap> lines(New<TBitmap>());
    lines->LoadFromStream(StreamOf(endsOfLines).get());
    // Each line's first pixel is written, the rest of the line left as the
    // bitmap began.
    TCanvas* canvas = lines->GetCanvas();
    EXPECT_EQ(canvas->GetPixels(0, 0), canvas->GetPixels(0, 4095));
    EXPECT_NE(canvas->GetPixels(0, 0), canvas->GetPixels(1, 0));
    EXPECT_EQ(canvas->GetPixels(1, 0), canvas->GetPixels(4095, 4095));
}

// A run-length bitmap file of Width x Height, Depth 8 or 4, whose colour
// table has Colors entries (shades of one colour each), coded as Codes.
std::vector<Byte> RunLengthFile(int Width, int Height, int Depth, int Colors, const std::vector<Byte>& Codes)
{
    std::vector<Byte> file(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER));
    for (int i = 0; i < Colors; ++i)
        file.insert(file.end(), {static_cast<Byte>(i * 7), static_cast<Byte>(255 - i), static_cast<Byte>(i * 3), 0});
    const auto bitsAt = static_cast<DWORD>(file.size());
    file.insert(file.end(), Codes.begin(), Codes.end());
    BITMAPFILEHEADER head{0x4D42, static_cast<DWORD>(file.size()), 0, 0, bitsAt};
    BITMAPINFOHEADER info{sizeof info, Width, Height, 1, static_cast<WORD>(Depth),
                          static_cast<DWORD>(Depth == 8 ? BI_RLE8 : BI_RLE4), static_cast<DWORD>(Codes.size())};
    info.biClrUsed = static_cast<DWORD>(Colors);
    std::memcpy(file.data(), &head, sizeof head);
    std::memcpy(file.data() + sizeof head, &info, sizeof info);
    return file;
}

// Each pixel's colour index, bottom row first, from the rows of a DIB.
std::vector<int> Indexes(const Byte* Bits, int Width, int Height, int Depth)
{
    const size_t stride = static_cast<size_t>((Width * Depth + 31) / 32 * 4);
    std::vector<int> indexes;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const Byte b = Bits[static_cast<size_t>(y) * stride + static_cast<size_t>(Depth == 8 ? x : x / 2)];
            indexes.push_back(Depth == 8 ? b : x % 2 ? b & 0x0F : b >> 4);
        }
    return indexes;
}

// What the platform makes of a run-length file: its codes handed to the
// platform's own decoder, into a fresh DIB of the file's colours.
std::vector<int> PlatformIndexes(const std::vector<Byte>& File)
{
    BITMAPINFOHEADER info;
    std::memcpy(&info, File.data() + sizeof(BITMAPFILEHEADER), sizeof info);
    std::vector<Byte> header(File.begin() + sizeof(BITMAPFILEHEADER),
                             File.begin() + reinterpret_cast<const BITMAPFILEHEADER*>(File.data())->bfOffBits);
    header.resize(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* bitmapInfo = reinterpret_cast<BITMAPINFO*>(header.data());
    bitmapInfo->bmiHeader.biCompression = BI_RGB;
    bitmapInfo->bmiHeader.biSizeImage = 0;
    void* bits = nullptr;
    TBitmapHandle section(CreateDIBSection(nullptr, bitmapInfo, DIB_RGB_COLORS, &bits, nullptr, 0));
    EXPECT_TRUE(section);
    bitmapInfo->bmiHeader = info;
    TWindowDC screen;
    SetDIBits(screen.Get(), section.Get(), 0, static_cast<UINT>(info.biHeight),
              File.data() + reinterpret_cast<const BITMAPFILEHEADER*>(File.data())->bfOffBits, bitmapInfo,
              DIB_RGB_COLORS);
    GdiFlush();
    return Indexes(static_cast<const Byte*>(bits), info.biWidth, info.biHeight, info.biBitCount);
}

std::vector<int> ClassIndexes(const std::vector<Byte>& File)
{
    TOwned<TBitmap> bitmap(New<TBitmap>());
    bitmap->LoadFromStream(StreamOf(File).get());
    const int depth = bitmap->GetPixelFormat() == pf8bit ? 8 : 4;
    return Indexes(static_cast<const Byte*>(bitmap->GetScanLine(bitmap->GetHeight() - 1)), bitmap->GetWidth(),
                   bitmap->GetHeight(), depth);
}

// The codes of a run-length picture, each one step: runs, literal indexes,
// ends of lines, deltas and the end of the picture, some of them reaching
// past a row or the picture and some cut by the data's end.
struct TRunLengthCase {
    int Width, Height, Depth, Colors;
    std::vector<std::vector<Byte>> Steps;
    std::vector<Byte> Codes() const
    {
        std::vector<Byte> codes;
        for (const auto& step : Steps)
            codes.insert(codes.end(), step.begin(), step.end());
        return codes;
    }
};

TRunLengthCase RandomRunLengthCase(std::mt19937& random)
{
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    TRunLengthCase c{1 + below(40), 1 + below(12), below(2) ? 8 : 4, 0, {}};
    c.Colors = c.Depth == 4 ? 1 + below(16) : 1 + below(256);
    auto index = [&] { return static_cast<Byte>(below(256)); };
    for (int n = below(40); n > 0; --n) {
        switch (below(10)) {
        case 0: c.Steps.push_back({0, 0}); break;
        case 1: c.Steps.push_back({0, 2, static_cast<Byte>(below(12)), static_cast<Byte>(below(3))}); break;
        case 2:
        case 3: {
            const int count = 3 + below(30);
            std::vector<Byte> step = {0, static_cast<Byte>(count)};
            const int bytes = c.Depth == 8 ? count : (count + 1) / 2;
            for (int i = 0; i < bytes + bytes % 2; ++i)
                step.push_back(index());
            c.Steps.push_back(step);
            break;
        }
        default: c.Steps.push_back({static_cast<Byte>(1 + below(below(4) ? 20 : 255)), index()}); break;
        }
    }
    if (below(3))
        c.Steps.push_back({0, 1});
    if (below(6) == 0 && !c.Steps.empty())
        c.Steps.back().resize(c.Steps.back().size() - 1 - below(static_cast<int>(c.Steps.back().size())));
    return c;
}

// The class decodes run-length codes itself, straight into its rows; it
// must set every pixel as the platform's own decoder does, over random
// pictures of every kind of code, damaged ones included. A case that
// differs is shrunk to the fewest codes that still differ.
TEST_F(BitmapTest, RunLengthCodesReadAsThePlatformReadsThem)
{
    std::mt19937 random(116);
    for (int n = 0; n < 1000; ++n) {
        TRunLengthCase c = RandomRunLengthCase(random);
        auto differs = [](const TRunLengthCase& k) {
            const std::vector<Byte> file = RunLengthFile(k.Width, k.Height, k.Depth, k.Colors, k.Codes());
            return ClassIndexes(file) != PlatformIndexes(file);
        };
        if (!differs(c))
            continue;
        for (size_t i = 0; i < c.Steps.size();) {
            TRunLengthCase fewer = c;
            fewer.Steps.erase(fewer.Steps.begin() + static_cast<long>(i));
            if (differs(fewer))
                c = fewer;
            else
                ++i;
        }
        std::string codes;
        for (Byte b : c.Codes())
            codes += std::to_string(b) + " ";
        ADD_FAILURE() << "case " << n << ": " << c.Width << " x " << c.Height << ", " << c.Depth << " bits, "
                      << c.Colors << " colours, codes " << codes;
        break;
    }
}

// Under a pixel limit a larger file is refused from its header and the
// bitmap keeps its picture.
TEST_F(BitmapTest, APixelLimitRefusesLargerFiles)
{
    TOwned<TBitmap> bitmap(New<TBitmap>());
    bitmap->LoadFromStream(StreamOf(ReadFixture(L"quad24.bmp")).get());
    {
        TPixelLimitScope limit(7);
        for (const wchar_t* file : {L"quad24.bmp", L"quad8-rle.bmp", L"quad-os2.bmp"}) {
            EXPECT_THROW(bitmap->LoadFromStream(StreamOf(ReadFixture(file)).get()), EPictureTooLarge) << file;
            ExpectQuad(bitmap.get(), file);
        }
    }
    TPixelLimitScope limit(8);
    bitmap->LoadFromStream(StreamOf(ReadFixture(L"quad8-rle.bmp")).get());
    ExpectQuad(bitmap.get(), L"at the limit");
}

// Scopes nest and the smallest limit counts: a reader that names its own
// limit never raises the one its caller set; none at all leaves it.
TEST_F(BitmapTest, NestedPixelLimitsKeepTheSmallest)
{
    EXPECT_EQ(PixelLimit(), 0);
    TOwned<TBitmap> bitmap(New<TBitmap>());
    {
        TPixelLimitScope caller(7);
        {
            TPixelLimitScope reader(4096 * 4096);
            EXPECT_EQ(PixelLimit(), 7);
            EXPECT_THROW(bitmap->LoadFromStream(StreamOf(ReadFixture(L"quad24.bmp")).get()), EPictureTooLarge);
            TPixelLimitScope none(0);
            EXPECT_EQ(PixelLimit(), 7);
        }
        {
            TPixelLimitScope smaller(5);
            EXPECT_EQ(PixelLimit(), 5);
        }
        EXPECT_EQ(PixelLimit(), 7);
    }
    EXPECT_EQ(PixelLimit(), 0);
    bitmap->LoadFromStream(StreamOf(ReadFixture(L"quad24.bmp")).get());
    ExpectQuad(bitmap.get(), L"with no limit");
}

TEST_F(BitmapTest, LoadsResourcesByNameAndNumber)
{
    TOwned<TBitmap> bitmap(New<TBitmap>());
    bitmap->LoadFromResourceName(HInstance(), L"TAVELIN_TEST_QUAD");
    ExpectQuad(bitmap.get(), L"named resource");
    bitmap->LoadFromResourceID(HInstance(), 101);
    ExpectQuad(bitmap.get(), L"numbered resource");
    EXPECT_EQ(bitmap->GetPixelFormat(), pf8bit);
    EXPECT_THROW(bitmap->LoadFromResourceName(HInstance(), L"NO_SUCH_BITMAP"), EResNotFound);
}

// A fuchsia picture with a red square in it, on a white canvas of the same size.
struct TTransparencyScene {
    TTransparencyScene()
    {
        picture->SetPixelFormat(pf24bit);
        picture->SetSize(8, 8);
        picture->GetCanvas()->GetBrush()->SetColor(clFuchsia);
        picture->GetCanvas()->FillRect(Rect(0, 0, 8, 8));
        picture->GetCanvas()->GetBrush()->SetColor(clRed);
        picture->GetCanvas()->FillRect(Rect(2, 2, 6, 6));
        target->SetPixelFormat(pf24bit);
        target->SetSize(8, 8);
    }
    TColor DrawAndRead(int x, int y)
    {
        target->GetCanvas()->GetBrush()->SetColor(clWhite);
        target->GetCanvas()->FillRect(Rect(0, 0, 8, 8));
        target->GetCanvas()->Draw(0, 0, picture.get());
        return target->GetCanvas()->GetPixels(x, y);
    }
    TOwned<TBitmap> picture{New<TBitmap>()};
    TOwned<TBitmap> target{New<TBitmap>()};
};

TEST_F(BitmapTest, TransparentColourIsTheCornerOrTheChosenOne)
{
    TTransparencyScene scene;
    EXPECT_EQ(scene.DrawAndRead(0, 0), clFuchsia);

    scene.picture->SetTransparent(true);
    EXPECT_EQ(scene.picture->GetTransparentMode(), tmAuto);
    EXPECT_EQ(scene.picture->GetTransparentColor(), clFuchsia | 0x02000000);
    EXPECT_EQ(scene.DrawAndRead(0, 0), clWhite);
    EXPECT_EQ(scene.DrawAndRead(3, 3), clRed);

    scene.picture->SetTransparentColor(clRed);
    EXPECT_EQ(scene.picture->GetTransparentMode(), tmFixed);
    EXPECT_EQ(scene.DrawAndRead(0, 0), clFuchsia);
    EXPECT_EQ(scene.DrawAndRead(3, 3), clWhite);

    scene.picture->SetTransparentColor(clDefault);
    EXPECT_EQ(scene.picture->GetTransparentMode(), tmAuto);
    EXPECT_EQ(scene.DrawAndRead(0, 0), clWhite);

    // The mask is set where the transparent colour is.
    BITMAP bm{};
    ASSERT_TRUE(GetObjectW(scene.picture->GetMaskHandle(), sizeof(bm), &bm));
    EXPECT_EQ(bm.bmBitsPixel, 1);
    scene.picture->Mask(clRed);
    EXPECT_EQ(scene.picture->GetPixelFormat(), pf1bit);
    EXPECT_EQ(scene.picture->GetCanvas()->GetPixels(3, 3), clWhite);
    EXPECT_EQ(scene.picture->GetCanvas()->GetPixels(0, 0), clBlack);
}

TEST_F(BitmapTest, AlphaIsBlendedWhenDefined)
{
    TOwned<TBitmap> glass(New<TBitmap>());
    glass->SetPixelFormat(pf32bit);
    glass->SetSize(2, 1);
    auto* row = static_cast<DWORD*>(glass->GetScanLine(0));
    row[0] = 0x80FF0000; // red at half opacity, straight alpha
    row[1] = 0x000000FF; // fully transparent blue

    TOwned<TBitmap> target(New<TBitmap>());
    target->SetPixelFormat(pf32bit);
    target->SetSize(2, 1);
    auto drawOnWhite = [&] {
        target->GetCanvas()->GetBrush()->SetColor(clWhite);
        target->GetCanvas()->FillRect(Rect(0, 0, 2, 1));
        target->GetCanvas()->Draw(0, 0, glass.get());
    };
    drawOnWhite();
    EXPECT_EQ(target->GetCanvas()->GetPixels(1, 0), TColor(0xFF0000)) << "alpha ignored: plain copy";

    glass->SetAlphaFormat(afDefined);
    drawOnWhite();
    TColor blended = target->GetCanvas()->GetPixels(0, 0);
    EXPECT_EQ(GetRValue(blended), 255);
    EXPECT_NEAR(GetGValue(blended), 127, 2);
    EXPECT_EQ(target->GetCanvas()->GetPixels(1, 0), clWhite);
    EXPECT_EQ(row[0], 0x80FF0000u) << "drawing leaves the straight alpha alone";
}

TEST_F(BitmapTest, StretchDrawAndBrushCopy)
{
    TOwned<TBitmap> quad(New<TBitmap>());
    quad->LoadFromResourceName(HInstance(), L"TAVELIN_TEST_QUAD");
    TOwned<TBitmap> target(New<TBitmap>());
    target->SetPixelFormat(pf24bit);
    target->SetSize(16, 8);
    target->GetCanvas()->StretchDraw(Rect(0, 0, 16, 8), quad.get());
    EXPECT_EQ(target->GetCanvas()->GetPixels(3, 3), clRed);
    EXPECT_EQ(target->GetCanvas()->GetPixels(12, 3), clWhite);
    EXPECT_EQ(target->GetCanvas()->GetPixels(15, 7), clFuchsia);

    // BrushCopy swaps one colour for the brush and copies the rest.
    target->GetCanvas()->GetBrush()->SetColor(clGray);
    target->GetCanvas()->BrushCopy(Rect(0, 0, 4, 2), quad.get(), Rect(0, 0, 4, 2), clLime);
    EXPECT_EQ(target->GetCanvas()->GetPixels(0, 0), clRed);
    EXPECT_EQ(target->GetCanvas()->GetPixels(1, 0), clGray);
    EXPECT_EQ(target->GetCanvas()->GetPixels(1, 1), clYellow);
}

// The pixels of a Width x Height 32-bit bitmap after Paint.
std::vector<DWORD> DrawnPixels(int Width, int Height, const std::function<void(HDC)>& Paint)
{
    TOwned<TBitmap> target(New<TBitmap>());
    target->SetPixelFormat(pf32bit);
    target->SetSize(Width, Height);
    target->GetCanvas()->GetBrush()->SetColor(clGreen);
    target->GetCanvas()->FillRect(Rect(0, 0, Width, Height));
    Paint(target->GetCanvas()->GetHandle());
    std::vector<DWORD> pixels;
    for (int y = 0; y < Height; ++y) {
        const auto* row = static_cast<const DWORD*>(target->GetScanLine(y));
        pixels.insert(pixels.end(), row, row + Width);
    }
    return pixels;
}

// A bitmap of colour indexes drawn into fewer pixels than it has keeps the
// pixels it keeps in its own format first: the same pixels as the
// platform's own stretch gives, over random sizes, shrunk one way or both,
// on a target of one device pixel a unit and on one of two (as a printout's
// mapping makes its units other than pixels).
TEST_F(BitmapTest, APalettedBitmapDrawnSmallerShowsThePixelsThePlatformKeeps)
{
    std::mt19937 random(1116);
    auto below = [&](int n) { return 1 + static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int n = 0; n < 400; ++n) {
        const int scale = n < 200 ? 1 : 2;
        auto mapped = [&](HDC dc) {
            SetMapMode(dc, MM_ANISOTROPIC);
            SetWindowExtEx(dc, 1, 1, nullptr);
            SetViewportExtEx(dc, scale, scale, nullptr);
        };
        const TPixelFormat format = n % 2 ? pf8bit : pf4bit;
        const int width = below(120), height = below(120);
        TOwned<TBitmap> source(New<TBitmap>());
        source->SetPixelFormat(format);
        source->SetSize(width, height);
        for (int y = 0; y < height; ++y) {
            auto* row = static_cast<Byte*>(source->GetScanLine(y));
            for (int i = 0; i < (format == pf8bit ? width : (width + 1) / 2); ++i)
                row[i] = static_cast<Byte>(random());
        }
        const int drawnWidth = below(width + 10), drawnHeight = below(height + 10);
        const TRect rect = Bounds(below(5) - 1, below(5) - 1, drawnWidth, drawnHeight);
        const int canvasWidth = (drawnWidth + 6) * scale, canvasHeight = (drawnHeight + 6) * scale;
        const std::vector<DWORD> byClass = DrawnPixels(canvasWidth, canvasHeight, [&](HDC dc) {
            mapped(dc);
            TOwned<TCanvas> canvas(New<TCanvas>());
            canvas->SetHandle(dc);
            canvas->StretchDraw(rect, source.get());
            canvas->SetHandle(nullptr);
        });
        const std::vector<DWORD> byPlatform = DrawnPixels(canvasWidth, canvasHeight, [&](HDC dc) {
            mapped(dc);
            SetStretchBltMode(dc, COLORONCOLOR);
            StretchBlt(dc, rect.left, rect.top, rect.Width(), rect.Height(), source->GetCanvas()->GetHandle(), 0, 0,
                       width, height, SRCCOPY);
        });
        ASSERT_EQ(byClass, byPlatform) << (format == pf8bit ? "8" : "4") << "-bit " << width << " x " << height
                                       << ", " << scale << " pixels a unit"
                                       << " drawn into " << drawnWidth << " x " << drawnHeight << " at "
                                       << rect.left << ", " << rect.top;
    }
}

// Run-length bitmaps of 16.7 million pixels in 1,100 bytes, one very wide
// and one very tall, loaded and drawn as a picture is used: stretched small
// and at its own size. Decoding touches only the pixels the codes set, and
// drawing small keeps the pixels drawn in the bitmap's own format; the
// platform's stretch alone would take 64 MB beside the 16 MB bitmap.
TEST_F(BitmapTest, ALargeRunLengthBitmapCostsNoMoreThanItsPixelsWhenLoadedAndDrawn)
{
    const struct {
        const wchar_t* file;
        int width, height;
    } cases[] = {
        {L"rle8-tall.bmp", 4, 4194306},
        {L"rle8-wide-row.bmp", 8388612, 2},
    };
    for (const auto& c : cases) {
        const std::vector<Byte> file = ReadFixture(c.file);
        TOwned<TBitmap> target(New<TBitmap>());
        target->SetPixelFormat(pf32bit);
        target->SetSize(48, 48);
        TOwned<TBitmap> bitmap(New<TBitmap>());
        const SIZE_T grown = testing_support::PeakMemoryRise([&] {
            bitmap->LoadFromStream(StreamOf(file).get());
            target->GetCanvas()->StretchDraw(Rect(0, 0, 48, 48), bitmap.get());
            target->GetCanvas()->Draw(0, 0, bitmap.get());
        });
        EXPECT_EQ(bitmap->GetWidth(), c.width);
        EXPECT_EQ(bitmap->GetHeight(), c.height);
        EXPECT_LT(grown, SIZE_T(24) << 20) << c.file;
    }
}

TEST_F(BitmapTest, HandleLeavesTheCanvasSoOthersCanSelectIt)
{
    TOwned<TBitmap> bitmap(New<TBitmap>());
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(4, 4);
    bitmap->GetCanvas()->GetBrush()->SetColor(clBlue);
    bitmap->GetCanvas()->FillRect(Rect(0, 0, 4, 4));

    TMemoryDC other;
    {
        TSelectObject select(other.Get(), bitmap->GetHandle());
        EXPECT_EQ(GetCurrentObject(other.Get(), OBJ_BITMAP), bitmap->GetHandle());
        EXPECT_EQ(GetPixel(other.Get(), 1, 1), RGB(0, 0, 255));
    }
    bitmap->GetCanvas()->GetBrush()->SetColor(clRed);
    bitmap->GetCanvas()->FillRect(Rect(0, 0, 2, 2));
    EXPECT_EQ(bitmap->GetCanvas()->GetPixels(1, 1), clRed);

    // Adopted handles: a top-down DIB is turned bottom-up, a DDB stays a DDB.
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 3, -2, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP topDown = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    static_cast<DWORD*>(bits)[0] = 0x00FF0000; // top-left red
    TOwned<TBitmap> adopted(New<TBitmap>());
    adopted->SetHandle(topDown);
    EXPECT_EQ(adopted->GetPixelFormat(), pf32bit);
    EXPECT_EQ(static_cast<DWORD*>(adopted->GetScanLine(0))[0] & 0xFFFFFF, 0xFF0000u);
    TWindowDC screen;
    adopted->SetHandle(CreateCompatibleBitmap(screen.Get(), 5, 5));
    EXPECT_EQ(adopted->GetPixelFormat(), pfDevice);
    EXPECT_EQ(adopted->GetWidth(), 5);
    TBitmapHandle released(adopted->ReleaseHandle());
    EXPECT_TRUE(adopted->GetEmpty());
    EXPECT_NE(GetObjectType(released.Get()), 0u);
}

TEST_F(BitmapTest, CopiesAreIndependentAndStreamAsFormData)
{
    TOwned<TBitmap> original(New<TBitmap>());
    original->LoadFromResourceID(HInstance(), 101);
    original->SetTransparentColor(clBlue);
    TOwned<TBitmap> copy(New<TBitmap>());
    copy->Assign(original.get());
    EXPECT_EQ(copy->GetPixelFormat(), pf8bit);
    EXPECT_EQ(copy->GetTransparentColor(), clBlue);
    ExpectQuad(copy.get(), L"copy");
    copy->GetCanvas()->SetPixels(0, 0, clBlack);
    EXPECT_EQ(original->GetCanvas()->GetPixels(0, 0), clRed);
    EXPECT_TRUE(original->Equals(original.get()));
    EXPECT_FALSE(original->Equals(copy.get()));

    // Form data: a 32-bit length, then the BMP file; what follows stays readable.
    struct TFormIO : TBitmap {
        using TBitmap::ReadData;
        using TBitmap::WriteData;
    };
    TOwned<TFormIO> written(New<TFormIO>());
    written->Assign(original.get());
    TOwned<TMemoryStream> data(New<TMemoryStream>());
    written->WriteData(data.get());
    Integer trailer = 0x5A5A5A5A;
    data->WriteBuffer(&trailer, sizeof(trailer));
    data->SetPosition(0);
    Integer length = 0;
    data->ReadBuffer(&length, sizeof(length));
    EXPECT_EQ(length, data->GetSize() - 8);
    data->SetPosition(0);
    TOwned<TFormIO> read(New<TFormIO>());
    read->ReadData(data.get());
    ExpectQuad(read.get(), L"form data");
    data->ReadBuffer(&length, sizeof(length));
    EXPECT_EQ(length, trailer);
}

TEST_F(BitmapTest, ExchangesClipboardFormats)
{
    TOwned<TBitmap> original(New<TBitmap>());
    original->LoadFromResourceName(HInstance(), L"TAVELIN_TEST_QUAD");
    Word format = 0;
    HANDLE data = nullptr;
    HPALETTE palette = nullptr;
    original->SaveToClipboardFormat(format, data, palette);
    EXPECT_EQ(format, CF_DIB);
    ASSERT_NE(data, nullptr);
    TOwned<TBitmap> fromDib(New<TBitmap>());
    fromDib->LoadFromClipboardFormat(CF_DIB, data, nullptr);
    GlobalFree(data);
    ExpectQuad(fromDib.get(), L"CF_DIB");

    // CF_BITMAP gives a device bitmap that stays the clipboard's.
    TWindowDC screen;
    TBitmapHandle device(CreateCompatibleBitmap(screen.Get(), 4, 2));
    {
        TMemoryDC dc;
        TSelectObject select(dc.Get(), device.Get());
        BitBlt(dc.Get(), 0, 0, 4, 2, original->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
    }
    TOwned<TBitmap> fromDdb(New<TBitmap>());
    fromDdb->LoadFromClipboardFormat(CF_BITMAP, device.Get(), nullptr);
    ExpectQuad(fromDdb.get(), L"CF_BITMAP");
    EXPECT_NE(fromDdb->GetHandle(), device.Get());
    EXPECT_THROW(fromDdb->LoadFromClipboardFormat(CF_TEXT, device.Get(), nullptr), EInvalidGraphic);
}

TEST_F(BitmapTest, DrawingOnTheCanvasReportsAChange)
{
    TOwned<TBitmap> bitmap(New<TBitmap>(4, 4));
    int changes = 0;
    bitmap->OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, bitmap.get());
        ++changes;
    };
    bitmap->GetCanvas()->FillRect(Rect(0, 0, 2, 2));
    bitmap->GetCanvas()->TextOut(0, 0, L"x");
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(bitmap->GetModified());
}

} // namespace
