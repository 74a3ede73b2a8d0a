// Cell contents over ranges: clearing, trimming and colouring, merging and
// splitting runs of equal cells, and the queries of the file writers.
#include "AdvGrid.h"
#include "AdvUtil.h"
#include <algorithm>

// --- clearing ---------------------------------------------------------------------------

void TAdvStringGrid::ClearRectCore(int ACol1, int ARow1, int ACol2, int ARow2, bool DisplayColumns)
{
    // The corners may come in either order. Negative starts are cut to 0, so columns -3..2 become
    // 0..2, while -5..-2 leaves 0..-2 and returns early. The far ends are not cut here: ClearAll
    // passes ends beyond the current counts on purpose, and other callers must bound them
    // themselves.
    const int left = std::max(std::min(ACol1, ACol2), 0);
    const int right = std::max(ACol1, ACol2);
    const int top = std::max(std::min(ARow1, ARow2), 0);
    const int bottom = std::max(ARow1, ARow2);
    if (left > right || top > bottom)
        return;
    // While the grid is being destroyed the objects and properties are still released, but the
    // texts, the repaints and the change event are skipped.
    const bool destroying = Destroying();
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) {
            // Properties and texts are kept by storage column. With DisplayColumns set, c is a
            // position on screen and must be translated first, so hidden columns inside the range
            // are passed over.
            const int col = DisplayColumns ? RealColIndex(c) : c;
            if (TCellProperties* props = PropertiesOf(col, r)) {
                // The slot is zeroed right after the object is freed, because the properties may
                // outlive this step, as they do when only texts are cleared, and would otherwise
                // keep a dangling pointer.
                if (FOwnsObjects && props->GetCellObject()) {
                    reinterpret_cast<TObject*>(props->GetCellObject())->Free();
                    props->SetCellObject(0);
                }
                if (!FClearTextOnly) {
                    if (FNilObjects)
                        SetRawObject(col, r, nullptr);
                    else
                        FreeCellPropertiesRange(col, r, col, r);
                }
            }
            // Cells that are already empty are not written again.
            if (!destroying && !GetRawCell(col, r).empty()) {
                SetRawCell(col, r, {});
                if (col != c)
                    RepaintCell(c, r);
            }
        }
    // In storage columns col equals c, so the loop above repaints nothing itself. With hidden
    // columns a storage index is not a screen position either, hence the repaint of the whole
    // grid.
    if (!DisplayColumns && FNumHidden > 0)
        Invalidate();
    // A clear of every cell the grid may hold leaves no properties anywhere,
    // unless it cleared the texts only.
    if (!FClearTextOnly && left == 0 && top == 0 && !DisplayColumns && right >= std::max(TotalColCount(), FMaxColCount) - 1 &&
        bottom >= std::max({GetRowCount(), FMaxRowCount, StoredRowCount()}) - 1 && NumHiddenRows() == 0)
        FHasCellProps = false;
    // The event reports its range in storage columns in both modes.
    if (!destroying)
        DoCellsChanged(TRect(DisplayColumns ? RealColIndex(left) : left, top,
                             DisplayColumns ? RealColIndex(right) : right, bottom));
}

void TAdvStringGrid::ClearRect(int ACol1, int ARow1, int ACol2, int ARow2)
{
    // FSaveHiddenCells decides how the columns are read: when set they are display columns and
    // hidden columns keep their contents, otherwise they are storage columns and hidden ones
    // inside the range are cleared too.
    ClearRectCore(ACol1, ARow1, ACol2, ARow2, FSaveHiddenCells);
}

namespace {

bool Empty(const TAdvStringGrid* grid)
{
    return grid->GetRowCount() == 0 || grid->GetColCount() == 0;
}

} // namespace

void TAdvStringGrid::ClearRows(int RowIndex, int RCount)
{
    // A count of zero or less has to stop here, because ClearRectCore swaps reversed corners: row
    // 5 with count 0 would give 5..4 and clear rows 4 and 5.
    if (Empty(this) || RCount <= 0)
        return;
    // Passes storage columns up to the total count, so a cleared row loses its hidden cells as
    // well, whatever FSaveHiddenCells says.
    ClearRectCore(0, RowIndex, TotalColCount() - 1, RowIndex + RCount - 1, false);
}

void TAdvStringGrid::ClearCols(int ColIndex, int CCount)
{
    if (Empty(this) || CCount <= 0)
        return;
    ClearRect(ColIndex, 0, ColIndex + CCount - 1, GetRowCount() - 1);
}

void TAdvStringGrid::ClearNormalRows(int RowIndex, int RCount)
{
    if (Empty(this) || RCount <= 0)
        return;
    ClearRect(GetFixedCols(), RowIndex, TotalColCount() - FFixedRightCols - 1, RowIndex + RCount - 1);
}

