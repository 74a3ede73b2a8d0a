// Title-bar items in a skinned caption with the "Caption" test skin: the
// stretch the provider gives the bar, where each item sits by alignment and
// style, what WM_NCHITTEST answers over them, how each style paints (and a
// disabled one dimmed halfway), hover, press, release and right clicks
// through real messages, WM_SETCURSOR over a hot item, hints, and who lets
// go of whom when the provider or the title bar goes first.
#include "SkinnedForms.h"
#include "StdCtrls.h"
#include "acTitleBar.h"
#include "sConst.h"
#include "sGraphUtils.h"
#include "sSkinProvider.h"
#include "sSystemMenu.h"
#include "sTitleButtons.h"
#include <vector>

using namespace skinned_controls;
using namespace skinned_forms;

namespace {

// Section colours of the test skin (state 0, 1, 2).
const COLORREF ButtonColors[3] = {RGB(0x20, 0xA0, 0xA0), RGB(0x30, 0xB0, 0xB0), RGB(0x40, 0xC0, 0xC0)};
// The state is the index: 0 at rest, 1 hot, 2 pressed. No two of the nine colours are alike, so a
// pixel painted from the wrong section or in the wrong state fails an exact comparison.
const COLORREF MenuColors[3] = {RGB(0xA0, 0x20, 0xA0), RGB(0xB0, 0x30, 0xB0), RGB(0xC0, 0x40, 0xC0)};
const COLORREF TabColors[3] = {RGB(0xA0, 0xA0, 0x20), RGB(0xB0, 0xB0, 0x30), RGB(0xC0, 0xC0, 0x40)};

// Compares channel by channel, since a difference of whole COLORREF values would weigh blue far
// above red. With a tolerance of 2, 0x20 against 0x22 passes and 0x20 against 0x23 fails. It
// serves blended and on-screen pixels, where rounding may move a channel by a step or so.
bool Near(COLORREF A, COLORREF B, int Tolerance)
{
    return std::abs(GetRValue(A) - GetRValue(B)) <= Tolerance && std::abs(GetGValue(A) - GetGValue(B)) <= Tolerance &&
           std::abs(GetBValue(A) - GetBValue(B)) <= Tolerance;
}

} // namespace

// ---------------------------------------------------------------------------
TEST(TitleBarItems, TheBarTakesTheCaptionBetweenIconAndButtons)
{
    // Declared before the form in each test: locals are destroyed in reverse order, so the form
    // and its provider go while the skin manager they were given still exists.
    TCaptionScene scene;
    TBarForm f(scene.manager.get());
    TsSkinProvider* p = f.provider;
    ASSERT_EQ(p->FTitleBar, f.bar) << "a title bar made before the provider is attached";
    TacTitleBarItem* left1 = f.Add(bsButton, tbaLeft, 30);
    // The last argument is the height. Where it is left out, the rectangles expected below come
    // out 18 high, from vc - 9 to vc + 9.
    TacTitleBarItem* left2 = f.Add(bsInfo, tbaLeft, 20, 14);
    TacTitleBarItem* right = f.Add(bsButton, tbaRight, 24);
    TacTitleBarItem* centre = f.Add(bsButton, tbaCenter, 40);
    // The two centred alignments are laid out differently: tbaCenter goes by the caption as a
    // whole, tbaCenterInSpace by what the left and right items leave free. Their widths are added
    // up apart, as 40 and 10.
    TacTitleBarItem* space = f.Add(bsButton, tbaCenterInSpace, 10);
    TacTitleBarItem* menu = f.Add(bsMenu, tbaLeft, 26, 40);
    TacTitleBarItem* tab = f.Add(bsTab, tbaRight, 30, 16);
    TacTitleBarItem* hidden = f.Add(bsButton, tbaLeft, 50);
    // Hidden but still in the collection: had its 50 pixels been counted, FLeftWidth would be 126
    // instead of 76.
    hidden->Visible = false;
    f.bar->RightSpacing = 5;
    f.Repaint();

    const TsSkinManager& m = *scene.manager;
    // The gap between caption buttons takes part only with big buttons; otherwise the bar ends a
    // plain 6 pixels before the minimize button.
    const int spacing = p->BigButtons ? m.CommonSkinData.BISpacing : 0;
    const TRect& bar = f.bar->FBarRect;
    ASSERT_TRUE(p->IconVisible());
    EXPECT_EQ(bar.left, p->FIconRect.right + 6) << "6 more after the icon when items sit left";
    EXPECT_EQ(bar.right, p->ButtonMin.cpRect.left - spacing - 6);
    EXPECT_EQ(bar.top, p->TitleButtonsTop());
    EXPECT_EQ(bar.bottom, p->FHeaderHeight);
    EXPECT_EQ(f.bar->FBarVCenter, p->VCenter);
    const int b = GetWndBorderWidth(f.Wnd(), nullptr, true);
    // The right limit of the whole caption, measured without regard to the buttons. The border has
    // a floor of 4: a border of 2 takes off 4, one of 8 takes off 8.
    EXPECT_EQ(f.bar->FFullRight, p->CaptionWidth() - m.CommonSkinData.BIRightMargin - std::max(4, b));

    // Widths by alignment; the hidden one counts nowhere.
    EXPECT_EQ(f.bar->FLeftWidth, 30 + 20 + 26);
    // RightSpacing is part of the right-hand width, so the right items start at bar.right - 59 and
    // the last one ends 5 pixels short of the bar.
    EXPECT_EQ(f.bar->FRightWidth, 5 + 24 + 30);
    EXPECT_EQ(f.bar->FCenterWidth, 40);
    EXPECT_EQ(f.bar->FCenterWidthS, 10);

    const int vc = f.bar->FBarVCenter;
    // Side items follow each other in the order they were added: on the left at offsets 0, 30 and
    // 50, ending at 76; on the right from -59 to -35 and from -35 to -5. With bar.left 30 and
    // FFullRight 390, tbaCenter starts at 30 + (390 - 30 - 40) / 2 = 190. With a bar 300 wide,
    // tbaCenterInSpace starts 76 + (300 - 59 - 76 - 10) / 2 = 153 pixels into the bar.
    const struct {
        const char* Name;
        TacTitleBarItem* Item;
        TRect Expected;
    } rows[] = {
        {"left button", left1, TRect(bar.left, vc - 9, bar.left + 30, vc - 9 + 18)},
        {"left info", left2, TRect(bar.left + 30, vc - 7, bar.left + 50, vc - 7 + 14)},
        {"left menu at the bar top", menu, TRect(bar.left + 50, bar.top, bar.left + 76, bar.top + 40)},
        {"right button", right, TRect(bar.right - 59, vc - 9, bar.right - 35, vc - 9 + 18)},
        {"right tab on the bar bottom", tab, TRect(bar.right - 35, bar.bottom - 16, bar.right - 5, bar.bottom)},
        {"centred in the caption", centre,
         TRect(bar.left + (f.bar->FFullRight - bar.left - 40) / 2, vc - 9,
               bar.left + (f.bar->FFullRight - bar.left - 40) / 2 + 40, vc - 9 + 18)},
        {"centred in the space", space,
         TRect(bar.left + 76 + (bar.Width() - 59 - 76 - 10) / 2, vc - 9, bar.left + 76 + (bar.Width() - 59 - 76 - 10) / 2 + 10,
               vc - 9 + 18)},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.Item->Rect, row.Expected) << row.Name;
}

