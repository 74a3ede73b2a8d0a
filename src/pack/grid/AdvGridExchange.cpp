// Workbook and database import and word-processor export, each through its
// automation server; and the grid's fonts following a change of scale.
#include "AdvGrid.h"
#include "AdvGridAutomation.h"
#include "AdvGridTextIO.h"

#include <algorithm>

using namespace advgrid_automation;

namespace {

const wchar_t* const SpreadsheetProgId = L"excel.application";
const wchar_t* const WordProcessorProgId = L"word.application";
// The database path is appended directly to this text, so DBQ= has to stay the last entry.
const wchar_t* const ConnectionText = L"Driver={Microsoft Access Driver (*.mdb)};DBQ=";

// Declared noreturn so that the catch blocks that call it can leave text and element without a
// fallback value: control never comes back. There it replaces the server's own exception with one
// message.
[[noreturn]] void IncorrectFile() { throw Exception(L"Incorrect XLS file"); }

Variant NewSpreadsheet()
{
    // Whatever Exception the start raises becomes EAdvGridError, so callers have a single type to
    // handle for a server that is not available.
    try {
        return StartApplication(SpreadsheetProgId);
    } catch (const Exception&) {
        throw EAdvGridError(L"Excel OLE server not found");
    }
}

// A corner of a used-range address: the row after the "$" (or the whole
// part), -1 when that is no number; the column from the letters before it.
struct TAddressCorner {
    // -1 means "could not be read" in both fields. The import tests for negative values and then
    // falls back to counting rows and columns.
    int Col = -1;
    int Row = -1;
};

TAddressCorner ReadCorner(const String& Part, bool WithColumn)
{
    // Expects the leading "$" to be gone already: "D$20" gives row 20 and column 4. Without a "$"
    // the whole part is the row and the column stays -1.
    TAddressCorner corner;
    const std::size_t dollar = Part.find(L'$');
    const String rowText = dollar == String::npos ? Part : Part.substr(dollar + 1);
    corner.Row = StrToIntDef(rowText, -1);
    // StrToIntDef also accepts signs, leading blanks and hexadecimal forms, none of which is a row
    // number, so anything but plain digits is turned back into -1.
    if (rowText.empty() || rowText.find_first_not_of(L"0123456789") != String::npos)
        corner.Row = -1;
    if (WithColumn && dollar != String::npos) {
        const int col = ColumnNumber(Part.substr(0, dollar));
        corner.Col = col > 0 ? col : -1;
    }
    return corner;
}

struct TUsedRange {
    int FirstCol = -1, FirstRow = -1, LastCol = -1, LastRow = -1;
    // Tells the import to fetch one value instead of an array, because the two are read
    // differently.
    bool SingleCell = false;
};

// "$A$1:$D$20", "$C$7", or row spans such as "1:5" (all 256 columns).
TUsedRange ParseUsedRange(const String& Address)
{
    TUsedRange used;
    const std::size_t colon = Address.find(L':');
    if (colon != String::npos) {
        String left = Address.substr(0, colon), right = Address.substr(colon + 1);
        // This has to be decided before the leading "$" is removed below, or a part whose only "$"
        // comes first would look like a bare row span.
        const bool columns = left.find(L'$') != String::npos;
        if (!left.empty() && left.front() == L'$')
            left.erase(0, 1);
        if (!right.empty() && right.front() == L'$')
            right.erase(0, 1);
        const TAddressCorner first = ReadCorner(left, columns), last = ReadCorner(right, columns);
        used.FirstRow = first.Row;
        used.LastRow = last.Row;
        used.FirstCol = columns ? first.Col : 1;
        used.LastCol = columns ? last.Col : 256;
        return used;
    }
    used.SingleCell = true;
    // An address with neither colon nor "$" names no cell that can be read here, so the first cell
    // of the sheet is taken.
    if (Address.find(L'$') == String::npos) {
        used.FirstCol = used.LastCol = used.FirstRow = used.LastRow = 1;
        return used;
    }
    // "$C$7" becomes "C$7" and gives column 3, row 7 for both corners.
    const TAddressCorner corner = ReadCorner(Address.substr(1), true);
    used.FirstCol = used.LastCol = corner.Col;
    used.FirstRow = used.LastRow = corner.Row;
    return used;
}

// Closes a record set or connection on every way out of the import.
class TOpenAdoObject {
public:
    // Keeps a reference, so the variant must outlive this object. Declaring the guard right after
    // its variant ensures that, since locals are destroyed in reverse order.
    explicit TOpenAdoObject(Variant& Object) : FObject(Object) {}
    ~TOpenAdoObject()
    {
        if (!FOpen)
            return;
        // An exception must not leave a destructor: it would end the program, above all while
        // another one is already on its way.
        try {
            FObject.OleProcedure(L"Close");
        } catch (const Exception&) {
            // Already closed by its server; the reference goes with the variant.
        }
    }
    // A copy would close the same object a second time.
    TOpenAdoObject(const TOpenAdoObject&) = delete;
    TOpenAdoObject& operator=(const TOpenAdoObject&) = delete;
    void Opened() { FOpen = true; }
    void Close()
    {
        // The flag is cleared first, so a Close that fails here reaches the caller and is not
        // tried again by the destructor.
        FOpen = false;
        FObject.OleProcedure(L"Close");
    }

private:
    Variant& FObject;
    bool FOpen = false;
};

} // namespace

