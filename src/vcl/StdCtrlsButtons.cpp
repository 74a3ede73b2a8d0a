// Buttons, check boxes, radio buttons, scroll bars and group boxes.
#include "StdCtrls.h"
#include <algorithm>

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner)
{
    // The system button tracks the mouse and reports clicks itself.
    ControlStyle = {csSetCaption, csDoubleClicks};
    // This is only the starting value for a radio button: TRadioButton::SetChecked later makes the
    // tab stop follow the checked state.
    SetTabStop(true);
}

void TButtonControl::CreateParams(TCreateParams& Params)
{
    // The base fills Params first; the lines after it, and the CreateParams of each derived
    // button, then add to or change what it set.
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, L"BUTTON");
    // With these class styles cleared, a resize no longer invalidates the whole window.
    Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// ---------------------------------------------------------------------------
TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner)
{
    SetBounds(0, 0, 75, 25);
}

void TButton::CreateParams(TCreateParams& Params)
{
    TButtonControl::CreateParams(Params);
    // The style is read when the window is created; SetDefault keeps an existing window in step.
    Params.Style |= (default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

void TButton::SetDefault(bool value)
{
    // The flag is stored with or without a window, as CreateParams and the CM_DIALOGKEY case both
    // read it.
    default_ = value;
    if (handle_)
        SendMessageW(handle_, BM_SETSTYLE, value ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::Click()
{
    // A button with a modal result closes the modal form it sits on.
    if (modalResult_ != mrNone)
        if (TCustomForm* form = GetParentForm(this))
            form->SetModalResult(modalResult_);
    // The inherited Click comes last, so code that runs from it finds the modal result already set
    // on the form.
    TButtonControl::Click();
}

void TButton::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CN_COMMAND:
        if (HIWORD(Message.WParam) == BN_CLICKED)
            Click();
        // Other button notifications end here too and do not reach the base.
        return;
    // GetKeyState is negative while a key is down, so the Alt test lets Enter and Escape through
    // only when Alt is up. A Result of 1 marks the key as handled.
    case CM_DIALOGKEY:
        // Enter presses the default button, Escape the cancel button.
        if (((Message.WParam == VK_RETURN && default_) || (Message.WParam == VK_ESCAPE && cancel_)) &&
            GetKeyState(VK_MENU) >= 0 && GetEnabled() && IsVisibleOnScreen()) {
            Click();
            Message.Result = 1;
            return;
        }
        break;
    case CM_DIALOGCHAR:
        // The accelerator clicks without moving the focus to the button, unlike those of check
        // boxes and radio buttons.
        if (IsAccel(static_cast<Word>(Message.WParam), GetCaption()) && GetEnabled() && IsVisibleOnScreen()) {
            Click();
            Message.Result = 1;
            return;
        }
        break;
    default:
        break;
    }
    TButtonControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------
TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner)
{
    SetBounds(0, 0, 97, 17);
}

// BS_3STATE is not an automatic style, so the window does not change its own mark when clicked.
// The click arrives as CN_COMMAND, Toggle picks the next state, and SetState sends it back with
// BM_SETCHECK.
void TCustomCheckBox::CreateParams(TCreateParams& Params)
{
    TButtonControl::CreateParams(Params);
    // The control keeps the state; the window only shows it.
    Params.Style |= BS_3STATE;
    if (alignment_ == taLeftJustify)
        Params.Style |= BS_LEFTTEXT;
}

void TCustomCheckBox::CreateWnd()
{
    TButtonControl::CreateWnd();
    // A new window starts unchecked, so the kept state is sent again. TCheckBoxState goes
    // unconverted because its values 0, 1 and 2 match BST_UNCHECKED, BST_CHECKED and
    // BST_INDETERMINATE; the enum must keep that order.
    SendMessageW(handle_, BM_SETCHECK, state_, 0);
}

void TCustomCheckBox::SetState(TCheckBoxState value)
{
    if (state_ == value)
        return;
    // Stored before Click, so handlers read the new state.
    state_ = value;
    if (handle_)
        SendMessageW(handle_, BM_SETCHECK, state_, 0);
    // Setting the state in code is a click too, except while building the form.
    if (!ComponentState().Contains(csLoading))
        Click();
}

void TCustomCheckBox::SetAlignment(TAlignment value)
{
    if (alignment_ == value)
        return;
    alignment_ = value;
    // The alignment is a creation style, so the window is made anew; CreateWnd then restores the
    // check mark.
    RecreateWnd();
}

// With allowGrayed_ the cycle is unchecked, grayed, checked, unchecked. Without it the grayed
// state is skipped, but a box set to grayed in code still goes to checked.
void TCustomCheckBox::Toggle()
{
    switch (state_) {
    case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
    }
}

void TCustomCheckBox::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CN_COMMAND:
        if (HIWORD(Message.WParam) == BN_CLICKED)
            Toggle();
        return;
    case CM_DIALOGCHAR:
        if (IsAccel(static_cast<Word>(Message.WParam), GetCaption()) && CanFocus()) {
            SetFocus();
            // The state flips only if the focus really arrived; the key counts as handled either
            // way.
            if (Focused())
                Toggle();
            Message.Result = 1;
            return;
        }
        break;
    default:
        break;
    }
    TButtonControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------
TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner)
{
    SetBounds(0, 0, 113, 17);
}

