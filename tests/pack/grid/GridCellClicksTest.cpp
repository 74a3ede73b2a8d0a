// Presses and releases on what cells hold: ratings by 9-pixel bands, jumps
// to "cell://" references, HTML check and radio controls, check boxes by
// their glyph (a header's setting the whole column), cell buttons clicked
// on the release, a touch flick and a tap, the selection grip enlarging a
// selection; anchors that are no web or mail address never reach the
// shell. The header's filter button opens the check list of the column's
// values.
#include "DataGridSupport.h"
#include "SysUtils.h"
#include <gtest/gtest.h>

using namespace datagrid_test;

namespace {

// Drives a shown grid with mouse messages in client coordinates. SendMessageW on a window of the
// same thread calls its window procedure directly, so the grid's handler has already run when
// Move, Down or Up returns; only work the grid posts for later needs the message pump, which Click
// runs at its end.
struct TClickGrid : TShownGrid<> {
    TClickGrid(int cols = 5, int rows = 8) : TShownGrid<>(cols, rows) {}
    // The point is worked out from the cell's rectangle at the time of the call, so take it again
    // after the grid has scrolled or a column was resized.
    POINT Centre(int col, int row) const
    {
        const TRect r = grid->CellRect(col, row);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Both coordinates are packed into 16 bits each, which is ample for points in these small
    // windows. The keys travel as the MK_ flags of the message, not as the keyboard's real state.
    void Send(UINT msg, POINT p, WPARAM keys = 0) const
    {
        SendMessageW(grid->GetHandle(), msg, keys, MAKELPARAM(p.x, p.y));
    }
    void Move(POINT p, WPARAM keys = 0) const { Send(WM_MOUSEMOVE, p, keys); }
    // A press always carries MK_LBUTTON, as Windows sends it, while a release does not because the
    // button is already up. A Move carries no button unless told, so a test that drags must pass
    // MK_LBUTTON itself.
    void Down(POINT p, WPARAM keys = 0) const { Send(WM_LBUTTONDOWN, p, MK_LBUTTON | keys); }
    void Up(POINT p, WPARAM keys = 0) const { Send(WM_LBUTTONUP, p, keys); }
    // The move comes before the press so that the grid can settle what the pointer is over, as
    // with a real mouse. This moves the user's real pointer too and leaves it there.
    void Click(POINT p) const
    {
        // Lists that close on a press elsewhere read the real cursor.
        const POINT screen = grid->ClientToScreen(p);
        SetCursorPos(screen.x, screen.y);
        Move(p);
        Down(p);
        Up(p);
        Application->ProcessMessages();
    }
};

} // namespace

TEST(GridCellClicks, ARatingTakesHalfStarsFromNinePixelBands)
{
    struct Case {
        int dx;
        double rating;
    };
    // A band of 9 pixels is worth half a star: 8 / 9 gives 0 bands and rating 0, 17 / 9 gives 1
    // band and 0.5, 26 / 9 gives 2 bands and 1. The pairs sit on both sides of each step, so a
    // band off by one pixel fails.
    const Case cases[] = {{0, 0}, {8, 0}, {9, 0.5}, {17, 0.5}, {18, 1}, {26, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        // A new grid for each case keeps the rating set by one press out of the next.
        TClickGrid g;
        g->SetOptions(g->GetOptions() << goEditing);
        g->SetColWidths(2, 120);
        g->AddRating(2, 3, 5, clYellow, clGray);
        std::vector<double> asked;
        g->OnRatingChange = [&](TObject*, int, int, double& rate, bool&) { asked.push_back(rate); };
        const TRect r = g->CellRect(2, 3);
        g.Click({r.left + c.dx, (r.top + r.bottom) / 2});
        // Comparing the whole vector also proves that one click asks the handler exactly once.
        EXPECT_EQ(asked, std::vector<double>{c.rating});
        EXPECT_DOUBLE_EQ(g->GetFloatCell(2, 3), c.rating);
    }
    TClickGrid g;
    g->SetOptions(g->GetOptions() << goEditing);
    g->AddRating(2, 3, 5, clYellow, clGray);
    g->SetCells(2, 3, L"2");
    g->OnRatingChange = [](TObject*, int, int, double&, bool& allow) { allow = false; };
    const TRect r = g->CellRect(2, 3);
    // Ten pixels in lies in the second band, so the press asks for 0.5; with the handler refusing,
    // the text must stay at 2.
    g.Click({r.left + 10, r.top + 4});
    EXPECT_EQ(g->GetCells(2, 3), L"2") << "a refused change keeps the value";
}

TEST(GridCellClicks, AnchorsJumpInsideTheGridOrReachTheApplication)
{
    // Thirty rows make row 13 a valid target and leave the view room to scroll to it.
    TClickGrid g(5, 30);
    // The reference names the row first and the column second, and its numbers are the grid's own
    // indexes: R13C3 ends at row 13, column 3.
    g->SetCells(1, 2, L"<a href=\"cell://R13C3\">to r13c3</a>");
    g->SetCells(1, 4, L"<a href=\"CELL://R99C1\">outside</a>");
    g->SetCells(1, 5, L"<a href=\"file:///c:/windows/system32/calc.exe\">run</a>");
    std::vector<String> clicked;
    g->OnAnchorClick = [&](TObject*, int, int, const String& a, bool&) { clicked.push_back(a); };
    // The link text starts its cell, so 6 pixels from the left edge lands on it. The rectangle is
    // read at each call because the first jump scrolls the view.
    const auto onLink = [&g](int row) {
        const TRect r = g->CellRect(1, row);
        return POINT{r.left + 6, (r.top + r.bottom) / 2};
    };
    g.Click(onLink(2));
    EXPECT_EQ(g->GetRow(), 13);
    EXPECT_EQ(g->GetCol(), 3);
    EXPECT_GT(g->GetTopRow(), 1) << "the cell is brought to the middle";
    // The jump moved both selection and view. Going back to row 1 brings rows 4 and 5 into view
    // again and gives the next checks a known row to compare with.
    g->SetRow(1);
    g->SetTopRow(1);
    g.Click(onLink(4));
    EXPECT_EQ(g->GetRow(), 1) << "a reference outside the grid goes nowhere";
    g.Click(onLink(5));
    ASSERT_FALSE(clicked.empty());
    EXPECT_EQ(clicked.back(), L"file:///c:/windows/system32/calc.exe");
    EXPECT_EQ(g->GetRow(), 1) << "the anchor's cell is not selected";

    struct Case {
        const wchar_t* anchor;
        bool opens;
    };
    // The schemes http, https, ftp and mailto pass, in capitals as well. A file URL, a drive path,
    // a network path, a bare program name and a script are all refused, so the rule is a list of
    // what may open, not of what may not.
    const Case cases[] = {{L"http://x.test/", true},   {L"HTTPS://x.test", true},     {L"ftp://x.test", true},
                          {L"mailto:a@x.test", true},  {L"file:///c:/a.exe", false},  {L"c:\\a.exe", false},
                          {L"\\\\host\\share\\a.bat", false}, {L"notepad", false},   {L"javascript:x", false}};
    for (const Case& c : cases)
        EXPECT_EQ(ShellOpensAnchor(c.anchor), c.opens) << String(c.anchor).c_str();
}

TEST(GridCellClicks, AnHtmlButtonHeldDownIsLetGoWhenTheFocusLeaves)
{
    TClickGrid g;
    g->SetOptions(g->GetOptions() << goEditing);
    g->SetColWidths(1, 200);
    g->SetCells(1, 2, L"<CONTROL TYPE=\"BUTTON\" ID=\"b1\" VALUE=\"Go\" WIDTH=\"40\">");
    // The grid must really hold the focus before the press; otherwise showing the other window
    // would take no focus away from it and the test would prove nothing.
    SetForegroundWindow(g.form->Handle());
    g->SetFocus();
    const TRect r = g->CellRect(1, 2);
    g.Move({r.left + 12, r.top + 9});
    g.Down({r.left + 12, r.top + 9});
    ASSERT_TRUE(g->GetCtrlDown());
    // Another window takes the focus before the release.
    TOwned<TForm> other(New<TForm>(nullptr));
    other->SetBounds(300, 300, 200, 100);
    other->Show();
    SetForegroundWindow(other->Handle());
    ::SetFocus(other->GetHandle());
    // Focus and activation messages that are still queued are handled here, before the state is
    // read.
    Application->ProcessMessages();
    EXPECT_FALSE(g->GetCtrlDown());
    // The press never gets its release message, so a mouse capture it may have taken is given up
    // here and cannot swallow the input of later tests.
    ReleaseCapture();
}

TEST(GridCellClicks, HtmlCheckAndRadioControlsToggleOnAPress)
{
    TClickGrid g;
    g->SetOptions(g->GetOptions() << goEditing);
    g->SetColWidths(1, 200);
    // The value is neither TRUE nor FALSE on purpose: the first press must write TRUE, and only
    // the second one FALSE.
    g->SetCells(1, 2, L"<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"maybe\" WIDTH=\"20\">");
    g->SetCells(1, 3, L"<CONTROL TYPE=\"RADIO\" ID=\"r1\" VALUE=\"TRUE\" WIDTH=\"20\">"
                      L"<CONTROL TYPE=\"RADIO\" ID=\"r2\" VALUE=\"FALSE\" WIDTH=\"20\">");
    std::vector<String> clicks;
    g->OnControlClick = [&](TObject*, int, int, const String& id, const String&, const String& value) {
        clicks.push_back(id + L" " + value);
    };
    // The state of such a control lives in the cell's own text, so the checks below search the
    // text for the rewritten VALUE attribute.
    const TRect r2 = g->CellRect(1, 2);
    g.Click({r2.left + 9, r2.top + 9});
    EXPECT_NE(g->GetCells(1, 2).find(L"VALUE=\"TRUE\""), String::npos) << g->GetCells(1, 2).c_str();
    g.Click({r2.left + 9, r2.top + 9});
    EXPECT_NE(g->GetCells(1, 2).find(L"VALUE=\"FALSE\""), String::npos) << "anything but TRUE becomes TRUE, TRUE FALSE";
    // The second radio control stands 16 pixels right of the first.
    const TRect r3 = g->CellRect(1, 3);
    // The sum is 27 pixels: 3 to the first control, 16 on to the second and 8 more to reach its
    // middle.
    g.Click({r3.left + 3 + 16 + 8, r3.top + 9});
    const String radios = g->GetCells(1, 3);
    EXPECT_NE(radios.find(L"ID=\"r1\" VALUE=\"FALSE\""), String::npos) << radios.c_str();
    EXPECT_NE(radios.find(L"ID=\"r2\" VALUE=\"TRUE\""), String::npos) << radios.c_str();
    // Setting r2 clears r1 in the text, but only the control that was pressed raises the event, so
    // r1 does not appear here.
    EXPECT_EQ(clicks, (std::vector<String>{L"c1 TRUE", L"c1 FALSE", L"r2 TRUE"}));
    EXPECT_EQ(g->GetRow(), 1) << "a press on a control selects nothing";
}

TEST(GridCellClicks, CheckBoxesToggleByTheirGlyphAndAHeaderBoxSetsTheColumn)
{
    TClickGrid g;
    g->SetOptions(g->GetOptions() << goEditing);
    g->GetMouseActions()->SetPreciseCheckBoxCheck(true);
    g->GetMouseActions()->SetCheckAllCheck(true);
    g->GetControlLook()->SetCheckAlwaysActive(true);
    // The loop starts at row 0, which gives the header its own box; that box is the one that sets
    // the column.
    for (int r = 0; r < 8; ++r)
        g->AddCheckBox(2, r, false, false);
    std::vector<int> clicked;
    // Packs row and state into one number: 3 means row 3 was checked, -3 would mean it was
    // unchecked. Row 0 gives 0 for either state, so the header's state is not told by this vector.
    g->OnCheckBoxClick = [&](TObject*, int, int row, bool state) { clicked.push_back(state ? row : -row); };
    const TRect r3 = g->CellRect(2, 3);
    g.Click({r3.right - 4, (r3.top + r3.bottom) / 2});
    // Starting from true means the check below passes only if the call really writes false.
    bool state = true;
    g->GetCheckBoxState(2, 3, state);
    EXPECT_FALSE(state) << "beside the glyph";
    g.Click({r3.left + 6, r3.top + 6});
    g->GetCheckBoxState(2, 3, state);
    EXPECT_TRUE(state);
    const TRect h = g->CellRect(2, 0);
    g.Click({h.left + 6, h.top + 6});
    for (int r = 1; r < 8; ++r) {
        g->GetCheckBoxState(2, r, state);
        EXPECT_TRUE(state) << r;
    }
    // Two events in all: the glyph in row 3 and the header's box. The press beside the glyph
    // raises none, and neither do the seven rows that the header sets.
    EXPECT_EQ(clicked, (std::vector<int>{3, 0}));
}

TEST(GridCellClicks, ACellButtonClicksOnTheReleaseOverIt)
{
    TClickGrid g;
    g->SetOptions(g->GetOptions() << goEditing);
    g->AddButton(2, 3, 40, 18, L"Go", haLeft, vaTop);
    g->Repaint();
    std::vector<int> clicks;
    // Column and row become one number, so 23 stands for column 2, row 3.
    g->OnButtonClick = [&](TObject*, int c, int r) { clicks.push_back(c * 10 + r); };
    TRect b;
    // The button is smaller than its cell and may stand anywhere in it, so its rectangle is asked
    // from the grid rather than worked out from the cell.
    g->GetCellGraphicRect(2, 3, b);
    const POINT on{b.left + 4, b.top + 4};
    g.Down(on);
    EXPECT_EQ(g->GetPushedCellButton(), (TPoint{2, 3}));
    EXPECT_TRUE(clicks.empty()) << "nothing before the release";
    g.Up(on);
    EXPECT_EQ(clicks, std::vector<int>{23});
    EXPECT_EQ(g->GetPushedCellButton(), (TPoint{-1, -1}));
    // The button is pushed a second time but let go over cell (4, 6). The count stays at the one
    // click from before.
    g.Down(on);
    g.Up(g.Centre(4, 6));
    EXPECT_EQ(clicks.size(), 1u) << "a release elsewhere does not click";
}

// Follows one touch gesture from press to drag to release, then lets the flick run out on its
// timer. Each step starts from the top row the step before left behind: 20, then 22, then 32.
TEST(GridCellClicks, AFlickScrollsTenStepsAndATapTogglesACheckBox)
{
    TClickGrid g(4, 60);
    g->GetMouseActions()->SetTouchScroll(true);
    g->SetOptions(g->GetOptions() << goEditing);
    g->SetTopRow(20);
    const POINT from = g.Centre(1, 25);
    g.Down(from);
    ASSERT_NE(g->GetTouchDownPoint(), (TPoint{-1, -1}));
    // Two row heights and 3 pixels upwards: only whole rows count, so the top row goes from 20 to
    // 22 and the odd 3 pixels scroll nothing.
    const POINT to{from.x, from.y - 2 * g->GetDefaultRowHeight() - 3};
    g.Move(to, MK_LBUTTON);
    EXPECT_EQ(g->GetTopRow(), 22) << "the drag moves the view by whole rows";
    g.Up(to);
    ASSERT_NE(g->GetFlickTimer(), nullptr);
    EXPECT_TRUE(g->GetScrollEnd()) << "a flick has just started";
    // The flick is moved on by timer messages, which arrive only while the queue is pumped. The
    // count of 200 rounds of at least 5 milliseconds ends the wait if the timer never stops.
    for (int i = 0; i < 200 && g->GetFlickTimer()->GetEnabled(); ++i) {
        Application->ProcessMessages();
        Sleep(5);
    }
    // The drag left the top row at 22, and the flick's ten steps bring it to 32.
    EXPECT_EQ(g->GetTopRow(), 32) << "ten more steps away from row 0";
    EXPECT_FALSE(g->GetScrollEnd());

    g->AddCheckBox(2, 35, false, false);
    // Row 35 is in view because the top row is now 32. Press and release fall on the same point
    // with no move between them, which is what makes this a tap and not a drag.
    g.Down(g.Centre(2, 35));
    g.Up(g.Centre(2, 35));
    bool state = false;
    g->GetCheckBoxState(2, 35, state);
    EXPECT_TRUE(state) << "a tap toggles the box";
    EXPECT_EQ(g->GetTopRow(), 32);

}

// A zero default size gives a drag no step to scroll by: it scrolls nothing
// (and divides by nothing), whichever way it goes.
TEST(GridCellClicks, ATouchDragOnAGridOfZeroDefaultSizeScrollsNothing)
{
    TClickGrid g(30, 60);
    g->GetMouseActions()->SetTouchScroll(true);
    g->SetDefaultRowHeight(0);
    g->SetDefaultColWidth(0);
    // Rows and columns get real sizes one by one after the defaults were set to 0, so there are
    // cells to press and drag although the default step is zero.
    for (int r = 0; r < g->GetRowCount(); ++r)
        g->SetRowHeights(r, 20);
    for (int c = 0; c < g->GetColCount(); ++c)
        g->SetColWidths(c, 60);
    // These two conditions make sure that there is somewhere to scroll to; without them a view
    // that stands still could just mean that everything already fits.
    ASSERT_LT(g->GetVisibleRowCount() + g->GetFixedRows(), g->GetRowCount()) << "the grid could scroll";
    ASSERT_LT(g->GetVisibleColCount() + g->GetFixedCols(), g->GetColCount());
    g->SetTopRow(20);
    g->SetLeftCol(10);
    const POINT from = g.Centre(12, 25);
    // The first drag goes 65 pixels up, more than three rows of 20, and the second 130 pixels
    // left, more than two columns of 60. Steps taken from the real sizes would move the view in
    // both cases.
    for (const POINT to : {POINT{from.x, from.y - 65}, POINT{from.x - 130, from.y}}) {
        g.Down(from);
        g.Move(to, MK_LBUTTON);
        EXPECT_EQ(g->GetTopRow(), 20);
        EXPECT_EQ(g->GetLeftCol(), 10);
        g.Up(to);
        Application->ProcessMessages();
    }
}

TEST(GridCellClicks, TheGripEnlargesASelection)
{
    TClickGrid g;
    g->SetOptions(g->GetOptions() << goRangeSelect << goEditing);
    g->SetSelectionRectangle(true);
    g->SetSelectionResizer(true);
    g->GetNavigation()->SetAllowSmartClipboard(true);
    g->SetCells(1, 1, L"7");
    g->SetCells(1, 2, L"8");
    // The rectangle is given as left, top, right, bottom: column 1, rows 1 to 2.
    g->SetSelection({1, 1, 1, 2});
    std::vector<TGridRect> resized;
    g->OnSelectionResized = [&](TObject*, const TGridRect& from, const TGridRect& to) {
        resized.push_back(from);
        resized.push_back(to);
    };
    const TRect last = g->CellRect(1, 2);
    // The grip sits in the bottom right corner of the last selected cell, and 2 pixels inside that
    // corner hits it.
    const POINT grip{last.right - 2, last.bottom - 2};
    // The pointer must pass over the grip before the press, for it is this move that puts the grid
    // into resize mode.
    g.Move(grip);
    EXPECT_EQ(g->GetMouseSelectMode(), msResize);
    g.Down(grip);
    EXPECT_TRUE(g->GetSelectionResizing());
    g.Move(g.Centre(1, 4), MK_LBUTTON);
    g.Up(g.Centre(1, 4));
    EXPECT_EQ(g->GetSelection(), (TGridRect{1, 1, 1, 4}));
    // Each event adds two rectangles, the old one and the new one, so a size of 2 means exactly
    // one event. It is asserted so that the indexing below stays within the vector.
    ASSERT_EQ(resized.size(), 2u);
    EXPECT_EQ(resized[0], (TGridRect{1, 1, 1, 2}));
    EXPECT_EQ(resized[1], (TGridRect{1, 1, 1, 4}));
    EXPECT_FALSE(g->GetSelectionResizing());
    EXPECT_EQ(g->GetCells(1, 1), L"7") << "the cells copied at the press are pasted back from the top";
    EXPECT_EQ(g->GetCells(1, 2), L"8");
}

// --- radio groups, fixed cells as buttons, select-all ------------------------------------------

namespace {

// A press at x + plusA * (width of "A" + 16) + plusBB * (width of "BB" + 16)
// from the cell's left edge picks option chosen (-1: none).
struct TRadioCase {
    int x;
    int plusA;
    int plusBB;
    int chosen;
};

// The widths of the options' texts in the grid's font.
int GridTextWidth(TAdvStringGrid* grid, const String& text)
{
    TCanvas* canvas = grid->GetCanvas();
    // The canvas may still hold the font of whatever was painted last, so the grid's font is set
    // before measuring. It stays set on the canvas afterwards.
    canvas->GetFont()->Assign(grid->GetFont());
    return canvas->TextWidth(text);
}

} // namespace

TEST(GridCellClicks, ARadioGroupPicksTheOptionUnderThePress)
{
    // Spans are (0, wA + 16) and (wA + 16, wA + 16 + wBB + 16), both ends
    // excluded: the radio size is 16 under the XP control style.
    const TRadioCase cases[] = {{0, 0, 0, -1}, {1, 0, 0, 0},  {-1, 1, 0, 0},  {0, 1, 0, -1},
                                {1, 1, 0, 1},  {-1, 1, 1, 1}, {0, 1, 1, -1}, {5, 1, 1, -1}};
    // With wA the width of "A", the third case presses at wA + 15, the last pixel of the first
    // option; the fourth at wA + 16, the border that belongs to neither; the fifth at wA + 17, the
    // first pixel of the second.
    for (const TRadioCase& c : cases) {
        TClickGrid g;
        g->SetOptions(g->GetOptions() << goEditing);
        // The style is fixed because the size of the radio glyph, and with it the 16 in every
        // span, depends on it.
        g->GetControlLook()->SetControlStyle(csWinXP);
        g->SetColWidths(2, 200);
        g->SetCells(1, 1, L"elsewhere");
        TStringList options;
        options.Add(L"A");
        options.Add(L"BB");
        g->SetCells(2, 3, L"");
        g->AddRadio(2, 3, 1, -1, &options);
        std::vector<int> clicks;
        g->OnRadioClick = [&](TObject*, int ACol, int ARow, int AIdx) {
            EXPECT_EQ(ACol, 2);
            EXPECT_EQ(ARow, 3);
            clicks.push_back(AIdx);
        };
        const int x = c.x + c.plusA * (GridTextWidth(g.grid, L"A") + 16) +
                      c.plusBB * (GridTextWidth(g.grid, L"BB") + 16);
        SCOPED_TRACE(x);
        const TRect r = g->CellRect(2, 3);
        g.Click({r.left + x, (r.top + r.bottom) / 2});
        // The start value is neither an option nor the -1 for none, so the checks below prove that
        // the call filled it in.
        int index = -2;
        g->GetRadioIdx(2, 3, index);
        if (c.chosen < 0) {
            EXPECT_TRUE(clicks.empty());
            EXPECT_EQ(g->GetCells(2, 3), L"");
            EXPECT_EQ(index, -1);
        } else {
            EXPECT_EQ(clicks, std::vector<int>{c.chosen});
            // Picking an option also writes its text into the cell; a press that picks none leaves
            // the cell empty.
            EXPECT_EQ(g->GetCells(2, 3), c.chosen == 0 ? L"A" : L"BB");
            EXPECT_EQ(index, c.chosen);
        }
        EXPECT_EQ(g->GetCol(), 2) << "the group's cell becomes current either way";
        EXPECT_EQ(g->GetRow(), 3);
    }
}

// The options share the cell's height in lines of equal size, and the line under the press is the
// option picked. Editing is left off at first, so the same press is tried once without effect and
// once with the radio control set always active.
TEST(GridCellClicks, AVerticalRadioGroupStacksItsOptionsAndNeedsAnEditableCell)
{
    TClickGrid g;
    g->GetControlLook()->SetControlStyle(csWinXP);
    g->SetRowHeights(3, 80);
    TStringList options;
    options.Add(L"one");
    options.Add(L"two");
    options.Add(L"three");
    g->SetCells(2, 3, L"");
    g->AddRadio(2, 3, 0, 0, &options);
    const TRect r = g->CellRect(2, 3);
    TCanvas* canvas = g->GetCanvas();
    canvas->GetFont()->Assign(g->GetFont());
    // A line is as high as the taller of the 16-pixel radio glyph and the text, so the points
    // below hold for any font size that fits the row.
    const int line = std::max(16, canvas->TextHeight(L"gh"));
    // Two lines and 2 pixels down is just inside the third option, index 2.
    g.Click({r.left + 8, r.top + 2 * line + 2});
    EXPECT_EQ(g->GetCells(2, 3), L"") << "not editable: the press changes nothing";
    g->GetControlLook()->SetRadioAlwaysActive(true);
    g.Click({r.left + 8, r.top + 2 * line + 2});
    EXPECT_EQ(g->GetCells(2, 3), L"three");
    int index = -1;
    g->GetRadioIdx(2, 3, index);
    EXPECT_EQ(index, 2);
    // One pixel above the end of the first line still belongs to the first option.
    g.Click({r.left + 8, r.top + line - 1});
    EXPECT_EQ(g->GetCells(2, 3), L"one");
    // Three lines and 1 pixel down is past the last option, yet inside the cell as long as the
    // row's 80 pixels exceed three lines. With lines of 16 the press lands at 49.
    g.Click({r.left + 8, r.top + 3 * line + 1});
    EXPECT_EQ(g->GetCells(2, 3), L"one") << "below the last option nothing changes";
}

TEST(GridCellClicks, FixedCellsPressLikeButtonsOnlyWithA3DBorder)
{
    for (const bool ctl3D : {true, false}) {
        SCOPED_TRACE(ctl3D);
        TClickGrid g;
        g->SetFixedAsButtons(true);
        g->SetCtl3D(ctl3D);
        g.Down(g.Centre(2, 0));
        EXPECT_EQ(g->GetPushedCellButton(), ctl3D ? TPoint(2, 0) : TPoint(-1, -1));
        g.Up(g.Centre(2, 0));
        EXPECT_EQ(g->GetPushedCellButton(), TPoint(-1, -1));
        // The styles are read from the window itself, with the handle asked anew after the border
        // was changed, so they show what Windows really draws.
        const LONG style = GetWindowLongW(g->GetHandle(), GWL_STYLE);
        const LONG exStyle = GetWindowLongW(g->GetHandle(), GWL_EXSTYLE);
        EXPECT_EQ((exStyle & WS_EX_CLIENTEDGE) != 0, ctl3D) << "a sunken edge only in 3-D";
        EXPECT_EQ((style & WS_BORDER) != 0, !ctl3D) << "else a flat line";
    }
}

// An expand cell takes a press like a button cell: it is selected, and a
// press beside the glyph goes on as a plain cell press and selects the cell.
TEST(GridCellClicks, APressOnAnExpandCellSelectsItOnAndBesideTheGlyph)
{
    TClickGrid g;
    g->AddExpand(2, 3, 60);
    g->AddExpand(3, 5, 60);
    std::vector<std::pair<int, int>> clicked;
    // The event passes the row before the column; the pairs are stored as column, row to match the
    // rest of the test.
    g->OnClickCell = [&](TObject*, int ARow, int ACol) { clicked.push_back({ACol, ARow}); };

    const TRect cell = g->CellRect(3, 5);
    // The bottom left of the cell lies away from the glyph, so no button is pushed and the press
    // counts as one on a plain cell.
    g.Click({cell.left + 5, cell.bottom - 4});
    EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), TPoint(3, 5));
    EXPECT_EQ(clicked, (std::vector<std::pair<int, int>>{{3, 5}}));
    EXPECT_EQ(g->GetPushedCellButton(), TPoint(-1, -1));

