// Copies and blends between 32-bit bitmaps, checked pixel by pixel against
// the mixing rules worked out by hand: alpha, transparency, tint, key
// colours, the parent background, and reflections that stop at the top.
#include <gtest/gtest.h>
#include "BitmapHelpers.h"
#include "TestSupport.h"

namespace {

// d moves towards s by k, per colour byte.
Cardinal Mixed(Cardinal s, Cardinal d, int k, Cardinal alpha)
{
    // Alpha goes into the top byte as given and the loop stops before shift 24, so k weighs the
    // three colour bytes alone. Callers work out the expected alpha separately, because the copies
    // follow other rules for it.
    Cardinal out = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        // Signed ints matter here: sb - db is negative when the target byte is the larger one.
        int sb = (s >> shift) & 0xFF, db = (d >> shift) & 0xFF;
        // The shift is done before the mask, so the sum is divided by 256 and then cut to a byte.
        // With s = 255, d = 0 and k = 128 this gives 255 * 128 >> 8 = 127. Weight 0 returns d
        // exactly, while 255 can fall one short of s: 255 * 255 >> 8 = 254.
        out |= static_cast<Cardinal>(((sb - db) * k + db * 256) >> 8 & 0xFF) << shift;
    }
    return out;
}

// The offset is added to a target position to find the background pixel: with y = -1, target row 1
// shows background row 0. A raw pointer is passed on, so the caller keeps the bitmap alive while
// the result is in use.
TCacheInfo ReadyBackground(TBitmap* bmp, int x = 0, int y = 0)
{
    TCacheInfo ci = MakeCacheInfo(bmp, x, y);
    return ci;
}

struct CopyCase {
    const char* name;
    Cardinal source;
    Cardinal target;
    // A percentage: 0 leaves the weight to the source's alpha, 100 leaves the target as it was.
    int transparency;
    TColor tint;
    // Chooses between a one-pixel background and a default TCacheInfo. It also moves the alpha
    // threshold: source alpha 16 counts as transparent when this is true and is mixed when it is
    // false.
    bool ready;
    bool fill;
    Cardinal expected;
};

