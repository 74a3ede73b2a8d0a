/*
 * Mirrors a list of button controls into a native toolbar window and turns that window's
 * notifications back into events on those controls. A button joins or leaves through its parent,
 * and its place in the bar's vector is also its native command id, so drawing and drop-down
 * notifications find the control by index. Property changes on either side mostly end in
 * UpdateButtons, which rebuilds the native buttons and copies their rectangles back to the
 * controls. That does nothing before the window exists, so CreateWnd runs it once the handle is
 * there. Bar and buttons hold plain pointers to each other, which both destructors clear.
 */
#include "ToolBar.h"

#include <algorithm>
#include <commctrl.h>
#include "Menus.h"
#include "OwnMessages.h"

TToolButton::TToolButton(TComponent* AOwner) : TGraphicControl(AOwner) {}

TToolButton::~TToolButton()
{
    if (toolBar_)
        toolBar_->RemoveButton(this);
}

// Leaves the old bar before the base class changes the parent and joins the new one after it, so
// the bounds that the new bar's rebuild assigns reach a button already parented there. Setting the
// same bar again moves the button to the end, since it is erased and then appended.
void TToolButton::SetParent(TWinControl* AParent)
{
    if (toolBar_)
        toolBar_->RemoveButton(this);
    TGraphicControl::SetParent(AParent);
    toolBar_ = dynamic_cast<TToolBar*>(AParent);
    if (toolBar_)
        toolBar_->InsertButton(this);
}

int TToolButton::GetIndex() const
{
    if (!toolBar_)
        return -1;
    for (int i = 0; i < toolBar_->ButtonCount(); ++i)
        if (toolBar_->Buttons(i) == this)
            return i;
    return -1;
}

void TToolButton::SetStyle(TToolButtonStyle Value)
{
    style_ = Value;
    if (toolBar_)
        toolBar_->UpdateButtons();
}

void TToolButton::SetImageIndex(int Value)
{
    imageIndex_ = Value;
    if (toolBar_)
        toolBar_->UpdateButtons();
}

// No setter that ends here compares old and new values, so each call costs a full rebuild of the
// bar's native buttons.
void TToolButton::Changed()
{
    if (toolBar_)
        toolBar_->UpdateButtons();
}

void TToolButton::SetDown(bool Value)
{
    down_ = Value;
    Changed();
}

void TToolButton::SetMarked(bool Value)
{
    marked_ = Value;
    Changed();
}

void TToolButton::SetIndeterminate(bool Value)
{
    indeterminate_ = Value;
    Changed();
}

void TToolButton::SetEnabled(bool value)
{
    // The base class must store the value first, because the rebuild reads it back through
    // GetEnabled.
    TGraphicControl::SetEnabled(value);
    Changed();
}

// The button does not own the menu. It asks to be notified of the menu's removal, and the old
// menu's request is withdrawn first, so setting the same menu again leaves it registered.
void TToolButton::SetDropdownMenu(TPopupMenu* Value)
{
    if (dropdownMenu_)
        dropdownMenu_->RemoveFreeNotification(this);
    dropdownMenu_ = Value;
    if (dropdownMenu_)
        dropdownMenu_->FreeNotification(this);
}

void TToolButton::Notification(TComponent* AComponent, TOperation Operation)
{
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == dropdownMenu_)
        dropdownMenu_ = nullptr;
}

// ---------------------------------------------------------------------------

TToolBar::TToolBar(TComponent* AOwner) : TWinControl(AOwner)
{
    // Performed by the bar itself when a drop-down's menu closes.
    DeclareOwnMessage(CN_DROPDOWNCLOSED);
    canvas_.reset(New<TControlCanvas>());
    SetBounds(0, 0, 150, 29);
}

TToolBar::~TToolBar()
{
    // Buttons that outlive the bar must not call back into it.
    for (TToolButton* b : buttons_)
        b->toolBar_ = nullptr;
}

void TToolBar::CreateParams(TCreateParams& Params)
{
    // The common controls library must have registered the toolbar class before a window class can
    // be based on it.
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, TOOLBARCLASSNAMEW);
    // The three CCS styles stop the native bar from docking itself to its parent's edge, sizing
    // itself and drawing a divider line. flat_ and list_ are read only here, so changing either on
    // a live window takes a RecreateWnd.
    Params.Style |= CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER | (flat_ ? TBSTYLE_FLAT : 0) |
                    (list_ ? TBSTYLE_LIST : 0);
}

