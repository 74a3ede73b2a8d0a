// The keyboard: what the grid does with a key before, instead of and after the
// class library's own handling. View-only scrolling, the Home/End modes,
// skipping fixed cells and disabled rows, wrapping at the edges, moving rows
// with Ctrl, control cells worked by Space and Enter, row insert and delete,
// select-all, the clipboard keys and the characters that open the editor.
//
// Ctrl, Shift and Alt are read from the keyboard state when the key is
// handled, not from the message. Insert and Delete switch the filter off
// while the row operation runs and put it back on every way out.
#include "AdvGrid.h"
#include "AdvGridEditing.h"
#include "AdvUtil.h"
#include "Clipbrd.h"
#include "Forms.h"
#include <algorithm>

namespace {

// GetKeyState sets the high bit of its SHORT while a key is down, which makes the value negative.
// The low toggle bit is ignored, so a lock key that is merely switched on does not count as
// pressed.
bool KeyDownNow(int vk)
{
    return GetKeyState(vk) < 0;
}

bool IsArrow(Word Key)
{
    return Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN;
}

// A selection extended up or to the left can have its corners the wrong way round. Callers that
// loop from Top to Bottom or take a row count need them ordered: rows 7 to 3 become 3 to 7, where
// the loop would otherwise run zero times.
TGridRect Normalised(TGridRect R)
{
    if (R.Left > R.Right)
        std::swap(R.Left, R.Right);
    if (R.Top > R.Bottom)
        std::swap(R.Top, R.Bottom);
    return R;
}

// Corners are compared as they stand, so the same cells selected in the opposite direction count
// as a different selection.
bool SameRect(const TGridRect& A, const TGridRect& B)
{
    return A.Left == B.Left && A.Top == B.Top && A.Right == B.Right && A.Bottom == B.Bottom;
}

} // namespace

// --- helpers ---------------------------------------------------------------------------------

int LastDataRow(TAdvStringGrid& Grid)
{
    // With 10 rows and 2 fixed footers this gives 10 - 2 - 1 = 7, the row just above the footers.
    const int belowFooters = Grid.GetRowCount() - Grid.GetFixedFooters() - 1;
    // A visible floating footer takes the last row, so the result is at most the row above it.
    // With 10 rows and no fixed footers that is 8 instead of 9; with 2 fixed footers the smaller 7
    // stands.
    return Grid.GetFloatingFooter()->GetVisible() ? std::min(belowFooters, Grid.GetRowCount() - 2) : belowFooters;
}

int NewRowPlace(TAdvStringGrid& Grid)
{
    // A result equal to the row count means there is nothing below the data and the row can be
    // appended; a smaller one is the footer row to insert above. The inner min keeps the lower
    // bound from passing the upper one, which std::clamp requires.
    return std::clamp(LastDataRow(Grid) + 1, std::min(Grid.GetFixedRows(), Grid.GetRowCount()), Grid.GetRowCount());
}

TShiftState TAdvStringGrid::KeyShiftState() const
{
    TShiftState shift;
    if (KeyDownNow(VK_SHIFT))
        shift << ssShift;
    // Only the left Alt key adds ssAlt here. HandleWMKeyDown reads VK_MENU separately where either
    // Alt key must count.
    if (KeyDownNow(VK_LMENU))
        shift << ssAlt;
    if (KeyDownNow(VK_CONTROL))
        shift << ssCtrl;
    return shift;
}

void TAdvStringGrid::FireKeyDown(Word Key, TShiftState Shift)
{
    // The handler gets this local copy, so a key it changes or zeroes has no effect on what the
    // calling method does next.
    Word key = Key;
    if (OnKeyDown)
        OnKeyDown(this, key, Shift);
}

void TAdvStringGrid::NotifyKeySelection()
{
    const TGridRect sel = GetSelection();
    // FMoveSelection is the baseline taken when the key-down message arrived. Storing the new
    // selection after the call keeps a second call for the same move silent, so several steps can
    // each call this method.
    if (!SameRect(sel, FMoveSelection)) {
        DoSelectionChanged(sel.Left, sel.Top, sel.Right, sel.Bottom);
        FMoveSelection = sel;
    }
}

int TAdvStringGrid::NearestVisibleCol(int ACol)
{
    // The request is first brought into the column range, so a step past either edge ends on the
    // edge column rather than outside the grid.
    const int clamped = std::clamp(ACol, FirstNormalCol(), std::max(GetColCount() - 1, 0));
    if (GetColWidths(clamped) != 0)
        return clamped;
    // Width 0 marks a hidden column, and the search carries on in the direction of travel. From
    // column 3, a request for a hidden 4 tries 5 next, and a request for a hidden 2 tries 1.
    const int step = clamped > GetCol() ? 1 : -1;
    for (int c = clamped; c >= GetFixedCols() && c < GetColCount() - FFixedRightCols; c += step)
        if (GetColWidths(c) != 0)
            return c;
    // With no visible column in that direction the hidden one is returned, so the caller still
    // gets an index inside the range.
    return clamped;
}

void TAdvStringGrid::Select()
{
    SelectCell(GetCol(), GetRow());
}

void TAdvStringGrid::DoCheckBoxClick(int ACol, int ARow, bool State)
{
    if (OnCheckBoxClick)
        OnCheckBoxClick(this, ACol, ARow, State);
}

// In a tree the Insert and Delete keys keep the node spans: a row under a
// node is added or removed as that node's child.
void TAdvStringGrid::InsertRowAuto(int ARow)
{
    if (!HasNodes()) {
        InsertRows(ARow, 1);
        return;
    }
    // GetParentRow works on display rows, hence the conversion, and answers -1 for a row that
    // belongs to no node. The insertion itself goes by the index as it was passed in.
    if (GetParentRow(DisplRowIndex(ARow)) == -1)
        InsertNormalRow(ARow);
    else
        InsertChildRow(ARow, 0);
}

void TAdvStringGrid::DeleteRowAuto(int ARealRow)
{
    // The display index is taken before anything is removed, because the removal changes the
    // mapping between real and display rows.
    const int display = DisplRowIndex(ARealRow);
    if (HasNodes()) {
        if (GetParentRow(display) == -1)
            RemoveNormalRow(display);
        else
            RemoveChildRow(ARealRow);
    } else if (NormalRowEnd() - GetFixedRows() <= 1 && !FFixedRowAlways) {
        // The grid keeps its one data row; only its contents go.
        ClearRows(display, 1);
    } else {
        RemoveRows(display, 1);
    }
    // The event comes after the removal and carries the real index the row had, which may by now
    // belong to another row.
    if (OnAutoDeleteRow)
        OnAutoDeleteRow(this, ARealRow);
}

// The result tells the caller whether the message was one of the three key messages. The handlers
// pass it on to the base window procedure themselves where the standard handling is wanted, so
// true does not mean that the base has seen it.
bool TAdvStringGrid::KeyMessage(TMessage& Message)
{
    TWMKey key(Message);
    switch (Message.Msg) {
    case WM_KEYDOWN: HandleWMKeyDown(key); return true;
    case WM_KEYUP: HandleWMKeyUp(key); return true;
    case WM_CHAR: HandleWMChar(key); return true;
    default: return false;
    }
}

// --- the key-down message ------------------------------------------------------------------