    clicked.clear();
    TRect glyph;
    g->GetExpandButtonRect(2, 3, glyph);
    const POINT onGlyph{(glyph.left + glyph.right) / 2, (glyph.top + glyph.bottom) / 2};
    // Asked with the selection forced, a hidden selection shows again.
    g->HideSelection();
    ASSERT_TRUE(g->IsSelectionHidden());
    // Press and release are sent apart here, so that the pushed state and the returned selection
    // can be seen while the button is still down.
    g.Down(onGlyph);
    EXPECT_EQ(g->GetPushedCellButton(), TPoint(2, 3));
    EXPECT_FALSE(g->IsSelectionHidden()) << "selected as it is pushed";
    g.Up(onGlyph);
    EXPECT_EQ(clicked, (std::vector<std::pair<int, int>>{{2, 3}}));
}

// A click on the glyph opens the row to the expanded height and the next
// one closes it to the height it had; the handler hears of it first, with
// the column as shown.
TEST(GridCellClicks, AClickOnTheExpandGlyphSizesTheRow)
{
    // The clicks below move the real pointer, so its place is kept and put back at the end.
    POINT pointer{};
    GetCursorPos(&pointer);
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "a hidden column before it" : "all columns shown");
        TClickGrid g;
        // With column 1 hidden, real column 3 is shown as column 2. The expand methods of the grid
        // take the real number, while the event handler is given the shown one.
        const int realCol = hidden ? 3 : 2; // shown as column 2 either way
        if (hidden)
            g->HideColumn(1);
        g->SetRowHeights(3, 25);
        g->AddExpand(realCol, 3, 60);
        std::vector<std::pair<bool, int>> heard; // state, row height as the handler sees it
        g->OnExpandClick = [&](TObject*, int ACol, int ARow, bool Expanded) {
            EXPECT_EQ(TPoint(ACol, ARow), TPoint(2, 3));
            heard.push_back({Expanded, g->GetRowHeights(3)});
        };
        const struct {
            bool expanded;
            int height;
        } clicks[] = {{true, 60}, {false, 25}, {true, 60}};
        for (const auto& c : clicks) {
            // The glyph's rectangle is asked again before each click, since the click before it
            // changed the row's height and may have moved the glyph.
            TRect glyph;
            g->GetExpandButtonRect(realCol, 3, glyph);
            const int before = g->GetRowHeights(3);
            g.Click({(glyph.left + glyph.right) / 2, (glyph.top + glyph.bottom) / 2});
            EXPECT_EQ(g->GetExpandState(realCol, 3), c.expanded);
            EXPECT_EQ(g->GetRowHeights(3), c.height);
            ASSERT_FALSE(heard.empty());
            // The handler must have seen the height from before the click. The three clicks give
            // expanded at 25, closed at 60 and expanded at 25 again.
            EXPECT_EQ(heard.back(), std::make_pair(c.expanded, before));
        }
        EXPECT_EQ(heard.size(), 3u);
    }
    SetCursorPos(pointer.x, pointer.y);
}

