// TApplication: the hidden application window, the message loop, key
// routing to controls, hints and the default exception box.
#include "Forms.h"
#include "Menus.h"
#include "OwnMessages.h"
#include "ScopeExit.h"
#include "ToolBar.h"
#include "UniqueHandle.h"
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

TApplication* Application = nullptr;
TScreen* Screen = nullptr;
THintWindowClass HintWindowClass = [](TComponent* owner) -> THintWindow* { return New<THintWindow>(owner); };

namespace {

const wchar_t* const AppWindowClass = L"TApplication";
constexpr UINT_PTR HintTimerId = 0x4849;
enum HintTimerKind { htNone, htShow, htHide };

// The first part of a hint "short|long".
String ShortHint(const String& hint)
{
    auto bar = hint.find(L'|');
    return bar == String::npos ? hint : hint.substr(0, bar);
}

TControl* HintControlFor(TControl* control)
{
    while (control && !control->GetShowHint())
        control = control->GetParent();
    if (control && control->ComponentState().Contains(csDesigning))
        return nullptr;
    return control;
}

} // namespace

LRESULT CALLBACK ApplicationWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!Application || Application->handle_ != wnd)
        return DefWindowProcW(wnd, msg, wParam, lParam);
    const TMessageEntry entry(wnd, msg, wParam, lParam);
    if (!entry.Admitted())
        return entry.Result();
    TMessage m{msg, wParam, lParam, 0};
    try {
        Application->WndProc(m);
    } catch (...) {
        Application->HandleException(Application);
    }
    return m.Result;
}

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner)
{
    wchar_t path[MAX_PATH * 2];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    String exe(path, n);
    auto slash = exe.find_last_of(L"\\/");
    String base = slash == String::npos ? exe : exe.substr(slash + 1);
    auto dot = base.rfind(L'.');
    title_ = dot == String::npos ? base : base.substr(0, dot);
}

TApplication::~TApplication()
{
    StopHintTimer();
    if (hintWindow_) {
        hintWindow_->Free();
        hintWindow_ = nullptr;
    }
    if (handle_) {
        WakeMainThread = nullptr;
        HWND wnd = handle_;
        handle_ = nullptr;
        DestroyWindow(wnd);
    }
}

void TApplication::CreateHandle()
{
    WNDCLASSEXW wc{sizeof wc};
    wc.lpfnWndProc = ApplicationWndProc;
    wc.hInstance = HInstance();
    wc.lpszClassName = AppWindowClass;
    wc.hIcon = SystemIcon(IDI_APPLICATION);
    wc.hIconSm = SystemSmallIcon(IDI_APPLICATION);
    WNDCLASSW existing{};
    if (!GetClassInfoW(HInstance(), AppWindowClass, &existing))
        RegisterClassExW(&wc);
    DeclareOwnMessage(WM_TAVELIN_WAKEMAINTHREAD);
    // A window that is never shown: it owns the forms' taskbar life, the
    // hint timer and the messages posted to the application.
    handle_ = CreateWindowExW(0, AppWindowClass, title_.c_str(),
                              WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                              GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                              nullptr, nullptr, HInstance(), nullptr);
    if (!handle_)
        throw EOutOfResources(L"Cannot create the application window");
    // Other threads wake the loop with a message; it then runs their calls.
    HWND wnd = handle_;
    WakeMainThread = [wnd] { PostOwnMessage(wnd, WM_TAVELIN_WAKEMAINTHREAD, 0, 0); };
}

HWND TApplication::GetHandle()
{
    if (!handle_)
        CreateHandle();
    return handle_;
}

void TApplication::Initialize()
{
    GetHandle();
}

void TApplication::SetTitle(const String& value)
{
    title_ = value;
    if (handle_)
        SetWindowTextW(handle_, value.c_str());
}

String TApplication::ExeName() const
{
    wchar_t path[MAX_PATH * 2];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    return String(path, n);
}

void TApplication::SetMainForm(TCustomForm* form)
{
    mainForm_ = form;
}

