// Glyphs on a background colour and mini-HTML texts, drawn into a bitmap.
#include "AdvDropDown.h"
#include "AdvUtil.h"
#include "DropDownSurface.h"
#include "ImgList.h"

namespace {

// Serves both as the fill colour and as the test for untouched pixels, so anything drawn in pure
// white goes unnoticed by PaintedBox.
constexpr COLORREF Background = RGB(255, 255, 255);

class ImageTextTest : public SurfaceTest {
protected:
    ImageTextTest() : SurfaceTest(200, 100, Background) {}
    void SetUp() override
    {
        SurfaceTest::SetUp();
        Canvas()->GetFont()->SetName(L"Tahoma");
        // A negative height asks for characters 13 pixels high, without the internal leading.
        Canvas()->GetFont()->SetHeight(-13);
        Canvas()->GetFont()->SetColor(clBlack);
        // A clear brush keeps text output from filling the box behind the letters, so PaintedBox
        // measures the letters themselves.
        Canvas()->GetBrush()->SetStyle(bsClear);
    }
    // The box holding every pixel of Area that is not background; empty for none.
    TRect PaintedBox(TRect area = Rect(0, 0, 200, 100))
    {
        // Starts inside out, so the first painted pixel sets all four sides. If none is found,
        // left stays beyond right and IsEmpty() holds.
        TRect box(area.right, area.bottom, area.left, area.top);
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (Surface().Pixel(x, y) != Background) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    // Right and bottom are exclusive, hence the + 1: a single pixel at (10, 10)
                    // gives the box (10, 10, 11, 11).
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box;
    }
};

// An 8 x 8 glyph: Key all round, Face in the middle, and Corner on the
// top-left pixel, whose colour is the one shown as the back colour.
TOwned<TBitmap> MakeGlyph(TColor key, TColor face, TColor corner)
{
    TOwned<TBitmap> glyph(New<TBitmap>(8, 8));
    TCanvas* c = glyph->GetCanvas();
    c->GetBrush()->SetColor(key);
    c->FillRect(Rect(0, 0, 8, 8));
    c->GetBrush()->SetColor(face);
    // The face is 4 x 4, so 16 of the 64 pixels are face and 48 are border. The tests count on
    // these numbers.
    c->FillRect(Rect(2, 2, 6, 6));
    // Set last, or the key fill would cover it.
    c->SetPixels(0, 0, corner);
    return glyph;
}

TEST_F(ImageTextTest, GlyphShowsItsTopLeftColourAsTheBackColour)
{
    // clBtnFace names a system colour and is no RGB value, so the colour to expect on the surface
    // has to be asked from Windows.
    const COLORREF btnFace = GetSysColor(COLOR_BTNFACE);
    auto glyph = MakeGlyph(clFuchsia, clNavy, clFuchsia);
    DrawBitmapTransparent(Canvas(), glyph.get(), clBtnFace, Rect(10, 10, 18, 18));
    EXPECT_EQ(Surface().Pixel(10, 10), btnFace);
    EXPECT_EQ(Surface().Pixel(17, 17), btnFace);
    EXPECT_EQ(Surface().Pixel(13, 13), RGB(0, 0, 128));
    EXPECT_EQ(Surface().CountPixels(btnFace, Rect(10, 10, 18, 18)), 64 - 16);
    EXPECT_EQ(PaintedBox(), Rect(10, 10, 18, 18));

    // The key is the top-left pixel, whatever colour it is.
    auto cornerKey = MakeGlyph(clFuchsia, clNavy, clLime);
    DrawBitmapTransparent(Canvas(), cornerKey.get(), clRed, Rect(30, 10, 38, 18));
    EXPECT_EQ(Surface().Pixel(30, 10), RGB(255, 0, 0));
    // Only the lime corner pixel matches the key here. The fuchsia border next to it is an
    // ordinary colour and is copied as it is.
    EXPECT_EQ(Surface().Pixel(31, 10), RGB(255, 0, 255));
    EXPECT_EQ(Surface().Pixel(33, 13), RGB(0, 0, 128));
}

// The copy covers the whole rectangle: the 8 x 8 glyph is stretched over
// 16 x 16, its border (the top-left colour) showing as the back colour.
TEST_F(ImageTextTest, TransparentGlyphFillsTheWholeRectangle)
{
    auto glyph = MakeGlyph(clFuchsia, clNavy, clFuchsia);
    DrawTransparentGlyph(Canvas(), glyph.get(), clRed, Rect(20, 20, 36, 36));
    EXPECT_EQ(PaintedBox(), Rect(20, 20, 36, 36));
    EXPECT_EQ(Surface().CountPixels(RGB(0, 0, 128), Rect(20, 20, 36, 36)), 8 * 8) << "the face, twice as big";
    EXPECT_EQ(Surface().CountPixels(RGB(255, 0, 0), Rect(20, 20, 36, 36)), 16 * 16 - 8 * 8);
    // Doubled, the face runs from 4 to 12 inside the target, so (24, 24) is its first pixel.
    EXPECT_EQ(Surface().Pixel(24, 24), RGB(0, 0, 128));
    EXPECT_EQ(Surface().Pixel(35, 35), RGB(255, 0, 0));

    // At the glyph's own size it is the plain transparent copy.
    DrawTransparentGlyph(Canvas(), glyph.get(), clBtnFace, Rect(50, 10, 58, 18));
    EXPECT_EQ(Surface().CountPixels(GetSysColor(COLOR_BTNFACE), Rect(50, 10, 58, 18)), 64 - 16);
    DrawTransparentGlyph(nullptr, glyph.get(), clRed, Rect(0, 0, 8, 8));
    DrawTransparentGlyph(Canvas(), nullptr, clRed, Rect(0, 0, 8, 8));
    // Looks only at the corner the two calls aimed at, because the glyphs drawn earlier are still
    // on the surface.
    EXPECT_TRUE(PaintedBox(Rect(0, 0, 10, 10)).IsEmpty()) << "nothing without a canvas or a glyph";
}

TEST_F(ImageTextTest, NoGlyphOrNoCanvasDrawsNothing)
{
    // A new bitmap has no size, so there is no top-left pixel to take the key from.
    TOwned<TBitmap> empty(New<TBitmap>());
    DrawBitmapTransparent(Canvas(), empty.get(), clRed, Rect(0, 0, 8, 8));
    DrawBitmapTransparent(Canvas(), nullptr, clRed, Rect(0, 0, 8, 8));
    auto glyph = MakeGlyph(clFuchsia, clNavy, clFuchsia);
    DrawBitmapTransparent(nullptr, glyph.get(), clRed, Rect(0, 0, 8, 8));
    EXPECT_TRUE(PaintedBox().IsEmpty());
}

// A 16 x 16 image list holding one red square.
TOwned<TImageList> MakeRedImages()
{
    TOwned<TImageList> images(New<TImageList>(nullptr, 16, 16));
    TOwned<TBitmap> red(New<TBitmap>(16, 16));
    red->GetCanvas()->GetBrush()->SetColor(clRed);
    red->GetCanvas()->FillRect(Rect(0, 0, 16, 16));
    // Added without a mask, so all 256 pixels of the square are drawn, which the counts in the
    // test rely on.
    images->Add(red.get(), nullptr);
    return images;
}

// One row of the table below. A negative image.x does double duty: no image is expected, and the
// text is then looked for across the whole width.
struct ImageTextCase {
    const char* name;
    TRect rect;
    int imageIndex;
    bool withImages;
    // Top-left of the red image; x < 0: no image.
    POINT image;
    // Where the text's painted box starts (left) or is centred (centre).
    bool centred;
};

TEST_F(ImageTextTest, ImageSitsLeftAndCentredAndTheTextFollowsIt)
{
    constexpr COLORREF red = RGB(255, 0, 0);
    auto images = MakeRedImages();
    // In the first row the image starts 4 pixels in from the left, at 14, and at 10 + (30 - 16) /
    // 2 = 17 from the top. In the last it starts at 60 - 3 = 57, above its rectangle; rounding
    // down would give 56.
    const ImageTextCase cases[] = {
        {"image and text", Rect(10, 10, 190, 40), 0, true, {14, 17}, false},
        {"no image index", Rect(10, 10, 190, 40), -1, true, {-1, 0}, true},
        {"no image list", Rect(10, 10, 190, 40), 0, false, {-1, 0}, true},
        // (9 - 16) div 2 truncates toward zero to -3.
        {"image taller than the rectangle", Rect(10, 60, 190, 69), 0, true, {14, 57}, false},
    };
    for (const ImageTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one surface, so the traces of the previous one have to go first.
        Surface().Clear(Background);
        DrawImageAndText(Canvas(), c.rect, L"Caption", c.imageIndex, c.withImages ? images.get() : nullptr);
        // Beside an image the text starts after the 16 pixels of the image and 8 of spacing: 10 +
        // 24 = 34 in the first row.
        const int textLeft = c.image.x >= 0 ? c.rect.left + 16 + 8 : c.rect.left;
        if (c.image.x >= 0) {
            const TRect image = Bounds(c.image.x, c.image.y, 16, 16);
            EXPECT_EQ(Surface().CountPixels(red, image), 16 * 16);
            // The same count over the whole surface as inside the expected square means that no
            // red lies outside it.
            EXPECT_EQ(Surface().CountPixels(red, Rect(0, 0, 200, 100)), 16 * 16);
        }
        // The text alone: what is painted right of the image.
        const TRect text = PaintedBox(Rect(c.image.x >= 0 ? c.image.x + 16 : 0, 0, 200, 100));
        ASSERT_FALSE(text.IsEmpty());
        const TSize extent = Canvas()->TextExtent(L"Caption");
        const int expectedLeft = c.centred ? c.rect.left + (c.rect.Width() - extent.cx) / 2 : textLeft;
        // The tolerance is needed because the first letter's ink need not start exactly where its
        // measured cell does.
        EXPECT_NEAR(text.left, expectedLeft, 2);
        EXPECT_LE(text.right, c.rect.right);
        const int middle = (text.top + text.bottom) / 2;
        EXPECT_NEAR(middle, (c.rect.top + c.rect.bottom) / 2, 3) << "the text is centred vertically";
    }
}

TEST_F(ImageTextTest, LongTextEndsInEllipsisInsideTheRectangle)
{
    // Only 70 pixels wide, far less than the caption needs, so without shortening or clipping the
    // text would run past the right side.
    const TRect r = Rect(10, 10, 80, 30);
    DrawImageAndText(Canvas(), r, L"A caption far too long for its place", -1, nullptr);
    const TRect box = PaintedBox();
    ASSERT_FALSE(box.IsEmpty());
    EXPECT_GE(box.left, r.left);
    EXPECT_LE(box.right, r.right);

    // Wiped so that the empty box below speaks only for the two calls that follow, one without
    // text and one without a canvas.
    Surface().Clear(Background);
    DrawImageAndText(Canvas(), r, String(), -1, nullptr);
    DrawImageAndText(nullptr, r, L"text", -1, nullptr);
    EXPECT_TRUE(PaintedBox().IsEmpty());
}

TEST_F(ImageTextTest, HTMLTextIsMeasuredWithoutPaintingAndPaintedWithinItsSize)
{
    const TRect r = Rect(10, 20, 190, 90);
    // With false as the fifth argument the text is only measured; the same call with true paints
    // it. Both must return the same size, so callers can lay out with the first and draw with the
    // second.
    const TSize measured = DrawHTMLText(Canvas(), L"Pick a <b>colour</b>", r, nullptr, false, nullptr);
    EXPECT_GT(measured.cx, 0);
    EXPECT_GT(measured.cy, 0);
    EXPECT_TRUE(PaintedBox().IsEmpty()) << "measuring paints nothing";

    const TSize painted = DrawHTMLText(Canvas(), L"Pick a <b>colour</b>", r, nullptr, true, nullptr);
    EXPECT_EQ(painted, measured);
    const TRect box = PaintedBox();
    ASSERT_FALSE(box.IsEmpty());
    EXPECT_GE(box.left, r.left);
    EXPECT_GE(box.top, r.top);
    // The painted letters must fit in the measured size, counted from the top-left of r and not
    // from its far sides.
    EXPECT_LE(box.right, r.left + measured.cx);
    EXPECT_LE(box.bottom, r.top + measured.cy);
    EXPECT_GT(Surface().CountPixels(RGB(0, 0, 0), box), 0) << "drawn in the canvas's font colour";

    // An empty text and a missing canvas both give the size 0 x 0, even when painting is asked
    // for.
    EXPECT_EQ(DrawHTMLText(Canvas(), String(), r, nullptr, true, nullptr), TSize(0, 0));
    EXPECT_EQ(DrawHTMLText(nullptr, L"text", r, nullptr, true, nullptr), TSize(0, 0));
}

TEST_F(ImageTextTest, HTMLSizeFollowsTheMarkup)
{
    const TRect r = Rect(0, 0, 200, 100);
    const TSize plain = DrawHTMLText(Canvas(), L"Wide", r, nullptr, false, nullptr);
    const TSize bold = DrawHTMLText(Canvas(), L"<b>Wide</b>", r, nullptr, false, nullptr);
    const TSize lines = DrawHTMLText(Canvas(), L"Wide<br>Wide", r, nullptr, false, nullptr);
    EXPECT_GT(bold.cx, plain.cx);
    // Both lines hold the same word, so the break leaves the width as it was and exactly doubles
    // the height.
    EXPECT_EQ(lines.cx, plain.cx);
    EXPECT_EQ(lines.cy, 2 * plain.cy);
}

TEST_F(ImageTextTest, HTMLAnchorsAreDrawnInBlue)
{
    const TRect r = Rect(0, 0, 200, 100);
    // Plain text comes first as the control: it shows that the canvas's black font leaves no blue
    // pixel by itself.
    DrawHTMLText(Canvas(), L"plain", r, nullptr, true, nullptr);
    EXPECT_EQ(Surface().CountPixels(RGB(0, 0, 255), r), 0);
    // Drawn from y = 50 down and counted only there, so the blue found belongs to the anchor.
    DrawHTMLText(Canvas(), L"<a href=\"more\">more</a>", Rect(0, 50, 200, 100), nullptr, true, nullptr);
    EXPECT_GT(Surface().CountPixels(RGB(0, 0, 255), Rect(0, 50, 200, 100)), 0);
}

} // namespace
