// Filter conditions against cell values, the five ways conditions join,
// filter levels applied, narrowed and removed, and the filter file written,
// read back and read from broken files.
#include "DataGridSupport.h"
#include "ScopeExit.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

using namespace datagrid_test;
using enum AdvGrid::TFilterType;
using testing_support::FileBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

// One row of the table below. The members with defaults come last, so a plain row needs just a
// condition, a value and the answer. The test copies every member into the filter item, so a row
// never leans on the item's own defaults.
struct TConditionCase {
    const wchar_t* condition;
    const wchar_t* value;
    bool expected;
    // Not the default of a filter item: an item left alone is case-sensitive and is saved as
    // CASE=1, as the filter file test shows.
    bool caseSensitive = false;
    TFilterMethod method = fmExpression;
    const wchar_t* prefix = L"";
    const wchar_t* suffix = L"";
    bool removeAccented = false;
};

// Longer than a cell text usually is, ending in a letter with an upper case.
const String LongValue = String(300, L'x') + L"\u00fc";

// Numbers compare by value when both sides read as numbers: "99" fails >100, though as text it
// would sort above "100". In (a*|b*)&*c the value "bc" passes b* and then *c, while "c" ends
// rightly but fails both choices of the group. The last rows keep a pointer into LongValue, so
// that string must stay defined above this table, since objects of one file are initialised from
// top to bottom.
const TConditionCase ConditionCases[] = {
    {L"Server", L"server", true},
    {L"Server", L"SERVER", true},
    {L"Server", L"Server 2", false},
    {L"*erv*", L"Server 2", true},
    {L"Server", L"server", false, true},
    {L">100", L"250", true},
    {L">100", L"99", false},
    {L">=100", L"100", true},
    {L"<100", L"99", true},
    {L">1,5", L"2,5", true},
    {L">1,5", L"1,25", false},
    {L">b", L"c", true},
    {L">b", L"a", false},
    // As texts "15.01.2020" is above "01.02.2020"; as dates it is not.
    {L">01.02.2020", L"15.01.2020", false},
    {L">01.02.2020", L"15.03.2020", true},
    {L"<01.02.2020", L"31.01.2020", true},
    {L"a|b", L"a", true},
    {L"a|b", L"b", true},
    {L"a;b", L"c", false},
    {L"a*&*b", L"a-b", true},
    {L"a*&*b", L"a-c", false},
    {L"!a", L"b", true},
    {L"!a", L"a", false},
    {L"!*a*", L"xyz", true},
    {L"!*a*", L"bab", false},
    {L"a?c", L"abc", true},
    {L"a?c", L"abbc", false},
    {L"\"Main Office\"", L"Main Office", true},
    {L"\"Main Office\"", L"Main Office 2", false},
    {L"\"\"", L"", true},
    {L"\"\"", L"x", false},
    {L"=a", L"a", true},
    {L"(a*|b*)&*c", L"bc", true},
    {L"(a*|b*)&*c", L"ac", true},
    {L"(a*|b*)&*c", L"c", false},
    // A group typed without its ")" runs to the end rather than hanging.
    {L"(a|b", L"a", true},
    {L"(a|b", L"c", false},
    {L"a*", L"a*", true, true, fmLiteral},
    {L"a*", L"abc", false, true, fmLiteral},
    {L"\"\"", L"", true, true, fmLiteral},
    {L">100", L"$250", true, false, fmExpression, L"$"},
    {L"<10", L"8 kg", true, false, fmExpression, L"", L" kg"},
    {L"*Zurich*", L"Z\u00fcrich", true, false, fmExpression, L"", L"", true},
    {L"*Zurich*", L"Z\u00fcrich", false},
    {L"", L"anything", true},
    {L"*X\u00dc", LongValue.c_str(), true},
    {L"*X\u00dc", LongValue.c_str(), false, true},
};

// Locale settings for the duration of a test.
struct TLocale {
    // Copied before the constructor's body runs, so it holds the settings from before they are
    // overwritten.
    TFormatSettings saved = FormatSettings;
    TLocale()
    {
        // The table depends on these: "1,5" is a number only with a decimal comma, and
        // "15.01.2020" a date only with this separator and order of day and month.
        FormatSettings.DecimalSeparator = L',';
        FormatSettings.ThousandSeparator = L' ';
        FormatSettings.DateSeparator = L'.';
        FormatSettings.ShortDateFormat = L"dd.mm.yyyy";
        FormatSettings.TimeSeparator = L':';
    }
    // FormatSettings is global, so it goes back on every way out of the scope; later tests would
    // otherwise read numbers and dates in this format.
    ~TLocale() { FormatSettings = saved; }
};

