// The messages that change a skinned form's frame or window state: the
// non-client repaint from the form image, the system commands, the
// maximised size, moves, sizes, caption text and icon, redraw and enabled
// state. Each keeps three things in step with the real window: the form
// image (BGChanged), the window region and the extended border window.
//
// Whatever a handler switches off for the moment (the system's minimise
// animation, a window's WS_VISIBLE) comes back through one guard, also when
// the form's own code raises while the message is passed on.
#include "sSkinProvider.h"
#include "sMDISupport.h"
#include "MDIForms.h"
#include "sSkinProviderFrame.h"
#include "sSkinProviderAnim.h"
#include "GdiHandles.h"
#include "ScopeExit.h"
#include "acntUtils.h"
#include "sBorderWindow.h"
#include "sFormAnimations.h"
#include "sFrameHooks.h"
#include "sSkinProviderAnim.h"
#include "sMessages.h"
#include "sSkinManager.h"
#include "sSystemMenu.h"
#include "sVclUtils.h"
#include "sWindowHelpers.h"
#include "OwnMessages.h"
#include <algorithm>

namespace {

HWND HandleOf(TCustomForm* Form)
{
    return Form && Form->HandleAllocated() ? Form->GetHandle() : nullptr;
}

bool IsApplicationMainForm(TCustomForm* Form)
{
    return Form && Application && Application->GetMainForm() == Form;
}

// The form's hide plays the manager's hiding effect (the bits of the form's
// own state are the callers' to check).
bool HideEffectApplies(TsSkinProvider* Provider, TsSkinManager* Manager)
{
    if (!Manager || Manager->ShowState == saMinimize || !Provider->FAllowAnimation || !Manager->Effects() ||
        !Manager->Effects()->AllowAnimation || Provider->Form->GetParent())
        return false;
    // A form that goes with its window shows no picture of itself: its
    // image would be painted by handlers that may be gone already.
    if (TsSkinProvider::HasState(Provider, csDestroying) || TsSkinProvider::HasState(Provider->Form, csDestroying) ||
        Provider->Form->ControlState.Contains(csDestroyingHandle))
        return false;
    return ReadAnimSetting(Manager, akFormHide).Active;
}

Byte FormAlpha(TCustomForm* Form)
{
    return Form->GetAlphaBlend() ? Form->GetAlphaBlendValue() : 255;
}

using THandler = void (TsSkinProvider::*)(TMessage&);
struct TFrameRow {
    UINT Msg;
    THandler Handler;
};

} // namespace

bool UnderMaximisedSibling(const TsSkinProvider* P)
{
    return P->Form && P->Form->GetFormStyle() == fsMDIChild && ActiveChildProvider && ActiveChildProvider != P &&
           ActiveChildProvider->Form && ActiveChildProvider->Form->HandleAllocated() &&
           IsZoomed(ActiveChildProvider->Form->GetHandle());
}

// ---------------------------------------------------------------------------
void PaintEdgeStrips(TsSkinProvider* Provider, HDC DC)
{
    TBitmap* cache = Provider && Provider->FCommonData ? Provider->FCommonData->FCacheBmp : nullptr;
    if (!cache || !DC)
        return;
    // A sizing frame without caption: its edges, a little wider than the
    // skin's border so that the system's own frame does not show beside it.
    const int w = Provider->BorderWidth(true) + 3;
    const int W = cache->GetWidth(), H = cache->GetHeight();
    HDC src = cache->GetCanvas()->GetHandle();
    const RECT strips[] = {{0, 0, W, w}, {0, H - w, W, H}, {0, w, w, H - w}, {W - w, w, W, H - w}};
    for (const RECT& r : strips)
        BitBlt(DC, r.left, r.top, r.right - r.left, r.bottom - r.top, src, r.left, r.top, SRCCOPY);
}

void ShowPictureOnBorderWindow(TsSkinProvider* Provider, TBitmap* Cache)
{
    TacBorderForm* border = Provider->BorderForm;
    if (!Cache || !border || !border->AForm || !border->AForm->HandleAllocated())
        return;
    HWND layered = border->AForm->GetHandle();
    TRegionHandle region(border->MakeRgn());
    if (region.Get() && SetWindowRgn(layered, region.Get(), FALSE))
        region.Release();
    PaintLayeredWindow(layered, Cache, FormAlpha(Provider->Form), nullptr);
    SetWindowPos(layered, nullptr, 0, 0, 0, 0, 0x65B);
}

TacFrameHooks FrameHooks;

namespace {

// Closed system dialogs leave their providers behind: each activation
// change sweeps them.
void PurgeDialogProviders()
{
    if (FrameHooks.PurgeDialogProviders)
        FrameHooks.PurgeDialogProviders();
}

bool ShowsLibraryPopupOf(TCustomForm* Form)
{
    return FrameHooks.ShowsPopupOf && FrameHooks.ShowsPopupOf(Form);
}

// The active MDI child of an MDI parent form shows an active frame.
bool ActiveMDIChildActive(TCustomForm* Parent)
{
    TCustomForm* child = ActiveMDIChild(Parent);
    if (!child || !child->HandleAllocated())
        return false;
    if (ActiveChildProvider && ActiveChildProvider->Form == child &&
        !TsSkinProvider::HasState(ActiveChildProvider, csDestroying))
        return ActiveChildProvider->FormActive;
    WINDOWINFO info{};
    info.cbSize = sizeof(info);
    return GetWindowInfo(child->GetHandle(), &info) && info.dwWindowStatus == WS_ACTIVECAPTION;
}

// The MDI parent's provider while it and its form live, else null.
TsSkinProvider* LiveMDIParentProvider()
{
    TsSkinProvider* p = MDISkinProvider;
    return p && !TsSkinProvider::HasState(p, csDestroying) && p->Form &&
                   !TsSkinProvider::HasState(p->Form, csDestroying)
               ? p
               : nullptr;
}

// A child's activation shows in its MDI parent's menu line (the maximised
// child's icon and buttons): the parent's frame and its client's edge are
// painted afresh.
void RepaintMDIParentFrame()
{
    TsSkinProvider* parent = LiveMDIParentProvider();
    HWND wnd = parent ? HandleOf(parent->Form) : nullptr;
    if (!wnd)
        return;
    if (parent->FCommonData)
        parent->FCommonData->BGChanged = true;
    parent->FLinesCount = -1;
    if (auto* support = dynamic_cast<TacMDISupport*>(parent->MDIForm))
        support->UpdateMDIIconItem();
    SendMessageW(wnd, WM_NCPAINT, 1, 0);
    if (HWND client = MDIClientHandle(parent->Form))
        SendMessageW(client, WM_NCPAINT, 1, 0);
}

} // namespace

