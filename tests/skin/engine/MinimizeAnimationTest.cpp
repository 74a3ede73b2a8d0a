// The minimise and restore animation of a skinned form: where it aims (the
// task bar's inner edge for each edge, (0, 0) without a task bar, the edge
// under composition, the application's button found in another process's
// toolbar), the numbers it starts with, its frames read from the screen as
// they shrink toward the target, and what is left afterwards: the form
// opaque (or at its own alpha), the system's minimise animation as before,
// no window behind. Wine's hidden tray has no buttons, so the tests point
// the task-bar seam at windows of their own; composition is set through the
// platform probe.
#include "PlatformProbe.h"
#include "ScopeExit.h"
#include "SkinnedForms.h"
#include "acLibraryGlobals.h"
#include "acntUtils.h"
#include "sConst.h"
#include "sSkinManager.h"
#include "sSkinProvider.h"
#include "sSkinProviderAnim.h"
#include "sSkinProviderFrame.h"
#include <commctrl.h>
#include <string>
#include <vector>

using namespace skinned_controls;
using namespace skinned_forms;

namespace {

// Points the animation at a task bar of the test's choice (null: none).
HWND testTray = nullptr;
// The seam's function takes no arguments, so the window has to reach it through testTray.
HWND TestTray()
{
    return testTray;
}
// Replaces the task bar finder for the length of a scope. Two of these must not be nested: the
// inner one's end sets testTray to null while the outer one's finder would still be using it.
struct TTraySeam {
    explicit TTraySeam(HWND Tray)
    {
        testTray = Tray;
        FindTaskbarProc = TestTray;
    }
    ~TTraySeam()
    {
        FindTaskbarProc = saved;
        testTray = nullptr;
    }
    // Initialised before the constructor's body runs, although it is declared last, so it holds
    // the finder from before the replacement.
    TFindTaskbar saved = FindTaskbarProc;
};

LRESULT CALLBACK PlainProc(HWND W, UINT M, WPARAM P, LPARAM L)
{
    return DefWindowProcW(W, M, P, L);
}

// A window of class "Shell_TrayWnd" of this process at R.
struct TLocalTray {
    HWND wnd = nullptr;
    explicit TLocalTray(const RECT& R)
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"Shell_TrayWnd";
        // The class stays registered for the life of the process. Later calls fail because it
        // exists already, which does no harm, so the result is not looked at.
        RegisterClassW(&wc);
        // Created without WS_VISIBLE: the tests need its rectangle, and a shown window would count
        // among the thread's visible ones.
        wnd = CreateWindowExW(WS_EX_TOOLWINDOW, L"Shell_TrayWnd", L"TestTray", WS_POPUP, R.left, R.top,
                              R.right - R.left, R.bottom - R.top, nullptr, nullptr, wc.hInstance, nullptr);
    }
    ~TLocalTray() { DestroyWindow(wnd); }
};

struct TMinForm : TSkinnedForm {
    explicit TMinForm(TsSkinManager* Manager, const TRect& Bounds = TRect(200, 150, 520, 370))
        : TSkinnedForm(Bounds, L"Minimised")
    {
        Skin(Manager);
        Repaint();
    }
};

// The system's minimise animation switched on for the test, back afterwards.
struct TSystemAnimationOn {
    // Read by the member initialiser before the body below changes the setting. Reversing the two
    // would save the test's own value.
    bool saved = IsMinAnimationOn();
    TSystemAnimationOn()
    {
        ANIMATIONINFO info{sizeof(info), 1};
        // The last argument is 0, so the change is neither written to the user profile nor
        // broadcast.
        SystemParametersInfoW(SPI_SETANIMATION, sizeof(info), &info, 0);
    }
    ~TSystemAnimationOn() { SetMinAnimation(saved); }
};

// --- The second process: a task bar with the application's button --------
constexpr wchar_t ChildVariable[] = L"TAVELIN_TASKBAR_CHILD";
// Carries the handle of the window whose button is sought, as decimal text. The second process
// inherits it in its environment.
constexpr wchar_t TargetVariable[] = L"TAVELIN_TASKBAR_TARGET";

