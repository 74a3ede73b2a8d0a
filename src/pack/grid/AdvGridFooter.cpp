// The floating footer: its settings' writers, the calculation of the footer
// row and the panel that draws the footer under the cells while the grid
// scrolls.
//
// The panel counts its columns as it draws them: the fixed columns first,
// then the columns from the grid's left column on; hints and clicks find
// their column the same way, so a click after scrolling names the column
// under the mouse.
#include "AdvGrid.h"
#include "AdvUtil.h"
#include "GdiHandles.h"
#include "GridHTML.h"
#include <algorithm>
#include <utility>
#include <vector>

// --- settings ------------------------------------------------------------------------------

void TFloatingFooter::Invalidate()
{
    // Both pointers can be null, for example while the settings are written before a grid or its
    // panel exists; the setters then just store their value.
    if (grid_ && grid_->GetFooterPanel())
        grid_->GetFooterPanel()->Invalidate();
}

void TFloatingFooter::SetColor(TColor Value)
{
    color_ = Value;
    Invalidate();
}

// Unlike the other writers, this one repaints only when StoreChanged reports a change.
void TFloatingFooter::SetBorderColor(TColor Value)
{
    if (StoreChanged(borderColor_, Value))
        Invalidate();
}

void TFloatingFooter::SetColumn(int Value)
{
    column_ = Value;
    Invalidate();
}

void TFloatingFooter::SetCustomTemplate(const String& Value)
{
    customTemplate_ = Value;
    Invalidate();
}

// The style is stored before OnChange fires, so a handler that reads it back, as
// ApplyFloatingFooter does, sees the new one.
void TFloatingFooter::SetFooterStyle(TFooterStyle Value)
{
    footerStyle_ = Value;
    FireEvent(OnChange, this);
    Invalidate();
}

void TFloatingFooter::SetShowHint(bool Value)
{
    // Kept in the settings as well as on the panel, because the panel's Dispatch and MouseMove
    // read it from here.
    showHint_ = Value;
    if (grid_ && grid_->GetFooterPanel())
        grid_->GetFooterPanel()->SetShowHint(Value);
}

// The panel is one pixel lower than the setting: 22 gives a panel of 21. While the footer is
// hidden or has no panel the value is just stored, and CreateWnd applies the same subtraction when
// the panel's window is made.
void TFloatingFooter::SetHeight(int Value)
{
    height_ = Value;
    // A hidden footer keeps its panel folded away.
    if (grid_ && grid_->GetFooterPanel() && Value > 0 && visible_)
        grid_->GetFooterPanel()->SetHeight(Value - 1);
}

void TFloatingFooter::SetColumnCalc(int ACol, TColumnCalcType CalcType)
{
    // An empty grid must be turned away here, as its last row would be -1.
    if (!grid_ || ACol < 0 || ACol >= grid_->TotalColCount() || grid_->GetRowCount() == 0)
        return;
    // The calculation type lives in the properties of the last row's cell, the same cell
    // CalcFooterColumns reads it from and writes the result to.
    grid_->GetCellProperties(ACol, grid_->GetRowCount() - 1)->SetCalcType(CalcType);
    grid_->RecalcFooterColumn(ACol);
}

// --- the grid's side -------------------------------------------------------------------------

void TAdvStringGrid::ApplyFloatingFooter()
{
    TFloatingFooter* footer = FFloatingFooter.get();
    const bool visible = footer->GetVisible();
    // Every style other than fsFixedLastRow counts as a preview here, fsCustomPaint included.
    const bool preview = footer->GetFooterStyle() != fsFixedLastRow;
    SetFixedFooters(visible && !preview ? 1 : 0);
    if (!DesignTime()) {
        // The DidInc flag records that the extra row is present, so repeated calls neither add a
        // second row nor remove one that was not added. With 10 rows, showing a preview gives 11,
        // a second call leaves 11, and hiding the footer or switching to fsFixedLastRow returns to
        // 10. The flag changes before the row count, so a nested call during the resize finds it
        // up to date.
        if (visible && preview && !footer->GetDidInc()) {
            footer->SetDidInc(true);
            SetRowCount(GetRowCount() + 1);
        } else if ((!visible || !preview) && footer->GetDidInc()) {
            footer->SetDidInc(false);
            SetRowCount(std::max(GetRowCount() - 1, 0));
        }
        if (visible && GetFixedRows() > 0)
            SetFixedRowAlways(true);
    }
    // Set just for the style in which PaintFixedLastRow draws the grid's last row in the panel.
    FHideLastRow = visible && !preview;
    Invalidate();
}

