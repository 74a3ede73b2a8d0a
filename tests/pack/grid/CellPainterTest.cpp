// The data grid's cell painter on a shown form: the grid paints itself
// through PaintTo into a 32-bit bitmap, read at chosen pixels. Cells are
// 100 x 24 pixels: cell (c, r) covers x 100c .. 100c+99, y 24r .. 24r+23.
#include "AdvGrid.h"
#include "AdvGridEditors.h"
#include "AdvGridFilter.h"
#include "AdvGridLists.h"
#include "AdvUtil.h"
#include "AdvXPVS.h"
#include "ComCtrls.h"
#include "PlatformProbe.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "TestSupport.h"
#include "SysUtils.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <climits>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int CW = 100;
constexpr int RH = 24;

class TPicture {
public:
    explicit TPicture(TWinControl* control) : bitmap_(New<TBitmap>())
    {
        bitmap_->SetPixelFormat(pf32bit);
        bitmap_->SetSize(control->GetClientWidth(), control->GetClientHeight());
        control->PaintTo(bitmap_->GetCanvas()->GetHandle(), 0, 0);
    }
    COLORREF Pixel(int x, int y) const
    {
        const DWORD p = static_cast<const DWORD*>(bitmap_->GetScanLine(y))[x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    bool Has(const TRect& area, COLORREF colour) const
    {
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (Pixel(x, y) == colour)
                    return true;
        return false;
    }
    template <class Pred>
    bool HasWhere(const TRect& area, Pred pred) const
    {
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (pred(Pixel(x, y)))
                    return true;
        return false;
    }
    // The rows and columns of the area holding pixels other than the background.
    TRect Ink(const TRect& area, COLORREF background) const
    {
        return ExtentWhere(area, [background](COLORREF p) { return p != background; });
    }
    // The rows and columns of the area holding pixels of the colour.
    TRect Extent(const TRect& area, COLORREF colour) const
    {
        return ExtentWhere(area, [colour](COLORREF p) { return p == colour; });
    }

private:
    template <class Pred>
    TRect ExtentWhere(const TRect& area, Pred pred) const
    {
        TRect ink(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (pred(Pixel(x, y))) {
                    ink.left = std::min<int>(ink.left, x);
                    ink.top = std::min<int>(ink.top, y);
                    ink.right = std::max<int>(ink.right, x);
                    ink.bottom = std::max<int>(ink.bottom, y);
                }
        return ink;
    }
    TOwned<TBitmap> bitmap_;
};

bool Between(COLORREF p, TColor a, TColor b)
{
    const auto in = [](int v, int x, int y) { return v >= std::min(x, y) && v <= std::max(x, y); };
    return in(GetRValue(p), GetRValue(a), GetRValue(b)) && in(GetGValue(p), GetGValue(a), GetGValue(b)) &&
           in(GetBValue(p), GetBValue(a), GetBValue(b));
}

// The red pixels a window shows in an area, read back from its own device context.
std::vector<TPoint> RedOnScreen(HWND Wnd, const TRect& Area)
{
    TWindowDC dc(Wnd);
    TOwned<TBitmap> shot(New<TBitmap>());
    shot->SetPixelFormat(pf32bit);
    shot->SetSize(Area.Width(), Area.Height());
    BitBlt(shot->GetCanvas()->GetHandle(), 0, 0, Area.Width(), Area.Height(), dc.Get(), Area.left, Area.top, SRCCOPY);
    std::vector<TPoint> red;
    for (int y = 0; y < Area.Height(); ++y) {
        const auto* row = static_cast<const DWORD*>(shot->GetScanLine(y));
        for (int x = 0; x < Area.Width(); ++x)
            if ((row[x] & 0xFFFFFF) == 0xFF0000)
                red.push_back(TPoint(Area.left + x, Area.top + y));
    }
    return red;
}

struct CellPainter : testing::Test {
    TForm* form = nullptr;
    TAdvStringGrid* grid = nullptr;

    void SetUp() override
    {
        form = New<TForm>(nullptr);
        form->SetBounds(40, 40, 640, 400);
        grid = New<TAdvStringGrid>(form);
        grid->SetBorderStyle(bsNone);
        grid->SetScrollBars(ssNone);
        grid->SetColCount(6);
        grid->SetRowCount(10);
        grid->SetDefaultColWidth(CW);
        grid->SetDefaultRowHeight(RH);
        grid->SetBounds(0, 0, 6 * CW, 10 * RH);
        grid->SetColor(clWhite);
        TFont* font = grid->GetFont();
        font->SetName(L"Tahoma");
        font->SetSize(8);
        font->SetColor(clBlack);
        font->SetQuality(fqNonAntialiased);
        grid->GetFixedFont()->Assign(font);
        grid->SetParent(form);
        // The current cell is selected and painted so: out of the way.
        grid->SetCol(5);
        grid->SetRow(9);
        form->Show();
        Application->ProcessMessages();
    }
    void TearDown() override
    {
        form->Free();
        Application->ProcessMessages();
    }
    TPicture Paint() { return TPicture(grid); }
    // Cell (2, 3), or the cell given, alone gets a red border on Side, Width pixels wide.
    void RedBorder(TCellBorder Side, int Width, TPoint Cell = {2, 3})
    {
        grid->OnGetCellBorder = [Side, Width, Cell](TObject*, int ARow, int ACol, TPen* APen, TCellBorders& Borders) {
            if (ACol != Cell.x || ARow != Cell.y)
                return;
            Borders = TCellBorders{Side};
            APen->SetColor(clRed);
            APen->SetWidth(Width);
        };
    }
    static TRect Cell(int c, int r) { return TRect(CW * c, RH * r, CW * c + CW, RH * r + RH); }
    void Mouse(UINT message, int x, int y, WPARAM keys = 0)
    {
        SendMessageW(grid->GetHandle(), message, keys, MAKELPARAM(x, y));
    }
};

TEST_F(CellPainter, VistaHeadersPlainHoveredAndPressed)
{
    grid->SetLook(glVista);
    grid->SetCells(1, 0, L"");
    {
        const TPicture p = Paint();
        EXPECT_EQ(p.Pixel(150, 3), RGB(0xFF, 0xFF, 0xFF));
        EXPECT_TRUE(Between(p.Pixel(150, 18), 0xFAF8F7, 0xF4F2F1));
        // The white line at the left edge runs down the lower half too.
        EXPECT_EQ(p.Pixel(100, 18), RGB(0xFF, 0xFF, 0xFF));
    }
    grid->SetHoverFixedCells(hfAll);
    Mouse(WM_MOUSEMOVE, 150, 10);
    {
        const TPicture p = Paint();
        EXPECT_EQ(p.Pixel(150, 3), 0xFFF7E3);
        EXPECT_TRUE(Between(p.Pixel(150, 18), 0xFFEDBD, 0xFBE7B7));
        EXPECT_EQ(p.Pixel(100, 12), 0xE3C993);
        // Its neighbour keeps the plain look.
        EXPECT_EQ(p.Pixel(250, 3), RGB(0xFF, 0xFF, 0xFF));
    }
    Mouse(WM_LBUTTONDOWN, 150, 10, MK_LBUTTON);
    {
        const TPicture p = Paint();
        EXPECT_EQ(p.Pixel(150, 3), 0xF9E4BC);
        EXPECT_TRUE(Between(p.Pixel(150, 18), 0xF7D68D, 0xF5D18A));
        EXPECT_EQ(p.Pixel(100, 12), 0xAE904F);
    }
    Mouse(WM_LBUTTONUP, 150, 10);
    Mouse(WM_MOUSEMOVE, 350, 150);
    EXPECT_EQ(Paint().Pixel(150, 3), RGB(0xFF, 0xFF, 0xFF));
}

TEST_F(CellPainter, ActiveCellHeadersWinOverTheSortHeader)
{
    grid->SetLook(glVista);
    grid->SetCells(0, 2, L"");
    grid->SetCells(2, 0, L"");
    grid->SetCells(3, 0, L"");
    TSortSettings* sort = grid->GetSortSettings();
    sort->SetShow(true);
    sort->SetRow(0);
    sort->SetColumn(3);
    grid->SetActiveCellShow(true);
    grid->SetCol(2);
    grid->SetRow(2);
    const TPicture p = Paint();
    EXPECT_TRUE(Between(p.Pixel(250, 2), 0xFDF8F1, 0xFCEFD5));
    EXPECT_TRUE(Between(p.Pixel(50, 2 * RH + 2), 0xFDF8F1, 0xFCEFD5));
    EXPECT_EQ(p.Pixel(350, 3), 0xFCF9F2);
    EXPECT_TRUE(Between(p.Pixel(350, 18), 0xF9F1E1, 0xF6ECD8));
    // The sort indicator's grey outline lies in the sort header.
    EXPECT_TRUE(p.Has(TRect(300, 0, 400, 22), 0x808080));
    EXPECT_FALSE(p.Has(TRect(400, 0, 500, 22), 0x808080));

    sort->SetColumn(2);
    grid->Invalidate();
    EXPECT_TRUE(Between(Paint().Pixel(250, 2), 0xFDF8F1, 0xFCEFD5));
}

// A paint asks for the focus once; the next paint must see where it went.
TEST_F(CellPainter, AutoHiddenSelectionAndFocusRectFollowTheFocusFromPaintToPaint)
{
    TEdit* edit = New<TEdit>(form);
    edit->SetBounds(10, 300, 80, 20);
    edit->SetParent(form);
    grid->SetAutoHideSelection(true);
    grid->SetCol(2);
    grid->SetRow(3);
    grid->SetSelection(TGridRect{2, 3, 3, 3});
    const COLORREF selection = ColorToRGB(grid->GetSelectionColor());
    const struct {
        const char* name;
        bool focused;
    } steps[] = {{"focused", true}, {"focus elsewhere", false}, {"focused again", true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.focused)
            grid->SetFocus();
        else
            edit->SetFocus();
        Application->ProcessMessages();
        ASSERT_EQ(GetFocus() == grid->GetHandle(), step.focused);
        const TPicture p = Paint();
        // The selected cell beside the current one: selection colour or plain.
        EXPECT_EQ(p.Pixel(3 * CW + 50, 3 * RH + 12), step.focused ? selection : RGB(255, 255, 255));
        // The focus rectangle's dotted edge inside the current cell's top line.
        const TRect current = Cell(2, 3);
        const TRect topEdge(current.left + 2, current.top, current.right - 2, current.top + 2);
        const bool dotted = p.HasWhere(topEdge, [](COLORREF c) { return c != RGB(255, 255, 255) && c != 0xC0C0C0; });
        EXPECT_EQ(dotted, step.focused);
    }
}

// The painter keeps font, pen and brush handles from cell to cell and paint
// to paint; each change of font, colour or look shows in the next paint.
TEST_F(CellPainter, EachPaintShowsTheFontColoursAndLookSetSinceTheLast)
{
    grid->SetCells(1, 1, L"WWW");
    grid->SetCells(2, 0, L"");
    TFont* font = grid->GetFont();
    const TRect cell(CW + 2, RH + 2, 2 * CW - 2, 2 * RH - 2);
    const auto textInk = [&](const TPicture& p, COLORREF background) { return p.Ink(cell, background); };
    const TRect plain = textInk(Paint(), RGB(255, 255, 255));
    ASSERT_LT(plain.left, plain.right);

    font->SetColor(clRed);
    {
        const TPicture p = Paint();
        EXPECT_TRUE(p.Has(cell, RGB(255, 0, 0)));
        EXPECT_FALSE(p.Has(cell, RGB(0, 0, 0)));
    }
    font->SetColor(clBlack);
    // Neighbours of another colour in the same paint.
    grid->SetCells(2, 1, L"WWW");
    grid->SetCells(3, 1, L"WWW");
    grid->SetCellFontColor(2, 1, clBlue);
    {
        const TPicture p = Paint();
        EXPECT_TRUE(p.Has(cell, RGB(0, 0, 0)));
        EXPECT_FALSE(p.Has(cell, RGB(255, 0, 0)));
        EXPECT_EQ(textInk(p, RGB(255, 255, 255)), plain);
        const TRect next(cell.left + CW, cell.top, cell.right + CW, cell.bottom);
        EXPECT_TRUE(p.Has(next, RGB(0, 0, 255)));
        EXPECT_FALSE(p.Has(next, RGB(0, 0, 0)));
        const TRect third(next.left + CW, cell.top, next.right + CW, cell.bottom);
        EXPECT_TRUE(p.Has(third, RGB(0, 0, 0)));
        EXPECT_FALSE(p.Has(third, RGB(0, 0, 255)));
    }
    font->SetStyle({fsBold});
    EXPECT_GT(textInk(Paint(), RGB(255, 255, 255)).right, plain.right);
    font->SetStyle({});
    font->SetSize(14);
    const TRect large = textInk(Paint(), RGB(255, 255, 255));
    EXPECT_GT(large.bottom - large.top, plain.bottom - plain.top);
    font->SetSize(8);
    EXPECT_EQ(textInk(Paint(), RGB(255, 255, 255)), plain);

    grid->SetColor(clYellow);
    {
        const TPicture p = Paint();
        EXPECT_EQ(p.Pixel(cell.right - 3, cell.bottom - 3), RGB(255, 255, 0));
        EXPECT_EQ(textInk(p, RGB(255, 255, 0)), plain);
    }
    // The header in the Vista look and back in the classic one.
    grid->SetLook(glVista);
    EXPECT_TRUE(Between(Paint().Pixel(250, 18), 0xFAF8F7, 0xF4F2F1));
    grid->SetLook(glClassic);
    EXPECT_EQ(Paint().Pixel(250, 18), ColorToRGB(grid->GetFixedColor()));
}

TEST_F(CellPainter, NarrowTextEndsInAnEllipsisAsThePlatformDrawsIt)
{
    grid->SetEnhTextSize(true);
    grid->SetWordWrap(false);
    const String text = L"Wwwwwwwwwwwwwwwwwwwwwwwwwwwwww";
    grid->SetCells(1, 1, text);
    grid->SetCells(1, 2, text);
    const TPicture p = Paint();
    // The same text, font and rectangle through the platform's own ellipsis.
    TOwned<TBitmap> reference(New<TBitmap>());
    reference->SetPixelFormat(pf32bit);
    reference->SetSize(CW, RH);
    TCanvas* canvas = reference->GetCanvas();
    canvas->GetBrush()->SetColor(clWhite);
    canvas->FillRect(TRect(0, 0, CW, RH));
    canvas->GetFont()->Assign(grid->GetFont());
    SetBkMode(canvas->GetHandle(), TRANSPARENT);
    // Inside the grid lines and the text inset of 2 pixels.
    RECT r{1 + 2, 1 + 2, CW - 1 - 2, RH - 1};
    DrawTextW(canvas->GetHandle(), text.c_str(), static_cast<int>(text.size()), &r,
              DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX | DT_EXPANDTABS | DT_EDITCONTROL | DT_LEFT |
                  (grid->GetVAlignment() == vtaCenter ? DT_VCENTER : 0));
    int differences = 0;
    for (int y = 2; y < RH - 2; ++y)
        for (int x = 2; x < CW - 2; ++x) {
            const DWORD q = static_cast<const DWORD*>(reference->GetScanLine(y))[x];
            const COLORREF expected = RGB((q >> 16) & 0xFF, (q >> 8) & 0xFF, q & 0xFF);
            differences += p.Pixel(CW + x, RH + y) != expected;
        }
    EXPECT_EQ(differences, 0);

    // Without the setting the text is cut off instead.
    grid->SetEnhTextSize(false);
    grid->Invalidate();
    const TPicture cut = Paint();
    bool differs = false;
    for (int y = RH + 2; y < 2 * RH - 2 && !differs; ++y)
        for (int x = CW + 2; x < 2 * CW - 2 && !differs; ++x)
            differs = cut.Pixel(x, y) != p.Pixel(x, y);
    EXPECT_TRUE(differs);
}

TEST_F(CellPainter, MultilineTextIsCentredAsOneBlock)
{
    grid->SetMultilineCells(true);
    grid->SetVAlignment(vtaCenter);
    grid->SetRowHeights(1, 80);
    grid->SetCells(1, 1, L"Ag\r\nAg");
    const TPicture p = Paint();
    const TRect cell(CW, RH, 2 * CW, RH + 80);
    const TRect ink = p.Ink(TRect(cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2), RGB(255, 255, 255));
    ASSERT_LT(ink.left, INT_MAX);
    const int above = ink.top - cell.top;
    const int below = cell.bottom - ink.bottom;
    EXPECT_NEAR(above, below, 6);
    // Two lines: a blank row between them.
    bool gap = false;
    for (int y = ink.top; y <= ink.bottom && !gap; ++y) {
        bool blank = true;
        for (int x = ink.left; x <= ink.right && blank; ++x)
            blank = p.Pixel(x, y) == RGB(255, 255, 255);
        gap = blank;
    }
    EXPECT_TRUE(gap);
}

TEST_F(CellPainter, ZoomNeverTakesTheFontBelowOnePoint)
{
    int painted = -1;
    grid->OnCustomCellDraw = [&](TObject*, TCanvas* canvas, int col, int row, TGridDrawState, TRect, bool) {
        if (col == 1 && row == 1)
            painted = canvas->GetFont()->GetSize();
    };
    // A row left out of a pick-by-row selection takes its colours afresh,
    // not a second zoom.
    for (bool disjunct : {false, true}) {
        grid->GetMouseActions()->SetDisjunctRowSelect(disjunct);
        for (auto [zoom, size] : {std::pair{-8, 1}, {-10, 1}, {2, 10}}) {
            grid->SetZoomFactor(zoom);
            grid->Invalidate();
            painted = -1;
            Paint();
            EXPECT_EQ(painted, size) << zoom << (disjunct ? " rows picked one by one" : "");
        }
    }
}

TEST_F(CellPainter, GraphicsDrawAtTheirPlace)
{
    grid->SetCells(1, 1, L"50");
    grid->AddProgress(1, 1, clRed, clLime);
    grid->SetCells(2, 1, L"abc");
    grid->AddProgress(2, 1, clRed, clLime);
    grid->SetCells(1, 2, L"");
    grid->AddProgressPie(1, 2, clBlue, 50);
    grid->SetCells(1, 3, L"2.5");
    grid->AddRating(1, 3, 5, clRed, clLime);
    grid->SetCells(2, 3, L"2.9");
    grid->AddRating(2, 3, 5, clRed, clLime);
    grid->SetCells(3, 3, L"five");
    grid->AddRating(3, 3, 5, clRed, clLime);
    grid->SetCells(1, 4, L"");
    grid->AddShape(1, 4, csCircle, clBlue, clBlack, haLeft, vaTop);
    grid->SetCells(1, 5, L"50");
    grid->AddRangeIndicator(1, 5, 100, clRed, clBlue, false);
    grid->SetCells(1, 6, L"50");
    grid->AddAdvProgress(1, 6, 0, 100);
    grid->SetCells(2, 6, L"50");
    grid->AddAdvProgress(2, 6, 5, 5);
    grid->SetCells(3, 6, L"xyz");
    grid->AddAdvProgress(3, 6, 0, 100);
    grid->SetCells(1, 7, L"");
    grid->AddComment(1, 7, L"note");
    grid->SetCells(1, 8, L"");
    grid->AddButton(1, 8, 60, 20, L"", haLeft, vaTop);

    const TPicture p = Paint();
    // Progress: filled to half in the fill colour, the rest empty.
    EXPECT_EQ(p.Pixel(CW + 12, RH + 12), RGB(255, 0, 0));
    EXPECT_EQ(p.Pixel(2 * CW - 12, RH + 12), RGB(0, 255, 0));
    // A text that is no number: an empty bar.
    EXPECT_EQ(p.Pixel(2 * CW + 12, RH + 12), RGB(0, 255, 0));
    // Pie at half: the right half of its circle.
    EXPECT_TRUE(p.Has(TRect(CW + 14, 2 * RH + 4, CW + 22, 2 * RH + 18), RGB(0, 0, 255)));
    EXPECT_FALSE(p.Has(TRect(CW + 3, 2 * RH + 8, CW + 8, 2 * RH + 16), RGB(0, 0, 255)));
    // Ratings 2.5 and 2.9: two full stars, a half star, two empty ones.
    for (int col : {1, 2}) {
        SCOPED_TRACE(col);
        // 16-pixel stars every 18 pixels from the cell's inset corner.
        const int left = col * CW + 2, top = 3 * RH + 3;
        EXPECT_EQ(p.Pixel(left + 8, top + 8), RGB(255, 0, 0));
        EXPECT_EQ(p.Pixel(left + 18 + 8, top + 8), RGB(255, 0, 0));
        EXPECT_EQ(p.Pixel(left + 36 + 4, top + 7), RGB(255, 0, 0));
        EXPECT_EQ(p.Pixel(left + 36 + 12, top + 7), RGB(0, 255, 0));
        EXPECT_EQ(p.Pixel(left + 54 + 8, top + 8), RGB(0, 255, 0));
        EXPECT_EQ(p.Pixel(left + 72 + 8, top + 8), RGB(0, 255, 0));
    }
    // A rating that is no number: all empty.
    EXPECT_EQ(p.Pixel(3 * CW + 2 + 8, 3 * RH + 3 + 8), RGB(0, 255, 0));
    EXPECT_FALSE(p.Has(Cell(3, 3), RGB(255, 0, 0)));
    // Shape: a circle filled with its brush.
    EXPECT_TRUE(p.Has(TRect(CW + 8, 4 * RH + 8, CW + 14, 4 * RH + 14), RGB(0, 0, 255)));
    // Range indicator: from the middle to the right for a positive value.
    EXPECT_EQ(p.Pixel(CW + 60, 5 * RH + 12), RGB(0, 0, 255));
    EXPECT_FALSE(p.Has(TRect(CW + 4, 5 * RH + 4, CW + 45, 5 * RH + 20), RGB(0, 0, 255)));
    // Level bar: the first level's colour over the left half; none when min = max or for no number.
    const auto levelGreen = [](COLORREF c) { return GetGValue(c) == 255 && GetRValue(c) < 0xE0; };
    EXPECT_TRUE(p.HasWhere(TRect(CW + 6, 6 * RH + 6, CW + 30, 6 * RH + 18), levelGreen));
    EXPECT_FALSE(p.HasWhere(TRect(CW + 70, 6 * RH + 6, CW + 95, 6 * RH + 18), levelGreen));
    EXPECT_FALSE(p.HasWhere(TRect(2 * CW + 6, 6 * RH + 6, 2 * CW + 30, 6 * RH + 18), levelGreen));
    EXPECT_FALSE(p.HasWhere(TRect(3 * CW + 6, 6 * RH + 6, 3 * CW + 30, 6 * RH + 18), levelGreen));
    // Comment: the red corner triangle.
    EXPECT_EQ(p.Pixel(2 * CW - 5, 7 * RH + 2), RGB(255, 0, 0));
    EXPECT_EQ(p.Pixel(2 * CW - 12, 7 * RH + 2), RGB(255, 255, 255));
    // Button face.
    EXPECT_EQ(p.Pixel(CW + 30, 8 * RH + 10), ColorToRGB(clBtnFace));
}

TEST_F(CellPainter, ClassicCheckBoxesAreThePlatformsOwn)
{
    // Without a visual style the themed style falls back to the classic box.
    grid->GetControlLook()->SetControlStyle(csTheme);
    grid->SetCells(1, 1, L"");
    grid->AddCheckBox(1, 1, true, false);
    grid->SetCells(2, 1, L"");
    grid->AddCheckBox(2, 1, false, false);
    const TPicture p = Paint();
    for (auto [col, checked] : {std::pair{1, true}, {2, false}}) {
        SCOPED_TRACE(col);
        const int size = grid->GetControlLook()->GetCheckSize();
        TOwned<TBitmap> reference(New<TBitmap>());
        reference->SetPixelFormat(pf32bit);
        reference->SetSize(size, size);
        RECT r{0, 0, size, size};
        DrawFrameControl(reference->GetCanvas()->GetHandle(), &r, DFC_BUTTON,
                         DFCS_BUTTONCHECK | (checked ? DFCS_CHECKED : 0));
        bool found = false;
        const TRect cell = Cell(col, 1);
        for (int y = cell.top; y + size <= cell.bottom && !found; ++y)
            for (int x = cell.left; x + size <= cell.right && !found; ++x) {
                bool same = true;
                for (int dy = 0; dy < size && same; ++dy)
                    for (int dx = 0; dx < size && same; ++dx) {
                        const DWORD q = static_cast<const DWORD*>(reference->GetScanLine(dy))[dx];
                        same = p.Pixel(x + dx, y + dy) == RGB((q >> 16) & 0xFF, (q >> 8) & 0xFF, q & 0xFF);
                    }
                found = same;
            }
        EXPECT_TRUE(found);
    }
}

// Stand-ins for the visual-styles functions that note the class, part and
// state asked for: the test prefix has no visual style to draw with.
namespace recording {
std::wstring openedClass;
std::vector<std::tuple<std::wstring, int, int>> drawn;
HTHEME WINAPI Open(HWND, LPCWSTR ClassName)
{
    openedClass = ClassName;
    return reinterpret_cast<HTHEME>(static_cast<intptr_t>(1));
}
HRESULT WINAPI Close(HTHEME) { return S_OK; }
HRESULT WINAPI Draw(HTHEME, HDC, int Part, int State, LPCRECT, LPCRECT)
{
    drawn.emplace_back(openedClass, Part, State);
    return S_OK;
}
} // namespace recording

TEST_F(CellPainter, ThemedControlsAskForTheirPartAndState)
{
    // A grid made while a visual style is active draws through it.
    PlatformProbe().ThemeActive = true;
    TAdvStringGrid* themed = New<TAdvStringGrid>(form);
    themed->SetBounds(0, 0, 300, 120);
    themed->SetDefaultRowHeight(RH);
    themed->SetParent(form);
    ResetPlatformProbe();
    themed->GetControlLook()->SetControlStyle(csTheme);
    themed->GetControlLook()->SetProgressXP(true);
    themed->AddCheckBox(1, 1, true, false);
    themed->AddCheckBox(1, 2, false, false);
    themed->SetCells(1, 3, L"40");
    themed->AddProgress(1, 3, clRed, clLime);
    Application->ProcessMessages();

    const auto open = AdvXPVS::OpenThemeData;
    const auto close = AdvXPVS::CloseThemeData;
    const auto draw = AdvXPVS::DrawThemeBackground;
    AdvXPVS::OpenThemeData = recording::Open;
    AdvXPVS::CloseThemeData = recording::Close;
    AdvXPVS::DrawThemeBackground = recording::Draw;
    recording::drawn.clear();
    TPicture painted(themed);
    AdvXPVS::OpenThemeData = open;
    AdvXPVS::CloseThemeData = close;
    AdvXPVS::DrawThemeBackground = draw;
    using Call = std::tuple<std::wstring, int, int>;
    const auto& d = recording::drawn;
    EXPECT_NE(std::find(d.begin(), d.end(), Call{L"button", 3, 5}), d.end()) << "checked box";
    EXPECT_NE(std::find(d.begin(), d.end(), Call{L"button", 3, 1}), d.end()) << "unchecked box";
    EXPECT_NE(std::find(d.begin(), d.end(), Call{L"Progress", 1, 1}), d.end()) << "bar";
    EXPECT_NE(std::find(d.begin(), d.end(), Call{L"Progress", 3, 1}), d.end()) << "chunk";
}

TEST_F(CellPainter, BitmapStylesDrawTheirOwnGlyphs)
{
    struct {
        AdvGrid::TControlStyle style;
        COLORREF frame, tick;
    } cases[] = {{csWinXP, RGB(28, 81, 128), RGB(33, 161, 33)}, {csPack, RGB(96, 96, 96), RGB(0, 0, 0)}};
    grid->SetCells(1, 1, L"");
    grid->AddCheckBox(1, 1, true, false);
    grid->SetCells(1, 2, L"");
    grid->AddRadioButton(1, 2, true);
    // A lone unchecked radio button: no item text and no cell text to match.
    grid->SetCells(1, 3, L"");
    grid->AddRadioButton(1, 3, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        grid->GetControlLook()->SetControlStyle(c.style);
        const TPicture p = Paint();
        EXPECT_TRUE(p.Has(Cell(1, 1), c.frame));
        EXPECT_TRUE(p.Has(Cell(1, 1), c.tick));
        EXPECT_TRUE(p.Has(Cell(1, 2), c.frame));
        EXPECT_TRUE(p.Has(Cell(1, 2), c.tick));
        EXPECT_TRUE(p.Has(Cell(1, 3), c.frame));
        EXPECT_FALSE(p.Has(Cell(1, 3), c.tick));
        // The key colour of the bitmaps never shows.
        EXPECT_FALSE(p.Has(Cell(1, 1), RGB(255, 0, 255)));
    }
}

TEST_F(CellPainter, RichTextRunsKeepTheirColours)
{
    grid->SetCells(1, 1, L"{\\rtf1\\ansi{\\colortbl ;\\red255\\green0\\blue0;}\\cf1 RED RED\\par}");
    const TPicture p = Paint();
    bool red = false;
    const TRect cell = Cell(1, 1);
    for (int y = cell.top; y < cell.bottom && !red; ++y)
        for (int x = cell.left; x < cell.right && !red; ++x) {
            const COLORREF c = p.Pixel(x, y);
            red = GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80;
        }
    EXPECT_TRUE(red);
}

TEST_F(CellPainter, TheRendererIsOneHiddenRichEditThatLastHeldThePaintedCell)
{
    grid->SetCells(2, 2, L"{\\rtf1\\ansi plain words\\par}");
    Paint();
    TRichEdit* rich = grid->GetRichEdit();
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(grid->GetRichEdit(), rich);
    EXPECT_EQ(rich->GetOwner(), grid);
    EXPECT_FALSE(rich->HandleAllocated() && IsWindowVisible(rich->GetHandle()));
    EXPECT_NE(rich->GetText().find(L"plain words"), String::npos) << rich->GetText();
}

TEST_F(CellPainter, RepaintingEveryKindLeavesNoGdiObjectBehind)
{
    grid->SetLook(glVista);
    grid->SetCells(1, 1, L"50");
    grid->AddProgress(1, 1, clRed, clLime);
    grid->AddProgressPie(2, 1, clBlue, 30);
    grid->SetCells(3, 1, L"3");
    grid->AddRating(3, 1, 5, clRed, clLime);
    grid->AddShape(4, 1, csStar, clBlue, clBlack, haLeft, vaTop);
    grid->AddRangeIndicator(1, 2, 100, clRed, clBlue, true);
    grid->AddAdvProgress(2, 2, 0, 100);
    grid->AddComment(3, 2, L"c");
    grid->AddButton(4, 2, 40, 18, L"b", haLeft, vaTop);
    grid->AddCheckBox(1, 3, true, false);
    grid->AddRadioButton(2, 3, true);
    grid->SetCells(3, 3, L"{\\rtf1\\ansi red}");
    grid->SetCells(4, 3, L"<b>bold</b>");
    grid->SetCells(5, 3, L"a\r\nb");
    grid->GetSortSettings()->SetShow(true);
    grid->GetSortSettings()->SetColumn(2);
    Paint();
    const DWORD before = testing_support::GdiObjectCount();
    for (int i = 0; i < 5; ++i)
        Paint();
    EXPECT_EQ(testing_support::GdiObjectCount(), before);
}


// The filter-edit row: each cell shows its column's filter type as an icon
// from the grid's filter images, and an empty cell the type's name in grey.
TEST_F(CellPainter, FilterEditCellsShowTheTypeIconAndItsNameAsPlaceholder)
{
    const auto iconColour = [](int type) { return RGB(20 * type + 10, 200, 40); };
    TCustomImageList* icons = grid->GetFilterImages();
    ASSERT_NE(icons, nullptr);
    // The program's own icons, one per type.
    EXPECT_EQ(icons->Count(), 9);
    grid->SetLook(glStandard);
    grid->SetFixedRows(2);
    grid->GetFilterEdit()->SetRow(1);
    grid->GetFilterEdit()->SetEnabled(true);
    {
        const TPicture p = Paint();
        EXPECT_TRUE(p.HasWhere(TRect(2 * CW + 2, RH + 2, 2 * CW + 20, 2 * RH - 2),
                               [](COLORREF c) { return GetBValue(c) > GetRValue(c) + 60; }))
            << "the blue ink of the contains icon";
    }
    icons->Clear();
    for (int type = 0; type < 9; ++type) {
        TOwned<TBitmap> icon(New<TBitmap>());
        icon->SetPixelFormat(pf32bit);
        icon->SetSize(icons->GetWidth(), icons->GetHeight());
        icon->GetCanvas()->GetBrush()->SetColor(static_cast<TColor>(iconColour(type)));
        icon->GetCanvas()->FillRect(TRect(0, 0, icons->GetWidth(), icons->GetHeight()));
        icons->AddMasked(icon.get(), clFuchsia);
    }
    TFilterData* equal = grid->GetFilter()->Add();
    equal->SetColumn(3);
    equal->SetFilterType(AdvGrid::ftEqual);
    grid->SetCells(4, 1, L"abc");

    struct {
        int col;
        int type;
        bool placeholder;
    } cases[] = {{2, AdvGrid::ftContains, true}, {3, AdvGrid::ftEqual, true}, {4, AdvGrid::ftContains, false}};
    const TPicture p = Paint();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.col);
        const TRect cell = Cell(c.col, 1);
        const TRect inside(cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2);
        const TRect icon = p.Ink(inside, p.Pixel(inside.right - 1, inside.bottom - 1));
        EXPECT_TRUE(p.Has(TRect(cell.left, cell.top, cell.left + 24, cell.bottom), iconColour(c.type)));
        for (int other : {AdvGrid::ftContains, AdvGrid::ftEqual})
            if (other != c.type)
                EXPECT_FALSE(p.Has(cell, iconColour(other)));
        EXPECT_LT(icon.left, cell.left + 8) << "the icon comes first";
        const TRect afterIcon(cell.left + 20, inside.top, inside.right, inside.bottom);
        EXPECT_EQ(p.Has(afterIcon, 0x808080), c.placeholder);
        EXPECT_EQ(p.Has(afterIcon, RGB(0, 0, 0)), !c.placeholder);
        // No text over the icon's room.
        const TRect iconRoom(inside.left, inside.top, icon.left + 18, inside.bottom);
        EXPECT_FALSE(p.HasWhere(iconRoom, [](COLORREF c) { return c == 0x808080 || c == RGB(0, 0, 0); }));
    }

    // Names for only the first types: a later type has no placeholder.
    TStringList* names = grid->GetFilterEdit()->GetTypeNames();
    while (names->Count() > 3)
        names->Delete(names->Count() - 1);
    grid->Invalidate();
    const TPicture fewer = Paint();
    EXPECT_TRUE(fewer.Has(TRect(2 * CW + 20, RH + 2, 3 * CW - 2, 2 * RH - 2), 0x808080)) << "Contains";
    EXPECT_FALSE(fewer.Has(TRect(3 * CW + 20, RH + 2, 4 * CW - 2, 2 * RH - 2), 0x808080)) << "Equal";
}

// The filter drop-down row: a column that offers a list shows the drop-down
// glyph at the right of its header's text area, the active glyph while the
// column is filtered, and the program's own glyph when the setting is
// empty; a fixed column offers none.
TEST_F(CellPainter, TheFilterRowShowsTheGlyphOfTheColumnsFilterState)
{
    grid->SetLook(glStandard);
    grid->SetFilterDropDownAuto(true);
    for (int r = 1; r < 9; ++r)
        grid->SetCells(2, r, r % 2 ? L"a" : L"b");
    for (int c = 0; c < 6; ++c)
        grid->SetCells(c, 0, L"");
    // A square of the colour in a transparent frame.
    const auto glyph = [](TColor colour) {
        TOwned<TBitmap> b(New<TBitmap>());
        b->SetSize(16, 16);
        b->GetCanvas()->GetBrush()->SetColor(clFuchsia);
        b->GetCanvas()->FillRect(TRect(0, 0, 16, 16));
        b->GetCanvas()->GetBrush()->SetColor(colour);
        b->GetCanvas()->FillRect(TRect(4, 4, 12, 12));
        return b;
    };
    const TRect listed = Cell(2, 0), fixed = Cell(0, 0);
    // The glyph's place: 16 pixels at the right and top of the text area,
    // which lies a grid line inside the cell.
    const TRect glyphArea(listed.right - 17, listed.top, listed.right, listed.top + 17);
    {
        const TPicture p = Paint();
        int differing = 0;
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 17; ++x)
                differing += p.Pixel(glyphArea.left + x, y) != p.Pixel(fixed.right - 17 + x, y);
        EXPECT_GT(differing, 8) << "the program's glyph";
        for (int y = listed.top + 2; y < listed.bottom - 2; ++y)
            EXPECT_EQ(p.Pixel(listed.left + 50, y), p.Pixel(fixed.left + 50, y)) << "nothing left of it, " << y;
    }
    TOwned<TBitmap> red = glyph(clRed), blue = glyph(clBlue);
    grid->GetFilterDropDown()->SetGlyph(red.get());
    grid->GetFilterDropDown()->SetGlyphActive(blue.get());
    struct {
        const char* name;
        bool filtered;
        COLORREF shown, notShown;
    } cases[] = {{"no filter: the glyph", false, RGB(255, 0, 0), RGB(0, 0, 255)},
                 {"filtered: the active glyph", true, RGB(0, 0, 255), RGB(255, 0, 0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grid->GetFilter()->Clear();
        if (c.filtered) {
            TFilterData* f = grid->GetFilter()->Add();
            f->SetColumn(2);
            f->SetCondition(L"a");
        }
        grid->Invalidate();
        const TPicture p = Paint();
        const TRect square = p.Extent(listed, c.shown);
        EXPECT_EQ(square.Width(), 7);
        EXPECT_EQ(square.Height(), 7);
        EXPECT_TRUE(glyphArea.Contains(square.TopLeft()) && glyphArea.Contains(square.BottomRight()));
        EXPECT_EQ(glyphArea.right - square.right, 6) << "the glyph ends at the text area's right";
        EXPECT_FALSE(p.Has(listed, c.notShown));
        EXPECT_FALSE(p.Has(listed, RGB(255, 0, 255))) << "drawn transparent";
        EXPECT_FALSE(p.Has(fixed, c.shown)) << "a fixed column";
    }
}

// A node's line down to its children: an expanded node leads to the row
// under it; a contracted one does not to a row further out. The edged looks
// draw it one pixel further right in a fixed column.
TEST_F(CellPainter, NodeLinesFollowTheNodeState)
{
    TCellNode* node = grid->GetCellNode();
    node->SetNodeType(cnFlat);
    node->SetNodeIndent(12);
    node->SetShowTree(true);
    node->SetTreeColor(clRed);
    for (int r = 1; r < 9; ++r)
        grid->SetCells(1, r, IntToStr(r));
    grid->AddNode(1, 5);
    grid->AddNode(2, 2);
    struct {
        TGridLook look;
        bool contracted;
        int lineX;  // -1: none
    } cases[] = {{glXP, false, 21}, {glStandard, false, 20}, {glXP, true, -1}, {glStandard, true, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.look << " " << c.contracted);
        grid->SetLook(c.look);
        grid->SetNodeState(2, c.contracted);
        grid->Invalidate();
        const TPicture p = Paint();
        // Below the node box of display row 2, around the box's middle.
        const int top = 2 * RH + 18;
        const int bottom = 3 * RH - 1;
        for (int x : {20, 21}) {
            SCOPED_TRACE(x);
            EXPECT_EQ(p.Has(TRect(x, top, x + 1, bottom), RGB(255, 0, 0)), x == c.lineX);
        }
    }
}

// A 3D node fills its place in the node colour inside a raised frame.
TEST_F(CellPainter, ThreeDimensionalNodesSitInARaisedFrame)
{
    constexpr COLORREF NodeColour = RGB(0x40, 0xC0, 0xC0);
    TCellNode* node = grid->GetCellNode();
    node->SetShowTree(false);
    node->SetColor(NodeColour);
    grid->AddNode(1, 3);
    const auto scan = [&](const TPicture& p) {
        struct {
            int fillLeft = -1, fillBottom = -1;
        } found;
        const int middle = RH + RH / 2;
        for (int x = 0; x < CW && found.fillLeft < 0; ++x)
            if (p.Pixel(x, middle) == NodeColour)
                found.fillLeft = x;
        if (found.fillLeft >= 0)
            for (int y = middle; y < 2 * RH; ++y)
                if (p.Pixel(found.fillLeft + 1, y) == NodeColour)
                    found.fillBottom = y;
        return found;
    };
    // Not white, so that the frame's light edge shows against the cell.
    grid->SetColor(RGB(0xF0, 0xE0, 0xD0));
    node->SetNodeType(cn3D);
    grid->Invalidate();
    const TPicture p = Paint();
    const auto found = scan(p);
    ASSERT_GE(found.fillLeft, 1);
    EXPECT_EQ(p.Pixel(found.fillLeft - 1, RH + RH / 2), RGB(255, 255, 255)) << "the left edge is light";
    ASSERT_GE(found.fillBottom, 0);
    EXPECT_EQ(p.Pixel(found.fillLeft + 1, found.fillBottom + 1), RGB(0x80, 0x80, 0x80)) << "the bottom edge is dark";
}

// A glyph node stands on its cell's background: the transparent parts of
// its glyph show the cell's colour, not the tree line that runs under it.
TEST_F(CellPainter, GlyphNodesCoverTheTreeLineWithTheCellsColour)
{
    constexpr COLORREF CellColour = RGB(0xF0, 0xE0, 0xD0);
    TCellNode* node = grid->GetCellNode();
    node->SetNodeType(cnGlyph);
    node->SetNodeIndent(12);
    node->SetShowTree(true);
    node->SetTreeColor(clRed);
    // 12 x 12 and transparent but for a black corner, away from the line.
    for (TBitmap* glyph : {node->GetExpandGlyph(), node->GetContractGlyph()}) {
        glyph->SetSize(12, 12);
        glyph->GetCanvas()->GetBrush()->SetColor(clFuchsia);
        glyph->GetCanvas()->FillRect(TRect(0, 0, 12, 12));
        glyph->GetCanvas()->GetBrush()->SetColor(clBlack);
        glyph->GetCanvas()->FillRect(TRect(0, 0, 3, 3));
    }
    // The node column is fixed: a flat look fills it with the fixed colour.
    grid->SetLook(glStandard);
    grid->SetFixedColor(CellColour);
    for (int r = 1; r < 9; ++r)
        grid->SetCells(1, r, IntToStr(r));
    grid->AddNode(1, 3);
    const TPicture p = Paint();
    const TRect cell = Cell(0, 1);
    // The glyph is 12 high and centred; the line to the children starts at
    // the middle, so the glyph's lower half lies over it.
    const int middle = cell.top + RH / 2;
    const TRect upperHalf(cell.left, cell.top, cell.left + 16, middle);
    const TRect lowerHalf(cell.left, middle, cell.left + 16, middle + 5);
    const TRect belowGlyph(cell.left, middle + 6, cell.left + 16, cell.bottom);
    EXPECT_TRUE(p.Has(upperHalf, RGB(0, 0, 0))) << "the glyph is drawn";
    EXPECT_TRUE(p.Has(belowGlyph, RGB(255, 0, 0))) << "the line leads on below the glyph";
    EXPECT_FALSE(p.Has(lowerHalf, RGB(255, 0, 0))) << "the glyph's square hides it";
    EXPECT_TRUE(p.Has(lowerHalf, CellColour));
}

// The tree line of a row inside a node runs right from the line down its
// level at its middle: across the whole cell with ShowTreeFull, else to four
// pixels past the row's indent. The node's own row has it too, its box lying
// over the line's start (level 1, indent 12: the line from x 8, the box's
// frame at x 6 .. 14).
TEST_F(CellPainter, TreeLinesRunRightAlongNodeAndChildRows)
{
    TCellNode* node = grid->GetCellNode();
    node->SetNodeType(cnFlat);
    node->SetNodeIndent(12);
    node->SetColor(RGB(0x40, 0xC0, 0xC0));
    node->SetNodeColor(clBlack);
    node->SetShowTree(true);
    node->SetTreeColor(clRed);
    grid->SetLook(glStandard);
    for (int r = 1; r < 9; ++r)
        grid->SetCells(1, r, IntToStr(r));
    grid->AddNode(1, 3);
    const struct {
        const char* what;
        int row;
        int x;
        bool full, shortLine; // red with ShowTreeFull, and without
    } cases[] = {
        {"node row, under its box", 1, 10, false, false}, {"node row, beside its box", 1, 15, true, true},
        {"node row, past the indent", 1, 20, true, false}, {"node row, across the cell", 1, 90, true, false},
        {"child row, at its start", 2, 10, true, true},    {"child row, past the indent", 2, 20, true, false},
        {"child row, across the cell", 2, 90, true, false},
    };
    for (bool full : {true, false}) {
        node->SetShowTreeFull(full);
        grid->Invalidate();
        const TPicture p = Paint();
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (full ? ", full tree" : ", short lines"));
            // The middle of the fixed cell's content: its last two pixel rows are the fixed line's.
            const int middle = Cell(0, c.row).top + (RH - 2) / 2;
            EXPECT_EQ(p.Pixel(c.x, middle) == RGB(255, 0, 0), full ? c.full : c.shortLine);
        }
    }
}

