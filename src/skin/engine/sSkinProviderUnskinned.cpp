// The form's window coming and going: the new window prepared at its
// creation, and the form while its skin state is not skinned (its section
// gone from the skin, or the form being destroyed), whose frame may still be
// ours and whose hide still animates. Also the message box form brought to
// the manager's scale when it shows.
#include "sSkinProvider.h"
#include "MDIForms.h"
#include "GdiHandles.h"
#include "ScopeExit.h"
#include "sBorderWindow.h"
#include "sFormAnimations.h"
#include "sGraphUtils.h"
#include "sSkinManager.h"
#include "sWindowHelpers.h"

namespace {

HWND HandleOf(TCustomForm* Form)
{
    return Form && Form->HandleAllocated() ? Form->GetHandle() : nullptr;
}

bool BeingDestroyed(const TComponent* Component)
{
    return Component && Component->ComponentState().Contains(csDestroying);
}

bool HideEffectActive(TsSkinManager* Manager)
{
    return Manager && Manager->Effects() && Manager->Effects()->AllowAnimation &&
           ReadAnimSetting(Manager, akFormHide).Active;
}

} // namespace

// ---------------------------------------------------------------------------
void TsSkinProvider::ScaleMessageForm()
{
    // The message box form is made at 100 % whatever the manager's scale.
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    if (manager && AllowScale && Form && Form->ClassName() == L"TMessageForm")
        manager->UpdateScale(Form, 100);
}

void TsSkinProvider::HandleCMVisibleChangedUnskinned(TMessage& Message)
{
    if (Message.WParam) {
        ScaleMessageForm();
        // The next hide takes a fresh picture of the shown form again.
        FFormState &= ~0x200u;
        return;
    }
    HWND wnd = HandleOf(Form);
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    if (!wnd || !manager || !manager->GetActive() || !NonClientSkinned() ||
        (Application && Application->Terminated()) || IsIconic(wnd))
        return;
    if (manager->ShowState == saMinimize || !FAllowAnimation || !HideEffectActive(manager) ||
        (FFormState & 0x200) || Form->GetParent())
        return;
    // The picture stays on screen while the form goes.
    SetFormState(GetFormState() | 0x200);
    TBitmap* cache = FCommonData->FCacheBmp;
    if (BorderForm) {
        if (!cache || !BorderForm->AForm || !BorderForm->AForm->HandleAllocated())
            return;
        HWND layered = BorderForm->AForm->GetHandle();
        BorderForm->ExBorderShowing = true;
        TRegionHandle region(BorderForm->MakeRgn());
        if (region.Get() && SetWindowRgn(layered, region.Get(), FALSE))
            region.Release();
        PaintLayeredWindow(layered, cache, Form->GetAlphaBlend() ? Form->GetAlphaBlendValue() : 255, nullptr);
        SetWindowPos(layered, nullptr, 0, 0, 0, 0, 0x65B);
    } else if (!CoverForm) {
        CoverForm = CreateSnapshotForm(wnd);
    }
}

void TsSkinProvider::HandleWMWindowPosChangedUnskinned(TMessage& Message)
{
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(Message.LParam);
    HWND wnd = HandleOf(Form);
    if (!pos || !(pos->flags & SWP_HIDEWINDOW) || !wnd)
        return;
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    const bool animated = manager && LayeredWindowsAvailable() && FAllowAnimation && !IsIconic(wnd) &&
                          !SkipAnimation && manager->GetActive() && NonClientSkinned() && HideEffectActive(manager);
    if (!animated) {
        // A cover made for a hide that does not animate would stay on
        // screen over the hidden form.
        FreeAndNil(CoverForm);
        return;
    }
    // A hide still running for another form plays on by itself.
    HideAnimationTimer = nullptr;
    SkipAnimation = true;
    const TScopeExit back([this, wnd] {
        // An alpha-blended form keeps its own transparency.
        if (IsWindow(wnd)) {
            if (Form && Form->GetAlphaBlend())
                SetWindowLayered(wnd, true, Form->GetAlphaBlendValue());
            else
                SetWindowLongW(wnd, GWL_EXSTYLE, GetWindowLongW(wnd, GWL_EXSTYLE) & ~WS_EX_LAYERED);
        }
        SkipAnimation = false;
    });
    HideFormAnimated(this);
}

void TsSkinProvider::HandleWMNCDestroy(TMessage&)
{
    TsSkinProvider* parentProvider = MDISkinProvider;
    if (Form && Form->GetFormStyle() == fsMDIChild && parentProvider && parentProvider != this &&
        parentProvider->MDIForm && parentProvider->FCommonData && parentProvider->FCommonData->Skinned(false) &&
        !BeingDestroyed(parentProvider) && !BeingDestroyed(parentProvider->Form)) {
        parentProvider->RepaintMenu();
        TCustomForm* parent = parentProvider->Form;
        HWND client = MDIClientHandle(parent);
        if (parent && client && !ActiveMDIChild(parent))
            RedrawWindow(client, nullptr, nullptr, 0x507);
    }
    // A running hide still shows the cover: its timer frees it.
    if (CoverForm && !(HideAnimationTimer && HideAnimationTimer->GetEnabled() && HideAnimationTimer->Form == CoverForm))
        FreeAndNil(CoverForm);
}

void TsSkinProvider::HandleWMNCCreate(TMessage&)
{
    // A run-time provider prepares its form at its first showing.
    if (RTInit)
        return;
    // The new window has the system's caption buttons and no region again.
    if (Form->GetFormStyle() != fsMDIChild)
        PrepareForm();
    HWND wnd = HandleOf(Form);
    if (!wnd)
        return;
    if (Form->GetBorderStyle() != bsNone) {
        if (NonClientSkinned())
            ApplyFormRegion(false, true);
        return;
    }
    const TRegionHandle region(CreateRectRgn(0, 0, 0, 0));
    if (GetWindowRgn(wnd, region.Get()) != ERROR)
        SetWindowRgn(wnd, nullptr, FALSE);
}
