// The undo history kept with the cells: the grid reports to it every move
// of cells that leaves the rows where they are (swaps, a sort of one
// column, column 0 put back after a sort, a row's cells taken over by
// another row) and every cell whose text went into another text, through
// the one report of the base grid; the history notes where each cell it
// names now stands. Rows a paste adds and rows a move takes out are
// recorded whole, so that undo takes the added rows out and puts the
// removed ones back, and a clear that a move makes records only the cells
// it may empty.
//
// A cell is named by its column's identity and its row's record, so that a
// report stays true however the rows and columns were ordered when it was made.
#include "AdvGrid.h"
#include "UndoSequence.h"
#include <algorithm>
#include <utility>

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

} // namespace

TUndoCell TAdvStringGrid::CellAt(int ACol, int ARow)
{
    return UndoCell(ColumnIdentity(ACol), StoredRowRecord(ARow));
}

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
    if (!HistoryFollows() || (FromCell.X == ToCell.X && FromCell.Y == ToCell.Y))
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
    const TUndoCell a = CellAt(FromCell.X, FromCell.Y);
    const TUndoCell b = CellAt(ToCell.X, ToCell.Y);
    NoteCellMoves({{a, b}, {b, a}});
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
    if (!HistoryFollows() || origins.empty())
        return;
    // The rows stayed: the record of a text's first row names it still. A
    // row without a record holds no cell the history names.
    std::vector<TUndoCellMove> moves;
    for (const auto& [cell, origin] : origins) {
        if (cell == origin || (FColumn0Kept > 0 && HighOf(origin) == 0))
            continue;
        if (const unsigned record = StoredRowState(LowOf(origin)).Record)
            moves.push_back({UndoCell(ColumnIdentity(HighOf(origin)), record), CellAt(HighOf(cell), LowOf(cell))});
    }
    NoteCellMoves(moves);
}

void TAdvStringGrid::RowCellsMoved(int FromRow, int ToRow)
{
    if (!HistoryFollows() || FromRow == ToRow || FromRow < 0 || ToRow < 0)
        return;
    const unsigned from = StoredRowState(FromRow).Record;
    if (from == 0)
        return;
    const unsigned to = StoredRowRecord(ToRow);
    std::vector<TUndoCellMove> moves;
    for (int c = 0, n = std::max(TotalColCount(), StoredRowWidth(ToRow)); c < n; ++c) {
        const unsigned column = ColumnIdentity(c);
        moves.push_back({UndoCell(column, from), UndoCell(column, to)});
    }
    NoteCellMoves(moves);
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
    if (!HistoryFollows())
        return;
    const unsigned column = ColumnIdentity(ACol);
    std::vector<TUndoCellMove> moves;
    for (size_t r = 0; r < Before.size() && static_cast<int>(r) < GetRowCount(); ++r)
        if (Before[r] != 0 && StoredRowState(static_cast<int>(r)).Record != Before[r])
            moves.push_back({UndoCell(column, Before[r]), UndoCell(column, StoredRowRecord(static_cast<int>(r)))});
    NoteCellMoves(moves);
}

