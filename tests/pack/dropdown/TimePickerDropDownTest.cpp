// The time edit: its text and Time following each other, Up and Down on the
// part under the caret (with the locale's separator or another), typed
// texts, and the popup clock and time field driven by real clicks and keys.
#include "AdvTimePickerDropDown.h"
#include "DropDownInput.h"
#include "SysUtils.h"

#include <chrono>

using namespace pack_test;
using namespace dropdown_input;

namespace {

TDateTime HMS(int H, int M, int S, int MS = 0)
{
    return EncodeTime(H, M, S, MS);
}

// Runs the message loop until Done holds, or gives up with false after ten seconds. Done is tested
// before the clock, so a condition that already holds returns at once. The wait ends on input or
// after 5 ms, which keeps the loop from spinning; without ProcessMessages, work driven by window
// messages on this thread would not advance.
template <class F>
bool PumpUntil(F Done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        Application->ProcessMessages();
    }
    return true;
}

// A time separator for the length of a test.
class TSeparatorScope {
public:
    explicit TSeparatorScope(wchar_t Separator) : old_(FormatSettings.TimeSeparator)
    {
        FormatSettings.TimeSeparator = Separator;
    }
    // The setting is global to the process. Restoring it in the destructor also covers a test left
    // early by a failed ASSERT, and in a loop it gives each case the old separator to start from.
    ~TSeparatorScope() { FormatSettings.TimeSeparator = old_; }

private:
    wchar_t old_;
};

// Fixture with a new edit on a shown form for each test, already focused so that keys reach it.
// timeChanges counts OnTimeChange; tests that check it after setting Time reset it first, so that
// their own preparation is not counted.
class TimePickerDropDownTest : public FormTest {
protected:
    // Runs once before the first test of the suite, so these objects exist before any single test
    // starts. The host form owns the field and frees it.
    static void SetUpTestSuite()
    {
        // The hand cursor and the platform's first time field make GDI
        // objects once per process.
        ::SetCursor(Screen->GetCursors(crHandPoint));
        auto* host = New<TForm>(nullptr);
        host->SetBounds(40, 40, 200, 100);
        auto* field = New<TDateTimePicker>(host);
        field->SetParent(host);
        field->SetKind(dtkTime);
        field->SetFormat(L"HH:mm:ss");
        host->Show();
        Pump();
        host->Free();
        Pump();
    }
    void SetUp() override
    {
        FormTest::SetUp();
        Make();
    }
    // The order matters: the edit needs its parent before the form is shown, and focus can only go
    // to a control in a visible window. The form is passed as the owner, so edit is a plain
    // pointer that no test frees.
    void Make()
    {
        edit = New<TAdvTimePickerDropDown>(form);
        edit->SetBounds(20, 20, 120, 21);
        edit->SetParent(form);
        edit->SetTabStop(true);
        edit->OnTimeChange = [this](TObject*) { ++timeChanges; };
        ShowForm();
        edit->SetFocus();
        Pump();
    }
    // Clicks the middle of the drop-down button with real mouse input and pumps the messages that
    // follow. It does not check that the popup opened, so callers assert GetDroppedDown before
    // they touch the clock.
    void OpenByClick()
    {
        Click(edit->GetButton(), {edit->GetButton()->GetWidth() / 2, edit->GetHeight() / 2});
        Pump();
    }
    TAdvTimePickerDropDown* edit = nullptr;
    int timeChanges = 0;
};

