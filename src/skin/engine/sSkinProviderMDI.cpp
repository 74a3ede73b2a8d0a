// MDI support of the skin provider: the MDI parent's provider and its MDI
// support object, the messages of MDI children that reach the parent's menu
// line, the window list of the parent's window menu, and the small
// "acMDIIcons" window that keeps a maximised child's buttons visible while
// the system paints its own menu bar during a menu loop.
#include "sSkinProvider.h"
#include "MDIForms.h"
#include "ScopeExit.h"
#include "sBorderWindow.h"
#include "sConst.h"
#include "sMDISupport.h"
#include "sMenuHooks.h"
#include "sSkinManager.h"
#include "sSystemMenu.h"
#include <utility>

// While this is null, HookMDI still records the MDI provider but creates no support object.
TacMDISupportMaker MDISupportMaker = nullptr;
// Called with the main form's window when a child is created before the parent has a live
// provider.
TacAttachFormProviderProc AttachFormProviderProc = nullptr;
// Set while a new child is created beside a maximised active one, and cleared once a child has
// been activated. In between, HandleMDIChildSysCommand swallows SC_RESTORE.
bool ChildMaximizedOnCreate = false;
// Owned by Application, created when the capture changes and freed when the menu loop ends; null
// in between.
TForm* MDIIconsForm = nullptr;

