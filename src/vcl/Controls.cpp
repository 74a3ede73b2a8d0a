// TControl: placement, properties and the message flow common to all controls.
#include "Controls.h"
#include "Forms.h"
#include "Menus.h"
#include <algorithm>

namespace {

// The system knows capture by window, but a control without a window borrows its parent's. This
// tells which control the captured messages are meant for.
TControl* captureControl = nullptr;
// The control the mouse was last reported over; SetMouseControl pairs its enter and leave
// messages.
TControl* mouseControl = nullptr;

} // namespace

// For key messages. GetKeyState returns a negative number while a key is down, because the high
// bit is set.
TShiftState KeyDataToShiftState(LPARAM KeyData)
{
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0)
        s << ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        s << ssCtrl;
    // Bit 29 is the context code: Alt was down when the key was pressed.
    if (KeyData & 0x20000000)
        s << ssAlt;
    return s;
}

TShiftState KeyboardStateToShiftState()
{
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0)
        s << ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        s << ssCtrl;
    if (GetKeyState(VK_MENU) < 0)
        s << ssAlt;
    if (GetKeyState(VK_LBUTTON) < 0)
        s << ssLeft;
    if (GetKeyState(VK_RBUTTON) < 0)
        s << ssRight;
    if (GetKeyState(VK_MBUTTON) < 0)
        s << ssMiddle;
    return s;
}

TShiftState MouseKeysToShiftState(WPARAM Keys)
{
    TShiftState s;
    if (Keys & MK_SHIFT)
        s << ssShift;
    if (Keys & MK_CONTROL)
        s << ssCtrl;
    if (Keys & MK_LBUTTON)
        s << ssLeft;
    if (Keys & MK_RBUTTON)
        s << ssRight;
    if (Keys & MK_MBUTTON)
        s << ssMiddle;
    // The mouse message's key flags have no bit for Alt, so the keyboard state is asked.
    if (GetKeyState(VK_MENU) < 0)
        s << ssAlt;
    return s;
}

// ---------------------------------------------------------------------------
void TSizeConstraints::SetMinWidth(int v)
{
    if (v == minWidth_)
        return;
    minWidth_ = v;
    // Zero means no limit. The limit set last wins: with a maximum of 100, SetMinWidth(150) raises
    // the maximum to 150 too.
    if (maxWidth_ > 0 && minWidth_ > maxWidth_)
        maxWidth_ = minWidth_;
    Changed();
}
void TSizeConstraints::SetMinHeight(int v)
{
    if (v == minHeight_)
        return;
    minHeight_ = v;
    if (maxHeight_ > 0 && minHeight_ > maxHeight_)
        maxHeight_ = minHeight_;
    Changed();
}
void TSizeConstraints::SetMaxWidth(int v)
{
    if (v == maxWidth_)
        return;
    maxWidth_ = v;
    // The same rule from the other side: with a minimum of 80, SetMaxWidth(50) lowers the minimum
    // to 50. Zero lifts the maximum and leaves the minimum alone.
    if (v > 0 && minWidth_ > maxWidth_)
        minWidth_ = maxWidth_;
    Changed();
}
void TSizeConstraints::SetMaxHeight(int v)
{
    if (v == maxHeight_)
        return;
    maxHeight_ = v;
    if (v > 0 && minHeight_ > maxHeight_)
        minHeight_ = maxHeight_;
    Changed();
}

