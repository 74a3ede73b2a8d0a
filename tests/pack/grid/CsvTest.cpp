// CSV: the writer under each of its switches byte for byte and read back; a
// table of files from outside (quotes, line ends, encodings, NULs, huge
// lines and files), each giving its cells or an error with the grid as it
// was; the delimiter guess; the reader's forms.
#include <gtest/gtest.h>
#include "DataGridSupport.h"
#include "TestSupport.h"
#include <functional>

using namespace datagrid_test;
using testing_support::FileBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

using Cells = std::vector<std::vector<String>>;

// A grid without fixed cells holding the rows given.
void Put(TAdvStringGrid* grid, const Cells& cells)
{
    // The width comes from the first row, so the table needs at least one row and no row longer
    // than the first. The text of a shorter row ends early and leaves the cells after it as they
    // were.
    grid->SetFixedRows(0);
    grid->SetFixedCols(0);
    grid->SetRowCount(static_cast<int>(cells.size()));
    grid->SetColCount(static_cast<int>(cells[0].size()));
    for (std::size_t r = 0; r < cells.size(); ++r)
        for (std::size_t c = 0; c < cells[r].size(); ++c)
            grid->SetCells(static_cast<int>(c), static_cast<int>(r), cells[r][c]);
}

// The grid's cells, row by row.
Cells Read(TAdvStringGrid* grid)
{
    // The shape is taken from the grid, not from what a test expects, so comparing two results
    // also fails on a surplus row or column.
    Cells cells;
    for (int r = 0; r < grid->GetRowCount(); ++r) {
        cells.emplace_back();
        for (int c = 0; c < grid->GetColCount(); ++c)
            cells.back().push_back(grid->GetCells(c, r));
    }
    return cells;
}

// Keeps the low byte of each character, which is right for ASCII text alone; the delimiter table
// below holds nothing else.
std::string Narrow(const String& s)
{
    std::string out;
    for (wchar_t ch : s)
        out += static_cast<char>(ch);
    return out;
}

// A grid with settings made by a function, freed at the end.
struct TGrid {
    // Created without an owner, so the destructor is what frees it. Do not copy a TGrid: both
    // copies would free the same grid.
    TAdvStringGrid* grid = New<TAdvStringGrid>(nullptr);
    ~TGrid() { grid->Free(); }
    TAdvStringGrid* operator->() const { return grid; }
};

// One cell for each reason to quote: the delimiter, a quote, an empty cell, a CR LF and a leading
// blank, next to a plain cell that needs none.
const Cells WriterCells = {{L"a", L"b,c", L"q\"x"}, {L"", L"l1\r\nl2", L" lead"}};

} // namespace

