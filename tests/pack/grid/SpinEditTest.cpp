// The spin editor: stepping by real keys and arrow presses for every kind,
// date fields chosen by the caret, the year step from 29 February, the
// repeat timer, the character filter and the arrows' pixels.
#include <gtest/gtest.h>
#include "EditorTestSupport.h"
#include "HeldTimers.h"
#include "GridKeyInput.h"
#include "PlatformProbe.h"
#include "SysUtils.h"
#include "asgspin.h"
#include <algorithm>

namespace {

using pack_test::Pump;
using pack_test::TSnapshot;

// The press and the release go through the system's input queue, not straight to a control, so
// they reach whichever window has the keyboard focus. A test therefore calls Focus, or sets the
// focus itself, before this. Pump then handles the resulting messages, so the effect can be
// checked as soon as the call returns.
void RealKey(WORD Key)
{
    INPUT in[2]{};
    for (auto& i : in) {
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = Key;
        i.ki.wScan = static_cast<WORD>(MapVirtualKeyW(Key, MAPVK_VK_TO_VSC));
    }
    // Only the second entry is marked as a release. The first keeps the zero flags from the
    // braces, which mean a press.
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
    Pump();
}

// Fixture for the spin editor tests. It pins the global format settings, so that the expected
// texts do not depend on the machine's locale, and offers helpers to make and focus an editor.
class SpinEditTest : public pack_test::FormTest {
protected:
    void SetUp() override
    {
        editor_test::WarmUpPlatformControls();
        FormTest::SetUp();
        // The copy has to be taken before the assignments below. FormatSettings is global, so
        // without it the values set here would leak into later tests in the same process.
        saved_ = FormatSettings;
        FormatSettings.DecimalSeparator = L'.';
        FormatSettings.ThousandSeparator = L',';
        FormatSettings.TimeSeparator = L':';
        FormatSettings.LongTimeFormat = L"h:mm:ss";
        FormatSettings.DateSeparator = L'.';
        FormatSettings.ShortDateFormat = L"d.M.yyyy";
    }
    void TearDown() override
    {
        FormatSettings = saved_;
        FormTest::TearDown();
    }
    // Every editor gets the same place on the form, so a test that needs two has to move one, and
    // the loops free theirs before the next case makes another.
    TAsgSpinEdit* NewSpin()
    {
        auto* spin = New<TAsgSpinEdit>(form);
        spin->SetParent(form);
        spin->SetBounds(20, 20, 120, 24);
        return spin;
    }
    // Shows the form, focuses the spin and puts the caret.
    void Focus(TAsgSpinEdit* Spin, int Caret)
    {
        // A window can take the focus only while it is visible, so the form is shown first.
        ShowForm();
        Spin->SetFocus();
        Pump();
        // The caret is placed last, after the focus messages are handled, so that nothing done on
        // gaining the focus can move it. Callers set the text before this call, because assigning
        // text moves the caret too.
        Spin->SetSelStart(Caret);
        Spin->SetSelLength(0);
    }
    TFormatSettings saved_;
};

// The order matters: the four key actions come first and serve as indexes into the key table in
// Do, and everything after kPageDown is taken as an arrow press. A new key action belongs before
// arrowUp, with its key added at the same position in the table.
enum Action { kUp, kDown, kPageUp, kPageDown, arrowUp, arrowDown };

// Performs one step by the chosen route. Key actions need the editor focused, while arrow actions
// click the middle of the matching button with the mouse.
void Do(TAsgSpinEdit* Spin, Action A)
{
    static const WORD keys[] = {VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT};
    if (A <= kPageDown) {
        RealKey(keys[A]);
        return;
    }
    TAdvTimerSpeedButton* arrow = A == arrowUp ? Spin->GetButton()->UpButton() : Spin->GetButton()->DownButton();
    // One press, one step: under load the release can come after the
    // repeat's first pause, which would step again (the repeat has its own test).
    TTimeBtnState state = arrow->GetTimeBtnState();
    arrow->SetTimeBtnState(state >> tbAllowTimer);
    // The button's position is relative to the pair that holds it, so the point is in the pair's
    // coordinates, and the pair is what gets clicked.
    const POINT centre{arrow->GetLeft() + arrow->GetWidth() / 2, arrow->GetTop() + arrow->GetHeight() / 2};
    pack_test::ClickWithMouse(Spin->GetButton(), centre, centre);
}

TEST_F(SpinEditTest, StepsByKindThroughRealKeysAndArrowPresses)
{
    // One step from a known text. The caret matters for the time kind, where it chooses the field:
    // in "10:20:30", 0 lies in the hours, 3 in the minutes and 7 in the seconds.
    struct Case {
        const char* what;
        TAsgSpinType kind;
        std::function<void(TAsgSpinEdit*)> setup;
        String text;
        int caret;
        Action action;
        String expected;
    };
    auto none = [](TAsgSpinEdit*) {};
    // The integer cases without a setup rely on the default limits, 0 and 100. A float steps by
    // 0.1 with an arrow key and by 1 with a page key. Time wraps within one day and leaves the
    // date out: 10:00 less 48 hours is 10:00 again, and 10:00 less 25 hours is -15, which plus 24
    // gives 9:00. A minute step may carry into the hour but keeps the seconds, as 23:59:30 becomes
    // 0:00:30.
    const Case cases[] = {
        {"integer up", sptNormal, none, L"5", 0, kUp, L"6"},
        {"integer arrow up", sptNormal, none, L"5", 0, arrowUp, L"6"},
        {"integer arrow down", sptNormal, none, L"5", 0, arrowDown, L"4"},
        {"integer page steps by Increment", sptNormal, [](TAsgSpinEdit* s) { s->SetIncrement(3); }, L"5", 0, kPageUp,
         L"8"},
        {"integer clamped at the minimum", sptNormal, none, L"0", 0, kDown, L"0"},
        {"integer clamped at the maximum", sptNormal, none, L"100", 0, kUp, L"100"},
        {"equal limits do not clamp", sptNormal,
         [](TAsgSpinEdit* s) {
             // Equal limits switch the range off. With the default maximum the result would stay
             // at 100, and with a real range of 0 to 0 it would be 0.
             s->SetMinValue(0);
             s->SetMaxValue(0);
         },
         L"100", 0, kUp, L"101"},
        {"float up", sptFloat, none, L"1.5", 0, kUp, L"1.6"},
        {"float page up", sptFloat, none, L"1.5", 0, kPageUp, L"2.5"},
        {"float page down", sptFloat, none, L"1.5", 0, kPageDown, L"0.5"},
        {"float precision", sptFloat, [](TAsgSpinEdit* s) { s->SetPrecision(2); }, L"1.5", 0, arrowUp, L"1.60"},
        {"float equal limits", sptFloat,
         [](TAsgSpinEdit* s) {
             // The same rule for the float limits: a clamp to 1 would give "1", not "101".
             s->SetMinFloatValue(1);
             s->SetMaxFloatValue(1);
         },
         L"100", 0, kPageUp, L"101"},
        {"minute past midnight", sptTime, none, L"23:59:30", 3, kUp, L"0:00:30"},
        {"minute back past midnight", sptTime, none, L"0:00:10", 2, kDown, L"23:59:10"},
        {"hours by the caret", sptTime, none, L"10:20:30", 0, kUp, L"11:20:30"},
        {"seconds by the caret", sptTime, none, L"10:20:30", 7, arrowDown, L"10:20:29"},
        {"hours step of two days down", sptTime, [](TAsgSpinEdit* s) { s->SetIncrementHours(48); }, L"10:00:00", 0,
         kDown, L"10:00:00"},
        {"hours step of a day and an hour down", sptTime, [](TAsgSpinEdit* s) { s->SetIncrementHours(25); },
         L"10:00:00", 0, kDown, L"9:00:00"},
        {"without seconds", sptTime, [](TAsgSpinEdit* s) { s->SetShowSeconds(false); }, L"10:20", 4, kUp, L"10:21"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* spin = NewSpin();
        c.setup(spin);
        // The kind is set before the text because switching it rewrites the text already there. In
        // this order the case's own text escapes that rewrite.
        spin->SetSpinType(c.kind);
        spin->SetText(c.text);
        Focus(spin, c.caret);
        Do(spin, c.action);
        EXPECT_EQ(spin->GetText(), c.expected);
        // Freed inside the loop so that the next editor does not lie on top of this one. The check
        // above is an EXPECT, so a failed case still gets here.
        spin->Free();
    }
}

TEST_F(SpinEditTest, DateFieldStepsFollowTheCaretAndTheFormat)
{
    struct Case {
        const wchar_t* format;
        wchar_t separator;
        String text;
        int caret;
        String expected;
    };
    // The caret counts as in a field up to the separator after it: in "31.1.2024", 4 is just
    // behind the month's digit and still steps the month. The day is cut to the new month's
    // length, so 31 January goes to 29 February in the leap year 2024.
    const Case cases[] = {
        {L"d.M.yyyy", L'.', L"15.3.2024", 0, L"16.3.2024"},
        {L"d.M.yyyy", L'.', L"15.3.2024", 3, L"15.4.2024"},
        {L"d.M.yyyy", L'.', L"15.3.2024", 6, L"15.3.2025"},
        {L"d.M.yyyy", L'.', L"31.1.2024", 4, L"29.2.2024"},
        {L"M/d/yyyy", L'/', L"3/15/2024", 0, L"4/15/2024"},
        {L"M/d/yyyy", L'/', L"3/15/2024", 2, L"3/16/2024"},
        {L"M/d/yyyy", L'/', L"3/15/2024", 7, L"3/15/2025"},
        // Year first, month before day: still month, day, year from the left.
        {L"yyyy-MM-dd", L'-', L"2024-03-15", 0, L"2024-04-15"},
        {L"yyyy-MM-dd", L'-', L"2024-03-15", 5, L"2024-03-16"},
    };
    for (const Case& c : cases) {
        // Narrowing each wide character loses nothing here, as the texts hold only digits and
        // separators.
        SCOPED_TRACE(testing::Message() << std::string(c.text.begin(), c.text.end()) << " caret " << c.caret);
        // Both settings are in place before the editor exists, so it finds the case's format
        // whenever it reads them.
        FormatSettings.ShortDateFormat = c.format;
        FormatSettings.DateSeparator = c.separator;
        auto* spin = NewSpin();
        spin->SetSpinType(sptDate);
        spin->SetText(c.text);
        Focus(spin, c.caret);
        RealKey(VK_UP);
        EXPECT_EQ(spin->GetText(), c.expected);
        // A caret that stays in its field lets repeated presses go on stepping the same one.
        EXPECT_EQ(spin->GetSelStart(), c.caret) << "the caret stays";
        // True for any of these formats that does not begin with the day, so the year-first format
        // counts as well as the month-first one.
        EXPECT_EQ(spin->UsDates(), c.format[0] != L'd');
        spin->Free();
    }
}

TEST_F(SpinEditTest, YearStepFrom29FebruaryLeavesTheValueByKeyAndArrow)
{
    auto* spin = NewSpin();
    spin->SetSpinType(sptDate);
    spin->SetText(L"29.2.2024");
    // Position 6 lies in the year. Neither 29.2.2025 nor 29.2.2023 exists, so a step either way
    // has no valid result and the text has to stay.
    Focus(spin, 6);
    RealKey(VK_UP);
    EXPECT_EQ(spin->GetText(), L"29.2.2024");
    spin->SetSelStart(6);
    Do(spin, arrowDown);
    EXPECT_EQ(spin->GetText(), L"29.2.2024");
    // Called directly, the step still reports that it could not be made.
    spin->SetSelStart(6);
    // Here the exception reaches the caller, whereas the key and the arrow above left the text
    // alone and let nothing escape.
    EXPECT_THROW(spin->IncrementValue(false), Exception);
    // Four years on the day exists.
    spin->SetText(L"29.2.2024");
    spin->SetSelStart(0);
    // With the caret at 0 the day steps, from 29 to 28, so the editor still works after the
    // refused year steps.
    RealKey(VK_DOWN);
    EXPECT_EQ(spin->GetText(), L"28.2.2024");
}

// The repeat timer's ticks are held back and handled one at a time, so each
// tick is one step however late a loaded machine handles it. A timer never
// fires early, so the delays are bounded from below; a late tick only
// shortens the wait for the next one, so the shortest gap between repeats
// shows the interval the timer really runs at, bounded from above.
TEST_F(SpinEditTest, HeldArrowRepeatsAfter400ThenEvery100Milliseconds)
{
    using Ticks = testing_support::HeldTimers::Ticks;
    auto* spin = NewSpin();
    spin->SetText(L"10");
    Focus(spin, 0);
    TAdvTimerSpeedButton* up = spin->GetButton()->UpButton();
    EXPECT_EQ(up->RepeatTimer(), nullptr) << "made by the first press";
    // Half the button's own size serves as a point in the pair because the up button starts at the
    // pair's top left corner in the vertical layout.
    const POINT at = spin->GetButton()->ClientToScreen(POINT{up->GetWidth() / 2, up->GetHeight() / 2});
    // The press sent below carries no position, so it lands wherever the cursor is. The cursor
    // must be over the button first.
    SetCursorPos(at.x, at.y);
    Pump();
    // The component timers are the only thread timers here (the platform
    // hands a timer's procedure over as a handle of its own, not as its address).
    testing_support::HeldTimers ticks([](const MSG& Msg) { return !Msg.hwnd; });
    INPUT press{};
    press.type = INPUT_MOUSE;
    press.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    // Taken before the press is sent, so the measured delay can only come out too long, never too
    // short, and the lower bound below stays valid.
    const DWORD pressed = testing_support::HeldTimers::Now();
    SendInput(1, &press, sizeof press);
    // Ticks stay held during this wait, which is why the text can still be checked as "10"
    // afterwards, however long the wait took.
    ASSERT_TRUE(ticks.PumpUntil([&] { return up->RepeatTimer() != nullptr; }, Ticks::Held));
    EXPECT_TRUE(up->RepeatTimer()->GetEnabled());
    EXPECT_EQ(up->RepeatTimer()->GetInterval(), 400u);
    EXPECT_EQ(spin->GetText(), L"10") << "no step on the press itself";

    const DWORD first = ticks.Tick();
    // Zero stands for no tick, and the time differences below would mean nothing with it.
    ASSERT_NE(first, 0u);
    // The 5 ms below 400 are slack for the clock. The unsigned difference stays right even if the
    // counter wraps between the two readings.
    EXPECT_GE(first - pressed, 395u) << "the first delay";
    EXPECT_EQ(spin->GetText(), L"11") << "the first repeat";
    // Handling the first tick is what changes the interval from 400 to 100.
    EXPECT_EQ(up->RepeatTimer()->GetInterval(), 100u);
    // The repeat timer starts within the first tick's handling: the k-th
    // repeat cannot come before k intervals after the first was taken.
    DWORD previous = first;
    // Starts at the largest value so that the first gap measured replaces it.
    DWORD shortest = MAXDWORD;
    for (int k = 1; k <= 4; ++k) {
        const DWORD tick = ticks.Tick();
        ASSERT_NE(tick, 0u);
        // Measured from the first tick, not from the previous one, because a late tick shortens
        // the next gap. For the third repeat the bound is 295 ms.
        EXPECT_GE(tick - first, 100u * k - 5) << "repeat " << k;
        shortest = std::min(shortest, tick - previous);
        previous = tick;
        // The first repeat left 11, so the four here give 12 to 15.
        EXPECT_EQ(spin->GetText(), IntToStr(11 + k));
    }
    // The limit lies between the two intervals, leaving a loaded machine 150 ms of room over the
    // expected 100.
    EXPECT_LT(shortest, 250u) << "the repeats follow each other at 100 ms, not at the first delay";
    press.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &press, sizeof press);
    // The release is complete once the timer is off. Its own click adds the last step, from 15 to
    // 16.
    ASSERT_TRUE(ticks.PumpUntil([&] { return !up->RepeatTimer()->GetEnabled(); }, Ticks::Held));
    EXPECT_EQ(spin->GetText(), L"16") << "the release over the button steps once more";
    // A tick taken off the queue before the release finds no pressed
    // button; the ticks run now, so any repeat left would show.
    ticks.PumpFor(250, Ticks::Run);
    EXPECT_EQ(spin->GetText(), L"16") << "no repeat after the release";
}

TEST_F(SpinEditTest, RepeatThatCannotStepStopsItsTimer)
{
    auto* spin = NewSpin();
    spin->SetSpinType(sptDate);
    spin->SetText(L"29.2.2024");
    Focus(spin, 6);
    TAdvTimerSpeedButton* up = spin->GetButton()->UpButton();
    // The message goes straight to the button, so neither the cursor nor the input queue is
    // involved. It creates the repeat timer and starts it.
    up->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    ASSERT_TRUE(up->RepeatTimer()->GetEnabled());
    // A direct click takes the place of a timer tick. The year step from 29 February fails, and
    // the timer has to stop, or it would go on trying the same impossible step.
    up->Click();
    EXPECT_FALSE(up->RepeatTimer()->GetEnabled());
    EXPECT_EQ(spin->GetText(), L"29.2.2024");
    // The release is far outside the button, so the press ends without the extra step that a
    // release over the button makes.
    up->Perform(WM_LBUTTONUP, 0, MAKELPARAM(300, 300));
}

TEST_F(SpinEditTest, CharacterFilterRefusesWhatTheKindCannotHold)
{
    // The typed text replaces the selection, or goes in at selStart when selLength is 0. Where the
    // filter refuses it, expected equals text.
    struct Case {
        const char* what;
        TAsgSpinType kind;
        int precision;
        String text;
        int selStart, selLength;
        String typed;
        String expected;
    };
    // The filter judges the text that would result, not the character alone. A second separator is
    // refused, but one typed over the selected first leaves a single separator and passes. With
    // precision 2, a 7 at the end of "1.25" would make a third decimal, while at the start it
    // gives "71.25".
    const Case cases[] = {
        {"second decimal separator", sptFloat, 0, L"1.5", 3, 0, L".", L"1.5"},
        {"separator over the selected first", sptFloat, 0, L"1.5", 1, 1, L".", L"1.5"},
        {"third decimal with precision 2", sptFloat, 2, L"1.25", 4, 0, L"7", L"1.25"},
        {"decimal before the separator", sptFloat, 2, L"1.25", 0, 0, L"7", L"71.25"},
        {"thousand separator in a float", sptFloat, 0, L"15", 1, 0, L",", L"15"},
        {"letter in an integer", sptNormal, 0, L"15", 2, 0, L"a", L"15"},
        {"minus at the start", sptNormal, 0, L"15", 0, 0, L"-", L"-15"},
        {"minus inside", sptNormal, 0, L"15", 1, 0, L"-", L"15"},
        {"third time separator", sptTime, 0, L"1:2:3", 5, 0, L":", L"1:2:3"},
        {"time separator in a date", sptDate, 0, L"1.2.2024", 0, 0, L":", L"1.2.2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* spin = NewSpin();
        spin->SetSpinType(c.kind);
        spin->SetPrecision(c.precision);
        // Puts the -15 of the minus case inside the allowed range.
        spin->SetMinValue(-100);
        ShowForm();
        spin->SetFocus();
        spin->SetText(c.text);
        // The selection comes after both the focus and the text, since either can change it.
        spin->SetSelStart(c.selStart);
        spin->SetSelLength(c.selLength);
        pack_test::TypeChars(c.typed);
        EXPECT_EQ(spin->GetText(), c.expected);
        spin->Free();
    }
}

TEST_F(SpinEditTest, EditorOffStillStepsByArrowsButTakesNoTyping)
{
    auto* spin = NewSpin();
    spin->SetEditorEnabled(false);
    spin->SetText(L"42");
    Focus(spin, 1);
    // The caret stands between the two digits, so a Delete that got through would leave "4", and
    // the backspace below would leave "2". Delete arrives as a key and backspace as a character,
    // so both routes are tried.
    RealKey(VK_DELETE);
    EXPECT_EQ(spin->GetText(), L"42");
    pack_test::TypeChars(L"7\b");
    EXPECT_EQ(spin->GetText(), L"42");
    RealKey(VK_UP);
    EXPECT_EQ(spin->GetText(), L"43");
    EXPECT_EQ(spin->GetSelLength(), 2) << "setting the value selects the whole text";
    Do(spin, arrowDown);
    EXPECT_EQ(spin->GetText(), L"42");
    spin->SetReadOnly(true);
    // Typing is enabled again so that read-only alone can be what holds the step back.
    spin->SetEditorEnabled(true);
    RealKey(VK_UP);
    EXPECT_EQ(spin->GetText(), L"42") << "read-only beeps";
}

TEST_F(SpinEditTest, SwitchingTheKindRewritesTheTextAtOnce)
{
    auto* spin = NewSpin();
    struct Case {
        String text;
        TAsgSpinType kind;
        String expected;
    };
    // One editor goes through all the cases, so some set the kind it already has, such as float
    // after float. The rewrite must not depend on the kind having changed. Text that cannot be
    // read becomes the kind's zero, which for a date is 30.12.1899, day zero of the date type, and
    // "12:5" is filled out to the long time format.
    for (const Case& c : {Case{L"abc", sptNormal, L"0"}, Case{L"7", sptFloat, L"7"}, Case{L"x", sptFloat, L"0"},
                          Case{L"x", sptDate, L"30.12.1899"}, Case{L"x", sptTime, L"0:00:00"},
                          Case{L"12:5", sptTime, L"12:05:00"}}) {
        spin->SetText(c.text);
        spin->SetSpinType(c.kind);
        EXPECT_EQ(spin->GetText(), c.expected) << c.kind;
    }
    // Leaving the editor clamps a typed value.
    spin->SetSpinType(sptNormal);
    // A second editor gives the focus somewhere to go, as the clamp happens when the first one
    // loses it.
    auto* other = New<TAsgSpinEdit>(form);
    other->SetParent(form);
    other->SetBounds(20, 80, 120, 24);
    ShowForm();
    spin->SetFocus();
    // Set while the editor has the focus, so 250 stands above the default maximum of 100 until the
    // focus moves on.
    spin->SetText(L"250");
    other->SetFocus();
    Pump();
    EXPECT_EQ(spin->GetText(), L"100");
}

TEST_F(SpinEditTest, ArrowsPaintWithButtonColourAndInHighContrast)
{
    auto* spin = NewSpin();
    ShowForm();
    TAsgSpinButton* pair = spin->GetButton();
    const int w = pair->GetWidth();
    TAdvTimerSpeedButton* down = pair->DownButton();
    pair->SetButtonColor(clRed);
    {
        TSnapshot shot(pair);
        EXPECT_EQ(shot.Pixel(1, 1), ColorToRGB(clRed));
        EXPECT_EQ(shot.Pixel(6, 3), ColorToRGB(clBlack)) << "the up triangle";
        EXPECT_EQ(shot.Pixel(6, down->GetTop() + 3), ColorToRGB(clBlack)) << "the down triangle";
        EXPECT_EQ(shot.Pixel(w - 2, down->GetTop() + 3), ColorToRGB(clRed));
    }
    pair->SetButtonColorHot(clLime);
    // Hovering is imitated by message, so the result does not depend on where the real cursor is.
    // The matching leave message below ends the hot state before the next picture.
    pair->UpButton()->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_EQ(TSnapshot(pair).Pixel(1, 1), ColorToRGB(clLime));
    pair->UpButton()->Perform(CM_MOUSELEAVE, 0, 0);

    PlatformProbe().HighContrast = true;
    // The picture is taken here, while high contrast is reported, and can be examined after the
    // probe is reset. Resetting at once keeps the setting from reaching the later pictures.
    TSnapshot contrast(pair);
    ResetPlatformProbe();
    EXPECT_EQ(contrast.Pixel(1, 1), ColorToRGB(clBlack));
    EXPECT_EQ(contrast.Pixel(w - 7, 5), ColorToRGB(clWhite)) << "the up triangle in white";
    EXPECT_EQ(contrast.Pixel(w - 7, down->GetTop() + 4), ColorToRGB(clWhite));

    // Classic: the default arrow glyph, black on the button face.
    pair->SetButtonColor(clNone);
    TSnapshot classic(pair);
    const TRect upArea(0, 0, w, down->GetTop());
    // Rows of 7, 5, 3 and 1 pixels add up to 16, which agrees with the width of 7 checked below. A
    // clipped or shifted glyph would lose some of them.
    EXPECT_EQ(classic.Count(clBlack, upArea), 16) << "the whole triangle";
    EXPECT_EQ(classic.Count(clOlive, upArea), 0) << "drawn on its transparent colour";
    EXPECT_EQ(classic.Extent(clBlack, upArea).Width(), 7);

}

} // namespace

namespace {

TEST_F(SpinEditTest, KeypadDecimalKeyTypesTheLocalesSeparator)
{
    FormatSettings.DecimalSeparator = L',';
    FormatSettings.ThousandSeparator = L'.';
    auto* spin = NewSpin();
    spin->SetSpinType(sptFloat);
    spin->SetText(L"1");
    Focus(spin, 1);
    // The keypad's decimal key carries scan code 0x53 (bit 22 of the key data set).
    const LPARAM keypad = (0x53 << 16) | 1, mainKey = (0x34 << 16) | 1;
    spin->SetExcelStyleDecimalSeparator(true);
    // Posted by hand so that the test chooses the key data itself, whatever the keyboard layout.
    PostMessageW(spin->Handle(), WM_CHAR, L'.', mainKey);
    Pump();
    EXPECT_EQ(spin->GetText(), L"1") << "the main key's '.' is the thousand separator here: refused";
    PostMessageW(spin->Handle(), WM_CHAR, L'.', keypad);
    Pump();
    EXPECT_EQ(spin->GetText(), L"1,");
}

} // namespace

namespace {

TEST_F(SpinEditTest, EnterMovesOnAsTabOnlyWithReturnIsTab)
{
    struct Case {
        bool returnIsTab;
        bool movesOn;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.returnIsTab ? "ReturnIsTab on" : "ReturnIsTab off");
        auto* spin = NewSpin();
        spin->SetReturnIsTab(c.returnIsTab);
        spin->SetText(L"5");
        // Made after the first editor, so it follows it in the tab order, and moved down so that
        // the two do not overlap.
        auto* next = NewSpin();
        next->SetTop(80);
        Focus(spin, 1);
        // Without this check the case that stays put would prove little, since the focus has to be
        // on the first editor before Enter can keep or move it.
        ASSERT_EQ(GetFocus(), spin->Handle());
        RealKey(VK_RETURN);
        EXPECT_EQ(GetFocus(), c.movesOn ? next->Handle() : spin->Handle());
        EXPECT_EQ(spin->GetText(), L"5") << "Enter types nothing";
        next->Free();
        spin->Free();
    }
}

TEST_F(SpinEditTest, HorizontalPairStepsDownOnTheLeftAndUpOnTheRight)
{
    auto* spin = NewSpin();
    spin->SetText(L"5");
    spin->SetDirection(spHorizontal);
    Focus(spin, 0);
    TAsgSpinButton* pair = spin->GetButton();
    TAdvTimerSpeedButton* up = pair->UpButton();
    TAdvTimerSpeedButton* down = pair->DownButton();
    ASSERT_EQ(pair->GetWidth(), 20);
    const int h = pair->GetHeight();
    // The right edge is exclusive: the down button covers columns 0 to 9, the up button 11 to 19,
    // and column 10 stays free between them.
    EXPECT_EQ(TRect(down->GetBoundsRect()), TRect(0, 0, 10, h)) << "the left half";
    EXPECT_EQ(TRect(up->GetBoundsRect()), TRect(11, 0, 20, h)) << "the right half";
    EXPECT_EQ(down->GetButtonDirection(), bdLeft);
    EXPECT_EQ(up->GetButtonDirection(), bdRight);
    // The pair stands at the edit's right edge, inside the edit.
    EXPECT_GT(pair->GetLeft(), spin->GetClientWidth() - 30);

    // Classic look: each half shows a black arrow pointing its way, its
    // tip a shorter column than its base.
    {
        TSnapshot shot(pair);
        // Finds the box around the black pixels and compares its first and last columns, the
        // shorter being the tip. Equal columns must fail on their own, because the comparison
        // would otherwise return false and pass for an arrow pointing right.
        auto arrowPointsLeft = [&](const TRect& half) {
            const TRect arrow = shot.Extent(clBlack, half);
            EXPECT_FALSE(arrow.IsEmpty());
            const int leftColumn = shot.Count(clBlack, TRect(arrow.left, 0, arrow.left + 1, h));
            const int rightColumn = shot.Count(clBlack, TRect(arrow.right - 1, 0, arrow.right, h));
            EXPECT_NE(leftColumn, rightColumn);
            return leftColumn < rightColumn;
        };
        EXPECT_TRUE(arrowPointsLeft(down->GetBoundsRect())) << "the left half points left";
        EXPECT_FALSE(arrowPointsLeft(up->GetBoundsRect())) << "the right half points right";
    }

    // Clicks the middle of one half in the pair's coordinates: x is 5 for the down button and 11 +
    // 9 / 2 = 15 for the up button.
    auto click = [&](TAdvTimerSpeedButton* half) {
        const POINT centre{half->GetLeft() + half->GetWidth() / 2, half->GetTop() + half->GetHeight() / 2};
        pack_test::ClickWithMouse(pair, centre, centre);
    };
    click(down);
    EXPECT_EQ(spin->GetText(), L"4");
    click(up);
    click(up);
    EXPECT_EQ(spin->GetText(), L"6");
    // Keys still step up and down.
    RealKey(VK_DOWN);
    EXPECT_EQ(spin->GetText(), L"5");

    // Back to vertical: 15 wide, arrows up and down.
    spin->SetDirection(spVertical);
    EXPECT_EQ(pair->GetWidth(), 15);
    EXPECT_EQ(up->GetButtonDirection(), bdUp);
    EXPECT_EQ(down->GetButtonDirection(), bdDown);
    EXPECT_EQ(TRect(up->GetBoundsRect()), TRect(0, 0, 15, h / 2));
}

} // namespace

