// Undo and redo of cell text changes, and the base cell checker.
#include "BaseGridUndo.h"
#include "BaseGrid.h"
#include <algorithm>
#include <unordered_set>

namespace {

// No storage column: the change's column was removed, or the item is a whole row's.
constexpr int GoneCol = -1;

// Whether undoing (or redoing) a whole row's item takes its row out.
bool TakesOut(TUndoRedoItem* Item, bool Undoing)
{
    return (Item->GetRowChange() == TUndoRowChange::Added) == Undoing;
}

// The current cell goes to the cell of a change undone or redone, once for
// a step: to the last change it wrote into a shown row. A hidden column has
// no place of its own on screen: the current cell stays rather than moving
// to the column shown in its stead.
void FocusChange(TBaseGrid* Grid, TUndoRedoItem* Item)
{
    const int col = Item->GetCol();
    const int row = Item->GetRecord() != 0 ? Grid->RecordPlace(Item->GetRecord()) : Item->GetRow();
    if (col < 0 || row < 0 || row >= Grid->GetRowCount())
        return;
    const int displayCol = Grid->DisplColIndex(col);
    if (displayCol >= 0 && displayCol < Grid->GetColCount() && Grid->RealColIndex(displayCol) == col) {
        Grid->SetCol(displayCol);
        Grid->SetRow(row);
    }
}

// The grid's records found through one index for the length of the scope.
class TRecordLookup {
public:
    explicit TRecordLookup(TBaseGrid* Grid) : FGrid(Grid) { FGrid->OpenRecordLookup(); }
    ~TRecordLookup() { FGrid->CloseRecordLookup(); }
    TRecordLookup(const TRecordLookup&) = delete;
    TRecordLookup& operator=(const TRecordLookup&) = delete;

private:
    TBaseGrid* FGrid;
};

} // namespace

TAdvGridUndoRedo::TAdvGridUndoRedo(TComponent* AOwner)
    : TComponent(AOwner), FItems(New<TUndoRedoCollection>(this))
{
}

TAdvGridUndoRedo::~TAdvGridUndoRedo()
{
    if (FGrid && FGrid->GetUndoRedo() == this)
        FGrid->SetUndoRedo(nullptr);
}

void TAdvGridUndoRedo::SetGrid(TBaseGrid* Value)
{
    if (FGrid == Value)
        return;
    if (FGrid)
        FGrid->RemoveFreeNotification(this);
    FGrid = Value;
    if (!FGrid)
        return;
    FGrid->FreeNotification(this);
    // Changes made without a grid name their rows by index: from now on
    // they name that row's data, so that they follow it as it moves.
    for (int i = 0; i < FItems->Count(); ++i)
        if (TUndoRedoItem* item = FItems->Item(i); !item->IsMarker() && item->GetRecord() == 0)
            item->SetRecord(FGrid->RowRecord(item->GetRow()));
}

void TAdvGridUndoRedo::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FGrid)
        FGrid = nullptr;
}

void TAdvGridUndoRedo::AppendItem(int ACol, int ARow, const String& OldValue, const String& NewValue, bool Start,
                                  bool Stop)
{
    if (FMaxLevel > 0 && FItems->Count() >= FMaxLevel)
        FItems->Delete(0);
    auto* item = static_cast<TUndoRedoItem*>(FItems->Add());
    // A cell under a merged block is written through the block's base: the
    // change is the base cell's.
    const TPoint cell = FGrid && !Start && !Stop && ACol >= 0 && FGrid->IsMergedNonBaseCell(ACol, ARow)
                            ? FGrid->BaseCell(ACol, ARow)
                            : TPoint(ACol, ARow);
    item->SetCol(cell.x);
    item->SetRow(cell.y);
    if (FGrid && !Start && !Stop)
        item->SetRecord(FGrid->RowRecord(cell.y));
    item->SetOrigValue(OldValue);
    item->SetValue(NewValue);
    item->SetSequenceStart(Start);
    item->SetSequenceStop(Stop);
    FLevel = FItems->Count();
}

void TAdvGridUndoRedo::RegisterChange(int ACol, int ARow, const String& OldValue, const String& NewValue)
{
    AppendItem(ACol, ARow, OldValue, NewValue, false, false);
}

void TAdvGridUndoRedo::StartSequence()
{
    if (FSequenceDepth++ == 0)
        AppendItem(-1, -1, L"", L"", true, false);
}

