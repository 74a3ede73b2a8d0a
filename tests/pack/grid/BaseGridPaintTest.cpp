// The base grid's cell drawing: real grids on a shown form paint themselves
// through PaintTo into a 32-bit bitmap, which is read at chosen pixels.
// Cells are 40 x 20 pixels and the class library draws no lines, so an
// unscrolled cell (c, r) covers x 40c .. 40c+39 and y 20r .. 20r+19.
#include "AdvGrid.h"
#include "BaseGrid.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr COLORREF White = RGB(255, 255, 255);
// Colours written as one number hold blue in the high byte, then green, then red, the order of a
// COLORREF: this one is red 0xC0, green 0xE0, blue 0xD0.
constexpr TColor FixedFill = 0xD0E0C0;
constexpr COLORREF GridLine = 0xC0C0C0;
constexpr COLORREF FixedLine = 0x808080;

// Resolved on each call, since the highlight is a system colour and has no fixed value to compare
// with.
COLORREF Highlight() { return ColorToRGB(clHighlight); }

// A base grid that notes every content drawing and lets tests set the state
// the mouse handling and the floating footer keep.
class TPaintGrid : public TBaseGrid {
public:
    using TBaseGrid::TBaseGrid;
    struct TContent {
        int Col, Row;
        TRect Rect;
    };
    std::vector<TContent> contents;
    bool nodes = false;
    // Cells the grid answers as fixed, and a gradient every cell's look gets.
    std::vector<TPoint> fixedCells;
    TColor lookColorTo = clNone;
    TCellGradientDirection lookDirection = GradientVertical;