// Each case saves the same cells under its switches, compares the bytes, then loads the file into
// a second grid with the same switches. A wrong escape shows in the bytes, and one the reader does
// not undo shows in the cells.
TEST(CsvWriter, EachSwitchWritesTheseBytesAndReadsBackTheSameCells)
{
    struct Case {
        const char* what;
        std::function<void(TAdvStringGrid*)> set;
        std::string bytes;
    };
    // A CR LF inside a cell is what varies most: a vertical tab by default, a bare LF under always
    // quotes, CR LF itself with multi-line cells, and ~ under JavaCSV, where ^ stands for the
    // empty cell. With ; as delimiter, b,c needs no quotes. The Unicode case splits its literal
    // after \xBF because the a that follows is a hex digit and would be taken into the escape.
    const Case cases[] = {
        {"defaults", [](TAdvStringGrid*) {}, "a,\"b,c\",\"q\"\"x\"\r\n\"\",\"l1\x0Bl2\",\" lead\"\r\n"},
        {"empty cells unquoted", [](TAdvStringGrid* g) { g->SetQuoteEmptyCells(false); },
         "a,\"b,c\",\"q\"\"x\"\r\n,\"l1\x0Bl2\",\" lead\"\r\n"},
        {"always quotes", [](TAdvStringGrid* g) { g->SetAlwaysQuotes(true); },
         "\"a\",\"b,c\",\"q\"\"x\"\r\n\"\",\"l1\nl2\",\" lead\"\r\n"},
        {"multi-line cells", [](TAdvStringGrid* g) { g->SetMultilineCells(true); },
         "a,\"b,c\",\"q\"\"x\"\r\n\"\",\"l1\r\nl2\",\" lead\"\r\n"},
        {"always quotes and multi-line cells quote once",
         [](TAdvStringGrid* g) {
             g->SetAlwaysQuotes(true);
             g->SetMultilineCells(true);
         },
         "\"a\",\"b,c\",\"q\"\"x\"\r\n\"\",\"l1\r\nl2\",\" lead\"\r\n"},
        {"JavaCSV quotes a field holding the delimiter", [](TAdvStringGrid* g) { g->SetJavaCSV(true); },
         "a,\"b,c\",\"q\"\"x\"\r\n^,l1~l2,\" lead\"\r\n"},
        {"another delimiter", [](TAdvStringGrid* g) { g->SetDelimiter(L';'); },
         "a;b,c;\"q\"\"x\"\r\n\"\";\"l1\x0Bl2\";\" lead\"\r\n"},
        {"Unicode", [](TAdvStringGrid*) {}, "\xEF\xBB\xBF" "a,\"b,c\",\"q\"\"x\"\r\n\"\",\"l1\x0Bl2\",\" lead\"\r\n"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const String file = dir.File(L"out.csv");
        TGrid grid;
        Put(grid.grid, WriterCells);
        c.set(grid.grid);
        // The case's name switches the Unicode argument on, so renaming that case would save
        // without the byte-order mark and fail the byte comparison.
        grid->SaveToCSV(file, std::string(c.what) == "Unicode");
        EXPECT_EQ(FileBytes(file), c.bytes);

        TGrid back;
        // The reader needs the writer's switches too: without them ^ and ~ would have no reason to
        // come back as an empty cell and a line break.
        c.set(back.grid);
        back->SetFixedRows(0);
        back->SetFixedCols(0);
        // A load never narrows the grid, and a new one has five columns, so it starts at one here
        // to end with exactly the three columns of WriterCells.
        back->SetColCount(1);
        back->LoadFromCSV(file);
        EXPECT_EQ(Read(back.grid), WriterCells);
    }
}

// Cells that need quoting for more than one reason. By default a CR LF becomes a bare LF when the
// cell also holds a quote, not the vertical tab seen in the test above. A cell whose break is
// already a bare LF keeps it under all three settings, even where multi-line cells write CR LF for
// the other.
TEST(CsvWriter, QuotesDelimitersAndLineBreaksTogetherWriteTheseBytes)
{
    struct Case {
        const char* what;
        std::function<void(TAdvStringGrid*)> set;
        std::string bytes;
    };
    const Case cases[] = {
        {"defaults", [](TAdvStringGrid*) {}, "\"x\"\"y,z\",\"p\nq\"\"r\",\"a\nb\",plain\r\n"},
        {"always quotes", [](TAdvStringGrid* g) { g->SetAlwaysQuotes(true); },
         "\"x\"\"y,z\",\"p\nq\"\"r\",\"a\nb\",\"plain\"\r\n"},
        {"multi-line cells", [](TAdvStringGrid* g) { g->SetMultilineCells(true); },
         "\"x\"\"y,z\",\"p\r\nq\"\"r\",\"a\nb\",plain\r\n"},
    };
    const Cells cells = {{L"x\"y,z", L"p\r\nq\"r", L"a\nb", L"plain"}};
    TempDir dir;
    for (const Case& c : cases) {
        // Kind 0 is the plain grid, 1 a descendant class, 2 a grid whose save event leaves the
        // text alone. None of these may change a byte, so all three share one expectation.
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE(std::string(c.what) + (kind == 0 ? "" : kind == 1 ? ", a descendant" : ", a save event"));
            const String file = dir.File(L"out.csv");
            TOwned<TAdvStringGrid> grid(kind == 1 ? New<TDescendantGrid>(nullptr) : New<TAdvStringGrid>(nullptr));
            Put(grid.get(), cells);
            if (kind == 2)
                grid->OnSaveCell = [](TObject*, int, int, String&) {};
            c.set(grid.get());
            grid->SaveToCSV(file);
            EXPECT_EQ(FileBytes(file), c.bytes);
        }
    }
}

