/*
 * Runs a fade as a small state machine driven by timer ticks. StartAnimation picks the direction,
 * paints the first frame and decides whether the timer runs; ticks then paint through UpdateForm
 * and move CurrentLevel up or down. UpdateForm makes the window on demand and has the element draw
 * its picture. A finished fade-in leaves the timer watching for the cursor to leave, while a
 * finished fade-out frees window and picture.
 */
#include "acFadeTimer.h"
#include "acntTypes.h"
#include "sWindowHelpers.h"

TacFadeTimer::TacFadeTimer(TComponent* AOwner) : TTimer(AOwner)
{
    SetEnabled(false);
    OnTimer = [this](TObject*) { OnAnimTimer(); };
}

TacFadeTimer::~TacFadeTimer()
{
    SetEnabled(false);
    // These are freed directly because a virtual call from a destructor, such as FreeFrames, would
    // not reach a derived class's override.
    FreeAndNil(AForm);
    FreeAndNil(ABmp);
}

void TacFadeTimer::StartAnimation(Integer NewState, bool ToUp)
{
    if (NewState == CurrentState)
        return;
    CurrentState = NewState;
    if (NewState != 0) {
        // A press shows another picture: it is built again.
        if (NewState == 2) {
            FreeAndNil(AForm);
            FreeAndNil(ABmp);
        }
        // With MaxIterations 5, Step is 51: this frame gets alpha 51, the ticks at levels 2 to 4
        // give 102, 153 and 204, and level 5 ends the fade at 255.
        CurrentLevel = 1;
        Up = ToUp;
        UpdateForm(static_cast<Byte>(std::min<int>(Step(), 255)));
        CurrentLevel = 2;
    } else {
        Up = false;
        --CurrentLevel;
        UpdateForm(FadeOutStart());
    }
    SetEnabled(RunsAfterStart(NewState));
}

void TacFadeTimer::ChangeState(Integer, bool ToUp)
{
    Up = ToUp;
    SetEnabled(true);
}

void TacFadeTimer::OnAnimTimer()
{
    if (!GetEnabled())
        return;
    if (Up) {
        if (CurrentLevel >= MaxIterations) {
            // Faded in: the timer only watches for the cursor leaving. The
            // owner may end the fade when told, so that comes last.
            if (MaxIterations != -1) {
                // Minus one marks the last frame as painted: later ticks still pass the level test
                // but only watch the cursor.
                MaxIterations = -1;
                UpdateForm(255);
            }
            FadedIn();
            CheckMouseLeave();
            return;
        }
        UpdateForm(static_cast<Byte>(std::clamp(Step() * CurrentLevel, 0, 255)));
        ++CurrentLevel;
        return;
    }
    if (CurrentLevel <= 0) {
        // Minus one lets a following StartAnimation(0) or any positive state pass its equality
        // test.
        CurrentState = -1;
        SetEnabled(false);
        FreeFrames();
        return;
    }
    UpdateForm(static_cast<Byte>(std::clamp(Step() * CurrentLevel, 0, 255)));
    --CurrentLevel;
}

void TacFadeTimer::FreeFrames()
{
    FreeAndNil(ABmp);
    FreeAndNil(AForm);
}

TRect TacFadeTimer::GetFormBounds()
{
    const TRect* r = ElementRect();
    if (!r)
        return TRect();
    RECT w{};
    if (HWND owner = OwnerWindow())
        GetWindowRect(owner, &w);
    return TRect(w.left + r->left, w.top + r->top, w.left + r->right, w.top + r->bottom);
}

void TacFadeTimer::CheckMouseLeave()
{
    const TRect* r = ElementRect();
    if (!r)
        return;
    POINT p{};
    GetCursorPos(&p);
    RECT w{};
    if (HWND owner = OwnerWindow())
        GetWindowRect(owner, &w);
    const int x = p.x - w.left, y = p.y - w.top;
    // Right and bottom are exclusive: for an element from 10 to 30, x = 30 is outside.
    if (x < r->left || x >= r->right || y < r->top || y >= r->bottom) {
        // The timer stops first, because SendMessageW returns only after the window has reacted,
        // possibly by starting a new fade.
        SetEnabled(false);
        if (FormHandle)
            SendMessageW(FormHandle, WM_MOUSELEAVE, 0, 0);
    }
}

void TacFadeTimer::MakeForm()
{
    AForm = New<TacGlowForm>(nullptr);
    AForm->TransparentMouse = true;
    AForm->HandleNeeded();
    if (!AForm->HandleAllocated())
        return;
    HWND wnd = AForm->GetHandle();
    LONG ex = GetWindowLongW(wnd, GWL_EXSTYLE) | WS_EX_TRANSPARENT;
    HWND owner = OwnerWindow();
    if (owner && (GetWindowLongW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST))
        ex |= WS_EX_TOPMOST;
    SetWindowLongW(wnd, GWL_EXSTYLE, ex);
}

void TacFadeTimer::UpdateForm(Byte Blend)
{
    if (!AForm)
        MakeForm();
    MakeImg();
    if (!ABmp || !AForm || !AForm->HandleAllocated())
        return;
    HWND wnd = AForm->GetHandle();
    const TPoint at = FramePlace(GetFormBounds());
    HWND owner = OwnerWindow();
    // SetWindowPos puts a window behind the one named, so going behind the owner's predecessor
    // means sitting just above the owner.
    HWND after = HWND_TOP;
    if (owner && (GetWindowLongW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST))
        after = HWND_TOPMOST;
    else if (owner && GetWindow(owner, GW_HWNDPREV))
        after = GetWindow(owner, GW_HWNDPREV);
    // Directly above its owner (already there when the owner's predecessor is this window).
    if (after != wnd)
        SetWindowPos(wnd, after, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
    SetWindowLongW(wnd, GWL_EXSTYLE,
                   GetWindowLongW(wnd, GWL_EXSTYLE) | WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE);
    // Shown first: a layered window's first picture before it was ever shown can be lost.
    if (!IsWindowVisible(wnd))
        ShowWindow(wnd, SW_SHOWNOACTIVATE);
    PaintLayeredWindow(wnd, ABmp, Blend, &at);
}
