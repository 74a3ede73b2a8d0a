// The grid's own text file and its UTF-16 cell stream: a line "columns,rows",
// a "cw column,width" line per column and a "column,row,text" line per
// non-empty cell, texts in their one-line form. Both readers take every line
// first and change the grid only when all of them read, so a bad file or
// stream leaves the grid as it was.
#include "AdvGrid.h"
#include "AdvGridTextIO.h"
#include "AdvUtil.h"
#include "Forms.h"
#include <climits>
#include <cmath>

using namespace advgrid_text;

namespace {

// Declared counts beyond these are no file of ours: the grid would spend
// memory on every column and row before reading a cell.
constexpr Int64 MaxFileCols = 1 << 20;
// Both limits, 1,048,576 columns and 16,777,216 rows, fit an int, so a count that passes them can
// be cast without loss.
constexpr Int64 MaxFileRows = 1 << 24;

// A width line that has been read and checked, held back until the whole text is through; col is
// the grid's own column index.
struct TWidthLine {
    int col = 0;
    int width = 0;
};
// A cell line held back in the same way. The readers have already turned col and row into the
// grid's own indexes, while text is still in its one-line form and is decoded only when it goes
// into the cell.
struct TCellLine {
    int col = 0;
    int row = 0;
    String text;
};

// Tells the two kinds of line apart by their start: a cell line begins with a column number, so it
// cannot begin with these letters.
bool IsWidthLine(const String& Line)
{
    return Line.size() >= 2 && Line[0] == L'c' && Line[1] == L'w';
}

// "C,R" into counts added to the offsets; false when they do not read.
bool ReadCounts(const String& Line, Int64 ColOffset, Int64 RowOffset, int& Cols, int& Rows)
{
    const std::size_t comma = Line.find(L',');
    if (comma == String::npos)
        return false;
    // With offsets 1 and 1 the line "5,10" gives 6 columns and 11 rows. Cols and Rows are written
    // only at the end, so a failed call leaves them as they were.
    Int64 cols = 0;
    Int64 rows = 0;
    if (!ReadInteger(Trim(Line.substr(0, comma)), cols) || !ReadInteger(Trim(Line.substr(comma + 1)), rows))
        return false;
    if (cols < 0 || rows < 0 || ColOffset + cols > MaxFileCols || RowOffset + rows > MaxFileRows)
        return false;
    Cols = static_cast<int>(ColOffset + cols);
    Rows = static_cast<int>(RowOffset + rows);
    return true;
}

// The platform's conversion of the cell stream: a text that is no number
// raises EConvertError.
int StreamNumber(const String& S)
{
    // Blanks are not trimmed here, so " 5" raises just as an empty text does. The range test makes
    // the cast to int lossless.
    Int64 value = 0;
    if (!ReadInteger(S, value) || value < INT_MIN || value > INT_MAX)
        throw EConvertError(L"'" + S + L"' is not a valid integer value");
    return static_cast<int>(value);
}

// A count from the stream's first line with the grid's leading, unsaved cells added. The sum is
// formed in Int64, so the test against Max comes before any narrowing to int.
int StreamCount(const String& S, Int64 Offset, Int64 Max)
{
    const Int64 value = StreamNumber(S);
    if (value < 0 || Offset + value > Max)
        throw EConvertError(L"'" + S + L"' is not a count of cells a grid can hold");
    return static_cast<int>(Offset + value);
}

[[noreturn]] void OutsideGrid()
{
    throw EInvalidGridOperation(L"Grid index out of range");
}

} // namespace

// --- the text file ------------------------------------------------------------------------

void TAdvStringGrid::SaveToFile(const String& FileName, bool Unicode)
{
    // Hidden columns are counted on top of the saved ones, both in the end column and in the
    // declared count; the two must grow together, or LoadFromFile would pass over the cells beyond
    // the count.
    const int hidden = FSaveHiddenCells ? NumHiddenColumns() : 0;
    const int startCol = SaveStartCol();
    const int endCol = SaveEndCol() + hidden;
    const int startRow = SaveStartRow();
    const int endRow = SaveEndRow();

    TOwned<TStringList> lines(New<TStringList>());
    // The counts leave out unsaved leading fixed cells, and LoadFromFile adds them back. The
    // column and row numbers in the lines below are the grid's own indexes and are read back
    // unshifted.
    lines->Add(IntToStr(hidden + SaveColCount()) + L"," + IntToStr(SaveRowCount()));
    for (int c = startCol; c <= endCol; ++c)
        lines->Add(L"cw " + IntToStr(c) + L"," + IntToStr(GetColWidths(c)));

    ExportNotification(0, startRow);
    int lastProgress = -1;
    for (int r = startRow; r <= endRow; ++r) {
        ExportNotification(5, r);
        for (int c = startCol; c <= endCol; ++c) {
            // Empty cells get no line. Line breaks inside a text are encoded because the reader
            // splits the file at every break and would cut the text in two.
            const String text = SaveCell(c, r);
            if (!text.empty())
                lines->Add(IntToStr(c) + L"," + IntToStr(r) + L"," + EncodeLineBreakChars(text));
        }
        // Percent of rows done: with 11 rows from row 1, row 6 gives 100 * 5 / 10 = 50. The lower
        // bound of 1 avoids a division by zero when a single row is saved.
        FireFileProgress(static_cast<int>(std::nearbyint(100.0 * (r - startRow) / std::max(1, SaveRowCount() - 1))),
                         lastProgress);
    }
    ExportNotification(2, -1);
    // The encoding's mark, where it has one, goes first; LoadFromFile names no encoding and relies
    // on it to recognise a Unicode file.
    WriteFileText(FileName, lines->GetText(), Unicode ? TEncoding::Unicode() : TEncoding::Default(), true);
}

