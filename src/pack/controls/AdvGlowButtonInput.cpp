// The glow button's behaviour: mouse enter and leave with the hover fade,
// press and release with the push fade, check and radio groups, the
// drop-down menu and split part, click repeat, keys, Default and Cancel,
// accelerators and focus.
//
// The fade runs on a timer that exists only while a fade runs: each tick
// moves the step by the increment and repaints; a step that passes 0 or 100
// is clamped and ends the fade on that tick without a repaint.
#include "AdvGlowButton.h"
#include "Forms.h"
#include "ScopeExit.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "ToolBarMessages.h"
#include <cmath>
#include <windowsx.h>

namespace {

// A null control gives false, which the focus handlers rely on when no control has the focus.
bool IsGlowButton(TControl* Control)
{
    return dynamic_cast<TAdvCustomGlowButton*>(Control) != nullptr;
}

// The platform marks the mouse messages it makes from pen and touch input
// with this signature in the message's extra information.
bool FromPenOrTouch()
{
    constexpr DWORD SignatureMask = 0xFFFFFF00;
    constexpr DWORD PenOrTouchSignature = 0xFF515700;
    // The mask drops the low byte, which may differ between such messages: 0xFF515701 and
    // 0xFF515781 both match.
    return (static_cast<DWORD>(GetMessageExtraInfo()) & SignatureMask) == PenOrTouchSignature;
}

// A pen or a finger fades the press in at this pace whatever the fade
// interval, as nothing hovered over the button before it.
constexpr int PenOrTouchFadeInterval = 20;

} // namespace

// Cases that return have finished with the message; those that break still need the inherited
// handling at the end. The handlers called from here pass the message to TCustomControl themselves
// where it is wanted, so returning after them avoids handling it twice.
void TAdvCustomGlowButton::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        // The face covers the whole window.
        Message.Result = 1;
        return;
    case CM_INVALIDATE:
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
    case WM_THEMECHANGED:
        // Whatever asks for a repaint may have changed what the face shows.
        InvalidateFaceCache();
        // Breaks instead of returning, because the inherited handler still has to act on the
        // message once the cached face is dropped.
        break;
    case WM_LBUTTONUP: WMLButtonUp(Message); return;
    case WM_KILLFOCUS:
        FHasFocus = false;
        Invalidate();
        break;
    case CM_MOUSEENTER: CMMouseEnter(Message); return;
    case CM_MOUSELEAVE: CMMouseLeave(Message); return;
    case CM_DIALOGKEY: CMDialogKey(Message); return;
    case CM_DIALOGCHAR: CMDialogChar(Message); return;
    case CM_BUTTONPRESSED: CMButtonPressed(Message); return;
    case CM_FOCUSCHANGED: CMFocusChanged(Message); return;
    case CN_COMMAND:
        // A zero high word is the click notification; other notifications are swallowed here.
        if (HIWORD(Message.WParam) == 0)
            Click();
        return;
    case WM_GETDLGCODE:
        // With a key handler attached, the button claims the arrow keys, which would otherwise
        // move the focus between the dialog's controls.
        if (OnInternalKeyDown) {
            Message.Result = DLGC_WANTARROWS;
            return;
        }
        break;
    case CM_TEXTCHANGED:
        TCustomControl::Dispatch(Message);
        ContentChanged();
        return;
    case CM_FONTCHANGED:
    case CM_ENABLEDCHANGED:
        TCustomControl::Dispatch(Message);
        Invalidate();
        return;
    default:
        break;
    }
    TCustomControl::Dispatch(Message);
}

// Puts the button back to rest whenever its window is created, including a later re-creation,
// since hover, press and fade state belonged to the old window. A button marked initially down
// keeps its FState and FDown.
void TAdvCustomGlowButton::CreateWnd()
{
    TCustomControl::CreateWnd();
    FActive = FDefault;
    FGlowState = gsNone;
    FLeftDown = FMouseInControl = FMouseEnter = FMouseDown = FHot = FDragging = false;
    FStepHover = 0;
    if (!FInitialDown) {
        FState = absUp;
        FDown = false;
    }
    FFirstPaint = true;
    if (GetCapture() == Handle())
        ReleaseCapture();
    // Drops any running fade, because StartFade refuses to start while a timer exists.
    FTimer.reset();
}