    void SetHoverRowIdx(int Row) { FHoverRowIdx = Row; }
    void SetHideLastRow(bool Value) { FHideLastRow = Value; }
    void SetShowSel(bool Value) { FShowSel = Value; }

protected:
    bool HasNodes() override { return nodes; }
    bool IsFixedCell(int ACol, int ARow) override
    {
        // Replaces the base answer: while fixedCells is empty this is false even for the first row
        // and column. Those are still expected to paint as fixed, so the painting does not rely on
        // this answer alone.
        return std::find(fixedCells.begin(), fixedCells.end(), TPoint(ACol, ARow)) != fixedCells.end();
    }
    void GetVisualProperties(int, int, TGridDrawState&, bool, bool, bool, TBrush*, TColor& AColorTo, TColor&,
                             TColor&, TFont*, TAlignment&, TVAlignment&, bool&, TCellGradientDirection& GD) override
    {
        // With clNone the look stays as it was passed in. Otherwise the end colour and the
        // direction are set for every cell alike, while the start colour remains the cell's own.
        if (lookColorTo != clNone) {
            AColorTo = lookColorTo;
            GD = lookDirection;
        }
    }
    void DrawCellContent(TCanvas* ACanvas, int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override
    {
        // Noted first, then handed on to the base, so the text still appears in the picture and a
        // test can check both the call and its pixels.
        contents.push_back({ACol, ARow, ARect});
        TBaseGrid::DrawCellContent(ACanvas, ACol, ARow, ARect, AState);
    }
};

// What a grid paints of its client area.
class TPicture {
public:
    explicit TPicture(TWinControl* control) : bitmap_(New<TBitmap>())
    {
        // 32 bits per pixel is what lets Pixel() read a scan line as an array of DWORDs. The
        // bitmap has the size of the client area, so bitmap coordinates are client coordinates.
        bitmap_->SetPixelFormat(pf32bit);
        bitmap_->SetSize(control->GetClientWidth(), control->GetClientHeight());
        control->PaintTo(bitmap_->GetCanvas()->GetHandle(), 0, 0);
    }
    COLORREF Pixel(int x, int y) const
    {
        // A pixel is stored as 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so red and blue change
        // places: 0x0000C3 in the bitmap becomes RGB(0, 0, 195). The coordinates are not checked
        // and must lie within the client area.
        const DWORD p = static_cast<const DWORD*>(bitmap_->GetScanLine(y))[x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // The horizontal extent of the pixels in the area that are none of the given colours.
    std::pair<int, int> InkColumns(const TRect& area, std::initializer_list<COLORREF> plain) const
    {
        // With no ink these starting values come back unchanged, so callers test first against
        // INT_MAX before using the pair. Otherwise both ends are inclusive, although the right and
        // bottom of the area are not part of it.
        int first = INT_MAX, last = INT_MIN;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (std::find(plain.begin(), plain.end(), Pixel(x, y)) == plain.end()) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return {first, last};
    }
    bool HasInk(const TRect& area, std::initializer_list<COLORREF> plain) const
    {
        return InkColumns(area, plain).first != INT_MAX;
    }

private:
    TOwned<TBitmap> bitmap_;
};

template <class Grid>
struct TPaintForm {
    // The form owns the grid and the edit, so all three are plain pointers and freeing the form
    // ends the lot.
    TForm* form = nullptr;
    Grid* grid = nullptr;
    TEdit* edit = nullptr;  // somewhere else for the focus to be
    TPaintForm()
    {
        form = New<TForm>(nullptr);
        form->SetBounds(40, 40, 420, 300);
        grid = New<Grid>(form);
        // Without a border and scroll bars the client area equals the bounds set below, 240 x 160
        // pixels, which is exactly six columns of 40 and eight rows of 20.
        grid->SetBorderStyle(bsNone);
        grid->SetScrollBars(ssNone);
        grid->SetColCount(6);
        grid->SetRowCount(8);
        grid->SetDefaultColWidth(40);
        grid->SetDefaultRowHeight(20);
        grid->SetBounds(0, 0, 6 * 40, 8 * 20);
        grid->SetColor(clWhite);
        grid->SetFixedColor(FixedFill);
        TFont* font = grid->GetFont();
        font->SetName(L"Tahoma");
        font->SetSize(8);
        font->SetColor(clBlack);
        // Without smoothing a glyph has no blended edge pixels, which keeps the ink searches
        // sharp.
        font->SetQuality(fqNonAntialiased);
        grid->SetParent(form);
        edit = New<TEdit>(form);
        edit->SetBounds(300, 10, 80, 20);
        edit->SetParent(form);
        form->Show();
        Application->ProcessMessages();
    }
    ~TPaintForm()
    {
        form->Free();
        Application->ProcessMessages();
    }
    // A copy would free the same form a second time.
    TPaintForm(const TPaintForm&) = delete;
    TPaintForm& operator=(const TPaintForm&) = delete;
};

struct BaseGridPaint : testing::Test {
    // Must stay ahead of grid, which is initialised from it.
    TPaintForm<TPaintGrid> shown;
    TPaintGrid* grid = shown.grid;

    TPicture Paint()
    {
        grid->contents.clear();
        return TPicture(grid);
    }
    // Holds for an unscrolled grid. Right and bottom are exclusive: cell (2, 3) is 80, 60, 120, 80
    // with its last pixel at (119, 79).
    static TRect Cell(int c, int r) { return TRect(40 * c, 20 * r, 40 * c + 40, 20 * r + 20); }
    // A point inside the cell away from its lines and its centred text.
    static POINT Inside(int c, int r) { return {40 * c + 5, 20 * r + 5}; }
    COLORREF At(const TPicture& p, int c, int r) const { return p.Pixel(Inside(c, r).x, Inside(c, r).y); }
    void FocusGrid()
    {
        grid->SetFocus();
        Application->ProcessMessages();
        // A failed ASSERT leaves this helper, not the calling test, which then goes on painting.
        ASSERT_EQ(GetFocus(), grid->GetHandle());
    }
    void FocusElsewhere()
    {
        shown.edit->SetFocus();
        Application->ProcessMessages();
        ASSERT_NE(GetFocus(), grid->GetHandle());
    }
};

TEST_F(BaseGridPaint, GridLinesLieInsideTheRightAndBottomEdgeOfEachCell)
{
    // Many points below probe cell (2, 3), x 80 to 119 and y 60 to 79: its right line is at x 119
    // and its bottom line at y 79. The first row and column are the fixed ones.
    const TGridOptions all{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine};
    struct Case {
        const char* name;
        int lineWidth;
        bool nodes;
        TGridOptions options;
        int x, y;
        COLORREF expected;
    } cases[] = {
        {"right line", 1, false, all, 119, 70, GridLine},
        {"bottom line", 1, false, all, 100, 79, GridLine},
        {"beside the right line", 1, false, all, 118, 70, White},
        {"above the bottom line", 1, false, all, 100, 78, White},
        {"fixed row: right line", 1, false, all, 119, 10, FixedLine},
        {"fixed row: bottom line", 1, false, all, 100, 19, FixedLine},
        {"fixed column: right line", 1, false, all, 39, 70, FixedLine},
        {"fixed lines stay one pixel", 3, false, all, 38, 70, FixedFill},
        // Three pixels wide, centred two pixels inside the edges.
        {"wide right line, outer pixel", 3, false, all, 119, 70, GridLine},
        {"wide right line, centre", 3, false, all, 118, 70, GridLine},
        {"wide right line, inner pixel", 3, false, all, 117, 70, GridLine},
        {"beside the wide right line", 3, false, all, 116, 70, White},
        {"wide bottom line, inner pixel", 3, false, all, 100, 77, GridLine},
        {"above the wide bottom line", 3, false, all, 100, 76, White},
        {"no horizontal lines", 1, false, {goFixedVertLine, goFixedHorzLine, goVertLine}, 100, 79, White},
        {"no vertical lines", 1, false, {goFixedVertLine, goFixedHorzLine, goHorzLine}, 119, 70, White},
        {"no fixed lines", 1, false, {goVertLine, goHorzLine}, 119, 10, FixedFill},
        // The node tree draws its own lines down the first column.
        {"node column: no bottom line", 1, true, all, 20, 79, FixedFill},
        {"node column: right line kept", 1, true, all, 39, 70, FixedLine},
        {"node column: fixed row keeps its line", 1, true, all, 20, 19, FixedLine},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        grid->SetGridLineWidth(k.lineWidth);
        grid->nodes = k.nodes;
        grid->SetOptions(k.options);
        EXPECT_EQ(Paint().Pixel(k.x, k.y), k.expected);
    }
}

TEST_F(BaseGridPaint, RightToLeftAlignmentMovesTheRightLineOnePixelOut)
{
    grid->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine});
    // The last column's right line, at the grid's right edge.
    EXPECT_EQ(Paint().Pixel(239, 70), GridLine);
    grid->SetBiDiMode(bdRightToLeft);
    EXPECT_TRUE(grid->UseRightToLeftAlignment());
    // The last column's line would now be at x 240, just outside the 240 pixels of the client
    // area, so the column's last pixel shows the cell colour.
    EXPECT_EQ(Paint().Pixel(239, 70), White);
    EXPECT_EQ(Paint().Pixel(100, 79), GridLine) << "bottom lines stay";
}

TEST_F(BaseGridPaint, ContentGoesInsideTheLines)
{
    struct Case {
        int lineWidth, col, row;
        // Cell (2, 3) is 80, 60, 120, 80: a line width of 1 leaves 81, 61, 119, 79 and a width of
        // 3 leaves 83, 63, 117, 77. The fixed cell (2, 0) is 80, 0, 120, 20 and ends at 119 and
        // 18.
        TRect content;
    } cases[] = {
        {1, 2, 3, {81, 61, 119, 79}},
        // The content rectangle is shrunk by the line width on every side.
        {3, 2, 3, {83, 63, 117, 77}},
        // Fixed cells give up their right column and their two bottom rows.
        {3, 2, 0, {80, 0, 119, 18}},
    };
    for (const Case& k : cases) {
        grid->SetGridLineWidth(k.lineWidth);
        Paint();
        // Without this flag a cell whose content was not drawn at all would pass unnoticed, since
        // the comparison sits inside the search.
        bool found = false;
        for (const auto& content : grid->contents)
            if (content.Col == k.col && content.Row == k.row) {
                EXPECT_EQ(content.Rect, k.content) << "width " << k.lineWidth << " cell " << k.col << "," << k.row;
                found = true;
            }
        EXPECT_TRUE(found);
    }
}

TEST_F(BaseGridPaint, PlainCellShowsItsTextCentredOnOneLine)
{
    grid->SetCells(2, 3, L"Wg");
    grid->SetCells(3, 3, L"&");
    grid->SetCells(4, 3, L"&&");
    const TPicture p = Paint();
    const auto [first, last] = p.InkColumns(Cell(2, 3), {White, GridLine});
    ASSERT_NE(first, INT_MAX) << "the text is drawn";
    // The cell runs from x 80 to 119, so its middle is 99.5; the tolerance covers the uneven
    // margins of the glyphs and rounding.
    EXPECT_NEAR((first + last) / 2.0, 99.5, 2.0) << "centred across";
    EXPECT_FALSE(p.HasInk(Cell(2, 2), {White, GridLine}));

    // An ampersand is part of the data: two of them are twice as wide as one.
    const auto one = p.InkColumns(Cell(3, 3), {White, GridLine});
    const auto two = p.InkColumns(Cell(4, 3), {White, GridLine});
    // Were the ampersand taken as a shortcut mark, a single one would leave no ink and a pair
    // would come out as wide as one character; this check and the next rule out both.
    ASSERT_NE(one.first, INT_MAX);
    EXPECT_GE(two.second - two.first, 2 * (one.second - one.first));
}

TEST(DataGridPaint, ShowsTheTextOfTheColumnThatIsDisplayed)
{
    TPaintForm<TAdvStringGrid> shown;
    TAdvStringGrid* grid = shown.grid;
    grid->SetCells(2, 1, L"X");
    // The current cell is selected and painted so: away from row 1.
    grid->SetRow(5);
    auto inkIn = [&](int displayCol) {
        // The area stops one pixel short at the right and bottom, which leaves out the cell's grid
        // lines and makes white the one plain colour to ignore.
        return TPicture(grid).HasInk(TRect(40 * displayCol, 20, 40 * displayCol + 39, 39), {White});
    };
    EXPECT_FALSE(inkIn(1));
    EXPECT_TRUE(inkIn(2));
    grid->HideColumn(1);
    EXPECT_TRUE(inkIn(1)) << "real column 2 now shows as column 1";
    EXPECT_FALSE(inkIn(2));
}

TEST_F(BaseGridPaint, MergedBlockIsPaintedOnceAsOneCellWhereverItsBaseCellIs)
{
    grid->MergeCells(2, 2, 3, 3);  // columns 2 .. 4, rows 2 .. 4
    grid->SetCells(2, 2, L"M");
    struct Case {
        const char* name;
        // With a top row of 4, rows 2 and 3 are scrolled out and the block, 60 pixels high, runs
        // from y -20 to 40; the fixed row leaves just its last 20 pixels in view.
        int topRow;
        TRect block;
        int firstVisibleY;
    } cases[] = {
        {"base cell in view", 1, {80, 40, 200, 100}, 40},
        // Row 4 shows right under the fixed row: the base cell is 40 pixels above it.
        {"base cell scrolled above the view", 4, {80, -20, 200, 40}, 20},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        grid->SetTopRow(k.topRow);
        // The second pass shows that the first left nothing behind that would make the grid skip
        // the block or draw it twice.
        for (int pass = 0; pass < 2; ++pass) {
            const TPicture p = Paint();
            int blockDrawn = 0;
            for (const auto& content : grid->contents) {
                const bool inBlock = content.Col >= 2 && content.Col <= 4 && content.Row >= 2 && content.Row <= 4;
                if (!inBlock)
                    continue;
                ++blockDrawn;
                EXPECT_EQ(content.Col, 2);
                EXPECT_EQ(content.Row, 2);
                // The content rectangle covers the whole block inset by one line, including the
                // part above the view; it is not cut to what is visible.
                EXPECT_EQ(content.Rect, TRect(k.block.left + 1, k.block.top + 1, k.block.right - 1,
                                              k.block.bottom - 1));
            }
            EXPECT_EQ(blockDrawn, 1) << "pass " << pass;
            // One cell: no lines between the covered cells, the block's own at its edges.
            const int y = k.firstVisibleY + 5;
            // x 119 and 159 are where columns 2 and 3 would draw their right lines if they were
            // not merged; x 199 is the right edge of column 4 and so of the block.
            EXPECT_EQ(p.Pixel(119, y), White);
            EXPECT_EQ(p.Pixel(159, y), White);
            EXPECT_EQ(p.Pixel(199, y), GridLine);
            EXPECT_EQ(p.Pixel(100, k.block.bottom - 1), GridLine);
            EXPECT_EQ(p.Pixel(100, k.block.bottom - 2), White);
            // The fixed row keeps its own look over the block's columns.
            EXPECT_EQ(p.Pixel(100, 5), FixedFill);
            EXPECT_EQ(p.Pixel(119, 5), FixedLine);

            // Drawing a covered cell elsewhere, between passes, draws the
            // block each time and leaves the next pass whole.
            TOwned<TBitmap> elsewhere(New<TBitmap>());
            elsewhere->SetSize(40, 20);
            grid->contents.clear();
            // Cells (3, 4) and (4, 3) are both covered ones, and each call has to be answered with
            // the base cell (2, 2).
            grid->PaintCell(elsewhere->GetCanvas(), 3, 4, TRect(0, 0, 40, 20), {});
            grid->PaintCell(elsewhere->GetCanvas(), 4, 3, TRect(0, 0, 40, 20), {});
            ASSERT_EQ(grid->contents.size(), 2u);
            EXPECT_EQ(grid->contents[0].Col, 2);
            EXPECT_EQ(grid->contents[1].Row, 2);
        }
    }
}

TEST_F(BaseGridPaint, ACellTheGridAnswersAsFixedIsDrawnAsAFixedCell)
{
    // goDrawFocusSelected makes the focused cell paint as selected, so both cells of the selection
    // would carry the highlight if neither were fixed.
    grid->SetOptions(grid->GetOptions() << goDrawFocusSelected);
    grid->SetSelection({2, 3, 3, 3});
    grid->fixedCells = {TPoint(3, 3)};
    const TPicture p = Paint();
    // Selected, but fixed wins: the fixed colour and the fixed cells' lines.
    EXPECT_EQ(At(p, 2, 3), Highlight());
    EXPECT_EQ(At(p, 3, 3), FixedFill);
    // The points are the right line of (3, 3), its bottom line, and the right line of its normal
    // neighbour (2, 3), which keeps the ordinary line colour.
    EXPECT_EQ(p.Pixel(159, 65), FixedLine);
    EXPECT_EQ(p.Pixel(125, 79), FixedLine);
    EXPECT_EQ(p.Pixel(119, 65), GridLine);
    // A fixed cell's content keeps its left and top edge.
    bool seen = false;
    for (const auto& content : grid->contents)
        if (content.Col == 3 && content.Row == 3) {
            seen = true;
            EXPECT_EQ(content.Rect, TRect(120, 60, 159, 78));
        }
    EXPECT_TRUE(seen);
}

TEST_F(BaseGridPaint, ACellsGradientRunsTheWayItsLookSays)
{
    grid->lookColorTo = RGB(0, 0, 195);
    struct Case {
        TCellGradientDirection direction;
        bool changesAcross, changesDown;
    } cases[] = {
        {GradientVertical, false, true},
        {GradientHorizontal, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.direction);
        grid->lookDirection = k.direction;
        const TPicture p = Paint();
        // Cell (1, 4) covers x 40 .. 78 and y 80 .. 98 inside its lines; it starts white.
        EXPECT_EQ(p.Pixel(40, 80), White);
        // Two pixels of one row differ when the colour runs across, two of one column when it runs
        // down; a direction must change along its own axis and stay constant along the other.
        EXPECT_EQ(p.Pixel(40, 90) != p.Pixel(78, 90), k.changesAcross);
        EXPECT_EQ(p.Pixel(60, 80) != p.Pixel(60, 98), k.changesDown);
    }
}

TEST_F(BaseGridPaint, HoverRowSparesSelectedAndFixedCellsUnlessAsked)
{
    constexpr TColor Hover = 0xA0F0F0;
    grid->SetOptions(grid->GetOptions() << goDrawFocusSelected);
    grid->SetSelection({2, 3, 3, 3});
    grid->SetHoverRow(true);
    grid->SetHoverRowColor(Hover);
    grid->SetHoverRowIdx(3);
    struct Case {
        // Cells 2 and 3 of the row are selected and cell 0 is fixed. They keep their own colours
        // under hcNormal and take the hover colour when hcSelected or hcFixed joins the set; the
        // cell in row 4 shows that the colour stays within the hover row.
        THoverRowCells cells;
        int col, row;
        COLORREF expected;
    } cases[] = {
        {{hcNormal}, 1, 3, Hover},
        {{hcNormal}, 2, 3, Highlight()},
        {{hcNormal}, 3, 3, Highlight()},
        {{hcNormal}, 4, 3, Hover},
        {{hcNormal}, 0, 3, FixedFill},
        {{hcNormal}, 1, 4, White},
        {{hcNormal, hcSelected}, 2, 3, Hover},
        {{hcNormal, hcFixed}, 0, 3, Hover},
    };
    for (const Case& k : cases) {
        grid->SetHoverRowCells(k.cells);
        EXPECT_EQ(At(Paint(), k.col, k.row), k.expected) << "cell " << k.col << "," << k.row;
    }
}

TEST_F(BaseGridPaint, ActiveRowColoursTheCurrentRowButTheShownCurrentCell)
{
    constexpr TColor Active = 0x90E0FF;
    constexpr TColor Hover = 0xA0F0F0;
    grid->SetOptions(grid->GetOptions() << goDrawFocusSelected);
    grid->SetRow(3);
    grid->SetCol(2);
    grid->SetActiveRowShow(true);
    grid->SetActiveRowColor(Active);
    struct Case {
        // Says whether the selection shows. With it the current cell (2, 3) keeps the highlight
        // inside the active row; without it the cell is coloured like the rest of the row.
        bool showSelection;
        int col, row;
        COLORREF expected;
    } cases[] = {
        {true, 1, 3, Active}, {true, 2, 3, Highlight()}, {true, 3, 3, Active}, {true, 5, 3, Active},
        {true, 0, 3, FixedFill}, {true, 2, 4, White}, {false, 2, 3, Active},
    };
    for (const Case& k : cases) {
        grid->SetShowSel(k.showSelection);
        EXPECT_EQ(At(Paint(), k.col, k.row), k.expected)
            << "cell " << k.col << "," << k.row << " selection shown " << k.showSelection;
    }

    // The hover row gives way to the active row.
    grid->SetShowSel(true);
    grid->SetHoverRow(true);
    grid->SetHoverRowColor(Hover);
    grid->SetHoverRowIdx(3);
    const TPicture p = Paint();
    EXPECT_EQ(At(p, 1, 3), Active);
    EXPECT_EQ(At(p, 2, 3), Hover) << "the shown current cell takes the hover colour";
}

TEST_F(BaseGridPaint, ActiveRowGradientAndMirrorFillTheCell)
{
    grid->SetRow(3);
    grid->SetCol(2);
    grid->SetActiveRowShow(true);
    grid->SetActiveRowColor(RGB(0, 0, 0));
    struct Case {
        const char* name;
        // clNone switches a stage off: without colorTo the fill is flat, and without the mirror
        // colours one gradient runs over the full height.
        TColor colorTo, mirror, mirrorTo;
        // Down the cell (1, 3), rows 60 .. 78 above its line.
        COLORREF top, upperHalfEnd, lowerHalfStart, bottom;
    } cases[] = {
        {"plain", clNone, clNone, clNone, RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0)},
        // 64 steps over 20 pixels: one band per pixel, 19 spacings.
        {"gradient", RGB(190, 0, 0), clNone, clNone, RGB(0, 0, 0), RGB(90, 0, 0), RGB(100, 0, 0), RGB(180, 0, 0)},
        // Halves of ten rows, each a gradient over nine spacings.
        {"mirror", RGB(90, 0, 0), RGB(0, 90, 0), RGB(0, 180, 0), RGB(0, 0, 0), RGB(90, 0, 0), RGB(0, 90, 0),
         RGB(0, 170, 0)},
    };
    // In the gradient case 190 over 19 spacings is 10 per row: 0 at y 60, 90 at 69, 100 at 70, 180
    // at 78. In the mirror case the upper half gains 10 red per row up to 90, and the lower half
    // starts at 90 green and reaches 90 + 8 * 10 = 170 at y 78.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        grid->SetActiveRowColorTo(k.colorTo);
        grid->SetActiveRowMirrorColor(k.mirror);
        grid->SetActiveRowMirrorColorTo(k.mirrorTo);
        const TPicture p = Paint();
        EXPECT_EQ(p.Pixel(45, 60), k.top);
        EXPECT_EQ(p.Pixel(45, 69), k.upperHalfEnd);
        EXPECT_EQ(p.Pixel(45, 70), k.lowerHalfStart);
        EXPECT_EQ(p.Pixel(45, 78), k.bottom);
        EXPECT_EQ(p.Pixel(45, 79), GridLine);
    }
}

