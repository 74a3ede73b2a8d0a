// Undo and redo of cell text changes, and the base cell checker.
#include "BaseGridUndo.h"
#include "BaseGrid.h"
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

// No storage column: the change's column was removed, or the item is a whole row's.
constexpr int GoneCol = -1;

// Names the history gives cells that came into a place with none known:
// records with the top bit set, which the grid's records, counted up from
// 1, never reach.
constexpr unsigned AliasBit = 0x80000000u;

// Whether undoing (or redoing) a whole row's item takes its row out.
bool TakesOut(const TUndoRedoItem* Item, bool Undoing)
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

// Every row of the table in real order (places as RecordPlace names them),
// the record of each, and the position of each record.
struct TTable {
    std::vector<int> places;
    std::vector<unsigned> records;
    std::unordered_map<unsigned, int> position;
    explicit TTable(TBaseGrid* Grid) : places(Grid->PlacesInRealOrder())
    {
        records.reserve(places.size());
        position.reserve(places.size());
        for (int place : places) {
            records.push_back(Grid->PlaceRecord(place));
            position.emplace(records.back(), static_cast<int>(records.size()) - 1);
        }
    }
    int Of(unsigned Record) const
    {
        const auto at = position.find(Record);
        return at == position.end() ? -1 : at->second;
    }
};

} // namespace

// A cell is known by its column's identity and the record of the row it
// came with. Cells that moved while the rows stayed are followed here, every
// one of them while the history holds items, so that each place's cell is
// known; a cell whose text went into another stands nowhere.
struct TAdvGridUndoRedo::TImpl {
    explicit TImpl(TAdvGridUndoRedo& Owner) : U(Owner) {}

    // Where a cell a row took out goes back in its column: before the cell
    // Next (0: last), those before one cell in the order they stood.
    struct TAnchor {
        unsigned Column = 0;
        TUndoCell Next = 0;
        int Order = 0;
    };
    // A row the history keeps while it is out of the grid: the item whose
    // step took it out (only that step puts it back), its texts by column
    // identity, where it stood among all rows (its place in real order, the
    // record of the row after it, 0 when last), how it was hidden, and where
    // its cells go back in the columns whose cells it took from other rows.
    struct TRowOut {
        const TUndoRedoItem* Holder = nullptr;
        std::vector<std::pair<unsigned, String>> Texts;
        std::vector<TAnchor> Anchors;
        unsigned Next = 0;
        int Row = 0;
        bool Hidden = false;
        bool Filtered = false;
        int Level = 0;
    };
    // A column the history keeps while it is out of the grid, as a row is:
    // its texts by record, its storage column, the identity of the column
    // after it (0 when last) and whether it was hidden.
    struct TColumnOut {
        const TUndoRedoItem* Holder = nullptr;
        std::vector<std::pair<unsigned, String>> Texts;
        unsigned Next = 0;
        int Col = 0;
        bool Hidden = false;
    };

    TAdvGridUndoRedo& U;
    // Cells standing elsewhere than their own place (0: nowhere), and for
    // such places the cell standing there.
    std::unordered_map<TUndoCell, TUndoCell> Away;
    std::unordered_map<TUndoCell, TUndoCell> Here;
    unsigned LastAlias = 0;
    std::unordered_map<unsigned, TRowOut> RowsOut;
    std::unordered_map<unsigned, TColumnOut> ColumnsOut;

    TBaseGrid* Grid() const { return U.FGrid; }
    TUndoRedoItem* Item(int Index) const { return U.FItems->Item(Index); }
    int Count() const { return U.FItems->Count(); }

    void Clear()
    {
        Away.clear();
        Here.clear();
        RowsOut.clear();
        ColumnsOut.clear();
    }

    TUndoCell Where(TUndoCell Cell) const
    {
        const auto away = Away.find(Cell);
        return away == Away.end() ? Cell : away->second;
    }