// --- message loop -------------------------------------------------------------
bool TApplication::ProcessMessage(MSG& msg)
{
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        return false;
    if (msg.message == WM_QUIT) {
        terminated_ = true;
        return true;
    }
    RefuseForeignPost(msg);
    bool handled = false;
    if (OnMessage)
        OnMessage(msg, handled);
    if (!handled && !IsHintMsg(msg) && !IsKeyMsg(msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

void TApplication::ProcessMessages()
{
    MSG msg;
    while (ProcessMessage(msg)) {
    }
    DeliverOwnPosts();
    CheckSynchronize();
}

void TKeepAnswering::Poll()
{
    // Often enough that a message never waits long, seldom enough that the
    // work does not pay for the look at the queue.
    constexpr DWORD Interval = 20;
    const DWORD now = GetTickCount();
    if (polled_ && now - last_ < Interval)
        return;
    polled_ = true;
    last_ = now;
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

namespace {

// Whether a request to close a window of this thread waits in its queue. A
// look without taking shows only the first message of each kind, so a
// close from the task bar behind a minimise, or Alt+F4 behind Alt's own
// key, is found by the other two watches below. A press on a close box
// waiting there is counted only where the presses themselves cannot be
// watched: the platform closes on the release, and not at all where the
// box is greyed.
bool CloseAsked(bool PressesWatched)
{
    MSG msg;
    const auto waiting = [&msg](UINT message) {
        return PeekMessageW(&msg, nullptr, message, message, PM_NOREMOVE | PM_NOYIELD) != FALSE;
    };
    return waiting(WM_CLOSE) || waiting(WM_QUIT) || (waiting(WM_SYSKEYDOWN) && msg.wParam == VK_F4) ||
           (!PressesWatched && waiting(WM_NCLBUTTONDOWN) && msg.wParam == HTCLOSE);
}

bool IsCloseCommand(const MSG& msg) { return (msg.wParam & 0xFFF0) == SC_CLOSE; }

// System commands posted while work runs (the task bar's minimise, restore
// and close): taken out to be looked at, since only the first could be seen
// where it waits, and posted again in their order once the work is done.
class THeldCommands {
public:
    ~THeldCommands()
    {
        for (const MSG& msg : held_) {
            if (msg.message == WM_QUIT)
                PostQuitMessage(static_cast<int>(msg.wParam));
            else
                PostMessageW(msg.hwnd, msg.message, msg.wParam, msg.lParam);
        }
    }
    // True when one of those taken now is a close. A look for any kind takes
    // a waiting quit as well (the platform gives it whatever the range), and
    // a send answered during the look may just have asked for it.
    bool TakeWaiting()
    {
        bool close = false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE | PM_NOYIELD)) {
            held_.push_back(msg);
            close = close || msg.message == WM_QUIT || IsCloseCommand(msg);
        }
        return close;
    }

private:
    std::vector<MSG> held_;
};

// Presses that reach the desktop while work runs, seen as they come through
// low-level input hooks on a thread of their own: the queue itself shows only
// the first key and the first press, and real input puts Alt's key before
// F4 and a press on the caption before one on the close box. Nothing is
// taken out of the queue: the loop gets the input as it came once the work
// is done. The hooks only note what came; the watched thread judges it as
// the platform does, where the window's close item is not greyed: the close
// box pressed and let go on it, or the window's icon pressed twice within
// the double-click time and rectangle.
class TInputWatch {
public:
    explicit TInputWatch(DWORD watched) : watched_(watched)
    {
        if (!arrived_)
            return;
        const TKernelHandle ready(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!ready)
            return;
        thread_ = std::thread([this, event = ready.Get()] { Hook(event); });
        WaitForSingleObject(ready.Get(), INFINITE);
    }
    ~TInputWatch()
    {
        if (thread_.joinable()) {
            PostThreadMessageW(hookThread_, WM_QUIT, 0, 0);
            thread_.join();
        }
    }
    TInputWatch(const TInputWatch&) = delete;
    TInputWatch& operator=(const TInputWatch&) = delete;

    // Set while presses wait to be judged; null when no hook could be set.
    HANDLE Arrived() const { return hooked_ ? arrived_.Get() : nullptr; }

    // Whether a click that came asks to close a window of the watched thread.
    bool CloseAsked()
    {
        std::vector<TButton> buttons;
        bool altF4 = false, dropped = false;
        {
            std::lock_guard<std::mutex> hold(lock_);
            buttons.swap(buttons_);
            std::swap(altF4, altF4_);
            std::swap(dropped, dropped_);
            ResetEvent(arrived_.Get());
        }
        // Where presses were dropped, the one a letting go ends is unknown.
        if (dropped)
            pressedBox_ = nullptr;
        if (dropped)
            lastPress_ = {};
        bool close = altF4;
        for (const TButton& button : buttons) {
            const TPress press = PressAt(button);
            const HWND box = press.Hit == HTCLOSE && CloseWorks(press.Wnd) ? press.Wnd : nullptr;
            if (!button.Down) {
                if (std::exchange(pressedBox_, nullptr) == box && box)
                    close = true;
                continue;
            }
            pressedBox_ = box;
            if (!press.Wnd)
                continue;  // another thread's window: not this queue's click
            const bool twice = press.Wnd == lastPress_.Wnd && press.Hit == lastPress_.Hit &&
                               press.Time - lastPress_.Time < GetDoubleClickTime() &&
                               std::abs(press.At.x - lastPress_.At.x) < GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                               std::abs(press.At.y - lastPress_.At.y) < GetSystemMetrics(SM_CYDOUBLECLK) / 2;
            // A double click ends the pair: a third press begins another.
            lastPress_ = twice ? TPress{} : press;
            if (twice && press.Hit == HTSYSMENU && !IsIconic(press.Wnd) && CloseWorks(press.Wnd))
                close = true;
        }
        return close;
    }

private:
    // The left button pressed (Down) or let go at a point of the screen, at
    // the input's time.
    struct TButton {
        POINT At;
        bool Down;
        DWORD Time;
    };

    // A press as the queue of this thread gets it: its window, the part of
    // the window hit, where and when.
    struct TPress {
        HWND Wnd = nullptr;
        LRESULT Hit = HTNOWHERE;
        POINT At{};
        DWORD Time = 0;
    };

    // Wnd is null where the point lies on no enabled window of this thread.
    static TPress PressAt(const TButton& Button)
    {
        const HWND under = WindowFromPoint(Button.At);
        if (!under || GetWindowThreadProcessId(under, nullptr) != GetCurrentThreadId() || !IsWindowEnabled(under))
            return {};
        return {under, SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(Button.At.x, Button.At.y)), Button.At,
                Button.Time};
    }

    // Whether Wnd's system menu holds a close item that is not greyed.
    static bool CloseWorks(HWND Wnd)
    {
        const UINT state = GetMenuState(GetSystemMenu(Wnd, FALSE), SC_CLOSE, MF_BYCOMMAND);
        return state != static_cast<UINT>(-1) && !(state & (MF_DISABLED | MF_GRAYED));
    }

    void Hook(HANDLE ready)
    {
        hookThread_ = GetCurrentThreadId();
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, for the quit
        {
            std::lock_guard<std::mutex> hold(watchesLock_);
            watches_.push_back(this);
        }
        const HINSTANCE module = GetModuleHandleW(nullptr);
        const THookHandle keys = InstallWindowsHook(WH_KEYBOARD_LL, KeyHook, module, 0);
        const THookHandle mouse = InstallWindowsHook(WH_MOUSE_LL, MouseHook, module, 0);
        hooked_ = keys && mouse;
        SetEvent(ready);
        // Low-level hooks are called through this thread's queue.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            RefuseForeignPost(msg);
            DispatchMessageW(&msg);
        }
        std::lock_guard<std::mutex> hold(watchesLock_);
        std::erase(watches_, this);
    }

    static TInputWatch* Current()
    {
        std::lock_guard<std::mutex> hold(watchesLock_);
        const DWORD thread = GetCurrentThreadId();
        for (TInputWatch* watch : watches_)
            if (watch->hookThread_ == thread)
                return watch;
        return nullptr;
    }

    static LRESULT CALLBACK KeyHook(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HC_ACTION)
            if (TInputWatch* watch = Current()) {
                const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
                // F4 comes as a system key only while Alt is held without Ctrl;
                // it closes the top window of the foreground thread's focus.
                if (wParam == WM_SYSKEYDOWN && key->vkCode == VK_F4) {
                    const HWND foreground = GetForegroundWindow();
                    if (foreground && GetWindowThreadProcessId(foreground, nullptr) == watch->watched_ &&
                        !(GetClassLongW(foreground, GCL_STYLE) & CS_NOCLOSE)) {
                        std::lock_guard<std::mutex> hold(watch->lock_);
                        watch->altF4_ = true;
                        SetEvent(watch->arrived_.Get());
                    }
                }
            }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static LRESULT CALLBACK MouseHook(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HC_ACTION && (wParam == WM_LBUTTONDOWN || wParam == WM_LBUTTONUP))
            if (TInputWatch* watch = Current()) {
                const auto* mouse = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
                std::lock_guard<std::mutex> hold(watch->lock_);
                // Judged as soon as the watched thread looks; the few kept
                // bound what a thread held up elsewhere can gather.
                constexpr std::size_t MostKept = 64;
                if (watch->buttons_.size() == MostKept) {
                    watch->buttons_.erase(watch->buttons_.begin());
                    watch->dropped_ = true;
                }
                watch->buttons_.push_back({mouse->pt, wParam == WM_LBUTTONDOWN, mouse->time});
                SetEvent(watch->arrived_.Get());
            }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    const DWORD watched_;
    const TKernelHandle arrived_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::thread thread_;
    DWORD hookThread_ = 0;
    bool hooked_ = false;
    std::mutex lock_;  // for the three below
    std::vector<TButton> buttons_;
    bool altF4_ = false;
    bool dropped_ = false;  // buttons_ lost its oldest
    HWND pressedBox_ = nullptr;  // the watched thread's own
    TPress lastPress_;  // the watched thread's own: the first of a double click

    static inline std::mutex watchesLock_;
    static inline std::vector<TInputWatch*> watches_;
};

} // namespace

