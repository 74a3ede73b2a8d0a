// XML and JSON: a small grid's XML byte for byte in the declared encoding,
// read back through the system's XML parser object; attributes and levels
// mapped to rows; empty cells left out; broken and missing files refused
// with the grid as it was. JSON of hostile cell texts read back by a strict
// parser of this file.
#include <gtest/gtest.h>
#include "DataGridSupport.h"
#include "TestSupport.h"
#include <map>
#include <memory>

using namespace datagrid_test;
using testing_support::FileBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

using Cells = std::vector<std::vector<String>>;

// Owns one grid made without an owner component, so the destructor has to free it. Built from
// cells, it takes its size from them; built empty, it keeps the control's own size until a load or
// the test sets it.
struct TGrid {
    TAdvStringGrid* grid = New<TAdvStringGrid>(nullptr);
    TGrid() = default;
    explicit TGrid(const Cells& cells)
    {
        grid->SetFixedRows(0);
        grid->SetFixedCols(0);
        grid->SetRowCount(static_cast<int>(cells.size()));
        // The first row sets the width: the table needs at least one row, and no later row may be
        // longer, or SetCells would be asked for a column the grid does not have.
        grid->SetColCount(static_cast<int>(cells[0].size()));
        for (std::size_t r = 0; r < cells.size(); ++r)
            for (std::size_t c = 0; c < cells[r].size(); ++c)
                grid->SetCells(static_cast<int>(c), static_cast<int>(r), cells[r][c]);
    }
    ~TGrid() { grid->Free(); }
    TAdvStringGrid* operator->() const { return grid; }
};

// Takes the fixed cells too, so comparing the result with a table also checks the number of rows
// and columns a load left behind.
Cells Read(TAdvStringGrid* grid)
{
    Cells cells;
    for (int r = 0; r < grid->GetRowCount(); ++r) {
        cells.emplace_back();
        for (int c = 0; c < grid->GetColCount(); ++c)
            cells.back().push_back(grid->GetCells(c, r));
    }
    return cells;
}

// --- a strict JSON parser: RFC 8259 values, nothing more, nothing less -----------------

struct Json {
    enum Kind { Null, Bool, Number, Text, Array, Object } kind = Null;
    String text;
    std::vector<Json> items;
    // Kept as pairs in document order, not as a map: a repeated name stays visible, and the order
    // of the field names can be checked.
    std::vector<std::pair<String, Json>> members;
};

// A recursive descent over one cursor, at_. Document reads one Value, which calls itself for
// nested items, and then allows nothing but blanks. Fail throws with the current offset, so the
// first error ends the whole parse.
class JsonParser {
public:
    explicit JsonParser(const std::string& s) : s_(s) {}

