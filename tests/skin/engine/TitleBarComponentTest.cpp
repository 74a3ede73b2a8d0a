// The title bar component itself: where CalcSizes puts the items (tables by
// alignment and style, RightSpacing, centring), what UpdateSize makes of
// glyphs, captions and drop-down arrows (the 16 x 16 example among them),
// the settings that must not divide by zero, scaling, copying the items,
// the menu-button picture from the module's resources, a drop-down menu
// that goes before its item, items freed by their own events, the item
// codes through the border window's hit test and the hover fade's alpha
// per tick; the font data's setters, colour, glow and glow mask; the bar,
// its items and the provider's title buttons written to and read from a
// form stream. Real skinned forms with the "Caption" test skin.
#include "SkinnedForms.h"
#include "ScopeExit.h"
#include "ImgList.h"
#include "Menus.h"
#include "acTitleBar.h"
#include "sBorderWindow.h"
#include "sConst.h"
#include "sGraphUtils.h"
#include "sGraphUtilsRows.h"
#include "sMessages.h"
#include "sSkinProvider.h"
#include "sSkinText.h"
#include "sTitleButtons.h"
#include <functional>
#include <memory>
#include <vector>

using namespace skinned_controls;
using namespace skinned_forms;

// ---------------------------------------------------------------------------
TEST(TitleBarComponent, LayoutByAlignmentAndStyle)
{
    // Each row fills the bar with items, sets the layout's inputs by hand and compares the
    // rectangles CalcSizes gives. Across, the alignment decides; down, the style does: with the
    // centre at 14 an 18 high button gets 14 - 9 = 5 to 23, while the menu item hangs from the
    // bar's top at 2 and the tab stands on its bottom at 26.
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
        // Written straight into the bar, so that the expected numbers depend neither on the skin
        // nor on the width of the test form.
        f.bar->FBarRect = TRect(20, 2, 320, 26);
        f.bar->FBarVCenter = 14;
        f.bar->FFullRight = 400;
        f.bar->CalcSizes();
        for (int i = 0; i < static_cast<int>(row.Items.size()); ++i)
            EXPECT_EQ(f.bar->GetItems()->Items(i)->Rect, row.Items[static_cast<size_t>(i)].Want) << "item " << i;
    }
}

// Each row gives an item its glyph, caption and menu, then checks two sizes from UpdateSize: the
// content alone, and the item with its margins and the least size of 16. Text sizes depend on the
// machine's fonts, so the expected values are built from a measured caption.
TEST(TitleBarComponent, ItemSizesFromGlyphCaptionAndArrow)
{
    TCaptionScene scene;
    TBarForm f(scene.manager.get());
    TacTitleBarItem* probe = f.bar->GetItems()->Add();
    probe->Caption = L"Menu";
    // The probe stands for the items below: its font must be set up before UsedFont can be
    // measured.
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
    // With a caption of 30 x 13, say, the first row expects a content of 16 + 4 + 30 = 50 by 16,
    // and an item of 56 x 22 once 3 is added on each side.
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
        // A count of 0 is raised to at least 1, as the picture's width is divided by it: 32 / 2 =
        // 16 for two glyphs, 32 / 1 = 32 in the row without a count.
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
        // One menu serves several rows. It is declared after the form and so destroyed before it;
        // no item may still point to it by then.
        item->DropdownMenu = nullptr;
    }
}

// A scale is a percentage of the unscaled sizes: at 150 the 40 x 20 item becomes 60 x 30, its
// spacing goes from 4 to 6 and its font height from -12 to -18, the sign kept.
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
    // None of these three calls may change anything: the width stays 60 and the bar still holds
    // 150 as the scale its sizes are in.
    f.bar->UpdateScale(0);
    f.bar->UpdateScale(-100);
    fixed->ScaleItem(100, 0);
    EXPECT_EQ(fixed->Width, 60) << "no scale of 0 or less";
    EXPECT_EQ(f.bar->OldScaleValue, 150);

    // Assigning items copies them into the bar's own collection.
    fixed->Caption = L"Copied";
    fixed->Name = L"First";
    fixed->GroupIndex = 3;
    // The second bar has no items of its own before this, so the one counted below can only be the
    // copy.
    TsTitleBar* other = New<TsTitleBar>(f.form.get());
    other->SetItems(f.bar->GetItems());
    ASSERT_EQ(other->GetItems()->Count(), 1);
    TacTitleBarItem* copy = other->GetItems()->Items(0);
    EXPECT_NE(copy, fixed);
    EXPECT_EQ(copy->Caption, L"Copied");
    EXPECT_EQ(copy->Name, L"First");
    EXPECT_EQ(copy->GroupIndex, 3);
    // The copy answers with the bar whose collection it lives in, not with the one it was copied
    // from.
    EXPECT_EQ(copy->TitleBar(), other);
    other->Free();
}