// The system's own answer first: a maximised window's frame lies outside the
// work area on every side, the caption inside. The form's provider changes
// it for a skinned frame; an unskinned one leaves it.
void FitMaximised(HWND Wnd, TCustomForm* Form)
{
    if (!Wnd || !Form || !IsZoomed(Wnd) || Form->GetParent() || Form->GetFormStyle() == fsMDIChild)
        return;
    // A hidden window that the class library is to show in another state
    // keeps that state: moving it would tell the form it is maximised. Its
    // show places it.
    if (!IsWindowVisible(Wnd) && Form->GetWindowState() != wsMaximized)
        return;
    TRect work;
    GetFormWorkArea(Form, work);
    LONG style = GetWindowLongW(Wnd, GWL_STYLE);
    if ((style & WS_CAPTION) == WS_CAPTION)
        style &= ~WS_BORDER;
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, style, FALSE, GetWindowLongW(Wnd, GWL_EXSTYLE));
    MINMAXINFO info{};
    info.ptMaxPosition = {frame.left, frame.top};
    info.ptMaxSize = {work.Width() + frame.right - frame.left, work.Height() + frame.bottom - frame.top};
    info.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    info.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    SendMessageW(Wnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    if (info.ptMaxSize.x <= 0 || info.ptMaxSize.y <= 0)
        return;
    const RECT want{work.left + info.ptMaxPosition.x, work.top + info.ptMaxPosition.y,
                    work.left + info.ptMaxPosition.x + info.ptMaxSize.x,
                    work.top + info.ptMaxPosition.y + info.ptMaxSize.y};
    RECT now{};
    GetWindowRect(Wnd, &now);
    if (!EqualRect(&now, &want))
        SetWindowPos(Wnd, nullptr, want.left, want.top, want.right - want.left, want.bottom - want.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

bool MainFormOnTaskBar()
{
    TCustomForm* main = Application ? Application->GetMainForm() : nullptr;
    if (!main || !main->HandleAllocated())
        return false;
    HWND wnd = main->GetHandle();
    const LONG ex = GetWindowLongW(wnd, GWL_EXSTYLE);
    return (ex & WS_EX_APPWINDOW) || (!GetWindow(wnd, GW_OWNER) && !(ex & WS_EX_TOOLWINDOW));
}

// ---------------------------------------------------------------------------
void TsSkinProvider::UpdateExtBorders(bool Wanted)
{
    HWND wnd = HandleOf(Form);
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    const bool should = Wanted && wnd && manager && HasFrame() && NonClientSkinned() && !Form->GetParent() &&
                        Form->GetFormStyle() != fsMDIChild && FAllowExtBorders &&
                        !(IsZoomed(wnd) && manager->Options.NativeBordersMaximized) &&
                        manager->GetExtendedBorders() && !HasState(this, csDestroying) &&
                        !HasState(Form, csDestroying);
    if (!should) {
        const bool going = !wnd || HasState(this, csDestroying) || HasState(Form, csDestroying);
        const bool hadBorder = BorderForm != nullptr;
        if (hadBorder) {
            FreeAndNil(BorderForm);
            if (FCommonData)
                FCommonData->BGChanged = true;
        }
        if (going)
            return;
        FitMaximised(wnd, Form);
        // The form's own frame comes back in full.
        if (hadBorder && NonClientSkinned())
            ApplyFormRegion(true, false);
        return;
    }
    // A minimised form shows no border window: the restore makes it.
    if (IsIconic(wnd))
        return;
    if (!BorderForm)
        BorderForm = New<TacProviderBorderForm>(this);
    FCommonData->BGChanged = true;
    FitMaximised(wnd, Form);
    BorderForm->UpdateExBordersPos(true, 255);
}

// ---------------------------------------------------------------------------
bool TsSkinProvider::DispatchFrameMessage(TMessage& Message)
{
    static const TFrameRow rows[] = {
        {WM_SYSCOMMAND, &TsSkinProvider::HandleWMSysCommand},
        {WM_GETMINMAXINFO, &TsSkinProvider::HandleWMGetMinMaxInfo},
        {WM_WINDOWPOSCHANGING, &TsSkinProvider::HandleWMWindowPosChanging},
        {WM_WINDOWPOSCHANGED, &TsSkinProvider::HandleWMWindowPosChanged},
        {WM_SIZE, &TsSkinProvider::HandleWMSize},
        {WM_MOVE, &TsSkinProvider::HandleWMMove},
        {WM_SIZING, &TsSkinProvider::HandleWMSizing},
        {WM_SETTEXT, &TsSkinProvider::HandleWMSetText},
        {WM_SETICON, &TsSkinProvider::HandleWMSetIcon},
        {WM_SETREDRAW, &TsSkinProvider::HandleWMSetRedraw},
        {CM_ENABLEDCHANGED, &TsSkinProvider::HandleCMEnabledChanged},
        {WM_SETTINGCHANGE, &TsSkinProvider::HandleWMSettingChange},
        {WM_NCACTIVATE, &TsSkinProvider::HandleWMNCActivate},
        {WM_ACTIVATE, &TsSkinProvider::HandleWMActivate},
        {WM_STYLECHANGED, &TsSkinProvider::HandleWMStyleChanged},
        {WM_EXITSIZEMOVE, &TsSkinProvider::HandleWMExitSizeMove},
        {WM_ACTIVATEAPP, &TsSkinProvider::HandleWMActivateApp},
    };
    // The border window forwards its clicks with code -1: the code is ours to find.
    if ((Message.Msg == WM_NCLBUTTONDOWN || Message.Msg == WM_NCLBUTTONUP || Message.Msg == WM_NCRBUTTONUP) &&
        Message.WParam == static_cast<WPARAM>(-1)) {
        auto* border = ProviderBorderForm(this);
        const int code = border ? border->Ex_WMNCHitTest(TPoint(static_cast<short>(LOWORD(Message.LParam)),
                                                                static_cast<short>(HIWORD(Message.LParam))))
                                : -1;
        Message.WParam = static_cast<WPARAM>(code < 0 ? HTNOWHERE : code);
    }
    for (const TFrameRow& row : rows)
        if (row.Msg == Message.Msg) {
            (this->*row.Handler)(Message);
            return true;
        }
    return false;
}

namespace {

// Whether the form's section can be drawn otherwise when active: more than
// one state, or a border image with more than one frame (not while the form
// is being restored). A form without a section is drawn by the system's
// colours, which differ always.
bool LooksDifferentWhenActive(TsSkinManager* Manager, int SkinIndex, unsigned FormState)
{
    if (!Manager || !Manager->IsValidSkinIndex(SkinIndex))
        return true;
    const auto& section = Manager->gd[SkinIndex];
    if (!Manager->IsValidImgIndex(section.BorderIndex))
        return section.States > 1;
    return (Manager->ma[section.BorderIndex].ImageCount > 1 || section.States > 1) && !(FormState & 0x400000);
}

} // namespace

// ---------------------------------------------------------------------------
// On activation the system paints its own caption; the cover hides it until
// the frame is painted again from the image. Redraw and cover come back on
// every exit, also when the form's own code raises.
void TsSkinProvider::HandleWMNCActivate(TMessage& Message)
{
    if (FFormState & 0x400) {
        // A bulk update: neither the system's caption nor the active state changes.
        Message.Result = 1;
        return;
    }
    ClearGlowEffects(false);
    HWND wnd = HandleOf(Form);
    if (HasState(this, csDestroying) || !NonClientSkinned() || !wnd) {
        CallOldProc(Message);
        PurgeDialogProviders();
        return;
    }
    // Every way out below sweeps too, except a form still being created.
    TScopeExit swept([] { PurgeDialogProviders(); });
    TsSkinManager* manager = FCommonData->GetSkinManager();
    if (Form->Showing() && HeaderHasStates()) {
        // The children under a header of several states take its new look.
        TMessage updating{SkinCommandMessage, SkinCommandWParam(SKC_SET_UPDATING, 1), 0, 0};
        BroadcastToChildren(Form, updating);
        TMessage invalid{SkinCommandMessage, SkinCommandWParam(SKC_BG_INVALID, 1), 0, 0};
        BroadcastToChildren(Form, invalid);
    }
    if (!SysMenu())
        PrepareForm();
    FFormState |= 0x200000;
    const TScopeExit activated([this] { FFormState &= ~0x200000u; });
    // A popup of this form has the mouse, not another window: the caption
    // stays active under it.
    const bool active = Message.WParam != 0 || ShowsLibraryPopupOf(Form);
    const bool changed = active != FormActive;
    if (!(FFormState & 0x80) && changed) {
        FormActive = active;
        FCommonData->BGChanged = true;
    }
    // An inactive form is not maximised again when its owner comes back;
    // an active one about to be keeps its image until the maximised size.
    if (!active && Form->GetShowAction() == saMaximize)
        Form->SetShowAction(saIgnore);
    if (Form->GetShowAction() == saMaximize) {
        if (!BorderForm)
            FCommonData->FUpdating = true;
    } else {
        // Also while blend moving kept the state above: the image follows
        // the change when the skin draws the two states differently.
        if (changed && LooksDifferentWhenActive(manager, FCommonData->SkinIndex, FFormState))
            FCommonData->BGChanged = true;
        FCommonData->FUpdating = false;
    }

    const bool aero = IsAeroEnabled();
    const bool menuLine = MenuHeight() > 0;
    const bool coverWanted = (!BorderForm || menuLine) && !Form->OnPaint;
    if (Form->Showing() && IsWindowVisible(wnd)) {
        bool redrawOff = false;
        const TScopeExit back([&] {
            if (redrawOff && IsWindow(wnd))
                ProcessMessage(WM_SETREDRAW, TRUE, 0);
            FreeCaptForm();
        });
        if (aero) {
            TBitmap* cache = FCommonData->FCacheBmp;
            if (BorderForm && cache && MenuLines() > 0) {
                const Byte alpha = Form->GetAlphaBlend() ? Form->GetAlphaBlendValue() : 255;
                BorderForm->UpdateExBordersPos(true, alpha);
            } else if (!BorderForm && !InAero) {
                // Beside a minimised main form that has the task bar button,
                // another form keeps drawing: nothing would switch it on.
                TCustomForm* main = Application ? Application->GetMainForm() : nullptr;
                const bool besideMinimizedMain = MainFormOnTaskBar() && main != Form && IsIconic(main->GetHandle());
                if (!besideMinimizedMain) {
                    ProcessMessage(WM_SETREDRAW, FALSE, 0);
                    redrawOff = true;
                }
            }
            if (!AnimationRunning && coverWanted)
                ShowCaptForm();
        } else if (AnimationRunning) {
            if (RTInit) {
                ProcessMessage(WM_SETREDRAW, FALSE, 0);
                redrawOff = true;
            }
        } else if (!Form->FormState().Contains(fsShowing) && coverWanted) {
            ShowCaptForm();
        }
        if (!AnimationRunning && !(FFormState & 0x80) && !aero) {
            if (BorderForm)
                ApplyFormRegion(false, false);
            else if (!(Application && Application->GetMainForm() == Form))
                RgnChanged = true;
        }
        // The system's own caption is not painted (lParam -1): the frame comes
        // from the image below.
        const LPARAM saved = Message.LParam;
        Message.LParam = -1;
        CallOldProc(Message);
        Message.LParam = saved;
        if (aero) {
            if (redrawOff) {
                redrawOff = false;
                ProcessMessage(WM_SETREDRAW, TRUE, 0);
            }
            RedrawWindow(wnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_NOERASE | RDW_INVALIDATE);
            if (!AnimationRunning) {
                ProcessMessage(WM_NCPAINT, 0, 0);
                FreeCaptForm();
            }
        } else {
            if (!AnimationRunning) {
                if (!BorderForm || menuLine) {
                    RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_NOERASE | RDW_INVALIDATE);
                    FreeCaptForm();
                }
            } else if (RTInit && redrawOff) {
                redrawOff = false;
                ProcessMessage(WM_SETREDRAW, TRUE, 0);
            }
            if (RTInit)
                RedrawWindow(wnd, nullptr, nullptr, RDW_ALLCHILDREN | RDW_NOERASE | RDW_INVALIDATE);
        }
    } else {
        CallOldProc(Message);
    }
    if (!HandleOf(Form))
        return;
    if (Form->GetFormStyle() == fsMDIChild && Form->Showing() && IsWindowVisible(wnd) &&
        (GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_MDICHILD))
        RepaintMDIParentFrame();
    auto* timer = dynamic_cast<TacThreadedTimer*>(FormTimer);
    const bool timerRuns = timer && timer->GetEnabled();
    if ((GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED) && !timerRuns)
        ProcessMessage(WM_NCPAINT, 0, 0);
    if (Form->ControlState.Contains(csCreating)) {
        swept.Dismiss();
        return;
    }
    if (HasFrame() && !(FFormState & 0x80)) {
        // The maximised child's buttons sit in this form's menu line: the
        // frame stays active while that child is.
        const bool now = MDIChildButtonsInMenu() ? Message.WParam != 0 || ActiveMDIChildActive(Form) : active;
        if (now != FormActive) {
            FormActive = now;
            FCommonData->BGChanged = true;
        }
        FLinesCount = -1;
    }
    if (timerRuns)
        return;
    RECT r{};
    GetWindowRect(wnd, &r);
    if (r.right - r.left == Form->GetWidth() || r.bottom - r.top == Form->GetHeight())
        ProcessMessage(WM_NCPAINT, 0, 0);
    if (BorderForm) {
        if (IsZoomed(wnd) && manager && manager->Options.NativeBordersMaximized) {
            UpdateExtBorders(false);
            ApplyFormRegion(false, false);
        } else {
            auto* minTimer = dynamic_cast<TacMinTimer*>(FormTimer);
            if (!FormTimer || (minTimer && minTimer->Ticks > 1))
                BorderForm->UpdateExBordersPos(true, 255);
        }
    }
    if (!HandleOf(Form))
        return;
    PrepareMenuLine();
    if (!Adapter && FCommonData->Skinned(false))
        CreateAdapter();
}

// The form header's section has more than one state to show.
bool TsSkinProvider::HeaderHasStates()
{
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    return manager && FFormHeader && FFormHeader->AdditionalHeight > 0 && manager->IsValidSkinIndex(FHeaderIndex) &&
           manager->gd[FHeaderIndex].States > 1;
}

void TsSkinProvider::HandleWMActivate(TMessage& Message)
{
    CallOldProc(Message);
    HWND wnd = HandleOf(Form);
    if (!wnd || !Form->Showing())
        return;
    if (!ListSW)
        UpdateScrollHandler();
    if (!Form->ControlState.Contains(csCreating)) {
        FLinesCount = -1;
        if (LOWORD(Message.WParam) == WA_ACTIVE) {
            if (TsSkinManager* manager = FCommonData->GetSkinManager(); manager && !HasState(manager, csDesigning))
                InitMenuItems(FCommonData->Skinned(false));
            if (auto* menu = dynamic_cast<TsSystemMenu*>(SysMenu()))
                menu->UpdateItems();
            if (!NonClientSkinned())
                FCommonData->FUpdating = false;
            if (Form->GetBorderStyle() == bsNone) {
                TMessage finished{SkinCommandMessage, SkinCommandWParam(SKC_UPDATE_FINISHED), 0, 0};
                BroadcastToChildren(Form, finished);
                RefreshChildControls(Form);
            }
        }
    }
    if (HeaderHasStates())
        RefreshChildControls(Form);
    // Forms that touch this one on activation follow it again.
    FindGluedForms();
}

void TsSkinProvider::HandleWMStyleChanged(TMessage& Message)
{
    CallOldProc(Message);
    HWND wnd = HandleOf(Form);
    TsSkinManager* manager = FCommonData->GetSkinManager();
    // The form's system menu icon came or went: the menu and the caption's
    // close button follow it.
    if (auto* menu = dynamic_cast<TsSystemMenu*>(SystemMenu);
        menu && menu->ItemClose && wnd && !HasState(Form, csDestroying) &&
        menu->ItemClose->GetVisible() != Form->GetBorderIcons().Contains(biSystemMenu)) {
        menu->UpdateItems();
        RedrawNonClientArea();
        return;
    }
    if (!wnd || !manager || static_cast<int>(Message.WParam) != GWL_EXSTYLE || (FFormState & 0x580) ||
        !NonClientSkinned())
        return;
    const auto* change = reinterpret_cast<const STYLESTRUCT*>(Message.LParam);
    if (GetWindowLongW(wnd, GWL_STYLE) & WS_SYSMENU) {
        FCommonData->BGChanged = true;
        InitCaptionButtons();
        if (!BorderForm && !ExtBordersAllowed()) {
            // The system would draw its own caption buttons over the skin's.
            SetWindowLongW(wnd, GWL_STYLE, GetWindowLongW(wnd, GWL_STYLE) & ~WS_SYSMENU);
            return;
        }
    } else if (!change || !BorderForm || (FFormState & 0x100000) ||
               !((change->styleOld ^ change->styleNew) & WS_EX_LAYERED)) {
        return;
    }
    if (BorderForm)
        BorderForm->UpdateExBordersPos(true, 255);
    else
        UpdateExtBorders(manager->GetExtendedBorders());
}

void TsSkinProvider::HandleWMExitSizeMove(TMessage& Message)
{
    CallOldProc(Message);
    if (!BorderForm)
        return;
    // Skinned system dialogs of the application repaint over the moved frame.
    const std::vector<TacProvider*> providers = DialogProviders;
    for (TacProvider* provider : providers)
        if (provider && provider->ListSW && provider->ListSW->CtrlHandle && IsWindow(provider->ListSW->CtrlHandle))
            SendOwnMessage(provider->ListSW->CtrlHandle, SkinCommandMessage, SkinCommandWParam(SKC_REPAINT), 0);
}

void TsSkinProvider::HandleWMActivateApp(TMessage& Message)
{
    CallOldProc(Message);
    // Another application's window took over: a library popup would float
    // over it.
    if (FrameHooks.CloseLibraryPopups)
        FrameHooks.CloseLibraryPopups();
    HWND wnd = HandleOf(Form);
    TsSkinManager* manager = FCommonData->GetSkinManager();
    if (Message.WParam != 1 || !wnd || !manager || !manager->AnimEffects() ||
        !manager->AnimEffects()->Minimizing->Active || (FFormState & 0x100))
        return;
    if (BorderForm) {
        if (!(FFormState & 0x100000))
            BorderForm->UpdateExBordersPos(false, 255);
        return;
    }
    auto* timer = dynamic_cast<TacMinTimer*>(FormTimer);
    // The class library still thinks the main form minimised while the
    // system restored it under the animation: it is normal again.
    if (Application && Application->GetMainForm() == Form && Form->GetWindowState() == wsMinimized &&
        !IsIconic(wnd) && !(timer && (FFormState & 0x400))) {
        Form->SetWindowState(wsNormal);
        InvalidateRect(wnd, nullptr, FALSE);
        RedrawWindow(wnd, nullptr, nullptr, 0x585);
    }
}

// ---------------------------------------------------------------------------
void TsSkinProvider::HandleWMNCPaint(TMessage& Message)
{
    if (!SysMenu())
        PrepareForm();
    HWND wnd = HandleOf(Form);
    const bool skinned = NonClientSkinned();
    // The maximised child's buttons wait for the menu bar they are drawn in.
    if (skinned && (FCommonData->CtrlSkinState & 0xC00) &&
        ((FFormState & 0x2200) || (wnd && !::GetMenu(wnd) && MDIChildButtonsInMenu()))) {
        Message.Result = 0;
        return;
    }
    if (RTInit) {
        RTInit = false;
        LoadInit();
    }
    // An updating form paints its frame once the update is over.
    if (FCommonData->CheckUpdating(false)) {
        if (!skinned)
            CallOldProc(Message);
        else
            Message.Result = 0;
        return;
    }
    // An MDI child under an animation keeps the system's frame: the
    // animation shows the parent's image, not the child's.
    if (!skinned || !wnd || (AnimationRunning && Form->GetFormStyle() == fsMDIChild)) {
        CallOldProc(Message);
        return;
    }
    Message.Result = 0;
    if (FInAnimation || !IsWindowVisible(wnd) || HasState(this, csLoading) ||
        Form->ControlState.Contains(csDestroyingHandle) || !SysMenu())
        return;
    if (IsIconic(wnd) && BorderForm) {
        FCommonData->BGChanged = true;
        return;
    }
    RECT r{};
    GetWindowRect(wnd, &r);
    if (r.right - r.left != Form->GetWidth() || r.bottom - r.top != Form->GetHeight())
        return;   // a size change in progress: its own paint follows
    if (!Adapter)
        CreateAdapter();
    if ((!FCommonData->FCacheBmp || FCommonData->FCacheBmp->GetWidth() == 0) && ExtBordersAllowed() && !BorderForm)
        UpdateExtBorders(true);
    PaintNonClientFromCache();
}

void TsSkinProvider::PaintNonClientFromCache()
{
    HWND wnd = HandleOf(Form);
    if (ChildMaximizedOnCreate || !wnd || !NonClientSkinned() || LockCount >= 1)
        return;
    if (UnderMaximisedSibling(this))
        return;
    PrepareMenuLine();
    if (!FCommonData->FCacheBmp || FCommonData->FCacheBmp->GetWidth() == 0)
        FCommonData->BGChanged = true;
    if (FCommonData->BGChanged)
        PaintAll();
    TBitmap* cache = FCommonData->FCacheBmp;
    if (!cache)
        return;
    const LONG style = GetWindowLongW(wnd, GWL_STYLE);
    const bool thickFrame = (style & WS_THICKFRAME) != 0;
    // The region is made of the form's Width and Height: while they lag
    // the window (a maximise or restore under way) it waits for the size
    // change, which makes it of the new size.
    RECT wr{};
    GetWindowRect(wnd, &wr);
    const bool sizeKnown = wr.right - wr.left == Form->GetWidth() && wr.bottom - wr.top == Form->GetHeight();
    if (!RgnChanging && RgnChanged && sizeKnown) {
        if (HasFrame() || thickFrame || IsIconic(wnd)) {
            if (IsIconic(wnd) && (GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED))
                return;
            if (!BorderForm)
                FindTransparentCorners();
            RgnChanged = false;
            if (Form->FormState().Contains(fsShowing) && Form->GetPosition() != poDefault && !IsZoomed(wnd)) {
                ApplyFormRegion(true, true);
            } else {
                // With a redraw the region's own frame paint has drawn it.
                const bool redrawn = !AnimationRunning && !InMenu;
                ApplyFormRegion(!AnimationRunning, false);
                if (redrawn && !FCommonData->BGChanged)
                    return;
            }
        } else {
            // Nothing to cut: a region someone left goes, once.
            RgnChanged = false;
            const TRegionHandle current(CreateRectRgn(0, 0, 0, 0));
            if (GetWindowRgn(wnd, current.Get()) != ERROR)
                SetWindowRgn(wnd, nullptr, TRUE);
        }
    }
    cache = FCommonData->FCacheBmp;
    if (!cache)
        return;
    FCommonData->FUpdating = false;
    const TWindowDC dc(wnd, true);
    const int saved = SaveDC(dc.Get());
    const TScopeExit restore([&] { RestoreDC(dc.Get(), saved); });
    if (!BorderForm) {
        if (HasFrame() || !thickFrame || IsIconic(wnd))
            PaintNonClient(dc.Get());
        else
            PaintEdgeStrips(this, dc.Get());
        RgnChanging = false;
        return;
    }
    // The border window draws the frame; the menu band and the form's
    // BorderWidth strips stay the window's own.
    const TRect S = ShadowSize();
    const int a = GetWndBorderWidth(wnd, BorderForm, false);
    int y = CaptionHeight(false) + a - (FSysExHeight ? 4 : 0);
    const int menuVisible = MenuHeight() > 0 ? 1 : 0;
    int h = MenuHeight() * MenuLines() + menuVisible + Form->GetBorderWidth();
    TsSkinManager* manager = FCommonData->GetSkinManager();
    if (manager->SysFontScale > 0 && manager->Options.GetScaleMode() == smOldMode) {
        h += 2;
        --y;
    }
    HDC src = cache->GetCanvas()->GetHandle();
    const int srcX = GetWndBorderWidth(wnd, BorderForm, true) + S.left;
    if (h > 0)
        BitBlt(dc.Get(), a, y, cache->GetWidth() - S.left - S.right, h, src, srcX, OffsetY() - h, SRCCOPY);
    if (const int bw = Form->GetBorderWidth(); bw > 0) {
        // The strips beside the client, at their place in the image.
        RECT wr{};
        GetWindowRect(wnd, &wr);
        POINT origin{0, 0};
        ClientToScreen(wnd, &origin);
        const int cl = origin.x - wr.left, ct = origin.y - wr.top;
        const int cr = cl + Form->GetClientWidth(), cb = ct + Form->GetClientHeight();
        auto* border = ProviderBorderForm(this);
        const int ox = border ? border->OffsetX() : 0, oy = BorderForm->OffsetY();
        const RECT strips[] = {{cl - bw, ct, cl, cb + bw}, {cr, ct, cr + bw, cb + bw}, {cl, cb, cr, cb + bw}};
        for (const RECT& r : strips)
            BitBlt(dc.Get(), r.left, r.top, r.right - r.left, r.bottom - r.top, src, r.left + ox, r.top + oy, SRCCOPY);
    }
    RgnChanging = false;
}

// ---------------------------------------------------------------------------
void TsSkinProvider::HandleWMSysCommand(TMessage& Message)
{
    HWND wnd = HandleOf(Form);
    TsSkinManager* manager = FCommonData->GetSkinManager();
    // The system keeps the low four bits for itself.
    const WPARAM c = Message.WParam & 0xFFF0;
    const bool mdiChild = Form->GetFormStyle() == fsMDIChild;
    const bool minimizing = manager && manager->AnimEffects() && manager->AnimEffects()->Minimizing->Active;
    if (mdiChild && HandleMDIChildSysCommand(this, Message))
        return;
    const bool mdiParent = Form->GetFormStyle() == fsMDIForm;
    // The MDI parent's frame after its window state changed.
    auto refreshMDIParent = [this, wnd] {
        FCommonData->BGChanged = true;
        FLinesCount = -1;
        if (wnd)
            SendMessageW(wnd, WM_NCPAINT, 1, 0);
    };
    // An MDI parent minimises and comes back from the task bar as any other
    // form does (its border window goes and returns with it); its other
    // state changes only repaint its frame.
    if (mdiParent && (c == SC_MAXIMIZE || (c == SC_RESTORE && !IsIconic(wnd) && !(FFormState & 0x200)))) {
        if (c == SC_RESTORE)
            FFormState |= 0x400000;
        CallOldProc(Message);
        refreshMDIParent();
        if (c == SC_MAXIMIZE && BorderForm)
            BorderForm->UpdateExBordersPos(true, 255);
        FFormState &= ~0x400000u;
        return;
    }
    if (Message.WParam == 0xF012)
        RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME);
    const bool isMain = Application && Application->GetMainForm() == Form;
    if (c != SC_MINIMIZE && c != SC_MAXIMIZE && c != SC_RESTORE && wnd && IsIconic(wnd) && isMain &&
        MainFormOnTaskBar() && !Form->GetParent()) {
        // The minimised main form under its own animation: the application
        // window answers for it until the animation is over.
        auto* timer = dynamic_cast<TacThreadedTimer*>(FormTimer);
        if (timer && timer->GetEnabled() && Application->GetHandle()) {
            Message.Result = SendMessageW(Application->GetHandle(), WM_SYSCOMMAND, Message.WParam, Message.LParam);
            return;
        }
        if (!BorderForm && IsAeroEnabled()) {
            CallOldProc(Message);
            if (HandleOf(Form)) {
                RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
                InvalidateRect(wnd, nullptr, FALSE);
            }
            return;
        }
    }
    switch (c) {
    case SC_MINIMIZE: {
        MaxRestore = IsZoomed(wnd) != FALSE;
        if (!(Application && Application->GetMainForm() == Form) && minimizing) {
            // The library animates the minimise; the system's own would double it.
            const TSystemMinAnimationOff off;
            StartMinimizeAnimation(this);
            CallOldProc(Message);
        } else {
            CallOldProc(Message);
        }
        if (mdiParent)
            refreshMDIParent();
        if (minimizing)
            fAnimating = false;
        // The border goes with the form; the restore makes it again.
        if (BorderForm && BorderForm->AForm && !(FFormState & 0x100)) {
            BorderForm->ExBorderShowing = true;
            FreeBorderWindow(BorderForm);
            BorderForm->ExBorderShowing = false;
        }
        return;
    }
    case SC_MAXIMIZE: {
        MaxRestore = false;
        if (manager && manager->Options.NativeBordersMaximized && BorderForm)
            UpdateExtBorders(false);
        auto* minTimer = dynamic_cast<TacMinTimer*>(FormTimer);
        if (minTimer && minTimer->Minimized && wnd && IsIconic(wnd) && !Form->GetParent()) {
            // Maximised straight from the task bar: the form grows out of it
            // as on a restore, and the system's own animation stays out.
            FFormState |= 0x80000;
            const TScopeExit clear([this] { FFormState &= ~0x80000u; });
            const TSystemMinAnimationOff off;
            // Its border window went with the minimise; the animation brings
            // the picture back.
            if (BorderForm && BorderForm->AForm && !(FFormState & 0x100)) {
                BorderForm->ExBorderShowing = true;
                FreeBorderWindow(BorderForm);
                BorderForm->ExBorderShowing = false;
            }
            StartRestoreAnimation(this);
            CallOldProc(Message);
            return;
        }
        FFormState |= 0x80000;
        {
            const TScopeExit clear([this] { FFormState &= ~0x80000u; });
            const TSystemMinAnimationOff off;
            CallOldProc(Message);
        }
        break;
    }
    case SC_RESTORE: {
        if (FFormState & 0x200) {
            FFormState = (FFormState | 0x400000) & ~0x200u;
            if (BorderForm)
                BorderForm->ExBorderShowing = false;
            const TScopeExit clear([this] { FFormState &= ~0x400000u; });
            const TSystemMinAnimationOff off;
            CallOldProc(Message);
            return;
        }
        if (IsIconic(wnd)) {
            FFormState |= 0x400000;
            const TScopeExit clear([this] { FFormState &= ~0x400000u; });
            RgnChanged = true;
            FCommonData->BGChanged = true;
            if (dynamic_cast<TacMinTimer*>(FormTimer))
                StartRestoreAnimation(this);
            if (manager && manager->Options.NativeBordersMaximized && MaxRestore)
                UpdateExtBorders(false);
            {
                const TSystemMinAnimationOff off;
                if (ArmRestoreAnimation(this))
                    StartRestoreAnimation(this);
                CallOldProc(Message);
            }
            // Back maximised, it was placed on its way up, before it was
            // maximised again: where a form maximised now sits instead.
            FitMaximised(wnd, Form);
            if (BorderForm && !BorderForm->AForm) {
                FInAnimation = false;
                BorderForm->UpdateExBordersPos(true, 255);
            }
            MaxRestore = false;
            return;
        }
        {
            const TSystemMinAnimationOff off;
            CallOldProc(Message);
        }
        MaxRestore = false;
        break;
    }
    case SC_KEYMENU:
        CallOldProc(Message);
        if (LOWORD(Message.LParam) == 32 && SystemMenuAllowed() && HasFrame()) {
            // Alt+Space drops the skinned system menu below the icon.
            const TPoint origin = GetFormOrigin();
            DropSysMenu(origin.x + GetWndBorderWidth(wnd, BorderForm, true),
                        origin.y + BorderHeight(true) + TitleIconHeight() - (IsIconic(wnd) ? 16 : 0));
        }
        return;
    default:
        CallOldProc(Message);
        return;
    }
    // After a maximise or a restore.
    if (!HandleOf(Form))
        return;
    // The region of the old size must not outlive it: the caption buttons
    // of the new size would lie outside it.
    RgnChanged = true;
    if (TsCustomSysMenu* menu = SysMenu(); menu && menu->VisibleMax())
        CurrentHT = HTMAXBUTTON;
    SetHotHT(0, true);
    FCommonData->BGChanged = true;
    if (HasFrame()) {
        if (ExtBordersAllowed() && NonClientSkinned() && !Form->GetParent()) {
            FInAnimation = false;
            if (BorderForm)
                BorderForm->UpdateExBordersPos(true, 255);
            else {
                UpdateExtBorders(true);
                ApplyFormRegion(true, true);
            }
        }
        RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_INVALIDATE);
    } else {
        SetWindowRgn(wnd, nullptr, TRUE);
    }
}