void TAdvStringGrid::UpdateFooter()
{
    if (FFooterPanel)
        FFooterPanel->Invalidate();
}

void TAdvStringGrid::CalcFooter(int ACol) { CalcFooterColumns(ACol); }

// An ACol of -1 calculates all columns, any other value just that one; a column outside the grid
// is skipped in the loop. Results go into real cells of the last row, so this runs for
// fsFixedLastRow alone: in the preview styles the last row is not a row of totals.
void TAdvStringGrid::CalcFooterColumns(int ACol)
{
    TFloatingFooter* footer = FFloatingFooter.get();
    if (!footer->GetVisible() || footer->GetFooterStyle() != fsFixedLastRow || !footer->GetEnableCalculation())
        return;
    if (GetRowCount() == 0)
        return;
    const int footerRow = GetRowCount() - 1;
    const int h = footer->GetCalculateHiddenRows() ? NumHiddenRows() : 0;
    FCalcRealRows = h > 0;
    // Clears the flag on every way out, also when a calculation or an event handler throws.
    const TScopeExit displayRows([this] { FCalcRealRows = false; });
    const int first = ACol == -1 ? 0 : ACol;
    const int last = ACol == -1 ? TotalColCount() - 1 : ACol;
    for (int c = first; c <= last; ++c) {
        // A column whose footer cell has no properties has no calculation type either, so its cell
        // keeps its content.
        if (c < 0 || c >= TotalColCount() || !HasCellProperties(c, footerRow))
            continue;
        const int from = GetFixedRows();
        // The range leaves out the footer row itself and grows by the hidden rows. With 10 rows
        // shown, 1 fixed and 3 hidden it runs from 1 to 11, which is 11 rows, the same number
        // acCOUNT computes as 10 - 1 - 1 + 3.
        const int to = GetRowCount() - 2 + h;
        switch (GetCellProperties(c, footerRow)->GetCalcType()) {
        case acSUM: SetFloatCell(c, footerRow, ColumnSum(c, from, to)); break;
        case acAVG: SetFloatCell(c, footerRow, ColumnAvg(c, from, to)); break;
        case acMIN: SetFloatCell(c, footerRow, ColumnMin(c, from, to)); break;
        case acMAX: SetFloatCell(c, footerRow, ColumnMax(c, from, to)); break;
        case acDISTINCT: SetFloatCell(c, footerRow, ColumnDistinct(c, from, to)); break;
        case acSTDDEV: SetFloatCell(c, footerRow, ColumnStdDev(c, from, to)); break;
        case acCOUNT: SetIntegerCell(c, footerRow, GetRowCount() - GetFixedRows() - 1 + h); break;
        case acCUSTOM: {
            String value;
            // The grid's handler takes precedence and the footer's runs only without it. Either
            // gets the row index raised by the hidden rows, so 12 for 10 shown and 3 hidden rows,
            // while the result is stored in row 9. With no handler the value stays empty and
            // clears the cell.
            if (OnFooterCalc) {
                OnFooterCalc(this, c, GetRowCount() - 1 + h, value);
            } else if (footer->OnCalcFooter) {
                footer->OnCalcFooter(this, c, GetRowCount() - 1 + h, value);
            }
            SetCells(c, footerRow, value);
            break;
        }
        case acNONE:
        case acSPREAD: break;
        }
    }
    UpdateFooter();
}

// --- the panel ---------------------------------------------------------------------------------

TFooterPanel::TFooterPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}

