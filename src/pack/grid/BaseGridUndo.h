// Components that attach to a grid: the history of cell text changes that
// can be undone and redone, singly or as marked sequences, and the base of
// the cell checkers that mark or correct cell texts.
//
// The history keeps undone changes: a change registered after undoing goes
// after them, and Level is the number of items applied (items 0 .. Level-1
// applied, Level .. count-1 undone), always within 0 .. count. Sequence
// markers are items of their own (Col and Row -1) that never touch a cell.
// A change belongs to the row's data it was made to: undone or redone after
// rows were sorted, moved, inserted or removed, it is written into that
// data wherever it is now (kept while hidden, and into nothing once the
// row is gone), never into another row that took its place. Its column is
// followed the same way through column moves, insertions and removals: the
// grid reports each of them, and a change whose column was removed writes
// nothing. Where cells move while their rows stay (a swap of columns or
// cells, a sort of one column, column 0 kept in place by a sort, a row's
// cells taken over by another row), the grid reports the moves and each
// change goes with its cell; a change whose cell's text was joined into
// another or replaced by a load is dropped. A change to a merged block
// belongs to the block's base cell; undone once the cell has come under a
// block, it goes into the cell's own text behind the block, never into the
// block's base.
//
// The grid's own pastes and moves also record the rows they add or take
// out, so that one undo takes back a paste's added rows and puts back rows
// a move took away (their texts, at their place, under their own record,
// so that older changes to them apply again). Sequences nest: only the
// outermost start and stop are items, and a sequence that recorded
// nothing leaves no item. Undo and redo pass over steps whose changes all
// have nowhere to go any more (their rows or columns are gone), before and
// after the step they take, so that each changes something.
#pragma once

#include "Classes.h"
#include "Forms.h"
#include <functional>
#include <vector>

class TBaseGrid;

// A whole row a paste added or a move took out, recorded beside the changes of cells.
enum class TUndoRowChange { None, Added, Removed };

class TUndoRedoItem : public TCollectionItem {
public:
    explicit TUndoRedoItem(TCollection* Collection) : TCollectionItem(Collection) {}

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
    // The row's data the change was made to (the grid's record of Row when
    // it was registered), 0 when not known; undo and redo follow it.
    unsigned GetRecord() const { return FRecord; }
    void SetRecord(unsigned Value) { FRecord = Value; }
    // A row added or removed whole (its column is -1, so that moves of
    // cells pass it by): the row's record, the record of the row that
    // followed it among all rows, hidden ones too (0 at the end), its place
    // among them, and its texts while it is out.
    TUndoRowChange GetRowChange() const { return FRowChange; }
    void SetRowChange(TUndoRowChange Value) { FRowChange = Value; }
    unsigned GetNextRecord() const { return FNextRecord; }
    void SetNextRecord(unsigned Value) { FNextRecord = Value; }
    std::vector<String>& RowTexts() { return FRowTexts; }
    // Whether the row was kept out of sight when it was taken out, by a
    // filter, and at which filter level: put back, it is hidden again.
    struct THiding {
        bool Hidden = false;
        bool Filtered = false;
        int Level = 0;
    };
    THiding& RowHiding() { return FRowHiding; }

private:
    TUndoRowChange FRowChange = TUndoRowChange::None;
    unsigned FNextRecord = 0;
    THiding FRowHiding;
    std::vector<String> FRowTexts;
    unsigned FRecord = 0;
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
    // Nothing without a grid or with nothing to undo (redo).
    void Undo();
    void Redo();
    bool CanUndo() const { return FLevel > 0; }
    bool CanRedo() const { return FLevel < FItems->Count(); }
    void Reset();
    // The grid's storage columns changed: a column moved from one index to
    // another, Count columns were inserted before ACol, or Count columns
    // from ACol on were removed. Each change keeps to its own column.
    void ColumnMoved(int FromCol, int ToCol);
    void ColumnsInserted(int ACol, int Count);
    void ColumnsRemoved(int ACol, int Count);
    // Cells moved while their rows stayed. Where gets the storage column of
    // each change's cell and its row's record, and answers true when that
    // cell's text went elsewhere: to the column and record it sets, or
    // nowhere (a negative column: the change is dropped).
    void CellsMoved(const std::function<bool(int& Col, unsigned& Record)>& Where);

    TUndoRedoCollection* GetItems() const { return FItems.get(); }
    TBaseGrid* GetGrid() const { return FGrid; }
    // The grid's UndoRedo setter sets it.
    void SetGrid(TBaseGrid* Value);
    int GetLevel() const { return FLevel; }
    int GetMaxLevel() const { return FMaxLevel; }
    void SetMaxLevel(int Value) { FMaxLevel = Value; }

    TAdvGridUndoRedoEvent OnUndo;
    TAdvGridUndoRedoEvent OnRedo;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void AppendItem(int ACol, int ARow, const String& OldValue, const String& NewValue, bool Start, bool Stop);
    TUndoRedoItem* AppendRowItem(int ARow, TUndoRowChange Change);
    // Writes the item's old (Undoing) or new text into its cell; false when
    // it had nowhere to go.
    bool Apply(TUndoRedoItem* Item, bool Undoing);
    // Takes the items' rows out, or puts them back, in the order given;
    // false when none had a place.
    bool ApplyRows(const std::vector<TUndoRedoItem*>& Items, bool TakingOut);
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
