// What undo of a cut of many rows picked one by one costs beside its redo:
// N x 6 cells, every fifth row picked, cut with the rows removed, undone and
// redone, at 10,000, 20,000 and 40,000 rows (and 100,000 with the argument
// "long"). The cut records the cells it cleared and the rows it took out;
// undo puts back the same rows and texts redo takes out, so both should pass
// over the rows about once (goal: undo / redo within a small multiple, the
// same at every size). Once on a plain grid, once after a sort of one column
// alone that the history follows (an edit recorded before it).
//
// Run: scripts/build x86_64 bench_UndoCutPickedBench, then under the
// project's Wine prefix: wine build/x86_64/bench/bench_UndoCutPickedBench.exe
#include <windows.h>
#include <cstdio>
#include <cwchar>
#include <vector>
#include "AdvGrid.h"
#include "BaseGridUndo.h"
#include "BenchClock.h"
#include "Forms.h"
#include "SysUtils.h"

namespace {

using bench::Seconds;

constexpr int Columns = 6;

struct TTimes {
    double cut = 0, undo = 0, redo = 0;
    bool right = true;
};

template <class F>
double Timed(F&& f)
{
    const double start = Seconds();
    f();
    return Seconds() - start;
}

TTimes CutPicked(int Rows, bool SortedAlone)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBounds(0, 0, 1024, 768);
    TAdvStringGrid* grid = New<TAdvStringGrid>(form.get());
    grid->SetParent(form.get());
    grid->SetAlign(alClient);
    grid->SetColCount(Columns);
    grid->SetRowCount(Rows);
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c)
            grid->SetCells(c, r, L"a" + IntToStr(r) + L"." + IntToStr(c));
    grid->SetOptions(grid->GetOptions() + goRowSelect);
    grid->GetNavigation()->SetAllowClipboardAlways(true);
    grid->GetNavigation()->SetClipboardCutAction(caRemove);
    TAdvGridUndoRedo* history = New<TAdvGridUndoRedo>(form.get());
    grid->SetUndoRedo(history);
    form->Show();
    Application->ProcessMessages();
    if (SortedAlone) {
        history->RegisterChange(2, 1, grid->GetCells(2, 1), L"e");
        grid->SetCells(2, 1, L"e");
        grid->GetSortSettings()->SetSingleColumn(true);
        grid->Sort(3, sdDescending);
    }
    const String before = grid->GetCells(3, Rows - 1);
    grid->GetMouseActions()->SetDisjunctRowSelect(true);
    grid->ClearRowSelect();
    for (int r = 1; r < Rows; r += 5)
        grid->SetRowSelect(r, true);
    TTimes t;
    t.cut = Timed([&] { grid->CutSelectionToClipboard(); });
    const int left = grid->GetRowCount();
    t.undo = Timed([&] { history->Undo(); });
    t.right = grid->GetRowCount() == Rows && grid->GetCells(3, Rows - 1) == before;
    t.redo = Timed([&] { history->Redo(); });
    t.right = t.right && grid->GetRowCount() == left;
    return t;
}

void Print(int Rows, bool SortedAlone)
{
    const TTimes t = CutPicked(Rows, SortedAlone);
    std::printf("%6d rows%s: cut %.3f s, undo %.3f s, redo %.3f s; undo / redo %.2f%s\n", Rows,
                SortedAlone ? ", one column sorted" : "", t.cut, t.undo, t.redo, t.undo / t.redo,
                t.right ? "" : "  WRONG RESULT");
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    Controls_Initialize();
    Forms_Initialize();
    Application->Initialize();
    std::printf("load %s\n", bench::LoadAverage().c_str());
    std::vector<int> sizes{10000, 20000, 40000};
    if (argc > 1 && std::wcscmp(argv[1], L"long") == 0)
        sizes.push_back(100000);
    for (const bool sorted : {false, true})
        for (int rows : sizes)
            Print(rows, sorted);
    return 0;
}
