// Scrolling containers: the range follows the children, the scroll bars
// move them.
#include "Forms.h"
#include "ScopeExit.h"
#include <algorithm>

// The size of the client area along this bar's direction. It shrinks when the other bar appears,
// so it is asked anew each time.
int TControlScrollBar::ClientSize() const
{
    RECT r = control_->GetClientRect();
    return kind_ == sbHorizontal ? r.right - r.left : r.bottom - r.top;
}

// The furthest scroll position: a range of 500 in a client area of 200 gives 300. It is 0 when
// everything fits.
int TControlScrollBar::MaxPosition() const
{
    return std::max(0, range_ - ClientSize());
}

bool TControlScrollBar::IsScrollBarVisible() const
{
    return visible_ && range_ > ClientSize();
}

// A negative range counts as 0. Updating the bars afterwards also pulls back a position the new
// range no longer allows.
void TControlScrollBar::SetRange(int value)
{
    range_ = std::max(0, value);
    control_->UpdateScrollBars();
}

// Every scroll goes through here, so position_ is clamped to 0 and MaxPosition(). Children move
// against the scroll: from 0 to 30 the delta is -30, and a child at top 100 goes to 70.
void TControlScrollBar::SetPosition(int value)
{
    value = std::clamp(value, 0, MaxPosition());
    if (value == position_)
        return;
    int delta = position_ - value;
    // Set before the children move, since CalcAutoRange() adds position_ to their coordinates and
    // the two must agree.
    position_ = value;
    if (kind_ == sbHorizontal)
        control_->ScrollBy(delta, 0);
    else
        control_->ScrollBy(0, delta);
    if (control_->HandleAllocated())
        SetScrollPos(control_->Handle(), kind_ == sbHorizontal ? SB_HORZ : SB_VERT, position_, TRUE);
}

void TControlScrollBar::SetVisible(bool value)
{
    visible_ = value;
    control_->UpdateScrollBars();
}

void TControlScrollBar::Assign(TPersistent* Source)
{
    if (auto* s = dynamic_cast<TControlScrollBar*>(Source)) {
        increment_ = s->increment_;
        margin_ = s->margin_;
        visible_ = s->visible_;
        // The range comes before the position, which is clamped against it.
        SetRange(s->range_);
        SetPosition(s->position_);
        return;
    }
    TPersistent::Assign(Source);
}

// Brings the position back into range even without a window, then hands the state to the window's
// bar if there is one.
void TControlScrollBar::Update()
{
    HWND wnd = control_->HandleAllocated() ? control_->Handle() : nullptr;
    if (position_ > MaxPosition())
        SetPosition(MaxPosition());
    if (!wnd)
        return;
    SCROLLINFO si{sizeof(si)};
    si.fMask = SIF_ALL;
    si.nMin = 0;
    // Windows lets a bar scroll up to nMax - nPage + 1. For range 500 and client 200 that is 499 -
    // 200 + 1 = 300, the same as MaxPosition(). An nMax of 0 with no page hides the bar.
    si.nMax = IsScrollBarVisible() ? range_ - 1 : 0;
    si.nPage = IsScrollBarVisible() ? static_cast<UINT>(ClientSize()) : 0;
    si.nPos = position_;
    SetScrollInfo(wnd, kind_ == sbHorizontal ? SB_HORZ : SB_VERT, &si, TRUE);
}

