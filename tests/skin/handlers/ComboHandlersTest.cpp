// Combo box handlers on real COMBOBOX windows with the "Combos" test skin:
// the drop-down button at ButtonRect in its normal, hot and dropped states
// for each style, the list's handler made at the first drop and not before,
// a plain bordered list after the skin's removal, a very long item drawn
// without overrun, and no GDI object left behind by many drops.
#include "SkinnedControls.h"
#include "TacComboBoxWnd.h"
#include "RealDrag.h"
#include "OwnMessages.h"

using namespace skinned_controls;

namespace {

COLORREF Rgb(DWORD rrggbb) { return RGB((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF); }
const COLORREF ButtonColours[3] = {Rgb(0x3060A0), Rgb(0x4070B0), Rgb(0x5080C0)};

struct TComboCase {
    const char* Name;
    TComboBoxStyle Style;
    bool OwnerDraw;
};
const TComboCase ComboCases[] = {
    {"DropDown", csDropDown, false},
    {"DropDownList", csDropDownList, false},
    {"OwnerDrawFixed", csOwnerDrawFixed, true},
};

struct TSkinnedCombo {
    TControlsScene& Scene;
    TComboBox* Combo = nullptr;
    HWND Wnd = nullptr;
    TacMainWnd* Handler = nullptr;
    int Drawn = 0;

    TSkinnedCombo(TControlsScene& AScene, TComboBoxStyle Style, bool OwnerDraw) : Scene(AScene)
    {
        Combo = New<TComboBox>(Scene.form.get());
        Combo->SetParent(Scene.form.get());
        Combo->SetStyle(Style);
        Combo->SetBounds(10, 10, 150, 24);
        if (OwnerDraw)
            Combo->OnDrawItem = [this](TWinControl*, int, TRect, UINT) { ++Drawn; };
        for (const wchar_t* item : {L"one", L"two", L"three"})
            Combo->GetItems()->Add(item);
        Combo->HandleNeeded();
        Wnd = Combo->GetHandle();
        TacSkinParams params;
        params.Control = Combo;
        Handler = CreateThirdPartyHandler(4, Wnd, true, params, Scene.manager.get(), nullptr);
        testing_support::PumpMessages();
    }
    TacComboBoxWnd* Box() const { return static_cast<TacComboBoxWnd*>(Handler); }
    ~TSkinnedCombo()
    {
        if (Handler)
            UnhookScrollWndHandler(Wnd, true, false, Handler);
        Combo->Free();
    }
};

void Drop(HWND Wnd, bool Show)
{
    SendMessageW(Wnd, CB_SHOWDROPDOWN, Show ? TRUE : FALSE, 0);
    testing_support::PumpMessages();
}

class ComboButtonTest : public testing::TestWithParam<TComboCase> {};

} // namespace

TEST_P(ComboButtonTest, ButtonByStateAndTheListHandlerFromTheFirstDrop)
{
    const TComboCase& c = GetParam();
    TControlsScene scene("Combos");
    SetCursorPos(0, 0);
    TSkinnedCombo w(scene, c.Style, c.OwnerDraw);
    ASSERT_NE(w.Handler, nullptr);
    EXPECT_EQ(w.Handler->ClassName(), L"TacComboBoxWnd");
    scene.manager->SetActiveControl(nullptr);
    const TRect button = w.Box()->ButtonRect();
    ASSERT_FALSE(button.IsEmpty());
    RECT wr;
    GetWindowRect(w.Wnd, &wr);
    EXPECT_EQ(button.right, wr.right - wr.left - scene.manager->CommonSkinData.ComboBoxMargin);
    const int x = button.left + 1, y = button.top + 1;

    EXPECT_EQ(PixelAt(Printed(w.Wnd).get(), x, y), ButtonColours[0]);
    scene.manager->SetActiveControl(w.Wnd);
    EXPECT_EQ(PixelAt(Printed(w.Wnd).get(), x, y), ButtonColours[1]);
    scene.manager->SetActiveControl(nullptr);

    // The list's handler comes with the list's first showing.
    EXPECT_EQ(w.Box()->ListSW, nullptr);
    Drop(w.Wnd, true);
    ASSERT_NE(w.Box()->ListSW, nullptr);
    EXPECT_EQ(w.Box()->ListSW->ClassName(), L"TacComboListWnd");
    EXPECT_EQ(w.Box()->FListHandle, w.Combo->ListHandle());
    EXPECT_EQ(PixelAt(Printed(w.Wnd).get(), x, y), ButtonColours[2]);
    // The list's frame is one pixel of the palette's border colour.
    TacComboListWnd* list = w.Box()->ListSW;
    EXPECT_EQ(list->cxLeftEdge, 1);
    Drop(w.Wnd, false);
    TacComboListWnd* first = list;
    Drop(w.Wnd, true);
    EXPECT_EQ(w.Box()->ListSW, first) << "one handler per list";
    Drop(w.Wnd, false);
    if (c.OwnerDraw)
        EXPECT_GT(w.Drawn, 0);

    // The skin goes: the list is plain again, with a border of its own.
    const HWND listWnd = w.Box()->FListHandle;
    SendOwnMessage(w.Wnd, SkinCommandMessage, SkinCommandWParam(SKC_SKIN_REMOVED),
                 reinterpret_cast<LPARAM>(scene.manager.get()));
    EXPECT_EQ(w.Box()->ListSW, nullptr);
    EXPECT_NE(GetWindowLongPtrW(listWnd, GWL_STYLE) & WS_BORDER, 0);
    EXPECT_EQ(GetWindowLongPtrW(listWnd, GWL_STYLE) & WS_THICKFRAME, 0);
    EXPECT_EQ(GetWndScrollHandler(listWnd), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Combos, ComboButtonTest, testing::ValuesIn(ComboCases),
                         [](const testing::TestParamInfo<TComboCase>& Info) { return std::string(Info.param.Name); });

TEST(ComboHandler, AVeryLongItemIsDrawnWithoutOverrun)
{
    TControlsScene scene("Combos");
    TSkinnedCombo w(scene, csDropDownList, false);
    const String longText(10000, L'x');
    w.Combo->GetItems()->Add(longText);
    w.Combo->SetItemIndex(3);
    // The printed text goes through PaintText, which reads the current item.
    w.Box()->SkinData->BGChanged = true;
    PrepareCtrlCache(w.Box()->SkinData, w.Wnd, false);
    w.Box()->PaintText();
    TOwned<TBitmap> shot = Printed(w.Wnd);
    const TRect button = w.Box()->ButtonRect();
    EXPECT_EQ(PixelAt(shot.get(), button.left + 1, button.top + 1), ButtonColours[0]);
    EXPECT_EQ(w.Combo->GetItemIndex(), 3);
}

TEST(ComboHandler, ManyDropsLeaveNoGdiObjects)
{
    TControlsScene scene("Combos");
    TSkinnedCombo w(scene, csDropDownList, false);
    Drop(w.Wnd, true);
    Drop(w.Wnd, false);
    const DWORD before = testing_support::GdiObjectCount();
    for (int i = 0; i < 100; ++i) {
        Drop(w.Wnd, true);
        Drop(w.Wnd, false);
    }
    EXPECT_EQ(testing_support::GdiObjectCount(), before);
}

namespace {

struct TTrackNotices {
    HWND List = nullptr;
    int Starts = 0, Ends = 0;
    bool ShowedAfterStart = false;
    TacComboListWnd* Handler = nullptr;
};
TTrackNotices trackNotices;

LRESULT CALLBACK WatchListTracking(int Code, WPARAM WParam, LPARAM LParam)
{
    const auto* msg = reinterpret_cast<const CWPRETSTRUCT*>(LParam);
    if (Code == HC_ACTION && msg->hwnd == trackNotices.List) {
        if (msg->message == 0x1AE) {
            ++trackNotices.Starts;
            trackNotices.ShowedAfterStart = trackNotices.Handler && trackNotices.Handler->Showed;
        } else if (msg->message == 0x1AF)
            ++trackNotices.Ends;
    }
    return CallNextHookEx(nullptr, Code, WParam, LParam);
}

void ClickAt(POINT Screen)
{
    SetCursorPos(Screen.x, Screen.y);
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, in, sizeof(INPUT));
    for (int i = 0; i < 20; ++i) {
        testing_support::PumpMessages();
        Sleep(5);
    }
}

} // namespace

// The combo box tells its list when its own tracking starts and ends
// (0x1AE, 0x1AF); the list handler's Showed follows those notices, and
// stays False where the platform sends none.
TEST(ComboHandler, ListTrackingNoticesSetShowed)
{
    TControlsScene scene("Combos");
    TSkinnedCombo w(scene, csDropDownList, false);
    Drop(w.Wnd, true);
    Drop(w.Wnd, false);
    ASSERT_NE(w.Box()->ListSW, nullptr);
    trackNotices = TTrackNotices{w.Box()->FListHandle, 0, 0, false, w.Box()->ListSW};
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, WatchListTracking, nullptr, GetCurrentThreadId());
    SetForegroundWindow(scene.form->GetHandle());
    RECT wr{};
    GetWindowRect(w.Wnd, &wr);
    const TRect button = w.Box()->ButtonRect();
    ClickAt({wr.left + (button.left + button.right) / 2, wr.top + (button.top + button.bottom) / 2});
    const bool dropped = SendMessageW(w.Wnd, CB_GETDROPPEDSTATE, 0, 0) != 0;
    const int startsWhileDropped = trackNotices.Starts, endsWhileDropped = trackNotices.Ends;
    Drop(w.Wnd, false);
    UnhookWindowsHookEx(hook);
    RecordProperty("TrackStarts", startsWhileDropped);
    RecordProperty("TrackEnds", endsWhileDropped);
    EXPECT_TRUE(dropped);
    if (trackNotices.Starts > 0)
        EXPECT_TRUE(trackNotices.ShowedAfterStart);
    else
        EXPECT_FALSE(w.Box()->ListSW->Showed);
    if (trackNotices.Ends >= trackNotices.Starts)
        EXPECT_FALSE(w.Box()->ListSW->Showed);
}

