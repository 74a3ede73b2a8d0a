// Calculations over columns, rows and rectangles, automatic numbers and
// swaps of rows and columns.
#include "DataGridSupport.h"
#include "SysUtils.h"
#include <algorithm>
#include <gtest/gtest.h>

using namespace datagrid_test;

namespace {

// A grid with a header row and the values down column 1.
struct TValueGrid : TFilledGrid<> {
    // The extra row is the header, so value i lands in row i + 1: eight values make nine rows,
    // with the values in rows 1 to 8.
    explicit TValueGrid(const std::vector<String>& values) : TFilledGrid<>(3, static_cast<int>(values.size()) + 1)
    {
        grid->SetFixedRows(1);
        for (size_t i = 0; i < values.size(); ++i)
            grid->SetCells(1, static_cast<int>(i) + 1, values[i]);
    }
};

} // namespace

TEST(Calc, ColumnFunctions)
{
    struct Case {
        const char* name;
        std::vector<String> values;
        // The column functions share one signature (column, first row, last row), so one table can
        // hold them all, the two counts included.
        double (TAdvStringGrid::*calc)(int, int, int);
        double expected;
    };
    // "x" reads as 0 but still counts as a row, hence 4 / 3 for the average. The deviation's mean
    // is 5 and its squared distances add up to 32; 32 / 8 = 4, whose root is 2. The distinct texts
    // are a, b and the empty one.
    const Case cases[] = {
        {"sum skips non-numbers", {L"1", L"x", L"3"}, &TAdvStringGrid::ColumnSum, 4},
        {"average divides by every row", {L"1", L"x", L"3"}, &TAdvStringGrid::ColumnAvg, 4.0 / 3},
        {"empty and dash read 0", {L"", L"-", L"5"}, &TAdvStringGrid::ColumnSum, 5},
        {"population deviation", {L"2", L"4", L"4", L"4", L"5", L"5", L"7", L"9"}, &TAdvStringGrid::ColumnStdDev, 2},
        {"distinct ignores case", {L"a", L"A", L"b", L""}, &TAdvStringGrid::ColumnDistinct, 3},
        {"minimum", {L"4", L"x", L"-2.5", L"3"}, &TAdvStringGrid::ColumnMin, -2.5},
        {"maximum", {L"4", L"x", L"12", L"3"}, &TAdvStringGrid::ColumnMax, 12},
        {"count of the normal rows", {L"1", L"2", L"3"}, &TAdvStringGrid::ColumnCount, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TValueGrid g(c.values);
        // -1, -1 asks for the normal rows and leaves out the header: the count case gives 3 in a
        // grid of four rows.
        EXPECT_DOUBLE_EQ((g.grid->*c.calc)(1, -1, -1), c.expected);
    }
}

TEST(Calc, RangesAndErrors)
{
    TValueGrid g({L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8"});
    // Both ends belong to the range, so 3 to 7 is five rows.
    EXPECT_DOUBLE_EQ(g->ColumnCount(1, 3, 7), 5);
    EXPECT_DOUBLE_EQ(g->ColumnSum(1, 3, 7), 3 + 4 + 5 + 6 + 7);
    // Empty ranges give 0 instead of dividing by zero rows.
    EXPECT_DOUBLE_EQ(g->ColumnAvg(1, 5, 4), 0);
    EXPECT_DOUBLE_EQ(g->ColumnStdDev(1, 5, 4), 0);
    // A row range that ends before it starts is empty too; it is not turned round as a reversed
    // rectangle is.
    EXPECT_DOUBLE_EQ(g->RowAvg(1, 2, 1), 0);
    EXPECT_DOUBLE_EQ(g->RowSum(1, 2, 1), 0);

    // Unlike "x", which reads as 0, "EUR" raises, and the calculation passes the error on instead
    // of skipping the cell.
    TValueGrid words({L"EUR", L"2"});
    EXPECT_THROW(words->ColumnMin(1, -1, -1), EAdvGridError);
    EXPECT_THROW(words->ColumnStdDev(1, -1, -1), EAdvGridError);
    EXPECT_THROW(words->GetFloatCell(1, 1), EAdvGridError);
}

TEST(Calc, HiddenRowsCountWhenTheRangeReachesPastTheShownRows)
{
    TValueGrid g({L"1", L"2", L"3", L"4"});
    // Three normal rows stay shown, so the default range adds 1 + 3 + 4, while an explicit end of
    // 4 lies past the last shown row and brings the hidden 2 back in.
    g->HideRow(2);
    EXPECT_DOUBLE_EQ(g->ColumnSum(1, -1, -1), 1 + 3 + 4);
    EXPECT_DOUBLE_EQ(g->ColumnSum(1, 1, 4), 1 + 2 + 3 + 4);
}

TEST(Calc, RowsAndRectangles)
{
    TFilledGrid<> g(4, 4);
    // The table is indexed by row first, but SetCells takes the column first.
    const int values[4][4] = {{0, 0, 0, 0}, {0, 1, 2, 3}, {0, 4, 5, 6}, {0, 7, 8, 9}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            g->SetCells(c, r, IntToStr(values[r][c]));
    EXPECT_DOUBLE_EQ(g->RowSum(2, 1, 3), 15);
    EXPECT_DOUBLE_EQ(g->RowAvg(2, 1, 3), 5);
    EXPECT_DOUBLE_EQ(g->RowMin(3, 1, 3), 7);
    EXPECT_DOUBLE_EQ(g->RowMax(3, 1, 3), 9);
    const TGridRect rect{1, 1, 2, 2};
    // The same four cells named from the opposite corner: 1, 2, 4 and 5, with sum 12 and average
    // 3.
    const TGridRect reversed{2, 2, 1, 1};
    EXPECT_DOUBLE_EQ(g->RectSum(rect), 12);
    EXPECT_DOUBLE_EQ(g->RectSum(reversed), 12);
    EXPECT_DOUBLE_EQ(g->RectAvg(reversed), 3);
    EXPECT_DOUBLE_EQ(g->RectMin(reversed), 1);
    EXPECT_DOUBLE_EQ(g->RectMax(rect), 5);
    // A text without a number reads as 0; one whose number cannot be read raises.
    g->SetCells(2, 2, L"x");
    EXPECT_DOUBLE_EQ(g->RectSum(rect), 7);
    g->SetCells(2, 2, L"EUR");
    EXPECT_THROW(g->RectSum(rect), EAdvGridError);
}

TEST(Calc, AutoNumberColumnBothDirections)
{
    TValueGrid g({L"", L"", L"", L"", L""});
    g->AutoNumberCol(1);
    EXPECT_EQ(ColumnTexts(g.grid, 1), (std::vector<String>{L"r0c1", L"1", L"2", L"3", L"4", L"5"}));
    g->SetAutoNumberDirection(sdDescending);
    // Descending numbers end at offset + 1 in the last row, so five rows with offset 10 run from
    // 15 down to 11. The header text stays.
    g->SetAutoNumberOffset(10);
    g->AutoNumberCol(1);
    EXPECT_EQ(ColumnTexts(g.grid, 1), (std::vector<String>{L"r0c1", L"15", L"14", L"13", L"12", L"11"}));
}

TEST(Calc, SwapsKeepWhatBelongsToTheRowOrColumn)
{
    TFilledGrid<> g(4, 4);
    g->SetRowHeights(1, 40);
    g->HideColumn(3);
    g->SwapRows(1, 2);
    EXPECT_EQ(g->GetCells(3, 1), L"r2c3") << "the hidden column's text moves with its row";
    EXPECT_EQ(g->GetCells(0, 2), L"r1c0");
    EXPECT_EQ(g->GetRowHeights(2), 40);

    g->SetColWidths(0, 30);
    // The sort column is an index, so it has to follow its column from 0 to 2 or the grid would
    // sort by other data.
    g->GetSortSettings()->SetColumn(0);
    g->SwapColumns(0, 2);
    EXPECT_EQ(g->GetCells(0, 0), L"r0c2");
    EXPECT_EQ(g->GetCells(2, 0), L"r0c0");
    EXPECT_EQ(g->GetColWidths(2), 30);
    EXPECT_EQ(g->GetSortSettings()->GetColumn(), 2);
}

TEST(Calc, ValuesAreReadAsTheCellsFloatReaderReadsThem)
{
    // Every calculation reads a cell as GetFloatCell does: separators,
    // currency marks, units and mark-up around a number leave the number.
    const String thousands = String(1, FormatSettings.ThousandSeparator);
    // The separators come from the running settings, so the cases hold under any locale.
    const String point = String(1, FormatSettings.DecimalSeparator);
    struct Case {
        String text;
        double value;
    };
    const Case cases[] = {
        {L"1" + thousands + L"000", 1000},
        {L"$5", 5},
        {L"(7)", -7},
        {L"12 kg", 12},
        {L"<b>9</b>", 9},
        {L"2" + point + L"5", 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The "x" row reads as 0 and takes part in every result: "(7)" gives average -3.5, minimum
        // -7 and maximum 0.
        TValueGrid g({c.text, L"x"});
        ASSERT_DOUBLE_EQ(g->GetFloatCell(1, 1), c.value);
        EXPECT_DOUBLE_EQ(g->ColumnSum(1, -1, -1), c.value);
        EXPECT_DOUBLE_EQ(g->ColumnAvg(1, -1, -1), c.value / 2);
        EXPECT_DOUBLE_EQ(g->ColumnMin(1, -1, -1), std::min(c.value, 0.0));
        EXPECT_DOUBLE_EQ(g->ColumnMax(1, -1, -1), std::max(c.value, 0.0));
        g->SetCells(2, 1, L"3");
        EXPECT_DOUBLE_EQ(g->RowSum(1, 1, 2), c.value + 3);
        EXPECT_DOUBLE_EQ(g->RowMax(1, 1, 2), std::max(c.value, 3.0));
        EXPECT_DOUBLE_EQ(g->RowMin(1, 1, 2), std::min(c.value, 3.0));
    }
    // A later cell counts as much as the first one does.
    TValueGrid money({L"$9", L"$12", L"$4"});
    EXPECT_DOUBLE_EQ(money->ColumnMax(1, -1, -1), 12);
    EXPECT_DOUBLE_EQ(money->ColumnMin(1, -1, -1), 4);
    EXPECT_DOUBLE_EQ(money->ColumnSum(1, -1, -1), 25);
    // A hidden row read as a real row too.
    money->HideRow(2);
    // Two normal rows are shown, so a range up to 3 reaches past them and includes the hidden $12.
    EXPECT_DOUBLE_EQ(money->ColumnSum(1, 1, 3), 25);
    EXPECT_DOUBLE_EQ(money->ColumnMax(1, 1, 3), 12);
}