TEST_F(BaseGridPaint, SelectionBandRoundsItsEndsAndFollowsTheFocus)
{
    struct Case {
        const char* name;
        TGridSelectionStyle style;
        TGridRect selection;
        bool focused;
        int col;
        // Whether this cell carries a rounded end of the band. A single selected cell rounds both
        // sides and a middle one neither, so there the border runs through to the cell's edges.
        bool roundLeft, roundRight;
        COLORREF fill;  // the band's first row inside
        COLORREF border;
    } cases[] = {
        {"left end", ssWin7, {2, 3, 4, 3}, true, 2, true, false, 0xFCEBDC, 0xCEA27D},
        {"middle", ssWin7, {2, 3, 4, 3}, true, 3, false, false, 0xFCEBDC, 0xCEA27D},
        {"right end", ssWin7, {2, 3, 4, 3}, true, 4, false, true, 0xFCEBDC, 0xCEA27D},
        {"single cell", ssWin7, {3, 3, 3, 3}, true, 3, true, true, 0xFCEBDC, 0xCEA27D},
        {"Vista", ssVista, {2, 3, 4, 3}, true, 3, false, false, 0xFDF8F1, 0xFDDE99},
        {"Office 2007", ssOffice2007, {2, 3, 4, 3}, true, 3, false, false, 0xD7FFFD, 0x8DD7D3},
        {"grid not focused", ssWin7, {2, 3, 4, 3}, false, 3, false, false, 0xF8F8F8, 0xD9D9D9},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        grid->SetSelectionStyle(k.style);
        grid->SetSelection(k.selection);
        // The band's colours depend on the focus, so every case sets it and does not inherit it
        // from the case before.
        if (k.focused)
            FocusGrid();
        else
            FocusElsewhere();
        const TPicture p = Paint();
        const TRect cell = Cell(k.col, 3);
        // The band's last column is the one before the grid line.
        EXPECT_EQ(p.Pixel(cell.left, cell.top), k.roundLeft ? White : k.border);
        EXPECT_EQ(p.Pixel(cell.right - 2, cell.top), k.roundRight ? White : k.border);
        EXPECT_EQ(p.Pixel(cell.left + 5, cell.top + 2), k.fill);
        EXPECT_EQ(p.Pixel(cell.right - 1, cell.top + 5), GridLine);
    }
}

