// Grouping: the rows grouped under node rows by the values of one column,
// which leaves the grid while grouped; summary rows after each group take
// per-group results; sub-groups inside the groups; the sorts that keep rows
// inside their groups.
//
// Spans come from the node cells, which a cell file or SetNodeSpan can make
// anything: every walk here reads and writes only the normal rows.
#include "AdvGrid.h"
#include "AdvGridFooter.h"
#include "ScopeExit.h"
#include <algorithm>
#include <optional>

// --- the pump and the looks of group rows ---------------------------------------------

void TAdvStringGrid::PumpWhileGrouping()
{
    // While the flag is up, Group, UnGroup, SubGroup, SubUnGroup and SortGroups return at once. A
    // handler that runs from one of the dispatched messages therefore cannot move rows under the
    // walk that called this.
    FGroupPumping = true;
    const TScopeExit done([this] { FGroupPumping = false; });
    MSG msg;
    // PM_QS_PAINT limits the loop to paint messages, so mouse and keyboard input stays queued
    // until the grouping is finished.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// clNone in a setting means the row keeps what it has for that property. ColorToRGB turns system
// colours into plain RGB values before they are stored on the row.
void TAdvStringGrid::ColourGroupRow(int ARow, bool Header)
{
    const TGrouping* g = FGrouping.get();
    const TColor color = Header ? g->GetHeaderColor() : g->GetSummaryColor();
    const TColor colorTo = Header ? g->GetHeaderColorTo() : g->GetSummaryColorTo();
    const TColor text = Header ? g->GetHeaderTextColor() : g->GetSummaryTextColor();
    if (color != clNone)
        SetRowColor(ARow, static_cast<TColor>(ColorToRGB(color)));
    if (colorTo != clNone)
        SetRowColorTo(ARow, static_cast<TColor>(ColorToRGB(colorTo)));
    if (text != clNone)
        SetRowFontColor(ARow, static_cast<TColor>(ColorToRGB(text)));
}

// Undoes ColourGroupRow by the same test: a property is cleared where its setting is not clNone.
// Colours the grouping did not touch, such as one set by the application, stay on the row.
void TAdvStringGrid::ResetGroupRowColours(int ARow, bool Header)
{
    const TGrouping* g = FGrouping.get();
    if ((Header ? g->GetHeaderColor() : g->GetSummaryColor()) != clNone)
        SetRowColor(ARow, clNone);
    if ((Header ? g->GetHeaderColorTo() : g->GetSummaryColorTo()) != clNone)
        SetRowColorTo(ARow, clNone);
    if ((Header ? g->GetHeaderTextColor() : g->GetSummaryTextColor()) != clNone)
        SetRowFontColor(ARow, clNone);
}

namespace {

// A merged group row takes the colours on its one cell.
void ColourMergedCell(TAdvStringGrid* grid, int ACol, int ARow, bool Header)
{
    const TGrouping* g = grid->GetGrouping();
    const TColor color = Header ? g->GetHeaderColor() : g->GetSummaryColor();
    const TColor colorTo = Header ? g->GetHeaderColorTo() : g->GetSummaryColorTo();
    const TColor text = Header ? g->GetHeaderTextColor() : g->GetSummaryTextColor();
    if (color != clNone)
        grid->SetCellBrushColor(ACol, ARow, color);
    if (colorTo != clNone)
        grid->SetCellBrushColorTo(ACol, ARow, colorTo);
    if (text != clNone)
        grid->SetCellFontColor(ACol, ARow, text);
}

} // namespace

// --- grouping by a column ---------------------------------------------------------------

void TAdvStringGrid::SetGroupColumn(int Value)
{
    // -1 ungroups, a positive value groups, and 0 or anything below -1 is ignored.
    if (Value == -1)
        UnGroup();
    else if (Value > 0)
        Group(Value);
}

// Walks down the rows once, putting a header row before each run of equal values, then takes the
// column out and merges the group rows. Runs are what count: without the sort, A A B A gives three
// groups, two of them for A.
void TAdvStringGrid::Group(int Colindex)
{
    // Column 0 holds the node buttons; grouping by it would take them away.
    if (FGroupPumping || Colindex < std::max(GetFixedCols(), 1))
        return;
    // Ungrouping puts the earlier column back first, so Colindex counts the columns of the
    // ungrouped grid. The checks on the column count have to come after it for the same reason.
    if (FGroupColumn != -1)
        UnGroup();
    // The value goes where it ends up in column 1 once the column is out.
    const int valueCol = Colindex == 1 ? 2 : 1;
    // A second column is needed to hold the value, and at least one normal row must exist. The
    // second condition is what guarantees that the final closeGroup call below gets a real header
    // row and not -1.
    if (Colindex >= GetColCount() || valueCol >= GetColCount() || NormalRowEnd() <= GetFixedRows())
        return;

    const TGrouping* g = FGrouping.get();
    const bool summary = g->GetSummary();

    BeginUpdate();
    FIsGrouping = true;
    FGroupColumn = Colindex;
    const TScopeExit done([this] {
        FIsGrouping = false;
        EndUpdate();
        // The search bar lays itself out again on a change of its width.
        if (FSearchFooter->GetVisible() && FSearchPanel) {
            FSearchPanel->SetWidth(FSearchPanel->GetWidth() + 1);
            FSearchPanel->SetWidth(FSearchPanel->GetWidth() - 1);
        }
    });

    // Width, caption and footer text are lost with the column, so they are kept here for UnGroup
    // to put back. Of the fixed rows, just row 0 is saved, and of the footers just the last row.
    FGroupWidth = GetColWidths(DisplColIndex(Colindex));
    FGroupCaption = GetFixedRows() > 0 ? GetRawCell(Colindex, 0) : String();
    FGroupFooter = FFixedFooters > 0 ? GetRawCell(Colindex, GetRowCount() - 1) : String();

    // Sorting brings equal values together, so that each value makes one group. The sort settings
    // keep this column afterwards.
    if (FSortSettings->GetAutoSortForGrouping()) {
        FSortSettings->SetColumn(Colindex);
        QSort();
    }

    // A summary row goes in before header H, closing the group above it.
    auto closeGroup = [&](int& H, int& B) {
        // The first header has no group above it, so it gets no summary row. Otherwise the new row
        // pushes down both the header and the scan position, which is why H and B are references
        // and both move on by one.
        if (summary && H > GetFixedRows()) {
            InsertRows(H, 1);
            SetSummaryRow(RealRowIndex(H));
            if (!g->GetMergeSummary())
                ColourGroupRow(H, false);
            ++H;
            ++B;
        }
        // The span counts the header and its rows but not the summary row. With one fixed row and
        // values A A B, header A is row 1 and B is found at row 4, giving span 3. The summary of A
        // then lands on row 4, which is header plus span; the other methods find it by that sum.
        AddNode(RealRowIndex(H), B - H);
    };

    // No value yet: the first normal row always starts a group, whatever it holds.
    std::optional<String> previous;
    int header = -1;
    int b = GetFixedRows();
    while (b < NormalRowEnd()) {
        // Runs before the row is read, so nothing taken from the grid is held across the
        // dispatched messages except the row numbers and the previous value.
        PumpWhileGrouping();
        const String value = GetRawCell(Colindex, b);
        // The comparison is on the exact text, so values that differ in case or in number format
        // start separate groups.
        if (!previous || value != *previous) {
            if (header != -1)
                closeGroup(header, b);
            InsertRows(b, 1);
            SetCells(valueCol, b, value);
            if (!g->GetMergeHeader())
                ColourGroupRow(b, true);
            header = b;
            // Steps over the new header, back onto the row that opened the group, so that its
            // value becomes the one to compare with.
            ++b;
        }
        previous = GetRawCell(Colindex, b);
        ++b;
    }
    // The loop closes a group when the next one starts, so the last group is still open here. The
    // call also moves header and b, leaving b just past the last row, where the last summary row
    // goes.
    closeGroup(header, b);
    if (!g->GetMergeHeader())
        ColourGroupRow(header, true);
    if (summary) {
        InsertRows(b, 1);
        SetSummaryRow(RealRowIndex(b));
        if (!g->GetMergeSummary())
            ColourGroupRow(b, false);
    }

    // The loop reads its values from this column, so it can go only now. When column 1 is grouped,
    // the header values written to column 2 slide into column 1.
    RemoveCols(Colindex, 1);

    const bool mergeSummary = g->GetMergeSummary() && summary;
    if (g->GetMergeHeader() || mergeSummary) {
        // Counted after the column is out: with 6 columns left, the merge covers columns 1 to 5
        // and leaves column 0 to the node buttons.
        const int last = GetColCount() - 1;
        for (int c = GetFixedRows(); c < NormalRowEnd(); ++c) {
            if (g->GetMergeHeader() && IsNode(c)) {
                MergeCells(1, c, last, 1);
                ColourMergedCell(this, 1, c, true);
            } else if (mergeSummary && IsSummary(c)) {
                MergeCells(1, c, last, 1);
                ColourMergedCell(this, 1, c, false);
            }
        }
    }

    if (FCellNode->GetExpandOne())
        ExpandNode(RealRowIndex(GetFixedRows()));
    // With a column gone, the focused cell may lie outside the grid, so it is moved inside before
    // the row is set.
    if (GetCol() < 0 || GetRow() < 0 || GetCol() >= GetColCount() || GetRow() >= GetRowCount())
        FocusCell(FirstNormalCol(), GetFixedRows());
    SetRow(GetFixedRows());
}

void TAdvStringGrid::UnGroup()
{
    if (FGroupPumping || FGroupColumn <= 0)
        return;
    const TGrouping* g = FGrouping.get();
    const bool expandOne = FCellNode->GetExpandOne();
    // With ExpandOne on, opening one group would fold the others, and the walks below need all of
    // them open. The old setting comes back on exit, also when something throws.
    FCellNode->SetExpandOne(false);
    const auto lock = UpdateLock();
    const TScopeExit restore([this, expandOne] {
        FIsGrouping = false;
        FCellNode->SetExpandOne(expandOne);
    });
    ExpandAll();

    // Sub-groups go first: their header rows are nodes too.
    for (int r = GetFixedRows(); r < NormalRowEnd(); ++r)
        if (TCellGraphic* node = NodeGraphic(r); node && !node->CellVar.IsEmpty() && node->CellVar.ToInteger() >= 0) {
            // A CellVar of 0 or more is the column SubGroup stored on its header rows; headers
            // made by Group do not get one. The call removes rows, so the search starts again from
            // the top, with -1 to offset the loop's increment.
            SubUnGroup(node->CellVar.ToInteger());
            r = GetFixedRows() - 1;
        }

    const int col = FGroupColumn;
    InsertCols(col, 1);
    SetColWidths(DisplColIndex(col), FGroupWidth);
    if (GetFixedRows() > 0)
        SetCells(col, 0, FGroupCaption);
    if (FFixedFooters > 0)
        SetCells(col, GetRowCount() - 1, FGroupFooter);

    FIsGrouping = true;
    // Mirrors the choice in Group. Putting column 1 back pushes the header values from column 1 to
    // column 2; for a later column they stay in column 1.
    const int valueCol = col == 1 ? 2 : 1;
    String value;
    int r = GetFixedRows();
    // Each header hands its value to the plain rows after it until the next header. Removing a
    // header brings the next row up to r, so r does not advance in that case.
    while (r < NormalRowEnd()) {
        TCellGraphic* node = NodeGraphic(r);
        if (!node) {
            SetCells(col, r, value);
            ++r;
            continue;
        }
        if (g->GetSummary()) {
            // The summary row stands at header plus span. A span below 1 counts as 1, so that s
            // stays below the header, and IsSummary guards against a span that points at some
            // other row.
            const int s = r + std::max(node->GetCellIndex(), 1);
            if (s < NormalRowEnd() && IsSummary(s)) {
                if (g->GetMergeSummary())
                    SplitRowCells(s);
                else
                    ResetGroupRowColours(s, false);
                // The summary goes before the header because it lies further down: removing it
                // leaves r pointing at the header.
                ClearRows(s, 1);
                RemoveRowRun(s, 1, {.AdjustHidden = false});
            }
        }
        // Read before the row is cleared and removed, since the rows that follow still need it.
        value = GetRawCell(valueCol, r);
        RemoveNode(RealRowIndex(r));
        FreeCellProperties(0, r);
        if (g->GetMergeHeader())
            SplitRowCells(r);
        else
            ResetGroupRowColours(r, true);
        ClearRows(r, 1);
        RemoveRowRun(r, 1, {.AdjustHidden = false});
    }
    FIsGrouping = false;
    FGroupColumn = -1;
    Invalidate();
}

// --- sub-groups ---------------------------------------------------------------------------

void TAdvStringGrid::SubGroup(int Colindex)
{
    // The sub-grouped column stays in the grid, and its values go into the header rows one column
    // to the right. The last column has no such neighbour and is refused.
    const int valueCol = Colindex + 1;
    if (FGroupPumping || Colindex < std::max(GetFixedCols(), 1) || valueCol >= GetColCount())
        return;
    // One level of sub-groups: the values of another would land in rows
    // that are themselves sub-group rows.
    for (int r = GetFixedRows(); r < NormalRowEnd(); ++r)
        if (const TCellGraphic* node = NodeGraphic(r); node && !node->CellVar.IsEmpty() && node->CellVar.ToInteger() >= 0)
            return;
    const TGrouping* g = FGrouping.get();
    const bool summary = g->GetSummary();
    const auto lock = UpdateLock();
    // Every group takes part, and stays open while its rows are added:
    // ExpandOne would fold the others away under the walk.
    const bool expandOne = FCellNode->GetExpandOne();
    FCellNode->SetExpandOne(false);
    const TScopeExit restore([this, expandOne] { FCellNode->SetExpandOne(expandOne); });
    ExpandAll();

    auto colourHeader = [&](int row, bool header) {
        const bool merge = header ? g->GetMergeHeader() : g->GetMergeSummary();
        if (merge) {
            // Covers valueCol to the last column: with 8 columns and valueCol 3, that is 5
            // columns, 3 to 7.
            MergeCells(valueCol, row, GetColCount() - valueCol, 1);
            ColourMergedCell(this, valueCol, row, header);
        } else {
            ColourGroupRow(row, header);
        }
    };

    std::vector<unsigned> emptied;
    int top = GetFixedRows();
    while (top < NormalRowEnd()) {
        TCellGraphic* group = NodeGraphic(top);
        if (!group) {
            ++top;
            continue;
        }
        // The first row past the group, cut off at the end of the normal rows. The group's own
        // summary row stands here and takes no part.
        const int end = std::min(top + std::max(group->GetCellIndex(), 1), NormalRowEnd());
        // Runs of equal values among the group's plain rows, from the last,
        // so that inserting rows leaves the runs above where they are.
        std::vector<std::pair<int, int>> runs;
        for (int r = top + 1; r < end; ++r) {
            if (IsNode(r) || IsSummary(r))
                continue;
            // A run grows only while rows are both equal and adjacent, so a skipped node or
            // summary row ends it even if the value goes on below.
            if (!runs.empty() && runs.back().second == r - 1 &&
                GetRawCell(Colindex, r) == GetRawCell(Colindex, runs.back().first))
                runs.back().second = r;
            else
                runs.emplace_back(r, r);
        }
        for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
            const auto [first, last] = *it;
            // The summary goes in first, below the run, so that first and last still hold for the
            // header. For rows 5 to 7 the summary lands on 8; the header then takes 5, the rows
            // become 6 to 8 and the summary 9.
            if (summary) {
                InsertChildRow(RealRowIndex(top), last + 1 - top);
                SetSummaryRow(RealRowIndex(last + 1));
                colourHeader(last + 1, false);
            }
            // Taken before the header row is inserted, while first still names a row of the run.
            const String value = GetRawCell(Colindex, first);
            InsertChildRow(RealRowIndex(top), first - top);
            SetCells(valueCol, first, value);
            for (int r = first + 1; r <= last + 1; ++r) {
                SetCells(Colindex, r, {});
                // Remembers the stored record and not the row number, because later inserts shift
                // the numbers.
                emptied.push_back(StoredRowState(r).Record);
            }
            // Header plus rows, without the summary: for a run from 5 to 7 the span is 4, and 5 +
            // 4 is the summary's row 9.
            AddNode(RealRowIndex(first), last - first + 2);
            // Marks the header as a sub-group of this column. UnGroup and SubUnGroup find it by
            // this mark, and SubGroup refuses a second level when it meets one.
            NodeGraphic(first)->CellVar = Colindex;
            colourHeader(first, true);
        }
        // The span is read again because child rows were added to the group since end was worked
        // out.
        top = std::min(top + std::max(NodeGraphic(top)->GetCellIndex(), 1), NormalRowEnd());
    }
    // The values went up into the header rows: the cells left empty hold none of them.
    DropColumnChanges(Colindex, &emptied);
    SetRow(GetFixedRows());
}

