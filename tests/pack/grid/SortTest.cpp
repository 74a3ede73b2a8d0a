// Sorting: the value format each compare detects, directions, blanks, ties,
// several columns, the return to the order before sorting and the
// sort-settings string.
#include "DataGridSupport.h"
#include "SysUtils.h"
#include <algorithm>
#include <charconv>
#include <functional>
#include <cwchar>
#include <gtest/gtest.h>
#include <iterator>
#include <random>

using namespace datagrid_test;

namespace {

// A grid with a header row, the given texts down column 1 and the row's
// original position in column 0 ("0", "1", ...).
struct TSortGrid : TFilledGrid<> {
    // The row count is one more than the number of values, so the header row sits above them. An
    // empty string still makes a row, which lets tests pass a vector of blanks just to size the
    // grid.
    explicit TSortGrid(const std::vector<String>& values, int cols = 3)
        : TFilledGrid<>(cols, static_cast<int>(values.size()) + 1)
    {
        // One fixed row keeps the header out of the sort. With no fixed columns, column 0 is an
        // ordinary column that travels with its row, so reading it after a sort shows where each
        // record went.
        grid->SetFixedRows(1);
        grid->SetFixedCols(0);
        for (size_t i = 0; i < values.size(); ++i) {
            grid->SetCells(0, static_cast<int>(i) + 1, IntToStr(static_cast<int>(i)));
            grid->SetCells(1, static_cast<int>(i) + 1, values[i]);
            // The filled base grid starts with texts such as "r0c1" in its cells. Blanking the
            // columns from 2 on leaves nothing there to break a tie until a test writes its own
            // texts.
            for (int c = 2; c < cols; ++c)
                grid->SetCells(c, static_cast<int>(i) + 1, String());
        }
    }
    // Reads from row 1 to the current row count, so the header is left out and hidden rows shorten
    // the result. With five records and one hidden, four texts come back.
    std::vector<String> Column(int col) const
    {
        std::vector<String> texts;
        for (int r = 1; r < grid->GetRowCount(); ++r)
            texts.push_back(grid->GetCells(col, r));
        return texts;
    }
    // Writes the texts down a column, from the first row under the header.
    void SetColumn(int col, const std::vector<String>& texts)
    {
        // Rows past the end of the list keep what they held, and the grid is not grown, so it must
        // already have enough rows.
        for (size_t i = 0; i < texts.size(); ++i)
            grid->SetCells(col, static_cast<int>(i) + 1, texts[i]);
    }
    void SortBy(int col, TSortDirection direction) { grid->Sort(col, direction); }
};

// A locale with "/" dates, ":" times, "." decimals and "," thousands,
// restored after the test.
struct TLocaleScope {
    // FormatSettings is global. This member is initialised before the constructor body runs, so it
    // holds the settings as they were before the changes below.
    TFormatSettings saved = FormatSettings;
    TLocaleScope()
    {
        FormatSettings.DateSeparator = L'/';
        FormatSettings.TimeSeparator = L':';
        FormatSettings.DecimalSeparator = L'.';
        FormatSettings.ThousandSeparator = L',';
        FormatSettings.ShortDateFormat = L"dd/mm/yyyy";
    }
    // Runs also when an ASSERT leaves the test early or an exception passes through, so a failing
    // test does not hand its separators on to the next one.
    ~TLocaleScope() { FormatSettings = saved; }
};

} // namespace

// Each case sorts the same grid both ways. No case holds two equal values, so the descending
// result must be the exact reverse of the ascending one; a new case with ties would break that, as
// ties do not simply reverse.
TEST(Sort, AutomaticFormatDetection)
{
    TLocaleScope locale;
    struct Case {
        const char* name;
        std::vector<String> values;
        std::vector<String> ascending;
    };
    // The values are picked so that a plain text compare would give another order. As text "10"
    // and "100" come before "9", "1e1" comes before "2.25", "03/04/2021" comes before
    // "12/05/2020", and "9:05" comes last.
    const Case cases[] = {
        {"integers by value", {L"10", L"9", L"100", L"-3"}, {L"-3", L"9", L"10", L"100"}},
        {"floats and exponents", {L"2.5", L"1e1", L"-0.5", L"2.25"}, {L"-0.5", L"2.25", L"2.5", L"1e1"}},
        {"empty cell counts as 0 against numbers", {L"10", L"9", L""}, {L"", L"9", L"10"}},
        {"dates by date", {L"03/04/2021", L"12/05/2020", L"01/01/2019"}, {L"01/01/2019", L"12/05/2020", L"03/04/2021"}},
        {"times by time", {L"10:30", L"9:05", L"23:59"}, {L"9:05", L"10:30", L"23:59"}},
        {"text by code unit", {L"pear", L"Apple", L"apple", L"banana"}, {L"Apple", L"apple", L"banana", L"pear"}},
        {"date-like text against a word compares as text", {L"apple", L"12/05"}, {L"12/05", L"apple"}},
        {"empty cells of a text column first", {L"b", L"", L"a"}, {L"", L"a", L"b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSortGrid g(c.values);
        g.SortBy(1, sdAscending);
        EXPECT_EQ(g.Column(1), c.ascending);
        g.SortBy(1, sdDescending);
        // This sort starts from the ascending order the first one left behind, not from the order
        // the texts were given in.
        EXPECT_EQ(g.Column(1), std::vector<String>(c.ascending.rbegin(), c.ascending.rend()));
    }
}

TEST(Sort, MixedColumnTakesEachComparesFormatFromItsFirstCell)
{
    TLocaleScope locale;
    // Both compares are made on the same two cells with only their places changed, and both answer
    // 1. A column that mixes numbers and words therefore has no single consistent order.
    TSortGrid g({L"10", L"abc"});
    // (number, word) compares as numbers: "abc" reads 0, so 10 is larger.
    EXPECT_EQ(g->CompareCells(1, 1, 2, sdAscending), 1);
    // (word, number) compares as text: "abc" after "10".
    EXPECT_EQ(g->CompareCells(1, 2, 1, sdAscending), 1);
    // Contradicting compares still sort without losing a row.
    TSortGrid mixed({L"abc", L"10", L"x", L"2", L"", L"7"});
    mixed.SortBy(1, sdAscending);
    // The resulting order is not what is tested. Sorting a copy of the column by code unit shows
    // only that the six texts are all still there, each once.
    std::vector<String> sorted = mixed.Column(1);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<String>{L"", L"10", L"2", L"7", L"abc", L"x"}));
}

