// The editors of HTML form controls inside a cell: an edit for EDIT,
// PASSWORD and MASK controls and a combo for COMBO controls, placed over
// the control as the renderer laid it out. Leaving the editor writes its
// value into the control's VALUE in the cell's HTML.
//
// The editor remembers the cell it opened on and the text the cell had;
// when rows went or the cell changed meanwhile (rows removed, a filter
// applied while the editor was open) the value is dropped rather than
// written into whatever cell now stands there.
#include "AdvGrid.h"
#include "AdvGridEditors.h"
#include "HTMLControls.h"

namespace {

bool IsEditType(const String& CtrlType)
{
    return CtrlType == L"EDIT" || CtrlType == L"PASSWORD" || CtrlType == L"MASK";
}

} // namespace

TAdvStringGrid* EditorGrid(TComponent* AOwner)
{
    auto* grid = dynamic_cast<TAdvStringGrid*>(AOwner);
    if (!grid)
        throw EInvalidCast(L"Invalid class typecast");
    return grid;
}

// --- the two editors' keys -------------------------------------------------------------

void FormControlKeyPress(TWinControl* Editor, TAdvStringGrid* Grid, wchar_t& Key)
{
    if (Key != VK_RETURN && Key != VK_TAB)
        return;
    const bool tab = Key == VK_TAB;
    Key = 0;
    const String ctrlID = Grid->FCtrlID;
    // The exit handling is the grid's EndCellFormControl; the focus moving
    // to the grid afterwards finds the edit already ended.
    Editor->Perform(CM_EXIT, 0, 0);
    if (Grid->CanFocus())
        Grid->SetFocus();
    if (!tab)
        return;
    if (Grid->GetNavigation()->GetAdvanceAuto())
        Grid->AdvanceEditCell(Grid->GetCol(), Grid->GetRow(), true, false, true, false, true);
    else
        Grid->AdvanceCellControl(Grid->GetCol(), Grid->GetRow(), ctrlID);
}

void TControlEdit::Dispatch(TMessage& Message)
{
    if (Message.Msg == CM_WANTSPECIALKEY) {
        if (Message.WParam == VK_RETURN) {
            Message.Result = 0;
            return;
        }
        if (Message.WParam == VK_TAB) {
            Message.Result = 1;
            return;
        }
    }
    if (Message.Msg == WM_GETDLGCODE) {
        TMaskEdit::Dispatch(Message);
        Message.Result |= DLGC_WANTTAB;
        return;
    }
    TMaskEdit::Dispatch(Message);
}

void TControlEdit::KeyPress(wchar_t& Key)
{
    if (auto* grid = dynamic_cast<TAdvStringGrid*>(GetParent()))
        FormControlKeyPress(this, grid, Key);
    if (Key != 0)
        TMaskEdit::KeyPress(Key);
}

void TControlCombo::Dispatch(TMessage& Message)
{
    if (Message.Msg == CM_WANTSPECIALKEY && Message.WParam == VK_TAB) {
        Message.Result = 1;
        return;
    }
    TAsgComboBox::Dispatch(Message);
}

void TControlCombo::KeyPress(wchar_t& Key)
{
    if (auto* grid = dynamic_cast<TAdvStringGrid*>(GetParent()))
        FormControlKeyPress(this, grid, Key);
    if (Key != 0)
        TAsgComboBox::KeyPress(Key);
}

// --- the grid's side ---------------------------------------------------------------------

TControlEdit* TAdvStringGrid::GetControlEdit()
{
    if (!FControlEdit) {
        FControlEdit = New<TControlEdit>(this);
        FControlEdit->SetVisible(false);
        FControlEdit->SetEnabled(false);
        FControlEdit->SetParent(this);
    }
    return FControlEdit;
}

TControlCombo* TAdvStringGrid::GetControlCombo()
{
    if (!FControlCombo) {
        FControlCombo = New<TControlCombo>(this);
        FControlCombo->SetVisible(false);
        FControlCombo->SetEnabled(false);
        FControlCombo->SetParent(this);
    }
    return FControlCombo;
}

