// Undo and redo stay true through every operation that moves cells: a
// change made before the operation is undone into the cell that holds its
// text afterwards, wherever the operation took it (by code, mouse, keys or
// import), and into nothing once that text is gone. The table writes out,
// for each operation, every stored cell of the grid after the undo and
// after the redo.
#include "UndoRedoSupport.h"
#include "GridKeyInput.h"
#include "Clipbrd.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "MemorySupport.h"
#include <functional>
#include <gtest/gtest.h>

using namespace datagrid_test;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

using TStep = std::function<void(TMovesGrid&)>;

// A source grid's texts saved the way each load reads them back.
const wchar_t* const Loaded = L"a0 a1 a2|b0 b1 b2|c0 c1 c2";

// Gives the source texts unlike those of the grid under test: the letter counts rows from 'a' and
// the digit is the column, so row 1, column 2 holds "b2". With the fixed cells saved too, row 0
// and column 0 travel through the file, and all nine texts can be looked for after the load.
void FillSource(TAdvStringGrid* source)
{
    source->SetColCount(3);
    source->SetRowCount(3);
    source->SetSaveFixedCells(true);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            source->SetCells(c, r, String(1, static_cast<wchar_t>(L'a' + r)) + IntToStr(c));
}

// Saves the source grid with Save into a file and loads it back into the
// grid under test with Load.
void LoadThroughFile(TMovesGrid& g, const wchar_t* name, const std::function<void(TAdvStringGrid*, const String&)>& Save,
                     const std::function<void(TAdvStringGrid*, const String&)>& Load)
{
    // The source is a second grid that lives just for this call, so nothing done to fill or save
    // it can enter the history of the grid under test.
    TFilledGrid<> source(3, 3);
    FillSource(source.grid);
    // Declared before the file name and alive until the function returns, so the one path serves
    // both Save and Load.
    TempDir dir;
    const String file = dir.File(name);
    Save(source.grid, file);
    // Set as FillSource sets it on the source, so that both sides agree on whether row 0 and
    // column 0 are in the file.
    g->SetSaveFixedCells(true);
    Load(g.grid, file);
}

// One row of the table. The test runs setup, makes the change, runs the operation, then undoes
// once and redoes once, comparing the stored cells after each. Setup comes before the change so
// that merges, nodes and settings are already in force when the change is recorded.
struct TMoveCase {
    const char* op;
    TStep setup;          // before the change
    // x is the column and y the row, as in the grid's own cell calls: TPoint(2, 4) is the cell
    // that starts as r4c2, while TPoint(0, 2) is the header cell of row 2.
    TPoint change;        // the cell changed to "zz"
    TStep run;            // the operation
    // Written as StoredPicture gives it: rows parted by '|', cells by a space, "-" for an empty
    // cell, and a text such as r2c1 shortened to 21. A text of another form stands whole, as in
    // r1c2+r1c3.
    const wchar_t* undone;
    // The grid after one undo and one redo. It equals undone where the redo has nothing to write,
    // as when the changed row is removed.
    const wchar_t* redone;
};

// The setup of cases that need none. It must stand above the table: the table copies it while the
// globals are being initialised, which goes in order of definition, and std::function has to be
// constructed before it is copied.
TStep None = [](TMovesGrid&) {};

// Row 2, column 2 has neighbours on every side, normal cells among them, so a change written one
// row or column off shows up in the picture.
const TPoint At22(2, 2);

// Every stored cell of the grid as it started, and with the change.
const wchar_t* const Start = L"00 01 02 03 04|10 11 12 13 14|20 21 22 23 24|30 31 32 33 34|40 41 42 43 44";
// Start with r2c2 replaced by zz. It is the redone picture of operations that leave stored cells
// where they were, and the undone picture of the pastes and cuts, where the step taken back is the
// paste or cut and the earlier change stays.
const wchar_t* const Changed = L"00 01 02 03 04|10 11 12 13 14|20 21 zz 23 24|30 31 32 33 34|40 41 42 43 44";

// The same grid with row 1 taken out, and with the change.
const wchar_t* const RowOneGone = L"00 01 02 03 04|20 21 22 23 24|30 31 32 33 34|40 41 42 43 44";
// The changed row was row 2 and is now row 1, so the undo has to write one row higher than where
// the change was made.
const wchar_t* const RowOneGoneChanged = L"00 01 02 03 04|20 21 zz 23 24|30 31 32 33 34|40 41 42 43 44";
// The same grid with the rows sorted down by column 1, and with the change.
const wchar_t* const SortedDown = L"00 01 02 03 04|40 41 42 43 44|30 31 32 33 34|20 21 22 23 24|10 11 12 13 14";
// The four normal rows are turned round, row r going to row 5 - r, so the change made in row 2 is
// looked for in row 3. The fixed row 0 stays on top.
const wchar_t* const SortedDownChanged = L"00 01 02 03 04|40 41 42 43 44|30 31 32 33 34|20 21 zz 23 24|10 11 12 13 14";
// The same grid with an empty row put in before row 1, and with the change.
const wchar_t* const RowInserted = L"00 01 02 03 04|- - - - -|10 11 12 13 14|20 21 22 23 24|30 31 32 33 34|40 41 42 43 44";
// The empty row pushes the changed row from 2 to 3. An undo that kept the old row number would
// write into the row that started as row 1.
const wchar_t* const RowInsertedChanged = L"00 01 02 03 04|- - - - -|10 11 12 13 14|20 21 zz 23 24|30 31 32 33 34|40 41 42 43 44";

