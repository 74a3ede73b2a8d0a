// Components that attach to a grid: the history of cell text changes that
// can be undone and redone, singly or as marked sequences, and the base of
// the cell checkers that mark or correct cell texts.
//
// The history keeps undone changes: a change registered after undoing goes
// after them, and Level is the number of items applied (items 0 .. Level-1
// applied, Level .. count-1 undone), always within 0 .. count. Sequence
// markers are items of their own (Col and Row -1) that never touch a cell.
//
// An item names its cell by identities, never by places: the identity of
// its column, which the grid keeps through every move, swap, insertion and
// removal of columns, and the record of the row it stood in, which stays
// with the row's data through sorts, moves, insertions, hiding and
// filtering. Where a cell moves while the rows stay (a swap of cells, a
// sort of one column, column 0 kept in place by a sort, a row's cells
// taken over by another row), the grid reports the move and the history
// notes where each cell it names now stands; a cell whose text went into
// another (joined columns, grouping) stands nowhere. Undone or redone, a
// change is written into its cell wherever that is: shown, hidden, or in a
// row the history itself keeps out, and into nothing once the cell is gone.
// A change to a merged block belongs to the block's base cell; undone once
// the cell has come under a block, it goes into the cell's own text behind
// the block, never into the block's base.
//
// The grid's own pastes and moves also record the rows they add or take
// out. A row is in one place at a time, in the grid or kept by the history
// (its texts by column identity, where it stood and how it was hidden), so
// that every step that takes it out or puts it back finds the same row.
// A row kept out belongs to the step that took it: only that step's undo
// (or redo) puts it back. Steps recorded after an undo keep the undone
// ones, so that redoing all the way runs steps that never ran together,
// two of which may take the same row: the second finds it out already and
// does nothing, and undone, gives back nothing, whatever order the last
// undo left the rows in.
// Taken out again, a row takes the cells it came with, wherever a sort of
// one column put them, and each column closes up over the cells that leave.
// A step notes the cells it brought in so (also into a row another step
// has out), and its next run the other way moves them back where it found
// them, then the next run its way moves them again: undo and redo of a
// step are one another's exact reverse, so that undoing all the way and
// redoing all the way replay the same texts each time. Cells moved since
// by anything else are left where they are.
// A column a paste added is recorded whole too: undo takes it out, with
// whatever texts it holds, wherever it was moved, and the redo of the step
// that took it out (no other) puts it back before the column that followed
// it, under its own identity, so that the changes naming its cells find
// them again.
// Sequences nest: only the outermost start and stop are items, and a
// sequence that recorded nothing leaves no item and costs no item at the
// limit. One still recording is undone and redone a change at a time.
// Undo and redo pass over steps whose changes all have nowhere to go any
// more (their rows or columns are gone), before and after the step they
// take, so that each changes something.
#pragma once

#include "Classes.h"
#include "Forms.h"
#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

class TBaseGrid;

// A whole row a paste added or a move took out, recorded beside the changes of cells.
enum class TUndoRowChange { None, Added, Removed };

// A cell as the history names it: its column's identity in the high half,
// a record in the low half; 0 names no cell.
using TUndoCell = uint64_t;

inline TUndoCell UndoCell(unsigned Column, unsigned Record)
{
    return static_cast<TUndoCell>(Column) << 32 | Record;
}
inline unsigned UndoCellColumn(TUndoCell Cell) { return static_cast<unsigned>(Cell >> 32); }
inline unsigned UndoCellRecord(TUndoCell Cell) { return static_cast<unsigned>(Cell & 0xFFFFFFFFu); }

class TUndoRedoItem : public TCollectionItem {
public:
    explicit TUndoRedoItem(TCollection* Collection) : TCollectionItem(Collection) {}

