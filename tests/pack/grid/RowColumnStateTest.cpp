// Row and column state: counts that keep their fixed rows, the three
// selection models (the rectangle, row selection and disjunct row marks,
// driven by real mouse, key and wheel messages), disjunct columns, modified
// and enabled rows, partial repaints and the listeners of the grid.
#include "AdvGrid.h"
#include "DataGridSupport.h"
#include <gtest/gtest.h>

using namespace datagrid_test;

namespace {

// Holds Shift (and Ctrl) down in this thread's keyboard state meanwhile.
class THeldShift {
public:
    // Two snapshots are taken: saved_ stays untouched for the destructor, and the local copy is
    // edited and installed. The code changes the VK_SHIFT entry alone, where 0x80 is the high bit
    // that marks a key as down, so the other keys keep whatever state they had.
    THeldShift()
    {
        GetKeyboardState(saved_);
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_SHIFT] = 0x80;
        SetKeyboardState(keys);
    }
    // Puts the whole table back, so an instance has to live on the thread that sends the keys, in
    // a scope that encloses just the messages meant to see Shift.
    ~THeldShift() { SetKeyboardState(saved_); }

private:
    BYTE saved_[256]{};
};

// Packs the middle of a cell as the lParam of a mouse button or move message, x in the low word
// and y in the high word, relative to the grid's client area. A cell spanning 64 to 128
// horizontally gives x = 96, well clear of the borders.
LPARAM CellPoint(TAdvStringGrid* grid, int c, int r)
{
    const TRect rect = grid->TStringGrid::CellRect(c, r);
    return MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

// SendMessageW calls the window procedure directly and returns when the key has been handled, so
// the caller can check the grid at once. It does not touch the keyboard state, which is why a
// modifier such as Shift has to be set separately.
void Key(TAdvStringGrid* grid, WPARAM vk)
{
    SendMessageW(grid->GetHandle(), WM_KEYDOWN, vk, 1);
    // For a key-up, bits 30 and 31 say that the key was down and is now being released; the low 1
    // is the repeat count.
    SendMessageW(grid->GetHandle(), WM_KEYUP, vk, 0xC0000001);
}

// Turns the wheel towards the user for a positive count: one notch becomes a delta of -120, which
// is the direction that scrolls down. The cast to WORD keeps the sign bits intact inside the high
// half of wParam.
void Wheel(TAdvStringGrid* grid, int notches, WPARAM keys = 0)
{
    RECT r{};
    // Wheel messages carry screen coordinates, unlike the button messages built with CellPoint, so
    // the point is taken from the window rectangle and moved 40 pixels inside it.
    GetWindowRect(grid->GetHandle(), &r);
    SendMessageW(grid->GetHandle(), WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(-WHEEL_DELTA * notches)),
                 MAKELPARAM(r.left + 40, r.top + 40));
}

// Asks whether any part of the window is waiting to be painted. The query neither validates the
// region nor, with FALSE as last argument, erases the background, so it can be made without
// changing the answer.
bool RepaintPending(TAdvStringGrid* grid)
{
    RECT r{};
    return GetUpdateRect(grid->GetHandle(), &r, FALSE) != FALSE;
}

} // namespace

TEST(RowColumnState, FixedRowAlwaysKeepsAFixedRowAndRestoresItWhenTheGridGrows)
{
    // The first number is the column count and the second the row count, as the cell rectangles
    // checked further down confirm.
    TFilledGrid<> g(4, 10);
    g->SetFixedRowAlways(true);
    g->SetRowCount(1);
    // Set after the shrink on purpose: the base class holds 0 fixed rows while the grid's own
    // getter reports the requested 1. That remembered number is what growing to ten rows applies
    // again.
    g->SetFixedRows(1);
    EXPECT_EQ(g->TStringGrid::GetFixedRows(), 0) << "clipped: one row cannot be all fixed";
    EXPECT_EQ(g->GetFixedRows(), 1);
    g->SetRowCount(10);
    EXPECT_EQ(g->TStringGrid::GetFixedRows(), 1);

    // Without the switch a grid may have no fixed row at all.
    g->SetFixedRowAlways(false);
    g->SetFixedRows(0);
    EXPECT_EQ(g->GetFixedRows(), 0);

    // Columns keep theirs the same way.
    g->SetFixedColAlways(true);
    g->SetColCount(1);
    g->SetFixedCols(1);
    EXPECT_EQ(g->TStringGrid::GetFixedCols(), 0);
    EXPECT_EQ(g->GetFixedCols(), 1);
    g->SetColCount(4);
    EXPECT_EQ(g->TStringGrid::GetFixedCols(), 1);
}

