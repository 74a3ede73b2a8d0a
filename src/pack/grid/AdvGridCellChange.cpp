// Changing the current cell and moving on after Enter.
//
// CanSelectCell answers whether a cell may become current; on the way it
// switches editing on or off for the new cell, validates an open special
// edit, fires the changing events and keeps the current cell's text for
// Escape. AdvanceEditCell moves on by the Navigation settings: it walks
// the cells in a loop, never by recursion, ends after one pass round the
// grid, and adds at most one row or column per Enter, so that a large
// read-only grid returns and a grid of read-only new columns does not grow
// without end.
#include "AdvGrid.h"
#include "AdvGridEditing.h"
#include "GridHTML.h"
#include "HTMLControls.h"
#include <algorithm>

namespace {

struct TFlagUp {
    bool& flag;
    explicit TFlagUp(bool& f) : flag(f) { flag = true; }
    ~TFlagUp() { flag = false; }
    TFlagUp(const TFlagUp&) = delete;
    TFlagUp& operator=(const TFlagUp&) = delete;
};

} // namespace

// --- changing the current cell --------------------------------------------------------

bool TAdvStringGrid::CanSelectCell(int ACol, int ARow)
{
    const bool indicator = FRowIndicator && FRowIndicator->GetWidth() > 0 && GetFixedCols() > 0;
    if (FForceSel) {
        if (indicator) {
            RepaintCell(0, GetRow());
            RepaintCell(0, ARow);
        }
        return true;
    }
    if (!GetParent())
        return true;
    // The hidden selection parks the cell just outside the grid.
    if (ACol >= GetColCount() || ARow >= GetRowCount())
        return TBaseGrid::SelectCell(ACol, ARow);
    if (!KeepCellAboveFooters(ACol, ARow))
        return false;
    if (ACol < 0 || ARow < 0)
        return false;
    // A typed edit is validated before the cell moves, as a special
    // editor's value is below; a refusal keeps the cell and the editor.
    if ((ACol != GetCol() || ARow != GetRow()) && !ValidateTextEdit())
        return false;

    const int RC = RealColIndex(ACol);
    if (IsMergedNonBaseCell(RC, ARow)) {
        const TPoint base = BaseCell(RC, ARow);
        const int baseCol = DisplColIndex(base.x);
        {
            const TFlagUp forced(FForceSel);
            MoveColRow(baseCol, base.y, true, true);
        }
        RepaintCell(baseCol, base.y);
        if (FMouseActions->GetDirectEdit() ||
            (FControlLook->GetDropDownAlwaysVisible() && DoHasComboBox(base.x, base.y, edNone)))
            ShowEditor();
        return false;
    }
    if (HasNodes() && ACol == 0 && !GetOptions().Contains(goRowSelect))
        return false;
    if (FUseEnabledRows && FNavigation->GetSkipDisabledRows() && !GetRowEnabled(ARow))
        return false;

    const int oldRow = GetRow();
    const TGridRect oldSel = GetSelection();
    String N = GetRawCell(RC, ARow);
    TAdvInplaceEdit* normal = GetNormalEdit();
    const bool editFocused = normal && normal->HandleAllocated() && ::GetFocus() == normal->GetHandle();
    const bool rangeEdit = FMouseActions->GetRangeSelectAndEdit();

    // Editing switched on or off for the new cell.
    if (IsControlCell(RC, ARow)) {
        bool canEdit = true;
        QueryCellEditable(RC, ARow, canEdit);
        if (!FEditDisable)
            FEditDisable = !canEdit && (GetOptions().Contains(goEditing) || rangeEdit);
        if (!GetOptions().Contains(goEditing) && !GetOptions().Contains(goRowSelect) && canEdit) {
            FEditChange = true;
            SetOptions(GetOptions() + goEditing);
        }
    } else {
        bool canEdit = GetOptions().Contains(goEditing) || FEditDisable;
        QueryCellEditable(RC, ARow, canEdit);
        if (canEdit && FMouseActions->GetDirectEdit()) {
            EditControl = FDefaultEditor;
            DoGetEditorType(RC, ARow, EditControl);
            if (EditControl == edNone)
                canEdit = false;
        }
        if (FMouseActions->GetEditOnDblClickOnly())
            canEdit = false;
        if (canEdit) {
            FEditDisable = false;
            if (!GetOptions().Contains(goEditing)) {
                FEditChange = true;
                if (!FEditing)
                    SaveOldCellValue(ACol, ARow);
                TGridOptions options = GetOptions();
                if (options.Contains(goRowSelect) && rangeEdit)
                    options = options - goRowSelect;
                SetOptions(options + goEditing);
            }
            if (FEditing) {
                HideInplaceEdit();
                N = GetRawCell(RC, ARow);
            }
        } else {
            if (FEditing) {
                HideInplaceEdit();
                N = GetRawCell(RC, ARow);
            }
            if (GetOptions().Contains(goEditing)) {
                EditMode = false;
                FEditDisable = true;
                FEditChange = true;
                SetOptions(GetOptions() - goEditing);
                if (GetEditorMode())
                    HideEditor();
            }
        }
    }

    bool result = false;
    if (!FEditing || editFocused) {
        if (EditMode && FNavigation->GetAlwaysEdit())
            HideInplaceEdit();
        bool allow = true;
        DoCellChanging(ACol, ARow, allow);
        if (IsFixed(ACol, ARow) || !allow)
            result = (allow && GetOptions().Contains(goRowSelect)) ||
                     (FFixedRowAlways && GetRowCount() == GetFixedRows());
        else
            result = TBaseGrid::SelectCell(ACol, ARow);
    } else {
        // A special editor is open: its value is validated before the cell moves.
        const String oldCache = FCellCache;
        const String atTarget = GetRawCell(RC, GetRow());
        if (atTarget.size() >= 2 && atTarget[0] == L'|' && atTarget[1] == L'\\')
            result = ValidateCellWide(GetCellWideText(GetRealCol(), GetRow()));
        else
            result = ValidateCell(GetRawCell(GetRealCol(), GetRow()));
        bool allow = true;
        DoCellChanging(ACol, ARow, allow);
        if (!allow)
            result = false;
        if (result)
            result = TBaseGrid::SelectCell(ACol, ARow);
        else
            N = oldCache;
    }

    if (indicator) {
        RepaintCell(0, oldRow);
        RepaintCell(0, ARow);
    }
    if (FISelect)
        FISelect->CellSelected(GetCol(), ARow);
    if (GetActiveCellShow()) {
        RepaintCellHeaders(GetCol(), oldRow, ACol, ARow);
        // The corner a range was dragged from keeps its headers otherwise.
        if (oldSel.Left != GetCol() && oldSel.Top != oldRow)
            RepaintCellHeaders(oldSel.Left, oldSel.Top, oldSel.Left, oldSel.Top);
    }
    if (GetActiveRowShow()) {
        RepaintRow(ARow);
        RepaintRow(oldSel.Top);
    }
    if (FSelectionRectangle)
        Invalidate();
    // A border the handler draws may depend on the selection, across whole rows.
    if (HasCellBorderEvent())
        for (int r = std::max(oldSel.Top, GetTopRow()),
                 last = std::min(oldSel.Bottom, GetTopRow() + GetVisibleRowCount());
             r <= last; ++r)
            RepaintRow(r);
    if (FScrollType == ssMetro) {
        if (FVScrollControl)
            FVScrollControl->Invalidate();
        if (FHScrollControl)
            FHScrollControl->Invalidate();
    }
    if (!ComponentState().Contains(csLoading) && ARow != FOldRowSel && OnRowUpdate) {
        const int reported = FOldRowSel;
        FOldRowSel = ARow;
        OnRowUpdate(this, reported, ARow);
    }
    FCellCache = N;
    return result;
}