TEST(Sort, FixedFormatsAndPrefixes)
{
    TLocaleScope locale;
    struct Case {
        const char* name;
        TSortStyle style;
        String prefix, suffix;
        String first, second;
        int expected;
    };
    // The expected values are the answers for (first, second). Read the EU way, "02/01/2020" is 2
    // January and comes before 1 February, giving -1; read the US way, it is 1 February and comes
    // after 2 January, giving 1. "9" is less than "10" as a number, but against "10a" both are
    // texts and '9' is above '1'.
    const Case cases[] = {
        {"numeric: words that fail compare equal", ssNumeric, L"", L"", L"n/a", L"abc", 0},
        {"financial: thousands removed", ssFinancial, L"", L"", L"1,234.50", L"999", 1},
        {"numeric with prefix and suffix", ssNumeric, L"$", L" kg", L"$5 kg", L"$12 kg", -1},
        {"no case: ASCII folded", ssAlphaNoCase, L"", L"", L"apple", L"APPLE", 0},
        {"alphabetic keeps case", ssAlphabetic, L"", L"", L"apple", L"APPLE", 1},
        {"natural: digit runs by value", ssNatural, L"", L"", L"file10", L"file9", 1},
        {"short EU dates", ssShortDateEU, L"", L"", L"02/01/2020", L"01/02/2020", -1},
        {"short US dates", ssShortDateUS, L"", L"", L"02/01/2020", L"01/02/2020", 1},
        {"short dates: an impossible one is no date", ssShortDateUS, L"", L"", L"02/30/2020", L"01/02/2020", -1},
        {"alphanumeric: numbers when both are", ssAlphaNumeric, L"", L"", L"9", L"10", -1},
        {"alphanumeric: text otherwise", ssAlphaNumeric, L"", L"", L"9", L"10a", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSortGrid g({c.first, c.second});
        // With detection off, the style comes from the handler below instead of from the look of
        // the first cell.
        g->GetSortSettings()->SetAutoFormat(false);
        // The handler holds the case by reference. That works because the grid is made inside the
        // loop body and is gone before the loop moves to the next case.
        g->OnGetFormat = [&c](TObject*, int, TSortStyle& style, String& prefix, String& suffix) {
            style = c.style;
            prefix = c.prefix;
            suffix = c.suffix;
        };
        EXPECT_EQ(g->CompareCells(1, 1, 2, sdAscending), c.expected);
    }
}

TEST(Sort, BlanksGoWhereTheSettingsSayInBothDirections)
{
    TLocaleScope locale;
    // Blanks are placed apart from the direction: blLast puts them at the bottom in a descending
    // sort as well. Without SetIgnoreBlanks the empty cell would count as 0 and change ends with
    // the direction.
    for (TSortDirection direction : {sdAscending, sdDescending}) {
        TSortGrid g({L"10", L"", L"9"});
        g->GetSortSettings()->SetIgnoreBlanks(true);
        g->GetSortSettings()->SetBlankPos(blLast);
        g.SortBy(1, direction);
        EXPECT_EQ(g.Column(1).back(), L"");
        // Changing the position on an already sorted grid has no visible effect until the next
        // sort, so the column is sorted again before it is checked.
        g->GetSortSettings()->SetBlankPos(blFirst);
        g.SortBy(1, direction);
        EXPECT_EQ(g.Column(1).front(), L"");
    }
    // The loop looks only at where the blank lands. This grid checks that the numbers around it
    // are still in order by value.
    TSortGrid g({L"10", L"", L"9"});
    g->GetSortSettings()->SetIgnoreBlanks(true);
    g->GetSortSettings()->SetBlankPos(blLast);
    g.SortBy(1, sdAscending);
    EXPECT_EQ(g.Column(1), (std::vector<String>{L"9", L"10", L""}));
}

TEST(Sort, TiesFollowTheColumnsToTheRightOrKeepTheirOrder)
{
    TSortGrid g({L"b", L"a", L"b", L"a"}, 4);
    const std::vector<String> right = {L"2", L"9", L"1", L"3"};
    g.SetColumn(2, right);
    g.SortBy(1, sdAscending);
    // The rows are (b,2), (a,9), (b,1), (a,3). Column 1 brings the two a rows together, then
    // column 2 orders each pair by itself: 3 before 9, then 1 before 2. Full is not set here, so
    // the tie-break is on by default.
    EXPECT_EQ(g.Column(2), (std::vector<String>{L"3", L"9", L"1", L"2"}));

    // Without the tie-break equal rows keep the order they had.
    TSortGrid stable({L"b", L"a", L"b", L"a", L"b"});
    stable->GetSortSettings()->SetFull(false);
    stable.SortBy(1, sdAscending);
    EXPECT_EQ(stable.Column(0), (std::vector<String>{L"1", L"3", L"0", L"2", L"4"}));
    stable.SortBy(1, sdDescending);
    // Descending is not the ascending result turned round, which would read 4, 2, 0, 3, 1. The b
    // rows move to the top as a group, and 0, 2, 4 keep their order within it.
    EXPECT_EQ(stable.Column(0), (std::vector<String>{L"0", L"2", L"4", L"1", L"3"}));

    // An ignored column counts as equal.
    TSortGrid ignored({L"b", L"a", L"b", L"a"}, 4);
    ignored.SetColumn(2, right);
    // With column 2 taken into account the order would be 3, 1, 2, 0, as in the first grid.
    // Ignoring it passes the tie on to column 3, which is blank, so the rows keep the order they
    // had.
    ignored->GetIgnoreColumns()->Add(2);
    ignored->GetSortSettings()->SetFull(true);
    ignored.SortBy(1, sdAscending);
    EXPECT_EQ(ignored.Column(0), (std::vector<String>{L"1", L"3", L"0", L"2"}));
}

TEST(Sort, RowsMoveWholeWithHiddenColumnsAndHeights)
{
    TSortGrid g({L"c", L"a", L"b"}, 4);
    for (int r = 1; r <= 3; ++r)
        g->SetCells(3, r, L"hidden" + g->GetCells(1, r));
    // The height is set on the row that holds "c". That row sorts to the bottom, so the height
    // must be found on row 3 afterwards.
    g->SetRowHeights(1, 40);
    // Hiding the last column drops the column count from 4 to 3, yet its cells can still be read
    // at index 3. That is how the check below sees that the hidden texts moved with their rows.
    g->HideColumn(3);
    g.SortBy(1, sdAscending);
    EXPECT_EQ(g.Column(1), (std::vector<String>{L"a", L"b", L"c"}));
    EXPECT_EQ(g.Column(3), (std::vector<String>{L"hiddena", L"hiddenb", L"hiddenc"}));
    EXPECT_EQ(g->GetRowHeights(3), 40);
    EXPECT_EQ(g->GetColCount(), 3);
    EXPECT_EQ(g->GetCells(1, 0), L"r0c1") << "the header row stays";
}

TEST(Sort, SeveralColumnsEachInItsOwnDirection)
{
    TSortGrid g({L"b", L"a", L"b", L"a"}, 4);
    const std::vector<String> second = {L"1", L"2", L"3", L"4"};
    g.SetColumn(2, second);
    // The second argument is true for ascending. The first index decides and the next one orders
    // its ties: the a rows have 2 and 4 in column 2 and come out as 4, 2, the b rows have 1 and 3
    // and come out as 3, 1.
    g->GetSortIndexes()->AddIndex(1, true);
    g->GetSortIndexes()->AddIndex(2, false);
    g->QSortIndexed();
    EXPECT_EQ(g.Column(1), (std::vector<String>{L"a", L"a", L"b", L"b"}));
    EXPECT_EQ(g.Column(2), (std::vector<String>{L"4", L"2", L"3", L"1"}));

    // QSortIndexed needs at least one index. With an empty list it raises EAdvGridError instead of
    // leaving the rows as they are.
    g->GetSortIndexes()->Clear();
    EXPECT_THROW(g->QSortIndexed(), EAdvGridError);
}

TEST(Sort, UnsortRestoresTheOrderOfTheFirstSort)
{
    TSortGrid g({L"d", L"b", L"a", L"c"}, 3);
    // Column 2 runs 4, 3, 2, 1, so the descending sort on it gives an order unlike the one on
    // column 1, and the three sorts below really shuffle the rows in between.
    for (int r = 1; r <= 4; ++r)
        g->SetCells(2, r, IntToStr(5 - r));
    g->QUnSort();
    EXPECT_EQ(g.Column(0), (std::vector<String>{L"0", L"1", L"2", L"3"})) << "nothing to undo";
    g.SortBy(1, sdAscending);
    // The undo must go back past all three sorts. If each sort recorded its own starting order,
    // QUnSort would give the result of this one.
    g.SortBy(2, sdDescending);
    g.SortBy(1, sdDescending);
    g->QUnSort();
    EXPECT_EQ(g.Column(0), (std::vector<String>{L"0", L"1", L"2", L"3"}));
    EXPECT_EQ(g.Column(1), (std::vector<String>{L"d", L"b", L"a", L"c"}));
    // The row cross-reference must be back to each row pointing at itself, header row 0 included.
    // Otherwise a later undo or a lookup through it would start from a stale mapping.
    for (int r = 0; r < g->GetRowCount(); ++r)
        EXPECT_EQ(g->GetSortRowXRef()->GetItem(r), r);
}

TEST(Sort, ACompareThatRaisesMovesNoRowAndLeavesTheCountsAlone)
{
    TSortGrid g({L"c", L"a", L"b"}, 4);
    // The hidden column matters here: the counts checked at the end show that a sort cut short by
    // an exception leaves three visible columns and one hidden, just as before it.
    g->HideColumn(3);
    g->GetSortSettings()->SetAutoFormat(false);
    // ssCustom, with detection off, sends each compare to OnCustomCompare, so the exception is
    // raised in the middle of the sort and has to pass out of Sort to the caller.
    g->GetSortSettings()->SetDefaultFormat(ssCustom);
    g->OnCustomCompare = [](TObject*, const String&, const String&, int&) { throw Exception(L"compare failed"); };
    EXPECT_THROW(g.SortBy(1, sdAscending), Exception);
    // No row may have moved, even in part, so a sort that fails leaves the grid in its old order
    // rather than half sorted.
    EXPECT_EQ(g.Column(1), (std::vector<String>{L"c", L"a", L"b"}));
    EXPECT_EQ(g->GetColCount(), 3);
    EXPECT_EQ(g->GetRowCount(), 4);
    EXPECT_EQ(g->NumHiddenColumns(), 1);
}

TEST(Sort, SortLinePutsTwoRowsInOrder)
{
    TSortGrid g({L"b", L"a", L"a"}, 3);
    for (int r = 1; r <= 3; ++r)
        g->SetCells(2, r, L"same");
    // SortLine takes a column and two rows but no direction, so the direction comes from the
    // settings.
    g->GetSortSettings()->SetDirection(sdAscending);
    EXPECT_TRUE(g->SortLine(1, 1, 2));
    EXPECT_EQ(g.Column(1), (std::vector<String>{L"a", L"b", L"a"}));
    // Rows 1 and 3 now both hold "a" and "same", so the compare finds them equal and SortLine
    // answers false. Column 0, checked next, tells the two a rows apart and shows that they were
    // not exchanged.
    EXPECT_FALSE(g->SortLine(1, 1, 3)) << "rows equal in every column stay";
    EXPECT_EQ(g.Column(0), (std::vector<String>{L"1", L"0", L"2"}));
}

TEST(Sort, SettingsStringToAndFro)
{
    struct Case {
        const char* name;
        String text;
        std::vector<String> column1;
        String saved;
    };
    // The grid holds b, c, a. A string is a direction letter and a column number, or "i;" followed
    // by such entries for an indexed sort. The saved text is rebuilt from the settings, so "x1",
    // taken as descending, comes back as "d1".
    const Case cases[] = {
        {"ascending", L"u1", {L"a", L"b", L"c"}, L"u1"},
        {"descending", L"d1", {L"c", L"b", L"a"}, L"d1"},
        {"any other letter is descending", L"x1", {L"c", L"b", L"a"}, L"d1"},
        {"indexed", L"i;d1;u2", {L"c", L"b", L"a"}, L"i;d1;u2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSortGrid g({L"b", L"c", L"a"});
        // Loading a string also sorts the grid, which is why no Sort call follows before the
        // column is checked.
        g->GetSortSettings()->LoadFromString(c.text);
        EXPECT_TRUE(g->GetSortSettings()->GetShow());
        EXPECT_EQ(g.Column(1), c.column1);
        EXPECT_EQ(g->GetSortSettings()->SaveToString(), c.saved);
    }

    TSortGrid g({L"b", L"c", L"a"});
    // Before a first sort the sort column is -1 and the direction is ascending, which is saved as
    // "u-1".
    EXPECT_EQ(g->GetSortSettings()->SaveToString(), L"u-1");
    g->GetSortSettings()->LoadFromString(L"");
    EXPECT_FALSE(g->GetSortSettings()->GetShow());
    // A direction letter without a column number raises, but Show has already been switched on by
    // then: it was off after the empty string and is on after the failed load.
    EXPECT_THROW(g->GetSortSettings()->LoadFromString(L"u"), Exception);
    EXPECT_TRUE(g->GetSortSettings()->GetShow());
    // An indexed string with no entries switches the index display on and leaves the rows alone,
    // whereas QSortIndexed called directly with no indexes raises.
    g->GetSortSettings()->LoadFromString(L"i;");
    EXPECT_TRUE(g->GetSortSettings()->GetIndexShow());
    EXPECT_EQ(g.Column(1), (std::vector<String>{L"b", L"c", L"a"}));
}

TEST(Sort, ASortAgreesWithTheSingleCompareOnNumbersAndWords)
{
    TLocaleScope locale;
    // A pair (number, word) compares as numbers and (word, number) as text,
    // so the order is what the merge makes of those answers; a word read as
    // a failed number stays a failed number with the value it read.
    TSortGrid mixed({L"5", L"n/a", L"3", L"n/a", L"8", L"1", L"n/a", L"4", L"6"});
    EXPECT_EQ(mixed->CompareCells(1, 1, 2, sdAscending), 1) << "5 against n/a: numbers, n/a reads 0";
    // A number and "n/a" answer 1 in whichever order they are given, so the result depends on
    // which pairs the merge happens to compare; that is how 4 ends up behind 8. The list below
    // records that particular sequence, and changing the merge's splits or its compare order can
    // change it.
    mixed.SortBy(1, sdAscending);
    EXPECT_EQ(mixed.Column(1),
              (std::vector<String>{L"1", L"3", L"5", L"n/a", L"n/a", L"6", L"8", L"n/a", L"4"}));

    // Partial numbers keep the value read before the first stray character.
    TSortGrid partial({L"20", L"12abc", L"5"});
    partial->GetSortSettings()->SetAutoFormat(false);
    partial->GetSortSettings()->SetDefaultFormat(ssNumeric);
    EXPECT_EQ(partial->CompareCells(1, 2, 3, sdAscending), 1) << "12abc reads 12";
    EXPECT_EQ(partial->CompareCells(1, 2, 1, sdAscending), -1);
    partial.SortBy(1, sdAscending);
    EXPECT_EQ(partial.Column(1), (std::vector<String>{L"5", L"12abc", L"20"}));
    partial.SortBy(1, sdDescending);
    EXPECT_EQ(partial.Column(1), (std::vector<String>{L"20", L"12abc", L"5"}));
}

namespace {

// Texts that make the compares disagree with one another: numbers of every
// kind, partial numbers, words in both cases, dates, times, HTML, blanks.
const String SortPool[] = {
    L"10",         L"9",          L"-3",       L"2.5",         L"1e1",      L"007",     L"0.10",   L"-0",
    L"12abc",      L"3x",         L"n/a",      L"abc",         L"Abc",      L"apple",   L"Zeta",   L"zeta",
    L"",           L"",           L"",         L"03/04/2021",  L"12/05/2020", L"1/1/2019", L"12/05", L"31/12/99",
    L"10:30",      L"9:05",       L"23:59:01", L"03/04/2021 10:30", L"<b>b</b>", L"<i>a</i>", L"file10", L"file9",
    L" 5",         L"1,234.50",   L"$5 kg",    L"$12 kg",      L"12345678901234567890", L"1.5e400", L"5.",  L".5",
    L"-",          L"-.5",        L"12/",      L"1//2",        L"1/2/3/4",  L"9:",      L"1:2:3:4", L"3.4.2021",
};

// The cases fill this by position and leave out the trailing members that keep their defaults.
// Moving a member or adding one in the middle changes the meaning of the tables without always
// failing to compile.
struct TRoadCase {
    const char* name;
    bool autoFormat = true;
    TSortStyle format = ssAutomatic;
    bool ignoreCase = false;
    bool ignoreBlanks = false;
    TSortBlankPosition blankPos = blFirst;
    bool full = true;
    bool indexed = false;
    bool virtualCells = true;
};

// Fills a grid: column 0 the row's first place, the others random texts,
// repeated often enough to make ties.
void FillRandom(TSortGrid& g, std::mt19937& random, int cols)
{
    // Four draws in thirteen give an integer from 0 to 12, the rest a text from the pool. Draws
    // are made in a fixed order, so two generators with the same seed fill two grids alike.
    std::uniform_int_distribution<size_t> pick(0, std::size(SortPool) - 1);
    std::uniform_int_distribution<int> small(0, 12);
    for (int r = 1; r < g->GetRowCount(); ++r)
        for (int c = 1; c < cols; ++c)
            g->SetCells(c, r, small(random) < 4 ? IntToStr(small(random)) : SortPool[pick(random)]);
}

// Sets up one grid for a case, handlers included. The generator is used only to choose indexes, so
// it must be in the same state for each grid compared, which means calling this after the same
// FillRandom with the same seed.
void Configure(TAdvStringGrid* grid, const TRoadCase& c, std::mt19937& random, int cols)
{
    TSortSettings* settings = grid->GetSortSettings();
    settings->SetAutoFormat(c.autoFormat);
    settings->SetDefaultFormat(c.format);
    settings->SetIgnoreCase(c.ignoreCase);
    settings->SetIgnoreBlanks(c.ignoreBlanks);
    settings->SetBlankPos(c.blankPos);
    settings->SetFull(c.full);
    settings->SetSortOnVirtualCells(c.virtualCells);
    if (c.indexed) {
        std::uniform_int_distribution<int> col(1, cols - 1);
        // Three indexes are added, the middle one descending. The columns are drawn independently,
        // so the same column can come up more than once, even with opposite directions.
        for (int i = 0; i < 3; ++i)
            grid->GetSortIndexes()->AddIndex(col(random), i != 1);
    }
    // Only the lengths count, so many different texts tie and the tie-break or the original order
    // has to settle them.
    grid->OnCustomCompare = [](TObject*, const String& a, const String& b, int& r) {
        r = a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    };
    // This answers 1 when the first text is the smaller and otherwise 0, with no -1 at all, so
    // swapping the two rows does not swap the answer. The result then depends on the exact pairs
    // compared. It reads the cells by row number during the sort, so both roads must hand it rows
    // that hold the right texts at that moment.
    grid->OnRawCompare = [grid](TObject*, int col, int row1, int row2, int& r) {
        r = grid->GetCells(col, row1).compare(grid->GetCells(col, row2)) < 0 ? 1 : 0;
    };
    // The display hook changes what virtual cells read.
    grid->OnGetDisplText = [](TObject*, int col, int, String& value) {
        // A stored "abc" in column 2 shows as a blank, so sorting on stored texts and sorting on
        // virtual cells see different values there.
        if (col == 2 && value == L"abc")
            value.clear();
    };
}

} // namespace

TEST(Sort, KeysReadOnceGiveTheOrderOfTheSingleCompareAtEveryStep)
{
    TLocaleScope locale;
    const TRoadCase cases[] = {
        {"automatic"},
        {"automatic without case", true, ssAutomatic, true},
        {"blanks first", true, ssAutomatic, false, true, blFirst},
        {"blanks last", true, ssAutomatic, false, true, blLast},
        {"no tie-break", true, ssAutomatic, false, false, blFirst, false},
        {"indexed", true, ssAutomatic, false, true, blLast, true, true},
        {"indexed, first index only", true, ssAutomatic, false, false, blFirst, false, true},
        {"stored texts", true, ssAutomatic, false, false, blFirst, true, false, false},
        {"numeric", false, ssNumeric, false, true, blLast},
        {"financial", false, ssFinancial},
        {"alphabetic", false, ssAlphabetic},
        {"no case", false, ssAlphaNoCase, false, true},
        {"ignore case over the default", false, ssNumeric, true},
        {"locale with case", false, ssAnsiAlphaCase},
        {"locale without case", false, ssAnsiAlphaNoCase},
        {"dates", false, ssDate, false, true, blLast},
        {"date and time", false, ssDateTime},
        {"times", false, ssTime},
        {"short EU dates", false, ssShortDateEU},
        {"short US dates", false, ssShortDateUS},
        {"alphanumeric", false, ssAlphaNumeric},
        {"alphanumeric without case", false, ssAlphaNumericNoCase},
        {"natural", false, ssNatural},
        {"HTML", false, ssHTML, false, true},
        {"custom", false, ssCustom},
        {"raw", false, ssRaw},
    };
    // FillRandom can draw 57 different texts, fewer than the 60 rows, so each filled column is
    // bound to hold at least one repeat and ties are exercised whatever the seed.
    constexpr int Cols = 5;
    constexpr int Rows = 60;
    for (const TRoadCase& c : cases) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
            // Three grids get the same contents: one sorts with its default road, one with a
            // single compare at a time as the reference, and one with a format handler that leaves
            // its arguments alone.
            TSortGrid fast(std::vector<String>(Rows), Cols);
            TSortGrid slow(std::vector<String>(Rows), Cols);
            TSortGrid asked(std::vector<String>(Rows), Cols);
            for (TSortGrid* g : {&fast, &slow, &asked}) {
                // A new generator per grid starts each from the same point of the sequence.
                // Sharing one generator would give the grids different texts and make the
                // comparison meaningless.
                std::mt19937 random(seed);
                FillRandom(*g, random, Cols);
                Configure(g->grid, c, random, Cols);
            }
            slow->SetSortBySingleCompare(true);
            // A format handler that changes nothing must change nothing.
            int asks = 0;
            asked->OnGetFormat = [&asks](TObject*, int, TSortStyle&, String&, String&) { ++asks; };

            // Seeds 1 to 4 give columns 2, 3, 4 and 1, so each filled column leads once. Odd seeds
            // sort ascending and even ones descending.
            const int col = 1 + static_cast<int>(seed % (Cols - 1));
            const TSortDirection direction = seed % 2 ? sdAscending : sdDescending;
            for (TSortGrid* g : {&fast, &slow, &asked}) {
                if (c.indexed)
                    (*g)->QSortIndexed();
                else
                    g->SortBy(col, direction);
            }
            // Column 0 holds each row's first place, which is unique, so comparing it also catches
            // two rows with equal texts that ended up the other way round.
            EXPECT_EQ(fast.Column(0), slow.Column(0));
            EXPECT_EQ(asked.Column(0), slow.Column(0));
            EXPECT_EQ(fast->GetCompares(), slow->GetCompares()) << "the same pairs compared";
            // A handler may answer differently each time, so the number of times it is asked must
            // match the compares counted. A key cache that asked once per cell would fail here.
            EXPECT_EQ(asks, asked->GetCompares()) << "the format asked at every compare";
        }
    }
}

