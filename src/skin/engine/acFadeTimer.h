// The hover and press fade shared by caption buttons and title-bar items:
// a picture of the element in a click-through layered window laid over it,
// its alpha rising by Step each tick while it fades in and falling while it
// fades out. The element decides what is drawn, where it sits and which
// window it belongs to; the timer owns the window and the picture.
#pragma once

#include "ExtCtrls.h"
#include "Graphics.h"
#include <algorithm>

class TacGlowForm;

class TacFadeTimer : public TTimer {
public:
    explicit TacFadeTimer(TComponent* AOwner);
    ~TacFadeTimer() override;

    // A step count below 1 is one step.
    Integer Step() const { return std::max(255 / std::max(1, static_cast<int>(MaxIterations)), 0); }
    // Turns the fade toward NewState (0 fades out); a press (2) builds its
    // picture anew.
    void StartAnimation(Integer NewState, bool ToUp);
    // Only the direction changes (NewState is not used); the timer runs.
    void ChangeState(Integer NewState, bool ToUp);
    // One tick.
    void OnAnimTimer();
    // Once faded in: when the cursor left the element the timer stops and
    // the owner window hears WM_MOUSELEAVE.
    void CheckMouseLeave();
    // The window the element is drawn on (a border window or the form).
    virtual HWND OwnerWindow() const = 0;
    // The element's rectangle in OwnerWindow's coordinates; null: none.
    virtual const TRect* ElementRect() const = 0;
    // The fade window's screen rectangle: the element's.
    virtual TRect GetFormBounds();
    // The picture in ABmp; nothing when it cannot be drawn.
    virtual void MakeImg() = 0;
    // The layered window, click-through (and topmost over a topmost owner).
    void MakeForm();
    // The picture at Blend in the window, directly above the owner.
    virtual void UpdateForm(Byte Blend);

    Integer CurrentLevel = 0;
    Integer CurrentState = 0;
    Integer MaxIterations = 1;
    HWND FormHandle = nullptr;       // told when the cursor leaves
    bool Up = false;                 // fading in
    TacGlowForm* AForm = nullptr;    // owned
    TBitmap* ABmp = nullptr;         // owned

protected:
    // The alpha of the first frame of a fade-out.
    virtual Byte FadeOutStart() { return static_cast<Byte>(std::min<int>(Step(), 255)); }
    // Whether the timer runs after StartAnimation turned to NewState.
    virtual bool RunsAfterStart(Integer) const { return MaxIterations > 1; }
    // The fade-in completed (its last frame shown).
    virtual void FadedIn() {}
    // The fade-out completed: the window and picture go.
    virtual void FreeFrames();
    // Where the picture goes: the bounds, moved as the element wants.
    virtual TPoint FramePlace(const TRect& Bounds) const { return TPoint(Bounds.left, Bounds.top); }
};
