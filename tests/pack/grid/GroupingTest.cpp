// Grouping: header and summary rows around each run of a column's values,
// the column taken out and put back, group results in the summary rows,
// sub-groups and back, sorts that stay inside the groups, the release that
// selects a group, and a grid that no handler can touch while it is half
// grouped.
#include "DataGridSupport.h"
#include "OwnMessages.h"
#include "SysUtils.h"
#include <map>
#include <gtest/gtest.h>

using namespace datagrid_test;

namespace {

// One header row; column 1 a name, column 2 the group value, column 3 a
// number, column 4 a note.
struct TGroupGrid : TFilledGrid<> {
    // Only borrows the text, so the strings must last until the constructor has copied them into
    // cells. There is no field for column 4, whose data rows keep what TFilledGrid put there.
    struct Row {
        const wchar_t* name;
        const wchar_t* group;
        const wchar_t* number;
    };
    explicit TGroupGrid(const std::vector<Row>& rows) : TFilledGrid<>(5, static_cast<int>(rows.size()) + 1)
    {
        const wchar_t* captions[] = {L"", L"Name", L"Group", L"Number", L"Note"};
        for (int c = 0; c < 5; ++c)
            grid->SetCells(c, 0, captions[c]);
        // Entry i lands in row i + 1, because row 0 holds the captions. Column 4 is left alone, so
        // its texts such as "r1c4" show later whether whole rows came back in order.
        for (size_t i = 0; i < rows.size(); ++i) {
            const int r = static_cast<int>(i) + 1;
            grid->SetCells(1, r, rows[i].name);
            grid->SetCells(2, r, rows[i].group);
            grid->SetCells(3, r, rows[i].number);
        }
        // A width set on this column alone, so a test can tell that ungrouping restores the
        // column's own width and not just its texts.
        grid->SetColWidths(2, 77);
    }
};

// What each display row is: "H" a node, "S" a summary, "-" a plain row,
// with the text of the given column.
std::vector<String> Layout(TAdvStringGrid* g, int col)
{
    // The caption rows are skipped, so entry 0 is the first row below them. The text follows the
    // kind and one space even when it is empty, which is why a blank summary reads "S ". Rows
    // hidden in a contracted group are not listed, since the loop runs over the rows the grid
    // currently counts.
    std::vector<String> rows;
    for (int r = g->GetFixedRows(); r < g->GetRowCount(); ++r) {
        const String kind = g->IsNode(r) ? L"H" : (g->IsSummary(r) ? L"S" : L"-");
        rows.push_back(kind + L" " + g->GetCells(col, r));
    }
    return rows;
}

std::vector<String> Texts(TAdvStringGrid* g, int col)
{
    // Unlike Layout this starts at row 0, so the caption is entry 0 and a moved or lost column
    // shows up there too.
    std::vector<String> texts;
    for (int r = 0; r < g->GetRowCount(); ++r)
        texts.push_back(g->GetCells(col, r));
    return texts;
}

// Already in order by group and by name, so sorting while grouping changes nothing and ungrouping
// must give exactly this order again.
const std::vector<TGroupGrid::Row> ThreeRows = {{L"n1", L"A", L"1"}, {L"n2", L"A", L"2"}, {L"n3", L"B", L"4"}};

} // namespace

TEST(Grouping, RowsBecomeGroupsUnderHeadersWithOrWithoutSummaries)
{
    for (const bool summary : {false, true}) {
        SCOPED_TRACE(summary ? "summary" : "no summary");
        TGroupGrid g(ThreeRows);
        g->GetGrouping()->SetSummary(summary);
        g->Group(2);
        EXPECT_EQ(g->GetGroupColumn(), 2);
        EXPECT_EQ(g->GetColCount(), 4) << "the group column is out";
        EXPECT_EQ(g->GetCells(2, 0), L"Number");
        const std::vector<String> expected =
            summary ? std::vector<String>{L"H A", L"- n1", L"- n2", L"S ", L"H B", L"- n3", L"S "}
                    : std::vector<String>{L"H A", L"- n1", L"- n2", L"H B", L"- n3"};
        EXPECT_EQ(Layout(g.grid, 1), expected);
        // Header A is row 1 and its children are rows 2 and 3. A summary takes row 4 and pushes
        // header B to 5; without one, B stands at 4.
        const int second = summary ? 5 : 4;
        // A span counts the header and its children but not the group's own summary row, so A
        // gives 1 + 2 = 3 in both passes.
        EXPECT_EQ(g->GetNodeSpan(1), 3);
        EXPECT_EQ(g->GetNodeSpan(second), 2);
        EXPECT_EQ(g->GetNodeLevel(1), 1);
        EXPECT_EQ(g->GetRow(), 1);
        EXPECT_FALSE(g->GetIsGrouping());
    }
}