void TAdvStringGrid::HandleWMKeyDown(TWMKey& Msg)
{
    // This is the baseline for the whole message: NotifyKeySelection reports a change only against
    // it, so it must be taken before any step moves the cell.
    FMoveSelection = GetSelection();
    const Word key = Msg.CharCode();
    const bool ctrl = KeyDownNow(VK_CONTROL);
    const bool shift = KeyDownNow(VK_SHIFT);
    const bool anyAlt = KeyDownNow(VK_MENU);
    const TShiftState shiftState = KeyShiftState();
    const int leftCol = GetLeftCol();
    const bool rowSelect = GetOptions().Contains(goRowSelect);
    // Ends a key without the standard handling. OnKeyDown still fires, since the base that would
    // otherwise raise it is bypassed, and the zero code leaves no key in the message for later
    // handling.
    const auto consume = [&] {
        FireKeyDown(key, shiftState);
        Msg.SetCharCode(0);
        Msg.Result() = 1;
    };
    const auto standard = [&] { TBaseGrid::WndProc(Msg.M); };

    // 1. Paging and Up/Down in row selection keep the horizontal scroll.
    const bool keepHoriz = (key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN) && rowSelect &&
                           leftCol != GetFixedCols() && FNavigation->GetKeepHorizScroll();

    // 2. View-only scrolling.
    if (FNavigation->GetMoveScrollOnly() && (key == VK_PRIOR || key == VK_NEXT || key == VK_END ||
                                             key == VK_HOME || key == VK_UP || key == VK_DOWN)) {
        // Only the top row changes in this block; the current cell and the selection stay, no
        // event fires and the base never sees the key.
        const int v = GetVisibleRowCount();
        const int t = GetTopRow();
        int top = t;
        switch (key) {
        // With 1 fixed row and 10 visible rows, a top row of 25 goes to 15, while a top row of 8
        // is less than a page away from the start and goes to 1.
        case VK_PRIOR: top = GetFixedRows() + v < t ? t - v : GetFixedRows(); break;
        // The view pages down only if a row exists beyond it. With 100 rows and 10 visible, top
        // row 85 goes to 95, and from 95 it stays because 105 is past the end.
        case VK_NEXT: top = t + v < GetRowCount() ? t + v : t; break;
        case VK_END: top = GetRowCount() - v; break;
        case VK_HOME: top = GetFixedRows(); break;
        case VK_UP: top = t > GetFixedRows() ? t - 1 : t; break;
        default: top = t + v < GetRowCount() ? t + 1 : t; break;
        }
        if (top != t)
            SetTopRow(top);
        Msg.Result() = 1;
        return;
    }

    const bool enterOrF2 = key == VK_RETURN || key == VK_F2;
    const bool editing = GetOptions().Contains(goEditing);
    // 3. Double-click-only editing starts from Enter or F2 on an editable cell.
    if (FMouseActions->GetEditOnDblClickOnly() && !editing && enterOrF2) {
        const bool old = FMouseActions->GetRangeSelectAndEdit();
        // The option is raised just while IsEditable is asked, since with goEditing off its answer
        // may hang on it, and the old value goes back straight after. goEditing itself stays on
        // once the cell has passed.
        FMouseActions->SetRangeSelectAndEdit(true);
        if (IsEditable(GetRealCol(), GetRow()))
            SetOptions(GetOptions() + goEditing);
        FMouseActions->SetRangeSelectAndEdit(old);
    }
    // 4. Range-select editing: the editor opens on key-up.
    if (FMouseActions->GetRangeSelectAndEdit() && !GetOptions().Contains(goEditing) && enterOrF2 &&
        !IsEditable(GetRealCol(), GetRow())) {
        // Only a cell that refuses editing ends here. An editable one goes on through the steps
        // below, and HandleWMKeyUp opens its editor when the key is released.
        consume();
        return;
    }
    // 5. Ctrl+F goes to the search bar.
    if (ctrl && key == 'F' && FSearchFooter->GetVisible() && FSearchPanel)
        FSearchPanel->FocusSearchEdit();
    // 6. Enter or F2 on a cell that cannot be edited, and on in-cell form controls.
    const String cellText = GetRawCell(GetRealCol(), GetRow());
    // The text is compared in upper case so that the tag is found however it is written, and only
    // with HTML display switched on.
    const bool formControls = FEnableHTML && ClassifyCellText(cellText, true) == 1 &&
                              AnsiUpperCase(cellText).find(L"<CONTROL") != String::npos;
    if (enterOrF2) {
        if (GetOptions().Contains(goEditing) && !IsEditable(GetRealCol(), GetRow())) {
            consume();
            return;
        }
        if (formControls) {
            // Unlike the consumed keys above, this leaves quietly: the key is marked as handled,
            // but no OnKeyDown fires.
            Msg.Result() = 1;
            return;
        }
    }
    // 7. Enter on a cell that cannot be edited.
    if (key == VK_RETURN && !IsEditable(GetRealCol(), GetRow())) {
        // A form with KeyPreview sees keys before its controls do, and that happens within the
        // standard handling. Such a form therefore gets the message passed on, while without one
        // firing the grid's own event is enough.
        TCustomForm* form = GetParentForm(this);
        if (form && form->GetKeyPreview())
            standard();
        else
            consume();
        return;
    }
    // 8. Enter and Space on check boxes, radio cells and buttons.
    if ((key == VK_RETURN || key == VK_SPACE) && IsControlCell(GetRealCol(), GetRow()))
        SpaceOnControlCell(key);
    // 9. Home and End modes.
    if ((key == VK_HOME || key == VK_END) && HomeEndKey(Msg, shiftState))
        return;
    // 10. Right and Left on a merged node row expand and contract the node.
    if ((key == VK_RIGHT || key == VK_LEFT) && IsNode(GetRow()) && IsMergedCell(GetRealCol(), GetRow())) {
        // There is no return here: after the node opens or closes, the key goes on to the later
        // steps. Step 11 leaves node rows alone, so the columns do not scroll as well.
        if (key == VK_RIGHT)
            ExpandNode(GetRealRow());
        else
            ContractNode(GetRealRow());
    }
    // 11. Left and Right in row selection scroll the columns.
    if ((key == VK_LEFT || key == VK_RIGHT) && rowSelect && !IsNode(GetRow()) &&
        GetVisibleColCount() < GetColCount()) {
        // With LeftRightRowSelect off, the plain arrows scroll; with it on, they scroll only
        // together with Ctrl.
        const bool scroll = !FNavigation->GetLeftRightRowSelect() || ctrl;
        if (scroll) {
            if (key == VK_LEFT && GetLeftCol() > GetFixedCols())
                SetLeftCol(GetLeftCol() - 1);
            // The view stops once its last column is the grid's last. With 8 columns and 5
            // visible, left column 2 may go to 3, since 2 + 5 is below 8, and 3 may not go
            // further.
            if (key == VK_RIGHT && GetLeftCol() + GetVisibleColCount() < GetColCount())
                SetLeftCol(GetLeftCol() + 1);
        }
        // With the option off the arrows do nothing but scroll, so the key ends here with its
        // event. With it on, even a key that has scrolled goes on to the standard handling.
        if (!FNavigation->GetLeftRightRowSelect()) {
            FireKeyDown(key, shiftState);
            Msg.Result() = 0;
            return;
        }
    }
    // 12. Tab: the grid's own walk.
    if (key == VK_TAB && !ctrl && GetOptions().Contains(goTabs)) {
        // Ctrl+Tab does not come this way; it takes the standard handling and the wrap near the
        // end of this method.
        TabKeyPressed(shift);
        NotifyKeySelection();
        Msg.Result() = 1;
        return;
    }
    // 13. Skipping fixed cells.
    if (FNavigation->GetSkipFixedCells() && IsArrow(key) && SkipFixedKey(key, shiftState)) {
        // SkipFixedKey has already fired OnKeyDown and reported the selection, so only the message
        // is left to close. Firing again here would raise the event twice.
        Msg.SetCharCode(0);
        Msg.Result() = 1;
        return;
    }
    // 14. Down on the last row appends one.
    if (key == VK_DOWN && GetRow() == LastDataRow(*this) && FNavigation->GetAppendOnArrowDown())
        AddRowOnDown();
    // 15. The selection rectangle repaints with the selection.
    if (FSelectionRectangle && !SameRect(GetSelection(), FMoveSelection)) {
        InvalidateCellRange(Normalised(GetSelection()));
        FMoveSelection = GetSelection();
    }
    // 16. The search bar: with the view at its end the last row stays above
    // the bar, and the keys that would scroll it under the bar scroll quietly.
    const bool lastRowNow = GetRow() == GetRowCount() - 1;
    // The codes from VK_PRIOR to VK_DOWN run without a gap: Page Up, Page Down, End, Home, Left,
    // Up, Right, Down. The range test covers exactly these eight.
    const bool navigationKey = key == VK_SHIFT || key == VK_MENU || (key >= VK_PRIOR && key <= VK_DOWN);
    const bool footerScrollKey =
        key == VK_NEXT || key == VK_END || key == VK_LEFT || key == VK_RIGHT || key == VK_DOWN;
    bool footerUpdate = false;
    if (SearchFooterAtEnd()) {
        // These keys have nowhere to go from the last row: Down at the bottom, Right in the last
        // column, Left in the first normal one. Their event fires, but the standard handling,
        // which could scroll the row under the bar, is left out.
        if (lastRowNow && (key == VK_DOWN || (key == VK_RIGHT && GetCol() == GetColCount() - 1) ||
                           (key == VK_LEFT && GetCol() == GetFixedCols()))) {
            if (key == VK_DOWN)
                KeepLastRowAboveSearchFooter();
            FireKeyDown(key, shiftState);
            Msg.Result() = 1;
            return;
        }
        // End pressed on the last row gives true, and so does a letter on any row. Up gives false,
        // because it moves away from the bar and may scroll freely.
        footerUpdate = (lastRowNow && footerScrollKey) || !navigationKey;
    }
    // Taken just before the standard handling, so the guard below undoes only scrolling done by
    // that handling, not by earlier steps.
    const int topBefore = GetTopRow();
    {
        if (footerUpdate)
            BeginUpdate();
        // 19. Other keys leave the view where it was; the block closes on every way out.
        const TScopeExit closeFooterUpdate([this, footerUpdate, navigationKey, topBefore] {
            // The guard exists whether or not an update block was opened. Without this test
            // EndUpdate would run with no BeginUpdate to match it.
            if (!footerUpdate)
                return;
            // The top row goes back before EndUpdate, so the scroll and its undoing both fall
            // inside the one update block.
            if (!navigationKey && GetTopRow() != topBefore)
                SetTopRow(topBefore);
            EndUpdate();
        });
        // 17 .. 20. The standard handling, with the horizontal scroll kept.
        if (keepHoriz) {
            BeginUpdate();
            // leftCol was read at the start of the message. This guard is nested in the outer one
            // and so runs first, which keeps the Begin and End calls paired from the inside out,
            // also when the standard handling raises.
            const TScopeExit restore([this, leftCol] {
                SetLeftCol(leftCol);
                EndUpdate();
            });
            standard();
        } else {
            standard();
        }
    }
    // 19. A move onto the last row brings it up from under the bar.
    if (FSearchFooter->GetVisible() && FSearchPanel && footerScrollKey && GetRow() == GetRowCount() - 1 &&
        HandleAllocated()) {
        // The lowest allowed bottom edge of the row. A client height of 400 with a bar 30 high
        // gives 400 - 30 + 2 = 372.
        const int limit = GetClientHeight() - FSearchPanel->GetHeight() + 2;
        while (CellRect(GetCol(), GetRow()).bottom > limit) {
            const int top = GetTopRow();
            SetTopRow(top + 1);
            // If the top row did not change, the view is at its end and cannot scroll further;
            // without this exit the loop would not finish when the row still reaches below the
            // limit.
            if (GetTopRow() == top)
                break;
        }
    }
    // 21. Clipboard shortcuts end the key's extra handling.
    if (FNavigation->GetAllowClipboardShortCuts() && ClipboardKey(key, ctrl, shift))
        return;
    // 22. Insert adds a row.
    if (key == VK_INSERT && !ctrl && !shift && !anyAlt && FNavigation->GetAllowInsertRow()) {
        // Only the bare key gets here: Shift+Insert and Ctrl+Insert belong to the clipboard, and
        // the modifier test keeps them out even when the clipboard shortcuts are switched off.
        InsertRowKey();
        NotifyKeySelection();
        return;
    }
    // 23. Ctrl+A selects every normal cell.
    if (key == 'A' && ctrl && (rowSelect || GetOptions().Contains(goRangeSelect))) {
        // The standard handling has run by now, so what it did to the selection is replaced by the
        // full range.
        SelectAllKey();
        NotifyKeySelection();
        return;
    }
    // 24. Every other key.
    if (key >= VK_PRIOR && key <= VK_DOWN) {
        // A plain key starts the marks over from the row (column) it lands
        // on, so that the current one stays marked; Ctrl adds to the marks.
        if (FMouseActions->GetDisjunctRowSelect()) {
            if (!shift && !ctrl)
                ClearDisjunctRowSelect();
            // With Shift the whole selection is marked, otherwise just the row landed on.
            // Persistent marks are kept by real row and the others by display row, so the index
            // has to match the setting.
            if (shift)
                SelectionToRowSelect(true);
            else
                SetRowSelect(FMouseActions->GetRowSelectPersistent() ? GetRealRow() : GetRow(), true);
        }
        if (FMouseActions->GetDisjunctColSelect()) {
            if (!shift && !ctrl)
                ClearColSelect();
            if (shift)
                SelectionToColSelect(true);
            else
                SetColSelect(GetCol(), true);
        }
    }
    if (key == VK_SPACE) {
        // Space flips the mark of the current row. Row marks come first: with both kinds switched
        // on, the column marks are left untouched.
        if (FMouseActions->GetDisjunctRowSelect()) {
            const int row = FMouseActions->GetRowSelectPersistent() ? GetRealRow() : GetRow();
            SetRowSelect(row, !GetRowSelect(row));
        } else if (FMouseActions->GetDisjunctColSelect()) {
            SetColSelect(GetCol(), !GetColSelect(GetCol()));
        }
    }
    // With the clipboard shortcuts allowed, Shift+Delete has already ended as a cut in step 21 and
    // does not delete a row as well.
    if (key == VK_DELETE && FNavigation->GetAllowDeleteRow())
        DeleteRowKey(anyAlt);
    // FMoveSelection still tells where the selection was before the standard handling, which is
    // what decides whether the key started in the last normal column. With 10 columns and 2 fixed
    // on the right that is column 7.
    if (key == VK_TAB && ctrl && GetOptions().Contains(goTabs) && FFixedRightCols > 0 &&
        FMoveSelection.Left == GetColCount() - FFixedRightCols - 1) {
        const int lastRow = GetRowCount() - FFixedFooters - 1;
        const int firstCol = GetFixedCols() == 0 && HasNodes() ? 1 : GetFixedCols();
        // From the last normal row the walk starts again at the first one; from elsewhere it goes
        // one row down, held inside the grid.
        const int row = GetRow() == lastRow ? GetFixedRows() : std::min(GetRow() + 1, GetRowCount() - 1);
        MoveCurrentCell(firstCol, row);
    }
    if (enterOrF2) {
        // The value is kept before F2KeyPressed runs, so that it is the one from before the edit.
        SaveOldCellValue(GetCol(), GetRow());
        if (key == VK_F2)
            F2KeyPressed();
    }
    // One report at the end covers the standard move and the steps after it. It stays silent if
    // the selection is the same as at the start or was already reported.
    NotifyKeySelection();
}