TEST(Sort, ColumnsOfOneKindGiveTheOrderOfTheSingleCompare)
{
    TLocaleScope locale;
    // Columns whose every cell takes the same format are compared by value
    // at once; partial numbers, blanks and ties keep their rules there too.
    struct Case {
        const char* name;
        std::vector<String> pool;
        bool autoFormat;
        TSortStyle format;
    };
    // Each pool keeps to one kind of text or one fixed format, with awkward members: "12abc" is a
    // number only in part, "PC-1234-1" is the start of "PC-1234-10", and "29/02/2021" names no
    // real day, as 2021 is not a leap year.
    const Case cases[] = {
        {"numbers", {L"10", L"9", L"-3", L"2.5", L"1e1", L"007", L"-0", L"0.10", L"5."}, true, ssAutomatic},
        {"numbers by default", {L"10", L"12abc", L"n/a", L"", L"3x", L"2.5", L"abc"}, false, ssNumeric},
        {"words", {L"abc", L"Abc", L"apple", L"Zeta", L"zeta", L"", L"PC-1234-1", L"PC-1234-10", L"a\u00e9"}, true,
         ssAutomatic},
        {"words by default", {L"10", L"abc", L"12/05/2020", L"", L"PC-1234-1", L"PC-1234-10"}, false, ssAlphabetic},
        {"dates", {L"03/04/2021", L"12/05/2020", L"1/1/2019", L"31/12/99", L"29/02/2021"}, true, ssAutomatic},
        {"dates by default", {L"03/04/2021", L"", L"abc", L"1/1/2019", L"10:30"}, false, ssDate},
    };
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
            // Eighty rows are drawn from pools of at most nine texts, so most rows have equals in
            // the sort column and the tie-break columns do much of the work.
            TSortGrid fast(std::vector<String>(80), 4);
            TSortGrid slow(std::vector<String>(80), 4);
            for (TSortGrid* g : {&fast, &slow}) {
                std::mt19937 random(seed);
                std::uniform_int_distribution<size_t> pick(0, c.pool.size() - 1);
                for (int r = 1; r < (*g)->GetRowCount(); ++r)
                    for (int col = 1; col < 4; ++col)
                        (*g)->SetCells(col, r, c.pool[pick(random)]);
                (*g)->GetSortSettings()->SetAutoFormat(c.autoFormat);
                (*g)->GetSortSettings()->SetDefaultFormat(c.format);
            }
            slow->SetSortBySingleCompare(true);
            const TSortDirection direction = seed % 2 ? sdAscending : sdDescending;
            fast.SortBy(1, direction);
            slow.SortBy(1, direction);
            EXPECT_EQ(fast.Column(0), slow.Column(0));
            EXPECT_EQ(fast->GetCompares(), slow->GetCompares());
        }
    }
}