TEST_F(BaseGridPaint, SelectionBandTakesTheLinesPlaceWhenThereAreNoLines)
{
    // goVertLine and goHorzLine are left out, so the normal cells have no lines and the band may
    // use the pixels they would take: x 159 and y 79 for cell (3, 3).
    grid->SetOptions({goFixedVertLine, goFixedHorzLine, goRangeSelect, goDrawFocusSelected});
    grid->SetSelectionStyle(ssWin7);
    grid->SetSelection({3, 3, 3, 3});
    const TPicture p = Paint();
    const TRect cell = Cell(3, 3);
    EXPECT_EQ(p.Pixel(cell.right - 1, cell.top), White) << "rounded corner on the last column";
    EXPECT_EQ(p.Pixel(cell.right - 1, cell.top + 5), 0xCEA27D) << "the band's edge";
    EXPECT_EQ(p.Pixel(cell.left + 5, cell.bottom - 1), 0xCEA27D) << "the band's bottom line";
}

TEST_F(BaseGridPaint, LastRowUnderTheFloatingFooterIsPlainGridColour)
{
    grid->SetCells(2, 7, L"X");
    grid->SetCells(2, 6, L"X");
    grid->SetHideLastRow(true);
    const TPicture p = Paint();
    for (const auto& content : grid->contents)
        EXPECT_NE(content.Row, 7) << "no content in the last row";
    // White is the only colour allowed here, so grid lines and the fixed fill count as ink and
    // must be gone as well.
    EXPECT_FALSE(p.HasInk(TRect(0, 140, 240, 160), {White}));
    EXPECT_EQ(p.Pixel(20, 150), White) << "the fixed column's cell too";
    EXPECT_TRUE(p.HasInk(Cell(2, 6), {White, GridLine}));
    EXPECT_EQ(p.Pixel(119, 130), GridLine);
}

