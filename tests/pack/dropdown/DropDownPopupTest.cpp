// The popup through real input: opened by the button, keys and clicks, its
// hooks in order, placed against the work area, closed keeping or cancelling
// the value, and its footer buttons and size grip.
#include "AdvDropDown.h"
#include "../controls/PackControlsTestSupport.h"
#include "DropDownInput.h"
#include <algorithm>
#include <thread>

using namespace pack_test;

namespace {

using dropdown_input::Key;
using dropdown_input::MouseButton;

// SetCursorPos takes screen pixels, so the point needs no scaling to the 0 to 65535 range of
// absolute mouse input. The messages are pumped after the move, the press and the release, so
// whatever the press sets off has run before the release is sent.
void ClickAt(TControl* Control, POINT P)
{
    const POINT screen = Control->ClientToScreen(P);
    SetCursorPos(screen.x, screen.y);
    Pump();
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    MouseButton(MOUSEEVENTF_LEFTUP);
}

// An editor that writes down its hooks as they run.
class TRecordingDropDown : public TAdvDropDown {
public:
    using TAdvDropDown::TAdvDropDown;
    std::vector<std::string> Calls;
    // The recording overrides write their name before calling the inherited method, so a hook
    // called from within another one is listed after it, in order of entry.
    void BeforeDropDown() override
    {
        Calls.push_back("BeforeDropDown");
        TAdvDropDown::BeforeDropDown();
    }
    void AdjustDropDownSize() override
    {
        Calls.push_back("AdjustDropDownSize");
        TAdvDropDown::AdjustDropDownSize();
    }
    void PlaceControl() override
    {
        Calls.push_back("PlaceControl");
        TAdvDropDown::PlaceControl();
    }
    // Height is left as it comes in and the inherited method is not called, so this hook adds
    // nothing to the popup's size.
    void AfterDropDown(int& Height) override { Calls.push_back("AfterDropDown"); }
    void FocusDropDownControl() override
    {
        Calls.push_back("FocusDropDownControl");
        TAdvDropDown::FocusDropDownControl();
    }
    void CloseDropDown(bool Cancel) override
    {
        Calls.push_back(Cancel ? "CloseDropDown(cancel)" : "CloseDropDown");
        TAdvDropDown::CloseDropDown(Cancel);
    }
};

// The messages a window of this thread was sent, as (message, wParam).
class TSentMessages {
public:
    // A hook limited to the current thread needs no module handle. Since the hook procedure gets
    // no object pointer, the window and the list are static: one recorder can be in use at a time,
    // and each new one starts with an empty list.
    explicit TSentMessages(HWND Window) : hook_(SetWindowsHookExW(WH_CALLWNDPROC, Record, nullptr, GetCurrentThreadId()))
    {
        window_ = Window;
        sent_.clear();
    }
    ~TSentMessages() { UnhookWindowsHookEx(hook_); }
    static const std::vector<std::pair<UINT, WPARAM>>& Sent() { return sent_; }

private:
    static LRESULT CALLBACK Record(int Code, WPARAM W, LPARAM L)
    {
        const auto* msg = reinterpret_cast<const CWPSTRUCT*>(L);
        // WH_CALLWNDPROC reports messages sent to a window, before its procedure runs; posted
        // messages do not show up here. The hook sees all windows of the thread, hence the
        // comparison with window_, and each call is passed on to the next hook.
        if (Code == HC_ACTION && msg->hwnd == window_)
            sent_.push_back({msg->message, msg->wParam});
        return CallNextHookEx(nullptr, Code, W, L);
    }
    static inline HWND window_ = nullptr;
    static inline std::vector<std::pair<UINT, WPARAM>> sent_;
    HHOOK hook_;
};

// A pixel of the screen as 0x00BBGGRR.
COLORREF ScreenPixel(POINT P)
{
    // The device context of the whole screen gives what is really displayed at that point, frames
    // and overlapping windows included. Callers therefore have to let pending painting finish
    // first.
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, P.x, P.y);
    ReleaseDC(nullptr, screen);
    return c;
}

