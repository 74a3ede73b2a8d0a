// Hidden rows: hiding and showing singly, by range and as filter levels,
// what travels with a hidden row, and the translation between display and
// real row indexes, checked against a model of the whole table.
#include "UndoRedoSupport.h"
#include "StdCtrls.h"
#include <algorithm>
#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>

using namespace datagrid_test;

namespace {

// The whole table as the test knows it: the texts of every real row in
// order, and the real rows that are hidden with the filter level that hid them.
struct TModel {
    std::vector<String> texts;
    std::map<int, int> hidden;  // real row -> level

    explicit TModel(int rows)
    {
        for (int r = 0; r < rows; ++r)
            texts.push_back(CellName(0, r));
    }
    std::vector<int> Shown() const
    {
        std::vector<int> shown;
        for (int r = 0; r < static_cast<int>(texts.size()); ++r)
            if (!hidden.count(r))
                shown.push_back(r);
        return shown;
    }
};

void ExpectMatches(TAdvStringGrid* g, const TModel& m)
{
    const std::vector<int> shown = m.Shown();
    ASSERT_EQ(g->GetRowCount(), static_cast<int>(shown.size()));
    ASSERT_EQ(g->TotalRowCount(), static_cast<int>(m.texts.size()));
    for (int d = 0; d < static_cast<int>(shown.size()); ++d) {
        EXPECT_EQ(g->GetCells(0, d), m.texts[static_cast<size_t>(shown[static_cast<size_t>(d)])]) << "display row " << d;
        EXPECT_EQ(g->RealRowIndex(d), shown[static_cast<size_t>(d)]) << "display row " << d;
    }
    for (int r = 0; r < static_cast<int>(m.texts.size()); ++r) {
        const int before = static_cast<int>(std::lower_bound(shown.begin(), shown.end(), r) - shown.begin());
        EXPECT_EQ(g->DisplRowIndex(r), before) << "real row " << r;
        EXPECT_EQ(g->IsHiddenRow(r), m.hidden.count(r) == 1) << "real row " << r;
    }
}

// ---------------------------------------------------------------------------
// The translation with hidden rows before, after and around

TEST(HiddenRows, WithoutHiddenRowsEveryTranslationIsTheIdentity)
{
    TFilledGrid<> g(3, 10);
    for (int r : {-1, 0, 5, 9, 12}) {
        EXPECT_EQ(g->RealRowIndex(r), r);
        EXPECT_EQ(g->DisplRowIndex(r), r);
    }
    EXPECT_FALSE(g->IsHiddenRow(3));
}

TEST(HiddenRows, TranslationFollowsTheHiddenRowsWhereverTheyAre)
{
    const std::vector<std::vector<int>> cases = {
        {0}, {9}, {3, 4}, {0, 1, 8, 9}, {1, 3, 5, 7}, {2, 3, 4, 5, 6, 7},
    };
    for (const auto& hidden : cases) {
        TFilledGrid<> g(3, 10);
        TModel m(10);
        for (int r : hidden) {
            g->HideRow(r);
            m.hidden[r] = 0;
        }
        SCOPED_TRACE(testing::Message() << "hidden from " << hidden.front() << ", " << hidden.size() << " rows");
        ExpectMatches(g.grid, m);
    }
}

TEST(HiddenRows, TwoHiddenRowsInTheMiddle)
{
    TFilledGrid<> g(3, 10);
    g->HideRows(3, 4);
    EXPECT_EQ(g->RealRowIndex(3), 5);
    EXPECT_EQ(g->DisplRowIndex(5), 3);
    EXPECT_EQ(g->DisplRowIndex(4), 3) << "a hidden row maps to the next shown one";
    EXPECT_EQ(g->RealRowIndex(-1), -1);
    EXPECT_EQ(g->GetRowCount(), 8);
    EXPECT_EQ(g->TotalRowCount(), 10);
    EXPECT_EQ(g->NumHiddenRows(), 2);
    // The same under the names the data operations use.
    EXPECT_EQ(g->DisplayToRealRow(3), 5);
    EXPECT_EQ(g->RealToDisplayRow(5), 3);
    EXPECT_EQ(g->RealToDisplayRow(4), 3);
    EXPECT_EQ(g->DisplayToRealRow(-1), -1);
}

// ---------------------------------------------------------------------------
// Hiding and showing by range

TEST(HiddenRows, ALookupKeptByTheCallerAnswersLikeTheGrid)
{
    TFilledGrid<> g(3, 10);
    g->HideRows(6, 7);
    g->HideRow(2);
    TIntList* lookup = nullptr;
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(g->IsHiddenRow(r, lookup), r == 2 || r == 6 || r == 7) << "row " << r;
    ASSERT_NE(lookup, nullptr);
    TOwned<TIntList> owned(lookup);
    EXPECT_EQ(lookup->GetStrValue(), L"2,6,7") << "built once, ascending";
    g->UnHideRowsAll();
    EXPECT_TRUE(g->IsHiddenRow(6, lookup)) << "a kept lookup answers as it was built";
}

TEST(HiddenRows, HidingARangeSkipsRowsAlreadyHidden)
{
    TFilledGrid<> g(3, 10);
    g->HideRow(4);
    g->HideRows(2, 6);
    EXPECT_EQ(g->GetRowCount(), 5) << "four more rows left the display";
    EXPECT_EQ(ColumnTexts(g.grid, 1), Names(1, {0, 1, 7, 8, 9}));
    std::vector<int> stored;
    for (int i = 0; i < g->NumHiddenRows(); ++i) {
        TGridItem* item = g->GetGridItems()->Item(i);
        stored.push_back(item->GetIdx());
        EXPECT_EQ(item->GetItems()->Get(1), CellName(1, item->GetIdx()));
    }
    EXPECT_EQ(stored, (std::vector<int>{2, 3, 4, 5, 6})) << "in real order";
    g->HideRows(3, 5);
    EXPECT_EQ(g->GetRowCount(), 5) << "a range hidden already changes nothing";
}

TEST(HiddenRows, ARangeGoesInRealOrderAmongHiddenRowsBeforeInsideAndAfterIt)
{
    TFilledGrid<> g(3, 14);
    for (int r : {11, 5, 1, 7})
        g->HideRow(r);
    g->HideRows(3, 9);
    std::vector<int> stored;
    for (int i = 0; i < g->NumHiddenRows(); ++i)
        stored.push_back(g->GetGridItems()->Item(i)->GetIdx());
    EXPECT_EQ(stored, (std::vector<int>{1, 3, 4, 5, 6, 7, 8, 9, 11}));
    EXPECT_EQ(ColumnTexts(g.grid, 0), Names(0, {0, 2, 10, 12, 13}));
    g->UnHideRowsAll();
    EXPECT_EQ(ColumnTexts(g.grid, 0), Names(0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
}

TEST(HiddenRows, ShowingARangeBringsBackItsHiddenRowsAtTheirPlaces)
{
    struct Case {
        std::vector<int> hidden;
        std::vector<int> stillHidden;
    };
    // The second case shows a row inside the range although the range's
    // first row is not hidden.
    for (const Case& c : {Case{{2, 6}, {}}, Case{{4}, {}}, Case{{1, 2, 6, 8}, {1, 8}}}) {
        TFilledGrid<> g(3, 10);
        TModel m(10);
        for (int r : c.hidden) {
            g->HideRow(r);
            m.hidden[r] = 0;
        }
        g->UnHideRows(2, 6);
        for (int r = 2; r <= 6; ++r)
            m.hidden.erase(r);
        ExpectMatches(g.grid, m);
        EXPECT_EQ(g->NumHiddenRows(), static_cast<int>(c.stillHidden.size()));
    }
}

TEST(HiddenRows, UnHideRowsAllBringsBackEveryRunInOrder)
{
    TFilledGrid<> g(3, 10);
    for (int r : {7, 2, 3})
        g->HideRow(r);
    g->UnHideRowsAll();
    EXPECT_EQ(g->NumHiddenRows(), 0);
    EXPECT_EQ(ColumnTexts(g.grid, 2), Names(2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(HiddenRows, AHiddenRowTakesItsHiddenColumnsHeightAndCellPropertiesAlong)
{
    TShownGrid<> g(5, 10);
    g->SetRowHeights(3, 41);
    g->SetRowHeights(4, 17);
    g->HideColumn(2);
    TCellProperties* props = g->GetCellProperties(3, 3);
    props->SetBrushColor(clYellow);
    g->HideRow(3);
    EXPECT_EQ(g->GetRowHeights(3), 17) << "the row below moved up with its height";
    EXPECT_EQ(g->GetCellProperties(3, 3)->GetBrushColor(), g->GetColor()) << "row 4's cell has its own";
    g->UnHideRow(3);
    EXPECT_EQ(g->GetRowHeights(3), 41);
    EXPECT_EQ(g->GetRowHeights(4), 17);
    EXPECT_EQ(g->GetCellProperties(3, 3), props);
    g->UnHideColumn(2);
    EXPECT_EQ(ColumnTexts(g.grid, 2), Names(2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(HiddenRows, TheControlInTheFirstColumnOfAHiddenRowIsHidden)
{
    // A grid without a window: no placing of the cell controls hides it
    // afterwards, so hiding the row must.
    TOwned<TEdit> edit(New<TEdit>(nullptr));
    TFilledGrid<> g(5, 10);
    g->GetCellProperties(1, 3)->SetControl(edit.get());
    ASSERT_TRUE(edit->GetVisible());
    g->HideRows(3, 4);
    EXPECT_FALSE(edit->GetVisible());
}

TEST(HiddenRows, TheGridKeepsOneDisplayedRow)
{
    TFilledGrid<> g(3, 4);
    g->HideRows(0, 3);
    EXPECT_EQ(g->GetRowCount(), 1);
    EXPECT_EQ(g->GetCells(1, 0), CellName(1, 0)) << "the first row stays";
    g->UnHideRowsAll();
    EXPECT_EQ(ColumnTexts(g.grid, 1), Names(1, {0, 1, 2, 3}));
}

TEST(HiddenRows, RangesAndRowsOutsideTheTableTouchOnlyTheRowsThatExist)
{
    struct Case {
        const char* call;
        std::function<void(TAdvStringGrid*)> run;
        std::set<int> hiddenAfter;
    };
    // Real rows 0..9 with 2, 4 and 8 hidden before each call.
    const std::set<int> before{2, 4, 8};
    const Case cases[] = {
        {"HideRows(-3, 1)", [](TAdvStringGrid* g) { g->HideRows(-3, 1); }, {0, 1, 2, 4, 8}},
        {"HideRows(7, 15)", [](TAdvStringGrid* g) { g->HideRows(7, 15); }, {2, 4, 7, 8, 9}},
        {"HideRows(10, 15)", [](TAdvStringGrid* g) { g->HideRows(10, 15); }, before},
        {"HideRows(-5, -1)", [](TAdvStringGrid* g) { g->HideRows(-5, -1); }, before},
        {"HideRows(6, 3)", [](TAdvStringGrid* g) { g->HideRows(6, 3); }, before},
        {"HideRows(INT_MIN, INT_MIN)", [](TAdvStringGrid* g) { g->HideRows(INT_MIN, INT_MIN); }, before},
        {"HideRows(INT_MAX, INT_MAX)", [](TAdvStringGrid* g) { g->HideRows(INT_MAX, INT_MAX); }, before},
        {"HideRow(-1)", [](TAdvStringGrid* g) { g->HideRow(-1); }, before},
        {"HideRow(10)", [](TAdvStringGrid* g) { g->HideRow(10); }, before},
        {"UnHideRows(-5, 3)", [](TAdvStringGrid* g) { g->UnHideRows(-5, 3); }, {4, 8}},
        {"UnHideRows(5, 40)", [](TAdvStringGrid* g) { g->UnHideRows(5, 40); }, {2, 4}},
        {"UnHideRows(10, 40)", [](TAdvStringGrid* g) { g->UnHideRows(10, 40); }, before},
        {"UnHideRows(-9, -1)", [](TAdvStringGrid* g) { g->UnHideRows(-9, -1); }, before},
        {"UnHideRows(8, 2)", [](TAdvStringGrid* g) { g->UnHideRows(8, 2); }, before},
        {"UnHideRows(INT_MIN, INT_MAX)", [](TAdvStringGrid* g) { g->UnHideRows(INT_MIN, INT_MAX); }, {}},
        {"UnHideRow(-1)", [](TAdvStringGrid* g) { g->UnHideRow(-1); }, before},
        {"UnHideRow(10)", [](TAdvStringGrid* g) { g->UnHideRow(10); }, before},
        {"UnHideRow(3)", [](TAdvStringGrid* g) { g->UnHideRow(3); }, before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        TFilledGrid<> g(3, 10);
        for (int r : before)
            g->HideRow(r);
        c.run(g.grid);
        TModel m(10);
        for (int r : c.hiddenAfter)
            m.hidden[r] = 0;
        ExpectMatches(g.grid, m);
        g->UnHideRowsAll();
        EXPECT_EQ(ColumnTexts(g.grid, 2), Names(2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9})) << "every row comes back whole";
    }
}

// ---------------------------------------------------------------------------
// Filter levels

TEST(HiddenRows, StackedFilterLevelsTranslateExactlyAndComeOffInReverse)
{
    TFilledGrid<> g(3, 10);
    for (int r = 0; r < 10; ++r)
        g->SetRowHeights(r, 20 + r);
    TModel m(10);
    TOwned<TIntList> first(New<TIntList>(0, 0));
    first->Add(2);
    first->Add(5);
    g->HideRowList(first.get());
    m.hidden[2] = m.hidden[5] = 0;
    EXPECT_EQ(g->GetFilterLevel(), 1);
    ExpectMatches(g.grid, m);

    // Display rows 2 and 4 are now real rows 3 and 6.
    TOwned<TIntList> second(New<TIntList>(0, 0));
    second->Add(2);
    second->Add(4);
    g->HideRowList(second.get());
    m.hidden[3] = m.hidden[6] = 1;
    EXPECT_EQ(g->GetFilterLevel(), 2);
    ExpectMatches(g.grid, m);

    g->UnHideRowList();
    g->SetFilterLevel(g->GetFilterLevel() - 1);
    m.hidden.erase(3);
    m.hidden.erase(6);
    ExpectMatches(g.grid, m);

    g->UnHideRowList();
    g->SetFilterLevel(g->GetFilterLevel() - 1);
    m.hidden.clear();
    ExpectMatches(g.grid, m);
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(g->GetRowHeights(r), 20 + r);
}

TEST(HiddenRows, RowsHiddenByRangeComeBackWithTheFirstFilterLevelOnly)
{
    TFilledGrid<> g(3, 10);
    g->HideRow(8);
    TOwned<TIntList> list(New<TIntList>(0, 0));
    list->Add(1);
    g->HideRowList(list.get());
    list->Clear();
    list->Add(1);
    g->HideRowList(list.get());
    EXPECT_EQ(g->NumHiddenRows(), 3);
    g->UnHideRowList();
    g->SetFilterLevel(1);
    EXPECT_EQ(g->NumHiddenRows(), 2) << "the second level only";
    EXPECT_TRUE(g->IsHiddenRow(8));
    g->UnHideRowList();
    g->SetFilterLevel(0);
    EXPECT_EQ(g->NumHiddenRows(), 0);
    EXPECT_EQ(ColumnTexts(g.grid, 0), Names(0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(HiddenRows, TheTranslationSeesANewLevelAtOnce)
{
    TFilledGrid<> g(3, 10);
    EXPECT_EQ(g->GetRealRow(), g->GetRow());
    g->SetRow(4);
    TOwned<TIntList> list(New<TIntList>(0, 0));
    list->Add(1);
    g->HideRowList(list.get());
    EXPECT_EQ(g->GetRealRow(), g->GetRow() + 1);
}

TEST(HiddenRows, AFilterLevelHidesTheListsRowsThatExistAndOnlyThose)
{
    struct Case {
        const char* list;
        std::vector<int> rows;  // display rows
        std::set<int> hiddenByLevel;  // real rows
    };
    // Real rows 0..9 with 2, 4 and 8 hidden: display rows 0..6 are real
    // rows 0, 1, 3, 5, 6, 7 and 9.
    const Case cases[] = {
        {"good and bad", {-2, 1, 3, 7, 250}, {1, 5}},
        {"unordered with a repeat", {5, 1, 5}, {1, 7}},
        {"only bad", {-1, 7, 8}, {}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        TFilledGrid<> g(3, 10);
        TModel m(10);
        for (int r : {2, 4, 8}) {
            g->HideRow(r);
            m.hidden[r] = 0;
        }
        TOwned<TIntList> list(New<TIntList>(0, 0));
        for (int r : c.rows)
            list->Add(r);
        g->HideRowList(list.get());
        for (int r : c.hiddenByLevel)
            m.hidden[r] = 0;
        ExpectMatches(g.grid, m);
        EXPECT_EQ(g->GetFilterLevel(), 1) << "a level opens however many rows it hides, so that closing it pairs up";

        // Closing the first level shows every row, those hidden by range too.
        g->UnHideRowList();
        g->SetFilterLevel(0);
        EXPECT_EQ(g->NumHiddenRows(), 0);
        EXPECT_EQ(ColumnTexts(g.grid, 2), Names(2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    }
}

// ---------------------------------------------------------------------------
// Rows inserted and removed around hidden rows

TEST(HiddenRows, InsertedAndRemovedRowsKeepHiddenRowsBetweenTheirNeighbours)
{
    TFilledGrid<> g(3, 10);
    g->HideRow(5);
    // Before the hidden row: it moves down with the rows around it.
    g->InsertRows(2, 2);
    EXPECT_TRUE(g->IsHiddenRow(7));
    // After it: nothing changes for it.
    g->InsertRows(9, 1);
    g->RemoveRows(9, 1);
    EXPECT_TRUE(g->IsHiddenRow(7));
    // Removing the rows just before it: display rows 4 to 6 are real rows 4 to 6.
    g->RemoveRows(4, 3);
    EXPECT_TRUE(g->IsHiddenRow(4));
    g->UnHideRowsAll();
    EXPECT_EQ(ColumnTexts(g.grid, 0), Names(0, {0, 1, -1, -1, 5, 6, 7, 8, 9}));
}

TEST(HiddenRows, ARemovalAcrossAHiddenRowLowersItByTheRowsBelowItOnly)
{
    TFilledGrid<> g(3, 10);
    g->HideRow(4);
    // Display rows 3 and 4 are real rows 3 and 5, around the hidden row 4.
    g->RemoveRows(3, 2);
    EXPECT_TRUE(g->IsHiddenRow(3));
    g->UnHideRowsAll();
    EXPECT_EQ(ColumnTexts(g.grid, 0), Names(0, {0, 1, 2, 4, 6, 7, 8, 9}));
}

// ---------------------------------------------------------------------------
// Row and top row

TEST(HiddenRows, TopRowIgnoresValuesOutsideTheScrollableRows)
{
    TShownGrid<> g(3, 40);
    g->SetTopRow(10);
    for (int v : {g->GetFixedRows() - 1, g->GetRowCount(), -5})
        g->SetTopRow(v);
    EXPECT_EQ(g->GetTopRow(), 10);
}

TEST(HiddenRows, RowUpdateFiresOncePerChangeWithTheOldAndNewRow)
{
    TFilledGrid<> g(3, 10);
    std::vector<std::pair<int, int>> updates;
    g->OnRowUpdate = [&](TObject*, int OldRow, int NewRow) { updates.emplace_back(OldRow, NewRow); };
    g->SetRow(3);
    g->SetRow(3);
    g->SetRow(7);
    EXPECT_EQ(updates, (std::vector<std::pair<int, int>>{{0, 3}, {3, 7}}));
}

// ---------------------------------------------------------------------------
// A hidden row's cells move out of the grid and back as one block

// Every stored cell of a grid, hidden rows shown first, for comparing whole tables.
std::vector<std::vector<String>> AllTexts(TAdvStringGrid* g, int cols)
{
    std::vector<std::vector<String>> texts;
    for (int r = 0; r < g->GetRowCount(); ++r) {
        texts.emplace_back();
        for (int c = 0; c < cols; ++c)
            texts.back().push_back(g->GetCells(c, r));
    }
    return texts;
}

TEST(HiddenRows, RowsHiddenAndShownTwiceKeepTheirCellsPropertiesGraphicsHeightsAndFlags)
{
    TFilledGrid<> g(6, 12);
    g->SetRowCount(14);
    g->SetCells(1, 12, L"short");  // a row stored only up to its second cell; row 13 not at all
    TCellProperties* props = g->GetCellProperties(2, 4);
    props->SetBrushColor(clYellow);
    g->AddCheckBox(3, 5, true, false);
    g->SetRowHeights(4, 33);
    g->SetRowHeights(12, 9);
    g->GetMouseActions()->SetDisjunctRowSelect(true);
    // Hiding a range drops a selection that is not persistent.
    g->GetMouseActions()->SetRowSelectPersistent(true);
    g->SetRowSelect(5, true);
    g->SetRowModified(4, true);
    const auto before = AllTexts(g.grid, 6);

    auto expectAsBefore = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(g->GetRowCount(), 14);
        EXPECT_EQ(AllTexts(g.grid, 6), before);
        EXPECT_EQ(g->GetCellProperties(2, 4), props);
        EXPECT_EQ(props->GetBrushColor(), clYellow);
        bool state = false;
        EXPECT_TRUE(g->GetCheckBoxState(3, 5, state));
        EXPECT_TRUE(state);
        EXPECT_EQ(g->GetRowHeights(4), 33);
        EXPECT_EQ(g->GetRowHeights(12), 9);
        EXPECT_EQ(g->GetRowHeights(5), g->GetDefaultRowHeight());
        EXPECT_TRUE(g->GetRowSelect(5));
        EXPECT_FALSE(g->GetRowSelect(4));
        EXPECT_TRUE(g->GetRowModified(4));
    };

    // As a filter level, twice, the second time stacked on a range.
    for (int round = 0; round < 2; ++round) {
        TOwned<TIntList> list(New<TIntList>(0, 0));
        for (int r : {2, 4, 5, 12, 13})
            list->Add(r);
        g->HideRowList(list.get());
        EXPECT_EQ(g->GetRowCount(), 9);
        EXPECT_EQ(g->GetCells(1, 2), CellName(1, 3));
        EXPECT_EQ(g->GetCells(2, 4), CellName(2, 7)) << "row 7 moved up two places";
        g->UnHideRowList();
        g->SetFilterLevel(0);
        expectAsBefore(round == 0 ? "filter level, first" : "filter level, second");
        g->HideRows(4, 13);
        g->UnHideRows(4, 13);
        expectAsBefore(round == 0 ? "range, first" : "range, second");
    }

    // A hidden row stored shorter than the table reads empty past its end,
    // takes texts there, and brings them back.
    g->HideRows(12, 13);
    TStrings* shortRow = g->GetHiddenRowStrings(12);
    ASSERT_NE(shortRow, nullptr);
    EXPECT_EQ(shortRow->Count(), 6);
    EXPECT_EQ(shortRow->Get(1), L"short");
    EXPECT_EQ(shortRow->Get(4), L"");
    shortRow->Put(4, L"late");
    g->GetHiddenRowStrings(13)->Put(5, L"later");
    g->InsertCols(2, 1);
    EXPECT_EQ(g->GetHiddenRowStrings(12)->Count(), 7);
    g->UnHideRowsAll();
    EXPECT_EQ(g->GetCells(1, 12), L"short");
    EXPECT_EQ(g->GetCells(5, 12), L"late") << "moved right with the new column";
    EXPECT_EQ(g->GetCells(6, 13), L"later");
    EXPECT_EQ(g->GetCells(2, 12), L"");
    EXPECT_EQ(g->GetCells(3, 11), CellName(2, 11));
}

TEST(HiddenRows, AHiddenRowsListIsItsOwnUntilAnotherIsAssigned)
{
    // The item keeps the row's cells itself; its list reads and writes
    // them, is the same list each time it is asked for, and a list
    // assigned in its place is what the row brings back.
    TFilledGrid<> g(4, 6);
    g->HideRows(2, 3);
    TGridItem* item = g->GetGridItems()->Item(0);
    ASSERT_EQ(item->GetIdx(), 2);
    TStrings* own = item->GetItems();
    EXPECT_EQ(item->GetItems(), own);
    ASSERT_EQ(own->Count(), 4);
    EXPECT_EQ(own->Get(1), CellName(1, 2));
    own->Put(3, L"edited");
    TStringList* assigned = New<TStringList>();
    assigned->Add(L"first");
    assigned->Add(L"second");
    g->GetGridItems()->Item(1)->SetItems(assigned);
    EXPECT_EQ(g->GetGridItems()->Item(1)->GetItems(), assigned);
    g->UnHideRowsAll();
    auto row = [&](int r) {
        std::vector<String> texts;
        for (int c = 0; c < 4; ++c)
            texts.push_back(g->GetCells(c, r));
        return texts;
    };
    EXPECT_EQ(row(2), (std::vector<String>{CellName(0, 2), CellName(1, 2), CellName(2, 2), L"edited"}));
    EXPECT_EQ(row(3), (std::vector<String>{L"first", L"second", L"", L""}));
    EXPECT_EQ(ColumnTexts(g.grid, 2), Names(2, {0, 1, 2, -1, 4, 5}));
}

TEST(HiddenRows, AnItemUsedAgainForAnotherRowCarriesNothingOfTheFirst)
{
    // The items of rows shown again serve the next rows hidden.
    TFilledGrid<> g(4, 8);
    g->SetRowHeights(2, 33);
    g->SetRowModified(2, true);
    TOwned<TIntList> list(New<TIntList>(0, 0));
    list->Add(2);
    g->SetFilterLevel(1);
    g->HideRowList(list.get());
    ASSERT_EQ(g->GetGridItems()->Item(0)->GetLevel(), 1);
    g->GetGridItems()->Item(0)->GetItems()->Put(3, L"edited");
    g->UnHideRowList();
    g->SetFilterLevel(0);
    g->HideRow(5);
    TGridItem* item = g->GetGridItems()->Item(0);
    EXPECT_EQ(item->GetIdx(), 5);
    EXPECT_EQ(item->GetLevel(), 0);
    EXPECT_EQ(item->GetHeight(), g->GetDefaultRowHeight());
    ASSERT_EQ(item->GetItems()->Count(), 4);
    EXPECT_EQ(item->GetItems()->Get(3), CellName(3, 5));
    g->UnHideRowsAll();
    EXPECT_FALSE(g->GetRowModified(5));
    EXPECT_TRUE(g->GetRowModified(2));
    EXPECT_EQ(g->GetRowHeights(2), 33);
    EXPECT_EQ(g->GetRowHeights(5), g->GetDefaultRowHeight());
    EXPECT_EQ(g->GetCells(3, 2), L"edited");
    EXPECT_EQ(ColumnTexts(g.grid, 1), Names(1, {0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(HiddenRows, CellsStoredPastTheColumnCountStayWithTheirRow)
{
    // Lowering ColCount keeps what was stored beyond it; a row hidden and
    // shown meanwhile finds those cells again when the columns come back.
    TFilledGrid<> g(8, 8);
    g->SetColCount(5);
    TOwned<TIntList> list(New<TIntList>(0, 0));
    for (int r : {2, 3, 6})
        list->Add(r);
    g->HideRowList(list.get());
    g->UnHideRowList();
    g->SetFilterLevel(0);
    g->HideRows(3, 5);
    g->UnHideRowsAll();
    g->SetColCount(8);
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(ColumnTexts(g.grid, c), Names(c, {0, 1, 2, 3, 4, 5, 6, 7})) << "column " << c;

    // A row inserted while rows are filtered out starts with nothing past
    // the count, and the filtered rows bring theirs back.
    TFilledGrid<> f(8, 6);
    f->SetColCount(5);
    TOwned<TIntList> filtered(New<TIntList>(0, 0));
    filtered->Add(2);
    filtered->Add(3);
    f->HideRowList(filtered.get());
    f->InsertRows(2, 1);
    f->UnHideRowList();
    f->SetFilterLevel(0);
    f->SetColCount(8);
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(ColumnTexts(f.grid, c), Names(c, {0, 1, 2, 3, -1, 4, 5})) << "column " << c;

    // Columns inserted while a row hidden with fewer columns is out of
    // sight move its cells as they move every other row's.
    TFilledGrid<> w(8, 4);
    w->SetColCount(5);
    w->HideRow(2);
    w->SetColCount(8);
    w->InsertCols(2, 1);
    w->UnHideRowsAll();
    EXPECT_EQ(w->GetCells(3, 2), CellName(2, 2));
    for (int c = 5; c < 8; ++c)
        EXPECT_EQ(ColumnTexts(w.grid, c + 1), Names(c, {0, 1, 2, 3})) << "column " << c;
}

namespace {

// Every row in real order: "h" before a hidden one, then its cells over
// Cols columns, "12" for the text "r1c2" and "-" for an empty cell.
std::vector<std::string> RowsPicture(TAdvStringGrid* g, int Cols)
{
    std::vector<std::string> rows;
    for (int r = 0; r < g->TotalRowCount(); ++r) {
        TStrings* hidden = g->GetHiddenRowStrings(r);
        std::string row = hidden ? "h" : "";
        for (int c = 0; c < Cols; ++c) {
            const String text = hidden ? (c < hidden->Count() ? hidden->Get(c) : String())
                                       : c < g->TotalColCount() ? g->GetCells(c, g->DisplRowIndex(r)) : String();
            const bool name = text.size() == 4 && text[0] == L'r' && text[2] == L'c';
            row += (c > 0 ? " " : "") +
                   (text.empty() ? std::string("-") : name ? std::string{char(text[1]), char(text[3])} : "?");
        }
        rows.push_back(row);
    }
    return rows;
}

// The picture RowsPicture gives of the named rows whole, those in Hidden
// marked hidden.
std::vector<std::string> WholeRows(const std::vector<int>& Rows, const std::set<int>& Hidden, int Cols)
{
    std::vector<std::string> rows;
    for (int r : Rows) {
        std::string row = Hidden.count(r) ? "h" : "";
        for (int c = 0; c < Cols; ++c)
            row += (c > 0 ? " " : "") + std::to_string(r) + std::to_string(c);
        rows.push_back(row);
    }
    return rows;
}

// A grid of 6 columns and 9 rows of cell names, through a history, whose
// cuts take their rows out, with a filter that keeps the rows whose first
// cell is named in Kept.
struct TCutGrid : TMovesGrid {
    std::set<String> kept;
    TCutGrid()
    {
        grid->SetColCount(6);
        grid->SetRowCount(9);
        Fill(grid);
        grid->SetOptions(grid->GetOptions() + goRowSelect);
        grid->GetNavigation()->SetAllowClipboardAlways(true);
        grid->GetNavigation()->SetClipboardCutAction(caRemove);
        grid->OnCustomFilter = [this](TObject*, int ARow, bool& Accept) {
            Accept = kept.count(grid->GetCells(0, ARow)) == 1;
        };
    }
    void Filter(std::initializer_list<int> Rows)
    {
        for (int r : Rows)
            kept.insert(CellName(0, r));
        grid->SetFilterActive(true);
    }
    void Pick(std::initializer_list<int> Rows)
    {
        grid->GetMouseActions()->SetDisjunctRowSelect(true);
        grid->ClearRowSelect();
        for (int r : Rows)
            grid->SetRowSelect(r, true);
    }
};

} // namespace

// Rows taken out while other rows are out of sight and a lower ColCount cut
// off cells leave the other rows every cell they kept past the count, as
// the count cut them off: raised again, it shows them in the hidden rows as
// in the shown ones. (Under a filter a removal takes the filter off and
// puts it on again, which hid the rows anew at the lower count.) Undo
// brings the rows back whole and redo takes them out again the same way.
TEST(HiddenRows, RowsTakenOutLeaveTheOtherRowsTheirCellsPastTheColumnCount)
{
    // Display rows 1 and 3 are the real rows 2 and 5 under each hiding.
    const struct {
        const char* name;
        std::function<void(TCutGrid&)> hide;
        std::set<int> hidden;
    } hidings[] = {
        {"by a filter", [](TCutGrid& g) { g.Filter({0, 2, 4, 5, 7}); }, {1, 3, 6, 8}},
        {"by hand",
         [](TCutGrid& g) {
             for (int r : {8, 6, 3, 1})
                 g->HideRows(r, r);
         },
         {1, 3, 6, 8}},
        {"by a filter that hides nothing, and by hand",
         [](TCutGrid& g) {
             g->HideRows(1, 1);
             g->HideRows(3, 3);
             g.Filter({0, 2, 4, 5, 6, 7, 8});
         },
         {1, 3}},
    };
    const struct {
        const char* name;
        std::function<void(TCutGrid&)> takeOut;
        std::vector<int> gone;  // real rows; none: every shown normal row
        bool recorded;
    } roads[] = {
        {"RemoveRows", [](TCutGrid& g) { g->RemoveRows(1, 1); }, {2}, false},
        {"RemoveRowList",
         [](TCutGrid& g) {
             TOwned<TIntList> list(New<TIntList>(0, 0));
             list->Add(1);
             list->Add(3);
             g->RemoveRowList(list.get());
         },
         {2, 5}, false},
        {"RemoveSelectedRows",
         [](TCutGrid& g) {
             g.Select(1, 1, g->GetColCount() - 1, 1);
             g->RemoveSelectedRows();
         },
         {2}, false},
        {"RemoveSelectedRows of rows picked one by one",
         [](TCutGrid& g) {
             g.Pick({1, 3});
             g->RemoveSelectedRows();
         },
         {2, 5}, false},
        {"CutSelectionToClipboard", [](TCutGrid& g) {
             g.Select(1, 1, g->GetColCount() - 1, 1);
             g->CutSelectionToClipboard();
         },
         {2}, true},
        {"CutSelectionToClipboard of rows picked one by one",
         [](TCutGrid& g) {
             g.Pick({1, 3});
             g->CutSelectionToClipboard();
         },
         {2, 5}, true},
        // The save range: every normal row, without the fixed ones.
        {"CutToClipboard",
         [](TCutGrid& g) {
             g->SetSaveFixedCells(false);
             g->CutToClipboard();
         },
         {}, true},
    };
    std::vector<int> all;
    for (int r = 0; r < 9; ++r)
        all.push_back(r);
    for (const auto& hiding : hidings)
        for (const auto& road : roads) {
            SCOPED_TRACE(std::string(road.name) + ", rows hidden " + hiding.name);
            TCutGrid g;
            hiding.hide(g);
            ASSERT_EQ(RowsPicture(g.grid, 6), WholeRows(all, hiding.hidden, 6));
            g->SetColCount(3);
            road.takeOut(g);
            g->SetColCount(6);
            std::vector<int> left;
            for (int r : all)
                if (road.gone.empty() ? r == 0 || hiding.hidden.count(r) == 1
                                      : std::find(road.gone.begin(), road.gone.end(), r) == road.gone.end())
                    left.push_back(r);
            const std::vector<std::string> out = WholeRows(left, hiding.hidden, 6);
            EXPECT_EQ(RowsPicture(g.grid, 6), out);
            if (!road.recorded)
                continue;
            g.history->Undo();
            EXPECT_EQ(RowsPicture(g.grid, 6), WholeRows(all, hiding.hidden, 6)) << "undone";
            g.history->Redo();
            EXPECT_EQ(RowsPicture(g.grid, 6), out) << "redone";
        }
}

// A row out of sight when undo or redo takes it out goes back hidden: put
// back while a lower ColCount cut off its cells, it keeps them past the
// count as it did before.
TEST(HiddenRows, ARowUndoPutsBackHiddenKeepsItsCellsPastTheColumnCount)
{
    const struct {
        const char* name;
        std::function<void(TCutGrid&)> hide;
    } hidings[] = {
        {"by a filter", [](TCutGrid& g) { g.Filter({0, 1, 3, 4, 5, 6, 7, 8}); }},
        {"by hand", [](TCutGrid& g) { g->HideRows(2, 2); }},
    };
    std::vector<int> all;
    for (int r = 0; r < 9; ++r)
        all.push_back(r);
    for (const auto& hiding : hidings) {
        SCOPED_TRACE(std::string("hidden ") + hiding.name);
        TCutGrid g;
        g.Select(1, 2, g->GetColCount() - 1, 2);
        g->CutSelectionToClipboard();
        g.history->Undo();
        // Real row 2 is back, and out of sight when the redo takes it out.
        hiding.hide(g);
        g->SetColCount(3);
        g.history->Redo();
        g.history->Undo();
        g->SetColCount(6);
        EXPECT_EQ(RowsPicture(g.grid, 6), WholeRows(all, {2}, 6));
    }
}

namespace removal_model {

// A random model of rows taken out while others are hidden and ColCount is
// lowered and raised: seeded steps hide rows by a filter (kept rows drawn
// at random) and by hand, show them again, set ColCount between 2 and 6,
// and take shown rows out by every road (removals by range, list and
// selection, cuts of a range, of rows picked one by one and of the save
// range). At the end, the count raised to 6, every row left holds all its
// cells, hidden or not; shown again, still; and undo all the way brings
// back whole every row a cut took.
enum TKind { kFilterOn, kFilterOff, kHide, kUnHideAll, kColCount, kTakeOut, kKinds };
constexpr int Weights[kKinds] = {2, 1, 2, 1, 3, 4};

struct TStep {
    int kind = 0;
    uint32_t p[4] = {};
};

std::vector<TStep> Draw(unsigned Seed, int Count)
{
    std::mt19937 random(Seed);
    int total = 0;
    for (int w : Weights)
        total += w;
    std::vector<TStep> steps(static_cast<size_t>(Count));
    for (TStep& s : steps) {
        int pick = static_cast<int>(random() % static_cast<uint32_t>(total));
        for (s.kind = 0; pick >= Weights[s.kind]; ++s.kind)
            pick -= Weights[s.kind];
        for (uint32_t& v : s.p)
            v = random();
    }
    return steps;
}

int In(uint32_t v, int lo, int hi)
{
    return hi < lo ? lo : lo + static_cast<int>(v % static_cast<uint32_t>(hi - lo + 1));
}

// The row a display row holds, by the name in its first cell.
int RowOf(TAdvStringGrid* g, int Display)
{
    const String name = g->GetCells(0, Display);
    return name.size() == 4 ? name[1] - L'0' : -1;
}

// Runs the steps; the first fault found, empty when none.
std::string Run(const std::vector<TStep>& Steps, std::vector<std::string>* Trace = nullptr)
{
    TCutGrid g;
    std::set<int> left = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // The rows left and those the cuts took: the history brings back those only.
    std::set<int> recorded = left;
    const auto note = [&](const std::string& what) {
        if (Trace)
            Trace->push_back(what);
    };
    for (const TStep& s : Steps) {
        TAdvStringGrid* grid = g.grid;
        // Row 0 is the title row, whether or not the grid still counts it fixed.
        const int first = std::max(grid->GetFixedRows(), 1);
        const int last = grid->GetRowCount() - 1;
        switch (s.kind) {
        case kFilterOn: {
            if (grid->GetFilterActive())
                break;
            g.kept.clear();
            std::string kept;
            for (int r = 0; r < 9; ++r)
                if (r == 0 || (s.p[0] >> r & 1)) {
                    g.kept.insert(CellName(0, r));
                    kept += " " + std::to_string(r);
                }
            note("filter keeping rows" + kept);
            grid->SetFilterActive(true);
            break;
        }
        case kFilterOff:
            if (!grid->GetFilterActive())
                break;
            note("filter off");
            grid->SetFilterActive(false);
            break;
        case kHide: {
            const int total = grid->TotalRowCount();
            if (total < 2)
                break;
            const int a = In(s.p[0], 1, total - 1), b = std::min(total - 1, a + In(s.p[1], 0, 1));
            note("HideRows(" + std::to_string(a) + ", " + std::to_string(b) + ")");
            grid->HideRows(a, b);
            break;
        }
        case kUnHideAll:
            note("UnHideRowsAll");
            grid->UnHideRowsAll();
            break;
        case kColCount: {
            const int count = In(s.p[0], 2, 6);
            note("ColCount " + std::to_string(count));
            grid->SetColCount(count);
            break;
        }
        case kTakeOut: {
            if (last < first)
                break;
            const int road = In(s.p[0], 0, 6);
            const int a = In(s.p[1], first, last), b = std::min(last, a + In(s.p[2], 0, 1));
            const int c = In(s.p[3], first, last);
            std::vector<int> gone;  // display rows
            for (int r = road == 6 ? first : a; r <= (road == 6 ? last : b); ++r)
                gone.push_back(r);
            if (road == 1 || road == 3 || road == 5) {
                gone = {a, c};
                std::sort(gone.begin(), gone.end());
                gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
            }
            std::string rows;
            for (int r : gone) {
                left.erase(RowOf(grid, r));
                if (road < 4)
                    recorded.erase(RowOf(grid, r));
                rows += " " + std::to_string(r);
            }
            const auto pick = [&] {
                grid->GetMouseActions()->SetDisjunctRowSelect(true);
                grid->ClearRowSelect();
                for (int r : gone)
                    grid->SetRowSelect(r, true);
            };
            const auto range = [&] { g.Select(1, gone.front(), grid->GetColCount() - 1, gone.back()); };
            switch (road) {
            case 0:
                note("RemoveRows of display rows" + rows);
                grid->RemoveRows(a, b - a + 1);
                break;
            case 1: {
                note("RemoveRowList of display rows" + rows);
                TOwned<TIntList> list(New<TIntList>(0, 0));
                for (int r : gone)
                    list->Add(r);
                grid->RemoveRowList(list.get());
                break;
            }
            case 2:
            case 3:
                note("RemoveSelectedRows of display rows" + rows + (road == 3 ? " picked" : ""));
                road == 3 ? pick() : range();
                grid->RemoveSelectedRows();
                break;
            case 4:
            case 5:
                note("CutSelectionToClipboard of display rows" + rows + (road == 5 ? " picked" : ""));
                road == 5 ? pick() : range();
                grid->CutSelectionToClipboard();
                break;
            default:
                note("CutToClipboard of display rows" + rows);
                grid->SetSaveFixedCells(false);
                grid->CutToClipboard();
                break;
            }
            grid->GetMouseActions()->SetDisjunctRowSelect(false);
            break;
        }
        default:
            break;
        }
    }
    // A row that undo puts back goes before the row that followed it; where
    // that one went without the history, at its old place: in order only
    // before the undo.
    const auto whole = [&](const std::set<int>& Rows, const char* When, bool InOrder = true) -> std::string {
        std::vector<std::string> got = RowsPicture(g.grid, 6);
        for (std::string& row : got)
            if (!row.empty() && row[0] == 'h')
                row.erase(0, 1);
        if (!InOrder)
            std::sort(got.begin(), got.end());
        const std::vector<std::string> want = WholeRows({Rows.begin(), Rows.end()}, {}, 6);
        if (got == want)
            return {};
        std::string told = std::string(When) + ":";
        for (const std::string& row : got)
            told += " [" + row + "]";
        return told;
    };
    g->SetColCount(6);
    if (std::string fault = whole(left, "rows left, the count raised"); !fault.empty())
        return fault;
    g->SetFilterActive(false);
    g->UnHideRowsAll();
    if (std::string fault = whole(left, "rows left, shown again"); !fault.empty())
        return fault;
    for (int guard = 100; g.history->CanUndo() && guard > 0; --guard)
        g.history->Undo();
    return whole(recorded, "undone all the way", false);
}

// The shortest sequence found that still fails: single steps left out
// while it fails without them.
std::vector<TStep> Shrink(std::vector<TStep> Steps)
{
    for (bool shorter = true; shorter;) {
        shorter = false;
        for (size_t at = 0; at < Steps.size();) {
            std::vector<TStep> without = Steps;
            without.erase(without.begin() + static_cast<std::ptrdiff_t>(at));
            if (!Run(without).empty()) {
                Steps = std::move(without);
                shorter = true;
            } else {
                ++at;
            }
        }
    }
    return Steps;
}

void RunSeeds(unsigned First, int Seeds, int Steps)
{
    int failed = 0;
    for (unsigned seed = First; seed < First + static_cast<unsigned>(Seeds); ++seed) {
        const std::vector<TStep> steps = Draw(seed, Steps);
        const std::string fault = Run(steps);
        if (fault.empty())
            continue;
        ++failed;
        std::vector<std::string> trace;
        const std::vector<TStep> shortest = Shrink(steps);
        const std::string shortFault = Run(shortest, &trace);
        std::string told;
        for (const std::string& line : trace)
            told += "\n  " + line;
        ADD_FAILURE() << "seed " << seed << ": " << fault << "\nshortest failing sequence (" << shortest.size()
                      << " steps): " << shortFault << told;
    }
    std::printf("removal model: %d of %d seeds of %d steps failed\n", failed, Seeds, Steps);
}

} // namespace removal_model

TEST(HiddenRows, RandomRemovalsKeepTheOtherRowsWholeThroughColumnCounts)
{
    removal_model::RunSeeds(1, 25, 25);
}

// The long run: TAVELIN_REMOVAL_MODEL=2000x30 (seeds x steps, "+N" starts at seed N).
TEST(HiddenRows, RandomRemovalsLongRun)
{
    const auto run = AskedLongRun("TAVELIN_REMOVAL_MODEL", 2000, 30);
    if (!run)
        GTEST_SKIP() << "set TAVELIN_REMOVAL_MODEL, e.g. 2000x30";
    removal_model::RunSeeds(run->first, run->seeds, run->steps);
}

TEST(HiddenRows, HidingEveryNormalRowGivesTheFixedRowBackWithTheRows)
{
    TFilledGrid<> g(3, 5);
    g->SetFixedRows(1);
    g->HideRows(1, 4);
    EXPECT_EQ(g->GetRowCount(), 1);
    g->UnHideRows(1, 4);
    EXPECT_EQ(g->GetRowCount(), 5);
    EXPECT_EQ(g->GetFixedRows(), 1);
    g->Sort(0, sdDescending);
    EXPECT_EQ(ColumnTexts(g.grid, 0), Names(0, {0, 4, 3, 2, 1})) << "the title row stays on top";

    // The same when the last shown row is removed while the others are hidden.
    TFilledGrid<> r(3, 5);
    r->SetFixedRows(1);
    r->HideRows(2, 4);
    r->RemoveRows(1, 1);
    r->UnHideRowsAll();
    EXPECT_EQ(ColumnTexts(r.grid, 0), Names(0, {0, 2, 3, 4}));
    EXPECT_EQ(r->GetFixedRows(), 1);
}

// ---------------------------------------------------------------------------
// Many operations in a row, checked against the model after each

TEST(HiddenRows, AnyMixOfOperationsKeepsTheTableAndTheTranslationExact)
{
    std::mt19937 random(20240611);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    TFilledGrid<> g(3, 30);
    TModel m(30);
    int level = 0;
    int made = 0;
    for (int step = 0; step < 300; ++step) {
        const int total = static_cast<int>(m.texts.size());
        const int op = pick(0, 5);
        SCOPED_TRACE(testing::Message() << "step " << step << " op " << op);
        if (op == 0) {
            // Rows 1 and up: the first row always stays shown.
            const int from = pick(1, total - 1);
            const int to = std::min(total - 1, from + pick(0, 4));
            g->HideRows(from, to);
            for (int r = from; r <= to; ++r)
                m.hidden.emplace(r, 0);
        } else if (op == 1) {
            const int from = pick(0, total - 1);
            const int to = std::min(total - 1, from + pick(0, 6));
            g->UnHideRows(from, to);
            for (int r = from; r <= to; ++r)
                m.hidden.erase(r);
        } else if (op == 2 && level < 4) {
            const std::vector<int> shown = m.Shown();
            TOwned<TIntList> list(New<TIntList>(0, 0));
            for (int d = 1; d < static_cast<int>(shown.size()); ++d)
                if (pick(0, 3) == 0) {
                    list->Add(d);
                    m.hidden[shown[static_cast<size_t>(d)]] = level;
                }
            g->HideRowList(list.get());
            ++level;
        } else if (op == 3 && level > 0) {
            g->UnHideRowList();
            g->SetFilterLevel(--level);
            for (auto it = m.hidden.begin(); it != m.hidden.end();)
                it = it->second >= level ? m.hidden.erase(it) : std::next(it);
        } else if (op == 4) {
            const std::vector<int> shown = m.Shown();
            const int d = pick(1, static_cast<int>(shown.size()));
            const int count = pick(1, 3);
            const int at = d < static_cast<int>(shown.size()) ? shown[static_cast<size_t>(d)] : total;
            g->InsertRows(d, count);
            std::map<int, int> moved;
            for (auto [r, l] : m.hidden)
                moved[r >= at ? r + count : r] = l;
            m.hidden = moved;
            for (int k = 0; k < count; ++k) {
                const String name = L"new" + std::to_wstring(made++);
                g->SetCells(0, d + k, name);
                m.texts.insert(m.texts.begin() + at + k, name);
            }
        } else if (op == 5 && g->GetRowCount() > 3) {
            const std::vector<int> shown = m.Shown();
            const int d = pick(1, static_cast<int>(shown.size()) - 2);
            const int count = std::min(pick(1, 3), static_cast<int>(shown.size()) - d - 1);
            g->RemoveRows(d, count);
            std::vector<int> gone(shown.begin() + d, shown.begin() + d + count);
            std::map<int, int> moved;
            for (auto [r, l] : m.hidden)
                moved[r - static_cast<int>(std::lower_bound(gone.begin(), gone.end(), r) - gone.begin())] = l;
            m.hidden = moved;
            for (auto it = gone.rbegin(); it != gone.rend(); ++it)
                m.texts.erase(m.texts.begin() + *it);
        }
        ExpectMatches(g.grid, m);
        if (HasFailure())
            return;
    }
    g->UnHideRowsAll();
    m.hidden.clear();
    ExpectMatches(g.grid, m);
}

} // namespace