TEST(CopyRectWithAlpha, OnePixelByTheRules)
{
    // Its alpha, 0x80, differs from the 0x20 of the targets that get filled, so the expected
    // 0x20102030 shows that the fill takes the colour bytes and keeps the target's alpha.
    const Cardinal background = 0x80102030u;
    // In integers 50 * 255 / 100 is 127, hence 128. The weight is then scaled by the source alpha:
    // 128 * 255 >> 8 = 127 for an opaque source.
    const int half = 255 - 50 * 255 / 100; // transparency 50 leaves weight 128
    // In the grey tint case g = 128/4 + 128/2 + 128/4 = 128 and blue is 255 * 128 >> 8 = 127, the
    // 0x7F passed to Mixed. Without tint and transparency a mixed pixel ends with the larger of
    // the two alphas: 0x80 over 0x40 gives 0x80, over 0xF0 it stays 0xF0.
    const CopyCase cases[] = {
        {"alpha mixes, target alpha rises", 0x80FF0000u, 0x400000FFu, 0, clNone, false, false,
         Mixed(0x80FF0000u, 0x400000FFu, 0x80, 0x80)},
        {"target alpha is kept when higher", 0x80FF0000u, 0xF00000FFu, 0, clNone, false, false,
         Mixed(0x80FF0000u, 0xF00000FFu, 0x80, 0xF0)},
        {"transparency scales the weight", 0xFFFF0000u, 0x200000FFu, 50, clNone, false, false,
         Mixed(0xFFFF0000u, 0x200000FFu, half * 255 >> 8, 0x20)},
        {"transparency 100 keeps the target", 0xFFFF0000u, 0x200000FFu, 100, clNone, false, false, 0x200000FFu},
        {"alpha 16 is transparent when ready", 0x10FF0000u, 0x200000FFu, 0, clNone, true, false, 0x200000FFu},
        {"alpha 17 is mixed when ready", 0x11FF0000u, 0x200000FFu, 0, clNone, true, false,
         Mixed(0x11FF0000u, 0x200000FFu, 0x11, 0x20)},
        {"alpha 16 mixes when not ready", 0x10FF0000u, 0x200000FFu, 0, clNone, false, false,
         Mixed(0x10FF0000u, 0x200000FFu, 0x10, 0x20)},
        {"fuchsia takes the background's colour bytes", 0x00FF00FFu, 0x200000FFu, 0, clNone, true, true,
         0x20102030u},
        {"transparent without fill leaves the target", 0x00FF00FFu, 0x200000FFu, 30, clNone, true, false,
         0x200000FFu},
        // Blue tint: g = 255/4 + 255/2 + 255/4 = 253, blue 255 * 253 >> 8 = 252.
        // Target alpha: ((255 - 0) * 255 + 0) >> 8 = 254.
        {"blue tint of opaque white on white", 0xFFFFFFFFu, 0x00FFFFFFu, 0, clBlue, false, false, 0xFE0000FCu},
        {"blue tint of grey is darker", 0xFF808080u, 0x00000000u, 0, clBlue, false, false,
         Mixed(0x0000007Fu, 0, 255, 254)},
        {"tint with a ready background keeps target alpha", 0xFFFFFFFFu, 0x40FFFFFFu, 0, clBlue, true, false,
         0x400000FCu},
        // Tint under transparency 50: k = 128 * 255 >> 8 = 127, the target's alpha kept.
        {"tint under transparency", 0xFFFFFFFFu, 0x00000000u, 50, clBlue, false, false,
         Mixed(0x000000FCu, 0x00000000u, 127, 0x00)},
        {"tint under transparency fills the background behind fuchsia", 0x00FF00FFu, 0x200000FFu, 50, clBlue, true,
         true, 0x20102030u},
        {"transparency fills the background behind fuchsia", 0x00FF00FFu, 0x200000FFu, 50, clNone, true, true,
         0x20102030u},
        {"tint with a ready background fills behind alpha 16", 0x10FFFFFFu, 0x200000FFu, 0, clBlue, true, true,
         0x20102030u},
    };
    // Shared by the whole table, so the cases rely on a copy leaving its background unchanged.
    TOwned<TBitmap> bgBmp = Bitmap32(1, 1, background);
    for (const CopyCase& c : cases) {
        // New bitmaps for each case, because the copy writes into its target.
        auto src = Bitmap32(1, 1, c.source);
        auto dst = Bitmap32(1, 1, c.target);
        TCacheInfo ci = c.ready ? ReadyBackground(bgBmp.get()) : TCacheInfo();
        // The first rectangle is the target's and the second the source's, both with right and
        // bottom exclusive: (0, 0, 1, 1) is one pixel. The false turns reflection off.
        CopyRectWithAlpha(TRect(0, 0, 1, 1), TRect(0, 0, 1, 1), dst.get(), false, c.transparency, c.tint, c.fill,
                          ci, src.get());
        EXPECT_TRUE(PixelNear(GetBitmap32Pixel(dst.get(), 0, 0), c.expected)) << c.name;
    }
}

TEST(CopyRectWithAlpha, ClipsAndKeepsCopyingWhereTheBackgroundEnds)
{
    // Row of three: fuchsia, fuchsia, opaque red; the background is one pixel wide.
    auto src = Bitmap32(3, 1, 0x00FF00FFu);
    SetBitmap32Pixel(src.get(), 2, 0, 0xFFFF0000u);
    auto bg = Bitmap32(1, 1, 0xFF00FF00u);
    auto dst = Bitmap32(4, 2, 0xFF0000FFu);
    // Both rectangles start at column -1, which neither bitmap has. Clipping has to drop that
    // column from both sides together, so that source columns 0 to 2 land on target columns 0 to
    // 2. The background offset of -1 puts its single row behind target row 1.
    CopyRectWithAlpha(TRect(-1, 1, 3, 2), TRect(-1, 0, 3, 1), dst.get(), false, 0, clNone, true,
                      ReadyBackground(bg.get(), 0, -1), src.get());
    EXPECT_EQ(GetBitmap32Pixel(dst.get(), 0, 1), 0xFF00FF00u) << "background behind the key pixel";
    EXPECT_EQ(GetBitmap32Pixel(dst.get(), 1, 1), 0xFF0000FFu) << "no background: left alone";
    // Giving up on the row at the first missing background pixel would leave this one blue.
    EXPECT_TRUE(PixelNear(GetBitmap32Pixel(dst.get(), 2, 1), 0xFFFF0000u, 1))
        << "copied after a pixel past the background's last column";
    EXPECT_EQ(GetBitmap32Pixel(dst.get(), 3, 1), 0xFF0000FFu) << "outside the block";
    EXPECT_EQ(GetBitmap32Pixel(dst.get(), 0, 0), 0xFF0000FFu);
}

