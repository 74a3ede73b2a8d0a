// Gradient strings parsed and painted, GDI+ painters, and soft shadows.
#include <gtest/gtest.h>
#include "BitmapHelpers.h"
#include "acGdiPlus.h"
#include "acShadow.h"
#include "sGradient.h"
#include <cmath>

namespace {

// Follows gradient text from parsing to pixels, then checks the GDI+ painters and the shadow
// bitmaps. ParseGradientString fills a TsGradArray, which is either flattened into comparable
// stops or handed to a painter whose target bitmap is read back. Shadow pixels are compared with
// symmetry rules and with strengths worked out in the tests. GradientFillBinding and GdiPlus give
// access to shared binding tables, so a test that clears an entry must put it back before it ends.
struct Stop {
    Cardinal color;
    int percent;
    int mode;
};

// Copies the parsed array into plain values that the test framework can compare and print.
std::vector<Stop> Stops(const TsGradArray& grad)
{
    std::vector<Stop> stops;
    for (size_t i = 0; i < grad.size(); ++i) {
        // Each stop must carry its own position. The check is non-fatal, so the list is still
        // built in full and compared afterwards.
        EXPECT_EQ(grad[i].Index, i);
        stops.push_back({static_cast<Cardinal>(grad[i].Color.I), grad[i].Percent, grad[i].Mode});
    }
    return stops;
}

// Comparing two vectors with EXPECT_EQ needs this for the elements. It stands in the same
// namespace as the struct, where argument-dependent lookup finds it.
bool operator==(const Stop& a, const Stop& b)
{
    return a.color == b.color && a.percent == b.percent && a.mode == b.mode;
}

// GoogleTest finds this by its name and prints failed stops with it. The stream goes back to
// decimal after the colour, or the percent and mode would print in hexadecimal.
void PrintTo(const Stop& s, std::ostream* os)
{
    *os << std::hex << s.color << std::dec << "/" << s.percent << "%/" << s.mode;
}

// Old text has five numbers per stop and a closing number, and its colours gain an alpha of 0xFF.
// New text has colour, percent and mode per stop and ends in a letter that gives the count, A for
// one, B for two. In both, the last stop ends at 100 whatever the text says. Mode 16 loses its bit
// in the old format but reads back as 0x30 in the new one.
TEST(GradientStrings, BothFormatsAndMalformedText)
{
    struct Case {
        const wchar_t* text;
        std::vector<Stop> stops;
    } cases[] = {
        {L"16711680;0;50;0;0;255;0;50;0;0;0", {{0xFFFF0000, 0, 0}, {0xFF0000FF, 100, 0}}},
        {L"255;0;16;65280;100;0;B", {{255, 0, 0x30}, {65280, 100, 0}}},
        // Old format: percents add up the steps (each limited to 100), bit 0x10 dropped.
        {L"1;0;30;16;0;2;0;150;1;0;3;0;10;1;0;0", {{0xFF000001, 0, 0}, {0xFF000002, 30, 1}, {0xFF000003, 100, 1}}},
        // A four-corner gradient is padded to five stops.
        {L"1;0;50;2;0;2;0;50;2;0;0", {{0xFF000001, 0, 2}, {0xFF000002, 50, 2}, {0xFF000002, 50, 2},
                                      {0xFF000002, 50, 2}, {0xFF000002, 100, 2}}},
        // New format: alpha from the colour's top byte, percents limited.
        {L"4278190335;150;1;65280;-5;1;B", {{0xFF0000FF, 100, 1}, {65280, 100, 1}}},
        {L"255;0;0;A", {{255, 100, 0}}},
        // More stops announced than fields present: only whole stops count.
        {L"255;0;0;65280;50;Z", {{255, 100, 0}}},
        {L"255;0;0;65280;50;0;Z", {{255, 0, 0}, {65280, 100, 0}}},
        {L"1;A", {}},
        {L"", {}},
        {L"255;0;0;5", {}},
        {L"255;x;0;A", {}},
        {L"255;0;0;0A", {}},
        {L"a;0;50;0;0;255;0;50;0;0;0", {}},
        {L"1;2;3;4;0", {{0xFF000001, 100, 4}}},
        {L"1;2;3;4", {}},
    };
    for (const Case& c : cases) {
        // The array starts with three stops, so malformed text has to empty it and not merely
        // leave it alone.
        TsGradArray grad(3);
        ParseGradientString(c.text, grad);
        // Narrowing character by character is enough for the message, because the texts are plain
        // ASCII.
        EXPECT_EQ(Stops(grad), c.stops) << "\"" << std::string(c.text, c.text + wcslen(c.text)) << "\"";
    }
}

// Malformed text gives an empty array here, which the painters are expected to treat as nothing to
// draw.
TsGradArray Gradient(const wchar_t* text)
{
    TsGradArray grad;
    ParseGradientString(text, grad);
    return grad;
}

TEST(GradientPainting, VerticalAndHorizontalBands)
{
    // The odd fill value makes any pixel written outside the rectangle show up.
    auto bmp = Bitmap32(12, 12, 0x12345678u);
    // Red (colour order 0x0000FF) to blue over rows 1..10.
    PaintGradient(bmp.get(), TRect(1, 1, 11, 11), Gradient(L"255;0;0;16711680;100;0;B"));
    // The text gives the colours no alpha, yet the painted pixels come out with 0xFF in the top
    // byte.
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 1, 1), 0xFFFF0000u);
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 10, 6), 0xFF800080u) << "half way: row 5 of 10";
    // The blend divides by the height 10 and not by 9, so the last row stops at nine tenths. Red
    // falls to 25.5, stored as 0x1A, blue rises to 229.5, stored as 0xE6, and pure blue is not
    // reached.
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 5, 10), 0xFF1A00E6u) << "row 9 of 10";
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 0, 5), 0x12345678u) << "outside the rectangle";
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 5, 11), 0x12345678u);

    auto row = Bitmap32(4, 3);
    PaintGradient(row.get(), TRect(0, 1, 4, 2), Gradient(L"255;0;0;16711680;100;0;B"));
    EXPECT_EQ(GetBitmap32Pixel(row.get(), 3, 1), 0xFFFF0000u) << "one row takes the first colour";
    EXPECT_EQ(GetBitmap32Pixel(row.get(), 3, 2), 0u);

    // Three horizontal stops, green in the middle, over a rectangle larger than the bitmap.
    auto wide = Bitmap32(10, 2);
    // The rectangle is cut to the bitmap before the colours are spread. The width is then 10, so
    // the 50 percent stop falls on column 5; spread over the uncut width, column 0 would not be
    // pure red.
    PaintGradient(wide.get(), TRect(-5, -5, 10, 50), Gradient(L"255;0;1;65280;50;1;16711680;100;1;C"));
    EXPECT_EQ(GetBitmap32Pixel(wide.get(), 0, 0), 0xFFFF0000u);
    EXPECT_EQ(GetBitmap32Pixel(wide.get(), 5, 1), 0xFF00FF00u);
    // Column 9 is four fifths of the way from green at 5 to blue at 10: green 51 = 0x33 and blue
    // 204 = 0xCC.
    EXPECT_TRUE(PixelNear(GetBitmap32Pixel(wide.get(), 9, 0), 0xFF0033CCu, 1));

    // Equal neighbours fill the band with one colour; empty input paints nothing.
    auto flat = Bitmap32(3, 3, 7);
    PaintGradient(flat.get(), TRect(0, 0, 3, 3), Gradient(L"65280;0;0;65280;100;0;B"));
    EXPECT_EQ(GetBitmap32Pixel(flat.get(), 2, 2), 0xFF00FF00u);
    PaintGradient(flat.get(), TRect(0, 0, 3, 3), Gradient(L"broken"));
    // Left equals right, so the rectangle is empty although the gradient is valid. The pixel must
    // stay green and not turn red.
    PaintGradient(flat.get(), TRect(2, 2, 2, 5), Gradient(L"255;0;0;A"));
    EXPECT_EQ(GetBitmap32Pixel(flat.get(), 2, 2), 0xFF00FF00u);
}

