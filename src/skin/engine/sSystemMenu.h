// The skinned system menu of a provider's form: a popup menu made from the
// window's own system menu (so that the skinned menus can paint it), with
// the user's submenu and an optional skin selection, its standard items
// shown and enabled by the rules the caption layout and the hit test follow.
// Also the provider's system submenu setting.
#pragma once

#include "sSkinProvider.h"

enum TacMenuItemPos { ipTop, ipBottom, ipBeforeClose };

// A user popup menu shown as a submenu of the system menu.
class TacSysSubMenu : public TPersistent {
public:
    explicit TacSysSubMenu(TsSkinProvider* AOwner = nullptr) : FOwner(AOwner) {}
    String Caption;
    TacMenuItemPos Position = ipBeforeClose;
    TPopupMenu* PopupMenu = nullptr;   // not owned
    TsSkinProvider* FOwner = nullptr;
};

// The provider's system submenu setting (FSysSubMenu), made on first use.
TacSysSubMenu* SysSubMenuOf(TsSkinProvider* Provider);

class TsSystemMenu : public TsCustomSysMenu {
public:
    // Owned by the provider (its SystemMenu), named "acSysMenu" and a number.
    explicit TsSystemMenu(TsSkinProvider* AOwner);

    bool VisibleClose() override;
    bool VisibleMax() override;
    bool VisibleMin() override;
    bool EnabledMax() override;
    bool EnabledMin() override;
    bool EnabledRestore() override;
    bool VisibleRestore();
    bool VisibleSize();
    bool EnabledMove();
    bool EnabledSize();
    bool EnabledClose();

    // Rebuilds every item from the window's own system menu.
    void Generate();
    // With Full (or before the first build) the items are made again; then
    // the standard items follow the rules above.
    void UpdateItems(bool Full = false);
    // The skin selection submenu first, with a separator after it.
    void MakeSkinItems();
    void UpdateGlyphs() {}

    void RestoreClick(TObject* Sender);
    void MoveClick(TObject* Sender);
    void SizeClick(TObject* Sender);
    void MinClick(TObject* Sender);
    void MaxClick(TObject* Sender);
    void CloseClick(TObject* Sender);
    void ExtClick(TObject* Sender);
    void SkinSelect(TObject* Sender);

    TsSkinProvider* FOwner = nullptr;
    TCustomForm* FForm = nullptr;
    TMenuItem* ItemRestore = nullptr;
    TMenuItem* ItemMove = nullptr;
    TMenuItem* ItemSize = nullptr;
    TMenuItem* ItemMinimize = nullptr;
    TMenuItem* ItemMaximize = nullptr;
    TMenuItem* ItemClose = nullptr;
    TMenuItem* SubMenu = nullptr;
    Integer ExtItemsCount = 0;

private:
    bool Has(TBorderIcon Icon) const;
    bool Minimized() const;
    HMENU WindowMenu() const;
    void AddSubMenu(TacMenuItemPos Position);
    TMenuItem* AddItem(const String& Name, const String& Caption, Integer Command, TNotifyEvent Click);
    void AddSeparator(const String& Name = String());
    void SendCommand(WPARAM Command);
};

// Frees Item with its sub-items (which its menu owns) and takes it out of its parent.
void FreeMenuItemTree(TMenuItem* Item);

// A skin name as a menu caption: "&" doubled so that it is shown, not taken
// as an accelerator; and back.
String SkinNameToCaption(const String& Name);
String CaptionToSkinName(const String& Caption);