void TAdvGridUndoRedo::StopSequence()
{
    // A stop without a start is an item of its own, as it always was.
    if (FSequenceDepth > 0 && --FSequenceDepth > 0)
        return;
    // A sequence that recorded nothing would be an undo step that does nothing.
    const int last = FItems->Count() - 1;
    if (last >= 0 && FItems->Item(last)->GetSequenceStart()) {
        FItems->Delete(last);
        FLevel = FItems->Count();
        return;
    }
    AppendItem(-1, -1, L"", L"", false, true);
}

TUndoRedoItem* TAdvGridUndoRedo::AppendRowItem(int ARow, TUndoRowChange Change)
{
    if (!FGrid || ARow < 0 || ARow >= FGrid->GetRowCount())
        return nullptr;
    AppendItem(GoneCol, ARow, L"", L"", false, false);
    TUndoRedoItem* item = FItems->Item(FItems->Count() - 1);
    item->SetRowChange(Change);
    item->SetRecord(FGrid->RowRecord(ARow));
    // The row is known by the row that really follows it, hidden or not,
    // and its place among all rows, where it goes should that row be gone.
    int position = ARow;
    unsigned next = 0;
    FGrid->RealRowPlace(ARow, position, next);
    item->SetRow(position);
    item->SetNextRecord(next);
    return item;
}

void TAdvGridUndoRedo::RegisterRowAdded(int ARow)
{
    AppendRowItem(ARow, TUndoRowChange::Added);
}

void TAdvGridUndoRedo::RegisterRowRemoved(int ARow)
{
    if (TUndoRedoItem* item = AppendRowItem(ARow, TUndoRowChange::Removed))
        item->RowTexts() = FGrid->RecordRowTexts(ARow);
}

void TAdvGridUndoRedo::Reset()
{
    FItems->Clear();
    FLevel = 0;
}

void TAdvGridUndoRedo::ColumnMoved(int FromCol, int ToCol)
{
    if (FromCol == ToCol || FromCol < 0 || ToCol < 0)
        return;
    for (int i = 0; i < FItems->Count(); ++i) {
        TUndoRedoItem* item = FItems->Item(i);
        const int col = item->GetCol();
        if (item->IsMarker() || col < 0)
            continue;
        if (col == FromCol)
            item->SetCol(ToCol);
        else if (FromCol < ToCol && col > FromCol && col <= ToCol)
            item->SetCol(col - 1);
        else if (ToCol < FromCol && col >= ToCol && col < FromCol)
            item->SetCol(col + 1);
    }
}

void TAdvGridUndoRedo::ColumnsInserted(int ACol, int Count)
{
    if (Count <= 0 || ACol < 0)
        return;
    for (int i = 0; i < FItems->Count(); ++i)
        if (TUndoRedoItem* item = FItems->Item(i); !item->IsMarker() && item->GetCol() >= ACol)
            item->SetCol(item->GetCol() + Count);
}

void TAdvGridUndoRedo::ColumnsRemoved(int ACol, int Count)
{
    if (Count <= 0 || ACol < 0)
        return;
    for (int i = 0; i < FItems->Count(); ++i) {
        TUndoRedoItem* item = FItems->Item(i);
        const int col = item->GetCol();
        if (item->IsMarker() || col < ACol)
            continue;
        item->SetCol(col < ACol + Count ? GoneCol : col - Count);
    }
}

void TAdvGridUndoRedo::CellsMoved(const std::function<bool(int& Col, unsigned& Record)>& Where)
{
    for (int i = 0; i < FItems->Count(); ++i) {
        TUndoRedoItem* item = FItems->Item(i);
        int col = item->GetCol();
        unsigned record = item->GetRecord();
        if (item->IsMarker() || col < 0 || record == 0 || !Where(col, record))
            continue;
        item->SetCol(col < 0 ? GoneCol : col);
        item->SetRecord(col < 0 ? 0 : record);
    }
}

