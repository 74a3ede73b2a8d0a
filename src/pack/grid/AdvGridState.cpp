// The data grid's row and column state: counts that keep their fixed rows and
// columns, the current cell, the disjunct row and column selections, the
// modified and enabled marks of rows, partial repaints and the listeners.
#include "AdvGrid.h"
#include "AdvGridEditing.h"
#include <algorithm>
#include <functional>

namespace {

// An index outside the list reads as unset, so a list may be shorter than the number of columns it
// describes.
bool FlagSet(const TList* list, int index)
{
    return index >= 0 && index < list->Count() && list->Get(index) != nullptr;
}

// The flag is the pointer slot itself, 1 or null, so nothing is allocated or owned. The slot must
// already exist: callers run GrowFlags first or stay below Count.
void PutFlag(TList* list, int index, bool value)
{
    list->Put(index, value ? reinterpret_cast<void*>(1) : nullptr);
}

} // namespace

// --- counts and fixed cells -----------------------------------------------------------

void TAdvStringGrid::SetRowCount(int Value)
{
    const int oldCount = GetRowCount();
    if (oldCount == TStringGrid::GetFixedRows() && FFixedRowAlways && IsSelectionHidden())
        UnHideSelection();
    // The current cell can stand one past the last column or row, the place ClearRowSelect gives
    // the selection. It is brought back to a normal cell before the count changes under it.
    if (GetCol() == GetColCount() || GetRow() == GetRowCount())
        FocusCell(FirstNormalCol(), GetFixedRows());
    TStringGrid::SetRowCount(Value);
    // A row cut off, shown again when the count rises, is not the kept row.
    EndKeptRowMark(GetRowCount(), oldCount);
    if (GetRowCount() < oldCount && NumHiddenRows() > 0) {
        // Hidden rows that stood among the rows cut off close up after the
        // last shown row: a hidden row never counts more shown rows before
        // it than there are.
        BuildHiddenRowLookup();
        // A copy of the old indexes, in rising order as lower_bound needs, so that moving one item
        // does not disturb the count of hidden rows before the next.
        const std::vector<int> reals = FHiddenRowLookup;
        FGridItems->BeginUpdate();
        for (int i = 0; i < FGridItems->Count(); ++i) {
            TGridItem* item = FGridItems->Item(i);
            const int before = static_cast<int>(std::lower_bound(reals.begin(), reals.end(), item->GetIdx()) - reals.begin());
            // An item's index less the hidden rows before it is the number of shown rows before
            // it. With hidden rows 3 and 8 and 5 rows left, row 3 has 3 shown rows before it and
            // stays; row 8 has 8 - 1 = 7, more than 5, and moves to 1 + 5 = 6.
            if (item->GetIdx() - before > GetRowCount())
                item->SetIdx(before + GetRowCount());
        }
        FGridItems->EndUpdate();
        ClearHiddenRowLookup();
    }
    // The remembered fixed rows can only go back once at least one normal row is left beside them.
    if (FFixedRowsMin < GetRowCount() && FFixedRowAlways)
        SetFixedRows(FFixedRowsMin);
    FMaxRowCount = std::max(FMaxRowCount, Value);
    FNormalRowCount = Value;
    if (FFooterPanel)
        FFooterPanel->Invalidate();
    UpdateScrollBarsAlways(false);
    // The footer row travels with the end of the grid; its cell objects move
    // with it rather than being freed.
    if (FFloatingFooter && FFloatingFooter->GetVisible() && Value > oldCount && oldCount > 0) {
        // Going from 10 to 12 rows, the footer's cells in row 9 are copied to row 11 and row 9 is
        // then cleared. For that moment both rows hold the same object pointers, so FNilObjects
        // must be set before ClearRows and dropped again afterwards.
        for (int c = 0; c < TotalColCount(); ++c) {
            SetRawCell(c, Value - 1, GetRawCell(c, oldCount - 1));
            SetRawObject(c, Value - 1, GetRawObject(c, oldCount - 1));
        }
        FNilObjects = true;
        ClearRows(oldCount - 1, 1);
        CalcFooter(-1);
        FNilObjects = false;
    }
}

void TAdvStringGrid::SetColCount(int Value)
{
    TStringGrid::SetColCount(Value);
    if (FFixedColsMin < GetColCount() && FFixedColAlways)
        SetFixedCols(FFixedColsMin);
    FMaxColCount = std::max(FMaxColCount, Value);
    if (FFooterPanel)
        FFooterPanel->Invalidate();
    SetBounds(GetLeft(), GetTop(), GetWidth(), GetHeight());
    UpdateScrollBarsAlways(false);
}

