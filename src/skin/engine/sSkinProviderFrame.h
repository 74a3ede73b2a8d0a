// Parts of a skinned form's frame and input that the provider's units share
// beyond the provider class: the edge strips of a sizing frame without
// caption, and the wheel that the form leaves unused.
#pragma once

#include "sSkinProvider.h"

// An MDI child behind its maximised active sibling: nothing of it shows,
// so it neither paints nor prints.
bool UnderMaximisedSibling(const TsSkinProvider* P);

// The four edges of a form without border window, from its image: for a
// sizing frame without caption, whose frame the skin does not lay out.
void PaintEdgeStrips(TsSkinProvider* Provider, HDC DC);

// The form's picture Cache on its border window's layered window, in the
// border window's shape and at the form's alpha; nothing while there is no
// picture or the border window has no window.
void ShowPictureOnBorderWindow(TsSkinProvider* Provider, TBitmap* Cache);

// A windowed control that takes the wheel its form left unused while the
// cursor is over it (a control that scrolls its content, say): the form's
// provider hands it there when its forwarding is on.
class TacWheelTarget {
public:
    virtual ~TacWheelTarget() = default;
    virtual bool GetWheelForwarding() const = 0;
    // The wheel as the control's own (its DoMouseWheel); True: used.
    virtual bool DoForwardedWheel(TShiftState Shift, int WheelDelta, POINT MousePos) = 0;
};

// The innermost windowed control of Form under the screen point that is a
// wheel target with forwarding on; null for none.
TWinControl* FindWheelTarget(TCustomForm* Form, POINT ScreenPoint);

// CM_MOUSEWHEEL of a provider's form (skinned or not): passed on, and when
// the form did not use it, handed to the wheel target under the cursor.
void HandleProviderMouseWheel(TsSkinProvider* Provider, TMessage& Message);
// WM_NOTIFY: passed on; a custom-draw notification makes the adapter look
// at the form's controls again.
void HandleProviderNotify(TsSkinProvider* Provider, TMessage& Message);

// The application's main form has the task bar button itself (no owner
// window, or one that shows it on the task bar all the same).
bool MainFormOnTaskBar();

// A maximised form (top-level, not an MDI child) is moved where the system
// would maximise it now, with the frame and skin it has now: a switch of its
// frame or a scale change while it stays maximised leaves it where a form
// maximised afresh would be.
void FitMaximised(HWND Wnd, TCustomForm* Form);

// The form's skinned scroll bars beside its client area: the vertical bar's
// width and the horizontal bar's height, 0 for a bar not shown or not skinned.
TSize SkinnedScrollBars(TsSkinProvider* Provider, HWND Owner);
