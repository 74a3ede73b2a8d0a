// Cell text for files: the text every writer takes from a cell (display
// hooks, merged cells, check boxes, HTML and rich text, the save event), the
// text every reader stores, and a cell's value as a number.
#include <gtest/gtest.h>
#include "DataGridSupport.h"
#include "TestSupport.h"

using namespace datagrid_test;

TEST(SaveCell, TakesEachKindOfCellByItsRule)
{
    // A cell, set up by a function that gets the whole grid, and the text that SaveCell must give
    // for it. The setups work on cell (1, 1), the one read at the end.
    struct Case {
        const char* what;
        std::function<void(TAdvStringGrid*)> setUp;
        String expected;
    };
    const Case cases[] = {
        {"plain text", [](TAdvStringGrid* g) { g->SetCells(1, 1, L"plain"); }, L"plain"},
        {"the display hook's text",
         [](TAdvStringGrid* g) {
             g->SetCells(1, 1, L"raw");
             // The handler finds the stored text in v and changes it in place, so the writer gets
             // the hook's result while the cell keeps "raw".
             g->OnGetDisplText = [](TObject*, int, int, String& v) { v = L"shown " + v; };
         },
         L"shown raw"},
        {"the stored text without virtual cells",
         [](TAdvStringGrid* g) {
             g->SetCells(1, 1, L"raw");
             g->SetSaveVirtCells(false);
             g->OnGetDisplText = [](TObject*, int, int, String& v) { v = L"shown " + v; };
         },
         L"raw"},
        {"a checked box without text",
         [](TAdvStringGrid* g) {
             // A filled grid already has a text in this cell, and a text wins over the box, as the
             // label case shows. It has to be emptied before the box is written as Y or N.
             g->SetCells(1, 1, L"");
             g->CreateCellGraphic(1, 1)->SetCheckBox(true, false, false, haLeft, vaTop);
         },
         L"Y"},
        {"an unchecked box without text",
         [](TAdvStringGrid* g) {
             g->SetCells(1, 1, L"");
             g->CreateCellGraphic(1, 1)->SetCheckBox(false, false, false, haLeft, vaTop);
         },
         L"N"},
        {"a three-state box, checked",
         [](TAdvStringGrid* g) {
             g->SetCells(1, 1, L"");
             g->CreateCellGraphic(1, 1)->SetCheckBox(cbChecked, false, haLeft, vaTop);
         },
         L"Y"},
        {"a three-state box, greyed",
         [](TAdvStringGrid* g) {
             g->SetCells(1, 1, L"");
             // The greyed state has no text of its own in the file: whatever is not checked is
             // written as N.
             g->CreateCellGraphic(1, 1)->SetCheckBox(cbGrayed, false, haLeft, vaTop);
         },
         L"N"},
        {"the check texts of the event",
         [](TAdvStringGrid* g) {
             g->SetCells(1, 1, L"");
             g->CreateCellGraphic(1, 1)->SetCheckBox(true, false, false, haLeft, vaTop);
             g->OnGetCheckTrue = [](TObject*, int, int, String& v) { v = L"yes"; };
         },
         L"yes"},
        {"a check box with a text keeps the text",
         [](TAdvStringGrid* g) {
             g->SetCells(1, 1, L"label");
             g->CreateCellGraphic(1, 1)->SetCheckBox(true, false, false, haLeft, vaTop);
         },
         L"label"},
        {"HTML kept by default", [](TAdvStringGrid* g) { g->SetCells(1, 1, L"<b>x</b>"); }, L"<b>x</b>"},
        {"HTML as plain text",
         [](TAdvStringGrid* g) {
             // With HTML switched off the tags go and the BR becomes a line break, while the lone
             // ampersand is kept as it is.
             g->SetCells(1, 1, L"<b>x</b><BR>y & <i>z</i>");
             g->SetSaveWithHTML(false);
         },
         L"x\r\ny & z"},
        {"a formula is no HTML",
         [](TAdvStringGrid* g) {
             // The leading equals sign decides: the text is taken as a formula, and its tags stay
             // even though HTML is switched off.
             g->SetCells(1, 1, L"=<b>1</b>");
             g->SetSaveWithHTML(false);
         },
         L"=<b>1</b>"},
        {"rich text as plain text",
         [](TAdvStringGrid* g) { g->SetCells(1, 1, L"{\\rtf1\\ansi {\\b Hello}\\par World}"); }, L"Hello\r\nWorld"},
        {"rich text kept without its line breaks",
         [](TAdvStringGrid* g) {
             // A raw line break in RTF source carries no meaning, so it can be dropped without
             // changing the document. The \par is the real paragraph break and must stay.
             g->SetCells(1, 1, L"{\\rtf1\\ansi Hello\r\n\\par World}");
             g->SetSaveWithRTF(true);
         },
         L"{\\rtf1\\ansi Hello\\par World}"},
        {"the save event has the last word",
         [](TAdvStringGrid* g) {
             g->SetCells(1, 1, L"");
             g->CreateCellGraphic(1, 1)->SetCheckBox(true, false, false, haLeft, vaTop);
             // The handler runs last and gets the finished text, here the Y made from the box, not
             // the empty string in the cell.
             g->OnSaveCell = [](TObject*, int c, int r, String& v) { v += L"@" + IntToStr(c) + L"," + IntToStr(r); };
         },
         L"Y@1,1"},
    };
    for (const Case& c : cases) {
        // A new grid for each case keeps the handlers and save settings of one from reaching the
        // next.
        TFilledGrid<> grid(3, 3);
        c.setUp(grid.grid);
        EXPECT_EQ(grid->SaveCell(1, 1), c.expected) << c.what;
    }
}

