/*
 * Keeps the tabs in the program and treats the system tab control as a copy of them. items_ and
 * tabIndex_ hold the state; UpdateTabs empties the window and refills it, and CreateWnd does so
 * again for each new window. The plain tab control edits items_ directly, while the page control
 * rebuilds it from pages_ and then shows the active page. A click on a tab arrives as a
 * notification, updates tabIndex_ and ends in Change, where the page control switches pages before
 * the event runs.
 */
#include "TabControls.h"

#include <algorithm>
#include <commctrl.h>

TCustomTabControl::TCustomTabControl(TComponent* AOwner) : TWinControl(AOwner)
{
    ControlStyle.Include(csAcceptsControls);
    canvas_.reset(New<TControlCanvas>());
    SetBounds(0, 0, 289, 193);
    SetTabStop(true);
}

TCustomTabControl::~TCustomTabControl() = default;

void TCustomTabControl::CreateParams(TCreateParams& Params)
{
    // The tab class must be registered before a window of it can be created; repeating the call
    // does no harm.
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TAB_CLASSES};
    InitCommonControlsEx(&icc);
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, WC_TABCONTROLW);
    // Keeps the control from painting over the child windows placed on it.
    Params.Style |= WS_CLIPCHILDREN;
    if (multiLine_)
        Params.Style |= TCS_MULTILINE;
    if (ownerDraw_)
        Params.Style |= TCS_OWNERDRAWFIXED;
    switch (tabPosition_) {
    case tpBottom: Params.Style |= TCS_BOTTOM; break;
    // Vertical tabs work only together with the multi-line style, so it is set here whatever
    // multiLine_ says.
    case tpLeft: Params.Style |= TCS_VERTICAL | TCS_MULTILINE; break;
    case tpRight: Params.Style |= TCS_VERTICAL | TCS_RIGHT | TCS_MULTILINE; break;
    default: break;
    }
    if (style_ == tsButtons)
        Params.Style |= TCS_BUTTONS;
    else if (style_ == tsFlatButtons)
        Params.Style |= TCS_BUTTONS | TCS_FLATBUTTONS;
}

void TCustomTabControl::CreateWnd()
{
    TWinControl::CreateWnd();
    // The font affects the size of the tabs, so it is set before they are added and the children
    // aligned.
    SendMessageW(GetHandle(), WM_SETFONT, reinterpret_cast<WPARAM>(GetFont()->GetHandle()), 0);
    UpdateTabs();
}

