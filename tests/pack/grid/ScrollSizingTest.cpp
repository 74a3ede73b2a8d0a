// Stretching columns, the borders a drag may size, the dialog codes, the
// scroll bars (flat, proportional, slim, in a cell) and the timed scrolls,
// through real scroll, mouse and size messages.
#include "DataGridSupport.h"
#include "AdvGridEditing.h"
#include "AdvGridFooter.h"
#include "AdvGridOverlays.h"
#include "PaintedPixels.h"
#include "PlatformProbe.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <commctrl.h>
#include <cmath>
#include <functional>
#include <map>
#include <string>

using namespace datagrid_test;
using testing_support::PumpMessages;

namespace {

// Where the columns end: the grid's lines are drawn inside its cells, so the
// cells lie side by side.
int ColumnsEnd(TAdvStringGrid* g)
{
    // The sum runs over every column from 0, so columns scrolled out of view count too.
    int end = 0;
    for (int c = 0; c < g->GetColCount(); ++c)
        end += g->GetColWidths(c);
    return end;
}

// Pumps until Done holds or a generous number of rounds has passed; the
// rounds only bound a hang, no result depends on their count.
template <class F>
void PumpUntil(F Done)
{
    // Done is tested before the first pump, so a condition that already holds returns without
    // handling a message. Running out of rounds (2000 of at least 2 ms) is not reported here; the
    // caller's next check has to notice it.
    for (int i = 0; i < 2000 && !Done(); ++i) {
        PumpMessages();
        Sleep(2);
    }
}

} // namespace

TEST(ColumnStretch, ColumnsFillTheWidthAndBadIndexesAreRefused)
{
    TShownGrid<> g(10, 5);
    g->GetColumnSize()->SetStretch(true);

    // StretchAll: equal shares, the remainder one pixel each from the left.
    g->GetColumnSize()->SetStretchAll(true);
    // Column -1 names no column in particular, and the second argument is the width to fill in
    // place of the client's.
    g->ApplyColumnStretch(-1, 655);
    EXPECT_EQ(g->GetColWidths(0), 64) << "the fixed column keeps its width";
    // 655 - 64 = 591 over nine columns is 65 each with 6 left over, so columns 1 to 6 get 66 and
    // columns 7 to 9 get 65.
    for (int c = 1; c < 10; ++c)
        EXPECT_EQ(g->GetColWidths(c), c <= 6 ? 66 : 65) << c;
    EXPECT_EQ(ColumnsEnd(g.grid), 655);

    // One column takes what the others leave, and no less than nothing.
    g->GetColumnSize()->SetStretchAll(false);
    // The other nine columns still add up to 655 - 66 = 589, so column 3 grows to 311.
    g->ApplyColumnStretch(3, 900);
    EXPECT_EQ(ColumnsEnd(g.grid), 900);
    EXPECT_GT(g->GetColWidths(3), 64);

    g->SetColWidths(3, 64);
    // With ten columns, 10 is the first index past the end. -1 is left out because it is a valid
    // argument, as used above.
    for (int bad : {-5, -2, 10, 11})
        EXPECT_THROW(g->ApplyColumnStretch(bad, -1), Exception) << bad;
    // 9 is the last valid index. A width of -1 stands for the client width, which the next check
    // compares with.
    EXPECT_NO_THROW(g->ApplyColumnStretch(9, -1));
    EXPECT_EQ(ColumnsEnd(g.grid), g->GetClientWidth());

    // The only column of a grid gets the client width; a width of nothing
    // leaves it at nothing rather than below.
    TShownGrid<> one(1, 3);
    one->StretchColumns();
    EXPECT_EQ(ColumnsEnd(one.grid), one->GetClientWidth());
    one->ApplyColumnStretch(0, 0);
    EXPECT_EQ(one->GetColWidths(0), 0);
}