bool TAdvGridUndoRedo::Apply(TUndoRedoItem* Item, bool Undoing)
{
    const int col = Item->GetCol();
    // A change to a column that was removed cannot be put back anywhere.
    if (Item->IsMarker() || col < 0)
        return false;
    int row = Item->GetRow();
    const String& text = Undoing ? Item->GetOrigValue() : Item->GetValue();
    if (const unsigned record = Item->GetRecord()) {
        row = FGrid->RecordPlace(record);
        // Out of sight, the change goes where the row is kept; a row that
        // is gone takes nothing.
        if (row < 0)
            return row <= -2 && FGrid->SetHiddenRecordText(record, col, text);
        Item->SetRow(row);
    }
    // A change recorded for a cell the grid no longer has cannot be put back.
    if (col < 0 || row < 0 || col >= FGrid->TotalColCount() || row >= FGrid->GetRowCount())
        return false;
    const TAdvGridUndoRedoEvent& event = Undoing ? OnUndo : OnRedo;
    // A cell that came under a merged block since keeps its own text behind
    // the block: that is the text the change made, not the block's.
    const bool behindBlock = FGrid->IsMergedNonBaseCell(col, row);
    if (event)
        event(this, FGrid, col, row, behindBlock ? FGrid->GetRawCell(col, row) : FGrid->GetCellText(col, row), text);
    if (behindBlock)
        FGrid->SetRawCell(col, row, text);
    else
        FGrid->SetCellText(col, row, text);
    return true;
}

bool TAdvGridUndoRedo::ApplyRows(const std::vector<TUndoRedoItem*>& Items, bool TakingOut)
{
    std::vector<TRecordRowMove> rows(Items.size());
    for (size_t k = 0; k < Items.size(); ++k) {
        TUndoRedoItem* item = Items[k];
        TRecordRowMove& row = rows[k];
        row.Record = item->GetRecord();
        row.Next = item->GetNextRecord();
        row.Row = item->GetRow();
        row.Hidden = item->RowHiding().Hidden;
        row.Filtered = item->RowHiding().Filtered;
        row.Level = item->RowHiding().Level;
        row.Texts = &item->RowTexts();
    }
    if (TakingOut)
        FGrid->TakeOutRecordRows(rows);
    else
        FGrid->PutBackRecordRows(rows);
    bool any = false;
    for (size_t k = 0; k < Items.size(); ++k) {
        TUndoRedoItem* item = Items[k];
        const TRecordRowMove& row = rows[k];
        any = any || row.Done;
        if (!TakingOut) {
            if (row.Done)
                item->RowTexts().clear();
            continue;
        }
        // Gone since: nothing to take out now, and so nothing to put back later either.
        if (!row.Done) {
            item->SetRowChange(TUndoRowChange::None);
            continue;
        }
        item->SetRow(row.Row);
        item->SetNextRecord(row.Next);
        item->RowHiding() = {row.Hidden, row.Filtered, row.Level};
    }
    return any;
}

bool TAdvGridUndoRedo::ApplyItems(int First, int End, bool Undoing)
{
    // The rows a step takes out (or puts back) go to the grid together, so
    // that it passes over its rows once for them all, however the changes
    // of cells come between them: a change to a row waiting to be taken out
    // has no row any more, and one to a row waiting to be put back goes
    // into the texts it comes back with.
    std::vector<TUndoRedoItem*> rows;
    std::unordered_map<unsigned, TUndoRedoItem*> waiting;  // record -> item, of those rows
    bool takingOut = false;
    bool any = false;
    // Changes to rows the step takes out (and does not put back) are not
    // written: the rows go with whatever they hold, and the step taken the
    // other way writes every such change again after it puts them back.
    std::unordered_set<unsigned> leaving;
    for (int i = First; i < End; ++i)
        if (TUndoRedoItem* item = FItems->Item(i); item->GetRowChange() != TUndoRowChange::None && TakesOut(item, Undoing))
            leaving.insert(item->GetRecord());
    for (int i = First; i < End && !leaving.empty(); ++i)
        if (TUndoRedoItem* item = FItems->Item(i); item->GetRowChange() != TUndoRowChange::None && !TakesOut(item, Undoing))
            leaving.erase(item->GetRecord());
    TUndoRedoItem* focus = nullptr;
    const auto flush = [&] {
        if (!rows.empty())
            any = ApplyRows(rows, takingOut) || any;
        rows.clear();
        waiting.clear();
    };
    for (int k = 0; k < End - First; ++k) {
        TUndoRedoItem* item = FItems->Item(Undoing ? End - 1 - k : First + k);
        if (item->IsMarker())
            continue;
        if (item->GetRowChange() == TUndoRowChange::None) {
            if (item->GetRecord() != 0 && leaving.count(item->GetRecord()) > 0)
                continue;
            const auto row = item->GetRecord() != 0 ? waiting.find(item->GetRecord()) : waiting.end();
            if (row == waiting.end()) {
                if (Apply(item, Undoing)) {
                    any = true;
                    if (item->GetRecord() == 0 || FGrid->RecordPlace(item->GetRecord()) >= 0)
                        focus = item;
                }
                continue;
            }
            if (const int col = item->GetCol(); !takingOut && col >= 0) {
                std::vector<String>& texts = row->second->RowTexts();
                if (texts.size() <= static_cast<size_t>(col))
                    texts.resize(static_cast<size_t>(col) + 1);
                texts[static_cast<size_t>(col)] = Undoing ? item->GetOrigValue() : item->GetValue();
                any = true;
            }
            continue;
        }
        const bool out = TakesOut(item, Undoing);
        if (out != takingOut)
            flush();
        takingOut = out;
        rows.push_back(item);
        // Only a row the grid has (to take out) or lacks (to put back) waits.
        if (const unsigned record = item->GetRecord(); record != 0 && (FGrid->RecordPlace(record) != -1) == out)
            waiting.emplace(record, item);
    }
    flush();
    if (focus)
        FocusChange(FGrid, focus);
    return any;
}

