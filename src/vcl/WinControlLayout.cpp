// TWinControl: bounds, children, showing, alignment, z order and scaling.
#include "Controls.h"
#include "Forms.h"
#include "ScopeExit.h"
#include <algorithm>
#include <array>
#include <mutex>
#include <vector>

namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The frame a window of these styles gets around its client area. The
// platform measures it from all its non-client metrics (about 55 us a call
// under Wine), and laying out controls before their windows exist asks
// thousands of times; the answers are kept while the border metrics stay the
// same. A caption's height costs as much to read as the whole measure, so
// frames with a caption are measured each time.
RECT FrameFor(DWORD Style, DWORD ExStyle)
{
    // Measuring an empty rectangle gives the frame alone: left and top come out negative or zero,
    // right and bottom positive or zero, so right minus left is the width both sides take
    // together.
    RECT frame{0, 0, 0, 0};
    if ((Style & WS_CAPTION) == WS_CAPTION) {
        AdjustWindowRectEx(&frame, Style, FALSE, ExStyle);
        return frame;
    }
    static constexpr int metricIds[] = {SM_CXBORDER,   SM_CYBORDER,   SM_CXEDGE,  SM_CYEDGE,
                                        SM_CXDLGFRAME, SM_CYDLGFRAME, SM_CXFRAME, SM_CYFRAME,
                                        SM_CXPADDEDBORDER};
    using TMetrics = std::array<int, std::size(metricIds)>;
    struct TFrame {
        DWORD Style, ExStyle;
        RECT Frame;
    };
    // The lock guards both the kept frames and the metrics they were measured with; the two must
    // change together.
    static std::mutex lock;
    static TMetrics measuredWith{};
    static std::vector<TFrame> frames;
    // A handful of style pairs occur; more would mean styles made up at run time.
    constexpr std::size_t MostKept = 64;

    TMetrics now;
    for (std::size_t i = 0; i < now.size(); ++i)
        now[i] = GetSystemMetrics(metricIds[i]);
    {
        const std::lock_guard<std::mutex> held(lock);
        // A changed border metric makes every kept frame stale, so all are dropped before the
        // search.
        if (now != measuredWith) {
            frames.clear();
            measuredWith = now;
        }
        for (const TFrame& f : frames)
            if (f.Style == Style && f.ExStyle == ExStyle)
                return f.Frame;
    }
    // Measured with the lock released, so a slow call does not hold up other threads. Two threads
    // may then store the same pair twice, and the search simply takes the first.
    AdjustWindowRectEx(&frame, Style, FALSE, ExStyle);
    const std::lock_guard<std::mutex> held(lock);
    // Another thread may have noted newer metrics in the meantime. This frame is then returned but
    // not kept, as it would be filed under metrics it was not measured with.
    if (now == measuredWith) {
        if (frames.size() >= MostKept)
            frames.clear();
        frames.push_back({Style, ExStyle, frame});
    }
    return frame;
}

} // namespace

// --- bounds ---------------------------------------------------------------------
void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Constraints come before the comparison, so a size they bring back to the present one counts
    // as no change.
    DoConstraints(AWidth, AHeight);
    if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_)
        return;
    if (!CanResize(AWidth, AHeight))
        return;
    if (handle_ && !IsIconic(handle_) && !IsZoomed(handle_)) {
        // The fields are not set here. The window's own WM_WINDOWPOSCHANGED leads to UpdateBounds,
        // which reads them back, so they show what the window really got.
        SetWindowPos(handle_, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        const bool sized = AWidth != width_ || AHeight != height_;
        left_ = ALeft;
        top_ = ATop;
        width_ = AWidth;
        height_ = AHeight;
        if (handle_) {
            // A maximized or minimized window keeps these as its normal
            // rectangle. The placement's show command reads as if the window
            // were shown; a hidden one (or one whose redraw is off) stays so.
            WINDOWPLACEMENT wp{sizeof(wp)};
            GetWindowPlacement(handle_, &wp);
            wp.rcNormalPosition = {ALeft, ATop, ALeft + AWidth, ATop + AHeight};
            if (!(GetWindowLongW(handle_, GWL_STYLE) & WS_VISIBLE))
                wp.showCmd = SW_HIDE;
            SetWindowPlacement(handle_, &wp);
        } else if (sized) {
            // Without a window no WM_SIZE will come, so the layout and the resize notice are done
            // here, and only for a change of size, not for a move.
            Realign();
            if (!ComponentState().Contains(csLoading))
                Resize();
        }
    }
    // Anchor rules are refreshed before alignment is asked for, because AnchorAll places controls
    // by the stored distances.
    UpdateAnchorRules();
    RequestAlign();
}

