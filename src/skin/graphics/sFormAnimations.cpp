/*
 * Animates forms, dialogs and controls as they appear, disappear or change skin, by moving or
 * fading a picture of them in a separate copy window. Showing and skin changes run to their end
 * inside the call: the new look is painted to a bitmap, played frame by frame, and then the real
 * window is repainted under the copy before the copy gives way. Hiding instead hands the copy
 * window and its picture to one shared timer, which owns them until the last step and then reports
 * to the form's provider. AnimationRunning is raised while any of these calls is at work and
 * lowered before the real window is repainted.
 */
#include "sFormAnimations.h"
#include "Forms.h"
#include "GdiHandles.h"
#include "ScopeExit.h"
#include "acntUtils.h"
#include "sAlphaGraph.h"
#include "sSkinImage.h"
#include "sVclUtils.h"
#include "sWindowHelpers.h"
#include <algorithm>
#include <cmath>

// Covers the calls, not the timer: a hide normally lowers it on return, while the hide timer is
// still stepping.
bool AnimationRunning = false;
// One timer serves all hides in turn. It is made on the first hide, kept idle between hides, and
// its destructor resets this pointer.
TacHideTimer* HideAnimationTimer = nullptr;

namespace {

// Milliseconds per frame. Durations are divided by it and rounded down, so 100 ms gives 8 frames
// and anything under 12 ms gives none.
constexpr DWORD FrameInterval = 12;

// Alpha scales the whole picture. The null position leaves the window where it stands, while the
// size passed makes it as large as the image. Where UpdateLayeredWindow is not available nothing
// happens.
void ShowImage(HWND Wnd, TBitmap* Image, Byte Alpha)
{
    auto update = LayoutBindings().UpdateLayeredWindow;
    if (!update || !Image)
        return;
    BLENDFUNCTION blend;
    InitBlendFunction(blend, Alpha);
    SIZE size{Image->GetWidth(), Image->GetHeight()};
    POINT source{0, 0};
    const TWindowDC screen(nullptr);
    update(Wnd, screen.Get(), nullptr, &size, Image->GetCanvas()->GetHandle(), &source, clNone, &blend, ULW_ALPHA);
}

void DrawFrame(TBitmap* Work, TBitmap* Image, const TShowFrame& Frame, bool FirstFrame, TacAnimType Type)
{
    HDC dc = Work->GetCanvas()->GetHandle(), src = Image->GetCanvas()->GetHandle();
    const int w = Image->GetWidth(), h = Image->GetHeight();
    // In a fade only the opacity changes from frame to frame, so Work is filled once and keeps its
    // picture for the rest.
    if (Type == atFading) {
        if (FirstFrame)
            BitBlt(dc, 0, 0, w, h, src, 0, 0, SRCCOPY);
        return;
    }
    if (Frame.Whole) {
        BitBlt(dc, 0, 0, w, h, src, 0, 0, SRCCOPY);
        return;
    }
    // The scaled picture covers just part of Work, so what the previous frame left outside it has
    // to be wiped first.
    FillBitmap32Rect(Work, TRect(0, 0, w, h), 0, 0);
    const int l = static_cast<int>(Round(Frame.Left)), t = static_cast<int>(Round(Frame.Top));
    const int r = static_cast<int>(Round(Frame.Right)), b = static_cast<int>(Round(Frame.Bottom));
    // An empty frame, such as the first one of a drop-down, leaves Work cleared. The test also
    // keeps out negative extents, which StretchBlt would take as a request to mirror.
    if (r > l && b > t)
        StretchBlt(dc, l, t, r - l, b - t, src, 0, 0, w, h, SRCCOPY);
}

int ShowCommand(TCustomForm* Form)
{
    switch (Form->GetWindowState()) {
    case wsMinimized: return SW_SHOWMINNOACTIVE;
    case wsMaximized: return SW_SHOWMAXIMIZED;
    default: return SW_SHOWNORMAL;
    }
}

// Layering back as the form wants it once the copy is gone.
void RestoreLayering(TCustomForm* Form)
{
    HWND wnd = Form->GetHandle();
    if (Form->GetAlphaBlend()) {
        SetWindowLayered(wnd, true, Form->GetAlphaBlendValue());
        return;
    }
    // The form may still be at alpha 0 from the hand-over in ShowFormAnimated, so under Aero it is
    // made opaque before the style bit is removed.
    if (IsAeroEnabled())
        SetWindowLayered(wnd, true, 255);
    SetWindowLongW(wnd, GWL_EXSTYLE, GetWindowLongW(wnd, GWL_EXSTYLE) & ~WS_EX_LAYERED);
}

// The frames of a showing animation in Wnd, 12 ms apart (a busy wait: no
// message is handled meanwhile). EachFrame runs after a frame is shown.
void RunShowFrames(HWND Wnd, TBitmap* Image, TacAnimType Type, int Frames, Byte FinalAlpha, bool Dialog,
                   const std::function<void(const TShowFrame&)>& EachFrame = nullptr)
{
    // Without frames nothing is shown here; the callers follow up with the finished image at its
    // final opacity in either case.
    if (Frames <= 0)
        return;
    TOwned<TBitmap> work(MakeBitmap32(Image->GetWidth(), Image->GetHeight()));
    // When shrinking, this mode drops surplus rows and columns, where the default mode would
    // combine their bits and spoil the colours.
    SetStretchBltMode(work->GetCanvas()->GetHandle(), COLORONCOLOR);
    const auto steps = ShowAnimationFrames(Type, Image->GetWidth(), Image->GetHeight(), Frames, FinalAlpha, Dialog);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        DrawFrame(work.get(), Image, steps[i], i == 0, Type);
        // Taken after the frame is drawn, so the interval covers showing it and EachFrame, but not
        // the drawing. Fades and zooms have one step more than Frames: a 100 ms fade plays 9
        // steps, about 108 ms.
        const DWORD start = GetTickCount();
        ShowImage(Wnd, work.get(), steps[i].Opacity);
        if (EachFrame)
            EachFrame(steps[i]);
        WaitUntilTick(start, FrameInterval);
    }
}