// The fixture starts with the editor focused and the popup closed. The same edit serves as popup
// content and as focus control, so opening moves the focus into the popup; tests that want
// something else clear one or both settings first.
class DropDownPopupTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        other = New<TEdit>(form);
        other->SetBounds(10, 300, 80, 21);
        other->SetParent(form);
        edit = New<TRecordingDropDown>(form);
        edit->SetBounds(20, 20, 150, 21);
        edit->SetParent(form);
        edit->SetTabStop(true);
        content = New<TEdit>(form);
        content->SetBounds(0, 0, 180, 60);
        content->SetTabStop(true);
        edit->SetControl(content);
        edit->SetFocusControl(content);
        ShowForm();
        edit->SetFocus();
        Pump();
    }
    TDropDownForm* Popup() const { return edit->GetDropDownForm(); }
    // Both the popup window and the editor's own flag must say open, so a state where the two
    // disagree counts as closed.
    bool Open() const { return Popup()->GetVisible() && edit->GetDroppedDown(); }
    // Press and release in one go: the press closes an open popup and the
    // release must find it closed well within the 250 ms it waits.
    void ClickButton()
    {
        const POINT screen = edit->GetButton()->ClientToScreen({8, 8});
        SetCursorPos(screen.x, screen.y);
        Pump();
        INPUT in[2]{};
        in[0].type = in[1].type = INPUT_MOUSE;
        in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        SendInput(2, in, sizeof(INPUT));
        Pump();
    }
    RECT PopupRect() const
    {
        RECT r{};
        GetWindowRect(edit->GetDropDownForm()->Handle(), &r);
        return r;
    }

    // A second focusable control outside the editor, for tests that need the editor without the
    // focus.
    TEdit* other = nullptr;
    TRecordingDropDown* edit = nullptr;
    TEdit* content = nullptr;
};