TEST(CopyRectWithAlpha, ReflectionFadesAndStopsAtTheSourceTop)
{
    // Source 1 x 8; the block is the top two rows, so mirroring runs out after one row.
    auto src = Bitmap32(1, 8, 0xFF00FF00u);
    // Row 0 is red and the others green, so the colour of the reflection tells which source row it
    // came from.
    SetBitmap32Pixel(src.get(), 0, 0, 0xFFFF0000u);
    auto dst = Bitmap32(1, 10, 0xFF000000u);
    CopyRectWithAlpha(TRect(0, 0, 1, 2), TRect(0, 0, 1, 2), dst.get(), true, 0, clNone, false, TCacheInfo(),
                      src.get());
    // Q = min(8 div 2 - 1, 10 - 2 - 1) = 3; row r = 1 takes source row 2 - 1 - 1 = 0.
    const int k = 255 * (3 - 1) / 3 * 255 >> 9;
    // r counts from 1, so the reflection begins at row 2 + 1 = 3.
    EXPECT_EQ(GetBitmap32Pixel(dst.get(), 0, 2), 0xFF000000u) << "row Bottom itself is not painted";
    // k is 255 * 2 / 3 = 170, then 170 * 255 >> 9 = 84, so red comes to 255 * 84 >> 8 = 83 over
    // black.
    EXPECT_TRUE(PixelNear(GetBitmap32Pixel(dst.get(), 0, 3), Mixed(0xFFFF0000u, 0xFF000000u, k, 0xFF)));
    // For r = 2 the source row would be 2 - 1 - 2 = -1, so the reflection ends although Q would
    // allow more rows.
    EXPECT_EQ(GetBitmap32Pixel(dst.get(), 0, 4), 0xFF000000u) << "nothing above source row 0 is mirrored";

    // A whole source mirrors Q rows with falling weight.
    auto whole = Bitmap32(1, 8, 0xFFFFFFFFu);
    auto below = Bitmap32(1, 16, 0xFF000000u);
    CopyRectWithAlpha(TRect(0, 0, 1, 8), TRect(0, 0, 1, 8), below.get(), true, 0, clNone, false, TCacheInfo(),
                      whole.get());
    // Above the largest byte, so the first row passes with whatever brightness it has.
    int previous = 256;
    for (int r = 1; r <= 3; ++r) {
        // One byte is enough to follow the fade, as white over black gives equal colour bytes. Q
        // is 3 again, so the weights are 84, 42 and 0 and the values 83, 41 and 0.
        int value = GetBitmap32Pixel(below.get(), 0, 8 + r) & 0xFF;
        EXPECT_LT(value, previous) << "row " << r;
        previous = value;
    }
    EXPECT_EQ(GetBitmap32Pixel(below.get(), 0, 12), 0xFF000000u);
}