TEST(ComboHandler, AGlyphButtonShowsItsStateFrame)
{
    TControlsScene scene("CombosGlyph");
    SetCursorPos(0, 0);
    TSkinnedCombo w(scene, csDropDownList, false);
    scene.manager->SetActiveControl(nullptr);
    const TRect button = w.Box()->ButtonRect();
    RECT wr{};
    GetWindowRect(w.Wnd, &wr);
    // The glyph centred across the button and down the window; frame f has
    // its blue byte raised by 16 x f.
    const int x = (button.left + button.right) / 2, y = (wr.bottom - wr.top) / 2;
    EXPECT_EQ(PixelAt(Printed(w.Wnd).get(), x, y), Rgb(0xE0C010));
    scene.manager->SetActiveControl(w.Wnd);
    EXPECT_EQ(PixelAt(Printed(w.Wnd).get(), x, y), Rgb(0xE0C020));
    scene.manager->SetActiveControl(nullptr);
    // Beside the glyph, the button's own section.
    EXPECT_EQ(PixelAt(Printed(w.Wnd).get(), button.left + 1, button.top + 1), ButtonColours[0]);
}

TEST(ComboHandler, ASelectedListItemTakesTheSelectionSection)
{
    struct TCase {
        const char* Skin;
        COLORREF Selected;
    } cases[] = {
        // The selection section in its focused state.
        {"CombosGlyph", Rgb(0x702090)},
        // No selection section: the manager's highlight colour.
        {"Combos", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Skin);
        TControlsScene scene(c.Skin);
        TSkinnedCombo w(scene, csOwnerDrawFixed, false);
        TOwned<TBitmap> bmp(MakeBitmap32(150, 40));
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_COMBOBOX;
        dis.itemID = 1;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.hDC = bmp->GetCanvas()->GetHandle();
        dis.rcItem = {0, 20, 150, 36};
        const COLORREF expected =
            c.Selected ? c.Selected : static_cast<COLORREF>(ColorToRGB(scene.manager->GetHighLightColor(true)));
        for (bool selected : {true, false}) {
            dis.itemState = selected ? ODS_SELECTED : 0;
            w.Combo->Perform(0xBC2B, 0, reinterpret_cast<LPARAM>(&dis));
            const COLORREF shown = PixelAt(bmp.get(), 146, 28);
            if (selected)
                EXPECT_EQ(shown, expected);
            else
                EXPECT_NE(shown, expected);
        }
    }
}

