// What follows a scroll of the grid's view: the background and selection
// repaints, the controls placed in cells moved onto their cells, a following
// grid scrolled along; and a translucent snapshot of a range of cells.
#include "AdvGrid.h"
#include <functional>
#include "ExtCtrls.h"
#include "Forms.h"
#include <algorithm>

namespace {

// Brings what depends on the scroll position back in line once the view has moved, and copies a
// range of cells into a see-through window. HandleTopLeftChanged runs after the base class has
// scrolled and calls CellControlsUpdate to put the controls back on their cells. The control list
// keeps real column and row indexes, which are turned into displayed ones at each placement, so
// moving a row or column means remapping the list as well. SelectionToForm stands apart from this
// and hands its caller a form that refuses activation.
bool IsTextEditor(TEditorType e)
{
    return e == edNormal || e == edCapital || e == edLowerCase || e == edUpperCase || e == edValidChars;
}

} // namespace

// --- after a scroll ------------------------------------------------------------------

void TAdvStringGrid::HandleTopLeftChanged()
{
    TBaseGrid::HandleTopLeftChanged();
    // A rectangle around several rows changes its outline as the view moves, so the whole window
    // is repainted; for a selection within one row this is skipped.
    const TGridRect sel = GetSelection();
    if (FSelectionRectangle && sel.Top != sel.Bottom)
        Invalidate();
    // A picture or gradient behind the cells does not scroll with them.
    if ((!FBackGround->GetBitmap()->GetEmpty() &&
         (FBackGround->GetDisplay() == bdFixed || FBackGround->GetDisplay() == bdTile)) ||
        FBackGround->IsGradient())
        Invalidate();
    // The editor type is asked again for the current cell, starting from the default. A text
    // editor stays open through the scroll, while the other kinds, such as drop-downs, are closed.
    if (GetEditorMode()) {
        TEditorType editor = FDefaultEditor;
        DoGetEditorType(GetCol(), GetRow(), editor);
        if (!IsTextEditor(editor))
            HideInplaceEdit();
    }
    if (FFloatingFooter->GetVisible())
        FFooterPanel->Invalidate();
    UpdateVertScrollProportion();
    UpdateHorzScrollProportion();
    for (TScrollControl* control : {FVScrollControl, FHScrollControl})
        if (control)
            control->Invalidate();
    CellControlsUpdate(false);
    // Scrolled down to the end by any road (scroll bar, keys, wheel, code),
    // the last row stays above the search bar; scrolling up leaves it be.
    if (GetTopRowEx() > FOldTopRow && SearchFooterAtEnd())
        KeepLastRowAboveSearchFooter();
    // The ring stays with its cell and goes once the cell leaves the view.
    if (FFocusHelper->GetEnabled() && FFocusWindow && FFocusWindow->HandleAllocated() &&
        IsWindowVisible(FFocusWindow->GetHandle()))
        MoveFocusWindow();
    // Stored after the search bar test above, which needs the previous top row to tell a scroll
    // down from a scroll up.
    FOldLeftCol = GetLeftCol();
    FOldTopRow = GetTopRowEx();
    if (DesignTime())
        Invalidate();
    // The following grid may be shorter, so the index is limited to its last row or column: top
    // row 80 sent to a grid of 50 rows becomes 49. A grid already at the same position is not set
    // again.
    if (TStringGrid* other = FSyncGrid->GetGrid()) {
        if (FSyncGrid->GetScrollVertical() && other->GetTopRow() != GetTopRow())
            other->SetTopRow(std::min(GetTopRow(), other->GetRowCount() - 1));
        if (FSyncGrid->GetScrollHorizontal() && other->GetLeftCol() != GetLeftCol())
            other->SetLeftCol(std::min(GetLeftCol(), other->GetColCount() - 1));
    }
}

// --- controls in cells -----------------------------------------------------------------

