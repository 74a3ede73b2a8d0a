// The grid as an OLE drag source and drop target: selected cells, rows or a
// header's column dragged out (text, the cell of the press as rich text, the
// cells' stream), and text, rich text, links, cell streams, columns and a
// single CSV or workbook file dropped in, with auto-scroll and the arrows
// that mark where a drop lands.
//
// Within one grid a move drops first (the target runs inside the source's
// modal drag) and removes or clears the source afterwards, through
// FDropSelection, which the drop shifts for the rows it inserted above it. A
// move whose landing place lies inside its own source block is refused: the
// drop would overwrite or split the rows the source then clears. A move that
// removes its rows records the removal, so that undo puts them back.
#include "AdvGrid.h"
#include "UndoSequence.h"
#include "AdvUtil.h"
#include "asgdd.h"
#include <algorithm>

namespace {

// Ctrl held during a drag asks for a copy; the framework reads the same key.
bool CopyKeyDown() { return (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0; }

// A text dropped into one cell, recorded as a paste is, so that undo brings
// back what the cell held.
void WriteDroppedCell(TAdvStringGrid* g, int ACol, int ARow, const String& S)
{
    const int col = g->RealColIndex(ACol);
    if (TAdvGridUndoRedo* undo = g->GetUndoRedo())
        if (const String old = g->GetCellText(col, ARow); old != S)
            undo->RegisterChange(col, ARow, old, S);
    g->SetCellText(col, ARow, S);
}

} // namespace

bool InitializeOleLibrary() { return SUCCEEDED(OleInitialize(nullptr)); }

// --- the drop source ---------------------------------------------------------------------

class TGridDropSource : public TASGDropSource {
public:
    explicit TGridDropSource(TAdvStringGrid* AGrid) : FGrid(AGrid) {}
    int GetLastEffect() const { return FLastEffect; }

    void DragStopped() override
    {
        if (FGrid->FDragDropSettings->GetShowCells() && FGrid->FMove.MoveForm) {
            FGrid->FMove.MoveForm->Free();
            FGrid->FMove.MoveForm = nullptr;
        }
    }
    void CurrentEffect(int Effect) override
    {
        if (Effect == DROPEFFECT_MOVE || Effect == DROPEFFECT_COPY)
            FLastEffect = Effect;
    }
    void QueryDrag() override
    {
        POINT cursor{};
        GetCursorPos(&cursor);
        if (FGrid->FDragDropSettings->GetShowCells()) {
            if (TForm* form = FGrid->FMove.MoveForm)
                if (form->HandleAllocated())
                    SetWindowPos(form->GetHandle(), HWND_TOPMOST, cursor.x + 4, cursor.y + 4, 0, 0,
                                 SWP_NOSIZE | SWP_NOACTIVATE);
        } else if (FGrid->MoveButton) {
            const POINT at = FGrid->ScreenToClient(POINT{cursor.x, cursor.y - FGrid->MoveButton->GetHeight()});
            FGrid->MoveButton->SetLeft(at.x);
            FGrid->MoveButton->SetTop(at.y);
        }
    }

private:
    TAdvStringGrid* FGrid;
    int FLastEffect = 0;
};

// --- the drop target ---------------------------------------------------------------------

class TGridDropTarget : public TASGDropTarget {
public:
    explicit TGridDropTarget(TAdvStringGrid* AGrid) : FGrid(AGrid) {}

    void DragMouseMove(POINT Pt, bool& Allow, TDropFormats DropFormats) override;
    void DragMouseLeave() override { HideArrows(); }
    void DropText(POINT Pt, const String& S) override;
    void DropStream(POINT Pt, TMemoryStream* Stream) override;
    void DropCol(POINT Pt, int Col) override;
    void DropRTF(POINT Pt, const String& S) override;
    void DropFiles(POINT Pt, TStrings* Files) override;
    void DropURL(POINT Pt, const String& S) override;
    // A drop the grid refused reports no effect, so that the source of a
    // move keeps what it would otherwise clear or remove.
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* DataObj, DWORD KeyState, POINTL Pt, DWORD* Effect) override
    {
        FRefused = false;
        const HRESULT result = TASGDropTarget::Drop(DataObj, KeyState, Pt, Effect);
        if (FRefused && Effect)
            *Effect = DROPEFFECT_NONE;
        return result;
    }

private:
    // Pasted text lands only in a grid that edits or takes pastes always.
    bool TakesText() const;
    bool FRefused = false;
    // The cell under a screen point, with the append zone below the last row.
    void TargetCell(POINT Pt, bool ColumnDrag, int& ACol, int& ARow, bool& Append);
    // A move inside this grid whose rows land in the dragged block.
    bool LandsInOwnBlock(int ACol, int ARow, int Cols, int Rows);
    void HideArrows();
    TAdvStringGrid* FGrid;
};

