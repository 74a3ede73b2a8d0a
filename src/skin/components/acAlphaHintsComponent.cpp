// The alpha hints component: it becomes the application's hint provider
// (its hint window class and hint handler), chooses the template and the
// picture for the pointer corner, anchors hints to controls and times their
// hiding. The controls it remembers are watched through free notifications,
// and the hint pause that the show animation lowers is put back when the
// display goes or the component is destroyed.
#include "acAlphaHints.h"
#include "Forms.h"
#include "Frames.h"
#include "sGraphUtils.h"
#include "sWindowHelpers.h"
#include "ScopeExit.h"

namespace acAlphaHints {

// These three are shared by every hints component in the program. InitTemplate sets the template
// and its picture together, and TearDown clears both when the template belongs to the component
// that is going.
TacCustomHintWindow* CurrentHintWindow = nullptr;
TacHintTemplate* TemplateInUse = nullptr;
TacHintImage* ImageInUse = nullptr;

namespace {

// HintWindowClass holds a pointer to one of these two factories. Swapping the pointer is how
// UpdateProvider and TearDown switch the application between plain hints and the component's own.
THintWindow* MakeSystemHintWindow(TComponent* Owner)
{
    return New<THintWindow>(Owner);
}

THintWindow* MakePngHintWindow(TComponent* Owner)
{
    return New<TacPngHintWindow>(Owner);
}

// The poll interval of a hide timer started with 0.
constexpr int HidePollInterval = 300;

} // namespace

// AlphaHints is held under a broader type, so the cast gives null both when no provider is set and
// when the provider is of another class. Callers must test the result.
TsAlphaHints* CurrentHints()
{
    return dynamic_cast<TsAlphaHints*>(AlphaHints);
}

bool Skinned()
{
    TsAlphaHints* hints = CurrentHints();
    // The order matters: the pointers are tested before they are used, and the section is looked
    // up last, once it is known not to be empty. A negative index means the skin has no such
    // section.
    return hints && DefaultManager && DefaultManager->CommonSkinData.Active && hints->GetUseSkinData() &&
           !hints->GetSkinSection().empty() && DefaultManager->GetSkinIndex(hints->GetSkinSection()) >= 0;
}

// ---------------------------------------------------------------------------
void TacHintDisplayForm::CreateParams(TCreateParams& Params)
{
    TacGlowForm::CreateParams(Params);
    // The style is replaced as a whole, so nothing of the base form's frame or caption stays,
    // while the extended flags are added to what the base chose. With them the window takes no
    // activation and lets the mouse through to what lies below.
    Params.Style = WS_POPUP;
    Params.ExStyle |= WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
    Params.WndParent = nullptr;
}

void TacHintDisplayForm::CreateWnd()
{
    TacGlowForm::CreateWnd();
    const HWND wnd = GetHandle();
    // The class style belongs to the window class, not to this one window, so a change reaches
    // every window of that class. It is written only when the shadow bit differs: with OwnAlpha
    // set, 0x20008 becomes 0x8, and a style already without the bit is left alone.
    const ULONG_PTR classStyle = GetClassLongPtrW(wnd, GCL_STYLE);
    const ULONG_PTR wanted = OwnAlpha ? classStyle & ~ULONG_PTR(CS_DROPSHADOW) : classStyle | CS_DROPSHADOW;
    if (wanted != classStyle)
        SetClassLongPtrW(wnd, GCL_STYLE, static_cast<LONG_PTR>(wanted));
}

// ---------------------------------------------------------------------------
TsAlphaHints::TsAlphaHints(TComponent* AOwner)
    : ::TsAlphaHints(AOwner), FTemplates(New<TacHintTemplates>(this))
{
}

void TsAlphaHints::AfterConstruction()
{
    ::TsAlphaHints::AfterConstruction();
    if (FSkinSection.empty())
        FSkinSection = L"HINT";
    // Made by code rather than read from a form: it is loaded now.
    if (!ComponentState().Contains(csLoading))
        InstallHandlers();
}

void TsAlphaHints::BeforeDestruction()
{
    // The class library frees owned components (the own hint window among
    // them) before the destructors run and without telling the owner: the
    // hint, its timers and windows go first, while the component is whole.
    TearDown();
    ::TsAlphaHints::BeforeDestruction();
}

TsAlphaHints::~TsAlphaHints()
{
    // After a normal BeforeDestruction this call returns at once, because FTornDown is already
    // set.
    TearDown();
}

void TsAlphaHints::TearDown()
{
    if (FTornDown)
        return;
    // Set before any work, so that a call coming back in while windows and frames are being freed
    // does nothing.
    FTornDown = true;
    // Everything shown goes while the component is still whole and current.
    KillTimer();
    HideTimer.reset();
    CheckTimer.reset();
    FreeHintFrame();
    HideHint();
    NewWindow.reset();
    AnimWindow.reset();
    // The installed handler captures this component and must not outlive it. A component that
    // never installed one, such as at design time, leaves the application's handler alone.
    if (FHandlersInstalled && Application)
        Application->OnShowHint = nullptr;
    FActive = false;
    // From here on UpdateProvider can no longer make this component the provider, whatever FActive
    // says.
    SetState(csDestroying, true);
    // Another component may have become the provider since. In that case its registration and
    // window class stay as they are.
    if (AlphaHints == this) {
        AlphaHints = nullptr;
        HintWindowClass = MakeSystemHintWindow;
    }
    // The hide of the last hint may have started a check timer.
    CheckTimer.reset();
    // The check timer normally puts the pause back, but it has just been dropped, so it has to be
    // done here.
    RestoreHintPause();
    if (TemplateInUse && TemplateInUse->Component() == this) {
        TemplateInUse = nullptr;
        ImageInUse = nullptr;
    }
}

void TsAlphaHints::Loaded()
{
    ::TsAlphaHints::Loaded();
    InstallHandlers();
}

// Reached from AfterConstruction for a component made by code and from Loaded for one read from a
// form. In the second case it waits for loading to end, so that FPauseHide and FActive already
// have their stored values.
void TsAlphaHints::InstallHandlers()
{
    if (ComponentState().Contains(csDesigning) || GetTag() == NoSkinTag)
        return;
    if (Application) {
        Application->SetHintHidePause(FPauseHide);
        Application->OnShowHint = [this](String& HintStr, bool& CanShow, THintInfo& HintInfo) {
            OnShowHintApp(HintStr, CanShow, HintInfo);
        };
        FHandlersInstalled = true;
    }
    FHintPos = TPoint(-1, -1);
    if (FSkinSection.empty())
        FSkinSection = L"HINT";
    UpdateProvider();
}

// The last active component to call this becomes the provider. One that is inactive, or has no
// layered windows to draw with, gives the role up only if it holds it, so it can't switch off
// another component's hints.
void TsAlphaHints::UpdateProvider()
{
    if (ComponentState().Contains(csDesigning) || GetTag() == NoSkinTag)
        return;
    if (FActive && LayeredWindowsAvailable() && !ComponentState().Contains(csDestroying)) {
        AlphaHints = this;
        HintWindowClass = MakePngHintWindow;
    } else if (AlphaHints == this) {
        AlphaHints = nullptr;
        HintWindowClass = MakeSystemHintWindow;
    }
}

void TsAlphaHints::SetActive(bool Value)
{
    if (FActive == Value)
        return;
    FActive = Value;
    // The hint is taken down while this component is still the provider. During destruction this
    // is left to TearDown.
    if (!Value && !ComponentState().Contains(csDestroying))
        HideAll();
    UpdateProvider();
}

void TsAlphaHints::AssignTo(TPersistent* Dest)
{
    // The values go through the target's setters, so their side effects happen there too:
    // SetPauseHide, for example, may pass the new pause on to the application. FActive is not
    // copied.
    auto* dest = dynamic_cast<TsAlphaHints*>(Dest);
    if (!dest)
        return ::TsAlphaHints::AssignTo(Dest);
    dest->FTemplates->Assign(FTemplates.get());
    // After the templates, so that the name finds its index among the copies.
    dest->SetTemplateName(FTemplateName);
    dest->SetAnimated(FAnimated);
    dest->SetAutoAlignment(FAutoAlignment);
    dest->SetDefaultMousePos(FDefaultMousePos);
    dest->SetHTMLMode(FHTMLMode);
    dest->SetPauseHide(FPauseHide);
    dest->SetSkinSection(FSkinSection);
    dest->SetUseSkinData(FUseSkinData);
}

void TsAlphaHints::SetPauseHide(Integer Value)
{
    if (FPauseHide == Value)
        return;
    FPauseHide = Value;
    // At design time the value is only stored. In a running program it reaches the application
    // here or, if set before loading ended, again through InstallHandlers.
    if (!ComponentState().Contains(csDesigning) && GetTag() != NoSkinTag && Application)
        Application->SetHintHidePause(Value);
}

void TsAlphaHints::SetAutoAlignment(bool Value)
{
    FAutoAlignment = Value;
    FHintLocation = TPoint(0, 0);
}

THintWindow* TsAlphaHints::HintWindow() const
{
    return FHintWindow;
}

// FOldHintPause means something only while HintPauseChanged is set. Clearing the flag makes a
// second call do nothing, so an old pause can't overwrite one set later.
void TsAlphaHints::RestoreHintPause()
{
    if (HintPauseChanged && Application)
        Application->SetHintPause(FOldHintPause);
    HintPauseChanged = false;
}

void TsAlphaHints::SetHintTimeCtrl(TControl* Value)
{
    if (HintTimeCtrl == Value)
        return;
    // Up to three fields can point to the same control, but they share a single notification link.
    // Removing it while CurrentHintInfo or TmpShowData still holds the control would leave that
    // pointer dangling once the control is freed.
    if (HintTimeCtrl && HintTimeCtrl != CurrentHintInfo.HintControl && HintTimeCtrl != TmpShowData.Control)
        HintTimeCtrl->RemoveFreeNotification(this);
    HintTimeCtrl = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TsAlphaHints::Notification(TComponent* AComponent, TOperation Operation)
{
    ::TsAlphaHints::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    // A hinted control may go while its hint shows: nothing may point to it then.
    if (AComponent == HintTimeCtrl)
        HintTimeCtrl = nullptr;
    if (AComponent == CurrentHintInfo.HintControl)
        CurrentHintInfo.HintControl = nullptr;
    if (AComponent == TmpShowData.Control)
        TmpShowData.Control = nullptr;
    if (AComponent == FHintWindow)
        FHintWindow = nullptr;
    if (AComponent == HintFrame)
        HintFrame = nullptr;
}

void TsAlphaHints::FreeHintFrame()
{
    // The flag is cleared even when there is no frame, so a caller that goes on showing the hint
    // must set it again, as RepaintHint does.
    HintShowing = false;
    if (!HintFrame)
        return;
    TFrame* frame = HintFrame;
    // The field is emptied and the link removed before the frame is freed, so Notification finds
    // nothing left to do for it.
    HintFrame = nullptr;
    frame->RemoveFreeNotification(this);
    frame->Free();
}

void TsAlphaHints::RunShowHintEvent(String& HintStr, bool& CanShow, THintInfo& HintInfo)
{
    // The previous frame goes before the handler runs, and the handler starts with a null frame. A
    // frame it hands back belongs to this component from then on and is freed by FreeHintFrame.
    // Callers make sure OnShowHint is set.
    FreeHintFrame();
    TFrame* frame = nullptr;
    OnShowHint(HintStr, CanShow, HintInfo, frame);
    if (!frame)
        return;
    HintFrame = frame;
    frame->FreeNotification(this);
    if (DefaultManager)
        DefaultManager->UpdateScale(frame, 100);
}

void TsAlphaHints::InitTemplate()
{
    TemplateInUse = CurrentTemplate();
    // Cleared first, so that without a template no picture of an earlier one stays behind.
    // CheckAutoHintPos needs both.
    ImageInUse = nullptr;
    if (!TemplateInUse)
        return;
    if (FDefaultMousePos == mpLeftTop || TemplateInUse->SingleImageUsed())
        ImageInUse = TemplateInUse->GetImageDefault();
    else
        ImageInUse = TemplateInUse->ImageFor(FDefaultMousePos);
}

// Works out the screen point where the hint touches its control and leaves it in FHintLocation. It
// relies on InitTemplate having run and on CurrentHintInfo or HintTimeCtrl naming the control. On
// each early return FHintLocation keeps its former value.
void TsAlphaHints::CheckAutoHintPos()
{
    TsAlphaHints* current = CurrentHints();
    TControl* control = CurrentHintInfo.HintControl ? CurrentHintInfo.HintControl : HintTimeCtrl;
    if (!current || !current->FAutoAlignment || !control || !TemplateInUse || !ImageInUse)
        return;
    RECT r{};
    if (auto* win = dynamic_cast<TWinControl*>(control)) {
        // Asking for the handle of a control that has none would create its window, so such a
        // control is passed over.
        if (!win->HandleAllocated())
            return;
        GetWindowRect(win->GetHandle(), &r);
    } else {
        TWinControl* parent = control->GetParent();
        if (!parent || !parent->HandleAllocated())
            return;
        // A graphic control: its parent's window rectangle moved by the control's place.
        GetWindowRect(parent->GetHandle(), &r);
        r.left += control->GetLeft();
        r.top += control->GetTop();
        r.right = r.left + control->GetWidth();
        r.bottom = r.top + control->GetHeight();
    }
    // The side is found by comparing the picture's address with the template's own pictures. One
    // that matches none of them is treated as left top.
    const bool rightSide =
        ImageInUse == TemplateInUse->GetImg_RightTop() || ImageInUse == TemplateInUse->GetImg_RightBottom();
    const bool bottomSide =
        ImageInUse == TemplateInUse->GetImg_RightBottom() || ImageInUse == TemplateInUse->GetImg_LeftBottom();
    TPoint p;
    // For a control at (100, 50) to (200, 80), haVertCenter gives y = 65 and x = 100 for a right
    // side picture or 200 for a left one. Otherwise x = 150 and y = 50 for a bottom picture or 80
    // for a top one.
    if (TemplateInUse->GetHintAlign() == haVertCenter) {
        p.y = (r.top + r.bottom) / 2;
        p.x = rightSide ? r.left : r.right;
    } else {
        p.x = (r.left + r.right) / 2;
        p.y = bottomSide ? r.top : r.bottom;
    }
    const TacBordersSizes* shadow = ImageInUse->GetShadowSizes();
    // The shadow on the pointer's side shifts the point, then the picture's own offsets are added.
    // From x = 200 with a left shadow of 6 and a horizontal offset of 2, the result is 208.
    p.x += rightSide ? -shadow->GetRight() : shadow->GetLeft();
    p.y += bottomSide ? -shadow->GetBottom() : shadow->GetTop();
    p.x += ImageInUse->GetOffsetHorz();
    p.y += ImageInUse->GetOffsetVert();
    FHintLocation = p;
}

void TsAlphaHints::OnShowHintApp(String& HintStr, bool& CanShow, THintInfo& HintInfo)
{
    FHintPos = TPoint(HintInfo.HintPos);
    if (FAutoAlignment) {
        // Stored early because CheckAutoHintPos reads the control from CurrentHintInfo. It is
        // stored again below, after the event has had its chance to change it.
        CurrentHintInfo = HintInfo;
        if (HintInfo.HintControl)
            HintInfo.HintControl->FreeNotification(this);
        InitTemplate();
        CheckAutoHintPos();
        // The anchor is the hint's place; the class library adds it to the hint's rectangle.
        FHintPos = FHintLocation;
        FHintLocation = TPoint(0, 0);
        HintInfo.HintPos = POINT(FHintPos);
    }
    // Taken after the alignment, so the event handler sees the anchored place and only a move made
    // by the handler itself replaces FHintPos.
    const POINT before = HintInfo.HintPos;
    if (OnShowHint)
        RunShowHintEvent(HintStr, CanShow, HintInfo);
    CurrentHintInfo = HintInfo;
    if (HintInfo.HintControl)
        HintInfo.HintControl->FreeNotification(this);
    if (HintInfo.HintPos.x != before.x || HintInfo.HintPos.y != before.y)
        FHintPos = TPoint(HintInfo.HintPos);
}

// ---------------------------------------------------------------------------
TacCustomHintWindow* TsAlphaHints::OwnHintWindow()
{
    // Made on first use and then reused until HideHint frees it. The component owns it, so callers
    // must not free it or keep the pointer across a hide.
    if (!FHintWindow)
        FHintWindow = New<TacPngHintWindow>(this);
    return FHintWindow;
}

TRect TsAlphaHints::MeasureOwnHint(const String& Text, int MaxWidth)
{
    return TRect(OwnHintWindow()->CalcHintRect(MaxWidth, Text, nullptr));
}

void TsAlphaHints::ShowHint(TControl* TheControl, const String& HintText, int HideTime)
{
    if (FShowing || !TheControl)
        return;
    FShowing = true;
    // Clears the guard on every way out, including the early return when the event refuses the
    // hint. Without it one refusal would block all later hints.
    const TScopeExit done([this] { FShowing = false; });
    FinishAnimation();
    SetHintTimeCtrl(TheControl);
    TacCustomHintWindow* window = OwnHintWindow();
    String text = HintText;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    FHintLocation = TPoint(0, 0);
    FHintPos = TPoint(-1, -1);
    const TPoint origin = TheControl->ClientToScreen({0, 0});
    // The default place is the middle of the width and a third of the way down: a control at (100,
    // 200) sized 90 by 30 gives (145, 210). The event may move it.
    TPoint at(origin.x + TheControl->GetWidth() / 2, origin.y + TheControl->GetHeight() / 3);
    if (OnShowHint) {
        THintInfo info;
        info.HintControl = TheControl;
        info.HintPos = POINT(at);
        info.HintMaxWidth = screenWidth;
        info.HintStr = text;
        bool canShow = true;
        window->Text = text;
        RunShowHintEvent(text, canShow, info);
        if (!canShow)
            return;
        CurrentHintInfo = info;
        at = TPoint(info.HintPos);
    }
    FHintPos = at;
    TRect r = MeasureOwnHint(text, screenWidth);
    // Moves the measured rectangle so that its top left corner lands on the chosen point, keeping
    // its size. With (-3, -2, 97, 18) and the point (500, 300) the result is (500, 300, 600, 320).
    OffsetRect(&r, at.x - r.left, at.y - r.top);
    window->ActivateHint(RECT(r), text);
    // The hint belongs to the control it was shown at, wherever the mouse is.
    SetHintTimeCtrl(TheControl);
    FHintLocation = TPoint(0, 0);
    StartHideTimer(HideTime);
}

void TsAlphaHints::ShowHint(const TPoint& Position, const String& HintText, int HideTime)
{
    if (FShowing)
        return;
    FShowing = true;
    const TScopeExit done([this] { FShowing = false; });
    FinishAnimation();
    TControl* under = FindControlUnderMouse();
    // While the mouse stays over the same control, the present window is kept and reused. Over
    // another control, or none, everything shown is dropped first.
    if (under != HintTimeCtrl)
        HideAll();
    SetHintTimeCtrl(under);
    FHintLocation = Position;
    FHintPos = TPoint(-1, -1);
    // Must come after HideAll, which frees the own window and would leave an earlier pointer
    // dangling.
    TacCustomHintWindow* window = OwnHintWindow();
    String text = HintText;
    const int limit = FMaxWidth < 1 ? GetSystemMetrics(SM_CXSCREEN) : FMaxWidth;
    if (OnShowHint) {
        THintInfo info;
        info.HintPos = POINT(Position);
        info.HintMaxWidth = limit;
        info.HintStr = text;
        bool canShow = true;
        window->Text = text;
        RunShowHintEvent(text, canShow, info);
        if (!canShow) {
            // FHintLocation holds the position only while this hint is being prepared, so the
            // refusal has to clear it just as the normal end does.
            FHintLocation = TPoint(0, 0);
            return;
        }
        CurrentHintInfo = info;
    }
    TRect r = MeasureOwnHint(text, limit);
    OffsetRect(&r, Position.x - r.left, Position.y - r.top);
    window->ActivateHint(RECT(r), text);
    FHintLocation = TPoint(0, 0);
    StartHideTimer(HideTime);
}

void TsAlphaHints::ShowHint(const TacShowHintData& ShowHintData, int HideTime)
{
    // Unlike the other two overloads, this one works only for the current provider. It also
    // doesn't raise OnShowHint itself.
    if (FShowing || CurrentHints() != this)
        return;
    FShowing = true;
    const TScopeExit done([this] {
        FShowing = false;
        // TmpShowData is valid only during this call. Emptying it on the way out also drops its
        // pointer to the control.
        TmpShowData = TacShowHintData();
    });
    FinishAnimation();
    SetHintTimeCtrl(ShowHintData.Control ? ShowHintData.Control : FindControlUnderMouse());
    TmpShowData = ShowHintData;
    if (TmpShowData.Control)
        TmpShowData.Control->FreeNotification(this);
    // When a control is given, Position is ignored and the rectangle starts from (0, 0).
    const TPoint origin = ShowHintData.Control ? TPoint(0, 0) : ShowHintData.Position;
    TacCustomHintWindow* window = OwnHintWindow();
    window->FMousePos = FDefaultMousePos;
    FHintLocation = origin;
    FHintPos = TPoint(-1, -1);
    TRect r = TRect(window->CalcHintRect(0, ShowHintData.Caption, nullptr));
    OffsetRect(&r, origin.x - r.left, origin.y - r.top);
    window->ActivateHint(RECT(r), ShowHintData.Caption);
    FHintLocation = TPoint(0, 0);
    StartHideTimer(HideTime);
}

void TsAlphaHints::HideHint()
{
    if (FHintWindow) {
        TacCustomHintWindow* own = FHintWindow;
        // The field is emptied before the window is freed, so nothing called during the release
        // can reach the dying window through it.
        FHintWindow = nullptr;
        own->Free();
    }
    SetHintTimeCtrl(nullptr);
}

void TsAlphaHints::HideAll()
{
    FreeHintFrame();
    KillTimer();
    HideHint();
    NewWindow.reset();
    AnimWindow.reset();
    Blend = 0;
}

void TsAlphaHints::RepaintHint()
{
    TacCustomHintWindow* window = CurrentHintWindow;
    if (!window || !HintShowing)
        return;
    if (OnShowHint) {
        String text = window->Text;
        bool canShow = true;
        // The handler starts with the frame now shown. It may keep it, replace it or set it to
        // null, and the old frame is freed only in the last two cases.
        TFrame* frame = HintFrame;
        OnShowHint(text, canShow, CurrentHintInfo, frame);
        if (frame != HintFrame) {
            FreeHintFrame();
            HintFrame = frame;
            if (frame)
                frame->FreeNotification(this);
        }
        // FreeHintFrame may just have cleared the flag although the hint is still up. Left clear,
        // the next repaint would be skipped and the check timer would take the hint for gone.
        HintShowing = true;
        window->Text = text;
    }
    window->UpdateWnd(0, 0);
}

void TsAlphaHints::KillTimer()
{
    ShowTimer.reset();
}

void TsAlphaHints::FinishAnimation()
{
    if (ShowTimer && ShowTimer->GetEnabled())
        ShowTimer->Finish();
}

void TsAlphaHints::ShowPicture(TacHintDisplayForm* Wnd, TBitmap* Bmp, Byte Alpha, const TPoint* Position)
{
    if (!Wnd || !Wnd->HandleAllocated())
        return;
    PaintLayeredWindow(Wnd->GetHandle(), Bmp, Alpha, Position);
    // Only the animation window's alpha is remembered; painting another window leaves DisplayAlpha
    // as it was.
    if (Wnd == AnimWindow.get())
        DisplayAlpha = Alpha;
}

// One timer serves two modes. With a HideTime of 0 it fires every 300 and hides the hint once the
// mouse is no longer over HintTimeCtrl; with another value it fires once after that time and hides
// the hint wherever the mouse is.
void TsAlphaHints::StartHideTimer(int HideTime)
{
    if (!HideTimer) {
        HideTimer.reset(New<TacThreadedTimer>(nullptr));
        HideTimer->SetOnTimer([this](TObject*) {
            if (!FHidePolls) {
                // The timer is switched off, not destroyed, since this code runs inside its own
                // handler.
                HideTimer->SetEnabled(false);
                HideHint();
                return;
            }
            TControl* under = FindControlUnderMouse();
            if (!under || under != HintTimeCtrl) {
                HideTimer->SetEnabled(false);
                if (CheckTimer)
                    CheckTimer->SetEnabled(false);
                HideAll();
                SetHintTimeCtrl(nullptr);
            }
        });
    }
    HideTimer->SetEnabled(false);
    // The handler reads this flag when it fires, so an existing timer can change mode without a
    // new handler. The timer is stopped around the change and the wait starts afresh.
    FHidePolls = HideTime == 0;
    HideTimer->SetInterval(HideTime == 0 ? HidePollInterval : static_cast<Cardinal>(HideTime));
    HideTimer->SetEnabled(true);
}

void TsAlphaHints::StartCheckTimer()
{
    // Each call replaces the former timer, so the wait starts again. It lasts 300 longer than the
    // application's short hint pause: a pause of 50 gives 350.
    CheckTimer.reset(New<TacThreadedTimer>(nullptr));
    CheckTimer->SetInterval(static_cast<Cardinal>((Application ? Application->GetHintShortPause() : 50) + 300));
    CheckTimer->SetOnTimer([this](TObject*) {
        const bool visible = CurrentHintWindow && CurrentHintWindow->HandleAllocated() &&
                             IsWindowVisible(CurrentHintWindow->GetHandle());
        // If no hint is up by now, the leftovers of the animation go and the lowered pause is put
        // back. If one is still showing, nothing is touched.
        if (!visible || !HintShowing) {
            Blend = 0;
            KillTimer();
            NewWindow.reset();
            AnimWindow.reset();
            OldAlphaBmp.reset();
            RestoreHintPause();
        }
        // One check for each start: the timer stays off until StartCheckTimer makes a new one.
        CheckTimer->SetEnabled(false);
    });
    CheckTimer->SetEnabled(true);
}

} // namespace acAlphaHints
