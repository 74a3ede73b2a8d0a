// The combo box: properties, focus and hover, the label, and the own look
// painted over the platform's. Order of the own look: the field and the
// button first with the button column clipped out, then the platform paints
// the edit part, the borders last on the window DC.
#include "AsgCombo.h"
#include "AttachedLabel.h"

#include "AdvXPVS.h"
#include "AsgFlatLook.h"
#include "GdiHandles.h"
#include "PlatformProbe.h"
#include <utility>
#include <vssym32.h>

using namespace AsgCombo;
using namespace AsgFlatLook;

// Turns window and control messages into a few state flags, then paints the combo and keeps an
// attached label in step with it. Dispatch is the hub: focus, pointer and enabled messages set
// FHasFocus, FMouseInControl and FButtonHover and swap the colour, and the paint methods read
// those flags later. On WM_PAINT, PaintsOwnLook decides between the platform's painting and
// PaintOwnLook followed by PaintBorders. The label is created by the first SetLabelCaption, and
// PositionLabel brings its font and place up to date after changes. The assertion keeps the first
// and last label positions matched with the shared placement enum, which PositionLabel converts
// to.
static_assert(AttachedLabelPlace(AsgCombo::lpLeftTop) == TAttachedLabelPlace::LeftTop &&
              AttachedLabelPlace(AsgCombo::lpRighBottom) == TAttachedLabelPlace::RightBottom);

namespace {

// Border of a disabled control under visual styles.
constexpr COLORREF DisabledThemedBorder = RGB(127, 157, 185);

// GetKeyState sets the high bit while a key is held, which makes its signed result negative. The
// pointer position plays no part, so callers combine this with FButtonHover.
bool MouseButtonDown()
{
    return GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0 || GetKeyState(VK_MBUTTON) < 0;
}

} // namespace

TAsgCustomCombo::TAsgCustomCombo(TComponent* AOwner)
    : TCustomComboBox(AOwner), FLabelFont(New<TFont>())
{
    // Set directly, so the range check in SetButtonWidth does not apply: a scroll bar 17 pixels
    // wide gives a button of 19.
    FButtonWidth = GetSystemMetrics(SM_CXVSCROLL) + 2;
    FLabelFont->OnChange = [this](TObject*) { PositionLabel(); };
    // The colour outside the focus starts as the colour the control has, so
    // that a control never loaded (made at run time) gets it back on exit.
    FNormalColor = GetColor();
}

void TAsgCustomCombo::BeforeDestruction()
{
    // The member is cleared before the label is freed, so that Notification or PositionLabel
    // running during the teardown finds no label instead of a dying one.
    if (TLabel* label = std::exchange(FLabel, nullptr))
        label->Free();
    TCustomComboBox::BeforeDestruction();
}

bool TAsgCustomCombo::IsThemed() const { return PlatformProbe().ComCtlMajor > 5; }
bool TAsgCustomCombo::ThemesActive() const { return IsThemed() && PlatformProbe().ThemeActive; }

void TAsgCustomCombo::Init() { FNormalColor = GetColor(); }

void TAsgCustomCombo::SelectItem(const String& AString)
{
    // IndexOf gives -1 for a missing string, and the selection then stays as it was.
    const int index = GetItems()->IndexOf(AString);
    if (index >= 0)
        SetItemIndex(index);
}

// --- properties --------------------------------------------------------------------

void TAsgCustomCombo::SetButtonWidth(int Value)
{
    // Values out of range are ignored, not clamped: 14 and 32 are taken, 13 and 33 leave the old
    // width.
    if (Value < 14 || Value > 32)
        return;
    FButtonWidth = Value;
    Invalidate();
}

void TAsgCustomCombo::SetFlat(bool Value)
{
    if (FFlat == Value)
        return;
    FFlat = Value;
    // The fallback is the colour that CM_COLORCHANGED recorded during loading, not the colour held
    // just before the change.
    if (FFlat && FFlatParentColor && GetParent())
        SetColor(GetParent()->GetBrush()->GetColor());
    else
        SetColor(FLoadedColor);
    Invalidate();
}

void TAsgCustomCombo::SetEtched(bool Value)
{
    FEtched = Value;
    Invalidate();
}

