// The grid's columns where some are hidden and the count falls: ColCount
// lowered below, onto and above hidden columns, the last shown columns
// removed, every normal column gone. Whatever road leads there, the grid
// shows a column, its counts agree with its flags, each column that stays
// keeps its cells and width, and nothing (the current cell, the selection,
// the left column, a later hide or show, keys, a paint) refers to a column
// that is gone.
//
// A random model of the column structure (insert, remove, hide, show,
// ColCount set, moves, keys, selections started and paints) runs beside a plain list of the
// columns; a failing sequence is shrunk and printed step by step. The
// short seeded run is part of the suite; the long run:
//   TAVELIN_COLUMN_MODEL=200x400 tests_pack_grid.exe --gtest_filter=ColumnStructureModel.LongRun
// runs 200 seeds of 400 steps ("+57" after the numbers starts at seed 57).
#include "UndoRedoSupport.h"
#include "MemorySupport.h"
#include "SysUtils.h"
#include "Clipbrd.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>

using namespace datagrid_test;

namespace {

// The real columns shown, in display order, and those hidden, in real order.
std::vector<int> ShownReal(TAdvStringGrid* g)
{
    std::vector<int> shown;
    for (int d = 0; d < g->GetColCount(); ++d)
        shown.push_back(g->RealColIndex(d));
    return shown;
}

std::vector<int> HiddenReal(TAdvStringGrid* g)
{
    std::vector<int> hidden;
    for (int c = 0; c < g->TotalColCount(); ++c)
        if (g->IsHiddenColumn(c))
            hidden.push_back(c);
    return hidden;
}

// The original column whose cells real column c holds (by the name in row
// 1), -1 when it is empty there.
int OriginOf(TAdvStringGrid* g, int c)
{
    const String text = g->GetCells(c, 1);
    for (int k = 0; k < 32; ++k)
        if (text == CellName(k, 1))
            return k;
    return -1;
}

std::vector<int> Origins(TAdvStringGrid* g)
{
    std::vector<int> origins;
    for (int c = 0; c < g->TotalColCount(); ++c)
        origins.push_back(OriginOf(g, c));
    return origins;
}

// The current cell, the selection and the view lie on shown columns.
void ExpectPlacesInside(TAdvStringGrid* g, const char* When)
{
    SCOPED_TRACE(When);
    const int cols = g->GetColCount();
    EXPECT_GE(cols, 1);
    EXPECT_EQ(g->TotalColCount(), cols + g->NumHiddenColumns());
    EXPECT_LT(g->GetFixedCols(), std::max(cols, 2)) << "fixed columns within the count";
    EXPECT_GE(g->GetCol(), 0);
    EXPECT_LT(g->GetCol(), cols);
    const TGridRect sel = g->GetSelection();
    EXPECT_GE(sel.Left, 0);
    EXPECT_LE(sel.Left, sel.Right);
    EXPECT_LT(sel.Right, cols);
    EXPECT_GE(g->GetLeftCol(), 0);
    EXPECT_LT(g->GetLeftCol(), cols);
    for (int d = 0; d < cols; ++d) {
        const int real = g->RealColIndex(d);
        EXPECT_TRUE(real >= 0 && real < g->TotalColCount() && !g->IsHiddenColumn(real)) << "display " << d;
    }
}

// A key (Shift, Ctrl) pressed or released for real, as the key handlers read it.
void HoldKey(WORD Key, bool Down)
{
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = Key;
    in.ki.dwFlags = Down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &in, sizeof(INPUT));
    PumpKeys();
}

void HoldShift(bool Down)
{
    HoldKey(VK_SHIFT, Down);
}

// Paints the grid into a bitmap of its own; the paint must not raise.
void PaintWhole(TAdvStringGrid* g)
{
    TOwned<TBitmap> bitmap(New<TBitmap>());
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(std::max(g->GetClientWidth(), 1), std::max(g->GetClientHeight(), 1));
    g->PaintTo(bitmap->GetCanvas()->GetHandle(), 0, 0);
}

// ---------------------------------------------------------------------------
// ColCount lowered while columns are hidden

