// Sizing columns and rows to their contents.
//
// Texts are measured as plain text in the font their cell is painted in;
// marked-up and rich text are measured as their plain characters.
#include "AdvGrid.h"
#include "AdvUtil.h"
#include "HTMLUtils.h"
#include "GdiHandles.h"
#include <algorithm>
#include <cmath>
#include <vector>

// --- settings -----------------------------------------------------------------------

void TAdvStringGrid::SetXYOffset(TPoint Value)
{
    FXYOffset = Value;
    Invalidate();
}

void TAdvStringGrid::SetXYOffsetTopLeftOnly(bool Value)
{
    FXYOffsetTopLeftOnly = Value;
    Invalidate();
}

// Only a repaint is asked for here. Rows and columns are not resized to the zoomed font until one
// of the sizing methods runs.
void TAdvStringGrid::SetZoomFactor(int Value)
{
    FZoomFactor = Value;
    Invalidate();
}

// --- measuring ------------------------------------------------------------------------

void TAdvStringGrid::PrepareCellFont(int ACol, int ARow, TFont* AFont)
{
    GetPaintedFont(ACol, ARow, AFont);
    // A header shows in the active cell's font whenever its column or row
    // becomes current: it keeps room for a bold one.
    if ((ARow < GetFixedRows() || ACol < GetFixedCols()) && FActiveCellShow &&
        FActiveCellFont->GetStyle().Contains(fsBold)) {
        // The style set is copied, extended and assigned back, which keeps the cell's other
        // styles, such as italic.
        TFontStyles style = AFont->GetStyle();
        style.Include(fsBold);
        AFont->SetStyle(style);
    }
}

// ACol is a displayed column. MaxWidth matters only with WordWrap; otherwise the width is that of
// the longest line. Empty text measures 0 by 0, so an empty cell claims no line height.
TSize TAdvStringGrid::MeasureCellText(int ACol, int ARow, bool WordWrap, int MaxWidth)
{
    // The cell being edited measures as the editor holds it.
    const bool editingHere = GetEditorMode() && InplaceEditor() && GetCol() == ACol && GetRow() == ARow;
    const String text =
        StripHTMLTags(editingHere ? InplaceEditor()->GetText() : GetCellText(RealColIndex(ACol), ARow));
    if (text.empty())
        return {0, 0};
    TOwned<TFont> font(New<TFont>());
    PrepareCellFont(ACol, ARow, font.get());
    // Destruction runs in reverse order, so the selection ends before the device context and the
    // font go. Keep the three declarations in this order.
    TMemoryDC dc;
    TSelectObject selected(dc.Get(), font->GetHandle());
    // A narrow column can leave no room or a negative one once offsets and buttons are taken off.
    // At least one pixel keeps the rectangle valid.
    RECT r{0, 0, std::max(MaxWidth, 1), 0};
    // DT_CALCRECT measures without drawing, and DT_NOPREFIX counts an ampersand as a character
    // instead of an underline mark.
    UINT flags = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS;
    // As painted: a word longer than the room breaks onto the next line.
    if (WordWrap)
        flags |= DT_WORDBREAK | DT_EDITCONTROL;
    DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &r, flags);
    return {r.right - r.left, r.bottom - r.top};
}

bool TAdvStringGrid::CellWordWrap(int ACol, int ARow) const
{
    const TCellProperties* props = PropertiesOf(RealColIndex(ACol), ARow);
    // The grid's setting comes first: with it off no cell wraps, and with it on a cell's
    // properties can only switch wrapping off. A cell without properties follows the grid.
    return GetWordWrap() && (!props || props->GetWordWrap());
}

// --- rows ------------------------------------------------------------------------------