TEST(SaveCell, MergedCellsCarryTheirTextOnlyAtTheBaseWhenAsked)
{
    TFilledGrid<> grid(4, 4);
    // The block starts at (1, 1) and is two columns by two rows, so it also covers (2, 1), (1, 2)
    // and (2, 2).
    grid->MergeCells(1, 1, 2, 2);
    EXPECT_EQ(grid->SaveCell(2, 2), L"r1c1") << "every cell of the block reads its base";
    grid->SetSaveMergedCells(false);
    EXPECT_EQ(grid->SaveCell(1, 1), L"r1c1");
    for (const TPoint covered : {TPoint(2, 1), TPoint(1, 2), TPoint(2, 2)})
        EXPECT_EQ(grid->SaveCell(covered.x, covered.y), L"") << covered.x << "," << covered.y;
    // A cell outside the block keeps its text with the setting off.
    EXPECT_EQ(grid->SaveCell(3, 3), L"r3c3");
}

TEST(LoadCellText, StoresTheTextTheEventLeavesWithoutTouchingTheBaseCell)
{
    TFilledGrid<> grid(3, 3);
    // The block covers (0, 0) and (1, 0), and the text is then loaded into the covered cell. It
    // must not be redirected to the base, whose own text would be lost.
    grid->MergeCells(0, 0, 2, 1);
    std::vector<String> seen;
    grid->OnLoadCell = [&](TObject*, int c, int r, String& v) {
        seen.push_back(v);
        v = L"[" + v + L"]@" + IntToStr(c) + L"," + IntToStr(r);
    };
    grid->LoadCellText(1, 0, L"loaded");
    EXPECT_EQ(seen, std::vector<String>{L"loaded"});
    // The raw cell is read because the normal way of reading a covered cell gives the base's text.
    // The position in the stored text shows that the event, too, was given the addressed cell.
    EXPECT_EQ(grid->GetRawCell(1, 0), L"[loaded]@1,0") << "stored where it was addressed";
    EXPECT_EQ(grid->GetCellText(0, 0), L"r0c0");
}

TEST(CellToReal, ReadsNumbersInTheLocalesFormAndNamesWhereOthersStop)
{
    // The separators are global to the program. The destructor puts them back however the test
    // ends, and the copy is taken before they are changed below.
    struct TRestore {
        const TFormatSettings saved = FormatSettings;
        ~TRestore() { FormatSettings = saved; }
    } restore;
    FormatSettings.DecimalSeparator = L',';
    FormatSettings.ThousandSeparator = L'.';
    struct Case {
        String text;
        double value;
    };
    // An empty cell counts as 0, thousand separators are skipped, and round brackets make the
    // number negative. Text before or after the number is passed over, as in "USD -7,25" and "4,5
    // kg".
    const Case numbers[] = {
        {L"", 0}, {L"12", 12}, {L"12,5", 12.5}, {L"1.234,5", 1234.5}, {L"-3", -3},
        {L"(1.234,5)", -1234.5}, {L"USD -7,25", -7.25}, {L"4,5 kg", 4.5}, {L"2e3", 2000},
    };
    TFilledGrid<> grid(2, 2);
    for (const Case& c : numbers) {
        grid->SetCells(1, 1, c.text);
        EXPECT_DOUBLE_EQ(grid->CellToReal(1, 1), c.value) << c.text;
    }
    // Positions count from 1. In "1,2,3" the first comma is the decimal separator and the second,
    // at position 4, cannot belong to the number. In "1e" the mark at position 2 has no exponent
    // after it.
    const std::pair<String, String> errors[] = {
        {L"1,2,3", L"Error at position: 4 in Cell [1, 1]."},
        {L"kg", L"Error at position: 1 in Cell [1, 1]."},
        {L"1e", L"Error at position: 2 in Cell [1, 1]."},
        // An exponent mark is kept as a number's start: no number there.
        {L"EUR -7,25", L"Error at position: 1 in Cell [1, 1]."},
    };
    for (const auto& [text, message] : errors) {
        grid->SetCells(1, 1, text);
        try {
            grid->CellToReal(1, 1);
            // Reached only when nothing was thrown. The failure is recorded and the remaining
            // texts are still tried.
            ADD_FAILURE() << "no error for " << text;
        } catch (const EAdvGridError& e) {
            EXPECT_EQ(e.Message(), message) << text;
        }
    }
}

