// TCustomForm: top-level windows with their life cycle, activation, focus,
// closing and modal showing.
#include "Forms.h"
#include "OwnMessages.h"
#include "ScopeExit.h"
#include "Menus.h"
#include "PlatformProbe.h"
#include <algorithm>

namespace {

// Called by EnumThreadWindows once per window, with data carrying the vector to fill. Windows that
// are hidden or already disabled are left out, so a later EnableTaskWindows does not enable
// something that was disabled for another reason.
BOOL CALLBACK CollectTaskWindow(HWND wnd, LPARAM data)
{
    if (IsWindowVisible(wnd) && IsWindowEnabled(wnd))
        reinterpret_cast<std::vector<HWND>*>(data)->push_back(wnd);
    // TRUE keeps the enumeration going; FALSE would stop it at this window.
    return TRUE;
}

} // namespace

// Disables the calling thread's usable top-level windows and returns exactly those it touched.
// With A enabled and B already disabled, the result is A alone, and B is still disabled after
// EnableTaskWindows. The caller must keep the list, as nothing else records it.
std::vector<HWND> DisableTaskWindows()
{
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), CollectTaskWindow, reinterpret_cast<LPARAM>(&windows));
    for (HWND wnd : windows)
        EnableWindow(wnd, FALSE);
    return windows;
}

void EnableTaskWindows(const std::vector<HWND>& Windows)
{
    // A window may have been destroyed since the list was made, so each handle is checked before
    // use.
    for (HWND wnd : Windows)
        if (IsWindow(wnd))
            EnableWindow(wnd, TRUE);
}

// Walks up from Control itself, so a form passed in counts as its own parent form. For a button on
// form B that is embedded in form A, TopForm false gives B and true gives A. The result is null
// when Control is null or no form is found on the way up.
TCustomForm* GetParentForm(TControl* Control, bool TopForm)
{
    TCustomForm* found = nullptr;
    for (TControl* c = Control; c; c = c->GetParent()) {
        if (auto* f = dynamic_cast<TCustomForm*>(c)) {
            found = f;
            if (!TopForm)
                return f;
        }
    }
    return found;
}

TCustomForm::TCustomForm(TComponent* AOwner) : TScrollingWinControl(AOwner)
{
    ControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    SetVisible(false);
    SetParentFont(false);
    SetParentColor(false);
    SetColor(clBtnFace);
    SetBounds(0, 0, 320, 240);
    canvas_.reset(New<TControlCanvas>());
    static_cast<TControlCanvas*>(canvas_.get())->SetControl(this);
    // Screen may not exist yet, in which case the form is not registered. BeforeDestruction takes
    // the entry out again.
    if (Screen)
        Screen->AddForm(this);
}

TCustomForm::~TCustomForm() = default;

void TCustomForm::AfterConstruction()
{
    TScrollingWinControl::AfterConstruction();
    // A constructor that built the form "as streamed" ends loading here, on
    // the complete object, so Loaded runs the derived overrides.
    if (ComponentState().Contains(csLoading))
        EndLoading();
    // Loading has ended by this point, so an OnCreate handler sees the form with its loaded
    // properties and after any scaling done in Loaded.
    created_ = true;
    DoCreate();
}

// Takes the form out of use in a fixed order: hide the window, run OnDestroy, leave Screen's list,
// give up the main form role, and only then let the base class go on.
void TCustomForm::BeforeDestruction()
{
    if (GetVisible() && handle_ && !ComponentState().Contains(csDestroying))
        ShowWindow(handle_, SW_HIDE);
    // An exception from OnDestroy is reported and goes no further, so the steps below still run
    // and no global list keeps a pointer to a dead form.
    try {
        DoDestroy();
    } catch (...) {
        if (Application)
            Application->HandleException(this);
    }
    if (Screen)
        Screen->RemoveForm(this);
    // CreateParams, ApplyPosition and Close all ask for the main form, so the pointer must not
    // outlive it.
    if (Application && Application->GetMainForm() == this)
        Application->SetMainForm(nullptr);
    TScrollingWinControl::BeforeDestruction();
}

void TCustomForm::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