void TAdvStringGrid::SubUnGroup(int Colindex)
{
    if (FGroupPumping)
        return;
    const TGrouping* g = FGrouping.get();
    const auto lock = UpdateLock();
    const bool expandOne = FCellNode->GetExpandOne();
    FCellNode->SetExpandOne(false);
    const TScopeExit restore([this, expandOne] { FCellNode->SetExpandOne(expandOne); });
    ExpandAll();
    int r = GetFixedRows();
    while (r < NormalRowEnd()) {
        TCellGraphic* node = NodeGraphic(r);
        // Headers of main groups, and sub-groups of another column, are passed over. After a match
        // r stays put, because removing the header brings the next row up to it.
        if (!node || node->CellVar.IsEmpty() || node->CellVar.ToInteger() != Colindex) {
            ++r;
            continue;
        }
        // The value goes back into the rows of this sub-group only, so that
        // rows outside any sub-group of the column keep what they hold.
        const int s = r + std::max(node->GetCellIndex(), 1);
        if (g->GetSummary() && s < NormalRowEnd() && IsSummary(s)) {
            if (g->GetMergeSummary())
                SplitRowCells(s);
            // Taken out before the header, so r keeps its row. The value loop below stops before
            // s, so the row that moves up into s is not written.
            RemoveChildRow(RealRowIndex(s));
        }
        // SubGroup emptied the cells of the rows, so the header holds the one copy of the value.
        // It has to be read and written back before the header is cleared and removed.
        const String value = GetRawCell(Colindex + 1, r);
        for (int k = r + 1; k < std::min(s, NormalRowEnd()); ++k)
            if (!IsNode(k) && !IsSummary(k))
                SetCells(Colindex, k, value);
        RemoveNode(RealRowIndex(r));
        if (g->GetMergeHeader())
            SplitCells(Colindex + 1, r);
        else
            ResetGroupRowColours(r, true);
        SetCells(Colindex + 1, r, {});
        RemoveChildRow(RealRowIndex(r));
    }
    Invalidate();
}