// In the classic look a fixed cell stands raised over its whole cell, its
// grid lines included: light at its left and top, a shadow inside a black
// edge at its right and bottom. Fixed lines are one pixel at every width.
TEST_F(CellPainter, ClassicFixedCellsAreRaisedOverTheirWholeCell)
{
    grid->SetLook(glClassic);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const struct {
        const char* what;
        TPoint cell;
    } cells[] = {{"a fixed row's cell", {2, 0}}, {"a fixed column's cell", {0, 2}}, {"the corner", {0, 0}}};
    for (int lineWidth : {1, 3}) {
        grid->SetGridLineWidth(lineWidth);
        const TPicture p = Paint();
        for (const auto& c : cells) {
            SCOPED_TRACE(testing::Message() << c.what << ", grid lines " << lineWidth);
            const TRect r = Cell(c.cell.x, c.cell.y);
            const int midX = r.left + CW / 2, midY = r.top + RH / 2;
            EXPECT_EQ(p.Pixel(r.left, midY), light) << "left";
            EXPECT_EQ(p.Pixel(midX, r.top), light) << "top";
            EXPECT_EQ(p.Pixel(r.right - 2, midY), shadow) << "right shadow";
            EXPECT_EQ(p.Pixel(r.right - 1, midY), RGB(0, 0, 0)) << "right edge";
            EXPECT_EQ(p.Pixel(midX, r.bottom - 2), shadow) << "bottom shadow";
            EXPECT_EQ(p.Pixel(midX, r.bottom - 1), RGB(0, 0, 0)) << "bottom edge";
        }
    }
}