// SetDown only records the value in FInitialDown while the component is loading. The inherited
// call ends the loading state, so it must run before the recorded value is applied here.
void TAdvCustomGlowButton::Loaded()
{
    TCustomControl::Loaded();
    if (FInitialDown != FDownChecked)
        SetDown(FInitialDown);
    if (GetAutoSize())
        ContentChanged();
}

// --- fading ------------------------------------------------------------------------------
void TAdvCustomGlowButton::StartFade(int Interval)
{
    // A running timer is left as it is, with its interval. Callers change direction by setting
    // FTimeInc and FGlowState, which the next tick picks up. An interval of zero or less starts no
    // timer.
    if (FTimer || Interval <= 0)
        return;
    // The timer has no owner component; FTimer alone holds it, and resetting FTimer ends the fade.
    FTimer.reset(New<TTimer>(nullptr));
    FTimer->SetInterval(static_cast<Cardinal>(Interval));
    FTimer->OnTimer = [this](TObject*) { FadeTick(); };
    FTimer->SetEnabled(true);
}

void TAdvCustomGlowButton::StopFade()
{
    FGlowState = gsNone;
    FTimer.reset();
}

void TAdvCustomGlowButton::FadeTick()
{
    auto step = [this](int& value) {
        value += FTimeInc;
        // The step must go past the limit, not just reach it. Hovering in from 0 by 20 reaches 100
        // on the fifth tick, and the sixth, at 120, clamps back to 100 and ends the fade.
        // Releasing from 100 by -10 takes eleven ticks.
        if ((value > 100 && FTimeInc > 0) || (value < 0 && FTimeInc < 0)) {
            value = std::clamp(value, 0, 100);
            return true;
        }
        Invalidate();
        return false;
    };
    switch (FGlowState) {
    case gsHover:
        if (step(FStepHover))
            StopFade();
        break;
    case gsPush:
        if (step(FStepPush)) {
            const bool released = FTimeInc < 0;
            // The old fade must be stopped before the leave message below. CMMouseLeave starts the
            // hover fade-out, and StartFade would ignore it while this timer lived; stopping
            // afterwards would wipe the new fade.
            StopFade();
            // Only a plain button springs back here. Check and radio buttons keep what SetDown
            // gave them.
            if (released && FStyle == bsButton) {
                FDown = false;
                FLeftDown = false;
                Perform(CM_MOUSELEAVE, 0, 0);
            }
        }
        break;
    case gsNone:
        break;
    }
}

// --- mouse ---------------------------------------------------------------------------------
void TAdvCustomGlowButton::CMMouseEnter(TMessage& M)
{
    TCustomControl::Dispatch(M);
    // FMouseEnter makes a second enter harmless, which matters because MouseDown sends one of its
    // own for pen and touch.
    if (ComponentState().Contains(csDesigning) || FMouseEnter)
        return;
    FHot = true;
    // CMMouseLeave sets FLeftDown when the pointer goes out with the button held, so coming back
    // shows the press again.
    if (FLeftDown)
        FDown = true;
    StartFade();
    // A push fade in progress is not replaced by a hover fade.
    if (!FDown && FGlowState != gsPush) {
        FTimeInc = 20;
        FGlowState = gsHover;
    }
    Invalidate();
    FMouseInControl = FMouseEnter = FHasMouse = true;
}

void TAdvCustomGlowButton::CMMouseLeave(TMessage& M)
{
    TCustomControl::Dispatch(M);
    if (ComponentState().Contains(csDesigning) || !FMouseEnter)
        return;
    FHasMouse = FMouseEnter = FMouseInControl = FHot = FInButton = false;
    // GetAsyncKeyState reports the physical buttons, so with swapped buttons the logical left one
    // is the right. The high bit means it is down right now.
    if (FMouseDown && (GetAsyncKeyState(GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON) & 0x8000)) {
        FDown = false;
        FTimeInc = -20;
        FGlowState = gsHover;
        Invalidate();
        FLeftDown = true;
    } else {
        FDown = false;
        // Starts the fade-out from full glow, whereas the held case above carries on from the
        // current step.
        FStepHover = 100;
        FTimeInc = -20;
        FGlowState = gsHover;
        Invalidate();
    }
    StartFade();
}