// With no caption button to stop at, the right end of the bar comes from FFullRight, less the same
// 6 pixels that are otherwise kept before the buttons.
TEST(TitleBarItems, AFormWithoutSystemMenuLetsTheBarReachTheRightEdge)
{
    TCaptionScene scene;
    TBarForm f(scene.manager.get());
    // An empty set: no system menu and no minimize, maximize or close button, which is why the
    // close button's rectangle is expected to be empty.
    f.form->SetBorderIcons(TBorderIcons());
    f.provider->PrepareForm();
    f.Add(bsButton, tbaRight, 20);
    f.Repaint();
    EXPECT_TRUE(f.provider->ButtonClose.cpRect.IsEmpty());
    EXPECT_EQ(f.bar->FBarRect.right, f.bar->FFullRight - 6);
}

// Items answer 2000 plus their index in the collection, but only when they can be clicked.
// Spacers, infos and disabled items answer HTCAPTION, so the form can still be dragged by them.
TEST(TitleBarItems, HitCodesByStyleStateAndVisibility)
{
    TCaptionScene scene;
    TBarForm f(scene.manager.get());
    TacTitleBarItem* button = f.Add(bsButton, tbaLeft, 30);
    TacTitleBarItem* spacer = f.Add(bsSpacing, tbaLeft, 20);
    TacTitleBarItem* info = f.Add(bsInfo, tbaLeft, 20);
    TacTitleBarItem* disabled = f.Add(bsButton, tbaLeft, 20);
    TacTitleBarItem* tabUp = f.Add(bsTab, tbaLeft, 30);
    TacTitleBarItem* tabDown = f.Add(bsTab, tbaLeft, 30);
    TacTitleBarItem* menu = f.Add(bsMenu, tbaRight, 30);
    disabled->Enabled = false;
    tabDown->SetDown(true);
    f.Repaint();
    // Indexes follow the order of adding: button 0, spacer 1, info 2, disabled 3, tabUp 4, tabDown
    // 5, menu 6. Hence 2004 for the tab that is up and 2006 for the menu, although the menu sits
    // on the other side of the bar.
    const struct {
        const char* Name;
        TacTitleBarItem* Item;
        int Message;   // the window's answer
        int Own;       // the provider's own hit test
    } rows[] = {
        {"button", button, 2000, 2000},
        {"spacer", spacer, HTCAPTION, HTCAPTION},
        {"info", info, HTCAPTION, HTCAPTION},
        {"disabled", disabled, HTCAPTION, HTCAPTION},
        {"tab up", tabUp, 2004, 2004},
        // A tab that is down is no element: the system answers for the caption.
        {"tab down", tabDown, HTCAPTION, HTCLIENT},
        {"menu", menu, 2006, 2006},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(f.HitAt(row.Item->Rect), row.Message) << row.Name;
        // The provider is also asked directly, in screen coordinates, because the two answers may
        // differ: for the tab that is down it returns HTCLIENT, while the window as a whole
        // answers HTCAPTION.
        const POINT s = f.Screen(row.Item->Rect);
        EXPECT_EQ(f.provider->HitTest(TPoint(s.x, s.y)), row.Own) << row.Name;
    }
    // Numbered by the collection: a hidden item before them shifts no rectangle but the codes.
    TacTitleBarItem* later = f.Add(bsButton, tbaRight, 20);
    button->Visible = false;
    f.Repaint();
    // The new item has index 7, and the hidden button keeps index 0. Counting visible items only
    // would give 2006 here.
    EXPECT_EQ(f.HitAt(later->Rect), 2007);
}

// Reads one pixel of each item after a repaint and compares it exactly with the section colour of
// that state, so the items carry no caption that could cover the colour.
TEST(TitleBarItems, EachStylePaintsItsSectionInItsState)
{
    TCaptionScene scene;
    TBarForm f(scene.manager.get());
    TacTitleBarItem* button = f.Add(bsButton, tbaLeft, 30, 20);
    TacTitleBarItem* menu = f.Add(bsMenu, tbaLeft, 30, 20);
    TacTitleBarItem* tab = f.Add(bsTab, tbaLeft, 30, 16);
    TacTitleBarItem* spacer = f.Add(bsSpacing, tbaLeft, 20, 20);
    f.Repaint();
    // The spacer's own place serves as the sample of the bare title band, since this style draws
    // no section.
    const COLORREF background = f.Pixel(spacer->Rect);
    EXPECT_EQ(f.Pixel(button->Rect), ButtonColors[0]);
    EXPECT_EQ(f.Pixel(menu->Rect), MenuColors[0]);
    EXPECT_EQ(f.Pixel(tab->Rect), TabColors[0]);
    EXPECT_NE(background, ButtonColors[0]) << "a spacer paints nothing";
    // The state is written straight into FState, with no mouse message, so the repaint alone has
    // to bring the new picture into the image.
    for (int state : {1, 2}) {
        for (TacTitleBarItem* item : {button, menu, tab})
            item->FState = state;
        f.Repaint();
        EXPECT_EQ(f.Pixel(button->Rect), ButtonColors[state]) << state;
        EXPECT_EQ(f.Pixel(menu->Rect), MenuColors[state]) << state;
        EXPECT_EQ(f.Pixel(tab->Rect), TabColors[state]) << state;
    }
    // A tab that is not down sits one pixel lower, a down one fills its rectangle.
    for (TacTitleBarItem* item : {button, menu, tab})
        item->FState = 0;
    f.Repaint();
    // Read from the provider's cached caption image. Item rectangles are used on it as they are,
    // without any offset.
    TBitmap* cache = f.provider->FCommonData->FCacheBmp;
    const int x = (tab->Rect.left + tab->Rect.right) / 2;
    // Looks just below the top edge, because the middle of the tab is filled in both positions and
    // could not tell them apart.
    EXPECT_NE(GetPixel(cache->GetCanvas()->GetHandle(), x, tab->Rect.top + 1), TabColors[0]);
    tab->SetDown(true);
    f.Repaint();
    // FState was set back to 0 above, so it is being down that brings the colour of state 2.
    EXPECT_EQ(GetPixel(cache->GetCanvas()->GetHandle(), x, tab->Rect.top + 1), TabColors[2]);
}

