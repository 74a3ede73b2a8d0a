// Creating, copying, rotating and resampling 32-bit bitmaps, checked at
// chosen pixels; channel transfers and regions from key colours.
#include <gtest/gtest.h>
#include "BitmapHelpers.h"
#include "PlatformProbe.h"
#include "TestSupport.h"

namespace {

// A distinct value for every pixel, so that moves can be traced.
TOwned<TBitmap> Numbered(int width, int height)
{
    auto bmp = Bitmap32(width, height);
    // Row goes into byte 1 and column into byte 0, so pixel (3, 2) reads 0xFF000203. The values
    // stay distinct as long as the width is at most 256.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            SetBitmap32Pixel(bmp.get(), x, y, 0xFF000000u | (y << 8) | x);
    return bmp;
}

TEST(BitmapCreation, SizesFormatsAndRows)
{
    TOwned<TBitmap> empty(MakeBitmap32(0, 0));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetWidth(), 0);
    // The right edge lies left of the left edge, and the width becomes 0 instead of 4 - 10 = -6.
    TOwned<TBitmap> inverted(MakeBitmap32ForRect(TRect(10, 10, 4, 30)));
    EXPECT_EQ(inverted->GetWidth(), 0);
    // A negative left edge is an ordinary position: the width is 4 - (-4) = 8.
    TOwned<TBitmap> sized(MakeBitmap32ForRect(TRect(-4, 10, 4, 30)));
    EXPECT_EQ(BitmapSize(sized.get()), TPoint(8, 20));

    TOwned<TBitmap> bmp(MakeBitmap32OfSize(TPoint(5, 3)));
    EXPECT_EQ(bmp->GetPixelFormat(), pf32bit);
    EXPECT_EQ(bmp->GetHandleType(), bmDIB);
    Byte* base = nullptr;
    std::ptrdiff_t stride = 0;
    ASSERT_TRUE(GetScanlineBase(bmp.get(), base, stride));
    // Five pixels of four bytes make a row of 20. The sign depends on whether the rows are stored
    // top down or bottom up, so only the size is compared.
    EXPECT_EQ(stride < 0 ? -stride : stride, 20);
    // The base is the start of row 0 in either storage order, so a row is reached by adding its
    // number times the stride.
    EXPECT_EQ(base, bmp->GetScanLine(0));

    TOwned<TBitmap> oneRow(MakeBitmap32(4, 1));
    ASSERT_TRUE(GetScanlineBase(oneRow.get(), base, stride));
    // With one row there is no second one to measure the distance to, so the stride is 0. That
    // still works, because row 0 is the only row addressed.
    EXPECT_EQ(stride, 0);
    // A bitmap without rows has no base address, so callers must check the result before using
    // either output.
    EXPECT_FALSE(GetScanlineBase(empty.get(), base, stride));

    TOwned<TBitmap> like(MakeBitmap32Like(bmp.get()));
    EXPECT_EQ(BitmapSize(like.get()), TPoint(5, 3));
    TOwned<TBitmap> plain(MakeBitmapLike(oneRow.get()));
    EXPECT_EQ(plain->GetPixelFormat(), pf32bit);
    EXPECT_EQ(BitmapRect(plain.get()), TRect(0, 0, 4, 1));
}

TEST(BitmapPixels, AccessIsClippedToTheBitmap)
{
    auto bmp = Bitmap32(3, 2, 0x11223344u);
    SetBitmap32Pixel(bmp.get(), 2, 1, 0xAABBCCDDu);
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 2, 1), 0xAABBCCDDu);
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 0, 0), 0x11223344u);
    // The points lie one step past each of the four edges, and one far outside. Writing there must
    // do nothing and reading must give 0.
    for (auto [x, y] : {std::pair{3, 0}, {0, 2}, {-1, 0}, {0, -1}, {100000, 100000}}) {
        SetBitmap32Pixel(bmp.get(), x, y, 0xDEADBEEFu);
        EXPECT_EQ(GetBitmap32Pixel(bmp.get(), x, y), 0u) << x << "," << y;
    }
    // Without the bounds check, a column of 3 or -1 could address a pixel of the neighbouring row,
    // so a pixel in the other row is checked for damage.
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 0, 1), 0x11223344u) << "nothing written past a row's end";
    TOwned<TBitmap> bits24(New<TBitmap>());
    // At three bytes per pixel, reading four would mix neighbouring pixels and could run past the
    // row, so the format is checked as well as the position.
    bits24->SetPixelFormat(pf24bit);
    bits24->SetSize(2, 2);
    EXPECT_EQ(GetBitmap32Pixel(bits24.get(), 0, 0), 0u) << "a 24-bit bitmap is not read as 32-bit";
}

