// One glyph painter for every image-list kind and for glyph bitmaps: a table
// of glyph sources, states and options, each painted into a 32-bit target
// (or onto its canvas) filled with opaque black, and the colour at the
// glyph's centre checked; sizes of every list kind; the form classes that
// are never skinned.
#include <gtest/gtest.h>
#include <functional>
#include "Classes.h"
#include "KeyedList.h"
#include "acAlphaImageList.h"
#include "sGraphUtils.h"
#include "sSkinManager.h"
#include "sThirdParty.h"

namespace {

// Colours as 0x00RRGGBB, the way the 32-bit pixels hold them.
constexpr Cardinal Black = 0x000000, Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF;
constexpr Cardinal HalfRed = 0x800000;
constexpr Cardinal Untouched = 0xFFFFFFFF;   // the row expects the background

TOwned<TBitmap> Filled32(int w, int h, Cardinal argb)
{
    TOwned<TBitmap> bmp(MakeBitmap32(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            SetBitmap32Pixel(bmp.get(), x, y, argb);
    return bmp;
}

// Three 8 x 8 states side by side: red, green, blue, opaque. Without alpha
// each state's bottom-left pixel is fuchsia, the key of 24-bit strips.
TOwned<TBitmap> StateStrip32(bool WithAlpha = true)
{
    TOwned<TBitmap> bmp(MakeBitmap32(24, 8));
    const Cardinal a = WithAlpha ? 0xFF000000 : 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 24; ++x)
            SetBitmap32Pixel(bmp.get(), x, y,
                             a | (!WithAlpha && y == 7 && x % 8 == 0 ? 0xFF00FF : x < 8 ? Red : x < 16 ? Green : Blue));
    return bmp;
}

// The same strip as a 24-bit bitmap whose states have a fuchsia key at
// their bottom-left pixel.
TOwned<TBitmap> StateStrip24()
{
    TOwned<TBitmap> bmp(New<TBitmap>());
    bmp->SetPixelFormat(pf24bit);
    bmp->SetSize(24, 8);
    HDC dc = bmp->GetCanvas()->GetHandle();
    for (int state = 0; state < 3; ++state) {
        PaintSolidRect(dc, TRect(state * 8, 0, state * 8 + 8, 8), state == 0 ? clRed : state == 1 ? clLime : clBlue);
        SetPixel(dc, state * 8, 7, 0xFF00FF);
    }
    return bmp;
}

// A class-library list of one red image at a colour depth.
TOwned<TImageList> RedList(TColorDepth Depth)
{
    return TOwned<TImageList>(KeyedList(nullptr, clRed, Depth));
}

TOwned<TsAlphaImageList> RedAlphaList()
{
    TOwned<TsAlphaImageList> list(New<TsAlphaImageList>(nullptr));
    TOwned<TBitmap> image = Filled32(16, 16, 0xFF000000 | Red);
    EXPECT_EQ(list->Add(image.get(), nullptr), 0);
    return list;
}

// A char list whose one image is the icon font's check mark.
TOwned<TsCharImageList> SquareCharList(double Factor = 1.0)
{
    TOwned<TsCharImageList> list(New<TsCharImageList>(nullptr));
    list->SetWidth(16);
    list->SetHeight(16);
    TacCharItemData item;
    item.Char = 0xF00C;
    item.ScalingFactor = Factor;
    list->AddItem(item);
    return list;
}

bool Near(Cardinal actual, Cardinal expected, int tolerance = 6)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) >
            tolerance)
            return false;
    return true;
}

bool IsGrey(Cardinal p)
{
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return std::abs(r - g) <= 2 && std::abs(g - b) <= 2 && r > 8;
}

struct GlyphSources {
    TOwned<TsAlphaImageList> alpha = RedAlphaList();
    TOwned<TsCharImageList> chars = SquareCharList();
    TOwned<TImageList> list4 = RedList(cd4Bit);
    TOwned<TImageList> list8 = RedList(cd8Bit);
    TOwned<TImageList> list24 = RedList(cd24Bit);
    TOwned<TImageList> list32 = RedList(cd32Bit);
    TOwned<TBitmap> strip32 = StateStrip32();
    TOwned<TBitmap> strip24 = StateStrip24();
};

