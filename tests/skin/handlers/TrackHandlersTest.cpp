// Track bars and up-down controls painted by their handlers with the
// "Values", "ValuesPlain" and "ValuesCorners" test skins: the channel narrowed to its
// image, ticks where the rounding puts them (images or bevels), the thumb
// unscaled, mirrored and pressed, disabled blending; up-down halves by
// rows, hot and pressed halves following the cursor, glyph and drawn
// arrows, horizontal controls, keyed border corners by direction, and a
// class-library up-down keeping its section while it paints.
#include <algorithm>
#include <cmath>
#include <commctrl.h>
#include "UpDown.h"
#include "ValueHandlersScene.h"
#include "acTrackHandlers.h"
#include "sSkinManager.h"

using namespace value_scene;

namespace {

// Each test builds a scene for one skin, puts a real common control with its handler on the
// scene's host window, paints it into a bitmap and compares single pixels with known skin colours.
// The track-bar tests take their sample points from the handler's own channel and thumb
// rectangles, while the up-down tests use fixed window sizes, so their coordinates are literal.
// Window and handler are paired in a small struct that sets up and tears down both. The last test
// instead creates its handler through the factory and has to unhook it by hand. The cursor
// position and the paint counter are shared state, so the tests that touch them set them first.
const COLORREF Body = Rgb(0x608040), BodyPressed = Rgb(0x608050), Channel = Rgb(0xC02000);
const COLORREF Thumb = Rgb(0x2000C0), ThumbPressed = Rgb(0x2000D0), VThumb = Rgb(0x20C000);
const COLORREF Tick = Rgb(0xE0E000), VTick = Rgb(0xE000E0);

// The window classes must be registered before a window of them can be created. Repeated calls do
// no harm, so each control's constructor simply calls this again.
void InitControls()
{
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&icc);
}

// Wnd is declared before Handler, so the window exists when the handler is attached and is still
// there when the handler is destroyed. Keep this order.
struct TTrack {
    THostScene& Scene;
    TBareWnd Wnd;
    THooked<TacTrackWnd> Handler;
    // The comma expression runs InitControls while the class-name argument is evaluated, which is
    // before the window is created.
    TTrack(THostScene& AScene, DWORD Style, int W, int H, int ThumbLength = 0)
        : Scene(AScene), Wnd((InitControls(), TRACKBAR_CLASSW), L"", Style, 0, AScene.HostWnd(), 10, 10, W, H),
          Handler(Wnd.Wnd, nullptr, AScene.manager.get())
    {
        // A range of 0 to 4 gives five automatic ticks, the count the tick tests pass to
        // TrackTickPositions.
        SendMessageW(Wnd.Wnd, TBM_SETRANGE, TRUE, MAKELPARAM(0, 4));
        // The control obeys this message only with TBS_FIXEDLENGTH, so callers that pass a length
        // set that style too.
        if (ThumbLength)
            SendMessageW(Wnd.Wnd, TBM_SETTHUMBLENGTH, ThumbLength, 0);
        // The middle position keeps the thumb away from both ends, leaving free channel beside it
        // to sample.
        SendMessageW(Wnd.Wnd, TBM_SETPOS, TRUE, 2);
    }
    TRect ThumbRect() const { return Handler->ThumbRect(); }
    TRect ChannelRect() const { return Handler->ChannelRect(); }
};

// Nearer to A than to B on the sum of the channels.
bool NearerTo(COLORREF P, COLORREF A, COLORREF B)
{
    // The channel values are bytes promoted to int, so the differences may go negative before abs.
    auto d = [](COLORREF X, COLORREF Y) {
        return std::abs(GetRValue(X) - GetRValue(Y)) + std::abs(GetGValue(X) - GetGValue(Y)) +
               std::abs(GetBValue(X) - GetBValue(Y));
    };
    // A tie counts as not nearer, so the result is false at equal distance.
    return d(P, A) < d(P, B);
}