TEST(Grouping, UnGroupGivesBackEveryRowAndTheColumnSorted)
{
    // The groups are out of order and B and A are split, so grouping has to sort first. Rows of
    // equal value keep their order: n4, then n2 and n5, then n1 and n3.
    const std::vector<TGroupGrid::Row> rows = {
        {L"n1", L"B", L"1"}, {L"n2", L"A", L"2"}, {L"n3", L"B", L"3"}, {L"n4", L"", L"4"}, {L"n5", L"A", L"5"}};
    for (const bool summary : {false, true}) {
        SCOPED_TRACE(summary ? "summary" : "no summary");
        TGroupGrid g(rows);
        g->GetGrouping()->SetSummary(summary);
        g->GetGrouping()->SetHeaderColor(clYellow);
        g->GetGrouping()->SetSummaryTextColor(clRed);
        g->Group(2);
        // The empty value sorts first and makes a group of its own.
        EXPECT_EQ(g->GetCells(1, 1), L"");
        EXPECT_TRUE(g->IsNode(1));
        EXPECT_EQ(g->GetCellProperties(1, 1)->GetBrushColor(), clYellow);
        // The empty group is header 1, child 2 and summary 3, so row 3 is a summary only in this
        // pass.
        if (summary) {
            EXPECT_EQ(g->GetCellProperties(1, 3)->GetFontColor(), clRed);
        }
        // Column 2 is now the number column. The results are written so that ungrouping has texts
        // in the header and summary rows to take away with them.
        g->GroupSum(2);
        g->UnGroup();
        EXPECT_EQ(g->GetGroupColumn(), -1);
        EXPECT_EQ(g->GetNumNodes(), 0);
        EXPECT_EQ(g->GetColCount(), 5);
        // The caption row and the five data rows: every header and summary row is gone.
        EXPECT_EQ(g->GetRowCount(), 6);
        EXPECT_EQ(g->GetColWidths(2), 77);
        EXPECT_EQ(Texts(g.grid, 2), (std::vector<String>{L"Group", L"", L"A", L"A", L"B", L"B"}));
        EXPECT_EQ(Texts(g.grid, 1), (std::vector<String>{L"Name", L"n4", L"n2", L"n5", L"n1", L"n3"}));
        EXPECT_EQ(Texts(g.grid, 3), (std::vector<String>{L"Number", L"4", L"2", L"5", L"1", L"3"}));
        // The header colour was set on rows that no longer exist, so none of it may remain on the
        // data rows that moved up into their place.
        for (int r = 1; r < g->GetRowCount(); ++r) {
            EXPECT_FALSE(g->IsSummary(r));
            EXPECT_EQ(g->GetCellBrushColor(1, r), clNone) << r;
        }
    }
}

TEST(Grouping, TheColumnWriterTheFirstColumnAndValuesThatLookLikeNoValue)
{
    TGroupGrid g(ThreeRows);
    g->SetGroupColumn(0);
    EXPECT_EQ(g->GetGroupColumn(), -1) << "0 changes nothing";
    EXPECT_EQ(g->GetColCount(), 5);

    // Grouped by column 1, the header values still end in column 1.
    g->SetGroupColumn(1);
    // With the name column taken out, the old group column moves to 1, so the children show A, A
    // and B. Each name is different and makes a group of one.
    EXPECT_EQ(g->GetGroupColumn(), 1);
    EXPECT_EQ(Layout(g.grid, 1), (std::vector<String>{L"H n1", L"- A", L"H n2", L"- A", L"H n3", L"- B"}));
    // Grouping by another column ungroups first.
    g->SetGroupColumn(2);
    // The 2 is a column of the full grid, not of the one grouped by column 1. The names therefore
    // have to be back in column 1 before column 2 is taken out.
    EXPECT_EQ(g->GetGroupColumn(), 2);
    EXPECT_EQ(g->GetCells(1, 0), L"Name");
    g->SetGroupColumn(-1);
    EXPECT_EQ(g->GetGroupColumn(), -1);
    EXPECT_EQ(Texts(g.grid, 1), (std::vector<String>{L"Name", L"n1", L"n2", L"n3"}));

    // A text that an old sentinel would have taken for "no value yet".
    TGroupGrid odd({{L"n1", L"\u044F\u044E", L"1"}, {L"n2", L"\u044F\u044E", L"2"}, {L"n3", L"b", L"3"}});
    // Without the sort the groups follow the order of the rows, so the expected layout does not
    // depend on how these letters compare with "b".
    odd->GetSortSettings()->SetAutoSortForGrouping(false);
    odd->Group(2);
    EXPECT_EQ(Layout(odd.grid, 1),
              (std::vector<String>{L"H \u044F\u044E", L"- n1", L"- n2", L"H b", L"- n3"}));

    // Column 0 holds the node buttons, and a column past the last is none.
    TGroupGrid none(ThreeRows);
    // With no fixed column left, column 0 would pass a check that only refuses fixed columns; it
    // must be refused all the same.
    none->SetFixedCols(0);
    none->Group(0);
    none->Group(9);
    EXPECT_EQ(none->GetGroupColumn(), -1);
    EXPECT_EQ(none->GetNumNodes(), 0);
    EXPECT_EQ(none->GetColCount(), 5);
}

