// Clipboard paste: the grid's own cell stream, rich text or a text block at
// a cell, growing the grid where allowed, with per-cell events and one undo
// step per paste, which takes out again the rows and columns the paste
// added (the history puts back what it can record, the texts; the pasted
// text is still where it came from); and the smart fill of a larger
// selection (one value everywhere, a date, decimal or integer series, a
// repeated line).
//
// Foreign blocks are not trusted: a cell stream is read whole before the
// grid grows or gains rows, so a corrupt or foreign block changes nothing;
// rich text is read up to its zero byte or the block's end, whichever comes
// first.
#include "AdvGrid.h"
#include "UndoSequence.h"
#include "AdvUtil.h"
#include "Clipbrd.h"
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

// Orders the corners so that Left <= Right and Top <= Bottom. The area computed from S, the upward
// loops and the use of S.Left and S.Top as the paste origin all depend on it.
TGridRect Normalised(const TGridRect& R)
{
    return {std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::max(R.Left, R.Right),
            std::max(R.Top, R.Bottom)};
}

UINT RichTextFormat()
{
    // Windows returns the same number for the same format name, so the registration is done once,
    // on first use, and kept.
    static const UINT format = RegisterClipboardFormatW(L"Rich Text Format");
    return format;
}

// The lines of a text block: each ends at a CR, and one LF right after it
// belongs to the break; a lone LF stays in its line. The part after a final
// break is the last, empty, line.
std::vector<String> BlockLines(const String& Text)
{
    std::vector<String> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t cr = Text.find(L'\r', start);
        // The rest is added even when it is empty, so the result has at least one line and callers
        // may use lines.back() without a check. An empty text gives one empty line; a CR LF gives
        // "a" and "".
        if (cr == String::npos) {
            lines.push_back(Text.substr(start));
            return lines;
        }
        lines.push_back(Text.substr(start, cr - start));
        start = cr + 1;
        if (start < Text.size() && Text[start] == L'\n')
            ++start;
    }
}

// Returns one field more than the line has tabs, so an empty line still gives one empty field and
// clears the cell it lands on. Empty fields between tabs are kept, which holds later fields in
// their columns.
std::vector<String> LineFields(const String& Line)
{
    std::vector<String> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = Line.find(L'\t', start);
        if (tab == String::npos) {
            fields.push_back(Line.substr(start));
            return fields;
        }
        fields.push_back(Line.substr(start, tab - start));
        start = tab + 1;
    }
}

// A field as the text block's writer quoted it: a field holding a line
// break (LF, or the vertical tab of the spreadsheet layout) loses its
// enclosing quotes, and each vertical tab is a CR LF again.
String DecodeField(String F)
{
    // A field without a line break is returned as it is, so quotes that belong to ordinary text
    // survive.
    if (F.find(L'\n') == String::npos && F.find(L'\v') == String::npos)
        return F;
    if (!F.empty() && F.front() == L'"')
        F.erase(0, 1);
    // The opening quote is already gone, so a first remaining quote at the very end is the closing
    // one. For example, "a VT b" in quotes becomes a, CR LF, b.
    const std::size_t quote = F.find(L'"');
    if (quote != String::npos && quote + 1 == F.size())
        F.erase(quote);
    VTToCRLF(F);
    return F;
}

// A rich-text block: its 8-bit text up to the first zero byte or the block's end.
bool ReadRichTextBlock(HANDLE Data, String& Text)
{
    // The block stays locked until the return, which covers the scan and the copy into Text.
    TGlobalLock lock(Data);
    const auto* bytes = static_cast<const char*>(lock.Data());
    if (!bytes)
        return false;
    const std::size_t size = lock.Size();
    // The search is bounded by the block size because the data need not contain a zero byte.
    // Without one, the whole block is taken.
    const auto* end = static_cast<const char*>(std::memchr(bytes, 0, size));
    Text = AnsiToWide(AnsiString(bytes, end ? static_cast<std::size_t>(end - bytes) : size));
    return true;
}

} // namespace

// --- hooks -----------------------------------------------------------------------------------