// Compares a current cell that is inside the grid, even on a fixed cell, with one parked beyond
// the last row. Growing must leave the first alone and bring the second back to the first cell
// that is not fixed.
TEST(RowColumnState, RowCountBringsAParkedCurrentCellBackAndKeepsAnInsideOne)
{
    TShownGrid<> g(28, 28);
    g->FocusCell(0, 0);
    g->SetRowCount(29);
    EXPECT_EQ(g->GetCol(), 0);
    EXPECT_EQ(g->GetRow(), 0);

    // With 29 rows the parked row is 29, one past the last index. In a grid of 30 rows that same
    // number would be a real row, so without the reset the parked cell would silently turn into a
    // selection of the last row.
    g->ClearRowSelect();
    EXPECT_EQ(g->GetRow(), g->GetRowCount());
    g->SetRowCount(30);
    EXPECT_EQ(g->GetCol(), g->GetFixedCols());
    EXPECT_EQ(g->GetRow(), g->GetFixedRows());
}

TEST(RowColumnState, GrowingColumnsWithAHiddenOneShowsTheNewColumns)
{
    TFilledGrid<> g(3, 4);
    g->HideColumn(1);
    // The count given here is of displayed columns. Two are showing and one is hidden, so asking
    // for four yields 4 + 1 = 5 in all, and the new columns get the real indexes 3 and 4.
    g->SetColCount(4);
    EXPECT_EQ(g->GetAllColCount(), 5);
    EXPECT_FALSE(g->GetVisibleCol(1));
    EXPECT_TRUE(g->GetVisibleCol(3));
    EXPECT_TRUE(g->GetVisibleCol(4));
}

TEST(RowColumnState, DisjunctRowMarksAskFirstAndReportAfter)
{
    TFilledGrid<> g(3, 10);
    g->GetMouseActions()->SetDisjunctRowSelect(true);
    std::vector<std::string> events;
    bool allow = true;
    // The answer is read from a variable outside the handler, so one handler can refuse first and
    // agree later while both attempts land in the same event list.
    g->OnRowDisjunctSelect = [&](TObject*, int row, bool state, bool& Allow) {
        events.push_back("ask " + std::to_string(row) + (state ? "+" : "-"));
        Allow = allow;
    };
    g->OnRowDisjunctSelected = [&](TObject*, int row) { events.push_back("done " + std::to_string(row)); };

    // A refusal leaves the row unmarked and stops before the second event, which is why the
    // expected list starts with a lone "ask 5+".
    allow = false;
    g->SetRowSelect(5, true);
    EXPECT_FALSE(g->GetRowSelect(5));
    allow = true;
    g->SetRowSelect(5, true);
    g->SetRowSelect(5, true);  // already marked: no event at all
    g->SetRowSelect(7, true);
    g->SetRowSelect(2, true);
    g->SetRowSelect(7, false);
    // Unmarking goes through the same pair of events as marking, with "-" in the question. The
    // repeated mark of row 5 adds nothing between "done 5" and "ask 7+".
    EXPECT_EQ(events, (std::vector<std::string>{"ask 5+", "ask 5+", "done 5", "ask 7+", "done 7", "ask 2+", "done 2",
                                                "ask 7-", "done 7"}));
    EXPECT_TRUE(g->GetRowSelect(5));
    EXPECT_FALSE(g->GetRowSelect(7));
    EXPECT_EQ(g->GetRowSelectCount(), 2);
    EXPECT_EQ(g->GetSelectedRows()->GetStrValue(), L"5,2") << "in the order they were marked";

    // Each row is unmarked and reported in turn: a handler sees the rows
    // not yet reported still marked.
    events.clear();
    g->OnRowDisjunctSelected = [&](TObject*, int row) {
        events.push_back("done " + std::to_string(row) + ", " + std::to_string(g->GetRowSelectCount()) + " left");
    };
    // The asking handler is still installed, yet no "ask" is expected: clearing reports rows
    // without seeking permission. Rows go in ascending order, 2 before 5, although 5 was marked
    // first.
    g->ClearDisjunctRowSelect();
    EXPECT_EQ(events, (std::vector<std::string>{"done 2, 1 left", "done 5, 0 left"}));
    EXPECT_EQ(g->GetSelectedRows()->Count(), 0);
}