TEST_F(DropDownPopupTest, TheButtonOpensThePopupBelowTheEditWithTheHooksInOrder)
{
    // Editors size the popup themselves: the content fills it once placed.
    edit->SetControl(nullptr);
    edit->GetDropDownHeader()->SetHeight(40);
    // The setup and the two settings above may already have run some hooks, so the list is emptied
    // to hold just this opening.
    edit->Calls.clear();
    std::vector<std::string> events;
    edit->OnBeforeDropDown = [&](TObject*) { events.push_back("OnBeforeDropDown"); };
    edit->OnDropDown = [&](TObject*, bool&) {
        events.push_back("OnDropDown");
        // The event is added to Calls as well, which fixes its place among the hooks: after
        // PlaceControl and before AfterDropDown.
        edit->Calls.push_back("OnDropDown");
    };
    ClickButton();
    ASSERT_TRUE(Open());
    const std::vector<std::string> expected = {"BeforeDropDown", "AdjustDropDownSize", "PlaceControl", "OnDropDown",
                                               "AfterDropDown", "FocusDropDownControl"};
    EXPECT_EQ(edit->Calls, expected);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "OnBeforeDropDown");
    const POINT origin = edit->ClientToScreen({0, 0});
    RECT editRect{};
    GetWindowRect(edit->Handle(), &editRect);
    const RECT popup = PopupRect();
    EXPECT_EQ(popup.left, editRect.left);
    EXPECT_EQ(popup.top, editRect.bottom - 1) << "one pixel over the edit";
    EXPECT_EQ(popup.right - popup.left, 150) << "as wide as the edit";
    // Without a control the popup is only as high as its own parts: 2 for the borders, 40 for the
    // header set above and 22 for the footer, 64 in all.
    EXPECT_EQ(popup.bottom - popup.top, 2 + 40 + 22) << "borders, header and footer";
    // SetControl was cleared but the focus control was not, so content still receives the focus.
    EXPECT_EQ(GetFocus(), content->Handle()) << "the focus is inside";
    EXPECT_TRUE(GetWindowLongW(Popup()->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(GetClassLongW(Popup()->Handle(), GCL_STYLE) & CS_DROPSHADOW);
    EXPECT_EQ(GetWindow(Popup()->Handle(), GW_OWNER), form->Handle());
    (void)origin;
}

TEST_F(DropDownPopupTest, EscapeCancelsEnterKeepsAndTheEditGetsTheFocusBack)
{
    edit->SetText(L"kept");
    struct Case {
        WORD key;
        const wchar_t* value;
    };
    const Case cases[] = {{VK_ESCAPE, L"kept"}, {VK_RETURN, L"typed"}};
    for (const Case& c : cases) {
        // The previous row has just closed the popup, and a button click within 250 ms of that
        // would not open it again.
        Sleep(260);
        ClickButton();
        ASSERT_TRUE(Open());
        // The value is changed while the popup is open, as a choice made in it would. Escape must
        // bring back "kept", and Enter must leave "typed".
        edit->SetRawText(L"typed");
        bool cancelled = false;
        edit->OnDropUp = [&](TObject*, bool Cancelled) { cancelled = Cancelled; };
        Key(c.key);
        EXPECT_FALSE(Open()) << c.key;
        EXPECT_EQ(edit->GetText(), c.value);
        EXPECT_EQ(cancelled, c.key == VK_ESCAPE);
        EXPECT_EQ(GetFocus(), edit->Handle());
        edit->SetText(L"kept");
    }
}

TEST_F(DropDownPopupTest, F4AndAltArrowsToggle)
{
    // With no focus control set, the focus is not sent into the content edit when the popup opens.
    edit->SetFocusControl(nullptr);
    const struct {
        WORD key, modifier;
    } toggles[] = {{VK_F4, 0}, {VK_DOWN, VK_MENU}, {VK_UP, VK_MENU}};
    // Each key is pressed twice, once to open and once to close, so Alt+Up must open a closed
    // popup and Alt+Down must close an open one.
    for (const auto& t : toggles) {
        edit->SetFocus();
        Pump();
        Key(t.key, t.modifier);
        EXPECT_TRUE(Open()) << t.key;
        // The keys reach the editor from the popup as well.
        Key(t.key, t.modifier);
        EXPECT_FALSE(Open()) << t.key;
    }
}

TEST_F(DropDownPopupTest, AClickOnTheButtonWhileOpenClosesWithoutReopening)
{
    ClickButton();
    ASSERT_TRUE(Open());
    // The press closes the popup and the release follows at once, well inside the 250 ms, so the
    // click as a whole must leave it closed. The 300 ms pause further down takes the next click
    // past that limit.
    ClickButton();
    EXPECT_FALSE(Open()) << "the click that closed it does not open it again";
    Sleep(300);
    ClickButton();
    EXPECT_TRUE(Open()) << "a click after 250 ms opens it";
}

TEST_F(DropDownPopupTest, AClickElsewhereClosesByCancelOnDeActivate)
{
    for (bool cancel : {true, false}) {
        edit->SetText(L"before");
        Popup()->SetCancelOnDeActivate(cancel);
        Sleep(260);
        ClickButton();
        ASSERT_TRUE(Open());
        edit->SetRawText(L"chosen");
        // The point lies on bare form: the editor covers x 20 to 170 and y 20 to 41, and the other
        // edit starts at y 300. The popup closes because it loses the activation, not because
        // another control takes the click.
        ClickAt(form, {300, 200});
        EXPECT_FALSE(Open());
        EXPECT_EQ(edit->GetText(), cancel ? L"before" : L"chosen");
    }
}

TEST_F(DropDownPopupTest, AWindowOwnedByThePopupKeepsItOpen)
{
    ClickButton();
    ASSERT_TRUE(Open());
    auto* dialog = New<TForm>(nullptr);
    dialog->SetBorderStyle(bsSizeable);
    // Giving the popup's window as parent ties the dialog to the popup. That tie is what separates
    // this case from a click elsewhere, since the popup loses the activation in both.
    dialog->SetParentWindow(Popup()->Handle());
    dialog->SetBounds(600, 100, 200, 120);
    dialog->Show();
    SetForegroundWindow(dialog->Handle());
    Pump();
    EXPECT_TRUE(Open()) << "a dialog of the popup's own";
    // The dialog was created without an owner, so it is freed by hand, and before the popup it
    // belongs to is closed.
    dialog->Free();
    Pump();
    edit->HideDropDown(false);
    Pump();
    Sleep(260);
    // ClickButton sends real mouse input, so the form is brought back to the front to be the
    // window under the cursor.
    SetForegroundWindow(form->Handle());
    Pump();
    ClickButton();
    EXPECT_TRUE(Open()) << "and it opens again afterwards";
}

TEST_F(DropDownPopupTest, AVetoKeepsItClosedUntilTheNextTry)
{
    bool accept = false;
    // The handler reads accept by reference, so one handler refuses the first opening and allows
    // the second once the variable is switched.
    edit->OnDropDown = [&](TObject*, bool& acceptdrop) { acceptdrop = accept; };
    edit->ShowDropDown();
    Pump();
    EXPECT_FALSE(Open());
    EXPECT_FALSE(edit->GetDroppedDown());
    accept = true;
    edit->ShowDropDown();
    Pump();
    EXPECT_TRUE(Open());
}

TEST_F(DropDownPopupTest, PlacementAgainstTheScreenAndTheWorkArea)
{
    edit->SetControl(nullptr);
    edit->GetDropDownHeader()->SetVisible(false);
    edit->GetDropDownFooter()->SetVisible(false);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    struct Case {
        TDropPosition position;
        int formLeft, formTop;
        int width, height;
    };
    // A width or height of 0 leaves the size to the editor. In the dpAuto row the form's top is
    // 150 above the screen's bottom, and the editor starts at least 20 lower and is 21 high, so
    // less than 110 pixels remain below it for a popup of 150.
    const Case cases[] = {
        {dpDown, 40, 40, 0, 0},                        // as wide as the edit, 50 high at least
        {dpUp, 40, 300, 0, 150},                       // above the edit
        {dpAuto, 40, screenHeight - 150, 0, 150},      // no room below: above
        {dpDown, work.right - 200, 40, 400, 100},      // pulled back inside the work area
    };
    for (const Case& c : cases) {
        // A short pause is enough because ShowDropDown is called directly; the 250 ms wait
        // concerns clicks on the button.
        Sleep(10);
        form->SetBounds(c.formLeft, c.formTop, 500, 120);
        Pump();
        edit->SetDropPosition(c.position);
        edit->SetDropDownWidth(c.width);
        edit->SetDropDownHeight(c.height);
        edit->ShowDropDown();
        Pump();
        ASSERT_TRUE(Open());
        RECT e{};
        GetWindowRect(edit->Handle(), &e);
        const RECT p = PopupRect();
        // The editor is 150 wide, so the automatic width comes to 150 here.
        const int w = c.width ? c.width : std::max(150, 80);
        const int h = c.height ? c.height : 50;
        EXPECT_EQ(p.right - p.left, w) << c.position;
        EXPECT_EQ(p.bottom - p.top, h) << c.position;
        // Below, the popup covers the last pixel row of the edit. Above, it ends exactly where the
        // edit begins, with no overlap.
        if (c.position == dpDown)
            EXPECT_EQ(p.top, e.bottom - 1);
        else
            EXPECT_EQ(p.top, e.top - h);
        // In the last row the form starts 200 left of the work area's right edge and the editor at
        // least 20 further in, so a popup 400 wide would stick out by 220 or more. It must then
        // end flush with the edge instead of lining up with the edit.
        if (e.left + w > work.right)
            EXPECT_EQ(p.right, work.right);
        else
            EXPECT_EQ(p.left, e.left);
        edit->HideDropDown(false);
        Pump();
    }
}

TEST_F(DropDownPopupTest, TheSizeTheUserGaveIsKeptUntilTheHeightIsSet)
{
    edit->ShowDropDown();
    Pump();
    ASSERT_TRUE(Open());
    // Resizing the window directly stands in for a drag by the user; the editor isn't told of the
    // new size through its own properties.
    SetWindowPos(Popup()->Handle(), nullptr, 0, 0, 260, 170, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    edit->HideDropDown(false);
    Pump();
    edit->ShowDropDown();
    Pump();
    RECT r = PopupRect();
    EXPECT_EQ(r.right - r.left, 260);
    EXPECT_EQ(r.bottom - r.top, 170);
    edit->HideDropDown(false);
    // Setting the height replaces the user's 170 with 90 but must leave the user's width of 260
    // alone, so the two are remembered separately.
    edit->SetDropDownHeight(90);
    edit->ShowDropDown();
    Pump();
    r = PopupRect();
    EXPECT_EQ(r.bottom - r.top, 90);
    EXPECT_EQ(r.right - r.left, 260) << "the width is still the user's";
}

TEST_F(DropDownPopupTest, FooterButtonsCloseByTheirModalResult)
{
    edit->SetFocusControl(nullptr);
    edit->SetDropDownWidth(300);
    struct Case {
        TModalResult result;
        bool closes;
        bool cancels;
    };
    // mrOk closes and keeps the value, mrCancel closes and restores it, and the other two results
    // leave the popup open. The buttons are added in the order of the rows, so row i belongs to
    // button i.
    const Case cases[] = {{mrOk, true, false}, {mrCancel, true, true}, {mrRetry, false, false}, {mrNone, false, false}};
    TFooterButtons* buttons = edit->GetDropDownFooter()->GetButtons();
    for (const Case& c : cases) {
        TFooterButton* item = buttons->Add();
        item->SetCaption(L"B" + IntToStr(c.result));
        item->SetModalResult(c.result);
    }
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        edit->SetText(L"before");
        Sleep(260);
        edit->ShowDropDown();
        Pump();
        ASSERT_TRUE(Open());
        // The value now differs from "before", so the text shows afterwards whether the close kept
        // or cancelled it.
        edit->SetRawText(L"chosen");
        int clicked = -1;
        edit->OnDropDownFooterButtonClick = [&](TObject* Sender, int Index) {
            EXPECT_EQ(Sender, edit);
            clicked = Index;
        };
        auto* button = static_cast<TAdvButton*>(Popup()->GetFooter()->GetButtonList()->GetItem(i));
        ClickAt(button, {4, 4});
        EXPECT_EQ(clicked, i) << c.result;
        EXPECT_EQ(Open(), !c.closes) << c.result;
        // While the popup stays open nothing has been decided about the value, so it is checked in
        // the closing rows alone.
        if (c.closes)
            EXPECT_EQ(edit->GetText(), c.cancels ? L"before" : L"chosen") << c.result;
        // The mrRetry and mrNone rows leave the popup open, and the next row has to start from a
        // closed one.
        edit->HideDropDown(false);
        Pump();
    }
    // Enter on a focused footer button closes without the click event.
    Sleep(260);
    edit->ShowDropDown();
    Pump();
    int clicked = -1;
    edit->OnDropDownFooterButtonClick = [&](TObject*, int Index) { clicked = Index; };
    // Item 0 is the mrOk button, so Enter on it must close the popup while clicked keeps its
    // starting value of -1.
    auto* ok = static_cast<TAdvButton*>(Popup()->GetFooter()->GetButtonList()->GetItem(0));
    ok->SetFocus();
    Pump();
    Key(VK_RETURN);
    EXPECT_FALSE(Open());
    EXPECT_EQ(clicked, -1);
}

TEST_F(DropDownPopupTest, DraggingTheGripResizesThePopup)
{
    edit->SetControl(nullptr);
    edit->SetDropDownWidth(200);
    edit->SetDropDownHeight(120);
    edit->ShowDropDown();
    Pump();
    ASSERT_TRUE(Open());
    TAdvFooter* footer = Popup()->GetFooter();
    ASSERT_TRUE(footer->SizeGripActive());
    const RECT before = PopupRect();
    // Five pixels in from the footer's bottom right corner, a point that falls on the size grip.
    const POINT grip = footer->ClientToScreen({footer->GetWidth() - 5, footer->GetHeight() - 5});
    SetCursorPos(grip.x, grip.y);
    Pump();
    // The system's sizing loop runs inside the press; the rest of the drag
    // comes from another thread.
    std::thread drag([grip] {
        // The thread is started before the press, because the call that sends the press does not
        // return until the sizing loop ends. The pause gives that loop time to begin.
        Sleep(300);
        for (int step = 1; step <= 5; ++step) {
            SetCursorPos(grip.x + step * 10, grip.y + step * 8);
            // A relative move of zero adds a mouse event at the position just set, so the sizing
            // loop gets input for each step. Five steps of 10 by 8 pixels move the cursor 50 to
            // the right and 40 down.
            INPUT move{};
            move.type = INPUT_MOUSE;
            move.mi.dwFlags = MOUSEEVENTF_MOVE;
            SendInput(1, &move, sizeof(move));
            Sleep(50);
        }
        // The release ends the sizing loop. Without it MouseButton would not return and the join
        // below would not be reached.
        INPUT up{};
        up.type = INPUT_MOUSE;
        up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
        SendInput(1, &up, sizeof(up));
    });
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    drag.join();
    Pump();
    const RECT after = PopupRect();
    // The growth is checked without an exact amount. The top left corner must stay put, since the
    // bottom right one is being dragged.
    EXPECT_GT(after.right - after.left, before.right - before.left);
    EXPECT_GT(after.bottom - after.top, before.bottom - before.top);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
}

TEST_F(DropDownPopupTest, TheSurfaceBetweenChildrenPaintsItselfAndTakesNoMouse)
{
    edit->SetControl(nullptr);
    edit->SetFocusControl(nullptr);
    content->SetVisible(false);
    edit->GetDropDownHeader()->SetVisible(false);
    edit->GetDropDownFooter()->SetVisible(false);
    edit->SetDropDownWidth(120);
    edit->SetDropDownHeight(80);
    edit->SetDropDownColor(clRed);
    // With no second colour the surface is plain red, so any point inside the border can be
    // compared with one exact value.
    edit->SetDropDownColorTo(clNone);
    edit->SetDropDownBorderWidth(2);
    edit->SetDropDownBorderColor(clBlue);
    // The recorder has to be in place before the popup opens, because the form gets its activation
    // messages during the opening.
    TSentMessages toForm(form->Handle());
    edit->ShowDropDown();
    Pump();
    ASSERT_TRUE(Open());
    const HWND popup = Popup()->Handle();
    // Pending painting is forced through now, since the checks below read the pixels from the
    // screen.
    UpdateWindow(popup);
    Pump();
    const RECT r = PopupRect();
    EXPECT_EQ(ScreenPixel({r.left + 60, r.top + 40}), RGB(255, 0, 0)) << "background colour inside the border";
    // The border is 2 wide, so columns 0 and 1 belong to it and column 2 is the first of the
    // background.
    EXPECT_EQ(ScreenPixel({r.left + 2, r.top + 40}), RGB(255, 0, 0)) << "the background starts inside the border";
    EXPECT_EQ(ScreenPixel({r.left, r.top + 40}), RGB(0, 0, 255)) << "border";
    EXPECT_EQ(ScreenPixel({r.left + 60, r.top}), RGB(0, 0, 255)) << "border";

    // Activated, it keeps the main window's caption active.
    EXPECT_EQ(GetActiveWindow(), popup);
    const auto& sent = TSentMessages::Sent();
    // The form may be told first to draw its caption inactive and then active again, so the search
    // runs from the end and the last message counts. A wParam of 1 asks for the active caption.
    auto last = std::find_if(sent.rbegin(), sent.rend(), [](const auto& m) { return m.first == WM_NCACTIVATE; });
    ASSERT_NE(last, sent.rend());
    EXPECT_EQ(last->second, 1u);

    EXPECT_EQ(SendMessageW(popup, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTALLKEYS);
    // The points are offsets in a popup of 120 by 80. The point 115,75 is 5 pixels from both edges
    // and hits the corner when sizing is on; 105,75 and 115,65 are 15 from one edge and already
    // miss it.
    const struct {
        bool sizeable;
        POINT at;
        LRESULT hit;
    } hits[] = {
        {false, {60, 40}, HTNOWHERE},
        {false, {115, 75}, HTNOWHERE},
        {true, {115, 75}, HTBOTTOMRIGHT},
        {true, {105, 75}, HTNOWHERE},
        {true, {115, 65}, HTNOWHERE},
    };
    for (const auto& h : hits) {
        Popup()->SetSizeable(h.sizeable);
        // WM_NCHITTEST carries screen coordinates, so the popup's corner is added to each offset.
        EXPECT_EQ(SendMessageW(popup, WM_NCHITTEST, 0, MAKELPARAM(r.left + h.at.x, r.top + h.at.y)), h.hit)
            << h.sizeable << " " << h.at.x << "," << h.at.y;
    }
    Popup()->SetSizeable(false);

}

TEST_F(DropDownPopupTest, ADisabledOrReadOnlyEditorDoesNotOpen)
{
    // The last row opens with the same calls, which shows that the two refusals come from the
    // settings and not from the setup.
    const struct {
        bool enabled, readOnly, opens;
    } cases[] = {{false, false, false}, {true, true, false}, {true, false, true}};
    for (const auto& c : cases) {
        edit->SetEnabled(c.enabled);
        edit->SetReadOnly(c.readOnly);
        edit->ShowDropDown();
        Pump();
        EXPECT_EQ(Open(), c.opens) << c.enabled << c.readOnly;
        edit->HideDropDown(false);
        Pump();
    }
}

// The edit's own border by its colours and focus, and the highlighted value
// of a focused edit whose typing is off.
TEST_F(DropDownPopupTest, BordersFollowTheColoursAndTheFocus)
{
    other->SetFocus();
    Pump();
    // Coordinates count from the window's outer corner and not from the client area, so 0 is the
    // outermost column or row of the frame.
    auto pixel = [&](int X, int Y) {
        RECT w{};
        GetWindowRect(edit->Handle(), &w);
        return ScreenPixel({w.left + X, w.top + Y});
    };
    const struct {
        const char* name;
        TColor border, focusBorder;
        bool focused;
        COLORREF frame;
    } cases[] = {
        {"border colour, not focused", clRed, clLime, false, RGB(255, 0, 0)},
        {"border colour also focused without a focus colour", clRed, clNone, true, RGB(255, 0, 0)},
        {"focus colour only, focused", clNone, clLime, true, RGB(0, 255, 0)},
    };
    for (const auto& c : cases) {
        edit->SetBorderColor(c.border);
        edit->SetFocusBorderColor(c.focusBorder);
        (c.focused ? static_cast<TWinControl*>(edit) : other)->SetFocus();
        Pump();
        // RDW_FRAME includes the non-client area, where a window's border is drawn, and
        // RDW_UPDATENOW paints before the call returns, so the pixels read next are current.
        RedrawWindow(edit->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
        Pump();
        EXPECT_EQ(pixel(0, 10), c.frame) << c.name;
        EXPECT_EQ(pixel(60, 0), c.frame) << c.name;
    }
    // No custom frame: the focus colour only, not focused; both colours,
    // focused (the border colour stands back and the focus colour is not drawn).
    const struct {
        // The focus colour is still clLime from the last row above. The first entry is therefore
        // the focus colour alone without the focus, and the second has both colours with the
        // focus.
        TColor border;
        bool focused;
    } bare[] = {{clNone, false}, {clRed, true}};
    for (const auto& c : bare) {
        edit->SetBorderColor(c.border);
        (c.focused ? static_cast<TWinControl*>(edit) : other)->SetFocus();
        Pump();
        RedrawWindow(edit->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
        Pump();
        // What the plain frame looks like is left open; the check is that neither the lime nor the
        // red shows up in it.
        EXPECT_NE(pixel(0, 10), RGB(0, 255, 0)) << c.focused;
        EXPECT_NE(pixel(0, 10), RGB(255, 0, 0)) << c.focused;
    }
    edit->SetBorderColor(clNone);

    // Typing off and focused: the value in highlight colours in a black frame.
    edit->SetFocusBorderColor(clNone);
    edit->SetText(L"value");
    edit->SetEditorEnabled(false);
    edit->SetFocus();
    Pump();
    RedrawWindow(edit->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    Pump();
    RECT client{};
    GetClientRect(edit->Handle(), &client);
    const POINT origin = edit->ClientToScreen({0, 0});
    EXPECT_EQ(ScreenPixel({origin.x + 2, origin.y + 10}), RGB(0, 0, 0)) << "the black frame";
    // At 100 pixels in, the point is well to the right of the short text "value", so it meets the
    // highlight background and no letter.
    EXPECT_EQ(ScreenPixel({origin.x + 100, origin.y + 10}), GetSysColor(COLOR_HIGHLIGHT)) << "highlight inside";
}

} // namespace

