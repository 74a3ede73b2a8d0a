// Columns and rows dragged by their headers with the real mouse: a
// synchronised grid makes the same move (once, without echoing it back),
// and a footer kept in the last row never moves.
#include "DataGridSupport.h"
#include "GridKeyInput.h"
#include "AdvGridOverlays.h"
#include <gtest/gtest.h>
#include <vector>

using namespace datagrid_test;

namespace {

struct TTwoGrids : TShownGrid<> {
    TAdvStringGrid* other = nullptr;
    TTwoGrids() : TShownGrid<>(5, 6)
    {
        grid->SetBounds(0, 0, 600, 180);
        other = New<TAdvStringGrid>(form);
        other->SetParent(form);
        other->SetBounds(0, 190, 600, 180);
        other->SetColCount(5);
        other->SetRowCount(6);
        Fill(other);
        grid->GetSyncGrid()->SetGrid(other);
        grid->SetOptions(grid->GetOptions() + goColMoving + goRowMoving);
        SetForegroundWindow(form->Handle());
        Application->ProcessMessages();
    }
    POINT Centre(int col, int row) const
    {
        const TRect r = grid->CellRect(col, row);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ::ClientToScreen(grid->GetHandle(), &p);
        return p;
    }
    void Drag(POINT from, POINT to) { DragMouse(from, to); }
};

std::vector<String> RowTexts(TStringGrid* g, int row)
{
    std::vector<String> texts;
    for (int c = 0; c < g->GetColCount(); ++c)
        texts.push_back(g->GetCells(c, row));
    return texts;
}

} // namespace

TEST(GridMoves, ASynchronisedGridFollowsAColumnAndARowMove)
{
    TTwoGrids g;
    g->GetSyncGrid()->SetMoveColumn(true);
    g->GetSyncGrid()->SetMoveRow(true);
    // The other grid points back: the flag stops the echo.
    g.other->GetSyncGrid()->SetGrid(g.grid);
    g.other->GetSyncGrid()->SetMoveColumn(true);
    g.other->GetSyncGrid()->SetMoveRow(true);
    int moved = 0, otherMoved = 0;
    g->OnColumnMoved = [&](TObject*, int, int) { ++moved; };
    g.other->OnColumnMoved = [&](TObject*, int, int) { ++otherMoved; };

    g.Drag(g.Centre(1, 0), g.Centre(3, 0));
    ASSERT_EQ(g->GetCells(3, 0), L"r0c1") << "the drag moved the column";
    EXPECT_EQ(RowTexts(g.other, 2), RowTexts(g.grid, 2));
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(otherMoved, 1);

    g.Drag(g.Centre(0, 1), g.Centre(0, 4));
    ASSERT_EQ(g->GetCells(0, 4), L"r1c0") << "the drag moved the row";
    EXPECT_EQ(ColumnTexts(g.other, 0), ColumnTexts(g.grid, 0));
}

// A change made before the drag is undone and redone in its own column,
// wherever the drag took it, and nowhere else.
TEST(GridMoves, AChangeFollowsItsDraggedColumnThroughUndoAndRedo)
{
    TTwoGrids g;
    TOwned<TAdvGridUndoRedo> history(New<TAdvGridUndoRedo>(nullptr));
    g->SetUndoRedo(history.get());
    history->RegisterChange(1, 2, g->GetCells(1, 2), L"zz");
    g->SetCells(1, 2, L"zz");
    g.Drag(g.Centre(1, 0), g.Centre(3, 0));
    ASSERT_EQ(g->GetCells(3, 0), L"r0c1") << "the drag moved the column";
    const std::vector<String> moved = {L"r2c0", L"r2c2", L"r2c3", L"zz", L"r2c4"};
    ASSERT_EQ(RowTexts(g.grid, 2), moved);
    history->Undo();
    EXPECT_EQ(RowTexts(g.grid, 2), (std::vector<String>{L"r2c0", L"r2c2", L"r2c3", L"r2c1", L"r2c4"}));
    history->Redo();
    EXPECT_EQ(RowTexts(g.grid, 2), moved);
    g->SetUndoRedo(nullptr);
}

TEST(GridMoves, WithoutMoveColumnTheOtherGridStays)
{
    TTwoGrids g;
    g.Drag(g.Centre(1, 0), g.Centre(3, 0));
    ASSERT_EQ(g->GetCells(3, 0), L"r0c1");
    EXPECT_EQ(g.other->GetCells(3, 0), L"r0c3");
}

TEST(GridMoves, AFooterInTheLastRowStaysWhereItIs)
{
    TTwoGrids g;
    g->GetFloatingFooter()->SetFooterStyle(fsFixedLastRow);
    g->GetFloatingFooter()->SetVisible(true);
    std::vector<int> moves;
    g->OnRowMoved = [&](TObject*, int from, int to) { moves.push_back(from * 10 + to); };
    g->MoveRow(2, 5);
    g->MoveRow(5, 2);
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(g->GetCells(0, 5), L"r5c0");
    EXPECT_EQ(g->GetCells(0, 2), L"r2c0");
    g->MoveRow(2, 4);
    EXPECT_EQ(moves, (std::vector<int>{24}));
    EXPECT_EQ(g->GetCells(0, 4), L"r2c0");
}