namespace {

HWND HandleOf(TCustomForm* Form)
{
    return Form && Form->HandleAllocated() ? Form->GetHandle() : nullptr;
}

bool Destroying(const TComponent* Component)
{
    return Component && Component->ComponentState().Contains(csDestroying);
}

// False for a form without a window, whatever window state it has been given.
bool IsMaximized(TCustomForm* Form)
{
    HWND wnd = HandleOf(Form);
    return wnd && IsZoomed(wnd);
}

bool IsMDIChild(TCustomForm* Form)
{
    return Form && Form->GetFormStyle() == fsMDIChild;
}

// The MDI parent's provider while it and its form live, else null.
TsSkinProvider* LiveMDIProvider()
{
    // The form is checked as well as the provider: each can be in destruction while the other
    // still looks usable.
    TsSkinProvider* p = MDISkinProvider;
    return p && !Destroying(p) && p->Form && !Destroying(p->Form) ? p : nullptr;
}

constexpr int MDIIconsWidth = 60;
// Marks the menu items of the window list and shares the tag with the child's index: child 3 gets
// 0x203, and masking the bit out gives 3 again. This holds for indexes below 0x200.
constexpr intptr_t WindowListTag = 0x200;

void HandleWMCreate(TsSkinProvider* P, TMessage& Message)
{
    if (IsMDIChild(P->Form)) {
        TsSkinProvider* parent = LiveMDIProvider();
        TCustomForm* mainForm = Application ? Application->GetMainForm() : nullptr;
        if (!parent && AttachFormProviderProc && mainForm && mainForm->HandleAllocated())
            AttachFormProviderProc(mainForm->GetHandle());
        // Looked up before the message is passed on, so that it is the previously active child
        // whose state is recorded, not the one being created.
        TCustomForm* active = parent ? ActiveMDIChild(parent->Form) : nullptr;
        ChildMaximizedOnCreate = active && active != P->Form && IsMaximized(active);
        P->CallOldProc(Message);
        return;
    }
    P->CallOldProc(Message);
}

// The old procedure runs first, because what follows asks which child is active now.
void HandleWMChildActivate(TsSkinProvider* P, TMessage& Message)
{
    P->CallOldProc(Message);
    // The new child is in place: restores of children are theirs again.
    ChildMaximizedOnCreate = false;
    P->UpdateMenu();
    TsSkinProvider* parent = LiveMDIProvider();
    TCustomForm* active = parent ? ActiveMDIChild(parent->Form) : nullptr;
    // A maximised child shows its icon in the parent's menu, so that item is refreshed; otherwise
    // the child has its own caption and its system menu style is updated.
    if (active && IsMaximized(active)) {
        if (auto* support = dynamic_cast<TacMDISupport*>(parent->MDIForm))
            support->UpdateMDIIconItem();
    } else
        P->UpdateSysMenuStyle(true);
}

void HandleWMMDIActivate(TsSkinProvider* P, TMessage& Message)
{
    P->CallOldProc(Message);
    // Checked after the old procedure, which may have begun to destroy the child.
    if (!IsMDIChild(P->Form) || Destroying(P->Form))
        return;
    TsSkinProvider* parent = LiveMDIProvider();
    if (!parent)
        return;
    HWND parentWnd = HandleOf(parent->Form);
    if (parent->FCommonData)
        parent->FCommonData->BGChanged = true;
    // For a maximised parent this block is skipped, as RefreshMDIParentFrame below resets the menu
    // line for a skinned frame.
    if (!(parentWnd && IsZoomed(parentWnd))) {
        // The menu line of the parent shows the new child's state.
        parent->MenusInitialized = false;
        parent->MenuChanged = true;
        parent->FLinesCount = -1;
    }
    // A region parameter of 1 asks for the whole frame to be painted.
    if (parentWnd)
        SendMessageW(parentWnd, WM_NCPAINT, 1, 0);
    if (parentWnd && IsZoomed(parentWnd))
        RefreshMDIParentFrame(true);
    ActiveChildProvider = P;
}

void MdiIcoFormPaint(TsSkinProvider* P, TObject* Sender)
{
    auto* icons = dynamic_cast<TForm*>(Sender);
    TBitmap* cache = P->FCommonData ? P->FCommonData->FCacheBmp : nullptr;
    HWND wnd = HandleOf(P->Form);
    if (!icons || !cache || !wnd || !icons->HandleAllocated())
        return;
    // The part of the form image under the window: the window lies over the
    // right end of the menu band, which the image holds at the band's offset.
    RECT iconsRect{}, formRect{};
    GetWindowRect(icons->GetHandle(), &iconsRect);
    GetWindowRect(wnd, &formRect);
    const TPoint offset = P->MenuLineImageOffset();
    // The source is the window's place inside the form, shifted by the image offset: with the
    // window at 740, the form at 100 and an offset of 8, copying starts at 648. Width and height
    // match those the window was created with.
    BitBlt(icons->GetCanvas()->GetHandle(), 0, 0, MDIIconsWidth, GetSystemMetrics(SM_CYMENU) + 3,
           cache->GetCanvas()->GetHandle(), iconsRect.left - formRect.left + offset.x,
           iconsRect.top - formRect.top + offset.y, SRCCOPY);
}

// Puts the icons window up at the first capture change while a maximised child is active.
// WM_EXITMENULOOP takes it down again.
void HandleWMCaptureChanged(TsSkinProvider* P, TMessage& Message)
{
    HWND wnd = HandleOf(P->Form);
    TCustomForm* active = P->Form && P->Form->GetFormStyle() == fsMDIForm ? ActiveMDIChild(P->Form) : nullptr;
    // InMenu lets this through once per menu loop; later capture changes find it set and go
    // straight to the old procedure.
    if (wnd && !P->InMenu && active && IsMaximized(active)) {
        P->InMenu = true;
        if (!MDIIconsForm) {
            auto* icons = New<TForm>(Application);
            MDIIconsForm = icons;
            icons->SetBorderStyle(bsNone);
            // Keeps this helper form itself from being skinned.
            icons->SetTag(NoSkinTag);
            icons->SetName(L"acMDIIcons");
            // The handler keeps the bare provider pointer, so the provider must outlive this
            // window.
            icons->OnPaint = [P](TObject* Sender) { MdiIcoFormPaint(P, Sender); };
            HWND iw = icons->GetHandle();
            // A drop shadow would show beside the menu bar.
            SetClassLongPtrW(iw, GCL_STYLE, GetClassLongPtrW(iw, GCL_STYLE) & ~static_cast<LONG_PTR>(CS_DROPSHADOW));
            SetWindowTextW(iw, L"acMDIIcons");
            RECT r{};
            GetWindowRect(wnd, &r);
            const int border = GetWndBorderWidth(wnd, P->BorderForm, false);
            // Right-aligned inside the frame: a form ending at 900 with a border of 8 puts the
            // window at 832. It is shown without activation, so the focus stays where it is during
            // the menu loop.
            SetWindowPos(iw, HWND_TOPMOST, r.right - border - MDIIconsWidth,
                         P->Form->GetTop() + border + GetSystemMetrics(SM_CYCAPTION), MDIIconsWidth,
                         GetSystemMetrics(SM_CYMENU) + 3, SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOREDRAW);
        }
    }
    P->CallOldProc(Message);
}

void MDIWindowItemClick(TsSkinProvider* P, TObject* Sender)
{
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item || !P->Form)
        return;
    // The tag holds the index from when the menu was filled. Children may have gone since, hence
    // the range check here and the null check below.
    const int index = static_cast<int>(item->GetTag() & ~WindowListTag);
    if (index >= MDIChildCount(P->Form))
        return;
    if (TCustomForm* child = MDIChildren(P->Form, index); child && child->HandleAllocated())
        SendMessageW(MDIClientHandle(P->Form), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->GetHandle()), 0);
}

} // namespace

