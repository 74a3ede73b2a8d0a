// List boxes and combo boxes, and the item lists they share.
#include "StdCtrls.h"
#include "OwnMessages.h"
#include "WindowTable.h"
#include <algorithm>

namespace {

// Entries are matched to the fields of Messages by position, with the error value last. Both
// tables must keep the same order, or a call would silently send the wrong message.
const TWinItemStrings::Messages listBoxMessages{LB_GETCOUNT,  LB_GETTEXT,   LB_GETTEXTLEN,   LB_ADDSTRING,
                                               LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT,
                                               LB_GETITEMDATA, LB_SETITEMDATA, static_cast<UINT>(LB_ERR)};
const TWinItemStrings::Messages comboBoxMessages{CB_GETCOUNT,  CB_GETLBTEXT,  CB_GETLBTEXTLEN, CB_ADDSTRING,
                                                CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT,
                                                CB_GETITEMDATA, CB_SETITEMDATA, static_cast<UINT>(CB_ERR)};

} // namespace

// ---------------------------------------------------------------------------
TWinItemStrings::~TWinItemStrings() = default;

// Decides where the items are: in the window while its handle exists, otherwise in saved_. Nearly
// every method branches on this.
bool TWinItemStrings::Live() const
{
    return owner_->HandleAllocated();
}

LRESULT TWinItemStrings::Send(UINT msg, WPARAM w, LPARAM l) const
{
    return SendMessageW(const_cast<TWinControl*>(owner_)->Handle(), msg, w, l);
}

// A passed check also proves that saved_ exists when there is no window, because without it
// Count() is 0 and every index is refused. That is why the callers use saved_ without testing it.
void TWinItemStrings::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        Error(L"List index out of bounds (%d)", index);
}

int TWinItemStrings::Count() const
{
    if (!Live())
        return saved_ ? saved_->Count() : 0;
    return static_cast<int>(Send(msgs_.getCount, 0, 0));
}

String TWinItemStrings::Get(int index) const
{
    CheckIndex(index);
    if (!Live())
        return saved_->Get(index);
    LRESULT len = Send(msgs_.getTextLen, static_cast<WPARAM>(index), 0);
    // Covers an empty item and the negative error result alike; both give an empty string.
    if (len <= 0)
        return {};
    // The reported length leaves out the terminating null that getText writes, so the buffer needs
    // one more. For "abc" the length is 3, the buffer 4, and the resize below cuts it back to 3.
    String s(static_cast<std::size_t>(len) + 1, L'\0');
    LRESULT got = Send(msgs_.getText, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
    // A failed read returns a negative value, which the clamp turns into an empty string.
    s.resize(static_cast<std::size_t>(std::clamp<LRESULT>(got, 0, len)));
    return s;
}

TObject* TWinItemStrings::GetObject(int index) const
{
    CheckIndex(index);
    if (!Live())
        return saved_->GetObject(index);
    // The object pointer travels as the item's data value; the window neither follows nor frees
    // it.
    return reinterpret_cast<TObject*>(Send(msgs_.getItemData, static_cast<WPARAM>(index), 0));
}

void TWinItemStrings::PutObject(int index, TObject* obj)
{
    CheckIndex(index);
    if (!Live()) {
        saved_->PutObject(index, obj);
        return;
    }
    Send(msgs_.setItemData, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(obj));
}

int TWinItemStrings::Add(const String& s)
{
    if (!Live()) {
        if (!saved_)
            saved_.reset(New<TStringList>());
        // With no window to sort, the place is found here. Adding "b" to "a", "c" steps over "a",
        // stops at "c" and inserts at 1. Because of the <=, an equal item goes after those already
        // there.
        if (sorted_) {
            int i = 0;
            while (i < saved_->Count() && AnsiCompareText(saved_->Get(i), s) <= 0)
                ++i;
            saved_->Insert(i, s);
            return i;
        }
        return saved_->Add(s);
    }
    // In a sorted window the window picks the place, so the result is where the item landed and
    // not necessarily the end.
    LRESULT r = Send(msgs_.addString, 0, reinterpret_cast<LPARAM>(s.c_str()));
    // Both the general error and the out-of-space result are negative.
    if (r < 0)
        throw EOutOfResources(L"Cannot add the item");
    return static_cast<int>(r);
}

void TWinItemStrings::Insert(int index, const String& s)
{
    // Unlike CheckIndex, this admits index == Count(), which appends.
    if (index < 0 || index > Count())
        Error(L"List index out of bounds (%d)", index);
    if (!Live()) {
        if (!saved_)
            saved_.reset(New<TStringList>());
        saved_->Insert(index, s);
        return;
    }
    // Inserting at a given index does not sort, even in a sorted list. The chosen place lasts
    // until the window is re-created, since RestoreToWindow adds the items through addString.
    if (Send(msgs_.insertString, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.c_str())) < 0)
        throw EOutOfResources(L"Cannot insert the item");
}