void RunAnswering(const std::function<void()>& Work)
{
    RunAnswering(Work, nullptr);
}

void RunAnswering(const std::function<void()>& Work, const std::function<void()>& OnCloseAsked)
{
    const TKernelHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!done)
        RaiseLastOSError();
    std::exception_ptr failure;
    std::optional<THeldCommands> held;
    std::optional<TInputWatch> input;
    bool watching = static_cast<bool>(OnCloseAsked);
    if (watching) {
        held.emplace();
        input.emplace(GetCurrentThreadId());
    }
    std::thread worker([&] {
        try {
            Work();
        } catch (...) {
            failure = std::current_exception();
        }
        SetEvent(done.Get());
    });
    // Once asked, the close needs no more watching: posted messages and
    // input then wait without waking this thread. A message that comes
    // between two looks at the queue wakes no wait (the looks count as
    // having seen it), hence a look now and then as well.
    constexpr DWORD LookInterval = 100;
    for (;;) {
        if (watching && (CloseAsked(input->Arrived() != nullptr) || held->TakeWaiting() || input->CloseAsked())) {
            watching = false;
            input.reset();
            OnCloseAsked();
        }
        HANDLE handles[2] = {done.Get(), watching ? input->Arrived() : nullptr};
        const DWORD count = handles[1] ? 2 : 1;
        const DWORD woke = MsgWaitForMultipleObjects(
            count, handles, FALSE, watching ? LookInterval : INFINITE,
            watching ? QS_SENDMESSAGE | QS_POSTMESSAGE | QS_KEY | QS_MOUSEBUTTON : QS_SENDMESSAGE);
        if (woke == WAIT_OBJECT_0)
            break;
        if (woke == WAIT_FAILED)
            break;
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

void TApplication::HandleMessage()
{
    MSG msg;
    if (!ProcessMessage(msg))
        Idle(msg);
}

void TApplication::Idle(const MSG&)
{
    DeliverOwnPosts();
    // The control under the mouse may have changed without a mouse message
    // (a window moved or closed under the cursor).
    POINT p;
    if (GetCursorPos(&p)) {
        TControl* under = FindDragTarget(p, true);
        // A tool bar's window hit-tests its own buttons and is the control
        // under the mouse for its moves: the idle must not name a button.
        // Windowed children of the bar get their own moves and stay named.
        if (dynamic_cast<TToolButton*>(under) && dynamic_cast<TToolBar*>(under->GetParent()))
            under = under->GetParent();
        if (under != MouseControl() && (!GetCapture() || !under))
            SetMouseControl(under);
        if (hintControl_ && HintControlFor(under) != hintControl_)
            CancelHint();
    }
    bool done = true;
    try {
        if (OnIdle)
            OnIdle(this, done);
        if (CheckSynchronize())
            done = false;
    } catch (...) {
        HandleException(this);
    }
    if (done && !terminated_)
        WaitMessage();
}

void TApplication::Run()
{
    running_ = true;
    const TScopeExit stopped([this] { running_ = false; });
    if (mainForm_ && showMainForm_) {
        mainForm_->SetVisible(true);
    }
    while (!terminated_) {
        try {
            HandleMessage();
        } catch (...) {
            HandleException(this);
        }
    }
}

void TApplication::Terminate()
{
    // The loop ends when it takes the quit message, so none is left behind.
    PostQuitMessage(0);
}

bool TApplication::IsKeyMsg(MSG& msg)
{
    if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST)
        return false;
    HWND wnd = GetCapture();
    if (!wnd)
        wnd = msg.hwnd;
    // Keys of a foreign inner window (a combo box's edit) go to the
    // nearest control that contains it.
    while (wnd && !FindControl(wnd))
        wnd = GetParent(wnd);
    if (!wnd)
        return false;
    return SendOwnMessage(wnd, CN_BASE + msg.message, msg.wParam, msg.lParam) != 0;
}

