// The analog clock's model: its settings objects, the held time and the AM
// flag, geometry and hit testing, clicks and keys, and the hand animation.
//
// OnChange tells that a move reached its target: SetHour and SetMinute raise
// it only when the value they store is the target hour or minute. An
// animated move sets the target first, so it reports once, at its end; an
// immediate set reports only when it lands on the target an earlier move
// left (initially hour 0 and minute 0), which callers may rely on. The steps
// of a move never equal the target, and the Time setter is always silent.
#include "AdvTimePickerDropDown.h"

#include "ScopeExit.h"
#include "SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds to the nearest integer, a half to the even neighbour.
int RoundEven(double x)
{
    return static_cast<int>(std::nearbyint(x));
}

constexpr double kPi = 3.14159265358979323846;

void Decode(TDateTime Time, Word& H, Word& M, Word& S, Word& MS)
{
    DecodeTime(Time, H, M, S, MS);
}

} // namespace

// ---------------------------------------------------------------------------
// Appearance and settings.

TWatchAppearance::TWatchAppearance()
{
    SetDefaults();
}

TWatchAppearance::~TWatchAppearance() = default;

// Runs in the constructor and again when a new look is chosen. The fonts and the picture are
// created only on the first call, so pointers to them stay valid and a loaded picture survives.
// The plain fields are written directly and raise no OnChange.
void TWatchAppearance::SetDefaults()
{
    if (!FHourFont)
        FHourFont.reset(New<TFont>());
    if (!FAMPMFont)
        FAMPMFont.reset(New<TFont>());
    if (!FPicture) {
        FPicture.reset(New<TPicture>());
        FPicture->OnChange = [this](TObject*) { Changed(); };
    }
    FHourFont->SetName(L"Tahoma");
    FHourFont->SetSize(8);
    FAMPMFont->SetName(L"Tahoma");
    FAMPMFont->SetSize(10);
    FSize = 0;
    FHourPointer = clBlack;
    FBackgroundColor = clWhite;
    FMinutePointerShadow = clBtnShadow;
    FBackgroundColorTo = clNone;
    FHourPointerShadow = clBtnShadow;
    FSecondPointer = clRed;
    FBorderColor = clBlack;
    FMinutePointer = clBlack;
    FAMPMFrame = apRect;
    FShape = wsCircle;
    FPointerStyle = psLine;
    FBorderStyle = wbLine;
    FHourPointerSize = 4;
    FSecondPointerSize = 1;
    FMinutePointerSize = 3;
    FHourColor = clBlack;
    FMinuteColor = clGray;
    FCenterPointSize = 4;
    FCenterPointColor = clBlack;
    FCenterPointBorderColor = clNone;
    FBackgroundGradient = wgVertical;
    FHourMarkLength = 0;
    FHourMarkWidth = 1;
    FMinuteMarkLength = 0;
    FMinuteMarkWidth = 1;
    FBorderWidth = 4;
    FAMPMColor = clWhite;
    FAMPMBorderColor = clBlack;
    FCenterPointOuterBorderColor = clNone;
    FTickMarks = tmAll;
    FHourMarkStyle = hmsLine;
}

void TWatchAppearance::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TWatchAppearance::SetHourFont(TFont* Value)
{
    FHourFont->Assign(Value);
    Changed();
}

void TWatchAppearance::SetAMPMFont(TFont* Value)
{
    FAMPMFont->Assign(Value);
    Changed();
}

void TWatchAppearance::SetPicture(TPicture* Value)
{
    FPicture->Assign(Value);
    Changed();
}