bool TAdvStringGrid::ValidateTextEdit()
{
    TInplaceEdit* editor = InplaceEditor();
    if (!FEditing || FValidating || !editor || !editor->Visible())
        return true;
    if (!ValidateCell(editor->GetText()))
        return false;
    // The editor writes its text back as it closes: the accepted one, as
    // the checker corrected or marked it. Closed now, no unvalidated typing
    // goes on in it should the move itself be refused.
    editor->SetText(FNewCellText);
    HideInplaceEdit();
    return true;
}

// Scrolls so that a cell about to become current is not hidden under a
// floating footer or the search bar; false for the row a fixed-last-row
// footer shows, which never becomes current.
bool TAdvStringGrid::KeepCellAboveFooters(int ACol, int ARow)
{
    const bool searchBar = FSearchFooter->GetVisible() && FSearchPanel;
    const bool floating = FFloatingFooter->GetVisible();
    if (!searchBar && !floating)
        return true;
    const int F = searchBar ? FSearchPanel->GetHeight() + 2 : 0;
    // One row down at a time; false once the view no longer moves.
    const auto scrollOne = [this] {
        const int top = GetTopRow();
        SetTopRow(top + 1);
        return GetTopRow() != top;
    };
    const auto bottom = [this, ACol, ARow] {
        return ACol >= 0 && ARow >= 0 && HandleAllocated() ? CellRect(ACol, ARow).bottom : 0;
    };
    if (floating && HandleAllocated()) {
        const int footerHeight = FFooterPanel ? FFooterPanel->GetHeight() : 0;
        const int limit = GetClientHeight() - footerHeight - F + 2;
        if (FFloatingFooter->GetFooterStyle() != fsFixedLastRow) {
            if (FFooterPanel)
                FFooterPanel->Invalidate();
            if (bottom() > limit && ARow < GetRowCount())
                scrollOne();
        } else {
            if (!KeepsTopRow() && ARow >= 0 && ARow < GetRowCount()) {
                if (ARow >= GetTopRow() + GetVisibleRowCount()) {
                    const int top = ARow + GetFixedRows() - GetVisibleRowCount();
                    SetTopRow(std::clamp(top, GetFixedRows(), std::max(GetFixedRows(), GetRowCount() - 1)));
                }
                if (bottom() > limit && ARow < GetRowCount() - 1)
                    scrollOne();
            }
            if (ARow == GetRowCount() - 1)
                return false;
        }
    }
    if (searchBar && HandleAllocated()) {
        const int limit = GetClientHeight() - FSearchPanel->GetHeight() + 2;
        while (bottom() > limit && ARow <= GetRowCount() - 1 && GetTopRow() < GetRowCount() - 1)
            if (!scrollOne())
                break;
    }
    return true;
}

