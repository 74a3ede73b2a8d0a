// Undo of a step costs about what its redo costs: a cut of rows picked one
// by one records a change for every cell it clears beside the rows it takes
// out, and undo puts the rows back with their texts in about one pass over
// the rows, as redo takes them out. Undo and redo are timed in turn in one
// process, round after round, at two sizes, and their ratio is held within
// a small multiple both ways: a cost that grows faster than the rows shows
// as a ratio that grows with them. The history's memory stays flat over
// many cuts undone and redone.
#include "UndoRedoSupport.h"
#include "MemorySupport.h"
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

using namespace datagrid_test;

namespace {

double Seconds()
{
    LARGE_INTEGER frequency, count;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// A shown grid of Rows x 6 cells whose cuts of picked rows take the rows
// out, each cut one undo step.
struct TCutGrid : TShownGrid<> {
    TAdvGridUndoRedo* history = New<TAdvGridUndoRedo>(form);
    explicit TCutGrid(int Rows) : TShownGrid<>(6, Rows)
    {
        grid->SetOptions(grid->GetOptions() + goRowSelect);
        grid->GetNavigation()->SetAllowClipboardAlways(true);
        grid->GetNavigation()->SetClipboardCutAction(caRemove);
        grid->SetUndoRedo(history);
    }
    // Rows First, First + Step ... picked one by one and cut.
    void CutPicked(int First, int Step)
    {
        grid->GetMouseActions()->SetDisjunctRowSelect(true);
        grid->ClearRowSelect();
        for (int r = First; r < grid->GetRowCount(); r += Step)
            grid->SetRowSelect(r, true);
        grid->CutSelectionToClipboard();
        grid->GetMouseActions()->SetDisjunctRowSelect(false);
    }
};

} // namespace

TEST(UndoRedoCost, UndoOfACutOfManyPickedRowsCostsAboutWhatItsRedoCosts)
{
    struct Case {
        const char* name;
        int rows;
        bool sortedAlone;  // a column sorted alone, the history following it, before the cut
    };
    const Case cases[] = {
        {"10,000 rows", 10000, false},
        {"40,000 rows", 40000, false},
        {"40,000 rows, one column sorted alone first", 40000, true},
    };
    // Undo writes the cleared texts back as well as putting the rows back;
    // redo skips the texts of rows it takes out: a few times either way.
    constexpr double Bound = 8;
    constexpr int Rounds = 3;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TCutGrid g(k.rows);
        if (k.sortedAlone) {
            g.history->RegisterChange(2, 1, g->GetCells(2, 1), L"e");
            g->SetCells(2, 1, L"e");
            g->GetSortSettings()->SetSingleColumn(true);
            g->Sort(3, sdDescending);
        }
        const String whole = StoredPicture(g.grid);
        // Each round a cut of its own, so that every undo timed is the first
        // after its cut; the history starts empty again after each.
        std::vector<double> ratios;
        for (int round = 0; round < Rounds; ++round) {
            g.CutPicked(1 + round, 5);
            const int left = g->GetRowCount();
            ASSERT_EQ(left, k.rows - (k.rows - 1 - round + 4) / 5);
            const String cut = StoredPicture(g.grid);
            const double start = Seconds();
            g.history->Undo();
            const double undone = Seconds();
            ASSERT_EQ(g->GetRowCount(), k.rows);
            ASSERT_TRUE(StoredPicture(g.grid) == whole);
            const double redoStart = Seconds();
            g.history->Redo();
            const double redone = Seconds();
            ASSERT_EQ(g->GetRowCount(), left);
            ASSERT_TRUE(StoredPicture(g.grid) == cut);
            ratios.push_back((undone - start) / (redone - redoStart));
            g.history->Undo();
            g.history->Reset();
        }
        std::sort(ratios.begin(), ratios.end());
        const double median = ratios[ratios.size() / 2];
        std::printf("%s: undo / redo of the cut %.2f (of %.2f .. %.2f)\n", k.name, median, ratios.front(),
                    ratios.back());
        EXPECT_LT(median, Bound);
        EXPECT_GT(median, 1 / Bound);
    }
}

// A thousand cuts of picked rows, each undone, redone and undone again, in
// a history held to 64 items: no more memory held after them than before.
TEST(UndoRedoCost, CutsOfPickedRowsUndoneAndRedoneHoldNoMoreMemory)
{
    TCutGrid g(40);
    g.history->SetMaxLevel(64);
    const String whole = StoredPicture(g.grid);
    int round = 0;
    const auto aRound = [&] {
        g.CutPicked(1 + round++ % 5, 7);
        g.history->Undo();
        g.history->Redo();
        g.history->Undo();
    };
    for (int i = 0; i < 20; ++i)
        aRound();
    ASSERT_TRUE(StoredPicture(g.grid) == whole) << "each round is undone whole";
    const SIZE_T before = testing_support::MemoryInUse();
    for (int i = 0; i < 1000; ++i)
        aRound();
    const SIZE_T after = testing_support::MemoryInUse();
    EXPECT_LT(after, before + 64 * 1024) << "held " << before << " bytes before, " << after << " after";
    EXPECT_TRUE(StoredPicture(g.grid) == whole);
    EXPECT_LE(g.history->GetItems()->Count(), 64);
}
