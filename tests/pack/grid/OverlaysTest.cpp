// The overlay windows and masks: arrow regions, the layered focus frame
// round a cell, the alpha mask that refuses bad inputs, the blur, and the
// XOR sizing lines that a second drawing takes away.
#include "DataGridSupport.h"
#include "AdvGridOverlays.h"
#include "GdiHandles.h"
#include "PlatformProbe.h"
#include "SysUtils.h"
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>

using namespace datagrid_test;

namespace {

// The caller owns the returned bitmap. Rectangles here leave out their right and bottom edges, so
// (0, 0, w, h) covers the whole bitmap.
TOwned<TBitmap> Filled(TPixelFormat format, int w, int h, TColor color)
{
    TOwned<TBitmap> b(New<TBitmap>());
    b->SetPixelFormat(format);
    b->SetSize(w, h);
    b->GetCanvas()->GetBrush()->SetColor(color);
    b->GetCanvas()->FillRect(TRect(0, 0, w, h));
    return b;
}

// Blue, green, red of a 24-bit pixel.
RGBTRIPLE Pixel24(TBitmap* b, int x, int y) { return static_cast<const RGBTRIPLE*>(b->GetScanLine(y))[x]; }
// Reads one pixel as 0xAARRGGBB, so blue is the low byte. As with Pixel24, x and y are not checked
// and the bitmap must really have the named depth, or the cast reads the wrong bytes.
DWORD Pixel32(TBitmap* b, int x, int y) { return static_cast<const DWORD*>(b->GetScanLine(y))[x]; }

} // namespace

TEST(AlphaMask, MergePremultipliesByTheMasksRed)
{
    // Only red is set in the mask, so a merge that took its alpha from green or blue would give 0
    // here.
    auto mask = Filled(pf24bit, 4, 4, RGB(128, 0, 0));
    auto colour = Filled(pf24bit, 4, 4, RGB(200, 100, 50));
    TOwned<TGridAlphaMask> alpha(New<TGridAlphaMask>());
    alpha->MergeMask(mask.get(), colour.get(), clNone);
    ASSERT_EQ(alpha->GetWidth(), 4);
    const DWORD p = Pixel32(alpha.get(), 2, 2);
    // The top byte is the mask's red, 128. The colour channels are scaled by 128/255 and rounded:
    // 200 gives 100.39, so 100; 100 gives 50.2, so 50; 50 gives 25.1, so 25.
    EXPECT_EQ(p >> 24, 128u);
    EXPECT_EQ((p >> 16) & 0xFF, static_cast<DWORD>(std::lround(200 * 128 / 255.0)));
    EXPECT_EQ((p >> 8) & 0xFF, static_cast<DWORD>(std::lround(100 * 128 / 255.0)));
    EXPECT_EQ(p & 0xFF, static_cast<DWORD>(std::lround(50 * 128 / 255.0)));
}

TEST(AlphaMask, BadInputsChangeNothing)
{
    struct Case {
        const char* name;
        TPixelFormat maskFormat;
        int maskW, maskH;
        TPixelFormat colourFormat;
    };
    // The colour bitmap is 8 by 8 in all four cases. The first two have a wrong depth on one side;
    // the last two have a mask smaller than the colour in one direction, which a merge walking the
    // colour's size would read past.
    const Case cases[] = {
        {"32-bit colour", pf24bit, 8, 8, pf32bit},
        {"32-bit mask", pf32bit, 8, 8, pf24bit},
        {"narrow mask", pf24bit, 3, 8, pf24bit},
        {"short mask", pf24bit, 8, 2, pf24bit},
    };
    for (const Case& c : cases) {
        auto mask = Filled(c.maskFormat, c.maskW, c.maskH, clWhite);
        auto colour = Filled(c.colourFormat, 8, 8, clRed);
        TOwned<TGridAlphaMask> alpha(New<TGridAlphaMask>());
        // A size that matches neither input, so a merge that resized its target before refusing
        // the inputs would show up as a changed width or height.
        alpha->SetSize(2, 2);
        alpha->MergeMask(mask.get(), colour.get(), clNone);
        EXPECT_EQ(alpha->GetWidth(), 2) << c.name;
        EXPECT_EQ(alpha->GetHeight(), 2) << c.name;
    }

    // Masks of different sizes copy only what both have.
    TOwned<TGridAlphaMask> big(New<TGridAlphaMask>());
    big->SetSize(6, 6);
    TOwned<TGridAlphaMask> small(New<TGridAlphaMask>());
    small->SetSize(2, 3);
    // Pixel (1, 1) lies inside both the 2 by 3 and the 6 by 6 mask, so it belongs to the part that
    // Assign copies.
    static_cast<DWORD*>(small->GetScanLine(1))[1] = 0x80402010;
    small->SetOpacity(77);
    // Assign takes over the opacity and the shared pixels but leaves the target's size alone: big
    // stays 6 wide.
    big->Assign(small.get());
    EXPECT_EQ(big->GetOpacity(), 77);
    EXPECT_EQ(big->GetWidth(), 6);
    EXPECT_EQ(Pixel32(big.get(), 1, 1), 0x80402010u);
    // Now the source is the larger one, so the copy has to stop at small's 2 by 3 pixels.
    small->Assign(big.get());
    EXPECT_EQ(Pixel32(small.get(), 1, 1), 0x80402010u);
}

