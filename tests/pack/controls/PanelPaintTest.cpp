// How a panel paints, read back from DIB pixels: gradients and colour
// blends, the caption's buttons for every caption and button position, the
// close glyphs, the status bar, the size grip, side captions and the
// background picture.
#include "AdvPanel.h"
#include "PackControlsTestSupport.h"

using namespace pack_test;

namespace {

// Resolves a system colour such as clBtnFace to its RGB value, so that it can be compared with
// what BlendColors returns.
TColor Rgb(TColor Color) { return static_cast<TColor>(ColorToRGB(Color)); }

TEST(PanelGradients, BlendsAndBands)
{
    // The percentage is the share of the first colour: 100 gives it alone and 0 gives the second.
    // With 20, a red of 0xC8 (200) over black becomes 40, which is 0x28.
    EXPECT_EQ(BlendColors(clRed, clBlue, 100), clRed);
    EXPECT_EQ(BlendColors(0x000000, 0xFFFFFF, 50), 0x808080) << "127.5 rounds to the even 128";
    EXPECT_EQ(BlendColors(0x0000C8, 0x000000, 20), 0x000028);
    EXPECT_EQ(BlendColors(clBlack, clBtnFace, 0), Rgb(clBtnFace)) << "system colours become RGB";

    // One picture holds two strips, rows 0 to 4 drawn with 0 bands and rows 5 to 9 with 64. Rows 2
    // and 7 sample the middle of each strip.
    TSnapshot picture(64, 10);
    TOwned<TCanvas> canvas(New<TCanvas>());
    canvas->SetHandle(picture.DC());
    DrawBandGradient(canvas.get(), 0x000000, 0x0000FF, true, TRect(0, 0, 64, 5), 0);
    DrawBandGradient(canvas.get(), 0x000000, 0x0000FF, true, TRect(0, 5, 64, 10), 64);
    // The canvas borrows the snapshot's DC, so it lets go of it before the pixels are read.
    canvas->SetHandle(nullptr);
    EXPECT_EQ(picture.Pixel(0, 2), 0x000000);
    EXPECT_EQ(picture.Pixel(63, 2), 0x000000) << "0 bands draw one solid band";
    // The set keeps distinct colours, so a size of 32 shows both that the 64 requested bands were
    // capped and that no two bands share a colour. Each band is then 2 pixels wide, and the last
    // one has a red of 255 * 31 / 32, about 247 (0xF7).
    std::set<TColor> bands;
    for (int x = 0; x < 64; ++x)
        bands.insert(picture.Pixel(x, 7));
    EXPECT_EQ(bands.size(), 32u) << "at most 32 bands";
    EXPECT_EQ(picture.Pixel(0, 7), 0x000000);
    EXPECT_EQ(picture.Pixel(63, 7), 0x0000F7) << "the last band starts 31/32 of the way";
}

// Gives each test a shown form with one plain white panel of 120 by 100. The pixel positions in
// the tests are relative to the panel and depend on that size. With no bevel and a white face, any
// other colour in a snapshot comes from the feature under test.
class PanelPaint : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        panel = New<TAdvPanel>(form);
        panel->SetBounds(10, 10, 120, 100);
        panel->SetBevelOuter(bvNone);
        panel->SetColor(clWhite);
        panel->SetParent(form);
        ShowForm();
    }
    TAdvPanel* panel = nullptr;
};

TEST_F(PanelPaint, MirroredAndPlainBackgrounds)
{
    panel->SetColorMirror(clRed);
    panel->SetColorMirrorTo(clBlue);
    {
        // A snapshot holds the panel as it was when taken, so each state needs its own. The inner
        // block ends this one before the colours change.
        TSnapshot picture(panel);
        EXPECT_EQ(picture.Pixel(60, 10), clWhite) << "the mirror needs ColorTo";
        EXPECT_EQ(picture.Pixel(60, 90), clWhite);
    }
    panel->SetColorTo(clBlack);
    TSnapshot picture(panel);
    EXPECT_EQ(picture.Pixel(60, 1), clWhite) << "Color to ColorTo over the upper half";
    EXPECT_EQ(picture.Pixel(60, 50), clRed) << "ColorMirror starts the lower half";
    EXPECT_NE(picture.Pixel(60, 98), clRed);
    // The last row need not reach pure clBlue, so its blue part is checked against a lower bound.
    EXPECT_GT(GetBValue(picture.Pixel(60, 98)), 0xE0);
}

