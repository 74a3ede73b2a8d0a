// Undo and redo of cell text changes, and the base cell checker.
#include "BaseGridUndo.h"
#include "BaseGrid.h"
#include <algorithm>

namespace {

// No storage column: the change's column was removed, or the item is a whole row's.
constexpr int GoneCol = -1;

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
    item->SetNextRecord(FGrid->RowRecord(ARow + 1));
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
    if (Item->IsMarker())
        return false;
    if (const TUndoRowChange change = Item->GetRowChange(); change != TUndoRowChange::None) {
        if ((change == TUndoRowChange::Added) == Undoing) {
            int row = Item->GetRow();
            unsigned next = Item->GetNextRecord();
            if (!FGrid->TakeOutRecordRow(Item->GetRecord(), Item->RowTexts(), row, next)) {
                // Gone since, not hidden: nothing to take out now, and so
                // nothing to put back later either.
                if (!FGrid->KeepsHiddenRecord(Item->GetRecord()))
                    Item->SetRowChange(TUndoRowChange::None);
                return false;
            }
            Item->SetRow(row);
            Item->SetNextRecord(next);
            return true;
        }
        const bool back = FGrid->PutBackRecordRow(Item->GetRecord(), Item->GetRow(), Item->GetNextRecord(),
                                                  Item->RowTexts());
        if (back)
            Item->RowTexts().clear();
        return back;
    }
    const int col = Item->GetCol();
    // A change to a column that was removed cannot be put back anywhere.
    if (col < 0)
        return false;
    int row = Item->GetRow();
    const String& text = Undoing ? Item->GetOrigValue() : Item->GetValue();
    if (const unsigned record = Item->GetRecord()) {
        row = FGrid->RecordRow(record);
        // Out of sight, the change goes where the row is kept; a row that
        // is gone takes nothing.
        if (row < 0)
            return FGrid->SetHiddenRecordText(record, col, text);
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
    // A hidden column has no place of its own on screen: the current cell
    // stays rather than moving to the column shown in its stead.
    const int displayCol = FGrid->DisplColIndex(col);
    if (displayCol >= 0 && displayCol < FGrid->GetColCount() && FGrid->RealColIndex(displayCol) == col) {
        FGrid->SetCol(displayCol);
        FGrid->SetRow(row);
    }
    return true;
}

bool TAdvGridUndoRedo::Applies(TUndoRedoItem* Item, bool Undoing) const
{
    if (!FGrid || Item->IsMarker())
        return false;
    const unsigned record = Item->GetRecord();
    if (const TUndoRowChange change = Item->GetRowChange(); change != TUndoRowChange::None) {
        const bool shown = FGrid->RecordRow(record) >= 0;
        if ((change == TUndoRowChange::Added) == Undoing)
            return shown;
        return record != 0 && !shown && !FGrid->KeepsHiddenRecord(record);
    }
    const int col = Item->GetCol();
    if (col < 0 || col >= FGrid->TotalColCount())
        return false;
    if (record == 0)
        return Item->GetRow() >= 0 && Item->GetRow() < FGrid->GetRowCount();
    return FGrid->RecordRow(record) >= 0 || FGrid->KeepsHiddenRecord(record);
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
    PassDeadStepsAbove();
    if (FLevel >= FItems->Count())
        return;
    RedoStep();
    PassDeadStepsAbove();
}

void TAdvGridUndoRedo::UndoStep()
{
    TUndoRedoItem* last = FItems->Item(FLevel - 1);
    if (last->GetSequenceStop()) {
        --FLevel;
        while (FLevel > 0 && !FItems->Item(FLevel - 1)->GetSequenceStart()) {
            Apply(FItems->Item(FLevel - 1), true);
            --FLevel;
        }
        if (FLevel > 0)
            --FLevel;
        FGrid->Invalidate();
        return;
    }
    const bool wrote = Apply(last, true);
    --FLevel;
    if (wrote && last->GetRowChange() == TUndoRowChange::None && last->GetRow() < FGrid->GetRowCount())
        FGrid->RepaintCell(FGrid->GetCol(), last->GetRow());
}

void TAdvGridUndoRedo::RedoStep()
{
    TUndoRedoItem* next = FItems->Item(FLevel);
    ++FLevel;
    if (next->GetSequenceStart()) {
        // Up to and past the stop marker; a sequence without one runs to the end.
        while (FLevel < FItems->Count()) {
            TUndoRedoItem* item = FItems->Item(FLevel);
            ++FLevel;
            if (item->GetSequenceStop())
                break;
            Apply(item, false);
        }
        FGrid->Invalidate();
        return;
    }
    if (Apply(next, false) && next->GetRowChange() == TUndoRowChange::None)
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
    return FindStoredRecord(Record, GetRowCount());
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
