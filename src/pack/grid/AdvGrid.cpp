// The data grid's life cycle, its counts, and the current cell, selection
// and view in display indexes, with the hidden selection.
#include "AdvGrid.h"
#include <algorithm>
#include <limits>

// --- life cycle -------------------------------------------------------------------

TAdvStringGrid::TAdvStringGrid(TComponent* AOwner) : TBaseGrid(AOwner)
{
    FGridItems.reset(New<THiddenRowItems>(this));
    FColumnOrder.reset(New<TIntList>(0, 0));
    FSuppressColSizes.reset(New<TIntList>(0, 0));
    FIgnoreColumns.reset(New<TIntList>(0, 0));
    FFixedFont.reset(New<TFont>());
    FFixedFont->SetName(L"Tahoma");
    FFixedFont->SetStyle(TFontStyles() << fsBold);
    FFixedFont->OnChange = [this](TObject*) { Invalidate(); };
    FVisibleCol.assign(static_cast<size_t>(GetColCount()), true);
    FAllColWidths.assign(static_cast<size_t>(GetColCount()), 0);
    for (int c = 0; c < GetColCount(); ++c)
        FSuppressColSizes->Add(GetColWidths(c));
    FMaxRowCount = GetRowCount();
    FMaxColCount = GetColCount();
    CreateOwnedObjects();
}

TAdvStringGrid::~TAdvStringGrid() = default;

void TAdvStringGrid::BeforeDestruction()
{
    // A grid without a parent loses its window below without DestroyWnd.
    if (HandleAllocated())
        CancelModeMessage();
    WatchOfficeTheme(false);
    ForgetFocusFrame();
    if (FDropTargetRegistered && HandleAllocated())
        RevokeDragDrop(GetHandle());
    FDropTargetRegistered = false;
    if (FGridDropTarget) {
        FGridDropTarget->Release();
        FGridDropTarget = nullptr;
    }
    if (FColumnSize->GetSave()) {
        // A store that cannot be written must not stop the grid going away.
        try {
            SaveColSizes();
        } catch (const Exception&) {
        }
    }
    // Hidden rows hold their cells' properties; the grid frees them where
    // they are rather than bringing every row back first.
    for (int i = 0; i < FGridItems->Count(); ++i)
        FGridItems->Item(i)->FreeCellProperties(0, std::numeric_limits<int>::max() - 1);
    FGridItems->Clear();
    // Rows and columns that were ever in the grid may still hold properties,
    // rows a load or a lower count cut off too.
    FreeCellPropertiesRange(0, 0, std::max(FMaxColCount, TotalColCount()) - 1,
                            std::max({FMaxRowCount, GetRowCount(), StoredRowCount()}) - 1);
    TBaseGrid::BeforeDestruction();
}

// --- counts -------------------------------------------------------------------------

void TAdvStringGrid::SizeChanged(int OldColCount, int OldRowCount)
{
    if (FColumnSize->GetStretch() && GetParent())
        StretchOnNotice(FColumnSize->GetStretchColumn(), -1);
    TBaseGrid::SizeChanged(OldColCount, OldRowCount);
    FitColumnFlags();
    FlatApplyAll();
    UpdateVertScrollProportion();
    UpdateHorzScrollProportion();
    for (int c = FSuppressColSizes->Count(); c < GetColCount(); ++c)
        FSuppressColSizes->Add(GetColWidths(c));
    FMaxRowCount = std::max(FMaxRowCount, GetRowCount());
    FMaxColCount = std::max(FMaxColCount, GetColCount());
    // A grid that grows again gives a selection parked for want of cells its
    // first normal cell; one hidden on purpose stays hidden here (row
    // insertion and removal show it by their own steps). Every road that
    // shows the selection again ends the hide too.
    if (FSelectionParked && !FSelHidden && GetFixedCols() < GetColCount() && GetFixedRows() < GetRowCount() &&
        (GetRowCount() > OldRowCount || GetColCount() > OldColCount))
        FocusCell(GetFixedCols(), GetFixedRows());
}

