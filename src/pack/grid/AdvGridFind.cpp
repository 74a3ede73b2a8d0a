// Finding text in cells: the cell-by-cell search with its option flags, search
// and replace, the row search with one condition per column, and the prefix
// search of incremental typing.
//
// A continued search (FindNext, Replace) steps one cell on from the last match
// inside the range it searches, restrictions to a row or column included, so
// it never returns the same cell again and ends after the range's last cell.
#include "AdvGrid.h"
#include "AdvUtil.h"
#include "HTMLUtils.h"
#include <algorithm>

namespace {

// The search text of exactly two double quotes matches empty cells only.
const String EmptyCellSearch = L"\"\"";

// Ignoring case works by upper-casing both sides: FindCore folds the search text once and
// FindMatchCell folds the text of the cell it tests, so both have to use the same function to stay
// comparable.
String UpperIf(bool Upper, const String& S)
{
    return Upper ? AnsiUpperCase(S) : S;
}

// The range a find visits and the cell it starts on.
struct TFindRange {
    // The bounds are inclusive, so these defaults, with c2 below c1 and r2 below r1, describe a
    // range without cells.
    int c1 = 0;
    int c2 = -1;
    int r1 = 0;
    int r2 = -1;
};

} // namespace

bool TAdvStringGrid::CellAllowsEdit(int ACol, int ARow)
{
    int col = ACol;
    int row = ARow;
    if (IsStorageCell(ACol, ARow)) {
        const TPoint base = BaseCell(ACol, ARow);
        col = base.x;
        row = base.y;
    }
    bool canEdit = true;
    QueryCellEditable(col, row, canEdit);
    bool fixed = false;
    // DoIsFixedCell takes the row first and wants a display column, while col is a real index
    // here, hence the conversion.
    DoIsFixedCell(row, DisplColIndex(col), fixed);
    return canEdit && !fixed;
}

bool TAdvStringGrid::IsEditable(int ACol, int ARow)
{
    if (!GetOptions().Contains(goEditing) && !FMouseActions->GetRangeSelectAndEdit() && !FEditDisable)
        return false;
    return CellAllowsEdit(ACol, ARow);
}

// --- the find core -----------------------------------------------------------------------

bool TAdvStringGrid::FindMatchCell(int ACol, int ARow, TFindMode Mode)
{
    const bool matchCase = FFindParams.Contains(fnMatchCase);
    // With hidden columns included, FindCore counts in real column indexes and ACol is used as it
    // is; otherwise ACol is a display index and must be mapped before the cell is read.
    const int realCol = FFindParams.Contains(fnIncludeHiddenColumns) ? ACol : RealColIndex(ACol);
    String text;
    // Here ARow is a real row index. A hidden row hands out its own strings, which may be shorter
    // than the column count, so a column past their end reads as empty; a shown row is read
    // through its display index.
    if (FFindParams.Contains(fnIncludeHiddenRows) && NumHiddenRows() > 0) {
        if (TStrings* hidden = GetHiddenRowStrings(ARow))
            text = realCol < hidden->Count() ? hidden->Get(realCol) : String();
        else
            text = GetRawCell(realCol, DisplRowIndex(ARow));
    } else {
        text = GetRawCell(realCol, ARow);
    }
    const String& search = Mode == TFindMode::Wide ? SearchCacheWide : SearchCache;
    if (Mode == TFindMode::Wide)
        text = UnpackWideText(text);
    text = UpperIf(!matchCase, text);
    if (Mode == TFindMode::Text && FFindParams.Contains(fnIgnoreHTMLTags))
        text = GridHTMLToText(text);
    // The test comes after the conversions above, so with fnIgnoreHTMLTags a cell whose text is
    // reduced to nothing counts as empty too.
    if (search == EmptyCellSearch)
        return text.empty();
    // A pattern decides the match alone: fnMatchStart and fnMatchFull are not looked at once
    // fnMatchRegular is set in a text search.
    if (Mode == TFindMode::Text && FFindParams.Contains(fnMatchRegular))
        return MatchFilterExpression(search, text, matchCase);
    // An empty search text is found nowhere, as a position search finds it.
    if (search.empty())
        return false;
    const std::size_t pos = text.find(search);
    // The first occurrence is enough for fnMatchStart: "AN" is found in "BANANA" at 1, so the cell
    // fails, while "BAN" is found at 0 and passes. fnMatchFull then also asks for equal texts,
    // which "BAN" fails.
    const bool found = FFindParams.Contains(fnMatchStart) ? pos == 0 : pos != String::npos;
    return found && (!FFindParams.Contains(fnMatchFull) || text == search);
}