// New counts stretch the columns again, whether columns come or go or rows
// bring or take a vertical bar.
TEST(ColumnStretch, NewCountsStretchTheColumnsAgain)
{
    struct Case {
        const char* name;
        bool all;
        std::function<void(TAdvStringGrid*)> change;
    };
    const Case cases[] = {
        {"two more columns, equal shares", true, [](TAdvStringGrid* g) { g->SetColCount(6); }},
        {"a column less, equal shares", true, [](TAdvStringGrid* g) { g->SetColCount(3); }},
        {"a column less, the last takes the rest", false, [](TAdvStringGrid* g) { g->SetColCount(3); }},
        {"rows that need a bar", true, [](TAdvStringGrid* g) { g->SetRowCount(200); }},
        {"rows that need a bar, the last takes the rest", false, [](TAdvStringGrid* g) { g->SetRowCount(200); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TShownGrid<> g(4, 3);
        // Four columns of 40 make 160 pixels, narrower than the grid, so there is room for the
        // stretch to hand out.
        for (int col = 0; col < 4; ++col)
            g->SetColWidths(col, 40);
        g->GetColumnSize()->SetStretch(true);
        g->GetColumnSize()->SetStretchAll(c.all);
        g->ApplyColumnStretch(-1, -1);
        // The columns must fill the width before the change, or a match afterwards would say
        // nothing about the change.
        ASSERT_EQ(ColumnsEnd(g.grid), g->GetClientWidth());
        c.change(g.grid);
        PumpMessages();
        // The client width is read anew here: a vertical bar brought by 200 rows narrows it, and
        // the columns have to fit the new width, not the one they filled before.
        EXPECT_EQ(ColumnsEnd(g.grid), g->GetClientWidth());
    }
}

TEST(ColumnStretch, TenColumnsFillAClientWidthOf650Exactly)
{
    TShownGrid<> g(10, 5);
    // With neither a border nor scroll bars the client area is as wide as the window, so the 650
    // given to SetBounds is exactly what the columns share.
    g->SetBorderStyle(bsNone);
    g->SetScrollBars(ssNone);
    g->SetBounds(0, 0, 650, 200);
    ASSERT_EQ(g->GetClientWidth(), 650);
    ASSERT_EQ(g->GetColWidths(0), 64);
    g->StretchColumns();
    // 650 - 64 = 586 over nine columns: 65 each, and the one left over to the first.
    const std::vector<int> widths = {64, 66, 65, 65, 65, 65, 65, 65, 65, 65};
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(g->GetColWidths(c), widths[static_cast<size_t>(c)]) << c;
    // This asks for the cell's rectangle rather than the stored widths, so the layout itself must
    // reach the edge as well.
    EXPECT_EQ(g->CellRect(9, 1).right, 650) << "no strip left empty at the right";

    // Stretching only the last column fills the same width.
    g->GetColumnSize()->SetStretchAll(false);
    // Column 4 goes from 65 to 30 and the first nine columns now add up to 550, which leaves 100
    // for the last one.
    g->SetColWidths(4, 30);
    EXPECT_EQ(g->CellRect(9, 1).right, 650);

    TShownGrid<> one(1, 3);
    one->SetBorderStyle(bsNone);
    one->SetScrollBars(ssNone);
    one->SetBounds(0, 0, 650, 200);
    one->StretchColumns();
    EXPECT_EQ(one->GetColWidths(0), 650);
}

TEST(ColumnStretch, AStaleColumnFromASizeMessageStretchesTheLastOne)
{
    TShownGrid<> g(5, 5);
    // The grid has columns 0 to 4, so 8 names none of them. An explicit ApplyColumnStretch with
    // such an index throws, but a stretch set off by a size message has to fall back to the last
    // column.
    g->GetColumnSize()->SetStretchColumn(8);  // set while the grid had more columns
    g->GetColumnSize()->SetStretch(true);
    // A real resize of the window: the size message must not raise.
    g->SetWidth(520);
    PumpMessages();
    EXPECT_EQ(ColumnsEnd(g.grid), g->GetClientWidth());
    EXPECT_GT(g->GetColWidths(4), 64) << "the last column took the room";
    // A width change of another column stretches again.
    g->SetColWidths(1, 30);
    EXPECT_EQ(ColumnsEnd(g.grid), g->GetClientWidth());
}

// A stretched grid resized: the bars its rows and columns need (a vertical
// one always with saVert), the columns filling the width beside a vertical
// bar that came or went with the size, and one resize event when the
// columns were stretched with no bar kept (none otherwise). Five columns of
// 64 pixels; the client is 4 pixels narrower than the window.
TEST(ColumnStretch, AResizedStretchedGridShowsTheBarsItNeedsAndFillsTheWidthBesideThem)
{
    // Each case sizes the window twice, first to from and then to to. The expectations describe
    // the grid after the second size; fills tells whether the columns can end exactly at the
    // client's edge.
    struct Case {
        const char* what;
        TScrollBarAlways always;
        int rows;
        SIZE from, to;
        bool vbar, hbar, fills;
        int events;
    };
    // Twelve rows of 22 pixels need at least 264, which fits a window 300 high but not one 150
    // high. Five rows fit in each window used here.
    const Case cases[] = {
        {"narrower, rows fit", saNone, 5, {600, 300}, {400, 300}, false, false, true, 1},
        {"rows stop fitting", saNone, 12, {600, 300}, {600, 150}, true, false, true, 1},
        {"rows fit again", saNone, 12, {600, 150}, {600, 300}, false, false, true, 1},
        {"narrower than the other columns", saNone, 5, {600, 300}, {200, 300}, false, true, false, 0},
        {"vertical bar kept, rows fit", saVert, 5, {600, 300}, {400, 300}, true, false, true, 0},
        {"vertical bar kept, rows stop fitting", saVert, 12, {600, 300}, {600, 150}, true, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TShownGrid<> g(5, c.rows);
        g->SetScrollBars(ssBoth);
        g->GetColumnSize()->SetStretch(true);
        g->SetScrollBarAlways(c.always);
        g->SetBounds(0, 0, c.from.cx, c.from.cy);
        PumpMessages();
        int events = 0;
        // The handler is attached after the first SetBounds and its messages, so the count covers
        // the second size alone.
        g->OnGridResize = [&](TObject*) { ++events; };
        g->SetBounds(0, 0, c.to.cx, c.to.cy);
        PumpMessages();
        // The window's style bits tell which system bars are really there, whatever the grid's own
        // properties say.
        const LONG style = GetWindowLongW(g->GetHandle(), GWL_STYLE);
        EXPECT_EQ((style & WS_VSCROLL) != 0, c.vbar);
        EXPECT_EQ((style & WS_HSCROLL) != 0, c.hbar);
        const int barWidth = c.vbar ? GetSystemMetrics(SM_CXVSCROLL) : 0;
        // For example, a window of 400 without a bar has a client of 396; with one it is narrower
        // by the system's bar width as well.
        EXPECT_EQ(g->GetClientWidth(), c.to.cx - 4 - barWidth);
        // In the 200 pixel window the four other columns already take 4 x 64 = 256 of a client of
        // 196. Nothing is left for the last one, so the columns overrun the edge and bring the
        // horizontal bar.
        if (c.fills) {
            EXPECT_EQ(ColumnsEnd(g.grid), g->GetClientWidth());
        }
        EXPECT_EQ(events, c.events);
    }
}

// A bar kept visible goes away when ScrollBarAlways gives it up while the
// rows and columns still fit.
TEST(ScrollBars, ABarNoLongerKeptGoesAwayWhenEverythingFits)
{
    struct Case {
        const char* what;
        TScrollBarAlways kept;
        LONG bar;
    };
    // A case looks at one style bit, so saBoth appears twice, once for each bar.
    const Case cases[] = {{"vertical", saVert, WS_VSCROLL}, {"horizontal", saHorz, WS_HSCROLL},
                          {"both, vertical", saBoth, WS_VSCROLL}, {"both, horizontal", saBoth, WS_HSCROLL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TShownGrid<> g(4, 3);
        g->SetScrollBars(ssBoth);
        g->SetScrollBarAlways(c.kept);
        PumpMessages();
        // Four columns and three rows fit the window, so the bar is there solely because it is
        // kept. Without this check the later absence would prove nothing.
        EXPECT_TRUE(GetWindowLongW(g->GetHandle(), GWL_STYLE) & c.bar);
        g->SetScrollBarAlways(saNone);
        PumpMessages();
        EXPECT_FALSE(GetWindowLongW(g->GetHandle(), GWL_STYLE) & c.bar);
    }
}

TEST(GridSizing, BordersThatADragSizes)
{
    TShownGrid<> g(6, 6);
    // A point is given relative to one cell so that the cases hold whatever the sizes are. Offsets
    // from both sides of a cell matter, because a border can be gripped from either side.
    struct Case {
        const char* name;
        bool colSizing, rowSizing;
        int col, row;
        int dx, dy;  // from the cell's top-left; negative: from its right or bottom
        bool expected;
    };
    const Case cases[] = {
        {"left edge of a header cell", true, false, 2, 0, 1, 10, true},
        {"right edge of a header cell", true, false, 2, 0, -2, 10, true},
        {"middle of a header cell", true, false, 2, 0, 30, 10, false},
        {"first normal row still sizes columns", true, false, 2, 1, 1, 10, true},
        {"deeper rows do not", true, false, 2, 3, 1, 10, false},
        {"columns off", false, false, 2, 0, 1, 10, false},
        {"top of a fixed column's cell", false, true, 0, 3, 30, 2, true},
        {"bottom of a fixed column's cell", false, true, 0, 3, 30, -3, true},
        {"middle of a fixed column's cell", false, true, 0, 3, 30, 10, false},
        {"first normal column still sizes rows", false, true, 1, 3, 30, 1, true},
        {"deeper columns do not", false, true, 3, 3, 30, 1, false},
    };
    for (const Case& c : cases) {
        // Both sizing options are cleared first, so nothing carries over from the case before.
        TGridOptions options = g->GetOptions() - goColSizing - goRowSizing;
        if (c.colSizing)
            options << goColSizing;
        if (c.rowSizing)
            options << goRowSizing;
        g->SetOptions(options);
        const TRect r = g->CellRect(c.col, c.row);
        // A dx of 1 lands one pixel inside the left edge and -2 two pixels inside the right one.
        // Zero counts as from the left.
        const int x = c.dx >= 0 ? r.left + c.dx : r.right + c.dx;
        const int y = c.dy >= 0 ? r.top + c.dy : r.bottom + c.dy;
        EXPECT_EQ(g->IsOnSizingBorder(x, y), c.expected) << c.name;
    }
    // The last case left row sizing on, so this point is refused for where it lies and not for
    // want of the option.
    EXPECT_FALSE(g->IsOnSizingBorder(g->GetClientWidth() - 1, g->GetClientHeight() - 1)) << "outside the cells";
}

// Sends WM_GETDLGCODE, the question a dialog asks a control about the keys it wants, under
// different options and with Ctrl up or down.
TEST(GridSizing, DialogCodes)
{
    TShownGrid<> g(4, 4);
    struct Case {
        const char* name;
        bool editing, rowSelect, tabs, autoGoto, ctrl;
        bool chars, tab;
    };
    const Case cases[] = {
        {"editable grid", true, false, false, false, false, true, false},
        {"read-only grid takes characters", false, false, false, false, false, true, false},
        {"row select without the option", true, true, false, false, false, false, false},
        {"row select with auto goto", true, true, false, true, false, true, false},
        {"tabs", true, false, true, false, false, true, true},
        {"tabs with Ctrl go to the dialog", true, false, true, false, true, true, false},
    };
    BYTE keys[256]{};
    for (const Case& c : cases) {
        // The three options are taken out before the case's own are added, so each case starts
        // from the same set.
        TGridOptions options = g->GetOptions() - goEditing - goRowSelect - goTabs;
        if (c.editing)
            options << goEditing;
        if (c.rowSelect)
            options << goRowSelect;
        if (c.tabs)
            options << goTabs;
        g->SetOptions(options);
        g->GetNavigation()->SetAutoGotoWhenSorted(c.autoGoto);
        GetKeyboardState(keys);
        // The high bit, 0x80, marks a key as down. SetKeyboardState changes the state of this
        // thread, and the message sent below is handled on the same thread, so the grid sees Ctrl
        // as held without a real key press.
        keys[VK_CONTROL] = c.ctrl ? 0x80 : 0;
        SetKeyboardState(keys);
        const LRESULT code = SendMessageW(g->GetHandle(), WM_GETDLGCODE, 0, 0);
        EXPECT_EQ((code & DLGC_WANTCHARS) != 0, c.chars) << c.name;
        EXPECT_EQ((code & DLGC_WANTTAB) != 0, c.tab) << c.name;
        // The arrow keys are wanted in every case, row select included.
        EXPECT_TRUE(code & DLGC_WANTARROWS) << c.name;
    }
    // The last case leaves Ctrl down in the thread's key state. It is released here so that tests
    // run afterwards do not see it held.
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
}

TEST(GridSizing, SizingOneRowWithTheMouseScalesTheOthers)
{
    TShownGrid<> g(4, 8);
    g->SetOptions(g->GetOptions() << goRowSizing);
    g->GetMouseActions()->SetAllRowSize(true);
    // The fixed row gets a height of its own, unlike the default, so the check below can tell
    // whether the scaling touched it.
    g->SetRowHeights(0, 30);
    // -1 is no row, so an event that did not come differs from one for row 0.
    int ended = -1;
    g->OnEndRowSize = [&](TObject*, int ARow) { ended = ARow; };
    // Drag the bottom border of row 2 in the fixed column 10 pixels down.
    const TRect r = g->CellRect(0, 2);
    // The middle of the fixed column keeps the press away from the column's side borders, and y
    // lies right on the border below row 2.
    const int x = (r.left + r.right) / 2;
    const int y = r.bottom;
    SendMessageW(g->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    // The border moves by 11 pixels, which takes row 2 from its default height of 22 to 33. The
    // normal rows and the default height then follow to the same value.
    SendMessageW(g->GetHandle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y + 11));
    SendMessageW(g->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(x, y + 11));
    EXPECT_EQ(g->GetRowHeights(2), 33);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(g->GetRowHeights(0), 30) << "fixed rows keep their height";
    for (int row : {1, 3, 7})
        EXPECT_EQ(g->GetRowHeights(row), 33) << row;
    EXPECT_EQ(g->GetDefaultRowHeight(), 33);
}

namespace {

// An edit link whose control is a plain edit in the grid.
class TPlainLink : public TEditLink {
public:
    using TEditLink::TEditLink;
    TEdit* edit = nullptr;
    // The control is made on the first call, with AParent as its owner. Later calls reuse it and
    // just set the parent again.
    void CreateEditor(TWinControl* AParent) override
    {
        if (!edit)
            edit = New<TEdit>(AParent);
        edit->SetParent(AParent);
    }
    // Null until CreateEditor has run.
    TWinControl* GetEditControl() override { return edit; }
};

} // namespace

TEST(GridSizing, AnOpenEditorFollowsItsCellsNewSize)
{
    TShownGrid<> g(5, 6);
    g->SetOptions(g->GetOptions() << goEditing);
    TOwned<TPlainLink> link(New<TPlainLink>(nullptr));
    g->SetEditLink(link.get());
    g->SetDefaultEditor(edCustom);
    g->FocusCell(2, 2);
    g->ShowInplaceEdit();
    ASSERT_NE(link->edit, nullptr);
    ASSERT_TRUE(link->edit->GetVisible());
    // The cell's rectangle is fetched on each call, so the editor is compared with the cell's
    // present place. The grid line lies inside the cell at its right and bottom, so the editor is
    // smaller by one line width each way.
    const auto covers = [&] {
        const TRect cell = g->CellRect(2, 2);
        const int line = g->GetGridLineWidth();
        return link->edit->GetLeft() == cell.left && link->edit->GetTop() == cell.top &&
               link->edit->GetWidth() == cell.Width() - line && link->edit->GetHeight() == cell.Height() - line;
    };
    EXPECT_TRUE(covers());
    // Widening column 1 moves the edited cell to the right, and widening column 2 changes its own
    // width. Both have to reach the open editor.
    g->SetColWidths(1, 90);
    g->SetColWidths(2, 120);
    EXPECT_TRUE(covers()) << "wider columns";
    // Row 2 changes the cell's height, and row 0 above it pushes the cell down.
    g->SetRowHeights(2, 40);
    g->SetRowHeights(0, 30);
    EXPECT_TRUE(covers()) << "taller rows";
    // The link is declared after the grid and so is destroyed first. Detaching it here keeps the
    // grid from holding a pointer to a link that is gone.
    g->SetEditLink(nullptr);
}

TEST(GridSizing, TheTextEditorClosesOverACheckBoxWhenSizesChange)
{
    TShownGrid<> g(5, 6);
    g->SetOptions(g->GetOptions() << goEditing);
    g->FocusCell(2, 2);
    g->SetEditorMode(true);
    ASSERT_TRUE(g->GetEditorMode());
    // A size change in another column is enough to make the grid look at its open editor again.
    // For a text cell that has to leave the editor open.
    g->SetColWidths(3, 80);
    EXPECT_TRUE(g->GetEditorMode()) << "a text cell keeps its editor";
    // The edited cell turns into a check box while its editor is still open; the result is checked
    // after the next size change.
    g->AddCheckBox(2, 2, false, false);
    g->SetColWidths(3, 90);
    EXPECT_FALSE(g->GetEditorMode());
}

TEST(GridSizing, TheColumnSizeEventMayRefuseADrag)
{
    TShownGrid<> g(4, 4);
    g->SetOptions(g->GetOptions() << goColSizing);
    int asked = -1;
    // Allow is passed by reference, and setting it to false refuses the sizing.
    g->OnColumnSize = [&](TObject*, int ACol, bool& Allow) {
        asked = ACol;
        Allow = false;
    };
    const TRect r = g->CellRect(1, 0);
    // The press lies on the border between columns 1 and 2, at a height inside the header row. The
    // column on its left, 1, is the one being sized.
    SendMessageW(g->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right, 5));
    SendMessageW(g->GetHandle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(r.right + 20, 5));
    SendMessageW(g->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(r.right + 20, 5));
    EXPECT_EQ(asked, 1);
    // The mouse moved 20 pixels with the button down, yet the width is still the one it started
    // with.
    EXPECT_EQ(g->GetColWidths(1), 64) << "refused: no sizing";
}

// --- scroll bars -----------------------------------------------------------------------------

TEST(ScrollBars, ProportionalThumbOfAKnownLayout)
{
    TShownGrid<> g(5, 100);
    // The figures below are worked out for a height of 300 and rows of 22, so the test ends here
    // if either differs.
    ASSERT_EQ(g->GetHeight(), 300);
    ASSERT_EQ(g->GetDefaultRowHeight(), 22);
    g->SetScrollProportional(true);
    // Fixed 1 + 23, scrolling 1 + 99 x 23 = 2278 over a height of 300:
    // e = 276 / 2278, nMax = trunc((e + 127) / (1 - e)) = 144, page 18.
    SCROLLINFO si{sizeof si, SIF_ALL};
    GetScrollInfo(g->GetHandle(), SB_VERT, &si);
    EXPECT_EQ(si.nMax, 144);
    // Windows lets a thumb travel up to nMax - nPage + 1. Here that is 144 - 18 + 1 = 127, so the
    // position still runs from 0 to 127 whatever size the thumb has.
    EXPECT_EQ(si.nPage, 18u);
    EXPECT_EQ(si.nPos, 0);
    // 50 rows down: A = 1 + 50 x 23 = 1151 of T - H = 1978, x 128 = 74.
    SendMessageW(g->GetHandle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
    // Row 1 is the first that scrolls, so a top row of 51 is 50 rows down. 1151 x 128 / 1978 is
    // 74.48, which becomes 74.
    g->SetTopRow(51);
    GetScrollInfo(g->GetHandle(), SB_VERT, &si);
    EXPECT_EQ(si.nPos, 74);

    // Off again: the normal bar, no page.
    g->SetScrollProportional(false);
    TShownGrid<> fits(5, 5);
    fits->SetScrollProportional(true);
    EXPECT_FALSE(GetWindowLongW(fits->GetHandle(), GWL_STYLE) & WS_VSCROLL) << "all rows fit: no thumb to size";
}

// Sizing the horizontal thumb first puts a shown search bar back on the
// client's bottom edge, wherever it was moved.
TEST(ScrollBars, TheHorizontalThumbPutsTheSearchBarOnTheBottomEdge)
{
    TShownGrid<> g(20, 5);
    g->GetSearchFooter()->SetVisible(true);
    PumpMessages();
    TSearchPanel* panel = g->GetSearchPanel();
    ASSERT_TRUE(panel->GetVisible());
    // An aligned panel would be placed by its alignment. Without one it stays where SetTop puts
    // it, until the grid moves it back.
    panel->SetAlign(alNone);
    panel->SetTop(10);
    g->SetScrollProportional(true);
    EXPECT_EQ(panel->GetTop(), g->GetClientHeight() - 32);
    panel->SetTop(10);
    // Scrolling sideways is a second way to have the thumb sized, so the panel is moved away again
    // before it.
    g->SetLeftCol(4);
    EXPECT_EQ(panel->GetTop(), g->GetClientHeight() - 32);
}

TEST(ScrollBars, AResizeKeepsTheThumbProportional)
{
    TShownGrid<> g(5, 100);
    g->SetScrollProportional(true);
    g->SetHeight(150);
    Application->ProcessMessages();
    // As above with a height of 150: e = 126 / 2278, nMax = 134, page 8.
    SCROLLINFO si{sizeof si, SIF_ALL};
    GetScrollInfo(g->GetHandle(), SB_VERT, &si);
    // The rows are unchanged, so just the height enters anew: 150 - 24 = 126 for e. (e + 127) / (1
    // - e) is then 134.5, cut to 134, and 134 - 8 + 1 is again 127.
    EXPECT_EQ(si.nMax, 134);
    EXPECT_EQ(si.nPage, 8u);
}

namespace {

// A stand-in for the flat scroll bar entry points that notes each call.
struct TFlatCalls {
    std::vector<std::string> names;
    std::map<UINT, INT_PTR> props;
};
// The fakes are plain functions with the system's signatures and have no object to write to, so
// they reach the record through this pointer. It must be set before a grid calls any of them.
TFlatCalls* FlatCalls = nullptr;

// Reporting success is what lets the grid go on and treat its bars as flat.
BOOL WINAPI FakeInit(HWND)
{
    FlatCalls->names.push_back("InitializeFlatSB");
    return TRUE;
}
HRESULT WINAPI FakeUninit(HWND)
{
    FlatCalls->names.push_back("UninitializeFlatSB");
    return S_OK;
}
BOOL WINAPI FakeSetProp(HWND, UINT Index, INT_PTR Value, BOOL)
{
    FlatCalls->props[Index] = Value;
    return TRUE;
}
BOOL WINAPI FakeShow(HWND, int, BOOL)
{
    FlatCalls->names.push_back("FlatSB_ShowScrollBar");
    return TRUE;
}
int WINAPI FakeSetInfo(HWND, int, LPSCROLLINFO, BOOL)
{
    FlatCalls->names.push_back("FlatSB_SetScrollInfo");
    return 0;
}

// Stands in for the lookup of an entry point by name. A name not listed gives null, the same
// answer as for a function the library lacks.
FARPROC FakeEntry(const char* Name)
{
    const std::string name = Name;
    if (name == "InitializeFlatSB")
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(FakeInit));
    if (name == "UninitializeFlatSB")
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(FakeUninit));
    if (name == "FlatSB_SetScrollProp")
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(FakeSetProp));
    if (name == "FlatSB_ShowScrollBar")
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(FakeShow));
    if (name == "FlatSB_SetScrollInfo")
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(FakeSetInfo));
    return nullptr;
}

