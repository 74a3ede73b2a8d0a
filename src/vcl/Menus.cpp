// Menu items, menu bars and pop-up menus over real menu handles.
#include "Menus.h"
#include "OwnMessages.h"
#include "ShortCuts.h"
#include "Forms.h"
#include <algorithm>
#include <cwchar>
#include <map>

namespace {

// Command ids are unique across all menus, so that a WM_COMMAND from any
// menu finds its item.
std::map<UINT, TMenuItem*> commands;
UINT nextCommand = 100;

// Takes the next id that no living item holds and enters the item under it. The destructor takes
// the entry out again, so ids of freed items can be given out anew.
UINT NewCommand(TMenuItem* item)
{
    while (commands.count(nextCommand) || nextCommand == 0) {
        if (++nextCommand > 0xFFFF)
            nextCommand = 100;
    }
    commands[nextCommand] = item;
    return nextCommand++;
}

} // namespace

// Packs the key into the low byte and the modifiers into flag bits above it. A key with bits in
// its high byte would collide with those flags, so it gives scNone.
TShortCut ShortCut(Word Key, TShiftState Shift)
{
    if (Key & 0xFF00)
        return scNone;
    TShortCut s = Key;
    if (Shift.Contains(ssShift))
        s |= scShift;
    if (Shift.Contains(ssCtrl))
        s |= scCtrl;
    if (Shift.Contains(ssAlt))
        s |= scAlt;
    return s;
}

// Writes the modifiers in the fixed order Shift, Ctrl, Alt before the key name, so 'S' with scCtrl
// gives "Ctrl+S". A key without a name gives an empty text even with modifiers, which
// TextToShortCut relies on to pass over such keys.
String ShortCutToText(TShortCut ShortCut)
{
    const Word key = ShortCut & 0xFF;
    String name;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        name = String(1, static_cast<wchar_t>(key));
    else if (key >= VK_F1 && key <= VK_F24)
        name = L"F" + std::to_wstring(key - VK_F1 + 1);
    else {
        static constexpr struct {
            Word key;
            const wchar_t* name;
        } names[] = {{VK_BACK, L"BkSp"}, {VK_TAB, L"Tab"},    {VK_RETURN, L"Enter"}, {VK_ESCAPE, L"Esc"},
                     {VK_SPACE, L"Space"}, {VK_PRIOR, L"PgUp"}, {VK_NEXT, L"PgDn"},   {VK_END, L"End"},
                     {VK_HOME, L"Home"}, {VK_LEFT, L"Left"},  {VK_UP, L"Up"},        {VK_RIGHT, L"Right"},
                     {VK_DOWN, L"Down"}, {VK_INSERT, L"Ins"}, {VK_DELETE, L"Del"}};
        for (const auto& n : names)
            if (n.key == key)
                name = n.name;
    }
    if (name.empty())
        return L"";
    String text;
    if (ShortCut & scShift)
        text += L"Shift+";
    if (ShortCut & scCtrl)
        text += L"Ctrl+";
    if (ShortCut & scAlt)
        text += L"Alt+";
    return text + name;
}

// The reverse of ShortCutToText, ignoring case and the order of the modifiers: "ctrl+shift+s"
// collects both flags, leaves "s" and finds the key 'S'. An unknown or empty name gives scNone.
TShortCut TextToShortCut(const String& Text)
{
    String rest = Text;
    TShortCut modifiers = 0;
    auto takePrefix = [&rest](const wchar_t* Prefix) {
        const size_t n = wcslen(Prefix);
        // Something must remain behind the prefix, so "Ctrl+" alone is not taken as a modifier and
        // ends as scNone.
        if (rest.size() > n && _wcsnicmp(rest.c_str(), Prefix, n) == 0) {
            rest.erase(0, n);
            return true;
        }
        return false;
    };
    for (bool found = true; found;) {
        found = false;
        if (takePrefix(L"Shift+")) {
            modifiers |= scShift;
            found = true;
        } else if (takePrefix(L"Ctrl+")) {
            modifiers |= scCtrl;
            found = true;
        } else if (takePrefix(L"Alt+")) {
            modifiers |= scAlt;
            found = true;
        }
    }
    // Every key the text form can name is found by making its text.
    for (Word key = 1; key < 0x100; ++key) {
        const String name = ShortCutToText(key);
        if (!name.empty() && _wcsicmp(name.c_str(), rest.c_str()) == 0)
            return static_cast<TShortCut>(key | modifiers);
    }
    return scNone;
}

