// What is selected: the test for one cell in each selection model, the
// counts with merged blocks at the edges, the selected text as a block of
// tabs and line ends, and selecting cells from code.
#include "DataGridSupport.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>

using namespace datagrid_test;

namespace {

// Five columns and six rows with a header row and column.
struct TSelectGrid : TFilledGrid<> {
    // Columns run from 0 to 4 and rows from 0 to 5. With one fixed of each, the cells that can be
    // selected are columns 1 to 4 and rows 1 to 5, which is why no expected list below has a 0 in
    // it.
    TSelectGrid() : TFilledGrid<>(5, 6)
    {
        grid->SetFixedCols(1);
        grid->SetFixedRows(1);
    }
};

} // namespace

TEST(Selection, IsSelectedFollowsTheSelectionModel)
{
    struct Case {
        const char* name;
        std::function<void(TAdvStringGrid*)> arrange;
        // Pairs are column first, then row, in the same order as the arguments of IsSelected.
        std::vector<std::pair<int, int>> selected;
    };
    const Case cases[] = {
        {"the rectangle", [](TAdvStringGrid* g) { g->SetSelection({2, 2, 3, 3}); },
         {{2, 2}, {3, 2}, {2, 3}, {3, 3}}},
        {"marked rows",
         [](TAdvStringGrid* g) {
             g->GetMouseActions()->SetDisjunctRowSelect(true);
             g->SetRowSelect(2, true);
             g->SetRowSelect(4, true);
         },
         {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}},
        {"marked rows by real row",
         [](TAdvStringGrid* g) {
             g->GetMouseActions()->SetDisjunctRowSelect(true);
             g->GetMouseActions()->SetRowSelectPersistent(true);
             // The mark is made while real and shown rows still agree. Hiding row 2 afterwards
             // moves real row 4 up to shown row 3, and the mark has to move with it.
             g->SetRowSelect(4, true);
             g->HideRow(2);  // real row 4 shows as row 3
         },
         {{1, 3}, {2, 3}, {3, 3}, {4, 3}}},
        {"marked columns",
         [](TAdvStringGrid* g) {
             g->GetMouseActions()->SetDisjunctColSelect(true);
             g->SetColSelect(3, true);
         },
         {{3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}}},
        {"marked cells",
         [](TAdvStringGrid* g) {
             g->GetMouseActions()->SetDisjunctCellSelect(true);
             g->SetCellSelected(1, 5, true);
             g->SetCellSelected(4, 2, true);
             g->SetCellSelected(0, 0, true);  // fixed: marked, never selected
         },
         {{1, 5}, {4, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new grid for each case keeps marks and selection modes from carrying over into the
        // next one.
        TSelectGrid g;
        c.arrange(g.grid);
        std::vector<std::pair<int, int>> selected;
        // The walk starts at 0 so that fixed cells are asked about too. Comparing whole lists then
        // catches a cell selected by mistake as well as one left out.
        for (int row = 0; row < g->GetRowCount(); ++row)
            for (int col = 0; col < g->GetColCount(); ++col)
                if (g->IsSelected(col, row))
                    selected.push_back({col, row});
        // Listed row by row, as the walk finds them.
        std::vector<std::pair<int, int>> expected = c.selected;
        // Cases may list their cells in any order. For the marked cells, {1,5} and {4,2} become
        // {4,2} and {1,5}, because the row is compared before the column.
        std::sort(expected.begin(), expected.end(),
                  [](auto a, auto b) { return std::tie(a.second, a.first) < std::tie(b.second, b.first); });
        EXPECT_EQ(selected, expected);
    }
}

TEST(Selection, CountsTakeMergedBlocksAtTheEdgesWhole)
{
    struct Case {
        const char* name;
        std::function<void(TAdvStringGrid*)> arrange;
        TGridRect selection;
        // Merging and footers change only the column and row counts. The cell count stays that of
        // the plain rectangle: with columns 1 to 2 selected and the left cell merged over 1 to 3,
        // there are 3 columns but 2 cells.
        int cols, rows, cells;
    };
    const Case cases[] = {
        {"plain rectangle", [](TAdvStringGrid*) {}, {1, 2, 3, 3}, 3, 2, 6},
        {"left cell merged over three columns, right edge inside",
         [](TAdvStringGrid* g) { g->MergeCells(1, 2, 3, 1); }, {1, 2, 2, 2}, 3, 1, 2},
        {"right cell merged over two columns", [](TAdvStringGrid* g) { g->MergeCells(3, 2, 2, 1); }, {1, 2, 3, 2},
         4, 1, 3},
        {"top cell merged over three rows, bottom inside", [](TAdvStringGrid* g) { g->MergeCells(2, 1, 1, 3); },
         {2, 1, 2, 2}, 1, 3, 2},
        {"bottom cell merged over two rows", [](TAdvStringGrid* g) { g->MergeCells(1, 3, 1, 2); }, {1, 1, 1, 3}, 1,
         4, 3},
        {"footer rows left out", [](TAdvStringGrid* g) { g->SetFixedFooters(2); }, {1, 1, 1, 5}, 1, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSelectGrid g;
        // Merges and footers are in place before the selection is set, so the counts are taken on
        // the finished layout.
        c.arrange(g.grid);
        g->SetSelection(c.selection);
        EXPECT_EQ(g->GetSelectedColCount(), c.cols);
        EXPECT_EQ(g->GetSelectedRowCount(), c.rows);
        EXPECT_EQ(g->GetSelectedCellsCount(), c.cells);
    }
}

TEST(Selection, CountsOfMarks)
{
    TSelectGrid g;
    g->GetMouseActions()->SetDisjunctRowSelect(true);
    g->SetRowSelect(1, true);
    g->SetRowSelect(3, true);
    EXPECT_EQ(g->GetSelectedRowCount(), 2);
    // Each mode is switched off before the next is switched on, so each count is taken with a
    // single kind of mark active.
    g->GetMouseActions()->SetDisjunctRowSelect(false);

    g->GetMouseActions()->SetDisjunctColSelect(true);
    g->SetColSelect(2, true);
    EXPECT_EQ(g->GetSelectedColCount(), 1);
    g->GetMouseActions()->SetDisjunctColSelect(false);

    g->GetMouseActions()->SetDisjunctCellSelect(true);
    // The first column, 3, is greater than the last, 2. The corners still span columns 2 to 3 and
    // rows 2 to 4, which makes 2 * 3 = 6 marks.
    g->SelectCells(3, 2, 2, 4);
    EXPECT_EQ(g->GetSelectedCellsCount(), 6);
    EXPECT_TRUE(g->IsSelected(2, 4));
    EXPECT_FALSE(g->IsSelected(1, 2));
    g->SetCellSelected(2, 4, false);
    // Taking the same mark away twice must count once: 6 becomes 5, not 4.
    g->SetCellSelected(2, 4, false);
    EXPECT_EQ(g->GetSelectedCellsCount(), 5);
    g->ClearSelectedCells();
    EXPECT_EQ(g->GetSelectedCellsCount(), 0);
    // With the marks gone, the selection rectangle is the single cell in the top left corner
    // beside the fixed row and column.
    EXPECT_EQ(g->GetSelection(), (TGridRect{1, 1, 1, 1}));
}

TEST(Selection, CellsPastTheMarkRangeCannotBeMarked)
{
    // Marks hold the row in 16 bits: row 70000 would read as row 4464.
    TOwned<TAdvStringGrid> g(New<TAdvStringGrid>(nullptr));
    // 70001 rows make 70000 a real row index, so the refusal comes from the range of the mark and
    // not from a missing row.
    g->SetRowCount(70001);
    g->GetMouseActions()->SetDisjunctCellSelect(true);
    g->SetCellSelected(1, 70000, true);
    EXPECT_FALSE(g->IsSelected(1, 70000));
    // 70000 - 65536 is 4464, the row that would show as marked if the upper bits were simply
    // dropped.
    EXPECT_FALSE(g->IsSelected(1, 70000 - 65536));
    EXPECT_EQ(g->GetSelectedCellsCount(), 0);
    // 65535 is the greatest value 16 bits can hold, so this is the last row that can still be
    // marked.
    g->SetCellSelected(1, 65535, true);
    EXPECT_TRUE(g->IsSelected(1, 65535));
}

TEST(Selection, SelectCellsWithoutMarks)
{
    TSelectGrid g;
    // With no disjunct mode on, SelectCells sets the ordinary rectangle instead of marks. A single
    // cell also becomes the current column and row.
    g->SelectCells(3, 2, 3, 2);
    EXPECT_EQ(g->GetCol(), 3);
    EXPECT_EQ(g->GetRow(), 2);
    EXPECT_EQ(g->GetSelection(), (TGridRect{3, 2, 3, 2}));
    g->SelectCells(1, 2, 3, 4);
    EXPECT_EQ(g->GetSelection(), (TGridRect{1, 2, 3, 4}));
}

TEST(Selection, SelectedTextIsABlockOfTabsAndLineEnds)
{
    struct Case {
        const char* name;
        std::function<void(TAdvStringGrid*)> arrange;
        String text;
    };
    const Case cases[] = {
        {"two by two, no line end after the last row",
         [](TAdvStringGrid* g) { g->SetSelection({2, 1, 3, 2}); }, L"r1c2\tr1c3\r\nr2c2\tr2c3"},
        {"marked rows each end their line",
         [](TAdvStringGrid* g) {
             g->GetMouseActions()->SetDisjunctRowSelect(true);
             // The rectangle supplies only the columns, 2 to 3. The rows come from the marks, so
             // row 1 of the rectangle is missing from the text while rows 2 and 4 are in it.
             g->SetSelection({2, 1, 3, 1});
             g->SetRowSelect(2, true);
             g->SetRowSelect(4, true);
         },
         L"r2c2\tr2c3\r\nr4c2\tr4c3\r\n"},
        {"a hidden column is left out",
         [](TAdvStringGrid* g) {
             g->HideColumn(2);
             // The selection counts shown columns. With column 2 hidden, shown column 2 is stored
             // column 3, hence r1c3.
             g->SetSelection({1, 1, 2, 1});
         },
         L"r1c1\tr1c3"},
        {"saving hidden cells counts the columns as stored",
         [](TAdvStringGrid* g) {
             g->HideColumn(2);
             g->SetSaveHiddenCells(true);
             // Shown column 2 alone is selected, and it stands for stored column 3. The text
             // nevertheless holds stored columns 2 and 3, so the hidden cell is included.
             g->SetSelection({2, 1, 2, 1});
         },
         L"r1c2\tr1c3"},
        {"whole rows for dragging", [](TAdvStringGrid* g) {
             // One selected cell widens to its whole row, and the fixed column 0 comes along.
             g->GetDragDropSettings()->SetOleEntireRows(true);
             g->SetSelection({2, 3, 2, 3});
         },
         L"r3c0\tr3c1\tr3c2\tr3c3\tr3c4"},
        {"multi-line cells quoted for a spreadsheet",
         [](TAdvStringGrid* g) {
             g->SetExcelClipboardFormat(true);
             g->SetMultilineCells(true);
             g->SetCells(1, 1, L"a\r\nb");
             // A line end at the very end of a cell does not make it multi-line: it is neither
             // quoted nor changed. In the cell before it, the inner line end becomes a vertical
             // tab and the text is put in quotes.
             g->SetCells(2, 1, L"c\r\n");
             g->SetSelection({1, 1, 2, 1});
         },
         L"\"a\vb\"\tc\r\n"},
        {"multi-line cells as they are without the spreadsheet format",
         [](TAdvStringGrid* g) {
             g->SetMultilineCells(true);
             g->SetCells(1, 1, L"a\r\nb");
             g->SetSelection({1, 1, 1, 1});
         },
         L"a\r\nb"},
        {"rich text gives its plain text",
         [](TAdvStringGrid* g) {
             g->SetCells(2, 1, L"{\\rtf1\\ansi {\\b bold} word}");
             g->SetSelection({1, 1, 2, 1});
         },
         L"r1c1\tbold word"},
        {"nothing while the selection is hidden", [](TAdvStringGrid* g) { g->HideSelection(); }, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSelectGrid g;
        c.arrange(g.grid);
        EXPECT_EQ(g->SelectedText(), c.text);
    }
}

TEST(Selection, ClearModifiedRows)
{
    TSelectGrid g;
    g->SetRowModified(2, true);
    g->SetRowModified(4, true);
    // ASSERT stops the test here if the marks were not made, since a count of 0 after the clear
    // would then prove nothing.
    ASSERT_EQ(g->ModifiedRowCount(), 2);
    g->ClearModifiedRows();
    EXPECT_EQ(g->ModifiedRowCount(), 0);
    EXPECT_FALSE(g->GetRowModified(2));
}
