// Getting a form ready for skinning: the one-time initialisation of a
// provider, the preparation that every skin change repeats, and the switch
// between the skinned and the system's own frame.
#include "sSkinProvider.h"
#include "acCtrlAdapter.h"
#include "sMDISupport.h"
#include "sMenuHooks.h"
#include "sMessages.h"
#include "sConst.h"
#include "sSkinManager.h"
#include "sSkinProviderFrame.h"
#include "sSystemMenu.h"
#include "sWindowHelpers.h"

namespace {

HWND HandleOf(TCustomForm* Form)
{
    return Form && Form->HandleAllocated() ? Form->GetHandle() : nullptr;
}

bool HasState(const TComponent* Component, TComponentStateItem Item)
{
    return Component && Component->ComponentState().Contains(Item);
}

bool BeingDestroyed(const TComponent* Component)
{
    return HasState(Component, csDestroying);
}

} // namespace

void TsSkinProvider::Loaded()
{
    TComponent::Loaded();
    LoadThirdLists();
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    if (!RTEmpty && !RTInit && manager && !HasState(this, csDesigning) && FCommonData->Skinned(true))
        LoadInit();
}

void TsSkinProvider::LoadInit()
{
    HWND wnd = HandleOf(Form);
    if (wnd)
        DisableDwmTransitions(wnd, NonClientSkinned());
    PrepareForm();
    if (!Adapter)
        CreateAdapter();
    if (auto* menu = dynamic_cast<TsSystemMenu*>(SystemMenu))
        menu->UpdateItems();
    if (auto* support = dynamic_cast<TacMDISupport*>(MDIForm))
        support->ConnectToClient();
    if (Form && Form->GetBorderStyle() == bsSizeToolWin) {
        FAllowBlendOnMoving = false;
        FUseGlobalColor = true;
    }
    // What the system erases before the skin paints is the skin's colour.
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    if (wnd && manager && manager->CommonSkinData.Active)
        if (HBRUSH brush = manager->Brushes[0].Get())
            SetClassLongPtrW(wnd, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(brush));
}

void TsSkinProvider::PrepareForm()
{
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    if (RTInit || RTEmpty || !manager || !Form || !Form->HandleAllocated() || !manager->GetActive())
        return;
    TMainMenu* menu = Form->GetMenu();
    FMenuOwnerDraw = menu && menu->GetOwnerDraw() && NonClientSkinned();
    if (FMenuOwnerDraw)
        MenusInitialized = true;
    FCommonData->Loaded(true);
    UpdateTitleIndexes();
    if (!SystemMenu) {
        auto* sysMenu = New<TsSystemMenu>(this);
        SystemMenu = sysMenu;
        sysMenu->UpdateItems();
    }
    UpdateSysMenuStyle(true);
    if (ClearButtons) {
        ClearButtons = false;
        if (Form->GetFormStyle() == fsMDIForm && !HasState(manager, csDesigning))
            HookMDI(true);
    }
    FCommonData->UpdateIndexes(true);
    UpdateTitleBar();
    InitCaptionButtons();
    if (Form->GetFormStyle() == fsMDIChild && MDISkinProvider && MDISkinProvider != this &&
        !BeingDestroyed(MDISkinProvider) && MDISkinProvider->Form && !BeingDestroyed(MDISkinProvider->Form) &&
        FCommonData->Skinned(false)) {
        if (MDISkinProvider->FCommonData)
            MDISkinProvider->FCommonData->BGChanged = true;
        MDISkinProvider->FLinesCount = -1;
    }
    if (!Form->ControlState.Contains(csReadingState) && !Form->ControlState.Contains(csCreating) &&
        !Form->ComponentState().Contains(csLoading) && !HasState(this, csLoading) && FUseGlobalColor &&
        !FCommonData->FCustomColor)
        Form->SetColor(manager->GetGlobalColor());
    if (auto* sysMenu = dynamic_cast<TsSystemMenu*>(SystemMenu))
        sysMenu->UpdateGlyphs();
    // Showing, not visible: a form frozen for a skin change has lost its
    // visible style for the time being.
    if (!HasState(this, csLoading) && Form->Showing())
        UpdateExtBorders(manager->GetExtendedBorders());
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
        // Without a skin the system still draws the frame, caption buttons
        // and all.
        if (manager->GetActive())
            UpdateSysMenuStyle(true);
        if (wnd && IsWindowVisible(wnd) && FCommonData->Skinned(false)) {
            DisableDwmTransitions(wnd, true);
            FCommonData->BGChanged = true;
            // The frame paint cuts the region again: it went with the system frame.
            RgnChanged = true;
            PrepareMenuLine();
            UpdateExtBorders(manager->GetExtendedBorders());
            // The caption buttons the system drew go with a frame recomputed
            // for the style without its menu.
            SetWindowPos(wnd, nullptr, 0, 0, 0, 0,
                         SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_NOERASE | RDW_INVALIDATE);
            UpdateScrollHandler();
        }
        return;
    }
    if (BorderForm)
        FreeAndNil(BorderForm);
    if (TMainMenu* menu = Form ? Form->GetMenu() : nullptr; menu && MenuHooks.InitMenuLine)
        MenuHooks.InitMenuLine(manager, menu, false);
    MenusInitialized = false;
    if (wnd && SetWindowThemeProc)
        SetWindowThemeProc(wnd, nullptr, nullptr);
    FreeAndNil(ListSW);
    if (wnd) {
        DisableDwmTransitions(wnd, false);
        if (SystemMenuAllowed())
            SetWindowLongW(wnd, GWL_STYLE, GetWindowLongW(wnd, GWL_STYLE) | WS_SYSMENU);
        // A hidden form loses its region too: it shows later with the
        // system's frame, which the skin's region would cut.
        SetWindowRgn(wnd, nullptr, Form->Showing());
        SetWindowPos(wnd, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Maximised under the skin's taller title, it takes the system's place.
        FitMaximised(wnd, Form);
    }
    FCommonData->BGChanged = true;
    if (wnd)
        RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
}

void TsSkinProvider::CreateAdapter()
{
    if (HasState(this, csDesigning) || !FCommonData || !FCommonData->Skinned(false))
        return;
    FreeAndNil(Adapter);
    auto* adapter = New<TacCtrlAdapter>(this);
    Adapter = adapter;
    if (Form)
        adapter->AddAllItems(nullptr);
}

void TsSkinProvider::RemoveAdapter()
{
    if (HasState(this, csDesigning) || !Adapter)
        return;
    TMessage message{};
    message.Msg = SkinCommandMessage;
    message.WParam = SkinCommandWParam(SKC_SKIN_REMOVED);
    message.LParam = reinterpret_cast<LPARAM>(FCommonData ? FCommonData->GetSkinManager() : nullptr);
    SendToAdapter(message);
    FreeAndNil(Adapter);
}

void TsSkinProvider::SendToAdapter(TMessage& Message)
{
    if (HasState(this, csDesigning))
        return;
    if (auto* adapter = dynamic_cast<TacCtrlAdapter*>(Adapter))
        adapter->WndProc(Message);
}