// ---------------------------------------------------------------------------
TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner)
{
    // The id stays the same for the item's whole life, however often the menu handles around it
    // are rebuilt.
    command_ = NewCommand(this);
}

TMenuItem::~TMenuItem()
{
    FreeHandle();
    // From here on a late command with this id finds no item instead of a destroyed one.
    commands.erase(command_);
}

void TMenuItem::BeforeDestruction()
{
    TComponent::BeforeDestruction();
    // Children nobody else owns go with the item.
    while (!items_.empty()) {
        TMenuItem* child = items_.back();
        items_.pop_back();
        // Detached before it is freed, so that the child's own BeforeDestruction does not try to
        // remove it from this list again.
        child->parent_ = nullptr;
        // A child with another owner is only detached, since that owner frees it.
        if (!child->GetOwner() || child->GetOwner() == this)
            child->Free();
    }
    if (parent_)
        parent_->Remove(this);
}

TMenuItem* TMenuItem::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(L"Menu index out of range");
    return items_[static_cast<std::size_t>(index)];
}

void TMenuItem::Add(TMenuItem* Item)
{
    Insert(Count(), Item);
}

// An item can sit in one place only, as parent_ holds a single link; it must be removed before it
// is inserted elsewhere. An index out of range is clamped to the start or the end.
void TMenuItem::Insert(int Index, TMenuItem* Item)
{
    if (Item->parent_)
        throw EInvalidOperation(L"Menu inserted twice");
    Index = std::clamp(Index, 0, Count());
    items_.insert(items_.begin() + Index, Item);
    Item->parent_ = this;
    Changed();
}

// Takes the item out without freeing it; the caller or the item's owner still has it. Clear is the
// one that frees.
void TMenuItem::Delete(int Index)
{
    TMenuItem* item = Items(Index);
    items_.erase(items_.begin() + Index);
    item->parent_ = nullptr;
    Changed();
}

void TMenuItem::Remove(TMenuItem* Item)
{
    int i = IndexOf(Item);
    if (i < 0)
        throw EListError(L"Menu item not found");
    Delete(i);
}

// Frees the children whoever owns them, unlike BeforeDestruction. Each is detached first, so its
// end causes no rebuild, and the menu is rebuilt once after the last.
void TMenuItem::Clear()
{
    while (!items_.empty()) {
        TMenuItem* item = items_.back();
        items_.pop_back();
        item->parent_ = nullptr;
        item->Free();
    }
    Changed();
}

