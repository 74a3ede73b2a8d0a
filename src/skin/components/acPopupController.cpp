/*
 * Shows forms as popups beside a control or at a point, gives them a shadow, animates their
 * opening and closes them when the user turns elsewhere. ShowForm and ShowFormPos prepare the
 * window, compute its place and hand over to PlaceAndShow, which shows it directly or through
 * AnimShowPopup. The controller owns one TacFormHandler per open popup, which subclasses the form
 * and its control, watches them with a timer and ends in DoClose and Unhook. TacShadowForm
 * subclasses the same form on top of the handler, so hooks must come off in reverse order. A
 * closed handler stays listed without a form until the controller sweeps it.
 */
#include "acPopupController.h"
#include "Forms.h"
#include "PlatformProbe.h"
#include "ScopeExit.h"
#include "acDials.h"
#include "acSBUtils.h"
#include "acShadow.h"
#include "acntUtils.h"
#include "sCommonData.h"
#include "sFormAnimations.h"
#include "sFrameHooks.h"
#include "sGraphUtils.h"
#include "sMessages.h"
#include "sSkinManager.h"
#include "sSkinProvider.h"
#include "sSkinSection.h"
#include "sVclUtils.h"
#include "sWindowHelpers.h"
#include <algorithm>

TsPopupController* PopupController = nullptr;
// The shadow used when no active skin supplies one. It exists between acPopupController_Initialize
// and acPopupController_Finalize; while it is null and no skin shadow is found, SetNewPos draws
// nothing.
TBitmap* DefaultPopupShadow = nullptr;

namespace {

int initCount = 0;
// Position and size are left alone, so callers pass zeros for them. SWP_NOSENDCHANGING keeps
// WM_WINDOWPOSCHANGING from the popup, whose hooks react to that message.
constexpr UINT TopMostFlags = SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW | SWP_NOACTIVATE |
                              SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;   // 0x65B
// Milliseconds per animation frame. An opening of 80 gives 80 / 12 = 6 steps.
constexpr int FrameTime = 12;
// The closing redraw of an opening gives up after this many refusals.
constexpr int RedrawTries = 10;

bool ApplicationActive()
{
    // Stays 0 when there is no foreground window, and since 0 is not this process's id the
    // application then counts as inactive.
    DWORD process = 0;
    GetWindowThreadProcessId(GetForegroundWindow(), &process);
    return process == GetCurrentProcessId();
}

Byte FormAlpha(TCustomForm* Form) { return Form->GetAlphaBlend() ? Form->GetAlphaBlendValue() : 255; }

bool AnimationAllowed()
{
    return DefaultManager && DefaultManager->GetActive() && DefaultManager->Effects() &&
           DefaultManager->Effects()->AllowAnimation;
}

// Handlers whose control went: freed on a zero-time thread timer, once the
// hook that found the control going has returned.
struct TPendingFree {
    TWindowTimer Timer;
    TacFormHandler* Handler;
};
std::vector<TPendingFree> pendingFrees;

VOID CALLBACK FreePendingHandler(HWND, UINT, UINT_PTR ID, DWORD)
{
    for (auto it = pendingFrees.begin(); it != pendingFrees.end(); ++it)
        if (it->Timer.Id() == ID) {
            // The entry is erased before Free, because freeing runs other code that might change
            // pendingFrees. The iterator is invalid after the erase, so the function returns
            // instead of looping on.
            TacFormHandler* handler = it->Handler;
            pendingFrees.erase(it);
            handler->Free();
            return;
        }
}

// Visible := True without the activation a form's showing brings.
void ShowWithoutActivation(TCustomForm* Form)
{
    HWND wnd = Form->GetHandle();
    const LONG_PTR exStyle = GetWindowLongPtrW(wnd, GWL_EXSTYLE);
    SetWindowLongPtrW(wnd, GWL_EXSTYLE, exStyle | WS_EX_NOACTIVATE);
    // The style is taken off again only if it was not there before, so a form that carries
    // WS_EX_NOACTIVATE itself keeps it.
    const TScopeExit restore([&] {
        if (!(exStyle & WS_EX_NOACTIVATE))
            SetWindowLongPtrW(wnd, GWL_EXSTYLE, GetWindowLongPtrW(wnd, GWL_EXSTYLE) & ~WS_EX_NOACTIVATE);
    });
    Form->SetVisible(true);
}

// The form's client-aligned windowed child of the picture's size, when it is
// skinned: the picture's corners are those of its section.
void ClearChildCorners(TCustomForm* Form, TBitmap* Picture)
{
    for (int i = 0; i < Form->ControlCount(); ++i) {
        auto* child = dynamic_cast<TWinControl*>(Form->Controls(i));
        if (!child || child->GetAlign() != alClient || child->GetWidth() != Picture->GetWidth() ||
            child->GetHeight() != Picture->GetHeight() || !child->HandleAllocated())
            continue;
        // The child answers with a pointer to its skin data, or 0 when it is not skinned. Only the
        // first child that fits is asked.
        auto* data = reinterpret_cast<TsCommonData*>(SendWndCommand(child->GetHandle(), SKC_QUERY_SKIN_DATA, 0));
        if (data && data->GetSkinManager())
            ClearTransparentCorners(data->SkinIndex, Picture, data->GetSkinManager());
        return;
    }
}

// Zero in all four bytes means fully transparent in a layered window.
void ClearBitmap(TBitmap* Bmp)
{
    for (int y = 0; y < Bmp->GetHeight(); ++y)
        std::fill_n(static_cast<Cardinal*>(Bmp->GetScanLine(y)), Bmp->GetWidth(), 0u);
}

// GDI drawing generally leaves the alpha byte at 0, which a layered window would show as
// transparent. Setting it to 255 makes the painted form solid.
void SetOpaque(TBitmap* Bmp)
{
    for (int y = 0; y < Bmp->GetHeight(); ++y) {
        auto* row = static_cast<Cardinal*>(Bmp->GetScanLine(y));
        for (int x = 0; x < Bmp->GetWidth(); ++x)
            row[x] |= 0xFF000000u;
    }
}

} // namespace

