// Pictures in the grid variant of the HTML engine: named pictures of a
// container, URL pictures through the cache, system icons, their place in
// the line, hit testing with ALT pictures, and BODY backgrounds.
#include <gtest/gtest.h>

#include "FileCallWatch.h"
#include "HTMLTestSupport.h"
#include "ImgList.h"
#include "MemorySupport.h"
#include "PictureContainer.h"
#include "PngWriter.h"
#include "StreamBytes.h"
#include "TestSupport.h"
#include "ThreadTime.h"
#include <cstdio>
#include <wincodec.h>

using namespace htmltest;

namespace {

constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF White = RGB(255, 255, 255);

class GridHTMLPicturesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // "anim": 20 x 10, its first frame red in the top-left 8 x 6 corner; "dot": 4 x 4.
        Add(L"anim", L"TAVELIN_TEST_GIF");
        Add(L"dot", L"TAVELIN_TEST_PNG");
    }
    void Add(const wchar_t* name, const wchar_t* resource)
    {
        TPictureItem* item = container->GetItems()->Add();
        item->SetName(name);
        static_cast<THTMLPicture*>(item->GetPicture())->LoadFromResourceName(HInstance(), resource);
    }
    TArgs With(TArgs args)
    {
        args.PictureContainer = container.get();
        args.PictureCache = cache.get();
        return args;
    }
    int LineHeight() { return canvas->TextHeight(L"gh"); }

    TSurface surface{200, 100};
    TCanvas* canvas = surface.Canvas();
    TOwned<TPictureContainer> container{New<TPictureContainer>(nullptr)};
    TOwned<THTMLPictureCache> cache{New<THTMLPictureCache>()};
};

TEST_F(GridHTMLPicturesTest, PicturesTakeTheirSizeOrTheGivenOne)
{
    const int h = LineHeight();
    const struct {
        const wchar_t* Text;
        int Width;
        int Height;
    } cases[] = {
        {L"<IMG SRC=\"anim\">", 20, std::max(h, 10)},
        {L"<img src=\"ANIM\" width=\"40\">", 40, 20},
        {L"<IMG SRC=\"anim\" HEIGHT=\"30\">", 60, 30},
        {L"<IMG SRC=\"anim\" WIDTH=\"7\" HEIGHT=\"33\">", 7, 33},
        {L"<IMG SRC=\"missing\" WIDTH=\"40\">", 0, h},
        {L"<IMG SRC=\"C:\\dot\">", 0, h},
        {L"x<IMG SRC=\"dot\">", canvas->TextWidth(L"x") + 4, h},
    };
    for (const auto& c : cases) {
        TResult r = Draw(canvas, c.Text, With(Measure()));
        EXPECT_EQ(r.XSize, c.Width) << c.Text;
        EXPECT_EQ(r.YSize, c.Height) << c.Text;
    }
}

TEST_F(GridHTMLPicturesTest, AnimationsDrawTheirFrameOnTheirArea)
{
    TArgs args = With(TArgs());
    args.Rect = TRect(10, 10, 200, 100);
    Draw(canvas, L"<IMG SRC=\"anim\">", args);
    EXPECT_EQ(surface.Pixel(11 + 3, 10 + 3), Red);
    EXPECT_EQ(surface.Pixel(11 + 15, 10 + 8), White);

    // Stretched into the given size.
    surface.Clear();
    Draw(canvas, L"<IMG SRC=\"anim\" WIDTH=\"40\">", args);
    EXPECT_EQ(surface.Pixel(11 + 14, 10 + 10), Red);
    EXPECT_EQ(surface.Pixel(11 + 18, 10 + 14), White);
}

TEST_F(GridHTMLPicturesTest, URLPicturesAreLoadedOnceIntoTheCache)
{
    const String text = L"<IMG SRC=\"res://tavelin_test_gif\"><IMG SRC=\"http://example.org/x.png\">";
    EXPECT_EQ(Draw(canvas, text, With(Measure())).XSize, 20);
    EXPECT_EQ(Draw(canvas, text, With(TArgs())).XSize, 20);
    ASSERT_EQ(cache->Count(), 2);
    EXPECT_EQ(cache->GetPicture(0)->GetID(), L"RES://TAVELIN_TEST_GIF");
    EXPECT_TRUE(cache->GetPicture(1)->GetEmpty());
    EXPECT_EQ(surface.Pixel(4, 3), Red);

    // Without a cache URL pictures are skipped.
    TArgs noCache = Measure();
    noCache.PictureContainer = container.get();
    EXPECT_EQ(Draw(canvas, text, noCache).XSize, 0);
}

