// Cells read and written as numbers and dates, the readers of the current
// cell, hidden rows and sorted rows, the editor's text, alignment, and the
// accessors of one property for a cell, a row or a block.
#include "DataGridSupport.h"
#include "GridHTML.h"
#include "GridHTMLEngine.h"
#include "ScopeExit.h"
#include "SysUtils.h"
#include <gtest/gtest.h>
#include <optional>

using namespace datagrid_test;

namespace {

// The locale's separators for the length of a test.
[[nodiscard]] auto Separators(wchar_t Decimal, wchar_t Thousand)
{
    // The whole settings record is copied before the two assignments and captured by value, so the
    // guard puts back every field as it was. The caller must hold the returned guard in a named
    // variable: a discarded one would restore the separators at once.
    const TFormatSettings saved = FormatSettings;
    FormatSettings.DecimalSeparator = Decimal;
    FormatSettings.ThousandSeparator = Thousand;
    return TScopeExit([saved] { FormatSettings = saved; });
}

// Returns an empty string when Read raises nothing, so comparing the result with an expected
// message also fails where the error is missing. An exception of another type passes through.
String ErrorOf(const std::function<void()>& Read)
{
    try {
        Read();
    } catch (const EAdvGridError& e) {
        return e.Message();
    }
    return L"";
}

// The in-place editor's side of the grid.
struct TEditorsGrid : TAdvStringGrid {
    using TAdvStringGrid::TAdvStringGrid;
    using TAdvStringGrid::GetEditText;
    using TAdvStringGrid::SetEditText;
};

} // namespace

TEST(TypedCells, NumbersUnderEitherDecimalSeparator)
{
    const String noInteger = L"Cell does not contain integer value";
    const String noFloat = L"Cell does not contain a float value";
    struct Case {
        wchar_t decimal, thousand;
        const wchar_t* text;
        std::optional<int> integer; // none: the integer error
        std::optional<double> real; // none: the float error
    };
    // Integers are expected rounded half to even from the float: 2.5 gives 2, 3.5 gives 4 and
    // "(12.5)", read as -12.5, gives -12. Tags and text after the number are skipped. 4294967296
    // is 2 to the power 32, so it must raise the integer error rather than wrap to 0, while the
    // float reader still takes it. "abc" shows that the two readers can disagree: an integer
    // error, but 0 as a float.
    const Case cases[] = {
        {L'.', L',', L"", 0, 0},
        {L'.', L',', L"-", 0, 0},
        {L'.', L',', L"<b></b>", 0, 0},
        {L'.', L',', L"42", 42, 42},
        {L'.', L',', L"<b>-7</b>", -7, -7},
        {L'.', L',', L"3.5", 4, 3.5},
        {L'.', L',', L"2.5", 2, 2.5},
        {L'.', L',', L"1,234", 1234, 1234},
        {L'.', L',', L"(12.5)", -12, -12.5},
        {L'.', L',', L"12.5 kg", 12, 12.5},
        {L'.', L',', L"abc", std::nullopt, 0},
        {L'.', L',', L"EUR 12", std::nullopt, std::nullopt},
        {L'.', L',', L"Exp 3", std::nullopt, std::nullopt},
        {L'.', L',', L"- kg", std::nullopt, 0},
        {L'.', L',', L"4294967296", std::nullopt, 4294967296.0},
        {L'.', L',', L"3000000000.5", std::nullopt, 3000000000.5},
        {L',', L' ', L"3,5", 4, 3.5},
        {L',', L' ', L"-2,5", -2, -2.5},
        {L',', L' ', L"1 000,25", 1000, 1000.25},
        {L',', L' ', L"7", 7, 7},
        {L',', L' ', L"x,y", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << std::string(c.text, c.text + wcslen(c.text)) << "' with "
                                        << char(c.decimal));
        // Declared before the grid, so the separators hold while the cell is written and read, and
        // go back after the grid is destroyed at the end of each pass.
        auto restore = Separators(c.decimal, c.thousand);
        TFilledGrid<> g(2, 2);
        g->SetCells(1, 1, c.text);
        // This tests whether a value is present, not whether it is nonzero: an expected 0, as for
        // the empty text, is still compared as a value.
        if (c.integer)
            EXPECT_EQ(g->GetIntegerCell(1, 1), *c.integer);
        else
            EXPECT_EQ(ErrorOf([&] { g->GetIntegerCell(1, 1); }), noInteger);
        if (c.real)
            EXPECT_DOUBLE_EQ(g->GetFloatCell(1, 1), *c.real);
        else
            EXPECT_EQ(ErrorOf([&] { g->GetFloatCell(1, 1); }), noFloat);
    }
}

