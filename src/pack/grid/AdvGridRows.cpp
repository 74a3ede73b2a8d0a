// Row and column structure: whole-row storage, inserting and removing rows
// (by range, by list, by duplicates, by selection) and columns, with the
// hidden rows, hidden columns, heights and widths kept in step.
#include "AdvGrid.h"
#include "AdvGridEditing.h"
#include "AdvGridFooter.h"
#include <algorithm>
#include <set>

// --- whole rows in storage --------------------------------------------------------------

void TAdvStringGrid::ReadStoredRow(int ARow, TStrings* Items) const
{
    Items->Clear();
    for (int c = 0, n = TotalColCount(); c < n; ++c)
        Items->AddObject(GetRawCell(c, ARow), GetRawObject(c, ARow));
}

void TAdvStringGrid::WriteStoredRow(int ARow, TStrings* Items)
{
    const int stored = Items->Count();
    for (int c = 0, n = TotalColCount(); c < n; ++c) {
        SetRawCell(c, ARow, c < stored ? Items->Get(c) : String());
        SetRawObject(c, ARow, c < stored ? Items->GetObject(c) : nullptr);
    }
}

void TAdvStringGrid::TakeStoredRow(int ARow, TGridItem* Item)
{
    TStoredRowState& state = Item->State();
    if (THiddenRowCells* cells = Item->OwnCells()) {
        // The whole row changes hands at once: moving the texts one by one
        // into a new list was most of what filtering a large table cost.
        cells->Texts.clear();
        cells->Objects.clear();
        // Cells a lower ColCount cut off stay the row's cells: hidden, it
        // shows them when the count rises as it would shown, and a row hidden
        // again (a filter taken off and put on, undo putting it back) keeps
        // what it showed.
        const int width = StoredRowWidth(ARow);
        ExchangeStoredRow(ARow, cells->Texts, cells->Objects, state);
        cells->Count = std::max(TotalColCount(), width);
    } else {
        std::vector<String> texts;
        std::vector<TObject*> objects;
        ReadStoredRow(ARow, Item->GetItems());
        ExchangeStoredRow(ARow, texts, objects, state);
    }
    // A hidden row is no longer the row the grid kept.
    state.Marks &= ~rmKeptEmpty;
}

void TAdvStringGrid::PutStoredRow(int ARow, TGridItem* Item)
{
    if (THiddenRowCells* cells = Item->OwnCells()) {
        std::vector<String> texts = std::move(cells->Texts);
        std::vector<TObject*> objects = std::move(cells->Objects);
        cells->Texts.clear();
        cells->Objects.clear();
        cells->Count = 0;
        ExchangeStoredRow(ARow, texts, objects, Item->State());
        return;
    }
    std::vector<String> texts;
    std::vector<TObject*> objects;
    ExchangeStoredRow(ARow, texts, objects, Item->State());
    WriteStoredRow(ARow, Item->GetItems());
}

void TAdvStringGrid::DiscardStaleRows(int FromRow, int ToRow)
{
    for (int r = FromRow; r < ToRow; ++r)
        for (int c = 0, n = StoredRowWidth(r); c < n; ++c)
            if (auto* props = dynamic_cast<TCellProperties*>(GetRawObject(c, r))) {
                SetRawObject(c, r, nullptr);
                props->Free();
            }
    ClearStoredRows(FromRow, ToRow);
}

void TAdvStringGrid::CloseRowGaps(const std::vector<int>& Gone)
{
    if (Gone.empty())
        return;
    const int count = GetRowCount();
    std::vector<int> heights(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r)
        heights[static_cast<size_t>(r)] = GetRowHeights(r);
    size_t g = 0;
    int next = Gone.front();
    for (int r = Gone.front(); r < count; ++r) {
        if (g < Gone.size() && Gone[g] == r) {
            ++g;
            continue;
        }
        SwapStoredRows(next, r);
        SetRowHeights(next, heights[static_cast<size_t>(r)]);
        ++next;
    }
}