// A grid with a header row and the given texts in columns 1 and 2.
struct TValuesGrid : TFilledGrid<> {
    // The extra row is the header, so rows[i] lands in grid row i + 1.
    explicit TValuesGrid(const std::vector<std::pair<String, String>>& rows)
        : TFilledGrid<>(3, static_cast<int>(rows.size()) + 1)
    {
        for (size_t i = 0; i < rows.size(); ++i) {
            grid->SetCells(1, static_cast<int>(i) + 1, rows[i].first);
            grid->SetCells(2, static_cast<int>(i) + 1, rows[i].second);
        }
    }
    // The texts of one column in the rows shown now. Filtered rows are out of both the row count
    // and the row numbering, so the result holds just what passed, in display order.
    std::vector<String> Shown(int col = 1) const
    {
        std::vector<String> texts;
        for (int r = 1; r < grid->GetRowCount(); ++r)
            texts.push_back(grid->GetCells(col, r));
        return texts;
    }
};

} // namespace

// Asks MatchFilterRow for the answer on a single data row, so no row is hidden and nothing has to
// be brought back between the cases.
TEST(Filter, ConditionsAgainstValues)
{
    // Must live through the whole loop, because the number and date rows are read with these
    // settings.
    TLocale locale;
    TFilledGrid<> g(2, 2);
    for (const TConditionCase& c : ConditionCases) {
        SCOPED_TRACE(testing::Message() << "condition " << UTF8Encode(c.condition) << " value "
                                        << UTF8Encode(c.value));
        // Leaves the new item alone in the filter, so its answer is not joined with that of an
        // earlier case.
        g->GetFilter()->Clear();
        TFilterData* data = g->GetFilter()->Add();
        data->SetColumn(1);
        data->SetCondition(c.condition);
        data->SetCaseSensitive(c.caseSensitive);
        data->SetMethod(c.method);
        data->SetPrefix(c.prefix);
        data->SetSuffix(c.suffix);
        data->SetRemoveAccented(c.removeAccented);
        g->SetCells(1, 1, c.value);
        EXPECT_EQ(g->MatchFilterRow(1), c.expected);
    }
}

// The items pile up in one grid on purpose: the checks after the loop need a first item and a
// later one to compare the operations they were given.
TEST(Filter, BuiltConditionsAcceptWhatTheirTypeSays)
{
    struct Case {
        TFilterType type;
        const wchar_t* text;
        const wchar_t* condition;
    };
    // A text with a blank is quoted inside its wildcards, so a b becomes *"a b"*. ftClear and
    // ftNone build nothing and leave the condition that was there.
    const Case cases[] = {
        {ftStartsWith, L"ab", L"ab*"},       {ftEndsWith, L"ab", L"*ab"},     {ftContains, L"a b", L"*\"a b\"*"},
        {ftNotContains, L"ab", L"!*ab*"},    {ftEqual, L"ab", L"ab"},         {ftNotEqual, L"ab", L"!ab"},
        {ftLargerThan, L"5", L">5"},         {ftSmallerThan, L"5", L"<5"},    {ftClear, L"x", L"kept"},
        {ftNone, L"x", L"kept"},
    };
    TFilledGrid<> g(2, 2);
    for (const Case& c : cases) {
        TFilterData* data = g->GetFilter()->Add();
        // A known text to start from, so that a type that builds no condition can be told from one
        // that builds an empty one.
        data->SetCondition(L"kept");
        data->SetFilterType(c.type);
        data->BuildCondition(c.text);
        EXPECT_EQ(data->GetCondition(), c.condition);
    }
    // An item added to an empty filter gets foNONE, having nothing before it to join; those added
    // later get foAND.
    EXPECT_EQ(g->GetFilter()->Item(0)->GetOperation(), foNONE);
    EXPECT_EQ(g->GetFilter()->Item(1)->GetOperation(), foAND);
    // An inserted item starts with foSHORT instead. This has to come after the two checks above,
    // because it moves every item up by one.
    EXPECT_EQ(g->GetFilter()->Insert(0)->GetOperation(), foSHORT);
    // No item is set to column 7, so this is the answer for a column without a condition.
    EXPECT_EQ(g->GetFilter()->HasFilterType(7), ftContains) << "no condition";
}

