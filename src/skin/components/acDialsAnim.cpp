// The animations of a skinned system dialog: its translucent drag, and its
// animated showing and hiding. They reuse the engine's move timer and the
// dialog animations of the graphics foundation.
//
// Whatever ends a drag (the move loop returning, or something raising in
// it), the dialog is left opaque, not layered, and without the moving bit.
#include "acDials.h"

#include "ScopeExit.h"
#include "acHandlerHooks.h"
#include "sFormAnimations.h"
#include "sSkinManager.h"
#include "sSkinProviderAnim.h"
#include "sWindowHelpers.h"

namespace {

constexpr Cardinal MovingBit = 0x80;
constexpr UINT RedrawNow = 0x585;   // RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW

void DropLayered(HWND Wnd)
{
    const LONG exStyle = GetWindowLongW(Wnd, GWL_EXSTYLE);
    if (exStyle & WS_EX_LAYERED)
        SetWindowLongW(Wnd, GWL_EXSTYLE, exStyle & ~WS_EX_LAYERED);
}

void MakeLayered(HWND Wnd, Byte Alpha)
{
    const LONG exStyle = GetWindowLongW(Wnd, GWL_EXSTYLE);
    if (!(exStyle & WS_EX_LAYERED))
        SetWindowLongW(Wnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    SetLayeredWindowAttributes(Wnd, 0, Alpha, LWA_ALPHA);
}

HWND BorderWindow(TacBorderForm* Border)
{
    return Border && Border->AForm && Border->AForm->HandleAllocated() ? Border->AForm->GetHandle() : nullptr;
}

} // namespace

bool DialogAnimationAllowed(const acDials::TacDialogWnd* Dlg, TacAnimKind Kind)
{
    if (!Dlg || !Dlg->SkinManager || !Dlg->FrameSkinned() || !Dlg->SkinManager->Effects()->AllowAnimation)
        return false;
    const TacAnimSetting setting = ReadAnimSetting(Dlg->SkinManager, Kind);
    return setting.Active && setting.Time != 0;
}

void StartBlendOnMoving(acDials::TacDialogWnd* Dlg)
{
    if (!Dlg || !Dlg->SkinManager || (Dlg->FormState & MovingBit) || !IsWindow(Dlg->CtrlHandle))
        return;
    const TacBlendOnMoving& blend = *Dlg->SkinManager->AnimEffects()->BlendOnMoving;
    if (!blend.Active)
        return;
    HWND wnd = Dlg->CtrlHandle;
    Dlg->FormState |= MovingBit;
    const TScopeExit finish([Dlg] { StopBlendOnMoving(Dlg); });
    Dlg->MoveTimer.reset(New<TacMoveTimer>(nullptr));
    TacMoveTimer* timer = Dlg->MoveTimer.get();
    // The engine's timer fades from opaque down to the blend value.
    timer->CurrentBlendValue = 255;
    timer->BlendValue = blend.BlendValue;
    timer->BlendStep = (255.0 - blend.BlendValue) / 30.0;
    timer->SetInterval(12);
    timer->BorderForm = Dlg->BorderForm;
    timer->FormHandle = wnd;
    if (TacBorderForm* border = Dlg->BorderForm) {
        // The border window carries the drag; the dialog hides behind it.
        border->UpdateExBordersPos(false, 255);
        border->ExBorderShowing = true;
        if (HWND borderWnd = BorderWindow(border)) {
            ShowWindow(borderWnd, SW_SHOWNOACTIVATE);
            SetWindowPos(wnd, borderWnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        }
        MakeLayered(wnd, 0);
        timer->SetEnabled(true);
        if (border->AForm)
            border->AForm->Perform(WM_SYSCOMMAND, 0xF012, 0);
        return;
    }
    {
        // A snapshot hides the change to a layered window.
        TOwned<TacGlowForm> snapshot(CreateSnapshotForm(wnd));
        MakeLayered(wnd, 255);
        RedrawWindow(wnd, nullptr, nullptr, RedrawNow);
    }
    timer->SetEnabled(true);
    SendMessageW(wnd, WM_SYSCOMMAND, 0xF012, 0);
}

void StopBlendOnMoving(acDials::TacDialogWnd* Dlg)
{
    if (!Dlg)
        return;
    HWND wnd = Dlg->CtrlHandle;
    TacBorderForm* border = Dlg->BorderForm;
    // Every path ends here: the bit, the layered style and the timer go.
    const TScopeExit reset([Dlg, wnd] {
        Dlg->FormState &= ~MovingBit;
        if (IsWindow(wnd))
            DropLayered(wnd);
        Dlg->MoveTimer.reset();
    });
    if (!IsWindow(wnd))
        return;
    if (Dlg->MoveTimer)
        Dlg->MoveTimer->SetEnabled(false);
    if (border) {
        HWND borderWnd = BorderWindow(border);
        if (borderWnd) {
            // The dialog goes where the border window's client part now lies.
            RECT b;
            GetWindowRect(borderWnd, &b);
            const TRect shadow = Dlg->ShadowSize();
            const int nativeBorder = GetNativeBorderWidth(wnd, nullptr, false);
            const int x = b.left + shadow.left + border->SkinBorderWidth() - nativeBorder;
            const int y = b.top + border->OffsetY();
            SetWindowPos(wnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            SetWindowPos(borderWnd, wnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        Dlg->FormState &= ~MovingBit;
        DropLayered(wnd);
        SetFocus(wnd);
        RedrawWindow(wnd, nullptr, nullptr, RedrawNow);
        border->ExBorderShowing = false;
        border->UpdateExBordersPos(true, 255);
        return;
    }
    TOwned<TacGlowForm> snapshot(CreateSnapshotForm(wnd));
    DropLayered(wnd);
    UpdateWindow(wnd);
    SetFocus(wnd);
    RedrawWindow(wnd, nullptr, nullptr, RedrawNow);
}

namespace acDials {

void TacDialogWnd::ShowAnimated()
{
    Caption = handler_util::WindowText(CtrlHandle);
    AttachControls();
    if (SkinData)
        SkinData->FUpdating = false;
    const TacAnimSetting showing = ReadAnimSetting(SkinManager, akDialogShow);
    ShowDialogAnimated(this, showing.Time, 255, showing.Mode);
}

void TacDialogWnd::CoverForClosing()
{
    if (!SkinData)
        return;
    if (!SkinData->FCacheBmp || SkinData->BGChanged)
        PaintAll();
    if (!SkinData->FCacheBmp)
        return;
    // What the screen shows of the client part goes into the image.
    PaintDialogToBitmap(this, SkinData->FCacheBmp, true);
    if (BorderForm) {
        if (HWND borderWnd = BorderWindow(BorderForm)) {
            SetWindowRgn(borderWnd, nullptr, FALSE);
            PaintLayeredWindow(borderWnd, SkinData->FCacheBmp, 255, nullptr);
        }
        return;
    }
    FreeAndNil(CoverForm);
    CoverForm = CreateSnapshotForm(CtrlHandle);
    AnimClosing = CoverForm != nullptr;
}

} // namespace acDials