bool TAdvCustomGlowButton::OnArrowArea(int X, int Y) const
{
    // One width for pressing, hovering and drawing: the drawn arrow area.
    const int area = static_cast<int>(std::lround(14 * GetGlowDPIScale()));
    // At scale 1 the strip is 14 pixels, so a button 100 wide has its arrow from X 86; at scale
    // 1.5 it is 21 pixels, from X 79. Any position other than dpRight uses a strip along the
    // bottom.
    return FDropDownPosition == dpRight ? X >= GetWidth() - area : Y >= GetHeight() - area;
}

// Gives the menu's anchor in screen coordinates. For ddDown this is the bottom left corner, moved
// along the width to suit the menu's alignment: on a button 80 wide, a centred menu is anchored 40
// pixels in and a right-aligned one 80.
TPoint TAdvCustomGlowButton::DropDownPoint() const
{
    POINT p = FDropDownDirection == ddDown ? POINT{0, GetHeight()} : POINT{GetWidth(), 0};
    p = ClientToScreen(p);
    if (FDropDownMenu) {
        if (FDropDownMenu->GetAlignment() == paRight)
            p.x += GetWidth();
        else if (FDropDownMenu->GetAlignment() == paCenter)
            p.x += GetWidth() / 2;
    }
    return TPoint(p.x, p.y);
}

// Needs a menu to be set; MouseDown checks this before calling. Popup does not return until the
// menu closes, so the flags set before it describe the button while the menu is open and are
// undone straight after.
void TAdvCustomGlowButton::PopupDropDown()
{
    FDropDownMenu->SetPopupComponent(this);
    // With a split button only the arrow part was pressed, so the face as a whole is not shown
    // down.
    FDown = !FDropDownSplit;
    FDroppedDown = true;
    FMouseEnter = false;
    // Repaint draws at once, so the pressed look is on screen before the menu takes over.
    Repaint();
    const TPoint at = DropDownPoint();
    FDropDownMenu->Popup(at.x, at.y);
    FDown = false;
    FDroppedDown = false;
    POINT cursor{};
    GetCursorPos(&cursor);
    // The pointer may have left while the menu had the mouse, without a leave message reaching the
    // button, so its real place is checked. A menu command may also have destroyed the window, and
    // asking for Handle then would create it again.
    if (!HandleAllocated() || WindowFromPoint(cursor) != Handle())
        FMouseEnter = FMouseInControl = FHot = FInButton = false;
    Invalidate();
}

void TAdvCustomGlowButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    // A pen or a finger comes down without having hovered first.
    const bool penOrTouch = FromPenOrTouch();
    if (penOrTouch)
        Perform(CM_MOUSEENTER, 0, 0);
    if (Button != mbLeft)
        return;
    // Runs on every way out below, including the drop-down return. It has no effect if a fade
    // timer already exists by then.
    const TScopeExit fadeTouch([this, penOrTouch] {
        if (penOrTouch)
            StartFade(PenOrTouchFadeInterval);
    });
    if (FRepeatClick) {
        if (!FRepeatTimer) {
            FRepeatTimer.reset(New<TTimer>(nullptr));
            FRepeatTimer->OnTimer = [this](TObject* Sender) { RepeatTimerTick(Sender); };
        }
        // Set on every press, because RepeatTimerTick changes the interval to the shorter-term
        // FRepeatPause after the first wait.
        FRepeatTimer->SetInterval(static_cast<Cardinal>(FInitRepeatPause));
        FRepeatTimer->SetEnabled(true);
    }
    FDown = FMouseDown = true;
    if (GetTabStop() && CanFocus())
        SetFocus();
    StartFade();
    FTimeInc = 20;
    FGlowState = gsPush;

    // A split button opens its menu only from the arrow area. An unsplit one opens it from
    // anywhere on the face, but only if it is a plain, ungrouped button.
    if (FDropDownButton &&
        ((OnArrowArea(X, Y) && FDropDownSplit) || (!FDropDownSplit && FStyle == bsButton && FGroupIndex <= 0))) {
        FMouseInControl = false;
        if (OnDropDown)
            OnDropDown(this);
        // The menu is looked at after the event, so a handler may assign it just in time.
        if (FDropDownMenu) {
            // The menu takes the mouse: the press ends here, without a click.
            ControlState >> csClicked;
            FMouseDown = false;
            PopupDropDown();
        }
        return;
    }
    // A check button toggles on the press, while a grouped button toggles on release in
    // WMLButtonUp.
    if (FStyle == bsCheck)
        SetDown(!FDownChecked);
    if (!FDownChecked || FStyle == bsCheck) {
        FState = absDown;
        Invalidate();
    }
    // Marks a press that the release has to complete. The drop-down path returns before this, so
    // its release skips the toggling.
    FDragging = true;
}

