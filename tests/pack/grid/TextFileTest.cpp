// The grid's own text file and its UTF-16 cell stream: a small grid's bytes
// in 8 bits, in UTF-16 and as a stream; round trips; and bad files and
// streams, each refused with the grid as it was.
#include <gtest/gtest.h>
#include "DataGridSupport.h"
#include "TestSupport.h"

using namespace datagrid_test;
using testing_support::FileBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

// Each UTF-16 unit gives two bytes, low byte first, so U+20AC becomes AC 20, and surrogate pairs
// pass through unit by unit. No byte-order mark is added: the file tests put FF FE in front
// themselves, while the stream tests use the bytes as they are.
std::string Utf16(const String& s)
{
    std::string out;
    for (wchar_t ch : s) {
        out += static_cast<char>(ch & 0xFF);
        out += static_cast<char>(ch >> 8);
    }
    return out;
}

// Three columns and three rows with one fixed of each; the cells to save
// hold a plain text, two lines and a text outside 8 bits.
void FillSmall(TAdvStringGrid* grid, const String& last)
{
    // With fixed cells left out, saving starts at column 1, row 1, so "head" in row 0 must not
    // turn up in the output. Each column gets its own width (50, 51, 52), which shows at once when
    // a width is stored for the wrong column.
    grid->SetSaveFixedCells(false);
    grid->SetColCount(3);
    grid->SetRowCount(3);
    for (int c = 0; c < 3; ++c)
        grid->SetColWidths(c, 50 + c);
    grid->SetCells(1, 0, L"head");
    grid->SetCells(1, 1, L"a");
    grid->SetCells(2, 1, L"two\r\nlines");
    grid->SetCells(2, 2, last);
}

// Holds a grid without an owner and frees it when the scope ends, also when an exception leaves
// the test. Pass the inner pointer on rather than a copy of this struct, since two copies would
// free the same grid.
struct TGrid {
    TAdvStringGrid* grid = New<TAdvStringGrid>(nullptr);
    ~TGrid() { grid->Free(); }
    TAdvStringGrid* operator->() const { return grid; }
};

// The size comes first, as in "2x2", then the texts row by row, so comparing two results catches a
// resized grid as well as a changed text.
std::vector<String> AllCells(TAdvStringGrid* grid)
{
    std::vector<String> cells{IntToStr(grid->GetColCount()) + L"x" + IntToStr(grid->GetRowCount())};
    for (int r = 0; r < grid->GetRowCount(); ++r)
        for (int c = 0; c < grid->GetColCount(); ++c)
            cells.push_back(grid->GetCells(c, r));
    return cells;
}

// The first line counts the saved columns and rows: three less the fixed one gives 2,2. Cell lines
// still carry the grid's own column and row, so the first saved cell is 1,1. The empty cell 1,2
// has no line at all, and the CR LF inside a cell is stored as 09 08 to keep the cell on one line.
const char SmallFile[] = "2,2\r\ncw 1,51\r\ncw 2,52\r\n1,1,a\r\n2,1,two\x09\x08lines\r\n2,2,x\r\n";

} // namespace

TEST(GridTextFile, ASmallGridIsTheseBytesIn8BitsAndInUtf16)
{
    TempDir dir;
    TGrid grid;
    FillSmall(grid.grid, L"x");
    grid->SaveToFile(dir.File(L"small.txt"));
    EXPECT_EQ(FileBytes(dir.File(L"small.txt")), SmallFile);

    grid->SetCells(2, 2, L"Z\u00FCrich \u6771");
    grid->SaveToFile(dir.File(L"wide.txt"), true);
    EXPECT_EQ(FileBytes(dir.File(L"wide.txt")),
              "\xFF\xFE" + Utf16(L"2,2\r\ncw 1,51\r\ncw 2,52\r\n1,1,a\r\n2,1,two\x09\x08lines\r\n"
                                 L"2,2,Z\u00FCrich \u6771\r\n"));

    // Saved with its fixed cells and a hidden column kept.
    grid->SetCells(2, 2, L"x");
    // Widths go by shown position but cells by real column: with column 1 hidden, the 52 of column
    // 2 is written as "cw 1", while its texts keep column number 2.
    grid->SetSaveFixedCells(true);
    grid->SetSaveHiddenCells(true);
    grid->HideColumn(1);
    grid->SaveToFile(dir.File(L"all.txt"));
    EXPECT_EQ(FileBytes(dir.File(L"all.txt")),
              "3,3\r\ncw 0,50\r\ncw 1,52\r\ncw 2,64\r\n1,0,head\r\n1,1,a\r\n2,1,two\x09\x08lines\r\n2,2,x\r\n");
}