// A hidden column is left out until SaveHiddenCells is set, so the first save gives a,c and the
// append adds a,b,c below it. Appending keeps the bytes already there and needs an existing file:
// a missing one is an error and not a new file.
TEST(CsvWriter, SavesHiddenColumnsAppendsAndReportsProgress)
{
    TempDir dir;
    const String file = dir.File(L"out.csv");
    TGrid grid;
    Put(grid.grid, {{L"a", L"b", L"c"}, {L"d", L"e", L"f"}});
    grid->HideColumn(1);
    grid->SaveToCSV(file);
    EXPECT_EQ(FileBytes(file), "a,c\r\nd,f\r\n");
    grid->SetSaveHiddenCells(true);
    std::vector<short> progress;
    // Attached after the first save, so the list holds the append's calls alone: 0 and 100 for two
    // rows.
    grid->OnFileProgress = [&](TObject*, short p) { progress.push_back(p); };
    grid->AppendToCSV(file);
    EXPECT_EQ(FileBytes(file), "a,c\r\nd,f\r\na,b,c\r\nd,e,f\r\n");
    EXPECT_EQ(progress, (std::vector<short>{0, 100}));
    EXPECT_THROW(grid->AppendToCSV(dir.File(L"missing.csv")), EStreamError);
}

TEST(CsvWriter, ALargeUnicodeFileKeepsEveryCharacterAndAFailingCellLeavesTheOldFile)
{
    TempDir dir;
    const String file = dir.File(L"big.csv");
    TGrid grid;
    // Far more text than the writer gathers at once, each cell holding a
    // character outside the basic plane (a surrogate pair in the grid).
    constexpr int Rows = 9000;
    // The number r * 3 + c differs in every cell, from 0 to 26999, so a piece lost, doubled or
    // moved between two writes changes the comparison. The file comes to about 320 KB.
    Cells cells(Rows);
    std::string expected = "\xEF\xBB\xBF";
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < 3; ++c) {
            cells[static_cast<std::size_t>(r)].push_back(L"\u00E9\U0001F600" + std::to_wstring(r * 3 + c));
            // The same two characters as UTF-8 by hand: C3 A9 for U+00E9 and F0 9F 98 80 for
            // U+1F600. A surrogate pair split between two writes and converted in halves would not
            // give those four bytes.
            expected += (c > 0 ? "," : "") + std::string("\xC3\xA9\xF0\x9F\x98\x80") + std::to_string(r * 3 + c);
        }
        expected += "\r\n";
    }
    Put(grid.grid, cells);
    grid->SaveToCSV(file, true);
    EXPECT_EQ(FileBytes(file), expected);
    TGrid loaded;
    loaded->SetFixedRows(0);
    loaded->SetFixedCols(0);
    loaded->SetColCount(3);
    loaded->LoadFromCSV(file, TEncoding::UTF8());
    EXPECT_EQ(Read(loaded.grid), cells);

    // The event throws in the last row, when nearly all the text has been produced. The old file
    // must still be whole afterwards, so a save may not write over its target before every cell
    // has been fetched. Rows needs no capture, being a compile-time constant.
    grid->OnSaveCell = [](TObject*, int, int ARow, String&) {
        if (ARow == Rows - 1)
            throw EAdvGridError(L"no");
    };
    EXPECT_THROW(grid->SaveToCSV(file, true), EAdvGridError);
    EXPECT_EQ(FileBytes(file), expected);
}

