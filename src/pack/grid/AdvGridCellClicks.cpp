// Presses and releases on what a cell holds and on the grid's own handles:
// the selection grip, touch scrolling with its flick and tap, a fixed
// column or row sized by its border, fixed cells drawn as buttons, the
// always-visible spin buttons, anchors and HTML form controls, the select
// presses on row and column headers, check boxes and radio buttons, cell
// buttons and expand glyphs released over them.
//
// Anchors open through the shell only for web and mail addresses: a cell's
// text may come from anywhere, and a link to a program or file must not
// start it. Other anchors reach OnAnchorClick alone.
#include "AdvGrid.h"
#include "AdvUtil.h"
#include "Forms.h"
#include "HTMLControls.h"
#include <algorithm>
#include <cstdlib>
#include <shellapi.h>

namespace {

// The left and top edges count as inside, the right and bottom ones do not: a rectangle from 0 to
// 6 holds 0 through 5. Two areas that share a border therefore never both claim a press on it.
bool PointIn(const TRect& R, int X, int Y)
{
    return X >= R.left && X < R.right && Y >= R.top && Y < R.bottom;
}

// The length is tested first, so a text shorter than the prefix never matches and the comparison
// reads only characters the text has.
bool StartsWithNoCase(const String& Text, const wchar_t* Prefix)
{
    const size_t n = wcslen(Prefix);
    return Text.size() >= n && _wcsnicmp(Text.c_str(), Prefix, n) == 0;
}

// The addresses a click may hand to the shell.
bool OpensInShell(const String& Anchor)
{
    // The scheme must stand at the very start, in upper or lower case. A leading blank, or an
    // address written without its scheme, does not match, so callers trim the text first if blanks
    // are to be ignored.
    for (const wchar_t* scheme : {L"http://", L"https://", L"ftp://", L"mailto:"})
        if (StartsWithNoCase(Anchor, scheme))
            return true;
    return false;
}

// Draws straight on the canvas and outside a repaint. PressCellControls draws the sunken edge with
// it, and ReleasePressState puts the raised one over the same rectangle.
void DrawPushEdge(TCanvas* Canvas, TRect R, UINT Edge)
{
    RECT r = R;
    DrawEdge(Canvas->GetHandle(), &r, Edge, BF_RECT);
}

} // namespace

// Gives code outside the unnamed namespace the same test PressAnchor uses, so that there is one
// list of schemes to keep.
bool ShellOpensAnchor(const String& Anchor)
{
    return OpensInShell(Anchor);
}

// --- the selection grip ---------------------------------------------------------------------

bool TAdvStringGrid::PressOnGrip(int ACol, int ARow, int X, int Y, TMessage& Message, bool FromHover)
{
    // With FromHover the caller has already settled that the grip is meant, and neither the
    // options nor the point is tested. Otherwise false leaves the press to the caller with nothing
    // changed.
    if (!FromHover) {
        if (!FSelectionResizer || !FSelectionRectangle)
            return false;
        const TGridRect sel = GetSelection();
        if (sel.Right < 0 || sel.Bottom < 0)
            return false;
        const TRect r = CellRect(sel.Right, sel.Bottom);
        const bool rtl = UseRightToLeftAlignment();
        // The grip is a six pixel square in the bottom corner of the last selected cell, on the
        // left when the grid runs right to left. With right at 100 and bottom at 20 it takes X
        // from 94 to 99 and Y from 14 to 19.
        const TRect grip = rtl ? TRect(r.left, r.bottom - 6, r.left + 6, r.bottom)
                               : TRect(r.right - 6, r.bottom - 6, r.right, r.bottom);
        if (!PointIn(grip, X, Y))
            return false;
    }
    FGridState = gsSelecting;
    // The selection as it stood before the drag is recorded and copied to the clipboard first,
    // because the steps below may move it. Whatever the clipboard held is replaced by the mere
    // press.
    FMove.FDropSelection = GetSelection();
    CopySelectionToClipboard();
    FMove.FMouseResize = true;
    const TGridRect kept = GetSelection();
    const int col = GetCol();
    const int row = GetRow();
    // While editing is on, the base grid does not get the message. A real press is held back from
    // it under range select and edit as well; a hover start is not.
    const bool baseTakes = FromHover ? !GetOptions().Contains(goEditing)
                                     : !(GetOptions().Contains(goEditing) || FMouseActions->GetRangeSelectAndEdit());
    if (baseTakes)
        TBaseGrid::Dispatch(Message);
    // The base grid's press moved the anchor; the resize grows the old selection.
    FocusCell(col, row);
    SetSelection(kept);
    // Set once more after the base grid, the focus change and the new selection have run, so that
    // the move below finds the grid in its resizing state.
    FGridState = gsSelecting;
    FMove.FMouseResize = true;
    // One move at the press point starts the resize at once, without waiting for the mouse to
    // travel.
    HandleMouseMove({}, X, Y);
    if (!FromHover)
        Message.Result = 1;
    return true;
}