void TWinItemStrings::Delete(int index)
{
    CheckIndex(index);
    if (!Live()) {
        saved_->Delete(index);
        return;
    }
    Send(msgs_.deleteString, static_cast<WPARAM>(index), 0);
}

void TWinItemStrings::Clear()
{
    if (!Live()) {
        if (saved_)
            saved_->Clear();
        return;
    }
    Send(msgs_.resetContent, 0, 0);
}

// The comparison ignores case, and the first of several equal items wins. On a live window each
// step costs up to three messages (count, length, text), so long lists are slow to search.
int TWinItemStrings::IndexOf(const String& s) const
{
    // The window's own search matches prefixes; compare whole items.
    for (int i = 0, n = Count(); i < n; ++i)
        if (AnsiSameText(Get(i), s))
            return i;
    return -1;
}

// Turns painting off while updating and on again afterwards. What changed in between was not
// drawn, so the window is invalidated once at the end. Without a window there is nothing to hold
// back.
void TWinItemStrings::SetUpdateState(bool updating)
{
    if (Live())
        SendMessageW(owner_->Handle(), WM_SETREDRAW, !updating, 0);
    if (!updating && Live())
        InvalidateShownWindow(owner_->Handle(), nullptr, true);
}

// Copies texts and objects out of the window, and so must run while the handle still exists;
// DestroyWnd calls it before the inherited destruction. Get and GetObject read from the window
// here because Live() is true.
void TWinItemStrings::SaveFromWindow()
{
    if (!Live())
        return;
    if (!saved_)
        saved_.reset(New<TStringList>());
    // Drops whatever an earlier save left, so that items are not doubled.
    saved_->Clear();
    int n = static_cast<int>(Send(msgs_.getCount, 0, 0));
    for (int i = 0; i < n; ++i)
        saved_->AddObject(Get(i), GetObject(i));
}

void TWinItemStrings::RestoreToWindow()
{
    if (!saved_ || !Live())
        return;
    // Moving the list out leaves saved_ empty, so the window becomes the one holder of the items.
    // The local copy is freed on return.
    TOwned<TStringList> items = std::move(saved_);
    for (int i = 0; i < items->Count(); ++i) {
        // The object goes to the index the window reports, not to i. If "b", "a" are restored into
        // a sorted window, "a" has i = 1 but lands at 0.
        LRESULT at = Send(msgs_.addString, 0, reinterpret_cast<LPARAM>(items->Get(i).c_str()));
        if (at >= 0)
            Send(msgs_.setItemData, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(items->GetObject(i)));
    }
}

// ---------------------------------------------------------------------------
TCustomListBox::TCustomListBox(TComponent* AOwner) : TWinControl(AOwner)
{
    ControlStyle = {csSetCaption, csDoubleClicks};
    SetBounds(0, 0, 121, 97);
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
    items_.reset(New<TWinItemStrings>(this, listBoxMessages));
    canvas_.reset(New<TControlCanvas>());
    canvas_->SetControl(this);
}

TCustomListBox::~TCustomListBox() = default;

