// Measuring cell texts as they are painted (plain, multi-line, marked-up,
// rich, rotated), the hint window that keeps to its monitor, and the balloon
// tooltip's answer to a real text request.
#include "AdvGridEditors.h"
#include "DataGridSupport.h"
#include "AdvGridHints.h"
#include "GdiHandles.h"
#include "GridHTML.h"
#include "ScopeExit.h"
#include <commctrl.h>
#include <gtest/gtest.h>

using namespace datagrid_test;

namespace {

// What the grid's font gives a plain line.
SIZE PlainExtent(TAdvStringGrid* grid, const String& text)
{
    TMemoryDC dc;
    const TSelectObject font(dc.Get(), grid->GetFont()->GetHandle());
    SIZE size{};
    GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

// The balloon tooltip's text request with the pointer at the grid's client
// point At, as the tooltip makes it; null when the grid gives no text.
const wchar_t* BalloonTextAt(TAdvStringGrid* grid, POINT At)
{
    ClientToScreen(grid->GetHandle(), &At);
    SetCursorPos(At.x, At.y);
    NMTTDISPINFOW info{};
    info.hdr.hwndFrom = grid->GetBalloonWindow();
    info.hdr.code = TTN_NEEDTEXTW;
    SendMessageW(grid->GetHandle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    return info.lpszText;
}

} // namespace

// A turned text takes the box that holds it: its two projections add on
// each axis, 12 spare (a difference of the projections would leave a text
// at 45 degrees too little room, and a square one none).
TEST(TextExtent, RotatedTextTakesItsBoundingBox)
{
    struct Case {
        TSize text;
        int angle;
        TSize expected;
    };
    const Case cases[] = {
        {{100, 20}, 0, {112, 32}},   {{100, 20}, 90, {32, 112}}, {{100, 20}, -90, {32, 112}},
        {{100, 20}, 180, {112, 32}},
        // 124 x 13 at 45 degrees: 124 cos 45 = 87.7 and 13 sin 45 = 9.2, each cut to whole pixels.
        {{124, 13}, 45, {108, 108}},
    };
    for (const Case& c : cases) {
        const TSize size = RotatedTextExtent(c.text, c.angle);
        EXPECT_EQ(size.cx, c.expected.cx) << c.angle;
        EXPECT_EQ(size.cy, c.expected.cy) << c.angle;
    }

    // A cell's text turned by 45 degrees, drawn with the cell's font, fits
    // in what the cell measures less the spare pixels.
    TFilledGrid<> g(3, 3);
    g->SetRotated(1, 1, 45);
    g->SetCells(1, 1, L"Measured text");
    const TSize size = g->GetCellTextSize(1, 1, false, false);
    TOwned<TBitmap> page(New<TBitmap>());
    page->SetPixelFormat(pf32bit);
    page->SetSize(300, 300);
    TCanvas* canvas = page->GetCanvas();
    canvas->GetBrush()->SetColor(clWhite);
    canvas->FillRect(TRect(0, 0, 300, 300));
    canvas->GetFont()->Assign(g->GetFont());
    canvas->GetFont()->SetColor(clBlack);
    canvas->GetFont()->SetOrientation(450);
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->TextOut(100, 200, L"Measured text");
    TRect ink(300, 300, 0, 0);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            if ((static_cast<const DWORD*>(page->GetScanLine(y))[x] & 0xFFFFFF) != 0xFFFFFF) {
                ink.left = std::min<LONG>(ink.left, x);
                ink.top = std::min<LONG>(ink.top, y);
                ink.right = std::max<LONG>(ink.right, x + 1);
                ink.bottom = std::max<LONG>(ink.bottom, y + 1);
            }
    ASSERT_GT(ink.Width(), 20);
    EXPECT_GE(size.cx - 12, ink.Width());
    EXPECT_GE(size.cy - 12, ink.Height());
}

TEST(TextExtent, PlainMultiLineAndRotatedCells)
{
    TFilledGrid<> g(3, 3);
    g->SetCells(1, 1, L"Measured text");
    const SIZE plain = PlainExtent(g.grid, L"Measured text");
    const SIZE gh = PlainExtent(g.grid, L"gh");
    TSize size = g->GetCellTextSize(1, 1, false, false);
    EXPECT_EQ(size.cx, plain.cx);
    EXPECT_EQ(size.cy, gh.cy);

    // Lines count only in multi-line cells; the widest line gives the width.
    g->SetCells(1, 1, L"ab\r\nlonger line");
    g->SetMultilineCells(true);
    size = g->GetCellTextSize(1, 1, false, false);
    EXPECT_EQ(size.cx, PlainExtent(g.grid, L"longer line").cx);
    EXPECT_EQ(size.cy, 2 * gh.cy);

    // Turned a quarter, width and height swap and both get 12 spare.
    g->SetRotated(2, 1, 90);
    g->SetCells(2, 1, L"Measured text");
    size = g->GetCellTextSize(2, 1, false, false);
    EXPECT_EQ(size.cx, gh.cy + 12);
    EXPECT_EQ(size.cy, plain.cx + 12);

    g->SetCells(1, 2, L"");
    size = g->GetCellTextSize(1, 2, true, false);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 0);
}

TEST(TextExtent, WrappedHeightWithinTheCellAndTheEditorsLastLine)
{
    TShownGrid<> g(3, 3);
    g->SetColWidths(1, 60);
    g->SetCells(1, 1, L"one two three four five six seven");
    const int line = PlainExtent(g.grid, L"gh").cy;
    const TSize wrapped = g->GetCellTextSize(1, 1, true, false);
    EXPECT_GE(wrapped.cy, 3 * line) << "words wrap within the cell's width";
    EXPECT_LE(wrapped.cx, 60);
    const TSize narrower = g->GetCellTextSize(1, 1, true, true);
    EXPECT_GE(narrower.cy, wrapped.cy) << "an editor button leaves less room";

    // While the cell is edited, an empty last line counts.
    g->SetOptions(g->GetOptions() + goEditing);
    g->SetCells(1, 2, L"a");
    g->FocusCell(1, 2);
    g->SetEditorMode(true);
    ASSERT_NE(g->InplaceEditor(), nullptr);
    g->InplaceEditor()->SetText(L"a\r\n");
    EXPECT_EQ(g->GetCellTextSize(1, 2, true, false).cy, 2 * line);
    g->SetEditorMode(false);
}

TEST(TextExtent, MarkedUpAndRichTexts)
{
    TShownGrid<> g(3, 3);
    g->SetColWidths(1, 200);
    g->SetCells(1, 1, L"<b>one</b>");
    g->SetCells(1, 2, L"<b>one</b><br>two");
    const TSize one = g->GetCellTextSize(1, 1, false, false);
    const TSize two = g->GetCellTextSize(1, 2, false, false);
    EXPECT_GT(one.cx, 2);
    EXPECT_GE(two.cy - 2, 2 * (one.cy - 2) - 2) << "a line break doubles the height";

    g->SetCells(2, 1, L"{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs16 Rich}");
    g->SetCells(2, 2, L"{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs48 Rich}");
    const TSize small = g->GetCellTextSize(2, 1, false, false);
    EXPECT_GT(small.cy, 4) << "rich text measures through the hidden rich edit";
    // That edit is the grid's renderer rich edit: it keeps the size asked for.
    TAdvRichEdit* renderer = nullptr;
    for (int i = 0; i < g->ComponentCount(); ++i)
        if (auto* rich = dynamic_cast<TAdvRichEdit*>(g->Components(i)))
            renderer = rich;
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(small.cy, renderer->GetReqHeight() + 4);
    EXPECT_EQ(small.cx, renderer->GetReqWidth());
    const TSize large = g->GetCellTextSize(2, 2, false, false);
    EXPECT_GT(large.cy, small.cy);
    EXPECT_EQ(large.cy, renderer->GetReqHeight() + 4);
}

TEST(TextExtent, KeepLineBreakSwitchDecidesForEveryGrid)
{
    TShownGrid<> a(3, 3);
    TShownGrid<> b(3, 3);
    a->SetColWidths(1, 200);
    b->SetColWidths(1, 200);
    a->SetCells(1, 1, L"<b>one</b>");
    a->SetCells(1, 2, L"<b>one</b>\r\ntwo");
    b->SetCells(1, 2, L"<b>one</b>\r\ntwo");
    const TSize line = a->GetCellTextSize(1, 1, false, false);
    const TSize kept = a->GetCellTextSize(1, 2, false, false);
    EXPECT_GE(kept.cy - 2, 2 * (line.cy - 2) - 2) << "a carriage return breaks the line";

    // The switch is the renderer's: turning it off on one grid joins the
    // lines of the other too, and the break becomes a blank between words.
    const TScopeExit restore([] { SetGridHTMLKeepLineBreak(true); });
    a->SetHTMLKeepLineBreak(false);
    EXPECT_FALSE(a->GetHTMLKeepLineBreak());
    EXPECT_TRUE(b->GetHTMLKeepLineBreak());
    const TSize joined = b->GetCellTextSize(1, 2, false, false);
    EXPECT_EQ(joined.cy, line.cy);
    b->SetCells(1, 1, L"<b>one</b> two");
    EXPECT_EQ(joined.cx, b->GetCellTextSize(1, 1, false, false).cx);

    // Assigning from a grid with the switch on turns it on for all again.
    TFilledGrid<> fresh(3, 3);
    a->Assign(fresh.grid);
    EXPECT_TRUE(a->GetHTMLKeepLineBreak());
    EXPECT_EQ(b->GetCellTextSize(1, 2, false, false).cy, kept.cy);
}

TEST(TextExtent, AutoSizedColumnFitsTheMeasuredText)
{
    TFilledGrid<> g(3, 4);
    g->SetCells(1, 2, L"a rather long cell text");
    g->AutoSizeCol(1, 0);
    const int need = g->GetCellTextSize(1, 2, false, false).cx;
    EXPECT_EQ(g->GetColWidths(1), need + g->GetTotalXOffset() + 2 * g->GetGridLineWidth() + 2);
}

TEST(HintWindow, StaysTwoPixelsInsideTheMonitor)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor));
    const RECT screen = monitor.rcMonitor;
    TOwned<THTMLHintWindow> hint(New<THTMLHintWindow>(nullptr));

    hint->ActivateHint({screen.right - 20, 10, screen.right, 30}, L"A hint that passes the edge");
    RECT r{};
    GetWindowRect(hint->GetHandle(), &r);
    EXPECT_EQ(r.right, screen.right - 2);
    EXPECT_EQ(r.right - r.left, hint->GetTextWidth() + 16);
    EXPECT_TRUE(IsWindowVisible(hint->GetHandle()));

    hint->ActivateHint({10, screen.bottom - 5, 20, screen.bottom}, L"line<br>below");
    GetWindowRect(hint->GetHandle(), &r);
    EXPECT_EQ(r.bottom, screen.bottom - 2);
    EXPECT_EQ(r.bottom - r.top, hint->GetTextHeight() + 4);
    EXPECT_GT(hint->GetTextHeight(), 0);

    EXPECT_EQ(GetWindowLongW(hint->GetHandle(), GWL_STYLE) & WS_BORDER, 0);
}