bool TAdvGridUndoRedo::Applies(TUndoRedoItem* Item, bool Undoing) const
{
    if (!FGrid || Item->IsMarker())
        return false;
    const unsigned record = Item->GetRecord();
    if (Item->GetRowChange() != TUndoRowChange::None) {
        const int place = FGrid->RecordPlace(record);
        return TakesOut(Item, Undoing) ? place != -1 : record != 0 && place == -1;
    }
    const int col = Item->GetCol();
    if (col < 0 || col >= FGrid->TotalColCount())
        return false;
    if (record == 0)
        return Item->GetRow() >= 0 && Item->GetRow() < FGrid->GetRowCount();
    return FGrid->RecordPlace(record) != -1;
}

int TAdvGridUndoRedo::StepBelow(int Level) const
{
    int first = Level - 1;
    if (FItems->Item(first)->GetSequenceStop())
        while (first > 0 && !FItems->Item(first)->GetSequenceStart())
            --first;
    return first;
}

int TAdvGridUndoRedo::StepAbove(int Level) const
{
    int end = Level + 1;
    if (FItems->Item(Level)->GetSequenceStart())
        while (end < FItems->Count() && !FItems->Item(end - 1)->GetSequenceStop())
            ++end;
    return end;
}

bool TAdvGridUndoRedo::IsDeadStep(int First, int End, bool Undoing) const
{
    bool changes = false;
    for (int i = First; i < End; ++i) {
        TUndoRedoItem* item = FItems->Item(i);
        if (item->IsMarker())
            continue;
        if (Applies(item, Undoing))
            return false;
        changes = true;
    }
    return changes;
}

void TAdvGridUndoRedo::PassDeadStepsBelow()
{
    while (FLevel > 0 && FItems->Count() >= FLevel) {
        const int first = StepBelow(FLevel);
        if (!IsDeadStep(first, FLevel, true))
            return;
        FLevel = first;
    }
}

void TAdvGridUndoRedo::PassDeadStepsAbove()
{
    while (FLevel < FItems->Count()) {
        const int end = StepAbove(FLevel);
        if (!IsDeadStep(FLevel, end, false))
            return;
        FLevel = end;
    }
}

void TAdvGridUndoRedo::Undo()
{
    if (!FGrid || FLevel == 0 || FItems->Count() < FLevel)
        return;
    const TRecordLookup lookup(FGrid);
    PassDeadStepsBelow();
    if (FLevel == 0)
        return;
    UndoStep();
    PassDeadStepsBelow();
}

void TAdvGridUndoRedo::Redo()
{
    if (!FGrid || FLevel >= FItems->Count())
        return;
    const TRecordLookup lookup(FGrid);
    PassDeadStepsAbove();
    if (FLevel >= FItems->Count())
        return;
    RedoStep();
    PassDeadStepsAbove();
}

void TAdvGridUndoRedo::UndoStep()
{
    TUndoRedoItem* last = FItems->Item(FLevel - 1);
    const int first = StepBelow(FLevel);
    const bool wrote = ApplyItems(first, FLevel, true);
    FLevel = first;
    if (last->GetSequenceStop()) {
        FGrid->Invalidate();
        return;
    }
    if (wrote && last->GetRowChange() == TUndoRowChange::None && last->GetRow() < FGrid->GetRowCount())
        FGrid->RepaintCell(FGrid->GetCol(), last->GetRow());
}