TEST(CsvWriter, OemConvertWritesTheOemCodePagesBytesAndReadsThemBack)
{
    TempDir dir;
    const String file = dir.File(L"oem.csv");
    TGrid grid;
    Put(grid.grid, {{L"\u00FC\u00E9", L"x"}});
    grid->SetOemConvert(true);
    grid->SaveToCSV(file);
    // The expected bytes are worked out with the machine's own OEM code page, so the test does not
    // depend on which one is set. Both characters must exist in that page to survive the way back.
    EXPECT_EQ(FileBytes(file), WideToAnsi(L"\u00FC\u00E9", CP_OEMCP) + ",x\r\n");
    TGrid back;
    back->SetOemConvert(true);
    back->SetFixedRows(0);
    back->SetFixedCols(0);
    back->LoadFromCSV(file);
    EXPECT_EQ(back->GetCells(0, 0), L"\u00FC\u00E9");
}

// Each case loads its bytes into a grid that already holds text, so a load that should change
// nothing can be told from one that cleared the cells.
TEST(CsvReader, FilesFromOutsideGiveTheirCellsOrAnErrorWithTheGridAsItWas)
{
    struct Case {
        const char* what;
        std::string bytes;
        Cells cells;          // empty: the grid stays as it was
        const char* error;    // the message of the error, if one is expected
        // An encoding selects the overload that takes one; null selects the plain form, except in
        // cases expecting an error, which go through the encoding form even with null.
        TEncoding* encoding = nullptr;
        int maxRows = 0;
    };
    // UTF-16 with the low byte first, behind its mark FF FE: U+20AC becomes AC 20, and an ASCII
    // letter is followed by a zero byte.
    std::string wide = "\xFF\xFE";
    for (wchar_t ch : String(L"\u00E4,b\r\nc,\u20AC\r\n")) {
        wide += static_cast<char>(ch & 0xFF);
        wide += static_cast<char>(ch >> 8);
    }
    // No delimiter is set, so each file's comma has to be guessed. A quoted CR LF, LF, CR or
    // vertical tab always arrives as CR LF. An unclosed quote takes the delimiters after it as
    // text but drops the file's last line break. In the bad UTF-8, C3 is replaced while the (
    // behind it stays. The NUL case gives its length, 7, because a plain literal would end at the
    // NUL.
    const Case cases[] = {
        {"an empty file", "", {}, nullptr},
        {"a byte-order mark only", "\xEF\xBB\xBF", {}, "File is empty"},
        {"quotes inside unquoted fields", "a\"b\"c,d\r\n", {{L"a\"b\"c", L"d"}}, nullptr},
        {"a quoted CR LF", "\"x\r\ny\",z\r\nn,m\r\n", {{L"x\r\ny", L"z"}, {L"n", L"m"}}, nullptr},
        {"a quoted LF", "\"x\ny\",z\nn,m\n", {{L"x\r\ny", L"z"}, {L"n", L"m"}}, nullptr},
        {"a quoted CR", "\"x\ry\",z\rn,m\r", {{L"x\r\ny", L"z"}, {L"n", L"m"}}, nullptr},
        {"a quoted field over the last two lines", "a,b\r\nc,\"d\r\ne\"", {{L"a", L"b"}, {L"c", L"d\r\ne"}},
         nullptr},
        {"an unclosed quote on the last line keeps its text", "a,b\r\nc,\"d,e\r\n",
         {{L"a", L"b"}, {L"c", L"d,e"}}, nullptr},
        {"doubled quotes and blanks before a field", "  \"say \"\"hi\"\"\",  x\r\n", {{L"say \"hi\"", L"x"}},
         nullptr},
        {"a stray quote inside an unquoted field is a character", "12\" screen,5\r\nb,c\r\nd,e\r\n",
         {{L"12\" screen", L"5"}, {L"b", L"c"}, {L"d", L"e"}}, nullptr},
        {"stray quotes in two fields of a line", "a\"b,c\"d\r\ne,f\r\n", {{L"a\"b", L"c\"d"}, {L"e", L"f"}},
         nullptr},
        {"a stray quote after a quoted field", "\"x\",5\" pipe\r\nn,m\r\n", {{L"x", L"5\" pipe"}, {L"n", L"m"}},
         nullptr},
        {"empty fields and a last line without a break", "a,,b\r\n,c,d", {{L"a", L"", L"b"}, {L"", L"c", L"d"}},
         nullptr},
        {"a vertical tab is a line break", "\"l1\x0Bl2\",x\r\n", {{L"l1\r\nl2", L"x"}}, nullptr},
        {"bad UTF-8 through the encoding form", "ok,\xC3(,\xFF\r\n", {{L"ok", L"\uFFFD(", L"\uFFFD"}}, nullptr,
         TEncoding::UTF8()},
        {"UTF-16 with its mark", wide, {{L"\u00E4", L"b"}, {L"c", L"\u20AC"}}, nullptr},
        {"NUL bytes", std::string("a\0b,c\r\n", 7), {{String(L"a\0b", 3), L"c"}}, nullptr},
        {"MaxRows", "1,2\r\n3,4\r\n5,6\r\n", {{L"1", L"2"}, {L"3", L"4"}}, nullptr, nullptr, 2},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const String file = dir.File(L"in.csv");
        WriteBytes(file, c.bytes);
        TFilledGrid<> grid(3, 3);
        grid->SetFixedRows(0);
        grid->SetFixedCols(0);
        // Taken after the fixed rows and columns are set, so any difference later comes from the
        // load.
        const Cells before = Read(grid.grid);
        if (c.error) {
            try {
                grid->LoadFromCSV(file, c.encoding, c.maxRows);
                ADD_FAILURE() << "no error";
            } catch (const Exception& e) {
                // The message is widened character by character, which suits the ASCII texts of
                // the table.
                EXPECT_EQ(e.Message(), String(c.error, c.error + strlen(c.error)));
            }
        } else if (c.encoding) {
            grid->LoadFromCSV(file, c.encoding, c.maxRows);
        } else {
            grid->LoadFromCSV(file, c.maxRows);
        }
        // Reached after an expected error as well as after the empty file, which loads without
        // one.
        if (c.cells.empty()) {
            EXPECT_EQ(Read(grid.grid), before);
            continue;
        }
        // Columns only grow; rows are the file's.
        ASSERT_EQ(grid->GetRowCount(), static_cast<int>(c.cells.size()));
        // Just the cells listed are compared: a two-column case in this three-column grid says
        // nothing about the third column.
        for (std::size_t r = 0; r < c.cells.size(); ++r)
            for (std::size_t k = 0; k < c.cells[r].size(); ++k)
                EXPECT_EQ(grid->GetCells(static_cast<int>(k), static_cast<int>(r)), c.cells[r][k])
                    << "row " << r << " column " << k;
    }
}