void TAdvStringGrid::WriteCellValue(int ACol, int ARow, const String& Value)
{
    // With FSaveHiddenCells set, ACol already is a real column index and must not be mapped again;
    // otherwise it is a display position.
    const int RC = FSaveHiddenCells ? ACol : RealColIndex(ACol);
    // A cell that keeps its text is no change: a paste of what the cells
    // hold leaves no undo step that does nothing.
    if (TAdvGridUndoRedo* undo = GetUndoRedo())
        if (const String old = GetCellText(RC, ARow); old != Value)
            undo->RegisterChange(RC, ARow, old, Value);
    // A check box cell takes a state instead of a text: exactly FCheckTrue checks it, and any
    // other value unchecks it.
    if (HasCheckBox(RC, ARow) && !IsDataCheckBoxColumn(RC))
        SetCheckBoxState(RC, RealRowIndex(ARow), Value == FCheckTrue);
    else
        SetCellText(RC, ARow, Value);
    if (RC != ACol)
        RepaintCell(ACol, ARow);
}

// Only the rows of Rect matter here; the source point and the operation are ignored. Both row
// bounds are inclusive, so a rectangle whose Bottom lies above its Top marks nothing.
void TAdvStringGrid::MarkPastedRowsModified(TPoint, const TGridRect& Rect, TClipOperation)
{
    if (!FShowModified->GetEnabled())
        return;
    for (int r = Rect.Top; r <= Rect.Bottom; ++r)
        SetRowModified(RealRowIndex(r), true);
}

bool TAdvStringGrid::AllowsFormattedClipboard() { return FNavigation->GetAllowFmtClipboard(); }

// --- pasting at a cell --------------------------------------------------------------------

int TAdvStringGrid::PasteClipboardAt(int ACol, int ARow, int& Cols, int& Rows)
{
    Cols = 0;
    Rows = 0;
    // While rows are hidden or taken out so that no normal row is shown,
    // the title rows stay the title rows: nothing is pasted onto them.
    if (FHiddenFixedRows >= 0 && GetRowCount() <= GetFixedRows())
        return 0;
    TClipboard* clipboard = Clipboard();
    const UINT cellsFormat = AdvGrid_CellsClipboardFormat();
    if (AllowsFormattedClipboard() && cellsFormat && clipboard->HasFormat(static_cast<Word>(cellsFormat))) {
        // GetClipboardData needs an open clipboard. The scope exit then closes it and calls
        // AfterPaste on each way out of this branch, including the early returns and an exception.
        clipboard->Open();
        const TScopeExit close([this, clipboard] {
            clipboard->Close();
            AfterPaste();
        });
        BeforePaste();
        TOwned<TMemoryStream> stream(New<TMemoryStream>());
        {
            TGlobalLock lock(GetClipboardData(cellsFormat));
            if (!lock.Data())
                return 0;
            // The block is copied into a stream of its own, so the global memory is unlocked again
            // before the grid is changed.
            stream->Write(lock.Data(), static_cast<int>(lock.Size()));
        }
        // Writing left the position at the end; reading has to start at the beginning.
        stream->SetPosition(0);
        const bool colGrow = FNavigation->GetAllowClipboardColGrow();
        const bool rowGrow = FNavigation->GetAllowClipboardRowGrow();
        const bool insert = FNavigation->GetClipboardPasteAction() == paInsert;
        int blockCols = 0, blockRows = 0;
        Integer source = 0;
        bool read = false;
        try {
            // The callback receives the size of the block and makes room for it. It also sets
            // read, which tells the handler below whether a failure came before or after the grid
            // could have changed.
            PasteBinStreamAt(TPoint(ACol, ARow), stream.get(), [&](int C, int R, Integer ID) {
                read = true;
                blockCols = C;
                blockRows = R;
                source = ID;
                if (!colGrow && !rowGrow && !insert)
                    return;
                // With 5 columns, a block 3 wide pasted at column 3 needs 3 + 3 = 6 columns, so
                // the grid grows to 6.
                if (colGrow && C + ACol >= GetColCount())
                    GrowColsRecorded(C + ACol);
                if (rowGrow && R + ARow >= GetRowCount()) {
                    const int oldCount = GetRowCount();
                    SetRowCount(R + ARow);
                    // The difference in the row count is recorded, not the requested number, so
                    // undo takes out just the rows that were really added.
                    RecordRowsAdded(oldCount, GetRowCount() - oldCount);
                }
                Cols = GetColCount();
                Rows = GetRowCount();
                if (insert && R > 0) {
                    const int oldCount = GetRowCount();
                    // Inserting at ARow moves the existing rows down, so the block lands on new
                    // rows instead of overwriting old ones.
                    InsertRows(ARow, R);
                    RecordRowsAdded(ARow, GetRowCount() - oldCount);
                }
            });
        } catch (const Exception&) {
            // A block that cannot be read whole is none of ours: nothing pasted.
            if (read)
                throw;
            return 0;
        }
        const Integer self = HandleAllocated() ? static_cast<Integer>(reinterpret_cast<LONG_PTR>(GetHandle())) : 0;
        // Both corners are inclusive, hence the minus one. If the callback never ran, the size is
        // 0 and no row is marked.
        const TGridRect pasted{ACol, ARow, ACol + blockCols - 1, ARow + blockRows - 1};
        MarkPastedRowsModified(source == self ? FClipTopLeft : TPoint(-1, -1), pasted, FClipLastOp);
        return blockCols * blockRows;
    }

    const UINT rtf = RichTextFormat();
    if (FNavigation->GetAllowRTFClipboard() && clipboard->HasFormat(static_cast<Word>(rtf))) {
        String text;
        bool read = false;
        {
            // The clipboard is open only while the block is read; it is closed again before the
            // cell is written.
            clipboard->Open();
            const TScopeExit close([clipboard] { clipboard->Close(); });
            if (HANDLE data = GetClipboardData(rtf))
                read = ReadRichTextBlock(data, text);
        }
        if (read && IsEditable(RealColIndex(ACol), ARow))
            WriteCellValue(ACol, ARow, text);
        // Rich text reports a size of one by one but returns 0 cells. The smart fill therefore
        // skips its single value and series steps and, in a selection of several rows and columns,
        // uses Rows == 1 to paste into each further row.
        Cols = 1;
        Rows = 1;
        return 0;
    }

    if (clipboard->HasFormat(CF_TEXT) || clipboard->HasFormat(CF_UNICODETEXT)) {
        const String text = clipboard->GetAsText();
        if (!text.empty())
            return PasteTextAt(ACol, ARow, text, Cols, Rows);
    }
    return 0;
}