// --- advance after Enter ---------------------------------------------------------------

void TAdvStringGrid::AdvanceEditCell(int ACol, int ARow, bool FromEdit, bool Recursive, bool Forward,
                                     bool AutoEdit, bool Force)
{
    if (!FNavigation->GetAdvanceOnEnter() && !Force)
        return;
    if (FMouseActions->GetRangeSelectAndEdit() && !GetOptions().Contains(goEditing))
        SetOptions(GetOptions() + goEditing);
    if (Recursive && ACol == FAECol && ARow == FAERow)
        return;
    if (!Recursive) {
        FAECol = ACol;
        FAERow = ARow;
    }
    const int SC = GetCol();
    const int SR = GetRow();
    FStartEditChar = 0;

    const TAdvanceDirection dir = FNavigation->GetAdvanceDirection();
    const bool loop = FNavigation->GetAdvanceOnEnterLoop();
    const bool insert = FNavigation->GetAdvanceInsert();
    bool added = false;
    // One pass round the grid at most, whatever the settings say.
    const Int64 maxSteps = static_cast<Int64>(GetColCount() + 1) * (GetRowCount() + 1) + 2;
    Int64 steps = 0;

    // One step in the advance order; false when the advance stops.
    const auto step = [&]() -> bool {
        const int FE = GetFixedCols() == 0 && HasNodes() ? 1 : GetFixedCols();
        const int VR = VisibleFixedRightCols();
        const int lastNormalRow = GetRowCount() - FFixedFooters - 1;
        const int spanX = ACol >= 0 && ACol < GetColCount() ? std::max<int>(0, CellSpan(RealColIndex(ACol), ARow).x) : 0;
        if (!Forward) {
            if (dir == adLeftRight) {
                if (ACol > FE) {
                    --ACol;
                } else {
                    ARow = ARow > GetFixedRows() ? ARow - 1 : lastNormalRow;
                    ACol = GetColCount() - FFixedRightCols - 1;
                }
            } else if (dir == adTopBottom) {
                if (ARow > GetFixedRows()) {
                    --ARow;
                } else {
                    ACol = ACol > FE ? ACol - 1 : GetColCount() - FFixedRightCols - 1;
                    ARow = lastNormalRow;
                }
            }
            return true;
        }
        if (dir == adLeftRight || dir == adLeftRightInRow) {
            if (ACol + spanX < GetColCount() - VR - 1) {
                ACol += spanX + 1;
                return true;
            }
            if (dir == adLeftRightInRow) {
                if (!loop)
                    return false;
                ACol = FE;
                return true;
            }
            if (ARow + 1 < GetRowCount() - FFixedFooters) {
                ++ARow;
                ACol = FE;
                return true;
            }
            if (insert && !added) {
                bool allow = true;
                DoCanAddRow(allow);
                ACol = FE;
                if (allow) {
                    AddRow();
                    added = true;
                    ++ARow;
                    if (OnAutoAddRow)
                        OnAutoAddRow(this, GetRowCount() - FFixedFooters - 1);
                    bool anyEditable = false;
                    for (int c = GetFixedCols(); c < GetColCount() && !anyEditable; ++c)
                        anyEditable = IsEditable(RealColIndex(c), ARow);
                    if (!anyEditable)
                        return false;
                }
                return true;
            }
            if (!loop)
                return false;
            ARow = GetFixedRows();
            ACol = FE;
            return true;
        }
        // adTopBottom and adTopBottomInCol
        if (ARow + 1 < GetRowCount() - FFixedFooters) {
            ++ARow;
            return true;
        }
        if (dir == adTopBottomInCol) {
            if (insert && !added) {
                bool allow = true;
                DoCanAddRow(allow);
                if (allow) {
                    AddRow();
                    added = true;
                    ++ARow;
                    if (OnAutoAddRow)
                        OnAutoAddRow(this, GetRowCount() - FFixedFooters - 1);
                }
                return true;
            }
            if (!loop)
                return false;
            ARow = GetFixedRows();
            return true;
        }
        if (ACol + 1 == GetColCount() - FFixedRightCols) {
            if (insert && !added) {
                bool allow = true;
                DoCanAddCol(allow);
                if (allow) {
                    SetColCount(GetColCount() + 1);
                    added = true;
                    ACol += spanX + 1;
                    ARow = GetFixedRows();
                    if (OnAutoInsertCol)
                        OnAutoInsertCol(this, GetColCount() - FFixedRightCols - 1);
                }
            } else {
                if (!loop)
                    return false;
                ARow = GetFixedRows();
                ACol = FE;
            }
        } else {
            ARow = GetFixedRows();
            ++ACol;
            if (ACol >= GetColCount())
                ACol = FE;
        }
        Invalidate();
        return true;
    };

    // Makes the cell current through the events; the start cell is asked again when refused.
    const auto moveTo = [&](int col, int row) {
        bool allow = true;
        int newRow = row;
        int newCol = col;
        if (OnAutoAdvance)
            OnAutoAdvance(this, FAERow, FAECol, newRow, newCol, allow);
        const TFlagUp quiet(FDisableChange);
        if (allow && OnCellChanging)
            OnCellChanging(this, FAERow, FAECol, newRow, newCol, allow);
        // A cell the handler put outside the grid leaves the current cell where it is.
        const bool inside = newCol >= 0 && newRow >= 0 && newCol < GetColCount() && newRow < GetRowCount();
        if (allow && inside) {
            SetCol(newCol);
            SetRow(newRow);
        } else {
            CanSelectCell(SC, SR);
        }
    };

    for (;;) {
        if (!step())
            return;
        ACol = NearestVisibleCol(ACol);
        bool editable = !IsFixed(ACol, ARow);
        QueryCellEditable(RealColIndex(ACol), ARow, editable);
        if (editable) {
            moveTo(ACol, ARow);
            break;
        }
        if (!loop && NextAdvanceCell(ACol, ARow).x == -1)
            return;
        if (!FNavigation->GetAdvanceSkipReadOnlyCells()) {
            moveTo(ACol, ARow);
            break;
        }
        // Back at the start: nothing else takes the cursor.
        if ((ACol == FAECol && ARow == FAERow) || ++steps > maxSteps)
            return;
    }

    if (!FromEdit)
        return;
    if (TControl* control = GetCellControl(GetRealCol(), GetRow())) {
        if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
            if (windowed->CanFocus())
                windowed->SetFocus();
            const TFlagUp forced(FForceSel);
            MoveCurrentCell(SC, SR);
            return;
        }
    }
    const bool controlCell = IsControlCell(GetRealCol(), GetRow());
    if ((AutoEdit && FNavigation->GetAdvanceAutoEdit()) || controlCell) {
        if (!IsEditable(GetRealCol(), GetRow()))
            return;
        ShowEditor();
        if (controlCell) {
            const TFlagUp quiet(FDisableChange);
            // The control's cell is entered once more from the start cell,
            // so that its editing switch and cache are set as by a move of
            // the user's before the click reaches the control.
            const int newCol = GetCol();
            const int newRow = GetRow();
            MoveCurrentCell(SC, SR);
            MoveCurrentCell(newCol, newRow);
            if (!IsControlCell(RealColIndex(SC), SR))
                SimulateCellClick(newCol, newRow);
            if (dir != adLeftRight)
                HideEditor();
        }
        if (controlCell) {
            bool allow = true;
            if (OnCellChanging)
                OnCellChanging(this, SR, SC, GetRow(), GetCol(), allow);
            TEditorType startKind = FDefaultEditor;
            DoGetEditorType(RealColIndex(SC), SR, startKind);
            if (startKind != edNormal && startKind != edNumeric && startKind != edPositiveNumeric &&
                startKind != edFloat && startKind != edCapital && startKind != edMixedCase &&
                startKind != edPassword && startKind != edLowerCase && startKind != edUpperCase &&
                startKind != edValidChars && startKind != edPositiveFloat)
                HideEditor();
        }
    }
    if (FMouseActions->GetDisjunctRowSelect()) {
        ClearDisjunctRowSelect();
        SetRowSelect(RowSelectKey(GetRow()), true);
    }
}

