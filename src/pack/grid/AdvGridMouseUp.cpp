// The releases: the left one ends what the press started (a drag of a
// column or row by its picture, range selection, disjunct marks), raises
// the click events and sorts on a header click; every release settles
// disjunct cell marks and the selection-changed events; the right one is
// swallowed while a column or row is dragged.
#include "AdvGrid.h"
#include "Forms.h"
#include <algorithm>
#include <windowsx.h>

// Runs when column widths change. The flag it sets reaches back into HandleWMLButtonUp, which
// clears it on entry and tests it after the base grid has handled the release: widths changed in
// between make that release count as the end of a sizing, so no check box event or sort follows.
void TAdvStringGrid::HandleColWidthsChanged()
{
    TBaseGrid::HandleColWidthsChanged();
    FPress.ColSizeFlg = true;
    ColumnWidthsNotice();
}

void TAdvStringGrid::HandleWMLButtonUp(TMessage& Message)
{
    const int X = GET_X_LPARAM(Message.LParam);
    const int Y = GET_Y_LPARAM(Message.LParam);
    // Both flags start false, so whatever they hold after the base dispatch below was set during
    // this release.
    FPress.ColMoveFlg = false;
    FPress.ColSizeFlg = false;
    FPress.FMouseDown = false;
    FPress.FMouseKeepDown = false;
    bool rowUnmarked = false;
    FMouseSelectMode = msNormal;
    FMove.MoveEnded = false;
    ReleasePressState(X, Y);

    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    const bool onCell = ACol >= 0 && ARow >= 0;
    const bool onFixed = onCell && (ARow < GetFixedRows() || ACol < GetFixedCols());

    // Asked once and kept, because the drop further down resets both the cursor and the grid state
    // that the answer rests on.
    const bool moveEnd = EnhancedMoveDragging();
    // A release over a cell's button or expand glyph belongs to the button.
    if (!moveEnd && onCell && ACol < GetColCount() && ARow < GetRowCount()) {
        const int rc = RealColIndex(ACol);
        // Stays an empty rectangle when the cell has neither button nor expand glyph, so the hit
        // test below fails and the release goes on as a normal one.
        TRect glyph{};
        if (HasButton(rc, ARow))
            GetCellGraphicRect(ACol, ARow, glyph);
        else if (HasExpand(rc, ARow))
            GetExpandButtonRect(rc, ARow, glyph);
        if (X >= glyph.left && X < glyph.right && Y >= glyph.top && Y < glyph.bottom) {
            // This path returns early, so the press flags and a selecting state are put back here;
            // left set, they would act on the next release.
            FPress.FDoOnClick = false;
            FPress.FSelectionClick = false;
            FPress.FDeselectState = false;
            if (FGridState == gsSelecting)
                FGridState = gsNormal;
            return;
        }
    }
    // Read before the base dispatch, which may end the sizing; the fixed cell click further down
    // still needs to know.
    const bool sizing = FGridState == gsColSizing || FGridState == gsRowSizing;
    if (onFixed && FPress.FDoOnClick && !sizing && OnClick)
        OnClick(this);
    FPress.FDoOnClick = false;

    if (FGridState == gsSelecting) {
        // The click of a selecting press, once: the base grid would click
        // again when it ends the selection itself.
        FGridState = gsNormal;
        Click();
    }

    TMouseActions* actions = FMouseActions.get();
    // The exchange comes first in the condition, so the flag is used up even when the release is
    // outside the normal cells.
    if (std::exchange(FPress.FSelectionClick, false) && onCell && ACol >= GetFixedCols() && ARow >= GetFixedRows()) {
        const bool ole = FDragDropSettings->GetOleDropSource();
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        // With row marks and OLE dragging both on, a plain click drops the old marks and goes on
        // to select the cell, while Ctrl, or the setting that does without it, toggles the mark of
        // the clicked row.
        if (actions->GetDisjunctRowSelect() && ole && !ctrl && !actions->GetDisjunctRowSelectNoCtrl())
            ClearDisjunctRowSelect();
        if (actions->GetDisjunctRowSelect() && ole && (ctrl || actions->GetDisjunctRowSelectNoCtrl())) {
            SetRowSelect(RowSelectKey(ARow), !IsRowSelected(ARow));
            // The return below skips the base dispatch, so the event is raised here by hand.
            if (OnMouseUp)
                OnMouseUp(this, mbLeft, {ssCtrl}, X, Y);
            return;
        }
        const bool indicator = GetRowIndicator() && !GetRowIndicator()->GetEmpty() && GetFixedCols() > 0;
        // GetRow() gives the old row here and the new one after SetSelection, so the two repaints
        // take the indicator off one row and draw it on the other.
        if (indicator)
            RepaintCell(0, GetRow());
        if (GetOptions().Contains(goRowSelect))
            SetSelection({GetFixedCols(), ARow, GetColCount() - 1, ARow});
        else
            SetSelection({ACol, ARow, ACol, ARow});
        if (indicator)
            RepaintCell(0, GetRow());
    }
    // Column 0 of a node row expands and contracts: it marks no rows.
    const bool nodeColumn = onCell && ACol == 0 && ARow < GetRowCount() && IsNode(ARow);
    if (nodeColumn)
        FPress.FDeselectState = false;
    if (actions->GetDisjunctRowSelect() && onCell && !nodeColumn) {
        // In Hotmail style, a release in column 0 leaves the selection out of the row marks.
        if (!(ACol == 0 && actions->GetHotmailRowSelect())) {
            FDisSelection = {-1, -1, -1, -1};
            SelectionToRowSelect(false);
        }
        // Unmarking comes after the selection has been turned into marks, so the clicked row ends
        // unmarked. Footers are left out: with 10 rows and 1 footer, row 8 is the last that
        // qualifies.
        if (ARow >= GetFixedRows() && ARow < GetRowCount() - FFixedFooters && FPress.FDeselectState) {
            // Persistent marks are kept by real row, the others by display row.
            SetRowSelect(actions->GetRowSelectPersistent() ? RealRowIndex(ARow) : ARow, false);
            rowUnmarked = true;
        }
        FPress.FDeselectState = false;
    }
    if (onCell && ACol > 0 && FGrouping->GetAutoSelectGroup())
        SelectGroupOfNode(ARow);
    if (actions->GetDisjunctColSelect()) {
        SelectionToColSelect(false);
        if (onCell && ACol >= GetFixedCols() && ACol < GetColCount() - FFixedRightCols && FPress.FDeselectState)
            SetColSelect(ACol, false);
        FPress.FDeselectState = false;
    }

    // The end of a drag of a column or row by its picture: the drop moves it.
    if (moveEnd) {
        HideMoveVisuals();
        DoEndBlockFocus();
        // The cursor tells whether the drop is allowed, so it must be read before the next line
        // resets it.
        const bool dropped = Screen->GetCursor() != crNoDrop;
        Screen->SetCursor(crDefault);
        const bool columns = FGridState == gsColMoving;
        // A drop on a fixed column or on the dragged column itself moves nothing. With Movecell 2
        // and a release on column 5 the call is MoveColumn(2, 5).
        if (dropped && columns && FPress.Movecell >= 0 && ACol >= GetFixedCols() && ACol != FPress.Movecell)
            MoveColumn(FPress.Movecell, ACol);
        else if (dropped && !columns && FPress.Movecell >= 0 && ARow >= GetFixedRows() && ARow != FPress.Movecell)
            MoveRow(FPress.Movecell, ARow);
        else if (!dropped && columns)
            RepaintRow(0);
        else if (!dropped)
            RepaintCol(0);
        // Set before the dispatch below, so the base grid no longer finds a move in progress.
        FGridState = gsNormal;
    }

    TBaseGrid::Dispatch(Message);

    if (onFixed && !sizing && OnFixedCellClick)
        OnFixedCellClick(this, ACol, ARow);
    if (rowUnmarked)
        FSelChange = false;
    if (FGridState == gsSelecting)
        FGridState = gsNormal;
    if (std::exchange(FMove.FMouseResize, false)) {
        if (OnSelectionResize)
            OnSelectionResize(this, FMove.FDropSelection, GetSelection());
        if (FNavigation->GetAllowSmartClipboard()) {
            // The grip fills the cells it added, also without goEditing.
            const bool disable = FEditDisable;
            // The guard restores the earlier value when this block ends, also on an exception, and
            // so before OnSelectionResized is raised.
            FEditDisable = true;
            const TScopeExit restore([this, disable] { FEditDisable = disable; });
            PasteSelectionFromClipboard();
        }
        if (OnSelectionResized)
            OnSelectionResized(this, FMove.FDropSelection, GetSelection());
    }
    FMove.MoveEnded = moveEnd;
    // A release that ends a move or a sizing is no release on a cell.
    if (FPress.ColMoveFlg || FPress.ColSizeFlg || !onCell || ACol >= GetColCount() || ARow >= GetRowCount())
        return;
    {
        // Check boxes and radio buttons are looked up by real column but by display row.
        const int rc = RealColIndex(ACol);
        bool state = false;
        if (HasCheckBox(rc, ARow) && OnCheckBoxMouseUp && GetCheckBoxState(rc, ARow, state))
            OnCheckBoxMouseUp(this, rc, ARow, state);
        int index = -1;
        if (IsRadio(rc, ARow) && OnRadioMouseUp && GetRadioIdx(rc, ARow, index))
            OnRadioMouseUp(this, rc, ARow, index);
    }
    // Without this return, dropping a column on the header would go on to sort it.
    if (moveEnd)
        return;
    // The corner, fixed both ways, sorts only when the sort settings include fixed columns.
    if (ACol < GetFixedCols() && ARow < GetFixedRows() && !FSortSettings->GetFixedCols())
        return;
    HeaderClickSort(ACol, ARow, X, Y);
}