void TAdvStringGrid::FitRowToContents(int ARow, bool GrowOnly, bool GraphicFlag)
{
    if (ARow < 0 || ARow >= GetRowCount())
        return;
    // The tallest need of any cell that counts, before offsets and grid lines. It stays 0 when
    // every column is skipped.
    int need = 0;
    for (int c = 0; c < GetColCount(); ++c) {
        if (IsIgnoredColumn(RealColIndex(c)))
            continue;
        int base = c, baseRow = ARow;
        if (!ResolveBaseCell(RealColIndex(c), ARow, base, baseRow))
            continue;  // a covered cell of a block needs nothing
        // The content of a cell merged over several rows has all of them to spread over, so it
        // must not stretch this one.
        if (IsYMergedCell(RealColIndex(c), ARow))
            continue;
        // The room the text wraps in. A column of 100 with a total offset of 4 and grid lines of 1
        // leaves 94, or 78 beside a filter button. Too large a value here would count too few
        // lines and cut the text off.
        int width = GetColWidths(c) - GetTotalXOffset() - 2 * GetGridLineWidth();
        // A title's filter button takes its room from the text, as painted.
        if (ShowsFilterGlyph(RealColIndex(c), ARow))
            width -= 16;
        int text = static_cast<int>(MeasureCellText(c, ARow, CellWordWrap(c, ARow), width).cy);
        const int realCol = RealColIndex(c);
        const TCellType kind = GetCellGraphicType(realCol, ARow);
        // Check boxes and radio buttons take exactly one default row.
        if (kind == ctCheckBox || kind == ctDataCheckBox || kind == ctVirtCheckBox || kind == ctRadioButton) {
            need = std::max(need, GetDefaultRowHeight());
            continue;
        }
        TSize graphic(0, 0);
        CellGraphicSizeEx(realCol, ARow, graphic, GraphicFlag ? 1 : 0);
        // A graphic that fills the cell's height adapts to the row and must not drive it. Beside
        // text it counts as 0; alone it asks for one default row.
        if (kind != ctEmpty && kind != ctNone) {
            const TCellGraphic* g = GetCellGraphic(realCol, ARow);
            if (g && g->GetCellVAlign() == vaFull)
                graphic.cy = text > 0 ? 0 : GetDefaultRowHeight();
        }
        // Text and graphic heights are added, as if one stood above the other: 16 of text and a
        // graphic of 20 need 36.
        need = std::max(need, text + static_cast<int>(graphic.cy));
    }
    int height = need + GetTotalYOffset() + 2 * GetGridLineWidth();
    if (FXYOffsetTopLeftOnly)
        height += 2;
    // With GrowOnly a row that is already high enough is left alone. The limits are applied to the
    // new height in either case.
    if (!GrowOnly || GetRowHeights(ARow) < height)
        SetRowHeights(ARow, ApplyMinMaxLimits(height, FMinRowHeight, FMaxRowHeight));
}

void TAdvStringGrid::AutoSizeRow(int ARow, int Padding)
{
    if (ARow < 0 || ARow >= GetRowCount())
        return;
    // A padding other than zero also raises the graphic flag for the fit. The padding itself is
    // added afterwards and the sum is limited again, so a fitted 20 with padding 4 ends at 24 if
    // the limits allow.
    FitRowToContents(ARow, FSizeGrowOnly, Padding != 0);
    if (Padding != 0)
        SetRowHeights(ARow, ApplyMinMaxLimits(GetRowHeights(ARow) + Padding, FMinRowHeight, FMaxRowHeight));
}

void TAdvStringGrid::AutoSizeRows(bool DoFixedRows, int Padding)
{
    if (GetRowCount() == 0)
        return;
    const int first = DoFixedRows ? 0 : GetFixedRows();
    ExportNotification(0, first);
    for (int r = first; r < GetRowCount(); ++r) {
        // With word wrap the height depends on the column widths, so each row is measured cell by
        // cell. Without it, counting lines is enough.
        if (GetWordWrap()) {
            // Padding is passed as 0 and added here, so the graphic flag stays off during the fit,
            // unlike in a direct AutoSizeRow call with padding.
            AutoSizeRow(r, 0);
            if (Padding != 0)
                SetRowHeights(r, ApplyMinMaxLimits(GetRowHeights(r) + Padding, FMinRowHeight, FMaxRowHeight));
        } else {
            SetRowHeightForLines(r, GetRowMaxLineCount(r), Padding);
        }
        ExportNotification(5, r);
    }
    ExportNotification(2, -1);
    // Done once after the last row, when the total height is known.
    UpdateScrollBarsAlways(false);
}

int TAdvStringGrid::GetRowMaxLineCount(int ARow)
{
    // A row has at least one line, even without columns or with only empty cells, so its height
    // never collapses to the padding alone.
    if (GetColCount() == 0 || !FMultilineCells)
        return 1;
    int lines = 1;
    for (int c = 0; c < GetColCount(); ++c)
        lines = std::max(lines, CountTextLines(GetCellText(RealColIndex(c), ARow), true));
    return lines;
}

