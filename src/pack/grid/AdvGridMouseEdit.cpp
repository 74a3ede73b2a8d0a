// The presses besides the plain left press: the grid's override of the
// base grid's mouse-down (editing under RangeSelectAndEdit, the fixed-cell
// drop-down menu, header and filter-edit editors), the double click
// (column auto-size at a header border, OnDblClickCell, editing) and the
// right press (selection, row marks, OnRightClickCell).
#include "AdvGrid.h"
#include "AdvGridEditors.h"
#include "AdvUtil.h"
#include "Menus.h"
#include <windowsx.h>

namespace {

TShiftState MessageShift(WPARAM Keys)
{
    TShiftState shift;
    if (Keys & MK_SHIFT)
        shift << ssShift;
    if (Keys & MK_CONTROL)
        shift << ssCtrl;
    if (GetKeyState(VK_MENU) < 0)
        shift << ssAlt;
    return shift;
}

// Shrinks a rectangle by d on every side.
TRect Shrunk(TRect r, int d)
{
    r.left += d;
    r.top += d;
    r.right -= d;
    r.bottom -= d;
    return r;
}

// PtInRect counts the left and top edges as inside but not the right and bottom ones. A zeroed
// rectangle therefore contains no point, and the double-click handler relies on that for cells
// without a button.
bool Inside(const TRect& r, int X, int Y)
{
    const POINT p{X, Y};
    return PtInRect(&r, p) != 0;
}

} // namespace

// The work sits in HandleMouseDown so that the double-click and right-press handlers can replay a
// left press through the same steps.
void TAdvStringGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    HandleMouseDown(Button, Shift, X, Y);
}

