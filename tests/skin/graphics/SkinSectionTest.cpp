// Skin sections painted into 32-bit bitmaps: transparency, texture and
// gradient shares over a ready or plain parent, textures by draw mode, whole
// sections with alpha, bitmaps by margins and corner key rectangles.
#include <gtest/gtest.h>
#include "BitmapHelpers.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "sSkinImage.h"
#include "sSkinSection.h"

namespace {

// Packs x into the green byte and y into the blue one with full alpha, so a painted pixel tells
// which texel it came from: Place(1, 2) is 0xFF000102. Coordinates must stay below 256, or x would
// spill into red and y into green.
Cardinal Place(int x, int y) { return 0xFF000000u | (Cardinal(x) << 8) | Cardinal(y); }
// Drops the alpha byte before a comparison, which is why expectations built with Place are masked
// with 0xFFFFFF as well.
Cardinal Rgb(TBitmap* bmp, int x, int y) { return GetBitmap32Pixel(bmp, x, y) & 0xFFFFFF; }
// A TColor as the pixel it paints.
Cardinal Px(TColor c) { return SwapRedBlue(static_cast<Cardinal>(c)) & 0xFFFFFF; }

// A manager holding just the sections and textures a test adds. Both Add methods return the new
// entry's index in gd or ma, and tests wire the two together by storing a texture's index in a
// state or in a section's BorderIndex.
struct Skin {
    // The manager frees its images' bitmaps.
    TOwned<TsSkinManager> manager{New<TsSkinManager>(nullptr)};