void TAdvStringGrid::DropColumnChanges(int ACol, const std::vector<unsigned>* Records)
{
    if (!HistoryFollows())
        return;
    const unsigned column = ColumnIdentity(ACol);
    std::vector<TUndoCellMove> moves;
    if (Records) {
        for (unsigned record : *Records)
            if (record != 0)
                moves.push_back({UndoCell(column, record), 0});
    } else {
        for (int place : PlacesInRealOrder())
            moves.push_back({UndoCell(column, PlaceRecord(place)), 0});
    }
    NoteCellMoves(moves);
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

void TAdvStringGrid::GrowColsRecorded(int Count)
{
    // The shown columns grow at the end of the storage columns.
    const int before = TotalColCount();
    SetColCount(Count);
    if (TAdvGridUndoRedo* undo = GetUndoRedo())
        for (int c = before; c < TotalColCount(); ++c)
            undo->RegisterColumnAdded(c);
}

bool TAdvStringGrid::TakeOutRecordColumn(int ACol, bool& Hidden)
{
    if (ACol < 0 || ACol >= TotalColCount())
        return false;
    // The grid always keeps a column: taking out its only one would bring
    // in one a lower ColCount cut off (or an empty one), which putting it
    // back would keep. It stays.
    if (TotalColCount() <= 1)
        return false;
    Hidden = IsHiddenColumn(ACol);
    RemoveCols(ACol, 1);
    return true;
}

bool TAdvStringGrid::PutBackRecordColumn(int At, unsigned Column, bool Hidden)
{
    if (At < 0 || At > TotalColCount())
        return false;
    InsertCols(At, 1);
    StorageColumnIdentity(At, Column);
    if (Hidden)
        HideColumn(At);
    return true;
}

void TAdvStringGrid::RemoveRowsRecorded(const std::vector<int>& Rows, const std::function<void()>& Remove)
{
    TAdvGridUndoRedo* undo = GetUndoRedo();
    const TUndoSequence step(undo);
    if (undo)
        for (int r : Rows)
            undo->RegisterRowRemoved(r);
    const int fixed = TStringGrid::GetFixedRows();
    Remove();
    if (undo)
        KeepTitleRows(fixed);
}

void TAdvStringGrid::KeepTitleRows(int Fixed)
{
    // Taking out every normal row took the class library's fixed rows down
    // with the count: they stay the title rows, as they do while rows are
    // hidden, and are fixed again when rows come back.
    if (TStringGrid::GetFixedRows() >= Fixed || FHiddenFixedRows >= 0 || GetRowCount() > Fixed)
        return;
    FHiddenFixedRows = Fixed;
    if (!IsSelectionHidden())
        HideSelection();
}

void TAdvStringGrid::IndexHiddenRecords(std::unordered_map<unsigned, int>& Places)
{
    for (int i = 0; i < FGridItems->Count(); ++i)
        if (const unsigned record = FGridItems->Item(i)->State().Record)
            Places.emplace(record, -2 - i);
}

unsigned TAdvStringGrid::HiddenItemRecord(int Item)
{
    return Item >= 0 && Item < FGridItems->Count() ? FGridItems->Item(Item)->State().Record : 0;
}

int TAdvStringGrid::FindHiddenRecord(unsigned Record)
{
    for (int i = 0; Record != 0 && i < FGridItems->Count(); ++i)
        if (FGridItems->Item(i)->State().Record == Record)
            return i;
    return -1;
}

int TAdvStringGrid::HiddenItemOfRealRow(int Real)
{
    if (NumHiddenRows() == 0)
        return -1;
    BuildHiddenRowLookup();
    const auto at = std::lower_bound(FHiddenRowLookup.begin(), FHiddenRowLookup.end(), Real);
    if (at == FHiddenRowLookup.end() || *at != Real)
        return -1;
    // The items stand in real order, so that the lookup's place is the
    // item's own; a search is left for items out of that order.
    if (const int item = static_cast<int>(at - FHiddenRowLookup.begin());
        item < FGridItems->Count() && FGridItems->Item(item)->GetIdx() == Real)
        return item;
    for (int i = 0; i < FGridItems->Count(); ++i)
        if (FGridItems->Item(i)->GetIdx() == Real)
            return i;
    return -1;
}

unsigned TAdvStringGrid::NamedHiddenRecord(int Item)
{
    TStoredRowState& state = FGridItems->Item(Item)->State();
    if (state.Record == 0) {
        // Only the storage names records: the stored row just past the
        // table lends its state for the naming and has it back unchanged.
        const int spare = GetRowCount();
        TStoredRowState lent = StoredRowState(spare);
        const unsigned kept = std::exchange(lent.Record, 0u);
        SetStoredRowState(spare, lent);
        state.Record = StoredRowRecord(spare);
        lent.Record = kept;
        SetStoredRowState(spare, lent);
    }
    return state.Record;
}

void TAdvStringGrid::RealRowPlace(int ARow, int& Position, unsigned& Next)
{
    Position = RealRowIndex(ARow);
    // The row that really follows may be one kept out of sight: the row
    // put back before it then comes before the hidden rows, as it stood.
    const int item = HiddenItemOfRealRow(Position + 1);
    Next = item >= 0 ? NamedHiddenRecord(item) : RowRecord(ARow + 1);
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

namespace {

std::vector<String> HiddenRowTexts(TGridItem* Item)
{
    std::vector<String> texts;
    if (TStrings* items = Item->GetItems())
        for (int c = 0; c < items->Count(); ++c)
            texts.push_back(items->Get(c));
    while (!texts.empty() && texts.back().empty())
        texts.pop_back();
    return texts;
}

// Counts of positions taken, by position, in a binary indexed tree: how
// many of those below a position were taken costs a few steps.
class TTakenCount {
public:
    explicit TTakenCount(size_t Size) : FTree(Size + 1, 0) {}
    void Take(int Position)
    {
        for (size_t i = static_cast<size_t>(Position) + 1; i < FTree.size(); i += i & (~i + 1))
            ++FTree[i];
    }
    int Below(int Position) const
    {
        int count = 0;
        for (size_t i = static_cast<size_t>(Position); i > 0; i -= i & (~i + 1))
            count += FTree[i];
        return count;
    }

private:
    std::vector<int> FTree;
};

// Where each row stands in the table's real order, by its place as
// RecordPlace names places: a display row, or -2 - a hidden item.
struct TRealPositions {
    std::vector<int> shown, hidden;
    TRealPositions(const std::vector<int>& Places, int Shown, int Hidden)
        : shown(static_cast<size_t>(Shown)), hidden(static_cast<size_t>(Hidden))
    {
        for (size_t p = 0; p < Places.size(); ++p)
            (Places[p] >= 0 ? shown[static_cast<size_t>(Places[p])] : hidden[static_cast<size_t>(-2 - Places[p])]) =
                static_cast<int>(p);
    }
    int Of(int Place) const
    {
        return Place >= 0 ? shown[static_cast<size_t>(Place)] : hidden[static_cast<size_t>(-2 - Place)];
    }
};

} // namespace

namespace {

// The cells of a hidden row, wide enough to hold column ACol.
TStrings* HiddenCells(TGridItem* Item, int ACol)
{
    TStrings* items = Item->GetItems();
    if (!items || ACol < 0)
        return nullptr;
    if (THiddenRowCells* cells = Item->OwnCells())
        cells->Count = std::max(cells->Count, ACol + 1);
    else
        while (items->Count() <= ACol)
            items->Add({});
    return items;
}

} // namespace

unsigned TAdvStringGrid::PlaceRecord(int Place)
{
    if (Place >= 0)
        return Place < GetRowCount() ? StoredRowRecord(Place) : 0;
    const int item = -2 - Place;
    return item >= 0 && item < FGridItems->Count() ? NamedHiddenRecord(item) : 0;
}

String TAdvStringGrid::PlaceText(int ACol, int Place)
{
    if (Place >= 0)
        return GetRawCell(ACol, Place);
    TStrings* items = HiddenCells(FGridItems->Item(-2 - Place), ACol);
    return items ? items->Get(ACol) : String();
}

void TAdvStringGrid::SetPlaceText(int ACol, int Place, const String& Text)
{
    if (Place >= 0)
        SetRawCell(ACol, Place, Text);
    else if (TStrings* items = HiddenCells(FGridItems->Item(-2 - Place), ACol))
        items->Put(ACol, Text);
}

void TAdvStringGrid::RearrangeCells(const std::vector<TPoint>& Cells, const std::vector<int>& From)
{
    std::vector<String> texts;
    std::vector<TObject*> objects;
    texts.reserve(Cells.size());
    objects.reserve(Cells.size());
    for (const TPoint& cell : Cells) {
        if (cell.y >= 0) {
            texts.push_back(GetRawCell(cell.x, cell.y));
            objects.push_back(GetRawObject(cell.x, cell.y));
        } else {
            TStrings* items = HiddenCells(FGridItems->Item(-2 - cell.y), cell.x);
            texts.push_back(items ? items->Get(cell.x) : String());
            objects.push_back(items ? items->GetObject(cell.x) : nullptr);
        }
    }
    for (size_t k = 0; k < Cells.size(); ++k) {
        const size_t source = static_cast<size_t>(From[k]);
        if (source == k)
            continue;
        const TPoint& cell = Cells[k];
        if (cell.y >= 0) {
            SetRawCell(cell.x, cell.y, texts[source]);
            SetRawObject(cell.x, cell.y, objects[source]);
        } else if (TStrings* items = HiddenCells(FGridItems->Item(-2 - cell.y), cell.x)) {
            items->Put(cell.x, texts[source]);
            items->PutObject(cell.x, objects[source]);
        }
    }
}

namespace {

bool EmptyRow(const std::vector<String>& Texts)
{
    return std::all_of(Texts.begin(), Texts.end(), [](const String& t) { return t.empty(); });
}

} // namespace

std::vector<int> TAdvStringGrid::PlacesInRealOrder()
{
    // The empty row the grid kept when every shown row went out, untouched
    // since, is the grid's own: no place of the rows the history takes out
    // and puts back.
    bool hasObjects = false;
    const int first = GetRowCount() == 1 && (StoredRowState(0).Marks & rmKeptEmpty) && StoredRowState(0).Record == 0 &&
                              EmptyRow(StoredRowTexts(0, hasObjects)) && !hasObjects
                          ? 1
                          : 0;
    std::vector<int> hidden(static_cast<size_t>(FGridItems->Count()));
    for (size_t i = 0; i < hidden.size(); ++i)
        hidden[i] = static_cast<int>(i);
    const auto idx = [this](int i) { return FGridItems->Item(i)->GetIdx(); };
    std::stable_sort(hidden.begin(), hidden.end(), [&](int a, int b) { return idx(a) < idx(b); });
    std::vector<int> places;
    places.reserve(static_cast<size_t>(GetRowCount()) + hidden.size());
    size_t h = 0;
    for (int d = first; d < GetRowCount(); ++d) {
        const int real = RealRowIndex(d);
        for (; h < hidden.size() && idx(hidden[h]) <= real; ++h)
            places.push_back(-2 - hidden[h]);
        places.push_back(d);
    }
    for (; h < hidden.size(); ++h)
        places.push_back(-2 - hidden[h]);
    return places;
}

void TAdvStringGrid::TakeOutRecordRows(std::vector<TRecordRowMove>& Rows)
{
    if (Rows.empty())
        return;
    // The whole table in real order, and where each row stands in it.
    const std::vector<int> places = PlacesInRealOrder();
    const int total = static_cast<int>(places.size());
    const TRealPositions positions(places, GetRowCount(), NumHiddenRows());
    // Each row is taken out in turn: its row and follower are those it has
    // once the rows before it in the list are out. A taken position points
    // on to the next one still there (the chain shortened as it is walked).
    std::vector<int> onward(static_cast<size_t>(total) + 1);
    for (int p = 0; p <= total; ++p)
        onward[static_cast<size_t>(p)] = p;
    const auto still = [&](int p) {
        int q = p;
        while (onward[static_cast<size_t>(q)] != q)
            q = onward[static_cast<size_t>(q)];
        while (onward[static_cast<size_t>(p)] != q)
            p = std::exchange(onward[static_cast<size_t>(p)], q);
        return q;
    };
    TTakenCount taken(static_cast<size_t>(total));
    std::vector<int> shownGone, hiddenGone;
    for (TRecordRowMove& row : Rows) {
        row.Done = false;
        const int place = RecordPlace(row.Record);
        if (place == -1)
            continue;
        const int p = positions.Of(place);
        // The same record twice in one list: out already.
        if (onward[static_cast<size_t>(p)] != p)
            continue;
        row.Done = true;
        row.Row = p - taken.Below(p);
        const int next = still(p + 1);
        const int nextPlace = next < total ? places[static_cast<size_t>(next)] : -1;
        row.Next = next >= total    ? 0
                   : nextPlace >= 0 ? StoredRowRecord(nextPlace)
                                    : NamedHiddenRecord(-2 - nextPlace);
        row.Hidden = place <= -2;
        if (row.Hidden) {
            TGridItem* item = FGridItems->Item(-2 - place);
            row.Level = item->GetLevel();
            // Hidden at a level a filter holds, it comes back hidden while that
            // filter holds; any other hidden row (by hand, while no filter
            // hid anything) comes back hidden.
            row.Filtered = FFilterActive && row.Level < FFilterLevel;
            *row.Texts = HiddenRowTexts(item);
            hiddenGone.push_back(-2 - place);
        } else {
            row.Filtered = false;
            row.Level = 0;
            *row.Texts = RecordRowTexts(place);
            shownGone.push_back(place);
        }
        onward[static_cast<size_t>(p)] = p + 1;
        taken.Take(p);
    }
    // The hidden ones first: the rows shown keep their display rows meanwhile.
    if (!hiddenGone.empty())
        RemoveHiddenItems(hiddenGone);
    const int fixed = TStringGrid::GetFixedRows();
    if (!shownGone.empty()) {
        std::sort(shownGone.begin(), shownGone.end());
        TRowRemoval how{.ShrinkMaxRowCount = true, .KeepLastPage = true};
        const int oldRow = GetRow();
        how.CurrentRow =
            oldRow - static_cast<int>(std::lower_bound(shownGone.begin(), shownGone.end(), oldRow) - shownGone.begin());
        how.Changed = TRect(0, shownGone.front(), GetColCount() - 1, shownGone.back());
        RemoveRowsCore(shownGone, how);
        KeepTitleRows(fixed);
    }
    ForgetRecordPlaces();
}

void TAdvStringGrid::RemoveHiddenItems(const std::vector<int>& Items)
{
    std::vector<int> reals;
    reals.reserve(Items.size());
    std::vector<bool> goes(static_cast<size_t>(FGridItems->Count()), false);
    for (int i : Items) {
        reals.push_back(FGridItems->Item(i)->GetIdx());
        goes[static_cast<size_t>(i)] = true;
    }
    std::sort(reals.begin(), reals.end());
    FGridItems->BeginUpdate();
    // The staying items close up in their order; the others, then at the
    // end, go last first, which the collection finds at once.
    int kept = 0;
    for (int i = 0; i < FGridItems->Count(); ++i)
        if (!goes[static_cast<size_t>(i)]) {
            if (i != kept)
                FGridItems->Exchange(kept, i);
            ++kept;
        }
    for (int i = FGridItems->Count() - 1; i >= kept; --i) {
        TGridItem* item = FGridItems->Item(i);
        item->FreeCellProperties(0, std::max(TotalColCount(), item->GetItems() ? item->GetItems()->Count() : 0));
        item->Free();
    }
    for (int i = 0; i < FGridItems->Count(); ++i) {
        TGridItem* item = FGridItems->Item(i);
        item->SetIdx(item->GetIdx() - static_cast<int>(std::lower_bound(reals.begin(), reals.end(), item->GetIdx()) -
                                                       reals.begin()));
    }
    FGridItems->EndUpdate();
    ClearHiddenRowLookup();
    DropCellControlReals(reals);
    GiveBackHiddenFixedRows();
}

void TAdvStringGrid::PutBackRecordRows(std::vector<TRecordRowMove>& Rows)
{
    if (Rows.empty())
        return;
    // The empty row the grid kept, left out of the places, gives way to the
    // rows that come back, also beside hidden rows.
    const std::vector<int> places = PlacesInRealOrder();
    const int existing = static_cast<int>(places.size());
    const bool placeholder = existing < GetRowCount() + NumHiddenRows();
    const TRealPositions positions(places, GetRowCount(), NumHiddenRows());
    // The table as a chain in real order, each row put back linked in
    // before its follower in turn; the node past the last ends the chain.
    const int end = existing + static_cast<int>(Rows.size());
    std::vector<int> next(static_cast<size_t>(end) + 1), prev(static_cast<size_t>(end) + 1);
    for (int n = 0; n < existing; ++n) {
        next[static_cast<size_t>(n)] = n + 1 < existing ? n + 1 : end;
        prev[static_cast<size_t>(n)] = n > 0 ? n - 1 : end;
    }
    next[static_cast<size_t>(end)] = existing > 0 ? 0 : end;
    prev[static_cast<size_t>(end)] = existing > 0 ? existing - 1 : end;
    std::unordered_map<unsigned, int> putBack;  // record -> node, of the rows put back here
    const auto nodeOf = [&](unsigned Record) {
        if (Record == 0)
            return -1;
        if (const auto at = putBack.find(Record); at != putBack.end())
            return at->second;
        const int place = RecordPlace(Record);
        return place == -1 ? -1 : positions.Of(place);
    };
    int length = existing;
    for (size_t k = 0; k < Rows.size(); ++k) {
        TRecordRowMove& row = Rows[k];
        row.Done = false;
        // A row that is there already, shown or kept hidden, is not made twice.
        if (row.Record == 0 || nodeOf(row.Record) >= 0)
            continue;
        int before = nodeOf(row.Next);
        if (before < 0) {
            // Its follower is gone (or it was last): at its own row, below the fixed rows.
            const int at = std::clamp(row.Row, std::min(GetFixedRows(), length), length);
            before = end;
            if (at < length / 2)
                for (int i = 0, n = next[static_cast<size_t>(end)]; i <= at; ++i, n = next[static_cast<size_t>(n)])
                    before = n;
            else
                for (int i = length; i > at; --i)
                    before = prev[static_cast<size_t>(before)];
        }
        const int node = existing + static_cast<int>(k);
        const int after = prev[static_cast<size_t>(before)];
        next[static_cast<size_t>(after)] = node;
        prev[static_cast<size_t>(node)] = after;
        next[static_cast<size_t>(node)] = before;
        prev[static_cast<size_t>(before)] = node;
        putBack.emplace(row.Record, node);
        row.Done = true;
        ++length;
    }
    if (putBack.empty())
        return;
    EndKeptRowMark(0, GetRowCount());
    // Every row put back goes in shown first, at its display row among the
    // rows shown; those that were hidden are hidden again after.
    std::vector<int> slots;          // display rows, ascending
    std::vector<int> reals;          // their real rows
    std::vector<size_t> whose;       // their entries in Rows
    std::vector<int> realOf(static_cast<size_t>(existing));  // the real row each row there comes to
    int real = 0, shown = 0;
    for (int n = next[static_cast<size_t>(end)]; n != end; n = next[static_cast<size_t>(n)], ++real) {
        if (n < existing) {
            realOf[static_cast<size_t>(n)] = real;
            shown += places[static_cast<size_t>(n)] >= 0 ? 1 : 0;
            continue;
        }
        slots.push_back(shown++);
        reals.push_back(real);
        whose.push_back(static_cast<size_t>(n - existing));
    }
    if (IsSelectionHidden())
        UnHideSelection();
    if (FMouseActions->GetDisjunctRowSelect())
        for (size_t k = 0; k < slots.size(); ++k)
            if (RowSelectKey(slots[k] - static_cast<int>(k)) < FRowSelectReach)
                ++FRowSelectReach;
    FGridItems->BeginUpdate();
    for (int p = 0; p < existing; ++p)
        if (const int place = places[static_cast<size_t>(p)]; place <= -2)
            FGridItems->Item(-2 - place)->SetIdx(realOf[static_cast<size_t>(p)]);
    FGridItems->EndUpdate();
    ClearHiddenRowLookup();
    const int oldCount = GetRowCount();
    const int newCount = oldCount + static_cast<int>(slots.size());
    TStringGrid::SetRowCount(newCount);
    DiscardStaleRows(oldCount, newCount);
    OpenRowGaps(slots, oldCount);
    std::vector<int> hide, hideReals, hideLevels;
    for (size_t k = 0; k < slots.size(); ++k) {
        const TRecordRowMove& row = Rows[whose[k]];
        const int at = slots[k];
        SetRowHeights(at, GetDefaultRowHeight());
        TStoredRowState state = StoredRowState(at);
        state.Record = row.Record;
        SetStoredRowState(at, state);
        const std::vector<String>& texts = *row.Texts;
        for (size_t c = 0; c < texts.size(); ++c)
            if (!texts[c].empty())
                SetRawCell(static_cast<int>(c), at, texts[c]);
        // Hidden by hand it stays hidden; hidden by a filter, while that filter holds.
        if (row.Hidden && (!row.Filtered || (FFilterActive && row.Level < FFilterLevel))) {
            hide.push_back(at);
            hideReals.push_back(reals[k]);
            hideLevels.push_back(std::min(row.Level, std::max(FFilterLevel - 1, 0)));
        }
    }
    if (FControlList->Count() > 0)
        RemapCellControls([&](int X, int Y) {
            return TPoint(X, Y >= 0 && Y < existing ? realOf[static_cast<size_t>(Y)] : Y);
        });
    if (!hide.empty()) {
        FGridItems->BeginUpdate();
        const int before = FGridItems->Count();
        for (size_t k = 0; k < hide.size(); ++k) {
            TGridItem* item = FGridItems->AddItem();
            item->SetIdx(hideReals[k]);
            item->SetHeight(GetRowHeights(hide[k]));
            item->SetLevel(hideLevels[k]);
            TakeStoredRow(hide[k], item);
        }
        PlaceNewItems(before, hideReals);
        FGridItems->EndUpdate();
        DropRows(hide, false);
        ClearHiddenRowLookup();
    }
    if (placeholder)
        for (int r = 0; r < GetRowCount(); ++r)
            if (StoredRowState(r).Record == 0) {
                DropRows({r}, true);
                break;
            }
    GiveBackHiddenFixedRows();
    ForgetRecordPlaces();
    if (!Destroying() && slots.size() > hide.size())
        DoCellsChanged(TRect(0, slots.front(), GetColCount() - 1, slots.back()));
    CellControlsUpdate(false);
}