void TAdvGridUndoRedo::RedoStep()
{
    TUndoRedoItem* next = FItems->Item(FLevel);
    // Up to and past the stop marker; a sequence without one runs to the end.
    const int end = StepAbove(FLevel);
    const bool wrote = ApplyItems(FLevel, end, false);
    FLevel = end;
    if (next->GetSequenceStart()) {
        FGrid->Invalidate();
        return;
    }
    if (wrote && next->GetRowChange() == TUndoRowChange::None)
        FGrid->RepaintCell(FGrid->GetCol(), FGrid->GetRow());
}

// --- the cell checker --------------------------------------------------------------------

String TAdvStringGridCheck::MarkError(int, int, const String& s)
{
    FLastResult = mrOk;
    return s;
}

String TAdvStringGridCheck::Correct(int, int, const String& s)
{
    FLastResult = mrOk;
    return s;
}

void TAdvStringGridCheck::SetGrid(TComponent* Value)
{
    if (FGrid == Value)
        return;
    if (FGrid)
        FGrid->RemoveFreeNotification(this);
    FGrid = Value;
    if (FGrid)
        FGrid->FreeNotification(this);
}

void TAdvStringGridCheck::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FGrid)
        FGrid = nullptr;
}

// --- the grid's end ----------------------------------------------------------------------

void TBaseGrid::SetUndoRedo(TAdvGridUndoRedo* Value)
{
    if (FUndoRedo == Value)
        return;
    if (FUndoRedo) {
        FUndoRedo->RemoveFreeNotification(this);
        if (FUndoRedo->GetGrid() == this)
            FUndoRedo->SetGrid(nullptr);
    }
    FUndoRedo = Value;
    if (FUndoRedo) {
        FUndoRedo->FreeNotification(this);
        FUndoRedo->SetGrid(this);
    }
}

unsigned TBaseGrid::RowRecord(int ARow)
{
    return ARow >= 0 && ARow < GetRowCount() ? StoredRowRecord(ARow) : 0;
}

int TBaseGrid::RecordRow(unsigned Record)
{
    const int place = RecordPlace(Record);
    return place >= 0 ? place : -1;
}

bool TBaseGrid::PlaceHolds(int Place, unsigned Record)
{
    if (Place >= 0)
        return Place < GetRowCount() && StoredRowState(Place).Record == Record;
    return Place <= -2 && HiddenItemRecord(-2 - Place) == Record;
}

int TBaseGrid::RecordPlace(unsigned Record)
{
    if (Record == 0)
        return -1;
    if (FRecordLookupDepth == 0) {
        if (const int row = FindStoredRecord(Record, GetRowCount()); row >= 0)
            return row;
        const int item = FindHiddenRecord(Record);
        return item >= 0 ? -2 - item : -1;
    }
    for (int pass = 0; pass < 2; ++pass) {
        if (!FRecordPlacesMade) {
            FRecordPlaces.clear();
            const int rows = GetRowCount();
            for (int r = 0; r < rows; ++r)
                if (const unsigned record = StoredRowState(r).Record)
                    FRecordPlaces.emplace(record, r);
            IndexHiddenRecords(FRecordPlaces);
            FRecordPlacesMade = true;
        }
        const auto at = FRecordPlaces.find(Record);
        if (at == FRecordPlaces.end())
            return -1;
        if (PlaceHolds(at->second, Record))
            return at->second;
        // Rows moved since the index was made (by a handler of the
        // history's events): it is made again.
        FRecordPlacesMade = false;
    }
    return -1;
}

void TBaseGrid::OpenRecordLookup()
{
    ++FRecordLookupDepth;
}

void TBaseGrid::CloseRecordLookup()
{
    if (FRecordLookupDepth > 0 && --FRecordLookupDepth > 0)
        return;
    // Nothing of the index is kept from one undo to the next.
    FRecordPlacesMade = false;
    std::unordered_map<unsigned, int>().swap(FRecordPlaces);
}

void TBaseGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    if (FUndoRedo)
        FUndoRedo->ColumnMoved(FromIndex, ToIndex);
    TStringGrid::ColumnMoved(FromIndex, ToIndex);
}

void TBaseGrid::Notification(TComponent* AComponent, TOperation Operation)
{
    TStringGrid::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FUndoRedo)
        FUndoRedo = nullptr;
}