// Returns the matching cell or {-1, -1}. The options and the search text are stored before the
// first early return, because FindMatchCell, GotoFoundCell and a later FindNext read them from the
// fields. The indexes returned are real ones for columns or rows whose hidden members are
// included, display ones otherwise.
TPoint TAdvStringGrid::FindCore(TPoint StartCell, const String& s, TFindParams FindParams, TFindMode Mode)
{
    FFindParams = FindParams;
    const bool matchCase = FindParams.Contains(fnMatchCase);
    if (Mode == TFindMode::Text) {
        SearchCache = UpperIf(!matchCase, s);
        SearchCacheWide.clear();
    } else {
        // A wide search is not continued by FindNext.
        SearchCache.clear();
        SearchCacheWide = UpperIf(!matchCase, s);
    }
    if (GetColCount() == GetFixedCols() || GetColCount() == 0)
        return {-1, -1};
    if (TotalRowCount() == GetFixedRows() || GetRowCount() == 0)
        return {-1, -1};

    TFindRange range;
    if (FindParams.Contains(fnIncludeFixed)) {
        range = {0, GetColCount() - 1, 0, GetRowCount() - 1};
    } else {
        // With 10 columns, one fixed on the left and one on the right, the columns searched are 1
        // to 8.
        range = {GetFixedCols(), GetColCount() - FFixedRightCols - 1, GetFixedRows(),
                 GetRowCount() - FFixedFooters - 1};
    }
    // The selection replaces the range chosen above, fixed cells or not. Its corners are put in
    // order because the loops below need the lower bound first.
    if (FindParams.Contains(fnSelectedCells)) {
        const TGridRect sel = GetSelection();
        range = {std::min(sel.Left, sel.Right), std::max(sel.Left, sel.Right), std::min(sel.Top, sel.Bottom),
                 std::max(sel.Top, sel.Bottom)};
    }
    if (FindParams.Contains(fnIncludeHiddenColumns))
        range.c2 += NumHiddenColumns();
    if (FindParams.Contains(fnIncludeHiddenRows))
        range.r2 += NumHiddenRows();

    // Restrictions narrow the range before the step from StartCell, so that
    // a continued search moves on from its last match.
    int restrictRow = -1;
    // -1 stands for no restriction. Where both the current and the preset form of an option are
    // given, the preset one wins, as it is assigned later; a negative preset leaves the range as
    // it was.
    int restrictCol = -1;
    if (FindParams.Contains(fnFindInCurrentRow))
        restrictRow = GetRow();
    if (FindParams.Contains(fnFindInPresetRow))
        restrictRow = FindRow;
    if (FindParams.Contains(fnFindInCurrentCol))
        restrictCol = GetCol();
    if (FindParams.Contains(fnFindInPresetCol))
        restrictCol = FindCol;
    if (restrictRow >= 0)
        range.r1 = range.r2 = restrictRow;
    if (restrictCol >= 0)
        range.c1 = range.c2 = restrictCol;

    const bool backward = FindParams.Contains(fnBackward);
    const bool rowWise = FindParams.Contains(fnDirectionLeftRight);
    int col = 0;
    int row = 0;
    // The corner a fresh search begins in: top left going forward, bottom right going backward.
    const auto firstCell = [&] {
        col = backward ? range.c2 : range.c1;
        row = backward ? range.r2 : range.r1;
    };
    // A fresh search tests its first cell as well, while a given StartCell counts as already seen
    // and is stepped over.
    if (StartCell.x == -1 && StartCell.y == -1) {
        firstCell();
    } else {
        col = StartCell.x;
        row = StartCell.y;
        // One step on; a step past the range's last cell leaves the start
        // outside it, so the search ends there instead of wrapping.
        if (rowWise) {
            if (!backward) {
                // The step may leave the range by one on purpose. With columns 1 to 4 and a last
                // match at column 4 of row 2, col becomes 5, the inner loop below runs zero times,
                // and the outer loop goes on with row 3, column 1. If row 2 is the range's last
                // row, the search ends.
                if (col <= range.c2) {
                    ++col;
                } else if (row <= range.r2) {
                    ++row;
                    col = range.c1;
                } else {
                    firstCell();
                }
            } else if (col >= range.c1) {
                --col;
            } else if (row >= range.r1) {
                --row;
                col = range.c2;
            } else {
                firstCell();
            }
        } else if (!backward) {
            if (row <= range.r2) {
                ++row;
            } else if (col <= range.c2) {
                ++col;
                row = range.r1;
            } else {
                firstCell();
            }
        } else if (row >= range.r1) {
            --row;
        } else if (col >= range.c1) {
            --col;
            row = range.r2;
        } else {
            firstCell();
        }
        // StartCell may lie in another row than the one searched. Pinning the row makes the search
        // begin in the restricted row, at the column after StartCell.
        if (restrictRow >= 0 && rowWise)
            row = restrictRow;
        if (restrictCol >= 0 && !rowWise)
            col = restrictCol;
    }

    const int step = backward ? -1 : 1;
    const auto inside = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    TPoint found{-1, -1};
    if (rowWise) {
        // Only the first row begins at the stepped column; later rows begin at the range's edge,
        // set after the inner loop. The break leaves just that inner loop, so the outer condition
        // has to test found as well.
        for (int r = row, c = col; inside(r, range.r1, range.r2) && found.x < 0; r += step) {
            for (; inside(c, range.c1, range.c2); c += step) {
                // c is compared as it is visited, so it is a real index when hidden columns are
                // included and a display index otherwise.
                if (FIgnoreColumns->HasValue(c))
                    continue;
                ExportNotification(5, r);
                if (FindMatchCell(c, r, Mode)) {
                    found = {c, r};
                    break;
                }
            }
            c = backward ? range.c2 : range.c1;
        }
    } else {
        for (int c = col, r = row; inside(c, range.c1, range.c2) && found.x < 0; c += step) {
            for (; inside(r, range.r1, range.r2); r += step) {
                ExportNotification(5, r);
                if (FindMatchCell(c, r, Mode)) {
                    found = {c, r};
                    break;
                }
            }
            r = backward ? range.r2 : range.r1;
        }
    }
    if (found.x < 0) {
        ExportNotification(1, GetRow());
        return found;
    }
    // SearchCell changes here only on a match. FindFirst and FindNext also store a miss in it,
    // while a failed FindWide leaves the earlier position alone.
    SearchCell = found;
    if (FindParams.Contains(fnAutoGoto))
        GotoFoundCell(found);
    return found;
}