void TFooterPanel::CreateWnd()
{
    TCustomPanel::CreateWnd();
    if (!grid_)
        return;
    TFloatingFooter* footer = grid_->GetFloatingFooter();
    // A hidden footer gets height 0, and the lower bound keeps an unset height of 0 from becoming
    // -1.
    SetHeight(footer->GetVisible() ? std::max(footer->GetHeight() - 1, 0) : 0);
    FireEvent(grid_->OnCreatedFloatingFooter, grid_);
}

// Scrolled-out columns do not count. With one fixed column of 20, a left column of 3 and columns 3
// to 5 of 64 each, the result is 20 + 192 = 212. It is not cut to the panel's width, so it may
// exceed it.
int TFooterPanel::GetColumnsWidth()
{
    int width = 0;
    for (int c = 0; c < grid_->GetFixedCols(); ++c)
        width += grid_->GetColWidths(c);
    for (int c = grid_->GetLeftCol(); c < grid_->GetColCount(); ++c)
        width += grid_->GetColWidths(c);
    return width;
}

TRect TFooterPanel::MirrorFooterRect(const TRect& R)
{
    if (!grid_->UseRightToLeftAlignment())
        return R;
    // Left and right trade places so that the rectangle stays in order: in a panel 300 wide, 0 to
    // 120 becomes 180 to 300.
    const int width = GetClientWidth();
    return TRect(width - R.right, R.top, width - R.left, R.bottom);
}

// Text is consumed from the front of rest and collected in result. For "A<#2>B" the first pass
// moves "A" over, reads "2", cuts rest down to "B" and appends the text of column 2. Inserted cell
// text never goes back into rest, so a "<#" inside a cell is not expanded.
String TFooterPanel::ExpandFooterTemplate(const String& Template)
{
    String rest = Template;
    String result;
    size_t open = 0;
    while ((open = rest.find(L"<#")) != String::npos) {
        result += rest.substr(0, open);
        const size_t close = rest.find(L'>', open + 2);
        // An unclosed placeholder ends the template where it starts.
        if (close == String::npos)
            return result;
        const String placeholder = rest.substr(open + 2, close - open - 2);
        rest.erase(0, close + 1);
        int column = 0;
        // A placeholder that is no number, names a column outside the grid or meets no valid
        // current row is replaced by nothing.
        if (TryStrToInt(placeholder, column) && column >= 0 && column < grid_->TotalColCount() &&
            grid_->GetRow() >= 0 && grid_->GetRow() < grid_->GetRowCount())
            result += grid_->GetCellText(column, grid_->GetRow());
    }
    return result + rest;
}

void TFooterPanel::Paint()
{
    if (!grid_)
        return;
    TFloatingFooter* footer = grid_->GetFloatingFooter();
    int width = 0;
    switch (footer->GetFooterStyle()) {
    case fsFixedLastRow: width = PaintFixedLastRow(); break;
    case fsColumnPreview: width = PaintColumnPreview(false); break;
    case fsCustomPreview: width = PaintColumnPreview(true); break;
    case fsCustomPaint: width = PaintCustomFooter(); break;
    }
    // Drawn after the content so that it lies on top, and as long as the width the style's painter
    // returned.
    if (footer->GetBorderColor() != clNone) {
        TCanvas* canvas = GetCanvas();
        canvas->GetPen()->SetColor(footer->GetBorderColor());
        canvas->MoveTo(0, 0);
        canvas->LineTo(width, 0);
    }
}

namespace {

bool WhiteSeparatorLook(TGridLook Look) { return Look == glSoft || Look == glPack || Look == glXP || Look == glVista; }

} // namespace

