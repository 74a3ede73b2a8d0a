// Workbook import, database import and document export through the
// stand-in servers of tools/xlserver, with workbooks, table files and
// documents written here; and the fonts after a change of scale.
#include <gtest/gtest.h>
#include "AdvGridAutomation.h"
#include "DataGridSupport.h"
#include "Document.h"
#include "Error.h"
#include "LateBound.h"
#include "StandIn.h"
#include "TestSupport.h"
#include "Workbook.h"
#include <filesystem>
#include <fstream>

using namespace datagrid_test;
using namespace tools_test;

namespace {

using XlsImport = StandInSuite;

// One cell to be written into a test sheet. The kind defaults to Text, so a test lists it just for
// numbers, booleans and errors.
struct SheetCell {
    xlsx::CellRef at;
    std::wstring text;
    xlsx::CellKind kind = xlsx::CellKind::Text;
};

// Builds a sheet from a list of cells whose references are row first, then column: {7, 3} is C7. A
// kind is stored just for cells that are not text, so a cell without an entry in kinds counts as
// text.
xlsx::Sheet MakeSheet(const std::wstring& name, const std::vector<SheetCell>& cells)
{
    xlsx::Sheet sheet;
    sheet.name = name;
    for (const SheetCell& cell : cells) {
        sheet.cells[cell.at] = cell.text;
        if (cell.kind != xlsx::CellKind::Text)
            sheet.kinds[cell.at] = cell.kind;
    }
    return sheet;
}

// Writes the sheets in the order given to a new workbook in the test's directory and returns its
// full path. The active index counts from 0.
std::wstring SaveBook(testing_support::TempDir& dir, const std::wstring& name, std::vector<xlsx::Sheet> sheets,
                      std::size_t active = 0)
{
    xlsx::Workbook book;
    book.sheets = std::move(sheets);
    book.activeSheet = active;
    const std::wstring file = dir.File(name);
    xlsx::SaveWorkbook(book, file);
    return file;
}

// The grid's texts, row by row.
std::vector<std::vector<std::wstring>> Texts(TAdvStringGrid* grid)
{
    std::vector<std::vector<std::wstring>> rows(grid->GetRowCount());
    // The outer vector is indexed by row, while GetCells takes the column first. Fixed rows and
    // columns are included, so an expected value has to list them as well.
    for (int r = 0; r < grid->GetRowCount(); ++r)
        for (int c = 0; c < grid->GetColCount(); ++c)
            rows[r].push_back(grid->GetCells(c, r));
    return rows;
}

} // namespace