void TWinControl::UpdateBounds()
{
    if (!handle_)
        return;
    RECT old = GetBoundsRect();
    ReadHandleBounds();
    RECT now = GetBoundsRect();
    // While the parent is aligning, the new bounds come from its layout rather than from a
    // placement of the control's own, so the rules are not taken anew here.
    if (!EqualRect(&old, &now) && parent_ && !parent_->ControlState.Contains(csAligning))
        UpdateAnchorRules();
}

void TWinControl::WMWindowPosChanged(TMessage& M)
{
    auto* wp = reinterpret_cast<WINDOWPOS*>(M.LParam);
    // The flags say what did not happen, so a change of place or size shows as either bit being
    // absent.
    const bool moved = !(wp->flags & SWP_NOMOVE) || !(wp->flags & SWP_NOSIZE);
    if (moved)
        UpdateBounds();
    if (wp->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))
        Invalidate();
    DefaultHandler(M);
}

void TWinControl::WMSize(TMessage& M)
{
    // The bounds are read first so that Resize finds the new size in the fields. During loading
    // Realign only notes that alignment is due, and Resize is left out.
    UpdateBounds();
    DefaultHandler(M);
    Realign();
    if (!ComponentState().Contains(csLoading))
        Resize();
}

RECT TWinControl::GetClientRect() const
{
    if (handle_) {
        RECT r;
        ::GetClientRect(handle_, &r);
        return r;
    }
    // Without a window, the frame the window will have is taken off.
    TCreateParams params;
    {
        // The flag marks that CreateParams is being asked only for measuring, not for making a
        // window. The guard clears it even if CreateParams throws.
        measuringParams_ = true;
        const TScopeExit measured([this] { measuringParams_ = false; });
        const_cast<TWinControl*>(this)->CreateParams(params);
    }
    // Scroll bar bits are masked out, so styles that differ only in them share one entry in the
    // kept frames.
    const RECT frame = FrameFor(params.Style & ~WS_VSCROLL & ~WS_HSCROLL, params.ExStyle);
    // A control of 200 by 100 with a frame of 2 on each side leaves 196 by 96; a border width of 3
    // then leaves 190 by 90. A control smaller than its frame ends up with an empty area instead
    // of a negative one.
    RECT r{0, 0, width_ - (frame.right - frame.left), height_ - (frame.bottom - frame.top)};
    InflateRect(&r, -borderWidth_, -borderWidth_);
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

POINT TWinControl::GetClientOrigin() const
{
    if (handle_) {
        POINT p{0, 0};
        ::ClientToScreen(handle_, &p);
        return p;
    }
    return TControl::GetClientOrigin();
}

void TWinControl::SetBorderWidth(int value)
{
    if (borderWidth_ == value)
        return;
    borderWidth_ = value;
    // The frame goes first: a live window measures its client area again during this call, and
    // Realign then reads the new one. Without a window the call does nothing and GetClientRect
    // works the border in by itself.
    FrameChanged();
    Realign();
}

// --- the bevel ----------------------------------------------------------------------
void TWinControl::SetBevelKind(TBevelKind value)
{
    if (StoreChanged(bevelKind_, value))
        FrameChanged();
}

void TWinControl::SetBevelInner(TBevelCut value)
{
    if (StoreChanged(bevelInnerCut_, value))
        FrameChanged();
}

void TWinControl::SetBevelOuter(TBevelCut value)
{
    if (StoreChanged(bevelOuterCut_, value))
        FrameChanged();
}

void TWinControl::SetBevelEdges(TBevelEdges value)
{
    if (StoreChanged(bevelEdges_, value))
        FrameChanged();
}

void TWinControl::SetBevelWidth(int value)
{
    // Widths below 1 are raised to 1; a bevel is taken away by its kind, cuts or edges, not by its
    // width.
    if (StoreChanged(bevelWidth_, std::max(1, value)))
        FrameChanged();
}

RECT TWinControl::BevelInsets() const
{
    // The rectangle returned holds four thicknesses, not a position. With both cuts on and a width
    // of 2 the size is 4, and with only the top edge chosen the result is {0, 4, 0, 0}.
    if (bevelKind_ == bkNone)
        return {};
    // A space cut takes room and draws nothing.
    const int size = (bevelInnerCut_ != bvNone ? bevelWidth_ : 0) + (bevelOuterCut_ != bvNone ? bevelWidth_ : 0);
    return {bevelEdges_.Contains(beLeft) ? size : 0, bevelEdges_.Contains(beTop) ? size : 0,
            bevelEdges_.Contains(beRight) ? size : 0, bevelEdges_.Contains(beBottom) ? size : 0};
}

// The frame (border band, bevel) is measured again by the window that draws it.
void TWinControl::FrameChanged()
{
    // The zeros for place and size are ignored because of the flags; SWP_FRAMECHANGED is what
    // makes the platform send WM_NCCALCSIZE again.
    if (handle_)
        SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                     SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
}

void TWinControl::WMNCCalcSize(TMessage& M)
{
    // The default handling must run first: it turns the window rectangle into the client area,
    // from which the border band is then taken.
    DefaultHandler(M);
    if (borderWidth_ > 0 && M.LParam) {
        // LParam points to a plain RECT or to NCCALCSIZE_PARAMS, depending on WParam. The latter
        // begins with the rectangle wanted here, so one cast serves both.
        auto* r = reinterpret_cast<RECT*>(M.LParam);
        InflateRect(r, -borderWidth_, -borderWidth_);
        if (r->right < r->left)
            r->right = r->left;
        if (r->bottom < r->top)
            r->bottom = r->top;
    }
}

// --- children ---------------------------------------------------------------------
TControl* TWinControl::Controls(int index) const
{
    // One index runs over both lists, controls without a window first. With two of those and three
    // windowed ones, index 3 is winControls_[1].
    int n = static_cast<int>(controls_.size());
    if (index < 0 || index >= ControlCount())
        throw EListError(L"Control index out of bounds (" + IntToStr(index) + L")");
    return index < n ? controls_[static_cast<std::size_t>(index)]
                     : winControls_[static_cast<std::size_t>(index - n)];
}

void TWinControl::SetChildOrder(TControl* Child, int Order)
{
    const int graphicCount = static_cast<int>(controls_.size());
    if (auto* win = dynamic_cast<TWinControl*>(Child)) {
        auto it = std::find(winControls_.begin(), winControls_.end(), win);
        if (it == winControls_.end())
            return;
        winControls_.erase(it);
        // Order counts over both lists, so the controls without a window are subtracted: with two
        // of them, Order 3 means position 1 among the windowed ones. Values out of range go to the
        // nearest end.
        const int pos = std::clamp(Order - graphicCount, 0, static_cast<int>(winControls_.size()));
        winControls_.insert(winControls_.begin() + pos, win);
        if (win->handle_) {
            // The next one in the list lies above it.
            HWND above = pos + 1 < static_cast<int>(winControls_.size()) ? winControls_[pos + 1]->handle_ : nullptr;
            // SetWindowPos puts a window just below the one named, hence the handle of the next
            // entry. The last entry is the topmost and goes to HWND_TOP.
            SetWindowPos(win->handle_, above ? above : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    } else {
        auto it = std::find(controls_.begin(), controls_.end(), Child);
        if (it == controls_.end())
            return;
        controls_.erase(it);
        const int pos = std::clamp(Order, 0, static_cast<int>(controls_.size()));
        controls_.insert(controls_.begin() + pos, Child);
        // A control without a window has no z order of its own on the platform; the new order
        // shows only once its area is painted again.
        if (Child->GetVisible())
            Child->InvalidateControl(true, Child->ControlStyle.Contains(csOpaque));
    }
}

void TWinControl::InsertControl(TControl* AControl)
{
    Perform(CM_CONTROLLISTCHANGING, reinterpret_cast<WPARAM>(AControl), TRUE);
    // The parent is set before any message goes out, as the handlers for colour, font and hint
    // look to the parent for their values.
    AControl->parent_ = this;
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
        // The end of the list is the top of the z order, and the end of the tab list is the last
        // tab position.
        winControls_.push_back(w);
        tabList_.push_back(w);
    } else {
        controls_.push_back(AControl);
    }
    // A control still being read from a stream gets none of this; Loaded lays out the children
    // once reading is over.
    if (!AControl->ComponentState().Contains(csReading)) {
        AControl->Perform(CM_PARENTCOLORCHANGED, 0, 0);
        AControl->Perform(CM_PARENTFONTCHANGED, 0, 0);
        AControl->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
        if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
            if (handle_)
                w->UpdateControlState();
        } else if (handle_) {
            AControl->Invalidate();
        }
        Realign();
    }
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), TRUE);
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), TRUE);
}