TEST_F(BaseGridPaint, PaintCellExtDrawsTheLookOnTheRectangleGivenWithoutContent)
{
    // The cell drawn below is the block's base cell, so a cell widened to its block would spill
    // past x 39 and be seen at x 50.
    grid->MergeCells(2, 2, 3, 3);
    grid->SetCells(2, 2, L"M");
    // The active row is not switched on, yet its colour is what a selected cell drawn this way
    // takes.
    grid->SetActiveRowColor(0x90E0FF);
    TOwned<TBitmap> target(New<TBitmap>());
    target->SetPixelFormat(pf32bit);
    target->SetSize(100, 30);
    struct Case {
        TGridDrawState state;
        COLORREF fill;
    } cases[] = {{{gdSelected}, 0x90E0FF}, {{}, White}};
    for (const Case& k : cases) {
        // Black is none of the colours the checks expect of the cell, so a pixel still black
        // afterwards was not painted.
        target->GetCanvas()->GetBrush()->SetColor(clBlack);
        target->GetCanvas()->FillRect(TRect(0, 0, 100, 30));
        grid->contents.clear();
        grid->PaintCellExt(target->GetCanvas(), 2, 2, TRect(0, 0, 40, 20), k.state);
        auto pixel = [&](int x, int y) { return ColorToRGB(target->GetCanvas()->GetPixels(x, y)); };
        EXPECT_EQ(pixel(10, 10), k.fill);
        EXPECT_EQ(pixel(39, 10), GridLine);
        EXPECT_EQ(pixel(10, 19), GridLine);
        EXPECT_EQ(pixel(50, 10), 0u) << "the block is not widened";
        EXPECT_TRUE(grid->contents.empty());
    }
}

