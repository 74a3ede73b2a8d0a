// Each history item names its cells by the identities of their rows and
// columns, so that undo and redo put a text back into its own cell however
// rows and columns moved since: rows a step took out come back under their
// own columns, a row taken out by two steps keeps its texts, the rows a
// paste added leave with their own cells wherever a sort of one column put
// them, and a title row stays the title row while no normal row is shown.
#include "UndoRedoSupport.h"
#include "GridDragWalker.h"
#include "MemorySupport.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <random>
#include <string>

using namespace datagrid_test;

namespace {

using TStep = std::function<void(TMovesGrid&)>;

const wchar_t* const Start = L"00 01 02 03 04|10 11 12 13 14|20 21 22 23 24|30 31 32 33 34|40 41 42 43 44";
const wchar_t* const RowOneGone = L"00 01 02 03 04|20 21 22 23 24|30 31 32 33 34|40 41 42 43 44";

const TStep None = [](TMovesGrid&) {};

// Rows 1 and 3 taken out as a drag that moves them records them.
void TakeOutRowsOneAndThree(TMovesGrid& g)
{
    g.history->StartSequence();
    g.history->RegisterRowRemoved(1);
    g.history->RegisterRowRemoved(3);
    TOwned<TIntList> rows(New<TIntList>(0, 0));
    rows->Add(1);
    rows->Add(3);
    g->RemoveRowList(rows.get());
    g.history->StopSequence();
}

// A grid whose cuts take their rows out, each cut one undo step.
void CutsRemoveRows(TMovesGrid& g)
{
    g->SetOptions(g->GetOptions() + goRowSelect);
    g->GetNavigation()->SetAllowClipboardAlways(true);
    g->GetNavigation()->SetClipboardCutAction(caRemove);
}

void CutRow(TMovesGrid& g, int row)
{
    g.Select(1, row, 4, row);
    g->CutSelectionToClipboard();
}

// "p1" into (2, 4) and "p2" into a row the paste adds below it.
void PasteAddingARow(TMovesGrid& g)
{
    g->GetNavigation()->SetAllowClipboardAlways(true);
    PutOnClipboard(L"p1\r\np2");
    g.Select(2, 4, 2, 4);
    g->PasteSelectionFromClipboard();
    ASSERT_EQ(g->GetRowCount(), 6);
}

} // namespace

// Rows a step took out keep their texts by their columns: undone after the
// columns were swapped, moved, inserted or removed, each text comes back
// under its own column, and a removed column's text stays gone.
TEST(UndoRedoIdentity, RowsTakenOutComeBackUnderTheirOwnColumns)
{
    struct Case {
        const char* op;
        TStep run;
        const wchar_t* undone;
        const wchar_t* redone;
    };
    const Case cases[] = {
        {"SwapColumns(2, 3)", [](TMovesGrid& g) { g->SwapColumns(2, 3); },
         L"00 01 03 02 04|10 11 13 12 14|20 21 23 22 24|30 31 33 32 34|40 41 43 42 44",
         L"00 01 03 02 04|20 21 23 22 24|40 41 43 42 44"},
        {"MoveColumn(1, 4)", [](TMovesGrid& g) { g->MoveColumn(1, 4); },
         L"00 02 03 04 01|10 12 13 14 11|20 22 23 24 21|30 32 33 34 31|40 42 43 44 41",
         L"00 02 03 04 01|20 22 23 24 21|40 42 43 44 41"},
        {"InsertCols(2, 1)", [](TMovesGrid& g) { g->InsertCols(2, 1); },
         L"00 01 - 02 03 04|10 11 - 12 13 14|20 21 - 22 23 24|30 31 - 32 33 34|40 41 - 42 43 44",
         L"00 01 - 02 03 04|20 21 - 22 23 24|40 41 - 42 43 44"},
        {"RemoveCols(1, 1)", [](TMovesGrid& g) { g->RemoveCols(1, 1); },
         L"00 02 03 04|10 12 13 14|20 22 23 24|30 32 33 34|40 42 43 44",
         L"00 02 03 04|20 22 23 24|40 42 43 44"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.op);
        TMovesGrid g;
        TakeOutRowsOneAndThree(g);
        k.run(g);
        g.history->Undo();
        EXPECT_EQ(StoredPicture(g.grid), k.undone) << "undone";
        g.history->Redo();
        EXPECT_EQ(StoredPicture(g.grid), k.redone) << "redone";
        g.history->Undo();
        EXPECT_EQ(StoredPicture(g.grid), k.undone) << "undone again";
    }
}

// A row a paste added, taken out by undo and put back by redo after a
// column moved, comes back with each text in its own column, once.
TEST(UndoRedoIdentity, ARowAPasteAddedComesBackUnderItsOwnColumns)
{
    TMovesGrid g;
    PasteAddingARow(g);
    g.history->Undo();
    ASSERT_EQ(StoredPicture(g.grid), Start);
    g->MoveColumn(2, 4);
    g.history->Redo();
    EXPECT_EQ(StoredPicture(g.grid),
              L"00 01 03 04 02|10 11 13 14 12|20 21 23 24 22|30 31 33 34 32|40 41 43 44 p1|- - - - p2");
    g.history->Undo();
    EXPECT_EQ(StoredPicture(g.grid), L"00 01 03 04 02|10 11 13 14 12|20 21 23 24 22|30 31 33 34 32|40 41 43 44 42");
}

// The same row cut twice, each cut undone, and the first cut redone and
// undone again: the row comes back whole, its fixed cell's text too.
TEST(UndoRedoIdentity, ARowCutTwiceKeepsItsTexts)
{
    TMovesGrid g;
    CutsRemoveRows(g);
    CutRow(g, 1);
    ASSERT_EQ(StoredPicture(g.grid), RowOneGone);
    g.history->Undo();
    ASSERT_EQ(StoredPicture(g.grid), Start);
    CutRow(g, 1);
    ASSERT_EQ(StoredPicture(g.grid), RowOneGone);
    g.history->Undo();
    EXPECT_EQ(StoredPicture(g.grid), Start);
    g.history->Undo();
    EXPECT_EQ(StoredPicture(g.grid), Start);
    g.history->Redo();
    EXPECT_EQ(StoredPicture(g.grid), RowOneGone);
    g.history->Undo();
    EXPECT_EQ(StoredPicture(g.grid), Start) << "the fixed cell's text comes back with its row";
}

// A paste added a row, then a sort moved the cells of one column (or every
// column but column 0): undoing the paste takes out the added row's own
// cells, wherever they are, and each column closes up over them, so that
// no other row loses a text and column 0 stays in its order.
TEST(UndoRedoIdentity, UndoOfAPasteTakesTheAddedRowsOwnCellsAfterASortOfOneColumn)
{
    struct Case {
        const char* setting;
        std::function<void(TSortSettings*)> set;
        const wchar_t* sorted;
        const wchar_t* undone;
    };
    const Case cases[] = {
        {"SingleColumn", [](TSortSettings* s) { s->SetSingleColumn(true); },
         L"00 01 02 03 04|10 11 p1 13 14|20 21 p2 23 24|30 31 12 33 34|40 41 22 43 44|- - 32 - -",
         L"00 01 02 03 04|10 11 42 13 14|20 21 12 23 24|30 31 22 33 34|40 41 32 43 44"},
        {"NormalCellsOnly", [](TSortSettings* s) { s->SetNormalCellsOnly(true); },
         L"00 01 02 03 04|10 41 p1 43 44|20 - p2 - -|30 11 12 13 14|40 21 22 23 24|- 31 32 33 34",
         L"00 01 02 03 04|10 41 42 43 44|20 11 12 13 14|30 21 22 23 24|40 31 32 33 34"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.setting);
        TMovesGrid g;
        PasteAddingARow(g);
        k.set(g->GetSortSettings());
        g->Sort(2, sdAscending);
        ASSERT_EQ(StoredPicture(g.grid), k.sorted);
        g.history->Undo();
        EXPECT_EQ(StoredPicture(g.grid), k.undone) << "undone";
        g.history->Redo();
        EXPECT_EQ(g->GetRowCount(), 6);
        g.history->Undo();
        EXPECT_EQ(StoredPicture(g.grid), k.undone) << "undone again";
    }
}

// An indexed sort of one column moves the cells of its first index column
// and the history follows them; on a fresh grid, whose sort column is
// still -1, it sorts that column too.
TEST(UndoRedoIdentity, AnIndexedSortOfOneColumnMovesTheFirstIndexColumn)
{
    TMovesGrid g;
    g.Change(2, 1, L"zz");
    g->GetSortSettings()->SetSingleColumn(true);
    ASSERT_EQ(g->GetSortSettings()->GetColumn(), -1);
    g->GetSortIndexes()->AddIndex(2, false);
    g->QSortIndexed();
    EXPECT_EQ(StoredPicture(g.grid), L"00 01 02 03 04|10 11 zz 13 14|20 21 42 23 24|30 31 32 33 34|40 41 22 43 44");
    g.history->Undo();
    EXPECT_EQ(StoredPicture(g.grid), L"00 01 02 03 04|10 11 12 13 14|20 21 42 23 24|30 31 32 33 34|40 41 22 43 44");
    g.history->Redo();
    EXPECT_EQ(StoredPicture(g.grid), L"00 01 02 03 04|10 11 zz 13 14|20 21 42 23 24|30 31 32 33 34|40 41 22 43 44");
}

// A cut of columns picked one by one is one undo step: undone, the
// columns' cells are back, and no older change is undone in its stead.
TEST(UndoRedoIdentity, ACutOfColumnsPickedOneByOneIsOneUndoStep)
{
    TMovesGrid g;
    g->GetNavigation()->SetAllowClipboardAlways(true);
    g->GetMouseActions()->SetDisjunctColSelect(true);
    g.Change(3, 3, L"zz");
    g->SetColSelect(2, true);
    g->SetColSelect(4, true);
    g->CutSelectionToClipboard();
    const wchar_t* const cut = L"00 01 - 03 -|10 11 - 13 -|20 21 - 23 -|30 31 - zz -|40 41 - 43 -";
    ASSERT_EQ(StoredPicture(g.grid), cut);
    EXPECT_TRUE(g.history->CanUndo());
    g.history->Undo();
    EXPECT_EQ(StoredPicture(g.grid), L"00 01 02 03 04|10 11 12 13 14|20 21 22 23 24|30 31 32 zz 34|40 41 42 43 44");
    g.history->Redo();
    EXPECT_EQ(StoredPicture(g.grid), cut);
}

namespace {

// A filter on column 1 that no normal row passes.
void FilterOutEveryRow(TMovesGrid& g)
{
    TFilterData* data = g->GetFilter()->Add();
    data->SetColumn(1);
    data->SetCondition(L"zz*");
    g->SetFilterActive(true);
}

// A road to a grid that shows no normal row, and the way the rows come
// back (before undo, which brings the rest).
struct TNoNormalRow {
    const char* name;
    TStep run;
    TStep back;
};

const TNoNormalRow NoNormalRowRoads[] = {
    {"a filter hides every normal row", FilterOutEveryRow, [](TMovesGrid& g) { g->SetFilterActive(false); }},
    {"every normal row hidden", [](TMovesGrid& g) { g->HideRows(1, 4); }, [](TMovesGrid& g) { g->UnHideRowsAll(); }},
    {"a cut takes out every normal row",
     [](TMovesGrid& g) {
         CutsRemoveRows(g);
         g.Select(1, 1, 4, 4);
         g->CutSelectionToClipboard();
     },
     None},
};

// What could write into the title row while it is the only row shown.
struct TTitleWrite {
    const char* name;
    TStep run;
};

const TTitleWrite TitleWrites[] = {
    {"PasteSelectionFromClipboard", [](TMovesGrid& g) { g->PasteSelectionFromClipboard(); }},
    {"PasteFromClipboard", [](TMovesGrid& g) { g->PasteFromClipboard(); }},
    {"Ctrl+V", [](TMovesGrid& g) { PressChord({VK_CONTROL, 'V'}); }},
};

} // namespace