void TRadioButton::CreateParams(TCreateParams& Params)
{
    TButtonControl::CreateParams(Params);
    // This style is not automatic either: SetChecked both sets the mark and clears the other
    // buttons.
    Params.Style |= BS_RADIOBUTTON;
}

void TRadioButton::CreateWnd()
{
    TButtonControl::CreateWnd();
    SendMessageW(handle_, BM_SETCHECK, checked_, 0);
}

void TRadioButton::SetChecked(bool value)
{
    if (checked_ == value)
        return;
    // Stored before the siblings are visited. If A is checked and B gets SetChecked(true), B calls
    // A's SetChecked(false), which skips the block below, so the calls go no deeper and A gets no
    // Click.
    checked_ = value;
    SetTabStop(value);
    if (handle_)
        SendMessageW(handle_, BM_SETCHECK, checked_, 0);
    if (value) {
        // One radio button per parent is checked.
        if (TWinControl* parent = GetParent())
            for (int i = 0; i < parent->ControlCount(); ++i)
                if (auto* other = dynamic_cast<TRadioButton*>(parent->Controls(i)); other && other != this)
                    other->SetChecked(false);
        // The click comes after the siblings are cleared, so its handlers see the final choice.
        // Loading suppresses the click but not the clearing.
        if (!ComponentState().Contains(csLoading))
            Click();
    }
}

void TRadioButton::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CN_COMMAND:
        // The second of two quick clicks arrives as BN_DOUBLECLICKED. On a button already checked,
        // SetChecked returns at once and no Click follows.
        if (HIWORD(Message.WParam) == BN_CLICKED || HIWORD(Message.WParam) == BN_DOUBLECLICKED)
            SetChecked(true);
        return;
    case CM_DIALOGCHAR:
        if (IsAccel(static_cast<Word>(Message.WParam), GetCaption()) && CanFocus()) {
            SetFocus();
            SetChecked(true);
            Message.Result = 1;
            return;
        }
        break;
    default:
        break;
    }
    TButtonControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------
TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner)
{
    ControlStyle = {csFramed, csDoubleClicks};
    SetBounds(0, 0, 121, GetSystemMetrics(SM_CYHSCROLL));
    SetTabStop(true);
}

void TScrollBar::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, L"SCROLLBAR");
    Params.Style |= kind_ == sbHorizontal ? SBS_HORZ : SBS_VERT;
}

