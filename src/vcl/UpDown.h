// The platform's up-down control ("msctls_updown32"): a pair of arrow
// buttons stepping a position between Min and Max, vertical or horizontal.
#pragma once

#include "Controls.h"

enum TUDOrientation { udHorizontal, udVertical };

class TUpDown : public TWinControl {
public:
    explicit TUpDown(TComponent* AOwner);

    int GetMin() const { return min_; }
    void SetMin(int Value);
    int GetMax() const { return max_; }
    void SetMax(int Value);
    // The window's position when it has one.
    int GetPosition();
    void SetPosition(int Value);
    TUDOrientation GetOrientation() const { return orientation_; }
    void SetOrientation(TUDOrientation Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;

private:
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    TUDOrientation orientation_ = udVertical;
};