void TCustomForm::DoDestroy()
{
    if (OnDestroy)
        OnDestroy(this);
}

void TCustomForm::Loaded()
{
    TScrollingWinControl::Loaded();
    // Designed at one resolution, shown at the screen's.
    int screenPpi = Screen ? Screen->PixelsPerInch() : ScreenPixelsPerInch();
    // A form designed at 96 on a screen of 144 gets ChangeScale(144, 96), which makes it one and a
    // half times as large. Storing the screen's value afterwards keeps a second call from scaling
    // it again.
    if (scaled_ && pixelsPerInch_ > 0 && pixelsPerInch_ != screenPpi) {
        ChangeScale(screenPpi, pixelsPerInch_);
        pixelsPerInch_ = screenPpi;
    }
}

void TCustomForm::ChangeScale(int M, int D)
{
    // A form keeps its position; its client area and contents scale.
    int cw = MulDiv(GetClientWidth(), M, D), ch = MulDiv(GetClientHeight(), M, D);
    int l = left_, t = top_;
    // The client size was worked out before this call, so it is scaled from the old value and only
    // once. The saved position is then put back and the client size set outright: a client width
    // of 400 with M 144 and D 96 becomes 600, however thick the window frame is.
    TScrollingWinControl::ChangeScale(M, D);
    SetBounds(l, t, width_, height_);
    SetClientWidth(cw);
    SetClientHeight(ch);
}

// --- window -------------------------------------------------------------------
void TCustomForm::CreateParams(TCreateParams& Params)
{
    TScrollingWinControl::CreateParams(Params);
    Params.WinClassName = ClassName();
    Params.WindowClass.style = CS_DBLCLKS;
    Params.WindowClass.hIcon = SystemIcon(IDI_APPLICATION);
    Params.WindowClassSmallIcon = SystemSmallIcon(IDI_APPLICATION);
    // An embedded form is a plain child window. The owner, border, icon, topmost and layered
    // settings below apply to top-level forms only.
    if (parent_) {
        Params.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
        return;
    }
    // A plain assignment, which drops the style bits set by the base class; the border style below
    // builds them up afresh.
    Params.Style = WS_CLIPCHILDREN;
    Params.ExStyle = 0;
    Params.WndParent = GetParentWindow();
    // The main form is only a fallback for when GetParentWindow gives nothing. HandleAllocated is
    // tested first so that asking for the owner does not create the main form's window as a side
    // effect.
    if (!Params.WndParent && Application && !measuringParams_) {
        TCustomForm* main = Application->GetMainForm();
        // Other forms belong to the main form, so they stay above it and go with it.
        if (main && main != this && main->HandleAllocated())
            Params.WndParent = main->Handle();
    }
    switch (borderStyle_) {
    case bsNone: Params.Style |= WS_POPUP; break;
    case bsSingle: Params.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable: Params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
        Params.Style |= WS_POPUP | WS_CAPTION;
        Params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
        break;
    case bsToolWindow:
        Params.Style |= WS_CAPTION;
        Params.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    case bsSizeToolWin:
        Params.Style |= WS_CAPTION | WS_THICKFRAME;
        Params.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    }
    if (borderStyle_ != bsNone && borderIcons_.Contains(biSystemMenu)) {
        Params.Style |= WS_SYSMENU;
        // Only these two borders get minimise and maximise boxes; a bsDialog form with biMaximize
        // in its icons still has none. The boxes also need WS_SYSMENU, which is why they are set
        // inside this block.
        if (borderStyle_ == bsSingle || borderStyle_ == bsSizeable) {
            if (borderIcons_.Contains(biMinimize))
                Params.Style |= WS_MINIMIZEBOX;
            if (borderIcons_.Contains(biMaximize))
                Params.Style |= WS_MAXIMIZEBOX;
        }
        // Windows does not combine the help button with a minimise or maximise box, so it is set
        // only when neither icon is asked for.
        if (borderIcons_.Contains(biHelp) && !borderIcons_.Contains(biMinimize) &&
            !borderIcons_.Contains(biMaximize))
            Params.ExStyle |= WS_EX_CONTEXTHELP;
    }
    if (formStyle_ == fsStayOnTop)
        Params.ExStyle |= WS_EX_TOPMOST;
    if (alphaBlend_ && PlatformProbe().LayeredWindows)
        Params.ExStyle |= WS_EX_LAYERED;
}

