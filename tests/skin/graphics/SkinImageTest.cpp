// The nine-part painter over a hand-made image whose every pixel names its
// own place (green = column, blue = row), so that a painted pixel tells
// which source pixel it came from.
#include <gtest/gtest.h>
#include "BitmapHelpers.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "sSkinImage.h"
#include <array>
#include <cstdint>
#include <vector>

namespace {

Cardinal Place(int x, int y) { return 0xFF000000u | (Cardinal(x) << 8) | Cardinal(y); }

struct ImageFixture {
    TOwned<TsSkinManager> manager{New<TsSkinManager>(nullptr)};
    TOwned<TBitmap> image;
    TsMaskData mask;

    // States of Width x Height side by side; Masked adds a mask of MaskValue below.
    ImageFixture(int Width, int Height, int States, int WL, int WT, int WR, int WB, bool Masked = false,
                 Cardinal MaskValue = 0xFF000000u)
    {
        const int rows = Masked ? 2 * Height : Height;
        image = Bitmap32(Width * States, rows);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width * States; ++x) {
                SetBitmap32Pixel(image.get(), x, y, Place(x, y));
                if (Masked)
                    SetBitmap32Pixel(image.get(), x, y + Height, MaskValue);
            }
        mask.Bmp = image.get();
        mask.Manager = manager.get();
        mask.R = TRect(0, 0, Width * States, rows);
        mask.ImageCount = static_cast<std::int16_t>(States);
        mask.MaskType = Masked ? 1 : 0;
        mask.Width = Width;
        mask.Height = Height;
        mask.WL = static_cast<std::int16_t>(WL);
        mask.WT = static_cast<std::int16_t>(WT);
        mask.WR = static_cast<std::int16_t>(WR);
        mask.WB = static_cast<std::int16_t>(WB);
    }
};

struct Expect {
    int X, Y;
    Cardinal Rgb;
};

void CheckPixels(TBitmap* bmp, std::initializer_list<Expect> table, int tolerance = 0)
{
    for (const Expect& e : table)
        EXPECT_TRUE(PixelNear(GetBitmap32Pixel(bmp, e.X, e.Y) & 0xFFFFFF, e.Rgb & 0xFFFFFF, tolerance))
            << "at " << e.X << "," << e.Y;
}

TEST(SkinImage, TiledNinePartsCoverTheTarget)
{
    for (bool masked : {false, true}) {
        SCOPED_TRACE(masked ? "masked" : "keyed");
        ImageFixture f(16, 16, 1, 3, 3, 3, 3, masked);
        f.mask.DrawMode = dmCentre;
        TOwned<TBitmap> bmp = Bitmap32(40, 40, 0);
        // 31 x 31 at (2, 2): each edge is 25 long over a source middle of 10.
        PaintSkinImage(bmp.get(), TRect(2, 2, 33, 33), TCacheInfo(), f.mask, 0, false);
        CheckPixels(bmp.get(), {
            {2, 2, Place(0, 0)},     {5, 2, Place(3, 0)},     {15, 2, Place(3, 0)},
            {25, 2, Place(3, 0)},    {29, 2, Place(7, 0)},    {30, 2, Place(13, 0)},
            {32, 32, Place(15, 15)}, {2, 29, Place(0, 7)},    {2, 30, Place(0, 13)},
            {5, 5, Place(3, 3)},     {29, 29, Place(7, 7)},   {20, 20, Place(8, 8)},
            {32, 15, Place(15, 3)},  {15, 32, Place(3, 15)},
            {1, 1, 0},               {33, 33, 0},             {33, 10, 0},
        });
    }
}

TEST(SkinImage, MarginsShrinkForNarrowTargets)
{
    const struct {
        int WR, ImageWidth;
        std::initializer_list<Expect> Pixels;
    } cases[] = {
        // d = 4: WL 6, WR 4; the right corner starts at source column 10.
        {6, 14, {{5, 0, Place(5, 0)}, {6, 0, Place(10, 0)}, {9, 0, Place(13, 0)}}},
        // d = 3: WL 7, WR 3.
        {5, 13, {{6, 0, Place(6, 0)}, {7, 0, Place(10, 0)}, {9, 0, Place(12, 0)}}},
    };
    for (const auto& c : cases) {
        ImageFixture f(c.ImageWidth, 6, 1, 8, 2, c.WR, 2);
        TOwned<TBitmap> bmp = Bitmap32(10, 6, 0);
        PaintSkinImage(bmp.get(), TRect(0, 0, 10, 6), TCacheInfo(), f.mask, 0, false);
        CheckPixels(bmp.get(), c.Pixels);
    }
}