// ---------------------------------------------------------------------------
TacShadowForm::TacShadowForm(TCustomForm* AOwner, int) : TacGlowForm(AOwner), FOwnerForm(AOwner) {}

// Hooks the popup form above the handler's hook, which PrepareHandler has installed by then.
// OldWndProc is therefore the handler's procedure, and KillShadow puts exactly that back.
void TacShadowForm::AfterConstruction()
{
    TacGlowForm::AfterConstruction();
    SetTag(NoSkinTag);
    TransparentMouse = true;
    if (!FOwnerForm)
        return;
    OldWndProc = FOwnerForm->WindowProc;
    FOwnerForm->WindowProc = [this](TMessage& M) { NewWndProc(M); };
    if (FOwnerForm->HandleAllocated())
        sd = GetWndSkinData(FOwnerForm->GetHandle());
    // The skin data keeps its own copy of the form's procedure, so the two are changed together
    // here and in KillShadow.
    if (sd)
        sd->WndProc = FOwnerForm->WindowProc;
}

void TacShadowForm::CreateWnd()
{
    TacGlowForm::CreateWnd();
    // Its margins lie over the control that opened the popup. Answering
    // HTTRANSPARENT passes a click on only within the answering window's
    // own thread and hierarchy; a layered transparent window is skipped
    // where the platform picks the window under the pointer.
    HWND wnd = GetHandle();
    SetWindowLongPtrW(wnd, GWL_EXSTYLE, GetWindowLongPtrW(wnd, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
}

TsSkinManager* TacShadowForm::Manager() const
{
    if (sd && sd->GetSkinManager())
        return sd->GetSkinManager();
    return DefaultManager;
}

// The width of the shadow on the four sides of the popup, used both to enlarge the window and to
// shift its origin. With a WndShadowSize of 10 and a WndShadowOffset of 3, left and right are 10,
// top is 7 and bottom 13, so the shadow falls downwards.
TRect TacShadowForm::ShadowSize() const
{
    TsSkinManager* manager = Manager();
    if (manager && manager->GetActive() && manager->CommonSkinData.Active) {
        const TsSkinData& data = manager->CommonSkinData;
        return {data.WndShadowSize, std::max(0, data.WndShadowSize - data.WndShadowOffset), data.WndShadowSize,
                std::max(0, data.WndShadowSize + data.WndShadowOffset)};
    }
    return {13, 13, 13, 13};
}

TBitmap* TacShadowForm::ShadowTemplate() const
{
    TsSkinManager* manager = Manager();
    if (manager && manager->GetActive() && manager->CommonSkinData.Active)
        if (TBitmap* passive = manager->CommonSkinData.GetPassiveShadow())
            return passive;
    return DefaultPopupShadow;
}

// Takes the popup's screen bounds, not the shadow's. With 13 on all sides, a popup 200 wide at
// left 500 gets a shadow 226 wide at 487.
void TacShadowForm::SetNewPos(int aLeft, int aTop, int aWidth, int aHeight, Byte BlendValue)
{
    TBitmap* shadow = ShadowTemplate();
    if (FDestroyed || !shadow)
        return;
    const TRect s = ShadowSize();
    TOwned<TBitmap> bmp(MakeBitmap32(aWidth + s.left + s.right, aHeight + s.top + s.bottom));
    ClearBitmap(bmp.get());
    const int w = shadow->GetWidth(), h = shadow->GetHeight();
    // Leaves a middle strip of one or two pixels to be stretched while the corners keep their
    // shape. A template 35 wide has margins of 17, and 35 - 34 leaves 1.
    const TRect margins((w - 1) / 2, (h - 1) / 2, (w - 1) / 2, (h - 1) / 2);
    PaintBitmapByMargins(bmp.get(), shadow, TRect(0, 0, bmp->GetWidth(), bmp->GetHeight()), TRect(0, 0, w, h),
                         margins, s, TRect(1, 1, 1, 1), false, false);
    const TPoint at(aLeft - s.left, aTop - s.top);
    PaintLayeredWindow(GetHandle(), bmp.get(), BlendValue, &at);
    // Inserted after the owner form, so the shadow lies directly behind the popup and moves with
    // its place in the z-order.
    SetWindowPos(GetHandle(), FOwnerForm ? FOwnerForm->GetHandle() : HWND_TOP, at.x, at.y, bmp->GetWidth(),
                 bmp->GetHeight(), SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
}

// Does nothing while Locked, so position messages that arrive during preparation cannot show the
// shadow ahead of the popup.
void TacShadowForm::UpdateShadowPos()
{
    if (Locked || !FOwnerForm || !FOwnerForm->HandleAllocated() || !IsWindowVisible(FOwnerForm->GetHandle()))
        return;
    RECT r;
    GetWindowRect(FOwnerForm->GetHandle(), &r);
    SetNewPos(r.left, r.top, FOwnerForm->GetWidth(), FOwnerForm->GetHeight(), FormAlpha(FOwnerForm));
}

void TacShadowForm::HideWnd()
{
    if (HandleAllocated())
        ShowWindow(GetHandle(), SW_HIDE);
    // Stays locked after hiding. PlaceAndShow or an SKC_POPUP_ANIM_BOUNDS message has to unlock it
    // before position changes draw it again.
    Locked = true;
}

void TacShadowForm::KillShadow()
{
    if (FDestroyed)
        return;
    // Set before anything else, so that a nested call returns at once and SetNewPos draws nothing
    // more.
    FDestroyed = true;
    if (FOwnerForm) {
        FOwnerForm->WindowProc = OldWndProc;
        if (sd)
            sd->WndProc = OldWndProc;
    }
    FOwnerForm = nullptr;
    HideWnd();
    // Release and not a direct delete, since this can be reached from inside the shadow's own
    // NewWndProc, which still reads its fields afterwards.
    Release();
}

void TacShadowForm::NewWndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_CLOSE:
        HideWnd();
        break;
    case WM_SHOWWINDOW:
        if (Message.WParam == 0)
            HideWnd();
        break;
    case SkinCommandMessage: {
        const auto* bounds = HIWORD(Message.WParam) == SKC_POPUP_ANIM_BOUNDS
                                 ? LibraryArgument<const TacPopupAnimBounds>(Message, FOwnerForm)
                                 : nullptr;
        if (bounds) {
            // The first message of an opening animation unlocks the shadow. A popup growing
            // downwards starts at height 0, so that message unlocks without drawing and the next
            // one draws.
            Locked = false;
            if (bounds->Height > 0)
                SetNewPos(bounds->Left, bounds->Top, bounds->Width, bounds->Height, bounds->Alpha);
            Message.Result = 1;
            return;
        }
        break;
    }
    }
    // A local copy, so the call does not depend on the member while the message is being handled.
    TWndMethod saved = OldWndProc;
    if (saved)
        saved(Message);
    switch (Message.Msg) {
    case WM_SIZE:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
        // The saved procedure may have closed the popup and run KillShadow, which clears
        // FOwnerForm. There is then no form left to follow.
        if (FDestroyed)
            break;
        // An unlocked shadow whose form is no longer visible is hidden. In the other cases
        // UpdateShadowPos decides, and it returns by itself when locked.
        if (!Locked && (!FOwnerForm || !FOwnerForm->HandleAllocated() || !IsWindowVisible(FOwnerForm->GetHandle())))
            HideWnd();
        else
            UpdateShadowPos();
        break;
    }
}

// ---------------------------------------------------------------------------
TacFormHandler::TacFormHandler(TsPopupController* AController, TCustomForm* Form, TWinControl* Control)
    : Controller(AController), PopupForm(Form), PopupCtrl(Control)
{
    if (TsSkinProvider* provider = GetOwnerSkinProvider(Form))
        FreeAndNil(provider->ListSW);
    // The current procedure is saved before it is replaced, and Unhook restores it. The skin
    // data's copy is kept in step, as the shadow does later.
    FormWndProcSaved = Form->WindowProc;
    Form->WindowProc = [this](TMessage& M) { FormWndProc(M); };
    if (Form->HandleAllocated())
        if (TsCommonData* data = GetWndSkinData(Form->GetHandle()))
            data->WndProc = Form->WindowProc;
    if (Control) {
        CtrlWndProcSaved = Control->WindowProc;
        Control->WindowProc = [this](TMessage& M) { CtrlWndProc(M); };
        ParentForm = dynamic_cast<TCustomForm*>(GetParentForm(Control));
    }
    // Set last; Unhook does nothing until it is True.
    Initialized = true;
}

TacFormHandler::~TacFormHandler()
{
    Unhook();
    if (ShadowForm)
        ShadowForm->KillShadow();
}

void TacFormHandler::FormWndProc(TMessage& Message)
{
    TWndMethod saved = FormWndProcSaved;
    switch (Message.Msg) {
    case WM_DESTROY:
        if (saved)
            saved(Message);
        // Unhooking follows the form's own handling of WM_DESTROY, because it clears PopupForm and
        // takes this hook off the form.
        Unhook();
        return;
    case WM_MOUSEACTIVATE:
        if (saved)
            saved(Message);
        // Set after the saved procedure has run, so its answer is overridden. MA_NOACTIVATE still
        // delivers the click, but the window that opened the popup keeps the activation.
        Message.Result = MA_NOACTIVATE;
        return;
    case WM_ACTIVATEAPP:
        // Another application came forward: close at once rather than on the
        // next check.
        if (saved)
            saved(Message);
        if (Message.WParam == 0)
            DoClose(true);
        return;
    case WM_WINDOWPOSCHANGING: {
        if (saved)
            saved(Message);
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(Message.LParam);
        if (pos && pos->flags == (SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE) && PopupForm &&
            pos->hwnd != PopupForm->GetHandle())
            DoClose(true);
        return;
    }
    case SkinCommandMessage:
        if (HIWORD(Message.WParam) == SKC_SKIN_REMOVED) {
            if (saved)
                saved(Message);
            // Takes the hooks off but does not hide the form.
            Unhook();
            return;
        }
        break;
    }
    if (saved)
        saved(Message);
}

void TacFormHandler::CtrlWndProc(TMessage& Message)
{
    TWndMethod saved = CtrlWndProcSaved;
    switch (Message.Msg) {
    case WM_DESTROY: {
        // The control's window is going, so the shadow is removed before the control handles the
        // message. Unhook then finds no shadow left.
        if (ShadowForm) {
            ShadowForm->KillShadow();
            ShadowForm = nullptr;
        }
        if (saved)
            saved(Message);
        Unhook();
        // The handler goes once the hook has returned.
        TsPopupController* controller = Controller;
        for (auto& slot : controller->FormHandlers)
            if (slot == this) {
                // The slot is emptied and not erased. Loops over FormHandlers skip null entries,
                // and the controller cannot free this handler a second time beside pendingFrees.
                slot = nullptr;
                if (CheckTimer)
                    CheckTimer->SetEnabled(false);
                // The timer fires from the message loop, after this procedure has left the stack.
                // Until then the handler belongs to pendingFrees.
                if (TWindowTimer timer(nullptr, 0, 0, FreePendingHandler); timer)
                    pendingFrees.push_back({std::move(timer), this});
            }
        return;
    }
    case WM_MOUSEWHEEL:
        // The wheel goes to the control, which keeps the focus, so it is passed to the popup for
        // scrolling there.
        if (PopupForm) {
            PopupForm->DefaultHandler(Message);
            return;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case CM_CANCELMODE:
    case CM_FOCUSCHANGED:
        // A press on the control, or a change of focus, while the popup is open is spent on
        // closing it and is not passed on. Otherwise the same click that closes the popup could
        // open it again.
        if (!Closed && PopupForm) {
            DoClose(true);
            return;
        }
        break;
    }
    if (saved)
        saved(Message);
}

// Runs at each tick of CheckTimer and closes the popup when the application is left or a foreign
// window captures the mouse. Harmless captures are the one held at opening, one inside the popup
// or its control, and one taken while another handler's control sits on this popup. Nothing is
// checked while MousePressed is set.
void TacFormHandler::CheckTimerProc(TObject*)
{
    if (!PopupForm || Controller->MousePressed)
        return;
    if (!ApplicationActive()) {
        DoClose(true);
        return;
    }
    HWND capture = GetCapture();
    if (!capture || capture == CaptureHandle || IsSameOrChildWindow(capture, PopupForm->GetHandle()) ||
        (PopupCtrl && PopupCtrl->HandleAllocated() && IsSameOrChildWindow(capture, PopupCtrl->GetHandle())) ||
        Controller->HasChild(PopupForm))
        return;
    DoClose(true);
}

// Asks the form, runs its original OnClose, tells the control, and only then takes the hooks off.
// Hide is False when the call comes from the form's own OnClose, because the form's closing then
// does the hiding itself.
void TacFormHandler::DoClose(bool Hide)
{
    // The check keeps running for a popup that stays open: one held open
    // while forbidden still closes when the application is left later.
    if (Closed || ClosingForbidden || !PopupForm || !PopupForm->CloseQuery())
        return;
    // Set before OldOnClose runs: hiding or deactivation caused by that handler would otherwise
    // come back here and close twice. An answer of caNone withdraws it and the popup stays open.
    Closed = true;
    TCloseAction action = caHide;
    TCustomForm* form = PopupForm;
    if (OldOnClose)
        OldOnClose(form, action);
    if (action == caNone) {
        Closed = false;
        return;
    }
    if (CheckTimer)
        CheckTimer->SetEnabled(false);
    // The control is told before Unhook, which clears both PopupCtrl and PopupForm.
    if (PopupCtrl && PopupCtrl->HandleAllocated())
        SendWndRequest(PopupCtrl->GetHandle(), SKC_POPUP_FORM, form);
    TCustomForm* parent = ParentForm;
    Unhook();
    // The local form is used because PopupForm is already null here. With the hooks gone, hiding
    // the form no longer reaches this handler.
    if (Hide) {
        if (action == caHide)
            form->Hide();
        else if (action == caFree)
            form->Release();
    }
    // The application has lost the foreground, so the parent's caption is told to draw itself
    // inactive.
    if (!ApplicationActive() && parent && parent->HandleAllocated())
        SendMessageW(parent->GetHandle(), WM_NCACTIVATE, 0, 0);
}

void TacFormHandler::Unhook()
{
    if (!Initialized)
        return;
    // Cleared first, so a call that comes back in while the hooks are being removed does nothing,
    // and the destructor may call this again after a close.
    Initialized = false;
    // Subclasses come off in the reverse order they went on: a window handler
    // attached to the popup since, then the shadow, then our own hooks.
    if (PopupForm && PopupForm->HandleAllocated() && !PopupForm->ComponentState().Contains(csDestroying)) {
        TacMainWnd* attached = GetWndScrollHandler(PopupForm->GetHandle());
        UnhookWndHandler(PopupForm->GetHandle(), false, false, attached);
    }
    // The shadow puts back the handler's procedure. Were the handler's own hook taken off first,
    // KillShadow would reinstall it on the form and leave it calling a handler that may be freed.
    if (ShadowForm) {
        ShadowForm->KillShadow();
        ShadowForm = nullptr;
    }
    if (PopupForm) {
        PopupForm->WindowProc = FormWndProcSaved;
        if (PopupForm->HandleAllocated())
            if (TsCommonData* data = GetWndSkinData(PopupForm->GetHandle()))
                data->WndProc = FormWndProcSaved;
        // Both events hold lambdas with a bare pointer to this handler, so they must not stay on
        // the form.
        PopupForm->OnDeactivate = nullptr;
        PopupForm->OnClose = OldOnClose;
    }
    if (PopupCtrl && CtrlWndProcSaved)
        PopupCtrl->WindowProc = CtrlWndProcSaved;
    // From here GetFormIndex no longer finds the form, so showing it again creates a new handler
    // and not a revived one.
    PopupForm = nullptr;
    PopupCtrl = nullptr;
}

// ---------------------------------------------------------------------------
TsPopupController::TsPopupController(TComponent* AOwner) : TComponent(AOwner) {}

TsPopupController::~TsPopupController()
{
    for (TacFormHandler* handler : FormHandlers)
        FreeHandler(handler);
    FormHandlers.clear();
}

void TsPopupController::FreeHandler(TacFormHandler* Handler)
{
    if (Handler)
        Handler->Free();
}

// Finds or creates the handler of AForm and arms it. A form whose popup is still hooked keeps its
// handler, and Control is then ignored.
TacFormHandler* TsPopupController::PrepareHandler(TCustomForm* AForm, TWinControl* Control)
{
    TacFormHandler* handler = nullptr;
    const int index = GetFormIndex(AForm);
    if (index >= 0) {
        handler = FormHandlers[index];
    } else {
        handler = New<TacFormHandler>(this, AForm, Control);
        FormHandlers.push_back(handler);
    }
    AForm->OnDeactivate = [handler](TObject*) { handler->DoClose(true); };
    // Saved once per handler. On a second pass OnClose already holds the lambda below, and saving
    // that would make DoClose call itself in place of the form's handler.
    if (!handler->OldOnCloseSaved) {
        handler->OldOnClose = AForm->OnClose;
        handler->OldOnCloseSaved = true;
    }
    AForm->OnClose = [handler](TObject*, TCloseAction&) { handler->DoClose(false); };
    handler->Closed = false;
    if (!handler->ShadowForm) {
        handler->ShadowForm = New<TacShadowForm>(AForm, 0);
        // Kept locked until the popup has its final place, or until the animation sends its first
        // bounds.
        handler->ShadowForm->Locked = true;
    }
    // A capture that exists before the popup opens must not close it at the first tick. With
    // IgnoreCapture set, no such exception is kept.
    handler->CaptureHandle = IgnoreCapture ? nullptr : GetCapture();
    if (!handler->CheckTimer) {
        handler->CheckTimer.reset(New<TacThreadedTimer>(nullptr));
        handler->CheckTimer->SetInterval(100);
        handler->CheckTimer->SetOnTimer([handler](TObject* Sender) { handler->CheckTimerProc(Sender); });
    }
    handler->CheckTimer->SetEnabled(true);
    return handler;
}

// Hides the form, strips its border, hooks it and gives it popup styles, and returns the handler.
// Alpha receives the form's own opacity before the window is made nearly transparent.
TacFormHandler* TsPopupController::PreparePopupWindow(TCustomForm* AForm, TWinControl* Control, Byte& Alpha)
{
    AForm->Hide();
    AForm->SetPosition(poDesigned);
    Alpha = FormAlpha(AForm);
    if (AForm->GetBorderStyle() != bsNone) {
        // Measured while the border is still there. The height then shrinks by the caption, so the
        // client area does not gain the caption's rows.
        const int caption = GetSysCaptionHeight(AForm);
        AForm->SetBorderStyle(bsNone);
        AForm->SetHeight(AForm->GetHeight() - caption);
    }
    TacFormHandler* handler = PrepareHandler(AForm, Control);
    HWND wnd = AForm->GetHandle();
    SetWindowLongPtrW(wnd, GWL_STYLE, GetWindowLongPtrW(wnd, GWL_STYLE) | WS_POPUP | WS_CLIPSIBLINGS);
    SetWindowLongPtrW(wnd, GWL_EXSTYLE, GetWindowLongPtrW(wnd, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
    // Nearly transparent until placed and shown.
    SetWindowLayered(wnd, true, 1);
    return handler;
}

void TsPopupController::PlaceAndShow(TCustomForm* AForm, TacFormHandler* Handler, bool Animate, Byte Alpha,
                                     TsSkinProvider* Provider)
{
    HWND wnd = AForm->GetHandle();
    SetWindowPos(wnd, HWND_TOPMOST, 0, 0, 0, 0, TopMostFlags);
    // The window is still nearly transparent here, so making it visible does not flash the
    // unpainted form.
    ShowWithoutActivation(AForm);
    if (Animate) {
        AnimShowPopup(AForm, 80, Alpha);
    } else {
        // Takes off the near transparency that PreparePopupWindow set, so the popup appears in one
        // step.
        SetWindowLayered(wnd, false, 255);
        RefreshChildControls(AForm);
        if (Provider && Provider->FCommonData && Provider->FCommonData->Skinned())
            SetWindowPos(wnd, HWND_TOPMOST, 0, 0, 0, 0, TopMostFlags);
        else
            ShowWindow(wnd, SW_SHOWNOACTIVATE);
        // The animated path needs no such line, because the bounds messages unlock the shadow.
        if (Handler->ShadowForm)
            Handler->ShadowForm->Locked = false;
    }
}

// Shows AForm for AOwnerControl at the given place, or under the control when both coordinates are
// -1. It turns the popup upwards or moves it left when the work area is too small, and records
// that in AnimDirection for the animation.
void TsPopupController::ShowForm(TCustomForm* AForm, TWinControl* AOwnerControl, int ALeft, int ATop, bool)
{
    // SkipOpen suppresses one opening: it is cleared on leaving, the early return included.
    const TScopeExit clearSkip([this] { SkipOpen = false; });
    if (!AForm || !AOwnerControl || SkipOpen)
        return;
    TsSkinProvider* provider = GetOwnerSkinProvider(AForm);
    bool animate = AnimationAllowed();
    if (provider) {
        animate = animate && provider->FAllowAnimation;
        // Switched off so that the provider does not run an animation of its own while the form is
        // shown here.
        provider->FAllowAnimation = false;
    }
    Byte alpha = 255;
    TacFormHandler* handler = PreparePopupWindow(AForm, AOwnerControl, alpha);
    // Scaling may change the form's size, so it comes before the tests against the work area.
    if (DefaultManager && (!provider || provider->AllowScale))
        DefaultManager->UpdateScale(AForm, 100);

    RECT c;
    GetWindowRect(AOwnerControl->GetHandle(), &c);
    TRect wa;
    GetWorkAreaAt(TPoint(c.left, c.top), wa);
    int left = ALeft, top = ATop;
    if (ALeft == -1 && ATop == -1) {
        left = c.left;
        // Overlaps the control's lower edge by 2 pixels.
        top = c.bottom - 2;
    }
    AnimDirection = 0;
    // For a control from 1000 to 1021 and a work area ending at 1040, a popup 200 high would run
    // from 1019 to 1219. It goes above instead, at 1000 - 1 - 200 = 799, but not higher than the
    // top of the work area.
    if (top + AForm->GetHeight() > wa.bottom) {
        top = std::max<int>(wa.top, c.top - 1 - AForm->GetClientHeight());
        AnimDirection = 1;
    }
    if (left + AForm->GetWidth() > wa.right) {
        left = wa.right - AForm->GetClientWidth();
        // Bit 1 means the popup grows upwards and bit 2 that it grows from the right edge, so 3 is
        // both.
        AnimDirection |= 2;
    }
    AForm->SetBounds(left, top, AForm->GetWidth(), AForm->GetHeight());
    // A popup of a stay-on-top form must be in the same layer, or its parent could cover it.
    if (TCustomForm* parent = GetParentForm(AOwnerControl); parent && parent->GetFormStyle() == fsStayOnTop)
        AForm->SetFormStyle(fsStayOnTop);
    PlaceAndShow(AForm, handler, animate, alpha, provider);
    if (provider)
        provider->FAllowAnimation = animate;
    // Draws the shadow at the final bounds. The tests are needed because showing the form can
    // already have closed it again.
    if (handler->ShadowForm && !handler->ShadowForm->FDestroyed)
        handler->ShadowForm->UpdateShadowPos();
}

// Shows AForm near a screen point with no owner control. The handler then has neither PopupCtrl
// nor ParentForm, so PopuChildCount does not attribute the popup to a parent form. The opening is
// animated without asking AnimationAllowed.
void TsPopupController::ShowFormPos(TCustomForm* AForm, TPoint ALeftTop, bool)
{
    const TScopeExit clearSkip([this] { SkipOpen = false; });
    if (!AForm || SkipOpen)
        return;
    TsSkinProvider* provider = GetOwnerSkinProvider(AForm);
    const bool savedAnimation = provider ? provider->FAllowAnimation : false;
    // Puts the provider's own setting back on leaving, also if an exception passes through.
    const TScopeExit restore([&] {
        if (provider)
            provider->FAllowAnimation = savedAnimation;
    });
    if (provider)
        provider->FAllowAnimation = false;
    Byte alpha = 255;
    TacFormHandler* handler = PreparePopupWindow(AForm, nullptr, alpha);
    if (DefaultManager)
        DefaultManager->UpdateScale(AForm, 100);
    TRect wa;
    GetWorkAreaAt(ALeftTop, wa);
    int left = ALeftTop.x, top = ALeftTop.y - 2;
    AnimDirection = 0;
    if (top + AForm->GetHeight() > wa.bottom) {
        top = std::max<int>(wa.top, ALeftTop.y - AForm->GetClientHeight() - 1);
        AnimDirection = 1;
    }
    if (left + AForm->GetWidth() > wa.right) {
        left = wa.right - AForm->GetClientWidth() - 1;
        AnimDirection |= 2;
    }
    AForm->SetBounds(left, top, AForm->GetWidth(), AForm->GetHeight());
    PlaceAndShow(AForm, handler, true, alpha, provider);
    if (handler->ShadowForm && !handler->ShadowForm->FDestroyed)
        handler->ShadowForm->UpdateShadowPos();
}

// Paints the form into a bitmap, plays its growth in a separate layered window, then brings up the
// real form beneath that window and swaps the two. The form's shadow follows through bounds
// messages. BlendValue is the opacity the form itself ends with.
void TsPopupController::AnimShowPopup(TCustomForm* aForm, int wTime, Byte BlendValue)
{
    TOwned<TacGlowForm> anim(New<TacGlowForm>(nullptr));
    TOwned<TBitmap> picture, frame;
    // The flag stops skinned borders from painting: it must fall on every path.
    AnimationRunning = true;
    const TScopeExit stop([] { AnimationRunning = false; });
    HWND formWnd = aForm->GetHandle();

    picture.reset(MakeBitmap32ForForm(aForm));
    PaintControlToBitmap(picture.get(), aForm, 0, 0, GetOwnerSkinProvider(aForm), false);
    SetOpaque(picture.get());
    // Comes after SetOpaque, which would fill the cleared corners again.
    ClearChildCorners(aForm, picture.get());
    const int steps = wTime / FrameTime;
    const int finalAlpha = FormAlpha(aForm);
    int alpha = steps > 0 ? 0 : finalAlpha;
    const int w = picture->GetWidth(), h = picture->GetHeight();

    RECT r;
    GetWindowRect(formWnd, &r);
    HWND animWnd = anim->GetHandle();
    SetWindowLayered(animWnd, true, 255);
    const TPoint origin(r.left, r.top);
    SetWindowPos(animWnd, HWND_TOPMOST, r.left, r.top, w, h, SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOOWNERZORDER);
    PaintLayeredWindow(animWnd, picture.get(), static_cast<Byte>(alpha), &origin);
    ShowWindow(animWnd, SW_SHOWNOACTIVATE);

    if (steps > 0) {
        frame.reset(MakeBitmap32(w, h));
        SetStretchBltMode(frame->GetCanvas()->GetHandle(), COLORONCOLOR);
        TacFormHandler* handler = nullptr;
        const int index = GetFormIndex(aForm);
        if (index >= 0)
            handler = FormHandlers[index];
        const int ctrlWidth = handler && handler->PopupCtrl ? handler->PopupCtrl->GetWidth() : 0;
        // The picture starts as a strip as wide as the control with no height, on the edge it
        // grows from: the lower edge for bit 1 of AnimDirection, the right edge for bit 2.
        double y1 = 0, y2 = 0, x1 = 0, x2 = ctrlWidth;
        if (AnimDirection & 1)
            y1 = y2 = h;
        if (AnimDirection & 2) {
            x1 = w - ctrlWidth;
            x2 = w;
        }
        // What is missing shrinks to a third with each frame. A popup 300 high shows heights 0,
        // 200, 266 and 288, so the growth slows towards the end.
        double dy = h / 3.0;
        double dx = (AnimDirection & 2) ? w / 3.0 : (w - x2) / 3.0;
        // Runs steps + 1 times. With 6 steps and a final alpha of 255, alpha grows by 42 to 252 on
        // the sixth pass, and the seventh is capped at 255, making up for the integer division.
        for (int i = 0; i <= steps; ++i) {
            const DWORD started = GetTickCount();
            alpha = std::min(finalAlpha, alpha + finalAlpha / steps);
            ClearBitmap(frame.get());
            // Edges first: a width or height cut on its own would leave the
            // edge the popup grows from a pixel short.
            const int left = int(x1), top = int(y1), right = int(x2), bottom = int(y2);
            StretchBlt(frame->GetCanvas()->GetHandle(), left, top, right - left, bottom - top,
                       picture->GetCanvas()->GetHandle(), 0, 0, w, h, SRCCOPY);
            PaintLayeredWindow(animWnd, frame.get(), static_cast<Byte>(alpha), nullptr);
            TacPopupAnimBounds bounds{r.left + left, r.top + top, right - left, bottom - top,
                                      static_cast<Byte>(alpha)};
            // Sent synchronously, so bounds may live on the stack and the shadow is drawn before
            // the next frame.
            SendMessageRequest(formWnd, SKC_POPUP_ANIM_BOUNDS, &bounds);
            if (AnimDirection & 1) {
                y1 = dy;
                y2 = h;
            } else {
                y1 = 0;
                y2 = h - dy;
            }
            if (AnimDirection & 2) {
                x1 = dx;
                x2 = w;
            } else {
                x1 = 0;
                x2 = w - dx;
            }
            dx /= 3;
            dy /= 3;
            // Counts from the start of the frame, so time spent drawing is part of the 12
            // milliseconds and not added to them.
            WaitUntilTick(started, FrameTime);
        }
    }
    // The loop ends just short of full size, so the complete picture is shown at its final bounds
    // before the form appears.
    SetWindowPos(animWnd, nullptr, r.left, r.top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    PaintLayeredWindow(animWnd, picture.get(), static_cast<Byte>(finalAlpha), nullptr);
    frame.reset();
    SetWindowLayered(formWnd, true, BlendValue);
    ShowWithoutActivation(aForm);
    // The form goes directly behind the animation window, which still covers it while its controls
    // paint for the first time.
    SetWindowPos(formWnd, animWnd, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
    // Cleared before the redraw and not left to the scope exit, because skinned borders would
    // otherwise be missing from it.
    AnimationRunning = false;
    for (int i = 0; i < RedrawTries && IsWindow(formWnd); ++i)
        if (RedrawWindow(formWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW))
            break;
    picture.reset();
    // Gives the desktop compositor time to present the painted form before the covering window
    // goes behind it.
    if (PlatformProbe().CompositionEnabled)
        Sleep(24);
    if (IsWindow(formWnd))
        SetWindowPos(animWnd, formWnd, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
}

// Closes the visible popups except the one that owns ExceptChild, then frees the handlers if none
// is left showing. A popup that refuses to close keeps the whole list alive.
void TsPopupController::KillAllForms(TControl* ExceptChild)
{
    TCustomForm* except = ExceptChild && ExceptChild->GetOwner() ? FindOwnerForm(ExceptChild->GetOwner()) : nullptr;
    // Walks a copy, since closing a form runs its event handlers, and these may open another popup
    // and change FormHandlers.
    for (TacFormHandler* handler : std::vector<TacFormHandler*>(FormHandlers))
        if (handler && handler->PopupForm && handler->PopupForm != except && handler->PopupForm->GetVisible())
            handler->PopupForm->Close();
    if (PopupCount(nullptr) == 0) {
        std::vector<TacFormHandler*> handlers;
        // The list is emptied before the first handler is freed, so code reached from a destructor
        // does not meet freed entries in it.
        handlers.swap(FormHandlers);
        for (TacFormHandler* handler : handlers)
            FreeHandler(handler);
    }
}

int TsPopupController::PopupCount(TCustomForm* ExceptForm) const
{
    int count = 0;
    for (TacFormHandler* handler : FormHandlers)
        if (handler && handler->PopupForm && handler->PopupForm != ExceptForm && handler->PopupForm->GetVisible())
            ++count;
    return count;
}

// Counts the visible popups whose control sits on ExceptForm. Unlike in PopupCount, the form
// passed is the one to match, not one to leave out.
int TsPopupController::PopuChildCount(TCustomForm* ExceptForm) const
{
    int count = 0;
    for (TacFormHandler* handler : FormHandlers)
        if (handler && handler->PopupForm && handler->PopupForm->GetVisible() && handler->ParentForm == ExceptForm)
            ++count;
    return count;
}

// Returns -1 for a form without a live handler. Closed handlers have no PopupForm and are passed
// over.
int TsPopupController::GetFormIndex(TCustomForm* Form) const
{
    for (std::size_t i = 0; i < FormHandlers.size(); ++i)
        if (FormHandlers[i] && FormHandlers[i]->PopupForm == Form)
            return static_cast<int>(i);
    return -1;
}

// Lets an inner popup capture the mouse without closing the one it was opened from.
bool TsPopupController::HasChild(TCustomForm* Parent) const
{
    for (TacFormHandler* handler : FormHandlers)
        if (handler && handler->PopupCtrl && GetParentForm(handler->PopupCtrl) == Parent)
            return true;
    return false;
}

// The flag lives on the handler, so this has no effect before the form has been shown, and it ends
// with that handler.
void TsPopupController::ClosingForbide(TCustomForm* AForm)
{
    const int index = GetFormIndex(AForm);
    if (index >= 0)
        FormHandlers[index]->ClosingForbidden = true;
}

void TsPopupController::ClosingAllow(TCustomForm* AForm)
{
    const int index = GetFormIndex(AForm);
    if (index >= 0)
        FormHandlers[index]->ClosingForbidden = false;
}

// ---------------------------------------------------------------------------
// The skinned frames' way in (sFrameHooks.h).
namespace {

bool ShowsPopupOf(TCustomForm* Form)
{
    return PopupController && Form && PopupController->PopuChildCount(Form) > 0;
}

void CloseLibraryPopups()
{
    // Nothing showing: the handlers of closed popups stay until the next close.
    if (PopupController && PopupController->PopupCount(nullptr) > 0)
        PopupController->KillAllForms(nullptr);
}

// Frees the providers of system dialogs whose handler went. A form's entry
// stays: the form keeps its own skin provider, and the full sweep when the
// next dialog is considered takes the entry.
void PurgeDialogProviders()
{
    PurgeProviders([](::TacProvider* provider) {
        // True keeps an entry: one whose ListSW is still alive, or one without a ListSW that is a
        // dialog entry holding a form's provider in sp.
        const auto* window = dynamic_cast<acDials::TacProvider*>(provider);
        return provider->ListSW ? !provider->ListSW->Destroyed : window && window->sp;
    });
}

HWND DialogEntryWindow(::TacProvider* Entry)
{
    auto* window = dynamic_cast<acDials::TacProvider*>(Entry);
    if (!window)
        return nullptr;
    // The handle is looked up on first need and then remembered in CtrlHandle. HandleAllocated
    // keeps the question from creating a window.
    if (!window->CtrlHandle && window->sp && window->sp->Form && window->sp->Form->HandleAllocated())
        window->CtrlHandle = window->sp->Form->GetHandle();
    return window->CtrlHandle;
}

} // namespace

void acPopupController_Initialize()
{
    // Calls are counted, so the set-up happens on the first one and the tear-down on the matching
    // last one.
    if (initCount++)
        return;
    DefaultPopupShadow = MakeShadowBitmap(0x44000000, 17, 2, 8, 0, 0, false);
    FrameHooks = {&ShowsPopupOf, &CloseLibraryPopups, &PurgeDialogProviders, &RedrawShownDialogs,
                  &DialogEntryWindow};
}

void acPopupController_Finalize()
{
    if (initCount == 0 || --initCount)
        return;
    // The frames lose their way in before the controller is freed, so they cannot call into it
    // while it goes.
    FrameHooks = {};
    FreeAndNil(PopupController);
    // Handlers still waiting for their timer are freed here. Their slots in FormHandlers were
    // emptied, so the controller's destructor has not touched them. Killing the timer first keeps
    // FreePendingHandler from running for them.
    for (TPendingFree& pending : pendingFrees) {
        pending.Timer.Kill();
        pending.Handler->Free();
    }
    pendingFrees.clear();
    FreeAndNil(DefaultPopupShadow);
}
