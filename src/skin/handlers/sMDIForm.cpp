// The MDI support object of a skinned MDI parent.
#include "sMDIForm.h"
#include "MDIForms.h"
#include "sSkinManager.h"

// Keeps a handler on the MDI client window of a skinned form and forwards close, minimise and
// restore to the active child as system commands. sMDIForm_Initialize publishes the factory
// through MDISupportMaker, and the object it makes owns at most one client handler, ListSW.
// ConnectToClient does nothing while a live handler exists; otherwise it goes through
// RefreshMDIScrolls, which builds one with MDIClientHandlerMaker.
TacMDIClientHandlerMaker MDIClientHandlerMaker = nullptr;

namespace {

TacMDISupport* MakeMDIForm(TsSkinProvider* Provider)
{
    return New<TsMDIForm>(Provider);
}

} // namespace

TsMDIForm::TsMDIForm(TsSkinProvider* AOwner) : SkinProvider(AOwner)
{
    if (SkinProvider && SkinProvider->Form) {
        FForm = SkinProvider->Form;
        FForm->HandleNeeded();
    }
}

TsMDIForm::~TsMDIForm()
{
    DestroyScrolls();
}

void TsMDIForm::ConnectToClient()
{
    if (!FForm || FForm->ComponentState().Contains(csDesigning) || ClientHandled())
        return;
    RefreshMDIScrolls();
}

bool TsMDIForm::ClientHandled() const
{
    // A handler marked Destroyed counts as absent, so the next ConnectToClient replaces it.
    return ListSW && !ListSW->Destroyed;
}

void TsMDIForm::RefreshMDIScrolls()
{
    // Freed before the checks, so each early return below leaves ListSW null.
    DestroyScrolls();
    if (!SkinProvider || !SkinProvider->FCommonData || !SkinProvider->FCommonData->Skinned(false))
        return;
    HWND client = MDIClientHandle(FForm);
    if (!client || !MDIClientHandlerMaker)
        return;
    TacSkinParams params;
    params.Control = nullptr;
    params.SkinSection = L"CHECKBOX";
    ListSW = MDIClientHandlerMaker(client, params, SkinProvider->FCommonData->GetSkinManager(), SkinProvider);
}

void TsMDIForm::DestroyScrolls()
{
    FreeAndNil(ListSW);
}

void TsMDIForm::UpdateMDIIconItem()
{
    if (SkinProvider)
        SkinProvider->RepaintMenu();
}

void TsMDIForm::SendToActiveChild(WPARAM Command)
{
    TCustomForm* child = ActiveMDIChild(FForm);
    // HandleAllocated comes first because GetHandle would create a missing window.
    if (child && child->HandleAllocated())
        SendMessageW(child->GetHandle(), WM_SYSCOMMAND, Command, 0);
}

void TsMDIForm::CloseClick(TObject*)
{
    SendToActiveChild(SC_CLOSE);
}

void TsMDIForm::MinClick(TObject*)
{
    SendToActiveChild(SC_MINIMIZE);
}

void TsMDIForm::RestoreClick(TObject*)
{
    SendToActiveChild(SC_RESTORE);
}

void sMDIForm_Initialize()
{
    MDISupportMaker = &MakeMDIForm;
}

void sMDIForm_Finalize()
{
    MDISupportMaker = nullptr;
}