void TCustomListBox::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, L"LISTBOX");
    // LBS_HASSTRINGS makes the window keep the texts even when it is owner-drawn, which the item
    // list relies on to read them back. LBS_NOTIFY is needed for the selection and double-click
    // notifications handled in Dispatch.
    Params.Style |= WS_VSCROLL | WS_HSCROLL | LBS_HASSTRINGS | LBS_NOTIFY;
    if (!integralHeight_)
        Params.Style |= LBS_NOINTEGRALHEIGHT;
    if (sorted_)
        Params.Style |= LBS_SORT;
    if (multiSelect_)
        Params.Style |= LBS_EXTENDEDSEL;
    if (columns_ > 0)
        Params.Style |= LBS_MULTICOLUMN;
    if (style_ == lbOwnerDrawFixed || style_ == lbVirtualOwnerDraw)
        Params.Style |= LBS_OWNERDRAWFIXED;
    else if (style_ == lbOwnerDrawVariable)
        Params.Style |= LBS_OWNERDRAWVARIABLE;
    if (borderStyle_ == bsSingle)
        Params.ExStyle |= WS_EX_CLIENTEDGE;
    // Without these class styles a change of size does not repaint the whole window.
    Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomListBox::CreateWnd()
{
    TWinControl::CreateWnd();
    if (style_ != lbStandard)
        SendMessageW(handle_, LB_SETITEMHEIGHT, 0, itemHeight_);
    // Splits the width among the columns: at width 121 with 2 columns, (121 + 2 - 3) / 2 gives 60
    // pixels each.
    if (columns_ > 0)
        SendMessageW(handle_, LB_SETCOLUMNWIDTH, static_cast<WPARAM>((GetWidth() + columns_ - 3) / columns_), 0);
    // Items come back before the selection, because an index can only be selected once its item is
    // there.
    items_->RestoreToWindow();
    if (itemIndex_ >= 0)
        SetItemIndex(itemIndex_);
}

// Index and items are read while the window still exists; afterwards GetItemIndex and the item
// list answer from these copies, and CreateWnd puts them back. Of a multiple selection, just the
// caret item's index is carried over.
void TCustomListBox::DestroyWnd()
{
    itemIndex_ = GetItemIndex();
    items_->SaveFromWindow();
    TWinControl::DestroyWnd();
}

int TCustomListBox::GetItemIndex()
{
    if (!handle_)
        return itemIndex_;
    // A multiple selection has no single current item, so the item with the caret stands for it.
    if (multiSelect_)
        return static_cast<int>(SendMessageW(handle_, LB_GETCARETINDEX, 0, 0));
    return static_cast<int>(SendMessageW(handle_, LB_GETCURSEL, 0, 0));
}

void TCustomListBox::SetItemIndex(int value)
{
    if (!handle_) {
        itemIndex_ = value;
        return;
    }
    if (multiSelect_) {
        // Index -1 addresses all items: the old selection is cleared first, so that only the new
        // item ends up selected.
        SendMessageW(handle_, LB_SETSEL, FALSE, -1);
        if (value >= 0)
            SendMessageW(handle_, LB_SETSEL, TRUE, value);
        SendMessageW(handle_, LB_SETCARETINDEX, static_cast<WPARAM>(value), FALSE);
    } else {
        SendMessageW(handle_, LB_SETCURSEL, static_cast<WPARAM>(value), 0);
    }
}

int TCustomListBox::GetItemHeight()
{
    // In the standard style the window sets the height itself, so it is asked; the owner-drawn
    // styles use the stored value.
    if (handle_ && style_ == lbStandard)
        return static_cast<int>(SendMessageW(handle_, LB_GETITEMHEIGHT, 0, 0));
    return itemHeight_;
}

void TCustomListBox::SetItemHeight(int value)
{
    if (value <= 0 || itemHeight_ == value)
        return;
    itemHeight_ = value;
    if (handle_)
        RecreateWnd();
}

void TCustomListBox::SetStyle(TListBoxStyle value)
{
    if (style_ == value)
        return;
    style_ = value;
    // The list box styles set in CreateParams take effect when a window is created, so a change
    // needs a new window. The items and the index survive through DestroyWnd and CreateWnd. The
    // other setters that re-create the window depend on the same path.
    RecreateWnd();
}

void TCustomListBox::SetMultiSelect(bool value)
{
    if (multiSelect_ == value)
        return;
    multiSelect_ = value;
    RecreateWnd();
}

bool TCustomListBox::GetSelected(int index)
{
    LRESULT r = SendMessageW(GetHandle(), LB_GETSEL, static_cast<WPARAM>(index), 0);
    // The window answers a bad index with a negative value, which becomes an exception; zero means
    // not selected.
    if (r < 0)
        throw EListError(L"List index out of bounds (" + IntToStr(index) + L")");
    return r != 0;
}