void TsSkinProvider::HandleWMGetMinMaxInfo(TMessage& Message)
{
    HWND wnd = HandleOf(Form);
    auto* info = reinterpret_cast<MINMAXINFO*>(Message.LParam);
    TsSkinManager* manager = FCommonData->GetSkinManager();
    if (info && wnd && NonClientSkinned() && Form->GetBorderStyle() != bsNone && Form->GetFormStyle() != fsMDIChild &&
        !Form->GetParent()) {
        TRect work;
        GetFormWorkArea(Form, work);
        const int a = GetWndBorderWidth(wnd, nullptr, false);
        int t = 0;
        // The maximised place is asked before the window is maximised, and
        // by every road there (the system command, ShowWindow, the class
        // library's WindowState, the MDI parent maximised with its child):
        // it is worked out for the maximised form whatever the road, with
        // the skin's maximised title and the border window a maximised form
        // keeps.
        const bool noExtra = !BorderForm || !manager->GetExtendedBorders() || !FAllowExtBorders ||
                             manager->Options.NativeBordersMaximized ||
                             (GetWindowLongW(wnd, GWL_STYLE) & WS_CAPTION) != WS_CAPTION;
        if (!noExtra) {
            const int system = GetSysCaptionHeight(Form);
            // The system command's maximise paints the new frame as it
            // goes; a form maximised already keeps what its last change set
            // (the system asks again on later size changes).
            if (FFormState & 0x80000)
                FSysExHeight = SkinTitleHeight(true) > system + 4;
            else
                FSysExHeight = FSysExHeight && IsZoomed(wnd);
            t = std::max(0, SkinTitleHeight(true) - system - 4);
        }
        info->ptMaxPosition.x = -a;
        info->ptMaxPosition.y = t - a;
        info->ptMaxSize.x = 2 * a + work.Width();
        info->ptMaxSize.y = 2 * a + work.Height() - t;
        Message.Result = 0;
    }
    CallOldProc(Message);
}