void TAdvCustomGlowButton::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    const bool inArrow = FDropDownButton && OnArrowArea(X, Y);
    // Repaints only when the pointer crosses the arrow's border, not on each move.
    if (inArrow != FInButton) {
        FInButton = inArrow;
        Invalidate();
    }
    if (FDragging) {
        const bool inside = X >= 0 && X < GetClientWidth() && Y >= 0 && Y <= GetClientHeight();
        TAdvButtonState state = inside ? absDown : absUp;
        // A checked button keeps its checked look while dragged, inside or outside; only an
        // unchecked one follows the pointer between down and up.
        if (FDownChecked && FStyle != bsCheck)
            state = absExclusive;
        if (FDownChecked && FStyle == bsCheck)
            state = absDown;
        if (state != FState) {
            FState = state;
            Invalidate();
        }
    } else if (!FMouseInControl) {
        TrackingCheck();
    }
}

void TAdvCustomGlowButton::TrackingCheck()
{
    if (!GetEnabled())
        return;
    POINT cursor{};
    GetCursorPos(&cursor);
    TControl* under = FindDragTarget(cursor, true);
    const bool other = under != this;
    if (other == FMouseInControl)
        return;
    FMouseInControl = other;
    Perform(other ? CM_MOUSELEAVE : CM_MOUSEENTER, 0, 0);
}

// Settles the button's state before the inherited handler runs, so that click code sees the result
// of the release. The message must reach that handler at most once, or the click would be raised
// twice; inheritedRan and the early return below see to this.
void TAdvCustomGlowButton::WMLButtonUp(TMessage& M)
{
    FTimeInc = -10;
    // Starts the release from full push and fades out by 10 a tick. If the press fade is still
    // running, its timer simply continues in the new direction.
    FStepPush = 100;
    FGlowState = gsPush;
    FMouseDown = FLeftDown = false;
    StartFade();
    const POINT p{GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)};
    const bool inside = p.x >= 0 && p.x < GetClientWidth() && p.y >= 0 && p.y <= GetClientHeight();
    bool inheritedRan = false;
    if (FDragging) {
        FDragging = false;
        if (FGroupIndex != 0) {
            // With a linked action the button does not toggle itself: the click is passed on, and
            // a change of the action's checked state comes back through SetChecked in the action
            // link.
            if (FActionLink && (FCheckLinked || FGroupIndexLinked)) {
                TCustomControl::Dispatch(M);
                inheritedRan = true;
            } else if (inside) {
                SetDown(!FDownChecked);
                // SetDown may refuse to uncheck when FAllowAllUp is false, so the field is read
                // again instead of assuming the toggle took place.
                if (FDownChecked)
                    Invalidate();
            } else if (FDownChecked) {
                FState = absExclusive;
                Invalidate();
            }
        } else {
            FState = absUp;
            FMouseInControl = false;
            auto* action = dynamic_cast<TCustomAction*>(GetAction());
            if (FStyle == bsCheck && action && (FCheckLinked || FGroupIndexLinked || action->GetAutoCheck())) {
                TCustomControl::Dispatch(M);
                return;
            }
            // A check button that the press turned on is turned off again when the release falls
            // outside it.
            if (FStyle == bsCheck && !inside && FDownChecked) {
                SetDown(false);
                FMouseInControl = true;
                Invalidate();
            }
        }
        if (inside && FState != absDown && FState != absExclusive)
            Invalidate();
        TrackingCheck();
    }
    // While the menu is open a release must not count as a click.
    if (!inheritedRan && !FDroppedDown)
        TCustomControl::Dispatch(M);
    if (FStyle == bsCheck || FGroupIndex != 0)
        Invalidate();
}

void TAdvCustomGlowButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (FRepeatTimer)
        FRepeatTimer->SetEnabled(false);
}