TEST(Filter, TheFiveOperationsJoinConditionsInOrder)
{
    struct Case {
        TFilterOperation first;
        TFilterOperation second;
        std::vector<String> shown;
    };
    // The rows are x/y, x/n, n/y and n/n, which gives every mix of pass and fail for the two
    // conditions. foAND keeps x/y, foOR all but n/n, and foXOR x/n and n/y. A second foNONE takes
    // its own answer alone and keeps x/y and n/y. With foSHORT first, n/y is dropped although the
    // second condition would accept it.
    const Case cases[] = {
        {foNONE, foAND, {L"x"}},
        {foNONE, foOR, {L"x", L"x", L"n"}},
        {foNONE, foXOR, {L"x", L"n"}},
        {foNONE, foNONE, {L"x", L"n"}},
        // A failing foSHORT condition ends the test of its row.
        {foSHORT, foOR, {L"x", L"x"}},
    };
    for (const Case& c : cases) {
        // A new grid for each case, as applying the filter hides rows.
        TValuesGrid g({{L"x", L"y"}, {L"x", L"n"}, {L"n", L"y"}, {L"n", L"n"}});
        TFilterData* a = g->GetFilter()->Add();
        a->SetColumn(1);
        a->SetCondition(L"x");
        a->SetOperation(c.first);
        TFilterData* b = g->GetFilter()->Add();
        b->SetColumn(2);
        b->SetCondition(L"y");
        b->SetOperation(c.second);
        g->SetFilterActive(true);
        EXPECT_EQ(g.Shown(), c.shown) << c.first << " " << c.second;
    }
}

TEST(Filter, LevelsApplyNarrowAndComeOff)
{
    TValuesGrid g({{L"apple", L"1"}, {L"avocado", L"2"}, {L"banana", L"3"}, {L"abc", L"4"}, {L"kiwi", L"5"}});
    std::vector<short> progress;
    g->OnFilterProgress = [&](TObject*, short p) { progress.push_back(p); };
    TFilterData* data = g->GetFilter()->Add();
    data->SetColumn(1);
    data->SetCondition(L"a*");
    g->SetFilterActive(true);
    EXPECT_EQ(g.Shown(), (std::vector<String>{L"apple", L"avocado", L"abc"}));
    // One report for each of the five data rows, in steps of 100 / 5 = 20, and a closing 100.
    EXPECT_EQ(progress, (std::vector<short>{20, 40, 60, 80, 100, 100}));
    // The third row shown is "abc", which stands in row 4 when nothing is hidden.
    EXPECT_EQ(g->RealRowIndex(3), 4);
    g->SetFilterActive(false);
    EXPECT_EQ(g->GetRowCount(), 6);
    EXPECT_EQ(g->GetFilter()->Count(), 1) << "the conditions stay";
    g->SetFilterActive(true);
    EXPECT_EQ(g->GetRowCount(), 4) << "the same conditions again";

    // Two conditions in one level: everything comes back, one condition goes.
    TValuesGrid h({{L"apple", L"1"}, {L"avocado", L"2"}, {L"banana", L"3"}, {L"abc", L"4"}});
    h->GetFilter()->Add()->SetColumn(1);
    h->GetFilter()->Item(0)->SetCondition(L"a*");
    h->GetFilter()->Add()->SetColumn(2);
    h->GetFilter()->Item(1)->SetCondition(L"<3");
    h->SetFilterActive(true);
    // "abc" passes a* but has 4 in column 2, so <3 drops it.
    EXPECT_EQ(h.Shown(), (std::vector<String>{L"apple", L"avocado"}));
    h->RemoveAllFilters();
    EXPECT_EQ(h->GetRowCount(), 5);
    EXPECT_EQ(h->GetFilter()->Count(), 1);
    EXPECT_EQ(h->GetFilterLevel(), 0);
}