void TToolBar::CreateWnd()
{
    TWinControl::CreateWnd();
    // The control needs the structure size before any button is added, so this precedes
    // UpdateButtons.
    SendMessageW(GetHandle(), TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // A zero mask makes the call set all extended styles to the given value. This one gives
    // drop-down buttons a separate arrow section.
    SendMessageW(GetHandle(), TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    UpdateButtons();
}

void TToolBar::SetFlat(bool Value)
{
    if (flat_ == Value)
        return;
    flat_ = Value;
    if (HandleAllocated())
        RecreateWnd();
}

void TToolBar::SetEdgeBorders(TEdgeBorders Value)
{
    edgeBorders_ = Value;
    RefreshFrame();
}

void TToolBar::SetEdgeInner(TEdgeStyle Value)
{
    edgeInner_ = Value;
    RefreshFrame();
}

void TToolBar::SetEdgeOuter(TEdgeStyle Value)
{
    edgeOuter_ = Value;
    RefreshFrame();
}

void TToolBar::RefreshFrame()
{
    // SWP_FRAMECHANGED forces a new WM_NCCALCSIZE although the size stays the same, so CalcEdges
    // can reserve the changed border; the other flags leave position, size, order and activation
    // alone.
    if (HandleAllocated())
        SetWindowPos(GetHandle(), nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int TToolBar::EdgeWidth() const
{
    // Each edge that is drawn takes one pixel, so the default raised inner and lowered outer edges
    // give 2.
    return (edgeInner_ != esNone ? 1 : 0) + (edgeOuter_ != esNone ? 1 : 0);
}

// Shrinks the rectangle only on the sides that have a border. With all four sides and a width of
// 2, (0, 0, 150, 29) becomes (2, 2, 148, 27).
void TToolBar::CalcEdges(RECT& Rect) const
{
    const int w = EdgeWidth();
    if (edgeBorders_.Contains(ebLeft))
        Rect.left += w;
    if (edgeBorders_.Contains(ebTop))
        Rect.top += w;
    if (edgeBorders_.Contains(ebRight))
        Rect.right -= w;
    if (edgeBorders_.Contains(ebBottom))
        Rect.bottom -= w;
}

void TToolBar::PaintEdges()
{
    if (edgeBorders_.Empty() || EdgeWidth() == 0)
        return;
    UINT edge = 0;
    if (edgeInner_ == esRaised)
        edge |= BDR_RAISEDINNER;
    else if (edgeInner_ == esLowered)
        edge |= BDR_SUNKENINNER;
    if (edgeOuter_ == esRaised)
        edge |= BDR_RAISEDOUTER;
    else if (edgeOuter_ == esLowered)
        edge |= BDR_SUNKENOUTER;
    UINT flags = 0;
    if (edgeBorders_.Contains(ebLeft))
        flags |= BF_LEFT;
    if (edgeBorders_.Contains(ebTop))
        flags |= BF_TOP;
    if (edgeBorders_.Contains(ebRight))
        flags |= BF_RIGHT;
    if (edgeBorders_.Contains(ebBottom))
        flags |= BF_BOTTOM;
    const HWND wnd = GetHandle();
    RECT r{};
    GetWindowRect(wnd, &r);
    // A window DC has its origin at the window's own corner, while GetWindowRect answers in screen
    // coordinates: (200, 100, 350, 129) has to become (0, 0, 150, 29).
    OffsetRect(&r, -r.left, -r.top);
    const TWindowDC dc(wnd, true);
    DrawEdge(dc.Get(), &r, edge, flags);
}

TToolButton* TToolBar::ButtonByCommand(int Id) const
{
    return Id >= 0 && Id < ButtonCount() ? buttons_[static_cast<size_t>(Id)] : nullptr;
}

// The returned value steers the native bar: it sends item stages and post-paint stages only if the
// answer to the pre-paint stage asked for them.
LRESULT TToolBar::CustomDraw(NMTBCUSTOMDRAW& Draw)
{
    // The bar's canvas draws on the notification's DC for the events' life.
    const TCanvasOnDC onDraw(canvas_.get(), Draw.nmcd.hdc);
    const DWORD stage = Draw.nmcd.dwDrawStage;
    if (!(stage & CDDS_ITEM)) {
        // With no handler for the whole bar, the button handler still needs its item stages, so
        // they are requested at pre-paint.
        if (!OnAdvancedCustomDraw)
            return stage == CDDS_PREPAINT && OnAdvancedCustomDrawButton ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
        TCustomDrawStage s = cdPrePaint;
        switch (stage) {
        case CDDS_POSTPAINT: s = cdPostPaint; break;
        case CDDS_PREERASE: s = cdPreErase; break;
        case CDDS_POSTERASE: s = cdPostErase; break;
        default: break;
        }
        // The whole client: some bars leave the rectangle of these stages empty.
        RECT client{};
        ::GetClientRect(GetHandle(), &client);
        bool defaultDraw = true;
        OnAdvancedCustomDraw(this, client, s, defaultDraw);
        // Skipping the default at pre-paint also means no item stages are requested, so the button
        // handler is not called for that pass.
        if (!defaultDraw)
            return CDRF_SKIPDEFAULT;
        if (stage != CDDS_PREPAINT)
            return CDRF_DODEFAULT;
        return CDRF_NOTIFYPOSTPAINT | (OnAdvancedCustomDrawButton ? CDRF_NOTIFYITEMDRAW : 0);
    }
    TToolButton* button = ButtonByCommand(static_cast<int>(Draw.nmcd.dwItemSpec));
    if (!button || !OnAdvancedCustomDrawButton)
        return CDRF_DODEFAULT;
    TCustomDrawState state;
    const UINT item = Draw.nmcd.uItemState;
    const std::pair<UINT, TCustomDrawStateItem> states[] = {
        {CDIS_SELECTED, cdsSelected}, {CDIS_GRAYED, cdsGrayed}, {CDIS_DISABLED, cdsDisabled},
        {CDIS_CHECKED, cdsChecked},   {CDIS_FOCUS, cdsFocused}, {CDIS_DEFAULT, cdsDefault},
        {CDIS_HOT, cdsHot},           {CDIS_MARKED, cdsMarked}, {CDIS_INDETERMINATE, cdsIndeterminate}};
    for (const auto& [bit, value] : states)
        if (item & bit)
            state.Include(value);
    TTBCustomDrawFlags flags;
    bool defaultDraw = true;
    OnAdvancedCustomDrawButton(this, button, state, stage == CDDS_ITEMPOSTPAINT ? cdPostPaint : cdPrePaint, flags,
                               defaultDraw);
    if (!defaultDraw)
        return CDRF_SKIPDEFAULT;
    // The handler's flags matter only before the item is painted; after it they are dropped.
    if (stage != CDDS_ITEMPREPAINT)
        return CDRF_DODEFAULT;
    // Asks for the post-paint stage so that the handler is called a second time for this button.
    // Flags tbNoEdges and tbNoOffset, for example, add TBCDRF_NOEDGES and TBCDRF_NOOFFSET to this
    // value.
    LRESULT result = CDRF_NOTIFYPOSTPAINT;
    const std::pair<TTBCustomDrawFlag, LRESULT> native[] = {{tbNoEdges, TBCDRF_NOEDGES},
                                                            {tbHiliteHotTrack, TBCDRF_HILITEHOTTRACK},
                                                            {tbNoOffset, TBCDRF_NOOFFSET},
                                                            {tbNoMark, TBCDRF_NOMARK},
                                                            {tbNoEtchedEffect, TBCDRF_NOETCHEDEFFECT}};
    for (const auto& [flag, bit] : native)
        if (flags.Contains(flag))
            result |= bit;
    return result;
}

void TToolBar::DropDown(int Id)
{
    TToolButton* button = ButtonByCommand(Id);
    TPopupMenu* menu = button ? button->GetDropdownMenu() : nullptr;
    if (!menu)
        return;
    RECT r{};
    // TB_GETRECT takes the command id, and its rectangle is in client coordinates; the menu opens
    // at the button's lower left corner once that point is converted to the screen.
    SendMessageW(GetHandle(), TB_GETRECT, Id, reinterpret_cast<LPARAM>(&r));
    POINT p{r.left, r.bottom};
    ::ClientToScreen(GetHandle(), &p);
    // Set before the menu opens, so that its handlers can tell which button it belongs to.
    menu->SetPopupComponent(button);
    menu->Popup(p.x, p.y);
    Perform(CN_DROPDOWNCLOSED, 0, 0);
}

void TToolBar::WndProc(TMessage& Message)
{
    if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) {
        // The native bar hit-tests its own buttons, so the mouse is not routed
        // to the tool buttons: the bar itself is the control under the mouse.
        // It asks for the leave itself, since the native bar asks for one only
        // in some styles and a hot button must not outlive the pointer.
        if (Message.Msg == WM_MOUSEMOVE && HandleAllocated()) {
            TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, GetHandle(), 0};
            TrackMouseEvent(&tme);
            RECT client;
            // The casts keep the sign: a captured mouse 5 pixels left of the client area arrives
            // as 65531 and must be read as -5, or the test below would work on a wrong point.
            const POINT p{static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam))};
            if (::GetClientRect(GetHandle(), &client) && PtInRect(&client, p))
                SetMouseControl(this);
        }
        // Goes straight to Dispatch, past the base WndProc.
        Dispatch(Message);
        return;
    }
    TWinControl::WndProc(Message);
}