// The arrows' default glyphs are the program's bitmaps, one glyph each, and
// a nil glyph brings the default back.
TEST_F(SpinEditTest, TheDefaultArrowsAreTheProgramsBitmapsOneGlyphEach)
{
    // Compares a glyph with a bitmap resource pixel by pixel. The sizes are checked first because
    // the loops run over a fixed 9 by 6 area, and both colours are brought to plain RGB so that
    // two forms of one colour count as equal.
    const auto same = [](TBitmap* A, const wchar_t* Name) {
        TOwned<TBitmap> expected(New<TBitmap>());
        expected->LoadFromResourceName(HInstance(), Name);
        if (A->GetWidth() != 9 || A->GetHeight() != 6 || expected->GetWidth() != 9 || expected->GetHeight() != 6)
            return false;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 9; ++x)
                if (ColorToRGB(A->GetCanvas()->GetPixels(x, y)) != ColorToRGB(expected->GetCanvas()->GetPixels(x, y)))
                    return false;
        return true;
    };
    TAsgSpinButton* pair = NewSpin()->GetButton();
    EXPECT_TRUE(same(pair->GetUpGlyph(), L"AsgSpinUp"));
    EXPECT_TRUE(same(pair->GetDownGlyph(), L"AsgSpinDown"));
    EXPECT_EQ(pair->GetUpNumGlyphs(), 1);
    EXPECT_EQ(pair->GetDownNumGlyphs(), 1);
    TOwned<TBitmap> own(New<TBitmap>());
    // The size differs from the default's 9 by 6, so the width alone tells which glyph is in use.
    own->SetSize(4, 4);
    pair->SetUpGlyph(own.get());
    pair->SetDownGlyph(own.get());
    EXPECT_EQ(pair->GetUpGlyph()->GetWidth(), 4);
    pair->SetUpGlyph(nullptr);
    pair->SetDownGlyph(nullptr);
    EXPECT_TRUE(same(pair->GetUpGlyph(), L"AsgSpinUp"));
    EXPECT_TRUE(same(pair->GetDownGlyph(), L"AsgSpinDown"));
}