TEST(BitmapCopies, DuplicateAndSolidFill)
{
    auto source = Numbered(4, 3);
    TOwned<TBitmap> target(New<TBitmap>());
    DuplicateBitmap(target.get(), source.get());
    EXPECT_EQ(target->GetPixelFormat(), pf32bit);
    EXPECT_EQ(BitmapSize(target.get()), TPoint(4, 3));
    // Only the colour bytes are compared, so this says nothing about the alpha of a duplicate.
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 3, 2) & 0xFFFFFF, 0x000203u);

    HDC dc = target->GetCanvas()->GetHandle();
    // The brush and the object count are noted after the device context exists, so the checks
    // further down see just what the fill itself changes.
    HGDIOBJ brushBefore = GetCurrentObject(dc, OBJ_BRUSH);
    DWORD gdiBefore = testing_support::GdiObjectCount();
    // Right and bottom are excluded: columns 1 and 2 of row 1 turn red, and column 3 keeps its
    // number 0x000103.
    PaintSolidRect(dc, TRect(1, 1, 3, 2), clRed);
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 1, 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 2, 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 3, 1) & 0xFFFFFF, 0x000103u);
    // The fill must leave the caller's brush selected, and the count that follows shows that no
    // brush of its own is left over.
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brushBefore);
    EXPECT_EQ(testing_support::GdiObjectCount(), gdiBefore);

    TCacheInfo info = MakeCacheInfo(target.get(), 3, 4);
    EXPECT_EQ(info.Bmp, target.get());
    EXPECT_EQ(info.X + info.Y, 7);
    // Given a bitmap and an offset, the cache info carries fuchsia as its fill colour and is
    // marked ready at once.
    EXPECT_EQ(info.FillColor, clFuchsia);
    EXPECT_TRUE(info.Ready);
}

TEST(BitmapRotation, QuarterTurnsMoveEveryPixel)
{
    const int w = 3, h = 2;
    struct Case {
        int angle;
        int width, height;
        // Maps a source column and row to the place where the pixel must land. For 90 degrees (0,
        // 0) goes to (1, 0), so the left column becomes the top row: a clockwise turn.
        TPoint (*to)(int c, int r);
    } cases[] = {
        {90, h, w, [](int c, int r) { return TPoint(1 - r, c); }},
        {180, w, h, [](int c, int r) { return TPoint(2 - c, 1 - r); }},
        {270, h, w, [](int c, int r) { return TPoint(r, 2 - c); }},
        {45, w, h, [](int c, int r) { return TPoint(c, r); }},
    };
    for (const Case& c : cases) {
        auto source = Numbered(w, h);
        // The function takes the pointer by reference so that it can clear it, and therefore needs
        // a variable, not the result of get().
        TBitmap* sourcePtr = source.get();
        TOwned<TBitmap> rotated(RotateBitmap32(sourcePtr, c.angle, false));
        ASSERT_NE(rotated, nullptr);
        // Quarter and three-quarter turns swap width and height. An angle that is no quarter turn,
        // such as 45, gives an unturned copy in the original size.
        EXPECT_EQ(BitmapSize(rotated.get()), TPoint(c.width, c.height)) << c.angle;
        for (int r = 0; r < h; ++r)
            for (int col = 0; col < w; ++col) {
                TPoint p = c.to(col, r);
                EXPECT_EQ(GetBitmap32Pixel(rotated.get(), p.x, p.y), GetBitmap32Pixel(source.get(), col, r))
                    << c.angle << ": " << col << "," << r;
            }
    }
    // Row 0, column 0 of a 3 x 2 bitmap lands in row 0, column 1 after 90 degrees.
    auto source = Numbered(3, 2);
    // Ownership is given up first, because the call below frees the bitmap itself; keeping it in
    // the smart pointer would free it twice.
    TBitmap* owned = source.release();
    TOwned<TBitmap> turned(RotateBitmap32(owned, 90, true));
    EXPECT_EQ(owned, nullptr) << "the source was freed";
    EXPECT_EQ(GetBitmap32Pixel(turned.get(), 1, 0), 0xFF000000u);

    TBitmap* none = nullptr;
    // A null source gives a null result, and so does the 24-bit bitmap below, so callers must
    // check before they use the turned bitmap.
    EXPECT_EQ(RotateBitmap32(none, 90, false), nullptr);
    TOwned<TBitmap> bits24(New<TBitmap>());
    bits24->SetPixelFormat(pf24bit);
    bits24->SetSize(2, 2);
    TBitmap* plain = bits24.get();
    EXPECT_EQ(RotateBitmap32(plain, 90, false), nullptr);

    // A bitmap without pixels has nothing to turn; the source still goes
    // when the caller hands it over.
    for (bool freeSource : {false, true}) {
        TBitmap* empty = MakeBitmap32(0, 0);
        // Exactly one side frees the bitmap: this owner holds it when the function is told to
        // leave it alone, and stays empty when the function is to free it.
        TOwned<TBitmap> emptyOwner(freeSource ? nullptr : empty);
        TOwned<TBitmap> turnedEmpty(RotateBitmap32(empty, 90, freeSource));
        EXPECT_EQ(turnedEmpty.get(), nullptr) << freeSource;
        // The pointer is cleared if and only if the bitmap was handed over, even though no turned
        // bitmap comes back.
        EXPECT_EQ(empty == nullptr, freeSource);
    }
}

