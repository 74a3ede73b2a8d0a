// The mouse moving over a shown grid: the hover row, hovered fixed cells,
// the list-view hot cell and cell buttons repaint only what changed and
// leave with the mouse; the size hints of fixed and normal sizing; hover
// buttons at their column; select modes chosen by hovering and used by the
// next press; the move arrows of a column dragged by its picture; the
// start check of an OLE drag; cell hints from comments, texts and anchors,
// one of them shown by the application's hint timer.
#include "DataGridSupport.h"
#include "SysUtils.h"
#include "AdvGridPopup.h"
#include "AdvGridHints.h"
#include "ScopeExit.h"
#include <gtest/gtest.h>

using namespace datagrid_test;

namespace {

// A shown grid driven by real window messages in client coordinates. A repaint check runs in a
// fixed order: Settle empties the update region, one Move follows, then Owed asks which cells that
// move invalidated. A move sent without Settle before it leaves older areas in the region, and
// Owed reports those too.
struct TMoveGrid : TShownGrid<> {
    TMoveGrid(int cols = 5, int rows = 8) : TShownGrid<>(cols, rows)
    {
        // With it the grid paints at once after each move: no update region to read.
        grid->SetEnhRowColMove(false);
    }
    // The rectangle is read anew at each call, so after a column or row is resized the same cell
    // yields a new point. Take the point before a drag if it must stay put.
    POINT Centre(int col, int row) const
    {
        const TRect r = grid->CellRect(col, row);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // SendMessageW returns after the window procedure has handled the message, so the grid's state
    // can be checked on the next line. MAKELPARAM keeps 16 bits of each coordinate.
    void Send(UINT msg, POINT p, WPARAM keys = 0) const
    {
        SendMessageW(grid->GetHandle(), msg, keys, MAKELPARAM(p.x, p.y));
    }
    void Move(POINT p, WPARAM keys = 0) const { Send(WM_MOUSEMOVE, p, keys); }
    // The press adds MK_LBUTTON itself and the release leaves it out, as Windows does. Move adds
    // nothing, so a move that is part of a drag must be given MK_LBUTTON by the caller.
    void Down(POINT p, WPARAM keys = 0) const { Send(WM_LBUTTONDOWN, p, MK_LBUTTON | keys); }
    void Up(POINT p, WPARAM keys = 0) const { Send(WM_LBUTTONUP, p, keys); }
    // Hands the leave message straight to the control, so the real cursor's place does not matter.
    void Leave() const { grid->Perform(CM_MOUSELEAVE, 0, 0); }
    // Paints what is owed, so that the next update region holds only what
    // a move invalidates.
    void Settle() const
    {
        // UpdateWindow paints what is pending at once; ValidateRect then drops whatever is still
        // marked, such as an area invalidated while painting.
        UpdateWindow(grid->GetHandle());
        ValidateRect(grid->GetHandle(), nullptr);
    }
    // Whether the pending update region covers the cell's centre.
    bool Owed(int col, int row) const
    {
        // GetUpdateRgn fills an existing region, so an empty one is made first. FALSE asks for no
        // background erase, and reading does not validate anything: several Owed calls after one
        // move see the same region. It is in client coordinates, like Centre.
        HRGN rgn = CreateRectRgn(0, 0, 0, 0);
        GetUpdateRgn(grid->GetHandle(), rgn, FALSE);
        const POINT c = Centre(col, row);
        const bool in = PtInRegion(rgn, c.x, c.y);
        DeleteObject(rgn);
        return in;
    }
};

} // namespace

// The owed cells are looked up in columns 1 and 4 while the mouse stays in column 2, which shows
// that the row is invalidated across its width and not just under the mouse. Rows 1 and 4, the
// outer neighbours, must stay out of the region.
TEST(GridMouseMove, AMoveFromRowToRowRepaintsTheOldAndTheNewHoverRowOnly)
{
    TMoveGrid g;
    g->SetHoverRow(true);
    g.Move(g.Centre(2, 2));
    EXPECT_EQ(g->GetHoverRowIdx(), 2);
    g.Settle();
    g.Move(g.Centre(2, 3));
    EXPECT_EQ(g->GetHoverRowIdx(), 3);
    EXPECT_TRUE(g.Owed(1, 2)) << "the old hover row";
    EXPECT_TRUE(g.Owed(4, 3)) << "the new hover row";
    EXPECT_FALSE(g.Owed(1, 1));
    EXPECT_FALSE(g.Owed(1, 4));
    // The move from row 2 to row 3 still has row 3 pending; without emptying the region the next
    // check would find it owed.
    g.Settle();
    g.Move(g.Centre(3, 3));
    EXPECT_FALSE(g.Owed(3, 3)) << "a move inside the row repaints nothing";
    g.Leave();
    EXPECT_EQ(g->GetHoverRowIdx(), -1);
    EXPECT_TRUE(g.Owed(1, 3));
}

// Cells are given as column, then row. The mouse goes from a column header to a row header and
// then onto a button in a normal cell, so each step must end the hover state of the step before
// it.
TEST(GridMouseMove, HoveredFixedCellsTheHotCellAndCellButtonsFollowTheMouseAndLeaveWithIt)
{
    TMoveGrid g;
    g->SetLook(glListView);
    g->SetFixedCols(1);
    g->SetHoverFixedCells(hfAll);
    g->AddButton(3, 4, 40, 16, L"Go", haLeft, vaTop);
    g->Repaint();
    g.Move(g.Centre(2, 0));
    EXPECT_EQ(g->GetHoverFixedCell(), (TPoint{2, 0}));
    EXPECT_EQ(g->GetHotFixedCell(), (TPoint{2, 0}));
    g.Settle();
    g.Move(g.Centre(0, 3));
    EXPECT_EQ(g->GetHoverFixedCell(), (TPoint{0, 3}));
    EXPECT_TRUE(g.Owed(2, 0)) << "the cell left";
    EXPECT_TRUE(g.Owed(0, 3)) << "the cell reached";
    EXPECT_FALSE(g.Owed(1, 0));

    // The cell's centre could miss the button, so its own rectangle is fetched and a point three
    // pixels inside its corner is used.
    TRect button;
    g->GetCellGraphicRect(3, 4, button);
    g.Move({button.left + 3, button.top + 3});
    EXPECT_EQ(g->GetHoverButtonCell(), (TPoint{3, 4}));
    EXPECT_EQ(g->GetHoverFixedCell(), (TPoint{-1, -1})) << "a normal cell hovers no fixed cell";
    g.Leave();
    EXPECT_EQ(g->GetHoverButtonCell(), (TPoint{-1, -1}));
    EXPECT_EQ(g->GetHoverFixedCell(), (TPoint{-1, -1}));
}

// A kept highlight outlasts both moves and the leave message, so ResetFixedCellHighlight is what
// ends it. The test then hovers and leaves again to show that the keeping itself was ended and not
// just the current cell cleared.
TEST(GridMouseMove, ResettingTheFixedCellHighlightEndsAKeptHighlightAndTheSizingHover)
{
    TMoveGrid g;
    g->SetFixedCols(1);
    g->SetHoverFixedCells(hfFixedRows);
    g->GetControlLook()->SetFixedDropDownButton(true);
    // KeepHighlighted is passed by reference: the grid reads the handler's answer after the call.
    g->OnFixedDropDownClick = [](TObject*, int, int, TPopupMenu*&, bool& KeepHighlighted) { KeepHighlighted = true; };
    g.Move(g.Centre(2, 0));
    ASSERT_EQ(g->GetHoverFixedCell(), (TPoint{2, 0}));
    // The drop-down button of the header asks to keep the highlight.
    const TRect header = g->CellRect(2, 0);
    // Eight pixels in from the right edge lands on the drop-down button, not on the rest of the
    // header.
    const POINT button{header.right - 8, (header.top + header.bottom) / 2};
    g.Down(button);
    g.Up(button);
    g.Move(g.Centre(3, 0));
    g.Leave();
    EXPECT_EQ(g->GetHoverFixedCell(), (TPoint{2, 0})) << "kept through moves and leaving";

    g->ResetFixedCellHighlight();
    EXPECT_EQ(g->GetHoverFixedCell(), (TPoint{-1, -1}));
    g.Move(g.Centre(3, 0));
    EXPECT_EQ(g->GetHoverFixedCell(), (TPoint{3, 0})) << "hovering works again";
    g.Leave();
    EXPECT_EQ(g->GetHoverFixedCell(), (TPoint{-1, -1})) << "and so does leaving";

    // On the fixed column's sizing border.
    g->GetMouseActions()->SetSizeFixedCol(true);
    // Column 0 starts at x = 0, so with a width of 64 its last pixel is 63: the border is grabbed
    // at width minus one.
    g.Move({g->GetColWidths(0) - 1, g.Centre(0, 3).y});
    ASSERT_TRUE(g->GetSizeFixed());
    g->ResetFixedCellHighlight();
    EXPECT_FALSE(g->GetSizeFixed());
}

// Fixed and normal cells reach the new size differently. A fixed column takes the mouse position
// itself: with a border at 64, a move to 84 gives 84, though the press was at 63. A normal column
// adds the distance moved to its old width: pressed at right - 1 and moved to right + 14, a width
// of 64 becomes 79.
TEST(GridMouseMove, TheSizeHintReadsTheWidthOrHeightBeingDragged)
{
    {
        SCOPED_TRACE("a fixed column by its border");
        TMoveGrid g;
        g->SetFixedCols(1);
        g->SetHintShowSizing(true);
        g->GetMouseActions()->SetSizeFixedCol(true);
        const int border = g->GetColWidths(0);
        const int y = g.Centre(0, 3).y;
        g.Move({border - 1, y});
        ASSERT_TRUE(g->GetSizeFixed());
        // The press comes after a hover on the same point, because it is the hover that sets the
        // sizing state asserted above.
        g.Down({border - 1, y});
        g.Move({border + 20, y}, MK_LBUTTON);
        EXPECT_EQ(g->GetScrollHintText(), L"cw=<b>" + IntToStr(border + 20) + L"</b>");
        EXPECT_NE(g->GetScrollHintWindow(), nullptr);
        g.Up({border + 20, y});
        EXPECT_EQ(g->GetColWidths(0), border + 20) << "X minus the columns before it";
        EXPECT_EQ(g->GetScrollHintWindow(), nullptr) << "the release closes the hint";
    }
    {
        SCOPED_TRACE("a fixed row by its border");
        TMoveGrid g;
        g->SetHintShowSizing(true);
        g->GetMouseActions()->SetSizeFixedRow(true);
        const int border = g->GetRowHeights(0);
        const int x = g.Centre(2, 0).x;
        g.Move({x, border - 1});
        ASSERT_TRUE(g->GetSizeFixedR());
        g.Down({x, border - 1});
        g.Move({x, border + 12}, MK_LBUTTON);
        EXPECT_EQ(g->GetScrollHintText(), L"rh=<b>" + IntToStr(border + 12) + L"</b>");
        g.Up({x, border + 12});
        EXPECT_EQ(g->GetRowHeights(0), border + 12);
    }
    {
        SCOPED_TRACE("a normal column");
        TMoveGrid g;
        g->SetHintShowSizing(true);
        g->SetOptions(g->GetOptions() << goColSizing);
        std::vector<int> sizing;
        // Column and size are packed into one number: column 1 at 79 pixels is stored as 1079.
        // This stays readable while sizes are below 1000.
        g->OnColumnSizing = [&](TObject*, int col, int size) { sizing.push_back(col * 1000 + size); };
        const int right = g->CellRect(1, 0).right;
        // Kept from before the drag, since the expected size is counted from it.
        const int widthAtPress = g->GetColWidths(1);
        const int y = g.Centre(1, 0).y;
        g.Move({right - 1, y});
        g.Down({right - 1, y});
        ASSERT_EQ(g->GridState(), gsColSizing);
        g.Move({right + 14, y}, MK_LBUTTON);
        EXPECT_EQ(g->GetScrollHintText(), L"cw=<b>" + IntToStr(widthAtPress + 15) + L"</b>")
            << "the width at the press plus the distance moved";
        ASSERT_FALSE(sizing.empty());
        EXPECT_EQ(sizing.back(), 1000 + widthAtPress + 15);
        g.Up({right + 14, y});
    }
}

// The four positions combine two choices: which edge of the form is aligned, and which edge of the
// column it meets. With hbLeftFromColumnLeft the form lies left of the column, so its right edge
// meets the column's left edge.
TEST(GridMouseMove, HoverButtonsStandAtTheirColumn)
{
    struct Case {
        THoverButtonPosition position;
        bool rightEdge;  // the form's right edge (else its left) meets ...
        bool columnRight;  // ... the column's right edge (else its left)
    };
    const Case cases[] = {{hbLeftFromColumnLeft, true, false},
                          {hbRightFromColumnLeft, false, false},
                          {hbLeftFromColumnRight, true, true},
                          {hbRightFromColumnRight, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.position));
        TMoveGrid g;
        THoverButtons* hover = g->GetHoverButtons();
        hover->SetEnabled(true);
        hover->SetColumn(2);
        hover->SetPosition(c.position);
        hover->SetMoveActiveRow(false);
        hover->GetButtons()->Add()->SetCaption(L"A");
        hover->GetButtons()->Add()->SetCaption(L"B");
        // The mouse is in column 1 while the form belongs to column 2: the row comes from the
        // mouse, the column from the setting.
        g.Move(g.Centre(1, 3));
        TNoActiveForm* form = g->GetHoverButtonForm();
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(IsWindowVisible(form->GetHandle()));
        EXPECT_EQ(form->ControlCount(), 2);
        RECT r{};
        GetWindowRect(form->GetHandle(), &r);
        const TRect cell = g->CellRect(2, 3);
        // GetWindowRect reports screen coordinates, so the cell's corner is converted before the
        // two are compared.
        const POINT edge = g->ClientToScreen(POINT{c.columnRight ? cell.right : cell.left, cell.top});
        EXPECT_EQ(c.rightEdge ? r.right : r.left, edge.x);
        EXPECT_EQ(r.top, edge.y);
        EXPECT_EQ(g->GetHoverButtonRow(), 3);
        // The form is hidden and not destroyed, which is why its pointer is still used after this
        // move.
        g.Move(g.Centre(1, 0));
        EXPECT_FALSE(IsWindowVisible(form->GetHandle())) << "header rows get no hover buttons";
    }
}