FARPROC MissingEntry(const char*) { return nullptr; }

// Puts the real lookup back when it goes out of scope, which also happens when a failed ASSERT
// leaves the test early.
struct TProbeReset {
    ~TProbeReset()
    {
        ResetPlatformProbe();
        FlatCalls = nullptr;
    }
};

} // namespace

TEST(ScrollBars, FlatBarsTakeTheirStyleColourAndWidth)
{
    // Declared first and so destroyed last: the grid is torn down while the fakes and their record
    // are still in place, and the real lookup comes back after that.
    const TProbeReset reset;
    TFlatCalls calls;
    FlatCalls = &calls;
    PlatformProbe().ComCtlEntry = FakeEntry;
    TShownGrid<> g(20, 50);
    // Colour and width are set ahead of the flat type on purpose. The grid has to remember them
    // and hand them over once the bars turn flat.
    g->SetScrollColor(0x112233);
    g->SetScrollWidth(9);
    EXPECT_TRUE(calls.props.empty()) << "nothing while the bars are not flat";
    g->SetScrollType(ssFlat);
    EXPECT_TRUE(g->GetFlatScrollBarsOn());
    ASSERT_FALSE(calls.names.empty());
    EXPECT_EQ(calls.names.front(), "InitializeFlatSB");
    const std::map<UINT, INT_PTR> flat = {
        {WSB_PROP_VSTYLE, FSB_FLAT_MODE},   {WSB_PROP_HSTYLE, FSB_FLAT_MODE}, {WSB_PROP_VBKGCOLOR, 0x112233},
        {WSB_PROP_HBKGCOLOR, 0x112233}, {WSB_PROP_CXVSCROLL, 9},          {WSB_PROP_CYHSCROLL, 9},
    };
    // The whole maps are compared, so a property missing for either bar fails and so does one that
    // is not expected.
    EXPECT_EQ(calls.props, flat);
    EXPECT_NE(std::find(calls.names.begin(), calls.names.end(), "FlatSB_ShowScrollBar"), calls.names.end());

    // Going from one flat type to another has to write the style again.
    g->SetScrollType(ssEncarta);
    EXPECT_EQ(calls.props[WSB_PROP_VSTYLE], FSB_ENCARTA_MODE);
    g->SetScrollType(ssNormal);
    EXPECT_FALSE(g->GetFlatScrollBarsOn());
    ASSERT_FALSE(calls.names.empty());
    EXPECT_EQ(calls.names.back(), "UninitializeFlatSB");

    // A system without the entry point keeps normal bars.
    PlatformProbe().ComCtlEntry = MissingEntry;
    // Emptied so that the last check sees just what the next attempt writes, not what the earlier
    // types left.
    calls.props.clear();
    g->SetScrollType(ssFlat);
    EXPECT_FALSE(g->GetFlatScrollBarsOn());
    EXPECT_TRUE(calls.props.empty());
}