TEST(BitmapRotation, FreeRotationThroughPlgBlt)
{
    // A 4 x 4 image, red in its top-left quarter, turned about (10, 10).
    auto image = Bitmap32(4, 4, 0xFFFFFFFFu);
    // Marking a single corner makes the direction of a turn visible; a symmetric image would look
    // the same after each quarter.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            SetBitmap32Pixel(image.get(), x, y, 0xFFFF0000u);
    struct Case {
        int angle;
        // Two points on opposite sides of the centre (10, 10), so a wrong turn puts the wrong
        // colour under at least one of them.
        TPoint red, white;
    } cases[] = {
        // The points are turned the other way round and the result takes a
        // quarter turn more, which callers compensate.
        {0, {11, 8}, {9, 11}},
        {90, {11, 11}, {9, 9}},
        {180, {8, 11}, {11, 9}},
    };
    for (const Case& c : cases) {
        // A fresh canvas for each angle, so that the earlier drawing cannot satisfy the checks of
        // the next.
        auto canvas = Bitmap32(20, 20, 0);
        PlgBltRotated(canvas->GetCanvas()->GetHandle(), image.get(), TPoint(10, 10), c.angle);
        // The rotation is drawn through GDI, which may hold calls back, while the pixels are read
        // directly from memory.
        GdiFlush();
        // As the angle grows, the red quarter is found at the top right, then the bottom right,
        // then the bottom left of the centre.
        EXPECT_EQ(GetBitmap32Pixel(canvas.get(), c.red.x, c.red.y) & 0xFFFFFF, 0xFF0000u) << c.angle;
        EXPECT_EQ(GetBitmap32Pixel(canvas.get(), c.white.x, c.white.y) & 0xFFFFFF, 0xFFFFFFu) << c.angle;
        EXPECT_EQ(GetBitmap32Pixel(canvas.get(), 2, 2), 0u) << "outside the box";
    }

    const TPoint box[4] = {{0, 0}, {10, 0}, {10, 4}, {0, 4}};
    TOwned<TPrlgram> prlgram(New<TPrlgram>(box, 4));
    // The box turns about its centre (5, 2). Corner (0, 0) lies at (-5, -2) from it, which becomes
    // (-2, 5), and adding the centre again gives (3, 7).
    prlgram->Rotate(90);
    TPoint p(-7, -7);
    prlgram->GetPoint(0, p);
    EXPECT_EQ(p, TPoint(3, 7));
    // The point is set back to a value that no corner has, so an unwanted write for the bad index
    // would show.
    p = TPoint(-7, -7);
    prlgram->GetPoint(4, p);
    EXPECT_EQ(p, TPoint(-7, -7)) << "an index past 3 leaves the point alone";
}