// --- touch scrolling ------------------------------------------------------------------------

bool TAdvStringGrid::PressTouchScroll(int ACol, int ARow, int X, int Y, TShiftState Shift, TMessage& Message)
{
    // False hands the press on to the ordinary handling. That includes a press on the current
    // cell, so a second press there is not taken for scrolling, and any press with Shift held or
    // an editor open.
    if (!FMouseActions->GetTouchScroll() || GetEditorMode() || ACol < 0 || ARow < GetFixedRows() ||
        Shift.Contains(ssShift) || (ACol == GetCol() && ARow == GetRow()))
        return false;
    DoClickCell(ARow, ACol);
    // These starting values are what ReleaseTouchScroll compares with: the time tells a flick from
    // a slow drag, the point gives the direction, and the top row and left column show whether the
    // grid scrolled at all.
    FMove.FTimeStart = GetTickCount();
    FMove.ptdown = {X, Y};
    FMove.FTopDown = GetTopRow();
    FMove.FLeftRight = GetLeftCol();
    FMove.FScrollStart = true;
    Message.Result = 1;
    FScrollSteps = 0;
    if (GetOptions().Contains(goRowSelect)) {
        // With whole-row selection the press itself selects. Ctrl flips this row and leaves the
        // others as they are; without it the earlier rows are cleared and this one becomes
        // current.
        if (Shift.Contains(ssCtrl)) {
            SetRowSelect(RowSelectKey(ARow), !IsRowSelected(ARow));
        } else {
            ClearRowSelect();
            SetRow(ARow);
        }
    }
    // The capture brings the release here even when the finger has left the grid.
    // ReleaseTouchScroll gives it back.
    SetCaptureControl(this);
    return true;
}

// The longer of the two distances picks the axis, a tie counting as vertical. On that axis, a grid
// that scrolled within 500 ms goes on as a flick, one that did not scroll takes the release as a
// tap, and a slow drag simply ends. From (100, 200) to (110, 140) the distances are 10 and 60, so
// it is vertical, and the smaller Y gives a delta of 1.
void TAdvStringGrid::ReleaseTouchScroll(int X, int Y)
{
    FMove.FScrollStart = false;
    const TPoint down = FMove.ptdown;
    const bool horizontal = std::abs(X - down.x) > std::abs(Y - down.y);
    // The subtraction is unsigned, so it stays right when the tick count wraps: from 0xFFFFFFF0 to
    // 0x10 it gives 32.
    const DWORD elapsed = GetTickCount() - FMove.FTimeStart;
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    const bool onCell = ACol >= 0 && ARow >= 0;
    if (!horizontal) {
        const int delta = Y > down.y ? -1 : 1;
        if (elapsed < 500 && GetTopRow() != FMove.FTopDown) {
            StartFlickScroll(true, delta);
        } else if (GetTopRow() == FMove.FTopDown) {
            // With row selection PressTouchScroll has already dealt with the row, so the focus is
            // not moved again.
            if (onCell && !GetOptions().Contains(goRowSelect))
                FocusCell(ACol, ARow);
            // Puts the view back to where the press found it, should focusing the cell have
            // scrolled it.
            SetTopRow(FMove.FTopDown);
            TouchTap(ACol, ARow);
        }
    } else {
        const int delta = X > down.x ? -1 : 1;
        if (elapsed < 500 && GetLeftCol() != FMove.FLeftRight) {
            StartFlickScroll(false, delta);
        } else if (GetLeftCol() == FMove.FLeftRight) {
            if (onCell)
                FocusCell(ACol, ARow);
            // The lower limit keeps the left column out of the fixed ones.
            SetLeftCol(std::max(GetFixedCols(), FMove.FLeftRight));
            TouchTap(ACol, ARow);
        }
    }
    FMove.ptdown = {-1, -1};
    SetCaptureControl(nullptr);
    if (CanFocus())
        SetFocus();
    if (GetActiveRowShow())
        Invalidate();
}

