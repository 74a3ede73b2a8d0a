// The data grid's editor controls besides its text editor: each is a thin
// subclass of a control of its own that remembers its grid, hands the keys
// that end or leave an edit back to the grid, validates through the grid
// before the value is stored, and ends the edit when it loses the focus.
// Also the two editors of HTML form controls inside a cell.
#pragma once

#include "ASGEdit.h"
#include "AsgCombo.h"
#include "Mask.h"
#include "asgspin.h"

class TAdvStringGrid;

// The data grid that owns an editor; an owner of any other class raises
// the platform's invalid-cast error.
TAdvStringGrid* EditorGrid(TComponent* AOwner);

// ---------------------------------------------------------------------------
// The edit of an EDIT, PASSWORD or MASK form control: Enter ends it, Tab
// ends it and moves on to the next form control (or cell).
class TControlEdit : public TMaskEdit {
public:
    using TMaskEdit::TMaskEdit;

protected:
    void Dispatch(TMessage& Message) override;
    void KeyPress(wchar_t& Key) override;
};

// The combo of a COMBO form control; its parent is always the grid.
class TControlCombo : public TAsgComboBox {
public:
    using TAsgComboBox::TAsgComboBox;

protected:
    void Dispatch(TMessage& Message) override;
    void KeyPress(wchar_t& Key) override;
};

// Enter and Tab in a form-control editor: the editor's exit handling, the
// grid's focus, and for Tab the next control or cell. Shared by both.
void FormControlKeyPress(TWinControl* Editor, TAdvStringGrid* Grid, wchar_t& Key);

// ---------------------------------------------------------------------------
// The spin editor of edSpinEdit, edFloatSpinEdit, edTimeSpinEdit and
// edDateSpinEdit. Up, Down and the paging keys step the value; Enter and
// Tab store it clamped to the range.
class TGridSpin : public TAsgSpinEdit {
public:
    explicit TGridSpin(TComponent* AOwner);
    void ReCreate() { RecreateWnd(); }
    // Integer and float kinds: the value pulled into its range when the
    // range is set (the limits differ).
    void ClampToRange();
    void HandleSpinUp(TObject* Sender) override;
    void HandleSpinDown(TObject* Sender) override;
    // The spin-click event of the spin kind for the value now shown.
    void FireSpinClick(bool Up);

protected:
    void Dispatch(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(wchar_t& Key) override;
    void Change() override;
    void DoExit() override;

private:
    TAdvStringGrid* FGrid = nullptr;
};

// The combo editor of edComboEdit and edComboList.
class TGridCombo : public TAsgComboBox {
public:
    explicit TGridCombo(TComponent* AOwner);
    // Lookup completion from the items, then from the grid's LookupItems.
    void DoChange();
    // The dropped list as wide as its widest item.
    void SizeDropDownWidth();

    // Auto-completion allowed: false right after Backspace or Delete.
    bool WorkMode = true;
    TNotifyEvent OnReturnKey;

protected:
    void Dispatch(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void KeyPress(wchar_t& Key) override;
    void Change() override;
    void DoExit() override;

private:
    bool IsListOrDropped();
    // Selects the item equal to the cell's text (a list combo: none when
    // absent) or takes the text (an editable combo).
    void TakeCellText();
    void WheelStep(int Delta);
    void FocusCaret();
    TAdvStringGrid* FGrid = nullptr;
};

// ---------------------------------------------------------------------------
// The edit-with-button editor of edEditBtn, edNumericEditBtn, edFloatEditBtn
// and edMaskEditBtn: the button (or F4) asks OnEllipsClick for a value.
class TGridEditBtn : public TAsgEditBtn {
public:
    explicit TGridEditBtn(TComponent* AOwner);
    void ReCreate() { RecreateWnd(); }
    void ButtonClicked(TObject* Sender);
    // Lookup completion from the grid's LookupItems.
    void DoChange();
    bool GetStopEditAfterClick() const { return FStopEditAfterClick; }
    void SetStopEditAfterClick(bool Value) { FStopEditAfterClick = Value; }