TEST(MaskedImages, AlphaFromTheLowerHalfAndBack)
{
    // Upper half colours, lower half the mask (white = transparent).
    auto masked = Bitmap32(2, 4);
    SetBitmap32Pixel(masked.get(), 0, 0, 0x00102030u);
    SetBitmap32Pixel(masked.get(), 1, 0, 0x00405060u);
    // The mask for row 0 is row 0 of the lower half, which is row 2 of the bitmap.
    SetBitmap32Pixel(masked.get(), 0, 2, 0x00FFFFFFu);
    SetBitmap32Pixel(masked.get(), 1, 2, 0x00404040u);
    TOwned<TBitmap> alpha(MaskedImageToAlpha(masked.get(), TRect(0, 0, 2, 4)));
    ASSERT_NE(alpha, nullptr);
    // The height is halved, because the mask rows end up in the alpha byte and not as rows of
    // their own.
    EXPECT_EQ(BitmapSize(alpha.get()), TPoint(2, 2));
    EXPECT_EQ(GetBitmap32Pixel(alpha.get(), 0, 0), 0x00102030u);
    // Alpha is 255 minus the mask: 255 - 0x40 = 191, which is 0xBF. A white mask gives 0 in the
    // check above.
    EXPECT_EQ(GetBitmap32Pixel(alpha.get(), 1, 0), 0xBF405060u);
    // Row 1 was never set, so both its colour and its mask are 0, and a black mask means opaque.
    EXPECT_EQ(GetBitmap32Pixel(alpha.get(), 0, 1), 0xFF000000u);

    TOwned<TBitmap> back(AlphaToMaskedImage(alpha.get()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(BitmapSize(back.get()), TPoint(2, 4));
    // The way back inverts again: alpha 0 becomes a white mask pixel and 0xBF becomes 0x40. The
    // mask pixels themselves are opaque.
    EXPECT_EQ(GetBitmap32Pixel(back.get(), 0, 2), 0xFFFFFFFFu);
    EXPECT_EQ(GetBitmap32Pixel(back.get(), 1, 2), 0xFF404040u);
    EXPECT_EQ(GetBitmap32Pixel(back.get(), 1, 3), 0xFF000000u);

    // A rectangle reaching past the image reads its missing mask as opaque.
    TOwned<TBitmap> clipped(MaskedImageToAlpha(masked.get(), TRect(1, 2, 4, 8)));
    ASSERT_NE(clipped, nullptr);
    // The rectangle is 3 wide and 6 high, and the result keeps that size, halved in height,
    // although the bitmap ends sooner.
    EXPECT_EQ(BitmapSize(clipped.get()), TPoint(3, 3));
    // The mask for this pixel would be at column 1 + 2 = 3 and row 2 + 3 + 2 = 7, outside the 2 x
    // 4 bitmap.
    EXPECT_EQ(GetBitmap32Pixel(clipped.get(), 2, 2) >> 24, 255u);
    // A height of 1 halves to 0 rows, which leaves no image to return.
    EXPECT_EQ(MaskedImageToAlpha(masked.get(), TRect(0, 0, 2, 1)), nullptr);
    TOwned<TBitmap> empty(MakeBitmap32(0, 0));
    EXPECT_EQ(AlphaToMaskedImage(empty.get()), nullptr);
}

TEST(Channels, CopyTransferAndMixWithinTheCommonArea)
{
    auto target = Bitmap32(3, 3, 0x11111111u);
    auto source = Bitmap32(2, 2, 0xAABBCCDDu);
    // Channels are numbered by byte from the lowest, so 3 is alpha and 0 is blue.
    CopyBitmapChannel(target.get(), source.get(), 3);
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 1, 1), 0xAA111111u);
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 2, 2), 0x11111111u) << "outside the smaller source";
    // There is no channel 4, and the pixel must still hold what the previous call gave it.
    CopyBitmapChannel(target.get(), source.get(), 4);
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 0, 0), 0xAA111111u);

    TOwned<TBitmap> bytes(New<TBitmap>());
    bytes->SetPixelFormat(pf8bit);
    bytes->SetSize(2, 2);
    // The flag sets the direction: true reads the channel into the 8-bit bitmap, false writes the
    // bytes back into the channel.
    TransferChannel8(target.get(), bytes.get(), 3, true);
    EXPECT_EQ(static_cast<Byte*>(bytes->GetScanLine(1))[1], 0xAA);
    // A value that occurs nowhere else, at column 1 of row 0, shows that the transfer back keeps
    // both the position and the channel.
    static_cast<Byte*>(bytes->GetScanLine(0))[1] = 0x42;
    TransferChannel8(target.get(), bytes.get(), 0, false);
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 1, 0), 0xAA111142u);
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 2, 0), 0x11111111u);

    auto first = Bitmap32(2, 1, 0x00FFFFFFu), second = Bitmap32(2, 1, 0x00000000u);
    auto mixed = Bitmap32(2, 1, 0x7F000000u);
    // The weight is the share of the first bitmap: at 0 the result is the black second one.
    MixBitmaps32(mixed.get(), first.get(), second.get(), 0, nullptr);
    EXPECT_EQ(GetBitmap32Pixel(mixed.get(), 0, 0), 0x7F000000u);
    MixBitmaps32(mixed.get(), first.get(), second.get(), 255, nullptr);
    // Even the highest weight gives 255 * 255 div 256 = 254, not 255. At 128 it is 127, the 0x7F
    // of the next check.
    EXPECT_EQ(GetBitmap32Pixel(mixed.get(), 1, 0), 0x7FFEFEFEu) << "alpha of the target kept";
    MixBitmaps32(mixed.get(), first.get(), second.get(), 128, nullptr);
    EXPECT_EQ(GetBitmap32Pixel(mixed.get(), 0, 0), 0x7F7F7F7Fu);

    auto mask = Bitmap32(2, 1, 0x00FF8000u);
    // With a mask, each of its channels is the weight for the same channel, and the weight
    // argument of 0 no longer counts: 0xFF gives 0xFE, 0x80 gives 0x7F and 0 gives 0.
    MixBitmaps32(mixed.get(), first.get(), second.get(), 0, mask.get());
    EXPECT_EQ(GetBitmap32Pixel(mixed.get(), 0, 0), 0x7FFE7F00u);

    auto small = Bitmap32(1, 1, 0x01010101u);
    MixBitmaps32(small.get(), first.get(), second.get(), 255, nullptr);
    EXPECT_EQ(GetBitmap32Pixel(small.get(), 0, 0), 0x01010101u) << "a target too small is left alone";
    // Sources of unequal size are refused. Had the call run, weight 255 would have changed the
    // pixel, which still holds the masked result.
    auto wide = Bitmap32(3, 1);
    MixBitmaps32(mixed.get(), first.get(), wide.get(), 255, nullptr);
    EXPECT_EQ(GetBitmap32Pixel(mixed.get(), 0, 0), 0x7FFE7F00u) << "sources of different sizes";
}