enum Dest { ToTarget, ToCanvas, ToBoth };
constexpr Cardinal AnyGrey = 0xFFFFFFFE;

struct GlyphCase {
    const char* name;
    Dest dest;
    std::function<void(TacGlyphDrawData&, GlyphSources&)> setup;
    Cardinal centre;   // at the centre of Rect; Untouched or AnyGrey for those checks
    bool anywhere = false;   // the colour somewhere in Rect (a glyph's thin strokes)
};

} // namespace

TEST(PaintGlyph, PaintsEachSourceByStateAndOptionsAtTheGlyphCentre)
{
    GlyphSources src;
    auto list = [](TCustomImageList* l) {
        return [l](TacGlyphDrawData& d, GlyphSources&) {
            d.ImageList = l;
            d.ImageIndex = 0;
        };
    };
    auto strip = [](bool is32, int state, int count) {
        return [is32, state, count](TacGlyphDrawData& d, GlyphSources& s) {
            d.Glyph = is32 ? s.strip32.get() : s.strip24.get();
            d.State = state;
            d.ImageCount = count;
        };
    };
    auto then = [](auto first, std::function<void(TacGlyphDrawData&)> more) {
        return [first, more](TacGlyphDrawData& d, GlyphSources& s) {
            first(d, s);
            more(d);
        };
    };
    const GlyphCase cases[] = {
        // Image lists of each kind.
        {"alpha list", ToBoth, list(src.alpha.get()), Red},
        {"alpha list blended", ToTarget, then(list(src.alpha.get()), [](auto& d) { d.Blend = 50; }), HalfRed},
        {"alpha list hot ignores blend", ToTarget,
         then(list(src.alpha.get()), [](auto& d) { d.Blend = 50; d.State = 1; }), Red},
        {"alpha list disabled blends half", ToTarget,
         then(list(src.alpha.get()), [](auto& d) { d.Enabled = false; d.Flags = gdfBlendDisabled; }), HalfRed},
        {"alpha list disabled without flag", ToTarget,
         then(list(src.alpha.get()), [](auto& d) { d.Enabled = false; }), Red},
        {"char list takes the font colour", ToCanvas, list(src.chars.get()), Blue, true},
        {"char list into a target", ToTarget, list(src.chars.get()), Blue, true},
        {"4-bit list", ToTarget, list(src.list4.get()), Red},
        {"8-bit list", ToTarget, list(src.list8.get()), Red},
        {"24-bit list", ToTarget, list(src.list24.get()), Red},
        {"24-bit list on a canvas", ToCanvas, list(src.list24.get()), Red},
        {"24-bit list blended", ToTarget, then(list(src.list24.get()), [](auto& d) { d.Blend = 50; }), HalfRed},
        {"24-bit list grayed", ToTarget, then(list(src.list24.get()), [](auto& d) { d.Grayed = true; }), AnyGrey},
        {"24-bit list grayed but hot", ToTarget,
         then(list(src.list24.get()), [](auto& d) { d.Grayed = true; d.State = 1; }), Red},
        {"24-bit list disabled blends half", ToTarget,
         then(list(src.list24.get()), [](auto& d) { d.Enabled = false; d.Flags = gdfBlendDisabled; }), HalfRed},
        {"24-bit list disabled grey", ToTarget,
         then(list(src.list24.get()), [](auto& d) { d.Enabled = false; d.Grayed = true; }), AnyGrey},
        {"24-bit list disabled plain", ToTarget,
         then(list(src.list24.get()), [](auto& d) { d.Enabled = false; }), Red},
        // A 32-bit class-library list draws only through a canvas.
        {"32-bit list into a target alone", ToTarget, list(src.list32.get()), Untouched},
        {"32-bit list with its canvas", ToBoth, list(src.list32.get()), Red},
        // Drawn as it is when disabled: a disabled item is dimmed by its caller.
        {"32-bit list with its canvas, disabled", ToBoth,
         then(list(src.list32.get()), [](auto& d) { d.Enabled = false; }), Red},
        // An index outside the list and no glyph: nothing.
        {"index past the list", ToBoth, then(list(src.alpha.get()), [](auto& d) { d.ImageIndex = 1; }), Untouched},
        {"negative index", ToBoth, then(list(src.list24.get()), [](auto& d) { d.ImageIndex = -1; }), Untouched},
        // ...but a glyph bitmap answers when the index does not.
        {"index past the list, glyph given", ToTarget,
         then(list(src.alpha.get()), [&src](auto& d) { d.ImageIndex = 7; d.Glyph = src.strip32.get(); d.ImageCount = 3; }),
         Red},
        // 32-bit glyph bitmaps: states, clamps and blends.
        {"32-bit glyph normal", ToBoth, strip(true, 0, 3), Red},
        {"32-bit glyph hot", ToBoth, strip(true, 1, 3), Green},
        {"32-bit glyph pressed", ToBoth, strip(true, 2, 3), Blue},
        {"32-bit glyph state past the count", ToBoth, strip(true, 5, 3), Blue},
        {"32-bit glyph negative state", ToBoth, strip(true, -1, 3), Red},
        {"32-bit glyph count zero", ToBoth, strip(true, 2, 0), Red},
        {"32-bit glyph count negative", ToBoth, strip(true, 1, -4), Red},
        {"32-bit glyph blended", ToBoth, then(strip(true, 0, 3), [](auto& d) { d.Blend = 50; }), HalfRed},
        {"32-bit glyph grayed on a canvas", ToCanvas, then(strip(true, 0, 3), [](auto& d) { d.Grayed = true; }),
         AnyGrey},
        {"32-bit glyph disabled grey on a canvas", ToCanvas,
         then(strip(true, 1, 3), [](auto& d) { d.Enabled = false; d.Flags = gdfGrayDisabled; }), AnyGrey},
        {"32-bit glyph disabled blends on a canvas", ToCanvas,
         then(strip(true, 0, 3), [](auto& d) { d.Enabled = false; d.Flags = gdfBlendDisabled; }), HalfRed},
        // Other glyph bitmaps: one state of the strip without its key.
        {"24-bit glyph normal", ToBoth, strip(false, 0, 3), Red},
        // Without a manager the hot state of a strip is its first image.
        {"24-bit glyph hot", ToBoth, strip(false, 1, 3), Red},
        {"24-bit glyph pressed", ToBoth, strip(false, 2, 3), Blue},
        {"24-bit glyph disabled grey", ToBoth,
         then(strip(false, 0, 3), [](auto& d) { d.Enabled = false; d.Flags = gdfGrayDisabled; }), AnyGrey},
        {"24-bit glyph count zero", ToBoth, strip(false, 1, 0), Red},
    };
    for (const GlyphCase& c : cases) {
        for (Dest dest : {ToTarget, ToCanvas}) {
            if (c.dest != ToBoth && c.dest != dest)
                continue;
            SCOPED_TRACE(std::string(c.name) + (dest == ToTarget ? " (target)" : " (canvas)"));
            TOwned<TBitmap> out = Filled32(40, 30, 0xFF000000);
            out->GetCanvas()->GetFont()->SetColor(clBlue);
            TacGlyphDrawData d;
            d.Rect = Bounds(10, 6, 8, 8);
            d.FontColor = clBlue;
            c.setup(d, src);
            if (d.ImageList && !d.Glyph)
                d.Rect = Bounds(10, 6, d.ImageList->GetWidth(), d.ImageList->GetHeight());
            if (dest == ToTarget)
                d.Target = out.get();
            if (dest == ToCanvas || c.dest == ToBoth)
                d.Canvas = out->GetCanvas();
            if (dest == ToCanvas)
                d.Target = nullptr;
            PaintGlyph(d);
            const int cx = d.Rect.left + d.Rect.Width() / 2, cy = d.Rect.top + d.Rect.Height() / 2;
            const Cardinal at = GetBitmap32Pixel(out.get(), cx, cy) & 0xFFFFFF;
            int inked = 0;
            for (int y = d.Rect.top; y < d.Rect.bottom; ++y)
                for (int x = d.Rect.left; x < d.Rect.right; ++x)
                    inked += Near(GetBitmap32Pixel(out.get(), x, y) & 0xFFFFFF, c.centre, 2);
            if (c.anywhere)
                EXPECT_GE(inked, 4);
            else if (c.centre == Untouched)
                EXPECT_EQ(at, Black) << std::hex << at;
            else if (c.centre == AnyGrey)
                EXPECT_TRUE(IsGrey(at)) << std::hex << at;
            else
                EXPECT_TRUE(Near(at, c.centre)) << std::hex << at << " expected " << c.centre;
            // Never left of or above the rectangle.
            EXPECT_EQ(GetBitmap32Pixel(out.get(), d.Rect.left - 1, cy) & 0xFFFFFF, Black);
            EXPECT_EQ(GetBitmap32Pixel(out.get(), cx, d.Rect.top - 1) & 0xFFFFFF, Black);
        }
    }
}

