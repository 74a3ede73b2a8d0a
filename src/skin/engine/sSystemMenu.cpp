// The skinned system menu of a provider's form: its items copied from the
// window's own system menu, the user submenu, the skin selection, the click
// handlers and the visibility and enabled rules.
#include "sSystemMenu.h"
#include "sSkinProviderFrame.h"
#include "ShortCuts.h"
#include "acProviderServices.h"
#include "sConst.h"
#include "sSkinManager.h"

namespace {

bool IsMDIChild(const TCustomForm* Form)
{
    return Form->GetFormStyle() == fsMDIChild;
}

// Border styles whose caption carries no minimise or maximise button. bsSizeToolWin counts here
// although such a window can be sized, so VisibleSize makes its own list instead of using this
// one.
bool WithoutButtons(TBorderStyle Style)
{
    return Style == bsNone || Style == bsDialog || Style == bsToolWindow || Style == bsSizeToolWin;
}

// The text of an item of a window menu, empty when it cannot be read.
String MenuText(HMENU Menu, UINT Item, UINT Flags)
{
    wchar_t buffer[256] = {};
    // Flags decides whether Item is a command id or a position. Text too long for the buffer comes
    // back cut, and a failed call returns 0 and so gives an empty string.
    const int n = GetMenuStringW(Menu, Item, buffer, 255, Flags);
    return n > 0 ? String(buffer, static_cast<size_t>(n)) : String();
}

// The caption before the first tab and the shortcut text after it.
void SplitItemText(const String& Text, String& Caption, String& ShortCutText)
{
    // "Close\tAlt+F4" gives "Close" and "Alt+F4". Without a tab, find returns npos, so substr
    // takes the whole text as the caption and the shortcut stays empty.
    const size_t tab = Text.find(L'\t');
    Caption = Text.substr(0, tab);
    ShortCutText = tab == String::npos ? String() : Text.substr(tab + 1);
}

// A deep copy of Source under Parent; unnamed sources stay unnamed, since
// copies named alike would clash.
void CopyMenuItem(TComponent* Owner, TMenuItem* Parent, TMenuItem* Source)
{
    auto* copy = New<TMenuItem>(Owner);
    copy->SetCaption(Source->GetCaption());
    copy->SetShortCut(Source->GetShortCut());
    copy->SetChecked(Source->GetChecked());
    copy->SetEnabled(Source->GetEnabled());
    copy->SetHelpContext(Source->GetHelpContext());
    copy->SetImageIndex(Source->GetImageIndex());
    copy->SetRadioItem(Source->GetRadioItem());
    copy->SetVisible(Source->GetVisible());
    // The copy shares the source's handler, so a click runs the user's own code, but with the copy
    // as Sender. Later changes to the source item do not reach the copy until the menu is
    // generated again.
    copy->OnClick = Source->OnClick;
    if (!Source->GetName().empty()) {
        try {
            copy->SetName(Source->GetName() + L"Copy");
        } catch (const Exception&) {
            // A name taken already: the copy stays unnamed.
        }
    }
    Parent->Add(copy);
    // Recursion carries the whole tree over. Owner stays the same at every depth while Parent
    // becomes the new copy, so names have to be unique across all levels.
    for (int i = 0; i < Source->Count(); ++i)
        CopyMenuItem(Owner, copy, Source->Items(i));
}

} // namespace

// Frees depth first. Each child is detached before its own call, and taking the last one each time
// means no index shifts. The item leaves its parent before it is freed, so the parent keeps no
// dangling entry.
void FreeMenuItemTree(TMenuItem* Item)
{
    if (!Item)
        return;
    while (Item->Count() > 0) {
        TMenuItem* child = Item->Items(Item->Count() - 1);
        Item->Delete(Item->Count() - 1);
        FreeMenuItemTree(child);
    }
    if (TMenuItem* parent = Item->GetParent())
        parent->Remove(Item);
    Item->Free();
}

String SkinNameToCaption(const String& Name)
{
    String caption;
    for (wchar_t c : Name) {
        caption += c;
        if (c == L'&')
            caption += L'&';
    }
    return caption;
}

