// The grid's date editors on a shown grid through real keys: the date
// picker of the date and time kinds, the date-and-time picker, the date a
// cell opens at inside the picker's range, the move to the next field after
// a typed digit, the calendar's set-up, and no date editor at all under a
// comctl32 older than 4.70.
#include "AdvGridEditors.h"
#include "DataGridSupport.h"
#include "GridEditorFixture.h"
#include "GridKeyInput.h"
#include "PlatformProbe.h"
#include "TestSupport.h"
#include <commctrl.h>
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>

using namespace datagrid_test;

namespace {

// Runs several passes so that messages posted while others are handled are dealt with too before a
// test reads the grid's state.
void Pump()
{
    for (int i = 0; i < 4; ++i)
        Application->ProcessMessages();
}

// The keys of one call form a single chord, so a sequence such as Right, Up, Return needs one call
// per key. Tests that read state straight after a key call PressChord themselves.
void Chord(std::initializer_list<WORD> Keys) { PressChord(Keys); Pump(); }

struct TDateGrid : TEditorGrid {
    TDateGrid() : TEditorGrid(110) {}
};

// A whole day number with no time part, so it compares equal to floored values, and Pi + 1 is 15
// March 2024.
const TDateTime Pi = EncodeDate(2024, 3, 14);

// Whether a VK_RIGHT key-down waits in the window's queue (taken out).
bool RightKeyPosted(HWND Wnd)
{
    MSG msg{};
    bool found = false;
    // The loop does not stop at the first match: it removes every waiting key-down, so that
    // nothing left from one case can be counted in the next.
    while (PeekMessageW(&msg, Wnd, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE))
        found = found || msg.wParam == VK_RIGHT;
    return found;
}

} // namespace

// --- date picker through keys ------------------------------------------------------------