TEST(AlphaMask, BlurKeepsWhiteWhiteAndRefusesOtherDepths)
{
    auto b32 = Filled(pf32bit, 10, 10, clWhite);
    try {
        BlurBitmap(b32.get(), 2);
        // Reached only when BlurBitmap returns without throwing.
        ADD_FAILURE() << "a 32-bit bitmap is refused";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), L"Blur only works for 24-bit bitmaps");
    }

    auto white = Filled(pf24bit, 60, 60, clWhite);
    BlurBitmap(white.get(), 1);
    // Two corners, the centre and a point near the left edge. Near an edge the kernel reaches past
    // the bitmap; if the pixels it misses there counted as black, white would turn grey.
    for (const POINT p : {POINT{0, 0}, POINT{30, 30}, POINT{59, 59}, POINT{5, 40}}) {
        const RGBTRIPLE t = Pixel24(white.get(), p.x, p.y);
        EXPECT_EQ(t.rgbtRed, 255) << p.x << "," << p.y;
        EXPECT_EQ(t.rgbtBlue, 255);
    }

    // Radius 0 has no kernel: the bitmap stays.
    auto edge = Filled(pf24bit, 30, 30, clBlack);
    edge->GetCanvas()->GetBrush()->SetColor(clWhite);
    // Columns 0 to 14 become white and 15 to 29 stay black, so the checks at x = 14 and x = 15
    // read the two sides of the edge.
    edge->GetCanvas()->FillRect(TRect(0, 0, 15, 30));
    BlurBitmap(edge.get(), 0);
    EXPECT_EQ(Pixel24(edge.get(), 14, 5).rgbtRed, 255);
    EXPECT_EQ(Pixel24(edge.get(), 15, 5).rgbtRed, 0);
    // A real radius softens the edge.
    BlurBitmap(edge.get(), 3);
    // Black next to the edge must gain some white and white must lose some. Only the direction is
    // tested here; the exact weights are tested by the line blur below.
    EXPECT_GT(Pixel24(edge.get(), 15, 5).rgbtRed, 0);
    EXPECT_LT(Pixel24(edge.get(), 14, 5).rgbtRed, 255);
}

TEST(AlphaMask, BlurSpreadsALineByTheTrimmedKernel)
{
    // A white line one pixel wide, blurred: each pixel beside it takes the
    // kernel's weight at its distance times 255, truncated. The kernel drops
    // its outer pairs while the weight dropped so far is below 1/510, so the
    // pair that crosses that bound is dropped too: half-width 2 for radius
    // 1, 5 for radius 2.
    struct Case {
        double radius;
        // The final 0 in each list is the first pixel beyond the kernel, at distance 3 for radius
        // 1 and 6 for radius 2. Because each value is truncated, a spread does not add up to 255:
        // radius 1 gives 102 + 2 * 62 + 2 * 13 = 252.
        std::vector<int> spread; // at distances 0, 1, 2 ... from the line
    };
    const Case cases[] = {
        {1, {102, 62, 13, 0}},
        {2, {51, 45, 31, 16, 6, 2, 0}},
    };
    for (const Case& c : cases) {
        auto b = Filled(pf24bit, 60, 60, clBlack);
        b->GetCanvas()->GetBrush()->SetColor(clWhite);
        // The right edge is left out, so only column 10 turns white. The largest distance tested
        // is 6, which keeps x between 4 and 16, inside the bitmap.
        b->GetCanvas()->FillRect(TRect(10, 0, 11, 60));
        BlurBitmap(b.get(), c.radius);
        // The line runs the full height, so blurring along the columns must not change it. Rows 2
        // and 57 show this close to the top and bottom edges, row 30 in the middle.
        for (int y : {2, 30, 57})
            for (size_t d = 0; d < c.spread.size(); ++d)
                for (int x : {10 + static_cast<int>(d), 10 - static_cast<int>(d)}) {
                    const RGBTRIPLE t = Pixel24(b.get(), x, y);
                    EXPECT_EQ(t.rgbtRed, c.spread[d]) << "radius " << c.radius << " at " << x << "," << y;
                    EXPECT_EQ(t.rgbtGreen, c.spread[d]);
                }
    }
}