TEST(ComboHandler, HoverShowsTheGlowAndLeavingHidesIt)
{
    TControlsScene scene("CombosGlow");
    TSkinnedCombo w(scene, csDropDownList, false);
    RECT wr{};
    GetWindowRect(w.Wnd, &wr);
    SetCursorPos((wr.left + wr.right) / 2, (wr.top + wr.bottom) / 2);
    const WPARAM mouseIn = SkinCommandWParam(SKC_MOUSE_IN), mouseOut = SkinCommandWParam(SKC_MOUSE_OUT);
    const LPARAM manager = reinterpret_cast<LPARAM>(scene.manager.get());
    scene.manager->SetActiveControl(w.Wnd);
    SendOwnMessage(w.Wnd, SkinCommandMessage, mouseIn, manager);
    testing_support::PumpMessages();
    EXPECT_GE(w.Handler->SkinData->GlowID, 0);
    SetCursorPos(0, 0);
    scene.manager->SetActiveControl(nullptr);
    SendOwnMessage(w.Wnd, SkinCommandMessage, mouseOut, manager);
    for (int i = 0; i < 40 && w.Handler->SkinData->GlowID >= 0; ++i) {
        testing_support::PumpMessages();
        Sleep(10);
    }
    EXPECT_LT(w.Handler->SkinData->GlowID, 0);
}