TEST(Grouping, MergedHeaderAndSummaryRowsSplitWhenUngrouped)
{
    TGroupGrid g(ThreeRows);
    TGrouping* grouping = g->GetGrouping();
    grouping->SetSummary(true);
    grouping->SetMergeHeader(true);
    grouping->SetMergeSummary(true);
    grouping->SetHeaderColor(clYellow);
    g->Group(2);
    EXPECT_TRUE(g->IsMergedCell(1, 1));
    // The span counts the columns after the first one, so a cell over columns 1, 2 and 3 gives 2.
    EXPECT_EQ(g->CellSpan(1, 1).x, 2) << "columns 1 to 3";
    EXPECT_EQ(g->GetCellBrushColor(1, 1), clYellow);
    EXPECT_TRUE(g->IsMergedCell(1, 4)) << "the summary";
    EXPECT_FALSE(g->IsMergedCell(1, 2)) << "a child";
    g->UnGroup();
    // Rows 1 and 4 were merged while grouped and now hold data or are gone. A merge left behind
    // would cover the cells of a plain row.
    for (int r = 0; r < g->GetRowCount(); ++r)
        EXPECT_FALSE(g->IsMergedCell(1, r)) << r;
    EXPECT_EQ(Texts(g.grid, 1), (std::vector<String>{L"Name", L"n1", L"n2", L"n3"}));
}

TEST(Grouping, ColumnPositionsAndMovesWorkAroundTheGroupColumn)
{
    TGroupGrid g(ThreeRows);
    // Called while all five columns are in place, so the column numbers asked about below are
    // those of the ungrouped grid. Number was column 3 there and shifts to 2 once the group column
    // is out.
    g->SetColumnOrder();
    TGrouping* grouping = g->GetGrouping();
    grouping->SetMergeHeader(true);
    g->Group(2);
    EXPECT_EQ(g->ColumnPosition(3), 2) << "the number column now stands at 2";
    EXPECT_EQ(g->ColumnPosition(1), 1);
    EXPECT_EQ(g->ColumnAtPosition(2), 3);
    EXPECT_EQ(g->ColumnAtPosition(1), 1);

    // A moved column leaves the merged header rows whole.
    g->MoveColumn(3, 2);
    EXPECT_EQ(g->GetCells(2, 0), L"Note");
    // Without summaries header A is row 1 and header B is row 4, after the children in rows 2 and
    // 3.
    for (const int header : {1, 4}) {
        EXPECT_TRUE(g->IsMergedCell(1, header)) << header;
        EXPECT_EQ(g->CellSpan(1, header).x, 2) << header;
    }
    EXPECT_EQ(g->GetCells(1, 1), L"A");
    EXPECT_FALSE(g->IsMergedCell(1, 2));
}

TEST(Grouping, ExpandOneLeavesOnlyTheFirstGroupOpen)
{
    TGroupGrid g({{L"n1", L"A", L"1"}, {L"n2", L"B", L"2"}, {L"n3", L"C", L"3"}});
    // Set before grouping, since it is the grouping that has to leave B and C contracted. Their
    // children n2 and n3 are then missing from the layout, and UnGroup must still bring them back.
    g->GetCellNode()->SetExpandOne(true);
    g->Group(2);
    EXPECT_EQ(Layout(g.grid, 1), (std::vector<String>{L"H A", L"- n1", L"H B", L"H C"}));
    g->UnGroup();
    EXPECT_TRUE(g->GetCellNode()->GetExpandOne());
    EXPECT_EQ(Texts(g.grid, 1), (std::vector<String>{L"Name", L"n1", L"n2", L"n3"}));
}

// --- group results ---------------------------------------------------------------------------

TEST(Grouping, GroupResultsGoIntoSummaryRowsOrHeaderRows)
{
    // Group A holds 1, 4 and 4: sum 9, average 3, two distinct values. The deviation divides by
    // the number of values: the squares 4 + 1 + 1 over 3 give 2, whose root is 1.41. A group of
    // one gives 0.
    const std::vector<TGroupGrid::Row> rows = {
        {L"n1", L"A", L"1"}, {L"n2", L"A", L"4"}, {L"n3", L"A", L"4"}, {L"n4", L"B", L"10"}};
    struct Case {
        const char* name;
        // A pointer to the member function lets one loop body run all the calculations. Only the
        // count is expected without decimals.
        void (TAdvStringGrid::*calc)(int);
        const wchar_t* a;
        const wchar_t* b;
    };
    const Case cases[] = {
        {"sum", &TAdvStringGrid::GroupSum, L"9.00", L"10.00"},
        {"avg", &TAdvStringGrid::GroupAvg, L"3.00", L"10.00"},
        {"min", &TAdvStringGrid::GroupMin, L"1.00", L"10.00"},
        {"max", &TAdvStringGrid::GroupMax, L"4.00", L"10.00"},
        {"count", &TAdvStringGrid::GroupCount, L"3", L"1"},
        {"distinct", &TAdvStringGrid::GroupDistinct, L"2.00", L"1.00"},
        {"stddev", &TAdvStringGrid::GroupStdDev, L"1.41", L"0.00"},
        {"custom", &TAdvStringGrid::GroupCustomCalc, L"32.00", L"12.00"},
    };
    for (const bool summary : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (summary ? " summary" : " header"));
            TGroupGrid g(rows);
            g->GetGrouping()->SetSummary(summary);
            // The result gives away the row range the handler was passed. Three children in column
            // 2 give 3 * 10 + 2 = 32 and one child gives 12, so a range that took in the header or
            // the summary would show.
            g->OnGroupCalc = [](TObject*, int col, int from, int to, double& res) { res = (to - from + 1) * 10 + col; };
            g->Group(2);
            (g.grid->*c.calc)(2);
            // With summaries A ends in row 5, B starts at 6 and its summary is row 8. Without them
            // the results go into the headers, rows 1 and 5.
            const int a = summary ? 5 : 1;
            const int b = summary ? 8 : 5;
            EXPECT_EQ(g->GetCells(2, a), c.a);
            EXPECT_EQ(g->GetCells(2, b), c.b);
            EXPECT_EQ(g->GetCells(2, 2), L"1") << "the children keep their values";
        }
}