// Serves all three window classes of the second process. WM_CLOSE only ends the message loop, and
// the tray is destroyed after the loop, by the code that made it.
LRESULT CALLBACK ChildTrayProc(HWND W, UINT M, WPARAM P, LPARAM L)
{
    if (M == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(W, M, P, L);
}

// Starts this same executable again with only the TaskbarChild test selected, and waits until it
// has published its button's rectangle. If that does not happen in time, tray stays null, which
// the tests check before going on.
struct TTaskbarChild {
    PROCESS_INFORMATION process{};
    bool started = false;
    HWND tray = nullptr;
    RECT expected{};   // the button's screen rectangle as the child measured it

    explicit TTaskbarChild(HWND Target)
    {
        wchar_t exe[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, exe, MAX_PATH);
        std::wstring command = L"\"" + std::wstring(exe) + L"\" --gtest_filter=TaskbarChild.*";
        // Both variables are set only around CreateProcessW, which copies the environment. Left
        // set, they would make TaskbarChild.Run in this process act as a task bar and wait for a
        // close message.
        SetEnvironmentVariableW(ChildVariable, L"1");
        SetEnvironmentVariableW(TargetVariable,
                                std::to_wstring(static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(Target))).c_str());
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        // CreateProcessW may write to its command line, so it gets the string's own buffer and not
        // a literal.
        started = CreateProcessW(exe, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &process) != FALSE;
        SetEnvironmentVariableW(ChildVariable, nullptr);
        SetEnvironmentVariableW(TargetVariable, nullptr);
        // Up to 3000 rounds of 10 ms, about 30 seconds. The title ChildTray tells this tray from
        // the system's and from the TestTray windows, which share the class name.
        for (int i = 0; started && !tray && i < 3000; ++i) {
            HWND found = FindWindowW(L"Shell_TrayWnd", L"ChildTray");
            HWND tasks = found ? FindWindowExW(FindWindowExW(found, nullptr, L"ReBarWindow32", nullptr), nullptr,
                                               L"MSTaskSwWClass", nullptr)
                               : nullptr;
            const std::wstring text = tasks ? testing_support::WindowText(tasks) : std::wstring();
            // The text is the last thing the second process sets, so four numbers read from it
            // also mean that the toolbar and its buttons are complete.
            if (!text.empty() && swscanf(text.c_str(), L"%ld,%ld,%ld,%ld", &expected.left, &expected.top,
                                         &expected.right, &expected.bottom) == 4)
                tray = found;
            else
                Sleep(10);
        }
    }
    ~TTaskbarChild()
    {
        if (!started)
            return;
        // Posted and not sent, so a second process that hangs cannot block this one. The wait
        // below gives it 30 seconds before it is ended by force.
        if (tray)
            PostMessageW(tray, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0)
            TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
};

} // namespace

