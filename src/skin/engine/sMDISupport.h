// What the provider of an MDI parent form keeps of its MDI support (the
// window handlers' TsMDIForm): the engine lies below the handlers, so it is
// made through the maker their unit sets at its start-up. Without a maker an
// MDI parent has no MDI support object.
#pragma once

#include "sSkinProvider.h"

class TacMDISupport : public TPersistent {
public:
    // Attaches the MDI client's handler unless one is attached already.
    virtual void ConnectToClient() = 0;
    // The maximised child's icon and buttons in the menu line repainted.
    virtual void UpdateMDIIconItem() = 0;
    // The MDI client still has the handler this object attached.
    virtual bool ClientHandled() const = 0;
};

using TacMDISupportMaker = TacMDISupport* (*)(TsSkinProvider* Provider);
extern TacMDISupportMaker MDISupportMaker;

// Gives a form's window a run-time provider when the skinning rules allow
// it (the dialog skinning's, set by its start-up; null: nothing is given).
// An MDI child made before its parent has a provider asks it for the
// application's main form.
using TacAttachFormProviderProc = bool (*)(HWND Wnd);
extern TacAttachFormProviderProc AttachFormProviderProc;

// Unit state of the MDI support: a child is being created while the active
// one is maximised; the "acMDIIcons" window while a menu of the MDI parent
// tracks (else null).
extern bool ChildMaximizedOnCreate;
extern TForm* MDIIconsForm;

// The MDI messages of a provider's form; False: not one of them.
bool DispatchMDIMessage(TsSkinProvider* P, TMessage& Message);
// WM_INITMENUPOPUP of an MDI parent's window menu: the provider's window list
// made afresh; False when Popup is not that menu (its old entries still go).
bool FillWindowMenu(TsSkinProvider* P, HMENU Popup);

// The buttons of the maximised active MDI child at the right end of the
// parent's menu line (close 101, restore 102, minimise 103): laid out and
// painted into the form image, hit-tested at a point of that image (0 for
// none), and clicked as the child's own system commands.
void PaintMDIChildButtons(TsSkinProvider* P);
// The icon the maximised active child of the main MDI form shows (its
// window's own, else its class's), null when there is none to show: no
// main MDI form's provider, no maximised active child, or one without a
// system menu or without any icon.
HICON MaximizedMDIChildIcon();
// That icon at the start of the MDI parent's menu line (the system's own
// icon there is covered by the skinned line), Size pixels square at (X, Y)
// of the form image; nothing where there is none.
void PaintMDIChildIcon(TsSkinProvider* P, int X, int Y, int Size);
int MDIChildButtonAt(TsSkinProvider* P, const TPoint& ImagePoint);
void ClickMDIChildButton(TsSkinProvider* P, int HitCode);
// The MDI parent's frame drawn again from a fresh image (its menu line holds
// the maximised child's buttons); Update: at once, and its border window
// placed.
void RefreshMDIParentFrame(bool Update = true);
// WM_SYSCOMMAND of an MDI child's provider; False: the form is no MDI child.
bool HandleMDIChildSysCommand(TsSkinProvider* P, TMessage& Message);