// Does the work of a click on a check box or button for a touch that did not scroll. A cell
// holding both has its check box toggled and its button left alone.
void TAdvStringGrid::TouchTap(int ACol, int ARow)
{
    // ReleaseTouchScroll passes its cell on even when the finger was lifted off the cells, so the
    // range is tested here before anything is looked up.
    if (ACol < 0 || ARow < 0 || ACol >= GetColCount() || ARow >= GetRowCount())
        return;
    bool canEdit = true;
    QueryCellEditable(ACol, ARow, canEdit);
    if (!canEdit)
        return;
    const int RC = RealColIndex(ACol);
    if (HasCheckBox(RC, ARow)) {
        ToggleCheckBox(RC, ARow);
        // Read after the toggle, so that the handler is told the new state.
        bool state = false;
        GetCheckBoxState(RC, ARow, state);
        DoCheckBoxClick(ACol, ARow, state);
    } else if (HasButton(RC, ARow)) {
        DoButtonClick(ACol, ARow);
    }
}

// --- fixed columns and rows sized by their border ---------------------------------------------

bool TAdvStringGrid::PressFixedSizing(int X, int Y)
{
    // FSizeFixed says that a press here may size a column; FSizingFixed says that sizing is under
    // way, which is what ReleaseFixedSizing looks for. Columns come first, so with both kinds of
    // flag set only the column is sized.
    if (FMove.FSizeFixed) {
        FMove.FSizingFixed = true;
        FMove.FSizeFixedX = X;
        DrawColSizingLine(X);
        if (!DesignTime()) {
            int before = 0;
            for (int i = 0; i < GetFixedCols(); ++i) {
                // A border is hit within two pixels on either side. With widths 20 and 30 and X at
                // 52, the first border is 32 away; before becomes 21, the second border lies at
                // 51, and column 1 is chosen. The search runs on after a match, so the last one
                // wins: a column of width 0 can be pulled open again by the border it shares with
                // its neighbour.
                if (std::abs(before + GetColWidths(i) - X) < 3)
                    FMove.FSizingFixedCol = i;
                before += GetColWidths(i) + 1;
            }
        }
        return true;
    }
    if (FMove.FSizeFixedR) {
        FMove.FSizingFixedR = true;
        FMove.FSizeFixedY = Y;
        DrawRowSizingLine(Y);
        if (!DesignTime()) {
            int before = 0;
            for (int i = 0; i < GetFixedRows(); ++i) {
                // As for the columns: two pixels either way, and the last matching row wins.
                if (std::abs(before + GetRowHeights(i) - Y) < 3)
                    FMove.FSizingFixedRow = i;
                before += GetRowHeights(i) + 1;
            }
        }
        return true;
    }
    return false;
}

// Columns and rows are finished separately, each only if its own sizing was begun. The flags are
// cleared before the size is set and the events fire, so a handler finds the sizing already over.
void TAdvStringGrid::ReleaseFixedSizing(int X, int Y)
{
    if (FMove.FSizingFixed) {
        FMove.FSizeFixed = false;
        FMove.FSizingFixed = false;
        DrawColSizingLine(FMove.FSizeFixedX);
        const int col = FMove.FSizingFixedCol;
        if (col >= 0 && col < GetColCount()) {
            int before = 0;
            for (int i = 0; i < col; ++i)
                before += GetColWidths(i);
            int width = X - before;
            // A release to the left of the column's start gives a negative width, which is set as
            // 0.
            SetColWidths(col, std::max(width, 0));
            if (OnEndColumnSize)
                OnEndColumnSize(this, col);
            if (OnUpdateColumnSize) {
                // The handler may change the width it is given. Only a changed value is applied,
                // so the column is not set twice for nothing, and it is held at 0 or more like the
                // first one.
                const int asked = width;
                OnUpdateColumnSize(this, col, width);
                if (width != asked)
                    SetColWidths(col, std::max(width, 0));
            }
        }
    }
    if (FMove.FSizingFixedR) {
        FMove.FSizeFixedR = false;
        FMove.FSizingFixedR = false;
        DrawRowSizingLine(FMove.FSizeFixedY);
        const int row = FMove.FSizingFixedRow;
        if (row >= 0 && row < GetRowCount()) {
            int before = 0;
            for (int i = 0; i < row; ++i)
                before += GetRowHeights(i);
            // Held at 0 or more as the width is. For rows there is only the end event, and no
            // handler can adjust the height here.
            SetRowHeights(row, std::max(Y - before, 0));
            if (OnEndRowSize)
                OnEndRowSize(this, row);
        }
    }
}