// Both ends are excluded and may come in either order. An unblended colour, equal to one of the
// ends, therefore fails.
bool Between(int V, int A, int B)
{
    return V > std::min(A, B) && V < std::max(A, B);
}

} // namespace

// The first tick stands half a thumb into the channel and the rest share Length - Thumb. For {5,
// 10, 110, 10} the step is (110 - 10) / 4 = 25 and the first tick is 10 + 5 = 15. For {5, 0, 16,
// 10} the step is 1.5, so 6.5 becomes 6 and 9.5 becomes 10.
TEST(TrackTicks, PositionsFollowTheRounding)
{
    struct TCase {
        int Count, Start, Length, Thumb;
        std::vector<int> Expected;
        double Step;
    };
    const TCase cases[] = {
        {5, 10, 110, 10, {15, 40, 65, 90, 115}, 25.0},
        // Halves go to the even neighbour.
        {3, 0, 13, 10, {5, 6, 8}, 1.5},
        {5, 0, 16, 10, {5, 6, 8, 10, 11}, 1.5},
        {2, 3, 20, 6, {6, 20}, 14.0},
        // One tick: at the channel start, no division by zero ticks between.
        {1, 7, 50, 10, {12}, 0.0},
        {0, 7, 50, 10, {}, 0.0},
    };
    for (const TCase& c : cases) {
        // No case expects -1, so a step that was never written is noticed.
        double step = -1;
        EXPECT_EQ(TrackTickPositions(c.Count, c.Start, c.Length, c.Thumb, step), c.Expected) << c.Count;
        // With no ticks only the empty list is checked; the step is left open.
        if (c.Count > 0)
            EXPECT_DOUBLE_EQ(step, c.Step) << c.Count;
    }
}

TEST(TrackHandler, ChannelIsNarrowedToItsImage)
{
    THostScene scene("Values");
    TTrack t(scene, TBS_AUTOTICKS | TBS_NOTICKS, 200, 40);
    TOwned<TBitmap> shot = Painted(t.Wnd.Wnd);
    // The extra 1 in the row computed below rounds an odd remainder up: a channel 8 high gives (8
    // - 3 + 1) / 2 = 3, one 7 high gives 2.
    const TRect c = t.ChannelRect();
    const TRect thumb = t.ThumbRect();
    // A three-pixel channel centred in the control's own.
    const int top = c.top + (c.Height() - 3 + 1) / 2;
    // Ten pixels right of the thumb, so that the bare channel is sampled and not the thumb over
    // it.
    const int x = thumb.right + 10;
    EXPECT_EQ(PixelAt(shot.get(), x, top), Channel);
    EXPECT_EQ(PixelAt(shot.get(), x, top + 1), Channel);
    EXPECT_EQ(PixelAt(shot.get(), x, top - 1), Body);
    EXPECT_EQ(PixelAt(shot.get(), x, c.top + 1 + c.Height()), Body);
    EXPECT_EQ(PixelAt(shot.get(), 1, 1), Body);
}