int TMenuItem::IndexOf(TMenuItem* Item) const
{
    auto it = std::find(items_.begin(), items_.end(), Item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Only a menu's root item has menu_ set, so the search climbs to the top. The result is null for
// an item that is not in a menu, or whose menu is being destroyed.
TMenu* TMenuItem::GetParentMenu() const
{
    const TMenuItem* root = this;
    while (root->parent_)
        root = root->parent_;
    return root->menu_;
}

TMenuItem* TMenuItem::Find(const String& ACaption) const
{
    // Captions compare without their accelerator marks.
    auto strip = [](String s) {
        s.erase(std::remove(s.begin(), s.end(), L'&'), s.end());
        return s;
    };
    // Only direct children are searched, and the first match counts: "Open" finds "&Open", but not
    // inside a submenu.
    for (TMenuItem* item : items_)
        if (AnsiSameText(strip(item->caption_), strip(ACaption)))
            return item;
    return nullptr;
}

void TMenuItem::SetCaption(const String& value)
{
    // An unchanged value returns early because Changed rebuilds the menu's whole handle.
    if (caption_ == value)
        return;
    caption_ = value;
    Changed();
}

void TMenuItem::SetChecked(bool value)
{
    if (checked_ == value)
        return;
    checked_ = value;
    // Checking a radio item unchecks the others of its group.
    if (value && radioItem_ && parent_)
        for (TMenuItem* sibling : parent_->items_)
            if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_)
                sibling->checked_ = false;
    // The siblings were unchecked through their field and not through SetChecked, so this single
    // call rebuilds the menu for all of them.
    Changed();
}

void TMenuItem::SetEnabled(bool value)
{
    if (enabled_ == value)
        return;
    enabled_ = value;
    Changed();
}

void TMenuItem::SetVisible(bool value)
{
    if (visible_ == value)
        return;
    visible_ = value;
    Changed();
}

void TMenuItem::SetRadioItem(bool value)
{
    radioItem_ = value;
    Changed();
}

void TMenuItem::SetDefault(bool value)
{
    default_ = value;
    Changed();
}

void TMenuItem::SetShortCut(TShortCut value)
{
    shortCut_ = value;
    Changed();
}

void TMenuItem::SetImageIndex(int value)
{
    imageIndex_ = value;
    Changed();
}

void TMenuItem::SetBreak(TMenuBreak value)
{
    if (break_ == value)
        return;
    break_ = value;
    Changed();
}

TBitmap* TMenuItem::GetBitmap()
{
    if (!bitmap_)
        bitmap_.reset(New<TBitmap>());
    return bitmap_.get();
}

void TMenuItem::SetSubMenuImages(TCustomImageList* value)
{
    subMenuImages_ = value;
    Changed();
}

// Has the menu at the top rebuild its handle. An item outside a menu has nothing to rebuild, so
// its setters cost nothing before it is inserted.
void TMenuItem::Changed()
{
    if (TMenu* menu = GetParentMenu())
        menu->MenuChanged();
}

void TMenuItem::FreeHandle()
{
    if (handle_) {
        DestroyMenu(handle_);
        handle_ = nullptr;
    }
}

// Builds the submenu on first request; an item without children gives null. GetHandle and AppendTo
// call each other down the tree, so one call at the top makes every level below it.
HMENU TMenuItem::GetHandle()
{
    if (!handle_ && !items_.empty()) {
        handle_ = CreatePopupMenu();
        TMenu* menu = GetParentMenu();
        for (TMenuItem* item : items_)
            item->AppendTo(handle_, menu && menu->ownerDraw_);
    }
    return handle_;
}

// Adds this item, with its submenu, to the end of menu. A hidden item is left out altogether,
// which is why changing the visibility needs a rebuild.
void TMenuItem::AppendTo(HMENU menu, bool ownerDraw)
{
    if (!visible_)
        return;
    MENUITEMINFOW mii{sizeof(mii)};
    mii.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_DATA;
    mii.wID = command_;
    // Windows hands this pointer back as itemData when an owner-drawn item is measured or drawn.
    mii.dwItemData = reinterpret_cast<ULONG_PTR>(this);
    // An owner-drawn menu draws its lines too.
    mii.fType = (IsLine() ? MFT_SEPARATOR : MFT_STRING) | (ownerDraw ? MFT_OWNERDRAW : 0);
    if (radioItem_)
        mii.fType |= MFT_RADIOCHECK;
    if (break_ == mbBreak)
        mii.fType |= MFT_MENUBREAK;
    else if (break_ == mbBarBreak)
        mii.fType |= MFT_MENUBARBREAK;
    mii.fState = (checked_ ? MFS_CHECKED : 0) | (enabled_ ? 0 : MFS_DISABLED) | (default_ ? MFS_DEFAULT : 0);
    if (!IsLine() && !ownerDraw) {
        mii.fMask |= MIIM_STRING;
        mii.dwTypeData = const_cast<wchar_t*>(caption_.c_str());
    }
    // The submenu handle belongs to the menu it is inserted into, which
    // destroys it; this item only remembers it.
    FreeHandle();
    // Null for an item without children, which then goes in as a plain command.
    if (HMENU sub = GetHandle()) {
        mii.fMask |= MIIM_SUBMENU;
        mii.hSubMenu = sub;
        // Forgetting the handle keeps FreeHandle from destroying the submenu a second time and
        // makes the next AppendTo build a fresh one.
        handle_ = nullptr;
    }
    // TRUE makes the second argument a position; the current count is the place behind the last
    // item.
    InsertMenuItemW(menu, GetMenuItemCount(menu), TRUE, &mii);
}

void TMenuItem::Click()
{
    if (!enabled_)
        return;
    // The mark changes before OnClick runs, so the handler already sees the new state.
    if (autoCheck_)
        SetChecked(!checked_);
    if (OnClick)
        OnClick(this);
}

// Draws with one of three: OnAdvancedDrawItem if set, else OnDrawItem, else the default look of a
// filled background with the caption on it.
void TMenuItem::DrawItem(DRAWITEMSTRUCT* dis)
{
    TCanvas canvas;
    canvas.SetHandle(dis->hDC);
    if (Screen)
        canvas.GetFont()->Assign(Screen->GetMenuFont());
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    if (OnAdvancedDrawItem) {
        OnAdvancedDrawItem(this, &canvas, dis->rcItem, dis->itemState);
    } else if (OnDrawItem) {
        OnDrawItem(this, &canvas, dis->rcItem, selected);
    } else {
        canvas.GetBrush()->SetColor(selected ? clHighlight : clMenu);
        canvas.FillRect(dis->rcItem);
        canvas.GetFont()->SetColor(selected ? clHighlightText : (enabled_ ? clMenuText : clGrayText));
        // With a clear brush the text is drawn without a background of its own, over the fill just
        // made.
        canvas.GetBrush()->SetStyle(bsClear);
        canvas.TextOut(dis->rcItem.left + 20, dis->rcItem.top + 2, caption_);
    }
    // The device context belongs to the sender of the message, so the canvas lets go of it before
    // it is destroyed.
    canvas.SetHandle(nullptr);
}

// Proposes the caption's width plus 40 and a text line's height plus 4, or a height of 8 for a
// line, and lets OnMeasureItem change both.
void TMenuItem::MeasureItem(MEASUREITEMSTRUCT* mis)
{
    TCanvas canvas;
    TWindowDC dc;
    canvas.SetHandle(dc.Get());
    if (Screen)
        canvas.GetFont()->Assign(Screen->GetMenuFont());
    int w = canvas.TextWidth(caption_) + 40;
    int h = IsLine() ? 8 : canvas.TextHeight(L"Wg") + 4;
    if (OnMeasureItem)
        OnMeasureItem(this, &canvas, w, h);
    // The fields are unsigned: a negative size from the handler would turn into a huge one, so it
    // is raised to 0.
    mis->itemWidth = static_cast<UINT>(std::max(w, 0));
    mis->itemHeight = static_cast<UINT>(std::max(h, 0));
    // dc is declared after canvas and therefore destroyed before it, so the canvas must give up
    // the handle here.
    canvas.SetHandle(nullptr);
}

// The item is in no menu yet, so these setters rebuild nothing. With a null Owner the item is
// freed by the parent item it is later added to.
TMenuItem* NewItem(TComponent* Owner, const String& ACaption, TShortCut AShortCut, bool AChecked,
                   bool AEnabled, TNotifyEvent AOnClick)
{
    auto* item = New<TMenuItem>(Owner);
    item->SetCaption(ACaption);
    item->SetShortCut(AShortCut);
    item->SetChecked(AChecked);
    item->SetEnabled(AEnabled);
    item->OnClick = std::move(AOnClick);
    return item;
}

TMenuItem* NewLine(TComponent* Owner)
{
    return NewItem(Owner, L"-", scNone, false, true, nullptr);
}

// ---------------------------------------------------------------------------
TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner)
{
    // The root item has no owner; BeforeDestruction frees it. Its menu_ link is what leads every
    // item below it back to this menu.
    items_ = New<TMenuItem>(nullptr);
    items_->menu_ = this;
}