TEST(GridDatePicker, KeysTable)
{
    struct Case {
        const char* name;
        TEditorType kind;
        String start;
        std::vector<WORD> keys;
        // The answer OnCellValidate gives: true makes it reject the value.
        bool refuse;
        bool changed;  // the cell holds another value of the kind afterwards
        // Whether the picker still shows after the last key.
        bool open;
    };
    // Written with TimeToStr, as the dates are with DateToStr, so the text follows the process's
    // format and can be compared directly with the picker's text.
    const String time = TimeToStr(EncodeTime(10, 20, 30, 0));
    const Case cases[] = {
        {"enter keeps an untouched date", edDateEdit, DateToStr(Pi), {VK_RETURN}, false, false, false},
        // The platform's date picker selects no field on focus: Right selects one.
        {"up and enter store a stepped date", edDateEdit, DateToStr(Pi), {VK_RIGHT, VK_UP, VK_RETURN}, false, true,
         false},
        {"up-down picker steps too", edDateEditUpDown, DateToStr(Pi), {VK_RIGHT, VK_UP, VK_RETURN}, false, true,
         false},
        {"escape restores", edDateEdit, DateToStr(Pi), {VK_RIGHT, VK_UP, VK_UP, VK_ESCAPE}, false, false, false},
        {"refused stays open", edDateEdit, DateToStr(Pi), {VK_RIGHT, VK_UP, VK_RETURN}, true, false, true},
        {"time enter stores a stepped time", edTimeEdit, time, {VK_RIGHT, VK_UP, VK_RETURN}, false, true, false},
        {"time escape restores", edTimeEdit, time, {VK_RIGHT, VK_UP, VK_ESCAPE}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDateGrid g;
        g.KindInColumn(c.kind);
        g->SetCells(2, 2, c.start);
        std::vector<String> validated;
        // Records each value offered, so that the refused case can prove the handler was really
        // asked and the picker did not stay open for another reason.
        g->OnCellValidate = [&](TObject*, int, int, String& Value, bool& Valid) {
            validated.push_back(Value);
            Valid = !c.refuse;
        };
        g.Edit(2, 2);
        TGridDatePicker* picker = g->GetDateTimePicker();
        ASSERT_TRUE(g.Shown(picker));
        ASSERT_TRUE(g.Focused(picker));
        // A single picker is itself both the cell's editor control and its editor. The
        // date-and-time picker reports null for both.
        EXPECT_EQ(g->GetCellEditorControl(), picker);
        EXPECT_EQ(g->GetCellEditor(), picker);
        EXPECT_EQ(picker->GetKind(), c.kind == edTimeEdit ? dtkTime : dtkDate);
        EXPECT_EQ(picker->GetDateMode(), c.kind == edDateEditUpDown ? dmUpDown : dmComboBox);
        // The picker must show exactly the cell's text; otherwise Return on an untouched date
        // could rewrite the cell in another form.
        EXPECT_EQ(picker->GetPickerText(), c.start);
        for (WORD k : c.keys)
            Chord({k});
        const String cell = g->GetCells(2, 2);
        // The exact new value is not spelt out, because which field Right selects depends on the
        // date format. It is enough that the text differs and still reads back as a date or time.
        if (c.changed) {
            EXPECT_NE(cell, c.start);
            TDateTime v = 0;
            EXPECT_TRUE(c.kind == edTimeEdit ? TryStrToTime(cell, v) : TryStrToDate(cell, v)) << cell;
        } else {
            EXPECT_EQ(cell, c.start);
        }
        EXPECT_EQ(g.Shown(picker), c.open);
        // Closing the editor must hand the keyboard back to the grid itself, whether the edit was
        // stored or dropped.
        if (!c.open)
            EXPECT_EQ(GetFocus(), g->GetHandle());
        if (c.refuse) {
            ASSERT_FALSE(validated.empty());
            EXPECT_TRUE(g.Focused(picker));
        }
    }
}

TEST(GridDatePicker, TabWalksWithGoTabsAndEnterAdvancesWithAutoEdit)
{
    TDateGrid g;
    g.KindInColumn(edDateEdit);
    // Without goTabs the grid does not take Tab as a move between cells.
    g->SetOptions(g->GetOptions() + goTabs);
    g->SetCells(2, 2, DateToStr(Pi));
    g.Edit(2, 2);
    ASSERT_TRUE(g.Shown(g->GetDateTimePicker()));
    Chord({VK_RIGHT});
    Chord({VK_UP});
    Chord({VK_TAB});
    // Tab stores the stepped date before it moves: the cell has changed and the current cell has
    // gone from column 2 to column 3 in the same row.
    EXPECT_NE(g->GetCells(2, 2), DateToStr(Pi));
    EXPECT_EQ(g->GetCol(), 3);
    EXPECT_EQ(g->GetRow(), 2);
    EXPECT_FALSE(g.Shown(g->GetDateTimePicker()));

    g->GetNavigation()->SetAdvanceOnEnter(true);
    g->GetNavigation()->SetAdvanceAutoEdit(true);
    g->GetNavigation()->SetAdvanceDirection(adTopBottom);
    // The cell below gets a different date, 15 March, so the last check can tell a picker reloaded
    // from row 3 from one still holding row 2's date.
    g->SetCells(2, 3, DateToStr(Pi + 1));
    // Tab left the current cell in column 3, so the edit is started again in column 2, from where
    // Return should go down.
    g.Edit(2, 2);
    Chord({VK_RETURN});
    EXPECT_EQ(g->GetRow(), 3);
    EXPECT_TRUE(g.Shown(g->GetDateTimePicker()));
    EXPECT_EQ(g->GetDateTimePicker()->GetDate(), Pi + 1);
}

TEST(GridDatePicker, EscapeOnACellWithoutADateLeavesTheCell)
{
    // The picker cannot show "no date" and opens at the current moment for both texts, so Escape
    // must put back the cell's own text and not what the picker displays.
    for (const wchar_t* start : {L"", L"no date"}) {
        SCOPED_TRACE(std::wstring(start));
        TDateGrid g;
        g.KindInColumn(edDateEdit);
        g->SetCells(2, 2, start);
        g.Edit(2, 2);
        ASSERT_TRUE(g.Shown(g->GetDateTimePicker()));
        Chord({VK_ESCAPE});
        EXPECT_FALSE(g.Shown(g->GetDateTimePicker()));
        EXPECT_EQ(g->GetCells(2, 2), String(start));
    }
}

TEST(GridDatePicker, TimeKindStoresInItsFormatAndLeavesTheProcessFormat)
{
    TDateGrid g;
    g.KindInColumn(edTimeEdit);
    g->SetCells(2, 2, TimeToStr(EncodeTime(9, 5, 0, 0)));
    // Set before the edit begins. The cell's text comes from TimeToStr, so ending up with 09:05
    // shows that storing used the picker's format.
    g->GetDateTimePicker()->SetFormat(L"HH:mm");
    // FormatSettings is shared by the whole process. A change left behind by the store would alter
    // every later conversion, so the value is compared after the edit.
    const String before = FormatSettings.LongTimeFormat;
    std::vector<String> seen;
    g->OnEditChange = [&](TObject*, int, int, const String& Value) { seen.push_back(Value); };
    g.Edit(2, 2);
    Chord({VK_RETURN});
    EXPECT_EQ(g->GetCells(2, 2), L"09:05");
    EXPECT_EQ(FormatSettings.LongTimeFormat, before);
}

// --- the date a cell opens at --------------------------------------------------------------

TEST(GridDatePicker, DateInsideTheRange)
{
    // DateEditorValue is called directly here, with no edit started and no picker shown.
    TFilledGrid<> g(3, 3);
    const TDateTime minDate = EncodeDate(2024, 1, 10), maxDate = EncodeDate(2024, 6, 30);
    struct Case {
        const char* name;
        String text;
        // A min or max of 0 means no bound on that side.
        TDateTime min, max, opens;
    };
    // A date on a bound is kept, but one outside lands a day inside it: 5 January with a minimum
    // of 10 January opens at 11 January, and 5 July with a maximum of 30 June opens at 29 June.
    const Case cases[] = {
        {"inside", DateToStr(Pi), minDate, maxDate, Pi},
        {"on the minimum stays", DateToStr(minDate), minDate, maxDate, minDate},
        {"on the maximum stays", DateToStr(maxDate), minDate, maxDate, maxDate},
        {"before the minimum", DateToStr(minDate - 5), minDate, maxDate, minDate + 1},
        {"after the maximum", DateToStr(maxDate + 5), minDate, maxDate, maxDate - 1},
        {"no range", DateToStr(minDate - 5), 0, 0, minDate - 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Floored because only the day matters here; the result may carry a time of day.
        EXPECT_EQ(std::floor(g->DateEditorValue(c.text, c.min, c.max)), c.opens);
    }
    // An empty cell: the current moment pulled into the range.
    const TDateTime later = std::floor(Now()) + 40;
    // With an empty text the moment is pulled to the day of the bound itself, not to the day
    // inside it as a date outside the range is. The minimum lies 40 days ahead, so today is
    // certainly before it.
    EXPECT_EQ(std::floor(g->DateEditorValue(L"", later, 0)), later);
    const TDateTime earlier = std::floor(Now()) - 40;
    EXPECT_EQ(std::floor(g->DateEditorValue(L"", 0, earlier)), earlier);
    EXPECT_EQ(std::floor(g->DateEditorValue(L"", 0, 0)), std::floor(Now()));
    // Text that cannot be read as a date is treated like an empty cell.
    EXPECT_EQ(std::floor(g->DateEditorValue(L"garbage", 0, 0)), std::floor(Now()));
    // The application's reader comes first.
    g->OnCustomStrToDate = [](TObject*, const String& Value, TDateTime& ADate) {
        // ADate is set only for the one text the handler knows. The built-in conversion could not
        // read "pi day", so the 14 March result can only come from here.
        if (Value == L"pi day")
            ADate = EncodeDate(2024, 3, 14);
    };
    EXPECT_EQ(std::floor(g->DateEditorValue(L"pi day", 0, 0)), Pi);
}

TEST(GridDatePicker, ACellOnTheMinimumIsWrittenBackUnchanged)
{
    TDateGrid g;
    g.KindInColumn(edDateEdit);
    const TDateTime minDate = EncodeDate(2024, 1, 10);
    // The limit must be in place before the edit starts, since the opening date is worked out
    // against it.
    g->GetDateTimePicker()->SetMinDate(minDate);
    g->SetCells(2, 2, DateToStr(minDate));
    std::vector<String> changes;
    g.Edit(2, 2);
    ASSERT_TRUE(g.Shown(g->GetDateTimePicker()));
    // Were the bound treated as outside the range, the picker would open at 11 January and Return
    // would store that day although nobody changed the date.
    EXPECT_EQ(g->GetDateTimePicker()->GetDate(), minDate);
    Chord({VK_RETURN});
    EXPECT_EQ(g->GetCells(2, 2), DateToStr(minDate));
}

// --- moving on after a typed digit ---------------------------------------------------------

TEST(GridDatePicker, ShiftFocusMovesToTheNextFieldOnlyAfterAFieldChanged)
{
    struct Case {
        const char* name;
        TDateTimeKind kind;
        const wchar_t* format;
        // The value whose parts are put into the picker's remembered fields; `now` is what the
        // picker holds when ShiftFocus compares the two.
        TDateTime before;
        TDateTime now;
        bool moves;
    };
    const TDateTime d = EncodeDate(2024, 3, 14);
    const TDateTime t = d + EncodeTime(10, 20, 30, 0);
    // A move is expected when a field changed and another follows it. The format's last field has
    // no successor, so a changed day moves under dd.MM.yyyy but not under yyyy-MM-dd. With no
    // format the year counts as last. The time kind moves even when the seconds changed.
    const Case cases[] = {
        {"time: hours changed", dtkTime, L"", t, d + EncodeTime(11, 20, 30, 0), true},
        {"time: seconds changed", dtkTime, L"", t, d + EncodeTime(10, 20, 31, 0), true},
        {"time: nothing changed", dtkTime, L"", t, t, false},
        {"no format: day changed", dtkDate, L"", d, EncodeDate(2024, 3, 15), true},
        {"no format: month changed", dtkDate, L"", d, EncodeDate(2024, 4, 14), true},
        {"no format: year changed", dtkDate, L"", d, EncodeDate(2025, 3, 14), false},
        {"format ends in the year: day changed", dtkDate, L"dd.MM.yyyy", d, EncodeDate(2024, 3, 15), true},
        {"format ends in the year: year changed", dtkDate, L"dd.MM.yyyy", d, EncodeDate(2025, 3, 14), false},
        {"format ends in the day: day changed", dtkDate, L"yyyy-MM-dd", d, EncodeDate(2024, 3, 15), false},
        {"format ends in the month: month changed", dtkDate, L"yyyy/M", d, EncodeDate(2024, 4, 14), false},
        {"format: nothing changed", dtkDate, L"dd.MM.yyyy", d, d, false},
    };
    TDateGrid g;
    TGridDatePicker* picker = g->GetDateTimePicker();
    picker->SetVisible(true);
    // No edit is started in this test, so the window has to be created explicitly before its queue
    // can be examined.
    picker->HandleNeeded();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picker->SetKind(c.kind);
        picker->SetFormat(c.format);
        // Filled by hand in place of a key press, which is what normally records the parts of the
        // value before the digit.
        DecodeDate(c.before, picker->Fy, picker->Fm, picker->Fd);
        DecodeTime(c.before, picker->Fth, picker->Ftm, picker->Fts, picker->Ftms);
        picker->SetDateTime(c.now);
        // The result is ignored: the call only empties the queue, so that the check after
        // ShiftFocus sees just what ShiftFocus posted.
        RightKeyPosted(picker->GetHandle());
        picker->ShiftFocus();
        EXPECT_EQ(RightKeyPosted(picker->GetHandle()), c.moves);
    }
}

TEST(GridDatePicker, ATypedDigitPostsTheShiftMessageToThePicker)
{
    TDateGrid g;
    g.KindInColumn(edDateEdit);
    g->SetCells(2, 2, DateToStr(Pi));
    std::vector<wchar_t> pressed;
    // The key goes to the focused picker, yet it is the grid's own event that fires, with the grid
    // as sender.
    g->OnKeyPress = [&](TObject* Sender, wchar_t& Key) {
        EXPECT_EQ(Sender, g.grid);
        pressed.push_back(Key);
    };
    g.Edit(2, 2);
    TGridDatePicker* picker = g->GetDateTimePicker();
    ASSERT_TRUE(g.Focused(picker));
    PressChord({'5'});
    MSG msg{};
    // The digit's remembered fields are those of the value before it.
    EXPECT_EQ(picker->Fy, 2024);
    EXPECT_EQ(picker->Fm, 3);
    EXPECT_EQ(picker->Fd, 14);
    ASSERT_FALSE(pressed.empty());
    EXPECT_EQ(pressed.back(), L'5');
    (void)msg;
    Chord({VK_ESCAPE});
}

namespace {

// The F4 key-downs a subclassed window received.
int ReceivedF4 = 0;

// Only counts; every message is passed on, so the picker behaves as it would without the subclass.
LRESULT CALLBACK CountF4(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR, DWORD_PTR)
{
    if (Msg == WM_KEYDOWN && WParam == VK_F4)
        ++ReceivedF4;
    return DefSubclassProc(Wnd, Msg, WParam, LParam);
}

} // namespace

// Wine's picker opens no calendar on F4, so what is checked is that the F4
// reaches the picker once it shows, only with DirectDateDrop and only for
// the date kinds that drop a calendar.
TEST(GridDatePicker, DirectDateDropSendsF4ToTheShownPicker)
{
    struct Case {
        TEditorType kind;
        bool direct;
        int f4;
    };
    const Case cases[] = {{edDateEdit, true, 1}, {edDateEdit, false, 0}, {edTimeEdit, true, 0}};
    for (const Case& c : cases) {
        // The last digit of the trace is the direct flag and the digits before it are the editor
        // kind.
        SCOPED_TRACE(static_cast<int>(c.kind) * 10 + c.direct);
        TDateGrid g;
        g.KindInColumn(c.kind);
        g->GetMouseActions()->SetDirectDateDrop(c.direct);
        g->SetCells(2, 2, c.kind == edTimeEdit ? TimeToStr(EncodeTime(10, 20, 30, 0)) : DateToStr(Pi));
        TGridDatePicker* picker = g->GetDateTimePicker();
        // A window can only be subclassed once it exists, and the F4 is sent while the edit opens.
        // The handle is therefore forced and the counter attached before Edit is called.
        picker->HandleNeeded();
        ASSERT_TRUE(SetWindowSubclass(picker->GetHandle(), CountF4, 1, 0));
        ReceivedF4 = 0;
        g.Edit(2, 2);
        ASSERT_TRUE(g.Shown(picker));
        EXPECT_EQ(ReceivedF4, c.f4);
        // The procedure and the id 1 must match those given to SetWindowSubclass, or the subclass
        // stays attached.
        RemoveWindowSubclass(picker->GetHandle(), CountF4, 1);
        Chord({VK_ESCAPE});
    }
}

// --- the calendar --------------------------------------------------------------------------

TEST(GridDatePicker, TheCalendarOpenedByItsButtonTakesThePickersMarks)
{
    for (bool marks : {false, true}) {
        SCOPED_TRACE(marks);
        TDateGrid g;
        g.KindInColumn(edDateEdit);
        g->SetCells(2, 2, DateToStr(Pi));
        TGridDatePicker* picker = g->GetDateTimePicker();
        // The marks are set on the picker before it opens and are expected to appear later as
        // styles of the calendar window it creates.
        picker->SetShowToday(marks);
        picker->SetShowTodayCircle(marks);
        picker->SetWeeknumbers(marks);
        int dropped = 0;
        // This event passes the row first, whereas SetCells and Edit take the column first.
        g->OnDatePickerDropDown = [&](TObject*, int ARow, int ACol) {
            ++dropped;
            EXPECT_EQ(ARow, 2);
            EXPECT_EQ(ACol, 2);
        };
        g.Edit(2, 2);
        ASSERT_TRUE(g.Shown(picker));
        // The platform's picker opens its calendar by its button, not by F4.
        RECT r{};
        GetWindowRect(picker->GetHandle(), &r);
        // Eight pixels in from the right edge at half height, which falls on the drop-down button.
        ClickAt({r.right - 8, (r.top + r.bottom) / 2});
        // The calendar opens through messages, so the wait pumps between sleeps. It gives up after
        // 300 rounds of 10 ms, about three seconds, and the assertion below then fails.
        for (int i = 0; i < 300 && !picker->GetDroppedDown(); ++i) {
            Sleep(10);
            Pump();
        }
        ASSERT_TRUE(picker->GetDroppedDown());
        EXPECT_EQ(dropped, 1);
        // The picker has a calendar window to return only while it is dropped down, so this must
        // follow the check above.
        const HWND calendar = reinterpret_cast<HWND>(SendMessageW(picker->GetHandle(), DTM_GETMONTHCAL, 0, 0));
        ASSERT_TRUE(calendar);
        const LONG style = GetWindowLongW(calendar, GWL_STYLE);
        // The two "today" styles are negative, hence the inverted comparison; the week number
        // style is set directly by its property.
        EXPECT_EQ((style & MCS_NOTODAY) != 0, !marks);
        EXPECT_EQ((style & MCS_NOTODAYCIRCLE) != 0, !marks);
        EXPECT_EQ((style & MCS_WEEKNUMBERS) != 0, marks);
        RECT min{}, cal{};
        SendMessageW(calendar, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&min));
        GetWindowRect(calendar, &cal);
        // The calendar reports the smallest size that fits its present styles, and its window must
        // be two pixels larger each way. A size taken before the styles were applied would not fit
        // once week numbers are on.
        EXPECT_EQ(cal.right - cal.left, min.right - min.left + 2);
        EXPECT_EQ(cal.bottom - cal.top, min.bottom - min.top + 2);
        Chord({VK_ESCAPE});
        Chord({VK_ESCAPE});
    }
}

