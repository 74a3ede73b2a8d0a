// The alpha primitives: rectangle fills and tints clipped to the bitmap,
// premultiplication with desktop composition on and off, icons from alpha
// bitmaps, key-colour copies that stay inside every bitmap they read, text
// with coverage and the disabled look of control images.
#include <gtest/gtest.h>
#include "BitmapHelpers.h"
#include "PlatformProbe.h"
#include "TestSupport.h"
#include "sAlphaGraph.h"
#include <climits>

namespace {

// Composition as the probe reports it, for one test.
class CompositionScope {
public:
    // The flag alone is not enough for the tests here, so the major version is pinned to 10
    // together with it and the answer does not depend on the machine running them.
    explicit CompositionScope(bool on)
    {
        PlatformProbe().WindowsMajor = 10;
        PlatformProbe().CompositionEnabled = on;
    }
    // The whole probe is reset, not just the two fields set above. Scopes therefore must not be
    // nested: the end of an inner one would also wipe what the outer one had set.
    ~CompositionScope() { ResetPlatformProbe(); }
};

// The predicate is a plain function pointer, so a lambda passed here must not capture anything.
// Its bool result is added as 0 or 1.
int CountPixels(TBitmap* bmp, bool (*match)(Cardinal))
{
    int n = 0;
    for (int y = 0; y < bmp->GetHeight(); ++y)
        for (int x = 0; x < bmp->GetWidth(); ++x)
            n += match(GetBitmap32Pixel(bmp, x, y));
    return n;
}

TEST(AlphaRects, FillsBlendsAndTintsStayInside)
{
    auto bmp = Bitmap32(20, 20, 0x11223344u);
    // Right and bottom belong to the area here, unlike in a Win32 rectangle: columns 0 to 10 and
    // rows 0 to 10 are painted, which is why pixel (10, 10) is checked next.
    BlendColorIntoRect(bmp.get(), TRect(0, 0, 10, 10), 0, clWhite);
    EXPECT_EQ(CountPixels(bmp.get(), [](Cardinal p) { return p != 0x11223344u; }), 121) << "inclusive: 11 x 11";
    // 0xFE is 254, what 255 * 255 div 256 gives, so even the strongest blend stops one level short
    // of white.
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 10, 10), 0x11FEFEFEu) << "weight 0: nearly the colour, alpha kept";

    bmp = Bitmap32(4, 3, 0);
    // Clipping to the 4 x 3 bitmap leaves columns 2 and 3 of rows 0 and 1, four pixels. The colour
    // has its red in the low byte while a pixel keeps red in byte 2, hence 0x80FF0000.
    FillBitmap32Rect(bmp.get(), TRect(2, -5, 100, 2), 0x0000FF, 0x80);
    EXPECT_EQ(CountPixels(bmp.get(), [](Cardinal p) { return p == 0x80FF0000u; }), 4);
    // Row 2 is the rectangle's bottom and stays empty: this fill excludes its right and bottom
    // edges, unlike the blend above.
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 2, 2), 0u);

    bmp = Bitmap32(2, 1, 0xFF0A6432u);
    TintRectToColor(bmp.get(), TRect(0, 0, 1, 1), 0x000000, 50, 0x40);
    // channel - 50 * channel div 100: 0x32 -> 25, 0x64 -> 50, 0x0A -> 5.
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 0, 0), 0x40053219u);
    // Column 1 is the excluded right edge, so the neighbour keeps both its colour and its alpha.
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 1, 0), 0xFF0A6432u);

    // Each channel moves towards its own: red of the colour into byte 2, the
    // division towards zero (0 + 33 * 255 div 100 = 84, not 85).
    struct Tint {
        Cardinal pixel;
        TColor colour;
        // The share of the way each channel moves towards the colour: 0 would keep the pixel's
        // channel, 100 reaches the colour.
        int percent;
        // The top byte is the alpha passed to the call, 0x40, whatever alpha the pixel had. In the
        // third row blue goes 255 - 50 * 255 div 100 = 255 - 127 = 128, and green goes 0 + 127.
        Cardinal expected;
    } tints[] = {
        {0xFF000000u, 0x0000FF, 33, 0x40540000u},
        {0xFF000000u, 0xFF0000, 33, 0x40000054u},
        {0xFF0000FFu, 0x00FF00, 50, 0x40007F80u},
        {0xFF102030u, 0x102030, 100, 0x40302010u},
    };
    for (const Tint& t : tints) {
        bmp = Bitmap32(1, 1, t.pixel);
        TintRectToColor(bmp.get(), TRect(0, 0, 1, 1), t.colour, t.percent, 0x40);
        EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 0, 0), t.expected) << std::hex << t.pixel << " to " << t.colour;
    }

    bmp = Bitmap32(3, 5, 0x00FFFFFFu);
    // White with alpha 1 is the nearest miss: it differs from the cleared value in the alpha byte
    // alone, so it shows that the whole pixel is compared and not just its colour.
    SetBitmap32Pixel(bmp.get(), 1, 2, 0x01FFFFFFu);
    ClearTransparentWhite(bmp.get());
    EXPECT_EQ(CountPixels(bmp.get(), [](Cardinal p) { return p == 0; }), 14) << "all 15 pixels visited, one kept";

    // An unlimited right edge, as the window helpers pass it, is clipped.
    bmp = Bitmap32(4, 2, 0x00FF00FFu);
    // The last column gets a colour of its own, so the next call shows both that it reaches the
    // bitmap's edge and that it leaves the key pixels before it alone.
    SetBitmap32Pixel(bmp.get(), 3, 0, 0x00123456u);
    SetBitmap32Alpha(bmp.get(), TRect(1, 0, INT_MAX, 1), 0xFF, 0x00FF00FFu);
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 3, 0), 0xFF123456u);
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 2, 0), 0x00FF00FFu) << "the key keeps its alpha";
    // No pixel here equals clNone, so nothing is exempt and the fuchsia pixels take the new alpha
    // too. The left edge of -3 is clipped to column 0, and row 0 lies above the area.
    SetBitmap32Alpha(bmp.get(), TRect(-3, 1, INT_MAX, INT_MAX), 0x7F, Cardinal(clNone));
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 0, 1), 0x7FFF00FFu);
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 0, 0), 0x00FF00FFu);
    SetBitmap32Alpha(bmp.get(), TRect(2, 0, 1, 2), 0x11, Cardinal(clNone));
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 1, 0), 0x00FF00FFu) << "negative width: nothing";
}