void TAdvStringGrid::OpenRowGaps(const std::vector<int>& Slots, int OldRowCount)
{
    const int count = GetRowCount();
    std::vector<int> heights(static_cast<size_t>(OldRowCount));
    for (int r = 0; r < OldRowCount; ++r)
        heights[static_cast<size_t>(r)] = GetRowHeights(r);
    // From the bottom: the row taking position t comes from above it, and
    // what t held (a row already moved, or nothing) goes back in its place.
    int source = OldRowCount - 1;
    int slot = static_cast<int>(Slots.size()) - 1;
    for (int t = count - 1; t >= 0 && slot >= 0; --t) {
        if (Slots[static_cast<size_t>(slot)] == t) {
            --slot;
            continue;
        }
        SwapStoredRows(source, t);
        SetRowHeights(t, heights[static_cast<size_t>(source)]);
        --source;
    }
}

void TAdvStringGrid::DropRows(const std::vector<int>& Gone, bool AdjustHidden)
{
    const int oldCount = GetRowCount();
    // Real indexes before anything moves: the hidden rows after each removed
    // row move up by one.
    std::vector<int> removedReal;
    if (AdjustHidden && NumHiddenRows() > 0)
        for (int r : Gone)
            removedReal.push_back(RealRowIndex(r));
    CloseRowGaps(Gone);
    const int newCount = oldCount - static_cast<int>(Gone.size());
    ClearStoredRows(newCount, oldCount);
    // Taking the last normal row out of sight, or out of the table while
    // other rows are hidden, takes the class library's fixed rows down with
    // the count; they come back with the hidden rows.
    if (newCount <= TStringGrid::GetFixedRows() && (!AdjustHidden || NumHiddenRows() > 0) && FHiddenFixedRows < 0)
        FHiddenFixedRows = TStringGrid::GetFixedRows();
    if (!removedReal.empty()) {
        FGridItems->BeginUpdate();
        for (int i = 0; i < FGridItems->Count(); ++i) {
            TGridItem* item = FGridItems->Item(i);
            const auto below = std::lower_bound(removedReal.begin(), removedReal.end(), item->GetIdx());
            item->SetIdx(item->GetIdx() - static_cast<int>(below - removedReal.begin()));
        }
        FGridItems->EndUpdate();
    }
    TStringGrid::SetRowCount(newCount);
    // The kept row left alone by a removal is a row of the grid's since.
    if (newCount == 1) {
        EndKeptRowMark(0, 1);
    } else if (newCount < 1 && GetRowCount() > 0) {
        TStoredRowState kept = StoredRowState(0);
        kept.Marks |= rmKeptEmpty;
        SetStoredRowState(0, kept);
    }
    // No normal row is left in sight: the title rows hold no selection.
    if (FHiddenFixedRows >= 0 && GetFixedRows() >= GetRowCount() && !IsSelectionHidden())
        HideSelection();
}

void TAdvStringGrid::EndKeptRowMark(int From, int To)
{
    for (int r = From; r < To; ++r)
        if (TStoredRowState state = StoredRowState(r); state.Marks & rmKeptEmpty) {
            state.Marks &= ~rmKeptEmpty;
            SetStoredRowState(r, state);
        }
}

void TAdvStringGrid::KeepCurrentRow(int OldRow, int OldTop)
{
    const int normalEnd = GetRowCount() - FFixedFooters;
    if (OldRow >= 0 && OldRow < normalEnd) {
        if (TStringGrid::GetRow() != OldRow)
            MoveColRow(TStringGrid::GetCol(), OldRow, true, false);
        if (OldTop != TStringGrid::GetTopRow())
            TStringGrid::SetTopRow(OldTop);
    } else if (normalEnd - 1 >= GetFixedRows()) {
        FSelectionParked = FSelHidden = false;
        MoveColRow(TStringGrid::GetCol(), normalEnd - 1, true, true);
    } else {
        HideSelection();
    }
    FSelHidden = false;
}

