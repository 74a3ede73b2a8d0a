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
#include "UniqueHandle.h"
#include "acntUtils.h"
#include "PlatformProbe.h"
#include "ScopeExit.h"
#include "sAlphaGraph.h"
#include "sBorderWindow.h"
#include "sConst.h"
#include "sGraphUtils.h"
#include "sGraphUtilsRows.h"
#include "sMessages.h"
#include "sFormAnimations.h"
#include "sSkinManager.h"
#include "sSkinProviderFrame.h"
#include "sVclUtils.h"
#include "sWindowHelpers.h"
#include "sSkinImage.h"
#include "sTitleButtons.h"
#include <algorithm>
#include <cmath>
#include <commctrl.h>

namespace {

// Separate bits of one state word, set and cleared by mask, so they can overlap: clearing
// kMinimizeBit in 0x500 leaves kRestoreBit, 0x400. TacMinTimer::TimeHandler takes its direction
// from the last two.
constexpr Cardinal kMoveBit = 0x80, kMinimizeBit = 0x100, kRestoreBit = 0x400;

// Asking a VCL form for its handle creates the window when there is none, so the allocation is
// tested first. Null means the form has no window yet, and the starters below refuse to animate
// then.
HWND HandleOf(TCustomForm* Form)
{
    return Form && Form->HandleAllocated() ? Form->GetHandle() : nullptr;
}

// Null when the provider, its common data or the manager is absent. The starters take that as a
// refusal, while TacMinTimer falls back to a duration of 120.
TsSkinManager* ManagerOf(TsSkinProvider* Provider)
{
    return Provider && Provider->FCommonData ? Provider->FCommonData->GetSkinManager() : nullptr;
}

void SetLayeredAlpha(HWND Wnd, Byte Alpha)
{
    // The layered style has to be on the window before SetLayeredWindowAttributes, which fails on
    // a window without it. The style is written only when missing, so that fade ticks do not
    // rewrite it each time.
    const LONG exStyle = GetWindowLongW(Wnd, GWL_EXSTYLE);
    if (!(exStyle & WS_EX_LAYERED))
        SetWindowLongW(Wnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    SetLayeredWindowAttributes(Wnd, 0, Alpha, LWA_ALPHA);
}

void RemoveLayered(HWND Wnd)
{
    // Taking the style away also drops the alpha, so a form that was hidden at alpha 0 becomes
    // opaque again.
    const LONG exStyle = GetWindowLongW(Wnd, GWL_EXSTYLE);
    if (exStyle & WS_EX_LAYERED)
        SetWindowLongW(Wnd, GWL_EXSTYLE, exStyle & ~WS_EX_LAYERED);
}

// The skinned region of the form given to W; deleted unless W takes it.
void GiveRegion(HWND W, HRGN Region)
{
    // A null region leaves the window's present region alone; it does not clear it.
    if (Region)
        SetWindowRegion(W, TRegionHandle(Region), false);
}

bool IsMainForm(TCustomForm* Form)
{
    return Application && Application->GetMainForm() == Form;
}

// A drag with a border window shows the border form's image (its owner's
// cache: shadow, borders, title) in that window at the drag's alpha.
bool ShowMovingBorderImage(TacBorderForm* Border, Byte Alpha)
{
    // False tells TacMoveTimer::TimeHandler that there is no border window to fade, so it fades
    // the form itself instead.
    if (!Border || !Border->AForm || !Border->AForm->HandleAllocated())
        return false;
    const auto* border = dynamic_cast<TacProviderBorderForm*>(Border);
    // A border of another class, or one without data, yields a null image. The result is still
    // true, so the form behind the border is not faded in its place.
    TBitmap* image = border && border->SkinData ? border->SkinData->FCacheBmp : nullptr;
    PaintLayeredWindow(Border->AForm->GetHandle(), image, Alpha, nullptr);
    return true;
}

Byte MovingAlpha(const TacMoveTimer& Timer)
{
    // The blend value is a fractional number. It is clamped before the narrowing so that it cannot
    // wrap round in a Byte, then rounded: 200.6 gives 201.
    return static_cast<Byte>(std::lround(std::clamp(Timer.CurrentBlendValue, 0.0, 255.0)));
}

// Lays a snapshot over the form, clipped to its skinned region unless maximised.
TacGlowForm* SnapshotOver(TsSkinProvider* Provider, HWND Wnd)
{
    // The caller owns the snapshot and must be ready for null, or for one without a window.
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

// Each tick shows the current value first and steps it afterwards, so the first tick shows the
// starting alpha. From 255 to 155 with a step of 10 the target is reached after ten steps; later
// ticks go on showing it until the timer is stopped or freed.
void TacMoveTimer::TimeHandler()
{
    const Byte alpha = MovingAlpha(*this);
    // The border window has precedence. Only when there is none does the form become layered, and
    // it is then told its new alpha so that it can follow.
    if (!ShowMovingBorderImage(BorderForm, alpha) && FormHandle && IsWindow(FormHandle)) {
        SetLayeredAlpha(FormHandle, alpha);
        SendWndCommand(FormHandle, SKC_FORM_ALPHA_CHANGED, alpha);
    }
    // Forms glued to this one fade along with it. They get the alpha as a message and apply it
    // themselves; couples of other masters and slaves without a window are passed over.
    if (auto* provider = dynamic_cast<TsSkinProvider*>(FOwner); provider && provider->Form)
        for (const TacFormsCouple& couple : FormsCouples)
            if (couple.Master == provider->Form && couple.Slave && couple.Slave->HandleAllocated())
                SendWndCommand(couple.Slave->GetHandle(), SKC_SET_FORM_ALPHA, alpha);
    // The last step is cut at BlendValue, so the fade does not overshoot. A form whose own alpha
    // starts below the target, such as 100 with a target of 200, keeps its alpha and is not
    // brightened.
    if (CurrentBlendValue > BlendValue)
        CurrentBlendValue = std::max<double>(BlendValue, CurrentBlendValue - BlendStep);
}

// ---------------------------------------------------------------------------
namespace {

HWND DefaultTaskbarWindow()
{
    return FindTaskbarWindow();
}

// The window the application keeps on the task bar: its main form when
// that form has the button, else the application's window.
HWND ApplicationTaskbarWindow()
{
    if (!Application)
        return nullptr;
    if (MainFormOnTaskBar())
        return Application->GetMainForm()->GetHandle();
    return Application->GetHandle();
}

// The task bar shows a form that is not the main form by itself, the main
// form by itself too when it is on the task bar, else by the application's
// window.
HWND TaskbarWindowOf(TsSkinProvider* Provider)
{
    if (Application && Provider->Form == Application->GetMainForm() && !MainFormOnTaskBar())
        return Application->GetHandle();
    return HandleOf(Provider->Form);
}

// Set is applied before Clear, so a bit given in both ends up cleared. Both changes go through
// SetFormState in one call, which means no state with only half of the change is stored.
void SetStateBits(TsSkinProvider* Provider, Cardinal Set, Cardinal Clear)
{
    if (Provider)
        Provider->SetFormState((Provider->GetFormState() | Set) & ~Clear);
}

} // namespace

// The finder can be replaced and may be null: GetRectTo and ShowFrame test it before the call and
// treat null as no task bar.
TFindTaskbar FindTaskbarProc = DefaultTaskbarWindow;

// Goes down the shell's window tree to the toolbar with the task buttons, then looks for the
// button whose data begins with Target's handle. The toolbar belongs to another process, so its
// answers are written to memory allocated there and copied back. An empty rectangle stands for
// every failure, and GetRectTo then aims at the edge of the task bar instead.
TRect TaskbarButtonRect(HWND Tray, HWND Target)
{
    if (!Tray || !Target)
        return TRect();
    // Each search depends on the one before it: FindWindowExW with a null parent would search the
    // desktop's children and could find an unrelated window of the same class.
    HWND rebar = FindWindowExW(Tray, nullptr, L"ReBarWindow32", nullptr);
    HWND tasks = rebar ? FindWindowExW(rebar, nullptr, L"MSTaskSwWClass", nullptr) : nullptr;
    HWND toolbar = tasks ? FindWindowExW(tasks, nullptr, L"ToolbarWindow32", nullptr) : nullptr;
    if (!toolbar)
        return TRect();
    const int count = static_cast<int>(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
    if (count <= 0)
        return TRect();
    DWORD pid = 0;
    GetWindowThreadProcessId(toolbar, &pid);
    // Only what the search uses: memory for the toolbar to write into, and reading it back.
    const TKernelHandle process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_QUERY_INFORMATION,
                                            FALSE, pid));
    if (!process)
        return TRect();
    // Frees the remote block on each way out of the function. It is declared after the process
    // handle and is therefore destroyed before it, while the handle that VirtualFreeEx needs is
    // still open. MEM_RELEASE requires a size of 0.
    struct TRemoteMemory {
        HANDLE Process;
        void* Address;
        ~TRemoteMemory()
        {
            if (Address)
                VirtualFreeEx(Process, Address, 0, MEM_RELEASE);
        }
    } remote{process.Get(), VirtualAllocEx(process.Get(), nullptr, 4096, MEM_COMMIT, PAGE_READWRITE)};
    if (!remote.Address)
        return TRect();
    // Window handles carry 32 significant bits in 64-bit programs too, so comparing the low DWORD
    // is enough.
    const DWORD target = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(Target));
    for (int i = 0; i < count; ++i) {
        // The record of this build's width: the shell's toolbar is of the same.
        TBBUTTON button{};
        SIZE_T read = 0;
        // A button that cannot be read in full is skipped and the search goes on. The byte count
        // is checked as well, because a partial record would leave the remaining fields zero.
        if (!SendMessageW(toolbar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(remote.Address)) ||
            !ReadProcessMemory(process.Get(), remote.Address, &button, sizeof(button), &read) ||
            read != sizeof(button))
            continue;
        // dwData is used below as an address in the other process, so a button without it cannot
        // be matched and is passed over, as are hidden ones and those whose style hits the mask.
        if ((button.fsStyle & 0x0D) || (button.fsState & TBSTATE_HIDDEN) || !button.dwData)
            continue;
        DWORD owner = 0;
        // The first 32 bits behind dwData are compared with the wanted handle. Any difference or
        // failed read moves on to the next button.
        if (!ReadProcessMemory(process.Get(), reinterpret_cast<LPCVOID>(button.dwData), &owner, sizeof(owner), &read) ||
            read != sizeof(owner) || owner != target)
            continue;
        // The button is found at this point, so a failure ends the search; no later button could
        // match better.
        RECT item{};
        if (!SendMessageW(toolbar, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(remote.Address)) ||
            !ReadProcessMemory(process.Get(), remote.Address, &item, sizeof(item), &read) || read != sizeof(item))
            return TRect();
        RECT bar{};
        GetWindowRect(toolbar, &bar);
        // The item rectangle counts from the toolbar, so the toolbar's screen position is added:
        // an item at 60 in a bar at 100 lies at 160.
        return TRect(item.left + bar.left, item.top + bar.top, item.right + bar.left, item.bottom + bar.top);
    }
    return TRect();
}

TacMinTimer::TacMinTimer(TsSkinProvider* AOwner) : TacThreadedTimer(OwnedTag{}, nullptr, true)
{
    // The owner is stored before InitData runs, because InitData reads the form, the border and
    // the manager's settings through it. SavedImage is only an empty placeholder here; the
    // starters replace it with the form's picture.
    FOwner = AOwner;
    sp = AOwner;
    InitData();
    if (!SavedImage)
        SavedImage = MakeBitmap32(0, 0);
}

TacMinTimer::~TacMinTimer()
{
    // AnimForm is either a snapshot this timer made or the border's own window. Only the snapshot
    // may be freed here; the other belongs to the border object, and freeing it would leave that
    // object with a dangling pointer.
    if (AlphaFormWasCreated)
        FreeAndNil(AnimForm);
    FreeAndNil(SavedImage);
    FreeAndNil(AlphaBmp);
}

// The alpha at which a minimise starts and a restore ends. With more than one 12 ms step it is a
// quarter of the form's alpha, 255 giving 63 and 200 giving 50; for a single step, or from Windows
// version 6 on without composition, it is the full alpha.
Byte TacMinTimer::AlphaFrom()
{
    TCustomForm* form = sp ? sp->Form : nullptr;
    const int base = form && form->GetAlphaBlend() ? form->GetAlphaBlendValue() : 255;
    if (WinVersion >= 6 && !IsAeroEnabled())
        return static_cast<Byte>(base);
    TsSkinManager* manager = ManagerOf(sp);
    const int time = manager ? manager->AnimEffects()->Minimizing->Time : 120;
    return static_cast<Byte>(time > 12 ? base / 4 : base);
}

// Puts the timer at the start of a minimise: step count, start and end rectangles, alpha step,
// frame bitmap and the window to draw in. It runs from the constructor and again when
// PlayMinimizeAnimation reuses the timer, so it keeps a form handle and a snapshot that are
// already there.
void TacMinTimer::InitData()
{
    SetInterval(12);
    BorderForm = sp ? sp->BorderForm : nullptr;
    TsSkinManager* manager = ManagerOf(sp);
    // One step for each 12 ms tick: 120 gives 10. The lower limit of 1 keeps the divisions that
    // use it valid for very short times.
    StepCount = std::max(1, (manager ? manager->AnimEffects()->Minimizing->Time : 120) / 12);
    // Kept apart from CurrentAlpha, which changes with the steps: FinishRestore paints its last
    // picture with this value.
    AlphaOrigin = AlphaFrom();
    if (!FormHandle && sp)
        FormHandle = HandleOf(sp->Form);
    CurrentAlpha = AlphaFrom();
    // The start rectangle is measured again unless the timer is minimised and has no alpha to
    // start from; in that case the current frame simply rests at the target.
    if (CurrentAlpha > 0 || !Minimized) {
        RECT r{};
        if (BorderForm && BorderForm->AForm && BorderForm->AForm->HandleAllocated())
            GetWindowRect(BorderForm->AForm->GetHandle(), &r);
        else if (FormHandle) {
            // A minimised window's own rectangle is its icon's: the normal one counts.
            WINDOWPLACEMENT placement{};
            placement.length = sizeof(placement);
            if (IsIconic(FormHandle) && GetWindowPlacement(FormHandle, &placement))
                r = placement.rcNormalPosition;
            else
                GetWindowRect(FormHandle, &r);
        }
        // With a border window this rectangle includes the shadow, and so does the cache that is
        // copied to SavedImage, so picture and rectangle fit each other.
        RectFrom = TRect(r.left, r.top, r.right, r.bottom);
        // The centres must be known before UpdateDstRect: GetRectTo places the target on the task
        // bar's edge by them, and the deltas are measured from them.
        XFrom = (RectFrom.left + RectFrom.right) / 2;
        YFrom = (RectFrom.top + RectFrom.bottom) / 2;
        UpdateDstRect();
        SetCurrentRect(RectFrom);
    } else
        SetCurrentRect(RectTo);
    AlphaTo = 0;
    // One step fewer than StepCount, so the alpha runs out just before the movement does: 63 over
    // 9 is 7 a tick, and the ninth tick reaches 0 and ends the minimise.
    BlendStep = (AlphaFrom() - AlphaTo) / static_cast<double>(std::max(1, StepCount - 1));
    // The frame bitmap keeps the form's full size for the whole animation. ShowFrame draws the
    // shrunken picture into its middle, so nothing is reallocated from tick to tick.
    if (!AlphaBmp)
        AlphaBmp = MakeBitmap32(RectFrom.Width(), RectFrom.Height());
    else
        AlphaBmp->SetSize(RectFrom.Width(), RectFrom.Height());
    // With a border the animation borrows the border's window. Without one it makes a hidden
    // snapshot window, and AlphaFormWasCreated records that this timer has to free it.
    if (BorderForm)
        AnimForm = BorderForm->AForm;
    else if (!AnimForm && FormHandle) {
        AnimForm = CreateSnapshotForm(FormHandle);
        AlphaFormWasCreated = AnimForm != nullptr;
        if (AnimForm && AnimForm->HandleAllocated()) {
            // A region would clip the moving frames to one fixed shape.
            SetWindowRgn(AnimForm->GetHandle(), nullptr, FALSE);
            ShowWindow(AnimForm->GetHandle(), SW_HIDE);
        }
    }
}

void TacMinTimer::RetargetToWorkArea()
{
    // Finds the target anew and puts the current frame on it, so that a restore that follows grows
    // out of the new place. The deltas are recomputed in the same call and stay in step with the
    // target.
    UpdateDstRect();
    SetCurrentRect(RectTo);
}

void TacMinTimer::SetCurrentRect(const TRect& R)
{
    CurLeft = R.left;
    CurTop = R.top;
    CurRight = R.right;
    CurBottom = R.bottom;
}

void TacMinTimer::UpdateDstRect()
{
    // DeltaX and DeltaY are the centre's travel per step, DeltaW and DeltaH what each side moves
    // inwards. For a form from 100 to 900 shrinking in 10 steps to a point at 100, DeltaX is -40
    // and DeltaW 40: the left edge stays and the right one moves by -80 a step.
    RectTo = GetRectTo();
    XTo = (RectTo.left + RectTo.right) / 2;
    YTo = (RectTo.top + RectTo.bottom) / 2;
    const int steps = std::max(1, StepCount);
    DeltaX = (XTo - XFrom) / static_cast<double>(steps);
    DeltaY = (YTo - YFrom) / static_cast<double>(steps);
    DeltaW = (RectFrom.Width() - RectTo.Width()) / (2.0 * steps);
    DeltaH = (RectFrom.Height() - RectTo.Height()) / (2.0 * steps);
    AlphaTo = 0;
}

// Where the minimise ends. Without composition the form's task button is tried first; otherwise,
// or when no button is found, the target is a point on the task bar's inner edge level with the
// form's centre, so the form slides straight towards the bar. Without a task bar it is the empty
// rectangle at 0, 0.
TRect TacMinTimer::GetRectTo()
{
    HWND tray = FindTaskbarProc ? FindTaskbarProc() : nullptr;
    if (!tray)
        return TRect(0, 0, 0, 0);
    TRect result;
    if (!IsAeroEnabled())
        result = TaskbarButtonRect(tray, ApplicationTaskbarWindow());
    if (result.Width() > 0)
        return result;
    RECT r{};
    GetWindowRect(tray, &r);
    // The side is worked out from the bar's rectangle: 1 is left, 2 top, 4 right and 8 bottom. A
    // bar at 0, 1040 to 1920, 1080 has a top other than 0 and a left within -4 to 0, so it is at
    // the bottom and the target becomes XFrom, 1040.
    if (r.top != 0)
        TBPosition = r.left >= -4 && r.left <= 0 ? 8 : 4;
    else if (r.left != 0)
        TBPosition = 4;
    else
        TBPosition = r.right - r.left > r.bottom - r.top ? 2 : 1;
    switch (TBPosition) {
    case 1: return TRect(r.right, YFrom, r.right, YFrom);
    case 4: return TRect(r.left, YFrom, r.left, YFrom);
    case 2: return TRect(XFrom, r.bottom, XFrom, r.bottom);
    default: return TRect(XFrom, r.top, XFrom, r.top);
    }
}

// One step in either direction. Minimized false shrinks the frame towards the task bar, true lets
// it grow back; the step that reaches the end alpha hands over to FinishMinimize or FinishRestore
// and draws no frame of its own. PlayMinimizeAnimation and StartRestoreAnimation also call it
// directly, without waiting for a tick.
void TacMinTimer::TimeHandler()
{
    // A call that arrives while a step is still running is dropped, so two steps do not change the
    // edges and the alpha at once.
    if (InHandler)
        return;
    InHandler = true;
    const TScopeExit handled([this] { InHandler = false; });
    // The state bits overrule the stored direction. A starter that swaps them in mid-flight turns
    // the animation round from the rectangle and alpha it has reached, without a jump.
    if (Minimized && sp && (sp->FFormState & kMinimizeBit))
        Minimized = false;
    else if (!Minimized && sp && (sp->FFormState & kRestoreBit))
        Minimized = true;
    // With no window left to draw in, the timer switches itself off; otherwise it would go on
    // ticking for nothing.
    if (!AnimForm || !AnimForm->HandleAllocated()) {
        SetEnabled(false);
        return;
    }
    if (TsSkinProvider::HasState(AnimForm, csDestroying))
        return;
    if (sp && sp->BorderForm)
        sp->BorderForm->ExBorderShowing = true;
    HWND anim = AnimForm->GetHandle();
    ++Ticks;
    if (!Minimized) {
        if (AlphaBmp)
            FillBitmap32Rect(AlphaBmp, TRect(0, 0, AlphaBmp->GetWidth(), AlphaBmp->GetHeight()), 0, 0);
        // Both edges follow the centre by DeltaX while DeltaW draws them together, so each tick
        // takes twice DeltaW off the width. The vertical edges work alike.
        CurLeft += DeltaX + DeltaW;
        CurRight += DeltaX - DeltaW;
        CurTop += DeltaY + DeltaH;
        CurBottom += DeltaY - DeltaH;
        CurrentAlpha = std::max(CurrentAlpha - BlendStep, 0.0);
        if (CurrentAlpha <= 0) {
            FinishMinimize();
            return;
        }
    } else {
        // The exact reverse of the shrinking step, so a restore runs back along the path of the
        // minimise.
        CurLeft -= DeltaX + DeltaW;
        CurRight -= DeltaX - DeltaW;
        CurTop -= DeltaY + DeltaH;
        CurBottom -= DeltaY - DeltaH;
        CurrentAlpha = std::min(CurrentAlpha + BlendStep, 255.0);
        // The growing frame stops at the reduced alpha of AlphaFrom, not at 255; FinishRestore
        // then paints the full-size picture and shows the real form.
        if (CurrentAlpha >= AlphaFrom()) {
            FinishRestore();
            return;
        }
        SetWindowRgn(anim, nullptr, FALSE);
    }
    ShowFrame(anim);
}

// Draws SavedImage at the current size into the middle of the frame bitmap, then places the
// layered window so that the bitmap's centre lies on the current centre. With edges at 300 and 500
// and a bitmap 800 wide, the picture starts at 300 inside a window placed at 0, which is 300 on
// the screen.
void TacMinTimer::ShowFrame(HWND Anim)
{
    if (!AlphaBmp || !SavedImage)
        return;
    const int w = std::max(0, static_cast<int>(std::lround(CurRight - CurLeft)));
    const int h = std::max(0, static_cast<int>(std::lround(CurBottom - CurTop)));
    // The picture gets smaller from frame to frame, so without clearing, the rim of the previous
    // larger one would stay around it.
    FillBitmap32Rect(AlphaBmp, TRect(0, 0, AlphaBmp->GetWidth(), AlphaBmp->GetHeight()), 0, 0);
    if (w > 0 && h > 0 && SavedImage->GetWidth() > 0) {
        HDC dc = AlphaBmp->GetCanvas()->GetHandle();
        // COLORONCOLOR drops or repeats rows instead of mixing them, so pixels of different alpha
        // are not blended together. The old mode is put back because the canvas keeps its device
        // context.
        const int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, (AlphaBmp->GetWidth() - w) / 2, (AlphaBmp->GetHeight() - h) / 2, w, h,
                   SavedImage->GetCanvas()->GetHandle(), 0, 0, SavedImage->GetWidth(), SavedImage->GetHeight(),
                   SRCCOPY);
        SetStretchBltMode(dc, oldMode);
        // GDI may batch its drawing; the flush completes it before the bitmap's pixels are used
        // for the layered window.
        GdiFlush();
    }
    const int cx = static_cast<int>(std::lround((CurLeft + CurRight) / 2));
    const int cy = static_cast<int>(std::lround((CurTop + CurBottom) / 2));
    const TPoint at(cx - AlphaBmp->GetWidth() / 2, cy - AlphaBmp->GetHeight() / 2);
    PaintLayeredWindow(Anim, AlphaBmp, static_cast<Byte>(std::clamp(CurrentAlpha, 0.0, 255.0)), &at);
    HWND tray = FindTaskbarProc ? FindTaskbarProc() : nullptr;
    // Inserted directly behind the task bar when there is one, so the frame slides under the bar
    // and not over it.
    SetWindowPos(Anim, tray ? tray : HWND_TOP, 0, 0, 0, 0, 0x65B);
}