TEST(Grouping, ContractedGroupsKeepTheirResultAndSpansStayInsideTheGrid)
{
    TGroupGrid g({{L"n1", L"A", L"1"}, {L"n2", L"A", L"2"}, {L"n3", L"B", L"4"}});
    g->GetGrouping()->SetSummary(true);
    g->Group(2);
    g->GroupCount(2);
    EXPECT_EQ(g->GetCells(2, 4), L"2");
    EXPECT_EQ(g->GetCells(2, 7), L"1");
    // Changes n2 from 2 to 7, so a sum wrongly made for the contracted group would read 8.00 and
    // could not be mistaken for the kept count of 2.
    g->SetCells(2, 3, L"7");
    // Hides rows 2 and 3 but not the summary. A's summary moves from row 4 to 2, and B's from 7 to
    // 5, which is where the checks below look.
    g->ContractNode(1);
    g->GroupSum(2);
    EXPECT_EQ(g->GetCells(2, 2), L"2") << "the contracted group's summary keeps its count";
    EXPECT_EQ(g->GetCells(2, 5), L"4.00");
    // Puts the rows back at their full positions, header B at 5 and the last row at 7, before the
    // footer and the spans are set by row number.
    g->ExpandNode(1);

    // A span past the end, as a cell file can hold: nothing past the normal
    // rows is read or written, and the footer row keeps its text.
    g->SetFixedFooters(1);
    g->SetCells(2, 7, L"footer");
    // Both headers claim 50 rows in a grid of 8, so a loop that trusted the span would run far
    // past the end and through the footer.
    g->SetNodeSpan(5, 50);
    g->SetNodeSpan(1, 50);
    g->GroupSum(2);
    EXPECT_EQ(g->GetCells(2, 7), L"footer");
    // Results now go into the header rows, so A's count is read from row 1.
    g->GetGrouping()->SetSummary(false);
    g->GroupCount(2);
    EXPECT_EQ(g->GetCells(2, 1), L"5") << "rows 2 to 6, the normal rows it reaches";
    EXPECT_EQ(g->GetCells(2, 7), L"footer");
}

TEST(Grouping, ColumnCalculationsSkipHeaderAndSummaryRowsWhileGrouped)
{
    TGroupGrid g(ThreeRows);
    g->GetGrouping()->SetSummary(true);
    g->Group(2);
    g->GroupSum(2);
    g->SetCells(2, 1, L"100");  // a number in a header row
    // Only the children count: 1 + 2 + 4 = 7. The 100 in the header and the sums 3.00 and 4.00 in
    // the summary rows stay out.
    EXPECT_DOUBLE_EQ(g->ColumnSum(2, -1, -1), 7);
    g->UnGroup();
    // The number column is 3 again and row 1 is n1, a plain row, so this 100 does count: 100 + 2 +
    // 4 = 106.
    g->SetCells(3, 1, L"100");
    EXPECT_DOUBLE_EQ(g->ColumnSum(3, -1, -1), 106);
}

TEST(Grouping, TheFooterTakesTheCalculationOfTheWrappers)
{
    TGroupGrid g(ThreeRows);
    g->Group(2);
    g->GetFloatingFooter()->SetVisible(true);
    // The footer's calculation is read from the cell properties of the last row.
    const int last = g->GetRowCount() - 1;
    g->GroupMax(2);
    EXPECT_EQ(g->GetCellProperties(2, last)->GetCalcType(), acMAX);
    g->GroupCount(2);
    EXPECT_EQ(g->GetCellProperties(2, last)->GetCalcType(), acCOUNT);
    // The order of the three calls matters: the distinct count sets no type for the footer, so the
    // one left by GroupCount must still be there.
    g->GroupDistinct(2);
    EXPECT_EQ(g->GetCellProperties(2, last)->GetCalcType(), acCOUNT) << "no footer entry";
}

// --- sub-groups ----------------------------------------------------------------------------