TEST_F(TimePickerDropDownTest, StartsAtMidnightWithTypingOff)
{
    EXPECT_EQ(edit->GetText(), L"00:00:00");
    EXPECT_EQ(edit->GetTime(), 0.0);
    EXPECT_FALSE(edit->GetEditorEnabled());
    // In the mask a 9 may be left blank while a 0 demands a digit, which is why a text such as "
    // 7:15:00" can occur. The 1 keeps the separators in the text, and the blank stands for an
    // empty position.
    EXPECT_EQ(edit->GetEditMask(), L"!90:00:00;1; ");
    EXPECT_FALSE(edit->GetDropDownHeader()->GetVisible());
    EXPECT_FALSE(edit->GetDropDownFooter()->GetVisible());
    Key(VK_UP);
    Key(VK_DOWN);
    EXPECT_EQ(edit->GetText(), L"00:00:00") << "Up and Down change nothing while typing is off";
    EXPECT_EQ(timeChanges, 0);
}

// Up lowers the part and Down raises it: at minute 59, Down gives 10:00:30 from 10:59:30, with the
// hour untouched. A caret right behind a part still belongs to it, so in HH:MM:SS positions 0 to 2
// are the hour, 3 to 5 the minute and 6 to 8 the second.
TEST_F(TimePickerDropDownTest, UpAndDownChangeThePartUnderTheCaret)
{
    edit->SetEditorEnabled(true);
    struct Case {
        const char* what;
        wchar_t separator;
        bool seconds;
        TDateTime start;
        int caret;
        WORD key;
        const wchar_t* text;
    } cases[] = {
        {"minute 59 wraps without carry", L':', true, HMS(10, 59, 30), 3, VK_DOWN, L"10:00:30"},
        {"hour 0 wraps to 23", L':', true, HMS(0, 0, 0), 0, VK_UP, L"23:00:00"},
        {"caret at 2 is still the hour", L':', true, HMS(12, 34, 56), 2, VK_DOWN, L"13:34:56"},
        {"caret at 5 is the minute", L':', true, HMS(12, 34, 56), 5, VK_UP, L"12:33:56"},
        {"caret at 6 is the second", L':', true, HMS(12, 34, 56), 6, VK_DOWN, L"12:34:57"},
        {"second 0 wraps to 59", L':', true, HMS(12, 34, 0), 8, VK_UP, L"12:34:59"},
        {"without seconds the minute", L':', false, HMS(12, 34, 0), 5, VK_UP, L"12:33"},
        {"another separator, minute", L'.', true, HMS(10, 59, 30), 4, VK_DOWN, L"10.00.30"},
        {"another separator, second", L'.', true, HMS(10, 59, 30), 7, VK_UP, L"10.59.29"},
        {"another separator, hour", L'.', true, HMS(23, 5, 0), 1, VK_DOWN, L"00.05.00"},
    };
    for (const Case& c : cases) {
        TSeparatorScope separator(c.separator);
        // Setting the value, its opposite and the value again makes the last call a real change,
        // whatever the case before left behind. The edit is thus switched under the separator of
        // this case.
        edit->SetShowSeconds(c.seconds);
        edit->SetShowSeconds(!c.seconds);
        edit->SetShowSeconds(c.seconds);
        edit->SetTime(c.start);
        // Reset after SetTime, so that the one change expected below can only come from the key.
        timeChanges = 0;
        // Equal start and end place the caret without selecting anything.
        SendMessageW(edit->Handle(), EM_SETSEL, c.caret, c.caret);
        Key(c.key);
        EXPECT_EQ(edit->GetText(), c.text) << c.what;
        EXPECT_EQ(timeChanges, 1) << c.what;
        EXPECT_EQ(edit->GetSelStart(), c.caret) << c.what << ": the caret stays";
    }
}