TEST(Sort, FormatsChosenPerCompareByTheHandlerAgreeOnBothRoads)
{
    TLocaleScope locale;
    constexpr int Cols = 5;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        TSortGrid fast(std::vector<String>(50), Cols);
        TSortGrid slow(std::vector<String>(50), Cols);
        for (TSortGrid* g : {&fast, &slow}) {
            std::mt19937 random(seed);
            FillRandom(*g, random, Cols);
            // Together with the column chosen below, this sorts each of columns 1 to 3 once with
            // blanks ignored and once without: column 1 for seeds 6 and 3, for example.
            g->grid->GetSortSettings()->SetIgnoreBlanks(seed % 2 == 0);
            // Prefixes and suffixes change from one compare to the next.
            int calls = 0;
            // The counter is captured by value, so each grid's handler counts its own calls from
            // 0. The answers match only while both roads ask for the same columns in the same
            // order; one call skipped or repeated shifts all the later formats.
            g->grid->OnGetFormat = [calls](TObject*, int col, TSortStyle& style, String& prefix,
                                           String& suffix) mutable {
                ++calls;
                if (col == 1) {
                    style = ssNumeric;
                    // The prefix is missing on every third call and the suffix on every second.
                    // Call 1 asks for "$" and " kg", call 2 for "$" alone, call 3 for " kg" alone,
                    // and call 6 for neither, so a value read with one call's affixes cannot be
                    // reused for the next.
                    prefix = calls % 3 ? L"$" : L"";
                    suffix = calls % 2 ? L" kg" : L"";
                } else if (col == 2) {
                    style = calls % 2 ? ssFinancial : ssNumeric;
                } else if (col == 3) {
                    style = calls % 2 ? ssAutomatic : ssDate;
                }
            };
        }
        slow->SetSortBySingleCompare(true);
        // Seeds 1 to 6 give columns 2, 3, 1, 2, 3, 1, so each branch of the handler serves twice
        // as the leading column. Column 4, which the handler leaves alone, takes part only in
        // ties.
        const int col = 1 + static_cast<int>(seed % 3);
        fast.SortBy(col, sdAscending);
        slow.SortBy(col, sdAscending);
        EXPECT_EQ(fast.Column(0), slow.Column(0));
    }
}

