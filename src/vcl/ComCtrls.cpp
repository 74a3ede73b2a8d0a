/*
 * Wraps the platform's date-and-time picker in properties that work with or without a window.
 * Fields hold the value, the check mark, the range and the style choices; CreateParams turns the
 * choices into window styles, and CreateWnd sends the rest to the new window. A setter that alters
 * a style recreates the window, so DestroyWnd first reads the value back. Once CreateWnd has set
 * windowHasValue_, the window is asked for the current value. The user's changes arrive as
 * CN_NOTIFY, and CNNotify updates the fields before it raises the event.
 */
#include "ComCtrls.h"

#include "SysUtils.h"
#include <cmath>
#include <commctrl.h>

TDateTimePicker::TDateTimePicker(TComponent* AOwner)
    : TWinControl(AOwner)
{
    dateTime_ = Now();
    SetBounds(0, 0, 186, 21);
    SetTabStop(true);
}

void TDateTimePicker::CreateParams(TCreateParams& Params)
{
    // The class exists once the common controls have registered it.
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_DATE_CLASSES};
    InitCommonControlsEx(&icc);
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, DATETIMEPICK_CLASSW);
    if (kind_ == dtkTime)
        Params.Style |= DTS_TIMEFORMAT;
    else if (dateFormat_ == dfLong)
        Params.Style |= DTS_LONGDATEFORMAT;
    if (showCheckbox_)
        Params.Style |= DTS_SHOWNONE;
    // A time picker needs no extra flag: DTS_TIMEFORMAT already contains the up-down bit.
    if (dateMode_ == dmUpDown && kind_ != dtkTime)
        Params.Style |= DTS_UPDOWN;
    if (parseInput_)
        Params.Style |= DTS_APPCANPARSE;
}

void TDateTimePicker::CreateWnd()
{
    // Until the stored value is in the new window, the window's own value
    // (today) must not be read back over it.
    windowHasValue_ = false;
    TWinControl::CreateWnd();
    // A new window starts with the locale's format, so an empty format_ needs no message.
    if (!format_.empty())
        SendMessageW(GetHandle(), DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(format_.c_str()));
    WriteRange();
    // Without a check box there is no "no date" state, so the value is then written as valid
    // whatever checked_ says.
    WriteSystemTime(dateTime_, !showCheckbox_ || checked_);
    windowHasValue_ = true;
}

// Both reads need the living window, so they come before the base class destroys it; their results
// stay in dateTime_ and checked_.
void TDateTimePicker::DestroyWnd()
{
    // Keep what the window holds for the next one.
    GetDateTime();
    GetChecked();
    TWinControl::DestroyWnd();
}

void TDateTimePicker::WriteSystemTime(TDateTime Value, bool Valid)
{
    // Stored also when Valid is false: unchecking clears the window's date, but dateTime_ keeps it
    // for the next check.
    dateTime_ = Value;
    if (!HandleAllocated())
        return;
    SYSTEMTIME st{};
    DateTimeToSystemTime(Value, st);
    SendMessageW(GetHandle(), DTM_SETSYSTEMTIME, Valid ? GDT_VALID : GDT_NONE, reinterpret_cast<LPARAM>(&st));
}

