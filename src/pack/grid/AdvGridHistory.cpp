// The undo history kept with the cells: undo and redo write into a change's
// row's data and its column, which the storage and the column operations
// follow by themselves. Moves of single cells or of a column's cells that
// leave the rows where they are (swaps, a sort of one column, column 0 put
// back after a sort, a row's cells taken over by another row) are reported
// here, and changes whose cells' texts went into other texts are dropped.
// Rows a paste adds and rows a move takes out are recorded whole, so that
// undo takes the added rows out and puts the removed ones back, and a
// clear that a move makes records only the cells it may empty.
//
// A cell is named by its column and its row's record, so that a report
// stays true however the rows were ordered when it was made.
#include "AdvGrid.h"
#include "UndoSequence.h"
#include <algorithm>

namespace {

uint64_t CellKey(uint64_t High, uint64_t Low)
{
    return High << 32 | (Low & 0xFFFFFFFFu);
}

int HighOf(uint64_t Key)
{
    return static_cast<int>(Key >> 32);
}

int LowOf(uint64_t Key)
{
    return static_cast<int>(Key & 0xFFFFFFFFu);
}

// Only a history holding changes has anything to follow.
TAdvGridUndoRedo* Following(TAdvStringGrid* Grid)
{
    TAdvGridUndoRedo* undo = Grid->GetUndoRedo();
    return undo && undo->GetItems()->Count() > 0 ? undo : nullptr;
}

} // namespace

void TAdvStringGrid::ExchangeCells(const TGridCoord& FromCell, const TGridCoord& ToCell)
{
    const String text = GetRawCell(FromCell.X, FromCell.Y);
    TObject* object = GetRawObject(FromCell.X, FromCell.Y);
    SetRawCell(FromCell.X, FromCell.Y, GetRawCell(ToCell.X, ToCell.Y));
    SetRawObject(FromCell.X, FromCell.Y, GetRawObject(ToCell.X, ToCell.Y));
    SetRawCell(ToCell.X, ToCell.Y, text);
    SetRawObject(ToCell.X, ToCell.Y, object);
}

void TAdvStringGrid::SwapCells(const TGridCoord& FromCell, const TGridCoord& ToCell)
{
    ExchangeCells(FromCell, ToCell);
    TAdvGridUndoRedo* undo = Following(this);
    if (!undo || (FromCell.X == ToCell.X && FromCell.Y == ToCell.Y))
        return;
    const uint64_t from = CellKey(static_cast<uint32_t>(FromCell.X), static_cast<uint32_t>(FromCell.Y));
    const uint64_t to = CellKey(static_cast<uint32_t>(ToCell.X), static_cast<uint32_t>(ToCell.Y));
    if (FCellMoveDepth > 0) {
        // Each cell keeps the place its text had when the gathering opened.
        const auto originOf = [this](uint64_t cell) {
            const auto at = FCellOrigins.find(cell);
            return at == FCellOrigins.end() ? cell : at->second;
        };
        const uint64_t fromOrigin = originOf(from);
        FCellOrigins[from] = originOf(to);
        FCellOrigins[to] = fromOrigin;
        return;
    }
    const unsigned fromRecord = StoredRowState(FromCell.Y).Record;
    const unsigned toRecord = StoredRowState(ToCell.Y).Record;
    undo->CellsMoved([&](int& Col, unsigned& Record) {
        if (Col == FromCell.X && Record == fromRecord) {
            Col = ToCell.X;
            Record = StoredRowRecord(ToCell.Y);
            return true;
        }
        if (Col == ToCell.X && Record == toRecord) {
            Col = FromCell.X;
            Record = StoredRowRecord(FromCell.Y);
            return true;
        }
        return false;
    });
}

void TAdvStringGrid::BeginCellMoves()
{
    ++FCellMoveDepth;
}

void TAdvStringGrid::EndCellMoves()
{
    if (--FCellMoveDepth > 0)
        return;
    std::unordered_map<uint64_t, uint64_t> origins;
    origins.swap(FCellOrigins);
    TAdvGridUndoRedo* undo = Following(this);
    if (!undo || origins.empty())
        return;
    // The rows stayed: the record of a text's first row names it still.
    std::unordered_map<uint64_t, uint64_t> moves;  // (column, record) -> (column, row)
    for (const auto& [cell, origin] : origins) {
        if (cell == origin || (FColumn0Kept > 0 && HighOf(origin) == 0))
            continue;
        if (const unsigned record = StoredRowState(LowOf(origin)).Record)
            moves.emplace(CellKey(static_cast<uint32_t>(HighOf(origin)), record), cell);
    }
    if (moves.empty())
        return;
    undo->CellsMoved([&](int& Col, unsigned& Record) {
        const auto move = moves.find(CellKey(static_cast<uint32_t>(Col), Record));
        if (move == moves.end())
            return false;
        Col = HighOf(move->second);
        Record = StoredRowRecord(LowOf(move->second));
        return true;
    });
}

void TAdvStringGrid::RowCellsMoved(int FromRow, int ToRow)
{
    TAdvGridUndoRedo* undo = Following(this);
    if (!undo || FromRow == ToRow || FromRow < 0 || ToRow < 0)
        return;
    const unsigned from = StoredRowState(FromRow).Record;
    if (from == 0)
        return;
    const unsigned to = StoredRowRecord(ToRow);
    undo->CellsMoved([&](int&, unsigned& Record) {
        if (Record != from)
            return false;
        Record = to;
        return true;
    });
}