TEST(ColumnStructure, ColCountLoweredUnderHiddenColumnsKeepsTheColumnsBeforeTheCut)
{
    const struct {
        const char* Name;
        int Fixed;
        std::vector<int> Hidden;  // real columns of six, hidden first
        int Count;                // the ColCount then set
        std::vector<int> Left;    // the original columns left, in real order
        std::vector<int> Shown;   // those of them shown, in display order
    } cases[] = {
        {"below a hidden column", 1, {4}, 3, {0, 1, 2}, {0, 1, 2}},
        {"onto a hidden column", 1, {3}, 3, {0, 1, 2, 3}, {0, 1, 2}},
        {"above two hidden columns", 1, {1, 2}, 2, {0, 1, 2, 3}, {0, 3}},
        {"some shown columns left between hidden ones", 1, {1, 4}, 3, {0, 1, 2, 3, 4}, {0, 2, 3}},
        {"every normal column cut, none hidden before the cut", 1, {2, 3}, 1, {0}, {0}},
        {"every normal column cut, hidden ones right after the first", 1, {1, 2}, 1, {0, 1, 2}, {0}},
        {"no fixed column, the first ones hidden", 0, {0, 1}, 1, {0, 1, 2}, {2}},
        {"no fixed column, every column but the last hidden", 0, {0, 1, 2, 3, 4}, 1, {0, 1, 2, 3, 4, 5}, {5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFilledGrid<> g(6, 3);
        g->SetFixedCols(c.Fixed);
        for (int col = 0; col < 6; ++col)
            g->SetColWidths(col, 30 + col);
        for (int col : c.Hidden)
            g->HideColumn(col);
        g->SetColCount(c.Count);
        EXPECT_EQ(Origins(g.grid), c.Left);
        EXPECT_EQ(g->GetColCount(), static_cast<int>(c.Shown.size()));
        EXPECT_EQ(g->GetAllColCount(), static_cast<int>(c.Left.size()));
        std::vector<int> shownOrigins;
        for (int real : ShownReal(g.grid))
            shownOrigins.push_back(OriginOf(g.grid, real));
        EXPECT_EQ(shownOrigins, c.Shown);
        for (int d = 0; d < g->GetColCount(); ++d)
            EXPECT_EQ(g->GetColWidths(d), 30 + c.Shown[static_cast<size_t>(d)]) << "width of display " << d;
        for (int real = 0; real < g->TotalColCount(); ++real)
            for (int r = 0; r < 3; ++r)
                EXPECT_EQ(g->GetCells(real, r), CellName(c.Left[static_cast<size_t>(real)], r));
        ExpectPlacesInside(g.grid, "lowered");
        PaintWhole(g.grid);

        // Every column left comes back with its width, and no other.
        g->UnHideColumnsAll();
        EXPECT_EQ(g->GetColCount(), static_cast<int>(c.Left.size()));
        EXPECT_EQ(g->NumHiddenColumns(), 0);
        for (int d = 0; d < g->GetColCount(); ++d)
            EXPECT_EQ(g->GetColWidths(d), 30 + c.Left[static_cast<size_t>(d)]) << "width of display " << d;
        ExpectPlacesInside(g.grid, "all shown");

        // Hidden and shown again, one by one.
        for (int real = g->TotalColCount() - 1; real >= 0; --real)
            g->HideColumn(real);
        EXPECT_EQ(g->GetColCount(), 1);
        ExpectPlacesInside(g.grid, "hidden again");
        PaintWhole(g.grid);
        for (int real = 0; real < g->TotalColCount(); ++real)
            g->UnHideColumn(real);
        EXPECT_EQ(Origins(g.grid), c.Left);
        EXPECT_EQ(g->GetColCount(), static_cast<int>(c.Left.size()));
    }
}

// Raised again, the count brings back the columns the storage kept past
// the end (the class library keeps a lowered count's cells), shown, in
// their real order after those left, whatever was hidden among them.
TEST(ColumnStructure, ColCountRaisedAgainShowsTheColumnsPastTheCut)
{
    const struct {
        const char* Name;
        std::vector<int> Hidden;
        int Lowered, Raised;
        std::vector<int> Origins;  // real order after the raise
        std::vector<int> Hidden2;  // the original columns still hidden
    } cases[] = {
        {"a hidden column cut off comes back shown", {4}, 3, 5, {0, 1, 2, 3, 4}, {}},
        {"a hidden column kept stays hidden", {3}, 3, 5, {0, 1, 2, 3, 4, 5}, {3}},
        {"raised past the start", {1, 2}, 2, 6, {0, 1, 2, 3, 4, 5, -1, -1}, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFilledGrid<> g(6, 3);
        for (int col : c.Hidden)
            g->HideColumn(col);
        g->SetColCount(c.Lowered);
        g->SetColCount(c.Raised);
        EXPECT_EQ(Origins(g.grid), c.Origins);
        std::vector<int> hidden;
        for (int real : HiddenReal(g.grid))
            hidden.push_back(OriginOf(g.grid, real));
        EXPECT_EQ(hidden, c.Hidden2);
        EXPECT_EQ(g->GetColCount(), c.Raised);
        ExpectPlacesInside(g.grid, "raised");
    }
}

// Rows that a lowered RowCount cut off keep their cells and come back when
// the count is raised again: a column moved, inserted or removed meanwhile
// takes their cells along as it takes the shown rows' ones, so that each
// row comes back with its texts under its own columns. The rows got there
// by RowCount or by InsertRows, or rows were inserted and removed while they
// were cut off, with or without a hidden row among them.
TEST(ColumnStructure, RowsCutOffByRowCountComeBackWithTheirCellsUnderTheirColumns)
{
    const struct {
        const char* Name;
        std::function<void(TAdvStringGrid*)> Run;
        std::vector<int> Origins;  // the original column of each real column after, -1 for an empty one
    } cases[] = {
        {"SwapColumns(1, 3)", [](TAdvStringGrid* g) { g->SwapColumns(1, 3); }, {0, 3, 2, 1}},
        {"SwapColumns(2, 0)", [](TAdvStringGrid* g) { g->SwapColumns(2, 0); }, {2, 1, 0, 3}},
        {"MoveColumn(1, 3)", [](TAdvStringGrid* g) { g->MoveColumn(1, 3); }, {0, 2, 3, 1}},
        {"MoveColumn(3, 1)", [](TAdvStringGrid* g) { g->MoveColumn(3, 1); }, {0, 3, 1, 2}},
        {"InsertCols(1, 2)", [](TAdvStringGrid* g) { g->InsertCols(1, 2); }, {0, -1, -1, 1, 2, 3}},
        {"AddColumn", [](TAdvStringGrid* g) { g->AddColumn(); }, {0, 1, 2, 3, -1}},
        {"RemoveCols(1, 2)", [](TAdvStringGrid* g) { g->RemoveCols(1, 2); }, {0, 3}},
        {"RemoveCols(3, 1)", [](TAdvStringGrid* g) { g->RemoveCols(3, 1); }, {0, 1, 2}},
        {"ColCount 2, then 4", [](TAdvStringGrid* g) { g->SetColCount(2); g->SetColCount(4); }, {0, 1, 2, 3}},
        {"HideColumn(2), then UnHideColumn(2)", [](TAdvStringGrid* g) { g->HideColumn(2); g->UnHideColumn(2); },
         {0, 1, 2, 3}},
        {"HideColumn(2), then MoveColumn(1, 2) over it", [](TAdvStringGrid* g) { g->HideColumn(2); g->MoveColumn(1, 2); },
         {0, 2, 3, 1}},
        {"HideColumn(1), then SwapColumns(1, 3)", [](TAdvStringGrid* g) { g->HideColumn(1); g->SwapColumns(1, 3); },
         {0, 3, 2, 1}},
        {"HideColumn(2), then InsertCols(1, 1)", [](TAdvStringGrid* g) { g->HideColumn(2); g->InsertCols(1, 1); },
         {0, -1, 1, 2, 3}},
        {"HideColumn(2), then RemoveCols(1, 1)", [](TAdvStringGrid* g) { g->HideColumn(2); g->RemoveCols(1, 1); },
         {0, 2, 3}},
    };
    enum TRoad { ByRowCount, ByInsertRows, InsertedAndRemovedWhileCut };
    for (const TRoad road : {ByRowCount, ByInsertRows, InsertedAndRemovedWhileCut})
        for (const bool hiddenRow : {false, true})
            for (const auto& c : cases) {
                static const char* const roadNames[] = {", rows by RowCount", ", rows by InsertRows",
                                                        ", a row inserted and removed while cut off"};
                SCOPED_TRACE(std::string(c.Name) + roadNames[road] + (hiddenRow ? ", row 1 hidden" : ""));
                TFilledGrid<> g(4, 2);
                if (road == ByInsertRows)
                    g->InsertRows(2, 4);
                else
                    g->SetRowCount(6);
                Fill(g.grid);
                if (hiddenRow)
                    g->HideRow(1);
                g->SetRowCount(3);
                // The row inserted takes the place of the first row cut off,
                // which is dropped; removing it leaves that place empty and
                // the rows after it where they were.
                int emptied = -1;
                if (road == InsertedAndRemovedWhileCut) {
                    g->InsertRows(1, 1);
                    g->RemoveRows(1, 1);
                    emptied = hiddenRow ? 4 : 3;
                }
                c.Run(g.grid);
                g->SetRowCount(hiddenRow ? 5 : 6);
                g->UnHideRowsAll();
                g->UnHideColumnsAll();
                ASSERT_EQ(g->GetRowCount(), 6);
                ASSERT_EQ(g->TotalColCount(), static_cast<int>(c.Origins.size()));
                for (int r = 0; r < 6; ++r)
                    for (int col = 0; col < g->TotalColCount(); ++col) {
                        const int origin = r == emptied ? -1 : c.Origins[static_cast<size_t>(col)];
                        EXPECT_EQ(g->GetCells(col, r), origin < 0 ? String() : CellName(origin, r))
                            << "row " << r << ", column " << col;
                    }
            }
}

// Cell graphics counted as they go, to see which cells' properties the grid
// frees. The grid frees only graphics of its own class name.
int cutOffGraphicsFreed = 0;

namespace counted {
class TCellGraphic : public ::TCellGraphic {
public:
    ~TCellGraphic() override { ++cutOffGraphicsFreed; }
};
} // namespace counted
using TCountedGraphic = counted::TCellGraphic;

// A file of two rows: a load sets the count to the rows it read, and the
// rows past them stay in storage.
String TwoRowFile()
{
    static testing_support::TempDir dir;
    static const String file = [] {
        const String name = dir.File(L"two.csv");
        TFilledGrid<> source(4, 2);
        source->SaveToCSV(name, false);
        return name;
    }();
    return file;
}

// The roads that leave a row a lowered RowCount or a load cut off in
// storage, past the rows the grid counts as ever held: rows removed after the
// cut lower that count, and a load sets it to the rows it read, but the rows
// cut off keep their places.
const struct {
    const char* Name;
    std::function<void(TAdvStringGrid*)> Run;
} cutOffRoads[] = {
    {"RowCount 3", [](TAdvStringGrid* g) { g->SetRowCount(3); }},
    {"RowCount 3, then RemoveRows(1, 1)",
     [](TAdvStringGrid* g) {
         g->SetRowCount(3);
         g->RemoveRows(1, 1);
     }},
    {"RowCount 3, then RemoveRows(1, 2)",
     [](TAdvStringGrid* g) {
         g->SetRowCount(3);
         g->RemoveRows(1, 2);
     }},
    {"RowCount 4, then RemoveRows(0, 3)",
     [](TAdvStringGrid* g) {
         g->SetRowCount(4);
         g->RemoveRows(0, 3);
     }},
    {"LoadFromCSV of two rows", [](TAdvStringGrid* g) { g->LoadFromCSV(TwoRowFile()); }},
    {"RowCount 3, then LoadFromCSV of two rows",
     [](TAdvStringGrid* g) {
         g->SetRowCount(3);
         g->LoadFromCSV(TwoRowFile());
     }},
};

// The properties of a cell in a row cut off go with the grid, whatever
// lowered the count of rows it remembers.
TEST(ColumnStructure, TheGridGoingFreesThePropertiesOfRowsCutOff)
{
    for (const auto& road : cutOffRoads) {
        SCOPED_TRACE(road.Name);
        cutOffGraphicsFreed = 0;
        {
            TFilledGrid<> g(4, 6);
            g->SetCellGraphicObject(1, 5, New<TCountedGraphic>());
            road.Run(g.grid);
            ASSERT_LT(g->GetRowCount(), 6);
        }
        EXPECT_EQ(cutOffGraphicsFreed, 1);
    }
}

// A clear of texts only leaves the properties in place: the grid going, or
// the row removed, still frees them.
TEST(ColumnStructure, PropertiesAClearOfTextsOnlyLeftAreFreedLater)
{
    const struct {
        const char* Name;
        std::function<void(TAdvStringGrid*)> After;
    } roads[] = {
        {"the grid going", [](TAdvStringGrid*) {}},
        {"RemoveRows of its row", [](TAdvStringGrid* g) { g->RemoveRows(1, 1); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.Name);
        cutOffGraphicsFreed = 0;
        {
            TFilledGrid<> g(4, 6);
            g->SetCellGraphicObject(1, 1, New<TCountedGraphic>());
            g->SetClearTextOnly(true);
            g->ClearAll();
            EXPECT_EQ(cutOffGraphicsFreed, 0) << "freed by a clear of texts only";
            road.After(g.grid);
        }
        EXPECT_EQ(cutOffGraphicsFreed, 1);
    }
}

// ClearAll empties the rows a lower RowCount cut off as well: a higher count
// afterwards shows no old text and no old properties.
TEST(ColumnStructure, ClearAllEmptiesTheRowsCutOff)
{
    for (const auto& road : cutOffRoads) {
        SCOPED_TRACE(road.Name);
        cutOffGraphicsFreed = 0;
        TFilledGrid<> g(4, 6);
        g->SetCellGraphicObject(1, 5, New<TCountedGraphic>());
        road.Run(g.grid);
        g->ClearAll();
        EXPECT_EQ(cutOffGraphicsFreed, 1) << "properties freed by ClearAll";
        g->SetRowCount(6);
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(g->GetCells(c, r), String()) << "row " << r << ", column " << c;
        EXPECT_FALSE(g->HasCellProperties(1, 5));
    }
}

// Columns removed and inserted again and again while cut-off rows hold
// properties in them: each round frees what it removes, and memory stays
// flat.
TEST(ColumnStructure, ColumnsRemovedAndInsertedOverRowsCutOffHoldNoMore)
{
    TFilledGrid<> g(4, 6);
    int made = 0;
    const auto aRound = [&] {
        g->SetRowCount(6);
        for (int r = 3; r < 6; ++r, ++made)
            g->SetCellGraphicObject(1, r, New<TCountedGraphic>());
        g->SetRowCount(3);
        g->RemoveCols(1, 1);
        g->InsertCols(1, 1);
        g->SwapColumns(1, 2);
        g->SwapColumns(1, 2);
    };
    cutOffGraphicsFreed = 0;
    for (int i = 0; i < 20; ++i)
        aRound();
    const SIZE_T before = testing_support::MemoryInUse();
    for (int i = 0; i < 1000; ++i)
        aRound();
    const SIZE_T after = testing_support::MemoryInUse();
    std::printf("columns over cut-off rows, 1,000 rounds: %zu bytes before, %zu after\n",
                static_cast<size_t>(before), static_cast<size_t>(after));
    EXPECT_EQ(cutOffGraphicsFreed, made);
    EXPECT_LT(after, before + 64 * 1024) << "held " << before << " bytes before, " << after << " after";
    g->SetRowCount(6);
    for (int r = 0; r < 6; ++r)
        EXPECT_FALSE(g->HasCellProperties(1, r)) << "row " << r;
}

// ---------------------------------------------------------------------------
// The current cell, the selection and the view after a hidden column comes
// back or the count falls under them

struct TRoad {
    const char* Name;
    int Fixed;
    std::function<void(TAdvStringGrid*)> Run;
    std::vector<int> Left;   // the original columns left, in real order
    std::vector<int> Shown;  // those of them shown, in display order
};

const TRoad Roads[] = {
    {"the last shown columns removed, a hidden one shown again", 0,
     [](TAdvStringGrid* g) {
         g->HideColumn(1);
         g->HideColumn(3);
         g->RemoveCols(4, 4);
         g->RemoveCols(2, 1);
         g->RemoveCols(0, 1);
     },
     {1, 3}, {1}},
    {"every normal shown column removed, hidden ones left", 1,
     [](TAdvStringGrid* g) {
         g->HideColumn(2);
         g->HideColumn(5);
         g->RemoveCols(6, 2);
         g->RemoveCols(3, 2);
         g->RemoveCols(1, 1);
     },
     {0, 2, 5}, {0}},
    {"ColCount lowered onto a hidden column", 1,
     [](TAdvStringGrid* g) {
         g->HideColumn(3);
         g->SetColCount(3);
     },
     {0, 1, 2, 3}, {0, 1, 2}},
    {"ColCount lowered to one over hidden columns", 0,
     [](TAdvStringGrid* g) {
         g->HideColumn(0);
         g->HideColumn(2);
         g->SetColCount(1);
     },
     {0, 1, 2}, {1}},
    {"ColCount lowered to the fixed columns", 2,
     [](TAdvStringGrid* g) {
         g->HideColumn(4);
         g->SetColCount(2);
     },
     {0, 1}, {0, 1}},
    {"every column but one hidden", 1,
     [](TAdvStringGrid* g) { g->HideColumns(0, 7); },
     {0, 1, 2, 3, 4, 5, 6, 7}, {7}},
};

TEST(ColumnStructure, AfterEveryRoadThePlacesLieOnShownColumnsAndKeysAndPaintsWork)
{
    for (const TRoad& road : Roads) {
        SCOPED_TRACE(road.Name);
        TShownGrid<> g(8, 12);
        g->SetFixedCols(road.Fixed);
        g->SetOptions(g->GetOptions() + goRangeSelect + goEditing);
        // The current cell and a selection at the far right, scrolled there.
        g->SetCol(7);
        g->SetRow(3);
        g->SetSelection(TGridRect{5, 2, 7, 4});
        g->SetLeftCol(std::max(road.Fixed, 4));
        road.Run(g.grid);
        EXPECT_EQ(Origins(g.grid), road.Left);
        std::vector<int> shown;
        for (int real : ShownReal(g.grid))
            shown.push_back(OriginOf(g.grid, real));
        EXPECT_EQ(shown, road.Shown);
        ExpectPlacesInside(g.grid, "after the road");
        PaintWhole(g.grid);
        g->SetFocus();
        for (WORD key : {VK_RIGHT, VK_END, VK_LEFT, VK_HOME, VK_TAB, VK_NEXT}) {
            PressChord({key});
            ExpectPlacesInside(g.grid, "after a key");
        }
        PressChord({VK_SHIFT, VK_RIGHT});
        ExpectPlacesInside(g.grid, "after shift+right");
        PaintWhole(g.grid);
        g->UnHideColumnsAll();
        ExpectPlacesInside(g.grid, "all shown");
        PaintWhole(g.grid);
        PressChord({VK_END});
        ExpectPlacesInside(g.grid, "end after all shown");
        EXPECT_EQ(g->GetCol(), g->GetColCount() - 1);
    }
}

// ---------------------------------------------------------------------------
// One column left: the fixed one, or the one the class library keeps

TEST(ColumnStructure, OneColumnLeftWhateverTheRoadTakesKeysPaintsAndNewColumns)
{
    const struct {
        const char* Name;
        int Fixed;
        std::function<void(TAdvStringGrid*)> Run;
        std::vector<int> Left;  // the original columns left, in real order (-1 emptied)
    } cases[] = {
        {"every normal column removed", 1, [](TAdvStringGrid* g) { g->RemoveCols(1, 4); }, {0}},
        {"every normal shown column removed, one hidden", 1,
         [](TAdvStringGrid* g) {
             g->HideColumn(2);
             g->RemoveCols(3, 2);
             g->RemoveCols(1, 1);
         },
         {0, 2}},
        {"ColCount set to the fixed columns", 1, [](TAdvStringGrid* g) { g->SetColCount(1); }, {0}},
        {"ColCount set to the fixed columns over hidden ones", 1,
         [](TAdvStringGrid* g) {
             g->HideColumns(1, 2);
             g->SetColCount(1);
         },
         {0, 1, 2}},
        {"every column removed", 0, [](TAdvStringGrid* g) { g->RemoveCols(0, 5); }, {-1}},
        {"every column removed twice", 0,
         [](TAdvStringGrid* g) {
             g->RemoveCols(0, 5);
             g->RemoveCols(0, 1);
         },
         {-1}},
        {"every column removed while one was shown", 1,
         [](TAdvStringGrid* g) {
             g->HideColumns(1, 4);
             g->RemoveCols(0, 5);
         },
         {-1}},
        {"the one column of a one-column grid removed, then a column inserted before it", 0,
         [](TAdvStringGrid* g) {
             g->SetColCount(1);
             g->RemoveCols(0, 1);
             g->InsertCols(0, 1);
             g->HideColumn(1);
         },
         {-1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TShownGrid<> g(5, 6);
        g->SetFixedCols(c.Fixed);
        g->SetOptions(g->GetOptions() + goRangeSelect);
        g->SetCol(4);
        g->SetSelection(TGridRect{2, 1, 4, 3});
        c.Run(g.grid);
        EXPECT_EQ(g->GetColCount(), 1);
        EXPECT_EQ(Origins(g.grid), c.Left);
        ExpectPlacesInside(g.grid, "one column left");
        PaintWhole(g.grid);
        g->SetFocus();
        for (WORD key : {VK_RIGHT, VK_END, VK_HOME, VK_TAB})
            PressChord({key});
        ExpectPlacesInside(g.grid, "after keys");
        // Columns come back by every road: shown, added, inserted before.
        g->UnHideColumnsAll();
        EXPECT_EQ(g->GetColCount(), static_cast<int>(c.Left.size()));
        const int before = g->TotalColCount();
        g->AddColumn();
        g->InsertCols(0, 1);
        EXPECT_EQ(g->TotalColCount(), before + 2);
        EXPECT_EQ(g->GetColCount(), before + 2);
        g->HideColumn(1);
        g->HideColumn(g->TotalColCount() - 1);
        EXPECT_EQ(g->GetColCount(), before);
        ExpectPlacesInside(g.grid, "columns back");
        PaintWhole(g.grid);
        g->UnHideColumnsAll();
        EXPECT_EQ(g->GetColCount(), before + 2);
        EXPECT_EQ(g->NumHiddenColumns(), 0);
    }
}

// The history takes out the columns a paste added when it undoes the
// paste, also where they are the only normal columns shown; redone, the
// paste puts them back with their texts.
TEST(ColumnStructure, UndoingAPasteThatAddedTheOnlyShownNormalColumnsLeavesTheFixedOneAndRedoBringsThemBack)
{
    const struct {
        const char* Name;
        std::function<void(TMovesGrid&)> Before;  // after the paste
        std::vector<int> LeftAfterUndo;           // original columns left (-1: not an original one)
    } cases[] = {
        {"the normal columns hidden", [](TMovesGrid& g) { g->HideColumns(1, 4); }, {0, 1, 2, 3, 4}},
        {"the normal columns removed",
         [](TMovesGrid& g) {
             g->RemoveCols(1, 4);
         },
         {0}},
        {"some removed, the rest hidden",
         [](TMovesGrid& g) {
             g->RemoveCols(3, 2);
             g->HideColumns(1, 2);
         },
         {0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMovesGrid g;
        g->SetOptions(g->GetOptions() + goRowSelect);
        g->GetNavigation()->SetAllowClipboardAlways(true);
        // Six fields from column 1 of five columns: two columns added.
        PutOnClipboard(L"p1\tp2\tp3\tp4\tp5\tp6");
        g.Select(1, 2, 4, 2);
        g->PasteSelectionFromClipboard();
        ASSERT_EQ(g->TotalColCount(), 7) << StoredPicture(g.grid);
        c.Before(g);
        // Only the pasted columns are shown beside the fixed one.
        g->SetCol(g->GetColCount() - 1);
        g->SetLeftCol(g->GetColCount() - 1);
        g.history->Undo();
        EXPECT_EQ(Origins(g.grid), c.LeftAfterUndo) << StoredPicture(g.grid);
        ExpectPlacesInside(g.grid, "undone");
        PaintWhole(g.grid);
        g.history->Redo();
        EXPECT_EQ(g->TotalColCount(), static_cast<int>(c.LeftAfterUndo.size()) + 2) << StoredPicture(g.grid);
        EXPECT_NE(StoredPicture(g.grid).find(L"p6"), String::npos) << StoredPicture(g.grid);
        ExpectPlacesInside(g.grid, "redone");
        PaintWhole(g.grid);
        g.history->Undo();
        EXPECT_EQ(Origins(g.grid), c.LeftAfterUndo) << StoredPicture(g.grid);
        ExpectPlacesInside(g.grid, "undone again");
        g->UnHideColumnsAll();
        ExpectPlacesInside(g.grid, "all shown");
    }
}

// Every column removed and columns brought back, a thousand times: the
// grid keeps nothing per round.
TEST(ColumnStructure, RemovingEveryColumnAndBringingColumnsBackKeepsNoStoreBetweenRounds)
{
    TFilledGrid<> g(5, 20);
    const auto round = [&] {
        g->HideColumns(1, 3);
        g->RemoveCols(0, g->TotalColCount());
        g->RemoveCols(0, 1);
        g->InsertCols(0, 4);
        g->HideColumns(0, 2);
        g->SetColCount(1);
        g->RemoveCols(0, g->TotalColCount());
        g->SetColCount(5);
    };
    for (int i = 0; i < 20; ++i)
        round();
    ASSERT_EQ(g->GetColCount(), 5);
    ASSERT_EQ(g->NumHiddenColumns(), 0);
    const SIZE_T before = testing_support::MemoryInUse();
    for (int i = 0; i < 1000; ++i)
        round();
    const SIZE_T after = testing_support::MemoryInUse();
    std::printf("every column removed and brought back, 1,000 rounds: %zu bytes before, %zu after\n",
                static_cast<size_t>(before), static_cast<size_t>(after));
    EXPECT_LT(after, before + 64 * 1024) << "held " << before << " bytes before, " << after << " after";
    EXPECT_EQ(g->GetColCount(), 5);
    EXPECT_EQ(g->TotalColCount(), 5);
}

// A key sent straight to the grid.
void PlainKeyHere(TAdvStringGrid* g, WORD Key)
{
    g->Perform(WM_KEYDOWN, Key, 0);
    g->Perform(WM_KEYUP, Key, 0);
}

// Two fixed columns, some hidden, every column removed: each road that
// brings columns back leaves the fixed count within the columns shown,
// the places on them, and the grid painting.
TEST(ColumnStructure, TwoFixedColumnsSurviveEveryColumnRemovedAndBroughtBack)
{
    const struct {
        const char* Name;
        std::function<void(TAdvStringGrid*)> Run;
        int Cols;  // shown after
    } roads[] = {
        {"columns inserted before the one kept", [](TAdvStringGrid* g) { g->InsertCols(0, 3); }, 4},
        {"ColCount raised", [](TAdvStringGrid* g) { g->SetColCount(4); }, 4},
        {"ColCount raised, one hidden", [](TAdvStringGrid* g) {
             g->SetColCount(4);
             g->HideColumn(1);
         }, 3},
        {"ColCount raised, hidden ones shown", [](TAdvStringGrid* g) {
             g->SetColCount(4);
             g->HideColumns(0, 2);
             g->UnHideColumnsAll();
         }, 4},
        {"the one left removed again", [](TAdvStringGrid* g) { g->RemoveCols(0, g->TotalColCount()); }, 1},
        {"the one left hidden", [](TAdvStringGrid* g) { g->HideColumn(0); }, 1},
    };
    for (const bool always : {false, true})
        for (const bool hiddenFirst : {false, true})
            for (const auto& road : roads) {
                SCOPED_TRACE(road.Name);
                SCOPED_TRACE(always ? "FixedColAlways" : "");
                SCOPED_TRACE(hiddenFirst ? "two hidden before" : "none hidden before");
                TShownGrid<> g(6, 5);
                g->SetOptions(g->GetOptions() + goRangeSelect);
                g->SetFixedCols(2);
                g->SetFixedColAlways(always);
                g->SetCol(4);
                if (hiddenFirst)
                    g->HideColumns(2, 3);
                try {
                    g->RemoveCols(0, g->TotalColCount());
                    ExpectPlacesInside(g.grid, "every column removed");
                    road.Run(g.grid);
                } catch (const Exception& e) {
                    ADD_FAILURE() << "raised " << std::string(e.Message().begin(), e.Message().end());
                }
                EXPECT_EQ(g->GetColCount(), road.Cols);
                ExpectPlacesInside(g.grid, "after");
                EXPECT_LE(g->GetFixedCols(), std::max(g->GetColCount() - 1, always ? 1 : 0));
                for (WORD key : {VK_RIGHT, VK_LEFT, VK_HOME, VK_END})
                    EXPECT_NO_THROW(PlainKeyHere(g.grid, key));
                ExpectPlacesInside(g.grid, "after the keys");
                EXPECT_NO_THROW(PaintWhole(g.grid));
            }
}

// With FixedColAlways the grid reads one fixed column even where it has
// only one column left: the keys, a paint and the places must still stay
// on that column.
TEST(ColumnStructure, TheOnlyColumnReadAsFixedTakesEveryKey)
{
    const struct {
        const char* Name;
        std::function<void(TAdvStringGrid*)> Run;
    } cases[] = {
        {"the normal columns hidden", [](TAdvStringGrid* g) { g->HideColumns(1, 4); }},
        {"ColCount set to one", [](TAdvStringGrid* g) { g->SetColCount(1); }},
        {"the normal columns removed", [](TAdvStringGrid* g) { g->RemoveCols(1, 4); }},
    };
    for (const auto& c : cases)
        for (WORD key : {VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_TAB, VK_UP, VK_DOWN, VK_NEXT, VK_PRIOR})
            for (bool shift : {false, true}) {
                SCOPED_TRACE(c.Name);
                SCOPED_TRACE(key);
                SCOPED_TRACE(shift ? "with shift" : "alone");
                TShownGrid<> g(5, 6);
                g->SetFixedCols(1);
                g->SetFixedColAlways(true);
                g->SetCol(3);
                c.Run(g.grid);
                ASSERT_EQ(g->GetColCount(), 1);
                EXPECT_EQ(g->GetFixedCols(), 1);
                ExpectPlacesInside(g.grid, "one column left");
                // Sent straight to the grid, so that what a key raises reaches the test.
                if (shift) {
                    SetForegroundWindow(g.form->Handle());
                    g->SetFocus();
                    HoldShift(true);
                }
                try {
                    g->Perform(WM_KEYDOWN, key, 0);
                    g->Perform(WM_KEYUP, key, 0);
                } catch (const Exception& e) {
                    ADD_FAILURE() << "the key raised " << std::string(e.Message().begin(), e.Message().end());
                }
                if (shift)
                    HoldShift(false);
                ExpectPlacesInside(g.grid, "after the key");
                PaintWhole(g.grid);
            }
}

// Ctrl down for this thread as the key handlers read it, for as long as it lives.
class THeldCtrl {
public:
    THeldCtrl()
    {
        GetKeyboardState(saved_);
        BYTE now[256];
        std::copy(std::begin(saved_), std::end(saved_), now);
        now[VK_CONTROL] = now[VK_LCONTROL] = 0x80;
        SetKeyboardState(now);
    }
    ~THeldCtrl() { SetKeyboardState(saved_); }

private:
    BYTE saved_[256]{};
};

// A key sent straight to the grid with Ctrl down, so that what it raises reaches the test.
void CtrlKey(TAdvStringGrid* g, WORD Key)
{
    g->SetFocus();
    const THeldCtrl ctrl;
    g->Perform(WM_KEYDOWN, Key, 0);
    g->Perform(WM_KEYUP, Key, 0);
}

void PlainKey(TAdvStringGrid* g, WORD Key)
{
    g->SetFocus();
    g->Perform(WM_KEYDOWN, Key, 0);
    g->Perform(WM_KEYUP, Key, 0);
}

// A left click on a cell, sent straight to the grid.
void ClickCellDirect(TAdvStringGrid* g, int ACol, int ARow)
{
    const TRect r = g->CellRect(ACol, ARow);
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    g->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
    g->Perform(WM_LBUTTONUP, 0, at);
}

void Wheel(TAdvStringGrid* g, int Delta)
{
    POINT p{g->GetClientWidth() / 2, g->GetClientHeight() / 2};
    ::ClientToScreen(g->GetHandle(), &p);
    g->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(Delta)), MAKELPARAM(p.x, p.y));
}

// Every place that starts a selection or the current cell at the first
// normal column, on a grid whose one column FixedColAlways reads as fixed:
// the current cell and the selection stay on that column, nothing raises,
// and the grid paints.
TEST(ColumnStructure, TheOnlyColumnReadAsFixedIsWhereSelectionsStart)
{
    const struct {
        const char* Name;
        std::function<void(TAdvStringGrid*)> Run;
    } roads[] = {
        {"the normal columns hidden", [](TAdvStringGrid* g) { g->HideColumns(1, 4); }},
        {"ColCount set to one", [](TAdvStringGrid* g) { g->SetColCount(1); }},
        {"the normal columns removed", [](TAdvStringGrid* g) { g->RemoveCols(1, 4); }},
    };
    const struct {
        const char* Name;
        std::function<void(TAdvStringGrid*)> Run;
        int Row;  // the current row after, -1 where any row is right
    } operations[] = {
        {"selected cells cleared", [](TAdvStringGrid* g) { g->ClearSelectedCells(); }, 1},
        {"rows selected", [](TAdvStringGrid* g) { g->SelectRows(2, 2); }, 3},
        {"Ctrl+Down moving two selected rows",
         [](TAdvStringGrid* g) {
             g->GetNavigation()->SetCursorMoveRows(true);
             g->SetSelection({0, 2, 0, 3});
             CtrlKey(g, VK_DOWN);
         },
         -1},
        {"Ctrl+Up moving two selected rows",
         [](TAdvStringGrid* g) {
             g->GetNavigation()->SetCursorMoveRows(true);
             g->SetSelection({0, 3, 0, 4});
             CtrlKey(g, VK_UP);
         },
         -1},
        {"Ctrl+Down moving one row",
         [](TAdvStringGrid* g) {
             g->GetNavigation()->SetCursorMoveRows(true);
             g->FocusCell(0, 2);
             CtrlKey(g, VK_DOWN);
         },
         3},
        {"Home to the first cell",
         [](TAdvStringGrid* g) {
             g->GetNavigation()->SetHomeEndKey(heFirstLastCell);
             g->FocusCell(0, 4);
             PlainKey(g, VK_HOME);
         },
         1},
        {"Right past the last column, snaking",
         [](TAdvStringGrid* g) {
             g->GetNavigation()->SetCursorAdvance(caSnake);
             g->FocusCell(0, 2);
             PlainKey(g, VK_RIGHT);
         },
         -1},
        {"the mouse wheel down and up",
         [](TAdvStringGrid* g) {
             g->FocusCell(0, 2);
             Wheel(g, -WHEEL_DELTA);
             Wheel(g, WHEEL_DELTA);
         },
         -1},
        {"a click on the row header selecting the row",
         [](TAdvStringGrid* g) {
             g->GetMouseActions()->SetRowSelect(true);
             ClickCellDirect(g, 0, 3);
         },
         -1},
        {"a click on the corner selecting all",
         [](TAdvStringGrid* g) {
             g->GetMouseActions()->SetAllSelect(true);
             ClickCellDirect(g, 0, 0);
         },
         -1},
        {"Ctrl+A", [](TAdvStringGrid* g) { CtrlKey(g, 'A'); }, -1},
        {"sorted by its only column",
         [](TAdvStringGrid* g) {
             g->FocusCell(0, 3);
             g->Sort(0, sdDescending);
             g->Sort(0, sdAscending);
         },
         -1},
        {"column states saved and loaded",
         [](TAdvStringGrid* g) {
             const String states = g->ColumnStatesToString();
             g->FocusCell(0, 3);
             g->StringToColumnStates(states);
         },
         -1},
        {"column positions saved, set and loaded",
         [](TAdvStringGrid* g) {
             g->FocusCell(0, 2);
             g->SaveColPositions();
             g->SetColumnOrder();
             g->LoadColPositions();
         },
         -1},
        {"the horizontal thumb dragged, the view following",
         [](TAdvStringGrid* g) {
             g->SetScrollSynch(true);
             g->Perform(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0);
             g->Perform(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 5), 0);
             g->Perform(WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
         },
         -1},
        {"the selection hidden, then a row added",
         [](TAdvStringGrid* g) {
             g->HideSelection();
             g->SetRowCount(g->GetRowCount() + 1);
         },
         1},
        {"the selection hidden, then a filter on and off",
         [](TAdvStringGrid* g) {
             g->HideSelection();
             TFilterData* data = g->GetFilter()->Add();
             data->SetColumn(0);
             data->SetCondition(L"!" + CellName(0, 3));
             g->SetFilterActive(true);
             g->SetFilterActive(false);
         },
         -1},
        {"a filter on and off",
         [](TAdvStringGrid* g) {
             g->FocusCell(0, 4);
             TFilterData* data = g->GetFilter()->Add();
             data->SetColumn(0);
             data->SetCondition(L"!" + CellName(0, 4));
             g->SetFilterActive(true);
             g->SetFilterActive(false);
         },
         -1},
        {"a node, then a row removed",
         [](TAdvStringGrid* g) {
             g->AddNode(2, 3);
             g->FocusCell(0, 2);
             g->RemoveRows(4, 1);
         },
         -1},
        {"a node, then a row range removed",
         [](TAdvStringGrid* g) {
             g->AddNode(2, 3);
             g->FocusCell(0, 2);
             g->RemoveRowRange(4, 1);
         },
         2},
        {"a node contracted and expanded",
         [](TAdvStringGrid* g) {
             g->AddNode(1, 3);
             g->FocusCell(0, 3);
             g->ContractAll();
             g->ExpandAll();
         },
         -1},
        {"the selection hidden, then hidden rows restored",
         [](TAdvStringGrid* g) {
             g->AddNode(1, 3);
             g->ContractAll();
             g->HideSelection();
             g->RestoreAllHiddenRows();
         },
         -1},
        {"text pasted with whole rows selected",
         [](TAdvStringGrid* g) {
             g->SetOptions(g->GetOptions() + goRowSelect);
             g->GetNavigation()->SetAllowClipboardAlways(true);
             Clipboard()->SetAsText(L"pasted\tbeside");
             g->FocusCell(0, 2);
             g->PasteSelectionFromClipboard();
         },
         -1},
        {"the grid saved and loaded again",
         [](TAdvStringGrid* g) {
             const String file = L"one-fixed-column.grid";
             g->FocusCell(0, 3);
             g->SaveToFile(file);
             g->HideSelection();
             g->LoadFromFile(file);
             DeleteFileW(file.c_str());
         },
         -1},
    };
    for (const auto& road : roads)
        for (const auto& op : operations) {
            SCOPED_TRACE(road.Name);
            SCOPED_TRACE(op.Name);
            TShownGrid<> g(5, 6);
            g->SetOptions(g->GetOptions() + goRangeSelect);
            g->SetFixedCols(1);
            g->SetFixedColAlways(true);
            g->SetCol(3);
            road.Run(g.grid);
            ASSERT_EQ(g->GetColCount(), 1);
            ASSERT_EQ(g->GetFixedCols(), 1);
            SetForegroundWindow(g.form->Handle());
            try {
                op.Run(g.grid);
            } catch (const Exception& e) {
                ADD_FAILURE() << "raised " << std::string(e.Message().begin(), e.Message().end());
            }
            ExpectPlacesInside(g.grid, "after the operation");
            if (op.Row >= 0)
                EXPECT_EQ(g->GetRow(), op.Row);
            EXPECT_NO_THROW(PaintWhole(g.grid));
        }
}

// ---------------------------------------------------------------------------
// The random model

constexpr int ModelRows = 4;

enum TColumnKind { kInsert, kRemove, kHide, kUnHide, kUnHideAll, kSetCount, kMove, kKeys, kSelect, kStart, kColumnKinds };
constexpr int ColumnWeights[kColumnKinds] = {3, 4, 5, 3, 1, 3, 2, 2, 2, 2};

struct TColumnStep {
    int kind = 0;
    uint32_t p[3] = {};
};

std::vector<TColumnStep> DrawColumnSteps(unsigned Seed, int Count)
{
    std::mt19937 random(Seed);
    int total = 0;
    for (int w : ColumnWeights)
        total += w;
    std::vector<TColumnStep> steps(static_cast<size_t>(Count));
    for (TColumnStep& s : steps) {
        int pick = static_cast<int>(random() % static_cast<uint32_t>(total));
        for (s.kind = 0; pick >= ColumnWeights[s.kind]; ++s.kind)
            pick -= ColumnWeights[s.kind];
        for (uint32_t& v : s.p)
            v = random();
    }
    return steps;
}

// A column of the plain model: the name its cells carry (empty for a
// column that never held any), whether it is hidden, and its width (shown
// or remembered).
struct TModelColumn {
    String name;
    bool hidden = false;
    int width = 0;
};

String ModelCell(const String& Name, int Row)
{
    return Name.empty() ? String() : Name + L":" + IntToStr(Row);
}

// One run of a sequence on a fresh shown grid and the plain list beside it.
class TColumnModelRun {
public:
    // Fixed: 0 or 1 fixed columns, 2 for one kept by FixedColAlways.
    explicit TColumnModelRun(int Fixed) : g_(6, ModelRows)
    {
        g_->SetOptions(g_->GetOptions() + goRangeSelect);
        always_ = Fixed == 2;
        fixed_ = always_ ? 1 : Fixed;
        g_->SetFixedCols(fixed_);
        g_->SetFixedColAlways(always_);
        defaultWidth_ = g_->GetDefaultColWidth();
        for (int c = 0; c < 6; ++c) {
            TModelColumn col{L"k" + IntToStr(++named_), false, 30 + 5 * c};
            Write(c, col.name);
            g_->SetColWidths(c, col.width);
            columns_.push_back(col);
        }
        storage_.assign(columns_.size(), String());
    }

    // The first fault, empty when none.
    std::string Run(const std::vector<TColumnStep>& Steps)
    {
        for (size_t i = 0; i < Steps.size(); ++i) {
            step_ = static_cast<int>(i);
            try {
                Apply(Steps[i]);
            } catch (const Exception& e) {
                return "step " + std::to_string(i) + " raised " + Narrow(e.Message());
            }
            if (std::string fault = Compare(); !fault.empty())
                return "after step " + std::to_string(i) + ": " + fault;
        }
        try {
            g_->UnHideColumnsAll();
            for (TModelColumn& c : columns_)
                c.hidden = false;
            PaintWhole(g_.grid);
        } catch (const Exception& e) {
            return "showing every column at the end raised " + Narrow(e.Message());
        }
        if (std::string fault = Compare(); !fault.empty())
            return "with every column shown at the end: " + fault;
        return {};
    }

    const std::vector<std::string>& Trace() const { return trace_; }

private:
    static std::string Narrow(const String& s) { return std::string(s.begin(), s.end()); }

    static int In(uint32_t v, int lo, int hi) { return hi < lo ? lo : lo + static_cast<int>(v % uint32_t(hi - lo + 1)); }

    void Note(const std::string& What)
    {
        trace_.push_back(std::to_string(step_) + ": " + What);
        // Told as it runs where asked, for a step that takes the process down.
        if (std::getenv("TAVELIN_COLUMN_MODEL_TELL")) {
            std::string flags;
            for (int c = 0; c < g_->TotalColCount(); ++c)
                flags += g_->IsHiddenColumn(c) ? 'h' : 'S';
            std::fprintf(stderr, "  %s   [%s] fixed %d col %d\n", trace_.back().c_str(), flags.c_str(),
                         g_->GetFixedCols(), g_->GetCol());
            std::fflush(stderr);
        }
    }

    void Write(int Real, const String& Name)
    {
        for (int r = 0; r < ModelRows; ++r)
            g_->SetCells(Real, r, ModelCell(Name, r));
    }

    int Shown() const
    {
        return static_cast<int>(std::count_if(columns_.begin(), columns_.end(), [](const TModelColumn& c) { return !c.hidden; }));
    }

    // The model's real column of display column D.
    int RealOf(int D) const
    {
        for (int r = 0, d = 0; r < static_cast<int>(columns_.size()); ++r)
            if (!columns_[static_cast<size_t>(r)].hidden && d++ == D)
                return r;
        return -1;
    }

    // The class library gives up fixed columns that the count no longer leaves room for.
    void FitFixed() { fixed_ = std::min(fixed_, Shown() - 1); }

    void Apply(const TColumnStep& s)
    {
        const int total = static_cast<int>(columns_.size());
        switch (s.kind) {
        case kInsert: {
            const int at = In(s.p[0], 0, total);
            const int count = In(s.p[1], 1, 2);
            Note("insert " + std::to_string(count) + " at " + std::to_string(at));
            g_->InsertCols(at, count);
            // The storage past the end: the inserted columns push it out over the first stale ones.
            storage_.erase(storage_.begin(), storage_.begin() + std::min<size_t>(storage_.size(), size_t(count)));
            std::vector<TModelColumn> added;
            for (int k = 0; k < count; ++k) {
                added.push_back({L"k" + IntToStr(++named_), false, defaultWidth_});
                Write(at + k, added.back().name);
            }
            columns_.insert(columns_.begin() + at, added.begin(), added.end());
            return;
        }
        case kRemove: {
            if (total == 0)
                return;
            const int at = In(s.p[0], 0, total - 1);
            const int count = std::min(In(s.p[1], 1, 3), total - at);
            Note("remove " + std::to_string(count) + " at " + std::to_string(at));
            const int firstWidth = g_->GetColWidths(0);
            g_->RemoveCols(at, count);
            if (count >= total) {
                // The class library keeps one column: emptied, as wide as the first shown one was.
                storage_.insert(storage_.begin(), static_cast<size_t>(total - 1), String());
                columns_.assign(1, TModelColumn{String(), false, firstWidth});
                FitFixed();
                return;
            }
            columns_.erase(columns_.begin() + at, columns_.begin() + at + count);
            // The columns at the end were emptied as the others closed up.
            storage_.insert(storage_.begin(), static_cast<size_t>(count), String());
            if (Shown() == 0) {
                // Only hidden columns left: the first of them is shown again.
                columns_.front().hidden = false;
            }
            FitFixed();
            return;
        }
        case kHide: {
            const int at = In(s.p[0], 0, total - 1);
            Note("hide " + std::to_string(at));
            g_->HideColumn(at);
            if (!columns_[static_cast<size_t>(at)].hidden && Shown() >= 2) {
                columns_[static_cast<size_t>(at)].hidden = true;
                FitFixed();
            }
            return;
        }
        case kUnHide: {
            const int at = In(s.p[0], 0, total - 1);
            Note("unhide " + std::to_string(at));
            g_->UnHideColumn(at);
            columns_[static_cast<size_t>(at)].hidden = false;
            return;
        }
        case kUnHideAll:
            Note("unhide all");
            g_->UnHideColumnsAll();
            for (TModelColumn& c : columns_)
                c.hidden = false;
            return;
        case kSetCount: {
            const int shown = Shown();
            const int count = In(s.p[0], 1, shown + 2);
            Note("ColCount " + std::to_string(count));
            g_->SetColCount(count);
            if (count < shown) {
                // The longest start of the columns with that many shown.
                int keep = 0;
                for (int seen = 0; keep < total; ++keep) {
                    if (!columns_[static_cast<size_t>(keep)].hidden && seen++ == count)
                        break;
                }
                std::vector<String> cut;
                for (int c = keep; c < total; ++c)
                    cut.push_back(columns_[static_cast<size_t>(c)].name);
                storage_.insert(storage_.begin(), cut.begin(), cut.end());
                columns_.resize(static_cast<size_t>(keep));
                FitFixed();
            } else {
                // The storage past the end comes back shown, emptied where it never held cells.
                for (int k = shown; k < count; ++k) {
                    const String name = storage_.empty() ? String() : storage_.front();
                    if (!storage_.empty())
                        storage_.erase(storage_.begin());
                    columns_.push_back({name, false, defaultWidth_});
                }
            }
            return;
        }
        case kMove: {
            const int shown = Shown();
            const int from = In(s.p[0], 0, shown - 1);
            const int to = In(s.p[1], 0, shown - 1);
            Note("move display " + std::to_string(from) + " to " + std::to_string(to));
            g_->MoveColumn(from, to);
            if (from == to)
                return;
            const int realFrom = RealOf(from);
            const int realTo = RealOf(to);
            const TModelColumn moved = columns_[static_cast<size_t>(realFrom)];
            columns_.erase(columns_.begin() + realFrom);
            columns_.insert(columns_.begin() + realTo, moved);
            return;
        }
        case kKeys: {
            static const WORD keys[] = {VK_RIGHT, VK_LEFT, VK_END, VK_HOME, VK_TAB, VK_NEXT};
            const WORD key = keys[s.p[0] % 6];
            const bool shift = s.p[1] % 3 == 0;
            Note(std::string("key ") + std::to_string(key) + (shift ? " with shift" : ""));
            // Sent straight to the grid, so that what a key raises reaches the
            // run instead of the application's error box; Shift is held for real.
            g_->SetFocus();
            if (shift)
                HoldShift(true);
            try {
                g_->Perform(WM_KEYDOWN, key, 0);
                g_->Perform(WM_KEYUP, key, 0);
            } catch (...) {
                if (shift)
                    HoldShift(false);
                throw;
            }
            if (shift)
                HoldShift(false);
            return;
        }
        case kSelect: {
            const int cols = g_->GetColCount();
            const int left = In(s.p[0], 0, cols - 1);
            const int right = In(s.p[1], left, cols - 1);
            Note("select display columns " + std::to_string(left) + " to " + std::to_string(right) + ", paint");
            g_->SetSelection(TGridRect{left, 1, right, 2});
            g_->SetLeftCol(std::max(std::min(right, cols - 1), g_->GetFixedCols()));
            PaintWhole(g_.grid);
            return;
        }
        case kStart: {
            // The places that start a selection or the current cell at the first normal column.
            switch (s.p[0] % 4) {
            case 0:
                Note("clear the selected cells");
                g_->ClearSelectedCells();
                break;
            case 1:
                Note("select rows 1 and 2");
                g_->SelectRows(1, 2);
                break;
            case 2:
                Note("Home to the first cell");
                g_->GetNavigation()->SetHomeEndKey(heFirstLastCell);
                g_->SetFocus();
                g_->Perform(WM_KEYDOWN, VK_HOME, 0);
                g_->Perform(WM_KEYUP, VK_HOME, 0);
                g_->GetNavigation()->SetHomeEndKey(heFirstLastColumn);
                break;
            default:
                Note("hide the selection, set RowCount again");
                g_->HideSelection();
                g_->SetRowCount(g_->GetRowCount());
                break;
            }
            PaintWhole(g_.grid);
            return;
        }
        default:
            return;
        }
    }

    std::string Compare()
    {
        TAdvStringGrid* g = g_.grid;
        const int total = static_cast<int>(columns_.size());
        if (g->TotalColCount() != total)
            return "AllColCount " + std::to_string(g->TotalColCount()) + " instead of " + std::to_string(total);
        if (g->GetColCount() != Shown())
            return "ColCount " + std::to_string(g->GetColCount()) + " instead of " + std::to_string(Shown());
        if (g->NumHiddenColumns() != total - Shown())
            return "hidden " + std::to_string(g->NumHiddenColumns()) + " instead of " + std::to_string(total - Shown());
        // FixedColAlways reads one fixed column whatever the class library left.
        const int fixed = always_ ? 1 : fixed_;
        if (g->GetFixedCols() != fixed)
            return "FixedCols " + std::to_string(g->GetFixedCols()) + " instead of " + std::to_string(fixed);
        for (int c = 0; c < total; ++c) {
            const TModelColumn& m = columns_[static_cast<size_t>(c)];
            if (g->IsHiddenColumn(c) != m.hidden)
                return "real column " + std::to_string(c) + (m.hidden ? " shown" : " hidden");
            for (int r = 0; r < ModelRows; ++r)
                if (g->GetCells(c, r) != ModelCell(m.name, r))
                    return "cell (" + std::to_string(c) + ", " + std::to_string(r) + ") '" + Narrow(g->GetCells(c, r)) +
                           "' instead of '" + Narrow(ModelCell(m.name, r)) + "'";
        }
        for (int d = 0; d < Shown(); ++d) {
            const int real = RealOf(d);
            if (g->RealColIndex(d) != real)
                return "display " + std::to_string(d) + " maps to " + std::to_string(g->RealColIndex(d)) +
                       " instead of " + std::to_string(real);
            if (g->DisplColIndex(real) != d)
                return "real " + std::to_string(real) + " maps to display " + std::to_string(g->DisplColIndex(real));
            if (g->GetColWidths(d) != columns_[static_cast<size_t>(real)].width)
                return "display " + std::to_string(d) + " is " + std::to_string(g->GetColWidths(d)) + " wide instead of " +
                       std::to_string(columns_[static_cast<size_t>(real)].width);
        }
        const int cols = g->GetColCount();
        const TGridRect sel = g->GetSelection();
        if (g->GetCol() < 0 || g->GetCol() >= cols)
            return "Col " + std::to_string(g->GetCol()) + " outside " + std::to_string(cols) + " columns";
        if (sel.Left < 0 || sel.Left > sel.Right || sel.Right >= cols)
            return "selection " + std::to_string(sel.Left) + " .. " + std::to_string(sel.Right) + " outside " +
                   std::to_string(cols) + " columns";
        if (g->GetLeftCol() < 0 || g->GetLeftCol() >= cols)
            return "LeftCol " + std::to_string(g->GetLeftCol()) + " outside " + std::to_string(cols) + " columns";
        return {};
    }

    TShownGrid<> g_;
    std::vector<TModelColumn> columns_;
    std::vector<String> storage_;  // what the cell store keeps past the last column, nearest first
    std::vector<std::string> trace_;
    int fixed_ = 0;
    bool always_ = false;
    int named_ = 0;
    int defaultWidth_ = 0;
    int step_ = 0;
};

bool ColumnRunFails(const std::vector<TColumnStep>& Steps, int Fixed, std::string* Fault = nullptr,
                    std::vector<std::string>* Trace = nullptr)
{
    TColumnModelRun run(Fixed);
    const std::string fault = run.Run(Steps);
    if (Fault)
        *Fault = fault;
    if (Trace)
        *Trace = run.Trace();
    return !fault.empty();
}

// The shortest failing start first (by bisection), then chunks left out
// while it still fails, halving them down to single steps.
std::vector<TColumnStep> ShrinkColumnSteps(std::vector<TColumnStep> Steps, int Fixed)
{
    size_t low = 1, failing = Steps.size();
    while (low < failing) {
        const size_t mid = low + (failing - low) / 2;
        if (ColumnRunFails(std::vector<TColumnStep>(Steps.begin(), Steps.begin() + static_cast<std::ptrdiff_t>(mid)), Fixed))
            failing = mid;
        else
            low = mid + 1;
    }
    Steps.resize(failing);
    size_t parts = 2;
    while (Steps.size() >= 2) {
        const size_t chunk = (Steps.size() + parts - 1) / parts;
        bool shorter = false;
        for (size_t at = 0; at < Steps.size(); at += chunk) {
            std::vector<TColumnStep> without(Steps.begin(), Steps.begin() + static_cast<std::ptrdiff_t>(at));
            without.insert(without.end(), Steps.begin() + static_cast<std::ptrdiff_t>(std::min(at + chunk, Steps.size())),
                           Steps.end());
            if (ColumnRunFails(without, Fixed)) {
                Steps = std::move(without);
                parts = std::max<size_t>(parts - 1, 2);
                shorter = true;
                break;
            }
        }
        if (shorter)
            continue;
        if (chunk == 1)
            break;
        parts = std::min(Steps.size(), parts * 2);
    }
    return Steps;
}

// Runs the seeds; a failing seed is shrunk and reported, and the run goes
// on. Seeds start with one fixed column, none, or one kept by
// FixedColAlways, in turn.
int RunColumnSeeds(unsigned First, int Seeds, int Steps)
{
    int failed = 0;
    for (int i = 0; i < Seeds; ++i) {
        const unsigned seed = First + static_cast<unsigned>(i);
        const int fixed = static_cast<int>(seed % 3);
        const std::vector<TColumnStep> steps = DrawColumnSteps(seed, Steps);
        if (std::getenv("TAVELIN_COLUMN_MODEL_TELL")) {
            std::fprintf(stderr, "seed %u\n", seed);
            std::fflush(stderr);
        }
        std::string fault;
        if (!ColumnRunFails(steps, fixed, &fault))
            continue;
        ++failed;
        const std::vector<TColumnStep> shortest = ShrinkColumnSteps(steps, fixed);
        std::string shortFault;
        std::vector<std::string> trace;
        ColumnRunFails(shortest, fixed, &shortFault, &trace);
        std::string told;
        for (const std::string& line : trace)
            told += "\n  " + line;
        ADD_FAILURE() << "seed " << seed << ": " << fault << "\nshortest failing sequence (" << shortest.size()
                      << " steps): " << shortFault << told;
    }
    std::printf("column model: %d of %d seeds of %d steps failed\n", failed, Seeds, Steps);
    return failed;
}

} // namespace

// The short seeded run: seeds 1 to 20, 200 steps each.
TEST(ColumnStructureModel, ShortRun)
{
    RunColumnSeeds(1, 20, 200);
}

// The long run, asked for by TAVELIN_COLUMN_MODEL (see the top of this file).
TEST(ColumnStructureModel, LongRun)
{
    const auto run = AskedLongRun("TAVELIN_COLUMN_MODEL", 200, 400);
    if (!run)
        GTEST_SKIP() << "set TAVELIN_COLUMN_MODEL, e.g. 200x400";
    RunColumnSeeds(run->first, run->seeds, run->steps);
}
