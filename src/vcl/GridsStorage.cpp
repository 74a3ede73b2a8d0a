// The string grid's cells: texts and objects by row, and the row and column
// views over them.
#include "Grids.h"
#include <utility>
#include <algorithm>
#include <iterator>

namespace {

const wchar_t* const IndexOutOfRange = L"Grid index out of range";

// Moves one element and shifts those between the two positions by one; the rest stay put. Both
// indices must be below items.size(), so callers grow the vector first.
template <class T>
void MoveItem(std::vector<T>& items, size_t from, size_t to)
{
    // The two directions need different rotations. From 0 to 2, {A,B,C,D} becomes {B,C,A,D}; from
    // 3 to 1 it becomes {A,D,B,C}. Equal indices reach the second rotation, which then changes
    // nothing.
    if (from < to)
        std::rotate(items.begin() + from, items.begin() + from + 1, items.begin() + to + 1);
    else
        std::rotate(items.begin() + to, items.begin() + from, items.begin() + from + 1);
}

} // namespace

// --- TStringGridStrings -----------------------------------------------------------

int TStringGridStrings::Count() const
{
    // A row is as long as the grid has columns, and a column as long as it has rows. The count is
    // read from the grid each time, so a view follows later size changes.
    return isRow_ ? grid_->GetColCount() : grid_->GetRowCount();
}

void TStringGridStrings::CheckIndex(int index) const
{
    // Stricter than the grid's own check, which rejects negative indices only: a view refuses
    // positions past the current column or row count.
    if (index < 0 || index >= Count())
        throw EInvalidGridOperation(IndexOutOfRange);
}

String TStringGridStrings::Get(int index) const
{
    CheckIndex(index);
    // The grid takes the column first. In a row view index is the column and index_ the fixed row;
    // in a column view the roles are reversed.
    return isRow_ ? grid_->GetCells(index, index_) : grid_->GetCells(index_, index);
}

void TStringGridStrings::Put(int index, const String& s)
{
    CheckIndex(index);
    if (isRow_)
        grid_->SetCells(index, index_, s);
    else
        grid_->SetCells(index_, index, s);
}

TObject* TStringGridStrings::GetObject(int index) const
{
    CheckIndex(index);
    return isRow_ ? grid_->GetObjects(index, index_) : grid_->GetObjects(index_, index);
}

void TStringGridStrings::PutObject(int index, TObject* obj)
{
    CheckIndex(index);
    if (isRow_)
        grid_->SetObjects(index, index_, obj);
    else
        grid_->SetObjects(index_, index, obj);
}

// Fills the first empty cell instead of appending, since a view cannot grow. With cells "a", "",
// "c", adding "x" stores it at 1 and returns 1; with no empty cell left the result is -1 and
// nothing is stored.
int TStringGridStrings::Add(const String& s)
{
    for (int i = 0, n = Count(); i < n; ++i)
        if (Get(i).empty()) {
            Put(i, s);
            return i;
        }
    return -1;
}

void TStringGridStrings::Insert(int, const String&)
{
    throw EInvalidGridOperation(L"Cannot insert into a grid row or column");
}

void TStringGridStrings::Delete(int)
{
    throw EInvalidGridOperation(L"Cannot delete from a grid row or column");
}

// Empties the cells but leaves Count() as it was, because the length belongs to the grid. Object
// pointers are dropped, and the objects are not deleted.
void TStringGridStrings::Clear()
{
    for (int i = 0, n = Count(); i < n; ++i) {
        Put(i, {});
        PutObject(i, nullptr);
    }
}

// Copies texts and objects cell by cell and never changes the view's length. With 5 cells and a
// source of 3, cells 0 to 2 are copied and 3 and 4 are cleared; a source of 8 is cut off after 5.
void TStringGridStrings::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TStrings*>(Source);
    // A null Source also ends up here, as the cast then yields null.
    if (!source) {
        TStrings::Assign(Source);
        return;
    }
    if (source == this)
        return;
    const int n = Count();
    const int copied = std::min(n, source->Count());
    for (int i = 0; i < copied; ++i) {
        Put(i, source->Get(i));
        PutObject(i, source->GetObject(i));
    }
    for (int i = copied; i < n; ++i) {
        Put(i, {});
        PutObject(i, nullptr);
    }
}

// --- TStringGrid ------------------------------------------------------------------

TStringGrid::TStringGrid(TComponent* AOwner) : TDrawGrid(AOwner) {}

TStringGrid::~TStringGrid() = default;