// Loads a block that starts at B2, not at A1, once behind the fixed cells and once over them. The
// same texts are expected both times, shifted by the offsets of the case.
TEST_F(XlsImport, TheUsedRangeFillsTheGridBehindItsFixedCells)
{
    using xlsx::CellKind;
    // Data is the second sheet and is made active by the index 1, since LoadFromXLS is given no
    // sheet name. C3 and C4 are left out on purpose: they lie inside the used range but hold
    // nothing.
    const std::wstring file = SaveBook(
        dir_, L"block.xlsx",
        {MakeSheet(L"Other", {{{1, 1}, L"not this one"}}),
         MakeSheet(L"Data", {{{2, 2}, L"Name"},
                             {{2, 3}, L"1.5", CellKind::Number},
                             {{2, 4}, L"'=1+2"},
                             {{3, 2}, L"42", CellKind::Number},
                             {{3, 4}, L"1", CellKind::Boolean},
                             {{4, 2}, L"#N/A", CellKind::Error},
                             {{4, 4}, L"last"}})},
        1);

    // The offsets say where the top left cell of the range lands in the grid: at (1, 1) behind one
    // fixed column and row, at (0, 0) when the fixed cells take part.
    struct Case {
        bool saveFixed;
        int colOffset, rowOffset;
    };
    for (const Case c : {Case{false, 1, 1}, Case{true, 0, 0}}) {
        // Seven columns by nine rows, larger than the result, so the import has to shrink the
        // grid: to 4 by 4 in the first case and 3 by 3 in the second.
        TFilledGrid<> grid(7, 9);
        grid->SetFixedCols(1);
        grid->SetFixedRows(1);
        grid->SetSaveFixedCells(c.saveFixed);
        // What the error cell will not overwrite.
        grid->SetCells(c.colOffset, c.rowOffset + 2, L"kept");
        // The whole grid is announced once, with the cursor of before back.
        std::vector<std::pair<TRect, TCursor>> announced;
        // The cursor is noted inside the handler, because only there can the test see whether it
        // was restored before the announcement or after it.
        grid->OnCellsChanged = [&](TObject*, const TRect& R) { announced.push_back({R, Screen->GetCursor()}); };
        // A cursor other than the default shows that the import puts back the one it found, not
        // simply crDefault. Screen is shared by the whole program, so the default is set again
        // before the first check that can end the test.
        Screen->SetCursor(crCross);
        grid->LoadFromXLS(file);
        EXPECT_EQ(Screen->GetCursor(), crCross);
        Screen->SetCursor(crDefault);
        ASSERT_EQ(announced.size(), 1u);
        // Right and bottom name the last cell itself, not the one after it: 3 + 1 - 1 = 3 with the
        // fixed cells kept apart, 3 + 0 - 1 = 2 without.
        EXPECT_EQ(announced[0].first, TRect(0, 0, 3 + c.colOffset - 1, 3 + c.rowOffset - 1));
        EXPECT_EQ(announced[0].second, crCross);

        // $B$2:$D$4: three by three, behind the fixed cells unless they are saved.
        EXPECT_EQ(grid->GetColCount(), 3 + c.colOffset);
        EXPECT_EQ(grid->GetRowCount(), 3 + c.rowOffset);
        EXPECT_EQ(grid->GetFixedCols(), 1);
        EXPECT_EQ(grid->GetFixedRows(), 1);
        // Sheet cell (row, column) is expected at grid cell (x + column - 2, y + row - 2). The
        // error in B4, row 4 and column 2, therefore falls on (x, y + 2), where "kept" was put.
        const int x = c.colOffset, y = c.rowOffset;
        EXPECT_EQ(grid->GetCells(x, y), L"Name");
        EXPECT_EQ(grid->GetCells(x + 1, y), L"1.5") << "numbers arrive as text";
        // The leading apostrophe of the sheet cell does not reach the grid, and what follows stays
        // a text and is not worked out to 3.
        EXPECT_EQ(grid->GetCells(x + 2, y), L"=1+2");
        EXPECT_EQ(grid->GetCells(x, y + 1), L"42");
        EXPECT_EQ(grid->GetCells(x + 1, y + 1), L"") << "a blank sheet cell writes an empty text";
        EXPECT_EQ(grid->GetCells(x, y + 2), L"kept") << "an error cell leaves its grid cell";
        EXPECT_EQ(grid->GetCells(x + 2, y + 2), L"last");
    }
}

// One grid goes through all the imports, so each step starts from the cells and size the step
// before it left. The failure at the end relies on the wide sheet still being loaded.
TEST_F(XlsImport, OneCellAWideRangeAndNamedSheets)
{
    // The used range is C7 alone. With one fixed column and row the 5 by 5 grid shrinks to 2 by 2,
    // and the text lands at (1, 1).
    const std::wstring single = SaveBook(dir_, L"single.xlsx", {MakeSheet(L"Only", {{{7, 3}, L"alone"}})});
    TFilledGrid<> grid(5, 5);
    grid->SetFixedCols(1);
    grid->SetFixedRows(1);
    grid->SetSaveFixedCells(false);
    grid->LoadFromXLS(single);
    // Cells the import does not reach keep their texts.
    EXPECT_EQ(Texts(grid.grid), (std::vector<std::vector<std::wstring>>{{L"r0c0", L"r0c1"}, {L"r1c0", L"alone"}}));

    // Past column ZZ: three-letter columns are read as such.
    const std::wstring wide = SaveBook(
        dir_, L"wide.xlsx", {MakeSheet(L"Wide", {{{1, 702}, L"ZZ1"}, {{2, 704}, L"AAB2"}}), MakeSheet(L"Second", {})});
    // Without fixed cells the range starts at (0, 0), although SaveFixedCells is still false.
    grid->SetFixedCols(0);
    grid->SetFixedRows(0);
    // Column 702 is ZZ, 703 is AAA and 704 is AAB, so the used range ZZ1:AAB2 is three columns by
    // two rows and crosses from two letters to three.
    grid->LoadFromXLSSheet(wide, L"Wide");
    EXPECT_EQ(Texts(grid.grid), (std::vector<std::vector<std::wstring>>{{L"ZZ1", L"", L""}, {L"", L"", L"AAB2"}}));

    // The caller owns the returned list. Sheets come in workbook order, and Second is listed
    // although it has no cells.
    std::unique_ptr<TStringList> names(grid->GetXLSSheets(wide));
    EXPECT_EQ(names->GetText(), L"Wide\r\nSecond\r\n");

    // A failed import announces the grid too, once the cursor is back.
    std::vector<TCursor> announced;
    // Set only now, so that the successful imports above are not counted.
    grid->OnCellsChanged = [&](TObject*, const TRect&) { announced.push_back(Screen->GetCursor()); };
    Screen->SetCursor(crCross);
    try {
        grid->LoadFromXLSSheet(wide, L"Missing");
        ADD_FAILURE() << "no error";
    } catch (const EAdvGridError& e) {
        EXPECT_EQ(e.Message(), L"Excel worksheet Missing not found");
    }
    Screen->SetCursor(crDefault);
    // Compares the whole vector: exactly one announcement, made with the earlier cursor already
    // back.
    EXPECT_EQ(announced, std::vector<TCursor>{crCross});
    EXPECT_EQ(grid->GetCells(2, 1), L"AAB2") << "a failed import leaves the cells";
}