TEST(SkinImage, StatesAndDrawModes)
{
    ImageFixture f(8, 8, 3, 2, 2, 2, 2);
    TOwned<TBitmap> bmp = Bitmap32(12, 12, 0);
    PaintSkinImage(bmp.get(), TRect(0, 0, 12, 12), TCacheInfo(), f.mask, 5, false);
    CheckPixels(bmp.get(), {{0, 0, Place(16, 0)}, {11, 11, Place(23, 7)}, {5, 5, 0}});

    f.mask.DrawMode = dmNoState0;
    TOwned<TBitmap> none = Bitmap32(12, 12, 0);
    PaintSkinImage(none.get(), TRect(0, 0, 12, 12), TCacheInfo(), f.mask, 0, false);
    CheckPixels(none.get(), {{0, 0, 0}, {11, 11, 0}});

    f.mask.DrawMode = dmNoState0 | dmCentre;
    PaintSkinImage(none.get(), TRect(0, 0, 12, 12), TCacheInfo(), f.mask, 1, false);
    CheckPixels(none.get(), {{0, 0, Place(8, 0)}, {5, 5, Place(13, 5)}});

    // Too small a target, or no manager: nothing.
    TOwned<TBitmap> small = Bitmap32(12, 12, 0);
    PaintSkinImage(small.get(), TRect(0, 0, 1, 12), TCacheInfo(), f.mask, 1, false);
    f.mask.Manager = nullptr;
    PaintSkinImage(small.get(), TRect(0, 0, 12, 12), TCacheInfo(), f.mask, 1, false);
    CheckPixels(small.get(), {{0, 0, 0}, {6, 6, 0}});
}

TEST(SkinImage, MaskedImageWithoutMiddleFinishes)
{
    ImageFixture f(6, 6, 1, 3, 2, 3, 2, true);
    TOwned<TBitmap> bmp = Bitmap32(12, 6, 0);
    PaintSkinImage(bmp.get(), TRect(0, 0, 12, 6), TCacheInfo(), f.mask, 0, false);
    // The edges are drawn once from the start of the (empty) source middle,
    // as far as the image reaches.
    CheckPixels(bmp.get(), {{0, 0, Place(0, 0)}, {3, 0, Place(3, 0)}, {5, 5, Place(5, 5)},
                            {9, 0, Place(3, 0)}, {11, 5, Place(5, 5)}});
}

TEST(SkinImage, StretchedEdgesAndCentre)
{
    for (bool masked : {false, true}) {
        SCOPED_TRACE(masked ? "masked" : "keyed");
        ImageFixture f(16, 16, 1, 3, 3, 3, 3, masked);
        f.mask.DrawMode = dmStretch | dmCentre;
        TOwned<TBitmap> bmp = Bitmap32(40, 30, 0);
        PaintSkinImage(bmp.get(), TRect(0, 0, 40, 30), TCacheInfo(), f.mask, 0, false);
        CheckPixels(bmp.get(), {
            {0, 0, Place(0, 0)}, {39, 29, Place(15, 15)}, {3, 0, Place(3, 0)}, {36, 0, Place(12, 0)},
            {0, 3, Place(0, 3)}, {0, 26, Place(0, 12)},   {39, 26, Place(15, 12)},
        });
        // The centre: stretched (smoothed when masked), from its first to its last column.
        CheckPixels(bmp.get(), {{3, 3, Place(3, 3)}, {36, 26, Place(12, 12)}}, masked ? 2 : 0);
    }
}

// A stretched image drawn at its own size keeps every pixel, the smoothed
// centre too: a part of equal size is copied, not filtered.
TEST(SkinImage, StretchedImageAtItsOwnSizeIsUnchanged)
{
    // A 6 x 5 checkerboard, its mask black (all image).
    const auto checker = [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u; };
    ImageFixture f(6, 5, 1, 1, 1, 1, 1, true, 0xFF000000u);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            SetBitmap32Pixel(f.image.get(), x, y, checker(x, y));
    f.mask.DrawMode = dmStretch | dmCentre;
    TOwned<TBitmap> painted = Bitmap32(6, 5, 0xFF808080u);
    PaintSkinImage(painted.get(), TRect(0, 0, 6, 5), TCacheInfo(), f.mask, 0, false);
    // The whole image as one smoothed part, inside a larger target.
    TOwned<TBitmap> part = Bitmap32(10, 9, 0xFF808080u);
    StretchMaskedRect(part.get(), TRect(2, 3, 8, 8), f.image.get(), TRect(0, 0, 6, 5), 5, true);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            EXPECT_TRUE(PixelNear(GetBitmap32Pixel(painted.get(), x, y), checker(x, y))) << "painted, at " << x << "," << y;
            EXPECT_TRUE(PixelNear(GetBitmap32Pixel(part.get(), x + 2, y + 3), checker(x, y))) << "part, at " << x << "," << y;
        }
}