// The blend is checked against two measured pixels, the item fully drawn and the bare band in the
// same place, so the test does not depend on which title colour the form has at that moment.
TEST(TitleBarItems, ADisabledItemIsHalfwayBetweenItsBackgroundAndItself)
{
    TCaptionScene scene;
    TBarForm f(scene.manager.get());
    TacTitleBarItem* item = f.Add(bsButton, tbaLeft, 30, 20);
    f.Repaint();
    // A copy, not a reference: the same spot must be read in all the repaints below, even if one
    // of them lays the item out anew.
    const TRect place = item->Rect;
    const COLORREF drawn = f.Pixel(place);
    // A spacer in its place paints nothing: the title band shows.
    item->Style = bsSpacing;
    f.Repaint();
    const COLORREF background = f.Pixel(place);
    // If the two were equal, half of one and half of the other would be the same colour again, and
    // a missing blend would go unnoticed.
    ASSERT_NE(background, drawn);
    item->Style = bsButton;
    item->Enabled = false;
    f.Repaint();
    // The plain mean of each channel: 0x20 drawn over 0x60 gives 0x40. Integer division drops a
    // half, one reason for the tolerance of 2 in the comparison.
    const COLORREF half = RGB((GetRValue(drawn) + GetRValue(background)) / 2,
                              (GetGValue(drawn) + GetGValue(background)) / 2,
                              (GetBValue(drawn) + GetBValue(background)) / 2);
    EXPECT_TRUE(Near(f.Pixel(place), half, 2)) << std::hex << f.Pixel(place) << " " << half;
    // The same for an enabled item on a disabled form.
    item->Enabled = true;
    // The item itself is enabled here, so the dimming has to come from the form's state.
    f.form->SetEnabled(false);
    f.Repaint();
    EXPECT_TRUE(Near(f.Pixel(place), half, 2)) << std::hex << f.Pixel(place) << " " << half;
    f.form->SetEnabled(true);
}