// A row whose mark was never set or asked for is announced when it is
// unmarked as well; once touched, only a change is.
TEST(RowColumnState, UnmarkingARowNeverTouchedIsAnnounced)
{
    TFilledGrid<> g(3, 10);
    g->GetMouseActions()->SetDisjunctRowSelect(true);
    std::vector<std::string> events;
    bool allow = true;
    g->OnRowDisjunctSelect = [&](TObject*, int row, bool state, bool& Allow) {
        events.push_back("ask " + std::to_string(row) + (state ? "+" : "-"));
        Allow = allow;
    };
    g->OnRowDisjunctSelected = [&](TObject*, int row) { events.push_back("done " + std::to_string(row)); };

    g->SetRowSelect(5, false);
    EXPECT_EQ(events, (std::vector<std::string>{"ask 5-", "done 5"}));
    events.clear();
    g->SetRowSelect(5, false);
    // Touching row 5 also settled the rows under that index, so row 3 already counts as unmarked
    // and the call changes nothing.
    g->SetRowSelect(3, false);  // below a row touched
    EXPECT_TRUE(events.empty());
    allow = false;
    // Row 8 lies above the touched range. The refused call gives one "ask 8-", the allowed one
    // gives "ask 8-" and "done 8", and the third is silent because the row is now touched.
    g->SetRowSelect(8, false);
    allow = true;
    g->SetRowSelect(8, false);  // the refusal left it untouched
    g->SetRowSelect(8, false);
    EXPECT_EQ(events, (std::vector<std::string>{"ask 8-", "ask 8-", "done 8"}));
    EXPECT_EQ(g->GetRowSelectCount(), 0);

    // Asking for one row's mark touches every row of the grid.
    TFilledGrid<> asked(3, 10);
    asked->GetMouseActions()->SetDisjunctRowSelect(true);
    // The copied handlers still write to the same list and read the same flag, so the second grid
    // needs no recorder of its own.
    asked->OnRowDisjunctSelect = g->OnRowDisjunctSelect;
    asked->OnRowDisjunctSelected = g->OnRowDisjunctSelected;
    events.clear();
    EXPECT_FALSE(asked->GetRowSelect(1));
    // Row 9 was not asked about itself. Reading row 1 was enough to settle all ten rows, so
    // unmarking the last one raises no event.
    asked->SetRowSelect(9, false);
    EXPECT_TRUE(events.empty());
}

// Hiding a row takes it out of a selection kept by display row, without
// events, and it comes back unmarked; a selection kept by real row keeps it.
TEST(RowColumnState, HidingARowDropsItsMarkUnlessMarksArePersistent)
{
    for (bool persistent : {false, true}) {
        SCOPED_TRACE(persistent);
        TFilledGrid<> g(3, 10);
        g->GetMouseActions()->SetDisjunctRowSelect(true);
        g->GetMouseActions()->SetRowSelectPersistent(persistent);
        g->SetRowSelect(2, true);
        g->SetRowSelect(4, true);
        int events = 0;
        g->OnRowDisjunctSelect = [&](TObject*, int, bool, bool&) { ++events; };
        g->OnRowDisjunctSelected = [&](TObject*, int) { ++events; };
        // Marks by display row lose the hidden row and shift the rest up: 2 and 4 become a single
        // mark at 3. Persistent marks stay at 2 and 4, so the count still includes the hidden row
        // and row 4 is looked up by its real number.
        g->HideRow(2);
        EXPECT_EQ(events, 0);
        EXPECT_EQ(g->GetRowSelectCount(), persistent ? 2 : 1);
        EXPECT_EQ(g->GetCells(0, 3), L"r4c0") << "row 4 shows at row 3";
        EXPECT_TRUE(g->GetRowSelect(persistent ? 4 : 3));
        g->UnHideRowsAll();
        EXPECT_EQ(g->GetRowSelect(2), persistent);
        EXPECT_TRUE(g->GetRowSelect(4));
        EXPECT_EQ(g->GetRowSelectCount(), persistent ? 2 : 1);
    }
}

