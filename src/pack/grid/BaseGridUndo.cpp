// Undo and redo of cell text changes, and the base cell checker.
#include "BaseGridUndo.h"
#include "BaseGrid.h"
#include <algorithm>
#include <unordered_set>

namespace {

// No storage column: the change's column was removed, or the item is a whole row's.
constexpr int GoneCol = -1;

// Names the history gives cells that came into a named place with none of
// their own: records with the top bit set, which the grid's records, counted
// up from 1, never reach.
constexpr unsigned AliasBit = 0x80000000u;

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
    const int row = Item->GetRow();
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

// The storage column of each column identity, made once for a pass over many rows.
class TColumnsOf {
public:
    explicit TColumnsOf(TBaseGrid* Grid) : FGrid(Grid) {}
    int Of(unsigned Column)
    {
        const auto at = FColumns.find(Column);
        if (at != FColumns.end())
            return at->second;
        return FColumns.emplace(Column, FGrid->IdentityColumn(Column)).first->second;
    }

private:
    TBaseGrid* FGrid;
    std::unordered_map<unsigned, int> FColumns;
};

// The cell standing at a place by the history's notes (the named cell
// that came in, or its own cell when that is not away); 0 when its own cell
// is away and no named cell came in.
TUndoCell Standing(const std::unordered_map<TUndoCell, TUndoCell>& Here,
                   const std::unordered_map<TUndoCell, TUndoCell>& Away, TUndoCell Place)
{
    if (const auto here = Here.find(Place); here != Here.end())
        return here->second;
    return Away.count(Place) == 0 ? Place : 0;
}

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
    // Changes made without a grid name their cells by place: from now on
    // they name the cell there, so that they follow it as it moves.
    for (int i = 0; i < FItems->Count(); ++i)
        if (TUndoRedoItem* item = FItems->Item(i);
            !item->IsMarker() && item->GetRowChange() == TUndoRowChange::None && item->GetCell() == 0 &&
            item->GetCol() >= 0) {
            item->SetCell(Occupant(UndoCell(FGrid->ColumnIdentity(item->GetCol()), FGrid->RowRecord(item->GetRow()))));
            Name(item, 1);
        }
}

void TAdvGridUndoRedo::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FGrid)
        FGrid = nullptr;
}

// --- the cells the items name, and where they stand -------------------------------------

bool TAdvGridUndoRedo::Named(TUndoCell Cell) const
{
    return FNamedCells.count(Cell) > 0 || FNamedRows.count(UndoCellRecord(Cell)) > 0;
}

void TAdvGridUndoRedo::Forget(TUndoCell Cell)
{
    if (Named(Cell))
        return;
    const auto away = FAway.find(Cell);
    if (away == FAway.end())
        return;
    if (const auto here = FHere.find(away->second); here != FHere.end() && here->second == Cell)
        FHere.erase(here);
    FAway.erase(away);
}

void TAdvGridUndoRedo::Name(TUndoRedoItem* Item, int Delta)
{
    if (Item->IsMarker())
        return;
    // A column is added once: what the history kept for it goes with its item.
    if (Item->GetColumnAdded()) {
        if (const auto out = FColumnsOut.find(UndoCellColumn(Item->GetCell()));
            Delta < 0 && out != FColumnsOut.end() && out->second.Holder == Item)
            FColumnsOut.erase(out);
        return;
    }
    const auto count = [Delta](auto& Counts, auto Key) {
        auto at = Counts.find(Key);
        if (at == Counts.end()) {
            if (Delta > 0)
                Counts.emplace(Key, Delta);
            return false;
        }
        at->second += Delta;
        if (at->second > 0)
            return false;
        Counts.erase(at);
        return true;
    };
    if (Item->GetRowChange() != TUndoRowChange::None) {
        const unsigned record = Item->GetRecord();
        if (record != 0 && count(FNamedRows, record)) {
            FRowsOut.erase(record);
            std::vector<TUndoCell> own;
            for (const auto& [cell, where] : FAway)
                if (UndoCellRecord(cell) == record)
                    own.push_back(cell);
            for (TUndoCell cell : own)
                Forget(cell);
        }
        for (const auto& [column, cell] : Item->ForeignCells())
            if (count(FNamedCells, cell))
                Forget(cell);
        return;
    }
    if (Item->GetCell() != 0 && count(FNamedCells, Item->GetCell()))
        Forget(Item->GetCell());
}

TUndoCell TAdvGridUndoRedo::Where(TUndoCell Cell) const
{
    const auto away = FAway.find(Cell);
    return away == FAway.end() ? Cell : away->second;
}

TUndoCell TAdvGridUndoRedo::Occupant(TUndoCell Place)
{
    if (const auto here = FHere.find(Place); here != FHere.end())
        return here->second;
    if (FAway.count(Place) == 0)
        return Place;
    // Its own cell stands elsewhere, and a cell the history never named
    // came in: that cell gets a name of its own.
    const TUndoCell alias = UndoCell(UndoCellColumn(Place), AliasBit | ++FLastAlias);
    FAway.emplace(alias, Place);
    FHere.emplace(Place, alias);
    return alias;
}

void TAdvGridUndoRedo::Moved(const std::vector<std::pair<TUndoCell, TUndoCell>>& Moves)
{
    // All at once: a cell may move into a place another leaves.
    for (const auto& [cell, to] : Moves) {
        const TUndoCell from = Where(cell);
        if (const auto here = FHere.find(from); here != FHere.end() && here->second == cell)
            FHere.erase(here);
    }
    for (const auto& [cell, to] : Moves) {
        // A named cell that stayed where another came is written over: it
        // stands nowhere any more.
        if (to != 0)
            if (const auto here = FHere.find(to); here != FHere.end() && here->second != cell) {
                FAway[here->second] = 0;
                FHere.erase(here);
            }
        if (to == cell) {
            FAway.erase(cell);
            continue;
        }
        FAway[cell] = to;
        if (to != 0)
            FHere[to] = cell;
    }
}