TEST(TrackHandler, TickImagesStandAtTheRoundedPositions)
{
    THostScene scene("Values");
    // Zero is the default side, below the channel; TBS_BOTH adds the ticks above to those below.
    for (DWORD side : {0ul, static_cast<DWORD>(TBS_TOP), static_cast<DWORD>(TBS_BOTH)}) {
        TTrack t(scene, TBS_AUTOTICKS | side, 200, 44);
        TOwned<TBitmap> shot = Painted(t.Wnd.Wnd);
        const TRect c = t.ChannelRect(), thumb = t.ThumbRect();
        double step = 0;
        const std::vector<int> xs = TrackTickPositions(5, c.left, c.Width(), thumb.Width(), step);
        // The positions are computed for five ticks, so the control must really have five or the
        // pixel checks would look in the wrong places.
        ASSERT_EQ(static_cast<int>(xs.size()), static_cast<int>(SendMessageW(t.Wnd.Wnd, TBM_GETNUMTICS, 0, 0)));
        // How far the thumb sticks out past the channel, plus a gap of 2. A thumb 20 high on a
        // channel 8 high puts the ticks 6 + 2 = 8 pixels from the channel's edge.
        const int d = (thumb.Height() - c.Height()) / 2 + 2;
        for (int x : xs) {
            // The image (2 x 4) ends at the tick's position.
            const bool below = side != TBS_TOP, above = side != 0;
            if (below) {
                // The image covers columns x - 2 and x - 1, so x - 1 is its last column and x is
                // already outside.
                EXPECT_EQ(PixelAt(shot.get(), x - 1, c.bottom + d + 1), Tick) << side << " below " << x;
                EXPECT_NE(PixelAt(shot.get(), x, c.bottom + d + 1), Tick) << side << " below " << x;
            }
            // Above the channel the four rows run from c.top - d - 4 to c.top - d - 1, and the
            // third of them is sampled.
            if (above)
                EXPECT_EQ(PixelAt(shot.get(), x - 2, c.top - d - 4 + 2), Tick) << side << " above " << x;
            else
                EXPECT_NE(PixelAt(shot.get(), x - 2, c.top - d - 4 + 2), Tick) << side << " above " << x;
        }
    }
}

TEST(TrackHandler, VerticalTickImagesStandOnTheirSide)
{
    THostScene scene("Values");
    TTrack t(scene, TBS_AUTOTICKS | TBS_VERT | TBS_BOTH, 44, 180);
    TOwned<TBitmap> shot = Painted(t.Wnd.Wnd);
    const TRect c = t.ChannelRect(), thumb = t.ThumbRect();
    double step = 0;
    // The axes are swapped: the distance now comes from the widths, and the image lies 4 wide and
    // 2 high, ending at y. Rows y - 1 and y - 2 are both inside it.
    const int d = (thumb.Width() - c.Width()) / 2 + 2;
    for (int y : TrackTickPositions(5, c.top, c.Height(), thumb.Height(), step)) {
        EXPECT_EQ(PixelAt(shot.get(), c.right + d + 1, y - 1), VTick) << y;
        EXPECT_EQ(PixelAt(shot.get(), c.left - d - 4 + 1, y - 2), VTick) << y;
    }
}

TEST(TrackHandler, TicksWithoutImagesAreBevelled)
{
    THostScene scene("ValuesPlain");
    TTrack t(scene, TBS_AUTOTICKS, 200, 44);
    TOwned<TBitmap> shot = Painted(t.Wnd.Wnd);
    const TRect c = t.ChannelRect(), thumb = t.ThumbRect();
    double step = 0;
    const int d = (thumb.Height() - c.Height()) / 2 + 2;
    const int y = c.bottom + d;
    for (int x : TrackTickPositions(5, c.left, c.Width(), thumb.Width(), step)) {
        // The light line stands in the tick's own column and the shadow in the next one. The
        // shadow is read from the system because it depends on the desktop's colours.
        EXPECT_EQ(PixelAt(shot.get(), x, y + 1), RGB(255, 255, 255)) << x;
        EXPECT_EQ(PixelAt(shot.get(), x + 1, y + 2), GetSysColor(COLOR_BTNSHADOW)) << x;
    }
}