// Ends a minimise: stops the timer, clears the state and takes the layered style off the form,
// which had been held at alpha 0 and would otherwise come back invisible. The timer itself stays
// in the provider with its picture, and Minimized makes its next step a restore.
void TacMinTimer::FinishMinimize()
{
    SetEnabled(false);
    HWND anim = AnimForm && AnimForm->HandleAllocated() ? AnimForm->GetHandle() : nullptr;
    if (sp) {
        sp->fAnimating = false;
        sp->SetHotHT(0, false);
        SetStateBits(sp, 0, kMinimizeBit);
    }
    if (FormHandle)
        RemoveLayered(FormHandle);
    if (BorderForm && sp && sp->BorderForm == BorderForm) {
        // The border window goes with the form; placing it makes a new one.
        FreeBorderWindow(BorderForm);
        // AnimForm pointed to the window that has just been freed. StartRestoreAnimation sets it
        // again to the border's new window.
        AnimForm = nullptr;
        if (IsMainForm(sp->Form) && FormHandle)
            SetActiveWindow(FormHandle);
        BorderForm->UpdateExBordersPos(true, 255);
    } else {
        // A snapshot window is only emptied and hidden, because the restore draws in it again.
        if (anim) {
            PaintLayeredWindow(anim, nullptr, 0, nullptr);
            ShowWindow(anim, SW_HIDE);
        }
        if (sp)
            sp->ProcessMessage(WM_NCPAINT, 0, 0);
    }
    Minimized = true;
}