// The file's lines are shorter than the grid is wide, so some cells of a filled row get no field.
// These must end up empty, whether the row is loaded over, inserted or has a hidden column.
TEST(CsvReader, ALoadLeavesNoOldTextInTheRowsItFills)
{
    TempDir dir;
    const String file = dir.File(L"short.csv");
    // The second line stops after one field, the third is empty inside quotes.
    WriteBytes(file, "a,b\r\nc\r\n\"\"\r\n");
    TFilledGrid<> grid(3, 4);
    grid->SetFixedRows(0);
    grid->SetFixedCols(1);
    // With fixed cells left out, the file's first field goes to column 1, and column 0 must keep
    // its old text.
    grid->SetSaveFixedCells(false);
    const Cells before = Read(grid.grid);
    // Row 1, column 2 is a cell the line with c alone does not reach. It must hold text
    // beforehand, or finding it empty later would prove nothing.
    ASSERT_FALSE(before[1][2].empty());
    grid->LoadFromCSV(file);
    EXPECT_EQ(Read(grid.grid), (Cells{{before[0][0], L"a", L"b"}, {before[1][0], L"c", L""},
                                      {before[2][0], L"", L""}}))
        << "the file's cells, the fixed column untouched";

    // Inserted rows start empty all the same.
    TFilledGrid<> other(3, 2);
    other->SetFixedRows(0);
    other->SetFixedCols(0);
    Cells expected = Read(other.grid);
    // Inserting keeps the two old rows and adds the file's three below them, five in all.
    other->InsertFromCSV(file);
    expected.push_back({L"a", L"b", L""});
    expected.push_back({L"c", L"", L""});
    expected.push_back({L"", L"", L""});
    EXPECT_EQ(Read(other.grid), expected);

    // A hidden column of a filled row is the row's as much as the shown ones.
    TFilledGrid<> hidden(4, 3);
    hidden->SetFixedRows(0);
    hidden->SetFixedCols(0);
    hidden->HideColumn(1);
    hidden->LoadFromCSV(file);
    // Read goes by GetColCount; this loop goes by TotalColCount, so the hidden column is compared
    // too. The file's second field, b, is expected in column 1, the hidden one.
    Cells real;
    for (int r = 0; r < hidden->GetRowCount(); ++r) {
        real.emplace_back();
        for (int c = 0; c < hidden->TotalColCount(); ++c)
            real.back().push_back(hidden->GetCells(c, r));
    }
    EXPECT_EQ(real, (Cells{{L"a", L"b", L"", L""}, {L"c", L"", L"", L""}, {L"", L"", L"", L""}}))
        << "every real column, read from the storage";
}