// The answer can be higher than the class library's own count, which is why code that needs the
// real one calls TStringGrid::GetFixedRows. With 2 fixed rows held back and only 2 rows left, the
// library may say 1 while this says 2.
int TAdvStringGrid::GetFixedRows() const
{
    int fixed = TStringGrid::GetFixedRows();
    // Rows hidden or taken out so that no normal row is left took the class
    // library's fixed rows down with the count: the title rows stay the
    // title rows until rows come back.
    if (FHiddenFixedRows > fixed)
        fixed = std::min(FHiddenFixedRows, GetRowCount());
    return fixed == 0 && FFixedRowAlways ? 1 : fixed;
}

int TAdvStringGrid::GetFixedCols() const
{
    const int fixed = TStringGrid::GetFixedCols();
    return fixed == 0 && FFixedColAlways ? 1 : fixed;
}

// When every column is fixed the last one is returned, so 3 columns with 3 fixed give 2. A grid
// with no columns gives 0, never a negative index.
int TAdvStringGrid::FirstNormalCol() const
{
    return std::max(std::min(GetFixedCols(), GetColCount() - 1), 0);
}

void TAdvStringGrid::SetFixedRows(int Value)
{
    // The count asked for is remembered uncut. Asking for 3 fixed rows in a 2-row grid that always
    // keeps fixed rows applies 1 but stores 3, and SetRowCount applies the 3 once there are more
    // rows than that.
    const int requested = Value;
    if (FFixedRowAlways && Value >= GetRowCount())
        Value = GetRowCount() - 1;
    TStringGrid::SetFixedRows(std::max(Value, 0));
    if (!LoadingNow())
        FFixedRowsMin = requested;
    // A count set here replaces one held back by RestoreFixedRows; -1 means none is held.
    FHiddenFixedRows = -1;
}

// A count that would leave no normal row is not applied but held in FHiddenFixedRows. GetFixedRows
// reports it meanwhile, cut to the row count, until GiveBackHiddenFixedRows can apply it.
void TAdvStringGrid::RestoreFixedRows(int Value)
{
    if (Value < GetRowCount())
        SetFixedRows(Value);
    else
        FHiddenFixedRows = Value;
}

void TAdvStringGrid::GiveBackHiddenFixedRows()
{
    if (FHiddenFixedRows < 0 || FHiddenFixedRows >= GetRowCount())
        return;
    // The library's setter is called directly so that FFixedRowsMin keeps what was asked for. The
    // count is only raised here, never lowered.
    if (TStringGrid::GetFixedRows() < FHiddenFixedRows)
        TStringGrid::SetFixedRows(FHiddenFixedRows);
    FHiddenFixedRows = -1;
}

// Works as SetFixedRows does, with the uncut request kept for SetColCount, but columns have no
// held-back count.
void TAdvStringGrid::SetFixedCols(int Value)
{
    const int requested = Value;
    if (FFixedColAlways && Value >= GetColCount())
        Value = GetColCount() - 1;
    TStringGrid::SetFixedCols(std::max(Value, 0));
    if (!LoadingNow())
        FFixedColsMin = requested;
}

void TAdvStringGrid::SetFixedRowAlways(bool Value)
{
    FFixedRowAlways = Value;
    Invalidate();
}

void TAdvStringGrid::SetFixedColAlways(bool Value)
{
    FFixedColAlways = Value;
    Invalidate();
}

void TAdvStringGrid::SetDefaultRowHeight(int Value)
{
    TStringGrid::SetDefaultRowHeight(Value);
    if (DesignTime())
        FFixedRowHeight = Value;
    // The footer's writer sizes a shown panel one less than its Height.
    if (FFloatingFooter)
        FFloatingFooter->SetHeight(Value);
}

void TAdvStringGrid::SetFixedRowHeight(int Value)
{
    FFixedRowHeight = Value;
    if (LoadingNow() || Value == GetDefaultRowHeight())
        return;
    // The library's own count is used, so a title row that GetFixedRows merely reports keeps its
    // height.
    for (int r = 0; r < TStringGrid::GetFixedRows(); ++r)
        SetRowHeights(r, Value);
}

void TAdvStringGrid::SetFixedColWidth(int Value)
{
    if (LoadingNow() || Value == GetDefaultColWidth())
        return;
    for (int c = 0; c < TStringGrid::GetFixedCols(); ++c)
        SetColWidths(c, Value);
}