// Swaps the animation for the real form without a gap: the full-size picture is painted first, the
// form is shown and made opaque beneath it, then redrawn, and only after that does the covering
// window go behind it or away. Changing this order would let the form be seen unpainted.
void TacMinTimer::FinishRestore()
{
    SetEnabled(false);
    TCustomForm* form = sp ? sp->Form : nullptr;
    HWND anim = AnimForm && AnimForm->HandleAllocated() ? AnimForm->GetHandle() : nullptr;
    const bool toBorder = BorderForm && sp && sp->BorderForm == BorderForm && AnimForm == BorderForm->AForm;
    if (anim && SavedImage && SavedImage->GetWidth() > 0) {
        // The start rectangle again, so the last picture lies exactly where the form is about to
        // appear.
        const TPoint at(RectFrom.left, RectFrom.top);
        Byte alpha = AlphaOrigin;
        if (!(WinVersion < 6 || IsAeroEnabled() || !BorderForm)) {
            if (toBorder)
                GiveRegion(anim, BorderForm->MakeRgn());
            alpha = form && form->GetAlphaBlend() ? form->GetAlphaBlendValue() : 255;
        }
        PaintLayeredWindow(anim, SavedImage, alpha, &at);
    }
    if (FormHandle) {
        const TSystemMinAnimationOff off;
        // A maximised form has to be shown as maximised, or it would come back at its normal size.
        ShowWindow(FormHandle, IsZoomed(FormHandle) ? SW_SHOWMAXIMIZED : SW_SHOWNOACTIVATE);
    }
    if (anim)
        SetWindowPos(anim, HWND_TOP, 0, 0, 0, 0, 0x65B);
    if (sp && (sp->FFormState & 0x100000) && FormHandle) {
        ShowWindow(FormHandle, SW_SHOWNOACTIVATE);
        Sleep(50);
    }
    // Ends the alpha 0 under which the form was kept during the animation: a blended form gets its
    // own alpha back, any other loses the layered style altogether.
    if (FormHandle) {
        if (form && form->GetAlphaBlend())
            SetLayeredAlpha(FormHandle, form->GetAlphaBlendValue());
        else
            RemoveLayered(FormHandle);
    }
    if (sp) {
        sp->fAnimating = false;
        SetStateBits(sp, 0, kRestoreBit);
        if (sp->BorderForm) {
            if (!sp->ExtBordersAllowed()) {
                // Nobody else holds the border object now: it goes with its window.
                TacBorderForm* border = sp->BorderForm;
                // The provider's pointer is cleared before the object is freed, so nothing can
                // reach a half-destroyed border through it. AnimForm may be the border's window
                // and is forgotten as well, and the local handle is taken anew because it may have
                // gone with it.
                sp->BorderForm = nullptr;
                if (AnimForm == border->AForm)
                    AnimForm = nullptr;
                anim = AnimForm && AnimForm->HandleAllocated() ? AnimForm->GetHandle() : nullptr;
                BorderForm = nullptr;
                FreeAndNil(border);
                if (!IsMainForm(form) && sp->FCommonData)
                    sp->FCommonData->BGChanged = true;
            } else
                sp->BorderForm->ExBorderShowing = false;
        }
        if (form && form->GetMenu() && !sp->BorderForm && IsAeroEnabled() && sp->FCommonData)
            sp->FCommonData->BGChanged = true;
    }
    if (FormHandle)
        RedrawWindow(FormHandle, nullptr, nullptr, 0x585);
    Minimized = false;
    // The covering window goes behind the form only now, after the redraw above, so what comes
    // into view is a painted form.
    if (anim && FormHandle)
        SetWindowPos(anim, FormHandle, 0, 0, 0, 0, 0x61B & ~SWP_SHOWWINDOW);
    // What becomes of the window depends on its owner: the border's window is handed back and
    // placed again, a snapshot made by this timer is freed, and anything else is merely forgotten.
    if (BorderForm && sp && sp->BorderForm == BorderForm && AnimForm == BorderForm->AForm) {
        BorderForm->UpdateExBordersPos(true, 255);
        AnimForm = nullptr;
    } else if (AlphaFormWasCreated) {
        FreeAndNil(AnimForm);
        AlphaFormWasCreated = false;
    } else
        AnimForm = nullptr;
    // A disabled form, such as one behind a modal dialog, must not take the activation from the
    // window that blocks it.
    if (form && FormHandle && IsWindowVisible(FormHandle) && IsWindowEnabled(FormHandle)) {
        SetActiveWindow(FormHandle);
        if (form->CanFocus())
            SetFocus(FormHandle);
    }
    if (sp && (sp->FFormState & 0x100000))
        sp->UpdateDisabledOverlay();
    // Last: the program's handler may free the form and with it this timer.
    if (Application)
        if (const TNotifyEvent restored = Application->OnRestore)
            restored(Application);
}