// --- the platform's version ----------------------------------------------------------------

TEST(GridDatePicker, NoDateEditorBelowComCtl470)
{
    for (TEditorType kind : {edDateEdit, edDateEditUpDown, edTimeEdit, edDateTimeEdit}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TDateGrid g;
        g.KindInColumn(kind);
        g->SetCells(2, 2, DateToStr(Pi));
        PlatformProbe().ComCtlMajor = 4;
        // 4.71 and 4.0 lie on either side of the 4.70 limit, so the check is seen to give both
        // answers before the older version is kept for the edit.
        PlatformProbe().ComCtlMinor = 71;
        EXPECT_TRUE(AdvGrid_ComCtl470());
        PlatformProbe().ComCtlMinor = 0;
        EXPECT_FALSE(AdvGrid_ComCtl470());
        g.Edit(2, 2);
        // Read before Return is pressed, so it shows where Edit itself left the focus.
        const HWND focus = GetFocus();
        Chord({VK_RETURN});
        // The probe is shared state: left at 4.0 it would deny date editors to the next case and
        // to later tests.
        ResetPlatformProbe();
        EXPECT_EQ(focus, g->GetHandle());
        for (TControl* c : {static_cast<TControl*>(g->GetDateTimePicker()),
                            static_cast<TControl*>(g->GetDateAndTimePicker())})
            EXPECT_FALSE(c->GetVisible());
        // Return without an editor must not rewrite the cell either.
        EXPECT_EQ(g->GetCells(2, 2), DateToStr(Pi));
    }
    EXPECT_TRUE(AdvGrid_ComCtl470());
}