TEST(GradientPainting, FourCornersThroughGradientFillAndPaths)
{
    ASSERT_NE(GradientFillBinding(), nullptr);
    // Corners red, blue, green, white; centre black.
    const wchar_t* corners = L"255;0;2;0;0;2;16711680;0;2;65280;0;2;16777215;0;2;E";
    auto bmp = Bitmap32(21, 21);
    PaintGradient(bmp.get(), TRect(0, 0, 21, 21), Gradient(corners));
    // Stop 0 colours the top left corner, stop 1 the centre, and stops 2, 3 and 4 follow clockwise
    // from the top right. Changing the order of the stops moves the colours. The tolerance leaves
    // room for interpolation inside the triangles.
    EXPECT_TRUE(PixelNear(GetBitmap32Pixel(bmp.get(), 0, 0), 0xFFFF0000u, 24));
    EXPECT_TRUE(PixelNear(GetBitmap32Pixel(bmp.get(), 20, 0), 0xFF0000FFu, 24));
    EXPECT_TRUE(PixelNear(GetBitmap32Pixel(bmp.get(), 20, 20), 0xFF00FF00u, 24));
    EXPECT_TRUE(PixelNear(GetBitmap32Pixel(bmp.get(), 0, 20), 0xFFFFFFFFu, 24));
    EXPECT_TRUE(PixelNear(GetBitmap32Pixel(bmp.get(), 10, 10) & 0xFFFFFF, 0, 24));

    // Four stops are not enough for corners: nothing is painted.
    auto four = Bitmap32(4, 4, 9);
    // The letter D announces four stops, one short of four corners and a centre.
    PaintGradient(four.get(), TRect(0, 0, 4, 4), Gradient(L"255;0;2;0;0;2;1;0;2;2;0;2;D"));
    EXPECT_EQ(GetBitmap32Pixel(four.get(), 1, 1), 9u);

    TGradientFill saved = GradientFillBinding();
    // The binding is shared by the whole process. The check below is non-fatal on purpose of
    // order: a fatal one would leave the test before the saved pointer is put back.
    GradientFillBinding() = nullptr;
    auto none = Bitmap32(4, 4, 9);
    PaintGradient(none.get(), TRect(0, 0, 4, 4), Gradient(corners));
    EXPECT_EQ(GetBitmap32Pixel(none.get(), 0, 0), 9u) << "no triangles without GradientFill";
    GradientFillBinding() = saved;

    // Bit 0x10 on the first stop asks for the GDI+ path gradient instead.
    auto path = Bitmap32(21, 21);
    // Mode 18 is 0x10 + 2, so the first stop has both the corner mode and the extra bit. These
    // colours carry 0xFF in their top byte, for GDI+ blends by alpha: 4278190335 is 0xFF0000FF,
    // opaque red.
    PaintGradient(path.get(), TRect(0, 0, 21, 21),
                  Gradient(L"4278190335;0;18;4278190080;0;2;4294901760;0;2;4278255360;0;2;4294967295;0;2;E"));
    EXPECT_TRUE(PixelNear(GetBitmap32Pixel(path.get(), 1, 1) & 0xFFFFFF, 0xFF0000u, 60));
    EXPECT_TRUE(PixelNear(GetBitmap32Pixel(path.get(), 10, 10) & 0xFFFFFF, 0, 40));
}