TEST_F(PanelPaint, BorderShadowBlendsTowardsButtonFace)
{
    panel->SetBorderColor(clBlack);
    panel->SetBorderShadow(true);
    {
        TSnapshot none(panel);
        EXPECT_EQ(none.Count(clBlack, TRect(0, 0, 120, 100)), 0) << "no border without a border width";
    }
    panel->SetBorderWidth(1);
    TSnapshot picture(panel);
    const TRect client = panel->GetClientRect();
    // The shadow takes two pixels at the right and bottom, which moves the black border line
    // inwards. With a client area of 118 by 98, R is 115 and B is 95: column 115 is black, 116
    // half blended and 117 mostly button face.
    const int R = client.right - 2 - 1, B = client.bottom - 2 - 1;
    EXPECT_EQ(picture.Pixel(R, 10), clBlack);
    EXPECT_EQ(picture.Pixel(R + 1, 10), BlendColors(clBlack, clBtnFace, 50));
    EXPECT_EQ(picture.Pixel(R + 2, 10), BlendColors(clBlack, clBtnFace, 20));
    EXPECT_EQ(picture.Pixel(10, B + 2), BlendColors(clBlack, clBtnFace, 20));
}

// Caption buttons for each caption and button side: the middle of the
// close cross (red) and a point inside the expanded panel's triangle (lime).
TEST_F(PanelPaint, CaptionButtonsForEveryPosition)
{
    // In each row the triangle lies 12 pixels from the cross along the caption. On a left caption
    // cbpLeft means the bottom end and cbpRight the top; on a right caption it is the other way
    // round.
    struct Case {
        TCaptionPosition position;
        TCaptionButtonPosition buttons;
        POINT cross, triangle;
    } cases[] = {
        {cpTop, cbpLeft, {7, 7}, {19, 7}},       {cpTop, cbpRight, {113, 7}, {101, 7}},
        {cpLeft, cbpLeft, {7, 93}, {7, 81}},     {cpLeft, cbpRight, {7, 7}, {7, 19}},
        {cpRight, cbpLeft, {113, 7}, {112, 19}}, {cpRight, cbpRight, {113, 91}, {112, 79}},
    };
    TPanelCaption* caption = panel->GetCaption();
    caption->SetColor(clNavy);
    caption->SetCloseButton(true);
    caption->SetMinMaxButton(true);
    caption->SetCloseButtonColor(clRed);
    caption->SetMinMaxButtonColor(clLime);
    caption->SetVisible(true);
    for (const Case& c : cases) {
        // The same panel goes through every case, so a button left at its former place would also
        // show up here as a wrong pixel.
        caption->SetPosition(c.position);
        caption->SetButtonPosition(c.buttons);
        TSnapshot picture(panel);
        // Gives each combination its own number for the failure message, even for cbpLeft and odd
        // for cbpRight.
        const int row = c.position * 2 + (c.buttons == cbpLeft ? 0 : 1);
        EXPECT_EQ(picture.Pixel(c.cross.x, c.cross.y), clRed) << "row " << row;
        EXPECT_EQ(picture.Pixel(c.triangle.x, c.triangle.y), clLime) << "row " << row;
        // Shows that the caption itself was filled, and not just its buttons drawn.
        EXPECT_GT(picture.Count(clNavy, TRect(0, 0, 120, 100)), 100) << "row " << row;
    }
}

