// The combo box base: properties, focus and hover, the edit part and the
// attached label. Its painting is in AdvComboPaint.cpp.
#include "AdvCombo.h"
#include "AttachedLabel.h"
#include "GdiHandles.h"
#include "PlatformProbe.h"
#include "System.h"
#include <utility>

// Wraps the platform's combo box and keeps its extra look, focus behaviour and label in step with
// it. Window and control messages enter through Dispatch, which updates the focus and hover flags
// and invalidates what they affect; a later WM_PAINT then draws from those flags. Messages of the
// inner edit go through EditWndProc, which adds the empty text and the Tab and Enter handling.
// Label setters store their value first and end in PlaceLabel, which does nothing until a caption
// has created the label. Work skipped while properties are being read is made up in Loaded.
static_assert(AttachedLabelPlace(lpLeftTop) == TAttachedLabelPlace::LeftTop &&
              AttachedLabelPlace(lpRighBottom) == TAttachedLabelPlace::RightBottom);

// Both remembered colours start as the current one, so ending the flat look or leaving the control
// has a colour to restore even if nothing was saved before. The button is two pixels wider than a
// vertical scroll bar: a 17 pixel bar gives 19.
TAdvCustomCombo::TAdvCustomCombo(TComponent* AOwner) : TCustomComboBox(AOwner)
{
    const TPlatformProbe& platform = PlatformProbe();
    FButtonWidth = GetSystemMetrics(SM_CXVSCROLL) + 2;
    FOldWin = platform.WindowsMajor == 5;
    FLabelFont.reset(New<TFont>());
    FLoadedColor = GetColor();
    FNormalColor = GetColor();
}

void TAdvCustomCombo::BeforeDestruction()
{
    // The label stands on the parent; it goes first, while the control is
    // whole (the owner's clean-up would drop the notice that clears FLabel).
    if (TLabel* label = std::exchange(FLabel, nullptr))
        label->Free();
    TCustomComboBox::BeforeDestruction();
}

namespace {

// Single-line width of Text in Font.
int TextWidthOf(const String& Text, TFont* Font)
{
    // Measures on the screen's DC, so no window of the control is needed. The locals are destroyed
    // in reverse order, which ends the font selection before the DC goes.
    TWindowDC screen(nullptr);
    TSelectObject selectFont(screen.Get(), Font->GetHandle());
    SIZE extent{};
    GetTextExtentPoint32W(screen.Get(), Text.c_str(), static_cast<int>(Text.size()), &extent);
    return extent.cx;
}

} // namespace

// ---------------------------------------------------------------------------
// Version and selection.
void TAdvCustomCombo::SelectItem(const String& AString)
{
    // An unknown text leaves the selection as it is and fires nothing.
    const int index = GetItems()->IndexOf(AString);
    if (index < 0)
        return;
    SetItemIndex(index);
    // Windows reports no selection change for an index set by code, so the event is raised here,
    // also when the item was already selected.
    Change();
}

int TAdvCustomCombo::GetComponentVersion() const
{
    return (1 << 24) | (6 << 16) | (1 << 8) | 2;
}

String TAdvCustomCombo::GetVersion() const
{
    const int v = GetComponentVersion();
    return IntToStr((v >> 24) & 0xFF) + L"." + IntToStr((v >> 16) & 0xFF) + L"." + IntToStr((v >> 8) & 0xFF) +
           L"." + IntToStr(v & 0xFF);
}

// ---------------------------------------------------------------------------
// Look.
void TAdvCustomCombo::SetFlat(bool Value)
{
    if (!StoreChanged(FFlat, Value))
        return;
    // While loading, only the flag is kept: the parent's colour may not be known yet, and Loaded
    // applies it afterwards.
    if (ComponentState().Contains(csLoading))
        return;
    if (FFlat) {
        // The colour before the flat look comes back when it ends.
        FLoadedColor = GetColor();
        if (FFlatParentColor && GetParent())
            SetColor(GetParent()->GetBrush()->GetColor());
    } else {
        SetColor(FLoadedColor);
    }
    Invalidate();
}