// One condition item edited between runs, as a header filter is while the
// user types: each run tests the item's present condition, case and accents.
TEST(Filter, AnEditedConditionFiltersByItsNewText)
{
    struct Step {
        const wchar_t* condition;
        bool caseSensitive;
        bool removeAccented;
        std::vector<String> shown;
    };
    // The steps differ in one thing at a time. Ignoring case, *ö* finds the Ö of KÖLN; with case
    // it finds Göteborg alone. Plain *o* misses KÖLN until accents are removed and its Ö counts as
    // O, while Göteborg matches either way through "borg".
    const Step steps[] = {
        {L"*\u00fc*", false, false, {L"Z\u00dcRICH", L"M\u00fcnchen"}},
        {L"*\u00f6*", false, false, {L"K\u00d6LN", L"G\u00f6teborg"}},
        {L"*\u00f6*", true, false, {L"G\u00f6teborg"}},
        {L"*o*", false, false, {L"Oslo", L"G\u00f6teborg"}},
        {L"*o*", false, true, {L"K\u00d6LN", L"Oslo", L"G\u00f6teborg"}},
        {L"m*", false, false, {L"M\u00fcnchen"}},
        {L"*N", false, false, {L"K\u00d6LN", L"M\u00fcnchen"}},
        {L"*N", true, false, {L"K\u00d6LN"}},
    };
    TValuesGrid g({{L"Z\u00dcRICH", L""},
                   {L"K\u00d6LN", L""},
                   {L"M\u00fcnchen", L""},
                   {L"Oslo", L""},
                   {L"G\u00f6teborg", L""}});
    TFilterData* data = g->GetFilter()->Add();
    data->SetColumn(1);
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "condition " << UTF8Encode(step.condition) << " case "
                                        << step.caseSensitive << " accents " << step.removeAccented);
        data->SetCondition(step.condition);
        data->SetCaseSensitive(step.caseSensitive);
        data->SetRemoveAccented(step.removeAccented);
        g->ApplyFilter();
        EXPECT_EQ(g.Shown(), step.shown);
        // Each step must start from all five rows, because a later condition often accepts rows
        // that the one before had hidden.
        g->UnHideRowList();
        EXPECT_EQ(g->GetRowCount(), 6);
    }
}

// Follows what a user types. A longer text adds a level on top of the last, so "a" and then "ab"
// make two levels, and going back to "a" has to show "apple" and "bread" again.
TEST(Filter, NarrowDownNarrowsAsTheTextGrowsAndWidensAsItShrinks)
{
    TValuesGrid g({{L"apple", L""}, {L"crab", L""}, {L"Kiwi", L""}, {L"bread", L""}});
    g->NarrowDown(L"a", 1);
    EXPECT_EQ(g.Shown(), (std::vector<String>{L"apple", L"crab", L"bread"}));
    g->NarrowDown(L"ab", 1);
    EXPECT_EQ(g.Shown(), (std::vector<String>{L"crab"}));
    EXPECT_EQ(g->GetFilterLevel(), 2);
    g->NarrowDown(L"a", 1);
    EXPECT_EQ(g.Shown(), (std::vector<String>{L"apple", L"crab", L"bread"}));
    // Column -1 searches the whole row instead of one column, and "KI" finds "Kiwi".
    g->NarrowDown(L"KI", -1);
    EXPECT_EQ(g.Shown(), (std::vector<String>{L"Kiwi"})) << "whole rows, without case";
    // An empty text ends the narrow-down and brings back every row, which gives the two-level part
    // below a fresh start.
    g->NarrowDown(L"", 1);
    EXPECT_EQ(g->GetRowCount(), 5);
    EXPECT_EQ(g->NumHiddenRows(), 0);

    // Two levels: removing one leaves one, which answers False.
    g->NarrowDown(L"r", 1);
    g->NarrowDown(L"ra", 1);
    // "r" and "ra" are a level each. The answer is False because a level is still applied after
    // the last one is taken off.
    EXPECT_FALSE(g->RemoveLastFilter());
    EXPECT_EQ(g->GetFilterLevel(), 1);
}