// Walks the text line by line and field by field, with R and C as the target cell. Both advance
// even when a cell is read-only, vetoed or outside the grid, so the remaining fields keep their
// places. The returned count includes such skipped fields as well.
int TAdvStringGrid::PasteTextAt(int ACol, int ARow, const String& Text, int& Cols, int& Rows)
{
    Cols = 0;
    Rows = 0;
    if (FHiddenFixedRows >= 0 && GetRowCount() <= GetFixedRows())
        return 0;
    const bool always = FNavigation->GetAllowClipboardAlways();
    // FEditDisable: the selection grip fills cells also without goEditing.
    if (ACol < 0 || ARow < 0 ||
        !(GetOptions().Contains(goEditing) || always || FMouseActions->GetRangeSelectAndEdit() || FEditDisable))
        return 0;
    // When hidden columns count in the indexes, the column limit rises by their number. With 5
    // shown and 2 hidden columns, C = 7 is the first index outside, and the grid grows to 7 + 1 -
    // 2 = 6 shown columns.
    const int H = FSaveHiddenCells ? NumHiddenColumns() : 0;
    const bool colGrow = FNavigation->GetAllowClipboardColGrow();
    const bool rowGrow = FNavigation->GetAllowClipboardRowGrow();
    const bool insert = FNavigation->GetClipboardPasteAction() == paInsert;
    TAdvGridUndoRedo* undo = GetUndoRedo();
    // Must stand before the first insertion, growth or write, so that all of them fall into the
    // same undo step; it ends when the method returns.
    const TUndoSequence step(undo);

    int count = 0;
    int right = ACol, bottom = ARow;
    bool written = false;
    int R = ARow;
    const std::vector<String> lines = BlockLines(Text);
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const String& L = lines[li];
        const bool lastLine = li + 1 == lines.size();
        ++Rows;
        ImportNotification(FPasteAll ? 1 : 3, R);
        // Each line that holds text gets a fresh row just before its fields are written; an empty
        // line inserts none.
        if (!L.empty() && insert) {
            const int oldCount = GetRowCount();
            InsertRows(R, 1);
            RecordRowsAdded(R, GetRowCount() - oldCount);
        }
        const std::vector<String> fields = LineFields(L);
        if (fields.size() > 1)
            Cols = static_cast<int>(fields.size());
        int C = ACol;
        for (std::size_t fi = 0; fi < fields.size(); ++fi) {
            // Counted before the check below, so the empty remainder after a final break counts
            // too: a CR LF b CR LF returns 3. The repetition in SmartPaste works with N - 1 for
            // this reason.
            ++count;
            // The empty remainder after a final line break is no cell.
            if (lastLine && L.empty() && li > 0)
                break;
            if (colGrow && C >= GetColCount() + H)
                GrowColsRecorded(C + 1 - H);
            // Tested after the possible growth, so a field for which no column could be added is
            // passed over rather than written outside the grid.
            const bool inside = C < GetColCount() + H && R < GetRowCount();
            if (inside && (always || IsEditable(RealColIndex(C), R))) {
                String F = DecodeField(fields[fi]);
                bool allow = true;
                const bool wide = IsPackedWideText(F);
                String W;
                if (wide) {
                    // The handler sees and may change the unpacked text. It is packed again
                    // afterwards, so F carries the change into the cell.
                    W = UnpackWideText(F);
                    if (OnClipboardBeforePasteWideCell)
                        OnClipboardBeforePasteWideCell(this, C, R, W, allow);
                    F = PackWideText(W);
                } else if (OnClipboardBeforePasteCell)
                    OnClipboardBeforePasteCell(this, C, R, F, allow);
                // A veto leaves the cell alone, fires no event after the paste, and keeps the cell
                // out of the changed rectangle.
                if (allow) {
                    WriteCellValue(C, R, F);
                    written = true;
                    right = std::max(right, C);
                    bottom = std::max(bottom, R);
                    if (wide) {
                        if (OnClipboardAfterPasteWideCell)
                            OnClipboardAfterPasteWideCell(this, C, R, W);
                    } else if (OnClipboardAfterPasteCell)
                        OnClipboardAfterPasteCell(this, C, R, F);
                }
            }
            ++C;
        }
        // The next line goes one row down when more text follows.
        const bool moreText = li + 2 < lines.size() || (li + 2 == lines.size() && !lines.back().empty());
        if (moreText) {
            ++R;
            const bool fixedLast = FFloatingFooter->GetVisible() &&
                                   FFloatingFooter->GetFooterStyle() == fsFixedLastRow;
            // A footer in the fixed last row must not receive pasted text, so the grid already
            // grows when R reaches that row: with 10 rows the limit is 9 instead of 10.
            const int limit = fixedLast ? GetRowCount() - 1 : GetRowCount();
            if (R == limit && rowGrow) {
                SetRowCount(GetRowCount() + 1);
                RecordRowsAdded(GetRowCount() - 1, 1);
            }
        }
    }
    // For text ending in a break, this takes the empty remainder off again: three lines counted
    // for a CR LF b CR LF become two rows.
    --Rows;
    MarkPastedRowsModified(FClipTopLeft, {ACol, ARow, right, bottom}, FClipLastOp);
    if (written)
        DoCellsChanged(TRect(RealColIndex(ACol), ARow, RealColIndex(right), bottom));
    return count;
}