TEST(RowColumnState, RowAndColumnMarksRefuseIndexesOutsideTheGrid)
{
    TFilledGrid<> g(3, 10);
    g->GetMouseActions()->SetDisjunctRowSelect(true);
    struct Case {
        const char* name;
        std::function<void()> call;
        const wchar_t* message;
    };
    // Ten rows and three columns make 10 and 3 the first indexes past the end. The texts are
    // compared exactly: the row getter names the index it refused, while the row setter and the
    // column calls do not.
    const Case cases[] = {
        {"get row -1", [&] { g->GetRowSelect(-1); }, L"Invalid row -1 accessed"},
        {"get row 10", [&] { g->GetRowSelect(10); }, L"Invalid row 10 accessed"},
        {"set row -1", [&] { g->SetRowSelect(-1, true); }, L"Invalid row accessed"},
        {"set row 10", [&] { g->SetRowSelect(10, true); }, L"Invalid row accessed"},
        {"get column 3", [&] { g->GetColSelect(3); }, L"Invalid column accessed"},
        {"set column -1", [&] { g->SetColSelect(-1, true); }, L"Invalid column accessed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const EAdvGridError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    EXPECT_EQ(g->GetRowSelectCount(), 0) << "nothing changed";
    // Persistent marks are kept by real row and are not range-checked.
    g->GetMouseActions()->SetRowSelectPersistent(true);
    EXPECT_FALSE(g->GetRowSelect(-1));
    EXPECT_FALSE(g->GetRowSelect(25));
}

// Asks for five rows from row 8 in a grid that ends at row 9. The rectangle model gives rows 8 to
// 9 across the unfixed columns 1 and 2; the disjunct model marks the same two rows, and the second
// call adds to them instead of replacing them.
TEST(RowColumnState, SelectRowsClipsToTheGridInEitherModel)
{
    TFilledGrid<> g(3, 10);
    g->SelectRows(8, 5);
    EXPECT_EQ(g->GetSelection(), (TGridRect{1, 8, 2, 9}));
    EXPECT_TRUE(g->GetRowSelect(9));
    EXPECT_FALSE(g->GetRowSelect(7));

    g->GetMouseActions()->SetDisjunctRowSelect(true);
    g->SelectRows(8, 5);
    g->SelectRows(2, 1);
    EXPECT_EQ(g->GetRowSelectCount(), 3);
    g->UnSelectRows(8, 1);
    EXPECT_EQ(g->GetSelectedRows()->GetStrValue(), L"9,2");

    // Clears the marks and also parks the rectangle one past the last column and row, at column 3
    // and row 10, so that it covers no cell of the grid.
    g->ClearRowSelect();
    EXPECT_EQ(g->GetRowSelectCount(), 0);
    EXPECT_EQ(g->GetSelection(), (TGridRect{3, 10, 3, 10}));
}

TEST(RowColumnState, TheMouseMakesTheRectangleThatNormalSelectionAnswersFrom)
{
    TShownGrid<> g(5, 20);
    // A drag extends the rectangle only when range selection is among the options; the other
    // options are kept.
    g->SetOptions(g->GetOptions() + goRangeSelect);
    const HWND wnd = g->GetHandle();
    // A drag needs all three messages in this order: the press sets the anchor, the move with the
    // button still flagged as down stretches the rectangle, and the release ends it. The release
    // carries no MK_LBUTTON, since the button is up by then.
    SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, CellPoint(g.grid, 1, 2));
    SendMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, CellPoint(g.grid, 3, 5));
    SendMessageW(wnd, WM_LBUTTONUP, 0, CellPoint(g.grid, 3, 5));
    EXPECT_EQ(g->GetSelection(), (TGridRect{1, 2, 3, 5}));
    // The loop goes from row 0 to row 7, so rows on both sides of the selected 2 to 5 are checked
    // as unselected.
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(g->GetRowSelect(r), r >= 2 && r <= 5) << "row " << r;
    EXPECT_EQ(g->GetColSelectCount(), 3);
    EXPECT_EQ(g->GetRowSelectCount(), 0) << "a count of rows only in row selection";
}