void TScrollBar::CreateWnd()
{
    TWinControl::CreateWnd();
    // Range, page and position live in the fields, so a recreated window gets them back here.
    UpdateInfo();
}

void TScrollBar::SetKind(TScrollBarKind value)
{
    if (kind_ == value)
        return;
    // The old height is passed as the new width: a bar of 121 by 17 becomes 17 by 121, with its
    // top left corner unmoved.
    kind_ = value;
    // A bar turned on its side swaps its width and height.
    if (!ComponentState().Contains(csLoading))
        SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
    RecreateWnd();
}

void TScrollBar::SetPageSize(int value)
{
    // The page may cover at most the number of positions, both ends included: 101 for a range of 0
    // to 100.
    if (value < 0 || value > max_ - min_ + 1)
        throw EInvalidOperation(L"Property value out of range");
    pageSize_ = value;
    UpdateInfo();
}

void TScrollBar::SetParams(int APosition, int AMin, int AMax)
{
    // Checked before anything is stored, so a throw leaves the bar unchanged, and std::clamp gets
    // ordered bounds. SetMin and SetMax test against the other current bound: to go from 0..100 to
    // 200..300, set the maximum first, since SetMin(200) alone would throw.
    if (AMax < AMin)
        throw EInvalidOperation(L"Scroll bar property out of range");
    APosition = std::clamp(APosition, AMin, AMax);
    // Compared after clamping: lowering the maximum to 30 with the position at 50 moves it to 30
    // and calls Change.
    bool changed = APosition != position_;
    min_ = AMin;
    max_ = AMax;
    position_ = APosition;
    UpdateInfo();
    if (changed)
        Change();
}

void TScrollBar::UpdateInfo()
{
    if (!handle_)
        return;
    SCROLLINFO si{sizeof(si)};
    si.fMask = SIF_ALL;
    si.nMin = min_;
    si.nMax = max_;
    si.nPage = static_cast<UINT>(pageSize_);
    si.nPos = position_;
    SetScrollInfo(handle_, SB_CTL, &si, TRUE);
}

void TScrollBar::Change()
{
    TControl::Changed();
    if (OnChange)
        OnChange(this);
}

void TScrollBar::Scroll(TScrollCode ScrollCode, int& ScrollPos)
{
    if (OnScroll)
        OnScroll(this, ScrollCode, ScrollPos);
}

void TScrollBar::DoScroll(int code)
{
    // Indexed by the platform's SB_ codes, 0 to 8, so the order must match theirs.
    static const TScrollCode codes[] = {scLineUp, scLineDown, scPageUp, scPageDown, scPosition,
                                        scTrack,  scTop,      scBottom, scEndScroll};
    if (code < 0 || code > SB_ENDSCROLL)
        return;
    int pos = position_;
    // The position is the start of the page, so it stops one page short of the end: with a range
    // of 0 to 100 and a page of 10 the last position is 91.
    int maxPos = pageSize_ > 0 ? max_ - pageSize_ + 1 : max_;
    switch (code) {
    case SB_LINEUP: pos -= smallChange_; break;
    case SB_LINEDOWN: pos += smallChange_; break;
    case SB_PAGEUP: pos -= largeChange_; break;
    case SB_PAGEDOWN: pos += largeChange_; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        // The message carries only 16 bits of the thumb position; nTrackPos gives all 32.
        SCROLLINFO si{sizeof(si)};
        si.fMask = SIF_TRACKPOS;
        GetScrollInfo(handle_, SB_CTL, &si);
        pos = si.nTrackPos;
        break;
    }
    case SB_TOP: pos = min_; break;
    case SB_BOTTOM: pos = maxPos; break;
    default: break;
    }
    // std::clamp needs its upper bound no lower than min_. SetParams leaves the page size alone,
    // so a page of 50 with the range cut to 0..10 makes maxPos -39, and the max turns that into 0.
    pos = std::clamp(pos, min_, std::max(min_, maxPos));
    // Scroll runs before the position is stored: a handler sees the old one in GetPosition and may
    // change pos. SetPosition then clamps the result, moves the thumb and calls Change only if the
    // position differs. SB_ENDSCROLL is reported too, with the position unchanged.
    Scroll(codes[code], pos);
    SetPosition(pos);
}