// Without fixed columns the node sits in the first normal column and still
// draws its button and the tree line down to its children, on the grid's
// own colour.
TEST_F(CellPainter, NodesDrawInAGridWithoutFixedColumns)
{
    constexpr COLORREF BoxColour = RGB(0x40, 0xC0, 0xC0);
    constexpr COLORREF GridColour = RGB(0xF0, 0xE0, 0xD0);
    grid->SetFixedCols(0);
    grid->SetColor(GridColour);
    TCellNode* node = grid->GetCellNode();
    node->SetNodeType(cnFlat);
    node->SetNodeIndent(12);
    node->SetColor(BoxColour);
    node->SetNodeColor(clBlack);
    node->SetShowTree(true);
    node->SetTreeColor(clRed);
    for (int r = 1; r < 9; ++r)
        grid->SetCells(1, r, IntToStr(r));
    grid->AddNode(1, 3);
    grid->Invalidate();
    const TPicture p = Paint();
    const TRect cell = Cell(0, 1);
    // Level 1, indent 12: the 8 x 8 box spans x 6 .. 14 around the middle.
    const int middle = cell.top + RH / 2;
    EXPECT_EQ(p.Pixel(8, middle - 2), BoxColour) << "the box is filled";
    EXPECT_EQ(p.Pixel(6, middle), RGB(0, 0, 0)) << "its frame";
    EXPECT_TRUE(p.Has(TRect(7, middle - 4, 13, middle + 4), RGB(0, 0, 0))) << "its minus sign";
    EXPECT_TRUE(p.Has(TRect(cell.left, middle + 6, cell.left + 16, cell.bottom), RGB(255, 0, 0)))
        << "the line leads down to the children";
    EXPECT_EQ(p.Pixel(cell.left + 40, middle), RGB(255, 0, 0)) << "the full tree's line runs on to the right";
    EXPECT_EQ(p.Pixel(cell.left + 40, middle - 3), GridColour);
}