// Reverses SkinNameToCaption: "R&&B" becomes "R&B". A single "&" is an accelerator mark and is
// dropped, so "R&B" gives "RB"; the index skips the second half of a pair so that it is not read
// again.
String CaptionToSkinName(const String& Caption)
{
    String name;
    for (size_t i = 0; i < Caption.size(); ++i) {
        if (Caption[i] == L'&' && i + 1 < Caption.size() && Caption[i + 1] == L'&') {
            name += L'&';
            ++i;
        } else if (Caption[i] != L'&')
            name += Caption[i];
    }
    return name;
}

// Creates the setting on the first call and returns the same object afterwards. The result is null
// without a provider, or when FSysSubMenu holds an object of another type.
TacSysSubMenu* SysSubMenuOf(TsSkinProvider* Provider)
{
    if (!Provider)
        return nullptr;
    if (!Provider->FSysSubMenu)
        Provider->FSysSubMenu = New<TacSysSubMenu>(Provider);
    return dynamic_cast<TacSysSubMenu*>(Provider->FSysSubMenu);
}

// The provider frees it itself (SystemMenu), so it is nobody's component.
TsSystemMenu::TsSystemMenu(TsSkinProvider* AOwner) : TsCustomSysMenu(nullptr), FOwner(AOwner)
{
    FForm = AOwner ? AOwner->Form : nullptr;
    SetName(L"acSysMenu" + std::to_wstring(GetTickCount()));
    // When the form has no window yet this builds nothing and ItemClose stays null, which makes
    // the next UpdateItems try again.
    Generate();
}

bool TsSystemMenu::Has(TBorderIcon Icon) const
{
    return FForm && FForm->GetBorderIcons().Contains(Icon);
}

bool TsSystemMenu::Minimized() const
{
    return FForm && FForm->HandleAllocated() && IsIconic(FForm->GetHandle());
}

HMENU TsSystemMenu::WindowMenu() const
{
    // FALSE asks for the window's current menu; TRUE would reset it to the system default and lose
    // items the program added. The handle is checked first so that asking for the menu does not
    // create the window.
    return FForm && FForm->HandleAllocated() ? GetSystemMenu(FForm->GetHandle(), FALSE) : nullptr;
}

bool TsSystemMenu::VisibleClose()
{
    if (!Has(biSystemMenu))
        return false;
    // GetMenuState returns -1 when the menu has no close command, so a program that deletes
    // SC_CLOSE also hides the item here. Without a window menu the border icon alone decides.
    if (HMENU menu = WindowMenu())
        return GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) != static_cast<UINT>(-1);
    return true;
}

bool TsSystemMenu::EnabledClose()
{
    if (HMENU menu = WindowMenu()) {
        const UINT state = GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND);
        return state != static_cast<UINT>(-1) && !(state & (MF_DISABLED | MF_GRAYED));
    }
    return Has(biSystemMenu);
}

// The minimised state is tested before the style, so a minimised form can show the button even
// when its border style would hide it. An MDI child shows it without biMaximize too; EnabledMax
// then greys it.
bool TsSystemMenu::VisibleMax()
{
    if (!Has(biSystemMenu))
        return false;
    // The main form minimised onto the task bar shows no caption strip.
    if (Minimized())
        return !Application || Application->GetMainForm() != FForm || !MainFormOnTaskBar();
    if (IsMDIChild(FForm))
        return true;
    return !WithoutButtons(FForm->GetBorderStyle()) && Has(biMaximize);
}

bool TsSystemMenu::VisibleMin()
{
    if (!Has(biSystemMenu))
        return false;
    if (Minimized() || IsMDIChild(FForm))
        return true;
    return !WithoutButtons(FForm->GetBorderStyle()) && Has(biMinimize);
}

bool TsSystemMenu::VisibleRestore()
{
    if (!Has(biSystemMenu))
        return false;
    return IsMDIChild(FForm) || !WithoutButtons(FForm->GetBorderStyle());
}

bool TsSystemMenu::VisibleSize()
{
    // A bsSingle form still lists the size item, which EnabledSize disables, while dialogs and
    // fixed tool windows lose it altogether.
    if (IsMDIChild(FForm))
        return true;
    const TBorderStyle style = FForm->GetBorderStyle();
    return style != bsNone && style != bsDialog && style != bsToolWindow;
}