// ---------------------------------------------------------------------------
void TsSkinProvider::HookMDI(bool Active)
{
    auto* support = dynamic_cast<TacMDISupport*>(MDIForm);
    if (!Active) {
        FreeAndNil(MDIForm);
        return;
    }
    // The client lost its handler (it was re-created, or the skin went).
    if (support && !support->ClientHandled()) {
        FreeAndNil(MDIForm);
        support = nullptr;
    }
    if (support)
        return;
    MDISkinProvider = this;
    if (!MDISupportMaker)
        return;
    support = MDISupportMaker(this);
    MDIForm = support;
    // Connected only after MDIForm is set, so that code run by connecting already finds the
    // support object.
    if (support)
        support->ConnectToClient();
}

// The shared condition for painting, hit testing and measuring the child's buttons: the parent has
// a menu, and its active child is maximised with a system menu.
bool TsSkinProvider::MDIChildButtonsInMenu()
{
    if (!ActiveChildProvider || !Form || Form->GetFormStyle() != fsMDIForm || !Form->GetMenu())
        return false;
    TCustomForm* child = ActiveMDIChild(Form);
    return child && IsMaximized(child) && child->GetBorderIcons().Contains(biSystemMenu);
}

// True means the message is finished, including the call of the old procedure, so the caller must
// not pass it on again. False leaves it untouched.
bool DispatchMDIMessage(TsSkinProvider* P, TMessage& Message)
{
    switch (Message.Msg) {
    case WM_CREATE:
        HandleWMCreate(P, Message);
        return true;
    case WM_CHILDACTIVATE:
        HandleWMChildActivate(P, Message);
        return true;
    case WM_MDIACTIVATE:
    case WM_MDIDESTROY:
        HandleWMMDIActivate(P, Message);
        return true;
    case WM_CAPTURECHANGED:
        HandleWMCaptureChanged(P, Message);
        return true;
    case WM_EXITMENULOOP:
        // Cleared together with the icons window, so that the next menu loop builds a new one at
        // the form's position of that time.
        P->InMenu = false;
        FreeAndNil(MDIIconsForm);
        P->CallOldProc(Message);
        return true;
    case WM_MEASUREITEM:
        // The item is prepared before the old procedure measures it. An identifier that the form's
        // menu does not know is passed on as it is.
        if (P->MDIChildButtonsInMenu() && P->NonClientSkinned() && Message.LParam) {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
            if (mis->CtlType == ODT_MENU && MenuHooks.InitItem && P->Form->GetMenu())
                if (TMenuItem* item = P->Form->GetMenu()->FindItem(mis->itemID))
                    MenuHooks.InitItem(P->FCommonData->GetSkinManager(), item, true);
        }
        P->CallOldProc(Message);
        return true;
    default:
        return false;
    }
}