void TWatchAppearance::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TWatchAppearance*>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    FSize = s->FSize;
    FHourPointer = s->FHourPointer;
    FBackgroundColor = s->FBackgroundColor;
    FMinutePointerShadow = s->FMinutePointerShadow;
    FBackgroundColorTo = s->FBackgroundColorTo;
    FHourPointerShadow = s->FHourPointerShadow;
    FSecondPointer = s->FSecondPointer;
    FBorderColor = s->FBorderColor;
    FMinutePointer = s->FMinutePointer;
    FHourFont->Assign(s->FHourFont.get());
    FAMPMFont->Assign(s->FAMPMFont.get());
    {
        // The picture's own change event would report the copy.
        TNotifyEvent hook = std::move(FPicture->OnChange);
        // A moved-from callable is not guaranteed to be empty, so it is cleared by hand before the
        // copy.
        FPicture->OnChange = nullptr;
        // Puts the hook back when the block ends, also when the copy throws; otherwise later edits
        // of the picture would no longer repaint the clock.
        TScopeExit rehook([&] { FPicture->OnChange = std::move(hook); });
        FPicture->Assign(s->FPicture.get());
    }
    FAMPMFrame = s->FAMPMFrame;
    FShape = s->FShape;
    FPointerStyle = s->FPointerStyle;
    FBorderStyle = s->FBorderStyle;
    FHourPointerSize = s->FHourPointerSize;
    FSecondPointerSize = s->FSecondPointerSize;
    FMinutePointerSize = s->FMinutePointerSize;
    FHourColor = s->FHourColor;
    FMinuteColor = s->FMinuteColor;
    FCenterPointSize = s->FCenterPointSize;
    FCenterPointColor = s->FCenterPointColor;
    FCenterPointBorderColor = s->FCenterPointBorderColor;
    FBackgroundGradient = s->FBackgroundGradient;
    FHourMarkLength = s->FHourMarkLength;
    FHourMarkWidth = s->FHourMarkWidth;
    FMinuteMarkLength = s->FMinuteMarkLength;
    FMinuteMarkWidth = s->FMinuteMarkWidth;
    FBorderWidth = s->FBorderWidth;
    FAMPMColor = s->FAMPMColor;
    FAMPMBorderColor = s->FAMPMBorderColor;
    SetCenterPointOuterBorderColor(s->FCenterPointOuterBorderColor);
    SetTickMarks(s->FTickMarks);
    SetHourMarkStyle(s->FHourMarkStyle);
}

void TWatchSettings::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TWatchSettings::SetAuto(bool Value)
{
    if (Value == FAuto)
        return;
    FAuto = Value;
    Changed();
}

void TWatchSettings::SetSecond(bool Value)
{
    if (Value == FSecond)
        return;
    FSecond = Value;
    Changed();
}

void TWatchSettings::SetTimeOffset(int Value)
{
    if (Value == FTimeOffset)
        return;
    FTimeOffset = Value;
    Changed();
}

void TWatchSettings::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TWatchSettings*>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    FSecond = s->FSecond;
    FTimeOffset = s->FTimeOffset;
    SetAuto(s->FAuto);
}

// ---------------------------------------------------------------------------
// The clock.

TAdvWatch::TAdvWatch(TComponent* AOwner)
    : TCustomControl(AOwner), FAppearance(New<TWatchAppearance>()), FSettings(New<TWatchSettings>())
{
    FCache.reset(New<TBitmap>());
    FCache->SetPixelFormat(pf32bit);
}

// Wires up the objects the constructor has built: a changed appearance asks for a full paint,
// changed settings go through SettingsChanged, and each timer drives one kind of movement.
void TAdvWatch::AfterConstruction()
{
    TCustomControl::AfterConstruction();
    FAppearance->OnChange = [this](TObject*) { Invalidate(); };
    FSettings->OnChange = [this](TObject* s) { SettingsChanged(s); };
    FClockTimer = New<TTimer>(this);
    FClockTimer->SetEnabled(FSettings->GetAuto());
    FClockTimer->SetInterval(100);
    FClockTimer->OnTimer = [this](TObject*) { RepaintHands(); };
    FAnimationTimer = New<TTimer>(this);
    FAnimationTimer->SetEnabled(false);
    FAnimationTimer->SetInterval(1);
    FAnimationTimer->OnTimer = [this](TObject* s) { AnimationTick(s); };
    SetWidth(180);
    SetHeight(180);
    FCache->SetSize(180, 180);
}