TEST_F(PanelPaint, CloseGlyphFollowsTheCollapsedState)
{
    TPanelCaption* caption = panel->GetCaption();
    TOwned<TBitmap> collapsedGlyph(New<TBitmap>(10, 10));
    collapsedGlyph->GetCanvas()->GetBrush()->SetColor(clYellow);
    collapsedGlyph->GetCanvas()->FillRect(TRect(1, 1, 9, 9));
    TOwned<TBitmap> expandedGlyph(New<TBitmap>(10, 10));
    expandedGlyph->GetCanvas()->GetBrush()->SetColor(clFuchsia);
    expandedGlyph->GetCanvas()->FillRect(TRect(1, 1, 9, 9));
    // CloseMinGlyph belongs to the collapsed panel and CloseMaxGlyph to the expanded one. The two
    // fill colours tell which was drawn.
    caption->SetCloseMinGlyph(collapsedGlyph.get());
    caption->SetCloseMaxGlyph(expandedGlyph.get());
    caption->SetCloseButton(true);
    caption->SetVisible(true);
    {
        TSnapshot picture(panel);
        EXPECT_EQ(picture.Pixel(115, 7), clFuchsia);
        EXPECT_EQ(picture.Count(clYellow, TRect(0, 0, 120, 20)), 0);
    }
    // Row 7 still lies within the caption that a collapsed panel keeps, so the same pixel can be
    // read again.
    panel->SetCollaps(true);
    TSnapshot picture(panel);
    EXPECT_EQ(picture.Pixel(115, 7), clYellow);
}

TEST_F(PanelPaint, StatusBarGripAndSideTexts)
{
    panel->GetStatusBar()->SetColor(clLime);
    panel->GetStatusBar()->SetVisible(true);
    panel->SetCanSize(true);
    {
        TSnapshot picture(panel);
        // One pixel above the bottom inset: from H - 18 - 1 to H - 1.
        EXPECT_EQ(picture.Pixel(50, 100 - 19), clLime);
        // The bar fills 18 rows, 81 to 98, and the rows on either side, 80 and 99, keep the
        // panel's white.
        EXPECT_EQ(picture.Pixel(50, 100 - 20), clWhite);
        EXPECT_EQ(picture.Pixel(50, 98), clLime);
        EXPECT_EQ(picture.Pixel(50, 99), clWhite);
        EXPECT_EQ(picture.Pixel(115, 94), clGray) << "size grip";
        // This row lies inside the lime status bar, so white here comes from the grip drawn over
        // it, just above its grey.
        EXPECT_EQ(picture.Pixel(115, 93), clWhite) << "size grip";
    }
    panel->GetStatusBar()->SetVisible(false);
    panel->SetCanSize(false);
    TPanelCaption* caption = panel->GetCaption();
    caption->SetColor(clNavy);
    caption->SetText(L"Caption text");
    caption->GetFont()->SetColor(clYellow);
    // Without smoothing the glyph pixels are exactly clYellow. Blended edge pixels would not match
    // in Extent.
    caption->GetFont()->SetQuality(fqNonAntialiased);
    caption->SetVisible(true);
    for (TCaptionPosition position : {cpLeft, cpRight}) {
        caption->SetPosition(position);
        TSnapshot picture(panel);
        // Extent gives the rectangle around the matching pixels, with right and bottom exclusive.
        const TRect ink = picture.Extent(clYellow, TRect(0, 0, 120, 100));
        EXPECT_GT(ink.Height(), 2 * ink.Width()) << "text turned along the side, position " << position;
        if (position == cpLeft)
            EXPECT_LT(ink.right, 21);
        else
            EXPECT_GE(ink.left, 100);
    }
}

TEST_F(PanelPaint, BackgroundPicturePlaces)
{
    TOwned<TBitmap> source(New<TBitmap>(16, 8));
    source->GetCanvas()->GetBrush()->SetColor(clRed);
    source->GetCanvas()->FillRect(TRect(0, 0, 16, 8));
    TOwned<TAdvImage> image(New<TAdvImage>());
    image->Assign(source.get());
    panel->SetBackground(image.get());
    // The free space is 120 - 16 - 1 = 103 across and 100 - 8 - 1 = 91 down. Centring halves it
    // with integer division, which puts the picture at (51, 45).
    struct Case {
        TBackGroundPosition place;
        TRect expected;
    } cases[] = {// The far edges keep BevelWidth (1) free, bevel or not.
                 {bpTopLeft, TRect(0, 0, 16, 8)},
                 {bpTopRight, Bounds(120 - 16 - 1, 0, 16, 8)},
                 {bpBottomLeft, Bounds(0, 100 - 8 - 1, 16, 8)},
                 {bpBottomRight, Bounds(103, 91, 16, 8)},
                 {bpTiled, TRect(0, 0, 120, 100)},
                 {bpCenter, Bounds(103 / 2, 91 / 2, 16, 8)}};
    for (const Case& c : cases) {
        panel->SetBackgroundPosition(c.place);
        TSnapshot picture(panel);
        // For bpTiled the extent shows red reaching all four edges of the panel.
        EXPECT_EQ(picture.Extent(clRed, TRect(0, 0, 120, 100)), c.expected) << "place " << c.place;
    }
}