namespace {

// The form is about to hide: what it shows now stays on the screen while it
// goes, as the first picture of the hiding effect - on the border window,
// or on a snapshot window over a form without one.
void ShowHidingPicture(TsSkinProvider* P)
{
    HWND wnd = HandleOf(P->Form);
    // The picture is made with bit 0x200 set, which stops the image's
    // painting: an outdated image is brought up to date first.
    if (P->FCommonData->BGChanged)
        P->PaintAll();
    P->FFormState |= 0x200;
    if (TBitmap* fresh = P->CreateFormBitmap(true))
        P->FCommonData->FCacheBmp = fresh;
    P->FCommonData->BGChanged = false;
    TBitmap* cache = P->FCommonData->FCacheBmp;
    if (P->BorderForm) {
        P->BorderForm->ExBorderShowing = true;
        ShowPictureOnBorderWindow(P, cache);
        return;
    }
    FreeAndNil(P->CoverForm);
    P->CoverForm = CreateSnapshotForm(wnd);
}

// The form has hidden: its picture plays the hiding effect. The form's
// layering and SkipAnimation come back on every exit, also when the form's
// own code raises, unless the application is ending (its other forms then
// hide at once).
void HideWithEffect(TsSkinProvider* P, TMessage& Message)
{
    HWND wnd = HandleOf(P->Form);
    const bool aero = IsAeroEnabled();
    const bool wasLayered = GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED;
    const TScopeExit back([P, wnd, aero, wasLayered] {
        if (Application && Application->Terminated())
            return;
        // The form's own translucency is its own: it keeps that.
        if (aero && !wasLayered && IsWindow(wnd)) {
            if (P->Form->GetAlphaBlend())
                SetWindowLayered(wnd, true, FormAlpha(P->Form));
            else
                SetWindowLongW(wnd, GWL_EXSTYLE, GetWindowLongW(wnd, GWL_EXSTYLE) & ~WS_EX_LAYERED);
        }
        P->SkipAnimation = false;
    });
    if (aero)
        SetWindowLayered(wnd, true, FormAlpha(P->Form));
    P->CallOldProc(Message);
    P->SkipAnimation = true;
    HideFormAnimated(P);
}

} // namespace

