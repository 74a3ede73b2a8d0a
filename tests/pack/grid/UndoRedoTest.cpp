// The history of cell changes: undo and redo singly and by sequence, the
// history kept across undos, its limit, the markers, the grid and history
// letting go of each other; and the base cell checker.
#include "DataGridSupport.h"
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace datagrid_test;

namespace {

// A grid whose every change goes through the history, and a picture of all
// its cells to compare with.
struct THistoryGrid : TFilledGrid<> {
    TAdvGridUndoRedo* history = New<TAdvGridUndoRedo>(nullptr);
    explicit THistoryGrid(int cols = 4) : TFilledGrid<>(cols, 4) { grid->SetUndoRedo(history); }
    ~THistoryGrid() { history->Free(); }
    void Change(int c, int r, const String& text)
    {
        history->RegisterChange(c, r, grid->GetCells(c, r), text);
        grid->SetCells(c, r, text);
    }
    // Every stored cell, hidden columns included.
    std::vector<String> StoredCells() const
    {
        std::vector<String> all;
        for (int r = 0; r < grid->GetRowCount(); ++r)
            for (int c = 0; c < grid->TotalColCount(); ++c)
                all.push_back(grid->GetCells(c, r));
        return all;
    }
    std::vector<String> Cells() const
    {
        std::vector<String> all;
        for (int r = 0; r < grid->GetRowCount(); ++r)
            for (int c = 0; c < grid->GetColCount(); ++c)
                all.push_back(grid->GetCells(c, r));
        return all;
    }
};

} // namespace

TEST(UndoRedo, SingleChangesStayInTheHistory)
{
    THistoryGrid g;
    const auto start = g.Cells();
    g.Change(1, 1, L"A");
    g.Change(1, 2, L"B");
    const auto afterB = g.Cells();
    g.Change(1, 3, L"C");
    g.history->Undo();
    g.history->Undo();
    EXPECT_EQ(g.history->GetLevel(), 1);
    EXPECT_EQ(g->GetCells(1, 2), CellName(1, 2));
    g.Change(2, 1, L"D");
    ASSERT_EQ(g.history->GetItems()->Count(), 4);
    EXPECT_EQ(g.history->GetItems()->Item(3)->GetValue(), L"D");
    EXPECT_EQ(g.history->GetLevel(), 4);
    g.history->Undo();
    EXPECT_EQ(g->GetCells(2, 1), CellName(2, 1));
    EXPECT_EQ(g->GetCells(1, 3), CellName(1, 3));
    g.history->Undo(); // C again, already undone: its old text again
    EXPECT_EQ(g->GetCells(1, 3), CellName(1, 3));
    g.history->Undo();
    g.history->Undo();
    EXPECT_EQ(g.Cells(), start);
    EXPECT_FALSE(g.history->CanUndo());
    g.history->Redo();
    g.history->Redo();
    EXPECT_EQ(g.Cells(), afterB);
    EXPECT_TRUE(g.history->CanRedo());
}

TEST(UndoRedo, SequencesAndTheirMarkers)
{
    struct Case {
        const char* name;
        bool start, stop;
    };
    for (const Case& c : {Case{"start and stop", true, true}, {"stop only", false, true}, {"start only", true, false}}) {
        SCOPED_TRACE(c.name);
        THistoryGrid g;
        g.Change(0, 0, L"before");
        const auto before = g.Cells();
        if (c.start)
            g.history->StartSequence();
        g.Change(1, 1, L"x");
        g.Change(2, 2, L"y");
        if (c.stop)
            g.history->StopSequence();
        const auto after = g.Cells();
        const int count = g.history->GetItems()->Count();
        EXPECT_EQ(g.history->GetLevel(), count);

        // One undo takes the sequence back; the markers touch no cell.
        g.history->Undo();
        if (c.stop && c.start) {
            EXPECT_EQ(g.Cells(), before);
            EXPECT_EQ(g.history->GetLevel(), 1);
        } else if (c.stop) {
            EXPECT_EQ(g->GetCells(0, 0), CellName(0, 0)) << "down to the first item";
            EXPECT_EQ(g.history->GetLevel(), 0);
        } else {
            EXPECT_EQ(g->GetCells(2, 2), CellName(2, 2)) << "one change at a time without a stop";
            g.history->Undo();
            g.history->Undo(); // the start marker itself
            EXPECT_EQ(g.Cells(), before);
            EXPECT_EQ(g.history->GetLevel(), 1);
        }
        // Redo from there brings every change of the sequence back, the
        // last one included, and never passes the count.
        while (g.history->CanRedo())
            g.history->Redo();
        EXPECT_EQ(g.Cells(), after);
        EXPECT_EQ(g.history->GetLevel(), count);
        g.history->Redo();
        EXPECT_EQ(g.history->GetLevel(), count);
    }
}