// The mode is chosen by the move, so every press here follows a hover over the same header.
// Selections read left, top, right, bottom; with one fixed column and one header row in a grid of
// 5 by 8, the normal cells run from column 1 to 4 and row 1 to 7, hence {1, 1, 4, 7} for
// everything.
TEST(GridMouseMove, SelectModesSetByHoveringAreUsedByTheNextPress)
{
    TMoveGrid g;
    g->SetFixedCols(1);
    g->SetOptions(g->GetOptions() << goRangeSelect);
    TMouseActions* actions = g->GetMouseActions();
    actions->SetColSelect(true);
    actions->SetRowSelect(true);
    actions->SetAllSelect(true);

    g.Move(g.Centre(2, 0));
    EXPECT_EQ(g->GetMouseSelectMode(), msColumn);
    g.Down(g.Centre(2, 0));
    g.Up(g.Centre(2, 0));
    EXPECT_EQ(g->GetSelection(), (TGridRect{2, 1, 2, 7})) << "the whole column";
    EXPECT_EQ(g->GetMouseSelectMode(), msNormal) << "the release resets the mode";

    g.Move(g.Centre(0, 4));
    EXPECT_EQ(g->GetMouseSelectMode(), msRow);
    g.Down(g.Centre(0, 4));
    // The drag stays over the row headers: pressed at row 4 and moved to row 6, it selects rows 4
    // to 6 over all normal columns.
    g.Move(g.Centre(0, 6), MK_LBUTTON);
    g.Up(g.Centre(0, 6));
    EXPECT_EQ(g->GetSelection(), (TGridRect{1, 4, 4, 6})) << "rows dragged over their headers";

    g.Move(g.Centre(0, 0));
    EXPECT_EQ(g->GetMouseSelectMode(), msAll);
    g.Down(g.Centre(0, 0));
    g.Up(g.Centre(0, 0));
    EXPECT_EQ(g->GetSelection(), (TGridRect{1, 1, 4, 7}));

    g.Move(g.Centre(2, 3));
    EXPECT_EQ(g->GetMouseSelectMode(), msNormal);
    // Hovering a row header sets a mode again, so that leaving has something to reset.
    g.Move(g.Centre(0, 4));
    g.Leave();
    EXPECT_EQ(g->GetMouseSelectMode(), msNormal) << "leaving resets the mode";
}

