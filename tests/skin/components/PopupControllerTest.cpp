// The popup controller on real forms without a skin: where a popup goes and
// which way it opens, its shadow, that it never takes activation, and how it
// closes (a real click on the control, held open while forbidden, the
// control destroyed under it), leaving nothing behind.
#include "PointerKept.h"
#include "PopupTestScene.h"
#include "RealInput.h"
#include "acSBUtils.h"
#include "sFormAnimations.h"
#include <algorithm>

using namespace popuptest;

// The direction is a sum of two bits, as the expectations below decode it: 1 means the popup opens
// above the control, 2 means it is moved left to stay inside the work area. 0 is plain below and
// left-aligned, and 3 is both at once.
TEST(PopupController, PlacementFollowsTheWorkAreaAndSetsTheDirection)
{
    // All positions derive from the work area, not from fixed coordinates, so the cases hold on a
    // screen of another size or with the taskbar at another edge.
    const TRect wa = WorkArea();
    struct Case {
        const char* what;
        int parentX, parentY;
        int direction;
    } cases[] = {
        {"room below", wa.left + 50, wa.top + 50, 0},
        {"near the bottom", wa.left + 50, wa.bottom - 60, 1},
        {"near the right edge", wa.right - 120, wa.top + 50, 2},
        {"near the bottom right", wa.right - 120, wa.bottom - 60, 3},
    };
    // A scene of its own for each case keeps the handler and window state of one placement from
    // influencing the next.
    for (const Case& c : cases) {
        TPopupScene scene;
        scene.PlaceParent(c.parentX, c.parentY);
        const RECT control = scene.ControlRect();
        scene.controller->ShowForm(scene.popup.get(), scene.control);
        Pump();
        EXPECT_EQ(scene.controller->AnimDirection, c.direction) << c.what;
        const RECT popup = scene.PopupRect();
        // The popup is 100 high. For a control with top 700 and bottom 721, opening above gives
        // 700 - 1 - 100 = 599, so the popup ends at 699 with one free row before the control.
        // Opening below gives 719, which overlaps the control's last two rows.
        const int expectedTop = (c.direction & 1) ? control.top - 1 - 100 : control.bottom - 2;
        // The popup is 200 wide. When moved left it lies flush with the work area: a right edge of
        // 1920 gives a left of 1720, whatever the control's own position.
        const int expectedLeft = (c.direction & 2) ? wa.right - 200 : control.left;
        EXPECT_EQ(popup.top, expectedTop) << c.what;
        EXPECT_EQ(popup.left, expectedLeft) << c.what;
        EXPECT_TRUE(IsWindowVisible(scene.popup->GetHandle())) << c.what;
        EXPECT_TRUE(GetWindowLongW(scene.popup->GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST) << c.what;
        // GetActiveWindow answers for this thread only and GetForegroundWindow for the whole
        // desktop, so both are asked.
        EXPECT_NE(GetActiveWindow(), scene.popup->GetHandle()) << c.what;
        EXPECT_NE(GetForegroundWindow(), scene.popup->GetHandle()) << c.what;
        // The flag is global, so one left set by this opening would also be seen by later popups
        // and tests.
        EXPECT_FALSE(AnimationRunning);
    }
}

// Without a control the point stands for both of its edges: below it the top is y - 2, above it y
// - 100 - 1. With a work area bottom of 1040 the second case has y = 1020 and expects 919.
TEST(PopupController, FromAPointOpensAnimatedAndNeverActive)
{
    const TRect wa = WorkArea();
    struct Case {
        const char* what;
        POINT at;
        int direction;
        int left, top;
    } cases[] = {
        {"room below", {wa.left + 40, wa.top + 40}, 0, wa.left + 40, wa.top + 38},
        {"near the bottom", {wa.left + 40, wa.bottom - 20}, 1, wa.left + 40, wa.bottom - 20 - 100 - 1},
        {"near the right", {wa.right - 50, wa.top + 40}, 2, wa.right - 200 - 1, wa.top + 38},
    };
    // Moved left, a popup opened from a point stops one pixel short of the work area's edge,
    // unlike one opened from a control. With a right edge of 1920 the point is at 1870, 1870 + 200
    // does not fit, and the left becomes 1719.
    for (const Case& c : cases) {
        TPopupScene scene;
        scene.controller->ShowFormPos(scene.popup.get(), TPoint(c.at.x, c.at.y));
        Pump();
        EXPECT_EQ(scene.controller->AnimDirection, c.direction) << c.what;
        const RECT popup = scene.PopupRect();
        EXPECT_EQ(popup.left, c.left) << c.what;
        EXPECT_EQ(popup.top, c.top) << c.what;
        EXPECT_TRUE(IsWindowVisible(scene.popup->GetHandle())) << c.what;
        EXPECT_NE(GetActiveWindow(), scene.popup->GetHandle()) << c.what;
        EXPECT_FALSE(AnimationRunning) << c.what;
    }
}

TEST(PopupController, WithoutASkinTheShadowLies13PixelsAround)
{
    TPopupScene scene;
    scene.PlaceParent(WorkArea().left + 60, WorkArea().top + 60);
    scene.controller->ShowForm(scene.popup.get(), scene.control);
    Pump();
    TacFormHandler* handler = scene.Handler();
    // The handler and its shadow form are dereferenced from here on, so a null ends the test at
    // once instead of crashing the suite.
    ASSERT_NE(handler, nullptr);
    ASSERT_NE(handler->ShadowForm, nullptr);
    const TRect margins = handler->ShadowForm->ShadowSize();
    // ShadowSize gives the margins on the four sides, not a width and height. Around a popup of
    // 200 by 100 the shadow window therefore measures 226 by 126.
    EXPECT_EQ(margins, TRect(13, 13, 13, 13));
    const RECT popup = scene.PopupRect();
    RECT shadow;
    GetWindowRect(handler->ShadowForm->GetHandle(), &shadow);
    EXPECT_TRUE(IsWindowVisible(handler->ShadowForm->GetHandle()));
    EXPECT_EQ(shadow.left, popup.left - 13);
    EXPECT_EQ(shadow.top, popup.top - 13);
    EXPECT_EQ(shadow.right, popup.right + 13);
    EXPECT_EQ(shadow.bottom, popup.bottom + 13);
    // Click-through.
    EXPECT_EQ(SendMessageW(handler->ShadowForm->GetHandle(), WM_NCHITTEST, 0, MAKELPARAM(shadow.left + 2, shadow.top + 2)),
              HTTRANSPARENT);
}

// The three clicks depend on their order: the first must leave the popup open, the second closes
// it, and only a popup already closed lets the third through to the control.
TEST(PopupController, AClickOnTheControlClosesAndIsSwallowedUnlessForbidden)
{
    TPopupScene scene;
    scene.PlaceParent(WorkArea().left + 60, WorkArea().top + 60);
    const RECT control = scene.ControlRect();
    // Each click at another place: two at one place would make a double click.
    const int y = (control.top + control.bottom) / 2;
    // All three points share the control's middle row, 20 pixels apart.
    const POINT first{control.left + 10, y}, second{control.left + 30, y}, third{control.left + 50, y};

    scene.controller->ShowForm(scene.popup.get(), scene.control);
    Pump();
    scene.controller->ClosingForbide(scene.popup.get());
    ClickAt(first);
    EXPECT_TRUE(IsWindowVisible(scene.popup->GetHandle())) << "forbidden to close";
    scene.controller->ClosingAllow(scene.popup.get());
    // The count is taken after the forbidden click, so the test makes no claim on whether that one
    // reached the control. Only the closing click and the one after it are measured.
    const int clicksBefore = scene.controlClicks;
    ClickAt(second);
    EXPECT_FALSE(IsWindowVisible(scene.popup->GetHandle()));
    EXPECT_EQ(scene.controlClicks, clicksBefore) << "the closing click is swallowed";
    ClickAt(third);
    EXPECT_EQ(scene.controlClicks, clicksBefore + 1) << "later clicks reach the control";
}

// What closes an open popup and what keeps it: the capture rules of the
// periodic check (run here at once), the control's cancel and focus
// messages, another window's plain z-order change, the form's own
// refusals, and a real click on the control under the shadow's margin with
// the shadow lying above the control's form.
TEST(PopupController, WhatClosesAnOpenPopupAndWhatKeepsIt)
{
    // Each act is one cause taken alone. The capture acts are judged by the check, while the
    // others send the popup or the control a message, or click for real.
    enum Act { CaptureByParent, CaptureByControl, CaptureByPopupChild, CaptureHeldAtOpening, CaptureHeldIgnored,
               CancelMode, FocusChanged, OtherWindowsZOrder, OwnZOrder, CloseRefused, CloseActionNone,
               ClickUnderTheShadow };
    struct Case {
        const char* what;
        Act act;
        bool closes;
    } cases[] = {
        {"the parent form takes the capture", CaptureByParent, true},
        {"the control takes the capture", CaptureByControl, false},
        {"a child of the popup takes the capture", CaptureByPopupChild, false},
        {"the capture it opened under", CaptureHeldAtOpening, false},
        {"the capture it opened under, ignored", CaptureHeldIgnored, true},
        {"the control is told to cancel modes", CancelMode, true},
        {"the control's focus changes", FocusChanged, true},
        {"another window's plain z-order change", OtherWindowsZOrder, true},
        {"the popup's own z-order change", OwnZOrder, false},
        {"the form refuses to close", CloseRefused, false},
        {"the form's own close answers none", CloseActionNone, false},
        {"a real click on the control under the shadow", ClickUnderTheShadow, true},
    };
    for (const Case& c : cases) {
        TPopupScene scene;
        scene.PlaceParent(WorkArea().left + 60, WorkArea().top + 60);
        // This panel gives the popup a child with a window handle of its own, which the capture
        // case needs.
        auto* child = New<TPanel>(scene.popup.get());
        child->SetParent(scene.popup.get());
        child->SetBounds(10, 10, 50, 30);
        // The refusal has to be in place before the popup opens, since the act that tries to close
        // it follows without any pumping.
        if (c.act == CloseRefused)
            scene.popup->OnCloseQuery = [](TObject*, bool& CanClose) { CanClose = false; };
        if (c.act == CloseActionNone)
            scene.popup->OnClose = [](TObject*, TCloseAction& Action) { Action = caNone; };
        // The capture is taken before ShowForm, so the controller meets it already held when it
        // opens the popup. Taken afterwards, it would be the same case as CaptureByParent.
        if (c.act == CaptureHeldAtOpening || c.act == CaptureHeldIgnored)
            SetCapture(scene.parent->GetHandle());
        // The two cases with a capture held at opening differ in this flag alone: left false the
        // popup stays, set true the old capture counts like a new one and closes it.
        scene.controller->IgnoreCapture = c.act == CaptureHeldIgnored;
        // No pumping before the act: the periodic check would judge the
        // capture held at opening on its own.
        scene.controller->ShowForm(scene.popup.get(), scene.control);
        ASSERT_TRUE(IsWindowVisible(scene.popup->GetHandle())) << c.what;
        TacFormHandler* handler = scene.Handler();
        ASSERT_NE(handler, nullptr) << c.what;
        switch (c.act) {
        case CaptureByParent:
            SetCapture(scene.parent->GetHandle());
            break;
        case CaptureByControl:
            SetCapture(scene.control->GetHandle());
            break;
        case CaptureByPopupChild:
            SetCapture(child->GetHandle());
            break;
        case CancelMode:
            // Perform hands the message straight to the control's window method, so its effect is
            // there on return and no queue is involved.
            scene.control->Perform(CM_CANCELMODE, 0, 0);
            break;
        case FocusChanged:
        case CloseRefused:
        case CloseActionNone:
            // The refusing forms get the very message that closes the popup in the FocusChanged
            // case. If they stay open, it is their OnCloseQuery or OnClose answer that kept them.
            scene.control->Perform(CM_FOCUSCHANGED, 0, 0);
            break;
        case OtherWindowsZOrder:
        case OwnZOrder: {
            // The message goes to the popup in both cases, and only the window named in the
            // structure differs. The flags leave out SWP_NOZORDER, so the change described is one
            // of z-order alone, without size, position or activation.
            WINDOWPOS pos{c.act == OwnZOrder ? scene.popup->GetHandle() : scene.parent->GetHandle(), nullptr, 0, 0, 0, 0,
                          SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE};
            SendMessageW(scene.popup->GetHandle(), WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
            break;
        }
        case ClickUnderTheShadow: {
            // Unlike the other acts, this one needs the popup and its shadow settled on the
            // screen, because the system itself decides which window the click meets.
            Pump();
            const HWND shadow = handler->ShadowForm->GetHandle();
            // The popup starts at control.bottom - 2 and the shadow 13 rows higher, at
            // control.bottom - 15. A point at control.bottom - 4 is thus on the control, two rows
            // above the popup and within the shadow's margin.
            const RECT control = scene.ControlRect();
            // Above the popup's top row, inside the shadow's top margin.
            const POINT at{control.left + 20, control.bottom - 4};
            RECT shadowRect;
            GetWindowRect(shadow, &shadowRect);
            ASSERT_TRUE(PtInRect(&shadowRect, at)) << c.what;
            const RECT popupRect = scene.PopupRect();
            ASSERT_FALSE(PtInRect(&popupRect, at)) << c.what;
            // Where the z-order ends after opening varies; the shadow is put
            // between the pointer and the control's form.
            SetWindowPos(shadow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            // GW_HWNDNEXT walks down the z-order. Reaching the parent proves that it lies below
            // the shadow; running off the end gives null, meaning it was above, and the case would
            // prove nothing.
            HWND below = shadow;
            while (below && below != scene.parent->GetHandle())
                below = GetWindow(below, GW_HWNDNEXT);
            ASSERT_NE(below, nullptr) << c.what << ": the shadow lies above the control's form";
            const testing_support::TPointerKept pointer;
            std::vector<INPUT> click = testing_support::ClickInput(at);
            // Injected input passes through the system's own hit testing, so it reaches the
            // control only if the shadow lets it through. A message sent to the control's window
            // would skip that step. SendInput returns how many events it inserted.
            ASSERT_EQ(SendInput(static_cast<UINT>(click.size()), click.data(), sizeof(INPUT)), click.size()) << c.what;
            Pump(30);
            break;
        }
        default:
            break;
        }
        // GetCapture sees only windows of this thread. With a capture held, the check's procedure
        // is called directly, so the result does not hang on when its timer next fires.
        if (GetCapture())
            handler->CheckTimerProc(nullptr);
        Pump();
        // The capture is released before the scene goes, so the next case does not open its popup
        // under a capture left by this one.
        ReleaseCapture();
        EXPECT_EQ(!IsWindowVisible(scene.popup->GetHandle()), c.closes) << c.what;
    }
}

TEST(PopupController, AControlDestroyedWhileItsPopupShowsLeavesNothing)
{
    // The counts are taken before the scene exists and compared after its block ends, so they
    // cover the forms and the controller as well as the popup's shadow and handler.
    const DWORD gdiBefore = testing_support::GdiObjectCount();
    const DWORD userBefore = testing_support::UserObjectCount();
    {
        TPopupScene scene;
        scene.PlaceParent(WorkArea().left + 60, WorkArea().top + 60);
        scene.controller->ShowForm(scene.popup.get(), scene.control);
        Pump();
        ASSERT_EQ(scene.controller->FormHandlers.size(), 1u);
        scene.control->Free();
        // The scene still holds the pointer, and clearing it keeps its later cleanup from touching
        // the freed control.
        scene.control = nullptr;
        Pump();
        // The handler's slot stays in the list and is only emptied. Code that walks FormHandlers
        // must therefore expect null entries.
        EXPECT_EQ(scene.controller->FormHandlers[0], nullptr);
        EXPECT_FALSE(AnimationRunning);
        // The popup's own window method is back.
        scene.popup->Hide();
        Pump();
    }
    // Pumping again gives windows and timers whose release waits for a message the chance to go
    // before the counts are read.
    Pump(30);
    EXPECT_LE(testing_support::GdiObjectCount(), gdiBefore);
    EXPECT_LE(testing_support::UserObjectCount(), userBefore);
}

namespace {

// ---------------------------------------------------------------------------
// Another application: this suite's child test in a process of its own, with
// one top-level window until it is told to close.

const wchar_t* const OtherChildVariable = L"TAVELIN_POPUP_OTHER_APPLICATION";
// The name is the link between the two processes: the child registers its window class under it
// and the parent searches for it.
const wchar_t* const OtherClass = L"TavelinPopupOtherApplication";

LRESULT CALLBACK OtherWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    // Ends the child's message loop, and with it the child test and its process.
    if (Msg == WM_DESTROY)
        PostQuitMessage(0);
    if (Msg == WM_TIMER) {
        // Never outlive a parent that failed to close us.
        DestroyWindow(Wnd);
        return 0;
    }
    return DefWindowProcW(Wnd, Msg, WParam, LParam);
}

// Owns the child process from start to end. The constructor returns once the child's window is
// visible or the wait has run out, so a caller must test Window() before using it.
class TOtherApplication {
public:
    TOtherApplication()
    {
        wchar_t exe[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, exe, MAX_PATH);
        std::wstring command = L"\"" + std::wstring(exe) + L"\" --gtest_filter=PopupOtherApplicationChild.*";
        // The child inherits this process's environment, which is how it learns its role. The
        // variable is removed right after the start, so the child test still skips itself when
        // this process comes to run it.
        SetEnvironmentVariableW(OtherChildVariable, L"1");
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        // CreateProcessW may write into the command line it is given, which is why it gets the
        // string's own mutable buffer.
        started_ = CreateProcessW(exe, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                  &process_) != FALSE;
        SetEnvironmentVariableW(OtherChildVariable, nullptr);
        // At most 3000 rounds with 10 ms sleeps, so about 30 seconds. A failed start skips the
        // loop and leaves the window null.
        for (int i = 0; started_ && !window_ && i < 3000; ++i) {
            HWND found = FindWindowW(OtherClass, nullptr);
            DWORD pid = 0;
            // Another process may own a window of the same class, for instance a second run of the
            // suite, so the process id must match. Visibility is required too, because the window
            // exists a moment before it is shown.
            if (found && GetWindowThreadProcessId(found, &pid) && pid == process_.dwProcessId &&
                IsWindowVisible(found))
                window_ = found;
            else
                Sleep(10);
        }
    }
    ~TOtherApplication()
    {
        if (!started_)
            return;
        // Posted, not sent, so that a child that hangs cannot block this destructor. WM_CLOSE
        // leads through the default procedure to WM_DESTROY and the end of the child's loop.
        if (window_)
            PostMessageW(window_, WM_CLOSE, 0, 0);
        // The child gets 30 seconds to leave by itself and is ended by force after that. Both
        // handles are closed on either path.
        if (WaitForSingleObject(process_.hProcess, 30000) != WAIT_OBJECT_0)
            TerminateProcess(process_.hProcess, 1);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    HWND Window() const { return window_; }

private:
    bool started_ = false;
    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
};

// Pumps until the popup has gone or a generous bound has passed.
void PumpUntilHidden(HWND Popup)
{
    // It returns the same way whether the popup went or the bound ran out, so callers check the
    // visibility themselves afterwards.
    for (int i = 0; i < 2000 && IsWindowVisible(Popup); ++i)
        Pump(1);
}

// Tells when a component goes.
class TFreeWatch : public TComponent {
public:
    using TComponent::TComponent;
    // FreeNotification makes the component announce its destruction to this watcher, even though
    // neither owns the other.
    void Watch(TComponent* Component) { Component->FreeNotification(this); }
    bool Freed(TComponent* Component) const
    {
        // Compares addresses only, so it may be asked about a component that no longer exists.
        return std::find(freed_.begin(), freed_.end(), Component) != freed_.end();
    }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        // The component is being destroyed at this moment, so nothing but its address is kept.
        if (Operation == opRemove)
            freed_.push_back(AComponent);
    }

private:
    std::vector<TComponent*> freed_;
};

} // namespace

TEST(PopupOtherApplicationChild, ShowsAWindowUntilClosed)
{
    // With no buffer the call returns the size needed, which is 2 for the value "1" and its
    // terminator, and 0 when the variable is not set. An ordinary run of the suite thus skips this
    // test.
    if (GetEnvironmentVariableW(OtherChildVariable, nullptr, 0) == 0)
        GTEST_SKIP() << "runs in the child process that the popup's application switch starts";
    WNDCLASSW cls{};
    cls.lpfnWndProc = OtherWndProc;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.lpszClassName = OtherClass;
    cls.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    ASSERT_NE(RegisterClassW(&cls), 0);
    const TRect wa = WorkArea();
    // The window lies near the bottom right corner, 50 pixels from both edges, while the parent
    // form of the switching test is placed near the top left.
    HWND wnd = CreateWindowExW(0, OtherClass, L"Other application", WS_OVERLAPPEDWINDOW, wa.right - 300,
                               wa.bottom - 200, 250, 150, nullptr, nullptr, cls.hInstance, nullptr);
    ASSERT_NE(wnd, nullptr);
    // Shown without taking the activation: only the test's own switch may
    // move it, not an activation of this process that arrives late.
    ShowWindow(wnd, SW_SHOWNOACTIVATE);
    // Two minutes, well beyond the 30 seconds the parent waits at closing. Its WM_TIMER destroys
    // the window and so ends the loop below.
    SetTimer(wnd, 1, 120000, nullptr);
    MSG msg;
    // GetMessageW returns 0 for WM_QUIT and -1 for an error, and the comparison ends the loop on
    // both.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

TEST(PopupController, SwitchingToAnotherApplicationCloses)
{
    // One child process serves both cases, since starting it is the slow part. It is declared
    // outside the loop and closed when the test ends.
    TOtherApplication other;
    ASSERT_NE(other.Window(), nullptr) << "the other application's window did not come up";
    struct Case {
        const char* what;
        bool mousePressed;   // the check stays idle: only the switch's message can close
        bool forbidden;      // held open until allowed, then the check closes
    } cases[] = {
        {"the switch's message", true, false},
        {"the check, once allowed", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPopupScene scene;
        scene.PlaceParent(WorkArea().left + 60, WorkArea().top + 60);
        scene.controller->ShowForm(scene.popup.get(), scene.control);
        Pump();
        const HWND popupWnd = scene.popup->GetHandle();
        ASSERT_TRUE(IsWindowVisible(popupWnd));
        // Each case leaves a single way to close: with the flag set the periodic check does
        // nothing, and in the other case ClosingForbide holds the popup while the switch's message
        // passes.
        scene.controller->MousePressed = c.mousePressed;
        if (c.forbidden)
            scene.controller->ClosingForbide(scene.popup.get());
        ASSERT_TRUE(SetForegroundWindow(other.Window()));
        if (c.forbidden) {
            // Several check periods pass with the other application in front.
            for (int i = 0; i < 40; ++i)
                Pump(1);
            EXPECT_TRUE(IsWindowVisible(popupWnd)) << "forbidden to close";
            // The popup stayed although this application had not come back to the front, so the
            // hold is what kept it open.
            EXPECT_NE(GetForegroundWindow(), scene.parent->GetHandle());
            scene.controller->ClosingAllow(scene.popup.get());
        }
        PumpUntilHidden(popupWnd);
        EXPECT_FALSE(IsWindowVisible(popupWnd));
        EXPECT_FALSE(AnimationRunning);
        scene.controller->MousePressed = false;
        // Windows limits which process may set the foreground window. Bringing the parent form
        // back to the front lets the next case switch away again.
        SetForegroundWindow(scene.parent->GetHandle());
        Pump();
    }
}

TEST(PopupController, NoHandlerTimerOrShadowOutlivesItsPopup)
{
    enum TEnd { Closed, ControllerFreed, ControlDestroyed };
    const struct Case {
        const char* what;
        TEnd end;
    } cases[] = {
        {"closed by a click, then all killed", Closed},
        {"controller freed while it shows", ControllerFreed},
        {"control destroyed while it shows", ControlDestroyed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DWORD userBefore = testing_support::UserObjectCount();
        {
            TPopupScene scene;
            // The watcher has no owner and is declared after the scene, so it is destroyed first
            // and may outlive neither the popup nor the control form.
            TFreeWatch watch(nullptr);
            scene.PlaceParent(WorkArea().left + 60, WorkArea().top + 60);
            scene.controller->ShowForm(scene.popup.get(), scene.control);
            Pump();
            TacFormHandler* handler = scene.Handler();
            ASSERT_NE(handler, nullptr);
            // The timer, the shadow and its window handle are noted while they are alive. Once the
            // popup has been ended, they serve only as values to compare or to ask the system
            // about.
            TacThreadedTimer* timer = handler->CheckTimer.get();
            TacShadowForm* shadow = handler->ShadowForm;
            ASSERT_NE(timer, nullptr);
            ASSERT_NE(shadow, nullptr);
            const HWND shadowWnd = shadow->GetHandle();
            watch.Watch(timer);
            watch.Watch(shadow);
            switch (c.end) {
            case Closed: {
                const RECT control = scene.ControlRect();
                ClickAt({control.left + 20, (control.top + control.bottom) / 2});
                ASSERT_FALSE(IsWindowVisible(scene.popup->GetHandle()));
                // Closing only stops the timer, so it can still be read here. It must be read
                // before KillAllForms, which empties the handler list.
                EXPECT_FALSE(timer->GetEnabled()) << "the check stops with the popup";
                scene.controller->KillAllForms();
                EXPECT_TRUE(scene.controller->FormHandlers.empty());
                break;
            }
            case ControllerFreed:
                scene.controller.reset();
                break;
            case ControlDestroyed:
                scene.control->Free();
                scene.control = nullptr;
                ASSERT_EQ(scene.controller->FormHandlers.size(), 1u);
                // As the handler's slot is only emptied, the size stays 1 here, whereas
                // KillAllForms in the first case leaves an empty list.
                EXPECT_EQ(scene.controller->FormHandlers[0], nullptr);
                break;
            }
            // All three endings share the checks below, and this pumping lets any release that
            // waits for a message happen first.
            Pump(20);
            EXPECT_TRUE(watch.Freed(timer)) << "the check timer, and with it its handler, is freed";
            EXPECT_TRUE(watch.Freed(shadow));
            EXPECT_FALSE(IsWindow(shadowWnd));
            EXPECT_FALSE(AnimationRunning);
            // The popup's own window method is back: it hides and shows as any form.
            scene.popup->Hide();
            scene.popup->Show();
            Pump();
            EXPECT_TRUE(IsWindowVisible(scene.popup->GetHandle()));
            scene.popup->Hide();
        }
        Pump(20);
        EXPECT_LE(testing_support::UserObjectCount(), userBefore) << "no window is left";
    }
}

TEST(PopupController, AWindowHandlerAttachedToThePopupComesOffWhenItCloses)
{
    // The skin is declared before the scene and so outlives it. The scroll handler attached below
    // is given its manager.
    TSkinScope skin;
    TPopupScene scene;
    scene.PlaceParent(WorkArea().left + 60, WorkArea().top + 60);
    scene.controller->ShowForm(scene.popup.get(), scene.control);
    Pump();
    const HWND popupWnd = scene.popup->GetHandle();
    // A scroll handler hooked into the popup's window method, over the
    // controller's own hooks.
    TacSkinParams params;
    params.Control = scene.popup.get();
    params.SkinSection = L"PANEL";
    TacMainWnd* attached = new TacScrollWnd();
    attached->Create(popupWnd, false, params, skin.manager.get(), nullptr);
    // The case means something only if the handler is really hooked in; otherwise the null
    // expected after closing would hold from the start.
    ASSERT_EQ(GetWndScrollHandler(popupWnd), attached);

    const RECT control = scene.ControlRect();
    ClickAt({control.left + 20, (control.top + control.bottom) / 2});
    EXPECT_FALSE(IsWindowVisible(popupWnd));
    EXPECT_EQ(GetWndScrollHandler(popupWnd), nullptr);
    // Closing the popup detaches the handler but does not delete it, so its flag can still be read
    // here and the test, which created it, frees it next.
    EXPECT_TRUE(attached->Destroyed) << "detached";
    FreeAndNil(attached);

    // Hooked afresh, the popup opens and closes again.
    scene.controller->ShowForm(scene.popup.get(), scene.control);
    Pump();
    EXPECT_TRUE(IsWindowVisible(popupWnd));
    // The click lies 20 pixels to the right of the first one, so that the two do not make a double
    // click.
    ClickAt({control.left + 40, (control.top + control.bottom) / 2});
    EXPECT_FALSE(IsWindowVisible(popupWnd));
}