void TCustomListBox::SetSelected(int index, bool value)
{
    if (multiSelect_) {
        if (SendMessageW(GetHandle(), LB_SETSEL, value, index) < 0)
            throw EListError(L"List index out of bounds (" + IntToStr(index) + L")");
    } else if (value) {
        // In single selection, selecting one item deselects the previous one. Deselecting acts
        // only on the current item: with item 2 selected, SetSelected(3, false) changes nothing.
        SetItemIndex(index);
    } else if (GetItemIndex() == index) {
        SetItemIndex(-1);
    }
}

int TCustomListBox::SelCount()
{
    // The window counts selected items only for multiple selection, so here the count follows from
    // the index.
    if (!multiSelect_)
        return GetItemIndex() >= 0 ? 1 : 0;
    return static_cast<int>(SendMessageW(GetHandle(), LB_GETSELCOUNT, 0, 0));
}

void TCustomListBox::SetSorted(bool value)
{
    if (sorted_ == value)
        return;
    sorted_ = value;
    // The item list needs the flag as well, because Add sorts by itself while there is no window.
    // Items already present are sorted when the new window takes them in; switching sorting off
    // leaves their order as it is.
    items_->SetSorted(value);
    RecreateWnd();
}

int TCustomListBox::GetTopIndex()
{
    return static_cast<int>(SendMessageW(GetHandle(), LB_GETTOPINDEX, 0, 0));
}

void TCustomListBox::SetTopIndex(int value)
{
    SendMessageW(GetHandle(), LB_SETTOPINDEX, static_cast<WPARAM>(value), 0);
}

void TCustomListBox::SetColumns(int value)
{
    if (columns_ == value)
        return;
    // Zero stands for an ordinary list without columns, and negative values are turned into it.
    columns_ = std::max(0, value);
    RecreateWnd();
}

void TCustomListBox::SetIntegralHeight(bool value)
{
    if (integralHeight_ == value)
        return;
    integralHeight_ = value;
    RecreateWnd();
}

void TCustomListBox::SetBorderStyle(TBorderStyle value)
{
    if (borderStyle_ == value)
        return;
    borderStyle_ = value;
    RecreateWnd();
}

void TCustomListBox::ClearSelection()
{
    // Deselects every item but leaves the caret where it is, whereas SetItemIndex(-1) would move
    // it too.
    if (multiSelect_)
        SendMessageW(GetHandle(), LB_SETSEL, FALSE, -1);
    else
        SetItemIndex(-1);
}

void TCustomListBox::SelectAll()
{
    // A single-selection list ignores the request.
    if (multiSelect_)
        SendMessageW(GetHandle(), LB_SETSEL, TRUE, -1);
}

// Tries the items from the first visible one on and stops at one that starts below the client
// area. On a miss, Existing chooses the answer: with 5 items it is -1 when true, or 5, the place
// for a new item, when false.
int TCustomListBox::ItemAtPos(POINT Pos, bool Existing)
{
    int count = Count();
    for (int i = GetTopIndex(); i < count; ++i) {
        TRect r = ItemRect(i);
        if (r.top > GetClientHeight())
            break;
        if (r.Contains(Pos))
            return i;
    }
    return Existing ? -1 : count;
}

TRect TCustomListBox::ItemRect(int Index)
{
    RECT r{};
    int count = Count();
    // Index 0 is asked for even when the list is empty.
    if (Index >= 0 && (Index < count || Index == 0)) {
        if (SendMessageW(GetHandle(), LB_GETITEMRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&r)) !=
            LB_ERR)
            return r;
    }
    // Past the last item: where the next one would go.
    if (count > 0) {
        SendMessageW(GetHandle(), LB_GETITEMRECT, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(&r));
        // Moves the last item's rectangle down by its own height: 40 to 53 becomes 53 to 66. With
        // items present, an out-of-range Index gets this rectangle, negative ones included.
        OffsetRect(&r, 0, r.bottom - r.top);
    }
    return r;
}