TAdvWatch::~TAdvWatch()
{
    // The timers are owned components; they must not tick into a half-freed clock.
    if (FAnimationTimer)
        FAnimationTimer->SetEnabled(false);
    if (FClockTimer)
        FClockTimer->SetEnabled(false);
}

Cardinal TAdvWatch::GetVersionNr() const
{
    return (1u << 24) | (1u << 16) | (1u << 8) | 3u;
}

String TAdvWatch::GetVersion() const
{
    const Cardinal v = GetVersionNr();
    return IntToStr(static_cast<int>(v >> 24)) + L"." + IntToStr(static_cast<int>((v >> 16) & 0xFF)) + L"." +
           IntToStr(static_cast<int>((v >> 8) & 0xFF)) + L"." + IntToStr(static_cast<int>(v & 0xFF));
}

void TAdvWatch::SetShowAMPM(bool Value)
{
    if (Value == FShowAMPM)
        return;
    FShowAMPM = Value;
    Invalidate();
}

void TAdvWatch::SetShowNumbers(bool Value)
{
    if (Value == FShowNumbers)
        return;
    FShowNumbers = Value;
    Invalidate();
}

// ---------------------------------------------------------------------------
// Geometry.

TRect TAdvWatch::GetFaceRect()
{
    // A positive Size is capped by the client area and gets no margin; otherwise the shorter side
    // loses 20 pixels, 10 at either end. A client area of 180 by 180 with Size 0 gives side 160
    // and the square from 10 to 170.
    const int w = GetClientWidth();
    const int h = GetClientHeight();
    int side = 0;
    if (FAppearance->GetSize() > 0)
        side = std::min({FAppearance->GetSize(), w, h});
    else
        side = std::min(w, h) - 20;
    // A clock smaller than its margins has no face rather than a negative one.
    side = std::max(side, 0);
    const int left = (w - side) / 2;
    const int top = (h - side) / 2;
    return TRect(left, top, left + side, top + side);
}

POINT TAdvWatch::GetCenter()
{
    const TRect face = GetFaceRect();
    const int side = face.Width();
    return {face.left + side / 2, face.top + side / 2};
}

double TAdvWatch::GetRadius()
{
    // The integer halving matches GetCenter: a side of 161 gives radius 80 and a centre 80 pixels
    // in, so the circle starts exactly at the left and top edge of the face.
    const TRect face = GetFaceRect();
    return static_cast<double>((face.right - face.left) / 2);
}

TRect TAdvWatch::GetAMPMRect()
{
    // An empty rectangle, which PtInRect matches for no point, so a hidden box takes no clicks and
    // shows no hand cursor.
    if (!FShowAMPM)
        return TRect(-1, -1, -1, -1);
    // Measured on a screen-compatible DC, which needs no window and keeps
    // no DC of the window's behind.
    RECT r{0, 0, 200, 200};
    {
        TMemoryDC dc;
        TSelectObject font(dc.Get(), FAppearance->GetAMPMFont()->GetHandle());
        DrawTextW(dc.Get(), L"AM", 2, &r, DT_CALCRECT);
    }
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const POINT c = GetCenter();
    const double radius = GetRadius();
    // Four pixels of room on either side of the text. The box starts a third of the spare radius
    // below the centre: radius 80 and text height 16 give 64 / 3, rounded to 21.
    const int left = c.x - (w + 8) / 2;
    const int top = c.y + RoundEven((radius - h) / 3);
    return TRect(left, top, left + w + 8, top + h);
}

TDateTime TAdvWatch::GetDisplayTime()
{
    // TDateTime counts in days, so the offset in minutes is divided by 1440; 90 minutes become
    // 0.0625.
    if (FSettings->GetAuto())
        return Now() + FSettings->GetTimeOffset() / 1440.0;
    return FTime;
}

