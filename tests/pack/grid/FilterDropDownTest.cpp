// The header filter drop-down: the entries a column offers, a click on the
// shown single list and on the shown check list filtering the grid, "(All)"
// and checking everything taking the condition off, odd values selecting
// only their own rows, the list closing on a cancelled mode, the filter-edit
// row through each type of its menu, and the pop-up form that never
// activates.
#include "DataGridSupport.h"
#include "MemorySupport.h"
#include "OwnMessages.h"
#include "SysUtils.h"
#include <gtest/gtest.h>
#include <functional>

using namespace datagrid_test;
using enum AdvGrid::TFilterType;

namespace {

// A shown grid with a header row and the values in column 1.
struct TDropGrid : TShownGrid<> {
    explicit TDropGrid(const std::vector<String>& values) : TShownGrid<>(3, static_cast<int>(values.size()) + 1)
    {
        for (size_t i = 0; i < values.size(); ++i)
            grid->SetCells(1, static_cast<int>(i) + 1, values[i]);
        grid->SetFilterDropDownAuto(true);
    }
    std::vector<String> Entries(int col = 1) const
    {
        grid->BuildFilterList(col, false);
        std::vector<String> entries;
        for (int i = 0; i < grid->GetFilterList()->Count(); ++i)
            entries.push_back(grid->GetFilterList()->Get(i));
        return entries;
    }
    std::vector<String> Shown() const
    {
        std::vector<String> texts;
        for (int r = 1; r < grid->GetRowCount(); ++r)
            texts.push_back(grid->GetCells(1, r));
        return texts;
    }
    // Fills the column's list as the header button does and shows it.
    TCustomListBox* Open(int col = 1)
    {
        TCustomListBox* list = grid->GetFilterDropDownCheck() ? static_cast<TCustomListBox*>(grid->GetDropCheckList())
                                                              : static_cast<TCustomListBox*>(grid->GetDropList());
        grid->BuildFilterList(col, false);
        list->GetItems()->Clear();
        for (int i = 0; i < grid->GetFilterList()->Count(); ++i) {
            const String entry = grid->GetFilterList()->Get(i);
            list->GetItems()->Add(entry.substr(0, entry.find(L'\t')));
        }
        if (grid->GetFilterDropDownCheck())
            for (int i = 0; i < list->Count(); ++i)
                grid->GetDropCheckList()->SetChecked(i, grid->FilterValueChosen(col, list->GetItems()->Get(i)));
        grid->SetFilterColumn(col);
        list->SetBounds(100, 30, 200, 200);
        list->SetVisible(true);
        Application->ProcessMessages();
        return list;
    }
    void ClickItem(TCustomListBox* list, int index, int x = 30)
    {
        const TRect r = list->ItemRect(index);
        const LPARAM at = MAKELPARAM(r.left + x, (r.top + r.bottom) / 2);
        SendMessageW(list->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(list->GetHandle(), WM_LBUTTONUP, 0, at);
        Application->ProcessMessages();
    }
    int IndexOf(TCustomListBox* list, const String& text) const { return list->GetItems()->IndexOf(text); }
};

} // namespace

TEST(FilterDropDown, TheEntriesOfAColumn)
{
    TDropGrid g({L"b", L"Main Office", L"", L"b", L"  a  ", L"hidden", L"say \"hi\" now", L"node"});
    g->AddNode(8, 1);
    EXPECT_EQ(g.Entries(), (std::vector<String>{L"(All)", L"\t\"\"", L"a", L"b", L"hidden",
                                                L"Main Office\t\"Main Office\"",
                                                L"say \"hi\" now\t\"say \"\"hi\"\" now\""}))
        << "blanks quoted, empty cells, duplicates once, trimmed, no node rows";

    // Hidden rows count only once the column has a condition of its own.
    g->HideRow(6);
    EXPECT_EQ(g.Entries().size(), 6u);
    g->GetFilter()->ColumnItem(1)->SetCondition(L"b");
    EXPECT_EQ(g.Entries().size(), 7u);
    g->SetFilterIncremental(true);
    EXPECT_EQ(g.Entries().size(), 6u);

    g->SetFilterDropDownCheck(true);
    g->SetFilterDropDownCheckUnCheckAll(L"(Select all)");
    EXPECT_EQ(g.Entries().front(), L"(Select all)");
    EXPECT_FALSE(g->BuildFilterList(0, true)) << "a fixed column offers nothing";

    // A data check-box column offers the two texts.
    g->AddCheckBoxColumn(2, false, true);
    g->GetFilterDropDown()->SetTextChecked(L"Checked");
    g->GetFilterDropDown()->SetTextUnChecked(L"Unchecked");
    EXPECT_EQ(g.Entries(2), (std::vector<String>{L"(Select all)", L"Checked", L"Unchecked"}));

    std::vector<int> asked;
    g->OnGetColumnFilter = [&](TObject*, int col, TStrings* list) {
        asked.push_back(col);
        list->Add(L"Big\t>100");
    };
    g->SetFilterDropDownAuto(false);
    EXPECT_EQ(g.Entries(2), (std::vector<String>{L"Big\t>100"}));
    EXPECT_EQ(asked, (std::vector<int>{2}));
}

TEST(FilterDropDown, EachBuildOffersWhatTheColumnShowsNow)
{
    // What one build gathered never shows in the next, whichever column it
    // is for, and a display hook changes what every cell offers.
    TDropGrid g({L"b", L"a", L"c", L"a"});
    g->SetFilterDropDownClear(L"");
    const std::vector<String> second = {L"y", L"x", L"", L""};
    for (size_t i = 0; i < second.size(); ++i)
        g->SetCells(2, static_cast<int>(i) + 1, second[i]);
    EXPECT_EQ(g.Entries(1), (std::vector<String>{L"a", L"b", L"c"}));
    EXPECT_EQ(g.Entries(2), (std::vector<String>{L"\t\"\"", L"x", L"y"}));
    g->SetCells(1, 3, L"  d e ");
    g->SetCells(1, 4, L"<b>f</b>");
    EXPECT_EQ(g.Entries(1), (std::vector<String>{L"a", L"b", L"d e\t\"d e\"", L"f"}));
    g->GetFilterDropDown()->SetSorted(false);
    EXPECT_EQ(g.Entries(1), (std::vector<String>{L"b", L"a", L"d e\t\"d e\"", L"f"}));
    g->OnGetDisplText = [](TObject*, int col, int, String& value) {
        if (col == 1)
            value = L"[" + value + L"]";
    };
    EXPECT_EQ(g.Entries(1), (std::vector<String>{L"[b]", L"[a]", L"[  d e ]\t\"[  d e ]\"", L"[f]"}));
}

// Each road by which an entry is made rather than read where it is stored:
// building the list again and again, as every header paint does, keeps
// the memory in use where the first builds left it.
TEST(FilterDropDown, RepeatedBuildsKeepTheMemoryInUseFlat)
{
    constexpr int Values = 200;
    constexpr int Builds = 1000;
    // Long enough that no text fits in a string's own room.
    const auto value = [](int i) { return L"value number " + std::to_wstring(i) + L" of a column of host names"; };
    const struct {
        const char* what;
        std::function<void(TDropGrid&)> setUp;
    } cases[] = {
        {"values with a blank", [](TDropGrid&) {}},
        {"markup",
         [](TDropGrid& g) {
             for (int r = 1; r < g->GetRowCount(); ++r)
                 g->SetCells(1, r, L"<b>" + g->GetCells(1, r) + L"</b>");
         }},
        {"a display hook", [](TDropGrid& g) { g->OnGetDisplText = [](TObject*, int, int, String& v) { v += L"!"; }; }},
        {"cell properties",
         [](TDropGrid& g) {
             for (int r = 1; r < g->GetRowCount(); ++r)
                 g->GetCellProperties(1, r);
         }},
        {"hidden rows",
         [](TDropGrid& g) {
             g->GetFilter()->ColumnItem(1)->SetCondition(L"x");
             for (int r = g->GetRowCount() - 1; r > 1; r -= 2)
                 g->HideRow(r);
         }},
        {"a list the column-filter event fills",
         [&value](TDropGrid& g) {
             g->SetFilterDropDownAuto(false);
             g->OnGetColumnFilter = [&value](TObject*, int, TStrings* list) {
                 for (int i = 0; i < 50; ++i)
                     list->Add(value(i) + L"\t" + std::to_wstring(i));
             };
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<String> values;
        for (int i = 0; i < Values; ++i)
            values.push_back(value(i));
        TDropGrid g(values);
        c.setUp(g);
        ASSERT_TRUE(g->BuildFilterList(1, false));
        ASSERT_TRUE(g->BuildFilterList(1, true));
        const SIZE_T before = testing_support::MemoryInUse();
        for (int i = 0; i < Builds; ++i)
            g->BuildFilterList(1, i % 2 == 0);
        const SIZE_T after = testing_support::MemoryInUse();
        EXPECT_LT(after, before + 1024 * 1024) << "grew by " << (after - before) / 1024 << " KB";
    }
}

// Every paint of the header row asks each column with a filter button for
// its first entry; scrolling repaints it over and over.
TEST(FilterDropDown, RepaintingTheHeaderKeepsTheMemoryInUseFlat)
{
    constexpr int Columns = 24;
    TShownGrid<> g(Columns, 4);
    // Long enough that each first entry costs the heap a block of its own.
    String text;
    for (int i = 0; i < 30; ++i)
        text += L"Main office, second floor, room " + std::to_wstring(i) + L". ";
    for (int c = 0; c < Columns; ++c) {
        g->SetColWidths(c, 24);
        for (int r = 1; r < 4; ++r)
            g->SetCells(c, r, text + std::to_wstring(c * 4 + r));
    }
    g->SetFilterDropDownAuto(true);
    int asked = 0;
    g->OnGetColumnFilter = [&asked](TObject*, int, TStrings*) { ++asked; };
    const HWND wnd = g->GetHandle();
    RECT header = g->CellRect(0, 0);
    header.right = g->GetClientWidth();
    const auto paint = [wnd, &header] {
        InvalidateRect(wnd, &header, FALSE);
        UpdateWindow(wnd);
    };
    paint();
    paint();
    asked = 0;
    const SIZE_T before = testing_support::MemoryInUse();
    constexpr int Paints = 100;
    for (int i = 0; i < Paints; ++i)
        paint();
    const SIZE_T after = testing_support::MemoryInUse();
    EXPECT_GE(asked, Paints * (Columns - 1)) << "each paint asks each normal column of the header";
    EXPECT_LT(after, before + 1024 * 1024) << "grew by " << (after - before) / 1024 << " KB";
}

TEST(FilterDropDown, TheListOrdersAndMergesValuesAsASortedStringListDoes)
{
    // Case, accents, digits, blanks and punctuation the locale weighs apart
    // from their code points, with values equal to it in all but case.
    const std::vector<String> words = {
        L"zebra", L"Zebra", L"\u00E9clair", L"eclair", L"Eclair", L"\u00C9CLAIR", L"item 10", L"item 2", L"item10",
        L"Item 1", L"\u00E1pple", L"apple", L"Apple", L"a b", L"ab", L"a-b", L"10", L"9", L"1 0", L"co-op",
        L"coop", L"\u00D6lfeld", L"olfeld", L"Z", L"z", L"stra\u00DFe", L"strasse", L"_x", L"x_", L"\u00E9", L"e",
        L"apple"};
    // Alone, and behind a long beginning that all values share.
    for (const String& prefix : {String(), String(L"Workstation-Floor-")}) {
        std::vector<String> values;
        for (const String& w : words)
            values.push_back(prefix + w);
        for (const bool caseSensitive : {false, true}) {
            for (const bool sorted : {true, false}) {
                SCOPED_TRACE(std::string(caseSensitive ? "case-sensitive" : "case-insensitive") +
                             (sorted ? ", sorted" : ", in the order found") + (prefix.empty() ? "" : ", prefixed"));
                TDropGrid g(values);
                g->SetFilterDropDownClear(L"");
                g->GetFilterDropDown()->SetCaseSensitive(caseSensitive);
                g->GetFilterDropDown()->SetSorted(sorted);
                // The list the entries would make one by one: sorted in the
                // locale's order, or added only when it does not hold them yet.
                TOwned<TStringList> expected(New<TStringList>());
                expected->SetCaseSensitive(caseSensitive);
                expected->SetSorted(sorted);
                for (const String& v : values) {
                    const String entry = v.find(L' ') == String::npos ? v : v + L"\t\"" + v + L"\"";
                    if (sorted || expected->IndexOf(entry) < 0)
                        expected->Add(entry);
                }
                std::vector<String> want;
                for (int i = 0; i < expected->Count(); ++i)
                    want.push_back(expected->Get(i));
                EXPECT_EQ(g.Entries(), want);
            }
        }
    }
}

TEST(FilterDropDown, AClickOnTheSingleListFiltersAndAllClears)
{
    TDropGrid g({L"Main Office", L"Branch", L"Main Office", L"", L"Main Office 2"});
    int done = 0;
    g->OnFilterDone = [&](TObject*) { ++done; };
    g->SetFixedRowAlways(false);
    g->SetRow(4);
    TCustomListBox* list = g.Open();
    g.ClickItem(list, g.IndexOf(list, L"Main Office"));
    EXPECT_FALSE(list->GetVisible());
    EXPECT_EQ(g->GetFilterColumn(), -1);
    EXPECT_EQ(g.Shown(), (std::vector<String>{L"Main Office", L"Main Office"}));
    EXPECT_EQ(g->GetRow(), 1) << "the current row goes to the first row of data";
    EXPECT_TRUE(g->GetFixedRowAlways()) << "the header stays when no row is left";
    EXPECT_EQ(g->GetFilter()->Item(0)->GetCondition(), L"\"Main Office\"");
    EXPECT_EQ(g->GetFilter()->Item(0)->GetFriendlyName(), L"Main Office");
    EXPECT_EQ(done, 1);

    // The empty entry selects the empty cells; "(All)" takes the condition off.
    list = g.Open();
    g.ClickItem(list, g.IndexOf(list, L""));
    EXPECT_EQ(g.Shown(), (std::vector<String>{L""}));
    list = g.Open();
    g.ClickItem(list, 0);
    EXPECT_EQ(g->GetRowCount(), 6);
    EXPECT_FALSE(g->GetFilter()->HasFilter(1));

    // Enter picks the selected item as well.
    list = g.Open();
    list->SetItemIndex(g.IndexOf(list, L"Branch"));
    SendMessageW(list->GetHandle(), WM_CHAR, VK_RETURN, 0);
    Application->ProcessMessages();
    EXPECT_EQ(g.Shown(), (std::vector<String>{L"Branch"}));
}

TEST(FilterDropDown, OddValuesSelectOnlyTheirOwnRows)
{
    const std::vector<String> values = {L"<none>", L"a|b", L"a", L"=x", L"x", L"50%*", L"50%", L"what?",
                                        L"whatx", L"!ok", L"ok", L"(c)&d", L"c", L"x;y", L"a^b", L"2\"", L"2",
                                        L"say \"a b\"", L"*", L">5", L"9"};
    for (const String& value : values) {
        SCOPED_TRACE(UTF8Encode(value));
        TDropGrid g(values);
        TCustomListBox* list = g.Open();
        const int index = g.IndexOf(list, value);
        ASSERT_GE(index, 0);
        g->FilterListSelect(index);
        EXPECT_EQ(g.Shown(), (std::vector<String>{value}));
    }
}

TEST(FilterDropDown, TheCheckListFiltersByItsChecks)
{
    TDropGrid g({L"<none>", L"b", L"c", L"b", L"a b"});
    g->SetFilterDropDownCheck(true);
    std::vector<int> clicks;
    g->OnFilterCheckClick = [&](TObject*, int, int index, bool, TCheckListBox*) { clicks.push_back(index); };
    TCustomListBox* list = g.Open();
    EXPECT_EQ(list->Count(), 4);
    g.ClickItem(list, g.IndexOf(list, L"b"), 6);
    EXPECT_TRUE(list->GetVisible()) << "the check list stays open";
    EXPECT_EQ(g.Shown(), (std::vector<String>{L"b", L"b"}));
    g.ClickItem(list, g.IndexOf(list, L"<none>"), 6);
    g.ClickItem(list, g.IndexOf(list, L"a b"), 6);
    EXPECT_EQ(g.Shown(), (std::vector<String>{L"<none>", L"b", L"b", L"a b"}));
    EXPECT_EQ(g->GetFilter()->Item(0)->GetFriendlyName(), L"<none>|a b|b");
    EXPECT_EQ(clicks.size(), 3u);

    // Reopened, the list shows the picks checked, the odd one too.
    list = g.Open();
    auto* checks = g->GetDropCheckList();
    EXPECT_TRUE(checks->GetChecked(g.IndexOf(list, L"<none>")));
    EXPECT_TRUE(checks->GetChecked(g.IndexOf(list, L"a b")));
    EXPECT_FALSE(checks->GetChecked(g.IndexOf(list, L"c")));

    // Every value checked: the column has no condition any more.
    g.ClickItem(list, g.IndexOf(list, L"c"), 6);
    EXPECT_FALSE(g->GetFilter()->HasFilter(1));
    EXPECT_EQ(g->GetRowCount(), 6);
}

// The first entry checks or unchecks every other one; unchecking any value
// unchecks it; every value checked, by either road, takes the condition off.
TEST(FilterDropDown, TheAllEntryOfTheCheckList)
{
    TDropGrid g({L"a", L"b", L"c", L"b"});
    g->SetFilterDropDownCheck(true);
    g->SetFilterDropDownCheckUnCheckAll(L"(Select all)");
    TCustomListBox* list = g.Open();
    auto* checks = g->GetDropCheckList();
    auto states = [&] {
        String s;
        for (int i = 0; i < checks->Count(); ++i)
            s += checks->GetChecked(i) ? L'x' : L'.';
        return s;
    };
    ASSERT_EQ(list->GetItems()->Get(0), L"(Select all)");
    ASSERT_EQ(states(), L"....");

    g.ClickItem(list, 0, 6);
    EXPECT_EQ(states(), L"xxxx");
    EXPECT_FALSE(g->GetFilter()->HasFilter(1)) << "all checked through the first entry";
    EXPECT_EQ(g->GetRowCount(), 5);

    g.ClickItem(list, g.IndexOf(list, L"b"), 6);
    EXPECT_EQ(states(), L".x.x");
    EXPECT_EQ(g.Shown(), (std::vector<String>{L"a", L"c"}));

    g.ClickItem(list, g.IndexOf(list, L"b"), 6);
    EXPECT_EQ(states(), L".xxx");
    EXPECT_FALSE(g->GetFilter()->HasFilter(1)) << "all checked one by one";
    EXPECT_EQ(g->GetRowCount(), 5);

    g.ClickItem(list, 0, 6);
    EXPECT_EQ(states(), L"xxxx");
    g.ClickItem(list, 0, 6);
    EXPECT_EQ(states(), L"....");
    EXPECT_FALSE(g->GetFilter()->HasFilter(1));
    EXPECT_EQ(g->GetRowCount(), 5);
}

// Checking every value of one column takes off its own condition only: the
// other columns' conditions keep their rows hidden.
TEST(FilterDropDown, CheckingEveryValueKeepsTheOtherColumnsFilters)
{
    for (const wchar_t* allEntry : {L"", L"(Select all)"}) {
        SCOPED_TRACE(UTF8Encode(allEntry));
        TDropGrid g({L"a", L"b", L"a", L"c"});
        const wchar_t* other[] = {L"1", L"2", L"2", L"2"};
        for (int r = 1; r <= 4; ++r)
            g->SetCells(2, r, other[r - 1]);
        g->SetFilterDropDownCheck(true);
        g->SetFilterDropDownCheckUnCheckAll(allEntry);
        int done = 0;
        g->OnFilterDone = [&](TObject*) { ++done; };
        g->GetFilter()->ColumnItem(2)->SetCondition(L"2");
        g->SetFilterActive(true);
        ASSERT_EQ(g.Shown(), (std::vector<String>{L"b", L"a", L"c"}));
        TCustomListBox* list = g.Open();
        g.ClickItem(list, g.IndexOf(list, L"a"), 6);
        EXPECT_EQ(g.Shown(), (std::vector<String>{L"a"}));
        if (*allEntry) {
            g.ClickItem(list, 0, 6);
        } else {
            g.ClickItem(list, g.IndexOf(list, L"b"), 6);
            g.ClickItem(list, g.IndexOf(list, L"c"), 6);
        }
        EXPECT_FALSE(g->GetFilter()->HasFilter(1));
        EXPECT_TRUE(g->GetFilterActive());
        EXPECT_EQ(g.Shown(), (std::vector<String>{L"b", L"a", L"c"}));
        EXPECT_EQ(done, *allEntry ? 2 : 3);
    }
}

TEST(FilterDropDown, ACancelledModeAwayFromTheListClosesIt)
{
    POINT pointer{};
    GetCursorPos(&pointer);
    TDropGrid g({L"a", L"b"});
    std::vector<int> closed;
    g->OnFilterClose = [&](TObject*, int col) { closed.push_back(col); };
    for (bool check : {false, true}) {
        g->SetFilterDropDownCheck(check);
        TCustomListBox* list = g.Open();
        const POINT inside = list->ClientToScreen({10, 10});
        SetCursorPos(inside.x, inside.y);
        SendOwnMessage(list->GetHandle(), CM_CANCELMODE, 0, 0);
        EXPECT_TRUE(list->GetVisible());
        // The 20 pixels above the list hold the header button that opened it.
        const POINT above = list->ClientToScreen({10, -10});
        SetCursorPos(above.x, above.y);
        SendOwnMessage(list->GetHandle(), CM_CANCELMODE, 0, 0);
        EXPECT_TRUE(list->GetVisible());
        const POINT outside = list->ClientToScreen({-50, 250});
        SetCursorPos(outside.x, outside.y);
        SendOwnMessage(list->GetHandle(), CM_CANCELMODE, 0, 0);
        EXPECT_FALSE(list->GetVisible());
        EXPECT_EQ(g->GetFilterColumn(), -1);
    }
    EXPECT_EQ(closed, (std::vector<int>{1, 1}));
    SetCursorPos(pointer.x, pointer.y);
}

// Switching the filter-edit row on or off drops the filter and empties the
// row in every column, a hidden one too; setting the same value again does nothing.
TEST(FilterDropDown, SwitchingTheFilterEditRowDropsTheFilterAndEmptiesItsRow)
{
    TDropGrid g({L"a", L"b", L"a"});
    g->GetFilter()->ColumnItem(1)->SetCondition(L"a");
    g->SetFilterActive(true);
    ASSERT_EQ(g.Shown(), (std::vector<String>{L"a", L"a"}));
    g->HideColumn(2);
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        for (int c = 0; c < 3; ++c)
            g->SetCells(c, 0, L"typed");
        g->GetFilterEdit()->SetEnabled(on);
        EXPECT_FALSE(g->GetFilterActive());
        EXPECT_EQ(g->GetFilter()->Count(), 0);
        EXPECT_EQ(g.Shown(), (std::vector<String>{L"a", L"b", L"a"}));
        g->UnHideColumn(2);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(g->GetCells(c, 0), L"") << "column " << c;
        g->SetCells(1, 0, L"kept");
        g->GetFilterEdit()->SetEnabled(on);
        EXPECT_EQ(g->GetCells(1, 0), L"kept");
        g->HideColumn(2);
    }
}

TEST(FilterDropDown, TheFilterEditRowFiltersByEachTypeOfItsMenu)
{
    TShownGrid<> g(3, 7);
    g->SetFixedRows(2);
    const wchar_t* values[] = {L"apple", L"pineapple", L"grape", L"10", L"5"};
    for (int r = 2; r < 7; ++r)
        g->SetCells(1, r, values[r - 2]);
    g->GetFilterEdit()->SetRow(1);
    g->GetFilterEdit()->SetEnabled(true);
    std::vector<String> updates;
    g->OnFilterEditUpdate = [&](TObject*, int col, const String& condition, TFilterType type) {
        updates.push_back(IntToStr(col) + L":" + condition + L":" + IntToStr(type));
    };
    auto shown = [&] {
        std::vector<String> texts;
        for (int r = 2; r < g->GetRowCount(); ++r)
            texts.push_back(g->GetCells(1, r));
        return texts;
    };
    struct Case {
        TFilterType type;
        const wchar_t* text;
        std::vector<String> shown;
    };
    const Case cases[] = {
        {ftStartsWith, L"ap", {L"apple"}},
        {ftEndsWith, L"apple", {L"apple", L"pineapple"}},
        {ftContains, L"ap", {L"apple", L"pineapple", L"grape"}},
        {ftNotContains, L"ap", {L"10", L"5"}},
        {ftEqual, L"grape", {L"grape"}},
        {ftNotEqual, L"grape", {L"apple", L"pineapple", L"10", L"5"}},
        // Texts compare as texts with a number: letters come after digits.
        {ftLargerThan, L"7", {L"apple", L"pineapple", L"grape", L"10"}},
        {ftSmallerThan, L"7", {L"5"}},
        {ftClear, L"ap", {L"apple", L"pineapple", L"grape", L"10", L"5"}},
    };
    TPopupMenu* menu = g->GetFilterPopup();
    ASSERT_EQ(menu->GetItems()->Count(), 9);
    // The icons load on first need; the menu shows them from the same list.
    ASSERT_EQ(menu->GetImages(), g->GetFilterImages());
    EXPECT_EQ(menu->GetImages()->Count(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(menu->GetItems()->Items(i)->GetImageIndex(), i);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        g->SetCells(1, 1, c.text);
        menu->SetTag(1);
        TMenuItem* item = menu->GetItems()->Items(c.type);
        EXPECT_EQ(item->GetCaption(), g->GetFilterEdit()->GetTypeNames()->Get(c.type));
        item->Click();
        EXPECT_EQ(shown(), c.shown);
    }
    EXPECT_EQ(g->GetCells(1, 1), L"") << "Clear empties the edit";
    EXPECT_EQ(g->GetFilter()->Count(), 1) << "one condition for the column";
    EXPECT_EQ(g->GetFilter()->HasFilterType(1), ftContains);
    ASSERT_FALSE(updates.empty());
    EXPECT_EQ(updates.front(), L"1:ap:0");
    EXPECT_EQ(updates.back(), L"1::2");
}

TEST(FilterDropDown, TheNoActivationFormTakesNoActivation)
{
    TShownGrid<> g(3, 3);
    TOwned<TForm> popup(g->SelectionToForm({0, 0, 1, 1}));
    popup->SetBounds(300, 300, 80, 40);
    popup->Show();
    Application->ProcessMessages();
    const HWND wnd = popup->GetHandle();
    EXPECT_EQ(GetWindowLongW(wnd, GWL_STYLE) & (WS_POPUP | WS_CAPTION), static_cast<LONG>(WS_POPUP));
    EXPECT_TRUE(GetClassLongW(wnd, GCL_STYLE) & CS_SAVEBITS);
    EXPECT_EQ(SendMessageW(wnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(wnd), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
              MA_NOACTIVATE);
    EXPECT_EQ(SendMessageW(wnd, WM_ACTIVATE, WA_ACTIVE, 0), 1);
    popup->SetEnabled(false);
    popup->RecreateWnd();
    EXPECT_EQ(GetWindowLongW(popup->GetHandle(), GWL_STYLE) & (WS_DISABLED | WS_BORDER), static_cast<LONG>(WS_DISABLED | WS_BORDER));
}

