// The pickers' flat look. The native picker paints first; the own button and
// the borders go over it on the window DC, the button column clipped out of
// what follows.
#include "AsgDateTimePicker.h"

#include "AdvXPVS.h"
#include "AsgFlatLook.h"
#include "GdiHandles.h"
#include "PlatformProbe.h"
#include <vssym32.h>

using namespace AsgFlatLook;

namespace {

// The fixed colour used in place of the configured ones by FlatBorderColour and by a disabled
// picker's frame whenever IsThemed holds.
constexpr COLORREF ThemedBorder = RGB(127, 157, 185);

// GetKeyState sets the high bit of its SHORT while a key is held, so a held button reads as
// negative. Pointer position plays no part: a press begun elsewhere counts too.
bool MouseButtonDown()
{
    return GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0;
}

} // namespace

TDateTimePickerLook::TDateTimePickerLook(TComponent* AOwner)
    : TDateTimePicker(AOwner)
{
    // The button is two pixels wider than a vertical scroll bar: a 17-pixel bar gives 19.
    FButtonWidth = GetSystemMetrics(SM_CXVSCROLL) + 2;
    // True from Windows 5.1 on: 5.0 fails both tests, 5.1 passes the second and 6.0 the first.
    FIsWinXP = PlatformProbe().WindowsMajor > 5 || (PlatformProbe().WindowsMajor == 5 && PlatformProbe().WindowsMinor >= 1);
}

// Looks at the comctl32 version alone, so it stays true with no visual style active; ThemesActive
// asks for both.
bool TDateTimePickerLook::IsThemed() const { return PlatformProbe().ComCtlMajor > 5; }
bool TDateTimePickerLook::ThemesActive() const { return IsThemed() && PlatformProbe().ThemeActive; }

void TDateTimePickerLook::SetBorderStyle(TBorderStyle Value)
{
    if (FBorderStyle == Value)
        return;
    FBorderStyle = Value;
    Invalidate();
}

void TDateTimePickerLook::SetCtl3D(bool Value)
{
    if (FCtl3D == Value)
        return;
    FCtl3D = Value;
    Invalidate();
}

void TDateTimePickerLook::SetBorderColor(TColor Value)
{
    if (FBorderColor == Value)
        return;
    FBorderColor = Value;
    Invalidate();
}

void TDateTimePickerLook::SetMetroStyle(bool Value)
{
    if (FMetroStyle == Value)
        return;
    FMetroStyle = Value;
    Invalidate();
}

// Repaints even for an unchanged colour. The inherited setters for the hot, down, text and border
// colours only store, so their values show at the next paint.
void TDateTimePickerLook::SetButtonColor(TColor Value)
{
    FButtonColor = Value;
    Invalidate();
}

// The first match wins. With bsNone and a parent the line takes the parent's brush colour and
// blends into the background; after that the themed colour goes before FBorderColor.
TColor TDateTimePickerLook::FlatBorderColour() const
{
    if (FBorderStyle == bsNone && GetParent())
        return GetParent()->GetBrush()->GetColor();
    if (IsThemed())
        return static_cast<TColor>(ThemedBorder);
    return FBorderColor;
}

// Cases that must paint over the native result call the inherited Dispatch first and then return;
// a break there would handle the message twice. Cases that break are passed on once, at the end.
void TDateTimePickerLook::Dispatch(TMessage& Message)
{
    const bool designing = ComponentState().Contains(csDesigning);
    switch (Message.Msg) {
    case WM_PAINT:
        TDateTimePicker::Dispatch(Message);
        PaintMetro();
        return;
    case WM_NCPAINT:
        TDateTimePicker::Dispatch(Message);
        // Reading the handle of a control without a window would create one, hence the test first.
        if (HandleAllocated()) {
            TWindowDC dc(GetHandle(), true);
            DrawFlatBorder(dc.Get());
        }
        if (!GetEnabled() && ThemesActive() && !FDisabledBorder)
            PaintBorders();
        if ((FFocusBorderColor != clNone && FHasFocus) || FBorderColor != clNone)
            PaintBorders();
        Message.Result = 0;
        return;
    case CM_ENTER:
    case CM_EXIT:
        if (!designing) {
            // Stored before PaintBorders, which picks between the border and the focus colour by
            // it.
            FHasFocus = Message.Msg == CM_ENTER;
            PaintBorders();
        }
        break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        TDateTimePicker::Dispatch(Message);
        if (!designing) {
            FMouseInControl = Message.Msg == CM_MOUSEENTER;
            if (!FMouseInControl)
                FButtonHover = false;
            if (GetEnabled())
                PaintBorders();
            if (FIsWinXP)
                Invalidate();
        }
        return;
    case WM_MOUSEMOVE: {
        TDateTimePicker::Dispatch(Message);
        // The cast keeps the sign: with the mouse captured, x can lie left of the control, and
        // 0xFFFF must read as -1, not 65535.
        const int x = static_cast<short>(LOWORD(Message.LParam));
        // With a width of 200 and a 19-pixel button, x from 182 to 199 is over the button.
        const bool over = x > GetWidth() - FButtonWidth && x < GetWidth();
        // Only a change of the hover state repaints, not every move.
        if (over != FButtonHover) {
            FButtonHover = over;
            Invalidate();
        }
        return;
    }
    case CM_CTL3DCHANGED:
        Invalidate();
        break;
    }
    TDateTimePicker::Dispatch(Message);
}

