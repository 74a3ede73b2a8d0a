// Real OLE drags onto and out of grids: a press on the selection, the real
// mouse walked by SendInput, and the grids' own drop target taking the drop.
// The walk runs on the test's thread, one step per tick of a thread timer,
// which whichever loop runs the messages dispatches, the drag loop too: each
// step is taken at a point that loop has reached, and the next only once the
// loop has seen it (the press handled, the drag started, two drag-overs at a
// new place, the end of the drag), never after a time. Input sent from
// another thread slips: Wine's X11 driver plays the X server's echo of
// another thread's pointer move back as new input, late, and a release then
// lands where the mouse was a step before. A walk that sees nothing for 30
// seconds gives up with Escape so that no test can hang.
#include "CellPictureSupport.h"
#include "GridDragWalker.h"
#include "GridKeyInput.h"
#include "GlobalBlocks.h"
#include "ComObj.h"
#include "ExtCtrls.h"
#include "LateBound.h"
#include "MemorySupport.h"
#include "PictureForms.h"
#include "StdCtrls.h"
#include "Workbook.h"
#include "asgdd.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <shlobj.h>

using namespace datagrid_test;

namespace {

// The grid's history, holding a change of (ACol, ARow) to "zz" made before
// anything moves.
TOwned<TAdvGridUndoRedo> HistoryWithAChange(TAdvStringGrid* g, int ACol, int ARow)
{
    TOwned<TAdvGridUndoRedo> history(New<TAdvGridUndoRedo>(nullptr));
    g->SetUndoRedo(history.get());
    history->RegisterChange(ACol, ARow, g->GetCells(ACol, ARow), L"zz");
    g->SetCells(ACol, ARow, L"zz");
    return history;
}

// Settings of a grid that drags rows out or takes them in, for the tables
// of drops below.
void Removes(TAdvStringGrid* g)
{
    g->GetDragDropSettings()->SetOleRemoveRows(true);
}

void Inserts(TAdvStringGrid* g)
{
    g->GetDragDropSettings()->SetOleInsertRows(true);
}

void InsertsAndRemoves(TAdvStringGrid* g)
{
    Inserts(g);
    Removes(g);
}

void RemovesDisjunct(TAdvStringGrid* g)
{
    Removes(g);
    g->GetMouseActions()->SetDisjunctRowSelect(true);
}

void Nothing(TAdvStringGrid*) {}

// A drag from grid a, into itself or into grid b, each grid set up by its
// road; a holds a change made before the drag, and b, when it is another
// grid, a history of its own. Undo and Redo act on both histories.
struct TDropHistories {
    TDragForm f;
    bool other;
    TAdvStringGrid* a;
    TAdvStringGrid* b;
    TOwned<TAdvGridUndoRedo> history;
    TOwned<TAdvGridUndoRedo> otherHistory{New<TAdvGridUndoRedo>(nullptr)};

    TDropHistories(bool Other, const std::function<void(TAdvStringGrid*)>& Source,
                   const std::function<void(TAdvStringGrid*)>& Target)
        : other(Other), a(AddRowGrid(f, 10, 10)), b(Other ? AddRowGrid(f, 400, 10) : a)
    {
        Source(a);
        if (other)
            Target(b);
        history = HistoryWithAChange(a, 2, 1);
        if (other)
            b->SetUndoRedo(otherHistory.get());
        f.Ready();
    }
    ~TDropHistories()
    {
        a->SetUndoRedo(nullptr);
        b->SetUndoRedo(nullptr);
    }
    void Undo()
    {
        history->Undo();
        if (other)
            otherHistory->Undo();
    }
    void Redo()
    {
        history->Redo();
        if (other)
            otherHistory->Redo();
    }
};

} // namespace

