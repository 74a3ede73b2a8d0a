// The title bar component itself: where CalcSizes puts the items (tables by
// alignment and style, RightSpacing, centring), what UpdateSize makes of
// glyphs, captions and drop-down arrows (the 16 x 16 example among them),
// the settings that must not divide by zero, scaling, copying the items,
// the menu-button picture from the module's resources, a drop-down menu
// that goes before its item, items freed by their own events, the item
// codes through the border window's hit test and the hover fade's alpha
// per tick. Real skinned forms with the "Caption" test skin.
#include "SkinnedControls.h"
#include "acTitleBar.h"
#include "sBorderWindow.h"
#include "sConst.h"
#include "sGraphUtils.h"
#include "sGraphUtilsRows.h"
#include "sSkinProvider.h"
#include "sSkinText.h"
#include <memory>
#include <vector>

using namespace skinned_controls;

namespace {

struct TCaptionScene : TControlsScene {
    explicit TCaptionScene(const char* Skin = "Caption") : TControlsScene(Skin) { form->Hide(); }
};

struct TBarForm {
    TOwned<TForm> form;
    TsTitleBar* bar = nullptr;
    TsSkinProvider* provider = nullptr;
    explicit TBarForm(TsSkinManager* Manager)
    {
        form.reset(New<TForm>(nullptr));
        form->SetBorderStyle(bsSizeable);
        form->SetBounds(120, 120, 460, 200);
        form->SetCaption(L"");
        form->Show();
        testing_support::PumpMessages();
        bar = New<TsTitleBar>(form.get());
        provider = New<TsSkinProvider>(form.get());
        provider->FCommonData->SetSkinManager(Manager);
        provider->FCommonData->UpdateIndexes(true);
        provider->PrepareForm();
    }
    TacTitleBarItem* Add(TacBtnStyle Style, TacItemAlign Align, int Width, int Height = 18)
    {
        TacTitleBarItem* item = bar->GetItems()->Add();
        item->Style = Style;
        item->Align = Align;
        item->AutoSize = false;
        item->Width = Width;
        item->Height = Height;
        return item;
    }
    HWND Wnd() const { return form->GetHandle(); }
    void Repaint()
    {
        provider->FCommonData->BGChanged = true;
        SendMessageW(Wnd(), WM_NCPAINT, 1, 0);
        testing_support::PumpMessages();
    }
    LPARAM At(const TRect& R) const
    {
        RECT w{};
        GetWindowRect(Wnd(), &w);
        return MAKELPARAM(w.left + (R.left + R.right) / 2, w.top + (R.top + R.bottom) / 2);
    }
};

DWORD ScreenPixel(int X, int Y)
{
    testing_support::PumpMessages();
    const TOwned<TBitmap> bmp(MakeBitmap32(1, 1));
    const TWindowDC screen(nullptr, false);
    BitBlt(bmp->GetCanvas()->GetHandle(), 0, 0, 1, 1, screen.Get(), X, Y, SRCCOPY);
    GdiFlush();
    return *static_cast<DWORD*>(bmp->GetScanLine(0));
}

} // namespace