void TAdvCustomGlowButton::RepeatTimerTick(TObject*)
{
    // From the second tick on, the shorter or longer regular pause replaces the initial one.
    FRepeatTimer->SetInterval(static_cast<Cardinal>(FRepeatPause));
    // Skips the click but leaves the timer running, so repeating resumes if the pointer returns
    // with the button still held.
    if (!FDown || !MouseCapture())
        return;
    // A click that raises stops the repeating; the exception goes on.
    bool clicked = false;
    const TScopeExit stopOnError([&] {
        if (!clicked)
            FRepeatTimer->SetEnabled(false);
    });
    Click();
    clicked = true;
}

// --- checked and grouped buttons --------------------------------------------------------
void TAdvCustomGlowButton::SetDown(bool Value)
{
    // Without a window the value is kept in FInitialDown, which makes CreateWnd preserve the
    // state. While loading nothing more is done, as the style and group may not have been read
    // yet; Loaded applies it later.
    if (ComponentState().Contains(csLoading) || !HandleAllocated()) {
        FInitialDown = Value;
        if (ComponentState().Contains(csLoading))
            return;
    }
    // A plain button outside a group has no checked state to set.
    if (FStyle == bsButton && FGroupIndex == 0)
        return;
    if (FStyle == bsCheck) {
        FDownChecked = Value;
        FState = Value ? absDown : absUp;
        Invalidate();
        return;
    }
    // In a group that must keep one button checked, the checked one cannot be turned off here;
    // CMButtonPressed clears it directly when another takes over.
    if (Value == FDownChecked || (FDownChecked && !FAllowAllUp))
        return;
    FDownChecked = Value;
    if (Value) {
        if (FState == absUp)
            Invalidate();
        FState = absExclusive;
        // Sent only after FDownChecked is set, because the receivers read that field from the
        // sender.
        BroadcastGroup();
    } else {
        FState = absUp;
        Invalidate();
    }
}

void TAdvCustomGlowButton::BroadcastGroup()
{
    if (!GetParent())
        return;
    // Carries the group index and the sender, so each sibling can tell whether the change concerns
    // it.
    TMessage m{CM_BUTTONPRESSED, static_cast<WPARAM>(FGroupIndex), reinterpret_cast<LPARAM>(this), 0};
    GetParent()->Broadcast(m);
}

void TAdvCustomGlowButton::CMButtonPressed(TMessage& M)
{
    auto* sender = reinterpret_cast<TControl*>(M.LParam);
    auto* button = dynamic_cast<TAdvCustomGlowButton*>(sender);
    // The broadcast reaches the sender too, as well as other groups, so both are filtered out. If
    // button B of group 3 becomes checked, only a checked button of group 3 other than B clears
    // itself.
    if (static_cast<int>(M.WParam) != FGroupIndex || !button || button == this)
        return;
    if (button->FDownChecked && FDownChecked) {
        // Writes the fields directly: SetDown would refuse when FAllowAllUp is false.
        FDownChecked = false;
        FState = absUp;
        Invalidate();
    }
}

// --- keys ------------------------------------------------------------------------------------
void TAdvCustomGlowButton::KeyDown(Word& Key, TShiftState Shift)
{
    // Only shows the press; KeyPress calls the click handler and KeyUp ends the press.
    if (Key == VK_RETURN || Key == VK_SPACE) {
        FDown = true;
        FState = absDown;
        Invalidate();
    }
    if (Key == VK_F4 && Shift.Empty())
        DoDropDown();
    if (OnInternalKeyDown)
        OnInternalKeyDown(this, Key, Shift);
    TCustomControl::KeyDown(Key, Shift);
}

void TAdvCustomGlowButton::KeyUp(Word& Key, TShiftState Shift)
{
    if (Key == VK_RETURN || Key == VK_SPACE) {
        if (FGroupIndex > 0) {
            const bool wasDown = FDown;
            FDown = !FDown;
            FDownChecked = !FDownChecked;
            if (!wasDown)
                FState = absExclusive;
            // Siblings react only if this button is now checked, so broadcasting after an uncheck
            // changes nothing in them.
            BroadcastGroup();
        } else {
            FDown = false;
            FState = absUp;
        }
    }
    Invalidate();
    TCustomControl::KeyUp(Key, Shift);
}

