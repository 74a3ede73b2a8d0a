/*
 * Wraps the common-controls up-down as a windowed control: the fields hold range, position and
 * orientation until a window exists, and CreateWnd then hands range and position over.
 */
#include "UpDown.h"

#include <algorithm>
#include <commctrl.h>

TUpDown::TUpDown(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 17, 21);
}

void TUpDown::CreateParams(TCreateParams& Params)
{
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&icc);
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, UPDOWN_CLASSW);
    Params.Style |= (orientation_ == udHorizontal ? UDS_HORZ : 0);
}

void TUpDown::CreateWnd()
{
    TWinControl::CreateWnd();
    // Range goes first because the window limits a position to its current range: 150 in a range
    // of 0 to 200 would be cut by the default limit of 100.
    SendMessageW(GetHandle(), UDM_SETRANGE32, min_, max_);
    SendMessageW(GetHandle(), UDM_SETPOS32, 0, position_);
}

void TUpDown::SetMin(int Value)
{
    min_ = Value;
    if (HandleAllocated())
        SendMessageW(GetHandle(), UDM_SETRANGE32, min_, max_);
}

void TUpDown::SetMax(int Value)
{
    max_ = Value;
    if (HandleAllocated())
        SendMessageW(GetHandle(), UDM_SETRANGE32, min_, max_);
}

int TUpDown::GetPosition()
{
    if (HandleAllocated())
        return static_cast<int>(SendMessageW(GetHandle(), UDM_GETPOS32, 0, 0));
    return position_;
}

void TUpDown::SetPosition(int Value)
{
    // Min may exceed Max, but std::clamp needs ordered bounds: with Min 10 and Max 0, a Value of
    // 15 becomes 10.
    position_ = std::clamp(Value, std::min(min_, max_), std::max(min_, max_));
    if (HandleAllocated())
        SendMessageW(GetHandle(), UDM_SETPOS32, 0, position_);
}

void TUpDown::SetOrientation(TUDOrientation Value)
{
    if (orientation_ == Value)
        return;
    orientation_ = Value;
    // Orientation is a style read in CreateParams, so an existing window must be made again.
    if (HandleAllocated())
        RecreateWnd();
}