// An always-visible edit button shows the caption of the grid's edit button,
// "..." while the grid has none yet.
TEST_F(CellPainter, AlwaysVisibleEditButtonsShowTheEditButtonsCaption)
{
    grid->SetDefaultEditor(edEditBtn);
    grid->GetControlLook()->SetDropDownAlwaysVisible(true);
    // The rows of the button face that hold dark caption pixels.
    const auto captionRows = [&] {
        const TPicture p = Paint();
        int first = INT_MAX, last = INT_MIN;
        for (int y = RH + 2; y < 2 * RH - 3; ++y)
            for (int x = 2 * CW - 17; x < 2 * CW - 4; ++x)
                if (Between(p.Pixel(x, y), clBlack, 0x202020)) {
                    first = std::min(first, y);
                    last = std::max(last, y);
                }
        return last < first ? 0 : last - first + 1;
    };
    const int dots = captionRows();
    EXPECT_GE(dots, 1) << "the dots are drawn";
    EXPECT_LE(dots, 2) << "dots on one line";
    grid->GetEditBtn()->SetButtonCaption(L"H");
    EXPECT_GE(captionRows(), 6) << "a letter's height";
}

// A cell button under the mouse is hot; elsewhere in its cell, or once the
// mouse has left the grid, it is not.
TEST_F(CellPainter, TheButtonUnderTheMouseIsHot)
{
    TColorTones tones{};
    tones.Background = {clWhite, clGray, clBlack};
    tones.Foreground = {clSilver, clGray, clBlack};
    tones.Selected = {clBlue, clGray, clWhite};
    tones.Hover = {clLime, clGray, clBlack};
    tones.Disabled = {clSilver, clGray, clGray};
    grid->SetColorTones(tones);
    grid->GetControlLook()->SetNoDisabledButtonLook(true);
    grid->SetCells(1, 8, L"");
    grid->AddButton(1, 8, 60, 20, L"", haLeft, vaTop);
    grid->SetCells(2, 8, L"");
    grid->AddButton(2, 8, 60, 20, L"", haLeft, vaTop);
    const TPoint face(CW + 30, 8 * RH + 10);
    const TPoint otherFace(2 * CW + 30, 8 * RH + 10);
    EXPECT_EQ(Paint().Pixel(face.x, face.y), RGB(255, 255, 255));

    Mouse(WM_MOUSEMOVE, face.x, face.y);
    {
        const TPicture p = Paint();
        EXPECT_EQ(p.Pixel(face.x, face.y), RGB(0, 255, 0));
        EXPECT_EQ(p.Pixel(otherFace.x, otherFace.y), RGB(255, 255, 255));
    }
    // The same cell, beside its button.
    Mouse(WM_MOUSEMOVE, 2 * CW - 10, 8 * RH + 10);
    EXPECT_EQ(Paint().Pixel(face.x, face.y), RGB(255, 255, 255));

    Mouse(WM_MOUSEMOVE, otherFace.x, otherFace.y);
    {
        const TPicture p = Paint();
        EXPECT_EQ(p.Pixel(face.x, face.y), RGB(255, 255, 255));
        EXPECT_EQ(p.Pixel(otherFace.x, otherFace.y), RGB(0, 255, 0));
    }
    grid->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(Paint().Pixel(otherFace.x, otherFace.y), RGB(255, 255, 255));
    // Pressed wins over hot.
    Mouse(WM_MOUSEMOVE, otherFace.x, otherFace.y);
    grid->PushButton(2, 8, true);
    EXPECT_EQ(Paint().Pixel(otherFace.x + 2, otherFace.y + 2), RGB(0, 0, 255));
}


// Where the platform's own frame control (DrawFrameControl of a button
// part) appears whole inside Area.
bool HasFrameControl(const TPicture& P, const TRect& Area, int Size, UINT State)
{
    TOwned<TBitmap> reference(New<TBitmap>());
    reference->SetPixelFormat(pf32bit);
    reference->SetSize(Size, Size);
    RECT r{0, 0, Size, Size};
    DrawFrameControl(reference->GetCanvas()->GetHandle(), &r, DFC_BUTTON, State);
    for (int y = Area.top; y + Size <= Area.bottom; ++y)
        for (int x = Area.left; x + Size <= Area.right; ++x) {
            bool same = true;
            for (int dy = 0; dy < Size && same; ++dy)
                for (int dx = 0; dx < Size && same; ++dx) {
                    const DWORD q = static_cast<const DWORD*>(reference->GetScanLine(dy))[dx];
                    same = P.Pixel(x + dx, y + dy) == RGB((q >> 16) & 0xFF, (q >> 8) & 0xFF, q & 0xFF);
                }
            if (same)
                return true;
        }
    return false;
}

TOwned<TBitmap> SolidBitmap(int Width, int Height, TColor Colour)
{
    TOwned<TBitmap> bitmap(New<TBitmap>());
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(Width, Height);
    bitmap->GetCanvas()->GetBrush()->SetColor(Colour);
    bitmap->GetCanvas()->FillRect(TRect(0, 0, Width, Height));
    return bitmap;
}

// More kinds at their place: pictures and images at the cell's top left, a
// data image by its number (none for a text that is no number), the expand
// chevron at the top right, and the check box styles.
TEST_F(CellPainter, PicturesImagesAndGlyphStylesAtTheirPlace)
{
    TOwned<TImageList> images(New<TImageList>(nullptr));
    images->SetSize(16, 16);
    for (TColor colour : {TColor(clBlue), TColor(clFuchsia)})
        images->AddMasked(SolidBitmap(16, 16, colour).get(), clNone);
    grid->SetGridImages(images.get());
    TOwned<TBitmap> red = SolidBitmap(10, 10, clRed);
    grid->SetCells(1, 1, L"");
    grid->AddBitmap(1, 1, red.get(), false, haLeft, vaTop);
    grid->SetCells(2, 1, L"");
    grid->AddImageIdx(2, 1, 1, haLeft, vaTop);
    grid->SetCells(3, 1, L"1");
    grid->AddDataImage(3, 1, 0, haLeft, vaTop);
    grid->SetCells(4, 1, L"one");
    grid->AddDataImage(4, 1, 0, haLeft, vaTop);
    grid->SetCells(1, 2, L"");
    grid->AddExpand(1, 2, 60);
    grid->SetCells(2, 2, L"");
    grid->AddCheckBox(2, 2, cbGrayed);
    grid->SetCells(3, 2, L"");
    grid->AddCheckBox(3, 2, true, false);
    grid->SetCells(4, 2, L"");
    grid->AddCheckBox(4, 2, false, false);

    const TPicture p = Paint();
    EXPECT_EQ(p.Pixel(CW + 7, RH + 7), RGB(255, 0, 0)) << "bitmap";
    EXPECT_EQ(p.Pixel(2 * CW + 10, RH + 10), RGB(255, 0, 255)) << "image 1";
    EXPECT_EQ(p.Pixel(3 * CW + 10, RH + 10), RGB(255, 0, 255)) << "data image \"1\"";
    EXPECT_FALSE(p.Has(Cell(4, 1), RGB(0, 0, 255))) << "no number, no image";
    EXPECT_FALSE(p.Has(Cell(4, 1), RGB(255, 0, 255)));
    // The chevron: black at the top right of the cell, nothing at its left.
    EXPECT_TRUE(p.Has(TRect(2 * CW - 13, 2 * RH, 2 * CW - 1, 2 * RH + 13), RGB(0, 0, 0)));
    EXPECT_FALSE(p.Has(TRect(CW + 2, 2 * RH + 2, 2 * CW - 16, 3 * RH - 2), RGB(0, 0, 0)));
    const int size = grid->GetControlLook()->GetCheckSize();
    EXPECT_TRUE(HasFrameControl(p, Cell(2, 2), size, DFCS_BUTTONCHECK | DFCS_BUTTON3STATE | DFCS_CHECKED))
        << "grayed";

    grid->GetControlLook()->SetControlStyle(csFlat);
    {
        const TPicture flat = Paint();
        EXPECT_TRUE(HasFrameControl(flat, Cell(3, 2), size, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_FLAT));
        EXPECT_TRUE(HasFrameControl(flat, Cell(4, 2), size, DFCS_BUTTONCHECK | DFCS_FLAT));
    }
    // The drawn box ticks in the control look's colour.
    grid->GetControlLook()->SetControlStyle(csBorland);
    grid->GetControlLook()->SetColor(clRed);
    {
        const TPicture drawn = Paint();
        EXPECT_TRUE(drawn.Has(Cell(3, 2), RGB(255, 0, 0)));
        EXPECT_FALSE(drawn.Has(Cell(4, 2), RGB(255, 0, 0)));
        EXPECT_TRUE(drawn.Has(Cell(4, 2), ColorToRGB(clBtnFace)));
    }
    grid->SetGridImages(nullptr);
}

// A solid icon: colour everywhere, nothing masked out.
TOwned<TIcon> SolidIcon(int Size, TColor Colour)
{
    TOwned<TBitmap> colour = SolidBitmap(Size, Size, Colour);
    TOwned<TBitmap> mask = SolidBitmap(Size, Size, clBlack);
    ICONINFO info{TRUE, 0, 0, mask->GetHandle(), colour->GetHandle()};
    TOwned<TIcon> icon(New<TIcon>());
    icon->SetHandle(CreateIconIndirect(&info));
    return icon;
}

// A glyph for a bit button: a red square inside a border of the key colour
// that transparent drawing leaves out.
TOwned<TBitmap> KeyedGlyph()
{
    TOwned<TBitmap> glyph = SolidBitmap(12, 12, clFuchsia);
    glyph->GetCanvas()->GetBrush()->SetColor(clRed);
    glyph->GetCanvas()->FillRect(TRect(2, 2, 10, 10));
    return glyph;
}

// An object that paints the rectangle it is given in one colour.
class TFilledCell : public TInterfacedPersistent {
public:
    void Draw(TCanvas* Canvas, const TRect& R) override
    {
        Canvas->GetBrush()->SetColor(clBlue);
        Canvas->FillRect(R);
    }
};