void TCustomListBox::DrawItem(int Index, TRect Rect, UINT State)
{
    // A handler replaces the default drawing entirely, background included. The canvas is attached
    // to the item's device context only during CNDrawItem.
    if (OnDrawItem) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    canvas_->FillRect(Rect);
    if (Index >= 0 && Index < Count())
        canvas_->TextOut(Rect.left + 2, Rect.top, items_->Get(Index));
}

void TCustomListBox::MeasureItem(int Index, int& Height)
{
    if (OnMeasureItem)
        OnMeasureItem(this, Index, Height);
}

// Lends the canvas the device context of the message, sets font and brush, has the item drawn and
// takes the context away again.
void TCustomListBox::CNDrawItem(TMessage& M)
{
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam);
    UINT state = dis->itemState;
    canvas_->SetHandle(dis->hDC);
    canvas_->SetFont(GetFont());
    canvas_->SetBrush(GetBrush());
    // The item number is unsigned, and -1 means no item, as when an empty list has the focus; the
    // cast makes that testable. The highlight colours are set after the control's font and brush,
    // which would otherwise replace them.
    if (static_cast<int>(dis->itemID) >= 0 && (state & ODS_SELECTED)) {
        canvas_->GetBrush()->SetColor(clHighlight);
        canvas_->GetFont()->SetColor(clHighlightText);
    }
    if (static_cast<int>(dis->itemID) >= 0)
        DrawItem(static_cast<int>(dis->itemID), dis->rcItem, state);
    else
        canvas_->FillRect(dis->rcItem);
    // Drawn last, so that the item's own drawing does not cover it.
    if (state & ODS_FOCUS)
        DrawFocusRect(dis->hDC, &dis->rcItem);
    // The device context is valid only for this message, so the canvas must not keep it.
    canvas_->SetHandle(nullptr);
    M.Result = TRUE;
}

void TCustomListBox::CNMeasureItem(TMessage& M)
{
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(M.LParam);
    int height = itemHeight_;
    // Only the variable style asks for each item's height. The handler starts from itemHeight_ and
    // may change it; a result of 0 or less is raised to 1 below.
    if (style_ == lbOwnerDrawVariable)
        MeasureItem(static_cast<int>(mis->itemID), height);
    mis->itemHeight = static_cast<UINT>(std::max(height, 1));
    M.Result = TRUE;
}

void TCustomListBox::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    // Notifications that the window sends to its parent come back to the control here, with the
    // notification code in the high word of WParam.
    case CN_COMMAND:
        switch (HIWORD(Message.WParam)) {
        case LBN_SELCHANGE:
            Changed();
            Click();
            break;
        case LBN_DBLCLK:
            DblClick();
            break;
        default:
            break;
        }
        return;
    case CN_DRAWITEM: CNDrawItem(Message); return;
    case CN_MEASUREITEM: CNMeasureItem(Message); return;
    case WM_LBUTTONDBLCLK:
        // The window reports double clicks itself (LBN_DBLCLK).
        TWinControl::DefaultHandler(Message);
        return;
    default:
        break;
    }
    TWinControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------
LRESULT CALLBACK ComboEditProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The edit is a child of the combo box, so its parent leads to the control. If there is none,
    // or it no longer claims this edit, the edit's own procedure is not known and the system
    // default answers.
    auto* combo = dynamic_cast<TCustomComboBox*>(FindControl(::GetParent(wnd)));
    if (!combo || combo->editHandle_ != wnd)
        return DefWindowProcW(wnd, msg, wParam, lParam);
    const TMessageEntry entry(wnd, msg, wParam, lParam);
    if (!entry.Admitted())
        return entry.Result();
    TMessage m{msg, wParam, lParam, 0};
    // An exception must not pass through the system code that called this procedure, so it is
    // reported here.
    try {
        combo->EditWndProc(m);
    } catch (...) {
        if (Application)
            Application->HandleException(combo);
    }
    return m.Result;
}

namespace {

// The subclassed lists' combo boxes.
TWindowTable<TCustomComboBox> comboLists;

} // namespace

