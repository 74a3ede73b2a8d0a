// The skinned form's menus: whether it has a menu line and how many lines
// it wraps to, the class library made to rebuild the bar, the form's menu
// components handed to the skinned menus, and the system menu dropped from
// the caption (the skinned one, or the window's own while it tracks).
#include "sSkinProvider.h"
#include "OwnMessages.h"
#include "sMDISupport.h"
#include "sMenuHooks.h"
#include "sSkinManager.h"
#include "sSystemMenu.h"
#include "Frames.h"
#include "GdiHandles.h"
#include "MDIForms.h"
#include "ScopeExit.h"
#include "sConst.h"
#include "sWindowHelpers.h"
#include <algorithm>

// Puts the form's main menu into the skinned form image and drops the system menu from its
// caption. Calls into the skinned menus go through this table, whose entries may be empty and are
// tested before use. PrepareMenuLine hooks and rebuilds the bar until that has succeeded once; the
// items are then painted into the cached image, and a single item can be redrawn there and copied
// to the window. FLinesCount keeps the number of wrapped lines, and -1 means it must be measured
// again. Window messages come in through DispatchMenuMessage.
TacMenuHooks MenuHooks;

namespace {

// GetHandle of a VCL form creates the window if there is none, so HandleAllocated is asked first.
// Null stands for no form or no window yet.
HWND HandleOf(TCustomForm* Form)
{
    return Form && Form->HandleAllocated() ? Form->GetHandle() : nullptr;
}

bool InState(const TComponent* Component, TComponentStateItem Item)
{
    return Component && Component->ComponentState().Contains(Item);
}

// The class library's rebuild of a menu bar, which it keeps to itself.
struct TMenuRebuild : TMainMenu {
    using TMainMenu::MenuChanged;
};

// Set while UpdateMenu rebuilds a bar. One flag serves all providers, so a rebuild started from
// inside another is refused, even for a different form.
bool updatingMenu = false;

bool AnyVisibleTopItem(const TMainMenu* Menu)
{
    TMenuItem* items = Menu ? Menu->GetItems() : nullptr;
    if (!items)
        return false;
    for (int i = 0; i < items->Count(); ++i)
        if (items->Items(i)->GetVisible())
            return true;
    return false;
}

// Whether Item is a top item of Menu's bar: its own or a merged menu's.
bool IsBarItem(const TMenu* Menu, const TMenuItem* Item)
{
    // Items deeper in a submenu fail the test, because their parent is not the root of either
    // menu.
    const TMenuItem* parent = Item ? Item->GetParent() : nullptr;
    return parent && (parent == Menu->GetItems() || (Menu->GetMerged() && parent == Menu->GetMerged()->GetItems()));
}

// The top item of Menu (or of the menu merged into it) at a position of the
// window's bar, null for other entries (the system's icon and buttons of a
// maximised MDI child). Item data are only compared, never followed.
TMenuItem* TopItemAt(const TMenu* Menu, HMENU Bar, int Position)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_DATA;
    // TRUE makes the lookup go by position instead of command id. Entries with zero item data
    // cannot belong to a menu item and are dropped here.
    if (!GetMenuItemInfoW(Bar, static_cast<UINT>(Position), TRUE, &info) || !info.dwItemData)
        return nullptr;
    // The form's own items are searched before the merged ones. Menu itself must not be null,
    // while a missing merged menu is passed over by the test on m.
    for (const TMenu* m : {Menu, static_cast<const TMenu*>(Menu->GetMerged())}) {
        TMenuItem* root = m ? m->GetItems() : nullptr;
        for (int i = 0; root && i < root->Count(); ++i)
            if (reinterpret_cast<ULONG_PTR>(root->Items(i)) == info.dwItemData)
                return root->Items(i);
    }
    return nullptr;
}

