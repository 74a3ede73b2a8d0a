// A tool button's image painted into its own 32-bit bitmap from a real
// "ToolbarWindow32": which list each custom-draw state takes, where the
// glyph lands in each layout (a table of rectangles), the pressed shift,
// and the skinned bar (answering for its skin data) turning a normal glyph
// grey when the manager discolours glyphs.
#include <commctrl.h>
#include "KeyedList.h"
#include "MenuScene.h"
#include "ToolBar.h"
#include "sGraphUtils.h"
#include "sThirdParty.h"

using namespace menu_scene;

namespace {

// Written as 0xRRGGBB, the order of the 32-bit pixels, so they differ from the TColor values:
// clRed is 0x0000FF, but its pixel reads 0xFF0000.
constexpr Cardinal Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF, Backdrop = 0x000000;

TImageList* SolidList(TComponent* Owner, TColor Color)
{
    return KeyedList(Owner, Color);
}

// A bar that answers the skin-data command as a skinned bar does.
class TSkinDataBar : public TToolBar {
public:
    using TToolBar::TToolBar;
    // Null makes it an ordinary bar. The bar does not own the data, so whoever sets it must clear
    // it before the data is freed.
    TsCommonData* Data = nullptr;

protected:
    void WndProc(TMessage& Message) override
    {
        // The command stands in the high word of WParam. The answer is the pointer itself, and the
        // base class does not get the message, so it cannot overwrite the result.
        if (Data && Message.Msg == SkinCommandMessage && HIWORD(Message.WParam) == SKC_QUERY_SKIN_DATA) {
            Message.Result = reinterpret_cast<LRESULT>(Data);
            return;
        }
        TToolBar::WndProc(Message);
    }
};

// The form owns the bar, the button and the three lists, so the plain pointers last as long as the
// form.
struct TBarScene {
    TOwned<TForm> form{New<TForm>(Application)};
    TSkinDataBar* bar;
    TToolButton* button;
    TImageList* images;
    TImageList* hot;
    TImageList* disabled;

    TBarScene()
    {
        form->SetBounds(50, 50, 300, 200);
        bar = New<TSkinDataBar>(form.get());
        bar->SetParent(form.get());
        bar->SetBounds(0, 0, 300, 40);
        // One colour for each list, so a single pixel tells which list was drawn.
        images = SolidList(form.get(), clRed);
        hot = SolidList(form.get(), clLime);
        disabled = SolidList(form.get(), clBlue);
        bar->SetImages(images);
        button = New<TToolButton>(form.get());
        button->SetCaption(L"Go");
        button->SetImageIndex(0);
        button->SetParent(bar);
        form->Show();
    }

    // The glyph painted for State into a bitmap of the button's size.
    TOwned<TBitmap> Paint(UINT State)
    {
        TOwned<TBitmap> bmp(MakeBitmap32(button->GetWidth(), button->GetHeight()));
        // Black is the backdrop that GlyphBox leaves out, so the bitmap must be filled before the
        // glyph is drawn.
        PaintSolidRect(bmp->GetCanvas()->GetHandle(), TRect(0, 0, bmp->GetWidth(), bmp->GetHeight()), clBlack);
        DrawToolButtonGlyph(bar, button, State, bmp.get(), 0, 0);
        return bmp;
    }
};

Cardinal At(TBitmap* Bmp, int X, int Y)
{
    // Drops the alpha byte, so pixels compare with the plain colours above.
    return GetBitmap32Pixel(Bmp, X, Y) & 0xFFFFFF;
}

// The glyph's rectangle found in the bitmap: the box of its non-black
// pixels (the key row stays black).
TRect GlyphBox(TBitmap* Bmp)
{
    // Starts inside out, so the first pixel found sets all four sides. A bitmap without a glyph
    // keeps these values and matches no expected rectangle.
    TRect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int y = 0; y < Bmp->GetHeight(); ++y)
        for (int x = 0; x < Bmp->GetWidth(); ++x)
            if (At(Bmp, x, y) != Backdrop) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                // Right and bottom are exclusive: pixels 5 to 20 give left 5 and right 21, a width
                // of 16.
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

} // namespace