// The dropped list is a top-level window of its own, so a close sent to
// every window of the program (a shutdown, a task manager) reaches it too;
// it would destroy itself, and the combo box would lose its items and read
// its selection as the first item. The list closes with its combo box,
// which keeps the list's own procedure. The list is a child of the desktop,
// so nothing of its own leads back to the combo: a table of the process's
// does (a window property would cost a round trip to the platform's server
// under Wine on every message).
LRESULT CALLBACK ComboListProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* combo = comboLists.Find(wnd);
    // Read before the entry is removed below, so that the final message still reaches the list's
    // own procedure.
    const WNDPROC previous = combo ? combo->listDefProc_ : nullptr;
    if (msg == WM_CLOSE)
        return 0;
    // This is the last message a window receives. The procedure is put back and the entry removed,
    // since the system may reuse the handle value for another window; clearing subclassedList_
    // keeps the destructor from unbinding again.
    if (msg == WM_NCDESTROY && combo) {
        SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        comboLists.Unbind(wnd, combo);
        combo->subclassedList_ = nullptr;
    }
    return previous ? CallWindowProcW(previous, wnd, msg, wParam, lParam) : DefWindowProcW(wnd, msg, wParam, lParam);
}

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TWinControl(AOwner)
{
    ControlStyle = {csSetCaption, csDoubleClicks, csFixedHeight};
    SetBounds(0, 0, 145, 21);
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
    items_.reset(New<TWinItemStrings>(this, comboBoxMessages));
    canvas_.reset(New<TControlCanvas>());
    canvas_->SetControl(this);
}

TCustomComboBox::~TCustomComboBox()
{
    // A list that outlives its combo box must not lead back to it.
    if (subclassedList_)
        comboLists.Unbind(subclassedList_, this);
}

void TCustomComboBox::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, L"COMBOBOX");
    // Indexed by style_, so the entries must follow the order of TComboBoxStyle, and a new style
    // needs an entry here. Both owner-drawn styles are drop-down lists, which have no edit.
    static const DWORD styles[] = {CBS_DROPDOWN, CBS_SIMPLE, CBS_DROPDOWNLIST,
                                   CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED,
                                   CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE};
    Params.Style |= WS_VSCROLL | CBS_HASSTRINGS | CBS_AUTOHSCROLL | styles[style_];
    if (sorted_)
        Params.Style |= CBS_SORT;
    // The window's height includes the dropped list.
    Params.Height = std::max(GetHeight(), 0) + GetItemHeight() * dropDownCount_ + 2;
}

void TCustomComboBox::CreateWnd()
{
    TWinControl::CreateWnd();
    // A limit of 0 leaves the length to the system's own maximum.
    SendMessageW(handle_, CB_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
    if (style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable) {
        // The first call sets the height of the list's items, the second, with index -1, that of
        // the selection field.
        SendMessageW(handle_, CB_SETITEMHEIGHT, 0, itemHeight_);
        SendMessageW(handle_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), itemHeight_);
    }
    COMBOBOXINFO info{sizeof(info)};
    if (GetComboBoxInfo(handle_, &info)) {
        listHandle_ = info.hwndList;
        // A combo box without an edit reports itself as the item window; editHandle_ is then null,
        // which the rest of the class takes to mean "no edit".
        editHandle_ = info.hwndItem != handle_ ? info.hwndItem : nullptr;
    }
    // A list already in the table is not subclassed again: ComboListProc would be stored as its
    // own predecessor and call itself without end.
    if (listHandle_ && !comboLists.Find(listHandle_)) {
        subclassedList_ = listHandle_;
        // Bound before the procedure is swapped, so that ComboListProc can already find the combo
        // box when the first message arrives.
        comboLists.Bind(listHandle_, this);
        listDefProc_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(listHandle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ComboListProc)));
    }
    if (editHandle_) {
        editDefProc_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(editHandle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ComboEditProc)));
    }
    // Items, then selection, then text: the index needs its item, and the text is written only if
    // no item is selected.
    items_->RestoreToWindow();
    if (itemIndex_ >= 0)
        SetItemIndex(itemIndex_);
    // The platform's combo box takes no text from its window name: a text
    // set before the window existed (or typed before it was re-created)
    // that is no item goes into the edit here.
    if (editHandle_ && !text_.empty() && SendMessageW(handle_, CB_GETCURSEL, 0, 0) < 0)
        SendMessageW(handle_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text_.c_str()));
}

