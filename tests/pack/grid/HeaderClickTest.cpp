// Real clicks on a shown grid's sorting header: the header's check box
// checks its column and leaves the order alone, a check-box column sorts by
// its states, and merged column cells are taken apart for a sort and merged
// again by their new neighbours.
#include "DataGridSupport.h"
#include "GridKeyInput.h"
#include <gtest/gtest.h>
#include <vector>

using namespace datagrid_test;

namespace {

struct TSortGrid : TShownGrid<> {
    TSortGrid() : TShownGrid<>(4, 6)
    {
        grid->GetSortSettings()->SetShow(true);
        SetForegroundWindow(form->Handle());
        Application->ProcessMessages();
    }
    void ClickHeader(int col, int dx, int dy)
    {
        const TRect r = grid->CellRect(col, 0);
        ClickAt(grid, r.left + dx, r.top + dy);
    }
};

} // namespace

TEST(HeaderClick, TheHeadersCheckBoxChecksTheColumnWithoutSorting)
{
    TSortGrid g;
    g->GetMouseActions()->SetCheckAllCheck(true);
    g->GetControlLook()->SetCheckAlwaysActive(true);
    // Only the glyph counts as the check box, so the rest of the header sorts.
    g->GetMouseActions()->SetPreciseCheckBoxCheck(true);
    const wchar_t* names[] = {L"", L"d", L"b", L"c", L"a", L"e"};
    for (int r = 0; r < 6; ++r) {
        g->AddCheckBox(2, r, false, false);
        g->SetCells(2, r, names[r]);
    }
    int sorts = 0;
    g->OnClickSort = [&](TObject*, int) { ++sorts; };
    g.ClickHeader(2, 6, 6);
    EXPECT_EQ(sorts, 0);
    for (int r = 1; r < 6; ++r) {
        bool state = false;
        g->GetCheckBoxState(2, r, state);
        EXPECT_TRUE(state) << r;
        EXPECT_EQ(g->GetCells(2, r), names[r]) << r;
    }
    // Beside the glyph the header still sorts: check boxes by their state,
    // unchecked first, and equal states by the next column.
    g->SetCheckBoxState(2, 2, false);
    g->SetCheckBoxState(2, 4, false);
    g.ClickHeader(2, g->GetColWidths(2) / 2 + 10, 10);
    EXPECT_EQ(sorts, 1);
    EXPECT_EQ(ColumnTexts(g.grid, 2), (std::vector<String>{L"", L"b", L"a", L"d", L"c", L"e"}));
}

TEST(HeaderClick, AutoColumnMergeMergesTheSortedNeighboursAgain)
{
    for (bool autoMerge : {false, true}) {
        SCOPED_TRACE(autoMerge);
        TSortGrid g;
        g->GetSortSettings()->SetAutoColumnMerge(autoMerge);
        const wchar_t* keys[] = {L"", L"b", L"a", L"a", L"b", L"c"};
        const wchar_t* groups[] = {L"", L"x", L"y", L"y", L"x", L"z"};
        for (int r = 1; r < 6; ++r) {
            g->SetCells(1, r, keys[r]);
            g->SetCells(2, r, groups[r]);
        }
        g->GetMergedColumns()->Add(2);
        ASSERT_EQ(g->CellSpan(2, 2).y, 1) << "rows 2 and 3 start merged";
        g.ClickHeader(1, g->GetColWidths(1) / 2, 10);
        ASSERT_EQ(ColumnTexts(g.grid, 1), (std::vector<String>{L"r0c1", L"a", L"a", L"b", L"b", L"c"}));
        if (!autoMerge)
            continue;
        EXPECT_EQ(ColumnTexts(g.grid, 2), (std::vector<String>{L"r0c2", L"y", L"y", L"x", L"x", L"z"}));
        EXPECT_EQ(g->CellSpan(2, 1).y, 1);
        EXPECT_EQ(g->CellSpan(2, 3).y, 1);
        EXPECT_EQ(g->CellSpan(2, 5).y, 0);
    }
}