TEST(ScrollBars, RealFlatBarsAndTheirThumbPosition)
{
    TShownGrid<> g(20, 50);
    // Notes where position 64 leads with the normal bar, then returns to column 1, so that the
    // flat bar starts from the same place.
    const int plainLeft = [&] {
        SendMessageW(g->GetHandle(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 64), 0);
        const int left = g->GetLeftCol();
        g->SetLeftCol(1);
        return left;
    }();
    // This system's comctl32 sets flat bars up (and refuses their properties).
    g->SetScrollType(ssFlat);
    ASSERT_TRUE(g->GetFlatScrollBarsOn());
    // The flat thumb reports over the room beside it: spread back to 0 .. 127.
    const int visible = g->GetVisibleColCount();
    // With 9 of 20 columns visible, v = lround(57.6) = 58, the share of the range the thumb itself
    // takes up.
    const int v = static_cast<int>(std::lround(visible * 128.0 / 20));
    // Carrying on with v = 58, position 64 is reported as lround(64 x 70 / 127) = 35. The grid has
    // to turn that back into about 64.
    const int reported = static_cast<int>(std::lround(64 * (128.0 - v) / 127));
    SendMessageW(g->GetHandle(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, reported), 0);
    // Both roundings lose a fraction of a position, so the result may be one column off.
    EXPECT_NEAR(g->GetLeftCol(), plainLeft, 1);
}