// Each entry gets a grid of its own, so the order of the entries does not matter and no setting
// leaks from one to the next. To add an operation, write out both pictures by hand from Start;
// taking them from a run would only confirm what the run did.
const TMoveCase MoveCases[] = {
    // --- whole rows move: by code, by the mouse and by keys
    {"MoveRow(2, 4)", None, At22, [](TMovesGrid& g) { g->MoveRow(2, 4); },
     L"00 01 02 03 04|10 11 12 13 14|30 31 32 33 34|40 41 42 43 44|20 21 22 23 24",
     L"00 01 02 03 04|10 11 12 13 14|30 31 32 33 34|40 41 42 43 44|20 21 zz 23 24"},
    {"row 2 dragged by its header onto row 4",
     [](TMovesGrid& g) { g->SetOptions(g->GetOptions() + goRowMoving); }, At22,
     [](TMovesGrid& g) { DragMouse(g.Centre(0, 2), g.Centre(0, 4)); },
     L"00 01 02 03 04|10 11 12 13 14|30 31 32 33 34|40 41 42 43 44|20 21 22 23 24",
     L"00 01 02 03 04|10 11 12 13 14|30 31 32 33 34|40 41 42 43 44|20 21 zz 23 24"},
    {"MoveRows(1, 4, 2)", None, At22, [](TMovesGrid& g) { g->MoveRows(1, 4, 2); },
     L"00 01 02 03 04|30 31 32 33 34|10 11 12 13 14|20 21 22 23 24|40 41 42 43 44",
     L"00 01 02 03 04|30 31 32 33 34|10 11 12 13 14|20 21 zz 23 24|40 41 42 43 44"},
    {"SwapRows(2, 4)", None, At22, [](TMovesGrid& g) { g->SwapRows(2, 4); },
     L"00 01 02 03 04|10 11 12 13 14|40 41 42 43 44|30 31 32 33 34|20 21 22 23 24",
     L"00 01 02 03 04|10 11 12 13 14|40 41 42 43 44|30 31 32 33 34|20 21 zz 23 24"},
    {"Ctrl+Down on row 2 with CursorMoveRows",
     [](TMovesGrid& g) {
         // The option is on and the focus in row 2 before the keys are pressed. One press moves
         // the row by one place, from 2 to 3, unlike MoveRow(2, 4) above, which takes it to the
         // end.
         g->GetNavigation()->SetCursorMoveRows(true);
         g->FocusCell(1, 2);
     },
     At22, [](TMovesGrid& g) { PressChord({VK_CONTROL, VK_DOWN}); },
     L"00 01 02 03 04|10 11 12 13 14|30 31 32 33 34|20 21 22 23 24|40 41 42 43 44",
     L"00 01 02 03 04|10 11 12 13 14|30 31 32 33 34|20 21 zz 23 24|40 41 42 43 44"},
    {"InsertRows(1, 1)", None, At22, [](TMovesGrid& g) { g->InsertRows(1, 1); },
     RowInserted,
     RowInsertedChanged},
    {"InsertNormalRow(1)", None, At22, [](TMovesGrid& g) { g->InsertNormalRow(1); },
     RowInserted,
     RowInsertedChanged},
    {"Insert on row 1 with AllowInsertRow",
     [](TMovesGrid& g) {
         // The expected pictures have the new empty row at row 1, in front of the focused one, so
         // the focus has to be in row 1 when the key arrives.
         g->GetNavigation()->SetAllowInsertRow(true);
         g->FocusCell(1, 1);
     },
     At22, [](TMovesGrid& g) { PressChord({VK_INSERT}); },
     RowInserted,
     RowInsertedChanged},
    {"AddRow", None, At22, [](TMovesGrid& g) { g->AddRow(); },
     L"00 01 02 03 04|10 11 12 13 14|20 21 22 23 24|30 31 32 33 34|40 41 42 43 44|- - - - -",
     L"00 01 02 03 04|10 11 12 13 14|20 21 zz 23 24|30 31 32 33 34|40 41 42 43 44|- - - - -"},
    {"RemoveRows(2, 1): the change's row goes", None, At22, [](TMovesGrid& g) { g->RemoveRows(2, 1); },
     L"00 01 02 03 04|10 11 12 13 14|30 31 32 33 34|40 41 42 43 44",
     L"00 01 02 03 04|10 11 12 13 14|30 31 32 33 34|40 41 42 43 44"},
    {"RemoveRows(1, 1)", None, At22, [](TMovesGrid& g) { g->RemoveRows(1, 1); },
     RowOneGone,
     RowOneGoneChanged},
    {"RemoveRowsEx(1, 1)", None, At22, [](TMovesGrid& g) { g->RemoveRowsEx(1, 1); },
     RowOneGone,
     RowOneGoneChanged},
    {"RemoveRowRange(1, 1)", None, At22, [](TMovesGrid& g) { g->RemoveRowRange(1, 1); },
     RowOneGone,
     RowOneGoneChanged},
    {"RemoveRowList({1})", None, At22,
     [](TMovesGrid& g) {
         // The list stays in the hands of rows; the grid is lent a bare pointer for the call.
         TOwned<TIntList> rows(New<TIntList>(0, 0));
         rows->Add(1);
         g->RemoveRowList(rows.get());
     },
     RowOneGone,
     RowOneGoneChanged},
    {"RemoveNormalRow(1)", None, At22, [](TMovesGrid& g) { g->RemoveNormalRow(1); },
     RowOneGone,
     RowOneGoneChanged},
    {"RemoveSelectedRows with row 1 selected", None, At22,
     [](TMovesGrid& g) {
         // The arguments of Select are left, top, right, bottom: columns 1 to 4 of row 1. The
         // fixed column is left out, yet the whole row goes.
         g.Select(1, 1, 4, 1);
         g->RemoveSelectedRows();
     },
     RowOneGone,
     RowOneGoneChanged},
    {"RemoveUnSelectedRows with rows 2 and 3 selected", None, At22,
     [](TMovesGrid& g) {
         // Rows 1 and 4 are the ones outside the selection and go, while the fixed row 0 stays
         // though it is not selected either. The changed row moves from 2 to 1.
         g.Select(1, 2, 4, 3);
         g->RemoveUnSelectedRows();
     },
     L"00 01 02 03 04|20 21 22 23 24|30 31 32 33 34", L"00 01 02 03 04|20 21 zz 23 24|30 31 32 33 34"},
    {"Delete on row 1 with AllowDeleteRow",
     [](TMovesGrid& g) {
         // The key acts on the focused row, so the focus is put in row 1. The row that goes is not
         // the changed one, and the change has to follow from row 2 to row 1.
         g->GetNavigation()->SetAllowDeleteRow(true);
         g->FocusCell(1, 1);
     },
     At22, [](TMovesGrid& g) { PressChord({VK_DELETE}); },
     RowOneGone,
     RowOneGoneChanged},
    {"RemoveDuplicates(1) takes row 3", [](TMovesGrid& g) { g->SetCells(1, 3, L"r1c1"); }, TPoint(2, 4),
     [](TMovesGrid& g) { g->RemoveDuplicates(1, true); },
     L"00 01 02 03 04|10 11 12 13 14|20 21 22 23 24|40 41 42 43 44",
     L"00 01 02 03 04|10 11 12 13 14|20 21 22 23 24|40 41 zz 43 44"},
    {"RemoveCheckedRows(1) takes row 1", [](TMovesGrid& g) { g->AddCheckBox(1, 1, true, false); }, At22,
     [](TMovesGrid& g) { g->RemoveCheckedRows(1, true); },
     RowOneGone,
     RowOneGoneChanged},
    {"InsertChildRow(1, 0): the node row's cells go to the new child row",
     [](TMovesGrid& g) { g->AddNode(1, 3); }, TPoint(2, 1), [](TMovesGrid& g) { g->InsertChildRow(1, 0); },
     RowInserted,
     L"00 01 02 03 04|- - - - -|10 11 zz 13 14|20 21 22 23 24|30 31 32 33 34|40 41 42 43 44"},
    {"RemoveChildRow(2)", [](TMovesGrid& g) { g->AddNode(1, 3); }, TPoint(2, 3),
     [](TMovesGrid& g) { g->RemoveChildRow(2); },
     L"00 01 02 03 04|10 11 12 13 14|30 31 32 33 34|40 41 42 43 44",
     L"00 01 02 03 04|10 11 12 13 14|30 31 zz 33 34|40 41 42 43 44"},
    {"AddRowOnDown above a floating footer: the footer moves down",
     [](TMovesGrid& g) {
         // The footer style makes the last row, which holds the change, the footer. The added row
         // then takes place 4 and the old row 4 becomes row 5, so an undo into row 4 would fill
         // the new empty row.
         g->GetFloatingFooter()->SetFooterStyle(fsFixedLastRow);
         g->GetFloatingFooter()->SetVisible(true);
     },
     TPoint(2, 4), [](TMovesGrid& g) { g->AddRowOnDown(); },
     L"00 01 02 03 04|10 11 12 13 14|20 21 22 23 24|30 31 32 33 34|- - - - -|40 41 42 43 44",
     L"00 01 02 03 04|10 11 12 13 14|20 21 22 23 24|30 31 32 33 34|- - - - -|40 41 zz 43 44"},
    {"InsertFromCSV above a floating footer: the footer moves down",
     [](TMovesGrid& g) {
         g->GetFloatingFooter()->SetFooterStyle(fsFixedLastRow);
         g->GetFloatingFooter()->SetVisible(true);
         // The delimiter has to match the commas in the file written below, or the line would not
         // split into its five fields.
         g->SetDelimiter(L',');
     },
     TPoint(2, 4),
     [](TMovesGrid& g) {
         TempDir dir;
         const String file = dir.File(L"insert.csv");
         // Five fields for five columns, with texts unlike the grid's own, so the imported row can
         // be told from the footer row that it pushes from 4 to 5.
         WriteBytes(file, "n0,n1,n2,n3,n4\r\n");
         g->InsertFromCSV(file);
     },
     L"00 01 02 03 04|10 11 12 13 14|20 21 22 23 24|30 31 32 33 34|n0 n1 n2 n3 n4|40 41 42 43 44",
     L"00 01 02 03 04|10 11 12 13 14|20 21 22 23 24|30 31 32 33 34|n0 n1 n2 n3 n4|40 41 zz 43 44"},

    // --- rows hidden (undo and redo reach them where they are kept) and shown again
    {"HideRow(2)", None, At22, [](TMovesGrid& g) { g->HideRow(2); }, Start, Changed},
    {"HideRows(1, 3)", None, At22, [](TMovesGrid& g) { g->HideRows(1, 3); }, Start, Changed},
    {"HideRowsEx(2, 2)", None, At22, [](TMovesGrid& g) { g->HideRowsEx(2, 2); }, Start, Changed},
    {"HideRowList({2})", None, At22,
     [](TMovesGrid& g) {
         // The list names the changed row itself, so by the time of the undo the cell is among the
         // hidden rows. The pictures count hidden rows too, hence Start and Changed in full.
         TOwned<TIntList> rows(New<TIntList>(0, 0));
         rows->Add(2);
         g->HideRowList(rows.get());
     },
     Start, Changed},
    {"HideSelectedRows with row 2 selected", None, At22,
     [](TMovesGrid& g) {
         // Here the selected row is the one that holds the change, so the change goes out of sight
         // with it.
         g.Select(1, 2, 4, 2);
         g->HideSelectedRows();
     },
     Start, Changed},
    {"HideUnSelectedRows with row 1 selected", None, At22,
     [](TMovesGrid& g) {
         // Selecting row 1 hides rows 2 to 4, so here the change is hidden because its row is not
         // selected.
         g.Select(1, 1, 4, 1);
         g->HideUnSelectedRows();
     },
     Start, Changed},
    {"UnHideRowsAll after HideRow(1)", None, At22,
     [](TMovesGrid& g) {
         // The row hidden and shown is the one above the change. The change must be back on its
         // old row after the pair of moves, not one off.
         g->HideRow(1);
         g->UnHideRowsAll();
     },
     Start, Changed},
    {"a filter on column 1 keeps row 1", None, At22,
     [](TMovesGrid& g) {
         // The condition matches one text, r1c1, so the changed row 2 is filtered away. It looks
         // at column 1 while the change is in column 2, so neither undo nor redo alters which rows
         // match.
         TFilterData* data = g->GetFilter()->Add();
         data->SetColumn(1);
         data->SetCondition(L"r1c1");
         g->SetFilterActive(true);
     },
     Start, Changed},
    {"NarrowDown on column 1", None, At22, [](TMovesGrid& g) { g->NarrowDown(L"r1", 1); }, Start, Changed},
    {"RemoveLastFilter after a filter", None, At22,
     [](TMovesGrid& g) {
         // Same filter as in the case before, then taken off again: the changed row is hidden and
         // comes back, and the change has to come back with it.
         TFilterData* data = g->GetFilter()->Add();
         data->SetColumn(1);
         data->SetCondition(L"r1c1");
         g->SetFilterActive(true);
         g->RemoveLastFilter();
     },
     Start, Changed},
    {"ContractNode(1)", [](TMovesGrid& g) { g->AddNode(1, 4); }, At22, [](TMovesGrid& g) { g->ContractNode(1); },
     Start, Changed},
    {"ContractAll", [](TMovesGrid& g) { g->AddNode(1, 4); }, At22, [](TMovesGrid& g) { g->ContractAll(); }, Start,
     Changed},
    {"ExpandAll after ContractAll", [](TMovesGrid& g) { g->AddNode(1, 4); }, At22,
     [](TMovesGrid& g) {
         // The node covers rows 1 to 4, so the changed row is folded away and then opened again
         // before the undo.
         g->ContractAll();
         g->ExpandAll();
     },
     Start, Changed},

    // --- whole rows sorted
    {"Sort(1, descending)", None, At22, [](TMovesGrid& g) { g->Sort(1, sdDescending); },
     SortedDown,
     SortedDownChanged},
    {"a click on the header of column 1, descending first",
     [](TMovesGrid& g) {
         // The header sorts on a click once the settings show sorting. The first click is made
         // descending so that one click gives the same picture as Sort(1, sdDescending).
         g->GetSortSettings()->SetShow(true);
         g->GetSortSettings()->SetInitSortDirection(sdDescending);
     },
     At22,
     [](TMovesGrid& g) {
         // The rectangle is asked for just before the click, and the click goes to its middle,
         // well away from the edges between columns, where a header can take the mouse for
         // resizing.
         const TRect r = g->CellRect(1, 0);
         ClickAt(g.grid, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
     },
     SortedDown,
     SortedDownChanged},
    {"SortByColumn(1) descending", None, At22,
     [](TMovesGrid& g) {
         // SortByColumn is given no direction, so the direction is set before the call; otherwise
         // the pictures for a descending sort could not be relied on.
         g->GetSortSettings()->SetDirection(sdDescending);
         g->SortByColumn(1);
     },
     SortedDown,
     SortedDownChanged},
    {"QSortIndexed on column 1 descending", None, At22,
     [](TMovesGrid& g) {
         // The false stands for descending, as the expected pictures show: the row with 41 comes
         // out first.
         g->GetSortIndexes()->AddIndex(1, false);
         g->QSortIndexed();
     },
     SortedDown,
     SortedDownChanged},
    {"the sort settings string \"d1\"", None, At22,
     [](TMovesGrid& g) { g->GetSortSettings()->LoadFromString(L"d1"); },
     SortedDown,
     SortedDownChanged},
    {"SortLine(1, 1, 2) descending", None, At22,
     [](TMovesGrid& g) {
         // The direction comes from the settings and the call names column 1 and rows 1 to 2. Just
         // those two change places, so the change goes from row 2 to row 1 while rows 3 and 4
         // stay.
         g->GetSortSettings()->SetDirection(sdDescending);
         g->SortLine(1, 1, 2);
     },
     L"00 01 02 03 04|20 21 22 23 24|10 11 12 13 14|30 31 32 33 34|40 41 42 43 44",
     L"00 01 02 03 04|20 21 zz 23 24|10 11 12 13 14|30 31 32 33 34|40 41 42 43 44"},
    {"QUnSort after Sort(1, descending)", None, At22,
     [](TMovesGrid& g) {
         // Two moves in a row: the change goes from row 2 to row 3 with the sort and back to row 2
         // with the unsort. A history that followed just one of them would write into the wrong
         // row.
         g->Sort(1, sdDescending);
         g->QUnSort();
     },
     Start, Changed},
    {"QSortGroup on column 1 descending in a node of rows 1 to 4", [](TMovesGrid& g) { g->AddNode(1, 4); }, At22,
     [](TMovesGrid& g) {
         // QSortGroup takes no arguments, so column and direction are set first. The node's own
         // row 1 stays in place and rows 2 to 4 are turned round, which takes the change from row
         // 2 to row 4.
         g->GetSortSettings()->SetColumn(1);
         g->GetSortSettings()->SetDirection(sdDescending);
         g->QSortGroup();
     },
     L"00 01 02 03 04|10 11 12 13 14|40 41 42 43 44|30 31 32 33 34|20 21 22 23 24",
     L"00 01 02 03 04|10 11 12 13 14|40 41 42 43 44|30 31 32 33 34|20 21 zz 23 24"},
    {"Group(1): a header row for each value, column 1 taken out", None, At22, [](TMovesGrid& g) { g->Group(1); },
     L"00 02 03 04|- 11 - -|10 12 13 14|- 21 - -|20 22 23 24|- 31 - -|30 32 33 34|- 41 - -|40 42 43 44",
     L"00 02 03 04|- 11 - -|10 12 13 14|- 21 - -|20 zz 23 24|- 31 - -|30 32 33 34|- 41 - -|40 42 43 44"},
    {"SubGroup(2) in a node of rows 1 to 4: the values go up into header rows",
     [](TMovesGrid& g) { g->AddNode(1, 4); }, At22, [](TMovesGrid& g) { g->SubGroup(2); },
     L"00 01 02 03 04|10 11 12 13 14|- - - zz -|20 21 - 23 24|- - - 32 -|30 31 - 33 34|- - - 42 -|40 41 - 43 44",
     L"00 01 02 03 04|10 11 12 13 14|- - - zz -|20 21 - 23 24|- - - 32 -|30 31 - 33 34|- - - 42 -|40 41 - 43 44"},
    {"UnGroup after Group(1)", None, At22,
     [](TMovesGrid& g) {
         // After Group the change sits at column 1, row 4: column 1 was taken out and header rows
         // were put in at 1 and 3. UnGroup reverses both, so the change must find its way back to
         // column 2, row 2.
         g->Group(1);
         g->UnGroup();
     },
     Start, Changed},

    // --- the cells of one column sorted while the rows stay
    {"SingleColumn Sort(2, descending)", [](TMovesGrid& g) { g->GetSortSettings()->SetSingleColumn(true); }, At22,
     [](TMovesGrid& g) { g->Sort(2, sdDescending); },
     L"00 01 02 03 04|10 11 22 13 14|20 21 42 23 24|30 31 32 33 34|40 41 12 43 44",
     L"00 01 02 03 04|10 11 zz 13 14|20 21 42 23 24|30 31 32 33 34|40 41 12 43 44"},
    {"SingleColumn QUnSort after Sort(2, descending)",
     [](TMovesGrid& g) { g->GetSortSettings()->SetSingleColumn(true); }, At22,
     [](TMovesGrid& g) {
         // With zz in place, column 2 sorts down to zz, r4c2, r3c2, r1c2, so the changed text goes
         // up to row 1 without the rest of its row. The unsort brings it back to row 2.
         g->Sort(2, sdDescending);
         g->QUnSort();
     },
     Start, Changed},
    {"SingleColumn SortLine(2, 1, 2) descending",
     [](TMovesGrid& g) {
         // Column 2 alone is sorted between rows 1 and 2: zz beats r1c2 and goes up to row 1,
         // while the other cells of both rows stay. Undo then leaves r2c2 standing in row 1.
         g->GetSortSettings()->SetSingleColumn(true);
         g->GetSortSettings()->SetColumn(2);
         g->GetSortSettings()->SetDirection(sdDescending);
     },
     At22, [](TMovesGrid& g) { g->SortLine(2, 1, 2); },
     L"00 01 02 03 04|10 11 22 13 14|20 21 12 23 24|30 31 32 33 34|40 41 42 43 44",
     L"00 01 02 03 04|10 11 zz 13 14|20 21 12 23 24|30 31 32 33 34|40 41 42 43 44"},

    // --- column 0 put back where it stood after the rows moved
    {"NormalCellsOnly Sort(1, descending)", [](TMovesGrid& g) { g->GetSortSettings()->SetNormalCellsOnly(true); },
     TPoint(0, 2), [](TMovesGrid& g) { g->Sort(1, sdDescending); },
     L"00 01 02 03 04|10 41 42 43 44|20 31 32 33 34|30 21 22 23 24|40 11 12 13 14",
     L"00 01 02 03 04|10 41 42 43 44|zz 31 32 33 34|30 21 22 23 24|40 11 12 13 14"},
    {"NormalCellsOnly QUnSort after Sort(1, descending)",
     [](TMovesGrid& g) { g->GetSortSettings()->SetNormalCellsOnly(true); }, TPoint(0, 2),
     [](TMovesGrid& g) {
         // The rows move but column 0 keeps its place, so the change at column 0, row 2 must not
         // follow row 2 down to row 3, nor come back with the unsort.
         g->Sort(1, sdDescending);
         g->QUnSort();
     },
     Start, L"00 01 02 03 04|10 11 12 13 14|zz 21 22 23 24|30 31 32 33 34|40 41 42 43 44"},
    {"NormalCellsOnly and SingleColumn Sort(0, descending)",
     [](TMovesGrid& g) {
         // The one column to sort is the fixed column 0, which the normal-cells setting keeps in
         // place. No cell moves, and the undone picture is plain Start.
         g->GetSortSettings()->SetNormalCellsOnly(true);
         g->GetSortSettings()->SetSingleColumn(true);
     },
     TPoint(0, 2), [](TMovesGrid& g) { g->Sort(0, sdDescending); }, Start,
     L"00 01 02 03 04|10 11 12 13 14|zz 21 22 23 24|30 31 32 33 34|40 41 42 43 44"},
    {"NormalCellsOnly QSortGroup on column 1 descending in a node of rows 1 to 4",
     [](TMovesGrid& g) {
         // The change is in column 0 again, but the sort runs inside a node, so the rule that
         // column 0 stays put is tried on QSortGroup as well as on Sort.
         g->GetSortSettings()->SetNormalCellsOnly(true);
         g->AddNode(1, 4);
     },
     TPoint(0, 2),
     [](TMovesGrid& g) {
         // Rows 2 to 4 turn round in columns 1 to 4, and the row headers stay: the undone row 2
         // reads 20 41 42 43 44. The changed header is still in row 2, not in row 4.
         g->GetSortSettings()->SetColumn(1);
         g->GetSortSettings()->SetDirection(sdDescending);
         g->QSortGroup();
     },
     L"00 01 02 03 04|10 11 12 13 14|20 41 42 43 44|30 31 32 33 34|40 21 22 23 24",
     L"00 01 02 03 04|10 11 12 13 14|zz 41 42 43 44|30 31 32 33 34|40 21 22 23 24"},

    // --- cells and columns
    {"SwapColumns(2, 4)", None, At22, [](TMovesGrid& g) { g->SwapColumns(2, 4); },
     L"00 01 04 03 02|10 11 14 13 12|20 21 24 23 22|30 31 34 33 32|40 41 44 43 42",
     L"00 01 04 03 02|10 11 14 13 12|20 21 24 23 zz|30 31 34 33 32|40 41 44 43 42"},
    {"SwapColumns(2, 4) while row 2 is hidden", None, At22,
     [](TMovesGrid& g) {
         // The swap reaches hidden rows too, as the pictures show, so a change in a hidden row has
         // to go from column 2 to column 4 with its text.
         g->HideRow(2);
         g->SwapColumns(2, 4);
     },
     L"00 01 04 03 02|10 11 14 13 12|20 21 24 23 22|30 31 34 33 32|40 41 44 43 42",
     L"00 01 04 03 02|10 11 14 13 12|20 21 24 23 zz|30 31 34 33 32|40 41 44 43 42"},
    {"SwapCells((2, 2), (3, 4))", None, At22, [](TMovesGrid& g) { g->SwapCells({2, 2}, {3, 4}); },
     L"00 01 02 03 04|10 11 12 13 14|20 21 43 23 24|30 31 32 33 34|40 41 42 22 44",
     L"00 01 02 03 04|10 11 12 13 14|20 21 43 23 24|30 31 32 33 34|40 41 42 zz 44"},
    {"MoveColumn(2, 4)", None, At22, [](TMovesGrid& g) { g->MoveColumn(2, 4); },
     L"00 01 03 04 02|10 11 13 14 12|20 21 23 24 22|30 31 33 34 32|40 41 43 44 42",
     L"00 01 03 04 02|10 11 13 14 12|20 21 23 24 zz|30 31 33 34 32|40 41 43 44 42"},
    {"column 2 dragged by its header onto column 4",
     [](TMovesGrid& g) { g->SetOptions(g->GetOptions() + goColMoving); }, At22,
     [](TMovesGrid& g) { DragMouse(g.Centre(2, 0), g.Centre(4, 0)); },
     L"00 01 03 04 02|10 11 13 14 12|20 21 23 24 22|30 31 33 34 32|40 41 43 44 42",
     L"00 01 03 04 02|10 11 13 14 12|20 21 23 24 zz|30 31 33 34 32|40 41 43 44 42"},
    {"InsertCols(1, 1)", None, At22, [](TMovesGrid& g) { g->InsertCols(1, 1); },
     L"00 - 01 02 03 04|10 - 11 12 13 14|20 - 21 22 23 24|30 - 31 32 33 34|40 - 41 42 43 44",
     L"00 - 01 02 03 04|10 - 11 12 13 14|20 - 21 zz 23 24|30 - 31 32 33 34|40 - 41 42 43 44"},
    {"AddColumn", None, At22, [](TMovesGrid& g) { g->AddColumn(); },
     L"00 01 02 03 04 -|10 11 12 13 14 -|20 21 22 23 24 -|30 31 32 33 34 -|40 41 42 43 44 -",
     L"00 01 02 03 04 -|10 11 12 13 14 -|20 21 zz 23 24 -|30 31 32 33 34 -|40 41 42 43 44 -"},
    {"RemoveCols(2, 1): the change's column goes", None, At22, [](TMovesGrid& g) { g->RemoveCols(2, 1); },
     L"00 01 03 04|10 11 13 14|20 21 23 24|30 31 33 34|40 41 43 44",
     L"00 01 03 04|10 11 13 14|20 21 23 24|30 31 33 34|40 41 43 44"},
    {"RemoveCols(1, 1)", None, At22, [](TMovesGrid& g) { g->RemoveCols(1, 1); },
     L"00 02 03 04|10 12 13 14|20 22 23 24|30 32 33 34|40 42 43 44",
     L"00 02 03 04|10 12 13 14|20 zz 23 24|30 32 33 34|40 42 43 44"},
    {"RemoveSelectedCols with column 1 selected", None, At22,
     [](TMovesGrid& g) {
         // Column 1 over all normal rows: left and right are both 1, top to bottom 1 to 4. The
         // change then slides from column 2 to column 1.
         g.Select(1, 1, 1, 4);
         g->RemoveSelectedCols();
     },
     L"00 02 03 04|10 12 13 14|20 22 23 24|30 32 33 34|40 42 43 44",
     L"00 02 03 04|10 12 13 14|20 zz 23 24|30 32 33 34|40 42 43 44"},
    {"RemoveUnSelectedCols with columns 2 and 3 selected", None, At22,
     [](TMovesGrid& g) {
         // Columns 1 and 4 are outside the selection and go; the fixed column 0 stays. The changed
         // column ends up as column 1.
         g.Select(2, 1, 3, 4);
         g->RemoveUnSelectedCols();
     },
     L"00 02 03|10 12 13|20 22 23|30 32 33|40 42 43", L"00 02 03|10 12 13|20 zz 23|30 32 33|40 42 43"},
    {"HideColumn(2)", None, At22, [](TMovesGrid& g) { g->HideColumn(2); }, Start, Changed},
    {"MergeCols(2, 3): the joined texts are no change's", None, At22,
     [](TMovesGrid& g) { g->MergeCols(2, 3, L"+"); },
     L"00 01 02 04|10 11 r1c2+r1c3 14|20 21 zz+r2c3 24|30 31 r3c2+r3c3 34|40 41 r4c2+r4c3 44",
     L"00 01 02 04|10 11 r1c2+r1c3 14|20 21 zz+r2c3 24|30 31 r3c2+r3c3 34|40 41 r4c2+r4c3 44"},
    {"MergeCells(2, 1, 1, 2) puts the changed cell under a block", None, At22,
     [](TMovesGrid& g) { g->MergeCells(2, 1, 1, 2); }, Start, Changed},
    {"a change to a block's lower cell, then SplitCells(2, 1)", [](TMovesGrid& g) { g->MergeCells(2, 1, 1, 2); },
     At22, [](TMovesGrid& g) { g->SplitCells(2, 1); }, Start,
     L"00 01 02 03 04|10 11 zz 13 14|20 21 22 23 24|30 31 32 33 34|40 41 42 43 44"},
    {"SetRowCount(2), then SetRowCount(5)", None, At22,
     [](TMovesGrid& g) {
         // Shrinking to two rows cuts off the changed row, and growing again brings the rows back
         // with their texts. The history must therefore not drop the change when the row count
         // falls below it.
         g->SetRowCount(2);
         g->SetRowCount(5);
     },
     Start, Changed},

    // --- cells emptied or written over in place: the change stays on its cell
    {"ClearRows(2, 1)", None, At22, [](TMovesGrid& g) { g->ClearRows(2, 1); },
     L"00 01 02 03 04|10 11 12 13 14|- - 22 - -|30 31 32 33 34|40 41 42 43 44",
     L"00 01 02 03 04|10 11 12 13 14|- - zz - -|30 31 32 33 34|40 41 42 43 44"},
    {"ClearCols(2, 1)", None, At22, [](TMovesGrid& g) { g->ClearCols(2, 1); },
     L"00 01 - 03 04|10 11 - 13 14|20 21 22 23 24|30 31 - 33 34|40 41 - 43 44",
     L"00 01 - 03 04|10 11 - 13 14|20 21 zz 23 24|30 31 - 33 34|40 41 - 43 44"},
    {"ClearNormalCells", None, At22, [](TMovesGrid& g) { g->ClearNormalCells(); },
     L"00 01 02 03 04|10 - - - -|20 - 22 - -|30 - - - -|40 - - - -",
     L"00 01 02 03 04|10 - - - -|20 - zz - -|30 - - - -|40 - - - -"},
    {"ClearRect(1, 1, 3, 3)", None, At22, [](TMovesGrid& g) { g->ClearRect(1, 1, 3, 3); },
     L"00 01 02 03 04|10 - - - 14|20 - 22 - 24|30 - - - 34|40 41 42 43 44",
     L"00 01 02 03 04|10 - - - 14|20 - zz - 24|30 - - - 34|40 41 42 43 44"},
    {"ClearSelection of (1, 1) to (3, 3)", None, At22,
     [](TMovesGrid& g) {
         // The changed cell is empty after the clear. The clear is not a step of the history here,
         // so the undo writes the old text r2c2 into the empty cell and the redo writes zz, while
         // the other cleared cells stay empty.
         g.Select(1, 1, 3, 3);
         g->ClearSelection();
     },
     L"00 01 02 03 04|10 - - - 14|20 - 22 - 24|30 - - - 34|40 41 42 43 44",
     L"00 01 02 03 04|10 - - - 14|20 - zz - 24|30 - - - 34|40 41 42 43 44"},
    {"Clear", None, At22, [](TMovesGrid& g) { g->Clear(); },
     L"- - - - -|- - - - -|- - 22 - -|- - - - -|- - - - -", L"- - - - -|- - - - -|- - zz - -|- - - - -|- - - - -"},
    {"ClearAll", None, At22, [](TMovesGrid& g) { g->ClearAll(); },
     L"- - - - -|- - - - -|- - 22 - -|- - - - -|- - - - -", L"- - - - -|- - - - -|- - zz - -|- - - - -|- - - - -"},
    {"RandomFill(false, 1)", None, At22, [](TMovesGrid& g) { g->RandomFill(false, 1); },
     L"00 01 02 03 04|10 0 0 0 0|20 0 22 0 0|30 0 0 0 0|40 0 0 0 0",
     L"00 01 02 03 04|10 0 0 0 0|20 0 zz 0 0|30 0 0 0 0|40 0 0 0 0"},

    // --- pasted and cut: the paste or cut is the step undone
    {"a text paste at (2, 2)",
     [](TMovesGrid& g) { g->GetNavigation()->SetAllowClipboardAlways(true); }, At22,
     [](TMovesGrid& g) {
         // A tab parts cells of one row, so p1 goes over zz and p2 over r2c3. The undo brings back
         // both texts in one step and leaves the earlier change alone.
         PutOnClipboard(L"p1\tp2");
         g.Select(2, 2, 2, 2);
         g->PasteSelectionFromClipboard();
     },
     Changed, L"00 01 02 03 04|10 11 12 13 14|20 21 p1 p2 24|30 31 32 33 34|40 41 42 43 44"},
    {"Ctrl+V at (2, 2)",
     [](TMovesGrid& g) {
         // The keyboard road needs the shortcuts allowed as well; the direct call in the case
         // before does without that setting.
         g->GetNavigation()->SetAllowClipboardAlways(true);
         g->GetNavigation()->SetAllowClipboardShortCuts(true);
     },
     At22,
     [](TMovesGrid& g) {
         PutOnClipboard(L"p1\tp2");
         g->FocusCell(2, 2);
         PressChord({VK_CONTROL, 'V'});
     },
     Changed, L"00 01 02 03 04|10 11 12 13 14|20 21 p1 p2 24|30 31 32 33 34|40 41 42 43 44"},
    {"cells of (1, 1) and (2, 1) pasted at (2, 2) in the grid's own format",
     [](TMovesGrid& g) {
         g->GetNavigation()->SetAllowClipboardAlways(true);
         g->GetNavigation()->SetAllowFmtClipboard(true);
     },
     At22,
     [](TMovesGrid& g) {
         // The two cells hold r1c1 and r1c2, which land on columns 2 and 3 of row 2. Copying comes
         // before the second Select because it reads the current selection.
         g.Select(1, 1, 2, 1);
         g->CopySelectionToClipboard();
         g.Select(2, 2, 2, 2);
         g->PasteSelectionFromClipboard();
     },
     Changed, L"00 01 02 03 04|10 11 12 13 14|20 21 11 12 24|30 31 32 33 34|40 41 42 43 44"},
    {"Ctrl+X of (2, 2)",
     [](TMovesGrid& g) {
         g->GetNavigation()->SetAllowClipboardAlways(true);
         g->GetNavigation()->SetAllowClipboardShortCuts(true);
     },
     At22,
     [](TMovesGrid& g) {
         // The cut takes the focused cell, so zz goes and the cell is empty. The undo puts zz back
         // rather than r2c2, since the cut is the later step.
         g->FocusCell(2, 2);
         PressChord({VK_CONTROL, 'X'});
     },
     Changed, L"00 01 02 03 04|10 11 12 13 14|20 21 - 23 24|30 31 32 33 34|40 41 42 43 44"},

    // --- pastes that add rows: the undo takes the rows out again
    {"a text paste at (2, 4) that adds a row",
     [](TMovesGrid& g) { g->GetNavigation()->SetAllowClipboardAlways(true); }, At22,
     [](TMovesGrid& g) {
         // Two lines pasted at the last row: p1 fits into row 4 and p2 needs a row 5. Undoing must
         // both restore r4c2 and take row 5 out again.
         PutOnClipboard(L"p1\r\np2");
         g.Select(2, 4, 2, 4);
         g->PasteSelectionFromClipboard();
     },
     Changed, L"00 01 02 03 04|10 11 12 13 14|20 21 zz 23 24|30 31 32 33 34|40 41 p1 43 44|- - p2 - -"},
    {"a text paste with paInsert at (2, 2)",
     [](TMovesGrid& g) {
         // With paInsert the lines get rows of their own in front of row 2 instead of writing over
         // cells, so zz survives the paste and moves from row 2 to row 4.
         g->GetNavigation()->SetAllowClipboardAlways(true);
         g->GetNavigation()->SetClipboardPasteAction(paInsert);
     },
     At22,
     [](TMovesGrid& g) {
         PutOnClipboard(L"p1\r\np2");
         g.Select(2, 2, 2, 2);
         g->PasteSelectionFromClipboard();
     },
     Changed,
     L"00 01 02 03 04|10 11 12 13 14|- - p1 - -|- - p2 - -|20 21 zz 23 24|30 31 32 33 34|40 41 42 43 44"},
    {"cells of rows 3 and 4 pasted at (2, 4) in the grid's own format, adding a row",
     [](TMovesGrid& g) {
         g->GetNavigation()->SetAllowClipboardAlways(true);
         g->GetNavigation()->SetAllowFmtClipboard(true);
     },
     At22,
     [](TMovesGrid& g) {
         // The copied block is two by two and overlaps its target. r3c1 and r3c2 go over row 4 and
         // r4c1 and r4c2 into a new row 5, so the redone row 5 shows the r4c2 that the paste
         // itself wrote over in row 4.
         g.Select(1, 3, 2, 4);
         g->CopySelectionToClipboard();
         g.Select(2, 4, 2, 4);
         g->PasteSelectionFromClipboard();
     },
     Changed, L"00 01 02 03 04|10 11 12 13 14|20 21 zz 23 24|30 31 32 33 34|40 41 31 32 44|- - 41 42 -"},
    {"cells of row 1 pasted at (2, 2) in the grid's own format with paInsert",
     [](TMovesGrid& g) {
         g->GetNavigation()->SetAllowClipboardAlways(true);
         g->GetNavigation()->SetAllowFmtClipboard(true);
         g->GetNavigation()->SetClipboardPasteAction(paInsert);
     },
     At22,
     [](TMovesGrid& g) {
         // A single row is copied, so one row goes in and the change moves by one, from row 2 to
         // row 3.
         g.Select(1, 1, 2, 1);
         g->CopySelectionToClipboard();
         g.Select(2, 2, 2, 2);
         g->PasteSelectionFromClipboard();
     },
     Changed, L"00 01 02 03 04|10 11 12 13 14|- - 11 12 -|20 21 zz 23 24|30 31 32 33 34|40 41 42 43 44"},

    // --- loads replace the table: the old table's history goes with it
    {"LoadFromCSV", None, At22,
     [](TMovesGrid& g) {
         // Undone and redone are the same picture: the change belonged to the replaced table, so
         // neither call may write into the new one. This load leaves the grid at five columns,
         // hence two empty cells at the end of each row, where the loads below leave three
         // columns.
         LoadThroughFile(
             g, L"load.csv", [](TAdvStringGrid* s, const String& f) { s->SaveToCSV(f); },
             [](TAdvStringGrid* t, const String& f) { t->LoadFromCSV(f); });
     },
     L"a0 a1 a2 - -|b0 b1 b2 - -|c0 c1 c2 - -", L"a0 a1 a2 - -|b0 b1 b2 - -|c0 c1 c2 - -"},
    {"LoadFromFile", None, At22,
     [](TMovesGrid& g) {
         LoadThroughFile(
             g, L"load.txt", [](TAdvStringGrid* s, const String& f) { s->SaveToFile(f); },
             [](TAdvStringGrid* t, const String& f) { t->LoadFromFile(f); });
     },
     Loaded, Loaded},
    {"LoadFromBinFile", None, At22,
     [](TMovesGrid& g) {
         LoadThroughFile(
             g, L"load.bin", [](TAdvStringGrid* s, const String& f) { s->SaveToBinFile(f); },
             [](TAdvStringGrid* t, const String& f) { t->LoadFromBinFile(f); });
     },
     Loaded, Loaded},
    {"LoadFromXML", None, At22,
     [](TMovesGrid& g) {
         LoadThroughFile(
             g, L"load.xml",
             [](TAdvStringGrid* s, const String& f) { s->SaveToXML(f, L"list", L"record", nullptr); },
             [](TAdvStringGrid* t, const String& f) { t->LoadFromXML(f); });
     },
     Loaded, Loaded},
};

} // namespace