void TCustomForm::CreateWnd()
{
    // The window has to exist before the menu and the blending can be applied. Both are applied
    // again here each time the window is recreated.
    TScrollingWinControl::CreateWnd();
    if (menu_)
        SetMenu(menu_);
    ApplyAlphaBlend();
}

void TCustomForm::DestroyWindowHandle()
{
    // A window destroys its menu bar with it; the menu keeps its own.
    if (handle_ && menu_ && !parent_)
        ::SetMenu(handle_, nullptr);
    TScrollingWinControl::DestroyWindowHandle();
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation)
{
    TScrollingWinControl::Notification(AComponent, Operation);
    // SetMenu asked for this notice through FreeNotification. Clearing the menu here keeps menu_
    // from pointing at a deleted object.
    if (Operation == opRemove && AComponent == menu_)
        SetMenu(nullptr);
}

void TCustomForm::SetBorderStyle(TBorderStyle value)
{
    if (borderStyle_ == value)
        return;
    borderStyle_ = value;
    // The border styles are put together in CreateParams, so the window has to be made again for
    // the change to show.
    RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons value)
{
    if (borderIcons_ == value)
        return;
    borderIcons_ = value;
    RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle value)
{
    if (formStyle_ == value)
        return;
    formStyle_ = value;
    // The topmost state can be changed on a live window, so no new window is needed. Without a
    // handle the stored style is enough, as CreateParams reads it later.
    if (handle_)
        SetWindowPos(handle_, value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

TWindowState TCustomForm::GetWindowState() const
{
    // A visible window is asked directly. A hidden or missing one cannot tell, so the stored state
    // answers, which is also the state the next show will use.
    if (handle_ && IsWindowVisible(handle_)) {
        if (IsIconic(handle_))
            return wsMinimized;
        if (IsZoomed(handle_))
            return wsMaximized;
        return wsNormal;
    }
    return windowState_;
}

void TCustomForm::SetWindowState(TWindowState value)
{
    windowState_ = value;
    // A hidden window takes the state when it is shown.
    if (handle_ && IsWindowVisible(handle_)) {
        // Indexed by TWindowState, so the entries must stay in the order normal, minimised,
        // maximised.
        static const int commands[] = {SW_RESTORE, SW_MINIMIZE, SW_MAXIMIZE};
        ShowWindow(handle_, commands[value]);
    }
}

void TCustomForm::SetAlphaBlend(bool value)
{
    if (alphaBlend_ == value)
        return;
    alphaBlend_ = value;
    ApplyAlphaBlend();
}

void TCustomForm::SetAlphaBlendValue(Byte value)
{
    if (alphaBlendValue_ == value)
        return;
    alphaBlendValue_ = value;
    ApplyAlphaBlend();
}

void TCustomForm::ApplyAlphaBlend()
{
    if (!handle_ || parent_ || !PlatformProbe().LayeredWindows)
        return;
    LONG ex = GetWindowLongW(handle_, GWL_EXSTYLE);
    if (alphaBlend_) {
        // The layered bit must be on before SetLayeredWindowAttributes is called, or that call
        // fails.
        SetWindowLongW(handle_, GWL_EXSTYLE, ex | WS_EX_LAYERED);
        SetLayeredWindowAttributes(handle_, 0, alphaBlendValue_, LWA_ALPHA);
    } else if (ex & WS_EX_LAYERED) {
        SetWindowLongW(handle_, GWL_EXSTYLE, ex & ~WS_EX_LAYERED);
        // Once the layered bit is gone, the frame, the background and all child windows have to be
        // painted again.
        RedrawWindow(handle_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
    }
}

void TCustomForm::SetMenu(TMainMenu* value)
{
    // There is no early return for an unchanged value, because CreateWnd passes menu_ itself to
    // attach it to a new window. Without a handle only the pointer and the notification are set.
    menu_ = value;
    if (value)
        value->FreeNotification(this);
    if (handle_ && !parent_) {
        // A merged menu has no bar of its own, except on an MDI parent.
        const bool bar = value && (!value->GetAutoMerge() || formStyle_ == fsMDIForm);
        HMENU menu = bar ? value->GetHandle() : nullptr;
        // An MDI frame's bar goes through its client, which moves a maximised
        // child's icon and buttons over to the new bar.
        HWND client = formStyle_ == fsMDIForm ? FindWindowExW(handle_, nullptr, L"MDICLIENT", nullptr) : nullptr;
        if (client && menu)
            SendMessageW(client, WM_MDISETMENU, reinterpret_cast<WPARAM>(menu), 0);
        else
            ::SetMenu(handle_, menu);
        DrawMenuBar(handle_);
    }
}

// --- showing --------------------------------------------------------------------
void TCustomForm::Show()
{
    SetVisible(true);
    BringToFront();
}

void TCustomForm::Dispatch(TMessage& Message)
{
    // The cases that return leave it to their handler whether the base class sees the message;
    // those that break always go on to the base class.
    switch (Message.Msg) {
    case CM_SHOWINGCHANGED: CMShowingChanged(Message); return;
    case CM_ACTIVATE: CMActivate(Message); return;
    case CM_DEACTIVATE: CMDeactivate(Message); return;
    case CM_DIALOGKEY: CMDialogKey(Message); return;
    case WM_ACTIVATE: WMActivate(Message); return;
    case WM_CLOSE: WMClose(Message); return;
    case WM_GETMINMAXINFO: WMGetMinMaxInfo(Message); return;
    case WM_SYSCOMMAND: WMSysCommand(Message); return;
    case WM_SHOWWINDOW: WMShowWindow(Message); return;
    case WM_SIZE:
        // Keeps windowState_ in step when the user or the system changes the window, so
        // GetWindowState and the next show are right after it is hidden. The size messages of an
        // embedded form say nothing about its state.
        if (!parent_) {
            if (Message.WParam == SIZE_MAXIMIZED)
                windowState_ = wsMaximized;
            else if (Message.WParam == SIZE_MINIMIZED)
                windowState_ = wsMinimized;
            else if (Message.WParam == SIZE_RESTORED)
                windowState_ = wsNormal;
        }
        break;
    case WM_NCCREATE:
        // The window exists before CreateWindowEx returns; read its text from us.
        break;
    default:
        break;
    }
    TScrollingWinControl::Dispatch(Message);
}

void TCustomForm::CMShowingChanged(TMessage&)
{
    // Showing and hiding run user handlers, and changing Visible from one of them would come back
    // in here halfway through. The flag turns that into an exception.
    if (formState_.Contains(fsShowing))
        throw EInvalidOperation(L"Cannot change Visible in OnShow or OnHide");
    formState_ << fsShowing;
    // Clears the flag on every way out, exceptions included; otherwise the form could never be
    // shown or hidden again.
    const TScopeExit clear([this] { formState_ >> fsShowing; });
    if (Showing()) {
        // A failing OnShow handler is reported, but the window is still shown.
        try {
            DoShow();
        } catch (...) {
            if (Application)
                Application->HandleException(this);
        }
        // Runs after OnShow, so a size set by the handler is already counted when the form is
        // centred.
        if (!parent_)
            ApplyPosition();
        const bool noActivate = (GetWindowLongW(handle_, GWL_EXSTYLE) & WS_EX_NOACTIVATE) != 0;
        int cmd = SW_SHOWNORMAL;
        // An embedded form or one with WS_EX_NOACTIVATE must not take the activation away from the
        // window that has it, so this test comes before the stored state.
        if (parent_ || noActivate)
            cmd = SW_SHOWNOACTIVATE;
        else if (windowState_ == wsMaximized)
            cmd = SW_SHOWMAXIMIZED;
        else if (windowState_ == wsMinimized)
            cmd = SW_SHOWMINIMIZED;
        ShowWindow(handle_, cmd);
        formState_ << fsVisible;
        if (!noActivate && !parent_ && windowState_ != wsMinimized)
            SetForegroundWindow(handle_);
    } else {
        try {
            DoHide();
        } catch (...) {
            if (Application)
                Application->HandleException(this);
        }
        // Cleared before the window goes, so Screen does not go on naming a hidden form as the
        // focused one.
        if (Screen && Screen->focusedForm_ == this)
            Screen->SetFocused(nullptr, nullptr);
        ShowWindow(handle_, SW_HIDE);
        formState_ >> fsVisible;
    }
}

void TCustomForm::ApplyPosition()
{
    RECT area{};
    const TCustomForm* relative = nullptr;
    // If the owner is not a form, or there is no main form, relative stays null and the form is
    // centred on the screen instead.
    switch (position_) {
    case poScreenCenter:
    case poDesktopCenter:
        area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        break;
    case poMainFormCenter:
        relative = Application ? Application->GetMainForm() : nullptr;
        break;
    case poOwnerFormCenter:
        relative = dynamic_cast<TCustomForm*>(GetOwner());
        break;
    default:
        return;
    }
    if (relative && relative != this)
        area = relative->GetBoundsRect();
    else if (!relative && area.right == 0)
        area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // On a 1920 by 1080 screen a form of 320 by 240 gets x = (1920 - 320) / 2 = 800 and y = (1080
    // - 240) / 2 = 420.
    int x = area.left + ((area.right - area.left) - width_) / 2;
    int y = area.top + ((area.bottom - area.top) - height_) / 2;
    // A form larger than its area would start off screen: 2000 pixels on a 1920 wide screen gives
    // -40, which becomes 0.
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    SetBounds(x, y, width_, height_);
    // Centred once; later shows keep wherever the window is.
    position_ = poDesigned;
}

void TCustomForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TCustomForm::DoHide()
{
    if (OnHide)
        OnHide(this);
}

// --- activation and focus ---------------------------------------------------------
void TCustomForm::WMActivate(TMessage& M)
{
    // Only the low word holds the activation kind; the high word tells whether the window is
    // minimised, so WParam must not be compared as a whole.
    const bool activating = LOWORD(M.WParam) != WA_INACTIVE;
    if (!activating) {
        // Another window took over; if it is none of our forms, this form
        // loses the focus for good and is told so now.
        auto* other = dynamic_cast<TCustomForm*>(FindControl(reinterpret_cast<HWND>(M.LParam)));
        // When the other window is one of our forms nothing is sent here: SetFocusedControl sends
        // CM_DEACTIVATE once that form takes the focus, so a switch between two forms gives one
        // notice and not two.
        if (!other && Screen && Screen->focusedForm_ == this) {
            Screen->SetFocused(nullptr, nullptr);
            Perform(CM_DEACTIVATE, 0, 0);
        }
    }
    SetActive(activating);
    M.Result = 0;
}

// Losing activation only clears the flag. On gaining it the keyboard focus must go somewhere: to
// the control chosen earlier, else to one found by FindNextControl, else to the form's own window.
void TCustomForm::SetActive(bool value)
{
    active_ = value;
    if (!value)
        return;
    if (!activeControl_ && !ComponentState().Contains(csDesigning))
        activeControl_ = FindNextControl(nullptr, true, true, false);
    SetWindowFocus();
}

void TCustomForm::SetWindowFocus()
{
    HWND focus = activeControl_ && activeControl_->HandleAllocated() ? activeControl_->Handle() : handle_;
    if (!focus)
        return;
    ::SetFocus(focus);
    // Focus that was already there sends no WM_SETFOCUS; tell the form anyway.
    if (GetFocus() == focus && Screen && Screen->focusedForm_ != this)
        SendMessageW(focus, WM_SETFOCUS, 0, 0);
}

void TCustomForm::CMActivate(TMessage&)
{
    formState_ << fsActivated;
    Activate();
}

void TCustomForm::CMDeactivate(TMessage&)
{
    Deactivate();
}

void TCustomForm::Activate()
{
    if (OnActivate)
        OnActivate(this);
}

void TCustomForm::Deactivate()
{
    if (OnDeactivate)
        OnDeactivate(this);
}

// Null is accepted and clears the choice. Any other control must lie on this form and be able to
// take the focus, though the latter is not tested while loading. On an inactive form the choice is
// only remembered, and SetActive uses it later.
void TCustomForm::SetActiveControl(TWinControl* value)
{
    if (activeControl_ == value)
        return;
    if (value && (value == this || GetParentForm(value) != this ||
                  (!ComponentState().Contains(csLoading) && !value->CanFocus())))
        throw EInvalidOperation(L"Cannot focus a disabled or invisible window");
    activeControl_ = value;
    if (!ComponentState().Contains(csLoading) && active_)
        SetWindowFocus();
}

void TCustomForm::FocusControl(TWinControl* Control)
{
    bool wasActive = active_;
    SetActiveControl(Control);
    // SetActiveControl does nothing when the control is already the active one, and does not move
    // the focus on an inactive form. This call covers both cases.
    if (!wasActive || !Control->Focused())
        SetFocus();
}

void TCustomForm::SetFocus()
{
    if (!GetVisible() || !GetEnabled())
        throw EInvalidOperation(L"Cannot focus a disabled or invisible window");
    // SetWindowFocus returns without doing anything when there is no handle, so the window is
    // created first.
    HandleNeeded();
    SetWindowFocus();
}

// When a control is being removed, focusedControl_ moves up to its parent, so the next focus
// change does not walk a chain that starts at a removed control. The active control is dropped in
// either case.
void TCustomForm::DefocusControl(TWinControl* Control, bool Removing)
{
    if (Removing && focusedControl_ && Control->ContainsControl(focusedControl_))
        focusedControl_ = Control->GetParent();
    if (activeControl_ && Control->ContainsControl(activeControl_))
        activeControl_ = nullptr;
}

// Records a focus change and tells those concerned in order: the old form is deactivated, this
// form activated, controls are left and entered, and last CM_FOCUSCHANGED is sent. While the form
// is being destroyed nothing is recorded or sent.
bool TCustomForm::SetFocusedControl(TWinControl* Control)
{
    if (ComponentState().Contains(csDestroying))
        return true;
    // Focus on the form's own window leaves the active control as it was, so it can get the focus
    // back later.
    if (Control != this)
        activeControl_ = Control;
    if (Screen && Screen->focusedForm_ != this) {
        if (TCustomForm* old = Screen->focusedForm_) {
            // Cleared before the old form is told, so a handler that moves the focus again does
            // not make the old form hear CM_DEACTIVATE twice.
            Screen->focusedForm_ = nullptr;
            old->Perform(CM_DEACTIVATE, 0, 0);
        }
        Screen->SetFocused(this, Control);
        Perform(CM_ACTIVATE, 0, 0);
    }
    if (focusedControl_ != Control) {
        // Exit from the old focus up to the common parent, enter down to the new.
        std::vector<TWinControl*> oldChain, newChain;
        for (TWinControl* c = focusedControl_; c && c != this; c = c->GetParent())
            oldChain.push_back(c);
        for (TWinControl* c = Control; c && c != this; c = c->GetParent())
            newChain.push_back(c);
        // The chains run from the inside out, so back() is the outermost control. Going from Edit1
        // to Edit2, both on Panel1, drops Panel1 from both chains; only Edit1 gets CM_EXIT and
        // only Edit2 gets CM_ENTER.
        while (!oldChain.empty() && !newChain.empty() && oldChain.back() == newChain.back()) {
            oldChain.pop_back();
            newChain.pop_back();
        }
        // Set before the notices go out, so a handler that looks at the focus or moves it starts
        // from the new control.
        focusedControl_ = Control;
        for (TWinControl* c : oldChain)
            c->Perform(CM_EXIT, 0, 0);
        // Entering runs backwards through the chain, from the outermost container down to the
        // control, while leaving runs from the control outwards.
        for (auto it = newChain.rbegin(); it != newChain.rend(); ++it)
            (*it)->Perform(CM_ENTER, 0, 0);
    }
    // Needed as well as the call above, which is skipped when the focus moves between two controls
    // of the form that already has it.
    if (Screen)
        Screen->SetFocused(this, Control);
    Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Control));
    return true;
}

void TCustomForm::SendCancelMode(TControl* Sender)
{
    if (active_ && activeControl_)
        activeControl_->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Sender));
}