bool TGridDropTarget::TakesText() const
{
    return FGrid->GetOptions().Contains(goEditing) || FGrid->FNavigation->GetAllowClipboardAlways() ||
           FGrid->FMouseActions->GetRangeSelectAndEdit();
}

void TGridDropTarget::HideArrows()
{
    for (TArrowDirection dir : {arrUp, arrDown, arrLeft})
        if (TArrowWindow* arrow = FGrid->GetArrowWindow(dir))
            arrow->SetVisible(false);
}

void TGridDropTarget::TargetCell(POINT Pt, bool ColumnDrag, int& ACol, int& ARow, bool& Append)
{
    TAdvStringGrid* g = FGrid;
    TDragDropSettings* dd = g->FDragDropSettings.get();
    g->ScreenToCell(Pt, ACol, ARow);
    Append = false;
    if (ARow == -1 && !ColumnDrag && dd->GetOleEntireRows() && dd->GetOleAppendRows()) {
        const POINT P = g->ScreenToClient(Pt);
        const TRect last = g->CellRect(g->GetLeftCol(), g->GetRowCount() - 1);
        if (P.y >= last.bottom) {
            ACol = g->FirstNormalCol();
            ARow = g->GetRowCount() - 1;
            Append = true;
        }
    }
}

bool TGridDropTarget::LandsInOwnBlock(int ACol, int ARow, int Cols, int Rows)
{
    TAdvStringGrid* g = FGrid;
    TDragDropSettings* dd = g->FDragDropSettings.get();
    if (!g->FOleDragging || dd->GetOleCopyAlways() || CopyKeyDown())
        return false;
    // Rows picked one by one are the rows the move takes away, whole: rows
    // put in carry their marks along, but a row written over keeps its mark,
    // and what was written there would go with it.
    if (g->FMouseActions->GetDisjunctRowSelect()) {
        if (dd->GetOleInsertRows())
            return false;
        for (int r = std::max(ARow, 0); r <= ARow + Rows && r < g->GetRowCount(); ++r)
            if (g->IsRowSelected(r))
                return true;
        return false;
    }
    const TGridRect& src = g->FMove.FDropSelection;
    if (dd->GetOleInsertRows())
        return ARow > src.Top && ARow <= src.Bottom;
    const bool rows = ARow <= src.Bottom && ARow + Rows >= src.Top;
    const bool cols = ACol <= src.Right && ACol + std::max(Cols, 1) - 1 >= src.Left;
    return rows && (cols || dd->GetOleEntireRows() || g->GetOptions().Contains(goRowSelect));
}

