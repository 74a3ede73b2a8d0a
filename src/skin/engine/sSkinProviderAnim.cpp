// Form animations of the skin provider and the caption cover.
//
// Every animation here changes state that outlives a single call: the form
// state bits 0x80 (drag fade), 0x100 (minimize) and 0x400 (restore), the
// form's layered style and alpha, and windows laid over the form. A stuck
// 0x80 stops the form image from ever being rendered again and a form left
// at alpha 0 is invisible, so each starter restores them on every exit:
// the move loop and the steps may raise, and a timer may be freed midway.
#include "sSkinProviderAnim.h"
#include "GdiHandles.h"
#include "PlatformProbe.h"
#include "ScopeExit.h"
#include "sAlphaGraph.h"
#include "sConst.h"
#include "sGraphUtils.h"
#include "sMessages.h"
#include "sSkinManager.h"
#include "sVclUtils.h"
#include "sWindowHelpers.h"
#include "sSkinImage.h"
#include "sTitleButtons.h"
#include <algorithm>
#include <cmath>

namespace {

constexpr Cardinal kMoveBit = 0x80, kMinimizeBit = 0x100, kRestoreBit = 0x400;

HWND HandleOf(TCustomForm* Form)
{
    return Form && Form->HandleAllocated() ? Form->GetHandle() : nullptr;
}

TsSkinManager* ManagerOf(TsSkinProvider* Provider)
{
    return Provider && Provider->FCommonData ? Provider->FCommonData->GetSkinManager() : nullptr;
}

void SetLayeredAlpha(HWND Wnd, Byte Alpha)
{
    const LONG exStyle = GetWindowLongW(Wnd, GWL_EXSTYLE);
    if (!(exStyle & WS_EX_LAYERED))
        SetWindowLongW(Wnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    SetLayeredWindowAttributes(Wnd, 0, Alpha, LWA_ALPHA);
}

void RemoveLayered(HWND Wnd)
{
    const LONG exStyle = GetWindowLongW(Wnd, GWL_EXSTYLE);
    if (exStyle & WS_EX_LAYERED)
        SetWindowLongW(Wnd, GWL_EXSTYLE, exStyle & ~WS_EX_LAYERED);
}

// The skinned region of the form given to W; deleted unless W takes it.
void GiveRegion(HWND W, HRGN Region)
{
    if (Region && !SetWindowRgn(W, Region, FALSE))
        DeleteObject(Region);
}

bool IsMainForm(TCustomForm* Form)
{
    return Application && Application->GetMainForm() == Form;
}

// Lays a snapshot over the form, clipped to its skinned region unless maximised.
TacGlowForm* SnapshotOver(TsSkinProvider* Provider, HWND Wnd)
{
    TacGlowForm* snapshot = CreateProviderSnapshotForm(Wnd);
    if (snapshot && snapshot->HandleAllocated() && !IsZoomed(Wnd))
        GiveRegion(snapshot->GetHandle(), Provider->BuildFormRegion(0, 0));
    return snapshot;
}

} // namespace

// ---------------------------------------------------------------------------
TacMoveTimer::TacMoveTimer(TsSkinProvider* AOwner) : TacThreadedTimer(OwnedTag{}, nullptr, true)
{
    FOwner = AOwner;
}

void TacMoveTimer::TimeHandler()
{
    const Byte alpha = static_cast<Byte>(std::lround(std::clamp(CurrentBlendValue, 0.0, 255.0)));
    if (BorderForm && BorderForm->AForm && BorderForm->AForm->HandleAllocated()) {
        PaintLayeredWindow(BorderForm->AForm->GetHandle(), nullptr, alpha, nullptr);
    } else if (FormHandle && IsWindow(FormHandle)) {
        SetLayeredAlpha(FormHandle, alpha);
        SendWndCommand(FormHandle, SKC_FORM_ALPHA_CHANGED, alpha);
    }
    if (auto* provider = dynamic_cast<TsSkinProvider*>(FOwner); provider && provider->Form)
        for (const TacFormsCouple& couple : FormsCouples)
            if (couple.Master == provider->Form && couple.Slave && couple.Slave->HandleAllocated())
                SendWndCommand(couple.Slave->GetHandle(), SKC_SET_FORM_ALPHA, alpha);
    if (CurrentBlendValue > BlendValue)
        CurrentBlendValue = std::max<double>(BlendValue, CurrentBlendValue - BlendStep);
}

// ---------------------------------------------------------------------------
TacMinTimer::TacMinTimer(TsSkinProvider* AOwner) : TacThreadedTimer(OwnedTag{}, nullptr, true)
{
    FOwner = AOwner;
    sp = AOwner;
    InitData();
    if (!SavedImage)
        SavedImage = MakeBitmap32(0, 0);
}

TacMinTimer::~TacMinTimer()
{
    if (AlphaFormWasCreated)
        FreeAndNil(AnimForm);
    FreeAndNil(SavedImage);
    FreeAndNil(AlphaBmp);
}

Byte TacMinTimer::AlphaFrom()
{
    TCustomForm* form = sp ? sp->Form : nullptr;
    const int base = form && form->GetAlphaBlend() ? form->GetAlphaBlendValue() : 255;
    if (WinVersionLevel >= 6 && !IsAeroEnabled())
        return static_cast<Byte>(base);
    TsSkinManager* manager = ManagerOf(sp);
    const int time = manager ? manager->AnimEffects()->Minimizing->Time : 120;
    return static_cast<Byte>(time > 12 ? base / 4 : base);
}

void TacMinTimer::InitData()
{
    SetInterval(12);
    BorderForm = sp ? sp->BorderForm : nullptr;
    TsSkinManager* manager = ManagerOf(sp);
    StepCount = std::max(1, (manager ? manager->AnimEffects()->Minimizing->Time : 120) / 12);
    AlphaOrigin = AlphaFrom();
    if (!FormHandle && sp)
        FormHandle = HandleOf(sp->Form);
    CurrentAlpha = AlphaFrom();
    RECT r{};
    if (BorderForm && BorderForm->AForm && BorderForm->AForm->HandleAllocated())
        GetWindowRect(BorderForm->AForm->GetHandle(), &r);
    else if (FormHandle)
        GetWindowRect(FormHandle, &r);
    RectFrom = TRect(r.left, r.top, r.right, r.bottom);
    // Where the task bar is is the frame logic's; the end is the form's corner.
    RectTo = TRect(RectFrom.left, RectFrom.top, RectFrom.left, RectFrom.top);
    AlphaTo = 0;
    BlendStep = (AlphaFrom() - AlphaTo) / static_cast<double>(std::max(1, StepCount - 1));
    if (!AlphaBmp)
        AlphaBmp = MakeBitmap32(RectFrom.Width(), RectFrom.Height());
    else
        AlphaBmp->SetSize(RectFrom.Width(), RectFrom.Height());
    if (BorderForm)
        AnimForm = BorderForm->AForm;
    else if (!AnimForm && FormHandle) {
        AnimForm = CreateSnapshotForm(FormHandle);
        AlphaFormWasCreated = AnimForm != nullptr;
        if (AnimForm && AnimForm->HandleAllocated())
            ShowWindow(AnimForm->GetHandle(), SW_HIDE);
    }
}

void TacMinTimer::TimeHandler()
{
    if (InHandler)
        return;
    InHandler = true;
    const TScopeExit handled([this] { InHandler = false; });
    if (Minimized && sp && (sp->FFormState & kMinimizeBit))
        Minimized = false;
    else if (!Minimized && sp && (sp->FFormState & kRestoreBit))
        Minimized = true;
    if (!AnimForm || !AnimForm->HandleAllocated()) {
        SetEnabled(false);
        return;
    }
    HWND anim = AnimForm->GetHandle();
    const bool first = Ticks++ == 0;
    if (first) {
        // The starting frame: the form's image where the form is.
        const TPoint at(RectFrom.left, RectFrom.top);
        if (SavedImage && SavedImage->GetWidth() > 0)
            PaintLayeredWindow(anim, SavedImage, static_cast<Byte>(std::clamp(CurrentAlpha, 0.0, 255.0)), &at);
        ShowWindow(anim, SW_SHOWNOACTIVATE);
        return;
    }
    // The end frame.
    SetEnabled(false);
    if (!Minimized) {
        CurrentAlpha = 0;
        if (sp) {
            sp->fAnimating = false;
            sp->SetHotHT(0, false);
            sp->FFormState &= ~kMinimizeBit;
        }
        if (FormHandle)
            RemoveLayered(FormHandle);
        if (!BorderForm)
            ShowWindow(anim, SW_HIDE);
        if (sp && !BorderForm)
            sp->ProcessMessage(WM_NCPAINT, 0, 0);
        Minimized = true;
    } else {
        CurrentAlpha = AlphaFrom();
        if (!BorderForm)
            ShowWindow(anim, SW_HIDE);
        if (FormHandle) {
            TCustomForm* form = sp ? sp->Form : nullptr;
            if (form && form->GetAlphaBlend())
                SetLayeredAlpha(FormHandle, form->GetAlphaBlendValue());
            else
                RemoveLayered(FormHandle);
        }
        if (sp) {
            sp->fAnimating = false;
            sp->FFormState &= ~kRestoreBit;
        }
        if (FormHandle)
            RedrawWindow(FormHandle, nullptr, nullptr, 0x585);
        Minimized = false;
    }
}

// ---------------------------------------------------------------------------
TacSBAnimation::TacSBAnimation(TComponent* AOwner) : TTimer(AOwner)
{
    SetEnabled(false);
    OnTimer = [this](TObject*) { OnAnimTimer(); };
}

TacSBAnimation::~TacSBAnimation()
{
    SetEnabled(false);
    FreeAndNil(AForm);
    FreeAndNil(ABmp);
    if (PBtnData && PBtnData->cpTimer == this)
        PBtnData->cpTimer = nullptr;
}

void TacSBAnimation::StartAnimation(Integer NewState, bool ToUp)
{
    if (NewState == CurrentState)
        return;
    CurrentState = NewState;
    if (NewState != 0) {
        if (NewState == 2) {
            FreeAndNil(AForm);
            FreeAndNil(ABmp);
        }
        CurrentLevel = 1;
        Up = ToUp;
        UpdateForm(static_cast<Byte>(std::min<int>(Step(), 255)));
        CurrentLevel = 2;
    } else {
        Up = false;
        --CurrentLevel;
        UpdateForm(static_cast<Byte>(std::min<int>(Step(), 255)));
    }
    SetEnabled(MaxIterations > 1);
}

void TacSBAnimation::OnAnimTimer()
{
    if (!GetEnabled())
        return;
    // The frames between are the timer's own work: a tick ends the fade.
    if (Up) {
        if (MaxIterations != -1) {
            MaxIterations = -1;
            CurrentLevel = std::max<Integer>(CurrentLevel, 1);
            UpdateForm(255);
            return;
        }
        CheckMouseLeave();
        return;
    }
    CurrentLevel = 0;
    CurrentState = -1;
    SetEnabled(false);
    FreeAndNil(ABmp);
    FreeAndNil(AForm);
}

TRect TacSBAnimation::GetFormBounds()
{
    RECT w{};
    HWND owner = BorderForm && BorderForm->AForm && BorderForm->AForm->HandleAllocated()
                     ? BorderForm->AForm->GetHandle()
                     : FormHandle;
    if (owner)
        GetWindowRect(owner, &w);
    if (!PBtnData)
        return TRect();
    const TRect& r = PBtnData->cpRect;
    return TRect(w.left + r.left, w.top + r.top, w.left + r.right, w.top + r.bottom);
}

void TacSBAnimation::MakeImg()
{
    if (!PBtnData || !SkinData)
        return;
    TsSkinManager* manager = SkinData->GetSkinManager();
    const TRect bounds = GetFormBounds();
    if (!ABmp)
        ABmp = MakeBitmap32(bounds.Width(), bounds.Height());
    else if (CurrentState == 0)
        return;
    ABmp->SetSize(bounds.Width(), bounds.Height());
    SetBitmap32Alpha(ABmp, TRect(0, 0, ABmp->GetWidth(), ABmp->GetHeight()), 0, clNone);
    {
        const TBrushHandle black(CreateSolidBrush(0));
        RECT all{0, 0, ABmp->GetWidth(), ABmp->GetHeight()};
        FillRect(ABmp->GetCanvas()->GetHandle(), &all, black.Get());
        GdiFlush();
        SetBitmap32Alpha(ABmp, TRect(0, 0, ABmp->GetWidth(), ABmp->GetHeight()), 0, clNone);
    }
    const int type = PBtnData->cpGlyphType;
    if (manager && type >= 0 && type < TitleGlyphCount) {
        const Integer image = manager->ConstData.TitleGlyphs[type];
        if (manager->IsValidImgIndex(image))
            DrawSkinImageAt(ABmp, TRect(0, 0, ABmp->GetWidth(), ABmp->GetHeight()),
                            std::max<int>(0, PBtnData->cpState), 1, manager->ma[image], MakeCacheInfo(ABmp));
    }
    // A user button's own glyph, centred, one pixel further while pressed.
    if (Provider && PBtnData->cpHitCode >= 1000)
        if (TsTitleButtons* buttons = TitleButtonsOf(Provider))
            if (TsTitleButton* user = buttons->Items(static_cast<int>(PBtnData->cpHitCode) - 1000);
                user && user->Glyph && !user->Glyph->GetEmpty()) {
                TBitmap* glyph = user->Glyph;
                const int shift = PBtnData->cpState == 2 ? 1 : 0;
                const int x = (ABmp->GetWidth() - glyph->GetWidth()) / 2 + shift;
                const int y = (ABmp->GetHeight() - glyph->GetHeight()) / 2 + shift;
                if (glyph->GetPixelFormat() == pf32bit)
                    BlendRectByAlpha(TRect(x, y, x + glyph->GetWidth(), y + glyph->GetHeight()),
                                     TRect(0, 0, glyph->GetWidth(), glyph->GetHeight()), ABmp, false, TCacheInfo(),
                                     glyph);
                else {
                    HDC src = glyph->GetCanvas()->GetHandle();
                    TransparentBlt(ABmp->GetCanvas()->GetHandle(), x, y, glyph->GetWidth(), glyph->GetHeight(), src,
                                   0, 0, glyph->GetWidth(), glyph->GetHeight(),
                                   GetPixel(src, 0, glyph->GetHeight() - 1));
                    GdiFlush();
                    SetBitmap32Alpha(ABmp, TRect(x, y, x + glyph->GetWidth(), y + glyph->GetHeight()), 255, 0);
                }
            }
}

void TacSBAnimation::UpdateForm(Byte Blend)
{
    if (!AForm) {
        AForm = New<TacGlowForm>(nullptr);
        AForm->TransparentMouse = true;
    }
    MakeImg();
    if (!ABmp || !AForm->HandleAllocated() && (AForm->HandleNeeded(), !AForm->HandleAllocated()))
        return;
    HWND wnd = AForm->GetHandle();
    const TRect bounds = GetFormBounds();
    SetWindowLongW(wnd, GWL_EXSTYLE,
                   GetWindowLongW(wnd, GWL_EXSTYLE) | WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE);
    HWND owner = FormHandle;
    const HWND after = owner && (GetWindowLongW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_TOP;
    SetWindowPos(wnd, after, bounds.left, bounds.top, ABmp->GetWidth(), ABmp->GetHeight(),
                 SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOREDRAW);
    const TPoint at(bounds.left, bounds.top);
    PaintLayeredWindow(wnd, ABmp, Blend, &at);
    ShowWindow(wnd, SW_SHOWNOACTIVATE);
}

void TacSBAnimation::CheckMouseLeave()
{
    POINT p{};
    GetCursorPos(&p);
    const TRect bounds = GetFormBounds();
    if (p.x < bounds.left || p.x >= bounds.right || p.y < bounds.top || p.y >= bounds.bottom) {
        SetEnabled(false);
        if (FormHandle)
            SendMessageW(FormHandle, WM_MOUSELEAVE, 0, 0);
    }
}

void StartCaptionBtnAnimation(TsCaptionButton& Button, Integer Steps, TsSkinProvider* Provider, bool Up)
{
    if ((Application && Application->Terminated()) || !Provider)
        return;
    TsSkinManager* manager = ManagerOf(Provider);
    const bool animate = manager && manager->Effects()->AllowAnimation;
    if (auto* timer = dynamic_cast<TacSBAnimation*>(Button.cpTimer)) {
        if (Up)
            timer->CurrentState = Button.cpState;
        timer->MaxIterations = Steps;
        timer->Up = Up;
        timer->SetEnabled(true);
        if (Button.cpState == 2) {
            FreeAndNil(timer->ABmp);
            timer->UpdateForm(255);
        }
        timer->CurrentLevel = std::max<Integer>(1, animate ? Steps : 0);
        return;
    }
    auto* timer = New<TacSBAnimation>(nullptr);
    timer->Provider = Provider;
    timer->BorderForm = Provider->BorderForm;
    timer->FormHandle = HandleOf(Provider->Form);
    timer->SkinData = Provider->FCommonData;
    timer->PBtnData = &Button;
    timer->MaxIterations = std::max<Integer>(1, animate ? Steps : 0);
    timer->SetInterval(12);
    Button.cpTimer = timer;
    timer->CurrentState = 0;
    timer->StartAnimation(Button.cpState, true);
}

// ---------------------------------------------------------------------------
bool StartMinimizeAnimation(TsSkinProvider* Provider)
{
    if (WinVersionLevel >= 6 && !IsAeroEnabled())
        return false;
    TsSkinManager* manager = ManagerOf(Provider);
    HWND wnd = Provider ? HandleOf(Provider->Form) : nullptr;
    if (!manager || !wnd)
        return false;
    if (!manager->AnimEffects()->Minimizing->Active || !manager->Effects()->AllowAnimation ||
        !Provider->FAllowAnimation)
        return false;
    Provider->KillAnimations();
    if (Provider->FFormState & kMinimizeBit)
        return true;
    // A step that raises must not leave the form invisible or the bit set.
    bool done = false;
    const TScopeExit undo([&] {
        if (done)
            return;
        Provider->FFormState &= ~kMinimizeBit;
        Provider->fAnimating = false;
        RemoveLayered(wnd);
    });
    Provider->FFormState |= kMinimizeBit;
    Provider->fAnimating = true;
    if (Provider->FormTimer && !dynamic_cast<TacMinTimer*>(Provider->FormTimer))
        FreeAndNil(Provider->FormTimer);
    auto* timer = dynamic_cast<TacMinTimer*>(Provider->FormTimer);
    if (!timer) {
        timer = New<TacMinTimer>(Provider);
        Provider->FormTimer = timer;
    } else if (!(Provider->FFormState & kRestoreBit)) {
        timer->Ticks = 0;
        timer->InitData();
    }
    Provider->FFormState &= ~kRestoreBit;
    // An interrupted restore goes on from the alpha it reached.
    if (!(timer->AlphaFrom() > timer->CurrentAlpha)) {
        if (Provider->BorderForm) {
            Provider->BorderForm->UpdateExBordersPos(false, 255);
            FreeAndNil(timer->SavedImage);
            timer->SavedImage = Provider->CreateFormBitmap(false);
            Provider->BorderForm->ExBorderShowing = true;
        } else {
            FreeAndNil(timer->SavedImage);
            timer->SavedImage = Provider->CreateFormBitmap(false);
        }
    }
    if (Provider->LayerForm && Provider->LayerForm->HandleAllocated() &&
        IsWindowVisible(Provider->LayerForm->GetHandle()))
        ShowWindow(Provider->LayerForm->GetHandle(), SW_HIDE);
    SetLayeredAlpha(wnd, 0);
    if (!IsAeroEnabled())
        Sleep(48);
    timer->TimeHandler();
    if (timer->StepCount > 1)
        timer->SetEnabled(true);
    done = true;
    return true;
}

bool StartRestoreAnimation(TsSkinProvider* Provider)
{
    TsSkinManager* manager = ManagerOf(Provider);
    auto* timer = Provider ? dynamic_cast<TacMinTimer*>(Provider->FormTimer) : nullptr;
    HWND wnd = Provider ? HandleOf(Provider->Form) : nullptr;
    if (timer && manager && wnd && manager->AnimEffects()->Minimizing->Active &&
        manager->Effects()->AllowAnimation && Provider->FAllowAnimation && !(Provider->FFormState & kRestoreBit)) {
        Provider->FFormState &= ~kMinimizeBit;
        Provider->FFormState |= kRestoreBit;
        Provider->fAnimating = true;
        manager->ShowState = saRestore;
        timer->Ticks = 0;
        if (WinVersionLevel < 6 || IsAeroEnabled()) {
            SetLayeredAlpha(wnd, 0);
            timer->SetEnabled(true);
        } else
            timer->TimeHandler();
    }
    if (Provider)
        Provider->SkipAnimation = false;
    return true;
}

// ---------------------------------------------------------------------------
void StartMoveAnimation(TsSkinProvider* Provider, bool RunMoveLoop)
{
    TsSkinManager* manager = ManagerOf(Provider);
    HWND wnd = Provider ? HandleOf(Provider->Form) : nullptr;
    if (!manager || !wnd || (Provider->FFormState & kMoveBit))
        return;
    const TacBlendOnMoving& blend = *manager->AnimEffects()->BlendOnMoving;
    if (!blend.Active)
        return;
    TCustomForm* form = Provider->Form;
    TacGlowForm* snapshot = nullptr;
    // Whatever happens from here, the drag is finished: the bit, the
    // layered style and the snapshot go.
    const TScopeExit finish([&] {
        if (RunMoveLoop)
            FinishFormAnimation(Provider, snapshot);
        else {
            // Whoever ends this drag takes a new snapshot.
            FreeAndNil(snapshot);
            if (!Provider->FormTimer)
                Provider->FFormState &= ~kMoveBit;
        }
    });
    Provider->FFormState |= kMoveBit;
    SendWndCommand(wnd, SKC_MOVE_BLEND_START, 0);
    FreeAndNil(Provider->FormTimer);
    auto* timer = New<TacMoveTimer>(Provider);
    Provider->FormTimer = timer;
    timer->CurrentBlendValue = form->GetAlphaBlend() ? form->GetAlphaBlendValue() : 255;
    timer->BorderForm = Provider->BorderForm;
    timer->FormHandle = wnd;
    timer->BlendValue = Provider->FAllowBlendOnMoving ? blend.BlendValue : 255;
    timer->BlendStep = blend.Time < 13 ? 255.0 - timer->BlendValue
                                       : (255.0 - timer->BlendValue) / (blend.Time / 12.0);
    timer->SetInterval(12);
    if (Provider->BorderForm) {
        // The border window carries the drag; the form hides behind it.
        Provider->BorderForm->UpdateExBordersPos(false, 255);
        if (form->GetAlphaBlend())
            SetLayeredAlpha(wnd, 0);
        Provider->BorderForm->ExBorderShowing = true;
        timer->SetEnabled(true);
        if (RunMoveLoop && Provider->BorderForm->AForm)
            Provider->BorderForm->AForm->Perform(WM_SYSCOMMAND, 0xF012, 0);
        return;
    }
    if (!form->GetAlphaBlend()) {
        snapshot = SnapshotOver(Provider, wnd);
        SetLayeredAlpha(wnd, 255);
        RedrawWindow(wnd, nullptr, nullptr, 0x585);
        if (snapshot && snapshot->HandleAllocated())
            ShowWindow(snapshot->GetHandle(), SW_HIDE);
    }
    timer->SetEnabled(true);
    if (RunMoveLoop)
        form->Perform(WM_SYSCOMMAND, 0xF012, 0);
}

void FinishFormAnimation(TsSkinProvider* Provider, TacGlowForm* Snapshot)
{
    TOwned<TacGlowForm> snapshot(Snapshot);
    HWND wnd = Provider ? HandleOf(Provider->Form) : nullptr;
    if (!wnd) {
        if (Provider)
            Provider->FFormState &= ~kMoveBit;
        return;
    }
    TCustomForm* form = Provider->Form;
    try {
        if (Provider->BorderForm) {
            Provider->FFormState &= ~kMoveBit;
            SendWndCommand(wnd, SKC_FORM_SKIN_UPDATED, 0);
            if (form->GetAlphaBlend()) {
                Provider->BorderForm->ExBorderShowing = false;
                Provider->BorderForm->UpdateExBordersPos(true, 255);
                SetLayeredAlpha(wnd, form->GetAlphaBlendValue());
            } else
                RemoveLayered(wnd);
            Provider->FCommonData->BGChanged = true;
            RedrawWindow(wnd, nullptr, nullptr, 0x585);
            Provider->BorderForm->ExBorderShowing = false;
            Provider->BorderForm->UpdateExBordersPos(true, 255);
        } else if (form->GetAlphaBlend()) {
            SetLayeredAlpha(wnd, form->GetAlphaBlendValue());
            Provider->FFormState &= ~kMoveBit;
            SendWndCommand(wnd, SKC_FORM_ALPHA_CHANGED, form->GetAlphaBlendValue());
            SendWndCommand(wnd, SKC_FORM_SKIN_UPDATED, 0);
        } else {
            // The snapshot covers the form while it stops being layered.
            if (!snapshot)
                snapshot.reset(SnapshotOver(Provider, wnd));
            if (snapshot && snapshot->HandleAllocated())
                ShowWindow(snapshot->GetHandle(), SW_SHOWNOACTIVATE);
            RemoveLayered(wnd);
            UpdateWindow(wnd);
            if (auto* timer = dynamic_cast<TacThreadedTimer*>(Provider->FormTimer))
                timer->SetEnabled(false);
            RedrawWindow(wnd, nullptr, nullptr, 0x585);
            snapshot.reset();
            Provider->FFormState &= ~kMoveBit;
            SendWndCommand(wnd, SKC_FORM_ALPHA_CHANGED, 255);
            SendWndCommand(wnd, SKC_FORM_SKIN_UPDATED, 0);
        }
        for (const TacFormsCouple& couple : FormsCouples)
            if (couple.Master == form && couple.Slave && couple.Slave->HandleAllocated() &&
                IsWindowVisible(couple.Slave->GetHandle()))
                SendWndCommand(couple.Slave->GetHandle(), SKC_SET_FORM_ALPHA, 255);
    } catch (...) {
        // The clean-up below still runs: a form left layered or flagged stays broken.
    }
    Provider->FFormState &= ~kMoveBit;
    if (!form->GetAlphaBlend() && !Provider->BorderForm)
        RemoveLayered(wnd);
    if (auto* timer = dynamic_cast<TacMoveTimer*>(Provider->FormTimer)) {
        timer->CurrentBlendValue = 255;
        FreeAndNil(Provider->FormTimer);
    }
}

TacGlowForm* CreateProviderSnapshotForm(HWND Wnd)
{
    return CreateSnapshotForm(Wnd);
}

// ---------------------------------------------------------------------------
bool TsSkinProvider::StartBlendedMove()
{
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    HWND wnd = HandleOf(Form);
    if (!manager || !wnd)
        return false;
    BOOL fullDrag = FALSE;
    SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &fullDrag, 0);
    const TacBlendOnMoving& blend = *manager->AnimEffects()->BlendOnMoving;
    if (!fullDrag || Form->GetFormStyle() == fsMDIChild || !blend.Active || blend.BlendValue == 255 ||
        !FAllowBlendOnMoving || IsIconic(wnd))
        return false;
    FormActive = true;
    FCommonData->BGChanged = true;
    if (Form->CanFocus() && !Form->Active())
        SetForegroundWindow(wnd);
    StartMoveAnimation(this, true);
    return true;
}

// ---------------------------------------------------------------------------
void TsSkinProvider::ShowCaptForm()
{
    HWND wnd = HandleOf(Form);
    if (!NonClientSkinned() || FInAnimation || !wnd || IsIconic(wnd) || !IsWindowVisible(wnd) ||
        (BorderForm && !Form->GetMenu()) || (FFormState & kMoveBit))
        return;
    if (Form->GetFormStyle() == fsMDIChild && MDISkinProvider && MDISkinProvider != this &&
        MDISkinProvider->LockCount > 0)
        return;
    if (!FCommonData || !FCommonData->FCacheBmp)
        return;
    if (!CaptForm) {
        auto* cover = New<TacCaptForm>(nullptr);
        cover->SP = this;
        CaptForm = cover;
    }
    try {
        CaptForm->HandleNeeded();
    } catch (...) {
    }
    HWND cover = CaptForm->HandleAllocated() ? CaptForm->GetHandle() : nullptr;
    if (!cover) {
        FreeAndNil(CaptForm);
        return;
    }
    RECT r{};
    GetWindowRect(wnd, &r);
    TRect place(r.left, r.top, r.right, r.bottom);
    if (BorderForm) {
        // Only the menu band is covered.
        const int B = GetWndBorderWidth(wnd, BorderForm, false);
        const int band = MenuLines() * MenuHeight();
        const int height = band + 2 - (band == -1 ? 1 : 0);
        const int top = r.top + OffsetY() - band - ShadowSize().top - BorderFormExtraTitleHeight(BorderForm) - 1;
        place = TRect(r.left + B, top, r.right - B, top + height);
    } else {
        // The frame only: the client and every window above the form are cut out.
        HRGN region = BuildFormRegion(0, 0);
        if (!region)
            region = CreateRectRgn(0, 0, r.right - r.left, r.bottom - r.top);
        for (HWND above = GetWindow(wnd, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
            if (above == cover || !IsWindowVisible(above))
                continue;
            RECT a{};
            GetWindowRect(above, &a);
            if (IsRectEmpty(&a))
                continue;
            const TRegionHandle cut(CreateRectRgn(a.left - r.left, a.top - r.top, a.right - r.left, a.bottom - r.top));
            CombineRgn(region, region, cut.Get(), RGN_DIFF);
        }
        RECT client{};
        GetClientRect(wnd, &client);
        POINT origin{0, 0};
        ClientToScreen(wnd, &origin);
        const TRegionHandle clientRgn(CreateRectRgn(origin.x - r.left, origin.y - r.top,
                                                    origin.x - r.left + client.right, origin.y - r.top + client.bottom));
        CombineRgn(region, region, clientRgn.Get(), RGN_DIFF);
        GiveRegion(cover, region);
    }
    const HWND after = (GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_TOP;
    SetWindowPos(cover, after, place.left, place.top, place.Width(), place.Height(), 0x658);
    ShowWindow(cover, SW_SHOWNOACTIVATE);
    RedrawWindow(cover, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    Sleep(40);
}

void TsSkinProvider::FreeCaptForm()
{
    FreeAndNil(CaptForm);
}

void TacCaptForm::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(GetHandle(), &ps);
        try {
            TBitmap* cache = SP && SP->FCommonData ? SP->FCommonData->FCacheBmp : nullptr;
            if (cache) {
                if (!SP->BorderForm)
                    BitBlt(dc, 0, 0, GetWidth(), GetHeight(), cache->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
                else {
                    const int band = SP->MenuLines() * SP->MenuHeight();
                    int y = SP->OffsetY() - band - SP->Form->GetBorderWidth() - 1;
                    HWND form = SP->Form->GetHandle();
                    if (IsZoomed(form) && (GetWindowLongW(form, GWL_STYLE) & WS_CAPTION))
                        y += 4;
                    BitBlt(dc, 0, 0, GetWidth(), GetHeight(), cache->GetCanvas()->GetHandle(),
                           SP->OffsetX() - SP->Form->GetBorderWidth(), y, SRCCOPY);
                }
            }
        } catch (...) {
        }
        EndPaint(GetHandle(), &ps);
        Message.Result = 0;
        return;
    }
    case WM_ERASEBKGND:
    case WM_NCPAINT:
        Message.Result = 1;
        return;
    default:
        TacGlowForm::WndProc(Message);
    }
}