TEST(AlphaMask, RoundRectMaskIsARingOrAFill)
{
    TOwned<TBitmap> ring(New<TBitmap>());
    // The last argument decides the shape: 4 draws a ring of that thickness, 0 fills the whole
    // rounded rectangle. The inner pixel (20, 15) tells the two apart.
    CreateRoundRectMask(ring.get(), 40, 30, 0, 5, 4);
    EXPECT_EQ(ring->GetPixelFormat(), pf24bit);
    // x = 20 is halfway along the top side, clear of the rounded corners.
    EXPECT_EQ(Pixel24(ring.get(), 20, 4).rgbtRed, 255) << "on the outline";
    EXPECT_EQ(Pixel24(ring.get(), 20, 15).rgbtRed, 0) << "inside";
    EXPECT_EQ(Pixel24(ring.get(), 0, 0).rgbtRed, 0) << "outside";
    TOwned<TBitmap> fill(New<TBitmap>());
    CreateRoundRectMask(fill.get(), 40, 30, 0, 5, 0);
    EXPECT_EQ(Pixel24(fill.get(), 20, 15).rgbtRed, 255);
}

TEST(Overlays, ArrowWindowsTakeTheirShape)
{
    TShownGrid<> g(3, 3);
    struct Case {
        TArrowDirection dir;
        POINT inside, outside;
    };
    // The outside points still lie within the 11 by 11 window, so a window left with its full
    // rectangle fails on them. Left and right use different points because their wide ends are on
    // opposite sides.
    const Case cases[] = {
        {arrUp, {5, 2}, {0, 0}},
        {arrDown, {5, 2}, {0, 0}},
        {arrLeft, {2, 5}, {7, 1}},
        {arrRight, {6, 5}, {1, 1}},
    };
    for (const Case& c : cases) {
        TArrowWindow* arrow = New<TArrowWindow>(g.grid);
        arrow->Init(g.grid, c.dir);
        arrow->SetBounds(0, 0, 11, 11);
        HWND h = arrow->GetHandle();
        const DWORD style = static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE));
        // The two masked bits may be set or not; beyond them the style must be WS_POPUP alone,
        // which rules out a border, a caption or a child window.
        EXPECT_EQ(style & ~static_cast<DWORD>(WS_VISIBLE | WS_CLIPSIBLINGS), static_cast<DWORD>(WS_POPUP))
            << "a bare popup";
        // GetWindowRgn copies into a region that must already exist, so an empty one is made
        // first. It returns ERROR when the window has no region, and then the point tests would
        // mean nothing.
        TRegionHandle region(CreateRectRgn(0, 0, 0, 0));
        ASSERT_NE(GetWindowRgn(h, region.Get()), ERROR) << c.dir;
        EXPECT_TRUE(PtInRegion(region.Get(), c.inside.x, c.inside.y)) << c.dir;
        EXPECT_FALSE(PtInRegion(region.Get(), c.outside.x, c.outside.y)) << c.dir;
        // TColor keeps red in the low byte and blue in the third, so this is pure green, the
        // colour before any SetArrowColor.
        EXPECT_EQ(arrow->GetColor(), TColor(0x00FF00));
        arrow->Free();
    }
}


