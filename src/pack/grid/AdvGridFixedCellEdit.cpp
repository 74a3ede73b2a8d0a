// Editing header cells and the filter-edit row in place: a transient edit
// or combo opens over the fixed cell, and leaving it (or Enter in the edit)
// validates through OnCellValidate and writes the cell; the filter-edit row
// then filters its column again.
#include "AdvGrid.h"
#include "AdvGridEditors.h"

// Returns true once the editor is hidden and false while a refused value keeps it open, so a
// caller must not open another editor or move the focus after false.
bool StopTransientEdit(TWinControl* Editor, TAdvStringGrid* Grid, int ACol, int ARow, bool FilterEdit,
                       const String& OpenText, int OpenRows)
{
    if (!Grid) {
        Editor->SetVisible(false);
        return true;
    }
    // The handler gets text and valid by reference: what it leaves in text is what is written when
    // it accepts the value.
    String text = Editor->GetText();
    bool valid = true;
    if (Grid->OnCellValidate)
        Grid->OnCellValidate(Grid, ACol, ARow, text, valid);
    if (!valid) {
        // The text stays as typed; what the handler made of it is dropped.
        if (Editor->CanFocus())
            Editor->SetFocus();
        return false;
    }
    if (Grid->OnEditingDone)
        Grid->OnEditingDone(Grid);
    // Rows removed or filtered away meanwhile: the cell the edit opened on
    // is gone and the value goes nowhere.
    const bool cellThere = ACol >= 0 && ARow >= 0 && ACol < Grid->TotalColCount() && ARow < Grid->GetRowCount() &&
                           Grid->GetRowCount() == OpenRows && Grid->GetRawCell(ACol, ARow) == OpenText;
    // A changed row count or a changed cell text is taken as a sign that the position now belongs
    // to something else. The editor still closes, and OnEditingDone has already been called by
    // then.
    if (cellThere) {
        Grid->SetCellText(ACol, ARow, text);
        // The filter runs after the cell is written, so that it works with the new text.
        if (FilterEdit)
            Grid->ApplyFilterEditColumn(ACol, AdvGrid::ftNone);
    }
    Editor->SetVisible(false);
    return true;
}

// Takes the picture of the cell that StopTransientEdit compares with later, so Col and Row have to
// be set before this call. A position outside the grid gives an empty text and is turned down by
// the range test there.
void TTransientCell::Remember()
{
    if (!Grid)
        return;
    OpenRows = Grid->GetRowCount();
    OpenText = Col >= 0 && Col < Grid->TotalColCount() && Row >= 0 && Row < OpenRows ? Grid->GetRawCell(Col, Row)
                                                                                      : String();
}

bool TTransientCell::Stop(TWinControl* Editor)
{
    // Validation handlers, SetFocus and hiding the editor can all move the focus and bring DoExit
    // back in here. The nested call gives false and leaves the work to the outer one, so a value
    // is not validated or written twice.
    if (Stopping)
        return false;
    Stopping = true;
    // The flag is cleared on every way out, an exception from a handler included; otherwise the
    // editor could not be closed again.
    const TScopeExit done([this] { Stopping = false; });
    return StopTransientEdit(Editor, Grid, Col, Row, FilterEdit, OpenText, OpenRows);
}

// --- header edit ---------------------------------------------------------------------------

TGridTransEdit::TGridTransEdit(TComponent* AOwner) : TCustomEdit(AOwner)
{
    // An owner that is not a grid leaves this null, which the methods using it test for. The edit
    // starts hidden, since being visible is what marks an edit in progress.
    FCell.Grid = dynamic_cast<TAdvStringGrid*>(AOwner);
    SetVisible(false);
}

void TGridTransEdit::DoExit()
{
    TCustomEdit::DoExit();
    // An edit that Enter has already closed is hidden by now, so losing the focus does not commit
    // it again.
    if (GetVisible())
        StopEdit();
}

void TGridTransEdit::KeyPress(wchar_t& Key)
{
    if (Key == VK_RETURN) {
        // Clearing the key keeps the base class from handling Enter as a typed character. The
        // focus goes to the grid only if the value was accepted; a refused one keeps it in the
        // edit.
        Key = 0;
        if (StopEdit() && FCell.Grid && FCell.Grid->CanFocus())
            FCell.Grid->SetFocus();
    }
    TCustomEdit::KeyPress(Key);
}

void TGridTransEdit::Change()
{
    TCustomEdit::Change();
    TAdvStringGrid* grid = FCell.Grid;
    // The text put in when the edit opens is no change of the user's.
    if (grid && GetVisible() && grid->OnEditChange)
        grid->OnEditChange(grid, grid->FFixedColEdit, grid->FFixedRowEdit, GetText());
}

// --- header combo --------------------------------------------------------------------------

TGridTransCombo::TGridTransCombo(TComponent* AOwner) : TCustomComboBox(AOwner)
{
    FCell.Grid = dynamic_cast<TAdvStringGrid*>(AOwner);
    SetVisible(false);
}

void TGridTransCombo::DoExit()
{
    TCustomComboBox::DoExit();
    if (GetVisible())
        StopEdit();
}

void TGridTransCombo::KeyPress(wchar_t& Key)
{
    // Enter keeps the combo open; leaving it commits.
    if (Key == VK_RETURN)
        Key = 0;
    TCustomComboBox::KeyPress(Key);
}

