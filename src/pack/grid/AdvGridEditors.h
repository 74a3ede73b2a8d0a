// The data grid's editor controls besides its text editor: each is a thin
// subclass of a control of its own that remembers its grid, hands the keys
// that end or leave an edit back to the grid, validates through the grid
// before the value is stored, and ends the edit when it loses the focus.
// Also the two editors of HTML form controls inside a cell.
#pragma once

#include "ASGEdit.h"
#include "AdvCalculatorDropdown.h"
#include "AdvColorPickerDropDown.h"
#include "AdvDateTimePicker.h"
#include "AdvDetailDropDown.h"
#include "AdvDropDown.h"
#include "AdvImagePickerDropDown.h"
#include "AdvMemoDropDown.h"
#include "AdvMultiColumnDropDown.h"
#include "AdvTimePickerDropDown.h"
#include "AdvTrackBarDropDown.h"
#include "ComCtrls.h"
#include "AsgCombo.h"
#include "Mask.h"
#include "asgspin.h"
#include "AdvGridLookupTyping.h"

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
    // Notes the item shown as the one a pick starts from (a key begins, the
    // list drops down).
    void NoteItem() { FNotedItem = GetItemIndex(); }
    // Whether the item differs from the one noted last, noting it: the
    // platform reports a key that leaves the item where it was, or a
    // second time, as a selection change too.
    bool ItemPicked();

    // Auto-completion allowed: false right after Backspace or Delete.
    bool WorkMode = true;
    TLookupTyping LookupTyping;
    TNotifyEvent OnReturnKey;

protected:
    void Dispatch(TMessage& Message) override;
    void EditWndProc(TMessage& Message) override;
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
    int FNotedItem = -1;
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
    TLookupTyping LookupTyping;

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
// The date editor of edDateEdit, edDateEditUpDown and edTimeEdit. A typed
// digit that completed a field moves on to the next field; Enter stores the
// value, Escape puts the cell's value back.
class TGridDatePicker : public TAsgDateTimePicker {
public:
    explicit TGridDatePicker(TComponent* AOwner);
    void ReCreate() { RecreateWnd(); }
    bool GetWeeknumbers() const { return FWeeknumbers; }
    void SetWeeknumbers(bool Value) { FWeeknumbers = Value; }
    bool GetShowToday() const { return FShowToday; }
    void SetShowToday(bool Value) { FShowToday = Value; }
    bool GetShowTodayCircle() const { return FShowTodayCircle; }
    void SetShowTodayCircle(bool Value) { FShowTodayCircle = Value; }
    // After a typed digit: on to the next field when the digit completed one.
    void ShiftFocus();
    // The value as the cell keeps it: the short date, the Format's picture
    // when one is set, or for the time kind the long time.
    String GetPickerText();
    // Reads a cell's text into the picker; false (and nothing set) when it
    // is no date or time.
    bool SetPickerText(const String& Value);
    // Escape found no date in the cell: the cell keeps what it holds.
    bool GetKeepCell() const { return FKeepCell; }
    void SetKeepCell(bool Value) { FKeepCell = Value; }