TEST(Grouping, SubGroupsInsideTheGroupsAndBack)
{
    const std::vector<TGroupGrid::Row> rows = {{L"n1", L"A", L"x"}, {L"n2", L"A", L"x"}, {L"n3", L"A", L"y"},
                                               {L"n4", L"B", L"z"}};
    for (const bool summary : {false, true}) {
        SCOPED_TRACE(summary ? "summary" : "no summary");
        TGroupGrid g(rows);
        g->SetCells(4, 0, L"Note");
        g->GetGrouping()->SetSummary(summary);
        g->Group(2);
        // Grouped, column 2 holds the numbers' column ("x", "y", "z").
        g->SubGroup(2);
        const std::vector<String> expected =
            summary ? std::vector<String>{L"H A", L"H ", L"- n1", L"- n2", L"S ", L"H ", L"- n3", L"S ", L"S ",
                                          L"H B", L"H ", L"- n4", L"S ", L"S "}
                    : std::vector<String>{L"H A", L"H ", L"- n1", L"- n2", L"H ", L"- n3", L"H B", L"H ", L"- n4"};
        EXPECT_EQ(Layout(g.grid, 1), expected);
        EXPECT_EQ(g->GetCells(3, 2), L"x") << "the sub-group value beside its column";
        EXPECT_EQ(g->GetCells(2, 3), L"") << "the column emptied";
        EXPECT_EQ(g->GetNodeLevel(2), 2);
        // Summaries of sub-groups lie inside the outer group and count in its span; its own does
        // not. A is 1 header, 2 sub-headers and 3 rows, which makes 6, plus 2 inner summaries,
        // which makes 8.
        EXPECT_EQ(g->GetNodeSpan(1), summary ? 8 : 6);
        EXPECT_EQ(g->GetNodeSpan(2), 3);
        EXPECT_EQ(g->GetGroupColumn(), 2) << "still grouped by the first column";
        g->SubGroup(2);
        EXPECT_EQ(Layout(g.grid, 1), expected) << "one level of sub-groups";

        // Each value has to come back from its sub-header into the rows below it before that
        // header goes, since column 2 was emptied and holds no copy.
        g->SubUnGroup(2);
        const std::vector<String> back = summary
                                             ? std::vector<String>{L"H A", L"- n1", L"- n2", L"- n3", L"S ", L"H B",
                                                                   L"- n4", L"S "}
                                             : std::vector<String>{L"H A", L"- n1", L"- n2", L"- n3", L"H B", L"- n4"};
        EXPECT_EQ(Layout(g.grid, 1), back);
        EXPECT_EQ(g->GetNodeSpan(1), 4);
        const std::vector<String> values =
            summary ? std::vector<String>{L"H ", L"- x", L"- x", L"- y", L"S ", L"H ", L"- z", L"S "}
                    : std::vector<String>{L"H ", L"- x", L"- x", L"- y", L"H ", L"- z"};
        EXPECT_EQ(Layout(g.grid, 2), values);

        // Back to the plain grid through UnGroup, also from a sub-grouped one.
        g->SubGroup(2);
        // Column 2 of the grid as it stands now must be refilled from the sub-headers first, and
        // only then can the outer group column go back in front of it.
        g->UnGroup();
        EXPECT_EQ(g->GetNumNodes(), 0);
        EXPECT_EQ(Texts(g.grid, 1), (std::vector<String>{L"Name", L"n1", L"n2", L"n3", L"n4"}));
        EXPECT_EQ(Texts(g.grid, 2), (std::vector<String>{L"Group", L"A", L"A", L"A", L"B"}));
        EXPECT_EQ(Texts(g.grid, 3), (std::vector<String>{L"Number", L"x", L"x", L"y", L"z"}));
        EXPECT_EQ(Texts(g.grid, 4), (std::vector<String>{L"Note", L"r1c4", L"r2c4", L"r3c4", L"r4c4"}));
    }
}

TEST(Grouping, SubUnGroupOfAColumnNotSubGroupedKeepsItsValues)
{
    TGroupGrid g(ThreeRows);
    g->Group(2);
    const std::vector<String> before = Texts(g.grid, 2);
    // There are no sub-headers to take values from, so writing anything back would overwrite the
    // numbers.
    g->SubUnGroup(2);
    EXPECT_EQ(Texts(g.grid, 2), before);
}

// --- sorting inside the groups --------------------------------------------------------------

TEST(Grouping, QSortGroupSortsInsideTheDeepestExpandedGroupsOnly)
{
    TFilledGrid<> g(3, 12);
    const wchar_t* values[] = {L"", L"top", L"d", L"c", L"sub", L"b", L"a", L"sub2", L"z", L"y", L"last", L"k"};
    for (int r = 0; r < 12; ++r)
        g->SetCells(1, r, values[r]);
    // The span takes in the node row itself: 10 rows from row 1 end at row 10, and 3 rows from row
    // 4 end at row 6. Row 11, "k", is outside any group.
    g->AddNode(1, 10);  // level 1 over rows 1 .. 10
    g->AddNode(4, 3);   // level 2: "b", "a"
    g->AddNode(7, 3);   // level 2: "z", "y", contracted below
    g->ContractNode(7);
    g->GetSortSettings()->SetColumn(1);
    // Only rows 5 and 6 may change places. "d" and "c" belong to a group that has groups inside
    // it, "z" and "y" are contracted, and "k" has no group.
    g->QSortGroup();
    // Expanded again so that Texts reads all twelve rows and shows that "z" and "y" kept their
    // order.
    g->ExpandNode(7);
    EXPECT_EQ(Texts(g.grid, 1), (std::vector<String>{L"", L"top", L"d", L"c", L"sub", L"a", L"b", L"sub2", L"z",
                                                     L"y", L"last", L"k"}));
    EXPECT_EQ(g->GetCells(2, 5), CellName(2, 6)) << "whole rows move";

    // A grouped grid sorts its groups apart: nothing crosses a header.
    TGroupGrid grouped({{L"n3", L"A", L"3"}, {L"n1", L"A", L"1"}, {L"n2", L"B", L"2"}, {L"n0", L"B", L"0"}});
    // Keeps the rows as they were entered, n3 before n1 and n2 before n0, so the order checked
    // below is the work of QSortGroup alone.
    grouped->GetSortSettings()->SetAutoSortForGrouping(false);
    grouped->GetGrouping()->SetSummary(true);
    grouped->Group(2);
    grouped->GetSortSettings()->SetColumn(1);
    grouped->GetSortSettings()->SetDirection(sdAscending);
    grouped->QSortGroup();
    EXPECT_EQ(Layout(grouped.grid, 1),
              (std::vector<String>{L"H A", L"- n1", L"- n3", L"S ", L"H B", L"- n0", L"- n2", L"S "}));
    // Sorts by the numbers in descending order, the reverse of the result above, so an order left
    // over from the first sort cannot pass.
    grouped->GetSortIndexes()->AddIndex(2, false);
    grouped->QSortGroupIndexed();
    EXPECT_EQ(Layout(grouped.grid, 1),
              (std::vector<String>{L"H A", L"- n3", L"- n1", L"S ", L"H B", L"- n2", L"- n0", L"S "}));
}