    // The storage column and display row of the cell where the change was
    // last registered, undone or redone.
    int GetRow() const { return FRow; }
    void SetRow(int Value) { FRow = Value; }
    int GetCol() const { return FCol; }
    void SetCol(int Value) { FCol = Value; }
    const String& GetValue() const { return FValue; }
    void SetValue(const String& Value) { FValue = Value; }
    const String& GetOrigValue() const { return FOrigValue; }
    void SetOrigValue(const String& Value) { FOrigValue = Value; }
    bool GetSequenceStart() const { return FSequenceStart; }
    void SetSequenceStart(bool Value) { FSequenceStart = Value; }
    bool GetSequenceStop() const { return FSequenceStop; }
    void SetSequenceStop(bool Value) { FSequenceStop = Value; }
    bool IsMarker() const { return FSequenceStart || FSequenceStop; }
    // The cell the change was made to (0 when registered without a grid:
    // Col and Row name it then); undo and redo follow it.
    TUndoCell GetCell() const { return FCell; }
    void SetCell(TUndoCell Value) { FCell = Value; }
    // The row's record (0 when not known).
    unsigned GetRecord() const { return UndoCellRecord(FCell); }
    // A row added or removed whole (its Col is -1): the row's record is
    // Record, and the cells it takes out and puts back are its own but for
    // those named here by column identity: the cells of other rows that
    // stood in it when the step took it.
    TUndoRowChange GetRowChange() const { return FRowChange; }
    void SetRowChange(TUndoRowChange Value) { FRowChange = Value; }
    // A column added whole (its Col is -1): the column's identity is the
    // high half of Cell.
    bool GetColumnAdded() const { return FColumnAdded; }
    void SetColumnAdded(bool Value) { FColumnAdded = Value; }
    std::vector<std::pair<unsigned, TUndoCell>>& ForeignCells() { return FForeignCells; }

private:
    TUndoRowChange FRowChange = TUndoRowChange::None;
    bool FColumnAdded = false;
    std::vector<std::pair<unsigned, TUndoCell>> FForeignCells;
    TUndoCell FCell = 0;
    int FRow = 0;
    int FCol = 0;
    String FValue;
    String FOrigValue;
    bool FSequenceStart = false;
    bool FSequenceStop = false;
};

class TUndoRedoCollection : public TCollection {
public:
    explicit TUndoRedoCollection(TPersistent* Owner) : TCollection(ItemClass<TUndoRedoItem>(), Owner) {}
    TUndoRedoItem* Item(int Index) const { return static_cast<TUndoRedoItem*>(GetItem(Index)); }
};

using TAdvGridUndoRedoEvent = std::function<void(TObject* Sender, TBaseGrid* Grid, int Col, int Row,
                                                 const String& OrigValue, const String& NewValue)>;

// A cell that moved while the rows stayed, by identities: from one place
// to another, or nowhere (To 0). A From whose record is 0 stands for every
// cell of its column.
struct TUndoCellMove {
    TUndoCell From = 0;
    TUndoCell To = 0;
};

class TAdvGridUndoRedo : public TComponent {
public:
    explicit TAdvGridUndoRedo(TComponent* AOwner);
    ~TAdvGridUndoRedo() override;

    // Appends a change (MaxLevel drops the oldest item first); Level becomes the count.
    virtual void RegisterChange(int ACol, int ARow, const String& OldValue, const String& NewValue);
    virtual void StartSequence();
    virtual void StopSequence();
    // Display row ARow of the grid was added by a paste, or is about to be
    // taken out by a move: undo takes it out again, or puts it back.
    void RegisterRowAdded(int ARow);
    void RegisterRowRemoved(int ARow);
    // Storage column ACol of the grid was added by a paste: undo takes it out again.
    void RegisterColumnAdded(int ACol);
    // Nothing without a grid or with nothing to undo (redo).
    void Undo();
    void Redo();
    bool CanUndo() const { return FLevel > 0; }
    bool CanRedo() const { return FLevel < FItems->Count(); }
    void Reset();
    // The grid's report of cells that moved while their rows stayed, all
    // at once: each cell the history names goes where its place went.
    void CellsMoved(const std::vector<TUndoCellMove>& Moves);
    // Whether the history follows any cell (it holds items).
    bool Follows() const { return FItems->Count() > 0; }

    TUndoRedoCollection* GetItems() const { return FItems.get(); }
    TBaseGrid* GetGrid() const { return FGrid; }
    // The grid's UndoRedo setter sets it.
    void SetGrid(TBaseGrid* Value);
    int GetLevel() const { return FLevel; }
    int GetMaxLevel() const { return FMaxLevel; }
    // Lowered, the oldest items go at once, as they go when items are added.
    void SetMaxLevel(int Value);