// --- what a cell holds ------------------------------------------------------------------------

bool TAdvStringGrid::PressCellControls(int ACol, int ARow, int X, int Y, TShiftState, bool FixedClick,
                                       bool OtherFixed, bool& NodeRow, TMessage&)
{
    const TRect r = CellRect(ACol, ARow);
    const TGridOptions options = GetOptions();
    // A fixed cell acts as a button only when both fixed grid lines and the 3D look are on. A
    // press on a node's own glyph in column 0 is left out, so NodeRow stays set for it.
    if ((FixedClick || OtherFixed) && FFixedAsButtons && options.Contains(goFixedVertLine) &&
        options.Contains(goFixedHorzLine) && GetCtl3D() && !(NodeRow && ACol == 0 && IsNodeButtonHit(ARow, X))) {
        // The rectangle is kept because ReleasePressState draws the raised edge from it, without
        // working out the cell's place again.
        FMove.FPushedFixedCell = r;
        FMove.FPushedCellButton = {ACol, ARow};
        FMove.FFixedCellPushed = true;
        DrawPushEdge(GetCanvas(), r, BDR_SUNKENINNER);
        NodeRow = false;
    }
    // The spin buttons take the last pixels of the cell: with right at 100, X from 83 to 99. The
    // upper half, its middle line included, counts as up: in a cell from 10 to 30, Y at 20 is up
    // and 21 is down.
    if (!DesignTime() && FControlLook->GetSpinButtonsAlwaysVisible() && DoHasSpinEdit(ACol, ARow, edNone) &&
        X > r.right - 18) {
        if (Y <= r.top + (r.bottom - r.top) / 2)
            FSpinUpClick = true;
        else
            FSpinDnClick = true;
    }
    // False on every path: this step only notes what was pressed, and the caller goes on with the
    // press.
    return false;
}

