// The analog clock: its geometry, real clicks on the face, the margin and
// the AM/PM box, the keys its host passes on, the hand animation under real
// timer messages, and OnChange when a move lands on its target hour or
// minute.
#include "AdvTimePickerDropDown.h"
#include "DropDownInput.h"
#include "SysUtils.h"

#include <chrono>

using namespace pack_test;
using namespace dropdown_input;

namespace {

// The value is a bare fraction of a day with no date part, so 9:00 is 0.375. That matters wherever
// a clock time is compared directly instead of through its text.
TDateTime HM(int H, int M)
{
    return EncodeTime(H, M, 0, 0);
}

// Seconds and milliseconds are decoded but left out of the text. Comparing texts therefore accepts
// any value within the expected minute, which spares the tests exact comparisons of floating-point
// times.
String HMText(TDateTime T)
{
    Word h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(T, h, m, s, ms);
    return Format(L"%.2d:%.2d", {static_cast<int>(h), static_cast<int>(m)});
}

// Pumps the loop, real WM_TIMER messages included, until Done or 10 s.
template <class F>
bool PumpUntil(F Done)
{
    // A steady clock keeps the limit at ten seconds even if the system time is changed during the
    // run.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Done is asked before the deadline is looked at, so a condition that already holds returns
    // true without a message being pumped.
    while (!Done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        // The wait ends on any input or message, or after 5 ms. The timeout lets Done and the
        // deadline be checked again even when the queue stays empty, and waiting instead of
        // spinning leaves the processor free between timer ticks.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        Application->ProcessMessages();
    }
    return true;
}

// The fixture puts one clock of 180 by 180 pixels on a shown form and counts its OnChange calls.
// The pixel positions in the tests are relative to the clock and rest on that size, so changing
// the bounds in SetUp invalidates them.
class AnalogClockTest : public FormTest {
protected:
    // The hand cursor over the AM/PM box makes its GDI objects once per process.
    static void SetUpTestSuite() { ::SetCursor(Screen->GetCursors(crHandPoint)); }
    // The base set-up has to come first because the following lines use its form. The form is
    // passed as the clock's owner, and the fixture itself does not delete the clock.
    void SetUp() override
    {
        FormTest::SetUp();
        watch = New<TAdvWatch>(form);
        watch->SetParent(form);
        watch->SetBounds(20, 20, 180, 180);
        // The handler captures the fixture. The counter only grows, so a test that checks several
        // moves sets it back to 0 before each of them.
        watch->OnChange = [this](TObject*) { ++changes; };
        ShowForm();
    }
    TAdvWatch* watch = nullptr;
    int changes = 0;
};

TEST_F(AnalogClockTest, DefaultGeometryHasATenPixelMargin)
{
    // The window is 180 wide, so a margin of 10 on both sides leaves a face from 10 to 170. That
    // is 160 across, which puts the centre at 10 + 80 = 90 and makes the radius 80.
    EXPECT_EQ(watch->GetFaceRect(), TRect(10, 10, 170, 170));
    EXPECT_EQ(watch->GetCenter().x, 90);
    EXPECT_EQ(watch->GetCenter().y, 90);
    EXPECT_EQ(watch->GetRadius(), 80.0);
    struct {
        POINT p;
        int minute;
    } cases[] = {{{150, 90}, 15}, {{90, 30}, 0}, {{90, 150}, 30}, {{30, 90}, 45}, {{5, 5}, 53}};
    // The minute follows from the angle around the centre, 6 degrees to a minute, counted
    // clockwise from the top. The point (5, 5) lies equally far left and above, at 315 degrees,
    // which is 52.5 minutes and is expected as 53. It also shows that a point in the margin gets a
    // minute.
    for (const auto& c : cases)
        EXPECT_EQ(watch->XYToMinute(c.p.x, c.p.y), c.minute) << c.p.x << "," << c.p.y;
    EXPECT_EQ(watch->GetVersion(), L"1.1.1.3");
}

TEST_F(AnalogClockTest, ATinyClockHasAnEmptyFaceAndStillPaints)
{
    // Two margins of 10 need 20 pixels, more than the 15 available, so plain subtraction would
    // give a width of -5. The face has to be held at 0 in both directions, and taking a snapshot
    // must cope with that.
    watch->SetBounds(20, 20, 15, 15);
    const TRect face = watch->GetFaceRect();
    EXPECT_EQ(face.Width(), 0);
    EXPECT_EQ(face.Height(), 0);
    EXPECT_NO_THROW(TSnapshot picture(watch));
}

TEST_F(AnalogClockTest, ClicksSetTheHourInsideAndTheMinuteOutsideTheFace)
{
    // Without animation a click reports a change only when it lands on the
    // target an earlier move left: hour 0 and minute 0 on a new clock, and
    // the other half of the day after a click on the AM/PM box.
    watch->SetAnimation(false);
    // The centre of the box is worked out once from the clock's own rectangle, so the cases do not
    // depend on where the box is drawn.
    const POINT ampmCentre = [&] {
        const TRect r = watch->GetAMPMRect();
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }();
    // The cases share one clock and their order matters. SetTime leaves the target of an earlier
    // move alone, so the click on the box at 9:30 makes 21 the target hour, and the next case
    // reports a change when it goes from 15:00 to 21:00. After that a click on hour 0 reports
    // nothing. Inserting or moving a case around the box clicks can change the expected counts of
    // those after it.
    struct Case {
        const char* what;
        TDateTime start;
        POINT click;
        const wchar_t* time;
        int changes;
    } cases[] = {
        {"right of the centre, morning", HM(9, 0), {130, 90}, L"03:00", 0},
        {"right of the centre, evening", HM(21, 0), {130, 90}, L"15:00", 0},
        {"the hour already shown", HM(15, 10), {130, 90}, L"15:10", 0},
        {"near twelve, left of the top, morning: the target hour 0", HM(5, 0), {88, 30}, L"00:00", 1},
        {"near twelve, right of the top, morning", HM(5, 0), {92, 30}, L"00:00", 1},
        {"near twelve, evening", HM(17, 0), {88, 30}, L"12:00", 0},
        {"margin right of the face", HM(10, 40), {176, 90}, L"10:15", 0},
        {"margin above, from minute 45: the target minute 0", HM(10, 45), {90, 3}, L"11:00", 1},
        {"margin above, from minute 15", HM(10, 15), {90, 3}, L"10:00", 1},
        {"the AM/PM box sets its own target", HM(9, 30), ampmCentre, L"21:30", 1},
        {"hour 21 is now the target", HM(15, 0), {40, 90}, L"21:00", 1},
        {"hour 0 no longer is", HM(5, 0), {88, 30}, L"00:00", 0},
        {"the AM/PM box in the evening", HM(21, 30), ampmCentre, L"09:30", 1},
        {"hour 9 is the target", HM(11, 0), {40, 90}, L"09:00", 1},
    };
    // A click inside the face keeps the half of the day: the point 40 pixels right of the centre
    // means 3 in the morning and 15 in the evening. A click in the margin sets the minute and
    // carries the hour when the hand passes twelve, so minute 45 to 0 turns 10:45 into 11:00,
    // while minute 15 to 0 goes back to 10:00.
    for (const Case& c : cases) {
        watch->SetTime(c.start);
        // The count restarts after the start time is set, so it covers the click alone.
        changes = 0;
        Click(watch, c.click);
        EXPECT_EQ(HMText(watch->GetTime()), c.time) << c.what;
        EXPECT_EQ(changes, c.changes) << c.what;
        Word h = 0, m = 0, s = 0, ms = 0;
        DecodeTime(watch->GetTime(), h, m, s, ms);
        // The AM flag has to agree with the hour after each kind of click, including those that
        // cross noon through the box.
        EXPECT_EQ(watch->GetAM(), h < 12) << c.what;
    }
}

// Read-only and automatic mode are tried one after the other, with read-only switched off in
// between, so that each has to block the input by itself.
TEST_F(AnalogClockTest, ReadOnlyAndAutomaticClocksIgnoreClicksAndKeys)
{
    watch->SetAnimation(false);
    watch->SetTime(HM(9, 0));
    watch->SetReadOnly(true);
    Click(watch, {130, 90});
    EXPECT_EQ(HMText(watch->GetTime()), L"09:00");
    watch->SetReadOnly(false);
    watch->GetSettings()->SetAuto(true);
    // In automatic mode the time comes from the system, so the value is remembered and compared
    // exactly. Even a change smaller than a minute would show.
    const TDateTime held = watch->GetTime();
    Click(watch, {130, 90});
    Click(watch, {176, 90});
    // The keys go straight to HandleKey, the way a host passes them on, so the clock needs no
    // keyboard focus here.
    for (Word key : {Word('A'), Word('P'), Word(VK_PRIOR), Word(VK_HOME), Word(VK_END), Word(VK_LEFT)})
        watch->HandleKey(key);
    EXPECT_EQ(watch->GetTime(), held);
    EXPECT_EQ(changes, 0);
    // From code the hour still moves, and lands on the target hour 0.
    Word h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(watch->GetDisplayTime(), h, m, s, ms);
    // The hour is chosen to differ from the displayed one, so that the call is a real move at
    // whatever time the test runs. At 14:20 it moves to hour 0, the target of a new clock, and
    // reports once; between 0:00 and 0:59 it moves to hour 1, which is not the target, and reports
    // nothing.
    watch->SetHour(h == 0 ? 1 : 0);
    EXPECT_EQ(changes, h == 0 ? 0 : 1);
}

// Both targets stay at 0 throughout, because without animation these keys set no new target,
// unlike a click on the AM/PM box. A count of 1 therefore means that the key landed on hour 0 or
// minute 0, and the cases do not depend on their order.
TEST_F(AnalogClockTest, KeysStepHoursAndMinutesWithTheirWraps)
{
    watch->SetAnimation(false);
    struct Case {
        const char* what;
        TDateTime start;
        Word key;
        const wchar_t* time;
        int changes;
    } cases[] = {
        {"A in the afternoon", HM(15, 0), 'A', L"03:00", 0},
        {"A in the morning", HM(3, 0), 'A', L"03:00", 0},
        {"A onto the target hour 0", HM(12, 10), 'A', L"00:10", 1},
        {"P in the afternoon", HM(15, 0), 'P', L"15:00", 0},
        {"P in the morning", HM(3, 20), 'P', L"15:20", 0},
        {"Page Up", HM(10, 5), VK_PRIOR, L"11:05", 0},
        {"Page Up from 23", HM(23, 5), VK_PRIOR, L"00:05", 1},
        {"Page Down", HM(5, 5), VK_NEXT, L"04:05", 0},
        {"Page Down onto 0", HM(1, 5), VK_NEXT, L"00:05", 1},
        {"Page Down from 0", HM(0, 5), VK_NEXT, L"23:05", 0},
        {"Home", HM(5, 20), VK_HOME, L"12:20", 0},
        {"End from minute 45", HM(10, 45), VK_END, L"11:00", 1},
        {"End from minute 15", HM(10, 15), VK_END, L"10:00", 1},
        {"Left", HM(10, 30), VK_LEFT, L"10:29", 0},
        {"Left across the hour, through the silent Time", HM(10, 0), VK_LEFT, L"09:59", 0},
        {"Left across midnight", HM(0, 0), VK_LEFT, L"23:59", 0},
        {"Right", HM(10, 30), VK_RIGHT, L"10:31", 0},
        {"Right across the hour", HM(10, 59), VK_RIGHT, L"11:00", 1},
        {"Right across midnight", HM(23, 59), VK_RIGHT, L"00:00", 1},
        {"Up", HM(10, 30), VK_UP, L"10:30", 0},
    };
    // Hours wrap within the day without a date change: Page Up turns 23:05 into 00:05 and Page
    // Down turns 00:05 into 23:05. End goes to minute 0 by the nearer way, so 10:45 becomes 11:00
    // but 10:15 becomes 10:00. Right from 23:59 lands on hour 0 and minute 0 together and still
    // reports only once.
    for (const Case& c : cases) {
        watch->SetTime(c.start);
        changes = 0;
        watch->HandleKey(c.key);
        EXPECT_EQ(HMText(watch->GetTime()), c.time) << c.what;
        EXPECT_EQ(changes, c.changes) << c.what;
    }
}

TEST_F(AnalogClockTest, MinuteSixtyIsAnInvalidTime)
{
    watch->SetAnimation(false);
    watch->SetTime(HM(8, 20));
    // The exception is caught by hand because its message is checked too. FAIL stands right after
    // the call, so a setter that accepts 60 cannot pass unnoticed.
    try {
        watch->SetMinute(60);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), L"Invalid time");
    }
    // The rejected value must leave no trace: the old time stays and no change is reported.
    EXPECT_EQ(HMText(watch->GetTime()), L"08:20");
    EXPECT_EQ(changes, 0);
}