// Turns the found cell into display indexes and makes it current. It reads FFindParams to know
// which kind of index Found holds, so it must run under the options of the search that found the
// cell.
void TAdvStringGrid::GotoFoundCell(TPoint Found)
{
    int row = Found.y;
    if (FFindParams.Contains(fnIncludeHiddenRows) && NumHiddenRows() > 0) {
        // A row inside contracted nodes is shown by expanding them, outermost first.
        while (IsHiddenRow(row) && HasNodes()) {
            int node = -1;
            // Only displayed rows are scanned, so a node inside another contracted node turns up
            // in a later pass, after the outer one has been expanded.
            for (int r = GetFixedRows(); r < GetRowCount(); ++r) {
                if (!IsNode(r) || !GetNodeState(r))
                    continue;
                const int realNode = RealRowIndex(r);
                // A node at real row 4 with a span of 3 covers rows 5 and 6; the node row itself
                // is not part of what it hides.
                if (realNode < row && row < realNode + GetNodeSpan(r))
                    node = realNode;
            }
            // No contracted node covers the row, so it is hidden for another reason, and without
            // this exit the loop would not end.
            if (node < 0)
                break;
            ExpandNode(node);
        }
        // A row that stays hidden (filtered) cannot become current.
        if (IsHiddenRow(row))
            return;
        row = DisplRowIndex(row);
    }
    const int col = FFindParams.Contains(fnIncludeHiddenColumns) ? DisplColIndex(Found.x) : Found.x;
    // In this mode the found row becomes the sole selected row and the current column stays where
    // it was.
    if (FMouseActions->GetDisjunctRowSelect()) {
        ClearDisjunctRowSelect();
        SetRowSelect(RowSelectKey(row), true);
        SetRow(row);
        return;
    }
    MoveCurrentCell(col, row);
}

// --- the public finds ----------------------------------------------------------------------