void TAdvStringGrid::ClearNormalCols(int ColIndex, int CCount)
{
    if (Empty(this) || CCount <= 0)
        return;
    // Fixed rows and footers stay: with 20 rows, 2 of them fixed and 1 footer, rows 2..18 are
    // cleared.
    ClearRect(ColIndex, GetFixedRows(), ColIndex + CCount - 1, GetRowCount() - FFixedFooters - 1);
}

void TAdvStringGrid::ClearNormalCells()
{
    if (Empty(this))
        return;
    // The nodes live in column 0: they go only when it is a normal column.
    if (GetFixedCols() == 0)
        RemoveAllNodes();
    ClearRect(GetFixedCols(), GetFixedRows(), TotalColCount() - FFixedRightCols - 1,
              GetRowCount() - FFixedFooters - 1);
}

void TAdvStringGrid::ClearSelection()
{
    // A disjunct selection is a list of rows or columns, not one rectangle, so each entry is
    // cleared by itself with a count of 1 and the rectangle below is not used.
    if (FMouseActions->GetDisjunctRowSelect()) {
        for (int r : SelectedNormalRows(true))
            ClearRows(r, 1);
        return;
    }
    if (FMouseActions->GetDisjunctColSelect()) {
        for (int c : SelectedNormalCols(true))
            ClearCols(c, 1);
        return;
    }
    // The selection is what the user sees: display columns.
    const TGridRect sel = GetSelection();
    // The selection is checked and cut to the grid here because ClearRectCore does not limit the
    // right and bottom ends.
    if (sel.Left >= GetColCount() || sel.Top >= GetRowCount())
        return;
    ClearRectCore(sel.Left, sel.Top, std::min<int>(sel.Right, GetColCount() - 1),
                  std::min<int>(sel.Bottom, GetRowCount() - 1), true);
}

void TAdvStringGrid::Clear()
{
    if (Empty(this))
        return;
    // Nodes are removed before the clear, since they are held in the properties of column 0, which
    // the clear may release.
    RemoveAllNodes();
    ClearRectCore(0, 0, TotalColCount() - 1, GetRowCount() - 1, false);
    FIncrSearchText.clear();
}

void TAdvStringGrid::ClearAll()
{
    if (Destroying())
        return;
    RemoveAllNodes();
    // Rows a load or a lower count cut off are cleared too: a higher count
    // shows them again.
    ClearRectCore(0, 0, std::max(FMaxColCount, TotalColCount()) - 1,
                  std::max({FMaxRowCount, GetRowCount(), StoredRowCount()}) - 1, false);
    FIncrSearchText.clear();
    // The grid items keep their number of strings; each string is only blanked.
    for (int i = 0; i < FGridItems->Count(); ++i) {
        TStrings* items = FGridItems->Item(i)->GetItems();
        for (int c = 0; c < items->Count(); ++c)
            items->Put(c, {});
    }
}

// --- trimming and colouring -----------------------------------------------------------------

void TAdvStringGrid::TrimRect(int ACol1, int ARow1, int ACol2, int ARow2)
{
    for (int r = std::max(ARow1, 0); r <= ARow2; ++r)
        for (int c = std::max(ACol1, 0); c <= ACol2; ++c) {
            // The loop counts columns as the caller passes them; reading and writing both use the
            // translated storage column.
            const int col = StorageCol(c);
            const String text = GetRawCell(col, r);
            const String trimmed = Trim(text);
            if (trimmed != text)
                SetRawCell(col, r, trimmed);
        }
}

void TAdvStringGrid::TrimColumn(int ACol)
{
    TrimRect(ACol, 0, ACol, GetRowCount() - 1);
}

void TAdvStringGrid::TrimRow(int ARow)
{
    TrimRect(0, ARow, GetColCount() - 1, ARow);
}

void TAdvStringGrid::TrimAll()
{
    TrimRect(0, 0, GetColCount() - 1, GetRowCount() - 1);
}

void TAdvStringGrid::ColorRect(int ACol1, int ARow1, int ACol2, int ARow2, TColor AColor)
{
    // The range is cut to the grid on all sides. Columns run up to the total count, so hidden ones
    // can be coloured too.
    for (int r = std::max(ARow1, 0); r <= std::min(ARow2, GetRowCount() - 1); ++r)
        for (int c = std::max(ACol1, 0); c <= std::min(ACol2, TotalColCount() - 1); ++c)
            GetCellProperties(c, r)->SetBrushColor(AColor);
}

// --- merging runs of equal cells --------------------------------------------------------------