// Finds the link or form control under the point and acts on it. True means the press is used up,
// even if nothing was opened; false means the cell holds nothing of the kind there. A control that
// may be edited goes before a link, and a link is offered to OnAnchorClick before it is followed.
bool TAdvStringGrid::PressAnchor(int ACol, int ARow, int X, int Y)
{
    const int RC = RealColIndex(ACol);
    String text = GetCellText(RC, ARow);
    const Byte kind = ClassifyCellText(text, GetEnableHTML());
    if (!FURLShow && kind != ctkHTML)
        return false;
    String anchor, anchorHint, ctrlID, ctrlType, ctrlValue;
    TRect ctrlRect;
    int link = -1;
    if (kind != ctkHTML) {
        if (!ContainsURL(text))
            return false;
        // In plain text the whole trimmed cell is the anchor. A cell with words in front of its
        // address thus reaches OnAnchorClick, but fails the test on the scheme at its start and is
        // not opened.
        anchor = Trim(text);
    } else if (!HitTestCellHTML(ACol, ARow, X, Y, anchor, anchorHint, link, &ctrlID, &ctrlType, &ctrlValue,
                                &ctrlRect)) {
        // A press beside the controls of a cell that has some still belongs to this cell: it is
        // selected and the text editor is closed, so that the markup is not opened for typing.
        if (AnsiUpperCase(text).find(L"<CONTROL") == String::npos)
            return false;
        DoClickCell(ARow, ACol);
        HideInplaceEdit();
        SetSelection({ACol, ARow, ACol, ARow});
        return true;
    }

    bool autoHandle = true;
    // FEditDisable counts as editing here because CanSelectCell sets it when it takes goEditing
    // away for a cell that cannot be edited.
    bool canCtrl = (GetOptions().Contains(goEditing) || FEditDisable) && !GetCellReadOnly(RC, ARow);
    FMove.FCtrlDownId = ctrlID;
    if (!ctrlID.empty())
        DoCanEditCell(ACol, ARow, canCtrl);
    // A control that may not be edited falls through to the anchor handling below, as a link
    // would.
    if (!ctrlID.empty() && canCtrl) {
        if (FCtrlEditing) {
            // Closing the open control puts its value into its cell, which may be this one. The
            // text is read again, or the writes below would put the old value back.
            EndCellFormControl();
            text = GetCellText(RC, ARow);
        }
        const String type = AnsiUpperCase(ctrlType);
        if (type == L"BUTTON") {
            // The real column is stored, so ReleasePressState turns it back into a displayed one
            // before it repaints.
            FMove.FCtrlDownXY = {RC, ARow};
            FMove.FCtrlDown = true;
            RepaintCell(ACol, ARow);
        } else if (type == L"CHECK") {
            // Any value other than TRUE, an empty one included, counts as unchecked and becomes
            // TRUE. OnControlClick then gets the new value.
            ctrlValue = AnsiUpperCase(ctrlValue) == L"TRUE" ? L"FALSE" : L"TRUE";
            SetHTMLControlValue(text, ctrlID, ctrlValue);
            SetCells(RC, ARow, text);
        } else if (type == L"RADIO") {
            // The radio controls are cleared first and the pressed one set afterwards; the other
            // way round its own mark would be lost as well.
            text = ClearHTMLRadioControls(text);
            ctrlValue = L"TRUE";
            SetHTMLControlValue(text, ctrlID, ctrlValue);
            SetCells(RC, ARow, text);
        }
        if (OnControlClick)
            OnControlClick(this, ARow, ACol, ctrlID, ctrlType, ctrlValue);
        ShowCellFormControl(text, ctrlType, ARow, RC, ACol, ctrlRect, ctrlValue, ctrlID);
        // The control has used the press, so a link lying under it is not followed too.
        autoHandle = false;
    } else if (OnAnchorClick) {
        OnAnchorClick(this, ARow, ACol, anchor, autoHandle);
    }
    if (autoHandle && !anchor.empty()) {
        if (AnsiUpperCase(anchor).find(L"CELL://") != String::npos) {
            const size_t at = AnsiUpperCase(anchor).find(L"CELL://");
            TPoint cell;
            // A reference outside the grid goes nowhere.
            if (ParseR1C1CellRef(anchor.substr(at + 7), cell) && cell.y >= 0 && cell.y < GetRowCount() &&
                cell.x >= 0 && cell.x < GetColCount()) {
                SetRow(cell.y);
                SetCol(cell.x);
                ScrollInView(cell.x, cell.y, spMiddle);
            }
        } else if (OpensInShell(anchor)) {
            ShellExecuteW(nullptr, L"open", anchor.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        }
    }
    return true;
}

// Selects the whole grid, a row or a column from a press on the fixed cells, by the area pressed
// and the select mode the caller has set. False on every path, so the caller goes on with the
// press.
bool TAdvStringGrid::PressFixedSelect(int ACol, int ARow, TShiftState Shift)
{
    TMouseActions* actions = FMouseActions.get();
    const bool rangeSelect = GetOptions().Contains(goRangeSelect);
    const int oldCol = GetCol();
    const int oldRow = GetRow();
    // Run once the new selection stands: it lifts the hidden mark and repaints the headers of the
    // old current cell, whose place was read before anything moved, together with those of the new
    // one.
    const auto focusExit = [this, oldCol, oldRow] {
        FSelHidden = false;
        if (FActiveCellShow)
            RepaintCellHeaders(oldCol, oldRow, GetCol(), GetRow());
    };
    if (ACol < GetFixedCols() && ARow < GetFixedRows()) {
        if (actions->GetAllSelect() && rangeSelect && FMouseSelectMode == msAll && GetColCount() > GetFixedCols() &&
            GetRowCount() > GetFixedRows()) {
            if (CanFocus())
                SetFocus();
            // Start, the whole row range, then fail: a listener sees a
            // select-all as an export that ends at once.
            ExportNotification(0, -1);
            ExportNotification(1, GetRowCount() - 1);
            ExportNotification(3, -1);
            HideSelection();
            TGridRect all{GetFixedCols(), GetFixedRows(), GetColCount() - 1, GetRowCount() - 1};
            BeforeMouseSelect(all);
            SetSelection(all);
            focusExit();
        }
        return false;
    }
    // Selecting a row does not ask for goRangeSelect, unlike the corner above and the column
    // headers below.
    if (ACol < GetFixedCols() && ARow >= GetFixedRows() && actions->GetRowSelect() && FMouseSelectMode == msRow &&
        GetColCount() > GetFixedCols()) {
        if (GetEditorMode() && CanFocus())
            SetFocus();
        if (actions->GetDisjunctRowSelect() && Shift.Contains(ssCtrl)) {
            // Ctrl flips the mark of this row alone and leaves the grid's own selection as it is.
            SetRowSelect(RowSelectKey(ARow), !IsRowSelected(ARow));
        } else {
            if (actions->GetDisjunctRowSelect())
                ClearRowSelect();
            HideSelection();
            if (actions->GetDisjunctCellSelect())
                FSelectedCells->Clear();
            if (Shift.Contains(ssShift)) {
                const int top = GetSelection().Top;
                SetSelection({GetFixedCols(), std::min(top, ARow), GetColCount() - 1, std::max(top, ARow)});
            } else {
                bool allow = true;
                if (GetRow() != ARow && OnRowChanging)
                    OnRowChanging(this, GetSelection().Top, ARow, allow);
                if (allow)
                    SetSelection({GetFixedCols(), ARow, GetColCount() - 1, ARow});
            }
        }
        focusExit();
        // Keeps the row the press began on; a press on a column header stores its column in the
        // same field. ReleasePressState sets it back to -1.
        FMouseSelectStart = ARow;
        if (GetRowIndicator() && !GetRowIndicator()->GetEmpty())
            RepaintCol(0);
        return false;
    }
    if (ARow < GetFixedRows() && ACol >= GetFixedCols() && actions->GetColSelect() && rangeSelect &&
        FMouseSelectMode == msColumn && GetRowCount() > GetFixedRows()) {
        if (CanFocus())
            SetFocus();
        HideSelection();
        if (actions->GetDisjunctCellSelect())
            FSelectedCells->Clear();
        const TGridRect sel = GetSelection();
        int from = ACol;
        // The edge farther from the pressed column is kept. With sel from 2 to 4, a press on 6
        // gives 2 to 6, and a press on 1 starts from 4 and gives 1 to 4.
        if (Shift.Contains(ssShift))
            from = ACol < sel.Left ? sel.Right : sel.Left;
        SetSelection({std::min(from, ACol), GetFixedRows(), std::max(from, ACol), GetRowCount() - 1});
        focusExit();
        FMouseSelectStart = ACol;
    }
    return false;
}

// Until the point is found to lie in a box, this method changes nothing and false leaves the press
// to others. After that the order is fixed: close the editor, change the box, mark the row, move
// the focus, then tell the handlers.
bool TAdvStringGrid::PressCheckBox(int ACol, int ARow, int X, int Y)
{
    TMouseActions* actions = FMouseActions.get();
    const int RC = RealColIndex(ACol);
    bool canEdit = GetOptions().Contains(goEditing) || actions->GetRangeSelectAndEdit();
    QueryCellEditable(RC, ARow, canEdit);
    const bool radio = HasGraphicOfKinds(RC, ARow, {ctRadioButton});
    // In this mode the box in column 0 also selects its row, so it answers even where editing is
    // off.
    const bool hotmail = ACol == 0 && actions->GetHotmailRowSelect();
    const bool headerCheck = ARow < GetFixedRows();
    if (ACol >= GetColCount() || ARow >= GetRowCount())
        return false;
    if (!(canEdit || FControlLook->GetCheckAlwaysActive() || hotmail))
        return false;
    // A box in a fixed row works only as the one that checks all rows, and not while the boxes
    // stand for row selection.
    if (headerCheck && !(actions->GetCheckAllCheck() && !actions->GetHotmailRowSelect()))
        return false;
    if (!(HasCheckBox(RC, ARow) || radio) || !IsInCheckBox(RC, ARow, X, Y))
        return false;

    const bool keep = GetOptions().Contains(goRowSelect) && FNavigation->GetKeepHorizScroll();
    const int leftCol = GetLeftCol();
    if (keep)
        BeginUpdate();
    // Runs on leaving the method, also by an exception, so that EndUpdate matches BeginUpdate. The
    // left column is restored first, while updates are still held back, so that no sideways jump
    // shows.
    const TScopeExit restore([this, keep, leftCol] {
        if (keep) {
            SetLeftCol(leftCol);
            EndUpdate();
        }
    });
    // An open editor writes its text back as it closes, so this comes before the box is changed.
    HideInplaceEdit();
    if (CanFocus())
        SetFocus();
    const int RR = RealRowIndex(ARow);
    if (radio) {
        ClickRadioButtonCell(RC, ARow, true);
        if (OnRadioButtonClick)
            OnRadioButtonClick(this, RC, ARow);
    } else {
        ToggleCheckCell(RC, ARow, true);
    }
    if (FShowModified->GetEnabled()) {
        SetRowModified(RR, true);
        RepaintCell(0, ARow);
    }
    if (hotmail) {
        SetSelection({FirstNormalCol(), ARow, GetColCount() - 1, ARow});
        SetRowSelect(RowSelectKey(ARow), !IsRowSelected(ARow));
        if (RR != ARow)
            RepaintCell(0, ARow);
        // The row just unmarked would still look selected through the grid's own selection, so
        // that is hidden.
        if (ARow == GetRow() && !IsRowSelected(ARow))
            HideSelection();
    }
    bool state = false;
    GetCheckBoxState(RC, RR, state);
    if (!FNavigation->GetAlwaysEdit() && ACol >= GetFixedCols() && ARow >= GetFixedRows())
        FocusCell(ACol, ARow);
    DoCheckBoxClick(ACol, ARow, state);
    if (FHideFocusRect)
        RepaintCell(ACol, ARow);
    // The header's new state is copied to each row below the fixed ones, after the handler has
    // heard of the header click. DoCheckBoxClick is not called for the single rows.
    if (headerCheck) {
        for (int r = GetFixedRows(); r < GetRowCount(); ++r)
            SetCheckBoxState(RC, r, state);
        Invalidate();
    }
    // The press is reported last, when the box, the focus and the copied states are all in place.
    if (OnMouseDown)
        OnMouseDown(this, mbLeft, KeyShiftState(), X, Y);
    Click();
    return true;
}

// --- radio groups -------------------------------------------------------------------------------

void TAdvStringGrid::ClickRadioGroupCell(int ACol, int ARow, int X, int Y)
{
    // A merged cell keeps its graphic, text and index at its base, so these are read and written
    // there, while the font and focus go by the cell passed in. X and Y count from the cell's own
    // corner.
    const TPoint base = BaseCell(ACol, ARow);
    TCellGraphic* graphic = GetCellGraphic(base.x, base.y);
    if (!graphic || graphic->GetCellType() != ctRadio)
        return;
    auto* options = dynamic_cast<TStrings*>(graphic->GetCellBitmap());
    const int displayCol = DisplColIndex(ACol);
    // The options are measured in the font the cell is painted with.
    TCanvas* canvas = GetCanvas();
    GetPaintedFont(displayCol, ARow, canvas->GetFont());
    if (!IsFixed(displayCol, ARow))
        FocusCell(displayCol, ARow);
    // The list is tested only here, so a press on a group without options still moves the focus.
    if (!options)
        return;
    const int radioSize =
        FControlLook->GetControlStyle() >= csWinXP ? 16 : FControlLook->GetRadioSize();
    int chosen = -1;
    // Set, the options stand side by side; otherwise one below the other.
    if (graphic->GetCellBoolean()) {
        int start = 0;
        for (int i = 0; i < options->Count() && chosen < 0; ++i) {
            // Each option takes its text width plus one button. With 16 for the button and texts
            // of 30 and 40, the first runs from 0 to 46 and the second from 46 to 102, so X at 60
            // chooses index 1.
            const int end = start + canvas->TextWidth(options->Get(i)) + radioSize;
            if (start < X && X < end)
                chosen = i;
            start = end;
        }
    } else {
        // A line is as high as the larger of button and text; the sample has a letter reaching up
        // and one reaching down. With 16 and 13 the line is 16, and Y at 35 chooses index 2.
        const int line = std::max(radioSize, canvas->TextHeight(L"gh"));
        if (Y >= 0 && line > 0 && Y / line < options->Count())
            chosen = Y / line;
    }
    if (chosen < 0)
        return;
    const String option = options->Get(chosen);
    if (graphic->GetCellIndex() != -1)
        graphic->SetCellIndex(chosen);
    // The text and the index are both stored before the event, so a handler reading the cell finds
    // the new choice.
    SetCellText(base.x, base.y, option);
    SetRadioIdx(base.x, base.y, chosen);
    if (OnRadioClick)
        OnRadioClick(this, base.x, base.y, chosen);
}

// --- the release ------------------------------------------------------------------------------

void TAdvStringGrid::ReleaseCellButton(int X, int Y)
{
    // The press is copied, then forgotten and the capture given back before any test, so that no
    // early return leaves a button held.
    const TPoint pushed = FMove.FPushedCellButton;
    FMove.FPushedCellButton = {-1, -1};
    SetCaptureControl(nullptr);
    // The grid may have lost rows or columns since the press.
    if (pushed.x < 0 || pushed.y < 0 || pushed.x >= GetColCount() || pushed.y >= GetRowCount())
        return;
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    const bool onCell = ACol >= 0 && ARow >= 0 && ACol < GetColCount() && ARow < GetRowCount();
    // For a cell covered by a merge, the base is used: it holds the button the user sees.
    int bCol = ACol, bRow = ARow;
    if (onCell) {
        int rc = RealColIndex(ACol), rr = ARow;
        if (!ResolveBaseCell(RealColIndex(ACol), ARow, rc, rr)) {
            bCol = DisplColIndex(rc);
            bRow = rr;
        }
    }
    bool enabled = GetOptions().Contains(goEditing);
    if (onCell && !FControlLook->GetNoDisabledButtonLook())
        enabled = CellAllowsEdit(RealColIndex(ACol), ARow) && !IsFixed(ACol, ARow);
    const bool pushedFixed = pushed.x < GetFixedCols() || pushed.y < GetFixedRows();
    const bool bExpand = onCell && HasExpand(RealColIndex(bCol), bRow);
    if (!(enabled || FControlLook->GetNoDisabledButtonLook() || bExpand || pushedFixed))
        return;
    // The button comes up before the place of the release is judged, so a press dragged off the
    // cells and let go there raises it without a click.
    if (!IsNode(pushed.y))
        PushButton(pushed.x, pushed.y, false);
    if (!onCell)
        return;
    // These fixed cells act as buttons over their whole area, so the release need not lie within
    // the small button or glyph.
    const bool fixedPass = (pushed.x < GetFixedCols() && FFixedAsButtons) || pushed.y < GetFixedRows();
    TRect button;
    GetCellGraphicRect(bCol, bRow, button);
    if (HasButton(RealColIndex(bCol), bRow) && (PointIn(button, X, Y) || fixedPass))
        DoButtonClick(pushed.x, pushed.y);
    if (bExpand) {
        TRect glyph;
        GetExpandButtonRect(RealColIndex(bCol), bRow, glyph);
        if (PointIn(glyph, X, Y) || fixedPass) {
            // Toggled first, so that both the repaint and the event show the new state.
            const bool expanded = ToggleExpand(RealColIndex(pushed.x), pushed.y);
            RepaintCell(pushed.x, pushed.y);
            DoExpandClick(pushed.x, pushed.y, expanded);
        }
    }
}

// The handler runs first and the height is set afterwards, so a height the handler gives this row
// is replaced.
void TAdvStringGrid::DoExpandClick(int ACol, int ARow, bool Expanded)
{
    if (OnExpandClick)
        OnExpandClick(this, ACol, ARow, Expanded);
    // The click reports the displayed column; the cell keeps its heights at the real one.
    SetRowHeights(ARow, GetExpandHeight(RealColIndex(ACol), ARow, Expanded));
}

// Ends whatever press is under way. Each step tests its own flag, so it can run when nothing was
// pressed. The fixed cell's step must come before the button's, as it decides whether a button
// press is left to finish.
void TAdvStringGrid::ReleasePressState(int X, int Y)
{
    if (FMove.FScrollStart)
        ReleaseTouchScroll(X, Y);
    if (FMove.FCtrlDown) {
        FMove.FCtrlDown = false;
        const TPoint cell = FMove.FCtrlDownXY;
        // The row is checked again because it may have gone while the button was held.
        if (cell.x >= 0 && cell.y >= 0 && cell.y < GetRowCount())
            RepaintCell(DisplColIndex(cell.x), cell.y);
    }
    FPress.FMouseDownMove = false;
    if (FLook == glListView && GetRowCount() > 0) {
        RepaintRow(0);
        if (GetFixedCols() > 0)
            RepaintCol(0);
    }
    FMouseSelectStart = -1;
    if (!DesignTime())
        for (TArrowWindow* arrow : {ArwU, ArwD, ArwL, ArwR})
            if (arrow && arrow->GetVisible())
                arrow->SetVisible(false);
    ReleaseFixedSizing(X, Y);
    if (FMove.FFixedCellPushed) {
        DrawPushEdge(GetCanvas(), FMove.FPushedFixedCell, BDR_RAISEDINNER);
        FMove.FFixedCellPushed = false;
        // PressCellControls records each pushed fixed cell as a button. One that holds neither a
        // button nor an expand glyph is dropped here, so that ReleaseCellButton does not run for
        // it.
        if (FMove.FPushedCellButton.x >= 0 && !HasButton(RealColIndex(FMove.FPushedCellButton.x),
                                                          FMove.FPushedCellButton.y) &&
            !HasExpand(RealColIndex(FMove.FPushedCellButton.x), FMove.FPushedCellButton.y))
            FMove.FPushedCellButton = {-1, -1};
    }
    if (FMove.FPushedCellButton.x >= 0)
        ReleaseCellButton(X, Y);
    HideSizeHint();
}