void TAdvCustomCombo::SetEtched(bool Value)
{
    if (StoreChanged(FEtched, Value))
        Invalidate();
}

void TAdvCustomCombo::SetFocusBorder(bool Value)
{
    if (StoreChanged(FFocusBorder, Value))
        Invalidate();
}

void TAdvCustomCombo::SetFlatLineColor(TColor Value)
{
    if (StoreChanged(FFlatLineColor, Value))
        Invalidate();
}

void TAdvCustomCombo::SetFlatParentColor(bool Value)
{
    // Only repaints; the parent's colour itself is taken in SetFlat and Loaded.
    if (StoreChanged(FFlatParentColor, Value))
        Invalidate();
}

void TAdvCustomCombo::SetBorderColor(TColor Value)
{
    if (StoreChanged(FBorderColor, Value))
        Invalidate();
}

void TAdvCustomCombo::SetFocusBorderColor(TColor Value)
{
    if (StoreChanged(FFocusBorderColor, Value))
        Invalidate();
}

void TAdvCustomCombo::SetDisabledBorder(bool Value)
{
    if (StoreChanged(FDisabledBorder, Value))
        Invalidate();
}

void TAdvCustomCombo::SetButtonColor(TColor Value)
{
    if (StoreChanged(FButtonColor, Value))
        Invalidate();
}

void TAdvCustomCombo::SetButtonColorHot(TColor Value)
{
    if (StoreChanged(FButtonColorHot, Value))
        Invalidate();
}

void TAdvCustomCombo::SetButtonColorDown(TColor Value)
{
    if (StoreChanged(FButtonColorDown, Value))
        Invalidate();
}

void TAdvCustomCombo::SetButtonBorderColor(TColor Value)
{
    if (StoreChanged(FButtonBorderColor, Value))
        Invalidate();
}

void TAdvCustomCombo::SetButtonTextColor(TColor Value)
{
    if (StoreChanged(FButtonTextColor, Value))
        Invalidate();
}

void TAdvCustomCombo::SetButtonTextColorHot(TColor Value)
{
    if (StoreChanged(FButtonTextColorHot, Value))
        Invalidate();
}

void TAdvCustomCombo::SetButtonTextColorDown(TColor Value)
{
    if (StoreChanged(FButtonTextColorDown, Value))
        Invalidate();
}

void TAdvCustomCombo::SetDropWidth(int Value)
{
    FDropWidth = Value;
    ApplyDropWidth();
}

void TAdvCustomCombo::ApplyDropWidth()
{
    // The width belongs to the window, so it is sent again after each CreateWnd. Zero or a
    // negative value sends nothing, and a value set before the window exists waits in FDropWidth.
    if (FDropWidth > 0 && HandleAllocated() && !ComponentState().Contains(csLoading))
        SendMessageW(GetHandle(), CB_SETDROPPEDWIDTH, static_cast<WPARAM>(FDropWidth), 0);
}

void TAdvCustomCombo::SetEmptyText(const String& Value)
{
    // The value is stored before the edit is asked for, so it is kept even when there is no edit
    // to repaint.
    if (StoreChanged(FEmptyText, Value) && EditHandle())
        InvalidateRect(EditHandle(), nullptr, TRUE);
}

void TAdvCustomCombo::SetEmptyTextStyle(TFontStyles Value)
{
    if (StoreChanged(FEmptyTextStyle, Value) && EditHandle())
        InvalidateRect(EditHandle(), nullptr, TRUE);
}

void TAdvCustomCombo::SetEmptyTextFocused(bool Value)
{
    if (StoreChanged(FEmptyTextFocused, Value) && EditHandle())
        InvalidateRect(EditHandle(), nullptr, TRUE);
}

