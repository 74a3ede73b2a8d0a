/*
 * Edits a date, a time or both with the platform's picker, with an optional label beside it. For
 * date and time together, TAdvDateTimePicker shows the date itself and places a second picker,
 * FTimePicker, inside its own window for the time; GetDateTime joins the whole days of the first
 * to the day fraction of the second, and SetDateTime writes to both. For auto-tabbing,
 * RememberFields notes the value before a digit key is handled, and a message posted behind that
 * key makes ShiftFocus compare and move on. Setters and size changes go through UpdateTimePicker
 * and UpdateLabel, which return at once while their control does not exist, so they may run early
 * in creation and loading.
 */
#include "AdvDateTimePicker.h"
#include "OwnMessages.h"
#include "AttachedLabel.h"

#include "Forms.h"
#include "GdiHandles.h"
#include "PlatformProbe.h"
#include "SysUtils.h"
#include <cmath>
#include <commctrl.h>
#include <utility>

using namespace AdvDateTimePicker;

// SetBounds and PositionLabel turn a label position into the shared TAttachedLabelPlace through
// AttachedLabelPlace. These samples stop the build if an edit to either enumeration moves one of
// them out of step.
static_assert(AttachedLabelPlace(AdvDateTimePicker::lpLeftTop) == TAttachedLabelPlace::LeftTop &&
              AttachedLabelPlace(AdvDateTimePicker::lpRighBottom) == TAttachedLabelPlace::RightBottom &&
              AttachedLabelPlace(AdvDateTimePicker::lpBottomRight) == TAttachedLabelPlace::BottomRight);

namespace {

// Key is a virtual key code, not a character. With Num Lock off the keypad sends navigation keys
// instead of VK_NUMPAD0 to VK_NUMPAD9, so those do not start an auto-tab.
bool IsDigitKey(WPARAM Key)
{
    return (Key >= '0' && Key <= '9') || (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9);
}

struct TDateParts {
    Word year = 0, month = 0, day = 0;
};

TDateParts DateParts(TDateTime Value)
{
    TDateParts p;
    DecodeDate(Value, p.year, p.month, p.day);
    return p;
}

// The time of day without its milliseconds.
TDateTime WholeSeconds(TDateTime Value)
{
    Word h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(Value, h, m, s, ms);
    return EncodeTime(h, m, s, 0);
}

// Gives the width in pixels on the screen's device context. The font selection is declared after
// the context and so is destroyed before it. If measuring fails, size keeps its zeros and the
// result is 0.
int TextWidth(const String& Text, TFont* Font)
{
    TWindowDC screen(nullptr);
    TSelectObject select(screen.Get(), Font->GetHandle());
    SIZE size{};
    GetTextExtentPoint32W(screen.Get(), Text.c_str(), static_cast<int>(Text.size()), &size);
    return size.cx;
}

} // namespace

// --- the auto-tab picker -----------------------------------------------------------

TCustomDateTimePicker::TCustomDateTimePicker(TComponent* AOwner)
    : TDateTimePickerLook(AOwner)
{
    // A plain picker starts without the 3D look, so the border code below draws for it; the
    // composite picker's constructor turns FCtl3D on again.
    FBorderColor = clBlack;
    FCtl3D = false;
}

// Registers the message once, on the first call, and returns the same identifier afterwards. If
// registering fails the identifier is 0, which Dispatch refuses to treat as the shift message.
UINT TCustomDateTimePicker::ShiftFocusMessage()
{
    // The grid registers the same name, so both get one identifier.
    static const UINT message = [] {
        const UINT registered = RegisterWindowMessageW(L"DTPShiftFocus");
        if (registered != 0)
            DeclareOwnMessage(registered);
        return registered;
    }();
    return message;
}

// Keeps the time as it was before a digit is handled, for ShiftFocus to compare with. A picker
// that shows a date has nothing to record here.
void TCustomDateTimePicker::RememberFields()
{
    if (TDateTimePicker::GetKind() != dtkTime)
        return;
    DecodeTime(TDateTimePicker::GetDateTime(), Fh, Fm, Fs, Fms);
}