void TWinControl::RemoveControl(TControl* AControl)
{
    // Both messages go out while the control is still in the lists and has its parent; FALSE in
    // LParam marks a removal.
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), FALSE);
    Perform(CM_CONTROLLISTCHANGING, reinterpret_cast<WPARAM>(AControl), FALSE);
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
        // The form must let go of the control, and of the focus inside it, before the window is
        // destroyed.
        if (TCustomForm* form = GetParentForm(this))
            form->DefocusControl(w, true);
        if (w->handle_)
            w->DestroyHandle();
        winControls_.erase(std::remove(winControls_.begin(), winControls_.end(), w), winControls_.end());
        tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), w), tabList_.end());
    } else {
        // Done while the parent is still set, since a control without a window is painted on its
        // parent's surface.
        AControl->InvalidateControl(AControl->GetVisible(), false);
        controls_.erase(std::remove(controls_.begin(), controls_.end(), AControl), controls_.end());
    }
    // Mouse capture and the record of which control has the mouse are dropped, so that neither
    // keeps pointing to a control that may be about to be deleted.
    if (GetCapture() && GetCaptureControl() == AControl)
        SetCaptureControl(nullptr);
    if (MouseControl() == AControl)
        SetMouseControl(nullptr);
    AControl->parent_ = nullptr;
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), FALSE);
    if (!ComponentState().Contains(csDestroying))
        Realign();
}