// Animation is left on, as it is on a new clock. Setting the time must still jump straight to the
// value, update the AM flag and start no movement of the hands.
TEST_F(AnalogClockTest, TheTimeSetterIsSilent)
{
    watch->SetTime(HM(7, 0));
    watch->SetTime(HM(19, 0));
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(watch->GetAM());
    EXPECT_FALSE(watch->IsAnimating());
}

// An animated move sets its own target and arrives there, so each case reports exactly one change.
// The same click to 3 o'clock without animation reports none on a new clock.
TEST_F(AnalogClockTest, AnAnimatedMoveReachesItsTargetAndReportsOnce)
{
    struct Case {
        const char* what;
        int factor;
        TDateTime start;
        std::function<void()> act;
        const wchar_t* time;
    } cases[] = {
        {"click on the face", 10, HM(9, 0), [&] { Click(watch, {130, 90}); }, L"03:00"},
        {"click in the margin", 10, HM(9, 40), [&] { Click(watch, {176, 90}); }, L"09:15"},
        {"End through twelve", 10, HM(10, 45), [&] { watch->HandleKey(VK_END); }, L"11:00"},
        {"Page Down", 10, HM(10, 45), [&] { watch->HandleKey(VK_NEXT); }, L"09:45"},
        {"a factor of 0 counts as 1", 0, HM(2, 0), [&] { watch->SetHour(20); }, L"20:00"},
        {"the AM/PM box rolls, then the hour moves", 10, HM(9, 30),
         [&] {
             const TRect r = watch->GetAMPMRect();
             Click(watch, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
         },
         L"21:30"},
    };
    // Animation, factor and start time are set before the move begins, and the counter is cleared
    // last, so only the move itself is counted.
    for (const Case& c : cases) {
        watch->SetAnimation(true);
        watch->SetAnimationFactor(c.factor);
        watch->SetTime(c.start);
        changes = 0;
        c.act();
        // IsAnimating has to stay true through both phases of the AM/PM case, the rolling box and
        // the moving hour, or the loop would end before 21:30 is reached. A timeout ends the whole
        // test, since the next case would otherwise start on top of a move still running.
        ASSERT_TRUE(PumpUntil([&] { return !watch->IsAnimating(); })) << c.what;
        EXPECT_EQ(HMText(watch->GetTime()), c.time) << c.what;
        EXPECT_EQ(changes, 1) << c.what;
    }
}

TEST_F(AnalogClockTest, ANewMoveReplacesTheRunningOne)
{
    watch->SetTime(HM(1, 10));
    // No messages are pumped between the two moves, so the timer cannot bring the hour to 11
    // before the minute move takes over.
    watch->SetHour(11);
    ASSERT_TRUE(watch->IsAnimating());
    watch->SetMinute(50);
    ASSERT_TRUE(PumpUntil([&] { return !watch->IsAnimating(); }));
    Word h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(watch->GetTime(), h, m, s, ms);
    EXPECT_EQ(m, 50);
    // The exact hour is left open and only has to be short of 11. The single report belongs to the
    // minute move; the abandoned hour move must not add one.
    EXPECT_LT(h, 11) << "the hour move stopped where it was";
    EXPECT_EQ(changes, 1);
}

TEST_F(AnalogClockTest, StylesApplyOnlyOnChangeAndSuperNovaMarksStayBytes)
{
    // A new clock already stores the classic style. The odd length 3 serves as a marker: it
    // survives setting the same style again and disappears only after a detour through another
    // style.
    watch->GetAppearance()->SetHourMarkLength(3);
    watch->SetStyle(wsClassic);
    EXPECT_EQ(watch->GetAppearance()->GetHourMarkLength(), 3) << "the stored style applies nothing";
    watch->SetStyle(wsBlack);
    watch->SetStyle(wsClassic);
    EXPECT_EQ(watch->GetAppearance()->GetHourMarkLength(), 8);
    EXPECT_EQ(watch->GetAppearance()->GetHourFont()->GetName(), L"Comic Sans MS");

    watch->SetStyle(wsSuperNova);
    EXPECT_EQ(watch->GetAppearance()->GetHourMarkLength(), 40);
    EXPECT_EQ(watch->GetAppearance()->GetMinuteMarkLength(), 60);
    watch->SetStyle(wsClassic);
    // The look takes its mark lengths from the size of the clock when it is applied, so the clock
    // leaves the style, grows and comes back. An hour mark of 40 at 180 pixels corresponds to
    // about 267 at 1200. The value is held at 255, where wrapping in a byte would have given 11.
    watch->SetBounds(0, 0, 1200, 1200);
    watch->SetStyle(wsSuperNova);
    EXPECT_EQ(watch->GetAppearance()->GetHourMarkLength(), 255) << "not 267 modulo 256";
    EXPECT_EQ(watch->GetAppearance()->GetMinuteMarkLength(), 255);
    watch->SetStyle(wsSports);
    EXPECT_EQ(watch->GetAppearance()->GetCenterPointSize(), 255);
}

TEST_F(AnalogClockTest, TheCursorIsAHandOverTheAMPMBox)
{
    // The pointer makes two moves, one pixel apart, at each place, and the cursor is read after
    // the second. Leaving the box has to take the hand away again.
    const TRect r = watch->GetAMPMRect();
    MoveMouse(watch, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    MoveMouse(watch, {(r.left + r.right) / 2 + 1, (r.top + r.bottom) / 2});
    EXPECT_EQ(GetCursor(), Screen->GetCursors(crHandPoint));
    MoveMouse(watch, {40, 40});
    MoveMouse(watch, {41, 40});
    EXPECT_NE(GetCursor(), Screen->GetCursors(crHandPoint));
}

// Only the first object has a handler, so what is counted comes from the copy and not from
// preparing the source.
TEST(WatchSettingsTest, AssignReportsOnlyAChangeOfAuto)
{
    TOwned<TWatchSettings> a(New<TWatchSettings>()), b(New<TWatchSettings>());
    int changes = 0;
    a->OnChange = [&](TObject*) { ++changes; };
    b->SetSecond(false);
    b->SetTimeOffset(90);
    a->Assign(b.get());
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(a->GetSecond());
    EXPECT_EQ(a->GetTimeOffset(), 90);
    b->SetAuto(true);
    a->Assign(b.get());
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(a->GetAuto());
}

// The counter is not reset, so each expected number includes the earlier steps: 2 after the two
// new values, 5 after the font and picture setters, and 8 at the end. A step added in the middle
// shifts the numbers after it.
TEST(WatchAppearanceTest, ChangesReportedBySettersAssignAndDefaults)
{
    TOwned<TWatchAppearance> a(New<TWatchAppearance>()), b(New<TWatchAppearance>());
    int changes = 0;
    a->OnChange = [&](TObject*) { ++changes; };
    // A setter reports a new value only; the font and picture setters always.
    a->SetBackgroundColor(clWhite);
    a->SetSize(0);
    EXPECT_EQ(changes, 0);
    a->SetBackgroundColor(clAqua);
    a->SetSize(120);
    EXPECT_EQ(changes, 2);
    // Each setter is handed the object's own font or picture, so nothing really changes, and it
    // still has to report.
    a->SetHourFont(a->GetHourFont());
    a->SetAMPMFont(a->GetAMPMFont());
    a->SetPicture(a->GetPicture());
    EXPECT_EQ(changes, 5);
    a->GetHourFont()->SetSize(20);
    EXPECT_EQ(changes, 5) << "a font changed in place reports nothing";
    // Defaults: the fonts' names and sizes back, their colours kept, nothing reported.
    a->GetHourFont()->SetColor(clRed);
    a->SetDefaults();
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(a->GetHourFont()->GetSize(), 8);
    EXPECT_EQ(a->GetAMPMFont()->GetSize(), 10);
    EXPECT_EQ(a->GetHourFont()->GetName(), L"Tahoma");
    EXPECT_EQ(a->GetHourFont()->GetColor(), clRed);
    EXPECT_EQ(a->GetBackgroundColor(), clWhite);
    EXPECT_EQ(a->GetSize(), 0);
    // Assign copies all, reporting only through the last three it writes.
    b->SetBackgroundColor(clYellow);
    b->SetBorderWidth(9);
    b->SetShape(wsRoundRect);
    a->Assign(b.get());
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(a->GetBackgroundColor(), clYellow);
    EXPECT_EQ(a->GetBorderWidth(), 9);
    EXPECT_EQ(a->GetShape(), wsRoundRect);
    // After the first copy the two objects agree, so these three settings are the only difference.
    // Each one reports once in the second copy, taking the count from 5 to 8.
    b->SetTickMarks(tmHours);
    b->SetHourMarkStyle(hmsQuartDblLine);
    b->SetCenterPointOuterBorderColor(clBlue);
    a->Assign(b.get());
    EXPECT_EQ(changes, 8);
    EXPECT_EQ(a->GetTickMarks(), tmHours);
}

TEST_F(AnalogClockTest, DialogCodeFollowsTabStopAndAutoTakesTheSystemTime)
{
    watch->SetTabStop(true);
    EXPECT_EQ(SendMessageW(watch->Handle(), WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTALLKEYS);
    watch->SetTabStop(false);
    EXPECT_EQ(SendMessageW(watch->Handle(), WM_GETDLGCODE, 0, 0), 0);
    // The time starts at 3:00 without a date, far below anything Now returns, so a value that was
    // not replaced cannot pass the range check below.
    watch->SetTime(HM(3, 0));
    const TDateTime before = Now();
    watch->GetSettings()->SetAuto(true);
    const TDateTime after = Now();
    // The reading is bracketed by the system time before and after the switch, with one second,
    // 1/86400 of a day, allowed on either side. Now includes the date, so the automatic time has
    // to carry it as well.
    EXPECT_GE(watch->GetTime(), before - 1.0 / 86400);
    EXPECT_LE(watch->GetTime(), after + 1.0 / 86400);
    Word h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(after, h, m, s, ms);
    EXPECT_EQ(watch->GetAM(), h < 12);
    watch->GetSettings()->SetAuto(false);
}

// The shape, hands, marks and switches each look sets after the defaults;
// the AM/PM switch and the numbers keep their value where a look leaves them.
TEST_F(AnalogClockTest, EachLookSetsItsShapeHandsMarksAndSwitches)
{
    // One row per look. For the two switches, true can mean either that the look turns them on or
    // that it leaves them alone, because both are on before each look is applied.
    struct Look {
        TWatchStyle style;
        TWatchShape shape;
        TPointerStyle pointer;
        TTickMarks ticks;
        THourMarkStyle hourMarks;
        bool showAMPM, showNumbers;
        int hourPointerSize, borderWidth, centerPointSize;
        TColor second, ampmColor, ampmBorder;
    };
    const TColor red = RGB(255, 0, 0);
    const Look looks[] = {
        {wsTower, wsRect, psPointer, tmHours, hmsLine, true, false, 5, 1, 6, RGB(213, 43, 0), RGB(254, 240, 177),
         clBlack},
        {wsFluorescent, wsRoundRect, psLine, tmHours, hmsQuartDblLine, false, false, 2, 4, 20, red, clWhite, clBlack},
        {wsEmerald, wsRect, psPointer, tmHours, hmsQuartDblLine, false, false, 5, 4, 16, RGB(255, 255, 0), clNone,
         clBlack},
        {wsBlueStar, wsRoundRect, psPointer, tmAll, hmsLine, true, true, 5, 4, 4, red, clNone, clNone},
        {wsFuchsia, wsRect, psLine, tmQuartHours, hmsQuartDblLine, false, false, 2, 4, 20, RGB(221, 104, 221),
         clWhite, clBlack},
        {wsBlack, wsCircle, psLine, tmAll, hmsLine, false, true, 5, 4, 4, red, clWhite, clBlack},
        {wsBlackWhite, wsCircle, psPointer, tmQuartHours, hmsLine, false, true, 5, 8, 8, RGB(128, 0, 0), clWhite,
         clBlack},
        {wsGray, wsCircle, psLine, tmAll, hmsLine, true, true, 1, 4, 4, red, clWhite, clBlack},
        {wsSuperNova, wsCircle, psLine, tmAll, hmsLine, false, false, 4, 4, 10, red, clWhite, clBlack},
        {wsSports, wsCircle, psLine, tmQuartHours, hmsLine, false, true, 2, 1, 50, RGB(254, 139, 24), clWhite,
         clBlack},
        {wsSmooth, wsCircle, psLine, tmQuartHours, hmsLine, false, true, 2, 1, 6, RGB(74, 74, 74), clWhite, clBlack},
        {wsClassic, wsCircle, psLine, tmAll, hmsLine, true, true, 5, 4, 4, red, clWhite, clBlack},
    };
    // The pointer is fetched once and used for all the looks, which works because a style writes
    // into the existing appearance object.
    TWatchAppearance* a = watch->GetAppearance();
    // The classic look has to come after another one. It is the stored style of a new clock, and
    // setting the stored style applies nothing. The sizes hold for the fixture's 180 pixels: the
    // centre point of the sports look is 50 here, but 255 on a clock of 1200.
    for (const Look& l : looks) {
        SCOPED_TRACE(testing::Message() << "style " << l.style);
        // The earlier look's switches are overwritten first, so each row stands alone. Animation
        // starts off because the classic look has to be seen turning it on.
        watch->SetShowAMPM(true);
        watch->SetShowNumbers(true);
        watch->SetAnimation(false);
        watch->SetStyle(l.style);
        EXPECT_EQ(a->GetShape(), l.shape);
        EXPECT_EQ(a->GetPointerStyle(), l.pointer);
        EXPECT_EQ(a->GetTickMarks(), l.ticks);
        EXPECT_EQ(a->GetHourMarkStyle(), l.hourMarks);
        EXPECT_EQ(watch->GetShowAMPM(), l.showAMPM);
        EXPECT_EQ(watch->GetShowNumbers(), l.showNumbers);
        EXPECT_EQ(a->GetHourPointerSize(), l.hourPointerSize);
        EXPECT_EQ(a->GetBorderWidth(), l.borderWidth);
        EXPECT_EQ(a->GetCenterPointSize(), l.centerPointSize);
        EXPECT_EQ(a->GetSecondPointer(), l.second);
        EXPECT_EQ(a->GetAMPMColor(), l.ampmColor);
        EXPECT_EQ(a->GetAMPMBorderColor(), l.ampmBorder);
        EXPECT_EQ(watch->GetAnimation(), l.style == wsClassic) << "only the classic look switches animation on";
    }
}

} // namespace