// ---------------------------------------------------------------------------
TEST(TitleBarComponent, LayoutByAlignmentAndStyle)
{
    TCaptionScene scene;
    TBarForm f(scene.manager.get());
    struct TItem {
        TacBtnStyle Style;
        TacItemAlign Align;
        int Width, Height;
        TRect Want;
    };
    struct TRow {
        const char* Name;
        int RightSpacing;
        std::vector<TItem> Items;
    };
    // The bar: x 20..320, y 2..26 with its centre at 14, the caption ending at 400.
    const TRow rows[] = {
        {"left items touch each other",
         0,
         {{bsButton, tbaLeft, 30, 18, TRect(20, 5, 50, 23)}, {bsMenu, tbaLeft, 40, 20, TRect(50, 2, 90, 22)}}},
        {"right items end at the bar's right less the reserve",
         10,
         {{bsTab, tbaRight, 50, 20, TRect(260, 6, 310, 26)}, {bsInfo, tbaRight, 0, 10, TRect(310, 9, 310, 19)}}},
        {"centred in the whole caption",
         0,
         {{bsButton, tbaCenter, 40, 16, TRect(190, 6, 230, 22)}}},
        {"centred in the space the side items leave",
         0,
         {{bsSpacing, tbaLeft, 60, 18, TRect(20, 5, 80, 23)}, {bsButton, tbaCenterInSpace, 40, 18, TRect(170, 5, 210, 23)},
          {bsButton, tbaRight, 20, 18, TRect(300, 5, 320, 23)}}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        f.bar->GetItems()->Clear();
        f.bar->RightSpacing = row.RightSpacing;
        for (const TItem& i : row.Items)
            f.Add(i.Style, i.Align, i.Width, i.Height);
        f.bar->FBarRect = TRect(20, 2, 320, 26);
        f.bar->FBarVCenter = 14;
        f.bar->FFullRight = 400;
        f.bar->CalcSizes();
        for (int i = 0; i < static_cast<int>(row.Items.size()); ++i)
            EXPECT_EQ(f.bar->GetItems()->Items(i)->Rect, row.Items[static_cast<size_t>(i)].Want) << "item " << i;
    }
}

TEST(TitleBarComponent, ItemSizesFromGlyphCaptionAndArrow)
{
    TCaptionScene scene;
    TBarForm f(scene.manager.get());
    TacTitleBarItem* probe = f.bar->GetItems()->Add();
    probe->Caption = L"Menu";
    probe->InitFont();
    TSize text{};
    ASSERT_TRUE(GetTextSize(nullptr, L"Menu", text, probe->FontData->UsedFont->GetHandle()));
    const int m4 = TitleBarMargin4(), arrow = TitleBarArrowSize();
    TOwned<TPopupMenu> menu(New<TPopupMenu>(nullptr));
    struct TRow {
        const char* Name;
        TacBtnStyle Style;
        SIZE Glyph;   // 0 x 0: none
        int NumGlyphs;
        bool Caption, Menu;
        SIZE Content, Size;
    };
    const int tw = text.cx, th = text.cy;
    const TRow rows[] = {
        // The example: a 16 x 16 glyph, a caption, spacing 4, margin 3, no menu.
        {"glyph and caption", bsButton, {16, 16}, 1, true, false, {16 + 4 + tw, std::max(16, th)},
         {std::max(16, 6 + 16 + 4 + tw), std::max(16, 6 + std::max(16, th))}},
        {"glyph alone", bsButton, {16, 16}, 1, false, false, {16, 16}, {22, 22}},
        {"two glyphs in one picture", bsButton, {32, 12}, 2, false, false, {16, 12}, {22, 18}},
        {"no glyph count", bsButton, {32, 12}, 0, false, false, {32, 12}, {38, 18}},
        {"caption with a menu", bsButton, {0, 0}, 1, true, true, {tw + 1 + arrow + m4, th},
         {std::max(16, 6 + tw + 1 + arrow + m4), std::max(16, 6 + th)}},
        {"menu style", bsMenu, {0, 0}, 1, true, true, {tw + m4 + arrow + m4, th + 1},
         {std::max(16, 2 * (4 + 3) + tw + m4 + arrow + m4), std::max(16, 6 + th + 1)}},
        {"tab", bsTab, {0, 0}, 1, true, false, {m4 + tw, th + 1}, {std::max(16, 6 + m4 + tw), std::max(16, 6 + th + 1)}},
        {"nothing at all", bsButton, {0, 0}, 1, false, false, {0, 0}, {16, 16}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TacTitleBarItem* item = f.bar->GetItems()->Add();
        item->Style = row.Style;
        item->SetNumGlyphs(row.NumGlyphs);
        EXPECT_GE(item->NumGlyphs, 1);
        if (row.Glyph.cx)
            item->Glyph->Assign(TOwned<TBitmap>(MakeBitmap32(row.Glyph.cx, row.Glyph.cy)).get());
        if (row.Caption)
            item->Caption = L"Menu";
        if (row.Menu)
            item->DropdownMenu = menu.get();
        item->UpdateSize(false);
        EXPECT_EQ(item->FContentSize.cx, row.Content.cx);
        EXPECT_EQ(item->FContentSize.cy, row.Content.cy);
        EXPECT_EQ(item->Width, row.Size.cx);
        EXPECT_EQ(item->Height, row.Size.cy);
        item->DropdownMenu = nullptr;
    }
}

TEST(TitleBarComponent, ScalesAndCopiesAndIgnoresScalesOfZero)
{
    TCaptionScene scene;
    TBarForm f(scene.manager.get());
    TacTitleBarItem* fixed = f.Add(bsButton, tbaLeft, 40, 20);
    fixed->Spacing = 4;
    fixed->FontData->GetFont()->SetHeight(-12);
    f.bar->UpdateScale(150);
    EXPECT_EQ(fixed->Width, 60);
    EXPECT_EQ(fixed->Height, 30);
    EXPECT_EQ(fixed->Spacing, 6);
    EXPECT_EQ(fixed->FontData->GetFont()->GetHeight(), -18);
    f.bar->UpdateScale(0);
    f.bar->UpdateScale(-100);
    fixed->ScaleItem(100, 0);
    EXPECT_EQ(fixed->Width, 60) << "no scale of 0 or less";
    EXPECT_EQ(f.bar->OldScaleValue, 150);

    // Assigning items copies them into the bar's own collection.
    fixed->Caption = L"Copied";
    fixed->Name = L"First";
    fixed->GroupIndex = 3;
    TsTitleBar* other = New<TsTitleBar>(f.form.get());
    other->SetItems(f.bar->GetItems());
    ASSERT_EQ(other->GetItems()->Count(), 1);
    TacTitleBarItem* copy = other->GetItems()->Items(0);
    EXPECT_NE(copy, fixed);
    EXPECT_EQ(copy->Caption, L"Copied");
    EXPECT_EQ(copy->Name, L"First");
    EXPECT_EQ(copy->GroupIndex, 3);
    EXPECT_EQ(copy->TitleBar(), other);
    other->Free();
}

TEST(TitleBarComponent, TheMenuButtonPictureComesFromTheResources)
{
    TCaptionScene scene;
    TBarForm f(scene.manager.get());
    TBitmap* bmp = f.bar->FDefaultMenuBtn;
    ASSERT_EQ(bmp->GetWidth(), 66) << "three frames of 22";
    ASSERT_EQ(bmp->GetHeight(), 18);
    const TPixelRows rows = PixelRows32(bmp);
    // Opaque fills premultiplied (255 / 256), the fuchsia corners kept.
    EXPECT_EQ(rows.Row(9)[11], 0xFF2F4F6Fu);
    EXPECT_EQ(rows.Row(9)[22 + 11], 0xFF3F6F9Fu);
    EXPECT_EQ(rows.Row(9)[44 + 11], 0xFF1F374Fu);
    EXPECT_EQ(rows.Row(0)[0] & 0xFFFFFF, 0xFF00FFu);
}

TEST(TitleBarComponent, AMenuOnAnotherFormIsForgottenWhenItGoes)
{
    TCaptionScene scene;
    TBarForm f(scene.manager.get());
    TacTitleBarItem* item = f.Add(bsMenu, tbaLeft, 40);
    TOwned<TForm> elsewhere(New<TForm>(nullptr));
    auto* menu = New<TPopupMenu>(elsewhere.get());
    item->SetDropdownMenu(menu);
    ASSERT_EQ(item->DropdownMenu, menu);
    elsewhere.reset();
    EXPECT_EQ(item->DropdownMenu, nullptr);
    f.Repaint();
    SetCursorPos(0, 0);
    SendMessageW(f.Wnd(), WM_NCLBUTTONDOWN, 2000, f.At(item->Rect));
    SendMessageW(f.Wnd(), WM_NCLBUTTONUP, 2000, f.At(item->Rect));
}

TEST(TitleBarComponent, ItemsFreedByTheirOwnClickOrMenuCommandAreNotTouched)
{
    TCaptionScene scene;
    {
        // A button whose click removes every item.
        TBarForm f(scene.manager.get());
        TacTitleBarItem* item = f.Add(bsButton, tbaLeft, 40);
        TsTitleBar* bar = f.bar;
        int clicks = 0;
        item->OnClick = [&](TObject*) {
            ++clicks;
            bar->GetItems()->Clear();
        };
        f.Repaint();
        const LPARAM at = f.At(item->Rect);
        SendMessageW(f.Wnd(), WM_NCLBUTTONDOWN, 2000, at);
        SendMessageW(f.Wnd(), WM_NCLBUTTONUP, 2000, at);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(bar->GetItems()->Count(), 0);
        EXPECT_FALSE(f.provider->biClicked);
    }
    {
        // A tab whose click removes it while it goes down.
        TBarForm f(scene.manager.get());
        TacTitleBarItem* tab = f.Add(bsTab, tbaLeft, 40);
        TsTitleBar* bar = f.bar;
        tab->OnClick = [&](TObject*) { bar->GetItems()->Delete(0); };
        f.Repaint();
        SendMessageW(f.Wnd(), WM_NCLBUTTONDOWN, 2000, f.At(tab->Rect));
        EXPECT_EQ(bar->GetItems()->Count(), 0);
    }
    {
        // A menu whose command removes the items while the menu is up.
        TBarForm f(scene.manager.get());
        TacTitleBarItem* item = f.Add(bsMenu, tbaLeft, 40);
        TsTitleBar* bar = f.bar;
        auto* menu = New<TPopupMenu>(f.form.get());
        auto* entry = New<TMenuItem>(menu);
        entry->SetCaption(L"Remove");
        menu->GetItems()->Add(entry);
        int clicks = 0;
        item->OnClick = [&](TObject*) { ++clicks; };
        menu->OnPopup = [bar](TObject*) {
            bar->GetItems()->Clear();
            PostMessageW(Application->GetHandle(), WM_CANCELMODE, 0, 0);
        };
        item->SetDropdownMenu(menu);
        f.Repaint();
        SetCursorPos(0, 0);
        SendMessageW(f.Wnd(), WM_NCLBUTTONDOWN, 2000, f.At(item->Rect));
        EXPECT_EQ(bar->GetItems()->Count(), 0);
        EXPECT_EQ(clicks, 0) << "a removed item does not click";
        EXPECT_FALSE(f.provider->biClicked);
        SendMessageW(f.Wnd(), WM_NCLBUTTONUP, 2000, MAKELPARAM(0, 0));
    }
}

TEST(TitleBarComponent, ItemCodesThroughTheBorderWindowsHitTest)
{
    TCaptionScene scene("Borders");
    scene.manager->SetExtendedBorders(true);
    testing_support::PumpMessages();
    TBarForm f(scene.manager.get());
    TacTitleBarItem* first = f.Add(bsButton, tbaLeft, 30);
    TacTitleBarItem* second = f.Add(bsButton, tbaLeft, 30);
    f.Repaint();
    TacProviderBorderForm* border = ProviderBorderForm(f.provider);
    if (!border || !border->AForm)
        GTEST_SKIP() << "no border window for this skin";
    RECT b{};
    GetWindowRect(border->AForm->GetHandle(), &b);
    auto hit = [&](const TRect& R) {
        return border->Ex_WMNCHitTest(TPoint(b.left + (R.left + R.right) / 2, b.top + (R.top + R.bottom) / 2));
    };
    EXPECT_EQ(hit(first->Rect), 2000);
    EXPECT_EQ(hit(second->Rect), 2001);
    second->SetVisible(false);
    f.Repaint();
    EXPECT_NE(hit(second->Rect), 2001) << "an invisible item has no code";
}

TEST(TitleBarComponent, TheHoverFadeStepsItsAlphaInItsOwnWindow)
{
    TCaptionScene scene;
    TBarForm f(scene.manager.get());
    TacTitleBarItem* item = f.Add(bsButton, tbaLeft, 40);
    f.Repaint();
    RECT w{};
    GetWindowRect(f.Wnd(), &w);
    const POINT centre{w.left + (item->Rect.left + item->Rect.right) / 2, w.top + (item->Rect.top + item->Rect.bottom) / 2};
    item->FState = 1;
    SetCursorPos(0, 0);
    StartTitleItemAnimation(item, 5, true, nullptr);
    auto* fade = dynamic_cast<TacItemAnimation*>(item->Timer);
    ASSERT_NE(fade, nullptr);
    fade->SetInterval(600000);   // the test steps it
    ASSERT_NE(fade->AForm, nullptr);
    // The first frame (alpha 51) is shown as the window appears; the screen
    // shows the steps after it.
    EXPECT_EQ(fade->CurrentLevel, 2);
    std::vector<int> alphas;
    for (int i = 0; i < 4; ++i) {
        fade->OnAnimTimer();
        alphas.push_back(static_cast<int>(ScreenPixel(centre.x, centre.y) >> 24));
    }
    const std::vector<int> want{102, 153, 204, 255};
    ASSERT_EQ(alphas.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(alphas[i], want[i], 1) << "frame " << i;
    const DWORD hot = ScreenPixel(centre.x, centre.y);
    EXPECT_NEAR(static_cast<int>((hot >> 16) & 0xFF), 0x30, 2) << std::hex << hot << ": the button section's hot colour";
    EXPECT_NEAR(static_cast<int>(hot & 0xFF), 0xB0, 2);
    // Fading out to nothing: the window goes.
    item->FState = 0;
    StartTitleItemAnimation(item, 5, false, nullptr);
    for (int i = 0; i < 10 && fade->AForm; ++i)
        fade->OnAnimTimer();
    EXPECT_EQ(fade->AForm, nullptr);
    EXPECT_EQ(fade->CurrentState, -1);
}