void TAdvStringGrid::SetFixedFooters(int Value)
{
    FFixedFooters = std::max(Value, 0);
    Invalidate();
}

void TAdvStringGrid::SetFixedRightCols(int Value)
{
    FFixedRightCols = std::max(Value, 0);
    Invalidate();
}

// --- current cell and selection ---------------------------------------------------------

int TAdvStringGrid::GetCol() const
{
    return FSelectionParked ? GetColCount() : TStringGrid::GetCol();
}

int TAdvStringGrid::GetRowEx() const
{
    return FSelectionParked ? GetRowCount() : TStringGrid::GetRow();
}

void TAdvStringGrid::SetRowEx(int Value)
{
    const int oldRow = GetRow();
    if (GetCol() < 0 || GetCol() >= GetColCount())
        FocusCell(FirstNormalCol(), Value);
    FSelectionParked = FSelHidden = false;
    TStringGrid::SetRow(Value);
    FAECol = -1;
    FAERow = -1;
    if (GetRow() != oldRow && OnRowChanged)
        OnRowChanged(this, oldRow, GetRow());
    if (GetRow() != FOldRowSel && OnRowUpdate) {
        OnRowUpdate(this, FOldRowSel, GetRow());
        FOldRowSel = GetRow();
    }
    if (FMouseActions && FMouseActions->GetDisjunctRowSelect())
        SelectionToRowSelect(false);
    if (FSyncGrid && FSyncGrid->GetGrid() && FSyncGrid->GetSelectionRow())
        FSyncGrid->GetGrid()->SetRow(Value);
    if (Value == GetRowCount() - 1 && FSearchFooter && FSearchFooter->GetVisible())
        KeepLastRowAboveSearchFooter();
    FDisSelection = GetSelection();
}

void TAdvStringGrid::SetTopRowEx(int Value)
{
    if (Value >= GetFixedRows() && Value <= GetRowCount() - 1)
        TStringGrid::SetTopRow(Value);
}

TGridRect TAdvStringGrid::GetSelection() const
{
    if (FSelectionParked)
        return {GetColCount(), GetRowCount(), GetColCount(), GetRowCount()};
    return TStringGrid::GetSelection();
}

void TAdvStringGrid::SetSelection(const TGridRect& Value)
{
    auto inside = [this](int c, int r) { return c >= 0 && r >= 0 && c < GetColCount() && r < GetRowCount(); };
    if (!inside(Value.Left, Value.Top) || !inside(Value.Right, Value.Bottom)) {
        // The class library keeps its selection inside; the grid answers for
        // one outside and draws none.
        if (!FSelectionParked) {
            FSelectionParked = true;
            Invalidate();
        }
        return;
    }
    if (FSelectionParked) {
        FSelectionParked = FSelHidden = false;
        Invalidate();
    }
    TStringGrid::SetSelection(Value);
    // The headers of the active cell and the active row show where it went.
    if (FActiveCellShow) {
        InvalidateRow(0);
        InvalidateCol(0);
    }
    if (GetActiveRowShow())
        RepaintRow(Value.Bottom);
}

void TAdvStringGrid::FocusCell(int ACol, int ARow)
{
    SetSelection({ACol, ARow, ACol, ARow});
}

void TAdvStringGrid::MoveCurrentCell(int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0 || ACol >= GetColCount() || ARow >= GetRowCount())
        return;
    FSelectionParked = FSelHidden = false;
    MoveColRow(ACol, ARow, true, true);
}

bool TAdvStringGrid::SelectCell(int ACol, int ARow)
{
    const bool selected = CanSelectCell(ACol, ARow);
    // The keys and the mouse move the class library's current cell: a hidden
    // selection shows again where they take it.
    if (selected && FSelectionParked && ACol >= 0 && ARow >= 0 && ACol < GetColCount() && ARow < GetRowCount()) {
        FSelectionParked = FSelHidden = false;
        Invalidate();
    }
    return selected;
}