void TGridDropTarget::DragMouseMove(POINT Pt, bool& Allow, TDropFormats DropFormats)
{
    TAdvStringGrid* g = FGrid;
    TDragDropSettings* dd = g->FDragDropSettings.get();
    const bool columnDrag = DropFormats.Contains(dfCol);
    int ACol = -1, ARow = -1;
    bool append = false;
    TargetCell(Pt, columnDrag, ACol, ARow, append);
    const POINT P = g->ScreenToClient(Pt);
    Allow = ACol >= 0 && ARow >= 0;

    if (Allow && !columnDrag) {
        if ((ARow == 0 && g->GetTopRow() > g->GetFixedRows()) ||
            (P.y < 8 && g->GetFixedRows() == 0 && g->GetTopRow() > 0))
            g->SetTopRow(g->GetTopRow() - 1);
        else if (ARow == g->GetTopRow() + g->GetVisibleRowCount())
            g->SetTopRow(g->GetTopRow() + 1);
        if (g->FTimerTicks % 2 == 0) {
            ++g->FTimerTicks;
            if (ACol == 0 && g->GetLeftCol() > g->GetFixedCols())
                g->SetLeftCol(g->GetLeftCol() - 1);
            else if (ACol == g->GetLeftCol() + g->GetVisibleColCount())
                g->SetLeftCol(g->GetLeftCol() + 1);
        }
    }

    if (!columnDrag) {
        if (ARow < g->GetFixedRows() && !(g->GetRowCount() == 1 && g->GetFixedRowAlways()))
            Allow = false;
    } else if (ACol < 0) {
        ACol = g->GetColCount();
        ARow = 0;
        Allow = true;
    } else
        Allow = ARow >= 0 && ARow < g->GetFixedRows() && ACol >= g->GetFixedCols();

    Allow = Allow || DropFormats.Contains(dfFile) || DropFormats.Contains(dfGridCells);
    if (g->OnOleDragOver)
        g->OnOleDragOver(g, ARow, ACol, Allow);
    Allow = Allow && ((ACol >= 0 && ARow >= 0) || DropFormats.Contains(dfFile));
    if (Allow && !columnDrag && LandsInOwnBlock(ACol, ARow, 0, 0))
        Allow = false;
    // Text alone onto a grid that would paste none of it: a move would lose it.
    if (Allow && !columnDrag && !TakesText() && !DropFormats.Contains(dfFile) &&
        !DropFormats.Contains(dfGridCells) && !DropFormats.Contains(dfURL) &&
        !(DropFormats.Contains(dfRTF) && RTFDropEnabled()))
        Allow = false;

    TArrowWindow* arwL = g->GetArrowWindow(arrLeft);
    TArrowWindow* arwD = g->GetArrowWindow(arrDown);
    TArrowWindow* arwU = g->GetArrowWindow(arrUp);
    auto showAt = [g](TArrowWindow* arrow, int X, int Y) {
        if (!arrow)
            return;
        const POINT at = g->ClientToScreen(POINT{X, Y});
        const POINT local = arrow->GetParent() ? arrow->GetParent()->ScreenToClient(at) : at;
        arrow->SetLeft(local.x);
        arrow->SetTop(local.y);
        arrow->SetVisible(true);
    };
    if (Allow && columnDrag) {
        const TRect cell = g->CellRect(std::min(ACol, g->GetColCount() - 1), 0);
        const int x = ACol >= g->GetColCount() ? cell.right : cell.left;
        showAt(arwD, x - (arwD ? arwD->GetWidth() / 2 : 0), cell.top - 8);
        showAt(arwU, x - (arwU ? arwU->GetWidth() / 2 : 0), cell.bottom);
        if (arwL)
            arwL->SetVisible(false);
    } else if (Allow && ACol >= 0 && ARow >= 0) {
        if (ARow == 0 && g->GetFixedRowAlways()) {
            ARow = 1;
            append = false;
        }
        const TRect cell = g->CellRect(dd->GetOleEntireRows() ? g->FirstNormalCol() : ACol, ARow);
        const int y = append ? cell.top + g->GetRowHeights(ARow) : cell.top;
        showAt(arwL, cell.left - 10, y - (arwL ? arwL->GetHeight() / 2 : 0));
        if (arwD)
            arwD->SetVisible(false);
        if (arwU)
            arwU->SetVisible(false);
    } else
        HideArrows();
}