void TCustomComboBox::DestroyWnd()
{
    itemIndex_ = GetItemIndex();
    items_->SaveFromWindow();
    // The edit gets its own procedure back before the handles are cleared, so the messages of its
    // destruction do not pass through ComboEditProc. The list is left alone here; ComboListProc
    // undoes its own change when the list is destroyed.
    if (editHandle_ && editDefProc_)
        SetWindowLongPtrW(editHandle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editDefProc_));
    editHandle_ = nullptr;
    listHandle_ = nullptr;
    editDefProc_ = nullptr;
    TWinControl::DestroyWnd();
}

// The focus and the keys go to the inner edit, not to the combo box window, so the control's key
// events are raised from here. What is not consumed continues to the edit's own procedure.
void TCustomComboBox::EditWndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_SETFOCUS:
        // Focus in the inner edit is focus in the combo box.
        if (TCustomForm* form = GetParentForm(this))
            if (!form->SetFocusedControl(this))
                return;
        break;
    case WM_CHAR: {
        TWMKey k(Message);
        // A key that the handler consumed never reaches the edit, so it types nothing.
        if (DoKeyPress(k))
            return;
        break;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        TWMKey k(Message);
        if (DoKeyDown(k))
            return;
        break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        TWMKey k(Message);
        if (DoKeyUp(k))
            return;
        break;
    }
    default:
        break;
    }
    Message.Result = CallWindowProcW(editDefProc_, editHandle_, Message.Msg, Message.WParam, Message.LParam);
}

int TCustomComboBox::GetItemIndex()
{
    if (!handle_)
        return itemIndex_;
    return static_cast<int>(SendMessageW(handle_, CB_GETCURSEL, 0, 0));
}