TEST(GridMouseMove, AColumnDraggedByItsPictureShowsTheArrowsAndTheDragCursor)
{
    TMoveGrid g(6, 6);
    // The constructor of TMoveGrid turned this off; the arrows tested here need it back on.
    g->SetEnhRowColMove(true);
    g->SetOptions(g->GetOptions() << goColMoving);
    std::vector<int> moving;
    // The handler is asked on the moves of the drag and refuses column 4 alone, so the same drag
    // meets an allowed place at column 3 and a refused one at column 4.
    g->OnColumnMoving = [&](TObject*, int col, bool& allow) {
        moving.push_back(col);
        allow = col != 4;
    };
    g.Down(g.Centre(1, 0));
    g.Move(g.Centre(2, 0), MK_LBUTTON);
    g.Move(g.Centre(3, 0), MK_LBUTTON);
    ASSERT_EQ(g->GridState(), gsColMoving);
    ASSERT_FALSE(moving.empty());
    EXPECT_EQ(moving.back(), 3);
    EXPECT_EQ(Screen->GetCursor(), crDrag);
    // The arrows mark the column reached before this move, right of it.
    TArrowWindow* up = g->GetArrowWindow(arrUp);
    EXPECT_TRUE(up->GetVisible());
    const TRect cell = g->CellRect(2, 0);
    const POINT tl = g->ClientToScreen(POINT{cell.left, cell.bottom});
    // The last move reached column 3, but the arrow stands at the right edge of column 2. If
    // column 2 began at 128 with a width of 64, the arrow's left would be 128 + 64 - 5 = 187, plus
    // the grid's place on the screen.
    EXPECT_EQ(up->GetLeft(), tl.x + g->GetColWidths(2) - 5);
    EXPECT_EQ(up->GetTop(), tl.y);
    g.Move(g.Centre(4, 0), MK_LBUTTON);
    EXPECT_EQ(Screen->GetCursor(), crNoDrop) << "OnColumnMoving refused this place";
    g.Up(g.Centre(4, 0));
    EXPECT_EQ(g->GetCells(1, 1), CellName(1, 1)) << "a refused place drops nothing";
    EXPECT_FALSE(up->GetVisible());
    // The cursor belongs to the global Screen, so it is set back for the tests that run
    // afterwards.
    Screen->SetCursor(crDefault);
}