// A sequence the limit reaches keeps its start in front of what is left
// of it, closed or still recording, and the stop that comes as the limit
// drops items: what is left is still one step. A start that goes (the
// limit leaves one change or none after it, or a reset clears the history
// while it records) leaves no stop behind either; a stop that came alone
// ends a step from the first item. Either way undo and redo walk the same
// steps: a redo gives back exactly what the undo before it took, and the
// next undo takes it again.
TEST(UndoRedo, UndoAndRedoWalkTheSameStepsWhenASequenceLostItsStart)
{
    struct Case {
        const char* name;
        std::function<void(THistoryGrid&)> record;
        bool loneStop;  // the history keeps a stop without its start
        // The cells the first undo gives back their first texts, all at once.
        std::vector<TPoint> restored = {};
    };
    const Case cases[] = {
        {"the limit reaches a closed sequence",
         [](THistoryGrid& g) {
             g.history->StartSequence();
             g.Change(1, 1, L"x");
             g.Change(2, 2, L"y");
             g.history->StopSequence();
             g.history->SetMaxLevel(4);
             g.Change(3, 3, L"z");
             g.history->Undo();
         },
         false},
        {"the limit drops the start of a sequence still recording",
         [](THistoryGrid& g) {
             g.history->SetMaxLevel(3);
             g.history->StartSequence();
             g.Change(1, 1, L"x");
             g.Change(2, 2, L"y");
             g.Change(3, 3, L"z");
             g.history->StopSequence();
         },
         false},
        {"the limit drops items as the stop comes",
         [](THistoryGrid& g) {
             g.history->SetMaxLevel(3);
             g.history->StartSequence();
             g.Change(1, 1, L"x");
             g.Change(2, 2, L"y");
             g.history->StopSequence();
         },
         false,
         {{2, 2}}},
        {"the limit drops items as the stop comes, two changes left",
         [](THistoryGrid& g) {
             g.history->SetMaxLevel(4);
             g.history->StartSequence();
             g.Change(1, 1, L"x");
             g.Change(2, 2, L"y");
             g.Change(3, 3, L"z");
             g.history->StopSequence();
         },
         false,
         {{2, 2}, {3, 3}}},
        {"the limit reaches a sequence still recording, two changes left",
         [](THistoryGrid& g) {
             g.history->SetMaxLevel(4);
             g.history->StartSequence();
             g.Change(1, 1, L"x");
             g.Change(2, 2, L"y");
             g.Change(3, 3, L"z");
             g.Change(0, 3, L"w");
             g.history->StopSequence();
         },
         false,
         {{3, 3}, {0, 3}}},
        {"the limit reaches a closed sequence, two changes left",
         [](THistoryGrid& g) {
             g.history->StartSequence();
             g.Change(1, 1, L"x");
             g.Change(2, 2, L"y");
             g.Change(3, 3, L"z");
             g.history->StopSequence();
             g.history->SetMaxLevel(5);
             g.Change(0, 3, L"w");
             g.history->Undo();
         },
         false,
         {{2, 2}, {3, 3}}},
        {"a limit too small for a sequence and its markers",
         [](THistoryGrid& g) {
             g.history->SetMaxLevel(2);
             g.history->StartSequence();
             g.Change(1, 1, L"x");
             g.history->StopSequence();
         },
         false,
         {{1, 1}}},
        {"a limit of one, a sequence of one change",
         [](THistoryGrid& g) {
             g.history->SetMaxLevel(1);
             g.history->StartSequence();
             g.Change(1, 1, L"x");
             g.history->StopSequence();
         },
         false,
         {{1, 1}}},
        {"a full history, a stop whose start a reset took",
         [](THistoryGrid& g) {
             g.history->SetMaxLevel(2);
             g.history->StartSequence();
             g.history->Reset();
             g.Change(1, 1, L"x");
             g.Change(2, 2, L"y");
             g.history->StopSequence();
             g.history->Undo();
         },
         false,
         {{1, 1}}},
        {"a reset while a sequence records",
         [](THistoryGrid& g) {
             g.history->StartSequence();
             g.Change(0, 0, L"w");
             g.history->Reset();
             g.Change(1, 1, L"x");
             g.Change(2, 2, L"y");
             g.history->StopSequence();
         },
         false},
        {"a stop that came alone",
         [](THistoryGrid& g) {
             g.Change(1, 1, L"x");
             g.Change(2, 2, L"y");
             g.history->StopSequence();
         },
         true},
        {"a stop that came alone after a closed sequence",
         [](THistoryGrid& g) {
             g.history->StartSequence();
             g.Change(1, 1, L"x");
             g.history->StopSequence();
             g.Change(2, 2, L"y");
             g.Change(3, 3, L"z");
             g.history->StopSequence();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        THistoryGrid g;
        c.record(g);
        bool open = false, lone = false;
        for (int i = 0; i < g.history->GetItems()->Count(); ++i) {
            TUndoRedoItem* item = g.history->GetItems()->Item(i);
            lone = lone || (item->GetSequenceStop() && !open);
            open = item->GetSequenceStart() || (open && !item->GetSequenceStop());
        }
        EXPECT_EQ(lone, c.loneStop);
        const int level = g.history->GetLevel();
        const auto done = g.Cells();
        g.history->Undo();
        const int undoneLevel = g.history->GetLevel();
        const auto undone = g.Cells();
        ASSERT_NE(undone, done);
        for (const TPoint& cell : c.restored)
            EXPECT_EQ(g->GetCells(cell.x, cell.y), CellName(cell.x, cell.y)) << cell.x << "," << cell.y;
        g.history->Redo();
        EXPECT_EQ(g.history->GetLevel(), level) << "redone in steps of its own";
        EXPECT_EQ(g.Cells(), done);
        g.history->Undo();
        EXPECT_EQ(g.history->GetLevel(), undoneLevel);
        EXPECT_EQ(g.Cells(), undone);
    }
}

// A sequence still recording (its stop has not come) is undone a change at
// a time, and its start alone as the last step; redo walks the same steps
// back, so that each redo gives back exactly what the undo before it took.
TEST(UndoRedo, UndoAndRedoWalkTheSameStepsInASequenceStillOpen)
{
    struct Case {
        const char* name;
        std::function<void(THistoryGrid&)> record;
        // A change undone before the next was recorded is undone again and
        // then redone: the steps are the same, the texts are not.
        bool sameTexts = true;
    };
    const Case cases[] = {
        {"a start and two changes",
         [](THistoryGrid& g) {
             g.Change(0, 0, L"before");
             g.history->StartSequence();
             g.Change(1, 1, L"x");
             g.Change(2, 2, L"y");
         }},
        {"the history's first item a start",
         [](THistoryGrid& g) {
             g.history->StartSequence();
             g.Change(1, 1, L"x");
             g.Change(2, 2, L"y");
             g.Change(3, 3, L"z");
         }},
        {"nested, the inner one closed",
         [](THistoryGrid& g) {
             g.history->StartSequence();
             g.Change(1, 1, L"x");
             g.history->StartSequence();
             g.Change(2, 2, L"y");
             g.history->StopSequence();
             g.Change(3, 3, L"z");
         }},
        {"after a closed sequence",
         [](THistoryGrid& g) {
             g.history->StartSequence();
             g.Change(1, 1, L"x");
             g.Change(2, 1, L"w");
             g.history->StopSequence();
             g.history->StartSequence();
             g.Change(2, 2, L"y");
             g.Change(3, 3, L"z");
         }},
        {"changes recorded after undoing within it",
         [](THistoryGrid& g) {
             g.history->StartSequence();
             g.Change(1, 1, L"x");
             g.Change(2, 2, L"y");
             g.history->Undo();
             g.Change(3, 3, L"z");
         },
         false},
        {"a start alone",
         [](THistoryGrid& g) {
             g.Change(1, 1, L"x");
             g.history->StartSequence();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        THistoryGrid g;
        c.record(g);
        std::vector<int> levels{g.history->GetLevel()};
        std::vector<std::vector<String>> pictures{g.Cells()};
        for (int guard = g.history->GetItems()->Count(); g.history->CanUndo() && guard > 0; --guard) {
            g.history->Undo();
            levels.push_back(g.history->GetLevel());
            pictures.push_back(g.Cells());
        }
        ASSERT_FALSE(g.history->CanUndo());
        for (size_t k = levels.size() - 1; k > 0; --k) {
            g.history->Redo();
            EXPECT_EQ(g.history->GetLevel(), levels[k - 1]) << "redo " << levels.size() - k;
            if (c.sameTexts)
                EXPECT_EQ(g.Cells(), pictures[k - 1]) << "redo " << levels.size() - k;
        }
        EXPECT_FALSE(g.history->CanRedo());
    }
}

// An empty sequence costs no change at the limit: a start waits for what
// the sequence records before the oldest item makes room for it. Lowering
// the limit drops the oldest items at once, by the rule adding does.
TEST(UndoRedo, TheLimitCountsWhatTheHistoryHolds)
{
    struct Case {
        const char* name;
        int limit;
        std::function<void(THistoryGrid&)> record;
        // The changes left, oldest first, by their new texts; and the level.
        std::vector<String> left;
        int level;
        int items;
    };
    const auto fill = [](THistoryGrid& g) {
        g.Change(1, 1, L"a");
        g.Change(1, 2, L"b");
        g.Change(1, 3, L"c");
    };
    const Case cases[] = {
        {"a start and its stop with nothing between", 3,
         [&](THistoryGrid& g) {
             fill(g);
             g.history->StartSequence();
             g.history->StopSequence();
         },
         {L"a", L"b", L"c"}, 3, 3},
        {"nested empty sequences", 3,
         [&](THistoryGrid& g) {
             fill(g);
             g.history->StartSequence();
             g.history->StartSequence();
             g.history->StopSequence();
             g.history->StopSequence();
         },
         {L"a", L"b", L"c"}, 3, 3},
        {"a start still waiting for a change", 3,
         [&](THistoryGrid& g) {
             fill(g);
             g.history->StartSequence();
         },
         {L"a", L"b", L"c"}, 4, 4},
        {"a start, then a change", 3,
         [&](THistoryGrid& g) {
             fill(g);
             g.history->StartSequence();
             g.Change(2, 1, L"x");
         },
         {L"c", L"x"}, 3, 3},
        {"a cut of no rows", 3,
         [&](THistoryGrid& g) {
             fill(g);
             g->SetOptions(g->GetOptions() + goRowSelect);
             g->GetNavigation()->SetAllowClipboardAlways(true);
             g->GetMouseActions()->SetDisjunctRowSelect(true);
             g->ClearRowSelect();
             g->CutSelectionToClipboard();
         },
         {L"a", L"b", L"c"}, 3, 3},
        {"a limit lowered", 0,
         [&](THistoryGrid& g) {
             fill(g);
             g.history->SetMaxLevel(2);
         },
         {L"b", L"c"}, 2, 2},
        {"a limit lowered below the undone changes", 0,
         [&](THistoryGrid& g) {
             fill(g);
             g.history->Undo();
             g.history->Undo();
             g.history->SetMaxLevel(2);
         },
         {L"b", L"c"}, 0, 2},
        {"a limit lowered onto a closed sequence", 0,
         [&](THistoryGrid& g) {
             g.history->StartSequence();
             fill(g);
             g.history->StopSequence();
             g.Change(2, 1, L"x");
             g.history->SetMaxLevel(5);
         },
         {L"b", L"c", L"x"}, 5, 5},
        {"a limit lowered onto a closed sequence of two changes", 0,
         [&](THistoryGrid& g) {
             g.history->StartSequence();
             g.Change(1, 1, L"a");
             g.Change(1, 2, L"b");
             g.history->StopSequence();
             g.Change(2, 1, L"x");
             g.history->SetMaxLevel(3);
         },
         {L"b", L"x"}, 2, 2},
        {"a limit lowered while a start waits", 0,
         [&](THistoryGrid& g) {
             fill(g);
             g.history->StartSequence();
             g.history->SetMaxLevel(3);
         },
         {L"a", L"b", L"c"}, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        THistoryGrid g;
        g.history->SetMaxLevel(c.limit);
        c.record(g);
        std::vector<String> left;
        for (int i = 0; i < g.history->GetItems()->Count(); ++i)
            if (TUndoRedoItem* item = g.history->GetItems()->Item(i); !item->IsMarker())
                left.push_back(item->GetValue());
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(g.history->GetLevel(), c.level);
        EXPECT_EQ(g.history->GetItems()->Count(), c.items);
        // Undone all the way, the cells the changes left give back their first texts.
        while (g.history->CanUndo())
            g.history->Undo();
        for (int r = 1; r <= 3; ++r)
            if (std::find(c.left.begin(), c.left.end(), String(1, static_cast<wchar_t>(L'a' + r - 1))) != c.left.end())
                EXPECT_EQ(g->GetCells(1, r), CellName(1, r)) << r;
    }
}

TEST(UndoRedo, LimitEventsAndDetaching)
{
    THistoryGrid g;
    g.history->SetMaxLevel(2);
    g.Change(1, 1, L"A");
    g.Change(1, 2, L"B");
    g.Change(1, 3, L"C");
    ASSERT_EQ(g.history->GetItems()->Count(), 2);
    EXPECT_EQ(g.history->GetItems()->Item(0)->GetValue(), L"B");
    EXPECT_EQ(g.history->GetLevel(), 2);

    String seen;
    g.history->OnUndo = [&](TObject*, TBaseGrid*, int Col, int Row, const String& Orig, const String& New) {
        seen = IntToStr(Col) + L"," + IntToStr(Row) + L":" + Orig + L">" + New;
    };
    g.history->Undo();
    EXPECT_EQ(seen, L"1,3:C>" + CellName(1, 3));
    EXPECT_EQ(g->GetRow(), 3);

    // Without a grid nothing moves.
    g->SetUndoRedo(nullptr);
    EXPECT_EQ(g.history->GetGrid(), nullptr);
    g.history->Undo();
    EXPECT_EQ(g.history->GetLevel(), 1);

    // Freeing either side leaves the other without it.
    auto* grid = New<TAdvStringGrid>(nullptr);
    auto* history = New<TAdvGridUndoRedo>(nullptr);
    grid->SetUndoRedo(history);
    history->Free();
    EXPECT_EQ(grid->GetUndoRedo(), nullptr);
    history = New<TAdvGridUndoRedo>(nullptr);
    grid->SetUndoRedo(history);
    grid->Free();
    EXPECT_EQ(history->GetGrid(), nullptr);
    history->Undo();
    history->Free();
}

TEST(UndoRedo, AChangeIsUndoneInItsOwnRowWhereverThatRowWent)
{
    // "zz" typed into row 1's column 2, then the rows change; undo and redo
    // write into row 1's data wherever it is now, and into nothing once it
    // is gone. Column 2 is read down the displayed rows.
    struct Case {
        const char* op;
        std::function<void(TAdvStringGrid*)> run;
        std::vector<String> undone, redone;
        std::function<void(TAdvStringGrid*)> after = [](TAdvStringGrid*) {};
        bool hides = false;  // the row is hidden again before the redo
    };
    const Case cases[] = {
        {"MoveRow(1, 3)", [](TAdvStringGrid* g) { g->MoveRow(1, 3); }, {L"r0c2", L"r2c2", L"r3c2", L"r1c2"},
         {L"r0c2", L"r2c2", L"r3c2", L"zz"}},
        {"MoveRows(1, 3, 1)", [](TAdvStringGrid* g) { g->MoveRows(1, 3, 1); }, {L"r0c2", L"r2c2", L"r1c2", L"r3c2"},
         {L"r0c2", L"r2c2", L"zz", L"r3c2"}},
        {"Sort(0, descending)", [](TAdvStringGrid* g) { g->Sort(0, sdDescending); },
         {L"r0c2", L"r3c2", L"r2c2", L"r1c2"}, {L"r0c2", L"r3c2", L"r2c2", L"zz"}},
        {"InsertRows(1, 1)", [](TAdvStringGrid* g) { g->InsertRows(1, 1); },
         {L"r0c2", L"", L"r1c2", L"r2c2", L"r3c2"}, {L"r0c2", L"", L"zz", L"r2c2", L"r3c2"}},
        {"RemoveRows(1, 1)", [](TAdvStringGrid* g) { g->RemoveRows(1, 1); }, {L"r0c2", L"r2c2", L"r3c2"},
         {L"r0c2", L"r2c2", L"r3c2"}},
        {"HideRow(1), shown after", [](TAdvStringGrid* g) { g->HideRow(1); }, {L"r0c2", L"r1c2", L"r2c2", L"r3c2"},
         {L"r0c2", L"zz", L"r2c2", L"r3c2"}, [](TAdvStringGrid* g) { g->UnHideRowsAll(); }, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.op);
        THistoryGrid g;
        g.Change(2, 1, L"zz");
        k.run(g.grid);
        g.history->Undo();
        k.after(g.grid);
        EXPECT_EQ(ColumnTexts(g.grid, 2), k.undone) << "undone";
        EXPECT_EQ(g.history->GetLevel(), 0);
        if (k.hides)
            k.run(g.grid);
        g.history->Redo();
        k.after(g.grid);
        EXPECT_EQ(ColumnTexts(g.grid, 2), k.redone) << "redone";
        EXPECT_EQ(g.history->GetLevel(), 1);
    }
}

TEST(UndoRedo, AChangeIsUndoneInItsOwnColumnWhereverThatColumnWent)
{
    // "zz" typed into row 1's column 2 of six columns, then the columns
    // change; undo puts "r1c2" back where column 2 is now and touches no
    // other cell, redo brings "zz" back there. Once the column is removed
    // neither writes anything. The current cell goes to the column undone,
    // unless that column is hidden.
    struct Case {
        const char* op;
        std::function<void(TAdvStringGrid*)> run;
        int at;         // the storage column column 2 is now, -1 when removed
        int shownAt;    // its display column, -1 when it is not shown
    };
    const Case cases[] = {
        {"MoveColumn(2, 4)", [](TAdvStringGrid* g) { g->MoveColumn(2, 4); }, 4, 4},
        {"MoveColumn(4, 1)", [](TAdvStringGrid* g) { g->MoveColumn(4, 1); }, 3, 3},
        {"MoveColumn(1, 3)", [](TAdvStringGrid* g) { g->MoveColumn(1, 3); }, 1, 1},
        {"HideColumn(2)", [](TAdvStringGrid* g) { g->HideColumn(2); }, 2, -1},
        {"HideColumn(1), MoveColumn(1, 3)",
         [](TAdvStringGrid* g) {
             g->HideColumn(1);
             g->MoveColumn(1, 3);  // shows real column 2 at the place of real column 4
         },
         4, 3},
        {"HideColumn(3), MoveColumn(3, 1)",
         [](TAdvStringGrid* g) {
             g->HideColumn(3);
             g->MoveColumn(3, 1);  // real column 4 goes before real column 1
         },
         3, 3},
        {"InsertCols(1, 1)", [](TAdvStringGrid* g) { g->InsertCols(1, 1); }, 3, 3},
        {"InsertCols(3, 2)", [](TAdvStringGrid* g) { g->InsertCols(3, 2); }, 2, 2},
        {"RemoveCols(1, 1)", [](TAdvStringGrid* g) { g->RemoveCols(1, 1); }, 1, 1},
        {"RemoveCols(2, 1)", [](TAdvStringGrid* g) { g->RemoveCols(2, 1); }, -1, -1},
        {"RemoveCols(1, 3)", [](TAdvStringGrid* g) { g->RemoveCols(1, 3); }, -1, -1},
        {"MoveColumn(2, 4), RemoveCols(4, 1)",
         [](TAdvStringGrid* g) {
             g->MoveColumn(2, 4);
             g->RemoveCols(4, 1);
         },
         -1, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.op);
        THistoryGrid g(6);
        g.Change(2, 1, L"zz");
        k.run(g.grid);
        const std::vector<String> changed = g.StoredCells();
        const int width = g->TotalColCount();
        if (k.at >= 0)
            ASSERT_EQ(changed[static_cast<size_t>(width + k.at)], L"zz");
        std::vector<String> undone = changed;
        if (k.at >= 0)
            undone[static_cast<size_t>(width + k.at)] = L"r1c2";
        g->SetCol(1);
        g->SetRow(3);
        const int colBefore = g->GetCol();
        g.history->Undo();
        EXPECT_EQ(g.StoredCells(), undone) << "undone";
        EXPECT_EQ(g.history->GetLevel(), 0);
        EXPECT_EQ(g->GetCol(), k.shownAt >= 0 ? k.shownAt : colBefore);
        g.history->Redo();
        EXPECT_EQ(g.StoredCells(), changed) << "redone";
        EXPECT_EQ(g.history->GetLevel(), 1);
    }
}

TEST(UndoRedo, TheBaseCheckerChangesNothing)
{
    TOwned<TAdvStringGridCheck> checker(New<TAdvStringGridCheck>(nullptr));
    EXPECT_EQ(checker->GetLastResult(), mrOk);
    EXPECT_EQ(checker->Correct(1, 2, L"abc"), L"abc");
    checker->SetLastResult(mrCancel);
    EXPECT_EQ(checker->MarkError(1, 2, L"abc"), L"abc");
    EXPECT_EQ(checker->GetLastResult(), mrOk);
    auto* grid = New<TAdvStringGrid>(nullptr);
    grid->SetCellChecker(checker.get());
    EXPECT_EQ(checker->GetGrid(), grid);
    grid->Free();
    EXPECT_EQ(checker->GetGrid(), nullptr);
}

// A limit lowered with changes undone and a sequence still recording keeps
// the newest items, leaves the level among them and stops; no limit (0 or
// below) keeps every item.
TEST(UndoRedo, ALimitLoweredMidwayKeepsTheNewestItemsAndTheLevelAmongThem)
{
    for (const int limit : {-1, 0, 1, 2, 3}) {
        SCOPED_TRACE(limit);
        THistoryGrid g;
        const auto start = g.Cells();
        g.Change(1, 1, L"A");
        g.Change(1, 2, L"B");
        g.Change(1, 3, L"C");
        g.history->Undo();
        g.history->StartSequence();
        g.Change(2, 1, L"D");
        g.Change(2, 2, L"E");
        const int count = g.history->GetItems()->Count();
        g.history->SetMaxLevel(limit);
        if (limit <= 0)
            EXPECT_EQ(g.history->GetItems()->Count(), count);
        else
            EXPECT_LE(g.history->GetItems()->Count(), limit);
        EXPECT_GE(g.history->GetLevel(), 0);
        EXPECT_LE(g.history->GetLevel(), g.history->GetItems()->Count());
        g.history->StopSequence();
        const auto last = g.Cells();
        for (int i = 0; i < 10 && g.history->CanUndo(); ++i)
            g.history->Undo();
        EXPECT_NE(g.Cells(), last) << "the newest change undoes";
        EXPECT_EQ(g->GetCells(2, 2), CellName(2, 2));
        if (limit <= 0)
            EXPECT_EQ(g.Cells(), start);
        for (int i = 0; i < 10 && g.history->CanRedo(); ++i)
            g.history->Redo();
        EXPECT_EQ(g->GetCells(2, 2), L"E");
    }
}

// Undo and redo each tell their handler the cell, the text it holds and the
// text going in, and bring the current cell to the cell they wrote.
TEST(UndoRedo, UndoAndRedoReportTheTextsAndGoToTheCell)
{
    struct Case {
        const char* name;
        bool redo;
        String told;
    };
    const Case cases[] = {
        {"undo", false, L"2,3:new>" + CellName(2, 3)},
        {"redo", true, L"2,3:" + CellName(2, 3) + L">new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        THistoryGrid g;
        g.Change(2, 3, L"new");
        g->SetCol(1);
        g->SetRow(1);
        if (c.redo) {
            g.history->Undo();
            g->SetCol(1);
            g->SetRow(1);
        }
        String undone, redone;
        g.history->OnUndo = [&](TObject*, TBaseGrid* grid, int Col, int Row, const String& Orig, const String& New) {
            EXPECT_EQ(grid, g.grid);
            undone = IntToStr(Col) + L"," + IntToStr(Row) + L":" + Orig + L">" + New;
        };
        g.history->OnRedo = [&](TObject*, TBaseGrid* grid, int Col, int Row, const String& Orig, const String& New) {
            EXPECT_EQ(grid, g.grid);
            redone = IntToStr(Col) + L"," + IntToStr(Row) + L":" + Orig + L">" + New;
        };
        if (c.redo)
            g.history->Redo();
        else
            g.history->Undo();
        EXPECT_EQ(c.redo ? redone : undone, c.told);
        EXPECT_EQ(c.redo ? undone : redone, L"");
        EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), TPoint(2, 3));
    }
}