TEST(TypedCells, WritingNumbersAndDates)
{
    TFilledGrid<> g(3, 3);
    g->SetIntegerCell(1, 1, -15);
    EXPECT_EQ(g->GetCells(1, 1), L"-15");
    g->SetFloatFormat(L"%.2f");
    g->SetFloatCell(1, 1, 3.14159);
    EXPECT_EQ(g->GetCells(1, 1), L"3.14");
    // The column's format from the event.
    g->OnGetFloatFormat = [](TObject*, int ACol, int, bool& IsFloat, String& Format) {
        // The event decides by column: column 2 takes "%.1f", so 2.24 is written as "2.2" and not
        // as the "2.24" that the grid's own "%.2f" would give.
        IsFloat = ACol == 2;
        Format = L"%.1f";
    };
    g->SetFloatCell(2, 1, 2.24);
    EXPECT_EQ(g->GetCells(2, 1), L"2.2");
    g->OnGetFloatFormat = nullptr;
    // A pattern that cannot format a float raises and writes nothing.
    g->SetFloatFormat(L"%d items");
    // The cell still holds "3.14" from the write above, which is how a partial or empty write
    // would show.
    EXPECT_THROW(g->SetFloatCell(1, 1, 1.5), EConvertError);
    EXPECT_EQ(g->GetCells(1, 1), L"3.14");

    g->SetShowNullDates(false);
    g->SetDateCell(1, 2, 0);
    EXPECT_EQ(g->GetCells(1, 2), L"");
    g->SetDateCell(1, 2, EncodeDate(2024, 3, 5));
    // The expected text comes from DateToStr, so the test follows whatever date format the locale
    // has.
    EXPECT_EQ(g->GetCells(1, 2), DateToStr(EncodeDate(2024, 3, 5)));
    g->SetShowNullDates(true);
    g->SetDateCell(1, 2, 0);
    EXPECT_EQ(g->GetCells(1, 2), DateToStr(0));
}

TEST(TypedCells, CurrentHiddenAndSortedRows)
{
    TFilledGrid<> g(3, 5);
    // The last two arguments are spans: the block covers columns 1 to 2 and rows 1 to 2, so the
    // current cell set below, (2, 2), lies inside it but is not its base.
    g->MergeCells(1, 1, 2, 2);
    g->SetCol(2);
    g->SetRow(2);
    EXPECT_EQ(g->GetCurrentCellText(), CellName(1, 1)) << "the base cell of the block";
    g->SetCurrentCellText(L"new");
    EXPECT_EQ(g->GetCells(1, 1), L"new");

    g->SetCells(1, 3, L"<b>bold</b>");
    EXPECT_EQ(g->GetStrippedCellText(1, 3), L"bold");

    // A hidden row reads from its item; past its entries it is empty and
    // its list keeps its length.
    g->HideRow(3);
    EXPECT_EQ(g->GetRealRowCellText(1, 3), L"<b>bold</b>");
    TStrings* items = g->GetHiddenRowStrings(3);
    ASSERT_NE(items, nullptr);
    // Taken before the reads past the end, so that a read which pads the list shows in the
    // comparison after them.
    const int entries = items->Count();
    EXPECT_EQ(g->GetRealRowCellText(entries + 5, 3), L"");
    EXPECT_EQ(g->GetRealRowObject(entries + 5, 3), nullptr);
    EXPECT_EQ(items->Count(), entries);
    EXPECT_EQ(g->GetRealRowCellText(-1, 3), L"");
    // Row 4 is counted with the hidden row 3 included; it is shown, so its text comes from the
    // grid, and it has no hidden list.
    EXPECT_EQ(g->GetRealRowCellText(0, 4), CellName(0, 4));
    EXPECT_EQ(g->GetHiddenRowStrings(4), nullptr);

    // With the cross-reference still empty, a row index maps to itself.
    EXPECT_EQ(g->UnSortedRowIndex(3), 3);
    EXPECT_EQ(g->SortedRowIndex(-1), -1);
    // The list becomes {2, 0}. SortedRowIndex reads the entry at an index, so 0 gives 2;
    // UnSortedRowIndex looks for the entry that holds the row, so 0 gives position 1. Row 9 is in
    // no entry and gives 2, the length of the list.
    g->GetSortRowXRef()->Add(2);
    g->GetSortRowXRef()->Add(0);
    EXPECT_EQ(g->UnSortedRowIndex(0), 1);
    EXPECT_EQ(g->UnSortedRowIndex(9), 2);
    EXPECT_EQ(g->SortedRowIndex(0), 2);
}