void TAdvStringGrid::SetWordWrap(bool Value)
{
    TBaseGrid::SetWordWrap(Value);
    FWordWrapEx = Value;
    // The editor is made once and reused: its window style holds the wrap.
    if (auto* editor = dynamic_cast<TAdvInplaceEdit*>(InplaceEditor()))
        editor->SetWordWrap(Value);
    if (FUpdateCount == 0)
        Invalidate();
}

// --- current cell -------------------------------------------------------------------

void TAdvStringGrid::SetCol(int Value)
{
    // Moving to a column ends a parked or hidden selection, so both flags are dropped before the
    // move.
    FSelectionParked = FSelHidden = false;
    TStringGrid::SetCol(Value);
    // SelectionToRowSelect compares later selections with this one to tell whether there is
    // anything to take over.
    FDisSelection = GetSelection();
    FAECol = -1;
    FAERow = -1;
    // The linked grid follows to the same column. The cast lets another grid of this class run its
    // own SetCol with all the steps here; other grids get the plain move.
    if (FSyncGrid && FSyncGrid->GetGrid() && FSyncGrid->GetSelectionColumn()) {
        if (auto* other = dynamic_cast<TAdvStringGrid*>(FSyncGrid->GetGrid()))
            other->SetCol(Value);
        else
            FSyncGrid->GetGrid()->SetCol(Value);
    }
}

void TAdvStringGrid::SetCursor(TCursor Value)
{
    TControl::SetCursor(Value);
    FOldCursor = Value;
}

void TAdvStringGrid::GotoCell(int ACol, int ARow)
{
    // The row goes first, so that the selection SetCol records in FDisSelection already lies on
    // the new row.
    SetRowEx(ARow);
    SetCol(ACol);
}

void TAdvStringGrid::EditCell(int ACol, int ARow)
{
    if (CanFocus())
        SetFocus();
    GotoCell(ACol, ARow);
    ShowInplaceEdit();
}

void TAdvStringGrid::SelectRange(int FromCol, int ToCol, int FromRow, int ToRow)
{
    // The current cell is moved before the range is set, because moving it collapses the selection
    // to a single cell.
    SetRowEx(ToRow);
    SetCol(ToCol);
    SetSelection({FromCol, FromRow, ToCol, ToRow});
}

// --- per-row state ---------------------------------------------------------------------

TStoredRowState TAdvStringGrid::RowState(int ARow) const
{
    return ARow < 0 ? TStoredRowState() : StoredRowState(ARow);
}

namespace {

// The corner's all-rows box shows how many rows are marked: any mark that
// moves asks for it anew.
void CornerFollowsMarks(TAdvStringGrid& Grid, unsigned Was, unsigned Now, unsigned Selected)
{
    // The exclusive or leaves only the bits that changed, so a change to the modified or disabled
    // mark alone does not repaint the corner.
    if (((Was ^ Now) & Selected) && Grid.GetMouseActions()->GetHotmailRowSelect())
        Grid.RepaintCell(0, 0);
}

} // namespace

void TAdvStringGrid::PutRowState(int ARow, const TStoredRowState& State)
{
    if (ARow < 0)
        return;
    // The old marks must be read before the new state overwrites them, or the corner would see no
    // change.
    const unsigned was = StoredRowState(ARow).Marks;
    SetStoredRowState(ARow, State);
    CornerFollowsMarks(*this, was, State.Marks, rmSelected);
}

// Takes a real row index. The items are only searched when the row is known to be hidden, and null
// means the row is shown.
TGridItem* TAdvStringGrid::HiddenItemAt(int ARealRow) const
{
    if (!IsHiddenRow(ARealRow))
        return nullptr;
    for (int i = 0; i < FGridItems->Count(); ++i)
        if (TGridItem* item = FGridItems->Item(i); item->GetIdx() == ARealRow)
            return item;
    return nullptr;
}

// A hidden row keeps its state in its own item, while a shown row's state is found by display
// index. Going through here, callers can use a real index without knowing which case applies.
TStoredRowState TAdvStringGrid::RecordState(int ARealRow) const
{
    if (TGridItem* item = HiddenItemAt(ARealRow))
        return item->State();
    return RowState(DisplRowIndex(ARealRow));
}

void TAdvStringGrid::PutRecordState(int ARealRow, const TStoredRowState& State)
{
    if (ARealRow < 0)
        return;
    if (TGridItem* item = HiddenItemAt(ARealRow)) {
        const unsigned was = item->State().Marks;
        item->State() = State;
        CornerFollowsMarks(*this, was, State.Marks, rmSelected);
    } else
        PutRowState(DisplRowIndex(ARealRow), State);
}