// Decides whether a release on a header cell is a sort click, then sorts. The early returns come
// before anything is changed in the rows; from HideInplaceEdit on, the sort is carried through.
void TAdvStringGrid::HeaderClickSort(int ACol, int ARow, int X, int Y)
{
    // The flag is consumed here, so a double click suppresses the sort of one release.
    if (std::exchange(FPress.FDblClk, false))
        return;
    // Four pixels at either edge belong to sizing: in a header from 100 to 200, X up to 103 or
    // from 197 on does not sort.
    const TRect cellRect = TCustomGrid::CellRect(ACol, ARow);
    if (ARow < GetFixedRows() && GetOptions().Contains(goColSizing) &&
        (X - cellRect.left < 4 || cellRect.right - X < 4))
        return;  // the end of a sizing
    // The press must have been on the sort row too; a press in the cells that is released on the
    // header sorts nothing.
    int downCol = -1, downRow = -1;
    MouseToCell(FPress.Clickposx, FPress.Clickposy, downCol, downRow);
    const int realCol = RealColIndex(ACol);
    // The header's drop-down and filter buttons do not sort.
    if (X > cellRect.right - 16) {
        if (FControlLook->GetFixedDropDownButton() && DoCanShowFixedDropDown(realCol))
            return;
        if (BuildFilterList(realCol, false))
            return;
    }

    TSortSettings* settings = FSortSettings.get();
    // A click on the header's check box checks; it does not sort.
    const bool sortCell = settings->GetRow() == ARow && downRow == ARow && GetFixedRows() > 0 &&
                          !IsInCheckBox(realCol, ARow, X, Y);
    bool doSort = true;
    if (sortCell && settings->GetShow() && GetRowCount() > 2) {
        if (IsIgnoredColumn(realCol))
            doSort = false;
        DoCanSort(realCol, doSort);
    }
    if (!(sortCell && settings->GetShow() && GetRowCount() > 2)) {
        return;
    }
    if (!doSort) {
        RepaintCell(ACol, ARow);
        return;
    }

    // The editor is closed first, since the row under it may move.
    HideInplaceEdit();
    // The cross reference needs one entry per row, so a differing count has it rebuilt before the
    // sort.
    if (GetRowCount() != FSortRowXRef->Count())
        InitSortXRef();
    // Merged blocks would tie rows together while they move.
    const bool remerge = settings->GetAutoColumnMerge();
    if (remerge)
        SplitAllColumnCells();

    // Tick counts are unsigned, so the difference holds across a wrap: from 0xFFFFFFF0 to 0x10
    // gives 32 ms.
    const DWORD started = GetTickCount();
    if (settings->GetIndexShow()) {
        const bool keyHeld =
            GetKeyState(settings->GetIndexSortKey() == ikCtrl ? VK_CONTROL : VK_SHIFT) < 0;
        const bool ascending = settings->GetInitSortDirection() == sdAscending;
        TSortIndexList* indexes = FSortIndexes.get();
        // With the key held, the column joins the index list or flips its direction. Without it
        // the list shrinks to this column: from columns 3 and 5, a plain click on 3 leaves 3 alone
        // in the initial direction, and another click flips it.
        if (keyHeld) {
            if (indexes->FindIndex(realCol) < 0)
                indexes->AddIndex(realCol, ascending);
            else
                indexes->ToggleIndex(realCol);
        } else if (indexes->Count() == 1 && indexes->GetColumn(0) == realCol) {
            indexes->ToggleIndex(realCol);
        } else {
            indexes->Clear();
            indexes->AddIndex(realCol, ascending);
        }
        KeepLeftColumnWhile([this, settings, indexes] {
            if (FNumNodes > 0)
                QSortGroupIndexed();
            else
                QSortIndexed();
            // The single sort column follows the first index, or is -1 when the list is empty.
            settings->SetColumn(indexes->Count() > 0 ? indexes->GetColumn(0) : -1);
        });
    } else {
        bool unsort = false;
        if (settings->GetColumn() == realCol) {
            // Must be worked out before the toggle. With an ascending start and undo on, the first
            // click sorts ascending, the second descending, and the third finds the direction
            // differing from the initial one and unsorts.
            unsort = settings->GetDirection() != settings->GetInitSortDirection() && settings->GetUndoSort();
            settings->ToggleDirection();
        } else {
            settings->SetDirection(settings->GetInitSortDirection());
            settings->SetColumn(realCol);
        }
        KeepLeftColumnWhile([this, settings, unsort] {
            // Grids with nodes sort by group and take no unsort step; the third click there just
            // sorts in the toggled direction.
            if (FNumNodes > 0) {
                QSortGroup();
            } else if (unsort) {
                QUnSort();
                // Forgetting the column makes the next click on it start again in the initial
                // direction.
                settings->SetColumn(-1);
            } else {
                QSort();
            }
        });
    }
    FSort.time = GetTickCount() - started;
    if (remerge)
        MergeListedColumns();
    CellControlsUpdate(true);
    // After an unsort the handler receives -1 as the column.
    DoClickSort(settings->GetColumn());
}