void TCustomTabControl::UpdateTabs()
{
    // Without a window the state simply waits in items_ and tabIndex_ until CreateWnd calls this
    // again.
    if (!HandleAllocated())
        return;
    const HWND wnd = GetHandle();
    SendMessageW(wnd, TCM_SETIMAGELIST, 0, images_ ? reinterpret_cast<LPARAM>(images_->GetHandle()) : 0);
    SendMessageW(wnd, TCM_DELETEALLITEMS, 0, 0);
    for (size_t i = 0; i < items_.size(); ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_IMAGE;
        // The structure wants a writable pointer, but inserting only reads the text.
        item.pszText = const_cast<wchar_t*>(items_[i].Caption.c_str());
        item.iImage = items_[i].ImageIndex;
        SendMessageW(wnd, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    // The index may point past the tabs that are left: with index 2 and 2 tabs remaining it
    // becomes 1, and with none it becomes -1.
    if (tabIndex_ >= TabCount())
        tabIndex_ = TabCount() - 1;
    SendMessageW(wnd, TCM_SETCURSEL, tabIndex_, 0);
    // Other tabs can mean another number of rows, and so a different area for the children.
    Realign();
}

void TCustomTabControl::Notification(TComponent* AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    // The image list is being freed, so the pointer must go. The window is refreshed only if this
    // control is not being destroyed itself.
    if (Operation == opRemove && AComponent == images_) {
        images_ = nullptr;
        if (!ComponentState().Contains(csDestroying))
            UpdateTabs();
    }
}

void TCustomTabControl::SetImages(TCustomImageList* Value)
{
    if (images_ == Value)
        return;
    // Leaves the old list's notifications and joins the new one's, so that Notification hears when
    // the list in use is freed.
    if (images_)
        images_->RemoveFreeNotification(this);
    images_ = Value;
    if (images_)
        images_->FreeNotification(this);
    UpdateTabs();
}

void TCustomTabControl::SetOwnerDraw(bool Value)
{
    if (ownerDraw_ == Value)
        return;
    ownerDraw_ = Value;
    if (HandleAllocated())
        RecreateWnd();
}

void TCustomTabControl::SetMultiLine(bool Value)
{
    if (multiLine_ == Value)
        return;
    multiLine_ = Value;
    if (HandleAllocated())
        RecreateWnd();
}

void TCustomTabControl::SetTabPosition(TTabPosition Value)
{
    if (tabPosition_ == Value)
        return;
    tabPosition_ = Value;
    if (HandleAllocated())
        RecreateWnd();
}

void TCustomTabControl::SetStyle(TTabStyle Value)
{
    if (style_ == Value)
        return;
    style_ = Value;
    if (HandleAllocated())
        RecreateWnd();
}

int TCustomTabControl::GetTabIndex()
{
    if (HandleAllocated())
        tabIndex_ = static_cast<int>(SendMessageW(GetHandle(), TCM_GETCURSEL, 0, 0));
    return tabIndex_;
}

void TCustomTabControl::SetTabIndex(int Value)
{
    // The count is never negative, so the bounds stay in order; with no tabs both are -1, meaning
    // no selection.
    tabIndex_ = std::clamp(Value, -1, TabCount() - 1);
    if (HandleAllocated())
        SendMessageW(GetHandle(), TCM_SETCURSEL, tabIndex_, 0);
    // The window sends no notification for a selection set by message, so Change is called here,
    // even if the index stays the same.
    Change();
}

TRect TCustomTabControl::DisplayRect()
{
    RECT r = TWinControl::GetClientRect();
    // Shrinks the client rectangle to the part the tabs leave free; AdjustClientRect passes it on
    // for aligning the children.
    if (HandleAllocated())
        SendMessageW(GetHandle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    return r;
}

void TCustomTabControl::AdjustClientRect(RECT& Rect)
{
    Rect = DisplayRect();
}

void TCustomTabControl::Change()
{
    if (OnChange)
        OnChange(this);
}

void TCustomTabControl::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CN_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(Message.LParam);
        if (header && header->code == static_cast<UINT>(TCN_SELCHANGE)) {
            // Stored before Change, which finds the active page through it.
            tabIndex_ = static_cast<int>(SendMessageW(GetHandle(), TCM_GETCURSEL, 0, 0));
            Change();
        }
        break;
    }
    case CN_DRAWITEM: {
        // Owner-drawn tabs without a skin: the program draws on the canvas.
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(Message.LParam);
        if (item && OnDrawTab) {
            const TCanvasOnDC onItem(canvas_.get(), item->hDC);
            OnDrawTab(this, static_cast<int>(item->itemID), item->rcItem, (item->itemState & ODS_SELECTED) != 0);
        }
        Message.Result = 1;
        return;
    }
    case WM_SIZE:
        // The inherited handling comes first, so that the children are aligned to the new size.
        TWinControl::Dispatch(Message);
        Realign();
        return;
    default:
        break;
    }
    TWinControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------

int TTabControl::AddTab(const String& Caption, int ImageIndex)
{
    items_.push_back({Caption, ImageIndex});
    // The first tab becomes the current one, without a call to Change.
    if (tabIndex_ < 0)
        tabIndex_ = 0;
    UpdateTabs();
    return TabCount() - 1;
}

void TTabControl::ClearTabs()
{
    items_.clear();
    tabIndex_ = -1;
    UpdateTabs();
}

// ---------------------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner)
{
    ControlStyle.Include(csAcceptsControls);
    SetAlign(alClient);
    // A page stays hidden until ShowActivePage picks it.
    SetVisible(false);
}

TTabSheet::~TTabSheet()
{
    if (pageControl_)
        pageControl_->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* Value)
{
    if (pageControl_ == Value)
        return;
    // Leaves the old control first, since a page belongs to one at a time. The parent is set
    // before InsertPage, which may show the page at once.
    if (pageControl_)
        pageControl_->RemovePage(this);
    SetParent(Value);
    if (Value)
        Value->InsertPage(this);
}

void TTabSheet::SetImageIndex(int Value)
{
    imageIndex_ = Value;
    if (pageControl_)
        pageControl_->PagesChanged();
}

int TTabSheet::GetPageIndex() const
{
    if (!pageControl_)
        return -1;
    const auto& pages = pageControl_->pages_;
    const auto at = std::find(pages.begin(), pages.end(), this);
    return at == pages.end() ? -1 : static_cast<int>(at - pages.begin());
}

// ---------------------------------------------------------------------------

TPageControl::~TPageControl()
{
    // Pages that outlive the control must not call RemovePage on it from their destructors.
    for (TTabSheet* page : pages_)
        page->pageControl_ = nullptr;
}

void TPageControl::InsertPage(TTabSheet* Page)
{
    Page->pageControl_ = this;
    pages_.push_back(Page);
    if (tabIndex_ < 0)
        tabIndex_ = 0;
    PagesChanged();
}

void TPageControl::RemovePage(TTabSheet* Page)
{
    Page->pageControl_ = nullptr;
    pages_.erase(std::remove(pages_.begin(), pages_.end(), Page), pages_.end());
    // The page is already out of the list at this point; a control being destroyed needs no new
    // tabs.
    if (ComponentState().Contains(csDestroying))
        return;
    PagesChanged();
}

void TPageControl::PagesChanged()
{
    items_.clear();
    for (TTabSheet* page : pages_)
        items_.push_back({page->GetCaption(), page->GetImageIndex()});
    // Must come before ShowActivePage, because it may correct tabIndex_ after a page has gone.
    UpdateTabs();
    ShowActivePage();
}

TTabSheet* TPageControl::GetActivePage() const
{
    // The range is checked here as well, because UpdateTabs corrects the index only when there is
    // a window.
    return tabIndex_ >= 0 && tabIndex_ < PageCount() ? pages_[static_cast<size_t>(tabIndex_)] : nullptr;
}

void TPageControl::SetActivePage(TTabSheet* Page)
{
    const auto at = std::find(pages_.begin(), pages_.end(), Page);
    // A page that is not in this control, or null, is ignored.
    if (at != pages_.end())
        SetTabIndex(static_cast<int>(at - pages_.begin()));
}

void TPageControl::Change()
{
    // Pages are switched first, so an OnChange handler already sees the new one.
    ShowActivePage();
    TCustomTabControl::Change();
}

void TPageControl::ShowActivePage()
{
    TTabSheet* active = GetActivePage();
    for (TTabSheet* page : pages_)
        page->SetVisible(page == active);
}