bool TWinControl::ContainsControl(TControl* Control) const
{
    // The walk begins at the control itself, so a control contains itself, and null gives false.
    for (TControl* c = Control; c; c = c->GetParent())
        if (c == this)
            return true;
    return false;
}

TControl* TWinControl::ControlAtPos(POINT Pos, bool AllowDisabled, bool AllowWinControls, bool AllLevels) const
{
    // Tests the bounds first, then the control's own shape, and hands back the point in its
    // coordinates: (50, 40) over a control at (30, 10) gives (20, 30).
    auto hit = [&](TControl* c, POINT& local) {
        if (!c->GetVisible() || (!AllowDisabled && !c->GetEnabled()))
            return false;
        RECT r = c->GetBoundsRect();
        if (!PtInRect(&r, Pos))
            return false;
        local = {Pos.x - c->GetLeft(), Pos.y - c->GetTop()};
        return c->IsControlHitTest(local);
    };
    POINT local{};
    if (AllowWinControls) {
        // Searched from the back, as the last entry lies on top. Windowed controls come before the
        // others because child windows cover what the parent paints.
        for (auto it = winControls_.rbegin(); it != winControls_.rend(); ++it) {
            if (hit(*it, local)) {
                // The deepest control hit is returned; if nothing inside is hit, the child itself
                // is the answer.
                if (AllLevels)
                    if (TControl* inner = (*it)->ControlAtPos(local, AllowDisabled, true, true))
                        return inner;
                return *it;
            }
        }
    }
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        if (hit(*it, local))
            return *it;
    return nullptr;
}

TControl* TWinControl::FindChildControl(const String& ControlName) const
{
    // Only direct children are searched, without regard to case, and controls without a window are
    // met first.
    for (int i = 0; i < ControlCount(); ++i)
        if (SameText(Controls(i)->GetName(), ControlName))
            return Controls(i);
    return nullptr;
}

void TWinControl::Broadcast(TMessage& Message)
{
    // The count is read anew each round, since a handler may add or remove children. Result must
    // come in as 0, as NotifyControls sets it, or a child that leaves it untouched ends the round.
    for (int i = 0; i < ControlCount(); ++i) {
        Controls(i)->WindowProc(Message);
        if (Message.Result != 0)
            return;
    }
}