TDateTime TDateTimePicker::GetDateTime()
{
    if (HandleAllocated() && windowHasValue_) {
        SYSTEMTIME st{};
        // An unchecked picker answers GDT_NONE and gives no date, so the last known value stands.
        if (SendMessageW(GetHandle(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) == GDT_VALID)
            dateTime_ = SystemTimeToDateTime(st);
    }
    return dateTime_;
}

void TDateTimePicker::SetDateTime(TDateTime Value)
{
    WriteSystemTime(Value, true);
    if (showCheckbox_)
        checked_ = true;
}

// A date-time counts days, with the time as the fraction: 45000.75 has the date 45000 and the time
// 0.75, which is 18:00.
TDateTime TDateTimePicker::GetDate() { return std::floor(GetDateTime()); }
TDateTime TDateTimePicker::GetTime()
{
    const TDateTime v = GetDateTime();
    return v - std::floor(v);
}

// Replaces the whole days and keeps the time of day: with 45000.75 stored, SetDate(45010.2) gives
// 45010 + 0.75 = 45010.75.
void TDateTimePicker::SetDate(TDateTime Value) { SetDateTime(std::floor(Value) + GetTime()); }
void TDateTimePicker::SetTime(TDateTime Value) { SetDateTime(GetDate() + (Value - std::floor(Value))); }

void TDateTimePicker::SetKind(TDateTimeKind Value)
{
    if (kind_ == Value)
        return;
    // Set before the window is recreated, since CreateParams reads the field for the new style.
    // The other setters that call RecreateWnd keep the same order.
    kind_ = Value;
    if (HandleAllocated())
        RecreateWnd();
}

void TDateTimePicker::SetDateFormat(TDTDateFormat Value)
{
    if (dateFormat_ == Value)
        return;
    dateFormat_ = Value;
    if (HandleAllocated())
        RecreateWnd();
}

void TDateTimePicker::SetFormat(const String& Value)
{
    // The format can change in a living window; a null pointer brings back the locale's own.
    format_ = Value;
    if (HandleAllocated())
        SendMessageW(GetHandle(), DTM_SETFORMATW, 0,
                     format_.empty() ? 0 : reinterpret_cast<LPARAM>(format_.c_str()));
}

void TDateTimePicker::SetShowCheckbox(bool Value)
{
    if (showCheckbox_ == Value)
        return;
    showCheckbox_ = Value;
    if (HandleAllocated())
        RecreateWnd();
}

bool TDateTimePicker::GetChecked()
{
    if (HandleAllocated() && windowHasValue_ && showCheckbox_) {
        SYSTEMTIME st{};
        checked_ = SendMessageW(GetHandle(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) == GDT_VALID;
    }
    return checked_;
}

void TDateTimePicker::SetChecked(bool Value)
{
    checked_ = Value;
    // Without a check box the mark is merely remembered; with one, the stored date goes back into
    // the window together with it.
    if (showCheckbox_)
        WriteSystemTime(dateTime_, Value);
}

void TDateTimePicker::SetParseInput(bool Value)
{
    if (parseInput_ == Value)
        return;
    parseInput_ = Value;
    if (HandleAllocated())
        RecreateWnd();
}

void TDateTimePicker::SetDateMode(TDTDateMode Value)
{
    if (dateMode_ == Value)
        return;
    dateMode_ = Value;
    if (HandleAllocated())
        RecreateWnd();
}

void TDateTimePicker::SetMinDate(TDateTime Value)
{
    minDate_ = Value;
    WriteRange();
}

void TDateTimePicker::SetMaxDate(TDateTime Value)
{
    maxDate_ = Value;
    WriteRange();
}

// Zero in a field means no limit on that side. The flags tell the control which of the two entries
// count, so an unset one may stay zeroed.
void TDateTimePicker::WriteRange()
{
    if (!HandleAllocated())
        return;
    SYSTEMTIME range[2]{};
    WPARAM flags = 0;
    if (minDate_ != 0) {
        DateTimeToSystemTime(std::floor(minDate_), range[0]);
        flags |= GDTR_MIN;
    }
    // 86399 of a day's 86400 seconds is 23:59:59, while the lower limit is cut to midnight.
    if (maxDate_ != 0) {
        // The whole last day is inside the range.
        DateTimeToSystemTime(std::floor(maxDate_) + 86399.0 / 86400.0, range[1]);
        flags |= GDTR_MAX;
    }
    SendMessageW(GetHandle(), DTM_SETRANGE, flags, reinterpret_cast<LPARAM>(range));
}

bool TDateTimePicker::GetDroppedDown()
{
    // Wine keeps its calendar window while it is closed: only a shown one is dropped.
    if (!HandleAllocated())
        return false;
    const HWND calendar = reinterpret_cast<HWND>(SendMessageW(GetHandle(), DTM_GETMONTHCAL, 0, 0));
    return calendar && IsWindowVisible(calendar);
}

void TDateTimePicker::Change()
{
    if (OnChange)
        OnChange(this);
}

void TDateTimePicker::Dispatch(TMessage& Message)
{
    if (Message.Msg == CN_NOTIFY) {
        CNNotify(Message);
        return;
    }
    TWinControl::Dispatch(Message);
}

void TDateTimePicker::CNNotify(TMessage& Message)
{
    auto* header = reinterpret_cast<NMHDR*>(Message.LParam);
    switch (header->code) {
    case DTN_DATETIMECHANGE: {
        auto* change = reinterpret_cast<NMDATETIMECHANGE*>(Message.LParam);
        // Another flag means the user cleared the check box; dateTime_ then keeps the last date.
        if (change->dwFlags == GDT_VALID) {
            dateTime_ = SystemTimeToDateTime(change->st);
            checked_ = true;
        } else {
            checked_ = false;
        }
        Change();
        break;
    }
    case DTN_USERSTRINGW: {
        auto* user = reinterpret_cast<NMDATETIMESTRINGW*>(Message.LParam);
        const String text = user->pszUserString ? user->pszUserString : L"";
        // The handler gets the parsed value and the verdict by reference and can overrule both.
        // For a word that does not parse, allow starts false and value is the current date; the
        // handler may set a date and allow it.
        TDateTime value = dateTime_;
        bool allow = TryStrToDateTime(text, value);
        if (OnUserInput)
            OnUserInput(this, text, value, allow);
        user->dwFlags = allow ? GDT_VALID : GDT_ERROR;
        // The control reads st only when the flag says valid, so a refused text leaves it
        // untouched.
        if (allow)
            DateTimeToSystemTime(value, user->st);
        break;
    }
    case DTN_DROPDOWN:
        if (OnDropDown)
            OnDropDown(this);
        break;
    case DTN_CLOSEUP:
        if (OnCloseUp)
            OnCloseUp(this);
        break;
    default:
        TWinControl::Dispatch(Message);
    }
}