// Walks the table once. Comparing whole pictures, not just the changed cell, also catches a text
// written into some other cell or a row left behind.
TEST(UndoRedoMoves, EveryOperationThatMovesCellsKeepsTheHistoryTrue)
{
    for (const TMoveCase& k : MoveCases) {
        SCOPED_TRACE(k.op);
        TMovesGrid g;
        // The pictures take one fixed row and one fixed column for granted: row 0 stays on top in
        // every sort and column 0 outlives the removal of unselected columns. An ASSERT leaves the
        // whole test, so later cases are not run on a false footing.
        ASSERT_EQ(g->GetFixedRows(), 1);
        ASSERT_EQ(g->GetFixedCols(), 1);
        k.setup(g);
        // Made through the helper and after setup, so that the change is the newest step in the
        // history when the operation starts.
        g.Change(k.change.x, k.change.y, L"zz");
        k.run(g);
        // Just one undo. Where the operation is a step of its own, as with the pastes and cuts,
        // that step is taken back and zz stays.
        g.history->Undo();
        EXPECT_EQ(StoredPicture(g.grid), k.undone) << "undone";
        g.history->Redo();
        EXPECT_EQ(StoredPicture(g.grid), k.redone) << "redone";
    }
}

// The three roads by which undo wrote into a neighbour's cell, each as first seen.
TEST(UndoRedoMoves, SwapColumnsSortOfOneColumnAndColumnZeroKeptInPlace)
{
    {
        SCOPED_TRACE("SwapColumns(2, 4)");
        TMovesGrid g;
        // Row 1, column 2 holds zz, and the swap carries it to column 4. Undo has to write r1c2
        // there and leave r1c4, which now stands in column 2, alone.
        g.Change(2, 1, L"zz");
        g->SwapColumns(2, 4);
        g.history->Undo();
        EXPECT_EQ(g->GetCells(2, 1), L"r1c4") << "the neighbour keeps its text";
        EXPECT_EQ(g->GetCells(4, 1), L"r1c2");
        g.history->Redo();
        EXPECT_EQ(g->GetCells(4, 1), L"zz");
        EXPECT_EQ(g->GetCells(2, 1), L"r1c4");
    }
    {
        SCOPED_TRACE("SingleColumn sort");
        TMovesGrid g;
        for (int r = 1; r <= 4; ++r)
            g->SetCells(2, r, String(1, static_cast<wchar_t>(L'e' - r)));  // d, c, b, a
        g->GetSortSettings()->SetSingleColumn(true);
        // d in row 1 becomes e, the largest letter, so the ascending sort sends it to row 4. The
        // undo writes d there without sorting again, and a, b, c, d is still in order.
        g.Change(2, 1, L"e");
        g->Sort(2, sdAscending);
        g.history->Undo();
        EXPECT_EQ(ColumnTexts(g.grid, 2), (std::vector<String>{L"r0c2", L"a", L"b", L"c", L"d"}));
        g.history->Redo();
        EXPECT_EQ(ColumnTexts(g.grid, 2), (std::vector<String>{L"r0c2", L"a", L"b", L"c", L"e"}));
    }
    {
        SCOPED_TRACE("NormalCellsOnly");
        TMovesGrid g;
        g->GetSortSettings()->SetNormalCellsOnly(true);
        // The change is in the header cell of row 1. The descending sort takes the rest of row 1
        // to row 4, so a history that followed the row would put r1c0 into the header of row 4.
        g.Change(0, 1, L"zz");
        g->Sort(1, sdDescending);
        g.history->Undo();
        EXPECT_EQ(ColumnTexts(g.grid, 0), (std::vector<String>{L"r0c0", L"r1c0", L"r2c0", L"r3c0", L"r4c0"}));
        g.history->Redo();
        EXPECT_EQ(ColumnTexts(g.grid, 0), (std::vector<String>{L"r0c0", L"zz", L"r2c0", L"r3c0", L"r4c0"}));
    }
}