TPoint TAdvStringGrid::Find(TPoint StartCell, const String& s, TFindParams FindParams)
{
    // The same test as in FindCore, made here so that a grid without searchable cells sends no
    // notifications. The text and options are still stored, so FindNext repeats this search once
    // there are cells.
    if (GetColCount() == GetFixedCols() || GetColCount() == 0 || TotalRowCount() == GetFixedRows() ||
        GetRowCount() == 0) {
        FFindParams = FindParams;
        SearchCache = UpperIf(!FindParams.Contains(fnMatchCase), s);
        return {-1, -1};
    }
    if (StartCell.x == -1 && StartCell.y == -1)
        ExportNotification(0, -1);
    TPoint found;
    {
        // The lock ends with this block, so the scrolling below works on a grid that is no longer
        // locked.
        const auto update = UpdateLock();
        found = FindCore(StartCell, s, FindParams, TFindMode::Text);
    }
    if (FindParams.Contains(fnAutoGoto) && found.x >= 0) {
        if (FMouseActions->GetDisjunctCellSelect())
            SelectCells(GetCol(), GetRow(), GetCol(), GetRow());
        const int f = FFloatingFooter->GetVisible() ? 2 : 0;
        const int visible = GetVisibleRowCount();
        // Keeps the found row clear of the floating footer, which is counted as two rows. With top
        // row 10, 20 visible rows and the footer shown, a row above 26 moves the top row to 13. A
        // grid whose rows all fit is not scrolled.
        if (GetRow() > GetTopRow() + visible - f - 2 && visible + GetFixedRows() + f < GetRowCount())
            SetTopRow(GetTopRow() + f + 1);
    }
    ExportNotification(found.x < 0 ? 2 : 4, -1);
    return found;
}

TPoint TAdvStringGrid::FindWide(TPoint StartCell, const String& s, TFindParams FindParams)
{
    ExportNotification(0, -1);
    const TPoint found = FindCore(StartCell, s, FindParams, TFindMode::Wide);
    ExportNotification(found.x < 0 ? 2 : 4, -1);
    return found;
}

TPoint TAdvStringGrid::FindFirst(const String& s, TFindParams FindParams)
{
    SearchCell = Find({-1, -1}, s, FindParams);
    return SearchCell;
}

// Continues with the stored text and options. A miss stores {-1, -1} in SearchCell, so the call
// after it starts again from the beginning of the range.
TPoint TAdvStringGrid::FindNext()
{
    SearchCell = Find(SearchCell, SearchCache, FFindParams);
    return SearchCell;
}

// Returns the number of cells written, not of occurrences replaced.
int TAdvStringGrid::Replace(const String& OrigStr, const String& NewStr, TFindParams FindParams)
{
    if (OrigStr.empty())
        return 0;
    // The search options choose the cells; inside a chosen cell the text is
    // replaced whatever its case, and the cell is written even when a pattern
    // or a tag-free match found no literal occurrence.
    const String origKey = AnsiUpperCase(OrigStr);
    const bool realCols = FindParams.Contains(fnIncludeHiddenColumns);
    const bool realRows = FindParams.Contains(fnIncludeHiddenRows) && NumHiddenRows() > 0;
    int written = 0;
    TPoint cell = Find({-1, -1}, OrigStr, FindParams);
    while (cell.x >= 0) {
        const int col = realCols ? cell.x : RealColIndex(cell.x);
        const String text = realRows ? GetRealRowCellText(col, cell.y) : GetRawCell(col, cell.y);
        const String key = AnsiUpperCase(text);
        String result;
        std::size_t from = 0;
        // Positions found in key are used to cut text, so the two must have the same length.
        // Replacing "an" with "x" in "Banana" copies "B", adds "x" twice and ends with the rest
        // "a", giving "Bxxa". NewStr is not searched again.
        for (std::size_t at = key.find(origKey); at != String::npos; at = key.find(origKey, from)) {
            result += text.substr(from, at - from) + NewStr;
            from = at + origKey.size();
        }
        result += text.substr(from);
        if (realRows)
            SetRealRowCellText(col, cell.y, result);
        else
            SetCellText(col, cell.y, result);
        if (FShowModified->GetEnabled())
            SetRowModified(realRows ? cell.y : RealRowIndex(cell.y), true);
        ++written;
        // Going on from the cell just written keeps it from being found again, so the loop ends
        // even when NewStr contains OrigStr.
        cell = Find(cell, OrigStr, FindParams);
    }
    return written;
}

