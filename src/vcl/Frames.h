// Frames: a container of controls designed apart and placed on any parent
// (a form, a panel, or a hint that shows a frame as its content).
#pragma once

#include "Forms.h"

class TCustomFrame : public TScrollingWinControl {
public:
    explicit TCustomFrame(TComponent* AOwner);
};

class TFrame : public TCustomFrame {
public:
    using TCustomFrame::TCustomFrame;
};
