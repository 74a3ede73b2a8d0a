// The left press: the mouse state a press leaves for the move and the
// release, disjunct row and column marks, and the hand-over to the base
// grid, which selects cells and starts sizing and moving.
#include "AdvGrid.h"
#include "ASGEdit.h"
#include <algorithm>
#include <windowsx.h>

namespace {

// The one modifier the press reports: Alt over Shift over Ctrl.
TShiftState PressShift()
{
    // A negative key state means the key is down. Ctrl+Shift reports Shift alone, so code that
    // tests for Ctrl does not see that press as a Ctrl press.
    if (GetKeyState(VK_MENU) < 0)
        return {ssAlt};
    if (GetKeyState(VK_SHIFT) < 0)
        return {ssShift};
    if (GetKeyState(VK_CONTROL) < 0)
        return {ssCtrl};
    return {};
}

// The right and bottom edges are outside: a rectangle from 10 to 30 holds 29 but not 30.
bool PointIn(const TRect& R, int X, int Y)
{
    return X >= R.left && X < R.right && Y >= R.top && Y < R.bottom;
}

} // namespace

void TAdvStringGrid::KeepLeftColumnWhile(const std::function<void()>& Work)
{
    // With row selection the view keeps its left column, and repaints once.
    const bool keep = GetOptions().Contains(goRowSelect) && FNavigation->GetKeepHorizScroll();
    const int leftCol = GetLeftCol();
    if (!keep) {
        Work();
        return;
    }
    // The guards unwind in reverse order, so the left column is set back while updates are still
    // locked, and also when Work throws.
    const auto lock = UpdateLock();
    const TScopeExit keepLeft([this, leftCol] { SetLeftCol(leftCol); });
    Work();
}

// Looks at both side borders: in a cell from 100 to 200, the points 100 to 103 and 197 to 199 are
// near.
bool TAdvStringGrid::NearColumnBorder(int ACol, int ARow, int X)
{
    const TRect r = TCustomGrid::CellRect(ACol, ARow);
    return X - r.left < 4 || r.right - X < 4;
}