// A scale change of the manager scales the bar of every shown skinned form;
// the form holds still meanwhile (redraw off, its state bits set) and is
// left as before, redraw on.
TEST(TitleBarComponent, AScaleModeChangeOfTheManagerScalesTheBar)
{
    TCaptionScene scene;
    TBarForm f(scene.manager.get());
    TacTitleBarItem* fixed = f.Add(bsButton, tbaLeft, 40, 20);
    std::vector<WPARAM> redraws;
    Cardinal stateWhileOff = 0;
    // The handler the provider passes messages on to is replaced by one that notes each
    // WM_SETREDRAW and then calls the old one. The old handler is captured by value, since the
    // provider's field now holds the lambda itself.
    const TWndMethod old = f.provider->OldWndProc;
    f.provider->OldWndProc = [&, old](TMessage& M) {
        if (M.Msg == WM_SETREDRAW) {
            redraws.push_back(M.WParam);
            // The state is read inside the first redraw-off message, as the bits are gone again
            // when SetScaleMode returns.
            if (M.WParam == 0 && redraws.size() == 1)
                stateWhileOff = f.provider->GetFormState();
        }
        old(M);
    };
    // The second mode starts from the scaled item, so 60 has to come back to 40.
    for (const auto& [mode, width] : {std::pair{sm150, 60}, std::pair{smOldMode, 40}}) {
        redraws.clear();
        scene.manager->Options.SetScaleMode(mode);
        EXPECT_EQ(fixed->Width, width) << mode;
        ASSERT_FALSE(redraws.empty()) << mode;
        EXPECT_EQ(redraws.front(), 0u) << mode;
        EXPECT_EQ(redraws.back(), 1u) << mode;
        // The mask holds four bits. Comparing with the whole mask asks for all of them while
        // redraw is off; below, the result 0 asks that none is left.
        EXPECT_EQ(stateWhileOff & 0x11180, 0x11180u) << mode;
        EXPECT_EQ(f.provider->GetFormState() & 0x11180, 0u) << mode;
        EXPECT_FALSE(f.provider->FInAnimation) << mode;
        EXPECT_EQ(f.provider->LockCount, 0) << mode;
    }
    // The lambda writes to locals of this test, which are destroyed before the form; messages of
    // the closing form must not reach it.
    f.provider->OldWndProc = old;
}

// The picture is a strip of three frames side by side. One pixel from the middle of each is
// checked, at row 9 and column 11 of the frame, so frames in the wrong order or of the wrong width
// would show.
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
    // Only the colour is compared here; the mask drops the alpha byte.
    EXPECT_EQ(rows.Row(0)[0] & 0xFFFFFF, 0xFF00FFu);
}

// The menu belongs to a form other than the item's, so it can go while the item lives on. The item
// has to drop its pointer at that moment, or the click below would open a freed menu.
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
    // 2000 is the hit code of the bar's first item. Nothing is expected of the click but that it
    // gets through with no menu to show.
    SendMessageW(f.Wnd(), WM_NCLBUTTONDOWN, 2000, f.At(item->Rect));
    SendMessageW(f.Wnd(), WM_NCLBUTTONUP, 2000, f.At(item->Rect));
}

// Each block frees the clicked item from inside its own event, at another point: on button up, on
// button down, and while its menu is open. The code that raised the event has to notice this and
// leave the item alone when the handler returns.
TEST(TitleBarComponent, ItemsFreedByTheirOwnClickOrMenuCommandAreNotTouched)
{
    TCaptionScene scene;
    {
        // A button whose click removes every item.
        TBarForm f(scene.manager.get());
        TacTitleBarItem* item = f.Add(bsButton, tbaLeft, 40);
        // The handlers reach the collection through the bar, which outlives the items they remove.
        TsTitleBar* bar = f.bar;
        int clicks = 0;
        item->OnClick = [&](TObject*) {
            ++clicks;
            bar->GetItems()->Clear();
        };
        f.Repaint();
        // Worked out once beforehand: after the click the item is gone and its Rect can't be read.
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
        // A tab acts on the button going down, so no button up is needed.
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
        // OnPopup runs while the button-down message is still being handled. The cancel is posted,
        // not sent, so that it arrives once the menu's own message loop runs and closes the menu;
        // with nobody there to close it, the SendMessage below would not return.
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
        // The button still has to come up after the item it went down on is gone.
        SendMessageW(f.Wnd(), WM_NCLBUTTONUP, 2000, MAKELPARAM(0, 0));
    }
}

// The border window answers hit tests in place of the form, and gives each visible item the code
// 2000 plus its index. The click messages in the other tests carry the same codes.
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
    // Item rectangles count from the window's corner, while the hit test wants a screen point. An
    // item at 20 to 50 across is therefore asked for at b.left + 35, its middle.
    auto hit = [&](const TRect& R) {
        return border->Ex_WMNCHitTest(TPoint(b.left + (R.left + R.right) / 2, b.top + (R.top + R.bottom) / 2));
    };
    EXPECT_EQ(hit(first->Rect), 2000);
    EXPECT_EQ(hit(second->Rect), 2001);
    second->SetVisible(false);
    f.Repaint();
    EXPECT_NE(hit(second->Rect), 2001) << "an invisible item has no code";
}