// --- the mouse -----------------------------------------------------------------------------

namespace {

struct TShownGroups : TShownGrid<> {
    TShownGroups() : TShownGrid<>(4, 6)
    {
        const wchar_t* groups[] = {L"Group", L"A", L"A", L"A", L"B", L"B"};
        const wchar_t* names[] = {L"Name", L"c", L"a", L"b", L"e", L"d"};
        for (int r = 0; r < 6; ++r) {
            grid->SetCells(2, r, groups[r]);
            grid->SetCells(1, r, names[r]);
        }
        // Keeps the names unsorted inside the groups, so that a sort started by a click is
        // visible.
        grid->GetSortSettings()->SetAutoSortForGrouping(false);
        grid->GetGrouping()->SetAutoSelectGroup(true);
        // A selection of several rows needs range selection; the grid otherwise holds it to one
        // cell.
        grid->SetOptions(grid->GetOptions() << goRangeSelect);
        grid->Group(2);  // header A, c, a, b, header B, e, d
        // Runs the messages left over from showing and grouping, so the first click meets a
        // settled grid.
        Application->ProcessMessages();
    }
    // Clicks the middle of a cell, given by its displayed row. SendMessageW returns only when the
    // grid has handled the button message, and the pump then runs whatever that posted, so the
    // caller can check the result at once.
    void Click(int col, int row) const
    {
        const TRect r = grid->CellRect(col, row);
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageW(grid->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(grid->GetHandle(), WM_LBUTTONUP, 0, at);
        Application->ProcessMessages();
    }
};

} // namespace

TEST(Grouping, AReleaseOnAGroupHeaderSelectsTheGroup)
{
    TShownGroups g;
    // Header B, with e and d in rows 6 and 7 below it.
    g.Click(1, 5);
    TGridRect sel = g->GetSelection();
    EXPECT_EQ(sel.Top, 5);
    EXPECT_EQ(sel.Bottom, 7);
    EXPECT_EQ(sel.Left, 1);
    EXPECT_EQ(sel.Right, g->GetColCount() - 1);

    g.Click(1, 2);
    sel = g->GetSelection();
    EXPECT_EQ(sel.Top, 2) << "a child selects itself";
    EXPECT_EQ(sel.Bottom, 2);

    // Contracted, the group is not selected; below a contracted group the
    // display rows are not the real ones.
    g->ContractNode(1);
    g.Click(1, 1);
    EXPECT_EQ(g->GetSelection().Bottom, 1);

    g->GetMouseActions()->SetDisjunctRowSelect(true);
    g.Click(1, 2);  // header B, shown as row 2
    EXPECT_TRUE(g->GetRowSelect(3));
    EXPECT_TRUE(g->GetRowSelect(4));
    EXPECT_FALSE(g->GetRowSelect(1));
}

TEST(Grouping, AHeaderClickWithNodesSortsInsideTheGroups)
{
    TShownGroups g;
    g->GetSortSettings()->SetShow(true);
    std::vector<int> sorted;
    g->OnClickSort = [&](TObject*, int col) { sorted.push_back(col); };
    // A click on the caption row. The first sorts ascending and the second descending, each inside
    // the groups, and the handler is called once for each click.
    g.Click(1, 0);
    EXPECT_EQ(Layout(g.grid, 1), (std::vector<String>{L"H A", L"- a", L"- b", L"- c", L"H B", L"- d", L"- e"}));
    g.Click(1, 0);
    EXPECT_EQ(Layout(g.grid, 1), (std::vector<String>{L"H A", L"- c", L"- b", L"- a", L"H B", L"- e", L"- d"}));
    EXPECT_EQ(sorted, (std::vector<int>{1, 1}));
}

// --- handlers run while grouping -----------------------------------------------------------

namespace {

// A window procedure cannot capture anything, so the test shares its state with it through these
// variables and sets them afresh before grouping.
TAdvStringGrid* PaintTarget = nullptr;
int Paints = 0;
bool PostedSeen = false;
constexpr UINT WM_TRY_UNGROUP = WM_APP + 35;

// Stands in for a handler in another window that runs while the grid is half grouped. The paint
// tries each change at once; the posted message tries later, when ungrouping is allowed again.
LRESULT CALLBACK MeddlingWindow(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT) {
        // Without this the window would stay invalid and Windows would go on sending paint
        // messages.
        ValidateRect(hwnd, nullptr);
        // Only the first paint with a target does anything, so calls that themselves let paints
        // run cannot start the whole series again.
        if (++Paints > 1 || !PaintTarget)
            return 0;
        // Everything a handler might start on the grid it finds half grouped.
        PaintTarget->GetSortSettings()->SetColumn(1);
        PaintTarget->QSort();
        PaintTarget->UnGroup();
        PaintTarget->Group(1);
        PaintTarget->SetFilterActive(true);
        PaintTarget->NarrowDown(L"x", -1);
        return 0;
    }
    if (msg == WM_TRY_UNGROUP) {
        PostedSeen = true;
        PaintTarget->UnGroup();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

} // namespace

TEST(Grouping, HandlersTheGroupingRunsFindTheGridBusy)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = MeddlingWindow;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TavelinGroupingMeddler";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowW(wc.lpszClassName, L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                              wc.hInstance, nullptr);
    ASSERT_TRUE(hwnd);
    // Lets the window's first paint pass while PaintTarget is still null. The counter it raises is
    // set back to 0 below.
    Application->ProcessMessages();