void TAdvStringGrid::HideSelection()
{
    FOldSelection = GetSelection();
    SetSelection({GetColCount(), GetRowCount(), GetColCount(), GetRowCount()});
    FSelHidden = true;
}

bool TAdvStringGrid::IsSelectionHidden() const
{
    const TGridRect sel = GetSelection();
    return sel.Left == GetColCount() && sel.Top == GetRowCount() && sel.Right == GetColCount();
}

void TAdvStringGrid::UnHideSelection()
{
    FSelHidden = false;
    if (FOldSelection.Top < GetRowCount() && FOldSelection.Left < GetColCount() && FOldSelection.Top >= 0 &&
        FOldSelection.Left >= 0) {
        // Rows or columns may have gone since: the saved corner comes back inside.
        TGridRect sel = FOldSelection;
        sel.Right = std::min(sel.Right, GetColCount() - 1);
        sel.Bottom = std::min(sel.Bottom, GetRowCount() - 1);
        SetSelection(sel);
    } else {
        FocusCell(FirstNormalCol(), GetFixedRows());
    }
}

void TAdvStringGrid::UpdateEditMode()
{
    SelectCell(GetCol(), GetRow());
}

void TAdvStringGrid::ScrollInView(int ACol, int ARow, TScrollPosition Position)
{
    const int colCount = GetColCount();
    const int rowCount = GetRowCount();
    if (ACol < 0 || ARow < 0 || ACol >= colCount || ARow >= rowCount)
        return;
    const int visibleCols = GetVisibleColCount();
    const int visibleRows = GetVisibleRowCount();
    int left = GetLeftCol();
    int top = GetTopRow();
    if (ACol < left || ACol >= left + visibleCols) {
        if (IsSelectionHidden())
            UnHideSelection();
        TStringGrid::SetCol(ACol);
        switch (Position) {
        case spMiddle: left = ACol - visibleCols / 2; break;
        case spTrailing: left = ACol + 1 - visibleCols; break;
        case spLeading: left = ACol; break;
        }
        left = std::max(left, GetFixedCols());
    }
    if (ARow < top || ARow >= top + visibleRows) {
        SetRowEx(ARow);
        switch (Position) {
        case spMiddle: top = ARow - visibleRows / 2; break;
        case spTrailing: top = ARow - visibleRows + 1; break;
        case spLeading: top = ARow; break;
        }
        top = std::max(top, GetFixedRows());
    }
    left = std::min(left, colCount + 1 - visibleCols);
    if (GetFixedCols() + visibleCols < colCount)
        SetLeftCol(std::clamp(left, GetFixedCols(), colCount - 1));
    top = std::min(top, rowCount + 1 - visibleRows);
    if (GetFixedRows() + visibleRows >= rowCount)
        return;
    SetTopRowEx(std::clamp(top, GetFixedRows(), rowCount - 1));
    // The search footer covers the bottom of the client area: the row must
    // end above it.
    if (FSearchFooter->GetVisible() && FSearchPanel && HandleAllocated()) {
        int usable = GetHeight() - FSearchPanel->GetHeight();
        if (GetFixedCols() + visibleCols < colCount)
            usable -= GetSystemMetrics(SM_CYHSCROLL);
        while (CellRect(0, ARow).bottom > usable && GetTopRow() < rowCount - FFixedFooters - 1) {
            const int before = GetTopRow();
            SetTopRowEx(before + 1);
            if (GetTopRow() == before)
                break;
        }
    }
}

// --- hooks ----------------------------------------------------------------------------

void TAdvStringGrid::DoCellsChanged(const TRect& R)
{
    // A notifier may register or leave from inside its call: those of the
    // list as the change began are called, each while it is still there.
    const std::vector<TGridChangeNotifier*> notifiers = FNotifierList;
    for (TGridChangeNotifier* notifier : notifiers)
        if (std::find(FNotifierList.begin(), FNotifierList.end(), notifier) != FNotifierList.end())
            notifier->CellsChanged(R);
    if (OnCellsChanged)
        OnCellsChanged(this, R);
    CalcFooter(-1);
}
