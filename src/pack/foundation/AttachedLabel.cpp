/*
 * Computes where a control's label goes and how far an aligned control gives way to it.
 * AttachedLabelOrigin is plain arithmetic on the sizes passed in, and AttachedLabelCaptionWidth
 * can supply the caption width it needs by measuring the text. LeaveRoomForLabel works the other
 * way round and adjusts the control's proposed bounds through its reference parameters, using the
 * label's own width and height. None of them moves the label or the control.
 */
#include "AttachedLabel.h"
#include "GdiHandles.h"

TPoint AttachedLabelOrigin(TAttachedLabelPlace Place, const TRect& Control, int LabelWidth, int LabelHeight,
                           int CaptionWidth, int Margin, int CentreInset)
{
    // For a control at top 100 with height 24 and no inset, a label 13 high is centred at 100 + 11
    // / 2 = 105, and one 31 high at 100 - 7 / 2 = 97.
    const int T = Control.top, L = Control.left, H = Control.Height(), W = Control.Width();
    // Integer division rounds toward zero, so one expression centres a label
    // taller (or wider) than the control as well as a smaller one.
    const int centreTop = T + (H - CentreInset - LabelHeight) / 2;
    const int centreLeft = L + (W - LabelWidth) / 2;
    // The width of the drawn caption counts here, not LabelWidth, so a label wider than its text
    // still starts one caption width and the margin away.
    const int leftOfCaption = L - CaptionWidth - Margin;
    const int above = T - LabelHeight - Margin, below = T + H + Margin;
    const int bottom = T + H - LabelHeight, right = L + W + Margin, rightAligned = L + W - LabelWidth;
    switch (Place) {
    case TAttachedLabelPlace::LeftTop: return TPoint(leftOfCaption, T);
    case TAttachedLabelPlace::LeftCenter: return TPoint(leftOfCaption, centreTop);
    case TAttachedLabelPlace::LeftBottom: return TPoint(leftOfCaption, bottom);
    case TAttachedLabelPlace::TopLeft: return TPoint(L, above);
    case TAttachedLabelPlace::BottomLeft: return TPoint(L, below);
    // In these three places the label starts just Margin to the left of the control's edge,
    // whatever its width.
    case TAttachedLabelPlace::LeftTopLeft: return TPoint(L - Margin, T);
    case TAttachedLabelPlace::LeftCenterLeft: return TPoint(L - Margin, centreTop);
    case TAttachedLabelPlace::LeftBottomLeft: return TPoint(L - Margin, bottom);
    case TAttachedLabelPlace::TopCenter: return TPoint(centreLeft, above);
    case TAttachedLabelPlace::BottomCenter: return TPoint(centreLeft, below);
    case TAttachedLabelPlace::RightTop: return TPoint(right, T);
    case TAttachedLabelPlace::RightCenter: return TPoint(right, centreTop);
    case TAttachedLabelPlace::RightBottom: return TPoint(right, bottom);
    case TAttachedLabelPlace::TopRight: return TPoint(rightAligned, above);
    case TAttachedLabelPlace::BottomRight: return TPoint(rightAligned, below);
    }
    // Reached only by a value outside the enumeration, which the cast in AttachedLabelPlace would
    // let through.
    return TPoint(L, T);
}

int AttachedLabelCaptionWidth(TLabel* Label)
{
    RECT measure{0, 0, 1000, 255};
    const TWindowDC screen(nullptr);
    // DrawTextW measures with the font selected in the DC, so the label's font has to be selected
    // first.
    const TSelectObject font(screen.Get(), Label->GetFont()->GetHandle());
    const String caption = Label->GetCaption();
    // DT_CALCRECT only resizes the rectangle and draws nothing. An ampersand that marks a shortcut
    // key adds no width.
    DrawTextW(screen.Get(), caption.c_str(), -1, &measure, DT_CALCRECT | DT_HIDEPREFIX);
    return measure.right - measure.left;
}

void LeaveRoomForLabel(TAttachedLabelPlace Place, TAlign Align, TLabel* Label, int Margin, int& ALeft, int& ATop,
                       int& AWidth)
{
    // Without a label or an alignment the bounds stay as proposed.
    if (!Label || Align == alNone)
        return;
    const int room = Label->GetWidth() + Margin;
    const bool acrossTop = Align == alTop || Align == alBottom || Align == alClient;
    switch (Place) {
    case TAttachedLabelPlace::LeftTop: case TAttachedLabelPlace::LeftCenter: case TAttachedLabelPlace::LeftBottom:
        if (acrossTop) {
            // Left and width change by the same amount so that the right edge stays put: with a
            // room of 44, left 10 and width 200 become 54 and 156, still ending at 210.
            ALeft += room;
            AWidth -= room;
        }
        break;
    case TAttachedLabelPlace::TopLeft: case TAttachedLabelPlace::TopCenter: case TAttachedLabelPlace::TopRight:
        // The top moves by the label's height alone, without Margin. The height of the control is
        // not a parameter, so it stays with the caller.
        if (Align == alTop || Align == alLeft || Align == alRight || Align == alClient)
            ATop += Label->GetHeight();
        break;
    case TAttachedLabelPlace::RightTop: case TAttachedLabelPlace::RightCenter: case TAttachedLabelPlace::RightBottom:
        if (acrossTop)
            AWidth -= room;
        break;
    // Labels below the control and the three places at L - Margin reserve nothing.
    default:
        break;
    }
}