void TsSkinProvider::HandleWMWindowPosChanging(TMessage& Message)
{
    auto* pos = reinterpret_cast<WINDOWPOS*>(Message.LParam);
    HWND wnd = HandleOf(Form);
    if (RgnChanging || HasState(this, csLoading) || Form->GetFormStyle() == fsMDIChild) {
        FFormState &= ~0x200u;
        HWND layered = BorderForm && BorderForm->AForm && BorderForm->AForm->HandleAllocated()
                           ? BorderForm->AForm->GetHandle()
                           : nullptr;
        if (pos && wnd && layered && (pos->flags & SWP_NOACTIVATE) && !(pos->flags & (SWP_NOSIZE | SWP_NOMOVE)) &&
            pos->cx != 0 && pos->cy != 0 && !(FFormState & 0x100) &&
            (pos->cx < LastClientRect.Width() || pos->cy < LastClientRect.Height()) &&
            !(ListSW && (GetWindowLongW(wnd, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL)))) {
            if (IsIconic(wnd)) {
                FCommonData->BGChanged = true;
                BorderForm->UpdateExBordersPos(true, 255);
            } else {
                // The border's hole takes the new size before the form does,
                // so that the shrinking form shows no stale frame beside it.
                FFormState |= 0x1;
                const TScopeExit clear([this] { FFormState &= ~0x1u; });
                TRegionHandle region(BorderForm->MakeRgn(pos->cx, pos->cy));
                if (region.Get() && SetWindowRgn(layered, region.Get(), FALSE))
                    region.Release();
                SetWindowPos(layered, wnd, 0, 0, 0, 0, 0x61B);
            }
        }
        CallOldProc(Message);
        return;
    }
    const bool moving =
        pos && wnd && !IsZoomed(wnd) && !(pos->flags & SWP_NOMOVE) && (pos->x != 0 || pos->y != 0);
    if (moving && FScreenSnap && IsWindowVisible(wnd))
        SnapToEdges(pos->x, pos->y);
    if (moving && (FFormState & 0xC000)) {
        // A form stretched over the work area (a double click on its edge)
        // takes its normal size back when it is moved. A move that keeps
        // the size (a drag) gets the size now.
        if (pos->flags & SWP_NOSIZE) {
            pos->flags &= ~SWP_NOSIZE;
            pos->cx = Form->GetWidth();
            pos->cy = Form->GetHeight();
        }
        if (FFormState & 0x8000)
            pos->cx = NormalBounds.right;
        if (FFormState & 0x4000) {
            if (pos->y == Form->GetTop()) {
                // The top did not move: the saved top, and the saved height
                // with what the caller changed of the height.
                pos->y = NormalBounds.top;
                pos->cy += NormalBounds.bottom - Form->GetHeight();
            } else {
                pos->cy = NormalBounds.bottom;
            }
        }
        FFormState &= ~0xC000u;
        Message.Result = 0;
        return;
    }
    TsSkinManager* manager = FCommonData->GetSkinManager();
    auto hiding = [pos] {
        return (pos->flags & SWP_HIDEWINDOW) || (!(pos->flags & SWP_NOMOVE) && pos->x == -32000);
    };
    bool pictured = false;
    if (pos && wnd && manager && LayeredWindowsAvailable() && NonClientSkinned() && !SkipAnimation) {
        if (hiding()) {
            if (FCommonData->FCacheBmp && IsWindowVisible(wnd) && !IsIconic(wnd) && !(FFormState & 0x200) &&
                HideEffectApplies(this, manager)) {
                ShowHidingPicture(this);
                pictured = true;
            }
        } else if (pos->flags & SWP_SHOWWINDOW) {
            // The hide is over: the form paints its image again.
            FFormState &= ~0x200u;
            // A minimised form shown again waits for its restore.
            if (BorderForm && !BorderForm->AForm && !IsIconic(wnd)) {
                BorderForm->CreateNewForm();
                BorderForm->ExBorderShowing = false;
                BorderForm->UpdateExBordersPos(true, 255);
            }
            if (IsWindowVisible(wnd))
                SetWindowPos(wnd, nullptr, 0, 0, 0, 0, 0x70F);
        }
    }
    CallOldProc(Message);
    if (pictured && !hiding() && HandleOf(Form)) {
        // The form's own code kept the form on the screen: no picture may
        // stay over it.
        FFormState &= ~0x200u;
        FreeAndNil(CoverForm);
        if (BorderForm) {
            BorderForm->ExBorderShowing = false;
            BorderForm->UpdateExBordersPos(true, 255);
        }
    }
}