    // The cell standing at a place; one not known gets a name of its own.
    TUndoCell Occupant(TUndoCell Place)
    {
        if (const auto here = Here.find(Place); here != Here.end())
            return here->second;
        if (Away.count(Place) == 0)
            return Place;
        const TUndoCell alias = UndoCell(UndoCellColumn(Place), AliasBit | ++LastAlias);
        Away.emplace(alias, Place);
        Here.emplace(Place, alias);
        return alias;
    }

    // The cells given moved all at once (to 0: nowhere); a cell that stays
    // where one comes is written over and stands nowhere.
    void Moved(const std::vector<std::pair<TUndoCell, TUndoCell>>& Moves)
    {
        std::unordered_set<TUndoCell> moving;
        for (const auto& [cell, to] : Moves) {
            moving.insert(cell);
            if (const auto here = Here.find(Where(cell)); here != Here.end() && here->second == cell)
                Here.erase(here);
        }
        for (const auto& [cell, to] : Moves) {
            if (to != 0) {
                const auto here = Here.find(to);
                const TUndoCell there = here != Here.end() ? here->second : Away.count(to) == 0 ? to : 0;
                if (there != 0 && moving.count(there) == 0) {
                    Away[there] = 0;
                    if (here != Here.end())
                        Here.erase(here);
                }
            }
            if (to == cell) {
                Away.erase(cell);
                continue;
            }
            Away[cell] = to;
            if (to != 0)
                Here[to] = cell;
        }
    }

    String* KeptText(TUndoCell Place, bool Make)
    {
        const auto out = RowsOut.find(UndoCellRecord(Place));
        if (out == RowsOut.end())
            return nullptr;
        const unsigned column = UndoCellColumn(Place);
        auto& texts = out->second.Texts;
        for (auto& [c, text] : texts)
            if (c == column)
                return &text;
        if (!Make)
            return nullptr;
        // Room for every column at once: undo writes a cut's cleared texts back
        // one cell at a time, and growing by a little each time costs the
        // platform's heap a search past every block a large cut freed.
        if (texts.size() == texts.capacity())
            texts.reserve(std::max(texts.size() + 1, static_cast<size_t>(std::max(Grid()->TotalColCount(), 0))));
        texts.emplace_back(column, String());
        return &texts.back().second;
    }

    // Gives storage column Col, over the table's positions Lo .. Lo + size - 1,
    // each position the cell of position From[k], text, object and name.
    void Rezip(int Col, unsigned Column, const TTable& Table, int Lo, const std::vector<int>& From)
    {
        std::vector<TPoint> cells;
        std::vector<int> from;
        std::unordered_map<int, int> index;
        const auto indexOf = [&](int Position) {
            const auto [at, added] = index.emplace(Position, static_cast<int>(cells.size()));
            if (added) {
                cells.emplace_back(Col, Table.places[static_cast<size_t>(Position)]);
                from.push_back(at->second);
            }
            return at->second;
        };
        std::vector<std::pair<TUndoCell, TUndoCell>> moves;
        for (size_t k = 0; k < From.size(); ++k) {
            const int to = Lo + static_cast<int>(k);
            const int source = From[k];
            if (source == to)
                continue;
            const int target = indexOf(to);
            from[static_cast<size_t>(target)] = indexOf(source);
            moves.emplace_back(Occupant(UndoCell(Column, Table.records[static_cast<size_t>(source)])),
                               UndoCell(Column, Table.records[static_cast<size_t>(to)]));
        }
        if (cells.empty())
            return;
        Grid()->RearrangeCells(cells, from);
        Moved(moves);
    }