// Returns the first row whose text begins with s, or -1. s has to arrive in upper case, because
// only the cell side is folded: "SM" finds "Smith". An empty s matches the first row below the
// fixed ones.
int TAdvStringGrid::Search(const String& s)
{
    if (GetRowCount() < 2)
        return -1;
    int col = GetFixedCols();
    // The typed prefix is looked up in the column the grid shows as sorted: the first of the sort
    // indexes if those are shown, otherwise the single sort column. Without a shown sort it is the
    // first column after the fixed ones.
    if (FSortSettings->GetShow()) {
        if (FSortSettings->GetIndexShow())
            col = FSortIndexes->Count() > 0 ? FSortIndexes->GetColumn(0) : GetFixedCols();
        else
            col = FSortSettings->GetColumn();
    }
    if (col == -1)
        return -1;
    for (int r = GetFixedRows(); r < GetRowCount(); ++r) {
        const String text = GridHTMLToText(GetRawCell(col, r));
        if (AnsiUpperCase(text.substr(0, s.size())) == s)
            return r;
    }
    return -1;
}

// --- rows by conditions ----------------------------------------------------------------------

bool TAdvStringGrid::FindMultiRowMatches(int ARow)
{
    // All conditions must hold, so the first failure settles the row; an empty list of conditions
    // accepts it.
    for (std::size_t i = 0; i < FFindMultiConditions.size(); ++i)
        if (!MatchFilterCondition(FFindMultiConditions[i], GetRawCell(FFindMultiColumns[i], ARow),
                                  FFindMultiCase[i]))
            return false;
    return true;
}

int TAdvStringGrid::FindMulti(const std::vector<String>& Values, const std::vector<int>& Columns,
                              const std::vector<unsigned char>& Kinds, const std::vector<bool>& CaseSensitive,
                              bool AutoGoto)
{
    if (Values.size() != Columns.size() || Values.size() != Kinds.size() || Values.size() != CaseSensitive.size())
        throw EAdvGridError(L"Array size of parameters not matching");
    // All entries are checked before any field is changed, so an exception leaves the conditions
    // of the previous search usable by FindMultiNext. The limit is TotalColCount, so hidden
    // columns can be searched as well.
    for (std::size_t i = 0; i < Values.size(); ++i) {
        if (Columns[i] < 0 || Columns[i] >= TotalColCount())
            throw EAdvGridError(L"Invalid column index");
        if (Kinds[i] > 5)
            throw EAdvGridError(L"Invalid search kind");
    }
    std::vector<String> conditions;
    for (std::size_t i = 0; i < Values.size(); ++i) {
        // A value with a space is quoted, and the signs from the tables go outside the quotes:
        // kind 2 with new york gives *"new york"*, kind 5 with abc gives !*abc*.
        const String value = Values[i].find(L' ') != String::npos ? L"\"" + Values[i] + L"\"" : Values[i];
        static const wchar_t* const before[] = {L"", L"*", L"*", L"", L"!", L"!*"};
        static const wchar_t* const after[] = {L"*", L"", L"*", L"", L"", L"*"};
        conditions.push_back(before[Kinds[i]] + value + after[Kinds[i]]);
    }
    FFindMultiConditions = std::move(conditions);
    FFindMultiColumns = Columns;
    FFindMultiCase = CaseSensitive;
    // Row -1 marks that nothing has been found yet; after a miss FindMultiNext then starts at the
    // first row below the fixed ones.
    SearchCell = {0, -1};
    for (int r = GetFixedRows(); r < GetRowCount() - FFixedFooters; ++r) {
        if (!FindMultiRowMatches(r))
            continue;
        SearchCell = {0, r};
        if (AutoGoto)
            SetRow(r);
        return r;
    }
    return -1;
}

// Continues below SearchCell, a field shared with Find, so a text search made in between moves the
// starting row. The current row is not changed, and a miss leaves SearchCell at the last match, so
// calling again gives -1 again.
int TAdvStringGrid::FindMultiNext()
{
    for (int r = std::max(static_cast<int>(SearchCell.y) + 1, GetFixedRows()); r < GetRowCount() - FFixedFooters; ++r) {
        if (FindMultiRowMatches(r)) {
            SearchCell = {0, r};
            return r;
        }
    }
    return -1;
}