// A grayed glyph of an alpha list takes the font colour on a canvas just as
// in a target bitmap.
TEST(PaintGlyph, AGrayedAlphaListGlyphIsTintedOnACanvasAsInATarget)
{
    GlyphSources src;
    Cardinal seen[2] = {};
    for (const bool canvas : {false, true}) {
        TOwned<TBitmap> out = Filled32(40, 30, 0xFF000000);
        TacGlyphDrawData d;
        d.ImageList = src.alpha.get();
        d.ImageIndex = 0;
        d.Grayed = true;
        d.FontColor = clBlue;
        d.Rect = Bounds(10, 6, 16, 16);
        if (canvas)
            d.Canvas = out->GetCanvas();
        else
            d.Target = out.get();
        PaintGlyph(d);
        seen[canvas] = GetBitmap32Pixel(out.get(), 18, 14) & 0xFFFFFF;
    }
    EXPECT_NE(seen[0], Red) << std::hex << seen[0];
    EXPECT_TRUE(Near(seen[1], seen[0], 2)) << std::hex << seen[1] << " against " << seen[0];
}

TEST(PaintGlyph, ReadsOnlyInsideTheGlyphBitmap)
{
    // A rectangle wider than one state: the last state is read up to the
    // bitmap's edge and nothing is drawn for the columns past it.
    TOwned<TBitmap> strip = StateStrip32();
    TOwned<TBitmap> out = Filled32(60, 20, 0xFF000000);
    TacGlyphDrawData d;
    d.Glyph = strip.get();
    d.ImageCount = 3;
    d.State = 1;
    d.Rect = Bounds(4, 4, 12, 8);
    d.Target = out.get();
    PaintGlyph(d);
    // Source columns 12..23: green to 15, blue from 16.
    EXPECT_TRUE(Near(GetBitmap32Pixel(out.get(), 4 + 1, 8) & 0xFFFFFF, Green));
    EXPECT_TRUE(Near(GetBitmap32Pixel(out.get(), 4 + 6, 8) & 0xFFFFFF, Blue));
    d.State = 2;   // columns 24..35 lie outside the bitmap
    TOwned<TBitmap> out2 = Filled32(60, 20, 0xFF000000);
    d.Target = out2.get();
    PaintGlyph(d);
    for (int x = 0; x < 60; x += 3)
        for (int y = 0; y < 20; y += 3)
            EXPECT_EQ(GetBitmap32Pixel(out2.get(), x, y), 0xFF000000u) << x << "," << y;
    // A rectangle taller than the glyph draws its rows only.
    d.State = 0;
    d.Rect = Bounds(4, 4, 8, 14);
    TOwned<TBitmap> out3 = Filled32(60, 20, 0xFF000000);
    d.Target = out3.get();
    PaintGlyph(d);
    EXPECT_TRUE(Near(GetBitmap32Pixel(out3.get(), 6, 10) & 0xFFFFFF, Red));
    EXPECT_EQ(GetBitmap32Pixel(out3.get(), 6, 14) & 0xFFFFFF, Black);
}

