/*
 * Paints a skin mask into a 32-bit bitmap, shows it in a layered window around a control, and
 * keeps the result in a list whose indexes serve as ids. ShowGlowEffect and ShowGlowEffectByMask
 * pick the mask and pass a new TacGlowEffect to AddGlow, which stores it and calls Show.
 * HideGlowEffect either starts a fade on the control's timer or empties the slot, and
 * ClearGlowList empties the whole list. Other units come in through the procedure pointers that
 * acGlow_Initialize sets and acGlow_Finalize clears.
 */
#include "acGlow.h"
#include "Forms.h"
#include "ScopeExit.h"
#include "acHandlerHooks.h"
#include "acThdTimer.h"
#include "acntUtils.h"
#include "sCommonData.h"
#include "sGraphUtils.h"
#include "sMessages.h"
#include "sSkinImage.h"
#include "sSkinManager.h"
#include "sVclUtils.h"
#include "sWindowHelpers.h"

namespace {

// Slots are emptied and not erased one by one: erasing slot 1 of 3 would leave the holder of id 2
// pointing past the end.
TacGlowEffects glows;
// Set while a glow window is being freed: its messages may reach code that
// would walk the list.
bool freeingGlow = false;

bool ValidGlow(Integer ID)
{
    // The sign is tested before the cast, because -1 as a size_t would be a huge index. The last
    // test rejects the slot of a glow already hidden.
    return ID >= 0 && static_cast<std::size_t>(ID) < glows.size() && glows[ID];
}

// True while the manager is being destroyed or the application is ending. FreeGlowWindow then
// destroys the window at once, since a posted release may find no message loop left to carry it
// out.
bool ManagerGoing(TsSkinManager* Manager)
{
    return (Manager && Manager->ComponentState().Contains(csDestroying)) || (Application && Application->Terminated());
}

// The window back to its own method, then destroyed now or after its pending
// messages.
void FreeGlowWindow(TacGlowEffect& Glow)
{
    if (!Glow.Wnd)
        return;
    freeingGlow = true;
    const TScopeExit done([] { freeingGlow = false; });
    // NewWndProc is bound to the glow object, and a released window can outlive it. The old method
    // therefore goes back before the window is let go.
    if (Glow.OldWndProc)
        Glow.Wnd->WindowProc = Glow.OldWndProc;
    if (ManagerGoing(Glow.SkinManager))
        Glow.Wnd.reset();
    else
        Glow.Wnd.release()->Release();
}

void ClearGlowList(bool DestroyWnd)
{
    // A message sent by a dying window can lead back here. Going on would reset slots that the
    // outer call is still working on.
    if (freeingGlow)
        return;
    for (TOwned<TacGlowEffect>& glow : glows) {
        if (!glow)
            continue;
        if (DestroyWnd && glow->Wnd) {
            freeingGlow = true;
            // The inner block lowers the flag before glow.reset() below. The destructor then finds
            // Wnd already empty and has no window left to free.
            const TScopeExit done([] { freeingGlow = false; });
            if (glow->OldWndProc)
                glow->Wnd->WindowProc = glow->OldWndProc;
            glow->Wnd.reset();
        }
        // The control's data forgets its id before the list goes, or it would later address a slot
        // that is gone or belongs to another glow.
        if (glow->SkinData)
            glow->SkinData->GlowID = -1;
        glow.reset();
    }
    glows.clear();
}

Integer AddGlow(TOwned<TacGlowEffect> Glow, const TRect& R, Integer Margin, Byte Alpha, HWND WndHandle)
{
    // The raw pointer is taken before the move, which leaves Glow empty. Margin must be set before
    // Show, which computes the window's size from it.
    TacGlowEffect* glow = Glow.get();
    glows.push_back(std::move(Glow));
    glow->Margin = Margin;
    glow->Show(R, R, Alpha, WndHandle);
    return static_cast<Integer>(glows.size() - 1);
}

} // namespace

const TacGlowEffects& GlowEffects()
{
    return glows;
}

// ---------------------------------------------------------------------------
TacGlowEffect::TacGlowEffect(TsSkinManager* AManager, TsCommonData* ASkinData)
    : SkinManager(AManager), SkinData(ASkinData)
{
}

TacGlowEffect::~TacGlowEffect()
{
    Destroyed = true;
    FreeGlowWindow(*this);
}