    TGroupGrid g({{L"n2", L"B", L"2"}, {L"n1", L"A", L"1"}, {L"n3", L"B", L"3"}});
    PaintTarget = g.grid;
    Paints = 0;
    PostedSeen = false;
    // Only marks the window as needing a paint. The paint itself comes when messages are next
    // pumped, which has to be inside Group for this test to mean anything.
    InvalidateRect(hwnd, nullptr, TRUE);
    PostOwnMessage(hwnd, WM_TRY_UNGROUP, 0, 0);
    g->Group(2);
    // Were no paint to run during the grouping, nothing would have meddled and the checks below
    // would prove nothing.
    EXPECT_GE(Paints, 1) << "the grouping let paint messages run";
    EXPECT_FALSE(PostedSeen) << "posted messages wait";
    EXPECT_EQ(g->GetGroupColumn(), 2);
    EXPECT_FALSE(g->GetFilterActive());
    EXPECT_EQ(Layout(g.grid, 1), (std::vector<String>{L"H A", L"- n1", L"H B", L"- n2", L"- n3"}));

    // Once the grouping is done, the posted message runs and ungroups.
    Application->ProcessMessages();
    EXPECT_TRUE(PostedSeen);
    EXPECT_EQ(g->GetGroupColumn(), -1);
    // The rows stay in the order the grouping sorted them into, by A and B, and do not return to
    // the order they were entered in.
    EXPECT_EQ(Texts(g.grid, 1), (std::vector<String>{L"Name", L"n1", L"n2", L"n3"}));
    // The grid goes when the test ends, so the pointer is cleared before the window is destroyed.
    // The class can be unregistered only once its window is gone.
    PaintTarget = nullptr;
    DestroyWindow(hwnd);
    UnregisterClassW(wc.lpszClassName, wc.hInstance);
}

namespace {

// Rows 1 to 5: "n1" .. "n5" in column 1, group "A" four times then "B" in column 2.
void FillFiveRowsInGroupsAAndB(TAdvStringGrid* Grid)
{
    // Indexed by r - 1, so it must hold one entry for each of the five rows. The grid needs at
    // least six rows and three columns.
    const wchar_t* groups[] = {L"A", L"A", L"A", L"A", L"B"};
    for (int r = 1; r <= 5; ++r) {
        Grid->SetCells(1, r, L"n" + IntToStr(r));
        Grid->SetCells(2, r, groups[r - 1]);
    }
}

} // namespace

TEST(GroupingDisplay, HeadersShowTheirCountAndTheLinesTheGroupingAsksFor)
{
    TShownGrid<> g(5, 6);
    FillFiveRowsInGroupsAAndB(g.grid);
    TGrouping* grouping = g->GetGrouping();
    grouping->SetSummary(true);
    g->Group(2);
    // The row numbers used from here on rest on this layout, so a mismatch ends the test.
    ASSERT_EQ(Layout(g.grid, 1),
              (std::vector<String>{L"H A", L"- n1", L"- n2", L"- n3", L"- n4", L"S ", L"H B", L"- n5", L"S "}));
    EXPECT_EQ(g->GetCellText(1, 1), L"A") << "no count unless asked";
    grouping->SetShowGroupCount(true);
    // The count is of children only, one less than the span of 5, and is added to the displayed
    // text, not stored in the cell.
    EXPECT_EQ(g->GetCellText(1, 1), L"A (4)");
    EXPECT_EQ(g->GetCellText(1, 7), L"B (1)");
    EXPECT_EQ(g->GetCellText(1, 2), L"n1") << "plain rows keep their text";
    EXPECT_EQ(g->GetCellText(2, 1), g->GetCells(2, 1)) << "only the first column after the node column counts";
    // The format is put straight after the value, so the space before the bracket belongs to the
    // format.
    grouping->SetGroupCountFormat(L" [%d rows]");
    EXPECT_EQ(g->GetCellText(1, 1), L"A [4 rows]");

    // The lines as the painter receives them for each cell.
    struct Line {
        TCellBorders borders;
        TColor color;
        int width;
    };
    // Keyed by column and then row, though the handler receives the row first. A cell painted
    // again replaces its entry, so the last paint is the one checked.
    std::map<std::pair<int, int>, Line> painted;
    g->OnGetCellBorder = [&](TObject*, int ARow, int ACol, TPen* APen, TCellBorders& Borders) {
        // The pen's colour and width are copied out, because the pen belongs to the painter and
        // serves other cells afterwards.
        painted[{ACol, ARow}] = {Borders, APen->GetColor(), APen->GetWidth()};
    };
    grouping->SetHeaderUnderline(true);
    grouping->SetHeaderLineColor(clRed);
    grouping->SetHeaderLineWidth(2);
    grouping->SetSummaryLine(true);
    grouping->SetSummaryLineColor(clBlue);
    grouping->SetSummaryLineWidth(3);
    // Paints before it returns, so the map is filled by the time it is read.
    g->Repaint();
    struct Expected {
        int col, row;
        TCellBorders borders;
        TColor color;
        int width;
    };
    const Expected cases[] = {
        {1, 1, TCellBorders{cbBottom}, clRed, 2}, {3, 7, TCellBorders{cbBottom}, clRed, 2},
        {2, 6, TCellBorders{cbTop}, clBlue, 3},
    };
    for (const Expected& e : cases) {
        // Checked first because looking up a missing key in the map would add an empty line and
        // compare against that.
        ASSERT_TRUE(painted.count({e.col, e.row})) << e.col << "," << e.row;
        const Line& l = painted[{e.col, e.row}];
        EXPECT_EQ(l.borders, e.borders) << e.col << "," << e.row;
        EXPECT_EQ(l.color, e.color) << e.col << "," << e.row;
        EXPECT_EQ(l.width, e.width) << e.col << "," << e.row;
    }
    // The node column gets no line even in a header or summary row, and neither does a plain child
    // row.
    for (const std::pair<int, int> plain : {std::pair{0, 1}, std::pair{0, 6}, std::pair{1, 2}}) {
        ASSERT_TRUE(painted.count(plain));
        EXPECT_TRUE(painted[plain].borders.Empty()) << plain.first << "," << plain.second;
    }
}

// A row kept hidden by a contracted group reads as its own text, not with
// the count of the group header displayed at its index.
TEST(GroupingDisplay, HiddenRowsReadWithoutTheCountOfTheRowShownAtTheirIndex)
{
    TShownGrid<> g(5, 6);
    FillFiveRowsInGroupsAAndB(g.grid);
    g->Group(2);
    g->GetGrouping()->SetShowGroupCount(true);
    // The grid now shows A, B and n5. Real row 2 is the hidden n1, while display row 2 is header
    // B, so mixing up the two numberings would add B's count to n1.
    g->ContractNode(1);
    ASSERT_EQ(g->GetCellText(1, 2), L"B (1)") << "group B is displayed at row 2";
    for (int real = 2; real <= 5; ++real) {
        ASSERT_TRUE(g->IsHiddenRow(real));
        EXPECT_EQ(g->GetRealRowCellText(1, real), L"n" + IntToStr(real - 1));
    }
}

TEST(Grouping, SubGroupRowsMergeFromTheirValueToTheLastColumnAndGoWhenSubUngrouped)
{
    TGroupGrid g({{L"n1", L"A", L"x"}, {L"n2", L"A", L"x"}, {L"n3", L"A", L"y"}});
    // Leaves six columns once the group column is out, so the sub-group's value in column 3 has
    // columns 4 and 5 to merge with.
    g->SetColCount(7);
    TGrouping* grouping = g->GetGrouping();
    grouping->SetSummary(true);
    grouping->SetMergeHeader(true);
    grouping->SetMergeSummary(true);
    grouping->SetHeaderColor(clYellow);
    grouping->SetSummaryColor(clAqua);
    g->Group(2);
    g->SubGroup(2);
    // Rows: 1 group A, 2 sub-group x, 3-4 its rows, 5 its summary, 6 sub-group y, ...
    ASSERT_EQ(Layout(g.grid, 3), (std::vector<String>{L"H ", L"H x", L"- r1c4", L"- r2c4", L"S ", L"H y",
                                                      L"- r3c4", L"S ", L"S "}));
    // Rows 2 and 6 are the headers of x and y, rows 5 and 8 their summaries. Row 9, the summary of
    // A itself, is left out.
    for (const int row : {2, 5, 6, 8}) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(g->IsMergedCell(3, row));
        EXPECT_EQ(g->CellSpan(3, row).x, 2) << "from the value's column to the last";
        EXPECT_EQ(g->GetCellBrushColor(3, row), g->IsNode(row) ? clYellow : clAqua);
    }
    EXPECT_FALSE(g->IsMergedCell(3, 3)) << "a child";
    g->SubUnGroup(2);
    ASSERT_EQ(Layout(g.grid, 2), (std::vector<String>{L"H ", L"- x", L"- x", L"- y", L"S "}));
    EXPECT_EQ(Layout(g.grid, 3), (std::vector<String>{L"H ", L"- r1c4", L"- r2c4", L"- r3c4", L"S "}));
    // Row 2 was the merged header of x and is now a plain child, so a merge left at its place
    // would show here.
    for (int r = 2; r <= 4; ++r)
        EXPECT_FALSE(g->IsMergedCell(3, r)) << r;
    EXPECT_TRUE(g->IsMergedCell(1, 1)) << "the group's own header stays merged";
    g->UnGroup();
    for (int r = 0; r < g->GetRowCount(); ++r)
        for (int c = 0; c < g->GetColCount(); ++c)
            EXPECT_FALSE(g->IsMergedCell(c, r)) << c << "," << r;
}