// Runs only as the second process: a tray chain with a real toolbar whose
// buttons carry (the address of) a window handle: a separator, another
// program's button, a hidden one with the target, then the target's.
TEST(TaskbarChild, Run)
{
    wchar_t flag[8] = {};
    // In an ordinary run the variable is not set, the call returns 0 and the test skips itself.
    if (!GetEnvironmentVariableW(ChildVariable, flag, 8))
        GTEST_SKIP() << "the second process of the minimise tests";
    wchar_t target[32] = {};
    GetEnvironmentVariableW(TargetVariable, target, 32);
    // The buttons hold the addresses of these values, so they have to stay in place for as long as
    // the other process may look them up. Two entries name the target: one for the hidden button,
    // one for the visible.
    static DWORD handles[3] = {};
    handles[0] = 0x1234;
    handles[1] = static_cast<DWORD>(wcstoul(target, nullptr, 10));
    handles[2] = handles[1];
    HINSTANCE inst = GetModuleHandleW(nullptr);
    for (const wchar_t* name : {L"Shell_TrayWnd", L"ReBarWindow32", L"MSTaskSwWClass"}) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ChildTrayProc;
        wc.hInstance = inst;
        wc.lpszClassName = name;
        RegisterClassW(&wc);
    }
    // Registers the toolbar's window class, without which the toolbar below could not be created.
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    HWND tray = CreateWindowExW(WS_EX_TOOLWINDOW, L"Shell_TrayWnd", L"ChildTray", WS_POPUP, 0, 700, 1024, 60,
                                nullptr, nullptr, inst, nullptr);
    HWND rebar = CreateWindowExW(0, L"ReBarWindow32", L"", WS_CHILD | WS_VISIBLE, 40, 0, 900, 60, tray, nullptr, inst,
                                 nullptr);
    // The offsets add up to the toolbar's place on the screen: 0 + 40 + 10 = 50 across and 700 + 0
    // + 5 = 705 down.
    HWND tasks = CreateWindowExW(0, L"MSTaskSwWClass", L"", WS_CHILD | WS_VISIBLE, 10, 5, 880, 50, rebar, nullptr,
                                 inst, nullptr);
    // CCS_NORESIZE keeps the given size and CCS_NODIVIDER leaves out the line at the top, so the
    // control does not rearrange itself in its parent.
    HWND toolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | CCS_NORESIZE | CCS_NODIVIDER, 0,
                                   0, 880, 50, tasks, nullptr, inst, nullptr);
    // Tells the control the size of the button structure, which it has to know before buttons are
    // added.
    SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    TBBUTTON buttons[4] = {};
    buttons[0].fsStyle = BTNS_SEP;
    // For a separator this field is its width in pixels, not an image index.
    buttons[0].iBitmap = 8;
    buttons[1] = TBBUTTON{I_IMAGENONE, 1, TBSTATE_ENABLED, BTNS_BUTTON, {}, reinterpret_cast<DWORD_PTR>(&handles[0]), 0};
    buttons[2] = TBBUTTON{I_IMAGENONE, 2, TBSTATE_ENABLED | TBSTATE_HIDDEN, BTNS_BUTTON, {},
                          reinterpret_cast<DWORD_PTR>(&handles[1]), 0};
    buttons[3] = TBBUTTON{I_IMAGENONE, 3, TBSTATE_ENABLED, BTNS_BUTTON, {}, reinterpret_cast<DWORD_PTR>(&handles[2]), 0};
    SendMessageW(toolbar, TB_SETBUTTONSIZE, 0, MAKELPARAM(120, 40));
    SendMessageW(toolbar, TB_ADDBUTTONSW, 4, reinterpret_cast<LPARAM>(buttons));
    RECT item{};
    // The index is zero-based, so 3 is the last button, the visible one with the target's handle.
    SendMessageW(toolbar, TB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&item));
    // Converts both corners from the toolbar to the screen, taking the rectangle as two points.
    MapWindowPoints(toolbar, nullptr, reinterpret_cast<POINT*>(&item), 2);
    SetWindowTextW(tasks, (std::to_wstring(item.left) + L"," + std::to_wstring(item.top) + L"," +
                           std::to_wstring(item.right) + L"," + std::to_wstring(item.bottom))
                              .c_str());
    MSG msg;
    // Ends on WM_QUIT, where GetMessageW returns 0, and also on an error, where it returns -1.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    DestroyWindow(tray);
}

// ---------------------------------------------------------------------------
TEST(MinimizeAnimation, TheTargetByTaskBarEdge)
{
    struct TRow {
        const char* Name;
        RECT Tray;
        Cardinal Edge;
        bool AtCentreX;   // the target keeps the form's centre X (else its centre Y)
        int Coordinate;   // the other coordinate of the target point
    };
    // Edge is 1 for left, 2 for top, 4 for right and 8 for bottom. Two rows start a few pixels
    // away from the screen's corner and must still be taken for the same edge as the exact ones.
    const TRow rows[] = {
        {"bottom", {0, 728, 1024, 768}, 8, true, 728},
        {"bottom, a little off the left", {-3, 728, 1024, 768}, 8, true, 728},
        {"right, lower down", {980, 10, 1024, 768}, 4, false, 980},
        {"right", {980, 0, 1024, 768}, 4, false, 980},
        {"top", {0, 0, 1024, 30}, 2, true, 30},
        {"left", {0, 0, 40, 768}, 1, false, 40},
    };
    TControlsScene scene("Caption");
    scene.form->Hide();
    // Without composition a button would be looked for first. These trays have no child windows,
    // so the target falls back to the point at the edge.
    TComposition off(false);
    TMinForm f(scene.manager.get());
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TLocalTray tray(row.Tray);
        TTraySeam seam(tray.wnd);
        // A new timer for each row, so no edge or target is carried over from the tray before.
        const TOwned<TacMinTimer> timer(New<TacMinTimer>(f.provider));
        const TRect target = timer->GetRectTo();
        // Read only after GetRectTo was called, which is the call that has to settle the edge.
        EXPECT_EQ(timer->TBPosition, row.Edge);
        EXPECT_EQ(target.Width(), 0);
        EXPECT_EQ(target.Height(), 0);
        if (row.AtCentreX) {
            EXPECT_EQ(target.left, timer->XFrom);
            EXPECT_EQ(target.top, row.Coordinate);
        } else {
            EXPECT_EQ(target.left, row.Coordinate);
            EXPECT_EQ(target.top, timer->YFrom);
        }
    }
    // No task bar at all: the top-left corner of the screen.
    TTraySeam none(nullptr);
    const TOwned<TacMinTimer> timer(New<TacMinTimer>(f.provider));
    EXPECT_EQ(timer->GetRectTo(), TRect(0, 0, 0, 0));
}