// The fade draws in a window of its own, one step for each tick. With 5 steps the alpha grows by
// 255 / 5 = 51: 51, 102, 153, 204 and 255. The test ticks by hand and reads the result from the
// screen.
TEST(TitleBarComponent, TheHoverFadeStepsItsAlphaInItsOwnWindow)
{
    TCaptionScene scene;
    TBarForm f(scene.manager.get());
    TacTitleBarItem* item = f.Add(bsButton, tbaLeft, 40);
    f.Repaint();
    RECT w{};
    GetWindowRect(f.Wnd(), &w);
    // The item's middle in screen coordinates, away from the edges of the button's picture.
    const POINT centre{w.left + (item->Rect.left + item->Rect.right) / 2, w.top + (item->Rect.top + item->Rect.bottom) / 2};
    // The state is set by hand and the pointer put in the screen's corner, so that real mouse
    // movement over the item doesn't interfere with the fade.
    item->FState = 1;
    SetCursorPos(0, 0);
    StartTitleItemAnimation(item, 5, true, nullptr);
    auto* fade = dynamic_cast<TacItemAnimation*>(item->Timer);
    ASSERT_NE(fade, nullptr);
    // Ten minutes, so that no tick of the timer itself comes between the steps.
    fade->SetInterval(600000);   // the test steps it
    ASSERT_NE(fade->AForm, nullptr);
    // The first frame (alpha 51) is shown as the window appears; the screen
    // shows the steps after it.
    EXPECT_EQ(fade->CurrentLevel, 2);
    std::vector<int> alphas;
    for (int i = 0; i < 4; ++i) {
        fade->OnAnimTimer();
        // The top byte of the pixel is its alpha.
        alphas.push_back(static_cast<int>(ScreenPixel(centre.x, centre.y) >> 24));
    }
    const std::vector<int> want{102, 153, 204, 255};
    ASSERT_EQ(alphas.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(alphas[i], want[i], 1) << "frame " << i;
    const DWORD hot = ScreenPixel(centre.x, centre.y);
    // At full alpha the colour itself can be compared: red is in bits 16 to 23, blue in the lowest
    // byte.
    EXPECT_NEAR(static_cast<int>((hot >> 16) & 0xFF), 0x30, 2) << std::hex << hot << ": the button section's hot colour";
    EXPECT_NEAR(static_cast<int>(hot & 0xFF), 0xB0, 2);
    // Fading out to nothing: the window goes.
    item->FState = 0;
    // The test goes on stepping the same object, so it relies on the second start taking up the
    // item's existing timer.
    StartTitleItemAnimation(item, 5, false, nullptr);
    // The count bounds the loop in case the window does not go; a fade of 5 steps needs fewer than
    // 10 ticks.
    for (int i = 0; i < 10 && fade->AForm; ++i)
        fade->OnAnimTimer();
    // The fade object stays with the item when its window goes, so its fields can still be read.
    EXPECT_EQ(fade->AForm, nullptr);
    EXPECT_EQ(fade->CurrentState, -1);
}

// When the state changes in mid-fade, the running fade turns round at its present level; it
// neither jumps to the end nor starts over. Its window and bitmap go when it reaches the bottom.
TEST(TitleBarComponent, ChangeStateTurnsARunningFadeBack)
{
    TCaptionScene scene;
    TBarForm f(scene.manager.get());
    TacTitleBarItem* item = f.Add(bsButton, tbaLeft, 40);
    f.Repaint();
    item->FState = 1;
    SetCursorPos(0, 0);
    StartTitleItemAnimation(item, 4, true, nullptr);
    auto* fade = dynamic_cast<TacItemAnimation*>(item->Timer);
    ASSERT_NE(fade, nullptr);
    fade->SetInterval(600000);   // the test steps it
    fade->OnAnimTimer();         // level 3 of 4
    ASSERT_NE(fade->NewBmp, nullptr);
    // Stopped first, so that a running timer afterwards can only be the work of ChangeState.
    fade->SetEnabled(false);
    fade->ChangeState(0, false);
    EXPECT_FALSE(fade->ToShow);
    EXPECT_TRUE(fade->GetEnabled()) << "the timer runs again";
    // Back down from where it was.
    std::vector<int> levels;
    for (int i = 0; i < 10 && fade->AForm; ++i) {
        // Noted before each tick: the fade stands at 3, then 2, 1 and 0, and the tick at 0 removes
        // the window and ends the loop. Four entries are expected for that reason.
        levels.push_back(fade->CurrentLevel);
        fade->OnAnimTimer();
    }
    EXPECT_EQ(levels, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(fade->AForm, nullptr);
    EXPECT_EQ(fade->NewBmp, nullptr);
    EXPECT_EQ(fade->CurrentState, -1);
    EXPECT_FALSE(fade->GetEnabled());
}

// ---------------------------------------------------------------------------
// Font data: every setter that changes something has the form repaint its
// caption; what the settings do to the item's text; the glow mask kept.
namespace {

// A pixel of the item's rectangle in the form image that passes Test.
template <class Test>
bool AnyPixel(TBarForm& F, const TRect& R, Test test)
{
    // The search runs over the provider's cached image and not the screen, so other windows in
    // front of the form don't matter.
    TBitmap* cache = F.provider->FCommonData->FCacheBmp;
    if (!cache)
        return false;
    HDC dc = cache->GetCanvas()->GetHandle();
    for (int y = R.top; y < R.bottom; ++y)
        for (int x = R.left; x < R.right; ++x)
            if (test(GetPixel(dc, x, y)))
                return true;
    return false;
}

// Text and glow are smoothed into the background, so no exact red can be expected. Red has to lead
// both other channels by more than 0x30: 0xFF, 0x80, 0x80 passes, the grey 0x80, 0x80, 0x80 does
// not.
bool Reddish(COLORREF C)
{
    return GetRValue(C) > 0x70 && GetRValue(C) > GetGValue(C) + 0x30 && GetRValue(C) > GetBValue(C) + 0x30;
}

// Narrow enough to leave out the skin's own bluish colours: the hot button's blue of 0xB0 is below
// the limit, while a nearly pure 0x20, 0x20, 0xE0 passes.
bool Blue(COLORREF C)
{
    return GetBValue(C) > 0xC0 && GetRValue(C) < 0x40 && GetGValue(C) < 0x40;
}

} // namespace

// Counts the caption-changed commands each setter sends to the form. The flag setters send one
// even when the value stays the same; the glow colour and size send one only for a new value. The
// rows run in order on the same font data, so each starts from what the earlier ones left.
TEST(TitleBarComponent, FontDataSettersRepaintTheCaption)
{
    TCaptionScene scene;
    TBarForm f(scene.manager.get());
    TacTitleBarItem* item = f.Add(bsButton, tbaLeft, 90, 20);
    item->Caption = L"Glow";
    TacFontData* fd = item->FontData;
    ASSERT_EQ(fd->WndHandle(), f.Wnd()) << "the item's font data knows its form";
    struct TRow {
        const char* Name;
        std::function<void()> Set;
        bool Repaints;
    };
    TOwned<TFont> font(New<TFont>());
    font->SetName(L"Tahoma");
    const TRow rows[] = {
        {"UseSysColor kept", [&] { fd->SetBoolProp(0, true); }, true},
        {"UseSysFontName off", [&] { fd->SetBoolProp(1, false); }, true},
        {"UseSysGlowing off", [&] { fd->SetBoolProp(2, false); }, true},
        {"UseSysSize off", [&] { fd->SetBoolProp(3, false); }, true},
        {"UseSysStyle kept", [&] { fd->SetBoolProp(4, true); }, true},
        {"an index past the flags", [&] { fd->SetBoolProp(5, false); }, false},
        {"the same glow colour", [&] { fd->SetGlowColor(0x808080); }, false},
        {"another glow colour", [&] { fd->SetGlowColor(0x0000FF); }, true},
        {"the same glow size", [&] { fd->SetGlowSize(0); }, false},
        {"another glow size", [&] { fd->SetGlowSize(3); }, true},
        {"a font", [&] { fd->SetFont(font.get()); }, true},
    };
    // The caption-changed commands the form's provider hears (library
    // commands go straight to the skin state's procedure).
    int told = 0;
    TsCommonData* data = GetWndSkinData(f.Wnd());
    ASSERT_EQ(data, f.provider->FCommonData);
    // A copy, since the field is about to be replaced and the lambda has to call the old
    // procedure.
    const TWndMethod provider = data->WndProc;
    data->WndProc = [&](TMessage& m) {
        if (m.Msg == SkinCommandMessage && HIWORD(m.WParam) == SKC_TITLE_CHANGED && m.LParam == 1)
            ++told;
        provider(m);
    };
    // A failed ASSERT returns from the test at once. The procedure has to be put back then too, as
    // the lambda uses locals that end with the test.
    const TScopeExit back([&] { data->WndProc = provider; });
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // Cleared for each row, so that exactly one command counts as a repaint and two would
        // fail.
        told = 0;
        row.Set();
        EXPECT_EQ(told, row.Repaints ? 1 : 0);
    }
    // The form's window made again (its border style changed): a setting
    // still reaches the form, through its new window.
    const HWND before = f.Wnd();
    // The form keeps its skin data when its window is replaced, so the counting procedure set
    // above stays in place.
    f.form->SetBorderStyle(bsSingle);
    testing_support::PumpMessages();
    ASSERT_NE(f.Wnd(), before);
    ASSERT_EQ(GetWndSkinData(f.Wnd()), data);
    told = 0;
    fd->SetGlowSize(5);
    EXPECT_EQ(told, 1) << "told through the new window";
    // Flags 1 and 3 were switched off by the rows, 0 was kept on, and an index past the flags
    // reads as false.
    EXPECT_FALSE(fd->GetBoolProp(1));
    EXPECT_FALSE(fd->GetBoolProp(3));
    EXPECT_TRUE(fd->GetBoolProp(0));
    EXPECT_FALSE(fd->GetBoolProp(5));
    EXPECT_EQ(fd->GetFont()->GetName(), L"Tahoma") << "the font is copied";
    // With the source font gone, only a real copy can still give the name.
    font.reset();
    EXPECT_EQ(fd->GetFont()->GetName(), L"Tahoma");
}

// Follows one item through its glow and colour settings by looking for red or blue pixels after
// each repaint. The settings are switched on and off again, so each colour has to vanish as well
// as appear.
TEST(TitleBarComponent, FontDataColoursAndGlowsTheTextInItsGlowMask)
{
    TCaptionScene scene;
    TBarForm f(scene.manager.get());
    TacTitleBarItem* item = f.Add(bsButton, tbaLeft, 90, 22);
    item->Caption = L"WWWW";
    // With a section of its own a resting button keeps its own glow.
    item->SkinSection = L"TB_BTN";
    TacFontData* fd = item->FontData;
    f.Repaint();
    const TRect r = item->Rect;
    // With an empty rectangle the searches that expect no pixel would all pass for nothing.
    ASSERT_GT(r.Width(), 0);
    EXPECT_FALSE(AnyPixel(f, r, Reddish)) << "the section has no glow";
    EXPECT_FALSE(AnyPixel(f, r, Blue));
    EXPECT_EQ(fd->GlowMask, nullptr);

    // The font data's own glow: red, 3 pixels, drawn through its mask.
    fd->SetGlowColor(0x0000FF);
    fd->SetGlowSize(3);
    // While this flag is on, the system's glow is used and the colour and size set above have no
    // effect.
    fd->SetBoolProp(2, false);
    f.Repaint();
    EXPECT_TRUE(AnyPixel(f, r, Reddish)) << "the text glows in the font data's colour";
    ASSERT_NE(fd->GlowMask, nullptr);
    auto* mask = dynamic_cast<TGlowMask*>(fd->GlowMask);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->Text, L"WWWW");
    EXPECT_EQ(mask->GlowSize, 3);
    TBitmap* kept = fd->GlowMask;
    f.Repaint();
    // The same bitmap object means that the mask was not made again for an unchanged text.
    EXPECT_EQ(fd->GlowMask, kept) << "the mask is kept between paints";
    item->SetCaption(L"MMM");
    f.Repaint();
    ASSERT_NE(dynamic_cast<TGlowMask*>(fd->GlowMask), nullptr);
    // The text is compared and not the pointer: a new mask may be given the address of the one
    // just freed.
    EXPECT_EQ(dynamic_cast<TGlowMask*>(fd->GlowMask)->Text, L"MMM") << "a new text glows anew";

    // Back to the system's glow (none in this section), then the font's own colour.
    fd->SetBoolProp(2, true);
    f.Repaint();
    EXPECT_FALSE(AnyPixel(f, r, Reddish));
    fd->GetFont()->SetColor(0xFF0000);   // blue
    fd->SetBoolProp(0, false);
    f.Repaint();
    EXPECT_TRUE(AnyPixel(f, r, Blue)) << "the text in the font data's colour";
    fd->SetBoolProp(0, true);
    f.Repaint();
    EXPECT_FALSE(AnyPixel(f, r, Blue)) << "the section's font colour again";
}