// Body text placed by TextVAlign: the ink's top, middle or bottom row.
TEST_F(PanelPaint, BodyTextFollowsVerticalAlignment)
{
    panel->SetText(L"Body");
    panel->GetFont()->SetColor(clRed);
    panel->GetFont()->SetQuality(fqNonAntialiased);
    for (TTextVAlignment align : {tvaTop, tvaCenter, tvaBottom}) {
        panel->SetTextVAlign(align);
        TSnapshot picture(panel);
        const TRect ink = picture.Extent(clRed, TRect(0, 0, 120, 100));
        // Stops the test when no text was drawn, as the position of empty ink means nothing.
        ASSERT_GT(ink.Height(), 4) << "align " << align;
        // The text rectangle is (1, 1, 119, 99) with no border; a line is
        // taller than its ink, so the bounds are loose by its leading.
        if (align == tvaTop)
            EXPECT_LT(ink.top, 10);
        else if (align == tvaCenter)
            EXPECT_NEAR((ink.top + ink.bottom) / 2, 50, 6);
        else
            EXPECT_GT(ink.bottom, 99 - 8);
    }
}

// The expanded collapse glyph of a right caption stands 12 from the right
// edge whatever its width; the cpRight border is drawn again over the
// caption; OnPaint gets the client rectangle.
TEST_F(PanelPaint, RightCaptionGlyphBorderAndPaintEvent)
{
    TPanelCaption* caption = panel->GetCaption();
    TOwned<TBitmap> glyph(New<TBitmap>(8, 8));
    glyph->GetCanvas()->GetBrush()->SetColor(clBlack);
    glyph->GetCanvas()->FillRect(TRect(0, 0, 8, 8));
    glyph->GetCanvas()->GetBrush()->SetColor(clLime);
    // The black rim leaves lime in columns and rows 1 to 6, so the drawn glyph's origin can be
    // worked out from the lime extent.
    glyph->GetCanvas()->FillRect(TRect(1, 1, 7, 7));
    caption->SetMinGlyph(glyph.get());
    caption->SetMinMaxButton(true);
    caption->SetColor(clNavy);
    caption->SetPosition(cpRight);
    caption->SetButtonPosition(cbpLeft);
    caption->SetVisible(true);
    panel->SetBorderColor(clRed);
    panel->SetBorderWidth(1);
    TRect painted;
    // The handler must be set before the snapshot, whose painting fills in the rectangle checked
    // at the end.
    panel->OnPaint = [&](TObject*, TCanvas*, const TRect& R) { painted = R; };
    TSnapshot picture(panel);
    // The 8 pixel wide glyph starts at column 120 - 12 = 108, so its lime runs from 109 up to, but
    // not including, 115.
    EXPECT_EQ(picture.Extent(clLime, TRect(0, 0, 120, 100)), TRect(120 - 12 + 1, 1, 120 - 12 + 7, 7));
    // BorderWidth narrows the client area to 118 x 98; the caption still
    // reaches the panel's Width and is cut there.
    const TRect client = panel->GetClientRect();
    ASSERT_EQ(client, TRect(0, 0, 118, 98));
    // Column 117 is the last one of the 118 pixel client area. Navy here would mean that the
    // caption was painted after the border.
    EXPECT_EQ(picture.Pixel(117, 50), clRed) << "border over the caption";
    EXPECT_EQ(picture.Pixel(110, 50), clNavy);
    EXPECT_EQ(painted, client);
}

} // namespace