TEST(GridTextFile, ReadsBackWhatItWrote)
{
    TempDir dir;
    TGrid grid;
    FillSmall(grid.grid, L"Z\u00FCrich \u6771\u0001");
    grid->SaveToFile(dir.File(L"wide.txt"), true);

    // The reader needs the writer's fixed-cell setting, because the counts in the file leave the
    // fixed cells out. It needs multi-line cells too, or the two-line text would be cut.
    TGrid back;
    back->SetSaveFixedCells(false);
    back->SetMultilineCells(true);
    back->LoadFromFile(dir.File(L"wide.txt"));
    grid->SetCells(1, 0, L"");    // fixed cells are not saved
    EXPECT_EQ(AllCells(back.grid), AllCells(grid.grid));
    EXPECT_EQ(back->GetColWidths(2), 52);

    TGrid oneLine;
    oneLine->SetSaveFixedCells(false);
    oneLine->LoadFromFile(dir.File(L"wide.txt"));
    EXPECT_EQ(oneLine->GetCells(2, 1), L"two") << "without multi-line cells only the first line";

    // A lone line feed would end the file's line: it is kept in the one-line form too.
    grid->SetCells(1, 2, L"lf\nonly");
    // This save is in 8 bits while cell 2,2 still holds a character outside them, so only cell 1,2
    // is compared from here on.
    grid->SaveToFile(dir.File(L"lf.txt"));
    back->LoadFromFile(dir.File(L"lf.txt"));
    EXPECT_EQ(back->GetCells(1, 2), L"lf\nonly");

    // A cell's own tab or lone CR is no line break when read back.
    for (const String text : {String(L"tab\tand\r\nbreak"), String(L"lone\rcr"), String(L"tab\tonly")}) {
        grid->SetCells(1, 2, text);
        grid->SaveToFile(dir.File(L"tab.txt"));
        back->LoadFromFile(dir.File(L"tab.txt"));
        EXPECT_EQ(back->GetCells(1, 2), text);
    }
}