// The quote that opens the file is never closed, so every later delimiter and line break is text
// of the first field, and the grid ends with one row.
TEST(CsvReader, AStrayQuoteAtTheTopOfFiftyMegabytesLeavesTheRestOfTheFileInOneField)
{
    TempDir dir;
    const String file = dir.File(L"stray.csv");
    std::string bytes = "\"start,1\r\n";
    const std::string line = "alpha,beta,gamma,delta,epsilon\r\n";
    while (bytes.size() < 50u * 1024 * 1024)
        bytes += line;
    WriteBytes(file, bytes);
    TGrid grid;
    grid->SetFixedRows(0);
    grid->SetFixedCols(0);
    grid->LoadFromCSV(file);
    EXPECT_EQ(grid->GetRowCount(), 1);
    const String cell = grid->GetCells(0, 0);
    // Everything after the quote, the last line break opening no line.
    ASSERT_EQ(cell.size(), bytes.size() - 1 - 2);
    EXPECT_EQ(cell.substr(0, 9), L"start,1\r\n");
    EXPECT_EQ(cell.substr(cell.size() - 7), L"epsilon");
}

// One x and 100000 times ,y make 100001 fields, the last at index 100000. The short second line
// shows that the reader carries on properly after the wide one.
TEST(CsvReader, AHundredThousandDelimitersInALineMakeAsManyColumns)
{
    TempDir dir;
    const String file = dir.File(L"wide.csv");
    std::string bytes = "x";
    for (int i = 0; i < 100000; ++i)
        bytes += ",y";
    WriteBytes(file, bytes + "\r\nlast\r\n");
    TGrid grid;
    grid->SetFixedRows(0);
    grid->SetFixedCols(0);
    grid->LoadFromCSV(file);
    EXPECT_EQ(grid->GetColCount(), 100001);
    EXPECT_EQ(grid->GetRowCount(), 2);
    EXPECT_EQ(grid->GetCells(100000, 0), L"y");
    EXPECT_EQ(grid->GetCells(0, 1), L"last");
}

TEST(CsvReader, AFileOverTwoGigabytesFailsBeforeTheGridChanges)
{
    TempDir dir;
    const String file = dir.File(L"huge.csv");
    {
        // Sparse: the size costs no disk.
        TOwned<TFileStream> stream(New<TFileStream>(file, fmCreate));
        // 2147483664 bytes, just past the largest signed 32-bit number, 2147483647. The block
        // around the stream closes the file before the loads open it.
        stream->SetSize(Int64(0x80000000) + 16);
    }
    TFilledGrid<> grid(3, 3);
    const Cells before = Read(grid.grid);
    EXPECT_THROW(grid->LoadFromCSV(file), EEncodingError);
    EXPECT_THROW(grid->LoadFromCSV(file, TEncoding::UTF8()), EEncodingError);
    EXPECT_EQ(Read(grid.grid), before);
    EXPECT_THROW(TOwned<TStringList>(New<TStringList>())->LoadFromFile(file), EEncodingError);
}