// --- Home and End ---------------------------------------------------------------------------

bool TAdvStringGrid::HomeEndKey(TWMKey& Msg, TShiftState Shift)
{
    const Word key = Msg.CharCode();
    const bool ctrl = Shift.Contains(ssCtrl);
    const bool shift = Shift.Contains(ssShift);
    const bool rowSelect = GetOptions().Contains(goRowSelect);
    const THomeEndAction mode = FNavigation->GetHomeEndKey();
    // The grid then consists of its one fixed row and has no normal row to go to. The row and
    // column modes without Ctrl stand aside, and the key falls through to the standard handling.
    const bool onlyFixedRows = FFixedRowAlways && GetRowCount() == 1;
    const int firstNormalCol = GetFixedCols() == 0 && HasNodes() ? 1 : GetFixedCols();
    // The starting row and the left column are read before any move, because MoveCurrentCell
    // changes both the row and possibly the scroll position.
    const int downRow = GetRow();
    const int leftCol = GetLeftCol();

    // Extends from the starting row over the full width, whichever way the key went. Home from row
    // 6 with one fixed row selects rows 1 to 6; End from row 6 with its target at 9 selects 6 to
    // 9.
    const auto shiftExtendRow = [&](int newRow) {
        SetSelection({0, std::min(downRow, newRow), GetColCount() - 1, std::max(downRow, newRow)});
    };
    const auto rowSelection = [&] {
        if (!FMouseActions->GetDisjunctRowSelect())
            return;
        // The earlier marks go first, so that exactly the rows of the new selection stay marked.
        // This has to come after the selection has been extended.
        ClearDisjunctRowSelect();
        SelectionToRowSelect(true);
    };
    const auto restoreLeftCol = [&] {
        // Moving the current cell can scroll sideways. The left column is put back between
        // StartUpdate and ResetUpdate, and only in row selection, where the horizontal position
        // says nothing about the current cell.
        if (rowSelect && FNavigation->GetKeepHorizScroll()) {
            StartUpdate();
            SetLeftCol(leftCol);
            ResetUpdate();
        }
    };

    bool handled = true;
    if (key == VK_HOME && mode == heFirstLastCell && !ctrl) {
        MoveCurrentCell(FirstNormalCol(), GetFixedRows());
        AlignToBaseCell();
    } else if (key == VK_HOME && mode == heFirstLastRow && !ctrl && !onlyFixedRows) {
        MoveCurrentCell(GetCol(), GetFixedRows());
        AlignToBaseCell();
        if (shift)
            shiftExtendRow(GetFixedRows());
        rowSelection();
        restoreLeftCol();
    } else if (key == VK_HOME && mode == heFirstLastColumn && ctrl) {
        // A negative result means the row offers no tab stop column; the cell then keeps its
        // column and only the row changes.
        const int col = FirstTabStopCol(GetFixedRows());
        MoveCurrentCell(col >= 0 ? col : GetCol(), GetFixedRows());
        AlignToBaseCell();
        SetLeftCol(firstNormalCol);
    } else if (key == VK_HOME && mode == heFirstLastColumn && !ctrl && !rowSelect && !onlyFixedRows) {
        if (shift) {
            // Where FixedColAlways reads a fixed column the grid has no room
            // for, the selection starts at the current column.
            SetSelection({std::min(GetFixedCols(), GetCol()), GetRow(), GetCol(), GetRow()});
            RepaintRow(GetRow());
        } else {
            const int col = FirstTabStopCol(GetRow());
            MoveCurrentCell(col >= 0 ? col : GetCol(), GetRow());
            AlignToBaseCell();
            SetLeftCol(firstNormalCol);
        }
    } else if (key == VK_END && mode == heFirstLastCell && !ctrl && !shift) {
        MoveCurrentCell(GetColCount() - 1, GetRowCount() - 1);
        AlignToBaseCell();
    } else if (key == VK_END && mode == heFirstLastRow && !ctrl && !onlyFixedRows) {
        const bool floating = FFloatingFooter->GetVisible();
        // With 10 rows, a floating footer gives row 8. Without one, 2 fixed footers give 10 - 2 -
        // 1 = 7 and no footers give 9.
        const int row = floating && GetRowCount() > 2 ? GetRowCount() - 2 : GetRowCount() - FFixedFooters - 1;
        MoveCurrentCell(GetCol(), row);
        if (FFixedFooters > 0 && !floating)
            SetTopRow(GetRowCount() - GetVisibleRowCount());
        AlignToBaseCell();
        if (shift)
            shiftExtendRow(row);
        rowSelection();
        // Scrolls to the last page once the cell and the marks are in place, so that the steps
        // before it cannot move the view away again.
        if (floating)
            SetTopRow(GetRowCount() - GetVisibleRowCount());
        restoreLeftCol();
    } else if (key == VK_END && mode == heFirstLastColumn && !ctrl && !rowSelect && !onlyFixedRows) {
        if (shift) {
            SetSelection({GetCol(), GetRow(), GetColCount() - FFixedRightCols - 1, GetRow()});
            RepaintRow(GetRow());
        } else {
            MoveCurrentCell(GetColCount() - 1, GetRow());
            AlignToBaseCell();
            // With 20 columns and 6 visible the view starts at 14, which shows the last six. The
            // max keeps the left column out of the fixed ones when everything fits.
            SetLeftCol(std::max(GetFixedCols(), GetColCount() - GetVisibleColCount()));
        }
    } else {
        handled = false;
    }
    // No mode claimed the key, and nothing has been moved or fired. The caller goes on with the
    // remaining steps and the standard handling.
    if (!handled)
        return false;
    // The standard handling will not see this key, so its event is raised here, after the move: a
    // handler finds the new cell already current.
    FireKeyDown(key, Shift);
    NotifyKeySelection();
    Msg.Result() = 0;
    return true;
}