// Runs after the native paint. A flat picker without the metro look still gets its outline here,
// while the button and PaintBorders ask for IsMetro themselves.
void TDateTimePickerLook::PaintMetro()
{
    if (!HandleAllocated() || (FCtl3D && !IsMetro()) || !PlatformProbe().IsVistaOrLater())
        return;
    TWindowDC dc(GetHandle(), true);
    const TPlatformProbe& probe = PlatformProbe();
    const int cw = GetClientWidth(), h = GetHeight();
    if (IsMetro() && GetKind() != dtkTime) {
        if (probe.ComCtl6()) {
            // Wipes the native button before the own one is drawn. With a client width of 200, a
            // 19-pixel button and an inset of 15, the wiped area starts at 166 under an active
            // style and at 179 without one.
            RECT native = ThemesActive() ? RECT{cw - FButtonWidth - NativeButtonInset(), 1, cw, h}
                                         : RECT{cw - FButtonWidth - 2, 4, cw - 2, h - 4};
            FillRect(dc.Get(), &native, GetBrush()->GetHandle());
        }
        DrawButton(dc.Get());
    }
    DrawOutline(dc.Get());
    PaintBorders();
}

void TDateTimePickerLook::DrawButton(HDC DC)
{
    // Height and right edge come from the window, the left edge from the client width: a client
    // width of 200 and a 19-pixel button give 183, and 184 once the rectangle has shrunk.
    RECT r = WindowRectAtOrigin(GetHandle());
    r.left = GetClientWidth() - FButtonWidth + 2;
    InflateRect(&r, -1, -1);
    const bool down = MouseButtonDown();
    if (FButtonColor != clNone) {
        const TFlatButtonColors colors{FButtonColor,     FButtonColorHot, FButtonColorDown,
                                       FButtonBorderColor, FButtonTextColor, FButtonTextColorDown};
        FillWith(DC, RECT{r.left + 2, r.top, r.right, r.bottom}, ColorToRGB(ButtonFace(colors, FButtonHover, down)));
        DrawButtonRuleAndArrow(DC, r, POINT{r.left + 5, r.top + 7}, colors, down);
    } else {
        DrawStyledDropButton(DC, GetHandle(), r, ThemesActive(), GetEnabled(), down, FButtonHover, GetDroppedDown());
    }
    // For the same sizes columns 177 to 201 are shut off, so the outline drawn next on this DC
    // cannot cross the button.
    ExcludeClipRect(DC, GetClientWidth() - FButtonWidth - 4, 0, GetClientWidth() + 2, GetClientHeight());
}

void TDateTimePickerLook::PaintBorders()
{
    if (!HandleAllocated() || !IsMetro())
        return;
    // An enabled picker with neither colour set keeps its native border; a disabled one goes on to
    // DrawControlBorder.
    if (GetEnabled() && FBorderColor == clNone && FFocusBorderColor == clNone)
        return;
    TWindowDC dc(GetHandle(), true);
    DrawControlBorder(dc.Get());
    if (!(FIsWinXP && ThemesActive()))
        DrawButtonBorder(dc.Get());
}

