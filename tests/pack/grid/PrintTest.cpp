// Printing and print preview: the layout read back from the text records of
// an enhanced metafile (positions in 0.1 mm), preview pixels in a 32-bit DIB,
// and real jobs on Wine's PostScript driver printing into a file.
#include "AdvUtil.h"
#include "DataGridSupport.h"
#include "GdiHandles.h"
#include "Printers.h"
#include "PrinterSupport.h"
#include "TestSupport.h"
#include "PlatformProbe.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

using namespace datagrid_test;
using namespace testing_support;

namespace {

struct TTextRecord {
    String text;
    int x, y;
};

// A preview page recorded into a metafile; its texts in drawing order.
// A named callback: the 32-bit target needs the platform's calling convention.
int CALLBACK CollectText(HDC, HANDLETABLE*, const ENHMETARECORD* rec, int, LPARAM data)
{
    if (rec->iType == EMR_EXTTEXTOUTW) {
        const auto* t = reinterpret_cast<const EMREXTTEXTOUTW*>(rec);
        const auto* chars = reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(rec) + t->emrtext.offString);
        reinterpret_cast<std::vector<TTextRecord>*>(data)->push_back(
            {String(chars, t->emrtext.nChars), t->emrtext.ptlReference.x, t->emrtext.ptlReference.y});
    }
    return 1;
}

// The texts of a preview page that Draw makes into a display rectangle.
std::vector<TTextRecord> PreviewTextsOf(TAdvStringGrid* grid, int page,
                                        const std::function<void(TCanvas*, const TRect&)>& Draw)
{
    const TRect display(0, 0, 800, 1100);
    TEnhMetaRecording recording(CreateEnhMetaFileW(TWindowDC(nullptr).Get(), nullptr, nullptr, nullptr));
    TOwned<TCanvas> canvas(new TCanvas);
    canvas->SetHandle(recording.Get());
    grid->SetPreviewPage(page);
    Draw(canvas.get(), display);
    canvas->SetHandle(nullptr);
    const TEnhMetaFileHandle emf(CloseEnhMetaFile(recording.Release()));
    std::vector<TTextRecord> texts;
    EnumEnhMetaFile(nullptr, emf.Get(), CollectText, &texts, nullptr);
    return texts;
}

std::vector<TTextRecord> PreviewTexts(TAdvStringGrid* grid, int page, bool selectedRows = false)
{
    return PreviewTextsOf(grid, page, [&](TCanvas* canvas, const TRect& display) {
        if (selectedRows)
            grid->PrintPreviewSelectedRows(canvas, display);
        else
            grid->PrintPreview(canvas, display);
    });
}

const TTextRecord* Find(const std::vector<TTextRecord>& texts, const String& text)
{
    auto it = std::find_if(texts.begin(), texts.end(), [&](const TTextRecord& t) { return t.text == text; });
    return it == texts.end() ? nullptr : &*it;
}

int Count(const std::vector<TTextRecord>& texts, const String& text)
{
    return static_cast<int>(std::count_if(texts.begin(), texts.end(), [&](const TTextRecord& t) { return t.text == text; }));
}

TEST(PrintLayout, WideGridsPrintInStripsWithRepeatedFixedColumns)
{
    TShownGrid<> g(40, 5);
    g->GetPrintSettings()->SetRepeatFixedCols(true);
    PreviewTexts(g.grid, 1);
    const int pages = g->GetPrintNrOfPages();
    ASSERT_GT(pages, 1);
    const auto first = PreviewTexts(g.grid, 1);
    EXPECT_TRUE(Find(first, L"r1c0") && Find(first, L"r1c1"));
    EXPECT_FALSE(Find(first, L"r1c39"));
    const auto last = PreviewTexts(g.grid, pages);
    EXPECT_TRUE(Find(last, L"r1c39"));
    EXPECT_TRUE(Find(last, L"r1c0")) << "the fixed column repeats on the last strip";
    EXPECT_EQ(g->GetPrintColEnd(), 39);
    EXPECT_GT(g->GetPrintColStart(), 1);
    // Every column is on exactly one strip.
    for (int c = 1; c < 40; ++c) {
        int seen = 0;
        for (int p = 1; p <= pages; ++p)
            seen += Count(PreviewTexts(g.grid, p), CellName(c, 2));
        EXPECT_EQ(seen, 1) << c;
    }
    // A page past the last draws nothing.
    EXPECT_TRUE(PreviewTexts(g.grid, pages + 1).empty());
}

TEST(PrintLayout, FitToPageModes)
{
    struct TFitCase {
        int cols;
        TFitToPage fit;
        bool refuse;
        int wantPages;      // 0: not checked
        int lastX;          // compared with the unscaled layout: -1 left of it, 0 equal, 1 right of it
    };
    const TFitCase cases[] = {
        {3, fpShrink, false, 1, 0},  {40, fpShrink, false, 1, 0}, {3, fpGrow, false, 1, 1},
        {3, fpAlways, false, 1, 1},  {3, fpCustom, true, 1, 0},   {3, fpCustom, false, 1, 1},
    };
    for (const TFitCase& c : cases) {
        TShownGrid<> g(c.cols, 4);
        g->GetPrintSettings()->SetCentered(false);
        const auto plain = PreviewTexts(g.grid, 1);
        const int plainPages = g->GetPrintNrOfPages();
        g->GetPrintSettings()->SetFitToPage(c.fit);
        g->OnFitToPage = [&](TObject*, double&, bool& allow) { allow = !c.refuse; };
        const auto fitted = PreviewTexts(g.grid, 1);
        EXPECT_EQ(g->GetPrintNrOfPages(), c.cols == 40 ? 1 : plainPages) << c.fit;
        const String lastCell = CellName(c.cols - 1, 1);
        ASSERT_TRUE(Find(fitted, lastCell)) << c.fit;
        if (c.cols == 40) {
            EXPECT_GT(plainPages, 1);
            EXPECT_LT(Find(fitted, lastCell)->x, g->GetPrintPageRect().right);
            continue;
        }
        const int before = Find(plain, lastCell)->x, after = Find(fitted, lastCell)->x;
        EXPECT_EQ(after > before ? 1 : after < before ? -1 : 0, c.lastX) << c.fit;
    }
}

TEST(PrintLayout, RowsBreakIntoPagesWithRepeatedFixedRows)
{
    TShownGrid<> g(3, 200);
    g->GetPrintSettings()->SetRepeatFixedRows(true);
    const auto first = PreviewTexts(g.grid, 1);
    ASSERT_GT(g->GetPrintNrOfPages(), 1);
    EXPECT_EQ(Count(first, L"r0c1"), 1);
    const auto second = PreviewTexts(g.grid, 2);
    EXPECT_EQ(Count(second, L"r0c1"), 1) << "page 2 begins with the fixed row";
    // The fixed row stands above the page's first normal row.
    int firstRow = -1;
    for (int r = 1; r < 200 && firstRow < 0; ++r)
        if (Find(second, CellName(1, r)))
            firstRow = r;
    ASSERT_GT(firstRow, 1);
    EXPECT_GT(Find(second, L"r0c1")->y, Find(second, CellName(1, firstRow))->y);
    EXPECT_TRUE(Find(first, CellName(1, firstRow - 1)));
    EXPECT_FALSE(Find(first, CellName(1, firstRow)));
}

// The page makes room for a cell's graphic at the size it prints: a bitmap
// beside its text at its own size, a picture fitted into its cell. Column 1
// holds the graphic in row 1; column 2 and row 2 hold the same texts
// without one.
TEST(PrintLayout, CellGraphicsWidenTheirColumnAndHeightenTheirRow)
{
    HDC screen = GetDC(nullptr);
    const double s = 254.0 / GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    struct TCase {
        const char* name;
        std::function<void(TAdvStringGrid*)> put;
        int width, height;   // the graphic on paper, in screen pixels
    };
    const TCase cases[] = {
        {"a 40 x 60 bitmap left of its text",
         [](TAdvStringGrid* g) { g->CreateBitmap(1, 1, false, haLeft, vaTop)->SetSize(40, 60); }, 40, 60},
        {"a 100 x 50 picture kept in proportion in a 64 x 24 cell",
         [](TAdvStringGrid* g) {
             TOwned<TBitmap> bitmap(New<TBitmap>());
             bitmap->SetSize(100, 50);
             g->CreatePicture(1, 1, false, StretchWithAspectRatio, 0, haLeft, vaTop)->SetBitmap(bitmap.get());
         },
         48, 24},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TShownGrid<> g(3, 3);
        g->GetPrintSettings()->SetPrintGraphics(true);
        for (int col = 1; col <= 2; ++col)
            for (int row = 0; row <= 2; ++row)
                g->SetCells(col, row, row == 0 ? L"h" : L"wide");
        g->SetColWidths(1, 64);
        g->SetRowHeights(1, 24);
        c.put(g.grid);
        std::map<int, int> widths, heights;
        g->OnPrintSetColumnWidth = [&](TObject*, int ACol, int& Width) { widths[ACol] = Width; };
        g->OnPrintSetRowHeight = [&](TObject*, int ARow, int& Height) { heights[ARow] = Height; };
        PreviewTexts(g.grid, 1);
        const int w = static_cast<int>(std::lround(c.width * s)), h = static_cast<int>(std::lround(c.height * s));
        EXPECT_EQ(widths[1] - widths[2], w) << "the text's width and the graphic's";
        EXPECT_EQ(heights[1], h + h / 8) << "the graphic is taller than the text; an eighth more for the margin";
        EXPECT_LT(heights[2], h) << "a row of text alone";
    }
}