void TAdvCustomGlowButton::KeyPress(wchar_t& Key)
{
    if (Key == VK_RETURN || Key == L' ') {
        // The modal result is set before the handler runs, so the handler can still change it, for
        // example to keep a dialog open.
        if (TCustomForm* form = GetParentForm(this))
            form->SetModalResult(FModalResult);
        if (OnClick)
            OnClick(this);
    }
    TCustomControl::KeyPress(Key);
}

void TAdvCustomGlowButton::CMFocusChanged(TMessage& M)
{
    auto* focused = reinterpret_cast<TControl*>(M.LParam);
    // A focused glow button takes over the Enter key from the default one. When the focus goes to
    // another kind of control, or to none, the button falls back to its Default setting.
    FActive = focused == this ? true : (IsGlowButton(focused) ? false : FDefault);
    TCustomControl::Dispatch(M);
}

void TAdvCustomGlowButton::CMDialogKey(TMessage& M)
{
    const TShiftState shift = KeyDataToShiftState(M.LParam);
    const bool plain = !shift.Contains(ssShift) && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt);
    // The form tells only itself of focus changes: ask where the focus is now.
    TControl* focused = FindControl(GetFocus());
    FActive = focused == this || (focused && !IsGlowButton(focused) && FDefault);
    const bool active = FActive;
    // Enter works for the active button and Escape for the Cancel button, both without modifiers.
    // CanFocus keeps a disabled or hidden button from answering.
    if (plain && ((M.WParam == VK_RETURN && active) || (M.WParam == VK_ESCAPE && FCancel)) && CanFocus()) {
        KeyboardClick();
        if (FGroupIndex == 0)
            FState = absUp;
        Invalidate();
        M.Result = 1;
        return;
    }
    TCustomControl::Dispatch(M);
}

void TAdvCustomGlowButton::KeyboardClick()
{
    // The same rule as for an unsplit button in MouseDown: the whole button stands for its menu,
    // and a click happens only if there is none.
    if (FDropDownButton && !FDropDownSplit && FStyle == bsButton && FGroupIndex <= 0) {
        if (FDropDownMenu)
            DoDropDown();
        else
            Click();
        return;
    }
    // No mouse press has toggled the check here, so it is done before the click.
    if (FStyle == bsCheck) {
        SetDown(!FDownChecked);
        FState = absDown;
    }
    Click();
}

void TAdvCustomGlowButton::CMDialogChar(TMessage& M)
{
    const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    const bool onToolBar = GetParent() && GetParent()->ClassName() == L"TAdvToolBar";
    // On a TAdvToolBar the accelerator needs Alt; elsewhere the bare letter is enough.
    if (alt || !onToolBar) {
        const Word key = static_cast<Word>(M.WParam);
        const bool accel = IsAccel(key, GetCaption()) || IsAccel(key, FWideCaption) || IsAccel(key, GetHint()) ||
                           IsAccel(key, FOfficeHint->GetTitle());
        if (accel && CanFocus()) {
            // A button with a menu opens it even when split, so its accelerator does not click.
            if (FDropDownMenu)
                DoDropDown();
            else
                Click();
            M.Result = 1;
            return;
        }
    }
    TCustomControl::Dispatch(M);
}

// Opens the menu from the keyboard. Both events come before Popup, so handlers can still fill the
// menu, and FState shows the button down until Popup returns.
void TAdvCustomGlowButton::DoDropDown()
{
    if (!FDropDownMenu) {
        Invalidate();
        return;
    }
    if (OnInternalDropDown)
        OnInternalDropDown(this);
    FDropDownMenu->SetPopupComponent(this);
    FState = absDown;
    if (OnDropDown)
        OnDropDown(this);
    Repaint();
    const TPoint at = DropDownPoint();
    FDropDownMenu->Popup(at.x, at.y);
    FState = absUp;
    Invalidate();
}

// --- focus ----------------------------------------------------------------------------------
void TAdvCustomGlowButton::DoEnter()
{
    FHasFocus = true;
    Invalidate();
    TCustomControl::DoEnter();
}

void TAdvCustomGlowButton::DoExit()
{
    FHasFocus = false;
    // If the focus moves while Space is held, the key release goes to another control, so the
    // press is ended here. Grouped buttons keep their state.
    if (FGroupIndex == 0) {
        FDown = false;
        FState = absUp;
    }
    Invalidate();
    TCustomControl::DoExit();
}