    Json Document()
    {
        Json value = Value();
        Blank();
        if (at_ != s_.size())
            Fail("text after the value");
        return value;
    }

private:
    [[noreturn]] void Fail(const char* what)
    {
        throw std::runtime_error(std::string(what) + " at " + std::to_string(at_));
    }
    void Blank()
    {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r'))
            ++at_;
    }
    void Expect(char ch)
    {
        Blank();
        if (at_ >= s_.size() || s_[at_] != ch)
            Fail("unexpected character");
        ++at_;
    }
    // Looks without taking: blanks are skipped, but the character itself stays, so the caller has
    // to advance at_ when it is the one wanted. At the end of the text the answer is false.
    bool Next(char ch)
    {
        Blank();
        return at_ < s_.size() && s_[at_] == ch;
    }
    Json Value()
    {
        Blank();
        if (at_ >= s_.size())
            Fail("no value");
        Json v;
        switch (s_[at_]) {
        case '{':
            ++at_;
            v.kind = Json::Object;
            // The empty object is settled before the loop, as the loop demands a member each time.
            // After a comma a name must follow, so {"a":"b",} fails at the closing brace.
            if (Next('}')) {
                ++at_;
                return v;
            }
            for (;;) {
                // StringValue does not skip blanks itself, so they have to go before it.
                Blank();
                String name = StringValue();
                Expect(':');
                v.members.emplace_back(name, Value());
                if (Next(',')) {
                    ++at_;
                    continue;
                }
                Expect('}');
                return v;
            }
        case '[':
            ++at_;
            v.kind = Json::Array;
            // Each turn of the loop needs a value, so the empty array is settled first, and ["a",]
            // is refused as well as [,].
            if (Next(']')) {
                ++at_;
                return v;
            }
            for (;;) {
                v.items.push_back(Value());
                if (Next(',')) {
                    ++at_;
                    continue;
                }
                Expect(']');
                return v;
            }
        case '"':
            v.kind = Json::Text;
            v.text = StringValue();
            return v;
        // Numbers, true, false and null end here too, although JSON allows them: the exports
        // tested here write every cell as a string.
        default:
            Fail("a value this document does not hold");
        }
    }
    unsigned Hex4()
    {
        // Checked once for all four digits, so the loop can read without looking for the end
        // again. Each digit shifts the value by four bits: 20AC goes through 0x2, 0x20 and 0x20A
        // to 0x20AC.
        if (at_ + 4 > s_.size())
            Fail("short escape");
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char ch = s_[at_++];
            value <<= 4;
            if (ch >= '0' && ch <= '9')
                value |= static_cast<unsigned>(ch - '0');
            else if (ch >= 'a' && ch <= 'f')
                value |= static_cast<unsigned>(ch - 'a' + 10);
            else if (ch >= 'A' && ch <= 'F')
                value |= static_cast<unsigned>(ch - 'A' + 10);
            else
                Fail("bad hex digit");
        }
        return value;
    }
    // Expects at_ on the opening quote and leaves it behind the closing one. The result is in
    // UTF-16 units, as wide strings are on Windows, so it can be compared with the cells directly.
    String StringValue()
    {
        if (at_ >= s_.size() || s_[at_] != '"')
            Fail("no string");
        ++at_;
        String out;
        for (;;) {
            if (at_ >= s_.size())
                Fail("unterminated string");
            // Read as unsigned: as a signed char, a byte such as 0xFC would be negative and be
            // reported as a control character.
            const unsigned char ch = static_cast<unsigned char>(s_[at_++]);
            if (ch == '"')
                return out;
            if (ch < 0x20)
                Fail("raw control character in a string");
            // Stricter than JSON, which allows raw UTF-8: this way the parser also proves that the
            // export escapes whatever is not ASCII.
            if (ch >= 0x80)
                Fail("a byte outside 7 bits");
            if (ch != '\\') {
                out += static_cast<wchar_t>(ch);
                continue;
            }
            if (at_ >= s_.size())
                Fail("escape at the end");
            switch (s_[at_++]) {
            case '"': out += L'"'; break;
            case '\\': out += L'\\'; break;
            case '/': out += L'/'; break;
            case 'b': out += L'\b'; break;
            case 'f': out += L'\f'; break;
            case 'n': out += L'\n'; break;
            case 'r': out += L'\r'; break;
            case 't': out += L'\t'; break;
            case 'u': {
                const unsigned unit = Hex4();
                // Characters beyond U+FFFF come as two escapes, the high surrogate first. U+1F600
                // is D83D then DE00, kept as two wchar_t. Either half alone is an error.
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    if (at_ + 2 > s_.size() || s_[at_] != '\\' || s_[at_ + 1] != 'u')
                        Fail("a high surrogate alone");
                    at_ += 2;
                    const unsigned low = Hex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        Fail("a high surrogate without its low one");
                    out += static_cast<wchar_t>(unit);
                    out += static_cast<wchar_t>(low);
                } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                    Fail("a low surrogate alone");
                } else {
                    // An escaped null character is added like any other; the string counts its
                    // length, so the text goes on behind it.
                    out += static_cast<wchar_t>(unit);
                }
                break;
            }
            default:
                Fail("unknown escape");
            }
        }
    }

    // Only a reference: the text has to outlive the parser. A temporary lasts to the end of the
    // full expression, so building the parser and calling Document in one statement works.
    const std::string& s_;
    std::size_t at_ = 0;
};

// The rows of {"grid":[...]}: each row an array of strings, or, with names,
// of one-member objects, optionally wrapped in {"record":[...]}.
Cells GridRows(const Json& document, const String& record, std::vector<String>* names = nullptr)
{
    EXPECT_EQ(document.kind, Json::Object);
    EXPECT_EQ(document.members.size(), 1u);
    EXPECT_EQ(document.members[0].first, L"grid");
    Cells rows;
    for (const Json& row : document.members[0].second.items) {
        // Points at the array of cells: the row itself or, with a record name, the value of the
        // row's first member.
        const Json* items = &row;
        if (!record.empty()) {
            EXPECT_EQ(row.kind, Json::Object);
            EXPECT_EQ(row.members.at(0).first, record);
            items = &row.members.at(0).second;
        }
        rows.emplace_back();
        for (const Json& item : items->items) {
            if (item.kind == Json::Object) {
                // Appended for each cell, so the names repeat with every row: two rows of four
                // cells give eight.
                if (names)
                    names->push_back(item.members.at(0).first);
                rows.back().push_back(item.members.at(0).second.text);
            } else {
                rows.back().push_back(item.text);
            }
        }
    }
    return rows;
}

} // namespace