// --- skipping fixed cells ---------------------------------------------------------------------

bool TAdvStringGrid::SkipFixedKey(Word Key, TShiftState Shift)
{
    const bool rtl = GetBiDiMode() == bdRightToLeft;
    // The copy carries the direction on screen, swapped under right-to-left reading, and drives
    // the search below. The event at the end still gets the key the user pressed.
    Word key = Key;
    if (rtl && key == VK_LEFT)
        key = VK_RIGHT;
    else if (rtl && key == VK_RIGHT)
        key = VK_LEFT;
    const int col = GetCol();
    const int row = GetRow();
    int target = -1;
    switch (key) {
    case VK_LEFT:
        // The method steps in only when the neighbouring cell is fixed. Otherwise it answers false
        // before changing anything, and the ordinary step does the work.
        if (col - 1 < 0 || !IsFixed(col - 1, row))
            return false;
        // From column 4, with 3 and 2 fixed in this row and one fixed column in the grid, the
        // search ends at 1. It does not accept a column below the fixed count.
        for (int c = col - 1; c >= 0; --c)
            if (!IsFixed(c, row) && c >= GetFixedCols()) {
                target = c;
                break;
            }
        // With no free cell on this side the current cell stays, yet the key still counts as
        // handled. Passing it on would let the standard step land on the fixed cell.
        if (target >= 0)
            MoveCurrentCell(target, row);
        break;
    case VK_RIGHT:
        if (col + 1 >= GetColCount() || !IsFixed(col + 1, row))
            return false;
        for (int c = col + 1; c < GetColCount() - FFixedRightCols; ++c)
            if (!IsFixed(c, row)) {
                target = c;
                break;
            }
        if (target >= 0)
            MoveCurrentCell(target, row);
        break;
    case VK_UP:
        if (row - 1 < 0 || !IsFixed(col, row - 1))
            return false;
        // In row selection a fixed cell does not bar its row, so one step up is enough, as long as
        // it does not enter the fixed rows.
        if (GetOptions().Contains(goRowSelect)) {
            if (row - 1 >= GetFixedRows())
                MoveCurrentCell(col, row - 1);
            break;
        }
        for (int r = row - 1; r >= GetFixedRows(); --r)
            if (!IsFixed(col, r)) {
                target = r;
                break;
            }
        if (target >= 0)
            MoveCurrentCell(col, target);
        break;
    case VK_DOWN:
        if (row + 1 >= GetRowCount() || !IsFixed(col, row + 1))
            return false;
        // The fixed footers lie outside the search, so a free cell in a footer row is not taken as
        // the next one.
        for (int r = row + 1; r < GetRowCount() - FFixedFooters; ++r)
            if (!IsFixed(col, r)) {
                target = r;
                break;
            }
        if (target >= 0)
            MoveCurrentCell(col, target);
        break;
    default:
        return false;
    }
    FireKeyDown(Key, Shift);
    NotifyKeySelection();
    return true;
}