// Following the changes through the moves keeps nothing from one move to
// the next: a thousand more rounds of sorts of one column, swaps and a
// column put back hold no more memory than before them.
TEST(UndoRedoMoves, FollowingTheChangesKeepsNoStoreBetweenMoves)
{
    TFilledGrid<> g(5, 200);
    // Made with no owner, so the TOwned holds it, and the grid gets a plain pointer.
    TOwned<TAdvGridUndoRedo> history(New<TAdvGridUndoRedo>(nullptr));
    g->SetUndoRedo(history.get());
    // Rows 1, 11, 21 up to 191 make twenty changes, spread out so that the sorts have many of them
    // to carry. RegisterChange is given the old text out of the grid, so it has to run before
    // SetCells writes over it.
    for (int r = 1; r < 200; r += 10) {
        history->RegisterChange(2, r, g->GetCells(2, r), L"z" + IntToStr(r));
        g->SetCells(2, r, L"z" + IntToStr(r));
    }
    // Each kind of move that shifts cells apart from their rows gets a turn. The two sort settings
    // are switched off again after use, so they do not act together and the next round starts with
    // the same settings.
    const auto round = [&] {
        g->GetSortSettings()->SetSingleColumn(true);
        g->Sort(2, sdDescending);
        g->Sort(2, sdAscending);
        g->GetSortSettings()->SetSingleColumn(false);
        g->GetSortSettings()->SetNormalCellsOnly(true);
        g->Sort(1, sdDescending);
        g->GetSortSettings()->SetNormalCellsOnly(false);
        g->SwapColumns(2, 3);
        g->SwapCells({2, 5}, {3, 7});
    };
    // Warm-up: stores that are made once and then reused should be in place before the first
    // measurement, so that they are not taken for growth.
    for (int i = 0; i < 20; ++i)
        round();
    const SIZE_T before = testing_support::MemoryInUse();
    for (int i = 0; i < 1000; ++i)
        round();
    const SIZE_T after = testing_support::MemoryInUse();
    // The allowance is 65536 bytes for 1000 rounds, about 65 bytes a round, so a small block kept
    // by each round already goes over it.
    EXPECT_LT(after, before + 64 * 1024) << "held " << before << " bytes before, " << after << " after";
    // The same twenty changes as at the start: the moves neither drop a change whose cell still
    // exists nor add steps of their own.
    EXPECT_EQ(history->GetItems()->Count(), 20);
    // The history is declared after the grid and so is destroyed first. Letting go of it here
    // keeps the grid from being left with a pointer to a dead object.
    g->SetUndoRedo(nullptr);
}