void TGridDropTarget::DropText(POINT Pt, const String& S)
{
    TAdvStringGrid* g = FGrid;
    TDragDropSettings* dd = g->FDragDropSettings.get();
    const bool columnDrag = GetDropFormats().Contains(dfCol);
    int ACol = -1, ARow = -1;
    bool append = false;
    TargetCell(Pt, columnDrag, ACol, ARow, append);
    if (!columnDrag && dd->GetOleEntireRows())
        ACol = 0;
    const TPoint extent = g->MeasurePastedText(S);
    const int Cols = extent.x, Rows = extent.y;
    if (g->GetOptions().Contains(goRowSelect))
        ACol = dd->GetOleEntireRows() ? 0 : g->FirstNormalCol();
    bool allow = true;
    if (g->OnOleDrop)
        g->OnOleDrop(g, ARow, ACol, S, allow);
    if (allow && ARow >= 0 && ACol >= 0 && (LandsInOwnBlock(ACol, ARow, Cols, Rows) || !TakesText())) {
        allow = false;
        FRefused = true;
        g->FOleMoveRefused = true;
    }
    // While no normal row is shown the title rows stay the title rows:
    // nothing is dropped onto them.
    if (allow && g->FHiddenFixedRows >= 0 && g->GetRowCount() <= g->GetFixedRows()) {
        allow = false;
        FRefused = true;
        g->FOleMoveRefused = true;
    }
    if (allow && ARow >= 0 && ACol >= 0) {
        TGridRect& src = g->FMove.FDropSelection;
        if (dd->GetOleRemoveRows() && dd->GetOleInsertRows() && !append && ARow <= src.Top) {
            // The rows' marks move down with them when the rows go in.
            src.Top += Rows + 1;
            src.Bottom += Rows + 1;
        }
        if (ARow == 0 && g->GetFixedRowAlways() && g->GetRowCount() == 1)
            ARow = 1;
        // The rows put in and their texts are one undo step, as any paste
        // that adds rows is.
        TAdvGridUndoRedo* undo = g->GetUndoRedo();
        const TUndoSequence step(undo);
        if (dd->GetOleInsertRows()) {
            const int top = g->GetTopRow();
            if (append) {
                const int oldCount = g->GetRowCount();
                g->SetRowCount(oldCount + Rows + 1);
                g->RecordRowsAdded(oldCount, g->GetRowCount() - oldCount);
                ++ARow;
            } else {
                const int oldCount = g->GetRowCount();
                g->InsertRows(ARow, Rows + 1);
                g->RecordRowsAdded(ARow, g->GetRowCount() - oldCount);
            }
            const int newTop = top > g->GetFixedRows() ? top + 1 : top;
            if (newTop > 0)
                g->SetTopRow(newTop);
        }
        int c = 0, r = 0;
        g->PasteTextAt(ACol, ARow, S, c, r);
        ACol = std::max(ACol, g->FirstNormalCol());
        const int right = g->GetOptions().Contains(goRowSelect) ? ACol + Cols - g->FirstNormalCol()
                                                                 : ACol + Cols - 1;
        g->SetSelection({ACol, ARow, std::min(std::max(right, ACol), g->GetColCount() - 1),
                         std::min(ARow + Rows, g->GetRowCount() - 1)});
    }
    if (TArrowWindow* arrow = g->GetArrowWindow(arrLeft))
        arrow->SetVisible(false);
    if (TArrowWindow* arrow = g->GetArrowWindow(arrDown))
        arrow->SetVisible(false);
    g->MoveButton->SetVisible(false);
    if (g->OnOleDropped)
        g->OnOleDropped(g, g->GetSelection());
}

void TGridDropTarget::DropStream(POINT Pt, TMemoryStream* Stream)
{
    TAdvStringGrid* g = FGrid;
    int ACol = -1, ARow = -1;
    g->ScreenToCell(Pt, ACol, ARow);
    if (ACol >= 0 && ARow >= 0) {
        // The block's size is known once it is read; a move into its own
        // block is refused then, before a cell changes.
        Stream->SetPosition(0);
        try {
            g->PasteBinStreamAt(TPoint(g->RealColIndex(ACol), ARow), Stream, [&](int Cols, int Rows, Integer) {
                if (LandsInOwnBlock(ACol, ARow, Cols, Rows - 1)) {
                    FRefused = true;
                    g->FOleMoveRefused = true;
                    throw EAbort(L"");
                }
            });
        } catch (const EAbort&) {
        }
    }
    if (TArrowWindow* arrow = g->GetArrowWindow(arrLeft))
        arrow->SetVisible(false);
    if (TArrowWindow* arrow = g->GetArrowWindow(arrDown))
        arrow->SetVisible(false);
    g->MoveButton->SetVisible(false);
    if (g->OnOleDropped)
        g->OnOleDropped(g, g->GetSelection());
}