TMenu::~TMenu()
{
    if (handle_)
        DestroyMenu(handle_);
}

void TMenu::BeforeDestruction()
{
    TComponent::BeforeDestruction();
    // With the link cut, GetParentMenu gives null and freeing the items no longer asks this menu
    // to rebuild.
    items_->menu_ = nullptr;
    items_->Free();
    items_ = nullptr;
}

HMENU TMenu::GetHandle()
{
    if (!handle_)
        RebuildHandle();
    // On the first call RebuildHandle had no earlier handle to return, so its result needs no
    // care.
    return handle_;
}

namespace {

// The top items of a bar with Merged's: an own item goes where Merged has
// items of its group; Merged's items go before the first item of a higher
// group.
std::vector<TMenuItem*> BarItems(const TMenuItem* Own, const TMenuItem* Merged)
{
    // For example, own groups 0, 1, 9 with merged groups 1, 5 give 0, 1, 5, 9: the own group 1
    // gives way, and both merged items go before 9. Without a merged menu the own items come out
    // in their order.
    std::vector<TMenuItem*> items;
    std::vector<int> groups;
    for (int i = 0; Merged && i < Merged->Count(); ++i)
        groups.push_back(Merged->Items(i)->GetGroupIndex());
    for (int i = 0; i < Own->Count(); ++i)
        if (std::find(groups.begin(), groups.end(), Own->Items(i)->GetGroupIndex()) == groups.end())
            items.push_back(Own->Items(i));
    for (int i = 0; Merged && i < Merged->Count(); ++i) {
        TMenuItem* item = Merged->Items(i);
        // The comparison is strict, so merged items of the same group stay in their own order.
        auto at = std::find_if(items.begin(), items.end(),
                               [item](const TMenuItem* m) { return m->GetGroupIndex() > item->GetGroupIndex(); });
        items.insert(at, item);
    }
    return items;
}

} // namespace