void TScrollBar::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CN_HSCROLL:
    case CN_VSCROLL:
        DoScroll(LOWORD(Message.WParam));
        Message.Result = 0;
        return;
    default:
        break;
    }
    TWinControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------
TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner)
{
    ControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    SetBounds(0, 0, 185, 105);
}

void TCustomGroupBox::AdjustClientRect(RECT& Rect)
{
    TCustomControl::AdjustClientRect(Rect);
    // Children go below the caption, inside the frame.
    TWindowDC dc;
    // Declared after dc, so it is destroyed first, while the device context still exists.
    TSelectObject font(dc.Get(), GetFont()->GetHandle());
    TEXTMETRICW tm{};
    GetTextMetricsW(dc.Get(), &tm);
    // With text 16 high, the top moves down 16 and then 1 more for the frame, while the other
    // sides move in by 1.
    Rect.top += tm.tmHeight;
    InflateRect(&Rect, -1, -1);
}

void TCustomGroupBox::Paint()
{
    TCanvas* canvas = GetCanvas();
    HDC dc = canvas->GetHandle();
    TSelectObject font(dc, GetFont()->GetHandle());
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    // The frame starts at half the text height, so its top line runs through the middle of the
    // caption.
    RECT frame{0, tm.tmHeight / 2, GetWidth(), GetHeight()};
    canvas->GetBrush()->SetColor(GetColor());
    canvas->FillRect(TRect(0, 0, GetWidth(), GetHeight()));
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    String caption = GetCaption();
    if (!caption.empty()) {
        RECT text{8, 0, 0, tm.tmHeight};
        DrawTextW(dc, caption.c_str(), -1, &text, DT_CALCRECT | DT_SINGLELINE);
        // The opaque background covers the frame line behind the letters, so the caption must be
        // drawn after the edge.
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, ColorToRGB(GetColor()));
        SetTextColor(dc, ColorToRGB(GetEnabled() ? GetFont()->GetColor() : clGrayText));
        DrawTextW(dc, caption.c_str(), -1, &text, DT_SINGLELINE);
    }
}

void TCustomGroupBox::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
        TCustomControl::Dispatch(Message);
        // The font decides the caption height that AdjustClientRect reserves, so a new one calls
        // for a new layout as well as a repaint.
        Realign();
        Invalidate();
        return;
    case CM_DIALOGCHAR:
        if (IsAccel(static_cast<Word>(Message.WParam), GetCaption()) && CanFocus()) {
            // The focus goes to the control found, not to the box itself; the key counts as
            // handled even when none is found.
            if (TWinControl* first = FindNextControl(nullptr, true, true, false))
                first->SetFocus();
            Message.Result = 1;
            return;
        }
        break;
    default:
        break;
    }
    TCustomControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------
TCustomStaticText::TCustomStaticText(TComponent* AOwner) : TWinControl(AOwner)
{
    ControlStyle = {csSetCaption, csClickEvents, csDoubleClicks, csReplicatable};
    SetBounds(0, 0, 65, 17);
}

void TCustomStaticText::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, L"STATIC");
    // Indexed by TAlignment, whose order is left, right, center; the SS_ values are numbered
    // differently, so a plain cast would not do.
    static constexpr DWORD alignmentStyles[] = {SS_LEFT, SS_RIGHT, SS_CENTER};
    // SS_NOTIFY makes the static window report clicks to its parent.
    Params.Style |= SS_NOTIFY | alignmentStyles[alignment_];
}

void TCustomStaticText::SetAlignment(TAlignment value)
{
    if (alignment_ == value)
        return;
    alignment_ = value;
    RecreateWnd();
}