// Walks one item through a whole mouse visit in a fixed order: hover, fade in, cursor, left press
// and release, leaving for the neighbour, then a right press and release. The steps build on each
// other, and the event list is compared once at the end, so a step added in between also changes
// that list.
TEST(TitleBarItems, HoverPressReleaseAndRightClicksByMessages)
{
    TCaptionScene scene;
    TBarForm f(scene.manager.get());
    TacTitleBarItem* item = f.Add(bsButton, tbaLeft, 30, 20);
    TacTitleBarItem* other = f.Add(bsButton, tbaLeft, 30, 20);
    item->Cursor = crHandPoint;
    std::vector<std::string> events;
    item->OnMouseEnter = [&](TObject*) { events.push_back("enter"); };
    item->OnMouseLeave = [&](TObject*) { events.push_back("leave"); };
    item->OnClick = [&](TObject*) { events.push_back("click"); };
    item->OnMouseDown = [&](TObject*, TMouseButton B, TShiftState, int, int) {
        events.push_back(B == mbRight ? "rdown" : "down");
    };
    item->OnMouseUp = [&](TObject*, TMouseButton B, TShiftState, int, int) {
        events.push_back(B == mbRight ? "rup" : "up");
    };
    // The real cursor goes where the messages below say the mouse is: the
    // system's own leave tracking and the fade's tick read the real cursor,
    // and one away from the item would end the hover between two steps.
    f.Repaint();
    const auto cursorTo = [&](TacTitleBarItem* Item) {
        const POINT c = f.Screen(Item->Rect);
        SetCursorPos(c.x, c.y);
    };
    cursorTo(item);
    TsSkinProvider* p = f.provider;

    // wParam says only HTCAPTION, yet the current hit becomes 2000: the provider finds the hot
    // item from the position in lParam, not from the code it is given.
    SendMessageW(f.Wnd(), WM_NCMOUSEMOVE, HTCAPTION, f.At(item->Rect));
    EXPECT_EQ(p->CurrentHT, 2000);
    EXPECT_EQ(item->GetState(), 1);
    // It fades in over itself, to full in its steps.
    auto* fade = dynamic_cast<TacItemAnimation*>(item->Timer);
    ASSERT_NE(fade, nullptr);
    ASSERT_NE(fade->AForm, nullptr);
    EXPECT_TRUE(IsWindowVisible(fade->AForm->GetHandle()));
    // Its steps up to the last, then the full picture (the tick that shows
    // it also watches the real cursor, which these messages do not move);
    // the test steps it, its window timer kept quiet.
    fade->SetInterval(600000);
    // Stepped by hand, so the result does not hang on timer speed. The bound of 30 ends the loop
    // even if the level stops rising.
    for (int i = 0; i < 30 && fade->CurrentLevel < fade->MaxIterations; ++i)
        fade->OnAnimTimer();
    // 255 is full opacity. At any lower value the pixel read below would be a mix with the item at
    // rest beneath it.
    fade->UpdateForm(255);
    testing_support::PumpMessages();
    {
        const POINT centre = f.Screen(item->Rect);
        // A device context for the whole screen: the hot picture is in the fade's own window above
        // the form, so only the composed screen shows it.
        const TWindowDC screen(nullptr, false);
        EXPECT_TRUE(Near(GetPixel(screen.Get(), centre.x, centre.y), ButtonColors[1], 2))
            << std::hex << GetPixel(screen.Get(), centre.x, centre.y) << ": hot over the item on the screen";
    }

    // Over a hot item the form's procedure never sees WM_SETCURSOR.
    std::vector<UINT> seen;
    // The old procedure is copied into the lambda, so each message is noted and then still handled
    // as before. The list is held by reference and must outlive this wrapper.
    const TWndMethod old = p->OldWndProc;
    p->OldWndProc = [&seen, old](TMessage& m) {
        seen.push_back(m.Msg);
        old(m);
    };
    // WM_SETCURSOR carries the hit code in the low word of lParam and the mouse message in the
    // high word. TRUE tells Windows that the cursor has been set and that it should do nothing
    // more.
    EXPECT_EQ(SendMessageW(f.Wnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(f.Wnd()), MAKELPARAM(HTCAPTION, WM_MOUSEMOVE)),
              TRUE);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), WM_SETCURSOR), 0);

    SendMessageW(f.Wnd(), WM_NCLBUTTONDOWN, 2000, f.At(item->Rect));
    EXPECT_EQ(item->GetState(), 2);
    EXPECT_TRUE(p->biClicked);
    EXPECT_EQ(f.Pixel(item->Rect), ButtonColors[2]);
    SendMessageW(f.Wnd(), WM_NCLBUTTONUP, 2000, f.At(item->Rect));
    EXPECT_FALSE(p->biClicked);
    // Only "no longer pressed" is required; whether the item is hot or at rest right after the
    // release is left open.
    EXPECT_NE(item->GetState(), 2);

    // Moving to the other item leaves this one; its fade steps out and ends.
    cursorTo(other);
    SendMessageW(f.Wnd(), WM_NCMOUSEMOVE, HTCAPTION, f.At(other->Rect));
    EXPECT_EQ(p->CurrentHT, 2001);
    EXPECT_EQ(item->GetState(), 0);
    // The fade may be gone by now, which is equally good, so its steps are checked only if it
    // still exists. ToShow is false while it fades out, and AForm becomes null once its window has
    // gone.
    if (auto* out = dynamic_cast<TacItemAnimation*>(item->Timer)) {
        EXPECT_FALSE(out->ToShow);
        for (int i = 0; i < 30 && out->AForm; ++i)
            out->OnAnimTimer();
        EXPECT_EQ(out->AForm, nullptr);
    }
    EXPECT_EQ(f.Pixel(item->Rect), ButtonColors[0]) << "at rest in the image";
    seen.clear();
    SendMessageW(f.Wnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(f.Wnd()), MAKELPARAM(HTCAPTION, WM_MOUSEMOVE));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), WM_SETCURSOR), 0) << "the other item is hot";
    // The point 0, 0 lies on no item, so this move ends the hover without making another item hot.
    SendMessageW(f.Wnd(), WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(0, 0));
    // Emptied so that the count of exactly 1 belongs to the next WM_SETCURSOR alone. The list then
    // runs on through the right clicks below.
    seen.clear();
    SendMessageW(f.Wnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(f.Wnd()), MAKELPARAM(HTCAPTION, WM_MOUSEMOVE));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), WM_SETCURSOR), 1) << "nothing hot: passed on";

    // A right press and release: events, no click.
    SendMessageW(f.Wnd(), WM_NCRBUTTONDOWN, 2000, f.At(item->Rect));
    // The provider remembers the right press until its release, separately from biClicked, which
    // belongs to the left button.
    EXPECT_TRUE(p->RightPressed);
    SendMessageW(f.Wnd(), WM_NCRBUTTONUP, 2000, f.At(item->Rect));
    EXPECT_FALSE(p->RightPressed);
    // On the left button "up" comes before "click"; a handler relying on the opposite order would
    // break. "leave" comes from moving to the other item, and the right press adds no second
    // "enter".
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "down", "up", "click", "leave", "rdown", "rup"}));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), WM_NCRBUTTONDOWN), 0) << "swallowed";
    // Put back before the test ends: the list is destroyed before the form, and the form's last
    // messages would otherwise be written into a list that no longer exists.
    p->OldWndProc = old;
}

// The first two tabs share the default group and answer 2000 and 2001; the third, 2002, is put
// into group -1. Tabs act on the press itself, so their state is checked before the release is
// sent.
TEST(TitleBarItems, TabsOfAGroupReleaseEachOtherAndAreNotHeldPressed)
{
    TCaptionScene scene;
    TBarForm f(scene.manager.get());
    TacTitleBarItem* a = f.Add(bsTab, tbaLeft, 30, 16);
    TacTitleBarItem* b = f.Add(bsTab, tbaLeft, 30, 16);
    TacTitleBarItem* loose = f.Add(bsTab, tbaLeft, 30, 16);
    loose->GroupIndex = -1;
    int looseClicks = 0;
    loose->OnClick = [&](TObject*) { ++looseClicks; };
    a->SetDown(true);
    f.Repaint();
    SendMessageW(f.Wnd(), WM_NCLBUTTONDOWN, 2001, f.At(b->Rect));
    EXPECT_TRUE(b->GetDown());
    EXPECT_FALSE(a->GetDown());
    // The press is dropped as soon as the tab has switched, so the release that follows has
    // nothing left to finish.
    EXPECT_NE(f.provider->CurrentHT, 2001) << "a tab is not held pressed";
    EXPECT_FALSE(f.provider->biClicked);
    SendMessageW(f.Wnd(), WM_NCLBUTTONUP, 2001, f.At(b->Rect));
    // A tab of a negative group clicks but does not go down.
    SendMessageW(f.Wnd(), WM_NCLBUTTONDOWN, 2002, f.At(loose->Rect));
    SendMessageW(f.Wnd(), WM_NCLBUTTONUP, 2002, f.At(loose->Rect));
    EXPECT_EQ(looseClicks, 1);
    EXPECT_FALSE(loose->GetDown());
    // The loose tab's click must not release a tab of another group either.
    EXPECT_TRUE(b->GetDown());
    // Pressed by the provider, a tab ends the press at once.
    f.provider->SetPressedHT(2000);
    // -1 means that no element is pressed or hot for the provider, so the tab cannot get stuck in
    // state 2.
    EXPECT_EQ(f.provider->CurrentHT, -1);
    EXPECT_NE(a->GetState(), 2);
}