// ---------------------------------------------------------------------------
// Window, loading and notifications.
void TAdvCustomCombo::CreateWnd()
{
    TCustomComboBox::CreateWnd();
    ApplyDropWidth();
}

void TAdvCustomCombo::Loaded()
{
    // The base goes first because it ends the loading state, which ApplyDropWidth tests.
    TCustomComboBox::Loaded();
    ApplyDropWidth();
    if (FFlat && FFlatParentColor && GetParent())
        SetColor(GetParent()->GetBrush()->GetColor());
    if (FLabel) {
        FLabel->SetEnabled(GetEnabled() || FLabelAlwaysEnabled);
        LabelFollowsFont();
        PlaceLabel();
    }
    // Taken last, so that it holds the parent's colour when the flat look has just applied it.
    FNormalColor = GetColor();
}

void TAdvCustomCombo::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomComboBox::Notification(AComponent, Operation);
    // If the label is destroyed from elsewhere, the pointer must be dropped, or the next
    // PlaceLabel would use a dead object.
    if (Operation == opRemove && AComponent == FLabel)
        FLabel = nullptr;
}

void TAdvCustomCombo::DropDown()
{
    TCustomComboBox::DropDown();
    RepaintButtonArea();
}

void TAdvCustomCombo::CloseUp()
{
    TCustomComboBox::CloseUp();
    RepaintButtonArea();
    // Fired last, so a handler finds the base's closing work done.
    if (OnDropUp)
        OnDropUp(this);
}

void TAdvCustomCombo::RepaintButtonArea()
{
    if (!HandleAllocated())
        return;
    RECT area{};
    ::GetClientRect(GetHandle(), &area);
    // Only the strip at the right edge: with a client width of 120 and a button of 19, x runs from
    // 101 up to 120. The background is not erased, which avoids flicker.
    area.left = area.right - FButtonWidth;
    InvalidateRect(GetHandle(), &area, FALSE);
}

// Cases that return have either called the base themselves, to act after it, or replaced it. Cases
// that break act first and reach the base at the end.
void TAdvCustomCombo::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_PAINT:
        if (!DrawsOwnLook())
            break;
        // A DC in WParam means the caller wants the picture drawn there, so no paint cycle is
        // begun. Otherwise TPaintDC is needed to validate the window; without that Windows would
        // keep sending WM_PAINT.
        if (HDC given = reinterpret_cast<HDC>(Message.WParam)) {
            PaintOwnLook(given, false);
        } else {
            TPaintDC dc(GetHandle());
            PaintOwnLook(dc.Get(), true);
        }
        Message.Result = 0;
        return;
    case WM_MOUSEMOVE:
        TCustomComboBox::Dispatch(Message);
        // The cast keeps the sign: with the mouse captured, x can lie left of the control, and -5
        // read as 65531 would count as over the button.
        UpdateButtonHover(static_cast<short>(LOWORD(Message.LParam)));
        return;
    case CM_MOUSEENTER:
        TCustomComboBox::Dispatch(Message);
        MouseInControlChanged(true);
        return;
    case CM_MOUSELEAVE:
        TCustomComboBox::Dispatch(Message);
        MouseInControlChanged(false);
        return;
    case CM_ENTER:
        FocusChanged(true);
        break;
    case CM_EXIT:
        FocusChanged(false);
        break;
    case CM_ENABLEDCHANGED:
        TCustomComboBox::Dispatch(Message);
        EnabledChanged();
        return;
    case CM_VISIBLECHANGED:
        TCustomComboBox::Dispatch(Message);
        if (FLabel)
            FLabel->SetVisible(GetVisible());
        return;
    case CM_COLORCHANGED:
        // A colour read during loading is the one SetFlat restores when the flat look ends.
        if (ComponentState().Contains(csLoading))
            FLoadedColor = GetColor();
        break;
    case CM_FONTCHANGED:
    case CM_PARENTFONTCHANGED:
        TCustomComboBox::Dispatch(Message);
        LabelFollowsFont();
        return;
    case CM_WANTSPECIALKEY:
        // Tab in the edit while the list is down closes the list first (see
        // EditWndProc), so it must reach the edit instead of the form.
        if (static_cast<Word>(Message.WParam) == VK_TAB && EditHandle() && GetDroppedDown()) {
            // A nonzero result claims the key for this control.
            Message.Result = 1;
            return;
        }
        break;
    default:
        break;
    }
    TCustomComboBox::Dispatch(Message);
}

