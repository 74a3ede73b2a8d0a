// The floating footer: its row's calculations, the preview row it adds and
// removes, the panel's painting and the column a click names after the grid
// has scrolled.
#include "DataGridSupport.h"
#include <gtest/gtest.h>
#include <random>

using namespace datagrid_test;

namespace {

// One fixed row, ten rows of the numbers 1 .. 10 and the footer row.
struct TFooterGrid : TShownGrid<> {
    // Columns 1 to 4 each hold their row number in rows 1 to 10, so each sums to 55. Tests that
    // change one cell work out their expected value from that 55.
    TFooterGrid() : TShownGrid<>(5, 12)
    {
        for (int r = 1; r <= 10; ++r)
            for (int c = 1; c < 5; ++c)
                grid->SetCells(c, r, IntToStr(r));
        // Only column 1 of the footer row is emptied here. The painting test below looks for text
        // in each column of that row while calculating column 1 alone, so clearing the whole row
        // would break it.
        grid->SetCells(1, 11, L"");
        grid->GetFloatingFooter()->SetVisible(true);
    }
};

} // namespace

TEST(FloatingFooter, ColumnCalculationsFillTheLastRow)
{
    TFooterGrid g;
    EXPECT_EQ(g->GetFixedFooters(), 1);
    struct Case {
        TColumnCalcType type;
        double expected;
    };
    // For 1 to 10 the sum is 55, the average 55 / 10 = 5.5, and as no number repeats, the count
    // and the distinct count are both 10.
    const Case cases[] = {{acSUM, 55}, {acAVG, 5.5}, {acMIN, 1}, {acMAX, 10}, {acCOUNT, 10}, {acDISTINCT, 10}};
    for (const Case& c : cases) {
        // Setting a kind calculates the column at once and writes the result into row 11, so the
        // cell can be read without a recalculation in between.
        g->GetFloatingFooter()->SetColumnCalc(1, c.type);
        EXPECT_DOUBLE_EQ(g->GetFloatCell(1, 11), c.expected) << c.type;
    }
    g->GetFloatingFooter()->SetColumnCalc(1, acCOUNT);
    EXPECT_EQ(g->GetCells(1, 11), L"10") << "a count is written as an integer";

    // A custom kind asks the grid's event first, then the footer's; without either it empties.
    g->GetFloatingFooter()->SetColumnCalc(2, acCUSTOM);
    EXPECT_EQ(g->GetCells(2, 11), L"");
    // -1 is no row, so the later check for 11 proves that the handler ran and was given the footer
    // row.
    int askedRow = -1;
    g->GetFloatingFooter()->OnCalcFooter = [&](TObject*, int, int ARow, String& Value) {
        askedRow = ARow;
        Value = L"footer";
    };
    // Assigning a handler calculates nothing by itself. The column has to be recalculated before
    // the cell can show the handler's answer.
    g->RecalcFooterColumn(2);
    EXPECT_EQ(g->GetCells(2, 11), L"footer");
    EXPECT_EQ(askedRow, 11);
    // The footer's handler stays assigned here, so "grid 2" rather than "footer" in the cell shows
    // which of the two answers wins.
    g->OnFooterCalc = [](TObject*, int ACol, int, String& Value) { Value = L"grid " + IntToStr(ACol); };
    g->RecalcFooterColumn(2);
    EXPECT_EQ(g->GetCells(2, 11), L"grid 2");

    // Values change, the footer follows when asked.
    g->SetCells(1, 1, L"100");
    // Row 1 went from 1 to 100, so the sum is 55 - 1 + 100 = 154. Setting the kind is what starts
    // the calculation.
    g->GetFloatingFooter()->SetColumnCalc(1, acSUM);
    EXPECT_DOUBLE_EQ(g->GetFloatCell(1, 11), 154);

    // Outside the grid nothing happens.
    g->GetFloatingFooter()->SetColumnCalc(-1, acSUM);
    // The grid has columns 0 to 4, so -1 and 99 miss it on either side. The sum in column 1 must
    // survive both calls.
    g->GetFloatingFooter()->SetColumnCalc(99, acSUM);
    EXPECT_DOUBLE_EQ(g->GetFloatCell(1, 11), 154);

    // A hidden footer calculates nothing.
    g->GetFloatingFooter()->SetVisible(false);
    g->SetCells(1, 1, L"1");
    // Row 1 holds 1 again, so a footer that did calculate would write 55. The old 154 in the cell
    // proves that nothing was written.
    g->RecalcAllFooters();
    EXPECT_DOUBLE_EQ(g->GetFloatCell(1, 11), 154);
}