void TWinControl::NotifyControls(UINT Msg)
{
    TMessage m{Msg, 0, 0, 0};
    Broadcast(m);
}

void TWinControl::DestroyChildHandles()
{
    for (TWinControl* c : winControls_)
        c->DestroyHandle();
}

// --- showing ------------------------------------------------------------------------
void TWinControl::UpdateShowing()
{
    // A form without a parent is a top-level window and shows on its own.
    bool show = (GetVisible() || (ComponentState().Contains(csDesigning) &&
                                  !ControlStyle.Contains(csNoDesignVisible))) &&
                (parent_ ? parent_->showing_ || parent_->willShow_
                         : parentWindow_ != nullptr || dynamic_cast<TCustomForm*>(this) != nullptr);
    // A window shown on the way to a show that then fails (shown as it was
    // made, or by its own change before that change failed, or before a
    // child failed) hides again: the control does not show, and a later
    // change of Visible, which finds it already so, would never hide it.
    TScopeExit unshown([this] {
        if (!showing_ && handle_ && (GetWindowLongW(handle_, GWL_STYLE) & WS_VISIBLE))
            SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                         SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    });
    if (show) {
        if (!handle_) {
            // Tells the creation code that the window is wanted for showing; the guard takes the
            // flag back even if creation fails.
            showOnCreate_ = true;
            const TScopeExit made([this] { showOnCreate_ = false; });
            CreateHandle();
        }
        // Children are ready (and showing) before this window appears, so a
        // form's OnShow finds its controls in place.
        willShow_ = true;
        const TScopeExit shown([this] { willShow_ = false; });
        // Children accept willShow_ in place of showing_, so they can show before this control
        // does. The loop runs over a copy because handlers may change the list.
        for (TWinControl* c : std::vector<TWinControl*>(winControls_))
            c->UpdateShowing();
    }
    if (handle_ && showing_ != show) {
        // Set before the message, because CMShowingChanged reads this field to choose between
        // showing and hiding.
        showing_ = show;
        // A change that fails is undone.
        TScopeExit undo([this, show] { showing_ = !show; });
        Perform(CM_SHOWINGCHANGED, 0, 0);
        undo.Dismiss();
    }
    unshown.Dismiss();
    // Hiding runs the other way round from showing: this window goes first, and the children then
    // find showing_ false in their parent and follow.
    if (!show)
        for (TWinControl* c : std::vector<TWinControl*>(winControls_))
            c->UpdateShowing();
}

void TWinControl::UpdateControlState()
{
    // Only a chain of showing parents up to a top window makes a window.
    for (TWinControl* p = parent_; p; p = p->parent_) {
        // One ancestor that neither shows nor is about to show is enough to stop; the control is
        // visited again when that ancestor's UpdateShowing goes through its children.
        if (!p->showing_ && !p->willShow_)
            return;
    }
    if (parent_ || parentWindow_ || dynamic_cast<TCustomForm*>(this))
        UpdateShowing();
}