void TAdvStringGrid::HandleMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Forget the column of an earlier press on a filter icon; it is set again below only when this
    // press lands on one.
    FFltrPopPressCol = -1;
    int ACol = -1, ARow = -1;
    // MouseToCell gives displayed column numbers. Methods that ask about a cell's content mostly
    // want the real column, hence the RealColIndex calls around them.
    MouseToCell(X, Y, ACol, ARow);
    TMouseActions* actions = FMouseActions.get();

    if (actions->GetRangeSelectAndEdit() && Button == mbLeft && !actions->GetEditOnDblClickOnly()) {
        // A press on the cell that is already current starts editing. goEditing has to be on
        // before the base grid sees the press, and the editor is opened after it.
        if (ACol == GetCol() && ARow == GetRow() && !GetOptions().Contains(goEditing) && ACol >= 0 && ARow >= 0 &&
            IsEditable(RealColIndex(ACol), ARow)) {
            SetOptions(GetOptions() + goEditing);
            TBaseGrid::MouseDown(Button, Shift, X, Y);
            ShowInplaceEdit();
            return;
        }
        // Shift with a press on another cell extends a range, so goEditing is taken off before the
        // base grid handles the press.
        if ((ACol != GetCol() || ARow != GetRow()) && GetOptions().Contains(goEditing) && Shift.Contains(ssShift)) {
            SetOptions(GetOptions() - goEditing);
            TBaseGrid::MouseDown(Button, Shift, X, Y);
            return;
        }
    }

    if (ACol >= 0 && ARow >= 0 && IsHoverFixedCell(ACol, ARow) && FControlLook->GetFixedDropDownButton()) {
        const TRect cell = CellRect(ACol, ARow);
        // With column sizing on, the last two pixels stay free for the sizing border. For a cell
        // ending at 100 the button covers X 85 to 97, or 85 to 99 without sizing.
        const int right = cell.right - (GetOptions().Contains(goColSizing) ? 2 : 0);
        if (X > cell.right - 16 && X < right) {
            FDropDownDown = true;
            if (DoCanShowFixedDropDown(ACol) && (FFixedDropDownMenu || OnFixedDropDownClick)) {
                // HandleCMMouseLeave checks this flag before it resets the fixed-cell highlight,
                // so the header stays lit while the pointer is over the open menu.
                FNoMouseLeave = true;
                TPopupMenu* menu = FFixedDropDownMenu;
                // The tag tells the menu's handlers which displayed column it was opened for.
                if (menu)
                    menu->SetTag(ACol);
                bool keepHighlighted = false;
                if (OnFixedDropDownClick)
                    OnFixedDropDownClick(this, ACol, ARow, menu, keepHighlighted);
                if (menu) {
                    FPress.FMouseDownMove = false;
                    FHoverFixedX = ACol;
                    FHoverFixedY = ARow;
                    RepaintCell(ACol, ARow);
                    POINT at{cell.right - 16, cell.bottom};
                    ::ClientToScreen(GetHandle(), &at);
                    {
                        // Popup returns after the menu has closed. The scope exit then removes the
                        // highlight from the cell, also when a handler run by the menu throws.
                        const TScopeExit unmark([this, ACol, ARow] {
                            FHoverFixedX = -1;
                            FHoverFixedY = -1;
                            RepaintCell(ACol, ARow);
                        });
                        menu->Popup(at.x, at.y);
                    }
                }
                // The handler's answer takes effect once the menu is gone. The return that follows
                // keeps this press from the base grid, so it neither selects nor starts moving the
                // column.
                FNoMouseLeave = keepHighlighted;
                return;
            }
        }
    }

    if (ACol >= 0 && ARow == GetFixedRows() - 1 && IsHoverFixedCell(ACol, ARow) &&
        FControlLook->GetFixedGradientDownTo() != clNone)
        RepaintCell(ACol, ARow);

    // The current cell can lie outside the grid, for example after columns or rows were removed.
    // Move it to the pressed cell before the base grid works from it.
    if ((GetCol() >= GetColCount() || GetRow() >= GetRowCount()) && ACol >= 0 && ARow >= 0)
        FocusCell(ACol, ARow);

    // FEditStart is true just while the base grid handles the press; the scope exit clears it even
    // if that call throws.
    FEditStart = true;
    {
        const TScopeExit started([this] { FEditStart = false; });
        TBaseGrid::MouseDown(Button, Shift, X, Y);
    }

    if (Shift.Contains(ssShift) && FSelectionRectangle)
        Invalidate();

    const bool fixedCol = ACol >= 0 && ACol < GetFixedCols();
    const bool fixedRow = ARow >= 0 && ARow < GetFixedRows();
    if (ACol >= 0 && ARow >= 0 && (fixedCol || fixedRow)) {
        const TRect cell = CellRect(ACol, ARow);
        // A filter-edit cell takes the press whatever the button: each path in this block returns,
        // so neither the fixed-cell edit modes nor the synchronised grid see it.
        if (DoHasFilterEdit(ACol, ARow)) {
            if (X > cell.left && X < cell.left + 16 && Y < cell.top + 16) {
                FFltrPopPressCol = ACol;
                return;
            }
            TRect area = Shrunk(cell, 4);
            // Leaves room for the icon. With the cell's left at 100, the icon takes X 101 to 115
            // and the editor starts at 122 (100 + 4 + 18); a press between the two does nothing
            // more.
            area.left += 18;
            if (Inside(area, X, Y))
                StartFixedCellEdit(ACol, ARow, true);
            return;
        }
        if (actions->GetFixedRowsEdit() == fceLeftClick && Button == mbLeft && fixedRow) {
            // When columns can be sized, a press within four pixels of the cell's edge is left to
            // sizing. The return applies either way. A corner cell, being in a fixed row and a
            // fixed column, is tested by the row setting first.
            if (!GetOptions().Contains(goColSizing) || Inside(Shrunk(cell, 4), X, Y))
                StartFixedCellEdit(ACol, ARow, false);
            return;
        }
        if (actions->GetFixedColsEdit() == fceLeftClick && Button == mbLeft && fixedCol) {
            if (!GetOptions().Contains(goRowSizing) || Inside(Shrunk(cell, 4), X, Y))
                StartFixedCellEdit(ACol, ARow, false);
            return;
        }
        if (Button == mbRight && ((fixedRow && actions->GetFixedRowsEdit() == fceRightClick) ||
                                  (fixedCol && actions->GetFixedColsEdit() == fceRightClick))) {
            StartFixedCellEdit(ACol, ARow, false);
            return;
        }
    }

    // The base grid has moved the current cell by now, so its column and row can be copied to the
    // other grid. Paths that returned earlier do not synchronise.
    if (TStringGrid* sync = FSyncGrid->GetGrid()) {
        if (FSyncGrid->GetSelectionColumn() && FUpdateCount == 0)
            sync->SetCol(GetCol());
        if (FSyncGrid->GetSelectionRow())
            sync->SetRow(GetRow());
    }
}