TEST(TrackHandler, A23PixelThumbTakesItsImageUnscaled)
{
    THostScene scene("Values");
    TTrack t(scene, TBS_AUTOTICKS | TBS_NOTICKS | TBS_FIXEDLENGTH, 200, 40, 23);
    const TRect thumb = t.ThumbRect();
    // The offset of 3 used below is (23 - 17) / 2, so it holds only if the control accepted the
    // requested length.
    ASSERT_EQ(thumb.Height(), 23);
    TOwned<TBitmap> shot = Painted(t.Wnd.Wnd);
    // The 11 x 17 image centred: three rows of background above it.
    const int x = thumb.left + (thumb.Width() - 11) / 2, y = thumb.top + 3;
    EXPECT_EQ(PixelAt(shot.get(), x + 5, y + 8), Thumb);
    // Row 16 is the image's last and row 17 the first below it; a stretched image would fail one
    // of these checks.
    EXPECT_EQ(PixelAt(shot.get(), x + 5, y + 16), Thumb);
    EXPECT_NE(PixelAt(shot.get(), x + 5, y + 17), Thumb);
    EXPECT_NE(PixelAt(shot.get(), x + 5, y - 1), Thumb);
    // The keyed corner shows what lies under the thumb.
    EXPECT_NE(PixelAt(shot.get(), x + 1, y + 1), Thumb);
    // Same row as the keyed pixel but in the middle column, which shows that only the corner is
    // transparent and not the whole row.
    EXPECT_EQ(PixelAt(shot.get(), x + 5, y + 1), Thumb);
}

TEST(TrackHandler, ThumbIsMirroredForTicksOnTopOrLeft)
{
    struct TCase {
        DWORD Style;
        bool KeyTop, KeyLeft;   // where the keyed corner shows
        COLORREF Colour;
    };
    // TBS_LEFT and TBS_TOP share one value, so TBS_VERT decides whether the mirroring is across or
    // down.
    const TCase cases[] = {
        {0, true, true, Thumb},
        {TBS_TOP, false, true, Thumb},
        {TBS_VERT, true, true, VThumb},
        {TBS_VERT | TBS_LEFT, true, false, VThumb},
    };
    THostScene scene("Values");
    for (const TCase& c : cases) {
        const bool vertical = (c.Style & TBS_VERT) != 0;
        TTrack t(scene, TBS_AUTOTICKS | TBS_FIXEDLENGTH | c.Style, vertical ? 50 : 200, vertical ? 200 : 50, 17);
        const TRect r = t.ThumbRect();
        TOwned<TBitmap> shot = Painted(t.Wnd.Wnd);
        const int w = vertical ? 17 : 11, h = vertical ? 11 : 17;
        // Points in the middle of the keyed 4 x 4 corner and of the opposite
        // one, in the thumb's scale.
        auto at = [&](int ix, int iy) {
            // This maps the centre of image pixel (ix, iy) into the real thumb rectangle. With w =
            // 11 and ix = 1, a thumb 11 wide gives 3 * 11 / 22 = 1 and one 22 wide gives 3.
            return PixelAt(shot.get(), r.left + (2 * ix + 1) * r.Width() / (2 * w),
                           r.top + (2 * iy + 1) * r.Height() / (2 * h));
        };
        // Index 1 or size - 2 lies inside a 4-pixel corner at either end: for w = 11, column 9
        // falls within 7 to 10.
        const int keyX = c.KeyLeft ? 1 : w - 2, keyY = c.KeyTop ? 1 : h - 2;
        const int otherY = c.KeyTop ? h - 2 : 1;
        const COLORREF key = at(keyX, keyY), other = at(keyX, otherY);
        // Colours are compared by nearness because a scaled thumb need not keep exact ones. The
        // keyed corner and its two neighbours are checked, so a flip along the wrong axis or a
        // missing one fails.
        EXPECT_FALSE(NearerTo(key, c.Colour, Body)) << c.Style;
        EXPECT_TRUE(NearerTo(other, c.Colour, Body)) << c.Style;
        const int otherX = c.KeyLeft ? w - 2 : 1;
        EXPECT_TRUE(NearerTo(at(otherX, keyY), c.Colour, Body)) << c.Style;
    }
}

