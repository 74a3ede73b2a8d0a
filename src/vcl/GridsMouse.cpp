// The mouse: selecting cells and ranges (with the drag-scroll timer when the
// pointer leaves the cells), sizing columns and rows by their borders in the
// fixed cells, and moving columns and rows by their fixed cells.
#include "Grids.h"
#include <algorithm>

namespace {

// Dispatch compares the timer message's id with its own constant of this name in GridsScroll.cpp,
// so the two values must stay equal.
constexpr UINT_PTR DragScrollTimer = 1;
constexpr UINT DragScrollInterval = 60;
// How far from a border the pointer may be and still grab it.
constexpr int SizingSlack = 2;

} // namespace

// MouseDown uses this to start sizing and the cursor message to choose the cursor, so both agree
// on what can be grabbed. Without a border in reach, State is gsNormal, Index is -1, and SizingPos
// and SizingOfs keep the caller's values.
void TCustomGrid::CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs,
                                  TGridDrawInfo& FixedInfo)
{
    State = gsNormal;
    Index = -1;
    // Borders are grabbed in the fixed cells only: columns in the fixed rows,
    // rows in the fixed columns. The nearest border to the pointer wins.
    auto find = [&](const Axis& axis, const TGridAxisDrawInfo& info, int pos, TGridState sizing) {
        // One more than the slack, so that the strict comparison below accepts distances up to 2.
        int best = SizingSlack + 1;
        int at = 0;
        auto test = [&](int i) {
            const int extent = axis.Extent(i);
            if (extent < 0)
                return;
            const int edge = at + extent;
            // The line itself counts as distance 0. With the edge at 64 and a line of 1, positions
            // 62 to 66 give 2, 1, 0, 1, 2, and 67 gives 3, which is out of reach.
            const int distance = pos < edge ? edge - pos : std::max(0, pos - edge - info.EffectiveLineWidth + 1);
            // On a tie the earlier border stays. A cell of size 0 has its edge one line further
            // on, so it can still be grabbed and widened.
            if (distance < best) {
                best = distance;
                State = sizing;
                Index = i;
                SizingPos = pos;
                // Keeps the gap between pointer and border, so the border does not jump by the
                // slack on release: grabbed at 62 with the edge at 64, the offset is 2.
                SizingOfs = edge - pos;
            }
            at = edge + info.EffectiveLineWidth;
        };
        for (int i = 0; i < axis.fixed; ++i)
            test(i);
        for (int i = axis.first; i < axis.count && at < info.GridExtent; ++i)
            test(i);
    };
    if (options_.Contains(goColSizing) && Y >= 0 && Y < FixedInfo.Vert.FixedBoundary)
        find(horz_, FixedInfo.Horz, X, gsColSizing);
    // Rows are tried only when no column border was found, so columns win where both are in reach
    // in the corner.
    if (State == gsNormal && options_.Contains(goRowSizing) && X >= 0 && X < FixedInfo.Horz.FixedBoundary)
        find(vert_, FixedInfo.Vert, Y, gsRowSizing);
}