TEST(FloatingFooter, AddedRowsGoAboveTheFooterRow)
{
    TFooterGrid g;
    g->GetFloatingFooter()->SetColumnCalc(1, acSUM);
    ASSERT_DOUBLE_EQ(g->GetFloatCell(1, 11), 55);
    // The row count goes from 12 to 13 and the sum moves from row 11 to row 12. A footer row
    // number taken before AddRow names the new empty row afterwards.
    g->AddRow();
    ASSERT_EQ(g->GetRowCount(), 13);
    EXPECT_DOUBLE_EQ(g->GetFloatCell(1, 12), 55) << "the footer stays last";
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(g->GetCells(c, 11), L"") << "the new row is empty, column " << c;
    EXPECT_EQ(g->GetCells(1, 10), L"10");
    g->SetCells(1, 11, L"5");
    // The new row 11 adds its 5 to the old sum, 55 + 5 = 60. Changing a cell is followed by an
    // explicit recalculation here too.
    g->RecalcFooterColumn(1);
    EXPECT_DOUBLE_EQ(g->GetFloatCell(1, 12), 60) << "the new row counts in the footer";
}

TEST(FloatingFooter, HiddenRowsCountOnceWhenAskedAndNeverOtherwise)
{
    struct Case {
        // Row numbers in ascending order; the loop that hides them relies on this when it walks
        // the list backwards.
        std::vector<int> hidden;
        bool calculateHidden;
        // With rows 3 and 7 hidden and left out, the sum is 55 - 3 - 7 = 45 over 8 rows. When
        // hidden rows are calculated, the result stays at 55 over 10 rows.
        double sum, count;
    };
    // Rows 1 .. 10 hold 1 .. 10; rows 3 and 7 hide.
    const Case cases[] = {
        {{}, true, 55, 10},     {{3}, true, 55, 10},     {{3, 7}, true, 55, 10},
        {{}, false, 55, 10},    {{3}, false, 52, 9},     {{3, 7}, false, 45, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hidden.size() << " hidden, calculated " << c.calculateHidden);
        TFooterGrid g;
        g->GetFloatingFooter()->SetCalculateHiddenRows(c.calculateHidden);
        // The highest row is hidden first, so that hiding one row cannot change the number of
        // another that is still to be hidden.
        for (auto it = c.hidden.rbegin(); it != c.hidden.rend(); ++it)
            g->HideRow(*it);
        // Taken from the row count after the hiding, because a number fixed beforehand could miss
        // the footer row once rows are out of the grid.
        const int footerRow = g->GetRowCount() - 1;
        // A stale value in the footer row must not count.
        g->SetCells(1, footerRow, L"1000");
        g->GetFloatingFooter()->SetColumnCalc(1, acSUM);
        EXPECT_DOUBLE_EQ(g->GetFloatCell(1, footerRow), c.sum);
        g->GetFloatingFooter()->SetColumnCalc(2, acCOUNT);
        EXPECT_DOUBLE_EQ(g->GetFloatCell(2, footerRow), c.count);
    }
}