void TAdvGridUndoRedo::CellsMoved(const std::vector<TUndoCellMove>& Moves)
{
    if (FNamedCells.empty() && FNamedRows.empty())
        return;
    std::vector<std::pair<TUndoCell, TUndoCell>> moved;
    for (const TUndoCellMove& move : Moves) {
        if (UndoCellRecord(move.From) == 0) {
            // Every named cell standing in the column.
            const unsigned column = UndoCellColumn(move.From);
            for (const auto& [cell, where] : FAway)
                if (where != 0 && UndoCellColumn(where) == column)
                    moved.emplace_back(cell, move.To);
            for (const auto& [cell, count] : FNamedCells)
                if (UndoCellColumn(cell) == column && FAway.count(cell) == 0)
                    moved.emplace_back(cell, move.To);
            for (const auto& [record, count] : FNamedRows)
                if (const TUndoCell cell = UndoCell(column, record); FAway.count(cell) == 0)
                    moved.emplace_back(cell, move.To);
            continue;
        }
        TUndoCell cell = 0;
        if (const auto here = FHere.find(move.From); here != FHere.end())
            cell = here->second;
        else if (FAway.count(move.From) == 0)
            cell = move.From;
        if (cell != 0 && Named(cell))
            moved.emplace_back(cell, move.To);
    }
    if (!moved.empty())
        Moved(moved);
}

TUndoCell TAdvGridUndoRedo::RowCell(TUndoRedoItem* Item, unsigned Column) const
{
    for (const auto& [column, cell] : Item->ForeignCells())
        if (column == Column)
            return cell;
    return UndoCell(Column, Item->GetRecord());
}

String* TAdvGridUndoRedo::KeptText(TUndoCell Place, bool Make)
{
    const auto out = FRowsOut.find(UndoCellRecord(Place));
    if (out == FRowsOut.end())
        return nullptr;
    const unsigned column = UndoCellColumn(Place);
    for (auto& [c, text] : out->second.Texts)
        if (c == column)
            return &text;
    if (!Make)
        return nullptr;
    // Room for every column at once: undo writes a cut's cleared texts back
    // one cell at a time, and growing by a little each time costs the
    // platform's heap a search past every block a large cut freed.
    auto& texts = out->second.Texts;
    if (texts.size() == texts.capacity())
        texts.reserve(std::max(texts.size() + 1, static_cast<size_t>(std::max(FGrid->TotalColCount(), 0))));
    texts.emplace_back(column, String());
    return &out->second.Texts.back().second;
}

// --- registering ----------------------------------------------------------------------------

void TAdvGridUndoRedo::DropFirstItem()
{
    // A sequence's start stays in front of what is left of it, so that the
    // rest is still one step: its oldest change goes instead. A start with
    // a single change after it goes, and its stop too: that change alone is
    // a step as it was.
    const int at = FItems->Count() > 2 && FItems->Item(0)->GetSequenceStart() && !FItems->Item(1)->IsMarker() &&
                           !FItems->Item(2)->IsMarker()
                       ? 1
                       : 0;
    TUndoRedoItem* first = FItems->Item(at);
    // A row its step still has out stays out: no step can put it back now.
    if (first->GetRowChange() != TUndoRowChange::None)
        if (const auto out = FRowsOut.find(first->GetRecord()); out != FRowsOut.end() && out->second.Holder == first)
            out->second.Holder = nullptr;
    // The items applied stay the items below Level.
    if (first->GetSequenceStart())
        for (int i = 1; i < FItems->Count(); ++i)
            if (TUndoRedoItem* item = FItems->Item(i); item->IsMarker()) {
                if (item->GetSequenceStop()) {
                    FJournals.erase(item);
                    FItems->Delete(i);
                    FLevel -= i < FLevel ? 1 : 0;
                }
                break;
            }
    FJournals.erase(first);
    Name(first, -1);
    FItems->Delete(at);
    FLevel -= at < FLevel ? 1 : 0;
}

void TAdvGridUndoRedo::SetMaxLevel(int Value)
{
    FMaxLevel = Value;
    // A start with nothing after it yet costs no change.
    while (FMaxLevel > 0 && FItems->Count() > FMaxLevel &&
           FItems->Count() - (FItems->Item(FItems->Count() - 1)->GetSequenceStart() ? 1 : 0) > FMaxLevel)
        DropFirstItem();
}

void TAdvGridUndoRedo::AppendItem(int ACol, int ARow, const String& OldValue, const String& NewValue, bool Start,
                                  bool Stop)
{
    // A start makes room when its sequence records something: an empty
    // sequence costs no change.
    while (!Start && FMaxLevel > 0 && FItems->Count() >= FMaxLevel)
        DropFirstItem();
    auto* item = static_cast<TUndoRedoItem*>(FItems->Add());
    // A cell under a merged block is written through the block's base: the
    // change is the base cell's.
    const TPoint cell = FGrid && !Start && !Stop && ACol >= 0 && FGrid->IsMergedNonBaseCell(ACol, ARow)
                            ? FGrid->BaseCell(ACol, ARow)
                            : TPoint(ACol, ARow);
    item->SetCol(cell.x);
    item->SetRow(cell.y);
    if (FGrid && !Start && !Stop && cell.x >= 0) {
        item->SetCell(Occupant(UndoCell(FGrid->ColumnIdentity(cell.x), FGrid->RowRecord(cell.y))));
        Name(item, 1);
    }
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
    const bool closing = FSequenceDepth > 0;
    if (FSequenceDepth > 0 && --FSequenceDepth > 0)
        return;
    // A sequence that recorded nothing would be an undo step that does nothing.
    const int last = FItems->Count() - 1;
    if (last >= 0 && FItems->Item(last)->GetSequenceStart()) {
        FJournals.erase(FItems->Item(last));
        FItems->Delete(last);
        FLevel = FItems->Count();
        return;
    }
    // A sequence whose start went (a reset, or the limit, also as this
    // stop came) has no stop either. One already gone takes no stop, which
    // the limit would make room for by dropping the oldest change.
    // Whether the nearest marker at or before From is a start.
    const auto startAtOrBefore = [&](int From) {
        int i = From;
        while (i >= 0 && !FItems->Item(i)->IsMarker())
            --i;
        return i >= 0 && FItems->Item(i)->GetSequenceStart();
    };
    if (closing && !startAtOrBefore(FItems->Count() - 1))
        return;
    AppendItem(-1, -1, L"", L"", false, true);
    if (closing && !startAtOrBefore(FItems->Count() - 2)) {
        FItems->Delete(FItems->Count() - 1);
        FLevel = FItems->Count();
    }
}