namespace {

// What a control paints of its client area, read at chosen pixels.
class TClientPicture {
public:
    // The picture is taken once, at construction. Later changes to the control do not reach it, so
    // a test that changes something has to build a new picture.
    explicit TClientPicture(TWinControl* control) : bitmap_(New<TBitmap>())
    {
        bitmap_->SetPixelFormat(pf32bit);
        bitmap_->SetSize(control->GetClientWidth(), control->GetClientHeight());
        control->PaintTo(bitmap_->GetCanvas()->GetHandle(), 0, 0);
    }
    // The coordinates are client coordinates of the control and are not checked against the
    // bitmap's size.
    COLORREF Pixel(int x, int y) const
    {
        const DWORD p = static_cast<const DWORD*>(bitmap_->GetScanLine(y))[x];
        // The bitmap keeps red in the third byte, a COLORREF keeps it in the first, so the
        // channels are swapped and the top byte is dropped: 0x00FF0000 becomes 0x000000FF, red in
        // both.
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    int Count(COLORREF Wanted) const
    {
        int n = 0;
        // Counts exact matches only; a pixel one step off in a channel is not counted.
        for (int y = 0; y < bitmap_->GetHeight(); ++y)
            for (int x = 0; x < bitmap_->GetWidth(); ++x)
                n += Pixel(x, y) == Wanted;
        return n;
    }
    int Dark() const
    {
        int n = 0;
        for (int y = 0; y < bitmap_->GetHeight(); ++y)
            for (int x = 0; x < bitmap_->GetWidth(); ++x) {
                const COLORREF p = Pixel(x, y);
                // Dark means that the three channels add up to less than 200: (60, 60, 60) gives
                // 180 and counts, (128, 128, 128) gives 384 and does not. Partly blended edge
                // pixels of text therefore count only when they are near the text colour.
                n += GetRValue(p) + GetGValue(p) + GetBValue(p) < 200;
            }
        return n;
    }

private:
    TOwned<TBitmap> bitmap_;
};

} // namespace

TEST(Overlays, TheConstructorMakesTheOverlaysAtRunTimeOnly)
{
    TShownGrid<> g(5, 5);
    const TArrowDirection directions[] = {arrUp, arrDown, arrLeft, arrRight};
    for (TArrowDirection dir : directions) {
        TArrowWindow* arrow = g->GetArrowWindow(dir);
        ASSERT_NE(arrow, nullptr) << dir;
        EXPECT_EQ(arrow->GetDir(), dir);
        EXPECT_FALSE(arrow->GetVisible());
        EXPECT_EQ(arrow->GetParent(), g.grid);
    }
    // The arrows exist by now, so the setter has to pass the new colour on to them and not just
    // store it for the grid.
    g->SetArrowColor(0x0000FF);
    EXPECT_EQ(g->GetArrowWindow(arrRight)->GetColor(), TColor(0x0000FF));
    EXPECT_EQ(g->GetArrowColor(), TColor(0x0000FF));
    THeaderDragButton* button = g->GetMoveButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetGrid(), g.grid);
    EXPECT_FALSE(button->GetEnabled());
    EXPECT_FALSE(button->GetVisible());
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(button->GetHandle(), GWL_STYLE)) & (WS_POPUP | WS_BORDER),
              static_cast<DWORD>(WS_POPUP | WS_BORDER));
    EXPECT_NE(g->GetFocusWindow(), nullptr);

    TOwned<TForm> form(New<TForm>(nullptr));
    // The form must be designing before the grid is built, because the grid's constructor is where
    // the overlays are made or left out. Setting it afterwards would find them already there.
    form->SetDesigning(true);
    TAdvStringGrid* designed = New<TAdvStringGrid>(form.get());
    EXPECT_EQ(designed->GetArrowWindow(arrUp), nullptr);
    EXPECT_EQ(designed->GetMoveButton(), nullptr);
    EXPECT_EQ(designed->GetFocusWindow(), nullptr);
}