TEST(GridMouseMove, AnOleDragOfTheSelectionIsDueAfterFourPixelsNotThree)
{
    TMoveGrid g;
    g->GetDragDropSettings()->SetOleDropSource(true);
    g->SetSelection({1, 2, 3, 3});
    // This press is a sent message and gives the grid its starting point; it does not change the
    // button state the system reports, which is set further down.
    g.Down(g.Centre(2, 2));
    // The press on the kept selection keeps it.
    EXPECT_EQ(g->GetSelection(), (TGridRect{1, 2, 3, 3}));
    const POINT p = g.Centre(2, 2);
    // The start check reads the real button: hold it as the system knows it.
    INPUT in{};
    in.type = INPUT_MOUSE;
    POINT screen = g->ClientToScreen(p);
    // The injected press falls wherever the cursor is, so the cursor is first put on the point
    // already pressed by message.
    SetCursorPos(screen.x, screen.y);
    in.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &in, sizeof(INPUT));
    // SendInput only queues the event. The loop waits until the system reports the button down,
    // for at most 50 times 10 ms, half a second.
    for (int i = 0; i < 50 && !IsPrimaryButtonDown(); ++i)
        Sleep(10);
    ASSERT_TRUE(IsPrimaryButtonDown());
    // Distances are taken from the press at p, on each axis by itself and in both directions: 3
    // pixels is too little, 4 is enough.
    EXPECT_FALSE(g->OleDragStartDue(p.x + 3, p.y));
    EXPECT_FALSE(g->OleDragStartDue(p.x, p.y - 3));
    EXPECT_TRUE(g->OleDragStartDue(p.x + 4, p.y));
    EXPECT_TRUE(g->OleDragStartDue(p.x, p.y + 4));
    // The button is released for the whole system, not just for this grid, before the test goes
    // on.
    in.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &in, sizeof(INPUT));
    for (int i = 0; i < 50 && IsPrimaryButtonDown(); ++i)
        Sleep(10);
    EXPECT_FALSE(g->OleDragStartDue(p.x + 4, p.y)) << "no drag without the button";
    // Handles the messages that the injected input left in the queue, before the sent release ends
    // the sent press.
    Application->ProcessMessages();
    g.Up(p);
}