TEST_F(BaseGridPaint, SelectionStyleAndActiveRowRepaintOnlyWhenChanged)
{
    struct Case {
        const char* name;
        std::function<void(bool change)> set;
    } cases[] = {
        {"SelectionStyle", [&](bool c) { grid->SetSelectionStyle(c ? ssVista : ssDefault); }},
        {"ActiveRowShow", [&](bool c) { grid->SetActiveRowShow(c); }},
        {"ActiveRowColor", [&](bool c) { grid->SetActiveRowColor(c ? clRed : clInfoBk); }},
        {"ActiveRowColorTo", [&](bool c) { grid->SetActiveRowColorTo(c ? clRed : clNone); }},
        {"ActiveRowMirrorColor", [&](bool c) { grid->SetActiveRowMirrorColor(c ? clRed : clNone); }},
        {"ActiveRowMirrorColorTo", [&](bool c) { grid->SetActiveRowMirrorColorTo(c ? clRed : clNone); }},
    };
    const HWND wnd = grid->GetHandle();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Clears what is already waiting to be repainted, so GetUpdateRect then reports what the
        // setter alone has invalidated. No messages are handled in between, so the region stays
        // until it is read.
        ValidateRect(wnd, nullptr);
        k.set(false);
        EXPECT_FALSE(GetUpdateRect(wnd, nullptr, FALSE)) << "same value";
        // The changed value is not put back, so ActiveRowShow is on while the colour cases after
        // it run. Keep that in mind when changing their order.
        k.set(true);
        EXPECT_TRUE(GetUpdateRect(wnd, nullptr, FALSE)) << "new value";
    }
}