void TApplication::HookMainWindow(int id, TWindowHook hook)
{
    UnhookMainWindow(id);
    hooks_.emplace_back(id, std::move(hook));
}

void TApplication::UnhookMainWindow(int id)
{
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [id](const auto& h) { return h.first == id; }),
                 hooks_.end());
}

void TApplication::WndProc(TMessage& Message)
{
    // A hook may unhook itself (or others) while it runs.
    auto hooks = hooks_;
    for (auto& hook : hooks)
        if (hook.second && hook.second(Message))
            return;
    switch (Message.Msg) {
    case WM_CLOSE:
        if (mainForm_)
            mainForm_->Close();
        return;
    case WM_ACTIVATEAPP:
        active_ = Message.WParam != 0;
        if (!active_)
            CancelHint();
        if (active_ && OnActivate)
            OnActivate(this);
        if (!active_ && OnDeactivate)
            OnDeactivate(this);
        break;
    case WM_ENDSESSION:
        if (Message.WParam)
            Terminate();
        return;
    case WM_TAVELIN_WAKEMAINTHREAD:
        CheckSynchronize();
        return;
    case WM_TIMER:
        if (Message.WParam == HintTimerId) {
            HintTimerExpired();
            return;
        }
        break;
    case WM_DRAWITEM:
        // Owner-drawn pop-up menus belong to this window.
        if (auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam); dis && dis->CtlType == ODT_MENU) {
            if (TMenuItem* item = TMenu::FindItemForCommand(dis->itemID)) {
                item->DrawItem(dis);
                Message.Result = TRUE;
                return;
            }
        }
        break;
    case WM_MEASUREITEM:
        if (auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam); mis && mis->CtlType == ODT_MENU) {
            if (TMenuItem* item = TMenu::FindItemForCommand(mis->itemID)) {
                item->MeasureItem(mis);
                Message.Result = TRUE;
                return;
            }
        }
        break;
    case CM_RELEASE: {
        // Forms asked to be freed once their own messages were done.
        auto* form = reinterpret_cast<TCustomForm*>(Message.LParam);
        if (Screen) {
            for (int i = 0; i < Screen->FormCount(); ++i)
                if (Screen->Forms(i) == form) {
                    form->Free();
                    break;
                }
        }
        return;
    }
    default:
        break;
    }
    Message.Result = DefWindowProcW(handle_, Message.Msg, Message.WParam, Message.LParam);
}