void TAdvStringGrid::LoadFromFile(const String& FileName)
{
    const String text = ReadFileText(FileName, nullptr);
    const std::vector<TLineSpan> spans = SplitLines(text);
    // The offsets make up for fixed cells that the file does not hold. They apply to the declared
    // counts only, not to the cell lines, so the same save options must be set for loading as for
    // saving.
    const int colOffset = FSaveFixedCells || FSaveFixedCols ? 0 : GetFixedCols();
    const int rowOffset = FSaveFixedCells || FSaveFixedRows ? 0 : GetFixedRows();

    // The present size stands when the first line is empty or there is no line at all.
    int cols = GetColCount();
    int rows = GetRowCount();
    const String first = spans.empty() ? String() : LineAt(text, spans.front());
    // Zero columns serves as the sign of an unreadable header, so that it ends in the same error
    // as a declared count of zero.
    if (!first.empty() && !ReadCounts(first, colOffset, rowOffset, cols, rows))
        cols = 0;
    if (cols == 0 || rows == 0)
        throw EAdvGridError(L"File contains no data or corrupt file " + FileName);

    // Lines that do not read or point outside the grid are passed over.
    std::vector<TWidthLine> widths;
    std::vector<TCellLine> cells;
    for (std::size_t i = 1; i < spans.size(); ++i) {
        String line = LineAt(text, spans[i]);
        Int64 col = 0;
        Int64 value = 0;
        if (IsWidthLine(line)) {
            // In "cw 2,64" the comma is at 4, so the column is the one character from 3 and the
            // width is what follows the comma. Without the test for at least 3 the unsigned length
            // comma - 3 would wrap around.
            const std::size_t comma = line.find(L',');
            if (comma != String::npos && comma >= 3 && ReadInteger(Trim(line.substr(3, comma - 3)), col) &&
                ReadInteger(Trim(line.substr(comma + 1)), value) && col >= 0 && col < cols && value >= 0 &&
                value <= INT_MAX)
                widths.push_back({static_cast<int>(col), static_cast<int>(value)});
            // Also reached by a width line that did not read, which is dropped here and not tried
            // as a cell.
            continue;
        }
        // Each call takes one token off the front of the line, and what remains is the text,
        // commas included: "2,3,a,b" is column 2, row 3, text "a,b".
        const String colText = ExtractToken(line, L',');
        const String rowText = ExtractToken(line, L',');
        if (ReadInteger(colText, col) && ReadInteger(rowText, value) && col >= 0 && col < cols && value >= 0 &&
            value < rows)
            cells.push_back({static_cast<int>(col), static_cast<int>(value), std::move(line)});
    }

    // The grid changes from here on. The counts must be set before widths and cells, whose indexes
    // were checked against the new size and not the old one.
    ClearHistory();
    SetColCount(cols);
    SetRowCount(rows);
    for (const TWidthLine& w : widths) {
        SetColWidths(w.col, w.width);
        // Waiting messages are handled between the lines, so event handlers can run while the grid
        // is only partly filled. The collected lines are locals and are not affected.
        Application->ProcessMessages();
    }
    int lastProgress = -1;
    for (const TCellLine& cell : cells) {
        LoadCellText(cell.col, cell.row, DecodeLineBreakChars(cell.text, FMultilineCells));
        FireFileProgress(static_cast<int>(std::nearbyint(100.0 * cell.row / std::max(1, GetRowCount() - 1))),
                         lastProgress);
        Application->ProcessMessages();
    }
    // Reported once for the whole grid, and the footers are recalculated last, when all the texts
    // are in place.
    DoCellsChanged(TRect(0, 0, GetColCount(), GetRowCount()));
    RecalcAllFooters();
}

// --- the cell stream ----------------------------------------------------------------------