// --- control cells by Space and Enter -----------------------------------------------------------

void TAdvStringGrid::SpaceOnControlCell(Word Key)
{
    // This runs before the standard handling and does not end the key, so Space and Enter still go
    // through the later steps of HandleWMKeyDown.
    const int realCol = GetRealCol();
    const int row = GetRow();
    // The starting answer is for the whole grid; QueryCellEditable then gets the chance to settle
    // it for this cell.
    bool canEdit = GetOptions().Contains(goEditing) || FMouseActions->GetRangeSelectAndEdit();
    QueryCellEditable(realCol, row, canEdit);
    TCellGraphic* graphic = GetCellGraphic(realCol, row);
    // A cell without a graphic counts as ctEmpty, so the comparisons with ctRadio and ctButton
    // below need no null test of their own.
    const TCellType kind = graphic ? graphic->GetCellType() : ctEmpty;
    if (Key == VK_SPACE && (canEdit || FControlLook->GetCheckAlwaysActive()) && HasCheckBox(realCol, row)) {
        // The modified mark and the event follow only a toggle that took effect; a refused one
        // leaves the row unmarked and the handler uncalled.
        if (ToggleCheckCell(realCol, row, false)) {
            if (FShowModified->GetEnabled()) {
                SetRowModified(GetRealRow(), true);
                RepaintCell(0, row);
            }
            bool state = false;
            // The state is read back after the toggle, so the event reports what the cell now
            // holds and not what the key asked for.
            GetCheckBoxState(realCol, GetRealRow(), state);
            DoCheckBoxClick(GetCol(), row, state);
        }
    }
    if (Key == VK_SPACE && (canEdit || FControlLook->GetRadioAlwaysActive())) {
        if (kind == ctRadio) {
            AdvanceRadioSelection(realCol, row, true);
            int index = -1;
            GetRadioIdx(realCol, row, index);
            if (OnRadioClick)
                OnRadioClick(this, realCol, row, index);
        } else if (HasRadioButton(realCol, row)) {
            // A group that runs along the row is set by row with the column as its index, and one
            // that runs down the column the other way round, which is why the arguments change
            // places.
            if (HasRadioButtonGroup(realCol, row, rgRow))
                SetRadioButtonRowIndex(row, realCol);
            else
                SetRadioButtonColumnIndex(realCol, row);
            if (OnRadioButtonClick)
                OnRadioButtonClick(this, realCol, row);
        }
    }
    // The key is not tested here, so Enter presses the button as well as Space. The caller lets
    // only these two through.
    if (canEdit && kind == ctButton)
        DoButtonClick(GetCol(), row);
    RepaintCell(GetCol(), row);
}

// --- clipboard, insert, delete, select all ----------------------------------------------------

bool TAdvStringGrid::ClipboardKey(Word Key, bool Ctrl, bool Shift)
{
    // Both sets of shortcuts are known: Ctrl with X, V and C, and the older Shift+Delete,
    // Shift+Insert and Ctrl+Insert. Cut is tested before paste and paste before copy, so a key
    // that matches two takes the first.
    const bool cut = (Ctrl && Key == 'X') || (Shift && Key == VK_DELETE);
    const bool paste = (Ctrl && Key == 'V') || (Shift && Key == VK_INSERT);
    const bool copy = (Ctrl && Key == 'C') || (Ctrl && Key == VK_INSERT);
    if (!cut && !paste && !copy)
        return false;
    bool allow = true;
    if (cut) {
        if (OnClipboardCut)
            OnClipboardCut(this, allow);
        if (allow) {
            CutSelectionToClipboard();
            if (OnClipboardCutDone)
                OnClipboardCutDone(this, GetSelection());
        }
    } else if (paste) {
        if (OnClipboardPaste)
            OnClipboardPaste(this, allow);
        if (allow)
            PasteSelectionFromClipboard();
    } else {
        if (OnClipboardCopy)
            OnClipboardCopy(this, allow);
        if (allow) {
            CopySelectionToClipboard();
            if (OnClipboardCopyDone)
                OnClipboardCopyDone(this, GetSelection());
        }
    }
    // True means the key was a clipboard key, even if a handler refused the action. The caller
    // then stops, so a refused Shift+Delete does not turn into a row deletion.
    return true;
}