TUndoRedoItem* TAdvGridUndoRedo::AppendRowItem(int ARow, TUndoRowChange Change, int Width)
{
    if (!FGrid || ARow < 0 || ARow >= FGrid->GetRowCount())
        return nullptr;
    AppendItem(GoneCol, ARow, L"", L"", false, false);
    TUndoRedoItem* item = FItems->Item(FItems->Count() - 1);
    item->SetRowChange(Change);
    item->SetCell(UndoCell(0, FGrid->RowRecord(ARow)));
    // The row goes (or comes) with the cells it holds: those of other rows
    // that a sort of one column put in it are the step's, wherever they go
    // later. An added row may hold them too: one shown again under its old
    // record, kept past a lower RowCount.
    for (int c = 0; c < Width && !FAway.empty(); ++c)
        if (const TUndoCell place = UndoCell(FGrid->ColumnIdentity(c), item->GetRecord()), cell = Occupant(place);
            cell != place)
            item->ForeignCells().emplace_back(UndoCellColumn(place), cell);
    Name(item, 1);
    return item;
}

void TAdvGridUndoRedo::RegisterRowAdded(int ARow)
{
    AppendRowItem(ARow, TUndoRowChange::Added, FGrid ? FGrid->TotalColCount() : 0);
}

void TAdvGridUndoRedo::RegisterRowRemoved(int ARow)
{
    const std::vector<String> texts = FGrid ? FGrid->RecordRowTexts(ARow) : std::vector<String>();
    TUndoRedoItem* item = AppendRowItem(ARow, TUndoRowChange::Removed,
                                        std::max(FGrid ? FGrid->TotalColCount() : 0, static_cast<int>(texts.size())));
    if (!item)
        return;
    const unsigned record = item->GetRecord();
    TRowOut& out = FRowsOut[record];
    out = TRowOut();
    out.Holder = item;
    for (size_t c = 0; c < texts.size(); ++c)
        if (!texts[c].empty())
            out.Texts.emplace_back(FGrid->ColumnIdentity(static_cast<int>(c)), texts[c]);
    unsigned next = 0;
    FGrid->RealRowPlace(ARow, out.Row, next);
    out.Next = next;
}

void TAdvGridUndoRedo::RegisterColumnAdded(int ACol)
{
    if (!FGrid || ACol < 0 || ACol >= FGrid->TotalColCount())
        return;
    AppendItem(GoneCol, -1, L"", L"", false, false);
    TUndoRedoItem* item = FItems->Item(FItems->Count() - 1);
    item->SetColumnAdded(true);
    item->SetCell(UndoCell(FGrid->ColumnIdentity(ACol), 0));
}

void TAdvGridUndoRedo::Reset()
{
    FItems->Clear();
    FLevel = 0;
    FNamedCells.clear();
    FNamedRows.clear();
    FAway.clear();
    FHere.clear();
    FRowsOut.clear();
    FColumnsOut.clear();
    FJournals.clear();
}

// --- undoing and redoing ----------------------------------------------------------------------