int TAdvWatch::XYToMinute(int X, int Y)
{
    // Turns the angle to the horizontal, 0 to 90 degrees, into d from 0 to 15 minutes and counts
    // it from three or nine o'clock, depending on the quarter. With the centre at (90, 90), the
    // point (140, 90) gives d 0 and minute 15; (90, 40) gives d 15 in the upper left branch, thus
    // 60, which wraps to 0. A zero dx becomes 1 because it divides.
    const POINT c = GetCenter();
    int dy = std::abs(c.y - Y);
    int dx = std::abs(c.x - X);
    if (dy == 0)
        dy = 1;
    if (dx == 0)
        dx = 1;
    const int d = RoundEven(std::atan(static_cast<double>(dy) / dx) * 180.0 / kPi / 6.0);
    int result = 0;
    if (X >= c.x && Y >= c.y)
        result = d + 15;
    else if (X <= c.x && Y >= c.y)
        result = 45 - d;
    else if (X <= c.x && Y <= c.y)
        result = d + 45;
    else
        result = 15 - d;
    if (result < 0 || result > 59)
        result = 0;
    return result;
}

int TAdvWatch::XYToHour(int X, int Y)
{
    // The hour mark nearest to the minute: 58 / 5 is 11.6, rounds to 12 and becomes 0; 37 gives 7.
    // The half of the day comes from the AM flag, so a click on 7 means 19 while PM shows.
    const int p = RoundEven(XYToMinute(X, Y) / 5.0) % 12;
    return FAM ? p : p + 12;
}

namespace {

bool IsPointInEllipse(POINT P, const TRect& Bounds)
{
    TRegionHandle region(CreateEllipticRgn(Bounds.left, Bounds.top, Bounds.right, Bounds.bottom));
    return region && PtInRegion(region.Get(), P.x, P.y);
}

} // namespace

// ---------------------------------------------------------------------------
// Time, hour and minute.

void TAdvWatch::Changed()
{
    if (OnChange)
        OnChange(this);
}

bool TAdvWatch::CanAnimate() const
{
    // AnimationTick sets FInternalCall around its own calls of SetHour and SetMinute. Without that
    // test each step would only note a new target and the hands would not move.
    return FAnimation && !FInternalCall && !ComponentState().Contains(csLoading) &&
           !ComponentState().Contains(csDesigning);
}

bool TAdvWatch::IsAnimating() const
{
    return FAnimationTimer && FAnimationTimer->GetEnabled();
}

void TAdvWatch::StartAnimation()
{
    if (FAnimationTimer)
        FAnimationTimer->SetEnabled(true);
}

void TAdvWatch::StopAnimation()
{
    if (FAnimationTimer)
        FAnimationTimer->SetEnabled(false);
}

// Stores the time and brings the AM flag in line, with neither OnChange nor a roll of the AM/PM
// box: FInternalSet makes SetAM skip the roll and just paint. Hours 0 to 11 count as AM, so noon
// is PM and midnight AM.
void TAdvWatch::StoreTime(TDateTime Value)
{
    if (Value == FTime)
        return;
    FTime = Value;
    Word h = 0, m = 0, s = 0, ms = 0;
    Decode(Value, h, m, s, ms);
    FInternalSet = true;
    TScopeExit done([this] { FInternalSet = false; });
    SetAM(h < 12);
}

void TAdvWatch::SetTime(TDateTime Value)
{
    if (Value == FTime)
        return;
    // A running move is not stopped here: its next tick goes on from the new time towards the old
    // target. A caller that wants the new time to stay calls StopAnimation first, as the VK_LEFT
    // key does.
    StoreTime(Value);
    RepaintHands();
}

void TAdvWatch::SetHour(Byte Value)
{
    Word h = 0, m = 0, s = 0, ms = 0;
    Decode(GetDisplayTime(), h, m, s, ms);
    if (Value == h)
        return;
    if (CanAnimate()) {
        // Only the target is noted; the ticks do the moving. One timer and one flag serve both
        // hands, so a new move replaces one still under way.
        FTargetHour = Value;
        FHourAnimating = true;
        StartAnimation();
        return;
    }
    StoreTime(EncodeTime(Value, m, s, ms));
    RepaintHands();
    if (Value == FTargetHour)
        Changed();
}

