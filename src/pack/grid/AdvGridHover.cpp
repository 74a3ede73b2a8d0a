// What the mouse hovers: the hover row, the hovered fixed cell and the hot
// fixed cell of the list-view look, the in-cell scroll bar and the hover
// buttons over the row. Each repaints the cells that lost or gained the
// hover state and nothing more.
#include "AdvGrid.h"
#include "ASGEdit.h"
#include "AdvGridPopup.h"
#include "Forms.h"
#include <algorithm>

// Each Track method is given the cell under the mouse, with negative coordinates standing for no
// cell, and works from its own remembered state. Most compare the new cell with the remembered one
// and stop when nothing changed; the hover buttons are placed anew on each call instead. State is
// stored before the repaint, so a cell being painted already sees the new value. The button form
// is built at first need and kept, and the toolbar popup is lent in from outside, so grid and
// popup watch each other's destruction.
void TAdvStringGrid::TrackHoverRow(int ACol, int ARow)
{
    if (!FHoverRow || ACol < 0 || ARow < 0 || ARow == FHoverRowIdx)
        return;
    const int old = FHoverRowIdx;
    FHoverRowIdx = ARow;
    RepaintRow(ARow);
    // The remembered row can lie past the end when the grid has lost rows since.
    if (old >= 0 && old < GetRowCount())
        RepaintRow(old);
}

void TAdvStringGrid::TrackCellScrollBar(int ACol, int ARow)
{
    if (!FScrollBar)
        return;
    const bool onCell = ACol >= 0 && ARow >= 0 && ACol < GetColCount() && ARow < GetRowCount();
    // Scroll properties and positions are looked up by real column, while CellRect takes the
    // displayed one.
    const int RC = onCell ? RealColIndex(ACol) : -1;
    if (!onCell || !HasScrollBar(RC, ARow)) {
        if (FScrollBar->GetVisible())
            FScrollBar->SetVisible(false);
        return;
    }
    FScrollCol = RC;
    FScrollRow = ARow;
    const TScrollProp prop = GetScrollProp(RC, ARow);
    if (prop.PageSize >= prop.Range)
        return;
    const TRect cell = CellRect(ACol, ARow);
    const int line = GetGridLineWidth();
    // A bar already in place is left alone, so moving inside the cell does not reset its range and
    // position. With a cell ending at 200 and a line width of 1, the bar's left is 200 - 17 - 1 =
    // 182.
    const bool placed = FScrollBar->GetVisible() && FScrollBar->GetTop() == cell.top + line &&
                        FScrollBar->GetLeft() == cell.right - FScrollBar->GetWidth() - line;
    if (placed)
        return;
    if (FScrollBar->GetParent() != this)
        FScrollBar->SetParent(this);
    FScrollBar->SetKind(sbVertical);
    FScrollBar->SetPageSize(prop.PageSize);
    FScrollBar->SetMin(0);
    FScrollBar->SetMax(prop.Range);
    FScrollBar->SetBounds(cell.right - 17 - line, cell.top + line, 17, cell.bottom - cell.top - 2 * line);
    FScrollBar->SetPosition(GetScrollPosition(RC, ARow));
    FScrollBar->SetVisible(true);
}