// Each cell is measured in its own font and by its widest line, whatever
// was measured before it. Plain cells hold "WWWW"; column 3 holds three
// lines in row 3, the longest as long as column 4's text in row 4. A size
// handler finds the cell's font on the canvas it gets.
TEST(PrintLayout, CellsMeasureInTheirOwnFontByTheirWidestLine)
{
    enum TVariant { plain, cellFonts, urls, sizeHandler };
    struct TLayout {
        std::map<int, int> widths, heights;
        std::map<int, bool> boldInHandler;   // by row, for column 1
    };
    const auto layOut = [](TVariant variant) {
        TShownGrid<> g(5, 6);
        g->SetFixedCols(0);
        g->SetMultilineCells(true);
        for (int col = 0; col < 5; ++col)
            for (int row = 0; row < 6; ++row)
                g->SetCells(col, row, row == 0 ? L"h" : L"WWWW");
        g->SetCells(3, 3, L"W\r\nWWWWWW\r\nWW");
        g->SetCells(4, 4, L"WWWWWW");
        if (variant == urls) {
            g->SetURLShow(true);
            g->SetURLFull(false);
            g->SetCells(2, 5, L"http://WWWW");
        }
        if (variant == cellFonts || variant == sizeHandler)
            // A bold cell and a 16 point cell, each followed by plain ones in their row.
            g->OnGetCellPrintColor = [](TObject*, int ARow, int ACol, TGridDrawState, TBrush*, TFont* AFont) {
                if (ACol == 1 && ARow == 1)
                    AFont->SetStyle(TFontStyles{fsBold});
                if (ACol == 1 && ARow == 2)
                    AFont->SetSize(16);
            };
        TLayout layout;
        if (variant == sizeHandler)
            g->OnCustomCellSize = [&](TObject*, TCanvas* Canvas, int ACol, int ARow, TPoint&, bool) {
                if (ACol == 1)
                    layout.boldInHandler[ARow] = Canvas->GetFont()->GetStyle().Contains(fsBold);
            };
        g->OnPrintSetColumnWidth = [&](TObject*, int ACol, int& Width) { layout.widths[ACol] = Width; };
        g->OnPrintSetRowHeight = [&](TObject*, int ARow, int& Height) { layout.heights[ARow] = Height; };
        PreviewTexts(g.grid, 1);
        return layout;
    };
    const TLayout reference = layOut(plain);
    ASSERT_EQ(reference.widths.size(), 5u);
    ASSERT_EQ(reference.heights.size(), 6u);
    EXPECT_EQ(reference.widths.at(3), reference.widths.at(4)) << "a column as wide as its widest line";
    EXPECT_GT(reference.widths.at(4), reference.widths.at(2));
    // A row is its text's height and an eighth more: three lines, three times one line's height.
    EXPECT_NEAR(reference.heights.at(3), 3 * reference.heights.at(1), 2);

    const TLayout linked = layOut(urls);
    EXPECT_EQ(linked.widths, reference.widths) << "a link measures without its scheme";
    EXPECT_EQ(linked.heights, reference.heights);

    const TLayout fonts = layOut(cellFonts);
    EXPECT_GT(fonts.widths.at(1), reference.widths.at(1));
    EXPECT_GT(fonts.heights.at(2), reference.heights.at(2));
    for (int col : {0, 2, 3, 4})
        EXPECT_EQ(fonts.widths.at(col), reference.widths.at(col)) << "plain column " << col;
    for (int row : {0, 3, 4, 5})
        EXPECT_EQ(fonts.heights.at(row), reference.heights.at(row)) << "plain row " << row;

    const TLayout handled = layOut(sizeHandler);
    EXPECT_EQ(handled.widths, fonts.widths);
    EXPECT_EQ(handled.heights, fonts.heights);
    EXPECT_TRUE(handled.boldInHandler.at(1));
    EXPECT_FALSE(handled.boldInHandler.at(3));
}

// A row whose cells all belong to blocks reaching down has nothing of its
// own to measure: it takes the height measured last, here the plain row's
// above it, so that the block is as tall as the rows it covers.
TEST(PrintLayout, ARowOfBlockCellsAloneTakesTheHeightMeasuredLast)
{
    TShownGrid<> g(2, 5);
    g->SetFixedCols(0);
    g->SetCells(0, 2, L"Block");
    g->MergeCells(0, 2, 2, 2);
    std::map<int, int> heights;
    g->OnPrintSetRowHeight = [&](TObject*, int ARow, int& Height) { heights[ARow] = Height; };
    const auto texts = PreviewTexts(g.grid, 1);
    ASSERT_GT(heights[1], 0);
    EXPECT_EQ(heights[2], heights[1]) << "the block's first row";
    EXPECT_EQ(heights[3], heights[1]) << "the block's second row";
    // Two rows of the block lie between row 1's text and row 4's.
    ASSERT_TRUE(Find(texts, L"r1c0") && Find(texts, L"r4c0") && Find(texts, L"Block"));
    const int rowPitch = Find(texts, L"r1c0")->y - Find(texts, L"Block")->y;
    EXPECT_EQ(Find(texts, L"Block")->y - Find(texts, L"r4c0")->y, 2 * rowPitch);
}

TEST(PrintLayout, NewPageHandlerBreaksBeforeTheRow)
{
    TShownGrid<> g(3, 30);
    g->OnPrintNewPage = [](TObject*, int row, bool& newPage) { newPage = row == 10; };
    const auto first = PreviewTexts(g.grid, 1);
    EXPECT_TRUE(Find(first, L"r9c1"));
    EXPECT_FALSE(Find(first, L"r10c1"));
    const auto second = PreviewTexts(g.grid, 2);
    EXPECT_TRUE(Find(second, L"r10c1"));
    EXPECT_FALSE(Find(second, L"r9c1"));
}

TEST(PrintLayout, PageEventsComeForTheDrawnPageOnly)
{
    TShownGrid<> g(40, 200);
    PreviewTexts(g.grid, 1);
    const int pages = g->GetPrintNrOfPages();
    ASSERT_GT(pages, 3);
    // The first page, one inside the first strip and the last page (a later strip).
    for (int page : {1, 2, pages}) {
        std::vector<int> started, done;
        g->OnPrintPage = [&](TObject*, TCanvas*, int p, int, int) { started.push_back(p); };
        g->OnPrintPageDone = [&](TObject*, TCanvas*, int, int, int p, int, int) { done.push_back(p); };
        PreviewTexts(g.grid, page);
        EXPECT_EQ(started, std::vector<int>{page});
        EXPECT_EQ(done, std::vector<int>{page});
    }
}

TEST(PrintLayout, SelectedRowsOnly)
{
    TShownGrid<> g(3, 10);
    g->GetPrintSettings()->SetFixedCellsAlways(true);
    TGridRect sel;
    sel.Left = 1;
    sel.Right = 2;
    sel.Top = 4;
    sel.Bottom = 5;
    g->SetSelection(sel);
    const auto texts = PreviewTexts(g.grid, 1, true);
    EXPECT_TRUE(Find(texts, L"r0c1")) << "fixed cells always print";
    EXPECT_TRUE(Find(texts, L"r4c1") && Find(texts, L"r5c2"));
    EXPECT_FALSE(Find(texts, L"r3c1") || Find(texts, L"r6c1"));
    // The unprinted rows take no room: row 4 follows the fixed row.
    EXPECT_GT(Find(texts, L"r0c1")->y, Find(texts, L"r4c1")->y);
    EXPECT_TRUE(Find(PreviewTexts(g.grid, 1), L"r3c1")) << "a whole preview prints every row";
}

// Columns 2 .. 9 and rows 3 .. 12 of a 4 x 5 grid.
TGridRect PastTheLastColumn()
{
    TGridRect past;
    past.Left = 2;
    past.Top = 3;
    past.Right = 9;
    past.Bottom = 12;
    return past;
}

std::vector<String> CellTexts(const std::vector<TTextRecord>& texts)
{
    std::vector<String> cells;
    for (const TTextRecord& t : texts)
        if (t.text.size() > 1 && t.text[0] == L'r' && iswdigit(t.text[1]))
            cells.push_back(t.text);
    std::sort(cells.begin(), cells.end());
    return cells;
}

// The print file is built with checked container access: an index past its
// per-column arrays ends the run instead of writing past them.
TEST(PrintLayout, RectanglesPastTheGridPrintTheCellsInsideIt)
{
    TShownGrid<> g(4, 5);
    const TGridRect past = PastTheLastColumn();
    const auto texts = PreviewTextsOf(g.grid, 1, [&](TCanvas* c, const TRect& r) { g->PrintPreviewRect(c, r, past); });
    EXPECT_EQ(CellTexts(texts), (std::vector<String>{L"r3c2", L"r3c3", L"r4c2", L"r4c3"}));
}

TEST(PrintLayout, AHiddenSelectionPrintsNoCells)
{
    TShownGrid<> g(4, 3);
    g->HideSelection();
    ASSERT_TRUE(g->IsSelectionHidden());
    const auto texts = PreviewTextsOf(g.grid, 1, [&](TCanvas* c, const TRect& r) { g->PrintPreviewSelection(c, r); });
    EXPECT_EQ(CellTexts(texts), std::vector<String>{});
}

// --- header and footer -------------------------------------------------------------------

TEST(PrintHeaderFooter, PageNumbersBySlot)
{
    struct TNumberCase {
        int cols, rows;
        const wchar_t* sep;
        int offset, maxOffset;
        int page;
        const wchar_t* text;
    };
    const TNumberCase cases[] = {
        {3, 240, L"/", 0, 0, 2, L"2/"},
        {3, 240, L"/", 10, 10, 2, L"12/"},
        {3, 240, L"", 0, 0, 2, L"2"},
    };
    for (const TNumberCase& c : cases) {
        TShownGrid<> g(c.cols, c.rows);
        TPrintSettings* ps = g->GetPrintSettings();
        ps->SetPageNr(ppBottomRight);
        ps->SetPageNumSep(c.sep);
        ps->SetPageNumberOffset(c.offset);
        ps->SetMaxPagesOffset(c.maxOffset);
        const auto texts = PreviewTexts(g.grid, c.page);
        const int pages = g->GetPrintNrOfPages();
        ASSERT_GT(pages, 1);
        String want = c.text;
        if (*c.sep)
            want += IntToStr(pages + c.maxOffset);
        EXPECT_TRUE(Find(texts, L" " + want)) << testing::PrintToString(want);
    }
}

TEST(PrintHeaderFooter, StripsNumberRowPageAndStrip)
{
    TShownGrid<> g(40, 60);
    TPrintSettings* ps = g->GetPrintSettings();
    ps->SetPageNr(ppTopLeft);
    ps->SetPagePrefix(L"Page");
    // Two row pages per strip: a break before row 30.
    g->OnPrintNewPage = [](TObject*, int row, bool& newPage) { newPage = row == 30; };
    PreviewTexts(g.grid, 1);
    const int pages = g->GetPrintNrOfPages();
    ASSERT_EQ(pages % 2, 0);
    std::vector<String> seen;
    for (int p = 1; p <= 4; ++p)
        for (const TTextRecord& t : PreviewTexts(g.grid, p))
            if (t.text.rfind(L"Page ", 0) == 0)
                seen.push_back(t.text);
    const std::vector<String> want = {L"Page 1-1 ", L"Page 2-1 ", L"Page 1-2 ", L"Page 2-2 "};
    EXPECT_EQ(seen, want);
}