// The press handler destroys its own item while the provider is still dealing with that press.
// After the event the provider may not touch the item again and has to give the press up.
TEST(TitleBarItems, AnItemRemovedByItsOwnMouseDownIsLeftAlone)
{
    TCaptionScene scene;
    TBarForm f(scene.manager.get());
    TacTitleBarItem* item = f.Add(bsButton, tbaLeft, 30, 20);
    f.Add(bsButton, tbaLeft, 30, 20);
    f.Repaint();
    // Worked out beforehand, because the item and its rectangle are gone after the press while the
    // later messages still need the position.
    const LPARAM at = f.At(item->Rect);
    TsTitleBar* bar = f.bar;
    // Takes the bar by value and does nothing after Clear, which destroys the item whose handler
    // is running.
    item->OnMouseDown = [bar](TObject*, TMouseButton, TShiftState, int, int) { bar->GetItems()->Clear(); };
    SendMessageW(f.Wnd(), WM_NCMOUSEMOVE, HTCAPTION, at);
    SendMessageW(f.Wnd(), WM_NCLBUTTONDOWN, 2000, at);
    EXPECT_FALSE(f.provider->biClicked);
    // Later messages name items that are gone: nothing happens.
    SendMessageW(f.Wnd(), WM_NCLBUTTONUP, 2000, at);
    SendMessageW(f.Wnd(), WM_NCMOUSEMOVE, 2001, at);
    SendMessageW(f.Wnd(), WM_NCRBUTTONDOWN, 2001, at);
    SendMessageW(f.Wnd(), WM_NCRBUTTONUP, 2001, at);
    SendMessageW(f.Wnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(f.Wnd()), MAKELPARAM(HTCAPTION, WM_MOUSEMOVE));
    f.Repaint();
    // The first 20 pixels of the bar are where the removed item was; without items they are plain
    // caption again.
    EXPECT_EQ(f.HitAt(TRect(f.bar->FBarRect.left, f.bar->FBarRect.top, f.bar->FBarRect.left + 20,
                            f.bar->FBarRect.bottom)),
              HTCAPTION);
}

// The pause decides the way taken: 0 shows the hint within the call, anything longer leaves it to
// the timer. The timer's handler is called directly here, so the test has no waiting to do.
TEST(TitleBarItems, HintsShowForItemsStillThereUnderTheMouse)
{
    TCaptionScene scene;
    TBarForm f(scene.manager.get());
    TacTitleBarItem* item = f.Add(bsButton, tbaLeft, 30, 20);
    item->ShowHint = true;
    item->Hint = L"Item hint";
    f.Repaint();
    const POINT centre = f.Screen(item->Rect);
    SetCursorPos(centre.x, centre.y);
    // The pause belongs to the whole application, so it is kept and put back at the end; otherwise
    // later tests would run with this one.
    const int savedPause = Application->GetHintPause();
    Application->SetHintPause(0);
    f.provider->ScheduleItemHint(item);
    EXPECT_NE(item->HintWnd, nullptr) << "no pause: at once";
    HideTitleItemHint(item);
    EXPECT_EQ(item->HintWnd, nullptr);

    // Scheduled with a pause, then the item goes: the timer shows nothing.
    Application->SetHintPause(10000);
    // Ten seconds are long enough that the real timer does not fire during the lines below.
    f.provider->ScheduleItemHint(item);
    f.bar->GetItems()->Clear();
    const HWND before = GetForegroundWindow();
    f.provider->HintTimerFired();
    EXPECT_EQ(GetForegroundWindow(), before);
    // The new item may well be given the address of the freed one, so remembering the bare pointer
    // would not be enough to tell them apart.
    TacTitleBarItem* fresh = f.Add(bsButton, tbaLeft, 30, 20);
    f.provider->HintTimerFired();
    EXPECT_EQ(fresh->HintWnd, nullptr) << "a new item is not the one that was scheduled";
    Application->SetHintPause(savedPause);
    SetCursorPos(0, 0);
}

// Provider and title bar refer to each other, and either can be freed while the other lives on.
// Each block frees one of them and checks that the survivor has dropped its references and still
// works.
TEST(TitleBarItems, WhoeverGoesFirstTheOtherIsLetGo)
{
    TCaptionScene scene;
    // The provider goes first: the items lose its painter and their fades.
    {
        TBarForm f(scene.manager.get());
        TacTitleBarItem* item = f.Add(bsButton, tbaLeft, 30, 20);
        f.Repaint();
        ASSERT_TRUE(static_cast<bool>(item->OnInternalDraw));
        // A plain timer instead of a fade: the provider has to clear the item's Timer whatever
        // kind it is.
        item->Timer = New<TTimer>(nullptr);
        f.provider->Free();
        EXPECT_FALSE(static_cast<bool>(item->OnInternalDraw));
        EXPECT_EQ(item->Timer, nullptr);
    }
    // The title bar goes first: the provider forgets it, and a second bar
    // going leaves the attached one.
    {
        TBarForm f(scene.manager.get());
        // A form may carry several bars but the provider serves one. Neither the arrival nor the
        // end of an extra bar may change which one that is.
        auto* second = New<TsTitleBar>(f.form.get());
        EXPECT_EQ(f.provider->FTitleBar, f.bar) << "the first one stays attached";
        second->Free();
        EXPECT_EQ(f.provider->FTitleBar, f.bar);
        f.Add(bsButton, tbaLeft, 30, 20);
        f.Repaint();
        // Makes the item hot first, so that CurrentHT is not already 0 when the bar is freed and
        // the check below means something.
        SendMessageW(f.Wnd(), WM_NCMOUSEMOVE, HTCAPTION, f.At(f.bar->GetItems()->Items(0)->Rect));
        f.bar->Free();
        EXPECT_EQ(f.provider->FTitleBar, nullptr);
        EXPECT_EQ(f.provider->CurrentHT, 0);
        f.Repaint();
        // Still carries the code of an item that went with its bar; the provider has to cope with
        // it while it has no bar at all.
        SendMessageW(f.Wnd(), WM_NCMOUSEMOVE, 2000, MAKELPARAM(0, 0));
        // A title bar made after the provider is attached at once.
        auto* third = New<TsTitleBar>(f.form.get());
        EXPECT_EQ(f.provider->FTitleBar, third);
    }
    // Only forms take a title bar.
    TOwned<TComponent> notAForm(New<TComponent>(nullptr));
    // The constructor itself refuses. EAbort is the library's silent exception, which the
    // application's default handler does not report to the user.
    EXPECT_THROW(New<TsTitleBar>(notAForm.get()), EAbort);
}