void TControlScrollBar::ScrollMessage(int code, int pos)
{
    // A page is nine tenths of the client area, so 200 pixels scroll by 180 and a strip stays in
    // view. At least 1 keeps a tiny window scrolling.
    int page = std::max(1, ClientSize() * 9 / 10);
    switch (code) {
    case SB_LINEUP: SetPosition(position_ - increment_); break;
    case SB_LINEDOWN: SetPosition(position_ + increment_); break;
    case SB_PAGEUP: SetPosition(position_ - page); break;
    case SB_PAGEDOWN: SetPosition(position_ + page); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        // The message's position has 16 bits; the scroll info has them all.
        SCROLLINFO si{sizeof(si)};
        si.fMask = SIF_TRACKPOS;
        if (control_->HandleAllocated() &&
            GetScrollInfo(control_->Handle(), kind_ == sbHorizontal ? SB_HORZ : SB_VERT, &si))
            pos = si.nTrackPos;
        SetPosition(pos);
        break;
    }
    case SB_TOP: SetPosition(0); break;
    case SB_BOTTOM: SetPosition(MaxPosition()); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
TScrollingWinControl::TScrollingWinControl(TComponent* AOwner) : TWinControl(AOwner)
{
    horz_.reset(New<TControlScrollBar>(this, sbHorizontal));
    vert_.reset(New<TControlScrollBar>(this, sbVertical));
    ControlStyle << csAcceptsControls;
}

TScrollingWinControl::~TScrollingWinControl() = default;

void TScrollingWinControl::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    // Without these two styles a change of size does not repaint the whole window.
    Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TScrollingWinControl::CreateWnd()
{
    TWinControl::CreateWnd();
    // Ranges set before the window existed were only kept in the fields; now they reach its bars.
    UpdateScrollBars();
}

void TScrollingWinControl::SetAutoScroll(bool value)
{
    if (autoScroll_ == value)
        return;
    autoScroll_ = value;
    if (value)
        CalcAutoRange();
    else {
        // A range of 0 also scrolls back to the start, as 0 is then the only position allowed.
        horz_->SetRange(0);
        vert_->SetRange(0);
    }
}

void TScrollingWinControl::EnableAutoRange()
{
    // Calls nest: only the one that brings the level to 0 recalculates, and a surplus call does
    // nothing.
    if (autoRangeLevel_ > 0 && --autoRangeLevel_ == 0)
        CalcAutoRange();
}

// Adding the position undoes the scroll: a child at left -30, 100 wide, with position 50 needs a
// range of 120. Children aligned to the top or bottom count only for the height, those aligned
// left or right only for the width, and alClient for neither, since its size follows the client
// area.
void TScrollingWinControl::CalcAutoRange()
{
    if (!autoScroll_ || autoRangeLevel_ > 0 || ComponentState().Contains(csLoading))
        return;
    // The range covers every child not stuck to an edge, as if unscrolled.
    int right = 0, bottom = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!c->GetVisible())
            continue;
        TAlign a = c->GetAlign();
        if (a == alNone || a == alLeft || a == alRight || a == alTop || a == alBottom || a == alCustom) {
            if (a != alTop && a != alBottom && a != alClient)
                right = std::max(right, c->GetLeft() + c->GetWidth() + horz_->position_);
            if (a != alLeft && a != alRight && a != alClient)
                bottom = std::max(bottom, c->GetTop() + c->GetHeight() + vert_->position_);
        }
    }
    // Written directly, not through SetRange(), so that the bars are updated once with both ranges
    // in place.
    horz_->range_ = right;
    vert_->range_ = bottom;
    UpdateScrollBars();
}

// Showing or hiding a bar resizes the client area, and the WM_SIZE leads back here through
// CalcAutoRange(). The flag ends that recursion, and the scope exit resets it even after an
// exception.
void TScrollingWinControl::UpdateScrollBars()
{
    if (updatingBars_)
        return;
    updatingBars_ = true;
    const TScopeExit reset([this] { updatingBars_ = false; });
    // Showing one bar narrows the client area, which may call for the other.
    for (int pass = 0; pass < 2; ++pass) {
        horz_->Update();
        vert_->Update();
    }
}

// Alignment is held off while the children move one by one. The pending flag is then cleared
// because all of them moved by the same amount, which AdjustClientRect() allows for.
void TScrollingWinControl::ScrollBy(int DeltaX, int DeltaY)
{
    if (DeltaX == 0 && DeltaY == 0)
        return;
    DisableAlign();
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        c->SetBounds(c->GetLeft() + DeltaX, c->GetTop() + DeltaY, c->GetWidth(), c->GetHeight());
    }
    ControlState >> csAlignmentNeeded;
    EnableAlign();
    if (HandleAllocated())
        InvalidateShownWindow(Handle(), nullptr, true);
}