// --- double click ----------------------------------------------------------------------------

void TAdvStringGrid::HandleWMLButtonDblClk(TMessage& Message)
{
    const int X = GET_X_LPARAM(Message.LParam);
    const int Y = GET_Y_LPARAM(Message.LParam);
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    TMouseActions* actions = FMouseActions.get();
    if (actions->GetRangeSelectAndEdit() && ACol >= 0 && ARow >= 0 && !IsControlCell(RealColIndex(ACol), ARow))
        FForceSel = true;

    int lastRight = 0;
    if (GetColCount() > 0)
        lastRight = CellRect(GetColCount() - 1, 0).right;
    // Right of the last column MouseToCell finds no cell, so the click is taken as one on the last
    // column's header. The border test below then matches: with the edge at 300 and X at 302,
    // cell.right - X is -2, which is within 3.
    if (ACol < 0 && X >= lastRight && lastRight > 0) {
        if (FFixedRowAlways) {
            TBaseGrid::Dispatch(Message);
            return;
        }
        ACol = GetColCount() - 1;
        ARow = 0;
    }

    if (ARow >= 0 && ARow < GetFixedRows() && ACol >= 0 && GetOptions().Contains(goColSizing) &&
        actions->GetAutoSizeColOnDblClick()) {
        const TRect cell = CellRect(ACol, ARow);
        int sized = -1;
        // A border belongs to the column on its left. In a cell from 100 to 160, X 102 sizes the
        // previous column and X 158 this one. Fixed columns are not auto-sized.
        if (X - cell.left <= 3 && ACol - 1 >= GetFixedCols())
            sized = ACol - 1;
        else if (cell.right - X <= 3 && ACol >= GetFixedCols())
            sized = ACol;
        if (sized >= 0) {
            FPress.FDblClk = true;
            // OnColumnSize can refuse the change, and OnEndColumnSize is fired only after a change
            // was made. The message goes to the base grid in both cases.
            bool allow = true;
            if (OnColumnSize)
                OnColumnSize(this, sized, allow);
            if (allow) {
                AutoSizeCol(sized, 0);
                if (OnEndColumnSize)
                    OnEndColumnSize(this, sized);
            }
            FForceSel = false;
            TBaseGrid::Dispatch(Message);
            return;
        }
    }

    // A double click on a cell button or an expand glyph belongs to the button.
    if (ACol >= 0 && ARow >= 0) {
        const int RCol = RealColIndex(ACol);
        // Stays zeroed for cells without a button, which makes the Inside test below fail. The two
        // rectangle getters differ in their column: the graphic one takes the displayed column,
        // the expand one the real column.
        TRect button{};
        switch (GetCellGraphicType(RCol, ARow)) {
        case ctButton:
        case ctBitButton:
            GetCellGraphicRect(ACol, ARow, button);
            break;
        case ctExpand:
            GetExpandButtonRect(RCol, ARow, button);
            break;
        default:
            break;
        }
        if (Inside(button, X, Y))
            return;
    }

    TBaseGrid::Dispatch(Message);
    // Fired before the cell is checked, so a handler can receive -1 for a click outside the cells.
    // The row comes before the column.
    if (OnDblClickCell)
        OnDblClickCell(this, ARow, ACol);
    if (ACol < 0 || ARow < 0)
        return;
    const int RCol = RealColIndex(ACol);
    if (IsControlCell(RCol, ARow) && !HasButton(RCol, ARow))
        return;

    if (actions->GetEditOnDblClickOnly()) {
        const bool range = actions->GetRangeSelectAndEdit();
        // RangeSelectAndEdit is on just while the editability test and the editor start run; the
        // scope exit puts the user's setting back on every way out.
        actions->SetRangeSelectAndEdit(true);
        const TScopeExit restore([actions, range] { actions->SetRangeSelectAndEdit(range); });
        if (IsEditable(RCol, ARow)) {
            SetOptions(GetOptions() + goEditing);
            FOldCol = ACol;
            FOldRow = ARow;
            ShowInplaceEdit();
        }
    } else if (actions->GetRangeSelectAndEdit() && IsEditable(RCol, ARow)) {
        SetOptions(GetOptions() + goEditing);
        // In a merged cell the press has to land on the base cell, so its rectangle is looked up
        // and a point four pixels inside it is used.
        const TPoint base = BaseCell(RCol, ARow);
        const TRect r = CellRect(DisplColIndex(base.x), base.y);
        // goEditing is already on and no Shift is passed, so neither early branch for
        // RangeSelectAndEdit in HandleMouseDown applies and the press goes on to the base grid
        // with editing enabled.
        HandleMouseDown(mbLeft, {}, r.left + 4, r.top + 4);
    }

    FForceSel = false;
    if ((ARow < GetFixedRows() && actions->GetFixedRowsEdit() == fceDblClick) ||
        (ACol < GetFixedCols() && actions->GetFixedColsEdit() == fceDblClick))
        StartFixedCellEdit(ACol, ARow, false);
}

