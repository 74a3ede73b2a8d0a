// The GIF reader: frames written by an LZW writer of the test's own, whose
// codes grow to 12 bits, fill the table with and without a clear code and
// repeat the string just added, decode pixel for pixel; the first frame
// sits at its place on the screen with its transparent colour; sizes are
// held to the pixel limit as they are read; damage is refused or, after the
// first frame, ends the walk.
#include <gtest/gtest.h>
#include "GifReader.h"
#include "GraphicsTestSupport.h"
#include "MemorySupport.h"
#include "PixelLimit.h"
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <tuple>

namespace {

using graphics_test::StreamOf;

void PutLE16(std::string& s, uint32_t v)
{
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// A GIF encoder's LZW: the longest known string each time, a new entry
// after each code, the code size grown when the next entry needs a bit
// more, and at a full table either a clear code or no more entries.
std::string Lzw(const std::vector<uint8_t>& Pixels, int MinSize, bool ClearWhenFull)
{
    const int clear = 1 << MinSize, end = clear + 1;
    int next = clear + 2, size = MinSize + 1;
    std::map<std::pair<int, int>, int> table;
    std::string packed;
    uint32_t bits = 0;
    int count = 0;
    const auto emit = [&](int code) {
        bits |= uint32_t(code) << count;
        count += size;
        while (count >= 8) {
            packed.push_back(static_cast<char>(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    emit(clear);
    int prefix = Pixels[0];
    for (std::size_t i = 1; i < Pixels.size(); ++i) {
        const auto found = table.find({prefix, Pixels[i]});
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        emit(prefix);
        if (next < 4096) {
            table[{prefix, Pixels[i]}] = next++;
            if (next > (1 << size) && size < 12)
                ++size;
        } else if (ClearWhenFull) {
            emit(clear);
            table.clear();
            next = clear + 2;
            size = MinSize + 1;
        }
        prefix = Pixels[i];
    }
    emit(prefix);
    emit(end);
    if (count > 0)
        packed.push_back(static_cast<char>(bits & 0xFF));
    std::string blocks(1, static_cast<char>(MinSize));
    for (std::size_t at = 0; at < packed.size(); at += 255) {
        const std::string block = packed.substr(at, 255);
        blocks.push_back(static_cast<char>(block.size()));
        blocks += block;
    }
    return blocks + std::string(1, '\0');
}

// The palette entry Index: a colour every index has of its own.
COLORREF Colour(int Index) { return RGB(Index * 37 % 256, Index * 91 % 256, (Index * 53 + 7) % 256); }

std::string Palette(int Count)
{
    std::string s;
    for (int i = 0; i < Count; ++i) {
        const COLORREF c = Colour(i);
        s.push_back(static_cast<char>(GetRValue(c)));
        s.push_back(static_cast<char>(GetGValue(c)));
        s.push_back(static_cast<char>(GetBValue(c)));
    }
    return s;
}

struct TFrame {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool Interlaced = false;
    int Transparent = -1;
    std::string Data; // LZW blocks
};

// A GIF89a of a screen with a global table of 2^Bits colours and Frames.
std::string Gif(int ScreenWidth, int ScreenHeight, int Bits, const std::vector<TFrame>& Frames)
{
    std::string s = "GIF89a";
    PutLE16(s, ScreenWidth);
    PutLE16(s, ScreenHeight);
    s.push_back(static_cast<char>(0x80 | (Bits - 1)));
    s += std::string("\0\0", 2);
    s += Palette(1 << Bits);
    for (const TFrame& f : Frames) {
        if (f.Transparent >= 0)
            s += std::string("\x21\xF9\x04\x01\x00\x00", 6) + static_cast<char>(f.Transparent) + '\0';
        s.push_back('\x2C');
        PutLE16(s, f.Left);
        PutLE16(s, f.Top);
        PutLE16(s, f.Width);
        PutLE16(s, f.Height);
        s.push_back(f.Interlaced ? '\x40' : '\0');
        s += f.Data;
    }
    return s + ";";
}

// The rows of an interlaced frame in the order they are stored.
std::vector<int> StoredRows(int Height, bool Interlaced)
{
    std::vector<int> rows;
    if (!Interlaced) {
        for (int y = 0; y < Height; ++y)
            rows.push_back(y);
        return rows;
    }
    for (const auto& [start, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}})
        for (int y = start; y < Height; y += step)
            rows.push_back(y);
    return rows;
}

TOwned<TGifPicture> Read(const std::string& Bytes)
{
    TOwned<TGifPicture> gif(New<TGifPicture>());
    TOwned<TMemoryStream> stream = StreamOf(Bytes);
    gif->LoadFromStream(stream.get());
    return gif;
}

// The picture drawn at its own size over Background.
TOwned<TBitmap> Drawn(TGifPicture* Gif, TColor Background = clFuchsia)
{
    TOwned<TBitmap> canvas(New<TBitmap>());
    canvas->SetPixelFormat(pf32bit);
    canvas->SetSize(Gif->GetWidth(), Gif->GetHeight());
    canvas->GetCanvas()->GetBrush()->SetColor(Background);
    canvas->GetCanvas()->FillRect(TRect(0, 0, Gif->GetWidth(), Gif->GetHeight()));
    canvas->GetCanvas()->Draw(0, 0, Gif);
    return canvas;
}

} // namespace

TEST(GifReader, FramesDecodePixelForPixelWhateverTheirCodes)
{
    std::mt19937 random(4242);
    struct TCase {
        const char* What;
        int Width, Height, Bits;
        bool ClearWhenFull, Interlaced;
        std::function<int(int x, int y)> Index;
    } cases[] = {
        {"noise of 256 colours, a clear at a full table", 300, 200, 8, true, false,
         [&](int, int) { return int(random() % 256); }},
        {"noise of 256 colours, the full table kept", 300, 200, 8, false, false,
         [&](int, int) { return int(random() % 256); }},
        {"one colour: each code the string just added", 257, 131, 2, false, false, [](int, int) { return 3; }},
        {"stripes of four colours, interlaced", 61, 37, 2, true, true, [](int x, int y) { return (x / 3 + y) % 4; }},
        {"two colours, codes of two bits and up", 90, 17, 1, false, false, [](int x, int y) { return (x * y) % 7 == 0; }},
        {"runs of sixteen colours, interlaced, of one row", 500, 1, 4, false, true, [](int x, int) { return x / 40 % 16; }},
    };
    for (const TCase& c : cases) {
        std::vector<uint8_t> pixels(static_cast<std::size_t>(c.Width) * c.Height);
        std::vector<int> expected(pixels.size());
        const std::vector<int> rows = StoredRows(c.Height, c.Interlaced);
        for (int y = 0; y < c.Height; ++y)
            for (int x = 0; x < c.Width; ++x)
                expected[static_cast<std::size_t>(y) * c.Width + x] = c.Index(x, y);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (int x = 0; x < c.Width; ++x)
                pixels[r * c.Width + x] = static_cast<uint8_t>(expected[static_cast<std::size_t>(rows[r]) * c.Width + x]);
        TFrame frame{0, 0, c.Width, c.Height, c.Interlaced, -1, Lzw(pixels, std::max(c.Bits, 2), c.ClearWhenFull)};
        TOwned<TGifPicture> gif = Read(Gif(c.Width, c.Height, c.Bits, {frame}));
        ASSERT_EQ(gif->GetWidth(), c.Width) << c.What;
        ASSERT_EQ(gif->GetHeight(), c.Height) << c.What;
        TOwned<TBitmap> drawn = Drawn(gif.get());
        int wrong = 0;
        for (int y = 0; y < c.Height; ++y)
            for (int x = 0; x < c.Width; ++x)
                if (drawn->GetCanvas()->GetPixels(x, y) != Colour(expected[static_cast<std::size_t>(y) * c.Width + x]))
                    ++wrong;
        EXPECT_EQ(wrong, 0) << c.What;
    }
}

// The first frame at its place on the screen: the screen around it and its
// transparent colour show what lies below; a frame past the screen's edge
// is cut there, and the screen scales with the rectangle it is drawn into.
TEST(GifReader, TheFirstFrameSitsAtItsPlaceOnTheScreen)
{
    std::vector<uint8_t> pixels(8 * 6, 1);
    pixels[0] = 2; // the transparent colour at the frame's top left
    TFrame first{10, 5, 8, 6, false, 2, Lzw(pixels, 2, false)};
    TFrame second{0, 0, 40, 30, false, -1, Lzw(std::vector<uint8_t>(40 * 30, 3), 2, false)};
    TOwned<TGifPicture> gif = Read(Gif(40, 30, 2, {first, second}));
    EXPECT_EQ(gif->GetWidth(), 40);
    EXPECT_EQ(gif->GetHeight(), 30);
    TOwned<TBitmap> drawn = Drawn(gif.get());
    TCanvas* c = drawn->GetCanvas();
    EXPECT_EQ(c->GetPixels(11, 6), Colour(1));
    EXPECT_EQ(c->GetPixels(17, 10), Colour(1));
    EXPECT_EQ(c->GetPixels(10, 5), clFuchsia) << "the transparent colour";
    EXPECT_EQ(c->GetPixels(9, 5), clFuchsia) << "the screen left of the frame";
    EXPECT_EQ(c->GetPixels(18, 10), clFuchsia) << "the screen right of the frame";
    EXPECT_EQ(c->GetPixels(30, 20), clFuchsia) << "the second frame is not drawn";

    // Drawn twice as large.
    TOwned<TBitmap> large(New<TBitmap>(80, 60));
    large->GetCanvas()->GetBrush()->SetColor(clFuchsia);
    large->GetCanvas()->FillRect(TRect(0, 0, 80, 60));
    large->GetCanvas()->StretchDraw(TRect(0, 0, 80, 60), gif.get());
    EXPECT_EQ(large->GetCanvas()->GetPixels(22, 12), Colour(1));
    EXPECT_EQ(large->GetCanvas()->GetPixels(35, 21), Colour(1));
    EXPECT_EQ(large->GetCanvas()->GetPixels(37, 21), clFuchsia);

    // A frame reaching past the screen is cut at its edge.
    TFrame wide{30, 0, 20, 4, false, -1, Lzw(std::vector<uint8_t>(20 * 4, 1), 2, false)};
    TOwned<TGifPicture> cut = Read(Gif(40, 30, 2, {wide}));
    TOwned<TBitmap> canvas(New<TBitmap>(60, 30));
    canvas->GetCanvas()->GetBrush()->SetColor(clFuchsia);
    canvas->GetCanvas()->FillRect(TRect(0, 0, 60, 30));
    canvas->GetCanvas()->Draw(0, 0, cut.get());
    EXPECT_EQ(canvas->GetCanvas()->GetPixels(39, 2), Colour(1));
    EXPECT_EQ(canvas->GetCanvas()->GetPixels(40, 2), clFuchsia);

    // A screen of no size is the first frame's extent.
    TOwned<TGifPicture> noScreen = Read(Gif(0, 0, 2, {first}));
    EXPECT_EQ(noScreen->GetWidth(), 18);
    EXPECT_EQ(noScreen->GetHeight(), 11);
}

// Under a limit the screen and every frame are held to it as they are read,
// the first as much as the last; nothing of their size is made.
TEST(GifReader, TheScreenAndEveryFrameAreHeldToTheLimit)
{
    const TFrame small{0, 0, 4, 4, false, -1, Lzw(std::vector<uint8_t>(16, 1), 2, false)};
    const auto stating = [&](int Width, int Height) {
        TFrame frame = small;
        frame.Width = Width;
        frame.Height = Height;
        return frame;
    };
    const auto placed = [&](int Left, int Top) {
        TFrame frame = small;
        frame.Left = Left;
        frame.Top = Top;
        return frame;
    };
    const struct {
        const char* What;
        std::string Bytes;
    } cases[] = {
        {"the screen", Gif(5, 4, 2, {small})},
        {"the first frame", Gif(4, 4, 2, {stating(5, 4)})},
        {"the third frame", Gif(4, 4, 2, {small, small, stating(4, 5)})},
        // A screen of no size is the first frame's far corner.
        {"a screen of no size, the frame placed off the corner", Gif(0, 0, 2, {placed(1, 0)})},
        {"a screen of no width, the frame placed lower", Gif(0, 4, 2, {placed(0, 1)})},
        {"a screen of no height, the frame placed right", Gif(4, 0, 2, {placed(1, 0)})},
    };
    TPixelLimitScope limit(16);
    for (const auto& c : cases) {
        EXPECT_THROW(Read(c.Bytes), EPictureTooLarge) << c.What;
    }
    EXPECT_EQ(Read(Gif(4, 4, 2, {small, small, small}))->GetWidth(), 4);
    EXPECT_EQ(Read(Gif(0, 0, 2, {small}))->GetHeight(), 4);
}

// A frame of 24 x 16 placed at (65000, 65000) on a screen of no size would
// make a picture of 65,024 x 65,016.
TEST(GifReader, AScreenOfNoSizeTakenFromAFarFrameIsHeldToTheLimit)
{
    TFrame distant{65000, 65000, 24, 16, false, -1, Lzw(std::vector<uint8_t>(24 * 16, 1), 2, false)};
    TPixelLimitScope limit(4096ll * 4096);
    EXPECT_THROW(Read(Gif(0, 0, 2, {distant})), EPictureTooLarge);
    distant.Left = distant.Top = 4000;
    const TOwned<TGifPicture> nearer = Read(Gif(0, 0, 2, {distant}));
    EXPECT_EQ(nearer->GetWidth(), 4024);
    EXPECT_EQ(nearer->GetHeight(), 4016);
}

// A first frame whose codes stop before it is whole is damage, as are bytes
// that stop inside a block or hold no frame; damage after the first frame
// ends the walk. A refused load leaves the picture as it was.
TEST(GifReader, DamageIsRefusedUntilTheFirstFrameIsWhole)
{
    const TFrame whole{0, 0, 6, 4, false, -1, Lzw(std::vector<uint8_t>(24, 1), 2, false)};
    TFrame cut = whole;
    cut.Data = Lzw(std::vector<uint8_t>(10, 1), 2, false);
    const std::string good = Gif(6, 4, 2, {whole});
    const struct {
        const char* What;
        std::string Bytes;
    } refused[] = {
        {"codes for ten of its 24 pixels", Gif(6, 4, 2, {cut})},
        {"no frame", Gif(6, 4, 2, {})},
        {"the file cut inside the frame's data", good.substr(0, good.size() - 4)},
        {"a block of no kind before the frame", good.substr(0, 25) + "\x07" + good.substr(25)},
        {"a code size of 12", [&] {
             std::string s = good;
             s[good.find('\x2C') + 10] = 12;
             return s;
         }()},
        {"no signature", "GIF"},
    };
    TOwned<TGifPicture> gif = Read(good);
    for (const auto& c : refused) {
        TOwned<TMemoryStream> stream = StreamOf(c.Bytes);
        EXPECT_THROW(gif->LoadFromStream(stream.get()), EInvalidGraphic) << c.What;
        EXPECT_EQ(gif->GetWidth(), 6) << c.What;
        EXPECT_EQ(Drawn(gif.get())->GetCanvas()->GetPixels(5, 3), Colour(1)) << c.What;
    }
    for (const std::string& after : {std::string("\x07garbage"), std::string(), std::string("\x2C\x00", 2)}) {
        const std::string bytes = good.substr(0, good.size() - 1) + after;
        EXPECT_EQ(Read(bytes)->GetWidth(), 6);
    }
}

// A frame's pixels are made only where its codes can fill them: a code of
// LZW gives at most one pixel more than the one before it since the last
// clear, and never more than the table's 4,096 entries hold. A few bytes
// stating the largest frame the limit allows are refused before that frame
// is made; one colour throughout, the most pixels codes can give, still reads.
TEST(GifReader, AFrameIsMadeOnlyAsLargeAsItsCodesCanFill)
{
    TPixelLimitScope limit(4096ll * 4096);
    const TFrame few{0, 0, 4096, 4096, false, -1, Lzw(std::vector<uint8_t>(64, 1), 2, false)};
    const std::string small = Gif(4096, 4096, 2, {few});
    ASSERT_LT(small.size(), 100u);
    const SIZE_T grown = testing_support::PeakMemoryRise([&] { EXPECT_THROW(Read(small), EInvalidGraphic); });
    EXPECT_LT(grown, SIZE_T(16) << 20) << "a frame of 64 MB made for " << small.size() << " bytes";

    for (const auto& [width, height, clears] : {std::tuple{4096, 1024, false}, std::tuple{1, 20000, false},
                                                 std::tuple{3000, 700, true}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        const std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * height, 3);
        const TFrame full{0, 0, width, height, false, -1, Lzw(pixels, 2, clears)};
        TOwned<TGifPicture> gif = Read(Gif(width, height, 2, {full}));
        EXPECT_EQ(gif->GetWidth(), width);
        EXPECT_EQ(Drawn(gif.get())->GetCanvas()->GetPixels(width - 1, height - 1), Colour(3));
    }
}

namespace {

constexpr SIZE_T MB = SIZE_T(1) << 20;

// A frame of one colour (index 1) of the given size and place.
TFrame OneColour(int Left, int Top, int Width, int Height)
{
    return TFrame{Left, Top, Width, Height, false, -1,
                  Lzw(std::vector<uint8_t>(static_cast<std::size_t>(Width) * Height, 1), 2, false)};
}

} // namespace

// A frame of 2048 x 2048 on a screen of 1 x 1 keeps only the pixel the
// screen shows: what the picture holds, and what its load takes at its
// peak, is not the frame's 16 MB; the pixel shown is the frame's colour.
TEST(GifReader, AFrameLargerThanItsScreenKeepsOnlyThePartOnIt)
{
    const std::string bytes = Gif(1, 1, 2, {OneColour(0, 0, 2048, 2048)});
    ASSERT_LT(bytes.size(), MB);
    const SIZE_T peak = testing_support::PeakMemoryRise([&] { Read(bytes); });
    EXPECT_LT(peak, 4 * MB) << "the frame's 16 MB made";
    const SIZE_T before = testing_support::MemoryInUse();
    TOwned<TGifPicture> gif = Read(bytes);
    const SIZE_T held = testing_support::MemoryInUse() - before;
    EXPECT_LT(held, bytes.size() + MB) << "the frame's 16 MB kept";
    EXPECT_EQ(gif->GetWidth(), 1);
    EXPECT_EQ(Drawn(gif.get())->GetCanvas()->GetPixels(0, 0), Colour(1));
}

// A picture read only to be drawn keeps none of the bytes it was read from
// (a comment of 8 MB here) and saves nothing; it draws as the picture read
// from a stream does, which keeps and saves its bytes.
TEST(GifReader, APictureReadToBeDrawnKeepsNoneOfItsBytes)
{
    std::string bytes = Gif(6, 4, 2, {OneColour(1, 1, 4, 2)});
    bytes.pop_back(); // the trailer, to come after the comment
    bytes += "\x21\xFE";
    for (int block = 0; block < 8 * 4096; ++block)
        bytes += '\xFF' + std::string(255, 'c');
    bytes += std::string("\0;", 2);
    std::vector<Byte> data(bytes.begin(), bytes.end());
    const SIZE_T before = testing_support::MemoryInUse();
    TOwned<TGifPicture> drawing(New<TGifPicture>());
    drawing->LoadToDraw(data);
    EXPECT_LT(testing_support::MemoryInUse() - before, MB);
    TOwned<TMemoryStream> saved(New<TMemoryStream>());
    drawing->SaveToStream(saved.get());
    EXPECT_EQ(saved->GetSize(), 0);

    TOwned<TGifPicture> read = Read(bytes);
    read->SaveToStream(saved.get());
    EXPECT_EQ(saved->GetSize(), Int64(bytes.size()));
    TOwned<TBitmap> fromBytes = Drawn(drawing.get()), fromStream = Drawn(read.get());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(fromBytes->GetCanvas()->GetPixels(x, y), fromStream->GetCanvas()->GetPixels(x, y)) << x << ", " << y;
    EXPECT_EQ(fromBytes->GetCanvas()->GetPixels(2, 2), Colour(1));
    EXPECT_EQ(fromBytes->GetCanvas()->GetPixels(0, 0), clFuchsia);
}

namespace {

// One picture of the generator: a screen (0 states no size) and a first
// frame of two-bit pixels at a place, maybe interlaced, maybe with a
// transparent colour, drawn at a whole scale.
struct TPlacedCase {
    int ScreenWidth = 0, ScreenHeight = 0;
    int Left = 0, Top = 0, Width = 1, Height = 1;
    bool Interlaced = false;
    int Transparent = -1;
    int Scale = 1;
    uint32_t Pattern = 0;

    int Index(int x, int y) const { return static_cast<int>((x * 3 + y * 5 + Pattern) % 4); }
    std::string Bytes() const
    {
        std::vector<uint8_t> pixels;
        for (int y : StoredRows(Height, Interlaced))
            for (int x = 0; x < Width; ++x)
                pixels.push_back(static_cast<uint8_t>(Index(x, y)));
        return Gif(ScreenWidth, ScreenHeight, 2,
                   {TFrame{Left, Top, Width, Height, Interlaced, Transparent, Lzw(pixels, 2, true)}});
    }
    std::string Describe() const
    {
        std::ostringstream s;
        s << "screen " << ScreenWidth << " x " << ScreenHeight << ", frame " << Width << " x " << Height << " at ("
          << Left << ", " << Top << ")" << (Interlaced ? " interlaced" : "") << ", transparent " << Transparent
          << ", pattern " << Pattern << ", scale " << Scale;
        return s.str();
    }
};

TPlacedCase RandomCase(std::mt19937& random)
{
    const auto upTo = [&](int most) { return static_cast<int>(random() % static_cast<unsigned>(most + 1)); };
    TPlacedCase c;
    c.ScreenWidth = upTo(4) == 0 ? 0 : upTo(40);
    c.ScreenHeight = upTo(4) == 0 ? 0 : upTo(40);
    c.Left = upTo(3) == 0 ? 0 : upTo(45);
    c.Top = upTo(3) == 0 ? 0 : upTo(45);
    c.Width = 1 + upTo(50);
    c.Height = 1 + upTo(50);
    c.Interlaced = random() % 2;
    c.Transparent = upTo(2) == 0 ? static_cast<int>(random() % 4) : -1;
    c.Scale = 1 + upTo(2);
    c.Pattern = random() % 4;
    return c;
}

// Where the picture differs from what its screen should show: within the
// screen, the frame's pixel where the frame lies and its colour is not the
// transparent one, else the background; "" when it does not.
std::string Mismatch(const TPlacedCase& c)
{
    TOwned<TGifPicture> gif = Read(c.Bytes());
    const int width = c.ScreenWidth && c.ScreenHeight ? c.ScreenWidth : c.Left + c.Width;
    const int height = c.ScreenWidth && c.ScreenHeight ? c.ScreenHeight : c.Top + c.Height;
    if (gif->GetWidth() != width || gif->GetHeight() != height)
        return "size " + std::to_string(gif->GetWidth()) + " x " + std::to_string(gif->GetHeight());
    if (width == 0 || height == 0)
        return "";
    // Drawn scaled into a larger canvas, so that anything past the screen would show.
    const int s = c.Scale, margin = 3;
    TOwned<TBitmap> canvas(New<TBitmap>());
    canvas->SetPixelFormat(pf32bit);
    canvas->SetSize(width * s + margin, height * s + margin);
    canvas->GetCanvas()->GetBrush()->SetColor(clFuchsia);
    canvas->GetCanvas()->FillRect(TRect(0, 0, width * s + margin, height * s + margin));
    canvas->GetCanvas()->StretchDraw(TRect(0, 0, width * s, height * s), gif.get());
    for (int y = 0; y < height * s + margin; ++y)
        for (int x = 0; x < width * s + margin; ++x) {
            const int fx = x / s - c.Left, fy = y / s - c.Top;
            COLORREF expected = clFuchsia;
            if (x < width * s && y < height * s && fx >= 0 && fy >= 0 && fx < c.Width && fy < c.Height &&
                c.Index(fx, fy) != c.Transparent)
                expected = Colour(c.Index(fx, fy));
            const COLORREF seen = canvas->GetCanvas()->GetPixels(x, y);
            if (seen != expected) {
                std::ostringstream m;
                m << "pixel (" << x << ", " << y << ") is " << std::hex << seen << ", not " << expected;
                return m.str();
            }
        }
    return "";
}

// The smallest case still failing that halving or dropping one of its
// parts at a time reaches.
TPlacedCase Shrunk(TPlacedCase c)
{
    for (bool smaller = true; smaller;) {
        smaller = false;
        std::vector<TPlacedCase> tries;
        const auto with = [&](auto change) {
            TPlacedCase t = c;
            change(t);
            tries.push_back(t);
        };
        with([](TPlacedCase& t) { t.Width = std::max(1, t.Width / 2); });
        with([](TPlacedCase& t) { t.Height = std::max(1, t.Height / 2); });
        with([](TPlacedCase& t) { t.Left /= 2; });
        with([](TPlacedCase& t) { t.Top /= 2; });
        with([](TPlacedCase& t) { t.ScreenWidth /= 2; });
        with([](TPlacedCase& t) { t.ScreenHeight /= 2; });
        with([](TPlacedCase& t) { t.Interlaced = false; });
        with([](TPlacedCase& t) { t.Transparent = -1; });
        with([](TPlacedCase& t) { t.Scale = 1; });
        with([](TPlacedCase& t) { t.Pattern = 0; });
        for (const TPlacedCase& t : tries)
            if (t.Describe() != c.Describe() && !Mismatch(t).empty()) {
                c = t;
                smaller = true;
                break;
            }
    }
    return c;
}

} // namespace

// Random screens and first frames (larger than the screen, past its edges,
// off it, on a screen of no size; interlaced or not, with a transparent
// colour or none) drawn at whole scales show, pixel for pixel, the frame
// where it lies within the screen and the background everywhere else. A
// failing case is shrunk and printed. TAVELIN_GIF_PLACES="cases[+seed]"
// runs more (the suite runs 150 from seed 1).
TEST(GifReader, RandomFramesShowExactlyTheirPartOnTheScreen)
{
    int cases = 150;
    unsigned seed = 1;
    if (const char* value = std::getenv("TAVELIN_GIF_PLACES")) {
        cases = std::atoi(value);
        if (const char* plus = std::strchr(value, '+'))
            seed = static_cast<unsigned>(std::strtoul(plus + 1, nullptr, 10));
    }
    std::mt19937 random(seed);
    for (int i = 0; i < cases; ++i) {
        const TPlacedCase c = RandomCase(random);
        if (Mismatch(c).empty())
            continue;
        const TPlacedCase small = Shrunk(c);
        FAIL() << "case " << i << " of seed " << seed << ": " << c.Describe() << "\nshrunk: " << small.Describe()
               << ": " << Mismatch(small);
    }
}