TEST(GradientPainting, AlphaBandsGoThroughGdiPlus)
{
    ASSERT_NE(GdiPlus().Token, 0u) << "GDI+ is started with the units";
    // Opaque red to blue drawn by GDI+ over green.
    auto bmp = Bitmap32(4, 20, 0xFF00FF00u);
    // Mode 16 sends the band to GDI+. The target starts green, a colour that neither stop
    // contains, so anything left of it betrays a gap or a wrong alpha.
    PaintGradient(bmp.get(), TRect(0, 0, 4, 20), Gradient(L"4278190335;0;16;4294901760;100;16;B"));
    EXPECT_TRUE(PixelNear(GetBitmap32Pixel(bmp.get(), 2, 0) & 0xFFFFFF, 0xFF0000u, 30));
    EXPECT_TRUE(PixelNear(GetBitmap32Pixel(bmp.get(), 2, 19) & 0xFFFFFF, 0x0000FFu, 30));
    EXPECT_LT((GetBitmap32Pixel(bmp.get(), 1, 10) >> 8) & 0xFF, 40u) << "no green left in the band";
}

TEST(GradientPainting, TextureMixedIn)
{
    // With the two black pixels the texture is a checkerboard: white at (0, 0) and (1, 1), black
    // at (1, 0) and (0, 1).
    auto texture = Bitmap32(2, 2, 0xFFFFFFFFu);
    SetBitmap32Pixel(texture.get(), 1, 0, 0xFF000000u);
    SetBitmap32Pixel(texture.get(), 0, 1, 0xFF000000u);
    const TsGradArray red = Gradient(L"255;0;1;255;100;1;B");

    auto plain = Bitmap32(4, 4);
    // An empty source rectangle stands for the whole texture. The last argument ends up as the
    // alpha byte of the result.
    PaintGradientTexture(plain.get(), TRect(0, 0, 4, 4), red, texture.get(), TRect(), 0, 0x80);
    EXPECT_EQ(GetBitmap32Pixel(plain.get(), 3, 3), 0x80FF0000u) << "weight 0: the gradient alone";

    auto mixed = Bitmap32(4, 4);
    PaintGradientTexture(mixed.get(), TRect(0, 0, 4, 4), red, texture.get(), TRect(), 128, 0xFF);
    // At weight 128 white adds 255 * 128 >> 8 = 127 = 0x7F to green and blue and leaves red at
    // 255. Over a black texture pixel red drops to 0x7F.
    EXPECT_EQ(GetBitmap32Pixel(mixed.get(), 0, 0), 0xFFFF7F7Fu);
    EXPECT_EQ(GetBitmap32Pixel(mixed.get(), 1, 0), 0xFF7F0000u);
    // The 2 x 2 texture repeats: (3, 2) falls on its pixel (1, 0), black, and (2, 2) on (0, 0),
    // white.
    EXPECT_EQ(GetBitmap32Pixel(mixed.get(), 3, 2), 0xFF7F0000u) << "the texture tiles";
    EXPECT_EQ(GetBitmap32Pixel(mixed.get(), 2, 2), 0xFFFF7F7Fu);

    // A source area past the texture is clipped to it; corners are refused.
    auto clipped = Bitmap32(2, 1);
    // Clipping leaves just texture column 1 of row 0, which is black. It repeats over both target
    // columns, and at weight 255 nothing of the red remains.
    PaintGradientTexture(clipped.get(), TRect(0, 0, 2, 1), red, texture.get(), TRect(1, 0, 9, 1), 255, 0xFF);
    EXPECT_EQ(GetBitmap32Pixel(clipped.get(), 0, 0), 0xFF000000u);
    EXPECT_EQ(GetBitmap32Pixel(clipped.get(), 1, 0), 0xFF000000u);
    auto corners = Bitmap32(2, 2, 5);
    PaintGradientTexture(corners.get(), TRect(0, 0, 2, 2),
                         Gradient(L"255;0;2;0;0;2;1;0;2;2;0;2;3;0;2;E"), texture.get(), TRect(), 0, 0xFF);
    EXPECT_EQ(GetBitmap32Pixel(corners.get(), 0, 0), 5u);

    Cardinal cells[4] = {1, 1, 1, 1};
    // Three of the four cells are filled; the last one keeps 1 and would reveal a write past the
    // count.
    FillDWords(cells, 3, 0xABCDEF01u);
    EXPECT_EQ(cells[2], 0xABCDEF01u);
    EXPECT_EQ(cells[3], 1u);
    // A negative count must write nothing, and above all must not be taken as a huge unsigned
    // number.
    FillDWords(cells, -1, 0);
    EXPECT_EQ(cells[0], 0xABCDEF01u);
}