std::vector<unsigned> TAdvStringGrid::RowRecordsNow() const
{
    std::vector<unsigned> records(static_cast<size_t>(std::max(GetRowCount(), 0)));
    for (size_t r = 0; r < records.size(); ++r)
        records[r] = StoredRowState(static_cast<int>(r)).Record;
    return records;
}

void TAdvStringGrid::ColumnKeptInPlace(int ACol, const std::vector<unsigned>& Before)
{
    TAdvGridUndoRedo* undo = Following(this);
    if (!undo)
        return;
    std::unordered_map<unsigned, int> rowOf;
    for (size_t r = 0; r < Before.size() && static_cast<int>(r) < GetRowCount(); ++r)
        if (Before[r] != 0 && StoredRowState(static_cast<int>(r)).Record != Before[r])
            rowOf.emplace(Before[r], static_cast<int>(r));
    if (rowOf.empty())
        return;
    undo->CellsMoved([&](int& Col, unsigned& Record) {
        const auto row = Col == ACol ? rowOf.find(Record) : rowOf.end();
        if (row == rowOf.end())
            return false;
        Record = StoredRowRecord(row->second);
        return true;
    });
}

void TAdvStringGrid::DropColumnChanges(int ACol, const std::vector<unsigned>* Records)
{
    TAdvGridUndoRedo* undo = Following(this);
    if (!undo)
        return;
    std::vector<unsigned> records;
    if (Records) {
        records = *Records;
        std::sort(records.begin(), records.end());
    }
    undo->CellsMoved([&](int& Col, unsigned& Record) {
        if (Col != ACol || (Records && !std::binary_search(records.begin(), records.end(), Record)))
            return false;
        Col = -1;
        return true;
    });
}

void TAdvStringGrid::ClearHistory()
{
    if (TAdvGridUndoRedo* undo = GetUndoRedo())
        undo->Reset();
}

void TAdvStringGrid::ClearRecorded(const std::vector<int>& Rows, const std::vector<int>& Cols,
                                   const std::function<void()>& Clear)
{
    TAdvGridUndoRedo* undo = GetUndoRedo();
    if (!undo) {
        Clear();
        return;
    }
    // Only the cells the clear may empty are kept: the work follows the
    // cells moved, not the size of the grid.
    std::vector<String> before;
    before.reserve(Rows.size() * Cols.size());
    for (int r : Rows)
        for (int c : Cols)
            before.push_back(GetRawCell(c, r));
    Clear();
    // One step, as a cut is: undoing it brings back what the clear took.
    const TUndoSequence step(undo);
    auto old = before.begin();
    for (int r : Rows)
        for (int c : Cols) {
            const String& was = *old++;
            if (r < GetRowCount() && c < TotalColCount() && !IsMergedNonBaseCell(c, r) && was != GetRawCell(c, r))
                undo->RegisterChange(c, r, was, GetRawCell(c, r));
        }
}

void TAdvStringGrid::RecordRowsAdded(int FromRow, int Count)
{
    if (TAdvGridUndoRedo* undo = GetUndoRedo())
        for (int r = std::max(FromRow, 0); r < FromRow + Count && r < GetRowCount(); ++r)
            undo->RegisterRowAdded(r);
}

void TAdvStringGrid::RemoveRowsRecorded(const std::vector<int>& Rows, const std::function<void()>& Remove)
{
    TAdvGridUndoRedo* undo = GetUndoRedo();
    const TUndoSequence step(undo);
    if (undo)
        for (int r : Rows)
            undo->RegisterRowRemoved(r);
    Remove();
}

bool TAdvStringGrid::KeepsHiddenRecord(unsigned Record)
{
    for (int i = 0; Record != 0 && i < FGridItems->Count(); ++i)
        if (FGridItems->Item(i)->State().Record == Record)
            return true;
    return false;
}

std::vector<String> TAdvStringGrid::RecordRowTexts(int ARow)
{
    std::vector<String> texts;
    if (ARow < 0 || ARow >= GetRowCount())
        return texts;
    const int cols = std::max(TotalColCount(), StoredRowWidth(ARow));
    texts.reserve(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c)
        texts.push_back(GetRawCell(c, ARow));
    while (!texts.empty() && texts.back().empty())
        texts.pop_back();
    return texts;
}

bool TAdvStringGrid::TakeOutRecordRow(unsigned Record, std::vector<String>& Texts, int& ARow, unsigned& Next)
{
    const int row = RecordRow(Record);
    if (row < 0)
        return false;
    Texts = RecordRowTexts(row);
    ARow = row;
    Next = RowRecord(row + 1);
    RemoveRows(row, 1);
    return true;
}

bool TAdvStringGrid::PutBackRecordRow(unsigned Record, int ARow, unsigned Next, std::vector<String>& Texts)
{
    // A row that is there already, shown or kept hidden, is not made twice.
    if (Record == 0 || RecordRow(Record) >= 0 || KeepsHiddenRecord(Record))
        return false;
    int at = Next != 0 ? RecordRow(Next) : -1;
    if (at < 0)
        at = std::clamp(ARow, std::min(GetFixedRows(), GetRowCount()), GetRowCount());
    InsertRows(at, 1);
    if (at >= GetRowCount())
        return false;
    TStoredRowState state = StoredRowState(at);
    state.Record = Record;
    SetStoredRowState(at, state);
    for (size_t c = 0; c < Texts.size(); ++c)
        if (!Texts[c].empty())
            SetRawCell(static_cast<int>(c), at, Texts[c]);
    return true;
}