TEST(ToolButtonGlyph, EachStateTakesItsListAndPlace)
{
    struct Case {
        const char* what;
        UINT state;
        // Whether the bar has the list at all; without it the normal images take its place.
        bool withHot, withDisabled;
        Cardinal colour;
        int shift;   // pressed glyphs move by one pixel
    } cases[] = {
        {"normal", 0, true, true, Red, 0},
        {"hot", CDIS_HOT, true, true, Green, 0},
        {"hot without hot images", CDIS_HOT, false, true, Red, 0},
        {"selected", CDIS_SELECTED, true, true, Red, 1},
        {"selected under the mouse", CDIS_SELECTED | CDIS_HOT, true, true, Green, 1},
        {"checked", CDIS_CHECKED, true, true, Red, 1},
        {"disabled", CDIS_DISABLED, true, true, Blue, 0},
        {"disabled without disabled images", CDIS_DISABLED, true, false, Red, 0},
    };
    TBarScene s;
    const int w = s.button->GetWidth(), h = s.button->GetHeight();
    // The button must be larger than the 16 pixel image, or the centred glyph would be cut off.
    ASSERT_GT(w, 16);
    ASSERT_GT(h, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.bar->SetHotImages(c.withHot ? s.hot : nullptr);
        s.bar->SetDisabledImages(c.withDisabled ? s.disabled : nullptr);
        TOwned<TBitmap> bmp = s.Paint(c.state);
        // The glyph is centred and moved one pixel right: a width of 24 gives left 5, or 6 when
        // pressed.
        const int left = (w - 16) / 2 + 1 + c.shift, top = (h - 16) / 2 + c.shift;
        // Below the key row of the image: the list's colour.
        EXPECT_EQ(At(bmp.get(), left + 8, top + 8), c.colour);
        // The black key row on top is not part of the box, so it is 16 wide but 15 high.
        EXPECT_EQ(GlyphBox(bmp.get()), TRect(left, top + 1, left + 16, top + 16));
    }
}

TEST(ToolButtonGlyph, LayoutsPlaceTheGlyph)
{
    struct Case {
        const char* what;
        bool list, showCaptions;
        TToolButtonStyle style;
    } cases[] = {
        {"plain", false, false, tbsButton},
        {"drop-down", false, false, tbsDropDown},
        {"captions below", false, true, tbsButton},
        {"list", true, true, tbsButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new bar for each case, so that layout settings do not carry over.
        TBarScene s;
        s.bar->SetButtonWidth(40);
        s.bar->SetButtonHeight(36);
        s.bar->SetList(c.list);
        s.bar->SetShowCaptions(c.showCaptions);
        s.button->SetStyle(c.style);
        // Read back after all settings, since the style or the captions may change the size that
        // was asked for.
        const int w = s.button->GetWidth(), h = s.button->GetHeight();
        ASSERT_GE(w, 24);
        TOwned<TBitmap> bmp = s.Paint(0);
        int textHeight = 0;
        {
            // Measures the text with the bar's font, as the height depends on the system.
            TOwned<TBitmap> measure(MakeBitmap32(1, 1));
            measure->GetCanvas()->GetFont()->Assign(s.bar->GetFont());
            textHeight = measure->GetCanvas()->TextHeight(L"A");
        }
        // For a button of 40 by 36, plain gives left 13 and top 10, and a drop-down moves left to
        // 5. With captions of height 13 the top is (36 - 16 - 16) / 2 = 2.
        TRect expected;
        if (c.list)
            expected = Bounds(5, (h - 16) / 2, 16, 16);
        else
            expected = Bounds((w - 16) / 2 - (c.style == tbsDropDown ? 8 : 0) + 1,
                              (h - 16 - (c.showCaptions ? textHeight + 3 : 0)) / 2, 16, 16);
        expected.top += 1;   // the key row
        EXPECT_EQ(GlyphBox(bmp.get()), expected) << "button " << w << " x " << h;
    }
}

TEST(ToolButtonGlyph, SkinnedBarDiscoloursNormalGlyphs)
{
    TMenuScene scene;
    scene.Load();
    TBarScene s;
    TOwned<TsCommonData> data(New<TsCommonData>(s.bar));
    data->SetSkinSection(L"MENUITEM");
    data->SetSkinManager(scene.manager.get());
    // Without a working skin the bar's answer would prove nothing about the effect.
    ASSERT_TRUE(data->Skinned());
    s.bar->Data = data.get();
    for (bool discoloured : {false, true}) {
        SCOPED_TRACE(discoloured);
        scene.manager->Effects()->SetBoolProp(1, discoloured);
        const int w = s.button->GetWidth(), h = s.button->GetHeight();
        // The glyph starts at (w - 16) / 2 + 1, and eight more pixels reach its middle.
        const POINT centre{(w - 16) / 2 + 9, (h - 16) / 2 + 8};
        TOwned<TBitmap> normal = s.Paint(0);
        const Cardinal c = At(normal.get(), centre.x, centre.y);
        if (discoloured) {
            EXPECT_NE(c, Red);
            // Grey means three equal channels, so red is compared with green here and with blue
            // below.
            EXPECT_EQ(c >> 16, (c >> 8) & 0xFF) << std::hex << c;
            EXPECT_EQ(c >> 16, c & 0xFF) << std::hex << c;
        } else
            EXPECT_EQ(c, Red);
        // A hot glyph keeps its colour either way.
        TOwned<TBitmap> hot = s.Paint(CDIS_HOT);
        // No hot list is set in this test, so the hot state draws the normal red image.
        EXPECT_EQ(At(hot.get(), centre.x, centre.y), Red);
    }
    // The data is declared after the bar's scene and is freed first, so the bar must forget it
    // here.
    s.bar->Data = nullptr;
}