    // Before rows a paste or drop added go out again: in each column where
    // a sort put their own cells in other rows, each row takes its own cell
    // into itself and the cells of the rows that stay close up over them,
    // as a column's cells would had the rows been taken out before the
    // sort. Each row notes where its cell stood, so that putting it back
    // opens the column there again.
    void CloseUp(const std::vector<TUndoRedoItem*>& Items, std::vector<std::vector<TAnchor>>& Anchors)
    {
        if (Away.empty())
            return;
        TBaseGrid* grid = Grid();
        std::vector<int> detached;
        for (int c = 0, n = grid->TotalColCount(); c < n; ++c) {
            const unsigned column = grid->ColumnIdentity(c);
            if (std::any_of(Items.begin(), Items.end(), [&](const TUndoRedoItem* Item) {
                    return Item->GetRowChange() == TUndoRowChange::Added &&
                           Away.count(UndoCell(column, Item->GetRecord())) > 0;
                }))
                detached.push_back(c);
        }
        if (detached.empty())
            return;
        const TTable table(grid);
        // The rows leaving, each once: its entry among the items and position.
        std::vector<std::pair<size_t, int>> leaving;
        std::unordered_set<int> rowsOut;
        for (size_t k = 0; k < Items.size(); ++k)
            if (const int p = table.Of(Items[k]->GetRecord()); p >= 0 && rowsOut.insert(p).second)
                leaving.emplace_back(k, p);
        if (leaving.empty())
            return;
        std::vector<int> rowPositions;
        for (const auto& [k, p] : leaving)
            rowPositions.push_back(p);
        std::sort(rowPositions.begin(), rowPositions.end());
        for (int c : detached) {
            const unsigned column = grid->ColumnIdentity(c);
            // The position each row takes its cell from: its own cell's,
            // where that stands in this column; else its own row's, or one
            // of another leaving row that no own cell claimed.
            std::vector<int> from(leaving.size(), -1);
            std::unordered_set<int> claimed;
            for (size_t i = 0; i < leaving.size(); ++i) {
                const TUndoCell at = Where(UndoCell(column, Items[leaving[i].first]->GetRecord()));
                if (at == 0 || UndoCellColumn(at) != column)
                    continue;
                if (const int q = table.Of(UndoCellRecord(at)); q >= 0 && claimed.insert(q).second)
                    from[i] = q;
            }
            size_t spare = 0;
            for (size_t i = 0; i < leaving.size(); ++i) {
                if (from[i] >= 0)
                    continue;
                int q = leaving[i].second;
                while (claimed.count(q) > 0 && spare < rowPositions.size())
                    q = rowPositions[spare++];
                claimed.insert(q);
                from[i] = q;
            }
            int lo = rowPositions.front(), hi = rowPositions.back();
            for (int q : from) {
                lo = std::min(lo, q);
                hi = std::max(hi, q);
            }
            std::vector<int> shift(static_cast<size_t>(hi - lo + 1));
            std::vector<int> staying, kept;
            for (int t = lo; t <= hi; ++t) {
                if (rowsOut.count(t) == 0)
                    staying.push_back(t);
                if (claimed.count(t) == 0)
                    kept.push_back(t);
            }
            for (size_t j = 0; j < staying.size() && j < kept.size(); ++j)
                shift[static_cast<size_t>(staying[j] - lo)] = kept[j];
            // The first cell that stays after each position of the span.
            const int total = static_cast<int>(table.places.size());
            std::vector<int> nextKept(shift.size());
            for (int t = hi, next = hi + 1 < total ? hi + 1 : total; t >= lo; --t) {
                nextKept[static_cast<size_t>(t - lo)] = next;
                if (claimed.count(t) == 0)
                    next = t;
            }
            for (size_t i = 0; i < leaving.size(); ++i) {
                shift[static_cast<size_t>(leaving[i].second - lo)] = from[i];
                const int next = nextKept[static_cast<size_t>(from[i] - lo)];
                Anchors[leaving[i].first].push_back(
                    {column, next < total ? Occupant(UndoCell(column, table.records[static_cast<size_t>(next)])) : 0,
                     from[i]});
            }
            Rezip(c, column, table, lo, shift);
        }
    }

