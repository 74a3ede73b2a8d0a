// What undo and redo of a step that took out or added many rows cost: a
// step that removed 20,000 rows of 100,000 (every fifth row) and a paste
// that added 20,000 rows to 80,000, each undone and redone. Each time is
// given as a ratio to the step itself (goal: about 1 or less, since one
// undo or redo passes over the rows once, as the step did), and, as the
// reference, the same rows found by a scan of all rows and taken out one
// at a time, as each was when undo took rows one by one; and the paste
// undone after a sort of its column alone.
//
// Run: scripts/build x86_64 bench_UndoRowsBench, then under the project's
// Wine prefix: wine build/x86_64/bench/bench_UndoRowsBench.exe
#include <windows.h>
#include <cstdio>
#include <vector>
#include "AdvGrid.h"
#include "BaseGridUndo.h"
#include "BenchClock.h"
#include "Forms.h"
#include "SysUtils.h"

namespace {

using bench::Seconds;

constexpr int Columns = 10;
constexpr int Moved = 20000;

struct TBenchGrid {
    TOwned<TForm> form{New<TForm>(nullptr)};
    TAdvStringGrid* grid = nullptr;
    TAdvGridUndoRedo* history = nullptr;

    explicit TBenchGrid(int Rows)
    {
        form->SetBounds(0, 0, 1024, 768);
        grid = New<TAdvStringGrid>(form.get());
        grid->SetParent(form.get());
        grid->SetAlign(alClient);
        grid->SetColCount(Columns);
        grid->SetRowCount(Rows);
        grid->GetNavigation()->SetAllowClipboardAlways(true);
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Columns; ++c)
                grid->SetCells(c, r, L"r" + IntToStr(r) + L"c" + IntToStr(c));
        history = New<TAdvGridUndoRedo>(form.get());
        grid->SetUndoRedo(history);
        form->Show();
        Application->ProcessMessages();
    }
};

struct TTimes {
    double step = 0, undo = 0, redo = 0, oneByOne = 0;
};

template <class F>
double Timed(F&& f)
{
    const double start = Seconds();
    f();
    return Seconds() - start;
}

// The reference: the rows of the records found by a scan and taken out one
// at a time, last first, the work a history that takes rows one by one does.
double OneByOne(TBenchGrid& g, const std::vector<unsigned>& Records, int RowsLeft, const char* Name)
{
    const double time = Timed([&] {
        for (auto record = Records.rbegin(); record != Records.rend(); ++record)
            g.grid->RemoveRows(g.grid->RecordRow(*record), 1);
    });
    if (g.grid->GetRowCount() != RowsLeft)
        std::printf("%s taken out one by one: WRONG RESULT\n", Name);
    return time;
}

// Every fifth row of 100,000 taken out as one step, as a move of rows records it.
TTimes Removed()
{
    TBenchGrid g(100000);
    TTimes t;
    t.step = Timed([&] {
        TOwned<TIntList> rows(New<TIntList>(0, 0));
        g.history->StartSequence();
        for (int r = 1; r < 100000; r += 5) {
            g.history->RegisterRowRemoved(r);
            rows->Add(r);
        }
        g.grid->RemoveRowList(rows.get());
        g.history->StopSequence();
    });
    t.undo = Timed([&] { g.history->Undo(); });
    const bool back = g.grid->GetRowCount() == 100000 && g.grid->GetCells(3, 99996) == L"r99996c3";
    t.redo = Timed([&] { g.history->Redo(); });
    if (!back || g.grid->GetRowCount() != 80000 || g.grid->GetCells(3, 79996) == L"r99996c3")
        std::printf("removed rows: WRONG RESULT\n");
    g.history->Undo();
    std::vector<unsigned> records;
    for (int r = 1; r < 100000; r += 5)
        records.push_back(g.grid->RowRecord(r));
    t.oneByOne = OneByOne(g, records, 80000, "removed rows");
    return t;
}

// 20,000 lines pasted at the end of 80,000 rows, each adding a row.
TTimes Added()
{
    TBenchGrid g(80000);
    String text;
    for (int r = 0; r < Moved; ++r)
        text += L"p" + IntToStr(r) + L"\tq\r\n";
    TTimes t;
    t.step = Timed([&] {
        int cols = 0, rows = 0;
        g.grid->PasteTextAt(1, 79999, text, cols, rows);
    });
    const int pasted = g.grid->GetRowCount();
    t.undo = Timed([&] { g.history->Undo(); });
    const bool out = g.grid->GetRowCount() == 80000 && g.grid->GetCells(1, 79999) == L"r79999c1";
    t.redo = Timed([&] { g.history->Redo(); });
    if (!out || g.grid->GetRowCount() != pasted || g.grid->GetCells(1, 90000) != L"p10001")
        std::printf("added rows: WRONG RESULT\n");
    std::vector<unsigned> records;
    for (int r = 80000; r < pasted; ++r)
        records.push_back(g.grid->RowRecord(r));
    t.oneByOne = OneByOne(g, records, 80000, "added rows");
    return t;
}

// The same paste, then a sort of the pasted column alone, which scatters the
// added rows' cells of that column over every row: undo takes the added rows
// out with their own cells, and the column closes up over them, in one pass.
TTimes AddedThenSortedOneColumn()
{
    TBenchGrid g(80000);
    String text;
    for (int r = 0; r < Moved; ++r)
        text += L"p" + IntToStr(r) + L"\tq\r\n";
    TTimes t;
    t.step = Timed([&] {
        int cols = 0, rows = 0;
        g.grid->PasteTextAt(1, 79999, text, cols, rows);
    });
    const int pasted = g.grid->GetRowCount();
    g.grid->GetSortSettings()->SetSingleColumn(true);
    g.grid->Sort(1, sdDescending);
    t.undo = Timed([&] { g.history->Undo(); });
    bool pastedLeft = false;
    for (int r = 0; r < g.grid->GetRowCount() && !pastedLeft; ++r)
        pastedLeft = g.grid->GetCells(1, r).starts_with(L"p");
    const bool out = g.grid->GetRowCount() == 80000 && !pastedLeft;
    t.redo = Timed([&] { g.history->Redo(); });
    if (!out || g.grid->GetRowCount() != pasted)
        std::printf("added rows, one column sorted: WRONG RESULT\n");
    t.oneByOne = 0;
    return t;
}

void Print(const char* name, const TTimes& t)
{
    std::printf("%s: step %.3f s, undo %.3f s, redo %.3f s; undo / step %.2f, redo / step %.2f\n", name, t.step,
                t.undo, t.redo, t.undo / t.step, t.redo / t.step);
    if (t.oneByOne > 0)
        std::printf("  the rows found by a scan and taken out one by one: %.3f s; that / undo %.1f\n", t.oneByOne,
                    t.oneByOne / t.undo);
}

} // namespace

int wmain()
{
    Controls_Initialize();
    Forms_Initialize();
    Application->Initialize();
    Print("20,000 of 100,000 rows removed", Removed());
    Print("20,000 rows added to 80,000 by a paste", Added());
    Print("20,000 rows added to 80,000, their column sorted alone", AddedThenSortedOneColumn());
    return 0;
}