TStringList* TAdvStringGrid::GetXLSSheets(const String& FileName)
{
    advgrid_text::THourGlass hourGlass;
    Variant app = NewSpreadsheet();
    // Declared after app, so the application is told to quit while the variant still holds it.
    TStartedApplication quit(app, true);
    // Owns the list until release() at the end, so a failing server call does not leak it. After
    // that the caller has to free it.
    TOwned<TStringList> names(New<TStringList>());
    Variant book = app.OleFunction(L"WorkBooks").OleFunction(L"Open", {FileName});
    Variant sheets = book.OleFunction(L"WorkSheets");
    const int count = sheets.OleFunction(L"Count").ToInteger();
    // The server's collections count from 1, so the loop runs up to and including count.
    for (int i = 1; i <= count; ++i)
        names->Add(sheets.OlePropertyGet(L"item", {i}).OleFunction(L"Name").ToString());
    // Marked as saved so that the application can quit without asking whether to keep changes.
    book.OlePropertySet(L"Saved", true);
    return names.release();
}

void TAdvStringGrid::LoadFromXLS(const String& Filename) { LoadFromXLSWorker(Filename, String()); }

void TAdvStringGrid::LoadFromXLSSheet(const String& Filename, const String& SheetName)
{
    LoadFromXLSWorker(Filename, SheetName);
}