TEST(Premultiply, WithAndWithoutComposition)
{
    struct Case {
        bool composition;
        // Plain premultiplication is channel * alpha div 256: 250 * 255 div 256 = 249 (0xF9), and
        // at alpha 0x80 the channels 255, 128 and 64 become 127, 64 and 32. The alpha byte itself
        // is kept.
        Cardinal pixel, expected;
    } cases[] = {
        {false, 0xFFFAFAFAu, 0xFFF4F4F4u}, // near-white stops at 244
        {true, 0xFFFAFAFAu, 0xFFF9F9F9u},
        {false, 0xFFFAFA0Au, 0xFFF9F909u}, // blue below 245: plain premultiplication
        {false, 0x80FF8040u, 0x807F4020u},
        {true, 0x00FFFFFFu, 0u},           // empty white becomes 0
        {false, 0x00FFFFFFu, 0u},
        {false, 0x01FFFFFFu, 0x01000000u},
    };
    for (const Case& c : cases) {
        // Built inside the loop so that each case sets the probe afresh and resets it before the
        // next one starts.
        CompositionScope scope(c.composition);
        // Checks the precondition first: were the probe not obeyed, the expected values below
        // would belong to the other mode.
        ASSERT_EQ(IsAeroEnabled(), c.composition);
        auto bmp = Bitmap32(2, 2, c.pixel);
        PremultiplyBitmap32(bmp.get());
        EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 1, 1), c.expected) << std::hex << c.pixel << " " << c.composition;
    }
    auto bmp = Bitmap32(3, 3, 0x80FFFFFFu);
    // The area left after clipping is columns 1 and 2 of rows 0 and 1. The two later checks sit
    // just outside it, one to the left and one below.
    PremultiplyBitmap32Rect(bmp.get(), TRect(1, -1, INT_MAX, 2));
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 2, 1), 0x807F7F7Fu) << "clipped, not refused";
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 0, 1), 0x80FFFFFFu);
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 2, 2), 0x80FFFFFFu);
}