void TToolBar::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CN_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(Message.LParam);
        if (header && header->code == static_cast<UINT>(NM_CUSTOMDRAW)) {
            Message.Result = CustomDraw(*reinterpret_cast<NMTBCUSTOMDRAW*>(Message.LParam));
            return;
        }
        if (header && header->code == static_cast<UINT>(TBN_DROPDOWN)) {
            DropDown(reinterpret_cast<NMTOOLBARW*>(Message.LParam)->iItem);
            // Tells the native bar that the drop-down was handled.
            Message.Result = TBDDRET_DEFAULT;
            return;
        }
        break;
    }
    case WM_NCCALCSIZE:
        // The base class works out the client area first, and the edges are then taken from its
        // result. LParam points to NCCALCSIZE_PARAMS when WParam is nonzero and to a single RECT
        // otherwise.
        TWinControl::Dispatch(Message);
        if (Message.WParam)
            CalcEdges(reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0]);
        else if (Message.LParam)
            CalcEdges(*reinterpret_cast<RECT*>(Message.LParam));
        return;
    case WM_NCPAINT:
        // The edges go on last, so the default non-client painting cannot cover them.
        TWinControl::Dispatch(Message);
        PaintEdges();
        return;
    default:
        break;
    }
    TWinControl::Dispatch(Message);
}

