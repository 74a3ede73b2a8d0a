// Panels, splitters, paint boxes and timers.
#include "ExtCtrls.h"
#include "OwnTimers.h"
#include <algorithm>
#include <map>

// Draws and lays out panels, splitters, paint boxes and images, and routes system timer ticks to
// timer objects. Frame3D draws nested one-pixel frames and shrinks the caller's rectangle to what
// is left inside, which lets panel painting stack bevels, fill and caption on one rectangle. A
// splitter finds its neighbour on mouse down, then resizes it through the parent's layout on each
// move. An image derives both its painting and its opaque flag from DestRect. Timers share one map
// from system id to object, which UpdateTimer keeps in step with the running timers.
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width)
{
    TPen* pen = Canvas->GetPen();
    pen->SetWidth(1);
    // Right and bottom are exclusive, so they are moved onto the last pixel for drawing and moved
    // back at the end. A 0,0,10,10 rectangle with Width 1 gets lines at 0 and 9 and returns as
    // 1,1,9,9.
    --Rect.right;
    --Rect.bottom;
    for (int i = 0; i < Width; ++i) {
        pen->SetColor(TopColor);
        TPoint top[] = {{Rect.left, Rect.bottom}, {Rect.left, Rect.top}, {Rect.right, Rect.top}};
        Canvas->Polyline(top, 3);
        pen->SetColor(BottomColor);
        // GDI lines leave out their end point, so going to left - 1 still paints the bottom left
        // corner. Both shared corners end up in BottomColor.
        TPoint bottom[] = {{Rect.right, Rect.top}, {Rect.right, Rect.bottom}, {Rect.left - 1, Rect.bottom}};
        Canvas->Polyline(bottom, 3);
        InflateRect(&Rect, -1, -1);
    }
    ++Rect.right;
    ++Rect.bottom;
}

// ---------------------------------------------------------------------------
TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner)
{
    // csOpaque holds because Paint fills everything inside the bevels.
    ControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque,
                    csDoubleClicks, csReplicatable};
    SetBounds(0, 0, 185, 41);
    SetParentColor(false);
    SetColor(clBtnFace);
}

void TCustomPanel::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    if (borderStyle_ == bsSingle)
        Params.ExStyle |= WS_EX_CLIENTEDGE;
    // These class styles would make the system repaint the whole window on every resize; without
    // them, the WM_SIZE branch in Dispatch decides through fullRepaint_.
    Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomPanel::AdjustClientRect(RECT& Rect)
{
    TCustomControl::AdjustClientRect(Rect);
    // Must match what Paint takes off with Frame3D, or children would overlap the bevels. Two
    // bevels of width 2 inset each side by 4.
    int inset = (bevelOuter_ != bvNone ? bevelWidth_ : 0) + (bevelInner_ != bvNone ? bevelWidth_ : 0);
    InflateRect(&Rect, -inset, -inset);
}

void TCustomPanel::Paint()
{
    // Indexed by alignment_ and verticalAlignment_, so the entries must follow the order of those
    // enums.
    static const UINT alignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    static const UINT layouts[] = {DT_TOP, DT_VCENTER, DT_BOTTOM};
    TCanvas* canvas = GetCanvas();
    // Each Frame3D call shrinks r, so the inner bevel nests inside the outer one, and the fill and
    // the caption use only the remaining area.
    TRect r(0, 0, GetClientWidth(), GetClientHeight());
    if (bevelOuter_ != bvNone)
        Frame3D(canvas, r, bevelOuter_ == bvLowered ? clBtnShadow : clBtnHighlight,
                bevelOuter_ == bvLowered ? clBtnHighlight : clBtnShadow, bevelWidth_);
    if (bevelInner_ != bvNone)
        Frame3D(canvas, r, bevelInner_ == bvLowered ? clBtnShadow : clBtnHighlight,
                bevelInner_ == bvLowered ? clBtnHighlight : clBtnShadow, bevelWidth_);
    canvas->GetBrush()->SetColor(GetColor());
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->FillRect(r);
    String caption = GetCaption();
    if (showCaption_ && !caption.empty()) {
        HDC dc = canvas->GetHandle();
        TSelectObject font(dc, GetFont()->GetHandle());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ColorToRGB(GetEnabled() ? GetFont()->GetColor() : clGrayText));
        // DT_VCENTER and DT_BOTTOM work only together with DT_SINGLELINE. Without DT_NOPREFIX, an
        // ampersand in the caption underlines the next character.
        DrawTextW(dc, caption.c_str(), -1, &r,
                  DT_SINGLELINE | DT_EXPANDTABS | alignments[alignment_] | layouts[verticalAlignment_]);
    }
}