void TAdvStringGrid::InsertRowKey()
{
    bool allow = true;
    DoCanInsertRow(GetRow(), allow);
    if (!allow)
        return;
    // The real index is read while the filter is still on, because it is the only link from the
    // filtered row to the full grid once the filter goes off.
    const int realRow = GetRealRow();
    // Counted in the rows as shown now, filter included; it is used again at the end, after the
    // filter has come back.
    int target = GetRow();
    const bool filterWas = FFilterActive;
    // The filter comes back on every way out, a raising row operation included.
    const TScopeExit restoreFilter([this, filterWas] {
        if (FFilterActive != filterWas)
            SetFilterActive(filterWas);
    });
    if (FFilterActive)
        SetFilterActive(false);
    // With the filter off, the real index finds the same row again, so the insertion happens next
    // to the row the user was on and not next to the one that shares its filtered number.
    if (realRow < GetRowCount())
        SetRow(realRow);
    int index = 0;
    if (FNavigation->GetInsertPosition() == pInsertAfter) {
        // A grid made up of fixed rows alone has no row to insert after, so the index comes from
        // the current row and the cell is meant to go to row 1.
        if (FFixedRowAlways && GetFixedRows() == GetRowCount()) {
            index = RealRowIndex(GetRow());
            target = 1;
        } else if (GetRow() < GetRowCount()) {
            index = RealRowIndex(GetRow() + 1);
            // The cursor follows the new row one line down. From row 4 with insertion after, the
            // target becomes 5; with insertion before, it stays 4, where the new row now is.
            if (target + 1 < GetRowCount() + 1)
                ++target;
        } else {
            index = GetRow();
        }
    } else {
        index = RealRowIndex(GetRow());
    }
    InsertRowAuto(index);
    if (OnAutoInsertRow)
        OnAutoInsertRow(this, index);
    FModified = true;
    // The filter must be back before the row is set, since target was counted in the filtered
    // view. The guard above then finds nothing left to do and matters only when something raised
    // on the way.
    if (FFilterActive != filterWas)
        SetFilterActive(filterWas);
    // The filtered view can be shorter than the full grid; a target past its end is dropped and
    // the row stays where the filter left it.
    if (target < GetRowCount())
        SetRow(target);
    CalcFooter(-1);
}

void TAdvStringGrid::DeleteRowKey(bool Alt)
{
    // Nothing happens with Alt held or without a normal row. With 3 rows, 1 fixed footer and 2
    // fixed rows, 3 - 1 = 2 is not above 2, so there is nothing to delete.
    if (Alt || GetRowCount() - FFixedFooters <= GetFixedRows())
        return;
    // Read before the filter goes off, as the current row number has a different meaning
    // afterwards. DeleteRowAuto takes this real index.
    const int realRow = GetRealRow();
    const bool filterWas = FFilterActive;
    const TScopeExit restoreFilter([this, filterWas] {
        if (FFilterActive != filterWas)
            SetFilterActive(filterWas);
    });
    if (FFilterActive)
        SetFilterActive(false);
    bool allow = true;
    // The question is asked with the filter already off, so a handler sees the full grid. A
    // refusal simply returns, and the guard puts the filter back.
    if (OnCanDeleteRow)
        OnCanDeleteRow(this, realRow, allow);
    if (!allow)
        return;
    DeleteRowAuto(realRow);
    if (FFilterActive != filterWas)
        SetFilterActive(filterWas);
    // Deleting the last data row can leave the cell on the floating footer, which is not a data
    // row; it then moves up one.
    if (FFloatingFooter->GetVisible() && GetRow() == GetRowCount() - 1 && GetRowCount() >= 2)
        SetRow(GetRowCount() - 2);
    // The cell now current holds another row's value, so the remembered old value is taken afresh.
    SaveOldCellValue(GetCol(), GetRow());
    FModified = true;
    CalcFooter(-1);
}

void TAdvStringGrid::SelectAllKey()
{
    const int firstCol = GetFixedCols() == 0 && HasNodes() ? 1 : GetFixedCols();
    TGridRect range{firstCol, GetFixedRows(), GetColCount() - FFixedRightCols - 1,
                    GetRowCount() - FFixedFooters - 1};
    // Without normal rows or columns the range is empty: nothing to select.
    if (range.Right < range.Left || range.Bottom < range.Top)
        return;
    // The marks are set in addition to the selection made below. RealRowIndex translates each
    // display row when the marks are persistent, as in the key-down handling.
    if (FMouseActions->GetDisjunctRowSelect())
        for (int r = range.Top; r <= range.Bottom; ++r)
            SetRowSelect(FMouseActions->GetRowSelectPersistent() ? RealRowIndex(r) : r, true);
    if (FMouseActions->GetDisjunctCellSelect()) {
        // With cell marks in use the marked cells are the whole result: the method ends here, and
        // neither the selection nor the click simulation runs.
        SelectCells(GetFixedCols(), range.Top, range.Right, range.Bottom);
        return;
    }
    BeforeKeySelect(range);
    SetSelection(range);
    // As a click on the last cell would, then the whole range again.
    FocusCell(range.Right, range.Bottom);
    SimulateCellClick(range.Right, range.Bottom);
    FocusCell(range.Right, range.Bottom);
    SetSelection(range);
}

void TAdvStringGrid::AddRowOnDown()
{
    // The call comes before the standard handling of Down, so an added row already exists when
    // that runs. If a handler refuses, nothing has been changed yet.
    bool allow = true;
    if (OnCanAddRow)
        OnCanAddRow(this, allow);
    if (!allow)
        return;
    const int allCols = TotalColCount();
    const int place = NewRowPlace(*this);
    // Here the floating footer is the only row below the data. The grid grows at its end, so the
    // footer texts have to move down one row by hand.
    if (FFloatingFooter->GetVisible() && place == GetRowCount() - 1) {
        std::vector<String> footer;
        for (int c = 0; c < allCols; ++c)
            footer.push_back(GetRawCell(c, GetRowCount() - 1));
        AppendRow();
        // With 10 rows the footer is row 9. After the append there are 11 rows: row 9 becomes the
        // empty new one and the saved texts go to row 10.
        const int newRow = GetRowCount() - 2;
        for (int c = 0; c < allCols; ++c) {
            SetRawCell(c, newRow, String());
            // The object goes as well as the text; otherwise the new data row would keep what was
            // attached to the old footer cell.
            SetRawObject(c, newRow, nullptr);
            SetRawCell(c, GetRowCount() - 1, footer[static_cast<std::size_t>(c)]);
        }
        RowCellsMoved(newRow, GetRowCount() - 1);
    } else if (place < GetRowCount()) {
        // The footers keep their rows and texts: the new row goes above them.
        InsertRows(place, 1, true);
    } else {
        // Nothing lies below the data, so the row can go at the very end. Its texts and objects
        // are cleared explicitly so that it starts out empty.
        AppendRow();
        for (int c = 0; c < allCols; ++c) {
            SetRawCell(c, GetRowCount() - 1, String());
            SetRawObject(c, GetRowCount() - 1, nullptr);
        }
    }
    if (FFloatingFooter->GetVisible() || FFixedFooters > 0)
        SetRow(GetRow() + 1);
    if (FFloatingFooter->GetVisible())
        CalcFooter(-1);
    if (OnAutoAddRow)
        OnAutoAddRow(this, GetRowCount() - FFixedFooters - 1);
}

// --- the key-down method -----------------------------------------------------------------------