// ---------------------------------------------------------------------------
// Focus, hover and enabled state.
void TAdvCustomCombo::FocusChanged(bool Focused)
{
    // A repeated enter must not pass: it would save the focus colour as the normal one, and
    // leaving could no longer restore the original.
    if (FHasFocus == Focused)
        return;
    FHasFocus = Focused;
    if (Focused) {
        if (FFocusColor != clNone) {
            FNormalColor = GetColor();
            SetColor(FFocusColor);
        }
        if (FFocusFontColor != clNone) {
            FFontColor = GetFont()->GetColor();
            GetFont()->SetColor(FFocusFontColor);
        }
    } else {
        if (FFocusColor != clNone)
            SetColor(FNormalColor);
        if (FFocusFontColor != clNone)
            GetFont()->SetColor(FFontColor);
    }
    // The font colour may have changed and FFocusLabel makes the label bold with the focus, so the
    // label's font is rebuilt in both directions.
    LabelFollowsFont();
    RedrawBorders();
    // The edit shows or hides the empty text.
    if (EditHandle())
        InvalidateRect(EditHandle(), nullptr, TRUE);
}

void TAdvCustomCombo::MouseInControlChanged(bool Inside)
{
    if (FMouseInControl == Inside)
        return;
    FMouseInControl = Inside;
    // No mouse move arrives after leaving, so the button's hover state has to be cleared here.
    if (!Inside)
        FButtonHover = false;
    RedrawBorders();
    // Takes the focus only while the control's own form is the active window, so moving the mouse
    // across an inactive form does not pull the focus to it.
    if (Inside && FAutoFocus && GetEnabled() && !FHasFocus)
        if (TCustomForm* form = GetParentForm(this))
            if (GetActiveWindow() == form->GetHandle() && CanFocus())
                SetFocus();
}

void TAdvCustomCombo::UpdateButtonHover(int X)
{
    const bool over = X >= GetClientWidth() - FButtonWidth;
    // Mouse moves come in quick succession; repainting only on a change of state keeps them cheap.
    if (FButtonHover == over)
        return;
    FButtonHover = over;
    RepaintButtonArea();
}

void TAdvCustomCombo::RedrawBorders()
{
    if (HandleAllocated())
        InvalidateRect(GetHandle(), nullptr, FALSE);
}

void TAdvCustomCombo::SetEnabled(bool Value)
{
    // Compared before the base call, which changes what GetEnabled returns.
    const bool changed = Value != GetEnabled();
    TCustomComboBox::SetEnabled(Value);
    if (changed && FLabel && !FLabelAlwaysEnabled)
        FLabel->SetEnabled(Value);
}

void TAdvCustomCombo::EnabledChanged()
{
    if (FFlat && !ComponentState().Contains(csLoading)) {
        if (!GetEnabled()) {
            // Saved before SetParentColor, which replaces the control's colour with the parent's.
            FOldColor = GetColor();
            FOldParentColor = GetParentColor();
            SetParentColor(true);
        } else {
            SetColor(FOldColor);
            // Must follow SetColor, since setting a colour explicitly switches ParentColor off.
            SetParentColor(FOldParentColor);
        }
    }
    Invalidate();
}

