// The mouse moving over the grid: touch-scroll dragging, the hover states
// (row, fixed cells, cell buttons, hover buttons, the in-cell scroll bar),
// selection by dragging over headers, the fixed cells' sizing borders with
// their feedback line, the selection grip, the feedback of a column or row
// dragged by its picture, the select modes and cursors the next press uses,
// link cursors and anchor events, and the size hint while sizing.
//
// Every step repaints only what changed: a move from row to row repaints
// the old and the new hover row, never the grid.
#include "AdvGrid.h"
#include "AdvGridHints.h"
#include "AdvGridPopup.h"
#include "AdvUtil.h"
#include "Forms.h"
#include "GridHTML.h"
#include "HTMLControls.h"
#include <algorithm>
#include <commctrl.h>
#include <cstdlib>

namespace {

bool SameGridRect(const TGridRect& a, const TGridRect& b)
{
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

} // namespace

// GetAsyncKeyState reports the physical buttons, so with swapped buttons the primary one is the
// right button. A negative result means the button is down at this moment.
bool IsPrimaryButtonDown()
{
    return GetAsyncKeyState(GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON) < 0;
}

void TAdvStringGrid::MouseMove(TShiftState Shift, int X, int Y)
{
    HandleMouseMove(Shift, X, Y);
}

// Order matters here. The selection is noted before the header drag and compared after the base
// grid's own move, so one move reports at most one selection change at the end. The steps that may
// claim the cursor run before it is restored, and sizing feedback comes after the base grid.
void TAdvStringGrid::HandleMouseMove(TShiftState Shift, int X, int Y)
{
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    const bool onCell = ACol >= 0 && ARow >= 0;

    // A press that turns into a drag selects cells, so goEditing is taken off before the base grid
    // sees the move. An open editor is left alone.
    if (FPress.FMouseDownMove && FMouseActions->GetRangeSelectAndEdit() && GetOptions().Contains(goEditing) &&
        !GetEditorMode())
        SetOptions(GetOptions() - goEditing);

    if (FMove.FScrollStart)
        TouchScrollDrag(X, Y);

    const TGridRect s0 = GetSelection();
    if (FSelectionRectangle && FGridState == gsSelecting && !SameGridRect(s0, FMove.FSizeSelection))
        FMove.FSizeSelection = s0;

    TrackToolBarPopup(ACol, ARow);
    // Row hover, the cell scroll bar and the hover buttons are for the running program; the
    // fixed-cell hover states below are tracked in the designer too.
    if (!DesignTime()) {
        TrackHoverRow(ACol, ARow);
        TrackCellScrollBar(ACol, ARow);
        TrackHoverButtons(ACol, ARow);
    }
    TrackHoverFixedCell(ACol, ARow);
    TrackHotFixedCell(ACol, ARow);
    if (!DesignTime())
        TrackHoverButton(ACol, ARow, X, Y);

    bool scrolledUp = false;
    DragSelectHeaders(ACol, ARow, X, Y, scrolledUp);
    TrackFixedSizingBorders(ACol, ARow, X, Y);
    // Worked out once and used twice: the grip keeps an OLE drag from starting and gives the next
    // press its resize mode.
    const bool onGrip = OnSelectionGrip(ACol, ARow, X, Y);

    if (OleDragStartDue(X, Y) && !onGrip)
        StartOleDrag(X, Y);

    bool cursorSet = false;
    if (!DesignTime()) {
        if (FGridState == gsColSizing)
            FMove.ColSized = true;
        if (FGridState == gsRowSizing)
            FMove.RowSized = true;
        if (FGridState == gsColMoving || FGridState == gsRowMoving) {
            // The handler is asked again on each move. A refusal drops the state to gsNormal,
            // which makes EnhancedMoveFeedback return at once.
            bool allow = true;
            if (FGridState == gsColMoving && OnColumnMove)
                OnColumnMove(this, FPress.Movecell, allow);
            else if (FGridState == gsRowMoving && OnRowMove)
                OnRowMove(this, FPress.Movecell, allow);
            if (!allow)
                FGridState = gsNormal;
        }
        EnhancedMoveFeedback(ACol, ARow, X, Y);
        ChooseSelectMode(ACol, ARow, X, Y, onGrip, scrolledUp, cursorSet);
    }
    if (onCell && ACol < GetColCount() && ARow < GetRowCount())
        TrackAnchors(ACol, ARow, X, Y, cursorSet);
    else if (!FMove.FAnchor.empty()) {
        // The pointer is no longer on a cell, so the event names the cell stored when the anchor
        // was entered, row first.
        if (OnAnchorExit)
            OnAnchorExit(this, FMove.FLastAnchorCell.y, FMove.FLastAnchorCell.x, FMove.FAnchor);
        FMove.FAnchor.clear();
    }

    // No step above claimed the cursor, so the grid's usual one comes back, for instance after
    // leaving a link.
    if (!cursorSet && GetCursor() != FOldCursor) {
        Invokedchange = true;
        TControl::SetCursor(FOldCursor);
    }

    // A cell hint or balloon of another cell is stale.
    int baseCol = -1, baseRow = -1;
    if (onCell) {
        baseCol = ACol;
        baseRow = ARow;
        int rc = RealColIndex(ACol), rr = ARow;
        // When the cell is part of a merged one, ResolveBaseCell returns false and rc and rr name
        // its base cell. Hints are compared by base cell, so moving from column 2 to 3 inside a
        // cell merged over both does not cancel the hint.
        if (!ResolveBaseCell(RealColIndex(ACol), ARow, rc, rr)) {
            baseCol = DisplColIndex(rc);
            baseRow = rr;
        }
    }
    const TPoint base{baseCol, baseRow};
    // An x of -1 means that no hint is remembered, so nothing has to be cancelled.
    if (FMove.FLastHintPos.x >= 0 && !(FMove.FLastHintPos == base)) {
        Application->CancelHint();
        FMove.FLastHintPos = {-1, -1};
    }
    // After the pop the position is {-1, -1}, the same value base has outside the cells, so
    // further moves there send no message.
    if (FBalloonSettings->GetEnable() && !(FMove.FLastBalloonPos == base)) {
        if (FHToolTip)
            SendMessageW(FHToolTip.Get(), TTM_POP, 0, 0);
        FMove.FLastBalloonPos = {-1, -1};
    }

    if (FSelectionRectangle && FGridState == gsSelecting && !SameGridRect(GetSelection(), FMoveSelection)) {
        InvalidateCellRange(GetSelection());
        FMoveSelection = GetSelection();
    }

    TBaseGrid::MouseMove(Shift, X, Y);

    // The base grid may have scrolled sideways during the press, so the left column noted at the
    // press is set again. Column moving is exempt because EnhancedMoveFeedback scrolls on purpose.
    if (FNavigation->GetKeepHorizScroll() && FPress.FMouseKeepDown && FGridState != gsColMoving &&
        GetLeftCol() != FPress.FOldKeepLeftCol) {
        StartUpdate();
        const TScopeExit reset([this] { ResetUpdate(); });
        SetLeftCol(FPress.FOldKeepLeftCol);
    }

    SizingFeedback(ACol, ARow, X, Y);

    // UpdateWindow paints the pending areas now instead of when the message queue is empty, so the
    // picture being dragged leaves no stale cells behind it.
    if (FEnhRowColMove && HandleAllocated())
        UpdateWindow(GetHandle());

    // Catches changes made by DragSelectHeaders as well as by the base grid's own drag.
    const TGridRect after = GetSelection();
    if (!SameGridRect(after, s0))
        DoSelectionChanged(after.Left, after.Top, after.Right, after.Bottom);
}

// --- touch scrolling ---------------------------------------------------------------------------

void TAdvStringGrid::TouchScrollDrag(int X, int Y)
{
    const TPoint down = FMove.ptdown;
    // The longer distance picks the axis; a tie counts as vertical. One move never scrolls both
    // ways.
    const bool horizontal = std::abs(down.x - X) > std::abs(down.y - Y);
    // A zero default size gives no step to scroll by.
    if (!horizontal && down.y != -1 && GetDefaultRowHeight() > 0 &&
        GetVisibleRowCount() + GetFixedRows() < GetRowCount()) {
        // With 20-pixel rows, a press at Y 200 with top row 10 and a drag to Y 140 gives 60 / 20 +
        // 10 = 13. The division drops the remainder, so less than a full row does not scroll. A
        // result outside the scrollable rows leaves the top row unchanged.
        const int top = (down.y - Y) / GetDefaultRowHeight() + FMove.FTopDown;
        if (top >= GetFixedRows() && top <= GetRowCount() - 1)
            SetTopRow(top);
    }
    if (horizontal && down.x != -1 && GetDefaultColWidth() > 0 &&
        GetVisibleColCount() + GetFixedCols() < GetColCount()) {
        // Unlike the vertical case, a result below the first scrollable column is raised to it, so
        // a long drag still reaches the left end.
        const int left = std::max(GetFixedCols(), static_cast<int>(down.x - X) / GetDefaultColWidth() + FMove.FLeftRight);
        if (left <= GetColCount() - 1)
            SetLeftCol(left);
    }
}

// --- selection by dragging over the headers ------------------------------------------------------

void TAdvStringGrid::DragSelectHeaders(int ACol, int ARow, int X, int Y, bool& ScrolledUp)
{
    // A negative start means that no header drag is under way.
    if (FMouseSelectStart < 0)
        return;
    if (FMouseActions->GetRowSelect() && FMouseSelectMode == msRow) {
        if (ARow >= GetFixedRows() && ARow <= GetRowCount() - FFixedFooters && GetColCount() > GetFixedCols()) {
            // The start can be on either side of the pointer: starting at row 5 with the pointer
            // on row 3 selects rows 3 to 5.
            const int to = std::max(GetFixedRows(), ARow);
            const TGridRect sel{GetFixedCols(), std::min(FMouseSelectStart, to), GetColCount() - 1,
                                std::max(FMouseSelectStart, to)};
            SetSelection(sel);
            if (FSelectionRectangle && !SameGridRect(sel, FMove.FSizeSelection)) {
                // The selection spans the full width, but only the columns on screen need
                // repainting. FSizeSelection remembers what was painted, so a move within the same
                // row invalidates nothing.
                InvalidateCellRange({GetLeftCol(), sel.Top, GetLeftCol() + GetVisibleColCount(), sel.Bottom});
                FMove.FSizeSelection = sel;
            }
        }
        // Near the bottom edge each move scrolls one row further, and over the top fixed row one
        // row back. The speed thus follows the number of mouse moves, not a timer.
        if (Y > GetHeight() - 4 && GetTopRow() + GetVisibleRowCount() < GetRowCount())
            SetTopRow(GetTopRow() + 1);
        if (GetFixedRows() > 0 && Y < CellRect(0, 0).bottom && GetTopRow() > GetFixedRows()) {
            SetTopRow(GetTopRow() - 1);
            ScrolledUp = true;
        }
    }
    if (FMouseActions->GetColSelect() && FMouseSelectMode == msColumn && ACol >= 0 &&
        GetRowCount() > GetFixedRows()) {
        // A pointer over the fixed columns counts as the first scrollable column, so fixed columns
        // stay out of the selection.
        const int to = std::max(GetFixedCols(), ACol);
        const TGridRect sel{std::min(FMouseSelectStart, to), GetFixedRows(), std::max(FMouseSelectStart, to),
                            GetRowCount() - 1};
        SetSelection(sel);
        if (FSelectionRectangle && !SameGridRect(sel, FMove.FSizeSelection)) {
            InvalidateCellRange({sel.Left, GetTopRow(), sel.Right, GetTopRow() + GetVisibleRowCount()});
            FMove.FSizeSelection = sel;
        }
    }
}

// --- fixed cells' sizing borders -----------------------------------------------------------------

void TAdvStringGrid::TrackFixedSizingBorders(int ACol, int ARow, int X, int Y)
{
    const bool onCell = ACol >= 0 && ARow >= 0;
    // Worked out afresh on each move; a stale value would let a later press away from the border
    // start sizing.
    FMove.FSizeFixed = false;
    if (GetFixedCols() > 0 && onCell && !DesignTime() && ACol < GetFixedCols()) {
        int before = 0;
        for (int i = 0; i < GetFixedCols(); ++i) {
            // Each column takes its width plus one pixel for the grid line. With widths 20 and 50
            // the borders are at 20 and 71 (20 + 1 + 50), and X 69 to 73 hits the second one.
            const int right = before + GetColWidths(i);
            if (std::abs(right - X) < 3)
                FMove.FSizeFixed = FMouseActions->GetSizeFixedCol();
            before += GetColWidths(i) + 1;
        }
    }
    if (FMove.FSizingFixed) {
        // The line is drawn once more at its old place and then at the new one, so FSizeFixedX has
        // to hold the position last drawn. SizingFeedback later reports the same value as the
        // size.
        DrawColSizingLine(FMove.FSizeFixedX);
        FMove.FSizeFixedX = X;
        DrawColSizingLine(X);
    }
    // The same steps for the fixed rows, with Y and the row heights.
    FMove.FSizeFixedR = false;
    if (GetFixedRows() > 0 && onCell && !DesignTime() && ARow < GetFixedRows()) {
        int before = 0;
        for (int i = 0; i < GetFixedRows(); ++i) {
            const int bottom = before + GetRowHeights(i);
            if (std::abs(bottom - Y) < 3)
                FMove.FSizeFixedR = FMouseActions->GetSizeFixedRow();
            before += GetRowHeights(i) + 1;
        }
    }
    if (FMove.FSizingFixedR) {
        DrawRowSizingLine(FMove.FSizeFixedY);
        FMove.FSizeFixedY = Y;
        DrawRowSizingLine(Y);
    }
}

// --- the selection grip --------------------------------------------------------------------------

bool TAdvStringGrid::OnSelectionGrip(int ACol, int ARow, int X, int Y)
{
    if (!FSelectionResizer || !FSelectionRectangle)
        return false;
    const TGridRect sel = GetSelection();
    if (sel.Right < 0 || sel.Bottom < 0)
        return false;
    TRect r = CellRect(sel.Right, sel.Bottom);
    // An always visible drop-down button occupies the last 16 pixels, so the grip moves to its
    // left; in the example above it becomes X 178 to 184.
    if (ACol >= GetFixedCols() && ARow >= GetFixedRows() && ACol < GetColCount() && ARow < GetRowCount() &&
        FControlLook->GetDropDownAlwaysVisible() && DoHasComboBox(RealColIndex(ACol), ARow, edNone))
        r.right -= 16;
    const bool rtl = UseRightToLeftAlignment();
    // In a right-to-left grid the selection's end is the left edge, so the grip is there.
    const int gx0 = rtl ? r.left : r.right - 6;
    const int gx1 = rtl ? r.left + 6 : r.right;
    return X >= gx0 && X <= gx1 && Y >= r.bottom - 6 && Y <= r.bottom;
}

// --- the start of an OLE drag ---------------------------------------------------------------------

bool TAdvStringGrid::OleDragStartDue(int X, int Y)
{
    // A drag needs a press that was noted as one on the selection, and the grid must be allowed to
    // act as a source.
    if (!FPress.FSelectionClick || !FDragDropSettings->GetOleDropSource())
        return false;
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    // The button's state is read directly, so a move arriving after the release starts no drag.
    // Column sizing keeps the pointer for itself.
    if (ACol < 0 || ARow < 0 || FGridState == gsColSizing || !IsPrimaryButtonDown())
        return false;
    // More than three pixels on one axis is enough: from 50,50 a move to 54,50 starts the drag and
    // one to 53,53 does not.
    return std::abs(X - FPress.Clickposx) > 3 || std::abs(Y - FPress.Clickposy) > 3;
}

// --- a column or row dragged by its picture ---------------------------------------------------------

void TAdvStringGrid::EnhancedMoveFeedback(int ACol, int ARow, int X, int Y)
{
    const bool moving = FGridState == gsColMoving || FGridState == gsRowMoving;
    if (!moving || GetRowCount() <= 1 || !FEnhRowColMove || FMove.FSizingFixed || FMove.FSizingFixedR)
        return;
    // Windows can send a move message without the pointer having moved; a plain click on a header
    // must not show the picture.
    if (X == FPress.Clickposx && Y == FPress.Clickposy)
        return;
    bool moveAllowed = true;
    // Comes before the focus is handed to the parent further down.
    DoStartBlockFocus();
    const bool columns = FGridState == gsColMoving;
    const bool showCells = FDragDropSettings->GetShowCells();
    if (columns && FPress.Movecell >= GetFixedCols() && ARow >= 0) {
        // The picture is built on the first move and reused while MoveForm is set, as copying the
        // cells on each move would be slow.
        if (showCells && !FMove.MoveForm)
            FMove.MoveForm = SelectionToForm(
                {FPress.Movecell, 0, FPress.Movecell, GetTopRow() + GetVisibleRowCount() - GetFixedRows()});
        MoveButton->SetCaption(GetCells(RealColIndex(FPress.Movecell), 0));
        MoveButton->SetWidth(GetColWidths(FPress.Movecell));
        MoveButton->SetHeight(GetRowHeights(ARow));
        MoveButton->Invalidate();
    } else if (!columns && FPress.Movecell >= GetFixedRows() && ACol >= 0) {
        if (showCells && !FMove.MoveForm)
            FMove.MoveForm = SelectionToForm(
                {0, FPress.Movecell, GetVisibleColCount() + GetLeftCol() - GetFixedCols(), FPress.Movecell});
        MoveButton->SetCaption(GetCells(0, FPress.Movecell));
        MoveButton->SetHeight(GetRowHeights(FPress.Movecell));
        MoveButton->SetWidth(GetColWidths(ACol));
        MoveButton->Invalidate();
    }
    if (showCells && FMove.MoveForm) {
        // MoveForm is a window of its own and takes screen coordinates, while MoveButton below is
        // placed in the grid's coordinates. Subtracting the offset keeps the picture at the same
        // place under the pointer as when it was pressed.
        const POINT at = ClientToScreen(POINT{X - FPress.MoveOfsX, Y - FPress.MoveOfsY});
        FMove.MoveForm->SetLeft(at.x);
        FMove.MoveForm->SetTop(at.y);
        // SetWindowPos needs a window handle, so one is created before the first showing.
        // SWP_NOACTIVATE then shows the picture without activating it.
        if (!FMove.MoveForm->GetVisible() && FMove.MoveForm->HandleAllocated() == false) {
            FMove.MoveForm->HandleNeeded();
        }
        if (FMove.MoveForm->HandleAllocated())
            SetWindowPos(FMove.MoveForm->GetHandle(), HWND_TOPMOST, at.x, at.y, 0, 0,
                         SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    } else {
        MoveButton->SetLeft(X - FPress.MoveOfsX);
        MoveButton->SetTop(Y - FPress.MoveOfsY);
    }

    if (columns) {
        PlaceColumnMoveArrows(ACol);
        FPress.FMoveColInd = ACol;
        FPress.FMoveRowInd = 0;
        // The handler's answer decides here between the drag and the no-drop cursor; it does not
        // end the move.
        if (OnColumnMoving)
            OnColumnMoving(this, ACol, moveAllowed);
        const bool allVisible = GetVisibleColCount() + GetFixedCols() >= GetColCount();
        // With columns out of view, a pointer over the fixed columns or past the right edge
        // scrolls one column per move. Repaint draws at once, so the arrows and the picture do not
        // sit over old content.
        if (!allVisible) {
            int fixedWidth = 0;
            for (int c = 0; c < GetFixedCols(); ++c)
                fixedWidth += GetColWidths(c);
            if (X < fixedWidth && GetLeftCol() > GetFixedCols()) {
                SetLeftCol(GetLeftCol() - 1);
                Repaint();
            } else if (X > GetWidth() && GetLeftCol() + GetVisibleColCount() < GetColCount()) {
                SetLeftCol(GetLeftCol() + 1);
                Repaint();
            }
        }
    } else {
        PlaceRowMoveArrows(ARow);
        FPress.FMoveColInd = 0;
        FPress.FMoveRowInd = ARow;
        if (OnRowMoving)
            OnRowMoving(this, ARow, moveAllowed);
        const bool allVisible = GetVisibleRowCount() + GetFixedRows() >= GetRowCount();
        // Rows scroll the same way: back over the fixed rows, forward below the grid.
        if (!allVisible) {
            int fixedHeight = 0;
            for (int r = 0; r < GetFixedRows(); ++r)
                fixedHeight += GetRowHeights(r);
            if (Y < fixedHeight && GetTopRow() > GetFixedRows()) {
                SetTopRow(GetTopRow() - 1);
                Repaint();
            } else if (Y > GetHeight() && GetTopRow() + GetVisibleRowCount() < GetRowCount()) {
                SetTopRow(GetTopRow() + 1);
                Repaint();
            }
        }
    }
    if (!showCells && !MoveButton->GetVisible())
        MoveButton->SetVisible(true);
    if (GetParent() && GetParent()->HandleAllocated())
        ::SetFocus(GetParent()->GetHandle());
    if (!MoveButton->GetEnabled())
        MoveButton->SetEnabled(true);
    // The screen cursor overrides the cursor of the control under the pointer, so it also holds
    // outside the grid.
    Screen->SetCursor(moveAllowed ? crDrag : crNoDrop);
}

void TAdvStringGrid::PlaceColumnMoveArrows(int ACol)
{
    const int m = FPress.FMoveColInd;
    // No arrows for a fixed column or for one past the last visible column.
    const bool shown = m >= GetFixedCols() && m - GetLeftCol() < GetVisibleColCount();
    if (m >= GetFixedCols() && ACol >= 0) {
        const TRect cell = CellRect(m, 0);
        const POINT tl = ClientToScreen(POINT{cell.left, cell.top});
        const POINT br = ClientToScreen(POINT{cell.right, cell.bottom});
        // The arrows mark the edge where the column will land. With column 4 being moved, target 2
        // is marked at its left edge and target 6 at its right edge. ArwD is set above the header
        // cell and ArwU below it, in screen coordinates.
        const int x = m < FPress.Movecell ? tl.x - 5 : tl.x + GetColWidths(m) - 5;
        ArwU->SetLeft(x);
        ArwU->SetTop(br.y);
        ArwD->SetLeft(x);
        ArwD->SetTop(tl.y - 8);
    }
    ArwU->SetVisible(shown);
    ArwD->SetVisible(shown);
}

void TAdvStringGrid::PlaceRowMoveArrows(int ARow)
{
    const int l = FPress.FMoveRowInd;
    // A footer fixed as the last row is no drop target; the arrows stay where they were.
    if (FFloatingFooter->GetVisible() && FFloatingFooter->GetFooterStyle() == fsFixedLastRow &&
        l == GetRowCount() - 1)
        return;
    const bool shown = l >= GetFixedRows() && l - GetTopRow() < GetVisibleRowCount();
    if (shown && ARow >= 0) {
        const TRect cell = CellRect(0, l);
        const POINT tl = ClientToScreen(POINT{cell.left, cell.top});
        const POINT br = ClientToScreen(POINT{cell.right, cell.bottom});
        // As with columns, a row above the moved one is marked at its top edge and a row below it
        // at its bottom edge.
        const int y = l < FPress.Movecell ? tl.y - 5 : tl.y + GetRowHeights(l) - 5;
        ArwL->SetLeft(tl.x - 10);
        ArwL->SetTop(y);
        ArwR->SetLeft(br.x);
        ArwR->SetTop(y);
    }
    ArwL->SetVisible(shown);
    ArwR->SetVisible(shown);
}

// --- select modes and cursors for the next press ---------------------------------------------------

void TAdvStringGrid::ChooseSelectMode(int ACol, int ARow, int X, int Y, bool OnGrip, bool ScrolledUp,
                                      bool& CursorSet)
{
    // Chosen anew on each move for the press that may follow. During a header drag the value also
    // decides what DragSelectHeaders does on the next move.
    FMouseSelectMode = OnGrip ? msResize : msNormal;
    if (OnGrip) {
        CursorSet = true;
        Invokedchange = true;
    }
    if (ACol < 0 || ARow < 0)
        return;
    const bool fixedRows = ARow < GetFixedRows();
    const bool fixedCols = ACol < GetFixedCols();
    // Setting CursorSet along with the mode keeps HandleMouseMove from putting the usual cursor
    // back.
    const auto set = [&](TMouseSelectMode Mode) {
        FMouseSelectMode = Mode;
        CursorSet = true;
        Invokedchange = true;
    };
    // The corner cells stand for the whole grid. The return applies even when AllSelect is off, so
    // they never select a column or a row.
    if (fixedRows && fixedCols) {
        if (FMouseActions->GetAllSelect())
            set(msAll);
        return;
    }
    if (fixedRows && FMouseActions->GetColSelect() && !IsOnSizingBorder(X, Y)) {
        set(msColumn);
        return;
    }
    const bool footerLast = FFloatingFooter->GetVisible() && FFloatingFooter->GetFooterStyle() == fsFixedLastRow;
    // The footer row cannot be selected by its header: with 20 rows the last selectable one is 18
    // instead of 19.
    const int lastRow = footerLast ? GetRowCount() - 2 : GetRowCount() - 1;
    // Two places in a row header keep their own meaning: the sizing border, and the node button in
    // column 0, which opens or closes the node.
    if (fixedCols && ARow <= lastRow && (ARow >= GetFixedRows() || ScrolledUp) && FMouseActions->GetRowSelect() &&
        !IsOnSizingBorder(X, Y) && !(ACol == 0 && IsNode(ARow) && IsNodeButtonHit(ARow, X)))
        set(msRow);
}

// --- links and anchors -----------------------------------------------------------------------------

TRect TAdvStringGrid::CellHTMLLayout(int ACol, int ARow, TCanvas* Canvas, int& ScrollPos)
{
    const int RC = RealColIndex(ACol);
    TRect r = CellRect(ACol, ARow);
    r.left += FXYOffset.x + 1;
    r.top += FXYOffset.y + 1;
    r.right -= FXYOffset.x;
    if (HasCheckBox(RC, ARow))
        r.left += FControlLook->GetCheckSize();
    ScrollPos = 0;
    if (HasScrollBar(RC, ARow)) {
        r.right -= GetSystemMetrics(SM_CXVSCROLL);
        ScrollPos = GetScrollPosition(RC, ARow);
        // A scrolled cell is laid out taller by the scrolled distance, and the caller adds the
        // same distance to the pointer's Y.
        r.bottom += ScrollPos;
    }
    // The font the cell is painted with, zoom included: a cell of its own
    // size puts its links and controls elsewhere than the grid's font would.
    GetPaintedFont(ACol, ARow, Canvas->GetFont());
    return r;
}

bool TAdvStringGrid::HitTestCellHTML(int ACol, int ARow, int X, int Y, String& Anchor, String& AnchorHint, int& Link,
                                     String* CtrlID, String* CtrlType, String* CtrlValue, TRect* CtrlRect)
{
    const int RC = RealColIndex(ACol);
    const String text = GetCellText(RC, ARow);
    TCanvas* canvas = GetCanvas();
    int scrolled = 0;
    const TRect r = CellHTMLLayout(ACol, ARow, canvas, scrolled);
    // With the text scrolled by 30, a pointer at Y 50 is tested at 80 in the layout.
    const int hitY = Y + scrolled;
    String focusAnchor, strip, controlID, controlValue, controlType;
    int xsize = 0, ysize = 0, links = 0, mouseLink = -1;
    TRect hoverRect, controlRect;
    const bool hit = GridHTMLDraw(canvas, text, r, GetCellImageList(RC, ARow), X, hitY, -1, -1, 1, true, false, false,
                                  false, false, false, !FEnhTextSize, false, L"", 0.0, FURLColor, clNone, clNone,
                                  0x808080, Anchor, strip, focusAnchor, AnchorHint, xsize, ysize, links, mouseLink,
                                  hoverRect, controlRect, controlID, controlValue, controlType, FImageCache.get(),
                                  FContainer, HandleAllocated() ? GetHandle() : nullptr, GetBiDiMode());
    // The first pass found no control under the pointer though the text contains some, so each is
    // laid out in turn and its rectangle is tested.
    if (controlID.empty() && HasHTMLControls(text)) {
        // Each form control is laid out by its ID, as the editors find them.
        const String upper = AnsiUpperCase(text);
        // The search is done in an upper-case copy to ignore case, but the positions found are
        // used in the original text. This works as long as both have the same length.
        for (size_t at = upper.find(L"<CONTROL"); at != String::npos; at = upper.find(L"<CONTROL", at + 1)) {
            const size_t end = text.find(L'>', at);
            // A tag that is not closed ends the search; the controls before it have been tested
            // already.
            if (end == String::npos)
                break;
            const THTMLControlTag tag = ParseHTMLControlTag(text.substr(at, end - at + 1));
            String anchor, hint, id = tag.ID, value, type;
            TRect rect;
            // The point -1,-1 keeps the pointer out of this pass. The control is asked for by its
            // ID, and its rectangle, value and type come back.
            GridHTMLDraw(canvas, text, r, GetCellImageList(RC, ARow), -1, -1, -1, -1, 1, true, false, false, false,
                         false, false, !FEnhTextSize, false, L"", 0.0, FURLColor, clNone, clNone, 0x808080, anchor,
                         strip, focusAnchor, hint, xsize, ysize, links, mouseLink, hoverRect, rect, id, value, type,
                         FImageCache.get(), FContainer, HandleAllocated() ? GetHandle() : nullptr, GetBiDiMode());
            // An empty type means that the layout did not find the control. The right and bottom
            // edges are outside, so adjoining controls do not both match.
            if (!type.empty() && X >= rect.left && X < rect.right && hitY >= rect.top && hitY < rect.bottom) {
                controlID = id;
                controlValue = value;
                controlType = type;
                controlRect = rect;
                // An anchor found under the pointer by the first pass is kept.
                if (Anchor.empty())
                    Anchor = anchor;
                break;
            }
        }
    }
    Link = mouseLink;
    // The control outputs are optional; TrackAnchors asks for none of them.
    if (CtrlID)
        *CtrlID = controlID;
    if (CtrlType)
        *CtrlType = controlType;
    if (CtrlValue)
        *CtrlValue = controlValue;
    if (CtrlRect)
        *CtrlRect = controlRect;
    // True for an anchor or a control. A control counts even when no anchor is under the pointer.
    return (hit && !Anchor.empty()) || !controlID.empty();
}

// Keeps the link cursor, the hover underline and the anchor events in step with the pointer. A
// cell without HTML is handled first, and there the state left by an HTML cell has to be cleared
// as well.
void TAdvStringGrid::TrackAnchors(int ACol, int ARow, int X, int Y, bool& CursorSet)
{
    const int RC = RealColIndex(ACol);
    const String text = GetCellText(RC, ARow);
    const Byte kind = ClassifyCellText(text, GetEnableHTML());
    if (kind != ctkHTML) {
        if (FURLShow && ContainsURL(text)) {
            CursorSet = true;
            Invokedchange = true;
            if (GetCursor() != crHandPoint)
                TControl::SetCursor(crHandPoint);
        }
        if (FURLUnderlineOnHover && FHoverHTMLCell.x >= 0) {
            const TPoint old = FHoverHTMLCell;
            // Cleared before the repaint, so that the painter no longer finds the old cell hovered
            // and draws it without the underline. The stored column is a real one and has to be
            // converted for RepaintCell.
            FHoverHTMLCell = {-1, -1};
            FHoverHTMLLink = -1;
            RepaintCell(DisplColIndex(old.x), old.y);
        }
        if (!FMove.FAnchor.empty()) {
            if (OnAnchorExit)
                OnAnchorExit(this, FMove.FLastAnchorCell.y, FMove.FLastAnchorCell.x, FMove.FAnchor);
            FMove.FAnchor.clear();
        }
        return;
    }
    String anchor, hint;
    int link = -1;
    HitTestCellHTML(ACol, ARow, X, Y, anchor, hint, link);
    if (FURLUnderlineOnHover) {
        // The painter reads the hovered cell by real column.
        const TPoint cell{RC, ARow};
        const bool changed = !(cell == FHoverHTMLCell);
        if ((changed && FHoverHTMLCell.x >= 0) || (FHoverHTMLLink >= 0 && link != FHoverHTMLLink))
            RepaintCell(DisplColIndex(FHoverHTMLCell.x), FHoverHTMLCell.y);
        if (link >= 0 || FHoverHTMLLink >= 0 || changed) {
            // Moving within the same link of the same cell changes neither value, so nothing is
            // repainted.
            const bool repaint = link != FHoverHTMLLink || changed;
            FHoverHTMLCell = cell;
            FHoverHTMLLink = link;
            if (repaint)
                RepaintCell(ACol, ARow);
        }
    }
    if (!anchor.empty() || !hint.empty()) {
        // Without a hint text the anchor itself is shown, and OnAnchorHint receives this text.
        String shown = hint.empty() ? anchor : hint;
        if (OnAnchorHint)
            OnAnchorHint(this, ARow, ACol, shown);
        if (shown != FMove.FLastAnchorHint && !FMove.FLastAnchorHint.empty() && anchor != FMove.FAnchor) {
            FMove.FLastAnchorHint = shown;
            Application->CancelHint();
        }
        CursorSet = true;
        Invokedchange = true;
        TControl::SetCursor(crHandPoint);
        // OnAnchorEnter is fired when the anchor changes, not on each move over it. The cell is
        // stored because the exit event comes when the pointer is already elsewhere.
        if (anchor != FMove.FAnchor) {
            if (OnAnchorEnter)
                OnAnchorEnter(this, ARow, ACol, anchor);
            FMove.FAnchor = anchor;
            FMove.FLastAnchorCell = {ACol, ARow};
        }
    } else if (!FMove.FAnchor.empty()) {
        // The anchor left is the one the event names: the hit test has none.
        if (OnAnchorExit)
            OnAnchorExit(this, FMove.FLastAnchorCell.y, FMove.FLastAnchorCell.x, FMove.FAnchor);
        FMove.FAnchor.clear();
    }
}

// --- sizing events and the size hint ------------------------------------------------------------------

void TAdvStringGrid::SizingFeedback(int ACol, int ARow, int X, int Y)
{
    const bool colSizing = FGridState == gsColSizing || FMove.FSizingFixed;
    const bool rowSizing = FGridState == gsRowSizing || FMove.FSizingFixedR;
    if (!colSizing && !rowSizing)
        return;
    int colValue = 0, rowValue = 0;
    int anchorCol = 0, anchorRow = 0;
    if (colSizing) {
        if (FMove.FSizingFixed) {
            // Sizing the fixed column uses the line's position as the value; the event gets column
            // 0 and the hint sits at cell 0,0.
            colValue = FMove.FSizeFixedX;
        } else {
            const int left = FPress.Colclicked >= 0 ? CellRect(FPress.Colclicked, std::max(ARow, 0)).left : 0;
            // The new width is the distance from the column's left edge less the offset noted at
            // the press: left 100, offset 2 and X 182 give 80.
            colValue = X - left - FPress.Clickposdx;
            // Without a clicked column the hint is placed at the last column in row 0.
            anchorCol = FPress.Colclicked >= 0 ? FPress.Colclicked : GetColCount() - 1;
            anchorRow = FPress.Rowclicked >= 0 ? FPress.Rowclicked : 0;
            if (FPress.Colclicked < 0)
                anchorRow = 0;
        }
        if (OnColumnSizing)
            OnColumnSizing(this, FMove.FSizingFixed ? 0 : FPress.Colclicked, colValue);
    }
    if (rowSizing) {
        if (FMove.FSizingFixedR) {
            rowValue = FMove.FSizeFixedY;
            anchorCol = anchorRow = 0;
        } else {
            const int top = FPress.Rowclicked >= 0 ? CellRect(0, FPress.Rowclicked).top : 0;
            // The height follows the same rule, from the row's top edge and the vertical offset.
            rowValue = Y - top - FPress.Clickposdy;
            anchorCol = FPress.Colclicked >= 0 ? FPress.Colclicked : 0;
            anchorRow = FPress.Rowclicked >= 0 ? FPress.Rowclicked : GetRowCount() - 1;
            if (FPress.Rowclicked < 0)
                anchorCol = 0;
        }
        if (OnRowSizing)
            OnRowSizing(this, FMove.FSizingFixedR ? 0 : FPress.Rowclicked, rowValue);
    }
    // The designer shows the size regardless of the setting. If column and row are sized together,
    // the text gives the column's width.
    if (DesignTime() || FHintShowSizing) {
        const String text = colSizing ? L"cw=<b>" + IntToStr(colValue) + L"</b>"
                                      : L"rh=<b>" + IntToStr(rowValue) + L"</b>";
        ShowSizeHint(text, anchorCol, anchorRow);
    }
}

void TAdvStringGrid::ShowSizeHint(const String& Text, int AnchorCol, int AnchorRow)
{
    // Created on first use with the grid as its owner, then reused for later hints.
    if (!FScrollHintWnd)
        FScrollHintWnd = New<THTMLHintWindow>(this);
    FScrollHintWnd->SetColor(FHintColor);
    // The rectangle is measured for a width of at most 200 and starts near the origin, so it is
    // shifted to the anchor cell's top left corner on the screen.
    RECT r = FScrollHintWnd->CalcHintRect(200, Text, nullptr);
    // Negative indexes are raised to 0 so that CellRect is asked for an existing column and row.
    const TRect cell = CellRect(std::max(AnchorCol, 0), std::max(AnchorRow, 0));
    const POINT at = ClientToScreen(POINT{cell.left, cell.top});
    OffsetRect(&r, at.x, at.y);
    FScrollHintWnd->ActivateHint(r, Text);
    // HideSizeHint does nothing unless this is set.
    FScrollHintShow = true;
    FScrollHintText = Text;
}

void TAdvStringGrid::HideSizeHint()
{
    if (FScrollHintShow)
        HideScrollHint();
}

// --- mouse enter and leave ---------------------------------------------------------------------------

void TAdvStringGrid::HandleCMMouseEnter(TMessage& Message)
{
    TBaseGrid::WndProc(Message);
    if (FMouseActions->GetAutoFocus() && HandleAllocated() && ::GetFocus() != GetHandle() && CanFocus())
        SetFocus();
}

// Undoes the hover states that HandleMouseMove keeps, since no further move will arrive to do it.
void TAdvStringGrid::HandleCMMouseLeave(TMessage& Message)
{
    TBaseGrid::WndProc(Message);
    if (FToolBarPopup && FToolBarPopup->GetVisible() && !GetEditorMode()) {
        POINT cursor{};
        GetCursorPos(&cursor);
        // The pointer also leaves the grid when it goes onto the tool bar popup itself, which must
        // then stay open to be used.
        if (!FToolBarPopup->PtOnPopup(TPoint(cursor.x, cursor.y)))
            FToolBarPopup->Hide();
    }
    // A press that comes without a move before it must not use the mode or sizing border of the
    // last position.
    FMouseSelectMode = msNormal;
    FMove.FSizeFixed = false;
    FMove.FSizeFixedR = false;
    // FNoMouseLeave is set while the fixed-cell drop-down menu is open, when the pointer is
    // expected to leave the grid.
    if (!FNoMouseLeave && FHoverFixedCells != hfNone)
        ResetFixedCellHighlight();
    if (FLook == glListView && FHotFixedCell.x >= 0 && FHotFixedCell.y >= 0 &&
        (FHotFixedCell.x < GetFixedCols() || FHotFixedCell.y < GetFixedRows()))
        RepaintCell(FHotFixedCell.x, FHotFixedCell.y);
    if (FHoverRow && FHoverRowIdx >= 0) {
        const int old = FHoverRowIdx;
        // Reset before the repaint so that the row is drawn as a normal one. The count check
        // covers rows removed since the pointer was over them.
        FHoverRowIdx = -1;
        if (old < GetRowCount())
            RepaintRow(old);
    }
    // Cell -1,-1 stands for no cell, so a cell button still shown as hovered goes back to normal.
    TrackHoverButton(-1, -1, 0, 0);
    if (FHoverButtons->GetEnabled() && FButtonForm && FButtonForm->HandleAllocated()) {
        POINT p{};
        GetCursorPos(&p);
        RECT r{};
        GetWindowRect(FButtonForm->GetHandle(), &r);
        // The hover buttons have a window of their own, so going onto them also leaves the grid;
        // they are hidden only when the pointer is outside that window.
        if (!PtInRect(&r, p))
            HideHoverButtons();
    }
}
