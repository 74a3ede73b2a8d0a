// Where cells lie on the screen: the draw information of both axes, cell and
// box rectangles, hit testing, the view (top row, left column) and keeping
// the current cell in it. Every walk starts at the fixed cells or the view and
// stops at the client's edge, so its cost follows the screen, not the grid.
#include "Grids.h"
#include <algorithm>

namespace {

// What a cell takes along its axis: nothing when hidden (negative size).
int Step(int extent, int lineWidth)
{
    // A zero extent still takes its line: with a line of 1, an extent of 64 steps 65, 0 steps 1
    // and -1 steps 0.
    return extent < 0 ? 0 : extent + lineWidth;
}

} // namespace

int TCustomGrid::LineWidthOf(bool horizontal) const
{
    // One width serves the whole axis: a fixed or a scrollable line option is enough to reserve
    // the gap after all its cells, and PaintLines decides which lines are drawn there.
    const bool lines = horizontal ? (options_.Contains(goFixedVertLine) || options_.Contains(goVertLine))
                                  : (options_.Contains(goFixedHorzLine) || options_.Contains(goHorzLine));
    return lines ? gridLineWidth_ : 0;
}

int TCustomGrid::ClientExtent(bool horizontal)
{
    return horizontal ? GetClientWidth() : GetClientHeight();
}

// Walks the fixed cells in full, even past the client's edge, then the cells from the view on
// until the edge. With one fixed cell, extents of 64, lines of 1, first 1 and a client of 200,
// FixedBoundary is 65, cells 1 and 2 show whole, FullVisBoundary is 195, cell 3 is cut off and
// GridBoundary is 200.
void TCustomGrid::CalcAxis(const Axis& axis, int lineWidth, int gridExtent, TGridAxisDrawInfo& info) const
{
    info.EffectiveLineWidth = lineWidth;
    info.GridExtent = gridExtent;
    info.FixedCellCount = axis.fixed;
    info.FirstGridCell = axis.first;
    info.GridCellCount = axis.count;
    int pos = 0;
    for (int i = 0; i < axis.fixed; ++i)
        pos += Step(axis.Extent(i), lineWidth);
    info.FixedBoundary = pos;
    info.LastVisibleCell = axis.fixed - 1;
    // Stands for no whole scrollable cell: last minus first plus one then gives 0, which the
    // visible counts raise to 1.
    info.LastFullVisibleCell = axis.first - 1;
    info.FullVisBoundary = pos;
    for (int i = axis.first; i < axis.count && pos < gridExtent; ++i) {
        const int extent = axis.Extent(i);
        // A hidden cell takes no room and must not be reported as the last visible one.
        if (extent < 0)
            continue;
        info.LastVisibleCell = i;
        // The cell's own line is left out of the test, so a cell ending exactly at the edge counts
        // as whole. FullVisBoundary includes that line and can then lie past GridExtent.
        if (pos + extent <= gridExtent) {
            info.LastFullVisibleCell = i;
            info.FullVisBoundary = pos + extent + lineWidth;
        }
        pos += extent + lineWidth;
    }
    info.GridBoundary = std::min(pos, gridExtent);
}

void TCustomGrid::CalcDrawInfo(TGridDrawInfo& DrawInfo)
{
    CalcAxis(horz_, LineWidthOf(true), ClientExtent(true), DrawInfo.Horz);
    CalcAxis(vert_, LineWidthOf(false), ClientExtent(false), DrawInfo.Vert);
}

void TCustomGrid::CalcFixedInfo(TGridDrawInfo& DrawInfo)
{
    // The full calculation supplies FixedBoundary. The loop then overwrites the extents and last
    // cells, while FirstGridCell and GridCellCount keep their values for the whole axis.
    CalcDrawInfo(DrawInfo);
    // Only the fixed cells count: nothing scrollable lies beyond them.
    for (TGridAxisDrawInfo* info : {&DrawInfo.Horz, &DrawInfo.Vert}) {
        info->GridExtent = info->FixedBoundary;
        info->GridBoundary = info->FixedBoundary;
        info->LastVisibleCell = info->FixedCellCount - 1;
        info->LastFullVisibleCell = info->FixedCellCount - 1;
        info->FullVisBoundary = info->FixedBoundary;
    }
}