// Stretched masked parts that are not smoothed take their pixels as the
// platform's StretchBlt (COLORONCOLOR) picks them: the image part and the
// mask part, each stretched by StretchBlt to the target size, mixed as
// t := ((t - s) * m + s * 256) shr 8 with alpha 255. The alpha variant with
// a black mask shows the stretched image itself.
TEST(SkinImage, UnsmoothedStretchedPartsPickPixelsAsStretchBlt)
{
    uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        const uint32_t high = state >> 16;
        state = state * 1103515245u + 12345u;
        return (high << 16) | (state >> 16);
    };
    // Image rows, then a mask of noise, then a black mask.
    constexpr int sourceWidth = 48, partHeight = 40;
    TOwned<TBitmap> source = Bitmap32(sourceWidth, 3 * partHeight, 0xFF000000u);
    for (int y = 0; y < 2 * partHeight; ++y)
        for (int x = 0; x < sourceWidth; ++x)
            SetBitmap32Pixel(source.get(), x, y, next());
    const auto stretched = [&](int sx, int sy, int sw, int sh, int w, int h) {
        TOwned<TBitmap> bmp = Bitmap32(w, h);
        HDC dc = bmp->GetCanvas()->GetHandle();
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, 0, 0, w, h, source->GetCanvas()->GetHandle(), sx, sy, sw, sh, SRCCOPY);
        return bmp;
    };
    // One-pixel targets and sources first, then sizes at random.
    std::vector<std::array<int, 4>> sizes = {{5, 4, 1, 7}, {7, 5, 3, 1}, {9, 9, 1, 1}, {1, 1, 6, 5}, {1, 6, 4, 2}};
    while (sizes.size() < 200)
        sizes.push_back({1 + static_cast<int>(next() % 40), 1 + static_cast<int>(next() % 30),
                         1 + static_cast<int>(next() % 90), 1 + static_cast<int>(next() % 70)});
    int differing = 0;
    for (const auto [sw, sh, w, h] : sizes) {
        // A part that shrinks one way only is resampled, not picked.
        if (w > 1 && h > 1 && ((w < sw && h == sh) || (h < sh && w == sw)))
            continue;
        SCOPED_TRACE(testing::Message() << sw << " x " << sh << " to " << w << " x " << h);
        const int sx = 3, sy = 2;
        TOwned<TBitmap> image = stretched(sx, sy, sw, sh, w, h), mask = stretched(sx, sy + partHeight, sw, sh, w, h);
        TOwned<TBitmap> mixed = Bitmap32(w + 4, h + 4), alpha = Bitmap32(w + 4, h + 4);
        std::vector<Cardinal> before;
        for (int y = 0; y < h + 4; ++y)
            for (int x = 0; x < w + 4; ++x) {
                before.push_back(next());
                SetBitmap32Pixel(mixed.get(), x, y, before.back());
                SetBitmap32Pixel(alpha.get(), x, y, before.back());
            }
        const TRect target(2, 2, 2 + w, 2 + h), part(sx, sy, sx + sw, sy + sh);
        StretchMaskedRect(mixed.get(), target, source.get(), part, partHeight, false);
        StretchMaskedRectAlpha(alpha.get(), target, source.get(), part, 2 * partHeight);
        for (int y = 0; y < h && differing < 5; ++y)
            for (int x = 0; x < w && differing < 5; ++x) {
                const Cardinal s = GetBitmap32Pixel(image.get(), x, y), m = GetBitmap32Pixel(mask.get(), x, y);
                const Cardinal t = before[static_cast<size_t>(y + 2) * (w + 4) + x + 2];
                Cardinal expected = 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8) {
                    const int tc = (t >> shift) & 0xFF, sc = (s >> shift) & 0xFF, mc = (m >> shift) & 0xFF;
                    expected |= static_cast<Cardinal>((((tc - sc) * mc + sc * 256) >> 8) & 0xFF) << shift;
                }
                const Cardinal got = GetBitmap32Pixel(mixed.get(), x + 2, y + 2);
                const Cardinal gotAlpha = GetBitmap32Pixel(alpha.get(), x + 2, y + 2);
                if (got != expected || gotAlpha != (s | 0xFF000000u)) {
                    ++differing;
                    ADD_FAILURE() << "at " << x << "," << y << std::hex << ": mixed " << got << ", expected "
                                  << expected << "; alpha variant " << gotAlpha << ", expected " << (s | 0xFF000000u);
                }
            }
    }
}