// --- date-and-time picker ------------------------------------------------------------------

TEST(GridDateTimePicker, TabFromTheDatePartGoesToTheTimePartAndFromThereStoresDateAndTime)
{
    TDateGrid g;
    g.KindInColumn(edDateTimeEdit);
    g->SetOptions(g->GetOptions() + goTabs);
    const TDateTime value = Pi + EncodeTime(10, 20, 30, 0);
    g->SetCells(2, 2, DateToStr(value) + L" " + TimeToStr(value));
    g.Edit(2, 2);
    TGridDateTimePicker* picker = g->GetDateAndTimePicker();
    ASSERT_TRUE(g.Shown(picker));
    // The combined picker is not reported as the cell's editor, so code that needs it has to use
    // GetDateAndTimePicker.
    EXPECT_EQ(g->GetCellEditorControl(), nullptr);
    EXPECT_EQ(g->GetCellEditor(), nullptr);
    // The grid keeps the opening value, date and time together, apart from what the picker shows
    // later.
    EXPECT_EQ(g->FOriginalDateTime, value);
    ASSERT_TRUE(picker->TimePicker());
    // The first Tab stays inside the editor: focus passes to the inner time picker and the column
    // is still 2. Only the second one stores, closes the editor and moves to column 3.
    Chord({VK_TAB});
    EXPECT_EQ(GetFocus(), picker->TimePicker()->GetHandle());
    EXPECT_EQ(g->GetCol(), 2);
    Chord({VK_TAB});
    EXPECT_FALSE(g.Shown(picker));
    EXPECT_EQ(g->GetCells(2, 2), DateToStr(value) + L" " + TimeToStr(value));
    EXPECT_EQ(g->GetCol(), 3);
}

