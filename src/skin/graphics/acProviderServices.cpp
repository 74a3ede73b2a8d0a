/*
 * Supplies fallbacks for hooks that other parts of the skin library install, and implements a skin
 * state bound to one window together with the timer that animates it. The state publishes itself
 * as a window property and finds its window through a provider, a control or a bare handle.
 * InitData sets up an animation, Rearm decides whether the inner timer may run, and Tick makes the
 * steps. State and timer point at each other through AnimData and AnimTimer, so whichever goes
 * first must clear the other's pointer. No locks guard any of this, so calls belong on the main
 * thread.
 */
#include "acProviderServices.h"
#include "acOwnProps.h"
#include "Forms.h"
#include "ScopeExit.h"
#include "sAlphaGraph.h"
#include "sWindowHelpers.h"
#include "sGraphUtils.h"
#include "sMessages.h"
#include "sVclUtils.h"
#include <algorithm>
#include <cmath>

int MaximizedTitleHeight = 0;
std::vector<TacProvider*> DialogProviders;
TsAlphaHints* AlphaHints = nullptr;
// The hooks start as null and stay so until their owners install a routine. ShowGlowEffectProc and
// StartGlowFadeProc have no wrapper here, so a caller must test them before calling.
TClearGlowEffects ClearGlowEffectsProc = nullptr;
THideGlowEffect HideGlowEffectProc = nullptr;
TShowGlowEffect ShowGlowEffectProc = nullptr;
TStartGlowFade StartGlowFadeProc = nullptr;
bool SystemShuttingDown = false;
TResolveParentSkinIndex ResolveParentSkinIndexProc = nullptr;
TReadAnimSetting ReadAnimSettingProc = nullptr;
TCreateSnapshotForm CreateSnapshotFormProc = nullptr;

int ResolveParentSkinIndex(TControl* Control, int SkinIndex, TsSkinManager* Manager, int State)
{
    return ResolveParentSkinIndexProc ? ResolveParentSkinIndexProc(Control, SkinIndex, Manager, State) : SkinIndex;
}

void ClearGlowEffects(bool DestroyWnd)
{
    if (ClearGlowEffectsProc)
        ClearGlowEffectsProc(DestroyWnd);
}

TacAnimSetting ReadAnimSetting(const TsSkinManager* Manager, TacAnimKind Kind)
{
    // A null manager gets the default setting, inactive with a time of 0, and never reaches the
    // hook.
    return ReadAnimSettingProc && Manager ? ReadAnimSettingProc(Manager, Kind) : TacAnimSetting{};
}