TEST(Resampling, KeepsFlatColourAndSplitsEdges)
{
    for (int filter = 0; filter <= 6; ++filter) {
        auto source = Bitmap32(4, 4, 0xFF336699u);
        // The starting size does not matter, since the call gives the target the requested size.
        auto target = Bitmap32(1, 1);
        ResampleBitmap(source.get(), target.get(), 9, 7, filter);
        ASSERT_EQ(BitmapSize(target.get()), TPoint(9, 7)) << filter;
        // Filters whose weights do not add up to one stay within a few levels.
        int tolerance = filter == 5 ? 40 : 3;
        // Two opposite corners and the middle: at the borders a filter reaches past the source, so
        // an error in its weights there would show as a change in the flat colour.
        for (TPoint p : {TPoint(0, 0), TPoint(4, 3), TPoint(8, 6)})
            EXPECT_TRUE(PixelNear(GetBitmap32Pixel(target.get(), p.x, p.y), 0xFF336699u, tolerance))
                << "filter " << filter << " at " << p.x << "," << p.y;
    }

    // Left half red, right half blue, halved with the box filter.
    auto split = Bitmap32(8, 4, 0xFF0000FFu);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            SetBitmap32Pixel(split.get(), x, y, 0xFFFF0000u);
    auto half = Bitmap32(1, 1);
    // Halving makes each target pixel from two source columns and two rows, and no such pair
    // straddles the colour change at column 4, so both sides stay pure.
    ResampleBitmap(split.get(), half.get(), 4, 2, 0);
    EXPECT_TRUE(PixelNear(GetBitmap32Pixel(half.get(), 0, 0), 0xFFFF0000u, 1));
    EXPECT_TRUE(PixelNear(GetBitmap32Pixel(half.get(), 3, 1), 0xFF0000FFu, 1));

    auto same = Bitmap32(1, 1);
    // Compared exactly and not within a tolerance, because no filter runs when the size stays the
    // same.
    ResampleBitmap(split.get(), same.get(), 8, 4, 6);
    EXPECT_EQ(GetBitmap32Pixel(same.get(), 7, 3), 0xFF0000FFu) << "the same size assigns";
    auto untouched = Bitmap32(2, 2, 0x12345678u);
    // A width of 1 and, in the next call, a height of 0 are both refused, and the target keeps its
    // old size.
    ResampleBitmap(split.get(), untouched.get(), 1, 5, 6);
    ResampleBitmap(split.get(), untouched.get(), 5, 0, 6);
    EXPECT_EQ(BitmapSize(untouched.get()), TPoint(2, 2));
    // A source far narrower than the filter still reads inside itself.
    auto narrow = Bitmap32(2, 2, 0xFF808080u);
    auto wide = Bitmap32(1, 1);
    // Going from 2 columns to 40 with filter 5 makes the filter want neighbours that do not exist.
    // Only the resulting size is checked.
    ResampleBitmap(narrow.get(), wide.get(), 40, 3, 5);
    EXPECT_EQ(BitmapSize(wide.get()), TPoint(40, 3));
}