void TStringGrid::CheckIndex(int ACol, int ARow)
{
    // There is no upper limit: a cell beyond the current column or row count can be stored, and
    // reading one that was never stored gives an empty value.
    if (ACol < 0 || ARow < 0)
        throw EInvalidGridOperation(IndexOutOfRange);
}

// Grows the storage so that ARow exists, adding empty rows before it as needed. Callers check for
// a negative ARow first, because the cast would turn it into a huge size. Growing can move the
// rows, so a row reference taken earlier must not be used afterwards.
TStringGrid::CellRow& TStringGrid::EnsureRow(int ARow)
{
    if (static_cast<size_t>(ARow) >= rows_.size())
        rows_.resize(static_cast<size_t>(ARow) + 1);
    return rows_[static_cast<size_t>(ARow)];
}

String TStringGrid::GetCells(int ACol, int ARow) const
{
    CheckIndex(ACol, ARow);
    if (static_cast<size_t>(ARow) >= rows_.size())
        return {};
    const CellRow& row = rows_[static_cast<size_t>(ARow)];
    // Each row is only as long as its highest stored cell required, so a short row is normal and
    // reads as empty past its end.
    return static_cast<size_t>(ACol) < row.texts.size() ? row.texts[static_cast<size_t>(ACol)] : String();
}

void TStringGrid::SetCells(int ACol, int ARow, const String& Value)
{
    CheckIndex(ACol, ARow);
    // Writing an empty text over an empty cell would only grow the storage and repaint, so
    // clearing a large blank area allocates nothing.
    if (Value.empty() && GetCells(ACol, ARow).empty())
        return;
    CellRow& row = EnsureRow(ARow);
    if (static_cast<size_t>(ACol) >= row.texts.size())
        row.texts.resize(static_cast<size_t>(ACol) + 1);
    row.texts[static_cast<size_t>(ACol)] = Value;
    CellChanged(ACol, ARow);
}

TObject* TStringGrid::GetObjects(int ACol, int ARow) const
{
    CheckIndex(ACol, ARow);
    if (static_cast<size_t>(ARow) >= rows_.size())
        return nullptr;
    const CellRow& row = rows_[static_cast<size_t>(ARow)];
    return static_cast<size_t>(ACol) < row.objects.size() ? row.objects[static_cast<size_t>(ACol)] : nullptr;
}

// Keeps the bare pointer and does not own the object. No repaint follows, since DrawCell here
// shows only the text.
void TStringGrid::SetObjects(int ACol, int ARow, TObject* Value)
{
    CheckIndex(ACol, ARow);
    if (!Value && !GetObjects(ACol, ARow))
        return;
    CellRow& row = EnsureRow(ARow);
    if (static_cast<size_t>(ACol) >= row.objects.size())
        row.objects.resize(static_cast<size_t>(ACol) + 1);
    row.objects[static_cast<size_t>(ACol)] = Value;
}

void TStringGrid::SwapStoredRows(int ARow1, int ARow2)
{
    CheckIndex(0, ARow1);
    CheckIndex(0, ARow2);
    if (ARow1 == ARow2)
        return;
    const size_t highest = static_cast<size_t>(std::max(ARow1, ARow2));
    // If even the lower row is not stored, both are empty and there is nothing to swap.
    if (static_cast<size_t>(std::min(ARow1, ARow2)) >= rows_.size())
        return;
    // One of the rows is stored, so the other must exist to receive it. With 3 stored rows,
    // swapping 1 and 7 grows the storage to 8. Texts, objects and state then change places
    // together, without a repaint.
    if (highest >= rows_.size())
        rows_.resize(highest + 1);
    std::swap(rows_[static_cast<size_t>(ARow1)], rows_[static_cast<size_t>(ARow2)]);
}

// Like GetCells but without the copy. The reference holds only until the cell's storage changes or
// moves; the static empty string gives missing cells something to refer to.
const String& TStringGrid::StoredText(int ACol, int ARow) const
{
    static const String empty;
    CheckIndex(ACol, ARow);
    if (static_cast<size_t>(ARow) >= rows_.size())
        return empty;
    const CellRow& row = rows_[static_cast<size_t>(ARow)];
    return static_cast<size_t>(ACol) < row.texts.size() ? row.texts[static_cast<size_t>(ACol)] : empty;
}

const std::vector<String>& TStringGrid::StoredRowTexts(int ARow, bool& HasObjects) const
{
    static const std::vector<String> none;
    CheckIndex(0, ARow);
    HasObjects = false;
    if (static_cast<size_t>(ARow) >= rows_.size())
        return none;
    const CellRow& row = rows_[static_cast<size_t>(ARow)];
    // This says that the row has object slots, not that one of them is set: slots reset to null
    // still count.
    HasObjects = !row.objects.empty();
    return row.texts;
}

