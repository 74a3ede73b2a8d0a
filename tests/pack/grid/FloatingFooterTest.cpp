// The floating footer: its row's calculations, the preview row it adds and
// removes, the panel's painting and the column a click names after the grid
// has scrolled.
#include "DataGridSupport.h"
#include <gtest/gtest.h>

using namespace datagrid_test;

namespace {

// One fixed row, ten rows of the numbers 1 .. 10 and the footer row.
struct TFooterGrid : TShownGrid<> {
    TFooterGrid() : TShownGrid<>(5, 12)
    {
        for (int r = 1; r <= 10; ++r)
            for (int c = 1; c < 5; ++c)
                grid->SetCells(c, r, IntToStr(r));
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
    const Case cases[] = {{acSUM, 55}, {acAVG, 5.5}, {acMIN, 1}, {acMAX, 10}, {acCOUNT, 10}, {acDISTINCT, 10}};
    for (const Case& c : cases) {
        g->GetFloatingFooter()->SetColumnCalc(1, c.type);
        EXPECT_DOUBLE_EQ(g->GetFloatCell(1, 11), c.expected) << c.type;
    }
    g->GetFloatingFooter()->SetColumnCalc(1, acCOUNT);
    EXPECT_EQ(g->GetCells(1, 11), L"10") << "a count is written as an integer";

    // A custom kind asks the grid's event first, then the footer's; without either it empties.
    g->GetFloatingFooter()->SetColumnCalc(2, acCUSTOM);
    EXPECT_EQ(g->GetCells(2, 11), L"");
    int askedRow = -1;
    g->GetFloatingFooter()->OnCalcFooter = [&](TObject*, int, int ARow, String& Value) {
        askedRow = ARow;
        Value = L"footer";
    };
    g->RecalcFooterColumn(2);
    EXPECT_EQ(g->GetCells(2, 11), L"footer");
    EXPECT_EQ(askedRow, 11);
    g->OnFooterCalc = [](TObject*, int ACol, int, String& Value) { Value = L"grid " + IntToStr(ACol); };
    g->RecalcFooterColumn(2);
    EXPECT_EQ(g->GetCells(2, 11), L"grid 2");

    // Values change, the footer follows when asked.
    g->SetCells(1, 1, L"100");
    g->GetFloatingFooter()->SetColumnCalc(1, acSUM);
    EXPECT_DOUBLE_EQ(g->GetFloatCell(1, 11), 154);

    // Outside the grid nothing happens.
    g->GetFloatingFooter()->SetColumnCalc(-1, acSUM);
    g->GetFloatingFooter()->SetColumnCalc(99, acSUM);
    EXPECT_DOUBLE_EQ(g->GetFloatCell(1, 11), 154);

    // A hidden footer calculates nothing.
    g->GetFloatingFooter()->SetVisible(false);
    g->SetCells(1, 1, L"1");
    g->RecalcAllFooters();
    EXPECT_DOUBLE_EQ(g->GetFloatCell(1, 11), 154);
}

TEST(FloatingFooter, AddedRowsGoAboveTheFooterRow)
{
    TFooterGrid g;
    g->GetFloatingFooter()->SetColumnCalc(1, acSUM);
    ASSERT_DOUBLE_EQ(g->GetFloatCell(1, 11), 55);
    g->AddRow();
    ASSERT_EQ(g->GetRowCount(), 13);
    EXPECT_DOUBLE_EQ(g->GetFloatCell(1, 12), 55) << "the footer stays last";
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(g->GetCells(c, 11), L"") << "the new row is empty, column " << c;
    EXPECT_EQ(g->GetCells(1, 10), L"10");
    g->SetCells(1, 11, L"5");
    g->RecalcFooterColumn(1);
    EXPECT_DOUBLE_EQ(g->GetFloatCell(1, 12), 60) << "the new row counts in the footer";
}

TEST(FloatingFooter, HiddenRowsCountOnceWhenAskedAndNeverOtherwise)
{
    struct Case {
        std::vector<int> hidden;
        bool calculateHidden;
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
        for (auto it = c.hidden.rbegin(); it != c.hidden.rend(); ++it)
            g->HideRow(*it);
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
    footer->SetFooterStyle(fsColumnPreview);
    footer->SetVisible(true);
    EXPECT_EQ(g->GetRowCount(), 7);
    EXPECT_EQ(g->GetFixedFooters(), 0);
    footer->SetVisible(false);
    EXPECT_EQ(g->GetRowCount(), 6);
    footer->SetVisible(true);
    EXPECT_EQ(g->GetRowCount(), 7);
    footer->SetFooterStyle(fsCustomPreview);
    EXPECT_EQ(g->GetRowCount(), 7) << "added once";
    footer->SetFooterStyle(fsFixedLastRow);
    EXPECT_EQ(g->GetRowCount(), 6);
    EXPECT_EQ(g->GetFixedFooters(), 1);

    // A height of 0 leaves the panel as it is.
    footer->SetHeight(30);
    EXPECT_EQ(g->GetFooterPanel()->GetHeight(), 29);
    footer->SetHeight(0);
    EXPECT_EQ(g->GetFooterPanel()->GetHeight(), 29);
}

TEST(FloatingFooter, TemplatePlaceholdersTakeTheCurrentRow)
{
    TFilledGrid<> g(4, 6);
    g->FocusCell(1, 3);
    TFooterPanel* panel = g->GetFooterPanel();
    struct Case {
        const wchar_t* templ;
        String expected;
    };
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
    g->SetLeftCol(5);
    int clickedCol = -1, clickedRow = -1;
    g->OnClickCell = [&](TObject*, int ARow, int ACol) {
        clickedRow = ARow;
        clickedCol = ACol;
    };
    TFooterPanel* panel = g->GetFooterPanel();
    const int x = g->GetColWidths(0) + g->GetColWidths(5) + 5;  // inside the second scrolling column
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
    ASSERT_GT(panel->GetClientWidth(), 5 * 50 + 20);
    const int h = panel->GetClientHeight();
    ASSERT_GT(h, 6);

    TOwned<TBitmap> picture(New<TBitmap>());
    picture->SetPixelFormat(pf32bit);
    picture->SetSize(panel->GetClientWidth(), h);
    const auto paint = [&] { panel->PaintTo(picture->GetCanvas()->GetHandle(), 0, 0); };
    const auto pixel = [&](int x, int y) {
        const DWORD p = static_cast<const DWORD*>(picture->GetScanLine(y))[x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    };
    // Dark pixels of the text within one column's footer cell.
    const auto ink = [&](int col) {
        int n = 0;
        for (int y = 2; y < h - 1; ++y)
            for (int x = col * 50 + 2; x < col * 50 + 47; ++x) {
                const COLORREF p = pixel(x, y);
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
        EXPECT_NEAR(Rect.left, ACol * 50, 1) << ACol;
        asked.push_back(ACol);
    };
    paint();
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
        ASSERT_NE(canvas, nullptr);
        canvas->GetBrush()->SetColor(clRed);
        canvas->FillRect(Rect);
    };
    TOwned<TBitmap> picture(New<TBitmap>());
    picture->SetPixelFormat(pf32bit);
    picture->SetSize(panel->GetClientWidth(), h);
    panel->PaintTo(picture->GetCanvas()->GetHandle(), 0, 0);
    const auto pixel = [&](int x, int y) {
        const DWORD p = static_cast<const DWORD*>(picture->GetScanLine(y))[x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    };
    EXPECT_EQ(pixel(2 * 50 + 25, h / 2), RGB(255, 0, 0));
    EXPECT_NE(pixel(3 * 50 + 25, h / 2), RGB(255, 0, 0));
}