// Numbers take the float format the grid is given, as the spreadsheet or the
// class library formats them; everything else keeps its text.
TEST(FormatCellText, NumbersTakeTheFloatFormatOfTheirKind)
{
    struct Case {
        const char* what;
        String cell;
        TFormatType type;
        bool isFloat;
        // What the handler does with the format: empty leaves the grid's own in place, "-" clears
        // it, and other texts replace it.
        String format;
        String expected;
    };
    const Case cases[] = {
        {"the grid's own float format", L"1234.5", ftVCL, true, L"", L"1234.50"},
        {"a float format of the event", L"1234.5", ftVCL, true, L"%.3f", L"1234.500"},
        {"an integer format", L"42", ftVCL, true, L"%d", L"42"},
        {"a hexadecimal format", L"255", ftVCL, true, L"%x", L"FF"},
        {"a spreadsheet format", L"1234.5", ftExcel, true, L"#,##0.00", L"1,234.50"},
        {"a negative value in a spreadsheet format", L"-2", ftExcel, true, L"0.0;(0.0)", L"(2.0)"},
        {"the event says it is no float", L"1234.5", ftVCL, false, L"%.3f", L"1234.5"},
        {"an empty format", L"1234.5", ftVCL, true, L"-", L"1234.5"},
        {"an integer format takes the integer value", L"1234.5", ftVCL, true, L"%d", L"1234"},
        {"a format the value does not fit", L"1234.5", ftVCL, true, L"%s", L"1234.5"},
        {"a text that is no number", L"abc", ftVCL, true, L"%.3f", L"abc"},
    };
    const TFormatSettings saved = FormatSettings;
    // The expected texts contain a decimal point and a thousands comma, so both are fixed here and
    // do not depend on the machine's locale.
    FormatSettings.DecimalSeparator = L'.';
    FormatSettings.ThousandSeparator = L',';
    for (const Case& c : cases) {
        TFilledGrid<> grid(3, 3);
        grid->SetCells(1, 1, c.cell);
        grid->SetFormatType(c.type);
        // Counts the questions to the event: one from FormatCellText and one from SaveCell make 2.
        // For "abc" it stays 0, because a text that is no number is kept without asking.
        int asked = 0;
        grid->OnGetFloatFormat = [&](TObject*, int ACol, int ARow, bool& IsFloat, String& Format) {
            ++asked;
            EXPECT_EQ(ACol, 1);
            EXPECT_EQ(ARow, 1);
            EXPECT_EQ(Format, L"%.2f") << "the event starts from the grid's float format";
            IsFloat = c.isFloat;
            if (c.format == L"-")
                Format.clear();
            else if (!c.format.empty())
                Format = c.format;
        };
        String text;
        grid->FormatCellText(1, 1, text);
        EXPECT_EQ(text, c.expected) << c.what;
        EXPECT_EQ(grid->SaveCell(1, 1), c.expected) << c.what;
        EXPECT_EQ(asked, c.cell == L"abc" ? 0 : 2) << c.what;
    }
    // Without the event a number keeps its text.
    TFilledGrid<> plain(3, 3);
    plain->SetCells(1, 1, L"1234.5");
    String text;
    plain->FormatCellText(1, 1, text);
    EXPECT_EQ(text, L"1234.5");
    FormatSettings = saved;
}

TEST(FormatCellText, SavedFilesHoldTheFormattedNumbers)
{
    testing_support::TempDir dir;
    TFilledGrid<> grid(3, 3);
    grid->SetCells(1, 1, L"1234.5");
    grid->SetCells(2, 1, L"0.25");
    grid->SetFormatType(ftExcel);
    grid->OnGetFloatFormat = [](TObject*, int ACol, int, bool&, String& Format) {
        // The first format puts a comma into the number, which is why the CSV field is expected in
        // quotes. The second shows 0.25 as a percentage, 25%.
        Format = ACol == 1 ? L"#,##0.00" : L"0%";
    };
    const TFormatSettings saved = FormatSettings;
    FormatSettings.DecimalSeparator = L'.';
    FormatSettings.ThousandSeparator = L',';
    // The separators only need to be set around the save, since the numbers are formatted while
    // the file is written.
    grid->SaveToCSV(dir.File(L"formatted.csv"));
    FormatSettings = saved;
    const std::string bytes = testing_support::FileBytes(dir.File(L"formatted.csv"));
    EXPECT_NE(bytes.find("\"1,234.50\""), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("25%"), std::string::npos) << bytes;
    // The stored text must not turn up anywhere in the file. The formatted number cannot match by
    // accident, as its comma stands between the 1 and the 2.
    EXPECT_EQ(bytes.find("1234.5"), std::string::npos) << bytes;
}