// ---------------------------------------------------------------------------
// Streaming: the title bar and its items, and the provider's title buttons,
// written as a form stream holds them and read back into other forms.
namespace {

// The components a form file names: an image list and a popup menu.
struct TNamed {
    // Plain pointers, as both components are owned by the form passed in and go with it.
    TImageList* icons;
    TPopupMenu* menu;
    explicit TNamed(TForm* Form)
        : icons(New<TImageList>(Form)), menu(New<TPopupMenu>(Form))
    {
        // A stream holds references to components by name. Each form gets the same two names, so a
        // reference written from one form finds its counterpart in the other.
        icons->SetName(L"Icons");
        menu->SetName(L"Menu");
        TMenuItem* entry = New<TMenuItem>(menu);
        entry->SetCaption(L"Entry");
        menu->GetItems()->Add(entry);
    }
};

TOwned<TMemoryStream> Written(TsTitleBar* Bar)
{
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    Bar->WriteComponent(stream.get());
    // Back to the start, so that the caller can read at once.
    stream->SetPosition(0);
    return stream;
}

TOwned<TMemoryStream> Cut(TMemoryStream* Whole, Int64 Length)
{
    TOwned<TMemoryStream> part(New<TMemoryStream>());
    // The first Length bytes as a stream of their own. Copied from memory, so the position of the
    // whole stream doesn't move; Length must not be more than its size, and 0 gives an empty
    // stream.
    part->WriteBuffer(Whole->Memory(), Length);
    part->SetPosition(0);
    return part;
}

} // namespace