// Row selection works with keys: the real row index when the selection is persistent, the display
// index otherwise. With real row 2 hidden, display row 4 has key 5 in the first case and 4 in the
// second.
int TAdvStringGrid::RowSelectKey(int ARow) const
{
    return FMouseActions->GetRowSelectPersistent() ? RealRowIndex(ARow) : ARow;
}

// Takes a real index whatever the selection mode and turns it into the key SetRowSelect expects. A
// hidden row without persistent selection is marked directly, so no event fires and no handler can
// refuse it.
void TAdvStringGrid::SetRecordSelected(int ARealRow, bool Value)
{
    if (FMouseActions->GetRowSelectPersistent()) {
        SetRowSelect(ARealRow, Value);
        return;
    }
    if (!IsHiddenRow(ARealRow)) {
        SetRowSelect(DisplRowIndex(ARealRow), Value);
        return;
    }
    // A hidden row has no display index to announce.
    TStoredRowState state = RecordState(ARealRow);
    state.Marks = Value ? state.Marks | rmSelected : state.Marks & ~rmSelected;
    // Only marking takes a new number; GetSelectedRows sorts by it to return rows in the order
    // they were selected.
    if (Value)
        state.Sequence = ++FSelectSequence;
    PutRecordState(ARealRow, state);
}

TStoredRowState TAdvStringGrid::KeyState(int Key) const
{
    return FMouseActions->GetRowSelectPersistent() ? RecordState(Key) : RowState(Key);
}

void TAdvStringGrid::PutKeyState(int Key, const TStoredRowState& State)
{
    if (FMouseActions->GetRowSelectPersistent())
        PutRecordState(Key, State);
    else
        PutRowState(Key, State);
}

// Visits the rows in real order, with Display -1 for hidden ones, and lets the visitor change
// State in place. The visitor must not add, remove, hide or show rows: the item pointers and the
// row count are taken once at the start.
void TAdvStringGrid::ForEachRowState(const std::function<void(int Real, int Display, TStoredRowState& State)>& Visit)
{
    std::vector<TGridItem*> hidden;
    for (int i = 0; i < FGridItems->Count(); ++i)
        hidden.push_back(FGridItems->Item(i));
    std::sort(hidden.begin(), hidden.end(), [](TGridItem* a, TGridItem* b) { return a->GetIdx() < b->GetIdx(); });
    // A hidden row takes the real place its index names; the shown rows fill the others.
    size_t next = 0;
    int real = 0;
    for (int d = 0, rows = GetRowCount(); d < rows || next < hidden.size(); ++real) {
        // With 3 shown rows and hidden rows 1 and 9, the visits are real 0, hidden 1, real 2, real
        // 3, hidden 9. The last one comes through the second test, since no shown rows are left to
        // fill the gap up to 9.
        if (next < hidden.size() && (hidden[next]->GetIdx() <= real || d >= rows)) {
            Visit(hidden[next]->GetIdx(), -1, hidden[next]->State());
            ++next;
            continue;
        }
        TStoredRowState state = StoredRowState(d);
        const TStoredRowState before = state;
        Visit(real, d, state);
        // Written back only when changed, and without PutRowState, so a visitor that moves the
        // selected mark has to ask for the corner's repaint itself.
        if (state.Marks != before.Marks || state.Sequence != before.Sequence)
            SetStoredRowState(d, state);
        ++d;
    }
}

// --- disjunct row selection -----------------------------------------------------------

void TAdvStringGrid::SetRowSelect(int ARow, bool Value)
{
    // SelectionToRowSelect reads this after each call to learn whether a mark changed. It is
    // cleared first so that a refusal or an exception counts as no change.
    FRowSelMod = false;
    // A key may be a real index, so hidden rows count towards the limit. The upper limit is not
    // enforced while the grid has no normal row.
    if (ARow < 0 || (ARow >= GetRowCount() + NumHiddenRows() && GetRowCount() > GetFixedRows()))
        throw EAdvGridError(L"Invalid row accessed");
    TStoredRowState state = KeyState(ARow);
    const bool wasSet = (state.Marks & rmSelected) != 0;
    bool allow = true;
    // A row never touched is announced whichever way it is set.
    const bool announced = ARow >= FRowSelectReach || wasSet != Value;
    if (announced && OnRowDisjunctSelect)
        OnRowDisjunctSelect(this, ARow, Value, allow);
    if (!allow)
        return;
    // The reach is one past the highest row set so far. Setting row 5 makes it 6, after which
    // unselecting an unmarked row 3 fires no event. A refused call does not raise it.
    FRowSelectReach = std::max(FRowSelectReach, ARow + 1);
    FRowSelMod = wasSet != Value;
    // A row already in the wanted state keeps its sequence number, and so its place in the
    // selection order.
    if (!FRowSelMod) {
        if (announced && OnRowDisjunctSelected)
            OnRowDisjunctSelected(this, ARow);
        return;
    }
    // The handler may have changed rows: the state is read again.
    state = KeyState(ARow);
    if (Value) {
        state.Marks |= rmSelected;
        state.Sequence = ++FSelectSequence;
    } else {
        state.Marks &= ~rmSelected;
    }
    PutKeyState(ARow, state);
    // RepaintRow wants a display index, so a persistent key is translated first.
    RepaintRow(FMouseActions->GetRowSelectPersistent() ? DisplRowIndex(ARow) : ARow);
    if (announced && OnRowDisjunctSelected)
        OnRowDisjunctSelected(this, ARow);
}