void TCustomForm::CMDialogKey(TMessage& M)
{
    const WPARAM key = M.WParam;
    // GetKeyState is negative while a key is down, so this means Alt is not held. Keys pressed
    // with Alt, and Ctrl+Tab, go to the base class.
    if (GetKeyState(VK_MENU) >= 0) {
        switch (key) {
        case VK_TAB:
            if (GetKeyState(VK_CONTROL) >= 0) {
                // Tab moves forward, and Shift+Tab backward.
                SelectNext(activeControl_, GetKeyState(VK_SHIFT) >= 0, true);
                M.Result = 1;
                return;
            }
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            // Arrow keys move among the controls that share the active control's parent, right and
            // down being forward. Without an active control the key is not marked as handled, and
            // the base class does not see it either.
            if (activeControl_ && activeControl_->GetParent()) {
                activeControl_->GetParent()->SelectNext(activeControl_, key == VK_RIGHT || key == VK_DOWN, false);
                M.Result = 1;
            }
            return;
        default:
            break;
        }
    }
    TScrollingWinControl::Dispatch(M);
}

// --- closing -------------------------------------------------------------------------
bool TCustomForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::DoClose(TCloseAction& Action)
{
    if (OnClose)
        OnClose(this, Action);
}

void TCustomForm::Close()
{
    // A modal form is not closed here. Setting the result makes the loop in ShowModal call
    // CloseModal, which asks CloseQuery and OnClose, so the user is asked only once.
    if (formState_.Contains(fsModal)) {
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    // Hiding is the default; an OnClose handler can change the action, and caNone keeps the form
    // open.
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone)
        return;
    // Closing the main form ends the program, whichever action was chosen other than caNone.
    if (Application && Application->GetMainForm() == this) {
        Application->Terminate();
        return;
    }
    switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    default: break;
    }
}