void TGridDropTarget::DropRTF(POINT Pt, const String& S)
{
    TAdvStringGrid* g = FGrid;
    int ACol = -1, ARow = -1;
    g->ScreenToCell(Pt, ACol, ARow);
    bool allow = true;
    if (g->OnOleDrop)
        g->OnOleDrop(g, ARow, ACol, S, allow);
    if (allow && ACol >= 0 && ARow >= 0)
        WriteDroppedCell(g, ACol, ARow, S);
    HideArrows();
}

void TGridDropTarget::DropURL(POINT Pt, const String& S)
{
    TAdvStringGrid* g = FGrid;
    int ACol = -1, ARow = -1;
    g->ScreenToCell(Pt, ACol, ARow);
    bool allow = true;
    if (g->OnOleDropURL)
        g->OnOleDropURL(g, ARow, ACol, S, allow);
    if (allow && ACol >= 0 && ARow >= 0)
        WriteDroppedCell(g, ACol, ARow, S);
    HideArrows();
}

void TGridDropTarget::DropFiles(POINT Pt, TStrings* Files)
{
    TAdvStringGrid* g = FGrid;
    HideArrows();
    if (!Files || Files->Count() != 1)
        return;
    const String name = Files->Get(0);
    int ACol = -1, ARow = -1;
    g->ScreenToCell(Pt, ACol, ARow);
    bool allow = true;
    if (g->OnOleDropFile)
        g->OnOleDropFile(g, ARow, ACol, name, allow);
    if (!allow)
        return;
    const String upper = UpperCase(name);
    if (upper.find(L".CSV") != String::npos) {
        if (g->OnOleDrop)
            g->OnOleDrop(g, -1, -1, name, allow);
        if (allow)
            g->LoadFromCSV(name, -1);
    }
    if (upper.find(L".XLS") != String::npos) {
        if (g->OnOleDrop)
            g->OnOleDrop(g, -1, -1, name, allow);
        if (allow)
            g->LoadFromXLS(name);
    }
}

void TGridDropTarget::DropCol(POINT Pt, int Col)
{
    TAdvStringGrid* g = FGrid;
    int ACol = -1, ARow = -1;
    g->ScreenToCell(Pt, ACol, ARow);
    if (ACol < 0)
        ACol = g->GetColCount();
    for (TArrowDirection dir : {arrUp, arrDown})
        if (TArrowWindow* arrow = g->GetArrowWindow(dir))
            arrow->SetVisible(false);
    g->MoveButton->SetVisible(false);
    const bool enh = g->GetEnhRowColMove();
    const TScopeExit restore([g, enh] { g->SetEnhRowColMove(enh); });
    if (g->FOleDragCol != -1) {
        if (g->FOleDragList)
            g->FOleDragList->GetItems()->Delete(g->FOleDragIndex);
        TIntList* order = g->GetColumnOrder();
        int P = 0;
        for (int i = 0; i < order->Count(); ++i)
            if (order->GetItem(i) == g->FOleDragCol) {
                P = i;
                break;
            }
        g->UnHideColumn(P);
        g->SetEnhRowColMove(true);
        g->MoveColumn(g->DisplColIndex(P), std::min(ACol, g->GetColCount() - 1));
        g->FOleDragCol = -1;
    } else if (g->FDragDropSettings->GetOleColumnReorder()) {
        ACol = std::min(ACol, g->GetColCount() - 1);
        const int from = g->DisplColIndex(Col);
        if (from != ACol) {
            g->SetEnhRowColMove(true);
            g->MoveColumn(from, ACol);
        }
    }
    if (g->OnOleDropCol)
        g->OnOleDropCol(g, ARow, ACol, Col);
}

// --- the grid's side ------------------------------------------------------------------------

void TAdvStringGrid::InitOleDragDrop()
{
    FDragDropSettings->OnDropTargetChange = [this](bool Register) { RegisterOleDropTarget(Register); };
}