// A move or copy inside one grid is one undo step: undone, the rows the
// drop put in go again and the rows the move took out are back, and a
// change made before the drop goes with its row.
TEST(GridDragDrop, RowsMoveOrCopyInsideAGridAndAMoveIntoTheirOwnRowsIsRefused)
{
    struct Case {
        const char* name;
        bool ctrl;
        int dropRow;
        std::vector<int> column1; // the original rows of column 1 afterwards
        int stopEffect;           // -1: no OnOleDragStop
    };
    const Case cases[] = {
        {"a move up", false, 2, {0, 1, 5, 6, 7, 2, 3, 4, 8, 9, 10, 11}, DROPEFFECT_MOVE},
        {"Ctrl copies", true, 2, {0, 1, 5, 6, 7, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, DROPEFFECT_COPY},
        {"a move into its own rows", false, 7, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDragForm f;
        TAdvStringGrid* g = AddRowGrid(f, 10, 12);
        TDragDropSettings* dd = g->GetDragDropSettings();
        dd->SetOleRemoveRows(true);
        dd->SetOleInsertRows(true);
        const TOwned<TAdvGridUndoRedo> history = HistoryWithAChange(g, 2, 1);
        f.Ready();
        g->SetSelection({1, 5, 3, 7});
        TWatchedDrag drag(g, {g});
        drag.Run(CellCentre(g, 2, 6), {.path = {CellCentre(g, 2, c.dropRow)}, .ctrl = c.ctrl});
        EXPECT_TRUE(drag.signals.started);
        const std::vector<String> expected = Names(1, c.column1);
        EXPECT_EQ(ColumnTexts(g, 1), expected);
        EXPECT_EQ(drag.stop, c.stopEffect);

        while (history->CanUndo())
            history->Undo();
        EXPECT_EQ(ColumnTexts(g, 1), (Names(1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})))
            << "the drop is taken back whole";
        EXPECT_EQ(g->GetCells(2, 1), CellName(2, 1)) << "the change before the drop is undone in its row";
        while (history->CanRedo())
            history->Redo();
        EXPECT_EQ(ColumnTexts(g, 1), expected);
        EXPECT_EQ(g->GetCells(2, 1), L"zz");
        g->SetUndoRedo(nullptr);
    }
}

namespace {

// Every stored cell of a grid, rows in real order, hidden ones too: "51"
// for the text "r5c1", "-" for an empty cell, other texts as they are;
// cells parted by blanks, rows by "|".
String Picture(TAdvStringGrid* g)
{
    String picture;
    for (int r = 0; r < g->TotalRowCount(); ++r) {
        TStrings* hidden = g->GetHiddenRowStrings(r);
        if (r > 0)
            picture += L"|";
        for (int c = 0; c < g->TotalColCount(); ++c) {
            const String text =
                hidden ? (c < hidden->Count() ? hidden->Get(c) : String()) : g->GetCells(c, g->DisplRowIndex(r));
            const bool name = text.size() == 4 && text[0] == L'r' && text[2] == L'c';
            if (c > 0)
                picture += L" ";
            picture += text.empty() ? String(L"-") : name ? text.substr(1, 1) + text.substr(3, 1) : text;
        }
    }
    return picture;
}

// Rows of a four-column grid as Picture writes them: a digit stands for
// that original row whole, "1*" for row 1 with "zz" in column 2, "-" for
// an empty row; any other entry is written as it is.
String Rows(const std::vector<String>& Entries)
{
    String picture;
    for (const String& e : Entries) {
        if (!picture.empty())
            picture += L"|";
        if (e == L"-")
            picture += L"- - - -";
        else if (e == L"1*")
            picture += L"10 11 zz 13";
        else if (e.size() == 1)
            picture += e + L"0 " + e + L"1 " + e + L"2 " + e + L"3";
        else
            picture += e;
    }
    return picture;
}

} // namespace

// Every road by which a drop moves rows or cells, inside one grid and into
// another. A change is made in the source first; the drop is undone by one
// step of each grid's own history, which leaves each grid as it was before
// the drop (nothing of the moved rows is lost), and redone by one step.
TEST(GridDragDrop, EveryMoveByADropIsUndoneAndRedoneWithoutLoss)
{
    struct Case {
        const char* name;
        bool other;                               // dropped into a second grid
        std::function<void(TAdvStringGrid*)> source; // settings of the source grid
        std::function<void(TAdvStringGrid*)> target; // settings of the target grid
        std::vector<int> selected;                // rows selected one by one; none: rows 5 to 7
        POINT from, to;                           // cells pressed and dropped on
        String sourceAfter, targetAfter;          // the pictures after the drop
    };
    const auto removesStream = [](TAdvStringGrid* g) {
        g->GetDragDropSettings()->SetOleRemoveRows(true);
        g->GetNavigation()->SetAllowFmtClipboard(true);
    };
    const auto disjunct = [](TAdvStringGrid* g) { g->GetMouseActions()->SetDisjunctRowSelect(true); };
    const Case cases[] = {
        {"rows removed, dropped over rows 2 to 4 of their grid", false, Removes, Nothing, {}, {2, 6}, {2, 2},
         Rows({L"0", L"1*", L"5", L"6", L"7", L"8", L"9"}), L""},
        {"the same as a cell stream", false, removesStream, Nothing, {}, {1, 6}, {1, 2},
         Rows({L"0", L"1*", L"20 51 52 53", L"30 61 62 63", L"40 71 72 73", L"8", L"9"}), L""},
        {"rows 5 and 7 of a disjunct selection removed, dropped over rows 2 and 3", false, RemovesDisjunct, Nothing,
         {5, 7}, {2, 5}, {2, 2}, Rows({L"0", L"1*", L"5", L"7", L"4", L"6", L"8", L"9"}), L""},
        {"rows removed, put in above row 2 of their grid", false, InsertsAndRemoves, Nothing, {}, {2, 6}, {2, 2},
         Rows({L"0", L"1*", L"5", L"6", L"7", L"2", L"3", L"4", L"8", L"9"}), L""},
        {"rows removed, dropped over rows of another grid", true, Removes, Nothing, {}, {2, 6}, {2, 2},
         Rows({L"0", L"1*", L"2", L"3", L"4", L"8", L"9"}),
         Rows({L"0", L"1", L"5", L"6", L"7", L"5", L"6", L"7", L"8", L"9"})},
        {"rows removed, put in above row 2 of another grid", true, Removes, Inserts, {}, {2, 6}, {2, 2},
         Rows({L"0", L"1*", L"2", L"3", L"4", L"8", L"9"}),
         Rows({L"0", L"1", L"5", L"6", L"7", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9"})},
        {"rows removed as a cell stream, dropped over rows of another grid", true, removesStream,
         [](TAdvStringGrid* g) { g->GetNavigation()->SetAllowFmtClipboard(true); }, {}, {1, 6}, {1, 2},
         Rows({L"0", L"1*", L"2", L"3", L"4", L"8", L"9"}),
         Rows({L"0", L"1", L"20 51 52 53", L"30 61 62 63", L"40 71 72 73", L"5", L"6", L"7", L"8", L"9"})},
        {"rows 5 and 7 of a disjunct selection removed with the cell format on, dropped over rows of another grid",
         true,
         [&](TAdvStringGrid* g) {
             removesStream(g);
             disjunct(g);
         },
         [](TAdvStringGrid* g) { g->GetNavigation()->SetAllowFmtClipboard(true); }, {5, 7}, {2, 5}, {2, 2},
         Rows({L"0", L"1*", L"2", L"3", L"4", L"6", L"8", L"9"}),
         Rows({L"0", L"1", L"5", L"7", L"4", L"5", L"6", L"7", L"8", L"9"})},
        {"rows removed, the pressed cell dropped as rich text into another grid", true, Removes,
         [](TAdvStringGrid* g) { g->GetDragDropSettings()->SetOleDropRTF(true); }, {}, {2, 6}, {2, 2},
         Rows({L"0", L"1*", L"2", L"3", L"4", L"8", L"9"}),
         Rows({L"0", L"1", L"20 21 62 23", L"3", L"4", L"5", L"6", L"7", L"8", L"9"})},
        {"cells cleared, dropped over rows of another grid", true, Nothing, Nothing, {}, {2, 6}, {2, 2},
         Rows({L"0", L"1*", L"2", L"3", L"4", L"50 - - -", L"60 - - -", L"70 - - -", L"8", L"9"}),
         Rows({L"0", L"1", L"5", L"6", L"7", L"5", L"6", L"7", L"8", L"9"})},
        {"rows 5 and 7 of a disjunct selection cleared, dropped over rows of another grid", true, disjunct, Nothing,
         {5, 7}, {2, 5}, {2, 2}, Rows({L"0", L"1*", L"2", L"3", L"4", L"-", L"6", L"-", L"8", L"9"}),
         Rows({L"0", L"1", L"5", L"7", L"4", L"5", L"6", L"7", L"8", L"9"})},
    };
    const bool savedRtf = RTFDropEnabled();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TScopeExit rtf([savedRtf] { SetRTFDropEnabled(savedRtf); });
        TDropHistories d(c.other, c.source, c.target);
        TAdvStringGrid* a = d.a;
        TAdvStringGrid* b = d.b;
        if (c.selected.empty())
            a->SetSelection({1, 5, 3, 7});
        else
            for (int r : c.selected)
                a->SetRowSelect(r, true);
        const String sourceBefore = Picture(a), targetBefore = Picture(b);
        TWatchedDrag drag(a, {b});
        drag.Run(CellCentre(a, c.from.x, c.from.y), {.path = {CellCentre(b, c.to.x, c.to.y)}});
        ASSERT_EQ(drag.stop, DROPEFFECT_MOVE);
        ASSERT_EQ(Picture(a), c.sourceAfter);
        if (c.other)
            ASSERT_EQ(Picture(b), c.targetAfter);

        d.Undo();
        EXPECT_EQ(Picture(a), sourceBefore) << "undone";
        EXPECT_EQ(Picture(b), targetBefore) << "undone";
        d.Redo();
        EXPECT_EQ(Picture(a), c.sourceAfter) << "redone";
        if (c.other)
            EXPECT_EQ(Picture(b), c.targetAfter) << "redone";
        d.history->Undo();
        d.history->Undo();
        EXPECT_EQ(Picture(a), Rows({L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9"}))
            << "the change before the drop is undone after it";
    }
}

// Rows picked one by one and moved inside their grid: a drop whose rows
// would land on one of the picked rows is refused and the grid keeps every
// row (the move would take away what the drop wrote there, and with it a
// moved row); put in between them, or dropped clear of them, they move,
// the picked rows and no others, also where the grid drags its cell format
// (which holds one block of cells).
TEST(GridDragDrop, RowsPickedOneByOneMovedOntoThemselvesAreRefused)
{
    struct Case {
        const char* name;
        std::function<void(TAdvStringGrid*)> settings;
        int dropRow;
        String after; // empty: refused, the grid as it was
    };
    const auto clearsDisjunct = [](TAdvStringGrid* g) { g->GetMouseActions()->SetDisjunctRowSelect(true); };
    const auto insertsDisjunct = [](TAdvStringGrid* g) {
        InsertsAndRemoves(g);
        g->GetMouseActions()->SetDisjunctRowSelect(true);
    };
    const auto removesStream = [](TAdvStringGrid* g) {
        RemovesDisjunct(g);
        g->GetNavigation()->SetAllowFmtClipboard(true);
    };
    const Case cases[] = {
        {"removed, dropped over rows 5 and 6", RemovesDisjunct, 5, L""},
        {"removed, dropped over rows 4 and 5", RemovesDisjunct, 4, L""},
        {"removed, dropped over rows 6 and 7", RemovesDisjunct, 6, L""},
        {"cleared, dropped over rows 4 and 5", clearsDisjunct, 4, L""},
        {"removed with the cell format on, dropped over rows 4 and 5", removesStream, 4, L""},
        {"removed, dropped over rows 8 and 9", RemovesDisjunct, 8,
         Rows({L"0", L"1*", L"2", L"3", L"4", L"6", L"5", L"7"})},
        {"removed with the cell format on, dropped over rows 8 and 9", removesStream, 8,
         Rows({L"0", L"1*", L"2", L"3", L"4", L"6", L"5", L"7"})},
        {"removed, put in above row 6", insertsDisjunct, 6,
         Rows({L"0", L"1*", L"2", L"3", L"4", L"5", L"7", L"6", L"8", L"9"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDropHistories d(false, c.settings, Nothing);
        TAdvStringGrid* a = d.a;
        a->SetRowSelect(5, true);
        a->SetRowSelect(7, true);
        const String before = Picture(a);
        TWatchedDrag drag(a, {a});
        drag.Run(CellCentre(a, 2, 5), {.path = {CellCentre(a, 2, c.dropRow)}});
        EXPECT_TRUE(drag.signals.started);
        if (c.after.empty()) {
            EXPECT_EQ(Picture(a), before) << "refused: every row kept";
            EXPECT_NE(drag.stop, DROPEFFECT_MOVE) << "no move reported";
        } else {
            EXPECT_EQ(Picture(a), c.after);
            EXPECT_EQ(drag.stop, DROPEFFECT_MOVE);
        }
    }
}

// The rows a drop put in or took out are taken out or put back by undo
// wherever they are when it comes: hidden by a filter or by hand, or moved
// by a sort. Undone, each grid holds the rows it held before the drop (put
// in order again after a sort), and redone right after, the rows of just
// before the undo, hidden where they were.
TEST(GridDragDrop, RowsADropPutInOrTookOutAreUndoneWhereverTheyAre)
{
    struct Road {
        const char* name;
        bool other;
        std::function<void(TAdvStringGrid*)> source, target;
    };
    const Road roads[] = {
        {"rows 5 to 7 moved above row 2 of their grid", false, InsertsAndRemoves, Nothing},
        {"rows 5 to 7 moved above row 2 of another grid", true, Removes, Inserts},
        {"rows 5 to 7 moved over rows 2 to 4 of another grid", true, Removes, Nothing},
    };
    struct Condition {
        const char* name;
        std::function<void(TAdvStringGrid*)> run;
    };
    const Condition conditions[] = {
        // Hides the rows 4 and 8 beside those taken out, and the copies of 5 to 7 put in.
        {"a filter on column 1",
         [](TAdvStringGrid* g) {
             TFilterData* data = g->GetFilter()->Add();
             data->SetColumn(1);
             data->SetCondition(L"r1*|r2*|r3*|r9*");
             g->SetFilterActive(true);
         }},
        {"real rows 2 to 5 hidden", [](TAdvStringGrid* g) { g->HideRows(2, 5); }},
        {"sorted down by column 1", [](TAdvStringGrid* g) { g->Sort(1, sdDescending); }},
    };
    for (const Road& road : roads)
        for (const Condition& condition : conditions) {
            SCOPED_TRACE(std::string(road.name) + ", " + condition.name);
            TDropHistories d(road.other, road.source, road.target);
            TAdvStringGrid* a = d.a;
            TAdvStringGrid* b = d.b;
            a->SetSelection({1, 5, 3, 7});
            const String sourceBefore = Picture(a), targetBefore = Picture(b);
            TWatchedDrag drag(a, {b});
            drag.Run(CellCentre(a, 2, 6), {.path = {CellCentre(b, 2, 2)}});
            ASSERT_EQ(drag.stop, DROPEFFECT_MOVE);
            condition.run(a);
            if (road.other)
                condition.run(b);
            const String sourceDropped = Picture(a), targetDropped = Picture(b);
            const int sourceHidden = a->NumHiddenRows(), targetHidden = b->NumHiddenRows();

            d.Undo();
            EXPECT_EQ(a->TotalRowCount(), 10);
            EXPECT_EQ(b->TotalRowCount(), 10);
            d.Redo();
            EXPECT_EQ(Picture(a), sourceDropped) << "redone";
            EXPECT_EQ(Picture(b), targetDropped) << "redone";
            EXPECT_EQ(a->NumHiddenRows(), sourceHidden) << "redone";
            EXPECT_EQ(b->NumHiddenRows(), targetHidden) << "redone";
            d.Undo();
            // Rows a sort moved come back in their first order by a sort up.
            a->SetFilterActive(false);
            a->UnHideRowsAll();
            a->Sort(1, sdAscending);
            EXPECT_EQ(Picture(a), sourceBefore) << "undone";
            if (road.other) {
                b->SetFilterActive(false);
                b->UnHideRowsAll();
                b->Sort(1, sdAscending);
                EXPECT_EQ(Picture(b), targetBefore) << "undone";
            }
        }
}

namespace {

// The rows a step removes, as the road picks them on the screen.
enum class TPick { Range, Disjunct, AllShown };

// Picture without the rows whose first cell is one of First (the rows a
// step took out), the others in their order.
String Without(const String& Picture, const std::vector<String>& First)
{
    String kept;
    size_t start = 0;
    while (start <= Picture.size()) {
        size_t end = Picture.find(L'|', start);
        if (end == String::npos)
            end = Picture.size();
        const String row = Picture.substr(start, end - start);
        const String first = row.substr(0, row.find(L' '));
        if (std::find(First.begin(), First.end(), first) == First.end())
            kept += (kept.empty() ? L"" : L"|") + row;
        start = end + 1;
    }
    return kept;
}

} // namespace

// Rows a step takes out while rows kept out of sight (by hand or by a
// filter) stand between them and the next shown row come back by undo
// before those hidden rows, where they stood: with every row read in real
// order, hidden ones too, undo gives back the table of before the step and
// redo the table of after it, on every road that takes rows out and
// records it.
TEST(GridDragDrop, RowsAStepTookOutComeBackBeforeTheHiddenRowsThatFollowedThem)
{
    struct Road {
        const char* name;
        TPick pick;
        bool own;                                     // the rows go into their own grid again
        bool other;                                   // the rows go into a second grid
        std::function<void(TAdvStringGrid*)> source, target;
        // On the rows picked; false when the step could not be taken.
        std::function<bool(TDropHistories&, const std::vector<int>&)> run;
    };
    const auto cuts = [](TAdvStringGrid* g) { g->GetNavigation()->SetClipboardCutAction(caRemove); };
    const auto cutsDisjunct = [](TAdvStringGrid* g) {
        g->GetNavigation()->SetClipboardCutAction(caRemove);
        g->GetMouseActions()->SetDisjunctRowSelect(true);
    };
    // A drag pressed on display row Row, dropped on row 2 of the target.
    const auto dragFrom = [](int Row) {
        return [Row](TDropHistories& d, const std::vector<int>&) {
            TWatchedDrag drag(d.a, {d.b});
            drag.Run(CellCentre(d.a, 2, Row), {.path = {CellCentre(d.b, 2, 2)}});
            return drag.stop == DROPEFFECT_MOVE;
        };
    };
    const Road roads[] = {
        {"a cut of the selected rows with caRemove", TPick::Range, false, false, cuts, Nothing,
         [](TDropHistories& d, const std::vector<int>&) {
             d.a->CutSelectionToClipboard();
             return true;
         }},
        {"a cut of rows picked one by one with caRemove", TPick::Disjunct, false, false, cutsDisjunct, Nothing,
         [](TDropHistories& d, const std::vector<int>&) {
             d.a->CutSelectionToClipboard();
             return true;
         }},
        {"a cut of the whole grid but its fixed row with caRemove", TPick::AllShown, false, false,
         [](TAdvStringGrid* g) {
             g->GetNavigation()->SetClipboardCutAction(caRemove);
             g->SetSaveFixedCells(false);
         },
         Nothing,
         [](TDropHistories& d, const std::vector<int>&) {
             d.a->CutToClipboard();
             return true;
         }},
        {"rows recorded by code, then removed", TPick::Disjunct, false, false, Nothing, Nothing,
         [](TDropHistories& d, const std::vector<int>& Picked) {
             TOwned<TIntList> rows(New<TIntList>(0, 0));
             d.history->StartSequence();
             for (int r : Picked) {
                 d.history->RegisterRowRemoved(r);
                 rows->Add(r);
             }
             d.a->RemoveRowList(rows.get());
             d.history->StopSequence();
             return true;
         }},
        {"the rows moved above row 2 of their grid", TPick::Range, true, false, InsertsAndRemoves, Nothing,
         dragFrom(6)},
        {"the rows moved over rows 2 to 4 of their grid", TPick::Range, true, false, Removes, Nothing, dragFrom(6)},
        {"rows picked one by one moved over rows of their grid", TPick::Disjunct, true, false, RemovesDisjunct, Nothing,
         dragFrom(5)},
        {"the rows moved into another grid", TPick::Range, false, true, Removes, Nothing, dragFrom(6)},
        {"rows picked one by one moved into another grid", TPick::Disjunct, false, true, RemovesDisjunct, Nothing,
         dragFrom(5)},
    };
    struct Condition {
        const char* name;
        std::function<void(TAdvStringGrid*)> before;  // the step
        std::function<void(TAdvStringGrid*)> after;   // the step, before the undo
    };
    const auto none = [](TAdvStringGrid*) {};
    const auto filterOutRow8 = [](TAdvStringGrid* g) {
        TFilterData* data = g->GetFilter()->Add();
        data->SetColumn(1);
        data->SetCondition(L"r1*|r2*|r3*|r4*|r5*|r6*|r7*|r9*");
        g->SetFilterActive(true);
    };
    // Display rows 5 to 7 (or 5 and 7) are picked after each condition.
    const Condition conditions[] = {
        {"nothing hidden", none, none},
        {"real row 8 hidden, after the rows", [](TAdvStringGrid* g) { g->HideRows(8, 8); }, none},
        {"real rows 8 and 9 hidden, nothing shown after the rows", [](TAdvStringGrid* g) { g->HideRows(8, 9); },
         none},
        {"a filter hides real row 8, after the rows", filterOutRow8, none},
        {"real row 6 hidden, among the rows", [](TAdvStringGrid* g) { g->HideRows(6, 6); }, none},
        {"real row 4 hidden, before the rows", [](TAdvStringGrid* g) { g->HideRows(4, 4); }, none},
        {"sorted down by column 1", [](TAdvStringGrid* g) { g->Sort(1, sdDescending); }, none},
        {"sorted down by column 1, then real row 8 hidden",
         [](TAdvStringGrid* g) {
             g->Sort(1, sdDescending);
             g->HideRows(8, 8);
         },
         none},
        {"real row 8 hidden, shown again before the undo", [](TAdvStringGrid* g) { g->HideRows(8, 8); },
         [](TAdvStringGrid* g) { g->UnHideRowsAll(); }},
        {"a filter hides real row 8, taken off before the undo", filterOutRow8,
         [](TAdvStringGrid* g) { g->SetFilterActive(false); }},
    };
    for (const Road& road : roads)
        for (const Condition& condition : conditions) {
            SCOPED_TRACE(std::string(road.name) + ", " + condition.name);
            TDropHistories d(road.other, road.source, road.target);
            TAdvStringGrid* a = d.a;
            TAdvStringGrid* b = d.b;
            condition.before(a);
            std::vector<int> picked;
            if (road.pick == TPick::Range) {
                a->SetSelection({1, 5, 3, 7});
                picked = {5, 6, 7};
            } else if (road.pick == TPick::Disjunct) {
                picked = {5, 7};
                for (int r : picked)
                    a->SetRowSelect(r, true);
            } else {
                for (int r = a->GetFixedRows(); r < a->GetRowCount(); ++r)
                    picked.push_back(r);
            }
            std::vector<String> pickedFirst;
            for (int r : picked)
                pickedFirst.push_back(a->GetCells(0, r).substr(1, 1) + L"0");
            const String sourceBefore = Picture(a), targetBefore = Picture(b);
            const int hiddenBefore = a->NumHiddenRows();
            const bool done = road.run(d, picked);
            const String sourceAfter = Picture(a), targetAfter = Picture(b);
            EXPECT_TRUE(done) << "the rows were taken out";
            // A move inside one grid puts the rows in again elsewhere.
            if (!road.own) {
                EXPECT_EQ(sourceAfter, Without(sourceBefore, pickedFirst)) << "the picked rows taken out";
            }
            EXPECT_EQ(a->NumHiddenRows(), hiddenBefore);
            condition.after(a);
            const int hiddenAfter = a->NumHiddenRows();

            // Another grid's picture is checked with the source's.
            const auto check = [&](const String& Source, const String& Target, const char* What) {
                EXPECT_EQ(Picture(a), Source) << What;
                if (road.other) {
                    EXPECT_EQ(Picture(b), Target) << What;
                }
            };
            d.Undo();
            check(sourceBefore, targetBefore, "undone");
            EXPECT_EQ(a->NumHiddenRows(), hiddenAfter) << "the rows come back shown";
            d.Redo();
            check(sourceAfter, targetAfter, "redone");
            d.Undo();
            check(sourceBefore, targetBefore, "undone again");
        }
}

// A move of rows picked one by one keeps, while it clears them, the cells
// of those rows only: what the source holds while it clears does not grow
// with the rows it does not move (1,000 rows of 4,000-character texts here).
TEST(GridDragDrop, AMoveOfRowsPickedOneByOneKeepsOnlyTheirCellsWhileItClears)
{
    TDragForm f;
    TAdvStringGrid* a = AddRowGrid(f, 10, 1000);
    TAdvStringGrid* b = AddRowGrid(f, 400, 10);
    a->GetMouseActions()->SetDisjunctRowSelect(true);
    const String text(4000, L'x');
    for (int r = 10; r < a->GetRowCount(); ++r)
        for (int c = 0; c < a->GetColCount(); ++c)
            a->SetCells(c, r, text);
    const TOwned<TAdvGridUndoRedo> history = HistoryWithAChange(a, 2, 1);
    f.Ready();
    a->SetRowSelect(5, true);
    a->SetRowSelect(7, true);
    SIZE_T atDrop = 0, whileClearing = 0;
    b->OnOleDropped = [&](TObject*, const TGridRect&) { atDrop = testing_support::MemoryInUse(); };
    a->OnCellsChanged = [&](TObject*, const TRect&) {
        whileClearing = std::max(whileClearing, testing_support::MemoryInUse());
    };
    TWatchedDrag drag(a, {b});
    drag.Run(CellCentre(a, 2, 5), {.path = {CellCentre(b, 2, 2)}});
    a->OnCellsChanged = nullptr;
    ASSERT_EQ(drag.stop, DROPEFFECT_MOVE);
    ASSERT_EQ(b->GetCells(1, 3), CellName(1, 7));
    ASSERT_EQ(a->GetCells(1, 7), L"");
    ASSERT_GT(atDrop, 0u);
    ASSERT_GT(whileClearing, 0u);
    // The other rows hold about 30 MB of text: a copy of them would show.
    EXPECT_LT(whileClearing, atDrop + 2 * 1024 * 1024)
        << "held " << atDrop << " bytes at the drop, " << whileClearing << " while clearing";
    history->Undo();
    EXPECT_EQ(a->GetCells(1, 5), CellName(1, 5));
    EXPECT_EQ(a->GetCells(1, 7), CellName(1, 7));
    EXPECT_EQ(a->GetCells(2, 1), L"zz");
    a->SetUndoRedo(nullptr);
}

TEST(GridDragDrop, RowsDroppedBelowTheLastRowAreAppendedAndAMoveClearsTheSource)
{
    TDragForm f;
    TAdvStringGrid* a = AddRowGrid(f, 10, 12);
    TAdvStringGrid* b = AddRowGrid(f, 400, 4);
    TDragDropSettings* dd = b->GetDragDropSettings();
    dd->SetOleAppendRows(true);
    dd->SetOleInsertRows(true);
    f.Ready();
    a->SetSelection({1, 5, 3, 7});
    TWatchedDrag drag(a, {b});
    const TRect last = b->CellRect(1, 3);
    const POINT belowLast = b->ClientToScreen(POINT{(last.left + last.right) / 2, last.bottom + 40});
    drag.Run(CellCentre(a, 2, 6), {.path = {belowLast}});
    EXPECT_EQ(b->GetRowCount(), 7);
    EXPECT_EQ(ColumnTexts(b, 1), (Names(1, {0, 1, 2, 3, 5, 6, 7})));
    EXPECT_EQ(b->GetCells(0, 4), CellName(0, 5)) << "whole rows, from column 0";
    EXPECT_EQ(drag.stop, DROPEFFECT_MOVE);
    EXPECT_EQ(a->GetRowCount(), 12);
    EXPECT_EQ(a->GetCells(1, 6), L"") << "the moved cells were cleared";
    EXPECT_EQ(a->GetCells(1, 4), CellName(1, 4));
}

// A move inside one grid is undone in two steps, as a cut and a paste are:
// the first brings the moved cells back, the second takes the drop back,
// and a change made before the move is undone in its own cell afterwards.
TEST(GridDragDrop, AMoveInsideAGridIsUndoneCellsFirstThenTheDrop)
{
    TDragForm f;
    TAdvStringGrid* g = AddRowGrid(f, 10, 12);
    const TOwned<TAdvGridUndoRedo> history = HistoryWithAChange(g, 2, 6);
    f.Ready();
    g->SetSelection({1, 5, 3, 7});
    TWatchedDrag drag(g, {g});
    drag.Run(CellCentre(g, 2, 6), {.path = {CellCentre(g, 2, 9)}});
    ASSERT_EQ(drag.stop, DROPEFFECT_MOVE);
    const auto column = [g](int c) { return ColumnTexts(g, c); };
    ASSERT_EQ(column(1), (Names(1, {0, 1, 2, 3, 4, -1, -1, -1, 8, 5, 6, 7})));
    ASSERT_EQ(g->GetCells(2, 10), L"zz");

    history->Undo();
    EXPECT_EQ(column(1), (Names(1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7}))) << "the moved cells are back";
    EXPECT_EQ(g->GetCells(2, 6), L"zz");
    EXPECT_EQ(g->GetCells(2, 10), L"zz");
    history->Undo();
    EXPECT_EQ(column(1), (Names(1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}))) << "the drop is taken back";
    EXPECT_EQ(g->GetCells(2, 10), CellName(2, 10));
    EXPECT_EQ(g->GetCells(2, 6), L"zz");
    history->Undo();
    EXPECT_EQ(column(2), (Names(2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}))) << "the change before the move";
    g->SetUndoRedo(nullptr);
}

TEST(GridDragDrop, HoveringTheHeaderScrollsUpAndReleasingThereDropsNothing)
{
    TDragForm f;
    TAdvStringGrid* a = AddRowGrid(f, 10, 12);
    TAdvStringGrid* b = AddRowGrid(f, 400, 40);
    f.Ready();
    b->SetTopRow(10);
    a->SetSelection({1, 5, 3, 5});
    TWatchedDrag drag(a, {b});
    drag.Run(CellCentre(a, 2, 5), {.path = {CellCentre(b, 2, 0)}});
    EXPECT_LT(b->GetTopRow(), 10) << "one row up per drag-over on the header";
    EXPECT_EQ(drag.stop, -1) << "no drop on the header";
    EXPECT_EQ(a->GetCells(1, 5), CellName(1, 5));
    EXPECT_EQ(b->GetRowCount(), 40);
}

TEST(GridDragDrop, AColumnDraggedByItsHeaderIsReordered)
{
    TDragForm f;
    TAdvStringGrid* g = AddColumnGrid(f);
    f.Ready();
    TWatchedDrag drag(g, {g});
    int droppedCol = -1;
    g->OnOleDropCol = [&](TObject*, int, int ACol, int) { droppedCol = ACol; };
    drag.Run(CellCentre(g, 1, 0), {.path = {CellCentre(g, 3, 0)}});
    EXPECT_EQ(droppedCol, 3);
    EXPECT_EQ(g->GetCells(3, 2), CellName(1, 2));
    EXPECT_EQ(g->GetCells(1, 2), CellName(2, 2));
}

TEST(GridDragDrop, TheDragImageFollowsTheCursorAndGoesWithTheRelease)
{
    TDragForm f;
    TAdvStringGrid* a = AddRowGrid(f, 10, 12);
    TAdvStringGrid* b = AddRowGrid(f, 400, 12);
    f.Ready();
    a->SetSelection({1, 3, 3, 4});
    TWatchedDrag drag(a, {b});
    const HWND& shown = drag.signals.image;
    bool followed = false;
    const auto follows = [&] {
        POINT cursor{};
        GetCursorPos(&cursor);
        RECT image{};
        followed = shown && IsWindowVisible(shown) && GetWindowRect(shown, &image) && image.left == cursor.x + 4 &&
                   image.top == cursor.y + 4;
        return followed;
    };
    drag.Run(CellCentre(a, 2, 3),
             {.path = {CellCentre(b, 2, 5), CellCentre(b, 2, 7)}, .escape = true, .awaitAtEnd = follows});
    EXPECT_TRUE(followed) << "4 pixels right of and below the cursor";
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(IsWindow(shown)) << "gone after the drag";
    EXPECT_EQ(drag.stop, -1) << "Escape drops nothing";
    EXPECT_EQ(b->GetCells(1, 5), CellName(1, 5));
}

// --- drops from another window ----------------------------------------------------------------

namespace {

// A data object of another program: the given blocks, each a fresh copy.
class TOtherProgramData : public TAsgComObject<IDataObject> {
public:
    std::vector<std::pair<UINT, std::string>> blocks;
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* In, STGMEDIUM* Medium) override
    {
        *Medium = STGMEDIUM{};
        for (const auto& [format, bytes] : blocks)
            if (format == In->cfFormat && (In->tymed & TYMED_HGLOBAL)) {
                TGlobalMemory block = GlobalBlockOf(bytes);
                if (!block)
                    return E_OUTOFMEMORY;
                Medium->tymed = TYMED_HGLOBAL;
                Medium->hGlobal = block.Release();
                return S_OK;
            }
        return DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* In) override
    {
        for (const auto& block : blocks)
            if (block.first == In->cfFormat)
                return S_OK;
        return DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD Direction, IEnumFORMATETC** Enum) override
    {
        *Enum = nullptr;
        if (Direction != DATADIR_GET)
            return E_NOTIMPL;
        std::vector<FORMATETC> list;
        for (const auto& block : blocks)
            list.push_back(FORMATETC{static_cast<CLIPFORMAT>(block.first), nullptr, DVASPECT_CONTENT, -1,
                                     TYMED_HGLOBAL});
        return SHCreateStdEnumFmtEtc(static_cast<UINT>(list.size()), list.data(), Enum);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
};

std::string WideBytes(const String& Text)
{
    return std::string(reinterpret_cast<const char*>(Text.c_str()), (Text.size() + 1) * sizeof(wchar_t));
}

// A CF_HDROP block naming the files.
std::string FileDrop(const std::vector<String>& Files)
{
    DROPFILES header{};
    header.pFiles = sizeof header;
    header.fWide = TRUE;
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    for (const String& file : Files)
        bytes += WideBytes(file);
    bytes += std::string(sizeof(wchar_t), '\0');
    return bytes;
}

// A panel of another window that drags the data object when pressed.
struct TOtherWindow {
    TPanel* panel = nullptr;
    TComPtr<TOtherProgramData> data{new TOtherProgramData};
    TOtherWindow(TForm* Form)
    {
        panel = New<TPanel>(Form);
        panel->SetParent(Form);
        panel->SetBounds(10, 420, 200, 60);
    }
    void Run(TDragSignals& s, TAdvStringGrid* Target, POINT Over)
    {
        Target->OnOleDragOver = [&s](TObject*, int, int, bool&) { ++s.overs; };
        panel->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
            s.pressed = true;
            s.started = true;
            TComPtr<TASGDropSource> source(new TASGDropSource);
            DWORD effect = 0;
            DoDragDrop(data.Get(), source.Get(), DROPEFFECT_COPY, &effect);
            s.ended = true;
        };
        Drag(s, panel->ClientToScreen(POINT{100, 30}), {.path = {Over}});
    }
};

} // namespace

TEST(GridDragDrop, TextFromAnotherWindowIsPastedAtTheCell)
{
    TDragForm f;
    TAdvStringGrid* b = f.AddGrid(400, 5, 8);
    b->GetDragDropSettings()->SetOleDropTarget(true);
    b->GetNavigation()->SetAllowClipboardAlways(true);
    TOtherWindow other(f.form.get());
    other.data->blocks = {{CF_UNICODETEXT, WideBytes(L"x\ty")}};
    f.Ready();
    TGridRect dropped{-1, -1, -1, -1};
    b->OnOleDropped = [&](TObject*, const TGridRect& R) { dropped = R; };
    TDragSignals s;
    other.Run(s, b, CellCentre(b, 2, 3));
    EXPECT_EQ(b->GetCells(2, 3), L"x");
    EXPECT_EQ(b->GetCells(3, 3), L"y");
    EXPECT_EQ(dropped.Left, 2);
    EXPECT_EQ(dropped.Top, 3);
    EXPECT_EQ(dropped.Right, 3);
}

// A grid left with one column, which FixedColAlways reads as fixed: text
// dropped onto it lands in that column, whatever the settings that start a
// drop at the first normal column, and the selection stays on the grid.
TEST(GridDragDrop, TextDroppedOnTheOnlyColumnReadAsFixedLandsThere)
{
    const struct {
        const char* Name;
        bool RowSelect;
        bool EntireRows;
        bool BelowLastRow;  // dropped under the last row, appended
        int Row;            // where the text lands
    } cases[] = {
        {"onto a cell", false, false, false, 3},
        {"onto a cell, whole rows selected", true, false, false, 3},
        {"onto a cell, whole rows dropped", true, true, false, 3},
        {"under the last row, appended", false, true, true, 6},
        {"under the last row, appended, whole rows selected", true, true, true, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDragForm f;
        TAdvStringGrid* b = f.AddGrid(400, 5, 6);
        b->SetFixedColAlways(true);
        b->RemoveCols(1, 4);
        ASSERT_EQ(b->GetColCount(), 1);
        ASSERT_EQ(b->GetFixedCols(), 1);
        if (c.RowSelect)
            b->SetOptions(b->GetOptions() + goRowSelect);
        TDragDropSettings* dd = b->GetDragDropSettings();
        dd->SetOleDropTarget(true);
        dd->SetOleEntireRows(c.EntireRows);
        dd->SetOleAppendRows(c.BelowLastRow);
        dd->SetOleInsertRows(c.BelowLastRow);
        b->GetNavigation()->SetAllowClipboardAlways(true);
        TOtherWindow other(f.form.get());
        other.data->blocks = {{CF_UNICODETEXT, WideBytes(L"x")}};
        f.Ready();
        POINT over = CellCentre(b, 0, 3);
        if (c.BelowLastRow) {
            const TRect last = b->CellRect(0, b->GetRowCount() - 1);
            over = b->ClientToScreen(POINT{(last.left + last.right) / 2, last.bottom + 40});
        }
        TDragSignals s;
        other.Run(s, b, over);
        EXPECT_TRUE(s.ended);
        EXPECT_EQ(b->GetColCount(), 1);
        if (b->GetRowCount() <= c.Row) {
            ADD_FAILURE() << "the grid has " << b->GetRowCount() << " rows";
            continue;
        }
        EXPECT_EQ(b->GetCells(0, c.Row), L"x") << "the dropped text is in the only column";
        const TGridRect sel = b->GetSelection();
        EXPECT_EQ(sel.Left, 0);
        EXPECT_EQ(sel.Right, 0);
        EXPECT_EQ(sel.Top, c.Row);
        EXPECT_GE(b->GetCol(), 0);
        EXPECT_LT(b->GetCol(), 1);
    }
}

TEST(GridDragDrop, RichTextLinksAndCellBlocksFromAnotherWindowLandInTheCell)
{
    const UINT rtfFormat = RegisterClipboardFormatW(L"Rich Text Format");
    const UINT urlFormat = RegisterClipboardFormatW(L"UniformResourceLocator");
    const UINT cellsFormat = RegisterClipboardFormatW(L"TAdvStringGrid Cells");
    // Two cells of another grid, as its cell stream.
    TFilledGrid<> source(4, 4);
    source->SetCells(1, 1, L"first");
    source->SetCells(2, 1, L"second");
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    source->SaveRectToBinStream(TRect(1, 1, 2, 1), stream.get());
    // A dragged block starts with its length in an eight-byte head.
    auto dragged = [](const std::string& stream) {
        const auto size = static_cast<uint32_t>(stream.size());
        std::string block(8, '\0');
        std::memcpy(block.data(), &size, sizeof size);
        return block + stream;
    };
    const std::string cells = dragged(testing_support::BytesOf(stream.get()));
    // A cell whose icon states its image 0x20000040 high, which the platform
    // would read far past its data.
    const std::string tallIcon = dragged(CellsWithIconFile(
        testing_support::FileBytes(testing_support::SourceDir() + L"\\tests\\fixtures\\vcl\\tall-header.ico")));
    // A cell whose picture is a JPEG with a marker of no length before its
    // frame, at its own size and stating 4200 x 4200 pixels.
    const auto withPhoto = [&](uint32_t side) {
        return dragged(CellsWithPicture(
            pictureforms::JpegWith(false, std::string("\xFF\x01", 2), true, side, side * 2 / 3), L".jpg"));
    };
    const std::string rtf = "{\\rtf1\\ansi dropped}";
    struct Case {
        const char* name;
        std::vector<std::pair<UINT, std::string>> blocks;
        bool richText;
        std::vector<std::pair<TPoint, String>> expected;
        bool urlEvent;
    };
    const Case cases[] = {
        {"rich text, accepted", {{rtfFormat, rtf + '\0'}}, true, {{{2, 3}, L"{\\rtf1\\ansi dropped}"}}, false},
        {"a link with its text", {{urlFormat, "http://host/x\0"}, {CF_UNICODETEXT, WideBytes(L"http://host/x")}},
         false, {{{2, 3}, L"http://host/x"}}, true},
        {"a block of cells", {{cellsFormat, cells}}, false, {{{2, 3}, L"first"}, {{3, 3}, L"second"}}, false},
        {"a block of cells with a crafted icon: nothing", {{cellsFormat, tallIcon}}, false,
         {{{2, 3}, CellName(2, 3)}}, false},
        {"a block of cells with a picture", {{cellsFormat, withPhoto(24)}}, false, {{{2, 3}, CellName(0, 0)}}, false},
        {"a block of cells with a picture over the limit: nothing", {{cellsFormat, withPhoto(4200)}}, false,
         {{{2, 3}, CellName(2, 3)}}, false},
    };
    const bool savedRtf = RTFDropEnabled();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDragForm f;
        TAdvStringGrid* b = f.AddGrid(400, 5, 8);
        b->GetDragDropSettings()->SetOleDropTarget(true);
        b->GetDragDropSettings()->SetOleAcceptURLs(true);
        b->GetDragDropSettings()->SetOleDropRTF(c.richText);
        b->GetNavigation()->SetAllowClipboardAlways(true);
        TOtherWindow other(f.form.get());
        other.data->blocks = c.blocks;
        f.Ready();
        bool urlEvent = false;
        b->OnOleDropURL = [&](TObject*, int, int, const String&, bool&) { urlEvent = true; };
        TDragSignals s;
        other.Run(s, b, CellCentre(b, 2, 3));
        for (const auto& [cell, text] : c.expected)
            EXPECT_EQ(b->GetCells(cell.x, cell.y), text) << cell.x << "," << cell.y;
        EXPECT_EQ(b->GetCells(1, 3), CellName(1, 3)) << "the cell left of the drop keeps its text";
        EXPECT_EQ(urlEvent, c.urlEvent);
    }
    SetRTFDropEnabled(savedRtf);
}

// A block of cells dragged from another program, whose cell carries a
// picture in each header form its reader meets: at its own size it lands
// in the cell; stating more than 4096 x 4096 pixels, nothing lands.
TEST(GridDragDrop, ACellBlocksPictureLandsOnlyWithinTheLimitInEveryForm)
{
    const UINT cellsFormat = RegisterClipboardFormatW(L"TAdvStringGrid Cells");
    // A dragged block starts with its length in an eight-byte head.
    const auto dragged = [](const std::string& stream) {
        const auto size = static_cast<uint32_t>(stream.size());
        std::string block(8, '\0');
        std::memcpy(block.data(), &size, sizeof size);
        return block + stream;
    };
    TDragForm f;
    TOtherWindow other(f.form.get());
    f.Ready();
    for (const TSizedForm& form : CellPictureCases()) {
        SCOPED_TRACE(form.What);
        TOwned<TAdvStringGrid> owned(f.AddGrid(400, 5, 8));
        TAdvStringGrid* b = owned.get();
        b->GetDragDropSettings()->SetOleDropTarget(true);
        b->GetNavigation()->SetAllowClipboardAlways(true);
        other.data->blocks = {
            {cellsFormat, dragged(CellsWithPicture(form.Picture(), form.Extension, form.InPicture))}};
        Application->ProcessMessages();
        TDragSignals s;
        other.Run(s, b, CellCentre(b, 2, 3));
        EXPECT_TRUE(s.ended);
        EXPECT_GT(s.overs, 0) << "the block was dragged over the grid";
        EXPECT_EQ(CellPictureSize(b, 2, 3),
                  form.Within ? std::make_pair(int(form.Width), int(form.Height)) : std::make_pair(0, 0));
        EXPECT_EQ(b->GetCells(2, 3), form.Within ? CellName(0, 0) : CellName(2, 3));
        EXPECT_EQ(b->GetCells(1, 3), CellName(1, 3));
    }
}

TEST(GridDragDrop, OneCSVFileIsLoadedAndTwoFilesAreIgnored)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const String csv = String(folder) + L"tavelin_drop_test.csv";
    const String other = String(folder) + L"tavelin_drop_test2.csv";
    if (FILE* out = _wfopen(csv.c_str(), L"wb")) {
        std::fputs("h1,h2\r\nalpha,beta\r\ngamma,delta\r\n", out);
        std::fclose(out);
    }
    struct Case {
        const char* name;
        std::vector<String> files;
        bool loaded;
    };
    const Case cases[] = {{"one CSV file", {csv}, true}, {"two files", {csv, other}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDragForm f;
        TAdvStringGrid* b = f.AddGrid(400, 5, 8);
        b->GetDragDropSettings()->SetOleDropTarget(true);
        TOtherWindow window(f.form.get());
        window.data->blocks = {{CF_HDROP, FileDrop(c.files)}};
        f.Ready();
        std::vector<String> asked;
        b->OnOleDropFile = [&](TObject*, int, int, const String& Name, bool&) { asked.push_back(Name); };
        TDragSignals s;
        window.Run(s, b, CellCentre(b, 2, 3));
        if (c.loaded) {
            EXPECT_EQ(asked, (std::vector<String>{csv}));
            // The grid as loading the file itself leaves it.
            TDragForm g;
            TAdvStringGrid* direct = g.AddGrid(400, 5, 8);
            direct->LoadFromCSV(csv, -1);
            EXPECT_EQ(b->GetRowCount(), direct->GetRowCount());
            for (int r = 0; r < direct->GetRowCount(); ++r)
                for (int col = 0; col < direct->GetColCount(); ++col)
                    EXPECT_EQ(b->GetCells(col, r), direct->GetCells(col, r)) << col << "," << r;
            EXPECT_NE(b->GetCells(1, 2), CellName(1, 2));
        } else {
            EXPECT_TRUE(asked.empty());
            EXPECT_EQ(b->GetCells(1, 2), CellName(1, 2));
        }
    }
    DeleteFileW(csv.c_str());
}

using GridDragDropWorkbook = tools_test::StandInSuite;

// A workbook dropped alone loads as loading it directly does; "data.xlsx"
// holds ".XLS" as the rule asks, not at its end.
TEST_F(GridDragDropWorkbook, AWorkbookFileDroppedAloneIsLoaded)
{
    xlsx::Workbook book;
    xlsx::Sheet sheet;
    sheet.name = L"Data";
    sheet.cells[{1, 1}] = L"h1";
    sheet.cells[{1, 2}] = L"h2";
    sheet.cells[{2, 1}] = L"alpha";
    sheet.cells[{2, 2}] = L"beta";
    book.sheets.push_back(sheet);
    const std::wstring file = dir_.File(L"data.xlsx");
    xlsx::SaveWorkbook(book, file);

    TDragForm f;
    TAdvStringGrid* b = f.AddGrid(400, 5, 8);
    b->GetDragDropSettings()->SetOleDropTarget(true);
    TOtherWindow window(f.form.get());
    window.data->blocks = {{CF_HDROP, FileDrop({file})}};
    f.Ready();
    std::vector<String> asked;
    b->OnOleDropFile = [&](TObject*, int, int, const String& Name, bool&) { asked.push_back(Name); };
    TDragSignals s;
    window.Run(s, b, CellCentre(b, 2, 3));
    EXPECT_EQ(asked, (std::vector<String>{file}));

    TDragForm g;
    TAdvStringGrid* direct = g.AddGrid(400, 5, 8);
    direct->LoadFromXLS(file);
    ASSERT_EQ(b->GetRowCount(), direct->GetRowCount());
    ASSERT_EQ(b->GetColCount(), direct->GetColCount());
    bool sawAlpha = false;
    for (int r = 0; r < direct->GetRowCount(); ++r)
        for (int col = 0; col < direct->GetColCount(); ++col) {
            EXPECT_EQ(b->GetCells(col, r), direct->GetCells(col, r)) << col << "," << r;
            sawAlpha = sawAlpha || b->GetCells(col, r) == L"alpha";
        }
    EXPECT_TRUE(sawAlpha) << "the sheet's cells arrived";
}

// A column dragged from an outside list: the grid deletes the list's entry,
// shows the hidden column again and puts it where it was dropped.
TEST(GridDragDrop, AColumnFromAnOutsideListIsShownWhereItIsDropped)
{
    TDragForm f;
    TAdvStringGrid* g = AddColumnGrid(f);
    TListBox* list = New<TListBox>(f.form.get());
    list->SetParent(f.form.get());
    list->SetBounds(300, 420, 100, 60);
    TOtherWindow window(f.form.get());
    f.Ready();
    list->GetItems()->Add(L"first");
    list->GetItems()->Add(L"third");
    list->GetItems()->Add(L"fourth");
    g->SetColumnOrder();
    g->HideColumn(3);
    ASSERT_EQ(g->GetColCount(), 4);
    ASSERT_EQ(g->RealColIndex(3), 4);
    const int32_t column = 3;
    window.data->blocks = {{RegisterClipboardFormatW(L"Grid Column"), std::string(reinterpret_cast<const char*>(&column), sizeof column)}};
    g->OleColumnDragStart(3, 1, list);
    int droppedCol = -1, draggedCol = -1;
    g->OnOleDropCol = [&](TObject*, int, int ACol, int Col) {
        droppedCol = ACol;
        draggedCol = Col;
    };
    TDragSignals s;
    window.Run(s, g, CellCentre(g, 1, 0));
    EXPECT_GT(s.overs, 0);
    EXPECT_EQ(droppedCol, 1);
    EXPECT_EQ(draggedCol, 3);
    EXPECT_FALSE(g->IsHiddenColumn(3));
    EXPECT_EQ(list->GetItems()->GetText(), L"first\r\nfourth\r\n");
    const std::vector<int> order{0, 3, 1, 2, 4};
    ASSERT_EQ(g->GetColCount(), static_cast<int>(order.size()));
    for (size_t c = 0; c < order.size(); ++c)
        EXPECT_EQ(g->GetCells(static_cast<int>(c), 2), CellName(order[c], 2)) << c;
}

// Moves of 3 pixels from the press, across and down, start no drag; the
// next one, 4 pixels across, starts it and the rows land on the second grid.
TEST(GridDragDrop, ADragOntoASecondGridStartsAfterFourPixelsNotThree)
{
    TDragForm f;
    TAdvStringGrid* a = AddRowGrid(f, 10, 12);
    TAdvStringGrid* b = AddRowGrid(f, 400, 12);
    f.Ready();
    a->SetSelection({1, 5, 3, 6});
    TWatchedDrag drag(a, {b});
    TDragSignals& s = drag.signals;
    const POINT start = CellCentre(a, 2, 5);
    const POINT pressAt = a->ScreenToClient(start);
    std::vector<POINT> seen;
    a->OnMouseMove = [&](TObject*, TShiftState, int X, int Y) {
        const POINT offset{X - pressAt.x, Y - pressAt.y};
        if (s.pressed && !s.started)
            seen.push_back(offset);
        s.lastMove = offset;
    };
    TWalk walk;
    walk.nudges = {{3, 0}, {3, 3}, {-3, -3}, {0, -3}};
    walk.away = {4, 0};
    walk.path = {CellCentre(b, 2, 3)};
    drag.Run(start, walk);
    EXPECT_FALSE(s.startedByNudges) << "3 pixels either way start no drag";
    for (const POINT& d : walk.nudges)
        EXPECT_NE(std::find_if(seen.begin(), seen.end(), [&](POINT p) { return p.x == d.x && p.y == d.y; }),
                  seen.end())
            << "the source saw the move by (" << d.x << ", " << d.y << ")";
    EXPECT_TRUE(s.started) << "4 pixels do";
    EXPECT_EQ(b->GetCells(1, 3), CellName(1, 5));
    EXPECT_EQ(b->GetCells(1, 4), CellName(1, 6));
    EXPECT_EQ(drag.stop, DROPEFFECT_MOVE);
}

TEST(GridDragDrop, AMoveOntoAGridThatPastesNoTextIsRefusedAndTheSourceKeepsItsRows)
{
    TDragForm f;
    TAdvStringGrid* a = AddRowGrid(f, 10, 12);
    TAdvStringGrid* b = AddRowGrid(f, 400, 12);
    b->GetNavigation()->SetAllowClipboardAlways(false); // no editing either: dropped text would go nowhere
    a->GetDragDropSettings()->SetOleRemoveRows(true);
    f.Ready();
    a->SetSelection({1, 5, 3, 6});
    TWatchedDrag drag(a, {b});
    drag.Run(CellCentre(a, 2, 5), {.path = {CellCentre(b, 2, 3)}});
    EXPECT_TRUE(drag.signals.started);
    EXPECT_EQ(drag.stop, -1) << "refused: no drop";
    EXPECT_EQ(a->GetRowCount(), 12) << "the source keeps its rows";
    EXPECT_EQ(a->GetCells(1, 5), CellName(1, 5));
    EXPECT_EQ(b->GetCells(1, 3), CellName(1, 3));
}

TEST(GridDragDrop, AColumnDroppedRightOfTheLastMovesToTheLastPlace)
{
    TDragForm f;
    TAdvStringGrid* g = AddColumnGrid(f);
    f.Ready();
    TWatchedDrag drag(g, {g});
    const TRect last = g->CellRect(4, 0);
    ASSERT_LT(last.right + 10, g->GetClientWidth()) << "room right of the last column";
    const POINT rightOfLast = g->ClientToScreen(POINT{last.right + 10, (last.top + last.bottom) / 2});
    drag.Run(CellCentre(g, 1, 0), {.path = {rightOfLast}});
    EXPECT_EQ(g->GetCells(4, 3), CellName(1, 3));
    EXPECT_EQ(g->GetCells(1, 3), CellName(2, 3));
}

TEST(GridDragDrop, HoveringThePartlyShownRowBelowScrollsDown)
{
    TDragForm f;
    TAdvStringGrid* a = AddRowGrid(f, 10, 12);
    TAdvStringGrid* b = AddRowGrid(f, 400, 40);
    // Ten and a half rows below the header row.
    b->SetClientHeight(b->GetRowHeights(0) + b->GetDefaultRowHeight() * 21 / 2);
    f.Ready();
    const int partly = b->GetTopRow() + b->GetVisibleRowCount();
    const TRect cell = b->CellRect(2, partly);
    ASSERT_LT(cell.top + 2, b->GetClientHeight()) << "a row shows partly below the last whole one";
    a->SetSelection({1, 5, 3, 5});
    TWatchedDrag drag(a, {b});
    drag.Run(CellCentre(a, 2, 5),
             {.path = {b->ClientToScreen(POINT{(cell.left + cell.right) / 2, cell.top + 2})}, .escape = true});
    EXPECT_GT(b->GetTopRow(), 1) << "one row down per drag-over there";
    EXPECT_EQ(drag.stop, -1);
}

// Another program drags text onto the grid: OLE calls the grid's drop target
// from that program, as posts to the main thread's apartment window that
// the application's loop dispatches.
TEST(GridDragDrop, TextFromAnotherProgramIsPastedAtTheCell)
{
    TDragForm f;
    TAdvStringGrid* b = f.AddGrid(400, 5, 8);
    b->GetDragDropSettings()->SetOleDropTarget(true);
    b->GetNavigation()->SetAllowClipboardAlways(true);
    f.Ready();
    const POINT at = CellCentre(b, 2, 3);
    // The mouse stands there, where OLE looks for the target.
    SetCursorPos(at.x, at.y);
    MoveMouseTo(at);
    Application->ProcessMessages();
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = self;
    command = L"\"" + command.substr(0, command.rfind(L'\\') + 1) + L"com_caller.exe\" drag " + std::to_wstring(at.x) +
              L" " + std::to_wstring(at.y) + L" dropped";
    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    const TKernelHandle program(pi.hProcess), thread(pi.hThread);
    // A drop that hangs ends the wait after a minute.
    HANDLE waited = program.Get();
    for (const DWORD start = GetTickCount();
         WaitForSingleObject(waited, 0) != WAIT_OBJECT_0 && GetTickCount() - start < 60000;) {
        Application->ProcessMessages();
        MsgWaitForMultipleObjects(1, &waited, FALSE, 100, QS_ALLINPUT);
    }
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(program.Get(), &code);
    if (code == STILL_ACTIVE)
        TerminateProcess(program.Get(), 1);
    EXPECT_EQ(code, 0u) << "the other program's drop";
    EXPECT_EQ(b->GetCells(2, 3), L"dropped");
}