TEST_F(GridHTMLPicturesTest, PicturesAndTheLine)
{
    const int h = LineHeight();
    // Narrower than the line but not fitting after the text: next line.
    const int textWidth = canvas->TextWidth(L"aaaa");
    TResult next = Draw(canvas, L"aaaa<IMG SRC=\"anim\">", With(Measure(TRect(0, 0, textWidth + 12, 100))));
    EXPECT_EQ(next.YSize, h + std::max(h, 10));
    // Wider than the whole line: stays where it is.
    TResult stays = Draw(canvas, L"a<IMG SRC=\"anim\">", With(Measure(TRect(0, 0, 15, 100))));
    EXPECT_EQ(stays.YSize, std::max(h, 10));
    EXPECT_EQ(stays.XSize, canvas->TextWidth(L"a") + 20);
}

TEST_F(GridHTMLPicturesTest, AlignMovesTheTextOfTheLine)
{
    const String picture = L"<IMG SRC=\"anim\" WIDTH=\"80\"";
    Draw(canvas, picture + L" ALIGN=\"TOP\">x", With(TArgs()));
    const TRect top = surface.Inked(TRect(82, 0, 200, 100));
    surface.Clear();
    Draw(canvas, picture + L">x", With(TArgs()));
    const TRect bottom = surface.Inked(TRect(82, 0, 200, 100));
    surface.Clear();
    Draw(canvas, picture + L" ALIGN=\"MIDDLE\">x", With(TArgs()));
    const TRect middle = surface.Inked(TRect(82, 0, 200, 100));
    EXPECT_LT(top.bottom, LineHeight() + 1);
    EXPECT_GT(bottom.top, 40 - LineHeight() - 1);
    // The baseline rises by the free height for TOP and by half of it for MIDDLE.
    const int free = 40 - LineHeight();
    EXPECT_EQ(middle.top - top.top, free - free / 2);
}

TEST_F(GridHTMLPicturesTest, PicturesInAnchorsAreHitAndSwapToTheirAlt)
{
    const String text = L"<A HREF=\"go\" TITLE=\"tip\"><IMG SRC=\"dot\" ALT=\"anim\"></A>";
    TResult hit = Draw(canvas, text, With(HitTest(3, 2)));
    EXPECT_TRUE(hit.Hit);
    EXPECT_EQ(hit.AnchorVal, L"go");
    EXPECT_EQ(hit.AnchorHint, L"tip");
    EXPECT_EQ(hit.XSize, 20); // the second pass lays out the ALT picture

    TResult miss = Draw(canvas, text, With(HitTest(30, 2)));
    EXPECT_FALSE(miss.Hit);
    EXPECT_EQ(miss.XSize, 4);

    // Outside an anchor a picture is not hit.
    EXPECT_FALSE(Draw(canvas, L"<IMG SRC=\"dot\">", With(HitTest(3, 2))).Hit);
}