// A file written before a cell's own tab, backspace or 1 could come back
// reads as it did then, in 8 bits and in UTF-16 and from a stream; and
// those texts, written now, come back whole, also in 8 bits.
TEST(GridTextFile, OldFilesReadAsBeforeAndOwnControlCharactersComeBack)
{
    // The bytes that follow "1,1," in the file, and the text the cell must then show.
    struct Cell {
        const char* stored;
        const wchar_t* read;
    };
    // A lone 08 reads as a line feed and 09 08 as CR LF, while a 09 without an 08 after it stays a
    // tab and 02 stays itself. The literal "a\x02" "b" is split because a hex escape would
    // otherwise take the b as another digit.
    const Cell old[] = {
        {"a\x02" "b", L"a\x02" L"b"},
        {"\x02\x08" "x", L"\x02\nx"},
        {"two\x09\x08lines\x02", L"two\r\nlines\x02"},
        {"tab\x09only", L"tab\tonly"},
    };
    TempDir dir;
    for (const Cell& c : old) {
        SCOPED_TRACE(c.stored);
        const std::string line = std::string("1,1,") + c.stored + "\r\n";
        TGrid grid;
        // Saving from column 0, row 0 makes "1,1," name the same cell in the file and in the
        // stream, whose cell numbers count from the save start.
        grid->SetSaveFixedCells(true);
        grid->SetMultilineCells(true);
        WriteBytes(dir.File(L"old.txt"), "2,2\r\n" + line);
        grid->LoadFromFile(dir.File(L"old.txt"));
        EXPECT_EQ(grid->GetCells(1, 1), c.read) << "8 bits";
        // Emptied so that the next load cannot pass on the text left by this one.
        grid->SetCells(1, 1, L"");
        // The stored bytes are all below 80 hex, so widening them one by one gives the same
        // characters in UTF-16.
        WriteBytes(dir.File(L"old16.txt"), "\xFF\xFE" + Utf16(L"2,2\r\n") + Utf16(String(line.begin(), line.end())));
        grid->LoadFromFile(dir.File(L"old16.txt"));
        EXPECT_EQ(grid->GetCells(1, 1), c.read) << "UTF-16";
        grid->SetCells(1, 1, L"");
        const std::string bytes = Utf16(L"2,2\r\n") + Utf16(String(line.begin(), line.end()));
        TOwned<TMemoryStream> stream(New<TMemoryStream>());
        stream->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
        // Writing leaves the position at the end, where there would be nothing to read.
        stream->SetPosition(0);
        grid->LoadFromStream(stream.get());
        EXPECT_EQ(grid->GetCells(1, 1), c.read) << "stream";
    }

    // The first three are texts that the old bytes above read as, so they must come back from both
    // the old form and the newly written one.
    const String texts[] = {L"a\x02" L"b", L"\x02\nx", L"two\r\nlines\x02", L"own\b", L"own\ttab\r\n", L"\x1f\x1e\x02"};
    for (const String& text : texts) {
        for (const bool unicode : {false, true}) {
            TGrid grid;
            grid->SetSaveFixedCells(true);
            grid->SetMultilineCells(true);
            grid->SetCells(1, 1, text);
            grid->SaveToFile(dir.File(L"new.txt"), unicode);
            TGrid back;
            back->SetSaveFixedCells(true);
            back->SetMultilineCells(true);
            back->LoadFromFile(dir.File(L"new.txt"));
            EXPECT_EQ(back->GetCells(1, 1), text) << (unicode ? "UTF-16" : "8 bits");
        }
    }
}

TEST(GridTextFile, BadFilesFailBeforeTheGridChangesAndStrayCellLinesArePassedOver)
{
    // Only the count line is at fault here: not a number, negative, zero, missing its second
    // count, or too large. 99999999999 does not even fit in 32 bits, while 9999999 does and is
    // refused all the same.
    const char* const bad[] = {
        "x,3\r\n0,0,t\r\n", "3,y\r\n", "-1,3\r\n", "3,-2\r\n", "3,99999999999\r\n", "9999999,3\r\n",
        "3,0\r\n", "3\r\n", "0,0\r\n",
    };
    TempDir dir;
    for (const char* bytes : bad) {
        SCOPED_TRACE(bytes);
        const String file = dir.File(L"bad.txt");
        WriteBytes(file, bytes);
        TFilledGrid<> grid(2, 2);
        grid->SetSaveFixedCells(true);
        const auto before = AllCells(grid.grid);
        // Caught by hand instead of with EXPECT_THROW, because the message must also name the
        // file.
        try {
            grid->LoadFromFile(file);
            ADD_FAILURE() << "no error";
        } catch (const EAdvGridError& e) {
            EXPECT_EQ(e.Message(), L"File contains no data or corrupt file " + file);
        }
        EXPECT_EQ(AllCells(grid.grid), before);
    }

    const String file = dir.File(L"stray.txt");
    // Widths and cells outside the 2 x 2 grid or with unreadable numbers are skipped one by one,
    // and the good lines after them still count. Only the first two commas of a cell line
    // separate, so the rest belong to the text.
    WriteBytes(file, "2,2\r\ncw 9,40\r\ncw 1,x\r\ncw 1,33\r\n5,0,far\r\n0,7,low\r\n-1,0,neg\r\nx,0,nan\r\n"
                     "0,0,ok\r\n1,1,fine,with,commas\r\n");
    TGrid grid;
    grid->SetSaveFixedCells(true);
    grid->LoadFromFile(file);
    EXPECT_EQ(AllCells(grid.grid), (std::vector<String>{L"2x2", L"ok", L"", L"", L"fine,with,commas"}));
    EXPECT_EQ(grid->GetColWidths(1), 33);
}