void TCustomDateTimePicker::FocusNextControl()
{
    TCustomForm* form = GetParentForm(this);
    if (form && HandleAllocated() && IsWindowVisible(GetHandle()))
        form->SelectNext(this, true, true);
}

// Finds the field just completed by comparing the time with the remembered one. From 10:25:30 to
// 11:25:30 the hour differs, so a posted right-arrow key moves on to the next field. From 10:25:30
// to 10:25:41 hour and minute agree, so the seconds were edited, and with FAutoTabToNext the focus
// leaves for the next control. An unchanged time moves nothing.
void TCustomDateTimePicker::ShiftFocus()
{
    Word h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(TDateTimePicker::GetDateTime(), h, m, s, ms);
    if (h == Fh && m == Fm && s == Fs)
        return;
    if (h == Fh && m == Fm && FAutoTabToNext)
        FocusNextControl();
    else
        PostMessageW(GetHandle(), WM_KEYDOWN, VK_RIGHT, 0);
}

void TCustomDateTimePicker::Dispatch(TMessage& Message)
{
    // Posted behind the digit's character, so the field has changed by now.
    if (Message.Msg == ShiftFocusMessage() && Message.Msg != 0) {
        ShiftFocus();
        return;
    }
    switch (Message.Msg) {
    case WM_SETFOCUS:
        TDateTimePickerLook::Dispatch(Message);
        if (FAutoTab) {
            // A click on the first field selects it. The platform's picker
            // finds its fields where it last painted them, and a posted
            // click comes before a pending paint: paint first.
            UpdateWindow(GetHandle());
            // With a check box the click goes further right, to x 24 instead of 2, so that it does
            // not land on the box.
            const LPARAM at = GetShowCheckbox() ? MAKELPARAM(24, 2) : MAKELPARAM(2, 2);
            PostMessageW(GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        }
        return;
    case WM_KEYDOWN:
        if (FAutoTab && IsDigitKey(Message.WParam)) {
            // The old value must be taken before the inherited handler sees the key, and the
            // message posted after it; in another order ShiftFocus could compare the new value
            // with itself and never move.
            RememberFields();
            TDateTimePickerLook::Dispatch(Message);
            PostOwnMessage(GetHandle(), ShiftFocusMessage(), 0, 0);
            return;
        }
        break;
    case WM_GETDLGCODE:
        TDateTimePickerLook::Dispatch(Message);
        // Claims Tab in the time part and Shift+Tab in the date part, the two directions that lead
        // out of the pair. The opposite directions are not claimed here, so ordinary dialog
        // navigation can still move between the parts.
        if (FGridTabhandling) {
            const bool shift = GetKeyState(VK_SHIFT) < 0;
            if ((FIsTimePicker && !shift) || (!FIsTimePicker && shift))
                Message.Result |= DLGC_WANTTAB;
        }
        return;
    }
    TDateTimePickerLook::Dispatch(Message);
}

void TCustomDateTimePicker::DrawOutline(HDC DC)
{
    if (FCtl3D)
        return;
    RECT window{};
    GetWindowRect(GetHandle(), &window);
    const int w = window.right - window.left, h = window.bottom - window.top;
    TPenHandle pen(CreatePen(PS_SOLID, 1, ColorToRGB(FlatBorderColour())));
    TSelectObject select(DC, pen.Get());
    // Polyline leaves out its end point. Starting at (0, h), one pixel below the window, lets the
    // first stroke cover the corner (0, h - 1) where the outline ends.
    const POINT outline[] = {{0, h}, {0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};
    Polyline(DC, outline, 5);
    if (PlatformProbe().IsVistaOrLater() && !ThemesActive()) {
        const POINT inner[] = {{1, h - 2}, {1, 1}, {w - 2, 1}, {w - 2, h - 2}, {1, h - 2}};
        Polyline(DC, inner, 5);
    }
}

void TCustomDateTimePicker::DrawFlatBorder(HDC DC)
{
    if (FCtl3D)
        return;
    // Unlike the grid's picker this one draws it without a border colour too.
    const TColor saved = FBorderColor;
    if (FBorderColor == clNone)
        FBorderColor = clBlack;
    TDateTimePickerLook::DrawFlatBorder(DC);
    // The black was lent for this one drawing; putting the old value back keeps clNone as the
    // stored colour.
    FBorderColor = saved;
}

// --- the composite picker ----------------------------------------------------------

TAdvDateTimePicker::TAdvDateTimePicker(TComponent* AOwner)
    : TCustomDateTimePicker(AOwner), FLabelFont(New<TFont>())
{
    FBorderStyle = bsSingle;
    FCtl3D = true;
    FFocusTimer = New<TTimer>(this);
    FFocusTimer->SetEnabled(false);
    // The timer works as a single shot: CNNotify starts it, and FocusTimerFired switches it off
    // before doing anything else. The 20 ms let the change notification finish before the click is
    // made.
    FFocusTimer->SetInterval(20);
    FFocusTimer->OnTimer = [this](TObject*) { FocusTimerFired(); };
    FLabelFont->OnChange = [this](TObject*) { UpdateLabel(); };
}

// Stops the timer first so that it cannot fire into a half-destroyed picker. Each pointer is
// cleared before its control is freed, so code that runs during the freeing finds null and leaves
// the control alone.
void TAdvDateTimePicker::BeforeDestruction()
{
    FFocusTimer->SetEnabled(false);
    if (TLabel* label = std::exchange(FLabel, nullptr)) {
        label->SetParent(nullptr);
        label->Free();
    }
    if (TCustomDateTimePicker* part = std::exchange(FTimePicker, nullptr))
        part->Free();
    TCustomDateTimePicker::BeforeDestruction();
}

void TAdvDateTimePicker::CreateWnd()
{
    TCustomDateTimePicker::CreateWnd();
    // For dkDateTime the picker itself is a date picker; the time is left to FTimePicker. The same
    // mapping is used in SetKind.
    TDateTimePicker::SetKind(FKind == dkTime ? dtkTime : dtkDate);
    if (FKind == dkDateTime)
        EnsureTimePicker();
    UpdateTimePicker();
    UpdateLabel();
}

void TAdvDateTimePicker::Loaded()
{
    TCustomDateTimePicker::Loaded();
    if (!ComponentState().Contains(csDesigning)) {
        EnsureTimePicker();
        UpdateTimePicker();
        if (GetShowCheckbox() && !GetChecked()) {
            SetChecked(false);
            if (FTimePicker)
                FTimePicker->SetEnabled(false);
        }
    }
    if (FLabel && !FLabelAlwaysEnabled)
        FLabel->SetEnabled(GetEnabled());
    // Has to be recorded before UpdateLabel, which copies FLabelFont into the label only when
    // neither this flag nor the label's own parent font is set.
    FParentFnt = GetParentFont();
    UpdateLabel();
}

void TAdvDateTimePicker::SetKind(TAdvDateTimeKind Value)
{
    if (FKind == Value)
        return;
    FKind = Value;
    TDateTimePicker::SetKind(Value == dkTime ? dtkTime : dtkDate);
    if (Value == dkDateTime) {
        // Read before the time part exists: once FTimePicker is there, GetDateTime takes the time
        // from it, and the new picker's own time would replace the current one.
        const TDateTime value = GetDateTime();
        EnsureTimePicker();
        SetDateTime(value);
    }
    UpdateTimePicker();
}

// Creates the time part once, and only for dkDateTime. It stays hidden at a provisional size until
// UpdateTimePicker places and shows it. Its events are passed on as events of the composite, so a
// change of the time raises OnChange first and OnTimeChange after it.
void TAdvDateTimePicker::EnsureTimePicker()
{
    if (FKind != dkDateTime || FTimePicker)
        return;
    FTimePicker = New<TCustomDateTimePicker>(this);
    // While a form is being loaded in the designer the part stays without a parent;
    // UpdateTimePicker gives it one later.
    if (!(ComponentState().Contains(csLoading) && ComponentState().Contains(csDesigning)))
        FTimePicker->SetParent(this);
    FTimePicker->SetBounds(0, 0, 90, 17);
    FTimePicker->FIsTimePicker = true;
    FTimePicker->SetVisible(false);
    FTimePicker->SetEnabled(GetEnabled());
    FTimePicker->TDateTimePicker::SetKind(dtkTime);
    FTimePicker->OnChange = [this](TObject*) {
        DoChange();
        if (OnTimeChange)
            OnTimeChange(this);
    };
    FTimePicker->OnClick = [this](TObject*) { DoClick(); };
    FTimePicker->OnKeyPress = [this](TObject*, wchar_t& Key) { TimePickerKeyPress(Key); };
    FTimePicker->OnKeyDown = [this](TObject*, Word& Key, TShiftState Shift) { KeyDown(Key, Shift); };
    FTimePicker->SetAutoTabToNext(FAutoTabToNext);
    FTimePicker->SetAutoTab(FAutoTab);
    FTimePicker->FGridTabhandling = FGridTabhandling;
}

// Brings the time part in line with the composite: frees it when the kind no longer needs it,
// otherwise copies value, colours, font and format and then fits it to its text. Without a window,
// and outside loading, it stops before the fitting.
void TAdvDateTimePicker::UpdateTimePicker()
{
    if (!FTimePicker)
        return;
    if (FKind != dkDateTime) {
        std::exchange(FTimePicker, nullptr)->Free();
        return;
    }
    const TDateTime value = GetDateTime();
    FTimePicker->SetParent(this);
    FTimePicker->SetColor(GetColor());
    // The time can be edited only while the date counts: the composite is enabled and its check
    // box, if shown, is ticked. CM_ENABLEDCHANGED applies the same rule.
    FTimePicker->SetEnabled(GetEnabled() && (GetChecked() || !GetShowCheckbox()));
    FTimePicker->SetVisible(true);
    FTimePicker->TDateTimePicker::SetDateTime(value);
    FTimePicker->SetFormat(FTimeFormat);
    FTimePicker->GetFont()->Assign(GetFont());
    if (!HandleAllocated() && !ComponentState().Contains(csLoading))
        return;

    // The time part's width follows its text (the platform's picker may not
    // give its text as window text: then the time as the locale writes it).
    String text;
    if (FTimePicker->HandleAllocated()) {
        wchar_t buffer[256]{};
        GetWindowTextW(FTimePicker->GetHandle(), buffer, 255);
        text = buffer;
    }
    if (text.empty())
        text = FTimeFormat.empty() ? TimeToStr(value) : FormatDateTime(FTimeFormat, value);
    const int width = TextWidth(text, GetFont()) + 31;
    const TPlatformProbe& probe = PlatformProbe();
    const int W = GetWidth(), H = GetHeight();
    // A bevel takes room inside the picker's frame.
    const bool bevelled =
        GetBevelKind() != bkNone && (GetBevelInner() != bvNone || GetBevelOuter() != bvNone);
    const int B = bevelled ? 4 : 0;
    // Places the part from the right edge, so that room stays free beyond it. With W 200 and a
    // text 60 wide, width is 91; under themes other than Metro the left edge is 200 - 91 - 34 =
    // 75, and a bevel moves it to 71 and takes 4 more from the height.
    if (!probe.IsVistaOrLater())
        FTimePicker->SetBounds(W - width - 21, -2, width, H);
    else if (!probe.ComCtl6())
        FTimePicker->SetBounds(W - width - B - 23, -2, width, H - B);
    else if (!ThemesActive())
        FTimePicker->SetBounds(W - width - B - 21, 2, width, H - B - 4);
    else if (IsMetro())
        FTimePicker->SetBounds(W - width - B - 21, 1, width, H - B - 2);
    else
        FTimePicker->SetBounds(W - width - B - 34, 1, width, H - B - 2);
}

TDateTime TAdvDateTimePicker::GetDateTime()
{
    const TDateTime own = TDateTimePicker::GetDateTime();
    if (!FTimePicker)
        return own;
    const TDateTime time = FTimePicker->TDateTimePicker::GetDateTime();
    const TDateTime value = std::floor(own) + (time - std::floor(time));
    // Written only when it differs: setting the platform's picker ends the
    // field being typed in.
    if (std::fabs(value - own) > 1e-9 && HandleAllocated() && (!GetShowCheckbox() || checked_))
        WriteSystemTime(value, true);
    dateTime_ = value;
    return value;
}

// Drops the milliseconds and writes both parts. With FNullDateIsToday a value without a day takes
// today's date, so 0.5 becomes today at noon. The time part may still receive day 0 then, which
// does no harm because GetDateTime uses only its fraction.
void TAdvDateTimePicker::SetDateTime(TDateTime Value)
{
    const TDateTime time = WholeSeconds(Value);
    const TDateTime day = std::floor(Value);
    if (day != 0 || !FNullDateIsToday)
        TDateTimePicker::SetDateTime(day + time);
    else
        TDateTimePicker::SetDateTime(Date() + time);
    EnsureTimePicker();
    if (FTimePicker)
        FTimePicker->TDateTimePicker::SetDateTime(day + time);
}

TDateTime TAdvDateTimePicker::GetDate() { return std::floor(TDateTimePicker::GetDateTime()); }

void TAdvDateTimePicker::SetDate(TDateTime Value)
{
    const TDateTime now = GetDateTime();
    SetDateTime(std::floor(Value) + WholeSeconds(now - std::floor(now)));
}

TDateTime TAdvDateTimePicker::GetTime()
{
    if (FKind == dkDateTime && FTimePicker) {
        const TDateTime t = FTimePicker->TDateTimePicker::GetDateTime();
        return t - std::floor(t);
    }
    return TDateTimePicker::GetTime();
}

void TAdvDateTimePicker::SetTime(TDateTime Value)
{
    SetDateTime(GetDate() + (Value - std::floor(Value)));
    // A new time can have a wider or narrower text, so the part is fitted again; SetDateTime does
    // not do that.
    UpdateTimePicker();
}

void TAdvDateTimePicker::SetTimeFormat(const String& Value)
{
    FTimeFormat = Value;
    if (FTimePicker)
        FTimePicker->SetFormat(Value);
    // With dkTime there is no separate time part and the picker itself shows the time, so it takes
    // the format.
    if (FKind == dkTime)
        SetFormat(Value);
    UpdateTimePicker();
}

// Each picker handles its own key messages, so the setting has to be the same on both.
// EnsureTimePicker copies it to a part created later.
void TAdvDateTimePicker::SetAutoTab(bool Value)
{
    TCustomDateTimePicker::SetAutoTab(Value);
    if (FTimePicker)
        FTimePicker->SetAutoTab(Value);
}

void TAdvDateTimePicker::SetAutoTabToNext(bool Value)
{
    TCustomDateTimePicker::SetAutoTabToNext(Value);
    if (FTimePicker)
        FTimePicker->SetAutoTabToNext(Value);
}

void TAdvDateTimePicker::SetBorderStyle(TBorderStyle Value)
{
    TCustomDateTimePicker::SetBorderStyle(Value);
    UpdateTimePicker();
}

void TAdvDateTimePicker::DoChange()
{
    if (OnChange)
        OnChange(this);
}

void TAdvDateTimePicker::DoClick()
{
    if (OnClick)
        OnClick(this);
}

void TAdvDateTimePicker::RememberFields()
{
    TCustomDateTimePicker::RememberFields();
    const TDateParts parts = DateParts(TDateTimePicker::GetDateTime());
    Fy = parts.year;
    Fm = parts.month;
    Fd = parts.day;
}

// Compares the date with the remembered one to see which field was edited. With a format, its last
// letter names the final field: for "dd/MM/yyyy" a changed year passes the focus to the time part,
// while a changed day or month posts a right-arrow key. Without a format the year is taken as the
// final field. An unchanged date moves nothing.
void TAdvDateTimePicker::ShiftFocus()
{
    if (FKind == dkTime) {
        TCustomDateTimePicker::ShiftFocus();
        return;
    }
    const TDateParts now = DateParts(TDateTimePicker::GetDateTime());
    const bool dayChanged = now.day != Fd, monthChanged = now.month != Fm, yearChanged = now.year != Fy;
    auto nextField = [this] { PostMessageW(GetHandle(), WM_KEYDOWN, VK_RIGHT, 0); };
    // Does nothing when there is no time part or it cannot take the focus, for instance while the
    // check box is cleared.
    auto focusTime = [this] {
        if (FTimePicker && FTimePicker->CanFocus())
            FTimePicker->SetFocus();
    };
    const String format = GetFormat();
    if (!format.empty()) {
        const wchar_t last = format.back();
        const bool lastEdited = ((last == L'd' || last == L'D') && dayChanged)
                                || ((last == L'm' || last == L'M') && monthChanged)
                                || ((last == L'y' || last == L'Y') && yearChanged);
        if (lastEdited)
            focusTime();
        else if (dayChanged || monthChanged || yearChanged)
            nextField();
        return;
    }
    if (dayChanged || monthChanged)
        nextField();
    else if (yearChanged) {
        if (FKind == dkDate)
            FocusNextControl();
        else
            focusTime();
    }
}

// Takes over the picker's notifications while a check box is shown; without one the inherited
// handling does it all. In the check box case, codes not listed here are not passed on.
void TAdvDateTimePicker::CNNotify(TMessage& Message)
{
    if (!GetShowCheckbox()) {
        TCustomDateTimePicker::CNNotify(Message);
        return;
    }
    auto* header = reinterpret_cast<NMHDR*>(Message.LParam);
    switch (header->code) {
    case DTN_DATETIMECHANGE: {
        // Compares dateTime_ from before and after the inherited handling to find the field that
        // changed, and picks a client point for FocusTimerFired to click. The year is tested
        // first, so a change from 31 December to 1 January of the next year picks the year's
        // point. The negative x means that no date field changed, and then the timer is not
        // started.
        Fpt = POINT{-1, -1};
        const TDateParts before = DateParts(dateTime_);
        TCustomDateTimePicker::CNNotify(Message);
        const TDateParts after = DateParts(dateTime_);
        if (after.year != before.year)
            Fpt = POINT{80, 5};
        else if (after.month != before.month)
            Fpt = POINT{46, 5};
        else if (after.day != before.day)
            Fpt = POINT{28, 5};
        if (Fpt.x >= 0)
            FFocusTimer->SetEnabled(true);
        // FIgnoreTimePickerCheck skips this for a single notification: it is cleared at the end of
        // the method. GDT_NONE is the platform's report that the check box is cleared, so the time
        // part is disabled with it.
        if (!FIgnoreTimePickerCheck && FTimePicker) {
            const bool noDate = reinterpret_cast<NMDATETIMECHANGE*>(Message.LParam)->dwFlags == GDT_NONE;
            FTimePicker->SetEnabled(GetEnabled() && checked_ && !noDate);
        }
        break;
    }
    case DTN_USERSTRINGA:
    case DTN_USERSTRINGW: {
        auto* user = reinterpret_cast<NMDATETIMESTRINGW*>(Message.LParam);
        const String text = header->code == DTN_USERSTRINGW && user->pszUserString ? user->pszUserString : L"";
        TDateTime value = 0;
        bool accepted = TryStrToDateTime(text, value);
        // The handler is called whether or not the text parsed, and before the reply is filled in
        // below.
        if (OnUserInput)
            OnUserInput(this, text, value, accepted);
        // Text that did not parse is refused and the date stays; it never
        // becomes 30 December 1899.
        user->dwFlags = accepted ? GDT_VALID : GDT_ERROR;
        if (accepted)
            DateTimeToSystemTime(value, user->st);
        break;
    }
    case DTN_DROPDOWN:
    case DTN_CLOSEUP:
        TCustomDateTimePicker::CNNotify(Message);
        break;
    default:
        break;
    }
    FIgnoreTimePickerCheck = false;
}

// Clicks the field chosen by CNNotify with simulated mouse input, then puts the pointer back where
// it was. Nothing is clicked while the calendar is open, since a click outside would close it.
void TAdvDateTimePicker::FocusTimerFired()
{
    FFocusTimer->SetEnabled(false);
    if (!GetShowCheckbox() || GetDroppedDown() || !HandleAllocated())
        return;
    const POINT target = ClientToScreen(Fpt);
    // The click is meant for the picker's field: when another window lies
    // on that point it would land there, so then nothing is clicked.
    if (WindowFromPoint(target) != GetHandle())
        return;
    POINT was{};
    GetCursorPos(&was);
    // Absolute mouse input measures the primary screen from 0 to 65535. At a width of 1920, x 1919
    // becomes 65535 and x 960 becomes 32784. The max keeps the divisor from being zero.
    auto absolute = [](POINT p, DWORD flags) {
        INPUT in{};
        in.type = INPUT_MOUSE;
        in.mi.dx = static_cast<LONG>(p.x * 65535 / std::max(1, GetSystemMetrics(SM_CXSCREEN) - 1));
        in.mi.dy = static_cast<LONG>(p.y * 65535 / std::max(1, GetSystemMetrics(SM_CYSCREEN) - 1));
        in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
        SendInput(1, &in, sizeof in);
    };
    absolute(target, MOUSEEVENTF_MOVE);
    absolute(target, MOUSEEVENTF_LEFTDOWN);
    absolute(target, MOUSEEVENTF_LEFTUP);
    absolute(was, MOUSEEVENTF_MOVE);
}

void TAdvDateTimePicker::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_PAINT:
        if (FFirstRun) {
            // Cleared before the call, so that a paint caused by the new layout does not start the
            // fitting again.
            FFirstRun = false;
            UpdateTimePicker();
        }
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        TCustomDateTimePicker::Dispatch(Message);
        if (FLabel && FFocusLabel && !ComponentState().Contains(csLoading)) {
            TFontStyles style = FLabel->GetFont()->GetStyle();
            if (Message.Msg == WM_SETFOCUS)
                style << fsBold;
            else
                style >> fsBold;
            FLabel->GetFont()->SetStyle(style);
        }
        return;
    case CM_ENABLEDCHANGED:
        TCustomDateTimePicker::Dispatch(Message);
        if (FTimePicker)
            FTimePicker->SetEnabled(GetEnabled() && (GetChecked() || !GetShowCheckbox()));
        if (FLabel && !FLabelAlwaysEnabled)
            FLabel->SetEnabled(GetEnabled());
        return;
    case CM_SHOWINGCHANGED:
    case CM_VISIBLECHANGED:
        TCustomDateTimePicker::Dispatch(Message);
        // The label is a child of the picker's parent, not of the picker, so it does not disappear
        // with it and has to be switched here. The enabled state is passed on above for the same
        // reason.
        if (FLabel)
            FLabel->SetVisible(GetVisible());
        return;
    case WM_SIZE:
        TCustomDateTimePicker::Dispatch(Message);
        // The time part is placed from the right edge, so a new width or height moves or resizes
        // it.
        UpdateTimePicker();
        return;
    }
    TCustomDateTimePicker::Dispatch(Message);
}