TEST(ScrollBars, InCellScrollBarMovesByLinesAndPages)
{
    TShownGrid<> g(4, 6);
    g->AddScrollBar(1, 1, false);
    TScrollBar* bar = g->GetCellScrollBar();
    ASSERT_NE(bar, nullptr);
    bar->SetParent(g.grid);
    bar->SetKind(sbVertical);
    // Position 0 in a range from 0 to 150; the starting value matters for the sequence below.
    bar->SetParams(0, 0, 150);
    g->SetCellScrollBarCell(1, 1);
    std::vector<int> reported;
    g->OnScrollCell = [&](TObject*, int ACol, int ARow, int Position, int Min, int Max) {
        EXPECT_EQ(ACol, 1);
        EXPECT_EQ(ARow, 1);
        EXPECT_EQ(Min, 0);
        EXPECT_EQ(Max, 150);
        reported.push_back(Position);
    };
    // A scroll message from a control carries its handle in lParam, while 0 there means the
    // window's own bar. That is how the grid can tell this bar from its own.
    const LPARAM from = reinterpret_cast<LPARAM>(bar->GetHandle());
    const int topRow = g->GetTopRow();
    // Starting at 0, line up changes nothing, line down gives 10, a page gives 110 and the next
    // stops at 150 instead of 210. Line down there changes nothing, and page up gives 50. The two
    // moves without effect report no event, so six messages give four entries.
    for (int code : {SB_LINEUP, SB_LINEDOWN, SB_PAGEDOWN, SB_PAGEDOWN, SB_LINEDOWN, SB_PAGEUP})
        SendMessageW(g->GetHandle(), WM_VSCROLL, MAKEWPARAM(code, 0), from);
    SendMessageW(g->GetHandle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 77), from);
    EXPECT_EQ(reported, (std::vector<int>{10, 110, 150, 50, 77})) << "clamped at the ends; no change, no event";
    EXPECT_EQ(g->GetScrollPosition(1, 1), 77);
    EXPECT_EQ(g->GetTopRow(), topRow) << "the grid itself does not scroll";
}