void TGridTransCombo::Select()
{
    TCustomComboBox::Select();
    TAdvStringGrid* grid = FCell.Grid;
    if (!grid || !grid->OnComboChange)
        return;
    // Without a selected item the index is -1, and the event gets that index with an empty text.
    const int index = GetItemIndex();
    const String text = index >= 0 && index < GetItems()->Count() ? GetItems()->Get(index) : String();
    grid->OnComboChange(grid, grid->FFixedColEdit, grid->FFixedRowEdit, index, text);
}

int TGridTransCombo::GetDropWidth()
{
    return HandleAllocated() ? static_cast<int>(Perform(CB_GETDROPPEDWIDTH, 0, 0)) : 0;
}

void TGridTransCombo::SetDropWidth(int Value)
{
    if (HandleAllocated())
        Perform(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(Value), 0);
}

void TGridTransCombo::SizeDropDownWidth()
{
    if (!HandleAllocated() || !FCell.Grid)
        return;
    // Starting from the combo's own width means the list never becomes narrower than the combo.
    int width = GetWidth();
    TStrings* items = GetItems();
    const bool scrollBar = items->Count() > GetDropDownCount();
    TCanvas* canvas = FCell.Grid->GetCanvas();
    for (int i = 0; i < items->Count(); ++i) {
        const int w = canvas->TextWidth(items->Get(i));
        if (scrollBar) {
            // With a scroll bar 25 pixels are set aside: in a combo 100 wide, a text of 90 exceeds
            // 75 and widens the list to 115. Without one, a text of 96 exceeds 95 and gives 104.
            if (w > width - 25)
                width = w + 25;
        } else if (w > width - 5) {
            width = w + 8;
        }
    }
    SetDropWidth(width);
}

// --- the grid's side -----------------------------------------------------------------------

TGridTransEdit* TAdvStringGrid::GetFixedEdit()
{
    // Created on first use and then kept for later edits. Passing the grid as owner is also what
    // fills FCell.Grid.
    if (!FFixedEdit) {
        FFixedEdit = New<TGridTransEdit>(this);
        FFixedEdit->SetParent(this);
    }
    return FFixedEdit;
}

TGridTransCombo* TAdvStringGrid::GetFixedComboBox()
{
    if (!FFixedComboBox) {
        FFixedComboBox = New<TGridTransCombo>(this);
        FFixedComboBox->SetParent(this);
    }
    return FFixedComboBox;
}

void TAdvStringGrid::StartFixedCellEdit(int ACol, int ARow, bool FilterEdit)
{
    // An editor still open has to commit first, as the fields and controls below are used again.
    // If its value is refused, it stays open and the new edit is not started.
    if (FFixedEdit && FFixedEdit->GetVisible() && !FFixedEdit->StopEdit())
        return;
    if (FFixedComboBox && FFixedComboBox->GetVisible() && !FFixedComboBox->StopEdit())
        return;
    bool canEdit = true;
    DoCanEditCell(ACol, ARow, canEdit);
    if (!canEdit)
        return;
    // These are the display positions that Change and Select report to their events, while the
    // editor itself is given the real column RC.
    FFixedColEdit = ACol;
    FFixedRowEdit = ARow;
    TGridFixedCellEditor kind = ACol == 0 ? FMouseActions->GetFixedColsEditor() : FMouseActions->GetFixedRowsEditor();
    TStringList items;
    // DoFixedEdit receives a copy, so a handler can change the list for this one cell without
    // altering the stored values.
    items.Assign(FMouseActions->GetFixedComboValues());
    DoFixedEdit(ACol, ARow, &items, kind);

    TRect R = CellRect(ACol, ARow);
    R.left += 1;
    R.top += 3;
    R.right -= 1;
    R.bottom -= 1;
    const int RC = RealColIndex(ACol);
    const String text = RC < TotalColCount() && ARow < GetRowCount() ? GetCellText(RC, ARow) : String();
    TGridTransEdit* edit = GetFixedEdit();
    if (FilterEdit) {
        R.left += 19;
        edit->SetColor(FFilterEdit->GetColor());
        // The filter row uses the plain edit whatever kind the settings or the handler chose.
        kind = fceEdit;
    }
    if (kind == fceEdit) {
        edit->SetBounds(R.left, R.top, R.right - R.left, R.bottom - R.top);
        // The order matters: the text goes in while the edit is hidden, so Change stays silent,
        // and column and row are set before RememberCell reads that cell.
        edit->SetText(text);
        edit->SetCol(RC);
        edit->SetRow(ARow);
        edit->SetFilterEdit(FilterEdit);
        edit->RememberCell();
        edit->SetVisible(true);
        edit->BringToFront();
        if (edit->CanFocus())
            edit->SetFocus();
        return;
    }
    TGridTransCombo* combo = GetFixedComboBox();
    combo->SetBounds(R.left - 1, R.top - 1, R.right - R.left + 1, R.bottom - R.top);
    combo->SetStyle(kind == fceComboEdit ? csDropDown : csDropDownList);
    combo->SetDropDownCount(FControlLook->GetDropDownCount());
    combo->GetItems()->Assign(&items);
    // The items must be in place before this. A text that is not among them gives index -1, so a
    // pure list opens with nothing selected, while the editable style shows the text anyway.
    if (kind == fceComboList)
        combo->SetItemIndex(combo->GetItems()->IndexOf(text));
    else
        combo->SetText(text);
    combo->SetCol(RC);
    combo->SetRow(ARow);
    combo->RememberCell();
    combo->SetVisible(true);
    combo->BringToFront();
    // Done after the combo is shown, because the drop width can be set only once the window handle
    // exists.
    if (FNavigation->GetAutoComboDropSize())
        combo->SizeDropDownWidth();
    if (combo->CanFocus())
        combo->SetFocus();
}
