// The focus frame round the current cell.
#include "DataGridSupport.h"
#include "AdvGridOverlays.h"
#include "GdiHandles.h"
#include "OwnMessages.h"
#include <gtest/gtest.h>

using namespace datagrid_test;

TEST(Overlays, FocusFrameRingsTheCellAndHidesWhenScrolledOut)
{
    TShownGrid<> g(4, 30);
    g->SetColWidths(1, 100);
    g->SetRowHeights(1, 20);
    g->FocusCell(1, 1);
    const TRect cell = g->CellRect(1, 1);
    g->ShowFocusWindow(cell);
    TGridFocusWindow* frame = g->GetFocusWindow();
    ASSERT_NE(frame, nullptr);
    HWND h = frame->GetHandle();
    EXPECT_TRUE(IsWindowVisible(h));
    RECT r{};
    GetWindowRect(h, &r);
    POINT origin{cell.left, cell.top};
    ClientToScreen(g->GetHandle(), &origin);
    EXPECT_EQ(r.left, origin.x - 4);
    EXPECT_EQ(r.top, origin.y - 4);
    // The ring reaches 4 pixels past the cell on the left and top and 5 on the right and bottom: 4
    // + 100 + 5 = 109 wide and 4 + 20 + 5 = 29 high.
    EXPECT_EQ(r.right - r.left, 109);
    EXPECT_EQ(r.bottom - r.top, 29);
    EXPECT_TRUE(GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_TRUE(GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TOPMOST);

    // GetWindowRgn copies the window's region into one that already exists, so an empty region has
    // to be made first.
    TRegionHandle region(CreateRectRgn(0, 0, 0, 0));
    ASSERT_NE(GetWindowRgn(h, region.Get()), ERROR);
    EXPECT_TRUE(PtInRegion(region.Get(), 1, 1));
    // The points are counted from the window's own corner. The right band covers x = 104 to 108
    // and the bottom band y = 24 to 28, so (106, 26) lies in both, while (50, 14) lies in the
    // hole.
    EXPECT_TRUE(PtInRegion(region.Get(), 106, 26)) << "5 pixels at the right and bottom";
    EXPECT_FALSE(PtInRegion(region.Get(), 50, 14)) << "the cell itself stays clear";

    // The form moves: the frame follows.
    g.form->SetLeft(g.form->GetLeft() + 30);
    // This test asks for the move itself after each change; the next one scrolls without this
    // call.
    g->MoveFocusWindow();
    RECT moved{};
    GetWindowRect(h, &moved);
    EXPECT_EQ(moved.left, r.left + 30);

    g->SetTopRow(10);
    g->MoveFocusWindow();
    EXPECT_FALSE(IsWindowVisible(h)) << "the cell scrolled out";
}

TEST(Overlays, TheFocusHelpersRingFollowsAScrollAndTheEndOfAnEdit)
{
    TShownGrid<> g(4, 30);
    g->SetOptions(g->GetOptions() + goEditing);
    g->GetFocusHelper()->SetEnabled(true);
    g->FocusCell(1, 2);
    g->ShowFocusWindow(g->CellRect(1, 2));
    const HWND h = g->GetFocusWindow()->GetHandle();
    ASSERT_TRUE(IsWindowVisible(h));
    // One row down: the ring moves with the cell.
    g->SetTopRow(2);
    RECT r{};
    GetWindowRect(h, &r);
    // The cell's rectangle is read again after the scroll, since the old one would give the
    // position before it.
    POINT origin{g->CellRect(1, 2).left, g->CellRect(1, 2).top};
    ClientToScreen(g->GetHandle(), &origin);
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(r.top, origin.y - 4);
    g->SetTopRow(10);
    EXPECT_FALSE(IsWindowVisible(h)) << "the cell scrolled out";

    // The end of an edit announced to the grid takes the ring away.
    g->SetTopRow(1);
    g->ShowFocusWindow(g->CellRect(1, 2));
    ASSERT_TRUE(IsWindowVisible(h));
    // The numbers passed are the column and row of the ringed cell.
    SendOwnMessage(g->GetHandle(), TAdvStringGrid::GridEditDoneMessage(), 1, 2);
    EXPECT_FALSE(IsWindowVisible(h));
}

// With the focus helper on, the editor coming up rings its cell; ending the
// edit takes the ring away. Without the helper no ring shows.
TEST(Overlays, TheEditorBringsTheRingOnlyWithTheFocusHelper)
{
    for (const bool helper : {true, false}) {
        TShownGrid<> g(4, 30);
        g->SetOptions(g->GetOptions() + goEditing);
        g->SetColWidths(1, 100);
        g->SetRowHeights(2, 20);
        g->GetFocusHelper()->SetEnabled(helper);
        g->FocusCell(1, 2);
        g->ShowInplaceEdit();
        // The messages are processed before the ring is checked, both after the editor is shown
        // and after it is hidden.
        Application->ProcessMessages();
        ASSERT_TRUE(g->GetEditorMode());
        const HWND h = g->GetFocusWindow()->GetHandle();
        EXPECT_EQ(IsWindowVisible(h) != FALSE, helper) << helper;
        if (helper) {
            RECT r{};
            GetWindowRect(h, &r);
            POINT origin{g->CellRect(1, 2).left, g->CellRect(1, 2).top};
            ClientToScreen(g->GetHandle(), &origin);
            EXPECT_EQ(r.left, origin.x - 4);
            EXPECT_EQ(r.top, origin.y - 4);
            // The same margins as in the first test: a cell of 100 by 20 gives a ring of 109 by
            // 29.
            EXPECT_EQ(r.right - r.left, 109);
            EXPECT_EQ(r.bottom - r.top, 29);
        }
        g->HideInplaceEdit();
        Application->ProcessMessages();
        EXPECT_FALSE(IsWindowVisible(h)) << helper;
    }
}