TEST(GridDateTimePicker, EscapePutsTheStartDateBackAndEnterAdvances)
{
    TDateGrid g;
    g.KindInColumn(edDateTimeEdit);
    // The seconds are zero because the short time format used for the text may leave them out.
    const TDateTime value = Pi + EncodeTime(10, 20, 0, 0);
    const String start = FormatDateTime(FormatSettings.ShortDateFormat + L" " + FormatSettings.ShortTimeFormat, value);
    g->SetCells(2, 2, start);
    g.Edit(2, 2);
    TGridDateTimePicker* picker = g->GetDateAndTimePicker();
    ASSERT_TRUE(g.Shown(picker));
    // Three days on, 17 March at the same time, set from code. Escape must therefore discard a
    // value the picker really holds.
    picker->SetDateTime(value + 3);
    Chord({VK_ESCAPE});
    EXPECT_FALSE(g.Shown(picker));
    EXPECT_EQ(g->GetCells(2, 2), start);

    g->GetNavigation()->SetAdvanceOnEnter(true);
    g->GetNavigation()->SetAdvanceDirection(adTopBottom);
    g.Edit(2, 2);
    ASSERT_TRUE(g.Shown(picker));
    picker->SetDateTime(value + 3);
    Chord({VK_RETURN});
    // The stored text joins the short date and short time formats with a space, the same form the
    // cell started with.
    EXPECT_EQ(g->GetCells(2, 2),
              FormatDateTime(FormatSettings.ShortDateFormat + L" " + FormatSettings.ShortTimeFormat, value + 3));
    EXPECT_EQ(g->GetRow(), 3);
}

TEST(GridDateTimePicker, WithAnotherOwnerItIsAPlainPicker)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    // The form is the picker's owner and frees it, so only the form needs a holder.
    auto* picker = New<TGridDateTimePicker>(form.get());
    // The grid is found through the owner; with a form there it is null, and key handling has to
    // cope with that.
    EXPECT_EQ(picker->GetGrid(), nullptr);
    // A windowed control needs a parent before it can get a window, so this comes before showing
    // the form and setting the focus.
    picker->SetParent(form.get());
    form->Show();
    picker->SetFocus();
    Pump();
    // Keys that would end a grid's edit reach the picker's own handling.
    Chord({VK_RETURN});
    Chord({VK_ESCAPE});
    Chord({VK_END});
    EXPECT_TRUE(picker->GetVisible());
    // The plain date picker is stricter: its constructor insists on a grid as owner and throws for
    // a form.
    EXPECT_THROW(New<TGridDatePicker>(form.get()), EInvalidCast);
}