bool TAdvStringGrid::GetRowSelect(int ARow)
{
    // Only display indexes are checked strictly; with a persistent selection a negative row simply
    // reads as not selected.
    if (!FMouseActions->GetRowSelectPersistent() && (ARow < 0 || ARow >= GetRowCount() + NumHiddenRows()))
        throw EAdvGridError(L"Invalid row " + IntToStr(ARow) + L" accessed");
    if (ARow < 0)
        return false;
    if (FMouseActions->GetDisjunctRowSelect()) {
        // Asking reaches over every row of the grid, as setting does.
        FRowSelectReach = std::max({FRowSelectReach, GetRowCount(), ARow + 1});
        return (KeyState(ARow).Marks & rmSelected) != 0;
    }
    // Without disjunct selection the marks are ignored and the selection rectangle decides.
    const TGridRect sel = GetSelection();
    return ARow >= sel.Top && ARow <= sel.Bottom;
}

TIntList* TAdvStringGrid::GetSelectedRows() const
{
    std::vector<std::pair<unsigned, int>> marked;  // (order of selection, key)
    const bool persistent = FMouseActions->GetRowSelectPersistent();
    const int fixed = GetFixedRows();
    auto* self = const_cast<TAdvStringGrid*>(this);
    self->ForEachRowState([&](int real, int display, TStoredRowState& state) {
        const int key = persistent ? real : display;
        // A hidden row without persistent selection has key -1 and drops out here together with
        // the fixed rows.
        if ((state.Marks & rmSelected) && key >= fixed)
            marked.emplace_back(state.Sequence, key);
    });
    // Pairs sort by sequence first; the key only settles equal numbers.
    std::sort(marked.begin(), marked.end());
    FSelectedRows->Clear();
    for (const auto& [sequence, key] : marked)
        FSelectedRows->Add(key);
    // The grid owns this list and refills it on every call, so a caller that needs the rows later
    // must copy them.
    return FSelectedRows.get();
}

void TAdvStringGrid::ClearDisjunctRowSelect()
{
    // The hidden rows are unmarked too; only rows the selection can name
    // (shown ones, or any with a persistent selection) are announced, each
    // as it is unmarked, so a handler sees the later ones still marked. The
    // walk only gathers them: a handler may change the rows.
    const bool persistent = FMouseActions->GetRowSelectPersistent();
    std::vector<int> marked;
    ForEachRowState([&](int real, int display, TStoredRowState& state) {
        if (!(state.Marks & rmSelected))
            return;
        if (persistent || display >= 0) {
            marked.push_back(persistent ? real : display);
        } else {
            // The walk stores this change without a repaint, so the corner is told here.
            CornerFollowsMarks(*this, state.Marks, state.Marks & ~rmSelected, rmSelected);
            state.Marks &= ~rmSelected;
        }
    });
    for (int key : marked) {
        TStoredRowState state = KeyState(key);
        // A handler called for an earlier row may have unmarked this one already; it is then not
        // announced again.
        if (!(state.Marks & rmSelected))
            continue;
        // The mark is cleared directly instead of through SetRowSelect, so OnRowDisjunctSelect is
        // not asked and cannot keep a row selected.
        state.Marks &= ~rmSelected;
        PutKeyState(key, state);
        RepaintRow(persistent ? DisplRowIndex(key) : key);
        if (OnRowDisjunctSelected)
            OnRowDisjunctSelected(this, key);
    }
}

