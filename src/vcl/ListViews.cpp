/*
 * Wraps the common-controls list view as a windowed control, keeping the view style, image list
 * and columns in its own fields so they can be set before a window exists. Setters store the value
 * and push it to the window only if there is one; CreateParams and CreateWnd replay the stored
 * state when the window is made. Items are different: they live only in the window, so adding one
 * forces its creation.
 */
#include "ListViews.h"

#include <commctrl.h>

TListView::TListView(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 250, 150);
    SetColor(clWindow);
    SetTabStop(true);
}

TListView::~TListView()
{
    // The image list can outlive this control, so it must not keep a pointer to it for its own
    // later destruction.
    if (smallImages_)
        smallImages_->RemoveFreeNotification(this);
}

void TListView::CreateParams(TCreateParams& Params)
{
    // The list view's window class must be registered before CreateSubClass can refer to it.
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, WC_LISTVIEWW);
    constexpr DWORD viewStyles[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
    // Indexed by the view style's value, so the table must keep that enum's order.
    // LVS_SHAREIMAGELISTS stops the window destroying the image list with itself; the handle
    // belongs to smallImages_.
    Params.Style |= viewStyles[viewStyle_] | LVS_SHAREIMAGELISTS;
    Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TListView::CreateWnd()
{
    TWinControl::CreateWnd();
    ApplyColors();
    ApplyImages();
    UpdateColumns();
}

void TListView::SetViewStyle(TViewStyle Value)
{
    if (viewStyle_ == Value)
        return;
    viewStyle_ = Value;
    if (HandleAllocated()) {
        constexpr DWORD views[] = {LV_VIEW_ICON, LV_VIEW_SMALLICON, LV_VIEW_LIST, LV_VIEW_DETAILS};
        SendMessageW(GetHandle(), LVM_SETVIEW, views[Value], 0);
    }
}

void TListView::SetSmallImages(TCustomImageList* Value)
{
    if (smallImages_ == Value)
        return;
    if (smallImages_)
        smallImages_->RemoveFreeNotification(this);
    smallImages_ = Value;
    if (smallImages_)
        smallImages_->FreeNotification(this);
    ApplyImages();
}

void TListView::Notification(TComponent* AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == smallImages_) {
        // Cleared before ApplyImages, so the window is given a null list instead of the handle of
        // one being destroyed.
        smallImages_ = nullptr;
        ApplyImages();
    }
}

void TListView::ApplyImages()
{
    if (!HandleAllocated())
        return;
    HIMAGELIST list = smallImages_ ? smallImages_->GetHandle() : nullptr;
    SendMessageW(GetHandle(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(list));
    if (HWND header = reinterpret_cast<HWND>(SendMessageW(GetHandle(), LVM_GETHEADER, 0, 0)))
        SendMessageW(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list));
}

// The column is owned by columns_; the caller gets a plain pointer to it. UpdateColumns is what
// carries its fields to the window.
TListColumn* TListView::AddColumn(const String& Caption, int Width, TAlignment Alignment)
{
    auto* column = New<TListColumn>();
    column->Caption = Caption;
    column->Width = Width;
    column->Alignment = Alignment;
    columns_.emplace_back(column);
    UpdateColumns();
    return column;
}

// Returns null for an index outside 0 to ColumnCount() - 1.
TListColumn* TListView::Column(int Index) const
{
    return Index >= 0 && Index < ColumnCount() ? columns_[static_cast<size_t>(Index)].get() : nullptr;
}

void TListView::UpdateColumns()
{
    if (!HandleAllocated())
        return;
    const HWND wnd = GetHandle();
    for (int i = 0; i < ColumnCount(); ++i) {
        const TListColumn* c = Column(i);
        constexpr int formats[] = {LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_CENTER};
        LVCOLUMNW lvc{};
        lvc.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        lvc.fmt = formats[c->Alignment];
        lvc.cx = c->Width;
        lvc.pszText = const_cast<wchar_t*>(c->Caption.c_str());
        if (c->ImageIndex >= 0 && smallImages_) {
            lvc.mask |= LVCF_IMAGE;
            lvc.fmt |= LVCFMT_IMAGE;
            lvc.iImage = c->ImageIndex;
        }
        // Asking for the width only tests whether column i exists. With two columns in the window
        // and three in columns_, 0 and 1 are updated and 2 is inserted, so repeated calls add no
        // duplicates.
        LVCOLUMNW existing{};
        existing.mask = LVCF_WIDTH;
        if (SendMessageW(wnd, LVM_GETCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&existing)))
            SendMessageW(wnd, LVM_SETCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&lvc));
        else
            SendMessageW(wnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&lvc));
        // The sort arrow and the image are the header item's own format
        // bits (the list does not pass its image flag on to the header).
        if (HWND header = reinterpret_cast<HWND>(SendMessageW(wnd, LVM_GETHEADER, 0, 0))) {
            HDITEMW item{};
            item.mask = HDI_FORMAT;
            if (SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item))) {
                // The format is read first so that its other bits, such as alignment, survive; the
                // old arrow and image are cleared, or a column whose sort was removed would keep
                // its arrow.
                item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN | HDF_IMAGE);
                if (c->ImageIndex >= 0 && smallImages_) {
                    item.mask |= HDI_IMAGE;
                    item.fmt |= HDF_IMAGE;
                    item.iImage = c->ImageIndex;
                }
                if (c->SortArrow == lsaUp)
                    item.fmt |= HDF_SORTUP;
                else if (c->SortArrow == lsaDown)
                    item.fmt |= HDF_SORTDOWN;
                SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            }
        }
    }
}

int TListView::AddItem(const String& Caption, const std::vector<String>& SubItems)
{
    HandleNeeded();
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    // The current item count as index places the new item at the end.
    item.iItem = static_cast<int>(SendMessageW(GetHandle(), LVM_GETITEMCOUNT, 0, 0));
    item.pszText = const_cast<wchar_t*>(Caption.c_str());
    const int index =
        static_cast<int>(SendMessageW(GetHandle(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // A failed insert gives -1, which skips the loop and is returned to the caller.
    for (size_t i = 0; i < SubItems.size() && index >= 0; ++i) {
        LVITEMW sub{};
        // Subitem 0 is the caption itself, so SubItems[0] goes to column 1.
        sub.iSubItem = static_cast<int>(i) + 1;
        sub.pszText = const_cast<wchar_t*>(SubItems[i].c_str());
        SendMessageW(GetHandle(), LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&sub));
    }
    return index;
}

void TListView::ApplyColors()
{
    if (!HandleAllocated())
        return;
    const LPARAM back = static_cast<LPARAM>(ColorToRGB(GetColor()));
    SendMessageW(GetHandle(), LVM_SETBKCOLOR, 0, back);
    // Text has its own background colour in a list view; left unset, it could differ from the rest
    // of the window.
    SendMessageW(GetHandle(), LVM_SETTEXTBKCOLOR, 0, back);
    SendMessageW(GetHandle(), LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ColorToRGB(GetFont()->GetColor())));
}

void TListView::Dispatch(TMessage& Message)
{
    TWinControl::Dispatch(Message);
    // The window's colours follow the control's.
    if (Message.Msg == CM_COLORCHANGED || Message.Msg == CM_FONTCHANGED)
        ApplyColors();
}