// --- merging group rows -------------------------------------------------------------------

void TAdvStringGrid::MergeGroupRows()
{
    const TGrouping* g = FGrouping.get();
    // The fixed columns stay out of the merge.
    const int count = GetColCount() - GetFixedCols();
    if (count < 1)
        return;
    for (int r = GetFixedRows(); r < GetRowCount(); ++r)
        if ((g->GetMergeHeader() && IsNode(r)) || (g->GetMergeSummary() && IsSummary(r)))
            MergeCells(GetFixedCols(), r, count, 1);
}

void TAdvStringGrid::SplitGroupRows()
{
    const TGrouping* g = FGrouping.get();
    // Rows are picked by the merge settings as they are now, so the split has to run while the
    // setting that merged the rows is still on.
    for (int r = GetFixedRows(); r < GetRowCount(); ++r)
        if ((g->GetMergeHeader() && IsNode(r)) || (g->GetMergeSummary() && IsSummary(r)))
            SplitRowCells(r);
}

// --- group calculations ----------------------------------------------------------------

double TAdvStringGrid::DoGroupCalc(int ACol, int FromRow, int ToRow)
{
    // The handler returns its answer through the reference; without a handler the result is 0.
    double result = 0;
    if (OnGroupCalc)
        OnGroupCalc(this, ACol, FromRow, ToRow, result);
    return result;
}