// ---------------------------------------------------------------------------
// The edit part.
void TAdvCustomCombo::EditWndProc(TMessage& Message)
{
    const bool empty = GetWindowTextLengthW(EditHandle()) == 0;
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
        // With a hint that stays visible under focus, a click in the empty edit only takes the
        // focus; the base never sees it.
        if (empty && !FEmptyText.empty() && FEmptyTextFocused) {
            SetFocus();
            InvalidateRect(EditHandle(), nullptr, TRUE);
            Message.Result = 0;
            return;
        }
        break;
    case WM_CHAR:
        // Swallows the characters, because a single-line edit would answer them with a beep. The
        // move to the next control is made on key up below.
        if ((Message.WParam == VK_RETURN && FReturnIsTab) || (Message.WParam == VK_TAB && GetDroppedDown())) {
            Message.Result = 0;
            return;
        }
        break;
    default:
        break;
    }
    TCustomComboBox::EditWndProc(Message);
    switch (Message.Msg) {
    case WM_KEYUP:
        // The messages are posted, so they run in this order after the current one. The item index
        // is read now, before the list closes, and selected again afterwards. The Tab comes last:
        // once the list is closed, CM_WANTSPECIALKEY no longer holds it back, so it can move the
        // focus.
        if (Message.WParam == VK_TAB && GetDroppedDown() && !FOldWin) {
            // Close the list, keep the item it showed, then move on.
            PostMessageW(GetHandle(), CB_SHOWDROPDOWN, FALSE, 0);
            PostMessageW(GetHandle(), CB_SETCURSEL, static_cast<WPARAM>(GetItemIndex()), 0);
            PostMessageW(EditHandle(), WM_KEYDOWN, VK_TAB, 0);
        } else if (Message.WParam == VK_RETURN && FReturnIsTab) {
            // Posted on key up, so holding Enter down with auto-repeat still moves on only once.
            PostMessageW(EditHandle(), WM_KEYDOWN, VK_TAB, 0);
        }
        break;
    case WM_KEYDOWN:
        if (Message.WParam == VK_TAB && GetDroppedDown())
            Message.Result = 1;
        break;
    case WM_PAINT:
        // Runs after the base has painted the edit, which would otherwise cover the hint.
        ShowEmptyText();
        break;
    default:
        break;
    }
}

void TAdvCustomCombo::ShowEmptyText()
{
    HWND edit = EditHandle();
    // No hint without an edit, without a text, over typed text, or under focus unless
    // FEmptyTextFocused allows it.
    if (!edit || FEmptyText.empty() || GetWindowTextLengthW(edit) != 0 || (FHasFocus && !FEmptyTextFocused))
        return;
    // Works on a copy, so the hint's style does not change the control's own font. The copy is
    // declared before the DC objects and therefore outlives them; it is no longer selected when it
    // is destroyed.
    TOwned<TFont> font(New<TFont>());
    font->Assign(GetFont());
    font->SetStyle(FEmptyTextStyle);
    TWindowDC dc(edit);
    TSavedDC saved(dc.Get());
    SelectObject(dc.Get(), font->GetHandle());
    SetBkMode(dc.Get(), TRANSPARENT);
    SetTextColor(dc.Get(), 8421504);
    TextOutW(dc.Get(), 3, 1, FEmptyText.c_str(), static_cast<int>(FEmptyText.size()));
}

// ---------------------------------------------------------------------------
// The attached label.
String TAdvCustomCombo::GetLabelCaption() const
{
    return FLabel ? FLabel->GetCaption() : String();
}

void TAdvCustomCombo::SetLabelCaption(const String& Value)
{
    // The first caption, even an empty one, creates the label. Settings written before that were
    // only stored, so they are all applied here.
    if (!FLabel) {
        FLabel = New<TLabel>(this);
        FLabel->FreeNotification(this);
        FLabel->SetTransparent(FLabelTransparent);
        FLabel->SetEnabled(GetEnabled() || FLabelAlwaysEnabled);
        FLabel->SetVisible(GetVisible());
        LabelFollowsFont();
    }
    FLabel->SetCaption(Value);
    // LabelFollowsFont has placed a new label already, but the caption set since then changes the
    // text's width.
    PlaceLabel();
}