// True only when Popup is the window menu and the list was filled in. Old entries are removed in
// any case, so a call for another menu still cleans up.
bool FillWindowMenu(TsSkinProvider* P, HMENU Popup)
{
    TCustomForm* form = P->Form;
    TMenuItem* windowMenu = WindowMenuOf(form);
    if (!windowMenu)
        return false;
    // Compared before the deletions below, while the handle is still the one the caller means.
    const bool opening = windowMenu->GetHandle() == Popup;
    // The entries of the last opening go (and are freed) whichever menu opens now.
    for (int i = windowMenu->Count() - 1; i >= 0; --i) {
        TMenuItem* item = windowMenu->Items(i);
        if (item->GetTag() & WindowListTag) {
            windowMenu->Delete(i);
            item->Free();
        }
    }
    if (MDIChildCount(form) == 0 || !opening)
        return false;
    // Read again, as deleting items may have given the menu another handle.
    Popup = windowMenu->GetHandle();
    // The system's own window list is taken out of the popup.
    for (int i = GetMenuItemCount(Popup) - 1; i >= 0; --i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_ID;
        GetMenuItemInfoW(Popup, static_cast<UINT>(i), TRUE, &info);
        // Commands known to the form's own menu items stay; only entries the system added are
        // candidates for removal.
        if (TMenu::FindItemForCommand(info.wID))
            continue;
        wchar_t text[2] = {};
        // Only whether there is text matters, so room for one character is enough. Separators have
        // no text and are recognised by their type and missing item data.
        if (GetMenuStringW(Popup, static_cast<UINT>(i), text, 2, MF_BYPOSITION) > 0 ||
            ((info.fType & MFT_SEPARATOR) && info.dwItemData == 0))
            RemoveMenu(Popup, static_cast<UINT>(i), MF_BYPOSITION);
    }
    TCustomForm* active = ActiveMDIChild(form);
    // No second line is added when the menu already ends in one. An added line carries the list
    // tag, so the next opening removes it too.
    if (windowMenu->Count() == 0 || windowMenu->Items(windowMenu->Count() - 1)->GetCaption() != L"-") {
        auto* line = New<TMenuItem>(P);
        line->SetCaption(L"-");
        line->SetTag(WindowListTag);
        windowMenu->Add(line);
    }
    // The index counts hidden children as well, although they get no entry, so that the tag still
    // fits MDIChildren when the item is clicked.
    for (int i = 0; i < MDIChildCount(form); ++i) {
        TCustomForm* child = MDIChildren(form, i);
        if (!child || !child->GetVisible())
            continue;
        auto* item = New<TMenuItem>(P);
        item->SetCaption(child->GetCaption());
        item->SetTag(i | WindowListTag);
        item->SetChecked(child == active);
        item->OnClick = [P](TObject* Sender) { MDIWindowItemClick(P, Sender); };
        windowMenu->Add(item);
    }
    return true;
}

// ---------------------------------------------------------------------------
void PaintMDIChildButtons(TsSkinProvider* P)
{
    TsCaptionButton* buttons[] = {&P->MDIClose, &P->MDIMax, &P->MDIMin};
    // Emptied before the early return, so that MDIChildButtonAt finds no button where none has
    // been painted.
    for (TsCaptionButton* b : buttons)
        b->cpRect = TRect();
    TBitmap* cache = P->FCommonData ? P->FCommonData->FCacheBmp : nullptr;
    HWND wnd = HandleOf(P->Form);
    if (!cache || !wnd || !P->MDIChildButtonsInMenu() || P->MenuHeight() <= 0)
        return;
    const TRect shadow = P->ShadowSize();
    const int w = P->SmallCloseGlyphWidth(), h = P->SmallCloseGlyphHeight();
    // Centred in the menu band: a border of 8, a caption of 30, no shadow, a menu of 20 and a
    // glyph of 16 give 8 + 30 + 2 = 40.
    const int top = GetNativeBorderWidth(wnd, P->BorderForm, false) + P->CaptionHeight(true) + shadow.top +
                    (P->MenuHeight() - h) / 2;
    // The buttons run leftwards from here, close first, with one pixel between them. An 800 wide
    // image without shadow and a border of 8 start at 790; 16 wide buttons then span 774 to 790,
    // 757 to 773 and 740 to 756.
    int right = cache->GetWidth() - shadow.right - GetWndBorderWidth(wnd, P->BorderForm, true) - 2;
    for (TsCaptionButton* b : buttons) {
        b->cpRect = TRect(right - w, top, right, top + h);
        right -= w + 1;
        P->PaintSysButton(*b, true);
    }
}

// The icon still belongs to the child window or its class, so the caller may draw it but must not
// destroy it.
HICON MaximizedMDIChildIcon()
{
    TCustomForm* form = MDISkinProvider ? MDISkinProvider->Form : nullptr;
    if (!form || form->GetFormStyle() != fsMDIForm || !form->HandleAllocated())
        return nullptr;
    TCustomForm* child = ActiveMDIChild(form);
    if (!child || !child->HandleAllocated() || !IsZoomed(child->GetHandle()) ||
        !child->GetBorderIcons().Contains(biSystemMenu))
        return nullptr;
    // The window's own icon, else its class's: the one its system menu shows.
    HWND wnd = child->GetHandle();
    for (const WPARAM size : {ICON_SMALL, ICON_BIG})
        if (const LRESULT icon = SendMessageW(wnd, WM_GETICON, size, 0))
            return reinterpret_cast<HICON>(icon);
    for (const int index : {GCLP_HICONSM, GCLP_HICON})
        if (const ULONG_PTR icon = GetClassLongPtrW(wnd, index))
            return reinterpret_cast<HICON>(icon);
    return nullptr;
}