void TacGlowEffect::Show(const TRect& R, const TRect& RealRect, Byte Alpha, HWND WndHandle)
{
    (void)R;
    if (Wnd)
        return;
    Wnd.reset(New<TacGlowForm>(nullptr));
    Wnd->ControlStyle.Exclude(csCaptureMouse);
    OldWndProc = Wnd->WindowProc;
    // The lambda holds a bare pointer to this glow, so the glow must stay at its address and undo
    // the hook before it dies.
    Wnd->WindowProc = [this](TMessage& Message) { NewWndProc(Message); };

    int wl = 0, wt = 0, wr = 0, wb = 0;
    if (SkinManager && MaskIndex >= 0 && static_cast<std::size_t>(MaskIndex) < SkinManager->ma.size()) {
        const TsMaskData& mask = SkinManager->ma[MaskIndex];
        wl = mask.WL, wt = mask.WT, wr = mask.WR, wb = mask.WB;
    }
    // The window grows by the mask's borders and shrinks by Margin on both sides. With RealRect
    // from 100 to 200 across, WL and WR of 8 and a Margin of 2, the width is 100 + 16 - 4 = 112
    // and the left edge is 100 + 2 - 8 = 94, so the glow sticks out 6 pixels on either side.
    const int width = RealRect.Width() + wl + wr - 2 * Margin;
    const int height = RealRect.Height() + wt + wb - 2 * Margin;
    const TPoint position(RealRect.left + Margin - wl, RealRect.top + Margin - wt);
    CreateAlphaBmp(width, height);
    Wnd->SetBounds(position.x, position.y, width, height);

    HWND after = HWND_TOPMOST;
    // A glow for an ordinary window must not float over other programs' windows. Inserting it
    // after the window above WndHandle puts it directly over WndHandle. A topmost WndHandle keeps
    // HWND_TOPMOST.
    if (WndHandle && !(GetWindowLongW(WndHandle, GWL_EXSTYLE) & WS_EX_TOPMOST) && SkinData && SkinData->FOwnerObject) {
        HWND above = GetWindow(WndHandle, GW_HWNDPREV);
        // Nothing above the form: the glow goes right above it, not hidden below it.
        after = above ? above : HWND_TOP;
    }
    HWND wnd = Wnd->GetHandle();
    if (!wnd)
        return;
    // UpdateLayeredWindow works only on a window that already has WS_EX_LAYERED, so the style is
    // set before the picture is handed over.
    SetWindowLongW(wnd, GWL_EXSTYLE, GetWindowLongW(wnd, GWL_EXSTYLE) | WS_EX_LAYERED | WS_EX_TRANSPARENT);
    SetWindowPos(wnd, nullptr, position.x, position.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOOWNERZORDER);
    if (auto update = LayoutBindings().UpdateLayeredWindow) {
        const TWindowDC screen(nullptr);
        BLENDFUNCTION blend;
        InitBlendFunction(blend, Alpha);
        SIZE size{AlphaBmp->GetWidth(), AlphaBmp->GetHeight()};
        POINT source{0, 0};
        update(wnd, screen.Get(), nullptr, &size, AlphaBmp->GetCanvas()->GetHandle(), &source, 0, &blend, ULW_ALPHA);
    }
    SetWindowPos(wnd, after, position.x, position.y, 0, 0, 0x659);
}

void TacGlowEffect::CreateAlphaBmp(int Width, int Height)
{
    AlphaBmp.reset(MakeBitmap32(std::max(Width, 0), std::max(Height, 0)));
    // BLACKNESS zeroes the alpha bytes too, so whatever the mask leaves unpainted stays fully
    // transparent.
    PatBlt(AlphaBmp->GetCanvas()->GetHandle(), 0, 0, AlphaBmp->GetWidth(), AlphaBmp->GetHeight(), BLACKNESS);
    if (SkinManager && MaskIndex >= 0 && static_cast<std::size_t>(MaskIndex) < SkinManager->ma.size())
        PaintSkinImage(AlphaBmp.get(), TRect(0, 0, AlphaBmp->GetWidth(), AlphaBmp->GetHeight()), TCacheInfo{},
                       SkinManager->ma[MaskIndex], 0, false);
    if (!SkinData)
        return;
    // The glow wears the control's own colour adjustments; a dialog button
    // answers the tone of its modal colouring.
    TColor tone = clNone;
    const LRESULT answered =
        SkinData->FOwnerControl ? SendControlRequest(SkinData->FOwnerControl, SKC_QUERY_GLOW_COLOR, &tone) : 0;
    // Only the pixels: the corners belong to the control's cache, which the
    // glow must not touch.
    ApplyColorTone(AlphaBmp.get(), SkinData, answered ? tone : clNone);
}

void TacGlowEffect::NewWndProc(TMessage& Message)
{
    // Together with WS_EX_TRANSPARENT this keeps the pointer on the control beneath, which would
    // otherwise lose its hover state to its own glow.
    if (Message.Msg == WM_NCHITTEST) {
        Message.Result = HTTRANSPARENT;
        return;
    }
    if (OldWndProc)
        OldWndProc(Message);
}