// Without a server each call must raise its own message, restore the cursor and leave the grid
// alone. The two assertions on the class names come first, since a server that answered would make
// the calls take another path.
TEST(ExchangeWithoutServers, RaiseThatTheServerIsNotFound)
{
    CLSID clsid{};
    ASSERT_FALSE(SUCCEEDED(CLSIDFromProgID(xlserver::ProgId, &clsid))) << "the spreadsheet stand-in is registered";
    ASSERT_FALSE(SUCCEEDED(CLSIDFromProgID(xlserver::WordProgId, &clsid))) << "the word stand-in is registered";
    TFilledGrid<> grid(2, 2);
    // No import began: nothing is announced.
    int announced = 0;
    grid->OnCellsChanged = [&](TObject*, const TRect&) { ++announced; };
    // Calls and expected messages are paired by position, so an entry added to one array needs its
    // partner at the same place in the other. The list from GetXLSSheets belongs to the caller and
    // would be deleted here if the call returned.
    const std::function<void()> calls[] = {
        [&] { grid->LoadFromXLS(L"C:\\unused.xlsx"); },
        [&] { delete grid->GetXLSSheets(L"C:\\unused.xlsx"); },
        [&] { grid->SaveToDOC(L"C:\\unused.docx"); },
        [&] { grid->AppendToDoc(L"C:\\unused.docx", L"mark"); },
    };
    const wchar_t* const expected[] = {L"Excel OLE server not found", L"Excel OLE server not found",
                                       L"Word OLE server not found", L"Word OLE server not found"};
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        Screen->SetCursor(crCross);
        try {
            calls[i]();
            ADD_FAILURE() << "no error from call " << i;
        } catch (const EAdvGridError& e) {
            EXPECT_EQ(e.Message(), expected[i]);
        }
        EXPECT_EQ(Screen->GetCursor(), crCross) << "call " << i;
    }
    Screen->SetCursor(crDefault);
    EXPECT_EQ(grid->GetCells(1, 1), L"r1c1");
    EXPECT_EQ(announced, 0);
}

// --- the database import ---------------------------------------------------------