TEST(PaintGlyph, StandardGlyphOrderAndEmptyAlpha)
{
    TOwned<TsSkinManager> manager(New<TsSkinManager>(nullptr));
    ASSERT_EQ(DefaultManager, manager.get());
    TOwned<TBitmap> strip = StateStrip32();
    const struct {
        bool stdOrder;
        int state, count;
        bool enabled;
        Cardinal centre;
    } rows[] = {
        {false, 1, 3, true, Green},
        {true, 1, 3, true, Red},     // hot draws the normal image
        {true, 2, 3, true, Blue},    // pressed keeps its own with three images
        {true, 2, 2, true, Red},     // ...but not with fewer
        {true, 0, 3, false, Green},  // disabled normal takes the second image
        {false, 0, 3, false, Red},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.stdOrder << row.state << row.count << row.enabled);
        manager->Options.StdGlyphsOrder = row.stdOrder;
        TOwned<TBitmap> out = Filled32(30, 20, 0xFF000000);
        TacGlyphDrawData d;
        d.Glyph = strip.get();
        d.State = row.state;
        d.ImageCount = row.count;
        d.Enabled = row.enabled;
        d.Rect = Bounds(4, 4, 8, 8);
        d.Target = out.get();
        PaintGlyph(d);
        EXPECT_TRUE(Near(GetBitmap32Pixel(out.get(), 8, 8) & 0xFFFFFF, row.centre))
            << std::hex << GetBitmap32Pixel(out.get(), 8, 8);
    }
    manager->Options.StdGlyphsOrder = false;

    // A 32-bit glyph without any alpha is taken as 24-bit when the manager checks.
    for (bool check : {false, true}) {
        manager->Options.CheckEmptyAlpha = check;
        TOwned<TBitmap> noAlpha = StateStrip32(false);
        TOwned<TBitmap> out = Filled32(30, 20, 0xFF000000);
        TacGlyphDrawData d;
        d.Glyph = noAlpha.get();
        d.ImageCount = 3;
        d.Rect = Bounds(4, 4, 8, 8);
        d.Target = out.get();
        PaintGlyph(d);
        EXPECT_EQ(noAlpha->GetPixelFormat(), check ? pf24bit : pf32bit);
        // Drawn as 24-bit it shows; with alpha 0 kept it is all transparent.
        const Cardinal at = GetBitmap32Pixel(out.get(), 8, 8) & 0xFFFFFF;
        EXPECT_EQ(Near(at, Red), check) << std::hex << at;
    }
}