void PaintMDIChildIcon(TsSkinProvider* P, int X, int Y, int Size)
{
    TBitmap* cache = P->FCommonData ? P->FCommonData->FCacheBmp : nullptr;
    // Only the current MDI provider draws the icon, since the lookup below goes through that
    // provider and not through P.
    if (!cache || Size <= 0 || P != MDISkinProvider || !P->Form || !P->Form->GetMenu())
        return;
    if (HICON icon = MaximizedMDIChildIcon())
        DrawIconEx(cache->GetCanvas()->GetHandle(), X, Y, icon, Size, Size, 0, nullptr, DI_NORMAL);
}

// The point is in image coordinates, like the rectangles that PaintMDIChildButtons stores. The
// result is 0 for no button, else a code for ClickMDIChildButton.
int MDIChildButtonAt(TsSkinProvider* P, const TPoint& ImagePoint)
{
    if (!P->MDIChildButtonsInMenu())
        return 0;
    const struct {
        const TsCaptionButton* Button;
        int Code;
    } rows[] = {{&P->MDIClose, 101}, {&P->MDIMax, 102}, {&P->MDIMin, 103}};
    // Right and bottom edges are exclusive: a button from 774 to 790 is hit at 789 but not at 790.
    for (const auto& row : rows)
        if (!row.Button->cpRect.IsEmpty() && ImagePoint.x >= row.Button->cpRect.left &&
            ImagePoint.x < row.Button->cpRect.right && ImagePoint.y >= row.Button->cpRect.top &&
            ImagePoint.y < row.Button->cpRect.bottom)
            return row.Code;
    return 0;
}

void ClickMDIChildButton(TsSkinProvider* P, int HitCode)
{
    TCustomForm* child = ActiveMDIChild(P->Form);
    if (!child || !child->HandleAllocated())
        return;
    // The middle button restores, as these buttons are shown only for a maximised child. Codes
    // other than 101 and 102 minimise.
    const WPARAM command = HitCode == 101 ? SC_CLOSE : HitCode == 102 ? SC_RESTORE : SC_MINIMIZE;
    // The child's own handling runs (its close query too).
    SendMessageW(child->GetHandle(), WM_SYSCOMMAND, command, 0);
}

void RefreshMDIParentFrame(bool Update)
{
    TsSkinProvider* parent = LiveMDIProvider();
    HWND wnd = parent ? HandleOf(parent->Form) : nullptr;
    if (!wnd)
        return;
    // An unskinned frame is left to the system, repainted at once whatever Update says.
    if (!parent->NonClientSkinned()) {
        RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME);
        return;
    }
    if (TsCommonData* data = parent->FCommonData) {
        data->BeginUpdate();
        // The update ends with this block, before the redraws below.
        const TScopeExit end([data] { data->EndUpdate(false); });
        if (auto* support = dynamic_cast<TacMDISupport*>(parent->MDIForm))
            support->UpdateMDIIconItem();
        data->BGChanged = true;
        FreeAndNil(parent->FGlow1);
        FreeAndNil(parent->FGlow2);
        parent->MenuChanged = true;
        // A count of -1 discards the number of menu lines, as in HandleWMMDIActivate.
        parent->FLinesCount = -1;
    }
    // The client area goes first, then the parent's frame. Update makes the client repaint before
    // the call returns; without it the painting waits for the message loop.
    if (HWND client = MDIClientHandle(parent->Form))
        RedrawWindow(client, nullptr, nullptr,
                     RDW_FRAME | RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | (Update ? RDW_UPDATENOW : 0));
    RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    if (Update && parent->BorderForm)
        parent->BorderForm->UpdateExBordersPos(true, 255);
}