void TAdvStringGrid::LoadFromXLSWorker(const String& Filename, const String& SheetName)
{
    // However the import ends once the application started, the whole grid
    // is announced as changed and its footers recalculated, after the
    // application quit and the cursor came back.
    bool started = false;
    // Declared before the hour glass and the quit guard, and therefore destroyed after both;
    // moving it down would change the order in which the import ends.
    TScopeExit announce([this, &started] {
        if (!started)
            return;
        DoCellsChanged(TRect(0, 0, GetColCount() - 1, GetRowCount() - 1));
        RecalcAllFooters();
    });
    advgrid_text::THourGlass hourGlass;
    Variant app = NewSpreadsheet();
    // Set only once the start succeeded: when the application is not available the grid was not
    // touched and nothing is announced.
    started = true;
    TStartedApplication quit(app, true);

    Variant book = app.OleFunction(L"WorkBooks").OleFunction(L"Open", {Filename});
    Variant sheet;
    if (!SheetName.empty()) {
        const int count = book.OleFunction(L"WorkSheets").OleFunction(L"Count").ToInteger();
        for (int i = 1; i <= count; ++i) {
            Variant candidate = book.OlePropertyGet(L"Sheets", {i});
            if (candidate.OleFunction(L"Name").ToString() == SheetName)
                sheet = candidate;
        }
        // The variant stays empty when no name matched. The comparison is exact, upper and lower
        // case included.
        if (!sheet.IsDispatch())
            throw EAdvGridError(L"Excel worksheet " + SheetName + L" not found");
    } else {
        sheet = book.OleFunction(L"ActiveSheet");
    }

    Variant usedRange = sheet.OleFunction(L"UsedRange");
    TUsedRange used = ParseUsedRange(usedRange.OleFunction(L"Address").ToString());
    // One unreadable corner discards all four numbers: the range is then taken from the first
    // cell, with the sizes the server counts.
    if (used.FirstCol < 0 || used.FirstRow < 0 || used.LastCol < 0 || used.LastRow < 0) {
        used.FirstCol = used.FirstRow = 1;
        used.LastRow = usedRange.OleFunction(L"Rows").OleFunction(L"Count").ToInteger();
        used.LastCol = usedRange.OleFunction(L"Columns").OleFunction(L"Count").ToInteger();
    }
    // Raised while the grid is still as it was; from ClearHistory on, its earlier contents are
    // being replaced.
    if (used.LastCol < used.FirstCol || used.LastRow < used.FirstRow)
        IncorrectFile();

    // Remembered before resizing, because a smaller column or row count can force the fixed counts
    // down; they are put back below where they still fit.
    const int oldFixedCols = GetFixedCols(), oldFixedRows = GetFixedRows();
    // When the fixed cells are part of the saved data the import starts at column 0, otherwise
    // beside the fixed band. For B2:E11 with an offset of 1 both ways, the grid gets 5 - 2 + 1 + 1
    // = 5 columns and 11 - 2 + 1 + 1 = 11 rows.
    const int colOffset = GetSaveFixedCells() || GetSaveFixedCols() ? 0 : oldFixedCols;
    const int rowOffset = GetSaveFixedCells() || GetSaveFixedRows() ? 0 : oldFixedRows;
    ClearHistory();
    SetColCount(used.LastCol - used.FirstCol + 1 + colOffset);
    SetRowCount(used.LastRow - used.FirstRow + 1 + rowOffset);
    if (oldFixedCols < GetColCount() && GetFixedCols() != oldFixedCols)
        SetFixedCols(oldFixedCols);
    if (oldFixedRows < GetRowCount() && GetFixedRows() != oldFixedRows)
        SetFixedRows(oldFixedRows);

    // A single cell returns a plain value, not an array, and would fail the dimension test of the
    // other branch.
    if (used.SingleCell) {
        String text;
        try {
            text = VarToStr(sheet.OleFunction(L"Rows").OlePropertyGet(L"Cells", {used.FirstRow, used.FirstCol})
                                .OleFunction(L"Value"));
        } catch (const Exception&) {
            IncorrectFile();
        }
        LoadCellText(colOffset, rowOffset, text);
    } else {
        const String rangeText = ColumnLetters(used.FirstCol) + IntToStr(used.FirstRow) + L":" +
                                 ColumnLetters(used.LastCol) + IntToStr(used.LastRow);
        // The block is fetched in one call, since asking for cells one at a time would cross to
        // the other process for each. Dimension 1 holds the rows and dimension 2 the columns.
        const Variant values = sheet.OlePropertyGet(L"Range", {rangeText}).OleFunction(L"Value");
        if (VarArrayDimCount(values) != 2)
            IncorrectFile();
        const int rowLow = VarArrayLowBound(values, 1), rowHigh = VarArrayHighBound(values, 1);
        const int colLow = VarArrayLowBound(values, 2), colHigh = VarArrayHighBound(values, 2);
        // i and j count from 1 like the array, while the grid counts from 0, hence the - 1 when
        // the text is stored: with offsets of 1, element (1, 1) lands in column 1, row 1.
        for (int i = 1; i <= GetRowCount() - rowOffset; ++i)
            for (int j = 1; j <= GetColCount() - colOffset; ++j) {
                // The server's array must hold every cell of the range it was asked.
                if (i < rowLow || i > rowHigh || j < colLow || j > colHigh)
                    IncorrectFile();
                Variant element;
                try {
                    element = VarArrayGet(values, {i, j});
                } catch (const Exception&) {
                    IncorrectFile();
                }
                // Objects and error values have no text to convert. They are passed over without
                // ending the import, and no text is loaded for that cell.
                const VARTYPE type = element.VarType();
                if (type == VT_DISPATCH || type == VT_UNKNOWN || type == VT_ERROR)
                    continue;
                String text;
                try {
                    text = element.IsEmpty() ? String() : VarToStr(element);
                } catch (const Exception&) {
                    IncorrectFile();
                }
                LoadCellText(colOffset + j - 1, rowOffset + i - 1, text);
            }
    }
    // SaveChanges is passed by name and false, so the book closes without a question and the file
    // stays as it was.
    book.Invoke(L"Close", DISPATCH_METHOD, {TOleArg(L"SaveChanges", false)});
}