void TAdvStringGrid::MergeColumnCells(int ColIndex, bool MainMerge)
{
    if (ColIndex < 0 || ColIndex >= TotalColCount())
        return;
    // The loop goes one step past the last normal row, so that a run reaching the end is closed
    // like the others. With fixed row 0 and texts A A B B B in rows 1..5, r = 3 merges rows 1..2
    // and r = 6, the end, merges rows 3..5.
    const int end = GetRowCount() - FFixedFooters;
    int runStart = GetFixedRows();
    for (int r = GetFixedRows() + 1; r <= end; ++r) {
        // The test r < end comes first so that the extra step never reads a footer or a row past
        // the grid. Without MainMerge equal texts are not enough: RowSpanIdentical must also
        // accept the two rows.
        const bool continues = r < end && GetRawCell(ColIndex, r) == GetRawCell(ColIndex, r - 1) &&
                               (MainMerge || RowSpanIdentical(r - 1, r));
        if (continues)
            continue;
        if (r - runStart >= 2)
            MergeCells(ColIndex, runStart, 1, r - runStart);
        runStart = r;
    }
}

void TAdvStringGrid::MergeRowCells(int RowIndex, bool MainMerge)
{
    if (RowIndex < 0 || RowIndex >= GetRowCount())
        return;
    // Works like MergeColumnCells, but walks display columns and translates each to storage, so
    // two cells that are neighbours on screen can join across a hidden column.
    const int end = GetColCount() - FFixedRightCols;
    int runStart = GetFixedCols();
    for (int c = GetFixedCols() + 1; c <= end; ++c) {
        const bool continues = c < end &&
                               GetRawCell(RealColIndex(c), RowIndex) == GetRawCell(RealColIndex(c - 1), RowIndex) &&
                               (MainMerge || ColSpanIdentical(RealColIndex(c - 1), RealColIndex(c)));
        if (continues)
            continue;
        if (c - runStart >= 2) {
            // The width is measured in storage columns. If display columns 1..3 are storage
            // columns 1, 3 and 4, the merge starts at 1 and is 4 wide, taking in hidden column 2.
            const int first = RealColIndex(runStart);
            MergeCells(first, RowIndex, RealColIndex(c - 1) - first + 1, 1);
        }
        runStart = c;
    }
}

void TAdvStringGrid::SplitColumnCells(int ColIndex)
{
    for (int r = 0; r < GetRowCount() - FFixedFooters - 1;) {
        // A span counts the cells beyond the base cell, so 0 means not merged downwards. Base and
        // span are read before SplitCells undoes them. A base at row 2 with span 2 covers rows
        // 2..4, and the loop goes on at row 5.
        const TPoint span = CellSpan(ColIndex, r);
        if (span.y > 0) {
            const TPoint base = BaseCell(ColIndex, r);
            SplitCells(ColIndex, r);
            r = base.y + span.y + 1;
        } else {
            ++r;
        }
    }
}

void TAdvStringGrid::SplitAllColumnCells()
{
    for (int c = 0; c < GetColCount(); ++c)
        SplitColumnCells(c);
}

void TAdvStringGrid::MergeListedColumns()
{
    // The first listed column merges on its texts alone; the later ones must also pass
    // RowSpanIdentical.
    for (int i = 0; i < FMergedColumns->Count(); ++i)
        MergeColumnCells(FMergedColumns->GetItem(i), i == 0);
}

void TAdvStringGrid::SplitRowCells(int RowIndex)
{
    for (int c = 0; c < TotalColCount() - FFixedRightCols - 1;) {
        const TPoint span = CellSpan(c, RowIndex);
        if (span.x > 0) {
            const TPoint base = BaseCell(c, RowIndex);
            SplitCells(c, RowIndex);
            c = base.x + span.x + 1;
        } else {
            ++c;
        }
    }
}

void TAdvStringGrid::SplitAllCells()
{
    // Splitting one cell of a merged range frees the whole range, so IsMergedCell is asked again
    // at each cell instead of being collected beforehand.
    for (int r = 0; r < GetRowCount(); ++r)
        for (int c = 0; c < TotalColCount(); ++c)
            if (IsMergedCell(c, r))
                SplitCells(c, r);
}

void TAdvStringGrid::MergeCols(int ColIndex1, int ColIndex2, const String& Separator)
{
    if (ColIndex1 == ColIndex2 || ColIndex1 < 0 || ColIndex2 < 0 || ColIndex1 >= TotalColCount() ||
        ColIndex2 >= TotalColCount())
        return;
    // Header rows are left out, so the first column keeps its own header. Trim removes a separator
    // of blanks when one side is empty: "Ann" + " " + "" becomes "Ann". The joining must be
    // finished before the second column is removed.
    for (int r = GetFixedRows(); r < GetRowCount(); ++r)
        SetRawCell(ColIndex1, r, Trim(GetRawCell(ColIndex1, r) + Separator + GetRawCell(ColIndex2, r)));
    // Both columns' texts live on only inside the joined ones: putting an
    // old text back would lose the other column's part.
    DropColumnChanges(ColIndex1);
    RemoveCols(ColIndex2, 1);
}