namespace {

void MouseInput(DWORD Flags, POINT Screen)
{
    real_drag::SendMouse(Flags, Screen);
    for (int i = 0; i < 20; ++i) {
        testing_support::PumpMessages();
        Sleep(5);
    }
}

} // namespace

// The dropped list runs on its own capture: a drag of its skinned thumb must
// leave it with that capture, so that a click outside still closes it.
TEST(ComboHandler, ADroppedListKeepsItsCaptureAfterAThumbDragAndClosesOnAnOutsideClick)
{
    TControlsScene scene("Combos");
    TSkinnedCombo w(scene, csDropDownList, false);
    for (int i = 0; i < 40; ++i)
        w.Combo->GetItems()->Add(L"item " + IntToStr(i));
    SetForegroundWindow(scene.form->GetHandle());
    RECT wr{};
    GetWindowRect(w.Wnd, &wr);
    const TRect button = w.Box()->ButtonRect();
    ClickAt({wr.left + (button.left + button.right) / 2, wr.top + (button.top + button.bottom) / 2});
    ASSERT_TRUE(SendMessageW(w.Wnd, CB_GETDROPPEDSTATE, 0, 0));
    TacComboListWnd* list = w.Box()->ListSW;
    ASSERT_NE(list, nullptr);
    const HWND listWnd = w.Box()->FListHandle;
    ASSERT_EQ(GetCapture(), listWnd) << "the dropped list holds the capture";
    ASSERT_TRUE(list->sBarVert->fScrollVisible);

    TRect bar;
    list->GetVertBarRect(listWnd, bar);
    list->sBarVert->ScrollInfo.cbSize = sizeof(SCROLLINFO);
    list->sBarVert->ScrollInfo.fMask = SIF_ALL;
    GetScrollInfo(listWnd, SB_VERT, &list->sBarVert->ScrollInfo);
    Integer size = 0, pos = 0;
    ASSERT_TRUE(GetThumbPos(list->sBarVert, bar, size, pos));
    const POINT thumb{bar.left + bar.Width() / 2, pos + size / 2};
    MouseInput(0, thumb);
    MouseInput(MOUSEEVENTF_LEFTDOWN, thumb);
    EXPECT_TRUE(list->fThumbTracking);
    MouseInput(0, {thumb.x, thumb.y + 20});
    MouseInput(MOUSEEVENTF_LEFTUP, {thumb.x, thumb.y + 20});
    EXPECT_FALSE(list->fThumbTracking);
    EXPECT_GT(SendMessageW(listWnd, LB_GETTOPINDEX, 0, 0), 0) << "the drag scrolled the list";
    EXPECT_TRUE(SendMessageW(w.Wnd, CB_GETDROPPEDSTATE, 0, 0)) << "the release did not close the list";
    EXPECT_EQ(GetCapture(), listWnd);

    // A click on the form right of the combo and its list.
    POINT outside{300, 5};
    ClientToScreen(scene.form->GetHandle(), &outside);
    ClickAt(outside);
    EXPECT_FALSE(SendMessageW(w.Wnd, CB_GETDROPPEDSTATE, 0, 0));
}

namespace {

// A list whose own procedure answers a button-up with a mark.
constexpr LRESULT ButtonUpMark = 0x5A5A;
int ButtonUpsSeen = 0;
WNDPROC ListOwnProc = nullptr;
LRESULT CALLBACK MarkingListProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == WM_LBUTTONUP) {
        ++ButtonUpsSeen;
        CallWindowProcW(ListOwnProc, Wnd, Msg, WParam, LParam);
        return ButtonUpMark;
    }
    return CallWindowProcW(ListOwnProc, Wnd, Msg, WParam, LParam);
}

} // namespace