// Builds a complete new handle and returns the old one undestroyed. The caller must destroy it,
// which lets a menu bar put the new handle in place first.
HMENU TMenu::RebuildHandle()
{
    HMENU old = handle_;
    handle_ = CreateMenuHandle();
    if (items_)
        for (TMenuItem* item : BarItems(items_, merged_ ? merged_->items_ : nullptr))
            item->AppendTo(handle_, ownerDraw_);
    return old;
}

// Holds one merged menu at a time: a new one replaces the last, and null ends the merging. The
// free notification has Notification clear merged_ if that menu is destroyed first.
void TMenu::Merge(TMenu* Menu)
{
    if (Menu == this || Menu == merged_)
        return;
    if (merged_)
        merged_->RemoveFreeNotification(this);
    merged_ = Menu;
    if (merged_)
        merged_->FreeNotification(this);
    MenuChanged();
}

void TMenu::Unmerge(TMenu* Menu)
{
    // A menu that is not the merged one is ignored, so an MDI child that goes inactive after
    // another has merged its menu does not take that one out.
    if (Menu && Menu == merged_)
        Merge(nullptr);
}

void TMenu::SetImages(TCustomImageList* value)
{
    if (images_ == value)
        return;
    if (images_)
        images_->RemoveFreeNotification(this);
    images_ = value;
    if (images_)
        images_->FreeNotification(this);
    MenuChanged();
}

void TMenu::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == images_)
        images_ = nullptr;
    if (Operation == opRemove && AComponent == merged_) {
        // Must be cleared before MenuChanged, or the rebuild would read the items of the menu that
        // is going away.
        merged_ = nullptr;
        MenuChanged();
    }
}

void TMenu::SetOwnerDraw(bool value)
{
    if (ownerDraw_ == value)
        return;
    ownerDraw_ = value;
    MenuChanged();
}

// Without a handle there is nothing to renew, as GetHandle will build from the current items. The
// new handle is made before the old one is destroyed.
void TMenu::MenuChanged()
{
    if (handle_ && !ComponentState().Contains(csDestroying))
        if (HMENU old = RebuildHandle())
            DestroyMenu(old);
}

// The id map spans all menus, so the item's top menu is compared to keep out items of others, a
// merged menu's among them.
TMenuItem* TMenu::FindItem(UINT id) const
{
    TMenuItem* item = FindItemForCommand(id);
    return item && item->GetParentMenu() == this ? item : nullptr;
}

TMenuItem* TMenu::FindItemForCommand(UINT id)
{
    auto it = commands.find(id);
    return it == commands.end() ? nullptr : it->second;
}

bool TMenu::DispatchCommand(UINT id)
{
    TMenuItem* item = FindItem(id);
    if (!item)
        return merged_ && merged_->DispatchCommand(id);
    item->Click();
    return true;
}