void TAsgCustomCombo::SetFlatLineColor(TColor Value)
{
    FFlatLineColor = Value;
    Invalidate();
}

void TAsgCustomCombo::SetFlatParentColor(bool Value)
{
    FFlatParentColor = Value;
    Invalidate();
}

void TAsgCustomCombo::SetBorderColor(TColor Value)
{
    if (FBorderColor == Value)
        return;
    FBorderColor = Value;
    // Sent straight to the window, so the border is redrawn at once through Dispatch without
    // invalidating the client area. With no handle yet, the stored colour waits for the first
    // paint.
    if (HandleAllocated())
        SendMessageW(GetHandle(), WM_NCPAINT, 0, 0);
}

void TAsgCustomCombo::SetDisabledBorder(bool Value)
{
    FDisabledBorder = Value;
    Invalidate();
}

void TAsgCustomCombo::SetFocusBorder(bool Value)
{
    FFocusBorder = Value;
    Invalidate();
}

void TAsgCustomCombo::SetFocusBorderColor(TColor Value)
{
    FFocusBorderColor = Value;
    Invalidate();
}

void TAsgCustomCombo::SetDropWidth(int Value)
{
    FDropWidth = Value;
    // Zero or less is stored but not sent. A width set before the window exists is sent later by
    // CreateWnd.
    if (Value > 0 && HandleAllocated())
        SendMessageW(GetHandle(), CB_SETDROPPEDWIDTH, static_cast<WPARAM>(Value), 0);
}

void TAsgCustomCombo::SetIsWinXP(bool Value)
{
    FIsWinXP = Value;
    Invalidate();
}

void TAsgCustomCombo::SetIsVista(bool Value)
{
    FIsVista = Value;
    Invalidate();
}

void TAsgCustomCombo::SetButtonColor(TColor Value)
{
    FButtonColor = Value;
    Invalidate();
}

void TAsgCustomCombo::SetEnabled(bool Value)
{
    // Compared before the inherited call, because afterwards GetEnabled already reports the new
    // value. During loading the label is left alone, and Loaded copies the state instead.
    const bool changed = Value != GetEnabled();
    TCustomComboBox::SetEnabled(Value);
    if (changed && FLabel && !FLabelAlwaysEnabled && !ComponentState().Contains(csLoading)
        && !ComponentState().Contains(csDesigning)) {
        FLabel->SetEnabled(Value);
        PositionLabel();
    }
}

// --- window, loading and notifications ---------------------------------------------

void TAsgCustomCombo::CreateWnd()
{
    TCustomComboBox::CreateWnd();
    // The dropped width belongs to the window, not to the component, so each newly created window
    // has to be told again.
    if (FDropWidth > 0)
        SendMessageW(GetHandle(), CB_SETDROPPEDWIDTH, static_cast<WPARAM>(FDropWidth), 0);
}

void TAsgCustomCombo::Loaded()
{
    TCustomComboBox::Loaded();
    if (FDropWidth > 0 && HandleAllocated())
        SendMessageW(GetHandle(), CB_SETDROPPEDWIDTH, static_cast<WPARAM>(FDropWidth), 0);
    // Gives CM_ENABLEDCHANGED a colour to restore. That case is skipped during loading, so a
    // control loaded as disabled would otherwise have none stored when it is first enabled.
    FOldColor = FLoadedColor;
    if (!(FFlatParentColor && !FFlat))
        SetColor(FLoadedColor);
    if (FLabel) {
        if (!FLabelAlwaysEnabled)
            FLabel->SetEnabled(GetEnabled());
        if (FLabel->GetParentFont())
            FLabel->GetFont()->Assign(GetFont());
    }
    PositionLabel();
    // Must follow SetColor above, since it takes the current colour as the one to return to when
    // the focus leaves.
    Init();
}

void TAsgCustomCombo::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomComboBox::Notification(AComponent, Operation);
    // The label may be freed by someone else. Dropping the pointer here keeps later calls from
    // using it and BeforeDestruction from freeing it twice.
    if (Operation == opRemove && AComponent == FLabel)
        FLabel = nullptr;
}