TEST(GdiPlusPainters, DrawWhenBoundAndNothingWithout)
{
    auto bmp = Bitmap32(20, 20, 0xFFFFFFFFu);
    HDC dc = bmp->GetCanvas()->GetHandle();
    // A pen 3 wide centred on row 10 stays near that row, so row 16 must still be white.
    DrawAntialiasedLine(dc, clBlue, 0, 10, 20, 10, 3);
    FillRectHorzGradient(dc, 0xFF0000FFu, 0xFFFF0000u, 0, 0, 20, 4);
    // GDI may hold drawing calls back in a batch. The flush makes sure they have reached the
    // bitmap before its pixels are read directly.
    GdiFlush();
    EXPECT_TRUE(PixelNear(GetBitmap32Pixel(bmp.get(), 10, 10) & 0xFFFFFF, 0x0000FFu, 40));
    EXPECT_TRUE(PixelNear(GetBitmap32Pixel(bmp.get(), 0, 1) & 0xFFFFFF, 0xFF0000u, 30));
    EXPECT_TRUE(PixelNear(GetBitmap32Pixel(bmp.get(), 19, 1) & 0xFFFFFF, 0x0000FFu, 30));
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 10, 16) & 0xFFFFFF, 0xFFFFFFu);

    TGdiPlusBindings saved = GdiPlus();
    // Clearing this one entry is enough to keep both painters from drawing. The whole table was
    // copied before, so the assignment at the end restores it in one step.
    GdiPlus().GdipCreateFromHDC = nullptr;
    auto untouched = Bitmap32(8, 8, 0xFFFFFFFFu);
    DrawAntialiasedLine(untouched->GetCanvas()->GetHandle(), clBlue, 0, 4, 8, 4, 3);
    FillRectVertGradient(untouched->GetCanvas()->GetHandle(), 0xFF0000FFu, 0xFFFF0000u, 0, 0, 8, 8);
    GdiFlush();
    EXPECT_EQ(GetBitmap32Pixel(untouched.get(), 4, 4), 0xFFFFFFFFu);
    GdiPlus() = saved;
}