// --- queries ----------------------------------------------------------------------------

TRect TAdvStringGrid::FindUsedCellRange()
{
    // Starts inside out, so the first non-empty cell sets all four sides. The result is in display
    // columns with right and bottom inclusive; a grid without any text gives a default rectangle.
    TRect used(GetColCount(), GetRowCount(), -1, -1);
    for (int r = 0; r < GetRowCount(); ++r)
        for (int c = 0; c < GetColCount(); ++c)
            if (!GetRawCell(RealColIndex(c), r).empty()) {
                used.left = std::min<LONG>(used.left, c);
                used.top = std::min<LONG>(used.top, r);
                used.right = std::max<LONG>(used.right, c);
                used.bottom = std::max<LONG>(used.bottom, r);
            }
    return used.right < 0 ? TRect() : used;
}

bool TAdvStringGrid::IsCell(const String& SubStr, int& ACol, int& ARow)
{
    // The shown columns only, each read from its storage column: storage
    // columns 0 .. ColCount - 1 would take in a hidden column and miss the
    // last shown ones.
    for (int r = 0; r < GetRowCount(); ++r)
        for (int c = 0; c < GetColCount(); ++c)
            if (const int col = RealColIndex(c); GetRawCell(col, r) == SubStr) {
                // The match is on the whole text, not a part of it, and the first hit row by row
                // wins. The column handed back is a storage column; both results stay untouched
                // when nothing matches.
                ACol = col;
                ARow = r;
                return true;
            }
    return false;
}

bool TAdvStringGrid::IsWideCell(int ACol, int ARow)
{
    // In a merged range the text is read from the base cell.
    const TPoint base = BaseCell(ACol, ARow);
    return IsPackedWideText(GetRawCell(base.x, base.y));
}

String TAdvStringGrid::GetCellWideText(int ACol, int ARow)
{
    return UnpackWideText(GetCellText(ACol, ARow));
}

void TAdvStringGrid::SetCellWideText(int ACol, int ARow, const String& Value)
{
    SetCellText(ACol, ARow, PackWideText(Value));
}

void TAdvStringGrid::InvalidateCellRange(const TGridRect& R)
{
    if (!HandleAllocated())
        return;
    const TRect first = CellRect(R.Left, R.Top);
    const TRect last = CellRect(R.Right, R.Bottom);
    // When one corner has no rectangle on screen, the other one alone is repainted; with both
    // present the area spans them.
    TRect area = first.IsEmpty() ? last : first;
    if (!first.IsEmpty() && !last.IsEmpty())
        area = TRect(std::min(first.left, last.left), std::min(first.top, last.top), std::max(first.right, last.right),
                     std::max(first.bottom, last.bottom));
    if (!area.IsEmpty())
        ::InvalidateRect(GetHandle(), &area, FALSE);
}

// --- the range the file writers save ------------------------------------------------------

int TAdvStringGrid::SaveStartCol() const
{
    // The start, end and count functions must test the same flags and agree: count = end - start +
    // 1. With 10 columns, 1 fixed on the left and 1 on the right, the range is 1..8 with count 8,
    // or 0..9 with count 10 when fixed cells are saved.
    return FSaveFixedCells || FSaveFixedCols ? 0 : GetFixedCols();
}

int TAdvStringGrid::SaveEndCol() const
{
    return FSaveFixedCells || FSaveFixedCols ? GetColCount() - 1 : GetColCount() - FFixedRightCols - 1;
}

int TAdvStringGrid::SaveColCount() const
{
    return FSaveFixedCells || FSaveFixedCols ? GetColCount() : GetColCount() - GetFixedCols() - FFixedRightCols;
}

int TAdvStringGrid::SaveStartRow() const
{
    return FSaveFixedCells || FSaveFixedRows ? 0 : GetFixedRows();
}

int TAdvStringGrid::SaveEndRow() const
{
    // The end is inclusive. With 20 rows, 2 fixed and 1 footer it is 18, and SaveRowCount gives 17
    // for rows 2..18.
    return FSaveFixedCells || FSaveFixedRows ? GetRowCount() - 1 : GetRowCount() - FFixedFooters - 1;
}

int TAdvStringGrid::SaveRowCount() const
{
    return FSaveFixedCells || FSaveFixedRows ? GetRowCount() : GetRowCount() - GetFixedRows() - FFixedFooters;
}