// The selection grip is painted at the selection's corner: turning it on
// or off repaints the grid.
TEST(GridMouseMove, TurningTheSelectionGripOnOrOffRepaints)
{
    TMoveGrid g;
    g->SetSelectionRectangle(true);
    // The grip starts off, so true and then false are both real changes. Each value is set twice:
    // the first call must invalidate the current cell, the second must not.
    for (bool on : {true, false}) {
        g.Settle();
        g->SetSelectionResizer(on);
        EXPECT_TRUE(g.Owed(g->GetCol(), g->GetRow())) << on;
        // The first call's area is still pending and would hide the result of the second.
        g.Settle();
        g->SetSelectionResizer(on);
        EXPECT_FALSE(g.Owed(g->GetCol(), g->GetRow())) << "unchanged: nothing to repaint";
    }
}

namespace {

// Windows' POINT has no equality operator; TPoint can be compared by EXPECT_EQ.
TPoint Pt(POINT p)
{
    return {p.x, p.y};
}

// Asks the grid directly, with no timer or hint window. The text starts as "grid hint", so getting
// that back means the cell offered none of its own. The string passed first is info's own, and
// info is cleared at each call so that no position or colour stays from the one before.
String HintAt(TMoveGrid& g, POINT p, THintInfo& info)
{
    info = THintInfo{};
    info.CursorPos = p;
    info.HintStr = L"grid hint";
    g->GetCellHintInfo(info.HintStr, info);
    return info.HintStr;
}

} // namespace