void TWinControl::CMShowingChanged(TMessage&)
{
    // Shown already when its window was made.
    if (((GetWindowLongW(handle_, GWL_STYLE) & WS_VISIBLE) != 0) == showing_)
        return;
    SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
                     (showing_ ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::CMVisibleChanged(TMessage& M)
{
    // The focus leaves before the window is hidden, so that it does not stay with a control the
    // user can no longer see.
    if (!GetVisible() && parent_) {
        if (TCustomForm* form = GetParentForm(this))
            form->DefocusControl(this, false);
    }
    // While loading, nothing is shown or hidden yet; Loaded catches up for a control that has its
    // window.
    if (!ComponentState().Contains(csLoading))
        UpdateControlState();
    TControl::CMVisibleChanged(M);
}

void TWinControl::CMEnabledChanged(TMessage& M)
{
    // The focus is moved off before the window is disabled, since a disabled window gets no
    // keyboard input.
    if (!GetEnabled() && parent_) {
        if (TCustomForm* form = GetParentForm(this))
            form->DefocusControl(this, false);
    }
    if (handle_)
        EnableWindow(handle_, GetEnabled());
    TControl::CMEnabledChanged(M);
}

void TWinControl::CMFontChanged(TMessage& M)
{
    // The zero in LParam asks the window not to redraw at once.
    if (handle_)
        SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(GetFont()->GetHandle()), 0);
    NotifyControls(CM_PARENTFONTCHANGED);
    TControl::CMFontChanged(M);
}

void TWinControl::CMColorChanged(TMessage& M)
{
    brush_->SetColor(GetColor());
    NotifyControls(CM_PARENTCOLORCHANGED);
    TControl::CMColorChanged(M);
}

void TWinControl::CMInvalidate(TMessage& M)
{
    InvalidateShownWindow(handle_, nullptr, !ControlStyle.Contains(csOpaque));
    (void)M;
}

// --- alignment -------------------------------------------------------------------
void TWinControl::DisableAlign()
{
    // Calls nest: each one needs its own EnableAlign before alignment runs again.
    ++alignLevel_;
}

void TWinControl::EnableAlign()
{
    // After two DisableAlign calls the first EnableAlign only lowers the level to 1; the second
    // reaches 0 and aligns once, if alignment was asked for meanwhile. A surplus call at level 0
    // does nothing.
    if (alignLevel_ > 0 && --alignLevel_ == 0 && ControlState.Contains(csAlignmentNeeded))
        Realign();
}

void TWinControl::AlignControl(TControl* AControl)
{
    RECT r = GetClientRect();
    AlignControls(AControl, r);
}

void TWinControl::Realign()
{
    RECT r = GetClientRect();
    AlignControls(nullptr, r);
}

void TWinControl::AdjustClientRect(RECT&) {}

void TWinControl::AlignControls(TControl* AControl, RECT& Rect)
{
    // A request during a pass, during loading or while alignment is off is only noted. Placing
    // children makes them ask for alignment themselves, so without the csAligning test a pass
    // would start another inside itself.
    if (alignLevel_ > 0 || ComponentState().Contains(csLoading) || ControlState.Contains(csAligning)) {
        ControlState << csAlignmentNeeded;
        return;
    }
    // Cleared before the pass, so that a request arriving during it is noted afresh.
    ControlState >> csAlignmentNeeded;
    ControlState << csAligning;
    {
        ++alignLevel_;
        // Undoes both marks even if placing a child throws; otherwise this control would never
        // align again. The level is lowered directly, not through EnableAlign, so leaving the
        // block starts no second pass.
        const TScopeExit aligned([this] {
            --alignLevel_;
            ControlState >> csAligning;
        });
        AdjustClientRect(Rect);
        DoAlign(AControl, Rect);
    }
    // Called after the block has ended, when alignment is permitted again.
    ControlsAligned();
}

void TWinControl::DoAlign(TControl* AControl, RECT& Rect)
{
    // The order decides who gets the corners. In an area of 300 by 200, a top control 20 high
    // takes the full width, a left one 50 wide gets the remaining 180 in height, and the client
    // control gets 250 by 180 at (50, 20).
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient, alCustom})
        AlignOne(a, AControl, Rect);
    // Anchors are measured against the whole client area, not against what the aligned controls
    // left over.
    AnchorAll(GetClientRect());
}