void TSizeConstraints::Assign(TPersistent* Source)
{
    if (auto* c = dynamic_cast<TSizeConstraints*>(Source)) {
        // Copied straight into the fields, so the control is resized once at the end and not after
        // each limit.
        minWidth_ = c->minWidth_;
        minHeight_ = c->minHeight_;
        maxWidth_ = c->maxWidth_;
        maxHeight_ = c->maxHeight_;
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

// Setting the present bounds again sends them through DoConstraints: a control 200 wide shrinks at
// once to a new maximum of 150. ChangeScale works with a control_ of null to keep this step out.
void TSizeConstraints::Changed()
{
    if (control_)
        control_->SetBounds(control_->GetLeft(), control_->GetTop(), control_->GetWidth(),
                            control_->GetHeight());
    if (OnChange)
        OnChange(this);
}

// ---------------------------------------------------------------------------
TControl::TControl(TComponent* AOwner) : TComponent(AOwner)
{
    // Perform calls through this member, so a replacement put here sees messages before WndProc
    // does.
    WindowProc = [this](TMessage& m) { WndProc(m); };
    ControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    constraints_ = New<TSizeConstraints>(this);
    font_.reset(New<TFont>());
    // Connected after the font exists; from then on a change to it reaches FontChanged.
    font_->OnChange = [this](TObject* s) { FontChanged(s); };
}

TControl::~TControl()
{
    if (constraints_)
        constraints_->Free();
}

void TControl::BeforeDestruction()
{
    // Owned components go first (TComponent), then this control leaves its
    // parent, while the derived parts still exist.
    TComponent::BeforeDestruction();
    // The file's two pointers must not outlive the control. This call also gives the system's
    // mouse capture back.
    if (captureControl == this)
        SetCaptureControl(nullptr);
    // Cleared directly, because SetMouseControl would send CM_MOUSELEAVE to a control that is
    // being destroyed.
    if (mouseControl == this)
        mouseControl = nullptr;
    if (Application)
        Application->ControlDestroyed(this);
    if (parent_)
        parent_->RemoveControl(this);
}

// Calls the handler at once, past the message queue. Result starts at 0, which is also the answer
// when nothing handles the message.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    TMessage m{Msg, WParam, LParam, 0};
    WindowProc(m);
    return m.Result;
}

// Runs ahead of Dispatch and keeps the capture and button state, so the handlers called from there
// already find it up to date.
void TControl::WndProc(TMessage& Message)
{
    const UINT msg = Message.Msg;
    if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) {
        // Without csDoubleClicks the second press counts as an ordinary one. The next switch
        // therefore tests Message.Msg, not the copy taken before the rewrite.
        if (!ControlStyle.Contains(csDoubleClicks)) {
            switch (msg) {
            case WM_LBUTTONDBLCLK: Message.Msg = WM_LBUTTONDOWN; break;
            case WM_RBUTTONDBLCLK: Message.Msg = WM_RBUTTONDOWN; break;
            case WM_MBUTTONDBLCLK: Message.Msg = WM_MBUTTONDOWN; break;
            }
        }
        switch (Message.Msg) {
        case WM_MOUSEMOVE:
            if (Application)
                Application->HintMouseMessage(this, Message);
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // With the capture, the button's release arrives here even when the mouse has left the
            // control. csClicked remembers the press for WMLButtonUp.
            if (ControlStyle.Contains(csCaptureMouse))
                SetMouseCapture(true);
            if (ControlStyle.Contains(csClickEvents))
                ControlState << csClicked;
            ControlState << csLButtonDown;
            break;
        case WM_LBUTTONUP:
            ControlState >> csLButtonDown;
            // Given back before the event handlers run, so they start without this control's
            // capture.
            if (ControlStyle.Contains(csCaptureMouse))
                SetMouseCapture(false);
            break;
        }
    }
    Dispatch(Message);
}

// Turns a message into a method call. The mouse methods call DefaultHandler themselves; messages
// without a case go there directly.
void TControl::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_LBUTTONDOWN: { TWMMouse m(Message); WMLButtonDown(m); return; }
    case WM_LBUTTONDBLCLK: { TWMMouse m(Message); WMLButtonDblClk(m); return; }
    case WM_LBUTTONUP: { TWMMouse m(Message); WMLButtonUp(m); return; }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: { TWMMouse m(Message); WMRButtonDown(m); return; }
    case WM_RBUTTONUP: { TWMMouse m(Message); WMRButtonUp(m); return; }
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: { TWMMouse m(Message); WMMButtonDown(m); return; }
    case WM_MBUTTONUP: { TWMMouse m(Message); WMMButtonUp(m); return; }
    case WM_MOUSEMOVE: { TWMMouse m(Message); WMMouseMove(m); return; }
    case WM_CONTEXTMENU: WMContextMenu(Message); return;
    case CM_MOUSEENTER: CMMouseEnter(Message); return;
    case CM_MOUSELEAVE: CMMouseLeave(Message); return;
    case CM_ENABLEDCHANGED: CMEnabledChanged(Message); return;
    case CM_VISIBLECHANGED: CMVisibleChanged(Message); return;
    case CM_FONTCHANGED: CMFontChanged(Message); return;
    case CM_COLORCHANGED: CMColorChanged(Message); return;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(Message); return;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(Message); return;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(Message); return;
    case CM_HITTEST: CMHitTest(Message); return;
    case CM_HINTSHOW: CMHintShow(Message); return;
    default: DefaultHandler(Message);
    }
}