// --- exceptions ---------------------------------------------------------------------
void TApplication::HandleException(TObject* Sender)
{
    // Called from a catch block: the exception in flight is the one handled.
    if (handlingException_)
        return;
    handlingException_ = true;
    const TScopeExit reset([this] { handlingException_ = false; });
    try {
        throw;
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        if (OnException)
            OnException(Sender, e);
        else
            ShowException(e);
    } catch (const std::exception& e) {
        Exception wrapped(String(e.what(), e.what() + std::char_traits<char>::length(e.what())));
        if (OnException)
            OnException(Sender, wrapped);
        else
            ShowException(wrapped);
    } catch (...) {
        Exception unknown(L"Unknown exception");
        if (OnException)
            OnException(Sender, unknown);
        else
            ShowException(unknown);
    }
}

void TApplication::ShowException(const Exception& E)
{
    String text = E.Message();
    // The box reads as a sentence.
    if (!text.empty() && text.back() > L'.')
        text += L'.';
    MessageBox(text, title_, MB_OK | MB_ICONSTOP);
}

void TApplication::ShowException(const std::exception& E)
{
    const char* what = E.what();
    int n = MultiByteToWideChar(CP_UTF8, 0, what, -1, nullptr, 0);
    String text(static_cast<std::size_t>(std::max(n, 1)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, what, -1, text.data(), n);
    text.resize(static_cast<std::size_t>(std::max(n - 1, 0)));
    ShowException(Exception(text));
}

int TApplication::MessageBox(const String& Text, const String& Caption, UINT Flags)
{
    HWND owner = nullptr;
    if (Screen && Screen->ActiveForm() && Screen->ActiveForm()->HandleAllocated())
        owner = Screen->ActiveForm()->Handle();
    else if (mainForm_ && mainForm_->HandleAllocated())
        owner = mainForm_->Handle();
    CancelHint();
    const TForeignPostWatch watch;
    return ::MessageBoxW(owner, Text.c_str(), Caption.c_str(), Flags);
}

void TApplication::ModalStarted()
{
    ++modalLevel_;
    if (OnModalBegin)
        OnModalBegin(this);
}

void TApplication::ModalFinished()
{
    if (OnModalEnd)
        OnModalEnd(this);
    if (modalLevel_ > 0)
        --modalLevel_;
}

bool TApplication::HelpContext(int Context)
{
    bool callHelp = true;
    return OnHelp ? OnHelp(HELP_CONTEXT, Context, callHelp) : false;
}

void TApplication::Minimize()
{
    if (mainForm_ && mainForm_->HandleAllocated())
        ShowWindow(mainForm_->Handle(), SW_MINIMIZE);
}

void TApplication::Restore()
{
    if (!mainForm_ || !mainForm_->HandleAllocated() || !IsIconic(mainForm_->Handle()))
        return;
    ShowWindow(mainForm_->Handle(), SW_RESTORE);
    // A copy: the handler may assign another.
    if (const TNotifyEvent restored = OnRestore)
        restored(this);
}

void TApplication::BringToFront()
{
    if (mainForm_ && mainForm_->HandleAllocated())
        SetForegroundWindow(mainForm_->Handle());
}

// --- hints -------------------------------------------------------------------------
void TApplication::SetShowHint(bool value)
{
    showHint_ = value;
    if (!value)
        CancelHint();
}

void TApplication::SetHint(const String& value)
{
    if (hint_ == value)
        return;
    hint_ = value;
    if (OnHint)
        OnHint(this);
}

bool TApplication::IsHintMsg(const MSG& msg)
{
    if (hintWindow_ && hintWindow_->Active() && hintWindow_->IsHintMsg(msg))
        CancelHint();
    return false;
}

void TApplication::StartHintTimer(int pause, int kind)
{
    StopHintTimer();
    hintTimerKind_ = kind;
    hintTimer_ = TWindowTimer(GetHandle(), HintTimerId, static_cast<UINT>(std::max(pause, 1)));
}

void TApplication::StopHintTimer()
{
    hintTimer_.Kill();
    hintTimerKind_ = htNone;
}

void TApplication::HintMouseMessage(TControl* Control, TMessage& Message)
{
    TControl* control = HintControlFor(Control);
    POINT p{static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam))};
    POINT screenPos = Control->ClientToScreen(p);
    SetHint(control ? control->GetHint() : String());
    if (!showHint_ || !control) {
        CancelHint();
        return;
    }
    if (control == hintControl_ && hintActive_ && PtInRect(&hintCursorRect_, screenPos))
        return;
    bool wasActive = hintActive_;
    if (control != hintControl_ || !PtInRect(&hintCursorRect_, screenPos)) {
        if (hintWindow_)
            hintWindow_->ReleaseHandle();
        hintActive_ = false;
    }
    hintControl_ = control;
    StartHintTimer(wasActive ? hintShortPause_ : hintPause_, htShow);
}

