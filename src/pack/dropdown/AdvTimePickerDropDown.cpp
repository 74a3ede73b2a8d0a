// The time edit. Its text, Time and the popup clock follow each other: a
// text change is parsed into Time, Time writes the text, and every completed
// clock move writes Time while the popup is open. FInternalCall is raised
// only around the editor's own mask and text writes that must not be parsed.
#include "AdvTimePickerDropDown.h"

#include "AdvUtil.h"
#include "ScopeExit.h"
#include "SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// Pads with leading zeros to two places, so 7 gives "07". A longer number is not cut: 123 stays
// "123".
String TwoDigitText(int Value)
{
    String s = IntToStr(Value);
    while (s.size() < 2)
        s.insert(0, 1, L'0');
    return s;
}

// The first character, and the second if any, are digits; an empty text
// passes. The rest must be digits too, or the number would not convert.
bool IsTimeNumberText(const String& S)
{
    return std::all_of(S.begin(), S.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// Expects only digits, which IsTimeNumberText has checked; an empty text gives 0, so a part left
// blank counts as zero. The cap at 1000000 keeps a long run of digits from overflowing int while
// leaving it far above 23 and 59, so the range test in ParseText still rejects it.
int NumberValue(const String& S)
{
    int value = 0;
    for (wchar_t c : S)
        value = std::min(value * 10 + (c - L'0'), 1000000);
    return value;
}

// The same time of day to the millisecond.
bool SameTimeOfDay(TDateTime A, TDateTime B)
{
    // Taking off the floor drops the day: 1.5 and 0.5 are both noon and both become 43200000 ms.
    // Rounding to whole milliseconds keeps tiny differences in the fractions from counting as
    // another time.
    const double a = A - std::floor(A), b = B - std::floor(B);
    return std::llround(a * 86400000.0) == std::llround(b * 86400000.0);
}

} // namespace

TAdvTimePickerDropDown::TAdvTimePickerDropDown(TComponent* AOwner)
    : TAdvCustomDropDown(AOwner), FWatchAppearance(New<TWatchAppearance>()), FWatchSettings(New<TWatchSettings>())
{
    // Changes reach the clock when the popup opens.
    FWatchAppearance->OnChange = [](TObject*) {};
}

TAdvTimePickerDropDown::~TAdvTimePickerDropDown() = default;

void TAdvTimePickerDropDown::AfterConstruction()
{
    TAdvCustomDropDown::AfterConstruction();
    FShowTimePicker = false;
    SetEditorEnabled(false);
    SetDropDownEnabled(true);
    FShowSeconds = true;
    {
        // FShowSeconds has to be set before this block, since both the mask and the text format
        // read it. The raised flag makes ParseText ignore the change that writing the first
        // 00:00:00 may bring.
        FInternalCall = true;
        TScopeExit lower([this] { FInternalCall = false; });
        ApplyTimeMask();
        SetRawText(FormatTimeText(0, 0, 0));
    }
    FShowWatchAMPM = true;
    FShowWatchNumbers = true;
    FAnimation = true;
    FAnimationFactor = 10;
    FDropDownHeader->SetVisible(false);
    FDropDownFooter->SetVisible(false);
}

// ---------------------------------------------------------------------------
// Text.

String TAdvTimePickerDropDown::FormatTimeText(Word H, Word M, Word S) const
{
    const String sep(1, FormatSettings.TimeSeparator);
    String text = TwoDigitText(H) + sep + TwoDigitText(M);
    if (FShowSeconds)
        text += sep + TwoDigitText(S);
    return text;
}

// In the mask 9 is an optional digit and 0 a required one, so the hour may have a single digit.
// The field 1 keeps the separators in the text, where ParseText counts them, and the last field
// makes a blank a space, which ParseText reads as zero.
void TAdvTimePickerDropDown::ApplyTimeMask()
{
    const String sep(1, FormatSettings.TimeSeparator);
    SetEditMask(FShowSeconds ? L"!90" + sep + L"00" + sep + L"00;1; " : L"!90" + sep + L"00;1; ");
}

// An empty text drops the mask, as a masked edit would still show its separators; any other text
// brings the mask back first. The flag covers only the mask change. It is down again before the
// base writes the text, so the change that follows is parsed into Time.
void TAdvTimePickerDropDown::SetText(const String& Value)
{
    {
        FInternalCall = true;
        TScopeExit lower([this] { FInternalCall = false; });
        if (!Value.empty())
            ApplyTimeMask();
        else
            SetEditMask(String());
    }
    TAdvCustomDropDown::SetText(Value);
}

void TAdvTimePickerDropDown::Change()
{
    // While the base's Change runs, Time still holds the value from before the edit; it follows
    // only with the parse after it.
    TAdvCustomDropDown::Change();
    ParseText();
}

// Splits the text at the separators and takes it over only when every part is a number in range;
// on each early return Time and the text stay untouched. The separator count must fit
// FShowSeconds, two with seconds and one without, which also guarantees that the searches below
// find theirs.
void TAdvTimePickerDropDown::ParseText()
{
    const String text = GetText();
    if (text.empty() || FInternalCall)
        return;
    const wchar_t sep = FormatSettings.TimeSeparator;
    if (CountChar(sep, text) != (FShowSeconds ? 2 : 1))
        return;
    String s = text;
    // A blank counts as a zero in its own place: " 9:05:00" reads as 09:05:00, but "1 :30:00"
    // reads as 10:30:00.
    std::replace(s.begin(), s.end(), L' ', L'0');
    const size_t first = s.find(sep);
    const String hourText = Trim(s.substr(0, first));
    if (!IsTimeNumberText(hourText))
        return;
    const String rest = Trim(s.substr(first + 1));
    const size_t second = rest.find(sep);
    const String minuteText = FShowSeconds ? Trim(rest.substr(0, second)) : rest;
    if (!IsTimeNumberText(minuteText))
        return;
    String secondText;
    if (FShowSeconds) {
        secondText = Trim(rest.substr(second + 1));
        if (!IsTimeNumberText(secondText))
            return;
    }
    const int hour = NumberValue(hourText);
    const int minute = NumberValue(minuteText);
    const int sec = FShowSeconds ? NumberValue(secondText) : 0;
    // A typed 25:00:00 is no time: Time and the text stay as they are.
    TDateTime parsed = 0;
    if (hour > 23 || minute > 59 || sec > 59 || !TryEncodeTime(hour, minute, sec, 0, parsed))
        return;
    // The new value has neither a day nor milliseconds, so whatever Time carried of them is gone
    // after a parse.
    FTime = parsed;
    const String canonical = FormatTimeText(hour, minute, sec);
    // Only a full hour is rewritten: " 7:  :  " becomes "07:00:00", while " 7:05:00" stays as
    // typed. If the rewrite is parsed again, the text already equals its canonical form, and so
    // the recursion ends.
    if (canonical != text && minute == 0 && sec == 0) {
        FInternalCall = true;
        TScopeExit lower([this] { FInternalCall = false; });
        SetText(canonical);
    }
}

void TAdvTimePickerDropDown::SetTime(TDateTime Value)
{
    // The whole value is compared, day included. An equal one writes neither the text nor the
    // clock, which is why SetShowSeconds has to change FTime before it calls this.
    if (Value == FTime)
        return;
    // Emptying the text through SetText removed the mask, so it has to return before a time is
    // written into an editable field.
    if (FEditorEnabled && Value != 0 && GetEditMask().empty()) {
        FInternalCall = true;
        TScopeExit lower([this] { FInternalCall = false; });
        ApplyTimeMask();
    }
    // Time is stored before the text is written, because parsing that text sets Time again, cut to
    // what the text shows: with seconds hidden, 14:30:45 is written as 14:30 and parsed back as
    // 14:30:00.
    FTime = Value;
    Word h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(Value, h, m, s, ms);
    SetRawText(FormatTimeText(h, m, s));
    // Without a window no change notification comes to parse the text.
    if (!HandleAllocated())
        ParseText();
    // The popup's controls are written only while it is open; BeforeDropDown loads them at the
    // next opening.
    if (FDroppedDown && FWatch) {
        FWatch->SetTime(Value);
        if (FShowTimePicker && FTimePicker)
            FTimePicker->SetTime(Value);
    }
}

void TAdvTimePickerDropDown::SetShowSeconds(bool Value)
{
    if (Value == FShowSeconds)
        return;
    FShowSeconds = Value;
    // Kept aside because the text and the mask are torn down and rebuilt below, and Time has to
    // come out the same.
    const TDateTime t = FTime;
    {
        FInternalCall = true;
        TScopeExit lower([this] { FInternalCall = false; });
        SetEditMask(String());
        SetText(String());
    }
    FInternalCall = false;
    ApplyTimeMask();
    // One day more is the same time of day but a different value, so SetTime does not return early
    // and writes the text in the new format. With t at 0.5, FTime is 1.5 for this one call.
    FTime = t + 1;
    SetTime(t);
}

void TAdvTimePickerDropDown::DoExit()
{
    TAdvCustomDropDown::DoExit();
    // Lowered first because ParseText does nothing while the flag is up, and the text left in the
    // field must reach Time.
    FInternalCall = false;
    ParseText();
}

// ---------------------------------------------------------------------------
// Up and Down change the part under the caret.

void TAdvTimePickerDropDown::KeyDown(Word& Key, TShiftState Shift)
{
    // The base goes first and gets Key by reference, so the tests below see whatever it leaves
    // there.
    TAdvCustomDropDown::KeyDown(Key, Shift);
    if (GetKeyState(VK_MENU) < 0 || Shift.Contains(ssAlt) || Shift.Contains(ssCtrl))
        return;
    if (Key != VK_UP && Key != VK_DOWN)
        return;
    const bool up = Key == VK_UP;
    const String text = GetText();
    const int caret = HandleAllocated() ? GetSelStart() : 0;
    Word h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(FTime, h, m, s, ms);
    const wchar_t sep = FormatSettings.TimeSeparator;
    const size_t firstAt = text.find(sep);
    // a is the position just after the first separator, and b below is the same within the rest.
    // For "12:34:56" both are 3: carets 0 to 2 change the hour, 3 to 5 the minute, and from 6 on
    // the second. Without any separator a is 0 and the minute changes.
    const int a = firstAt == String::npos ? 0 : static_cast<int>(firstAt) + 1;
    if (caret < a) {
        // Each part wraps within itself and carries nothing over: hours 23 and 0 are neighbours,
        // as are 59 and 0 for minutes and seconds.
        ChangeHour(up ? (h == 0 ? 23 : h - 1) : (h == 23 ? 0 : h + 1));
    } else {
        const String rest = text.substr(static_cast<size_t>(std::min<int>(a, static_cast<int>(text.size()))));
        const size_t secondAt = rest.find(sep);
        const int b = secondAt == String::npos ? 0 : static_cast<int>(secondAt) + 1;
        if (FShowSeconds && b > 0 && caret - a >= b)
            ChangeSecond(up ? (s == 0 ? 59 : s - 1) : (s == 59 ? 0 : s + 1));
        else
            ChangeMinute(up ? (m == 0 ? 59 : m - 1) : (m == 59 ? 0 : m + 1));
    }
    // SetTime has rewritten the whole text, so the caret is put back; the next key press then
    // changes the same part.
    if (HandleAllocated())
        SetSelStart(caret);
}

// A value out of range or equal to the current hour changes nothing and raises no event. The other
// parts are taken from Time and encoded again, and OnTimeChange comes after SetTime, so its
// handler reads the new time. ChangeMinute and ChangeSecond work the same way.
void TAdvTimePickerDropDown::ChangeHour(int Value)
{
    Word h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(FTime, h, m, s, ms);
    if (Value == h || Value > 23 || Value < 0)
        return;
    SetTime(EncodeTime(Value, m, s, ms));
    if (OnTimeChange)
        OnTimeChange(this);
}

void TAdvTimePickerDropDown::ChangeMinute(int Value)
{
    Word h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(FTime, h, m, s, ms);
    if (Value == m || Value > 59 || Value < 0)
        return;
    SetTime(EncodeTime(h, Value, s, ms));
    if (OnTimeChange)
        OnTimeChange(this);
}

void TAdvTimePickerDropDown::ChangeSecond(int Value)
{
    Word h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(FTime, h, m, s, ms);
    if (Value == s || Value > 59 || Value < 0)
        return;
    SetTime(EncodeTime(h, m, Value, ms));
    if (OnTimeChange)
        OnTimeChange(this);
}

// ---------------------------------------------------------------------------
// The popup.

void TAdvTimePickerDropDown::CreateDropDownForm()
{
    TAdvCustomDropDown::CreateDropDownForm();
    // The panel and the clock are made once and reused if the form is created again. The clock
    // fills the panel, and the panel is the control the popup shows.
    if (!FPanel) {
        FPanel = New<TPanel>(this);
        FPanel->SetParent(FDropDownForm);
        FPanel->SetBorderWidth(0);
        FPanel->SetBevelInner(bvNone);
        FPanel->SetBevelOuter(bvNone);
    }
    FPanel->SetLeft(0);
    FPanel->SetTop(0);
    FPanel->SetHeight(180);
    if (!FWatch) {
        FWatch = New<TAdvWatch>(this);
        FWatch->SetParent(FPanel);
        FWatch->SetAlign(alClient);
    }
    SetControl(FPanel);
}

void TAdvTimePickerDropDown::BeforeDropDown()
{
    TAdvCustomDropDown::BeforeDropDown();
    // Escape puts back the text shown when the popup opened.
    FOldText = GetText();
    if (!FPanel || !FWatch)
        return;
    // Without an alignment the panel keeps the width and height given here.
    FPanel->SetAlign(alNone);
    FPanel->SetWidth(170);
    FPanel->SetHeight(170);
    // The width ends where it began; the two steps only make the form change size.
    FDropDownForm->SetWidth(FDropDownForm->GetWidth() + 1);
    FDropDownForm->SetWidth(FDropDownForm->GetWidth() - 1);
    // Closing by clicking elsewhere keeps the clock's time.
    FDropDownForm->SetCancelOnDeActivate(false);
    FPanel->SetColor(FDropDownColor);
    // Detached while the clock is loaded, or a change raised on the way would run WatchChanged and
    // overwrite Time and the text before the text is read below.
    FWatch->OnChange = nullptr;
    FWatch->SetAppearance(FWatchAppearance.get());
    FWatch->SetSettings(FWatchSettings.get());
    FWatch->SetShowAMPM(FShowWatchAMPM);
    FWatch->SetShowNumbers(FShowWatchNumbers);
    FWatch->SetAnimation(FAnimation);
    FWatch->SetAnimationFactor(FAnimationFactor);
    if (!FWatchSettings->GetAuto())
        FWatch->SetTime(FTime);
    // A text the time parser rejects leaves the clock at Time.
    const String text = GetText();
    // The text wins over Time when the two differ, and an empty text shows as midnight.
    TDateTime typed = 0;
    if (text.empty())
        FWatch->SetTime(0);
    else if (TryStrToTime(text, typed))
        FWatch->SetTime(typed);
    FWatch->OnChange = [this](TObject* s) { WatchChanged(s); };
    if (FShowTimePicker) {
        if (!FTimePicker) {
            FTimePicker = New<TDateTimePicker>(this);
            FTimePicker->SetParent(FPanel);
            FTimePicker->SetKind(dtkTime);
        }
        // Detached for the same reason as the clock's handler: loading the time must not count as
        // a pick by the user.
        FTimePicker->OnChange = nullptr;
        FTimePicker->SetAlign(alBottom);
        FTimePicker->SetVisible(true);
        FTimePicker->SetTime(FWatch->GetTime());
        FTimePicker->BringToFront();
        FTimePicker->OnChange = [this](TObject* s) { TimePickerChanged(s); };
        // The field's keys take the Control methods, which pass them to the edit but not to the
        // clock.
        FTimePicker->OnKeyDown = [this](TObject*, Word& k, TShiftState sh) { ControlKeyDown(k, sh); };
        FTimePicker->OnKeyUp = [this](TObject*, Word& k, TShiftState sh) { ControlKeyUp(k, sh); };
        FTimePicker->OnKeyPress = [this](TObject*, wchar_t& k) { ControlKeyPress(k); };
        FTimePicker->SetFormat(FShowSeconds ? L"HH:mm:ss" : L"HH:mm");
        // The field takes its height at the bottom of the panel, so the clock above it keeps 170.
        FPanel->SetHeight(FTimePicker->GetHeight() + 170);
    } else if (FTimePicker) {
        // The field is hidden, not destroyed, so a pointer that is set does not mean it is in use;
        // other methods test FShowTimePicker as well.
        FTimePicker->SetVisible(false);
    }
}

void TAdvTimePickerDropDown::WatchChanged(TObject*)
{
    if (!FWatch)
        return;
    // Compared by time of day, since the two values may carry different days; equal times leave
    // the field alone.
    if (FTimePicker && FShowTimePicker && !SameTimeOfDay(FTimePicker->GetTime(), FWatch->GetTime())) {
        FTimePicker->SetTime(FWatch->GetTime());
        if (OnTimeChange)
            OnTimeChange(this);
    }
    SetTime(FWatch->GetTime());
}

void TAdvTimePickerDropDown::TimePickerChanged(TObject*)
{
    // A clock in its automatic mode sets its own time, so a pick in the field is ignored.
    if (!FTimePicker || !FWatch || FWatchSettings->GetAuto())
        return;
    const TDateTime picked = FTimePicker->GetTime();
    FWatch->SetTime(picked);
    Word h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(picked, h, m, s, ms);
    const String text = FormatTimeText(h, m, s);
    // The clock's change handler may already have written this time through SetTime; the text is
    // then left as it is.
    if (text != GetText()) {
        FInternalCall = true;
        TScopeExit lower([this] { FInternalCall = false; });
        SetText(text);
    }
}

void TAdvTimePickerDropDown::CloseDropDown(bool Cancel)
{
    TAdvCustomDropDown::CloseDropDown(Cancel);
    if (!FWatch)
        return;
    // On cancel the clock goes back to Time, so a later copy from clock to Time changes nothing;
    // otherwise the clock's time is taken over. Without a clock the popup was never built and
    // there is nothing to exchange.
    if (Cancel)
        FWatch->SetTime(FTime);
    else
        SetTime(FWatch->GetTime());
}

void TAdvTimePickerDropDown::AfterCloseUp()
{
    TAdvCustomDropDown::AfterCloseUp();
    if (FWatch)
        SetTime(FWatch->GetTime());
}

// ---------------------------------------------------------------------------
// Keys while the popup shows: the page and arrow keys reach the edit only
// with Alt; everything reaches the clock.

bool TAdvTimePickerDropDown::PopupArrowKey(Word Key)
{
    return Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN;
}

void TAdvTimePickerDropDown::DropDownKeyDown(Word& Key, TShiftState Shift)
{
    // The base sees the key before the clock does, and by reference, so the clock gets it as the
    // base left it.
    if (!PopupArrowKey(Key) || Shift.Contains(ssAlt))
        TAdvCustomDropDown::DropDownKeyDown(Key, Shift);
    if (FDropDownForm && FDropDownForm->GetVisible() && FWatch)
        FWatch->HandleKey(Key);
}

void TAdvTimePickerDropDown::DropDownKeyUp(Word& Key, TShiftState Shift)
{
    if (!PopupArrowKey(Key) || Shift.Contains(ssAlt))
        TAdvCustomDropDown::DropDownKeyUp(Key, Shift);
}

// Keys of the time field go to the edit only, not to the clock.
void TAdvTimePickerDropDown::ControlKeyDown(Word& Key, TShiftState Shift)
{
    // Calls the base's DropDownKeyDown by name, because this class's own override would also hand
    // the key to the clock.
    if (!PopupArrowKey(Key) || Shift.Contains(ssAlt))
        TAdvCustomDropDown::DropDownKeyDown(Key, Shift);
}

void TAdvTimePickerDropDown::ControlKeyUp(Word& Key, TShiftState Shift)
{
    if (!PopupArrowKey(Key) || Shift.Contains(ssAlt))
        TAdvCustomDropDown::DropDownKeyUp(Key, Shift);
}

void TAdvTimePickerDropDown::ControlKeyPress(wchar_t& Key)
{
    // A key press brings no shift state, so Alt is read from the keyboard, where a negative state
    // means it is held down.
    if (!PopupArrowKey(static_cast<Word>(Key)) || GetKeyState(VK_MENU) < 0)
        TAdvCustomDropDown::ControlKeyPress(Key);
}

void STDMETHODCALLTYPE TAdvTimePickerDropDown::SetComponentStyle(TPackStyle AStyle)
{
    TAdvCustomDropDown::SetComponentStyle(AStyle);
    // Only the stored appearance is restyled here; BeforeDropDown hands it to the clock.
    ApplyWatchComponentStyle(FWatchAppearance.get(), AStyle);
}