// ---------------------------------------------------------------------------
TacSBAnimation::~TacSBAnimation()
{
    // The button may already hold a newer timer, so its pointer is cleared only when it still
    // names this one. Without the clearing, StartCaptionBtnFade would go on to use a deleted
    // timer.
    if (PBtnData && PBtnData->cpTimer == this)
        PBtnData->cpTimer = nullptr;
}

namespace {

TsSkinManager* ManagerOfData(TsCommonData* SkinData)
{
    return SkinData ? SkinData->GetSkinManager() : nullptr;
}

// The glow image of a large title glyph, or -1.
Integer GlowImageOf(TsSkinManager* Manager, int GlyphType)
{
    // The type is checked against tgNormal before it indexes the glow table. Only the first
    // picture of a type is used; an empty list or an invalid index counts as no glow.
    if (!Manager || GlyphType < 0 || GlyphType > tgNormal)
        return -1;
    const std::vector<Integer>& glows = Manager->ConstData.TitleGlows[GlyphType];
    if (glows.empty() || glows[0] < 0 || !Manager->IsValidImgIndex(glows[0]))
        return -1;
    return glows[0];
}

} // namespace

// The margin by which a button's glow sticks out at the top and left. It is 0 unless glowing is
// allowed, the button is in state 1 and it is the minimise, maximise or close button.
// GetFormBounds and MakeImg read 0 as no glow, so a skin with a margin of 0 gets the plain glyph.
Integer TacSBAnimation::Offset()
{
    TsSkinManager* manager = ManagerOfData(SkinData);
    if (!manager || !PBtnData || !manager->Effects()->AllowGlowing || PBtnData->cpState != 1)
        return 0;
    const Cardinal code = PBtnData->cpHitCode;
    if (code != HTMINBUTTON && code != HTMAXBUTTON && code != HTCLOSE)
        return 0;
    const int type = PBtnData->cpGlyphType;
    return type >= 0 && type < GlowTitleGlyphCount ? manager->ConstData.GlowMargins[type] : 0;
}

HWND TacSBAnimation::OwnerWindow() const
{
    // A live border window is preferred to the form's own handle.
    return BorderForm && BorderForm->AForm && BorderForm->AForm->HandleAllocated() ? BorderForm->AForm->GetHandle()
                                                                                    : FormHandle;
}

