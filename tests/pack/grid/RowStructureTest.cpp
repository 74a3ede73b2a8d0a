// Rows and columns inserted, removed and cleared; runs of equal cells merged
// and split; the used-cell and save ranges.
#include "DataGridSupport.h"
#include "StdCtrls.h"
#include <functional>
#include <gtest/gtest.h>

using namespace datagrid_test;

namespace {

// ---------------------------------------------------------------------------
// Inserting and removing rows

TEST(RowStructure, InsertedRowsAreEmptyAndPushTheRowsBelowDown)
{
    // One insert and the column it must leave behind: entry i of expected names the old row now
    // standing at row i. The third case inserts at 4, the row count itself, which appends.
    struct Case {
        int at, count;
        std::vector<int> expected;  // -1 for a new row
    };
    const Case cases[] = {
        {0, 1, {-1, 0, 1, 2, 3}},
        {2, 2, {0, 1, -1, -1, 2, 3}},
        {4, 1, {0, 1, 2, 3, -1}},
    };
    for (const Case& c : cases) {
        // A fresh grid for each case, since the insert changes its rows for good. Row 1 gets a
        // height of its own so that the height can be followed: after the insert at 0, the 12 must
        // be found at row 2, and the new row must have the default 30.
        TFilledGrid<> g(3, 4);
        g->SetDefaultRowHeight(30);
        g->SetRowHeights(1, 12);
        std::vector<TRect> changed;
        g->OnCellsChanged = [&](TObject*, const TRect& R) { changed.push_back(R); };
        g->InsertRows(c.at, c.count);
        EXPECT_EQ(ColumnTexts(g.grid, 2), Names(2, c.expected)) << "at " << c.at;
        for (int r = 0; r < g->GetRowCount(); ++r) {
            // The expected texts serve again as a map from new row to old row. A new row gives -1,
            // which is not 1, so it is held to the default height.
            const int from = c.expected[static_cast<size_t>(r)];
            EXPECT_EQ(g->GetRowHeights(r), from == 1 ? 12 : 30) << "row " << r;
        }
        // The whole insert is reported in one event, not in one for each row. The rectangle spans
        // columns 0 to 2, and its bottom is at + count, one past the last new row: inserting 2
        // rows at 2 gives a bottom of 4.
        ASSERT_EQ(changed.size(), 1u);
        EXPECT_EQ(changed[0], TRect(0, c.at, 2, c.at + c.count));
    }
}

// The grid has rows 0 to 3, so 4 is still a valid place to insert but no row to remove, and 5 is
// valid for neither. A negative start is refused whole: RemoveRows(-1, 2) does not take row 0,
// though the range would reach it. A count of zero does nothing.
TEST(RowStructure, InsertsAndRemovesOutsideTheGridChangeNothing)
{
    TFilledGrid<> g(3, 4);
    g->InsertRows(5, 1);
    g->InsertRows(-1, 1);
    g->InsertRows(1, 0);
    g->RemoveRows(4, 1);
    g->RemoveRows(-1, 2);
    g->RemoveRows(1, 0);
    EXPECT_EQ(ColumnTexts(g.grid, 0), Names(0, {0, 1, 2, 3}));
}

TEST(RowStructure, RemovedRowsLeaveNothingBehindPastTheEnd)
{
    TFilledGrid<> g(3, 6);
    // The colour marks a cell below the removed rows 2 and 3, so it has to travel from row 4 to
    // row 2 with the text.
    g->GetCellProperties(1, 4)->SetBrushColor(clRed);
    g->RemoveRows(2, 2);
    EXPECT_EQ(ColumnTexts(g.grid, 1), Names(1, {0, 1, 4, 5}));
    EXPECT_EQ(g->GetCellProperties(1, 2)->GetBrushColor(), clRed) << "properties move with their row";
    // Rows that come back into the grid read as empty, not as what was removed.
    g->SetRowCount(6);
    EXPECT_EQ(ColumnTexts(g.grid, 1), Names(1, {0, 1, 4, 5, -1, -1}));
    // Row 4 is where the red cell stood before the removal. If the move had only copied its
    // properties upwards, growing the grid again would bring the old ones back here.
    EXPECT_FALSE(g->HasCellProperties(1, 4));
}

TEST(RowStructure, NewRowsNeverShowWhatALoweredRowCountLeftInStorage)
{
    TFilledGrid<> g(3, 6);
    g->GetCellProperties(1, 5);
    g->SetRowCount(4);  // the class library keeps rows 4 and 5 stored
    // Growing from four rows to six runs over the two rows still in storage. Old rows 2 and 3 must
    // overwrite them at 4 and 5, and the new rows 1 and 2 must come out without text or
    // properties.
    g->InsertRows(1, 2);
    EXPECT_EQ(ColumnTexts(g.grid, 1), Names(1, {0, -1, -1, 1, 2, 3}));
    EXPECT_FALSE(g->HasCellProperties(1, 1));
    EXPECT_FALSE(g->HasCellProperties(1, 2));
}

TEST(RowStructure, RemovingTheLastRowMovesTheCurrentRowUp)
{
    TFilledGrid<> g(3, 6);
    // Row 5 is the last of six. Once it is removed the last row is 4, and the current row has to
    // follow, or it would point outside the grid.
    g->SetRow(5);
    g->RemoveRows(5, 1);
    EXPECT_EQ(g->GetRow(), 4);
    g->SetRow(2);
    g->RemoveRows(3, 2);
    EXPECT_EQ(g->GetRow(), 2) << "a current row above the removed ones stays";
}

TEST(RowStructure, AddRowAppendsAnEmptyRow)
{
    TFilledGrid<> g(3, 3);
    g->AddRow();
    EXPECT_EQ(ColumnTexts(g.grid, 0), Names(0, {0, 1, 2, -1}));
    // Fixed footers keep their rows and texts below the new row.
    for (int footers : {1, 2}) {
        // With four rows, one footer puts the new row at 4 - 1 = 3 and two footers put it at 4 - 2
        // = 2. The footer texts then stand one row lower.
        TFilledGrid<> f(3, 4);
        f->SetFixedFooters(footers);
        f->AddRow();
        EXPECT_EQ(ColumnTexts(f.grid, 0), footers == 1 ? Names(0, {0, 1, 2, -1, 3}) : Names(0, {0, 1, -1, 2, 3}))
            << footers;
    }
    // A floating footer counted among two fixed footers, and footers over
    // the title row itself: the new row goes below the data, never above the
    // title row.
    TFilledGrid<> floating(3, 6);
    floating->GetFloatingFooter()->SetVisible(true);
    floating->SetFixedFooters(2);
    floating->AddRow();
    EXPECT_EQ(ColumnTexts(floating.grid, 0), Names(0, {0, 1, 2, 3, -1, 4, 5}));
    // Two rows and two footers would give the place 2 - 2 = 0, above the title row. The new row
    // has to go to 1 instead.
    TFilledGrid<> small(3, 2);
    small->SetFixedFooters(2);
    small->AddRow();
    EXPECT_EQ(ColumnTexts(small.grid, 0), Names(0, {0, -1, 1}));
}

// The numbers in the list mean the rows as they stand before the call. Taken one by one in list
// order, the removal of row 1 would shift the rest up and 3 would then hit old row 4; the second 3
// would take yet another row. Only rows 1, 3 and 6 may go, and 12 is passed over.
TEST(RowStructure, RemovingAListTakesAllItsRowsAtOnce)
{
    TFilledGrid<> g(3, 8);
    // The list stays the test's own: RemoveRowList gets a plain pointer, and TOwned keeps the list
    // for the length of the test.
    TOwned<TIntList> list(New<TIntList>(0, 0));
    for (int r : {6, 1, 3, 3, 12})  // unordered, a duplicate and one outside
        list->Add(r);
    g->RemoveRowList(list.get());
    EXPECT_EQ(ColumnTexts(g.grid, 0), Names(0, {0, 2, 4, 5, 7}));
}

TEST(RowStructure, DuplicatesGoWhateverTheirCase)
{
    for (bool flag : {false, true}) {
        TFilledGrid<> g(3, 6);
        // The first of equal texts survives: row 1 stands for rows 3 and 4, and row 2 for row 5.
        // The result is the same with the flag on or off.
        const wchar_t* texts[] = {L"head", L"Abc", L"x", L"ABC", L"abc", L"X"};
        for (int r = 0; r < 6; ++r)
            g->SetCells(1, r, texts[r]);
        g->RemoveDuplicates(1, flag);
        EXPECT_EQ(ColumnTexts(g.grid, 1), (std::vector<String>{L"head", L"Abc", L"x"})) << "flag " << flag;
        // Column 0 was not compared, so its texts show which rows were left: whole rows went, not
        // just the cells of column 1.
        EXPECT_EQ(ColumnTexts(g.grid, 0), Names(0, {0, 1, 2}));
    }
}

TEST(RowStructure, MovingRowsCarriesTheirCellsOverEveryColumn)
{
    TFilledGrid<> g(4, 8);
    g->HideColumn(2);
    // The target counts rows as they stand before the move. Rows 1 and 2 are set down in front of
    // old row 5, which leaves them at 3 and 4. Column 2 is hidden meanwhile and must still be
    // moved, or its texts would end up beside the wrong rows.
    g->MoveRows(1, 5, 2);
    g->UnHideColumn(2);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(ColumnTexts(g.grid, c), Names(c, {0, 3, 4, 1, 2, 5, 6, 7})) << "column " << c;
}

TEST(RowStructure, RowsOfTheSelectionGoOrHide)
{
    {
        TFilledGrid<> g(3, 8);
        // The rectangle is left, top, right, bottom with both ends included, so it covers rows 2
        // to 4. Its columns do not matter here: whole rows are removed or hidden.
        g->SetSelection({1, 2, 2, 4});
        g->RemoveSelectedRows();
        EXPECT_EQ(ColumnTexts(g.grid, 0), Names(0, {0, 1, 5, 6, 7}));
    }
    {
        TFilledGrid<> g(3, 8);
        g->SetSelection({1, 2, 2, 4});
        // The complement of rows 2 to 4 is taken from the data rows only. Row 0 is fixed and
        // stays, although the selection does not cover it.
        g->RemoveUnSelectedRows();
        EXPECT_EQ(ColumnTexts(g.grid, 0), Names(0, {0, 2, 3, 4}));
    }
    {
        TFilledGrid<> g(3, 8);
        g->SetSelection({1, 2, 2, 4});
        g->HideUnSelectedRows();
        EXPECT_EQ(ColumnTexts(g.grid, 0), Names(0, {0, 2, 3, 4}));
        g->SetSelection({1, 2, 2, 2});  // display row 2 is real row 3
        g->HideSelectedRows();
        EXPECT_EQ(ColumnTexts(g.grid, 0), Names(0, {0, 2, 4}));
        // Both hiding steps are undone together and the rows return in their old order with their
        // texts, so hiding has deleted nothing.
        g->UnHideRowsAll();
        EXPECT_EQ(ColumnTexts(g.grid, 0), Names(0, {0, 1, 2, 3, 4, 5, 6, 7}));
    }
    // The fixed footer is no unselected data row: it stays, and stays last,
    // whichever way the rows are selected.
    for (const bool disjunct : {false, true}) {
        TFilledGrid<> g(3, 8);
        // Row 7 is now the footer. Of the rows outside the selection, 1, 4, 5 and 6 are hidden
        // while 0 and 7 stay.
        g->SetFixedFooters(1);
        g->GetMouseActions()->SetDisjunctRowSelect(disjunct);
        // Both branches select rows 2 and 3: SelectRows takes a start and a count, the rectangle a
        // first and a last row. One expected list therefore serves both modes.
        if (disjunct)
            g->SelectRows(2, 2);
        else
            g->SetSelection({1, 2, 2, 3});
        g->HideUnSelectedRows();
        EXPECT_EQ(ColumnTexts(g.grid, 0), Names(0, {0, 2, 3, 7})) << "disjunct " << disjunct;
    }
    // A selection reaching into the footer takes only its data rows.
    const struct {
        const char* name;
        void (TAdvStringGrid::*op)();
    } bySelection[] = {{"remove", &TAdvStringGrid::RemoveSelectedRows}, {"hide", &TAdvStringGrid::HideSelectedRows}};
    for (const auto& c : bySelection) {
        TFilledGrid<> g(3, 8);
        g->SetFixedFooters(1);
        // Rows 5 to 7 are selected and 7 is the footer, so just 5 and 6 go. Removing and hiding
        // must leave the same texts.
        g->SetSelection({1, 5, 2, 7});
        (g.grid->*c.op)();
        EXPECT_EQ(ColumnTexts(g.grid, 0), Names(0, {0, 1, 2, 3, 4, 7})) << c.name;
    }
}

// Under disjunct row selection a marked row that is removed, by any road, is
// unmarked with its events while it still exists; the rows below keep their
// own marks.
TEST(RowStructure, MarkedRowsThatGoAreUnmarkedWithTheirEvents)
{
    // Rows 2, 4 and 6 are marked before each case. The marked field gives row numbers after the
    // removal: when rows 3 and 4 go, the mark on 2 stays put and the one on 6 is found at 4.
    const struct {
        const char* name;
        std::function<void(TAdvStringGrid*)> remove;
        std::vector<std::string> events;
        std::vector<int> text;    // the rows left, by their first text
        std::vector<int> marked;  // rows marked afterwards
    } cases[] = {
        {"RemoveRows", [](TAdvStringGrid* g) { g->RemoveRows(3, 2); }, {"ask 4-", "done 4"}, {0, 1, 2, 5, 6, 7},
         {2, 4}},
        {"RemoveRowsEx", [](TAdvStringGrid* g) { g->RemoveRowsEx(3, 2); }, {"ask 4-", "done 4"},
         {0, 1, 2, 5, 6, 7}, {2, 4}},
        {"RemoveRowRange", [](TAdvStringGrid* g) { g->RemoveRowRange(2, 1); }, {"ask 2-", "done 2"},
         {0, 1, 3, 4, 5, 6, 7}, {3, 5}},
        {"RemoveRowList",
         [](TAdvStringGrid* g) {
             // The list is out of order, but the events are expected by rising row number, 4
             // before 6. Row 1 goes as well without an event, because it was not marked. Of the
             // marks, only old row 2 is left, now at row 1.
             TOwned<TIntList> list(New<TIntList>(0, 0));
             list->Add(6);
             list->Add(1);
             list->Add(4);
             g->RemoveRowList(list.get());
         },
         {"ask 4-", "done 4", "ask 6-", "done 6"}, {0, 2, 3, 5, 7}, {1}},
        {"RemoveDuplicates",
         [](TAdvStringGrid* g) {
             // Rows 4 and 6 get the text that row 3 gets below; the other rows get texts of their
             // own. Row 3 is the first with that text and is kept, so the two duplicates removed
             // are both marked rows.
             for (int r = 1; r < 8; ++r)
                 g->SetCells(2, r, r == 4 || r == 6 ? L"same" : L"v" + IntToStr(r));
             g->SetCells(2, 3, L"same");
             g->RemoveDuplicates(2, true);
         },
         {"ask 4-", "done 4", "ask 6-", "done 6"}, {0, 1, 2, 3, 5, 7}, {2}},
        {"RemoveSelectedRows", [](TAdvStringGrid* g) { g->RemoveSelectedRows(); },
         {"ask 2-", "done 2", "ask 4-", "done 4", "ask 6-", "done 6"}, {0, 1, 3, 5, 7}, {}},
        {"RemoveRows under a filter",
         [](TAdvStringGrid* g) {
             // No condition is added to the filter, so the rows are numbered as before. The case
             // takes the removal through its filtered path, and the same events have to come out
             // of it.
             g->SetFilterActive(true);
             g->RemoveRows(2, 3);
             g->SetFilterActive(false);
         },
         {"ask 2-", "done 2", "ask 4-", "done 4"}, {0, 1, 5, 6, 7}, {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFilledGrid<> g(3, 8);
        g->GetMouseActions()->SetDisjunctRowSelect(true);
        // The marks are set before the handlers are attached, so the list of events holds only
        // what the removal raises.
        for (int r : {2, 4, 6})
            g->SetRowSelect(r, true);
        std::vector<std::string> events;
        g->OnRowDisjunctSelect = [&](TObject*, int row, bool state, bool&) {
            events.push_back("ask " + std::to_string(row) + (state ? "+" : "-"));
        };
        // The text is compared with the name of the reported row, so the row must also still have
        // its old number. When several marked rows go, their events therefore have to come before
        // the first row is taken: were row 4 already gone, row 6 would show the text of old row 7.
        g->OnRowDisjunctSelected = [&](TObject*, int row) {
            // The row is still there while it is reported.
            EXPECT_EQ(g->GetCells(0, row), CellName(0, row)) << row;
            events.push_back("done " + std::to_string(row));
        };
        c.remove(g.grid);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(ColumnTexts(g.grid, 0), Names(0, c.text));
        std::vector<int> marked;
        // The marks are read from the grid after the removal, over the rows that are left, so a
        // mark that stayed on its old number instead of moving with its row would show up here.
        for (int r = 0; r < g->GetRowCount(); ++r)
            if (g->GetRowSelect(r))
                marked.push_back(r);
        EXPECT_EQ(marked, c.marked);
    }
}

TEST(RowStructure, TheLightRemovalSendsACurrentRowPastTheEndToTheFirstNormalRow)
{
    // The row field is the current row expected afterwards. The footers field has a default, so
    // the first three cases can leave it out.
    const struct {
        int current, from, count, row, footers = 0;
    } cases[] = {
        {29, 1, 2, 1},  // past the new end: the first normal row, at the top
        {27, 28, 2, 27},  // still there: it stays
        {2, 5, 3, 2},
        // A row that became the footer is no place for the current cell either.
        {27, 5, 2, 1, 1},
        {26, 5, 2, 26, 1},
    };
    for (const auto& c : cases) {
        // Taking 2 of 30 rows leaves 0 to 27. A current row 29 no longer exists, while 27 is still
        // the last row. With one footer, 27 has become the footer and 26 is the last normal row.
        TShownGrid<> g(3, 30);
        g->SetFixedFooters(c.footers);
        g->SetRowHeights(3, 40);
        g->FocusCell(1, c.current);
        g->RemoveRowsEx(c.from, c.count);
        EXPECT_EQ(g->GetRow(), c.row) << "current " << c.current << ", footers " << c.footers;
        // A current row sent back to the first normal row must also be scrolled into view, so the
        // grid has to start there again. For the rows that stay, the scroll position is left open.
        if (c.row == 1)
            EXPECT_EQ(g->GetTopRow(), 1);
    }
}

TEST(RowStructure, CheckedOrUncheckedRowsGoWithTheirFlags)
{
    for (bool removeChecked : {true, false}) {
        TFilledGrid<> g(3, 8);
        g->SetFixedRows(1);
        // The two passes part the rows by their boxes. Row 7, which has none, counts as unchecked:
        // it stays when the checked rows go, and goes when the unchecked ones do.
        for (int r = 1; r <= 6; ++r)
            g->AddCheckBox(1, r, r % 2 == 0, false);  // rows 2, 4 and 6 checked; row 7 has no box
        // Row 5 is unchecked, so its flag is tested both ways. With rows 2 and 4 gone it stands at
        // row 3 and must bring the flag along; when row 5 itself goes, no modified row may be
        // left.
        g->SetRowModified(5, true);
        g->RemoveCheckedRows(1, removeChecked);
        if (removeChecked) {
            EXPECT_EQ(ColumnTexts(g.grid, 0), Names(0, {0, 1, 3, 5, 7}));
            EXPECT_TRUE(g->GetRowModified(3)) << "the flag stays with row 5's data";
        } else {
            EXPECT_EQ(ColumnTexts(g.grid, 0), Names(0, {0, 2, 4, 6}));
            EXPECT_EQ(g->ModifiedRowCount(), 0);
        }
    }
}

// With row 2 hidden, the checked row 5 is shown as row 4. Mixing the two numberings would test one
// row's box and remove another row. The hidden row is not touched in either pass: it is still
// there at the end even when unchecked rows go, though its own box is unchecked.
TEST(RowStructure, CheckedRowsGoByTheirOwnBoxesWhileRowsAboveAreHidden)
{
    // Only row 5 is checked and row 2 is hidden.
    for (bool removeChecked : {true, false}) {
        SCOPED_TRACE(removeChecked ? "checked rows go" : "unchecked rows go");
        TFilledGrid<> g(3, 8);
        g->SetFixedRows(1);
        for (int r = 1; r <= 7; ++r)
            g->AddCheckBox(1, r, r == 5, false);
        g->HideRow(2);
        g->RemoveCheckedRows(1, removeChecked);
        g->UnHideRowsAll();
        EXPECT_EQ(ColumnTexts(g.grid, 0), removeChecked ? Names(0, {0, 1, 2, 3, 4, 6, 7}) : Names(0, {0, 2, 5}));
    }
}

TEST(RowStructure, RemovingRowsUnderAFilterTakesTheShownRowsAndTestsTheRestAgain)
{
    TFilledGrid<> g(3, 8);
    g->SetFixedRows(1);
    TFilterData* data = g->GetFilter()->Add();
    data->SetColumn(1);
    // The condition turns away two texts. At first only row 3 holds one of them; the x is there
    // for the step below, where a row stops passing while the filter is on.
    data->SetCondition(L"!r3c1 & !x");
    g->SetFilterActive(true);
    ASSERT_EQ(ColumnTexts(g.grid, 0), Names(0, {0, 1, 2, 4, 5, 6, 7}));
    // Cells are addressed by shown row here: with row 3 filtered out, shown row 4 is stored row 5.
    // The new text does not hide the row by itself; it goes out of view when the removal runs the
    // filter again.
    g->SetCells(1, 4, L"x");  // row 5 no longer passes
    g->RemoveRows(1, 1);
    EXPECT_TRUE(g->GetFilterActive());
    EXPECT_EQ(ColumnTexts(g.grid, 0), Names(0, {0, 2, 4, 6, 7}));
    // Two shown rows with a hidden one between them: the two go, not the hidden one.
    g->RemoveRows(1, 2);
    EXPECT_EQ(ColumnTexts(g.grid, 0), Names(0, {0, 6, 7}));
    // Switching the filter off shows what was really removed: rows 1, 2 and 4. Rows 3 and 5 were
    // only hidden, and row 5, now at 2, still has the x written above.
    g->SetFilterActive(false);
    EXPECT_EQ(ColumnTexts(g.grid, 0), Names(0, {0, 3, 5, 6, 7}));
    EXPECT_EQ(g->GetCells(1, 2), L"x");
}

TEST(RowStructure, ControlsInCellsMoveWithTheirCells)
{
    // One operation and the place where the cell that starts at (2, 3) must end. Moves elsewhere
    // shift it too: taking column 4 to 1 pushes it to column 3, and taking row 1 to 4 pulls it up
    // to row 2.
    struct Case {
        const char* op;
        std::function<void(TAdvStringGrid*)> run;
        int col, row;  // where the control's cell (2, 3) ends up
    };
    const Case cases[] = {
        {"InsertRows(1, 1)", [](TAdvStringGrid* g) { g->InsertRows(1, 1); }, 2, 4},
        {"InsertRows(5, 1)", [](TAdvStringGrid* g) { g->InsertRows(5, 1); }, 2, 3},
        {"RemoveRows(1, 1)", [](TAdvStringGrid* g) { g->RemoveRows(1, 1); }, 2, 2},
        {"RemoveRows(5, 2)", [](TAdvStringGrid* g) { g->RemoveRows(5, 2); }, 2, 3},
        {"MoveColumn(2, 4)", [](TAdvStringGrid* g) { g->MoveColumn(2, 4); }, 4, 3},
        {"MoveColumn(4, 1)", [](TAdvStringGrid* g) { g->MoveColumn(4, 1); }, 3, 3},
        {"MoveRow(3, 1)", [](TAdvStringGrid* g) { g->MoveRow(3, 1); }, 2, 1},
        {"MoveRow(1, 4)", [](TAdvStringGrid* g) { g->MoveRow(1, 4); }, 2, 2},
        {"SwapRows(3, 5)", [](TAdvStringGrid* g) { g->SwapRows(3, 5); }, 2, 5},
        {"SwapColumns(1, 2)", [](TAdvStringGrid* g) { g->SwapColumns(1, 2); }, 1, 3},
    };
    for (const Case& k : cases) {
        TShownGrid<> g(5, 8);
        TEdit* edit = New<TEdit>(g.form);
        edit->SetParent(g.grid);
        g->GetCellProperties(2, 3)->SetControl(edit);
        // The control is put into place before the operation runs, so a position left over from
        // then would differ from the new cell's rectangle in the cases where the cell moves.
        g->CellControlsUpdate(true);
        k.run(g.grid);
        // This checks the case itself first. If the text were not at the expected cell, comparing
        // the control with that cell's rectangle would say nothing about the control.
        ASSERT_EQ(g->GetCells(k.col, k.row), L"r3c2") << k.op << ": the cell itself moved there";
        const TRect cell = g->CellRect(k.col, k.row);
        EXPECT_EQ(edit->GetLeft(), cell.left) << k.op;
        EXPECT_EQ(edit->GetTop(), cell.top) << k.op;
        EXPECT_TRUE(edit->GetVisible()) << k.op;
    }
    // The control of a removed row goes with it.
    TShownGrid<> g(5, 8);
    TEdit* edit = New<TEdit>(g.form);
    edit->SetParent(g.grid);
    g->GetCellProperties(2, 3)->SetControl(edit);
    g->CellControlsUpdate(true);
    // Old row 4 moves up into row 3 and must not inherit the control. The edit itself was created
    // with the form as its owner and is read again after the removal, so it has to be hidden and
    // not freed.
    g->RemoveRows(3, 1);
    EXPECT_FALSE(edit->GetVisible());
    EXPECT_EQ(g->GetCellControl(2, 3), nullptr);
}

TEST(RowStructure, RowsLeavingAGridWithNodesTakeTheCellToTheFirstNormalColumn)
{
    struct Case {
        const char* op;
        std::function<void(TAdvStringGrid*)> run;
        int col;
    } cases[] = {
        {"RemoveRowRange", [](TAdvStringGrid* g) { g->RemoveRowRange(6, 1); }, 1},
        {"a node collapsing", [](TAdvStringGrid* g) { g->ContractNode(1); }, 1},
        {"RemoveRows keeps the column", [](TAdvStringGrid* g) { g->RemoveRows(6, 1); }, 3},
    };
    for (const Case& k : cases) {
        // The node at row 1 makes this a grid with nodes, and the current cell (3, 5) lies below
        // it. Row 6 is below the current row, so RemoveRowRange changes the column even though the
        // current row itself survives; RemoveRows, for the same row, does not.
        TShownGrid<> g(5, 8);
        g->AddNode(1, 3);
        g->FocusCell(3, 5);
        ASSERT_EQ(g->GetCol(), 3) << k.op;
        k.run(g.grid);
        EXPECT_EQ(g->GetCol(), k.col) << k.op;
    }
    // Without nodes the column stays.
    TShownGrid<> g(5, 8);
    g->FocusCell(3, 5);
    g->RemoveRowRange(6, 1);
    EXPECT_EQ(g->GetCol(), 3);
}

TEST(RowStructure, ClearingEmptiesTheIncrementalSearchText)
{
    for (const bool all : {false, true}) {
        TFilledGrid<> g(3, 4);
        g->SetIncrSearchText(L"ab");
        if (all)
            g->ClearAll();
        else
            g->Clear();
        EXPECT_EQ(g->GetIncrSearchText(), L"") << (all ? "ClearAll" : "Clear");
    }
}

// The position comes back through the two reference arguments. With column 2 hidden the text in
// column 4 is shown one place further left, yet the result must be 4: the columns are counted as
// stored, hidden ones included.
TEST(RowStructure, IsCellLooksInTheShownColumnsOnly)
{
    TFilledGrid<> g(5, 3);
    g->SetCells(2, 1, L"in hidden");
    g->SetCells(4, 2, L"last");
    g->HideColumn(2);
    int col = -1, row = -1;
    EXPECT_FALSE(g->IsCell(L"in hidden", col, row));
    ASSERT_TRUE(g->IsCell(L"last", col, row)) << "the last column, shown";
    EXPECT_EQ(col, 4);
    EXPECT_EQ(row, 2);
    g->UnHideColumn(2);
    ASSERT_TRUE(g->IsCell(L"in hidden", col, row));
    EXPECT_EQ(col, 2);
}

// ---------------------------------------------------------------------------
// Inserting and removing columns

TEST(RowStructure, RemovingTheUnselectedColumnsClearsTheColumnSelection)
{
    for (const bool disjunct : {false, true}) {
        TFilledGrid<> g(6, 3);
        g->GetMouseActions()->SetDisjunctColSelect(disjunct);
        // Both kinds of selection are set in both passes: a rectangle over columns 2 and 3, and a
        // mark on column 2. Whichever mode is on, no column may still count as selected once the
        // others are gone.
        g->SetSelection({2, 1, 3, 1});
        g->SetColSelect(2, true);
        g->RemoveUnSelectedCols();
        for (int c = 0; c < g->GetColCount(); ++c)
            EXPECT_FALSE(g->GetColSelect(c)) << (disjunct ? "disjunct " : "rectangle ") << c;
    }
}

TEST(RowStructure, RemovingColumnsIsCutAtTheLastColumn)
{
    TFilledGrid<> g(5, 3);
    g->SetColWidths(1, 33);
    // Ten columns are asked for but only 2, 3 and 4 exist from there on, so two are left. The
    // columns before the start keep their texts and widths.
    g->RemoveCols(2, 10);
    EXPECT_EQ(g->GetColCount(), 2);
    EXPECT_EQ(g->GetCells(1, 1), CellName(1, 1));
    EXPECT_EQ(g->GetColWidths(1), 33);
    // Columns that come back read as empty.
    g->SetColCount(4);
    EXPECT_EQ(g->GetCells(2, 1), L"");
    EXPECT_EQ(g->GetCells(3, 1), L"");
}

TEST(RowStructure, InsertedColumnsAreEmptyAndShiftCellsAndWidthsRight)
{
    TFilledGrid<> g(4, 3);
    g->SetDefaultColWidth(50);
    g->SetColWidths(2, 70);
    g->InsertCols(1, 2);
    EXPECT_EQ(g->GetColCount(), 6);
    // For each new column this gives the old one it came from, or -1 for an inserted one. Old
    // column 2 lands at 4, so its width of 70 must be found there and 50 everywhere else.
    const std::vector<int> from = {0, -1, -1, 1, 2, 3};
    for (int c = 0; c < 6; ++c) {
        const int source = from[static_cast<size_t>(c)];
        EXPECT_EQ(g->GetCells(c, 2), source < 0 ? String() : CellName(source, 2)) << "column " << c;
        EXPECT_EQ(g->GetColWidths(c), source == 2 ? 70 : 50) << "column " << c;
    }
    g->AddColumn();
    EXPECT_EQ(g->GetColCount(), 7);
    EXPECT_EQ(g->GetCells(6, 2), L"");
}

TEST(RowStructure, ColumnsComeAndGoAroundHiddenColumnsAndHiddenRows)
{
    TFilledGrid<> g(5, 4);
    g->HideColumn(3);
    g->HideRow(2);
    // GetColCount counts shown columns: five less the hidden one plus the new one is five again.
    // The hidden column goes from 3 to 4 with the insert and back to 3 when old column 1, by then
    // at 2, is removed.
    g->InsertCols(1, 1);
    EXPECT_TRUE(g->IsHiddenColumn(4)) << "the hidden column moved right with its cells";
    EXPECT_EQ(g->GetColCount(), 5);
    g->RemoveCols(2, 1);
    EXPECT_TRUE(g->IsHiddenColumn(3));
    g->UnHideRowsAll();
    g->UnHideColumnsAll();
    // Columns: 0, new, 2, 3, 4 (old 1 removed); every row, the hidden one too.
    for (int r = 0; r < 4; ++r) {
        // Row 2 was hidden during both changes. If its cells had not been shifted with the others,
        // its texts would now stand under the wrong columns.
        EXPECT_EQ(g->GetCells(0, r), CellName(0, r));
        EXPECT_EQ(g->GetCells(1, r), L"");
        EXPECT_EQ(g->GetCells(2, r), CellName(2, r));
        EXPECT_EQ(g->GetCells(3, r), CellName(3, r));
        EXPECT_EQ(g->GetCells(4, r), CellName(4, r));
    }
}

// ---------------------------------------------------------------------------
// Clearing

TEST(RowStructure, ClearRowsEmptiesEveryColumnAndToleratesRowsPastTheEnd)
{
    TFilledGrid<> g(4, 5);
    g->HideColumn(2);
    g->GetCellProperties(1, 3)->SetBrushColor(clRed);
    g->ClearRows(3, 5);  // runs three rows past the end
    // A count of zero clears nothing, so row 0 has to keep its texts. The check below covers this
    // together with the hidden column 2, which ClearRows must empty as well.
    g->ClearRows(0, 0);
    g->UnHideColumn(2);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(ColumnTexts(g.grid, c), Names(c, {0, 1, 2, -1, -1})) << "column " << c;
    EXPECT_FALSE(g->HasCellProperties(1, 3));
    EXPECT_EQ(g->GetCellText(1, 6), L"");
}

// Counted up by the destructor of TTagObject, so that a test can see the grid free a tag. It
// outlives the single test and has to be set to 0 before use.
int freedTags = 0;

class TTagObject : public TObject {
public:
    ~TTagObject() override { ++freedTags; }
};

TEST(RowStructure, ClearingFreesOwnedTagsAndKeepsTheLookOnlyWhenAskedTo)
{
    freedTags = 0;
    TFilledGrid<> g(4, 4);
    g->SetOwnsObjects(true);
    // The tag is a plain integer that holds the object's address. Because the grid owns its
    // objects, it does the freeing, and the test must not delete the object itself.
    g->SetCellObject(1, 1, reinterpret_cast<intptr_t>(New<TTagObject>()));
    g->GetCellProperties(2, 1)->SetBrushColor(clLime);
    // Keeping the look concerns the properties only: the text is still emptied, and the owned tag
    // is freed and its cell set to 0. Clearing the same cell again with the setting off drops the
    // properties too.
    g->SetClearTextOnly(true);
    g->ClearRect(1, 1, 2, 1);
    EXPECT_EQ(freedTags, 1);
    EXPECT_EQ(g->GetCellObject(1, 1), 0) << "no tag left pointing at a freed object";
    EXPECT_EQ(g->GetCellProperties(2, 1)->GetBrushColor(), clLime);
    EXPECT_EQ(g->GetCells(2, 1), L"");
    g->SetClearTextOnly(false);
    g->ClearRect(2, 1, 2, 1);
    EXPECT_FALSE(g->HasCellProperties(2, 1));
}

TEST(RowStructure, ClearingASelectionClearsTheCellsOnTheScreen)
{
    TFilledGrid<> g(5, 4);
    g->HideColumn(1);
    g->SetSelection({1, 1, 2, 2});  // display columns 1 and 2 are real 2 and 3
    g->ClearSelection();
    g->UnHideColumn(1);
    // Real column 1 was out of sight, so it keeps its text although the selection names a column
    // 1. Columns 2 and 3 are the ones cleared, and column 4 lies just outside.
    EXPECT_EQ(g->GetCells(1, 1), CellName(1, 1));
    EXPECT_EQ(g->GetCells(2, 1), L"");
    EXPECT_EQ(g->GetCells(3, 2), L"");
    EXPECT_EQ(g->GetCells(4, 2), CellName(4, 2));
}

TEST(RowStructure, ColouringARectangleStopsAtTheGridsEdge)
{
    TFilledGrid<> g(4, 4);
    // The corners reach to 9 in a grid that ends at 3. Cell (3, 3) is coloured, and nothing may be
    // stored for (4, 4) just beyond the edge.
    g->ColorRect(2, 2, 9, 9, clAqua);
    EXPECT_EQ(g->GetCellProperties(3, 3)->GetBrushColor(), clAqua);
    EXPECT_FALSE(g->HasCellProperties(1, 1));
    EXPECT_EQ(g->GetRawObject(4, 4), nullptr);
}

TEST(RowStructure, TrimmingTakesSpacesAndControlCharactersFromBothEnds)
{
    TFilledGrid<> g(3, 3);
    // Only the ends are cut: the space between a and b stays. The second cell shows that TrimRow
    // goes on past the first text of the row.
    g->SetCells(1, 1, L" \t a b \r\n");
    g->SetCells(2, 1, L"  c");
    g->TrimRow(1);
    EXPECT_EQ(g->GetCells(1, 1), L"a b");
    EXPECT_EQ(g->GetCells(2, 1), L"c");
}

// ---------------------------------------------------------------------------
// Merging runs of equal cells

TEST(RowStructure, EqualNeighboursInARowMergeIntoOneCell)
{
    struct Case {
        std::vector<String> texts;
        std::vector<TPoint> blocks;  // base column, columns
    };
    const Case cases[] = {
        {{L"A", L"A", L"B", L"B"}, {{0, 2}, {2, 2}}},
        {{L"A", L"B", L"C", L"D"}, {}},
        {{L"A", L"A", L"A", L"B"}, {{0, 3}}},
    };
    for (const Case& c : cases) {
        TFilledGrid<> g(4, 3);
        // Without fixed columns the run can begin at column 0, as the first and third cases
        // expect.
        g->SetFixedCols(0);
        for (int col = 0; col < 4; ++col)
            g->SetCells(col, 1, c.texts[static_cast<size_t>(col)]);
        g->MergeRowCells(1, true);
        std::vector<TPoint> blocks;
        // The two conditions together pick the first cell of each real block. CellSpan gives the
        // columns beyond the base, so one is added: a run of three has a span of 2 and is listed
        // as 3.
        for (int col = 0; col < 4; ++col)
            if (g->IsBaseCell(col, 1) && g->IsMergedCell(col, 1))
                blocks.push_back({col, g->CellSpan(col, 1).x + 1});
        EXPECT_EQ(blocks, c.blocks) << c.texts[1];
    }
}

TEST(RowStructure, ColumnMergesFollowTheMainColumnsBlocks)
{
    TFilledGrid<> g(3, 7);
    const wchar_t* main[] = {L"h", L"a", L"a", L"b", L"b", L"b", L"c"};
    const wchar_t* sub[] = {L"h", L"x", L"x", L"x", L"x", L"y", L"y"};
    for (int r = 0; r < 7; ++r) {
        g->SetCells(1, r, main[r]);
        g->SetCells(2, r, sub[r]);
    }
    // The main column has to be merged first, because the second call takes its limits from those
    // blocks: rows 1 to 2, 3 to 5, and 6 alone. The x in rows 1 to 4 is therefore cut into 1 to 2
    // and 3 to 4, and the y in rows 5 and 6 is not merged at all.
    g->MergeColumnCells(1, true);
    g->MergeColumnCells(2, false);
    // The sub column merges only inside the main column's blocks.
    EXPECT_EQ(g->CellSpan(1, 1), TPoint(0, 1));
    EXPECT_EQ(g->CellSpan(1, 3), TPoint(0, 2));
    EXPECT_EQ(g->CellSpan(2, 1), TPoint(0, 1));
    // A covered cell answers for its block: (2, 4) names (2, 3) as its base and gives the same
    // span as the base would, one row beyond it.
    EXPECT_EQ(g->BaseCell(2, 4), TPoint(2, 3));
    EXPECT_EQ(g->CellSpan(2, 4), TPoint(0, 1));
    EXPECT_FALSE(g->IsMergedCell(2, 6));

    // Splitting one column leaves the blocks of the other alone; SplitAllCells then takes those as
    // well.
    g->SplitColumnCells(2);
    for (int r = 0; r < 7; ++r)
        EXPECT_FALSE(g->IsMergedCell(2, r));
    EXPECT_TRUE(g->IsMergedCell(1, 4));
    g->SplitAllCells();
    for (int r = 0; r < 7; ++r)
        EXPECT_FALSE(g->IsMergedCell(1, r));
}

TEST(RowStructure, MergingTwoColumnsJoinsTheirTextsAndDropsTheSecond)
{
    TFilledGrid<> g(4, 3);
    // The second column is taken out after its texts are joined on, so old column 3 moves to 2.
    // The title in row 0 is not joined and keeps only the first column's text.
    g->MergeCols(1, 2, L" / ");
    EXPECT_EQ(g->GetColCount(), 3);
    EXPECT_EQ(g->GetCells(1, 1), CellName(1, 1) + L" / " + CellName(2, 1));
    EXPECT_EQ(g->GetCells(1, 0), CellName(1, 0)) << "fixed rows stay";
    EXPECT_EQ(g->GetCells(2, 1), CellName(3, 1));
}

// ---------------------------------------------------------------------------
// Ranges the writers use

TEST(RowStructure, UsedCellRangeIsTheSmallestRectangleOfTextOrNothing)
{
    TFilledGrid<> g(5, 5);
    g->Clear();
    EXPECT_EQ(g->FindUsedCellRange(), TRect(0, 0, 0, 0));
    // The two texts sit at opposite corners, so neither cell alone gives the range. Its corners
    // are inclusive and come from the smallest and largest column and row: 1 to 3 both ways.
    g->SetCells(3, 1, L"a");
    g->SetCells(1, 3, L"b");
    EXPECT_EQ(g->FindUsedCellRange(), TRect(1, 1, 3, 3));
}

TEST(RowStructure, SaveRangeLeavesFixedCellsOutUnlessAsked)
{
    TFilledGrid<> g(6, 8);
    g->SetFixedFooters(1);
    g->SetFixedRightCols(1);
    struct Case {
        bool cells, cols, rows;
        int startCol, endCol, colCount, startRow, endRow, rowCount;
    };
    // Columns 0 and 5 and rows 0 and 7 are fixed, which leaves columns 1 to 4 and rows 1 to 6. The
    // ends are inclusive, so each count is end - start + 1. The first flag brings in fixed columns
    // and rows together; the other two bring in one kind each.
    const Case cases[] = {
        {false, false, false, 1, 4, 4, 1, 6, 6},
        {true, false, false, 0, 5, 6, 0, 7, 8},
        {false, true, false, 0, 5, 6, 1, 6, 6},
        {false, false, true, 1, 4, 4, 0, 7, 8},
    };
    for (const Case& c : cases) {
        // One grid serves the four cases, so each sets all three flags and nothing carries over
        // from the case before.
        g->SetSaveFixedCells(c.cells);
        g->SetSaveFixedCols(c.cols);
        g->SetSaveFixedRows(c.rows);
        EXPECT_EQ(g->SaveStartCol(), c.startCol);
        EXPECT_EQ(g->SaveEndCol(), c.endCol);
        EXPECT_EQ(g->SaveColCount(), c.colCount);
        EXPECT_EQ(g->SaveStartRow(), c.startRow);
        EXPECT_EQ(g->SaveEndRow(), c.endRow);
        EXPECT_EQ(g->SaveRowCount(), c.rowCount);
    }
}

} // namespace

// A grid shows at least one column: removing the last shown columns where
// hidden ones remain shows the first hidden one again, and the counts stay
// those of the columns that are left, whichever shown columns go, one by
// one or together with hidden ones.
TEST(RowStructure, RemovingTheLastShownColumnsLeavesTheHiddenOnesAndNoColumnThatIsGone)
{
    // Removed counts hidden columns too, and each step works on what the step before left. In the
    // first case (0, 1) takes column 0, then (1, 1) takes old column 2 and again (1, 1) old column
    // 3, leaving the hidden 1. In the last, (0, 3) takes the hidden column 1 along with 0 and 2.
    const struct {
        const char* Name;
        std::vector<int> Hidden;                  // storage columns hidden first
        std::vector<std::pair<int, int>> Removed;  // (storage column as it stands then, count)
        std::vector<int> Left;                    // the original columns left, in storage order
        int Shown;                                // the one of them shown
    } cases[] = {
        {"one hidden, the rest removed from the left", {1}, {{0, 1}, {1, 1}, {1, 1}}, {1}, 1},
        {"one hidden, the rest removed from the right", {2}, {{3, 1}, {1, 1}, {0, 1}}, {2}, 2},
        {"two hidden at the ends, the middle removed", {0, 3}, {{1, 1}, {1, 1}}, {0, 3}, 0},
        {"two hidden in the middle, the ends removed", {1, 2}, {{3, 1}, {0, 1}}, {1, 2}, 1},
        {"the shown ones removed with a hidden one", {1, 3}, {{0, 3}}, {3}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFilledGrid<> g(4, 3);
        g->SetFixedCols(0);
        for (int col : c.Hidden)
            g->HideColumn(col);
        for (const auto& [col, count] : c.Removed)
            g->RemoveCols(col, count);
        // The checks below index the columns by the expected list. With another total they would
        // ask for columns that do not exist, so the case is reported and the loop goes on to the
        // next one.
        if (g->TotalColCount() != static_cast<int>(c.Left.size())) {
            ADD_FAILURE() << g->TotalColCount() << " columns, " << g->GetColCount() << " shown";
            continue;
        }
        EXPECT_EQ(g->GetColCount(), 1) << "one column shown";
        // Exactly the one expected column is shown and the others stay hidden. With 0 and 3 left,
        // both hidden at the start, only 0 comes back.
        for (int i = 0; i < static_cast<int>(c.Left.size()); ++i)
            EXPECT_EQ(g->IsHiddenColumn(i), c.Left[static_cast<size_t>(i)] != c.Shown) << i;
        // With everything shown again, the count and each text prove that the right columns
        // survived, and that none came back from storage.
        g->UnHideColumnsAll();
        ASSERT_EQ(g->GetColCount(), static_cast<int>(c.Left.size()));
        for (int i = 0; i < static_cast<int>(c.Left.size()); ++i)
            for (int r = 0; r < 3; ++r)
                EXPECT_EQ(g->GetCells(i, r), CellName(c.Left[static_cast<size_t>(i)], r)) << i << ", " << r;
    }
}