    // After rows came back: each cell a row took from its column goes
    // back before the cell it stood before, while that stands in the column.
    void Reopen(const std::vector<unsigned>& Records, const std::vector<std::vector<TAnchor>>& Anchors)
    {
        std::unordered_map<unsigned, std::vector<std::pair<unsigned, TAnchor>>> byColumn;
        for (size_t k = 0; k < Records.size(); ++k)
            for (const TAnchor& anchor : Anchors[k])
                byColumn[anchor.Column].emplace_back(Records[k], anchor);
        if (byColumn.empty())
            return;
        TBaseGrid* grid = Grid();
        const TTable table(grid);
        const int total = static_cast<int>(table.places.size());
        for (auto& [column, movers] : byColumn) {
            const int col = grid->IdentityColumn(column);
            if (col < 0)
                continue;
            // Each mover's row and the position it goes before.
            struct TMover {
                int row, before, order;
            };
            std::vector<TMover> valid;
            std::unordered_set<int> rows;
            for (const auto& [record, anchor] : movers)
                if (const int p = table.Of(record); p >= 0)
                    rows.insert(p);
            for (const auto& [record, anchor] : movers) {
                const int p = table.Of(record);
                int before = total;
                if (anchor.Next != 0) {
                    const TUndoCell at = Where(anchor.Next);
                    before = at != 0 && UndoCellColumn(at) == column ? table.Of(UndoCellRecord(at)) : -1;
                }
                if (p >= 0 && before >= 0 && rows.count(before) == 0)
                    valid.push_back({p, before, anchor.Order});
                else
                    rows.erase(p);
            }
            if (valid.empty())
                continue;
            std::sort(valid.begin(), valid.end(),
                      [](const TMover& a, const TMover& b) { return a.before != b.before ? a.before < b.before : a.order < b.order; });
            int lo = total, hi = -1;
            for (const TMover& m : valid) {
                lo = std::min({lo, m.row, m.before});
                hi = std::max({hi, m.row, std::min(m.before, total - 1)});
            }
            std::vector<int> order;
            size_t m = 0;
            for (int t = lo; t <= hi; ++t) {
                for (; m < valid.size() && valid[m].before == t; ++m)
                    order.push_back(valid[m].row);
                if (rows.count(t) == 0)
                    order.push_back(t);
            }
            for (; m < valid.size(); ++m)
                order.push_back(valid[m].row);
            if (order.size() == static_cast<size_t>(hi - lo + 1))
                Rezip(col, column, table, lo, order);
        }
    }

    // Writes the item's old (Undoing) or new text into its cell; false when
    // it had nowhere to go.
    bool Apply(TUndoRedoItem* Item, bool Undoing)
    {
        TBaseGrid* grid = Grid();
        const String& text = Undoing ? Item->GetOrigValue() : Item->GetValue();
        int col = Item->GetCol();
        int row = Item->GetRow();
        if (const TUndoCell cell = Item->GetCell()) {
            const TUndoCell place = Where(cell);
            if (place == 0)
                return false;
            col = grid->IdentityColumn(UndoCellColumn(place));
            if (col < 0)
                return false;
            Item->SetCol(col);
            const unsigned record = UndoCellRecord(place);
            row = grid->RecordPlace(record);
            // Out of sight, the change goes where the row is kept: by the grid
            // while hidden, by the history while a step has it out; a row that
            // is gone takes nothing.
            if (row <= -2)
                return grid->SetHiddenRecordText(record, col, text);
            if (row < 0) {
                String* kept = KeptText(place, true);
                if (kept)
                    *kept = text;
                return kept != nullptr;
            }
            Item->SetRow(row);
        }
        // A change recorded for a cell the grid no longer has cannot be put back.
        if (col < 0 || row < 0 || col >= grid->TotalColCount() || row >= grid->GetRowCount())
            return false;
        const TAdvGridUndoRedoEvent& event = Undoing ? U.OnUndo : U.OnRedo;
        // A cell that came under a merged block since keeps its own text behind
        // the block: that is the text the change made, not the block's.
        const bool behindBlock = grid->IsMergedNonBaseCell(col, row);
        if (event)
            event(&U, grid, col, row, behindBlock ? grid->GetRawCell(col, row) : grid->GetCellText(col, row), text);
        if (behindBlock)
            grid->SetRawCell(col, row, text);
        else
            grid->SetCellText(col, row, text);
        return true;
    }