// --- key press ----------------------------------------------------------------------------

void TAdvStringGrid::HandleKeyPress(wchar_t& Key)
{
    const auto fire = [this, &Key] {
        if (OnKeyPress)
            OnKeyPress(this, Key);
    };
    const bool editOpen = GetEditorMode() || EditMode;
    if (Key == 27) {
        if (GetOptions().Contains(goEditing) && editOpen)
            RestoreCellCache();
        fire();
        return;
    }
    if (Key == 13) {
        if (!editOpen && !FNavigation->GetAdvanceOnEnter() && !IsEditable(GetRealCol(), GetRow())) {
            fire();
            Key = 0;
            return;
        }
        if (GetRowCount() == GetFixedRows() && FNavigation->GetAdvanceOnEnter()) {
            fire();
            if (FNavigation->GetAdvanceInsert()) {
                AppendRow();
                for (int c = 0; c < TotalColCount(); ++c)
                    SetRawCell(c, GetRowCount() - 1, String());
            }
            return;
        }
        const bool focused = HandleAllocated() && ::GetFocus() == GetHandle();
        if (!focused || IsControlCell(GetRealCol(), GetRow())) {
            const int enterCol = GetCol();
            if (!focused && CanFocus())
                SetFocus();
            AdvanceEditCell(GetCol(), GetRow(), EditMode, false, true, false, false);
            if (FNavigation->GetAdvanceOnEnter() && !FNavigation->GetAdvanceAutoEdit()) {
                fire();
                Key = 0;
                return;
            }
            if (IsControlCell(RealColIndex(enterCol), GetRow())) {
                fire();
                if (FNavigation->GetAdvanceOnEnter())
                    ShowInplaceEdit();
                return;
            }
            // Enter from the text editor ends the edit there: the inherited
            // handling would open the editor again at once.
            if (!focused) {
                fire();
                Key = 0;
                return;
            }
        }
    }
    if (!GetOptions().Contains(goEditing) && FNavigation->GetAutoGotoWhenSorted() && Key != 0) {
        if (FNavigation->GetAutoGotoIncremental()) {
            if (Key == 8) {
                if (!FIncrSearchText.empty())
                    FIncrSearchText.pop_back();
            } else {
                FIncrSearchText += Key;
            }
        } else {
            FIncrSearchText = String(1, Key);
        }
        SearchTics = 0;
        const int row = Search(AnsiUpperCase(FIncrSearchText));
        if (row == -1)
            FIncrSearchText.clear();
        else
            SetRow(row);
    }
    TBaseGrid::KeyPress(Key);
}