    // Sets three colours whatever the number of states, so a section with one state still carries
    // two others that a wrongly chosen state would show.
    int AddSection(TColor c0, TColor c1, TColor c2, int states = 3)
    {
        TsGeneralData data;
        data.States = states;
        data.Props[0].Color = c0;
        data.Props[1].Color = c1;
        data.Props[2].Color = c2;
        manager->gd.push_back(data);
        return static_cast<int>(manager->gd.size() - 1);
    }
    // Looks the state up by index at each call, so a test can go on adding sections and still
    // reach the earlier ones.
    TsGenState& State(int section, int state) { return manager->gd[section].Props[state]; }
    // A texture of w x h whose pixels name their place; masked: black mask below.
    int AddTexture(int w, int h, int drawMode, bool masked = false, Cardinal maskValue = 0xFF000000u)
    {
        // A masked texture is one bitmap of double height: rows 0 to h - 1 hold the picture, rows
        // h to 2h - 1 the mask. A masked 4 x 4 texture is thus a 4 x 8 bitmap.
        TOwned<TBitmap> bmp = Bitmap32(w, masked ? 2 * h : h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                SetBitmap32Pixel(bmp.get(), x, y, Place(x, y));
                if (masked)
                    SetBitmap32Pixel(bmp.get(), x, y + h, maskValue);
            }
        TsMaskData m;
        // Ownership passes to the entry here, so this must follow the last use of bmp: after
        // release the holder is empty.
        m.Bmp = bmp.release();
        m.Manager = manager.get();
        // R spans picture and mask together, while Height below counts the picture's rows alone.
        m.R = TRect(0, 0, w, masked ? 2 * h : h);
        m.Width = w;
        m.Height = h;
        m.ImageCount = 1;
        m.MaskType = masked ? 1 : 0;
        m.DrawMode = static_cast<std::int16_t>(drawMode);
        manager->ma.push_back(m);
        return static_cast<int>(manager->ma.size() - 1);
    }
};

// Both stops have the same colour, so the gradient is that colour at whatever point a test
// samples, and its share in a mix can be worked out by hand.
TsGradArray FlatGradient(TColor c)
{
    TsGradArray g(2);
    g[0].Color.C = c;
    g[0].Percent = 100;
    g[1].Color.C = c;
    g[1].Index = 1;
    return g;
}

TEST(SkinSection, BackgroundSharesOverParents)
{
    // TColor keeps red in the low byte, so C is painted as 0x804020 and P as 0x406080, while G
    // reads the same both ways. The three differ in each channel, so a layer in the wrong place
    // shows up.
    const TColor C = 0x204080, P = 0x806040, G = 0x10F010;
    Skin skin;
    TOwned<TBitmap> parent = Bitmap32(20, 20, 0xFF000000 | Px(P));
    // The parent has one colour throughout, so the offset 2, 3 has no effect on the expected
    // values; the 10 x 10 target shifted by it still lies inside the 20 x 20 parent.
    const TCacheInfo ready = MakeCacheInfo(parent.get(), 2, 3);
    TCacheInfo plain;
    plain.FillColor = P;
    const TCacheInfo none;
    // The half-and-half rows mix with weight 127, which is 50 * 255 / 100 in whole numbers.
    // Tolerance leaves room for rounding where layers are blended; rows that end in one solid
    // colour from a section or parent ask for an exact match.
    struct Case {
        const char* Name;
        int Transparency, ImagePercent, GradientPercent;
        bool Gradient;
        TCacheInfo CI;
        TColor Custom;
        Cardinal Expected;
        int Tolerance;
    } cases[] = {
        {"opaque over nothing", 0, 0, 0, false, none, NoCustomColor, Px(C), 0},
        // A record left as made names no parent: nothing shows through.
        {"transparent over nothing", 100, 0, 0, false, none, NoCustomColor, Px(C), 0},
        {"half over nothing", 50, 0, 0, false, none, NoCustomColor, Px(C), 0},
        {"opaque over a parent", 0, 0, 0, false, ready, NoCustomColor, Px(C), 0},
        {"transparent over a ready parent", 100, 0, 0, false, ready, NoCustomColor, Px(P), 0},
        {"transparent over a plain parent", 100, 0, 0, false, plain, NoCustomColor, Px(P), 0},
        {"half over a plain parent", 50, 0, 0, false, plain, NoCustomColor,
         MixColors(Px(P), Px(C), 127) & 0xFFFFFF, 0},
        {"half over a ready parent", 50, 0, 0, false, ready, NoCustomColor,
         MixColors(Px(P), Px(C), 127) & 0xFFFFFF, 2},
        {"whole gradient", 0, 0, 100, true, none, NoCustomColor, Px(G), 1},
        {"half gradient, half colour", 0, 0, 50, true, none, NoCustomColor,
         MixColors(Px(G), Px(C), 127) & 0xFFFFFF, 2},
        {"custom colour ignores the rest", 100, 0, 50, true, ready, 0x00AA55, Px(0x00AA55), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new section for each row, so that the transparency and gradient set for one row can't
        // carry over into the next.
        const int s = skin.AddSection(C, C, C);
        skin.State(s, 0).Transparency = c.Transparency;
        skin.State(s, 0).GradientPercent = c.GradientPercent;
        if (c.Gradient)
            skin.State(s, 0).GradientArray = FlatGradient(G);
        TOwned<TBitmap> bmp = Bitmap32(10, 10, 0xFF000000);
        // The area leaves a frame one pixel wide around it. Right and bottom are exclusive, so
        // pixel 9, 9 is already outside and must stay black like 0, 0.
        PaintSkinBackground(s, c.CI, 0, TRect(1, 1, 9, 9), TPoint(0, 0), bmp.get(), skin.manager.get(), -1, -1,
                            c.Custom);
        EXPECT_TRUE(PixelNear(Rgb(bmp.get(), 4, 4), c.Expected, c.Tolerance));
        EXPECT_EQ(Rgb(bmp.get(), 0, 0), 0u);
        EXPECT_EQ(Rgb(bmp.get(), 9, 9), 0u);
    }
}

// The lighter background under a given border image: no custom colour, and
// a transparent section over a parent that is not ready shows the parent's
// colour.
TEST(SkinSection, SimpleBackgroundOverParents)
{
    const TColor C = 0x204080, P = 0x806040;
    Skin skin;
    TOwned<TBitmap> parent = Bitmap32(20, 20, 0xFF000000 | Px(P));
    const TCacheInfo ready = MakeCacheInfo(parent.get(), 2, 3);
    TCacheInfo plain;
    plain.FillColor = P;
    // Same parents as in the test above, with one different result: a half transparent section
    // over a plain parent is expected in its own colour, not mixed with the parent's.
    struct Case {
        const char* Name;
        int Transparency;
        TCacheInfo CI;
        Cardinal Expected;
        int Tolerance;
    } cases[] = {
        {"opaque over a ready parent", 0, ready, Px(C), 0},
        {"transparent over a ready parent", 100, ready, Px(P), 0},
        {"transparent over a plain parent", 100, plain, Px(P), 0},
        {"half over a ready parent", 50, ready, MixColors(Px(P), Px(C), 127) & 0xFFFFFF, 2},
        {"half over a plain parent paints the section", 50, plain, Px(C), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const int s = skin.AddSection(C, C, C);
        // The transparency goes to state 2 because the call below asks for state 7 of three. Were
        // another state picked, its untouched settings would paint C and the transparent rows
        // would fail.
        skin.State(s, 2).Transparency = c.Transparency;
        TOwned<TBitmap> bmp = Bitmap32(10, 10, 0xFF000000);
        // States past the last are the last.
        PaintSkinItemWithBorderImage(s, -1, -1, c.CI, 7, TRect(1, 1, 9, 9), TPoint(0, 0), bmp.get(),
                                     skin.manager.get());
        EXPECT_TRUE(PixelNear(Rgb(bmp.get(), 4, 4), c.Expected, c.Tolerance));
        EXPECT_EQ(Rgb(bmp.get(), 0, 0), 0u);
        EXPECT_EQ(Rgb(bmp.get(), 9, 9), 0u);
    }
}

// A section painted over what a DC shows, with the fallback index.
TEST(SkinSection, ItemFromDCTakesTheFallbackAndTheDCsContent)
{
    Skin skin;
    const int s = skin.AddSection(0x123456, 0, 0);
    // Fully transparent, so what arrives in the bitmap has to come from the DC or from the fill
    // colour, not from the section.
    skin.State(s, 0).Transparency = 100;
    TOwned<TBitmap> source = Bitmap32(20, 20, 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            SetBitmap32Pixel(source.get(), x, y, Place(x, y));
    HDC dc = source->GetCanvas()->GetHandle();
    TOwned<TBitmap> bmp = Bitmap32(6, 6, 0xFF000000);
    // With both indices at -1 there is no section to paint: the result is -1 and the bitmap stays
    // black.
    EXPECT_EQ(PaintSkinItemFromDC(bmp.get(), -1, -1, 0, skin.manager.get(), TRect(5, 7, 11, 13), 0x0000FF, dc), -1);
    EXPECT_EQ(Rgb(bmp.get(), 2, 2), 0u);
    // The first index is -1, so the second one is used and returned. The rectangle is 6 x 6 like
    // the bitmap and gives the place in the DC: pixel 0, 0 comes from 5, 7 and pixel 5, 5 from 10,
    // 12.
    EXPECT_EQ(PaintSkinItemFromDC(bmp.get(), -1, s, 0, skin.manager.get(), TRect(5, 7, 11, 13), 0x0000FF, dc), s);
    EXPECT_EQ(Rgb(bmp.get(), 0, 0), Place(5, 7) & 0xFFFFFF);
    EXPECT_EQ(Rgb(bmp.get(), 5, 5), Place(10, 12) & 0xFFFFFF);
    // Without a DC the parent is the fill colour.
    EXPECT_EQ(PaintSkinItemFromDC(bmp.get(), s, -1, 0, skin.manager.get(), TRect(5, 7, 11, 13), 0x0000FF, nullptr), s);
    EXPECT_EQ(Rgb(bmp.get(), 3, 3), Px(0x0000FF));
}

TEST(SkinSection, TransparentSectionOverItselfCopiesNothing)
{
    Skin skin;
    const int s = skin.AddSection(0x123456, 0, 0);
    skin.State(s, 0).Transparency = 100;
    TOwned<TBitmap> bmp = Bitmap32(10, 10, 0xFF0A0B0C);
    // The bitmap is parent and target at once. The pixel has to keep 0x0A0B0C; had the section's
    // own colour been painted, it would read 0x563412.
    PaintSkinBackground(s, MakeCacheInfo(bmp.get(), 3, 3), 0, TRect(0, 0, 5, 5), TPoint(0, 0), bmp.get(),
                        skin.manager.get());
    EXPECT_EQ(Rgb(bmp.get(), 2, 2), 0x0A0B0Cu);
}

TEST(SkinSection, StatesAreClampedToTheSection)
{
    Skin skin;
    const int three = skin.AddSection(0x000011, 0x000022, 0x000033);
    // State 5 of this section must fall back to its single state 0, colour 0x44, although Props
    // also holds 0x55 and 0x66. For the section with three states the same request gives state 2,
    // colour 0x33.
    const int one = skin.AddSection(0x000044, 0x000055, 0x000066, 1);
    TOwned<TBitmap> bmp = Bitmap32(4, 4, 0);
    PaintSkinItem(three, TCacheInfo(), 5, TRect(0, 0, 4, 4), TPoint(0, 0), bmp.get(), skin.manager.get());
    EXPECT_EQ(Rgb(bmp.get(), 1, 1), Px(0x000033));
    PaintSkinItem(one, TCacheInfo(), 5, TRect(0, 0, 4, 4), TPoint(0, 0), bmp.get(), skin.manager.get());
    EXPECT_EQ(Rgb(bmp.get(), 1, 1), Px(0x000044));

    // Partly outside the bitmap: nothing.
    TOwned<TBitmap> other = Bitmap32(4, 4, 0);
    // One column too far to the left here, one too far to the right in the next call. Such an area
    // is skipped as a whole rather than clipped, so even pixel 1, 1, which lies inside both, stays
    // 0.
    PaintSkinItem(three, TCacheInfo(), 0, TRect(-1, 0, 4, 4), TPoint(0, 0), other.get(), skin.manager.get());
    PaintSkinItem(three, TCacheInfo(), 0, TRect(0, 0, 5, 4), TPoint(0, 0), other.get(), skin.manager.get());
    EXPECT_EQ(Rgb(other.get(), 1, 1), 0u);
}

TEST(SkinSection, TextureSharesAndTheBorderImage)
{
    Skin skin;
    const TColor C = 0x404040;
    const int s = skin.AddSection(C, C, C);
    const int texture = skin.AddTexture(4, 4, 0);
    skin.State(s, 0).TextureIndex = texture;
    skin.State(s, 0).ImagePercent = 100;
    TOwned<TBitmap> bmp = Bitmap32(10, 10, 0);
    PaintSkinItem(s, TCacheInfo(), 0, TRect(0, 0, 10, 10), TPoint(0, 0), bmp.get(), skin.manager.get());
    // Tiles of 4 x 4 start at 0, 0, so pixel 5, 6 shows texel 5 mod 4, 6 mod 4, that is 1, 2.
    EXPECT_EQ(Rgb(bmp.get(), 5, 6), Place(1, 2) & 0xFFFFFF);

    skin.State(s, 0).ImagePercent = 50;
    PaintSkinItem(s, TCacheInfo(), 0, TRect(0, 0, 10, 10), TPoint(0, 0), bmp.get(), skin.manager.get());
    EXPECT_TRUE(PixelNear(Rgb(bmp.get(), 5, 6), MixColors(Place(1, 2), Px(C), 127) & 0xFFFFFF, 1));

    // A border image over it, corners from a keyed image.
    const int border = skin.AddTexture(6, 6, 0);
    // Margins of 2 on each side of the 6 x 6 image leave a 2 x 2 middle. The corners are copied at
    // their own size, so pixel 9, 9 of the target shows texel 5, 5.
    skin.manager->ma[border].WL = skin.manager->ma[border].WT = 2;
    skin.manager->ma[border].WR = skin.manager->ma[border].WB = 2;
    skin.manager->gd[s].BorderIndex = border;
    PaintSkinItem(s, TCacheInfo(), 0, TRect(0, 0, 10, 10), TPoint(0, 0), bmp.get(), skin.manager.get());
    EXPECT_EQ(Rgb(bmp.get(), 0, 0), Place(0, 0) & 0xFFFFFF);
    EXPECT_EQ(Rgb(bmp.get(), 9, 9), Place(5, 5) & 0xFFFFFF);
}

TEST(SkinSection, TextureModesOverTwoAndAHalfTiles)
{
    const TRect R(0, 0, 10, 10);
    // The value the area is set to when a mode reports nothing left over for the caller. Mode 10
    // reports it too, though its partial last row stays unpainted.
    const TRect All(-1, -1, -1, -1);
    // Left is what the area must hold after the call, and Pixels pairs target points with the
    // texel expected there, 0 standing for untouched. Mode 2 fills the top four rows and hands
    // back 0, 4, 10, 10. In mode 13 two whole tiles take 8 of 10 pixels from the far edge, so the
    // cut tile at 0, 0 starts with texel 2, 2 and a whole one begins at 2, 2.
    struct Case {
        int Mode;
        TRect Left;
        std::vector<std::pair<TPoint, Cardinal>> Pixels;
    } cases[] = {
        {0, All, {{{0, 0}, Place(0, 0)}, {{9, 9}, Place(1, 1)}, {{5, 2}, Place(1, 2)}}},
        {1, All, {{{0, 0}, Place(0, 0)}, {{9, 9}, Place(3, 3)}}},
        {2, TRect(0, 4, 10, 10), {{{9, 3}, Place(1, 3)}, {{5, 4}, 0}}},
        {3, TRect(4, 0, 10, 10), {{{3, 9}, Place(3, 1)}, {{4, 5}, 0}}},
        {4, TRect(0, 4, 10, 10), {{{0, 0}, Place(0, 0)}, {{9, 3}, Place(3, 3)}, {{5, 4}, 0}}},
        {5, TRect(4, 0, 10, 10), {{{0, 0}, Place(0, 0)}, {{3, 9}, Place(3, 3)}, {{4, 5}, 0}}},
        {6, TRect(0, 0, 10, 6), {{{0, 6}, Place(0, 0)}, {{9, 9}, Place(1, 3)}, {{5, 5}, 0}}},
        {7, TRect(0, 0, 6, 10), {{{6, 0}, Place(0, 0)}, {{9, 9}, Place(3, 1)}, {{5, 5}, 0}}},
        // Whole rows only: the last, partial row stays unpainted.
        {10, All, {{{9, 7}, Place(1, 3)}, {{9, 8}, 0}}},
        // Stretched rows and columns stop at R's edge.
        {11, All, {{{0, 8}, Place(0, 0)}, {{9, 9}, Place(3, 1)}}},
        {12, All, {{{8, 0}, Place(0, 0)}, {{9, 9}, Place(1, 3)}}},
        // Aligned to the bottom-right: the cut tiles at the left and top show their right and bottom parts.
        {13, All, {{{9, 9}, Place(3, 3)}, {{0, 0}, Place(2, 2)}, {{2, 2}, Place(0, 0)}}},
        {20, TRect(6, 0, 10, 10), {{{9, 9}, Place(1, 1)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Mode);
        Skin skin;
        const int t = skin.AddTexture(4, 4, c.Mode);
        TOwned<TBitmap> bmp = Bitmap32(12, 12, 0);
        // PaintTexture changes the rectangle it is given, so each row hands it a fresh copy of R.
        TRect r = R;
        PaintTexture(bmp->GetCanvas(), r, c.Mode, skin.manager->ma[t]);
        EXPECT_EQ(r, c.Left);
        for (const auto& [at, value] : c.Pixels)
            EXPECT_EQ(Rgb(bmp.get(), at.x, at.y), value & 0xFFFFFF) << at.x << "," << at.y;
        // The bitmap is two pixels larger than R both ways; these two points catch a cut tile that
        // runs over the right or bottom edge.
        EXPECT_EQ(Rgb(bmp.get(), 10, 10), 0u);
        EXPECT_EQ(Rgb(bmp.get(), 11, 3), 0u);
    }
}

TEST(SkinSection, EmptyTilesAndRowlessMasksPaintNothing)
{
    Skin skin;
    const int empty = skin.AddTexture(4, 4, 0);
    // The bitmap keeps its 4 x 4 pixels, but the tile is now zero wide. Steps of that width would
    // never cross the area, so the call has to return with r unchanged.
    skin.manager->ma[empty].R = TRect(0, 0, 0, 4);
    TOwned<TBitmap> bmp = Bitmap32(10, 10, 0);
    TRect r(0, 0, 10, 10);
    PaintTexture(bmp->GetCanvas(), r, 0, skin.manager->ma[empty]);
    EXPECT_EQ(r, TRect(0, 0, 10, 10));

    const int oneRow = skin.AddTexture(4, 1, 0, false);
    skin.manager->ma[oneRow].MaskType = 1;   // a mask half of no rows
    // One row split into picture and mask gives 1 / 2 = 0 rows for each, so again nothing is
    // painted and r still names the whole area.
    PaintTextureWithMask(bmp.get(), r, TCacheInfo(), 0, skin.manager->ma[oneRow]);
    EXPECT_EQ(r, TRect(0, 0, 10, 10));
    EXPECT_EQ(Rgb(bmp.get(), 0, 0), 0u);

    TRects rects;
    // Works on a copy of the entry, so MaskType and WB change for this check and not in the
    // manager's own list.
    TsMaskData rowless = skin.manager->ma[empty];
    rowless.MaskType = -1;
    rowless.WB = 2;
    AddCornerKeyRects(rects, 100, rowless, true, 0);
    EXPECT_TRUE(rects.empty());
}

TEST(SkinSection, MaskedTextureModes)
{
    Skin skin;
    // The mask is black throughout, and the expected pixels are the texture's own: black lets the
    // picture cover the parent completely.
    const int t = skin.AddTexture(4, 4, 10, true);
    TOwned<TBitmap> parent = Bitmap32(20, 20, 0xFF112233);
    TOwned<TBitmap> bmp = Bitmap32(10, 10, 0);
    TRect r(0, 0, 10, 10);
    // Two whole tiles reach pixel 7 in each direction. The strips at 8 and 9 take the parent's
    // colour instead of cut tiles, so the area counts as finished and r becomes all -1.
    PaintTextureWithMask(bmp.get(), r, MakeCacheInfo(parent.get(), 0, 0), 10, skin.manager->ma[t]);
    EXPECT_EQ(r, TRect(-1, -1, -1, -1));
    EXPECT_EQ(Rgb(bmp.get(), 1, 1), Place(1, 1) & 0xFFFFFF);
    EXPECT_EQ(Rgb(bmp.get(), 5, 5), Place(1, 1) & 0xFFFFFF);
    EXPECT_EQ(Rgb(bmp.get(), 9, 2), 0x112233u);   // right of the last whole column
    EXPECT_EQ(Rgb(bmp.get(), 2, 9), 0x112233u);   // below the last whole row

    TOwned<TBitmap> mode0 = Bitmap32(10, 10, 0);
    // The call above left r at -1 on each side, so it needs the full area again.
    r = TRect(0, 0, 10, 10);
    PaintTextureWithMask(mode0.get(), r, TCacheInfo(), 0, skin.manager->ma[t]);
    EXPECT_EQ(Rgb(mode0.get(), 9, 5), Place(1, 1) & 0xFFFFFF);  // last column cut
    EXPECT_EQ(Rgb(mode0.get(), 5, 9), 0u);                      // last row kept unpainted
}

TEST(SkinSection, CornerKeyRectsStayInsideTheImage)
{
    Skin skin;
    const int b = skin.AddTexture(8, 6, 0);
    TsMaskData& m = skin.manager->ma[b];
    m.WL = m.WT = m.WR = m.WB = 2;
    // Keyed pixels: three at the top-left corner, one at the top-right and two at the
    // bottom-right, none at the bottom-left.
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {7, 0}, {6, 5}, {7, 5}})
        SetBitmap32Pixel(m.Bmp, x, y, FuchsiaPixel);
    TRects top, bottom;
    AddCornerKeyRects(top, 100, m, false, 10);
    // Keyed neighbours in a row join into one rectangle, and the right corner is moved to the end
    // of the width 100. Columns 0 and 1 of row 0 give 0 to 2, column 7 gives 99 to 100, and row 1
    // follows at y 11. The order is row by row, left corner first.
    EXPECT_EQ(top, (TRects{TRect(0, 10, 2, 11), TRect(99, 10, 100, 11), TRect(0, 11, 1, 12)}));
    AddCornerKeyRects(bottom, 100, m, true, 40);
    // The two bottom rows of the image, 4 and 5, land on y 40 and 41. The keyed pair sits in row
    // 5, so it gives one rectangle at 41.
    EXPECT_EQ(bottom, (TRects{TRect(98, 41, 100, 42)}));

    // Corners wider than the bitmap read nothing past it.
    m.WR = 20;
    // The bitmap is still 8 wide. With Width and WR both 20 the right corner begins at column 0
    // and meets the left corner's pixels again: row 0 gives the pair twice and column 7 once, row
    // 1 gives column 0 twice, five rectangles together.
    m.Width = 20;
    TRects wide;
    AddCornerKeyRects(wide, 50, m, false, 0);
    EXPECT_EQ(wide.size(), 5u);
}

TEST(SkinSection, WholeSectionOnBitmap32IsPremultipliedOnlyWhenWhole)
{
    Skin skin;
    // The colour is pure red, 200, which sits in bits 16 to 23 of the pixel; the checks below
    // shift by 16 to read it.
    const int s = skin.AddSection(0x0000C8, 0, 0);
    skin.State(s, 0).Transparency = 50;
    TOwned<TBitmap> whole = Bitmap32(8, 8, 0);
    PaintSkinSectionOnBitmap32(s, 0, TRect(0, 0, 8, 8), whole.get(), skin.manager.get());
    // Transparency 50: alpha 50 * 255 div 100 = 127.
    const Cardinal p = GetBitmap32Pixel(whole.get(), 3, 3);
    EXPECT_EQ(p >> 24, 127u);
    // Premultiplied: 200 * 127 / 255 is 99 in whole numbers, with one step allowed for rounding.
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0xC8 * 127 / 255, 1);

    TOwned<TBitmap> part = Bitmap32(8, 8, 0);
    // The area no longer covers the bitmap, so the red stays at its full 200 beside alpha 127. A
    // caller that blends the result must know which of the two forms it has.
    PaintSkinSectionOnBitmap32(s, 0, TRect(1, 1, 7, 7), part.get(), skin.manager.get());
    const Cardinal q = GetBitmap32Pixel(part.get(), 3, 3);
    EXPECT_EQ(q >> 24, 127u);
    EXPECT_EQ((q >> 16) & 0xFF, 0xC8u);

    skin.State(s, 0).Transparency = 100;
    TOwned<TBitmap> kept = Bitmap32(8, 8, 0xFF445566);
    // Fully transparent over a part: the old pixels stay. The call after it covers the whole
    // bitmap and clears the same pixel to 0, so the two must run in this order.
    PaintSectionBackground32(s, 0, TRect(1, 1, 7, 7), kept.get(), skin.manager.get(), clFuchsia);
    EXPECT_EQ(GetBitmap32Pixel(kept.get(), 3, 3), 0xFF445566u);
    PaintSectionBackground32(s, 0, TRect(0, 0, 8, 8), kept.get(), skin.manager.get(), clFuchsia);
    EXPECT_EQ(GetBitmap32Pixel(kept.get(), 3, 3), 0u);
}

// The alpha a section's transparency gives, for every transparency below
// 100: (100 - t) * 255 div 100 for a plain fill, that value rounded (halves
// to the even neighbour) for a gradient and texture painted in one pass;
// transparency 10 gives 229 and 230, 30 gives 178 both ways (178.5), 70
// gives 76 for the one pass (76.5).
TEST(SkinSection, AlphaOfTransparency)
{
    const auto divided = [](int t) { return static_cast<Cardinal>((100 - t) * 255 / 100); };
    // Rounds in whole numbers, with rest as the hundredths cut off. For t = 11, 89 * 255 = 22695
    // gives 226 rest 95, so 227. For t = 10, 22950 gives 229 rest 50, and the odd 229 goes up; for
    // t = 30, 17850 gives 178 rest 50, and the even 178 stays.
    const auto rounded = [](int t) {
        const int whole = (100 - t) * 255 / 100, rest = (100 - t) * 255 % 100;
        return static_cast<Cardinal>(rest > 50 || (rest == 50 && whole % 2 == 1) ? whole + 1 : whole);
    };
    // The two helpers are checked against fixed numbers first, since the loop below relies on them
    // for its expected values.
    EXPECT_EQ(divided(10), 229u);
    EXPECT_EQ(rounded(10), 230u);
    EXPECT_EQ(rounded(30), 178u);
    EXPECT_EQ(rounded(70), 76u);
    for (bool gradientTexture : {false, true})
        for (int t = 0; t < 100; ++t) {
            SCOPED_TRACE(testing::Message() << "transparency " << t << (gradientTexture ? ", gradient" : ""));
            Skin skin;
            const int s = skin.AddSection(0x204080, 0, 0);
            // Held while AddTexture runs further down. That call grows ma and leaves gd alone, so
            // the reference stays good; adding a section in between would put it at risk.
            TsGenState& state = skin.State(s, 0);
            state.Transparency = t;
            if (gradientTexture) {
                state.TextureIndex = skin.AddTexture(4, 4, 0);
                // Texture and gradient take half each, which sends the section through the
                // one-pass route whose alpha is rounded. Their colours don't matter, as the check
                // reads the alpha byte alone.
                state.ImagePercent = 50;
                state.GradientPercent = 50;
                state.GradientArray = FlatGradient(0x204080);
            }
            TOwned<TBitmap> bmp = Bitmap32(8, 8, 0);
            PaintSectionBackground32(s, 0, TRect(0, 0, 8, 8), bmp.get(), skin.manager.get(), clFuchsia);
            EXPECT_EQ(GetBitmap32Pixel(bmp.get(), 3, 3) >> 24, gradientTexture ? rounded(t) : divided(t));
        }
}

TEST(SkinSection, ControlBackgroundTakesTheCustomColour)
{
    Skin skin;
    const int s = skin.AddSection(0x112233, 0, 0);
    TOwned<TPanel> panel(New<TPanel>(nullptr));
    panel->SetColor(0x00336699);
    // Declared after the skin and the panel it points to, so it is destroyed before either of
    // them.
    TsCommonData data(panel.get());
    data.FSkinManager = skin.manager.get();
    data.SkinIndex = s;
    TOwned<TBitmap> bmp = Bitmap32(6, 6, 0);
    PaintControlBackground(&data, TCacheInfo(), 0, TRect(0, 0, 6, 6), TPoint(0, 0), bmp.get());
    EXPECT_EQ(Rgb(bmp.get(), 2, 2), Px(0x112233));
    // The same section now gives way to the panel's own colour, 0x336699.
    data.FCustomColor = true;
    PaintControlBackground(&data, TCacheInfo(), 0, TRect(0, 0, 6, 6), TPoint(0, 0), bmp.get());
    EXPECT_EQ(Rgb(bmp.get(), 2, 2), Px(0x336699));

    // The whole skin with a hue turn of 120 degrees: red becomes green.
    skin.manager->gd[s].Props[0].Color = 0x0000FF;
    // Must be off again, or the panel's colour would take the place of the red just set for the
    // section.
    data.FCustomColor = false;
    data.FHUEOffset = 120;
    PaintControlSkin(&data, TCacheInfo(), 0, TRect(0, 0, 6, 6), TPoint(0, 0), bmp.get(), false);
    EXPECT_TRUE(PixelNear(Rgb(bmp.get(), 2, 2), 0x00FF00, 2));
}

TEST(SkinSection, BitmapByMarginsAndBorderCopies)
{
    TOwned<TBitmap> src = Bitmap32(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            SetBitmap32Pixel(src.get(), x, y, Place(x, y));
    TOwned<TBitmap> dst = Bitmap32(20, 20, 0);
    // Margins of 2 leave a middle of 4 pixels in the source and 16 in the target, so four tiles
    // fit. Pixel 6, 0 is 4 past the left margin and starts the second tile at column 2; pixel 7, 7
    // is 5 past it, one into that tile, so it shows texel 3, 3.
    PaintBitmapByMargins(dst.get(), src.get(), TRect(0, 0, 20, 20), TRect(0, 0, 8, 8), TRect(2, 2, 2, 2),
                         TRect(2, 2, 2, 2), TEdgeModes(0, 0, 0, 0), false, true);
    EXPECT_EQ(Rgb(dst.get(), 0, 0), Place(0, 0) & 0xFFFFFF);
    EXPECT_EQ(Rgb(dst.get(), 19, 19), Place(7, 7) & 0xFFFFFF);
    EXPECT_EQ(Rgb(dst.get(), 6, 0), Place(2, 0) & 0xFFFFFF);   // second tile of the top edge
    EXPECT_EQ(Rgb(dst.get(), 7, 7), Place(3, 3) & 0xFFFFFF);   // centre tiles
    TOwned<TBitmap> noCentre = Bitmap32(20, 20, 0);
    // The second set of margins, now 1, limits how deep the frame is painted: of the 2 x 2 corner
    // just the outer row and column appear. The centre is left out too.
    PaintBitmapByMargins(noCentre.get(), src.get(), TRect(0, 0, 20, 20), TRect(0, 0, 8, 8), TRect(2, 2, 2, 2),
                         TRect(1, 1, 1, 1), TEdgeModes(1, 1, 1, 1), false, false);
    EXPECT_EQ(Rgb(noCentre.get(), 1, 0), Place(1, 0) & 0xFFFFFF); // the corner keeps its outer row
    EXPECT_EQ(Rgb(noCentre.get(), 1, 1), 0u);                     // limited inwards
    EXPECT_EQ(Rgb(noCentre.get(), 10, 10), 0u);

    TOwned<TBitmap> ring = Bitmap32(10, 10, 0);
    // Copies a frame 2 wide out of an 8 x 8 area, so the corners match the source and pixel 4, 4
    // in the middle stays 0.
    BitBltBorder(ring->GetCanvas()->GetHandle(), 0, 0, 8, 8, src->GetCanvas()->GetHandle(), 0, 0, 2);
    EXPECT_EQ(Rgb(ring.get(), 0, 0), Place(0, 0) & 0xFFFFFF);
    EXPECT_EQ(Rgb(ring.get(), 7, 7), Place(7, 7) & 0xFFFFFF);
    EXPECT_EQ(Rgb(ring.get(), 4, 4), 0u);
}

// Children kept out of a DC's clip: shown windowed children always, graphic
// ones only while the default manager paints images opaque; hidden ones never.
TEST(SkinSection, ChildControlsAreKeptOutOfTheClip)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBounds(0, 0, 200, 200);
    // The form is the owner of the three children and frees them, hence the plain pointers.
    auto* shown = New<TPanel>(form.get());
    shown->SetBounds(10, 10, 20, 20);
    shown->SetParent(form.get());
    auto* hidden = New<TPanel>(form.get());
    hidden->SetBounds(40, 10, 20, 20);
    hidden->SetVisible(false);
    hidden->SetParent(form.get());
    auto* graphic = New<TPaintBox>(form.get());
    graphic->SetBounds(70, 10, 20, 20);
    graphic->SetParent(form.get());

    // DefaultManager is shared by the whole program. It is saved here and put back at the end,
    // since the local manager dies with the test and the global would otherwise point to freed
    // memory.
    TsSkinManager* const before = DefaultManager;
    TOwned<TsSkinManager> manager(New<TsSkinManager>(nullptr));
    for (bool withManager : {false, true}) {
        SCOPED_TRACE(withManager ? "opaque images" : "no default manager");
        DefaultManager = withManager ? manager.get() : nullptr;
        if (withManager)
            manager->Options.StdImgTransparency = false;
        // White before, filled with black afterwards: what is still white was kept out of the
        // clip.
        TOwned<TBitmap> bmp = Bitmap32(120, 50, 0xFFFFFFFFu);
        HDC dc = bmp->GetCanvas()->GetHandle();
        // Moves the children's places by 5, 3 to fit the DC. The shown panel at 10, 10 therefore
        // covers 15 to 34 across and 13 to 32 down; 20, 18 lies inside it and 14, 15 just to its
        // left.
        ExcludeControlsFromClip(dc, form.get(), 5, 3);
        const RECT all{0, 0, 120, 50};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        SelectClipRgn(dc, nullptr);
        // GDI may queue its drawing, so the fill has to be flushed before the pixels are read
        // straight from the bitmap's memory.
        GdiFlush();
        EXPECT_EQ(Rgb(bmp.get(), 15 + 5, 15 + 3), 0xFFFFFFu) << "the shown panel, moved by the offset";
        EXPECT_EQ(Rgb(bmp.get(), 14, 15), 0u) << "left of it";
        EXPECT_EQ(Rgb(bmp.get(), 45 + 5, 15 + 3), 0u) << "the hidden panel";
        EXPECT_EQ(Rgb(bmp.get(), 75 + 5, 15 + 3), withManager ? 0xFFFFFFu : 0u) << "the paint box";
    }
    DefaultManager = before;
}

} // namespace