TEST(Sort, PlainNumbersReadToTheLastBitAsTheRunTimeReadsThem)
{
    TLocaleScope locale;
    // Texts whose correctly rounded value and the run time's differ in the
    // last bit, each beside the shortest text of the run time's value: read
    // as the run time reads them the two are equal, and the sort keeps them
    // in their order.
    std::mt19937_64 random(7);
    std::vector<String> texts;
    // Stops at eight pairs, or after a million tries where the two readings seldom differ.
    for (int tries = 0; tries < 1000000 && texts.size() < 16; ++tries) {
        std::string digits = std::to_string(random() % 10000000000000000000ull);
        const size_t decimals = std::min<size_t>(digits.size(), random() % 12);
        // Puts the point before the last 0 to 11 digits. The count is capped by the number of
        // digits, so a short number cannot put the insert position before the start of the text.
        digits.insert(digits.end() - static_cast<std::ptrdiff_t>(decimals), '.');
        double correct = 0;
        // from_chars gives the correctly rounded value and wcstod the run time's own. Only texts
        // on which the two disagree are of use here.
        std::from_chars(digits.data(), digits.data() + digits.size(), correct);
        const String text(digits.begin(), digits.end());
        const double runtime = std::wcstod(text.c_str(), nullptr);
        if (correct == runtime)
            continue;
        char shortest[40];
        const auto end = std::to_chars(shortest, shortest + sizeof shortest, runtime).ptr;
        const String same(shortest, end);
        // The shortest text is made to read back exactly under correct rounding. Since the run
        // time may round otherwise, it is read back here, and the pair is dropped if the value is
        // not the same.
        if (std::wcstod(same.c_str(), nullptr) != runtime)
            continue;
        // The short text goes in ahead of its long partner. A sort that rounded the long one
        // correctly, to a value below the run time's, would move it in front and fail the check.
        texts.push_back(same);
        texts.push_back(text);
    }
    // The test needs a run time whose wcstod differs from correct rounding in at least four of the
    // numbers tried. Where the two agree throughout, no pairs are collected and it stops here.
    ASSERT_GE(texts.size(), 8u);
    std::vector<String> expected = texts;
    // A stable sort is needed because each pair ties by design, and the grid too is expected to
    // keep tied rows in their given order.
    std::stable_sort(expected.begin(), expected.end(), [](const String& a, const String& b) {
        return std::wcstod(a.c_str(), nullptr) < std::wcstod(b.c_str(), nullptr);
    });
    TSortGrid g(texts);
    g->GetSortSettings()->SetAutoFormat(false);
    g->GetSortSettings()->SetDefaultFormat(ssNumeric);
    g.SortBy(1, sdAscending);
    EXPECT_EQ(g.Column(1), expected);
}