TEST(TrackHandler, APressedThumbTakesItsPressedImage)
{
    THostScene scene("Values");
    TTrack t(scene, TBS_AUTOTICKS | TBS_NOTICKS | TBS_FIXEDLENGTH, 200, 40, 23);
    const TRect thumb = t.ThumbRect();
    const int x = thumb.left + (thumb.Width() - 11) / 2 + 5, y = thumb.top + 3 + 8;
    EXPECT_EQ(PixelAt(Painted(t.Wnd.Wnd).get(), x, y), Thumb);
    // The point is the centre of the thumb's image, so the control starts a drag and stays pressed
    // until the button-up message. The picture has to be taken between the two.
    SendMessageW(t.Wnd.Wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    TOwned<TBitmap> pressed = Painted(t.Wnd.Wnd);
    SendMessageW(t.Wnd.Wnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    EXPECT_EQ(PixelAt(pressed.get(), x, y), ThumbPressed);
    EXPECT_EQ(PixelAt(pressed.get(), 1, 1), BodyPressed);
    EXPECT_EQ(PixelAt(Painted(t.Wnd.Wnd).get(), x, y), Thumb);
}

TEST(TrackHandler, ADisabledTrackBarIsBlendedWithTheParent)
{
    THostScene scene("Values");
    TTrack t(scene, TBS_AUTOTICKS | TBS_NOTICKS, 200, 40);
    EnableWindow(t.Wnd.Wnd, FALSE);
    const COLORREF p = PixelAt(Painted(t.Wnd.Wnd).get(), 1, 1);
    // The ends are the body's red and green and the parent's, 0x60 with 0x30 and 0x80 with 0x40.
    // An even mix would give 0x48 and 0x60.
    EXPECT_TRUE(Between(GetRValue(p), 0x60, 0x30)) << std::hex << p;
    EXPECT_TRUE(Between(GetGValue(p), 0x80, 0x40)) << std::hex << p;
}

// ---------------------------------------------------------------------------
// Up-down controls.

namespace {

// The index is the button's state: 0 normal, 1 hot, 2 pressed.
const COLORREF Up[3] = {Rgb(0xB00000), Rgb(0xB00010), Rgb(0xB00020)};
const COLORREF Down[3] = {Rgb(0x00B000), Rgb(0x00B010), Rgb(0x00B020)};
const COLORREF UpGlyph[3] = {Rgb(0xE01010), Rgb(0xE01020), Rgb(0xE01030)};

// As in TTrack, the window is declared first so that it outlives its handler.
struct TSpin {
    TBareWnd Wnd;
    THooked<TacSpinWnd> Handler;
    TSpin(THostScene& Scene, DWORD Style, int W, int H)
        : Wnd((InitControls(), UPDOWN_CLASSW), L"", Style, 0, Scene.HostWnd(), 20, 20, W, H),
          Handler(Wnd.Wnd, nullptr, Scene.manager.get())
    {
    }
};

int PaintMessages = 0;
// Each message is passed on, so counting does not change how the control paints.
LRESULT CALLBACK CountPaints(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR, DWORD_PTR)
{
    if (Msg == WM_PAINT)
        ++PaintMessages;
    return DefSubclassProc(Wnd, Msg, WParam, LParam);
}

int SectionIndexOf(HWND Wnd)
{
    // The answer arrives in the second element. If nobody fills it in, -7 stays there, which
    // cannot match a section index of zero or more.
    Integer record[2] = {0, -7};
    SendWndRequest(Wnd, SKC_FILL_SKIN_INDEX, record);
    return record[1];
}

} // namespace

TEST(SpinHandler, A21PixelControlSplitsAtRowTen)
{
    THostScene scene("Values");
    TSpin s(scene, 0, 17, 21);
    TOwned<TBitmap> shot = Painted(s.Wnd.Wnd);
    // 21 / 2 = 10, so the upper half has rows 0 to 9 and the lower one rows 10 to 20. The first
    // and last row of each is sampled to pin the border between them.
    for (int y : {0, 9})
        EXPECT_EQ(PixelAt(shot.get(), 1, y), Up[0]) << y;
    for (int y : {10, 20})
        EXPECT_EQ(PixelAt(shot.get(), 1, y), Down[0]) << y;
    // The arrow glyphs centred in their halves.
    EXPECT_EQ(PixelAt(shot.get(), 8, 5), UpGlyph[0]);
    EXPECT_EQ(PixelAt(shot.get(), 8, 15), Rgb(0x10E010));
}

TEST(SpinHandler, KeyedBorderCornersShowTheButtonUpDownAndTheParentLeftRight)
{
    // The keyed top-left corner of the first button's border image: a
    // vertical control keeps the button's own colour there, a horizontal one
    // takes the parent's picture.
    THostScene scene("ValuesCorners");
    const struct {
        const char* Name;
        DWORD Style;
        int W, H;
        COLORREF Corner, Edge;
    } cases[] = {
        {"up-down", 0, 20, 30, Up[0], Rgb(0x30C0C0)},
        {"left-right", UDS_HORZ, 30, 20, Rgb(0x304050), Rgb(0x30C0C0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSpin s(scene, c.Style, c.W, c.H);
        TOwned<TBitmap> shot = Painted(s.Wnd.Wnd);
        EXPECT_EQ(PixelAt(shot.get(), 1, 1), c.Corner);
        // This pixel lies past the keyed corner. Without it the up-down case would also pass with
        // no border at all, since its corner shows the plain button colour.
        EXPECT_EQ(PixelAt(shot.get(), 5, 1), c.Edge) << "the border is drawn";
    }
}

TEST(SpinHandler, EachButtonTakesTheControlsColourEffectsOnce)
{
    // A hue offset of 120 turns each button's colour by a third of the
    // circle, once (a second turn would show 240); a saturation of -255
    // leaves grey.
    THostScene scene("Values");
    // The usual hue in degrees: 0xB00000 gives 0 and 0x00B000 gives 120. A grey has d = 0 and no
    // hue, so callers must rule it out first.
    auto hue = [](COLORREF P) {
        const double r = GetRValue(P), g = GetGValue(P), b = GetBValue(P);
        const double v = std::max({r, g, b}), d = v - std::min({r, g, b});
        const double h = v == r ? 60 * (g - b) / d : v == g ? 120 + 60 * (b - r) / d : 240 + 60 * (r - g) / d;
        return std::fmod(h + 360, 360);
    };
    auto turnedBy = [&](COLORREF Before, COLORREF After) {
        // Adding 360 before the remainder keeps the turn positive when the hue wraps, as from 300
        // to 60: -240 + 360 = 120.
        return static_cast<int>(std::lround(std::fmod(hue(After) - hue(Before) + 360, 360)));
    };
    auto grey = [](COLORREF P) { return GetRValue(P) == GetGValue(P) && GetGValue(P) == GetBValue(P); };
    for (DWORD style : {DWORD(0), DWORD(UDS_HORZ)}) {
        SCOPED_TRACE(style ? "left-right" : "up-down");
        const int w = style ? 34 : 17, h = style ? 17 : 21;
        const POINT buttons[2] = {{1, 1}, style ? POINT{33, 15} : POINT{1, 19}};
        TSpin s(scene, style, w, h);
        TOwned<TBitmap> plain = Painted(s.Wnd.Wnd);
        s.Handler->SkinData->FHUEOffset = 120;
        TOwned<TBitmap> turned = Painted(s.Wnd.Wnd);
        // The hue offset is cleared before the saturation is set, so each picture shows one effect
        // alone.
        s.Handler->SkinData->FHUEOffset = 0;
        s.Handler->SkinData->FSaturation = -255;
        TOwned<TBitmap> greyed = Painted(s.Wnd.Wnd);
        s.Handler->SkinData->FSaturation = 0;
        for (const POINT& p : buttons) {
            SCOPED_TRACE(p.y);
            const COLORREF before = PixelAt(plain.get(), p.x, p.y);
            ASSERT_FALSE(grey(before));
            // The tolerance of 4 degrees absorbs the rounding of colour channels to whole numbers.
            EXPECT_NEAR(turnedBy(before, PixelAt(turned.get(), p.x, p.y)), 120, 4);
            EXPECT_TRUE(grey(PixelAt(greyed.get(), p.x, p.y)));
        }
    }
}

TEST(SpinHandler, TheHotHalfFollowsTheCursorAndPressedShows)
{
    THostScene scene("Values");
    TSpin s(scene, 0, 17, 21);
    struct TCase {
        int Y;
        bool Pressed;
        int UpState, DownState;
    };
    // Rows 3 and 17 fall in the upper and lower half. Pressed wins over hot, and the half without
    // the cursor stays normal in every case.
    const TCase cases[] = {{3, false, 1, 0}, {17, false, 0, 1}, {3, true, 2, 0}, {17, true, 0, 2}};
    for (const TCase& c : cases) {
        const POINT p = ScreenPoint(s.Wnd.Wnd, 8, c.Y);
        SetCursorPos(p.x, p.y);
        // The flag is set directly instead of through mouse messages, so the half shown as pressed
        // depends on the cursor's place alone.
        s.Handler->bMousePressed = c.Pressed;
        TOwned<TBitmap> shot = Painted(s.Wnd.Wnd);
        EXPECT_EQ(PixelAt(shot.get(), 1, 1), Up[c.UpState]) << c.Y << c.Pressed;
        EXPECT_EQ(PixelAt(shot.get(), 1, 19), Down[c.DownState]) << c.Y << c.Pressed;
        EXPECT_EQ(PixelAt(shot.get(), 8, 5), UpGlyph[c.UpState]) << c.Y << c.Pressed;
    }
    s.Handler->bMousePressed = false;
    // With the cursor away neither half is hot. This also stops its position from affecting
    // controls painted later.
    SetCursorPos(0, 0);
    TOwned<TBitmap> shot = Painted(s.Wnd.Wnd);
    EXPECT_EQ(PixelAt(shot.get(), 1, 1), Up[0]);
    EXPECT_EQ(PixelAt(shot.get(), 1, 19), Down[0]);
}

TEST(SpinHandler, AHorizontalControlSplitsByColumns)
{
    THostScene scene("Values");
    TSpin s(scene, UDS_HORZ, 34, 17);
    TOwned<TBitmap> shot = Painted(s.Wnd.Wnd);
    EXPECT_EQ(PixelAt(shot.get(), 1, 1), Rgb(0x0000B0));
    // 34 / 2 = 17, so columns 16 and 17 lie on either side of the split; the glyphs are centred at
    // 8 and 17 + 8 = 25.
    EXPECT_EQ(PixelAt(shot.get(), 16, 1), Rgb(0x0000B0));
    EXPECT_EQ(PixelAt(shot.get(), 17, 1), Rgb(0xB0B000));
    EXPECT_EQ(PixelAt(shot.get(), 33, 15), Rgb(0xB0B000));
    EXPECT_EQ(PixelAt(shot.get(), 8, 8), Rgb(0x1010E0));
    EXPECT_EQ(PixelAt(shot.get(), 25, 8), Rgb(0xE0E010));
}

TEST(SpinHandler, WithoutGlyphsArrowsAreDrawnInTheFontColour)
{
    THostScene scene("ValuesPlain");
    TSpin v(scene, 0, 17, 21);
    TOwned<TBitmap> shot = Painted(v.Wnd.Wnd);
    // Pixels are counted so that the test does not depend on the arrow's exact shape. The zero
    // count that follows catches swapped font colours.
    EXPECT_GT(CountColour(shot.get(), TRect(0, 0, 17, 10), Rgb(0xF00000)), 3);
    EXPECT_EQ(CountColour(shot.get(), TRect(0, 0, 17, 10), Rgb(0x00F000)), 0);
    EXPECT_GT(CountColour(shot.get(), TRect(0, 11, 17, 21), Rgb(0x00F000)), 3);
    // Side arrows are drawn smoothed: their inner pixels in the colour.
    TSpin h(scene, UDS_HORZ, 34, 17);
    shot = Painted(h.Wnd.Wnd);
    // The lambda captures shot by reference and so reads the horizontal control's picture assigned
    // just before. The tolerance of 24 leaves out the blended edge pixels.
    auto nearCount = [&](const TRect& R, COLORREF Colour) {
        int n = 0;
        for (int y = R.top; y < R.bottom; ++y)
            for (int x = R.left; x < R.right; ++x)
                n += Near(PixelAt(shot.get(), x, y), Colour, 24) ? 1 : 0;
        return n;
    };
    EXPECT_GT(nearCount(TRect(0, 0, 17, 17), Rgb(0x0000F0)), 2);
    EXPECT_EQ(nearCount(TRect(0, 0, 17, 17), Rgb(0xF0F000)), 0);
    EXPECT_GT(nearCount(TRect(17, 0, 34, 17), Rgb(0xF0F000)), 2);
}

TEST(SpinHandler, TheLeftOffsetIsLeftUnpainted)
{
    THostScene scene("Values");
    TSpin s(scene, 0, 17, 21);
    s.Handler->lOffset = 2;
    TOwned<TBitmap> bmp(MakeBitmap32(17, 21));
    // The bitmap is filled beforehand and the paint message sent by hand with its device context,
    // so that untouched pixels keep a recognisable colour.
    PaintSolidRect(bmp->GetCanvas()->GetHandle(), TRect(0, 0, 17, 21), static_cast<TColor>(RGB(1, 2, 3)));
    SendMessageW(s.Wnd.Wnd, WM_PAINT, reinterpret_cast<WPARAM>(bmp->GetCanvas()->GetHandle()), 0);
    // An offset of 2 leaves columns 0 and 1 alone; column 2 is the first one painted.
    EXPECT_EQ(PixelAt(bmp.get(), 1, 5), RGB(1, 2, 3));
    EXPECT_EQ(PixelAt(bmp.get(), 2, 5), Up[0]);
}

TEST(SpinHandler, AClassLibraryUpDownPaintsOnceAndKeepsItsSection)
{
    THostScene scene("Values");
    auto* upDown = New<TUpDown>(scene.form.get());
    upDown->SetParent(scene.host);
    upDown->SetBounds(40, 40, 17, 21);
    // The handler is attached to a window handle, so the window has to be created now.
    upDown->HandleNeeded();
    TacSkinParams params;
    params.Control = upDown;
    params.SkinSection = L"MYSPIN";
    TacMainWnd* handler = CreateThirdPartyHandler(19, upDown->GetHandle(), true, params, scene.manager.get(), nullptr);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->ClassName(), L"TacSpinWnd");
    const int section = scene.Section(L"MYSPIN");
    ASSERT_GE(section, 0);
    EXPECT_EQ(SectionIndexOf(upDown->GetHandle()), section);
    // Added after the handler, the counter is called ahead of it and sees the paint message even
    // if the handler consumes it.
    SetWindowSubclass(upDown->GetHandle(), &CountPaints, 1, 0);
    PaintMessages = 0;
    TOwned<TBitmap> shot = Painted(upDown->GetHandle());
    EXPECT_EQ(PaintMessages, 1);
    EXPECT_EQ(PixelAt(shot.get(), 1, 1), Up[0]);
    EXPECT_EQ(PixelAt(shot.get(), 1, 19), Down[0]);
    // Asked again after painting, because the paint itself must not replace the section given in
    // the parameters.
    EXPECT_EQ(SectionIndexOf(upDown->GetHandle()), section);
    EXPECT_EQ(handler->SkinData->FSkinSection, L"MYSPIN");
    RemoveWindowSubclass(upDown->GetHandle(), &CountPaints, 1);
    // The counter goes first, then the handler, and the control last, so that both are detached
    // while its window still exists.
    UnhookWndHandler(upDown->GetHandle(), true, false, handler);
    upDown->Free();
}
