// MDI forms over the system's own MDI: a parent form (FormStyle fsMDIForm)
// whose client area is a real "MDICLIENT" window and whose unanswered
// messages go to DefFrameProc, and child forms (fsMDIChild) made inside that
// client with WS_EX_MDICHILD, whose unanswered messages go to
// DefMDIChildProc. The functions below answer for any form (nothing for a
// form that is not of the kind).
#pragma once

#include "Forms.h"

class TMDIParentForm : public TForm {
public:
    explicit TMDIParentForm(TComponent* AOwner);
    HWND ClientHandle() const { return clientHandle_; }
    // The item whose submenu lists the children (not owned).
    TMenuItem* WindowMenu = nullptr;
    void Tile() { Send(WM_MDITILE, MDITILE_VERTICAL); }
    void Cascade() { Send(WM_MDICASCADE, 0); }

    void DefaultHandler(TMessage& Message) override;

protected:
    void CreateWnd() override;
    void DestroyWindowHandle() override;

private:
    void Send(UINT Msg, WPARAM WParam) const;
    HWND clientHandle_ = nullptr;
};

// Made inside the MDI client of Parent (the application's main form when
// null and it is an MDI parent).
class TMDIChildForm : public TForm {
public:
    explicit TMDIChildForm(TComponent* AOwner, TMDIParentForm* Parent = nullptr);
    TMDIParentForm* MDIParent() const { return parent_; }

protected:
    void CreateParams(TCreateParams& Params) override;
    // Active, its menu is merged into its parent's bar; inactive or gone, no more.
    void WndProc(TMessage& Message) override;
    void DestroyWindowHandle() override;

private:
    void MergeMenu(bool Merged);
    TMDIParentForm* parent_ = nullptr;
};

// The MDI client window of an MDI parent form, else null.
HWND MDIClientHandle(const TCustomForm* Form);
// The active child, the children in the client's order, the window menu item.
TCustomForm* ActiveMDIChild(const TCustomForm* Form);
int MDIChildCount(const TCustomForm* Form);
TCustomForm* MDIChildren(const TCustomForm* Form, int Index);
TMenuItem* WindowMenuOf(const TCustomForm* Form);
// The MDI parent of a child form, null for others.
TCustomForm* MDIParentOf(const TCustomForm* Form);