TEST(ScrollBars, SlimScrollerPagesAndDragsThroughTheMouse)
{
    TShownGrid<> g(4, 60);
    g->SetScrollType(ssMetro);
    TScrollControl* bar = g->GetVScrollControl();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(g->GetHScrollControl(), nullptr);
    EXPECT_EQ(g->GetScrollBars(), ssNone);
    EXPECT_EQ(bar->GetWidth(), 6);
    const HWND h = bar->GetHandle();
    // The highest top row that still fills the view with rows.
    const int last = 60 - g->GetVisibleRowCount();

    TRect thumb = bar->ThumbRect();
    EXPECT_GE(thumb.bottom - thumb.top, 20);
    // Below the thumb pages on, and on the last page stays there.
    for (int i = 0; i < 5; ++i) {
        // The coordinates are the scroller's own, not the grid's: x is inside its 6 pixels and y
        // is two pixels above its bottom end.
        SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, bar->GetHeight() - 2));
        SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(2, bar->GetHeight() - 2));
    }
    EXPECT_EQ(g->GetTopRow(), last);
    // Above it pages back, never into the fixed row.
    for (int i = 0; i < 5; ++i) {
        SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 1));
        SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(2, 1));
    }
    EXPECT_EQ(g->GetTopRow(), 1);
    // The thumb drags the view.
    thumb = bar->ThumbRect();
    const int y = (thumb.top + thumb.bottom) / 2;
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, y));
    SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(2, y + 40));
    SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(2, y + 40));
    EXPECT_GT(g->GetTopRow(), 1);
    EXPECT_LE(g->GetTopRow(), last);

    // A track no longer than the header row drags nothing.
    g->SetTopRow(1);
    // The header row is made taller than the scroller, which leaves no length for a track below
    // it. The drag must still end at a valid top row.
    g->SetRowHeights(0, bar->GetHeight() + 10);
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, bar->GetHeight() - 1));
    SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(2, 0));
    SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(2, 0));
    EXPECT_GE(g->GetTopRow(), 1);

    // Every row showing: no thumb, and back to the system's bars.
    TShownGrid<> fits(3, 4);
    fits->SetScrollType(ssMetro);
    // A rectangle that ends at 0 is how the scroller says it has no thumb.
    EXPECT_EQ(fits->GetVScrollControl()->ThumbRect().bottom, 0);
    fits->SetScrollType(ssNormal);
    EXPECT_EQ(fits->GetVScrollControl(), nullptr);
    EXPECT_EQ(fits->GetScrollBars(), ssBoth);
}

// Reads the window's style, so it tells what the window really has even where the grid's
// ScrollBars property says otherwise.
bool HasSystemBar(TAdvStringGrid* g, DWORD bar)
{
    return (GetWindowLongPtrW(g->GetHandle(), GWL_STYLE) & bar) != 0;
}

TEST(ScrollBars, AMetroGridThatChangesStyleGetsItsSystemBarsBack)
{
    TColorTones tones{};
    tones.Background = {0xFFFFFF, 0xE0E0E0, 0x202020};
    tones.Foreground = {0xC08040, 0x000000, 0xFFFFFF};
    tones.Selected = {0x40A0F0, 0x000000, 0x101010};
    // A look and a component style are two separate ways out of the metro style, and both have to
    // undo the scroll type.
    const std::function<void(TAdvStringGrid*)> changes[] = {
        [](TAdvStringGrid* g) { g->SetLook(glVista); },
        [](TAdvStringGrid* g) { g->SetComponentStyle(tsOffice2013White); },
    };
    for (const auto& change : changes) {
        TShownGrid<> g(20, 60);
        g->SetColorTones(tones);
        // Nobody sets the scroll type here: giving the grid colour tones has brought in the slim
        // scrollers, and the rest of the test depends on that.
        ASSERT_EQ(g->GetScrollType(), ssMetro);
        ASSERT_NE(g->GetVScrollControl(), nullptr);
        EXPECT_FALSE(HasSystemBar(g.grid, WS_VSCROLL));
        change(g.grid);
        EXPECT_EQ(g->GetScrollType(), ssNormal);
        EXPECT_EQ(g->GetVScrollControl(), nullptr);
        EXPECT_EQ(g->GetHScrollControl(), nullptr);
        // ssBoth merely allows the bars. The style bits below show them as well, since 20 columns
        // and 60 rows do not fit.
        EXPECT_EQ(g->GetScrollBars(), ssBoth);
        EXPECT_TRUE(HasSystemBar(g.grid, WS_VSCROLL));
        EXPECT_TRUE(HasSystemBar(g.grid, WS_HSCROLL));
    }
}