TEST(XmlExport, ASmallGridIsTheseBytesInItsDeclaredEncodingAndReadsBack)
{
    TempDir dir;
    const Cells cells = {{L"a<b&c", L"&lt;", L"q\"x>"}, {L"", L"\u00FC\u20AC", L"l1\r\nl2"}};
    TGrid grid(cells);
    grid->SaveToXML(dir.File(L"g.xml"), L"LIST", L"ROW", nullptr);
    EXPECT_EQ(FileBytes(dir.File(L"g.xml")),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<LIST>\r\n<ROW>\r\n"
              "<FIELD0>a&lt;b$amp;c</FIELD0>\r\n<FIELD1>$amp;lt;</FIELD1>\r\n<FIELD2>q&quot;x&gt;</FIELD2>\r\n"
              "</ROW>\r\n<ROW>\r\n"
              "<FIELD0>&quot;&quot;</FIELD0>\r\n<FIELD1>\xFC&#8364;</FIELD1>\r\n<FIELD2>l1&#13;&#10;l2</FIELD2>\r\n"
              "</ROW>\r\n</LIST>\r\n");

    TGrid back;
    back->SetFixedRows(0);
    back->SetFixedCols(0);
    back->LoadFromXML(dir.File(L"g.xml"));
    EXPECT_EQ(Read(back.grid), cells);

    // In UTF-8 both characters have bytes of their own, C3 BC and E2 82 AC, so neither needs a
    // numbered reference.
    grid->SetXMLEncoding(L"UTF-8");
    // One name for three columns: the first field takes it, and the others fall back to FIELD1 and
    // FIELD2, numbered by column.
    TOwned<TStringList> names(New<TStringList>());
    names->Add(L"name");
    grid->SaveToXML(dir.File(L"u.xml"), L"list", L"pc", names.get());
    const std::string utf8 = FileBytes(dir.File(L"u.xml"));
    EXPECT_NE(utf8.find("<name>a&lt;b$amp;c</name>"), std::string::npos);
    EXPECT_NE(utf8.find("<FIELD1>\xC3\xBC\xE2\x82\xAC</FIELD1>"), std::string::npos) << "names run out";
    TGrid backUtf8;
    backUtf8->SetFixedRows(0);
    backUtf8->SetFixedCols(0);
    backUtf8->LoadFromXML(dir.File(L"u.xml"));
    EXPECT_EQ(Read(backUtf8.grid), cells);
}

TEST(XmlExport, BlanksLineBreaksAndQuotesReadBackExactly)
{
    TempDir dir;
    // With quoting on, an empty cell is written as two quotes, yet the first row has a cell whose
    // text is two quotes. The round trip must keep these apart, and must not empty a cell of
    // blanks.
    const Cells cells = {{L"  lead", L"trail  ", L"   ", L"\"\""},
                         {L"line\r\n", L"", L" a b ", L"\r\n"}};
    for (bool quoteEmpty : {true, false}) {
        SCOPED_TRACE(quoteEmpty ? "empty cells quoted" : "empty cells bare");
        TGrid grid(cells);
        grid->SetQuoteEmptyCells(quoteEmpty);
        grid->SaveToXML(dir.File(L"b.xml"), L"LIST", L"ROW", nullptr);
        TGrid back;
        back->SetFixedRows(0);
        back->SetFixedCols(0);
        // Writer and reader share one setting; a file written with one and read with the other is
        // not covered here.
        back->SetQuoteEmptyCells(quoteEmpty);
        back->LoadFromXML(dir.File(L"b.xml"));
        EXPECT_EQ(Read(back.grid), cells);
    }
}