// Item must not be null, since an entry without item data would compare equal to it. An invalid
// Bar gives a count of -1, so the loop does not run and the answer is -1.
int BarPositionOf(HMENU Bar, const TMenuItem* Item)
{
    for (int i = 0; i < GetMenuItemCount(Bar); ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_DATA;
        if (GetMenuItemInfoW(Bar, static_cast<UINT>(i), TRUE, &info) &&
            info.dwItemData == reinterpret_cast<ULONG_PTR>(Item))
            return i;
    }
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------
bool TsSkinProvider::MenuPresent()
{
    if (!Form || Form->GetBorderStyle() == bsDialog || Form->GetFormStyle() == fsMDIChild)
        return false;
    TMainMenu* menu = Form->GetMenu();
    // A menu with AutoMerge set is shown in another form's bar, so this form has no line of its
    // own.
    if (!menu || menu->GetAutoMerge())
        return false;
    if (AnyVisibleTopItem(menu))
        return true;
    // An MDI parent's line also shows its active child's items.
    if (Form->GetFormStyle() == fsMDIForm)
        if (TCustomForm* child = ActiveMDIChild(Form))
            return AnyVisibleTopItem(child->GetMenu());
    return false;
}

int TsSkinProvider::GetLinesCount()
{
    // The kept value is used until UpdateMenu, RepaintMenu or a CM_MENUCHANGED message sets it
    // back to -1. The early returns of 0 below are not stored, so a form that has no window yet or
    // is minimised is measured afresh later.
    if (FLinesCount != -1)
        return FLinesCount;
    HWND wnd = HandleOf(Form);
    TMainMenu* menu = Form ? Form->GetMenu() : nullptr;
    if (!wnd || !menu || IsIconic(wnd))
        return 0;
    RECT item{};
    if (!GetMenuItemRect(wnd, GetMenu(wnd), 0, &item))
        return 0;
    // A horizontal scroll bar lies between the client and the bottom border,
    // whoever paints it.
    const int scrollBar = GetWindowLongW(wnd, GWL_STYLE) & WS_HSCROLL ? GetSystemMetrics(SM_CYHSCROLL) : 0;
    // The screen position where the menu area ends, found by going up from the form's bottom edge.
    // With top 100, height 400, client height 320, a border of 8 and no scroll bar or inner
    // border, it is 100 + 400 - 320 - 8 = 172.
    const int limit = Form->GetTop() + Form->GetHeight() - Form->GetClientHeight() - BorderHeight(false) -
                      scrollBar - 2 * Form->GetBorderWidth();
    // The height of one wrapped line; the lower bound of 1 keeps the division below from dividing
    // by zero.
    const int step = std::max(1, GetSystemMetrics(SM_CYMENU) - 2);
    // Only the first item's rectangle is measured, and the lines below it follow from the space
    // left. With limit 172, a first item ending at 152 and a step of 18, 20 / 18 + 1 gives 2
    // lines.
    FLinesCount = item.bottom >= limit ? 1 : (limit - item.bottom) / step + 1;
    return FLinesCount;
}

// Makes the class library rebuild the bar and tells whether it did. TMenuRebuild only lends access
// to MenuChanged through a member pointer; the menu object is not cast. False means there was
// nothing to rebuild or a rebuild was already running, and PrepareMenuLine relies on this to try
// again.
bool TsSkinProvider::UpdateMenu()
{
    if (updatingMenu)
        return false;
    TMainMenu* menu = Form ? Form->GetMenu() : nullptr;
    if (!menu || !menu->GetItems() || menu->GetItems()->Count() == 0)
        return false;
    updatingMenu = true;
    // The destructor drops the flag on every way out, exceptions included; a flag left set would
    // block all later rebuilds.
    struct TClear {
        ~TClear() { updatingMenu = false; }
    } clear;
    if (FCommonData)
        FCommonData->BeginUpdate();
    // The rebuilt bar is laid out again by the system: its lines change.
    FLinesCount = -1;
    (menu->*&TMenuRebuild::MenuChanged)();
    if (FCommonData)
        FCommonData->EndUpdate(false);
    return true;
}

void TsSkinProvider::PrepareMenuLine()
{
    if (MenusInitialized || !NonClientSkinned())
        return;
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    if (TMainMenu* menu = Form ? Form->GetMenu() : nullptr; menu && MenuHooks.InitMenuLine)
        MenuHooks.InitMenuLine(manager, menu, true);
    // If UpdateMenu refuses, for instance because the menu has no items yet, the flag stays false
    // and the next paint prepares the line again.
    MenusInitialized = UpdateMenu();
}

void TsSkinProvider::InitMenuItems(bool A)
{
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    // Only the default manager hooks a form's menus, and not while it is being designed.
    if (!Form || !manager || InState(manager, csDesigning) || !manager->IsDefault())
        return;
    // With A false both the line and the popups are passed on as off, so the same walk also takes
    // the hooks away.
    const bool popups = A && manager->GetSkinnedPopups();
    struct TWalker {
        TsSkinProvider* Provider;
        TsSkinManager* Manager;
        bool A, Popups;
        void Walk(TComponent* Owner)
        {
            // Goes through owned components, not the menu tree, so popup menus and loose items are
            // found as well.
            for (int i = 0; i < Owner->ComponentCount(); ++i) {
                TComponent* c = Owner->Components(i);
                if (auto* main = dynamic_cast<TMainMenu*>(c)) {
                    if (MenuHooks.InitMenuLine)
                        MenuHooks.InitMenuLine(Manager, main, A && Provider->NonClientSkinned());
                    if (MenuHooks.HookItem)
                        for (int j = 0; j < main->GetItems()->Count(); ++j)
                            MenuHooks.HookItem(Manager, main->GetItems()->Items(j), Popups);
                } else if (auto* popup = dynamic_cast<TPopupMenu*>(c)) {
                    if (HookPopupMenuProc)
                        HookPopupMenuProc(Manager, popup, Popups);
                } else if (auto* item = dynamic_cast<TMenuItem*>(c)) {
                    // Items of a main menu are not hooked here, as the main menu's own branch
                    // passes its top items on. Only the components they own are walked.
                    if (dynamic_cast<TMainMenu*>(item->GetParentMenu()))
                        Walk(item);
                    else if (MenuHooks.HookItem)
                        MenuHooks.HookItem(Manager, item, Popups);
                } else if (dynamic_cast<TCustomFrame*>(c))
                    Walk(c);
            }
        }
    } walker{this, manager, A, popups};
    walker.Walk(Form);
}

void TsSkinProvider::RepaintMenu()
{
    if (FCommonData)
        FCommonData->BGChanged = true;
    MenuChanged = true;
    FLinesCount = -1;
    // The message is sent, not posted, so the marks above must be set before it. A region value of
    // 1 asks for the whole frame.
    if (HWND wnd = HandleOf(Form))
        SendMessageW(wnd, WM_NCPAINT, 1, 0);
}

int TsSkinProvider::SmallCloseGlyphWidth()
{
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    const Integer index = manager ? manager->ConstData.TitleGlyphs[tgSmallClose] : -1;
    // Without a manager or a valid glyph image the button counts as 16 pixels wide.
    return manager && manager->IsValidImgIndex(index) ? manager->ma[index].Width : 16;
}

int TsSkinProvider::SmallCloseGlyphHeight()
{
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    const Integer index = manager ? manager->ConstData.TitleGlyphs[tgSmallClose] : -1;
    return manager && manager->IsValidImgIndex(index) ? manager->ma[index].Height : 16;
}

TPoint TsSkinProvider::MenuLineImageOffset()
{
    HWND wnd = HandleOf(Form);
    if (!wnd || !BorderForm || !FCommonData)
        return TPoint(0, 0);
    // As the band is copied from the image to the window (PaintNonClientFromCache).
    const TRect S = ShadowSize();
    const int a = GetWndBorderWidth(wnd, BorderForm, false);
    // The band's top in window coordinates. With FSysExHeight set, CaptionHeight(false) comes back
    // 4 larger, and the 4 is taken off again here, so y is the system caption height plus the
    // border in both cases.
    int y = CaptionHeight(false) + a - (FSysExHeight ? 4 : 0);
    int h = MenuHeight() * MenuLines() + (MenuHeight() > 0 ? 1 : 0) + Form->GetBorderWidth();
    TsSkinManager* manager = FCommonData->GetSkinManager();
    // In this mode h grows by 2 and y falls by 1, which moves the resulting vertical offset by -1.
    // ApplyFormRegion shifts its top edge by one under the same condition, and the two have to
    // agree.
    if (manager && manager->SysFontScale > 0 && manager->Options.GetScaleMode() == smOldMode) {
        h += 2;
        --y;
    }
    // Added to a window position, this gives the image position. With OffsetY 58, h 20 and y 26
    // the vertical part is 12, so a band at window row 26 lies at image row 38. RedrawMenuLineItem
    // subtracts it to go the other way.
    return TPoint(GetWndBorderWidth(wnd, BorderForm, true) + S.left - a, OffsetY() - h - y);
}

// Top left of the menu line in the image, reached by going back from the client origin. With a
// border form this undoes the sum in OffsetY and leaves caption height plus top shadow. Form must
// not be null.
TPoint TsSkinProvider::MenuLineOrigin()
{
    const int lines = std::max(1, MenuLines());
    return TPoint(OffsetX() - Form->GetBorderWidth(), OffsetY() - lines * MenuHeight() - Form->GetBorderWidth() - 1);
}

void TsSkinProvider::PaintMenuLineItems()
{
    TMainMenu* menu = Form ? Form->GetMenu() : nullptr;
    HWND wnd = HandleOf(Form);
    TBitmap* cache = FCommonData ? FCommonData->FCacheBmp : nullptr;
    if (!menu || !cache || !wnd || !menu->GetItems())
        return;
    PrepareMenuLine();
    TsSkinManager* manager = FCommonData->GetSkinManager();
    // An item the skinned menus do not draw yet: the line is hooked again
    // (before the bar is read: hooking may rebuild it).
    for (TMenu* m : {static_cast<TMenu*>(menu), menu->GetMerged()}) {
        TMenuItem* root = m ? m->GetItems() : nullptr;
        for (int i = 0; root && i < root->Count(); ++i) {
            TMenuItem* item = root->Items(i);
            if (item->GetVisible() && (!item->OnAdvancedDrawItem || !item->OnMeasureItem)) {
                // One call covers the whole menu, so the search stops at the first item without
                // handlers.
                if (auto* line = dynamic_cast<TMainMenu*>(m); line && MenuHooks.InitMenuLine)
                    MenuHooks.InitMenuLine(manager, line, true);
                break;
            }
        }
    }
    HMENU bar = GetMenu(wnd);
    if (!bar)
        return;
    if (MenuHooks.SetMenuProvider)
        MenuHooks.SetMenuProvider(manager, this);
    // The provider is current only while the items draw; the scope exit clears it even if a draw
    // handler throws.
    const TScopeExit done([manager] {
        if (MenuHooks.SetMenuProvider)
            MenuHooks.SetMenuProvider(manager, nullptr);
    });
    RECT wr{};
    GetWindowRect(wnd, &wr);
    const TPoint offset = MenuLineImageOffset();
    for (int pos = 0; pos < GetMenuItemCount(bar); ++pos) {
        TMenuItem* item = TopItemAt(menu, bar, pos);
        RECT r{};
        if (!item || !item->GetVisible() || !item->OnAdvancedDrawItem ||
            !GetMenuItemRect(wnd, bar, static_cast<UINT>(pos), &r))
            continue;
        // GetMenuItemRect answers in screen coordinates. Taking off the window's corner and adding
        // the offset gives image coordinates: an item at screen x 120 in a window at 100 with
        // offset 14 is drawn at 34.
        const TRect place(r.left - wr.left + offset.x, r.top - wr.top + offset.y, r.right - wr.left + offset.x,
                          r.bottom - wr.top + offset.y);
        item->OnAdvancedDrawItem(item, cache->GetCanvas(), place, odNoAccel | 0x400);
    }
}

// Rect is in image coordinates, as PaintMenuLineItems hands them to the draw handler. The item is
// drawn into the cached image first and copied from there, so image and window stay alike.
void TsSkinProvider::RedrawMenuLineItem(TMenuItem* Item, const TRect& Rect, UINT State)
{
    HWND wnd = HandleOf(Form);
    TMainMenu* menu = Form ? Form->GetMenu() : nullptr;
    TBitmap* cache = FCommonData ? FCommonData->FCacheBmp : nullptr;
    HMENU bar = wnd ? GetMenu(wnd) : nullptr;
    if (!Item || !menu || !cache || !bar || !MenuPresent() || Rect.IsEmpty())
        return;
    // Only an item of the window's own bar.
    if (!IsBarItem(menu, Item) || BarPositionOf(bar, Item) < 0 || !Item->OnAdvancedDrawItem)
        return;
    Item->OnAdvancedDrawItem(Item, cache->GetCanvas(), Rect, State);
    const TPoint offset = MenuLineImageOffset();
    const TWindowDC dc(wnd, true);
    const int saved = SaveDC(dc.Get());
    BitBlt(dc.Get(), Rect.left - offset.x, Rect.top - offset.y, Rect.Width(), Rect.Height(),
           cache->GetCanvas()->GetHandle(), Rect.left, Rect.top, SRCCOPY);
    RestoreDC(dc.Get(), saved);
}

// ---------------------------------------------------------------------------
void TsSkinProvider::DropSysMenu(int X, int Y)
{
    if (!SystemMenu)
        PrepareForm();
    auto* sysMenu = dynamic_cast<TsSystemMenu*>(SystemMenu);
    HWND wnd = HandleOf(Form);
    if (!sysMenu || !wnd)
        return;
    // The menu drops only for the active form.
    if (!Screen || Screen->ActiveForm() != Form)
        return;
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    if (manager && manager->GetSkinnedPopups()) {
        TacSysSubMenu* sub = dynamic_cast<TacSysSubMenu*>(FSysSubMenu);
        sysMenu->UpdateItems(sysMenu->ExtItemsCount > 0 || (sub && sub->PopupMenu));
        TMenuItem* items = sysMenu->GetItems();
        if (FMakeSkinMenu && items->Count() > 0) {
            // The skin items are made anew each time, so those left from the last drop are removed
            // first or they would pile up.
            if (items->Items(0)->GetName() == L"SkinSelectItem") {
                // The skin item and the separator made after it both go.
                FreeMenuItemTree(items->Items(0));
                if (items->Count() > 0 && items->Items(0)->IsLine())
                    FreeMenuItemTree(items->Items(0));
            }
            sysMenu->MakeSkinItems();
        }
        if (HookPopupMenuProc)
            HookPopupMenuProc(manager, sysMenu, true);
        // The menu is tied to this window only for the length of the Popup call.
        sysMenu->SetWindowHandle(wnd);
        sysMenu->Popup(X, Y);
        sysMenu->SetWindowHandle(nullptr);
        return;
    }
    // FALSE returns the window's own copy of the system menu, so changing its items affects no
    // other window.
    HMENU menu = GetSystemMenu(wnd, FALSE);
    if (!menu)
        return;
    // The items are set while the form does not paint, so nothing flickers.
    const LONG style = GetWindowLongW(wnd, GWL_STYLE);
    SetWindowLongW(wnd, GWL_STYLE, style & ~WS_VISIBLE);
    auto enable = [menu](UINT Command, bool Enabled) {
        EnableMenuItem(menu, Command, MF_BYCOMMAND | (Enabled ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
    };
    enable(SC_RESTORE, sysMenu->VisibleRestore() && sysMenu->EnabledRestore());
    enable(SC_MINIMIZE, sysMenu->VisibleMin() && sysMenu->EnabledMin());
    enable(SC_MAXIMIZE, sysMenu->VisibleMax() && sysMenu->EnabledMax());
    enable(SC_CLOSE, sysMenu->VisibleClose() && sysMenu->EnabledClose());
    enable(SC_MOVE, sysMenu->EnabledMove() && !IsIconic(wnd));
    enable(SC_SIZE, sysMenu->VisibleSize() && sysMenu->EnabledSize() && Form->GetWindowState() == wsNormal);
    // The style is read again and only the saved visible bit is added. Other bits changed
    // meanwhile survive, and a form that was hidden stays hidden.
    SetWindowLongW(wnd, GWL_STYLE, GetWindowLongW(wnd, GWL_STYLE) | (style & WS_VISIBLE));
    UINT command = 0;
    {
        const TForeignPostWatch watch;
        // TPM_RETURNCMD hands back the chosen command instead of sending it; 0 means nothing was
        // chosen. The inner block ends the watch before the command is posted.
        command = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, X, Y, 0, wnd, nullptr));
    }
    if (command)
        PostMessageW(wnd, WM_SYSCOMMAND, command, 0);
}

// ---------------------------------------------------------------------------
bool TsSkinProvider::DispatchMenuMessage(TMessage& Message)
{
    // MDI handling gets the first look at each message. False tells the caller that the message is
    // still to be processed.
    if (DispatchMDIMessage(this, Message))
        return true;
    switch (Message.Msg) {
    case WM_INITMENUPOPUP:
        HandleWMInitMenuPopup(Message);
        return true;
    case CM_MENUCHANGED:
        HandleCMMenuChanged(Message);
        return true;
    case WM_SYSCOLORCHANGE:
        // The earlier window procedure takes in the new colours before the bar is rebuilt.
        CallOldProc(Message);
        UpdateMenu();
        return true;
    default:
        return false;
    }
}

void TsSkinProvider::HandleWMInitMenuPopup(TMessage& Message)
{
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    // Without skinned popups the form's own popup handlers still run.
    if (!manager || !manager->GetSkinnedPopups()) {
        CallOldProc(Message);
        return;
    }
    // A nonzero high word marks the window menu, where sizing is greyed; for other popups the
    // measuring starts over.
    if (HIWORD(Message.LParam) != 0)
        EnableMenuItem(reinterpret_cast<HMENU>(Message.WParam), SC_SIZE, MF_BYCOMMAND | MF_GRAYED);
    else if (MenuHooks.ResetMeasuring)
        MenuHooks.ResetMeasuring();
    // A popup filled here as the MDI window list is finished, so the earlier procedure is not
    // called for it.
    if (FillWindowMenu(this, reinterpret_cast<HMENU>(Message.WParam))) {
        Message.Result = 0;
        return;
    }
    CallOldProc(Message);
}

void TsSkinProvider::HandleCMMenuChanged(TMessage& Message)
{
    // The marks are set only for a visible form that is neither being created nor animating.
    // Nothing is painted here, and the message is passed on in either case.
    if (Form && !Form->ControlState.Contains(csCreating) && Form->GetVisible() && !fAnimating && FCommonData &&
        !(FCommonData->CtrlSkinState & 0x800)) {
        FLinesCount = -1;
        MenuChanged = true;
        FCommonData->BGChanged = true;
    }
    CallOldProc(Message);
}