// True when the command has been dealt with, passed on or swallowed; false only for a form that is
// not an MDI child.
bool HandleMDIChildSysCommand(TsSkinProvider* P, TMessage& Message)
{
    if (!IsMDIChild(P->Form))
        return false;
    // The system uses the low four bits itself, so they are masked out before comparing: 0xF032
    // becomes 0xF030, which is SC_MAXIMIZE.
    const WPARAM c = Message.WParam & 0xFFF0;
    if (c == SC_KEYMENU || (c == SC_RESTORE && ChildMaximizedOnCreate)) {
        Message.Result = 0;
        return true;
    }
    HWND wnd = HandleOf(P->Form);
    if (!wnd || (c != SC_MINIMIZE && c != SC_MAXIMIZE && c != SC_CLOSE && c != SC_RESTORE)) {
        P->CallOldProc(Message);
        return true;
    }
    TsSkinProvider* parent = LiveMDIProvider();
    // Both states are read now, because the old procedure changes them.
    const bool wasMaximized = IsZoomed(wnd) != FALSE;
    const bool wasMinimized = IsIconic(wnd) != FALSE;
    // The parent's frame waits while a maximised child changes.
    TsCommonData* held = nullptr;
    if (wasMaximized && c != SC_MAXIMIZE && parent && parent->FCommonData) {
        held = parent->FCommonData;
        held->BeginUpdate();
    }
    auto release = [&held] {
        // The pointer is cleared before the update ends, so an early release and the one at scope
        // exit together end it exactly once.
        if (held)
            std::exchange(held, nullptr)->EndUpdate(false);
    };
    const TScopeExit releaseOnExit(release);
    // The command can close the child. The window is tested first, so that P is not touched once
    // the window has gone.
    auto alive = [P, wnd] { return IsWindow(wnd) && P->Form && !Destroying(P->Form) && !Destroying(P); };
    auto updateItems = [P, &alive] {
        if (auto* menu = dynamic_cast<TsSystemMenu*>(P->SystemMenu); menu && alive())
            menu->UpdateItems(false);
    };
    switch (c) {
    case SC_MINIMIZE:
        P->CallOldProc(Message);
        // Released before the refresh, so that the parent's repaint is not held back by the update
        // begun above.
        release();
        RefreshMDIParentFrame(true);
        updateItems();
        if (alive())
            P->FCommonData->BGChanged = true;
        return true;
    case SC_MAXIMIZE: {
        ActiveChildProvider = P;
        {
            // Hidden while it maximises, so the system paints no frame of its own.
            const LONG style = GetWindowLongW(wnd, GWL_STYLE);
            // Changing the style bit hides the window without the messages of a real hide. The
            // saved bit is put back on exit, so a child that was hidden before stays hidden.
            SetWindowLongW(wnd, GWL_STYLE, style & ~WS_VISIBLE);
            const TScopeExit show([wnd, style] {
                if (IsWindow(wnd))
                    SetWindowLongW(wnd, GWL_STYLE, GetWindowLongW(wnd, GWL_STYLE) | (style & WS_VISIBLE));
            });
            P->CallOldProc(Message);
        }
        if (!alive())
            return true;
        // The frame as the skin paints it, at once.
        RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_ERASE | RDW_INTERNALPAINT);
        if (parent && parent->MDIForm)
            RefreshMDIParentFrame(true);
        updateItems();
        return true;
    }
    case SC_CLOSE: {
        if (!parent) {
            P->CallOldProc(Message);
            return true;
        }
        if (wasMaximized)
            RefreshMDIParentFrame(true);
        P->InMenu = true;
        {
            // The flag is set for the duration of the close and cleared only if the child survived
            // it, for instance when its close query refused.
            const TScopeExit done([P, &alive] {
                if (alive())
                    P->InMenu = false;
            });
            P->CallOldProc(Message);
        }
        release();
        if (wasMaximized)
            RefreshMDIParentFrame(true);
        // A child that refused to close loses its highlighted button, which the click may have
        // left hot.
        if (alive() && IsWindowVisible(wnd))
            P->SetHotHT(0, true);
        return true;
    }
    default: {   // SC_RESTORE
        P->CallOldProc(Message);
        if (!alive())
            return true;
        P->FCommonData->BGChanged = true;
        if (P->NonClientSkinned())
            P->UpdateSysMenuStyle(true);
        RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
        // No other child stays maximised behind a restored one.
        if (TCustomForm* mdiParent = MDIParentOf(P->Form))
            for (int i = 0; i < MDIChildCount(mdiParent); ++i) {
                TCustomForm* other = MDIChildren(mdiParent, i);
                if (other && other != P->Form && IsMaximized(other)) {
                    other->SetWindowState(wsNormal);
                    RedrawWindow(other->GetHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
                }
            }
        release();
        // Only leaving the maximised or minimised state changes what the parent shows for this
        // child, so other restores skip the refresh.
        if (wasMaximized || wasMinimized)
            RefreshMDIParentFrame(true);
        updateItems();
        return true;
    }
    }
}