TEST(XmlExport, FieldNumbersCountFromTheStartColumnAndEmptyCellsMayBeLeftOut)
{
    TempDir dir;
    TGrid grid({{L"fixed", L"a", L"", L"c"}});
    grid->SetRowCount(2);
    grid->SetCells(1, 1, L"d");
    grid->SetCells(3, 1, L"f");
    // The save range now starts at column 1, so column 1 is FIELD0 and column 3 is FIELD2. The
    // false passed below drops the empty column 2, but its number is not given to the next cell.
    grid->SetFixedCols(1);
    grid->SetSaveFixedCells(false);
    grid->SaveToXML(dir.File(L"e.xml"), L"L", L"R", nullptr, false);
    EXPECT_EQ(FileBytes(dir.File(L"e.xml")),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<L>\r\n<R>\r\n<FIELD0>a</FIELD0>\r\n"
              "<FIELD2>c</FIELD2>\r\n</R>\r\n<R>\r\n<FIELD0>d</FIELD0>\r\n<FIELD2>f</FIELD2>\r\n</R>\r\n</L>\r\n");

    // Read back, the fields after a left-out cell move one column left.
    TGrid back;
    back->SetFixedRows(0);
    back->SetFixedCols(1);
    back->SetSaveFixedCells(false);
    back->LoadFromXML(dir.File(L"e.xml"));
    // Placement goes by a field's position in its record, not by the number in its name. Two
    // fields and the fixed column make three columns.
    EXPECT_EQ(Read(back.grid), (Cells{{L"", L"a", L"c"}, {L"", L"d", L"f"}}));
}

