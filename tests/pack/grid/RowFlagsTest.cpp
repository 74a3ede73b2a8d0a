// Removing and clearing by every shape of selection, and the per-row flags
// (selected, modified, disabled) staying with their rows' data while rows are
// inserted, removed, moved, hidden, filtered and sorted, read also while
// rows are hidden.
#include "DataGridSupport.h"
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace datagrid_test;

namespace {

// The numeric value of a shape appears in the failure labels, so reordering the names changes what
// those labels say.
enum class Shape { Rectangle, DisjunctRows, DisjunctCols, None };

void Select(TAdvStringGrid* g, Shape shape)
{
    switch (shape) {
    case Shape::Rectangle:
        // The four numbers are left, top, right and bottom, so columns 1 to 2 and rows 2 to 3 are
        // selected, inclusive.
        g->SetSelection({1, 2, 2, 3});
        break;
    case Shape::DisjunctRows:
        // The mode has to be on before the marks are set, because it decides which selection model
        // the later removal reads.
        g->GetMouseActions()->SetDisjunctRowSelect(true);
        g->SetRowSelect(2, true);
        g->SetRowSelect(5, true);
        break;
    case Shape::DisjunctCols:
        g->GetMouseActions()->SetDisjunctColSelect(true);
        g->SetColSelect(1, true);
        g->SetColSelect(3, true);
        break;
    case Shape::None:
        // Disjunct rows are switched on with nothing marked, which makes an empty selection.
        // RemoveSelectedRows then does nothing, while RemoveUnSelectedRows takes everything but
        // the fixed row.
        g->GetMouseActions()->SetDisjunctRowSelect(true);
        break;
    }
}

// The texts the grid should show: the rows and columns that stay (by their
// original index), minus the cells that were cleared.
struct Expected {
    // The position in each vector is the index after the operation and the value is the index
    // before it. Rows {0, 2, 3} mean that display row 1 shows what was row 2.
    std::vector<int> rows, cols;
    std::function<bool(int col, int row)> cleared = [](int, int) { return false; };
};

TEST(RowFlags, RemovesAndClearsTakeExactlyTheSelectedRowsOrColumns)
{
    const std::vector<int> allRows{0, 1, 2, 3, 4, 5, 6}, allCols{0, 1, 2, 3, 4};
    struct Case {
        Shape shape;
        const char* op;
        void (TAdvStringGrid::*run)();
        Expected expected;
    };
    // Row 0 and column 0 are fixed and survive in each of these cases, even where the unselected
    // ones are removed: keeping rows 2 and 3 gives {0, 2, 3}.
    const Case cases[] = {
        {Shape::Rectangle, "RemoveSelectedRows", &TAdvStringGrid::RemoveSelectedRows, {{0, 1, 4, 5, 6}, allCols}},
        {Shape::Rectangle, "RemoveUnSelectedRows", &TAdvStringGrid::RemoveUnSelectedRows, {{0, 2, 3}, allCols}},
        {Shape::Rectangle, "RemoveSelectedCols", &TAdvStringGrid::RemoveSelectedCols, {allRows, {0, 3, 4}}},
        {Shape::Rectangle, "RemoveUnSelectedCols", &TAdvStringGrid::RemoveUnSelectedCols, {allRows, {0, 1, 2}}},
        {Shape::Rectangle, "ClearSelection", &TAdvStringGrid::ClearSelection,
         {allRows, allCols, [](int c, int r) { return c >= 1 && c <= 2 && r >= 2 && r <= 3; }}},
        {Shape::DisjunctRows, "RemoveSelectedRows", &TAdvStringGrid::RemoveSelectedRows,
         {{0, 1, 3, 4, 6}, allCols}},
        {Shape::DisjunctRows, "RemoveUnSelectedRows", &TAdvStringGrid::RemoveUnSelectedRows, {{0, 2, 5}, allCols}},
        {Shape::DisjunctRows, "ClearSelection", &TAdvStringGrid::ClearSelection,
         {allRows, allCols, [](int, int r) { return r == 2 || r == 5; }}},
        {Shape::DisjunctCols, "RemoveSelectedCols", &TAdvStringGrid::RemoveSelectedCols, {allRows, {0, 2, 4}}},
        {Shape::DisjunctCols, "RemoveUnSelectedCols", &TAdvStringGrid::RemoveUnSelectedCols, {allRows, {0, 1, 3}}},
        {Shape::DisjunctCols, "ClearSelection", &TAdvStringGrid::ClearSelection,
         {allRows, allCols, [](int c, int) { return c == 1 || c == 3; }}},
        {Shape::None, "RemoveSelectedRows", &TAdvStringGrid::RemoveSelectedRows, {allRows, allCols}},
        {Shape::None, "RemoveUnSelectedRows", &TAdvStringGrid::RemoveUnSelectedRows, {{0}, allCols}},
        {Shape::None, "ClearSelection", &TAdvStringGrid::ClearSelection, {allRows, allCols}},
    };
    for (const Case& k : cases) {
        // The operations destroy data, so each case starts from a newly filled grid.
        TFilledGrid<> g(5, 7);
        g->SetFixedRows(1);
        g->SetFixedCols(1);
        Select(g.grid, k.shape);
        (g.grid->*k.run)();
        const std::string label = k.op + std::string(" shape ") + std::to_string(static_cast<int>(k.shape));
        // The sizes are asserted before any cell is read. A wrong count ends the test here, and
        // the loops below do not index cells that are not there.
        ASSERT_EQ(g->GetRowCount(), static_cast<int>(k.expected.rows.size())) << label;
        ASSERT_EQ(g->GetColCount(), static_cast<int>(k.expected.cols.size())) << label;
        for (size_t r = 0; r < k.expected.rows.size(); ++r)
            for (size_t c = 0; c < k.expected.cols.size(); ++c) {
                // Translates the displayed position back to the original one, since both the
                // expected text and the cleared test are expressed in original indexes.
                const int oc = k.expected.cols[c], orow = k.expected.rows[r];
                EXPECT_EQ(g->GetCells(static_cast<int>(c), static_cast<int>(r)),
                          k.expected.cleared(oc, orow) ? String() : CellName(oc, orow))
                    << label << " at " << c << "," << r;
            }
    }
}

TEST(RowFlags, RemovingDisjunctRowsLeavesTheOthersFlagsOnTheirRows)
{
    TFilledGrid<> g(3, 8);
    g->SetFixedRows(1);
    g->GetMouseActions()->SetDisjunctRowSelect(true);
    g->SetRowModified(4, true);
    g->SetRowEnabled(6, false);
    g->SetRowSelect(2, true);
    g->SetRowSelect(5, true);
    g->RemoveSelectedRows();
    EXPECT_EQ(ColumnTexts(g.grid, 0), Names(0, {0, 1, 3, 4, 6, 7}));
    // One removed row lay above the modified row, so 4 becomes 3. Two lay above the disabled one,
    // so 6 becomes 4.
    EXPECT_TRUE(g->GetRowModified(3));
    EXPECT_FALSE(g->GetRowEnabled(4));
    EXPECT_EQ(g->GetRowSelectCount(), 0);
    EXPECT_EQ(g->ModifiedRowCount(), 1);
}

// Flags set on rows 3 (selected), 4 (modified) and 5 (disabled) of an eight-row grid.
struct FlagRows {
    std::vector<int> selected, modified, disabled;
    // Compares the three vectors element by element, so their order counts; the readers below
    // produce ascending lists.
    bool operator==(const FlagRows&) const = default;
};

// Passes the same index to all three accessors, which is valid while no row is hidden and display
// and real rows coincide. With hidden rows the flags have to be read through DisplayedRecordFlags.
FlagRows ReadFlags(TAdvStringGrid* g)
{
    FlagRows f;
    for (int r = 0; r < g->GetRowCount(); ++r) {
        if (g->GetRowSelect(r))
            f.selected.push_back(r);
        if (g->GetRowModified(r))
            f.modified.push_back(r);
        if (!g->GetRowEnabled(r))
            f.disabled.push_back(r);
    }
    return f;
}

// GoogleTest finds this overload through the type's namespace and uses it in failure messages.
// Selected 2, modified 3 and disabled 4 print as "2 | 3 | 4 | ".
void PrintTo(const FlagRows& f, std::ostream* os)
{
    auto list = [&](const std::vector<int>& v) {
        for (int r : v)
            *os << r << ' ';
        *os << "| ";
    };
    list(f.selected);
    list(f.modified);
    list(f.disabled);
}

TEST(RowFlags, FlagsStayWithTheirRowsDataThroughInsertRemoveAndMove)
{
    struct Case {
        const char* op;
        std::function<void(TAdvStringGrid*)> run;
        std::vector<int> rows;  // original row of each display row, -1 new
        FlagRows flags;
    };
    // Each case starts with the flags on rows 3, 4 and 5. MoveRow(5, 1) takes the disabled row to
    // 1 and pushes the other two down to 4 and 5; the second number of a move is the index where
    // the row or block ends up.
    const Case cases[] = {
        {"RemoveRows(2, 1)", [](TAdvStringGrid* g) { g->RemoveRows(2, 1); }, {0, 1, 3, 4, 5, 6, 7}, {{2}, {3}, {4}}},
        {"RemoveRows(4, 1)", [](TAdvStringGrid* g) { g->RemoveRows(4, 1); }, {0, 1, 2, 3, 5, 6, 7}, {{3}, {}, {4}}},
        {"InsertRows(2, 2)", [](TAdvStringGrid* g) { g->InsertRows(2, 2); },
         {0, 1, -1, -1, 2, 3, 4, 5, 6, 7}, {{5}, {6}, {7}}},
        {"MoveRow(5, 1)", [](TAdvStringGrid* g) { g->MoveRow(5, 1); }, {0, 5, 1, 2, 3, 4, 6, 7}, {{4}, {5}, {1}}},
        {"MoveRow(1, 6)", [](TAdvStringGrid* g) { g->MoveRow(1, 6); }, {0, 2, 3, 4, 5, 6, 1, 7}, {{2}, {3}, {4}}},
        // A block moved down past its own end, up, and onto its own tail.
        {"MoveRows(2, 6, 2)", [](TAdvStringGrid* g) { g->MoveRows(2, 6, 2); }, {0, 1, 4, 5, 2, 3, 6, 7},
         {{5}, {2}, {3}}},
        {"MoveRows(4, 1, 2)", [](TAdvStringGrid* g) { g->MoveRows(4, 1, 2); }, {0, 4, 5, 1, 2, 3, 6, 7},
         {{5}, {1}, {2}}},
        {"MoveRows(3, 4, 3)", [](TAdvStringGrid* g) { g->MoveRows(3, 4, 3); }, {0, 1, 2, 6, 3, 4, 5, 7},
         {{4}, {5}, {6}}},
        {"RemoveRowList(1, 3)",
         [](TAdvStringGrid* g) {
             // The listed rows are numbered as they were before the removal: row 3 goes, not the
             // row that slides into its place. As row 3 was the selected one, no selection is
             // left, and 4 and 5 become 2 and 3.
             TOwned<TIntList> list(New<TIntList>(0, 0));
             list->Add(1);
             list->Add(3);
             g->RemoveRowList(list.get());
         },
         {0, 2, 4, 5, 6, 7}, {{}, {2}, {3}}},
    };
    for (const Case& k : cases) {
        TFilledGrid<> g(3, 8);
        g->SetFixedRows(1);
        g->GetMouseActions()->SetDisjunctRowSelect(true);
        g->SetRowSelect(3, true);
        g->SetRowModified(4, true);
        g->SetRowEnabled(5, false);
        k.run(g.grid);
        EXPECT_EQ(ColumnTexts(g.grid, 0), Names(0, k.rows)) << k.op;
        EXPECT_EQ(ReadFlags(g.grid), k.flags) << k.op;
        // The list of selected rows is read separately from the per-row answers, because an
        // operation must shift both and they could drift apart.
        std::vector<int> listed;
        for (int i = 0; i < g->GetSelectedRows()->Count(); ++i)
            listed.push_back(g->GetSelectedRows()->GetItem(i));
        EXPECT_EQ(listed, k.flags.selected) << k.op << ": the selected-rows list";
    }
}

// The record a row shows: the row its texts were first written to ("r5c0" is 5).
int RecordOf(const String& name)
{
    // For "r12c0" the letter c is at position 3, so two characters from position 1 are taken and
    // give 12. Text without a number after its first letter makes the conversion throw, so column
    // 0 must still hold its original names.
    return std::stoi(name.substr(1, name.find(L'c') - 1));
}

// The flags of the displayed rows, each named by the record the row shows,
// read through the index each accessor takes.
FlagRows DisplayedRecordFlags(TAdvStringGrid* g)
{
    FlagRows f;
    // A persistent selection is kept by real row and any other by display row, so the mode decides
    // which index the selection is asked with.
    const bool persistent = g->GetMouseActions()->GetRowSelectPersistent();
    for (int d = 0; d < g->GetRowCount(); ++d) {
        const int record = RecordOf(g->GetCells(0, d));
        // The modified flag is read by real row, while the enabled flag below takes the display
        // row. Mixing them up goes unnoticed until a row above is hidden.
        const int real = g->RealRowIndex(d);
        if (g->GetRowSelect(persistent ? real : d))
            f.selected.push_back(record);
        if (g->GetRowModified(real))
            f.modified.push_back(record);
        if (!g->GetRowEnabled(d))
            f.disabled.push_back(record);
    }
    // Rows are visited in display order, which a descending sort reverses. Sorting by record lets
    // one expected value serve whatever order is on screen.
    for (auto* v : {&f.selected, &f.modified, &f.disabled})
        std::sort(v->begin(), v->end());
    return f;
}

// Left unsorted on purpose, so that a caller can check the order of the rows as well as which ones
// are shown.
std::vector<int> DisplayedRecords(TAdvStringGrid* g)
{
    std::vector<int> records;
    for (int d = 0; d < g->GetRowCount(); ++d)
        records.push_back(RecordOf(g->GetCells(0, d)));
    return records;
}

// Ten rows with the title row fixed: records 2, 5 and 6 selected, 4 and 7
// modified, 3 and 8 disabled.
void MarkTenRows(TAdvStringGrid* g, bool persistent)
{
    // The selection mode is settled before any mark is made, since it determines how the marks are
    // kept. No row is hidden yet, so the numbers stand for display row, real row and record alike.
    g->SetFixedRows(1);
    g->GetMouseActions()->SetDisjunctRowSelect(true);
    g->GetMouseActions()->SetRowSelectPersistent(persistent);
    for (int r : {2, 5, 6})
        g->SetRowSelect(r, true);
    for (int r : {4, 7})
        g->SetRowModified(r, true);
    for (int r : {3, 8})
        g->SetRowEnabled(r, false);
}

TEST(RowFlags, FlagsNameTheSameRecordsWhileTheirRowsAreHiddenAndAfterTheyComeBack)
{
    // Records 2, 4 and 5 go out of sight, each way rows can be hidden.
    // HideRows drops the selection of the rows it hides unless the
    // selection is persistent; the filter's hiding keeps it.
    struct Way {
        // Pairs a way of hiding with the call that undoes it. The grid goes through the pair
        // twice, so hide must work again on rows that were shown and partly removed in no other
        // way than by the test itself.
        const char* name;
        std::function<void(TAdvStringGrid*)> hide, show;
        bool dropsSelection = false;
    };
    const Way ways[] = {
        {"HideRows",
         [](TAdvStringGrid* g) {
             // The higher rows go first, so row 2 is still displayed at 2 when its own call comes.
             g->HideRows(4, 5);
             g->HideRow(2);
         },
         [](TAdvStringGrid* g) { g->UnHideRowsAll(); }, true},
        {"HideRowList",
         [](TAdvStringGrid* g) {
             TOwned<TIntList> list(New<TIntList>(0, 0));
             for (int r : {2, 4, 5})
                 list->Add(r);
             g->HideRowList(list.get());
         },
         [](TAdvStringGrid* g) {
             g->UnHideRowList();
             g->SetFilterLevel(0);
         }},
        {"filter",
         [](TAdvStringGrid* g) {
             TFilterData* data = g->GetFilter()->Add();
             data->SetColumn(1);
             // Each term excludes one text of column 1 and the terms are joined, so the rows of
             // records 2, 4 and 5 disappear and the remaining rows pass.
             data->SetCondition(L"!r2c1 & !r4c1 & !r5c1");
             g->SetFilterActive(true);
         },
         [](TAdvStringGrid* g) { g->SetFilterActive(false); }},
    };
    for (const Way& way : ways)
        for (bool persistent : {false, true}) {
            SCOPED_TRACE(testing::Message() << way.name << (persistent ? ", persistent selection" : ""));
            TFilledGrid<> g(3, 10);
            MarkTenRows(g.grid, persistent);
            way.hide(g.grid);
            ASSERT_EQ(DisplayedRecords(g.grid), (std::vector<int>{0, 1, 3, 6, 7, 8, 9}));
            // Of the selected 2, 5 and 6 only 6 is in view, and of the modified 4 and 7 only 7.
            // The disabled 3 and 8 are both still shown, though at other display rows.
            EXPECT_EQ(DisplayedRecordFlags(g.grid), (FlagRows{{6}, {7}, {3, 8}})) << "while hidden";
            // A persistent selection counts its hidden rows too, giving 3; the other kind counts
            // the single row in view.
            EXPECT_EQ(g->GetRowSelectCount(), persistent ? 3 : 1);
            way.show(g.grid);
            ASSERT_EQ(DisplayedRecords(g.grid), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
            const bool dropped = way.dropsSelection && !persistent;
            EXPECT_EQ(DisplayedRecordFlags(g.grid),
                      (FlagRows{dropped ? std::vector<int>{6} : std::vector<int>{2, 5, 6}, {4, 7}, {3, 8}}))
                << "shown again";

            // The selected rows that are hidden are out of reach of the removal.
            way.hide(g.grid);
            // Record 6 is the one selected row in view, so it alone is removed. Records 2 and 5
            // return when the rows are shown again, but without their marks.
            g->RemoveSelectedRows();
            EXPECT_EQ(DisplayedRecords(g.grid), (std::vector<int>{0, 1, 3, 7, 8, 9}));
            EXPECT_EQ(DisplayedRecordFlags(g.grid), (FlagRows{{}, {7}, {3, 8}})) << "after the removal, still hidden";
            way.show(g.grid);
            EXPECT_EQ(DisplayedRecords(g.grid), (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 8, 9}));
            EXPECT_EQ(DisplayedRecordFlags(g.grid), (FlagRows{{}, {4, 7}, {3, 8}}))
                << "the removal clears the selection";
        }
}

TEST(RowFlags, SortingAFilteredGridMovesEachRecordsFlagsWithIt)
{
    // The selection moves with the rows when the current row does; otherwise
    // it stays on its places, as a selection of rows on the screen does.
    for (bool moveRowOnSort : {true, false}) {
        SCOPED_TRACE(moveRowOnSort ? "the selection moves with its rows" : "the selection stays in place");
        TFilledGrid<> g(3, 10);
        MarkTenRows(g.grid, false);
        g->GetShowModified()->SetEnabled(true);
        // Decides whether the selection follows its records through the sort or stays on display
        // rows 3 and 4. The modified and disabled flags follow their records either way.
        g->GetNavigation()->SetMoveRowOnSort(moveRowOnSort);
        TFilterData* data = g->GetFilter()->Add();
        data->SetColumn(1);
        data->SetCondition(L"!r2c1 & !r4c1");
        g->SetFilterActive(true);
        // The names have a single digit, so descending text order is also descending record order.
        // The fixed title row stays on top and the hidden records take no visible place.
        g->Sort(1, sdDescending);
        ASSERT_EQ(DisplayedRecords(g.grid), (std::vector<int>{0, 9, 8, 7, 6, 5, 3, 1}));
        // Before the sort rows 3 and 4 showed the selected records 5 and 6;
        // now they show records 7 and 6.
        const std::vector<int> selected = moveRowOnSort ? std::vector<int>{5, 6} : std::vector<int>{6, 7};
        EXPECT_EQ(DisplayedRecordFlags(g.grid), (FlagRows{selected, {7}, {3, 8}}));
        g->SetFilterActive(false);
        // The order after the filter is lifted is not part of what is checked, so the records are
        // sorted first and the test asks only that none was lost or doubled.
        std::vector<int> all = DisplayedRecords(g.grid);
        std::sort(all.begin(), all.end());
        ASSERT_EQ(all, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        // Record 2 was selected but hidden during the sort, so its mark is back with it in both
        // modes; the visible marks stay as the sort left them.
        const std::vector<int> selectedAfter =
            moveRowOnSort ? std::vector<int>{2, 5, 6} : std::vector<int>{2, 6, 7};
        EXPECT_EQ(DisplayedRecordFlags(g.grid), (FlagRows{selectedAfter, {4, 7}, {3, 8}}));
    }
}

} // namespace