TEST(GridMouseMove, CellHintsComeFromCommentsTextsAndAnchors)
{
    TMoveGrid g;
    g->SetHintColor(clYellow);
    g->AddComment(2, 2, L"a note");
    THintInfo info;
    EXPECT_EQ(HintAt(g, g.Centre(2, 2), info), L"a note");
    const TRect c22 = g->CellRect(2, 2);
    EXPECT_EQ(Pt(info.HintPos), Pt(g->ClientToScreen(POINT{c22.right, c22.top}))) << "at the cell's top-right corner";
    EXPECT_EQ(info.HintColor, clYellow);
    EXPECT_EQ(g->GetLastHintPos(), (TPoint{2, 2}));

    g->SetHintShowCells(true);
    g->SetCells(3, 3, L"<b>bold</b> text");
    EXPECT_EQ(HintAt(g, g.Centre(3, 3), info), L"bold text") << "the text without its tags";
    g->SetHTMLHint(true);
    EXPECT_EQ(HintAt(g, g.Centre(3, 3), info), L"<b>bold</b> text");
    EXPECT_TRUE(static_cast<bool>(info.HintWindowClass)) << "marked-up hints use the grid's hint window";
    // Each source of hints is turned off before the next is tried, so that a text cannot come from
    // the wrong one.
    g->SetHintShowCells(false);
    g->SetHTMLHint(false);

    g->SetHintShowLargeText(true);
    const String large = L"a text far too wide for the narrow cell it stands in";
    g->SetCells(1, 4, large);
    g->SetCells(1, 5, L"fits");
    EXPECT_EQ(HintAt(g, g.Centre(1, 4), info), large);
    const TRect c14 = g->CellRect(1, 4);
    // The hint for a cut-off text starts at the cell's top-left corner, over the text it
    // completes, while a comment's hint stands at the top-right.
    EXPECT_EQ(Pt(info.HintPos), Pt(g->ClientToScreen(POINT{c14.left, c14.top})));
    EXPECT_EQ(HintAt(g, g.Centre(1, 5), info), L"grid hint") << "a text that fits gives no hint";
    g->SetHintShowLargeText(false);

    g->SetAnchorHint(true);
    // The anchor has both an address and a title; the title is what becomes the hint and what
    // OnAnchorHint receives.
    g->SetCells(1, 6, L"<a href=\"http://x.test\" title=\"Go there\">link</a>");
    std::vector<String> asked;
    g->OnAnchorHint = [&](TObject*, int, int, String& a) { asked.push_back(a); };
    const TRect c16 = g->CellRect(1, 6);
    const POINT onLink{c16.left + 6, (c16.top + c16.bottom) / 2};
    EXPECT_EQ(HintAt(g, onLink, info), L"Go there");
    EXPECT_EQ(asked, std::vector<String>{L"Go there"});
    // An anchor's hint is placed from the mouse and not from the cell: 8 pixels right and 16
    // above. With the mouse at 6 pixels into the cell, it starts at 14.
    EXPECT_EQ(Pt(info.HintPos), Pt(g->ClientToScreen(POINT{onLink.x + 8, onLink.y - 16})));

    // OnGridHint gets the text already found and may change it: the comment "a note" on this cell
    // comes back with the handler's addition at its end.
    g->OnGridHint = [](TObject*, int ARow, int ACol, String& h) { h += L" @" + IntToStr(ACol) + IntToStr(ARow); };
    EXPECT_EQ(HintAt(g, g.Centre(2, 2), info), L"a note @22");
}