TEST(XmlImport, AttributesAndLevelsBecomeRowsNeverAboveTheFirstRowOrOutsideTheGrid)
{
    struct Case {
        const char* what;
        const char* xml;
        int fixedRows;
        Cells cells;
    };
    // A record with attributes takes two rows: the attributes from column 0, then the child
    // elements from column 1, as in {1, pc, empty} and {empty, a, 8}. A record without attributes
    // takes one row and starts at column 0. The expected tables include the fixed row, which stays
    // empty.
    const Case cases[] = {
        {"each record's attributes on a row of their own",
         "<list><rec id=\"1\" kind=\"pc\"><name>a</name><mem>8</mem></rec>"
         "<rec id=\"2\" kind=\"srv\"><name>b</name><mem>16</mem></rec></list>",
         0,
         {{L"1", L"pc", L""}, {L"", L"a", L"8"}, {L"2", L"srv", L""}, {L"", L"b", L"16"}}},
        {"records of attributes only", "<list><rec id=\"1\" kind=\"pc\"/><rec id=\"2\" kind=\"srv\"/></list>", 0,
         {{L"1", L"pc"}, {L"2", L"srv"}}},
        {"a first record without attributes and one child", "<list><rec><v>x</v></rec><rec><a>1</a><b>2</b></rec></list>",
         0, {{L"x", L""}, {L"1", L"2"}}},
        {"the same below a fixed row", "<list><rec><v>x</v></rec><rec><a>1</a><b>2</b></rec></list>", 1,
         {{L"", L""}, {L"x", L""}, {L"1", L"2"}}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const String file = dir.File(L"in.xml");
        WriteBytes(file, c.xml);
        TGrid grid;
        grid->SetFixedCols(0);
        grid->SetFixedRows(c.fixedRows);
        grid->SetSaveFixedCells(false);
        // Checks each target against the grid's size at that moment, so growing the grid only
        // after a cell was handed out fails, even if the final table is right.
        grid->OnLoadCell = [&](TObject*, int col, int row, String&) {
            EXPECT_GE(row, c.fixedRows) << "above the first row loaded into";
            EXPECT_LT(col, grid->GetColCount());
            EXPECT_LT(row, grid->GetRowCount());
        };
        grid->LoadFromXML(file, true);
        EXPECT_EQ(Read(grid.grid), c.cells);
    }
}

TEST(XmlImport, EmptyElementsBeyondTheGridAreNotWrittenAndHeadersComeFromNames)
{
    TempDir dir;
    const String file = dir.File(L"in.xml");
    WriteBytes(file, "<list><r><a/><b/><c/><d>x</d></r><r><a>1</a><b>2</b><c/><d/></r></list>");
    TGrid grid;
    grid->SetFixedCols(0);
    // Narrower than the four fields of a record, so the load has to widen the grid.
    grid->SetColCount(1);
    std::vector<std::pair<int, int>> outside;
    grid->OnLoadCell = [&](TObject*, int col, int row, String&) {
        if (col >= grid->GetColCount() || row >= grid->GetRowCount())
            outside.emplace_back(col, row);
    };
    grid->SetSaveFixedRows(true);
    grid->LoadFromXML(file, false, true);
    EXPECT_TRUE(outside.empty());
    // Both c elements are empty, so column 2 gets no header, while a and b have text in the second
    // record and get theirs.
    EXPECT_EQ(Read(grid.grid), (Cells{{L"a", L"b", L"", L"d"}, {L"", L"", L"", L"x"}, {L"1", L"2", L"", L""}}));
}

TEST(XmlImport, BrokenAndMissingFilesAreRefusedWithTheGridAsItWas)
{
    TempDir dir;
    TFilledGrid<> grid(3, 3);
    const Cells before = Read(grid.grid);
    try {
        grid->LoadFromXML(dir.File(L"missing.xml"));
        ADD_FAILURE() << "no error";
    } catch (const EAdvGridError& e) {
        EXPECT_EQ(e.Message(), L"XML file not found");
    }
    // The first record is whole and the second is cut off, so a load that filled the grid while
    // still reading would have changed it before the error.
    WriteBytes(dir.File(L"broken.xml"), "<list><rec><a>1</a></rec>\r\n<rec>");
    try {
        grid->LoadFromXML(dir.File(L"broken.xml"));
        ADD_FAILURE() << "no error";
    } catch (const EAdvGridError& e) {
        const String message = e.Message();
        const String start = L"XMLDOM Parsing error ";
        const String end = L" on line 0";
        ASSERT_EQ(message.substr(0, start.size()), start);
        // Sizes are unsigned: with a shorter message the subtraction that cuts out the code below
        // would wrap, hence an assertion that stops the test.
        ASSERT_GE(message.size(), start.size() + end.size());
        EXPECT_EQ(message.substr(message.size() - end.size()), end) << "Wine's parser reports line 0";
        const String code = message.substr(start.size(), message.size() - start.size() - end.size());
        EXPECT_NE(StrToInt(code), 0);
    }
    EXPECT_EQ(Read(grid.grid), before);
}

TEST(JsonExport, ATwoByTwoGridIsThreeLines)
{
    TempDir dir;
    TGrid grid({{L"a", L"b"}, {L"c", L"d"}});
    grid->SaveToJSON(dir.File(L"g.json"), L"", nullptr);
    // Each row ends with its line break, and the comma opens the next line instead of closing the
    // one before.
    EXPECT_EQ(FileBytes(dir.File(L"g.json")), "{\"grid\":[[\"a\",\"b\"]\r\n,[\"c\",\"d\"]\r\n]}\r\n");
}

TEST(JsonExport, HostileCellTextsReadBackExactlyThroughAStrictParser)
{
    // The text with the null character is given its length, 3 + 1 + 3 + 1 = 8, because a string
    // made from the bare literal would end after "nul".
    const Cells cells = {
        {L"back\\", L"\"quoted\"", L"line\r\nbreak", L"tab\t\b\f"},
        {String(L"nul\0one\x1F", 8), L"\u00FC\u20AC\U0001F600", L"</script>{}[],:", L""},
    };
    TempDir dir;
    TGrid grid(cells);
    grid->SaveToJSON(dir.File(L"plain.json"), L"", nullptr);
    const std::string plain = FileBytes(dir.File(L"plain.json"));
    EXPECT_EQ(GridRows(JsonParser(plain).Document(), L""), cells);

    TOwned<TStringList> names(New<TStringList>());
    // Field and record names need the same escaping as cell texts, so quotes, a backslash, a line
    // feed and a letter outside ASCII are put into them as well.
    for (const wchar_t* name : {L"na\"me", L"\u00E9", L"c\\", L"d\n"})
        names->Add(name);
    grid->SaveToJSON(dir.File(L"named.json"), L"re\"cord", names.get());
    std::vector<String> read;
    EXPECT_EQ(GridRows(JsonParser(FileBytes(dir.File(L"named.json"))).Document(), L"re\"cord", &read), cells);
    EXPECT_EQ(read, (std::vector<String>{L"na\"me", L"\u00E9", L"c\\", L"d\n", L"na\"me", L"\u00E9", L"c\\", L"d\n"}));
}

TEST(JsonExport, AnEmptyRangeIsAWholeDocument)
{
    TempDir dir;
    TGrid grid({{L"head"}, {L"foot"}});
    grid->SetFixedRows(1);
    // Row 0 is the fixed header and row 1 the footer, so with fixed cells left out no row remains
    // to be written.
    grid->SetFixedFooters(1);
    grid->SetSaveFixedCells(false);
    grid->SaveToJSON(dir.File(L"e.json"), L"", nullptr);
    const std::string bytes = FileBytes(dir.File(L"e.json"));
    EXPECT_EQ(bytes, "{\"grid\":[\r\n]}\r\n");
    EXPECT_TRUE(GridRows(JsonParser(bytes).Document(), L"").empty());
}