// Paints in layers: background, separator lines, then the cells, whose fills must leave the lines
// standing. Returns where the drawn columns end, which Paint uses for the border line.
int TFooterPanel::PaintFixedLastRow()
{
    TCanvas* canvas = GetCanvas();
    TFloatingFooter* footer = grid_->GetFloatingFooter();
    const TRect client = GetClientRect();
    const int width = GetColumnsWidth();
    canvas->GetPen()->SetColor(footer->GetColor());
    canvas->GetBrush()->SetColor(footer->GetColor());
    canvas->FillRect(MirrorFooterRect(TRect(0, client.top, width, client.bottom)));
    canvas->GetBrush()->SetColor(grid_->GetColor());
    canvas->FillRect(MirrorFooterRect(TRect(width, client.top, client.right, client.bottom)));

    const TGridOptions options = grid_->GetOptions();
    const bool fixedVert = options.Contains(goFixedVertLine);
    const bool fixedHorz = options.Contains(goFixedHorzLine);
    const bool whiteLines = WhiteSeparatorLook(grid_->GetLook()) && !grid_->GetFlat();
    // Display indexes in the order ColumnAt counts them; the two must stay alike or clicks and
    // hints name another column than the one drawn.
    std::vector<int> columns;
    for (int c = 0; c < grid_->GetFixedCols(); ++c)
        columns.push_back(c);
    for (int c = grid_->GetLeftCol(); c < grid_->GetColCount(); ++c)
        columns.push_back(c);

    TPen* pen = canvas->GetPen();
    int x = 0;
    for (int c : columns) {
        // The white line stands on a column's first pixel and the darker one on its last. For
        // widths 20 and 64 that is white at 0 and 20, dark at 19 and 83.
        if (fixedVert && whiteLines) {
            pen->SetColor(clWhite);
            canvas->MoveTo(x, client.bottom);
            canvas->LineTo(x, client.top);
        }
        x += grid_->GetColWidths(c);
        if (fixedHorz) {
            pen->SetColor(grid_->GetGridLineColor());
            canvas->MoveTo(0, client.top);
            canvas->LineTo(x - 1, client.top);
        }
        pen->SetColor(c >= grid_->GetFixedCols() && grid_->GetLook() != glVista ? TColor(0x808080)
                                                                                 : grid_->GetGridLineColor());
        if (fixedVert) {
            canvas->MoveTo(x - 1, client.top);
            canvas->LineTo(x - 1, client.bottom);
        }
    }

    const int lastRow = grid_->GetRowCount() - 1;
    if (lastRow < 0)
        return width;
    const int top = client.top + (fixedHorz ? 1 : 0);
    // The cell rectangles below are already mirrored by MirrorFooterRect. The flag is cleared on
    // every way out, also when a handler throws.
    grid_->FNoRTLOrientation = true;
    const TScopeExit orientation([this] { grid_->FNoRTLOrientation = false; });
    int left = 0;
    int right = 0;
    for (int c : columns) {
        // Merging, cell properties and OnGetCellColor go by the real column, while CellRect,
        // DrawCellContent and OnFooterPaint get the displayed one.
        const int realCol = grid_->RealColIndex(c);
        // A merged cell, and each cell it covers, ends where the block does,
        // so that the column after the block starts where the grid draws it.
        right = grid_->IsXMergedCell(realCol, lastRow) ? grid_->CellRect(c, lastRow).right - 1
                                                        : left + grid_->GetColWidths(c) - 1;
        // The right edge is excluded from a fill, so the separator on the column's last pixel
        // survives: a first column of 64 fills 0 to 62 and leaves 63. For two such columns merged,
        // the first cell ends at 127 and the covered one would start at 128, so it has no width
        // and left stays at 128.
        TRect cell(left, top, right, client.bottom);
        if (fixedHorz && whiteLines)
            cell.left += 1;
        const bool scrolling = c >= grid_->GetFixedCols();
        if (scrolling) {
            TOwned<TBrush> brush(New<TBrush>());
            // clNone marks that the handler chose no colour; a new brush for each column keeps one
            // column's choice from reaching the next.
            brush->SetColor(clNone);
            TOwned<TFont> font(New<TFont>());
            if (grid_->OnGetCellColor) {
                grid_->OnGetCellColor(grid_, lastRow, realCol, TGridDrawState{gdFixed}, brush.get(), font.get());
                if (brush->GetColor() != clNone) {
                    canvas->GetBrush()->SetColor(brush->GetColor());
                    canvas->FillRect(MirrorFooterRect(cell));
                }
            }
            // Filled after the handler's colour, so the cell's own brush colour wins where both
            // are set.
            if (grid_->HasCellProperties(realCol, lastRow) &&
                grid_->GetCellProperties(realCol, lastRow)->GetBrushColor() != clNone) {
                canvas->GetBrush()->SetColor(grid_->GetCellProperties(realCol, lastRow)->GetBrushColor());
                canvas->FillRect(MirrorFooterRect(cell));
            }
        }
        // Content is drawn once for a merged block, from its base cell. Fixed columns bypass
        // OnFooterPaint and are drawn by the grid.
        if (grid_->IsBaseCell(realCol, lastRow)) {
            if (scrolling && grid_->OnFooterPaint)
                grid_->OnFooterPaint(this, c, MirrorFooterRect(cell), canvas);
            else
                grid_->DrawCellContent(canvas, c, lastRow, MirrorFooterRect(cell), TGridDrawState{gdFixed});
        }
        left = right + 1;
    }
    return right;
}

