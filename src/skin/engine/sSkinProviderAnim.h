// What a skinned form prepares before the first frame of its minimize,
// restore and drag animations and cleans up after the last, the timers
// that drive those frames (only what these routines set and their end
// frame: the frame logic itself comes with the timers' own work), and the
// caption cover window that hides the native caption while the system
// repaints it.
#pragma once

#include "sSkinProvider.h"
#include "ExtCtrls.h"
#include "acFadeTimer.h"
#include <algorithm>

// The fade of a form while it is dragged: the form's constant alpha falls
// from CurrentBlendValue by BlendStep each tick down to BlendValue.
class TacMoveTimer : public TacThreadedTimer {
public:
    explicit TacMoveTimer(TsSkinProvider* AOwner);
    void TimeHandler() override;

    Byte BlendValue = 255;
    HWND FormHandle = nullptr;
    TacBorderForm* BorderForm = nullptr;
    double BlendStep = 0;
    double CurrentBlendValue = 255;
};

// Where the minimise animation looks for the task bar: the top-level
// "Shell_TrayWnd" window; tests point it at a chain of their own.
using TFindTaskbar = HWND (*)();
extern TFindTaskbar FindTaskbarProc;
// The screen rectangle of Target's button on the task bar Tray (its chain
// "ReBarWindow32" > "MSTaskSwWClass" > "ToolbarWindow32", read in the
// toolbar's process); empty when any step fails.
TRect TaskbarButtonRect(HWND Tray, HWND Target);

// The minimize and restore animation: the form's image in AnimForm shrinks
// toward the task bar (its button, or its inner edge) while its alpha falls,
// or grows back from there. Minimized: the form is (being) minimized, so
// the timer runs toward restoring; it flips at each end.
class TacMinTimer : public TacThreadedTimer {
public:
    explicit TacMinTimer(TsSkinProvider* AOwner);
    ~TacMinTimer() override;
    void InitData();
    // The form's alpha at the form's end of the animation.
    Byte AlphaFrom();
    // The target rectangle (TBPosition tells the task bar's edge).
    TRect GetRectTo();
    void UpdateDstRect();
    // The work area changed: the target is found again and the frame jumps there.
    void RetargetToWorkArea();
    void TimeHandler() override;

    double CurrentAlpha = 0;
    double BlendStep = 0;
    double CurLeft = 0, CurTop = 0, CurRight = 0, CurBottom = 0;
    Integer StepCount = 1;
    Integer XFrom = 0, YFrom = 0, XTo = 0, YTo = 0;
    double DeltaX = 0, DeltaY = 0, DeltaW = 0, DeltaH = 0;
    Byte AlphaOrigin = 255;
    Byte AlphaTo = 0;
    TRect RectFrom;
    TRect RectTo;
    Cardinal TBPosition = 0;           // 1 left, 2 top, 4 right, 8 bottom
    TacGlowForm* AnimForm = nullptr;   // owned when AlphaFormWasCreated
    TsSkinProvider* sp = nullptr;
    HWND FormHandle = nullptr;
    TacBorderForm* BorderForm = nullptr;
    TBitmap* SavedImage = nullptr;     // owned: the form image
    TBitmap* AlphaBmp = nullptr;       // owned: the frame
    bool Minimized = false;
    bool AlphaFormWasCreated = false;
    Integer Ticks = 0;                 // frames shown so far

private:
    void SetCurrentRect(const TRect& R);
    void ShowFrame(HWND Anim);
    void FinishMinimize();
    void FinishRestore();
};

// The hover and press fade of one caption button: the button's glyph (or
// its glow picture while hot) in its state over the button.
class TacSBAnimation : public TacFadeTimer {
public:
    explicit TacSBAnimation(TComponent* AOwner) : TacFadeTimer(AOwner) {}
    ~TacSBAnimation() override;
    // The glow margin while a minimise, maximise or close button glows hot.
    Integer Offset();
    TRect GetFormBounds() override;
    void MakeImg() override;
    // The border window, or the form without one.
    HWND OwnerWindow() const override;
    const TRect* ElementRect() const override { return PBtnData ? &PBtnData->cpRect : nullptr; }

    TacBorderForm* BorderForm = nullptr;
    TsCommonData* SkinData = nullptr;
    TsCaptionButton* PBtnData = nullptr;
    TsSkinProvider* Provider = nullptr;

protected:
    // A picture wider than the button stays centred over it.
    TPoint FramePlace(const TRect& Bounds) const override;
};

// Starts or turns the fade of Button (of Provider's form).
void StartCaptionBtnAnimation(TsCaptionButton& Button, Integer Steps, TsSkinProvider* Provider, bool Up);
// The same for a title button of a skinned system dialog.
void StartCaptionBtnAnimation(TsCaptionButton& Button, Integer Steps, TacDialogWnd* Dialog, bool Up);

// The caption cover: shows the provider's image over the form's frame.
class TacCaptForm : public TacGlowForm {
public:
    using TacGlowForm::TacGlowForm;
    TsSkinProvider* SP = nullptr;

protected:
    void WndProc(TMessage& Message) override;
};

// False (and nothing done) on a platform whose minimize cannot be animated.
bool StartMinimizeAnimation(TsSkinProvider* Provider);
bool StartRestoreAnimation(TsSkinProvider* Provider);
// A form minimised without the animation gets a timer that starts at the
// task bar, so that its restore can grow from there; False when the
// restore is not animated.
bool ArmRestoreAnimation(TsSkinProvider* Provider);
// The translucent drag; with RunMoveLoop the system's move loop runs and the
// drag is finished when it returns.
void StartMoveAnimation(TsSkinProvider* Provider, bool RunMoveLoop);
// Snapshot (owned from here on, may be null) covers the form while it loses
// its layered style.
void FinishFormAnimation(TsSkinProvider* Provider, TacGlowForm* Snapshot);
// The form's size changed during the translucent drag: the image the
// border window shows is made again at the new size, at the drag's alpha.
void RefreshBlendMovingImage(TsSkinProvider* Provider);
// The snapshot window of a window, its skin's transparent corners cleared.
TacGlowForm* CreateProviderSnapshotForm(HWND Wnd);