TRect TacSBAnimation::GetFormBounds()
{
    // Starts from the plain button bounds and, for a glowing button, moves the corner out by the
    // margin and takes the size from the glow picture: a button at 100 with a margin of 10 and a
    // glow 60 wide gives 90 to 150.
    TRect bounds = TacFadeTimer::GetFormBounds();
    const Integer offset = PBtnData ? Offset() : 0;
    if (offset != 0) {
        TsSkinManager* manager = ManagerOfData(SkinData);
        const Integer glow = GlowImageOf(manager, PBtnData->cpGlyphType);
        if (glow >= 0) {
            const TsMaskData& md = manager->ma[glow];
            bounds.left -= offset;
            bounds.top -= offset;
            bounds.right = bounds.left + md.Width;
            bounds.bottom = bounds.top + md.Height;
        }
    }
    return bounds;
}

TPoint TacSBAnimation::FramePlace(const TRect& Bounds) const
{
    // A picture wider than the bounds is centred over them: 60 on 40 moves it 10 to the left. The
    // top is not shifted.
    TPoint at(Bounds.left, Bounds.top);
    if (ABmp && ABmp->GetWidth() > Bounds.Width())
        at.x -= (ABmp->GetWidth() - Bounds.Width()) / 2;
    return at;
}

// Builds the picture that the fade shows, in one of two ways: a glow is copied pixel by pixel,
// alpha included, and ends the method; otherwise the bitmap is cleared, the skin's title glyph for
// the button's state is drawn, and a user button's own glyph goes on top.
void TacSBAnimation::MakeImg()
{
    if (!PBtnData || !SkinData)
        return;
    // Fading out keeps the picture it faded in with.
    if (CurrentState == 0 && ABmp)
        return;
    TsSkinManager* manager = SkinData->GetSkinManager();
    // These bounds already have the glow's size when there is one, so the bitmap fits either kind
    // of picture.
    const TRect bounds = GetFormBounds();
    if (!ABmp)
        ABmp = MakeBitmap32(bounds.Width(), bounds.Height());
    else
        ABmp->SetSize(bounds.Width(), bounds.Height());
    const TRect all(0, 0, ABmp->GetWidth(), ABmp->GetHeight());
    const int type = PBtnData->cpGlyphType;
    const Integer glow = Offset() != 0 ? GlowImageOf(manager, type) : -1;
    if (glow >= 0) {
        // The glow picture as the skin has it.
        const TsMaskData& md = manager->ma[glow];
        // A picture without a bitmap of its own lies in the skin's master bitmap, at the
        // rectangle's top left corner; that corner is added to each source position below.
        TBitmap* source = md.Bmp ? md.Bmp : manager->MasterBitmap;
        // The pixels are reached directly, not through GDI, hence the flush before the loop. The
        // loop stays inside the smaller of the two sizes and skips source positions beyond the
        // bitmap, so a wrong skin rectangle cannot read past its end.
        const TPixelRows dst = PixelRows32(ABmp), src = PixelRows32(source);
        GdiFlush();
        if (dst && src)
            for (int y = 0; y < std::min<int>(ABmp->GetHeight(), md.Height); ++y)
                for (int x = 0; x < std::min<int>(ABmp->GetWidth(), md.Width); ++x)
                    if (md.R.top + y < source->GetHeight() && md.R.left + x < source->GetWidth())
                        dst.Row(y)[x] = src.Row(md.R.top + y)[md.R.left + x];
        return;
    }
    FillBitmap32Rect(ABmp, all, 0, 0);
    Integer image = -1;
    if (manager && type >= 0 && type < TitleGlyphCount) {
        image = manager->ConstData.TitleGlyphs[type];
        // A minimised form's minimise button shows the restore glyph.
        if (PBtnData->cpHitCode == HTMINBUTTON && FormHandle && IsIconic(FormHandle))
            image = manager->ConstData.TitleGlyphs[tgNormal];
    }
    const bool haveGlyph = manager && manager->IsValidImgIndex(image);
    if (haveGlyph)
        DrawSkinImageAt(ABmp, all, std::max<int>(0, PBtnData->cpState), 1, manager->ma[image], MakeCacheInfo(ABmp));
    if (!BorderForm && (!haveGlyph || manager->ma[image].MaskType == 0)) {
        // The key colour that came through untouched is shown opaque.
        GdiFlush();
        if (const TPixelRows rows = PixelRows32(ABmp))
            for (int y = 0; y < ABmp->GetHeight(); ++y)
                for (int x = 0; x < ABmp->GetWidth(); ++x)
                    if (rows.Row(y)[x] == 0x00FF00FF)
                        rows.Row(y)[x] = 0xFFFF00FF;
    }
    if (WinVersion >= 6 && !IsAeroEnabled())
        PremultiplyBitmap32(ABmp);
    // A user button's own glyph, centred, one pixel further while pressed.
    if (Provider && PBtnData->cpHitCode >= 1000)
        if (TsTitleButtons* buttons = TitleButtonsOf(Provider))
            if (TsTitleButton* user = buttons->Items(static_cast<int>(PBtnData->cpHitCode) - 1000);
                user && user->Glyph && !user->Glyph->GetEmpty()) {
                // Hit codes from 1000 on number the user buttons: 1002 stands for Items(2). A
                // dialog's frame passes no provider and therefore does not get here.
                TBitmap* glyph = user->Glyph;
                const int shift = PBtnData->cpState == 2 ? 1 : 0;
                // A glyph 16 wide in a bitmap 30 wide starts at 7, or at 8 while the button is
                // pressed.
                const int x = (ABmp->GetWidth() - glyph->GetWidth()) / 2 + shift;
                const int y = (ABmp->GetHeight() - glyph->GetHeight()) / 2 + shift;
                if (glyph->GetPixelFormat() == pf32bit)
                    BlendRectByAlpha(TRect(x, y, x + glyph->GetWidth(), y + glyph->GetHeight()),
                                     TRect(0, 0, glyph->GetWidth(), glyph->GetHeight()), ABmp, false, TCacheInfo(),
                                     glyph);
                else {
                    // A glyph without an alpha channel is drawn with the colour of its bottom left
                    // pixel as the transparent one. GDI does not supply a usable alpha for what it
                    // draws, so the alpha of the area is set afterwards.
                    HDC src = glyph->GetCanvas()->GetHandle();
                    TransparentBlt(ABmp->GetCanvas()->GetHandle(), x, y, glyph->GetWidth(), glyph->GetHeight(), src,
                                   0, 0, glyph->GetWidth(), glyph->GetHeight(),
                                   GetPixel(src, 0, glyph->GetHeight() - 1));
                    GdiFlush();
                    SetBitmap32Alpha(ABmp, TRect(x, y, x + glyph->GetWidth(), y + glyph->GetHeight()), 255, 0);
                }
            }
}

namespace {

// The fade of Button over the window Wnd (or its border window), whose
// state is SkinData; Provider is null for a dialog's frame.
void StartCaptionBtnFade(TsCaptionButton& Button, Integer Steps, TsSkinProvider* Provider, TacBorderForm* Border,
                         HWND Wnd, TsCommonData* SkinData, bool Up)
{
    TsSkinManager* manager = SkinData ? SkinData->GetSkinManager() : nullptr;
    const bool animate = manager && manager->Effects()->AllowAnimation;
    // A button that is still fading keeps its timer, which is turned round or extended. A second
    // timer would lay another window over the same button.
    if (auto* timer = dynamic_cast<TacSBAnimation*>(Button.cpTimer)) {
        if (Up)
            timer->CurrentState = Button.cpState;
        timer->MaxIterations = Steps;
        timer->Up = Up;
        timer->SetEnabled(true);
        // A pressed button must not go on showing the picture made for its earlier state, so the
        // old one is dropped and the window updated at full strength at once.
        if (Button.cpState == 2) {
            FreeAndNil(timer->ABmp);
            timer->UpdateForm(255);
        }
        timer->CurrentLevel = std::max<Integer>(1, animate ? Steps : 0);
        return;
    }
    // The timer has no owner; the button's cpTimer is the link to it, and the timer points back at
    // the button. The button must therefore stay at its address as long as the timer lives, since
    // the destructor writes through that pointer.
    auto* timer = New<TacSBAnimation>(nullptr);
    timer->Provider = Provider;
    timer->BorderForm = Border;
    timer->FormHandle = Wnd;
    timer->SkinData = SkinData;
    timer->PBtnData = &Button;
    // Without animation the count is 1, so the fade gets to its end in a single step and no
    // separate path is needed.
    timer->MaxIterations = std::max<Integer>(1, animate ? Steps : 0);
    timer->SetInterval(12);
    Button.cpTimer = timer;
    timer->CurrentState = 0;
    timer->StartAnimation(Button.cpState, true);
}

} // namespace