void TAdvStringGrid::GroupCalc(int ACol, int Method)
{
    const bool summary = FGrouping->GetSummary();
    int r = GetFixedRows();
    while (r < NormalRowEnd()) {
        const TCellGraphic* node = NodeGraphic(r);
        if (!node || node->GetCellBoolean()) {
            ++r;
            continue;
        }
        const int span = std::max(node->GetCellIndex(), 1);
        const int next = r + span;
        const int from = r + 1;
        // For a header at row 1 with span 3, next is 4 and the rows are 2 to 3. The result goes to
        // row 4 with summaries on, and into header row 1 with them off.
        const int to = std::min(next, NormalRowEnd()) - 1;
        // The result goes only where a summary row of this group stands: a
        // span that reaches past its group must not write over other rows.
        const int target = summary ? next : r;
        if (target < NormalRowEnd() && (!summary || IsSummary(target))) {
            switch (Method) {
            case 1: SetFloatCell(ACol, target, ColumnSum(ACol, from, to)); break;
            case 2: SetFloatCell(ACol, target, ColumnAvg(ACol, from, to)); break;
            case 3: SetFloatCell(ACol, target, ColumnMin(ACol, from, to)); break;
            case 4: SetFloatCell(ACol, target, ColumnMax(ACol, from, to)); break;
            case 5: SetIntegerCell(ACol, target, to - from + 1); break;
            case 6: SetFloatCell(ACol, target, DoGroupCalc(ACol, from, to)); break;
            case 7: SetFloatCell(ACol, target, ColumnDistinct(ACol, from, to)); break;
            case 8: SetFloatCell(ACol, target, ColumnStdDev(ACol, from, to)); break;
            default: break;
            }
        }
        // Goes on past the whole span, so nodes inside a group just calculated are not visited.
        r = std::max(next, r + 1);
    }

    // Indexed by Method, so the order must match the cases above. Methods 6 to 8 have no entry,
    // and the range check leaves the footer as it is for them.
    static constexpr TColumnCalcType FooterCalc[] = {acNONE, acSUM, acAVG, acMIN, acMAX, acCOUNT};
    if (Method >= 1 && Method <= 5 && FFloatingFooter->GetVisible() && ACol >= 0 && ACol < TotalColCount() &&
        GetRowCount() > 0) {
        GetCellProperties(ACol, GetRowCount() - 1)->SetCalcType(FooterCalc[Method]);
        RecalcFooterColumn(ACol);
    }
}