// While no normal row is shown the title row stays the title row: nothing
// pastes onto it, it reads as fixed, and once the rows are back undo gives
// back the grid as it was, the title row fixed.
TEST(UndoRedoIdentity, TheTitleRowStaysFixedWhileNoNormalRowIsShown)
{
    for (const TNoNormalRow& road : NoNormalRowRoads)
        for (const TTitleWrite& write : TitleWrites) {
            SCOPED_TRACE(std::string(road.name) + ", " + write.name);
            TMovesGrid g;
            g->GetNavigation()->SetAllowClipboardAlways(true);
            g->GetNavigation()->SetAllowClipboardShortCuts(true);
            g.Change(2, 2, L"zz");
            road.run(g);
            ASSERT_EQ(g->GetRowCount(), 1);
            EXPECT_EQ(g->GetFixedRows(), 1);
            PutOnClipboard(L"p1\tp2\r\nq1\tq2");
            write.run(g);
            EXPECT_EQ(StoredPicture(g.grid).substr(0, 14), L"00 01 02 03 04");
            road.back(g);
            while (g.history->CanUndo())
                g.history->Undo();
            EXPECT_EQ(StoredPicture(g.grid), Start);
            EXPECT_EQ(g->GetFixedRows(), 1);
        }
}

// A cut that takes out every normal row, undone, gives the title row back
// its place as the fixed row; one that took the title row too leaves the
// one empty row the grid keeps, which undo takes away again.
TEST(UndoRedoIdentity, UndoOfACutOfEveryRowGivesBackTheGridAsItWas)
{
    struct Case {
        const char* name;
        TStep cut;
        const wchar_t* left;
    };
    const Case cases[] = {
        {"every normal row selected and cut",
         [](TMovesGrid& g) {
             g.Select(1, 1, 4, 4);
             g->CutSelectionToClipboard();
         },
         L"00 01 02 03 04"},
        {"every row cut with the fixed cells",
         [](TMovesGrid& g) {
             g->SetSaveFixedCells(true);
             g->CutToClipboard();
         },
         L"- - - - -"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TMovesGrid g;
        CutsRemoveRows(g);
        k.cut(g);
        ASSERT_EQ(StoredPicture(g.grid), k.left);
        g.history->Undo();
        EXPECT_EQ(StoredPicture(g.grid), Start);
        EXPECT_EQ(g->GetFixedRows(), 1);
        g.history->Redo();
        EXPECT_EQ(StoredPicture(g.grid), k.left);
        g.history->Undo();
        EXPECT_EQ(StoredPicture(g.grid), Start);
        EXPECT_EQ(g->GetFixedRows(), 1);
    }
}

// Where the cells a sort of one column moved stand, and the rows a step
// took out, are kept for the history's items alone: with the history held
// to 64 items, a thousand more rounds of pastes and removals undone and
// redone across such sorts hold no more memory than before them.
TEST(UndoRedoIdentity, WhatTheHistoryKeepsGoesWithItsItems)
{
    TFilledGrid<> g(5, 40);
    g->SetFixedRows(1);
    g->SetFixedCols(1);
    g->GetNavigation()->SetAllowClipboardAlways(true);
    g->GetSortSettings()->SetSingleColumn(true);
    TOwned<TAdvGridUndoRedo> history(New<TAdvGridUndoRedo>(nullptr));
    history->SetMaxLevel(64);
    g->SetUndoRedo(history.get());
    const String text = L"p1\tp2\r\nq1\tq2\r\nt1\tt2";
    int round = 0;
    const auto aRound = [&] {
        int cols = 0, rows = 0;
        g->PasteTextAt(2, g->GetRowCount() - 2, text, cols, rows);
        g->Sort(2, round++ % 2 ? sdAscending : sdDescending);
        history->Undo();
        history->Redo();
        history->Undo();
        history->StartSequence();
        TOwned<TIntList> list(New<TIntList>(0, 0));
        for (int r = 10; r < 20; r += 3) {
            history->RegisterRowRemoved(r);
            list->Add(r);
        }
        g->RemoveRowList(list.get());
        history->StopSequence();
        g->Sort(2, sdAscending);
        history->Undo();
        history->Redo();
        history->Undo();
    };
    for (int i = 0; i < 20; ++i)
        aRound();
    ASSERT_EQ(g->GetRowCount(), 40) << "each round is undone whole";
    const SIZE_T before = testing_support::MemoryInUse();
    for (int i = 0; i < 1000; ++i)
        aRound();
    const SIZE_T after = testing_support::MemoryInUse();
    EXPECT_LT(after, before + 64 * 1024) << "held " << before << " bytes before, " << after << " after";
    EXPECT_EQ(g->GetRowCount(), 40);
    EXPECT_LE(history->GetItems()->Count(), 64);
    g->SetUndoRedo(nullptr);
}

// Rows picked one by one and cut after an undo that put cut rows back:
// the current row the undo left is a row of the grid, so picking rows
// raises nothing, and the cut is undone whole.
TEST(UndoRedoIdentity, RowsPickedAfterAnUndoOfACutAreCutAndPutBack)
{
    struct Case {
        const char* name;
        int top, bottom;  // the rows of the first cut
        std::vector<int> picked;
    };
    const Case cases[] = {
        {"the middle rows cut, then one picked", 2, 3, {1}},
        {"the last rows cut, then two picked", 3, 4, {2, 4}},
        {"one row cut, then the last picked", 1, 1, {4}},
        {"every normal row cut, then one picked", 1, 4, {3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TMovesGrid g;
        CutsRemoveRows(g);
        g.Select(1, k.top, 4, k.bottom);
        g->CutSelectionToClipboard();
        g.history->Undo();
        ASSERT_EQ(StoredPicture(g.grid), Start);
        ASSERT_LT(g->GetRow(), g->GetRowCount());
        g->GetMouseActions()->SetDisjunctRowSelect(true);
        ASSERT_NO_THROW(g->ClearRowSelect());
        for (int r : k.picked)
            ASSERT_NO_THROW(g->SetRowSelect(r, true));
        g->CutSelectionToClipboard();
        g->GetMouseActions()->SetDisjunctRowSelect(false);
        EXPECT_EQ(g->GetRowCount(), 5 - static_cast<int>(k.picked.size()));
        g.history->Undo();
        EXPECT_EQ(StoredPicture(g.grid), Start);
        EXPECT_EQ(g->GetFixedRows(), 1);
    }
}

// A cut of rows on the second of two grids, each with its own history,
// undone: the rows come back.
TEST(UndoRedoIdentity, ACutOnTheSecondOfTwoGridsIsUndone)
{
    TDragForm f;
    TAdvStringGrid* grids[2] = {};
    TOwned<TAdvGridUndoRedo> histories[2];
    for (int k = 0; k < 2; ++k) {
        TAdvStringGrid* g = f.AddGrid(10 + 390 * k, 5, 8);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 5; ++c)
                g->SetCells(c, r, String(1, static_cast<wchar_t>(L'a' + k)) + IntToStr(r) + L"." + IntToStr(c));
        g->SetOptions(g->GetOptions() + goRowSelect);
        TDragDropSettings* dd = g->GetDragDropSettings();
        dd->SetOleDropSource(true);
        dd->SetOleDropTarget(true);
        dd->SetOleEntireRows(true);
        dd->SetOleRemoveRows(true);
        dd->SetOleInsertRows(true);
        g->GetNavigation()->SetAllowClipboardAlways(true);
        g->GetNavigation()->SetClipboardCutAction(caRemove);
        histories[k].reset(New<TAdvGridUndoRedo>(nullptr));
        g->SetUndoRedo(histories[k].get());
        grids[k] = g;
    }
    f.Ready();
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        TAdvStringGrid* g = grids[k];
        const String before = StoredPicture(g);
        g->SetSelection({1, 2, 4, 4});
        g->CutSelectionToClipboard();
        EXPECT_EQ(g->GetRowCount(), 5);
        EXPECT_TRUE(histories[k]->CanUndo());
        histories[k]->Undo();
        EXPECT_EQ(g->GetRowCount(), 8);
        EXPECT_EQ(StoredPicture(g), before);
    }
    for (TAdvStringGrid* g : grids)
        g->SetUndoRedo(nullptr);
}

namespace {

// Each column's texts over every row but the title, hidden rows too,
// sorted: what undo and redo give back whatever order the rows are in.
std::vector<std::vector<String>> ColumnTexts(TAdvStringGrid* g)
{
    std::vector<std::vector<String>> columns(static_cast<size_t>(g->TotalColCount()));
    for (int r = 1; r < g->TotalRowCount(); ++r) {
        TStrings* hidden = g->GetHiddenRowStrings(r);
        for (int c = 0; c < g->TotalColCount(); ++c)
            columns[static_cast<size_t>(c)].push_back(
                hidden ? (c < hidden->Count() ? hidden->Get(c) : String()) : g->GetCells(c, g->DisplRowIndex(r)));
    }
    for (auto& texts : columns)
        std::sort(texts.begin(), texts.end());
    return columns;
}

void UndoAll(TMovesGrid& g)
{
    while (g.history->CanUndo())
        g.history->Undo();
}

void RedoAll(TMovesGrid& g)
{
    while (g.history->CanRedo())
        g.history->Redo();
}

// Undo all and redo all run twice more after a first round give exactly the
// grids that round gave.
void ExpectLaterRoundsAlike(TMovesGrid& g, const String& Undone, const String& Redone)
{
    for (int round = 2; round <= 3; ++round) {
        UndoAll(g);
        EXPECT_EQ(StoredPicture(g.grid), Undone) << "undone, round " << round;
        RedoAll(g);
        EXPECT_EQ(StoredPicture(g.grid), Redone) << "redone, round " << round;
    }
}

// A first round of undo all and redo all, then two more that must give
// exactly its grids.
void ExpectRoundsRepeat(TMovesGrid& g)
{
    UndoAll(g);
    const String undone = StoredPicture(g.grid);
    RedoAll(g);
    ExpectLaterRoundsAlike(g, undone, StoredPicture(g.grid));
}

void SortKeepingColumnZero(TMovesGrid& g)
{
    g->GetSortSettings()->SetNormalCellsOnly(true);
    g->Sort(3, sdDescending);
}

void PasteInsertingRows(TMovesGrid& g, int row)
{
    g->GetNavigation()->SetAllowClipboardAlways(true);
    g->GetNavigation()->SetClipboardPasteAction(paInsert);
    PutOnClipboard(L"p1\tp2\r\nq1\tq2\r\nt1\tt2");
    g.Select(1, row, 4, row);
    g->PasteSelectionFromClipboard();
    g->GetNavigation()->SetClipboardPasteAction(paReplace);
}

} // namespace

// A row cut and put back by undo, then cut again with others after a sort
// that keeps column 0 in place gave it other rows' cells: the first cut,
// redone, takes the row with its own cells and the second takes what the
// rows held then, the row already out too. Redone all the way, the grid
// holds the rows no cut took, with the texts they held; undone and redone
// all the way again, every column holds the same texts each time, and
// undone, the texts it started with.
TEST(UndoRedoIdentity, ARowCutTwiceAcrossASortOfColumnZeroKeepsEveryText)
{
    struct Case {
        const char* name;
        TStep before;
        int first;         // the row cut and put back
        int top, bottom;   // the rows cut after the sort
        const wchar_t* redone;
    };
    const Case cases[] = {
        {"every normal row cut after the sort", None, 2, 1, 4, L"00 01 02 03 04"},
        {"the row and two others cut after the sort", None, 2, 2, 4, L"00 01 02 03 04|10 41 42 43 44"},
        {"rows pasted before the row, undone", [](TMovesGrid& g) { PasteInsertingRows(g, 2); g.history->Undo(); }, 2,
         1, 3, L"00 01 02 03 04|- p1 p2 - -|- q1 q2 - -|- t1 t2 - -|40 11 12 13 14"},
        {"a row cut, rows pasted before the row, undone",
         [](TMovesGrid& g) {
             CutRow(g, 3);
             PasteInsertingRows(g, 1);
             g.history->Undo();
         },
         1, 1, 3, L"00 01 02 03 04|- p1 p2 - -|- q1 q2 - -|- t1 t2 - -"},
        {"rows pasted and kept", [](TMovesGrid& g) { PasteInsertingRows(g, 2); }, 5, 1, 5, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TMovesGrid g;
        CutsRemoveRows(g);
        const auto start = ColumnTexts(g.grid);
        k.before(g);
        CutRow(g, k.first);
        g.history->Undo();
        SortKeepingColumnZero(g);
        g.Select(1, k.top, 4, k.bottom);
        g->CutSelectionToClipboard();
        UndoAll(g);
        EXPECT_EQ(ColumnTexts(g.grid), start) << "undone";
        RedoAll(g);
        if (k.redone)
            EXPECT_EQ(StoredPicture(g.grid), k.redone) << "redone";
        const auto redone = ColumnTexts(g.grid);
        const String redonePicture = StoredPicture(g.grid);
        UndoAll(g);
        EXPECT_EQ(ColumnTexts(g.grid), start) << "undone again";
        RedoAll(g);
        EXPECT_EQ(ColumnTexts(g.grid), redone) << "redone again: " << StoredPicture(g.grid) << " after "
                                               << redonePicture;
    }
}

// A paste inserted rows, a sort of one column (or of every column but
// column 0) gave rows cells of others, and a cut took some of those rows:
// undone all the way, every cell stands in its own row again, and redone
// all the way the cut takes again the cells its rows held, so that every
// column holds the texts it held before the undo (sorts are not undone:
// the rows that stay may hold them in another order).
TEST(UndoRedoIdentity, RedoOfACutTakesTheCellsItsRowsHeldAfterASortOfOneColumn)
{
    struct Case {
        const char* name;
        std::function<void(TSortSettings*)> set;
        int col;  // sorted
        TSortDirection direction;
        int top, bottom;
    };
    const auto normalCellsOnly = [](TSortSettings* s) {
        s->SetNormalCellsOnly(true);
        s->SetIgnoreBlanks(true);
        s->SetBlankPos(blLast);
    };
    const auto singleColumn = [](TSortSettings* s) { s->SetSingleColumn(true); };
    const Case cases[] = {
        {"NormalCellsOnly, a pasted row and the row after cut", normalCellsOnly, 3, sdAscending, 3, 4},
        {"NormalCellsOnly, pasted rows cut", normalCellsOnly, 3, sdDescending, 4, 5},
        {"NormalCellsOnly, a pasted row and others cut", normalCellsOnly, 3, sdDescending, 1, 4},
        {"SingleColumn, pasted rows cut", singleColumn, 2, sdDescending, 3, 4},
        {"SingleColumn, rows around the pasted ones cut", singleColumn, 2, sdAscending, 2, 5},
    };
    for (const Case& k : cases)
        for (bool cutFirst : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (cutFirst ? ", the last row cut first" : ""));
            TMovesGrid g;
            CutsRemoveRows(g);
            k.set(g->GetSortSettings());
            const auto start = ColumnTexts(g.grid);
            if (cutFirst)
                CutRow(g, 4);
            g.Change(0, 3, L"zz");
            g.Change(2, 2, L"yy");
            g->GetNavigation()->SetClipboardPasteAction(paInsert);
            PutOnClipboard(L"p1\r\np2");
            g.Select(1, 3, 4, 3);
            g->PasteSelectionFromClipboard();
            g->GetNavigation()->SetClipboardPasteAction(paReplace);
            g->Sort(k.col, k.direction);
            g.Select(1, k.top, 4, k.bottom);
            g->CutSelectionToClipboard();
            const auto end = ColumnTexts(g.grid);
            const String endPicture = StoredPicture(g.grid);
            UndoAll(g);
            EXPECT_EQ(ColumnTexts(g.grid), start) << "undone: " << StoredPicture(g.grid);
            RedoAll(g);
            EXPECT_EQ(ColumnTexts(g.grid), end) << "redone: " << StoredPicture(g.grid) << " after " << endPicture;
        }
}

// A paste wider than the grid adds columns: undone, the grid has its
// columns and texts back, the added ones gone wherever they were moved
// or however the others were hidden; redone, the paste's columns and
// texts are back where they stood.
TEST(UndoRedoIdentity, UndoOfAPasteThatAddedColumnsTakesThemOut)
{
    struct Case {
        const char* name;
        TStep run;
        int cols;  // the columns the grid has after the paste, hidden ones too
        const wchar_t* pasted;
    };
    const auto pasteText = [](TMovesGrid& g, int col, int row, const wchar_t* text) {
        PutOnClipboard(text);
        g.Select(col, row, col, row);
        g->PasteSelectionFromClipboard();
    };
    const Case cases[] = {
        {"text", [&](TMovesGrid& g) { pasteText(g, 3, 2, L"x1\tx2\tx3\r\ny1\ty2\ty3"); }, 6,
         L"00 01 02 03 04 -|10 11 12 13 14 -|20 21 22 x1 x2 x3|30 31 32 y1 y2 y3|40 41 42 43 44 -"},
        {"text inserting rows",
         [&](TMovesGrid& g) {
             g->GetNavigation()->SetClipboardPasteAction(paInsert);
             pasteText(g, 3, 2, L"x1\tx2\tx3\tx4");
         },
         7, L"00 01 02 03 04 - -|10 11 12 13 14 - -|- - - x1 x2 x3 x4|20 21 22 23 24 - -|30 31 32 33 34 - -|"
            L"40 41 42 43 44 - -"},
        {"text growing the rows", [&](TMovesGrid& g) { pasteText(g, 4, 4, L"x1\tx2\r\ny1\ty2"); }, 6,
         L"00 01 02 03 04 -|10 11 12 13 14 -|20 21 22 23 24 -|30 31 32 33 34 -|40 41 42 43 x1 x2|- - - - y1 y2"},
        {"the grid's own cells",
         [&](TMovesGrid& g) {
             g->GetNavigation()->SetAllowFmtClipboard(true);
             g.Select(2, 1, 4, 2);
             g->CopySelectionToClipboard();
             g.Select(4, 3, 4, 3);
             g->PasteSelectionFromClipboard();
         },
         7, L"00 01 02 03 04 - -|10 11 12 13 14 - -|20 21 22 23 24 - -|30 31 32 33 12 13 14|40 41 42 43 22 23 24"},
        {"with a column hidden",
         [&](TMovesGrid& g) {
             g->HideColumn(1);
             pasteText(g, 3, 1, L"x1\tx2");
         },
         6, L"00 01 02 03 04 -|10 11 12 13 x1 x2|20 21 22 23 24 -|30 31 32 33 34 -|40 41 42 43 44 -"},
        {"the added column moved before the undo",
         [&](TMovesGrid& g) {
             pasteText(g, 4, 1, L"x1\tx2");
             g->MoveColumn(5, 2);
         },
         6, L"00 01 - 02 03 04|10 11 x2 12 13 x1|20 21 - 22 23 24|30 31 - 32 33 34|40 41 - 42 43 44"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TMovesGrid g;
        g->GetNavigation()->SetAllowClipboardAlways(true);
        k.run(g);
        ASSERT_EQ(g->TotalColCount(), k.cols);
        EXPECT_EQ(StoredPicture(g.grid), k.pasted);
        const int shown = g->GetColCount();
        g.history->Undo();
        EXPECT_EQ(StoredPicture(g.grid), Start) << "undone";
        EXPECT_EQ(g->TotalColCount(), 5);
        EXPECT_FALSE(g.history->CanUndo());
        g.history->Redo();
        EXPECT_EQ(StoredPicture(g.grid), k.pasted) << "redone";
        EXPECT_EQ(g->GetColCount(), shown);
        g.history->Undo();
        EXPECT_EQ(StoredPicture(g.grid), Start) << "undone again";
        EXPECT_EQ(g->TotalColCount(), 5);
    }
}

namespace {

// The grid of the random model of the history: five columns, a title row
// and seven normal rows of texts such as "b3.2", rows selected whole, cuts
// that take their rows out.
struct TModelGrid : TMovesGrid {
    // Cols x Rows, texts such as "b3.2" (Letter), the title row's "H2"
    // where Titled.
    explicit TModelGrid(int Cols = 5, int Rows = 8, const wchar_t* Letter = L"b", bool Titled = false)
    {
        grid->SetColCount(Cols);
        grid->SetRowCount(Rows);
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c)
                grid->SetCells(c, r, r == 0 && Titled ? L"H" + IntToStr(c) : Letter + IntToStr(r) + L"." + IntToStr(c));
        CutsRemoveRows(*this);
    }
    void CutRows(int top, int bottom)
    {
        Select(1, top, grid->GetColCount() - 1, bottom);
        grid->CutSelectionToClipboard();
    }
    void CutPicked(std::initializer_list<int> rows)
    {
        grid->GetMouseActions()->SetDisjunctRowSelect(true);
        grid->ClearRowSelect();
        for (int r : rows)
            grid->SetRowSelect(r, true);
        grid->CutSelectionToClipboard();
        grid->GetMouseActions()->SetDisjunctRowSelect(false);
    }
    void PasteInserting(int row, const wchar_t* text)
    {
        PutOnClipboard(text);
        grid->GetNavigation()->SetClipboardPasteAction(paInsert);
        Select(1, row, grid->GetColCount() - 1, row);
        grid->PasteSelectionFromClipboard();
        grid->GetNavigation()->SetClipboardPasteAction(paReplace);
    }
    void Paste(int row, const wchar_t* text)
    {
        PutOnClipboard(text);
        Select(1, row, grid->GetColCount() - 1, row);
        grid->PasteSelectionFromClipboard();
    }
    // The grid's own cells of rows top to bottom, pasted over row.
    void PasteCells(int top, int bottom, int row)
    {
        grid->GetNavigation()->SetAllowFmtClipboard(true);
        Select(1, top, grid->GetColCount() - 1, bottom);
        grid->CopySelectionToClipboard();
        Select(1, row, grid->GetColCount() - 1, row);
        grid->PasteSelectionFromClipboard();
        grid->GetNavigation()->SetAllowFmtClipboard(false);
    }
    // Rows whose texts in column col match condition, among those shown
    // (stacked) or all.
    void Filter(int col, const wchar_t* condition, bool stacked)
    {
        grid->GetFilter()->Clear();
        TFilterData* data = grid->GetFilter()->Add();
        data->SetColumn(col);
        data->SetCondition(condition);
        if (stacked)
            grid->ApplyFilter();
        else
            grid->SetFilterActive(true);
    }
    void SortSettings(bool singleColumn, TSortDirection direction, bool full, bool ignoreBlanks, TSortBlankPosition blankPos)
    {
        TSortSettings* s = grid->GetSortSettings();
        s->SetSingleColumn(singleColumn);
        s->SetNormalCellsOnly(false);
        s->SetDirection(direction);
        s->SetFull(full);
        s->SetIgnoreBlanks(ignoreBlanks);
        s->SetBlankPos(blankPos);
    }
    void SortIndexed(std::initializer_list<std::pair<int, bool>> indexes)
    {
        grid->GetSortIndexes()->Clear();
        for (const auto& [col, ascending] : indexes)
            grid->GetSortIndexes()->AddIndex(col, ascending);
        grid->QSortIndexed();
    }
};

} // namespace

// Steps recorded after an undo keep the undone ones, so that a redo all the
// way runs steps that never ran together: a cut undone, then another that
// took some of the same rows, or cells of those rows that a sort of one
// column had moved. Each undo gives back exactly what the redo before it
// moved: undone all the way the grid holds its start texts, and every redo
// all the way gives the same texts as the first.
TEST(UndoRedoIdentity, RedoAllTheWayOfStepsRecordedAfterAnUndoGivesTheSameTextsEachTime)
{
    struct Case {
        const char* name;
        std::function<void(TModelGrid&)> run;
    };
    const Case cases[] = {
        {"every row cut and put back, the last row cut, rows pasted, a sort of one column, rows hidden, the "
         "first row cut",
         [](TModelGrid& g) {
             g.CutRows(1, 7);
             g.history->Undo();
             g.CutRows(7, 7);
             g.PasteInserting(5, L"p1\tp2\tp3\tp4\tp5\r\np6\tp7\tp8\tp9\tp10\r\np11\tp12\tp13\tp14\tp15");
             g.SortSettings(true, sdAscending, true, false, blFirst);
             g.SortIndexed({{4, false}});
             g->HideRows(2, 4);
             g.CutRows(1, 1);
         }},
        {"a row pasted, rows picked and cut, put back, rows pasted, sorts of one column and of rows, two rows cut",
         [](TModelGrid& g) {
             g.PasteInserting(1, L"p1\tp2\tp3\tp4\tp5");
             g.CutPicked({5, 4, 3});
             g.history->Undo();
             g.PasteInserting(7, L"p6\r\np7\r\np8");
             g.SortSettings(true, sdAscending, true, true, blFirst);
             g->Sort(3, sdAscending);
             g.SortSettings(false, sdDescending, false, true, blLast);
             g.SortIndexed({{0, false}, {2, false}});
             g.CutRows(5, 6);
             g.SortSettings(false, sdDescending, true, true, blFirst);
             g.SortIndexed({{4, false}, {0, true}});
         }},
        {"a row moved, rows pasted (one paste adding a column), a sort of one column, rows cut and put back, an "
         "unsort of normal cells, three cuts",
         [](TModelGrid& g) {
             g->MoveRow(6, 1);
             g.Paste(6, L"p1\tp2\tp3\tp4\tp5\r\np6\tp7\tp8\tp9\tp10");
             g.Paste(7, L"p11\tp12\tp13\tp14\tp15\tp16\r\np17\tp18\tp19\tp20\tp21\tp22");
             g.SortSettings(true, sdAscending, false, false, blFirst);
             g->SortByColumn(4);
             g.CutRows(3, 4);
             g.history->Undo();
             g.SortSettings(true, sdDescending, true, true, blFirst);
             g->GetSortSettings()->SetNormalCellsOnly(true);
             g->QUnSort();
             g.CutRows(8, 8);
             g.CutRows(1, 1);
             g.CutRows(2, 3);
         }},
        {"filters stacked and one removed, a row cut and put back, an unsort, a sort of normal cells, rows cut and "
         "hidden, rows picked and cut",
         [](TModelGrid& g) {
             g.SortSettings(true, sdDescending, false, true, blFirst);
             g.SortIndexed({{3, false}});
             g.Filter(1, L"*2*", false);
             g.Filter(1, L"*7*", true);
             g->RemoveLastFilter();
             g.CutRows(1, 1);
             g.history->Undo();
             g.SortSettings(false, sdAscending, true, false, blFirst);
             g->QUnSort();
             g.SortSettings(false, sdDescending, true, false, blFirst);
             g->GetSortSettings()->SetNormalCellsOnly(true);
             g.SortIndexed({{4, true}, {4, true}});
             g.CutRows(7, 7);
             g->HideRows(2, 2);
             g.CutPicked({5, 1, 5});
         }},
        {"rows cut, an edit, rows picked and cut, rows and a column hidden, an undo, pastes of texts and of cells, "
         "sorts of rows and of one column, rows moved",
         [](TModelGrid& g) {
             g.CutRows(6, 7);
             g.Change(0, 3, L"e1");
             g.CutPicked({1});
             g.CutPicked({3, 2});
             g->HideRows(2, 2);
             g->HideColumn(2);
             g.history->Undo();
             g.PasteInserting(1, L"p2\r\np3");
             g.PasteCells(2, 2, 5);
             g.SortSettings(false, sdDescending, false, false, blFirst);
             g.SortIndexed({{2, true}});
             g.PasteInserting(2, L"p4\r\np5");
             g.SortSettings(true, sdDescending, false, true, blLast);
             g->Sort(0, sdDescending);
             g.PasteCells(6, 7, 7);
             g->MoveRows(2, 7, 2);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TModelGrid g;
        const auto start = ColumnTexts(g.grid);
        k.run(g);
        UndoAll(g);
        EXPECT_EQ(ColumnTexts(g.grid), start) << "undone: " << StoredPicture(g.grid);
        RedoAll(g);
        const auto redone = ColumnTexts(g.grid);
        const String redonePicture = StoredPicture(g.grid);
        UndoAll(g);
        EXPECT_EQ(ColumnTexts(g.grid), start) << "undone again: " << StoredPicture(g.grid);
        RedoAll(g);
        EXPECT_EQ(ColumnTexts(g.grid), redone) << "redone again: " << StoredPicture(g.grid) << " after "
                                               << redonePicture;
    }
}

// Rows cut, some picked one by one, around a sort of one column that moved
// cells into them, and those cuts undone and redone on either side of the
// sort: undone all the way, every column holds its start texts, and each
// further round of redo all and undo all gives exactly the grid, row by
// row, that the first round gave.
TEST(UndoRedoIdentity, CutsAroundASortOfOneColumnUndoneAndRedoneGiveTheSameGridEachRound)
{
    struct Case {
        const char* name;
        std::function<void(TModelGrid&)> run;
    };
    const auto oneColumn = [](TModelGrid& g, bool normalCellsOnly, bool ignoreBlanks) {
        TSortSettings* s = g->GetSortSettings();
        s->SetSingleColumn(true);
        s->SetNormalCellsOnly(normalCellsOnly);
        s->SetIgnoreBlanks(ignoreBlanks);
    };
    const Case cases[] = {
        {"rows hidden, picked rows cut, an undo, cuts, cells pasted, an edit, a sort of one column, undone and "
         "redone, rows shown, picked rows cut",
         [&](TModelGrid& g) {
             g->HideRows(7, 8);
             g->HideRows(13, 14);
             g.CutPicked({6, 7, 10});
             g->HideRows(3, 4);
             g.history->Undo();
             g.CutRows(3, 5);
             g.CutPicked({3, 4});
             g.PasteCells(2, 3, 3);
             g.Change(5, 1, L"e1");
             oneColumn(g, true, true);
             g->Sort(4, sdAscending);
             g.history->Redo();
             g.history->Undo();
             g.history->Undo();
             g.history->Redo();
             g->UnHideRows(5, 6);
             g.CutPicked({3, 4});
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TModelGrid g(6, 15, L"a", true);
        const auto start = ColumnTexts(g.grid);
        k.run(g);
        UndoAll(g);
        const String undone = StoredPicture(g.grid);
        EXPECT_EQ(ColumnTexts(g.grid), start) << "undone: " << undone;
        RedoAll(g);
        const String redone = StoredPicture(g.grid);
        for (int round = 2; round <= 3; ++round) {
            UndoAll(g);
            EXPECT_EQ(ColumnTexts(g.grid), start) << "undone, round " << round << ": " << StoredPicture(g.grid);
            EXPECT_EQ(StoredPicture(g.grid), undone) << "undone, round " << round;
            RedoAll(g);
            EXPECT_EQ(StoredPicture(g.grid), redone) << "redone, round " << round;
        }
    }
}

// A column a paste added, cut off by a lower ColCount and added again by
// another paste: undo all the way and redo all the way give the same grid
// each round, and the columns the start had hold their start texts.
TEST(UndoRedoIdentity, AColumnAPasteAddsAgainAfterALowerColCountUndoesTheSameEachRound)
{
    TModelGrid g;
    const auto start = ColumnTexts(g.grid);
    g.Paste(6, L"p1\tp2\tp3\tp4\tp5\r\np6\tp7\tp8\tp9\tp10");
    ASSERT_EQ(g->TotalColCount(), 6);
    g->SetColCount(5);
    g.Paste(5, L"q1\tq2\tq3\tq4\tq5");
    ASSERT_EQ(g->TotalColCount(), 6);
    ExpectRoundsRepeat(g);
    UndoAll(g);
    auto columns = ColumnTexts(g.grid);
    columns.resize(std::min(columns.size(), start.size()));
    EXPECT_EQ(columns, start) << StoredPicture(g.grid);
}

// A column a paste added, undone, is redone before the column that followed
// it; where a lower ColCount cut that column off since, it comes back at
// its own saved place, with the paste's texts.
TEST(UndoRedoIdentity, RedoOfAPastedColumnWhoseFollowerACountCutOffPutsItBackAtItsOwnPlace)
{
    TModelGrid g;
    g.Paste(6, L"p1\tp2\tp3\tp4\tp5");
    ASSERT_EQ(g->TotalColCount(), 6);
    g->MoveColumn(5, 3);
    ASSERT_EQ(g->GetCells(3, 6), L"p5");
    g.history->Undo();
    ASSERT_EQ(g->TotalColCount(), 5);
    g->SetColCount(2);
    g.history->Redo();
    ASSERT_EQ(g->TotalColCount(), 3) << StoredPicture(g.grid);
    EXPECT_EQ(g->GetCells(1, 6), L"p1");
    EXPECT_EQ(g->GetCells(2, 6), L"p5") << StoredPicture(g.grid);
}

// A column a paste added, left the grid's only column by a lower ColCount:
// the grid always keeps a column, so undo leaves it, rather than bring in
// one the count cut off, which redo would keep. Each round gives the same
// grid, and the columns cut off come back with their texts, in their order,
// when the count rises.
TEST(UndoRedoIdentity, UndoLeavesAPastedColumnALowerColCountLeftAlone)
{
    TModelGrid g;
    g.Paste(6, L"p1\tp2\tp3\tp4\tp5");
    ASSERT_EQ(g->TotalColCount(), 6);
    g->SwapColumns(5, 0);
    g->SetColCount(1);
    g.history->Undo();
    EXPECT_EQ(g->TotalColCount(), 1) << StoredPicture(g.grid);
    EXPECT_EQ(g->GetCells(0, 1), L"") << "the pasted column stays: " << StoredPicture(g.grid);
    ExpectRoundsRepeat(g);
    g->SetColCount(6);
    String row;
    for (int c = 0; c < 6; ++c)
        row += (c > 0 ? L" " : L"") + g->GetCells(c, 1);
    EXPECT_EQ(row, L" b1.1 b1.2 b1.3 b1.4 b1.0") << StoredPicture(g.grid);
}

// A row a cut took out and a column a paste added back after a lower
// ColCount, out of the grid at once: the row's text in that column is kept
// with whichever of the two went first, and goes with the other when one
// comes back, in either order. A sort of that column gave the text to a
// pasted row; redone all the way, the cut takes the row out before the
// paste comes back, so that the pasted row holds its own text and the
// row's text goes with the row.
TEST(UndoRedoIdentity, ARowAndAColumnOutAtOnceKeepTheirCellWhicheverComesBackFirst)
{
    struct Case {
        const char* name;
        std::function<void(TModelGrid&)> moves;
    };
    const Case cases[] = {
        // Redone, the row goes before the column comes back; undone, the
        // column goes before the row comes back.
        {"undone and redone all the way", [](TModelGrid&) {}},
        {"the column put back while the row stays out",
         [](TModelGrid& g) {
             RedoAll(g);
             g.history->Undo();
             g.history->Redo();
         }},
        {"the row put back twice while the column stays out",
         [](TModelGrid& g) {
             RedoAll(g);
             g.history->Undo();
             g.history->Undo();
             g.history->Redo();
             g.history->Undo();
         }},
        {"the row taken out and put back while the column stays out",
         [](TModelGrid& g) {
             UndoAll(g);
             g.history->Redo();
             g.history->Undo();
         }},
    };
    const String undone = L"b0.0 b0.1 b0.2 b0.3|b1.0 b1.1 b1.2 b1.3|b2.0 b2.1 b2.2 b2.3|b3.0 b3.1 b3.2 b3.3|"
                          L"b4.0 b4.1 b4.2 b4.3|b5.0 b5.1 b5.2 b5.3|b6.0 b6.1 b6.2 b6.3|b7.0 b7.1 b7.2 b7.3";
    const String redone = L"b0.0 b0.1 b0.2 b0.3 b0.4|- p1 p2 p3 p4|- p5 p6 p7 p8|b2.0 b2.1 b2.2 b2.3 b2.4|"
                          L"b3.0 b3.1 b3.2 b3.3 b3.4|b4.0 b4.1 b4.2 b4.3 b4.4|b5.0 b5.1 b5.2 b5.3 b5.4|"
                          L"b6.0 b6.1 b6.2 b6.3 b6.4|b7.0 b7.1 b7.2 b7.3 b7.4";
    // Row 1 cut and put back, the column a lower ColCount cut off added back
    // by a paste of two rows, and the second pasted row given row 1's text.
    const auto setUp = [](TModelGrid& g) {
        g->SetColCount(4);
        g.CutRows(1, 1);
        g.history->Undo();
        g.PasteInserting(1, L"p1\tp2\tp3\tp4\r\np5\tp6\tp7\tp8");
        ASSERT_EQ(g->TotalColCount(), 5) << StoredPicture(g.grid);
        g.SortSettings(true, sdAscending, false, false, blFirst);
        g->GetSortSettings()->SetColumn(4);
        g->SortLine(4, 2, 3);
        ASSERT_EQ(g->GetCells(4, 2), L"b1.4") << StoredPicture(g.grid);
        ASSERT_EQ(g->GetCells(4, 3), L"p8") << StoredPicture(g.grid);
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TModelGrid g;
        setUp(g);
        k.moves(g);
        for (int round = 1; round <= 3; ++round) {
            UndoAll(g);
            EXPECT_EQ(StoredPicture(g.grid), undone) << "undone, round " << round;
            RedoAll(g);
            EXPECT_EQ(StoredPicture(g.grid), redone) << "redone, round " << round;
        }
    }

    // The text goes from one keeping to the other and is held once: a
    // thousand rounds of every road hold no more memory.
    TModelGrid g;
    setUp(g);
    const auto aRound = [&] {
        for (const Case& k : cases)
            k.moves(g);
        UndoAll(g);
        RedoAll(g);
    };
    for (int i = 0; i < 20; ++i)
        aRound();
    const SIZE_T before = testing_support::MemoryInUse();
    for (int i = 0; i < 1000; ++i)
        aRound();
    const SIZE_T after = testing_support::MemoryInUse();
    std::printf("a row and a column out at once, 1,000 rounds: %zu bytes before, %zu after\n",
                static_cast<size_t>(before), static_cast<size_t>(after));
    EXPECT_LT(after, before + 64 * 1024) << "held " << before << " bytes before, " << after << " after";
    EXPECT_EQ(StoredPicture(g.grid), redone);
}

// A lower RowCount while the last rows are hidden: the hidden row keeps its
// place after the last shown row, a row of the table, and undo and redo of
// a paste that added rows give the same grid each round.
TEST(UndoRedoIdentity, ARowHiddenLastStaysInTheTableWhenALowerRowCountCutsTheShownRowsBeforeIt)
{
    TModelGrid g;
    g.PasteInserting(3, L"p1\r\np2");
    ASSERT_EQ(g->GetRowCount(), 10);
    g->HideRows(9, 9);
    g->SetRowCount(8);
    ASSERT_EQ(g->TotalRowCount(), 9);
    TStrings* hidden = g->GetHiddenRowStrings(8);
    ASSERT_NE(hidden, nullptr) << StoredPicture(g.grid);
    EXPECT_EQ(hidden->Get(0), L"b7.0");
    ExpectRoundsRepeat(g);
    UndoAll(g);
    EXPECT_EQ(StoredPicture(g.grid),
              L"b0.0 b0.1 b0.2 b0.3 b0.4|b1.0 b1.1 b1.2 b1.3 b1.4|b2.0 b2.1 b2.2 b2.3 b2.4|"
              L"b3.0 b3.1 b3.2 b3.3 b3.4|b4.0 b4.1 b4.2 b4.3 b4.4|b5.0 b5.1 b5.2 b5.3 b5.4|"
              L"b7.0 b7.1 b7.2 b7.3 b7.4");
}

// Columns two pastes added, hidden, swapped and moved among the others
// while other columns are hidden too: undone all the way, the grid has its
// five columns with their start texts again.
TEST(UndoRedoIdentity, ColumnsPastesAddedGoWhateverColumnsWereHiddenSwappedAndMoved)
{
    TModelGrid g;
    const auto start = ColumnTexts(g.grid);
    g.Paste(6, L"p1\tp2\tp3\tp4\tp5\r\np6\tp7\tp8\tp9\tp10");
    g.Paste(7, L"p11\tp12\tp13\tp14\tp15\tp16");
    g->HideColumn(2);
    g->SwapColumns(6, 0);
    g.Paste(7, L"p17\tp18\tp19\tp20\tp21\tp22\r\np23\tp24\tp25\tp26\tp27\tp28");
    g->HideColumn(7);
    g->HideColumn(1);
    g->HideColumn(3);
    g->MoveColumn(0, 1);
    g->SwapColumns(7, 3);
    g->HideColumn(6);
    UndoAll(g);
    EXPECT_EQ(g->TotalColCount(), 5) << StoredPicture(g.grid);
    EXPECT_EQ(g->TotalRowCount(), 8) << StoredPicture(g.grid);
    // Columns moved stay moved: the columns' texts are compared whatever their order.
    const auto unordered = [](std::vector<std::vector<String>> columns) {
        std::sort(columns.begin(), columns.end());
        return columns;
    };
    EXPECT_EQ(unordered(ColumnTexts(g.grid)), unordered(start)) << StoredPicture(g.grid);
}

namespace {

// How a drag picks the rows it moves within its grid.
enum class TPick { Block, OneByOne };

// One grid on a form whose whole rows a real drag moves within it, each
// drag one undo step: the rows put in where it drops and the rows taken
// out where it started.
struct TMoveGrid {
    TDragForm f;
    TAdvStringGrid* grid = f.AddGrid(10, 5, 8);
    TOwned<TAdvGridUndoRedo> history{New<TAdvGridUndoRedo>(nullptr)};
    TMoveGrid()
    {
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 5; ++c)
                grid->SetCells(c, r, L"b" + IntToStr(r) + L"." + IntToStr(c));
        grid->SetOptions(grid->GetOptions() + goRowSelect);
        TDragDropSettings* dd = grid->GetDragDropSettings();
        dd->SetOleDropSource(true);
        dd->SetOleDropTarget(true);
        dd->SetOleEntireRows(true);
        dd->SetOleRemoveRows(true);
        dd->SetOleInsertRows(true);
        // A drop writes into cells that are not being edited.
        grid->GetNavigation()->SetAllowClipboardAlways(true);
        grid->SetUndoRedo(history.get());
        f.Ready();
    }
    ~TMoveGrid() { grid->SetUndoRedo(nullptr); }
    TMoveGrid(const TMoveGrid&) = delete;
    TMoveGrid& operator=(const TMoveGrid&) = delete;
    // Drags rows (a block from the first to the last, or those picked)
    // from the first onto row to; the effect the drag ended with.
    int Move(TPick pick, std::vector<int> rows, int to)
    {
        if (pick == TPick::OneByOne) {
            grid->GetMouseActions()->SetDisjunctRowSelect(true);
            grid->ClearRowSelect();
            for (int r : rows)
                grid->SetRowSelect(r, true);
        } else {
            grid->SetSelection({1, rows.front(), grid->GetColCount() - 1, rows.back()});
        }
        TWatchedDrag drag(grid, {grid});
        drag.Run(CellCentre(grid, 1, rows.front()), {.path = {CellCentre(grid, 1, to)}});
        grid->GetMouseActions()->SetDisjunctRowSelect(false);
        return drag.stop;
    }
};

} // namespace

// A drag that moves rows within their grid puts rows in and takes rows out
// in one undo step. Undone, then redone after a sort of one column (or of
// every column but column 0) gave the rows it takes out cells of other
// rows, the redo gathers the rows' own cells into them, closing up the
// column over the rows in between, the rows it put in too. Undone again,
// the rows it put in leave with their own cells only once the gathered
// cells are back where they stood, so that the grid is exactly as before
// the redo, and every redo gives the grid the redo before it gave.
TEST(UndoRedoIdentity, AMoveWithinTheGridUndoneAndRedoneGivesTheSameGridEachTime)
{
    struct Move {
        const char* name;
        TPick pick;
        std::vector<int> rows;
        int to;
    };
    const Move moves[] = {
        {"row 2 moved down onto row 6", TPick::Block, {2}, 6},
        {"rows 2 and 3 moved down onto row 6", TPick::Block, {2, 3}, 6},
        {"row 6 moved up onto row 2", TPick::Block, {6}, 2},
        {"rows 2 and 4 picked and moved down onto row 6", TPick::OneByOne, {2, 4}, 6},
        {"rows 5 and 7 picked and moved up onto row 2", TPick::OneByOne, {5, 7}, 2},
    };
    struct Sort {
        const char* name;
        bool singleColumn;
        int col;
        TSortDirection direction;
    };
    const Sort sorts[] = {
        {"column 2 sorted alone, descending", true, 2, sdDescending},
        {"column 0 sorted alone, descending", true, 0, sdDescending},
        {"sorted by column 3 but column 0, descending", false, 3, sdDescending},
    };
    for (const Move& m : moves)
        for (const Sort& s : sorts) {
            SCOPED_TRACE(std::string(m.name) + ", " + s.name);
            TMoveGrid g;
            const auto start = ColumnTexts(g.grid);
            ASSERT_EQ(g.Move(m.pick, m.rows, m.to), DROPEFFECT_MOVE);
            ASSERT_EQ(g.grid->GetRowCount(), 8);
            g.history->Undo();
            ASSERT_EQ(ColumnTexts(g.grid), start) << StoredPicture(g.grid);
            TSortSettings* settings = g.grid->GetSortSettings();
            settings->SetSingleColumn(s.singleColumn);
            settings->SetNormalCellsOnly(!s.singleColumn);
            g.grid->Sort(s.col, s.direction);
            const String sorted = StoredPicture(g.grid);
            g.history->Redo();
            const String redone = StoredPicture(g.grid);
            EXPECT_NE(redone, sorted) << "the move redone";
            EXPECT_EQ(g.grid->GetRowCount(), 8) << redone;
            for (int round = 1; round <= 2; ++round) {
                g.history->Undo();
                EXPECT_EQ(StoredPicture(g.grid), sorted) << "undone, round " << round;
                g.history->Redo();
                EXPECT_EQ(StoredPicture(g.grid), redone) << "redone, round " << round;
            }
            g.history->Undo();
            EXPECT_EQ(ColumnTexts(g.grid), start) << "undone at last: " << StoredPicture(g.grid);
        }
}

// The move within the grid of the test above, its redo gathering cells
// after a sort of one column, undone and redone a thousand times: the
// history keeps one note of the gathering, not one per run.
TEST(UndoRedoIdentity, AMoveWithinTheGridUndoneAndRedoneAThousandTimesHoldsNoMoreMemory)
{
    TMoveGrid g;
    ASSERT_EQ(g.Move(TPick::Block, {2, 3}, 6), DROPEFFECT_MOVE);
    g.history->Undo();
    TSortSettings* settings = g.grid->GetSortSettings();
    settings->SetSingleColumn(true);
    g.grid->Sort(2, sdDescending);
    const String sorted = StoredPicture(g.grid);
    g.history->Redo();
    const String redone = StoredPicture(g.grid);
    for (int i = 0; i < 20; ++i) {
        g.history->Undo();
        g.history->Redo();
    }
    const SIZE_T before = testing_support::MemoryInUse();
    for (int i = 0; i < 1000; ++i) {
        g.history->Undo();
        g.history->Redo();
    }
    const SIZE_T after = testing_support::MemoryInUse();
    std::printf("history of a move within the grid, 1,000 undos and redos: %zu bytes before, %zu after\n",
                static_cast<size_t>(before), static_cast<size_t>(after));
    EXPECT_LT(after, before + 64 * 1024) << "held " << before << " bytes before, " << after << " after";
    EXPECT_EQ(StoredPicture(g.grid), redone);
    g.history->Undo();
    EXPECT_EQ(StoredPicture(g.grid), sorted);
}

namespace {

// Each column's texts over every row but the title, hidden rows too,
// sorted, by the column's title: what undo all the way gives back however
// the columns were moved.
std::map<String, std::vector<String>> TitledColumnTexts(TAdvStringGrid* g)
{
    std::map<String, std::vector<String>> columns;
    for (int c = 0; c < g->TotalColCount(); ++c) {
        std::vector<String> texts;
        String title;
        for (int r = 0; r < g->TotalRowCount(); ++r) {
            TStrings* hidden = g->GetHiddenRowStrings(r);
            const String text = hidden ? (c < hidden->Count() ? hidden->Get(c) : String())
                                       : g->GetCells(c, g->DisplRowIndex(r));
            if (r == 0)
                title = text;
            else
                texts.push_back(text);
        }
        std::sort(texts.begin(), texts.end());
        columns[title] = texts;
    }
    return columns;
}

// The texts one picture of columns lacks and has more than another.
std::string TextsDiffer(const std::map<String, std::vector<String>>& Got,
                        const std::map<String, std::vector<String>>& Want)
{
    std::string told;
    for (const auto& [title, want] : Want) {
        const auto got = Got.find(title);
        if (got == Got.end()) {
            told += " no column " + std::string(title.begin(), title.end()) + ";";
            continue;
        }
        std::vector<String> lacks, more;
        std::set_difference(want.begin(), want.end(), got->second.begin(), got->second.end(), std::back_inserter(lacks));
        std::set_difference(got->second.begin(), got->second.end(), want.begin(), want.end(), std::back_inserter(more));
        for (const String& t : lacks)
            told += " lacks " + std::string(t.begin(), t.end());
        for (const String& t : more)
            told += " has more " + (t.empty() ? std::string("(empty)") : std::string(t.begin(), t.end()));
    }
    return told;
}

// The two shapes of a linear history (nothing recorded while an undone
// step waits) drawn with numbers from a seed: sorts of one column between
// cuts of picked rows, undos and redos, column moves, hidden rows and an
// edit; and indexed sorts of normal cells only between cuts of picked rows
// and pastes that insert rows. Each step is told in Trace.
void RunLinearShape(TModelGrid& g, unsigned Seed, std::vector<std::string>& Trace)
{
    std::mt19937 random(Seed);
    const auto in = [&](int lo, int hi) { return hi < lo ? lo : lo + static_cast<int>(random() % static_cast<unsigned>(hi - lo + 1)); };
    const auto normalRow = [&] { return in(1, g->GetRowCount() - 1); };
    const auto oneColumnSort = [&](bool normalCellsOnly) {
        TSortSettings* s = g->GetSortSettings();
        s->SetSingleColumn(true);
        s->SetNormalCellsOnly(normalCellsOnly);
        const TSortDirection direction = random() % 2 ? sdDescending : sdAscending;
        s->SetDirection(direction);
        const int col = in(0, g->GetColCount() - 1);
        const int road = in(0, 2);
        Trace.push_back("SingleColumn" + std::string(normalCellsOnly ? " NormalCellsOnly" : "") +
                        (road == 0 ? " Sort(" : road == 1 ? " SortByColumn(" : " QSortIndexed(") + std::to_string(col) +
                        (direction == sdDescending ? ", descending)" : ", ascending)"));
        if (road == 0)
            g->Sort(col, direction);
        else if (road == 1)
            g->SortByColumn(col);
        else
            g.SortIndexed({{col, direction == sdAscending}});
    };
    const auto cutPicked = [&](int count) {
        std::vector<int> rows;
        std::string told;
        for (int i = 0; i < count; ++i) {
            rows.push_back(normalRow());
            told += " " + std::to_string(rows.back());
        }
        Trace.push_back("cut picked" + told);
        g->GetMouseActions()->SetDisjunctRowSelect(true);
        g->ClearRowSelect();
        for (int r : rows)
            g->SetRowSelect(r, true);
        g->CutSelectionToClipboard();
        g->GetMouseActions()->SetDisjunctRowSelect(false);
    };
    const auto undo = [&] {
        Trace.push_back("Undo");
        g.history->Undo();
    };
    if (Seed % 2 == 0) {
        for (int i = 0, n = in(1, 2); i < n; ++i)
            oneColumnSort(random() % 2 != 0);
        cutPicked(1);
        undo();
        oneColumnSort(random() % 2 != 0);
        oneColumnSort(random() % 2 != 0);
        for (int i = 0; i < 2; ++i) {
            const int a = in(0, g->GetColCount() - 1), b = in(0, g->GetColCount() - 1);
            Trace.push_back("MoveColumn(" + std::to_string(a) + ", " + std::to_string(b) + ")");
            g->MoveColumn(a, b);
        }
        Trace.push_back("Redo");
        g.history->Redo();
        const int a = in(1, g->TotalRowCount() - 1), b = std::min(g->TotalRowCount() - 1, a + in(0, 2));
        Trace.push_back("HideRows(" + std::to_string(a) + ", " + std::to_string(b) + ")");
        g->HideRows(a, b);
        cutPicked(in(1, 2));
        const int col = in(0, g->GetColCount() - 1), row = normalRow();
        Trace.push_back("edit (" + std::to_string(col) + ", " + std::to_string(row) + ")");
        g.Change(col, row, L"e1");
        for (int i = 0; i < 3; ++i)
            undo();
        oneColumnSort(random() % 2 != 0);
        return;
    }
    for (int i = 0, n = in(3, 6); i < n; ++i) {
        switch (in(0, 2)) {
        case 0: {
            TSortSettings* s = g->GetSortSettings();
            s->SetSingleColumn(random() % 2 != 0);
            s->SetNormalCellsOnly(true);
            const bool ascending = random() % 2 != 0;
            Trace.push_back(std::string(s->GetSingleColumn() ? "SingleColumn " : "") + "NormalCellsOnly QSortIndexed(0, " +
                            (ascending ? "ascending)" : "descending)"));
            g.SortIndexed({{0, ascending}});
            break;
        }
        case 1:
            cutPicked(in(1, 3));
            break;
        default: {
            const int row = normalRow();
            const int lines = in(1, 3);
            String text;
            for (int l = 0; l < lines; ++l)
                text += (l > 0 ? L"\r\np" : L"p") + IntToStr(static_cast<int>(Trace.size())) + L"x" + IntToStr(l);
            Trace.push_back("paste inserting " + std::to_string(lines) + " rows at " + std::to_string(row));
            g.PasteInserting(row, text.c_str());
            break;
        }
        }
        if (random() % 3 == 0)
            undo();
        else if (g.history->CanRedo()) {
            Trace.push_back("redo all (the history is kept linear)");
            RedoAll(g);
        }
    }
}

} // namespace

// The shapes of a linear history above, on many seeds: undone all the way,
// every titled column holds its start texts, and two further rounds of redo
// all and undo all give exactly the grid the first round gave. A short
// seeded run here; TAVELIN_UNDO_LINEAR="2000+1" runs 2,000 seeds from 1.
TEST(UndoRedoIdentity, LinearHistoryShapesUndoneAllTheWayGiveTheStart)
{
    int seeds = 40;
    unsigned first = 1;
    if (const char* asked = std::getenv("TAVELIN_UNDO_LINEAR"); asked && *asked) {
        std::sscanf(asked, "%d", &seeds);
        if (const char* plus = std::strchr(asked, '+'))
            first = static_cast<unsigned>(std::strtoul(plus + 1, nullptr, 10));
    }
    int failed = 0;
    for (unsigned seed = first; seed < first + static_cast<unsigned>(seeds); ++seed) {
        TModelGrid g(6, 15, seed % 2 == 0 ? L"a" : L"b", true);
        const auto start = TitledColumnTexts(g.grid);
        std::vector<std::string> trace;
        RunLinearShape(g, seed, trace);
        std::string told;
        for (const std::string& line : trace)
            told += "\n  " + line;
        UndoAll(g);
        const String undone = StoredPicture(g.grid);
        std::string fault = TextsDiffer(TitledColumnTexts(g.grid), start);
        RedoAll(g);
        const String redone = StoredPicture(g.grid);
        for (int round = 2; round <= 3 && fault.empty(); ++round) {
            UndoAll(g);
            if (StoredPicture(g.grid) != undone)
                fault = "undone, round " + std::to_string(round) + " differs";
            RedoAll(g);
            if (fault.empty() && StoredPicture(g.grid) != redone)
                fault = "redone, round " + std::to_string(round) + " differs";
        }
        if (!fault.empty()) {
            ++failed;
            ADD_FAILURE() << "seed " << seed << ":" << fault << told;
        }
    }
    std::printf("linear history shapes: %d of %d seeds failed\n", failed, seeds);
}

// Cells of shown rows that a lower ColCount cut off keep what they held past
// the columns, properties too; columns inserted since write the cells at
// the table's end over them, which frees those properties rather than
// losing them: a thousand rounds of each road hold no more memory.
TEST(UndoRedoIdentity, PropertiesCutOffByColCountGoWhenInsertedColumnsWriteOverThem)
{
    const struct {
        const char* name;
        std::function<void(TModelGrid&)> insert;
    } roads[] = {
        {"InsertCols", [](TModelGrid& g) { g->InsertCols(1, 1); }},
        {"AddColumn", [](TModelGrid& g) { g->AddColumn(); }},
        {"a column added as a paste adds it, redone", [](TModelGrid& g) { g.history->Redo(); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        TModelGrid g(6, 8, L"a", true);
        const bool redo = std::strcmp(road.name, "a column added as a paste adds it, redone") == 0;
        const auto round = [&] {
            if (redo) {
                // A column added as a growing paste adds it, taken out by
                // undo, goes back at the end. (The paste itself is left
                // out: the clipboard holds more with each one.)
                g.history->Reset();
                g->SetColCount(5);
                g->SetColCount(6);
                g.history->RegisterColumnAdded(5);
                ASSERT_EQ(g->GetColCount(), 6);
                g.history->Undo();
                ASSERT_EQ(g->GetColCount(), 5);
                g->SetColCount(6);
            }
            for (int r = 1; r < 8; ++r)
                g->GetCellProperties(5, r)->SetCellObject(r);
            g->SetColCount(5);
            road.insert(g);
            ASSERT_EQ(g->GetColCount(), 6);
        };
        for (int i = 0; i < 20; ++i)
            round();
        const SIZE_T before = testing_support::MemoryInUse();
        for (int i = 0; i < 1000; ++i)
            round();
        const SIZE_T after = testing_support::MemoryInUse();
        std::printf("%s over cut-off cells with properties, 1,000 rounds: %zu bytes before, %zu after\n", road.name,
                    static_cast<size_t>(before), static_cast<size_t>(after));
        EXPECT_LT(after, before + 64 * 1024) << "held " << before << " bytes before, " << after << " after";
    }
}

// A linear history (nothing recorded while an undone step waits) of sorts
// of one column between cuts of picked rows, with undos and redos, column
// moves, hidden rows and an edit; and indexed sorts of normal cells only on
// column 0 between cuts of picked rows and pastes that insert rows: undone
// all the way, every titled column holds its start texts, none lost and
// none twice, and two further rounds of redo all and undo all give exactly
// the grid the first round gave.
TEST(UndoRedoIdentity, LinearHistoriesOfOneColumnSortsBetweenPickedCutsLoseNoText)
{
    const auto oneColumn = [](TModelGrid& g, bool normalCellsOnly) {
        TSortSettings* s = g->GetSortSettings();
        s->SetSingleColumn(true);
        s->SetNormalCellsOnly(normalCellsOnly);
    };
    const struct {
        const char* name;
        const wchar_t* letter;
        std::function<void(TModelGrid&)> run;
    } cases[] = {
        {"sorts of one column, a picked row cut, undo, two sorts of one column, two columns moved, redo, rows "
         "hidden, a picked row cut, an edit, three undos, a sort of one column",
         L"a",
         [&](TModelGrid& g) {
             oneColumn(g, false);
             g->Sort(3, sdDescending);
             g->Sort(2, sdAscending);
             g.CutPicked({4});
             g.history->Undo();
             g->Sort(3, sdAscending);
             g->Sort(5, sdDescending);
             g->MoveColumn(3, 1);
             g->MoveColumn(5, 2);
             g.history->Redo();
             g->HideRows(5, 6);
             g.CutPicked({4});
             g.Change(2, 3, L"e1");
             for (int i = 0; i < 3; ++i)
                 g.history->Undo();
             g->Sort(1, sdDescending);
         }},
        {"indexed sorts of normal cells only on column 0 between cuts of picked rows and pastes that insert rows",
         L"b",
         [&](TModelGrid& g) {
             g.CutPicked({8, 3});
             oneColumn(g, true);
             g.SortIndexed({{0, false}});
             g.PasteInserting(5, L"p1\r\np2");
             g.CutPicked({11, 2});
             g->GetSortSettings()->SetSingleColumn(false);
             g.SortIndexed({{0, true}});
             g.PasteInserting(2, L"p3");
             g.CutPicked({6});
             g.history->Undo();
             g.SortIndexed({{0, false}});
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TModelGrid g(6, 15, k.letter, true);
        const auto start = TitledColumnTexts(g.grid);
        k.run(g);
        UndoAll(g);
        const String undone = StoredPicture(g.grid);
        EXPECT_EQ(TextsDiffer(TitledColumnTexts(g.grid), start), "") << "undone: " << undone;
        RedoAll(g);
        const String redone = StoredPicture(g.grid);
        ExpectLaterRoundsAlike(g, undone, redone);
    }
}

// A column cut off by a lower ColCount that a growing paste shows again is
// recorded as added by that paste too, so that two steps add one column:
// only the step whose undo took the column out puts it back, at the place
// it took it from, so that undo all and redo all give the same columns in
// the same order each round. ColCount is set by code, outside the history.
TEST(UndoRedoIdentity, AColumnTwoPastesAddedComesBackOnlyWithTheStepThatTookItOut)
{
    TModelGrid g(5, 8, L"a");
    g->SetColCount(3);
    g->HideColumn(2);
    g.Paste(7, L"p1\tp2\r\np3\tp4\r\np5\tp6");
    g.PasteInserting(4, L"p7\tp8\tp9");
    g.history->Undo();
    g->SetColCount(2);
    g.PasteInserting(7, L"p10\tp11\r\np12\tp13");
    ExpectRoundsRepeat(g);
    // The older step that added the column goes (MaxLevel drops the oldest
    // items) while the newer one has it out: the newer one's redo still
    // brings it back with the texts it held.
    UndoAll(g);
    g.history->SetMaxLevel(g.history->GetItems()->Count());
    for (int i = 0; i < 3; ++i)
        g.Change(1, 1, L"e" + IntToStr(i));
    UndoAll(g);
    RedoAll(g);
    const String last = StoredPicture(g.grid);
    for (const wchar_t* text : {L"p10", L"p11", L"p12", L"p13"})
        EXPECT_NE(last.find(text), String::npos) << "redone after the older step went: " << last;
}

// Several rows hidden among the rows a lower RowCount cuts off, down to the
// fixed row alone: each stays in the table after the last shown row, in
// its order, and shown again brings its texts back.
TEST(UndoRedoIdentity, RowsHiddenAmongTheRowsALowerRowCountCutsOffStayInTheirOrder)
{
    for (const int count : {5, 2, 1}) {
        SCOPED_TRACE(count);
        TModelGrid g;
        ASSERT_EQ(g->GetRowCount(), 8);
        g->HideRows(6, 6);
        g->HideRows(3, 3);
        g->SetRowCount(count);
        ASSERT_EQ(g->TotalRowCount(), count + 2) << StoredPicture(g.grid);
        g->UnHideRowsAll();
        ASSERT_EQ(g->GetRowCount(), count + 2) << StoredPicture(g.grid);
        String rows;
        for (int r = 0; r < g->GetRowCount(); ++r)
            rows += g->GetCells(0, r) + L" ";
        const String expected = count == 5 ? L"b0.0 b1.0 b2.0 b3.0 b4.0 b5.0 b6.0 "
                                : count == 2 ? L"b0.0 b1.0 b3.0 b6.0 "
                                             : L"b0.0 b3.0 b6.0 ";
        EXPECT_EQ(rows, expected) << StoredPicture(g.grid);
    }
}

// A cut that takes the title row out with every shown row while a row is
// hidden leaves the one empty row the grid keeps; undone all the way and
// the hidden row shown again, the grid holds its rows as they were, that
// empty row gone.
TEST(UndoRedoIdentity, ACutOfTheTitleRowWhileARowIsHiddenLeavesNoEmptyRowOnceUndone)
{
    struct Case {
        const char* name;
        TStep cut;
    };
    const Case cases[] = {
        {"every row selected from row 0 by code",
         [](TMovesGrid& g) {
             g.Select(1, 0, g->GetColCount() - 1, g->GetRowCount() - 1);
             g->CutSelectionToClipboard();
         }},
        {"columns picked one by one",
         [](TMovesGrid& g) {
             g.Select(1, 0, g->GetColCount() - 1, g->GetRowCount() - 1);
             g->GetMouseActions()->SetDisjunctColSelect(true);
             g->SetColSelect(2, true);
             g->SetColSelect(3, true);
             g->CutSelectionToClipboard();
             g->GetMouseActions()->SetDisjunctColSelect(false);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TModelGrid g;
        const String start = StoredPicture(g.grid);
        g->HideRows(3, 3);
        k.cut(g);
        UndoAll(g);
        g->UnHideRowsAll();
        EXPECT_EQ(g->GetRowCount(), 8) << StoredPicture(g.grid);
        EXPECT_EQ(StoredPicture(g.grid), start);
    }
}

// A lower ColCount under a filter keeps the texts it cut off, hidden rows'
// too; a paste that grows the grid by a column shows them again. Undone
// and redone all the way, the added column holds them as the paste left it.
TEST(UndoRedoIdentity, AColumnAPasteAddsAfterALowerColCountUnderAFilterKeepsTheTextsTheCountCutOff)
{
    TModelGrid g;
    g.Filter(1, L"!*4*", false);
    ASSERT_EQ(g->GetRowCount(), 7);
    g->SetColCount(3);
    g.Paste(2, L"p1\tp2\tp3");
    ASSERT_EQ(g->TotalColCount(), 4) << StoredPicture(g.grid);
    const String pasted = StoredPicture(g.grid);
    EXPECT_EQ(g->GetCells(3, 2), L"p3");
    EXPECT_EQ(g->GetCells(3, 5), L"b6.3") << pasted;
    UndoAll(g);
    RedoAll(g);
    EXPECT_EQ(StoredPicture(g.grid), pasted);
    ExpectRoundsRepeat(g);
    g->SetFilterActive(false);
    EXPECT_EQ(g->GetCells(3, 4), L"b4.3") << StoredPicture(g.grid);
}

// Every road to the one empty row the grid keeps when every row went out,
// then the cut undone and some rows cut again: the next rounds of undo all
// and redo all put the rows back into the grid, not beside that empty row,
// even where an undo in between found nothing to put back.
TEST(UndoRedoIdentity, TheEmptyRowKeptWhenEveryRowWentOutIsNoneOfTheRowsPutBack)
{
    struct Road {
        const char* name;
        TStep before;
        TStep cutAll;
    };
    const TStep fromRowZero = [](TMovesGrid& g) {
        g.Select(1, 0, g->GetColCount() - 1, g->GetRowCount() - 1);
        g->CutSelectionToClipboard();
    };
    const Road roads[] = {
        {"FixedRows 0, every row cut", [](TMovesGrid& g) { g->SetFixedRows(0); }, fromRowZero},
        {"the title row cut with the others by code", None, fromRowZero},
        {"FixedRows 0 and a row hidden, every shown row cut",
         [](TMovesGrid& g) {
             g->SetFixedRows(0);
             g->HideRows(6, 6);
         },
         fromRowZero},
        {"a lower RowCount under a filter, every shown row cut",
         [](TMovesGrid& g) {
             g->SetFixedRows(0);
             static_cast<TModelGrid&>(g).Filter(1, L"!*4*", false);
             g->SetRowCount(5);
         },
         fromRowZero},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        TModelGrid g;
        road.before(g);
        const int rows = g->TotalRowCount();
        road.cutAll(g);
        ASSERT_EQ(g->GetRowCount(), 1) << StoredPicture(g.grid);
        g.history->Undo();
        ASSERT_EQ(g->TotalRowCount(), rows) << StoredPicture(g.grid);
        g.CutRows(2, 3);
        UndoAll(g);
        EXPECT_EQ(g->TotalRowCount(), rows) << StoredPicture(g.grid);
        ExpectRoundsRepeat(g);
        UndoAll(g);
        EXPECT_EQ(g->TotalRowCount(), rows) << StoredPicture(g.grid);
    }
}

// A column a paste added, left the grid's only column by a lower ColCount,
// stays when undone: it is the grid's column from then on. A redo of an
// earlier paste that puts another column beside it does not make a later
// undo take it out: each round gives the grid the first gave.
TEST(UndoRedoIdentity, APastedColumnUndoLeftAsTheOnlyColumnStaysOnceAnotherComesBeside)
{
    TModelGrid g;
    g.Paste(6, L"q1\tq2\tq3\tq4\tq5");
    ASSERT_EQ(g->TotalColCount(), 6);
    g.history->Undo();
    ASSERT_EQ(g->TotalColCount(), 5);
    g.Paste(6, L"p1\tp2\tp3\tp4\tp5");
    ASSERT_EQ(g->TotalColCount(), 6);
    g->SwapColumns(5, 0);
    g->SetColCount(1);
    UndoAll(g);
    EXPECT_EQ(g->TotalColCount(), 1) << StoredPicture(g.grid);
    RedoAll(g);
    EXPECT_EQ(g->TotalColCount(), 2) << StoredPicture(g.grid);
    ExpectRoundsRepeat(g);
}

// Sorts of one column between picked cuts, undone all the way and redone
// all the way a thousand times: the notes of the cells each run moved are
// made again each run, not added to, so the history holds no more memory
// and each round gives the grids the first gave. A lower MaxLevel, the
// history taken off the grid and put on another, or a Reset, while such
// notes are held, leave the rest of the history working.
TEST(UndoRedoIdentity, SortsOfOneColumnBetweenPickedCutsUndoneAndRedoneAThousandTimesHoldNoMoreMemory)
{
    TModelGrid g(6, 15, L"a", true);
    TSortSettings* s = g->GetSortSettings();
    s->SetSingleColumn(true);
    s->SetNormalCellsOnly(false);
    g->Sort(3, sdDescending);
    g->Sort(2, sdAscending);
    g.CutPicked({4, 9});
    g.history->Undo();
    g->Sort(3, sdAscending);
    g.history->Redo();
    g.CutPicked({2, 6});
    g->Sort(1, sdDescending);
    g.CutPicked({3});
    UndoAll(g);
    const String undone = StoredPicture(g.grid);
    RedoAll(g);
    const String redone = StoredPicture(g.grid);
    for (int i = 0; i < 20; ++i) {
        UndoAll(g);
        RedoAll(g);
    }
    const SIZE_T before = testing_support::MemoryInUse();
    for (int i = 0; i < 1000; ++i) {
        UndoAll(g);
        RedoAll(g);
    }
    const SIZE_T after = testing_support::MemoryInUse();
    std::printf("sorts of one column between picked cuts, 1,000 rounds: %zu bytes before, %zu after\n",
                static_cast<size_t>(before), static_cast<size_t>(after));
    EXPECT_LT(after, before + 64 * 1024) << "held " << before << " bytes before, " << after << " after";
    EXPECT_EQ(StoredPicture(g.grid), redone);
    UndoAll(g);
    EXPECT_EQ(StoredPicture(g.grid), undone);
    RedoAll(g);

    // The limit lowered while notes are held drops the oldest steps only.
    g.history->Undo();
    g.history->SetMaxLevel(2);
    ExpectRoundsRepeat(g);

    // Off the grid and onto another, and back.
    TModelGrid other(6, 15, L"z", true);
    const String otherStart = StoredPicture(other.grid);
    g.history->SetGrid(nullptr);
    g.history->Undo();
    g.history->Redo();
    g.history->SetGrid(other.grid);
    g.history->Undo();
    g.history->Redo();
    EXPECT_EQ(StoredPicture(other.grid), otherStart) << "another grid's rows were touched";
    g.history->SetGrid(g.grid);
    g.history->Reset();
    g.CutPicked({2});
    const String cut = StoredPicture(g.grid);
    g.history->Undo();
    g.history->Redo();
    EXPECT_EQ(StoredPicture(g.grid), cut);
}

// Every road to the empty row the grid keeps when no row is left, then
// rows added by code: a row added by code that no one typed in is a row of
// the grid, not the kept one, and comes back with its place.
TEST(UndoRedoIdentity, RowsAddedByCodeAfterEveryRowWentOutAreNotTakenForTheKeptEmptyRow)
{
    const TStep cutAll = [](TMovesGrid& g) {
        g.Select(1, 0, g->GetColCount() - 1, g->GetRowCount() - 1);
        g->CutSelectionToClipboard();
    };
    struct Road {
        const char* name;
        TStep toEmpty;
        int undoneBack;  // rows the undo of toEmpty puts back
    };
    const Road roads[] = {
        {"every row cut, FixedRows 0", cutAll, 8},
        {"RowCount 0 by code, FixedRows 0", [](TMovesGrid& g) { g->SetRowCount(0); }, 0},
        {"RemoveRows of every row by code", [](TMovesGrid& g) { g->RemoveRows(0, g->GetRowCount()); }, 0},
    };
    struct Adding {
        const char* name;
        TStep add;
    };
    const Adding addings[] = {
        {"AddRow", [](TMovesGrid& g) { g->AddRow(); }},
        {"InsertRows", [](TMovesGrid& g) { g->InsertRows(0, 1); }},
        {"RowCount raised", [](TMovesGrid& g) { g->SetRowCount(g->GetRowCount() + 1); }},
    };
    for (const Road& road : roads)
        for (const Adding& adding : addings) {
            SCOPED_TRACE(std::string(road.name) + ", then " + adding.name);
            TModelGrid g;
            g->SetFixedRows(0);
            road.toEmpty(g);
            adding.add(g);
            const int rows = g->GetRowCount();
            g->SetCells(1, rows - 1, L"typed");
            g.Change(2, rows - 1, L"t2");
            g.CutRows(0, 0);
            UndoAll(g);
            // The kept row, one row among the others since, stays.
            EXPECT_EQ(g->GetRowCount(), rows + road.undoneBack) << StoredPicture(g.grid);
            EXPECT_EQ(g->GetCells(1, rows - 1), L"typed") << StoredPicture(g.grid);
            ExpectRoundsRepeat(g);
            UndoAll(g);
            EXPECT_EQ(g->GetRowCount(), rows + road.undoneBack) << StoredPicture(g.grid);
        }
}

// A row code inserts before the kept empty row, left alone by a lower
// RowCount that cut the kept row off, is a row of the grid though no one
// typed in it: the rows an undo puts back come beside it.
TEST(UndoRedoIdentity, AnEmptyRowInsertedByCodeBeforeTheKeptRowStaysWhenRowsComeBack)
{
    TModelGrid g;
    g->SetFixedRows(0);
    const int rows = g->GetRowCount();
    g.CutRows(0, rows - 1);
    ASSERT_EQ(g->GetRowCount(), 1);
    g->InsertRows(0, 1);
    g->SetRowCount(1);
    g.history->Undo();
    EXPECT_EQ(g->GetRowCount(), rows + 1) << StoredPicture(g.grid);
    g.history->Redo();
    EXPECT_EQ(g->GetRowCount(), 1) << StoredPicture(g.grid);
}

// Every road that moves, removes, hides or fills the empty row kept when
// every row was cut, with FixedRows 0: once another row stands in its place,
// or it holds a text, the undo of the cut puts the rows back beside the one
// row there; left the only row and untouched, they take its place.
TEST(UndoRedoIdentity, EachRoadThatChangesTheKeptEmptyRowDecidesWhetherRowsComeBackBesideIt)
{
    struct Road {
        const char* name;
        TStep change;
        int undone;               // rows after undo all
        const wchar_t* kept;      // in column 1 of a row after undo all, or nullptr
        const wchar_t* redone;    // in (1, 0) after redo all, or nullptr
        int left = 0;             // rows after the change and after redo all, or 0
    };
    // Row 0's text taken away again by code, so that only its identity
    // tells it from the kept row.
    const TStep emptyRowZero = [](TMovesGrid& g) { g->SetCells(1, 0, L""); };
    const Road roads[] = {
        {"left alone", None, 8, nullptr, nullptr},
        {"InsertRows(0, 1), then RowCount 1 cuts the kept row off",
         [](TMovesGrid& g) {
             g->InsertRows(0, 1);
             g->SetRowCount(1);
         },
         9, nullptr, nullptr},
        {"AddRow, MoveRow(0, 1), then RowCount 1 cuts the kept row off",
         [](TMovesGrid& g) {
             g->AddRow();
             g->MoveRow(0, 1);
             g->SetRowCount(1);
         },
         9, nullptr, nullptr},
        {"AddRow with a text, a sort puts it first, RowCount 1 cuts the kept row off",
         [&](TMovesGrid& g) {
             g->AddRow();
             g->SetCells(1, 1, L"a");
             static_cast<TModelGrid&>(g).SortSettings(false, sdDescending, false, false, blLast);
             g->Sort(1, sdDescending);
             ASSERT_EQ(g->GetCells(1, 0), L"a");
             emptyRowZero(g);
             g->SetRowCount(1);
         },
         9, nullptr, nullptr},
        {"InsertRows(0, 1), then RemoveRows(1, 1) removes the kept row",
         [](TMovesGrid& g) {
             g->InsertRows(0, 1);
             g->RemoveRows(1, 1);
         },
         9, nullptr, nullptr},
        {"AddRow, then RowCount 1 cuts the added row off",
         [](TMovesGrid& g) {
             g->AddRow();
             g->SetRowCount(1);
         },
         8, nullptr, nullptr},
        {"RowCount 0 by code", [](TMovesGrid& g) { g->SetRowCount(0); }, 8, nullptr, nullptr},
        {"AddRow, the kept row hidden and shown again, then RowCount 1",
         [](TMovesGrid& g) {
             g->AddRow();
             g->HideRow(0);
             ASSERT_EQ(g->GetRowCount(), 1);
             g->UnHideRowsAll();
             g->SetRowCount(1);
         },
         9, nullptr, nullptr},
        {"a text set by code", [](TMovesGrid& g) { g->SetCells(1, 0, L"typed"); }, 9, L"typed", nullptr},
        {"a text set by code, then Clear", [](TMovesGrid& g) {
             g->SetCells(1, 0, L"typed");
             g->Clear();
         }, 8, nullptr, nullptr},
        {"a text typed as an edit records it", [](TMovesGrid& g) { g.Change(1, 0, L"typed"); }, 9, nullptr,
         L"typed"},
        {"a paste over it",
         [](TMovesGrid& g) { static_cast<TModelGrid&>(g).Paste(0, L"p1\tp2\r\np3\tp4"); }, 9, nullptr, L"p1"},
        // The rows it adds name the kept row as the row they stand before:
        // a row the history knows stays.
        {"a paste inserting before it",
         [](TMovesGrid& g) { static_cast<TModelGrid&>(g).PasteInserting(0, L"p1\tp2"); }, 9, nullptr, L"p1"},
        // Rows added beside it and gone again leave it alone but no longer
        // the row the grid kept (a removal that leaves it the only row); a
        // filter that hides it and is lifted ends the mark as a hide does;
        // rows a higher count showed and a lower one cut off leave it kept.
        {"RowCount 3, then RowCount 1",
         [](TMovesGrid& g) {
             g->SetRowCount(3);
             g->SetRowCount(1);
         },
         8, nullptr, nullptr, 1},
        {"InsertRows(1, 1), then RemoveRows(1, 1)",
         [](TMovesGrid& g) {
             g->InsertRows(1, 1);
             g->RemoveRows(1, 1);
         },
         9, nullptr, nullptr, 1},
        {"AddRow with a text, a sort puts it first, then RemoveRows(0, 1)",
         [](TMovesGrid& g) {
             g->AddRow();
             g->SetCells(1, 1, L"a");
             static_cast<TModelGrid&>(g).SortSettings(false, sdDescending, false, false, blLast);
             g->Sort(1, sdDescending);
             ASSERT_EQ(g->GetCells(1, 0), L"a");
             g->RemoveRows(0, 1);
         },
         9, nullptr, nullptr, 1},
        {"AddRow, a filter hides both rows, then lifted, then RowCount 1",
         [](TMovesGrid& g) {
             g->AddRow();
             FilterOutEveryRow(g);
             g->SetFilterActive(false);
             g->SetRowCount(1);
         },
         9, nullptr, nullptr, 1},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        TModelGrid g;
        g->SetFixedRows(0);
        const String start = StoredPicture(g.grid);
        g.CutRows(0, g->GetRowCount() - 1);
        ASSERT_EQ(g->GetRowCount(), 1);
        road.change(g);
        if (road.left)
            ASSERT_EQ(g->GetRowCount(), road.left) << StoredPicture(g.grid);
        UndoAll(g);
        EXPECT_EQ(g->GetRowCount(), road.undone) << StoredPicture(g.grid);
        if (road.undone == 8)
            EXPECT_EQ(StoredPicture(g.grid), start);
        if (road.kept) {
            const TStrings* column = g->GetCols(1);
            EXPECT_GE(column->IndexOf(road.kept), 0) << StoredPicture(g.grid);
        }
        RedoAll(g);
        if (road.redone)
            EXPECT_EQ(g->GetCells(1, 0), road.redone) << StoredPicture(g.grid);
        if (road.left)
            EXPECT_EQ(g->GetRowCount(), road.left) << StoredPicture(g.grid);
        ExpectRoundsRepeat(g);
        UndoAll(g);
        EXPECT_EQ(g->GetRowCount(), road.undone) << StoredPicture(g.grid);
    }
}