// The hint's frame: light along the left and top, dark along the bottom and
// right, the dark lines taking both far corners.
TEST(HintWindow, PaintsALightAndADarkEdge)
{
    TOwned<THTMLHintWindow> hint(New<THTMLHintWindow>(nullptr));
    hint->SetColor(clYellow);
    hint->ActivateHint({100, 100, 300, 120}, L"Framed");
    HWND h = hint->GetHandle();
    UpdateWindow(h);
    RECT r{};
    GetClientRect(h, &r);
    const int w = r.right, ht = r.bottom;
    ASSERT_GT(w, 8);
    ASSERT_GT(ht, 4);
    TWindowDC dc(h);
    const COLORREF light = ColorToRGB(cl3DLight), dark = ColorToRGB(cl3DDkShadow), fill = ColorToRGB(clYellow);
    ASSERT_NE(light, dark);
    const struct {
        int x, y;
        COLORREF colour;
        const char* what;
    } cases[] = {
        {0, 0, light, "top left"},
        {0, ht - 2, light, "left, one above the bottom"},
        {w - 2, 0, light, "top, one before the right"},
        {w - 1, 0, dark, "top right corner"},
        {0, ht - 1, dark, "bottom left corner"},
        {w / 2, ht - 1, dark, "bottom"},
        {w - 1, ht / 2, dark, "right"},
        {w - 1, ht - 1, dark, "bottom right"},
        {1, 1, fill, "inside"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPixel(dc.Get(), c.x, c.y), c.colour) << c.what;
}

TEST(Balloon, LongCellTextIsCutForTheTooltip)
{
    TShownGrid<> g(3, 3);
    g->GetBalloon()->SetEnable(true);
    ASSERT_NE(g->GetBalloonWindow(), nullptr);
    g->SetCells(1, 1, L"\r\n" + String(3000, L'x'));
    const TRect cell = g->CellRect(1, 1);
    const wchar_t* answer = BalloonTextAt(g.grid, {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
    ASSERT_NE(answer, nullptr);
    const String text = answer;
    EXPECT_EQ(text.size(), 2048u);
    EXPECT_EQ(text.substr(0, 2045), String(2045, L'x')) << "leading breaks dropped";
    EXPECT_EQ(text.substr(2045), L"...");
    EXPECT_EQ(g->GetBalloonTitle(), L" ");
    EXPECT_EQ(g->GetLastBalloonCell().x, 1);
    EXPECT_EQ(g->GetLastBalloonCell().y, 1);

    // The cell's own balloon and the event have the last word.
    g->AddBalloon(2, 1, L"Title", L"Own\ttext", biWarning);
    const TRect other = g->CellRect(2, 1);
    int seenCol = -1;
    g->OnCellBalloon = [&](TObject*, int ACol, int, TBalloonIcon& Icon, String& Text, String&) {
        seenCol = ACol;
        EXPECT_EQ(Icon, biWarning);
        Text += L"!";
    };
    const wchar_t* own = BalloonTextAt(g.grid, {(other.left + other.right) / 2, (other.top + other.bottom) / 2});
    EXPECT_EQ(seenCol, 2);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(String(own), L"Own text!");
    EXPECT_EQ(g->GetBalloonTitle(), L"Title");
}

TEST(Balloon, CoveredCellsOfAMergedBlockShowTheBaseCellsBalloon)
{
    TShownGrid<> g(5, 3);
    g->GetBalloon()->SetEnable(true);
    ASSERT_NE(g->GetBalloonWindow(), nullptr);
    g->SetCells(1, 1, L"block");
    g->MergeCells(1, 1, 3, 1);
    g->AddBalloon(1, 1, L"Merged", L"On the base", biWarning);
    int seenCol = -1, seenRow = -1;
    g->OnCellBalloon = [&](TObject*, int ACol, int ARow, TBalloonIcon&, String&, String&) {
        seenCol = ACol;
        seenRow = ARow;
    };
    // The pointer over the base cell and over each covered cell.
    int left = g->CellRect(0, 1).right;
    for (int part = 0; part < 3; ++part) {
        SCOPED_TRACE(part);
        POINT p{left + g->GetColWidths(1 + part) / 2, g->CellRect(0, 1).top + 3};
        left += g->GetColWidths(1 + part);
        int col = -1, row = -1;
        g->MouseToCell(p.x, p.y, col, row);
        ASSERT_EQ(col, 1 + part);
        ASSERT_EQ(row, 1);
        const wchar_t* answer = BalloonTextAt(g.grid, p);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(String(answer), L"On the base");
        EXPECT_EQ(g->GetBalloonTitle(), L"Merged");
        EXPECT_EQ(seenCol, 1);
        EXPECT_EQ(seenRow, 1);
        EXPECT_EQ(g->GetLastBalloonCell().x, 1);
    }
}
