// Sizing rows and columns to their texts: taller and wider texts give larger
// sizes, the limits and the grow-only switch hold, padding is added last.
#include "DataGridSupport.h"
#include <gtest/gtest.h>

using namespace datagrid_test;

namespace {

// A grid whose cells are empty but for the texts a test writes.
struct TEmptyGrid : TFilledGrid<> {
    TEmptyGrid(int cols, int rows) : TFilledGrid<>(cols, rows)
    {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                grid->SetCells(c, r, L"");
    }
};

// Every call builds a fresh 3 x 3 grid, so no earlier size, limit or font can leak from one
// measurement into the next and the results compare directly. The text goes into column 1, and row
// must be 0 to 2.
int RowHeightFor(const String& text, int row = 1)
{
    TEmptyGrid g(3, 3);
    g->SetCells(1, row, text);
    g->AutoSizeRow(row, 0);
    return g->GetRowHeights(row);
}

} // namespace

TEST(AutoSize, RowFollowsTheNumberOfLines)
{
    const int one = RowHeightFor(L"Title");
    const int two = RowHeightFor(L"Title\r\nnext");
    const int three = RowHeightFor(L"Title\r\nnext\r\nlast");
    EXPECT_GT(one, 6);
    EXPECT_GT(two, one);
    // Whatever fixed amount the row adds around its text cancels out in the subtraction. If a line
    // took 13 pixels and the surround 4, the heights would be 17, 30 and 43, and both differences
    // 13.
    EXPECT_EQ(three - two, two - one) << "one more line adds one line height";
    // Words wrap at the column's width, as lines do.
    EXPECT_GT(RowHeightFor(L"Title\r\nsecond line that wraps"), two);
}

TEST(AutoSize, RowMeasuresWithTheCellsFont)
{
    TEmptyGrid g(3, 3);
    g->SetCells(1, 1, L"Text");
    g->AutoSizeRow(1, 0);
    const int plain = g->GetRowHeights(1);

    g->GetCellProperties(1, 1)->SetFontSize(24);
    g->AutoSizeRow(1, 0);
    EXPECT_GT(g->GetRowHeights(1), plain);

    // Size 0 takes the 24 points back off the cell, so the growth checked next must come from the
    // zoom and not from a leftover cell font.
    g->GetCellProperties(1, 1)->SetFontSize(0);
    g->SetZoomFactor(10);
    g->AutoSizeRow(1, 0);
    EXPECT_GT(g->GetRowHeights(1), plain);
}

TEST(AutoSize, HeaderRowUsesTheFixedFont)
{
    TEmptyGrid g(3, 3);
    g->SetCells(1, 0, L"Title");
    g->SetCells(1, 1, L"Title");
    g->GetFixedFont()->SetSize(20);
    g->AutoSizeRow(0, 0);
    g->AutoSizeRow(1, 0);
    EXPECT_GT(g->GetRowHeights(0), g->GetRowHeights(1));
}

TEST(AutoSize, IgnoredColumnsAndCoveredCellsDoNotCount)
{
    TEmptyGrid g(4, 4);
    g->SetCells(1, 1, L"one");
    g->AutoSizeRow(1, 0);
    const int single = g->GetRowHeights(1);

    // Three lines in column 2 would make row 1 taller; listing the column as ignored has to bring
    // the measure back to the one-line text of column 1.
    g->SetCells(2, 1, L"a\r\nb\r\nc");
    g->GetIgnoreColumns()->Add(2);
    g->AutoSizeRow(1, 0);
    EXPECT_EQ(g->GetRowHeights(1), single);

    // A block's base text spreads over its rows; the covered row needs nothing of it.
    g->GetIgnoreColumns()->Clear();
    g->SetCells(2, 1, L"");
    g->SetCells(3, 1, L"a\r\nb\r\nc");
    // The arguments are column, row, columns spanned and rows spanned, so the block is column 3,
    // rows 1 to 2. Row 2 has a one-line text of its own in column 1 and comes out as single unless
    // the block's three lines are counted for it.
    g->MergeCells(3, 1, 1, 2);
    g->SetCells(1, 2, L"one");
    g->AutoSizeRow(2, 0);
    EXPECT_EQ(g->GetRowHeights(2), single);
}