void TWinControl::AlignOne(TAlign align, TControl* AControl, RECT& Rect)
{
    std::vector<TControl*> list;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        // Hidden controls take no room, except while designing, where they still need their place.
        if (c->GetAlign() == align && (c->GetVisible() || c->ComponentState().Contains(csDesigning)))
            list.push_back(c);
    }
    if (list.empty())
        return;
    // Order by the edge the controls stack against; the control being moved
    // wins a tie so that dragging it across a neighbour swaps them.
    auto key = [align](TControl* c) {
        // Bottom and right keys are negated so that the control nearest that edge comes first:
        // bottoms at 200 and 180 give -200 and -180, and 200 is placed first.
        switch (align) {
        case alTop: return c->GetTop();
        case alBottom: return -(c->GetTop() + c->GetHeight());
        case alLeft: return c->GetLeft();
        case alRight: return -(c->GetLeft() + c->GetWidth());
        default: return 0;
        }
    };
    // Being stable, the sort keeps equal controls in list order; alClient and alCustom, whose keys
    // are all 0, thus rely on that order.
    std::stable_sort(list.begin(), list.end(), [&](TControl* a, TControl* b) {
        int ka = key(a), kb = key(b);
        if (ka != kb)
            return ka < kb;
        return a == AControl && b != AControl;
    });
    for (TControl* c : list) {
        int w = Width(Rect), h = Height(Rect);
        switch (align) {
        case alTop:
            c->SetBounds(Rect.left, Rect.top, w, c->GetHeight());
            // The height is read again after SetBounds, because constraints may have changed it;
            // the area shrinks by what the control really takes.
            Rect.top += c->GetHeight();
            break;
        case alBottom:
            c->SetBounds(Rect.left, Rect.bottom - c->GetHeight(), w, c->GetHeight());
            Rect.bottom -= c->GetHeight();
            break;
        case alLeft:
            c->SetBounds(Rect.left, Rect.top, c->GetWidth(), h);
            Rect.left += c->GetWidth();
            break;
        case alRight:
            c->SetBounds(Rect.right - c->GetWidth(), Rect.top, c->GetWidth(), h);
            Rect.right -= c->GetWidth();
            break;
        case alClient:
            // The area is not reduced here, so several client controls get the same rectangle and
            // lie on top of one another.
            c->SetBounds(Rect.left, Rect.top, std::max(w, 0), std::max(h, 0));
            break;
        default:
            break;
        }
        // Controls may need more room than there is. With 30 left and a control 50 high, top
        // becomes 50 and bottom is raised to 50, so those that follow get a height of 0, not a
        // negative one.
        if (Rect.bottom < Rect.top)
            Rect.bottom = Rect.top;
        if (Rect.right < Rect.left)
            Rect.right = Rect.left;
    }
}

void TWinControl::AnchorAll(const RECT& client)
{
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        // Aligned controls have been placed already, and without recorded rules there is no
        // distance to keep.
        if (c->GetAlign() != alNone || !c->anchorRulesSet_)
            continue;
        TAnchors a = c->GetAnchors();
        int l = c->GetLeft(), t = c->GetTop(), w = c->GetWidth(), h = c->GetHeight();
        if (a.Contains(akRight)) {
            // The stored distance to the right edge is kept. With a client width of 400 and a
            // distance of 10, the right edge goes to 390: a control also anchored left at 20
            // stretches to 370, while one 100 wide without the left anchor moves to 290.
            int right = client.right - c->anchorRight_;
            if (a.Contains(akLeft))
                w = std::max(0, right - l);
            else
                l = right - w;
        }
        if (a.Contains(akBottom)) {
            // The same holds for the height: with the top anchor as well the control stretches,
            // without it the control moves.
            int bottom = client.bottom - c->anchorBottom_;
            if (a.Contains(akTop))
                h = std::max(0, bottom - t);
            else
                t = bottom - h;
        }
        c->SetBounds(l, t, w, h);
    }
}

// --- z order and scaling -------------------------------------------------------------
void TWinControl::SetZOrder(bool TopMost)
{
    if (parent_) {
        // The end of the list is the top. The tab list is left alone, so raising a control does
        // not change its tab order.
        auto& list = parent_->winControls_;
        auto it = std::find(list.begin(), list.end(), this);
        if (it != list.end()) {
            list.erase(it);
            if (TopMost)
                list.push_back(this);
            else
                list.insert(list.begin(), this);
        }
    }
    if (handle_)
        SetWindowPos(handle_, TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Alignment settles ties by list order, so a new z order can change the layout too.
    RequestAlign();
}

void TWinControl::ChangeScale(int M, int D)
{
    // Keeps this control from aligning after each child is scaled. The guard lifts the block after
    // the last line, when its own size is scaled as well, so a pass asked for meanwhile runs once
    // on final sizes.
    DisableAlign();
    const TScopeExit enableAlign([this] { EnableAlign(); });
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->ChangeScale(M, D);
    TControl::ChangeScale(M, D);
}

void TWinControl::Loaded()
{
    // The inherited part goes first, since Realign only notes the request for as long as csLoading
    // is set.
    TControl::Loaded();
    if (ControlState.Contains(csAlignmentNeeded) || ControlCount() > 0)
        Realign();
    // Changes of Visible during loading did not touch the window; they take effect here.
    if (handle_)
        UpdateControlState();
}