bool TsSystemMenu::EnabledMax()
{
    const TBorderStyle style = FForm ? FForm->GetBorderStyle() : bsNone;
    return FForm && (IsMDIChild(FForm) || style == bsSingle || style == bsSizeable) && Has(biMaximize);
}

bool TsSystemMenu::EnabledMin()
{
    return Has(biMinimize);
}

bool TsSystemMenu::EnabledRestore()
{
    if (!FForm)
        return false;
    const TWindowState state = FForm->GetWindowState();
    // A minimised form can be restored whatever its icons. A maximised one needs biMaximize as
    // well, and a normal one has nothing to restore.
    return (Has(biMaximize) && state != wsNormal) || state == wsMinimized;
}

bool TsSystemMenu::EnabledMove()
{
    return FForm && FForm->GetWindowState() != wsMaximized;
}

bool TsSystemMenu::EnabledSize()
{
    return FForm && FForm->GetBorderStyle() != bsSingle && !Minimized();
}


// ---------------------------------------------------------------------------
TMenuItem* TsSystemMenu::AddItem(const String& Name, const String& Caption, Integer Command, TNotifyEvent Click)
{
    auto* item = New<TMenuItem>(this);
    if (!Name.empty())
        item->SetName(Name);
    item->SetCaption(Caption);
    // The tag carries the command id, which ExtClick reads back to know what to post to the form.
    item->SetTag(Command);
    item->OnClick = std::move(Click);
    GetItems()->Add(item);
    return item;
}

void TsSystemMenu::AddSeparator(const String& Name)
{
    auto* item = New<TMenuItem>(this);
    if (!Name.empty())
        item->SetName(Name);
    item->SetCaption(L"-");
    GetItems()->Add(item);
}

// Generate calls this once for each possible place, and only the call matching the configured
// Position adds anything. An empty caption or a missing popup menu means no submenu.
void TsSystemMenu::AddSubMenu(TacMenuItemPos Position)
{
    TacSysSubMenu* sub = SysSubMenuOf(FOwner);
    if (!sub || sub->Position != Position || sub->Caption.empty() || !sub->PopupMenu)
        return;
    // The separator goes on the side facing the other items: before the submenu at the bottom,
    // after it in the other two places.
    if (Position == ipBottom)
        AddSeparator(L"ac_BtmDiv");
    SubMenu = AddItem(L"ac_SubMenu", sub->Caption, 0, nullptr);
    TMenuItem* source = sub->PopupMenu->GetItems();
    for (int i = 0; i < source->Count(); ++i)
        CopyMenuItem(this, SubMenu, source->Items(i));
    // The copied image indexes refer to the user menu's image list, so this menu has to use the
    // same list.
    SetImages(sub->PopupMenu->GetImages());
    if (Position != ipBottom)
        AddSeparator(L"ac_TopDiv");
}