void TCustomComboBox::SetItemIndex(int value)
{
    if (!handle_) {
        itemIndex_ = value;
        return;
    }
    // Setting the selection by message sends no CBN_SELCHANGE, so neither Click nor Select runs;
    // -1 clears the selection.
    SendMessageW(handle_, CB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

void TCustomComboBox::SetStyle(TComboBoxStyle value)
{
    if (style_ == value)
        return;
    style_ = value;
    RecreateWnd();
}

int TCustomComboBox::GetItemHeight()
{
    if (handle_ && (style_ == csDropDown || style_ == csSimple || style_ == csDropDownList))
        return static_cast<int>(SendMessageW(handle_, CB_GETITEMHEIGHT, 0, 0));
    return itemHeight_;
}

void TCustomComboBox::SetItemHeight(int value)
{
    if (value <= 0 || value == itemHeight_)
        return;
    itemHeight_ = value;
    RecreateWnd();
}

void TCustomComboBox::SetDropDownCount(int value)
{
    // CreateParams uses this count too: a control 21 high with items of 16 and a count of 8 asks
    // for 21 + 16 * 8 + 2 = 151.
    dropDownCount_ = std::max(1, value);
    if (handle_)
        SendMessageW(handle_, CB_SETMINVISIBLE, static_cast<WPARAM>(dropDownCount_), 0);
}

bool TCustomComboBox::GetDroppedDown()
{
    return handle_ && SendMessageW(handle_, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

void TCustomComboBox::SetDroppedDown(bool value)
{
    SendMessageW(GetHandle(), CB_SHOWDROPDOWN, value, 0);
}

void TCustomComboBox::SetSorted(bool value)
{
    if (sorted_ == value)
        return;
    sorted_ = value;
    items_->SetSorted(value);
    RecreateWnd();
}

void TCustomComboBox::SetMaxLength(int value)
{
    maxLength_ = std::max(0, value);
    if (handle_)
        SendMessageW(handle_, CB_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
}

int TCustomComboBox::GetSelStart()
{
    DWORD start = 0;
    SendMessageW(GetHandle(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), 0);
    return static_cast<int>(start);
}

void TCustomComboBox::SetSelStart(int value)
{
    // Equal start and end place the caret without selecting anything.
    SendMessageW(GetHandle(), CB_SETEDITSEL, 0, MAKELPARAM(value, value));
}

int TCustomComboBox::GetSelLength()
{
    DWORD start = 0, end = 0;
    SendMessageW(GetHandle(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(end - start);
}

void TCustomComboBox::SetSelLength(int value)
{
    int start = GetSelStart();
    // Keeps the start and moves the end: start 2 and length 3 select from 2 to 5.
    SendMessageW(GetHandle(), CB_SETEDITSEL, 0, MAKELPARAM(start, start + value));
}

void TCustomComboBox::SelectAll()
{
    // An end of -1 reaches to the end of the text, whatever its length.
    SendMessageW(GetHandle(), CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
}

void TCustomComboBox::Clear()
{
    SetText(String());
    items_->Clear();
}

void TCustomComboBox::Change()
{
    TControl::Changed();
    if (OnChange)
        OnChange(this);
}

void TCustomComboBox::Select()
{
    // OnSelect takes the place of the change event: when it is assigned, choosing an item does not
    // call Change.
    if (OnSelect)
        OnSelect(this);
    else
        Change();
}

void TCustomComboBox::DropDown()
{
    if (OnDropDown)
        OnDropDown(this);
}

void TCustomComboBox::CloseUp()
{
    if (OnCloseUp)
        OnCloseUp(this);
}

void TCustomComboBox::DrawItem(int Index, TRect Rect, UINT State)
{
    if (OnDrawItem) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    canvas_->FillRect(Rect);
    // The index is -1 when the closed box has no item to show; then only the background is
    // painted.
    if (Index >= 0 && Index < items_->Count())
        canvas_->TextOut(Rect.left + 2, Rect.top, items_->Get(Index));
}

void TCustomComboBox::MeasureItem(int Index, int& Height)
{
    if (OnMeasureItem)
        OnMeasureItem(this, Index, Height);
}

void TCustomComboBox::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CN_COMMAND:
        switch (HIWORD(Message.WParam)) {
        case CBN_DBLCLK: DblClick(); break;
        case CBN_EDITCHANGE: Change(); break;
        case CBN_DROPDOWN: DropDown(); break;
        case CBN_CLOSEUP: CloseUp(); break;
        // A combo box without an edit skips the text step. Click runs before Select.
        case CBN_SELCHANGE:
            // The edit shows the chosen item before the handlers look at Text.
            if (editHandle_ && GetItemIndex() >= 0)
                SetWindowTextW(editHandle_, items_->Get(GetItemIndex()).c_str());
            Click();
            Select();
            break;
        default: break;
        }
        return;
    case CN_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
        canvas_->SetHandle(dis->hDC);
        canvas_->SetFont(GetFont());
        canvas_->SetBrush(GetBrush());
        if (dis->itemState & ODS_SELECTED) {
            canvas_->GetBrush()->SetColor(clHighlight);
            canvas_->GetFont()->SetColor(clHighlightText);
        }
        // Unlike the list box, this passes -1 on to DrawItem, so an OnDrawItem handler must be
        // ready for it.
        DrawItem(static_cast<int>(dis->itemID), dis->rcItem, dis->itemState);
        if (dis->itemState & ODS_FOCUS)
            DrawFocusRect(dis->hDC, &dis->rcItem);
        canvas_->SetHandle(nullptr);
        Message.Result = TRUE;
        return;
    }
    case CN_MEASUREITEM: {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
        int height = itemHeight_;
        if (style_ == csOwnerDrawVariable)
            MeasureItem(static_cast<int>(mis->itemID), height);
        mis->itemHeight = static_cast<UINT>(std::max(height, 1));
        Message.Result = TRUE;
        return;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        // The inner edit and list take the combo's colours.
        if (reinterpret_cast<HWND>(Message.LParam) == editHandle_ ||
            reinterpret_cast<HWND>(Message.LParam) == listHandle_) {
            // Text and background colours go into the child's device context, and the returned
            // brush fills the rest of its area. It stays the control's brush; the system does not
            // delete it.
            HDC dc = reinterpret_cast<HDC>(Message.WParam);
            SetTextColor(dc, ColorToRGB(GetFont()->GetColor()));
            SetBkColor(dc, ColorToRGB(GetColor()));
            Message.Result = reinterpret_cast<LRESULT>(GetBrush()->GetHandle());
            return;
        }
        break;
    default:
        break;
    }
    TWinControl::Dispatch(Message);
}