TEST(AlphaFromCorner, OnlyWithoutAlpha)
{
    auto bmp = Bitmap32(3, 2, 0x00102030u);
    // In a bitmap two rows high, (0, 1) is the bottom-left pixel, the one whose colour is taken as
    // transparent. The second fuchsia pixel shows that the colour counts, not the position.
    SetBitmap32Pixel(bmp.get(), 0, 1, 0x00FF00FFu);
    SetBitmap32Pixel(bmp.get(), 2, 0, 0x00FF00FFu);
    MakeAlphaFromCorner(bmp.get());
    // Every other colour turns opaque, since a bitmap with alpha 0 throughout carries no
    // transparency of its own.
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 1, 1), 0xFF102030u);
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 2, 0), 0x00FF00FFu) << "the bottom-left colour stays transparent";

    auto touched = Bitmap32(3, 2, 0x00102030u);
    // A single alpha that is not zero marks the bitmap as having real alpha, which must not be
    // overwritten.
    SetBitmap32Pixel(touched.get(), 1, 0, 0x01102030u);
    MakeAlphaFromCorner(touched.get());
    EXPECT_EQ(GetBitmap32Pixel(touched.get(), 0, 0), 0x00102030u) << "one pixel of alpha 1 leaves it alone";
}

TEST(AlphaIcon, DrawsByItsAlphaAndLeavesNoObject)
{
    auto bmp = Bitmap32(4, 4, 0);
    // Columns 0 and 1 become opaque red while columns 2 and 3 keep alpha 0, so one drawing shows
    // both halves of the icon's behaviour.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            SetBitmap32Pixel(bmp.get(), x, y, 0xFFFF0000u);
    auto target = Bitmap32(4, 4, 0xFFFFFFFFu);
    // Both handles are fetched before the count is taken, so any GDI object made on the way to
    // them is not mistaken for one left behind by the icon.
    HDC targetDC = target->GetCanvas()->GetHandle();
    bmp->GetHandle();
    const DWORD gdiBefore = testing_support::GdiObjectCount();
    HICON icon = CreateIconFromAlphaBitmap(bmp.get());
    ASSERT_NE(icon, nullptr);
    DrawIconEx(targetDC, 0, 0, icon, 4, 4, 0, nullptr, DI_NORMAL);
    // GDI may queue drawing calls, and the pixels are read straight from memory below, so the
    // queue must be emptied first.
    GdiFlush();
    DestroyIcon(icon);
    EXPECT_EQ(testing_support::GdiObjectCount(), gdiBefore);
    // The alpha byte is masked off because only the colour that was drawn matters here.
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 3, 3) & 0xFFFFFF, 0xFFFFFFu);
    // A bitmap without pixels gives no icon, so callers must be ready for a null handle.
    TOwned<TBitmap> empty(MakeBitmap32(0, 0));
    EXPECT_EQ(CreateIconFromAlphaBitmap(empty.get()), nullptr);
}