TEST(GridMoves, AnInterruptedDragLeavesNothingBehind)
{
    TTwoGrids g;
    g->SetEnhRowColMove(true);
    const POINT from = g.Centre(1, 0);
    SetCursorPos(from.x, from.y);
    PumpKeys();
    SendMouseButton(MOUSEEVENTF_LEFTDOWN);
    PumpKeys();
    for (int col : {2, 3}) {
        MoveMouseTo(g.Centre(col, 0));
        PumpKeys();
    }
    ASSERT_EQ(g->GridState(), gsColMoving);
    ASSERT_EQ(Screen->GetCursor(), crDrag);
    // As the system does when a window pops up in the middle of the drag.
    SendMessageW(g->GetHandle(), WM_CANCELMODE, 0, 0);
    EXPECT_EQ(Screen->GetCursor(), crDefault);
    EXPECT_EQ(g->GridState(), gsNormal);
    EXPECT_FALSE(g->GetMoveButton() && g->GetMoveButton()->GetVisible());
    SendMouseButton(MOUSEEVENTF_LEFTUP);
    PumpKeys();
    EXPECT_EQ(g->GetCells(1, 0), L"r0c1") << "the release drops nothing";
    EXPECT_EQ(g->GetCells(3, 0), L"r0c3");
}

// A drag whose grid goes in the middle of it: no release will come to end
// it, and its cursor must not stay on every window of the program. Without
// a drag of its own the grid leaves alone a cursor the program shows.
TEST(GridMoves, TheCursorOfADragComesBackWhenItsGridGoes)
{
    const struct {
        const char* name;
        bool rows; // a row dragged by its header, else a column
        bool drag; // else the program shows an hourglass meanwhile
        bool freeGrid; // else the grid's window is made again under its form
        TCursor after;
    } cases[] = {
        {"a column dragged, the grid freed", false, true, true, crDefault},
        {"a row dragged, the grid freed", true, true, true, crDefault},
        {"a column dragged, the window made again", false, true, false, crDefault},
        {"no drag, the program's hourglass", false, false, true, crHourGlass},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTwoGrids g;
        g->SetEnhRowColMove(true);
        if (c.drag) {
            const POINT from = c.rows ? g.Centre(0, 1) : g.Centre(1, 0);
            SetCursorPos(from.x, from.y);
            PumpKeys();
            SendMouseButton(MOUSEEVENTF_LEFTDOWN);
            PumpKeys();
            for (int cell : {2, 3}) {
                MoveMouseTo(c.rows ? g.Centre(0, cell) : g.Centre(cell, 0));
                PumpKeys();
            }
            EXPECT_EQ(g->GridState(), c.rows ? gsRowMoving : gsColMoving);
            EXPECT_EQ(Screen->GetCursor(), crDrag);
        } else {
            Screen->SetCursor(crHourGlass);
        }
        if (c.freeGrid) {
            g.grid->Free();
            g.grid = nullptr;
        } else {
            g->SetParent(nullptr);
            g->SetParent(g.form);
        }
        EXPECT_EQ(Screen->GetCursor(), c.after);
        if (g.grid) {
            EXPECT_EQ(g->GridState(), gsNormal) << "the drag is over";
        }
        Screen->SetCursor(crDefault);
        if (c.drag) {
            SendMouseButton(MOUSEEVENTF_LEFTUP);
            PumpKeys();
        }
    }
}

TEST(GridMoves, TheFixedBordersShowTheSizingCursors)
{
    TTwoGrids g;
    g->GetMouseActions()->SetSizeFixedCol(true);
    g->GetMouseActions()->SetSizeFixedRow(true);
    const HCURSOR sizeWE = LoadCursorW(nullptr, IDC_SIZEWE);
    const HCURSOR sizeNS = LoadCursorW(nullptr, IDC_SIZENS);
    // The hover notes the border on a move; the next move's cursor shows it.
    const auto hover = [&](int x, int y) {
        for (int dx : {0, 1, 0}) {
            POINT p{x + dx, y};
            ::ClientToScreen(g->GetHandle(), &p);
            MoveMouseTo(p);
            PumpKeys();
        }
        return GetCursor();
    };
    const int colBorder = g->GetColWidths(0);
    const int rowBorder = g->GetRowHeights(0);
    EXPECT_EQ(hover(colBorder - 2, g->CellRect(0, 3).top + 5), sizeWE);
    EXPECT_EQ(hover(g->CellRect(3, 0).left + 20, rowBorder - 1), sizeNS);
    const HCURSOR inside = hover(g->CellRect(3, 3).left + 20, g->CellRect(3, 3).top + 5);
    EXPECT_NE(inside, sizeWE);
    EXPECT_NE(inside, sizeNS);
}