// Scrolls just far enough to show the control. In a client area 200 wide, a control at 150 that is
// 100 wide overshoots by 50 and scrolls by 50. One at 20 that is 300 wide overshoots by 120, but
// the minimum limits the scroll to 20, so its left edge stays visible.
void TScrollingWinControl::ScrollInView(TControl* AControl)
{
    if (!AControl || !ContainsControl(AControl))
        return;
    POINT p = AControl->ClientToParent({0, 0}, this);
    RECT client = GetClientRect();
    if (p.x < 0)
        horz_->SetPosition(horz_->position_ + p.x);
    else if (p.x + AControl->GetWidth() > client.right)
        horz_->SetPosition(horz_->position_ + std::min(p.x, p.x + AControl->GetWidth() - client.right));
    if (p.y < 0)
        vert_->SetPosition(vert_->position_ + p.y);
    else if (p.y + AControl->GetHeight() > client.bottom)
        vert_->SetPosition(vert_->position_ + std::min(p.y, p.y + AControl->GetHeight() - client.bottom));
}

void TScrollingWinControl::AdjustClientRect(RECT& Rect)
{
    // Aligned children stay put in the scrolled area.
    OffsetRect(&Rect, -horz_->ScrollPos(), -vert_->ScrollPos());
    TWinControl::AdjustClientRect(Rect);
}

void TScrollingWinControl::AlignControls(TControl* AControl, RECT& Rect)
{
    TWinControl::AlignControls(AControl, Rect);
    // The range is taken from the children's final places, so it waits while another alignment is
    // pending.
    if (!ControlState.Contains(csAlignmentNeeded))
        CalcAutoRange();
}

// The inherited handling goes first. The vertical bar is preferred and the horizontal one serves
// when only it is visible.
bool TScrollingWinControl::DoMouseWheel(TShiftState Shift, int WheelDelta, POINT MousePos)
{
    if (TWinControl::DoMouseWheel(Shift, WheelDelta, MousePos))
        return true;
    TControlScrollBar* bar =
        vert_->IsScrollBarVisible() ? vert_.get() : (horz_->IsScrollBarVisible() ? horz_.get() : nullptr);
    if (!bar)
        return false;
    // One notch is 120, so turning it towards the user gives -120 and scrolls three increments
    // forward.
    bar->SetPosition(bar->position_ - WheelDelta / WHEEL_DELTA * bar->increment_ * 3);
    return true;
}

void TScrollingWinControl::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_HSCROLL:
    case WM_VSCROLL:
        // Only the window's own bars; a scroll bar control's notification is reflected.
        if (Message.LParam == 0) {
            (Message.Msg == WM_HSCROLL ? horz_ : vert_)
                ->ScrollMessage(LOWORD(Message.WParam), static_cast<short>(HIWORD(Message.WParam)));
            Message.Result = 0;
            return;
        }
        break;
    case WM_SIZE:
        // The inherited handling comes first, so that the range is calculated after it has dealt
        // with the new size.
        TWinControl::Dispatch(Message);
        if (!ComponentState().Contains(csLoading))
            CalcAutoRange();
        return;
    default:
        break;
    }
    TWinControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------
TScrollBox::TScrollBox(TComponent* AOwner) : TScrollingWinControl(AOwner)
{
    // Replaces the inherited set instead of adding to it, so csAcceptsControls has to be listed
    // again.
    ControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    SetBounds(0, 0, 185, 41);
}

void TScrollBox::SetBorderStyle(TBorderStyle value)
{
    if (borderStyle_ == value)
        return;
    borderStyle_ = value;
    // The border is applied in CreateParams(), so the window has to be made again to show it.
    RecreateWnd();
}

void TScrollBox::CreateParams(TCreateParams& Params)
{
    TScrollingWinControl::CreateParams(Params);
    if (borderStyle_ == bsSingle)
        Params.ExStyle |= WS_EX_CLIENTEDGE;
}