namespace {

// Gives the class id registered for a name as text, or an empty string when the name is unknown,
// so that two states of the registration can be compared.
std::wstring RegisteredClsid(const wchar_t* progId)
{
    CLSID clsid{};
    if (FAILED(CLSIDFromProgID(progId, &clsid)))
        return {};
    // The text form of a GUID is 38 characters with its braces, 39 with the terminator.
    wchar_t text[40];
    StringFromGUID2(clsid, text, 40);
    return text;
}

// Reads how many objects the database server counts as open. The result of the registry call is
// not looked at: where the key or value does not exist, the initial 0 stands.
DWORD OpenAdoObjects()
{
    DWORD open = 0, size = sizeof(open);
    RegGetValueW(HKEY_CURRENT_USER, xlserver::AdoCounterKey, L"Open", RRF_RT_REG_DWORD, nullptr, &open, &size);
    return open;
}

// Registers the database server once for the whole suite and writes a fresh database for each
// test. The registration takes over a name that the platform itself may have registered, so the
// earlier class id is kept to check that it comes back.
class MdbImport : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Must be read before the registration is made, which changes what the name resolves to.
        before_ = new std::wstring(RegisteredClsid(xlserver::AdoConnectionProgId));
        registration_ = new xlserver::StandInRegistration(xlserver::AdoServer);
    }
    static void TearDownTestSuite()
    {
        // The registration has to go first, since its removal is what brings the earlier class id
        // back for the comparison.
        delete registration_;
        // The platform's own registration is back as it was.
        EXPECT_EQ(RegisteredClsid(xlserver::AdoConnectionProgId), *before_);
        delete before_;
    }
    void SetUp() override
    {
        ASSERT_TRUE(registration_->Registered()) << "adoserver /regserver failed";
        // The database is plain text in spite of its extension, with the values of a record
        // separated by tabs: PC1 has an empty Notes and PC2 an empty Memory. Binary mode keeps the
        // line ends as single line feeds.
        std::ofstream out(std::filesystem::path(database_), std::ios::binary);
        out << "table: Computers\n"
               "fields: Name\tMemory\tNotes\n"
               "record: PC1\t4096\t\n"
               "record: PC2\t\tspare\n"
               "table: Empty\n"
               "fields: Name\tMemory\n"
               "table: Streamed\n"
               "count: unknown\n"
               "fields: Name\n"
               "record: a\nrecord: b\nrecord: c\n"
               "table: odd\n"
               "fields: Wrong\n"
               "record: not this\n"
               "table: odd ]name's\n"
               "fields: Right\n"
               "record: this one\n";
    }

    testing_support::TempDir dir_;
    // Built from dir_, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    const std::wstring database_ = dir_.File(L"inventory.mdb");

private:
    static std::wstring* before_;
    static xlserver::StandInRegistration* registration_;
};

std::wstring* MdbImport::before_ = nullptr;
xlserver::StandInRegistration* MdbImport::registration_ = nullptr;

} // namespace

TEST_F(MdbImport, FieldNamesInTheLastFixedRowAndRecordsBelow)
{
    EXPECT_NE(RegisteredClsid(xlserver::AdoConnectionProgId), L"") << "the stand-in answers the name";
    // The first load must both widen and shorten this grid: one fixed column and three fields make
    // 4 columns, one fixed row and two records make 3 rows.
    TFilledGrid<> grid(2, 8);
    grid->SetFixedCols(1);
    grid->SetFixedRows(1);
    grid->LoadFromMDBTable(database_, L"Computers");
    EXPECT_EQ(Texts(grid.grid), (std::vector<std::vector<std::wstring>>{{L"r0c0", L"Name", L"Memory", L"Notes"},
                                                                         {L"r1c0", L"PC1", L"4096", L""},
                                                                         {L"r2c0", L"PC2", L"", L"spare"}}));

    // An unknown record count: rows grow as records come, old rows do not stay.
    grid->LoadFromMDBSQL(database_, L"SELECT * FROM Streamed");
    // The load before left 4 columns and 3 rows. Three records now need 4 rows, and a single field
    // cuts the columns to 2.
    EXPECT_EQ(Texts(grid.grid),
              (std::vector<std::vector<std::wstring>>{{L"r0c0", L"Name"}, {L"r1c0", L"a"}, {L"r2c0", L"b"}, {L"r3c0", L"c"}}));

    // A name with a blank, a bracket and a quote reads that table only.
    grid->LoadFromMDBTable(database_, L"odd ]name's");
    // The table named odd comes earlier in the file as a decoy: a name cut off at its blank would
    // bring "Wrong" and "not this" instead.
    EXPECT_EQ(grid->GetCells(1, 0), L"Right");
    EXPECT_EQ(grid->GetCells(1, 1), L"this one");

    // No records: the field names and no data row.
    grid->LoadFromMDBTable(database_, L"Empty");
    EXPECT_EQ(grid->GetRowCount(), 1);
    EXPECT_EQ(grid->GetCells(1, 0), L"Name");
    EXPECT_EQ(grid->GetCells(2, 0), L"Memory");
    EXPECT_EQ(OpenAdoObjects(), 0u);
}