// Acts on a node row whose GetNodeState is false. Row marks cover the rows below the node but not
// the node itself, while the plain selection includes it.
void TAdvStringGrid::SelectGroupOfNode(int ARow)
{
    // The last row is capped before the footers: node row 4 with span 3, in 20 rows with 1 footer,
    // gives min(7, 19) - 1 = 6. A span of 0 counts as 1 and ends at the node, so no row is marked.
    if (!IsNode(ARow) || GetNodeState(ARow))
        return;
    // The group as far as the normal rows reach, whatever its stored span says.
    const int last = std::min(ARow + std::max(GetNodeSpan(ARow), 1), GetRowCount() - FFixedFooters) - 1;
    if (FMouseActions->GetDisjunctRowSelect()) {
        // Marks are kept by display row unless they persist by real row, as
        // the release's own marks are.
        const bool persistent = FMouseActions->GetRowSelectPersistent();
        for (int r = ARow + 1; r <= last; ++r)
            SetRowSelect(persistent ? RealRowIndex(r) : r, true);
    } else if (last >= ARow && GetColCount() > GetFixedCols()) {
        SetSelection({GetFixedCols(), ARow, GetColCount() - 1, last});
    }
}

void TAdvStringGrid::DoClickSort(int ACol)
{
    if (OnClickSort)
        OnClickSort(this, ACol);
}