TEST(Filter, CheckBoxesUnderANarrowDownAnswerFromTheShownCellUnfound)
{
    TValuesGrid g({{L"apple", L""}, {L"crab", L""}, {L"Kiwi", L""}, {L"kite", L""}});
    // Indexed by real row less one, whatever rows are shown at the time.
    const bool states[] = {true, false, true, false};
    for (int r = 1; r <= 4; ++r)
        g->AddCheckBox(2, r, states[r - 1], false);

    struct Case {
        const wchar_t* condition;
        bool found; // a narrow-down that hides rows reports its state unfound
    };
    // The order matters, as the text grows: "KI" leaves Kiwi and kite, "kiw" leaves Kiwi alone,
    // and the row count after the loop relies on that last case.
    const Case cases[] = {{L"", true}, {L"KI", false}, {L"kiw", false}};
    for (const Case& c : cases) {
        g->NarrowDown(c.condition, -1);
        EXPECT_EQ(g->GetNarrowDownActive(), c.condition[0] != 0) << c.condition;
        for (int shown = 1; shown < g->GetRowCount(); ++shown) {
            // The check-box calls below take the real row, while the loop counts shown rows. Under
            // "KI", shown row 2 is kite in real row 4.
            const int real = g->RealRowIndex(shown);
            // Starts as the opposite of the right answer, so the check on it proves that the call
            // filled it in even when it returns False.
            bool state = !states[real - 1];
            EXPECT_EQ(g->GetCheckBoxState(2, real, state), c.found) << c.condition << L" row " << real;
            EXPECT_EQ(state, states[real - 1]) << c.condition << L" row " << real;
            EXPECT_EQ(g->IsChecked(2, real), states[real - 1]) << c.condition << L" row " << real;
        }
    }
    EXPECT_EQ(g->GetRowCount(), 2) << "only Kiwi is left";
    g->NarrowDown(L"", -1);
    // Again the opposite of what is expected, since the box in row 2 is unchecked.
    bool state = true;
    EXPECT_TRUE(g->GetCheckBoxState(2, 2, state));
    EXPECT_FALSE(state);
}

TEST(Filter, TheFilterFileIsWrittenExactlyAndReadBack)
{
    TempDir dir;
    const std::wstring file = dir.File(L"filter.ini");
    TFilledGrid<> g(3, 3);
    // Operation, method, case and the enabled flag are left alone here, so the first section of
    // the file shows the defaults of an added item.
    TFilterData* a = g->GetFilter()->Add();
    a->SetColumn(2);
    a->SetCondition(L"\"Main Office\"|b*");
    // This and the filter type are set to values other than their defaults, so that the loaded
    // item can show that neither went into the file.
    a->SetData(fcNormal);
    a->SetFilterType(ftEqual);
    a->SetFriendlyName(L"Main Office|b");
    // The second item takes the other value of the flags and fills prefix and suffix, so that the
    // loaded values cannot be mistaken for defaults.
    TFilterData* b = g->GetFilter()->Add();
    b->SetColumn(1);
    b->SetCondition(L">5");
    b->SetOperation(foXOR);
    b->SetMethod(fmLiteral);
    b->SetCaseSensitive(false);
    b->SetEnabled(false);
    b->SetRemoveAccented(true);
    b->SetPrefix(L"$");
    b->SetSuffix(L" kg");
    g->SaveFilter(file);
    // The profile functions write a new file as UTF-16 with its byte-order mark.
    auto utf16 = [](const std::string& text) {
        std::string bytes = "\xFF\xFE";
        // Each character becomes its own byte and a zero byte, the low byte first. That holds for
        // ASCII text, which is all the expected file contains.
        for (char ch : text)
            bytes += std::string{ch, '\0'};
        return bytes;
    };
    // foNONE is stored as 1 and foXOR as 3. The suffix is written in quotes because the profile
    // functions drop leading blanks on reading, and " kg" would come back as "kg".
    EXPECT_EQ(FileBytes(file), utf16("[FILTER]\r\nCOUNT=2\r\n"
                               "[ITEM0]\r\nCONDITION=\"Main Office\"|b*\r\nCOLUMN=2\r\nOPERATION=1\r\nMETHOD=0\r\n"
                               "CASE=1\r\nENABLED=1\r\nREMOVEACCENTED=0\r\nPREFIX=\r\nSUFFIX=\r\n"
                               "FRIENDLYNAME=Main Office|b\r\n"
                               "[ITEM1]\r\nCONDITION=>5\r\nCOLUMN=1\r\nOPERATION=3\r\nMETHOD=1\r\nCASE=0\r\n"
                               "ENABLED=0\r\nREMOVEACCENTED=1\r\nPREFIX=$\r\nSUFFIX=\" kg\"\r\nFRIENDLYNAME=\r\n"));

    // A second grid without conditions, so whatever it holds afterwards came from the file.
    TFilledGrid<> h(3, 3);
    h->LoadFilter(file);
    ASSERT_EQ(h->GetFilter()->Count(), 2);
    const TFilterData* la = h->GetFilter()->Item(0);
    const TFilterData* lb = h->GetFilter()->Item(1);
    EXPECT_EQ(la->GetCondition(), L"\"Main Office\"|b*");
    EXPECT_EQ(la->GetColumn(), 2);
    EXPECT_EQ(la->GetOperation(), foNONE);
    EXPECT_EQ(la->GetFriendlyName(), L"Main Office|b");
    EXPECT_EQ(la->GetData(), fcVirtual) << "not stored";
    EXPECT_EQ(la->GetFilterType(), ftStartsWith) << "not stored";
    EXPECT_EQ(lb->GetOperation(), foXOR);
    EXPECT_EQ(lb->GetMethod(), fmLiteral);
    EXPECT_FALSE(lb->GetCaseSensitive());
    EXPECT_FALSE(lb->GetEnabled());
    EXPECT_TRUE(lb->GetRemoveAccented());
    EXPECT_EQ(lb->GetPrefix(), L"$");
    EXPECT_EQ(lb->GetSuffix(), L" kg");
}

