// The caption label a control carries beside it (the combo boxes and the
// date-time picker): where it goes, and the room an aligned control leaves
// for it. Each control keeps its own LabelPosition enumeration; all list the
// places in the order below, and the date-time picker's adds the last two.
#pragma once

#include "Controls.h"
#include "StdCtrls.h"

enum class TAttachedLabelPlace {
    LeftTop, LeftCenter, LeftBottom, TopLeft, BottomLeft, LeftTopLeft, LeftCenterLeft, LeftBottomLeft,
    TopCenter, BottomCenter, RightTop, RightCenter, RightBottom, TopRight, BottomRight
};

// A control's own LabelPosition value as a place (same order, see above).
template <class TPosition>
constexpr TAttachedLabelPlace AttachedLabelPlace(TPosition Position)
{
    return static_cast<TAttachedLabelPlace>(Position);
}

// The label's top-left corner beside Control. CaptionWidth is the width of
// the caption as drawn (the label sits that far left of the control); the
// vertical centre is taken over the control's height less CentreInset.
TPoint AttachedLabelOrigin(TAttachedLabelPlace Place, const TRect& Control, int LabelWidth, int LabelHeight,
                           int CaptionWidth, int Margin, int CentreInset = 0);

// The caption's width as DrawTextW lays it out in the label's font.
int AttachedLabelCaptionWidth(TLabel* Label);

// The bounds an aligned control keeps once its label has room: beside it
// for a control aligned across the top, bottom or client area, above it for
// one aligned to the top, a side or the client area.
void LeaveRoomForLabel(TAttachedLabelPlace Place, TAlign Align, TLabel* Label, int Margin, int& ALeft, int& ATop,
                       int& AWidth);