// Writes a bar with three items, one with its properties set, one left at the defaults and one
// sized from its caption, then reads it into a second form. The checks go on past the values: the
// read items must also be painted by the provider and watch their menu.
TEST(TitleBarStreaming, ItemsComeBackWithEveryStoredProperty)
{
    TCaptionScene scene;
    TBarForm src(scene.manager.get());
    TNamed srcNamed(src.form.get());
    src.bar->SetName(L"Bar");
    src.bar->ItemsMargin = 5;
    src.bar->ItemsSpacing = 2;
    src.bar->RightSpacing = 8;
    src.bar->ShowCaption = true;
    src.bar->SetImages(srcNamed.icons);
    TacTitleBarItem* a = src.bar->GetItems()->Add();
    a->Align = tbaRight;
    a->Alignment = taCenter;
    // Letters outside ASCII show whether the text survives the stream's encoding.
    a->Caption = L"Tab \u00e9t\u00e9";
    a->SetDropdownMenu(srcNamed.menu);
    a->FontData->GetFont()->SetName(L"Tahoma");
    a->FontData->GetFont()->SetHeight(-15);
    a->FontData->GetFont()->SetColor(0x123456);
    a->FontData->GetFont()->SetStyle(TFontStyles{fsBold, fsUnderline});
    a->FontData->GetFont()->SetCharset(RUSSIAN_CHARSET);
    a->FontData->GlowColor = 0x00FF00;
    a->FontData->GlowSize = 3;
    a->FontData->UseSysColor = false;
    a->FontData->UseSysSize = false;
    a->FontData->UseSysStyle = false;
    const TOwned<TBitmap> glyph = Pattern(8, 6);
    a->Glyph->Assign(glyph.get());
    a->Cursor = crHandPoint;
    a->AutoSize = false;
    a->FDown = true;
    a->Enabled = false;
    a->Visible = false;
    a->Hint = L"A hint";
    // The four image indexes all differ, so a value read into the wrong property would show.
    a->DisabledImageIndex = 1;
    a->ImageIndex = 2;
    a->HotImageIndex = 3;
    a->PressedImageIndex = 4;
    a->NumGlyphs = 2;
    a->Spacing = 7;
    a->Height = 21;
    a->Width = 44;
    a->Name = L"First";
    a->ShowHint = true;
    a->SkinSection = L"TB_TAB";
    a->Style = bsTab;
    a->Tag = 9;
    src.bar->GetItems()->Add();   // all defaults
    TacTitleBarItem* automatic = src.bar->GetItems()->Add();
    automatic->Caption = L"Sized when loaded";   // its Width still the default
    const TOwned<TMemoryStream> stream = Written(src.bar);

    TBarForm dst(scene.manager.get());
    TNamed dstNamed(dst.form.get());
    // An item already there shows that reading replaces the collection and does not add to it.
    dst.bar->GetItems()->Add()->Name = L"Old";
    dst.bar->ReadComponent(stream.get());
    EXPECT_EQ(dst.bar->GetName(), L"Bar");
    EXPECT_EQ(dst.bar->ItemsMargin, 5);
    EXPECT_EQ(dst.bar->ItemsSpacing, 2);
    EXPECT_EQ(dst.bar->RightSpacing, 8);
    EXPECT_TRUE(dst.bar->ShowCaption);
    EXPECT_EQ(dst.bar->Images, dstNamed.icons) << "named components are the reading form's";
    ASSERT_EQ(dst.bar->GetItems()->Count(), 3) << "the old item is replaced";
    const TacTitleBarItem* b = dst.bar->GetItems()->Items(0);
    EXPECT_EQ(b->Align, tbaRight);
    EXPECT_EQ(b->Alignment, taCenter);
    EXPECT_EQ(b->Caption, L"Tab \u00e9t\u00e9");
    EXPECT_EQ(b->DropdownMenu, dstNamed.menu);
    EXPECT_EQ(b->FontData->GetFont()->GetName(), L"Tahoma");
    EXPECT_EQ(b->FontData->GetFont()->GetHeight(), -15);
    EXPECT_EQ(b->FontData->GetFont()->GetColor(), 0x123456);
    const TFontStyles style = b->FontData->GetFont()->GetStyle();
    EXPECT_TRUE(style.Contains(fsBold) && style.Contains(fsUnderline) && !style.Contains(fsItalic));
    EXPECT_EQ(b->FontData->GetFont()->GetCharset(), RUSSIAN_CHARSET);
    EXPECT_EQ(b->FontData->GlowColor, 0x00FF00);
    EXPECT_EQ(b->FontData->GlowSize, 3);
    EXPECT_FALSE(b->FontData->UseSysColor);
    EXPECT_TRUE(b->FontData->UseSysFontName);
    EXPECT_TRUE(b->FontData->UseSysGlowing);
    EXPECT_FALSE(b->FontData->UseSysSize);
    EXPECT_FALSE(b->FontData->UseSysStyle);
    // The font data has to know the window of the form it was read into, or its setters would
    // repaint the wrong form.
    EXPECT_EQ(b->FontData->WndHandle(), dst.Wnd());
    EXPECT_TRUE(SamePixels(b->Glyph, glyph.get()));
    EXPECT_EQ(b->Cursor, crHandPoint);
    EXPECT_FALSE(b->AutoSize);
    // Only the down flag was written; the state of 2 follows from it.
    EXPECT_TRUE(b->GetDown());
    EXPECT_EQ(b->GetState(), 2);
    EXPECT_FALSE(b->Enabled);
    EXPECT_FALSE(b->Visible);
    EXPECT_EQ(b->Hint, L"A hint");
    EXPECT_EQ(b->DisabledImageIndex, 1);
    EXPECT_EQ(b->ImageIndex, 2);
    EXPECT_EQ(b->HotImageIndex, 3);
    EXPECT_EQ(b->PressedImageIndex, 4);
    EXPECT_EQ(b->NumGlyphs, 2);
    EXPECT_EQ(b->Spacing, 7);
    EXPECT_EQ(b->Height, 21);
    EXPECT_EQ(b->Width, 44);
    EXPECT_EQ(b->Name, L"First");
    EXPECT_TRUE(b->ShowHint);
    EXPECT_EQ(b->SkinSection, L"TB_TAB");
    EXPECT_EQ(b->Style, bsTab);
    EXPECT_EQ(b->Tag, 9);

    const TacTitleBarItem* d = dst.bar->GetItems()->Items(1);
    // An item that was given no name carries its class name.
    EXPECT_EQ(d->Name, L"TacTitleBarItem");
    EXPECT_EQ(d->Style, bsButton);
    EXPECT_EQ(d->Align, tbaLeft);
    EXPECT_TRUE(d->Enabled && d->Visible && d->AutoSize);
    EXPECT_EQ(d->ImageIndex, -1);
    EXPECT_EQ(d->Spacing, 4);
    EXPECT_TRUE(d->FontData->UseSysColor && d->FontData->UseSysGlowing);
    EXPECT_EQ(d->FontData->GlowColor, 0x808080);
    EXPECT_TRUE(d->Glyph->GetEmpty());
    EXPECT_EQ(d->DropdownMenu, nullptr);

    // Loaded sized the automatic item from its caption.
    TacTitleBarItem* sized = dst.bar->GetItems()->Items(2);
    // 22 is the default width, so any other value shows that the item was sized.
    EXPECT_NE(sized->Width, 22);
    const Integer width = sized->Width;
    // Sizing it once more changes nothing, so the width from loading was already the calculated
    // one.
    sized->UpdateSize(false);
    EXPECT_EQ(sized->Width, width);

    // The provider takes the read items: skin data, its painter and a place
    // in the caption.
    dst.Repaint();
    const TacTitleBarItem* shown = dst.bar->GetItems()->Items(1);
    ASSERT_NE(shown->Data, nullptr);
    EXPECT_TRUE(shown->OnInternalDraw);
    ASSERT_GT(shown->Rect.Width(), 0);

    // The streamed menu is watched: when it goes, the item forgets it.
    dstNamed.menu->Free();
    EXPECT_EQ(dst.bar->GetItems()->Items(0)->DropdownMenu, nullptr);
}