void TAdvStringGrid::HandleKeyDown(Word& Key, TShiftState Shift)
{
    // The target must be worked out before the standard step, since it is counted from the column
    // the key started in. It stays -1 for keys other than Left and Right.
    int target = -1;
    const bool rtl = GetBiDiMode() == bdRightToLeft;
    if (Key == VK_LEFT)
        target = NearestVisibleCol(rtl ? GetCol() + 1 : GetCol() - 1);
    else if (Key == VK_RIGHT)
        target = NearestVisibleCol(rtl ? GetCol() - 1 : GetCol() + 1);
    // The starting cell is kept because the wrapping below has to know whether the key was pressed
    // at an edge, and the standard step may have moved the cell by then.
    FLastKeyCell = {GetCol(), GetRow()};
    const int startRow = GetRow();
    if ((Shift.Contains(ssShift) || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt)) &&
        FSearchFooter->GetVisible() && GetRow() == GetRowCount() - 1 && (Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU)) {
        // A bare modifier key on the last row, with the search bar showing, stops here: the zero
        // tells the caller it is used up, and the standard handling does not run for it.
        Key = 0;
        return;
    }
    // Key is overwritten below, by the swapped direction or by zero, so the later steps work from
    // this copy of the key as pressed.
    const Word key = Key;
    // Under right-to-left reading the standard step goes the other way.
    Word standardKey = Key;
    if (rtl && Key == VK_LEFT)
        standardKey = VK_RIGHT;
    else if (rtl && Key == VK_RIGHT)
        standardKey = VK_LEFT;
    const bool ctrlMove = FNavigation->GetCursorMoveRows() && Shift.Contains(ssCtrl) &&
                          (Key == VK_UP || Key == VK_DOWN);
    // When rows are moved with Ctrl the standard step is left out, as it would move the cell on
    // its own besides the row.
    if (!ctrlMove) {
        TBaseGrid::HandleKeyDown(standardKey, Shift);
        Key = standardKey;
    }
    // This corrects the standard step where it ended on another column than the nearest visible
    // one. Without Shift the selection anchor moves along; with Shift it stays, so the selection
    // grows.
    if (target >= 0 && target != GetCol() && !GetOptions().Contains(goRowSelect) && !Shift.Contains(ssCtrl))
        MoveColRow(target, GetRow(), !Shift.Contains(ssShift), true);

    // Moving rows with Ctrl, up to the last normal row.
    if (ctrlMove) {
        const TGridRect sel = Normalised(GetSelection());
        const int lastNormal = GetRowCount() - FFixedFooters - 1;
        const int count = sel.Bottom - sel.Top + 1;
        if (key == VK_DOWN && sel.Bottom < lastNormal) {
            if (count == 1) {
                MoveRow(sel.Top, sel.Top + 1);
                MoveCurrentCell(GetCol(), sel.Top + 1);
            } else {
                // Rows 3 to 5 moved down start at 4, and the selection becomes 4 to 6, so pressing
                // the key again carries the same rows on.
                MoveRows(sel.Top, sel.Top + 1, count);
                SetSelection({FirstNormalCol(), sel.Top + 1, GetColCount() - 1, sel.Bottom + 1});
            }
        } else if (key == VK_UP && sel.Top > GetFixedRows()) {
            if (count == 1) {
                MoveRow(sel.Top, sel.Top - 1);
                MoveCurrentCell(GetCol(), sel.Top - 1);
            } else {
                MoveRows(sel.Top, sel.Top - 1, count);
                SetSelection({FirstNormalCol(), sel.Top - 1, GetColCount() - 1, sel.Bottom - 1});
            }
        }
        // Zeroed even at the top or bottom where no row could move, so that the key is not used
        // for anything else by the caller.
        Key = 0;
    }

    // Wrapping at the edges.
    const TCursorAdvance advance = FNavigation->GetCursorAdvance();
    if (advance != caDefault) {
        // In snake order a wrap also changes the line: Left in the first column of row 4 goes to
        // the last normal column of row 3. Without it the cell stays in row 4. On the first normal
        // row there is no line above, so the row is kept.
        const bool snake = advance == caSnake;
        const int lastNormalRow = GetRowCount() - FFixedFooters - 1;
        const int lastNormalCol = GetColCount() - FFixedRightCols - 1;
        const int c = FLastKeyCell.x;
        const int r = FLastKeyCell.y;
        Word edgeKey = key;
        if (rtl && key == VK_LEFT)
            edgeKey = VK_RIGHT;
        else if (rtl && key == VK_RIGHT)
            edgeKey = VK_LEFT;
        if (edgeKey == VK_LEFT && c == GetFixedCols())
            MoveCurrentCell(lastNormalCol, snake && r > GetFixedRows() ? r - 1 : r);
        else if (edgeKey == VK_UP && r == GetFixedRows())
            MoveCurrentCell(snake && c > GetFixedCols() ? c - 1 : c, lastNormalRow);
        else if (edgeKey == VK_RIGHT && c == GetColCount() - 1)
            MoveCurrentCell(FirstNormalCol(), snake && r < lastNormalRow ? r + 1 : r);
        else if (edgeKey == VK_DOWN && r == GetRowCount() - 1)
            MoveCurrentCell(snake && c < lastNormalCol ? c + 1 : c, GetFixedRows());
    }

    // Disabled rows: the standard move refused them, find the nearest enabled one.
    // A move onto a disabled row counts as refused as well.
    if (FNavigation->GetSkipDisabledRows() && FUseEnabledRows &&
        (GetRow() == startRow || !GetRowEnabled(GetRow()))) {
        // The search starts from the row the key was pressed in, not from where the cell is now,
        // and goes the way of the key. If no enabled row is found, no further move is made.
        if (key == VK_UP) {
            for (int r = startRow - 1; r >= GetFixedRows(); --r)
                if (GetRowEnabled(r)) {
                    MoveCurrentCell(GetCol(), r);
                    break;
                }
        } else if (key == VK_DOWN) {
            for (int r = startRow + 1; r <= GetRowCount() - 1; ++r)
                if (GetRowEnabled(r)) {
                    MoveCurrentCell(GetCol(), r);
                    break;
                }
        }
    }

    // The linked grid follows last, after wrapping and row skipping, so it receives the final cell
    // and none of the ones in between.
    if (TStringGrid* sync = FSyncGrid->GetGrid()) {
        if (FSyncGrid->GetSelectionColumn())
            sync->SetCol(GetCol());
        if (FSyncGrid->GetSelectionRow())
            sync->SetRow(GetRow());
    }
}

// --- key-up -----------------------------------------------------------------------------------

void TAdvStringGrid::HandleWMKeyUp(TWMKey& Msg)
{
    // The key code is read before the message goes to the base, which may change it.
    const Word key = Msg.CharCode();
    TBaseGrid::WndProc(Msg.M);
    if (FMouseActions->GetRangeSelectAndEdit() && !GetOptions().Contains(goEditing) &&
        (key == VK_RETURN || key == VK_F2) && IsEditable(GetRealCol(), GetRow())) {
        // Completes the Enter or F2 that the key-down handling let through. Editing is switched on
        // only at release, so the grid stays in range selection until then.
        SetOptions(GetOptions() + goEditing);
        ShowInplaceEdit();
    }
}