TPoint TAdvStringGrid::MeasurePastedText(const String& Text)
{
    const std::vector<String> lines = BlockLines(Text);
    int cols = 0;
    int empty = 0;
    for (const String& line : lines) {
        // The widest line decides: its tabs plus one. An empty line still counts as one column.
        cols = std::max(cols, static_cast<int>(std::count(line.begin(), line.end(), L'\t')) + 1);
        if (line.empty())
            ++empty;
    }
    const int breaks = static_cast<int>(lines.size()) - 1;
    return TPoint(cols, breaks - empty);
}

// --- the entry points ----------------------------------------------------------------------

void TAdvStringGrid::PasteFromClipboard()
{
    ImportNotification(0, -1);
    FPasteAll = true;
    int Cols = 0, Rows = 0;
    const int left = SaveStartCol(), top = SaveStartRow();
    PasteClipboardAt(left, top, Cols, Rows);
    ImportNotification(2, -1);
    DoClipboardPasteDone({left, top, left + Cols, top + Rows});
    RecalcAllFooters();
}

void TAdvStringGrid::PasteSelectionFromClipboard()
{
    ImportNotification(0, -1);
    FPasteAll = false;
    // Comes before the selection is read, so that S covers merged cells as a whole.
    ExtendSelectionToMergedCells();
    const TGridRect S = Normalised(GetSelection());
    // With row selection, the paste starts at the first column that is not fixed.
    const int left = GetOptions().Contains(goRowSelect) ? GetFixedCols() : S.Left;
    int Cols = 0, Rows = 0;
    const int N = PasteClipboardAt(left, S.Top, Cols, Rows);
    if (!FNavigation->GetAllowSmartClipboard()) {
        DoClipboardPasteDone({S.Left, S.Top, S.Left + Cols, S.Top + Rows});
        RecalcAllFooters();
        return;
    }
    // The number of selected cells: rows 2 to 4 and columns 1 to 2 give 3 * 2 = 6. The smart fill
    // runs only when the paste delivered fewer than that.
    const int A = (S.Bottom - S.Top + 1) * (S.Right - S.Left + 1);
    if (N >= A)
        return;
    // SmartPaste makes the matching AfterPaste call itself once the single value fill is over, so
    // the two calls have to stay paired across both methods.
    BeforePaste();
    // False means that a series was filled and its cell change already reported, so the steps
    // below are skipped.
    if (!SmartPaste(S, N, Cols, Rows))
        return;
    ImportNotification(2, -1);
    const TGridRect sel = GetSelection();
    DoCellsChanged(TRect(sel.Left, sel.Top, sel.Right, sel.Bottom));
    DoClipboardPasteDone(sel);
    RecalcAllFooters();
}