TacGlowForm* CreateSnapshotForm(HWND Wnd)
{
    if (CreateSnapshotFormProc)
        return CreateSnapshotFormProc(Wnd);
    RECT r;
    GetWindowRect(Wnd, &r);
    // Both objects are held by owners until the end, so an exception on the way frees them;
    // release then hands the form to the caller.
    TOwned<TacGlowForm> snapshot(New<TacGlowForm>(nullptr));
    snapshot->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    TOwned<TBitmap> image(MakeBitmap32(r.right - r.left, r.bottom - r.top));
    {
        const TWindowDC source(Wnd, true);
        BitBlt(image->GetCanvas()->GetHandle(), 0, 0, image->GetWidth(), image->GetHeight(), source.Get(), 0, 0,
               SRCCOPY);
    }
    // BitBlt brings no dependable alpha from a window DC, and a layered window would show low
    // alpha as see-through, so the whole image is made opaque.
    SetBitmap32Alpha(image.get(), TRect(0, 0, image->GetWidth(), image->GetHeight()), 255, clNone);
    HWND wnd = snapshot->GetHandle();
    SetWindowLongW(wnd, GWL_EXSTYLE, GetWindowLongW(wnd, GWL_EXSTYLE) | WS_EX_NOACTIVATE);
    // The picture goes in before SetWindowPos shows the window, so the window does not appear
    // empty first.
    PaintLayeredWindow(wnd, image.get(), 255, nullptr);
    SetWindowPos(wnd, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
    return snapshot.release();
}

// ---------------------------------------------------------------------------
namespace {

// Rounded to the nearest integer, ties to even.
Integer Nearest(double Value)
{
    return static_cast<Integer>(std::nearbyint(Value));
}

} // namespace

TacThreadedTimer::TacThreadedTimer(TComponent* AOwner) : TComponent(AOwner)
{
    // During termination timer_ stays null, which is why Rearm, SetInterval, Tick and the
    // destructor test it.
    if (Application && Application->Terminated())
        return;
    timer_.reset(New<TTimer>(nullptr));
    timer_->SetEnabled(false);
    timer_->SetInterval(interval_);
    timer_->OnTimer = [this](TObject*) { Tick(); };
}

TacThreadedTimer::TacThreadedTimer(OwnedTag, TComponent* AOwner, bool ChangeEvent) : TacThreadedTimer(AOwner)
{
    // enabled_ starts out true, so it is cleared here; otherwise setting the handler below would
    // start the timer at once.
    SetEnabled(false);
    FOwner = AOwner;
    if (ChangeEvent)
        SetOnTimer([this](TObject*) { TimeHandler(); });
}

TacThreadedTimer::~TacThreadedTimer()
{
    enabled_ = false;
    if (timer_)
        timer_->SetEnabled(false);
    // The tick that runs a step freeing this timer must not touch it afterwards.
    if (alive_)
        *alive_ = false;
    // The state forgets this timer so that its own destructor does not free it again. The
    // comparison leaves a state alone that already uses another timer.
    if (auto* data = dynamic_cast<TsCommonData*>(AnimData); data && data->AnimTimer == this)
        data->AnimTimer = nullptr;
    Destroyed = true;
}

// ---------------------------------------------------------------------------
// The parts of the skin state that the animation timer and the glow need.
TsCommonData::~TsCommonData()
{
    // The property goes first, also while the application terminates: the
    // senders would otherwise call into this state after it is freed.
    RemoveCommonProp();
    SkinIndex = -1;
    FSkinManager = nullptr;
    ClearLinks();
    if (AnimTimer && !AnimTimer->Destroyed) {
        // Both links are cut before Free. With AnimData null, the timer's destructor does not
        // reach back into this half-destroyed state.
        TacThreadedTimer* timer = AnimTimer;
        AnimTimer = nullptr;
        timer->AnimData = nullptr;
        timer->Free();
    }
    FreeAndNil(FCacheBmp);
    if (GlowID >= 0 && HideGlowEffectProc)
        HideGlowEffectProc(GlowID, false);
    FreeAndNil(FOuterEffects);
    FreeAndNil(FOuterCache);
}

void TsCommonData::InitCommonProp()
{
    HWND wnd = OwnerHandle();
    if (!wnd)
        return;
    // A provider's messages go to its scroll-bar handler when it has one. Otherwise the control's
    // WindowProc is taken, but only if no WndProc was set before.
    if (auto* provider = dynamic_cast<TsSkinProvider*>(FOwnerObject)) {
        if (TacMainWnd* scrollHandler = provider->ListSW)
            WndProc = [scrollHandler](TMessage& M) { M.Result = scrollHandler->ProcessMessage(M.Msg, M.WParam, M.LParam); };
        else if (!WndProc && FOwnerControl)
            WndProc = FOwnerControl->WindowProc;
    }
    // A state that moved to another window leaves the old one.
    if (CommonProp.Window() != wnd)
        RemoveCommonProp();
    CommonProp = TWindowProp(wnd, L"ACSDATA", this);
    // The earlier note is dropped first, and a new one is made only when CommonProp holds, so a
    // property that could not be set is not noted.
    ForgetOwnProp(L"ACSDATA", this);
    if (CommonProp)
        NoteOwnProp(wnd, L"ACSDATA", this);
}

void TsCommonData::RemoveCommonProp()
{
    CommonProp.RemoveIfStill(this);
    ForgetOwnProp(L"ACSDATA", this);
}

void TsCommonData::ClearLinks()
{
    FOwnerControl = nullptr;
    FOwnerObject = nullptr;
    FSWHandle = nullptr;
}

// Looks at the provider's form first, then the control, then FSWHandle. HandleAllocated is asked
// before GetHandle because GetHandle would create a missing window. A control without a window
// answers null, while one being destroyed falls through to FSWHandle.
HWND TsCommonData::OwnerHandle() const
{
    try {
        if (auto* provider = dynamic_cast<TsSkinProvider*>(FOwnerObject)) {
            if (provider->ComponentState().Contains(csDestroying) || !provider->Form ||
                provider->Form->ComponentState().Contains(csDestroying))
                return nullptr;
            return provider->Form->HandleAllocated() ? provider->Form->GetHandle() : nullptr;
        }
        if (FOwnerControl && !FOwnerControl->ComponentState().Contains(csDestroying)) {
            auto* winControl = dynamic_cast<TWinControl*>(FOwnerControl);
            return winControl && winControl->HandleAllocated() ? winControl->GetHandle() : nullptr;
        }
        return FSWHandle;
    } catch (...) {
        return nullptr;
    }
}

void TsCommonData::Invalidate(bool UpdateNow)
{
    // Set before the Loading test, so the change is remembered even when nothing is repainted now.
    BGChanged = true;
    if (Loading)
        return;
    const UINT flags = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | (UpdateNow ? RDW_UPDATENOW : 0);
    if (auto* provider = dynamic_cast<TsSkinProvider*>(FOwnerObject)) {
        if (provider->Form && provider->Form->HandleAllocated())
            RedrawWindow(provider->Form->GetHandle(), nullptr, nullptr, flags);
        return;
    }
    if (!IsControlReady(FOwnerControl))
        return;
    // UpdateNow matters only for windows, through the redraw flags; a control without a window
    // takes one of the two branches below regardless of it.
    if (auto* winControl = dynamic_cast<TWinControl*>(FOwnerControl)) {
        if (winControl->HandleAllocated())
            RedrawWindow(winControl->GetHandle(), nullptr, nullptr, flags);
    } else if (COC == 92)
        FOwnerControl->Perform(SkinCommandMessage, SkinCommandWParam(SKC_REPAINT), 0);
    else
        FOwnerControl->Repaint();
}

// Makes the timer idle and frees its images but keeps Glow, so a later InitData continues from the
// level reached.
void TsCommonData::StopAnimation()
{
    if (!AnimTimer || AnimTimer->Destroyed || AnimTimer->ComponentState().Contains(csDestroying))
        return;
    AnimTimer->SetEnabled(false);
    AnimTimer->State = -1;
    AnimTimer->BmpTo.reset();
    AnimTimer->BmpFrom.reset();
    AnimTimer->BmpOut.reset();
}

bool TsCommonData::IsAnimating() const
{
    return AnimTimer && AnimTimer->GetEnabled();
}

// ---------------------------------------------------------------------------
void TacThreadedTimer::SetEnabled(bool Value)
{
    if (enabled_ != Value) {
        enabled_ = Value;
        Rearm();
    }
}

void TacThreadedTimer::SetInterval(Cardinal Value)
{
    if (interval_ != Value) {
        interval_ = Value;
        if (timer_)
            timer_->SetInterval(Value);
        Rearm();
    }
}

void TacThreadedTimer::SetOnTimer(TNotifyEvent Value)
{
    onTimer_ = std::move(Value);
    Rearm();
}

void TacThreadedTimer::SetThreadPriority(TThreadPriority Value)
{
    // No thread runs: the priority only re-arms the timer.
    if (priority_ != Value) {
        priority_ = Value;
        Rearm();
    }
}

void TacThreadedTimer::Reset()
{
    if (Destroyed || (Application && Application->Terminated()))
        return;
    timer_.reset(New<TTimer>(nullptr));
    timer_->SetEnabled(false);
    timer_->SetInterval(interval_);
    timer_->OnTimer = [this](TObject*) { Tick(); };
    Rearm();
}

// Switching off before on restarts the wait from a full interval. An interval of 0, or neither a
// handler nor a step function, leaves the timer off even while enabled_ is true.
void TacThreadedTimer::Rearm()
{
    if (!timer_)
        return;
    timer_->SetEnabled(false);
    if (interval_ > 0 && enabled_ && (onTimer_ || AnimProc))
        timer_->SetEnabled(true);
}

void TacThreadedTimer::Tick()
{
    // A handler that runs the message loop must not be entered again by the next tick.
    if (Executing || Destroyed || !timer_ || !timer_->GetEnabled())
        return;
    bool alive = true;
    // The flag lives on the stack, so it can still be read after a step has freed this object; the
    // scope exit then leaves the members alone.
    alive_ = &alive;
    Executing = true;
    const TScopeExit done([this, &alive] {
        if (alive) {
            Executing = false;
            alive_ = nullptr;
        }
    });
    if (!enabled_)
        return;
    if (AnimProc) {
        // Counted before the call: from 0 with Iterations at 6, the step function gets 1 to 6 and
        // the seventh tick disables the timer, unless a step changes these fields.
        ++Iteration;
        if (Iteration > Iterations)
            SetEnabled(false);
        else
            AnimProc(AnimData, Iteration);
    } else if (onTimer_) {
        // A copy: the handler may replace itself.
        const TNotifyEvent handler = onTimer_;
        handler(this);
    }
}

void TacThreadedTimer::TimeHandler()
{
    if (!enabled_ || !AnimProc || Destroyed)
        return;
    bool alive = true;
    // The destructor clears only the innermost flag, so the outer one is kept here and has to be
    // cleared or restored by hand.
    bool* const outer = alive_;
    alive_ = &alive;
    const bool more = AnimProc(AnimData, Iteration);
    if (!alive) {
        // Freed by its own step: tell the tick that serves it, if any.
        if (outer)
            *outer = false;
        return;
    }
    alive_ = outer;
    if (!more) {
        SetEnabled(false);
        State = -1;
    }
}

void TacThreadedTimer::CopyFrom(TOwned<TBitmap>& DstBmp, TBitmap* SrcBmp, const TRect& R)
{
    // An inverted rectangle counts as empty. With a null source the bitmap is still resized, but
    // nothing is copied into it.
    const int width = std::max<int>(0, R.Width());
    const int height = std::max<int>(0, R.Height());
    if (!DstBmp)
        DstBmp.reset(MakeBitmap32(width, height));
    else {
        DstBmp->SetPixelFormat(pf32bit);
        DstBmp->SetSize(width, height);
    }
    if (SrcBmp && width > 0 && height > 0)
        BitBlt(DstBmp->GetCanvas()->GetHandle(), 0, 0, width, height, SrcBmp->GetCanvas()->GetHandle(), R.left, R.top,
               SRCCOPY);
}

void TacThreadedTimer::InitData(TObject* AData, Integer AIteration, TacAnimProc AAnimProc, Integer AState, bool AFast)
{
    const Integer previous = State;
    // Stops ticks while the fields change, and makes the final SetEnabled(true) a real change that
    // arms the timer with the new AnimProc.
    SetEnabled(false);
    AnimData = AData;
    Value = 0;
    // A level that is not a number or below 0 starts from 0.
    Glow = Glow >= 0 ? std::min(Glow, 255.0) : 0;
    Iterations = AFast ? 3 : 6;
    if (AState == 0) {
        // A fade to normal takes twice the steps: 12, or 6 when fast. From Glow 255 in 12 steps,
        // GlowStep is 21.25.
        Iterations *= 2;
        GlowStep = Glow / Iterations;
    } else if (AState == 2)
        GlowStep = Glow / Iterations;
    else {
        // From an idle or normal state only the missing part of the glow is stepped: Glow 85 gives
        // 170 * 6 / 255 = 4 steps of 42.5. AFast has no effect in this branch.
        Iterations = previous > 0 ? 6 : Nearest((255 - Glow) * 6 / 255);
        // A full glow of 255 yields 0 steps, which would make the divisions below divide by zero.
        Iterations = std::max(Iterations, 1);
        GlowStep = (255 - Glow) / Iterations;
    }
    ValueStep = (255 - Value) / Iterations;
    // Restarted from the frame now on screen.
    if ((AState == 2 || (AState == 1 && previous == 2)) && BmpOut)
        CopyFrom(BmpFrom, BmpOut.get(), TRect(0, 0, BmpOut->GetWidth(), BmpOut->GetHeight()));
    // The counter starts in proportion to the glow already there: Glow 85 gives 2.
    if (AState == 1 && previous < 1)
        Iteration = Nearest(6 * Glow / 255);
    else if (AState == 0 && previous == 1)
        Iteration = Glow == 0 ? 0 : Nearest((255 - Glow) * Iterations / 255);
    else
        Iteration = BmpOut ? 0 : AIteration;
    SetInterval(12);
    AnimProc = AAnimProc;
    OldState = previous;
    State = AState;
    SetEnabled(true);
}