// The painters ask again and again for the same few sizes, and each answer
// must be that size's own, whatever was asked before.
TEST(Resampling, EachSizeKeepsItsOwnSplitWhateverCameBefore)
{
    // Left half red, right half blue, top half bright, bottom half dark,
    // read back well inside each quarter and at the far corners.
    auto quarters = Bitmap32(8, 4, 0xFF0000FFu);
    // Setting 0x808080 in the upper rows turns red into 0xFFFF8080 and blue into 0xFF8080FF, so
    // each quarter has a colour of its own and a mix-up of rows or columns is visible.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            SetBitmap32Pixel(quarters.get(), x, y, (x < 4 ? 0xFFFF0000u : 0xFF0000FFu) | (y < 2 ? 0x00808080u : 0u));
    // Some sizes share a width or a height and three come back after others in between, so a
    // result stored for one size and reused for another would be caught.
    const TPoint sizes[] = {{16, 8}, {24, 8}, {16, 12}, {12, 6}, {16, 8}, {40, 20}, {24, 8}, {12, 6}};
    for (const TPoint size : sizes) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        auto target = Bitmap32(1, 1);
        ResampleBitmap(quarters.get(), target.get(), size.x, size.y, 0);
        ASSERT_EQ(BitmapSize(target.get()), size);
        // For 16 x 8 the points are columns 4 and 11 and rows 2 and 5, well clear of the colour
        // changes at column 8 and row 4.
        const int left = size.x / 4, right = size.x - 1 - size.x / 4, top = size.y / 4, bottom = size.y - 1 - size.y / 4;
        EXPECT_TRUE(PixelNear(GetBitmap32Pixel(target.get(), left, top), 0xFFFF8080u, 1));
        EXPECT_TRUE(PixelNear(GetBitmap32Pixel(target.get(), right, top), 0xFF8080FFu, 1));
        EXPECT_TRUE(PixelNear(GetBitmap32Pixel(target.get(), left, bottom), 0xFFFF0000u, 1));
        EXPECT_TRUE(PixelNear(GetBitmap32Pixel(target.get(), right, bottom), 0xFF0000FFu, 1));
        EXPECT_TRUE(PixelNear(GetBitmap32Pixel(target.get(), size.x - 1, size.y - 1), 0xFF0000FFu, 1));
        EXPECT_TRUE(PixelNear(GetBitmap32Pixel(target.get(), 0, 0), 0xFFFF8080u, 1));
    }
}