TEST(FloatingFooter, PreviewStylesAddOneRowAndTakeItBack)
{
    TFilledGrid<> g(4, 6);
    TFloatingFooter* footer = g->GetFloatingFooter();
    // The style is set while the footer is still hidden, so it is the showing that adds the
    // preview row and takes the count from 6 to 7.
    footer->SetFooterStyle(fsColumnPreview);
    footer->SetVisible(true);
    EXPECT_EQ(g->GetRowCount(), 7);
    // The preview row is an extra row and is not counted as a fixed footer. Only the
    // fsFixedLastRow style makes a fixed footer, as checked further down.
    EXPECT_EQ(g->GetFixedFooters(), 0);
    footer->SetVisible(false);
    EXPECT_EQ(g->GetRowCount(), 6);
    footer->SetVisible(true);
    EXPECT_EQ(g->GetRowCount(), 7);
    footer->SetFooterStyle(fsCustomPreview);
    EXPECT_EQ(g->GetRowCount(), 7) << "added once";
    // Leaving the preview styles while visible takes the extra row back, and the last of the
    // grid's own 6 rows becomes the fixed footer.
    footer->SetFooterStyle(fsFixedLastRow);
    EXPECT_EQ(g->GetRowCount(), 6);
    EXPECT_EQ(g->GetFixedFooters(), 1);

    // A height of 0 leaves the panel as it is.
    footer->SetHeight(30);
    // The panel is one pixel lower than the footer's Height: 30 gives 29. The random test below
    // checks the same rule after each step.
    EXPECT_EQ(g->GetFooterPanel()->GetHeight(), 29);
    footer->SetHeight(0);
    EXPECT_EQ(g->GetFooterPanel()->GetHeight(), 29);
}