// Source must not be null. The caller owns the copy.
TBitmap* CopyOfImage(TBitmap* Source)
{
    TBitmap* copy = MakeBitmap32(Source->GetWidth(), Source->GetHeight());
    BitBlt(copy->GetCanvas()->GetHandle(), 0, 0, Source->GetWidth(), Source->GetHeight(),
           Source->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
    return copy;
}

// The border form's layered window, given back its own procedure and owner
// and detached from the border form (made first when missing).
TacGlowForm* TakeBorderWindow(TacBorderForm* Border)
{
    if (!Border->AForm)
        Border->CreateNewForm();
    TacGlowForm* wnd = Border->AForm;
    // Once detached, the window is out of reach of FreeBorderWindow, and a later CreateNewForm can
    // give the border form a fresh one.
    Border->AForm = nullptr;
    if (!wnd)
        return nullptr;
    if (Border->ParentHandle)
        SetWindowLongPtrW(wnd->GetHandle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(Border->ParentHandle));
    if (Border->OldBorderProc)
        wnd->WindowProc = Border->OldBorderProc;
    return wnd;
}

TsSkinManager* ManagerOf(TsCommonData* Data)
{
    return Data ? Data->GetSkinManager() : DefaultManager;
}

// RDW_UPDATENOW makes the painting happen before RedrawWindow returns. The show functions rely on
// that: the window must be finished when the copy above it is taken away.
constexpr UINT FullRedraw = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW;

void PlaceRightBehind(HWND Wnd, HWND Above)
{
    SetWindowPos(Wnd, Above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Directly above Wnd in z-order: behind the window that precedes it.
void PlaceDirectlyAbove(HWND Wnd, HWND Below)
{
    // SetWindowPos can only insert a window behind another one, so the neighbour above has to be
    // found. If that is Wnd itself, it already stands where it should; if there is none, the top
    // of the order is the right place.
    HWND previous = GetWindow(Below, GW_HWNDPREV);
    if (previous == Wnd)
        return;
    SetWindowPos(Wnd, previous ? previous : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

} // namespace

void FreeBorderWindow(TacBorderForm* Border)
{
    TacGlowForm* wnd = Border ? Border->AForm : nullptr;
    if (!wnd)
        return;
    // Cleared before the window is freed, so that nothing reaching it through Border meets a dying
    // object.
    Border->AForm = nullptr;
    // Our procedure must not run on a half-freed object.
    if (Border->OldBorderProc)
        wnd->WindowProc = Border->OldBorderProc;
    wnd->Free();
}

// ---------------------------------------------------------------------------
std::vector<TShowFrame> ShowAnimationFrames(TacAnimType Type, int Width, int Height, int Frames, Byte FinalAlpha,
                                            bool Dialog)
{
    std::vector<TShowFrame> frames;
    if (Frames <= 0)
        return frames;
    const double w = Width, h = Height;
    // With Frames 4 and FinalAlpha 255 a form steps by 63.75, giving 64, 128, 191, 255 and 255
    // again. A dialog steps by 51, giving 51, 102, 153, 204 and 255, so it becomes fully opaque
    // just on the last frame.
    const double step = Dialog ? double(FinalAlpha) / (Frames + 1) : double(FinalAlpha) / Frames;
    double opacity = 0;
    double l = 0, t = 0, r = w, b = h, dx = 0, dy = 0;
    switch (Type) {
    case atAero:
        // Starts one thirty-second smaller on each side and grows evenly. For a width of 320 and 5
        // frames the left edge runs 10, 8, 6, 4, 2, 0.
        l = w / 32, t = h / 32, r = w - w / 32, b = h - h / 32;
        dx = (w / 32) / Frames, dy = (h / 32) / Frames;
        break;
    case atDropDown:
        b = 0, dy = h / 2;
        break;
    case atFading:
        break;
    }
    for (int i = 0; i <= Frames; ++i) {
        TShowFrame f;
        if (Type == atDropDown) {
            opacity = 255;
        } else {
            opacity = std::min<double>(FinalAlpha, opacity + step);
        }
        f.Opacity = static_cast<Byte>(Round(opacity));
        f.Left = l, f.Top = t, f.Right = r, f.Bottom = b;
        // Repeated subtraction of fractions can carry an edge slightly below 0; such a frame is
        // copied unscaled instead of being stretched past the bitmap.
        f.Whole = Type == atAero && (l < 0 || t < 0);
        frames.push_back(f);
        if (Type == atAero) {
            l -= dx, t -= dy, r += dx, b += dy;
        } else if (Type == atDropDown) {
            // The remaining gap halves each time. For a height of 200 the bottom edge runs 0, 100,
            // 150, 175, 187.5, 193.75, 196.875, and then the loop stops if Frames has not ended it
            // sooner. The full height comes from the caller's closing ShowImage.
            r = w - dx, b = h - dy;
            const bool stop = dx < 2 && dy < 2;
            dx /= 2, dy /= 2;
            if (stop)
                break;
        }
    }
    return frames;
}

// Plays the form's picture in a copy window, then swaps in the real form. With a border form its
// own window serves as the copy and remains afterwards; otherwise a temporary window is made and
// freed here.
void ShowFormAnimated(TsSkinProvider* Provider, Word Duration, Byte FinalAlpha, TacAnimType Type)
{
    if (!Provider || !Provider->FCommonData || !Provider->Form || Provider->Form->GetWindowState() == wsMinimized)
        return;
    TCustomForm* form = Provider->Form;
    AnimationRunning = true;
    // A flag left set would stop the library's broadcasts for good.
    const TScopeExit running([] { AnimationRunning = false; });
    TacBorderForm* border = Provider->BorderForm;
    TacGlowForm* copy = nullptr;
    TOwned<TacGlowForm> ownCopy;
    if (border) {
        if (!border->AForm)
            border->CreateNewForm();
        copy = border->AForm;
        // The window's region would clip the picture while it plays; the region is built anew
        // after the hand-over.
        SetWindowRgn(copy->GetHandle(), nullptr, FALSE);
        border->PaintAll();
    } else {
        Provider->PaintAll();
        ownCopy.reset(New<TacGlowForm>(Application));
        copy = ownCopy.get();
    }
    TBitmap* cache = Provider->FCommonData->FCacheBmp;
    if (!cache || !copy)
        return;
    TOwned<TBitmap> image(MakeBitmap32(cache->GetWidth(), cache->GetHeight()));
    PaintControlToBitmap(image.get(), form, 0, 0, Provider, false);
    RECT place;
    if (border) {
        GetWindowRect(copy->GetHandle(), &place);
    } else {
        // Without a border the whole picture is made opaque first and the transparent corners are
        // cut out second. In the other order the corners would be filled in again.
        SetBitmap32Alpha(image.get(), BitmapRect(image.get()), 255, clNone);
        GetWindowRect(form->GetHandle(), &place);
        Provider->FindTransparentCorners();
        ClearBitmapRects(Provider->Rects, image.get());
    }
    HWND copyWnd = copy->GetHandle(), formWnd = form->GetHandle();
    // The layered style must be there before ShowImage, as UpdateLayeredWindow fails on a window
    // without it.
    SetWindowLongW(copyWnd, GWL_EXSTYLE, GetWindowLongW(copyWnd, GWL_EXSTYLE) | WS_EX_NOACTIVATE | WS_EX_LAYERED);
    const int frames = Duration / FrameInterval;
    // The window gets its first content before it is shown, so it does not flash up opaque. With
    // no frames to play it starts at the final opacity.
    ShowImage(copyWnd, image.get(), frames > 0 ? 0 : FinalAlpha);
    const bool topMost = form->GetFormStyle() == fsStayOnTop;
    // The copy of a stay-on-top form has to be topmost too; any other copy goes right behind the
    // form in the z-order.
    SetWindowPos(copyWnd, topMost ? HWND_TOPMOST : formWnd, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    RunShowFrames(copyWnd, image.get(), Type, frames, FinalAlpha, false);
    SetWindowPos(copyWnd, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOACTIVATE | SWP_NOZORDER);
    ShowImage(copyWnd, image.get(), FinalAlpha);

    Provider->FInAnimation = false;
    // The form is shown at alpha 0 so that its unpainted surface cannot cover the copy. It is then
    // moved beneath the copy, and only there does it get its normal layering back.
    SetWindowLayered(formWnd, true, 0);
    ShowWindow(formWnd, ShowCommand(form));
    SetWindowPos(formWnd, copyWnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    RestoreLayering(form);
    // Lowered before the redraw, so the form's own painting runs as outside an animation. The
    // scope guard still covers the early returns.
    AnimationRunning = false;
    if (border) {
        border->ExBorderShowing = true;
        Provider->ApplyFormRegion(false, true);
    }
    RedrawWindow(formWnd, nullptr, nullptr, FullRedraw);
    if (border)
        border->ExBorderShowing = false;
    image.reset();
    // The compositor brings painted content to the screen with a later frame, so the copy stays in
    // front a little longer before it goes behind the form.
    if (IsAeroEnabled())
        Sleep(24);
    PlaceRightBehind(copyWnd, formWnd);
    if (border) {
        SetWindowRgn(copyWnd, border->MakeRgn(), TRUE);
        if (DefaultManager && (DefaultManager->CommonSkinData.UseAeroBluring ||
                               (DefaultManager->SysFontScale > 0 && WinVersionLevel > 7)))
            border->UpdateExBordersPos(true, 255);
        RestoreLayering(form);
    }
    // The temporary copy is gone before the event, so a handler meets just the real form.
    ownCopy.reset();
    if (Provider->OnAfterAnimation)
        Provider->OnAfterAnimation(aeShowing);
}

// ---------------------------------------------------------------------------
TacHideTimer::TacHideTimer(TComponent* AOwner) : TacThreadedTimer(AOwner)
{
    FBlend.BlendOp = AC_SRC_OVER;
    FBlend.AlphaFormat = AC_SRC_ALPHA;
}

TacHideTimer::~TacHideTimer()
{
    // The event fires once per hide even when the timer goes first.
    CallEvent();
    FreeAndNil(SrcBmp);
    FreeAndNil(DstBmp);
    FreeAndNil(Form);
    // Lets the next RunHideAnimation make a new timer instead of using this one.
    if (HideAnimationTimer == this)
        HideAnimationTimer = nullptr;
}

// Needs StepCount, FBmpSize, StartBlendValue and AnimType, so RunHideAnimation calls it after
// setting them.
void TacHideTimer::Anim_Init()
{
    Trans = StartBlendValue;
    // An equal share of opacity per step: 255 over 8 steps is 31.875.
    p = StepCount > 0 ? double(StartBlendValue) / StepCount : StartBlendValue;
    const double w = FBmpSize.cx, h = FBmpSize.cy;
    l = t = r = b = dx = dy = 0;
    switch (AnimType) {
    case atAero:
        r = w, b = h;
        // Negative, so that the same update which enlarges a shown frame shrinks this one. For a
        // width of 320 and 5 steps the left edge moves in by 2 a step and has reached 10 after the
        // fifth.
        dx = -w / (StepCount * 32.0), dy = -h / (StepCount * 32.0);
        break;
    case atDropDown:
        r = w, b = h, dy = h / 2;
        break;
    case atFading:
        break;
    }
}

void TacHideTimer::Anim_DoNext()
{
    // Lowered before drawing, so the first step already differs from the picture on screen: 255
    // over 8 steps shows 223 first. The floor at 0 absorbs the extra step that OnTimerProc runs.
    Trans = std::max(0.0, Trans - p);
    FBlend.SourceConstantAlpha = static_cast<Byte>(Round(Trans));
    if (!SrcBmp || !DstBmp)
        return;
    HDC dc = DstBmp->GetCanvas()->GetHandle(), src = SrcBmp->GetCanvas()->GetHandle();
    const int w = FBmpSize.cx, h = FBmpSize.cy;
    const TShowFrame frame{l, t, r, b, 0, false};
    switch (AnimType) {
    case atAero:
        if (l >= 0 && t >= 0) {
            FillBitmap32Rect(DstBmp, TRect(0, 0, w, h), 0, 255);
            SetStretchBltMode(dc, COLORONCOLOR);
            DrawFrame(DstBmp, SrcBmp, frame, false, atAero);
        } else {
            BitBlt(dc, 0, 0, w, h, src, 0, 0, SRCCOPY);
        }
        break;
    case atDropDown:
        // At the first step the bottom edge is still at the full height, so the picture is copied
        // without scaling.
        if (Round(b) != h) {
            SetStretchBltMode(dc, COLORONCOLOR);
            DrawFrame(DstBmp, SrcBmp, frame, false, atDropDown);
        } else {
            BitBlt(dc, 0, 0, w, h, src, 0, 0, SRCCOPY);
        }
        break;
    case atFading:
        // Later steps of a fade reuse what is in DstBmp and change just the opacity.
        if (i == 0)
            BitBlt(dc, 0, 0, w, h, src, 0, 0, SRCCOPY);
        break;
    }
}

// Prepares the geometry of the next step; false ends the animation before the step count does.
bool TacHideTimer::Anim_GoToNext()
{
    switch (AnimType) {
    case atAero:
        l -= dx, t -= dy, r += dx, b += dy;
        return true;
    case atDropDown:
        // From a height of 200 the edge runs 100, 50, 25, 12.5, 6.25, 3.125 and 1.5625, so the
        // seventh call ends the hide.
        b /= 2;
        return b >= 2;
    default:
        return true;
    }
}

// Reports the end of a hide, at most once per run. A hide started without a parent window, as for
// dialogs, reports nothing.
void TacHideTimer::CallEvent()
{
    if (EventCalled || !ParentWnd)
        return;
    // Set before the handler can run, so a call coming back through it does not raise the event
    // twice.
    EventCalled = true;
    // The form may have been destroyed while the timer ran. That is why the timer keeps its window
    // handle and asks for the provider now, rather than holding a pointer to it.
    if (!IsWindow(ParentWnd))
        return;
    auto* provider = reinterpret_cast<TsSkinProvider*>(SendWndCommand(ParentWnd, SKC_QUERY_PROVIDER, 0));
    if (provider && provider->OnAfterAnimation)
        provider->OnAfterAnimation(aeHiding);
}

void TacHideTimer::OnTimerProc(TObject*)
{
    // A null Form marks the timer as idle, so a tick arriving after Finish does nothing.
    if (!Form)
        return;
    bool more = true;
    // Counts from 0 up to and including StepCount, so 8 steps mean 9 passes unless Anim_GoToNext
    // stops sooner.
    if (i <= StepCount) {
        Anim_DoNext();
        if (Form->HandleAllocated() && DstBmp) {
            // A fresh screen DC for each step, released before the next.
            const TWindowDC screen(nullptr);
            POINT source{0, 0};
            if (auto update = LayoutBindings().UpdateLayeredWindow)
                update(Form->GetHandle(), screen.Get(), nullptr, &FBmpSize, DstBmp->GetCanvas()->GetHandle(), &source,
                       clNone, &FBlend, ULW_ALPHA);
        }
        more = Anim_GoToNext();
        ++i;
    }
    if (!more || i > StepCount)
        Finish();
}

// Ends the current hide but keeps the timer object for the next one. The timer is stopped first,
// then the event is raised, and the window and bitmaps go last.
void TacHideTimer::Finish()
{
    i = StepCount + 1;
    SetEnabled(false);
    CallEvent();
    SetOnTimer(nullptr);
    SetInterval(65535);
    FreeAndNil(Form);
    FreeAndNil(SrcBmp);
    FreeAndNil(DstBmp);
}

// Takes ownership of Window and Image on every path: they are either freed at once or handed to
// the timer. ParentWnd is the window whose provider hears of the end, or null.
void RunHideAnimation(TacGlowForm* Window, TBitmap* Image, Word Duration, HWND ParentWnd, TacAnimType Type,
                      Byte StartAlpha)
{
    // A hide over a running one ends it first: its event, window and bitmaps.
    if (HideAnimationTimer && HideAnimationTimer->Form)
        HideAnimationTimer->Finish();
    const int steps = Duration / FrameInterval;
    // A duration under 12 ms leaves no step to play, so the window and picture are dropped
    // straight away.
    if (steps == 0 || !Window || !Image) {
        FreeAndNil(Window);
        FreeAndNil(Image);
        return;
    }
    if (!HideAnimationTimer)
        HideAnimationTimer = New<TacHideTimer>(Application);
    TacHideTimer* timer = HideAnimationTimer;
    timer->ParentWnd = ParentWnd;
    timer->EventCalled = false;
    timer->i = 0;
    if (timer->SrcBmp != Image)
        FreeAndNil(timer->SrcBmp);
    timer->SrcBmp = Image;
    timer->StartBlendValue = StartAlpha;
    timer->Form = Window;
    timer->AnimType = Type;
    timer->SetInterval(FrameInterval);
    timer->StepCount = steps;
    timer->FBmpSize = SIZE{Image->GetWidth(), Image->GetHeight()};
    timer->FBlend.SourceConstantAlpha = StartAlpha;
    HWND wnd = Window->GetHandle();
    SetWindowLongW(wnd, GWL_EXSTYLE, GetWindowLongW(wnd, GWL_EXSTYLE) | WS_EX_LAYERED | WS_EX_NOACTIVATE);
    // The picture is in place before the window becomes visible, so the copy first appears looking
    // like the form it replaces.
    ShowImage(wnd, Image, StartAlpha);
    ShowWindow(wnd, SW_SHOWNOACTIVATE);
    if (GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_TOPMOST)
        SetWindowPos(wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The working bitmap of the previous hide may have another size. Anim_Init can follow only
    // now, with the new measures set.
    FreeAndNil(timer->DstBmp);
    timer->DstBmp = MakeBitmap32(Image->GetWidth(), Image->GetHeight());
    timer->Anim_Init();
    // Once the application is ending, timer ticks can no longer be relied on. The steps are
    // therefore run here with a wait between them, until Finish clears Form.
    if (Application && Application->Terminated()) {
        while (timer->Form) {
            const DWORD start = GetTickCount();
            timer->OnTimerProc(timer);
            WaitUntilTick(start, FrameInterval);
        }
        return;
    }
    timer->SetOnTimer([timer](TObject* Sender) { timer->OnTimerProc(Sender); });
    // The first step is taken at once instead of after an interval. It may already end a drop-down
    // of very small height, so the timer is started only if Form is still there.
    timer->OnTimerProc(timer);
    if (timer->Form)
        timer->SetEnabled(true);
}

// ---------------------------------------------------------------------------
// Hiding: the copy window and the image go to the hide timer.

void HideFormAnimated(TsSkinProvider* Provider)
{
    ClearGlowEffects(true);
    if (!Provider || !Provider->Form || !Provider->FCommonData || !Provider->FCommonData->FCacheBmp ||
        Provider->Form->GetFormStyle() == fsMDIChild)
        return;
    TCustomForm* form = Provider->Form;
    // The fade begins at the opacity the form has now, so a half-transparent form does not jump to
    // opaque first.
    const Byte startAlpha = form->GetAlphaBlend() ? form->GetAlphaBlendValue() : 255;
    AnimationRunning = true;
    const TScopeExit running([] { AnimationRunning = false; });
    if (!(Provider->GetFormState() & 0x200))
        Provider->PaintAll();
    TBitmap* cache = Provider->FCommonData->FCacheBmp;
    if (!cache)
        return;
    HWND formWnd = form->GetHandle();
    TacBorderForm* border = Provider->BorderForm;
    TOwned<TacGlowForm> copy;
    TOwned<TBitmap> image;
    if (border) {
        copy.reset(TakeBorderWindow(border));
        image.reset(CopyOfImage(cache));
        // The copy now stands for the form. Under Aero the form stays shown at alpha 1, which is
        // practically invisible; otherwise it is hidden outright.
        if (IsAeroEnabled())
            SetWindowLayered(formWnd, true, 1);
        else
            SetWindowPos(formWnd, nullptr, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    } else {
        // A cover window prepared earlier is used in place of a new snapshot. It changes owner,
        // hence the provider's pointer is cleared right after.
        copy.reset(Provider->CoverForm ? Provider->CoverForm : CreateSnapshotForm(formWnd));
        Provider->CoverForm = nullptr;
        SetWindowLayered(formWnd, true, 1);
        image.reset(CopyOfImage(cache));
        ClearBitmapRects(Provider->Rects, image.get());
    }
    const TacAnimSetting hiding = ReadAnimSetting(ManagerOf(Provider->FCommonData), akFormHide);
    // Both objects are released to the timer. The form's handle goes along so that the end of the
    // hide can be reported to its provider.
    RunHideAnimation(copy.release(), image.release(), hiding.Time, formWnd, hiding.Mode, startAlpha);
    // The alpha of 1 was temporary. A start value of 255 needs no layering, so it is switched off
    // then.
    SetWindowLayered(formWnd, startAlpha != 255, startAlpha);
    // On shutdown RunHideAnimation has already played to its end, so the border form is no longer
    // needed.
    if (border && Application && Application->Terminated())
        FreeAndNil(Provider->BorderForm);
    FreeAndNil(Provider->CoverForm);
}

// Like HideFormAnimated, but it starts fully opaque and passes no parent window, so no event
// follows.
void HideDialogAnimated(TacDialogWnd* Dlg)
{
    if (!Dlg || !Dlg->SkinData || !Dlg->SkinData->FCacheBmp)
        return;
    AnimationRunning = true;
    const TScopeExit running([] { AnimationRunning = false; });
    ClearGlowEffects(false);
    TOwned<TacGlowForm> copy;
    TOwned<TBitmap> image(CopyOfImage(Dlg->SkinData->FCacheBmp));
    if (Dlg->BorderForm) {
        copy.reset(TakeBorderWindow(Dlg->BorderForm));
    } else {
        copy.reset(Dlg->CoverForm ? Dlg->CoverForm : CreateSnapshotForm(Dlg->CtrlHandle));
        Dlg->CoverForm = nullptr;
        ClearBitmapRects(Dlg->ArOR, image.get());
    }
    const TacAnimSetting hiding = ReadAnimSetting(ManagerOf(Dlg->SkinData), akDialogHide);
    RunHideAnimation(copy.release(), image.release(), hiding.Time, nullptr, hiding.Mode, 255);
    // Its window was detached above and lives on in the timer, so the fade goes on without the
    // border form.
    FreeAndNil(Dlg->BorderForm);
}

// ---------------------------------------------------------------------------
// Dialogs.

void PaintDialogToBitmap(TacDialogWnd* Dlg, TBitmap* Bmp, bool FromScreen)
{
    if (!Dlg || !Bmp || !IsWindow(Dlg->CtrlHandle))
        return;
    RECT client;
    GetClientRect(Dlg->CtrlHandle, &client);
    const int x = Dlg->OffsetX(), y = Dlg->OffsetY();
    const TRect part(x, y, x + client.right, y + client.bottom);
    HDC dc = Bmp->GetCanvas()->GetHandle();
    if (FromScreen) {
        // The client area's place inside the window, as the window DC counts.
        RECT window;
        POINT origin{0, 0};
        GetWindowRect(Dlg->CtrlHandle, &window);
        ClientToScreen(Dlg->CtrlHandle, &origin);
        const TWindowDC source(Dlg->CtrlHandle, true);
        // A window DC counts from the window's corner, so the client origin is made relative to
        // it: a client area at 108, 131 in a window at 100, 100 is read from 8, 31.
        BitBlt(dc, x, y, client.right, client.bottom, source.Get(), origin.x - window.left, origin.y - window.top,
               SRCCOPY);
        TRect inside;
        const TRect whole = BitmapRect(Bmp);
        if (IntersectRect(&inside, &part, &whole))
            SetBitmap32Alpha(Bmp, inside, 255, clNone);
        return;
    }
    if (Dlg->Provider) {
        // The origin shift lets the controls draw in client coordinates. It must precede the
        // clipping, whose rectangle is read in shifted coordinates; the saved DC undoes both.
        const TSavedDC saved(dc);
        SetViewportOrgEx(dc, x, y, nullptr);
        IntersectClipRect(dc, 0, 0, client.right, client.bottom);
        Dlg->Provider->PrintHwndControls(Dlg->CtrlHandle, dc);
    }
    if (Dlg->BorderForm) {
        TRect inside;
        const TRect whole = BitmapRect(Bmp);
        // With a border form the cache holds translucent pixels around the dialog, so just the
        // client part becomes opaque. Without one the whole bitmap does, and ShowDialogAnimated
        // cuts the corners afterwards.
        if (IntersectRect(&inside, &part, &whole))
            SetBitmap32Alpha(Bmp, inside, 255, clNone);
    } else {
        SetBitmap32Alpha(Bmp, BitmapRect(Bmp), 255, clNone);
    }
}

// The counterpart of ShowFormAnimated for a dialog known by its window handle. The picture is the
// skin cache with the controls printed onto it.
void ShowDialogAnimated(TacDialogWnd* Dlg, Word Duration, Byte FinalAlpha, TacAnimType Type)
{
    if (!Dlg || !Dlg->SkinData || !IsWindow(Dlg->CtrlHandle) || IsIconic(Dlg->CtrlHandle))
        return;
    HWND dlgWnd = Dlg->CtrlHandle;
    AnimationRunning = true;
    const TScopeExit running([] { AnimationRunning = false; });
    TacBorderForm* border = Dlg->BorderForm;
    TacGlowForm* copy = nullptr;
    TOwned<TacGlowForm> ownCopy;
    if (border) {
        if (!border->AForm)
            border->CreateNewForm();
        copy = border->AForm;
        if (copy)
            SetWindowRgn(copy->GetHandle(), nullptr, FALSE);
        border->PaintAll();
    } else {
        ownCopy.reset(New<TacGlowForm>(Application));
        copy = ownCopy.get();
    }
    // Fills the skin cache, which is therefore fetched after this call and not before.
    Dlg->PaintAll();
    TBitmap* cache = Dlg->SkinData->FCacheBmp;
    if (!cache || !copy)
        return;
    TOwned<TBitmap> image(CopyOfImage(cache));
    PaintDialogToBitmap(Dlg, image.get(), false);
    RECT place;
    if (border) {
        // The border window already stands around the dialog.
        GetWindowRect(copy->GetHandle(), &place);
    } else {
        GetWindowRect(dlgWnd, &place);
        Dlg->CalcTransparentRects();
        ClearBitmapRects(Dlg->ArOR, image.get());
    }
    HWND copyWnd = copy->GetHandle();
    SetWindowLongW(copyWnd, GWL_EXSTYLE, GetWindowLongW(copyWnd, GWL_EXSTYLE) | WS_EX_NOACTIVATE | WS_EX_LAYERED);
    const int frames = Duration / FrameInterval;
    ShowImage(copyWnd, image.get(), frames > 0 ? 0 : FinalAlpha);
    const bool topMost = GetWindowLongW(dlgWnd, GWL_EXSTYLE) & WS_EX_TOPMOST;
    SetWindowPos(copyWnd, topMost ? HWND_TOPMOST : dlgWnd, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // The dialog flag spreads the opacity so that the final value falls on the last frame.
    RunShowFrames(copyWnd, image.get(), Type, frames, FinalAlpha, true);
    SetWindowRgn(copyWnd, nullptr, FALSE);
    SetWindowPos(copyWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowImage(copyWnd, image.get(), FinalAlpha);

    Dlg->UpdateRegion(false);
    // The dialog goes beneath the copy before it becomes visible, so its unpainted surface stays
    // covered.
    PlaceRightBehind(dlgWnd, copyWnd);
    // The style bit is set directly instead of through ShowWindow. Nothing is painted by that, so
    // redrawing is switched on next and the full redraw follows.
    SetWindowLongW(dlgWnd, GWL_STYLE, GetWindowLongW(dlgWnd, GWL_STYLE) | WS_VISIBLE);
    Dlg->ProcessMessage(WM_SETREDRAW, TRUE, 0);
    AnimationRunning = false;
    if (border) {
        border->ExBorderShowing = true;
        // Lowers the flag at the end of this block, after the redraw and the second region update.
        const TScopeExit shown([border] { border->ExBorderShowing = false; });
        RedrawWindow(dlgWnd, nullptr, nullptr, FullRedraw);
        Dlg->UpdateRegion(false);
    } else {
        RedrawWindow(dlgWnd, nullptr, nullptr, FullRedraw);
    }
    image.reset();
    if (IsAeroEnabled())
        Sleep(48);
    if (border)
        border->UpdateExBordersPos(true, 255);
    // The painted dialog comes to the front by sending the copy behind it. A temporary copy is
    // freed on return, a border window stays.
    PlaceRightBehind(copyWnd, dlgWnd);
}

// ---------------------------------------------------------------------------
// Skin change.

std::vector<Byte> SkinChangeMixWeights(int Steps)
{
    std::vector<Byte> weights;
    if (Steps <= 0)
        return weights;
    // Past 255 steps the whole-number fall would be 0 and the mix never end.
    const int fall = std::max(255 / Steps, 1);
    for (int weight = 255; weight > 2; weight -= fall)
        weights.push_back(static_cast<Byte>(weight));
    return weights;
}

namespace {

void FinishSkinChange(TCustomForm* Form, HWND Wnd, Byte FinalAlpha)
{
    AnimationRunning = false;
    if (Form && Form->GetAlphaBlend())
        Form->SetAlphaBlendValue(FinalAlpha);
    // A window with redrawing switched off ignores a repaint, so this has to precede RedrawWindow.
    SendMessageW(Wnd, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(Wnd, nullptr, nullptr, FullRedraw);
}

// A form through layered copies: the new look fades (or zooms) in over the old.
void AnimateFormSkinChange(TCustomForm* Form, TsSkinProvider* Provider, Word Duration, Byte FinalAlpha, bool Zoom)
{
    HWND formWnd = Form->GetHandle();
    TacBorderForm* border = Provider->BorderForm;
    TOwned<TBitmap> oldImage;
    if (border) {
        // The old look must be secured before PaintAll below fills the cache with the new skin. A
        // cover bitmap kept by the provider is preferred and changes owner here.
        if (Provider->CoverBmp) {
            oldImage.reset(Provider->CoverBmp);
            Provider->CoverBmp = nullptr;
        } else if (Provider->FCommonData->FCacheBmp) {
            oldImage.reset(CopyOfImage(Provider->FCommonData->FCacheBmp));
        }
    }
    Provider->PaintAll();
    TBitmap* cache = Provider->FCommonData->FCacheBmp;
    if (!cache)
        return;
    TOwned<TBitmap> image(MakeBitmap32(cache->GetWidth(), cache->GetHeight()));
    PaintControlToBitmap(image.get(), Form, 0, 0, Provider, true);
    if (!border)
        SetBitmap32Alpha(image.get(), BitmapRect(image.get()), 255, clNone);
    const int frames = Duration / FrameInterval;
    const TacAnimType type = Zoom ? atAero : atFading;
    const Byte startAlpha = frames > 0 ? 0 : FinalAlpha;
    const bool topMost = Form->GetFormStyle() == fsStayOnTop;

    if (border) {
        // The old window keeps the old look while a new one takes the new.
        TOwned<TacGlowForm> oldCopy(TakeBorderWindow(border));
        border->CreateNewForm();
        TacGlowForm* newCopy = border->AForm;
        if (!newCopy)
            return;
        HWND newWnd = newCopy->GetHandle();
        RECT place{};
        // The border window is larger than the form, so the new one takes its place from the old
        // one; the form's own rectangle is the substitute.
        if (oldCopy)
            GetWindowRect(oldCopy->GetHandle(), &place);
        else
            GetWindowRect(formWnd, &place);
        SetWindowLongW(newWnd, GWL_EXSTYLE, GetWindowLongW(newWnd, GWL_EXSTYLE) | WS_EX_NOACTIVATE | WS_EX_LAYERED);
        ShowImage(newWnd, image.get(), startAlpha);
        SetWindowPos(newWnd, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                     SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
        PlaceDirectlyAbove(newWnd, formWnd);
        HWND oldWnd = oldCopy ? oldCopy->GetHandle() : nullptr;
        RunShowFrames(newWnd, image.get(), type, frames, FinalAlpha, false, [&](const TShowFrame& Frame) {
            if (oldWnd && oldImage)
                ShowImage(oldWnd, oldImage.get(),
                          static_cast<Byte>(std::clamp(3 * (int(FinalAlpha) - int(Frame.Opacity)), 0, 255)));
        });
        ShowImage(newWnd, image.get(), FinalAlpha);
        FinishSkinChange(Form, formWnd, FinalAlpha);
        // The border form keeps the new window, so it gets its lasting region and position. The
        // old window is freed on return.
        SetWindowRgn(newWnd, border->MakeRgn(), TRUE);
        border->UpdateExBordersPos(true, 255);
        return;
    }

    RECT place;
    GetWindowRect(formWnd, &place);
    TOwned<TacGlowForm> copy(New<TacGlowForm>(nullptr));
    copy->SetBounds(place.left, place.top, place.right - place.left, place.bottom - place.top);
    HWND copyWnd = copy->GetHandle();
    SetWindowLongW(copyWnd, GWL_EXSTYLE, GetWindowLongW(copyWnd, GWL_EXSTYLE) | WS_EX_NOACTIVATE | WS_EX_LAYERED);
    ShowImage(copyWnd, image.get(), startAlpha);
    // A null region means the copy stays rectangular. Otherwise the system owns the region once
    // SetWindowRgn has accepted it.
    if (HRGN region = Provider->BuildFormRegion(0, 0))
        SetWindowRgn(copyWnd, region, FALSE);
    SetWindowPos(copyWnd, topMost ? HWND_TOPMOST : nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOACTIVATE | SWP_SHOWWINDOW | (topMost ? 0 : SWP_NOZORDER));
    if (!topMost)
        PlaceDirectlyAbove(copyWnd, formWnd);
    RunShowFrames(copyWnd, image.get(), type, frames, FinalAlpha, false);
    ShowImage(copyWnd, image.get(), FinalAlpha);
    // The form is repainted while the copy still covers it; the copy is freed on return.
    FinishSkinChange(Form, formWnd, FinalAlpha);
}

// Any control, or a form where windows cannot be layered: the old screen
// image mixed into the new one in a copy window over the control.
void AnimateControlSkinChange(TControl* Control, TWinControl* WinControl, TsSkinProvider* Provider, Word Duration)
{
    HWND wnd = WinControl->GetHandle();
    RECT screenRect;
    GetWindowRect(wnd, &screenRect);
    const int w = screenRect.right - screenRect.left, h = screenRect.bottom - screenRect.top;
    TOwned<TBitmap> oldImage(MakeBitmap32(w, h));
    {
        // The old look is read off the screen, which has to happen before the output window is
        // placed over the control.
        const TWindowDC screen(nullptr);
        BitBlt(oldImage->GetCanvas()->GetHandle(), 0, 0, w, h, screen.Get(), screenRect.left, screenRect.top,
               SRCCOPY);
    }
    TOwned<TOutputWindow> output(New<TOutputWindow>(nullptr));
    // For a child control the output window becomes its sibling and uses the parent's coordinates;
    // otherwise it is placed by screen coordinates.
    if (TWinControl* parent = Control->GetParent()) {
        output->SetParent(parent);
        output->SetBounds(Control->GetLeft(), Control->GetTop(), Control->GetWidth(), Control->GetHeight());
        output->BringToFront();
    } else {
        output->SetBounds(screenRect.left, screenRect.top, w, h);
    }
    HWND outWnd = output->GetHandle();
    SetWindowPos(outWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Without a parent there is no child order to change.
    MoveControlBehind(output.get(), Control);

    TOwned<TBitmap> image(MakeBitmap32(w, h));
    PaintControlToBitmap(image.get(), Control, 0, 0, Provider, true);
    auto* form = dynamic_cast<TCustomForm*>(Control);
    if (form && Provider && !Provider->BorderForm)
        if (HRGN region = Provider->BuildFormRegion(0, 0))
            SetWindowRgn(outWnd, region, FALSE);
    // One mix takes two intervals, 24 ms. A duration of 240 gives 10 steps, a fall of 25 and 11
    // weights from 255 down to 5.
    const std::vector<Byte> weights = SkinChangeMixWeights(Duration / (2 * FrameInterval));
    if (!weights.empty()) {
        TOwned<TBitmap> mix(MakeBitmap32(w, h));
        for (Byte weight : weights) {
            const DWORD start = GetTickCount();
            MixBitmaps32(mix.get(), oldImage.get(), image.get(), weight, nullptr);
            {
                const TWindowDC out(outWnd, true);
                BitBlt(out.Get(), 0, 0, w, h, mix->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
            }
            WaitUntilTick(start, 2 * FrameInterval);
        }
    }
    {
        // The weights stop short of 0, so the pure new picture is drawn at the end. With an empty
        // list this is the only drawing.
        const TWindowDC out(outWnd, true);
        BitBlt(out.Get(), 0, 0, w, h, image->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
    }
    AnimationRunning = false;
    if (IsWindowVisible(wnd)) {
        SetBitmap32Alpha(image.get(), BitmapRect(image.get()), 255, clNone);
        SendMessageW(wnd, WM_SETREDRAW, TRUE, 0);
        PaintLayeredWindow(outWnd, image.get(), 254, nullptr);
        if (WinVersionLevel > 5)
            RedrawWindow(wnd, nullptr, nullptr, FullRedraw);
        const bool layeredForm = form && (GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED);
        if (!layeredForm)
            ShowWindow(outWnd, SW_HIDE);
    }
}

} // namespace

// Chooses the way a skin change is played. A control without a handle, hidden, or inside a
// minimized window is left alone, as there is nothing to see. Only forms are asked for a provider;
// the layered way needs one with skin data, and all else is mixed in an output window.
void AnimateSkinChange(TControl* Control, Word Duration, Byte FinalAlpha, bool Zoom)
{
    auto* winControl = dynamic_cast<TWinControl*>(Control);
    if (!winControl || !winControl->HandleAllocated())
        return;
    HWND wnd = winControl->GetHandle();
    if (!IsWindowVisible(wnd) || IsIconic(GetTopParentWnd(wnd)))
        return;
    AnimationRunning = true;
    const TScopeExit running([] { AnimationRunning = false; });
    auto* form = dynamic_cast<TCustomForm*>(Control);
    TsSkinProvider* provider =
        form ? reinterpret_cast<TsSkinProvider*>(SendWndCommand(wnd, SKC_QUERY_PROVIDER, 0)) : nullptr;
    if (form && provider && provider->FCommonData && LayeredWindowsAvailable())
        AnimateFormSkinChange(form, provider, Duration, FinalAlpha, Zoom);
    else
        AnimateControlSkinChange(Control, winControl, provider, Duration);
}