void TAsgCustomCombo::InvalidateButton()
{
    if (!HandleAllocated())
        return;
    RECT area{};
    ::GetClientRect(GetHandle(), &area);
    // Only the button column is repainted: with a client width of 120 and a button of 19, that is
    // 101 to 120.
    area.left = area.right - FButtonWidth;
    InvalidateRect(GetHandle(), &area, FALSE);
}

void TAsgCustomCombo::DropDown()
{
    TCustomComboBox::DropDown();
    InvalidateButton();
}

void TAsgCustomCombo::CloseUp()
{
    TCustomComboBox::CloseUp();
    InvalidateButton();
    if (OnDropUp)
        OnDropUp(this);
}

// Only the bold flag is added or removed, so the other styles of the label font survive. Repeated
// calls with the same value change nothing.
void TAsgCustomCombo::LabelBold(bool Bold)
{
    if (!FLabel || !FFocusLabel)
        return;
    TFontStyles style = FLabel->GetFont()->GetStyle();
    if (Bold)
        style << fsBold;
    else
        style >> fsBold;
    FLabel->GetFont()->SetStyle(style);
}

// A case that breaks still reaches the inherited Dispatch at the end. A case that returns has
// either called it already, because its own work must come after, or replaces it altogether, as
// the own painting does. Keep to this when adding cases, or the inherited handling runs twice or
// not at all.
void TAsgCustomCombo::Dispatch(TMessage& Message)
{
    const bool designing = ComponentState().Contains(csDesigning);
    switch (Message.Msg) {
    case WM_PAINT:
        if (FIsVista && FButtonColor == clNone)
            break;
        if (!PaintsOwnLook())
            break;
        // A DC in WParam means the caller chose where to paint, so no paint DC is opened for the
        // window.
        if (HDC given = reinterpret_cast<HDC>(Message.WParam)) {
            PaintOwnLook(given);
        } else {
            TPaintDC dc(GetHandle());
            PaintOwnLook(dc.Get());
        }
        PaintBorders();
        Message.Result = 0;
        return;
    case WM_NCPAINT:
        // The platform draws its frame first, so that the own border covers it and not the
        // reverse.
        TCustomComboBox::Dispatch(Message);
        if (FFlat || (!GetEnabled() && ThemesActive() && !FDisabledBorder)
            || (FFocusBorderColor != clNone && FHasFocus) || FBorderColor != clNone)
            PaintBorders();
        return;
    case CM_ENTER:
        if (!designing) {
            // Set before PaintBorders, which reads the flag to choose the border colour.
            FHasFocus = true;
            PaintBorders();
            if (FFocusColor != clNone)
                SetColor(FFocusColor);
            LabelBold(true);
        }
        break;
    case CM_EXIT:
        if (!designing) {
            FHasFocus = false;
            PaintBorders();
            // Without a focus colour the colour was not changed on entry, so there is nothing to
            // put back.
            if (FNormalColor != clNone && FFocusColor != clNone)
                SetColor(FNormalColor);
            LabelBold(false);
        }
        break;
    case WM_SETFOCUS:
        TCustomComboBox::Dispatch(Message);
        if (FFocusBorderColor != clNone)
            Invalidate();
        if (FFocusColor != clNone)
            SetColor(FFocusColor);
        LabelBold(true);
        return;
    // Moving to another application brings this message without CM_EXIT. Colour and bold come off
    // here, while FHasFocus stays set because the combo is still the form's active control.
    case WM_KILLFOCUS:
        TCustomComboBox::Dispatch(Message);
        if (FNormalColor != clNone && FFocusColor != clNone)
            SetColor(FNormalColor);
        LabelBold(false);
        Invalidate();
        return;
    case CM_MOUSEENTER:
        TCustomComboBox::Dispatch(Message);
        if (!FMouseInControl && GetEnabled()) {
            FMouseInControl = true;
            PaintBorders();
        }
        if (FAutoFocus && !designing) {
            TCustomForm* form = GetParentForm(this);
            // Hovering takes the focus only while the combo's own form is the active window, so
            // passing over a background form does not pull the focus to it.
            if ((!form || GetActiveWindow() == form->GetHandle()) && CanFocus())
                SetFocus();
        }
        if (FIsWinXP)
            Invalidate();
        return;
    case CM_MOUSELEAVE:
        TCustomComboBox::Dispatch(Message);
        if (FMouseInControl && GetEnabled()) {
            FMouseInControl = false;
            PaintBorders();
        }
        FButtonHover = false;
        if (FIsWinXP)
            Invalidate();
        return;
    case WM_MOUSEMOVE: {
        TCustomComboBox::Dispatch(Message);
        // The coordinate is signed: with the mouse captured, a point left of the control arrives
        // as 0xFFFF and must read as -1, not 65535.
        const int x = static_cast<short>(LOWORD(Message.LParam));
        // Both ends are exclusive: a width of 120 with a button of 19 counts 102 to 119 as over
        // the button.
        const bool over = x > GetWidth() - FButtonWidth && x < GetWidth();
        if (over != FButtonHover) {
            FButtonHover = over;
            Invalidate();
        }
        return;
    }
    case CM_ENABLEDCHANGED:
        if (FFlat && !ComponentState().Contains(csLoading)) {
            if (!GetEnabled()) {
                // Both values are saved before SetParentColor replaces the colour. On enabling,
                // the flag is restored after the colour, because setting a colour clears
                // ParentColor in the VCL.
                FOldColor = GetColor();
                FOldParentColor = GetParentColor();
                SetParentColor(true);
            } else {
                SetColor(FOldColor);
                SetParentColor(FOldParentColor);
            }
        }
        break;
    case CM_COLORCHANGED:
        // Limited to loading, so that focus and parent colours applied at run time do not
        // overwrite the stored one.
        if (ComponentState().Contains(csLoading))
            FLoadedColor = GetColor();
        break;
    case CM_FONTCHANGED:
        TCustomComboBox::Dispatch(Message);
        if ((designing || ComponentState().Contains(csLoading)) && FLabel && FLabel->GetParentFont())
            FLabel->GetFont()->Assign(GetFont());
        return;
    case CM_PARENTFONTCHANGED:
        TCustomComboBox::Dispatch(Message);
        if (FLabel && FLabel->GetParentFont()) {
            FLabel->GetFont()->Assign(GetFont());
            PositionLabel();
        }
        return;
    case CM_VISIBLECHANGED:
        TCustomComboBox::Dispatch(Message);
        // The label is a separate control beside the combo, so it does not hide along with it by
        // itself.
        if (FLabel)
            FLabel->SetVisible(GetVisible());
        return;
    }
    TCustomComboBox::Dispatch(Message);
}