void TToolBar::Notification(TComponent* AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    bool changed = false;
    // The loop goes on after a match because one image list may serve in more than one of the
    // three roles.
    for (TCustomImageList** field : {&images_, &hotImages_, &disabledImages_})
        if (*field == AComponent) {
            *field = nullptr;
            changed = true;
        }
    if (changed && !ComponentState().Contains(csDestroying))
        UpdateButtons();
}

void TToolBar::InsertButton(TToolButton* Button)
{
    // A control listed twice would get two native buttons, so a button already present keeps its
    // place.
    if (std::find(buttons_.begin(), buttons_.end(), Button) == buttons_.end())
        buttons_.push_back(Button);
    UpdateButtons();
}

void TToolBar::RemoveButton(TToolButton* Button)
{
    // Later buttons move down one index, which changes their command ids; the rebuild below hands
    // out the new ones. It is skipped while the bar is being destroyed.
    buttons_.erase(std::remove(buttons_.begin(), buttons_.end(), Button), buttons_.end());
    if (!ComponentState().Contains(csDestroying))
        UpdateButtons();
}

void TToolBar::AssignList(TCustomImageList*& Field, TCustomImageList* Value)
{
    if (Field == Value)
        return;
    if (Field)
        Field->RemoveFreeNotification(this);
    Field = Value;
    if (Field)
        Field->FreeNotification(this);
    UpdateButtons();
}

void TToolBar::SetImages(TCustomImageList* Value)
{
    AssignList(images_, Value);
}

void TToolBar::SetHotImages(TCustomImageList* Value)
{
    AssignList(hotImages_, Value);
}

void TToolBar::SetDisabledImages(TCustomImageList* Value)
{
    AssignList(disabledImages_, Value);
}

