// What a glow button paints, read at pixels of a DIB: the halves and their
// gradients per state, the fade tick by tick, borders of every position,
// the focus frame, the drop-down arrow and split part, glyph placement,
// two-line captions in both text paths and the automatic size.
#include "AdvGlowButton.h"
#include "PackControlsTestSupport.h"
#include "PlatformProbe.h"
#include "PngWriter.h"
#include "ScopeExit.h"
#include "ToolBarMessages.h"
#include <cstdlib>
#include <functional>
#include <fstream>

using namespace pack_test;
using namespace AdvGlowButton;

namespace {

// A 169 x 40 button (the window's "Start inventory") on a shown form whose
// fade timer never fires by itself: the tests tick it.
class GlowPaint : public FormTest {
protected:
    // The base comes first because it makes the form. The interval is changed before the button
    // exists, and the aqua form makes pixels of the parent easy to tell from the button's own
    // colours.
    void SetUp() override
    {
        FormTest::SetUp();
        interval_ = GetGlowFadeInterval();
        // In milliseconds this is more than 16 minutes, so no tick arrives during a test. Tests
        // that want states without any fade set 0 instead.
        SetGlowFadeInterval(1000000);
        form->SetColor(clAqua);
        button = New<TAdvGlowButton>(form);
        button->SetBounds(10, 10, 169, 40);
        button->SetParent(form);
        ShowForm();
    }
    // Undoes what is global: the fade interval, and the Windows version that some tests set in the
    // probe. The base tears down last, as the form belongs to it.
    void TearDown() override
    {
        SetGlowFadeInterval(interval_);
        ResetPlatformProbe();
        FormTest::TearDown();
    }
    // A reference to the button's live appearance, so expected colours follow changes a test has
    // made to it. It reads the button anew at each call and so also works after a test has
    // replaced the button.
    const TGlowButtonAppearance& Look() const { return *button->GetAppearance(); }
    // Enters the button by message, without moving the real cursor, and ticks the fade to its end
    // by hand. With the interval at 0 there is no fade and the loop does nothing.
    void Hover()
    {
        button->Perform(CM_MOUSEENTER, 0, 0);
        while (button->GetFading())
            button->FadeTick();
    }
    TAdvGlowButton* button = nullptr;

private:
    // The interval found before the test, put back by TearDown.
    int interval_ = 0;
};

// Read on the 169 x 40 button: column 20 is well away from the rounded corners, column 84 is the
// middle of the top and bottom edges, and columns 0 and 168 are the sides.
TEST_F(GlowPaint, FreshButtonShowsItsNormalHalvesAndRoundedBorder)
{
    TSnapshot face(button);
    EXPECT_EQ(face.Pixel(20, 3), clWhite) << "upper half white";
    EXPECT_EQ(face.Pixel(20, 19), clWhite) << "the overlap, drawn by the upper half";
    // The lower half darkens from white to $C0C0C0 at the bottom.
    for (int y = 21; y < 39; ++y)
        EXPECT_LT(GetRValue(face.Pixel(20, y)), GetRValue(face.Pixel(20, y - 1))) << y;
    EXPECT_EQ(face.Pixel(20, 39), 0xC0C0C0);
    EXPECT_EQ(face.Pixel(84, 0), 0xC0C0C0) << "border";
    EXPECT_EQ(face.Pixel(84, 39), 0xC0C0C0);
    EXPECT_EQ(face.Pixel(0, 20), 0xC0C0C0);
    EXPECT_EQ(face.Pixel(168, 20), 0xC0C0C0);
    for (POINT corner : {POINT{0, 0}, POINT{168, 0}, POINT{168, 39}, POINT{0, 39}})
        EXPECT_EQ(face.Pixel(corner.x, corner.y), clAqua) << "the parent shows at " << corner.x << "," << corner.y;
    EXPECT_EQ(face.Pixel(1, 0), clWhite) << "a 3-pixel radius: the border bends inside the corner";
    EXPECT_EQ(face.Pixel(0, 1), clWhite);

    button->SetRounded(false);
    // A snapshot keeps the pixels of its own moment, so the square corners need a new one.
    TSnapshot square(button);
    EXPECT_EQ(square.Pixel(0, 0), 0xC0C0C0);
}

// Ticked to the end first, because a half-way fade would mix the hot colours with the normal ones.
TEST_F(GlowPaint, HotSetAfterItsFade)
{
    Hover();
    TSnapshot face(button);
    // Outside the radial ellipses the halves show their solid colours.
    for (POINT p : {POINT{2, 10}, POINT{166, 10}, POINT{2, 17}})
        EXPECT_EQ(face.Pixel(p.x, p.y), Look().GetColorHot()) << "upper corner " << p.x << "," << p.y;
    for (POINT p : {POINT{2, 21}, POINT{166, 37}, POINT{2, 37}})
        EXPECT_EQ(face.Pixel(p.x, p.y), Look().GetColorMirrorHot()) << "lower corner " << p.x << "," << p.y;
    EXPECT_EQ(face.Pixel(84, 0), 0xFF0000) << "hot border";
    // The top middle glows towards ColorHotTo.
    const TColor glow = face.Pixel(84, 2);
    const TColor hotTo = Look().GetColorHotTo();
    // A gradient pixel comes near its end colour without having to reach it, hence the tolerance
    // of 12 levels.
    EXPECT_LE(std::abs(GetRValue(glow) - GetRValue(hotTo)), 12);
    EXPECT_LE(std::abs(GetGValue(glow) - GetGValue(hotTo)), 12);
}

TEST_F(GlowPaint, HoverAndReleaseFadeTickByTick)
{
    // The pointer stays on the button: the release fades the press out.
    const POINT centre = button->ClientToScreen(POINT{80, 20});
    // The real cursor is put over the button as well, since the enter message alone does not move
    // it and the release below is to find the pointer inside.
    SetCursorPos(centre.x, centre.y);
    button->Perform(CM_MOUSEENTER, 0, 0);
    ASSERT_TRUE(button->GetFading());
    // The hover fade moves 20 per tick: 20, 40, 60, 80, 100. The step stays at 100 for the sixth
    // tick, which only ends the fade.
    for (int tick = 1; tick <= 5; ++tick) {
        // Empties the update region first, so an area found after the tick must have been asked
        // for by that tick.
        ValidateRect(button->Handle(), nullptr);
        button->FadeTick();
        EXPECT_EQ(button->GetStepHover(), 20 * tick);
        EXPECT_TRUE(GetUpdateRect(button->Handle(), nullptr, FALSE)) << "tick " << tick << " repaints";
        TSnapshot face(button);
        // The third argument is the share of the first colour in percent: at tick 1 the pixel has
        // a fifth of the hot colour, and at tick 5 it is fully hot.
        EXPECT_EQ(face.Pixel(2, 10), BlendColor(Look().GetColorHot(), Look().GetColor(), 20 * tick)) << tick;
        EXPECT_EQ(face.Pixel(2, 37), BlendColor(Look().GetColorMirrorHot(), Look().GetColorMirror(), 20 * tick))
            << tick;
    }
    ValidateRect(button->Handle(), nullptr);
    button->FadeTick();
    EXPECT_FALSE(button->GetFading()) << "the sixth tick ends the hover fade";
    // The last tick changes no colour, so a repaint there would be wasted work.
    EXPECT_FALSE(GetUpdateRect(button->Handle(), nullptr, FALSE)) << "without repainting";
    EXPECT_EQ(button->GetGlowState(), gsNone);

    // Sent with client coordinates and handled before the call returns, so the ticking that
    // follows starts from the pressed state.
    SendMessageW(button->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    while (button->GetFading())
        button->FadeTick();
    SendMessageW(button->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
    EXPECT_EQ(button->GetStepPush(), 100);
    // The release fade runs 10 per tick, from 100 to 0 in ten ticks. As with the hover fade, one
    // more tick is needed to end it.
    for (int tick = 1; tick <= 10; ++tick)
        button->FadeTick();
    EXPECT_EQ(button->GetStepPush(), 0);
    EXPECT_TRUE(button->GetFading()) << "the release reaches 0 after 10 ticks";
    button->FadeTick();
    EXPECT_EQ(button->GetStepPush(), 0);
    // The press fade ends on the 11th; the button then leaves its hot state
    // and fades that out.
    EXPECT_EQ(button->GetGlowState(), gsHover);
    EXPECT_EQ(button->GetStepHover(), 100);
}

TEST_F(GlowPaint, EachStatePaintsItsSet)
{
    // Without fades each state is complete as soon as it is entered, so no ticks are needed before
    // the snapshot.
    SetGlowFadeInterval(0);
    button->SetCaption(L"Cancel");
    button->GetFont()->SetColor(clNavy);
    // The expected colours are read once, while the table is built, from the untouched appearance.
    // clNone in lower means that the lower half is not compared.
    struct Case {
        const char* name;
        std::function<void()> enter;
        TColor upper, lower, border, text;
    } cases[] = {
        {"pressed", [&] { SendMessageW(button->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20)); },
         Look().GetColorDown(), Look().GetColorMirrorDown(), Look().GetBorderColorDown(), Look().GetTextColorDown()},
        {"checked",
         [&] {
             button->SetStyle(bsCheck);
             button->SetDown(true);
         },
         Look().GetColorChecked(), clNone, Look().GetBorderColorChecked(), Look().GetTextColorChecked()},
        {"disabled", [&] { button->SetEnabled(false); }, Look().GetColorDisabled(), Look().GetColorMirrorDisabled(),
         Look().GetBorderColorDisabled(), 0x808080},
        // The normal lower half is a gradient; a disabled caption is grey either way.
        {"disabled without ShowDisabled",
         [&] {
             button->SetShowDisabled(false);
             button->SetEnabled(false);
         },
         Look().GetColor(), clNone, Look().GetBorderColor(), 0x808080},
    };
    for (const Case& c : cases) {
        // Each row enters its state on the same button, so the lines after the checks must undo
        // all the states of the table, whichever row has just run.
        c.enter();
        TSnapshot face(button);
        EXPECT_EQ(face.Pixel(2, 10), c.upper) << c.name;
        if (c.lower != clNone)
            EXPECT_EQ(face.Pixel(2, 37), c.lower) << c.name;
        EXPECT_EQ(face.Pixel(84, 0), c.border) << c.name;
        // The rectangle leaves out the frame, so the count holds caption pixels only. More than 10
        // is enough to show the colour without depending on the font's exact shapes.
        EXPECT_GT(face.Count(c.text, TRect(10, 5, 160, 35)), 10) << c.name << ": caption colour";
        // The release at (500, 500) is outside the button, so the press ends without a click.
        SendMessageW(button->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(500, 500));
        button->SetDown(false);
        button->SetStyle(bsButton);
        button->SetEnabled(true);
        button->SetShowDisabled(true);
        Pump();
    }
}

// Goes through the order in which the border is chosen: the checked border while no hot one is
// set, the checked hot border once there is one, and neither of these two steps decides while the
// button is held down.
TEST_F(GlowPaint, CheckedButtonUnderTheMouseTakesTheCheckedHotBorder)
{
    SetGlowFadeInterval(0);
    button->SetStyle(bsCheck);
    button->SetDown(true);
    button->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_EQ(TSnapshot(button).Pixel(84, 0), Look().GetBorderColorChecked()) << "clNone: the checked border";
    button->GetAppearance()->SetBorderColorCheckedHot(clLime);
    // Asks for a new paint after the appearance was changed, so the next snapshot shows the new
    // border colour.
    button->Invalidate();
    EXPECT_EQ(TSnapshot(button).Pixel(84, 0), clLime);
    SendMessageW(button->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    EXPECT_NE(TSnapshot(button).Pixel(84, 0), clLime) << "not while the mouse button is held";
}

TEST_F(GlowPaint, FocusFrameAndDots)
{
    button->SetTabStop(true);
    button->SetFocus();
    Pump();
    TSnapshot face(button);
    // The frame lies one pixel inside the border, hence row 1 at the top and column 1 at the left.
    EXPECT_EQ(face.Pixel(84, 1), Look().GetBorderColorFocused());
    EXPECT_EQ(face.Pixel(1, 20), Look().GetBorderColorFocused());
    int dots = 0, gaps = 0;
    // 140 pixels are sorted into grey and not grey. Both counts must pass 40, so neither a solid
    // line, 140 to 0, nor a missing one, 0 to 140, gets through.
    for (int x = 10; x < 150; ++x)
        (face.Pixel(x, 2) == 0x808080 ? dots : gaps) += 1;
    EXPECT_GT(dots, 40) << "a dotted grey line inside the frame";
    EXPECT_GT(gaps, 40);
}

// Segments placed side by side share their inner edges: an outer edge has the plain border, an
// inner right edge the separator, and an inner left edge the idle shade until the segment is lit.
TEST_F(GlowPaint, SegmentBordersByPosition)
{
    const TColor border = Look().GetBorderColor();
    // Worked out with the same DarkenColor the expected edges are described in, so these stay
    // right if the appearance's border colour changes.
    const TColor separator = DarkenColor(border, -5);
    const TColor idle = DarkenColor(clWhite, -10);
    // clNone in leftNearEnd asks for the extra check that the idle edge does not reach row 1.
    struct Case {
        TButtonPosition position;
        TColor left, right, leftNearEnd;
        bool roundLeft, roundRight;
    } cases[] = {
        {bpLeft, border, separator, border, true, false},
        {bpMiddle, idle, separator, clNone, false, false},
        {bpRight, idle, border, clNone, false, true},
    };
    for (const Case& c : cases) {
        button->SetPosition(c.position);
        TSnapshot face(button);
        EXPECT_EQ(face.Pixel(0, 20), c.left) << c.position;
        EXPECT_EQ(face.Pixel(168, 20), c.right) << c.position;
        EXPECT_EQ(face.Pixel(84, 0), border) << c.position;
        EXPECT_EQ(face.Pixel(84, 39), border) << c.position;
        if (c.leftNearEnd == clNone)
            EXPECT_NE(face.Pixel(0, 1), idle) << c.position << ": the idle edge is 2 pixels shorter";
        // A corner is round exactly when the aqua form shows through it, so each comparison also
        // fails for a corner that is round where it should be square.
        EXPECT_EQ(face.Pixel(0, 0) == clAqua, c.roundLeft) << c.position;
        EXPECT_EQ(face.Pixel(168, 0) == clAqua, c.roundRight) << c.position;
    }
    button->SetPosition(bpMiddle);
    SetGlowFadeInterval(0);
    // The hover replaces the idle shade of the left edge by a darkened hot border, which makes the
    // lit segment stand out from its neighbour.
    button->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_EQ(TSnapshot(button).Pixel(0, 20), DarkenColor(Look().GetBorderColorHot(), -5))
        << "a lit segment's left edge";
}

TEST_F(GlowPaint, DropDownArrowAndSplitParts)
{
    SetGlowFadeInterval(0);
    button->SetDropDownButton(true);
    TSnapshot plain(button);
    // n = 3 rows of 5, 3 and 1 pixels from x = 155 + (14 - 5) / 2, y = (40 - 3) / 2 + 1.
    const int x = 155 + 4, y = 19;
    for (int row = 0; row < 3; ++row)
        for (int i = -1; i <= 5; ++i) {
            // Row 1 is black for columns 1 to 3 only. The loop runs from -1 to 5, one pixel beyond
            // the widest row on either side, so an arrow drawn too wide fails too.
            const bool inside = i >= row && i < 5 - row;
            EXPECT_EQ(plain.Pixel(x + i, y + row) == clBlack, inside) << "row " << row << " column " << i;
        }
    // A fourth row would have its pixel here, under the tip.
    EXPECT_NE(plain.Pixel(x + 2, y + 3), clBlack);

    // On the button part the arrow part is the darker; on the arrow the button part.
    const TColor hot = Look().GetColorHot();
    // The move tells the button which part is under the pointer: 20 is the button part, and 160,
    // beyond 155, the arrow part. The part not under the pointer is the hot colour darkened by 10.
    SendMessageW(button->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    button->Perform(CM_MOUSEENTER, 0, 0);
    TSnapshot onButton(button);
    EXPECT_EQ(onButton.Pixel(2, 10), hot);
    EXPECT_EQ(onButton.Pixel(156, 17), DarkenColor(hot, -10));
    EXPECT_EQ(onButton.Pixel(155, 20), Look().GetBorderColorHot()) << "the separator";
    SendMessageW(button->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(160, 20));
    TSnapshot onArrow(button);
    EXPECT_EQ(onArrow.Pixel(2, 10), DarkenColor(hot, -10));
    EXPECT_EQ(onArrow.Pixel(156, 17), hot);

    // Drawn grey in the same place, at the middle of the arrow's second row.
    button->SetEnabled(false);
    EXPECT_EQ(TSnapshot(button).Pixel(x + 2, y + 1), 0x808080) << "a grey arrow when disabled";
}

// A 120 x 30 button with a 16 x 16 red glyph and the caption "Go".
class GlowGlyph : public GlowPaint {
protected:
    // The base makes the form and the button, so it must run before anything here touches them.
    void SetUp() override
    {
        GlowPaint::SetUp();
        images = NewImageList(form, 16, 16, {clRed});
        button->SetBounds(10, 10, 120, 30);
        button->SetCaption(L"Go");
        button->GetFont()->SetColor(clNavy);
        button->SetImages(images);
        button->SetImageIndex(0);
    }
    // The bounds of all pure red pixels, found in a fresh paint; right and bottom are exclusive.
    // It works because nothing else on the face is pure red, and it is empty when no red is drawn.
    TRect Glyph()
    {
        TSnapshot face(button);
        return face.Extent(clRed, TRect(0, 0, button->GetWidth(), button->GetHeight()));
    }
    TImageList* images = nullptr;
};

TEST_F(GlowGlyph, EachLayoutPlacesTheGlyph)
{
    // A coordinate of -1 is not compared, since there the place depends on the caption's size in
    // the font. At height 30 the glyph's top is (30 - 16) / 2 = 7; the right-adjusted one starts
    // at 102 and ends at 118.
    struct Case {
        TButtonLayout layout;
        int height;
        POINT at; // -1: only relative to the caption
    } cases[] = {
        // Left-adjusted: the margin, then max(2, x0 - w' div 2) + MarginHorz.
        {blGlyphLeftAdjusted, 30, {3, 7}},
        // Right-adjusted: W - w' - 2 + Spacing.
        {blGlyphRightAdjusted, 30, {120 - 18 - 2 + 2, 7}},
        {blGlyphTopAdjusted, 60, {(120 - 16) / 2, 2}},
        // Bottom-adjusted through GDI: H - h' - 2.
        {blGlyphBottomAdjusted, 60, {(120 - 16) / 2, 60 - 16 - 2}},
        {blGlyphLeft, 30, {-1, 7}},
        {blGlyphRight, 30, {-1, 7}},
        {blGlyphTop, 60, {(120 - 16) / 2, -1}},
        {blGlyphBottom, 60, {(120 - 16) / 2, -1}},
    };
    for (const Case& c : cases) {
        // Each row sets both height and layout, so no row depends on what the one before it left.
        button->SetHeight(c.height);
        button->SetLayout(c.layout);
        const TRect glyph = Glyph();
        EXPECT_EQ(glyph.Width(), 16) << c.layout;
        if (c.at.x >= 0)
            EXPECT_EQ(glyph.left, c.at.x) << c.layout;
        if (c.at.y >= 0)
            EXPECT_EQ(glyph.top, c.at.y) << c.layout;
        // The caption is found by its navy pixels. Beside the glyph the comparison is strict,
        // which asks for at least one free column; above or below it the two may touch.
        const TRect text = TSnapshot(button).Extent(clNavy, TRect(0, 0, 120, c.height));
        ASSERT_FALSE(text.IsEmpty()) << c.layout;
        if (c.layout == blGlyphLeft || c.layout == blGlyphLeftAdjusted)
            EXPECT_LT(glyph.right, text.left) << c.layout;
        if (c.layout == blGlyphRight || c.layout == blGlyphRightAdjusted)
            EXPECT_LT(text.right, glyph.left) << c.layout;
        if (c.layout == blGlyphTop || c.layout == blGlyphTopAdjusted)
            EXPECT_LE(glyph.bottom, text.top) << c.layout;
        if (c.layout == blGlyphBottom || c.layout == blGlyphBottomAdjusted)
            EXPECT_GE(glyph.top, text.bottom) << c.layout;
    }
    // Without a caption the glyph is centred, also on a picture-only 24 x 24 button.
    button->SetBounds(10, 10, 24, 24);
    button->SetCaption(L"");
    // (24 - 16) / 2 = 4 on both axes.
    EXPECT_EQ(Glyph(), TRect(4, 4, 20, 20));
}

// The layout asks for the glyph on the right, yet it stands at 3, the same left edge as in the
// left-adjusted layout.
TEST_F(GlowGlyph, NotesForceTheLeftAdjustedLayout)
{
    button->SetLayout(blGlyphRight);
    button->GetNotes()->SetText(L"more");
    EXPECT_EQ(Glyph().left, 3);
}

TEST_F(GlowGlyph, DisabledImageDrawnSaturatedIsGrey)
{
    // Sets the Windows version the library sees, so the saturated drawing of disabled images is
    // chosen whatever system runs the test. TearDown resets it.
    PlatformProbe().WindowsMajor = 6;
    button->SetEnabled(false);
    TSnapshot face(button);
    // 0x4C is 76, red's part of the usual grey weighting: 0.299 x 255. All 16 columns have it, and
    // no pure red is left.
    EXPECT_EQ(face.Extent(0x4C4C4C, TRect(0, 0, 120, 30)).Width(), 16) << "red, saturated";
    EXPECT_TRUE(Glyph().IsEmpty());
}

TEST_F(GlowGlyph, AutoSizeMeasuresGlyphAndCaption)
{
    // The caption's width in the face the button draws with.
    TOwned<TFont> font(New<TFont>());
    // Assign copies the face name too, so the name is set after it.
    font->Assign(button->GetFont());
    font->SetName(GetDefaultUIFontName());
    TOwned<TBitmap> probe(New<TBitmap>());
    probe->GetCanvas()->GetFont()->Assign(font.get());
    // A rectangle 4096 wide keeps the short caption on one line while it is measured. Its left is
    // 0, so right is the width.
    RECT measured{0, 0, 4096, 0};
    DrawTextW(probe->GetCanvas()->GetHandle(), L"Go", -1, &measured, DT_CALCRECT | DT_WORDBREAK);
    const int tw = measured.right;
    ASSERT_GT(tw, 0);
    button->SetAutoSize(true);
    Pump();
    TSnapshot sized(button);
    // 3 x Spacing + (tw + 16 + 2 + 2) + 2 x MarginHorz + 2.
    EXPECT_EQ(button->GetWidth(), 3 * 2 + tw + 18 + 2 + 2 + 2);
    int asked = 0;
    // The handler receives the measured size by reference and has the last word: whatever the new
    // caption needs, the button must become 90 x 33.
    button->OnSetButtonSize = [&](TObject*, int& W, int& H) {
        ++asked;
        W = 90;
        H = 33;
    };
    // Auto size is already on, so a change of content is what makes the button measure itself
    // again.
    button->SetCaption(L"Going");
    Pump();
    // At least once, as one change may lead to more than one measuring.
    EXPECT_GE(asked, 1);
    EXPECT_EQ(button->GetWidth(), 90);
    EXPECT_EQ(button->GetHeight(), 33);
}

// Measured in both text paths, since each has its own way of finding a text's size and both must
// agree on what an empty caption needs.
TEST_F(GlowPaint, AutoSizeWithoutCaptionHoldsALineOfText)
{
    // An empty caption is measured as "!": the button gets that caption's size.
    struct Case {
        TAntiAlias antiAlias;
        const wchar_t* path;
    } cases[] = {{aaClearType, L"GDI+"}, {aaAntiAlias, L"GDI+"}, {aaNone, L"GDI"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        button->SetAntiAlias(c.antiAlias);
        button->SetAutoSize(true);
        button->SetCaption(L"!");
        Pump();
        // Kept as the yardstick: the size with "!" is taken from the button itself, so no font
        // measure has to be written down here.
        const TSize bang(button->GetWidth(), button->GetHeight());
        button->SetCaption(L"");
        Pump();
        EXPECT_EQ(button->GetWidth(), bang.cx);
        EXPECT_EQ(button->GetHeight(), bang.cy);
        // More than the frame alone (12 x 8): a line of text.
        EXPECT_GE(button->GetHeight(), 8 + 8);
        EXPECT_GT(button->GetWidth(), 12);
        // Auto size goes off before the bounds are set, so that the next row starts from the
        // fixture's fixed size.
        button->SetAutoSize(false);
        button->SetBounds(10, 10, 169, 40);
    }
}

TEST_F(GlowPaint, APictureLargerThanTheContentIsCutNotSqueezed)
{
    // 80 x 20: the left half red, the right half blue.
    pngwriter::Image image;
    image.Width = 80;
    image.Height = 20;
    // Colour type 2 is RGB without a palette or alpha, so the samples go in as red, green, blue
    // for each pixel, row by row.
    image.ColorType = 2;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x) {
            const TColor colour = x < 40 ? clRed : clBlue;
            image.Samples.push_back(GetRValue(colour));
            image.Samples.push_back(GetGValue(colour));
            image.Samples.push_back(GetBValue(colour));
        }
    const std::string bytes = pngwriter::Encode(image);
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    stream->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    // Writing leaves the stream at its end; it is set back so that the picture is read from the
    // first byte.
    stream->SetPosition(0);
    button->GetPicture()->LoadFromStream(stream.get());
    button->SetCaption(L"");
    // 40 wide is exactly the width of the red half. A picture squeezed into the button would show
    // blue, and a centred one would show both colours.
    button->SetBounds(10, 10, 40, 30);
    Pump();
    TSnapshot face(button);
    // Drawn at its own size from its left edge: only its red half fits.
    EXPECT_TRUE(face.Extent(clBlue, TRect(0, 0, 40, 30)).IsEmpty()) << "nothing of the right half";
    // Full width, and centred in the height: (30 - 20) / 2 = 5, so the rows run from 5 to 25.
    EXPECT_EQ(face.Extent(clRed, TRect(0, 0, 40, 30)), TRect(0, 5, 40, 25));
    EXPECT_EQ(face.Pixel(30, 15), clRed);
    EXPECT_EQ(face.Pixel(20, 3), clWhite) << "the face above the picture";

    // A picture that fits is still centred at its size.
    button->SetBounds(10, 10, 100, 30);
    TSnapshot wide(button);
    // (100 - 80) / 2 = 10: red from 10 to 50, then blue from 50 to 90.
    EXPECT_EQ(wide.Extent(clRed, TRect(0, 0, 100, 30)), TRect(10, 5, 50, 25));
    EXPECT_EQ(wide.Extent(clBlue, TRect(0, 0, 100, 30)), TRect(50, 5, 90, 25));
}

TEST_F(GlowPaint, ItemsOfTheFaceByCase)
{
    SetGlowFadeInterval(0);
    button->SetCaption(L"Go");
    button->GetFont()->SetColor(clNavy);
    // Each row's check gets a button of its own, since the loop below replaces the button after
    // it; a check may leave the button in any state.
    struct Case {
        const char* name;
        std::function<void()> check;
    } cases[] = {
        {"the button never erases",
         [&] {
             // A canvas filled with magenta is offered as the background to erase. The answer 1
             // claims the erasing is done, and the magenta that remains shows that nothing was
             // drawn.
             TSnapshot canvas(20, 20);
             const RECT all{0, 0, 20, 20};
             const TBrushHandle magenta(CreateSolidBrush(RGB(255, 0, 255)));
             FillRect(canvas.DC(), &all, magenta.Get());
             EXPECT_EQ(SendMessageW(button->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.DC()), 0), 1);
             // GDI may hold drawing back in a batch; the flush makes sure the pixels read from
             // memory are up to date.
             GdiFlush();
             EXPECT_EQ(canvas.Pixel(10, 10), static_cast<TColor>(RGB(255, 0, 255)));
         }},
        {"a transparent button shows its parent and no border until the mouse enters",
         [&] {
             button->SetTransparent(true);
             TSnapshot face(button);
             EXPECT_EQ(face.Pixel(20, 10), clAqua);
             EXPECT_EQ(face.Pixel(20, 35), clAqua);
             EXPECT_EQ(face.Pixel(84, 0), clAqua) << "no border without a background";
             EXPECT_GT(face.Count(clNavy, TRect(0, 0, 169, 40)), 5) << "the caption";
             // The hover brings the background back and the border with it, so only the resting
             // state is see-through.
             button->Perform(CM_MOUSEENTER, 0, 0);
             TSnapshot hot(button);
             EXPECT_EQ(hot.Pixel(84, 0), Look().GetBorderColorHot());
             button->Perform(CM_MOUSELEAVE, 0, 0);
         }},
        {"no mirror colours: the lower half takes Color",
         [&] {
             button->GetAppearance()->SetColor(clYellow);
             // Both ends of the gradient are yellow, so the upper half is flat and one pixel of
             // each half is enough.
             button->GetAppearance()->SetColorTo(clYellow);
             button->GetAppearance()->SetColorMirror(clNone);
             button->GetAppearance()->SetColorMirrorTo(clNone);
             TSnapshot face(button);
             EXPECT_EQ(face.Pixel(20, 10), clYellow);
             EXPECT_EQ(face.Pixel(20, 35), clYellow);
         }},
        {"a pressed segment keeps its plain border after an Office 2003 style, not after others",
         [&] {
             struct Style {
                 TPackStyle style;
                 bool plainBorder;
             } styles[] = {{tsOffice2003Blue, true}, {tsOffice2003Classic, true}, {tsWindowsXP, false}};
             // The three styles are applied to the same button one after the other, so the last
             // row also shows that the plain border kept by an Office 2003 style is given up
             // again.
             button->SetPosition(bpMiddle);
             for (const Style& st : styles) {
                 button->SetComponentStyle(st.style);
                 SendMessageW(button->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
                 TSnapshot pressed(button);
                 // Turned into plain RGB, because an appearance colour may be a system colour
                 // while a pixel never is.
                 EXPECT_EQ(pressed.Pixel(84, 0),
                           ColorToRGB(st.plainBorder ? Look().GetBorderColor() : Look().GetBorderColorDown()))
                     << st.style;
                 // Released outside, so that the next style starts with a button that is not
                 // pressed.
                 SendMessageW(button->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(500, 500));
                 Pump();
             }
         }},
        {"auto size: a drop-down adds 14 across or down, vertical layouts no spacing",
         [&] {
             button->SetAutoSize(true);
             Pump();
             // The baseline without a drop-down; the sizes below are given as differences from it,
             // which keeps the font's measures out of the test.
             const TSize plain(button->GetWidth(), button->GetHeight());
             // Drop-down, position and layout re-measure with the next
             // content change.
             const auto remeasure = [&] {
                 // The caption goes through empty and back, so that both calls are real changes
                 // and the button ends with the text it had.
                 button->SetCaption(L"");
                 button->SetCaption(L"Go");
                 Pump();
             };
             button->SetDropDownButton(true);
             remeasure();
             EXPECT_EQ(button->GetWidth(), plain.cx + 14) << "dpRight";
             EXPECT_EQ(button->GetHeight(), plain.cy);
             button->SetDropDownPosition(dpBottom);
             remeasure();
             EXPECT_EQ(button->GetWidth(), plain.cx) << "dpBottom";
             EXPECT_EQ(button->GetHeight(), plain.cy + 14);
             button->SetDropDownButton(false);
             button->SetLayout(blGlyphTop);
             remeasure();
             // Without a glyph: 2 x MarginVert + (th + Spacing) against
             // 2 x Spacing + (th + Spacing) + 2 x MarginVert.
             EXPECT_EQ(button->GetHeight(), plain.cy - 2 * 2);
             EXPECT_EQ(button->GetWidth(), plain.cx);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check();
        button->Free();
        // The checks reach the button through the fixture's member, so the new one must be stored
        // there. It gets the same bounds, caption and colour as the first, and the last one made
        // stays for the teardown.
        button = New<TAdvGlowButton>(form);
        button->SetBounds(10, 10, 169, 40);
        button->SetParent(form);
        button->SetCaption(L"Go");
        button->GetFont()->SetColor(clNavy);
        Pump();
    }
}

TEST_F(GlowPaint, HiddenKeyboardCuesHideTheAcceleratorUnlessAlwaysShown)
{
    // The underline is what "&Go" draws beyond "Go".
    struct Case {
        TAntiAlias antiAlias;
        bool hidden, always, underlined;
    } cases[] = {
        {aaNone, true, false, false}, {aaNone, true, true, true},       {aaNone, false, false, true},
        {aaClearType, true, false, false}, {aaClearType, true, true, true}, {aaClearType, false, false, true},
    };
    button->GetFont()->SetColor(clNavy);
    const TWndMethod previous = form->WindowProc;
    // The substitute procedure refers to this test's locals, so the form must have its own
    // procedure back before they go, also when an assertion leaves the test early.
    const TScopeExit restore([&] { form->WindowProc = previous; });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "anti-alias " << c.antiAlias << ", hidden " << c.hidden << ", always "
                                        << c.always);
        // The platform here shows keyboard cues always and ignores a
        // request to hide them: the form answers for itself.
        form->WindowProc = [&, previous](TMessage& Message) {
            // Only the question for the cue state is answered here. Other messages go to the
            // earlier procedure, which is held by value so that the form keeps working as usual.
            if (Message.Msg == WM_QUERYUISTATE)
                Message.Result = c.hidden ? UISF_HIDEACCEL : 0;
            else
                previous(Message);
        };
        // Makes sure the answer put in place is the one a sender receives; otherwise the rows with
        // hidden cues would prove nothing.
        ASSERT_EQ((SendMessageW(form->Handle(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) != 0, c.hidden);
        button->SetAntiAlias(c.antiAlias);
        button->SetAlwaysShowAccel(c.always);
        button->SetCaption(L"Go");
        // The same settings with and without the ampersand: "Go" gives the number of navy pixels
        // of the letters alone, and any more found with "&Go" are the underline.
        const int plain = TSnapshot(button).Count(clNavy, TRect(0, 0, 169, 40));
        button->SetCaption(L"&Go");
        const int accel = TSnapshot(button).Count(clNavy, TRect(0, 0, 169, 40));
        ASSERT_GT(plain, 5);
        if (c.underlined)
            EXPECT_GT(accel, plain);
        else
            EXPECT_EQ(accel, plain);
    }
}

TEST_F(GlowGlyph, UndecodablePictureIsSkipped)
{
    // The start of a PNG followed by text; the rest of the 64 bytes is zero. There is no image to
    // decode.
    const char garbage[64] = "\x89PNG not really";
    TOwned<TMemoryStream> bytes(New<TMemoryStream>());
    bytes->Write(garbage, sizeof(garbage));
    bytes->SetPosition(0);
    button->GetPicture()->LoadFromStream(bytes.get());
    // Takes the fixture's red image away as well, so the caption is all that is left to draw
    // beside the picture that cannot be read.
    button->SetImageIndex(-1);
    TSnapshot face(button);
    EXPECT_FALSE(face.Extent(clNavy, TRect(0, 0, 120, 30)).IsEmpty()) << "the caption still shows";
}

// The caption "Two\nLines" in each text path: two bands of text with no
// empty line between them.
class GlowCaption : public GlowPaint {
protected:
    // Finds the caption's lines as runs of rows with ink, each given by its first and last row,
    // both included. The outer row at top and bottom and three columns at each side are skipped,
    // as borders are drawn there.
    std::vector<std::pair<int, int>> TextBands()
    {
        TSnapshot face(button);
        // Ink: the caption's navy, also where GDI+ smooths it into the
        // white and grey halves (both have red of $C0 and more).
        auto ink = [&](int y) {
            for (int x = 3; x < face.Width() - 3; ++x)
                if (GetRValue(face.Pixel(x, y)) < 0x90)
                    return true;
            return false;
        };
        std::vector<std::pair<int, int>> bands;
        bool inText = false;
        for (int y = 1; y < face.Height() - 1; ++y) {
            const bool row = ink(y);
            // A row with ink after one without opens a band, and further rows move its end. Ink in
            // rows 5 to 7 and 9 to 10 gives {5, 7} and {9, 10}.
            if (row && !inText)
                bands.push_back({y, y});
            if (row)
                bands.back().second = y;
            inText = row;
        }
        return bands;
    }
};

TEST_F(GlowCaption, BackslashNBreaksTheLineInBothTextPaths)
{
    button->SetBounds(10, 10, 169, 60);
    button->GetFont()->SetColor(clNavy);
    button->GetFont()->SetQuality(fqNonAntialiased);
    // The doubled backslash puts two characters into the caption, a backslash and an n, and not a
    // line feed: the button itself has to turn them into a break.
    button->SetCaption(L"Two\\nLines");
    for (int major : {6, 5}) {
        // 6: "Segoe UI", which the screen does not list: GDI. 5: "Tahoma": GDI+.
        PlatformProbe().WindowsMajor = major;
        // Changing the probe tells the button nothing, so the repaint with the other font has to
        // be asked for.
        button->Invalidate();
        const auto bands = TextBands();
        ASSERT_EQ(bands.size(), 2u) << "Windows " << major;
        // Both ends of a band are included, hence the + 1.
        const int lineHeight = bands[0].second - bands[0].first + 1;
        // The distance runs from the last inked row of line one to the first of line two. An empty
        // line between them would add a whole line's height and break the limit.
        EXPECT_LT(bands[1].first - bands[0].second, lineHeight) << "no empty line between, Windows " << major;
    }
    // A forced glyph size joins the words with a blank.
    auto* images = NewImageList(form, 16, 16, {clRed});
    button->SetImages(images);
    button->SetImageIndex(0);
    button->SetMaxButtonSizeState(bsLabel);
    button->SetAutoSize(true);
    Pump();
    // Both words now stand on one line. The red glyph is not counted as ink, because its red of
    // 255 is far above the limit of 0x90.
    EXPECT_EQ(TextBands().size(), 1u);
}

// A descendant that uses the painting hooks: a glyph of its own, a picture
// in place of the chosen one, a note after each paint and an icon.
class THookedGlowButton : public TAdvGlowButton {
public:
    using TAdvGlowButton::TAdvGlowButton;
    // clNone means no glyph of its own: GetGlyphBitmap then leaves the bitmap as it came.
    TColor GlyphColour = clNone;
    int GlyphSize = 10;
    // Not owned. The test must keep the picture alive while this points to it, and null leaves the
    // chosen picture in place.
    TGDIPPicture* Replacement = nullptr;
    // The order of calls in a paint: AfterPaint writes here, and a test may let its own handler
    // write here too.
    std::vector<String> Log;
    TIcon* Icon() const { return FIcon.get(); }

protected:
    // The bitmap comes in at 1 x 1. Left at that size it stands for "no glyph", and the picture or
    // image is used instead.
    void GetGlyphBitmap(TBitmap* Glyph) override
    {
        EXPECT_EQ(Glyph->GetWidth(), 1);
        if (GlyphColour == clNone)
            return;
        // Sized before anything is drawn, since the fill needs the full area to exist.
        Glyph->SetSize(GlyphSize, GlyphSize);
        Glyph->GetCanvas()->GetBrush()->SetColor(GlyphColour);
        Glyph->GetCanvas()->FillRect(TRect(0, 0, GlyphSize, GlyphSize));
    }
    // The pointer is passed by reference, so assigning it changes which picture is drawn without
    // touching the button's own.
    void ChoosePicture(TGDIPPicture*& Picture) override
    {
        if (Replacement)
            Picture = Replacement;
    }
    void AfterPaint() override { Log.push_back(L"after"); }
};

// A PNG picture of Size x Size in one colour.
TOwned<TGDIPPicture> SolidPicture(int Size, TColor Colour)
{
    pngwriter::Image image;
    image.Width = image.Height = Size;
    image.ColorType = 2;
    // Filter 0 stores the rows as they are.
    image.Filter = 0;
    for (int i = 0; i < Size * Size; ++i)
        image.Samples.insert(image.Samples.end(), {GetRValue(Colour), GetGValue(Colour), GetBValue(Colour)});
    const std::string bytes = pngwriter::Encode(image);
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    stream->Write(bytes.data(), static_cast<int>(bytes.size()));
    // Back to the start, because writing left the position behind the last byte.
    stream->SetPosition(0);
    TOwned<TGDIPPicture> picture(New<TGDIPPicture>());
    picture->LoadFromStream(stream.get());
    // The caller becomes the owner and has to keep the picture for as long as a plain pointer to
    // it is in use.
    return picture;
}

class GlowHooks : public GlowPaint {
protected:
    // The hooked button sits at y = 60, below the fixture's own button, which ends at 50, so
    // neither covers the other.
    void SetUp() override
    {
        GlowPaint::SetUp();
        hooked = New<THookedGlowButton>(form);
        hooked->SetBounds(10, 60, 120, 30);
        hooked->SetCaption(L"Go");
        hooked->GetFont()->SetColor(clNavy);
        hooked->SetParent(form);
        Pump();
    }
    // Takes a fresh snapshot at each call, so it shows the hooks' present settings. The result is
    // empty when the colour does not appear.
    TRect Extent(TColor Colour)
    {
        TSnapshot face(hooked);
        return face.Extent(Colour, TRect(0, 0, face.Width(), face.Height()));
    }
    THookedGlowButton* hooked = nullptr;
};

// Red stands for the image list and lime for the hook, so the colour found tells which source the
// button chose.
TEST_F(GlowHooks, AGlyphOfTheDescendantComesBeforePictureAndImages)
{
    hooked->SetImages(NewImageList(form, 16, 16, {clRed}));
    hooked->SetImageIndex(0);
    EXPECT_EQ(Extent(clRed).Width(), 16) << "the image without a hook glyph";
    hooked->GlyphColour = clLime;
    const TRect glyph = Extent(clLime);
    EXPECT_EQ(glyph.Width(), 10);
    EXPECT_EQ(glyph.Height(), 10);
    EXPECT_TRUE(Extent(clRed).IsEmpty());
    EXPECT_LT(glyph.right, Extent(clNavy).left) << "left of the caption";
    EXPECT_EQ(glyph.top, (30 - 10) / 2) << "centred in the height";

    // The automatic size counts the hook's glyph: 6 pixels narrower than the image.
    hooked->GlyphColour = clNone;
    // The hook is switched off for the first measuring, which gives the width with the 16 pixel
    // image to compare with.
    hooked->SetAutoSize(true);
    Pump();
    const int withImage = hooked->GetWidth();
    hooked->GlyphColour = clLime;
    // The colour is a plain field and setting it does not reach the button, so the caption is
    // changed and changed back to bring on a new measuring.
    hooked->SetCaption(L"Go ");
    hooked->SetCaption(L"Go");
    Pump();
    // 16 - 10 = 6, the difference between the two glyph widths; the rest of the button is the
    // same.
    EXPECT_EQ(hooked->GetWidth(), withImage - 6);

    // Without a caption it is centred.
    hooked->SetAutoSize(false);
    hooked->SetBounds(10, 60, 120, 30);
    hooked->SetCaption(L"");
    // (120 - 10) / 2 = 55 across and (30 - 10) / 2 = 10 down.
    EXPECT_EQ(Extent(clLime), TRect(55, 10, 65, 20));
}

TEST_F(GlowHooks, APictureOfTheDescendantReplacesTheChosenOneAndAnIconTheCaptionless)
{
    // The two pictures differ in size as well as in colour, so neither can be taken for the other.
    const TOwned<TGDIPPicture> own = SolidPicture(12, clYellow);
    const TOwned<TGDIPPicture> replacement = SolidPicture(14, clFuchsia);
    hooked->SetPicture(own.get());
    EXPECT_EQ(Extent(clYellow).Width(), 12);
    hooked->Replacement = replacement.get();
    EXPECT_EQ(Extent(clFuchsia).Width(), 14);
    EXPECT_TRUE(Extent(clYellow).IsEmpty());

    // An icon stands in for the picture of a button without caption only.
    hooked->Replacement = nullptr;
    hooked->Icon()->LoadFromResourceName(HInstance(), L"TAVELIN_TEST_ICON");
    // An icon that did not load would leave the picture in place, so the test stops here rather
    // than go on with a false setting.
    ASSERT_FALSE(hooked->Icon()->GetEmpty());
    EXPECT_EQ(Extent(clYellow).Width(), 12) << "with a caption the picture stays";
    hooked->SetCaption(L"");
    TSnapshot withIcon(hooked);
    EXPECT_TRUE(Extent(clYellow).IsEmpty());
    hooked->SetPicture(nullptr);
    // The icon is emptied and the same picture set again, so the second snapshot differs from the
    // first in the icon alone.
    hooked->Icon()->Assign(nullptr);
    hooked->SetPicture(own.get());
    int differing = 0;
    TSnapshot withPicture(hooked);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            differing += withIcon.Pixel(x, y) != withPicture.Pixel(x, y);
    // More pixels differ than the 12 x 12 picture has, so the icon must have drawn something and
    // not merely hidden the picture.
    EXPECT_GT(differing, 12 * 12) << "the icon is drawn where the picture was";
}

TEST_F(GlowHooks, AfterPaintRunsOnceEachPaintBeforeOnDrawButton)
{
    hooked->OnDrawButton = [this](TObject*, TCanvas*, TRect, TGlowButtonState) { hooked->Log.push_back(L"draw"); };
    // Paints made since the set-up have already written to the log, so it is emptied just before
    // the one that counts.
    hooked->Log.clear();
    TSnapshot face(hooked);
    // The whole log is compared, which checks the order and that each entry came exactly once.
    EXPECT_EQ(hooked->Log, (std::vector<String>{L"after", L"draw"}));
}

// The face as a PNG in the folder TAVELIN_SHOT_DIR names, for a person to
// look at; nothing without it.
void SaveShot(TAdvGlowButton* Button, const char* Name)
{
    const char* dir = std::getenv("TAVELIN_SHOT_DIR");
    // An unset and an empty variable both mean that no picture is wanted.
    if (!dir || !*dir)
        return;
    TSnapshot face(Button);
    pngwriter::Image image;
    image.Width = face.Width();
    image.Height = face.Height();
    image.ColorType = 2;
    image.Filter = 0;
    for (int y = 0; y < face.Height(); ++y)
        for (int x = 0; x < face.Width(); ++x) {
            const TColor p = face.Pixel(x, y);
            image.Samples.insert(image.Samples.end(), {GetRValue(p), GetGValue(p), GetBValue(p)});
        }
    // Binary mode keeps bytes of value 10 from being written as a line break of two characters.
    // The folder must already exist, since opening the file does not create it.
    std::ofstream(std::string(dir) + "\\" + Name, std::ios::binary) << pngwriter::Encode(image);
}

TEST_F(GlowCaption, AutoSizeWrapsTheCaptionWithinTheMaximumWidth)
{
    const String caption = L"Inventory of every computer in the list, one after another";
    button->GetFont()->SetColor(clNavy);
    button->GetFont()->SetQuality(fqNonAntialiased);
    button->SetCaption(caption);
    // The limit is what makes wrapping necessary: without it the automatic width would grow with
    // the caption.
    button->GetConstraints()->SetMaxWidth(100);
    for (int major : {6, 5}) {
        // 6: "Segoe UI", which the screen does not list: GDI. 5: "Tahoma": GDI+.
        PlatformProbe().WindowsMajor = major;
        // Measures the caption in the face the button uses for this Windows version. The name is
        // set after Assign, which would otherwise put the font's own name back.
        TOwned<TBitmap> probe(New<TBitmap>());
        probe->GetCanvas()->GetFont()->Assign(button->GetFont());
        probe->GetCanvas()->GetFont()->SetName(GetDefaultUIFontName());
        const int lineWidth = probe->GetCanvas()->TextWidth(caption);
        const int lineHeight = probe->GetCanvas()->TextHeight(caption);
        // The text is wider than two full buttons, so it needs at least three lines. The checks
        // for height and number of bands rest on this.
        ASSERT_GT(lineWidth, 2 * 100) << "one line would not fit";

        // Auto size goes off, the old bounds come back and it goes on again, so the second version
        // is measured from the same start and not from the first one's result.
        button->SetAutoSize(false);
        button->SetBounds(10, 10, 169, 40);
        button->SetAutoSize(true);
        Pump();
        EXPECT_LE(button->GetWidth(), 100) << "Windows " << major;
        EXPECT_GE(button->GetHeight(), 3 * lineHeight) << "room for the wrapped lines, Windows " << major;
        const auto bands = TextBands();
        EXPECT_GE(bands.size(), 3u) << "Windows " << major;
        ASSERT_FALSE(bands.empty());
        EXPECT_LT(bands.back().second, button->GetHeight() - 2) << "the last line is inside, Windows " << major;
        // No line is cut at the sides.
        TSnapshot face(button);
        const TRect ink = face.Extent(clNavy, TRect(0, 0, face.Width(), face.Height()));
        // Ink on the outermost columns would mean that a line runs into the border or is cut off
        // there.
        EXPECT_GT(ink.left, 1) << "Windows " << major;
        EXPECT_LT(ink.right, face.Width() - 1) << "Windows " << major;
        SaveShot(button, major == 5 ? "glow-wrapped-gdiplus.png" : "glow-wrapped-gdi.png");
    }
}

// --- The kept face ---------------------------------------------------------------------------
// A paint where nothing changed copies the face drawn last; every change of
// what the face shows draws it anew, exactly as a button made with the
// change shows it.

bool SamePixels(const TSnapshot& a, const TSnapshot& b)
{
    // Compared first, so that the loops never read outside the smaller picture; different sizes
    // simply count as different.
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                return false;
    return true;
}

// Reaches the state fields, to change them without asking for a repaint.
class TQuietGlowButton : public TAdvGlowButton {
public:
    using TAdvGlowButton::TAdvGlowButton;
    // Sets the field alone, with no message and no repaint request. The next paint has to notice
    // the new state by itself.
    void SetHotQuietly() { FHot = true; }
};

// Each change is checked from two sides: it must show on a button that already has a kept face,
// and the result must equal that of a new button given the same change, which has no older face to
// fall back on.
TEST_F(GlowPaint, AKeptFaceGivesWayToEachChange)
{
    const TOwned<TGDIPPicture> picture = SolidPicture(12, clLime);
    TImageList* images = NewImageList(form, 16, 16, {clRed});
    // Starts blue, but the "image list content" row copies the red images into it, so it is red
    // from then on. Rows added after that one must not count on the blue.
    TImageList* blue = NewImageList(form, 16, 16, {clBlue});
    using TStep = std::function<void(TQuietGlowButton*)>;
    // Before is left empty in rows that need no starting state, and is tested before it is called.
    struct TChange {
        const char* What;
        TStep Apply;
        TStep Before; // the state the change starts from, when it needs one
    };
    const TChange changes[] = {
        {"caption", [](TQuietGlowButton* b) { b->SetCaption(L"Stop inventory"); }},
        {"font size", [](TQuietGlowButton* b) { b->GetFont()->SetSize(12); }},
        {"font colour", [](TQuietGlowButton* b) { b->GetFont()->SetColor(clRed); }},
        {"size", [](TQuietGlowButton* b) { b->SetBounds(10, 10, 150, 34); }},
        {"hot",
         [](TQuietGlowButton* b) {
             b->Perform(CM_MOUSEENTER, 0, 0);
             while (b->GetFading())
                 b->FadeTick();
         }},
        {"hot, unannounced", [](TQuietGlowButton* b) { b->SetHotQuietly(); }},
        {"checked",
         [](TQuietGlowButton* b) {
             b->SetStyle(bsCheck);
             b->SetDown(true);
         }},
        {"colours", [](TQuietGlowButton* b) { b->GetAppearance()->SetColor(clYellow); }},
        {"border colour", [](TQuietGlowButton* b) { b->GetAppearance()->SetBorderColor(clRed); }},
        {"look", [](TQuietGlowButton* b) { b->SetComponentStyle(tsOffice2007Obsidian); }},
        {"picture", [&](TQuietGlowButton* b) { b->SetPicture(picture.get()); }},
        {"image",
         [&](TQuietGlowButton* b) {
             b->SetImages(images);
             b->SetImageIndex(0);
         }},
        {"image list content", [&](TQuietGlowButton* b) { b->GetImages()->Assign(images); },
         [&](TQuietGlowButton* b) { b->SetImages(blue); }},
        {"disabled", [](TQuietGlowButton* b) { b->SetEnabled(false); }},
        {"focus",
         [](TQuietGlowButton* b) {
             b->SetFocus();
             Pump();
         }},
    };
    // The image index is 0 from the start although there is no list yet, so a row only has to give
    // the button a list for its image to appear.
    auto make = [&] {
        auto* b = New<TQuietGlowButton>(form);
        b->SetBounds(10, 10, 169, 40);
        b->SetCaption(L"Start inventory");
        b->SetImageIndex(0);
        b->SetParent(form);
        return b;
    };
    for (const TChange& change : changes) {
        SCOPED_TRACE(change.What);
        TQuietGlowButton* kept = make();
        if (change.Before)
            change.Before(kept);
        const TSnapshot before(kept);
        // Nothing changes between these two snapshots, so the second paint may use the kept face
        // and must look the same as the first.
        const TSnapshot again(kept);
        EXPECT_TRUE(SamePixels(before, again)) << "the kept copy shows what drawing showed";
        change.Apply(kept);
        const TSnapshot after(kept);
        EXPECT_FALSE(SamePixels(after, before)) << "the change shows";
        // Freed before the comparison button is made, as both take the same place on the form.
        kept->Free();

        TQuietGlowButton* made = make();
        if (change.Before)
            change.Before(made);
        // The same steps in the same order as for the first button, but with no paint asked for in
        // between.
        change.Apply(made);
        const TSnapshot expected(made);
        made->Free();
        EXPECT_TRUE(SamePixels(after, expected)) << "as a button made with the change";
    }
}

// The window shows the same pixels whether a paint draws the face anew
// (after a repaint request) or copies the face kept from before: the
// rounded corners' smoothing included, in every look and state.
TEST_F(GlowPaint, TheWindowShowsTheKeptFaceFromTheFirstPaintOn)
{
    button->SetCaption(L"Start inventory");
    const TPackStyle looks[] = {tsOffice2003Blue, tsOffice2007Luna, tsWindowsVista, tsWindows7, tsOffice2010Blue,
                                tsWindows10};
    // Each look is checked first cold and then hot on the same button, so both kinds of face are
    // kept and copied.
    for (const TPackStyle look : looks) {
        for (const bool hot : {false, true}) {
            SCOPED_TRACE(testing::Message() << "look " << int(look) << (hot ? ", hot" : ""));
            button->SetComponentStyle(look);
            if (hot)
                Hover();
            // The button's own request marks the face as out of date, and UpdateWindow paints at
            // once instead of waiting for the message loop.
            button->Invalidate();
            UpdateWindow(button->Handle());
            const auto drawn = TSnapshot::AsItIs(button->Handle());
            // Asks Windows for the repaint and goes past the button's Invalidate: nothing has told
            // the button of a change, so this paint can copy the kept face.
            RedrawWindow(button->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            const auto kept = TSnapshot::AsItIs(button->Handle());
            EXPECT_TRUE(SamePixels(*drawn, *kept));
            // A third way to the same pixels: the button painted into a snapshot instead of read
            // back from its window.
            const TSnapshot copied(button);
            EXPECT_TRUE(SamePixels(*kept, copied)) << "a copy of the window shows what the window shows";
            if (hot)
                button->Perform(CM_MOUSELEAVE, 0, 0);
            // Ticks the fade after the leave to its end, so that the next look starts from a
            // resting button.
            while (button->GetFading())
                button->FadeTick();
        }
    }
}

TEST_F(GlowPaint, AKeptFaceLeavesTheCanvasAsDrawingDid)
{
    // The GDI text path leaves the caption's font and a transparent
    // background on the canvas, where OnDrawButton finds them.
    button->SetCaption(L"Start inventory");
    // Chooses the GDI text path, the one that leaves its font and background mode behind.
    button->SetAntiAlias(aaNone);
    button->GetFont()->SetColor(clMaroon);
    // What a handler would find on the canvas; the defaulted comparison checks all four members.
    struct TSeen {
        String Name;
        int Size;
        TColor Color;
        int BkMode;
        bool operator==(const TSeen&) const = default;
    };
    std::vector<TSeen> seen;
    button->OnDrawButton = [&](TObject*, TCanvas* canvas, TRect, TGlowButtonState) {
        TFont* font = canvas->GetFont();
        seen.push_back({font->GetName(), font->GetSize(), font->GetColor(), GetBkMode(canvas->GetHandle())});
    };
    // Three paints with nothing changed in between: the first has to draw the face, and the later
    // ones may copy it, but the handler must not be able to tell.
    for (int i = 0; i < 3; ++i) {
        TSnapshot face(button);
        // Set to opaque after the paint, so that a transparent mode seen by a later call was put
        // there by that paint and is not left over from this one.
        SetBkMode(face.DC(), OPAQUE);
    }
    ASSERT_EQ(seen.size(), 3u);
    // The first paint is checked against fixed values and the others against the first, so all
    // three cannot agree on a wrong state.
    EXPECT_EQ(seen[0].Color, clMaroon);
    EXPECT_EQ(seen[0].BkMode, TRANSPARENT);
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(seen[2], seen[0]);
}

} // namespace