// Shows one column of the current row, or the expanded template when Template is true, inside a
// raised frame across the width of the columns.
int TFooterPanel::PaintColumnPreview(bool Template)
{
    TCanvas* canvas = GetCanvas();
    TFloatingFooter* footer = grid_->GetFloatingFooter();
    const TRect client = GetClientRect();
    const int width = GetColumnsWidth();
    const TRect area = MirrorFooterRect(TRect(0, client.top, width, client.bottom));
    canvas->GetBrush()->SetColor(footer->GetColor());
    canvas->FillRect(area);
    TPen* pen = canvas->GetPen();
    // One path around the area: grey along the bottom and up the right side, then white along the
    // top and down the left.
    pen->SetColor(0x808080);
    canvas->MoveTo(area.left, area.bottom - 1);
    canvas->LineTo(area.right - 1, area.bottom - 1);
    canvas->LineTo(area.right - 1, area.top);
    pen->SetColor(clWhite);
    canvas->LineTo(area.left, area.top);
    canvas->LineTo(area.left, area.bottom - 1);

    grid_->FNoRTLOrientation = true;
    // Set directly: the setter would repaint the grid from inside this paint.
    const TColor selectionText = std::exchange(grid_->FSelectionTextColor, clBlack);
    {
        // Undoes both temporary changes to the grid before the rest of the panel is filled, and
        // also when a handler or the drawing throws.
        const TScopeExit restore([this, selectionText] {
            grid_->FSelectionTextColor = selectionText;
            grid_->FNoRTLOrientation = false;
        });
        const TRect inner(area.left + 1, area.top + 1, area.right - 1, area.bottom - 1);
        // A handler takes over the drawing of the column entirely; without one, nothing is drawn
        // unless the current row lies inside the grid.
        if (!Template) {
            if (grid_->OnFooterPaint)
                grid_->OnFooterPaint(this, footer->GetColumn(), inner, canvas);
            else if (grid_->GetRow() >= 0 && grid_->GetRow() < grid_->GetRowCount())
                grid_->DrawCellContent(canvas, footer->GetColumn(), grid_->GetRow(), inner, TGridDrawState{});
        } else if (grid_->DesignTime()) {
            // A clear brush lets the footer colour show behind the text; it must be solid again
            // for the fill at the end of the method.
            canvas->GetBrush()->SetStyle(bsClear);
            canvas->TextOut(inner.left + 2, inner.top + 2, footer->GetCustomTemplate());
            canvas->GetBrush()->SetStyle(bsSolid);
        } else {
            const TRect r(inner.left + 2, inner.top + 2, inner.right, inner.bottom);
            // Receive what the renderer reports besides drawing; nothing here reads them
            // afterwards.
            String anchor, strip, focusAnchor, hint, controlID, controlValue, controlType;
            int xsize = 0, ysize = 0, links = 0, mouseLink = 0;
            TRect hoverRect, controlRect;
            GridHTMLDraw(canvas, ExpandFooterTemplate(footer->GetCustomTemplate()), r, grid_->GetGridImages(), 0, 0,
                         -1, -1, 1, false, false, false, false, false, false, !grid_->GetEnhTextSize(), false, L"",
                         0.0, grid_->GetURLColor(), clNone, clNone, 0x808080, anchor, strip, focusAnchor, hint,
                         xsize, ysize, links, mouseLink, hoverRect, controlRect, controlID, controlValue,
                         controlType, grid_->GetImageCache(), grid_->GetPictureContainer(), GetHandle(), grid_->GetBiDiMode());
        }
    }
    canvas->GetBrush()->SetColor(grid_->GetColor());
    canvas->FillRect(MirrorFooterRect(TRect(width, client.top, client.right, client.bottom)));
    return width;
}