TEST_F(TimePickerDropDownTest, TimeAndTextFollowEachOther)
{
    edit->SetTime(HMS(13, 45, 30, 250));
    EXPECT_EQ(edit->GetText(), L"13:45:30");
    EXPECT_EQ(edit->GetTime(), HMS(13, 45, 30)) << "the parse of the text drops the milliseconds";
    edit->SetShowSeconds(false);
    EXPECT_EQ(edit->GetText(), L"13:45");
    EXPECT_EQ(edit->GetEditMask(), L"!90:00;1; ");
    edit->SetShowSeconds(true);

    // The rows run in order on one edit, and time is the Time expected after the row. The two
    // refused texts therefore expect 7:15, left by the row before them, while the edit still shows
    // what was typed. A blank first digit is rewritten to 07:00:00 for the whole hour, but "
    // 7:15:00" stays as typed.
    struct Case {
        const char* what;
        const wchar_t* typed;
        TDateTime time;
        const wchar_t* text;
    } cases[] = {
        {"a blank first digit, whole hour", L" 7:00:00", HMS(7, 0, 0), L"07:00:00"},
        {"a blank first digit, minutes", L" 7:15:00", HMS(7, 15, 0), L" 7:15:00"},
        {"an hour past 23", L"25:00:00", HMS(7, 15, 0), L"25:00:00"},
        {"a minute past 59", L"10:75:00", HMS(7, 15, 0), L"10:75:00"},
        {"an ordinary time", L"18:20:05", HMS(18, 20, 5), L"18:20:05"},
    };
    for (const Case& c : cases) {
        EXPECT_NO_THROW(edit->SetRawText(c.typed)) << c.what;
        Pump();
        EXPECT_EQ(edit->GetTime(), c.time) << c.what;
        EXPECT_EQ(edit->GetText(), c.text) << c.what;
    }
}

TEST_F(TimePickerDropDownTest, AClickOnTheButtonShowsTimeOnTheClock)
{
    edit->SetTime(HMS(9, 30, 0));
    OpenByClick();
    ASSERT_TRUE(edit->GetDroppedDown());
    ASSERT_NE(edit->GetWatch(), nullptr);
    EXPECT_EQ(edit->GetWatch()->GetTime(), HMS(9, 30, 0));
    EXPECT_TRUE(IsWindowVisible(edit->GetWatch()->Handle()));
    EXPECT_EQ(edit->GetDropDownForm()->GetWidth(), 170);
    edit->HideDropDown(false);
    Pump();
}

TEST_F(TimePickerDropDownTest, ATextThatIsNoTimeOpensTheClockAtTime)
{
    edit->SetTime(HMS(8, 15, 0));
    edit->SetRawText(L"25:00:00");
    Pump();
    // The precondition of this test: text and Time now disagree, so the clock below can show which
    // of them it was opened with.
    ASSERT_EQ(edit->GetTime(), HMS(8, 15, 0));
    OpenByClick();
    ASSERT_TRUE(edit->GetDroppedDown());
    EXPECT_EQ(edit->GetWatch()->GetTime(), HMS(8, 15, 0));
    edit->HideDropDown(true);
    Pump();
}