void StartCaptionBtnAnimation(TsCaptionButton& Button, Integer Steps, TsSkinProvider* Provider, bool Up)
{
    // Once the application is terminating no new fade windows are made. HandleOf may pass on null
    // here, for a form without a window.
    if ((Application && Application->Terminated()) || !Provider)
        return;
    StartCaptionBtnFade(Button, Steps, Provider, Provider->BorderForm, HandleOf(Provider->Form),
                        Provider->FCommonData, Up);
}

void StartCaptionBtnAnimation(TsCaptionButton& Button, Integer Steps, TacDialogWnd* Dialog, bool Up)
{
    // A dialog is known only by its window handle, which can outlive the window, so it is checked
    // with IsWindow.
    if ((Application && Application->Terminated()) || !Dialog || !IsWindow(Dialog->CtrlHandle))
        return;
    StartCaptionBtnFade(Button, Steps, nullptr, Dialog->BorderForm, Dialog->CtrlHandle, Dialog->SkinData, Up);
}

// ---------------------------------------------------------------------------
namespace {

// The library's own minimise animation, when the manager wants it.
bool PlayMinimizeAnimation(TsSkinProvider* Provider, HWND wnd)
{
    TsSkinManager* manager = ManagerOf(Provider);
    if (!manager)
        return false;
    // Three switches have to agree: the manager's minimise animation, its animations in general,
    // and the provider's own permission.
    if (!manager->AnimEffects()->Minimizing->Active || !manager->Effects()->AllowAnimation ||
        !Provider->FAllowAnimation)
        return false;
    Provider->KillAnimations();
    // A minimise that is already running counts as started and is left to its timer.
    if (Provider->FFormState & kMinimizeBit)
        return true;
    // A step that raises must not leave the form invisible or the bit set.
    bool done = false;
    const TScopeExit undo([&] {
        if (done)
            return;
        SetStateBits(Provider, 0, kMinimizeBit);
        Provider->fAnimating = false;
        RemoveLayered(wnd);
    });
    SetStateBits(Provider, kMinimizeBit, 0);
    Provider->fAnimating = true;
    // FormTimer holds one animation at a time, so a timer of another kind, such as one left from a
    // drag, is freed before the minimise takes the place.
    if (Provider->FormTimer && !dynamic_cast<TacMinTimer*>(Provider->FormTimer))
        FreeAndNil(Provider->FormTimer);
    auto* timer = dynamic_cast<TacMinTimer*>(Provider->FormTimer);
    if (!timer) {
        timer = New<TacMinTimer>(Provider);
        Provider->FormTimer = timer;
    } else if (!(Provider->FFormState & kRestoreBit)) {
        // A timer at rest is set back to the start. While a restore is running this is left out on
        // purpose: InitData would throw away the rectangle and alpha reached so far, and the form
        // would jump back to full size before shrinking.
        timer->Ticks = 0;
        timer->Minimized = false;
        timer->InitData();
    }
    // Cleared only after the test above has used it. From here kMinimizeBit alone decides the
    // direction of the next step.
    SetStateBits(Provider, 0, kRestoreBit);
    // An interrupted restore goes on from the alpha it reached.
    if (!(timer->AlphaFrom() > timer->CurrentAlpha)) {
        // A fresh timer has a CurrentAlpha equal to AlphaFrom and comes in here for a new picture.
        // A restore broken off halfway is below it and keeps the picture it has, because the form
        // is at alpha 0 then.
        if (TacBorderForm* border = Provider->BorderForm) {
            border->UpdateExBordersPos(false, 255);
            // The border window's image is the form's whole picture already.
            FreeAndNil(timer->SavedImage);
            // A copy, because the timer owns and frees SavedImage while the cache belongs to the
            // provider's common data and is rendered again later.
            if (TBitmap* cache = Provider->FCommonData->FCacheBmp) {
                timer->SavedImage = MakeBitmap32(0, 0);
                DuplicateBitmap(timer->SavedImage, cache);
            }
            border->ExBorderShowing = true;
            if (border->AForm && border->AForm->HandleAllocated()) {
                EnableBlurBehind(border->AForm->GetHandle(), false, nullptr);
                SetWindowPos(border->AForm->GetHandle(), HWND_TOPMOST, 0, 0, 0, 0, 0x61B & ~SWP_SHOWWINDOW);
                SetWindowRgn(border->AForm->GetHandle(), nullptr, FALSE);
            }
        } else {
            FreeAndNil(timer->SavedImage);
            timer->SavedImage = Provider->CreateFormBitmap(false);
        }
    }
    if (Provider->LayerForm && Provider->LayerForm->HandleAllocated() &&
        IsWindowVisible(Provider->LayerForm->GetHandle()))
        ShowWindow(Provider->LayerForm->GetHandle(), SW_HIDE);
    // The form turns invisible only after its picture has been taken. It stays a shown window all
    // the same; the animation window stands in for it.
    SetLayeredAlpha(wnd, 0);
    if (!IsAeroEnabled())
        Sleep(48);
    // The first step is taken at once, without waiting for a tick. It may also be the last:
    // FinishMinimize has then cleared the bit, and the test below keeps the timer from being
    // started again.
    timer->TimeHandler();
    if (timer->StepCount > 1 && Provider->FormTimer == timer && (Provider->FFormState & kMinimizeBit))
        timer->SetEnabled(true);
    // Set at the very end, so that leaving by an exception at any step before runs the undo above.
    done = true;
    return true;
}

} // namespace

bool StartMinimizeAnimation(TsSkinProvider* Provider)
{
    if (WinVersion >= 6 && !IsAeroEnabled())
        return false;
    HWND wnd = Provider ? HandleOf(Provider->Form) : nullptr;
    if (!wnd)
        return false;
    const bool started = PlayMinimizeAnimation(Provider, wnd);
    // Animated or not, the task bar shows the form's own picture while it
    // is down.
    SetIconicRepresentation(TaskbarWindowOf(Provider), true);
    return started;
}

// Prepares a restore without starting it: afterwards the provider holds a timer that
// StartRestoreAnimation can run. False means that the form has to come back without animation.
bool ArmRestoreAnimation(TsSkinProvider* Provider)
{
    TsSkinManager* manager = ManagerOf(Provider);
    HWND wnd = Provider ? HandleOf(Provider->Form) : nullptr;
    if (!manager || !wnd || !manager->AnimEffects()->Minimizing->Active || !manager->Effects()->AllowAnimation ||
        !Provider->FAllowAnimation || (WinVersion >= 6 && !IsAeroEnabled()))
        return false;
    // A timer left by an animated minimise already has the picture and the resting place, and is
    // used as it is.
    if (dynamic_cast<TacMinTimer*>(Provider->FormTimer))
        return true;
    FreeAndNil(Provider->FormTimer);
    // Minimised natively: the animation starts at the task bar, empty.
    auto* timer = New<TacMinTimer>(Provider);
    Provider->FormTimer = timer;
    FreeAndNil(timer->SavedImage);
    // The cache has to be marked as stale before PaintAll, so that the picture taken next shows
    // the form's present look.
    Provider->FCommonData->BGChanged = true;
    Provider->PaintAll();
    timer->SavedImage = Provider->CreateFormBitmap(false);
    if (!timer->SavedImage)
        timer->SavedImage = MakeBitmap32(0, 0);
    // The constructor has set everything up for a minimise. These lines move it to the other end
    // of the path: resting at the task bar, at alpha 0, growing next.
    timer->Minimized = true;
    timer->CurrentAlpha = 0;
    timer->CurLeft = timer->RectTo.left;
    timer->CurTop = timer->RectTo.top;
    timer->CurRight = timer->RectTo.right;
    timer->CurBottom = timer->RectTo.bottom;
    return true;
}