// --- right press -----------------------------------------------------------------------------

void TAdvStringGrid::HandleWMRButtonDown(TMessage& Message)
{
    TBaseGrid::Dispatch(Message);
    const int X = GET_X_LPARAM(Message.LParam);
    const int Y = GET_Y_LPARAM(Message.LParam);
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    TMouseActions* actions = FMouseActions.get();
    const bool inCell = ACol >= 0 && ARow >= 0;
    // Read before the focus moves or a left press is replayed below, since either may change the
    // marks. The popup menu case further down needs the state from before.
    const bool rowMarked = inCell && ARow < GetRowCount() && IsRowSelected(ARow);
    // With disjunct cell selection, a right press on a selected cell leaves the selection as it
    // is.
    const bool markedCell = actions->GetDisjunctCellSelect() && inCell && IsSelected(ACol, ARow);
    if (actions->GetSelectOnRightClick() && inCell && !IsFixed(ACol, ARow) && !markedCell) {
        if (!IsControlCell(RealColIndex(ACol), ARow)) {
            // With a handler assigned only the focus moves; otherwise a full left press and
            // release is replayed. Control cells get neither, so a right press does not operate
            // their control.
            if (OnRightClickCell) {
                FocusCell(ACol, ARow);
            } else {
                HandleMouseDown(mbLeft, {}, X, Y);
                MouseUp(mbLeft, {}, X, Y);
            }
        }
        const TGridRect sel = GetSelection();
        const bool selected = ACol >= sel.Left && ACol <= sel.Right && ARow >= sel.Top && ARow <= sel.Bottom;
        if (selected && !GetOptions().Contains(goRowSelect)) {
            bool canSelect = true;
            if (OnSelectCell)
                OnSelectCell(this, ACol, ARow, canSelect);
        } else {
            const TPoint base = BaseCell(RealColIndex(ACol), ARow);
            const int leftCol = GetLeftCol();
            const bool keep = FNavigation->GetKeepHorizScroll();
            // Locals are destroyed in reverse order, so restoreLeft puts the old left column back
            // while the update lock is still held.
            const auto lock = UpdateLock();
            const TScopeExit restoreLeft([this, keep, leftCol] {
                if (keep)
                    SetLeftCol(leftCol);
            });
            FocusCell(DisplColIndex(base.x), base.y);
        }
        if (actions->GetDisjunctRowSelect()) {
            // Ctrl, or the setting that makes Ctrl unnecessary, flips the mark of this row alone.
            // Otherwise the row becomes the single marked one, unless it was already one of
            // several marked rows and a popup menu is there to use them.
            const bool toggle = (Message.WParam & MK_CONTROL) || actions->GetDisjunctRowSelectNoCtrl();
            if (toggle) {
                SetRowSelect(RowSelectKey(ARow), !IsRowSelected(ARow));
            } else if (GetRowSelectCount() > 1 && GetPopupMenu() && rowMarked) {
                // The marks stay for the popup menu to act on.
            } else {
                ClearRowSelect();
                SetRowSelect(RowSelectKey(ARow), true);
            }
        }
    }
    // Also fired for a press outside the cells, with -1 for what was not found.
    if (OnRightClickCell)
        OnRightClickCell(this, ARow, ACol);
    // A left press on a link follows it, so a right press is the way to edit it.
    if (FURLShow && FURLEdit && inCell && ACol < GetColCount() && ARow < GetRowCount() &&
        ContainsURL(GetCellText(RealColIndex(ACol), ARow))) {
        // The focus goes to the pressed cell first because the editor opens on the current cell.
        FocusCell(ACol, ARow);
        ShowEditor();
    }
}