// The remaining kinds at their place: an icon and image strips at the
// top left, pictures at their size or stretched, bit button glyphs,
// radio groups, rotated text and an object that paints itself.
TEST_F(CellPainter, IconsStripsPicturesButtonsRadiosRotatedTextAndObjects)
{
    TOwned<TImageList> images(New<TImageList>(nullptr));
    images->SetSize(16, 16);
    for (TColor colour : {TColor(clBlue), TColor(clFuchsia)})
        images->AddMasked(SolidBitmap(16, 16, colour).get(), clNone);
    grid->SetGridImages(images.get());
    grid->GetControlLook()->SetControlStyle(csWinXP);

    TOwned<TIcon> icon = SolidIcon(16, clRed);
    grid->AddIcon(1, 1, icon.get(), haLeft, vaTop);
    for (int dir : {0, 1}) {
        grid->AddMultiImage(2 + dir, 1, dir, haLeft, vaTop);
        grid->GetMultiImageList(2 + dir, 1)->Add(0);
        grid->GetMultiImageList(2 + dir, 1)->Add(1);
    }
    TOwned<TBitmap> green = SolidBitmap(8, 8, clLime);
    TOwned<::TPicture> picture(New<::TPicture>());
    picture->SetBitmap(green.get());
    grid->AddPicture(4, 1, picture.get(), false, noStretch, 0, haLeft, vaTop);
    grid->AddPicture(5, 1, picture.get(), false, Stretch, 0, haLeft, vaTop);

    TOwned<TBitmap> glyph = KeyedGlyph();
    grid->AddBitButton(1, 2, 60, 20, L"", glyph.get(), haLeft, vaTop);
    grid->AddBitButton(2, 2, 60, 20, L"Go", glyph.get(), haLeft, vaTop);

    TOwned<TStringList> options(New<TStringList>());
    for (int i = 0; i < 3; ++i)
        options->Add(L"");
    grid->AddRadio(1, 3, 1, 1, options.get());

    const String text = L"WWWWWWWWWWWWWWWW";
    grid->SetCells(1, 4, text);
    grid->SetRotated(1, 4, 90);
    grid->SetCells(2, 4, text);
    grid->SetRotated(2, 4, 270);
    grid->SetCells(3, 4, text);

    TOwned<TFilledCell> object(New<TFilledCell>());
    grid->AddInterfacedCell(1, 5, object.get());

    const TPicture p = Paint();
    EXPECT_EQ(p.Pixel(CW + 10, RH + 10), RGB(255, 0, 0)) << "icon";
    // Horizontal strip: image 0 then image 1 to its right; vertical: below.
    EXPECT_EQ(p.Pixel(2 * CW + 8, RH + 8), RGB(0, 0, 255));
    EXPECT_EQ(p.Pixel(2 * CW + 16 + 8, RH + 8), RGB(255, 0, 255));
    EXPECT_EQ(p.Pixel(3 * CW + 8, RH + 8), RGB(0, 0, 255));
    EXPECT_EQ(p.Pixel(3 * CW + 16 + 8, RH + 8), RGB(255, 255, 255));
    EXPECT_EQ(p.Pixel(3 * CW + 8, RH + 20), RGB(255, 0, 255));
    // The picture at its size, and stretched over the cell.
    EXPECT_EQ(p.Pixel(4 * CW + 5, RH + 5), RGB(0, 255, 0));
    EXPECT_EQ(p.Pixel(4 * CW + 30, RH + 12), RGB(255, 255, 255));
    EXPECT_EQ(p.Pixel(5 * CW + 50, RH + 12), RGB(0, 255, 0));

    // Bit buttons: the glyph centred on a face without a caption, at the
    // face's left with one; never the key colour.
    struct {
        int col, glyphX;
    } buttons[] = {{1, 24 + 6}, {2, 3 + 6}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.col);
        const TRect cell = Cell(b.col, 2);
        EXPECT_TRUE(p.Has(TRect(cell.left + b.glyphX - 2, cell.top + 8, cell.left + b.glyphX + 2, cell.top + 14),
                          RGB(255, 0, 0)));
        EXPECT_FALSE(p.Has(cell, RGB(255, 0, 255)));
        EXPECT_EQ(p.Pixel(cell.left + 56, cell.top + 10), ColorToRGB(clBtnFace));
    }
    EXPECT_EQ(p.Pixel(CW + 10, 2 * RH + 10), ColorToRGB(clBtnFace)) << "no caption: nothing at the left";

    // A horizontal radio group of three, the second checked: three frames,
    // one tick, in the second glyph's place.
    const COLORREF frame = RGB(28, 81, 128), tick = RGB(33, 161, 33);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TRect place(CW + 2 + 16 * i, 3 * RH + 1, CW + 2 + 16 * i + 16, 4 * RH - 1);
        EXPECT_TRUE(p.Has(place, frame));
        EXPECT_EQ(p.Has(place, tick), i == 1);
    }

    // Rotated text stands upright in a narrow column: at the left going up
    // at 90 degrees, at the right going down at 270; plain text lies flat.
    struct {
        int col;
        bool rotated, left;
    } texts[] = {{1, true, true}, {2, true, false}, {3, false, true}};
    for (const auto& t : texts) {
        SCOPED_TRACE(t.col);
        TRect inside = Cell(t.col, 4);
        InflateRect(&inside, -1, -1);
        const TRect ink = p.Ink(inside, RGB(255, 255, 255));
        ASSERT_LT(ink.left, ink.right);
        if (t.rotated) {
            EXPECT_LT(ink.right - ink.left, 20);
            EXPECT_GT(ink.bottom - ink.top, 14);
        } else {
            EXPECT_GT(ink.right - ink.left, 40);
        }
        EXPECT_EQ(ink.left < inside.left + 50, t.left);
        EXPECT_EQ(ink.right < inside.left + 50, t.left && t.rotated);
    }

    // The object fills the cell up to its grid lines.
    EXPECT_EQ(p.Pixel(CW + 1, 5 * RH + 1), RGB(0, 0, 255));
    EXPECT_EQ(p.Pixel(2 * CW - 3, 6 * RH - 3), RGB(0, 0, 255));
    EXPECT_EQ(p.Pixel(CW + 50, 5 * RH + 12), RGB(0, 0, 255));
    EXPECT_NE(p.Pixel(2 * CW + 50, 5 * RH + 12), RGB(0, 0, 255));
    grid->SetGridImages(nullptr);
}

// An object that asks to be drawn before the text fills the whole cell
// under it; any other is drawn after the text, over it.
class TUnderlay : public TInterfacedPersistent {
public:
    bool First = false;
    bool DrawsBeforeText() const override { return First; }
    void Draw(TCanvas* Canvas, const TRect& R) override
    {
        Canvas->GetBrush()->SetColor(clAqua);
        Canvas->FillRect(R);
    }
};

TEST_F(CellPainter, AnObjectDrawnBeforeTheTextLiesUnderIt)
{
    TOwned<TUnderlay> object(New<TUnderlay>());
    grid->SetCells(1, 1, L"WWWW");
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "before the text" : "after the text");
        object->First = first;
        grid->AddInterfacedCell(1, 1, object.get());
        const TPicture p = Paint();
        const TRect inside(CW + 2, RH + 2, 2 * CW - 2, 2 * RH - 2);
        EXPECT_EQ(p.Pixel(CW + 1, RH + 1), RGB(0, 255, 255));
        EXPECT_EQ(p.Pixel(2 * CW - 3, 2 * RH - 3), RGB(0, 255, 255));
        EXPECT_EQ(p.Has(inside, RGB(0, 0, 0)), first) << "the text shows over the object";
        EXPECT_FALSE(p.Has(Cell(2, 1), RGB(0, 255, 255))) << "nothing reaches the next cell";
        grid->RemoveInterfacedCell(1, 1);
    }
}

// Right of a hidden column every cell still shows its own colours: real
// column c holds brush 0x0000(10c) and font 0x(10c)0000, and the header of
// the current column shows the active-cell colour.
TEST_F(CellPainter, CellsRightOfHiddenColumnsKeepTheirOwnColours)
{
    const std::vector<std::vector<int>> hiddenSets = {{1}, {1, 2}};
    for (const std::vector<int>& hidden : hiddenSets) {
        SCOPED_TRACE(testing::Message() << hidden.size() << " hidden");
        grid->SetLook(glStandard);
        grid->UnHideColumnsAll();
        for (int c = 0; c < 6; ++c) {
            grid->SetCells(c, 0, L"");
            grid->SetCells(c, 2, L"WWWW");
            grid->SetCellBrushColor(c, 2, RGB(0, 0, 0x40 + 0x10 * c));
            grid->SetCellFontColor(c, 2, RGB(0x40 + 0x10 * c, 0, 0));
        }
        for (int c : hidden)
            grid->HideColumn(c);
        grid->SetActiveCellShow(true);
        grid->SetActiveCellColor(RGB(0x12, 0x34, 0x56));
        grid->SetCol(3);
        grid->SetRow(5);
        const TPicture p = Paint();
        for (int d = 1; d < grid->GetColCount(); ++d) {
            const int real = grid->RealColIndex(d);
            SCOPED_TRACE(testing::Message() << "display column " << d << ", real " << real);
            EXPECT_EQ(p.Pixel(CW * d + CW - 6, 2 * RH + 3), RGB(0, 0, 0x40 + 0x10 * real));
            EXPECT_TRUE(p.Has(Cell(d, 2), RGB(0x40 + 0x10 * real, 0, 0)));
            EXPECT_EQ(p.Pixel(CW * d + CW - 6, 3) == RGB(0x12, 0x34, 0x56), d == 3);
        }
    }
}

// A formatted number shows exactly as the same text written into a cell.
TEST_F(CellPainter, NumbersShowInTheirFloatFormat)
{
    const TFormatSettings saved = FormatSettings;
    FormatSettings.DecimalSeparator = L'.';
    FormatSettings.ThousandSeparator = L',';
    grid->SetCells(1, 1, L"1234.5");
    grid->SetCells(1, 2, L"1,234.50");
    grid->SetCells(1, 3, L"1234.5");
    grid->SetCells(2, 1, L"1234.5");
    grid->SetCells(2, 2, L"1234.500");
    grid->SetFormatType(ftExcel);
    grid->OnGetFloatFormat = [](TObject*, int ACol, int ARow, bool& IsFloat, String& Format) {
        IsFloat = ARow == 1;
        if (ACol == 1)
            Format = L"#,##0.00";
        else
            Format = L"%.3f";
    };
    const auto cellPixels = [](const TPicture& p, int c, int r) {
        std::vector<COLORREF> pixels;
        for (int y = RH * r + 2; y < RH * r + RH - 2; ++y)
            for (int x = CW * c + 2; x < CW * c + CW - 2; ++x)
                pixels.push_back(p.Pixel(x, y));
        return pixels;
    };
    {
        const TPicture p = Paint();
        EXPECT_EQ(cellPixels(p, 1, 1), cellPixels(p, 1, 2));
        EXPECT_NE(cellPixels(p, 1, 1), cellPixels(p, 1, 3)) << "the unformatted number differs";
    }
    grid->SetFormatType(ftVCL);
    {
        const TPicture p = Paint();
        EXPECT_EQ(cellPixels(p, 2, 1), cellPixels(p, 2, 2));
    }
    FormatSettings = saved;
}

// A cell border lies where the painter's rule puts it, for every side and
// pen width, and nothing painted later covers it. Cell (2, 3) covers x 200 ..
// 299 and y 72 .. 95, its own grid lines on x 299 and y 95; the painter gets
// it less its lines (201, 73, 299, 95) and draws the borders on it grown by
// one pixel. With both grid lines on, half the pen width (rounded up) moves
// the left side and the bottom side inwards and the top side down: left at
// x = 200 + half, top at y = 72 + 1 + half - 1, bottom at y = 96 - half - 1;
// the right side moves inwards by the part of the pen right of its centre,
// x = 300 - 1 - (width - 1) / 2, so that it ends on the cell's own line.
TEST_F(CellPainter, CellBordersShowOnEverySideAtEveryWidth)
{
    struct Case {
        TCellBorder side;
        int width;
        int x, y; // the pen's middle line, at the middle of the side
    };
    const Case cases[] = {
        {cbLeft, 1, 201, 84},   {cbLeft, 2, 201, 84},   {cbLeft, 3, 202, 84},
        {cbRight, 1, 299, 84},  {cbRight, 2, 299, 84},  {cbRight, 3, 298, 84},
        {cbTop, 1, 250, 73},    {cbTop, 2, 250, 73},    {cbTop, 3, 250, 74},
        {cbBottom, 1, 250, 94}, {cbBottom, 2, 250, 94}, {cbBottom, 3, 250, 93},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << int(c.side) << ", width " << c.width);
        RedBorder(c.side, c.width);
        const TPicture p = Paint();
        EXPECT_EQ(p.Pixel(c.x, c.y), RGB(255, 0, 0));
        if (c.width == 3) {
            // Both neighbours of the middle line within the cell's own pixels.
            const bool horizontal = c.side == cbTop || c.side == cbBottom;
            const int dx = horizontal ? 0 : 1, dy = horizontal ? 1 : 0;
            EXPECT_EQ(p.Pixel(c.x - dx, c.y - dy), RGB(255, 0, 0));
            if (c.x + dx < 300 && c.y + dy < 96)
                EXPECT_EQ(p.Pixel(c.x + dx, c.y + dy), RGB(255, 0, 0));
        }
    }
    grid->OnGetCellBorder = nullptr;

    // The grouping's header underline is such a bottom border, one pixel wide:
    // row 1, a group header, shows it at y = 48 - 1 - 1.
    for (int r = 1; r < grid->GetRowCount(); ++r) {
        grid->SetCells(1, r, L"n" + IntToStr(r));
        grid->SetCells(2, r, r < 4 ? L"A" : L"B");
    }
    grid->Group(2);
    ASSERT_TRUE(grid->IsNode(1));
    TGrouping* grouping = grid->GetGrouping();
    grouping->SetHeaderUnderline(true);
    grouping->SetHeaderLineColor(clRed);
    grouping->SetHeaderLineWidth(1);
    const TPicture p = Paint();
    EXPECT_EQ(p.Pixel(150, 46), RGB(255, 0, 0));
    EXPECT_EQ(p.Pixel(250, 46), RGB(255, 0, 0));
    EXPECT_NE(p.Pixel(250, 2 * RH + 22), RGB(255, 0, 0)) << "a plain row has no underline";
}