TEST(TitleBarItems, MenuButtonImageKeepsInsideASmallRectangle)
{
    // Three pictures of 22 x 18 side by side; the last rectangle in the call picks the first. All
    // are filled with one colour, so the test is about where pixels land and not about which
    // picture was taken.
    TOwned<TBitmap> src(MakeBitmap32(66, 18));
    TOwned<TBitmap> dst(MakeBitmap32(40, 20));
    {
        HDC dc = src->GetCanvas()->GetHandle();
        const TBrushHandle brush(CreateSolidBrush(RGB(0x11, 0x22, 0x33)));
        RECT all{0, 0, 66, 18};
        FillRect(dc, &all, brush.Get());
        HDC d = dst->GetCanvas()->GetHandle();
        const TBrushHandle white(CreateSolidBrush(RGB(0xFF, 0xFF, 0xFF)));
        RECT whole{0, 0, 40, 20};
        FillRect(d, &whole, white.Get());
    }
    // A 10 x 5 target is smaller than the margins (8 left and right, 2 and 4).
    DrawMenuButtonImage(dst.get(), src.get(), TRect(10, 10, 20, 15), TRect(8, 2, 8, 4), TRect(0, 0, 22, 18));
    HDC d = dst->GetCanvas()->GetHandle();
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 20; ++y) {
            // Right and bottom edges are exclusive, which makes 50 pixels inside. The side margins
            // need 8 + 8 = 16 of the 10 columns and the others 2 + 4 = 6 of the 5 rows, so corners
            // drawn at full size would spill onto the white around the target.
            const bool inside = x >= 10 && x < 20 && y >= 10 && y < 15;
            const COLORREF c = GetPixel(d, x, y);
            if (inside)
                EXPECT_EQ(c, RGB(0x11, 0x22, 0x33)) << x << "," << y;
            else
                EXPECT_EQ(c, RGB(0xFF, 0xFF, 0xFF)) << x << "," << y;
        }
}

// ---------------------------------------------------------------------------
TEST(ProviderLabels, SkinColourOnAndOwnColourBack)
{
    // Each row takes a label through InitLabel with True, which saves its font and gives it the
    // skin's colour, and then with False, which puts back what was saved. Some labels are changed
    // in between, to show that the saved state wins.
    TCaptionScene scene;
    TBarForm f(scene.manager.get());
    TsSkinProvider* p = f.provider;
    // A global shared by all tests, so it is put back at the end, before the scene and its manager
    // are destroyed.
    TsSkinManager* savedDefault = DefaultManager;
    DefaultManager = scene.manager.get();
    const TColor skinColour = scene.manager->GetGlobalFontColor();
    // The colour that labels with ParentFont inherit, and so the one expected for the row that
    // keeps its parent's font.
    f.form->GetFont()->SetColor(0x00123456);
    struct TRow {
        const char* Name;
        bool Transparent;
        bool ParentFont;
        int Tag;
        bool ParentFontAfter;   // changed while skinned
        TColor Expected;        // after InitLabel (False); -1: the skin's
        // Whether InitLabel is to remember the label at all; with the skip tag it must leave the
        // label alone.
        bool Saved;
    };
    const TRow rows[] = {
        {"own colour", false, false, 0, false, 0x00ABCDEF, true},
        {"parent font kept", true, true, 0, true, 0x00123456, true},
        {"parent font dropped", false, true, 0, false, -2, true},
        {"skip tag", false, false, NoSkinTag, false, 0x00ABCDEF, false},
    };
    for (const TRow& row : rows) {
        auto* label = New<TLabel>(f.form.get());
        label->SetParent(f.form.get());
        label->SetTransparent(row.Transparent);
        if (row.ParentFont)
            label->SetParentFont(true);
        else
            label->GetFont()->SetColor(0x00ABCDEF);
        label->SetTag(row.Tag);
        p->InitLabel(label, true);
        // The list is empty at the start of each round, since the round before restored and freed
        // its label. One entry is therefore the most there can be.
        EXPECT_EQ(p->SavedLabelColors.size(), row.Saved ? 1u : 0u) << row.Name;
        if (row.Saved) {
            EXPECT_EQ(label->GetFont()->GetColor(), skinColour) << row.Name;
            EXPECT_FALSE(label->ControlStyle.Contains(csOpaque)) << row.Name << ": see-through while skinned";
        }
        // Drops the parent's font while skinned and sets a colour of its own; restoring has to
        // undo both.
        if (row.ParentFont && !row.ParentFontAfter) {
            label->SetParentFont(false);
            label->GetFont()->SetColor(0x00777777);
        }
        p->InitLabel(label, false);
        EXPECT_TRUE(p->SavedLabelColors.empty()) << row.Name;
        // -2 is not a colour but a mark: what counts for this row is that ParentFont is on again,
        // not one particular colour.
        if (row.Expected == -2)
            EXPECT_TRUE(label->GetParentFont()) << row.Name << ": its parent's font again";
        else
            EXPECT_EQ(label->GetFont()->GetColor(), row.Expected) << row.Name;
        if (row.Saved)
            EXPECT_TRUE(label->ControlStyle.Contains(csOpaque)) << row.Name << ": opaque again";
        label->Free();
    }
    // Never saved: nothing restored, only a transparent one opaque again.
    auto* never = New<TLabel>(f.form.get());
    never->SetTransparent(true);
    never->GetFont()->SetColor(0x00010203);
    // On a set, this operator removes an element; it is not a shift. The flag is taken out so that
    // finding it again below proves that InitLabel put it back.
    never->ControlStyle >> csOpaque;
    p->InitLabel(never, false);
    EXPECT_EQ(never->GetFont()->GetColor(), 0x00010203);
    EXPECT_TRUE(never->ControlStyle.Contains(csOpaque));
    // A label freed while skinned leaves the list.
    auto* freed = New<TLabel>(f.form.get());
    p->InitLabel(freed, true);
    ASSERT_EQ(p->SavedLabelColors.size(), 1u);
    // The list must drop the label when it is destroyed, or a later restore would work on a freed
    // object.
    freed->Free();
    EXPECT_TRUE(p->SavedLabelColors.empty());
    never->Free();
    DefaultManager = savedDefault;
}

