// What undo and redo of a step that took out or added many rows cost: a
// step that removed every fifth row and a paste that added a fifth of the
// rows, each undone and redone, at 10,000, 40,000 and 100,000 rows, with
// the ratio of each time to its time at 10,000 (linear: 4 and 10). Each time is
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

// Every fifth row taken out as one step, as a move of rows records it.
TTimes Removed(int Rows)
{
    TBenchGrid g(Rows);
    TTimes t;
    t.step = Timed([&] {
        TOwned<TIntList> rows(New<TIntList>(0, 0));
        g.history->StartSequence();
        for (int r = 1; r < Rows; r += 5) {
            g.history->RegisterRowRemoved(r);
            rows->Add(r);
        }
        g.grid->RemoveRowList(rows.get());
        g.history->StopSequence();
    });
    t.undo = Timed([&] { g.history->Undo(); });
    const String last = L"r" + IntToStr(Rows - 4) + L"c3";
    const bool back = g.grid->GetRowCount() == Rows && g.grid->GetCells(3, Rows - 4) == last;
    t.redo = Timed([&] { g.history->Redo(); });
    if (!back || g.grid->GetRowCount() != Rows - Rows / 5 || g.grid->GetCells(3, Rows - Rows / 5 - 4) == last)
        std::printf("removed rows: WRONG RESULT\n");
    g.history->Undo();
    std::vector<unsigned> records;
    for (int r = 1; r < Rows; r += 5)
        records.push_back(g.grid->RowRecord(r));
    t.oneByOne = OneByOne(g, records, Rows - Rows / 5, "removed rows");
    return t;
}

// A fifth of the rows pasted at the end of the others, each line adding a row.
TTimes Added(int Rows)
{
    const int kept = Rows - Rows / 5;
    TBenchGrid g(kept);
    String text;
    for (int r = 0; r < Rows / 5; ++r)
        text += L"p" + IntToStr(r) + L"\tq\r\n";
    TTimes t;
    t.step = Timed([&] {
        int cols = 0, rows = 0;
        g.grid->PasteTextAt(1, kept - 1, text, cols, rows);
    });
    const int pasted = g.grid->GetRowCount();
    t.undo = Timed([&] { g.history->Undo(); });
    const bool out = g.grid->GetRowCount() == kept &&
                     g.grid->GetCells(1, kept - 1) == L"r" + IntToStr(kept - 1) + L"c1";
    t.redo = Timed([&] { g.history->Redo(); });
    if (!out || g.grid->GetRowCount() != pasted || g.grid->GetCells(1, kept + 10) != L"p11")
        std::printf("added rows: WRONG RESULT\n");
    std::vector<unsigned> records;
    for (int r = kept; r < pasted; ++r)
        records.push_back(g.grid->RowRecord(r));
    t.oneByOne = OneByOne(g, records, kept, "added rows");
    return t;
}

// The same paste, then a sort of the pasted column alone, which scatters the
// added rows' cells of that column over every row: undo takes the added rows
// out with their own cells, and the column closes up over them, in one pass.
TTimes AddedThenSortedOneColumn(int Rows)
{
    const int kept = Rows - Rows / 5;
    TBenchGrid g(kept);
    String text;
    for (int r = 0; r < Rows / 5; ++r)
        text += L"p" + IntToStr(r) + L"\tq\r\n";
    TTimes t;
    t.step = Timed([&] {
        int cols = 0, rows = 0;
        g.grid->PasteTextAt(1, kept - 1, text, cols, rows);
    });
    const int pasted = g.grid->GetRowCount();
    g.grid->GetSortSettings()->SetSingleColumn(true);
    g.grid->Sort(1, sdDescending);
    t.undo = Timed([&] { g.history->Undo(); });
    bool pastedLeft = false;
    for (int r = 0; r < g.grid->GetRowCount() && !pastedLeft; ++r)
        pastedLeft = g.grid->GetCells(1, r).starts_with(L"p");
    const bool out = g.grid->GetRowCount() == kept && !pastedLeft;
    t.redo = Timed([&] { g.history->Redo(); });
    if (!out || g.grid->GetRowCount() != pasted)
        std::printf("added rows, one column sorted: WRONG RESULT\n");
    t.oneByOne = 0;
    return t;
}

void Print(const char* name, int Rows, const TTimes& t, const TTimes& Small)
{
    std::printf("%s, %d rows: step %.3f s, undo %.3f s, redo %.3f s; undo / step %.2f, redo / step %.2f; "
                "undo and redo / at 10,000 rows %.1f and %.1f\n",
                name, Rows, t.step, t.undo, t.redo, t.undo / t.step, t.redo / t.step, t.undo / Small.undo,
                t.redo / Small.redo);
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
    const struct {
        const char* name;
        TTimes (*run)(int);
    } cases[] = {{"every fifth row removed", Removed},
                 {"a fifth of the rows added by a paste", Added},
                 {"a fifth of the rows added, their column sorted alone", AddedThenSortedOneColumn}};
    for (const auto& c : cases) {
        const TTimes small = c.run(10000);
        for (int rows : {10000, 40000, 100000})
            Print(c.name, rows, rows == 10000 ? small : c.run(rows), small);
    }
    return 0;
}