TEST(GridMouseMove, TheApplicationsHintTimerShowsTheCellHint)
{
    TMoveGrid g;
    g->SetShowHint(true);
    g->SetHint(L"grid");
    g->AddComment(2, 3, L"the cell's note");
    Application->SetShowHint(true);
    const POINT p = g->ClientToScreen(g.Centre(2, 3));
    // The real cursor is put on the cell as well, so that it agrees with the move message sent
    // next.
    SetCursorPos(p.x, p.y);
    g.Move(g.Centre(2, 3));
    // The hint timer runs on the application's window: pump until it fired.
    for (int i = 0; i < 300 && !(g->GetLastHintPos() == TPoint{2, 3}); ++i) {
        Application->ProcessMessages();
        Sleep(10);
    }
    EXPECT_EQ(g->GetLastHintPos(), (TPoint{2, 3})) << "the hint timer asked the grid";
    g.Move(g.Centre(2, 5));
    EXPECT_EQ(g->GetLastHintPos(), (TPoint{-1, -1})) << "moving to another cell cancels a stale hint";
    Application->CancelHint();
}

namespace {

// How many pixels of the application's shown hint window are pure red.
int RedPixelsOfShownHint()
{
    THintWindow* hint = Application->HintWindow();
    if (!hint || !IsWindowVisible(hint->GetHandle()))
        return -1;
    TOwned<TBitmap> picture(New<TBitmap>());
    picture->SetPixelFormat(pf32bit);
    picture->SetSize(hint->GetClientWidth(), hint->GetClientHeight());
    hint->PaintTo(picture->GetCanvas()->GetHandle(), 0, 0);
    int red = 0;
    for (int y = 0; y < picture->GetHeight(); ++y)
        for (int x = 0; x < picture->GetWidth(); ++x)
            red += (static_cast<const DWORD*>(picture->GetScanLine(y))[x] & 0xFFFFFF) == 0xFF0000;
    return red;
}

} // namespace

TEST(GridMouseMove, UseHTMLHintsDrawsEveryHintAsMarkUpOrAsPlainText)
{
    TMoveGrid g;
    g->SetShowHint(true);
    g->SetHint(L"grid");
    g->SetHintShowCells(true);
    g->SetHTMLHint(true);
    // The grid would pick its own window for marked-up hints; here only the
    // application's class decides.
    g->SetUseInternalHintClass(false);
    g->SetCells(2, 3, L"<font color=\"#FF0000\">RED RED RED</font>");
    Application->SetShowHint(true);
    const POINT p = g->ClientToScreen(g.Centre(2, 3));
    // Declared after the grid, so it runs before the grid is destroyed, and it also runs when an
    // ASSERT leaves the test early. The hint window class is shared by the application and must
    // not stay changed.
    const TScopeExit restore([&] {
        Application->CancelHint();
        g->SetUseHTMLHints(false);
    });

    g->SetUseHTMLHints(true);
    // Shows the hint for this screen point directly, without waiting for the timer.
    Application->ActivateHint(p);
    ASSERT_NE(dynamic_cast<THTMLHintWindow*>(Application->HintWindow()), nullptr);
    EXPECT_GT(RedPixelsOfShownHint(), 20) << "the font tag drawn in its colour";

    g->SetUseHTMLHints(false);
    Application->ActivateHint(p);
    // A dynamic_cast of a null pointer is null as well, so the next check means something only
    // once a window is known to exist.
    ASSERT_NE(Application->HintWindow(), nullptr);
    EXPECT_EQ(dynamic_cast<THTMLHintWindow*>(Application->HintWindow()), nullptr);
    // Zero also shows that the window was visible, since a hidden one would give -1.
    EXPECT_EQ(RedPixelsOfShownHint(), 0) << "plain text, its tags as written";
    EXPECT_FALSE(g->GetUseHTMLHints());
}

// The events carry the address "one", not the link's text "first".
TEST(GridMouseMove, AnchorsChangeTheCursorAndRaiseEnterAndExit)
{
    TMoveGrid g;
    g->SetCells(1, 2, L"<a href=\"one\">first</a>");
    std::vector<String> events;
    g->OnAnchorEnter = [&](TObject*, int r, int c, const String& a) { events.push_back(L"enter " + a); };
    g->OnAnchorExit = [&](TObject*, int r, int c, const String& a) { events.push_back(L"exit " + a); };
    const TRect r = g->CellRect(1, 2);
    g.Move({r.left + 6, (r.top + r.bottom) / 2});
    EXPECT_EQ(g->GetCursor(), crHandPoint);
    EXPECT_EQ(g->GetLastAnchor(), L"one");
    // A second move within the same link must add no event; the full list compared below would
    // show a repeated enter.
    g.Move({r.left + 8, (r.top + r.bottom) / 2});
    g.Move(g.Centre(3, 4));
    EXPECT_EQ(events, (std::vector<String>{L"enter one", L"exit one"})) << "the exit names the anchor left";
    EXPECT_NE(g->GetCursor(), crHandPoint);
}