// --- painting ----------------------------------------------------------------------

bool TAsgCustomCombo::PaintsOwnLook()
{
    // WM_NCPAINT tests the same conditions except the button colour, which does not concern the
    // border. Change both together.
    return FFlat || FButtonColor != clNone || FBorderColor != clNone || (FFocusBorderColor != clNone && FHasFocus)
           || (!GetEnabled() && ThemesActive() && !FDisabledBorder);
}

void TAsgCustomCombo::PaintOwnLook(HDC DC)
{
    TSavedDC saved(DC);
    const bool leftToRight = !(GetWindowLongW(GetHandle(), GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
    if (GetStyle() != csSimple) {
        RECT client{};
        ::GetClientRect(GetHandle(), &client);
        FillRect(DC, &client, GetBrush()->GetHandle());
        // The button is placed from the right edge, so a mirrored window skips it. Nothing is
        // clipped out then, and the platform paints its own button.
        if (leftToRight)
            DrawButton(DC);
    }
    // DefaultHandler is called directly, since sending WM_PAINT through Dispatch would come back
    // here without end. The DC in WParam makes the platform paint under the same clipping.
    TMessage platformPaint{WM_PAINT, reinterpret_cast<WPARAM>(DC), 0, 0};
    DefaultHandler(platformPaint);
}

void TAsgCustomCombo::DrawButton(HDC DC)
{
    RECT r = WindowRectAtOrigin(GetHandle());
    // With a client width of 120 and a button of 19 the left edge is 103, then 104 after the
    // shrink, and 103 again when a button colour is set.
    r.left = GetClientWidth() - FButtonWidth + 2;
    InflateRect(&r, -1, -1);
    const bool down = MouseButtonDown();

    if (FButtonColor != clNone) {
        const TFlatButtonColors colors{FButtonColor,     FButtonColorHot, FButtonColorDown,
                                       FButtonBorderColor, FButtonTextColor, FButtonTextColorDown};
        r.left -= 1;
        r.top += 1;
        r.bottom -= 1;
        r.right -= 1;
        {
            // Pen and brush share one colour, so Rectangle shows no outline. The selections are
            // declared after the handles and so end first, before the pen and brush are deleted.
            const COLORREF fill = ColorToRGB(ButtonFace(colors, FButtonHover, down));
            TBrushHandle brush(CreateSolidBrush(fill));
            TPenHandle pen(CreatePen(PS_SOLID, 1, fill));
            TSelectObject selectBrush(DC, brush.Get());
            TSelectObject selectPen(DC, pen.Get());
            Rectangle(DC, r.left, r.top, r.right, r.bottom);
        }
        DrawButtonRuleAndArrow(DC, r, POINT{r.left + 4, r.top + 7}, colors, down);
    } else {
        DrawStyledDropButton(DC, GetHandle(), r, ThemesActive(), GetEnabled(), down, FButtonHover, GetDroppedDown());
    }
    // The clip stays on the DC after the return, which keeps the platform's painting off the
    // button. For a client width of 120 and a button of 19 it covers 97 to 122.
    ExcludeClipRect(DC, GetClientWidth() - FButtonWidth - 4, 0, GetClientWidth() + 2, GetClientHeight());
}

void TAsgCustomCombo::PaintBorders()
{
    if (!HandleAllocated())
        return;
    // An enabled control with no flat look and no border colours keeps the platform's border, as
    // does the Vista setting without a border colour.
    if ((GetEnabled() && !FFlat && FBorderColor == clNone && FFocusBorderColor == clNone)
        || (FIsVista && FBorderColor == clNone))
        return;
    TWindowDC dc(GetHandle(), true);
    DrawControlBorder(dc.Get());
    if (GetStyle() != csSimple && !(FIsWinXP && ThemesActive()))
        DrawButtonBorder(dc.Get());
}

void TAsgCustomCombo::DrawControlBorder(HDC DC)
{
    RECT r = WindowRectAtOrigin(GetHandle());
    TColor colour = clNone;
    // Tested first, so this frame wins over the border and focus colours.
    if (!GetEnabled() && IsThemed() && !FDisabledBorder) {
        FrameWith(DC, r, DisabledThemedBorder);
        return;
    }
    colour = FBorderColor;
    // The focus colour wins while focused, the border colour otherwise: with red as border and
    // blue as focus, the frame is blue with the focus and red without it.
    if (FFocusBorderColor != clNone && (FBorderColor == clNone || FHasFocus))
        colour = FFocusBorderColor;
    if (colour == FFocusBorderColor && colour != clNone && !FHasFocus && FBorderColor == clNone)
        return;  // a focus border without the focus shows nothing
    if (colour != clNone) {
        FrameWith(DC, r, ColorToRGB(colour));
        return;
    }
    const bool designing = ComponentState().Contains(csDesigning);
    const bool focusBorder = FFocusBorder && (FMouseInControl || FHasFocus) && !designing;
    const COLORREF outer = ColorToRGB(focusBorder ? clBtnFace : (GetParent() ? GetParent()->GetBrush()->GetColor()
                                                                              : clBtnFace));
    const COLORREF inner = ColorToRGB(GetColor());
    if (focusBorder) {
        // BF_ADJUST shrinks the rectangle by the edge just drawn, so the next frame lands inside
        // it.
        DrawEdge(DC, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        FrameWith(DC, r, outer);
        InflateRect(&r, -1, -1);
        FrameWith(DC, r, inner);
    } else {
        // Framing in the parent's colour blends the platform's border into the background.
        FrameWith(DC, r, outer);
        InflateRect(&r, -1, -1);
        RECT narrower = r;
        // The second ring stops short of the button, so that it does not draw over it.
        narrower.right -= FButtonWidth;
        FrameWith(DC, narrower, outer);
        InflateRect(&r, -1, -1);
        FrameWith(DC, r, inner);
        if (FFlat && FFlatLineColor != clNone) {
            // The rectangle has been shrunk twice by now. For a window of 120 by 24 and a button
            // of 19 it is 2, 2, 118, 22, so the line runs from 0 to 98 and is one pixel high at
            // 22.
            RECT line{r.left - 2, r.bottom, r.right - FButtonWidth - 1, r.bottom + 1};
            FillWith(DC, line, ColorToRGB(FFlatLineColor));
        }
    }
}

void TAsgCustomCombo::DrawButtonBorder(HDC DC)
{
    const RECT r = ButtonBorderRect(DC, GetHandle(), GetClientWidth(), FButtonWidth);
    const bool designing = ComponentState().Contains(csDesigning);
    // The designer has no hover or focus to go by, so there only a disabled control is flattened.
    const bool flatten = designing ? !GetEnabled() : !(FMouseInControl || FHasFocus);
    if (flatten) {
        RECT face{r.left, r.top + 1, r.right - 1, r.bottom - 1};
        FillWith(DC, face, ColorToRGB(clBtnFace));
    }
    ExcludeClipRect(DC, r.left, r.top, r.right, r.bottom);
}

// --- the label ---------------------------------------------------------------------

String TAsgCustomCombo::GetLabelCaption() const { return FLabel ? FLabel->GetCaption() : String(); }

void TAsgCustomCombo::SetLabelCaption(const String& Value)
{
    if (!FLabel) {
        FLabel = New<TLabel>(this);
        FLabel->FreeNotification(this);
        // The label shares the combo's parent, so both use the same coordinates and PositionLabel
        // can work from the combo's bounds.
        FLabel->SetParent(GetParent());
        FLabel->SetFocusControl(this);
        // Assigned before SetParentFont, because in the VCL a font change clears that flag.
        FLabel->GetFont()->Assign(FLabelFont.get());
        FLabel->SetParentFont(GetParentFont());
    }
    FLabel->SetCaption(Value);
    PositionLabel();
}

void TAsgCustomCombo::SetLabelPosition(TLabelPosition Value)
{
    FLabelPosition = Value;
    PositionLabel();
}

void TAsgCustomCombo::SetLabelMargin(int Value)
{
    FLabelMargin = Value;
    PositionLabel();
}

void TAsgCustomCombo::SetLabelFont(TFont* Value)
{
    // Ignored while the combo uses its parent's font. Otherwise the assignment fires OnChange, and
    // PositionLabel passes the font on to the label.
    if (!GetParentFont())
        FLabelFont->Assign(Value);
}

void TAsgCustomCombo::SetLabelTransparent(bool Value)
{
    FLabelTransparent = Value;
    PositionLabel();
}

void TAsgCustomCombo::SetLabelAlwaysEnabled(bool Value)
{
    FLabelAlwaysEnabled = Value;
    if (FLabel && Value)
        FLabel->SetEnabled(true);
    PositionLabel();
}

void TAsgCustomCombo::SetParent(TWinControl* AParent)
{
    TCustomComboBox::SetParent(AParent);
    if (FLabel) {
        FLabel->SetParent(AParent);
        PositionLabel();
    }
}

void TAsgCustomCombo::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TCustomComboBox::SetBounds(ALeft, ATop, AWidth, AHeight);
    // Runs after the inherited call, since the label is placed from the bounds the combo then
    // reports.
    PositionLabel();
}

void TAsgCustomCombo::PositionLabel()
{
    if (!FLabel)
        return;
    FLabel->SetTransparent(FLabelTransparent);
    // The own label font applies only when neither control follows its parent's font. The font
    // steps come before the measuring below, because font and bold change the size of the label.
    if (!GetParentFont() && !FLabel->GetParentFont())
        FLabel->GetFont()->Assign(FLabelFont.get());
    // A font taken again keeps the mark of the focus the combo has.
    if (FHasFocus)
        LabelBold(true);

    const TRect bounds(GetLeft(), GetTop(), GetLeft() + GetWidth(), GetTop() + GetHeight());
    const TPoint at = AttachedLabelOrigin(AttachedLabelPlace(FLabelPosition), bounds, FLabel->GetWidth(),
                                          FLabel->GetHeight(), AttachedLabelCaptionWidth(FLabel), FLabelMargin);
    // Only the position changes; the label keeps the width and height it has.
    FLabel->SetBounds(at.x, at.y, FLabel->GetWidth(), FLabel->GetHeight());
    FLabel->SetVisible(GetVisible());
}