// Finds the first cell of the last full page by walking back from the last cell while the steps
// fit. With ten cells, one fixed, steps of 65 and a client of 200, room is 136: cells 9 and 8 use
// 130, cell 7 would make 195, so the result is 8.
int TCustomGrid::MaxFirst(const Axis& axis, int lineWidth, int gridExtent) const
{
    int fixedEnd = 0;
    for (int i = 0; i < axis.fixed; ++i)
        fixedEnd += Step(axis.Extent(i), lineWidth);
    // The last cell's own line may fall off the edge.
    const int room = gridExtent - fixedEnd + lineWidth;
    int used = 0;
    int first = axis.count - 1;
    for (int i = axis.count - 1; i >= axis.fixed; --i) {
        const int step = Step(axis.Extent(i), lineWidth);
        if (used + step > room)
            break;
        used += step;
        first = i;
    }
    // If not even the last cell fits, first is still that cell. With no scrollable cells it starts
    // below fixed, and the maximum lifts it out of the fixed cells.
    return std::max(first, axis.fixed);
}

// Gives the stretch from the first to the last cell of lo..hi that shows. Cells scrolled away
// between the fixed ones and the view add nothing. The end is not clipped to the client, and start
// and end stay untouched when the result is false.
bool TCustomGrid::AxisSpan(const Axis& axis, int lineWidth, int gridExtent, int lo, int hi, bool includeLine,
                           int& start, int& end) const
{
    if (lo > hi)
        std::swap(lo, hi);
    lo = std::max(lo, 0);
    hi = std::min(hi, axis.count - 1);
    if (lo > hi)
        return false;
    bool found = false;
    auto visit = [&](int i, int pos) {
        const int extent = axis.Extent(i);
        if (i < lo || i > hi || extent < 0)
            return;
        // The start is taken from the first cell that shows; the end moves on with each later one.
        if (!found)
            start = pos;
        found = true;
        end = pos + extent + (includeLine ? lineWidth : 0);
    };
    int pos = 0;
    for (int i = 0; i < axis.fixed; ++i) {
        visit(i, pos);
        pos += Step(axis.Extent(i), lineWidth);
    }
    // A range ending before the view has no scrollable cell on the screen, so the second walk is
    // skipped.
    if (hi >= axis.first)
        for (int i = std::max(axis.first, 0); i < axis.count && pos < gridExtent && i <= hi; ++i) {
            visit(i, pos);
            pos += Step(axis.Extent(i), lineWidth);
        }
    return found;
}

int TCustomGrid::AxisHit(const Axis& axis, int lineWidth, int gridExtent, int pos) const
{
    if (pos < 0 || pos >= gridExtent)
        return -1;
    int at = 0;
    // A cell owns the line after it.
    for (int i = 0; i < axis.fixed; ++i) {
        // A hidden cell leaves the position where it was, at or before pos, so it cannot be hit.
        at += Step(axis.Extent(i), lineWidth);
        if (pos < at)
            return i;
    }
    for (int i = axis.first; i < axis.count && at < gridExtent; ++i) {
        at += Step(axis.Extent(i), lineWidth);
        if (pos < at)
            return i;
    }
    // The point is inside the client but past the last cell.
    return -1;
}

TRect TCustomGrid::BoxRectEx(int ALeft, int ATop, int ARight, int ABottom, bool includeLines)
{
    TRect r;
    int l = 0, rr = 0, t = 0, b = 0;
    // Both axes need a shown cell. Otherwise the default rectangle is returned, which
    // InvalidateRect and Paint check with IsEmpty.
    if (!AxisSpan(horz_, LineWidthOf(true), ClientExtent(true), ALeft, ARight, includeLines, l, rr) ||
        !AxisSpan(vert_, LineWidthOf(false), ClientExtent(false), ATop, ABottom, includeLines, t, b))
        return r;
    return TRect(l, t, rr, b);
}

TRect TCustomGrid::BoxRect(int ALeft, int ATop, int ARight, int ABottom)
{
    return BoxRectEx(ALeft, ATop, ARight, ABottom, false);
}

TRect TCustomGrid::CellRect(int ACol, int ARow)
{
    return BoxRectEx(ACol, ARow, ACol, ARow, false);
}

TGridCoord TCustomGrid::MouseCoord(int X, int Y)
{
    TGridCoord c{AxisHit(horz_, LineWidthOf(true), ClientExtent(true), X),
                 AxisHit(vert_, LineWidthOf(false), ClientExtent(false), Y)};
    // A miss on one axis makes both -1, so callers such as MouseDown can test X alone.
    if (c.X < 0 || c.Y < 0)
        c = {-1, -1};
    return c;
}

void TCustomGrid::MouseToCell(int X, int Y, int& ACol, int& ARow)
{
    const TGridCoord c = MouseCoord(X, Y);
    ACol = c.X;
    ARow = c.Y;
}

int TCustomGrid::GetVisibleRowCount()
{
    TGridAxisDrawInfo info;
    CalcAxis(vert_, LineWidthOf(false), ClientExtent(false), info);
    // Counts whole rows from the view by index, hidden ones between them included. The minimum of
    // 1 keeps a page scroll moving when the top row is taller than the client.
    return std::max(1, info.LastFullVisibleCell - vert_.first + 1);
}