void TAdvStringGrid::ClearRowSelect()
{
    ClearDisjunctRowSelect();
    // One past the last column and row lies outside every cell, so nothing shows as selected.
    SetSelection({GetColCount(), GetRowCount(), GetColCount(), GetRowCount()});
}

void TAdvStringGrid::RowSelectRange(int RowIndex, int RCount, bool Value)
{
    for (int r = RowIndex; r < RowIndex + RCount; ++r) {
        const int index = RowSelectKey(r);
        if (index >= 0 && index < GetRowCount())
            SetRowSelect(index, Value);
    }
}

void TAdvStringGrid::SelectRows(int RowIndex, int RCount)
{
    // Cut to the rows that exist: 5 rows from row 8 of a 10-row grid become 2. A start past the
    // end gives zero or less and selects nothing.
    RCount = std::min(RCount, GetRowCount() - RowIndex);
    if (!FMouseActions->GetDisjunctRowSelect()) {
        if (RCount > 0)
            SetSelection({FirstNormalCol(), RowIndex, GetColCount() - 1, RowIndex + RCount - 1});
    } else {
        RowSelectRange(RowIndex, RCount, true);
        if (!FRowIndicator->GetEmpty())
            RepaintCol(0);
    }
    FSelChange = false;
}

void TAdvStringGrid::UnSelectRows(int RowIndex, int RCount)
{
    if (FMouseActions->GetDisjunctRowSelect())
        RowSelectRange(RowIndex, RCount, false);
    FSelChange = false;
}

bool TAdvStringGrid::SelectionToRowSelect(bool All)
{
    TGridRect sel = GetSelection();
    if (sel.Top == FDisSelection.Top)
        return false;
    // Fixed footer rows are kept out: with 20 rows and 1 footer, a selection down to row 19 ends
    // at 18.
    sel.Bottom = std::min(sel.Bottom, GetRowCount() - FFixedFooters - 1);
    const int top = std::min(sel.Top, sel.Bottom);
    const int bottom = std::max(sel.Top, sel.Bottom);
    bool changed = false;
    for (int r = GetFixedRows(); r < GetRowCount(); ++r) {
        const bool inside = r >= top && r <= bottom;
        // With All, rows outside the range are unmarked; without it they are left as they are, so
        // ranges add up.
        if (!All && !inside)
            continue;
        SetRowSelect(RowSelectKey(r), inside);
        // The flag has to be read right after each call, because the next SetRowSelect clears it.
        changed = changed || FRowSelMod;
    }
    if (NumHiddenRows() > 0)
        Invalidate();
    FDisSelection = GetSelection();
    return changed;
}

int TAdvStringGrid::GetRowSelectCount()
{
    if (FMouseActions->GetDisjunctRowSelect()) {
        const bool persistent = FMouseActions->GetRowSelectPersistent();
        int count = 0;
        ForEachRowState([&](int, int display, TStoredRowState& state) {
            // Hidden rows count only when the selection is persistent, the same rows that
            // ClearDisjunctRowSelect announces.
            if ((state.Marks & rmSelected) && (persistent || display >= 0))
                ++count;
        });
        return count;
    }
    if (GetOptions().Contains(goRowSelect)) {
        const TGridRect sel = GetSelection();
        return std::abs(sel.Bottom - sel.Top) + 1;
    }
    return 0;
}

// --- disjunct column selection ----------------------------------------------------------

void TAdvStringGrid::GrowFlags(TList* List, int Count)
{
    // The list only ever grows here, and new entries are null, which reads as not selected.
    while (List->Count() < Count)
        List->Add(nullptr);
}

bool TAdvStringGrid::GetColSelect(int ACol)
{
    if (ACol < 0 || ACol >= GetColCount())
        throw EAdvGridError(L"Invalid column accessed");
    GrowFlags(FColSelect.get(), ACol + 1);
    return FlagSet(FColSelect.get(), ACol);
}

void TAdvStringGrid::SetColSelect(int ACol, bool Value)
{
    if (ACol < 0 || ACol >= GetColCount())
        throw EAdvGridError(L"Invalid column accessed");
    GrowFlags(FColSelect.get(), ACol + 1);
    // The repaint may be asked for before the flag is stored, because InvalidateRect only queues
    // the painting.
    if (FlagSet(FColSelect.get(), ACol) != Value)
        RepaintCol(ACol);
    PutFlag(FColSelect.get(), ACol, Value);
}