TEST(FloatingFooter, TemplatePlaceholdersTakeTheCurrentRow)
{
    TFilledGrid<> g(4, 6);
    // The placeholders read the row of the focused cell, so with the focus in row 3 "<#1>" stands
    // for the cell in column 1, row 3.
    g->FocusCell(1, 3);
    TFooterPanel* panel = g->GetFooterPanel();
    struct Case {
        const wchar_t* templ;
        String expected;
    };
    // A placeholder whose column is not a number, or lies beyond the grid's 4 columns, turns into
    // nothing while the text round it stays. One that is never closed drops the rest of the text
    // from "<#" on.
    const Case cases[] = {
        {L"Name: <#1>", L"Name: " + CellName(1, 3)},
        {L"<#2>/<#3>", CellName(2, 3) + L"/" + CellName(3, 3)},
        {L"a<#x>b", L"ab"},
        {L"<#99>!", L"!"},
        {L"start <#1", L"start "},
        {L"plain", L"plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(panel->ExpandFooterTemplate(c.templ), c.expected) << c.templ;
}

TEST(FloatingFooter, ClickAfterScrollingNamesTheColumnUnderTheMouse)
{
    TShownGrid<> g(20, 12);
    g->SetFixedCols(1);
    g->GetFloatingFooter()->SetVisible(true);
    Application->ProcessMessages();
    // Column 5 now follows the fixed column directly. A click that ignored the scrolling would
    // name column 2 at the place used below instead of column 6.
    g->SetLeftCol(5);
    int clickedCol = -1, clickedRow = -1;
    // This event passes the row before the column, the other way round from SetCells or CellRect,
    // so the two must not be swapped here.
    g->OnClickCell = [&](TObject*, int ARow, int ACol) {
        clickedRow = ARow;
        clickedCol = ACol;
    };
    TFooterPanel* panel = g->GetFooterPanel();
    // From the left come the fixed column 0 and then column 5, the left column. Five pixels past
    // both lies in column 6.
    const int x = g->GetColWidths(0) + g->GetColWidths(5) + 5;  // inside the second scrolling column
    // The messages go to the panel's own window with positions relative to it. SendMessageW
    // returns after they are handled, so the results can be checked right away.
    SendMessageW(panel->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 5));
    SendMessageW(panel->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(x, 5));
    EXPECT_EQ(clickedCol, 6);
    EXPECT_EQ(clickedRow, g->GetRowCount() - 1);
}

TEST(FloatingFooter, ThePanelPaintsTheLastRowsCellsOrLeavesThemToTheEvent)
{
    TFooterGrid g;
    const TColor gridColor = static_cast<TColor>(RGB(250, 240, 200));
    g->SetColor(gridColor);
    for (int c = 0; c < g->GetColCount(); ++c)
        g->SetColWidths(c, 50);
    g->GetFloatingFooter()->SetColumnCalc(1, acSUM);
    Application->ProcessMessages();
    TFooterPanel* panel = g->GetFooterPanel();
    // The test reads a pixel at x = 260, right of the five columns of 50. The picture is as wide
    // as the panel, so a narrower panel would put that read outside the scan line.
    ASSERT_GT(panel->GetClientWidth(), 5 * 50 + 20);
    const int h = panel->GetClientHeight();
    ASSERT_GT(h, 6);

    TOwned<TBitmap> picture(New<TBitmap>());
    picture->SetPixelFormat(pf32bit);
    picture->SetSize(panel->GetClientWidth(), h);
    const auto paint = [&] { panel->PaintTo(picture->GetCanvas()->GetHandle(), 0, 0); };
    const auto pixel = [&](int x, int y) {
        // A 32-bit bitmap keeps red in bits 16 to 23 and blue in the lowest byte, while a COLORREF
        // has red lowest. Without the exchange red and blue would be compared crosswise.
        const DWORD p = static_cast<const DWORD*>(picture->GetScanLine(y))[x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    };
    // Dark pixels of the text within one column's footer cell.
    const auto ink = [&](int col) {
        int n = 0;
        // The margins keep the lines between cells out of the count: for column 1 the scan covers
        // x = 52 to 96 and skips the first two rows and the last one.
        for (int y = 2; y < h - 1; ++y)
            for (int x = col * 50 + 2; x < col * 50 + 47; ++x) {
                const COLORREF p = pixel(x, y);
                // A pixel counts as ink when its three parts add up to less than 200. The grid's
                // colour adds up to 250 + 240 + 200 = 690, so the background never counts.
                n += GetRValue(p) + GetGValue(p) + GetBValue(p) < 200;
            }
        return n;
    };
    paint();
    EXPECT_EQ(pixel(5 * 50 + 10, h / 2), ColorToRGB(gridColor)) << "right of the columns: the grid's colour";
    EXPECT_DOUBLE_EQ(g->GetFloatCell(1, 11), 55);
    for (int c = 0; c < 5; ++c)
        EXPECT_GT(ink(c), 0) << "the last row's text in column " << c;

    // The event takes over the scrolling columns' cells.
    std::vector<int> asked;
    g->OnFooterPaint = [&](TObject* Sender, int ACol, const TRect& Rect, TCanvas*) {
        EXPECT_EQ(Sender, panel);
        // One pixel of play is left because a look with white separators moves the cell's left
        // edge by one.
        EXPECT_NEAR(Rect.left, ACol * 50, 1) << ACol;
        asked.push_back(ACol);
    };
    paint();
    // The whole list is compared, so each scrolling column has to be asked exactly once per
    // painting, from left to right, and the fixed column 0 not at all.
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_GT(ink(0), 0) << "the fixed column is the grid's";
    for (int c = 1; c < 5; ++c)
        EXPECT_EQ(ink(c), 0) << "the event drew nothing in column " << c;
}

TEST(FloatingFooter, FooterCanvasDrawsOnTheFooter)
{
    TFooterGrid g;
    for (int c = 0; c < g->GetColCount(); ++c)
        g->SetColWidths(c, 50);
    Application->ProcessMessages();
    TFooterPanel* panel = g->GetFooterPanel();
    const int h = panel->GetClientHeight();
    ASSERT_GT(h, 6);
    // The application paints column 2's footer cell through the grid's footer canvas.
    g->OnFooterPaint = [&](TObject*, int ACol, const TRect& Rect, TCanvas*) {
        if (ACol != 2)
            return;
        TCanvas* canvas = g->GetFooterCanvas();
        // A fatal assertion returns from the handler only, not from the test. The pixel checks at
        // the end still run after it fails.
        ASSERT_NE(canvas, nullptr);
        canvas->GetBrush()->SetColor(clRed);
        canvas->FillRect(Rect);
    };
    TOwned<TBitmap> picture(New<TBitmap>());
    picture->SetPixelFormat(pf32bit);
    picture->SetSize(panel->GetClientWidth(), h);
    // The painting goes into the bitmap and not to the screen, so red in the picture also shows
    // that the footer canvas draws on whatever the panel is being painted to.
    panel->PaintTo(picture->GetCanvas()->GetHandle(), 0, 0);
    const auto pixel = [&](int x, int y) {
        const DWORD p = static_cast<const DWORD*>(picture->GetScanLine(y))[x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    };
    // The two points are the middles of columns 2 and 3, x = 125 and 175. The second one shows
    // that the fill stayed within the cell's rectangle.
    EXPECT_EQ(pixel(2 * 50 + 25, h / 2), RGB(255, 0, 0));
    EXPECT_NE(pixel(3 * 50 + 25, h / 2), RGB(255, 0, 0));
}

namespace {

// One step of the footer model: what it does, for the shrinker's report.
struct TFooterStep {
    // The order must match the names in Describe, which are indexed by the kind. The random test
    // draws a number from 0 to 6 and casts it, so a new kind needs a larger range there as well.
    enum Kind { height, visible, style, rowHeight, recreate, assign, scale } kind;
    // Read by kind: a height in pixels, a style's number, or 0 and 1 for off and on. For scale, 1
    // enlarges by 3/2 and 0 shrinks by 2/3.
    int value;
    // Read by assign alone, as the style of the footer that is assigned. The other kinds carry it
    // without effect.
    int extra;
};

String Describe(const TFooterStep& s)
{
    static const wchar_t* const names[] = {L"Height", L"Visible", L"Style", L"DefaultRowHeight", L"RecreateWnd",
                                           L"Assign", L"ScaleBy"};
    return String(names[s.kind]) + L"(" + IntToStr(s.value) + L"," + IntToStr(s.extra) + L")";
}

// Runs the steps on a fresh shown grid; answers the first step after which a
// shown footer's panel is not Height - 1 high (-1: none).
int FirstBrokenStep(const std::vector<TFooterStep>& steps, String& why)
{
    // A new grid for each call makes a replay depend on its steps alone. The shrinker needs this
    // to compare a shorter list with a longer one.
    TShownGrid<> g(5, 12);
    TFloatingFooter* footer = g->GetFloatingFooter();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const TFooterStep& s = steps[i];
        switch (s.kind) {
        case TFooterStep::height: footer->SetHeight(s.value); break;
        case TFooterStep::visible: footer->SetVisible(s.value != 0); break;
        case TFooterStep::style: footer->SetFooterStyle(static_cast<TFooterStyle>(s.value)); break;
        case TFooterStep::rowHeight: g->SetDefaultRowHeight(s.value); break;
        case TFooterStep::recreate: g->RecreateWnd(); break;
        case TFooterStep::scale: g->ScaleBy(s.value ? 3 : 2, s.value ? 2 : 3); break;
        case TFooterStep::assign: {
            // The source is a footer made without a grid, so the target itself has to bring its
            // panel and its rows in line with the settings it takes over.
            TOwned<TFloatingFooter> other(New<TFloatingFooter>());
            other->SetVisible(s.value != 0);
            other->SetFooterStyle(static_cast<TFooterStyle>(s.extra));
            footer->Assign(other.get());
            break;
        }
        }
        Application->ProcessMessages();
        const int panel = g->GetFooterPanel()->GetHeight();
        // A hidden footer is not measured, nor is one with a Height of 0 or less, for which the
        // rule of Height - 1 gives no usable panel height. Random heights start at -2, so this
        // does occur.
        if (footer->GetVisible() && footer->GetHeight() > 0 && panel != footer->GetHeight() - 1) {
            why = L"Height " + IntToStr(footer->GetHeight()) + L", panel " + IntToStr(panel);
            return static_cast<int>(i);
        }
        // The grid's side of the same state: the preview row and the footer row.
        const bool preview = footer->GetFooterStyle() != fsFixedLastRow;
        // Shown with a preview style there are 13 rows and no fixed footer, shown as the fixed
        // last row 12 rows and one, and hidden 12 rows and none.
        const int rows = 12 + (footer->GetVisible() && preview ? 1 : 0);
        const int fixedFooters = footer->GetVisible() && !preview ? 1 : 0;
        if (g->GetRowCount() != rows || g->GetFixedFooters() != fixedFooters) {
            why = L"rows " + IntToStr(g->GetRowCount()) + L", fixed footers " + IntToStr(g->GetFixedFooters());
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

TEST(FloatingFooter, EveryRoadKeepsThePanelAndTheRowsAsTheSettingsSay)
{
    // The road the review found: a height set while hidden, then shown.
    {
        TShownGrid<> g(5, 12);
        g->GetFloatingFooter()->SetHeight(40);
        g->GetFloatingFooter()->SetVisible(true);
        Application->ProcessMessages();
        EXPECT_EQ(g->GetFooterPanel()->GetHeight(), 39);
        EXPECT_EQ(g->GetFloatingFooter()->GetHeight(), 40);
        // A new default row height replaces the footer's own Height as well: 40 becomes 30, and
        // the panel follows with 29.
        g->SetDefaultRowHeight(30);
        EXPECT_EQ(g->GetFloatingFooter()->GetHeight(), 30);
        EXPECT_EQ(g->GetFooterPanel()->GetHeight(), 29);
    }
    // Scaled while designing too: the panel scales as the grid's child.
    {
        TShownGrid<> g(5, 12);
        g->SetDesigning(true);
        g->GetFloatingFooter()->SetVisible(true);
        g->ScaleBy(3, 2);
        // The panel and the Height are checked apart because both are scaled. They must still
        // differ by one afterwards, 33 - 1 = 32.
        EXPECT_EQ(g->GetFooterPanel()->GetHeight(), 32);
        EXPECT_EQ(g->GetFloatingFooter()->GetHeight(), 33) << "designing";
    }
    // Every road, mixed at random; a failing mix is shrunk to the steps that matter.
    std::mt19937 random(142);
    // The generator has a fixed seed, so each execution of the test goes through the same 12 lists
    // of 8 steps and a failure can be repeated.
    for (int run = 0; run < 12; ++run) {
        std::vector<TFooterStep> steps;
        for (int i = 0; i < 8; ++i) {
            const auto kind = static_cast<TFooterStep::Kind>(random() % 7);
            // Heights run from -2 to 61, row heights from 10 to 49 and styles from 0 to 3; the
            // other kinds get 0 or 1.
            steps.push_back({kind, kind == TFooterStep::height      ? static_cast<int>(random() % 64) - 2
                                   : kind == TFooterStep::rowHeight ? 10 + static_cast<int>(random() % 40)
                                   : kind == TFooterStep::style     ? static_cast<int>(random() % 4)
                                                                    : static_cast<int>(random() % 2),
                             static_cast<int>(random() % 4)});
        }
        String why;
        int broken = FirstBrokenStep(steps, why);
        if (broken < 0)
            continue;
        // The steps after the first broken one were not needed for the failure, so they go before
        // the shrinking starts.
        steps.resize(broken + 1);
        // Each step but the last is left out on trial. If the rest still fails, the step stays out
        // and the index stands still, because the next step has moved into its place; otherwise
        // the step is needed and the index goes on.
        for (std::size_t i = 0; i + 1 < steps.size();) {
            std::vector<TFooterStep> fewer = steps;
            fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
            String fewerWhy;
            if (const int at = FirstBrokenStep(fewer, fewerWhy); at >= 0) {
                // The shorter list may break earlier than the longer one did, so it is cut behind
                // its own broken step and its own reason is reported.
                fewer.resize(at + 1);
                steps = fewer;
                why = fewerWhy;
            } else {
                ++i;
            }
        }
        String trail;
        for (const TFooterStep& s : steps)
            trail += Describe(s) + L" ";
        ADD_FAILURE() << "run " << run << ": " << trail << "-> " << why;
        // One shrunk failure is reported and the remaining runs are skipped.
        break;
    }
}

TEST(FloatingFooter, AMergedLastRowCellEndsWhereItsBlockDoes)
{
    TFooterGrid g;
    for (int c = 0; c < g->GetColCount(); ++c)
        g->SetColWidths(c, 50);
    const int last = g->GetRowCount() - 1;
    g->SetCells(4, last, L"");
    g->MergeCells(1, last, 2, 1);
    // The text is wider than column 1's 50 pixels, so it can only be shown in full by running on
    // into column 2. The ink count at the end depends on that.
    g->SetCells(1, last, L"WWWWWWWWWWWWWW");
    g->SetCells(3, last, L"");
    Application->ProcessMessages();
    TFooterPanel* panel = g->GetFooterPanel();
    const int h = panel->GetClientHeight();
    ASSERT_GT(h, 6);
    std::vector<TRect> asked;
    g->OnFooterPaint = [&](TObject*, int, const TRect& Rect, TCanvas*) { asked.push_back(Rect); };
    TOwned<TBitmap> picture(New<TBitmap>());
    picture->SetPixelFormat(pf32bit);
    picture->SetSize(panel->GetClientWidth(), h);
    panel->PaintTo(picture->GetCanvas()->GetHandle(), 0, 0);
    // The calls are for the block at column 1 and for columns 3 and 4. The size is asserted
    // because the entries are read by index below.
    ASSERT_EQ(asked.size(), 3u) << "the covered column 2 is no cell of its own";
    // The looks with white separators move each cell's left edge one pixel right.
    EXPECT_EQ(asked[0].left, 51);
    EXPECT_EQ(asked[0].right, 149) << "the block's right - 1";
    EXPECT_EQ(asked[1].left, 151) << "column 3 starts where the grid draws it";
    // Column 3 covers x = 150 to 200 in the grid, so its rectangle is 151 to 199, one pixel in on
    // both sides just like the block's.
    EXPECT_EQ(asked[1].right, 199);

    // Drawn by the grid, the text runs on into the covered column.
    g->OnFooterPaint = nullptr;
    panel->PaintTo(picture->GetCanvas()->GetHandle(), 0, 0);
    // The scan covers x = 102 to 146, the inside of column 2, where a text clipped at column 1's
    // edge would leave nothing dark.
    int ink = 0;
    for (int y = 2; y < h - 1; ++y)
        for (int x = 102; x < 147; ++x) {
            const DWORD p = static_cast<const DWORD*>(picture->GetScanLine(y))[x];
            ink += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 200;
        }
    EXPECT_GT(ink, 0) << "text in column 2's part of the block";
}

TEST(FloatingFooter, EveryFooterCellLinesUpWithTheGridsCellWhateverTheMerges)
{
    // Seeded sweeps of merged blocks in the last row and scroll positions:
    // each cell the panel draws spans the grid's own cell (its block, for a
    // merged one), so nothing after a block is shifted.
    std::mt19937 random(1420);
    for (int run = 0; run < 20; ++run) {
        TShownGrid<> g(12, 6);
        for (int c = 0; c < g->GetColCount(); ++c)
            g->SetColWidths(c, 30 + static_cast<int>(random() % 40));
        const int last = g->GetRowCount() - 1;
        String blocks;
        // The blocks are laid from left to right and never overlap, since c moves on by the span
        // whether or not it was merged. With 12 columns a span of 3 at column 9 just fits (9 + 3 =
        // 12), while at column 10 it is skipped.
        for (int c = 1; c < g->GetColCount() - 1;) {
            const int span = 1 + static_cast<int>(random() % 3);
            if (span > 1 && c + span <= g->GetColCount()) {
                g->MergeCells(c, last, span, 1);
                blocks += IntToStr(c) + L"+" + IntToStr(span) + L" ";
            }
            c += span;
        }
        g->GetFloatingFooter()->SetVisible(true);
        // The left column becomes 1 to 4, so the scrolling can also start in the middle of a
        // merged block.
        g->SetLeftCol(1 + static_cast<int>(random() % 4));
        Application->ProcessMessages();
        SCOPED_TRACE(testing::Message() << "run " << run << ", blocks " << blocks << "left column " << g->GetLeftCol());
        std::vector<std::pair<int, TRect>> asked;
        g->OnFooterPaint = [&](TObject*, int ACol, const TRect& Rect, TCanvas*) { asked.push_back({ACol, Rect}); };
        TOwned<TBitmap> picture(New<TBitmap>());
        picture->SetSize(g->GetFooterPanel()->GetClientWidth(), g->GetFooterPanel()->GetClientHeight());
        g->GetFooterPanel()->PaintTo(picture->GetCanvas()->GetHandle(), 0, 0);
        // Without a single recorded cell the loop below would check nothing and the run would
        // pass.
        ASSERT_FALSE(asked.empty());
        for (const auto& [col, rect] : asked) {
            const TRect cell = g->CellRect(col, last);
            EXPECT_EQ(rect.right, cell.right - 1) << "column " << col;
            EXPECT_NEAR(rect.left, cell.left, 1) << "column " << col;
        }
    }
}

TEST(FloatingFooter, ThePanelsLinesFillsHintsAndEventsByCase)
{
    // Five columns of 50 on a shown grid with its footer; each case reads
    // the panel painted into a DIB.
    struct Panel {
        TFooterGrid g;
        TOwned<TBitmap> picture{New<TBitmap>()};
        Panel()
        {
            for (int c = 0; c < g->GetColCount(); ++c)
                g->SetColWidths(c, 50);
            // The last row is emptied so that the pixels read by the cases belong to lines and
            // fills and not to text.
            for (int c = 0; c < g->GetColCount(); ++c)
                g->SetCells(c, g->GetRowCount() - 1, L"");
            Application->ProcessMessages();
        }
        TFooterPanel* P() const { return g->GetFooterPanel(); }
        COLORREF At(int x, int y)
        {
            // Each read paints the panel anew, so a setting changed just before shows up without
            // waiting for a paint message.
            picture->SetPixelFormat(pf32bit);
            picture->SetSize(P()->GetClientWidth(), P()->GetClientHeight());
            P()->PaintTo(picture->GetCanvas()->GetHandle(), 0, 0);
            const DWORD p = static_cast<const DWORD*>(picture->GetScanLine(y))[x];
            return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        }
    };
    struct Case {
        const char* name;
        std::function<void(Panel&)> check;
    } cases[] = {
        {"a border colour draws a line along the top of the columns",
         [](Panel& p) {
             // The fixed cells' horizontal lines are switched off, so that they cannot be drawn
             // where the border colour is expected.
             p.g->SetOptions(p.g->GetOptions() - goFixedHorzLine);
             p.g->GetFloatingFooter()->SetBorderColor(clRed);
             EXPECT_EQ(p.At(120, 0), RGB(255, 0, 0));
             EXPECT_NE(p.At(260, 0), RGB(255, 0, 0)) << "no further than the columns";
             EXPECT_NE(p.At(120, 1), RGB(255, 0, 0));
         }},
        {"the preview frame: grey at the right, white above and left",
         [](Panel& p) {
             p.g->GetFloatingFooter()->SetFooterStyle(fsColumnPreview);
             Application->ProcessMessages();
             const int h = p.P()->GetClientHeight();
             // The five columns end at x = 250, so 249 is their last pixel, where the frame's
             // right side is drawn.
             EXPECT_EQ(p.At(249, h / 2), RGB(0x80, 0x80, 0x80));
             EXPECT_EQ(p.At(100, 0), RGB(255, 255, 255));
             EXPECT_EQ(p.At(0, h / 2), RGB(255, 255, 255));
         }},
        {"hints name the column under the cursor and show only when asked",
         [](Panel& p) {
             // The fixed column takes x = 0 to 49, column 2 then 50 to 99 and column 3 100 to 149,
             // which is where the cursor at 110 lies.
             p.g->SetLeftCol(2);
             int hintCol = -2;
             p.g->OnGridHint = [&](TObject*, int, int ACol, String& HintStr) {
                 hintCol = ACol;
                 HintStr = L"column " + IntToStr(ACol);
             };
             THintInfo info;
             info.CursorPos = {50 + 60, 5}; // the second scrolling column shown: column 3
             // A result of 1 keeps the hint from showing and 0 lets it show. The grid's event is
             // asked and the text filled in even while ShowHint is off.
             EXPECT_EQ(p.P()->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)), 1) << "ShowHint off";
             EXPECT_EQ(hintCol, 3);
             EXPECT_EQ(info.HintStr, L"column 3");
             p.g->GetFloatingFooter()->SetShowHint(true);
             EXPECT_TRUE(p.P()->GetShowHint());
             EXPECT_EQ(p.P()->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)), 0);
             info.CursorPos = {1000, 5};
             // Set back to a value that is neither a column nor -1, so that the 3 from before
             // cannot be mistaken for a new call and a call with -1 would be noticed.
             hintCol = -2;
             p.P()->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
             EXPECT_EQ(hintCol, -2) << "right of the last column: no column";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own grid, because the cases change options, styles and the scroll
        // position and do not restore them.
        Panel p;
        c.check(p);
    }

    // The grid hears when the panel's window is made.
    TShownGrid<> g(3, 4);
    g->GetFloatingFooter()->SetVisible(true);
    int created = 0;
    // Assigned after the footer is shown, so the calls counted come from RecreateWnd. More than
    // one is accepted.
    g->OnCreatedFloatingFooter = [&](TObject* Sender) {
        EXPECT_EQ(Sender, g.grid);
        ++created;
    };
    g->RecreateWnd();
    Application->ProcessMessages();
    EXPECT_GE(created, 1);
}