void TAdvStringGrid::LoadFromMDBTable(const String& Filename, const String& Table)
{
    // Bracketed, its closing brackets doubled: a name cannot reach past the
    // table into the query.
    String quoted;
    // A table called a]b becomes [a]]b], which the query reads as one name.
    for (wchar_t c : Table) {
        quoted += c;
        if (c == L']')
            quoted += L']';
    }
    LoadFromMDBSQL(Filename, L"SELECT * FROM [" + quoted + L"]");
}

void TAdvStringGrid::LoadFromMDBSQL(const String& Filename, const String& SQL)
{
    Variant connection = CreateOleObject(L"ADODB.Connection");
    TOpenAdoObject connectionOpen(connection);
    connection.OleProcedure(L"Open", {String(ConnectionText) + Filename});
    // Told only after Open returned, so a connection that never opened is not closed.
    connectionOpen.Opened();
    Variant records = CreateOleObject(L"ADODB.RecordSet");
    // Declared after the connection's guard, so on an early exit the record set closes first,
    // while its connection is still there.
    TOpenAdoObject recordsOpen(records);
    records.OlePropertySet(L"ActiveConnection", connection);
    records.OleProcedure(L"Open", {SQL});
    recordsOpen.Opened();

    const int fieldCount = records.OleFunction(L"Fields").OleFunction(L"Count").ToInteger();
    const int fixedCols = GetFixedCols(), fixedRows = GetFixedRows();
    ClearHistory();
    SetColCount(fieldCount + fixedCols);
    // Field names go into the lowest fixed row, the one next to the data. Without fixed rows they
    // are not stored at all.
    if (fixedRows > 0)
        for (int i = 0; i < fieldCount; ++i)
            SetCells(fixedCols + i, fixedRows - 1,
                     records.OlePropertyGet(L"Fields", {i}).OleFunction(L"Name").ToString());
    // ADO reports -1 when the cursor cannot count its records. The number therefore only sizes the
    // grid in advance, and the loop below relies on Eof.
    const int recordCount = records.OleFunction(L"RecordCount").ToInteger();
    if (recordCount > 0)
        SetRowCount(fixedRows + recordCount);

    // Counts the rows in use, fixed ones included: with 1 fixed row and 3 records it ends at 4,
    // the final row count. With no fixed rows and no records it stays 0, and the grid still keeps
    // one row.
    int row = fixedRows;
    while (!records.OleFunction(L"Eof").ToBool()) {
        // The row is there before a record is written into it.
        if (GetRowCount() <= row)
            SetRowCount(row + 1);
        for (int i = 0; i < fieldCount; ++i) {
            Variant field = records.OlePropertyGet(L"Fields", {i});
            // A field without data gives empty text and its Value is not read, so a null never
            // reaches the conversion.
            const String text =
                field.OleFunction(L"ActualSize").ToInteger() > 0 ? VarToStr(field.OleFunction(L"Value")) : String();
            LoadCellText(fixedCols + i, row, text);
        }
        records.OleProcedure(L"MoveNext");
        ++row;
    }
    // Rows of earlier contents past the records do not stay behind.
    SetRowCount(std::max(row, 1));
    // Closed explicitly, record set first, so that an error in closing is reported; the guards
    // would swallow it.
    recordsOpen.Close();
    connectionOpen.Close();
}

void TAdvStringGrid::SaveToDOC(const String& Filename, bool CreateNewDocument)
{
    SaveToDOCWorker(Filename, String(), CreateNewDocument, false);
}

void TAdvStringGrid::AppendToDoc(const String& Filename, const String& Bookmark)
{
    // Appending always opens the named file, so the flag for a new document is false and plays no
    // part.
    SaveToDOCWorker(Filename, Bookmark, false, true);
}