// Without horizontal grid lines the top and bottom sides of cell (2, 3)
// show their whole pen width on the cell's own rows, y 72 .. 95: a pixel
// row above or below it would be painted over by the neighbouring row, or
// left behind when that row alone repaints. A one-pixel side lies on the
// cell's outer row.
TEST_F(CellPainter, WithoutHorizontalLinesTopAndBottomSidesStayOnTheirCell)
{
    grid->SetOptions(grid->GetOptions() - goHorzLine);
    for (TCellBorder side : {cbTop, cbBottom})
        for (int width = 1; width <= 4; ++width) {
            SCOPED_TRACE(testing::Message() << (side == cbTop ? "top" : "bottom") << ", width " << width);
            RedBorder(side, width);
            const TPicture p = Paint();
            std::vector<int> red;
            for (int y = 2 * RH; y < 5 * RH; ++y)
                if (p.Pixel(250, y) == RGB(255, 0, 0))
                    red.push_back(y);
            std::vector<int> expected;
            for (int k = 0; k < width; ++k)
                expected.push_back(side == cbTop ? 3 * RH + k : 4 * RH - width + k);
            EXPECT_EQ(red, expected);
        }
    grid->OnGetCellBorder = nullptr;
}

// Without vertical grid lines every side of cell (2, 3) shows its whole pen
// width on the cell's own pixels, x 200 .. 299 and y 72 .. 95, with or
// without horizontal lines: the left side from x 200 on, the right side up
// to x 299, and nothing of any side beyond the cell, ends included.
TEST_F(CellPainter, WithoutVerticalLinesEverySideStaysOnItsCell)
{
    const TRect cell(2 * CW, 3 * RH, 3 * CW, 4 * RH);
    for (bool horzLines : {true, false}) {
        TGridOptions options = grid->GetOptions() - goVertLine;
        grid->SetOptions(horzLines ? options + goHorzLine : options - goHorzLine);
        for (TCellBorder side : {cbLeft, cbRight, cbTop, cbBottom})
            for (int width = 1; width <= 4; ++width) {
                SCOPED_TRACE(testing::Message() << "side " << int(side) << ", width " << width << ", "
                                                << (horzLines ? "horizontal lines" : "no lines"));
                RedBorder(side, width);
                const TPicture p = Paint();
                const TRect around(cell.left - CW, cell.top - RH, cell.right + CW, cell.bottom + RH);
                const TRect ink = p.Extent(around, RGB(255, 0, 0));
                ASSERT_LE(ink.left, ink.right) << "the side shows";
                EXPECT_GE(ink.left, cell.left);
                EXPECT_GE(ink.top, cell.top);
                EXPECT_LT(ink.right, cell.right);
                EXPECT_LT(ink.bottom, cell.bottom);
                if (side == cbLeft || side == cbRight) {
                    std::vector<int> red, expected;
                    for (int x = around.left; x < around.right; ++x)
                        if (p.Pixel(x, cell.top + RH / 2) == RGB(255, 0, 0))
                            red.push_back(x);
                    for (int k = 0; k < width; ++k)
                        expected.push_back(side == cbLeft ? cell.left + k : cell.right - width + k);
                    EXPECT_EQ(red, expected);
                }
            }
    }
    grid->OnGetCellBorder = nullptr;
}