void TAdvStringGrid::SaveToStream(TStream* Stream)
{
    const int startCol = SaveStartCol();
    const int startRow = SaveStartRow();
    // Cell lines count from the first saved cell: with a start at column 1, row 1, cell 3,5 is
    // written as "2,4" and LoadFromStream adds its own start again. Width lines keep the grid's
    // own column indexes, and the reader does not shift them.
    String text = IntToStr(SaveColCount()) + L"," + IntToStr(SaveRowCount()) + L"\r\n";
    for (int c = 0; c < GetColCount(); ++c)
        text += L"cw " + IntToStr(c) + L"," + IntToStr(GetColWidths(c)) + L"\r\n";
    for (int r = startRow; r <= SaveEndRow(); ++r)
        for (int c = startCol; c <= SaveEndCol(); ++c) {
            const String cell = SaveCell(c, r);
            if (!cell.empty())
                text += IntToStr(c - startCol) + L"," + IntToStr(r - startRow) + L"," + EncodeLineBreakChars(cell) +
                        L"\r\n";
        }
    // No mark is written, because the reader decodes everything from the stream's position as
    // text.
    const TBytes bytes = TEncoding::Unicode()->GetBytes(text);
    if (!bytes.empty())
        Stream->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
}

void TAdvStringGrid::LoadFromStream(TStream* Stream)
{
    // The stream's text from here: two bytes per character, no mark.
    const Int64 origin = Stream->GetPosition();
    const Int64 size = Stream->GetSize() - origin;
    if (size > INT_MAX)
        throw EEncodingError(L"A text of " + IntToStr(size) + L" bytes is more than can be read at once");
    // A position beyond the end gives a negative size, which is read as an empty text.
    TBytes bytes(static_cast<std::size_t>(std::max<Int64>(size, 0)));
    if (!bytes.empty())
        Stream->ReadBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    const String text = TEncoding::Unicode()->GetString(bytes);
    std::size_t at = 0;
    // A line runs up to CR; the character after the CR goes with it.
    auto readLine = [&] {
        // In "2,1" followed by CR LF the CR is at 3 and the next line starts at 5. A last line
        // without CR runs to the end of the text.
        const std::size_t cr = text.find(L'\r', at);
        const std::size_t end = cr == String::npos ? text.size() : cr;
        String line = text.substr(at, end - at);
        at = cr == String::npos ? text.size() : std::min(text.size(), cr + 2);
        return line;
    };

    const int startCol = SaveStartCol();
    const int startRow = SaveStartRow();
    int cols = GetColCount();
    int rows = GetRowCount();
    if (at < text.size()) {
        String first = readLine();
        if (!first.empty()) {
            const String colText = ExtractToken(first, L',');
            // For "4,10" the token is "4" and "10" stays behind in first; with a start of 1,1 that
            // makes 5 columns and 11 rows. A count that does not read raises, with the grid still
            // untouched.
            cols = StreamCount(colText, startCol, MaxFileCols);
            rows = StreamCount(first, startRow, MaxFileRows);
        }
    }

    std::vector<TWidthLine> widths;
    std::vector<TCellLine> cells;
    while (at < text.size()) {
        // Kept so that the stream can be set back to the start of a line that turns out to be
        // foreign.
        const std::size_t lineStart = at;
        String line = readLine();
        if (IsWidthLine(line)) {
            // Drops the prefix with its blank, so "cw 2,64" becomes "2,64". Unlike in
            // LoadFromFile, a bad number or column here raises and ends the load.
            line.erase(0, 3);
            const int col = StreamNumber(ExtractToken(line, L','));
            const int width = StreamNumber(line);
            if (col < 0 || col >= cols)
                OutsideGrid();
            widths.push_back({col, width});
            continue;
        }
        const String colText = ExtractToken(line, L',');
        const String rowText = ExtractToken(line, L',');
        // This is a normal end, not an error: the lines collected so far are still loaded below.
        if (colText.empty() || rowText.empty()) {
            // Not a line of ours: the rest belongs to the caller.
            Stream->SetPosition(origin + static_cast<Int64>(lineStart * sizeof(wchar_t)));
            break;
        }
        // Added in Int64, since a number near INT_MAX plus the start would overflow an int before
        // the range test.
        const Int64 col = Int64(StreamNumber(colText)) + startCol;
        const Int64 row = Int64(StreamNumber(rowText)) + startRow;
        if (col < 0 || col >= cols || row < 0 || row >= rows)
            OutsideGrid();
        cells.push_back({static_cast<int>(col), static_cast<int>(row), std::move(line)});
    }

    // All lines have read by now. As in LoadFromFile, the size comes first, then widths and texts.
    ClearHistory();
    SetColCount(cols);
    SetRowCount(rows);
    for (const TWidthLine& w : widths)
        SetColWidths(w.col, w.width);
    for (const TCellLine& cell : cells)
        LoadCellText(cell.col, cell.row, DecodeLineBreakChars(cell.text, FMultilineCells));
    DoCellsChanged(TRect(0, 0, GetColCount(), GetRowCount()));
    RecalcAllFooters();
}