// Runs the timer that a minimise or ArmRestoreAnimation left behind. The result is true in every
// case, also when there was nothing to animate, so it does not tell whether an animation is
// running.
bool StartRestoreAnimation(TsSkinProvider* Provider)
{
    TsSkinManager* manager = ManagerOf(Provider);
    auto* timer = Provider ? dynamic_cast<TacMinTimer*>(Provider->FormTimer) : nullptr;
    HWND wnd = Provider ? HandleOf(Provider->Form) : nullptr;
    if (timer && manager && wnd && manager->AnimEffects()->Minimizing->Active &&
        manager->Effects()->AllowAnimation && Provider->FAllowAnimation && !(Provider->FFormState & kRestoreBit)) {
        // Both bits change in one call, which turns the timer's next step from shrinking to
        // growing.
        SetStateBits(Provider, kRestoreBit, kMinimizeBit);
        if (manager->Options.NativeBordersMaximized && Provider->MaxRestore && Provider->BorderForm)
            Provider->UpdateExtBorders(false);
        Provider->fAnimating = true;
        manager->ShowState = saRestore;
        if (TacBorderForm* border = Provider->BorderForm) {
            border->ExBorderShowing = true;
            // FinishMinimize freed the border's window, so a new one is usually needed. It is
            // painted at alpha 0 first and given to the timer, which lost its own pointer in the
            // same place.
            if (!border->AForm)
                border->CreateNewForm();
            if (border->AForm && border->AForm->HandleAllocated()) {
                PaintLayeredWindow(border->AForm->GetHandle(), timer->AlphaBmp, 0, nullptr);
                timer->AnimForm = border->AForm;
                timer->BorderForm = border;
                SetWindowPos(border->AForm->GetHandle(), HWND_TOPMOST, 0, 0, 0, 0, 0x61B & ~SWP_SHOWWINDOW);
            }
            SetLayeredAlpha(wnd, 0);
            timer->SetEnabled(true);
            Provider->FormActive = true;
            Provider->FCommonData->BGChanged = true;
            Provider->PaintAll();
        } else if (WinVersion < 6 || IsAeroEnabled()) {
            SetLayeredAlpha(wnd, 0);
            timer->SetEnabled(true);
        } else
            timer->TimeHandler();
        SetIconicRepresentation(TaskbarWindowOf(Provider), false);
    }
    if (Provider)
        Provider->SkipAnimation = false;
    return true;
}