void TAdvStringGrid::CellControlsUpdate(bool rebuildlist)
{
    if (!HandleAllocated() || !FControlList)
        return;
    // A rebuild empties the list from its end, so the remaining indexes stay valid, and then
    // collects the controls from the cell properties. Without it the known items are just placed
    // again, which is enough after a scroll.
    if (rebuildlist) {
        while (FControlList->Count() > 0)
            FControlList->RemoveControl(FControlList->Count() - 1);
        // Column by column, as the list was always read.
        for (int c = 0; c < TotalColCount(); ++c)
            for (int r = 0; r < GetRowCount(); ++r)
                if (TCellProperties* props = PropertiesOf(c, r); props && props->GetControl())
                    FControlList->AddControl(c, RealRowIndex(r), props->GetControl());
    }
    // This is one past the counted columns, so a partly shown one still counts: with left column 3
    // and 5 visible, columns 3 to 8 are in sight.
    const int lastVisibleCol = GetLeftCol() + GetVisibleColCount();
    const int lastVisibleRow = GetTopRow() + GetVisibleRowCount();
    auto inSight = [&](int c, int r) {
        const bool fixed = c < GetFixedCols() || r < GetFixedRows();
        return fixed || (c >= GetLeftCol() && c <= lastVisibleCol && r >= GetTopRow() && r <= lastVisibleRow);
    };
    // The shared scroll bar over a cell's own scroll bar stays on the cell it
    // serves, and has no height while that cell is out of sight.
    if (FScrollBar && FScrollBar->GetVisible() && FScrollCol >= 0 && FScrollRow >= 0) {
        // FScrollCol is a real column and has to be translated, whereas FScrollRow is used as a
        // displayed row as it stands.
        const int c = DisplColIndex(FScrollCol);
        const bool shown = c < GetColCount() && FScrollRow < GetRowCount() && inSight(c, FScrollRow);
        const TRect cell = shown ? CellRect(c, FScrollRow) : TRect();
        const int line = GetGridLineWidth();
        if (!cell.IsEmpty())
            FScrollBar->SetBounds(cell.right - 17 - line, cell.top + line, 17, cell.Height() - 2 * line);
        else
            FScrollBar->SetHeight(0);
    }
    for (int i = 0; i < FControlList->Count(); ++i) {
        TControlItem* item = FControlList->GetItem(i);
        TControl* control = item->GetControl();
        if (!control)
            continue;
        const int c = DisplColIndex(item->GetX());
        const int r = DisplRowIndex(item->GetY());
        // The hidden tests take the real indexes and the range tests the displayed ones. Both come
        // before CellRect, so no rectangle is asked for a cell that is not displayed.
        if (IsHiddenColumn(item->GetX()) || IsHiddenRow(item->GetY()) || c >= GetColCount() || r >= GetRowCount()) {
            control->SetVisible(false);
            continue;
        }
        const TRect rect = TStringGrid::CellRect(c, r);
        if (inSight(c, r) && !rect.IsEmpty()) {
            control->SetBounds(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1);
            control->SetVisible(true);
            // Shown again after a scroll, a control must realign its contents.
            control->Invalidate();
            // Widening by one pixel and going back leaves the size unchanged but sends the control
            // through its resize handling.
            control->SetWidth(control->GetWidth() + 1);
            control->SetWidth(control->GetWidth() - 1);
        } else {
            control->SetVisible(false);
        }
    }
}

// Asks Where for the new place of each item, based on its old one. Each item is visited once, so a
// swap cannot move the same control twice.
void TAdvStringGrid::RemapCellControls(const std::function<TPoint(int X, int Y)>& Where)
{
    for (int i = 0; i < FControlList->Count(); ++i) {
        TControlItem* item = FControlList->GetItem(i);
        const TPoint to = Where(item->GetX(), item->GetY());
        if (to.x == item->GetX() && to.y == item->GetY())
            continue;
        // The new item takes over the control before the old one is freed. The list position stays
        // the same, so the loop can go on counting.
        FControlList->Put(i, New<TControlItem>(to.x, to.y, item->GetControl()));
        item->Free();
    }
}

// Gives the place of Index after the item at From has been moved to To. Moving 2 to 5 turns 2 into
// 5 and 3, 4, 5 into 2, 3, 4; moving 5 to 2 turns 5 into 2 and 2, 3, 4 into 3, 4, 5.
int TAdvStringGrid::AfterMove(int Index, int From, int To)
{
    if (Index == From)
        return To;
    if (From < To && Index > From && Index <= To)
        return Index - 1;
    if (To < From && Index >= To && Index < From)
        return Index + 1;
    return Index;
}

namespace {

int SwappedIndex(int Index, int A, int B)
{
    return Index == A ? B : Index == B ? A : Index;
}

} // namespace