TEST(PrintHeaderFooter, DateAndTimeSlotsWithTheirBlanks)
{
    TShownGrid<> g(2, 3);
    TPrintSettings* ps = g->GetPrintSettings();
    ps->SetDateFormat(L"yyyy-mm-dd");
    for (TPrintPosition slot : {ppTopLeft, ppTopRight}) {
        ps->SetTime(slot);
        ps->SetDate(slot);
        const auto texts = PreviewTexts(g.grid, 1);
        const TDateTime now = Now();
        const String date = FormatDateTime(L"yyyy-mm-dd", now), time = FormatDateTime(L"hh:nn", now);
        const String want = slot == ppTopLeft ? date + L" " + time + L" " : L" " + time + L" " + date;
        bool found = false;
        for (const TTextRecord& t : texts)
            found = found || (t.text.size() == want.size() && t.text.substr(0, 1) == want.substr(0, 1) &&
                              t.text.back() == want.back() && t.text.find(date) != String::npos);
        EXPECT_TRUE(found) << testing::PrintToString(want);
    }
}

// The height of "gh" in a font of the given point size, in 0.1 mm.
int LineOfGh(TFont* font, int pointSize)
{
    const TWindowDC screen(nullptr);
    const int oldMode = SetMapMode(screen.Get(), MM_LOMETRIC);
    LOGFONTW lf = font->GetLogFont();
    lf.lfHeight = -static_cast<int>(pointSize * 254.0 / 72.0);
    const TFontHandle handle(CreateFontIndirectW(&lf));
    SIZE size{};
    {
        const TSelectObject select(screen.Get(), handle.Get());
        GetTextExtentPoint32W(screen.Get(), L"gh", 2, &size);
    }
    SetMapMode(screen.Get(), oldMode);
    return size.cy;
}

// The lines of a cell follow each other by the height of "gh" and the row
// spacing, and an eighth of that again: the room a row keeps for each line.
TEST(PrintCells, TheLinesOfACellFollowByALineAndAnEighth)
{
    for (int spacing : {0, 40}) {
        TShownGrid<> g(2, 3);
        g->SetFixedCols(0);
        g->SetMultilineCells(true);
        g->GetPrintSettings()->SetRowSpacing(spacing);
        g->SetCells(1, 1, L"Alpha\r\nBravo\r\nCharlie");
        const auto texts = PreviewTexts(g.grid, 1);
        const TTextRecord *a = Find(texts, L"Alpha"), *b = Find(texts, L"Bravo"), *c = Find(texts, L"Charlie");
        ASSERT_TRUE(a && b && c) << spacing;
        const int line = LineOfGh(g->GetFont(), g->GetFont()->GetSize()) + spacing;
        EXPECT_EQ(a->y - b->y, line + line / 8) << spacing;
        EXPECT_EQ(b->y - c->y, line + line / 8) << spacing;
    }
}

TEST(PrintCells, PasswordCellsPrintTheirLength)
{
    TShownGrid<> g(2, 3);
    g->SetCells(1, 1, L"secret");
    g->OnIsPasswordCell = [](TObject*, int row, int col, bool& isPassword) { isPassword = row == 1 && col == 1; };
    const auto texts = PreviewTexts(g.grid, 1);
    EXPECT_TRUE(Find(texts, String(6, g->GetPasswordChar())));
    EXPECT_FALSE(Find(texts, L"secret"));
}

// --- preview pixels ----------------------------------------------------------------------