// A grid given its scroll type before it has a window, then shown.
void ShowWithScrollTypeSetEarly(TScrollType type, bool streamed)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBounds(0, 0, 640, 400);
    // With streamed set, the grid gets its properties and its parent while the form is loading,
    // and EndLoading closes that phase before the form is shown.
    if (streamed)
        form->BeginLoading();
    auto* grid = New<TAdvStringGrid>(form.get());
    grid->SetBounds(0, 0, 600, 300);
    grid->SetColCount(20);
    grid->SetRowCount(60);
    grid->SetScrollType(type);
    // Guards the setup: if a window already existed, the type would not have been set early and
    // the checks below would test something else.
    ASSERT_FALSE(grid->HandleAllocated());
    grid->SetParent(form.get());
    if (streamed)
        form->EndLoading();
    form->Show();
    Application->ProcessMessages();
    EXPECT_EQ(grid->GetScrollType(), type);
    // Flat bars are the window's own bars drawn in another style, so no scroller controls exist
    // and the checks after this branch do not apply.
    if (type == ssFlat) {
        EXPECT_TRUE(grid->GetFlatScrollBarsOn());
        EXPECT_EQ(grid->GetVScrollControl(), nullptr);
        return;
    }
    ASSERT_NE(grid->GetVScrollControl(), nullptr);
    ASSERT_NE(grid->GetHScrollControl(), nullptr);
    EXPECT_TRUE(grid->GetVScrollControl()->HandleAllocated());
    EXPECT_EQ(grid->GetScrollBars(), ssNone);
    EXPECT_FALSE(HasSystemBar(grid, WS_VSCROLL));
    EXPECT_FALSE(grid->GetFlatScrollBarsOn());
}

TEST(ScrollBars, AScrollTypeSetBeforeTheWindowShowsWhenTheGridIsShown)
{
    for (const bool streamed : {false, true})
        for (const TScrollType type : {ssFlat, ssMetro}) {
            SCOPED_TRACE(testing::Message() << (streamed ? "streamed " : "set up ") << int(type));
            ShowWithScrollTypeSetEarly(type, streamed);
        }
}

// --- components freed before the grid ---------------------------------------------------------