void TAdvStringGrid::SetRowHeightForLines(int ARow, int Lines, int Extra)
{
    if (ARow < 0 || ARow >= GetRowCount())
        return;
    TOwned<TFont> font(New<TFont>());
    // The font of the first non-fixed column stands for the whole row. Larger fonts in other
    // columns are not seen here.
    PrepareCellFont(GetFixedCols(), ARow, font.get());
    TMemoryDC dc;
    TSelectObject selected(dc.Get(), font->GetHandle());
    RECT r{0, 0, 4096, 20};
    // One letter with an ascender or one with a descender would do less well alone; together they
    // span the full line. The fixed text makes the result independent of the cells' contents.
    DrawTextW(dc.Get(), L"gh", 2, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    const int lineHeight = r.bottom - r.top;
    // Each line gets 2 pixels beyond the font height. A line height of 13, three lines and an
    // Extra of 4 give 4 + 3 * 15 = 49, then the limits, then the y offset.
    SetRowHeights(ARow, ApplyMinMaxLimits(Extra + Lines * (lineHeight + 2), FMinRowHeight, FMaxRowHeight) +
                            FXYOffset.y);
}

// --- columns ----------------------------------------------------------------------------

void TAdvStringGrid::FitColumnToContents(int ACol, bool GrowOnly)
{
    if (ACol < 0 || ACol >= GetColCount())
        return;
    int first = 0, last = GetRowCount() - 1;
    switch (FColumnSize->GetRows()) {
    case arNormal:
        // Ten rows with one fixed row and two footers give rows 1 to 7. For arFixed without fixed
        // rows, last becomes -1 and the loop does not run.
        first = GetFixedRows();
        last = GetRowCount() - FFixedFooters - 1;
        break;
    case arFixed:
        last = GetFixedRows() - 1;
        break;
    case arAll:
        break;
    }
    const int realCol = RealColIndex(ACol);
    const bool buttonsShown = FControlLook->GetDropDownAlwaysVisible();
    int need = 0;
    for (int r = first; r <= last; ++r) {
        // Content merged over several columns is shared by them, so it must not widen this column
        // alone.
        if (IsXMergedCell(realCol, r))
            continue;
        TSize text{0, 0};
        CalcCellTextExtent(realCol, ACol, text, false, false, false, r);
        TSize graphic(0, 0);
        CellGraphicSize(realCol, r, graphic);
        int cellNeed = static_cast<int>(graphic.cx + text.cx);
        // A graphic that fills the cell's width replaces the text in the sum. The grid lines, x
        // offset and 2 pixels are taken off here because they are added to every need below.
        if (const TCellGraphic* g = GetCellGraphicType(realCol, r) != ctEmpty ? GetCellGraphic(realCol, r) : nullptr;
            g && g->GetCellHAlign() == haFull)
            cellNeed = static_cast<int>(graphic.cx) - (2 * GetGridLineWidth() + FXYOffset.x + 2);
        // Room for the node button, a drop-down button that always shows, the
        // filter button and the sort indicator.
        if (ACol == 0 && IsNode(r))
            cellNeed += 16;
        if (buttonsShown && DoHasComboBox(realCol, r, edNone))
            cellNeed += 16;
        // These allowances add up: a header with both a filter button and a sort indicator asks
        // for 12 + 10 = 22 more.
        if (r == FFilterDropDownRow && ShowsFilterGlyph(realCol, r))
            cellNeed += 12;
        if (ACol == FSortSettings->GetColumn() && HasSortIndicator(ACol, r))
            cellNeed += 10;
        need = std::max(need, cellNeed);
    }
    int width = need + GetTotalXOffset() + 2 * GetGridLineWidth() + 2;
    if (!GrowOnly || GetColWidths(ACol) < width) {
        // The notification comes before the width is set, and the limits are applied after it, so
        // the minimum and maximum have the last word.
        DoColumnAutoSized(ACol, width);
        SetColWidths(ACol, ApplyMinMaxLimits(width, FMinColWidth, FMaxColWidth));
    }
}

void TAdvStringGrid::AutoSizeCol(int ACol, int Padding)
{
    if (ACol < 0 || ACol >= GetColCount())
        return;
    // Column 0 of a tree starts from the room its deepest node button takes.
    if (ACol == 0 && HasNodes()) {
        int margin = 0;
        const int extent = NodeButtonExtent(margin);
        int width = 0;
        // Each level adds one indent: a button extent of 20, an indent of 12 and a deepest level
        // of 3 give 56. Under FSizeGrowOnly the fit that follows can only widen this.
        for (int r = 0; r < GetRowCount(); ++r)
            width = std::max(width, extent + GetNodeLevel(r) * FCellNode->GetNodeIndent());
        SetColWidths(0, width);
    }
    FitColumnToContents(ACol, FSizeGrowOnly);
    if (Padding != 0)
        SetColWidths(ACol, ApplyMinMaxLimits(GetColWidths(ACol) + Padding, FMinColWidth, FMaxColWidth));
}

void TAdvStringGrid::AutoGrowCol(int ACol, int Padding)
{
    // AutoSizeCol reads the grow-only flag from the grid, so it is raised for this call. The scope
    // guard restores the caller's setting on every way out.
    const bool growOnly = std::exchange(FSizeGrowOnly, true);
    const TScopeExit restore([this, growOnly] { FSizeGrowOnly = growOnly; });
    AutoSizeCol(ACol, Padding);
}

void TAdvStringGrid::AutoSizeColumns(bool DoFixedCols, int Padding)
{
    const int first = DoFixedCols ? 0 : GetFixedCols();
    // Without the fixed columns both edges are left out: eight columns with one fixed on each side
    // give columns 1 to 6.
    const int last = DoFixedCols ? GetColCount() - 1 : GetColCount() - FFixedRightCols - 1;
    for (int c = first; c <= last; ++c)
        AutoSizeCol(c, Padding);
}

void TAdvStringGrid::AutoGrowColumns(bool DoFixedCols, int Padding)
{
    const bool growOnly = std::exchange(FSizeGrowOnly, true);
    const TScopeExit restore([this, growOnly] { FSizeGrowOnly = growOnly; });
    AutoSizeColumns(DoFixedCols, Padding);
}

// --- all cells, fitting the width, the control to its cells ------------------------------

void TAdvStringGrid::AutoSizeCells(bool DoFixedCells, int PaddingX, int PaddingY)
{
    const int firstCol = DoFixedCells ? 0 : GetFixedCols();
    const int firstRow = DoFixedCells ? 0 : GetFixedRows();
    if (firstCol >= GetColCount() || firstRow >= GetRowCount())
        return;
    // Each row takes the tallest of its cells over all the columns walked.
    std::vector<int> heights;
    // The starting value decides the mode: from the present height a row can only grow, from 0 it
    // is measured afresh.
    for (int r = firstRow; r < GetRowCount(); ++r)
        heights.push_back(FSizeGrowOnly ? GetRowHeights(r) : 0);
    // Held until the method returns, so it covers both the column widths and the row heights set
    // below.
    const auto lock = UpdateLock();
    for (int c = firstCol; c < GetColCount(); ++c) {
        const int realCol = RealColIndex(c);
        int width = FSizeGrowOnly ? GetColWidths(c) : 0;
        for (int r = firstRow; r < GetRowCount(); ++r) {
            // Measured without wrapping, so the width found is that of the longest line and does
            // not depend on the column's present width.
            const TSize text = MeasureCellText(c, r, false, 0);
            TSize graphic(0, 0);
            CellGraphicSize(realCol, r, graphic);
            // A merged cell is left out only in the direction it spans: one merged across columns
            // still counts for its row's height, and one merged across rows still counts for the
            // width.
            if (!IsXMergedCell(realCol, r))
                width = std::max(width, static_cast<int>(text.cx + graphic.cx + PaddingX + FXYOffset.x));
            int& height = heights[static_cast<size_t>(r - firstRow)];
            if (!IsYMergedCell(realCol, r))
                height = std::max(height, static_cast<int>(text.cy + graphic.cy + PaddingY + FXYOffset.y));
        }
        SetColWidths(c, ApplyMinMaxLimits(width, FMinColWidth, FMaxColWidth));
    }
    for (int r = firstRow; r < GetRowCount(); ++r) {
        const int height = heights[static_cast<size_t>(r - firstRow)];
        // A row for which nothing was needed keeps its height instead of collapsing to 0. In
        // grow-only mode only rows that really gain height are set.
        if (height > (FSizeGrowOnly ? GetRowHeights(r) : 0))
            SetRowHeights(r, ApplyMinMaxLimits(height, FMinRowHeight, FMaxRowHeight));
    }
}

void TAdvStringGrid::AutoFitColumns(bool DoFixedCells)
{
    if (GetColCount() == 0)
        return;
    // What the columns cannot have of the grid's width: the vertical scroll
    // bar while it shows, and the border.
    const bool vertBar = GetScrollBars() == ssVertical || GetScrollBars() == ssBoth;
    const bool barShows = FScrollBarAlways == saVert || FScrollBarAlways == saBoth ||
                          (vertBar && GetVisibleRowCount() + GetFixedRows() < GetRowCount());
    const int bar = barShows ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    const int border = GetBorderStyle() != bsSingle ? 0 : GetCtl3D() ? 4 : 2;
    // A single column has no proportions to share, so it simply takes the width less the scroll
    // bar and a small margin.
    if (GetColCount() < 2) {
        SetColWidths(0, GetWidth() - bar - 5);
        return;
    }

    const int first = DoFixedCells ? 0 : GetFixedCols();
    const int last = DoFixedCells ? GetColCount() - 1 : GetColCount() - FFixedRightCols - 1;
    if (last < first)
        return;
    // Columns outside the fitted range keep their widths, and what they occupy is taken from the
    // room to share.
    int width = GetWidth();
    if (!DoFixedCells)
        for (int c = 0; c < GetColCount(); ++c)
            if (c < first || c > last)
                width -= GetColWidths(c);
    int lines = 0;
    if (GetOptions().Contains(goVertLine))
        lines = GetGridLineWidth() * (GetColCount() - GetFixedCols() - FFixedRightCols);
    if (GetOptions().Contains(goFixedVertLine) && DoFixedCells)
        lines += GetFixedCols() + FFixedRightCols;

    const int count = last - first + 1;
    const int available = width - bar - border;
    int sum = 0;
    for (int c = first; c <= last; ++c)
        sum += GetColWidths(c);
    // The columns already fill the room, and scaling them again would only shift pixels between
    // them.
    if (sum == available)
        return;
    if (sum <= 0) {
        // Columns of no width have no proportions to keep: they share alike.
        for (int c = first; c <= last; ++c)
            SetColWidths(c, 1);
        sum = count;
    }

    // Every column keeps its share; the rounding rest goes where it shows least.
    const double factor = static_cast<double>(available - lines) / sum;
    double scaled = 0;
    for (int c = first; c <= last; ++c)
        scaled += std::nearbyint(GetColWidths(c) * factor);
    int newSum = 0;
    for (int c = first; c <= last; ++c) {
        // sum must stay the total of the old widths throughout this loop, since each column is
        // scaled from its old width just before that is overwritten.
        const int w = std::max(0, static_cast<int>(std::nearbyint(GetColWidths(c) * scaled / sum)));
        SetColWidths(c, w);
        newSum += w;
    }
    // Rounding can overshoot and make this negative: two columns of 1 sharing 3 pixels both become
    // 2, leaving -1, and the widest gives one back.
    int rest = width - (newSum + bar + border);
    // A rest larger than the number of columns is spread first: 7 over three columns gives each 2
    // and leaves 1.
    if (count >= 2 && rest > count) {
        for (int c = first; c <= last; ++c)
            SetColWidths(c, GetColWidths(c) + rest / count);
        rest %= count;
    }
    int widest = first;
    // The strict comparison lets the leftmost of equally wide columns take the rest.
    for (int c = first + 1; c <= last; ++c)
        if (GetColWidths(c) > GetColWidths(widest))
            widest = c;
    SetColWidths(widest, GetColWidths(widest) + rest);
}

void TAdvStringGrid::SizeToCols()
{
    int width = 0;
    for (int c = 0; c < GetColCount(); ++c)
        width += std::max(0, GetColWidths(c));
    SetClientWidth(width);
}

void TAdvStringGrid::SizeToRows()
{
    int height = 0;
    for (int r = 0; r < GetRowCount(); ++r)
        height += std::max(0, GetRowHeights(r));
    SetClientHeight(height);
}

void TAdvStringGrid::SizeToCells()
{
    const TScrollStyle bars = GetScrollBars();
    // The bars are taken away first so that they claim none of the client area while it is set to
    // the cells' total. The previous setting returns once both sizes are in place.
    SetScrollBars(ssNone);
    SizeToCols();
    SizeToRows();
    SetScrollBars(bars);
}