TEST(FuchsiaKeyCopy, KeysFromTheTargetOrASkinCornerWithinBounds)
{
    auto source = Bitmap32(4, 1, 0xAABBCCDDu);
    auto target = Bitmap32(3, 1, 0xFFFF00FFu);
    SetBitmap32Pixel(target.get(), 1, 0, 0x80123456u);
    // With index -1 and no manager, the target serves as its own key: its alpha is cleared, then
    // pixels equal to fuchsia take the source pixel, alpha included.
    CopyPixelsByFuchsiaKey(target.get(), source.get(), TRect(0, 0, 3, 1), TPoint(0, 0), -1, nullptr, 0);
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 0, 0), 0xAABBCCDDu) << "fuchsia once its alpha is cleared";
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 1, 0), 0x00123456u) << "alpha cleared, not a key";

    // Key image 8 x 4 with right and bottom margins of 4 and 2: each corner
    // marks a different column of the four copied.
    TOwned<TsSkinManager> manager(New<TsSkinManager>(nullptr));
    auto keys = Bitmap32(8, 4, 0xFF000000u);
    // Counted from its corner's origin, each key pixel lies in another column: (0, 0) from (0, 0)
    // is column 0, (5, 0) from (4, 0) is 1, (2, 2) from (0, 2) is 2 and (7, 2) from (4, 2) is 3.
    for (auto [x, y] : {std::pair{0, 0}, {5, 0}, {2, 2}, {7, 2}})
        SetBitmap32Pixel(keys.get(), x, y, 0xFFFF00FFu);
    // The key image is an external file's bitmap: the manager owns it.
    manager->ExtArray.push_back({keys.release(), L"KEYS.BMP", 0});
    TsMaskData image;
    // The entry only points at the bitmap, which was handed to ExtArray just before and so must
    // stay there as long as the entry is used.
    image.Bmp = manager->ExtArray.back().Bmp;
    image.R = TRect(0, 0, 8, 4);
    image.Width = 8;
    image.Height = 4;
    image.WR = 4;
    image.WB = 2;
    manager->ma.push_back(image);
    // The right corners start at x = 8 - WR = 4 and the bottom ones at y = 4 - WB = 2. Corner 0
    // gives the same result as 13.
    for (auto [corner, column] : {std::pair{13, 0}, {0, 0}, {14, 1}, {16, 2}, {17, 3}}) {
        // A zeroed target has no fuchsia of its own, so any pixel copied must come from the skin's
        // key image.
        target = Bitmap32(4, 1, 0);
        CopyPixelsByFuchsiaKey(target.get(), source.get(), TRect(0, 0, 4, 1), TPoint(0, 0), 0, manager.get(), corner);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(GetBitmap32Pixel(target.get(), x, 0), x == column ? 0xAABBCCDDu : 0u)
                << "corner " << corner << ", column " << x;
    }

    // Areas reaching past the target, the source and the key image, and a
    // bad index, copy what lies inside or nothing.
    DefaultManager = manager.get();
    target = Bitmap32(4, 1, 0);
    // Corner 14 has its key in column 1, which falls on target column -2 + 1 = -1 and is clipped
    // away. The key columns that do meet the target are black.
    CopyPixelsByFuchsiaKey(target.get(), source.get(), TRect(-2, 0, 40, 5), TPoint(2, 0), 0, nullptr, 14);
    // The global must be cleared before the local manager goes out of scope, or it would be left
    // pointing at a freed object.
    DefaultManager = nullptr;
    EXPECT_EQ(CountPixels(target.get(), [](Cardinal p) { return p != 0; }), 0) << "only columns left of the target";
    target = Bitmap32(4, 1, 0);
    CopyPixelsByFuchsiaKey(target.get(), source.get(), TRect(2, 0, 40, 5), TPoint(0, 0), 0, manager.get(), 17);
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 2, 0), 0u) << "key column 4 + 0 is not fuchsia";
    // This rectangle runs past the 8 x 4 key bitmap: corner 17 starts at (6 + 4, 3 + 2) = (10, 5),
    // where there is no pixel to read.
    image.R = TRect(6, 3, 14, 7);
    manager->ma.push_back(image);
    CopyPixelsByFuchsiaKey(target.get(), source.get(), TRect(0, 0, 4, 1), TPoint(0, 0), 1, manager.get(), 17);
    // The list holds two entries, so 7 is past its end. The next call tries a negative index other
    // than -1, and the last one a source offset of 9 in a bitmap 4 wide.
    CopyPixelsByFuchsiaKey(target.get(), source.get(), TRect(0, 0, 4, 1), TPoint(0, 0), 7, manager.get(), 13);
    CopyPixelsByFuchsiaKey(target.get(), source.get(), TRect(0, 0, 4, 1), TPoint(0, 0), -5, manager.get(), 13);
    CopyPixelsByFuchsiaKey(target.get(), source.get(), TRect(0, 0, 4, 1), TPoint(9, 0), -1, manager.get(), 13);
    // The target is not renewed between these calls, so this one count covers all five since it
    // was last created.
    EXPECT_EQ(CountPixels(target.get(), [](Cardinal p) { return p != 0; }), 0);
}