TEST(TypedCells, EditorTextAndAlignment)
{
    TFilledGrid<TEditorsGrid> g(3, 3);
    g->SetCells(1, 1, L"<i>x</i>");
    EXPECT_EQ(g->GetEditText(1, 1), L"x");
    g->SetEditWithTags(true);
    EXPECT_EQ(g->GetEditText(1, 1), L"<i>x</i>");
    // The block spans columns 1 and 2 of row 1, so the editor's text for (2, 1) must land in the
    // base cell (1, 1).
    g->MergeCells(1, 1, 2, 1);
    g->SetEditText(2, 1, L"typed");
    EXPECT_EQ(g->GetCells(1, 1), L"typed");

    // Both start at values other than the ones expected first, so a call that left them unset
    // would fail.
    TAlignment ha = taCenter;
    TVAlignment va = vtaTop;
    g->SetVAlignment(vtaBottom);
    g->SetCells(1, 2, L"12.5");
    g->GetCellAlignment(1, 2, ha, va);
    EXPECT_EQ(ha, taLeftJustify);
    EXPECT_EQ(va, vtaBottom);
    g->SetCellTextAlignment(1, 2, taCenter);
    g->GetCellAlignment(1, 2, ha, va);
    EXPECT_EQ(ha, taCenter);
    // Each setting is added while the earlier ones stay in force, which shows the precedence: the
    // numeric alignment beats the cell's own centring, and the event below beats both.
    g->SetAutoNumAlign(true);
    g->GetCellAlignment(1, 2, ha, va);
    EXPECT_EQ(ha, taRightJustify) << "numbers go right";
    g->GetCellAlignment(0, 2, ha, va);
    EXPECT_EQ(ha, taLeftJustify);
    g->OnGetAlignment = [](TObject*, int, int, TAlignment& HAlign, TVAlignment&) { HAlign = taCenter; };
    g->GetCellAlignment(1, 2, ha, va);
    EXPECT_EQ(ha, taCenter);
}

TEST(TypedCells, TakingARowColourOffKeepsWhatIsMoreThanLooks)
{
    using Setter = void (TAdvStringGrid::*)(int, TColor);
    for (Setter off : {&TAdvStringGrid::SetRowColor, &TAdvStringGrid::SetRowColorTo,
                       &TAdvStringGrid::SetRowFontColor}) {
        // A new grid for each setter, as taking a colour off changes the cells. Each kind of
        // content has columns of its own: a check box in 1, a merged block in 2 and 3, an object
        // in 4 and mere looks in 5.
        TFilledGrid<> g(6, 3);
        g->AddCheckBox(1, 1, true, false);
        g->MergeCells(2, 1, 2, 1);
        g->SetCellObject(4, 1, 99);
        g->SetCellFontStyle(5, 1, TFontStyles{fsBold});
        g->SetCellBrushColor(5, 1, clNone);
        (g.grid->*off)(1, clNone);
        EXPECT_EQ(g->GetCellGraphicType(1, 1), ctCheckBox);
        EXPECT_TRUE(g->IsMergedCell(2, 1));
        EXPECT_EQ(g->GetCellObject(4, 1), 99);
        EXPECT_FALSE(g->HasCellProperties(5, 1)) << "a plain cell falls back to the defaults";
    }
    TFilledGrid<> g(3, 3);
    g->SetRowColor(1, 0xFF);
    EXPECT_EQ(g->GetCellBrushColor(1, 1), 0xFF);
    EXPECT_EQ(g->GetCellBrushColor(0, 1), clNone) << "fixed columns stay";
    // Taking off the font colour must not drop the properties, because the brush colour set above
    // is still there.
    g->SetRowFontColor(1, clNone);
    EXPECT_TRUE(g->HasCellProperties(1, 1)) << "a cell with its own colour keeps it";
}