void TApplication::HintTimerExpired()
{
    int kind = hintTimerKind_;
    StopHintTimer();
    if (kind == htHide) {
        CancelHint();
        return;
    }
    POINT p;
    GetCursorPos(&p);
    ActivateHint(p);
}

void TApplication::ActivateHint(POINT CursorPos)
{
    TControl* control = HintControlFor(FindDragTarget(CursorPos, true));
    if (!control || !showHint_ || (hintControl_ && control != hintControl_)) {
        CancelHint();
        return;
    }
    hintControl_ = control;
    THintInfo info;
    info.HintControl = control;
    info.HintWindowClass = HintWindowClass;
    info.HintPos = {CursorPos.x, CursorPos.y + GetSystemMetrics(SM_CYCURSOR) * 3 / 4};
    info.HintMaxWidth = GetSystemMetrics(SM_CXSCREEN);
    info.HintColor = hintColor_;
    info.CursorRect = control->GetClientRect();
    info.CursorPos = control->ScreenToClient(CursorPos);
    info.HideTimeout = hintHidePause_;
    info.HintStr = ShortHint(control->GetHint());
    bool canShow = control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) == 0;
    if (canShow && OnShowHint)
        OnShowHint(info.HintStr, canShow, info);
    if (!canShow || info.HintStr.empty()) {
        CancelHint();
        return;
    }
    // A hint control may ask for its own window class each time.
    if (hintWindow_)
        hintWindow_->Free();
    hintWindow_ = info.HintWindowClass ? info.HintWindowClass(this) : HintWindowClass(this);
    hintWindow_->SetColor(info.HintColor);
    RECT r = hintWindow_->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
    OffsetRect(&r, info.HintPos.x, info.HintPos.y);
    hintWindow_->ActivateHintData(r, info.HintStr, info.HintData);
    hintActive_ = true;
    POINT tl = control->ClientToScreen({info.CursorRect.left, info.CursorRect.top});
    POINT br = control->ClientToScreen({info.CursorRect.right, info.CursorRect.bottom});
    hintCursorRect_ = {tl.x, tl.y, br.x, br.y};
    if (info.HideTimeout > 0)
        StartHintTimer(info.HideTimeout, htHide);
}

void TApplication::CancelHint()
{
    StopHintTimer();
    if (hintWindow_)
        hintWindow_->ReleaseHandle();
    hintActive_ = false;
    hintControl_ = nullptr;
}

void TApplication::ControlDestroyed(TControl* Control)
{
    if (hintControl_ == Control || (hintControl_ && dynamic_cast<TWinControl*>(Control) &&
                                    static_cast<TWinControl*>(Control)->ContainsControl(hintControl_)))
        CancelHint();
    if (Control == hintWindow_)
        hintWindow_ = nullptr;
}

bool TApplication::ModalFormRunning() const
{
    if (!Screen)
        return false;
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (Screen->Forms(i)->FormState().Contains(fsModal))
            return true;
    return false;
}

// ---------------------------------------------------------------------------
void Forms_Initialize()
{
    if (!Screen)
        Screen = New<TScreen>(nullptr);
    if (!Application)
        Application = New<TApplication>(nullptr);
}

void Forms_Finalize()
{
    // The application frees the forms it owns; then the screen goes.
    if (Application) {
        TApplication* app = Application;
        app->Free();
        Application = nullptr;
    }
    if (Screen) {
        TScreen* screen = Screen;
        screen->Free();
        Screen = nullptr;
    }
}