TEST_F(BaseGridPaint, MovingTheCellOfAMirroredGridRepaintsItWhole)
{
    const HWND wnd = grid->GetHandle();
    RECT client{};
    GetClientRect(wnd, &client);
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "right to left" : "left to right");
        grid->SetBiDiMode(mirrored ? bdRightToLeft : bdLeftToRight);
        grid->SetRow(1);
        grid->SetCol(1);
        // The changes so far are painted and cleared away before the move, or their update region
        // would mix with the one under test.
        UpdateWindow(wnd);
        ValidateRect(wnd, nullptr);
        grid->SetCol(2);
        RECT dirty{};
        ASSERT_TRUE(GetUpdateRect(wnd, &dirty, FALSE));
        EXPECT_EQ(EqualRect(&dirty, &client) != FALSE, mirrored)
            << dirty.left << "," << dirty.top << " " << dirty.right << "," << dirty.bottom;
    }
}

TEST_F(BaseGridPaint, RepaintingLeavesNoGdiObjectsBehind)
{
    grid->MergeCells(2, 2, 2, 2);
    grid->SetActiveRowShow(true);
    grid->SetActiveRowColorTo(clYellow);
    grid->SetSelectionStyle(ssOffice2007);
    grid->SetSelection({1, 1, 3, 1});
    // Scrolls the merged block's base row 2 out of view, so the block is drawn from its covered
    // row 3.
    grid->SetTopRow(3);
    // A first pass lets objects that are created once and then kept come into being before the
    // count is taken.
    Paint();
    const DWORD before = testing_support::GdiObjectCount();
    for (int i = 0; i < 5; ++i)
        Paint();
    // The pictures of the loop are temporaries and release their bitmaps at once, so an equal
    // count means the painting itself returned what it took.
    EXPECT_EQ(testing_support::GdiObjectCount(), before);
}

