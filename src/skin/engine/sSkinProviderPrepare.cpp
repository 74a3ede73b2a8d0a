// Getting a form ready for skinning: the one-time initialisation of a
// provider, the preparation that every skin change repeats, and the switch
// between the skinned and the system's own frame.
#include "sSkinProvider.h"
#include "sConst.h"
#include "sSkinManager.h"
#include "sSystemMenu.h"

namespace {

HWND HandleOf(TCustomForm* Form)
{
    return Form && Form->HandleAllocated() ? Form->GetHandle() : nullptr;
}

} // namespace

void TsSkinProvider::LoadInit()
{
    HWND wnd = HandleOf(Form);
    if (wnd)
        DisableDwmTransitions(wnd, NonClientSkinned());
    PrepareForm();
    if (auto* menu = dynamic_cast<TsSystemMenu*>(SystemMenu))
        menu->UpdateItems();
    if (Form && Form->GetBorderStyle() == bsSizeToolWin) {
        FAllowBlendOnMoving = false;
        FUseGlobalColor = true;
    }
}

void TsSkinProvider::PrepareForm()
{
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    if (RTInit || RTEmpty || !manager || !Form || !Form->HandleAllocated() || !manager->GetActive())
        return;
    FMenuOwnerDraw = false;
    FCommonData->Loaded(true);
    UpdateTitleIndexes();
    if (!SystemMenu) {
        auto* menu = New<TsSystemMenu>(this);
        SystemMenu = menu;
        menu->UpdateItems();
    }
    UpdateSysMenuStyle(true);
    if (ClearButtons && manager->GetActive())
        ClearButtons = false;
    FCommonData->UpdateIndexes(true);
    InitCaptionButtons();
    const TControlState& state = Form->ControlState;
    if (!state.Contains(csCreating) && !Form->ControlState.Contains(csReadingState) &&
        !Form->ComponentState().Contains(csLoading) && !ComponentState().Contains(csLoading) && FUseGlobalColor &&
        !FCommonData->FCustomColor)
        Form->SetColor(manager->GetGlobalColor());
}

void TsSkinProvider::UpdateSysMenuStyle(bool Skinning)
{
    HWND wnd = HandleOf(Form);
    if (!wnd)
        return;
    const LONG style = GetWindowLongW(wnd, GWL_STYLE);
    if (Skinning) {
        if (NonClientSkinned()) {
            if (style & WS_SYSMENU) {
                // The window's own menu is made while the style still has
                // it: the skinned caption and the system menu drop use it.
                GetSystemMenu(wnd, FALSE);
                SetWindowLongW(wnd, GWL_STYLE, style & ~WS_SYSMENU);
            }
        } else if (!(style & WS_SYSMENU) && SystemMenuAllowed())
            SetWindowLongW(wnd, GWL_STYLE, style | WS_SYSMENU);
        return;
    }
    if (SystemMenuAllowed()) {
        if (!(style & WS_SYSMENU))
            SetWindowLongW(wnd, GWL_STYLE, style | WS_SYSMENU);
        SendMessageW(wnd, WM_SETICON, ICON_BIG, SendMessageW(wnd, WM_GETICON, ICON_BIG, 0));
    }
}

void TsSkinProvider::ApplyDrawNonClientArea(bool Value)
{
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    if (ComponentState().Contains(csDesigning) || !manager)
        return;
    FDrawNonClientArea = Value;
    HWND wnd = HandleOf(Form);
    if (Value) {
        UpdateSysMenuStyle(true);
        if (wnd && IsWindowVisible(wnd) && FCommonData->Skinned(false)) {
            FCommonData->BGChanged = true;
            RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_NOERASE | RDW_INVALIDATE);
            UpdateScrollHandler();
        }
        return;
    }
    FreeAndNil(BorderForm);
    FreeAndNil(ListSW);
    if (SystemMenuAllowed() && wnd)
        SetWindowLongW(wnd, GWL_STYLE, GetWindowLongW(wnd, GWL_STYLE) | WS_SYSMENU);
    if (wnd && IsWindowVisible(wnd))
        SetWindowRgn(wnd, nullptr, TRUE);
    FCommonData->BGChanged = true;
    if (wnd)
        RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
}