// ---------------------------------------------------------------------------
Integer ShowGlowEffect(const TRect& R, const String& SkinSection, const String& Name, Integer Margin, Byte Alpha,
                       HWND WndHandle, TsCommonData* SkinData)
{
    if (!LayeredWindowsAvailable() || !SkinData || GetCapture())
        return -1;
    TsSkinManager* manager = SkinData->GetSkinManager();
    if (!manager)
        return -1;
    TOwned<TacGlowEffect> glow(New<TacGlowEffect>(manager, SkinData));
    const String imageName = Name + L"0";
    // An empty section means the control's own SkinIndex. A Name of "Glow" looks up the image
    // "Glow0".
    glow->MaskIndex = !SkinSection.empty() ? manager->GetMaskIndex(SkinSection, imageName)
                                            : manager->GetMaskIndex(SkinData->SkinIndex, imageName);
    // Nothing has been listed or shown yet, so leaving here just frees the new object.
    if (glow->MaskIndex < 0)
        return -1;
    return AddGlow(std::move(glow), R, Margin, Alpha, WndHandle);
}

Integer ShowGlowEffectByMask(const TRect& R, const std::vector<Integer>& MaskIndexes, Integer Margin, Byte Alpha,
                             HWND WndHandle, TsCommonData* SkinData)
{
    if (MaskIndexes.empty() || MaskIndexes[0] < 0)
        return -1;
    if (!LayeredWindowsAvailable() || !SkinData || GetCapture())
        return -1;
    TsSkinManager* manager = SkinData->GetSkinManager();
    if (!manager)
        return -1;
    TOwned<TacGlowEffect> glow(New<TacGlowEffect>(manager, SkinData));
    // Only the first index is used; further entries of MaskIndexes have no effect.
    glow->MaskIndex = MaskIndexes[0];
    return AddGlow(std::move(glow), R, Margin, Alpha, WndHandle);
}

// With animation permitted this only starts the fade and returns with the slot and ID intact.
// Otherwise the glow is freed at once and the caller's ID becomes -1, so a second call does
// nothing.
void HideGlowEffect(Integer& ID, bool Animate)
{
    if (!ValidGlow(ID))
        return;
    TacGlowEffect& glow = *glows[ID];
    // Fetched now because the reference glow is dead once the slot is reset, while StopAnimation
    // is still to be called on the data.
    TsCommonData* data = glow.SkinData;
    if (Animate && data && glow.SkinManager && glow.SkinManager->Effects()->AllowAnimation &&
        !(Application && Application->Terminated()) && (!data->AnimTimer || data->AnimTimer->ThreadType == 1)) {
        TComponent* owner = data->FOwnerControl;
        const Integer steps = PrepareAnimTimer(data->AnimTimer, owner, 1);
        TacThreadedTimer* timer = data->AnimTimer;
        if (timer->State != 0) {
            timer->InitData(data, steps, GlowFadeStep, 0, false);
            // Runs the first step at once instead of waiting for the timer's first tick.
            timer->TimeHandler();
        }
        return;
    }
    glows[ID].reset();
    ID = -1;
    if (data)
        data->StopAnimation();
}

void SetGlowAlpha(Integer ID, Byte Alpha)
{
    if (!ValidGlow(ID))
        return;
    // The picture kept in AlphaBmp is shown again with another overall alpha, so a fade step does
    // not repaint the skin. HandleAllocated keeps this from creating a window just to fade it.
    TacGlowEffect& glow = *glows[ID];
    if (glow.Wnd && glow.Wnd->HandleAllocated())
        PaintLayeredWindow(glow.Wnd->GetHandle(), glow.AlphaBmp.get(), Alpha, nullptr);
}

namespace {

// The hover glow of the common message handling fades in on the control's timer.
void StartGlowFade(TsCommonData* SkinData)
{
    AnimateStateChange(SkinData, 1, GlowFadeStep, true, false, false);
}

// The window handlers' state changes cross-fade the control's images.
void HandlerStateChange(TsCommonData* SkinData, Integer NewState, bool AllowAnimation, bool Fast, bool ShowGlow)
{
    AnimateStateChange(SkinData, NewState, CrossFadeStep, AllowAnimation, Fast, ShowGlow);
}

} // namespace

void acGlow_Initialize()
{
    ClearGlowEffectsProc = ClearGlowList;
    HideGlowEffectProc = HideGlowEffect;
    ShowGlowEffectProc = ShowGlowEffect;
    StartGlowFadeProc = StartGlowFade;
    AnimateStateChangeProc = HandlerStateChange;
}

void acGlow_Finalize()
{
    // The list is emptied while the pointers are still set, and only then is the way in closed.
    ClearGlowList(false);
    ClearGlowEffectsProc = nullptr;
    HideGlowEffectProc = nullptr;
    ShowGlowEffectProc = nullptr;
    StartGlowFadeProc = nullptr;
    AnimateStateChangeProc = nullptr;
}