void TsSkinProvider::HandleWMWindowPosChanged(TMessage& Message)
{
    HWND wnd = HandleOf(Form);
    TsSkinManager* manager = FCommonData->GetSkinManager();
    if (manager && manager->Options.NativeBordersMaximized && wnd && IsZoomed(wnd) && BorderForm)
        UpdateExtBorders(false);
    if (!manager || !LayeredWindowsAvailable() || !NonClientSkinned()) {
        CallOldProc(Message);
        return;
    }
    FSysExHeight = BorderForm && wnd && IsZoomed(wnd) && SkinTitleHeight(false) > GetSysCaptionHeight(Form) + 4;
    auto* pos = reinterpret_cast<WINDOWPOS*>(Message.LParam);
    if (pos && wnd && (pos->flags & SWP_HIDEWINDOW) && !SkipAnimation && FCommonData->FCacheBmp && !IsIconic(wnd)) {
        const bool mainMinimizing = IsApplicationMainForm(Form) && manager->ShowState == saMinimize;
        if (!mainMinimizing) {
            if (HideEffectApplies(this, manager) && Form->GetFormStyle() != fsMDIChild) {
                HideWithEffect(this, Message);
                return;
            }
            // No effect: nothing of the hiding picture stays on the screen.
            FreeAndNil(CoverForm);
            if (BorderForm)
                FreeBorderWindow(BorderForm);
        } else if (manager->AnimEffects() && manager->AnimEffects()->Minimizing->Active) {
            FreeAndNil(CoverForm);
            CallOldProc(Message);
            fAnimating = false;
            return;
        }
    }
    CallOldProc(Message);
    if (FInAnimation || !BorderForm || !pos || !wnd)
        return;
    if (!IsWindowVisible(wnd) || IsIconic(wnd)) {
        // Every road to the minimised state passes here (the system command,
        // ShowWindow by code or by another program, the class library's
        // WindowState, the task bar): no frame of the form may stay on the
        // screen beside it (the animations keep their own). The way back
        // makes the border window again.
        if (IsIconic(wnd) && !HasState(this, csDestroying) && !HasState(Form, csDestroying) &&
            !(Application && Application->Terminated()) && !(FFormState & 0x500) && BorderForm->AForm) {
            BorderForm->ExBorderShowing = true;
            FreeBorderWindow(BorderForm);
            BorderForm->ExBorderShowing = false;
        }
        return;
    }
    if (pos->flags & SWP_SHOWWINDOW) {
        // Shown: a border window that went with the hidden form comes back.
        BorderForm->ExBorderShowing = false;
        FCommonData->BGChanged = true;
        BorderForm->UpdateExBordersPos(true, 255);
        return;
    }
    if ((pos->flags & (SWP_FRAMECHANGED | SWP_NOREDRAW)) || (FFormState & 0x100080))
        return;
    if ((pos->flags & SWP_NOSIZE) && (pos->flags & SWP_NOMOVE)) {
        if (BorderForm->AForm && !BorderForm->ExBorderShowing)
            SetWindowPos(BorderForm->AForm->GetHandle(), wnd, 0, 0, 0, 0, 0x65B & ~SWP_SHOWWINDOW);
        return;
    }
    BorderForm->UpdateExBordersPos(false, 255);
}