void TStringGrid::PutStoredText(int ACol, int ARow, String&& Value)
{
    CheckIndex(ACol, ARow);
    if (Value.empty() && StoredText(ACol, ARow).empty())
        return;
    CellRow& row = EnsureRow(ARow);
    if (static_cast<size_t>(ACol) >= row.texts.size())
        row.texts.resize(static_cast<size_t>(ACol) + 1);
    row.texts[static_cast<size_t>(ACol)] = std::move(Value);
    CellChanged(ACol, ARow);
}

// Moves the texts into consecutive cells starting at ACol. Texts keeps its size, but its strings
// are left in a moved-from state. Unlike PutStoredText, empty strings are written as well.
void TStringGrid::PutStoredTexts(int ACol, int ARow, std::vector<String>& Texts)
{
    CheckIndex(ACol, ARow);
    if (Texts.empty())
        return;
    CellRow& row = EnsureRow(ARow);
    const size_t first = static_cast<size_t>(ACol);
    // Only ever grows the row, so cells to the right of the new ones survive. Three texts at
    // column 2 need a size of 5 and fill columns 2 to 4.
    if (row.texts.size() < first + Texts.size())
        row.texts.resize(first + Texts.size());
    std::move(Texts.begin(), Texts.end(), row.texts.begin() + static_cast<std::ptrdiff_t>(first));
    // CellChanged makes the same test for each cell; making it here spares the loop when there is
    // no window.
    if (HandleAllocated())
        for (size_t i = 0; i < Texts.size(); ++i)
            CellChanged(ACol + static_cast<int>(i), ARow);
}

void TStringGrid::ReserveStoredRow(int ARow, int Count)
{
    CheckIndex(0, ARow);
    // Raises the capacity only, so the row's width and contents stay the same, though the row
    // itself is created if it was missing.
    EnsureRow(ARow).texts.reserve(static_cast<size_t>(std::max(Count, 0)));
}

// Swaps a whole row with the caller's buffers, so a second call with the same buffers puts
// everything back. Nothing is repainted.
void TStringGrid::ExchangeStoredRow(int ARow, std::vector<String>& Texts, std::vector<TObject*>& Objects,
                                    TStoredRowState& State)
{
    CheckIndex(0, ARow);
    // Exchanging nothing with a row that is not stored would only grow the storage, and the
    // caller's buffers already hold the right result.
    if (static_cast<size_t>(ARow) >= rows_.size() && Texts.empty() && Objects.empty() && State.Record == 0 &&
        State.Marks == 0)
        return;
    CellRow& row = EnsureRow(ARow);
    row.texts.swap(Texts);
    row.objects.swap(Objects);
    std::swap(row.state, State);
}

// Clears the half-open range from FromRow up to but not including ToRow, state included. Both ends
// are clamped: with 10 stored rows, -2 and 4 clear rows 0 to 3. The storage keeps its size.
void TStringGrid::ClearStoredRows(int FromRow, int ToRow)
{
    const size_t end = std::min(static_cast<size_t>(std::max(ToRow, 0)), rows_.size());
    for (size_t r = static_cast<size_t>(std::max(FromRow, 0)); r < end; ++r)
        rows_[r] = CellRow();
}

int TStringGrid::StoredRowWidth(int ARow) const
{
    if (ARow < 0 || static_cast<size_t>(ARow) >= rows_.size())
        return 0;
    const CellRow& row = rows_[static_cast<size_t>(ARow)];
    // Texts and objects grow separately, so the longer one decides. Cells emptied later still
    // count towards the width.
    return static_cast<int>(std::max(row.texts.size(), row.objects.size()));
}

const TStoredRowState& TStringGrid::StoredRowState(int ARow) const
{
    static const TStoredRowState none;
    if (ARow < 0 || static_cast<size_t>(ARow) >= rows_.size())
        return none;
    return rows_[static_cast<size_t>(ARow)].state;
}

void TStringGrid::SetStoredRowState(int ARow, const TStoredRowState& State)
{
    CheckIndex(0, ARow);
    EnsureRow(ARow).state = State;
}

// Gives the row a number on first request and returns the same one from then on; 0 means none was
// given yet. The number sits in the row's state, so it travels with the row when rows are moved or
// swapped.
unsigned TStringGrid::StoredRowRecord(int ARow)
{
    CheckIndex(0, ARow);
    TStoredRowState& state = EnsureRow(ARow).state;
    if (state.Record == 0)
        state.Record = ++lastRecord_;
    return state.Record;
}

