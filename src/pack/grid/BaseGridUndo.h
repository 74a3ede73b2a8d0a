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
// notes where each cell now stands; a cell whose text went into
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
// A row a paste or drop added goes out again with its own cells, wherever
// a sort of one column put them: in each such column the cells that stay
// close up over the rows that stay, and the step keeps where each cell
// left its column, so that its redo puts it back there (or, that place
// gone, in the row itself). A row a cut or move took out goes with what it
// holds and comes back with it.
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
#include <cstdint>
#include <functional>
#include <memory>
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
    // A row added or removed whole (its Col is -1): the row's record is Record.
    TUndoRowChange GetRowChange() const { return FRowChange; }
    void SetRowChange(TUndoRowChange Value) { FRowChange = Value; }
    // A column added whole (its Col is -1): the column's identity is the
    // high half of Cell.
    bool GetColumnAdded() const { return FColumnAdded; }
    void SetColumnAdded(bool Value) { FColumnAdded = Value; }

private:
    TUndoRowChange FRowChange = TUndoRowChange::None;
    bool FColumnAdded = false;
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

// A cell that moved while the rows stayed, from one place to another, or
// nowhere (To 0), by identities.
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
    // Where the cells stand and what the history keeps out of the grid,
    // and the work of undo and redo.
    struct TImpl;
    friend struct TImpl;

    void AppendItem(int ACol, int ARow, const String& OldValue, const String& NewValue, bool Start, bool Stop);
    TUndoRedoItem* AppendRowItem(int ARow, TUndoRowChange Change);
    // The oldest item goes, and with it what the history kept for it alone.
    void DropFirstItem();

    TOwned<TUndoRedoCollection> FItems;
    TBaseGrid* FGrid = nullptr;
    int FLevel = 0;
    int FMaxLevel = 0;
    int FSequenceDepth = 0;
    std::unique_ptr<TImpl> FImpl;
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