void TAdvStringGrid::SelectCols(int ColIndex, int CCount)
{
    if (!FMouseActions->GetDisjunctColSelect()) {
        SetSelection({ColIndex, GetFixedRows(), ColIndex + CCount - 1, GetRowCount() - 1});
        return;
    }
    // Columns past the last one are left out quietly, but a negative ColIndex reaches the
    // exception in SetColSelect.
    for (int c = ColIndex; c < ColIndex + CCount && c < GetColCount(); ++c)
        SetColSelect(c, true);
}

void TAdvStringGrid::UnSelectCols(int ColIndex, int CCount)
{
    if (!FMouseActions->GetDisjunctColSelect())
        return;
    for (int c = ColIndex; c < ColIndex + CCount && c < GetColCount(); ++c)
        SetColSelect(c, false);
}

void TAdvStringGrid::ClearColSelect()
{
    // The list can be longer than the column count once columns were cut. RepaintCol ignores such
    // an index, and its flag is still cleared.
    for (int c = 0; c < FColSelect->Count(); ++c)
        if (FlagSet(FColSelect.get(), c)) {
            RepaintCol(c);
            PutFlag(FColSelect.get(), c, false);
        }
}

void TAdvStringGrid::SelectionToColSelect(bool All)
{
    const TGridRect sel = GetSelection();
    for (int c = GetFixedCols(); c < GetColCount(); ++c) {
        const bool inside = c >= sel.Left && c <= sel.Right;
        // With All, columns outside the selection lose their flag; otherwise only those inside are
        // touched.
        if (All || inside)
            SetColSelect(c, inside);
    }
}

int TAdvStringGrid::GetColSelectCount()
{
    if (FMouseActions->GetDisjunctColSelect()) {
        int count = 0;
        for (int c = 0; c < FColSelect->Count(); ++c)
            count += FlagSet(FColSelect.get(), c) ? 1 : 0;
        return count;
    }
    const TGridRect sel = GetSelection();
    return sel.Right - sel.Left + 1;
}

// --- modified and enabled rows -------------------------------------------------------------

bool TAdvStringGrid::GetRowModified(int ARow) const
{
    // The index is a real one, so a hidden row still answers with its own mark.
    return ARow >= 0 && (RecordState(ARow).Marks & rmModified) != 0;
}

void TAdvStringGrid::SetRowModified(int ARow, bool Value)
{
    if (ARow < 0)
        return;
    TStoredRowState state = RecordState(ARow);
    state.Marks = Value ? state.Marks | rmModified : state.Marks & ~rmModified;
    PutRecordState(ARow, state);
    // Only the cell in column 0 is repainted, not the whole row.
    RepaintCell(0, DisplRowIndex(ARow));
}

// Hidden rows count too. The visitor changes nothing, so the walk writes nothing back and dropping
// const does no harm.
int TAdvStringGrid::ModifiedRowCount() const
{
    int count = 0;
    const_cast<TAdvStringGrid*>(this)->ForEachRowState([&](int, int, TStoredRowState& state) {
        count += (state.Marks & rmModified) ? 1 : 0;
    });
    return count;
}

// Takes a display index, unlike GetRowModified. A negative row has a blank state and reads as
// enabled.
bool TAdvStringGrid::GetRowEnabled(int ARow) const
{
    return (RowState(ARow).Marks & rmDisabled) == 0;
}

void TAdvStringGrid::SetRowEnabled(int ARow, bool Value)
{
    if (ARow < 0)
        return;
    // A row being disabled stops being current when another row can take over.
    if (!Value && ARow == GetRow()) {
        // The search runs from the top, and the row itself must be skipped because its disabled
        // mark is not set yet. If no other row is enabled, the current row stays where it is.
        for (int r = GetFixedRows(); r < GetRowCount(); ++r)
            if (r != ARow && GetRowEnabled(r)) {
                SetRowEx(r);
                break;
            }
    }
    FUseEnabledRows = true;
    TStoredRowState state = RowState(ARow);
    state.Marks = Value ? state.Marks & ~rmDisabled : state.Marks | rmDisabled;
    PutRowState(ARow, state);
    RepaintRow(ARow);
}

void TAdvStringGrid::DeselectRemovedRows(const std::vector<int>& Rows)
{
    // The events of the deselected rows fire while the rows still exist.
    if (!FMouseActions->GetDisjunctRowSelect())
        return;
    // The keys are gathered before any row is deselected, since a handler run by SetRowSelect may
    // change the rows.
    std::vector<int> keys;
    for (int r : Rows)
        if (RowState(r).Marks & rmSelected)
            keys.push_back(RowSelectKey(r));
    for (int key : keys)
        SetRowSelect(key, false);
}

// --- repainting ----------------------------------------------------------------------------