namespace {

// Locales whose separators let a sort judge the common texts itself, and
// ones where it leaves that to the full detection.
struct TSeparators {
    const char* name;
    wchar_t date, time, decimal, thousand;
};
// The shared pool holds texts such as "3.4.2021" and "1,234.50", whose dots and commas take on
// another role with each row of this table. In the last one the dot separates both dates and
// thousands.
const TSeparators Locales[] = {
    {"dots for dates, commas for decimals", L'.', L':', L',', L' '},
    {"dashes for dates", L'-', L':', L'.', L','},
    {"dots for dates and thousands", L'.', L':', L',', L'.'},
};

// Shows every text backwards; follows every exchange of rows.
struct TBackwardsGrid : TAdvStringGrid {
    using TAdvStringGrid::TAdvStringGrid;
    // Runs on across sorts and is not reset, to be matched against the grid's own count of swaps.
    int exchanges = 0;
    void GetDisplText(int ACol, int ARow, String& Value) override
    {
        // The base class fills in the text first, and reversing comes after. The stored text is
        // not changed, so GetCells still returns it the right way round.
        TAdvStringGrid::GetDisplText(ACol, ARow, Value);
        std::reverse(Value.begin(), Value.end());
    }
    void SortSwapRows(int ARow1, int ARow2) override
    {
        ++exchanges;
        // The override must pass the call on, because the base class is what exchanges the rows;
        // counting alone would leave them in place.
        TAdvStringGrid::SortSwapRows(ARow1, ARow2);
    }
};

} // namespace

TEST(Sort, EveryLocaleGivesTheOrderOfTheSingleCompare)
{
    TLocaleScope locale;
    constexpr int Cols = 4;
    for (const TSeparators& l : Locales) {
        // These assignments replace the separators set by the scope object above, which still
        // restores the original settings at the end as it saved them beforehand.
        FormatSettings.DateSeparator = l.date;
        FormatSettings.TimeSeparator = l.time;
        FormatSettings.DecimalSeparator = l.decimal;
        FormatSettings.ThousandSeparator = l.thousand;
        for (unsigned seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(testing::Message() << l.name << ", seed " << seed);
            TSortGrid fast(std::vector<String>(60), Cols);
            TSortGrid slow(std::vector<String>(60), Cols);
            // Seeds 1 to 3 let the sort detect the format of each compare. Seed 4 turns detection
            // off and sorts as ssAlphaNumeric, so that style too is tried under each locale.
            for (TSortGrid* g : {&fast, &slow}) {
                std::mt19937 random(seed);
                FillRandom(*g, random, Cols);
                (*g)->GetSortSettings()->SetAutoFormat(seed != 4);
                (*g)->GetSortSettings()->SetDefaultFormat(ssAlphaNumeric);
            }
            slow->SetSortBySingleCompare(true);
            const TSortDirection direction = seed % 2 ? sdAscending : sdDescending;
            fast.SortBy(1, direction);
            slow.SortBy(1, direction);
            EXPECT_EQ(fast.Column(0), slow.Column(0));
        }
    }
}

TEST(Sort, KeysKeptFromOneSortToTheNextFollowTheGridsChanges)
{
    TLocaleScope locale;
    // The grids are made once, outside the loop, so whatever a sort keeps is still there at the
    // next step. Making them anew for each step would leave nothing to test.
    TSortGrid fast(std::vector<String>(70), 5);
    TSortGrid slow(std::vector<String>(70), 5);
    slow->SetSortBySingleCompare(true);
    // Each step changes the texts, the rows or the columns, then sorts again.
    const struct {
        // The steps shrink, grow and shrink the rows again (70, 30, 90, 90, 5) and take the
        // columns from 5 to 3 to 6. Keys kept for an earlier size or an earlier column would show
        // up as a wrong order.
        int rows, cols, col;
        bool full;
    } steps[] = {{70, 5, 1, true}, {30, 5, 2, true}, {90, 3, 1, false}, {90, 6, 4, true}, {5, 6, 1, true}};
    unsigned seed = 1;
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << step.rows << " rows, " << step.cols << " columns");
        for (TSortGrid* g : {&fast, &slow}) {
            (*g)->SetColCount(step.cols);
            (*g)->SetRowCount(step.rows + 1);
            std::mt19937 random(seed);
            FillRandom(*g, random, step.cols);
            // FillRandom leaves column 0 alone, and the last sort shuffled it, so it is numbered
            // afresh to identify the rows of this step.
            for (int r = 1; r <= step.rows; ++r)
                (*g)->SetCells(0, r, IntToStr(r));
            (*g)->GetSortSettings()->SetFull(step.full);
        }
        fast.SortBy(step.col, sdAscending);
        slow.SortBy(step.col, sdAscending);
        EXPECT_EQ(fast.Column(0), slow.Column(0));
        // A new seed brings new texts even where the size stays the same, so keys kept from the
        // last step no longer fit the cells.
        ++seed;
    }
}