void TToolBar::SetButtonWidth(int Value)
{
    buttonWidth_ = Value;
    UpdateButtons();
}

void TToolBar::SetButtonHeight(int Value)
{
    buttonHeight_ = Value;
    UpdateButtons();
}

void TToolBar::SetList(bool Value)
{
    if (list_ == Value)
        return;
    list_ = Value;
    if (HandleAllocated())
        RecreateWnd();
}

void TToolBar::SetShowCaptions(bool Value)
{
    showCaptions_ = Value;
    UpdateButtons();
}

void TToolBar::UpdateButtons()
{
    if (!HandleAllocated())
        return;
    const HWND wnd = GetHandle();
    // Deleting index 0 moves the rest down, so this repeats until none are left.
    while (SendMessageW(wnd, TB_BUTTONCOUNT, 0, 0) > 0)
        SendMessageW(wnd, TB_DELETEBUTTON, 0, 0);
    // A null list is passed as 0, which takes any earlier list off the native bar.
    auto handleOf = [](TCustomImageList* l) { return l ? reinterpret_cast<LPARAM>(l->GetHandle()) : 0; };
    SendMessageW(wnd, TB_SETIMAGELIST, 0, handleOf(images_));
    SendMessageW(wnd, TB_SETHOTIMAGELIST, 0, handleOf(hotImages_));
    SendMessageW(wnd, TB_SETDISABLEDIMAGELIST, 0, handleOf(disabledImages_));
    if (images_)
        SendMessageW(wnd, TB_SETBITMAPSIZE, 0, MAKELPARAM(images_->GetWidth(), images_->GetHeight()));
    // Holds the caption texts until TB_ADDBUTTONSW has been sent, since the native structures only
    // point at them.
    std::vector<String> captions;
    captions.reserve(buttons_.size());
    std::vector<TBBUTTON> native;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        TToolButton* b = buttons_[i];
        captions.push_back(showCaptions_ ? b->GetCaption() : String());
        TBBUTTON n{};
        n.iBitmap = b->GetImageIndex() >= 0 ? b->GetImageIndex() : I_IMAGENONE;
        // ButtonByCommand depends on this id being the index in buttons_.
        n.idCommand = static_cast<int>(i);
        n.dwData = reinterpret_cast<DWORD_PTR>(b);
        n.fsState = b->GetEnabled() ? TBSTATE_ENABLED : 0;
        // A check button that is down is latched as checked; for the other styles the same flag
        // shows the button as pressed.
        if (b->GetDown())
            n.fsState |= b->GetStyle() == tbsCheck ? TBSTATE_CHECKED : TBSTATE_PRESSED;
        if (b->GetMarked())
            n.fsState |= TBSTATE_MARKED;
        if (b->GetIndeterminate())
            n.fsState |= TBSTATE_INDETERMINATE;
        switch (b->GetStyle()) {
        case tbsCheck: n.fsStyle = BTNS_CHECK; break;
        case tbsDropDown: n.fsStyle = BTNS_DROPDOWN; break;
        case tbsSeparator:
        case tbsDivider: n.fsStyle = BTNS_SEP; break;
        default: n.fsStyle = BTNS_BUTTON; break;
        }
        native.push_back(n);
    }
    // The pointers are taken only after the caption vector is complete, so no later growth can
    // move the strings. An empty caption becomes -1, meaning no text.
    for (size_t i = 0; i < native.size(); ++i)
        native[i].iString = captions[i].empty() ? -1 : reinterpret_cast<INT_PTR>(captions[i].c_str());
    if (!native.empty())
        SendMessageW(wnd, TB_ADDBUTTONSW, native.size(), reinterpret_cast<LPARAM>(native.data()));
    SendMessageW(wnd, TB_SETBUTTONSIZE, 0, MAKELPARAM(buttonWidth_, buttonHeight_));
    SendMessageW(wnd, TB_AUTOSIZE, 0, 0);
    // The native bar decides the layout, and the controls follow it: a rectangle of (23, 0, 46,
    // 22) becomes left 23, top 0, width 23, height 22. If the bar gives no rectangle, the control
    // keeps its old bounds.
    for (size_t i = 0; i < buttons_.size(); ++i) {
        RECT r{};
        if (SendMessageW(wnd, TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r)))
            buttons_[i]->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
}