void TsSystemMenu::Generate()
{
    // Cleared before the items are freed, so the early return below leaves no pointer to a freed
    // item, and a null ItemClose marks the menu as not built.
    ItemRestore = ItemMove = ItemSize = ItemMinimize = ItemMaximize = ItemClose = SubMenu = nullptr;
    // The items are the menu's components: each goes with its sub-items, so
    // that their names are free for the new ones.
    while (GetItems()->Count() > 0)
        FreeMenuItemTree(GetItems()->Items(GetItems()->Count() - 1));
    ExtItemsCount = 0;
    HMENU menu = WindowMenu();
    if (!menu)
        return;
    AddSubMenu(ipTop);
    struct TStandard {
        const wchar_t* Name;
        UINT Command;
        const String* Default;
        void (TsSystemMenu::*Click)(TObject*);
        TMenuItem* TsSystemMenu::*Item;
    };
    // The row order is the order in the menu. Each row ties a command to its fallback text, its
    // click method and the field that will hold the item.
    const TStandard standard[] = {
        {L"acIR", SC_RESTORE, &SysCommandText(0), &TsSystemMenu::RestoreClick, &TsSystemMenu::ItemRestore},
        {L"acIM", SC_MOVE, &SysCommandText(1), &TsSystemMenu::MoveClick, &TsSystemMenu::ItemMove},
        {L"acIS", SC_SIZE, &SysCommandText(2), &TsSystemMenu::SizeClick, &TsSystemMenu::ItemSize},
        {L"acIN", SC_MINIMIZE, &SysCommandText(3), &TsSystemMenu::MinClick, &TsSystemMenu::ItemMinimize},
        {L"acIX", SC_MAXIMIZE, &SysCommandText(4), &TsSystemMenu::MaxClick, &TsSystemMenu::ItemMaximize},
    };
    for (const TStandard& row : standard) {
        String caption, shortCut;
        SplitItemText(MenuText(menu, row.Command, MF_BYCOMMAND), caption, shortCut);
        // The window's own wording comes first, then the SysCommandText entry, and the item's name
        // only if both are empty.
        if (caption.empty())
            caption = row.Default->empty() ? String(row.Name) : *row.Default;
        // The method pointer is copied because the lambda outlives this local table; a reference
        // to row would dangle by the time of a click.
        auto click = row.Click;
        this->*row.Item = AddItem(row.Name, caption, static_cast<Integer>(row.Command),
                                  [this, click](TObject* Sender) { (this->*click)(Sender); });
    }
    AddSeparator();
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        const UINT id = GetMenuItemID(menu, i);
        // Skips submenus (-1), separators (0) and the range of the system's SC_ commands, whose
        // standard entries are added separately. What remains are the commands the program put
        // into its window menu.
        if (id == static_cast<UINT>(-1) || id == 0 || (id >= 0xF000 && id <= 0xF1FF))
            continue;
        const String text = MenuText(menu, static_cast<UINT>(i), MF_BYPOSITION);
        if (text.empty())
            continue;
        String caption, shortCut;
        SplitItemText(text, caption, shortCut);
        TMenuItem* item = AddItem(String(), caption, static_cast<Integer>(id),
                                  [this](TObject* Sender) { ExtClick(Sender); });
        if (!shortCut.empty())
            item->SetShortCut(TextToShortCut(shortCut));
        ++ExtItemsCount;
    }
    if (ExtItemsCount > 0)
        AddSeparator();
    AddSubMenu(ipBeforeClose);
    String caption, shortCut;
    SplitItemText(MenuText(menu, SC_CLOSE, MF_BYCOMMAND), caption, shortCut);
    if (caption.empty())
        caption = SysCommandText(5).empty() ? String(L"Close") : SysCommandText(5);
    ItemClose = AddItem(L"acIC", caption, SC_CLOSE, [this](TObject* Sender) { CloseClick(Sender); });
    if (!shortCut.empty())
        ItemClose->SetShortCut(TextToShortCut(shortCut));
    ItemClose->SetEnabled(EnabledClose());
    AddSubMenu(ipBottom);
}

// Without Full only visibility and enabled state are refreshed, which is enough after a change of
// window state. A full update also drops the items of MakeSkinItems, since Generate empties the
// menu.
void TsSystemMenu::UpdateItems(bool Full)
{
    if (Full || !ItemClose)
        Generate();
    auto apply = [](TMenuItem* Item, bool Visible, bool Enabled) {
        // Generate leaves the item fields null when the form has no window, so each one is checked
        // here.
        if (!Item)
            return;
        Item->SetVisible(Visible);
        Item->SetEnabled(Enabled);
    };
    apply(ItemRestore, VisibleRestore(), EnabledRestore());
    apply(ItemMove, true, EnabledMove());
    apply(ItemSize, VisibleSize(), EnabledSize());
    apply(ItemMinimize, VisibleMin(), EnabledMin());
    apply(ItemMaximize, VisibleMax(), EnabledMax());
    apply(ItemClose, VisibleClose(), EnabledClose());
}