void TControl::DefaultHandler(TMessage& Message)
{
    // A control without a window keeps its text itself.
    switch (Message.Msg) {
    case WM_GETTEXT:
        if (Message.WParam > 0 && Message.LParam) {
            auto* buf = reinterpret_cast<wchar_t*>(Message.LParam);
            // The caller's size includes the terminator: "hello" with room for 4 gives 3
            // characters and a null.
            std::size_t n = std::min<std::size_t>(text_.size(), Message.WParam - 1);
            text_.copy(buf, n);
            buf[n] = 0;
            Message.Result = static_cast<LRESULT>(n);
        }
        break;
    case WM_GETTEXTLENGTH:
        Message.Result = static_cast<LRESULT>(text_.size());
        break;
    case WM_SETTEXT:
        text_ = Message.LParam ? reinterpret_cast<const wchar_t*>(Message.LParam) : L"";
        Message.Result = TRUE;
        break;
    default:
        break;
    }
}

// --- placement --------------------------------------------------------------
void TControl::SetParent(TWinControl* AParent)
{
    if (parent_ == AParent)
        return;
    if (AParent == this)
        throw EInvalidOperation(L"A control cannot have itself as its parent");
    // The control leaves the old parent before it joins the new one, so it is not listed in both.
    if (parent_)
        parent_->RemoveControl(this);
    if (AParent) {
        AParent->InsertControl(this);
        // During loading the parent may not have its final size yet; Loaded takes the anchor
        // distances then.
        if (!ComponentState().Contains(csLoading))
            UpdateAnchorRules();
    }
}

void TControl::DoConstraints(int& width, int& height)
{
    int minW = constraints_->GetMinWidth(), minH = constraints_->GetMinHeight();
    int maxW = constraints_->GetMaxWidth(), maxH = constraints_->GetMaxHeight();
    ConstrainedResize(minW, minH, maxW, maxH);
    // Zero stands for no limit. The minimum is tested after the maximum, so it wins when the two
    // conflict.
    if (maxW > 0 && width > maxW)
        width = maxW;
    if (minW > 0 && width < minW)
        width = minW;
    if (maxH > 0 && height > maxH)
        height = maxH;
    if (minH > 0 && height < minH)
        height = minH;
}

bool TControl::CanResize(int& NewWidth, int& NewHeight)
{
    bool resize = true;
    if (OnCanResize)
        OnCanResize(this, NewWidth, NewHeight, resize);
    return resize;
}

bool TControl::CanAutoSize(int&, int&)
{
    return true;
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // The limits come first, so a request that they bring back to the present bounds ends at the
    // comparison below, without repaint or event.
    DoConstraints(AWidth, AHeight);
    if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_)
        return;
    // The sizes are passed by reference, so CanResize can change them as well as refuse; a changed
    // size does not go through the limits again.
    if (!CanResize(AWidth, AHeight))
        return;
    const bool sized = AWidth != width_ || AHeight != height_;
    // Marks the old place while the fields still describe it; Invalidate further down marks the
    // new one.
    InvalidateControl(visible_, false);
    left_ = ALeft;
    top_ = ATop;
    width_ = AWidth;
    height_ = AHeight;
    UpdateAnchorRules();
    Invalidate();
    RequestAlign();
    if (sized && !ComponentState().Contains(csLoading))
        Resize();
}

// Takes over bounds as they are: no limits, repaint, alignment or event.
void TControl::UpdateBoundsRect(const RECT& r)
{
    left_ = r.left;
    top_ = r.top;
    width_ = r.right - r.left;
    height_ = r.bottom - r.top;
}

void TControl::UpdateAnchorRules()
{
    // The distances to the parent's right and bottom edge are what anchors
    // keep; they are taken whenever the control is placed by its owner, not
    // while the parent lays it out.
    if (!parent_ || parent_->ControlState.Contains(csAligning))
        return;
    RECT client = parent_->GetClientRect();
    // In a client area 300 wide, a control at 200 with width 80 is 300 - 280 = 20 from the right
    // edge.
    anchorRight_ = client.right - (left_ + width_);
    anchorBottom_ = client.bottom - (top_ + height_);
    anchorRulesSet_ = true;
}

RECT TControl::GetClientRect() const
{
    return {0, 0, width_, height_};
}

int TControl::GetClientWidth() const
{
    RECT r = GetClientRect();
    return r.right - r.left;
}

int TControl::GetClientHeight() const
{
    RECT r = GetClientRect();
    return r.bottom - r.top;
}

void TControl::SetClientWidth(int v)
{
    // Adds the present difference between outer and client size: width 100 with a client width of
    // 96 and a wish for 200 gives 100 - 96 + 200 = 204.
    SetWidth(width_ - GetClientWidth() + v);
}