// Works from what the first paste left in the grid, not from the clipboard text, so changes made
// by event handlers carry over into the fill. N, Cols and Rows are the results of that paste. Only
// the last step, for selections of several rows and columns, reads the clipboard again.
bool TAdvStringGrid::SmartPaste(const TGridRect& S, int N, int Cols, int Rows)
{
    const bool always = FNavigation->GetAllowClipboardAlways();
    auto editable = [&](int C, int R) { return IsEditable(RealColIndex(C), R); };
    // One cell of a fill: the event, the write when allowed, the marking.
    // Returns whether the cell was written.
    auto fillCell = [&](int C, int R, String V, bool markAlways) {
        // The first cell is the source of the fill and went through the paste already, so its
        // events are not fired a second time.
        const bool first = C == S.Left && R == S.Top;
        bool allow = true;
        if (!first && OnClipboardBeforePasteCell)
            OnClipboardBeforePasteCell(this, C, R, V, allow);
        if (allow)
            WriteCellValue(C, R, V);
        // With markAlways, a vetoed cell is still marked as modified and still gets its event
        // after the paste.
        if (allow || markAlways) {
            MarkPastedRowsModified(FClipTopLeft, {C, R, C, R}, coCopy);
            if (!first && OnClipboardAfterPasteCell)
                OnClipboardAfterPasteCell(this, C, R, V);
        }
        return allow;
    };

    const bool severalCells = S.Left != S.Right || S.Top != S.Bottom;
    if (N == 1 && severalCells) {
        const int RC = RealColIndex(S.Left);
        String V = GetCellText(RC, S.Top);
        // The state of a check box is turned into the text that WriteCellValue compares with
        // FCheckTrue, so the other cells take over the state.
        if (HasCheckBox(RC, S.Top)) {
            bool checked = false;
            GetCheckBoxState(RC, S.Top, checked);
            V = checked ? FCheckTrue : FCheckFalse;
        }
        for (int C = S.Left; C <= S.Right; ++C)
            for (int R = S.Top; R <= S.Bottom; ++R)
                if (always || editable(C, R))
                    fillCell(C, R, V, true);
    }
    AfterPaste();

    const bool singleCol = S.Left == S.Right;
    const bool singleRow = S.Top == S.Bottom;
    if (N > 1 && (singleCol || singleRow)) {
        // The first two cells along the selection define the series: the first is the start value,
        // and the difference between them is the step.
        const String T1 = GetCellText(RealColIndex(S.Left), S.Top);
        const String T2 = singleCol ? GetCellText(RealColIndex(S.Left), S.Top + 1)
                                    : GetCellText(RealColIndex(S.Left + 1), S.Top);
        auto isDate = [](const String& T) {
            return HasDateSeparators(T) || T.find(GetTimeSeparatorChar()) != String::npos;
        };
        const wchar_t decimal = GetDecimalSeparatorChar();
        Int64 i1 = 0, i2 = 0;
        bool series = true;
        // Every cell of S in order: column by column, row by row.
        auto forCells = [&](const std::function<bool(int C, int R)>& Visit) {
            for (int C = S.Left; C <= S.Right; ++C)
                for (int R = S.Top; R <= S.Bottom; ++R)
                    if (!Visit(C, R))
                        return;
        };
        if (isDate(T1) && isDate(T2)) {
            TDateTime d1 = 0, d2 = 0;
            if (TryStrToDateTime(T1, d1) && TryStrToDateTime(T2, d2)) {
                Word y1, m1, dd1, y2, m2, dd2;
                DecodeDate(d1, y1, m1, dd1);
                DecodeDate(d2, y2, m2, dd2);
                // The differences are signed and may point in opposite directions: December to
                // January of the next year gives dY = 1 and dM = -11. From 15 January to 15
                // February dM is 1 while delta is 31 days, so StepDate receives both views of the
                // step.
                const int dY = y2 - y1, dM = m2 - m1, dD = dd2 - dd1;
                const double delta = d2 - d1;
                const bool dateOnly = HasDateSeparators(T1);
                TDateTime value = d1;
                forCells([&](int C, int R) {
                    if (editable(C, R))
                        fillCell(C, R, dateOnly ? DateToStr(value) : TimeToStr(value), true);
                    // A step to a day its month lacks ends the series.
                    try {
                        // The value advances for read-only cells too, so the cells after them keep
                        // their place in the series.
                        value = StepDate(dY, dM, dD, value, delta);
                    } catch (const EConvertError&) {
                        return false;
                    }
                    return true;
                });
            }
        } else if (T1.find(decimal) != String::npos || T2.find(decimal) != String::npos) {
            double f1 = 0, f2 = 0;
            if (TryStrToFloat(T1, f1) && TryStrToFloat(T2, f2)) {
                // One decimal separator in either text is enough: with a point as separator, 1.5
                // and 2 step by 0.5 and continue with 2.5 and 3. The first cells are written
                // again, now in FFloatFormat.
                double value = f1;
                forCells([&](int C, int R) {
                    if (editable(C, R))
                        fillCell(C, R, Format(FFloatFormat, value), false);
                    value += f2 - f1;
                    return true;
                });
            }
        } else if (TryStrToInt64(T1, i1) && TryStrToInt64(T2, i2) && i1 >= INT_MIN && i1 <= INT_MAX &&
                   i2 >= INT_MIN && i2 <= INT_MAX) {
            Int64 value = i1;
            // In 64 bits, neither the difference of two 32-bit values nor one step past the range
            // can overflow. From 10 and 20 the step is 10, giving 30, 40 and so on.
            const Int64 step = i2 - i1;
            forCells([&](int C, int R) {
                // The series ends where the 32-bit range ends, as a failed
                // conversion ends it.
                if (value < INT_MIN || value > INT_MAX)
                    return false;
                if (editable(C, R))
                    fillCell(C, R, IntToStr(static_cast<Integer>(value)), false);
                value += step;
                return true;
            });
        } else
            series = false;
        if (series) {
            const TGridRect sel = GetSelection();
            DoCellsChanged(TRect(sel.Left, sel.Top, sel.Right, sel.Bottom));
            return false;
        }
        // Repetition with the period of the pasted fields.
        if (singleCol) {
            // Three values ending in a break give N = 4: the fill starts at S.Top + 3 and copies
            // from three rows above. Later rows copy cells filled earlier in this loop, which
            // carries the pattern on to the end of the selection.
            for (int R = S.Top + N - 1; R <= S.Bottom; ++R) {
                if (!editable(S.Left, R))
                    continue;
                String V = GetCellText(RealColIndex(S.Left), R - N + 1);
                bool allow = true;
                if (R != S.Top && OnClipboardBeforePasteCell)
                    OnClipboardBeforePasteCell(this, S.Left, R, V, allow);
                if (allow)
                    WriteCellValue(S.Left, R, V);
                if (R != S.Top && OnClipboardAfterPasteCell)
                    OnClipboardAfterPasteCell(this, S.Left, R, V);
            }
            MarkPastedRowsModified({S.Left, S.Top}, {S.Left, S.Top + N - 1, S.Left, S.Bottom}, coCopy);
        } else {
            // The same repetition along a row: a, tab, b and a final break give N = 3, so the fill
            // starts two columns to the right and copies from two columns to the left.
            for (int C = S.Left + N - 1; C <= S.Right; ++C) {
                if (!editable(C, S.Top))
                    continue;
                String V = GetCellText(RealColIndex(C - N + 1), S.Top);
                bool allow = true;
                if (C != S.Left && OnClipboardBeforePasteCell)
                    OnClipboardBeforePasteCell(this, C, S.Top, V, allow);
                if (allow)
                    WriteCellValue(C, S.Top, V);
                if (C != S.Left && OnClipboardAfterPasteCell)
                    OnClipboardAfterPasteCell(this, C, S.Top, V);
            }
            MarkPastedRowsModified({S.Left, S.Top}, {S.Left + N - 1, S.Top, S.Right, S.Bottom}, coCopy);
        }
    }

    if (!singleCol && !singleRow) {
        // Separate variables take the sizes of the repeated pastes, so the Rows and Cols being
        // tested stay those of the first paste.
        int c = 0, r = 0;
        if (Rows == 1) {
            // A single pasted line is pasted again into each further row, reading the clipboard
            // each time. The first row is left out because it already holds the line.
            for (int R = S.Top + 1; R <= S.Bottom; ++R) {
                SetRowEx(R);
                PasteClipboardAt(S.Left, R, c, r);
            }
            // Moving to the target rows changed the selection; the caller reads it afterwards to
            // report the changed cells.
            SetSelection(S);
        } else if (Cols == 1) {
            for (int C = S.Left + 1; C <= S.Right; ++C) {
                SetCol(C);
                PasteClipboardAt(C, S.Top, c, r);
            }
            SetSelection(S);
        }
    }
    return true;
}