bool TAdvGridUndoRedo::Apply(TUndoRedoItem* Item, bool Undoing)
{
    if (Item->IsMarker() || Item->GetRowChange() != TUndoRowChange::None || Item->GetColumnAdded())
        return false;
    const String& text = Undoing ? Item->GetOrigValue() : Item->GetValue();
    int col = Item->GetCol();
    int row = Item->GetRow();
    if (const TUndoCell cell = Item->GetCell()) {
        const TUndoCell place = Where(cell);
        if (place == 0)
            return false;
        col = FGrid->IdentityColumn(UndoCellColumn(place));
        if (col < 0)
            return false;
        Item->SetCol(col);
        const unsigned record = UndoCellRecord(place);
        row = FGrid->RecordPlace(record);
        // Out of sight, the change goes where the row is kept: by the grid
        // while hidden, by the history while a step has it out; a row that
        // is gone takes nothing.
        if (row <= -2)
            return FGrid->SetHiddenRecordText(record, col, text);
        if (row < 0) {
            String* kept = KeptText(place, true);
            if (kept)
                *kept = text;
            return kept != nullptr;
        }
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

bool TAdvGridUndoRedo::ApplyColumn(TUndoRedoItem* Item, bool Undoing)
{
    const unsigned column = UndoCellColumn(Item->GetCell());
    const int col = FGrid->IdentityColumn(column);
    if (Undoing) {
        if (col < 0)
            return false;
        TColumnOut out;
        out.Holder = Item;
        out.Col = col;
        out.Next = col + 1 < FGrid->TotalColCount() ? FGrid->ColumnIdentity(col + 1) : 0;
        for (int place : FGrid->PlacesInRealOrder())
            if (String text = FGrid->PlaceText(col, place); !text.empty())
                out.Texts.emplace_back(FGrid->PlaceRecord(place), std::move(text));
        if (!FGrid->TakeOutRecordColumn(col, out.Hidden))
            return false;
        FColumnsOut[column] = std::move(out);
        return true;
    }
    const auto out = FColumnsOut.find(column);
    if (col >= 0 || out == FColumnsOut.end() || out->second.Holder != Item)
        return false;
    // A follower that a lower ColCount cut off keeps its identity past the
    // columns there are: the column goes back at its own place then.
    const int next = out->second.Next != 0 ? FGrid->IdentityColumn(out->second.Next) : -1;
    const int at = next >= 0 && next < FGrid->TotalColCount() ? next : std::min(out->second.Col, FGrid->TotalColCount());
    if (!FGrid->PutBackRecordColumn(at, column, out->second.Hidden))
        return false;
    for (auto& [record, text] : out->second.Texts) {
        const int place = FGrid->RecordPlace(record);
        if (place != -1)
            FGrid->SetPlaceText(at, place, text);
        else if (String* kept = KeptText(UndoCell(column, record), true))
            *kept = std::move(text);
    }
    FColumnsOut.erase(out);
    return true;
}

void TAdvGridUndoRedo::GatherRowCells(const std::vector<TUndoRedoItem*>& Items)
{
    // Every named cell may stand in its own place again while a row still
    // takes cells of other rows.
    if (FAway.empty() &&
        std::all_of(Items.begin(), Items.end(), [](TUndoRedoItem* Item) { return Item->ForeignCells().empty(); }))
        return;
    // Each row to take out, in the step's order: those the grid holds, and
    // those already out (another step took them first), which take their
    // cells into what the history keeps of them.
    struct TLeaving {
        unsigned record;
        TUndoRedoItem* item;
        bool shown;
    };
    std::vector<TLeaving> leaving;
    std::unordered_set<unsigned> met;
    std::unordered_map<unsigned, TUndoRedoItem*> shownLeaving;
    for (TUndoRedoItem* item : Items) {
        const unsigned record = item->GetRecord();
        const bool shown = FGrid->RecordPlace(record) != -1;
        if ((shown || FRowsOut.count(record) > 0) && met.insert(record).second) {
            leaving.push_back({record, item, shown});
            if (shown)
                shownLeaving.emplace(record, item);
        }
    }
    struct TNeed {
        unsigned record;
        int col;
        TUndoCell cell;
        bool shown;
    };
    std::vector<TNeed> needs;
    const int cols = FGrid->TotalColCount();
    for (const TLeaving& row : leaving)
        for (int c = 0; c < cols; ++c) {
            const unsigned column = FGrid->ColumnIdentity(c);
            const TUndoCell cell = RowCell(row.item, column);
            if (const TUndoCell at = Where(cell); at != 0 && at != UndoCell(column, row.record))
                needs.push_back({row.record, c, cell, row.shown});
        }
    if (needs.empty())
        return;
    // Where each row stands in the table's real order.
    const std::vector<int> places = FGrid->PlacesInRealOrder();
    std::vector<unsigned> recordAt(places.size());
    std::unordered_map<unsigned, int> positionOf;
    positionOf.reserve(places.size());
    for (size_t p = 0; p < places.size(); ++p) {
        recordAt[p] = FGrid->PlaceRecord(places[p]);
        positionOf.emplace(recordAt[p], static_cast<int>(p));
    }
    const auto position = [&](unsigned Record) {
        const auto at = positionOf.find(Record);
        return at == positionOf.end() ? -1 : at->second;
    };
    // A cell in another column, or in a row out of the grid, changes places
    // with the one the row holds; one in the row's own column of the grid
    // comes in as the column closes up over the cells that leave. The cell
    // a change of places sends away may be one another row takes: that row
    // looks again, so that the order of the rows does not matter.
    std::unordered_map<TUndoCell, size_t> needOf;
    for (size_t n = 0; n < needs.size(); ++n)
        needOf.emplace(needs[n].cell, n);
    std::vector<size_t> work(needs.size());
    for (size_t n = 0; n < needs.size(); ++n)
        work[n] = needs.size() - 1 - n;
    while (!work.empty()) {
        const TNeed& need = needs[work.back()];
        work.pop_back();
        const TUndoCell home = UndoCell(FGrid->ColumnIdentity(need.col), need.record);
        const TUndoCell at = Where(need.cell);
        if (at == 0 || at == home)
            continue;
        const int atCol = FGrid->IdentityColumn(UndoCellColumn(at));
        const int atPos = position(UndoCellRecord(at));
        if (need.shown && atCol == need.col && atPos >= 0)
            continue;
        const int homePos = position(need.record);
        String* homeKept = need.shown ? nullptr : KeptText(home, true);
        if (need.shown ? homePos < 0 : homeKept == nullptr)
            continue;
        const TUndoCell occupant = Occupant(home);
        if (atCol >= 0 && atPos >= 0) {
            const int atPlace = places[static_cast<size_t>(atPos)];
            if (need.shown) {
                FGrid->RearrangeCells({TPoint(need.col, places[static_cast<size_t>(homePos)]), TPoint(atCol, atPlace)},
                                      {1, 0});
            } else {
                const String text = FGrid->PlaceText(atCol, atPlace);
                FGrid->SetPlaceText(atCol, atPlace, *homeKept);
                *homeKept = text;
            }
        } else if (String* kept = KeptText(at, true)) {
            if (need.shown) {
                const int homePlace = places[static_cast<size_t>(homePos)];
                const String text = FGrid->PlaceText(need.col, homePlace);
                FGrid->SetPlaceText(need.col, homePlace, *kept);
                *kept = text;
            } else {
                std::swap(*homeKept, *kept);
            }
        } else {
            continue;
        }
        NoteShift({home, at}, {1, 0}, {{need.cell, at, home}, {occupant, home, at}});
        Moved({{need.cell, home}, {occupant, at}});
        if (const auto other = needOf.find(occupant); other != needOf.end())
            work.push_back(other->second);
    }
    // Those left to come in within their own columns of the grid.
    std::unordered_map<int, std::vector<std::pair<unsigned, TUndoCell>>> closing;  // storage column -> (record, at)
    for (const TNeed& need : needs) {
        if (!need.shown)
            continue;
        const TUndoCell at = Where(need.cell);
        if (at != 0 && at != UndoCell(FGrid->ColumnIdentity(need.col), need.record) &&
            FGrid->IdentityColumn(UndoCellColumn(at)) == need.col && position(UndoCellRecord(at)) >= 0)
            closing[need.col].emplace_back(need.record, at);
    }
    for (const auto& [col, colNeeds] : closing) {
        const unsigned column = FGrid->ColumnIdentity(col);
        // The cell each leaving row takes in this column.
        std::unordered_map<TUndoCell, unsigned> taker;
        for (const auto& [record, item] : shownLeaving)
            taker.emplace(RowCell(item, column), record);
        // The span of rows over which the column closes up.
        int lo = static_cast<int>(places.size()), hi = -1;
        for (const auto& [record, at] : colNeeds)
            for (int p : {position(record), position(UndoCellRecord(at))}) {
                lo = std::min(lo, p);
                hi = std::max(hi, p);
            }
        // The cells in the span as they stand, each by its name (0 for one
        // the history does not know); the positions of the cells that stay,
        // of the rows that stay, and of the cell each leaving row takes.
        std::vector<TUndoCell> names;
        std::vector<char> taken;
        std::unordered_map<unsigned, int> takenAt;
        for (int p = lo; p <= hi; ++p) {
            const TUndoCell place = UndoCell(column, recordAt[static_cast<size_t>(p)]);
            const TUndoCell name = Standing(FHere, FAway, place);
            names.push_back(name);
            const auto take = name != 0 ? taker.find(name) : taker.end();
            taken.push_back(take != taker.end());
            if (take != taker.end())
                takenAt[take->second] = p;
        }
        // A leaving row whose cell is nowhere any more takes what it holds.
        for (int p = lo; p <= hi; ++p)
            if (const unsigned record = recordAt[static_cast<size_t>(p)];
                shownLeaving.count(record) > 0 && takenAt.count(record) == 0 && !taken[static_cast<size_t>(p - lo)]) {
                takenAt[record] = p;
                taken[static_cast<size_t>(p - lo)] = 1;
            }
        std::vector<int> stays, staying;
        for (int p = lo; p <= hi; ++p) {
            if (!taken[static_cast<size_t>(p - lo)])
                stays.push_back(p);
            if (shownLeaving.count(recordAt[static_cast<size_t>(p)]) == 0)
                staying.push_back(p);
        }
        if (stays.size() != staying.size())
            continue;
        // Each position and the position of the cell it gets.
        std::vector<std::pair<int, int>> assignments;
        for (size_t k = 0; k < staying.size(); ++k)
            if (staying[k] != stays[k])
                assignments.emplace_back(staying[k], stays[k]);
        for (int p = lo; p <= hi; ++p)
            if (const auto at = takenAt.find(recordAt[static_cast<size_t>(p)]); at != takenAt.end() && at->second != p)
                assignments.emplace_back(p, at->second);
        std::unordered_map<int, int> indexOf;  // position -> its index among the cells rearranged
        std::vector<TPoint> cells;
        std::vector<TUndoCell> cellPlaces;
        const auto index = [&](int p) {
            const auto [at, added] = indexOf.emplace(p, static_cast<int>(cells.size()));
            if (added) {
                cells.emplace_back(col, places[static_cast<size_t>(p)]);
                cellPlaces.push_back(UndoCell(column, recordAt[static_cast<size_t>(p)]));
            }
            return at->second;
        };
        for (const auto& [p, source] : assignments) {
            index(p);
            index(source);
        }
        std::vector<int> from(cells.size());
        for (size_t k = 0; k < from.size(); ++k)
            from[k] = static_cast<int>(k);
        std::vector<std::pair<TUndoCell, TUndoCell>> columnMoves;
        std::vector<std::array<TUndoCell, 3>> noted;
        for (const auto& [p, source] : assignments) {
            from[static_cast<size_t>(indexOf[p])] = indexOf[source];
            if (const TUndoCell name = names[static_cast<size_t>(source - lo)];
                name != 0 && (Named(name) || name != UndoCell(column, recordAt[static_cast<size_t>(source)]))) {
                columnMoves.emplace_back(name, UndoCell(column, recordAt[static_cast<size_t>(p)]));
                noted.push_back({name, UndoCell(column, recordAt[static_cast<size_t>(source)]), columnMoves.back().second});
            }
        }
        FGrid->RearrangeCells(cells, from);
        NoteShift(std::move(cellPlaces), std::move(from), std::move(noted));
        Moved(columnMoves);
    }
}

bool TAdvGridUndoRedo::PlaceText(TUndoCell Place, String& Text)
{
    const int col = FGrid->IdentityColumn(UndoCellColumn(Place));
    if (col < 0)
        return false;
    if (const int row = FGrid->RecordPlace(UndoCellRecord(Place)); row != -1) {
        Text = FGrid->PlaceText(col, row);
        return true;
    }
    if (FRowsOut.count(UndoCellRecord(Place)) == 0)
        return false;
    const String* kept = KeptText(Place, false);
    Text = kept ? *kept : String();
    return true;
}

bool TAdvGridUndoRedo::SetPlaceText(TUndoCell Place, const String& Text)
{
    const int col = FGrid->IdentityColumn(UndoCellColumn(Place));
    if (col < 0)
        return false;
    if (const int row = FGrid->RecordPlace(UndoCellRecord(Place)); row != -1) {
        FGrid->SetPlaceText(col, row, Text);
        return true;
    }
    String* kept = KeptText(Place, true);
    if (kept)
        *kept = Text;
    return kept != nullptr;
}

void TAdvGridUndoRedo::NoteShift(std::vector<TUndoCell> Places, std::vector<int> From,
                                 std::vector<std::array<TUndoCell, 3>> Names)
{
    if (!FJournal)
        return;
    TCellShift shift;
    shift.Places = std::move(Places);
    shift.From = std::move(From);
    shift.Names = std::move(Names);
    shift.At = FJournal->At;
    FJournal->Shifts.push_back(std::move(shift));
}

bool TAdvGridUndoRedo::Unshift(const TCellShift& Shift, bool Back)
{
    // Where each place's text came from, read backwards; a shift that was no
    // exchange of the places' texts is left alone.
    const size_t count = Shift.Places.size();
    std::vector<int> back(count, -1);
    for (size_t k = 0; k < count; ++k) {
        const int source = Shift.From[k];
        if (source < 0 || static_cast<size_t>(source) >= count || back[static_cast<size_t>(source)] >= 0)
            return false;
        back[static_cast<size_t>(source)] = static_cast<int>(k);
    }
    if (!Back)
        back = Shift.From;
    for (const auto& [cell, from, to] : Shift.Names)
        if (Where(cell) != (Back ? to : from))
            return false;
    std::vector<TPoint> cells;
    std::vector<String> texts;
    std::vector<TUndoCell> occupants;
    bool inGrid = true;
    for (size_t k = 0; k < count; ++k) {
        String text;
        if (!PlaceText(Shift.Places[k], text))
            return false;
        occupants.push_back(Standing(FHere, FAway, Shift.Places[k]));
        texts.push_back(std::move(text));
        const int row = FGrid->RecordPlace(UndoCellRecord(Shift.Places[k]));
        inGrid = inGrid && row != -1;
        cells.emplace_back(FGrid->IdentityColumn(UndoCellColumn(Shift.Places[k])), row);
    }
    // Within the grid the cells move whole, as they came.
    if (inGrid)
        FGrid->RearrangeCells(cells, back);
    else
        for (size_t k = 0; k < count; ++k)
            SetPlaceText(Shift.Places[k], texts[static_cast<size_t>(back[k])]);
    // Every cell the history follows moves with its text: a named one (also
    // one named since the shift was noted) and a name it gave a cell that came in.
    std::vector<std::pair<TUndoCell, TUndoCell>> moves;
    for (size_t k = 0; k < count; ++k)
        if (const size_t source = static_cast<size_t>(back[k]); source != k)
            if (const TUndoCell cell = occupants[source]; cell != 0 && (Named(cell) || cell != Shift.Places[source]))
                moves.emplace_back(cell, Shift.Places[k]);
    if (!moves.empty())
        Moved(moves);
    return true;
}

void TAdvGridUndoRedo::NoteEnd(TCellJournal& Journal)
{
    // A cell the items name is followed wherever it goes, and its text may
    // change with its own items in between: what counts is where it stands.
    // Any other text is known only by where it lies.
    std::unordered_set<TUndoCell> seen;
    for (const TCellShift& shift : Journal.Shifts) {
        for (TUndoCell place : shift.Places) {
            if (!seen.insert(place).second)
                continue;
            if (const TUndoCell occupant = Standing(FHere, FAway, place); occupant != 0 && Named(occupant)) {
                Journal.Cells.emplace_back(occupant, place);
                continue;
            }
            String text;
            if (PlaceText(place, text))
                Journal.Texts.emplace_back(place, std::move(text));
        }
        for (const auto& [cell, from, to] : shift.Names)
            Journal.Cells.emplace_back(cell, Where(cell));
    }
}

bool TAdvGridUndoRedo::AsLeft(const TCellJournal& Journal)
{
    for (const auto& [place, text] : Journal.Texts)
        if (String now; !PlaceText(place, now) || now != text)
            return false;
    for (const auto& [cell, where] : Journal.Cells)
        if (Where(cell) != where)
            return false;
    return true;
}

bool TAdvGridUndoRedo::ApplyRows(const std::vector<TUndoRedoItem*>& Items, bool TakingOut)
{
    std::vector<TRecordRowMove> rows(Items.size());
    std::vector<std::vector<String>> texts(Items.size());
    TColumnsOf columns(FGrid);
    for (size_t k = 0; k < Items.size(); ++k) {
        TRecordRowMove& row = rows[k];
        row.Record = Items[k]->GetRecord();
        row.Texts = &texts[k];
        if (TakingOut)
            continue;
        // Only the step that took a row out puts it back: another step that
        // names the row never took it, and gives back nothing.
        const auto out = FRowsOut.find(row.Record);
        if (out == FRowsOut.end() || out->second.Holder != Items[k]) {
            row.Record = 0;
            continue;
        }
        row.Next = out->second.Next;
        row.Row = out->second.Row;
        row.Hidden = out->second.Hidden;
        row.Filtered = out->second.Filtered;
        row.Level = out->second.Level;
        // Lent to the grid, and taken back where the row stays out.
        for (auto& [column, text] : out->second.Texts)
            if (const int col = columns.Of(column); col >= 0 && !text.empty()) {
                if (texts[k].size() <= static_cast<size_t>(col))
                    texts[k].resize(static_cast<size_t>(col) + 1);
                texts[k][static_cast<size_t>(col)] = std::move(text);
            }
    }
    if (TakingOut)
        FGrid->TakeOutRecordRows(rows);
    else
        FGrid->PutBackRecordRows(rows);
    bool any = false;
    for (size_t k = 0; k < Items.size(); ++k) {
        const TRecordRowMove& row = rows[k];
        if (!row.Done) {
            if (const auto out = TakingOut ? FRowsOut.end() : FRowsOut.find(row.Record); out != FRowsOut.end())
                for (auto& [column, text] : out->second.Texts)
                    if (const int col = columns.Of(column); col >= 0 && static_cast<size_t>(col) < texts[k].size() &&
                                                            text.empty())
                        text = std::move(texts[k][static_cast<size_t>(col)]);
            continue;
        }
        any = true;
        if (!TakingOut) {
            // Its text of a column a step has out stays with that column.
            for (auto& [column, text] : FRowsOut[row.Record].Texts)
                if (const auto out = FColumnsOut.find(column); out != FColumnsOut.end() && columns.Of(column) < 0)
                    out->second.Texts.emplace_back(row.Record, std::move(text));
            FRowsOut.erase(row.Record);
            continue;
        }
        TRowOut& out = FRowsOut[row.Record];
        out = TRowOut{Items[k], {}, row.Next, row.Row, row.Hidden, row.Filtered, row.Level};
        for (size_t c = 0; c < texts[k].size(); ++c)
            if (!texts[k][c].empty())
                out.Texts.emplace_back(FGrid->ColumnIdentity(static_cast<int>(c)), std::move(texts[k][c]));
    }
    return any;
}

bool TAdvGridUndoRedo::ApplyItems(int First, int End, bool Undoing)
{
    // The rows a step takes out (or puts back) go to the grid together, so
    // that it passes over its rows once for them all. A change of a cell
    // met meanwhile is written at once: into the grid while its row waits
    // to be taken out, into the history's keeping while it waits to come
    // back, as it would be one item at a time.
    std::vector<TUndoRedoItem*> rows;
    bool takingOut = false;
    bool any = false;
    // Changes of cells standing in rows the step takes out (and does not
    // put back) are not written: the rows go with whatever they hold, and
    // the step taken the other way writes every such change again after it
    // puts them back.
    std::unordered_set<unsigned> leaving;
    for (int i = First; i < End; ++i)
        if (TUndoRedoItem* item = FItems->Item(i); item->GetRowChange() != TUndoRowChange::None && TakesOut(item, Undoing))
            leaving.insert(item->GetRecord());
    for (int i = First; i < End && !leaving.empty(); ++i)
        if (TUndoRedoItem* item = FItems->Item(i); item->GetRowChange() != TUndoRowChange::None && !TakesOut(item, Undoing))
            leaving.erase(item->GetRecord());
    TUndoRedoItem* focus = nullptr;
    // What the last run the other way did to cells, made the other way
    // where this run mirrors it, if nothing moved those cells since: what
    // it did before it took rows out, once this run has put them back, and
    // what it did after it put rows back, before this run takes them out
    // (and gathers anew). Each run is so the exact reverse of the one
    // before it, whatever rows it takes out and puts back in between.
    const TUndoRedoItem* step = FItems->Item(First);
    std::vector<TCellShift> before;
    int mirror = 0;
    TCellJournal journal;
    journal.Undoing = Undoing;
    if (const auto last = FJournals.find(step); last != FJournals.end()) {
        if (last->second.Undoing != Undoing && AsLeft(last->second)) {
            before = std::move(last->second.Shifts);
            mirror = 2 * last->second.Flushes - 1;
        }
        FJournals.erase(last);
    }
    FJournal = &journal;
    const auto mirrorUpTo = [&](int At, bool All = false) {
        journal.At = At;
        for (; !before.empty() && (All || mirror - before.back().At <= At); before.pop_back())
            if (TCellShift& shift = before.back(); Unshift(shift, !shift.Back)) {
                any = true;
                shift.Back = !shift.Back;
                shift.At = At;
                journal.Shifts.push_back(std::move(shift));
            }
    };
    const auto flush = [&] {
        if (rows.empty())
            return;
        mirrorUpTo(2 * journal.Flushes);
        if (takingOut)
            GatherRowCells(rows);
        any = ApplyRows(rows, takingOut) || any;
        mirrorUpTo(2 * journal.Flushes++ + 1);
        rows.clear();
    };
    for (int k = 0; k < End - First; ++k) {
        TUndoRedoItem* item = FItems->Item(Undoing ? End - 1 - k : First + k);
        if (item->IsMarker())
            continue;
        // A column goes (or comes) between the rows before it and the cells after it.
        if (item->GetColumnAdded()) {
            flush();
            any = ApplyColumn(item, Undoing) || any;
            continue;
        }
        if (item->GetRowChange() == TUndoRowChange::None) {
            const TUndoCell cell = item->GetCell();
            if (cell != 0 && !leaving.empty() && Where(cell) == cell && leaving.count(UndoCellRecord(cell)) > 0)
                continue;
            if (Apply(item, Undoing)) {
                any = true;
                if (cell == 0 || FGrid->RecordPlace(UndoCellRecord(Where(cell))) >= 0)
                    focus = item;
            }
            continue;
        }
        const bool out = TakesOut(item, Undoing);
        if (out != takingOut)
            flush();
        takingOut = out;
        rows.push_back(item);
    }
    flush();
    mirrorUpTo(2 * journal.Flushes, true);
    FJournal = nullptr;
    if (!journal.Shifts.empty()) {
        NoteEnd(journal);
        FJournals.emplace(step, std::move(journal));
    }
    if (focus)
        FocusChange(FGrid, focus);
    return any;
}

bool TAdvGridUndoRedo::Applies(TUndoRedoItem* Item, bool Undoing) const
{
    if (!FGrid || Item->IsMarker())
        return false;
    if (Item->GetColumnAdded()) {
        const unsigned column = UndoCellColumn(Item->GetCell());
        const bool there = FGrid->IdentityColumn(column) >= 0;
        const auto out = FColumnsOut.find(column);
        return Undoing ? there : !there && out != FColumnsOut.end() && out->second.Holder == Item;
    }
    if (Item->GetRowChange() != TUndoRowChange::None) {
        const unsigned record = Item->GetRecord();
        const int place = FGrid->RecordPlace(record);
        if (TakesOut(Item, Undoing))
            return place != -1;
        const auto out = FRowsOut.find(record);
        return place == -1 && out != FRowsOut.end() && out->second.Holder == Item;
    }
    const TUndoCell cell = Item->GetCell();
    if (cell == 0) {
        const int col = Item->GetCol();
        return col >= 0 && col < FGrid->TotalColCount() && Item->GetRow() >= 0 && Item->GetRow() < FGrid->GetRowCount();
    }
    const TUndoCell place = Where(cell);
    if (place == 0 || FGrid->IdentityColumn(UndoCellColumn(place)) < 0)
        return false;
    const unsigned record = UndoCellRecord(place);
    return FGrid->RecordPlace(record) != -1 || FRowsOut.count(record) > 0;
}

int TAdvGridUndoRedo::StepBelow(int Level) const
{
    int first = Level - 1;
    // Back to its start; a stop that came alone takes back what came after
    // the step before it.
    if (FItems->Item(first)->GetSequenceStop())
        while (first > 0 && !FItems->Item(first)->GetSequenceStart() && !FItems->Item(first - 1)->GetSequenceStop())
            --first;
    return first;
}

int TAdvGridUndoRedo::StepAbove(int Level) const
{
    int end = Level + 1;
    // Up to its stop; a sequence still recording is redone a change at a
    // time, as undo takes it.
    if (FItems->Item(Level)->GetSequenceStart())
        for (int i = end; i < FItems->Count() && end == Level + 1; ++i)
            if (FItems->Item(i)->GetSequenceStop())
                end = i + 1;
    // A stop that came without a start ends a step from the end of the step
    // before it, as StepBelow takes it back.
    if (Level == 0 || FItems->Item(Level - 1)->GetSequenceStop())
        for (int i = Level; i < FItems->Count() && !FItems->Item(i)->GetSequenceStart(); ++i)
            if (FItems->Item(i)->GetSequenceStop())
                return i + 1;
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
    if (wrote && last->GetRowChange() == TUndoRowChange::None && !last->GetColumnAdded() &&
        last->GetRow() < FGrid->GetRowCount())
        FGrid->RepaintCell(FGrid->GetCol(), last->GetRow());
}

void TAdvGridUndoRedo::RedoStep()
{
    TUndoRedoItem* next = FItems->Item(FLevel);
    // Up to and past the stop marker.
    const int end = StepAbove(FLevel);
    const bool wrote = ApplyItems(FLevel, end, false);
    const bool sequence = next->GetSequenceStart() || end - FLevel > 1;
    FLevel = end;
    if (sequence) {
        FGrid->Invalidate();
        return;
    }
    if (wrote && next->GetRowChange() == TUndoRowChange::None && !next->GetColumnAdded())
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
    StorageColumnMoved(FromIndex, ToIndex);
    TStringGrid::ColumnMoved(FromIndex, ToIndex);
}

// --- the identities of columns, and the moves of cells -----------------------------------

void TBaseGrid::GrowColumnIds(int Count)
{
    while (static_cast<int>(FColumnIds.size()) < Count) {
        FColumnIds.push_back(++FLastColumnId);
        if (FColumnOfIdMade)
            FColumnOfId.emplace(FLastColumnId, static_cast<int>(FColumnIds.size()) - 1);
    }
}

unsigned TBaseGrid::ColumnIdentity(int ACol)
{
    if (ACol < 0)
        return 0;
    GrowColumnIds(ACol + 1);
    return FColumnIds[static_cast<size_t>(ACol)];
}

int TBaseGrid::IdentityColumn(unsigned Column)
{
    if (Column == 0)
        return -1;
    if (!FColumnOfIdMade) {
        FColumnOfId.clear();
        for (size_t c = 0; c < FColumnIds.size(); ++c)
            FColumnOfId.emplace(FColumnIds[c], static_cast<int>(c));
        FColumnOfIdMade = true;
    }
    const auto at = FColumnOfId.find(Column);
    return at == FColumnOfId.end() ? -1 : at->second;
}

void TBaseGrid::StorageColumnMoved(int From, int To)
{
    if (From == To || From < 0 || To < 0)
        return;
    GrowColumnIds(std::max(From, To) + 1);
    const unsigned moved = FColumnIds[static_cast<size_t>(From)];
    FColumnIds.erase(FColumnIds.begin() + From);
    FColumnIds.insert(FColumnIds.begin() + To, moved);
    FColumnOfIdMade = false;
}

void TBaseGrid::StorageColumnsSwapped(int A, int B)
{
    if (A == B || A < 0 || B < 0)
        return;
    GrowColumnIds(std::max(A, B) + 1);
    std::swap(FColumnIds[static_cast<size_t>(A)], FColumnIds[static_cast<size_t>(B)]);
    FColumnOfIdMade = false;
}

void TBaseGrid::StorageColumnsInserted(int At, int Count)
{
    if (Count <= 0 || At < 0 || At >= static_cast<int>(FColumnIds.size()))
        return;
    std::vector<unsigned> added(static_cast<size_t>(Count));
    for (unsigned& id : added)
        id = ++FLastColumnId;
    FColumnIds.insert(FColumnIds.begin() + At, added.begin(), added.end());
    FColumnOfIdMade = false;
}

void TBaseGrid::StorageColumnsRemoved(int At, int Count)
{
    if (Count <= 0 || At < 0 || At >= static_cast<int>(FColumnIds.size()))
        return;
    const int end = std::min(At + Count, static_cast<int>(FColumnIds.size()));
    FColumnIds.erase(FColumnIds.begin() + At, FColumnIds.begin() + end);
    FColumnOfIdMade = false;
}

void TBaseGrid::StorageColumnIdentity(int ACol, unsigned Column)
{
    if (ACol < 0 || Column == 0)
        return;
    GrowColumnIds(ACol + 1);
    FColumnIds[static_cast<size_t>(ACol)] = Column;
    FColumnOfIdMade = false;
}

bool TBaseGrid::HistoryFollows() const
{
    return FUndoRedo && FUndoRedo->Follows();
}

void TBaseGrid::NoteCellMoves(const std::vector<TUndoCellMove>& Moves)
{
    if (HistoryFollows() && !Moves.empty())
        FUndoRedo->CellsMoved(Moves);
}

// --- cells at places ---------------------------------------------------------------------------

std::vector<int> TBaseGrid::PlacesInRealOrder()
{
    std::vector<int> places(static_cast<size_t>(std::max(GetRowCount(), 0)));
    for (size_t r = 0; r < places.size(); ++r)
        places[r] = static_cast<int>(r);
    return places;
}

unsigned TBaseGrid::PlaceRecord(int Place)
{
    return Place >= 0 ? RowRecord(Place) : 0;
}

String TBaseGrid::PlaceText(int ACol, int Place)
{
    return Place >= 0 ? GetRawCell(ACol, Place) : String();
}

void TBaseGrid::SetPlaceText(int ACol, int Place, const String& Text)
{
    if (Place >= 0)
        SetRawCell(ACol, Place, Text);
}

void TBaseGrid::RearrangeCells(const std::vector<TPoint>& Cells, const std::vector<int>& From)
{
    std::vector<String> texts;
    std::vector<TObject*> objects;
    for (const TPoint& cell : Cells) {
        texts.push_back(cell.y >= 0 ? GetRawCell(cell.x, cell.y) : String());
        objects.push_back(cell.y >= 0 ? GetRawObject(cell.x, cell.y) : nullptr);
    }
    for (size_t k = 0; k < Cells.size(); ++k)
        if (const TPoint& cell = Cells[k]; cell.y >= 0 && From[k] != static_cast<int>(k)) {
            SetRawCell(cell.x, cell.y, texts[static_cast<size_t>(From[k])]);
            SetRawObject(cell.x, cell.y, objects[static_cast<size_t>(From[k])]);
        }
}

void TBaseGrid::Notification(TComponent* AComponent, TOperation Operation)
{
    TStringGrid::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FUndoRedo)
        FUndoRedo = nullptr;
}