// The button is kept and only hidden, while the form is freed and its pointer cleared, so a second
// call finds nothing left to free.
void TAdvStringGrid::HideMoveVisuals()
{
    if (MoveButton) {
        MoveButton->SetEnabled(false);
        MoveButton->SetVisible(false);
    }
    if (FMove.MoveForm) {
        FMove.MoveForm->Free();
        FMove.MoveForm = nullptr;
    }
}

// Needs both the drag cursor and a moving state, so callers must ask before they reset either.
bool TAdvStringGrid::EnhancedMoveDragging() const
{
    const TCursor cursor = Screen->GetCursor();
    return FEnhRowColMove && (cursor == crDrag || cursor == crNoDrop) &&
           (FGridState == gsColMoving || FGridState == gsRowMoving);
}

void TAdvStringGrid::HandleWMRButtonUp(TMessage& Message)
{
    if (EnhancedMoveDragging()) {
        Message.Result = 0;
        return;
    }
    TBaseGrid::Dispatch(Message);
}

// Selection changes can be reported twice: first for what had changed since FOrigSelection or for
// marks, then for what the base grid's own handling changed after that.
void TAdvStringGrid::HandleMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (DesignTime()) {
        TBaseGrid::MouseUp(Button, Shift, X, Y);
        return;
    }
    const TGridRect before = GetSelection();
    // A right release counts as a selection change only when right clicks select.
    bool selChanged = before != FPress.FOrigSelection &&
                      (Button == mbLeft || (Button == mbRight && FMouseActions->GetSelectOnRightClick()));

    if (FilterReleaseStep(X, Y))
        return;
    FDropDownDown = false;

    // A border let go outside the grid keeps its size.
    if ((FGridState == gsColSizing && X > GetClientWidth()) || (FGridState == gsRowSizing && Y > GetClientHeight())) {
        CancelSizing();
        return;
    }

    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    // A refused cell ends the release here, before any change is reported and before the base grid
    // sees it.
    if (FMouseActions->GetDisjunctCellSelect() && Button == mbLeft && ACol >= 0 && ARow >= 0 &&
        !DisjunctCellRelease(ACol, ARow, Shift, selChanged))
        return;
    if (selChanged)
        DoSelectionChanged(before.Left, before.Top, before.Right, before.Bottom);

    // A right release while a column is dragged belongs to the drag.
    if (FGridState == gsColMoving && Button == mbRight)
        return;
    TBaseGrid::MouseUp(Button, Shift, X, Y);
    // A header drawn pressed on hover gets its plain look back.
    if (FControlLook->GetFixedGradientDownTo() != clNone && ACol >= 0 && ARow == GetFixedRows() - 1 &&
        IsHoverFixedCell(ACol, ARow))
        RepaintCell(ACol, ARow);
    const TGridRect after = GetSelection();
    if (after != before)
        DoSelectionChanged(after.Left, after.Top, after.Right, after.Bottom);
}