// Call this after Generate, which removes these items along with the rest. Without a manager or
// any skin names the menu stays as it is.
void TsSystemMenu::MakeSkinItems()
{
    TsSkinManager* manager = FOwner && FOwner->FCommonData ? FOwner->FCommonData->GetSkinManager() : nullptr;
    if (!manager)
        return;
    TOwned<TStringList> names(New<TStringList>());
    manager->GetSkinNames(names.get(), false, 2);
    if (names->Count() == 0)
        return;
    auto* skins = New<TMenuItem>(this);
    skins->SetName(L"SkinSelectItem");
    skins->SetCaption(StrAvailableStyles.empty() ? String(L"Available styles") : StrAvailableStyles);
    GetItems()->Insert(0, skins);
    auto* line = New<TMenuItem>(this);
    line->SetCaption(L"-");
    GetItems()->Insert(1, line);
    bool checked = false;
    for (int i = 0; i < names->Count(); ++i) {
        auto* item = New<TMenuItem>(this);
        item->SetName(L"SkinSelectItem" + std::to_wstring(i));
        item->SetCaption(SkinNameToCaption((*names)[i]));
        item->SetRadioItem(true);
        item->OnClick = [this](TObject* Sender) { SkinSelect(Sender); };
        // Compares the raw skin name, not the caption with its doubled "&". Only the first match
        // is checked, so a repeated name cannot mark two radio items.
        if (!checked && (*names)[i] == manager->GetSkinName()) {
            item->SetChecked(true);
            item->SetDefault(true);
            checked = true;
        }
        // Starts a new column at items 20, 40 and so on, so that a long list does not run off the
        // screen; item 0 needs no break.
        if (i > 0 && i % 20 == 0)
            item->SetBreak(mbBreak);
        skins->Add(item);
    }
}

// ---------------------------------------------------------------------------
void TsSystemMenu::SendCommand(WPARAM Command)
{
    if (FForm && FForm->HandleAllocated())
        SendMessageW(FForm->GetHandle(), WM_SYSCOMMAND, Command, 0);
}

void TsSystemMenu::RestoreClick(TObject*)
{
    SendCommand(SC_RESTORE);
    UpdateItems(false);
}

void TsSystemMenu::MoveClick(TObject*)
{
    SendCommand(SC_MOVE);
}

void TsSystemMenu::SizeClick(TObject*)
{
    SendCommand(SC_SIZE);
}

void TsSystemMenu::MinClick(TObject*)
{
    TsSkinProvider* owner = FOwner;
    if (owner)
        owner->SkipAnimation = true;
    // Whatever the form does while it minimises, the next animation runs.
    struct TClear {
        // The destructor resets the flag on every way out, an exception from the form's handlers
        // included. It works because the command is sent synchronously, so the minimising happens
        // while the flag is set.
        TsSkinProvider* Owner;
        ~TClear()
        {
            if (Owner)
                Owner->SkipAnimation = false;
        }
    } clear{owner};
    SendCommand(SC_MINIMIZE);
    UpdateItems(false);
}

void TsSystemMenu::MaxClick(TObject*)
{
    SendCommand(SC_MAXIMIZE);
    UpdateItems(false);
}

void TsSystemMenu::CloseClick(TObject*)
{
    SendCommand(SC_CLOSE);
}

void TsSystemMenu::ExtClick(TObject* Sender)
{
    // Posted, not sent, so the form handles the command after this click handler has returned.
    if (auto* item = dynamic_cast<TMenuItem*>(Sender); item && FForm && FForm->HandleAllocated())
        PostMessageW(FForm->GetHandle(), WM_SYSCOMMAND, static_cast<WPARAM>(item->GetTag()), 0);
}

void TsSystemMenu::SkinSelect(TObject* Sender)
{
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    TsSkinManager* manager = FOwner && FOwner->FCommonData ? FOwner->FCommonData->GetSkinManager() : nullptr;
    if (!item || !manager)
        return;
    String name = CaptionToSkinName(item->GetCaption());
    const String suffix = StrInternal.empty() ? String(L"(internal)") : StrInternal;
    // Keeps the name up to and including the suffix and cuts what follows: "Blue (internal) 2" is
    // selected as "Blue (internal)". A name without the suffix is used whole.
    if (const size_t at = name.find(suffix); at != String::npos)
        name.erase(at + suffix.size());
    manager->SetSkinName(name);
}