void TAdvStringGrid::HandleKeyUp(Word& Key, TShiftState Shift)
{
    const Word key = Key;
    // These keys move the cell or change rows, so the incremental search text typed so far no
    // longer belongs to the place and the next search starts empty.
    if (key == VK_PRIOR || key == VK_NEXT || key == VK_END || IsArrow(key) || key == VK_INSERT || key == VK_DELETE)
        FIncrSearchText.clear();
    // Taken before the base call, so that the marks of the old range can be removed if the
    // selection is different afterwards.
    const TGridRect before = Normalised(GetSelection());
    TBaseGrid::KeyUp(Key, Shift);
    const bool tab = key == VK_TAB && GetOptions().Contains(goTabs);
    // With permanent editing, the editor reopens on the cell the key has arrived at. Control cells
    // are left out, as they are worked by keys of their own.
    if (FNavigation->GetAlwaysEdit() && (IsArrow(key) || tab) && !IsControlCell(GetRealCol(), GetRow()))
        ShowInplaceEdit();
    if (IsArrow(key) || key == VK_TAB)
        NotifyKeySelection();
    if (!FMouseActions->GetDisjunctCellSelect() || GetOptions().Contains(goEditing))
        return;
    // The old range is unmarked first and the present one marked after it, so a range that shrinks
    // leaves no marks behind. The current cell is not marked in the second pass.
    if (Shift.Contains(ssShift)) {
        for (int r = before.Top; r <= before.Bottom; ++r)
            for (int c = before.Left; c <= before.Right; ++c)
                SetCellSelected(c, r, false);
        const TGridRect now = Normalised(GetSelection());
        for (int r = now.Top; r <= now.Bottom; ++r)
            for (int c = now.Left; c <= now.Right; ++c)
                if (c != GetCol() || r != GetRow())
                    SetCellSelected(c, r, true);
    }
    if (key == VK_SPACE) {
        // In a merged area the mark belongs to the base cell. BaseCell is asked with the real
        // column and its answer is turned back into a display column for the calls below.
        const TPoint base = BaseCell(GetRealCol(), GetRow());
        const int baseCol = DisplColIndex(base.x);
        bool canSelect = true;
        if (OnSelectCell)
            OnSelectCell(this, baseCol, base.y, canSelect);
        if (!IsFixed(baseCol, base.y) && canSelect) {
            // Ctrl flips this one cell and keeps the other marks; without Ctrl the list starts
            // over with this cell.
            if (Shift.Contains(ssCtrl)) {
                SetCellSelected(baseCol, base.y, !IsSelected(baseCol, base.y));
            } else {
                // Only the list empties: ClearSelectedCells would also take
                // the current cell to the first one.
                FSelectedCells->Clear();
                Invalidate();
                SetCellSelected(baseCol, base.y, true);
            }
            // A range selection joins the list with the cell.
            const TGridRect now = Normalised(GetSelection());
            if (now.Left != now.Right || now.Top != now.Bottom) {
                for (int r = now.Top; r <= now.Bottom; ++r)
                    for (int c = now.Left; c <= now.Right; ++c)
                        if (c != baseCol || r != base.y)
                            SetCellSelected(c, r, true);
                Invalidate();
            }
        }
        RepaintCell(GetCol(), GetRow());
    }
}

// --- characters ---------------------------------------------------------------------------------

void TAdvStringGrid::HandleWMChar(TWMKey& Msg)
{
    const String cellText = GetRawCell(GetRealCol(), GetRow());
    if (FEnableHTML && AnsiUpperCase(cellText).find(L"<CONTROL") != String::npos &&
        ClassifyCellText(cellText, true) == 1) {
        // Characters on a cell with in-cell form controls are swallowed, so they neither open the
        // editor nor reach the base.
        Msg.Result() = 1;
        return;
    }
    if (FMouseActions->GetEditOnDblClickOnly()) {
        bool canEdit = true;
        QueryCellEditable(GetRealCol(), GetRow(), canEdit);
        if (canEdit)
            SetOptions(GetOptions() + goEditing);
    }
    // A working copy: an event handler or the keypad rule below can replace it, and it is written
    // back into the message before the base gets to see it.
    wchar_t ch = static_cast<wchar_t>(Msg.CharCode());
    const bool ctrl = KeyDownNow(VK_CONTROL);
    // With Ctrl held, letters arrive as their place in the alphabet: C is 3, V is 22 and X is 24.
    // The clipboard work is done on key-down, so the characters that follow are dropped here and
    // do not open the editor.
    if (FNavigation->GetAllowClipboardShortCuts() && ctrl && (ch == 3 || ch == 22 || ch == 24)) {
        Msg.SetCharCode(0);
        Msg.Result() = 1;
        return;
    }
    const bool controlCell = IsControlCell(GetRealCol(), GetRow());
    if (FMouseActions->GetRangeSelectAndEdit() && !controlCell && IsEditable(GetRealCol(), GetRow()) && ch != 9 &&
        ch != 27 && !ctrl) {
        if (OnKeyPress)
            OnKeyPress(this, ch);
        // The character is kept and editing switched on before the simulated click, so both are in
        // place when the click acts on the cell.
        FStartEditChar = ch;
        SetOptions(GetOptions() + goEditing);
        // A current cell scrolled out of view is brought back first, because the click that
        // follows is aimed at the cell.
        if (GetRow() < GetTopRow() || GetRow() >= GetTopRow() + GetVisibleRowCount())
            ScrollInView(GetCol(), GetRow(), spMiddle);
        if (ch != 13)
            SimulateCellClick(GetCol(), GetRow());
        Msg.SetCharCode(ch);
        TBaseGrid::WndProc(Msg.M);
        return;
    }
    // The keypad's decimal point types the locale's separator.
    if (ch == L'.' && (Msg.KeyData() & (1 << 22)) && FExcelStyleDecimalSeparator)
        ch = FormatSettings.DecimalSeparator;
    // Enter on a control cell goes straight to the base when it is meant to advance, ahead of the
    // editing rule below.
    if (ch == 13 && controlCell && FNavigation->GetAdvanceOnEnter()) {
        Msg.SetCharCode(ch);
        TBaseGrid::WndProc(Msg.M);
        return;
    }
    // Every printable character opens the editor with itself, Cyrillic "ё" included.
    if (GetOptions().Contains(goEditing) && ch != 9 && (ch == 8 || ch >= 32) && ch != 127) {
        if (OnKeyPress)
            OnKeyPress(this, ch);
        FStartEditChar = ch;
        // A zero here can only come from the handler, as the test above admits no such character;
        // it means the key is refused. An editor already open is not opened a second time.
        if (ch != 0 && !controlCell && IsEditable(GetRealCol(), GetRow()) && !GetEditorMode()) {
            SaveOldCellValue(GetCol(), GetRow());
            FEditing = true;
            ShowEditorChar(ch);
        }
        // The character is used up even when no editor opened, for instance on a cell that cannot
        // be edited, so the base does not raise the key event again.
        Msg.Result() = 1;
        return;
    }
    // What is left, such as Tab, Escape and Enter or text with editing off, goes to the base only
    // while the grid itself has the focus.
    if (Focused()) {
        Msg.SetCharCode(ch);
        TBaseGrid::WndProc(Msg.M);
    }
}