// The base grid lays columns out left to right in both reading orders, so
// the press handed on lands in the block's base cell either way.
TEST(GridCellClicks, APressOnACoveredCellOfABlockSelectsItsBaseCellInBothReadingOrders)
{
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        TClickGrid g;
        g->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        // The block starts at column 1, row 2 and is three columns wide and one row high, so cell
        // (3, 2) is covered and (1, 2) is its base.
        g->MergeCells(1, 2, 3, 1);
        std::vector<std::pair<int, int>> clicked;
        g->OnClickCell = [&](TObject*, int ARow, int ACol) { clicked.push_back({ACol, ARow}); };
        // The qualified call takes the base grid's rectangle for cell (3, 2) itself, so the press
        // lands on the covered cell's own place rather than on the block as a whole.
        const TRect covered = g->TStringGrid::CellRect(3, 2);
        g.Click({(covered.left + covered.right) / 2, (covered.top + covered.bottom) / 2});
        EXPECT_EQ(g->GetCol(), 1);
        EXPECT_EQ(g->GetRow(), 2);
        ASSERT_FALSE(clicked.empty());
        EXPECT_EQ(clicked.back(), std::make_pair(1, 2)) << "events name the base cell";
    }
}

namespace {

// Records each notification as state and row instead of passing it on: the override does not call
// the base method, so whatever that does is left out here.
struct TExportRecordingGrid : TAdvStringGrid {
    using TAdvStringGrid::TAdvStringGrid;
    std::vector<std::pair<int, int>> notes;
    void ExportNotification(int AState, int ARow) override { notes.push_back({AState, ARow}); }
};

} // namespace