// --- the label ---------------------------------------------------------------------

void TAdvDateTimePicker::SetLabelCaption(const String& Value)
{
    if (!FLabel) {
        FLabel = New<TLabel>(this);
        FLabel->SetParent(GetParent());
        FLabel->SetFocusControl(this);
        FLabel->GetFont()->Assign(FLabelFont.get());
        FLabel->SetParentFont(GetParentFont());
        FLabel->OnClick = [this](TObject*) {
            if (OnLabelClick)
                OnLabelClick(this);
        };
        FLabel->OnDblClick = [this](TObject*) {
            if (OnLabelDblClick)
                OnLabelDblClick(this);
        };
    }
    FLabel->SetCaption(Value);
    UpdateLabel();
}

void TAdvDateTimePicker::SetLabelPosition(TLabelPosition Value)
{
    FLabelPosition = Value;
    UpdateLabel();
}

void TAdvDateTimePicker::SetLabelMargin(int Value)
{
    FLabelMargin = Value;
    UpdateLabel();
}

void TAdvDateTimePicker::SetLabelTransparent(bool Value)
{
    FLabelTransparent = Value;
    UpdateLabel();
}

void TAdvDateTimePicker::SetLabelAlwaysEnabled(bool Value)
{
    FLabelAlwaysEnabled = Value;
    if (FLabel && Value) {
        FLabel->SetEnabled(true);
        FLabel->Invalidate();
    }
}