    bool WorkMode = true;

protected:
    void Dispatch(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void KeyPress(wchar_t& Key) override;
    void Change() override;
    void DoExit() override;

private:
    // WM_CHAR: false when the character is dropped.
    bool CharPasses(wchar_t Ch);
    void Paste();
    TAdvStringGrid* FGrid = nullptr;
    int FSelKeyDown = 0;
    bool FStopEditAfterClick = false;
};

// The unit editor of edUnitEditBtn, edNumericUnitEditBtn and
// edFloatUnitEditBtn: the value with a unit chosen from a menu.
class TGridUnitEditBtn : public TAsgUnitEditBtn {
public:
    explicit TGridUnitEditBtn(TComponent* AOwner);
    void ReCreate() { RecreateWnd(); }
    void ButtonClicked(TObject* Sender);

protected:
    void Dispatch(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void DoExit() override;

private:
    TAdvStringGrid* FGrid = nullptr;
};

// The check box of edCheckBox: Space and a left press toggle it once.
class TGridCheckBox : public TCheckBox {
public:
    explicit TGridCheckBox(TComponent* AOwner);
    void ReCreate() { RecreateWnd(); }

protected:
    void Dispatch(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void DoExit() override;

private:
    TAdvStringGrid* FGrid = nullptr;
};

// The push button of edButton: a click or Space asks OnEllipsClick for
// the caption, which becomes the cell's text.
class TGridButton : public TButton {
public:
    explicit TGridButton(TComponent* AOwner);
    void ReCreate() { RecreateWnd(); }

protected:
    void Dispatch(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DoExit() override;

private:
    void TakeEllipsValue();
    TAdvStringGrid* FGrid = nullptr;
};

// ---------------------------------------------------------------------------
// The transient editors of fixed (header) cells and of the filter-edit row.
// Each remembers its cell (real column) and what the cell held when it
// opened: a cell gone meanwhile drops the value instead of writing it into
// whatever cell now stands there.
class TGridTransEdit : public TCustomEdit {
public:
    explicit TGridTransEdit(TComponent* AOwner);
    // Validates through OnCellValidate, writes the cell and, for the
    // filter-edit row, filters the column again; false when refused.
    bool StopEdit();
    int GetCol() const { return FCol; }
    void SetCol(int Value) { FCol = Value; }
    int GetRow() const { return FRow; }
    void SetRow(int Value) { FRow = Value; }
    bool GetFilterEdit() const { return FFilterEdit; }
    void SetFilterEdit(bool Value) { FFilterEdit = Value; }
    // The cell as it stands when the edit opens.
    void RememberCell();

protected:
    void DoExit() override;
    void KeyPress(wchar_t& Key) override;

private:
    int FRow = 0;
    int FCol = 0;
    bool FFilterEdit = false;
    TAdvStringGrid* FGrid = nullptr;
    String FOpenText;
    int FOpenRows = 0;
    bool FStopping = false;
};

class TGridTransCombo : public TCustomComboBox {
public:
    explicit TGridTransCombo(TComponent* AOwner);
    bool StopEdit();
    void SizeDropDownWidth();
    int GetCol() const { return FCol; }
    void SetCol(int Value) { FCol = Value; }
    int GetRow() const { return FRow; }
    void SetRow(int Value) { FRow = Value; }
    int GetDropWidth();
    void SetDropWidth(int Value);
    void RememberCell();

protected:
    void DoExit() override;
    void KeyPress(wchar_t& Key) override;

private:
    int FRow = 0;
    int FCol = 0;
    TAdvStringGrid* FGrid = nullptr;
    String FOpenText;
    int FOpenRows = 0;
    bool FStopping = false;
};

// The common end of both transient editors.
bool StopTransientEdit(TWinControl* Editor, TAdvStringGrid* Grid, int ACol, int ARow, bool FilterEdit,
                       const String& OpenText, int OpenRows);