TEST(CellTextStream, ASmallGridIsTheseUtf16BytesAndReadsBack)
{
    TGrid grid;
    // In the stream, cell numbers count from the save start, so cell 1,1 is written as 0,0. Widths
    // keep the real column numbers and include the fixed column 0, which the file leaves out.
    FillSmall(grid.grid, L"x\u20AC");
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    grid->SaveToStream(stream.get());
    // Copied out before the tail is written, as a growing memory stream may move its buffer.
    const std::string bytes(static_cast<const char*>(stream->Memory()), static_cast<std::size_t>(stream->GetSize()));
    EXPECT_EQ(bytes, Utf16(L"2,2\r\ncw 0,50\r\ncw 1,51\r\ncw 2,52\r\n0,0,a\r\n1,0,two\x09\x08lines\r\n1,1,x\u20AC\r\n"));

    // Whatever follows the cells stays for the caller.
    const std::string tail = Utf16(L"END\r\n");
    stream->WriteBuffer(tail.data(), static_cast<Int64>(tail.size()));
    stream->SetPosition(0);
    TGrid back;
    back->SetSaveFixedCells(false);
    back->SetMultilineCells(true);
    back->LoadFromStream(stream.get());
    grid->SetCells(1, 0, L"");
    EXPECT_EQ(AllCells(back.grid), AllCells(grid.grid));
    EXPECT_EQ(back->GetColWidths(1), 51);
    // The load has to stop exactly before the tail, although only the tail's own line shows that
    // the cells have ended.
    EXPECT_EQ(stream->GetPosition(), static_cast<Int64>(bytes.size()));
}

TEST(CellTextStream, CountsSizeTheGridBeyondTheSaveStart)
{
    const std::string bytes = Utf16(L"3,2\r\n");
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    stream->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    stream->SetPosition(0);
    TGrid grid;
    grid->SetSaveFixedCells(false);
    grid->LoadFromStream(stream.get());
    // The save start is added to the counts: 3 + 1 columns and 2 + 1 rows.
    EXPECT_EQ(grid->GetColCount(), 4);
    EXPECT_EQ(grid->GetRowCount(), 3);
}

TEST(CellTextStream, BadStreamsFailWithTheGridAsItWas)
{
    struct Case {
        const wchar_t* text;
        bool conversion;   // EConvertError, else the grid's index error
    };
    // Unlike the file, the stream refuses stray widths and cells: an index outside the grid is a
    // grid error, an unreadable number or a bad count a conversion error. In the last case a good
    // cell comes before the bad one, and even that must not reach the grid.
    const Case cases[] = {
        {L"x,2\r\n", true},
        {L"2,\r\n", true},
        {L"-1,2\r\n", true},
        {L"2,99999999\r\n", true},
        {L"2,2\r\ncw 9,40\r\n", false},
        {L"2,2\r\ncw 1,wide\r\n", true},
        {L"2,2\r\n5,0,far\r\n", false},
        {L"2,2\r\n0,-2,above\r\n", false},
        {L"2,2\r\n0,0,ok\r\n0,x,t\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.text));
        const std::string bytes = Utf16(c.text);
        TOwned<TMemoryStream> stream(New<TMemoryStream>());
        stream->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
        stream->SetPosition(0);
        TFilledGrid<> grid(3, 3);
        const auto before = AllCells(grid.grid);
        // EXPECT_THROW takes its exception type at compile time, so the flag chooses between two
        // calls.
        if (c.conversion)
            EXPECT_THROW(grid->LoadFromStream(stream.get()), EConvertError);
        else
            EXPECT_THROW(grid->LoadFromStream(stream.get()), EInvalidGridOperation);
        EXPECT_EQ(AllCells(grid.grid), before);
    }
}