TEST(GridCellClicks, SelectAllFromTheCornerNotifiesLikeAnExportThatEndsAtOnce)
{
    // TClickGrid is bound to the default grid class, so this test shows its own class through
    // TShownGrid and sends the three messages by hand.
    TShownGrid<TExportRecordingGrid> g(5, 8);
    g->SetOptions(g->GetOptions() << goRangeSelect);
    g->GetMouseActions()->SetAllSelect(true);
    const TRect corner = g->CellRect(0, 0);
    const POINT p{(corner.left + corner.right) / 2, (corner.top + corner.bottom) / 2};
    SendMessageW(g->GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    // The move over the corner must already have set the select-all mode, because the press acts
    // on the mode it finds.
    ASSERT_EQ(g->GetMouseSelectMode(), msAll);
    SendMessageW(g->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageW(g->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    // Row 0 and column 0 are fixed and stay out: of 5 columns and 8 rows, columns 1 to 4 and rows
    // 1 to 7 are selected.
    EXPECT_EQ(g->GetSelection(), (TGridRect{1, 1, 4, 7}));
    // The pairs are state and row. Only the middle one names a row, the last one, 7; there is no
    // notification for each row in between.
    const std::vector<std::pair<int, int>> expected{{0, -1}, {1, 7}, {3, -1}};
    EXPECT_EQ(g->notes, expected);
}

// --- the header's filter button ------------------------------------------------------------

namespace {

// A grid of three columns with the given values in column 1 below the header row, one row for each
// value. Sorting by header is switched on as well, so the tests can tell a press on the filter
// button from one that sorts.
struct TFilterGrid : TClickGrid {
    explicit TFilterGrid(const std::vector<String>& values) : TClickGrid(3, static_cast<int>(values.size()) + 1)
    {
        for (size_t i = 0; i < values.size(); ++i)
            grid->SetCells(1, static_cast<int>(i) + 1, values[i]);
        grid->SetFilterDropDownAuto(true);
        grid->SetFilterDropDownCheck(true);
        grid->GetSortSettings()->SetShow(true);
    }
    // Eight pixels in from the right edge and 5 down lies on the button: the rightmost 3 pixels
    // are not part of it, nor is a point 20 pixels in or one 25 pixels down.
    POINT Button(int col) const
    {
        const TRect r = grid->CellRect(col, 0);
        return {r.right - 8, r.top + 5};
    }
    // Lists the open check list's entries in order, each with + in front if checked and - if not,
    // so one comparison covers texts, order and checks.
    std::vector<String> Items() const
    {
        std::vector<String> items;
        TDropCheckList* list = grid->GetDropCheckList();
        for (int i = 0; i < list->Count(); ++i)
            items.push_back((list->GetChecked(i) ? L"+" : L"-") + list->GetItems()->Get(i));
        return items;
    }
};

} // namespace

TEST(GridCellClicks, TheFilterButtonOpensTheCheckListOfTheColumnsValues)
{
    // The value that occurs twice must appear once in the list, and the list comes out sorted
    // although the rows are not.
    TFilterGrid g({L"Intel Core", L"ARM", L"Intel Core", L"RISC V"});
    TFilterData* f = g->GetFilter()->Add();
    f->SetColumn(1);
    // The bar separates two accepted values, and the quotes hold the one with a blank together.
    // The list must therefore open with these two checked and the third value unchecked.
    f->SetCondition(L"\"Intel Core\"|ARM");
    std::vector<int> shown, closed;
    g->OnFilterShow = [&](TObject*, int c, bool&) { shown.push_back(c); };
    g->OnFilterClose = [&](TObject*, int c) { closed.push_back(c); };
    g.Click(g.Button(1));
    ASSERT_EQ(g->GetOpenFilterList(), g->GetDropCheckList());
    EXPECT_EQ(g.Items(), (std::vector<String>{L"+ARM", L"+Intel Core", L"-RISC V"}))
        << "values with blanks checked through their quotes";
    EXPECT_EQ(shown, std::vector<int>{1});
    const TRect list = g->GetDropCheckList()->GetBoundsRect();
    const TRect header = g->CellRect(1, 0);
    EXPECT_EQ(list.top, header.top + 16);
    EXPECT_EQ(list.left, header.right - 16);
    // A sort would have brought ARM to row 1, so the first value still standing there shows that
    // the header was not taken for a sort click.
    EXPECT_EQ(g->GetCells(1, 1), L"Intel Core") << "the button does not sort";
    g.Click(g.Button(1));
    EXPECT_EQ(g->GetOpenFilterList(), nullptr) << "a second release on the button closes it";
    EXPECT_EQ(closed, std::vector<int>{1});
}

TEST(GridCellClicks, TheFilterListSizesAndPlacesItself)
{
    std::vector<String> many;
    // Forty values are meant to need more height than the grid has, so the automatic size runs
    // into its limit.
    for (int i = 0; i < 40; ++i)
        many.push_back(L"value " + IntToStr(100 + i));
    TFilterGrid g(many);
    g->GetFilterDropDown()->SetAutoSize(true);
    g->SetColWidths(2, 300);
    g->SetColWidths(1, 120);
    g.Click(g.Button(1));
    TDropCheckList* list = g->GetDropCheckList();
    ASSERT_TRUE(list->GetVisible());
    EXPECT_EQ(list->GetHeight(), g->GetHeight() - g->GetRowHeights(0)) << "as high as the grid below row 0";
    g.Click(g.Button(1));

    // Near the right edge the list moves left to end at the column's edge.
    g->SetColWidths(2, 50);
    // Column 2 now ends about 500 pixels to the right, so a list hung below its button at the
    // usual place would not fit in the window.
    g->SetColWidths(1, 450);
    g.Click(g.Button(2));
    ASSERT_TRUE(list->GetVisible());
    EXPECT_EQ(list->GetLeft() + list->GetWidth(), g->CellRect(2, 0).right);

    // A release left of the button strip or in its rightmost 3 pixels opens nothing.
    g.Click(g.Button(2));
    const TRect h = g->CellRect(1, 0);
    for (POINT p : {POINT{h.right - 2, h.top + 5}, POINT{h.right - 20, h.top + 5}}) {
        g.Click(p);
        EXPECT_EQ(g->GetOpenFilterList(), nullptr);
    }

    // A grid hardly taller than its title row leaves less than nothing below
    // it once the scroll bar is taken off: the list still shows one item.
    g->SetHeight(g->GetRowHeights(0) + 4);
    // The new height has to reach the grid before the button is clicked, since the list is sized
    // from it.
    Application->ProcessMessages();
    g.Click(g.Button(1));
    ASSERT_TRUE(list->GetVisible());
    EXPECT_GE(list->GetClientHeight(), list->GetItemHeight());
}

TEST(GridCellClicks, BesideTheButtonOfATallHeaderAReleaseNeitherOpensTheListNorSorts)
{
    // The values are out of order on purpose, so a sort set off by mistake would show.
    TFilterGrid g({L"b", L"a", L"c"});
    g->SetRowHeights(0, 40);
    const TRect h = g->CellRect(1, 0);
    // Below the button's top 19 pixels, and in the header's rightmost 3.
    for (const POINT p : {POINT{h.right - 8, h.top + 25}, POINT{h.right - 2, h.top + 5}}) {
        g.Click(p);
        EXPECT_EQ(g->GetOpenFilterList(), nullptr);
        // The header's own text is read back from the grid rather than assumed, as only the rows
        // below it matter here.
        EXPECT_EQ(ColumnTexts(g.grid, 1), (std::vector<String>{g->GetCells(1, 0), L"b", L"a", L"c"}));
    }
    // The header's middle does sort: the release above sorted nothing by choice.
    g.Click({(h.left + h.right) / 2, h.top + 25});
    EXPECT_EQ(ColumnTexts(g.grid, 1), (std::vector<String>{g->GetCells(1, 0), L"a", L"b", L"c"}));
}

TEST(GridCellClicks, OnFilterShowMayRefuseTheList)
{
    TFilterGrid g({L"a", L"b", L"c"});
    g->OnFilterShow = [](TObject*, int, bool& allow) { allow = false; };
    g.Click(g.Button(1));
    EXPECT_EQ(g->GetOpenFilterList(), nullptr);
    EXPECT_EQ(g->GetCells(1, 1), L"a") << "nor does it sort";
}

// The shift a press reports holds one modifier, Alt over Shift over Ctrl;
// a press on a header near a column border sizes and clicks no cell.
TEST(GridCellClicks, APressReportsOneModifierAndAHeaderBorderPressClicksNoCell)
{
    TClickGrid g;
    // With the grid as a drag source, a press on the selected cell takes the path whose reported
    // shift is under test.
    g->GetDragDropSettings()->SetOleDropSource(true);
    g->SetOptions(g->GetOptions() + goColSizing);
    std::vector<TShiftState> shifts;
    g->OnMouseDown = [&](TObject*, TMouseButton, TShiftState Shift, int, int) { shifts.push_back(Shift); };
    // Keys sent, then taken in until this thread's key state shows them:
    // under load the input can lag the pump, a key an earlier test left down
    // must be up before the first press, and a key sent before the window's
    // first focus has settled can be lost (seen when this test runs first):
    // a key whose state does not show is sent again.
    const auto keys = [](std::initializer_list<WORD> Keys, bool Up) {
        const auto send = [&] {
            for (WORD k : Keys) {
                // A key already in the wanted state is skipped, so sending again touches only
                // those that have not come through.
                if (((GetKeyState(k) & 0x8000) != 0) != Up)
                    continue;
                INPUT in{};
                in.type = INPUT_KEYBOARD;
                in.ki.wVk = k;
                // The scan code is filled in as a real keyboard would do, for code that looks at
                // it rather than at the virtual key.
                in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(k, MAPVK_VK_TO_VSC));
                in.ki.dwFlags = Up ? KEYEVENTF_KEYUP : 0;
                SendInput(1, &in, sizeof in);
            }
        };
        const auto shown = [&] {
            for (WORD k : Keys)
                if (((GetKeyState(k) & 0x8000) != 0) == Up)
                    return false;
            return true;
        };
        send();
        // The comma pumps the queue before each look, because GetKeyState follows only the
        // messages this thread has taken out. There are at most 500 waits of 20 milliseconds,
        // about 10 seconds, and the keys are sent again after every 50 waits. New input ends a
        // wait early.
        for (int wait = 1; wait <= 500 && (Application->ProcessMessages(), !shown()); ++wait) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            if (wait % 50 == 0)
                send();
        }
        ASSERT_TRUE(shown()) << "the keys' state never came";
    };
    // GetAsyncKeyState tells whether a key is down now, whatever this thread has read so far, so
    // keys left down by earlier tests are found and let go here.
    for (WORD k : {VK_CONTROL, VK_SHIFT, VK_MENU})
        if (GetAsyncKeyState(k) & 0x8000)
            keys({k}, true);
    struct Case {
        const char* name;
        std::initializer_list<WORD> held;
        TShiftState shift;
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"Ctrl", {VK_CONTROL}, {ssCtrl}},
        {"Ctrl and Shift", {VK_CONTROL, VK_SHIFT}, {ssShift}},
        {"Alt and Shift", {VK_MENU, VK_SHIFT}, {ssAlt}},
    };
    for (const Case& c : cases) {
        // A press on the selected cell of a drag source reports the shift itself.
        g->FocusCell(2, 3);
        shifts.clear();
        keys(c.held, false);
        g.Down(g.Centre(2, 3));
        // The keys are let go straight after the press and before any assertion, so a failing case
        // does not leave a modifier held down for the whole desktop.
        keys(c.held, true);
        g.Up(g.Centre(2, 3));
        Application->ProcessMessages();
        ASSERT_EQ(shifts.size(), 1u) << c.name;
        EXPECT_TRUE(shifts[0] == c.shift) << c.name;
    }
    g->GetDragDropSettings()->SetOleDropSource(false);
    g->OnMouseDown = nullptr;
    std::vector<TPoint> clicked;
    g->OnClickCell = [&](TObject*, int ARow, int ACol) { clicked.push_back({ACol, ARow}); };
    const TRect header = g->CellRect(2, 0);
    const int y = (header.top + header.bottom) / 2;
    // Pressed and let go where it was pressed, the pointer left alone.
    const auto click = [&](int x) {
        g.Move({x, y});
        g.Down({x, y});
        g.Up({x, y});
        Application->ProcessMessages();
    };
    // One and 3 pixels from the left border and 3 from the right one all count as sizing the
    // column, so none of them clicks the cell.
    for (int x : {header.left + 1, header.left + 3, header.right - 3})
        click(x);
    EXPECT_TRUE(clicked.empty()) << clicked.size();
    // The fourth pixel is the first that counts as the cell. With the click in the middle that
    // makes two events, both naming column 2 in row 0.
    click(header.left + 4);
    click((header.left + header.right) / 2);
    EXPECT_EQ(clicked, (std::vector<TPoint>{{2, 0}, {2, 0}}));
}