// Reading is all or nothing: an image that ends early or holds a bad value raises EReadError and
// leaves the bar with the items and settings it had. The same target bar takes every bad image in
// turn, so anything left behind by one would be noticed.
TEST(TitleBarStreaming, ABadImageLeavesTheBarAsItWas)
{
    TCaptionScene scene;
    TBarForm src(scene.manager.get());
    TacTitleBarItem* a = src.bar->GetItems()->Add();
    a->Caption = L"One";
    a->Align = tbaRight;
    const TOwned<TBitmap> glyph = Pattern(4, 4);
    a->Glyph->Assign(glyph.get());
    src.bar->GetItems()->Add()->Name = L"Two";
    src.bar->RightSpacing = 6;
    const TOwned<TMemoryStream> whole = Written(src.bar);

    TBarForm dst(scene.manager.get());
    dst.bar->GetItems()->Add()->Name = L"Old";
    auto unchanged = [&] {
        // RightSpacing is checked too: the image holds 6, so a bar that took its own properties
        // before an item failed would no longer have 0.
        return dst.bar->GetItems()->Count() == 1 && dst.bar->GetItems()->Items(0)->Name == L"Old" &&
               dst.bar->RightSpacing == 0;
    };
    // Cut anywhere.
    for (Int64 length = 0; length < whole->GetSize(); ++length) {
        const TOwned<TMemoryStream> part = Cut(whole.get(), length);
        EXPECT_THROW(dst.bar->ReadComponent(part.get()), EReadError) << "cut at " << length;
        // An ASSERT, since after one changed bar the later cuts would prove nothing.
        ASSERT_TRUE(unchanged()) << "cut at " << length;
    }
    // A value the property does not know, a glyph whose length lies.
    auto patched = [&](const std::string& From, const std::string& To) {
        std::string bytes(static_cast<const char*>(whole->Memory()), static_cast<size_t>(whole->GetSize()));
        const size_t at = bytes.find(From);
        EXPECT_NE(at, std::string::npos) << From;
        if (at != std::string::npos)
            bytes.replace(at, From.size(), To);
        TOwned<TMemoryStream> s(New<TMemoryStream>());
        s->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
        s->SetPosition(0);
        return s;
    };
    {
        // Both words have 8 letters, so the length stored before the text stays right and only the
        // value itself is unknown.
        const TOwned<TMemoryStream> s = patched("tbaRight", "tbaRigh!");
        EXPECT_THROW(dst.bar->ReadComponent(s.get()), EReadError);
        EXPECT_TRUE(unchanged());
    }
    {
        // The bitmap file's length inside the binary value, one too many.
        std::string bytes(static_cast<const char*>(whole->Memory()), static_cast<size_t>(whole->GetSize()));
        const size_t data = bytes.find("Glyph.Data");
        ASSERT_NE(data, std::string::npos);
        const size_t inner = data + 10 + 1 + 4;   // the name, the value type, the binary length
        // "Glyph.Data" has 10 letters, and 1 byte of type and 4 of length follow, so the inner
        // length starts 15 bytes on. Its lowest byte comes first, so raising that byte adds one.
        ++bytes[inner];
        TOwned<TMemoryStream> s(New<TMemoryStream>());
        s->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
        s->SetPosition(0);
        EXPECT_THROW(dst.bar->ReadComponent(s.get()), EReadError);
        EXPECT_TRUE(unchanged());
    }
    // The whole image reads.
    dst.bar->ReadComponent(whole.get());
    ASSERT_EQ(dst.bar->GetItems()->Count(), 2);
    EXPECT_EQ(dst.bar->GetItems()->Items(0)->Caption, L"One");
    EXPECT_EQ(dst.bar->GetItems()->Items(1)->Name, L"Two");
}