    TAdvGridUndoRedoEvent OnUndo;
    TAdvGridUndoRedoEvent OnRedo;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // A row the history keeps while it is out of the grid: the item whose
    // step took it out (only that step puts it back), its texts by column
    // identity, and where it stood among all rows (its place in real order,
    // the record of the row after it, 0 when last) and how it was hidden,
    // so that it goes back there.
    struct TRowOut {
        const TUndoRedoItem* Holder = nullptr;
        std::vector<std::pair<unsigned, String>> Texts;
        unsigned Next = 0;
        int Row = 0;
        bool Hidden = false;
        bool Filtered = false;
        int Level = 0;
    };

    // What a step's run did to cells, by identities, in its order: each
    // gathering of cells into the rows it took out, and each such move of
    // another run made again or moved back. A shift gives each place the
    // text of Places[From[k]] and moves the named cells (cell, from, to);
    // Back, it is made the other way. At is where the run made it: 2F
    // before its row flush F (the rows it takes out), 2F + 1 after it (the
    // rows it puts back). The step's next run the other way, whose flushes
    // are the same in the reverse order, makes each the other way at the
    // mirrored place, last first, so that each run is the exact reverse of
    // the one before it; it does so only where every place still holds the
    // text the run left there and every cell still stands where the run
    // left it.
    struct TCellShift {
        std::vector<TUndoCell> Places;
        std::vector<int> From;
        std::vector<std::array<TUndoCell, 3>> Names;
        int At = 0;
        bool Back = false;
    };
    struct TCellJournal {
        bool Undoing = false;
        int Flushes = 0;
        int At = 0;
        std::vector<TCellShift> Shifts;
        std::vector<std::pair<TUndoCell, String>> Texts;
        std::vector<std::pair<TUndoCell, TUndoCell>> Cells;
    };

    // A column the history keeps while it is out of the grid: the item whose
    // step took it out (only that step puts it back, as with rows), its texts
    // by record, where it stood (its storage column, the identity of the
    // column after it, 0 when last) and whether it was hidden.
    struct TColumnOut {
        const TUndoRedoItem* Holder = nullptr;
        std::vector<std::pair<unsigned, String>> Texts;
        unsigned Next = 0;
        int Col = 0;
        bool Hidden = false;
    };

    void AppendItem(int ACol, int ARow, const String& OldValue, const String& NewValue, bool Start, bool Stop);
    // A whole row's item, named, with the cells other than its own that the
    // row holds in storage columns 0 .. Width - 1.
    TUndoRedoItem* AppendRowItem(int ARow, TUndoRowChange Change, int Width);
    // The oldest item goes, and with it what the history kept for it alone.
    void DropFirstItem();
    void Name(TUndoRedoItem* Item, int Delta);
    void Forget(TUndoCell Cell);
    bool Named(TUndoCell Cell) const;
    // Where a named cell stands now (0: nowhere), and the cell standing at a
    // place, given a name of its own when it has none.
    TUndoCell Where(TUndoCell Cell) const;
    TUndoCell Occupant(TUndoCell Place);
    // Notes that the named cells moved, all at once.
    void Moved(const std::vector<std::pair<TUndoCell, TUndoCell>>& Moves);
    // The cell of each column a whole row's item takes out.
    TUndoCell RowCell(TUndoRedoItem* Item, unsigned Column) const;
    // The text of a place of a row the history keeps out.
    String* KeptText(TUndoCell Place, bool Make);
    // Writes the item's old (Undoing) or new text into its cell; false when
    // it had nowhere to go.
    bool Apply(TUndoRedoItem* Item, bool Undoing);
    // Takes the items' rows out, or puts them back, in the order given;
    // false when none had a place.
    bool ApplyRows(const std::vector<TUndoRedoItem*>& Items, bool TakingOut);
    // Takes a column item's column out, or puts it back; false when it had
    // no place.
    bool ApplyColumn(TUndoRedoItem* Item, bool Undoing);
    // Brings into each row about to be taken out the cells it takes, from
    // wherever they stand.
    void GatherRowCells(const std::vector<TUndoRedoItem*>& Items);
    // The text at a place named by identities, wherever its row is: shown,
    // hidden or kept out by the history; false when it is nowhere.
    bool PlaceText(TUndoCell Place, String& Text);
    bool SetPlaceText(TUndoCell Place, const String& Text);
    // Notes a gathering move into the journal of the run going on.
    void NoteShift(std::vector<TUndoCell> Places, std::vector<int> From, std::vector<std::array<TUndoCell, 3>> Names);
    // Moves back what a shift moved (or moves it again); false when its
    // places or cells are gone.
    bool Unshift(const TCellShift& Shift, bool Back);
    // Notes how the run left the places and cells its shifts moved, and
    // whether they still are so.
    void NoteEnd(TCellJournal& Journal);
    bool AsLeft(const TCellJournal& Journal);
    // Applies items First .. End - 1, last first when undoing; false when
    // none had a place.
    bool ApplyItems(int First, int End, bool Undoing);
    // Whether Apply would find a place for the item.
    bool Applies(TUndoRedoItem* Item, bool Undoing) const;
    void UndoStep();
    void RedoStep();
    // The first item of the step that ends at Level, and the end of the
    // step that starts there.
    int StepBelow(int Level) const;
    int StepAbove(int Level) const;
    // A step of changes none of which has a place any more (a step of
    // markers alone is not: it stays a step of its own).
    bool IsDeadStep(int First, int End, bool Undoing) const;
    // Level goes past such steps, so that the next undo (redo) changes
    // something, and Level 0 (the count) means none is left.
    void PassDeadStepsBelow();
    void PassDeadStepsAbove();