bool TAdvStringGrid::RowOnScreen(int ARow)
{
    if (ARow < GetFixedRows())
        return true;
    // The visible count covers whole rows, so one more is let in for a row cut off at the bottom:
    // with top row 10 and 5 visible, rows 10 to 15 pass.
    return ARow >= GetTopRow() && ARow <= GetTopRow() + GetVisibleRowCount();
}

void TAdvStringGrid::RepaintCell(int c, int r)
{
    if (!RowOnScreen(r))
        return;
    // These columns are scrolled away behind the fixed ones.
    if (c >= GetFixedCols() && c < GetLeftCol())
        return;
    if (c <= GetLeftCol() + GetVisibleColCount())
        TBaseGrid::RepaintCell(c, r);
}

void TAdvStringGrid::RepaintRow(int ARow)
{
    if (!HandleAllocated() || ARow < 0 || ARow >= GetRowCount() || !RowOnScreen(ARow))
        return;
    // Height and position come from one cell sure to be in view horizontally, column 0 if it is
    // fixed and the leftmost scrolled column otherwise. The area is then widened to the whole
    // client width.
    const TRect cell = TStringGrid::CellRect(GetFixedCols() > 0 ? 0 : GetLeftCol(), ARow);
    const RECT client = GetClientRect();
    RECT row{client.left, cell.top, client.right, cell.bottom};
    ::InvalidateRect(GetHandle(), &row, FALSE);
}

void TAdvStringGrid::RepaintCol(int ACol)
{
    if (!HandleAllocated() || ACol < 0 || ACol >= GetColCount())
        return;
    const TRect cell = TStringGrid::CellRect(ACol, GetFixedRows() > 0 ? 0 : GetTopRow());
    // A column scrolled out of view has an empty rectangle, and there is nothing to repaint.
    if (cell.right <= cell.left)
        return;
    const RECT client = GetClientRect();
    RECT column{cell.left, client.top, cell.right, client.bottom};
    ::InvalidateRect(GetHandle(), &column, FALSE);
}

// The rectangle holds cell indexes, not pixels: left and right are columns, top and bottom are
// rows.
void TAdvStringGrid::RepaintRect(const TRect& r)
{
    if (r.left < 0 || r.top < 0 || r.right < 0 || r.bottom < 0 || !HandleAllocated())
        return;
    const TRect first = TStringGrid::CellRect(r.left, r.top);
    const TRect last = TStringGrid::CellRect(std::min<int>(GetVisibleColCount() + GetFixedCols(), r.right), r.bottom);
    // An empty corner cell is not on screen and gives no edge to measure from, so the whole grid
    // is repainted instead.
    if (first.right <= first.left || last.right <= last.left) {
        Repaint();
        return;
    }
    RECT area{std::min(first.left, last.left), std::min(first.top, last.top), std::max(first.right, last.right),
              std::max(first.bottom, last.bottom)};
    ::InvalidateRect(GetHandle(), &area, TRUE);
}

void TAdvStringGrid::RepaintCellHeaders(int OldCol, int OldRow, int NewCol, int NewRow)
{
    // Only the innermost fixed row and column are repainted. With one of each, moving from column
    // 2, row 3 to column 4, row 5 repaints cells (2, 0), (0, 3), (4, 0) and (0, 5).
    for (const auto& [c, r] : {std::pair{OldCol, OldRow}, std::pair{NewCol, NewRow}}) {
        if (GetFixedRows() > 0)
            RepaintCell(c, GetFixedRows() - 1);
        if (GetFixedCols() > 0)
            RepaintCell(GetFixedCols() - 1, r);
    }
}

// --- cells, listeners ------------------------------------------------------------------------

void TAdvStringGrid::ScreenToCell(POINT pt, int& ACol, int& ARow)
{
    if (HandleAllocated())
        ::ScreenToClient(GetHandle(), &pt);
    MouseToCell(pt.x, pt.y, ACol, ARow);
}

void TAdvStringGrid::RegisterNotifier(TGridChangeNotifier* ANotifier)
{
    // A listener registered twice is kept once, so one UnRegisterNotifier removes it. The list
    // holds bare pointers, so a listener must be taken out before it is destroyed.
    if (std::find(FNotifierList.begin(), FNotifierList.end(), ANotifier) == FNotifierList.end())
        FNotifierList.push_back(ANotifier);
}

void TAdvStringGrid::UnRegisterNotifier(TGridChangeNotifier* ANotifier)
{
    // Removing a listener that was never registered does nothing.
    std::erase(FNotifierList, ANotifier);
}