TEST(MinimizeAnimation, TheApplicationsButtonIsFoundInTheShellsProcessUnlessComposing)
{
    ASSERT_NE(Application, nullptr);
    // The tray's button must carry this very handle, so it is fetched before the second process
    // starts.
    HWND target = Application->GetHandle();
    TTaskbarChild child(target);
    ASSERT_NE(child.tray, nullptr) << "the second process shows its task bar";
    EXPECT_EQ(TaskbarButtonRect(child.tray, target),
              TRect(child.expected.left, child.expected.top, child.expected.right, child.expected.bottom))
        << "the visible button of the target, past a separator, another program's and a hidden one";
    // A handle that none of the four buttons holds. The search has to run past the last button and
    // give an empty rectangle.
    EXPECT_EQ(TaskbarButtonRect(child.tray, reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x4321))), TRect())
        << "no button of a window that has none";

    TControlsScene scene("Caption");
    scene.form->Hide();
    TMinForm f(scene.manager.get());
    TTraySeam seam(child.tray);
    {
        TComposition off(false);
        const TOwned<TacMinTimer> timer(New<TacMinTimer>(f.provider));
        EXPECT_EQ(timer->GetRectTo(),
                  TRect(child.expected.left, child.expected.top, child.expected.right, child.expected.bottom));
    }
    {
        TComposition on(true);
        const TOwned<TacMinTimer> timer(New<TacMinTimer>(f.provider));
        const TRect target = timer->GetRectTo();
        // The second process puts its tray at y 700 along the bottom, so the target is that inner
        // edge below the form's centre, although a matching button is there to be found.
        EXPECT_EQ(target, TRect(timer->XFrom, 700, timer->XFrom, 700)) << "the edge point, never a button";
        EXPECT_EQ(timer->TBPosition, 8u);
    }
}