void TAdvWatch::SetMinute(Byte Value)
{
    Word h = 0, m = 0, s = 0, ms = 0;
    Decode(GetDisplayTime(), h, m, s, ms);
    // Tested before the animated branch, which encodes nothing and so would accept any number. A
    // target of 75 could not be reached, as a step past 59 goes to 0.
    if (Value >= 60)
        throw Exception(L"Invalid time");
    if (Value == m)
        return;
    if (CanAnimate()) {
        FTargetMinute = Value;
        FHourAnimating = false;
        // The starting minute tells SetMinute, at the final step to 0, which way the hand came.
        // From 45 it passed twelve and the hour goes up; from 20 it went back and the hour stays.
        FMinuteFrom = static_cast<Byte>(m);
        StartAnimation();
        return;
    }
    if (!FAnimation)
        FMinuteFrom = static_cast<Byte>(m);
    m = Value;
    if (Value == 0 && FMinuteFrom > 30) {
        // The minute hand passed twelve o'clock clockwise: the next hour.
        h = h == 23 ? 0 : h + 1;
        FMinuteFrom = 0;
    }
    StoreTime(EncodeTime(h, m, s, ms));
    RepaintHands();
    if (Value == FTargetMinute)
        Changed();
}

void TAdvWatch::AnimationTick(TObject*)
{
    if (!FAnimation || ComponentState().Contains(csLoading) || ComponentState().Contains(csDesigning))
        return;
    Word h = 0, m = 0, s = 0, ms = 0;
    Decode(GetDisplayTime(), h, m, s, ms);
    // Each step covers a fraction of what is left, so a move starts fast and ends slowly. With
    // factor 10 the minute goes from 10 towards 50 by way of 14 and 18: 40 / 10 is 4, then 36 / 10
    // rounds to 4. A factor below 1 counts as 1, a single jump.
    const int factor = std::max(FAnimationFactor, 1);
    FInternalCall = true;
    TScopeExit done([this] { FInternalCall = false; });
    if (FHourAnimating) {
        const int target = FTargetHour;
        if (h == target) {
            // Reached by another way (the Time setter): the move is over,
            // and setting the hour it already has stores nothing to report.
            StopAnimation();
            return;
        }
        const int step = std::max(1, RoundEven(std::abs(target - static_cast<int>(h)) / static_cast<double>(factor)));
        const int next = h < target ? std::min<int>(h + step, target) : std::max<int>(h - step, target);
        // Stopped before the last step: SetHour may raise OnChange there, and a handler may start
        // a new move, which a later stop would end at once.
        if (next == target)
            StopAnimation();
        SetHour(static_cast<Byte>(next));
        return;
    }
    const int target = FTargetMinute;
    if (m == target) {
        StopAnimation();
        return;
    }
    // Minute 0 is reached the short way: from 50 the distance is 10, forward over 59, while from
    // 20 the hand goes back.
    const bool forwardThroughTwelve = target == 0 && m > 30;
    const int distance = forwardThroughTwelve ? 60 - m : std::abs(target - static_cast<int>(m));
    const int step = std::max(1, RoundEven(distance / static_cast<double>(factor)));
    int next = 0;
    if (m < target || forwardThroughTwelve) {
        next = m + step;
        // Past 59 the hand stands at 0. On the forward way there the limit to the target is left
        // out, as a target of 0 would pull the hand there in one step.
        if (next >= 60)
            next = 0;
        else if (!forwardThroughTwelve)
            next = std::min(next, target);
    } else {
        next = std::max(static_cast<int>(m) - step, target);
    }
    if (next == target)
        StopAnimation();
    SetMinute(static_cast<Byte>(next));
}

void TAdvWatch::SettingsChanged(TObject*)
{
    if (FClockTimer)
        FClockTimer->SetEnabled(FSettings->GetAuto());
    if (FSettings->GetAuto()) {
        FTime = Now();
        Word h = 0, m = 0, s = 0, ms = 0;
        Decode(FTime, h, m, s, ms);
        FInternalSet = true;
        TScopeExit done([this] { FInternalSet = false; });
        SetAM(h < 12);
    }
    Invalidate();
}