    Word Fy = 0, Fm = 0, Fd = 0, Fth = 0, Ftm = 0, Fts = 0, Ftms = 0;

protected:
    void Dispatch(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(wchar_t& Key) override;
    void DoExit() override;

private:
    // The outermost two one-pixel rings in the window colour.
    void FrameInWindowColour();
    TAdvStringGrid* FGrid = nullptr;
    bool FWeeknumbers = false;
    bool FShowToday = true;
    bool FShowTodayCircle = true;
    bool FKeepCell = false;
};

// The date-and-time editor of edDateTimeEdit: Tab moves from the date part
// to the time part, and from the time part on to the next cell.
class TGridDateTimePicker : public TAdvDateTimePicker {
public:
    explicit TGridDateTimePicker(TComponent* AOwner);
    // The grid it edits for; nil when its owner is no data grid, and then it
    // is a plain picker.
    TAdvStringGrid* GetGrid() const { return FGrid; }

protected:
    void Dispatch(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void DoExit() override;

private:
    TAdvStringGrid* FGrid = nullptr;
};

// ---------------------------------------------------------------------------
// The drop-down editors of the kinds edTrackbarDropDown .. edControlDropDown:
// each wraps a drop-down control and shares one key protocol. Escape puts
// the cell's text back; Enter (and Up and Down where the wrapper commits on
// them) stores the text through the grid's validation; Tab stores and walks
// when the grid wants Tab; the paging keys end the edit. All of them keep
// Enter and Escape from the form, which would otherwise take them.
template <class Base>
class TGridDropDownEditor : public Base {
public:
    explicit TGridDropDownEditor(TComponent* AOwner);
    TAdvStringGrid* GetGrid() const { return FGrid; }

protected:
    void Dispatch(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(wchar_t& Key) override;
    void Change() override;
    void DoExit() override;

    // What a wrapper does differently.
    virtual bool PlacesCaretOnFocus() const { return false; }
    virtual bool HandlesKey(Word Key, TShiftState Shift);
    virtual bool CommitsOn(Word Key) const { return Key == VK_RETURN || Key == VK_UP || Key == VK_DOWN; }
    // The value committed and validated.
    virtual String CommitText() { return this->GetText(); }
    virtual void BeforeCommit(Word Key) {}
    virtual void BeforeEscape() {}

    TAdvStringGrid* FGrid = nullptr;
};

class TGridTrackbarDropDown : public TGridDropDownEditor<TAdvTrackBarDropDown> {
public:
    using TGridDropDownEditor::TGridDropDownEditor;
    void DoChange() {}

protected:
    bool PlacesCaretOnFocus() const override { return true; }
};

class TGridMemoDropDown : public TGridDropDownEditor<TAdvMemoDropDown> {
public:
    using TGridDropDownEditor::TGridDropDownEditor;

protected:
    bool PlacesCaretOnFocus() const override { return true; }
};

class TGridCalculatorDropDown : public TGridDropDownEditor<TAdvCalculatorDropdown> {
public:
    using TGridDropDownEditor::TGridDropDownEditor;

protected:
    bool PlacesCaretOnFocus() const override { return true; }
    // Enter computes the pending result first.
    void BeforeCommit(Word Key) override;
};

class TGridTimepickerDropDown : public TGridDropDownEditor<TAdvTimePickerDropDown> {
public:
    explicit TGridTimepickerDropDown(TComponent* AOwner);
};

class TGridGridDropDown : public TGridDropDownEditor<TAdvMultiColumnDropDown> {
public:
    using TGridDropDownEditor::TGridDropDownEditor;

protected:
    // Escape drops the changes made in the open popup first.
    void BeforeEscape() override;
};

class TGridDetailPickerDropDown : public TGridDropDownEditor<TAdvDetailDropDown> {
public:
    using TGridDropDownEditor::TGridDropDownEditor;
};

class TGridColorDropDown : public TGridDropDownEditor<TAdvColorPickerDropDown> {
public:
    using TGridDropDownEditor::TGridDropDownEditor;

protected:
    bool HandlesKey(Word Key, TShiftState Shift) override;
    bool CommitsOn(Word Key) const override { return Key == VK_RETURN; }
    // The selected colour's text, not what the edit field shows.
    String CommitText() override { return GetColorValueText(); }
};

class TGridImageDropDown : public TGridDropDownEditor<TAdvImagePickerDropDown> {
public:
    using TGridDropDownEditor::TGridDropDownEditor;
};

class TGridControlDropDown : public TGridDropDownEditor<TAdvControlDropDown> {
public:
    using TGridDropDownEditor::TGridDropDownEditor;
};

// ---------------------------------------------------------------------------
// The rich edit of edRichEdit cells: RTF in, RTF out; Tab walks with goTabs,
// Up and Down leave a cell that is not multi-line; with SizeWhileTyping the
// row grows as typed lines need it.
class TAdvRichEdit : public TRichEdit {
public:
    explicit TAdvRichEdit(TComponent* AOwner);
    void ReCreate() { RecreateWnd(); }
    // The selection's baseline: normal, 40 twips down or 40 twips up.
    void SelNormal() { SetSelOffset(0); }
    void SelSubscript() { SetSelOffset(-40); }
    void SelSuperscript() { SetSelOffset(40); }
    bool IsSelNormal() { return SelOffset() == 0; }
    bool IsSelSubscript() { return SelOffset() == -40; }
    bool IsSelSuperscript() { return SelOffset() == 40; }
    // Set while the grid loads the editor: no resize requests count then.
    void Lock() { FLocked = true; }
    void Unlock() { FLocked = false; }
    bool GetLocked() const { return FLocked; }
    int GetReqWidth() const { return FReqWidth; }
    void SetReqWidth(int Value) { FReqWidth = Value; }
    int GetReqHeight() const { return FReqHeight; }
    void SetReqHeight(int Value) { FReqHeight = Value; }

protected:
    void Dispatch(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    void SetSelOffset(LONG Offset);
    LONG SelOffset();
    TAdvStringGrid* FGrid = nullptr;
    int FReqHeight = 0;
    int FReqWidth = 0;
    bool FLocked = false;
};

// ---------------------------------------------------------------------------
// The transient editors of fixed (header) cells and of the filter-edit row.
// Each remembers its cell (real column) and what the cell held when it
// opened: a cell gone meanwhile drops the value instead of writing it into
// whatever cell now stands there.
struct TTransientCell {
    TAdvStringGrid* Grid = nullptr;
    int Col = 0;
    int Row = 0;
    bool FilterEdit = false;
    String OpenText;
    int OpenRows = 0;
    bool Stopping = false;
    // The cell as it stands when the edit opens.
    void Remember();
    // Validates Editor's text and writes the cell (StopTransientEdit);
    // false when refused or already stopping.
    bool Stop(TWinControl* Editor);
};

class TGridTransEdit : public TCustomEdit {
public:
    explicit TGridTransEdit(TComponent* AOwner);
    // Validates through OnCellValidate, writes the cell and, for the
    // filter-edit row, filters the column again; false when refused.
    bool StopEdit() { return FCell.Stop(this); }
    int GetCol() const { return FCell.Col; }
    void SetCol(int Value) { FCell.Col = Value; }
    int GetRow() const { return FCell.Row; }
    void SetRow(int Value) { FCell.Row = Value; }
    bool GetFilterEdit() const { return FCell.FilterEdit; }
    void SetFilterEdit(bool Value) { FCell.FilterEdit = Value; }
    void RememberCell() { FCell.Remember(); }

protected:
    void DoExit() override;
    void KeyPress(wchar_t& Key) override;
    // Reported to the grid's OnEditChange once the edit shows.
    void Change() override;

private:
    TTransientCell FCell;
};

class TGridTransCombo : public TCustomComboBox {
public:
    explicit TGridTransCombo(TComponent* AOwner);
    bool StopEdit() { return FCell.Stop(this); }
    void SizeDropDownWidth();
    int GetCol() const { return FCell.Col; }
    void SetCol(int Value) { FCell.Col = Value; }
    int GetRow() const { return FCell.Row; }
    void SetRow(int Value) { FCell.Row = Value; }
    int GetDropWidth();
    void SetDropWidth(int Value);
    void RememberCell() { FCell.Remember(); }

protected:
    void DoExit() override;
    void KeyPress(wchar_t& Key) override;
    // Reported to the grid's OnComboChange.
    void Select() override;

private:
    TTransientCell FCell;
};

// The common end of both transient editors.
bool StopTransientEdit(TWinControl* Editor, TAdvStringGrid* Grid, int ACol, int ARow, bool FilterEdit,
                       const String& OpenText, int OpenRows);