void TAdvStringGrid::MoveCellControlRow(int FromRow, int ToRow, bool Swap)
{
    if (FControlList->Count() == 0)
        return;
    // The list holds real rows while the arguments are displayed ones. Both are translated before
    // the first item is changed.
    const int from = RealRowIndex(FromRow), to = RealRowIndex(ToRow);
    RemapCellControls([&](int X, int Y) {
        return TPoint(X, Swap ? SwappedIndex(Y, from, to) : AfterMove(Y, from, to));
    });
}

// Unlike the rows, these column arguments are compared with the list directly, so they must
// already be in its real numbering.
void TAdvStringGrid::MoveCellControlCol(int FromCol, int ToCol, bool Swap)
{
    if (FControlList->Count() == 0)
        return;
    RemapCellControls([&](int X, int Y) {
        return TPoint(Swap ? SwappedIndex(X, FromCol, ToCol) : AfterMove(X, FromCol, ToCol), Y);
    });
}

// --- snapshot --------------------------------------------------------------------------

TNoActiveForm::TNoActiveForm(TComponent* AOwner) : TForm(AOwner) {}

void TNoActiveForm::CreateParams(TCreateParams& Params)
{
    TForm::CreateParams(Params);
    // Replaces the style the base class chose instead of adding to it. A disabled form gets a thin
    // border, an enabled one has none.
    Params.Style = GetEnabled() ? WS_POPUP : WS_POPUP | WS_DISABLED | WS_BORDER;
    Params.ExStyle |= WS_EX_NOACTIVATE;
    Params.WindowClass.style |= CS_SAVEBITS;
}

void TNoActiveForm::WndProc(TMessage& Message)
{
    // The base class goes first because it may set a result of its own, which the lines below have
    // to overrule. MA_NOACTIVATE lets a click through without activating the window.
    TForm::WndProc(Message);
    if (Message.Msg == WM_ACTIVATE)
        Message.Result = 1;
    else if (Message.Msg == WM_MOUSEACTIVATE)
        Message.Result = MA_NOACTIVATE;
}

// Paints the whole grid into one bitmap, cuts the range out of it and shows the piece in an image
// filling a borderless form. The form is owned by the grid and is returned without being shown.
TForm* TAdvStringGrid::SelectionToForm(const TGridRect& ARect)
{
    TOwned<TBitmap> whole(New<TBitmap>());
    whole->SetSize(GetWidth(), GetHeight());
    PaintTo(whole->GetCanvas()->GetHandle(), 0, 0);

    TRect first = TStringGrid::CellRect(ARect.Left, ARect.Top);
    TRect last = TStringGrid::CellRect(ARect.Right, ARect.Bottom);
    // The corners are exchanged when the second cell lies left of or above the first, so that the
    // width and height below come out positive.
    if (first.left > last.left || first.top > last.top)
        std::swap(first, last);
    const int width = last.right - first.left + 1;
    const int height = last.bottom - first.top + 1;
    TOwned<TBitmap> part(New<TBitmap>());
    part->SetSize(std::max(width, 1), std::max(height, 1));
    BitBlt(part->GetCanvas()->GetHandle(), 0, 0, width, height, whole->GetCanvas()->GetHandle(), first.left + 1,
           first.top + 1, SRCCOPY);
    TCanvas* canvas = part->GetCanvas();
    canvas->GetPen()->SetColor(GetGridFixedLineColor());
    // The copy starts one pixel inside the first cell, so the outer line of a range that begins in
    // the fixed cells is drawn by hand.
    if (ARect.Left == 0 && GetFixedCols() > 0 && GetOptions().Contains(goFixedHorzLine)) {
        canvas->MoveTo(0, 0);
        canvas->LineTo(0, height);
    }
    if (ARect.Top == 0 && GetFixedRows() > 0 && GetOptions().Contains(goFixedVertLine)) {
        canvas->MoveTo(0, 0);
        canvas->LineTo(width, 0);
    }

    auto* form = New<TNoActiveForm>(this);
    form->SetBorderStyle(bsNone);
    form->SetFormStyle(fsStayOnTop);
    form->SetClientWidth(width);
    form->SetClientHeight(height);
    auto* image = New<TImage>(form);
    image->SetParent(form);
    image->SetAlign(alClient);
    image->GetPicture()->SetBitmap(part.get());
    // 192 of 255 makes the form about three quarters opaque.
    form->SetAlphaBlendValue(192);
    form->SetAlphaBlend(true);
    return form;
}