// Returns false only when OnSelectCell refuses the cell. SelChanged is set to true where marks
// change by the click and is otherwise left as the caller had it.
bool TAdvStringGrid::DisjunctCellRelease(int ACol, int ARow, TShiftState Shift, bool& SelChanged)
{
    // The marks hold base cells: a release on a merged block marks the block.
    int baseCol = RealColIndex(ACol), baseRow = ARow;
    ResolveBaseCell(RealColIndex(ACol), ARow, baseCol, baseRow);
    // The base cell is found by real column and turned back into a display column, which the fixed
    // test, the marks and the painting work with.
    const int pCol = DisplColIndex(baseCol);
    const int pRow = baseRow;
    auto fixed = [this](int c, int r) { return c < GetFixedCols() || r < GetFixedRows(); };
    auto repaintMarked = [this] {
        for (int i = 0; i < FSelectedCells->Count(); ++i) {
            // A mark packs the column in the low 16 bits and the row in the high 16: 0x00050002 is
            // column 2, row 5. The unsigned cast keeps high row numbers from turning negative in
            // the shift.
            const auto key = static_cast<uint32_t>(FSelectedCells->GetItem(i));
            RepaintCell(static_cast<int>(key & 0xFFFF), static_cast<int>(key >> 16));
        }
    };

    if (!fixed(pCol, pRow)) {
        bool canSelect = true;
        if (OnSelectCell)
            OnSelectCell(this, pCol, pRow, canSelect);
        if (!canSelect)
            return false;
        if (Shift.Contains(ssShift)) {
            SetCellSelected(ACol, ARow, true);
        } else if (Shift.Contains(ssCtrl)) {
            SetCellSelected(pCol, pRow, !IsSelected(pCol, pRow));
        } else {
            // Has to come before Clear, which empties the list that names the cells to repaint.
            repaintMarked();
            FSelectedCells->Clear();
            SetCellSelected(pCol, pRow, true);
        }
        SelChanged = true;
    } else if (!Shift.Contains(ssCtrl) && !fixed(ACol, ARow)) {
        // Reached when a normal cell belongs to a merged block whose base lies in the fixed area:
        // without Ctrl the marks are dropped and nothing new is marked.
        FSelectedCells->Clear();
        SelChanged = true;
        Invalidate();
    }

    // A drag over cells marks the cells it passed.
    const TGridRect sel = GetSelection();
    // One cell means no drag, and the click above has already settled its mark.
    if (sel.Left == sel.Right && sel.Top == sel.Bottom) {
        RepaintCell(ACol, ARow);
        return true;
    }
    // The released cell is skipped, so one that Ctrl has just unmarked is not marked again by the
    // drag.
    for (int c = sel.Left; c <= sel.Right; ++c)
        for (int r = sel.Top; r <= sel.Bottom; ++r)
            if ((c != pCol || r != pRow) && !IsSelected(c, r))
                SetCellSelected(c, r, true);
    repaintMarked();
    RepaintCell(ACol, ARow);
    return true;
}