// The button sought is the application's: its main form's when that form
// has the task bar button, else the application window's.
TEST(MinimizeAnimation, TheButtonSoughtIsTheMainFormsWhenItIsOnTheTaskBar)
{
    TControlsScene scene("Caption");
    scene.form->Hide();
    TComposition off(false);
    TMinForm f(scene.manager.get());
    HWND wnd = f.form->GetHandle();
    TCustomForm* savedMain = Application->GetMainForm();
    const LONG savedEx = GetWindowLongW(wnd, GWL_EXSTYLE);
    Application->SetMainForm(f.form.get());
    // Declared after the form, so it runs before the form is destroyed and the application is not
    // left with a main form that is gone. It also runs when an ASSERT leaves the test early.
    const TScopeExit back([&] {
        SetWindowLongW(wnd, GWL_EXSTYLE, savedEx);
        Application->SetMainForm(savedMain);
    });
    const struct {
        const char* Case;
        LONG Style;
        bool OnTaskBar;
    } rows[] = {
        {"main form on the task bar", WS_EX_APPWINDOW, true},
        {"main form off the task bar", WS_EX_TOOLWINDOW, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        // Both bits are cleared before one is set, since the style from the previous row, or the
        // form's own, could otherwise decide the case.
        SetWindowLongW(wnd, GWL_EXSTYLE, (savedEx & ~(WS_EX_APPWINDOW | WS_EX_TOOLWINDOW)) | row.Style);
        ASSERT_EQ(MainFormOnTaskBar(), row.OnTaskBar);
        // The button carries the one handle that should be sought in this row. A search for the
        // other handle would find no button and miss the expected rectangle. The destructor waits
        // for the process to end, so the next row cannot find this tray.
        TTaskbarChild child(row.OnTaskBar ? wnd : Application->GetHandle());
        ASSERT_NE(child.tray, nullptr);
        TTraySeam seam(child.tray);
        const TOwned<TacMinTimer> timer(New<TacMinTimer>(f.provider));
        EXPECT_EQ(timer->GetRectTo(),
                  TRect(child.expected.left, child.expected.top, child.expected.right, child.expected.bottom));
    }
}

TEST(MinimizeAnimation, StartsWithTenStepsAndShrinksTowardTheTaskBar)
{
    TControlsScene scene("Caption");
    scene.form->Hide();
    TComposition on(true);
    TLocalTray tray(RECT{0, 728, 1024, 768});
    TTraySeam seam(tray.wnd);
    const bool systemBefore = IsMinAnimationOn();
    TMinForm f(scene.manager.get());
    // Counted with the form already there and before any animation window, to be compared after
    // the timer is freed.
    const int windows = VisibleThreadWindows();
    ASSERT_TRUE(StartMinimizeAnimation(f.provider));
    auto* timer = dynamic_cast<TacMinTimer*>(f.provider->FormTimer);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->StepCount, 10) << "120 ms in 12 ms steps";
    // Integer division, so 63, and each step is then 63 / 9 = 7.
    EXPECT_EQ(timer->AlphaFrom(), 255 / 4);
    EXPECT_DOUBLE_EQ(timer->BlendStep, (255 / 4) / 9.0);
    EXPECT_EQ(timer->RectTo, TRect(timer->XFrom, 728, timer->XFrom, 728));
    ASSERT_NE(timer->AnimForm, nullptr);
    // With the timer off, only the direct calls below advance the animation, and the frame count
    // does not depend on the machine's speed.
    timer->SetEnabled(false);   // the test steps it

    // Each frame: smaller, lower, fainter, the form's image at its centre.
    HWND anim = timer->AnimForm->GetHandle();
    // Start values that the first frame is bound to beat: wider, higher and more opaque than any
    // real frame.
    int lastWidth = 1 << 30, lastY = -1, lastAlpha = 256;
    int frames = 0;
    while (f.provider->GetFormState() & 0x100) {
        timer->TimeHandler();
        // The last call finishes the animation and hides its window, so there is no frame to
        // measure. It leaves before the count goes up.
        if (!(f.provider->GetFormState() & 0x100))
            break;
        ++frames;
        const int w = static_cast<int>(timer->CurRight - timer->CurLeft);
        const int cy = static_cast<int>((timer->CurTop + timer->CurBottom) / 2);
        EXPECT_LT(w, lastWidth);
        EXPECT_GT(cy, lastY);
        lastWidth = w;
        lastY = cy;
        const DWORD centre = ScreenPixel(static_cast<int>((timer->CurLeft + timer->CurRight) / 2), cy, false);
        // The top byte of the pixel is its alpha, here at the centre of the shrinking image.
        const int alpha = static_cast<int>(centre >> 24);
        EXPECT_LT(alpha, lastAlpha);
        lastAlpha = alpha;
        EXPECT_TRUE(IsWindowVisible(anim));
        // Stops the test if the state bit is never cleared, where the loop would otherwise run for
        // ever.
        ASSERT_LT(frames, 20);
    }
    // Nine steps of 7 take 63 down to 0. The first is drawn by the starter and the last only ends
    // the animation, which leaves seven to count.
    EXPECT_EQ(frames, 7) << "alpha 63 to 0 in steps of 63 / 9: the starter's frame, seven between, the end";
    EXPECT_EQ(f.provider->GetFormState() & 0x100, 0u);
    EXPECT_FALSE(f.provider->fAnimating);
    EXPECT_FALSE(f.Layered());
    EXPECT_TRUE(timer->Minimized);
    EXPECT_FALSE(IsWindowVisible(anim)) << "the animation window hides at the end";
    EXPECT_EQ(IsMinAnimationOn(), systemBefore);

    // Restoring grows it back; the form comes back whole, and then the
    // program hears of it, once.
    int restored = 0;
    bool wholeWhenTold = false;
    // Notes the state at the moment of the call, since a check afterwards could not tell whether
    // the form was already whole when the program heard of it.
    Application->OnRestore = [&](TObject* Sender) {
        ++restored;
        wholeWhenTold = Sender == Application && !(f.provider->GetFormState() & 0x400) && IsWindowVisible(f.Wnd());
    };
    // Declared after the two variables the handler refers to, so the handler is taken away before
    // they go out of scope.
    const TScopeExit forget([] { Application->OnRestore = nullptr; });
    ASSERT_TRUE(StartRestoreAnimation(f.provider));
    EXPECT_NE(f.provider->GetFormState() & 0x400, 0u);
    // The restore runs on the same timer object and is stepped by hand again.
    timer->SetEnabled(false);
    lastWidth = -1;
    for (int i = 0; i < 20 && (f.provider->GetFormState() & 0x400); ++i) {
        EXPECT_EQ(restored, 0) << "not while it grows";
        timer->TimeHandler();
        // After the last step the form itself is back and there is no animation frame to compare,
        // so the width is checked only while the bit is set.
        if (f.provider->GetFormState() & 0x400) {
            const int w = static_cast<int>(timer->CurRight - timer->CurLeft);
            EXPECT_GT(w, lastWidth);
            lastWidth = w;
        }
    }
    EXPECT_EQ(restored, 1);
    EXPECT_TRUE(wholeWhenTold);
    EXPECT_EQ(f.provider->GetFormState() & 0x400, 0u);
    EXPECT_FALSE(timer->Minimized);
    EXPECT_FALSE(f.Layered()) << "opaque again";
    EXPECT_TRUE(IsWindowVisible(f.Wnd()));
    EXPECT_EQ(IsMinAnimationOn(), systemBefore);
    // The animation window is expected to go with the timer, so the windows are counted only after
    // this and after the queued messages are handled.
    FreeAndNil(f.provider->FormTimer);
    testing_support::PumpMessages();
    EXPECT_EQ(VisibleThreadWindows(), windows) << "no animation window left";
}