// ---------------------------------------------------------------------------
// Input.

void TAdvWatch::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (FReadOnly || FSettings->GetAuto())
        return;
    const POINT p{X, Y};
    // A click between the face and the edge of the control picks the minute; one on the face picks
    // the hour, apart from the AM/PM box.
    if (!IsPointInEllipse(p, GetFaceRect())) {
        SetMinute(static_cast<Byte>(XYToMinute(X, Y)));
        return;
    }
    const TRect ampm = GetAMPMRect();
    if (PtInRect(&ampm, p)) {
        // Rolls the box first, while the old time still stands; when StoreTime calls SetAM later,
        // the flag is already right and SetAM returns early.
        if (FAnimation)
            SetAM(!FAM);
        Word h = 0, m = 0, s = 0, ms = 0;
        Decode(FTime, h, m, s, ms);
        const int other = h < 12 ? h + 12 : h - 12;
        // Setting the target to the same hour makes the immediate SetHour report through OnChange.
        // FInternalCall lets the time jump, 9:20 to 21:20, without the hour hand sweeping once
        // round the dial.
        FTargetHour = static_cast<Byte>(other);
        FInternalCall = true;
        TScopeExit done([this] { FInternalCall = false; });
        SetHour(static_cast<Byte>(other));
        return;
    }
    SetHour(static_cast<Byte>(XYToHour(X, Y)));
}

void TAdvWatch::HandleKey(Word Key)
{
    if (FSettings->GetAuto())
        return;
    Word h = 0, m = 0, s = 0, ms = 0;
    Decode(GetDisplayTime(), h, m, s, ms);
    // Sets the hour at once. An animated move counts from hour to hour without crossing midnight,
    // so 23 to 0 would run backwards through the whole day.
    auto internalHour = [this](int Hour) {
        FInternalCall = true;
        TScopeExit done([this] { FInternalCall = false; });
        SetHour(static_cast<Byte>(Hour));
    };
    switch (Key) {
    case 'A':
        if (h > 11)
            SetHour(static_cast<Byte>(h - 12));
        break;
    case 'P':
        if (h < 12)
            SetHour(static_cast<Byte>(h + 12));
        break;
    case VK_PRIOR:
        if (h == 23)
            internalHour(0);
        else
            SetHour(static_cast<Byte>(h + 1));
        break;
    case VK_NEXT:
        if (h == 0)
            internalHour(23);
        else
            SetHour(static_cast<Byte>(h - 1));
        break;
    case VK_HOME:
        internalHour(12);
        break;
    case VK_END:
        // From a minute above 30 this goes forward: 9:45 becomes 10:00, while 9:20 becomes 9:00.
        SetMinute(0);
        break;
    case VK_LEFT:
        if (m == 0) {
            // Back across the hour through the Time setter, which reports
            // nothing; a move still running would take the hands away again.
            StopAnimation();
            SetTime(EncodeTime(h == 0 ? 23 : h - 1, 59, s, ms));
        } else {
            SetMinute(static_cast<Byte>(m - 1));
        }
        break;
    case VK_RIGHT:
        SetMinute(m == 59 ? 0 : static_cast<Byte>(m + 1));
        break;
    default:
        break;
    }
}

void TAdvWatch::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        // Asks the dialog handling to pass on the arrows and all other keys, which it would
        // otherwise use for moving the focus or pressing the default button.
        Message.Result = GetTabStop() ? (DLGC_WANTARROWS | DLGC_WANTALLKEYS) : 0;
        return;
    case WM_SETCURSOR:
        if (!ComponentState().Contains(csDesigning)) {
            TCustomControl::Dispatch(Message);
            POINT p{};
            GetCursorPos(&p);
            p = ScreenToClient(p);
            const TRect ampm = GetAMPMRect();
            SetCursor(PtInRect(&ampm, p) ? crHandPoint : crDefault);
            return;
        }
        break;
    default:
        break;
    }
    TCustomControl::Dispatch(Message);
}