void TAdvStringGrid::SaveToDOCWorker(const String& Filename, const String& Bookmark, bool CreateNewDocument,
                                     bool Append)
{
    advgrid_text::THourGlass hourGlass;
    Variant app;
    bool started = false;
    try {
        // A word processor that is already running is used first. The started flag then tells the
        // guard whether this export started the application, so that the user's own session is not
        // ended with it.
        app = GetActiveOleObject(WordProcessorProgId);
    } catch (const Exception&) {
        try {
            app = StartApplication(WordProcessorProgId);
            started = true;
        } catch (const Exception&) {
            throw EAdvGridError(L"Word OLE server not found");
        }
    }
    TStartedApplication quit(app, started);

    Variant documents = app.OleFunction(L"Documents");
    Variant document;
    if (Append)
        document = documents.OleFunction(L"Open", {Filename});
    else if (!CreateNewDocument && documents.OleFunction(L"Count").ToInteger() > 0)
        document = app.OleFunction(L"ActiveDocument");
    else
        document = documents.OleFunction(L"Add");

    document.OlePropertySet(L"ShowSpellingErrors", false);
    Variant selection = app.OleFunction(L"Selection");
    // The grid's text property is typed at the selection before the place for the table is worked
    // out, because the typing moves positions in the document.
    selection.OleProcedure(L"TypeText", {GetText()});
    selection.OleProcedure(L"TypeParaGraph");

    Variant range;
    // Three places are possible: the very start of the document when not appending, the bookmark
    // when it is named and exists, otherwise where the selection ends after the jump. Start and
    // end are equal in the first and last case, so the table is inserted without replacing text.
    if (!Append) {
        range = document.Invoke(L"Range", DISPATCH_METHOD, {TOleArg(L"start", 0), TOleArg(L"end", 0)});
    } else if (!Bookmark.empty() &&
               document.OleFunction(L"Bookmarks").OleFunction(L"Exists", {Bookmark}).ToBool()) {
        range = document.Invoke(L"Goto", DISPATCH_METHOD, {TOleArg(L"what", -1), TOleArg(L"name", Bookmark)});
    } else {
        document.OleFunction(L"Paragraphs").OleFunction(L"Add");
        selection.Invoke(L"Goto", DISPATCH_METHOD, {TOleArg(L"what", 3), TOleArg(L"which", -1)});
        const int end = selection.OleFunction(L"End").ToInteger();
        range = document.Invoke(L"Range", DISPATCH_METHOD, {TOleArg(L"start", end), TOleArg(L"end", end)});
    }

    Variant table = document.OleFunction(L"Tables").Invoke(
        L"Add", DISPATCH_METHOD,
        {TOleArg(range), TOleArg(L"numRows", GetRowCount()), TOleArg(L"numColumns", GetColCount())});
    // Progress is reported once before the rows, then with the index of each row, and finally with
    // row -1 after the last one.
    ExportNotification(0, 0);
    for (int r = 0; r < GetRowCount(); ++r) {
        ExportNotification(5, r);
        for (int c = 0; c < GetColCount(); ++c) {
            // Table cells count from 1, grid cells from 0.
            Variant cellRange =
                table.Invoke(L"Cell", DISPATCH_METHOD, {TOleArg(L"Row", r + 1), TOleArg(L"Column", c + 1)})
                    .OleFunction(L"Range");
            // c runs over the columns as shown. SaveCell wants the real column, so it is converted
            // here, while GetCellAlignment below takes c unchanged.
            cellRange.OleProcedure(L"InsertAfter", {SaveCell(RealColIndex(c), r)});
            TAlignment horizontal = taLeftJustify;
            TVAlignment vertical = vtaTop;
            GetCellAlignment(c, r, horizontal, vertical);
            // Left alignment is not written, so those cells keep the table's own default and cost
            // no further calls.
            if (horizontal == taRightJustify)
                cellRange.OleFunction(L"ParagraphFormat").OlePropertySet(L"Alignment", 2);
            else if (horizontal == taCenter)
                cellRange.OleFunction(L"ParagraphFormat").OlePropertySet(L"Alignment", 1);
        }
    }
    ExportNotification(2, -1);
    // Saved under Filename in every case, so appended content goes back into the file that was
    // opened.
    document.OleProcedure(L"SaveAs", {Filename});
}

void TAdvStringGrid::ChangeScale(int M, int D)
{
    TStringGrid::ChangeScale(M, D);
    // Equal values change nothing, and a zero divisor would make MulDiv return -1 as a size.
    if (M == D || D == 0)
        return;
    // The footer panel scaled as a child; its Height follows and sizes it
    // again, so the panel stays one less than Height.
    if (FFloatingFooter->GetHeight() > 0)
        FFloatingFooter->SetHeight(MulDiv(FFloatingFooter->GetHeight(), M, D));
    // In the designer the two fonts keep their heights. At run time a height of -12 scaled by
    // 120/96 becomes -15; the sign survives MulDiv, so it remains a character height.
    if (ComponentState().Contains(csDesigning))
        return;
    // By pixel height, as the control's own font scales: whole points would
    // round the titles to another size than the cells they head.
    for (TFont* font : {GetFixedFont(), GetActiveCellFont()})
        font->SetHeight(MulDiv(font->GetHeight(), M, D));
}