// A button-up over the list's items reaches the list but answers nothing of
// its own; one over its skinned bar answers what the release answers (with
// no part of the bar pressed, the list's own answer).
TEST(ComboListHandler, AButtonUpOverTheItemsAnswersNothing)
{
    TControlsScene scene("Combos");
    HWND list = CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, 10, 10, 120, 80,
                                scene.form->GetHandle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    for (int i = 0; i < 30; ++i)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"item"));
    ListOwnProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MarkingListProc)));
    TacMainWnd* handler = TacComboListWnd::CreateEx(list, false, true, L"EDIT", scene.manager.get(), nullptr);
    SetWindowPos(list, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    auto* bars = static_cast<TacScrollWnd*>(handler);
    ASSERT_TRUE(bars->sBarVert && bars->sBarVert->fScrollVisible);
    RECT client{};
    GetClientRect(list, &client);
    ButtonUpsSeen = 0;
    EXPECT_EQ(SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(client.right / 2, client.bottom / 2)), 0);
    EXPECT_EQ(ButtonUpsSeen, 1);
    TRect bar;
    bars->GetBarRect(SB_VERT, list, bar);
    POINT onBar{(bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2};
    ScreenToClient(list, &onBar);
    EXPECT_EQ(SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(onBar.x, onBar.y)), ButtonUpMark);
    UnhookScrollWndHandler(list, true, false, handler);
    DestroyWindow(list);
}

// A simple combo box whose list stops short of its bottom (the list keeps to
// whole items): the strip below the list shows the combo's parent, as the
// parent shows beside the combo, not the combo's own fill or frame.
TEST(ComboListHandler, TheStripBelowASimpleCombosListShowsTheParent)
{
    TControlsScene scene("Combos");
    // A skinned parent answers for its background.
    auto* parent = scene.Add<TSkinnedBox>(scene.form.get(), L"COMBOBTN", 5, 5, 290, 190);
    auto* combo = New<TComboBox>(scene.form.get());
    combo->SetParent(parent);
    combo->SetStyle(csSimple);
    combo->SetBounds(20, 10, 150, 121);
    for (const wchar_t* item : {L"one", L"two", L"three"})
        combo->GetItems()->Add(item);
    combo->HandleNeeded();
    const HWND wnd = combo->GetHandle();
    TacSkinParams params;
    params.Control = combo;
    TacMainWnd* handler = CreateThirdPartyHandler(4, wnd, true, params, scene.manager.get(), nullptr);
    ASSERT_NE(handler, nullptr);
    auto* box = static_cast<TacComboBoxWnd*>(handler);
    SetWindowPos(scene.form->GetHandle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
    RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    testing_support::PumpMessages();
    ASSERT_NE(box->ListSW, nullptr);
    EXPECT_TRUE(box->ListSW->SimplyBox);
    RECT cr{}, lr{};
    GetWindowRect(wnd, &cr);
    GetWindowRect(combo->ListHandle(), &lr);
    ASSERT_GE(cr.bottom - lr.bottom, 3) << "the list reaches the combo's bottom: no strip to look at";
    const int y = (lr.bottom + cr.bottom) / 2;
    const int x = (lr.left + lr.right) / 2;
    // The combo with its list, then the combo alone (its frame and client
    // repainted, the list not).
    for (const UINT children : {UINT(RDW_ALLCHILDREN), UINT(RDW_NOCHILDREN)}) {
    SCOPED_TRACE(children == RDW_ALLCHILDREN ? "with the list" : "the combo alone");
    COLORREF strip = 0, beside = 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | children);
        for (const DWORD end = GetTickCount() + 100; GetTickCount() < end;) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            testing_support::PumpMessages();
        }
        HDC screen = GetDC(nullptr);
        strip = GetPixel(screen, x, y);
        beside = GetPixel(screen, cr.left - 4, y);
        ReleaseDC(nullptr, screen);
        if (strip == beside)
            break;
    }
    EXPECT_EQ(strip, beside);
    }
    SetWindowPos(scene.form->GetHandle(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    UnhookScrollWndHandler(wnd, true, false, handler);
    combo->Free();
}

// Without a button section of the skin the drawn arrow is black, not a
// colour of some other section.
TEST(ComboHandler, WithoutAButtonSectionTheArrowIsBlack)
{
    TControlsScene scene("Edits");
    ASSERT_LT(scene.manager->ConstData.ComboBtn.SkinIndex, 0) << "the skin has a button section";
    TSkinnedCombo w(scene, csDropDownList, false);
    const TRect button = w.Box()->ButtonRect();
    ASSERT_FALSE(button.IsEmpty());
    const TOwned<TBitmap> shot = Printed(w.Wnd);
    int black = 0, editText = 0;
    for (int y = button.top; y < button.bottom; ++y)
        for (int x = button.left; x < button.right; ++x) {
            const COLORREF c = PixelAt(shot.get(), x, y);
            black += c == RGB(0, 0, 0);
            editText += c == Rgb(0x102030);
        }
    EXPECT_GT(black, 0);
    EXPECT_EQ(editText, 0);
}