TEST(RemovalNotice, AFreedSyncGridIsForgottenAndScrollingRunsClean)
{
    TShownGrid<> g(6, 60);
    auto* other = New<TAdvStringGrid>(g.form);
    other->SetParent(g.form);
    // As many rows as the first grid has, so the two top rows can be equal after a page.
    other->SetRowCount(60);
    TSyncGrid* sync = g->GetSyncGrid();
    sync->SetGrid(other);
    sync->SetScrollVertical(true);
    sync->SetScrollHorizontal(true);
    sync->SetSelectionRow(true);
    sync->SetSelectionColumn(true);
    SendMessageW(g->GetHandle(), WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    EXPECT_EQ(other->GetTopRow(), g->GetTopRow()) << "the synced grid follows while it lives";
    // Freed while still assigned as the synced grid. The pointer must be cleared by the removal
    // itself, as nothing here resets it.
    other->Free();
    EXPECT_EQ(sync->GetGrid(), nullptr);
    // Scrolling down, scrolling sideways, changing the row and changing the column match the four
    // options set above. Each would reach the other grid if it were still remembered.
    SendMessageW(g->GetHandle(), WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    // SB_LINEDOWN has the same value as SB_LINERIGHT, so this is one column to the right.
    SendMessageW(g->GetHandle(), WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    g->SetRow(7);
    g->SetCol(3);
    EXPECT_EQ(g->GetRow(), 7);
}

TEST(RemovalNotice, AFreedHeaderMenuIsForgottenAndAPressRunsClean)
{
    TShownGrid<> g(6, 10);
    g->SetHoverFixedCells(hfFixedRows);
    g->GetControlLook()->SetFixedDropDownButton(true);
    TPopupMenu* menu = New<TPopupMenu>(g.form);
    g->SetFixedDropDownMenu(menu);
    menu->Free();
    EXPECT_EQ(g->GetFixedDropDownMenu(), nullptr);
    std::vector<TPopupMenu*> offered;
    // AMenu is passed by reference. The handler notes what the grid offers and then clears it, so
    // no menu opens and waits for input.
    g->OnFixedDropDownClick = [&](TObject*, int, int, TPopupMenu*& AMenu, bool&) {
        offered.push_back(AMenu);
        AMenu = nullptr;
    };
    const TRect cell = g->CellRect(2, 0);
    // Eight pixels in from the right edge at mid height, where the header cell shows its drop-down
    // button.
    const LPARAM at = MAKELPARAM(cell.right - 8, (cell.top + cell.bottom) / 2);
    SendMessageW(g->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(g->GetHandle(), WM_LBUTTONUP, 0, at);
    // Exactly one entry, and that one null: the event still comes once for the press, but without
    // the freed menu.
    EXPECT_EQ(offered, std::vector<TPopupMenu*>{nullptr});
}

// --- timed scrolls -----------------------------------------------------------------------------

TEST(TimedScroll, FlickScrollsTenRowsAndStopsAtTheEnd)
{
    TShownGrid<> g(4, 100);
    g->SetTopRow(20);
    g->StartFlickScroll(true, 1);
    ASSERT_NE(g->GetFlickTimer(), nullptr);
    EXPECT_EQ(g->GetFlickTimer()->GetInterval(), 10u);
    // The timer is driven by messages, so the grid scrolls just while they are pumped. It switches
    // itself off when the flick is over.
    PumpUntil([&] { return !g->GetFlickTimer()->GetEnabled(); });
    EXPECT_EQ(g->GetTopRow(), 30);

    g->StartFlickScroll(true, -1);
    // Five leaves four rows to go up, fewer than the ten of a full flick, so the stop at row 1
    // comes into play.
    g->SetTopRow(5);
    PumpUntil([&] { return !g->GetFlickTimer()->GetEnabled(); });
    EXPECT_EQ(g->GetTopRow(), 1) << "never into the fixed row";
}

TEST(TimedScroll, DraggingNearTheTopScrollsUpOnATimerOfTheGrid)
{
    auto* form = New<TForm>(nullptr);
    form->SetBounds(0, 0, 640, 400);
    // Form and grid are made by hand, because the grid is freed in the middle of the test, ahead
    // of its form.
    auto* grid = New<TAdvStringGrid>(form);
    grid->SetParent(form);
    grid->SetBounds(0, 0, 600, 300);
    grid->SetRowCount(100);
    form->Show();
    grid->GetDragScrollOptions()->SetActive(true);
    grid->GetDragScrollOptions()->GetDelays()->SetInitialDelay(20);
    grid->GetDragScrollOptions()->GetDelays()->SetRepeatDelay(5);
    grid->SetTopRow(6);
    // Counted before the drag so that the later count shows whether a timer was added to the form.
    const int formComponents = form->ComponentCount();

    bool accept = false;
    // y = 5 lies near the top edge of a grid 300 high, and there is no drag source. This call
    // alone has to start the timer.
    grid->DragOver(nullptr, 100, 5, dsDragEnter, accept);
    TTimer* timer = grid->GetDragScrollTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->GetOwner(), grid) << "freed with the grid";
    EXPECT_EQ(timer->GetInterval(), 20u);
    PumpUntil([&] { return grid->GetTopRow() == 1; });
    EXPECT_EQ(grid->GetTopRow(), 1);
    EXPECT_EQ(timer->GetInterval(), 5u) << "repeats at the repeat delay";
    // The drag is still near the top, so the timer may tick again here and must leave row 1 in
    // place.
    PumpMessages();
    EXPECT_EQ(grid->GetTopRow(), 1) << "never into the fixed row";

    // The middle of the grid stops it; leaving does too.
    grid->DragOver(nullptr, 100, 150, dsDragMove, accept);
    EXPECT_EQ(grid->GetDragScrollTimer(), nullptr);
    // 295 is five pixels above the bottom edge, so a new timer starts, this time scrolling down.
    grid->DragOver(nullptr, 100, 295, dsDragMove, accept);
    ASSERT_NE(grid->GetDragScrollTimer(), nullptr);
    PumpUntil([&] { return grid->GetTopRow() > 3; });
    EXPECT_GT(grid->GetTopRow(), 3) << "near the bottom it scrolls down";

    // Freed mid-drag: the timer goes with it and ticks no more.
    grid->Free();
    // One component fewer: the grid alone has left. The timer belonged to the grid and was not
    // counted among the form's components.
    EXPECT_EQ(form->ComponentCount(), formComponents - 1);
    // About 40 ms, several times the repeat delay of 5, which gives a timer that survived the grid
    // the chance to tick.
    for (int i = 0; i < 20; ++i) {
        PumpMessages();
        Sleep(2);
    }
    form->Free();
}


TEST(ScrollBars, SlimScrollerPaintsItsThumbOverTheGridsOwnPixels)
{
    // The same red as the RGB(200, 0, 0) given to the bar below: 200 is C8. A TColor keeps red in
    // its lowest byte, whereas the pixels read back have it in the third.
    const DWORD red = 0xC80000; // 0x00RRGGBB as read back
    struct Case {
        const char* name;
        int rows;
        bool thumb;
    };
    const Case cases[] = {{"rows beyond the view", 60, true}, {"every row showing", 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TShownGrid<> g(4, c.rows);
        g->SetColor(static_cast<TColor>(RGB(0, 0, 150)));
        // Four columns of 200 make 800 pixels, so that cells, and not empty ground, lie beneath
        // the scroller.
        g->SetDefaultColWidth(200);
        g->SetScrollType(ssMetro);
        TScrollControl* bar = g->GetVScrollControl();
        ASSERT_NE(bar, nullptr);
        bar->SetColor(static_cast<TColor>(RGB(200, 0, 0)));
        const std::vector<DWORD> pixels = testing_support::PaintedPixels(bar);
        // The indexing below counts on width x height entries, stored row by row.
        ASSERT_EQ(pixels.size(), static_cast<size_t>(bar->GetWidth() * bar->GetHeight()));
        const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * bar->GetWidth() + x)]; };
        int redPixels = 0;
        for (DWORD p : pixels)
            redPixels += p == red;
        if (!c.thumb) {
            EXPECT_EQ(redPixels, 0);
            continue;
        }
        // The thumb: ScrollWidth (4) wide, filled and outlined in Color.
        const TRect thumb = bar->ThumbRect();
        const int mid = (thumb.top + thumb.bottom) / 2;
        EXPECT_EQ(at(0, mid), red);
        EXPECT_EQ(at(3, mid), red);
        EXPECT_EQ(at(1, thumb.top), red);
        EXPECT_EQ(at(1, thumb.bottom - 1), red);
        // The count covers the whole bar, so red outside the thumb fails as well. A thumb 50
        // pixels high, for instance, has to give 200.
        EXPECT_EQ(redPixels, 4 * (thumb.bottom - thumb.top));
        // Beside it the grid's own pixels show through, cells and lines.
        bar->SetVisible(false);
        const std::vector<DWORD> under = testing_support::PaintedPixels(g.grid);
        bar->SetVisible(true);
        int differing = 0, lines = 0;
        for (int y = 0; y < bar->GetHeight(); ++y) {
            // Column 5 of the scroller is clear of the thumb, which takes columns 0 to 3. Adding
            // the bar's Left and Top turns its coordinates into the grid's, whose picture has rows
            // of its own width.
            const DWORD grid = under[static_cast<size_t>((bar->GetTop() + y) * g->GetWidth() + bar->GetLeft() + 5)];
            differing += at(5, y) != grid;
            // 0x96 is the 150 of the grid's blue, so a pixel of another value is not plain cell
            // ground. Counting them shows that the comparison covered lines too.
            lines += grid != 0x000096u;
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(lines, 5) << "the scroller lies over cells and their lines";
    }
}