TEST(SkinImage, KeyedCornersShowTheBackgroundOnlyWhenAsked)
{
    ImageFixture f(8, 8, 1, 3, 3, 3, 3);
    SetBitmap32Pixel(f.image.get(), 0, 0, FuchsiaPixel);
    SetBitmap32Pixel(f.image.get(), 7, 7, FuchsiaPixel);
    TOwned<TBitmap> parent = Bitmap32(20, 20, 0xFFAABBCC);
    TCacheInfo ci = MakeCacheInfo(parent.get(), 0, 0);
    f.mask.CornerType = 1;
    TOwned<TBitmap> bmp = Bitmap32(10, 10, 0xFF010203);
    PaintSkinImage(bmp.get(), TRect(0, 0, 10, 10), ci, f.mask, 0, true);
    CheckPixels(bmp.get(), {{0, 0, 0xAABBCC}, {9, 9, 0xAABBCC}, {1, 0, Place(1, 0)}});

    f.mask.CornerType = 0;
    TOwned<TBitmap> kept = Bitmap32(10, 10, 0xFF010203);
    PaintSkinImage(kept.get(), TRect(0, 0, 10, 10), ci, f.mask, 0, true);
    CheckPixels(kept.get(), {{0, 0, 0x010203}, {9, 9, 0x010203}});
}

TEST(SkinImage, AlphaVariantBuildsTheAlphaChannel)
{
    ImageFixture f(8, 8, 1, 2, 2, 2, 2, true, 0xFF808080);
    TOwned<TBitmap> bmp = Bitmap32(8, 8, 0x00404040);
    PaintSkinImageAlpha(bmp.get(), TRect(0, 0, 8, 8), TCacheInfo(), f.mask, 0);
    const Cardinal p = GetBitmap32Pixel(bmp.get(), 0, 0);
    EXPECT_EQ(p >> 24, 255u - 0x80u);
    EXPECT_EQ(p & 0xFF, (0x40u * 0x80u) >> 8); // source blue 0
    // An opaque target keeps its alpha.
    TOwned<TBitmap> opaque = Bitmap32(8, 8, 0xFF404040);
    PaintSkinImageAlpha(opaque.get(), TRect(0, 0, 8, 8), TCacheInfo(), f.mask, 0);
    EXPECT_EQ(GetBitmap32Pixel(opaque.get(), 3, 0) >> 24, 255u);
}

TEST(SkinImage, MarginsVariantPaintsThinFadedEdgesAndNoCentre)
{
    ImageFixture f(12, 12, 1, 4, 4, 4, 4, true);
    f.mask.DrawMode = dmCentre;
    TOwned<TBitmap> bmp = Bitmap32(20, 20, 0xFF000000);
    PaintSkinImageWithMargins(bmp.get(), TRect(0, 0, 20, 20), TCacheInfo(), f.mask, 0, TRect(1, 2, 1, 2), 255);
    CheckPixels(bmp.get(), {
        {0, 0, Place(0, 0)}, {3, 3, Place(3, 3)},      // corners keep the full margins
        {0, 8, Place(0, 4)}, {1, 8, 0},                // left edge one column, from the outer side
        {8, 1, Place(4, 1)}, {8, 2, 0},                // top edge two rows
        {19, 8, Place(11, 4)}, {18, 8, 0},             // right edge from its outer column
        {8, 18, Place(4, 10)}, {8, 17, 0},             // bottom edge from its outer rows
        {10, 10, 0},                                   // no centre
    }, 2);
    // Half opacity mixes half of the image in.
    TOwned<TBitmap> faded = Bitmap32(20, 20, 0xFF000000);
    PaintSkinImageWithMargins(faded.get(), TRect(0, 0, 20, 20), TCacheInfo(), f.mask, 0, TRect(1, 1, 1, 1), 128);
    // Source (11, 4) at full strength would be 0x000B04.
    EXPECT_TRUE(PixelNear(GetBitmap32Pixel(faded.get(), 19, 8) & 0xFFFFFF, 0x000501, 1));
}