    TOwned<TUndoRedoCollection> FItems;
    TBaseGrid* FGrid = nullptr;
    int FLevel = 0;
    int FMaxLevel = 0;
    int FSequenceDepth = 0;
    // The cells the items name (changes' cells and whole rows' foreign
    // cells, counted) and the records of whole rows' items (counted).
    std::unordered_map<TUndoCell, int> FNamedCells;
    std::unordered_map<unsigned, int> FNamedRows;
    // Named cells standing elsewhere than in their own place (0: nowhere),
    // and for each such place, the named cell standing there.
    std::unordered_map<TUndoCell, TUndoCell> FAway;
    std::unordered_map<TUndoCell, TUndoCell> FHere;
    // Names for cells that came into a named place with none of their own:
    // records of the history's own, apart from the grid's.
    unsigned FLastAlias = 0;
    std::unordered_map<unsigned, TRowOut> FRowsOut;
    std::unordered_map<unsigned, TColumnOut> FColumnsOut;
    // The moves of cells of each step's last run, by the step's first item,
    // and the journal of the run going on.
    std::unordered_map<const TUndoRedoItem*, TCellJournal> FJournals;
    TCellJournal* FJournal = nullptr;
};

// The base of cell checkers: it passes every text and changes nothing.
class TAdvStringGridCheck : public TComponent {
public:
    explicit TAdvStringGridCheck(TComponent* AOwner) : TComponent(AOwner) {}

    virtual String MarkError(int ACol, int ARow, const String& s);
    virtual String Correct(int ACol, int ARow, const String& s);
    virtual void StartCheck() {}
    virtual void StopCheck() {}

    bool GetGotoCell() const { return FGotoCell; }
    void SetGotoCell(bool Value) { FGotoCell = Value; }
    bool GetAutoCorrect() const { return FAutoCorrect; }
    void SetAutoCorrect(bool Value) { FAutoCorrect = Value; }
    bool GetAutoMarkError() const { return FAutoMarkError; }
    void SetAutoMarkError(bool Value) { FAutoMarkError = Value; }
    bool GetUseCorrect() const { return FUseCorrect; }
    void SetUseCorrect(bool Value) { FUseCorrect = Value; }
    bool GetUseMarkError() const { return FUseMarkError; }
    void SetUseMarkError(bool Value) { FUseMarkError = Value; }
    // Cleared when that component is freed.
    TComponent* GetGrid() const { return FGrid; }
    void SetGrid(TComponent* Value);
    TModalResult GetLastResult() const { return FLastResult; }
    void SetLastResult(TModalResult Value) { FLastResult = Value; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    bool FGotoCell = false;
    bool FAutoCorrect = false;
    bool FAutoMarkError = false;
    bool FUseCorrect = false;
    bool FUseMarkError = false;
    TComponent* FGrid = nullptr;
    TModalResult FLastResult = mrOk;
};
