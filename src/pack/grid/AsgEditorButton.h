// What the grid's editors with a button of their own share: the button's
// colours (the button edit, the spin edit, the combo box and the date
// picker), and the plumbing of the button edit and the spin edit (the
// edit's least height, where the button sits, who takes the focus after
// a click on it).
#pragma once

#include "Controls.h"
#include "StdCtrls.h"

// The colours a button is painted in. A new face colour repaints the
// button, so each editor declares SetButtonColor itself.
class TAsgButtonColors {
public:
    TColor GetButtonColor() const { return FButtonColor; }
    TColor GetButtonColorHot() const { return FButtonColorHot; }
    void SetButtonColorHot(TColor Value) { FButtonColorHot = Value; }
    TColor GetButtonColorDown() const { return FButtonColorDown; }
    void SetButtonColorDown(TColor Value) { FButtonColorDown = Value; }
    TColor GetButtonTextColor() const { return FButtonTextColor; }
    void SetButtonTextColor(TColor Value) { FButtonTextColor = Value; }
    TColor GetButtonTextColorHot() const { return FButtonTextColorHot; }
    void SetButtonTextColorHot(TColor Value) { FButtonTextColorHot = Value; }
    TColor GetButtonTextColorDown() const { return FButtonTextColorDown; }
    void SetButtonTextColorDown(TColor Value) { FButtonTextColorDown = Value; }
    TColor GetButtonBorderColor() const { return FButtonBorderColor; }
    void SetButtonBorderColor(TColor Value) { FButtonBorderColor = Value; }

protected:
    explicit TAsgButtonColors(TColor BorderColor = clNone) : FButtonBorderColor(BorderColor) {}

    TColor FButtonColor = clNone;
    TColor FButtonColorHot = clNone;
    TColor FButtonColorDown = clNone;
    TColor FButtonTextColor = clNone;
    TColor FButtonTextColorHot = clNone;
    TColor FButtonTextColorDown = clNone;
    TColor FButtonBorderColor = clNone;
};

// The least height of an edit's text in Font: the font's height and a
// quarter of the smaller of it and the system font's.
int EditorTextHeight(TFont* Font);

// The button along the edit's right side, inside its border.
void PlaceEditorButton(TControl* Button, const TCustomEdit* Edit);

// After a click on an editor's button: the control it serves takes the
// focus if it can, else the button control itself.
void FocusAfterButtonClick(TWinControl* ButtonControl, TWinControl* FocusControl);