    // Takes a column item's column out, or puts it back; false when it had no place.
    bool ApplyColumn(TUndoRedoItem* Item, bool Undoing)
    {
        TBaseGrid* grid = Grid();
        const unsigned column = UndoCellColumn(Item->GetCell());
        const int col = grid->IdentityColumn(column);
        if (Undoing) {
            if (col < 0)
                return false;
            TColumnOut out;
            out.Holder = Item;
            out.Col = col;
            out.Next = col + 1 < grid->TotalColCount() ? grid->ColumnIdentity(col + 1) : 0;
            for (int place : grid->PlacesInRealOrder())
                if (String text = grid->PlaceText(col, place); !text.empty())
                    out.Texts.emplace_back(grid->PlaceRecord(place), std::move(text));
            if (!grid->TakeOutRecordColumn(col, out.Hidden))
                return false;
            ColumnsOut[column] = std::move(out);
            return true;
        }
        const auto out = ColumnsOut.find(column);
        if (col >= 0 || out == ColumnsOut.end() || out->second.Holder != Item)
            return false;
        // A follower that a lower ColCount cut off keeps its identity past the
        // columns there are: the column goes back at its own place then.
        const int next = out->second.Next != 0 ? grid->IdentityColumn(out->second.Next) : -1;
        const int at = next >= 0 && next < grid->TotalColCount() ? next : std::min(out->second.Col, grid->TotalColCount());
        if (!grid->PutBackRecordColumn(at, column, out->second.Hidden))
            return false;
        for (auto& [record, text] : out->second.Texts) {
            const int place = grid->RecordPlace(record);
            if (place != -1)
                grid->SetPlaceText(at, place, text);
            else if (String* kept = KeptText(UndoCell(column, record), true))
                *kept = std::move(text);
        }
        ColumnsOut.erase(out);
        return true;
    }