namespace {

// A toolbar that only records where it was asked to show.
struct TRecordingPopup : TAdvGridPopup {
    using TAdvGridPopup::TAdvGridPopup;
    std::vector<TPoint> shownAt;
    int hides = 0;
    // The base class runs first, so the popup's visible state, grid and cell stay real; the record
    // is added on top.
    void Show(TPoint PT) override
    {
        TAdvGridPopup::Show(PT);
        shownAt.push_back(PT);
    }
    void Hide() override
    {
        TAdvGridPopup::Hide();
        ++hides;
    }
};

// The popup's expected corner in screen coordinates. For a cell whose top-left is at 128, 66 in
// the grid, the point converted is 128, 22. Near the top of the grid the client y becomes
// negative, which ClientToScreen accepts.
TPoint ScreenAbove(TAdvStringGrid* grid, int col, int row)
{
    const TRect r = grid->CellRect(col, row);
    const POINT p = grid->ClientToScreen(POINT{r.left, r.top - 44});
    return TPoint(p.x, p.y);
}

} // namespace

TEST(GridMouseMove, TheToolbarPopupShowsOverTheActiveCellAndHidesElsewhere)
{
    TMoveGrid g;
    // Declared after the grid, so it is freed first, while the grid still exists to forget it.
    TOwned<TRecordingPopup> popup(New<TRecordingPopup>(nullptr));
    g->SetPopupToolBar(popup.get());
    // Without another mode set, the popup is tied to the current cell, so the focus decides where
    // hovering shows it.
    g->FocusCell(2, 3);
    g.Move(g.Centre(1, 3));
    EXPECT_TRUE(popup->shownAt.empty()) << "not over the current cell";
    g.Move(g.Centre(2, 3));
    ASSERT_EQ(popup->shownAt.size(), 1u);
    EXPECT_EQ(popup->shownAt[0], ScreenAbove(g.grid, 2, 3)) << "44 pixels above the cell's top-left corner";
    EXPECT_TRUE(popup->GetVisible());
    EXPECT_EQ(popup->GetGrid(), g.grid);
    EXPECT_EQ(popup->GetCell(), TPoint(2, 3));
    g.Move(g.Centre(2, 3));
    EXPECT_EQ(popup->shownAt.size(), 1u) << "a shown popup is not shown again";
    g.Move(g.Centre(3, 3));
    EXPECT_FALSE(popup->GetVisible());
    g->SetPopupToolBarMode(tbNone);
    g.Move(g.Centre(2, 3));
    EXPECT_EQ(popup->shownAt.size(), 1u) << "tbNone shows nothing";
}

// Changing cells takes two moves: the first onto the new cell hides the popup, the second shows it
// there. The repeated move to the same point is therefore needed.
TEST(GridMouseMove, TheHoverToolbarFollowsTheHoveredNormalCellAndLeavesWithTheMouse)
{
    TMoveGrid g;
    TOwned<TRecordingPopup> popup(New<TRecordingPopup>(nullptr));
    g->SetPopupToolBar(popup.get());
    g->SetPopupToolBarMode(tbHoverNormalCell);
    g.Move(g.Centre(2, 0));
    EXPECT_TRUE(popup->shownAt.empty()) << "not over a fixed cell";
    g.Move(g.Centre(2, 2));
    ASSERT_EQ(popup->shownAt.size(), 1u);
    EXPECT_EQ(g->GetToolBarPopupCell(), TPoint(2, 2));
    g.Move(g.Centre(3, 4));
    EXPECT_FALSE(popup->GetVisible()) << "another cell hides it first";
    g.Move(g.Centre(3, 4));
    ASSERT_EQ(popup->shownAt.size(), 2u) << "and the next move shows it there";
    EXPECT_EQ(popup->shownAt[1], ScreenAbove(g.grid, 3, 4));
    // The test's cursor is not over the popup, which has no window.
    g.Leave();
    EXPECT_FALSE(popup->GetVisible());

    g->SetPopupToolBarMode(tbHoverCell);
    g.Move(g.Centre(1, 0));
    EXPECT_TRUE(popup->GetVisible()) << "tbHoverCell shows over fixed cells too";
    popup.reset();
    EXPECT_EQ(g->GetPopupToolBar(), nullptr) << "a freed popup is forgotten";
    // No expectation follows: the mode still asks for a popup, and the move must get by with none
    // set.
    g.Move(g.Centre(2, 2));
}