TEST(Sort, CellsThatShowAnotherTextSortByWhatTheyShow)
{
    TLocaleScope locale;
    // Merged cells show their block's first text.
    TSortGrid fast(std::vector<String>(40), 4);
    TSortGrid slow(std::vector<String>(40), 4);
    for (TSortGrid* g : {&fast, &slow}) {
        std::mt19937 random(3);
        FillRandom(*g, random, 4);
        // Blocks start at rows 1, 6, 11 and so on up to 36 and join columns 1 and 2, so column 2
        // shows the text of column 1 there. The further block joins rows 3 and 4 of column 2.
        // Sorting on column 2 meets both kinds.
        for (int r = 1; r <= 40; r += 5)
            (*g)->MergeCells(1, r, 2, 1);
        (*g)->MergeCells(2, 3, 1, 2);
    }
    slow->SetSortBySingleCompare(true);
    fast.SortBy(2, sdAscending);
    slow.SortBy(2, sdAscending);
    EXPECT_EQ(fast.Column(0), slow.Column(0));

    // A descendant's own display text and its own row exchanges.
    TFilledGrid<TBackwardsGrid> backwards(2, 5);
    backwards->SetFixedRows(1);
    // Shown backwards these read ax, ba, cb and zc, which is already ascending, so the first sort
    // must leave them as they are. By their stored texts "xa" would go last.
    const String texts[] = {L"xa", L"ab", L"bc", L"cz"};
    for (int r = 1; r <= 4; ++r) {
        backwards->SetCells(0, r, IntToStr(r));
        backwards->SetCells(1, r, texts[r - 1]);
    }
    backwards->Sort(1, sdAscending);
    std::vector<String> order;
    for (int r = 1; r <= 4; ++r)
        order.push_back(backwards->GetCells(1, r));
    EXPECT_EQ(order, (std::vector<String>{L"xa", L"ab", L"bc", L"cz"})) << "a, b, c, z backwards";
    backwards->Sort(1, sdDescending);
    EXPECT_EQ(backwards->GetCells(1, 1), L"cz");
    EXPECT_GT(backwards->exchanges, 0);
    // The count in the override must equal the grid's own, so no exchange may go round
    // SortSwapRows. The descending sort is the one that has to move rows, as the ascending order
    // was there from the start.
    EXPECT_EQ(backwards->exchanges, backwards->GetSwaps());
}

namespace {

// Check boxes down a column from the first row under the header, checked
// where Marks has an 'X'; data check boxes show their state as their text.
void AddBoxes(TAdvStringGrid* grid, int col, const std::string& marks, bool data = false)
{
    for (size_t i = 0; i < marks.size(); ++i)
        grid->AddCheckBox(col, static_cast<int>(i) + 1, marks[i] == 'X', data);
}

// The check states down a column, 'X' for checked.
std::string Marks(TAdvStringGrid* grid, int col)
{
    std::string marks;
    // IsChecked is given the real row, while r counts visible ones. With a row hidden above, the
    // two differ by one, and without RealRowIndex the states would be read from the wrong records.
    for (int r = 1; r < grid->GetRowCount(); ++r)
        marks += grid->IsChecked(col, grid->RealRowIndex(r)) ? 'X' : '.';
    return marks;
}

} // namespace