TEST(GdiPlusPainters, StretchKeepsColourAndAlpha)
{
    auto source = Bitmap32(2, 2, 0xFF3060C0u);
    auto target = Bitmap32(8, 8, 0);
    StretchBitmapGdiPlus(target.get(), source.get(), TRect(0, 0, 8, 8), TRect(0, 0, 2, 2));
    // The source has one colour throughout, so interpolation should not alter it. The centre is
    // read, away from the edges, where a stretch can mix in what lies outside the source.
    EXPECT_TRUE(PixelNear(GetBitmap32Pixel(target.get(), 4, 4), 0xFF3060C0u, 6));
}

TEST(Shadows, SizeAndAlphaProfile)
{
    const Cardinal color = 0x44000000u;
    // The width is 2 * 17 + 1 = 35. The height adds 2 empty rows at the top and 8 repeated rows in
    // the middle: 35 + 2 + 8 = 45.
    TOwned<TBitmap> shadow(MakeShadowBitmap(color, 17, 2, 8, 0, 0, false));
    ASSERT_EQ(BitmapSize(shadow.get()), TPoint(35, 45));
    for (int x = 0; x < 35; ++x) {
        EXPECT_EQ(GetBitmap32Pixel(shadow.get(), x, 0), 0u);
        EXPECT_EQ(GetBitmap32Pixel(shadow.get(), x, 1), 0u);
    }
    auto alpha = [&](int x, int y) { return static_cast<int>(GetBitmap32Pixel(shadow.get(), x, y) >> 24); };
    // Full strength at the centre, fading outwards, nothing past the radius.
    const int centreY = 2 + 17;
    EXPECT_EQ(alpha(17, centreY), (0x44 * 255) >> 8);
    for (int x = 17; x > 0; --x)
        EXPECT_GE(alpha(x, centreY), alpha(x - 1, centreY)) << x;
    EXPECT_LT(alpha(1, centreY), alpha(17, centreY) / 4);
    // This corner is 17 columns and 17 rows from the centre, about 24 pixels, well beyond the
    // radius.
    EXPECT_EQ(alpha(0, 2), 0) << "corner outside the radius";
    // Symmetric left to right and top to bottom, and stretched over the extra rows.
    for (int y = 2; y <= centreY; ++y)
        for (int x = 0; x <= 17; ++x) {
            EXPECT_EQ(GetBitmap32Pixel(shadow.get(), x, y), GetBitmap32Pixel(shadow.get(), 34 - x, y));
            // The mirror row is 2 * 19 + 8 - y = 46 - y: row 2 pairs with the last row, 44, and
            // row 19 with row 27, the other end of the repeated rows.
            EXPECT_EQ(GetBitmap32Pixel(shadow.get(), x, y), GetBitmap32Pixel(shadow.get(), x, 2 * centreY + 8 - y));
        }
    for (int y = centreY; y <= centreY + 8; ++y)
        EXPECT_EQ(GetBitmap32Pixel(shadow.get(), 5, y), GetBitmap32Pixel(shadow.get(), 5, centreY));
    // Premultiplied colour: black stays black.
    EXPECT_EQ(GetBitmap32Pixel(shadow.get(), 17, centreY) & 0xFFFFFF, 0u);

    // A blur of 0 means a blur as wide as the radius, so passing 17 outright must give the same
    // bitmap. A sample of the pixels is compared.
    TOwned<TBitmap> same(MakeShadowBitmap(color, 17, 2, 8, 0, 17, false));
    for (int y = 0; y < 45; y += 3)
        for (int x = 0; x < 35; x += 2)
            ASSERT_EQ(GetBitmap32Pixel(same.get(), x, y), GetBitmap32Pixel(shadow.get(), x, y)) << x << "," << y;
}