void TCustomForm::Release()
{
    // The message is posted rather than acted on at once, so that handlers still running on this
    // form can return first.
    if (Application && Application->GetHandle())
        PostOwnMessage(Application->GetHandle(), CM_RELEASE, 0, reinterpret_cast<LPARAM>(this));
}

// Decides whether a modal form may end. A refusal by CloseQuery, or caNone from OnClose, sets the
// result back to mrNone, which keeps the loop in ShowModal running. caHide needs no step here, as
// ShowModal hides the form itself.
void TCustomForm::CloseModal()
{
    TCloseAction action = caNone;
    if (CloseQuery()) {
        action = caHide;
        DoClose(action);
    }
    if (action == caNone)
        modalResult_ = mrNone;
    else if (action == caFree)
        Release();
}

int TCustomForm::ShowModal()
{
    if (GetVisible() || !GetEnabled() || formState_.Contains(fsModal))
        throw EInvalidOperation(L"Cannot make a visible window modal");
    if (Application)
        Application->CancelHint();
    // A window holding the mouse capture would go on receiving mouse input meant for the modal
    // form, so it is told to cancel and the capture is released.
    if (HWND captured = GetCapture()) {
        SendMessageW(captured, WM_CANCELMODE, 0, 0);
        ReleaseCapture();
    }
    formState_ << fsModal;
    // Must come before Show: this form is still hidden here and so does not end up among the
    // disabled windows.
    const std::vector<HWND> disabled = DisableTaskWindows();
    // Runs on an exception too, so the other windows do not stay disabled.
    const TScopeExit restore([this, &disabled] {
        EnableTaskWindows(disabled);
        formState_ >> fsModal;
    });
    modalResult_ = mrNone;
    Show();
    SendOwnMessage(Handle(), CM_ACTIVATE, 0, 0);
    // If a handler sets mrOk, the next test calls CloseModal; the loop ends with mrOk unless that
    // call puts mrNone back. When the application is ending, the result is mrCancel and CloseQuery
    // is not asked.
    do {
        Application->HandleMessage();
        if (Application->Terminated())
            modalResult_ = mrCancel;
        else if (modalResult_ != mrNone)
            CloseModal();
    } while (modalResult_ == mrNone);
    Hide();
    return modalResult_;
}