TEST(BlendRects, KeyedUniformOverAndByAlpha)
{
    auto src = Bitmap32(3, 1, 0xFF204060u);
    SetBitmap32Pixel(src.get(), 1, 0, 0x00FF00FFu);

    auto dst = Bitmap32(3, 1, 0x80808080u);
    // The rectangle is inclusive here, unlike those of CopyRectWithAlpha: (0, 0, 2, 0) means three
    // columns of one row. The weight counts for the target, so 0 gives the source.
    BlendRectExceptKey(dst.get(), 0, 0, 0x00FF00FFu, 0, TRect(0, 0, 2, 0), src.get());
    // Even at weight 0 a byte can lose one step: the numbers fit s * 255 >> 8, where 0xFF gives
    // 0xFE and 0x20 gives 0x1F.
    EXPECT_EQ(GetBitmap32Pixel(dst.get(), 0, 0), 0xFE1F3F5Fu) << "weight 0: the source, all four bytes";
    EXPECT_EQ(GetBitmap32Pixel(dst.get(), 1, 0), 0x80808080u) << "key skipped";
    dst = Bitmap32(3, 1, 0x80808080u);
    BlendRectExceptKey(dst.get(), 0, 0, 0x00FF00FFu, 255, TRect(0, 0, 2, 0), src.get());
    EXPECT_TRUE(PixelNear(GetBitmap32Pixel(dst.get(), 0, 0), 0x80808080u, 1)) << "weight 255: about the target";
    dst = Bitmap32(3, 1, 0);
    // Source column -1 does not exist, so target column 1 gets nothing and source column 0 lands
    // on column 2.
    BlendRectExceptKey(dst.get(), 1, 0, 0x00FF00FFu, 0, TRect(-1, 0, 0, 0), src.get());
    EXPECT_EQ(GetBitmap32Pixel(dst.get(), 1, 0), 0) << "a negative start shifts the target";
    EXPECT_EQ(GetBitmap32Pixel(dst.get(), 2, 0), 0xFE1F3F5Fu);

    auto wide = Bitmap32(6, 2, 0xFF102030u);
    auto target = Bitmap32(8, 2, 0);
    // The point is the target's corner and the inclusive rectangle the source's: columns 2 to 4 go
    // to columns 1 to 3. Weight 0 gives the source exactly here, without the lost step of the
    // keyed blend.
    BlendRectUniform(target.get(), wide.get(), 0, TPoint(1, 0), TRect(2, 0, 4, 0));
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(GetBitmap32Pixel(target.get(), x, 0), x >= 1 && x <= 3 ? 0xFF102030u : 0u) << x;
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 1, 1), 0u) << "one row only";
    target = Bitmap32(2, 1, 0x00FFFFFFu);
    // The block overhangs the target on the left, on the right and below, and is clipped to its
    // two pixels.
    BlendRectUniform(target.get(), wide.get(), 128, TPoint(-1, 0), TRect(0, 0, 5, 1));
    // Colour: (128 * (d - s) + s * 256) >> 8; alpha: s + (128 * (d - s)) >> 8 with the sign kept.
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 0, 0), 0x7F878F97u);
    // Red is (128 * (255 - 16) + 16 * 256) >> 8 = 135 = 0x87. For alpha 128 * (0 - 255) >> 8
    // rounds down to -128, and 255 - 128 = 127 = 0x7F.
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 1, 0), 0x7F878F97u);

    auto half = Bitmap32(1, 1, 0x80FF0000u);
    target = Bitmap32(1, 1, 0x400000FFu);
    // No weight is passed: the source's alpha 0x80 serves as k = 128. The inclusive (0, 0, 0, 0)
    // is one pixel.
    BlendRectOver(target.get(), half.get(), TRect(0, 0, 0, 0), TPoint(0, 0));
    // alpha := ((128 - 64) * 128 + 64 * 256) >> 8 = 96.
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 0, 0), Mixed(0x80FF0000u, 0x400000FFu, 128, 96));

    // Alpha 0 in the background shows that the 0xFF of the filled pixel is set by the blend and
    // not copied.
    auto bg = Bitmap32(4, 4, 0x00336699u);
    target = Bitmap32(2, 1, 0x40000000u);
    auto keyed = Bitmap32(2, 1, 0x00FF00FFu);
    SetBitmap32Pixel(keyed.get(), 1, 0, 0x80FFFFFFu);
    BlendRectByAlpha(TRect(0, 0, 2, 1), TRect(0, 0, 2, 1), target.get(), true, MakeCacheInfo(bg.get(), 1, 1),
                     keyed.get());
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 0, 0), 0xFF336699u) << "fuchsia takes the opaque background";
    // alpha += (255 - 64) * 128 >> 8 = 95.
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 1, 0), Mixed(0x80FFFFFFu, 0x40000000u, 128, 64 + 95));
    target = Bitmap32(1, 1, 0x40000000u);
    // Without a ready background fuchsia is not replaced but goes through the usual mix, with its
    // alpha as the weight.
    BlendRectByAlpha(TRect(0, 0, 1, 1), TRect(0, 0, 1, 1), target.get(), true, TCacheInfo(), keyed.get());
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 0, 0), 0x40000000u) << "not ready: fuchsia of alpha 0 mixes by 0";
}