TEST(Shadows, BlurExtraWidthColourAndGreyMode)
{
    // With a blur of 4 the inner 6 pixels are at full strength.
    TOwned<TBitmap> sharp(MakeShadowBitmap(0xFF0000FFu, 10, 0, 0, 6, 4, false));
    // The 6 extra columns widen the bitmap: 2 * 10 + 1 + 6 = 27.
    ASSERT_EQ(BitmapSize(sharp.get()), TPoint(27, 21));
    EXPECT_EQ(GetBitmap32Pixel(sharp.get(), 10, 10), 0xFEFC0000u) << "red, premultiplied";
    // Column 4 is 6 pixels from the centre at 10, the last one at full strength, 255 * 255 >> 8 =
    // 0xFE. Column 2 is 8 away and already fading.
    EXPECT_EQ(GetBitmap32Pixel(sharp.get(), 4, 10) >> 24, 0xFEu);
    EXPECT_LT(GetBitmap32Pixel(sharp.get(), 2, 10) >> 24, 0xFEu);
    // The extra columns repeat the middle column; the right half moved to the end.
    for (int x = 11; x <= 16; ++x)
        EXPECT_EQ(GetBitmap32Pixel(sharp.get(), x, 3), GetBitmap32Pixel(sharp.get(), 10, 3)) << x;
    // Pairs each left column with its mirror from the right end: column 0 with 26, column 9 with
    // 17.
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(GetBitmap32Pixel(sharp.get(), 26 - x, 7), GetBitmap32Pixel(sharp.get(), x, 7)) << x;

    TOwned<TBitmap> grey(MakeShadowBitmap(0x80000000u, 6, 1, 0, 0, 0, true));
    // The height is 2 * 6 + 1 = 13 plus one leading row, which moves the centre from row 6 to row
    // 7.
    ASSERT_EQ(BitmapSize(grey.get()), TPoint(13, 14));
    EXPECT_EQ(GetBitmap32Pixel(grey.get(), 0, 0), 0xFFFFFFFFu) << "white outside";
    EXPECT_EQ(GetBitmap32Pixel(grey.get(), 0, 1), 0xFFFFFFFFu);
    EXPECT_EQ(GetBitmap32Pixel(grey.get(), 6, 7), 0xFF7F7F7Fu) << "centre: (255 * 128) >> 8";
    Cardinal edge = GetBitmap32Pixel(grey.get(), 1, 7) & 0xFF;
    EXPECT_GT(edge, 0x7Fu);
    EXPECT_LT(edge, 0xFFu);

    // A blur wider than the radius puts the full-strength circle inside the
    // centre (radius 5 - 10): even the centre is faint.
    struct {
        bool greyMode;
        int x;
        Cardinal pixel;
    } wide[] = {
        {false, 5, 0x4B000000u}, // w = round(6 * (1 - 5/10) / 10 * 255) = 76, alpha 255 * 76 shr 8
        {false, 1, 0x04000000u}, // w = round(2 * (1 - 9/10) / 10 * 255) = 5
        {true, 5, 0xFFB2B2B2u},  // h = round(6 * ((1 - 5/11) * 255) / 11) = 76, grey 255 * 179 shr 8
    };
    for (const auto& c : wide) {
        // Row 5 is the centre row, as the radius is 5 and there are no leading rows. In the first
        // case the product is 76.5 and must come out as 76, so rounding halves upwards would break
        // it.
        TOwned<TBitmap> soft(MakeShadowBitmap(c.greyMode ? 0u : 0xFF000000u, 5, 0, 0, 0, 10, c.greyMode));
        EXPECT_EQ(GetBitmap32Pixel(soft.get(), c.x, 5), c.pixel) << c.greyMode << " x " << c.x;
    }
}