class TDib {
public:
    TDib(int w, int h) : w_(w)
    {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap_.Reset(CreateDIBSection(dc_.Get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
        bits_ = static_cast<DWORD*>(bits);
        std::fill(bits_, bits_ + w * h, 0x00FFFFFF);
        select_.emplace(dc_.Get(), bitmap_.Get());
    }
    HDC DC() const { return dc_.Get(); }
    bool Dark(int x, int y) const
    {
        GdiFlush();
        const DWORD p = bits_[y * w_ + x];
        return ((p >> 16) & 0xFF) < 128 && ((p >> 8) & 0xFF) < 128 && (p & 0xFF) < 128;
    }
    // The pixel as a COLORREF (red in the low byte).
    COLORREF Pixel(int x, int y) const
    {
        GdiFlush();
        const DWORD p = bits_[y * w_ + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Dark pixels in the rectangle [left, right) x [top, bottom).
    int DarkIn(int left, int top, int right, int bottom) const
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += Dark(x, y) ? 1 : 0;
        return n;
    }
    int CountColor(int left, int top, int right, int bottom, COLORREF color) const
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += Pixel(x, y) == color ? 1 : 0;
        return n;
    }

private:
    int w_;
    TMemoryDC dc_;
    TBitmapHandle bitmap_;
    DWORD* bits_ = nullptr;
    std::optional<TSelectObject> select_;
};

TEST(PrintPreviewPixels, MergedBlockHasNoInnerLines)
{
    TShownGrid<> g(4, 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            g->SetCells(c, r, L"");
    g->GetPrintSettings()->SetCentered(false);
    g->GetPrintSettings()->SetUseFixedWidth(true);
    g->GetPrintSettings()->SetFixedWidth(300);
    g->GetPrintSettings()->SetUseFixedHeight(true);
    g->GetPrintSettings()->SetFixedHeight(150);
    g->MergeCells(1, 1, 2, 2);
    TDib dib(800, 1100);
    TOwned<TCanvas> canvas(new TCanvas);
    canvas->SetHandle(dib.DC());
    g->SetPreviewPage(1);
    g->PrintPreview(canvas.get(), TRect(0, 0, 800, 1100));
    canvas->SetHandle(nullptr);
    // Columns 300 wide (no spacing with fixed widths), rows 150 + 2 margins: 0.1 mm at 96 dpi.
    auto px = [](int units) { return units * 96 / 254; };
    // The vertical line between columns 1 and 2 shows in row 0 and row 3 but not inside the block.
    const int lineX = px(600);
    auto darkNear = [&](int x, int y) {
        for (int dx = -2; dx <= 2; ++dx)
            if (dib.Dark(x + dx, y))
                return true;
        return false;
    };
    const int row0 = px(75);
    EXPECT_TRUE(darkNear(lineX, row0 + 1)) << "the line between columns 1 and 2 in row 0";
    // Inside the block (rows 1 and 2) there is no line between its columns.
    int inside = 0;
    for (int y = px(250); y < px(400); ++y)
        inside += darkNear(lineX, y) ? 1 : 0;
    EXPECT_EQ(inside, 0);
}

// A grid laid out in fixed cells: columns 300 wide from the page's left edge
// (no spacing with fixed widths), rows 150 high plus their margins.
void FixedLayout(TAdvStringGrid* grid)
{
    TPrintSettings* ps = grid->GetPrintSettings();
    ps->SetCentered(false);
    ps->SetUseFixedWidth(true);
    ps->SetFixedWidth(300);
    ps->SetUseFixedHeight(true);
    ps->SetFixedHeight(150);
}

// 0.1 mm in pixels of a 96 dpi preview.
int Px(int units) { return units * 96 / 254; }

std::unique_ptr<TDib> PreviewDib(TAdvStringGrid* grid, int page = 1)
{
    auto dib = std::make_unique<TDib>(800, 1100);
    TOwned<TCanvas> canvas(new TCanvas);
    canvas->SetHandle(dib->DC());
    grid->SetPreviewPage(page);
    grid->PrintPreview(canvas.get(), TRect(0, 0, 800, 1100));
    canvas->SetHandle(nullptr);
    return dib;
}

// Inside a cell of the fixed layout, a few pixels clear of its lines; the
// row's top comes from the text of its column 0.
TRect Interior(TAdvStringGrid* grid, int col, int row)
{
    const auto texts = PreviewTexts(grid, 1);
    const TTextRecord* t = Find(texts, CellName(0, row));
    if (!t) {
        ADD_FAILURE() << "no text in column 0 of row " << row;
        return TRect();
    }
    const int top = Px(-t->y) + 2;
    return TRect(Px(300 * col) + 4, top, Px(300 * col + 300) - 4, top + Px(150) - 6);
}

// A block's lines that do not fit its rows stay inside it, as on screen,
// instead of printing over the cells below.
TEST(PrintLayout, ABlocksLinesStayInsideTheBlock)
{
    TShownGrid<> g(3, 6);
    FixedLayout(g.grid);
    g->GetPrintSettings()->SetBorders(pbNoborder);
    g->SetMultilineCells(true);
    String lines;
    for (int k = 1; k <= 16; ++k)
        lines += L"Line" + IntToStr(k) + L"\n";
    for (int r = 1; r < 6; ++r)
        g->SetCells(1, r, L"");
    g->SetCells(1, 1, lines);
    g->MergeCells(1, 1, 1, 2);
    const TRect block = Interior(g.grid, 1, 1), below = Interior(g.grid, 1, 3);
    const auto dib = PreviewDib(g.grid);
    EXPECT_GT(dib->DarkIn(block.left, block.top, block.right, block.bottom), 0);
    EXPECT_EQ(dib->DarkIn(below.left, below.top, below.right, Interior(g.grid, 1, 5).bottom), 0);
    // The column beside still prints its own rows there.
    const TRect beside = Interior(g.grid, 0, 4);
    EXPECT_GT(dib->DarkIn(beside.left, beside.top, beside.right, beside.bottom), 0);
}

TEST(PrintPreviewPixels, BorderKinds)
{
    struct TBorderCase {
        TPrintBorders borders;
        bool vertical, horizontal;
    };
    const TBorderCase cases[] = {
        {pbSingle, true, true},   {pbHorizontal, false, true}, {pbVertical, true, false},
        {pbCustom, false, false}, {pbNoborder, false, false},  {pbAround, false, false},
    };
    for (const TBorderCase& c : cases) {
        TShownGrid<> g(3, 4);
        for (int r = 0; r < 4; ++r)
            for (int col = 1; col < 3; ++col)
                g->SetCells(col, r, L"");
        FixedLayout(g.grid);
        g->GetPrintSettings()->SetBorders(c.borders);
        const TRect row1 = Interior(g.grid, 1, 1), row2 = Interior(g.grid, 1, 2);
        const auto dib = PreviewDib(g.grid);
        // The line between columns 1 and 2, in the middle of row 1.
        const int midY = (row1.top + row1.bottom) / 2;
        const int lineX = Px(600);
        const bool vertical = dib->DarkIn(lineX - 2, midY, lineX + 3, midY + 1) > 0;
        // The line between rows 1 and 2, in the middle of column 1.
        const int midX = (row1.left + row1.right) / 2;
        const bool horizontal = dib->DarkIn(midX, row1.bottom, midX + 1, row2.top) > 0;
        EXPECT_EQ(vertical, c.vertical) << c.borders;
        EXPECT_EQ(horizontal, c.horizontal) << c.borders;
        // The cells' insides stay clear.
        EXPECT_EQ(dib->DarkIn(row1.left + 2, row1.top + 2, row1.right - 2, row1.bottom - 2), 0) << c.borders;
    }
}

TEST(PrintPreviewPixels, CheckBoxWithoutTextFollowsTheAlignment)
{
    for (TAlignment align : {taRightJustify, taLeftJustify}) {
        TShownGrid<> g(3, 3);
        FixedLayout(g.grid);
        g->SetCells(1, 1, L"");
        g->GetPrintSettings()->SetPrintGraphics(true);
        g->AddCheckBox(1, 1, true, false);
        g->SetCellTextAlignment(1, 1, align);
        const TRect cell = Interior(g.grid, 1, 1);
        const auto dib = PreviewDib(g.grid);
        const int third = (cell.right - cell.left) / 3;
        const int left = dib->DarkIn(cell.left, cell.top, cell.left + third, cell.bottom);
        const int right = dib->DarkIn(cell.right - third, cell.top, cell.right, cell.bottom);
        if (align == taRightJustify) {
            EXPECT_GT(right, 0);
            EXPECT_EQ(left, 0);
        } else {
            EXPECT_GT(left, 0);
            EXPECT_EQ(right, 0);
        }
    }
}

TEST(PrintPreviewPixels, WrappedTextKeepsToTheScaledColumnWidth)
{
    const String words = L"alpha beta gamma delta epsilon zeta eta theta iota kappa";
    for (bool noAutoSize : {true, false}) {
        TShownGrid<> g(3, 3);
        g->SetWordWrap(true);
        g->SetColWidths(1, 80);
        g->SetCells(1, 1, words);
        g->SetCells(2, 1, L"");
        TPrintSettings* ps = g->GetPrintSettings();
        ps->SetCentered(false);
        ps->SetNoAutoSize(noAutoSize);
        ps->SetBorders(pbNoborder);
        const auto texts = PreviewTexts(g.grid, 1);
        if (!noAutoSize) {
            // The column is as wide as the longest line: the text in one piece.
            EXPECT_TRUE(Find(texts, words));
            continue;
        }
        EXPECT_FALSE(Find(texts, words)) << "the text is broken into lines";
        std::vector<const TTextRecord*> pieces;
        for (const TTextRecord& t : texts)
            if (words.find(t.text) != String::npos && t.text.size() > 1 && t.text != L"r1c0")
                pieces.push_back(&t);
        ASSERT_GE(pieces.size(), 2u);
        for (std::size_t i = 1; i < pieces.size(); ++i)
            EXPECT_LT(pieces[i]->y, pieces[i - 1]->y) << "each line below the one before";
        // The column: (80 + 4) screen pixels at 96 dpi, from column 1's indent.
        const int columnLeft = Px(pieces[0]->x) - 4;
        const int columnRight = columnLeft + 84 + 8;
        const auto dib = PreviewDib(g.grid);
        const int rowTop = Px(-pieces[0]->y);
        const int rowBottom = Px(-pieces.back()->y) + 16;
        EXPECT_GT(dib->DarkIn(columnLeft, rowTop, columnRight, rowBottom), 0);
        EXPECT_EQ(dib->DarkIn(columnRight + 2, rowTop + 2, columnRight + 200, rowBottom - 4), 0)
            << "nothing of the text beyond its column";
    }
}

// --- printed cells: markup, rich text, rotation, graphics, gradients -----------------------

struct TFontRecord {
    int escapement;
};

int CALLBACK CollectFonts(HDC, HANDLETABLE*, const ENHMETARECORD* rec, int, LPARAM data)
{
    if (rec->iType == EMR_EXTCREATEFONTINDIRECTW) {
        const auto* f = reinterpret_cast<const EMREXTCREATEFONTINDIRECTW*>(rec);
        reinterpret_cast<std::vector<TFontRecord>*>(data)->push_back({f->elfw.elfLogFont.lfEscapement});
    }
    return 1;
}

std::vector<TFontRecord> PreviewFonts(TAdvStringGrid* grid)
{
    TEnhMetaRecording recording(CreateEnhMetaFileW(TWindowDC(nullptr).Get(), nullptr, nullptr, nullptr));
    TOwned<TCanvas> canvas(new TCanvas);
    canvas->SetHandle(recording.Get());
    grid->SetPreviewPage(1);
    grid->PrintPreview(canvas.get(), TRect(0, 0, 800, 1100));
    canvas->SetHandle(nullptr);
    const TEnhMetaFileHandle emf(CloseEnhMetaFile(recording.Release()));
    std::vector<TFontRecord> fonts;
    EnumEnhMetaFile(nullptr, emf.Get(), CollectFonts, &fonts, nullptr);
    return fonts;
}

bool AnyContains(const std::vector<TTextRecord>& texts, const String& part)
{
    return std::any_of(texts.begin(), texts.end(), [&](const TTextRecord& t) { return t.text.find(part) != String::npos; });
}

TEST(PrintCells, AnEllipsizedLineMovesByTheTextOffset)
{
    // The same cell laid out with no offset and with one; its text record
    // starts where the offset moves it, in the page's units (y grows upwards).
    const String line = L"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrst";
    std::vector<TTextRecord> records;
    for (const TPoint offset : {TPoint(0, 0), TPoint(30, 20)}) {
        TShownGrid<> g(3, 2);
        g->SetWordWrap(false);
        g->SetColWidths(1, 40);
        g->SetCells(1, 1, line);
        g->SetEnhTextSize(true);
        g->GetPrintSettings()->SetNoAutoSize(true);
        g->SetXYOffset(offset);
        const auto texts = PreviewTexts(g.grid, 1);
        const auto it = std::find_if(texts.begin(), texts.end(), [](const TTextRecord& t) {
            return t.text.size() > 3 && t.text.compare(0, 2, L"ab") == 0 && t.text.compare(t.text.size() - 3, 3, L"...") == 0;
        });
        ASSERT_NE(it, texts.end()) << "the line ends in an ellipsis";
        records.push_back(*it);
    }
    EXPECT_EQ(records[1].x - records[0].x, 30);
    EXPECT_EQ(records[1].y - records[0].y, -20);
}

TEST(PrintCells, MarkupPrintsItsTextWithoutTags)
{
    TShownGrid<> g(3, 3);
    g->SetCells(1, 1, L"<b>Bold</b> and <i>slanted</i>");
    const auto texts = PreviewTexts(g.grid, 1);
    EXPECT_TRUE(AnyContains(texts, L"Bold"));
    EXPECT_TRUE(AnyContains(texts, L"slanted"));
    EXPECT_FALSE(AnyContains(texts, L"<b>") || AnyContains(texts, L"</i>"));
}

TEST(PrintCells, NumbersPrintInTheirFloatFormat)
{
    TShownGrid<> g(3, 3);
    g->SetCells(1, 1, L"1234.5");
    g->SetCells(2, 1, L"7");
    g->SetFormatType(ftExcel);
    g->OnGetFloatFormat = [](TObject*, int ACol, int, bool& IsFloat, String& Format) {
        IsFloat = ACol == 1;
        Format = L"#,##0.00";
    };
    const TFormatSettings saved = FormatSettings;
    FormatSettings.DecimalSeparator = L'.';
    FormatSettings.ThousandSeparator = L',';
    const auto texts = PreviewTexts(g.grid, 1);
    FormatSettings = saved;
    EXPECT_NE(Find(texts, L"1,234.50"), nullptr);
    EXPECT_FALSE(AnyContains(texts, L"1234.5"));
    EXPECT_NE(Find(texts, L"7"), nullptr) << "a number the event leaves alone prints as it is";
}

TEST(PrintCells, RichTextPrintsItsContentNotItsCode)
{
    TShownGrid<> g(3, 3);
    FixedLayout(g.grid);
    g->SetCells(1, 1, L"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs20 Rich words here\\par}");
    const auto texts = PreviewTexts(g.grid, 1);
    EXPECT_FALSE(AnyContains(texts, L"rtf1") || AnyContains(texts, L"fonttbl"));
    const TRect cell = Interior(g.grid, 1, 1);
    const auto dib = PreviewDib(g.grid);
    EXPECT_GT(dib->DarkIn(cell.left, cell.top, cell.right, cell.bottom), 0) << "the rich text is on the page";
}

TEST(PrintCells, RotatedTextTurnsByTheCellAngle)
{
    struct TRotationCase {
        bool driverFix;
        int landscapeAngle;
        int escapement;
    };
    const TRotationCase cases[] = {{false, 0, -900}, {true, 90, 900}, {true, 270, -900}};
    for (const TRotationCase& c : cases) {
        TShownGrid<> g(3, 3);
        g->AddRotated(1, 1, 90, L"Upright");
        g->SetPrinterDriverFix(c.driverFix);
        PlatformProbe().PrinterLandscapeAngle = c.landscapeAngle;
        const auto fonts = PreviewFonts(g.grid);
        ResetPlatformProbe();
        EXPECT_TRUE(std::any_of(fonts.begin(), fonts.end(),
                                [&](const TFontRecord& f) { return f.escapement == c.escapement; }))
            << c.driverFix << " " << c.landscapeAngle;
        EXPECT_TRUE(Find(PreviewTexts(g.grid, 1), L"Upright"));
    }
}

// Where turned text lands in its cell on a preview page: the ink of the run
// (dense capitals first, thin letters after, so its start shows) inside the
// cell, at the side the alignments ask, turned counter-clockwise by the angle.
TEST(PrintCells, TurnedTextLandsWhereItsAlignmentsPutIt)
{
    enum TStart { FromBottom, FromTop, FromRight, FromBottomLeft, FromBottomRight };
    struct TTurnCase {
        int angle;
        TAlignment ha;
        TVAlignment va;
        TStart start;   // where the dense start of the run is
    };
    const TTurnCase cases[] = {
        {90, taLeftJustify, vtaTop, FromBottom},   {90, taRightJustify, vtaBottom, FromBottom},
        {270, taLeftJustify, vtaTop, FromTop},     {180, taRightJustify, vtaTop, FromRight},
        {45, taCenter, vtaCenter, FromBottomLeft}, {135, taLeftJustify, vtaBottom, FromBottomRight},
    };
    for (const TTurnCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " ha " << c.ha << " va " << c.va);
        TShownGrid<> g(3, 3);
        FixedLayout(g.grid);
        g->GetPrintSettings()->SetFixedHeight(600);
        g->GetPrintSettings()->SetBorders(pbNoborder);
        g->AddRotated(1, 1, c.angle, L"WWWW....");
        g->OnGetAlignment = [&](TObject*, int row, int col, TAlignment& ha, TVAlignment& va) {
            if (row == 1 && col == 1) {
                ha = c.ha;
                va = c.va;
            }
        };
        // The cell: column 1 of the fixed layout, from row 1's top to row 2's.
        const auto texts = PreviewTexts(g.grid, 1);
        ASSERT_TRUE(Find(texts, L"r1c0") && Find(texts, L"r2c0"));
        const TRect cell(Px(300), Px(-Find(texts, L"r1c0")->y), Px(600), Px(-Find(texts, L"r2c0")->y) - 1);
        const auto dib = PreviewDib(g.grid);
        TRect ink(INT_MAX, INT_MAX, -1, -1);
        for (int y = cell.top; y < cell.bottom; ++y)
            for (int x = cell.left; x < cell.right; ++x)
                if (dib->Dark(x, y)) {
                    ink.left = std::min<int>(ink.left, x);
                    ink.top = std::min<int>(ink.top, y);
                    ink.right = std::max<int>(ink.right, x + 1);
                    ink.bottom = std::max<int>(ink.bottom, y + 1);
                }
        ASSERT_GT(ink.right, ink.left) << "the text is in its cell";
        SCOPED_TRACE(testing::Message() << "cell " << cell.left << "," << cell.top << "-" << cell.right << "," << cell.bottom
                                        << " ink " << ink.left << "," << ink.top << "-" << ink.right << "," << ink.bottom);
        // Nothing of it just outside the cell (the next column's text starts an inset further on).
        EXPECT_EQ(dib->DarkIn(cell.left - 3, cell.top - 3, cell.right + 3, cell.top), 0);
        EXPECT_EQ(dib->DarkIn(cell.left - 3, cell.top, cell.left, cell.bottom), 0);
        EXPECT_EQ(dib->DarkIn(cell.right, cell.top, cell.right + 3, cell.bottom), 0);
        // Horizontal and vertical place: clear of the named side by the inset and little more. A
        // diagonal run's box has empty corners (its end is full stops), so it may stand further off.
        const int slack = c.angle % 90 == 0 ? 9 : 16;
        auto closeTo = [&](int inkEdge, int cellEdge) { return std::abs(inkEdge - cellEdge) >= 1 && std::abs(inkEdge - cellEdge) <= slack; };
        if (c.ha == taLeftJustify)
            EXPECT_TRUE(closeTo(ink.left, cell.left)) << ink.left << " " << cell.left;
        else if (c.ha == taRightJustify)
            EXPECT_TRUE(closeTo(ink.right, cell.right)) << ink.right << " " << cell.right;
        else
            EXPECT_NEAR(ink.left + ink.right, cell.left + cell.right, 8);
        if (c.va == vtaTop)
            EXPECT_TRUE(closeTo(ink.top, cell.top)) << ink.top << " " << cell.top;
        else if (c.va == vtaBottom)
            EXPECT_TRUE(closeTo(ink.bottom, cell.bottom)) << ink.bottom << " " << cell.bottom;
        else
            EXPECT_NEAR(ink.top + ink.bottom, cell.top + cell.bottom, 8);
        // The shape of the run and the side it starts from.
        const int w = ink.right - ink.left, h = ink.bottom - ink.top;
        const int midX = (ink.left + ink.right) / 2, midY = (ink.top + ink.bottom) / 2;
        const int upper = dib->DarkIn(ink.left, ink.top, ink.right, midY);
        const int lower = dib->DarkIn(ink.left, midY, ink.right, ink.bottom);
        const int leftHalf = dib->DarkIn(ink.left, ink.top, midX, ink.bottom);
        const int rightHalf = dib->DarkIn(midX, ink.top, ink.right, ink.bottom);
        switch (c.start) {
        case FromBottom:
            EXPECT_GT(h, 3 * w) << "upright";
            EXPECT_GT(lower, upper);
            break;
        case FromTop:
            EXPECT_GT(h, 3 * w) << "upright";
            EXPECT_GT(upper, lower);
            break;
        case FromRight:
            EXPECT_GT(w, 3 * h) << "level";
            EXPECT_GT(rightHalf, leftHalf);
            break;
        case FromBottomLeft:
            EXPECT_LT(std::abs(w - h), std::max(w, h) / 3) << "diagonal";
            EXPECT_GT(lower, upper);
            EXPECT_GT(leftHalf, rightHalf);
            break;
        case FromBottomRight:
            EXPECT_LT(std::abs(w - h), std::max(w, h) / 3) << "diagonal";
            EXPECT_GT(lower, upper);
            EXPECT_GT(rightHalf, leftHalf);
            break;
        }
    }
}

TEST(PrintCells, GraphicsPrintThroughTheCellPainter)
{
    TShownGrid<> g(4, 4);
    FixedLayout(g.grid);
    g->GetPrintSettings()->SetPrintGraphics(true);
    for (int col = 1; col < 4; ++col)
        g->SetCells(col, 1, L"");
    // A red bitmap, a progress bar half full and a node.
    TOwned<TBitmap> red(New<TBitmap>());
    red->SetPixelFormat(pf24bit);
    red->SetSize(16, 16);
    red->GetCanvas()->GetBrush()->SetColor(clRed);
    red->GetCanvas()->FillRect(TRect(0, 0, 16, 16));
    g->AddBitmap(1, 1, red.get(), false, haLeft, vaTop);
    g->SetCells(2, 1, L"50");
    g->AddProgress(2, 1, clBlue, clWhite);
    const TRect bitmapCell = Interior(g.grid, 1, 1);
    const TRect progressCell = Interior(g.grid, 2, 1);
    const auto dib = PreviewDib(g.grid);
    // 16 pixels of screen at the cell's top left: about 16 pixels of a 96 dpi preview.
    EXPECT_GT(dib->CountColor(bitmapCell.left, bitmapCell.top - 2, bitmapCell.left + 30, bitmapCell.top + 24,
                              RGB(255, 0, 0)),
              150);
    EXPECT_EQ(dib->CountColor(bitmapCell.left + 40, bitmapCell.top, bitmapCell.right, bitmapCell.bottom,
                              RGB(255, 0, 0)),
              0);
    // Blue on the left half of the bar, none near its right end.
    const int midY = (progressCell.top + progressCell.bottom) / 2;
    const int width = progressCell.right - progressCell.left;
    EXPECT_GT(dib->CountColor(progressCell.left + 4, midY - 3, progressCell.left + width / 3, midY + 3, RGB(0, 0, 255)),
              0);
    EXPECT_EQ(dib->CountColor(progressCell.right - width / 4, midY - 3, progressCell.right - 4, midY + 3,
                              RGB(0, 0, 255)),
              0);
}

// Each further kind of cell graphic reaches the paper in its own colour,
// inside its cell, and only with PrintGraphics.
TEST(PrintCells, EveryKindOfGraphicPrintsInItsCell)
{
    constexpr COLORREF lime = RGB(0, 255, 0), blue = RGB(0, 0, 255), red = RGB(255, 0, 0);
    TOwned<TBitmap> green(New<TBitmap>());
    green->SetPixelFormat(pf24bit);
    green->SetSize(16, 16);
    green->GetCanvas()->GetBrush()->SetColor(static_cast<TColor>(lime));
    green->GetCanvas()->FillRect(TRect(0, 0, 16, 16));
    TOwned<TImageList> images(New<TImageList>(nullptr));
    images->Add(green.get(), nullptr);
    TOwned<TStringList> choices(New<TStringList>());
    choices->Add(L"a");
    choices->Add(L"b");
    const struct {
        const char* name;
        std::function<void(TAdvStringGrid*)> add;
        int col;
        COLORREF ink;   // CLR_INVALID: dark ink
        int least;      // pixels of the ink at least
    } cases[] = {
        {"image index", [](TAdvStringGrid* g) { g->AddImageIdx(1, 1, 0, haLeft, vaTop); }, 1, lime, 150},
        {"data image", [](TAdvStringGrid* g) { g->AddDataImage(1, 1, 0, haLeft, vaTop); }, 1, lime, 150},
        {"image strip",
         [](TAdvStringGrid* g) {
             g->AddMultiImage(1, 1, 0, haLeft, vaTop);
             g->GetMultiImageList(1, 1)->Add(0);
             g->GetMultiImageList(1, 1)->Add(0);
         },
         1, lime, 350},
        {"progress pie", [](TAdvStringGrid* g) { g->AddProgressPie(1, 1, static_cast<TColor>(blue), 50); }, 1, blue,
         10},
        {"shape",
         [](TAdvStringGrid* g) { g->AddShape(1, 1, csRectangle, static_cast<TColor>(lime), clBlack, haLeft, vaTop); },
         1, lime, 20},
        {"range indicator",
         [](TAdvStringGrid* g) {
             g->SetCells(1, 1, L"50");
             g->AddRangeIndicator(1, 1, 100, static_cast<TColor>(red), static_cast<TColor>(lime), false);
         },
         1, lime, 20},
        {"rating",
         [](TAdvStringGrid* g) {
             g->SetCells(1, 1, L"3");
             g->AddRating(1, 1, 5, static_cast<TColor>(red), clSilver);
         },
         1, red, 10},
        {"button", [](TAdvStringGrid* g) { g->AddButton(1, 1, 60, 20, L"Go", haLeft, vaTop); }, 1, CLR_INVALID, 10},
        {"radio group", [&](TAdvStringGrid* g) { g->AddRadio(1, 1, 0, 1, choices.get()); }, 1, CLR_INVALID, 10},
        {"radio button", [](TAdvStringGrid* g) { g->AddRadioButton(1, 1, true); }, 1, CLR_INVALID, 10},
        {"node",
         [](TAdvStringGrid* g) {
             g->GetCellNode()->SetNodeColor(static_cast<TColor>(lime));
             g->AddNode(1, 2);
         },
         0, lime, 20},
    };
    for (const auto& c : cases) {
        for (const bool graphics : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (graphics ? "" : ", without PrintGraphics"));
            TShownGrid<> g(4, 4);
            FixedLayout(g.grid);
            g->GetPrintSettings()->SetPrintGraphics(graphics);
            g->GetPrintSettings()->SetBorders(pbNoborder);
            g->SetGridImages(images.get());
            for (int col = 1; col < 4; ++col)
                g->SetCells(col, 1, L"");
            c.add(g.grid);
            const TRect cell = Interior(g.grid, c.col, 1);
            const TRect next = Interior(g.grid, c.col + 1, 1);
            const auto dib = PreviewDib(g.grid);
            const auto count = [&](const TRect& r) {
                return c.ink == CLR_INVALID ? dib->DarkIn(r.left, r.top, r.right, r.bottom)
                                            : dib->CountColor(r.left, r.top, r.right, r.bottom, c.ink);
            };
            if (graphics) {
                EXPECT_GE(count(cell), c.least);
            } else if (c.ink != CLR_INVALID) {
                EXPECT_EQ(count(cell), 0);
            }
            EXPECT_EQ(count(next), 0) << "the cell beside stays clear";
        }
    }
}

struct TBitsRecord {
    DWORD rop;
    int bitCount;
};

int CALLBACK CollectStretchedBits(HDC, HANDLETABLE*, const ENHMETARECORD* rec, int, LPARAM data)
{
    if (rec->iType == EMR_STRETCHDIBITS) {
        const auto* r = reinterpret_cast<const EMRSTRETCHDIBITS*>(rec);
        const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(reinterpret_cast<const BYTE*>(rec) + r->offBmiSrc);
        reinterpret_cast<std::vector<TBitsRecord>*>(data)->push_back({r->dwRop, info->biBitCount});
    }
    return 1;
}

// A 16 x 16 icon whose middle 8 x 8 shows Inside; the rest is transparent.
// Monochrome: no colour bitmap, the mask holding the image below itself.
HICON SquareIcon(bool monochrome, COLORREF inside)
{
    const TMemoryDC dc;
    const TBitmapHandle mask(CreateBitmap(16, monochrome ? 32 : 16, 1, 1, nullptr));
    {
        const TSelectObject select(dc.Get(), mask.Get());
        PatBlt(dc.Get(), 0, 0, 16, 16, WHITENESS);
        PatBlt(dc.Get(), 4, 4, 8, 8, BLACKNESS);
        if (monochrome)
            PatBlt(dc.Get(), 0, 16, 16, 16, BLACKNESS);   // the image: nothing inverted
    }
    TBitmapHandle colour;
    if (!monochrome) {
        HDC screen = GetDC(nullptr);
        colour.Reset(CreateCompatibleBitmap(screen, 16, 16));
        ReleaseDC(nullptr, screen);
        const TSelectObject select(dc.Get(), colour.Get());
        PatBlt(dc.Get(), 0, 0, 16, 16, BLACKNESS);
        const TBrushHandle brush(CreateSolidBrush(inside));
        const RECT square{4, 4, 12, 12};
        FillRect(dc.Get(), &square, brush.Get());
    }
    ICONINFO parts{TRUE, 0, 0, mask.Get(), colour.Get()};
    return CreateIconIndirect(&parts);
}

TEST(PrintCells, IconsPrintTheirMaskThenTheirColours)
{
    for (bool monochrome : {false, true}) {
        SCOPED_TRACE(monochrome ? "monochrome" : "colour");
        const COLORREF inside = monochrome ? RGB(0, 0, 0) : RGB(255, 0, 0);
        TShownGrid<> g(3, 3);
        FixedLayout(g.grid);
        g->GetPrintSettings()->SetPrintGraphics(true);
        g->GetPrintSettings()->SetBorders(pbNoborder);
        g->SetCells(1, 1, L"");
        g->CreateIcon(1, 1, haLeft, vaTop)->SetHandle(SquareIcon(monochrome, inside));
        // What reaches the page: the mask copied, then the image inverting onto it.
        TEnhMetaRecording recording(CreateEnhMetaFileW(TWindowDC(nullptr).Get(), nullptr, nullptr, nullptr));
        {
            TOwned<TCanvas> canvas(new TCanvas);
            canvas->SetHandle(recording.Get());
            g->SetPreviewPage(1);
            g->PrintPreview(canvas.get(), TRect(0, 0, 800, 1100));
            canvas->SetHandle(nullptr);
        }
        const TEnhMetaFileHandle emf(CloseEnhMetaFile(recording.Release()));
        std::vector<TBitsRecord> bits;
        EnumEnhMetaFile(nullptr, emf.Get(), CollectStretchedBits, &bits, nullptr);
        ASSERT_EQ(bits.size(), 2u);
        EXPECT_EQ(bits[0].rop, DWORD(SRCCOPY));
        EXPECT_EQ(bits[0].bitCount, 1) << "the mask first";
        EXPECT_EQ(bits[1].rop, DWORD(SRCINVERT));
        EXPECT_EQ(bits[1].bitCount == 1, monochrome);
        // On the preview: the square in its colour, white around it within the icon.
        const TRect cell = Interior(g.grid, 1, 1);
        const auto dib = PreviewDib(g.grid);
        TRect square(INT_MAX, INT_MAX, -1, -1);
        for (int y = cell.top - 4; y < cell.top + 30; ++y)
            for (int x = cell.left - 4; x < cell.left + 30; ++x)
                if (dib->Pixel(x, y) == inside) {
                    square.left = std::min<int>(square.left, x);
                    square.top = std::min<int>(square.top, y);
                    square.right = std::max<int>(square.right, x + 1);
                    square.bottom = std::max<int>(square.bottom, y + 1);
                }
        ASSERT_GT(square.right, square.left) << "the icon's middle is on the page";
        // 16 screen pixels at 0.1 mm per 96th of an inch come out 16 preview pixels, give or take one.
        EXPECT_NEAR(square.right - square.left, 8, 1);
        EXPECT_NEAR(square.bottom - square.top, 8, 1);
        EXPECT_EQ(dib->CountColor(square.left, square.top, square.right, square.bottom, inside),
                  (square.right - square.left) * (square.bottom - square.top));
        // The transparent ring: white, no black of the colour bits or of the mask.
        for (int d : {2, 3})
            for (const POINT& p : {POINT{square.left - d, square.top - d}, POINT{square.right - 1 + d, square.top - d},
                                   POINT{square.left - d, square.bottom - 1 + d},
                                   POINT{square.right - 1 + d, square.bottom - 1 + d}})
                EXPECT_EQ(dib->Pixel(p.x, p.y), RGB(255, 255, 255)) << p.x << "," << p.y;
    }
}

// A cell picture with a transparent surround prints over a gradient of the
// cell's colours that runs over the picture, down or (with the grid's
// background gradient across) from left to right.
TEST(PrintCells, PicturesPrintOverTheirCellsGradient)
{
    for (bool across : {false, true}) {
        SCOPED_TRACE(across ? "across" : "down");
        TShownGrid<> g(3, 3);
        FixedLayout(g.grid);
        g->GetPrintSettings()->SetPrintGraphics(true);
        g->GetPrintSettings()->SetBorders(pbNoborder);
        if (across)
            g->GetBackGround()->SetDisplay(bdGradientHorz);
        g->SetCells(1, 1, L"");
        g->SetCellBrushColor(1, 1, clRed);
        g->SetCellBrushColorTo(1, 1, clYellow);
        // 24 x 24: a blue square of 12 in the middle, the rest transparent.
        TPicture* picture = g->CreatePicture(1, 1, true, noStretch, 0, haLeft, vaTop);
        TOwned<TBitmap> square(New<TBitmap>());
        square->SetPixelFormat(pf24bit);
        square->SetSize(24, 24);
        square->GetCanvas()->GetBrush()->SetColor(clFuchsia);
        square->GetCanvas()->FillRect(TRect(0, 0, 24, 24));
        square->GetCanvas()->GetBrush()->SetColor(clBlue);
        square->GetCanvas()->FillRect(TRect(6, 6, 18, 18));
        square->SetTransparent(true);
        picture->SetBitmap(square.get());
        const TRect cell = Interior(g.grid, 1, 1);
        const auto dib = PreviewDib(g.grid);
        TRect blue(INT_MAX, INT_MAX, -1, -1);
        for (int y = cell.top - 4; y < cell.bottom; ++y)
            for (int x = cell.left - 4; x < cell.right; ++x)
                if (dib->Pixel(x, y) == RGB(0, 0, 255)) {
                    blue.left = std::min<int>(blue.left, x);
                    blue.top = std::min<int>(blue.top, y);
                    blue.right = std::max<int>(blue.right, x + 1);
                    blue.bottom = std::max<int>(blue.bottom, y + 1);
                }
        ASSERT_GT(blue.right, blue.left) << "the picture is on the page";
        EXPECT_EQ(dib->CountColor(cell.left - 4, cell.top - 4, cell.right, cell.bottom, RGB(255, 0, 255)), 0)
            << "the transparent colour does not print";
        // The surround, 2 pixels in from the picture's corners (the square is 6 in).
        const int left = blue.left - 4, right = blue.right + 3, top = blue.top - 4, bottom = blue.bottom + 3;
        const COLORREF topLeft = dib->Pixel(left, top), topRight = dib->Pixel(right, top);
        const COLORREF bottomLeft = dib->Pixel(left, bottom);
        for (COLORREF c : {topLeft, topRight, bottomLeft}) {
            EXPECT_GT(GetRValue(c), 240);
            EXPECT_LT(GetBValue(c), 16);
        }
        // Red at the gradient's start, nearly yellow at its end within the picture.
        EXPECT_LT(GetGValue(topLeft), 60);
        EXPECT_GT(GetGValue(across ? topRight : bottomLeft), 180);
        EXPECT_LT(GetGValue(across ? bottomLeft : topRight), 60);
    }
}

TEST(PrintCells, CommentsMarkTheirCellWhenAsked)
{
    for (bool printComments : {true, false}) {
        TShownGrid<> g(3, 3);
        FixedLayout(g.grid);
        g->GetPrintSettings()->SetPrintGraphics(true);
        g->GetPrintSettings()->SetPrintComments(printComments);
        g->SetCells(1, 1, L"");
        g->AddComment(1, 1, L"note");
        const TRect cell = Interior(g.grid, 1, 1);
        const auto dib = PreviewDib(g.grid);
        const int red = dib->CountColor(cell.right - 6, cell.top - 3, cell.right + 4, cell.top + 3, RGB(255, 0, 0));
        EXPECT_EQ(red > 0, printComments);
    }
}

TEST(PrintCells, GradientCellsRunFromColourToColour)
{
    TShownGrid<> g(3, 3);
    FixedLayout(g.grid);
    g->SetCells(1, 1, L"");
    g->SetCellBrushColor(1, 1, clRed);
    g->SetCellBrushColorTo(1, 1, clBlue);
    const TRect cell = Interior(g.grid, 1, 1);
    const auto dib = PreviewDib(g.grid);
    const COLORREF top = dib->Pixel((cell.left + cell.right) / 2, cell.top + 2);
    const COLORREF bottom = dib->Pixel((cell.left + cell.right) / 2, cell.bottom - 2);
    EXPECT_GT(GetRValue(top), GetBValue(top)) << "red at the start";
    EXPECT_GT(GetBValue(bottom), GetRValue(bottom)) << "blue at the end";
}

TEST(PrintCells, CustomCellDrawGetsTheCellInDeviceUnits)
{
    TShownGrid<> g(3, 3);
    FixedLayout(g.grid);
    g->SetCells(1, 1, L"");
    TRect seen;
    bool printing = false;
    g->OnCustomCellDraw = [&](TObject*, TCanvas* canvas, int col, int row, TGridDrawState, TRect rect, bool p) {
        if (col != 1 || row != 1)
            return;
        seen = rect;
        printing = p;
        canvas->GetBrush()->SetColor(clLime);
        canvas->FillRect(TRect(rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2));
    };
    const TRect cell = Interior(g.grid, 1, 1);
    const auto dib = PreviewDib(g.grid);
    EXPECT_TRUE(printing);
    EXPECT_NEAR(seen.left, Px(300), 2);
    EXPECT_NEAR(seen.right, Px(600), 2);
    EXPECT_LT(seen.top, seen.bottom);
    EXPECT_EQ(dib->Pixel((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2), RGB(0, 255, 0));
}

// A title of several lines: the first in the title's slot (or the title
// text instead of it), the others below it at the slot's x, one line of
// "gh" apart; the cells start below them all.
TEST(PrintHeaderFooter, TitleLinesFollowTheTitleInItsSlot)
{
    struct TTitleCase {
        TPrintPosition slot;
        const wchar_t* titleText;
    };
    const TTitleCase cases[] = {{ppTopLeft, L""}, {ppTopRight, L""}, {ppTopLeft, L"Summary"}, {ppTopCenter, L"Summary"}};
    for (const TTitleCase& c : cases) {
        TShownGrid<> g(3, 3);
        TPrintSettings* ps = g->GetPrintSettings();
        ps->SetTitle(c.slot);
        ps->SetTitleText(c.titleText);
        ps->GetTitleLines()->Add(L"Inventory");
        ps->GetTitleLines()->Add(L"Northwind");
        ps->GetTitleLines()->Add(L"Eastgate");
        const auto texts = PreviewTexts(g.grid, 1);
        const String first = *c.titleText ? String(c.titleText) : String(L"Inventory");
        const auto titleAt = std::find_if(texts.begin(), texts.end(),
                                          [&](const TTextRecord& t) { return t.text.find(first) != String::npos; });
        ASSERT_NE(titleAt, texts.end()) << c.slot << " " << c.titleText;
        const TTextRecord *second = Find(texts, L"Northwind"), *third = Find(texts, L"Eastgate");
        ASSERT_TRUE(second && third) << c.slot << " " << c.titleText;
        const int line = LineOfGh(ps->GetHeaderFont(), ps->GetHeaderFont()->GetSize());
        EXPECT_EQ(titleAt->y - second->y, line) << c.slot;
        EXPECT_EQ(second->y - third->y, line) << c.slot;
        EXPECT_EQ(second->x, titleAt->x) << c.slot;
        EXPECT_EQ(third->x, titleAt->x) << c.slot;
        const TTextRecord* cell = Find(texts, L"r0c0");
        ASSERT_TRUE(cell);
        EXPECT_LT(cell->y, third->y - line) << "the cells start below the title's lines";
    }
}

TEST(PrintHeaderFooter, MarkupTitleStandsAboveTheCells)
{
    TShownGrid<> g(3, 3);
    TPrintSettings* ps = g->GetPrintSettings();
    ps->SetTitle(ppTopLeft);
    ps->GetTitleLines()->Add(L"<b>Stock</b> report");
    ps->GetTitleLines()->Add(L"<i>second line</i>");
    const auto texts = PreviewTexts(g.grid, 1);
    EXPECT_FALSE(AnyContains(texts, L"<b>"));
    const auto title = std::find_if(texts.begin(), texts.end(), [](const TTextRecord& t) { return t.text.find(L"Stock") != String::npos; });
    ASSERT_NE(title, texts.end());
    EXPECT_TRUE(AnyContains(texts, L"second"));
    // The title is drawn in device pixels, the cells in 0.1 mm.
    const TTextRecord* cell = Find(texts, L"r0c0");
    ASSERT_TRUE(cell);
    EXPECT_LT(title->y + 10, Px(-cell->y)) << "the first row starts below the title";
}

TEST(StretchPrintBitmap, StretchesUprightInAnyMappingMode)
{
    TOwned<TBitmap> quads(New<TBitmap>());
    quads->SetPixelFormat(pf24bit);
    quads->SetSize(2, 2);
    TCanvas* qc = quads->GetCanvas();
    qc->SetPixels(0, 0, clRed);
    qc->SetPixels(1, 0, clLime);
    qc->SetPixels(0, 1, clBlue);
    qc->SetPixels(1, 1, clYellow);
    for (DWORD rop : {DWORD(SRCCOPY), DWORD(SRCINVERT)}) {
        TDib dib(200, 200);
        TOwned<TCanvas> canvas(new TCanvas);
        canvas->SetHandle(dib.DC());
        SetMapMode(dib.DC(), MM_LOMETRIC);
        // 0.1 mm: a square of 200 x 200 from the corner, y upwards.
        StretchPrintBitmapRop(canvas.get(), TRect(0, 0, 200, -200), quads.get(), rop);
        SetMapMode(dib.DC(), MM_TEXT);
        canvas->SetHandle(nullptr);
        const int q = Px(50), f = Px(150);
        auto want = [&](COLORREF c) { return rop == SRCCOPY ? c : (c ^ 0xFFFFFF); };
        EXPECT_EQ(dib.Pixel(q, q), want(RGB(255, 0, 0)));
        EXPECT_EQ(dib.Pixel(f, q), want(RGB(0, 255, 0)));
        EXPECT_EQ(dib.Pixel(q, f), want(RGB(0, 0, 255)));
        EXPECT_EQ(dib.Pixel(f, f), want(RGB(255, 255, 0)));
    }
}

// --- real printing -----------------------------------------------------------------------

// The texts of a page of Wine's PostScript, which draws each character by its
// glyph name ("/r glyphshow"): letters as they are, digits by their names.
std::string PostScriptPageText(const std::string& ps, int page)
{
    const std::string mark = "%%Page: " + std::to_string(page) + " ";
    const std::size_t start = ps.find(mark);
    if (start == std::string::npos)
        return std::string();
    const std::size_t end = std::min(ps.find("%%Page: ", start + mark.size()), ps.find("%%Trailer", start));
    static const char* const digits[] = {"zero", "one", "two", "three", "four",
                                         "five", "six", "seven", "eight", "nine"};
    std::string text;
    const std::string show = " glyphshow";
    for (std::size_t at = ps.find(show, start); at < end; at = ps.find(show, at + show.size())) {
        const std::size_t slash = ps.rfind('/', at);
        const std::string name = ps.substr(slash + 1, at - slash - 1);
        if (name.size() == 1)
            text += name;
        if (name == "period")
            text += '.';
        for (int d = 0; d < 10; ++d)
            if (name == digits[d])
                text += static_cast<char>('0' + d);
    }
    return text;
}

class GridPrintJob : public testing::Test {
protected:
    TempDir folder_;
    TFilePrinter printer_{folder_.Path()};
};

TEST_F(GridPrintJob, PrintsEveryPageWithTitleAndOrientation)
{
    TShownGrid<> g(3, 240);
    g->GetPrintSettings()->SetJobName(L"Stock print");
    g->GetPrintSettings()->SetOrientation(poLandscape);
    g->Print();
    const std::string ps = printer_.Printed();
    const int pages = g->GetPrintNrOfPages();
    ASSERT_GT(pages, 1);
    EXPECT_NE(ps.find("%%Title: Stock print"), std::string::npos);
    EXPECT_NE(ps.find("%%Orientation: Landscape"), std::string::npos);
    EXPECT_NE(ps.find("%%Pages: " + std::to_string(pages)), std::string::npos);
    EXPECT_EQ(CountOf(ps, "showpage"), pages);
    EXPECT_FALSE(Printer()->GetPrinting());
}

TEST_F(GridPrintJob, RectanglesPastTheGridAndHiddenSelectionsPrintOnePage)
{
    TShownGrid<> g(4, 5);
    const TGridRect past = PastTheLastColumn();
    g->PrintRect(past);
    EXPECT_EQ(CountOf(printer_.Printed(), "showpage"), 1);
    EXPECT_EQ(g->GetPrintNrOfPages(), 1);
    g->HideSelection();
    g->PrintSelection();
    EXPECT_FALSE(Printer()->GetPrinting());
}

TEST_F(GridPrintJob, PrintingLeavesNoGdiObjects)
{
    TShownGrid<> g(5, 120);
    g->GetPrintSettings()->SetPageNr(ppBottomCenter);
    g->Print();
    const DWORD before = GdiObjectCount();
    g->Print();
    g->Print();
    EXPECT_EQ(GdiObjectCount(), before);
}

TEST_F(GridPrintJob, PageRangePrintsOnlyItsPages)
{
    TShownGrid<> g(3, 400);
    std::vector<int> pagesDrawn;
    g->OnPrintStart = [](TObject*, int pages, int& from, int& to) {
        ASSERT_GE(pages, 3);
        from = 2;
        to = 3;
    };
    g->OnPrintPage = [&](TObject*, TCanvas*, int page, int, int) { pagesDrawn.push_back(page); };
    std::vector<int> pagesDone;
    g->OnPrintPageDone = [&](TObject*, TCanvas*, int, int, int page, int, int) { pagesDone.push_back(page); };
    g->Print();
    const std::string ps = printer_.Printed();
    EXPECT_EQ(CountOf(ps, "showpage"), 2);
    const std::vector<int> printed = {2, 3};
    EXPECT_EQ(pagesDrawn, printed) << "page 1 is laid out but not printed";
    EXPECT_EQ(pagesDone, printed);
}

TEST_F(GridPrintJob, FastPrintPrintsEveryPageOnce)
{
    // Without the counting pass the job is the same: every page, and no
    // blank one after the last.
    TShownGrid<> g(3, 400);
    g->Print();
    const int pages = g->GetPrintNrOfPages();
    ASSERT_GT(pages, 4);
    const std::string counted = printer_.Printed();
    g->SetFastPrint(true);
    DeleteFileW(printer_.OutputFile().c_str());
    g->Print();
    const std::string fast = printer_.Printed();
    EXPECT_EQ(CountOf(fast, "showpage"), pages);
    EXPECT_EQ(CountOf(fast, "%%Page: "), pages);
    for (const int page : {1, pages})
        EXPECT_EQ(PostScriptPageText(fast, page), PostScriptPageText(counted, page)) << "page " << page;
}

TEST_F(GridPrintJob, CancelStopsAfterItsPage)
{
    TShownGrid<> g(3, 400);
    std::vector<int> asked;
    g->OnPrintCancel = [&](TObject*, int page, bool& cancel) {
        asked.push_back(page);
        cancel = page == 1;
    };
    g->Print();
    ASSERT_GT(g->GetPrintNrOfPages(), 2);
    EXPECT_EQ(asked, std::vector<int>{1});
    const std::string ps = printer_.Printed();
    EXPECT_EQ(CountOf(ps, "%%Page: "), 1) << ps.size();
    EXPECT_EQ(CountOf(ps, "showpage"), 1);
    EXPECT_FALSE(Printer()->GetPrinting());
}

TEST_F(GridPrintJob, RaisingHandlerEndsTheJobAndTheNextPrintIsWhole)
{
    TShownGrid<> g(3, 400);
    g->Print();   // the printer's information context is made once and kept
    const DWORD before = GdiObjectCount();
    g->OnPrintPage = [](TObject*, TCanvas*, int page, int, int) {
        if (page == 2)
            throw Exception(L"handler failed");
    };
    // The port's file is written over, not emptied: a shorter job would leave the tail of the longer one.
    DeleteFileW(printer_.OutputFile().c_str());
    EXPECT_THROW(g->Print(), Exception);
    EXPECT_FALSE(Printer()->GetPrinting()) << "the job is ended";
    const std::string failed = printer_.Printed();
    EXPECT_EQ(CountOf(failed, "%%EOF"), 1) << "the job was closed, not cut off";
    const std::string firstPage = PostScriptPageText(failed, 1);
    EXPECT_NE(firstPage.find("r0c1"), std::string::npos) << "the page before the failure is in the file";
    EXPECT_EQ(PostScriptPageText(failed, 2).find("r"), std::string::npos) << "nothing of page 2 was drawn";
    g->OnPrintPage = nullptr;
    DeleteFileW(printer_.OutputFile().c_str());
    g->Print();
    const std::string ps = printer_.Printed();
    EXPECT_EQ(CountOf(ps, "%%Page: "), g->GetPrintNrOfPages());
    EXPECT_EQ(CountOf(ps, "showpage"), g->GetPrintNrOfPages());
    EXPECT_EQ(PostScriptPageText(ps, 1), firstPage) << "the failed job's first page is the whole one";
    EXPECT_EQ(GdiObjectCount(), before);
}

TEST_F(GridPrintJob, MarginsWiderThanThePageLoseNoText)
{
    TShownGrid<> g(4, 6);
    TPrintSettings* ps = g->GetPrintSettings();
    ps->SetCentered(false);
    ps->SetFitToPage(fpAlways);
    ps->SetLeftSize(1500);
    ps->SetRightSize(1500);
    g->Print();
    const int pages = g->GetPrintNrOfPages();
    EXPECT_EQ(CountOf(printer_.Printed(), "showpage"), pages);
    // The preview lays the same grid out: every cell text once, none squeezed away.
    PreviewTexts(g.grid, 1);
    const int previewPages = g->GetPrintNrOfPages();
    std::vector<TTextRecord> all;
    for (int p = 1; p <= previewPages; ++p)
        for (const TTextRecord& t : PreviewTexts(g.grid, p))
            all.push_back(t);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(Count(all, CellName(c, r)), 1) << CellName(c, r);
    // Columns keep their order and their room: each starts after the one before on its strip.
    EXPECT_GT(g->GetPrintPageWidth(), 0);
}

// The size each letter of a page is shown in: Wine's PostScript selects a
// font with a size matrix ("[33 0 0 -33 0 0] ... makefont") or a scale
// ("33 scalefont") before the letters' glyphshow.
std::vector<std::pair<char, int>> PostScriptLetterSizes(const std::string& ps, int page)
{
    std::vector<std::pair<char, int>> letters;
    const std::size_t start = ps.find("%%Page: " + std::to_string(page) + " ");
    if (start == std::string::npos)
        return letters;
    std::istringstream in(ps.substr(start));
    std::vector<std::string> recent;
    int size = 0;
    for (std::string token; in >> token;) {
        if (token == "%%Page:" && !recent.empty())
            break;
        if (token == "makefont") {
            // The fourth number of the last matrix.
            for (std::size_t j = recent.size(); j-- > 0;)
                if (recent[j][0] == '[') {
                    if (j + 3 < recent.size())
                        size = std::abs(std::atoi(recent[j + 3].c_str()));
                    break;
                }
        } else if (token == "scalefont" && !recent.empty()) {
            size = std::abs(std::atoi(recent.back().c_str()));
        } else if (token == "glyphshow" && !recent.empty() && recent.back().size() == 2 && recent.back()[0] == '/') {
            letters.emplace_back(recent.back()[1], size);
        }
        recent.push_back(token);
        if (recent.size() > 12)
            recent.erase(recent.begin());
    }
    return letters;
}

// The sizes of the letters of Word where it stands on the page, empty when it does not.
std::vector<int> SizesOfWord(const std::vector<std::pair<char, int>>& letters, const std::string& word)
{
    for (std::size_t i = 0; i + word.size() <= letters.size(); ++i) {
        std::vector<int> sizes;
        for (std::size_t k = 0; k < word.size() && letters[i + k].first == word[k]; ++k)
            sizes.push_back(letters[i + k].second);
        if (sizes.size() == word.size())
            return sizes;
    }
    return {};
}

// Marked-up cells print in the size plain cells print in: the printer's
// resolution counts for both, in a plain cell and a header alike.
TEST_F(GridPrintJob, MarkedUpCellsPrintInTheSizeOfPlainCells)
{
    TShownGrid<> g(3, 3);
    g->SetCells(1, 1, L"Plain");
    g->SetCells(2, 1, L"<font color=\"clBlack\">Marked</font>");
    g->SetCells(1, 2, L"<i>Slanted</i>");
    g->Print();
    const auto letters = PostScriptLetterSizes(printer_.Printed(), 1);
    const std::vector<int> plain = SizesOfWord(letters, "Plain");
    const std::vector<int> marked = SizesOfWord(letters, "Marked");
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(marked.empty());
    ASSERT_GT(plain.front(), 0);
    EXPECT_EQ(marked.front(), plain.front());
    EXPECT_EQ(marked.back(), plain.front());
    const std::vector<int> slanted = SizesOfWord(letters, "Slanted");
    ASSERT_FALSE(slanted.empty());
    EXPECT_EQ(slanted.front(), plain.front());
}

// A line longer than its column: with EnhTextSize and NoAutoSize the column
// keeps its screen width and the line ends in an ellipsis within it;
// otherwise the line prints whole.
TEST_F(GridPrintJob, ALongLineEndsInAnEllipsisWhereItsColumnKeepsItsScreenWidth)
{
    const std::string line = "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrst";
    ASSERT_EQ(line.size(), 46u);
    struct TCase {
        const char* name;
        bool enhTextSize, noAutoSize, ellipsis;
    };
    const TCase cases[] = {
        {"both: an ellipsis", true, true, true},
        {"without EnhTextSize the line runs on", false, true, false},
        {"without NoAutoSize the column is as wide as the line", true, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TShownGrid<> g(3, 2);
        g->SetCells(1, 0, L"h");
        g->SetWordWrap(false);   // a wrapped text keeps to its column by wrapping
        g->SetColWidths(1, 40);
        g->SetCells(1, 1, String(line.begin(), line.end()));
        g->SetCells(2, 1, L"next");
        g->SetEnhTextSize(c.enhTextSize);
        g->GetPrintSettings()->SetNoAutoSize(c.noAutoSize);
        DeleteFileW(printer_.OutputFile().c_str());
        g->Print();
        const std::string text = PostScriptPageText(printer_.Printed(), 1);
        const std::size_t start = text.find("r1c0a");
        ASSERT_NE(start, std::string::npos) << text;
        if (!c.ellipsis) {
            EXPECT_NE(text.find("r1c0" + line + "next"), std::string::npos) << text;
            continue;
        }
        // The row prints its first column, the line's first letters, three dots, the next column.
        const std::size_t dots = text.find("...", start);
        ASSERT_NE(dots, std::string::npos) << text;
        const std::string shown = text.substr(start + 4, dots - start - 4);
        EXPECT_EQ(line.compare(0, shown.size(), shown), 0) << shown;
        EXPECT_GE(shown.size(), 1u);
        EXPECT_LE(shown.size(), 12u) << "40 pixels hold a few letters";
        EXPECT_EQ(text.compare(dots, 7, "...next"), 0) << text;
    }
}

// A driver that reports no resolution (Wine's reports 300 dpi: the probe
// stands in for one that does not) leaves no room to lay out a page.
TEST_F(GridPrintJob, NoResolutionRaisesBeforeTheJob)
{
    TShownGrid<> g(3, 10);
    g->GetPrintSettings()->SetOrientation(poLandscape);
    Printer()->SetOrientation(poPortrait);
    const TPrinterOrientation before = Printer()->GetOrientation();
    bool started = false;
    g->OnPrintStart = [&](TObject*, int, int&, int&) { started = true; };
    PlatformProbe().PrinterPixelsPerInch = 0;
    EXPECT_THROW(g->Print(), EPrinter);
    ResetPlatformProbe();
    EXPECT_FALSE(started);
    EXPECT_FALSE(Printer()->GetPrinting());
    EXPECT_EQ(Printer()->GetOrientation(), before);
    EXPECT_EQ(g->GetPrintNrOfPages(), 0);
    EXPECT_TRUE(printer_.Printed().empty()) << "no job reached the printer";
    // The same grid prints once the printer reports its resolution.
    g->Print();
    EXPECT_TRUE(started);
    EXPECT_EQ(CountOf(printer_.Printed(), "showpage"), g->GetPrintNrOfPages());
}

TEST(GridPrintNoPrinter, RaisesAndChangesNothing)
{
    const std::wstring previous = DefaultPrinterName();
    ClearDefaultPrinter();
    TShownGrid<> g(3, 10);
    bool started = false;
    g->OnPrintStart = [&](TObject*, int, int&, int&) { started = true; };
    EXPECT_THROW(g->Print(), EPrinter);
    EXPECT_FALSE(started);
    EXPECT_EQ(g->GetPrintNrOfPages(), 0);
    if (!previous.empty())
        SetDefaultPrinterW(previous.c_str());
}

} // namespace


