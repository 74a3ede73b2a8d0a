// The MDI support of a skinned MDI parent form: it attaches the MDI client's
// handler, renews it when the skin changes, and offers close, minimise and
// restore of the active child, whose buttons the provider draws in its menu
// line.
#pragma once

#include "sMDISupport.h"

// The MDI client's handler kind is made through this maker, which that
// kind's unit sets; null: the MDI client gets no handler.
using TacMDIClientHandlerMaker = TacMainWnd* (*)(HWND Client, const TacSkinParams& Params, TsSkinManager* Manager,
                                                  TsSkinProvider* Provider);
extern TacMDIClientHandlerMaker MDIClientHandlerMaker;

class TsMDIForm : public TacMDISupport {
public:
    // With a form, its window (and so the MDI client) is made at once.
    explicit TsMDIForm(TsSkinProvider* AOwner);
    ~TsMDIForm() override;

    // Nothing in design mode or while a handler is attached.
    void ConnectToClient() override;
    // The handler made anew, or none while the provider is not skinned.
    void RefreshMDIScrolls();
    void DestroyScrolls();
    void UpdateMDIIconItem() override;
    bool ClientHandled() const override;
    // No separate menu item is made for the child's icon.
    TMenuItem* MakeChildIconItem() { return nullptr; }

    // System commands to the active child, so its own handling (and its
    // close query) runs.
    void CloseClick(TObject* Sender);
    void MinClick(TObject* Sender);
    void RestoreClick(TObject* Sender);

    TCustomForm* FForm = nullptr;
    TacMainWnd* ListSW = nullptr;   // owned
    TsSkinProvider* SkinProvider = nullptr;

private:
    void SendToActiveChild(WPARAM Command);
};

// Sets MDISupportMaker; the handlers' start-up calls it.
void sMDIForm_Initialize();
void sMDIForm_Finalize();