// Searches all levels with a stack of its own and clicks the first enabled, visible item with this
// shortcut. Among siblings with the same shortcut the last one is met first. True means the key
// was used.
bool TMenu::IsShortCut(Word Key, TShiftState Shift)
{
    TShortCut sc = ShortCut(Key, Shift);
    // Items without a shortcut, such as those from NewLine, hold scNone, so searching for it would
    // click one of them.
    if (sc == scNone || !items_)
        return false;
    std::vector<TMenuItem*> stack{items_};
    while (!stack.empty()) {
        TMenuItem* item = stack.back();
        stack.pop_back();
        if (item != items_ && item->shortCut_ == sc && item->enabled_ && item->visible_) {
            item->Click();
            return true;
        }
        for (TMenuItem* child : item->items_)
            stack.push_back(child);
    }
    return false;
}

void TMainMenu::SetAutoMerge(bool value)
{
    if (autoMerge_ == value)
        return;
    autoMerge_ = value;
    // The form shows or drops its bar.
    if (auto* form = dynamic_cast<TCustomForm*>(GetOwner()))
        if (form->GetMenu() == this && form->HandleAllocated())
            form->SetMenu(this);
}

void TMainMenu::MenuChanged()
{
    if (!handle_ || ComponentState().Contains(csDestroying))
        return;
    HMENU old = RebuildHandle();
    // The form shows the new bar before the old one goes.
    if (auto* form = dynamic_cast<TCustomForm*>(GetOwner()))
        if (form->GetMenu() == this && form->HandleAllocated())
            form->SetMenu(this);
    if (old)
        DestroyMenu(old);
}

// ---------------------------------------------------------------------------
TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

void TPopupMenu::DoPopup()
{
    if (OnPopup)
        OnPopup(this);
}

void TPopupMenu::Popup(int X, int Y)
{
    // OnPopup comes before the rebuild, so items it adds, hides or checks show in this very popup.
    DoPopup();
    if (HMENU old = RebuildHandle())
        DestroyMenu(old);
    // TPM_RETURNCMD makes TrackPopupMenuEx return the chosen id instead of sending a WM_COMMAND,
    // so the command is dispatched at the end of this method.
    UINT flags = TPM_RETURNCMD | TPM_RIGHTBUTTON;
    switch (alignment_) {
    case paLeft: flags |= TPM_LEFTALIGN; break;
    case paRight: flags |= TPM_RIGHTALIGN; break;
    case paCenter: flags |= TPM_CENTERALIGN; break;
    }
    if (menuAnimation_.Contains(maNone))
        flags |= TPM_NOANIMATION;
    else {
        if (menuAnimation_.Contains(maLeftToRight))
            flags |= TPM_HORPOSANIMATION;
        if (menuAnimation_.Contains(maRightToLeft))
            flags |= TPM_HORNEGANIMATION;
        if (menuAnimation_.Contains(maTopToBottom))
            flags |= TPM_VERPOSANIMATION;
        if (menuAnimation_.Contains(maBottomToTop))
            flags |= TPM_VERNEGANIMATION;
    }
    if (biDiMode_ != bdLeftToRight)
        flags |= TPM_LAYOUTRTL;
    HWND owner = Application ? Application->GetHandle() : nullptr;
    if (Application)
        Application->CancelHint();
    UINT id = 0;
    {
        const TForeignPostWatch watch;
        id = static_cast<UINT>(TrackPopupMenuEx(handle_, flags, X, Y, owner, nullptr));
    }
    // An empty message after the menu closes is the customary step that lets the owner window
    // finish its menu handling properly.
    if (owner)
        PostMessageW(owner, WM_NULL, 0, 0);
    if (OnClose)
        OnClose(this);
    // The id is 0 when the menu was closed without a choice. OnClose has already run by the time
    // the item's click does.
    if (id)
        DispatchCommand(id);
}

// Works for whichever pop-up menu holds the item, as the id alone finds it. Items of a menu bar,
// or of no menu, are refused.
bool TPopupMenu::DispatchPopupCommand(UINT id)
{
    TMenuItem* item = FindItemForCommand(id);
    if (!item || !dynamic_cast<TPopupMenu*>(item->GetParentMenu()))
        return false;
    item->Click();
    return true;
}