// The press passes through a chain of stages, and a stage that takes it returns, so the base grid
// does not get it. The order matters: a veto comes before the edit is validated, and validation
// before marks and press state are reset. ACol and ARow are displayed indexes; calls about a
// cell's content take the real column.
void TAdvStringGrid::HandleWMLButtonDown(TMessage& Message)
{
    const int X = GET_X_LPARAM(Message.LParam);
    const int Y = GET_Y_LPARAM(Message.LParam);
    FPress.FDoOnClick = true;
    FPress.FMouseDownMove = true;
    FPress.FMouseKeepDown = true;
    FSpinUpClick = false;
    FSpinDnClick = false;
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    // Taken before anything can move the selection; a Shift press with disjunct rows extends from
    // it.
    FPress.FOrigSelection = GetSelection();

    if (ACol >= 0 && ARow >= 0 && PressOnGrip(ACol, ARow, X, Y, Message, false))
        return;
    const TShiftState shift = PressShift();
    if (PressTouchScroll(ACol, ARow, X, Y, shift, Message))
        return;

    TMouseActions* actions = FMouseActions.get();
    // A press outside the current selection switches editing off, so a drag from there selects a
    // range: with columns 2 to 4 selected, a press in column 5 does so. The later canEdit test
    // allows for the missing option.
    if (GetOptions().Contains(goEditing) && actions->GetRangeSelectAndEdit()) {
        const TGridRect sel = GetSelection();
        if (ACol < sel.Left || ACol > sel.Right || ARow < sel.Top || ARow > sel.Bottom)
            SetOptions(GetOptions() - goEditing);
    }

    bool allow = true;
    if (OnCanClickCell)
        OnCanClickCell(this, ARow, ACol, allow);
    if (!allow)
        return;

    // In this mode the press ends here whatever the grip call returns.
    if (FMouseSelectMode == msResize) {
        PressOnGrip(ACol, ARow, X, Y, Message, true);
        return;
    }

    // A press anywhere but on the edited cell ends a typed edit: it is
    // validated first, and a refusal keeps the editor and ends the press.
    const bool onEditedCell =
        ACol >= 0 && ARow >= 0 && BaseCell(RealColIndex(ACol), ARow) == BaseCell(GetRealCol(), GetRow());
    // The two cells are compared by their base cells, so a press on a covered cell of the block
    // being edited does not end the edit.
    if (!onEditedCell && !ValidateTextEdit())
        return;

    // A plain press on a normal cell starts a new set of marked cells.
    if (actions->GetDisjunctCellSelect() && !shift.Contains(ssCtrl) && ACol >= 0 && ARow >= 0 &&
        !IsFixedCell(ACol, ARow)) {
        FSelectedCells->Clear();
        Invalidate();
    }

    FIncrSearchText.clear();
    FPress.FMoveColInd = -1;
    FPress.FMoveRowInd = -1;
    FPress.FSelectionClick = false;
    FMove.FPushedCellButton = {-1, -1};
    FPress.FOldKeepLeftCol = GetLeftCol();
    FOldTopRow = GetTopRowEx();

    // The cell whose right or bottom border a drag from here would size.
    MouseToCell(ACol == 0 && ARow != 0 ? X : X - 5, ARow == 0 ? Y : Y - 4, FPress.Colclicked, FPress.Rowclicked);
    // The remembered cell is checked against the present counts, since rows or columns may have
    // gone since it was set.
    if (FLook == glListView && FHotFixedCell.x >= 0 && FHotFixedCell.y >= 0 &&
        FHotFixedCell.x < GetColCount() && FHotFixedCell.y < GetRowCount() &&
        (FHotFixedCell.x < GetFixedCols() || FHotFixedCell.y < GetFixedRows()))
        RepaintCell(FHotFixedCell.x, FHotFixedCell.y);
    // The point was looked up 5 pixels to the left and 4 up, so a press at 203, just past a border
    // at 200, finds the column that ends there. Its size before the drag is kept.
    if (FPress.Colclicked >= 0 && FPress.Rowclicked >= 0) {
        FPress.Colclickedsize = GetColWidths(FPress.Colclicked);
        FPress.Rowclickedsize = GetRowHeights(FPress.Rowclicked);
    }
    FPress.Clickposx = X;
    FPress.Clickposy = Y;

    if (ACol < 0 || ARow < 0) {
        HideInplaceEdit();
        if (!GetFixedRowAlways())
            TBaseGrid::Dispatch(Message);
        return;
    }
    const bool fixedClick = ACol < GetFixedCols() || ARow < GetFixedRows();

    // A covered cell of a block acts as the block's base cell.
    int baseCol = RealColIndex(ACol), baseRow = ARow;
    const bool merged = !ResolveBaseCell(RealColIndex(ACol), ARow, baseCol, baseRow);
    const int pressCol = ACol;
    const int pressRow = ARow;
    // From here ACol and ARow name the base cell, while pressCol and pressRow keep the pressed
    // one. fixedClick was worked out before this and still speaks of the pressed cell.
    if (merged) {
        ACol = DisplColIndex(baseCol);
        ARow = baseRow;
    }

    if (actions->GetCaretPositioning())
        LButFlg = true;

    if (PressFixedSizing(X, Y))
        return;

    // Cells that count as fixed though they lie outside the header rows and columns. They close
    // the editor and end further down without reaching the base grid.
    const bool otherFixed = !fixedClick && IsFixedCell(ACol, ARow);
    if (fixedClick || otherFixed)
        HideInplaceEdit();
    bool nodeRow = IsNode(ARow);

    if (PressCellControls(ACol, ARow, X, Y, shift, fixedClick, otherFixed, nodeRow, Message))
        return;

    // The node column: a button toggles its node, the header's all nodes;
    // the rest of the column does not select.
    if (ACol == 0 && HasNodes()) {
        if (ARow < GetFixedRows()) {
            TCellGraphic* header = NodeGraphic(ARow);
            if (header && actions->GetNodeAllExpandContract() && IsNodeButtonHit(ARow, X)) {
                // The header's flag picks the action and is then flipped, so the next press does
                // the opposite. Unlike a press on a single node's button, this one goes on to the
                // later stages.
                if (header->GetCellBoolean())
                    ExpandAll();
                else
                    ContractAll();
                header->SetCellBoolean(!header->GetCellBoolean());
            }
        } else if (nodeRow && IsNodeButtonHit(ARow, X)) {
            ToggleNodeByPress(ARow, ACol, X, Y, shift);
            return;
        }
    }

    if (IsRadio(RealColIndex(ACol), ARow) &&
        (IsEditable(RealColIndex(ACol), ARow) || FControlLook->GetRadioAlwaysActive())) {
        HideInplaceEdit();
        const TRect block = CellRect(ACol, ARow);
        // The point is passed relative to the corner of the cell's rectangle.
        ClickRadioGroupCell(RealColIndex(ACol), ARow, X - block.left, Y - block.top);
        if (CanFocus())
            SetFocus();
        return;
    }

    if (ACol == 0 && HasNodes() && ARow >= GetFixedRows() && !actions->GetRowSelect() &&
        !GetOptions().Contains(goRowSizing) && !HasGraphicOfKinds(0, ARow, {ctButton, ctBitButton, ctRating})) {
        // The base grid does not see this press, so the mouse and click events are raised here.
        if (OnMouseDown)
            OnMouseDown(this, mbLeft, shift, X, Y);
        DoClickCell(ARow, ACol);
        return;
    }

    const int RC = RealColIndex(ACol);
    // A press that may become a drag of the selection keeps the selection.
    const bool selectedOrHeader = IsSelected(ACol, ARow) || (ARow < GetFixedRows() && !FEnhRowColMove);
    // The base grid would reduce the selection to the pressed cell, so the press stops here and
    // leaves FSelectionClick set. Buttons and check boxes are left out to keep their own handling,
    // and so is a column border while columns can be sized.
    if (selectedOrHeader && !GetOptions().Contains(goEditing) && !HasButton(RC, ARow) && !HasCheckBox(RC, ARow) &&
        FDragDropSettings->GetOleDropSource() &&
        !(ARow < GetFixedRows() && (actions->GetColSelect() || actions->GetAllSelect())) && ACol >= GetFixedCols() &&
        (!NearColumnBorder(ACol, ARow, X) || !GetOptions().Contains(goColSizing))) {
        if (CanFocus())
            SetFocus();
        if (OnMouseDown)
            OnMouseDown(this, mbLeft, shift, X, Y);
        FPress.FSelectionClick = true;
        DoClickCell(ARow, ACol);
        return;
    }

    if (HasRating(RC, ARow) && IsEditable(RC, ARow)) {
        HideInplaceEdit();
        const TRect cell = TCustomGrid::CellRect(ACol, ARow);
        // Half stars in 9-pixel steps.
        double value = static_cast<int>((X - cell.left) / 9) / 2.0;
        // A press 45 pixels into the cell gives 5 steps, a rating of 2.5; the first 9 pixels give
        // 0. The value is stored only when DoRatingChange returns true.
        if (DoRatingChange(RC, ARow, value)) {
            SetFloatCell(RC, ARow, value);
            RepaintCell(ACol, ARow);
        }
        return;
    }

    if (HasButton(RC, ARow) || HasExpand(RC, ARow)) {
        // A cell with both a button and an expander is treated as a button.
        const bool expand = !HasButton(RC, ARow);
        HideInplaceEdit();
        if (!IsFixed(ACol, ARow)) {
            // The forced selection holds for this one call; the guard drops it even if SelectCell
            // throws.
            FForceSel = true;
            const TScopeExit unforce([this] { FForceSel = false; });
            SelectCell(ACol, ARow);
        }
        TRect button;
        if (expand)
            GetExpandButtonRect(RC, ARow, button);
        else
            GetCellGraphicRect(ACol, ARow, button);
        // A press in the cell but beside the button falls through to the ordinary handling.
        if (PointIn(button, X, Y)) {
            PushButton(ACol, ARow, true);
            FMove.FPushedCellButton = {ACol, ARow};
            if (expand)
                DoClickCell(ARow, ACol);
            // With the mouse captured, the grid gets the release even when it happens outside the
            // button or the window.
            SetCaptureControl(this);
            if (!expand)
                DoClickCell(ARow, ACol);
            return;
        }
    }

    const bool comboButton = ACol >= GetFixedCols() && ARow >= GetFixedRows() &&
                             FControlLook->GetDropDownAlwaysVisible() && DoHasComboBox(RC, ARow, edNone);
    if (merged && !fixedClick && !OnMouseDown && !comboButton) {
        // The base grid selects the block through its base cell. Its columns
        // lie left to right in both reading orders, so the base cell's own
        // corner serves a right-to-left grid too; moving the point right by
        // the columns' widths, as on a mirrored grid, would leave the block.
        const TRect block = TCustomGrid::CellRect(ACol, ARow);
        // Only the message moves; X and Y keep the pressed point for the tests below. A block at
        // 100, 40 sends 102, 42.
        Message.LParam = MAKELPARAM(block.left + 2, block.top + 2);
    }

    if (ACol >= GetColCount() || ARow >= GetRowCount()) {
        TBaseGrid::Dispatch(Message);
        return;
    }

    {
        const int right = FPress.Colclicked >= 0 && FPress.Rowclicked >= 0 ? TCustomGrid::CellRect(FPress.Colclicked, FPress.Rowclicked).right : 0;
        const int bottom = FPress.Colclicked >= 0 && FPress.Rowclicked >= 0 ? TCustomGrid::CellRect(FPress.Colclicked, FPress.Rowclicked).bottom : 0;
        // Signed distance from the border found above: with a border at 200, a press at 203 gives
        // 3 and one at 197 gives -3.
        FPress.Clickposdx = FPress.Clickposx - right;
        FPress.Clickposdy = FPress.Clickposy - bottom;
    }

    // Column 0 is left out when it has row selecting of its own.
    if (actions->GetDisjunctRowSelect() && ARow >= GetFixedRows() &&
        !(ACol == 0 && (actions->GetHotmailRowSelect() || actions->GetRowSelect()))) {
        if (shift.Contains(ssShift)) {
            // The base grid sets its own selection on the press, so the range from the pressed
            // cell to the old selection's top left corner is set after it.
            TBaseGrid::Dispatch(Message);
            SetSelection({ACol, ARow, FPress.FOrigSelection.Left, FPress.FOrigSelection.Top});
            return;
        }
        if (shift.Contains(ssCtrl) || actions->GetDisjunctRowSelectNoCtrl()) {
            // Persistent marks are looked up by real row, the others by displayed row.
            const int markRow = actions->GetRowSelectPersistent() ? RealRowIndex(ARow) : ARow;
            if (GetRowSelect(markRow))
                FPress.FDeselectState = true;
        } else {
            // A press without Ctrl drops the earlier row marks, except with Alt. With Ctrl, or
            // where Ctrl is not needed, a press on a marked row only notes that it is to be
            // unmarked.
            FPress.FMouseDown = true;
            if (!shift.Contains(ssAlt))
                ClearDisjunctRowSelect();
        }
    }
    if (actions->GetDisjunctColSelect() && ACol >= GetFixedCols()) {
        if (shift.Contains(ssCtrl)) {
            if (GetColSelect(ACol))
                FPress.FDeselectState = true;
        } else {
            FPress.FMouseDown = true;
            ClearColSelect();
        }
    }

    if (PressAnchor(ACol, ARow, X, Y))
        return;

    if (PressFixedSelect(ACol, ARow, shift))
        return;
    // One field serves both directions: a press on the header of column 3 gives 3, on the fixed
    // cell of row 5 gives 5. The corner and normal cells leave -1.
    FPress.Movecell = -1;
    if (ARow < GetFixedRows() && ACol >= GetFixedCols())
        FPress.Movecell = ACol;
    else if (ACol < GetFixedCols() && ARow >= GetFixedRows())
        FPress.Movecell = ARow;
    {
        const TRect cell = TCustomGrid::CellRect(ACol, ARow);
        FPress.MoveOfsX = X - cell.left;
        FPress.MoveOfsY = Y - cell.top;
    }

    if (PressCheckBox(ACol, ARow, X, Y))
        return;

    // Range select and edit counts as editable here because the press may have switched goEditing
    // off above.
    bool canEdit = GetOptions().Contains(goEditing) || actions->GetRangeSelectAndEdit();
    QueryCellEditable(RC, ARow, canEdit);
    const bool normalCell = !fixedClick && !otherFixed;
    if (normalCell && FControlLook->GetDropDownAlwaysVisible() && DoHasEditBtn(RC, ARow, edNone)) {
        const TRect cell = TCustomGrid::CellRect(ACol, ARow);
        // The button's strip is measured from the right edge: in a cell ending at 200 it runs from
        // 182 to 198.
        if (X >= cell.right - 18 && X <= cell.right - 2) {
            HideInplaceEdit();
            // The current cell moves and its editor opens before the handler runs, because an open
            // editor is where the handler's text has to go.
            SetCol(ACol);
            SetRow(ARow);
            ShowInplaceEdit();
            if (OnEllipsClick) {
                String text = GetCells(RC, ARow);
                OnEllipsClick(this, ACol, ARow, text);
                // The open editor would write its old text back over the cell.
                auto* editor = dynamic_cast<TAsgEditBtn*>(GetCellEditorControl());
                if (editor && EditMode && editor->GetText() != text)
                    editor->SetText(text);
                else
                    SetCells(RC, ARow, text);
            }
        }
    }
    if (normalCell && (canEdit || (comboButton && actions->GetEditOnDblClickOnly())) &&
        (actions->GetDirectEdit() || (comboButton && FControlLook->GetDropDownAlwaysVisible()))) {
        // Handing the combo on to the pressed cell is no end of the edit.
        if (actions->GetEditOnDblClickOnly() && comboButton)
            FEditActive = false;
        HideInplaceEdit();
        if (CanFocus())
            SetFocus();
    }
    const TRect pressed = TCustomGrid::CellRect(ACol, ARow);
    const TGridRect selNow = GetSelection();
    // Has to be read before the base grid handles the press, which may change the selection.
    const bool singleCell = PointIn(pressed, X, Y) && selNow.Left == ACol && selNow.Right == ACol &&
                            selNow.Top == ARow && selNow.Bottom == ARow;
    bool endInSelecting = false;
    // A press on a cell that cannot be edited starts a range instead. Editing goes off before the
    // base grid gets the message, and the selecting state is set at the very end.
    if (!singleCell && actions->GetRangeSelectAndEdit() && normalCell && !canEdit) {
        SetOptions(GetOptions() - goEditing);
        endInSelecting = true;
    }

    // A fixed cell raises its click here, except for a footer shown in the last row, and selects
    // nothing.
    if (otherFixed) {
        const bool footerLast = FFloatingFooter->GetVisible() && FFloatingFooter->GetFooterStyle() == fsFixedLastRow &&
                                ARow == GetRowCount() - 1;
        if (!footerLast)
            DoClickCell(ARow, ACol);
        return;
    }

    // A partly shown cell at the view's edge.
    const bool edge = ARow == GetTopRow() + GetVisibleRowCount() || ACol == GetLeftCol() + GetVisibleColCount() ||
                      (ACol == GetLeftCol() && GetLeftCol() > GetFixedCols());
    // Kept from before the press, as the base grid may scroll a partly shown cell into view.
    const int topBefore = GetTopRow();
    const int leftBefore = GetLeftCol();
    // Everything else goes to the base grid, with the left column kept
    // where the view keeps it.
    KeepLeftColumnWhile([this, &Message, edge, actions, topBefore, leftBefore] {
        if (FSelHidden)
            return;
        const bool alwaysEdit = FNavigation->GetAlwaysEdit();
        // Always-edit is off only while the base grid handles the press; the guard restores it on
        // every way out.
        FNavigation->SetAlwaysEdit(false);
        const TScopeExit restore([this, alwaysEdit] { FNavigation->SetAlwaysEdit(alwaysEdit); });
        TBaseGrid::Dispatch(Message);
        // Leaving the selecting state on an edge cell keeps a drag from there from scrolling the
        // range along.
        if (FGridState == gsSelecting && edge && actions->GetNoAutoRangeScroll())
            FGridState = gsNormal;
        if (GetTopRow() != topBefore && actions->GetNoScrollOnPartialRow()) {
            // If the base grid scrolled from top row 5 to 6, a delta of 0 puts 5 back. The cells
            // have then moved under the mouse, so a release is sent to end the drag the press
            // began.
            SetTopRow(topBefore + actions->GetPartialScrollDelta());
            SendMessageW(GetHandle(), WM_LBUTTONUP, 0, Message.LParam);
        }
        if (GetLeftCol() != leftBefore && actions->GetNoScrollOnPartialCol()) {
            SetLeftCol(leftBefore + actions->GetPartialScrollDelta());
            SendMessageW(GetHandle(), WM_LBUTTONUP, 0, Message.LParam);
        }
    });

    // A press that starts sizing a column is no click on its header.
    const bool sizingPress =
        ARow < GetFixedRows() && GetOptions().Contains(goColSizing) && NearColumnBorder(ACol, ARow, X);
    if (!sizingPress)
        DoClickCell(ARow, ACol);
    if (OnCellValidate) {
        // The base grid has moved to the new cell by now, so the value saved for validation is
        // that cell's.
        FEntered = false;
        SaveOldCellValue(GetCol(), GetRow());
    }
    if (merged && normalCell && canEdit && (singleCell || actions->GetDirectEdit()))
        ShowInplaceEdit();

    const bool inside = !NearColumnBorder(ACol, ARow, X);
    if (inside && normalCell && (canEdit || (actions->GetEditOnDblClickOnly() && comboButton)) &&
        (actions->GetDirectEdit() || (comboButton && FControlLook->GetDropDownAlwaysVisible() && canEdit)) &&
        !IsControlCell(RC, ARow)) {
        if (actions->GetEditOnDblClickOnly() && comboButton) {
            if (!GetOptions().Contains(goEditing))
                SetOptions(GetOptions() + goEditing);
            if (CanFocus())
                SetFocus();
        }
        bool allowEdit = true;
        // The handlers are asked only if the base grid has not already moved to the cell. One flag
        // runs through all three, so a refusal by one reaches the next and, if left standing,
        // keeps the editor shut.
        if (GetRow() != ARow && OnRowChanging)
            OnRowChanging(this, GetRow(), ARow, allowEdit);
        if (GetCol() != ACol && OnColChanging)
            OnColChanging(this, GetCol(), ACol, allowEdit);
        if ((GetCol() != ACol || GetRow() != ARow) && OnCellChanging)
            OnCellChanging(this, GetRow(), GetCol(), ARow, ACol, allowEdit);
        if (allowEdit) {
            const int editCol = merged ? ACol : pressCol;
            const int editRow = merged ? ARow : pressRow;
            SetSelection({editCol, editRow, editCol, editRow});
            // The old value is saved before the editor opens and can change it.
            SaveOldCellValue(editCol, editRow);
            ShowEditor();
        }
    }
    // Set last, after the base grid and the event handlers have run, so that a following drag
    // extends the range.
    if (endInSelecting && inside)
        FGridState = gsSelecting;
}

// The button messages go to their handlers, which decide whether the base grid sees them. A
// handler passes a message on through TBaseGrid::Dispatch; calling this method instead would bring
// it straight back to the handler.
void TAdvStringGrid::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
        HandleWMLButtonDown(Message);
        return;
    case WM_LBUTTONUP:
        HandleWMLButtonUp(Message);
        return;
    case WM_RBUTTONUP:
        HandleWMRButtonUp(Message);
        return;
    case WM_LBUTTONDBLCLK:
        HandleWMLButtonDblClk(Message);
        return;
    case WM_RBUTTONDOWN:
        HandleWMRButtonDown(Message);
        return;
    default:
        TBaseGrid::Dispatch(Message);
    }
}