void TCustomPanel::SetBevelInner(TBevelCut value)
{
    if (bevelInner_ == value)
        return;
    bevelInner_ = value;
    // The bevel changes the client rectangle given by AdjustClientRect, so aligned children must
    // be placed again before the repaint.
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut value)
{
    if (bevelOuter_ == value)
        return;
    bevelOuter_ = value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int value)
{
    // Widths below 1 are ignored; a bevel is removed by setting it to bvNone instead.
    if (bevelWidth_ == value || value < 1)
        return;
    bevelWidth_ = value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle value)
{
    if (borderStyle_ == value)
        return;
    borderStyle_ = value;
    // The border is an extended window style chosen in CreateParams, so the window is built anew
    // to show it.
    RecreateWnd();
}

void TCustomPanel::SetAlignment(TAlignment value)
{
    alignment_ = value;
    Invalidate();
}

void TCustomPanel::SetVerticalAlignment(TTextLayout value)
{
    verticalAlignment_ = value;
    Invalidate();
}

void TCustomPanel::SetParentBackground(bool value)
{
    if (value)
        ControlStyle << csParentBackground;
    else
        ControlStyle >> csParentBackground;
    Invalidate();
}

void TCustomPanel::SetShowCaption(bool value)
{
    showCaption_ = value;
    Invalidate();
}

void TCustomPanel::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_TEXTCHANGED:
    case CM_COLORCHANGED:
        TCustomControl::Dispatch(Message);
        Invalidate();
        return;
    case WM_ERASEBKGND:
        // Paint covers the whole client area.
        Message.Result = 1;
        return;
    case WM_SIZE:
        TCustomControl::Dispatch(Message);
        // Bevels move with the edges; the whole panel repaints.
        if (fullRepaint_ && HandleAllocated())
            InvalidateShownWindow(Handle(), nullptr, false);
        return;
    default:
        break;
    }
    TCustomControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------
TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetAlign(alLeft);
    SetBounds(0, 0, 3, 100);
    SetCursor(crHSplit);
    SetColor(clBtnFace);
}

void TSplitter::SetBeveled(bool value)
{
    beveled_ = value;
    Invalidate();
}

void TSplitter::Paint()
{
    TCanvas* canvas = GetCanvas();
    TRect r(0, 0, GetWidth(), GetHeight());
    canvas->GetBrush()->SetColor(GetColor());
    canvas->FillRect(r);
    if (beveled_) {
        // Shrinks across the bar and grows along it, so the bevel's short ends fall outside the
        // control and only the long lines show. A vertical bar 5 wide gets lines at x = 1 and x =
        // 3.
        if (GetAlign() == alLeft || GetAlign() == alRight)
            InflateRect(&r, -1, 2);
        else
            InflateRect(&r, 2, -1);
        TRect edge = r;
        Frame3D(canvas, edge, clBtnHighlight, clBtnShadow, 1);
    }
}

TControl* TSplitter::FindResizeControl() const
{
    TWinControl* parent = GetParent();
    if (!parent)
        return nullptr;
    // The neighbour on the splitter's aligned side: the one whose far edge
    // touches the splitter.
    POINT p{};
    switch (GetAlign()) {
    case alLeft: p = {GetLeft() - 1, GetTop()}; break;
    case alRight: p = {GetLeft() + GetWidth(), GetTop()}; break;
    case alTop: p = {GetLeft(), GetTop() - 1}; break;
    case alBottom: p = {GetLeft(), GetTop() + GetHeight()}; break;
    default: return nullptr;
    }
    // Only the axis across the splitter is compared, and the first match in the parent's order
    // wins. With the splitter at left 100, p.x is 99, which lies inside a neighbour spanning 0 to
    // 100.
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (c == this || !c->GetVisible() || !c->GetEnabled() || c->GetAlign() != GetAlign())
            continue;
        RECT r = c->GetBoundsRect();
        bool hit = GetAlign() == alLeft || GetAlign() == alRight ? p.x >= r.left && p.x < r.right
                                                                  : p.y >= r.top && p.y < r.bottom;
        if (hit)
            return c;
    }
    return nullptr;
}

int TSplitter::SizeOf(TControl* c) const
{
    return GetAlign() == alLeft || GetAlign() == alRight ? c->GetWidth() : c->GetHeight();
}