// A neighbouring cell repainted alone, as when the mouse passes over it or
// its text changes, leaves every side of cell (2, 3) as it was on screen.
TEST_F(CellPainter, ABorderSurvivesItsNeighbourRepaintingAlone)
{
    const HWND wnd = grid->GetHandle();
    const auto screen = [wnd] {
        // What the window shows, read back from its own device context.
        TWindowDC dc(wnd);
        TOwned<TBitmap> shot(New<TBitmap>());
        shot->SetPixelFormat(pf32bit);
        shot->SetSize(6 * CW, 10 * RH);
        BitBlt(shot->GetCanvas()->GetHandle(), 0, 0, 6 * CW, 10 * RH, dc.Get(), 0, 0, SRCCOPY);
        std::vector<COLORREF> pixels;
        for (int y = 2 * RH; y < 5 * RH; ++y)
            for (int x = CW; x < 4 * CW; ++x) {
                const DWORD v = static_cast<const DWORD*>(shot->GetScanLine(y))[x];
                pixels.push_back(RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
            }
        return pixels;
    };
    const auto redCount = [](const std::vector<COLORREF>& pixels) {
        return std::count(pixels.begin(), pixels.end(), RGB(255, 0, 0));
    };
    const struct {
        TCellBorder side;
        TPoint neighbour;
    } cases[] = {{cbLeft, {1, 3}}, {cbRight, {3, 3}}, {cbTop, {2, 2}}, {cbBottom, {2, 4}}};
    for (bool lines : {true, false}) {
        const TGridOptions options = grid->GetOptions() - goVertLine - goHorzLine;
        grid->SetOptions(lines ? options + goVertLine + goHorzLine : options);
        for (const auto& c : cases)
            for (int width = 1; width <= 4; ++width) {
                SCOPED_TRACE(testing::Message() << "side " << int(c.side) << ", width " << width
                                                << (lines ? ", grid lines" : ", no lines"));
                RedBorder(c.side, width);
                grid->Invalidate();
                UpdateWindow(wnd);
                const std::vector<COLORREF> whole = screen();
                ASSERT_GT(redCount(whole), 0);
                RECT neighbour = grid->CellRect(c.neighbour.x, c.neighbour.y);
                InvalidateRect(wnd, &neighbour, FALSE);
                UpdateWindow(wnd);
                EXPECT_EQ(screen(), whole);
            }
    }
    grid->OnGetCellBorder = nullptr;
}

// A one-pixel border on every side of a fixed row's cell, a fixed column's,
// the corner's, a fixed right column's and a normal cell, in every look and
// at every grid line width. Each side shows one pixel across its middle and
// nothing of it lies beyond its cell (a fixed cell's left side may start on
// the pixel left of it); a fixed cell's top and bottom sides span its whole
// width and its left and right sides its height but the fixed line's row,
// as the cell's content rectangle grown by one pixel gives them. The whole
// grid painted shows each cell as the cell painted alone does: wide grid
// lines of the cells around it do not paint over its sides. In the looks
// whose fixed cells get 3D edges, the edges are drawn after the borders and
// lie on some sides of fixed cells: those sides are only kept on their cell.
// The five cells lie apart, so that no cell's neighbours show another's red.
TEST_F(CellPainter, OnePixelBordersShowWholeInEveryLookAtEveryLineWidth)
{
    grid->SetFixedRightCols(1);
    const struct {
        const char* what;
        TPoint cell;
        bool fixed;
    } cells[] = {
        {"a fixed row's cell", {2, 0}, true},    {"a fixed column's cell", {0, 2}, true},
        {"the corner's cell", {0, 0}, true},     {"a fixed right column's cell", {5, 2}, true},
        {"a normal cell", {2, 2}, false},
    };
    grid->OnGetCellBorder = [&cells](TObject*, int ARow, int ACol, TPen* APen, TCellBorders& Borders) {
        for (const auto& c : cells)
            if (c.cell.x == ACol && c.cell.y == ARow) {
                Borders = TCellBorders{cbLeft, cbTop, cbRight, cbBottom};
                APen->SetColor(clRed);
                APen->SetWidth(1);
            }
    };
    const struct {
        TGridLook look;
        const char* name;
        bool edges;              // fixed cells get 3D edges over their borders
        TCellBorders underEdges; // the sides of a fixed cell the edges lie on
    } looks[] = {
        {glStandard, "standard", false, {}},
        {glSoft, "soft", true, {cbTop, cbRight, cbBottom}},
        {glClassic, "classic", true, {cbLeft, cbRight, cbBottom}},
        {glPack, "pack", true, {cbTop, cbBottom}},
        {glXP, "XP", true, {cbTop, cbBottom}},
        {glListView, "list view", false, {}},
        {glVista, "Vista", false, {}},
        {glWin7, "Windows 7", false, {}},
        {glOffice2007, "Office 2007", false, {}},
        {glCustom, "custom", false, {}},
    };
    const HWND wnd = grid->GetHandle();
    const TRect client(0, 0, 6 * CW, 10 * RH);
    const auto within = [](const std::vector<TPoint>& points, const TRect& area) {
        std::vector<TPoint> in;
        for (const TPoint p : points)
            if (area.Contains(p))
                in.push_back(p);
        return in;
    };
    for (const auto& l : looks)
        for (int lineWidth = 0; lineWidth <= 4; ++lineWidth) {
            grid->SetLook(l.look);
            grid->SetGridLineWidth(lineWidth);
            RECT all = client;
            InvalidateRect(wnd, &all, FALSE);
            UpdateWindow(wnd);
            const std::vector<TPoint> whole = RedOnScreen(wnd, client);
            for (const auto& c : cells) {
                SCOPED_TRACE(testing::Message() << l.name << " look, grid lines " << lineWidth << ", " << c.what);
                const TRect own = Cell(c.cell.x, c.cell.y);
                const TRect reach(own.left - (c.fixed ? 1 : 0), own.top, own.right, own.bottom);
                const TRect around(std::max<int>(0, own.left - CW), std::max<int>(0, own.top - RH),
                                   std::min<int>(client.right, own.right + CW), own.bottom + RH);
                const std::vector<TPoint> red = within(whole, around);
                const std::vector<TPoint> onItsCell = within(red, reach);
                EXPECT_EQ(onItsCell.size(), red.size()) << "red beyond the cell";
                const int midX = own.left + CW / 2, midY = own.top + RH / 2;
                const auto count = [&onItsCell](const TRect& strip) {
                    return std::count_if(onItsCell.begin(), onItsCell.end(),
                                         [&strip](const TPoint p) { return strip.Contains(p); });
                };
                // The most red pixels in one column (or one row) of a strip.
                const auto longest = [&onItsCell](const TRect& strip, bool columns) {
                    std::vector<int> lines(columns ? strip.Width() : strip.Height());
                    int most = 0;
                    for (const TPoint p : onItsCell)
                        if (strip.Contains(p))
                            most = std::max(most, ++lines[columns ? p.x - strip.left : p.y - strip.top]);
                    return most;
                };
                const struct {
                    TCellBorder side;
                    const char* name;
                    TRect across; // a strip across the side's middle
                    TRect half;   // the half of the cell the side lies in
                } sides[] = {
                    {cbLeft, "left", TRect(reach.left, midY, midX, midY + 1),
                     TRect(reach.left, own.top, midX, own.bottom)},
                    {cbRight, "right", TRect(midX, midY, own.right, midY + 1),
                     TRect(midX, own.top, own.right, own.bottom)},
                    {cbTop, "top", TRect(midX, own.top, midX + 1, midY), TRect(own.left, own.top, own.right, midY)},
                    {cbBottom, "bottom", TRect(midX, midY, midX + 1, own.bottom),
                     TRect(own.left, midY, own.right, own.bottom)},
                };
                for (const auto& s : sides) {
                    if (c.fixed && l.underEdges.Contains(s.side))
                        continue;
                    EXPECT_EQ(count(s.across), 1) << s.name << " side across its middle";
                    // A fixed cell's sides run its whole width and its whole
                    // height down to its fixed line, meeting at the corners
                    // (where 3D edges may lie over their ends).
                    const bool upright = s.side == cbLeft || s.side == cbRight;
                    if (c.fixed && !l.edges)
                        EXPECT_EQ(longest(s.half, upright), upright ? RH - 1 : CW) << s.name << " side along the cell";
                }
                // The cell painted alone shows what the whole grid showed of it.
                RECT cellRect = grid->CellRect(c.cell.x, c.cell.y);
                InvalidateRect(wnd, &cellRect, FALSE);
                UpdateWindow(wnd);
                const std::vector<TPoint> alone = within(RedOnScreen(wnd, around), reach);
                if (alone != onItsCell) {
                    std::vector<TPoint> onlyOne;
                    for (const TPoint p : alone)
                        if (std::find(onItsCell.begin(), onItsCell.end(), p) == onItsCell.end())
                            onlyOne.push_back(p);
                    const TPoint first = onlyOne.empty() ? TPoint() : onlyOne.front();
                    ADD_FAILURE() << "the cell repainted alone shows " << alone.size()
                                  << " red pixels, the whole grid " << onItsCell.size() << "; " << onlyOne.size()
                                  << " only alone, the first at " << first.x << ", " << first.y;
                }
            }
        }
    grid->OnGetCellBorder = nullptr;
}

// Fixed cells keep their sides on their own pixels as normal cells do, at
// every pen width and with every setting of the lines, fixed ones included:
// with two fixed rows and two fixed columns each cell below has neighbours
// on all four sides, fixed and normal. The one exception is the pixel left
// of a fixed cell, where its left side starts, but never lies whole. Each
// side shows its whole pen width, and stays as it was when the cell or any
// neighbour repaints alone (the pixel left of a fixed cell aside: the
// neighbour there paints it).
TEST_F(CellPainter, FixedCellsKeepEverySideOnTheirOwnPixels)
{
    grid->SetLook(glVista);
    grid->SetFixedRows(2);
    grid->SetFixedCols(2);
    const HWND wnd = grid->GetHandle();
    const struct {
        const char* what;
        TPoint cell;
        bool fixed;
    } cells[] = {
        {"a fixed row's cell", {3, 1}, true},
        {"a fixed column's cell", {1, 4}, true},
        {"the corner's cell", {1, 1}, true},
        {"the first normal cell", {2, 2}, false},
    };
    const TGridOptions noLines = grid->GetOptions() - goVertLine - goHorzLine - goFixedVertLine - goFixedHorzLine;
    const struct {
        const char* what;
        TGridOptions options;
    } lines[] = {
        {"all lines", noLines + goVertLine + goHorzLine + goFixedVertLine + goFixedHorzLine},
        {"no horizontal lines", noLines + goVertLine + goFixedVertLine},
        {"no vertical lines", noLines + goHorzLine + goFixedHorzLine},
        {"no lines", noLines},
        {"fixed lines only", noLines + goFixedVertLine + goFixedHorzLine},
        {"normal lines only", noLines + goVertLine + goHorzLine},
    };
    // The cells of the table and their neighbours.
    RECT block = TRect(0, 0, 5 * CW, 6 * RH);
    for (const auto& l : lines) {
        grid->SetOptions(l.options);
        for (const auto& c : cells)
            for (const auto& [side, sideName] : {std::pair{cbLeft, "left"}, std::pair{cbTop, "top"},
                                                 std::pair{cbRight, "right"}, std::pair{cbBottom, "bottom"}})
                for (int width = 1; width <= 4; ++width) {
                    SCOPED_TRACE(testing::Message() << c.what << ", " << l.what << ", " << sideName << " side, width "
                                                    << width);
                    RedBorder(side, width, c.cell);
                    InvalidateRect(wnd, &block, FALSE);
                    UpdateWindow(wnd);
                    const TRect own = Cell(c.cell.x, c.cell.y);
                    const TRect around(own.left - CW, own.top - RH, own.right + CW, own.bottom + RH);
                    const std::vector<TPoint> whole = RedOnScreen(wnd, around);
                    ASSERT_FALSE(whole.empty()) << "the side shows";
                    const TRect reach(c.fixed && side == cbLeft ? own.left - 1 : own.left, own.top, own.right,
                                      own.bottom);
                    int onItsCell = 0, across = 0;
                    for (const TPoint p : whole) {
                        EXPECT_TRUE(reach.Contains(p)) << p.x << ", " << p.y;
                        onItsCell += p.x >= own.left;
                        // The whole pen width, across the middle of the side.
                        across += side == cbLeft || side == cbRight ? p.y == own.top + RH / 2
                                                                    : p.x == own.left + CW / 2;
                    }
                    EXPECT_GT(onItsCell, 0) << "never wholly on the pixel left of the cell";
                    EXPECT_EQ(across, width);

                    const struct {
                        const char* what;
                        TPoint at;
                    } repainted[] = {{"the cell itself", {0, 0}}, {"its left neighbour", {-1, 0}},
                                     {"its right neighbour", {1, 0}}, {"the cell above", {0, -1}},
                                     {"the cell below", {0, 1}}};
                    // The pixel left of a fixed cell is its neighbour's to paint.
                    std::vector<TPoint> kept;
                    for (const TPoint p : whole)
                        if (p.x >= own.left)
                            kept.push_back(p);
                    for (const auto& r : repainted) {
                        RECT alone = grid->CellRect(c.cell.x + r.at.x, c.cell.y + r.at.y);
                        InvalidateRect(wnd, &alone, FALSE);
                        UpdateWindow(wnd);
                        std::vector<TPoint> after = RedOnScreen(wnd, around);
                        std::erase_if(after, [&own](const TPoint p) { return p.x < own.left; });
                        EXPECT_EQ(after, kept) << "after " << r.what << " repainted alone";
                    }
                }
    }
    grid->OnGetCellBorder = nullptr;
}

// Marks the painter lays over cells, each in a colour of its own: where it
// shows and where it does not.
TEST_F(CellPainter, RowIndicatorModifiedMarkAndSelectionRectangle)
{
    TOwned<TBitmap> indicator(New<TBitmap>());
    indicator->SetSize(6, 6);
    FillRectColor(indicator->GetCanvas(), TRect(0, 0, 6, 6), clRed);
    // The bottom-left pixel names the transparent colour.
    indicator->GetCanvas()->SetPixels(0, 5, clWhite);
    TOwned<TBitmap> none(New<TBitmap>());
    const struct {
        const char* what;
        std::function<void()> setUp;
        COLORREF colour;
        TRect area;
        TRect extent; // empty: the colour shows nowhere in the area
    } cases[] = {
        {"row indicator on the current row, at the top", [&] { grid->SetRowIndicator(indicator.get()); }, 0x0000FF,
         TRect(0, RH, CW, 10 * RH), TRect(2, 9 * RH, 7, 9 * RH + 5)},
        {"row indicator centred",
         [&] {
             grid->SetVAlignment(vtaCenter);
             grid->SetRowIndicator(indicator.get());
         },
         0x0000FF, TRect(0, RH, CW, 10 * RH), TRect(2, 9 * RH + 8, 7, 9 * RH + 13)},
        {"modified mark at the right of column 0",
         [&] {
             grid->GetShowModified()->SetColor(0x00FF00);
             grid->GetShowModified()->SetEnabled(true);
             grid->SetRowModified(3, true);
         },
         // Its last row lies under the look's edge, which is drawn after it.
         0x00FF00, TRect(0, 0, 6 * CW, 10 * RH), TRect(CW - 5, 3 * RH, CW - 2, 4 * RH - 3)},
        {"no modified mark while showing is off", [&] { grid->SetRowModified(3, true); }, 0x00FF00,
         TRect(0, 0, 6 * CW, 10 * RH), TRect()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        const TPicture picture = Paint();
        const TRect found = picture.Extent(c.area, c.colour);
        if (c.extent.IsEmpty())
            EXPECT_GT(found.left, found.right) << "shows nowhere";
        else
            EXPECT_EQ(std::make_tuple(found.left, found.top, found.right, found.bottom),
                      std::make_tuple(c.extent.left, c.extent.top, c.extent.right, c.extent.bottom));
        grid->SetRowIndicator(none.get());
        grid->SetVAlignment(vtaTop);
        grid->GetShowModified()->SetEnabled(false);
        grid->SetRowModified(3, false);
    }

    // The selection rectangle: the lines round the selection and the
    // resizer's square inside its bottom-right corner.
    grid->SetSelectionRectangleColor(clRed);
    grid->SetSelectionRectangle(true);
    grid->SetSelectionResizer(true);
    grid->SetSelection({1, 1, 2, 2});
    const TPicture picture = Paint();
    const COLORREF red = RGB(255, 0, 0);
    EXPECT_EQ(picture.Extent(TRect(CW / 2, RH / 2, 4 * CW, 4 * RH), red), TRect(CW - 1, RH - 1, 3 * CW - 2, 3 * RH - 1))
        << "the lines over the grid lines at the left and top, inside the cells at the right and bottom";
    for (const TPoint p : {TPoint(295, 67), TPoint(298, 70)})
        EXPECT_EQ(picture.Pixel(p.x, p.y), red) << "resizer at " << p.x << "," << p.y;
    EXPECT_TRUE(picture.Has(TRect(CW - 1, 2 * RH, CW + 3, 2 * RH + 4), red)) << "left line";
    EXPECT_FALSE(picture.Has(TRect(CW + 4, RH + 4, 3 * CW - 8, 3 * RH - 6), red)) << "inside";
    grid->SetSelectionResizer(false);
    EXPECT_FALSE(Paint().Has(TRect(3 * CW - 6, 3 * RH - 6, 3 * CW - 3, 3 * RH - 3), red)) << "no resizer";
}


// A 10 x 10 graphic beside the text "ab" at every horizontal and vertical
// place. The painter hands the graphic step the cell inside its lines; with
// XYOffset (2, 2) that shrinks by one pixel to R = x 100c+2 .. 100c+98,
// y 24r+2 .. 24r+22. TW is the text's width as the text step records it
// (its drawn width and 2) plus 2.
TEST_F(CellPainter, GraphicsSitWhereTheirAlignmentPutsThem)
{
    TOwned<TBitmap> red = SolidBitmap(10, 10, clRed);
    TCanvas* canvas = grid->GetCanvas();
    canvas->GetFont()->Assign(grid->GetFont());
    const int TW = canvas->TextWidth(L"ab") + 2 + 2;
    constexpr int W = 10, H = 10, RW = 96, RHt = 20;
    struct Place {
        const char* name;
        TCellHAlign ha;
        TCellVAlign va;
        TAlignment text;
        int left, top; // from R's left and top
    };
    const Place places[] = {
        {"left, top", haLeft, vaTop, taLeftJustify, 1, 1},
        {"right, bottom", haRight, vaBottom, taLeftJustify, RW - 1 - W, RHt - H - 1},
        {"centre, centre", haCenter, vaCenter, taLeftJustify, (RW - W) / 2, (RHt - H) / 2},
        {"before left text, under", haBeforeText, vaUnderText, taLeftJustify, 1, RHt - H},
        {"before right text, above", haBeforeText, vaAboveText, taRightJustify, RW - TW - W, 1},
        {"before centred text", haBeforeText, vaTop, taCenter, (RW - TW - W) / 2, 1},
        {"after left text", haAfterText, vaTop, taLeftJustify, TW, 1},
        {"after right text", haAfterText, vaTop, taRightJustify, RW - 1 - W, 1},
        {"after centred text", haAfterText, vaTop, taCenter, TW + (RW - TW - W) / 2, 1},
    };
    for (int i = 0; i < 9; ++i) {
        const int c = 1 + i % 3, r = 1 + i / 3;
        grid->SetCells(c, r, L"ab");
        grid->SetCellTextAlignment(c, r, places[i].text);
        grid->AddBitmap(c, r, red.get(), false, places[i].ha, places[i].va);
    }
    const TPicture p = Paint();
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(places[i].name);
        const int c = 1 + i % 3, r = 1 + i / 3;
        const int left = CW * c + 2 + places[i].left, top = RH * r + 2 + places[i].top;
        EXPECT_EQ(p.Extent(Cell(c, r), RGB(255, 0, 0)), TRect(left, top, left + W - 1, top + H - 1));
    }
}

// Sort indicators drawn around their point (X, Y): the numbered triangles
// of a multi-column sort, and the outlined triangle of a plain one.
TEST_F(CellPainter, SortIndicatorsByIndexAndDirection)
{
    constexpr COLORREF Index = RGB(0, 200, 0), White = RGB(255, 255, 255), Grey = RGB(128, 128, 128);
    grid->SetLook(glStandard);
    grid->SetFixedColor(RGB(0xC0, 0xC0, 0xC0));
    for (int c = 0; c < 6; ++c)
        grid->SetCells(c, 0, L"");
    TSortSettings* sort = grid->GetSortSettings();
    sort->SetShow(true);
    sort->SetRow(0);
    sort->SetColumn(2);
    sort->SetIndexShow(true);
    sort->SetIndexColor(Index);
    // Column 4 comes twelfth, after columns out of view: a number of two digits.
    grid->SetColCount(16);
    grid->GetSortIndexes()->AddIndex(2, false);
    grid->GetSortIndexes()->AddIndex(3, true);
    for (int c = 6; c < 15; ++c)
        grid->GetSortIndexes()->AddIndex(c, true);
    grid->GetSortIndexes()->AddIndex(4, true);
    {
        const TPicture p = Paint();
        struct {
            int col;
            bool descending;
        } indexes[] = {{2, true}, {3, false}, {4, false}};
        for (const auto& x : indexes) {
            SCOPED_TRACE(x.col);
            const TRect t = p.Extent(Cell(x.col, 0), Index);
            // Descending (X - 7, Y - 5), (X + 7, Y - 5), (X, Y + 8), widest on top;
            // ascending (X - 6, Y + 8), (X + 6, Y + 8), (X, Y - 4), widest below.
            const int X = (t.left + t.right) / 2;
            const int Y = x.descending ? t.top + 5 : t.top + 4;
            EXPECT_EQ(t.right - t.left, x.descending ? 14 : 12);
            EXPECT_EQ(t.bottom - t.top, x.descending ? 13 : 12);
            const int wideRow = x.descending ? t.top : t.bottom;
            const int tipRow = x.descending ? t.bottom : t.top;
            EXPECT_EQ(p.Extent(TRect(t.left, wideRow, t.right + 1, wideRow + 1), Index).left, t.left);
            EXPECT_EQ(p.Extent(TRect(t.left, tipRow, t.right + 1, tipRow + 1), Index).left, X);
            // The position in black, its cell's corner at (X - 2, Y - 4) or (X - 2, Y - 2).
            const TRect number = p.Extent(TRect(t.left, t.top, t.right + 1, t.bottom + 1), RGB(0, 0, 0));
            EXPECT_EQ(number.left, X - 2);
            const int corner = x.descending ? Y - 4 : Y - 2;
            EXPECT_GE(number.top, corner);
            EXPECT_LE(number.top, corner + 3);
            // The number is drawn transparent: the index colour lies only
            // where the platform fills the same triangle.
            const TRect cell = Cell(x.col, 0);
            TOwned<TBitmap> alone = SolidBitmap(CW, RH, clWhite);
            TCanvas* c = alone->GetCanvas();
            c->GetBrush()->SetColor(static_cast<TColor>(Index));
            c->GetPen()->SetColor(static_cast<TColor>(Index));
            const int ax = X - cell.left, ay = Y - cell.top;
            const TPoint down[] = {{ax - 7, ay - 5}, {ax + 7, ay - 5}, {ax, ay + 8}};
            const TPoint up[] = {{ax - 6, ay + 8}, {ax + 6, ay + 8}, {ax, ay - 4}};
            c->Polygon(x.descending ? down : up, 3);
            int outside = 0;
            for (int y = 0; y < RH; ++y)
                for (int dx = 0; dx < CW; ++dx) {
                    const DWORD q = static_cast<const DWORD*>(alone->GetScanLine(y))[dx];
                    outside += p.Pixel(cell.left + dx, cell.top + y) == Index && (q & 0xFFFFFF) != 0x00C800;
                }
            EXPECT_EQ(outside, 0);
        }
    }
    grid->GetSortIndexes()->Clear();
    sort->SetIndexShow(false);
    for (TSortDirection direction : {sdAscending, sdDescending}) {
        SCOPED_TRACE(direction);
        sort->SetDirection(direction);
        grid->Invalidate();
        const TPicture p = Paint();
        TRect inside = Cell(2, 0);
        InflateRect(&inside, -2, -2);
        const TRect grey = p.Extent(inside, Grey);
        if (direction == sdAscending) {
            // White (X - 4, Y + 4) to (X + 4, Y + 4) to (X, Y - 4), grey back down to the start.
            const int X = grey.right, Y = grey.top + 4;
            for (int x = X - 4; x <= X + 4; ++x)
                EXPECT_EQ(p.Pixel(x, Y + 4), White) << x;
            EXPECT_EQ(p.Pixel(X, Y - 4), Grey);
            EXPECT_EQ(grey.left, X - 4);
            EXPECT_EQ(grey.bottom, Y + 3);
        } else {
            // White (X + 4, Y - 4) to (X, Y + 4), grey to (X - 4, Y - 4) and back.
            const int X = grey.left + 4, Y = grey.top + 4;
            for (int x = X - 4; x < X + 4; ++x)
                EXPECT_EQ(p.Pixel(x, Y - 4), Grey) << x;
            EXPECT_EQ(p.Pixel(X + 4, Y - 4), White);
            EXPECT_EQ(p.Pixel(X, Y + 4), Grey);
        }
    }
}

// Rotated text lies inside its cell at every angle, and a rotated header of
// the sort column carries the sort indicator inside itself, at its right.
TEST_F(CellPainter, RotatedTextAndItsSortIndicatorStayInTheirCell)
{
    const int angles[] = {45, 90, 135, 180, 225, 270, 315};
    for (int i = 0; i < 7; ++i) {
        const int c = 1 + i % 5, r = 1 + i / 5;
        grid->SetCells(c, r, L"WWWW");
        grid->SetRotated(c, r, angles[i]);
    }
    for (int c = 0; c < 6; ++c)
        grid->SetCells(c, 0, L"");
    grid->SetCells(4, 0, L"Hd");
    grid->SetRotated(4, 0, 90);
    TSortSettings* sort = grid->GetSortSettings();
    sort->SetShow(true);
    sort->SetRow(0);
    sort->SetColumn(4);
    grid->SetLook(glStandard);
    grid->SetFixedColor(RGB(0xC0, 0xC0, 0xC0));
    const TPicture p = Paint();
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(angles[i]);
        const int c = 1 + i % 5, r = 1 + i / 5;
        TRect inside = Cell(c, r);
        InflateRect(&inside, -1, -1);
        const TRect ink = p.Ink(inside, RGB(255, 255, 255));
        if (ink.left >= ink.right) {
            ADD_FAILURE() << "none of the text shows";
            continue;
        }
        // "WWWW" is about 40 pixels long: at least half of it shows along
        // its direction, whatever the cell cuts off.
        const int across = ink.right - ink.left, down = ink.bottom - ink.top;
        EXPECT_GE(std::max(across, down), 16) << across << " x " << down;
        if (angles[i] % 90 != 0)
            EXPECT_GE(std::min(across, down), 12) << across << " x " << down;
    }
    const TRect header = Cell(4, 0);
    // Inside the headers' own shaded edges.
    EXPECT_TRUE(p.Has(TRect(header.right - 18, 1, header.right - 2, RH - 2), RGB(128, 128, 128)));
    EXPECT_FALSE(p.Has(TRect(3 * CW + 2, 1, 4 * CW - 2, RH - 2), RGB(128, 128, 128)))
        << "nothing over the neighbouring header";

    // Every fifth degree in one cell: a good part of the text shows, as much
    // as a cell 22 pixels high leaves of steep text.
    TRect inside = Cell(1, 3);
    InflateRect(&inside, -1, -1);
    grid->SetCells(1, 3, L"WWWW");
    for (int angle = 0; angle < 360; angle += 5) {
        grid->SetRotated(1, 3, angle);
        const TPicture turned = Paint();
        const TRect ink = turned.Ink(inside, RGB(255, 255, 255));
        EXPECT_GE(std::max<int>(ink.right - ink.left, ink.bottom - ink.top), 13) << angle;
    }
}