// ---------------------------------------------------------------------------
void StartMoveAnimation(TsSkinProvider* Provider, bool RunMoveLoop)
{
    // With RunMoveLoop the whole drag happens inside this call: the fade timer runs while the move
    // loop blocks, and the scope exit below puts the form back. Without it the call only starts
    // the fade, and the caller has to end it with FinishFormAnimation.
    TsSkinManager* manager = ManagerOf(Provider);
    HWND wnd = Provider ? HandleOf(Provider->Form) : nullptr;
    if (!manager || !wnd || (Provider->FFormState & kMoveBit))
        return;
    // Glued forms are looked up even when blending is switched off.
    Provider->FindGluedForms();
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
            // The bit stays while the fade timer exists, because the drag goes on after this call.
            // Without a timer nobody would ever clear it.
            if (!Provider->FormTimer)
                Provider->FFormState &= ~kMoveBit;
        }
    });
    Provider->FFormState |= kMoveBit;
    SendWndCommand(wnd, SKC_MOVE_STARTED, 0);
    FreeAndNil(Provider->FormTimer);
    auto* timer = New<TacMoveTimer>(Provider);
    Provider->FormTimer = timer;
    // The fade starts at the form's own alpha, so a blended form does not flash up to 255 first.
    timer->CurrentBlendValue = form->GetAlphaBlend() ? form->GetAlphaBlendValue() : 255;
    timer->BorderForm = Provider->BorderForm;
    timer->FormHandle = wnd;
    // A target of 255 means no fade: the step becomes 0 and the timer only keeps the moving image
    // shown.
    timer->BlendValue = Provider->FAllowBlendOnMoving ? blend.BlendValue : 255;
    // The way from 255 to the target is spread over 12 ms ticks: a target of 175 in 240 ms is 80
    // over 20, or 4 a tick. Times below 13 make the whole jump in one step.
    timer->BlendStep = blend.Time < 13 ? 255.0 - timer->BlendValue
                                       : (255.0 - timer->BlendValue) / (blend.Time / 12.0);
    timer->SetInterval(12);
    if (Provider->BorderForm) {
        // The border window carries the drag, showing the form's image; the
        // form itself waits unseen right behind it.
        SendWndCommand(wnd, SKC_BORDERS_MOVE_STARTED, 0);
        Provider->BorderForm->UpdateExBordersPos(false, 255);
        if (form->GetAlphaBlend())
            SetLayeredAlpha(wnd, 0);
        Provider->BorderForm->ExBorderShowing = true;
        TacGlowForm* carrier = Provider->BorderForm->AForm;
        const HWND borderWnd = carrier && carrier->HandleAllocated() ? carrier->GetHandle() : nullptr;
        if (borderWnd)
            SetWindowPos(wnd, borderWnd, 0, 0, 0, 0, 0x61B);
        PaintLayeredWindow(wnd, nullptr, 0, nullptr);
        timer->SetEnabled(true);
        if (RunMoveLoop && carrier) {
            // Returns only when the user lets go, so the code below sees the final position. The
            // border is looked up again afterwards instead of relying on a pointer from before the
            // loop.
            carrier->Perform(WM_SYSCOMMAND, 0xF012, 0);
            if (auto* border = ProviderBorderForm(Provider)) {
                border->MovRgnChanged = false;
                // The move loop keeps a window's top on the screen; a top
                // the drag took above it is put back.
                if (border->LastTopLeft.y < 0 && !(border->LastTopLeft.x == -1 && border->LastTopLeft.y == -1) &&
                    WinVersion > 5 && borderWnd) {
                    RECT r{};
                    GetWindowRect(borderWnd, &r);
                    SetWindowPos(borderWnd, nullptr, border->LastTopLeft.x, border->LastTopLeft.y, r.right - r.left,
                                 r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
                }
            }
        }
        return;
    }
    if (!form->GetAlphaBlend()) {
        // The snapshot covers the form while it becomes layered and is redrawn, and is then hidden
        // but kept for FinishFormAnimation. A blended form is layered already and needs none.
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
    // Takes over the snapshot, so it is freed on each way out, the early return and the exceptions
    // included. Null is allowed.
    TOwned<TacGlowForm> snapshot(Snapshot);
    HWND wnd = Provider ? HandleOf(Provider->Form) : nullptr;
    if (!wnd) {
        if (Provider)
            Provider->FFormState &= ~kMoveBit;
        return;
    }
    TCustomForm* form = Provider->Form;
    // Three ways back: with a border window the form is moved to where that window was dragged; a
    // blended form gets its own alpha again; a plain form drops the layered style under cover of a
    // snapshot.
    try {
        if (TacBorderForm* border = Provider->BorderForm) {
            TacGlowForm* carrier = border->AForm;
            const HWND borderWnd = carrier && carrier->HandleAllocated() ? carrier->GetHandle() : nullptr;
            const Byte alpha = form->GetAlphaBlend() ? form->GetAlphaBlendValue() : 255;
            if (borderWnd) {
                // The drag moved the border window only: the form's whole
                // picture stays up there, at the form's own alpha, while the
                // form is put where it went. Placing the border afterwards
                // by the form's old place would take the drag back.
                PaintLayeredWindow(borderWnd, Provider->FCommonData->FCacheBmp, alpha, nullptr);
                RECT b{};
                GetWindowRect(borderWnd, &b);
                const TRect S = Provider->ShadowSize();
                const int frame = GetWndBorderWidth(wnd, border, false);
                // The border window is larger than the form by the shadow and by what the skin's
                // border has over the native one. With the window at 100, a shadow of 10, a skin
                // border of 8 and a native one of 4, the form goes to 114.
                const int x = b.left + S.left + border->SkinBorderWidth() - frame;
                const int y = b.top + (Provider->FSysExHeight ? frame + S.top + border->ExtraTitleHeight()
                                                              : border->OffsetY());
                SetWindowPos(wnd, nullptr, x, y, 0, 0, 0x61D);
            }
            // Cleared before the form is told to update its skin: while the bit is set its image
            // would not be rendered.
            Provider->FFormState &= ~kMoveBit;
            SendWndCommand(wnd, SKC_FORM_SKIN_UPDATED, 0);
            if (form->GetAlphaBlend()) {
                border->ExBorderShowing = false;
                border->UpdateExBordersPos(true, 255);
                SetLayeredAlpha(wnd, alpha);
            } else {
                // The form lies behind the border window, which still shows the full picture,
                // while it loses the layered style and is redrawn.
                if (borderWnd)
                    SetWindowPos(wnd, borderWnd, 0, 0, 0, 0, 0x61B);
                RemoveLayered(wnd);
            }
            Provider->FCommonData->BGChanged = true;
            RedrawWindow(wnd, nullptr, nullptr, 0x585);
            if (!IsMainForm(form))
                Sleep(20);
            // Once more right behind the border window, now that it is redrawn.
            SetWindowPos(wnd, borderWnd, 0, 0, 0, 0, 0x61B | (borderWnd ? 0 : SWP_NOZORDER));
            if (IsAeroEnabled() && form->GetMenu())
                Provider->ProcessMessage(WM_NCPAINT, 0, 0);
            border->ExBorderShowing = false;
            border->UpdateExBordersPos(true, 255);
            // Let go on the top edge of the screen: a form that can be
            // maximised is.
            POINT cursor{};
            GetCursorPos(&cursor);
            // Stays empty when no work area is found, and the test for it keeps the form from
            // being maximised by chance.
            TRect work;
            GetWorkAreaAt(TPoint(cursor.x, cursor.y), work);
            if (!work.IsEmpty() && cursor.y == work.top && form->GetBorderStyle() == bsSizeable &&
                form->GetBorderIcons().Contains(biMaximize))
                form->SetWindowState(wsMaximized);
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
            // The order matters here: the form stops being layered and is painted beneath the
            // snapshot, and only then is the snapshot freed to uncover it.
            RemoveLayered(wnd);
            UpdateWindow(wnd);
            // A further tick would make the form layered again through SetLayeredAlpha, so the
            // timer is stopped before the form is uncovered.
            if (auto* timer = dynamic_cast<TacThreadedTimer*>(Provider->FormTimer))
                timer->SetEnabled(false);
            RedrawWindow(wnd, nullptr, nullptr, 0x585);
            snapshot.reset();
            Provider->FFormState &= ~kMoveBit;
            SendWndCommand(wnd, SKC_FORM_ALPHA_CHANGED, 255);
            SendWndCommand(wnd, SKC_FORM_SKIN_UPDATED, 0);
        }
        // The slaves faded along with the drag and go back to full alpha, unless they are hidden.
        for (const TacFormsCouple& couple : FormsCouples)
            if (couple.Master == form && couple.Slave && couple.Slave->HandleAllocated() &&
                IsWindowVisible(couple.Slave->GetHandle()))
                SendWndCommand(couple.Slave->GetHandle(), SKC_SET_FORM_ALPHA, 255);
    } catch (...) {
        // The clean-up below still runs: a form left layered or flagged stays broken.
    }
    // Repeated for the case that an exception cut the block above short; where it ran through,
    // these lines change nothing.
    Provider->FFormState &= ~kMoveBit;
    if (!form->GetAlphaBlend() && !Provider->BorderForm)
        RemoveLayered(wnd);
    // Only a drag timer is removed. A minimise timer in the same place keeps its picture for the
    // restore.
    if (auto* timer = dynamic_cast<TacMoveTimer*>(Provider->FormTimer)) {
        timer->CurrentBlendValue = 255;
        FreeAndNil(Provider->FormTimer);
    }
}

void RefreshBlendMovingImage(TsSkinProvider* Provider)
{
    // Renders the border's image anew in the middle of a drag. It does nothing unless a drag is
    // running with the border the provider has now.
    auto* timer = Provider ? dynamic_cast<TacMoveTimer*>(Provider->FormTimer) : nullptr;
    // Without a border window the form itself fades: no image is kept.
    if (!timer || !timer->BorderForm || timer->BorderForm != Provider->BorderForm)
        return;
    {
        // The form's image is not rendered while it moves, except this once.
        Provider->FFormState &= ~kMoveBit;
        // The bit returns at the end of this block even when painting raises; the drag is still
        // going on and its end relies on it.
        const TScopeExit moving([Provider] { Provider->FFormState |= kMoveBit; });
        Provider->FCommonData->BGChanged = true;
        timer->BorderForm->PaintAll();
    }
    // Shows the new image at the alpha reached so far, without taking a step of the fade.
    ShowMovingBorderImage(timer->BorderForm, MovingAlpha(*timer));
}

TacGlowForm* CreateProviderSnapshotForm(HWND Wnd)
{
    return CreateSnapshotForm(Wnd);
}

// ---------------------------------------------------------------------------
bool TsSkinProvider::StartBlendedMove()
{
    // True means that the whole drag has been carried out here and is over. With false nothing was
    // changed and the caller can let the system move the form.
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    HWND wnd = HandleOf(Form);
    if (!manager || !wnd)
        return false;
    // When the system drags windows as an outline, there is no moving picture to fade.
    BOOL fullDrag = FALSE;
    SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &fullDrag, 0);
    const TacBlendOnMoving& blend = *manager->AnimEffects()->BlendOnMoving;
    if (!fullDrag || Form->GetFormStyle() == fsMDIChild || !blend.Active || blend.BlendValue == 255 ||
        !FAllowBlendOnMoving || IsIconic(wnd))
        return false;
    // The active look has to be set before the move starts, because the form's image is not
    // rendered again while kMoveBit is set.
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
    // Lays a window with the cached frame image over the form's caption. It is not needed for a
    // form that is hidden, minimised or being dragged, nor for one with a border window and no
    // menu.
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
    // A failure to create the window is caught here and shows below as a missing handle; the cover
    // is then freed, so no half-made one is kept.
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
        // One pixel row is added above and below the menu: one line of 20 gives a band of 20 and a
        // cover 22 high.
        const int band = MenuLines() * MenuHeight();
        const int height = band + 2 - (band == -1 ? 1 : 0);
        const int top = r.top + OffsetY() - band - ShadowSize().top - BorderFormExtraTitleHeight(BorderForm) - 1;
        place = TRect(r.left + B, top, r.right - B, top + height);
    } else {
        // The frame only: the client and every window above the form are cut out.
        HRGN region = BuildFormRegion(0, 0);
        // A form without a skin region is a plain rectangle. The region counts from the window's
        // top left corner, so each rectangle cut out below has the form's screen position
        // subtracted.
        if (!region)
            region = CreateRectRgn(0, 0, r.right - r.left, r.bottom - r.top);
        // The cover goes to the top of the window order, above windows that overlap the form.
        // Their areas are cut out so that it does not paint over them.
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
        if (Form->GetParent() || Form->GetFormStyle() == fsMDIChild) {
            // A form inside another window shows only what its parent lets
            // through; where nothing shows, no cover is needed.
            RECT clip{};
            int kind = NULLREGION;
            {
                const TWindowDC dc(wnd, true);
                kind = GetClipBox(dc.Get(), &clip);
            }
            if (kind == NULLREGION || kind == RGN_ERROR) {
                // Wrapped only to be deleted: no window has taken over the region at this point.
                const TRegionHandle unused(region);
                FreeAndNil(CaptForm);
                return;
            }
            const TRegionHandle visible(CreateRectRgnIndirect(&clip));
            CombineRgn(region, region, visible.Get(), RGN_AND);
        }
        // Ownership of the region passes on here, so it must not be used afterwards.
        GiveRegion(cover, region);
    }
    // An MDI child's cover spans its header only.
    if (Form->GetFormStyle() == fsMDIChild && !BorderForm)
        place = TRect(place.left, place.top, place.left + Form->GetWidth(), place.top + HeaderHeight());
    // The cover of a topmost form has to be topmost as well, or it would end up below the form.
    const HWND after = (GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_TOP;
    SetWindowPos(cover, after, place.left, place.top, place.Width(), place.Height(), 0x658);
    ShowWindow(cover, SW_SHOWNOACTIVATE);
    // Paints the cover at once instead of waiting for the message loop.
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
        // Constructed even when there is no cache to draw: WM_PAINT would be sent again and again
        // if the update area were not validated.
        const TPaintDC paint(GetHandle());
        const HDC dc = paint.Get();
        try {
            TBitmap* cache = SP && SP->FCommonData ? SP->FCommonData->FCacheBmp : nullptr;
            if (cache) {
                // Without a border window the cover begins at the form's corner, and the cache
                // does too, so the copy starts at 0, 0. With one, only the row of the menu band is
                // picked out of the larger image.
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
        Message.Result = 0;
        return;
    }
    // Reported as handled, so neither a background nor a frame is drawn that would flash up before
    // the cached image.
    case WM_ERASEBKGND:
    case WM_NCPAINT:
        Message.Result = 1;
        return;
    default:
        TacGlowForm::WndProc(Message);
    }
}