// The form is filled from the button items the first time a row qualifies; later calls only move
// it.
void TAdvStringGrid::TrackHoverButtons(int ACol, int ARow)
{
    THoverButtons* hover = FHoverButtons.get();
    THoverButtonsCollection* items = hover->GetButtons();
    if (!hover->GetEnabled() || items->Count() == 0)
        return;
    // Fixed rows qualify only under hrAll.
    const bool qualifies = ACol >= 0 && ARow >= 0 && ARow < GetRowCount() &&
                           (hover->GetRows() == hrAll || ARow >= GetFixedRows());
    if (!qualifies) {
        HideHoverButtons();
        return;
    }
    FHoverButtonRow = ARow;
    if (hover->GetMoveActiveRow() && GetRow() != ARow && ARow >= GetFixedRows())
        SetRow(ARow);
    if (!FButtonForm) {
        FButtonForm = New<TNoActiveForm>(this);
        FButtonForm->SetBorderStyle(bsNone);
        int x = 0, height = 0;
        for (int i = 0; i < items->Count(); ++i) {
            THoverButtonsCollectionItem* item = items->GetItem(i);
            auto* button = New<TAsgSpeedButton>(FButtonForm);
            button->SetImages(GetGridImages());
            button->SetImageIndex(item->GetImageIndex());
            button->SetPicture(item->GetPicture());
            button->SetHint(item->GetHint());
            button->SetShowHint(!item->GetHint().empty());
            button->SetFlat(item->GetFlat());
            button->SetEnabled(item->GetEnabled());
            button->SetCaption(item->GetCaption());
            // All buttons share one click handler that gets just the sender, so the tag carries
            // the item's index.
            button->SetTag(i);
            button->SetTop(0);
            button->SetLeft(x);
            if (item->GetWidth() > 0)
                button->SetWidth(item->GetWidth());
            button->OnClick = [this](TObject* Sender) { DoHoverButtonClick(Sender); };
            button->SetParent(FButtonForm);
            // Buttons stand side by side: widths 20 and 30 give lefts 0 and 20 and a client width
            // of 50.
            x += button->GetWidth();
            height = std::max(height, button->GetHeight());
        }
        FButtonForm->SetClientWidth(x);
        FButtonForm->SetClientHeight(height);
    }
    // An out-of-range column falls on the nearest one: 9 in a grid of 5 columns becomes 4.
    const int column = std::clamp(hover->GetColumn(), 0, std::max(GetColCount() - 1, 0));
    const TRect cell = CellRect(column, ARow);
    const THoverButtonPosition position = hover->GetPosition();
    const bool fromRight = position == hbLeftFromColumnRight || position == hbRightFromColumnRight;
    POINT at = ClientToScreen(POINT{fromRight ? cell.right : cell.left, cell.top});
    // For a cell from 100 to 160 and a form 40 wide, the four positions start at 60 or 100 from
    // the left edge and at 120 or 160 from the right.
    if (position == hbLeftFromColumnLeft || position == hbLeftFromColumnRight)
        at.x -= FButtonForm->GetWidth();
    FButtonForm->HandleNeeded();
    // Shown without activation, so the focus stays where it is; SetBoundsRect below then gives the
    // form object the same place.
    SetWindowPos(FButtonForm->GetHandle(), HWND_TOPMOST, at.x, at.y, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    FButtonForm->SetBoundsRect(TRect(at.x, at.y, at.x + FButtonForm->GetWidth(), at.y + FButtonForm->GetHeight()));
}

void TAdvStringGrid::HideHoverButtons()
{
    // Asking for the handle would create the window, so its existence is tested first.
    if (FButtonForm && FButtonForm->HandleAllocated() && IsWindowVisible(FButtonForm->GetHandle()))
        ShowWindow(FButtonForm->GetHandle(), SW_HIDE);
}

void TAdvStringGrid::TrackHoverFixedCell(int ACol, int ARow)
{
    if (FHoverFixedCells == hfNone || FNoMouseLeave)
        return;
    // Only the highlight moves: the sizing flags of this same move stay.
    if (ACol < 0 || ARow < 0 || !IsHoverFixedCell(ACol, ARow)) {
        UnhoverFixedCell();
        return;
    }
    if (ACol == FHoverFixedX && ARow == FHoverFixedY)
        return;
    // Must run while FHoverFixedX and FHoverFixedY still name the old cell.
    UnhoverFixedCell();
    FHoverFixedX = ACol;
    FHoverFixedY = ARow;
    RepaintCell(ACol, ARow);
}

void TAdvStringGrid::TrackHotFixedCell(int ACol, int ARow)
{
    if (FLook != glListView)
        return;
    const TPoint cell{ACol, ARow};
    if (cell == FHotFixedCell)
        return;
    // Normal cells and "no cell" are remembered too but never repainted; the upper bounds matter
    // for an old cell the grid no longer has.
    const auto inFixed = [this](TPoint p) {
        return p.x >= 0 && p.y >= 0 && p.x < GetColCount() && p.y < GetRowCount() &&
               (p.x < GetFixedCols() || p.y < GetFixedRows());
    };
    const TPoint old = FHotFixedCell;
    FHotFixedCell = cell;
    if (inFixed(old))
        RepaintCell(old.x, old.y);
    if (inFixed(cell))
        RepaintCell(cell.x, cell.y);
}

// --- the toolbar popup -----------------------------------------------------------------------

void TAdvStringGrid::SetPopupToolBar(TAdvGridPopup* Value)
{
    if (FToolBarPopup == Value)
        return;
    // The notification follows the popup in use, so the grid hears only of the current one's
    // destruction.
    if (FToolBarPopup)
        FToolBarPopup->RemoveFreeNotification(this);
    FToolBarPopup = Value;
    if (FToolBarPopup)
        FToolBarPopup->FreeNotification(this);
}

// A grid that lends itself to the popup asks to hear when the popup goes,
// and the popup hears so when the grid goes.
void TAdvGridPopup::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && FGrid && AComponent == FGrid) {
        // Cleared before Hide, so nothing that hiding sets off can reach the departing grid.
        FGrid = nullptr;
        Hide();
    }
}

// Callers must have checked that FToolBarPopup is set. The popup's top stands 44 pixels above the
// cell's.
void TAdvStringGrid::ShowToolBarPopup(int ACol, int ARow)
{
    FToolBarPopupCell = {ACol, ARow};
    FToolBarPopup->SetGrid(this);
    FToolBarPopup->SetCell(FToolBarPopupCell);
    const TRect cell = CellRect(ACol, ARow);
    const POINT at = ClientToScreen(POINT{cell.left, cell.top - 44});
    FToolBarPopup->Show(TPoint(at.x, at.y));
}

void TAdvStringGrid::TrackToolBarPopup(int ACol, int ARow)
{
    if (!FToolBarPopup || FPopupToolBarMode == tbNone)
        return;
    const bool onCell = ACol >= 0 && ARow >= 0;
    if (FPopupToolBarMode == tbActiveCell) {
        if (onCell && ACol == GetCol() && ARow == GetRow()) {
            if (!FToolBarPopup->GetVisible())
                ShowToolBarPopup(ACol, ARow);
        } else if (FToolBarPopup->GetVisible()) {
            FToolBarPopup->Hide();
        }
        return;
    }
    const auto isPopupCell = [this](int c, int r) { return c == FToolBarPopupCell.x && r == FToolBarPopupCell.y; };
    const bool normal = ACol >= GetFixedCols() && ARow >= GetFixedRows();
    // Changing cells takes two calls: with the popup at (2,3), the first call for (2,4) hides it
    // and the next shows it there. Once hidden, it does not return for the cell it last stood at
    // until it has been shown elsewhere.
    if (onCell && !isPopupCell(ACol, ARow) && !FToolBarPopup->GetVisible() &&
        (FPopupToolBarMode == tbHoverCell || normal))
        ShowToolBarPopup(ACol, ARow);
    else if (FToolBarPopup->GetVisible() && !isPopupCell(ACol, ARow))
        FToolBarPopup->Hide();
}