namespace {

// What the client shows at its right corners belongs to the old size: the
// size grip at the new bottom-right corner, and the skin's corner images
// where the old client ended.
void InvalidateRightCorners(TsSkinProvider* P, int NewWidth, int NewHeight)
{
    HWND wnd = HandleOf(P->Form);
    TsSkinManager* manager = P->FCommonData->GetSkinManager();
    if (!wnd || !manager)
        return;
    const TRect last = P->LastClientRect;
    const bool shrank = NewWidth < last.Width() || NewHeight < last.Height();
    const Integer grip = manager->ConstData.GripRightBottom;
    if (shrank && P->GripVisible() && manager->IsValidImgIndex(grip)) {
        const TsMaskData& m = manager->ma[grip];
        const RECT r{NewWidth - m.Width, NewHeight - m.Height, NewWidth, NewHeight};
        InvalidateRect(wnd, &r, FALSE);
    }
    if (!(shrank || last.IsEmpty()) || !manager->IsValidSkinIndex(P->FCommonData->SkinIndex))
        return;
    const TsGeneralData& section = manager->gd[P->FCommonData->SkinIndex];
    if (manager->IsValidImgIndex(section.ImgTR)) {
        const TsMaskData& m = manager->ma[section.ImgTR];
        const RECT r{last.right - m.Width, last.top, last.right, last.top + m.Height};
        InvalidateRect(wnd, &r, FALSE);
    }
    if (manager->IsValidImgIndex(section.ImgBR)) {
        const TsMaskData& m = manager->ma[section.ImgBR];
        const RECT r{last.right - m.Width, last.bottom - m.Height, last.right, last.bottom};
        InvalidateRect(wnd, &r, FALSE);
    }
}

// The border window takes the form's new size. The form's own procedure
// may name the window it goes after while it is placed (command 79; none
// puts it on top) and hears when it stands (command 80).
void PlaceBorderForNewSize(TsSkinProvider* P)
{
    HWND wnd = HandleOf(P->Form);
    if (!P->BorderForm->AForm)
        P->BorderForm->CreateNewForm();
    {
        const bool keepOrder = !(P->ListSW && (GetWindowLongW(wnd, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL))) &&
                               P->FResizeMode == rmStandard;
        if (keepOrder)
            P->FFormState |= 0x1;
        const TScopeExit clear([P, keepOrder] {
            if (keepOrder)
                P->FFormState &= ~0x1u;
        });
        P->BorderForm->UpdateExBordersPos(true, 255);
    }
    P->FCommonData->FUpdating = true;
    const TScopeExit updated([P] { P->FCommonData->FUpdating = false; });
    if (P->BorderForm->AForm && P->BorderForm->AForm->HandleAllocated()) {
        HWND after = reinterpret_cast<HWND>(
            SendOwnMessage(wnd, SkinCommandMessage, SkinCommandWParam(SKC_QUERY_BORDER_ZORDER), 0));
        if (after && !IsWindow(after))
            after = HWND_TOP;
        const bool showing = P->BorderForm->ExBorderShowing;
        P->BorderForm->ExBorderShowing = true;
        const TScopeExit back([P, showing] {
            if (P->BorderForm)
                P->BorderForm->ExBorderShowing = showing;
        });
        SetWindowPos(P->BorderForm->AForm->GetHandle(), after, 0, 0, 0, 0, 0x61B);
    }
    P->RgnChanged = true;
    SendOwnMessage(wnd, SkinCommandMessage, SkinCommandWParam(SKC_BORDER_PLACED), 1);
    P->ApplyFormRegion(true, true);
}

} // namespace