// --- sorting inside the groups -----------------------------------------------------------

void TAdvStringGrid::QSortGroup()
{
    SortGroups(false);
}

void TAdvStringGrid::QSortGroupIndexed()
{
    SortGroups(true);
}

void TAdvStringGrid::SortGroups(bool Indexed)
{
    // An indexed sort does not use the single sort column, so a missing one stops just the plain
    // sort.
    if (FGroupPumping || (!Indexed && FSortSettings->GetColumn() < 0))
        return;
    if (GetRowCount() != FSortRowXRef->Count())
        InitSortXRef();
    const TKeptColumn column0 = NormalCellsColumn();
    const int topRow = GetTopRowEx();
    // Held at false for the length of the sort and put back on exit.
    const bool clearTextOnly = std::exchange(FClearTextOnly, false);
    const int r0 = GetRowEx();
    BeginUpdate();
    // Runs after the row has been selected at the end, so the kept top row has the last word on
    // the scroll position.
    const TScopeExit restore([&] {
        RestoreNormalCellsColumn(column0);
        if (FNavigation->GetKeepScrollOnSort())
            SetTopRowEx(topRow);
        FClearTextOnly = clearTextOnly;
        EndUpdate();
        Invalidate();
    });
    // Starts as the selected row and is read back after the sorts, so that the selection can
    // follow its row.
    FSort.row = r0;

    const int end = NormalRowEnd();
    // Only nodes at the deepest level are sorted. Above that level the rows of a node include the
    // headers of its sub-groups, and sorting them would tear the sub-groups apart.
    int deepest = 0;
    for (int r = GetFixedRows(); r < end; ++r)
        if (IsNode(r))
            deepest = std::max(deepest, GetNodeLevel(r));
    for (int e = GetFixedRows(); e < end; ++e) {
        if (!IsNode(e) || GetNodeState(e) || GetNodeLevel(e) != deepest)
            continue;
        const int last = std::min(e + GetNodeSpan(e), end) - 1;
        // Fewer than two rows need no sort. A header at 4 with span 2 gives last 5 and is skipped;
        // span 3 gives last 6, and rows 5 and 6 are sorted.
        if (last - e < 2)
            continue;
        if (Indexed)
            QuickSortIndexed(e + 1, last);
        else
            QuickSort(FSortSettings->GetColumn(), e + 1, last);
    }

    if (FNavigation->GetMoveRowOnSort()) {
        if (FSort.row >= 0 && FSort.row < GetRowCount())
            SetRowEx(FSort.row);
    } else if (r0 >= GetFixedRows() && r0 < GetRowCount()) {
        // Without MoveRowOnSort the selection stays at the same row number, whichever row now
        // stands there.
        SetRowEx(r0);
    }
}