TEST(Overlays, HeaderDragButtonDrawsItsCaptionPlainOrMarkedUp)
{
    TShownGrid<> g(5, 5);
    THeaderDragButton* button = g->GetMoveButton();
    button->SetBounds(0, 0, 120, 24);
    // The hidden popup gets its window when a header drag first shows it;
    // painting it to a bitmap needs that window now.
    button->HandleNeeded();
    // Sets the caption, paints the button afresh and returns its count of dark pixels. Bold
    // strokes are wider, so more ink stands for more bold text.
    auto inkOf = [&](const String& caption) {
        button->SetCaption(caption);
        return TClientPicture(button).Dark();
    };
    // The caption takes the header cell's font (bold by default), and the
    // tags start from it: a plain header font shows only the tagged word bold.
    g->GetFixedFont()->SetStyle(TFontStyles());
    const int plain = inkOf(L"Wide header");
    const int bold = inkOf(L"<b>Wide</b> header");
    EXPECT_GT(plain, 0);
    EXPECT_GT(bold, plain) << "the tag pair makes its word bold";
    // Painting the same caption again must give the same count, so the bold of the tagged word
    // does not carry over into the next drawing.
    EXPECT_EQ(inkOf(L"<b>Wide</b> header"), bold);
    g->GetFixedFont()->SetStyle(TFontStyles() << fsBold);
    EXPECT_GT(inkOf(L"Wide header"), bold) << "a bold header font makes the whole caption bold";
}

TEST(Overlays, SizingLinesDrawnTwiceLeaveThePixels)
{
    TShownGrid<> g(4, 4);
    TOwned<TBitmap> dib(New<TBitmap>());
    dib->SetPixelFormat(pf32bit);
    dib->SetSize(g->GetWidth(), g->GetHeight());
    // A colour with three different, non-zero channels as the background, against which an
    // inverted or XORed pixel is easy to tell.
    dib->GetCanvas()->GetBrush()->SetColor(static_cast<TColor>(RGB(40, 90, 160)));
    dib->GetCanvas()->FillRect(TRect(0, 0, dib->GetWidth(), dib->GetHeight()));
    auto* canvas = dynamic_cast<TControlCanvas*>(g->GetCanvas());
    ASSERT_NE(canvas, nullptr);
    // Leaves out the top byte, so that only the colour is compared.
    auto pixel = [&](int x, int y) { return Pixel32(dib.get(), x, y) & 0xFFFFFF; };
    const DWORD plain = pixel(50, 40);
    // Runs the drawing call with the grid's canvas pointed at the bitmap, so the lines land where
    // their pixels can be read back.
    auto draw = [&](auto how) { canvas->PaintOn(dib->GetCanvas()->GetHandle(), how); };

    draw([&] { g->DrawColSizingLine(50); });
    int changed = 0;
    // The line is dotted, so a single pixel may fall into a gap. Twenty rows are counted and at
    // least one must differ.
    for (int y = 30; y < 50; ++y)
        changed += pixel(50, y) != plain;
    EXPECT_GT(changed, 0) << "a dotted line shows";
    // The neighbouring column stays as it was: the line does not spread to the right.
    EXPECT_EQ(pixel(51, 40), plain);
    draw([&] { g->DrawColSizingLine(50); });
    // The second drawing must undo the first over the full height, gaps included, so the whole
    // column is compared and not just the twenty rows.
    for (int y = 0; y < dib->GetHeight(); ++y)
        ASSERT_EQ(pixel(50, y), plain) << y;

    draw([&] { g->DrawRowSizingLine(40); });
    changed = 0;
    for (int x = 100; x < 140; ++x)
        changed += pixel(x, 40) != plain;
    EXPECT_GT(changed, 0);
    draw([&] { g->DrawRowSizingLine(40); });
    // Same check for the row line, over the full width.
    for (int x = 0; x < dib->GetWidth(); ++x)
        ASSERT_EQ(pixel(x, 40), plain) << x;
}