// --- in-cell form controls -----------------------------------------------------------------

void TAdvStringGrid::AdvanceCellControl(int ACol, int ARow, const String& CtrlID)
{
    // The open control's value goes into the cell first, so that the next
    // control opens over the cell as it now is.
    EndCellFormControl();
    if (ACol < 0 || ACol >= GetColCount() || ARow < 0 || ARow >= GetRowCount()) {
        if (CanFocus())
            SetFocus();
        return;
    }
    const int RC = RealColIndex(ACol);
    const String text = GetRawCell(RC, ARow);
    String next = FindNextHTMLEditControlID(text, CtrlID);
    if (next.empty()) {
        if (CanFocus())
            SetFocus();
        return;
    }
    // The control is found where the painter lays the cell's text out, as
    // a click on it finds it.
    TCanvas* canvas = GetCanvas();
    int scrolled = 0;
    const TRect R = CellHTMLLayout(ACol, ARow, canvas, scrolled);
    String anchor, strip, focusAnchor, hint, controlValue, controlType;
    int xsize = 0, ysize = 0, links = 0, mouseLink = 0;
    TRect hoverRect, controlRect;
    const bool found =
        GridHTMLDraw(canvas, text, R, GetCellImageList(RC, ARow), -1, -1, -1, -1, 1, true, false, false, false,
                     false, false, !FEnhTextSize, false, L"", 0.0, FURLColor, clNone, clNone, 0x808080, anchor, strip,
                     focusAnchor, hint, xsize, ysize, links, mouseLink, hoverRect, controlRect, next, controlValue,
                     controlType, FImageCache.get(), FContainer, HandleAllocated() ? GetHandle() : nullptr,
                     GetBiDiMode());
    // A control the layout does not reach (clipped off the cell) cannot be opened.
    if (!found || controlType.empty()) {
        if (CanFocus())
            SetFocus();
        return;
    }
    OpenCellFormControl(text, controlType, ARow, RC, ACol, controlRect, controlValue, next);
}

void TAdvStringGrid::OpenCellFormControl(const String& HTML, const String& CtrlType, int ARow, int RealCol,
                                         int DisplayCol, const TRect& CtrlRect, const String& CtrlValue,
                                         const String& CtrlID)
{
    ShowCellFormControl(HTML, CtrlType, ARow, RealCol, DisplayCol, CtrlRect, CtrlValue, CtrlID);
}

// --- small hooks -----------------------------------------------------------------------------

void TAdvStringGrid::DoClipboardPasteDone(const TGridRect& CellRect)
{
    if (OnClipboardPasteDone) {
        const TGridRect copy = CellRect;
        OnClipboardPasteDone(this, copy);
    }
}

void TAdvStringGrid::DoStartBlockFocus()
{
    if (OnStartBlockFocus)
        OnStartBlockFocus(this);
}

void TAdvStringGrid::DoEndBlockFocus()
{
    if (OnEndBlockFocus)
        OnEndBlockFocus(this);
}

void TAdvStringGrid::TurnOffEditing()
{
    SetOptions(GetOptions() - goEditing);
}