TEST(RowColumnState, KeysExtendARowSelection)
{
    TShownGrid<> g(5, 20);
    g->SetOptions(g->GetOptions() + goRowSelect + goRangeSelect);
    g->FocusCell(1, 3);
    {
        // Two presses with Shift down stretch the selection from row 3 to row 5, three rows. The
        // inner scope then restores the keyboard state, so the next Down moves the selection and
        // leaves one row.
        THeldShift shift;
        Key(g.grid, VK_DOWN);
        Key(g.grid, VK_DOWN);
    }
    EXPECT_EQ(g->GetRowSelectCount(), 3);
    EXPECT_TRUE(g->GetRowSelect(5));
    Key(g.grid, VK_DOWN);
    EXPECT_EQ(g->GetRowSelectCount(), 1);
}

TEST(RowColumnState, CtrlClicksMarkDisjunctRowsAndAPlainClickClearsThem)
{
    TShownGrid<> g(5, 20);
    g->GetMouseActions()->SetDisjunctRowSelect(true);
    const HWND wnd = g->GetHandle();
    // Ctrl is given both in the thread's keyboard state and in the message flags, so the click
    // reads the same whichever one the grid consults. The state is restored after the release,
    // which keeps one click from influencing the next.
    auto click = [&](int row, bool ctrl) {
        BYTE saved[256];
        GetKeyboardState(saved);
        BYTE keys[256];
        GetKeyboardState(keys);
        // The entry is written for a plain click as well, so a Ctrl key physically held during the
        // run cannot turn it into a marking click.
        keys[VK_CONTROL] = ctrl ? 0x80 : 0;
        SetKeyboardState(keys);
        const WPARAM mk = ctrl ? MK_CONTROL : 0;
        SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON | mk, CellPoint(g.grid, 2, row));
        SendMessageW(wnd, WM_LBUTTONUP, mk, CellPoint(g.grid, 2, row));
        SetKeyboardState(saved);
    };
    click(3, true);
    click(6, true);
    EXPECT_TRUE(g->GetRowSelect(3));
    EXPECT_TRUE(g->GetRowSelect(6));
    EXPECT_FALSE(g->GetRowSelect(4));
    EXPECT_EQ(g->GetRowSelectCount(), 2);
    click(8, false);
    EXPECT_FALSE(g->GetRowSelect(3));
    EXPECT_FALSE(g->GetRowSelect(6));
}

TEST(RowColumnState, TheWheelMovesTheDisjunctMarkWithTheCurrentRow)
{
    TShownGrid<> g(5, 20);
    g->GetMouseActions()->SetDisjunctRowSelect(true);
    // One row per notch makes the result independent of the system's scroll setting: a single
    // notch takes the current row from 3 to 4.
    g->GetMouseActions()->SetWheelIncrement(1);
    // The mark is put on a row other than the current one, so the test can tell moving the
    // selection from merely adding a mark.
    g->SetRowSelect(9, true);
    g->FocusCell(1, 3);
    Wheel(g.grid, 1);
    EXPECT_EQ(g->GetRow(), 4);
    EXPECT_FALSE(g->GetRowSelect(9)) << "moving the selection clears the other marks";
    EXPECT_TRUE(g->GetRowSelect(4));
    EXPECT_EQ(g->GetRowSelectCount(), 1);
}

TEST(RowColumnState, DisjunctColumnsAndTheirRectangleCounterpart)
{
    TFilledGrid<> g(8, 5);
    g->SelectCols(2, 3);
    EXPECT_EQ(g->GetSelection(), (TGridRect{2, 1, 4, 4}));
    EXPECT_EQ(g->GetColSelectCount(), 3);

    g->GetMouseActions()->SetDisjunctColSelect(true);
    // Columns 6 to 10 are asked for and 6 and 7 exist. With column 3 marked next, the count is 3.
    g->SelectCols(6, 5);  // runs past the last column: clipped
    g->SetColSelect(3, true);
    EXPECT_EQ(g->GetColSelectCount(), 3);
    EXPECT_TRUE(g->GetColSelect(7));
    g->UnSelectCols(6, 1);
    EXPECT_FALSE(g->GetColSelect(6));
    // Copies the rectangle set at the start, columns 2 to 4, into the marks. It replaces them:
    // column 7 was still marked and must be gone afterwards.
    g->SelectionToColSelect(true);
    for (int c = 1; c < 8; ++c)
        EXPECT_EQ(g->GetColSelect(c), c >= 2 && c <= 4) << "column " << c;
    g->ClearColSelect();
    EXPECT_EQ(g->GetColSelectCount(), 0);
}