TEST(TextOnBitmap, CoverageAndSkinColours)
{
    auto bmp = Bitmap32(40, 20, 0);
    // This font is assigned to the later bitmaps, so every drawing in the test uses the same size
    // and weight.
    bmp->GetCanvas()->GetFont()->SetSize(12);
    bmp->GetCanvas()->GetFont()->SetStyle(TFontStyles{fsBold});
    const UINT format = DT_LEFT | DT_TOP | DT_SINGLELINE;
    DrawTextOnBitmap32(bmp.get(), L"WW", true, TRect(0, 0, 40, 20), format, 0x0000FF);
    EXPECT_GT(CountPixels(bmp.get(), [](Cardinal p) { return p == 0xFEFC0000u; }), 0)
        << "full coverage: alpha 254, red 252";
    // Red text on an empty bitmap may be weak at its edges but must not have more blue than red,
    // as it would if the colour's bytes were swapped.
    EXPECT_EQ(CountPixels(bmp.get(), [](Cardinal p) { return p != 0 && ((p >> 16 & 0xFF) < (p & 0xFF)); }), 0);
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 39, 19), 0u);

    auto plain = Bitmap32(40, 20, 0x00FFFFFFu);
    plain->GetCanvas()->GetFont()->Assign(bmp->GetCanvas()->GetFont());
    DrawTextOnBitmap32(plain.get(), "WW", false, TRect(-4, -2, 36, 18), format, 0x0000FF, true);
    EXPECT_GT(CountPixels(plain.get(), [](Cardinal p) { return p == 0xFFFF0000u; }), 0) << "8-bit text, opaque";
    // The rectangle ends at column 36 and row 18, so the far corner keeps its white with alpha 0.
    EXPECT_EQ(GetBitmap32Pixel(plain.get(), 39, 19), 0x00FFFFFFu);

    // A section whose text is blue; a red contour on the left only when given.
    TOwned<TsSkinManager> manager(New<TsSkinManager>(nullptr));
    manager->gd.resize(1);
    // In a TColor blue is the high byte, so this is blue text, and the contour colour 0x0000FF
    // below is red.
    manager->gd[0].Props[0].FontColor.Color = 0xFF0000;
    // The gap between 128 and 64 leaves out faint edge pixels and mixtures of the two colours,
    // which would blur the extents measured later.
    auto reddish = [](Cardinal p) { return (p >> 16 & 0xFF) > 128 && (p & 0xFF) < 64; };
    auto bluish = [](Cardinal p) { return (p & 0xFF) > 128 && (p >> 16 & 0xFF) < 64; };
    // A contour colour of -1 means that side has none.
    for (TColor left : {TColor(-1), TColor(0x0000FF)}) {
        manager->gd[0].Props[0].FontColor.Left = left;
        auto text = Bitmap32(40, 20, 0);
        text->GetCanvas()->GetFont()->Assign(bmp->GetCanvas()->GetFont());
        DrawSkinTextOnBitmap32(text.get(), L"II", true, TRect(4, 0, 40, 20), format, 0, 0, manager.get());
        EXPECT_GT(CountPixels(text.get(), bluish), 0);
        EXPECT_EQ(CountPixels(text.get(), reddish) > 0, left != -1) << "contour " << left;
    }
    // Each contour lies one pixel out on its own side, and only in alpha mode.
    struct Contour {
        // A pointer to the member lets one loop set whichever side the case names.
        TColor TsFontColor::*side;
        bool alpha;
        // The expected shift of the contour against the text, one pixel on a single axis, or zero
        // where no contour is drawn.
        int dx, dy;
    } contours[] = {
        {&TsFontColor::Left, true, -1, 0},  {&TsFontColor::Top, true, 0, -1},   {&TsFontColor::Right, true, 1, 0},
        {&TsFontColor::Bottom, true, 0, 1}, {&TsFontColor::Left, false, 0, 0}, {&TsFontColor::Bottom, false, 0, 0},
    };
    for (const Contour& c : contours) {
        TsFontColor& colours = manager->gd[0].Props[0].FontColor;
        // Clearing all four sides first keeps the contour of the previous case from showing in
        // this one.
        colours.Left = colours.Top = colours.Right = colours.Bottom = -1;
        colours.*c.side = 0x0000FF;
        auto text = Bitmap32(40, 20, 0);
        text->GetCanvas()->GetFont()->Assign(bmp->GetCanvas()->GetFont());
        DrawSkinTextOnBitmap32(text.get(), L"II", c.alpha, TRect(4, 2, 40, 20), format, 0, 0, manager.get());
        // The extent of the pixels of each colour.
        TRect blue(INT_MAX, INT_MAX, INT_MIN, INT_MIN), red = blue;
        // Both extents start inverted, with left at INT_MAX and right at INT_MIN, so a colour that
        // is never met ends with left greater than right.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) {
                const Cardinal p = GetBitmap32Pixel(text.get(), x, y);
                TRect* r = bluish(p) ? &blue : reddish(p) ? &red : nullptr;
                if (r)
                    *r = TRect(std::min<LONG>(r->left, x), std::min<LONG>(r->top, y), std::max<LONG>(r->right, x),
                               std::max<LONG>(r->bottom, y));
            }
        SCOPED_TRACE(testing::Message() << "contour " << c.dx << "," << c.dy << (c.alpha ? " alpha" : " plain"));
        // Without blue pixels the comparisons below would be made against the inverted starting
        // values and mean nothing.
        ASSERT_LE(blue.left, blue.right);
        if (!c.alpha) {
            EXPECT_GT(red.left, red.right) << "no contour";
            continue;
        }
        ASSERT_LE(red.left, red.right);
        // Out by one on the contour's side; elsewhere the text covers it.
        if (c.dx < 0)
            EXPECT_EQ(red.left, blue.left - 1);
        else
            EXPECT_GE(red.left, blue.left);
        // The extents hold the positions of real pixels. If the blue ends at column 20, a right
        // contour must end at 21, while any other contour may not reach past 20.
        if (c.dx > 0)
            EXPECT_EQ(red.right, blue.right + 1);
        else
            EXPECT_LE(red.right, blue.right);
        if (c.dy < 0)
            EXPECT_EQ(red.top, blue.top - 1);
        else
            EXPECT_GE(red.top, blue.top);
        // The same rule downwards; with a bottom contour, the lowest red row is one below the
        // lowest blue row.
        if (c.dy > 0)
            EXPECT_EQ(red.bottom, blue.bottom + 1);
        else
            EXPECT_LE(red.bottom, blue.bottom);
    }
    // The last case leaves the bottom contour set, so it is switched off before section 0 is used
    // again.
    manager->gd[0].Props[0].FontColor.Left = -1;
    manager->gd[0].Props[0].FontColor.Bottom = -1;

    auto fallback = Bitmap32(40, 20, 0);
    fallback->GetCanvas()->GetFont()->Assign(bmp->GetCanvas()->GetFont());
    fallback->GetCanvas()->GetFont()->SetColor(0x0000FF);
    // The manager has one section, so index 5 names none, and the red set on the canvas must be
    // used instead of the blue of section 0.
    DrawSkinTextOnBitmap32(fallback.get(), L"II", true, TRect(0, 0, 40, 20), format, 5, 0, manager.get());
    EXPECT_GT(CountPixels(fallback.get(), reddish), 0) << "invalid section: the canvas font's colour";
    auto untouched = Bitmap32(4, 4, 0);
    DrawSkinTextOnBitmap32(untouched.get(), L"", true, TRect(0, 0, 4, 4), format, 0, 0, manager.get());
    // Left and right are both 2, so the rectangle has no width; together with the empty string
    // this covers both ways of having nothing to draw.
    DrawSkinTextOnBitmap32(untouched.get(), L"I", true, TRect(2, 2, 2, 4), format, 0, 0, manager.get());
    EXPECT_EQ(CountPixels(untouched.get(), [](Cardinal p) { return p != 0; }), 0);
}