TEST(SkinImage, DrawSkinImageAtCutsNegativePartsAndSkipsTheKey)
{
    ImageFixture f(6, 6, 2, 0, 0, 0, 0);
    SetBitmap32Pixel(f.image.get(), 9, 3, FuchsiaPixel);
    TOwned<TBitmap> bmp = Bitmap32(10, 10, 0xFF0A0B0C);
    DrawSkinImageAt(bmp.get(), TRect(-2, -1, 4, 5), 1, 1, f.mask, TCacheInfo());
    // State 1 begins at source column 6; two columns and one row are cut.
    CheckPixels(bmp.get(), {{0, 0, Place(8, 1)}, {3, 4, Place(11, 5)}, {1, 2, 0x0A0B0C}, {4, 0, 0x0A0B0C}});

    // From the master bitmap, masked: the mask decides.
    ImageFixture m(4, 4, 1, 0, 0, 0, 0, true, 0xFF000000);
    SetBitmap32Pixel(m.image.get(), 1, 5, 0xFFFFFFFF); // white mask keeps the target
    m.manager->MasterBitmap = m.image.release(); // the manager frees it
    m.mask.Bmp = nullptr;
    TOwned<TBitmap> target = Bitmap32(4, 4, 0xFF0A0B0C);
    DrawSkinImageAt(target.get(), TRect(0, 0, 4, 4), 0, 1, m.mask, TCacheInfo());
    CheckPixels(target.get(), {{0, 0, Place(0, 0)}, {1, 1, 0x0A0B0C}, {3, 3, Place(3, 3)}});
}

TEST(SkinImage, ControlCornersStayInsideASmallControl)
{
    ImageFixture f(24, 24, 1, 10, 10, 10, 10);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            SetBitmap32Pixel(f.image.get(), x, y, FuchsiaPixel);
    f.mask.CornerType = 1;
    f.manager->ma.push_back(f.mask);
    f.image.release(); // the manager frees its images' bitmaps
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetColor(0x00336699);
    TPanel* panel = New<TPanel>(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(5, 5, 6, 4);
    TsCommonData data(panel);
    data.FSkinManager = f.manager.get();
    data.BorderIndex = 0;
    TOwned<TBitmap> cache = Bitmap32(6, 4, 0xFF000000);
    data.FCacheBmp = cache.get();
    PaintControlCorners(&data, 0, 1 | 2 | 4 | 8);
    // Every pixel is a corner pixel of some corner; nothing past the cache.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(GetBitmap32Pixel(cache.get(), x, y), 0xFF996633u) << x << "," << y;

    // A cache not yet grown to the control's size is written only where it exists.
    TOwned<TBitmap> tiny = Bitmap32(2, 2, 0xFF000000);
    data.FCacheBmp = tiny.get();
    PaintControlCorners(&data, 0, 8);
    EXPECT_EQ(GetBitmap32Pixel(tiny.get(), 1, 1), 0xFF996633u);
    data.FCacheBmp = nullptr;
}

} // namespace