// The same two promises for the provider's title buttons, which go through a TWriter and a TReader
// directly and not through a component: all properties return, and an image cut short leaves the
// old button alone.
TEST(TitleButtonStreaming, ButtonsComeBackAndABadValueChangesNothing)
{
    TCaptionScene scene;
    TBarForm src(scene.manager.get());
    auto* buttons = dynamic_cast<TsTitleButtons*>(src.provider->FTitleButtons);
    ASSERT_NE(buttons, nullptr);
    TsTitleButton* a = buttons->Add();
    a->Enabled = false;
    const TOwned<TBitmap> glyph = Pattern(10, 8);
    a->Glyph->Assign(glyph.get());
    a->Hint = L"Help me";
    a->Name = L"HelpButton";
    a->UseSkinData = false;
    a->Visible = false;
    buttons->Add();
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    {
        // The block ends the writer before the stream's size and bytes are used below.
        TWriter w(stream.get());
        buttons->WriteItems(w);
    }

    TBarForm dst(scene.manager.get());
    auto* read = dynamic_cast<TsTitleButtons*>(dst.provider->FTitleButtons);
    read->Add()->Name = L"Old";
    for (Int64 length = 0; length < stream->GetSize(); ++length) {
        const TOwned<TMemoryStream> part = Cut(stream.get(), length);
        TReader r(part.get());
        EXPECT_THROW(read->ReadItems(r), EReadError) << "cut at " << length;
        ASSERT_EQ(read->Count(), 1);
        ASSERT_EQ(read->Items(0)->Name, L"Old");
    }
    // Writing left the position at the end, and the cuts did not move it.
    stream->SetPosition(0);
    {
        TReader r(stream.get());
        read->ReadItems(r);
    }
    ASSERT_EQ(read->Count(), 2);
    const TsTitleButton* b = read->Items(0);
    EXPECT_FALSE(b->Enabled);
    EXPECT_TRUE(SamePixels(b->Glyph, glyph.get()));
    EXPECT_EQ(b->Hint, L"Help me");
    EXPECT_EQ(b->Name, L"HelpButton");
    EXPECT_FALSE(b->UseSkinData);
    EXPECT_FALSE(b->Visible);
    // The owner is not taken from the source: a read button belongs to the provider that read it.
    EXPECT_EQ(b->FOwner, dst.provider);
    const TsTitleButton* d = read->Items(1);
    EXPECT_TRUE(d->Enabled && d->UseSkinData && d->Visible);
    EXPECT_EQ(d->Name, L"TsTitleButton");
    EXPECT_TRUE(d->Glyph->GetEmpty());
    EXPECT_EQ(d->FOwner, dst.provider);
}