void TCustomForm::WMClose(TMessage&)
{
    Close();
}

void TCustomForm::WMGetMinMaxInfo(TMessage& M)
{
    // The default values are filled in first, so the constraints below replace them. A constraint
    // of 0 means no limit and leaves the system's value in place.
    DefaultHandler(M);
    auto* info = reinterpret_cast<MINMAXINFO*>(M.LParam);
    TSizeConstraints* c = GetConstraints();
    if (c->GetMinWidth() > 0)
        info->ptMinTrackSize.x = c->GetMinWidth();
    if (c->GetMinHeight() > 0)
        info->ptMinTrackSize.y = c->GetMinHeight();
    if (c->GetMaxWidth() > 0)
        info->ptMaxTrackSize.x = c->GetMaxWidth();
    if (c->GetMaxHeight() > 0)
        info->ptMaxTrackSize.y = c->GetMaxHeight();
}

void TCustomForm::WMSysCommand(TMessage& M)
{
    DefaultHandler(M);
}

// The owner hides its owned forms when it is minimised and shows them again
// when it comes back. The form remembers its own state on the way out and
// takes it back on the way in; with nothing pending the system shows it as
// it was, so that it never stays hidden behind a restored owner.
void TCustomForm::WMShowWindow(TMessage& M)
{
    // LParam tells an owner being minimised from an ordinary hide, for which nothing is
    // remembered.
    if (!M.WParam && M.LParam == SW_PARENTCLOSING && handle_) {
        showAction_ = IsIconic(handle_) ? saMinimize : IsZoomed(handle_) ? saMaximize : saRestore;
    } else if (M.WParam && M.LParam == SW_PARENTOPENING && handle_ && showAction_ != saIgnore) {
        // Indexed by showAction_, so the order must match its values. A form that was maximised is
        // recorded as saMaximize and comes back with SW_SHOWMAXIMIZED. The first entry only fills
        // the place of saIgnore, which the test above rules out.
        constexpr int commands[] = {SW_SHOWNOACTIVATE, SW_SHOWNOACTIVATE, SW_SHOWMINNOACTIVE, SW_SHOWMAXIMIZED};
        // Still pending while the window shows: what it hears meanwhile
        // (activation) knows the state it is coming back in.
        ShowWindow(handle_, commands[showAction_]);
        showAction_ = saIgnore;
        M.Result = 0;
        // The window has been shown already, so the base class must not handle the message again.
        return;
    }
    TScrollingWinControl::Dispatch(M);
}