TEST_F(TimePickerDropDownTest, AClickOnTheClockReachesTheTextWhenTheClockReportsItAndAtTheClose)
{
    // The clock reports a move that lands on its target: an animated move
    // always does; an immediate one only onto the target an earlier move
    // left. On a new clock that is hour 0, so three o'clock stays unreported
    // until the popup closes and takes the clock's time; after the animated
    // move to three o'clock, an immediate one there is reported.
    struct Case {
        // The rows share one edit and must keep their order: the third is reported only because
        // the second, animated, left three o'clock as the target.
        const char* what;
        bool animation;
        bool timePicker;
        bool reported;
    } cases[] = {
        {"without animation", false, false, false},
        {"with animation", true, false, true},
        {"with the time field, onto the target the animated move left", false, true, true},
        {"with the time field and animation", true, true, true},
    };
    for (const Case& c : cases) {
        edit->SetAnimation(c.animation);
        edit->SetShowTimePicker(c.timePicker);
        // Each row starts again from 9:30, since closing the row before left 3:30. The counter is
        // cleared after this, not before.
        edit->SetTime(HMS(9, 30, 0));
        timeChanges = 0;
        OpenByClick();
        ASSERT_TRUE(edit->GetDroppedDown()) << c.what;
        TAdvWatch* watch = edit->GetWatch();
        // Right of the clock's centre: three o'clock.
        Click(watch, {watch->GetCenter().x + 40, watch->GetCenter().y});
        // An animated clock is still on its way after the click. Without animation the first test
        // of the condition ends the wait.
        ASSERT_TRUE(PumpUntil([&] { return !watch->IsAnimating(); })) << c.what;
        EXPECT_TRUE(edit->GetDroppedDown()) << c.what;
        // The click moves the hour only: 9:30 becomes 3:30 with the minutes kept.
        EXPECT_EQ(watch->GetTime(), HMS(3, 30, 0)) << c.what;
        EXPECT_EQ(edit->GetText(), c.reported ? L"03:30:00" : L"09:30:00") << c.what;
        if (c.timePicker) {
            ASSERT_NE(edit->GetTimePicker(), nullptr);
            Word h = 0, m = 0, s = 0, ms = 0;
            // Comparing decoded parts leaves out any date that the field's value carries.
            DecodeTime(edit->GetTimePicker()->GetTime(), h, m, s, ms);
            EXPECT_EQ(h, c.reported ? 3 : 9) << c.what;
            EXPECT_EQ(m, 30) << c.what;
        }
        // OnTimeChange needs both a reported move and the time field. In the second row the text
        // changes to 03:30:00 and the count still stays 0. It is read before the close, so nothing
        // the close raises is counted.
        EXPECT_EQ(timeChanges, c.timePicker && c.reported ? 1 : 0) << c.what;
        edit->HideDropDown(false);
        Pump();
        EXPECT_EQ(edit->GetTime(), HMS(3, 30, 0)) << c.what << ": closing takes the clock's time";
        EXPECT_EQ(edit->GetText(), L"03:30:00") << c.what;
    }
}

TEST_F(TimePickerDropDownTest, TheTimeFieldSitsUnderTheClockAndShowsItsTime)
{
    edit->SetShowTimePicker(true);
    edit->SetTime(HMS(9, 30, 15));
    OpenByClick();
    ASSERT_TRUE(edit->GetDroppedDown());
    TDateTimePicker* field = edit->GetTimePicker();
    ASSERT_NE(field, nullptr);
    // The panel is the field's height plus 170 for the clock.
    EXPECT_EQ(edit->GetPanel()->GetHeight(), field->GetHeight() + 170);
    EXPECT_EQ(field->GetFormat(), L"HH:mm:ss");
    Word h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(field->GetTime(), h, m, s, ms);
    // Folding the parts into seconds of the day, here 34215, lets one comparison cover all three.
    EXPECT_EQ(h * 3600 + m * 60 + s, 9 * 3600 + 30 * 60 + 15);
    edit->HideDropDown(false);
    Pump();
    edit->SetShowTimePicker(false);
    OpenByClick();
    ASSERT_TRUE(edit->GetDroppedDown());
    // The pointer comes from the first opening: the field is kept and hidden, not freed, when
    // ShowTimePicker is turned off.
    EXPECT_FALSE(field->GetVisible()) << "hidden again without ShowTimePicker";
    edit->HideDropDown(false);
    Pump();
}