// A file written before the font's values had one filer shared with the
// hints: it reads with the item's font whole, charset included, and the
// font's values are written back to the byte (the item itself is sized from
// its caption when loaded, so its size is written anew).
TEST(TitleBarStreaming, AnEarlierFormFileReadsAndWritesBackToTheByte)
{
    const std::wstring path =
        testing_support::SourceDir() + L"\\tests\\fixtures\\skin\\fonts\\titlebar-font.stream";
    const std::string earlier = testing_support::FileBytes(path);
    ASSERT_FALSE(earlier.empty());
    TCaptionScene scene;
    TBarForm dst(scene.manager.get());
    {
        // The block closes the file as soon as the bar is read.
        TOwned<TFileStream> in(New<TFileStream>(path, fmOpenRead));
        dst.bar->ReadComponent(in.get());
    }
    EXPECT_EQ(dst.bar->GetName(), L"Bar");
    ASSERT_EQ(dst.bar->GetItems()->Count(), 1);
    const TacTitleBarItem* item = dst.bar->GetItems()->Items(0);
    EXPECT_EQ(item->Caption, L"Item");
    const TFont* font = item->FontData->GetFont();
    EXPECT_EQ(font->GetName(), L"Tahoma");
    EXPECT_EQ(font->GetHeight(), -15);
    EXPECT_EQ(font->GetColor(), 0x123456);
    EXPECT_TRUE(font->GetStyle().Contains(fsItalic) && font->GetStyle().Contains(fsStrikeOut));
    EXPECT_FALSE(font->GetStyle().Contains(fsBold) || font->GetStyle().Contains(fsUnderline));
    EXPECT_EQ(font->GetCharset(), EASTEUROPE_CHARSET);
    EXPECT_FALSE(item->FontData->UseSysFontName);

    testing_support::TempDir dir;
    {
        // The new file has to be closed before its bytes are read back for the comparison.
        TOwned<TFileStream> out(New<TFileStream>(dir.File(L"again.stream"), fmCreate));
        dst.bar->WriteComponent(out.get());
    }
    const std::string again = testing_support::FileBytes(dir.File(L"again.stream"));
    // Cuts out the bytes from the first font value up to the flag that follows the font. If either
    // name is missing the result is empty, which is why the earlier file's part is first checked
    // not to be empty: two empty parts would compare equal.
    auto fontValues = [](const std::string& Bytes) {
        const std::size_t from = Bytes.find("FontData.Font."), to = Bytes.find("FontData.UseSysFontName");
        return from == std::string::npos || to == std::string::npos ? std::string() : Bytes.substr(from, to - from);
    };
    ASSERT_FALSE(fontValues(earlier).empty());
    EXPECT_EQ(fontValues(again), fontValues(earlier));
    // What stands before the font has to match as well; the rest of the item, its size among it,
    // is left out of the comparison.
    EXPECT_EQ(again.substr(0, again.find("FontData.Font.")), earlier.substr(0, earlier.find("FontData.Font.")));
}