void TAdvCustomCombo::SetLabelPosition(TLabelPosition Value)
{
    FLabelPosition = Value;
    PlaceLabel();
}

void TAdvCustomCombo::SetLabelMargin(int Value)
{
    FLabelMargin = Value;
    PlaceLabel();
}

void TAdvCustomCombo::SetLabelFont(TFont* Value)
{
    // Copies the font, so the caller keeps its own. The label shows it only while FParentFnt is
    // off.
    FLabelFont->Assign(Value);
    LabelFollowsFont();
    PlaceLabel();
}

void TAdvCustomCombo::SetLabelTransparent(bool Value)
{
    FLabelTransparent = Value;
    if (FLabel)
        FLabel->SetTransparent(Value);
    PlaceLabel();
}

void TAdvCustomCombo::SetLabelAlwaysEnabled(bool Value)
{
    FLabelAlwaysEnabled = Value;
    // Enabled when either condition holds: a disabled control keeps an enabled label if
    // FLabelAlwaysEnabled is set.
    if (FLabel)
        FLabel->SetEnabled(GetEnabled() || FLabelAlwaysEnabled);
    PlaceLabel();
}

void TAdvCustomCombo::SetFocusLabel(bool Value)
{
    FFocusLabel = Value;
    LabelFollowsFont();
}

void TAdvCustomCombo::SetParentFnt(bool Value)
{
    FParentFnt = Value;
    LabelFollowsFont();
    PlaceLabel();
}

// Builds the result in a temporary font and assigns it once. Bold is added only to that copy, so
// neither source font keeps it, and the next call without focus gives the plain style again.
void TAdvCustomCombo::LabelFollowsFont()
{
    if (!FLabel)
        return;
    TOwned<TFont> font(New<TFont>());
    font->Assign(FParentFnt ? GetFont() : FLabelFont.get());
    if (FFocusLabel && FHasFocus)
        font->SetStyle(font->GetStyle() + fsBold);
    FLabel->GetFont()->Assign(font.get());
    PlaceLabel();
}

void TAdvCustomCombo::ChangeScale(int M, int D)
{
    TCustomComboBox::ChangeScale(M, D);
    // Takes the control's size after the base has scaled it, so a different size set in LabelFont
    // does not survive scaling.
    FLabelFont->SetSize(GetFont()->GetSize());
    LabelFollowsFont();
}

void TAdvCustomCombo::PlaceLabel()
{
    if (!FLabel)
        return;
    // The label is a sibling of the control, not its child, so it has to follow when the control
    // gets another parent.
    if (FLabel->GetParent() != GetParent())
        FLabel->SetParent(GetParent());
    FLabel->SetVisible(GetVisible());
    const int textWidth = TextWidthOf(FLabel->GetCaption(), FLabel->GetFont());
    const int labelWidth = FLabel->GetWidth();
    const int labelHeight = FLabel->GetHeight();
    // In the parent's coordinates, the same ones the label is positioned in. A control at left 100
    // with width 80 gives a right edge of 180.
    const TRect bounds(GetLeft(), GetTop(), GetLeft() + GetWidth(), GetTop() + GetHeight());
    const TPoint at = AttachedLabelOrigin(AttachedLabelPlace(FLabelPosition), bounds, labelWidth, labelHeight,
                                          textWidth, FLabelMargin);
    FLabel->SetBounds(at.x, at.y, labelWidth, labelHeight);
}

void TAdvCustomCombo::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    LeaveRoomForLabel(AttachedLabelPlace(FLabelPosition), GetAlign(), FLabel, FLabelMargin, ALeft, ATop, AWidth);
    TCustomComboBox::SetBounds(ALeft, ATop, AWidth, AHeight);
    // Has to follow the base call, because the label's position is computed from the bounds the
    // control now has.
    PlaceLabel();
}