namespace {

std::vector<int> Run(int From, int Count)
{
    std::vector<int> rows(static_cast<size_t>(std::max(Count, 0)));
    for (int k = 0; k < Count; ++k)
        rows[static_cast<size_t>(k)] = From + k;
    return rows;
}

// The distinct rows of a list that lie in 0 .. count - 1, ascending.
std::vector<int> RowsOf(TIntList* List, int count)
{
    std::vector<int> rows;
    if (List)
        for (int i = 0; i < List->Count(); ++i)
            if (const int r = List->GetItem(i); r >= 0 && r < count)
                rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Rows leaving a grid with nodes (a node collapsing among them) take the
// current cell to the first normal column.
void MoveToFirstNormalColumnWithNodes(TAdvStringGrid* Grid, int Row, int Count)
{
    if (Grid->HasNodes() && Row >= 0 && Row < Grid->GetRowCount() && Count > 0 && Grid->GetRow() < Grid->GetRowCount())
        Grid->SetCol(Grid->FirstNormalCol());
}

} // namespace

// --- inserting rows ---------------------------------------------------------------------

void TAdvStringGrid::InsertRows(int Row, int Count, bool UpdateCellControls)
{
    if (Count <= 0 || Row < 0 || Row > GetRowCount())
        return;
    if (IsSelectionHidden())
        UnHideSelection();
    // New rows go right before display row Row in the whole table too, so
    // hidden rows from there on move down with the rows around them.
    const int firstReal = NumHiddenRows() > 0 ? RealRowIndex(Row) : 0;
    const int firstRealMoved = Row < GetRowCount() ? RealRowIndex(Row) : Row + NumHiddenRows();
    if (FMouseActions->GetDisjunctRowSelect() && RowSelectKey(Row) < FRowSelectReach)
        FRowSelectReach += Count;
    const int oldCount = GetRowCount();
    TStringGrid::SetRowCount(oldCount + Count);
    DiscardStaleRows(oldCount, oldCount + Count);
    const std::vector<int> slots = Run(Row, Count);
    OpenRowGaps(slots, oldCount);
    for (int r : slots)
        SetRowHeights(r, GetDefaultRowHeight());
    if (NumHiddenRows() > 0) {
        FGridItems->BeginUpdate();
        for (int i = 0; i < FGridItems->Count(); ++i)
            if (TGridItem* item = FGridItems->Item(i); item->GetIdx() >= firstReal)
                item->SetIdx(item->GetIdx() + Count);
        FGridItems->EndUpdate();
    }
    if (UpdateCellControls && FControlList->Count() > 0) {
        RemapCellControls([&](int X, int Y) { return TPoint(X, Y >= firstRealMoved ? Y + Count : Y); });
        CellControlsUpdate(false);
    }
    GiveBackHiddenFixedRows();
    if (!Destroying())
        DoCellsChanged(TRect(0, Row, GetColCount() - 1, Row + Count));
}

void TAdvStringGrid::AddRow()
{
    // Footers, fixed or floating, keep their rows and texts below the new row.
    const int place = NewRowPlace(*this);
    InsertRows(place, 1, true);
    if (!FFloatingFooter->GetVisible() || FFloatingFooter->GetFooterStyle() == fsFixedLastRow)
        ClearRows(place, 1);
}

// --- removing rows ----------------------------------------------------------------------

void TAdvStringGrid::RemoveRowsCore(const std::vector<int>& Rows, const TRowRemoval& How)
{
    if (Rows.empty())
        return;
    if (How.FreeProperties)
        for (int r : Rows)
            FreeCellPropertiesRange(0, r, std::max(TotalColCount(), StoredRowWidth(r)) - 1, r);
    const int oldTop = GetTopRow();
    // Hiding keeps the rows in the table: their rows were taken out whole
    // with their marks, and their controls stay where they are.
    if (How.AdjustHidden) {
        DeselectRemovedRows(Rows);
        if (How.UpdateCellControls)
            DropCellControlRows(Rows);
    }
    // The selection's reach loses the places of the rows that go: all of
    // them when they leave the table, and rows hidden from a selection kept
    // by display row.
    if (FMouseActions->GetDisjunctRowSelect() && (How.AdjustHidden || !FMouseActions->GetRowSelectPersistent())) {
        int inside = 0;
        for (int r : Rows)
            inside += RowSelectKey(r) < FRowSelectReach ? 1 : 0;
        FRowSelectReach -= inside;
    }
    DropRows(Rows, How.AdjustHidden);
    if (How.ShrinkMaxRowCount)
        FMaxRowCount = std::max(FMaxRowCount - static_cast<int>(Rows.size()), GetRowCount());
    if (How.CurrentRow)
        KeepCurrentRow(*How.CurrentRow, oldTop);
    if (How.Changed)
        DoCellsChanged(*How.Changed);
    if (How.KeepLastPage) {
        // Keep the last page of rows filled after removing near the end.
        const int visible = GetVisibleRowCount();
        const int lastTop = GetRowCount() + GetFixedRows() - visible - 2;
        if (GetTopRow() >= lastTop && GetRowCount() - visible - 1 > 0)
            SetTopRowEx(lastTop);
    }
    if (How.UpdateCellControls)
        CellControlsUpdate(false);
}

void TAdvStringGrid::DropCellControlRows(const std::vector<int>& Rows)
{
    if (FControlList->Count() == 0)
        return;
    std::vector<int> gone;
    for (int r : Rows)
        gone.push_back(RealRowIndex(r));
    DropCellControlReals(gone);
}

void TAdvStringGrid::DropCellControlReals(const std::vector<int>& Gone)
{
    if (FControlList->Count() == 0 || Gone.empty())
        return;
    // A control of a removed row goes out of sight and out of the list.
    for (int i = FControlList->Count() - 1; i >= 0; --i)
        if (TControlItem* item = FControlList->GetItem(i); std::binary_search(Gone.begin(), Gone.end(), item->GetY())) {
            if (TControl* control = item->GetControl())
                control->SetVisible(false);
            FControlList->RemoveControl(i);
        }
    RemapCellControls([&](int X, int Y) {
        return TPoint(X, Y - static_cast<int>(std::lower_bound(Gone.begin(), Gone.end(), Y) - Gone.begin()));
    });
}

void TAdvStringGrid::RemoveRowRun(int Row, int Count, TRowRemoval How)
{
    if (Row < 0 || Row >= GetRowCount() || Count <= 0)
        return;
    Count = std::min(Count, GetRowCount() - Row);
    How.CurrentRow = GetRow();
    How.Changed = TRect(0, Row, GetColCount() - 1, Row + Count);
    RemoveRowsCore(Run(Row, Count), How);
}

void TAdvStringGrid::RemoveRowsCore(int Row, int Count, bool AdjustHidden)
{
    MoveToFirstNormalColumnWithNodes(this, Row, Count);
    RemoveRowRun(Row, Count, {.FreeProperties = false, .AdjustHidden = AdjustHidden});
}

void TAdvStringGrid::RemoveRowRange(int RowIndex, int RCount)
{
    MoveToFirstNormalColumnWithNodes(this, RowIndex, RCount);
    RemoveRowRun(RowIndex, RCount, {});
}


void TAdvStringGrid::RemoveRows(int RowIndex, int RCount)
{
    if (RowIndex < 0 || RowIndex >= GetRowCount() || RCount <= 0)
        return;
    RCount = std::min(RCount, GetRowCount() - RowIndex);
    if (!FFilterActive) {
        RemoveRowRun(RowIndex, RCount, {.ShrinkMaxRowCount = true, .KeepLastPage = true});
        return;
    }
    std::vector<int> rows;
    for (int r = RowIndex; r < RowIndex + RCount; ++r)
        rows.push_back(r);
    RemoveShownRows(rows);
}

void TAdvStringGrid::RemoveShownRows(const std::vector<int>& Rows)
{
    if (Rows.empty())
        return;
    const auto lock = UpdateLock();
    // Under a filter the rows go by their real places with the filter off,
    // and the filter then tests every row again: a row edited since it was
    // tested is hidden now if it fails. The real places are taken first,
    // so only the rows that were shown go, not hidden ones between them.
    const bool filtered = FFilterActive;
    std::vector<int> reals;
    for (int r : Rows)
        reals.push_back(RealRowIndex(r));
    if (filtered)
        SetFilterActive(false);
    std::vector<int> rows;
    for (int real : reals)
        rows.push_back(DisplRowIndex(real));
    const int oldRow = GetRow();
    TRowRemoval how{.ShrinkMaxRowCount = true, .KeepLastPage = true};
    // The current row stays on its row; a removed current row gives way to the row after it.
    how.CurrentRow = oldRow - static_cast<int>(std::lower_bound(rows.begin(), rows.end(), oldRow) - rows.begin());
    how.Changed = TRect(0, rows.front(), GetColCount() - 1, rows.back());
    RemoveRowsCore(rows, how);
    if (filtered)
        SetFilterActive(true);
}

void TAdvStringGrid::RemoveRowsEx(int RowIndex, int RCount)
{
    if (RowIndex < 0 || RowIndex >= GetRowCount() || RCount <= 0)
        return;
    RCount = std::min(RCount, GetRowCount() - RowIndex);
    // A current row the removal takes past the end starts over at the top.
    const bool gone = GetRow() >= GetRowCount() - RCount;
    TRowRemoval how{.FreeProperties = false, .ShrinkMaxRowCount = true, .UpdateCellControls = false};
    how.CurrentRow = gone ? GetFixedRows() : GetRow();
    how.Changed = TRect(0, RowIndex, GetColCount() - 1, RowIndex + RCount);
    RemoveRowsCore(Run(RowIndex, RCount), how);
    if (gone && GetFixedRows() < GetRowCount() - FFixedFooters)
        SetTopRow(GetFixedRows());
}

void TAdvStringGrid::RemoveRowList(TIntList* RowList)
{
    RemoveRowsCore(RowsOf(RowList, GetRowCount()), {});
}

void TAdvStringGrid::RemoveDuplicates(int ACol, bool Flag)
{
    if (ACol < 0 || ACol >= GetColCount())
        return;
    const int col = RealColIndex(ACol);
    auto lessNoCase = [](const String& a, const String& b) { return AnsiCompareText(a, b) < 0; };
    std::set<String, decltype(lessNoCase)> seen(lessNoCase);
    TOwned<TIntList> duplicates(New<TIntList>(0, 0));
    for (int r = GetFixedRows(), end = GetRowCount() - FFixedFooters; r < end; ++r) {
        const String text = GetRawCell(col, r);
        if (!seen.insert(Flag ? text : AnsiUpperCase(text)).second)
            duplicates->Add(r);
    }
    RemoveRowList(duplicates.get());
}

void TAdvStringGrid::RemoveCheckedRows(int CheckBoxColumn, bool RemoveChecked)
{
    // The check box state is asked by real row.
    std::vector<int> rows;
    for (int r = GetFixedRows(), end = GetRowCount() - FFixedFooters; r < end; ++r)
        if (IsChecked(CheckBoxColumn, RealRowIndex(r)) == RemoveChecked)
            rows.push_back(r);
    RemoveShownRows(rows);
}

// --- rows by selection -----------------------------------------------------------------

bool TAdvStringGrid::IsRowSelected(int ARow)
{
    if (FMouseActions->GetDisjunctRowSelect())
        return (RowState(ARow).Marks & rmSelected) != 0;
    const TGridRect sel = GetSelection();
    return ARow >= sel.Top && ARow <= sel.Bottom;
}

std::vector<int> TAdvStringGrid::SelectedNormalRows(bool Selected)
{
    std::vector<int> rows;
    for (int r = GetFixedRows(), end = GetRowCount() - FFixedFooters; r < end; ++r)
        if (IsRowSelected(r) == Selected)
            rows.push_back(r);
    return rows;
}

void TAdvStringGrid::RemoveSelectedRows()
{
    if (FMouseActions->GetDisjunctRowSelect()) {
        const std::vector<int> rows = SelectedNormalRows(true);
        TRowRemoval how;
        how.CurrentRow = GetRow();
        if (!rows.empty())
            how.Changed = TRect(0, rows.front(), GetColCount() - 1, rows.back());
        RemoveRowsCore(rows, how);
        ClearDisjunctRowSelect();
        return;
    }
    const TGridRect sel = GetSelection();
    const int top = sel.Top;
    const int bottom = std::min(sel.Bottom, GetRowCount() - 1);
    if (top >= GetRowCount())
        return;
    RemoveRowRange(top, bottom - top + 1);
}

void TAdvStringGrid::RemoveUnSelectedRows()
{
    const std::vector<int> rows = SelectedNormalRows(false);
    if (rows.empty())
        return;
    // The current row stays on its row, which moves up past the removed ones.
    const int oldRow = GetRow();
    const int newRow = oldRow - static_cast<int>(std::lower_bound(rows.begin(), rows.end(), oldRow) - rows.begin());
    TRowRemoval how;
    how.CurrentRow = std::binary_search(rows.begin(), rows.end(), oldRow) ? -1 : newRow;
    how.Changed = TRect(0, rows.front(), GetColCount() - 1, rows.back());
    RemoveRowsCore(rows, how);
    if (FMouseActions->GetDisjunctRowSelect()) {
        if (FMouseActions->GetRowSelectPersistent())
            SelectRows(GetFixedRows(), GetRowCount() - GetFixedRows());
        else
            ClearDisjunctRowSelect();
    }
}

void TAdvStringGrid::HideSelectedRows()
{
    if (FMouseActions->GetDisjunctRowSelect()) {
        const std::vector<int> rows = SelectedNormalRows(true);
        for (auto r = rows.rbegin(); r != rows.rend(); ++r)
            HideRow(RealRowIndex(*r));
        return;
    }
    const TGridRect sel = GetSelection();
    const int top = std::max(sel.Top, GetFixedRows());
    const int bottom = std::min(sel.Bottom, GetRowCount() - 1);
    if (top > bottom)
        return;
    HideRows(RealRowIndex(top), RealRowIndex(bottom));
}

void TAdvStringGrid::HideUnSelectedRows()
{
    if (FMouseActions->GetDisjunctRowSelect()) {
        const std::vector<int> rows = SelectedNormalRows(false);
        for (auto r = rows.rbegin(); r != rows.rend(); ++r)
            HideRow(RealRowIndex(*r));
        return;
    }
    const TGridRect sel = GetSelection();
    const int fixed = GetFixedRows();
    const int top = sel.Top;
    const int bottom = sel.Bottom;
    // The unselected rows are the runs above and below the selection; real
    // indexes do not change by hiding, so both are taken first. The fixed
    // footers are no data rows: hidden, a data row would take their place.
    const int last = GetRowCount() - FFixedFooters - 1;
    const bool below = bottom + 1 <= last;
    const bool above = fixed <= std::min(top - 1, last);
    const int belowFrom = below ? RealRowIndex(std::max(bottom + 1, fixed)) : 0;
    const int belowTo = below ? RealRowIndex(last) : -1;
    const int aboveFrom = above ? RealRowIndex(fixed) : 0;
    const int aboveTo = above ? RealRowIndex(std::min(top - 1, last)) : -1;
    if (below)
        HideRows(belowFrom, belowTo);
    if (above)
        HideRows(aboveFrom, aboveTo);
}

// --- columns ----------------------------------------------------------------------------

void TAdvStringGrid::MoveColumnCells(int FromCol, int Count, bool Insert)
{
    const int total = TotalColCount();
    const int end = Insert ? total + Count : total;
    // The column each cell from FromCol on takes its contents from; -1 empties it.
    auto sourceOf = [&](int c) {
        if (Insert)
            return c < FromCol + Count ? -1 : c - Count;
        return c + Count < total ? c + Count : -1;
    };
    // Inserting walks from the right and removing from the left, so that no
    // source is overwritten before it is read. Rows a lowered count cut off
    // shift too: they come back under their own columns.
    for (int r = 0, rows = std::max(GetRowCount(), StoredRowCount()); r < rows; ++r)
        for (int k = 0; k < end - FromCol; ++k) {
            const int c = Insert ? end - 1 - k : FromCol + k;
            const int source = sourceOf(c);
            SetRawCell(c, r, source < 0 ? String() : GetRawCell(source, r));
            SetRawObject(c, r, source < 0 ? nullptr : GetRawObject(source, r));
        }
    if (Insert)
        StorageColumnsInserted(FromCol, Count);
    else
        StorageColumnsRemoved(FromCol, Count);
    // The hidden rows' cells follow their columns as well.
    for (int i = 0; i < FGridItems->Count(); ++i) {
        TStrings* items = FGridItems->Item(i)->GetItems();
        // A row hidden while the table had fewer columns already holds the
        // cells it kept past its count; they come into view, not pushed aside.
        if (THiddenRowCells* cells = FGridItems->Item(i)->OwnCells())
            cells->Count = std::max(cells->Count, total);
        while (items->Count() < total)
            items->Add({});
        for (int k = 0; k < Count; ++k) {
            if (Insert)
                items->InsertObject(FromCol, {}, nullptr);
            else
                items->Delete(FromCol);
        }
    }
}

void TAdvStringGrid::InsertCols(int ColIndex, int CCount)
{
    if (CCount <= 0 || ColIndex < 0 || ColIndex > TotalColCount())
        return;
    const int oldColCount = GetColCount();
    const int display = ColIndex >= TotalColCount() ? oldColCount : DisplColIndex(ColIndex);
    std::vector<int> widths;
    for (int c = 0; c < oldColCount; ++c)
        widths.push_back(GetColWidths(c));
    widths.insert(widths.begin() + display, static_cast<size_t>(CCount), GetDefaultColWidth());
    // Cells past the columns that a lower ColCount left are written over by
    // the shift: their properties go first.
    FreeCellPropertiesRange(TotalColCount(), 0, TotalColCount() + CCount - 1,
                            std::max(GetRowCount(), StoredRowCount()) - 1);
    MoveColumnCells(ColIndex, CCount, true);
    FVisibleCol.insert(FVisibleCol.begin() + ColIndex, static_cast<size_t>(CCount), true);
    FAllColWidths.insert(FAllColWidths.begin() + ColIndex, static_cast<size_t>(CCount), 0);
    FColumnMapValid = false;
    TStringGrid::SetColCount(oldColCount + CCount);
    for (int c = display; c < GetColCount(); ++c)
        SetColWidths(c, widths[static_cast<size_t>(c)]);
}

void TAdvStringGrid::AddColumn()
{
    InsertCols(TotalColCount(), 1);
}

void TAdvStringGrid::RemoveCols(int ColIndex, int CCount)
{
    if (CCount <= 0 || ColIndex < 0 || ColIndex >= TotalColCount())
        return;
    CCount = std::min(CCount, TotalColCount() - ColIndex);
    ClearRectCore(ColIndex, 0, ColIndex + CCount - 1, GetRowCount() - 1, false);
    // What clearing may have kept goes with the columns, in the rows a
    // lowered count cut off too: nothing refers to it afterwards.
    FreeCellPropertiesRange(ColIndex, 0, ColIndex + CCount - 1, std::max(GetRowCount(), StoredRowCount()) - 1);
    for (int i = 0; i < FGridItems->Count(); ++i)
        FGridItems->Item(i)->FreeCellProperties(ColIndex, ColIndex + CCount - 1);
    // The widths of the displayed columns that stay.
    std::vector<int> widths;
    int removedShown = 0;
    int firstDisplay = GetColCount();
    for (int c = 0; c < GetColCount(); ++c) {
        const int real = RealColIndex(c);
        if (real >= ColIndex && real < ColIndex + CCount) {
            ++removedShown;
            firstDisplay = std::min(firstDisplay, c);
        } else {
            widths.push_back(GetColWidths(c));
        }
    }
    MoveColumnCells(ColIndex, CCount, false);
    FVisibleCol.erase(FVisibleCol.begin() + ColIndex, FVisibleCol.begin() + ColIndex + CCount);
    FAllColWidths.erase(FAllColWidths.begin() + ColIndex, FAllColWidths.begin() + ColIndex + CCount);
    FNumHidden -= CCount - removedShown;
    FColumnMapValid = false;
    // The grid always shows a column (hiding keeps the last one shown too):
    // where only hidden columns are left, the first of them is shown again,
    // or the shown count would stay 1 over a column that is gone.
    int shown = GetColCount() - removedShown;
    int reshown = -1;
    if (shown < 1 && FNumHidden > 0) {
        reshown = static_cast<int>(std::find(FVisibleCol.begin(), FVisibleCol.end(), false) - FVisibleCol.begin());
        FVisibleCol[static_cast<size_t>(reshown)] = true;
        --FNumHidden;
        shown = 1;
    }
    TStringGrid::SetColCount(shown);
    // Every column removed from a grid that showed one: the class library
    // keeps that one and, its count unchanged, reports no size change, so
    // the kept column gets its flag and width here.
    FitColumnFlags();
    for (int c = firstDisplay; c < GetColCount() && c < static_cast<int>(widths.size()); ++c)
        SetColWidths(c, widths[static_cast<size_t>(c)]);
    if (reshown >= 0)
        SetColWidths(DisplColIndex(reshown), FAllColWidths[static_cast<size_t>(reshown)]);
    DoCellsChanged(TRect(ColIndex, 0, ColIndex + CCount, GetRowCount() - 1));
}

std::vector<int> TAdvStringGrid::SelectedNormalCols(bool Selected)
{
    std::vector<int> cols;
    for (int c = GetFixedCols(), end = GetColCount() - FFixedRightCols; c < end; ++c)
        if ((c < FColSelect->Count() && FColSelect->Get(c) != nullptr) == Selected)
            cols.push_back(c);
    return cols;
}

void TAdvStringGrid::RemoveDisjunctCols(bool Selected)
{
    const std::vector<int> cols = SelectedNormalCols(Selected);
    // From the right, so that the display columns still to go keep their indexes.
    for (auto c = cols.rbegin(); c != cols.rend(); ++c) {
        RemoveCols(RealColIndex(*c), 1);
        if (*c < FColSelect->Count())
            FColSelect->Delete(*c);
    }
    ClearColSelect();
}

void TAdvStringGrid::RemoveSelectedCols()
{
    if (FMouseActions->GetDisjunctColSelect()) {
        RemoveDisjunctCols(true);
        return;
    }
    const TGridRect sel = GetSelection();
    for (int c = std::min(sel.Right, GetColCount() - 1); c >= sel.Left && c >= 0; --c)
        RemoveCols(RealColIndex(c), 1);
}

void TAdvStringGrid::RemoveUnSelectedCols()
{
    if (FMouseActions->GetDisjunctColSelect()) {
        RemoveDisjunctCols(false);
        return;
    }
    const TGridRect sel = GetSelection();
    for (int c = GetColCount() - 1; c > sel.Right; --c)
        RemoveCols(RealColIndex(c), 1);
    for (int c = std::min(sel.Left, GetColCount()) - 1; c >= GetFixedCols(); --c)
        RemoveCols(RealColIndex(c), 1);
    ClearColSelect();
}