// A comment marker in the comment's own colour, none for clNone; a radio
// group checked by index or by its cell's text, its captions on the cell;
// node boxes centred in their row and showing their state.
TEST_F(CellPainter, CommentMarkersRadioGroupsAndNodeBoxes)
{
    grid->AddColorComment(3, 1, L"c", clBlue);
    grid->AddColorComment(4, 1, L"c", clNone);
    grid->SetRowHeights(2, 48);
    grid->GetControlLook()->SetControlStyle(csBorland);
    grid->GetControlLook()->SetColor(clRed);
    TOwned<TStringList> options(New<TStringList>());
    options->Add(L"a");
    options->Add(L"b");
    struct Radio {
        const wchar_t* text;
        int index;
        bool second; // the second item checked
    } radios[] = {{L"", 1, true}, {L"b", -1, true}, {L"x", -1, false}};
    for (int i = 0; i < 3; ++i) {
        grid->SetCells(1 + i, 2, radios[i].text);
        grid->AddRadio(1 + i, 2, 0, radios[i].index, options.get());
    }
    {
        const TPicture p = Paint();
        // The triangle (R.right + 2 - 8, R.top - 2 + 1) .. (R.right + 2 - 3, R.top - 2 + 6), R.right = 398.
        EXPECT_EQ(p.Extent(Cell(3, 1), RGB(0, 0, 255)), TRect(392, RH + 1, 397, RH + 6));
        EXPECT_EQ(p.Ink(TRect(4 * CW, RH, 5 * CW - 1, 2 * RH - 1), RGB(255, 255, 255)).right, INT_MIN);
        // Items 16 pixels apart from R's top (y 50); diamonds at R.left + 2
        // (x 100c + 4), the inner one around (x + 8, y + 8); captions at R.left + 20.
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const int x = CW * (1 + i) + 4, y = 2 * RH + 2;
            EXPECT_NE(p.Pixel(x + 8, y + 8), RGB(255, 0, 0));
            EXPECT_EQ(p.Pixel(x + 8, y + 16 + 8) == RGB(255, 0, 0), radios[i].second);
            const TRect captions(CW * (1 + i) + 22, 2 * RH, CW * (2 + i) - 1, 4 * RH - 1);
            EXPECT_FALSE(p.Has(captions, RGB(255, 0, 0)));
            EXPECT_FALSE(p.Has(captions, ColorToRGB(clBtnFace)));
            EXPECT_TRUE(p.Has(captions, RGB(0, 0, 0)));
        }
    }
    // In every style the captions lie on the cell's own colour.
    for (AdvGrid::TControlStyle style : {csClassic, csFlat, csWinXP, csBorland, csPack, csGlyph, csTheme}) {
        SCOPED_TRACE(style);
        grid->GetControlLook()->SetControlStyle(style);
        const TPicture p = Paint();
        for (int c = 1; c <= 3; ++c) {
            const TRect captions(CW * c + 22, 2 * RH + 1, CW * (c + 1) - 2, 4 * RH - 2);
            EXPECT_FALSE(p.HasWhere(captions, [](COLORREF k) { return k != RGB(255, 255, 255) && k != 0; })) << c;
            EXPECT_TRUE(p.Has(captions, RGB(0, 0, 0))) << c;
        }
    }
    grid->SetRowHeights(2, RH);
    // The node colour's rows in a node's box: a minus sign alone while it is
    // expanded, a plus while contracted; the flat box's frame is in it too.
    TCellNode* node = grid->GetCellNode();
    node->SetShowTree(false);
    node->SetNodeColor(clRed);
    node->SetColor(RGB(0x40, 0xC0, 0xC0));
    const auto rows = [&](COLORREF Colour) {
        grid->Invalidate();
        const TRect ink = Paint().Extent(TRect(1, 7 * RH + 1, 30, 8 * RH - 2), Colour);
        return std::pair{ink.top, ink.bottom};
    };
    const int middle = 7 * RH + RH / 2;
    struct NodeCase {
        TNodeType type;
        COLORREF colour;
        bool contracted;
        int top, bottom; // from the middle of the row
    } nodes[] = {
        {cnFlat, RGB(255, 0, 0), false, -5, 3},  {cnFlat, RGB(255, 0, 0), true, -5, 3},
        {cn3D, RGB(255, 0, 0), false, -1, -1},   {cn3D, RGB(255, 0, 0), true, -3, 1},
        {cnXP, RGB(0, 0, 0), false, -2, -2},     {cnXP, RGB(0, 0, 0), true, -4, 0},
        {cnLeaf, RGB(0, 0, 0), false, -2, -2},   {cnLeaf, RGB(0, 0, 0), true, -5, 1},
    };
    for (const NodeCase& n : nodes) {
        SCOPED_TRACE(testing::Message() << n.type << (n.contracted ? " contracted" : " expanded"));
        node->SetNodeType(n.type);
        grid->AddNode(7, 2);
        grid->SetNodeState(7, n.contracted);
        const auto [top, bottom] = rows(n.colour);
        EXPECT_EQ(top - middle, n.top);
        EXPECT_EQ(bottom - middle, n.bottom);
        grid->RemoveNode(7);
    }
}

// The background picture behind the cells: placed once (bdFixed) at its
// Left and Top, or tiled from the first column and row its Cells cover.
TEST_F(CellPainter, BackgroundPicturesFillTheCellsTheyCover)
{
    constexpr COLORREF Green = RGB(0, 255, 0);
    TBackGround* back = grid->GetBackGround();
    TBitmap* picture = back->GetBitmap();
    picture->SetSize(150, 60);
    FillRectColor(picture->GetCanvas(), TRect(0, 0, 150, 60), Green);
    const COLORREF fixedColour = Paint().Pixel(50, 30);
    back->SetLeft(50);
    back->SetTop(10);
    back->SetDisplay(bdFixed);
    // Cell (0, 1) is fixed, (1, 0) a fixed row's, (1, 1) normal; the
    // picture covers x 50 .. 199, y 10 .. 69.
    const struct {
        TBackGroundCells cells;
        bool fixedCol, fixedRow, normal;
    } cases[] = {
        {bcNormal, false, false, true},
        {bcFixed, true, true, false},
        {bcAll, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.cells));
        back->SetCells(c.cells);
        const TPicture p = Paint();
        EXPECT_EQ(p.Pixel(70, 30) == Green, c.fixedCol);
        EXPECT_EQ(p.Pixel(120, 15) == Green, c.fixedRow);
        EXPECT_EQ(p.Pixel(120, 30) == Green, c.normal);
        EXPECT_EQ(p.Pixel(100, 30) == Green, c.normal) << "from the cell's first column";
        EXPECT_EQ(p.Pixel(120, 24) == Green, c.normal) << "from the cell's first row";
        EXPECT_EQ(p.Pixel(198, 60) == Green, c.normal) << "up to the cell's last pixel";
        EXPECT_NE(p.Pixel(199, 60), Green) << "the grid line stays";
        EXPECT_NE(p.Pixel(120, 75), Green) << "below the picture";
    }
    // A cell with its own colour shows that colour instead.
    back->SetCells(bcNormal);
    grid->SetCellBrushColor(1, 1, clYellow);
    EXPECT_EQ(Paint().Pixel(120, 30), RGB(255, 255, 0));
    grid->SetCellBrushColor(1, 1, clNone);

    // Tiles of 7 x 5, red at their top-left pixel: the tiles of cell (2, 3)
    // are offset by the widths and heights of the normal columns and rows
    // before it, 100 and 48, and start one pixel left of and above the cell.
    picture->SetSize(7, 5);
    FillRectColor(picture->GetCanvas(), TRect(0, 0, 7, 5), RGB(0, 0, 255));
    picture->GetCanvas()->SetPixels(0, 0, clRed);
    back->SetDisplay(bdTile);
    const TPicture p = Paint();
    // Tile origins: x = 199 - 100 mod 7 = 197 + 7k, y = 71 - 48 mod 5 = 68 + 5k.
    EXPECT_EQ(p.Pixel(204, 73), RGB(255, 0, 0));
    EXPECT_EQ(p.Pixel(211, 78), RGB(255, 0, 0));
    EXPECT_EQ(p.Pixel(203, 73), RGB(0, 0, 255));
    EXPECT_EQ(p.Pixel(204, 72), RGB(0, 0, 255));
    // Column 1 starts the count: its tiles begin at x 99, y 23 + 5k.
    EXPECT_EQ(p.Pixel(106, 28), RGB(255, 0, 0));
    EXPECT_EQ(p.Pixel(50, 30), fixedColour) << "fixed cells keep their colour";
}

// A gradient behind the cells spans the grid's client area, not each cell.
TEST_F(CellPainter, BackgroundGradientsRunOverTheWholeGrid)
{
    const COLORREF fixedColour = Paint().Pixel(50, 60);
    TBackGround* back = grid->GetBackGround();
    back->SetColor(clRed);
    back->SetColorTo(clBlue);
    const struct {
        TBackGroundDisplay display;
        TPoint nearStart, nearEnd;
    } cases[] = {
        {bdGradientVert, TPoint(250, RH + 5), TPoint(250, 9 * RH + 10)},
        {bdGradientHorz, TPoint(CW + 5, 60), TPoint(5 * CW + 90, 60)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.display));
        back->SetDisplay(c.display);
        const TPicture p = Paint();
        const COLORREF start = p.Pixel(c.nearStart.x, c.nearStart.y);
        const COLORREF end = p.Pixel(c.nearEnd.x, c.nearEnd.y);
        EXPECT_TRUE(Between(start, clRed, clBlue));
        EXPECT_TRUE(Between(end, clRed, clBlue));
        EXPECT_GT(GetRValue(start), 150) << "near the client's start: mostly red";
        EXPECT_GT(GetBValue(end), 150) << "near its end: mostly blue";
        // Neighbouring cells meet without a jump.
        const bool vert = c.display == bdGradientVert;
        const COLORREF a = vert ? p.Pixel(250, 4 * RH - 2) : p.Pixel(3 * CW - 2, 60);
        const COLORREF b = vert ? p.Pixel(250, 4 * RH + 1) : p.Pixel(3 * CW + 1, 60);
        EXPECT_LE(std::abs(GetRValue(a) - GetRValue(b)), 8);
        EXPECT_EQ(p.Pixel(50, 60), fixedColour) << "fixed cells keep their colour";
    }
}

// The border event hands each side its own pen.
TEST_F(CellPainter, EachSideTakesThePenTheBorderPropertyEventGivesIt)
{
    grid->OnGetCellBorder = [](TObject*, int ARow, int ACol, TPen* APen, TCellBorders& Borders) {
        if (ACol == 2 && ARow == 3) {
            Borders = TCellBorders{cbLeft, cbTop, cbRight, cbBottom};
            APen->SetColor(clBlack);
        }
    };
    std::vector<std::pair<int, int>> asked;
    grid->OnGetCellBorderProp = [&](TObject*, int ARow, int ACol, TPen* Left, TPen* Top, TPen* Right, TPen* Bottom) {
        asked.push_back({ACol, ARow});
        Left->SetColor(clRed);
        Top->SetColor(clLime);
        Right->SetColor(clBlue);
        Bottom->SetColor(clFuchsia);
    };
    const TPicture p = Paint();
    EXPECT_EQ(p.Pixel(201, 84), RGB(255, 0, 0));
    EXPECT_EQ(p.Pixel(250, 73), RGB(0, 255, 0));
    EXPECT_EQ(p.Pixel(299, 84), RGB(0, 0, 255));
    EXPECT_EQ(p.Pixel(250, 94), RGB(255, 0, 255));
    EXPECT_NE(std::find(asked.begin(), asked.end(), std::make_pair(2, 3)), asked.end());
}

// A selected rich-text cell shows its text in the selection text colour,
// unless the rich text keeps its own; a row of a disjunct row selection is
// selected too.
TEST_F(CellPainter, SelectedRichTextTakesTheSelectionTextColour)
{
    const auto redText = [&](const TPicture& p) {
        return p.HasWhere(Cell(2, 3), [](COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80; });
    };
    grid->SetCells(2, 3, L"{\\rtf1\\ansi WWWW WWWW\\par}");
    grid->SetSelectionTextColor(clRed);
    EXPECT_FALSE(redText(Paint())) << "not selected";
    const struct {
        const char* what;
        std::function<void()> select;
        bool keep, red;
    } cases[] = {
        {"in the selection", [&] { grid->SetSelection({1, 3, 3, 4}); }, false, true},
        {"in the selection, the rich text keeps its colours", [&] { grid->SetSelection({1, 3, 3, 4}); }, true, false},
        {"a row of a disjunct row selection",
         [&] {
             grid->GetMouseActions()->SetDisjunctRowSelect(true);
             grid->SetOptions(grid->GetOptions() + goRowSelect);
             grid->SetRowSelect(3, true);
         },
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        grid->SetSelectionRTFKeep(c.keep);
        c.select();
        EXPECT_EQ(redText(Paint()), c.red);
        grid->SetSelection({5, 9, 5, 9});
    }
}

} // namespace