TEST(Overlays, BorderFrameByLookStyleAndFlatness)
{
    const TColor border = 0x3050F0;
    struct Case {
        const char* name;
        TGridLook look;
        bool single, flat, fitCells, comCtl6;
        COLORREF outer, inner;  // at (0, y) and (1, y); 0xFFFFFFFF: untouched
    };
    // No real colour can equal this marker, since RGB leaves the top byte at zero.
    constexpr COLORREF none = 0xFFFFFFFF;
    const COLORREF parent = ColorToRGB(clBtnFace);
    const COLORREF frame = ColorToRGB(border);
    // Read together, the rows give the order of the rules. There must be a single border, a look
    // other than standard, and no flat grid unless the look is custom. Then fitting cells give two
    // rings, parent colour at x = 0 and border colour at x = 1; without fitting cells only
    // comctl32 6 draws, one ring in the border colour.
    const Case cases[] = {
        {"fitting cells: parent colour outside, border inside", glVista, true, false, true, false, parent, frame},
        {"comctl32 6 draws the outline", glVista, true, false, false, true, frame, none},
        {"older comctl32 draws nothing", glVista, true, false, false, false, none, none},
        {"standard look has no frame", glStandard, true, false, true, true, none, none},
        {"soft look has one", glSoft, true, false, true, true, parent, frame},
        {"no border style", glVista, false, false, true, true, none, none},
        {"flat grid", glVista, true, true, true, true, none, none},
        {"flat custom grid still has one", glCustom, true, true, true, true, parent, frame},
    };
    TShownGrid<> g(4, 4);
    for (const Case& c : cases) {
        // The probe is shared by the whole program, so the version set here stays in force until
        // ResetPlatformProbe at the end of the test.
        PlatformProbe().ComCtlMajor = c.comCtl6 ? 6 : 5;
        g->SetLook(c.look);
        g->SetBorderColor(border);
        g->SetBorderStyle(c.single ? bsSingle : bsNone);
        g->SetFlat(c.flat);
        g->SetFitCellsInGrid(c.fitCells);
        // A fresh white bitmap for each case, so that a frame from the case before cannot be read
        // and an untouched pixel is known to be white.
        TOwned<TBitmap> dib(New<TBitmap>());
        dib->SetPixelFormat(pf32bit);
        dib->SetSize(g->GetWidth(), g->GetHeight());
        dib->GetCanvas()->GetBrush()->SetColor(clWhite);
        dib->GetCanvas()->FillRect(TRect(0, 0, dib->GetWidth(), dib->GetHeight()));
        g->DrawBorderFrame(dib->GetCanvas()->GetHandle());
        // Halfway down the left side, away from the corners where the top and bottom sides of the
        // frame meet it.
        const int y = g->GetHeight() / 2;
        auto at = [&](int x) {
            const DWORD p = Pixel32(dib.get(), x, y);
            return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        };
        EXPECT_EQ(at(0), c.outer == none ? RGB(255, 255, 255) : c.outer) << c.name;
        EXPECT_EQ(at(1), c.inner == none ? RGB(255, 255, 255) : c.inner) << c.name;
        // The frame must leave the middle of the grid alone.
        EXPECT_EQ(at(g->GetWidth() / 2), RGB(255, 255, 255)) << c.name;
    }
    ResetPlatformProbe();
}

TEST(Overlays, GradientOutsideTheCells)
{
    TShownGrid<> g(3, 3);
    TBackGround* back = g->GetBackGround();
    back->SetDisplay(bdGradientVert);
    back->SetColor(static_cast<TColor>(RGB(255, 0, 0)));
    back->SetColorTo(static_cast<TColor>(RGB(0, 0, 255)));
    const COLORREF window = ColorToRGB(g->GetColor());
    {
        const TClientPicture p(g.grid);
        // x = 500 lies to the right of the three columns, where the background shows.
        const COLORREF top = p.Pixel(500, 2);
        const COLORREF bottom = p.Pixel(500, g->GetClientHeight() - 3);
        EXPECT_GT(GetRValue(top), 240) << "starts red at the top";
        EXPECT_GT(GetBValue(bottom), 200) << "ends towards blue";
        // Between red and blue one channel falls as the other rises, so their sum stays near 255
        // at whatever height the point is.
        EXPECT_GT(GetRValue(p.Pixel(20, 200)) + GetBValue(p.Pixel(20, 200)), 200) << "below the last row too";
        // Both points are in row 10, so a difference comes from cell against background and not
        // from the height in the gradient.
        EXPECT_NE(p.Pixel(20, 10), p.Pixel(500, 10)) << "the cells keep their own colours";
    }
    back->SetColorTo(clNone);
    g->Invalidate();
    EXPECT_EQ(TClientPicture(g.grid).Pixel(500, 100), window) << "no second colour, no gradient";

    // The second colour has to be back before Assign, or the full grid would take over a
    // background that draws no gradient at all.
    back->SetColorTo(static_cast<TColor>(RGB(0, 0, 255)));
    TShownGrid<> full(40, 100);
    full->GetBackGround()->Assign(back);
    const TClientPicture p(full.grid);
    // Pure red is where the gradient starts, so not one such pixel may appear in a grid whose
    // cells cover the client area.
    EXPECT_EQ(p.Count(RGB(255, 0, 0)), 0) << "cells fill the area: nothing outside them";
}