// Each part copier on one image pixel over one target pixel: the mixing, the
// alpha and the fuchsia rules, with numbers worked out by hand. The image
// pixel lies at (0, 0) of a 1 x 2 source, its mask below it.
TEST(SkinImage, PartCopierRules)
{
    enum Copier { Alpha, Faded, AtMode1, AtMode0, Piece, Stretch1x1, StretchedAlpha, StretchedFaded };
    constexpr Cardinal image = 0x00204060, mask = 0xFF402010, target = 0x80808080;
    constexpr Cardinal background = 0xFF112233;
    const struct {
        const char* Name;
        Copier Kind;
        Cardinal Image, Mask;
        bool Background; // a ready background bitmap under the target
        TColor FillColor;
        Cardinal Expected;
    } cases[] = {
        {"alpha mix", Alpha, image, mask, false, clFuchsia, 0xBF374F67},
        {"alpha, fuchsia over a background", Alpha, FuchsiaPixel, mask, true, clFuchsia, background},
        {"alpha, fuchsia with none clears alpha", Alpha, FuchsiaPixel, mask, false, clFuchsia, 0x00808080},
        {"faded by half", Faded, image, mask, false, clFuchsia, 0xBF5B6773},
        {"faded, fuchsia over a background", Faded, FuchsiaPixel, mask, true, clFuchsia, background},
        {"at, mode 1: each channel by its mask channel", AtMode1, image, mask, false, clFuchsia, 0xDE384862},
        {"at, other modes: the mask lightened by 100", AtMode0, image, mask, false, clFuchsia, 0xDE5D616E},
        {"at, white mask keeps the target", AtMode1, image, 0xFFFFFFFF, false, clFuchsia, target},
        {"at, fuchsia is skipped", AtMode1, FuchsiaPixel, 0xFF000000, false, clFuchsia, target},
        {"piece mix keeps alpha", Piece, image, mask, false, clFuchsia, 0x80384862},
        {"piece, fuchsia takes the fill colour", Piece, FuchsiaPixel, mask, false, clRed, 0x80FF0000},
        {"piece, fuchsia fill takes the background", Piece, FuchsiaPixel, mask, true, clFuchsia, background},
        {"piece, fuchsia with nothing is kept", Piece, FuchsiaPixel, mask, false, clFuchsia, target},
        {"one smoothed pixel, black mask fills opaque", Stretch1x1, image, 0xFF000000, false, clFuchsia,
         0xFF204060},
        {"one smoothed pixel, white mask keeps", Stretch1x1, image, 0xFFFFFFFF, false, clFuchsia, target},
        {"one smoothed pixel, grey mask mixes", Stretch1x1, image, mask, false, clFuchsia, 0x80384862},
        {"stretched alpha, black mask gives the image", StretchedAlpha, image, 0xFF000000, false, clFuchsia,
         0xFF204060},
        {"stretched alpha mix", StretchedAlpha, image, mask, false, clFuchsia, 0xBF374F67},
        {"stretched faded, black mask", StretchedFaded, image, 0xFF000000, false, clFuchsia, 0xFF4F5F6F},
        {"stretched faded mix", StretchedFaded, image, mask, false, clFuchsia, 0xBF5B6773},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TOwned<TBitmap> src = Bitmap32(1, 2);
        SetBitmap32Pixel(src.get(), 0, 0, c.Image);
        SetBitmap32Pixel(src.get(), 0, 1, c.Mask);
        TsMaskData data;
        data.Bmp = src.get();
        data.R = TRect(0, 0, 1, 2);
        data.MaskType = 1;
        data.ImageCount = 1;
        data.Width = 1;
        data.Height = 1;
        TOwned<TBitmap> parent = Bitmap32(4, 4, background);
        TCacheInfo ci = c.Background ? MakeCacheInfo(parent.get(), 0, 0) : TCacheInfo();
        ci.FillColor = c.FillColor;
        TOwned<TBitmap> dst = Bitmap32(4, 4, target);
        const TRect one(1, 1, 2, 2), block(1, 1, 3, 3), source(0, 0, 1, 1);
        switch (c.Kind) {
        case Alpha: CopyMaskedRectAlpha(one, source, dst.get(), data, ci, src.get()); break;
        case Faded: CopyMaskedRectFaded(one, source, dst.get(), data, ci, src.get(), 128); break;
        case AtMode1: CopyMaskedRectAt(dst.get(), 1, 1, source, src.get(), data, 1); break;
        case AtMode0: CopyMaskedRectAt(dst.get(), 1, 1, source, src.get(), data, 0); break;
        case Piece: PaintMaskedPiece(one, source, dst.get(), data, ci, src.get()); break;
        case Stretch1x1: StretchMaskedRect(dst.get(), block, src.get(), source, 1, true); break;
        case StretchedAlpha: StretchMaskedRectAlpha(dst.get(), block, src.get(), source, 1); break;
        case StretchedFaded: StretchMaskedRectFaded(dst.get(), block, src.get(), source, 1, 128); break;
        }
        const bool stretched = c.Kind == Stretch1x1 || c.Kind == StretchedAlpha || c.Kind == StretchedFaded;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const bool inside = stretched ? block.Contains(TPoint(x, y)) : x == 1 && y == 1;
                EXPECT_TRUE(PixelNear(GetBitmap32Pixel(dst.get(), x, y), inside ? c.Expected : target))
                    << "at " << x << "," << y;
            }
    }
}