TEST_F(GridHTMLPicturesTest, ImageListEntriesByIndex)
{
    TOwned<TImageList> images(New<TImageList>(nullptr, 8, 8));
    for (TColor color : {clRed, clBlue}) {
        TOwned<TBitmap> square(New<TBitmap>(8, 8));
        square->GetCanvas()->GetBrush()->SetColor(color);
        square->GetCanvas()->FillRect(TRect(0, 0, 8, 8));
        images->Add(square.get(), nullptr);
    }
    TArgs args = With(TArgs());
    args.Images = images.get();
    const struct {
        const wchar_t* Text;
        int Width;
    } cases[] = {
        {L"<IMG SRC=\"IDX:1\">", 8}, {L"<IMG SRC=\"idx:0\">", 8},
        {L"<IMG SRC=\"IDX:2\">", 0}, {L"<IMG SRC=\"IDX:-1\">", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Draw(canvas, c.Text, args).XSize, c.Width) << c.Text;
    TArgs noList = With(Measure());
    EXPECT_EQ(Draw(canvas, L"<IMG SRC=\"IDX:1\">", noList).XSize, 0);

    surface.Clear();
    Draw(canvas, L"<IMG SRC=\"IDX:1\">x", args);
    EXPECT_EQ(surface.Count(TRect(1, 0, 9, 8), RGB(0, 0, 255)), 64);
    EXPECT_EQ(surface.Count(surface.All(), RGB(0, 0, 255)), 64);

    // Printing stretches list images by the resolution factor, not their room in the line.
    surface.Clear();
    args.Print = true;
    args.ResFactor = 2.0;
    EXPECT_EQ(Draw(canvas, L"<IMG SRC=\"IDX:1\">", args).XSize, 8);
    EXPECT_EQ(surface.Count(TRect(1, 0, 17, 16), RGB(0, 0, 255)), 256);
}

TEST_F(GridHTMLPicturesTest, SystemIconsComeFromTheShell)
{
    TResult small = Draw(canvas, L"<IMG SRC=\"SSYS:0\">", With(TArgs()));
    EXPECT_EQ(small.XSize, GetSystemMetrics(SM_CXSMICON));
    EXPECT_GE(small.YSize, GetSystemMetrics(SM_CYSMICON));
    EXPECT_FALSE(surface.Inked(surface.All()).IsEmpty());
    EXPECT_EQ(Draw(canvas, L"<IMG SRC=\"LSYS:C:\\NO\\SUCH.TXT\">", With(Measure())).XSize,
              GetSystemMetrics(SM_CXICON));
}

// A system icon's name comes from the text, which may come from outside
// data: a name off the machine, on a device or in the platform's namespaces
// gives no icon and never reaches the platform's file calls; a local name
// does.
TEST_F(GridHTMLPicturesTest, SystemIconsOfNamesOffTheMachineOrOnADeviceAreNotLookedUp)
{
    const wchar_t* names[] = {
        L"\\\\.\\pipe\\tavelin-icon",
        L"\\\\tavelin-server\\share\\x.txt",
        L"//tavelin-server/share/x.txt",
        L"\\\\?\\UNC\\tavelin-server\\share\\x.txt",
        L"\\\\?\\GLOBALROOT\\Device\\Null",
        L"\\\\?\\C:\\x.txt",
        L"\\??\\C:\\x.txt",
        L"CON",
        L"NUL",
        L"COM1",
        L"CONIN$",
        L"LPT1.png",
        L"C:\\tavelin\\COM1.txt",
    };
    for (const wchar_t* prefix : {L"SSYS:", L"LSYS:"})
        for (const wchar_t* name : names) {
            const String text = String(L"<IMG SRC=\"") + prefix + name + L"\">";
            testing_support::TFileCallWatch watch;
            ASSERT_TRUE(watch.Watches("GetFileAttributesW"));
            ASSERT_TRUE(watch.Watches("SHGetFileInfoW"));
            EXPECT_EQ(Draw(canvas, text, With(Measure())).XSize, 0) << text;
            EXPECT_EQ(watch.Seen(), std::vector<std::wstring>()) << text;
        }

    testing_support::TFileCallWatch watch;
    EXPECT_EQ(Draw(canvas, L"<IMG SRC=\"LSYS:C:\\NO\\SUCH.TXT\">", With(Measure())).XSize, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(watch.SeenWith(L"C:\\NO\\SUCH.TXT"),
              (std::vector<std::wstring>{L"GetFileAttributesW: C:\\NO\\SUCH.TXT", L"SHGetFileInfoW: C:\\NO\\SUCH.TXT"}));
}

TEST_F(GridHTMLPicturesTest, BodyBackgroundsFillTheRectangle)
{
    TArgs args = With(TArgs());
    args.Rect = TRect(0, 0, 50, 25);
    Draw(canvas, L"<BODY BACKGROUND=\"anim\">", args);
    for (const auto& [x, y] : {std::pair{3, 3}, std::pair{23, 3}, std::pair{43, 13}, std::pair{3, 23}})
        EXPECT_EQ(surface.Pixel(x, y), Red) << x << "," << y;
    EXPECT_EQ(surface.Count(TRect(50, 0, 200, 100), White), 150 * 100);
    EXPECT_EQ(surface.Count(TRect(0, 25, 50, 100), White), 50 * 75);

    const struct {
        const wchar_t* Tag;
        COLORREF Fill;
    } fills[] = {
        {L"<BODY BGCOLOR=\"clYellow\">", RGB(255, 255, 0)},
        {L"<BODY BGCOLOR=\"#00ff00\">", RGB(0, 255, 0)},
        {L"<BODY BGCOLOR=\"yellow\">", White},
    };
    for (const auto& f : fills) {
        surface.Clear();
        Draw(canvas, f.Tag, args);
        EXPECT_EQ(surface.Count(TRect(0, 0, 50, 25), f.Fill), 50 * 25) << f.Tag;
        EXPECT_EQ(surface.Count(TRect(50, 0, 200, 100), White), 150 * 100) << f.Tag;
    }

    // A paragraph background spans the rectangle's width on each of its lines.
    surface.Clear();
    args.Rect = TRect(0, 0, 150, 100);
    Draw(canvas, L"<P BGCOLOR=\"clYellow\">a<br>b</P>c", args);
    const int h = LineHeight();
    EXPECT_GT(surface.Count(TRect(140, 0, 150, 2 * h), RGB(255, 255, 0)), 10 * 2 * h - 20);
    EXPECT_EQ(surface.Count(TRect(140, 2 * h + 1, 150, 3 * h), RGB(255, 255, 0)), 0);
}

// Tiled backgrounds: the picture is decoded once, only what the canvas
// shows of the area is tiled, and a paint draws the picture a few times
// however many tiles the area holds.

// How many pictures the platform's imaging component decoded meanwhile.
int ImagingDecodes(const testing_support::TFileCallWatch& watch)
{
    wchar_t id[40] = L"";
    StringFromGUID2(CLSID_WICImagingFactory, id, 40);
    return static_cast<int>(watch.SeenWith(std::wstring(L"CoCreateInstance: ") + id).size());
}

// A 2 x 2 picture: red, blue / green, see-through.
std::string QuadPng()
{
    pngwriter::Image image;
    image.Width = image.Height = 2;
    image.ColorType = 6;
    image.Samples = {255, 0, 0, 255, 0, 0, 255, 255, 0, 255, 0, 255, 0, 0, 0, 0};
    return pngwriter::Encode(image);
}

// The colour of the quad's tile at an offset from the tiles' origin, over white.
COLORREF QuadAt(int dx, int dy)
{
    const COLORREF colours[2][2] = {{Red, RGB(0, 0, 255)}, {RGB(0, 255, 0), White}};
    return colours[((dy % 2) + 2) % 2][((dx % 2) + 2) % 2];
}

// A picture of one colour that counts how often it is drawn.
class TCountedPicture : public TGraphic {
public:
    TCountedPicture(int width, int height) : width_(width), height_(height) {}
    bool GetEmpty() const override { return false; }
    int GetWidth() const override { return width_; }
    void SetWidth(int Value) override { width_ = Value; }
    int GetHeight() const override { return height_; }
    void SetHeight(int Value) override { height_ = Value; }
    void LoadFromStream(TStream*) override {}
    void SaveToStream(TStream*) override {}
    int Draws = 0;

protected:
    void Draw(TCanvas* ACanvas, const TRect& Rect) override
    {
        ++Draws;
        ACanvas->GetBrush()->SetColor(clRed);
        ACanvas->GetBrush()->SetStyle(bsSolid);
        ACanvas->FillRect(Rect);
    }

private:
    int width_, height_;
};

// A container that answers every name with one counted picture.
class TCountingContainer : public TPictureContainer {
public:
    explicit TCountingContainer(TGraphic* Picture) : TPictureContainer(nullptr), picture_(Picture) {}
    TGraphic* FindPicture(const String&) const override { return picture_; }

private:
    TGraphic* picture_;
};

TEST_F(GridHTMLPicturesTest, TiledBackgroundsComeFromOneDecodingOnEveryRoad)
{
    TPictureItem* item = container->GetItems()->Add();
    item->SetName(L"quad");
    TOwned<TMemoryStream> bytes = testing_support::StreamOf(QuadPng());
    static_cast<THTMLPicture*>(item->GetPicture())->LoadFromStream(bytes.get());
    testing_support::TempDir dir;
    const std::wstring file = dir.File(L"quad.png");
    testing_support::WriteBytes(file, QuadPng());

    // Each road tiles the rectangle from its corner; the panel's top right
    // picture runs down the right edge from the top.
    const TRect rect(3, 5, 197, 96);
    const struct {
        const char* Road;
        String Text;
        bool Panel;
        TRect Area;
        POINT Origin;
    } roads[] = {
        {"container, grid", L"<BODY BACKGROUND=\"quad\">", false, rect, {3, 5}},
        {"file address, grid", L"<BODY BACKGROUND=\"FILE://" + file + L"\">", false, rect, {3, 5}},
        {"container, panel", L"<BODY BACKGROUND=\"quad\">", true, rect, {3, 5}},
        {"file address, panel", L"<BODY BGTOPLEFT=\"FILE://" + file + L"\">", true, rect, {3, 5}},
        {"top right, panel", L"<BODY BGTOPRIGHT=\"quad\">", true, TRect(195, 5, 197, 96), {195, 5}},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.Road);
        TArgs args = With(TArgs());
        args.Rect = rect;
        // The first paint may load a file's picture; later ones decode nothing.
        road.Panel ? DrawPanel(canvas, road.Text, args) : Draw(canvas, road.Text, args);
        surface.Clear();
        testing_support::TFileCallWatch watch;
        ASSERT_TRUE(watch.Watches("CoCreateInstance"));
        for (int paint = 0; paint < 3; ++paint)
            road.Panel ? DrawPanel(canvas, road.Text, args) : Draw(canvas, road.Text, args);
        EXPECT_EQ(ImagingDecodes(watch), 0);
        int wrong = 0;
        for (int y = 0; y < surface.Height(); ++y)
            for (int x = 0; x < surface.Width(); ++x) {
                const bool inside = PtInRect(&road.Area, POINT{x, y});
                const COLORREF want = inside ? QuadAt(x - road.Origin.x, y - road.Origin.y) : White;
                wrong += surface.Pixel(x, y) != want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(GridHTMLPicturesTest, TiledBackgroundsDrawOnlyWhatTheCanvasShows)
{
    TPictureItem* item = container->GetItems()->Add();
    item->SetName(L"quad");
    TOwned<TMemoryStream> bytes = testing_support::StreamOf(QuadPng());
    static_cast<THTMLPicture*>(item->GetPicture())->LoadFromStream(bytes.get());
    TArgs args = With(TArgs());
    args.Rect = TRect(3, 5, 197, 96);
    // Clipped to a window of odd place and size: the tiles keep their places.
    const TRect shown(50, 51, 61, 58);
    HDC dc = canvas->GetHandle();
    IntersectClipRect(dc, shown.left, shown.top, shown.right, shown.bottom);
    Draw(canvas, L"<BODY BACKGROUND=\"quad\">", args);
    SelectClipRgn(dc, nullptr);
    int wrong = 0;
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x) {
            const COLORREF want = PtInRect(&shown, POINT{x, y}) ? QuadAt(x - 3, y - 5) : White;
            wrong += surface.Pixel(x, y) != want;
        }
    EXPECT_EQ(wrong, 0);
}

// A paint draws the picture a few times for each part of up to 512 x 512
// pixels shown, not once for each tile: a 1 x 1 picture over a cell of
// 1,000 x 1,000 on a canvas that shows 200 x 100 of it.
TEST_F(GridHTMLPicturesTest, TiledBackgroundsCostThePixelsShownNotTheTiles)
{
    const struct {
        int Width, Height;
        TRect Cell;
        int MostDraws;
    } cases[] = {
        {1, 1, TRect(0, 0, 1000, 1000), 2 * 4},
        {2, 2, TRect(-7, -9, 1000, 1000), 2 * 4},
        {3, 1, TRect(0, 0, 200, 100), 2 * 4},
        {300, 300, TRect(0, 0, 1000, 1000), 2 * 4},
        {1, 1, TRect(0, 0, 199, 99), 2 * 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
        TOwned<TCountedPicture> picture(New<TCountedPicture>(c.Width, c.Height));
        TOwned<TCountingContainer> counting(New<TCountingContainer>(picture.get()));
        TArgs args;
        args.PictureContainer = counting.get();
        args.Rect = c.Cell;
        surface.Clear();
        Draw(canvas, L"<BODY BACKGROUND=\"tile\">", args);
        EXPECT_GE(picture->Draws, 2);
        EXPECT_LE(picture->Draws, c.MostDraws);
        const TRect all = surface.All();
        TRect shown;
        IntersectRect(&shown, &c.Cell, &all);
        EXPECT_EQ(surface.Count(shown, Red), shown.Width() * shown.Height());
        EXPECT_EQ(surface.Count(surface.All(), Red), shown.Width() * shown.Height());
    }
}

// Large pictures that cells show small: Count distinct PNGs of 2048 x 2048
// (16 MB each decoded), each named by a cell as a file address drawn at
// 40 x 16, are decoded at the first paint and at no later one, however many
// more than the keep holds whole (four) a paint shows; after the paints
// what is kept for them stays far within the keep's bound (64 MB), and each
// cell shows its own picture. Prints the processor time of a paint of the
// cells and of the same cells holding text, for comparison.
void LargePicturesShownSmall(int Count)
{
    testing_support::TempDir dir;
    std::vector<String> cells, plain;
    const auto level = [](int i) { return static_cast<Byte>(0x10 + i * 5); };
    for (int i = 0; i < Count; ++i) {
        const std::wstring file = dir.File(L"large" + std::to_wstring(i) + L".png");
        testing_support::WriteBytes(
            file, pngwriter::RepeatedRowFile(2048, 2048, 8, 0, std::string(2048, static_cast<char>(level(i)))));
        cells.push_back(L"<IMG SRC=\"file://" + file + L"\" WIDTH=\"40\" HEIGHT=\"16\">");
        plain.push_back(L"cell " + std::to_wstring(i));
    }
    TSurface surface(400, 110);
    const auto cellRect = [](int i) { return TRect((i % 8) * 50, (i / 8) * 22, (i % 8) * 50 + 48, (i / 8) * 22 + 20); };
    const auto paint = [&](const std::vector<String>& texts, THTMLPictureCache* cache) {
        const double started = ThreadSeconds();
        for (int i = 0; i < Count; ++i) {
            TArgs args;
            args.PictureCache = cache;
            args.Rect = cellRect(i);
            Draw(surface.Canvas(), texts[i], args);
        }
        return ThreadSeconds() - started;
    };
    const SIZE_T before = testing_support::MemoryInUse();
    {
        // As a grid keeps the pictures its cells load.
        TOwned<THTMLPictureCache> cache(New<THTMLPictureCache>());
        const double first = paint(cells, cache.get());
        ASSERT_EQ(cache->Count(), Count);
        surface.Clear();
        testing_support::TFileCallWatch watch;
        ASSERT_TRUE(watch.Watches("CoCreateInstance"));
        double later = 0;
        for (int again = 0; again < 3; ++again)
            later = paint(cells, cache.get());
        EXPECT_EQ(ImagingDecodes(watch), 0);
        EXPECT_LT(testing_support::MemoryInUse() - before, 16 * (SIZE_T(1) << 20)) << "kept";
        for (int i = 0; i < Count; ++i) {
            const COLORREF grey = RGB(level(i), level(i), level(i));
            EXPECT_EQ(surface.Count(cellRect(i), grey), 40 * 16) << "cell " << i;
        }
        double text = 0;
        for (int again = 0; again < 10; ++again)
            text += paint(plain, nullptr) / 10;
        std::printf("%d pictures: first paint %.3f s, later paint %.3f s, paint of text %.3f s\n", Count, first,
                    later, text);
    }
    EXPECT_LT(static_cast<Int64>(testing_support::MemoryInUse()) - static_cast<Int64>(before),
              Int64(4) << 20) << "all of it goes with the pictures";
}

TEST_F(GridHTMLPicturesTest, FiveLargePicturesShownSmallAreDecodedAtTheFirstPaintOnly)
{
    LargePicturesShownSmall(5);
}

TEST_F(GridHTMLPicturesTest, FortyLargePicturesShownSmallAreDecodedAtTheFirstPaintOnly)
{
    LargePicturesShownSmall(40);
}

} // namespace