TEST(TypedCells, HighlightColoursReachTheRenderer)
{
    // The renderer's colours are shared beyond this grid, so they are saved here and put back for
    // later tests. The guard is declared before the grid and so runs after the grid is gone.
    const TColor color = gridhtml::HighlightColor(), text = gridhtml::HighlightTextColor();
    TScopeExit restore([&] { SetHTMLHighlightColors(color, text); });
    TFilledGrid<> g(3, 3);
    g->SetHighlightColor(0x00FF00);
    EXPECT_EQ(gridhtml::HighlightColor(), 0x00FF00);
    // Setting one colour must hand over the grid's text colour too, not leave the renderer with an
    // older one.
    EXPECT_EQ(gridhtml::HighlightTextColor(), g->GetHighlightTextColor());
    g->SetHighlightTextColor(0x0000FF);
    EXPECT_EQ(gridhtml::HighlightColor(), 0x00FF00);
    EXPECT_EQ(gridhtml::HighlightTextColor(), 0x0000FF);
}

TEST(TypedCells, Blocks)
{
    TFilledGrid<> g(4, 4);
    // Left is 2 and right is 1, so there is no cell to contradict the style and the answer is
    // true.
    EXPECT_TRUE(g->IsFontStyle(TGridRect{2, 0, 1, 3}, fsBold)) << "no columns";
    g->SetFontStyle(TGridRect{1, 1, 2, 2}, fsBold, true);
    EXPECT_TRUE(g->IsFontStyle(TGridRect{1, 1, 2, 2}, fsBold));
    EXPECT_FALSE(g->IsFontStyle(TGridRect{1, 1, 3, 2}, fsBold));
    // One cell losing the style is enough to make the answer for the whole block false.
    g->SetFontStyle(TGridRect{2, 2, 2, 2}, fsBold, false);
    EXPECT_FALSE(g->IsFontStyle(TGridRect{1, 1, 2, 2}, fsBold));
    g->SetAlignment(TGridRect{0, 0, 3, 3}, taRightJustify);
    EXPECT_TRUE(g->IsAlignment(TGridRect{0, 0, 3, 3}, taRightJustify));
    g->SetCellTextColor(TGridRect{1, 1, 1, 1}, 0x80);
    g->SetCellFontName(TGridRect{1, 1, 1, 1}, L"Tahoma");
    g->SetCellFontSize(TGridRect{1, 1, 1, 1}, 14);
    const TCellProperties* props = g->GetCellProperties(1, 1);
    EXPECT_EQ(props->GetFontColor(), 0x80);
    EXPECT_EQ(props->GetFontName(), L"Tahoma");
    EXPECT_EQ(props->GetFontSize(), 14);
    // Fixed cells start from the fixed font; a normal cell outside the block is not bold.
    EXPECT_FALSE(g->HasCellProperties(3, 3) && g->GetCellFontStyle(3, 3).Contains(fsBold));
}

// A row's colours reach its hidden columns too, and stop at the fixed ones.
TEST(TypedCells, RowColoursReachHiddenColumns)
{
    using Setter = void (TAdvStringGrid::*)(int, TColor);
    using Getter = TColor (TCellProperties::*)() const;
    const struct {
        const char* name;
        Setter set;
        Getter get;
    } rows[] = {
        {"brush", &TAdvStringGrid::SetRowColor, &TCellProperties::GetBrushColor},
        {"gradient end", &TAdvStringGrid::SetRowColorTo, &TCellProperties::GetBrushColorTo},
        {"font", &TAdvStringGrid::SetRowFontColor, &TCellProperties::GetFontColor},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.name);
        TFilledGrid<> g(5, 3);
        g->HideColumn(2);
        (g.grid->*c.set)(1, 0x123456);
        // Counts real columns, so it runs to 5 although four are shown, and takes in the hidden
        // column 2. The check for properties comes first, so a cell without them fails before its
        // colour is read.
        for (int col = 1; col < 5; ++col)
            EXPECT_TRUE(g->HasCellProperties(col, 1) && (g->GetCellProperties(col, 1)->*c.get)() == 0x123456)
                << "real column " << col;
        EXPECT_FALSE(g->HasCellProperties(0, 1)) << "the fixed column";
    }
}