TEST_F(MdbImport, AnErrorLeavesNothingOpen)
{
    TFilledGrid<> grid(2, 2);
    // Later counts are compared with this one and not with 0, so that the test judges only what
    // its own calls leave behind.
    const DWORD before = OpenAdoObjects();
    EXPECT_THROW(grid->LoadFromMDBTable(database_, L"Missing"), EOleException);
    EXPECT_EQ(OpenAdoObjects(), before) << "the connection was left open";
    // A name that would end the bracket early is still one table name.
    EXPECT_THROW(grid->LoadFromMDBTable(database_, L"odd] UNION SELECT * FROM [Computers"), EOleException);
    // Here the database file itself does not exist, whereas the calls above name a missing table
    // in a database that does.
    EXPECT_THROW(grid->LoadFromMDBSQL(dir_.File(L"none.mdb"), L"SELECT * FROM Computers"), EOleException);
    EXPECT_EQ(OpenAdoObjects(), before);
    EXPECT_EQ(grid->GetCells(1, 1), L"r1c1");
}

// --- the document export -----------------------------------------------------------

namespace {

// Registers the word server once for the suite. Each test has its own directory, so documents of
// one test do not meet those of another.
class DocExport : public testing::Test {
protected:
    static void SetUpTestSuite() { registration_ = new xlserver::StandInRegistration(xlserver::WordServer); }
    static void TearDownTestSuite()
    {
        delete registration_;
        registration_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(registration_->Registered()) << "wordserver /regserver failed"; }

    testing_support::TempDir dir_;

private:
    static xlserver::StandInRegistration* registration_;
};

xlserver::StandInRegistration* DocExport::registration_ = nullptr;

// Lists the cell texts in the order the table stores them, which the tests expect to be row by
// row.
std::vector<std::wstring> TableTexts(const docx::Table& table)
{
    std::vector<std::wstring> texts;
    for (const docx::Paragraph& cell : table.cells)
        texts.push_back(cell.text);
    return texts;
}

// The document's blocks as short words: "table" or the paragraph's text.
std::vector<std::wstring> Outline(const docx::Document& document)
{
    std::vector<std::wstring> outline;
    for (const docx::Block& block : document.blocks)
        outline.push_back(block.isTable ? L"<table>" : block.paragraph.text);
    return outline;
}

} // namespace

TEST_F(DocExport, ATableAtTheStartWithItsCellsAligned)
{
    TFilledGrid<> grid(2, 3);
    // The handler gets the row before the column, the reverse of GetCells. Cell (2, 0) would
    // expose a swap, as a grid of two columns has no column 2. The other cells are left untouched
    // and expected to be left aligned.
    grid->OnGetAlignment = [](TObject*, int ARow, int ACol, TAlignment& HAlign, TVAlignment&) {
        if (ARow == 1 && ACol == 1)
            HAlign = taRightJustify;
        if (ARow == 2 && ACol == 0)
            HAlign = taCenter;
    };
    const std::wstring file = dir_.File(L"grid.docx");
    Screen->SetCursor(crCross);
    grid->SaveToDOC(file, true);
    EXPECT_EQ(Screen->GetCursor(), crCross);
    Screen->SetCursor(crDefault);

    const docx::Document document = docx::LoadDocument(file);
    ASSERT_FALSE(document.blocks.empty());
    ASSERT_TRUE(document.blocks[0].isTable);
    const docx::Table& table = document.blocks[0].table;
    EXPECT_EQ(table.rows, 3);
    EXPECT_EQ(table.columns, 2);
    EXPECT_EQ(TableTexts(table), (std::vector<std::wstring>{L"r0c0", L"r0c1", L"r1c0", L"r1c1", L"r2c0", L"r2c1"}));
    EXPECT_EQ(table.Cell(1, 1).alignment, docx::Alignment::Right);
    EXPECT_EQ(table.Cell(2, 0).alignment, docx::Alignment::Center);
    EXPECT_EQ(table.Cell(0, 0).alignment, docx::Alignment::Left);
}