int TSplitter::MaxSize() const
{
    // The control may grow until the client-aligned neighbour is MinSize.
    TWinControl* parent = GetParent();
    int room = 0;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (c->GetVisible() && c->GetAlign() == alClient)
            room = std::max(room, SizeOf(c));
    }
    // Needs control_ set. A control of 100 beside a client area of 300 with a minimum of 30 may
    // reach 370; with no client-aligned control room is 0, so it cannot grow.
    return SizeOf(control_) + std::max(0, room - minSize_);
}

void TSplitter::UpdateControlSize(int newSize)
{
    bool accept = true;
    if (OnCanResizeSplitter)
        OnCanResizeSplitter(this, newSize, accept);
    // Checked after the handler has run, so a refusal or an unchanged size causes no layout and no
    // OnMoved.
    if (!accept || newSize == SizeOf(control_))
        return;
    TWinControl* parent = GetParent();
    // Holds the parent's alignment back while the bounds change; one Realign then settles the
    // layout before OnMoved is raised.
    parent->DisableAlign();
    switch (GetAlign()) {
    case alLeft: control_->SetWidth(newSize); break;
    case alTop: control_->SetHeight(newSize); break;
    case alRight:
        // The far edge stays put: left 400 and width 100 resized to 120 gives left 380, still
        // ending at 500.
        control_->SetBounds(control_->GetLeft() + control_->GetWidth() - newSize, control_->GetTop(), newSize,
                            control_->GetHeight());
        break;
    case alBottom:
        control_->SetBounds(control_->GetLeft(), control_->GetTop() + control_->GetHeight() - newSize,
                            control_->GetWidth(), newSize);
        break;
    default: break;
    }
    parent->EnableAlign();
    parent->Realign();
    if (OnMoved)
        OnMoved(this);
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    // Without a matching neighbour no drag starts, so the later code can rely on control_ and its
    // parent.
    control_ = FindResizeControl();
    if (!control_)
        return;
    downPos_ = {X, Y};
    startSize_ = SizeOf(control_);
    dragging_ = true;
}

void TSplitter::MouseMove(TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!dragging_ || !control_)
        return;
    // Coordinates are the splitter's own, which moves as the control grows:
    // measure against where the drag started in the parent.
    int delta = 0;
    switch (GetAlign()) {
    case alLeft: delta = X - downPos_.x; break;
    case alRight: delta = downPos_.x - X; break;
    case alTop: delta = Y - downPos_.y; break;
    case alBottom: delta = downPos_.y - Y; break;
    default: break;
    }
    // The offset is added to the current size, because the splitter follows the control. Pressed
    // at X = 1 and moved to 11, a control of 100 becomes 110, and the bar then lies under the
    // pointer at 1 again. The inner max keeps the upper bound from falling below the lower one,
    // which std::clamp requires.
    int newSize = std::clamp(SizeOf(control_) + delta, minSize_, std::max(minSize_, MaxSize()));
    if (resizeStyle_ != rsNone)
        UpdateControlSize(newSize);
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    dragging_ = false;
}

// ---------------------------------------------------------------------------
TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner)
{
    ControlStyle << csReplicatable;
    SetBounds(0, 0, 105, 105);
}

void TPaintBox::Paint()
{
    if (OnPaint)
        OnPaint(this);
}

// ---------------------------------------------------------------------------
TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner)
{
    ControlStyle << csReplicatable;
    SetBounds(0, 0, 105, 105);
    picture_.reset(New<TPicture>());
    // Changes made inside the picture take the same path as the property setters.
    picture_->OnChange = [this](TObject* s) { PictureChanged(s); };
}

TImage::~TImage() = default;

void TImage::SetStretch(bool value)
{
    stretch_ = value;
    PictureChanged(this);
}

void TImage::SetCenter(bool value)
{
    center_ = value;
    PictureChanged(this);
}

void TImage::SetProportional(bool value)
{
    proportional_ = value;
    PictureChanged(this);
}

void TImage::SetTransparent(bool value)
{
    transparent_ = value;
    PictureChanged(this);
}