TEST(RowColumnState, ModifiedAndEnabledMarks)
{
    TShownGrid<> g(3, 10);
    // Asking about a row beyond the ten in the grid answers false instead of raising an error,
    // unlike the selection marks.
    EXPECT_FALSE(g->GetRowModified(50));
    g->SetRowModified(4, true);
    g->SetRowModified(6, true);
    g->SetRowModified(4, false);
    EXPECT_EQ(g->ModifiedRowCount(), 1);
    EXPECT_TRUE(g->GetRowModified(6));

    EXPECT_TRUE(g->GetRowEnabled(99)) << "rows never marked are enabled";
    g->FocusCell(1, 1);
    // Row 2 is disabled before the current row 1, so that when row 1 goes the search has to step
    // over a disabled row and stops at 3.
    g->SetRowEnabled(2, false);
    g->SetRowEnabled(1, false);
    EXPECT_FALSE(g->GetRowEnabled(1));
    EXPECT_EQ(g->GetRow(), 3) << "the current row gives way to the first enabled one";
    g->SetRowEnabled(3, true);
    EXPECT_EQ(g->GetRow(), 3) << "enabling the current row keeps it";
}

TEST(RowColumnState, RepaintsLeaveCellsOutOfViewAlone)
{
    TShownGrid<> g(4, 200);
    // Puts row 50 at the top, so rows 5 and 10 are above the view, 51 and 52 are in it and 190 is
    // far below. Row 0 stays visible because it is fixed.
    g->SetTopRow(50);
    const HWND wnd = g->GetHandle();
    struct Case {
        const char* name;
        std::function<void()> repaint;
        bool pending;
    };
    const Case cases[] = {
        {"cell above the view", [&] { g->RepaintCell(1, 10); }, false},
        {"cell below the view", [&] { g->RepaintCell(1, 190); }, false},
        {"fixed cell", [&] { g->RepaintCell(1, 0); }, true},
        {"visible cell", [&] { g->RepaintCell(1, 52); }, true},
        {"row out of view", [&] { g->RepaintRow(5); }, false},
        {"visible row", [&] { g->RepaintRow(51); }, true},
        {"column", [&] { g->RepaintCol(2); }, true},
        {"negative rectangle", [&] { g->RepaintRect(TRect(-1, 0, 2, 2)); }, false},
        {"rectangle in view", [&] { g->RepaintRect(TRect(1, 51, 2, 52)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the update region first; otherwise an area left over from the previous case
        // would make the next one look as if it had asked for a repaint.
        ValidateRect(wnd, nullptr);
        c.repaint();
        EXPECT_EQ(RepaintPending(g.grid), c.pending);
    }
}

TEST(RowColumnState, SwapCellsExchangesTextsAndObjects)
{
    TFilledGrid<> g(3, 3);
    // Reading the properties attaches an object to the cell. Cell (2, 2) has none, so after the
    // swap the same pointer must sit there and (1, 1) must hold null.
    g->GetCellProperties(1, 1)->SetBrushColor(clRed);
    TObject* props = g->GetRawObject(1, 1);
    g->SwapCells({1, 1}, {2, 2});
    EXPECT_EQ(g->GetCells(1, 1), CellName(2, 2));
    EXPECT_EQ(g->GetCells(2, 2), CellName(1, 1));
    EXPECT_EQ(g->GetRawObject(2, 2), props);
    EXPECT_EQ(g->GetRawObject(1, 1), nullptr);
}

TEST(RowColumnState, ListenersAndNotifiers)
{
    TShownGrid<> g(3, 3);
    struct Listener : ITAdvStringGridSelect {};
    Listener first;
    Listener other;
    g->RegisterSelListener(&first);
    EXPECT_EQ(g->GetSelListener(), &first);
    // There is a single slot rather than a list, and unregistering empties it without comparing
    // the argument with the registered listener.
    g->UnRegisterSelListener(&other);
    EXPECT_EQ(g->GetSelListener(), nullptr) << "cleared whatever was passed";

    std::vector<std::string> calls;
    // A local struct cannot capture the test's variables, so it holds a pointer to the call list.
    // That pointer must be set before the notifier is registered, as the callback uses it
    // unchecked.
    struct Notifier : TGridChangeNotifier {
        std::vector<std::string>* calls = nullptr;
        std::string name;
        using TGridChangeNotifier::TGridChangeNotifier;
        void CellsChanged(const TRect& R) override { calls->push_back(name + " " + std::to_string(R.top)); }
    };
    TOwned<Notifier> a(New<Notifier>(nullptr));
    TOwned<Notifier> b(New<Notifier>(nullptr));
    a->calls = b->calls = &calls;
    a->name = "a";
    b->name = "b";
    g->RegisterNotifier(b.get());
    g->RegisterNotifier(a.get());
    // Registering b a second time adds no entry and does not move it: b is called once and still
    // before a. The grid's own event comes after the notifiers.
    g->RegisterNotifier(b.get());
    g->OnCellsChanged = [&](TObject*, const TRect& R) { calls.push_back("event " + std::to_string(R.top)); };
    // ValidateCell takes its cell from the edit in progress, so the cell is chosen and the editor
    // opened first. The changed rectangle then has row 2 as its top, the number seen in all the
    // recorded calls.
    g->GotoCell(1, 2);
    g->ShowInplaceEdit();
    EXPECT_TRUE(g->ValidateCell(L"new"));
    EXPECT_EQ(calls, (std::vector<std::string>{"b 2", "a 2", "event 2"}));
    g->UnRegisterNotifier(b.get());
    calls.clear();
    g->ShowInplaceEdit();
    g->ValidateCell(L"newer");
    EXPECT_EQ(calls, (std::vector<std::string>{"a 2", "event 2"}));
}

// A notifier may leave the list, or bring another, from inside its call:
// every notifier registered when the change began and still registered is
// called once, in order.
TEST(RowColumnState, NotifiersThatRegisterOrLeaveDuringTheCallDoNotDisturbTheOthers)
{
    TShownGrid<> g(3, 3);
    std::vector<std::string> calls;
    struct Notifier : TGridChangeNotifier {
        using TGridChangeNotifier::TGridChangeNotifier;
        std::function<void()> onCall;
        void CellsChanged(const TRect&) override { onCall(); }
    };
    std::vector<TOwned<Notifier>> notifiers;
    for (int i = 0; i < 4; ++i)
        notifiers.emplace_back(New<Notifier>(nullptr));
    Notifier* const a = notifiers[0].get();
    Notifier* const b = notifiers[1].get();
    Notifier* const c = notifiers[2].get();
    Notifier* const late = notifiers[3].get();
    // Exercises both hazards during a single pass: the running notifier removes itself and appends
    // another to the list being walked.
    a->onCall = [&] {
        calls.push_back("a");
        g->UnRegisterNotifier(a);
        g->RegisterNotifier(late);
    };
    // Removes c before its turn, so c must be skipped. On the second pass c is already gone and
    // removing it again has to be harmless.
    b->onCall = [&] {
        calls.push_back("b");
        g->UnRegisterNotifier(c);
    };
    c->onCall = [&] { calls.push_back("c"); };
    late->onCall = [&] { calls.push_back("late"); };
    for (Notifier* n : {a, b, c})
        g->RegisterNotifier(n);
    g->GotoCell(1, 2);
    g->ShowInplaceEdit();
    EXPECT_TRUE(g->ValidateCell(L"new"));
    // The newcomer waits for the next change, because it was not registered when this one began.
    // The second pass then finds b and late in the list.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    calls.clear();
    g->ShowInplaceEdit();
    EXPECT_TRUE(g->ValidateCell(L"newer"));
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "late"}));
}

TEST(RowColumnState, TheFooterRowTravelsWithTheEndOfTheGrid)
{
    TFilledGrid<> g(3, 5);
    // With the footer on, the last row is the footer. Growing from 5 to 7 rows therefore carries
    // row 4 to row 6 and leaves an empty row behind.
    g->GetFloatingFooter()->SetVisible(true);
    g->SetCells(1, 4, L"total");
    g->GetCellProperties(1, 4)->SetBrushColor(clYellow);
    // The raw pointer is kept to prove that the object itself moved; a copy with the same colour
    // would fail the comparison.
    TObject* props = g->GetRawObject(1, 4);
    g->SetRowCount(7);
    EXPECT_EQ(g->GetCells(1, 6), L"total");
    EXPECT_EQ(g->GetRawObject(1, 6), props) << "moved, not freed";
    EXPECT_EQ(g->GetCells(1, 4), L"");
    EXPECT_EQ(g->GetRawObject(1, 4), nullptr);
    EXPECT_EQ(g->GetCellProperties(1, 6)->GetBrushColor(), clYellow);
}