void TControl::SetClientHeight(int v)
{
    SetHeight(height_ - GetClientHeight() + v);
}

// Adds up positions through the parents. A control without a parent takes its own position as the
// screen position.
POINT TControl::GetClientOrigin() const
{
    if (!parent_)
        return {left_, top_};
    POINT p = parent_->GetClientOrigin();
    return {p.x + left_, p.y + top_};
}

POINT TControl::ClientToScreen(POINT p) const
{
    POINT o = GetClientOrigin();
    return {p.x + o.x, p.y + o.y};
}

POINT TControl::ScreenToClient(POINT p) const
{
    POINT o = GetClientOrigin();
    return {p.x - o.x, p.y - o.y};
}

POINT TControl::ClientToParent(POINT p, TWinControl* AParent) const
{
    if (!AParent)
        AParent = parent_;
    const TControl* c = this;
    // Adds each level's offset until the wanted parent is met. Running out of parents means it is
    // not an ancestor, which also happens for a control that has no parent.
    while (c && c != AParent) {
        p.x += c->left_;
        p.y += c->top_;
        c = c->parent_;
    }
    if (!c)
        throw EInvalidOperation(L"Control is not a child of the given parent");
    return p;
}

void TControl::SetAlign(TAlign value)
{
    if (align_ == value)
        return;
    TAlign old = align_;
    align_ = value;
    // An alignment brings its own anchors and replaces those set earlier; with alNone the control
    // returns to left and top.
    anchors_ = {akLeft, akTop};
    switch (value) {
    case alTop: anchors_ = {akLeft, akTop, akRight}; break;
    case alBottom: anchors_ = {akLeft, akRight, akBottom}; break;
    case alLeft: anchors_ = {akLeft, akTop, akBottom}; break;
    case alRight: anchors_ = {akRight, akTop, akBottom}; break;
    case alClient: anchors_ = {akLeft, akTop, akRight, akBottom}; break;
    default: break;
    }
    // A control that stops being aligned keeps the place the layout gave it, so the anchor
    // distances are taken again from there.
    if (!ComponentState().Contains(csLoading) && old != alNone && value == alNone)
        UpdateAnchorRules();
    RequestAlign();
}

void TControl::SetAnchors(TAnchors value)
{
    if (anchors_ == value)
        return;
    anchors_ = value;
    UpdateAnchorRules();
}

void TControl::RequestAlign()
{
    if (parent_)
        parent_->AlignControl(this);
}

void TControl::BringToFront()
{
    SetZOrder(true);
}

void TControl::SendToBack()
{
    SetZOrder(false);
}

void TControl::SetZOrder(bool TopMost)
{
    if (!parent_)
        return;
    // The end of the list is the front. A control that is not in this list is left where it is.
    auto& list = parent_->controls_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end())
        return;
    list.erase(it);
    if (TopMost)
        list.push_back(this);
    else
        list.insert(list.begin(), this);
    if (visible_)
        InvalidateControl(true, ControlStyle.Contains(csOpaque));
    RequestAlign();
}

// --- properties ---------------------------------------------------------------
void TControl::SetVisible(bool value)
{
    if (visible_ == value)
        return;
    // Called while the old state still holds, so an exception raised there leaves visible_
    // unchanged.
    VisibleChanging();
    visible_ = value;
    Perform(CM_VISIBLECHANGED, value, 0);
    RequestAlign();
}