TEST(DisabledLook, DesaturatesAndBlendsWithTheBackground)
{
    auto bmp = Bitmap32(2, 1, 0xFFFF0000u);
    SetBitmap32Pixel(bmp.get(), 1, 0, 0x00FF00FFu);
    // The setting is global, so its value is kept and put back right after the call; the second
    // half of the test relies on it.
    const int saturation = DisabledSaturation;
    DisabledSaturation = -100;
    ApplyControlBitmapEffects(bmp.get(), 2, nullptr, TCacheInfo(), TPoint());
    DisabledSaturation = saturation;
    const Cardinal grey = GetBitmap32Pixel(bmp.get(), 0, 0);
    // Equal channels are what full desaturation means, so the test does not fix which grey comes
    // out.
    EXPECT_TRUE((grey & 0xFF) == (grey >> 8 & 0xFF) && (grey & 0xFF) == (grey >> 16 & 0xFF)) << std::hex << grey;

    bmp = Bitmap32(2, 1, 0xFFFF0000u);
    SetBitmap32Pixel(bmp.get(), 1, 0, 0x00FF00FFu);
    ApplyControlBitmapEffects(bmp.get(), 2, nullptr, TCacheInfo(), TPoint());
    const Cardinal pale = GetBitmap32Pixel(bmp.get(), 0, 0);
    // Pure red has no blue, so a blue above zero proves that the colour was moved towards grey.
    EXPECT_GT(pale & 0xFF, 0u) << "less saturated";
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 1, 0), 0x00FF00FFu) << "fuchsia kept";

    // The parent's image at the control's place, fuchsia background skipped.
    auto background = Bitmap32(4, 1, 0xFF000000u);
    // Bitmap column 1 lies over background column 1 + 1 + 1 = 3: its own position, the cache
    // offset and the control's place. Column 0 lies over the black column 2.
    SetBitmap32Pixel(background.get(), 3, 0, 0x00FF00FFu);
    bmp = Bitmap32(2, 1, 0xFFFFFFFFu);
    ApplyControlBitmapEffects(bmp.get(), 1, nullptr, MakeCacheInfo(background.get(), 1, 0), TPoint(1, 0));
    // ((255 - 100) * 0 + 100 * 255) >> 8 = 99; alpha (155 * 255 + 100 * 255) >> 8 = 254.
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 0, 0), 0xFE636363u);
    // Over a fuchsia background pixel there is nothing to blend with, so the white stays as it
    // was, alpha included.
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 1, 0), 0xFFFFFFFFu);

    TCacheInfo plain;
    // Only a fill colour is given here, so there is no parent image to look up. In this path the
    // alpha stays 255, where blending with an image gave 254.
    plain.FillColor = clBlack;
    bmp = Bitmap32(2, 2, 0xFFFFFFFFu);
    ApplyControlBitmapEffects(bmp.get(), 1, nullptr, plain, TPoint());
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 1, 1), 0xFF636363u) << "255 * 100 div 256";
    TOwned<TWinControl> control(New<TWinControl>(nullptr));
    // With neither image nor fill colour the control's own colour is the last source: 255 * 155
    // div 256 = 154, which is 0x9A in the red byte.
    control->SetColor(clRed);
    bmp = Bitmap32(1, 1, 0xFF000000u);
    ApplyControlBitmapEffects(bmp.get(), 1, control.get(), TCacheInfo(), TPoint());
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 0, 0), 0xFF9A0000u) << "no fill colour: the control's, 255 * 155 div 256";
}

} // namespace