// --- painting and menus ---------------------------------------------------------------
void TCustomForm::PaintWindow(HDC DC)
{
    static_cast<TControlCanvas*>(canvas_.get())->PaintOn(DC, [this] { Paint(); });
}

void TCustomForm::Paint()
{
    if (OnPaint)
        OnPaint(this);
}

// The form's own menu is tried first, then the popup menus. False means that neither knew the id.
bool TCustomForm::DispatchMenuCommand(UINT id)
{
    if (menu_ && menu_->DispatchCommand(id))
        return true;
    return TPopupMenu::DispatchPopupCommand(id);
}

bool TCustomForm::DispatchMenuDrawItem(DRAWITEMSTRUCT* dis)
{
    // The item is looked up by its command id and not through menu_, so the lookup does not depend
    // on this form having a main menu.
    if (TMenuItem* item = TMenu::FindItemForCommand(dis->itemID)) {
        item->DrawItem(dis);
        return true;
    }
    return false;
}

// Works like the drawing counterpart; when no item has the id, mis is left untouched and false is
// returned.
bool TCustomForm::DispatchMenuMeasureItem(MEASUREITEMSTRUCT* mis)
{
    if (TMenuItem* item = TMenu::FindItemForCommand(mis->itemID)) {
        item->MeasureItem(mis);
        return true;
    }
    return false;
}