TEST(KeyedCopies, MaskedImagesKeysAndColours)
{
    // A masked image: row 0 colours, row 1 the mask (white keeps, black gives the image).
    auto image = Bitmap32(3, 2, 0xFFC08040u);
    // The mask under this pixel is black, so its result shows that the key colour comes before the
    // mask.
    SetBitmap32Pixel(image.get(), 2, 0, 0x00FF00FFu);
    SetBitmap32Pixel(image.get(), 0, 1, 0xFFFFFFFFu);
    SetBitmap32Pixel(image.get(), 1, 1, 0xFF000000u);
    SetBitmap32Pixel(image.get(), 2, 1, 0xFF000000u);
    TsMaskData mask;
    // The rectangle spans both halves, so a 3 x 1 image needs height 2 here.
    mask.R = TRect(0, 0, 3, 2);
    auto target = Bitmap32(3, 1, 0x10204060u);
    auto bg = Bitmap32(3, 1, 0x44AABBCCu);
    CopyMaskedRect(TRect(0, 0, 3, 1), TRect(0, 0, 3, 1), target.get(), mask, true, MakeCacheInfo(bg.get()),
                   image.get());
    // The numbers fit a weight of 255 in 256 for the target: blue is ((96 - 64) * 255 + 64 * 256)
    // >> 8 = 95, one short of 0x60.
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 0, 0), 0xFF20405Fu) << "white mask keeps (nearly) the target, opaque";
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 1, 0), 0xFFC08040u) << "black mask gives the image";
    // The background's alpha comes along too, where the fill of CopyRectWithAlpha keeps the
    // target's.
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 2, 0), 0x44AABBCCu) << "fuchsia takes the background whole";
    TCacheInfo notReady;
    // A TColor holds red in its low byte, while a 32-bit pixel holds it in bits 16 to 23, so this
    // must come out as 0x00FF0000.
    notReady.FillColor = 0x0000FF;
    target = Bitmap32(3, 1, 0x10204060u);
    CopyMaskedRect(TRect(0, 0, 3, 1), TRect(0, 0, 3, 1), target.get(), mask, true, notReady, image.get());
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 2, 0), 0x00FF0000u) << "fill colour in pixel order";
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 1, 0), 0x10C08040u) << "alpha kept when not ready";

    auto strip = Bitmap32(3, 1, 0x00123456u);
    SetBitmap32Pixel(strip.get(), 1, 0, 0x00FF00FFu);
    target = Bitmap32(3, 1, 0);
    // The start at -1 drops strip column 0, puts the key pixel on target column 0 and the last
    // strip column on 1. Nothing is left for column 2.
    CopyBitmapExceptKey(target.get(), strip.get(), -1, clFuchsia, 0);
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 0, 0), 0u) << "key skipped";
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 1, 0), 0xFF123456u) << "copied opaque, one column skipped";
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 2, 0), 0u);

    target = Bitmap32(3, 1, 0x77000000u);
    // The rectangle runs to column 5 of a strip with three columns and must be clipped. Alpha is
    // copied as it is, 0 here, where CopyBitmapExceptKey made it 0xFF.
    CopyRectExceptColor(target.get(), strip.get(), 0, clFuchsia, TRect(0, 0, 5, 0), 0);
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 0, 0), 0x00123456u);
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 1, 0), 0x77000000u);

    // Keyed copy with background: into the background itself, from it, and with a fill colour.
    auto cache = Bitmap32(3, 1, 0xFF0000AAu);
    // Target and background are one bitmap in this call, and copied pixels get alpha 0xFF. The
    // order of the calls matters: column 0 now holds 0xFF123456, which the next copy reads as its
    // background.
    CopyRectExceptKey(cache.get(), strip.get(), 0, true, MakeCacheInfo(cache.get()), 0x00FF00FFu, TRect(0, 0, 2, 0),
                      0);
    EXPECT_EQ(GetBitmap32Pixel(cache.get(), 0, 0), 0xFF123456u);
    EXPECT_EQ(GetBitmap32Pixel(cache.get(), 1, 0), 0xFF0000AAu);
    target = Bitmap32(3, 1, 0);
    // With an x offset of -1, target column 1 reads cache column 0. The target is a separate
    // bitmap now, so copied pixels keep their alpha of 0.
    CopyRectExceptKey(target.get(), strip.get(), 0, true, MakeCacheInfo(cache.get(), -1, 0), 0x00FF00FFu,
                      TRect(0, 0, 2, 0), 0);
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 1, 0), 0xFF123456u) << "background one column to the left";
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 2, 0), 0x00123456u) << "others copied unchanged";
    target = Bitmap32(3, 1, 0);
    CopyRectExceptKey(target.get(), strip.get(), 0, true, MakeCacheInfo(cache.get(), 0, -1), 0x00FF00FFu,
                      TRect(0, 0, 2, 0), 0);
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 1, 0), 0u) << "no background above the cache";
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 2, 0), 0x00123456u) << "the row goes on past it";
    target = Bitmap32(3, 1, 0x55000000u);
    TCacheInfo fill;
    fill.FillColor = 0x00FF00;
    // With the flag false the key pixel takes FillColor, where the calls above looked for a
    // background pixel.
    CopyRectExceptKey(target.get(), strip.get(), 0, false, fill, 0x00FF00FFu, TRect(0, 0, 2, 0), 0);
    EXPECT_EQ(GetBitmap32Pixel(target.get(), 1, 0), 0x5500FF00u) << "the fill keeps the pixel's own alpha";

    auto bmp = Bitmap32(2, 1, 0xFF808080u);
    SetBitmap32Pixel(bmp.get(), 1, 0, 0x00FF00FFu);
    // The weight belongs to the bitmap and 255 - 128 = 127 to the colour, whose low byte is red.
    // Fuchsia pixels are skipped.
    BlendBitmapWithColor(bmp.get(), 128, 0x0000FF);
    // red: (128 * 128 + 255 * 127) >> 8 = 190; others (128 * 128) >> 8 = 64.
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 0, 0), 0xFFBE4040u);
    EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 1, 0), 0x00FF00FFu);

    auto mixTarget = Bitmap32(2, 1, 0xFF102030u);
    auto maskBmp = Bitmap32(2, 1, 0xFFFFFFFFu);
    SetBitmap32Pixel(maskBmp.get(), 1, 0, 0xFF000000u);
    MixColorByMask(mixTarget.get(), maskBmp.get(), 0x0000FF);
    EXPECT_TRUE(PixelNear(GetBitmap32Pixel(mixTarget.get(), 0, 0), 0xFF102030u, 1)) << "white keeps the target";
    EXPECT_EQ(GetBitmap32Pixel(mixTarget.get(), 1, 0), 0xFFFF0000u) << "black gives the colour";
    auto smaller = Bitmap32(1, 1, 0);
    // Green differs from the red written before, so a write to the checked pixel would show.
    MixColorByMask(mixTarget.get(), smaller.get(), 0x00FF00);
    EXPECT_EQ(GetBitmap32Pixel(mixTarget.get(), 1, 0), 0xFFFF0000u) << "sizes differ: nothing";
}

} // namespace
