// The Tab walk through real keys on a shown grid: a table of settings and
// starting cells with where Tab or Shift+Tab lands; read-only and merged
// cells, an added row, rows and grids without tab stops; the focus handed on
// to the form's next control through the application's message loop; and
// the order NextAdvanceCell follows.
#include "DataGridSupport.h"
#include "GridKeyInput.h"
#include <functional>
#include <vector>
#include <gtest/gtest.h>

using namespace datagrid_test;

namespace {

// A 5 x 10 grid (one fixed row and column) with goTabs, the focus, and an
// edit after it in the form's tab order.
template <class Grid = TAdvStringGrid>
struct TTabGridOf : TShownGrid<Grid> {
    TEdit* next = nullptr;
    TTabGridOf() : TShownGrid<Grid>(5, 10)
    {
        this->grid->SetOptions(this->grid->GetOptions() + goTabs);
        this->grid->SetTabOrder(0);
        next = New<TEdit>(this->form);
        next->SetParent(this->form);
        next->SetBounds(10, 320, 100, 22);
        next->SetTabOrder(1);
        SetForegroundWindow(this->form->Handle());
        this->grid->SetFocus();
        PumpKeys();
    }
    TPoint current() const { return TPoint(this->grid->GetCol(), this->grid->GetRow()); }
};
using TTabGrid = TTabGridOf<>;

// A grid that counts its trips back to the first row.
struct TFirstRowGrid : TAdvStringGrid {
    using TAdvStringGrid::TAdvStringGrid;
    int toFirstRow = 0;
    void MoveToFirstRow() override
    {
        ++toFirstRow;
        TAdvStringGrid::MoveToFirstRow();
    }
};

// Column ACol is read-only for the editor.
std::function<void(TObject*, int, int, bool&)> ReadOnlyColumn(int ACol)
{
    return [ACol](TObject*, int, int Col, bool& CanEdit) { CanEdit = Col != ACol; };
}

TEST(TabWalk, TabAndShiftTabLandOnTheNextTabStop)
{
    struct Case {
        const char* name;
        std::function<void(TAdvStringGrid*)> setup;
        TPoint start;
        bool backward;
        TPoint expected;
    };
    const auto nav = [](TAdvStringGrid* g) { return g->GetNavigation(); };
    const Case cases[] = {
        {"next column", [](TAdvStringGrid*) {}, {1, 1}, false, {2, 1}},
        {"row end to the next row", [](TAdvStringGrid*) {}, {4, 3}, false, {1, 4}},
        {"last cell wraps to the first", [](TAdvStringGrid*) {}, {4, 9}, false, {1, 1}},
        {"back one column", [](TAdvStringGrid*) {}, {3, 5}, true, {2, 5}},
        {"back from a row start", [](TAdvStringGrid*) {}, {1, 5}, true, {4, 4}},
        {"back from the first cell to the last row", [](TAdvStringGrid*) {}, {1, 1}, true, {4, 9}},
        {"read-only cells skipped while editing",
         [](TAdvStringGrid* g) {
             g->SetOptions(g->GetOptions() + goEditing);
             g->OnCanEditCell = ReadOnlyColumn(2);
         },
         {1, 1}, false, {3, 1}},
        {"read-only cells taken without editing", [](TAdvStringGrid* g) { g->OnCanEditCell = ReadOnlyColumn(2); },
         {1, 1}, false, {2, 1}},
        {"a read-only row end wraps past it",
         [](TAdvStringGrid* g) {
             g->SetOptions(g->GetOptions() + goEditing);
             g->OnCanEditCell = ReadOnlyColumn(4);
         },
         {3, 2}, false, {1, 3}},
        {"a merged cell is left in one step", [](TAdvStringGrid* g) { g->MergeCells(1, 1, 2, 1); }, {1, 1}, false, {3, 1}},
        {"fixed right columns are no stops", [](TAdvStringGrid* g) { g->SetFixedRightCols(1); }, {3, 1}, false, {1, 2}},
        {"footer rows are no stops", [](TAdvStringGrid* g) { g->SetFixedFooters(1); }, {4, 8}, false, {1, 1}},
        {"top to bottom goes down", [&](TAdvStringGrid* g) { nav(g)->SetTabAdvanceDirection(adTopBottom); }, {2, 3}, false, {2, 4}},
        {"top to bottom: the column's end goes to the next column",
         [&](TAdvStringGrid* g) { nav(g)->SetTabAdvanceDirection(adTopBottom); }, {2, 9}, false, {3, 1}},
        {"top to bottom backward goes up",
         [&](TAdvStringGrid* g) { nav(g)->SetTabAdvanceDirection(adTopBottom); }, {2, 3}, true, {2, 2}},
        {"with nodes and no fixed column the next row starts past the node column",
         [](TAdvStringGrid* g) {
             g->SetFixedCols(0);
             g->AddNode(5, 2);
         },
         {4, 2}, false, {1, 3}},
        {"the next row starts at its first base cell",
         [](TAdvStringGrid* g) { g->MergeCells(1, 3, 1, 2); }, {4, 3}, false, {2, 4}},
        {"a row without stops is passed over",
         [](TAdvStringGrid* g) {
             g->SetOptions(g->GetOptions() + goEditing);
             g->OnCanEditCell = [](TObject*, int ARow, int, bool& CanEdit) { CanEdit = ARow != 4; };
         },
         {4, 3}, false, {1, 5}},
        {"a row without stops is passed over backward",
         [](TAdvStringGrid* g) {
             g->SetOptions(g->GetOptions() + goEditing);
             g->OnCanEditCell = [](TObject*, int ARow, int, bool& CanEdit) { CanEdit = ARow != 4; };
         },
         {1, 5}, true, {4, 3}},
    };
    for (const Case& c : cases) {
        TTabGrid g;
        c.setup(g.grid);
        g->FocusCell(c.start.x, c.start.y);
        PumpKeys();
        if (c.backward)
            PressChord({VK_SHIFT, VK_TAB});
        else
            PressChord({VK_TAB});
        EXPECT_EQ(g.current(), c.expected) << c.name;
        // The focus stays in the grid or in the editor the walk opened.
        const HWND focus = GetFocus();
        EXPECT_TRUE(focus == g->GetHandle() || IsChild(g->GetHandle(), focus)) << c.name;
    }
}

TEST(TabWalk, TheLastCellAddsARowOnlyWhenAllowed)
{
    for (bool allow : {true, false}) {
        TTabGrid g;
        g->GetNavigation()->SetAdvanceInsert(true);
        g->OnCanAddRow = [allow](TObject*, bool& Allow) { Allow = allow; };
        int added = -1;
        g->OnAutoAddRow = [&](TObject*, int ARow) { added = ARow; };
        g->FocusCell(4, 9);
        PumpKeys();
        PressChord({VK_TAB});
        if (allow) {
            EXPECT_EQ(g->GetRowCount(), 11);
            EXPECT_EQ(added, 10);
            EXPECT_EQ(g.current(), TPoint(1, 10));
        } else {
            EXPECT_EQ(g->GetRowCount(), 10);
            EXPECT_EQ(added, -1);
            EXPECT_EQ(g->GetRow(), 1);
        }
    }
}

TEST(TabWalk, OnlyAStopFoundInsideTheRowAsksTheChangingEvents)
{
    TTabGridOf<TFirstRowGrid> g;
    // Each event with its old and new values (cells as column, row).
    std::vector<std::vector<int>> events;
    g->OnRowChanging = [&](TObject*, int o, int n, bool&) { events.push_back({'r', o, n}); };
    g->OnCellChanging = [&](TObject*, int orow, int ocol, int nrow, int ncol, bool&) {
        events.push_back({'c', ocol, orow, ncol, nrow});
    };
    g->OnColChanging = [&](TObject*, int o, int n, bool&) { events.push_back({'k', o, n}); };

    // Past the row's last column the walk just moves on.
    g->FocusCell(4, 3);
    PumpKeys();
    PressChord({VK_TAB});
    EXPECT_EQ(g.current(), TPoint(1, 4));
    EXPECT_TRUE(events.empty());

    // At the last cell the grid goes back through its MoveToFirstRow.
    g->FocusCell(4, 9);
    PumpKeys();
    PressChord({VK_TAB});
    EXPECT_EQ(g.current(), TPoint(1, 1));
    EXPECT_EQ(g->toFirstRow, 1);

    events.clear();

    // A row whose remaining cells take no stop asks before leaving it.
    g->SetOptions(g->GetOptions() + goEditing);
    g->OnCanEditCell = ReadOnlyColumn(4);
    g->FocusCell(3, 2);
    PumpKeys();
    PressChord({VK_TAB});
    EXPECT_EQ(g.current(), TPoint(1, 3));
    EXPECT_EQ(events, (std::vector<std::vector<int>>{{'r', 2, 3}, {'c', 3, 2, 1, 3}, {'k', 3, 1}}));

    // A next row without any stop is a move of its own, asked with no
    // stop column, and the walk goes on from it to the row after.
    events.clear();
    g->OnCanEditCell = [](TObject*, int Row, int Col, bool& CanEdit) { CanEdit = Col != 4 && Row != 4; };
    g->FocusCell(3, 3);
    PumpKeys();
    PressChord({VK_TAB});
    EXPECT_EQ(g.current(), TPoint(1, 5));
    EXPECT_EQ(events, (std::vector<std::vector<int>>{{'r', 3, 4},
                                                     {'c', 3, 3, -1, 4},
                                                     {'k', 3, -1},
                                                     {'r', 4, 5},
                                                     {'c', 1, 4, 1, 5},
                                                     {'k', 1, 1}}));
}

TEST(TabWalk, TabAtTheEndHandsTheFocusToTheNextControl)
{
    TTabGrid g;
    g->GetNavigation()->SetTabToNextAtEnd(true);
    // Inside the grid Tab still walks the cells.
    g->FocusCell(3, 9);
    PumpKeys();
    PressChord({VK_TAB});
    EXPECT_EQ(g.current(), TPoint(4, 9));
    EXPECT_TRUE(g->Focused());
    // At the last cell the grid goes back to its first row and the form's
    // next control takes the focus.
    PressChord({VK_TAB});
    EXPECT_EQ(g->GetRow(), 1);
    EXPECT_TRUE(g.next->Focused());
    EXPECT_FALSE(g->Focused());
    // Called directly the step reports that it handed the focus on.
    g->SetFocus();
    g->FocusCell(4, 9);
    EXPECT_FALSE(g->TabKeyPressed(false));
    PumpKeys();
    EXPECT_TRUE(g.next->Focused());
}

TEST(TabWalk, AGridWithoutTabStopsReturns)
{
    for (bool toNext : {false, true}) {
        TTabGrid g;
        g->SetOptions(g->GetOptions() + goEditing);
        int asked = 0;
        g->OnCanEditCell = [&](TObject*, int, int, bool& CanEdit) {
            ++asked;
            CanEdit = false;
        };
        g->GetNavigation()->SetTabToNextAtEnd(toNext);
        g->FocusCell(2, 3);
        PumpKeys();
        PressChord({VK_TAB});
        // One pass at most: every cell asked a bounded number of times.
        EXPECT_GT(asked, 0);
        EXPECT_LT(asked, 5 * 10 * 5 * 10);
        const TPoint at = g.current();
        EXPECT_TRUE(at.x >= 1 && at.x < 5 && at.y >= 1 && at.y < 10);
        EXPECT_EQ(g.next->Focused(), toNext);
    }
}

TEST(TabWalk, TheEventMayTakeTheKey)
{
    TTabGrid g;
    g->OnKeyDown = [](TObject*, Word& Key, TShiftState) {
        if (Key == VK_TAB)
            Key = 0;
    };
    g->FocusCell(2, 2);
    PumpKeys();
    PressChord({VK_TAB});
    EXPECT_EQ(g.current(), TPoint(2, 2));
}

TEST(TabWalk, NextAdvanceCellFollowsTheAdvanceDirection)
{
    struct Case {
        TAdvanceDirection direction;
        TPoint from;
        TPoint expected;
    };
    const Case cases[] = {
        {adLeftRight, {2, 3}, {3, 3}},
        {adLeftRight, {4, 3}, {1, 4}},
        {adLeftRight, {4, 9}, {-1, -1}},     // after the last normal cell
        {adLeftRightInRow, {4, 3}, {-1, -1}}, // not past the row's end
        {adLeftRightInRow, {2, 3}, {3, 3}},
        {adTopBottom, {2, 3}, {2, 4}},
        {adTopBottom, {2, 9}, {3, 1}},
        {adTopBottom, {4, 9}, {-1, -1}},
        {adTopBottomInCol, {2, 9}, {-1, -1}},
    };
    TTabGrid g;
    for (const Case& c : cases) {
        g->GetNavigation()->SetAdvanceDirection(c.direction);
        EXPECT_EQ(g->NextAdvanceCell(c.from.x, c.from.y), c.expected)
            << int(c.direction) << " from " << c.from.x << "," << c.from.y;
    }
    // While editing, read-only cells are passed over; footers and right columns are never reached.
    g->SetOptions(g->GetOptions() + goEditing);
    g->OnCanEditCell = ReadOnlyColumn(3);
    g->SetFixedRightCols(1);
    g->SetFixedFooters(1);
    g->GetNavigation()->SetAdvanceDirection(adLeftRight);
    EXPECT_EQ(g->NextAdvanceCell(2, 3), TPoint(1, 4));
    EXPECT_EQ(g->NextAdvanceCell(2, 8), TPoint(-1, -1));
    g->GetNavigation()->SetAdvanceDirection(adTopBottom);
    EXPECT_EQ(g->NextAdvanceCell(2, 8), TPoint(-1, -1));
}

} // namespace