// Leaves the drawing to OnFooterPaint, which gets the whole client area and the column from the
// settings. The full width is returned, so a border line spans the panel.
int TFooterPanel::PaintCustomFooter()
{
    const TRect client = GetClientRect();
    if (grid_->OnFooterPaint)
        grid_->OnFooterPaint(this, grid_->GetFloatingFooter()->GetColumn(), client, GetCanvas());
    return client.right - client.left;
}

// Adds up widths until X falls inside a column. With a fixed column of 20 and a left column 3 of
// 64, an X of 19 gives 0, 20 gives 3 and 84 gives 4. A column of width 0 is never returned unless
// X is negative.
int TFooterPanel::ColumnAt(int X)
{
    int x = 0;
    for (int c = 0; c < grid_->GetFixedCols(); ++c) {
        x += grid_->GetColWidths(c);
        if (X < x)
            return c;
    }
    for (int c = grid_->GetLeftCol(); c < grid_->GetColCount(); ++c) {
        x += grid_->GetColWidths(c);
        if (X < x)
            return c;
    }
    return -1;
}

void TFooterPanel::Dispatch(TMessage& Message)
{
    if (grid_ && Message.Msg == CM_HINTSHOW) {
        auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
        const bool showHint = grid_->GetFloatingFooter()->GetShowHint();
        const int column = info ? ColumnAt(info->CursorPos.x) : -1;
        // The handler is asked for the text even while hints are switched off; in that case the
        // result of 1 below keeps the hint from showing.
        if (info && column >= 0 && grid_->OnGridHint)
            grid_->OnGridHint(grid_, grid_->GetRowCount() - 1, column, info->HintStr);
        // Holds a column, not a pixel position; MouseMove compares against it to see whether the
        // mouse has left the hinted column.
        lastHintX_ = showHint && column >= 0 ? column : -1;
        Message.Result = showHint ? 0 : 1;
        return;
    }
    // Forgets the hinted column, but the message still goes on to the base class.
    if (Message.Msg == CM_MOUSELEAVE)
        lastHintX_ = -1;
    TCustomPanel::Dispatch(Message);
}

void TFooterPanel::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomPanel::MouseMove(Shift, X, Y);
    if (!grid_ || !grid_->GetFloatingFooter()->GetShowHint() || lastHintX_ < 0)
        return;
    const int column = ColumnAt(X);
    // Cancelling lets a new hint be requested for the column now under the mouse. Past the last
    // column the stored value becomes -1, and this check rests until the next CM_HINTSHOW sets a
    // column.
    if (column != lastHintX_) {
        if (Application)
            Application->CancelHint();
        lastHintX_ = column;
    }
}

void TFooterPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomPanel::MouseUp(Button, Shift, X, Y);
    if (!grid_)
        return;
    // Fires for a click anywhere on the panel; the cell click below needs a column under the mouse
    // and reports the grid's last row whatever the footer style.
    FireEvent(grid_->OnClick, grid_);
    const int column = ColumnAt(X);
    if (column >= 0)
        grid_->DoClickCell(grid_->GetRowCount() - 1, column);
}