void TAdvStringGrid::ShowCellFormControl(const String& HTML, const String& CtrlType, int ARow, int ACol,
                                         int DisplCol, const TRect& CtrlRect, const String& CtrlValue,
                                         const String& CtrlID)
{
    if (!IsEditType(CtrlType) && CtrlType != L"COMBO")
        return;
    // An editor still open would otherwise end, on losing the focus, as if
    // it were the new one.
    EndCellFormControl();
    FCtrlXY = TPoint(ACol, ARow);
    FCtrlID = CtrlID;
    FCtrlType = CtrlType;
    FCtrlEditing = true;
    FCtrlCellText = HTML;
    FCtrlRowCount = GetRowCount();
    FCtrlRealRow = RealRowIndex(ARow);
    const TNotifyEvent endEdit = [this](TObject*) { EndCellFormControl(); };

    if (IsEditType(CtrlType)) {
        TControlEdit* edit = GetControlEdit();
        edit->SetWidth(0);
        edit->SetPasswordChar(CtrlType == L"PASSWORD" ? L'*' : 0);
        edit->SetEditMask(CtrlType == L"MASK" ? GetHTMLControlProp(HTML, CtrlID) : String());
        edit->OnExit = endEdit;
        edit->SetText(CtrlValue);
        edit->SetBorderStyle(bsNone);
        edit->SetBounds(CtrlRect.left + 1, CtrlRect.top + 8, CtrlRect.right - CtrlRect.left - 4, 14);
        edit->SetMaxLength(GetHTMLControlMaxLen(HTML, CtrlID));
        edit->SetParent(this);
        edit->SetEnabled(true);
        edit->SetVisible(true);
        edit->BringToFront();
        if (edit->CanFocus())
            edit->SetFocus();
        return;
    }

    TControlCombo* combo = GetControlCombo();
    combo->SetIsWinXP(FIsWinXP);
    combo->SetWidth(0);
    combo->SetFlat(false);
    combo->SetBounds(CtrlRect.left - 1, CtrlRect.top + 4, CtrlRect.right - CtrlRect.left, combo->GetHeight());
    combo->OnSelect = [this](TObject* Sender) { CellComboControlSelect(Sender); };
    combo->SetParent(this);
    bool edit = true;
    int dropCount = 8;
    TStrings* values = combo->GetItems();
    values->Clear();
    if (OnControlComboList)
        OnControlComboList(this, ARow, DisplCol, CtrlID, CtrlType, CtrlValue, values, edit, dropCount);
    combo->SetStyle(edit ? csDropDown : csDropDownList);
    const int index = values->IndexOf(CtrlValue);
    if (index >= 0)
        combo->SetItemIndex(index);
    if (edit)
        combo->SetText(CtrlValue);
    combo->SetDropDownCount(dropCount);
    combo->OnExit = endEdit;
    combo->SetHeight(combo->GetItemHeight() * (dropCount + 2));
    combo->SetMaxLength(GetHTMLControlMaxLen(HTML, CtrlID));
    combo->SetEnabled(true);
    combo->SetVisible(true);
    combo->BringToFront();
    // Dropped after the focus: taking the focus would close the list again.
    if (combo->CanFocus())
        combo->SetFocus();
    combo->SetDroppedDown(true);
}

void TAdvStringGrid::EndCellFormControl()
{
    if (!FCtrlEditing)
        return;
    FCtrlEditing = false;
    String value;
    if (IsEditType(FCtrlType)) {
        value = FControlEdit->GetText();
        FControlEdit->SetVisible(false);
    } else if (FCtrlType == L"COMBO") {
        value = FControlCombo->GetText();
        FControlCombo->SetVisible(false);
    }
    const String ctrlType = FCtrlType;
    FCtrlType.clear();
    const int col = FCtrlXY.x;
    const int row = FCtrlXY.y;
    // The cell must still be the one the editor opened on.
    const bool cellThere = col >= 0 && row >= 0 && col < TotalColCount() && row < GetRowCount() &&
                           GetRowCount() == FCtrlRowCount && RealRowIndex(row) == FCtrlRealRow &&
                           GetRawCell(col, row) == FCtrlCellText;
    if (!cellThere)
        return;
    String html = FCtrlCellText;
    if (!SetHTMLControlValue(html, FCtrlID, value))
        return;
    SetCellText(col, row, html);
    if (OnControlEditDone)
        OnControlEditDone(this, row, col, FCtrlID, ctrlType, value);
}

void TAdvStringGrid::CellComboControlSelect(TObject* Sender)
{
    auto* combo = dynamic_cast<TCustomComboBox*>(Sender);
    if (!OnControlComboSelect || !combo)
        return;
    const int index = combo->GetItemIndex();
    const String text = index >= 0 && index < combo->GetItems()->Count() ? combo->GetItems()->Get(index) : String();
    OnControlComboSelect(this, FCtrlXY.y, FCtrlXY.x, index, FCtrlID, text);
}