void TDateTimePickerLook::DrawControlBorder(HDC DC)
{
    RECT r = WindowRectAtOrigin(GetHandle());
    if (!GetEnabled() && IsThemed() && !FDisabledBorder) {
        FrameWith(DC, r, ThemedBorder);
        return;
    }
    TColor colour = FBorderColor;
    // With a blue border and a red focus colour the frame is red in focus and blue outside it.
    // With only red set, the next test leaves an unfocused picker unframed.
    if (FFocusBorderColor != clNone && (FBorderColor == clNone || FHasFocus))
        colour = FFocusBorderColor;
    if (colour != clNone && colour == FFocusBorderColor && FBorderColor == clNone && !FHasFocus)
        return;
    if (colour != clNone) {
        FrameWith(DC, r, ColorToRGB(colour));
        return;
    }
    // Neither colour is set from here on, so of the calls coming through PaintBorders only those
    // for a disabled picker get this far.
    const bool focusBorder = FFocusBorder && (FMouseInControl || FHasFocus);
    const COLORREF outer =
        ColorToRGB(focusBorder ? clBtnFace : (GetParent() ? GetParent()->GetBrush()->GetColor() : clBtnFace));
    if (focusBorder) {
        // BF_ADJUST shrinks r by the edge just drawn, so the frame that follows lies inside it.
        DrawEdge(DC, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        FrameWith(DC, r, outer);
    } else {
        FrameWith(DC, r, outer);
        InflateRect(&r, -1, -1);
        // The second ring stops short of the button column.
        FrameWith(DC, RECT{r.left, r.top, r.right - FButtonWidth, r.bottom}, outer);
    }
    InflateRect(&r, -1, -1);
    FrameWith(DC, r, ColorToRGB(GetColor()));
}

void TDateTimePickerLook::DrawButtonBorder(HDC DC)
{
    RECT r = ButtonBorderRect(DC, GetHandle(), GetClientWidth(), FButtonWidth);
    const bool designing = ComponentState().Contains(csDesigning);
    // In the designer the raised edge depends on Enabled alone, as hover and focus are not tracked
    // there.
    if (designing ? GetEnabled() : (FMouseInControl || FHasFocus))
        DrawEdge(DC, &r, EDGE_RAISED, BF_RECT | (GetDroppedDown() ? BF_FLAT : 0));
    else
        FillWith(DC, RECT{r.left, r.top + 1, r.right - 1, r.bottom - 1}, ColorToRGB(clBtnFace));
    ExcludeClipRect(DC, r.left, r.top, r.right, r.bottom);
}

void TDateTimePickerLook::DrawFlatBorder(HDC DC)
{
    if (FCtl3D || FBorderColor == clNone)
        return;
    const int w = WindowRectAtOrigin(GetHandle()).right, h = WindowRectAtOrigin(GetHandle()).bottom;
    TPenHandle pen(CreatePen(PS_SOLID, 1, ColorToRGB(FlatBorderColour())));
    {
        TSelectObject selectPen(DC, pen.Get());
        // For a 100 x 24 window the line runs from (0, 24) up to the corner, right to 99, down to
        // 23 and back to the left edge. Polyline leaves out its last point, which the first stroke
        // has already covered.
        const POINT outline[] = {{0, h}, {0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};
        Polyline(DC, outline, 5);
    }
    if (GetParent()) {
        // A second line inside the left and top edges only: the parent's colour under bsSingle,
        // otherwise the outline's colour again, which makes those two sides two pixels thick.
        TPenHandle inner(CreatePen(PS_SOLID, 1,
                                   ColorToRGB(FBorderStyle == bsSingle ? GetParent()->GetBrush()->GetColor()
                                                                      : FlatBorderColour())));
        TSelectObject selectPen(DC, inner.Get());
        const POINT line[] = {{1, h - 2}, {1, 1}, {w - 1, 1}};
        Polyline(DC, line, 3);
    }
}

// --- the grid's picker -------------------------------------------------------------

TAsgDateTimePicker::TAsgDateTimePicker(TComponent* AOwner)
    : TDateTimePickerLook(AOwner)
{
    SetDoubleBuffered(true);
    FCtl3D = true;
}

// In the designer this is false even with MetroStyle set, so the own button and PaintBorders stay
// off there.
bool TAsgDateTimePicker::IsMetro() const { return FMetroStyle && !ComponentState().Contains(csDesigning); }