TEST_F(TimePickerDropDownTest, KeysOnThePopupMoveTheClock)
{
    // Without animation each move is finished when Key returns, so no waiting is needed, and moves
    // off the target stay unreported.
    edit->SetAnimation(false);
    edit->SetTime(HMS(10, 45, 0));
    OpenByClick();
    ASSERT_TRUE(edit->GetDroppedDown());
    // The text follows the moves the clock reports: those onto its target
    // minute 0 and hour 0; the others wait for the close.
    TAdvWatch* watch = edit->GetWatch();
    // Page Up adds an hour. The clock stands at 11:45 while the text keeps 10:45:00, as this move
    // is not reported.
    Key(VK_PRIOR);
    EXPECT_EQ(watch->GetTime(), HMS(11, 45, 0));
    EXPECT_EQ(edit->GetText(), L"10:45:00");
    // From 11:45 the clock goes to 12:00, whose minute 0 is on the target, so the text catches up
    // with both moves at once.
    Key(VK_END);
    EXPECT_EQ(edit->GetText(), L"12:00:00");
    Key('A');
    EXPECT_EQ(edit->GetText(), L"00:00:00");
    // One minute back from midnight wraps to 23:59, again seen by the clock alone.
    Key(VK_LEFT);
    EXPECT_EQ(watch->GetTime(), HMS(23, 59, 0));
    EXPECT_EQ(edit->GetText(), L"00:00:00");
    EXPECT_TRUE(edit->GetDroppedDown());
    // Return closes the popup and takes the clock's time, so the unreported 23:59 reaches Time
    // here.
    Key(VK_RETURN);
    EXPECT_FALSE(edit->GetDroppedDown());
    EXPECT_EQ(edit->GetTime(), HMS(23, 59, 0));
}

TEST_F(TimePickerDropDownTest, EscapePutsTheClockBack)
{
    edit->SetTime(HMS(9, 30, 0));
    OpenByClick();
    ASSERT_TRUE(edit->GetDroppedDown());
    TAdvWatch* watch = edit->GetWatch();
    Click(watch, {watch->GetCenter().x + 40, watch->GetCenter().y});
    ASSERT_TRUE(PumpUntil([&] { return !watch->IsAnimating(); }));
    // Asserted because Escape must have something to undo: had the text stayed at 09:30:00, the
    // checks below would pass without any restoring.
    ASSERT_EQ(edit->GetText(), L"03:30:00");
    Key(VK_ESCAPE);
    EXPECT_FALSE(edit->GetDroppedDown());
    EXPECT_EQ(edit->GetText(), L"09:30:00");
    EXPECT_EQ(edit->GetTime(), HMS(9, 30, 0));
    // The clock is read after the popup has closed; it outlives the popup and is put back along
    // with the text.
    EXPECT_EQ(watch->GetTime(), HMS(9, 30, 0));
}

// With Auto set, neither the click, nor Page Up, nor the close alters Time, although closing
// otherwise takes over the clock's time. Auto is set before the popup opens.
TEST_F(TimePickerDropDownTest, AnAutomaticClockChangesNothing)
{
    edit->GetWatchSettings()->SetAuto(true);
    edit->SetTime(HMS(9, 30, 0));
    OpenByClick();
    ASSERT_TRUE(edit->GetDroppedDown());
    TAdvWatch* watch = edit->GetWatch();
    Click(watch, {watch->GetCenter().x + 40, watch->GetCenter().y});
    Key(VK_PRIOR);
    edit->HideDropDown(false);
    Pump();
    EXPECT_EQ(edit->GetTime(), HMS(9, 30, 0));
}

TEST_F(TimePickerDropDownTest, ComponentStylesColourTheClockAppearance)
{
    edit->SetComponentStyle(tsOffice2003Blue);
    // One pointer serves both styles: a change of style recolours this same appearance object.
    TWatchAppearance* a = edit->GetWatchAppearance();
    EXPECT_EQ(a->GetBackgroundColor(), RGB(175, 210, 255));
    EXPECT_EQ(a->GetAMPMBorderColor(), RGB(0, 45, 150));
    EXPECT_EQ(a->GetHourPointerShadow(), clWhite);
    EXPECT_EQ(a->GetSecondPointer(), clWhite);
    edit->SetComponentStyle(tsWindowsXP);
    EXPECT_EQ(a->GetBackgroundColor(), clBtnFace);
    // Opened only after the last style change, because the clock gets its colours from the edit's
    // appearance at the opening.
    OpenByClick();
    ASSERT_TRUE(edit->GetDroppedDown());
    EXPECT_EQ(edit->GetWatch()->GetAppearance()->GetBackgroundColor(), clBtnFace) << "copied at the opening";
    edit->HideDropDown(true);
    Pump();
}

} // namespace