// ---------------------------------------------------------------------------
TEST(UserTitleButtons, PressEventHintAndA32BitGlyphBlendedByItsAlpha)
{
    // User buttons are numbered from 1000, so the only one here answers 1000. The test first
    // checks how its glyph is blended, then the hint and the press through messages, and last a
    // button that is removed by its own press event.
    TCaptionScene scene;
    TBarForm f(scene.manager.get());
    TsSkinProvider* p = f.provider;
    auto* buttons = TitleButtonsOf(p);
    ASSERT_NE(buttons, nullptr);
    TsTitleButton* button = buttons->Add();
    button->UseSkinData = false;
    button->Hint = L"Button hint";
    // A 32-bit glyph: its left half opaque red, its right half grey at half
    // alpha.
    button->Glyph->SetPixelFormat(pf32bit);
    button->Glyph->SetSize(16, 10);
    for (int y = 0; y < 10; ++y) {
        auto* row = static_cast<Cardinal*>(button->Glyph->GetScanLine(y));
        // Each pixel reads as alpha, red, green, blue from the high byte down: 0xFFFF0000 is
        // opaque red, 0x80808080 is grey 0x80 at alpha 0x80.
        for (int x = 0; x < 16; ++x)
            row[x] = x < 8 ? 0xFFFF0000u : 0x80808080u;
    }
    f.Repaint();
    const TRect& r = button->Data.cpRect;
    // The glyph is centred in the button: at a width of 30 it starts (30 - 16) / 2 = 7 pixels in.
    // Column 3 then falls in its red half and column 12 in the grey one.
    const int gx = r.left + (p->UserButtonWidth(*button) - 16) / 2;
    const int gy = r.top + (p->TitleButtonHeight() - 10) / 2;
    HDC cache = p->FCommonData->FCacheBmp->GetCanvas()->GetHandle();
    EXPECT_TRUE(Near(GetPixel(cache, gx + 3, gy + 5), RGB(0xFF, 0, 0), 1));
    // Half grey over the title band behind it.
    button->Glyph->SetSize(0, 0);
    // Painted once without a glyph, to read the band that shows through at that very pixel. The
    // glyph is then filled again, because resizing it to nothing has lost its pixels.
    f.Repaint();
    const COLORREF behind = GetPixel(cache, gx + 12, gy + 5);
    button->Glyph->SetSize(16, 10);
    for (int y = 0; y < 10; ++y) {
        auto* row = static_cast<Cardinal*>(button->Glyph->GetScanLine(y));
        for (int x = 0; x < 16; ++x)
            row[x] = x < 8 ? 0xFFFF0000u : 0x80808080u;
    }
    f.Repaint();
    // Grey 0x80 at half alpha adds 0x40, and half of the background is added to that: behind 0x60
    // the result is 0x40 + 0x30 = 0x70. The glyph's colours are thus not premultiplied; if they
    // were, the grey would add its full 0x80.
    const COLORREF half = RGB(0x40 + GetRValue(behind) / 2, 0x40 + GetGValue(behind) / 2, 0x40 + GetBValue(behind) / 2);
    EXPECT_TRUE(Near(GetPixel(cache, gx + 12, gy + 5), half, 2))
        << std::hex << GetPixel(cache, gx + 12, gy + 5) << " " << half;

    // Hot: its hint shows; left: it goes. A press tells the button.
    int downs = 0;
    button->OnMouseDown = [&](TObject* Sender, TMouseButton B, TShiftState, int, int) {
        EXPECT_EQ(Sender, button);
        EXPECT_EQ(B, mbLeft);
        ++downs;
    };
    SendMessageW(f.Wnd(), WM_NCMOUSEMOVE, HTCAPTION, f.At(r));
    EXPECT_EQ(p->CurrentHT, 1000);
    EXPECT_NE(button->HintWnd, nullptr);
    SendMessageW(f.Wnd(), WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(0, 0));
    EXPECT_EQ(button->HintWnd, nullptr);
    // Hovers again, so that there is a hint open for the press to close.
    SendMessageW(f.Wnd(), WM_NCMOUSEMOVE, HTCAPTION, f.At(r));
    SendMessageW(f.Wnd(), WM_NCLBUTTONDOWN, 1000, f.At(r));
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(button->HintWnd, nullptr) << "a press closes the hint";
    EXPECT_EQ(button->Data.cpState, 2);
    SendMessageW(f.Wnd(), WM_NCLBUTTONUP, 1000, f.At(r));
    // A button that removes the buttons in its own press event.
    button->OnMouseDown = [buttons](TObject*, TMouseButton, TShiftState, int, int) { buttons->Clear(); };
    SendMessageW(f.Wnd(), WM_NCLBUTTONDOWN, 1000, f.At(r));
    EXPECT_EQ(buttons->Count(), 0);
    SendMessageW(f.Wnd(), WM_NCLBUTTONUP, 1000, f.At(r));
}