TEST(AutoSize, RowLimitsGrowOnlyAndPadding)
{
    const int natural = RowHeightFor(L"a\r\nb");
    struct Case {
        const char* name;
        // A limit of 0 means no limit. startHeight is the row's height before sizing: 5 lies below
        // the measured height and natural + 20 above it, which separates growing from shrinking.
        int minHeight, maxHeight, startHeight;
        bool growOnly;
        int padding;
        int expected;
    };
    // Equal limits of 10 and 10 do not clamp the row, it keeps its measured height. The maximum
    // also holds for the padded height: with natural at 30, padding 6 asks for 36 and a maximum of
    // natural + 2 leaves 32.
    const Case cases[] = {
        {"as measured", 0, 0, 5, false, 0, natural},
        {"capped by the maximum", 0, natural - 3, 5, false, 0, natural - 3},
        {"raised to the minimum", natural + 7, 0, 5, false, 0, natural + 7},
        {"equal limits leave the measure", 10, 10, 5, false, 0, natural},
        {"grow only keeps a taller row", 0, 0, natural + 20, true, 0, natural + 20},
        {"grow only grows a lower row", 0, 0, 5, true, 0, natural},
        {"shrinks without grow only", 0, 0, natural + 20, false, 0, natural},
        {"padding added", 0, 0, 5, false, 6, natural + 6},
        {"padding within the maximum", 0, natural + 2, 5, false, 6, natural + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEmptyGrid g(3, 3);
        g->SetCells(1, 1, L"a\r\nb");
        g->SetMinRowHeight(c.minHeight);
        g->SetMaxRowHeight(c.maxHeight);
        g->SetRowHeights(1, c.startHeight);
        g->SetSizeGrowOnly(c.growOnly);
        g->AutoSizeRow(1, c.padding);
        EXPECT_EQ(g->GetRowHeights(1), c.expected);
    }
}

TEST(AutoSize, ColumnFollowsItsWidestTextWithinLimits)
{
    TEmptyGrid g(3, 4);
    g->SetCells(1, 1, L"short");
    g->AutoSizeCol(1, 0);
    const int shortWidth = g->GetColWidths(1);
    g->SetCells(1, 2, L"a much longer text in the column");
    g->AutoSizeCol(1, 0);
    const int longWidth = g->GetColWidths(1);
    EXPECT_GT(longWidth, shortWidth);

    // Column 1 still holds the long text, so a result of shortWidth can come from the maximum
    // alone.
    g->SetMaxColWidth(shortWidth);
    g->AutoSizeCol(1, 0);
    EXPECT_EQ(g->GetColWidths(1), shortWidth);

    // The maximum goes back to 0 first: it is still shortWidth, below the minimum set next, and
    // the two limits would contradict each other.
    g->SetMaxColWidth(0);
    g->SetMinColWidth(longWidth + 30);
    g->AutoSizeCol(1, 0);
    EXPECT_EQ(g->GetColWidths(1), longWidth + 30);

    g->SetMinColWidth(0);
    g->SetColWidths(1, longWidth + 50);
    // AutoGrowCol keeps a column that is wider than its text even though the grow-only switch is
    // off, and the switch must still read off afterwards.
    g->AutoGrowCol(1, 0);
    EXPECT_EQ(g->GetColWidths(1), longWidth + 50) << "growing keeps the wider column";
    EXPECT_FALSE(g->GetSizeGrowOnly());
    g->AutoSizeCol(1, 4);
    EXPECT_EQ(g->GetColWidths(1), longWidth + 4);
}

TEST(AutoSize, ColumnMakesRoomForAShownDropDownButton)
{
    TEmptyGrid g(3, 4);
    g->SetCells(1, 2, L"choice");
    g->AutoSizeCol(1, 0);
    const int plain = g->GetColWidths(1);
    // Row 2 alone answers with a combo box editor; for other rows the handler leaves editor as it
    // was passed in. Row 2 also holds the column's one text, so the button's room adds to the
    // widest cell.
    g->OnGetEditorType = [](TObject*, int, int row, TEditorType& editor) {
        if (row == 2)
            editor = edComboList;
    };
    g->AutoSizeCol(1, 0);
    EXPECT_EQ(g->GetColWidths(1), plain) << "the button shows only when asked to";
    g->GetControlLook()->SetDropDownAlwaysVisible(true);
    g->AutoSizeCol(1, 0);
    EXPECT_EQ(g->GetColWidths(1), plain + 16);
}

TEST(AutoSize, GraphicsNodeButtonsAndTheSortIndicatorTakeRoom)
{
    TEmptyGrid g(3, 4);
    g->GetColumnSize()->SetRows(arAll);
    g->SetCells(1, 2, L"choice");
    g->AutoSizeCol(1, 0);
    g->AutoSizeRow(2, 0);
    const int plainWidth = g->GetColWidths(1), plainHeight = g->GetRowHeights(2);
    TOwned<TBitmap> picture(New<TBitmap>());
    picture->SetSize(30, 40);
    // The picture goes before the text across and under it down, so its 30 pixels of width and 40
    // of height each add to the text's own extent.
    g->AddBitmap(1, 2, picture.get(), false, haBeforeText, vaUnderText);

    g->AutoSizeCol(1, 0);
    g->AutoSizeRow(2, 0);
    EXPECT_EQ(g->GetColWidths(1), plainWidth + 30) << "a picture beside the text";
    EXPECT_EQ(g->GetRowHeights(2), plainHeight + 40) << "a picture under the text";

    // Column 0 of a node row holds the node's button.
    g->SetCells(0, 1, L"choice");
    g->AutoSizeCol(0, 0);
    const int beforeNode = g->GetColWidths(0);
    g->AddNode(1, 2);
    g->AutoSizeCol(0, 0);
    EXPECT_EQ(g->GetColWidths(0), beforeNode + 16);

    // The sort indicator sits in the header cell of the sort column.
    TEmptyGrid h(3, 4);
    h->GetColumnSize()->SetRows(arAll);
    // The header has to be the widest text of its column, because the indicator's room would not
    // show in the width if a normal cell decided it. arAll makes the header row count.
    h->SetCells(2, 0, L"a header wider than its cells");
    h->GetSortSettings()->SetColumn(2);
    h->GetSortSettings()->SetRow(0);
    // Sort column and row are set while the indicator is off, so that switching Show is the sole
    // change between the two measurements and accounts for the 10 pixels.
    h->GetSortSettings()->SetShow(false);
    h->AutoSizeCol(2, 0);
    const int unsorted = h->GetColWidths(2);
    h->GetSortSettings()->SetShow(true);
    h->AutoSizeCol(2, 0);
    EXPECT_EQ(h->GetColWidths(2), unsorted + 10);
}

TEST(AutoSize, TheFilterRowMakesRoomForItsFilterButtons)
{
    TEmptyGrid g(4, 4);
    g->GetColumnSize()->SetRows(arAll);
    g->SetCells(2, 0, L"a header wider than its cells");
    g->SetCells(3, 0, L"a header without a list");
    g->SetCells(2, 2, L"x");
    g->AutoSizeCol(2, 0);
    g->AutoSizeCol(3, 0);
    const int plain = g->GetColWidths(2), empty = g->GetColWidths(3);
    g->SetFilterDropDownAuto(true);
    // A column whose list the application empties gets no button.
    g->OnGetColumnFilter = [](TObject*, int col, TStrings* list) {
        if (col == 3)
            list->Clear();
    };
    g->AutoSizeCol(2, 0);
    g->AutoSizeCol(3, 0);
    EXPECT_EQ(g->GetColWidths(2), plain + 12);
    EXPECT_EQ(g->GetColWidths(3), empty) << "no filter list, no button";
}

TEST(AutoSize, ATreesFirstColumnStartsFromItsDeepestNodeButton)
{
    TEmptyGrid g(3, 6);
    g->AddNode(1, 4);
    g->AddNode(2, 2);  // level 2
    g->GetCellNode()->SetNodeType(cnFlat);
    g->GetCellNode()->SetNodeIndent(20);
    // With grow only, an ordinary column would stay at 200. The first column of a tree starts from
    // the reach of its deepest node button instead, here level 2 with an indent of 20, giving 4 +
    // 2 * 20 = 44.
    g->SetSizeGrowOnly(true);
    g->SetColWidths(0, 200);
    g->AutoSizeCol(0, 0);
    EXPECT_EQ(g->GetColWidths(0), 4 + 2 * 20) << "a flat button reaches 4 pixels past two indents";
}

TEST(AutoSize, CheckBoxRowsTakeExactlyOneDefaultRow)
{
    TEmptyGrid g(3, 4);
    g->SetDefaultRowHeight(30);
    g->AutoSizeRow(3, 0);
    // The height of an empty row is measured, not assumed to be zero, and the check box rows are
    // compared with it plus one default row of 30 pixels.
    const int empty = g->GetRowHeights(3);
    for (bool withText : {false, true}) {
        TEmptyGrid b(3, 4);
        b->SetDefaultRowHeight(30);
        b->AddCheckBox(1, 2, true, false);
        if (withText)
            b->SetCells(1, 2, L"two\r\nlines");
        b->AutoSizeRow(2, 0);
        EXPECT_EQ(b->GetRowHeights(2), empty + 30) << (withText ? "with text" : "alone");
    }
}

TEST(AutoSize, ColumnsOfAHiddenLayoutMeasureTheirOwnTexts)
{
    TEmptyGrid g(4, 3);
    g->SetCells(2, 1, L"a much longer text in the column");
    // Sizes are read by display position, so with column 1 hidden the long text of real column 2
    // has to widen position 1. Widening position 2, which shows the empty real column 3, would be
    // a mix-up of the two numberings.
    g->HideColumn(1);
    g->AutoSizeColumns(true, 0);
    // Real column 2 shows at display position 1.
    EXPECT_GT(g->GetColWidths(1), g->GetColWidths(0));
    EXPECT_GT(g->GetColWidths(1), g->GetColWidths(2));
}

TEST(AutoSize, ColumnRowsSettingAndTheSizeEvent)
{
    TEmptyGrid g(3, 4);
    g->SetFixedRows(1);
    g->SetCells(1, 0, L"a much longer header text");
    g->SetCells(1, 2, L"short");
    g->GetColumnSize()->SetRows(arNormal);
    g->AutoSizeCol(1, 0);
    const int normal = g->GetColWidths(1);
    g->GetColumnSize()->SetRows(arFixed);
    g->AutoSizeCol(1, 0);
    EXPECT_GT(g->GetColWidths(1), normal) << "sized to the header alone";

    // The handler gets the measured width by reference, and what it leaves there becomes the
    // column width, hence normal + 7.
    g->OnUpdateColumnSize = [](TObject*, int, int& width) { width += 7; };
    g->GetColumnSize()->SetRows(arNormal);
    g->AutoSizeCol(1, 0);
    EXPECT_EQ(g->GetColWidths(1), normal + 7);
}

TEST(AutoSize, RowsByLineCountOrByMeasure)
{
    // Without word wrap a row is as high as its most lines, counted only
    // for multi-line cells; with it, as its measured texts.
    TEmptyGrid g(3, 4);
    g->SetWordWrap(false);
    // Row 1 has one line and row 2 three. While multi-line cells are off the line breaks do not
    // count and both rows come out equally high.
    g->SetCells(1, 1, L"one");
    g->SetCells(2, 2, L"a\r\nb\r\nc");
    g->AutoSizeRows(false, 0);
    const int one = g->GetRowHeights(1);
    EXPECT_EQ(g->GetRowHeights(2), one) << "lines count only for multi-line cells";
    g->SetMultilineCells(true);
    g->AutoSizeRows(false, 0);
    // The text offset is part of a row's height once, not once per line, so it is taken off before
    // comparing. With a line of 13 pixels and an offset of 4 the heights would be 17 and 43, and
    // 39 = 3 * 13.
    EXPECT_EQ(g->GetRowHeights(2) - g->GetXYOffset().y, 3 * (g->GetRowHeights(1) - g->GetXYOffset().y));
    g->SetRowHeights(0, 50);
    g->AutoSizeRows(false, 0);
    EXPECT_EQ(g->GetRowHeights(0), 50) << "fixed rows stay";
    g->AutoSizeRows(true, 5);
    EXPECT_EQ(g->GetRowHeights(1), one + 5);
    EXPECT_LT(g->GetRowHeights(0), 50);

    g->SetWordWrap(true);
    g->AutoSizeRows(false, 0);
    EXPECT_EQ(g->GetRowHeights(2), RowHeightFor(L"a\r\nb\r\nc", 2));
}

TEST(AutoSize, RowHeightForLines)
{
    TEmptyGrid g(3, 3);
    g->SetRowHeightForLines(1, 1, 0);
    const int one = g->GetRowHeights(1);
    g->SetRowHeightForLines(1, 3, 0);
    const int three = g->GetRowHeights(1);
    const int line = (three - one) / 2;
    EXPECT_GT(line, 8);
    EXPECT_EQ(one, line + g->GetXYOffset().y);
    g->SetRowHeightForLines(1, 1, 7);
    EXPECT_EQ(g->GetRowHeights(1), one + 7);
    // The limits apply before the text offset is added.
    g->SetMaxRowHeight(line);
    // Three lines are cut to the maximum of one line, then the offset comes on top, so the row
    // ends up higher than its maximum by that offset.
    g->SetRowHeightForLines(1, 3, 0);
    EXPECT_EQ(g->GetRowHeights(1), line + g->GetXYOffset().y);
    // The row's font decides the line height.
    g->SetMaxRowHeight(0);
    // The row's font is taken from its first normal cell, which is why the size is set at column
    // GetFixedCols().
    g->GetCellProperties(g->GetFixedCols(), 1)->SetFontSize(24);
    g->SetRowHeightForLines(1, 1, 0);
    EXPECT_GT(g->GetRowHeights(1), one);
}

TEST(AutoSize, CellsTakeTheirColumnsWidestAndTheirRowsTallestText)
{
    TEmptyGrid g(4, 4);
    g->SetFixedRows(1);
    g->SetFixedCols(1);
    g->SetCells(1, 1, L"a\r\nb\r\nc");
    g->SetCells(2, 1, L"x");
    g->SetCells(1, 2, L"y");
    // Row 1 has its tallest cell in the earlier column and row 2 in the later one. A height simply
    // overwritten by the cell measured last would leave row 1 with one line and fail the first
    // check below.
    g->SetCells(2, 2, L"a much longer text\r\nb");
    g->AutoSizeCells(false, 0, 0);
    const int tall = g->GetRowHeights(1);
    EXPECT_GT(tall, g->GetRowHeights(2)) << "three lines against two";
    EXPECT_GT(g->GetRowHeights(2), g->GetRowHeights(3)) << "the later column's taller cell counts";
    EXPECT_GT(g->GetColWidths(2), g->GetColWidths(1));
    EXPECT_EQ(g->GetColWidths(0), g->GetDefaultColWidth()) << "fixed cells stay";

    // Padding adds exactly once to every size.
    const int width2 = g->GetColWidths(2);
    g->AutoSizeCells(false, 10, 4);
    EXPECT_EQ(g->GetColWidths(2), width2 + 10);
    EXPECT_EQ(g->GetRowHeights(1), tall + 4);

    // Grow only keeps larger sizes; merged cells do not count across their span.
    g->SetSizeGrowOnly(true);
    g->AutoSizeCells(false, 0, 0);
    EXPECT_EQ(g->GetColWidths(2), width2 + 10);
    // Grow only must be off again, or the column would keep the width2 + 10 of the padded run and
    // the merged text could not be judged. The block covers columns 1 and 2 of row 3.
    g->SetSizeGrowOnly(false);
    g->MergeCells(1, 3, 2, 1);
    g->SetCells(1, 3, L"a text far wider than any other in the grid");
    g->AutoSizeCells(false, 0, 0);
    EXPECT_EQ(g->GetColWidths(2), width2);
}

TEST(AutoSize, FittedColumnsFillTheWidthExactly)
{
    struct Case {
        const char* name;
        int rows;
        bool fixedToo;
        std::vector<int> widths;
        bool ctl3D = true;
    };
    const Case cases[] = {
        {"narrow columns grow", 3, true, {40, 60, 80, 20}},
        {"wide columns shrink", 3, true, {300, 200, 250, 90}},
        {"normal columns only", 3, false, {50, 60, 70, 80}},
        {"room for the shown scroll bar", 60, true, {40, 60, 80, 20}},
        {"columns of no width share alike", 3, false, {50, 0, 0, 0}},
        {"a flat single border", 3, true, {40, 60, 80, 20}, false},
        {"a flat single border beside the shown scroll bar", 60, false, {50, 60, 70, 80}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TShownGrid<> g(4, c.rows);
        g->SetCtl3D(c.ctl3D);
        g->SetFixedCols(1);
        for (int col = 0; col < 4; ++col)
            g->SetColWidths(col, c.widths[static_cast<size_t>(col)]);
        g->AutoFitColumns(c.fixedToo);
        int sum = 0;
        for (int col = 0; col < 4; ++col)
            sum += g->GetColWidths(col);
        const int bar = c.rows > 20 ? GetSystemMetrics(SM_CXVSCROLL) : 0;
        // A single border takes 4 pixels of the width in 3-D, 2 without.
        EXPECT_EQ(sum, g->GetWidth() - (c.ctl3D ? 4 : 2) - bar);
        EXPECT_EQ(g->GetClientWidth(), sum) << "the columns fill the client area";
        if (!c.fixedToo)
            EXPECT_EQ(g->GetColWidths(0), 50) << "the fixed column keeps its width";
        // Fitting keeps the proportions of the starting widths: 60 and 80 give a ratio of 1.333,
        // and 0.05 allows for whole-pixel rounding. A starting width of 0 has no ratio and would
        // divide by zero, so the equal shares are compared directly.
        if (c.widths[1] > 0)
            EXPECT_NEAR(double(g->GetColWidths(2)) / g->GetColWidths(1), double(c.widths[2]) / c.widths[1], 0.05);
        else  // the rounding rest, less than one pixel per column, goes to one of them
            EXPECT_NEAR(g->GetColWidths(1), g->GetColWidths(3), 3);

        // Fitting again changes nothing.
        const std::vector<int> fitted{g->GetColWidths(0), g->GetColWidths(1), g->GetColWidths(2), g->GetColWidths(3)};
        g->AutoFitColumns(c.fixedToo);
        // The extra parentheses keep the macro from splitting the braced list at its commas.
        EXPECT_EQ((std::vector<int>{g->GetColWidths(0), g->GetColWidths(1), g->GetColWidths(2), g->GetColWidths(3)}),
                  fitted);
    }
}

TEST(AutoSize, ControlSizedToItsCells)
{
    TShownGrid<> g(3, 4);
    g->SetColWidths(1, 90);
    g->SetRowHeights(2, 40);
    // The client area must come out as the sum of the cells: two default columns plus 90 across,
    // three default rows plus 40 down.
    g->SizeToCells();
    EXPECT_EQ(g->GetClientWidth(), 2 * g->GetDefaultColWidth() + 90);
    EXPECT_EQ(g->GetClientHeight(), 3 * g->GetDefaultRowHeight() + 40);
    EXPECT_EQ(g->GetScrollBars(), ssBoth) << "the scroll bar setting comes back";
}

// AutoSize switched on at run time sizes the normal columns to their texts
// with 10 pixels to spare; the fixed column keeps its width.
TEST(AutoSize, SwitchedOnAtRunTimeSizesTheNormalColumnsWithTenPixelsToSpare)
{
    const auto make = [](TEmptyGrid& g) {
        g->SetCells(0, 1, L"a fixed column text of some length");
        g->SetCells(1, 1, L"a much longer text than the others");
        g->SetCells(2, 2, L"x");
        g->SetCells(3, 1, L"medium text");
    };
    TEmptyGrid bare(4, 3);
    make(bare);
    bare->AutoSizeColumns(false, 0);
    TEmptyGrid g(4, 3);
    make(g);
    const int fixedWidth = g->GetColWidths(0);
    g->SetAutoSize(true);
    EXPECT_TRUE(g->GetAutoSize());
    EXPECT_EQ(g->GetColWidths(0), fixedWidth);
    for (int c = 1; c < 4; ++c)
        EXPECT_EQ(g->GetColWidths(c), bare->GetColWidths(c) + 10) << c;
    EXPECT_GT(g->GetColWidths(1), g->GetColWidths(3));
    EXPECT_GT(g->GetColWidths(3), g->GetColWidths(2));
}

TEST(AutoSize, CellsMakeRoomForTheirPictures)
{
    TEmptyGrid g(3, 3);
    g->SetCells(1, 1, L"choice");
    g->AutoSizeCells(false, 0, 0);
    const int plainWidth = g->GetColWidths(1), plainHeight = g->GetRowHeights(1);
    TOwned<TBitmap> picture(New<TBitmap>());
    picture->SetSize(30, 40);
    // AutoSizeCells settles both directions in a single call, so one picture has to add its 30
    // pixels to the width and its 40 to the height in the same run.
    g->AddBitmap(1, 1, picture.get(), false, haBeforeText, vaUnderText);
    g->AutoSizeCells(false, 0, 0);
    EXPECT_EQ(g->GetColWidths(1), plainWidth + 30) << "a picture beside the text";
    EXPECT_EQ(g->GetRowHeights(1), plainHeight + 40) << "a picture under the text";
}

namespace {

constexpr int PaintedSize = 28;

// Fixed cells painted in the grid's font, PaintedSize points high.
void PaintFixedCellsLarge(TAdvStringGrid* g)
{
    // The fixed font may differ from the grid's in more than size, so the whole font is copied
    // before the size is raised. The reference grid uses its own font at that size, and the
    // measured sizes could not be compared otherwise.
    g->GetFixedFont()->Assign(g->GetFont());
    g->GetFixedFont()->SetSize(PaintedSize);
}

} // namespace

// Every reader of a cell's text size measures it in the font the cell is
// painted in, whichever way the cell comes by that font: each way here
// paints the cell's text 28 points high, and each reader must size the cell
// as it sizes a plain cell of a grid whose own font is 28 points.
TEST(AutoSize, ReadersMeasureInTheFontTheCellIsPaintedIn)
{
    const String text = L"MMMMMM";
    using Grid = TShownGrid<>;
    struct Way {
        const char* name;
        int col, row;
        void (*make)(TAdvStringGrid*);
    };
    const Way ways[] = {
        {"a footer row", 2, 5,
         [](TAdvStringGrid* g) {
             g->SetFixedFooters(1);
             PaintFixedCellsLarge(g);
         }},
        {"a fixed right column", 4, 3,
         [](TAdvStringGrid* g) {
             g->SetFixedRightCols(1);
             PaintFixedCellsLarge(g);
         }},
        {"the colour event, by the selection", 2, 3,
         [](TAdvStringGrid* g) {
             // The handler below enlarges the font for a selected cell, so the cell has to be
             // focused first. A reader that asks for the font without the selected state would
             // measure the small one. The handler receives the row before the column.
             g->FocusCell(2, 3);
             g->OnGetCellColor = [](TObject*, int ARow, int ACol, TGridDrawState AState, TBrush*, TFont* AFont) {
                 if (ACol == 2 && ARow == 3 && AState.Contains(gdSelected))
                     AFont->SetSize(PaintedSize);
             };
         }},
        {"the cell's font property", 2, 3,
         [](TAdvStringGrid* g) { g->GetCellProperties(2, 3)->SetFontSize(PaintedSize); }},
        {"the zoom", 2, 3, [](TAdvStringGrid* g) { g->SetZoomFactor(PaintedSize - g->GetFont()->GetSize()); }},
    };
    struct Reader {
        const char* name;
        int (*measure)(TAdvStringGrid*, int col, int row, const String& text);
    };
    const Reader readers[] = {
        {"column auto-size",
         [](TAdvStringGrid* g, int col, int, const String&) {
             g->AutoSizeCol(col, 0);
             return g->GetColWidths(col);
         }},
        {"row auto-size",
         [](TAdvStringGrid* g, int, int row, const String&) {
             g->AutoSizeRow(row, 0);
             return g->GetRowHeights(row);
         }},
        {"cells auto-size",
         [](TAdvStringGrid* g, int col, int row, const String&) {
             // Packs width and height into one number: a width of 180 and a height of 50 give
             // 180050. Pairs stay distinct as long as heights are below 1000.
             g->AutoSizeCells(true, 0, 0);
             return g->GetColWidths(col) * 1000 + g->GetRowHeights(row);
         }},
        {"the hint of a text too large for its cell",
         [](TAdvStringGrid* g, int col, int row, const String& text) {
             // Room for the text in the grid's own font, not in the painted one.
             TOwned<TBitmap> measure(New<TBitmap>());
             measure->GetCanvas()->GetFont()->Assign(g->GetFont());
             g->SetColWidths(col, measure->GetCanvas()->TextWidth(text) + 30);
             g->SetHintShowLargeText(true);
             const TRect r = g->CellRect(col, row);
             THintInfo info{};
             info.CursorPos = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
             info.HintStr = L"none";
             g->GetCellHintInfo(info.HintStr, info);
             return info.HintStr == text ? 1 : 0;
         }},
    };
    const auto blank = [](TAdvStringGrid* g) {
        for (int r = 0; r < g->GetRowCount(); ++r)
            for (int c = 0; c < g->GetColCount(); ++c)
                g->SetCells(c, r, L"");
    };
    for (const Reader& reader : readers) {
        Grid reference(5, 6);
        blank(reference.grid);
        reference->GetFont()->SetSize(PaintedSize);
        reference->SetCells(2, 3, text);
        // A reader changes sizes in the grid it measures, so it gets a reference grid of its own.
        // The expected number comes from the plain cell (2, 3) and must hold even for the ways
        // whose cell lies elsewhere.
        const int expected = reader.measure(reference.grid, 2, 3, text);
        for (const Way& way : ways) {
            Grid g(5, 6);
            blank(g.grid);
            way.make(g.grid);
            g->SetCells(way.col, way.row, text);
            EXPECT_EQ(reader.measure(g.grid, way.col, way.row, text), expected) << reader.name << ", " << way.name;
        }
    }
}