void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // IsActiveControl also counts the in-place editor, so a press while it has the focus does not
    // take the focus away here.
    if (!ComponentState().Contains(csDesigning) && CanFocus() && !IsActiveControl()) {
        SetFocus();
        if (!IsActiveControl()) {
            // The form kept the focus elsewhere: no selecting with a dead grid.
            SetMouseCapture(false);
            return;
        }
    }
    // ScrollTimer and TimedScroll get no coordinates of their own and work from this point.
    lastMouse_ = {X, Y};
    if (Button == mbLeft && Shift.Contains(ssDouble)) {
        DblClick();
    } else if (Button == mbLeft) {
        TGridDrawInfo info;
        CalcDrawInfo(info);
        // Writes straight into FGridState: a border in reach puts the grid into its sizing state
        // at once.
        CalcSizingState(X, Y, FGridState, sizingIndex_, sizingPos_, sizingOfs_, info);
        if (FGridState != gsNormal) {
            HideEditor();
            // The first of the inverting draws; MouseMove, MouseUp or a cancel takes the line away
            // again.
            DrawSizingLine();
        } else {
            const TGridCoord cell = MouseCoord(X, Y);
            const bool normal = cell.X >= horz_.fixed && cell.Y >= vert_.fixed;
            if (cell.X >= 0 && normal) {
                // A press on the cell that is already current opens the editor and leaves the
                // state normal, so no selecting starts.
                if (options_.Contains(goEditing) && cell == current_ && !options_.Contains(goRowSelect)) {
                    ShowEditor();
                } else {
                    const bool extend = Shift.Contains(ssShift) && options_.Contains(goRangeSelect);
                    // With Shift and goRangeSelect the third argument is false, the same value
                    // SelectTo passes while a range is dragged.
                    MoveCurrent(cell.X, cell.Y, !extend, true);
                    UpdateEdit();
                    FGridState = gsSelecting;
                    // The timer runs from the press on, but its ticks do nothing while the pointer
                    // is over whole scrollable cells.
                    scrollTimer_ = TWindowTimer(GetHandle(), DragScrollTimer, DragScrollInterval);
                }
            } else if (cell.X >= 0 && options_.Contains(goColMoving) && cell.Y < vert_.fixed &&
                       cell.X >= horz_.fixed) {
                HideEditor();
                FGridState = gsColMoving;
                // Source and target start equal, so a release without a move changes nothing. The
                // corner, fixed on both axes, matches neither this branch nor the one for rows.
                moveIndex_ = movePos_ = cell.X;
            } else if (cell.X >= 0 && options_.Contains(goRowMoving) && cell.X < horz_.fixed &&
                       cell.Y >= vert_.fixed) {
                HideEditor();
                FGridState = gsRowMoving;
                moveIndex_ = movePos_ = cell.Y;
            }
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomGrid::CancelSizing()
{
    if (FGridState != gsColSizing && FGridState != gsRowSizing)
        return;
    // The line must go before the state is reset, because DrawSizingLine takes the line's
    // direction from FGridState.
    if (sizingLineShown_)
        DrawSizingLine();
    FGridState = gsNormal;
}

void TCustomGrid::MouseMove(TShiftState Shift, int X, int Y)
{
    lastMouse_ = {X, Y};
    switch (FGridState) {
    case gsSelecting:
        SelectTo(X, Y);
        break;
    case gsColSizing:
    case gsRowSizing:
        // Drawing again at the old position restores those pixels, so this has to come before
        // sizingPos_ changes.
        if (sizingLineShown_)
            DrawSizingLine();
        sizingPos_ = FGridState == gsColSizing ? X : Y;
        DrawSizingLine();
        break;
    case gsColMoving:
    case gsRowMoving:
        UpdateMoveTarget(X, Y);
        break;
    default:
        break;
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

// Outside the cells MouseCoord gives -1, which fails both tests, as fixed cells do. The last valid
// target stays, and a release there still moves to it.
void TCustomGrid::UpdateMoveTarget(int X, int Y)
{
    const TGridCoord cell = MouseCoord(X, Y);
    if (FGridState == gsColMoving && cell.X >= horz_.fixed)
        movePos_ = cell.X;
    else if (FGridState == gsRowMoving && cell.Y >= vert_.fixed)
        movePos_ = cell.Y;
}

void TCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    lastMouse_ = {X, Y};
    switch (FGridState) {
    case gsSelecting: {
        SelectTo(X, Y);
        scrollTimer_.Kill();
        // The state is normal again before UpdateEdit and Click, so code they run finds no
        // selecting under way.
        FGridState = gsNormal;
        UpdateEdit();
        Click();
        break;
    }
    case gsColSizing:
    case gsRowSizing: {
        // Erased while the layout is still the one it was drawn with, since the line's length
        // follows the draw information.
        if (sizingLineShown_)
            DrawSizingLine();
        const bool columns = FGridState == gsColSizing;
        const Axis& axis = columns ? horz_ : vert_;
        int start = 0, end = 0;
        // Yields the cell's start on the screen; if the cell does not show, no size is set.
        if (AxisSpan(axis, LineWidthOf(columns), ClientExtent(columns), sizingIndex_, sizingIndex_, false, start,
                     end)) {
            // With start 65, offset 2 and a release at 127 the size is 64. Left of the start it
            // becomes 0, because a negative size would mean a hidden cell.
            const int size = std::max(0, (columns ? X : Y) + sizingOfs_ - start);
            // The state stays until the size is set, so that the change reads as the user's.
            if (columns)
                SetColWidths(sizingIndex_, size);
            else
                SetRowHeights(sizingIndex_, size);
        }
        FGridState = gsNormal;
        break;
    }
    case gsColMoving:
    case gsRowMoving: {
        UpdateMoveTarget(X, Y);
        const bool columns = FGridState == gsColMoving;
        // Unlike sizing, the state is reset before the move is carried out.
        FGridState = gsNormal;
        if (moveIndex_ != movePos_) {
            if (columns)
                MoveColumn(moveIndex_, movePos_);
            else
                MoveRow(moveIndex_, movePos_);
        }
        break;
    }
    default:
        UpdateEdit();
        break;
    }
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

// While a selecting press holds the pointer outside the cells, the view
// scrolls towards it and the selection follows.
void TCustomGrid::ScrollTimer()
{
    // A tick that arrives outside a selecting press stops the timer.
    if (FGridState != gsSelecting) {
        scrollTimer_.Kill();
        return;
    }
    TGridDrawInfo info;
    CalcDrawInfo(info);
    const POINT p = lastMouse_;
    // The far side begins at FullVisBoundary, so a partly shown last column already scrolls: with
    // whole cells ending at 195 in a client of 200, x = 196 gives 1.
    const int dx = p.x < info.Horz.FixedBoundary ? -1 : p.x >= info.Horz.FullVisBoundary ? 1 : 0;
    const int dy = p.y < info.Vert.FixedBoundary ? -1 : p.y >= info.Vert.FullVisBoundary ? 1 : 0;
    if (dx || dy)
        TimedScroll(dx, dy);
}

void TCustomGrid::TimedScroll(int dx, int dy)
{
    const int maxLeft = MaxFirst(horz_, LineWidthOf(true), ClientExtent(true));
    const int maxTop = MaxFirst(vert_, LineWidthOf(false), ClientExtent(false));
    // The upper limit is the last full page or the present view, whichever is further. A view
    // already past that page is not pulled back: with maxLeft 8 and first 9, a step right stays at
    // 9.
    MoveTopLeft(std::clamp(horz_.first + dx, horz_.fixed, std::max(maxLeft, horz_.first)),
                std::clamp(vert_.first + dy, vert_.fixed, std::max(maxTop, vert_.first)));
    // The cell nearest the pointer inside the scrollable cells.
    TGridDrawInfo info;
    // Computed again because the view may just have moved.
    CalcDrawInfo(info);
    // GridBoundary is exclusive, hence the -1. The inner maximum keeps the high bound from falling
    // below the low one when no scrollable cell shows.
    const int x = std::clamp(static_cast<int>(lastMouse_.x), info.Horz.FixedBoundary,
                             std::max(info.Horz.FixedBoundary, info.Horz.GridBoundary - 1));
    const int y = std::clamp(static_cast<int>(lastMouse_.y), info.Vert.FixedBoundary,
                             std::max(info.Vert.FixedBoundary, info.Vert.GridBoundary - 1));
    SelectTo(x, y);
}

// A selecting press reaching a scrollable cell: the range (or the current cell) follows.
void TCustomGrid::SelectTo(int X, int Y)
{
    const TGridCoord cell = MouseCoord(X, Y);
    // The coordinates of a miss, -1, fail the first tests. The comparison with current_ spares a
    // MoveCurrent for pointer moves within one cell.
    if (cell.X >= horz_.fixed && cell.Y >= vert_.fixed && cell != current_)
        MoveCurrent(cell.X, cell.Y, !options_.Contains(goRangeSelect), false);
}