    // Takes the items' rows out, or puts them back, in the order given;
    // false when none had a place.
    bool ApplyRows(const std::vector<TUndoRedoItem*>& Items, bool TakingOut)
    {
        TBaseGrid* grid = Grid();
        std::vector<TRecordRowMove> rows(Items.size());
        std::vector<std::vector<String>> texts(Items.size());
        std::vector<std::vector<TAnchor>> anchors(Items.size());
        TColumnsOf columns(grid);
        if (TakingOut)
            CloseUp(Items, anchors);
        for (size_t k = 0; k < Items.size(); ++k) {
            TRecordRowMove& row = rows[k];
            row.Record = Items[k]->GetRecord();
            row.Texts = &texts[k];
            if (TakingOut)
                continue;
            // Only the step that took a row out puts it back: another step that
            // names the row never took it, and gives back nothing.
            const auto out = RowsOut.find(row.Record);
            if (out == RowsOut.end() || out->second.Holder != Items[k]) {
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
        // Room for the texts of each shown row is taken before the grid frees
        // the rows: after, the platform's heap searches past every block they
        // freed for each new one, which made taking many rows out quadratic.
        std::vector<std::vector<std::pair<unsigned, String>>> kept(TakingOut ? Items.size() : 0);
        for (size_t k = 0; k < kept.size(); ++k)
            if (const int place = grid->RecordPlace(Items[k]->GetRecord()); place >= 0) {
                size_t filled = 0;
                for (int c = 0, n = grid->TotalColCount(); c < n; ++c)
                    filled += grid->GetRawCell(c, place).empty() ? 0 : 1;
                kept[k].reserve(filled);
            }
        if (TakingOut)
            grid->TakeOutRecordRows(rows);
        else
            grid->PutBackRecordRows(rows);
        bool any = false;
        std::vector<unsigned> back;
        std::vector<std::vector<TAnchor>> backAnchors;
        for (size_t k = 0; k < Items.size(); ++k) {
            const TRecordRowMove& row = rows[k];
            if (!row.Done) {
                if (const auto out = TakingOut ? RowsOut.end() : RowsOut.find(row.Record); out != RowsOut.end())
                    for (auto& [column, text] : out->second.Texts)
                        if (const int col = columns.Of(column);
                            col >= 0 && static_cast<size_t>(col) < texts[k].size() && text.empty())
                            text = std::move(texts[k][static_cast<size_t>(col)]);
                continue;
            }
            any = true;
            if (!TakingOut) {
                TRowOut& out = RowsOut[row.Record];
                // Its text of a column a step has out stays with that column.
                for (auto& [column, text] : out.Texts)
                    if (const auto kept = ColumnsOut.find(column); kept != ColumnsOut.end() && columns.Of(column) < 0)
                        kept->second.Texts.emplace_back(row.Record, std::move(text));
                if (!out.Anchors.empty()) {
                    back.push_back(row.Record);
                    backAnchors.push_back(std::move(out.Anchors));
                }
                RowsOut.erase(row.Record);
                continue;
            }
            TRowOut& out = RowsOut[row.Record];
            out = TRowOut{Items[k], {}, std::move(anchors[k]), row.Next, row.Row, row.Hidden, row.Filtered, row.Level};
            out.Texts = std::move(kept[k]);
            for (size_t c = 0; c < texts[k].size(); ++c)
                if (!texts[k][c].empty())
                    out.Texts.emplace_back(grid->ColumnIdentity(static_cast<int>(c)), std::move(texts[k][c]));
        }
        if (!back.empty())
            Reopen(back, backAnchors);
        return any;
    }

    // Applies items First .. End - 1, last first when undoing; false when
    // none had a place.
    bool ApplyItems(int First, int End, bool Undoing)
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
            if (TUndoRedoItem* item = Item(i); item->GetRowChange() != TUndoRowChange::None && TakesOut(item, Undoing))
                leaving.insert(item->GetRecord());
        for (int i = First; i < End && !leaving.empty(); ++i)
            if (TUndoRedoItem* item = Item(i); item->GetRowChange() != TUndoRowChange::None && !TakesOut(item, Undoing))
                leaving.erase(item->GetRecord());
        TUndoRedoItem* focus = nullptr;
        const auto flush = [&] {
            if (!rows.empty())
                any = ApplyRows(rows, takingOut) || any;
            rows.clear();
        };
        for (int k = 0; k < End - First; ++k) {
            TUndoRedoItem* item = Item(Undoing ? End - 1 - k : First + k);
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
                    if (cell == 0 || Grid()->RecordPlace(UndoCellRecord(Where(cell))) >= 0)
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
        if (focus)
            FocusChange(Grid(), focus);
        return any;
    }

    // Whether applying the item would find a place for it.
    bool Applies(TUndoRedoItem* Item, bool Undoing) const
    {
        TBaseGrid* grid = Grid();
        if (!grid || Item->IsMarker())
            return false;
        if (Item->GetColumnAdded()) {
            const unsigned column = UndoCellColumn(Item->GetCell());
            const bool there = grid->IdentityColumn(column) >= 0;
            const auto out = ColumnsOut.find(column);
            return Undoing ? there : !there && out != ColumnsOut.end() && out->second.Holder == Item;
        }
        if (Item->GetRowChange() != TUndoRowChange::None) {
            const unsigned record = Item->GetRecord();
            const int place = grid->RecordPlace(record);
            if (TakesOut(Item, Undoing))
                return place != -1;
            const auto out = RowsOut.find(record);
            return place == -1 && out != RowsOut.end() && out->second.Holder == Item;
        }
        const TUndoCell cell = Item->GetCell();
        if (cell == 0) {
            const int col = Item->GetCol();
            return col >= 0 && col < grid->TotalColCount() && Item->GetRow() >= 0 && Item->GetRow() < grid->GetRowCount();
        }
        const TUndoCell place = Where(cell);
        if (place == 0 || grid->IdentityColumn(UndoCellColumn(place)) < 0)
            return false;
        const unsigned record = UndoCellRecord(place);
        return grid->RecordPlace(record) != -1 || RowsOut.count(record) > 0;
    }

    // The first item of the step that ends at Level (undoing), or the end
    // of the step that starts there.
    int StepEdge(int Level, bool Undoing) const
    {
        if (Undoing) {
            int first = Level - 1;
            // Back to its start; a stop that came alone takes back what came
            // after the step before it.
            if (Item(first)->GetSequenceStop())
                while (first > 0 && !Item(first)->GetSequenceStart() && !Item(first - 1)->GetSequenceStop())
                    --first;
            return first;
        }
        int end = Level + 1;
        // Up to its stop; a sequence still recording is redone a change at a
        // time, as undo takes it.
        if (Item(Level)->GetSequenceStart())
            for (int i = end; i < Count() && end == Level + 1; ++i)
                if (Item(i)->GetSequenceStop())
                    end = i + 1;
        // A stop that came without a start ends a step from the end of the step
        // before it, as undo takes it back.
        if (Level == 0 || Item(Level - 1)->GetSequenceStop())
            for (int i = Level; i < Count() && !Item(i)->GetSequenceStart(); ++i)
                if (Item(i)->GetSequenceStop())
                    return i + 1;
        return end;
    }

    // Level goes past steps whose changes all have nowhere to go (a step of
    // markers alone is not such a step), so that the next undo (redo)
    // changes something.
    void PassDeadSteps(bool Undoing)
    {
        while (Undoing ? U.FLevel > 0 && Count() >= U.FLevel : U.FLevel < Count()) {
            const int edge = StepEdge(U.FLevel, Undoing);
            const int first = Undoing ? edge : U.FLevel, end = Undoing ? U.FLevel : edge;
            bool changes = false;
            for (int i = first; i < end; ++i) {
                if (Item(i)->IsMarker())
                    continue;
                if (Applies(Item(i), Undoing))
                    return;
                changes = true;
            }
            if (!changes)
                return;
            U.FLevel = edge;
        }
    }

    void Step(bool Undoing)
    {
        TBaseGrid* grid = Grid();
        const int edge = StepEdge(U.FLevel, Undoing);
        const int first = Undoing ? edge : U.FLevel, end = Undoing ? U.FLevel : edge;
        TUndoRedoItem* item = Item(Undoing ? end - 1 : first);
        const bool wrote = ApplyItems(first, end, Undoing);
        U.FLevel = edge;
        if (Undoing ? item->GetSequenceStop() : item->GetSequenceStart() || end - first > 1) {
            grid->Invalidate();
            return;
        }
        if (!wrote || item->GetRowChange() != TUndoRowChange::None || item->GetColumnAdded())
            return;
        if (!Undoing)
            grid->RepaintCell(grid->GetCol(), grid->GetRow());
        else if (item->GetRow() < grid->GetRowCount())
            grid->RepaintCell(grid->GetCol(), item->GetRow());
    }
};

TAdvGridUndoRedo::TAdvGridUndoRedo(TComponent* AOwner)
    : TComponent(AOwner), FItems(New<TUndoRedoCollection>(this)), FImpl(std::make_unique<TImpl>(*this))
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
            item->GetCol() >= 0)
            item->SetCell(
                FImpl->Occupant(UndoCell(FGrid->ColumnIdentity(item->GetCol()), FGrid->RowRecord(item->GetRow()))));
}