TEST(TitleBarItems, TheTitleTextKeepsBetweenTheSideItemsAndShowsOnlyWhenAsked)
{
    TCaptionScene scene;
    TBarForm f(scene.manager.get());
    // Many wide letters, so that the text pushes against the limits on both sides.
    f.form->SetCaption(L"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    TacTitleBarItem* left = f.Add(bsButton, tbaLeft, 60, 20);
    TacTitleBarItem* right = f.Add(bsButton, tbaRight, 60, 20);
    // Set by hand, because the band colour compared below is that of the active title and the test
    // window need not have the focus.
    f.provider->FormActive = true;
    const COLORREF band = RGB(0x60, 0x70, 0x30);   // the active title section
    // Scans one row at the middle height of the bar, from the left item to the right one, and
    // counts the columns that differ from the bare band. First and Last are the outermost of them,
    // or -1 if there are none.
    auto changedColumns = [&](int& First, int& Last) {
        TBitmap* cache = f.provider->FCommonData->FCacheBmp;
        const int y = f.bar->FBarVCenter;
        int count = 0;
        First = Last = -1;
        for (int x = left->Rect.right; x < right->Rect.left; ++x)
            if (GetPixel(cache->GetCanvas()->GetHandle(), x, y) != band) {
                ++count;
                if (First < 0)
                    First = x;
                Last = x;
            }
        return count;
    };
    int first = 0, last = 0;
    f.Repaint();
    EXPECT_EQ(changedColumns(first, last), 0) << "the bar shows no caption unless asked";
    f.bar->ShowCaption = true;
    f.Repaint();
    EXPECT_GT(changedColumns(first, last), 20);
    // The text rectangle, widened by the caption section's 4-pixel margin.
    EXPECT_GE(first, f.bar->FBarRect.left + f.bar->FLeftWidth + 8 - 4);
    // With bar.right 300 and a right item of 60, the last text column may be at most 300 - 60 - 8
    // + 4 = 236.
    EXPECT_LE(last, f.bar->FBarRect.right - f.bar->FRightWidth - 8 + 4);
}

// The popup runs its own message loop inside the press, so SendMessage returns only after the menu
// has closed and the counters can be checked at once. Where the mouse is at that moment decides
// what the closing means for the item.
TEST(TitleBarItems, AMenuItemDropsItsMenuAndAClosingPressDoesNotReopenIt)
{
    TCaptionScene scene;
    TBarForm f(scene.manager.get());
    TacTitleBarItem* item = f.Add(bsMenu, tbaLeft, 40, 20);
    auto* menu = New<TPopupMenu>(f.form.get());
    auto* entry = New<TMenuItem>(menu);
    entry->SetCaption(L"Entry");
    menu->GetItems()->Add(entry);
    int pops = 0, clicks = 0;
    // Each popup is closed at once: a cancel waits in the queue for its loop.
    menu->OnPopup = [&](TObject*) {
        ++pops;
        EXPECT_TRUE(item->FDroppedDown);
        EXPECT_EQ(item->GetState(), 2) << "shown pressed while dropped down";
        // Posted, not sent: OnPopup runs before the menu's loop has started, so a cancel sent now
        // would find nothing to close.
        PostMessageW(Application->GetHandle(), WM_CANCELMODE, 0, 0);
    };
    item->DropdownMenu = menu;
    item->OnClick = [&](TObject*) { ++clicks; };
    f.Repaint();

    // Closed with the mouse elsewhere: the item clicks and rests.
    SetCursorPos(0, 0);
    SendMessageW(f.Wnd(), WM_NCLBUTTONDOWN, 2000, f.At(item->Rect));
    EXPECT_EQ(pops, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(item->FDroppedDown);
    EXPECT_EQ(item->GetState(), 0);
    EXPECT_FALSE(f.provider->biClicked);

    // Closed with the mouse on the item: hot, no click, and the press that
    // closed it does not open it again.
    const POINT centre = f.Screen(item->Rect);
    SetCursorPos(centre.x, centre.y);
    SendMessageW(f.Wnd(), WM_NCLBUTTONDOWN, 2000, f.At(item->Rect));
    EXPECT_EQ(pops, 2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(item->GetState(), 1);
    SendMessageW(f.Wnd(), WM_NCLBUTTONUP, 2000, f.At(item->Rect));
    // The press that closes a menu by a click on its own item also arrives as a new press on that
    // item. It is used up without effect, so the menu does not come straight back.
    SendMessageW(f.Wnd(), WM_NCLBUTTONDOWN, 2000, f.At(item->Rect));
    EXPECT_EQ(pops, 2) << "not reopened";
    EXPECT_EQ(clicks, 1);
    SendMessageW(f.Wnd(), WM_NCLBUTTONUP, 2000, f.At(item->Rect));
    // The next press opens it again.
    SetCursorPos(0, 0);
    // Only one press is used up that way. The mouse is away from the item again, so this popup
    // also ends in a click: the third popup, the second click.
    SendMessageW(f.Wnd(), WM_NCLBUTTONDOWN, 2000, f.At(item->Rect));
    EXPECT_EQ(pops, 3);
    EXPECT_EQ(clicks, 2);
}

TEST(TitleBarItems, LeaveNoWindowOrObjectBehind)
{
    TCaptionScene scene;
    // One complete life of a form, with hover, press, release and leaving. Even rounds have the
    // button enabled and odd ones disabled; in round 1 the provider goes before the bar.
    auto round = [&](int i) {
        TBarForm f(scene.manager.get());
        TacTitleBarItem* button = f.Add(bsButton, tbaLeft, 30, 20);
        TacTitleBarItem* tab = f.Add(bsTab, tbaLeft, 30, 16);
        button->Caption = L"Item";
        button->Enabled = (i % 2) == 0;
        f.Repaint();
        SendMessageW(f.Wnd(), WM_NCMOUSEMOVE, HTCAPTION, f.At(button->Rect));
        SendMessageW(f.Wnd(), WM_NCLBUTTONDOWN, 2000, f.At(button->Rect));
        SendMessageW(f.Wnd(), WM_NCLBUTTONUP, 2000, f.At(button->Rect));
        SendMessageW(f.Wnd(), WM_NCMOUSEMOVE, HTCAPTION, f.At(tab->Rect));
        SendMessageW(f.Wnd(), WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(0, 0));
        if (i == 1)
            f.provider->Free();   // the provider first, then the bar with the form
    };
    // The first rounds make what the library keeps for good.
    round(0);
    round(1);
    // Lets what is still waiting in the queue be handled before the objects are counted, here and
    // again after the rounds.
    testing_support::PumpMessages();
    const DWORD gdi = testing_support::GdiObjectCount(), user = testing_support::UserObjectCount();
    // Rounds 0 to 3 repeat both warmed-up cases. Even one object lost per round would show as a
    // difference of 4, so the counts are compared for equality.
    for (int i = 0; i < 4; ++i)
        round(i);
    testing_support::PumpMessages();
    EXPECT_EQ(testing_support::GdiObjectCount(), gdi);
    EXPECT_EQ(testing_support::UserObjectCount(), user);
}

TEST(TitleBarItems, AProviderTakesTheFirstTitleBarAndOneMadeOnTheFlyTheLast)
{
    TCaptionScene scene;
    for (const bool runTime : {false, true}) {
        // Built by hand because the order matters here: both bars must exist before the provider
        // looks for one. Bars and provider are given the form as owner and go with it.
        TOwned<TForm> form(New<TForm>(nullptr));
        form->SetBounds(120, 120, 400, 200);
        form->Show();
        auto* first = New<TsTitleBar>(form.get());
        auto* second = New<TsTitleBar>(form.get());
        // CreateRT is the way a provider is made on the fly. It ends up with the second bar, the
        // ordinary constructor with the first, so on a form with two bars the way of creation
        // decides which one is skinned.
        TsSkinProvider* p = runTime ? TsSkinProvider::CreateRT(form.get(), false) : New<TsSkinProvider>(form.get());
        EXPECT_EQ(p->RTInit, runTime) << "made on the fly: run-time whatever InitRT says";
        EXPECT_EQ(p->FTitleBar, runTime ? second : first);
    }
}