// Ignored while the picker uses its parent's font. Otherwise the font's OnChange, set in the
// constructor, carries the new font to the label through UpdateLabel.
void TAdvDateTimePicker::SetLabelFont(TFont* Value)
{
    if (!GetParentFont())
        FLabelFont->Assign(Value);
}

void TAdvDateTimePicker::SetParent(TWinControl* AParent)
{
    TCustomDateTimePicker::SetParent(AParent);
    if (FLabel) {
        FLabel->SetParent(AParent);
        UpdateLabel();
    }
}

// The room for the label is settled before the inherited call, which takes the bounds. UpdateLabel
// has to follow it, because PositionLabel reads the picker's new position and size.
void TAdvDateTimePicker::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    LeaveRoomForLabel(AttachedLabelPlace(FLabelPosition), GetAlign(), FLabel, FLabelMargin, ALeft, ATop, AWidth);
    TCustomDateTimePicker::SetBounds(ALeft, ATop, AWidth, AHeight);
    UpdateLabel();
}

void TAdvDateTimePicker::UpdateLabel()
{
    if (!FLabel || !FLabel->GetParent())
        return;
    FLabel->SetTransparent(FLabelTransparent);
    if (!FParentFnt && !FLabel->GetParentFont())
        FLabel->GetFont()->Assign(FLabelFont.get());
    // A font taken again keeps the mark of the focus the picker has.
    if (FFocusLabel && HandleAllocated() && Focused() && !FLabel->GetFont()->GetStyle().Contains(fsBold))
        FLabel->GetFont()->SetStyle(FLabel->GetFont()->GetStyle() << fsBold);
    // Placing waits until the parent has a window; CreateWnd calls UpdateLabel again when the
    // picker gets its own.
    if (FLabel->GetParent()->HandleAllocated())
        PositionLabel();
}

void TAdvDateTimePicker::PositionLabel()
{
    const TRect bounds(GetLeft(), GetTop(), GetLeft() + GetWidth(), GetTop() + GetHeight());
    // A single border stands out of the centring.
    const TPoint at = AttachedLabelOrigin(AttachedLabelPlace(FLabelPosition), bounds, FLabel->GetWidth(),
                                          FLabel->GetHeight(), AttachedLabelCaptionWidth(FLabel), FLabelMargin,
                                          FBorderStyle == bsSingle ? 2 : 0);
    FLabel->SetBounds(at.x, at.y, FLabel->GetWidth(), FLabel->GetHeight());
    FLabel->SetVisible(GetVisible());
}