void TAdvGridUndoRedo::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FGrid)
        FGrid = nullptr;
}

void TAdvGridUndoRedo::CellsMoved(const std::vector<TUndoCellMove>& Moves)
{
    std::vector<std::pair<TUndoCell, TUndoCell>> moved;
    moved.reserve(Moves.size());
    for (const TUndoCellMove& move : Moves)
        moved.emplace_back(FImpl->Occupant(move.From), move.To);
    FImpl->Moved(moved);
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
    // What its step has out stays out: no step can put it back now.
    if (first->GetRowChange() != TUndoRowChange::None)
        if (const auto out = FImpl->RowsOut.find(first->GetRecord());
            out != FImpl->RowsOut.end() && out->second.Holder == first)
            FImpl->RowsOut.erase(out);
    if (first->GetColumnAdded())
        if (const auto out = FImpl->ColumnsOut.find(UndoCellColumn(first->GetCell()));
            out != FImpl->ColumnsOut.end() && out->second.Holder == first)
            FImpl->ColumnsOut.erase(out);
    // The items applied stay the items below Level.
    if (first->GetSequenceStart())
        for (int i = 1; i < FItems->Count(); ++i)
            if (TUndoRedoItem* item = FItems->Item(i); item->IsMarker()) {
                if (item->GetSequenceStop()) {
                    FItems->Delete(i);
                    FLevel -= i < FLevel ? 1 : 0;
                }
                break;
            }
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
    // The grid reports no moves while the history holds nothing: from the
    // first item on every cell stands in its own place.
    if (FItems->Count() == 0)
        FImpl->Clear();
    auto* item = static_cast<TUndoRedoItem*>(FItems->Add());
    // A cell under a merged block is written through the block's base: the
    // change is the base cell's.
    const TPoint cell = FGrid && !Start && !Stop && ACol >= 0 && FGrid->IsMergedNonBaseCell(ACol, ARow)
                            ? FGrid->BaseCell(ACol, ARow)
                            : TPoint(ACol, ARow);
    item->SetCol(cell.x);
    item->SetRow(cell.y);
    if (FGrid && !Start && !Stop && cell.x >= 0)
        item->SetCell(FImpl->Occupant(UndoCell(FGrid->ColumnIdentity(cell.x), FGrid->RowRecord(cell.y))));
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

TUndoRedoItem* TAdvGridUndoRedo::AppendRowItem(int ARow, TUndoRowChange Change)
{
    if (!FGrid || ARow < 0 || ARow >= FGrid->GetRowCount())
        return nullptr;
    AppendItem(GoneCol, ARow, L"", L"", false, false);
    TUndoRedoItem* item = FItems->Item(FItems->Count() - 1);
    item->SetRowChange(Change);
    item->SetCell(UndoCell(0, FGrid->RowRecord(ARow)));
    return item;
}

void TAdvGridUndoRedo::RegisterRowAdded(int ARow)
{
    AppendRowItem(ARow, TUndoRowChange::Added);
}

void TAdvGridUndoRedo::RegisterRowRemoved(int ARow)
{
    const std::vector<String> texts = FGrid ? FGrid->RecordRowTexts(ARow) : std::vector<String>();
    TUndoRedoItem* item = AppendRowItem(ARow, TUndoRowChange::Removed);
    if (!item)
        return;
    TImpl::TRowOut& out = FImpl->RowsOut[item->GetRecord()];
    out = TImpl::TRowOut();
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
    FImpl->Clear();
}

// --- undoing and redoing ----------------------------------------------------------------------

void TAdvGridUndoRedo::Undo()
{
    if (!FGrid || FLevel == 0 || FItems->Count() < FLevel)
        return;
    const TRecordLookup lookup(FGrid);
    FImpl->PassDeadSteps(true);
    if (FLevel == 0)
        return;
    FImpl->Step(true);
    FImpl->PassDeadSteps(true);
}

void TAdvGridUndoRedo::Redo()
{
    if (!FGrid || FLevel >= FItems->Count())
        return;
    const TRecordLookup lookup(FGrid);
    FImpl->PassDeadSteps(false);
    if (FLevel >= FItems->Count())
        return;
    FImpl->Step(false);
    FImpl->PassDeadSteps(false);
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