// ---------------------------------------------------------------------------
// The data grid decides what of its selection shows: its ShowSelection
// switch, and a selection it has hidden outside the cells.

struct DataGridSelectionPaint : testing::Test {
    static constexpr TColor Active = 0x90E0FF;
    static constexpr COLORREF Win7BandFill = 0xFCEBDC;
    TPaintForm<TAdvStringGrid> shown;
    TAdvStringGrid* grid = shown.grid;

    void SetUp() override
    {
        grid->SetOptions(grid->GetOptions() << goDrawFocusSelected << goRangeSelect);
        grid->SetActiveRowColor(Active);
        grid->SetSelection({2, 3, 3, 3});
    }

    // One look of the selection and the pixel that tells whether it shows.
    struct TLook {
        const char* name;
        TGridSelectionStyle style;
        bool activeRow;
        POINT where;
    };
    void Use(const TLook& look)
    {
        grid->SetSelectionStyle(look.style);
        grid->SetActiveRowShow(look.activeRow);
    }
    COLORREF At(const TLook& look) const { return TPicture(grid).Pixel(look.where.x, look.where.y); }
    static POINT Inside(int c, int r) { return {40 * c + 5, 20 * r + 5}; }
    // Inside the band's first row, below its rounded corner.
    static POINT InBand(int c, int r) { return {40 * c + 5, 20 * r + 2}; }
};

TEST_F(DataGridSelectionPaint, ShowSelectionOffPaintsTheSelectedCellsPlain)
{
    // The data grid fills its selection with its own selection colour.
    const COLORREF selection = ColorToRGB(grid->GetSelectionColor());
    struct Case {
        TLook look;
        COLORREF shown, hidden;
    } cases[] = {
        {{"highlighted range", ssDefault, false, Inside(2, 3)}, selection, White},
        {{"highlighted current cell", ssDefault, false, Inside(3, 3)}, selection, White},
        {{"selection band", ssWin7, false, InBand(2, 3)}, Win7BandFill, White},
        // Without a shown selection the current cell is part of the active row.
        {{"current cell in the active row", ssDefault, true, Inside(3, 3)}, selection, Active},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.look.name);
        Use(k.look);
        // Set again for each case, because the case before ends with the selection switched off.
        grid->SetShowSelection(true);
        EXPECT_EQ(At(k.look), k.shown);
        grid->SetShowSelection(false);
        EXPECT_FALSE(grid->GetShowSelection());
        EXPECT_EQ(At(k.look), k.hidden);
    }
}

TEST_F(DataGridSelectionPaint, AHiddenSelectionIsNotPaintedUntilItComesBack)
{
    const TLook looks[] = {
        {"highlighted range", ssDefault, false, Inside(2, 3)},
        {"highlighted current cell", ssDefault, false, Inside(3, 3)},
        {"selection band", ssWin7, false, InBand(3, 3)},
        {"active row", ssDefault, true, Inside(1, 3)},
    };
    for (const TLook& look : looks) {
        SCOPED_TRACE(look.name);
        Use(look);
        // The picture before hiding is the reference, so the colours of the looks need not be
        // known here.
        const COLORREF shown = At(look);
        // Without this check a look that paints nothing at its point would pass the hidden test
        // for the wrong reason.
        EXPECT_NE(shown, White);
        grid->HideSelection();
        ASSERT_TRUE(grid->IsSelectionHidden());
        // Hiding goes further than switching ShowSelection off: the active row vanishes too, so
        // cell (1, 3) is white here, whereas the switch alone leaves the active colour in the
        // current cell.
        EXPECT_EQ(At(look), White);
        grid->UnHideSelection();
        EXPECT_EQ(grid->GetSelection(), (TGridRect{2, 3, 3, 3}));
        EXPECT_EQ(At(look), shown);
    }
}

} // namespace