namespace {

struct TMenuSeen {
    std::vector<std::wstring> captions;
    // Position of the checked item, or -1 while none has been found.
    int checked = -1;
    // Set once the items are read, so that later ticks neither read the menu again nor post the
    // keys a second time.
    bool chosen = false;
    int ticks = 0;
};
// A global, because a timer procedure gets no pointer of the caller's. The test resets it before
// the menu opens and reads it after the menu has closed.
TMenuSeen MenuSeen;

// Runs in the menu's modal loop: once the pop-up shows, its items are read
// and Up (from no selection, the last item) and Enter choose.
void CALLBACK ChooseLastMenuItem(HWND, UINT, UINT_PTR, DWORD)
{
    // A menu that never shows or never takes the keys ends rather than hangs.
    if (++MenuSeen.ticks > 1000)
        EndMenu();
    if (MenuSeen.chosen)
        return;
    // #32768 is the window class Windows uses for pop-up menus. Until that window is visible the
    // function returns and the next tick tries again.
    const HWND popup = FindWindowW(L"#32768", nullptr);
    if (!popup || !IsWindowVisible(popup))
        return;
    const HMENU menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
    if (!menu)
        return;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        // Cleared for each item, so a failed read gives an empty caption and not the text of the
        // item before.
        wchar_t text[64] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        MenuSeen.captions.push_back(text);
        if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED)
            MenuSeen.checked = i;
    }
    MenuSeen.chosen = true;
    // Posted, not sent: the menu's own loop takes the keys in this order after the timer procedure
    // has returned.
    PostMessageW(popup, WM_KEYDOWN, VK_UP, 0);
    PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
}

} // namespace