// --- a text block straight into the cells --------------------------------------------------

void TAdvStringGrid::SetSelectionAsText(const String& Value)
{
    const TGridRect S = Normalised(GetSelection());
    const std::vector<String> lines = BlockLines(Value);
    int R = S.Top;
    int right = S.Left, bottom = S.Top;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        // The test of li lets an empty Value through as one empty field, which clears the first
        // selected cell.
        if (li + 1 == lines.size() && lines[li].empty() && li > 0)
            break;
        const std::vector<String> fields = LineFields(lines[li]);
        int C = S.Left;
        for (const String& field : fields) {
            if (C >= GetColCount())
                SetColCount(C + 1);
            if (R < GetRowCount()) {
                SetRawCell(RealColIndex(C), R, DecodeField(field));
                right = std::max(right, C);
                bottom = std::max(bottom, R);
            }
            ++C;
        }
        const bool moreText = li + 2 < lines.size() || (li + 2 == lines.size() && !lines.back().empty());
        if (moreText) {
            ++R;
            const bool fixedLast = FFloatingFooter->GetVisible() &&
                                   FFloatingFooter->GetFooterStyle() == fsFixedLastRow;
            // A grid of 10 rows grows when R reaches 10, or already at 9 when the footer occupies
            // the last row, so the next line has a row of its own.
            if (R == (fixedLast ? GetRowCount() - 1 : GetRowCount()))
                SetRowCount(GetRowCount() + 1);
        }
    }
    Invalidate();
    // The raw writes are reported once, as one rectangle in real column indexes that reaches to
    // the furthest column and row written.
    DoCellsChanged(TRect(RealColIndex(S.Left), S.Top, RealColIndex(right), bottom));
}