TEST(Filter, BrokenFilterFilesEndAsTheyShould)
{
    TempDir dir;
    struct Case {
        const wchar_t* name;
        std::string bytes;
        int count;  // -1: the conditions are left as they were
        String firstCondition;
    };
    // The stored count is an upper limit. With 2000000000 and one section, one item is loaded.
    // With 3 and only ITEM1 present, ITEM0 is filled with defaults to keep the positions, and
    // nothing is added after the last section found, which makes 2. A count that is absent,
    // unreadable, zero or negative leaves the filter untouched.
    const Case cases[] = {
        {L"no count", "[ITEM0]\r\nCONDITION=a\r\n", -1, L""},
        {L"count not a number", "[FILTER]\r\nCOUNT=many\r\n[ITEM0]\r\nCONDITION=a\r\n", -1, L""},
        {L"count zero", "[FILTER]\r\nCOUNT=0\r\n", -1, L""},
        {L"count negative", "[FILTER]\r\nCOUNT=-4\r\n", -1, L""},
        {L"count far beyond the items", "[FILTER]\r\nCOUNT=2000000000\r\n[ITEM0]\r\nCONDITION=a\r\n", 1, L"a"},
        {L"a missing item reads as defaults", "[FILTER]\r\nCOUNT=3\r\n[ITEM1]\r\nCONDITION=b\r\n", 2, L""},
        {L"count but no items", "[FILTER]\r\nCOUNT=5\r\n", 0, L""},
        {L"bad numbers", "[FILTER]\r\nCOUNT=1\r\n[ITEM0]\r\nCONDITION=c\r\nOPERATION=99\r\nCOLUMN=x\r\n", 1, L"c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(UTF8Encode(c.name));
        // The case name is also the file name, so it may use only characters that Windows allows
        // there.
        const std::wstring file = dir.File(std::wstring(c.name) + L".ini");
        WriteBytes(file, c.bytes);
        TFilledGrid<> g(3, 3);
        // Shows whether the load replaced the conditions or left them alone.
        g->GetFilter()->Add()->SetCondition(L"before");
        g->LoadFilter(file);
        if (c.count < 0) {
            ASSERT_EQ(g->GetFilter()->Count(), 1);
            EXPECT_EQ(g->GetFilter()->Item(0)->GetCondition(), L"before");
            continue;
        }
        ASSERT_EQ(g->GetFilter()->Count(), c.count);
        if (c.count > 0) {
            EXPECT_EQ(g->GetFilter()->Item(0)->GetCondition(), c.firstCondition);
            // Holds for an absent operation as well as for the 99 that is out of range. It differs
            // from the foNONE that Add gives a first item.
            EXPECT_EQ(g->GetFilter()->Item(0)->GetOperation(), foSHORT);
            // A column that is absent or is no number, like the x in the last case, reads as 0.
            EXPECT_EQ(g->GetFilter()->Item(0)->GetColumn(), 0);
        }
    }
    // A file that does not exist acts like one without a count, and the condition set before
    // stays.
    TFilledGrid<> g(3, 3);
    g->GetFilter()->Add()->SetCondition(L"before");
    g->LoadFilter(dir.File(L"missing.ini"));
    EXPECT_EQ(g->GetFilter()->Count(), 1);
}