TEST_F(DocExport, AppendedAtABookmarkOrAfterTheLastParagraph)
{
    docx::Document source;
    // Drops whatever a new document starts with, so that the outlines below hold just the three
    // paragraphs and what the export adds.
    source.blocks.clear();
    for (const wchar_t* text : {L"First", L"Second", L"Third"})
        source.blocks.push_back(docx::Block{false, docx::Paragraph{text}});
    // The bookmark sits on the paragraph "Second" and is saved into both files; the second export
    // asks for a name that neither has.
    source.blocks[1].paragraph.bookmarks.push_back(L"here");
    const std::wstring marked = dir_.File(L"marked.docx");
    const std::wstring plain = dir_.File(L"plain.docx");
    docx::SaveDocument(source, marked);
    docx::SaveDocument(source, plain);

    TFilledGrid<> grid(2, 2);
    // The table is expected directly before the paragraph that carries the bookmark, between
    // "First" and "Second".
    grid->AppendToDoc(marked, L"here");
    // The grid's own text (none) and a paragraph are typed at the start first.
    EXPECT_EQ(Outline(docx::LoadDocument(marked)),
              (std::vector<std::wstring>{L"", L"First", L"<table>", L"Second", L"Third"}));

    // An unknown bookmark is no error: the table goes after "Third", with an empty paragraph
    // behind it. That makes it block 4, after the empty first paragraph and the three of the
    // source.
    grid->AppendToDoc(plain, L"nowhere");
    const docx::Document appended = docx::LoadDocument(plain);
    EXPECT_EQ(Outline(appended), (std::vector<std::wstring>{L"", L"First", L"Second", L"Third", L"<table>", L""}));
    EXPECT_EQ(TableTexts(appended.blocks[4].table), (std::vector<std::wstring>{L"r0c0", L"r0c1", L"r1c0", L"r1c1"}));
}

// Scaled by pixel height, as the grid's own font is: titles stay as tall as
// the cells they head, which whole points rounded apart.
TEST(GridScale, FixedAndActiveCellFontsFollowTheScaleAsTheGridFont)
{
    TFilledGrid<> grid(2, 2);
    // Detached from the parent's font, so that the height set next is the one being scaled.
    grid->SetParentFont(false);
    grid->GetFont()->SetHeight(-11);
    grid->GetFixedFont()->SetHeight(-11);
    grid->GetActiveCellFont()->SetHeight(-12);
    // A factor of one must leave the heights as they are.
    grid->ChangeScale(4, 4);
    EXPECT_EQ(grid->GetFixedFont()->GetHeight(), -11);
    // -11 * 3 / 2 is -16.5 and goes away from zero to -17, while -12 * 3 / 2 is exactly -18.
    grid->ChangeScale(3, 2);
    EXPECT_EQ(grid->GetFont()->GetHeight(), -17);
    EXPECT_EQ(grid->GetFixedFont()->GetHeight(), -17) << "-16.5 rounded as MulDiv rounds, like the grid's font";
    EXPECT_EQ(grid->GetActiveCellFont()->GetHeight(), -18);
    // Scales what the last step left: -17 * 1270 / 990 is about -21.8. The two fonts are compared
    // with each other, because staying equal through repeated scaling is the rule here.
    grid->ChangeScale(1270, 990);
    EXPECT_EQ(grid->GetFixedFont()->GetHeight(), grid->GetFont()->GetHeight());
}

// Column letters count in base 26 with digits from 1 to 26 and no zero. ZZ is 26 * 26 + 26 = 702,
// so AAA follows as 703, and XFD is 24 * 676 + 6 * 26 + 4 = 16384.
TEST(SheetColumns, LettersOfAnyLengthBothWays)
{
    struct Case {
        const wchar_t* letters;
        int number;
    };
    for (const Case c : {Case{L"A", 1}, Case{L"Z", 26}, Case{L"AA", 27}, Case{L"ZZ", 702}, Case{L"AAA", 703},
                         Case{L"XFD", 16384}}) {
        EXPECT_EQ(advgrid_automation::ColumnNumber(c.letters), c.number) << c.letters;
        EXPECT_EQ(advgrid_automation::ColumnLetters(c.number), c.letters);
    }
    // Lower case is read as well, 1 * 26 + 2 = 28. It is checked in this direction only, since the
    // table above expects capitals back.
    EXPECT_EQ(advgrid_automation::ColumnNumber(L"ab"), 28);
    // Columns start at 1, which leaves 0 free to mean "not a column". The twenty letters are all
    // valid, but their value is far beyond an int, so this case covers overflow.
    for (const wchar_t* bad : {L"", L"A1", L"$A", L"AAAAAAAAAAAAAAAAAAAA"})
        EXPECT_EQ(advgrid_automation::ColumnNumber(bad), 0) << bad;
}