TEST(Regions, KeyPixelsAreCutOut)
{
    auto bmp = Bitmap32(4, 3, 0xFF123456u);
    HRGN full = MakeBitmapRegion(bmp.get(), 0x00FF00FFu);
    RECT box{};
    // With no key pixel in the bitmap, the region is one plain rectangle covering it.
    EXPECT_EQ(GetRgnBox(full, &box), SIMPLEREGION);
    EXPECT_EQ(TRect(box), TRect(0, 0, 4, 3));
    // The region belongs to the caller, who must delete it.
    DeleteObject(full);

    for (int x = 0; x < 4; ++x)
        SetBitmap32Pixel(bmp.get(), x, 1, 0x00FF00FFu);
    // An opaque key pixel is cut as well: only the colour is compared.
    SetBitmap32Pixel(bmp.get(), 2, 2, 0xFFFF00FFu);
    SetBitmap32Pixel(bmp.get(), 3, 2, 0x00FF00FFu);
    // The key is given with alpha 255 here, yet it also matches pixels with alpha 0, so the alpha
    // of the key is ignored as well.
    TRects runs = CollectKeyRects(bmp.get(), 0xFFFF00FFu);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], TRect(0, 1, 4, 2));
    // Neighbouring key pixels in a row are joined into one rectangle with its right and bottom
    // excluded: columns 2 and 3 of row 2 become (2, 2, 4, 3).
    EXPECT_EQ(runs[1], TRect(2, 2, 4, 3));
    HRGN cut = MakeBitmapRegion(bmp.get(), 0x00FF00FFu);
    EXPECT_TRUE(PtInRegion(cut, 0, 0));
    EXPECT_FALSE(PtInRegion(cut, 1, 1));
    EXPECT_TRUE(PtInRegion(cut, 1, 2));
    EXPECT_FALSE(PtInRegion(cut, 3, 2));
    DeleteObject(cut);
}

TEST(Icons, FromABitmap)
{
    auto bmp = Bitmap32(16, 16, 0xFF00FF00u);
    DWORD gdiBefore = testing_support::GdiObjectCount();
    HICON icon = CreateIconFromBitmap(bmp.get());
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    // Windows hands out copies of the icon's two bitmaps here. Both are deleted below, or they
    // would spoil the object count.
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP color{};
    GetObjectW(info.hbmColor, sizeof(color), &color);
    EXPECT_EQ(color.bmWidth, 16);
    EXPECT_TRUE(info.fIcon);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    EXPECT_EQ(testing_support::GdiObjectCount(), gdiBefore) << "the mask is deleted";

    TacExtFileData data;
    TOwned<TBitmap> loaded(New<TBitmap>());
    loaded->SetPixelFormat(pf24bit);
    loaded->SetSize(2, 2);
    data.Bmp = loaded.get();
    // The bitmap is converted in place, so the pointer held by loaded stays valid and shows the
    // new format.
    SetFileDataBitmap32(data);
    EXPECT_EQ(loaded->GetPixelFormat(), pf32bit);
}

TEST(LayoutBindings, BoundAtStartAndMissing)
{
    // The bindings are shared by the whole program, so a copy is kept while this test empties
    // them.
    TLayoutBindings saved = LayoutBindings();
    ASSERT_NE(saved.SetLayout, nullptr);
    ASSERT_NE(saved.UpdateLayeredWindow, nullptr);
    auto bmp = Bitmap32(4, 4);
    HDC dc = bmp->GetCanvas()->GetHandle();
    SetDCLayout(dc, LAYOUT_RTL);
    EXPECT_EQ(GetDCLayout(dc), static_cast<DWORD>(LAYOUT_RTL));
    // Switching back to 0 shows that the layout can be undone, and gives the later part, which
    // reuses this device context, a known start.
    SetDCLayout(dc, 0);
    EXPECT_EQ(GetDCLayout(dc), 0u);

    PlatformProbe().LayeredWindows = true;
    EXPECT_TRUE(LayeredWindowsAvailable());
    PlatformProbe().LayeredWindows = false;
    EXPECT_FALSE(LayeredWindowsAvailable());
    ResetPlatformProbe();

    // Emptying the bindings stands for a system that lacks these functions; the wrappers must then
    // do nothing instead of calling a null pointer.
    LayoutBindings() = {};
    SetDCLayout(dc, LAYOUT_RTL);
    // Windows is asked directly here, because the wrapper would answer 0 without its binding even
    // if the layout had changed.
    EXPECT_EQ(GetLayout(dc), 0u) << "nothing set without the entry point";
    EXPECT_EQ(GetDCLayout(dc), 0u);
    EXPECT_FALSE(LayeredWindowsAvailable());
    // Must come last, after the checks without bindings; otherwise code run later would find no
    // layout or layered window functions.
    LayoutBindings() = saved;
}

} // namespace