TEST(MinimizeAnimation, SystemCommandsAnimateAndGiveTheSystemSettingBack)
{
    // Switched on where the system lets it (Wine keeps it off): either way
    // every path must leave it as it found it.
    TSystemAnimationOn systemOn;
    // Read back and not assumed to be on, because the request may have had no effect.
    const bool system = IsMinAnimationOn();
    TControlsScene scene("Caption");
    scene.form->Hide();
    TComposition on(true);
    TLocalTray tray(RECT{0, 728, 1024, 768});
    TTraySeam seam(tray.wnd);
    struct TRow {
        const char* Name;
        bool AlphaBlend;
        Byte Expected;
    };
    const TRow rows[] = {{"opaque", false, 255}, {"its own alpha", true, 200}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TMinForm f(scene.manager.get());
        if (row.AlphaBlend) {
            f.form->SetAlphaBlend(true);
            f.form->SetAlphaBlendValue(200);
        }
        const int windows = VisibleThreadWindows();
        SendMessageW(f.Wnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
        EXPECT_EQ(IsMinAnimationOn(), system) << "as before after the minimise";
        // The window is iconic as soon as the command returns, while the animation may still be
        // running on its timer.
        EXPECT_TRUE(IsIconic(f.Wnd()));
        auto* timer = dynamic_cast<TacMinTimer*>(f.provider->FormTimer);
        ASSERT_NE(timer, nullptr) << "the minimise was animated";
        // Lets the real timer run, for at most 400 rounds of 2 ms or a little more. The check
        // after the loop tells a finished animation from one that ran out of time.
        for (int i = 0; i < 400 && (f.provider->GetFormState() & 0x100); ++i) {
            testing_support::PumpMessages();
            Sleep(2);
        }
        EXPECT_EQ(f.provider->GetFormState() & 0x100, 0u) << "the timer ran to its end";

        SendMessageW(f.Wnd(), WM_SYSCOMMAND, SC_RESTORE, 0);
        EXPECT_EQ(IsMinAnimationOn(), system) << "as before after the restore";
        for (int i = 0; i < 400 && (f.provider->GetFormState() & 0x400); ++i) {
            testing_support::PumpMessages();
            Sleep(2);
        }
        EXPECT_EQ(f.provider->GetFormState() & 0x400, 0u);
        EXPECT_FALSE(IsIconic(f.Wnd()));
        // Only the form with its own alpha may still be layered. An opaque one has to lose the
        // layered style that the animation needed.
        EXPECT_EQ(f.Layered(), row.AlphaBlend);
        if (row.AlphaBlend)
            EXPECT_EQ(f.Alpha(), row.Expected);
        EXPECT_EQ(IsMinAnimationOn(), system);
        FreeAndNil(f.provider->FormTimer);
        testing_support::PumpMessages();
        EXPECT_EQ(VisibleThreadWindows(), windows);
    }
}

// Whether the animation plays or not, a form minimised under composition
// hands the task bar its own picture: the window asks for an iconic
// representation (attributes 10 and 7 on). The system's composition cannot
// run here; its entry point is the test's, which notes what it is told.
namespace {
struct TAttributeCall {
    HWND Wnd;
    DWORD Attribute;
    BOOL Value;
};
// Filled by NoteAttribute and emptied before each row's minimise, so each row judges its own
// calls.
std::vector<TAttributeCall> attributeCalls;
// Reads the value only when its size is that of a BOOL. Otherwise it notes -1, which never passes
// for TRUE. S_OK lets the caller go on as if the attribute had been set.
HRESULT WINAPI NoteAttribute(HWND W, DWORD Attribute, LPCVOID Value, DWORD Size)
{
    attributeCalls.push_back({W, Attribute, Size == sizeof(BOOL) ? *static_cast<const BOOL*>(Value) : -1});
    return S_OK;
}
} // namespace

TEST(MinimizeAnimation, AMinimisedFormAsksForItsIconicRepresentationAnimatedOrNot)
{
    TControlsScene scene("Caption");
    scene.form->Hide();
    TComposition on(true);
    TLocalTray tray(RECT{0, 728, 1024, 768});
    TTraySeam seam(tray.wnd);
    const bool thumbnails = TaskbarThumbnails;
    // A copy of the whole table of entry points, used to put it back after each minimise and once
    // more at the end, even if an ASSERT leaves early.
    const TDwmBindings dwm = DwmBindings();
    const TScopeExit back([&] {
        TaskbarThumbnails = thumbnails;
        DwmBindings() = dwm;
    });
    TaskbarThumbnails = true;
    const struct {
        const char* What;
        bool AllowAnimation, ProviderAnimation;
    } rows[] = {{"animated", true, true},
                {"the manager's animations off", false, true},
                {"the provider's animations off", true, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        scene.manager->Effects()->AllowAnimation = row.AllowAnimation;
        TMinForm f(scene.manager.get());
        f.provider->FAllowAnimation = row.ProviderAnimation;
        // The minimise effect itself is on in every row, so the two switches of the row alone
        // decide whether it plays.
        ASSERT_TRUE(scene.manager->AnimEffects()->Minimizing->Active);
        // Binding comes first and the test's entry is then put over its result, as binding
        // afterwards could replace it.
        BindDwmApi();
        DwmBindings().SetWindowAttribute = NoteAttribute;
        attributeCalls.clear();
        SendMessageW(f.Wnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
        // Put back right after the command, so attributes set while the animation runs out are not
        // noted.
        DwmBindings() = dwm;
        EXPECT_TRUE(IsIconic(f.Wnd()));
        EXPECT_EQ(dynamic_cast<TacMinTimer*>(f.provider->FormTimer) != nullptr, row.AllowAnimation && row.ProviderAnimation);
        bool forced = false, shown = false;
        for (const TAttributeCall& call : attributeCalls) {
            // Calls for other windows, such as the animation's own, do not count. One fitting call
            // is enough, in whatever order the two attributes were set.
            forced |= call.Wnd == f.Wnd() && call.Attribute == 10 && call.Value == TRUE;
            shown |= call.Wnd == f.Wnd() && call.Attribute == 7 && call.Value == TRUE;
        }
        EXPECT_TRUE(forced) << "the iconic representation forced";
        EXPECT_TRUE(shown) << "the iconic bitmaps asked for";
        // Where nothing is animated and the minimise bit is clear, this ends at once. Otherwise
        // the animation finishes before its timer is freed.
        for (int i = 0; i < 400 && (f.provider->GetFormState() & 0x100); ++i) {
            testing_support::PumpMessages();
            Sleep(2);
        }
        FreeAndNil(f.provider->FormTimer);
        testing_support::PumpMessages();
    }
    scene.manager->Effects()->AllowAnimation = true;
}
