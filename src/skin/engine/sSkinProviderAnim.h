// What a skinned form prepares before the first frame of its minimize,
// restore and drag animations and cleans up after the last, the timers
// that drive those frames (only what these routines set and their end
// frame: the frame logic itself comes with the timers' own work), and the
// caption cover window that hides the native caption while the system
// repaints it.
#pragma once

#include "sSkinProvider.h"
#include "ExtCtrls.h"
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

// The minimize and restore animation: the form's image in AnimForm between
// the form's place and the task bar. Its first call shows the starting
// frame; the next tick shows the end frame and ends the animation.
class TacMinTimer : public TacThreadedTimer {
public:
    explicit TacMinTimer(TsSkinProvider* AOwner);
    ~TacMinTimer() override;
    void InitData();
    // The form's alpha at the form's end of the animation.
    Byte AlphaFrom();
    void TimeHandler() override;

    double CurrentAlpha = 0;
    double BlendStep = 0;
    Integer StepCount = 1;
    Byte AlphaOrigin = 255;
    Byte AlphaTo = 0;
    TRect RectFrom;
    TRect RectTo;
    TacGlowForm* AnimForm = nullptr;   // owned when AlphaFormWasCreated
    TsSkinProvider* sp = nullptr;
    HWND FormHandle = nullptr;
    TacBorderForm* BorderForm = nullptr;
    TBitmap* SavedImage = nullptr;     // owned: the form image
    TBitmap* AlphaBmp = nullptr;       // owned: the frame
    bool Minimized = false;
    bool AlphaFormWasCreated = false;
    Integer Ticks = 0;                 // frames shown so far
};

// The hover and press fade of one caption button: the button's glyph in its
// state in a click-through layered window over the button, its alpha rising
// (Up) or falling by Step each tick. The first tick shows the end frame.
class TacSBAnimation : public TTimer {
public:
    explicit TacSBAnimation(TComponent* AOwner);
    ~TacSBAnimation() override;
    void StartAnimation(Integer NewState, bool ToUp);
    void OnAnimTimer();
    Integer Step() const { return std::max(255 / std::max(1, static_cast<int>(MaxIterations)), 0); }
    TRect GetFormBounds();
    void MakeImg();
    void UpdateForm(Byte Blend);
    void CheckMouseLeave();

    Integer CurrentLevel = 0;
    Integer CurrentState = 0;
    Integer MaxIterations = 1;
    TacBorderForm* BorderForm = nullptr;
    TsCommonData* SkinData = nullptr;
    HWND FormHandle = nullptr;
    TsCaptionButton* PBtnData = nullptr;
    TsSkinProvider* Provider = nullptr;
    bool Up = false;
    TacGlowForm* AForm = nullptr;   // owned
    TBitmap* ABmp = nullptr;        // owned
};

// Starts or turns the fade of Button (of Provider's form).
void StartCaptionBtnAnimation(TsCaptionButton& Button, Integer Steps, TsSkinProvider* Provider, bool Up);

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
// The translucent drag; with RunMoveLoop the system's move loop runs and the
// drag is finished when it returns.
void StartMoveAnimation(TsSkinProvider* Provider, bool RunMoveLoop);
// Snapshot (owned from here on, may be null) covers the form while it loses
// its layered style.
void FinishFormAnimation(TsSkinProvider* Provider, TacGlowForm* Snapshot);
// The snapshot window of a window, its skin's transparent corners cleared.
TacGlowForm* CreateProviderSnapshotForm(HWND Wnd);