void TsSkinProvider::HandleWMSize(TMessage& Message)
{
    KillAnimations();
    HWND wnd = HandleOf(Form);
    if (FCommonData->FUpdating || !wnd || !IsWindowVisible(wnd) || (FFormState & 0x400)) {
        RgnChanged = true;
        FCommonData->BGChanged = true;
        CallOldProc(Message);
        return;
    }
    const int newWidth = LOWORD(Message.LParam), newHeight = HIWORD(Message.LParam);
    const TRect lastClient = LastClientRect;
    const TScopeExit lastClientTaken(
        [this] { LastClientRect = TRect(0, 0, Form->GetClientWidth(), Form->GetClientHeight()); });
    InvalidateRightCorners(this, newWidth, newHeight);
    FreeAndNil(FGlow1);
    FreeAndNil(FGlow2);
    FLinesCount = -1;
    if (FFormState & 0x80)
        RefreshBlendMovingImage(this);
    // The form's procedure aligns the children and fires OnResize (once per
    // size change). Meanwhile the form's image is the old size's: children
    // that repaint then would take a stale background, so the skin state is
    // updating until the procedure is done.
    if (!Form->GetParent() && FDrawClientArea && NonClientSkinned()) {
        if (!(FFormState & 0x400000))
            FCommonData->FUpdating = true;
        const TScopeExit updated([this] { FCommonData->FUpdating = false; });
        CallOldProc(Message);
    } else {
        CallOldProc(Message);
    }
    if (AnimationRunning || !HandleOf(Form))
        return;
    const bool minimized = IsIconic(wnd) != FALSE;
    if (!Form->Showing() || minimized)
        FCommonData->BGChanged = true;
    TBitmap* cache = FCommonData->FCacheBmp;
    const bool sameImage = !FCommonData->BGChanged && cache && cache->GetWidth() == Form->GetWidth() &&
                           cache->GetHeight() == Form->GetHeight();
    if (sameImage || (minimized && InAero)) {
        // The image still fits: only the region of a form inside another
        // window (whose corners the parent's background shows) is made again.
        const TFormStyle style = Form->GetFormStyle();
        if (style == fsMDIForm || style == fsMDIChild || Form->GetParent()) {
            FindTransparentCorners();
            ApplyFormRegion(true, true);
        }
        return;
    }
    FCommonData->BGChanged = true;
    if (!NonClientSkinned()) {
        // The client shows the image of a larger form: painted again.
        if (cache && (cache->GetWidth() > Form->GetWidth() || cache->GetHeight() > Form->GetHeight()))
            InvalidateRect(wnd, nullptr, FALSE);
        return;
    }
    TsSkinManager* manager = FCommonData->GetSkinManager();
    if (manager && manager->Options.NativeBordersMaximized && IsZoomed(wnd))
        UpdateExtBorders(false);
    if (BorderForm) {
        PlaceBorderForNewSize(this);
    } else {
        // The corners of the new size are cut out now, not at the next
        // frame paint.
        RgnChanged = true;
        FindTransparentCorners();
        ApplyFormRegion(true, true);
    }
    if (FCommonData->FUpdating)
        return;
    // The children's backgrounds are parts of the form's image: they are
    // painted again where the image depends on the dimension that changed.
    const Cardinal dimensions = (newWidth != lastClient.Width() ? 0x8000u : 0u) |
                                (newHeight != lastClient.Height() ? 0x10000u : 0u);
    FCommonData->CtrlSkinState |= dimensions;
    const bool childrenFollow = FCommonData->BGNeedsRepaintOnSize();
    FCommonData->CtrlSkinState &= ~(0x8000u | 0x10000u);
    if (childrenFollow)
        for (int i = 0; i < Form->ControlCount(); ++i) {
            TControl* child = Form->Controls(i);
            if (!HasState(child, csDestroying))
                child->Perform(SkinCommandMessage, SkinCommandWParam(SKC_PARENT_MOVED, 1), 0);
        }
    const bool scrollBars = ListSW && (GetWindowLongW(wnd, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
    if (!BorderForm || scrollBars) {
        RedrawWindow(wnd, nullptr, nullptr, RDW_NOFRAME | RDW_UPDATENOW | RDW_NOERASE | RDW_INVALIDATE);
    } else {
        const bool frame = Form->GetBorderWidth() > 0 || Form->GetMenu();
        RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | (frame ? RDW_FRAME : 0));
        // The border window ends directly behind the form, its hole of the
        // new client size.
        if (BorderForm && BorderForm->AForm && BorderForm->AForm->HandleAllocated()) {
            HWND layered = BorderForm->AForm->GetHandle();
            SetWindowPos(layered, wnd, 0, 0, 0, 0, 0x61B);
            TRegionHandle region(BorderForm->MakeRgn());
            if (region.Get() && SetWindowRgn(layered, region.Get(), TRUE))
                region.Release();
            BorderForm->ExBorderShowing = false;
        } else {
            ApplyFormRegion(false, false);
        }
    }
    RefreshChildControls(Form);
}

void TsSkinProvider::HandleWMMove(TMessage& Message)
{
    KillAnimations();
    ClearGlowEffects(false);
    HWND wnd = HandleOf(Form);
    if (BorderForm) {
        CallOldProc(Message);
        return;
    }
    if (ExtBordersAllowed() && !HasState(this, csLoading) && !(FFormState & 0x500) && wnd && !IsIconic(wnd) &&
        IsWindowVisible(wnd))
        UpdateExtBorders(true);
    CallOldProc(Message);
    // The parent's frame and background follow the form's new place.
    if (TWinControl* parent = Form->GetParent(); parent && parent->HandleAllocated())
        RedrawWindow(parent->GetHandle(), nullptr, nullptr, RDW_FRAME | RDW_NOERASE | RDW_INVALIDATE);
    MoveGluedForms(false);
}

void TsSkinProvider::HandleWMSizing(TMessage& Message)
{
    CallOldProc(Message);
    if (BorderForm)
        BorderForm->UpdateExBordersPos(false, 255);
}

void TsSkinProvider::HandleWMSetText(TMessage& Message)
{
    HWND wnd = HandleOf(Form);
    if (!wnd || !IsWindowVisible(wnd) || Form->ControlState.Contains(csCreating) || !NonClientSkinned()) {
        CallOldProc(Message);
        return;
    }
    FreeAndNil(FGlow1);
    FreeAndNil(FGlow2);
    // The system paints its own caption while it takes the text: the cover
    // hides it until the frame is painted from the image again.
    TsSkinProvider* mdiParent = Form->GetFormStyle() == fsMDIChild && IsZoomed(wnd) ? LiveMDIParentProvider() : nullptr;
    if (mdiParent && mdiParent != this) {
        // A maximised child's text shows in its parent's caption, which the
        // system paints: the parent's cover hides that, and the parent's
        // image is made afresh with the new caption.
        if (mdiParent->FCommonData)
            mdiParent->FCommonData->BGChanged = true;
        const TScopeExit uncover([mdiParent] { mdiParent->FreeCaptForm(); });
        mdiParent->ShowCaptForm();
        CallOldProc(Message);
    } else {
        const TScopeExit uncover([this] { FreeCaptForm(); });
        if (IsAeroEnabled()) {
            if (!BorderForm)
                ShowCaptForm();
            CallOldProc(Message);
            RedrawNonClientArea();
        } else {
            FCommonData->BGChanged = true;
            ShowCaptForm();
            CallOldProc(Message);
            FreeCaptForm();
            ProcessMessage(WM_NCPAINT, 0, 0);
        }
    }
    if (BorderForm)
        BorderForm->UpdateExBordersPos(true, 255);
}

void TsSkinProvider::HandleWMSetIcon(TMessage& Message)
{
    HWND wnd = HandleOf(Form);
    if (HasState(this, csLoading) || Message.LParam == 0 || FInAnimation || !wnd || !IsWindowVisible(wnd)) {
        CallOldProc(Message);
        return;
    }
    {
        SendMessageW(wnd, WM_SETREDRAW, FALSE, 0);
        const TScopeExit back([&] {
            if (IsWindow(wnd))
                SendMessageW(wnd, WM_SETREDRAW, TRUE, 0);
        });
        CallOldProc(Message);
    }
    RedrawNonClientArea();
}

void TsSkinProvider::HandleWMSetRedraw(TMessage& Message)
{
    if (Message.WParam == 1)
        LockCount = std::max(0, LockCount - 1);
    else
        ++LockCount;
    CallOldProc(Message);
}

void TsSkinProvider::HandleCMEnabledChanged(TMessage& Message)
{
    CallOldProc(Message);
    if (!NonClientSkinned())
        return;
    FCommonData->BGChanged = true;
    if (BorderForm && BorderForm->AForm && BorderForm->AForm->HandleAllocated())
        EnableWindow(BorderForm->AForm->GetHandle(), Form->GetEnabled());
    RedrawNonClientArea();
    if (BorderForm)
        BorderForm->UpdateExBordersPos(true, 255);
    if (FDisabledBlendValue < 255 || FDisabledBlured) {
        SetFormState(Form->GetEnabled() ? FFormState & ~0x100000u : FFormState | 0x100000u);
        UpdateDisabledOverlay();
    }
}

void TsSkinProvider::HandleWMSettingChange(TMessage& Message)
{
    FCommonData->BGChanged = true;
    if (Message.WParam == SPI_SETWORKAREA)
        if (auto* timer = dynamic_cast<TacMinTimer*>(FormTimer))
            timer->RetargetToWorkArea();
    CallOldProc(Message);
}