void TAdvStringGrid::RegisterOleDropTarget(bool Register)
{
    if (Register) {
        if (!FGridDropTarget) {
            auto* target = new TGridDropTarget(this);
            target->AddRef();
            FGridDropTarget = target;
        }
        auto* target = static_cast<TGridDropTarget*>(FGridDropTarget);
        target->SetAcceptText(FDragDropSettings->GetOleAcceptText());
        target->SetAcceptFiles(FDragDropSettings->GetOleAcceptFiles());
        target->SetAcceptURLs(FDragDropSettings->GetOleAcceptURLs());
        target->SetAcceptCols(true);
        if (!FDropTargetRegistered && HandleAllocated())
            FDropTargetRegistered = RegisterDragDrop(GetHandle(), FGridDropTarget) == S_OK;
    } else {
        if (FDropTargetRegistered && HandleAllocated())
            RevokeDragDrop(GetHandle());
        FDropTargetRegistered = false;
        if (FGridDropTarget && !FDragDropSettings->GetOleDropTarget()) {
            FGridDropTarget->Release();
            FGridDropTarget = nullptr;
        }
    }
}

void TAdvStringGrid::OleColumnDragStart(int ACol, int AIndex, TCustomListBox* AList)
{
    FOleDragCol = ACol;
    FOleDragIndex = AIndex;
    FOleDragList = AList;
}