// An anchor is looked for where the cell paints it: in the cell's own font
// (set by the colour event here), for the press and for the pointer alike.
TEST(GridCellClicks, AnchorsAreFoundInTheFontTheirCellIsPaintedIn)
{
    // Each way a cell comes to be painted larger than the grid's font.
    struct Way {
        const char* name;
        int col, row;
        // A plain function pointer takes only lambdas without captures, which is why the colour
        // handler below names its column and row as fixed numbers.
        void (*make)(TAdvStringGrid*);
        // Tells which of the grid's fonts the painted text starts from, so that the test measures
        // with the same typeface.
        bool fixedFont;
    };
    const Way ways[] = {
        {"the colour event", 2, 3,
         [](TAdvStringGrid* g) {
             g->OnGetCellColor = [](TObject*, int ARow, int ACol, TGridDrawState, TBrush*, TFont* AFont) {
                 if (ACol == 2 && ARow == 3)
                     AFont->SetSize(28);
             };
         },
         false},
        {"a footer row", 2, 7,
         [](TAdvStringGrid* g) {
             g->SetFixedFooters(1);
             g->GetFixedFont()->SetSize(28);
         },
         true},
        {"a fixed right column", 4, 3,
         [](TAdvStringGrid* g) {
             g->SetFixedRightCols(1);
             g->GetFixedFont()->SetSize(28);
         },
         true},
    };
    for (const Way& way : ways) {
        TClickGrid g(5, 8);
        // The cell is made large enough for the link to be seen and pressed at size 28.
        g->SetColWidths(way.col, 450);
        g->SetRowHeights(way.row, 60);
        g->SetCells(way.col, way.row, L"MMMMMMMM <a href=\"x\">go</a>");
        way.make(g.grid);
        std::vector<String> clicked, entered;
        g->OnAnchorClick = [&](TObject*, int, int, const String& a, bool& autoHandle) {
            clicked.push_back(a);
            // Refusing the automatic handling keeps the grid from doing anything with the anchor
            // after the event.
            autoHandle = false;
        };
        g->OnAnchorEnter = [&](TObject*, int, int, const String& a) { entered.push_back(a); };
        // Text is measured on a bitmap of its own, so the font left on the grid's canvas cannot
        // help the grid find the link.
        TOwned<TBitmap> measure(New<TBitmap>());
        measure->GetCanvas()->GetFont()->Assign(way.fixedFont ? g->GetFixedFont() : g->GetFont());
        measure->GetCanvas()->GetFont()->SetSize(28);
        const int lead = measure->GetCanvas()->TextWidth(L"MMMMMMMM ");
        const int link = measure->GetCanvas()->TextWidth(L"go");
        // Taking the grid's font again undoes the size of 28, and the next two widths tell where
        // the link would be in plain text.
        measure->GetCanvas()->GetFont()->Assign(g->GetFont());
        const int plainLead = measure->GetCanvas()->TextWidth(L"MMMMMMMM ");
        const int plainLink = measure->GetCanvas()->TextWidth(L"go");
        const TRect r = g->CellRect(way.col, way.row);
        const int y = (r.top + r.bottom) / 2;
        struct Case {
            const char* name;
            int x;
            bool onLink;
        };
        // Both points aim at the middle of "go": 1 pixel of margin, the width of the text before
        // it and half its own. At the plain font's widths that point falls on the large M letters,
        // where there is no link.
        const Case cases[] = {{"on the painted link", r.left + 1 + lead + link / 2, true},
                              {"where the plain font would put it", r.left + 1 + plainLead + plainLink / 2, false}};
        for (const Case& c : cases) {
            clicked.clear();
            entered.clear();
            // The pointer first leaves the cell, so that the move inside Click enters the link
            // anew and a missing or needless enter event shows in the count.
            g.Move({r.left + 2, r.bottom + 30});
            g.Click({c.x, y});
            EXPECT_EQ(clicked.size(), c.onLink ? 1u : 0u) << way.name << ": " << c.name;
            EXPECT_EQ(entered.size(), c.onLink ? 1u : 0u) << way.name << ": " << c.name;
        }
    }
}