void TImage::PictureChanged(TObject*)
{
    if (TGraphic* g = picture_->GetGraphic())
        g->SetTransparent(transparent_);
    // Resizing comes before DestRect, so the opaque test below sees the new size.
    if (GetAutoSize() && picture_->GetWidth() > 0 && picture_->GetHeight() > 0)
        SetBounds(GetLeft(), GetTop(), picture_->GetWidth(), picture_->GetHeight());
    // Only a picture covering the whole control hides what is behind it.
    TRect dest = DestRect();
    // A centred 200 by 200 picture in a 105 by 105 control starts at -47 and ends at 153, so it
    // counts as covering.
    if (picture_->GetGraphic() && !transparent_ && dest.left <= 0 && dest.top <= 0 &&
        dest.right >= GetWidth() && dest.bottom >= GetHeight())
        ControlStyle << csOpaque;
    else
        ControlStyle >> csOpaque;
    Invalidate();
}

bool TImage::CanAutoSize(int& NewWidth, int& NewHeight)
{
    // Without a picture size the caller's values are left as they were.
    if (picture_->GetWidth() <= 0 || picture_->GetHeight() <= 0)
        return false;
    NewWidth = picture_->GetWidth();
    NewHeight = picture_->GetHeight();
    return true;
}

TRect TImage::DestRect() const
{
    int w = picture_->GetWidth(), h = picture_->GetHeight();
    int cw = GetWidth(), ch = GetHeight();
    // Proportional alone only shrinks a picture that is too large; together with stretch it also
    // enlarges.
    if (stretch_ || (proportional_ && (w > cw || h > ch))) {
        if (proportional_ && w > 0 && h > 0) {
            // Fit inside, keeping the picture's proportions.
            if (static_cast<long long>(cw) * h > static_cast<long long>(ch) * w) {
                // The width is computed while h still holds the picture's own height, so these two
                // lines cannot be swapped.
                w = MulDiv(w, ch, h);
                h = ch;
            } else {
                h = MulDiv(h, cw, w);
                w = cw;
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    TRect r(0, 0, w, h);
    if (center_)
        OffsetRect(&r, (cw - w) / 2, (ch - h) / 2);
    return r;
}

void TImage::Paint()
{
    TGraphic* g = picture_->GetGraphic();
    if (!g || g->GetEmpty())
        return;
    TRect dest = DestRect();
    // Matching sizes are drawn without scaling.
    if (dest.Width() == g->GetWidth() && dest.Height() == g->GetHeight())
        GetCanvas()->Draw(dest.left, dest.top, g);
    else
        GetCanvas()->StretchDraw(dest, g);
}

// ---------------------------------------------------------------------------
namespace {
// The system callback receives just an id, so this map leads back to the object. An entry exists
// while that timer's id_ is nonzero.
std::map<UINT_PTR, TTimer*> timers;
}

void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD)
{
    auto it = timers.find(id);
    // A tick whose id has already been removed is dropped.
    if (it == timers.end())
        return;
    // The pointer is copied out because the handler may disable the timer, which erases the map
    // entry and invalidates the iterator.
    TTimer* timer = it->second;
    try {
        timer->Timer();
    } catch (...) {
        if (Application)
            Application->HandleException(timer);
    }
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner)
{
    UpdateTimer();
}

TTimer::~TTimer()
{
    // Clearing the flag first makes UpdateTimer only stop the timer and drop its map entry, so no
    // tick can reach a destroyed object.
    enabled_ = false;
    UpdateTimer();
}

void TTimer::UpdateTimer()
{
    // Any running timer is stopped first, so a changed interval starts a full new period. When no
    // timer can be had, the throw leaves id_ at 0 and the map without an entry.
    if (id_) {
        KillOwnTimer(nullptr, id_);
        timers.erase(id_);
        id_ = 0;
    }
    // An interval of 0 means no timer, even when enabled. During loading the start is put off
    // until Loaded.
    if (enabled_ && interval_ > 0 && !ComponentState().Contains(csLoading)) {
        id_ = SetOwnTimer(nullptr, 0, interval_, TimerProc);
        if (!id_)
            throw EOutOfResources(L"Not enough timers available");
        timers[id_] = this;
    }
}

void TTimer::SetEnabled(bool value)
{
    if (enabled_ == value)
        return;
    enabled_ = value;
    UpdateTimer();
}

void TTimer::SetInterval(Cardinal value)
{
    if (interval_ == value)
        return;
    interval_ = value;
    UpdateTimer();
}

void TTimer::Loaded()
{
    TComponent::Loaded();
    // Starts what UpdateTimer held back while csLoading was set, so the base class goes first.
    UpdateTimer();
}

void TTimer::Timer()
{
    if (OnTimer)
        OnTimer(this);
}