void TAdvStringGrid::StartOleDrag(int X, int Y)
{
    FPress.FSelectionClick = false;
    int DCol = -1, ARow = -1;
    MouseToCell(X, Y, DCol, ARow);
    const int ACol = RealColIndex(DCol);
    TDragDropSettings* dd = FDragDropSettings.get();
    bool allow = true;
    if (dd->GetOleColumnsOnly() && ARow >= GetFixedRows())
        allow = false;
    else if (OnOleDrag)
        OnOleDrag(this, ARow, ACol, GetCellText(ACol, ARow), allow);
    if (!allow) {
        if (FGridState == gsNormal)
            FGridState = gsSelecting;
        return;
    }

    TComPtr<TGridDropSource> source(new TGridDropSource(this));
    if (OnOleDragStart)
        OnOleDragStart(this, ARow, ACol);
    DoStartBlockFocus();
    const bool columnDrag = ARow < GetFixedRows() && dd->GetOleColumnDragDrop();
    const TGridRect sel = GetSelection();
    POINT cursor{};
    GetCursorPos(&cursor);
    if (dd->GetShowCells() && !FMove.MoveForm) {
        TGridRect shown;
        if (dd->GetOleColumnDragDrop())
            shown = {DCol, 0, DCol, GetVisibleRowCount()};
        else
            shown = {std::max(GetLeftCol(), sel.Left), std::max(GetTopRow(), sel.Top),
                     std::min(sel.Right, GetLeftCol() + GetVisibleColCount() - 1),
                     std::min(sel.Bottom, GetTopRow() + GetVisibleRowCount() - 1)};
        shown.Bottom = std::min(shown.Bottom, GetRowCount() - 1);
        FMove.MoveForm = DragImageForm(shown);
        int left = cursor.x;
        if (GetBiDiMode() == bdRightToLeft)
            left = cursor.x + GetColWidths(0) - FMove.MoveForm->GetWidth();
        FMove.MoveForm->HandleNeeded();
        // Beside the cursor from the start, so that it never hides the target under it.
        SetWindowPos(FMove.MoveForm->GetHandle(), HWND_TOPMOST, left + 4, cursor.y + 4, 0, 0,
                     SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }

    // The grid sees no release while OLE runs the drag: its press ends here.
    const TScopeExit ended([this] {
        FOleDragging = false;
        FOleMoveRefused = false;
        if (FMove.MoveForm) {
            FMove.MoveForm->Free();
            FMove.MoveForm = nullptr;
        }
        FGridState = gsNormal;
        FPress.FMouseDown = false;
        if (GetCapture() == GetHandle())
            ReleaseCapture();
        DoEndBlockFocus();
    });
    FOleDragging = true;
    FOleMoveRefused = false;
    if (columnDrag) {
        if (!dd->GetShowCells()) {
            MoveButton->SetWidth(GetColWidths(DCol));
            MoveButton->SetHeight(GetRowHeights(0));
            MoveButton->SetCaption(GetCellText(ACol, ARow));
            const POINT at = ScreenToClient(cursor);
            MoveButton->SetLeft(at.x);
            MoveButton->SetTop(at.y);
            MoveButton->SetVisible(true);
        }
        int effect = 0;
        const HRESULT result = RunColumnDragDrop(source.Get(), ACol, DROPEFFECT_COPY | DROPEFFECT_MOVE, effect);
        if (result != DRAGDROP_S_CANCEL && OnOleDragStop)
            OnOleDragStop(this, effect);
        MoveButton->SetVisible(false);
        for (TArrowDirection dir : {arrUp, arrDown})
            if (TArrowWindow* arrow = GetArrowWindow(dir))
                arrow->SetVisible(false);
        return;
    }

    FMove.FDropSelection = sel;
    TOwned<TMemoryStream> stream;
    // A cell stream holds one block of cells; rows picked one by one go as
    // text, which holds those rows, as the move takes those rows away.
    if (FNavigation->GetAllowFmtClipboard() && !FMouseActions->GetDisjunctRowSelect()) {
        stream.reset(New<TMemoryStream>());
        SaveRectToBinStream(TRect(sel.Left, sel.Top, sel.Right, sel.Bottom), stream.get());
    }
    // A move that removes its rows is one undo step with its drop into
    // this grid: undone, the rows are back and the rows they went over
    // hold their old texts again. Dropped into another grid, this grid's
    // step puts the rows back.
    const bool removesRows = dd->GetOleRemoveRows() && GetOptions().Contains(goRowSelect);
    int effect = 0;
    HRESULT result = S_OK;
    {
        const TUndoSequence step(removesRows ? GetUndoRedo() : nullptr);
        result = RunTextDragDrop(source.Get(), SelectedText(), GetCellText(ACol, ARow), stream.get(),
                                 DROPEFFECT_COPY | DROPEFFECT_MOVE, effect);
        if (result != DRAGDROP_S_CANCEL && !dd->GetOleCopyAlways() && effect == DROPEFFECT_MOVE &&
            !FOleMoveRefused)
            TakeAwayMovedCells(removesRows);
    }
    if (result == DRAGDROP_S_CANCEL)
        return;
    if (OnOleDragStop)
        OnOleDragStop(this, effect);
}

void TAdvStringGrid::TakeAwayMovedCells(bool WholeRows)
{
    const TGridRect& src = FMove.FDropSelection;
    std::vector<int> rows;
    if (FMouseActions->GetDisjunctRowSelect())
        rows = SelectedNormalRows(true);
    else
        for (int r = std::max(src.Top, 0); r <= std::min(src.Bottom, GetRowCount() - 1); ++r)
            rows.push_back(r);
    if (WholeRows) {
        RemoveRowsRecorded(rows, [&] {
            if (FMouseActions->GetDisjunctRowSelect())
                RemoveSelectedRows();
            else
                RemoveRowRange(src.Top, src.Bottom - src.Top + 1);
        });
        return;
    }
    // The cells the move took away are recorded as a cut's are: one undo
    // brings them back, the next takes back the drop.
    std::vector<int> cols;
    if (FMouseActions->GetDisjunctRowSelect()) {
        for (int c = 0; c < TotalColCount(); ++c)
            cols.push_back(c);
        ClearRecorded(rows, cols, [this] { ClearSelection(); });
        return;
    }
    for (int c = std::max(src.Left, 0); c <= src.Right; ++c)
        cols.push_back(StorageCol(c));
    ClearRecorded(rows, cols, [&] { ClearRect(src.Left, src.Top, src.Right, src.Bottom); });
}

TForm* TAdvStringGrid::DragImageForm(const TGridRect& ARect)
{
    // The picture shows the cells as they are, not as selected.
    const bool showSelection = FShowSelection;
    const TScopeExit back([this, showSelection] {
        FShowSel = showSelection;
        FShowSelection = showSelection;
    });
    FShowSel = false;
    FShowSelection = false;
    return SelectionToForm(ARect);
}