// A step whose cells are all gone has nothing to write: Ctrl+Z passes over
// it to the next step that changes the grid, and when none is left there
// is nothing to undo (or redo).
TEST(UndoRedoMoves, EveryUndoAndRedoChangesTheGrid)
{
    struct Case {
        const char* name;
        TStep run;
        // Counted over the whole history, not just the last step. The redo count must be the same.
        int undos; // the steps that still change something
    };
    const Case cases[] = {
        {"a paste whose row was removed since",
         [](TMovesGrid& g) {
             // The paste's one cell is in row 3, which is then removed. The paste has nothing left
             // to restore, so the first undo must pass over it and take back zz.
             g.Change(2, 2, L"zz");
             PutOnClipboard(L"p1");
             g.Select(3, 3, 3, 3);
             g->PasteSelectionFromClipboard();
             g->RemoveRows(3, 1);
         },
         1},
        {"a change whose column was removed, then another change",
         [](TMovesGrid& g) {
             // Here the dead step is the older one: after zz is undone, CanUndo has to say no
             // although the change to yy was once recorded.
             g.Change(3, 3, L"yy");
             g->RemoveCols(3, 1);
             g.Change(2, 2, L"zz");
         },
         1},
        {"a paste that added a row, that row removed since",
         [](TMovesGrid& g) {
             // Half of the step survives: p2 went with row 5, but p1 is still in row 4, so the
             // undo puts r4c2 back and counts as one.
             PutOnClipboard(L"p1\r\np2");
             g.Select(2, 4, 2, 4);
             g->PasteSelectionFromClipboard();
             g->RemoveRows(5, 1);
         },
         1},
        {"a paste of the texts the cells hold",
         [](TMovesGrid& g) {
             // The pasted texts are the ones that the cells (1, 1) and (2, 1) already hold, so the
             // paste changes nothing and must not cost an extra undo.
             g.Change(2, 2, L"zz");
             PutOnClipboard(L"r1c1\tr1c2");
             g.Select(1, 1, 1, 1);
             g->PasteSelectionFromClipboard();
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMovesGrid g;
        g->GetNavigation()->SetAllowClipboardAlways(true);
        c.run(g);
        // The end state of the case, which the redos must reach again after everything has been
        // undone.
        const String done = StoredPicture(g.grid);
        int undos = 0;
        // The limit of ten ends the loop if CanUndo stays true for ever; the count check below
        // then fails instead of the test hanging.
        while (g.history->CanUndo() && undos < 10) {
            const String before = StoredPicture(g.grid);
            g.history->Undo();
            EXPECT_NE(StoredPicture(g.grid), before) << "undo " << undos + 1 << " changed nothing";
            ++undos;
        }
        EXPECT_EQ(undos, c.undos);
        int redos = 0;
        while (g.history->CanRedo() && redos < 10) {
            const String before = StoredPicture(g.grid);
            g.history->Redo();
            EXPECT_NE(StoredPicture(g.grid), before) << "redo " << redos + 1 << " changed nothing";
            ++redos;
        }
        EXPECT_EQ(redos, c.undos);
        // Redoing the steps that count has to lead back to the same grid, so a skipped step may
        // not take any visible effect with it.
        EXPECT_EQ(StoredPicture(g.grid), done);
    }
}

// Pastes that add rows, undone (the rows taken out) and redone (the rows
// put back), shown or hidden, and rows a step removed put back among
// hidden rows, keep nothing beyond the history's own items (the index of
// rows each undo and redo makes goes with it): with the history held to 64
// items, a thousand more rounds hold no more memory than before.
// The text goes in as the clipboard's and the drop's text does, without the
// clipboard, whose reading under Wine keeps 1 KB a time of its own.
TEST(UndoRedoMoves, RowsAddedTakenOutAndPutBackKeepNoStoreBetweenRounds)
{
    TFilledGrid<> g(5, 40);
    g->SetFixedRows(1);
    g->SetFixedCols(1);
    g->GetNavigation()->SetAllowClipboardAlways(true);
    TOwned<TAdvGridUndoRedo> history(New<TAdvGridUndoRedo>(nullptr));
    // Without a limit the history itself would grow with the rounds, and its growth could not be
    // told from a store that is never given back.
    history->SetMaxLevel(64);
    g->SetUndoRedo(history.get());
    const String text = L"p1\tp2\r\nq1\tq2\r\nt1\tt2";
    // Each group of steps ends with an undo, so the grid is back at 40 rows when the next group
    // starts, and the round can be repeated any number of times.
    const auto round = [&] {
        int cols = 0, rows = 0;
        // With 40 rows the paste starts at row 38: the first two lines fill rows 38 and 39, and
        // the third adds row 40, so writing over cells and adding a row are both tried.
        g->PasteTextAt(2, g->GetRowCount() - 2, text, cols, rows);
        history->Undo();
        history->Redo();
        history->Undo();
        // Now the three lines get rows of their own at row 5. The action is set back afterwards,
        // since the next paste counts on writing over cells.
        g->GetNavigation()->SetClipboardPasteAction(paInsert);
        g->PasteTextAt(2, 5, text, cols, rows);
        history->Undo();
        history->Redo();
        history->Undo();
        g->GetNavigation()->SetClipboardPasteAction(paReplace);
        // The same while the rows are hidden, and rows a step took out put
        // back among hidden rows and taken out again.
        g->PasteTextAt(2, g->GetRowCount() - 2, text, cols, rows);
        // The paste has made 41 rows, so rows 39 and 40 are hidden: one that it wrote over and the
        // one that it added.
        g->HideRows(g->TotalRowCount() - 2, g->TotalRowCount() - 1);
        history->Undo();
        history->Redo();
        history->Undo();
        g->UnHideRowsAll();
        // The sequence makes one step of the four removals, so the single Undo further down brings
        // back all four rows.
        history->StartSequence();
        TOwned<TIntList> list(New<TIntList>(0, 0));
        // Rows 10, 13, 16 and 19. They are registered while still in the grid and removed in one
        // call afterwards, so the numbers in both places are those from before any row went.
        for (int r = 10; r < 20; r += 3) {
            history->RegisterRowRemoved(r);
            list->Add(r);
        }
        g->RemoveRowList(list.get());
        history->StopSequence();
        // Four rows are out, so places 5 to 12 now hold the old rows 5 to 9, 11, 12 and 14. The
        // undo thus has to put rows 10 and 13 back among hidden rows, and 16 and 19 among shown
        // ones.
        g->HideRows(5, 12);
        history->Undo();
        history->Redo();
        history->Undo();
        g->UnHideRowsAll();
    };
    for (int i = 0; i < 20; ++i)
        round();
    // Checked before measuring: a round that left rows behind would make the memory figures
    // meaningless.
    EXPECT_EQ(g->GetRowCount(), 40) << "each round is undone whole";
    // The cells looked at stand where the steps worked: row 5 where rows were inserted, row 13
    // removed and put back, row 38 written over.
    EXPECT_EQ(g->GetCells(2, 5), L"r5c2");
    EXPECT_EQ(g->GetCells(2, 13), L"r13c2");
    EXPECT_EQ(g->GetCells(2, 38), L"r38c2");
    const SIZE_T before = testing_support::MemoryInUse();
    for (int i = 0; i < 1000; ++i)
        round();
    const SIZE_T after = testing_support::MemoryInUse();
    EXPECT_LT(after, before + 64 * 1024) << "held " << before << " bytes before, " << after << " after";
    EXPECT_EQ(g->GetRowCount(), 40);
    // At most 64, since each round records more steps than it can keep and the oldest have to go.
    EXPECT_LE(history->GetItems()->Count(), 64);
    g->SetUndoRedo(nullptr);
}


namespace {

// A paste that adds rows: its settings and the paste, and the real rows it
// added (first and count), where the conditions below find them.
struct TAddingPaste {
    const char* name;
    TStep run;
    // Real rows count the hidden ones as well. Both numbers are for the moment right after the
    // paste, before a condition hides or moves anything.
    int first, count;
};

const TAddingPaste AddingPastes[] = {
    {"a text paste at (2, 4) that adds two rows", [](TMovesGrid& g) {
         // Three lines at the last row 4: p1 goes over r4c2, p2 and p3 need new rows, so the added
         // rows are 5 and 6.
         PutOnClipboard(L"p1\r\np2\r\np3");
         g.Select(2, 4, 2, 4);
         g->PasteSelectionFromClipboard();
     },
     5, 2},
    {"a text paste with paInsert at (2, 2)", [](TMovesGrid& g) {
         // Both lines get new rows in front of row 2, so the added ones are 2 and 3 and the old
         // rows 2 to 4 move to 4 to 6.
         g->GetNavigation()->SetClipboardPasteAction(paInsert);
         PutOnClipboard(L"p1\r\np2");
         g.Select(2, 2, 2, 2);
         g->PasteSelectionFromClipboard();
     },
     2, 2},
    {"cells of rows 3 and 4 pasted at (2, 4) in the grid's own format, adding a row", [](TMovesGrid& g) {
         // Two rows are copied and pasted at row 4. The first writes over it and the second needs
         // row 5, so a single row is added.
         g->GetNavigation()->SetAllowFmtClipboard(true);
         g.Select(1, 3, 2, 4);
         g->CopySelectionToClipboard();
         g.Select(2, 4, 2, 4);
         g->PasteSelectionFromClipboard();
     },
     5, 1},
    {"cells of row 1 pasted at (2, 2) in the grid's own format with paInsert", [](TMovesGrid& g) {
         // One copied row, inserted at row 2, so the added row stands between old rows with
         // neighbours on both sides.
         g->GetNavigation()->SetAllowFmtClipboard(true);
         g->GetNavigation()->SetClipboardPasteAction(paInsert);
         g.Select(1, 1, 2, 1);
         g->CopySelectionToClipboard();
         g.Select(2, 2, 2, 2);
         g->PasteSelectionFromClipboard();
     },
     2, 1},
};

// What holds the grid when the paste is undone: given the added rows'
// first real row and count. Each hides or moves some rows.
struct TUndoCondition {
    const char* name;
    // The counts come from the paste entry, so one condition serves every paste. A condition that
    // does not need them leaves the parameters unnamed.
    std::function<void(TMovesGrid&, int First, int Count)> run;
};

// A filter on column 1 keeps the rows whose text there starts with "r":
// every row but those the pastes added, whose column 1 is empty.
void FilterOutAddedRows(TMovesGrid& g)
{
    // The pastes write from column 2 on, so they leave column 1 of the added rows empty, and rows
    // that were merely written over still have their r text there and stay in sight.
    TFilterData* data = g->GetFilter()->Add();
    data->SetColumn(1);
    data->SetCondition(L"r*");
    g->SetFilterActive(true);
}

// The rows right before and after the added ones (real rows) hidden.
void HideNeighbours(TMovesGrid& g, int First, int Count)
{
    // Rows added at the end have nothing after them: with first row 5 and count 2 the next would
    // be row 7 of a 7-row grid, so that half is skipped. For rows added at 2 and 3, rows 4 and 1
    // are hidden.
    if (First + Count < g->TotalRowCount())
        g->HideRows(First + Count, First + Count);
    g->HideRows(First - 1, First - 1);
}

// The conditions are applied between the paste and its undo. In the sorted one the empty texts of
// column 1 come before the r texts, so the added rows go to the top while the old rows, already in
// rising order, keep their order among themselves.
const TUndoCondition UndoConditions[] = {
    {"a filter hides the added rows", [](TMovesGrid& g, int, int) { FilterOutAddedRows(g); }},
    {"the added rows hidden", [](TMovesGrid& g, int First, int Count) { g->HideRows(First, First + Count - 1); }},
    {"the rows around the added ones hidden", HideNeighbours},
    {"the rows around hidden, then a filter hides the added rows",
     [](TMovesGrid& g, int First, int Count) {
         // Hidden rows now come from two sources at once, some by hand and some by the filter, and
         // the undo has to find the added ones among them.
         HideNeighbours(g, First, Count);
         FilterOutAddedRows(g);
     }},
    {"sorted up by column 1: the added rows first", [](TMovesGrid& g, int, int) { g->Sort(1, sdAscending); }},
};

} // namespace

// Undo of a paste takes out the rows it added wherever they are now, hidden
// by a filter or by hand, or moved by a sort, so that every stored row is
// as before the paste; redo puts them back where they were, hidden again
// when they were hidden.
TEST(UndoRedoMoves, RowsAPasteAddedAreTakenOutAndPutBackWhereverTheyAre)
{
    // Four pastes under five conditions, twenty runs, each on a new grid and named by both parts
    // in the trace.
    for (const TAddingPaste& paste : AddingPastes)
        for (const TUndoCondition& condition : UndoConditions) {
            SCOPED_TRACE(std::string(paste.name) + ", " + condition.name);
            TMovesGrid g;
            g->GetNavigation()->SetAllowClipboardAlways(true);
            const String beforePaste = StoredPicture(g.grid);
            paste.run(g);
            // Confirms the count written in the table before the condition relies on it.
            // TotalRowCount is used because it does not fall when rows are hidden.
            ASSERT_EQ(g->TotalRowCount(), 5 + paste.count);
            condition.run(g, paste.first, paste.count);
            // A condition may hide or move rows but not add or remove them, or the comparison
            // after the undo would mean something else.
            ASSERT_EQ(g->TotalRowCount(), 5 + paste.count);
            const String beforeUndo = StoredPicture(g.grid);
            const int hiddenBeforeUndo = g->NumHiddenRows();
            g.history->Undo();
            // Holds after the sort as well, though the sort itself is not undone: the old rows
            // were in order already, so once the added ones are out the first picture is back.
            EXPECT_EQ(StoredPicture(g.grid), beforePaste) << "undone";
            EXPECT_EQ(g->TotalRowCount(), 5);
            g.history->Redo();
            // The added rows return to where they stood just before the undo, not to where the
            // paste first put them. After the sort that is the top of the normal rows.
            EXPECT_EQ(StoredPicture(g.grid), beforeUndo) << "redone";
            EXPECT_EQ(g->NumHiddenRows(), hiddenBeforeUndo) << "the rows hidden before are hidden again";
            // A second undo shows that the redo left the history with the right places for the
            // rows it put back.
            g.history->Undo();
            EXPECT_EQ(StoredPicture(g.grid), beforePaste) << "undone again";
        }
}

// A cut that removes its rows is one step: undone, the rows are back at
// their places with their texts, and redone, they go again.
TEST(UndoRedoMoves, ACutThatRemovesItsRowsIsUndoneWithTheRowsAndTheirTexts)
{
    struct Case {
        const char* name;
        TStep run;
        const wchar_t* cut;
    };
    // Shared settings of the three cuts: whole rows are selected, and the cut action removes the
    // rows instead of emptying their cells.
    const auto removing = [](TMovesGrid& g) {
        g->SetOptions(g->GetOptions() + goRowSelect);
        g->GetNavigation()->SetAllowClipboardAlways(true);
        g->GetNavigation()->SetClipboardCutAction(caRemove);
    };
    const Case cases[] = {
        {"CutSelectionToClipboard of rows 2 and 3",
         [&](TMovesGrid& g) {
             removing(g);
             // The changed row 2 is one of the two that go, so the step has to keep zz along with
             // the rows.
             g.Select(1, 2, 4, 3);
             g->CutSelectionToClipboard();
         },
         L"00 01 02 03 04|10 11 12 13 14|40 41 42 43 44"},
        {"Ctrl+X of rows 2 and 3",
         [&](TMovesGrid& g) {
             removing(g);
             g->GetNavigation()->SetAllowClipboardShortCuts(true);
             g.Select(1, 2, 4, 3);
             PressChord({VK_CONTROL, 'X'});
         },
         L"00 01 02 03 04|10 11 12 13 14|40 41 42 43 44"},
        {"rows 1 and 3 of a disjunct selection cut",
         [&](TMovesGrid& g) {
             removing(g);
             // Two rows that do not touch, 1 and 3, are cut in one step. The changed row between
             // them stays and moves from 2 to 1, and the undo has to put one row in on each side
             // of it.
             g->GetMouseActions()->SetDisjunctRowSelect(true);
             g->SetRowSelect(1, true);
             g->SetRowSelect(3, true);
             g->CutSelectionToClipboard();
         },
         L"00 01 02 03 04|20 21 zz 23 24|40 41 42 43 44"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMovesGrid g;
        g.Change(2, 2, L"zz");
        c.run(g);
        ASSERT_EQ(StoredPicture(g.grid), c.cut);
        // A single undo has to bring back rows and texts together. Changed is expected, not Start,
        // because zz was there when the cut was made.
        g.history->Undo();
        EXPECT_EQ(StoredPicture(g.grid), Changed) << "undone";
        g.history->Redo();
        EXPECT_EQ(StoredPicture(g.grid), c.cut) << "redone";
        // The first undo takes back the cut and the second the older change. In two of the cases
        // the change's row was removed and put back in between, so the change must be tied to the
        // returned row for r2c2 to appear there.
        g.history->Undo();
        g.history->Undo();
        EXPECT_EQ(StoredPicture(g.grid), Start) << "the change before the cut undone after it";
    }
}