// Candidates are first counted without doubled pairs: in a|b|c,,d the bar counts two and the comma
// none. If that finds nothing, as in a,,b, every occurrence counts. When the two lines disagree,
// the higher count decides, so a;b;c over d;e gives the semicolon.
TEST(CsvReader, GuessesTheDelimiterFromTheFirstTwoLines)
{
    struct Case {
        const char* what;
        String first;
        String second;
        wchar_t delimiter;   // 0: every line one cell
    };
    const Case cases[] = {
        {"three ; in each line beat two , in each", L"a;b;c;d,e,f", L"g;h;i;j,k,l", L';'},
        {"doubled pairs do not count first", L"a|b|c,,d", L"e|f|g,,h", L'|'},
        {"every occurrence counts next", L"a,,b", L"c,,d", L','},
        {"unequal counts: the highest in either line", L"a;b;c", L"d;e", L';'},
        {"a tab", L"a\tb", L"c\td", L'\t'},
        {"one line", L"a#b#c", L"", L'#'},
        {"equal counts go to the earlier candidate", L"a,b;c", L"d,e;f", L','},
        {"later candidates", L"a&b", L"c&d", L'&'},
        {"nothing to guess", L"hello world", L"x", 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const String file = dir.File(L"guess.csv");
        String text = c.first + L"\r\n";
        if (!c.second.empty())
            text += c.second + L"\r\n";
        WriteBytes(file, Narrow(text));
        TGrid grid;
        grid->SetFixedRows(0);
        grid->SetFixedCols(0);
        grid->LoadFromCSV(file);
        // The first cell shows which delimiter was taken: a,b;c gives a when split at the comma
        // but a,b at the semicolon. With no delimiter the whole line is one cell.
        const String expected = c.delimiter ? c.first.substr(0, c.first.find(c.delimiter)) : c.first;
        EXPECT_EQ(grid->GetCells(0, 0), expected);
        EXPECT_EQ(grid->GetDelimiter(), 0) << "a guess holds for one load";
    }
}

TEST(CsvReader, SkipsTheFirstLineInsertsAfterTheRowsAndReadsStreams)
{
    TempDir dir;
    const String file = dir.File(L"in.csv");
    WriteBytes(file, "h1,h2\r\n1,2\r\n3,4\r\n");

    TGrid grid;
    grid->SetFixedCols(0);
    grid->SetSaveFixedCells(false);
    // The line h1,h2 is skipped and leaves no gap: 1,2 lands in row 1, right under the fixed row,
    // which stays empty because fixed cells are not loaded.
    grid->SetLoadFirstRow(false);
    grid->LoadFromCSV(file);
    EXPECT_EQ(Read(grid.grid), (Cells{{L"", L"", L"", L"", L""}, {L"1", L"2", L"", L"", L""}, {L"3", L"4", L"", L"", L""}}))
        << "the first normal row takes the first line read";

    grid->SetLoadFirstRow(true);
    grid->InsertFromCSV(file);
    // Three rows were there and the whole file adds three more, its first line now included: h1 is
    // in row 3 and the 4 of the last line in row 5.
    ASSERT_EQ(grid->GetRowCount(), 6);
    EXPECT_EQ(grid->GetCells(0, 3), L"h1");
    EXPECT_EQ(grid->GetCells(1, 5), L"4");

    // The stream form also guesses its delimiter, here the semicolon, and reports 50 and 100 for
    // its two lines, where the append above reported 0 and 100.
    TOwned<TStringStream> stream(New<TStringStream>(L"x;y\r\nz;w\r\n"));
    TGrid other;
    other->SetFixedRows(0);
    other->SetFixedCols(0);
    std::vector<short> progress;
    other->OnFileProgress = [&](TObject*, short p) { progress.push_back(p); };
    other->LoadFromCSVStream(stream.get());
    EXPECT_EQ(Read(other.grid), (Cells{{L"x", L"y", L"", L"", L""}, {L"z", L"w", L"", L"", L""}}));
    EXPECT_EQ(progress, (std::vector<short>{50, 100}));
}