TEST(PaintGlyph, ImageSizesOfEveryListKind)
{
    TOwned<TsCharImageList> chars = SquareCharList(1.5);
    TOwned<TsAlphaImageList> alpha = RedAlphaList();
    TOwned<TImageList> plain = RedList(cd24Bit);
    const struct {
        TCustomImageList* list;
        int index;
        int width, height, count;
    } rows[] = {
        {nullptr, 0, 0, 0, 0},
        {chars.get(), -1, 16, 16, 1},
        {chars.get(), 0, 24, 24, 1},   // the item's factor 1.5
        {chars.get(), 3, 16, 16, 1},
        {alpha.get(), 0, 16, 16, 1},
        {plain.get(), 0, 16, 16, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(GetImageWidth(row.list, row.index), row.width);
        EXPECT_EQ(GetImageHeight(row.list, row.index), row.height);
        EXPECT_EQ(GetImageListCount(row.list), row.count);
    }
}

TEST(ExcludedFormClasses, HoldsThePopupClassesAndComparesExactly)
{
    ASSERT_NE(ExcludedFormClasses, nullptr);
    EXPECT_EQ(ExcludedFormClasses->Count(), 7);
    EXPECT_TRUE(ExcludedFormClasses->GetSorted());
    for (const wchar_t* name : {L"TApplication", L"TfcPopup", L"TcxComboBoxPopupWindow", L"TcxCustomPopupWindow",
                                L"TdxPopupEditForm", L"TcxDateEditPopupWindow", L"TcxGridFilterPopup"})
        EXPECT_TRUE(IsExcludedFormClass(name)) << name;
    for (const wchar_t* name : {L"tapplication", L"TFCPOPUP", L"TApplication ", L"TForm", L""})
        EXPECT_FALSE(IsExcludedFormClass(name)) << name;
}
