// Hidden columns and the display/real column mapping, suppressed columns,
// moving columns, the column order, the hidden selection and scrolling a
// cell into view.
#include <functional>
#include "DataGridSupport.h"
#include <gtest/gtest.h>

using namespace datagrid_test;

namespace {

// Walks the display columns, so a hidden column has no entry at all, while a suppressed one
// appears as 0.
std::vector<int> Widths(TAdvStringGrid* g)
{
    std::vector<int> widths;
    for (int c = 0; c < g->GetColCount(); ++c)
        widths.push_back(g->GetColWidths(c));
    return widths;
}

// The real columns shown, in display order.
std::vector<int> Shown(TAdvStringGrid* g)
{
    std::vector<int> shown;
    // The bound is the display count, not TotalColCount. With column 1 of five hidden, d runs 0 to
    // 3 and the result is 0, 2, 3, 4.
    for (int d = 0; d < g->GetColCount(); ++d)
        shown.push_back(g->RealColIndex(d));
    return shown;
}

// ---------------------------------------------------------------------------
// Hiding and showing

TEST(HiddenColumns, AHiddenColumnLeavesTheDisplayButKeepsItsCells)
{
    TFilledGrid<> g(5, 4);
    // A different width for each column, 40 to 44, lets the width list show which columns moved:
    // 41 must drop out and the rest close up in order.
    for (int c = 0; c < 5; ++c)
        g->SetColWidths(c, 40 + c);
    g->HideColumn(1);
    EXPECT_EQ(g->GetColCount(), 4);
    EXPECT_EQ(g->TotalColCount(), 5);
    EXPECT_EQ(g->NumHiddenColumns(), 1);
    EXPECT_EQ(g->RealColIndex(1), 2);
    EXPECT_EQ(g->DisplColIndex(2), 1);
    EXPECT_EQ(g->DisplColIndex(1), 1) << "a hidden column maps to the next shown one";
    EXPECT_EQ(g->DisplayToRealCol(3), 4);
    EXPECT_EQ(g->RealToDisplayCol(4), 3);
    EXPECT_EQ(g->DisplayToRealCol(5), 5) << "beyond all columns: unchanged";
    EXPECT_TRUE(g->IsHiddenColumn(1));
    EXPECT_EQ(Widths(g.grid), (std::vector<int>{40, 42, 43, 44}));
    // GetCells takes the real column number, so a hidden column's text can be read without showing
    // it first.
    EXPECT_EQ(g->GetCells(1, 2), CellName(1, 2));
    g->UnHideColumn(1);
    EXPECT_EQ(Widths(g.grid), (std::vector<int>{40, 41, 42, 43, 44}));
    EXPECT_EQ(g->NumHiddenColumns(), 0);
}

TEST(HiddenColumns, TheMappingFollowsHiddenColumnsBeforeBetweenAndAfter)
{
    struct Case {
        std::vector<int> hidden;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {{}, {0, 1, 2, 3, 4, 5}},
        {{0}, {1, 2, 3, 4, 5}},
        {{5}, {0, 1, 2, 3, 4}},
        {{1, 3, 4}, {0, 2, 5}},
        {{0, 1, 4, 5}, {2, 3}},
    };
    for (const Case& c : cases) {
        // A fresh grid for each case, because hidden columns would otherwise add up from one case
        // to the next.
        TFilledGrid<> g(6, 3);
        // HideColumn takes real numbers, so earlier hides do not shift later ones. For {1, 3, 4},
        // display index 3 is already real 4 after the first call, yet the second call must hide
        // real 3.
        for (int col : c.hidden)
            g->HideColumn(col);
        EXPECT_EQ(Shown(g.grid), c.shown);
        // Checks the inverse mapping: with 1, 3 and 4 hidden, real 5 must be display 2.
        for (size_t d = 0; d < c.shown.size(); ++d)
            EXPECT_EQ(g->DisplColIndex(c.shown[d]), static_cast<int>(d));
        // Indexes outside the table come back unchanged.
        for (int outside : {-1, 6, 9}) {
            EXPECT_EQ(g->RealColIndex(outside), outside);
            EXPECT_EQ(g->DisplColIndex(outside), outside);
        }
    }
}

TEST(HiddenColumns, OneColumnAlwaysStaysDisplayed)
{
    TFilledGrid<> g(5, 3);
    // The range names all five columns, but hiding stops while one is left, here the last one,
    // real 4.
    g->HideColumns(0, 4);
    EXPECT_EQ(g->GetColCount(), 1);
    EXPECT_EQ(g->RealColIndex(0), 4);
    // The single-column call has to refuse as well when its column is the only one displayed.
    g->HideColumn(4);
    EXPECT_FALSE(g->IsHiddenColumn(4));
    g->UnHideColumnsAll();
    EXPECT_EQ(Shown(g.grid), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(HiddenColumns, HidingOrShowingTwiceChangesNothing)
{
    TFilledGrid<> g(5, 3);
    g->HideColumn(2);
    g->HideColumn(2);
    g->UnHideColumn(3);
    // A range wholly past the last column, 4, must neither hide anything nor add to the hidden
    // count.
    g->HideColumns(7, 9);
    EXPECT_EQ(g->GetColCount(), 4);
    EXPECT_EQ(g->NumHiddenColumns(), 1);
}

TEST(HiddenColumns, RememberedWidthsSurviveOtherColumnsAndWideValues)
{
    TFilledGrid<> g(5, 3);
    // 40000 is above 32767, so a width kept in a signed 16-bit field would come back as 40000 -
    // 65536 = -25536.
    g->SetColWidths(1, 40000);  // more than 16 bits hold
    g->SetColWidths(3, 77);
    // The hides and shows are interleaved on purpose: column 3 comes back while 1 is still hidden,
    // and 0 goes after that. Each remembered width must be found by its column, not by the order
    // of hiding.
    g->HideColumn(3);
    g->HideColumn(1);
    g->UnHideColumn(3);
    g->HideColumn(0);
    g->UnHideColumnsAll();
    EXPECT_EQ(g->GetColWidths(1), 40000);
    EXPECT_EQ(g->GetColWidths(3), 77);
}

TEST(HiddenColumns, SuppressingKeepsTheColumnAtWidthZero)
{
    TFilledGrid<> g(5, 3);
    g->SetColWidths(2, 55);
    // Unlike hiding, suppressing leaves the column count and the index mapping alone; only the
    // width changes, and the old one is kept for UnSuppressColumn.
    g->SuppressColumn(2);
    EXPECT_EQ(g->GetColCount(), 5);
    EXPECT_EQ(g->GetColWidths(2), 0);
    EXPECT_EQ(g->RealColIndex(2), 2);
    g->UnSuppressColumn(2);
    EXPECT_EQ(g->GetColWidths(2), 55);
}

// The width kept for a suppressed column moves with the column.
TEST(HiddenColumns, ASuppressedColumnMovedElsewhereGetsItsOwnWidthBack)
{
    TFilledGrid<> g(6, 3);
    // The move below is tested with this setting on, so the test stops here if that is not the
    // default.
    ASSERT_TRUE(g->GetEnhRowColMove());
    g->SetColWidths(2, 55);
    // As loading from a form leaves it.
    g->SetColumnOrder();
    g->SuppressColumn(2);
    // Columns 3 and 4 slide to 2 and 3. The remembered 55 must now answer to number 4, or
    // UnSuppressColumn(4) would not find it.
    g->MoveColumn(2, 4);
    EXPECT_EQ(g->GetColWidths(4), 0);
    g->UnSuppressColumn(4);
    EXPECT_EQ(g->GetColWidths(4), 55);
    EXPECT_EQ(g->GetCells(4, 1), CellName(2, 1));
}

// ---------------------------------------------------------------------------
// Moving columns and the column order

TEST(HiddenColumns, TheColumnOrderFollowsMovesAndResets)
{
    TFilledGrid<> g(5, 3);
    std::vector<std::pair<int, int>> moved;
    g->OnColumnMoved = [&](TObject*, int From, int To) { moved.emplace_back(From, To); };
    g->MoveColumn(0, 2);
    // The columns now stand as 1, 2, 0, 3, 4. ColumnAtPosition gives the original number at a
    // place, and ColumnPosition is its inverse.
    EXPECT_EQ(g->ColumnAtPosition(2), 0);
    EXPECT_EQ(g->ColumnPosition(0), 2);
    EXPECT_EQ(g->GetCells(2, 1), CellName(0, 1));
    EXPECT_EQ(moved, (std::vector<std::pair<int, int>>{{0, 2}}));
    // A second move makes the order 1, 4, 2, 0, 3, so the reset has to undo a combination and not
    // just the last move.
    g->MoveColumn(4, 1);
    g->ResetColumnOrder();
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(g->GetCells(c, 1), CellName(c, 1));
        EXPECT_EQ(g->ColumnAtPosition(c), c);
    }
    g->MoveColumn(0, 9);
    g->MoveColumn(-1, 2);
    EXPECT_EQ(g->GetCells(0, 1), CellName(0, 1)) << "moves outside the grid are ignored";
}

TEST(HiddenColumns, MovingAColumnPastHiddenOnesKeepsThemHiddenWithTheirCells)
{
    TFilledGrid<> g(6, 4);
    g->HideColumn(2);
    // A hidden row's cells are kept outside the displayed rows, so the column move must reach them
    // too. The full comparison at the end covers row 2 once it is shown again.
    g->HideRow(2);
    // Display columns: real 0, 1, 3, 4, 5. Move display 1 (real 1) to display 3 (real 4).
    g->MoveColumn(1, 3);
    EXPECT_EQ(g->NumHiddenColumns(), 1);
    // On the screen: the columns first numbered 0, 3, 4, 1, 5; column 2 still hidden.
    const std::vector<int> onScreen = {0, 3, 4, 1, 5};
    for (int d = 0; d < g->GetColCount(); ++d)
        EXPECT_EQ(g->GetCells(g->RealColIndex(d), 1), CellName(onScreen[static_cast<size_t>(d)], 1)) << d;
    // Real column 1 left its place, so the hidden column slid from real 2 to real 1 and took its
    // hidden state and its cells with it.
    EXPECT_TRUE(g->IsHiddenColumn(1));
    EXPECT_EQ(g->GetCells(1, 1), CellName(2, 1));
    g->UnHideRowsAll();
    g->UnHideColumnsAll();
    // Real order now 0, 2, 3, 4, 1, 5: the moved column landed after real 4.
    const std::vector<int> order = {0, 2, 3, 4, 1, 5};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(g->GetCells(c, r), CellName(order[static_cast<size_t>(c)], r)) << c << "," << r;
    EXPECT_EQ(g->ColumnPosition(1), 4);
}

TEST(HiddenColumns, AHeaderIsFoundInHiddenColumnsAndHiddenRows)
{
    TFilledGrid<> g(5, 3);
    g->SetCells(3, 0, L"Serial");
    g->HideColumn(3);
    // The result is a real column number, so it stays 3 although the column is not displayed.
    EXPECT_EQ(g->ColumnByHeader(L"Serial"), 3);
    g->HideRow(0);
    EXPECT_EQ(g->ColumnByHeader(L"Serial"), 3);
    EXPECT_EQ(g->ColumnByHeader(L"serial"), -1) << "case matters";
}

// ---------------------------------------------------------------------------
// The hidden selection and scrolling into view

TEST(HiddenColumns, TheHiddenSelectionLiesJustOutsideTheGrid)
{
    TFilledGrid<> g(5, 6);
    g->SetSelection({1, 2, 3, 4});
    g->HideSelection();
    EXPECT_TRUE(g->IsSelectionHidden());
    // The parked cell is column count, row count: one past the last valid index each way. GetCol
    // and GetRow return these values, so they cannot index a cell while the selection is hidden.
    EXPECT_EQ(g->GetSelection(), (TGridRect{5, 6, 5, 6}));
    EXPECT_EQ(g->GetCol(), 5);
    EXPECT_EQ(g->GetRow(), 6);
    g->UnHideSelection();
    EXPECT_FALSE(g->IsSelectionHidden());
    EXPECT_EQ(g->GetSelection(), (TGridRect{1, 2, 3, 4}));
}

TEST(HiddenColumns, AHiddenSelectionShowsAgainWhereTheKeysTakeIt)
{
    TShownGrid<> g(5, 6);
    g->HideSelection();
    // SendMessageW returns after the key is handled, so the state can be read at once. The row
    // starts parked at 6, and Down must bring it inside the grid, not further out.
    SendMessageW(g->GetHandle(), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_FALSE(g->IsSelectionHidden());
    EXPECT_LT(g->GetRow(), g->GetRowCount());
}

TEST(HiddenColumns, ScrollInViewPutsARowWhereAsked)
{
    TShownGrid<> g(4, 200);
    // The page size depends on the window, so the expected top rows are worked out from it. With
    // 11 visible rows, spMiddle for 150 gives 150 - 5 = 145, and spTrailing for 40 gives 30.
    const int visible = g->GetVisibleRowCount();
    g->ScrollInView(1, 100, spLeading);
    EXPECT_EQ(g->GetTopRow(), 100);
    EXPECT_EQ(g->GetRow(), 100);
    g->ScrollInView(1, 150, spMiddle);
    EXPECT_EQ(g->GetTopRow(), 150 - visible / 2);
    g->ScrollInView(1, 40, spTrailing);
    EXPECT_EQ(g->GetTopRow(), 40 - visible + 1);
    // Leading near the end stops where the last rows fill the page.
    g->ScrollInView(1, 199, spLeading);
    EXPECT_EQ(g->GetTopRow(), 200 + 1 - visible);
    g->ScrollInView(1, 250, spLeading);
    EXPECT_EQ(g->GetRow(), 199) << "outside the grid: nothing";
}

TEST(HiddenColumns, AHiddenSelectionStaysHiddenWhileColumnsHideAndShow)
{
    TFilledGrid<> g(5, 6);
    g->SetSelection({3, 2, 4, 3});
    g->HideSelection();
    // The count falls to 4, so the parked column must follow from 5 to 4.
    g->HideColumn(2);
    EXPECT_TRUE(g->IsSelectionHidden());
    EXPECT_EQ(g->GetSelection(), (TGridRect{4, 6, 4, 6})) << "just past the last column";
    g->UnHideColumn(2);
    EXPECT_TRUE(g->IsSelectionHidden());
    EXPECT_EQ(g->GetSelection(), (TGridRect{5, 6, 5, 6}));
    // A count set directly, lower and higher, keeps it parked too.
    for (const int cols : {4, 6, 5}) {
        g->SetColCount(cols);
        EXPECT_TRUE(g->IsSelectionHidden()) << cols;
        EXPECT_EQ(g->GetSelection(), (TGridRect{cols, 6, cols, 6})) << cols;
    }
    // Every other road that changes the column count keeps it parked as well
    // (row insertion and removal show it, as their own steps say).
    const struct {
        const char* Name;
        // The changes run in order on the same grid, each starting from what the one before left:
        // the column count goes 7, 5, 6, 5 and then stays 5 through suppress and unsuppress.
        std::function<void()> Change;
    } roads[] = {
        {"insert", [&] { g->InsertCols(1, 2); }},
        {"remove", [&] { g->RemoveCols(1, 2); }},
        {"add", [&] { g->AddColumn(); }},
        {"remove last", [&] { g->RemoveCols(g->GetColCount() - 1, 1); }},
        {"suppress", [&] { g->SuppressColumn(2); }},
        {"unsuppress", [&] { g->UnSuppressColumn(2); }},
    };
    for (const auto& road : roads) {
        road.Change();
        EXPECT_TRUE(g->IsSelectionHidden()) << road.Name;
        EXPECT_EQ(g->GetSelection(), (TGridRect{g->GetColCount(), g->GetRowCount(), g->GetColCount(), g->GetRowCount()}))
            << road.Name;
    }
    g->UnHideSelection();
    EXPECT_FALSE(g->IsSelectionHidden());
    // Back inside what it was: the columns it covered are all shown again.
    const TGridRect back = g->GetSelection();
    // Only the bounds are checked: the restored selection must lie within columns 3 to 4 and rows
    // 2 to 3 and must not be inverted.
    EXPECT_TRUE(back.Left >= 3 && back.Right <= 4 && back.Top >= 2 && back.Bottom <= 3 && back.Left <= back.Right &&
                back.Top <= back.Bottom)
        << back.Left << "," << back.Top << "," << back.Right << "," << back.Bottom;
}

TEST(HiddenColumns, ASelectionShownAgainTakesPressesLikeAnyOther)
{
    // Hidden, then shown again by code rather than UnHideSelection: the
    // grid no longer counts it hidden, so a press moves it.
    TShownGrid<> g(5, 6);
    g->HideSelection();
    g->FocusCell(1, 1);
    ASSERT_FALSE(g->IsSelectionHidden());
    const TRect cell = g->CellRect(3, 4);
    // The middle of the cell keeps the press away from its edges; the message carries x in the low
    // word and y in the high word.
    const LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    SendMessageW(g->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(g->GetHandle(), WM_LBUTTONUP, 0, at);
    EXPECT_EQ(g->GetCol(), 3);
    EXPECT_EQ(g->GetRow(), 4);
}

} // namespace