TEST(Overlays, DesignBoxWhileDesigning)
{
    TShownGrid<> g(3, 3);
    const COLORREF info = ColorToRGB(clInfoBk);
    // The same pixel is read three times in this test: grid colour at run time, box colour while
    // designing, and grid colour again once the box is closed.
    EXPECT_EQ(TClientPicture(g.grid).Pixel(g->GetClientWidth() - 60, g->GetClientHeight() - 3),
              ColorToRGB(g->GetColor()))
        << "no box at run time";
    g->SetDesigning(true);
    g->Invalidate();
    const int w = g->GetClientWidth();
    const int bottom = g->GetClientHeight();
    EXPECT_EQ(TClientPicture(g.grid).Pixel(w - 60, bottom - 3), info);

    // The items by their lines: from the box's top, h + 2 apart.
    TCanvas* canvas = g->GetCanvas();
    // The box's lines are spaced by the height of this font, so the same font must be selected
    // before h is measured.
    canvas->GetFont()->SetName(L"Tahoma");
    canvas->GetFont()->SetSize(8);
    const int h = canvas->TextHeight(L"gh");
    // The box is 4 * h + 18 high and sits at the bottom. With h = 13 that is 70 pixels; the four
    // bands start at 0, 15, 30 and 45 from its top, and the last one ends at 60, so offset 59
    // still hits item 3 and offset 60 hits nothing.
    const int top = bottom - (4 * h + 18);
    // Item 4 is the spot at the right end of the title line; a click there closes the box, as the
    // end of the test shows.
    EXPECT_EQ(g->DesignHelperHitTest(w - 5, top + 4), 4);
    EXPECT_EQ(g->DesignHelperHitTest(w - 140, top + (h + 2) + 3), 1);
    EXPECT_EQ(g->DesignHelperHitTest(w - 140, top + 2 * (h + 2) + 3), 2);
    EXPECT_EQ(g->DesignHelperHitTest(w - 140, top + 3 * (h + 2) + 3), 3);
    EXPECT_EQ(g->DesignHelperHitTest(w - 200, top + 3 * (h + 2) + 3), -1) << "left of the box";
    EXPECT_EQ(g->DesignHelperHitTest(w - 5, top + 3 * (h + 2) + 3), -1) << "right of the caption";
    EXPECT_EQ(g->DesignHelperHitTest(w - 140, top + 4 * (h + 2) - 1), 3) << "the fourth band's last row";
    EXPECT_EQ(g->DesignHelperHitTest(w - 140, top + 4 * (h + 2)), -1) << "below the fourth band";

    // The click toggles the option, so the state before it is kept for comparison and no default
    // is assumed.
    const bool editing = g->GetOptions().Contains(goEditing);
    g->DesignHelperClick(w - 140, top + (h + 2) + 3);
    EXPECT_NE(g->GetOptions().Contains(goEditing), editing);
    // Puts the look at a known place in the menu, position 1, and away from the last item that the
    // keys will choose.
    g->SetLook(glSoft);
    {
        // The look menu: read while open, then the last item chosen by keys.
        MenuSeen = {};
        // The click below does not return until the menu has closed, so the timer must be running
        // first. With no window it ticks through whatever loop this thread is in, the menu's
        // included. At 30 ms a tick, the limit of 1000 ticks ends a stuck menu after about half a
        // minute.
        const UINT_PTR timer = SetTimer(nullptr, 0, 30, ChooseLastMenuItem);
        g->DesignHelperClick(w - 140, top + 3 * (h + 2) + 3);
        // A timer without a window gets its id from SetTimer, so the returned value is needed to
        // stop it.
        KillTimer(nullptr, timer);
        const std::vector<std::wstring> expected{L"Standard", L"Soft", L"Classic", L"Pack", L"ListView",
                                                 L"Office 2007", L"Windows XP", L"Windows Vista", L"Windows 7"};
        EXPECT_EQ(MenuSeen.captions, expected);
        EXPECT_EQ(MenuSeen.checked, 1) << "the current look is checked";
        EXPECT_EQ(g->GetLook(), glWin7) << "command 8 less one";
    }
    {
        // The title line's ink ends where the same font's "Quick config
        // [v7.8.7.0]" ends, drawn beside it on a bitmap of the box's colour.
        const auto inkEnd = [&](const TClientPicture& p, int left, int y0, int right) {
            // The result is the offset from left of the rightmost pixel that is not in the box
            // colour, or -1 when there is none.
            int end = -1;
            for (int y = y0; y < y0 + h; ++y)
                for (int x = left; x < right; ++x)
                    if (p.Pixel(x, y) != info)
                        end = std::max(end, x - left);
            return end;
        };
        // The box starts 150 pixels from the right edge and its text 4 pixels further in. The scan
        // ends before w - 17, which keeps the closing spot at the right end out of the title's
        // ink.
        const int left = w - 150 + 4;
        const int shown = inkEnd(TClientPicture(g.grid), left, top + 4, w - 17);
        TOwned<TBitmap> reference(New<TBitmap>());
        reference->SetPixelFormat(pf32bit);
        reference->SetSize(400, h);
        TCanvas* rc = reference->GetCanvas();
        rc->GetBrush()->SetColor(clInfoBk);
        rc->FillRect(TRect(0, 0, 400, h));
        // Copies the whole font first and then sets name, size and colour, so the properties not
        // named here match those of the grid's canvas.
        rc->GetFont()->Assign(g->GetCanvas()->GetFont());
        rc->GetFont()->SetName(L"Tahoma");
        rc->GetFont()->SetSize(8);
        rc->GetFont()->SetColor(0x800000);
        // Only after FillRect, which needs the solid brush; with a clear brush the text is drawn
        // without a background of its own.
        rc->GetBrush()->SetStyle(bsClear);
        rc->TextOut(0, 0, L"Quick config [v7.8.7.0]");
        int expected = -1;
        // The text starts at x = 0 here, so x itself is the offset and can be compared with the
        // one measured from left in the grid.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 400; ++x) {
                const DWORD px = static_cast<const DWORD*>(reference->GetScanLine(y))[x];
                if (RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF) != info)
                    expected = std::max(expected, x);
            }
        // Without this, two empty scans would both give -1 and the comparison below would pass
        // with no title drawn.
        EXPECT_GT(expected, 50);
        EXPECT_EQ(shown, expected);
    }
    g->DesignHelperClick(w - 5, top + 4);
    EXPECT_FALSE(g->GetShowDesignHelper());
    EXPECT_EQ(TClientPicture(g.grid).Pixel(w - 60, bottom - 3), ColorToRGB(g->GetColor())) << "closed";
    // Back to run-time state before g is destroyed.
    g->SetDesigning(false);
}