TEST(Sort, CheckBoxesSortByTheirStateUncheckedFirst)
{
    TLocaleScope locale;
    const std::vector<String> ascending = {L"1", L"2", L"3", L"4"};
    // Declared before the grids that are handed a plain pointer to it, so it is destroyed after
    // them. It holds no pictures, as the sort needs only the index of each cell.
    TOwned<TImageList> images(New<TImageList>(nullptr));
    struct Case {
        const char* name;
        std::function<void(TSortGrid&)> setUp;
        std::function<void(TSortGrid&)> sort;
        int marksCol;  // the column whose states are checked after the sort
        std::string marks;
        std::vector<String> column2;
    };
    // The returned function keeps its own copy of the direction, because the parameter is gone
    // once this call ends.
    const auto byColumn1 = [](TSortDirection direction) {
        return [direction](TSortGrid& g) { g.SortBy(1, direction); };
    };
    const auto boxesIn1 = [&](TSortGrid& g) {
        AddBoxes(g.grid, 1, "X.X.");
        g.SetColumn(2, ascending);
    };
    // The marks "X.X." check records 1 and 3. Ascending puts unchecked 2 and 4 first, then 1 and
    // 3. Descending gives 3, 1, 4, 2, because the tie-break on column 2 follows the direction too.
    const Case cases[] = {
        {"ascending", boxesIn1, byColumn1(sdAscending), 1, "..XX", {L"2", L"4", L"1", L"3"}},
        {"descending", boxesIn1, byColumn1(sdDescending), 1, "XX..", {L"3", L"1", L"4", L"2"}},
        {"indexed on 1 and 2 ascending", boxesIn1,
         [](TSortGrid& g) {
             g->GetSortIndexes()->AddIndex(1, true);
             g->GetSortIndexes()->AddIndex(2, true);
             g->QSortIndexed();
         },
         1, "..XX", {L"2", L"4", L"1", L"3"}},
        {"data check boxes whose texts order the other way",
         [&](TSortGrid& g) {
             // A checked box reads "a" and an unchecked one "b", so sorting by text would put the
             // checked rows first. The expected result has them last, which shows that the state
             // decides.
             g->SetCheckTrue(L"a");
             g->SetCheckFalse(L"b");
             AddBoxes(g.grid, 1, "X.X.", true);
             g.SetColumn(2, ascending);
         },
         byColumn1(sdAscending), 1, "..XX", {L"2", L"4", L"1", L"3"}},
        {"check boxes beside texts that order the other way",
         [&](TSortGrid& g) {
             // By text the records would come out as 1, 3, 4, 2. Unchecked records 2 ("z") and 4
             // ("y") stay in that order because equal states are settled by column 2, not by the
             // text beside the box.
             g.SetColumn(1, {L"a", L"z", L"b", L"y"});
             AddBoxes(g.grid, 1, "X.X.");
             g.SetColumn(2, ascending);
         },
         byColumn1(sdAscending), 1, "..XX", {L"2", L"4", L"1", L"3"}},
        {"explicit check-box format",
         [&](TSortGrid& g) {
             boxesIn1(g);
             g->GetSortSettings()->SetAutoFormat(false);
             g->GetSortSettings()->SetDefaultFormat(ssCheckBox);
         },
         byColumn1(sdAscending), 1, "..XX", {L"2", L"4", L"1", L"3"}},
        {"a tie on the sort column broken by a check-box column",
         [&](TSortGrid& g) {
             // Column 1 ties throughout, so column 2 decides, and there the state outranks the
             // texts 1 to 4. Records of equal state keep the order they had.
             g.SetColumn(1, {L"same", L"same", L"same", L"same"});
             AddBoxes(g.grid, 2, "X.X.");
             g.SetColumn(2, ascending);
         },
         byColumn1(sdAscending), 2, "..XX", {L"2", L"4", L"1", L"3"}},
        {"a hidden row above keeps its state out of the others'",
         [&](TSortGrid& g) {
             // Five records; the first, checked, is hidden before the sort.
             g->SetRowCount(6);
             // Records 2 to 5 have the states "X.X.". Reading them at the visible row instead of
             // the real one would give "XX.X", shifted by the hidden record, and the order would
             // come out wrong.
             AddBoxes(g.grid, 1, "XX.X.");
             g.SetColumn(2, {L"1", L"2", L"3", L"4", L"5"});
             g->HideRow(1);
         },
         byColumn1(sdAscending), 1, "..XX", {L"3", L"5", L"2", L"4"}},
        {"pictures by their image index, none first",
         [&](TSortGrid& g) {
             // A value of -1 leaves the cell without a picture, and that row sorts first. The
             // others follow by index 1, 2, 3, which are records 3, 4 and 1. No boxes are added,
             // so the marks stay blank.
             const int indexes[] = {3, -1, 1, 2};
             g->SetGridImages(images.get());
             for (int r = 1; r <= 4; ++r)
                 if (indexes[r - 1] >= 0)
                     g->AddImageIdx(1, r, indexes[r - 1], haLeft, vaTop);
             g.SetColumn(2, ascending);
             g->GetSortSettings()->SetAutoFormat(false);
             g->GetSortSettings()->SetDefaultFormat(ssImages);
         },
         byColumn1(sdAscending), 1, "....", {L"2", L"3", L"4", L"1"}},
    };
    for (const Case& c : cases) {
        // Each case runs on both roads against the same fixed expectation, so an error they share
        // is caught as well, which comparing one with the other would miss.
        for (bool single : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (single ? ", one compare at a time" : ", keys"));
            TSortGrid g(std::vector<String>(4, String()), 4);
            g->SetSortBySingleCompare(single);
            c.setUp(g);
            c.sort(g);
            EXPECT_EQ(Marks(g.grid, c.marksCol), c.marks);
            EXPECT_EQ(g.Column(2), c.column2);
        }
    }
}

TEST(Sort, CheckBoxesAmongTextsGiveTheOrderOfTheSingleCompare)
{
    TLocaleScope locale;
    // A pair whose first cell has a check box compares by state, any other
    // pair by its texts; both roads must agree at every step.
    const TRoadCase cases[] = {
        {"automatic"},
        {"blanks last", true, ssAutomatic, false, true, blLast},
        {"indexed", true, ssAutomatic, false, false, blFirst, true, true},
        {"check boxes", false, ssCheckBox},
        {"check boxes, blanks first", false, ssCheckBox, false, true, blFirst},
    };
    constexpr int Cols = 5;
    constexpr int Rows = 60;
    for (const TRoadCase& c : cases) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
            TSortGrid fast(std::vector<String>(Rows), Cols);
            TSortGrid slow(std::vector<String>(Rows), Cols);
            for (TSortGrid* g : {&fast, &slow}) {
                std::mt19937 random(seed);
                FillRandom(*g, random, Cols);
                Configure(g->grid, c, random, Cols);
                // Drawn from the same generator after the texts and the indexes, so both grids get
                // the same boxes as long as the calls above stay in this order.
                std::uniform_int_distribution<int> pick(0, 5);
                for (int r = 1; r <= Rows; ++r)
                    for (int col = 1; col < Cols; ++col) {
                        const int p = pick(random);
                        // Out of six values, 0 adds a checked box, 1 an unchecked one and 2 a
                        // checked one through the overload that takes a state. The other three add
                        // none, so about half the cells stay plain and mixed pairs are common.
                        if (p < 2)
                            (*g)->AddCheckBox(col, r, p == 0, false);
                        else if (p == 2)
                            (*g)->AddCheckBox(col, r, cbChecked);
                    }
            }
            slow->SetSortBySingleCompare(true);
            const int col = 1 + static_cast<int>(seed % (Cols - 1));
            const TSortDirection direction = seed % 2 ? sdAscending : sdDescending;
            for (TSortGrid* g : {&fast, &slow}) {
                if (c.indexed)
                    (*g)->QSortIndexed();
                else
                    g->SortBy(col, direction);
            }
            EXPECT_EQ(fast.Column(0), slow.Column(0));
            EXPECT_EQ(fast->GetCompares(), slow->GetCompares());
        }
    }
}

TEST(Sort, ColumnTypeFromTheFirstTwoRows)
{
    TLocaleScope locale;
    struct Case {
        const char* name;
        String first, second;
        // An 'X' here means that the cell has a box, not that it is checked, unlike the marks used
        // with AddBoxes.
        const char* boxes;  // which of the two cells have a check box
        TColumnType expected;
    };
    // The type is ctBoolean only when both cells have a box. With one box alone the texts decide
    // as if it were not there: "1" and "2" give ctNumeric, "a" and "b" give ctAlpha. Texts of
    // different kinds fall back to ctAlpha.
    const Case cases[] = {
        {"integers", L"1", L"2", "..", ctNumeric},
        {"floats", L"1.5", L"2.25", "..", ctFloat},
        {"dates", L"03/04/2021", L"12/05/2020", "..", ctDate},
        {"times", L"10:30", L"9:05", "..", ctTime},
        {"words", L"a", L"b", "..", ctAlpha},
        {"kinds that differ", L"1", L"b", "..", ctAlpha},
        {"numbers with check boxes", L"1", L"2", "XX", ctBoolean},
        {"words with check boxes", L"a", L"b", "XX", ctBoolean},
        {"only the first with a check box", L"1", L"2", "X.", ctNumeric},
        {"only the second with a check box", L"a", L"b", ".X", ctAlpha},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The third row holds a word, which would spoil the numeric and date answers if more than
        // the first two rows were looked at.
        TSortGrid g({c.first, c.second, L"x"});
        // The first box is checked and the second is not, so the answer cannot rest on the two
        // states being the same.
        for (int i = 0; i < 2; ++i)
            if (c.boxes[i] == 'X')
                g->AddCheckBox(1, i + 1, i == 0, false);
        EXPECT_EQ(g->ColumnType(1), c.expected);
    }
}