void TControl::SetEnabled(bool value)
{
    if (enabled_ == value)
        return;
    enabled_ = value;
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor value)
{
    // Setting the colour already shown is still the control's own choice, so it stops following
    // the parent even though nothing is repainted.
    if (color_ == value) {
        parentColor_ = false;
        return;
    }
    color_ = value;
    parentColor_ = false;
    Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool value)
{
    if (parentColor_ == value)
        return;
    parentColor_ = value;
    // While properties are being read, the parent's colour may not be final; Loaded sends this
    // message later.
    if (parent_ && !ComponentState().Contains(csReading))
        Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::SetFont(TFont* value)
{
    font_->Assign(value);
}

void TControl::FontChanged(TObject*)
{
    // A font changed by its owner stops following the parent's font.
    if (!fontChanging_)
        parentFont_ = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool value)
{
    if (parentFont_ == value)
        return;
    parentFont_ = value;
    if (parent_ && !ComponentState().Contains(csReading))
        Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor value)
{
    if (cursor_ == value)
        return;
    cursor_ = value;
    Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetShowHint(bool value)
{
    // A value equal to the inherited one still has to end the following of the parent, so both
    // flags are tested.
    if (showHint_ == value && !parentShowHint_)
        return;
    showHint_ = value;
    parentShowHint_ = false;
    Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool value)
{
    if (parentShowHint_ == value)
        return;
    parentShowHint_ = value;
    if (parent_ && !ComponentState().Contains(csReading))
        Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::SetPopupMenu(TPopupMenu* value)
{
    popupMenu_ = value;
    // Makes the menu report its destruction, upon which Notification clears the pointer.
    if (value)
        value->FreeNotification(this);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove) {
        if (AComponent == popupMenu_)
            popupMenu_ = nullptr;
    }
}

String TControl::GetTextBuf() const
{
    // The text is asked for by message, so a control that answers from its window works too.
    // Perform is not const, hence the cast.
    auto* self = const_cast<TControl*>(this);
    int len = static_cast<int>(self->Perform(WM_GETTEXTLENGTH, 0, 0));
    if (len <= 0)
        return {};
    // One extra character holds the terminator. The answer is then cut to what was really copied,
    // within 0 and the announced length.
    String buf(static_cast<std::size_t>(len) + 1, L'\0');
    int got = static_cast<int>(self->Perform(WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data())));
    buf.resize(static_cast<std::size_t>(std::clamp(got, 0, len)));
    return buf;
}

void TControl::SetTextBuf(const String& value)
{
    Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
    Perform(CM_TEXTCHANGED, 0, 0);
}

String TControl::GetText() const
{
    return GetTextBuf();
}

void TControl::SetText(const String& value)
{
    // The same text sends nothing, so CM_TEXTCHANGED is not raised for it.
    if (GetText() != value)
        SetTextBuf(value);
}

void TControl::SetAutoSize(bool value)
{
    if (autoSize_ == value)
        return;
    autoSize_ = value;
    if (value)
        AdjustSize();
}

void TControl::AdjustSize()
{
    if (!ComponentState().Contains(csLoading))
        DoAutoSize();
}

void TControl::DoAutoSize()
{
    if (!autoSize_)
        return;
    // CanAutoSize receives the present size and may replace it; the version here leaves it alone,
    // so SetBounds then finds nothing to change.
    int w = width_, h = height_;
    if (CanAutoSize(w, h))
        SetBounds(left_, top_, w, h);
}

void TControl::Changed()
{
    Perform(CM_CHANGED, 0, reinterpret_cast<LPARAM>(this));
}

// Makes up for what the setters put off during loading: the parent's colour and font, the anchor
// distances, the automatic size and the alignment.
void TControl::Loaded()
{
    TComponent::Loaded();
    if (parent_) {
        if (parentColor_)
            Perform(CM_PARENTCOLORCHANGED, 0, 0);
        if (parentFont_)
            Perform(CM_PARENTFONTCHANGED, 0, 0);
        UpdateAnchorRules();
    }
    if (autoSize_)
        AdjustSize();
    RequestAlign();
}

// --- painting -------------------------------------------------------------------
void TControl::InvalidateControl(bool IsVisible, bool IsOpaque)
{
    if (!IsVisible || !parent_ || !parent_->HandleAllocated())
        return;
    // The control is drawn on its parent's window, so its rectangle there is marked. The
    // background is erased unless the control covers it fully.
    RECT r = GetBoundsRect();
    InvalidateShownWindow(parent_->handle_, &r, !(IsOpaque || ControlStyle.Contains(csOpaque)));
}

void TControl::Invalidate()
{
    InvalidateControl(visible_, ControlStyle.Contains(csOpaque));
}

void TControl::Update()
{
    if (parent_)
        parent_->Update();
}

void InvalidateShownWindow(HWND Wnd, const RECT* Rect, bool Erase)
{
    if (Wnd && IsWindowVisible(Wnd))
        InvalidateRect(Wnd, Rect, Erase);
}

void TControl::Repaint()
{
    if (!visible_ || !parent_ || !parent_->HandleAllocated())
        return;
    // An opaque control hides what lies behind it, so it can be painted directly into the parent's
    // window, clipped to its bounds. Otherwise the parent must redraw the background too.
    if (ControlStyle.Contains(csOpaque)) {
        const TWindowDC parentDC(parent_->handle_);
        const TSavedDC saved(parentDC.Get());
        IntersectClipRect(parentDC.Get(), left_, top_, left_ + width_, top_ + height_);
        parent_->PaintControls(parentDC.Get(), this);
    } else {
        Invalidate();
        Update();
    }
}

bool TControl::IsVisibleOnScreen() const
{
    for (const TControl* c = this; c; c = c->parent_) {
        if (!c->visible_)
            return false;
        // Every control on the way up must be visible, and the topmost one must be a window that
        // is showing; a chain that ends in a control without a window counts as not visible.
        if (!c->parent_) {
            auto* w = dynamic_cast<const TWinControl*>(c);
            return w && w->Showing();
        }
    }
    return false;
}

// --- scaling --------------------------------------------------------------------
void TControl::ScaleBy(int M, int D)
{
    if (M == D || D == 0)
        return;
    ChangeScale(M, D);
}

void TControl::ChangeScale(int M, int D)
{
    if (M == D || D == 0)
        return;
    int l = MulDiv(left_, M, D), t = MulDiv(top_, M, D);
    // The far edge is scaled and the near one taken off, so neighbours still touch after rounding.
    // At 3/2, left 1 and width 1 give 2 and 3 - 2 = 1; the next control at 2 lands on 3.
    int w = ControlStyle.Contains(csFixedWidth) ? width_ : MulDiv(left_ + width_, M, D) - l;
    int h = ControlStyle.Contains(csFixedHeight) ? height_ : MulDiv(top_ + height_, M, D) - t;
    auto* c = constraints_;
    if (c->GetMinWidth() || c->GetMaxWidth() || c->GetMinHeight() || c->GetMaxHeight()) {
        // Scale the limits without re-applying them at every step.
        TSizeConstraints scaled(nullptr);
        // The maximums go first, so a minimum that rounds above its maximum would raise it instead
        // of being cut.
        scaled.SetMaxWidth(MulDiv(c->GetMaxWidth(), M, D));
        scaled.SetMaxHeight(MulDiv(c->GetMaxHeight(), M, D));
        scaled.SetMinWidth(MulDiv(c->GetMinWidth(), M, D));
        scaled.SetMinHeight(MulDiv(c->GetMinHeight(), M, D));
        TSizeConstraints* keep = constraints_;
        // SetBounds reads its limits through this pointer, so the new bounds are checked against
        // the scaled limits. The old object returns before scaled goes out of scope.
        constraints_ = &scaled;
        SetBounds(l, t, w, h);
        constraints_ = keep;
        TControl* owner = keep->control_;
        // Without a control, Assign stores the scaled limits but does not set the bounds again;
        // its OnChange is still raised.
        keep->control_ = nullptr;
        keep->Assign(&scaled);
        keep->control_ = owner;
    } else {
        SetBounds(l, t, w, h);
    }
    // A font that follows the parent is left out, since it changes along with the parent's font.
    if (!parentFont_) {
        fontChanging_ = true;
        font_->SetHeight(MulDiv(font_->GetHeight(), M, D));
        fontChanging_ = false;
    }
}

// --- mouse --------------------------------------------------------------------------
bool TControl::MouseCapture() const
{
    return captureControl == this;
}

void TControl::SetMouseCapture(bool value)
{
    // A control that does not hold the capture cannot end another's by setting false.
    if (MouseCapture() == value)
        return;
    SetCaptureControl(value ? this : nullptr);
}

bool TControl::IsControlHitTest(POINT p) const
{
    auto* self = const_cast<TControl*>(this);
    // A nonzero answer counts as a hit; CMHitTest replies HTCLIENT for the whole control, and an
    // override can leave parts out. Each coordinate travels in 16 bits.
    return self->Perform(CM_HITTEST, 0, MAKELPARAM(p.x, p.y)) != 0;
}

void TControl::CMHitTest(TMessage& M)
{
    M.Result = HTCLIENT;
}

void TControl::DoMouseDown(TWMMouse& M, TMouseButton Button, TShiftState Shift)
{
    if (!ControlStyle.Contains(csNoStdEvents))
        MouseDown(Button, Shift + MouseKeysToShiftState(M.Keys()), M.XPos(), M.YPos());
}

void TControl::DoMouseUp(TWMMouse& M, TMouseButton Button)
{
    if (!ControlStyle.Contains(csNoStdEvents))
        MouseUp(Button, MouseKeysToShiftState(M.Keys()), M.XPos(), M.YPos());
}

void TControl::WMLButtonDown(TWMMouse& M)
{
    DefaultHandler(M.M);
    DoMouseDown(M, mbLeft, {});
}

void TControl::WMLButtonDblClk(TWMMouse& M)
{
    DefaultHandler(M.M);
    // The double click comes before its mouse-down event. WndProc has set csClicked for this press
    // as well, so its release raises Click again.
    if (ControlStyle.Contains(csClickEvents))
        DblClick();
    DoMouseDown(M, mbLeft, {ssDouble});
}

void TControl::WMLButtonUp(TWMMouse& M)
{
    DefaultHandler(M.M);
    // A click is a press and a release inside the control.
    if (ControlState.Contains(csClicked)) {
        // Cleared before Click, so a handler that runs its own message loop cannot trigger the
        // same click twice.
        ControlState >> csClicked;
        RECT r = GetClientRect();
        POINT p = M.Pos();
        // The right and bottom edges lie outside: in a control 80 wide, 79 is the last x that
        // counts.
        if (PtInRect(&r, p))
            Click();
    }
    DoMouseUp(M, mbLeft);
}

void TControl::WMRButtonDown(TWMMouse& M)
{
    DefaultHandler(M.M);
    DoMouseDown(M, mbRight, M.Msg() == WM_RBUTTONDBLCLK ? TShiftState{ssDouble} : TShiftState{});
}

void TControl::WMRButtonUp(TWMMouse& M)
{
    DefaultHandler(M.M);
    DoMouseUp(M, mbRight);
}

void TControl::WMMButtonDown(TWMMouse& M)
{
    DefaultHandler(M.M);
    DoMouseDown(M, mbMiddle, M.Msg() == WM_MBUTTONDBLCLK ? TShiftState{ssDouble} : TShiftState{});
}

void TControl::WMMButtonUp(TWMMouse& M)
{
    DefaultHandler(M.M);
    DoMouseUp(M, mbMiddle);
}

void TControl::WMMouseMove(TWMMouse& M)
{
    DefaultHandler(M.M);
    if (!ControlStyle.Contains(csNoStdEvents))
        MouseMove(MouseKeysToShiftState(M.Keys()), M.XPos(), M.YPos());
}

void TControl::WMContextMenu(TMessage& M)
{
    // The halves are read as signed, because a screen left of or above the main one has negative
    // coordinates: 0xFFF6 is -10.
    POINT screen{static_cast<short>(LOWORD(M.LParam)), static_cast<short>(HIWORD(M.LParam))};
    // From the keyboard the position is -1,-1: open at the control's centre.
    bool keyboard = screen.x == -1 && screen.y == -1;
    POINT local = keyboard ? POINT{width_ / 2, height_ / 2} : ScreenToClient(screen);
    bool handled = false;
    // The handler comes first, then the control's own menu, then the default. A result of 1 marks
    // the message as handled.
    DoContextPopup(local, handled);
    if (handled) {
        M.Result = 1;
        return;
    }
    if (popupMenu_) {
        POINT at = ClientToScreen(local);
        // Set before the menu opens, so its handlers can find out which control it belongs to.
        popupMenu_->SetPopupComponent(this);
        popupMenu_->Popup(at.x, at.y);
        M.Result = 1;
        return;
    }
    DefaultHandler(M);
}

void TControl::DoContextPopup(POINT MousePos, bool& Handled)
{
    if (OnContextPopup)
        OnContextPopup(this, MousePos, Handled);
}

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    // Without a handler nothing is accepted; with one, Accept starts true and the handler can
    // refuse.
    Accept = static_cast<bool>(OnDragOver);
    if (OnDragOver)
        OnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y)
{
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseEnter()
{
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TControl::MouseLeave()
{
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TControl::Resize()
{
    if (OnResize)
        OnResize(this);
}

void TControl::CMMouseEnter(TMessage&)
{
    mouseInClient_ = true;
    MouseEnter();
}

void TControl::CMMouseLeave(TMessage&)
{
    mouseInClient_ = false;
    MouseLeave();
}

void TControl::CMEnabledChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMVisibleChanged(TMessage&)
{
    // Passes true in place of visible_, because a control that was just hidden must still have its
    // old area redrawn.
    InvalidateControl(true, visible_ && ControlStyle.Contains(csOpaque));
}

void TControl::CMFontChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMColorChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMParentFontChanged(TMessage& M)
{
    if (!parentFont_)
        return;
    // The parent can send its font along, with WParam nonzero and the font in LParam; otherwise it
    // is asked for here.
    TFont* source = M.WParam ? reinterpret_cast<TFont*>(M.LParam) : (parent_ ? parent_->GetFont() : nullptr);
    if (!source)
        return;
    // Tells FontChanged that the change comes from the parent, so parentFont_ stays true while
    // CM_FONTCHANGED still goes out.
    fontChanging_ = true;
    font_->Assign(source);
    fontChanging_ = false;
}

void TControl::CMParentColorChanged(TMessage& M)
{
    if (!parentColor_)
        return;
    TColor c = M.WParam ? static_cast<TColor>(M.LParam) : (parent_ ? parent_->GetColor() : color_);
    SetColor(c);
    // SetColor treats each colour as the control's own choice and clears the flag, so it is set
    // again here.
    parentColor_ = true;
}

void TControl::CMParentShowHintChanged(TMessage&)
{
    if (parentShowHint_ && parent_) {
        // Written to the field directly: SetShowHint would end the following of the parent.
        showHint_ = parent_->GetShowHint();
        parentShowHint_ = true;
    }
}

void TControl::CMHintShow(TMessage& M)
{
    DefaultHandler(M);
}

bool TControl::IsHintOwner() const
{
    return showHint_;
}

void TControl::SendCancelMode(TControl* Sender)
{
    if (TCustomForm* form = GetParentForm(this))
        form->SendCancelMode(Sender);
}

// ---------------------------------------------------------------------------
TControl* GetCaptureControl()
{
    // The system's answer decides. A remembered control counts only while its own window, or its
    // parent's for a control without one, still holds the capture.
    HWND captured = GetCapture();
    if (!captured) {
        captureControl = nullptr;
        return nullptr;
    }
    if (captureControl) {
        auto* w = dynamic_cast<TWinControl*>(captureControl);
        HWND owner = w ? (w->HandleAllocated() ? w->Handle() : nullptr)
                       : (captureControl->GetParent() && captureControl->GetParent()->HandleAllocated()
                              ? captureControl->GetParent()->Handle()
                              : nullptr);
        if (owner == captured)
            return captureControl;
    }
    // The capture lies with a window that does not match the remembered control, so the control of
    // that window is looked up.
    return FindControl(captured);
}

void SetCaptureControl(TControl* Control)
{
    // The old capture ends first in each case; a new one begins only if there is a window to carry
    // it, so a control without one leaves no capture at all.
    ReleaseCapture();
    captureControl = nullptr;
    if (!Control)
        return;
    if (auto* w = dynamic_cast<TWinControl*>(Control)) {
        if (w->HandleAllocated()) {
            SetCapture(w->Handle());
            captureControl = Control;
        }
        return;
    }
    if (Control->GetParent() && Control->GetParent()->HandleAllocated()) {
        captureControl = Control;
        // The parent's window receives the captured messages on behalf of the control named in
        // captureControl.
        SetCapture(Control->GetParent()->Handle());
    }
}

TControl* MouseControl()
{
    return mouseControl;
}

void SetMouseControl(TControl* Control)
{
    if (Control == mouseControl)
        return;
    TControl* old = mouseControl;
    // Changed before the messages go out, so a leave handler that asks MouseControl gets the new
    // control and a nested call is noticed below.
    mouseControl = Control;
    if (old)
        old->Perform(CM_MOUSELEAVE, 0, 0);
    // The leave handler may have freed or replaced the new control's state.
    if (Control && mouseControl == Control)
        Control->Perform(CM_MOUSEENTER, 0, 0);
}

TWinControl* FindControl(HWND Handle)
{
    return TWinControl::FromHandle(Handle);
}

TControl* FindVCLWindow(POINT Pos)
{
    HWND wnd = WindowFromPoint(Pos);
    // The point may lie on a window that belongs to no control; the walk goes up to the nearest
    // one that does. A control without a window at that point is preferred to the window
    // containing it.
    while (wnd) {
        if (TWinControl* w = FindControl(wnd)) {
            POINT local = w->ScreenToClient(Pos);
            if (TControl* c = w->ControlAtPos(local, false, true, true))
                return c;
            return w;
        }
        wnd = GetParent(wnd);
    }
    return nullptr;
}

TControl* FindDragTarget(POINT Pos, bool AllowDisabled)
{
    HWND wnd = WindowFromPoint(Pos);
    TWinControl* w = nullptr;
    // The assignment in the condition is meant: the loop ends at the first window with a control,
    // or with w null when the parents run out.
    while (wnd && !(w = FindControl(wnd)))
        wnd = GetParent(wnd);
    if (!w)
        return nullptr;
    POINT local = w->ScreenToClient(Pos);
    // AllowDisabled is handed on, so the caller decides whether a disabled control can be the
    // target. With no child at the point, the window's own control is the answer.
    if (TControl* c = w->ControlAtPos(local, AllowDisabled))
        return c;
    return w;
}