int TStringGrid::FindStoredRecord(unsigned Record, int Count) const
{
    // Rows without a number all hold 0, so a search for 0 would match an unrelated row.
    if (Record == 0)
        return -1;
    const size_t end = std::min(static_cast<size_t>(std::max(Count, 0)), rows_.size());
    for (size_t r = 0; r < end; ++r)
        if (rows_[r].state.Record == Record)
            return static_cast<int>(r);
    return -1;
}

void TStringGrid::CellChanged(int ACol, int ARow)
{
    // Only a cell on the screen costs a repaint; filling a large grid stays cheap.
    if (HandleAllocated())
        InvalidateCell(ACol, ARow);
}

TStrings* TStringGrid::GetRows(int Index)
{
    if (Index < 0)
        throw EInvalidGridOperation(IndexOutOfRange);
    // The view is made once per index and owned by the grid, so callers must not delete it. It
    // keeps an index and no texts: after rows move, it shows whatever row is then at that index.
    auto& view = rowViews_[Index];
    if (!view)
        view.reset(New<TStringGridStrings>(this, Index, true));
    return view.get();
}

void TStringGrid::SetRows(int Index, TStrings* Value)
{
    // Copies the contents of Value into the cells; Value itself is not kept.
    GetRows(Index)->Assign(Value);
}

TStrings* TStringGrid::GetCols(int Index)
{
    if (Index < 0)
        throw EInvalidGridOperation(IndexOutOfRange);
    auto& view = colViews_[Index];
    if (!view)
        view.reset(New<TStringGridStrings>(this, Index, false));
    return view.get();
}

void TStringGrid::SetCols(int Index, TStrings* Value)
{
    GetCols(Index)->Assign(Value);
}

String TStringGrid::GetEditText(int ACol, int ARow)
{
    String text = GetCells(ACol, ARow);
    if (OnGetEditText)
        OnGetEditText(this, ACol, ARow, text);
    return text;
}

void TStringGrid::SetEditText(int ACol, int ARow, const String& Value)
{
    // The cell is stored before the base class is called, so code run from there already reads the
    // new text.
    SetCells(ACol, ARow, Value);
    TDrawGrid::SetEditText(ACol, ARow, Value);
}

void TStringGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    if (FromIndex != ToIndex && FromIndex >= 0 && ToIndex >= 0) {
        const size_t from = static_cast<size_t>(FromIndex);
        const size_t to = static_cast<size_t>(ToIndex);
        const size_t width = std::max(from, to) + 1;
        // Every stored row moves, those past RowCount too, so that they come back whole.
        for (CellRow& row : rows_) {
            // A row that ends before the lower index has nothing in the affected span, and empty
            // cells changing places need no storage.
            if (row.texts.size() > std::min(from, to)) {
                // Both positions must exist before the move. Texts {a,b,c} moved from 1 to 4 are
                // padded to five cells and become {a,c,"","",b}.
                row.texts.resize(std::max(row.texts.size(), width));
                MoveItem(row.texts, from, to);
            }
            if (row.objects.size() > std::min(from, to)) {
                row.objects.resize(std::max(row.objects.size(), width));
                MoveItem(row.objects, from, to);
            }
        }
        Invalidate();
    }
    TDrawGrid::ColumnMoved(FromIndex, ToIndex);
}

void TStringGrid::RowMoved(int FromIndex, int ToIndex)
{
    if (FromIndex != ToIndex && FromIndex >= 0 && ToIndex >= 0) {
        const size_t highest = static_cast<size_t>(std::max(FromIndex, ToIndex));
        // With neither row stored, the move would only shuffle empty rows. Otherwise the storage
        // is grown to reach the higher one, and the whole row moves with its objects and state.
        if (highest < rows_.size() || static_cast<size_t>(std::min(FromIndex, ToIndex)) < rows_.size()) {
            if (rows_.size() <= highest)
                rows_.resize(highest + 1);
            MoveItem(rows_, static_cast<size_t>(FromIndex), static_cast<size_t>(ToIndex));
        }
        Invalidate();
    }
    TDrawGrid::RowMoved(FromIndex, ToIndex);
}

void TStringGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState)
{
    if (GetDefaultDrawing()) {
        // The text is painted before the base class draws, so anything drawn there lands on top of
        // it.
        const String text = GetCells(ACol, ARow);
        if (!text.empty())
            GetCanvas()->TextRect(ARect, ARect.left + 2, ARect.top + 2, text);
    }
    TDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}