int TCustomGrid::GetVisibleColCount()
{
    TGridAxisDrawInfo info;
    CalcAxis(horz_, LineWidthOf(true), ClientExtent(true), info);
    return std::max(1, info.LastFullVisibleCell - horz_.first + 1);
}

int TCustomGrid::GetGridWidth()
{
    TGridAxisDrawInfo info;
    CalcAxis(horz_, LineWidthOf(true), ClientExtent(true), info);
    // The width of the cells that show, capped at the client, not that of all columns.
    return info.GridBoundary;
}

int TCustomGrid::GetGridHeight()
{
    TGridAxisDrawInfo info;
    CalcAxis(vert_, LineWidthOf(false), ClientExtent(false), info);
    return info.GridBoundary;
}

// --- the view ---------------------------------------------------------------------

void TCustomGrid::SetTopRow(int Value)
{
    MoveTopLeft(horz_.first, Value);
}

void TCustomGrid::SetLeftCol(int Value)
{
    MoveTopLeft(Value, vert_.first);
}

// Scroll messages, the drag timer, the setters and ClampInView all change the view through here.
// An unchanged position returns early, without a repaint or a call to TopLeftChanged.
void TCustomGrid::MoveTopLeft(int ALeft, int ATop)
{
    // Code may scroll past the last full page (descendants keep a row above a
    // footer that way); the keys and scroll bars stop at it.
    ALeft = std::clamp(ALeft, horz_.fixed, horz_.count - 1);
    // std::clamp requires its low bound not to exceed its high one, so both axes need at least one
    // cell beyond the fixed ones.
    ATop = std::clamp(ATop, vert_.fixed, vert_.count - 1);
    if (ALeft == horz_.first && ATop == vert_.first)
        return;
    // Both positions are stored before UpdateScrollPos, which computes the thumbs from them.
    horz_.first = ALeft;
    vert_.first = ATop;
    if (HandleAllocated()) {
        UpdateScrollPos();
        Invalidate();
    }
    TopLeftChanged();
}

void TCustomGrid::TopLeftChanged()
{
    InvalidateEditor();
}

// Moves the view as little as needed to show the cell whole; without a window there is no client
// to judge by.
void TCustomGrid::ClampInView(TGridCoord Coord)
{
    if (!HandleAllocated())
        return;
    auto clamp = [this](const Axis& axis, bool horizontal, int index) {
        // Fixed cells show wherever the view is, so their axis stays as it is.
        if (index < axis.fixed)
            return axis.first;
        if (index < axis.first)
            return index;
        const int lineWidth = LineWidthOf(horizontal);
        const int extent = ClientExtent(horizontal);
        TGridAxisDrawInfo info;
        CalcAxis(axis, lineWidth, extent, info);
        if (index <= info.LastFullVisibleCell)
            return axis.first;
        // The first cell from which the wanted one still shows whole at the far edge.
        const int room = extent - info.FixedBoundary + lineWidth;
        // Walks back from the wanted cell. With steps of 65, one fixed cell and a client of 200,
        // room is 136: for cell 5, cells 5 and 4 fit and 3 does not, so the view starts at 4.
        int used = 0;
        int first = index;
        for (int i = index; i >= axis.fixed; --i) {
            const int step = Step(axis.Extent(i), lineWidth);
            // The wanted cell is taken even when it is larger than the room, and the view then
            // starts at it.
            if (i != index && used + step > room)
                break;
            used += step;
            first = i;
        }
        return first;
    };
    MoveTopLeft(clamp(horz_, true, Coord.X), clamp(vert_, false, Coord.Y));
}

// --- invalidation -----------------------------------------------------------------

void TCustomGrid::InvalidateRect(const TGridRect& ARect)
{
    if (!HandleAllocated())
        return;
    // The lines after the cells are included, so they are repainted along with them.
    const TRect r = BoxRectEx(ARect.Left, ARect.Top, ARect.Right, ARect.Bottom, true);
    if (!r.IsEmpty())
        InvalidateShownWindow(GetHandle(), &r, false);
}

void TCustomGrid::InvalidateCell(int ACol, int ARow)
{
    InvalidateRect({ACol, ARow, ACol, ARow});
}

void TCustomGrid::InvalidateCol(int ACol)
{
    // The whole column may be named: AxisSpan reduces it to the rows that show.
    InvalidateRect({ACol, 0, ACol, vert_.count - 1});
}

void TCustomGrid::InvalidateRow(int ARow)
{
    InvalidateRect({0, ARow, horz_.count - 1, ARow});
}

void TCustomGrid::InvalidateGrid()
{
    Invalidate();
}