// Every radius and blur, the blur below, at and beyond the radius: the
// centre row against the strength rules written out for each mode.
TEST(Shadows, EveryRadiusAndBlurFollowTheStrengthRules)
{
    // The low three bytes are zero, so in normal mode just the alpha byte can differ from 0.
    const Cardinal colour = 0xC0000000u;
    for (bool grey : {false, true})
        for (int radius = 0; radius <= 12; ++radius)
            for (int blur = 0; blur <= 20; ++blur) {
                TOwned<TBitmap> shadow(MakeShadowBitmap(colour, radius, 0, 0, 0, blur, grey));
                // A blur of 0 is replaced by the radius, which shrinks the full-strength circle to
                // the centre. A blur beyond the radius makes inner negative, and then not even d =
                // 0 takes the full-strength branch.
                const int b = blur > 0 ? blur : radius, inner = blur > 0 ? radius - blur : 0;
                // Covers the left half of the row and the centre; the right half is its mirror
                // image, which the tests above check.
                for (int x = 0; x <= radius; ++x) {
                    const double d = radius - x;
                    Cardinal expected = 0;
                    if (grey) {
                        // For radius 4, blur 2 and x = 1, d is 3 and inner is 2: 2 * (2/3 * 255) /
                        // 3 gives h = 113. The grey is then (255 * 142 + 113 * 192) >> 8 = 226.
                        // Dividing by b + 1 keeps the divisor above zero even for blur and radius
                        // 0.
                        int h = d <= inner ? 255
                                           : static_cast<int>(Round((radius + 1 - d) * ((1 - (d - inner) / (b + 1)) * 255) /
                                                                    (b + 1)));
                        Cardinal g = static_cast<Cardinal>((255 * (255 - h) + h * 0xC0) >> 8);
                        expected = 0xFF000000u | g << 16 | g << 8 | g;
                    } else {
                        // The divisor equals b, which is 0 only when radius and blur are both 0.
                        // There d = 0 is not above inner, so the first branch is taken and nothing
                        // is divided. For radius 4, blur 2 and x = 1: 2 * (1 - 1/2) / 2 * 255 =
                        // 127.5, so w = 128 and the alpha is 192 * 128 >> 8 = 96.
                        int w = d <= inner ? 255
                                           : static_cast<int>(Round((radius + 1 - d) * (1 - (d - inner) / (radius - inner)) /
                                                                    (radius - inner) * 255));
                        // The rule overshoots a byte just outside the inner circle.
                        w = std::min(w, 255);
                        expected = static_cast<Cardinal>((0xC0 * w) >> 8) << 24;
                    }
                    // A fatal check stops at the first wrong pixel, so one broken rule does not
                    // report thousands of failures. The message names the combination to rerun.
                    ASSERT_EQ(GetBitmap32Pixel(shadow.get(), x, radius), expected)
                        << (grey ? "grey" : "normal") << " radius " << radius << " blur " << blur << " x " << x;
                }
            }
}

} // namespace
