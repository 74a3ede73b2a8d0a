// Cell texts in bulk: headers with line-break escapes, highlights and marks
// in and out of cells (other cells left byte for byte), a checker run over
// cells, the fills and the distinct values of a column.
#include "DataGridSupport.h"
#include "ComCtrls.h"
#include <gtest/gtest.h>
#include "HTMLUtils.h"
#include <cstdio>
#include <cwctype>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>

using namespace datagrid_test;

namespace {

// Every stored cell, hidden columns included.
std::vector<String> AllCells(TAdvStringGrid* Grid)
{
    // Row by row, so cell (c, r) is at index r * TotalColCount() + c. In a grid of three columns,
    // index 7 is column 1 of row 2. Tests index the result that way and compare two such lists to
    // prove that no cell changed.
    std::vector<String> all;
    for (int r = 0; r < Grid->GetRowCount(); ++r)
        for (int c = 0; c < Grid->TotalColCount(); ++c)
            all.push_back(Grid->GetRawCell(c, r));
    return all;
}

// Marks every "teh" as an error, or corrects it; counts its runs.
class TSpellCheck : public TAdvStringGridCheck {
public:
    using TAdvStringGridCheck::TAdvStringGridCheck;
    // Works on the first "teh" of the text and returns a text without one unchanged. The checker
    // test relies on that: a cell whose text comes back the same keeps its name and does not turn
    // the result of the check to false.
    String MarkError(int, int, const String& s) override
    {
        const size_t at = s.find(L"teh");
        return at == String::npos ? s : s.substr(0, at) + L"<e>teh</e>" + s.substr(at + 3);
    }
    String Correct(int, int, const String& s) override
    {
        const size_t at = s.find(L"teh");
        ++corrected;
        // The cancel is set while this text is still being corrected, so the current cell gets its
        // correction and the run ends before the next one.
        if (at != String::npos && stopAfterFirst)
            SetLastResult(mrCancel);
        return at == String::npos ? s : s.substr(0, at) + L"the" + s.substr(at + 3);
    }
    void StartCheck() override { ++started; }
    void StopCheck() override { ++stopped; }
    int started = 0, stopped = 0, corrected = 0;
    bool stopAfterFirst = false;
};

} // namespace

TEST(TextUtils, HeadersWithEscapedLineBreaks)
{
    TFilledGrid<> g(3, 3);
    // The doubled backslash puts the two characters backslash and n into the header, and the cell
    // must hold a carriage return in their place. There are four headers for three columns, so the
    // last has nowhere to go.
    g->GetColumnHeaders()->SetText(L"A\\nB\r\nSize\r\nDate\r\nExtra\r\n");
    EXPECT_EQ(g->GetCells(0, 0), L"A\rB");
    EXPECT_EQ(g->GetCells(2, 0), L"Date");
    EXPECT_EQ(AllCells(g.grid).size(), 9u) << "no column for the fourth header";
    TOwned<TStringList> two(New<TStringList>());
    two->SetCommaText(L"x,y");
    // Two headers for three columns: the third header cell must end up empty instead of keeping
    // "Date" from the list before.
    g->SetColumnHeaders(two.get());
    EXPECT_EQ(g->GetCells(1, 0), L"y");
    EXPECT_EQ(g->GetCells(2, 0), L"") << "cleared before the new headers";
    // Row headers count from row 0, so "h0" lands in the corner cell (0, 0) and "h1" beside row 1.
    g->GetRowHeaders()->SetCommaText(L"h0,h1\\nsecond");
    EXPECT_EQ(g->GetCells(0, 1), L"h1\rsecond");
    // With no fixed row the column headers have no row to be written to, so the corner keeps the
    // "h0" that the row headers put there.
    g->SetFixedRows(0);
    g->GetColumnHeaders()->SetCommaText(L"p,q");
    EXPECT_EQ(g->GetCells(0, 0), L"h0") << "no fixed row, no headers";
}

TEST(TextUtils, HighlightsComeAndGoLeavingOtherCellsAlone)
{
    TFilledGrid<> g(3, 3);
    g->SetFixedRows(0);
    g->SetFixedCols(0);
    // Laid out row by row like AllCells, so texts[i], before[i] and cell (i % 3, i / 3) belong
    // together. The texts mix markup, which has a closing tag, with plain texts where an entity is
    // just typed characters.
    const std::vector<String> texts = {L"<b>a&lt;b</b>", L"&lt;b&gt; shown", L"x &amp; a<b", L"plain a<b",
                                       L"<i>none</i>", L"", L"A<B upper", L"tom &quot;a<b&quot;", L"&amp;"};
    for (int i = 0; i < 9; ++i)
        g->SetCells(i % 3, i / 3, texts[i]);
    const auto before = AllCells(g.grid);

    g->HilightInCell(false, 0, 0, L"a<b");
    EXPECT_EQ(g->GetCells(0, 0), L"<b><HI>a&lt;b</HI></b>") << "the encoded text found in markup";
    // A search that matches nowhere must not rewrite a cell either: cell (1, 0) holds typed
    // entities and no closing tag, and would show any needless encoding.
    g->HilightInGrid(true, true, L"nothing here");
    EXPECT_EQ(g->GetCells(1, 0), before[1]);
    // Column 0 holds texts 0, 3 and 6. Text 3 is plain and contains the searched part, so it has
    // to change.
    g->HilightInCol(true, false, 0, L"a<b");
    EXPECT_NE(g->GetCells(0, 1), before[3]);
    EXPECT_EQ(g->HilightText(false, L"abc", L"b"), L"a<HI>b</HI>c");
    EXPECT_EQ(g->UnHilightText(L"a<HI>b</HI>c"), L"abc");

    // Every cell, highlighted or not, reads as before.
    g->UnHilightInGrid(true);
    EXPECT_EQ(AllCells(g.grid), before);

    // Row 2 holds texts 6 to 8, and before[7] is the one with typed quote entities around the
    // match. Marks must undo as exactly as highlights do.
    g->MarkInRow(true, false, 2, L"a<b");
    EXPECT_NE(g->GetCells(1, 2), before[7]);
    g->UnMarkInGrid(true);
    EXPECT_EQ(AllCells(g.grid), before);
}

// A plain text that holds what looks like an escape ("*amp;") is text:
// highlighting encodes only its real ampersands, and taking the highlight
// off gives back the cell byte for byte.
TEST(TextUtils, AnEscapeLookalikeInAPlainCellComesBackAsItWas)
{
    // Holds the lookalike twice, once at the very end, and one real ampersand between them. Only
    // that ampersand may turn into an entity.
    const String text = L"x*amp;y abc & *amp;";
    // Each case puts a highlight or mark on, compares the stored text in between, and takes it off
    // again. The second case searches for the lookalike itself, so both of its occurrences are
    // wrapped and neither is taken for an entity.
    const struct {
        const char* what;
        std::function<void(TAdvStringGrid*)> on, off;
        String highlighted;
    } cases[] = {
        {"highlight a part", [](TAdvStringGrid* g) { g->HilightInCell(false, 1, 1, L"abc"); },
         [](TAdvStringGrid* g) { g->UnHilightInCell(1, 1); }, L"x*amp;y <HI>abc</HI> &amp; *amp;"},
        {"highlight the lookalike", [](TAdvStringGrid* g) { g->HilightInCell(true, 1, 1, L"*amp;"); },
         [](TAdvStringGrid* g) { g->UnHilightInGrid(true); }, L"x<HI>*amp;</HI>y abc &amp; <HI>*amp;</HI>"},
        {"highlight the whole cell", [&text](TAdvStringGrid* g) { g->HilightInCell(false, 1, 1, text, true); },
         [](TAdvStringGrid* g) { g->UnHilightInCell(1, 1); }, L"<HI>x*amp;y abc &amp; *amp;</HI>"},
        {"mark a part", [](TAdvStringGrid* g) { g->MarkInCell(false, 1, 1, L"y a"); },
         [](TAdvStringGrid* g) { g->UnMarkInCell(1, 1); }, L"x*amp;<E>y a</E>bc &amp; *amp;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh grid for each case, so nothing left by one case can hide or cause a failure in
        // the next.
        TFilledGrid<> g(3, 3);
        g->SetCells(1, 1, text);
        c.on(g.grid);
        EXPECT_EQ(g->GetCells(1, 1), c.highlighted);
        c.off(g.grid);
        EXPECT_EQ(g->GetCells(1, 1), text);
    }
}

// A plain cell highlighted whole holds its accented and other named
// characters as entities while highlighted; taking the highlight off gives
// the cell back as it was, whichever road put it on or took it off.
TEST(TextUtils, AWholeCellHighlightComesOffAsTheCellWas)
{
    // The last text has a typed entity. Its ampersand is encoded once more, which keeps it apart
    // from a real accented letter: decoding one level gives back the typed characters and not the
    // letter.
    const struct {
        String text;
        String highlighted;
    } cells[] = {
        {L"caf\u00E9 abc", L"<HI>caf&eacute; abc</HI>"},
        {L"\u00A9 2024", L"<HI>&copy; 2024</HI>"},
        {L"\u20AC 5 & more", L"<HI>&euro; 5 &amp; more</HI>"},
        {L"\u00AB quoted \u00BB", L"<HI>&laquo; quoted &raquo;</HI>"},
        {L"caf&eacute; as typed", L"<HI>caf&amp;eacute; as typed</HI>"},
    };
    // Each road pairs a way on with a way off. Cell (1, 1) lies outside the fixed row and column,
    // so it is reached whether or not fixed cells are included.
    const struct {
        const char* road;
        std::function<void(TAdvStringGrid*, const String&)> on;
        std::function<void(TAdvStringGrid*)> off;
    } roads[] = {
        {"in the cell", [](TAdvStringGrid* g, const String& t) { g->HilightInCell(false, 1, 1, t, true); },
         [](TAdvStringGrid* g) { g->UnHilightInCell(1, 1); }},
        {"in the column", [](TAdvStringGrid* g, const String& t) { g->HilightInCol(false, true, 1, t, true); },
         [](TAdvStringGrid* g) { g->UnHilightInCol(false, 1); }},
        {"in the grid", [](TAdvStringGrid* g, const String& t) { g->HilightInGrid(true, true, t, true); },
         [](TAdvStringGrid* g) { g->UnHilightInGrid(true); }},
    };
    for (const auto& r : roads)
        for (const auto& c : cells) {
            SCOPED_TRACE(testing::Message() << r.road << ": " << c.text);
            TFilledGrid<> g(3, 3);
            g->SetCells(1, 1, c.text);
            // The whole grid is compared after the removal, not just cell (1, 1), because the
            // column and grid roads visit other cells too and must leave them alone.
            const auto before = AllCells(g.grid);
            r.on(g.grid, c.text);
            EXPECT_EQ(g->GetCells(1, 1), c.highlighted);
            r.off(g.grid);
            EXPECT_EQ(AllCells(g.grid), before);
        }
}

// A cell highlighted again before its highlight comes off holds what one
// highlight gives, and taking it off gives the cell back as it was: the
// entities of the first highlight do not stay in the text as typed
// characters, whichever road put either highlight on.
TEST(TextUtils, AHighlightPutOnTwiceComesOffAsTheCellWas)
{
    // The second highlight replaces the first and is not added to it. With "a&b", highlighting "b"
    // and then "&" leaves only the ampersand in tags. A second search without a match still takes
    // the first highlight off, so the last case expects the plain text again.
    const struct {
        const char* what;
        String text, first, second;
        // Applies to both highlights, except that in the fourth case it is false although the
        // first search is the whole text: the accent on "whole" comes from the search, not from
        // this flag.
        bool fullText;
        String highlighted;
    } cases[] = {
        {"whole, twice", L"caf\u00E9", L"caf\u00E9", L"caf\u00E9", true, L"<HI>caf&eacute;</HI>"},
        {"in part, twice", L"a&b", L"b", L"b", false, L"a&amp;<HI>b</HI>"},
        {"in part, then another part", L"a&b", L"b", L"&", false, L"a<HI>&amp;</HI>b"},
        {"whole, then in part", L"\u00A9 a<b", L"\u00A9 a<b", L"a", false, L"\u00A9 <HI>a</HI>&lt;b"},
        {"in part, then no match", L"x \"y\"", L"y", L"z", false, L"x \"y\""},
    };
    // The flags for fixed cells and case differ from road to road and between putting on and
    // taking off. None of them may matter for cell (1, 1), which is not fixed, with searches typed
    // in the case of the text.
    const struct {
        const char* road;
        std::function<void(TAdvStringGrid*, const String&, bool)> on;
        std::function<void(TAdvStringGrid*)> off;
    } roads[] = {
        {"in the cell", [](TAdvStringGrid* g, const String& t, bool f) { g->HilightInCell(false, 1, 1, t, f); },
         [](TAdvStringGrid* g) { g->UnHilightInCell(1, 1); }},
        {"in the column", [](TAdvStringGrid* g, const String& t, bool f) { g->HilightInCol(false, true, 1, t, f); },
         [](TAdvStringGrid* g) { g->UnHilightInCol(true, 1); }},
        {"in the row", [](TAdvStringGrid* g, const String& t, bool f) { g->HilightInRow(true, false, 1, t, f); },
         [](TAdvStringGrid* g) { g->UnHilightInRow(false, 1); }},
        {"in the grid", [](TAdvStringGrid* g, const String& t, bool f) { g->HilightInGrid(false, true, t, f); },
         [](TAdvStringGrid* g) { g->UnHilightInGrid(false); }},
    };
    for (const auto& r : roads)
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << r.road << ", " << c.what << ": " << c.text);
            TFilledGrid<> g(3, 3);
            g->SetCells(1, 1, c.text);
            const auto before = AllCells(g.grid);
            r.on(g.grid, c.first, c.fullText);
            r.on(g.grid, c.second, c.fullText);
            EXPECT_EQ(g->GetCells(1, 1), c.highlighted);
            r.off(g.grid);
            EXPECT_EQ(AllCells(g.grid), before);
        }
    // Marks the same way, and the routines on texts.
    TFilledGrid<> g(3, 3);
    // The inner call already turned the ampersand into an entity. The outer one must start from
    // the plain text again, or the result would hold an ampersand encoded twice. The capital "B"
    // matches because case is ignored.
    EXPECT_EQ(g->HilightText(false, g->HilightText(false, L"a&b", L"b"), L"B"), L"a&amp;<HI>b</HI>");
    EXPECT_EQ(g->UnMarkText(g->MarkText(true, g->MarkText(true, L"\u00E9<", L"<"), L"\u00E9")), L"\u00E9<");
    g->SetCells(1, 1, L"a&b");
    // The mark set on "b" through the cell gives way to the one set on "a" through the row, as
    // with highlights, and one removal brings back the typed text.
    g->MarkInCell(true, 1, 1, L"b");
    g->MarkInRow(false, true, 1, L"a");
    EXPECT_EQ(g->GetCells(1, 1), L"<E>a</E>&amp;b");
    g->UnMarkInCell(1, 1);
    EXPECT_EQ(g->GetCells(1, 1), L"a&b");
}

// Random cell texts (letters, characters the highlight encodes, entity
// names and lookalikes, tags and stray brackets) under random sequences of
// highlights and marks by every road, with and without fixed cells and case,
// whole and in part, and their removal by every road: once both are taken
// off the whole grid, every cell reads exactly as before. A highlight or
// mark put on again at once changes nothing. A failing sequence is cut down
// step by step to the shortest that still fails.
//
// TAVELIN_HIGHLIGHT_MODEL="2000x40+1" runs 2,000 seeds of 40 steps from seed 1.
namespace highlight_model {

// Pieces are joined without separators, so they can also combine into something new: "<" followed
// by "hi>" makes a highlight tag. Draw rejects such texts with HoldsATag.
const wchar_t* const Pieces[] = {
    L"a", L"B", L"c", L" ", L"\u00E9", L"\u00C9", L"\u00A9", L"\u20AC", L"\u00AB", L"\u00C5", L"\u00DF",
    L"&", L"\"", L"<", L">", L";", L"/", L"&amp;", L"&lt;", L"&gt;", L"&quot;", L"&eacute;", L"&Eacute;",
    L"&copy", L"&nbsp;", L"&amp", L"*amp;", L"&#38;", L"<b>", L"</b>", L"<i>", L"</i>",
    L"<font color=\"clRed\">", L"</FONT>", L"<br>", L"<h>", L"</em>", L"<HIGH>", L"hi>",
};

// The values index RoadNames and are drawn as numbers from 0 to 3, so a new road has to be added
// to both lists, to the draw and to every switch in Apply.
enum TRoad { rCell, rCol, rRow, rGrid };
const char* const RoadNames[] = {"Cell", "Col", "Row", "Grid"};

// One call on the grid. Which fields count depends on the road and kind: col is used by cell and
// column, row by cell and row, and a removal ignores the search text, doCase and fullText. A step
// with "again" set copies the step just before it, and Fault then demands that it changes no cell.
struct TStep {
    bool on = true;     // a highlight or mark, or its removal
    bool mark = false;  // the "e" tag instead of "hi"
    TRoad road = rCell;
    bool doFixed = false, doCase = false, fullText = false, again = false;
    int col = 0, row = 0;
    String search;
};

// Everything needed to build a grid and run the steps on it, with no reference to the random
// generator. That lets RunSeeds drop steps and texts from a copy and run the rest again.
struct TTrial {
    int fixedRows = 1, fixedCols = 1, fixedRightCols = 0, fixedFooters = 0;
    int hidden = -1;         // a hidden column, or none
    bool merged = false;     // columns 1 .. 2 of rows 1 .. 2 merged
    std::vector<String> texts;  // row by row
    std::vector<TStep> steps;
    // Decides whether the marks come off the whole grid before the highlights or after them, since
    // the two can be nested either way.
    bool unmarkFirst = false;
};

constexpr int Cols = 5, Rows = 5;

String Lower(const String& s)
{
    String l = s;
    for (wchar_t& c : l)
        c = static_cast<wchar_t>(towlower(c));
    return l;
}

// Ignores case, because the removals take the tags out in either case. A cell that held such a tag
// from the start would lose it with the highlight and could not come back as it was, so Draw does
// not use it.
bool HoldsATag(const String& text)
{
    const String l = Lower(text);
    for (const wchar_t* tag : {L"<hi>", L"</hi>", L"<e>", L"</e>"})
        if (l.find(tag) != String::npos)
            return true;
    return false;
}

// The text a search should be able to find. A text without "</" counts as plain and is returned
// untouched. In markup the tags go first and the entities are decoded after that: the other way
// round, an encoded "&lt;b&gt;" would become a tag and be stripped.
String Visible(const String& text)
{
    return text.find(L"</") == String::npos ? text : DecodeHTMLEntities(StripHTMLTags(text), true);
}

// Builds a trial from the seed alone, so a reported seed can be run again. The order of the draws
// is part of that: one more or one fewer call of pick changes everything drawn after it, and with
// it what each seed stands for.
TTrial Draw(unsigned seed, int steps)
{
    std::mt19937 random(seed);
    // Gives 0 to n - 1, and n must be above zero. The plain remainder gives the same numbers with
    // every standard library, which the library's own distributions do not promise.
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    TTrial t;
    t.fixedRows = pick(2);
    t.fixedCols = pick(2);
    t.fixedRightCols = pick(3) == 0;
    t.fixedFooters = pick(3) == 0;
    // A column is hidden in one trial out of three, and it is one of the columns 1 to 3, so the
    // outermost columns stay visible.
    t.hidden = pick(3) == 0 ? 1 + pick(3) : -1;
    t.merged = pick(4) == 0;
    // Each text has 0 to 8 pieces, so empty cells occur as well. The whole text is drawn anew
    // until it holds no highlight or mark tag of its own.
    for (int i = 0; i < Cols * Rows; ++i) {
        String text;
        do {
            text.clear();
            for (int n = pick(9); n > 0; --n)
                text += Pieces[pick(static_cast<int>(std::size(Pieces)))];
        } while (HoldsATag(text));
        t.texts.push_back(text);
    }
    for (int i = 0; i < steps; ++i) {
        // After a highlight or mark, one step in four repeats it exactly. The copied step may be a
        // repeat itself, so longer runs of the same call occur too.
        if (i > 0 && t.steps.back().on && pick(4) == 0) {
            TStep again = t.steps.back();
            again.again = true;
            t.steps.push_back(again);
            continue;
        }
        TStep s;
        s.on = pick(3) != 0;
        s.mark = pick(3) == 0;
        s.road = static_cast<TRoad>(pick(4));
        s.doFixed = pick(2);
        s.doCase = pick(2);
        // Marks take no such argument, so the flag stays false for them.
        s.fullText = !s.mark && pick(3) == 0;
        s.col = pick(Cols);
        s.row = pick(Rows);
        // Searches come mostly from the visible text of some cell, because freely drawn ones would
        // rarely match. Of five kinds, one is a random piece, one the whole visible text, and
        // three a part of 1 to 4 characters. An empty visible text falls back to a piece, which
        // also keeps pick from being called with zero.
        const String visible = Visible(t.texts[pick(Cols * Rows)]);
        const int kind = pick(5);
        if (kind == 0 || visible.empty())
            s.search = Pieces[pick(static_cast<int>(std::size(Pieces)))];
        else if (kind == 1)
            s.search = visible;
        else {
            const int from = pick(static_cast<int>(visible.size()));
            s.search = visible.substr(from, 1 + pick(4));
        }
        // Half of the searches that ignore case are put in capitals, so they match only if case
        // really is ignored. Searches that respect case stay as drawn.
        if (!s.doCase && pick(2))
            for (wchar_t& c : s.search)
                c = static_cast<wchar_t>(towupper(c));
        t.steps.push_back(s);
    }
    t.unmarkFirst = pick(2);
    return t;
}

// Mind the order of the flags. The cell calls take doCase first and have no doFixed, while the
// others take doFixed and then doCase. Both are bool, so a swap would compile and quietly test
// something else.
void Apply(TAdvStringGrid* g, const TStep& s)
{
    if (s.on && s.mark) {
        switch (s.road) {
        case rCell: g->MarkInCell(s.doCase, s.col, s.row, s.search); break;
        case rCol: g->MarkInCol(s.doFixed, s.doCase, s.col, s.search); break;
        case rRow: g->MarkInRow(s.doFixed, s.doCase, s.row, s.search); break;
        case rGrid: g->MarkInGrid(s.doFixed, s.doCase, s.search); break;
        }
    } else if (s.on) {
        switch (s.road) {
        case rCell: g->HilightInCell(s.doCase, s.col, s.row, s.search, s.fullText); break;
        case rCol: g->HilightInCol(s.doFixed, s.doCase, s.col, s.search, s.fullText); break;
        case rRow: g->HilightInRow(s.doFixed, s.doCase, s.row, s.search, s.fullText); break;
        case rGrid: g->HilightInGrid(s.doFixed, s.doCase, s.search, s.fullText); break;
        }
    } else if (s.mark) {
        switch (s.road) {
        case rCell: g->UnMarkInCell(s.col, s.row); break;
        case rCol: g->UnMarkInCol(s.doFixed, s.col); break;
        case rRow: g->UnMarkInRow(s.doFixed, s.row); break;
        case rGrid: g->UnMarkInGrid(s.doFixed); break;
        }
    } else {
        switch (s.road) {
        case rCell: g->UnHilightInCell(s.col, s.row); break;
        case rCol: g->UnHilightInCol(s.doFixed, s.col); break;
        case rRow: g->UnHilightInRow(s.doFixed, s.row); break;
        case rGrid: g->UnHilightInGrid(s.doFixed); break;
        }
    }
}

// How much the steps did: highlights and marks that changed a cell, and
// removals that did.
struct TCounts {
    // A step is counted as changing when any cell of the grid differs afterwards. Repeats count as
    // steps, but should not add to the changes.
    long steps = 0, changedOn = 0, changedOff = 0;
};

// What went wrong with the trial, or nothing.
std::optional<std::string> Fault(const TTrial& t, TCounts* counts = nullptr)
{
    TFilledGrid<> g(Cols, Rows);
    // The texts go in before any column is hidden or cells are merged, so i % Cols is the real
    // column.
    for (int i = 0; i < Cols * Rows; ++i)
        g->SetCells(i % Cols, i / Cols, t.texts[static_cast<size_t>(i)]);
    g->SetFixedRows(t.fixedRows);
    g->SetFixedCols(t.fixedCols);
    g->SetFixedRightCols(t.fixedRightCols);
    g->SetFixedFooters(t.fixedFooters);
    if (t.merged)
        g->MergeCells(1, 1, 2, 2);
    if (t.hidden >= 0)
        g->HideColumn(t.hidden);
    // Read after merging and hiding, so anything those do to the cells belongs to the starting
    // state and is not blamed on the highlights.
    const auto before = AllCells(g.grid);
    for (size_t i = 0; i < t.steps.size(); ++i) {
        const auto cells = AllCells(g.grid);
        Apply(g.grid, t.steps[i]);
        if (counts) {
            ++counts->steps;
            if (AllCells(g.grid) != cells)
                ++(t.steps[i].on ? counts->changedOn : counts->changedOff);
        }
        // The cells were read just before this step, so they hold what the first of the two equal
        // calls left. Any difference means that putting it on twice is not the same as once.
        if (t.steps[i].again && AllCells(g.grid) != cells)
            return "step " + std::to_string(i) + ", put on again, changed the cells";
    }
    // The last call takes marks off in either case. With unmarkFirst they also come off while the
    // highlights are still there, which tests the other order of removal.
    if (t.unmarkFirst)
        g->UnMarkInGrid(true);
    g->UnHilightInGrid(true);
    g->UnMarkInGrid(true);
    const auto after = AllCells(g.grid);
    // Reports the first cell that differs. Its number counts row by row over the real columns:
    // cell 7 is column 2 of row 1.
    for (size_t i = 0; i < before.size(); ++i)
        if (after[i] != before[i])
            return (testing::Message() << "cell " << i << ": \"" << before[i] << "\" came back \"" << after[i] << "\"")
                .GetString();
    return std::nullopt;
}

// Lists the setup, the texts that are not empty and the steps in order, enough to rebuild a
// failing trial by hand. All fields of a step are printed, also those its road does not use.
std::string Describe(const TTrial& t)
{
    testing::Message out;
    out << "fixed rows " << t.fixedRows << ", cols " << t.fixedCols << ", right cols " << t.fixedRightCols
        << ", footers " << t.fixedFooters << ", hidden column " << t.hidden << ", merged " << t.merged
        << ", unmark first " << t.unmarkFirst << "\n";
    for (size_t i = 0; i < t.texts.size(); ++i)
        if (!t.texts[i].empty())
            out << "  cell (" << i % Cols << ", " << i / Cols << ") \"" << t.texts[i] << "\"\n";
    for (const TStep& s : t.steps)
        out << "  " << (s.on ? "" : "Un") << (s.mark ? "Mark" : "Hilight") << "In" << RoadNames[s.road] << " col "
            << s.col << " row " << s.row << " fixed " << s.doFixed << " case " << s.doCase << " full " << s.fullText
            << " \"" << s.search << "\"" << (s.again ? " (again)" : "") << "\n";
    return out.GetString();
}

// Runs the seeds one after another and stops after three failing ones, since cutting down a trial
// runs it many times over. Only the first run of each seed gets the counts, so they describe the
// trials as drawn and not the shortened copies.
void RunSeeds(unsigned first, int seeds, int steps, TCounts* counts = nullptr)
{
    int failures = 0;
    for (unsigned seed = first; seed < first + static_cast<unsigned>(seeds) && failures < 3; ++seed) {
        TTrial t = Draw(seed, steps);
        if (!Fault(t, counts))
            continue;
        // Shorter: fewer steps, then fewer texts.
        for (bool cut = true; cut;) {
            cut = false;
            // Tries to leave out one step at a time. A copy that still fails replaces the trial,
            // and the search starts over from the first step, because a step needed before may now
            // be dispensable. Texts are tried only when no step can go. Each cut removes a step or
            // empties a text, so the loop ends.
            for (size_t i = 0; i < t.steps.size() && !cut; ++i) {
                TTrial shorter = t;
                // Take a step, its repeat and a third step. Without the first, the repeat has
                // nothing before it to equal, and its rightful change to the cells would be
                // reported as a fault. Its flag is therefore cleared.
                shorter.steps.erase(shorter.steps.begin() + static_cast<long>(i));
                // A repeat whose step went is one step more.
                if (i < shorter.steps.size())
                    shorter.steps[i].again = false;
                if (Fault(shorter)) {
                    t = shorter;
                    cut = true;
                }
            }
            for (size_t i = 0; i < t.texts.size() && !cut; ++i) {
                // Emptying a text that is already empty would leave the trial failing as before
                // and count as a cut, and the loop would never end.
                if (t.texts[i].empty())
                    continue;
                TTrial shorter = t;
                shorter.texts[i].clear();
                if (Fault(shorter)) {
                    t = shorter;
                    cut = true;
                }
            }
        }
        ++failures;
        // The trial is run again to get the message that fits the shortened version, which may
        // fail in another way than the drawn one. There is always a message, since only failing
        // copies are kept.
        ADD_FAILURE() << "seed " << seed << ": " << *Fault(t) << "\n" << Describe(t);
    }
}

} // namespace highlight_model

TEST(TextUtils, RandomHighlightsAndMarksComeOffAsTheCellsWere)
{
    highlight_model::RunSeeds(1, 100, 15);
}

// The long run, asked for by TAVELIN_HIGHLIGHT_MODEL (see above the model).
TEST(TextUtils, RandomHighlightsLongRun)
{
    const auto run = AskedLongRun("TAVELIN_HIGHLIGHT_MODEL", 2000, 40);
    if (!run)
        GTEST_SKIP() << "set TAVELIN_HIGHLIGHT_MODEL, e.g. 2000x40";
    highlight_model::TCounts counts;
    highlight_model::RunSeeds(run->first, run->seeds, run->steps, &counts);
    // The counts tell how much the run proves: steps that hardly ever change a cell would pass
    // without testing much.
    std::printf("%d seeds of %d steps from seed %u: %ld steps, %ld highlights and marks and %ld removals changed "
                "cells\n",
                run->seeds, run->steps, run->first, counts.steps, counts.changedOn, counts.changedOff);
}

TEST(TextUtils, TheSearchTextIsFoundAsTypedAndUnhighlightingRepaints)
{
    // The grid has to be shown, since the second half asks Windows which part of its window waits
    // to be painted.
    TShownGrid<> g(3, 3);
    g->SetCells(1, 1, L"R&D");
    g->SetCells(2, 1, L"plain");
    // As shown, not as an entity: "R&amp;D" occurs nowhere in the cell.
    g->HilightInCell(false, 1, 1, L"r&d");
    EXPECT_EQ(g->GetCells(1, 1), L"<HI>R&amp;D</HI>");

    const HWND wnd = g->GetHandle();
    // Paints what is pending and then clears the update region, so that anything found dirty below
    // comes from the call in between and not from setting the cells.
    UpdateWindow(wnd);
    ValidateRect(wnd, nullptr);
    // This cell has no highlight: its text stays the same, and yet the window must be asked to
    // repaint.
    g->UnHilightInCell(2, 1);
    EXPECT_EQ(g->GetCells(2, 1), L"plain");
    RECT dirty{};
    EXPECT_TRUE(GetUpdateRect(wnd, &dirty, FALSE)) << "written back, so repainted";
    g->UnHilightInCell(1, 1);
    EXPECT_EQ(g->GetCells(1, 1), L"R&D");
}

TEST(TextUtils, CheckerMarksAndCorrects)
{
    TFilledGrid<> g(3, 3);
    EXPECT_TRUE(g->CheckCells(0, 0, 2, 2)) << "no checker";
    const auto before = AllCells(g.grid);
    EXPECT_EQ(AllCells(g.grid), before);

    // The test owns the checker and lends it to the grid. It is destroyed before the grid, being
    // declared later, so it is taken out of the grid at the end of the test.
    TOwned<TSpellCheck> checker(New<TSpellCheck>(nullptr));
    g->SetCellChecker(checker.get());
    g->SetCells(1, 1, L"teh cat");
    g->SetCells(2, 2, L"teh dog");
    checker->SetUseMarkError(true);
    // False means that the checker changed some text. Each run calls StartCheck and StopCheck
    // once, not once for each cell.
    EXPECT_FALSE(g->CheckCells(1, 1, 2, 2));
    EXPECT_EQ(g->GetCells(1, 1), L"<e>teh</e> cat");
    EXPECT_EQ(g->GetCells(2, 1), CellName(2, 1));
    EXPECT_EQ(checker->started, 1);
    EXPECT_EQ(checker->stopped, 1);
    // Marks come off before the next check; correcting passes them.
    checker->SetUseMarkError(false);
    checker->SetUseCorrect(true);
    EXPECT_FALSE(g->CheckGrid(false));
    EXPECT_EQ(g->GetCells(1, 1), L"the cat");
    EXPECT_EQ(g->GetCells(2, 2), L"the dog");
    // Everything was corrected in the run before, so this one finds nothing to change and returns
    // true.
    EXPECT_TRUE(g->CheckGrid(false));
    // A dialog result other than OK ends the run.
    g->SetCells(1, 1, L"teh");
    g->SetCells(2, 2, L"teh");
    // Cell (1, 1) is checked first and still corrected, while (2, 2) comes after the cancel and
    // keeps its "teh".
    checker->stopAfterFirst = true;
    g->CheckGrid(false);
    EXPECT_EQ(g->GetCells(1, 1), L"the");
    EXPECT_EQ(g->GetCells(2, 2), L"teh");
    g->SetCellChecker(nullptr);
}

TEST(TextUtils, FillsAndDistinctValues)
{
    TFilledGrid<> g(3, 2);
    // Each cell gets its own "column:row", and true includes the fixed cells.
    g->LinearFill(true);
    EXPECT_EQ(AllCells(g.grid), (std::vector<String>{L"0:0", L"1:0", L"2:0", L"0:1", L"1:1", L"2:1"}));
    g->FormatFill(false, L"%d/%d");
    EXPECT_EQ(g->GetCells(1, 1), L"1/1");
    EXPECT_EQ(g->GetCells(0, 1), L"0:1") << "fixed cells stay";
    const auto before = AllCells(g.grid);
    // The format asks for strings but is given numbers, and so it throws. The comparison after it
    // shows that no cell had been written by then.
    EXPECT_THROW(g->FormatFill(true, L"%s and %s"), EConvertError);
    EXPECT_EQ(AllCells(g.grid), before);
    // The number is an upper bound that is itself left out: 3 gives 0, 1 or 2. A bound of 0 must
    // give "0" everywhere and not divide by zero.
    g->RandomFill(true, 0);
    EXPECT_EQ(AllCells(g.grid), std::vector<String>(6, L"0"));
    g->RandomFill(true, 3);
    for (const String& text : AllCells(g.grid))
        EXPECT_TRUE(text == L"0" || text == L"1" || text == L"2") << text;
    g->TextFill(false, L"t");
    EXPECT_EQ(g->GetCells(2, 1), L"t");

    TFilledGrid<> d(2, 5);
    // Row 0 is the fixed header and takes no part. Ignoring case, "b", "A", "a", "B" come down to
    // two values, sorted, each in the spelling that occurs first: "A,b". Respecting case, all four
    // remain.
    for (int r = 1; r < 5; ++r)
        d->SetCells(1, r, std::vector<String>{L"b", L"A", L"a", L"B"}[r - 1]);
    // The caller owns the list that is returned, and the reset below frees the first one before
    // keeping the second.
    TOwned<TStrings> values(d->DistinctValues(1, false));
    EXPECT_EQ(values->GetCommaText(), L"A,b");
    values.reset(d->DistinctValues(1, true));
    EXPECT_EQ(values->Count(), 4);
}

TEST(TextUtils, RichTextRoundTrip)
{
    TShownGrid<> g(3, 3);
    // Owned by the form, which frees it, so it needs no TOwned.
    auto* rich = New<TRichEdit>(g.form);
    rich->SetParent(g.form);
    rich->SetBounds(0, 310, 300, 60);
    g->SetCells(1, 1, L"{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0 Hello \\b bold\\b0  world\\par}");
    g->CellToRich(1, 1, rich);
    // Trimmed because the paragraph mark in the RTF leaves a line break at the end.
    EXPECT_EQ(Trim(rich->GetLines()->GetText()), L"Hello bold world");
    g->RichToCell(2, 2, rich);
    const String saved = g->GetCells(2, 2);
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(saved.rfind(L"{\\rtf", 0), 0u) << "saved as RTF";
    EXPECT_NE(saved.find(L"\\b"), String::npos) << "bold kept";
    // The saved text loads back to the same content.
    rich->Clear();
    g->CellToRich(2, 2, rich);
    EXPECT_EQ(Trim(rich->GetLines()->GetText()), L"Hello bold world");
    // An empty cell empties the rich edit.
    g->SetCells(0, 2, L"");
    g->CellToRich(0, 2, rich);
    EXPECT_EQ(rich->GetLines()->GetText(), L"");
}

// Which cells each bulk operation visits, on a grid with every kind of edge:
// six real columns, real column 4 hidden (five shown), one fixed column on
// each side, five rows of which the first is fixed and the last a footer.
TEST(TextUtils, EachBulkOperationVisitsItsOwnRange)
{
    // Both ends are included, and columns are real ones, counted with the hidden column. For
    // example, {2, 2, 1, 3} is column 2 in rows 1 to 3, without the fixed row 0 and the footer in
    // row 4.
    struct TRange {
        int left, right, top, bottom; // real columns, rows
    };
    struct RangeCase {
        const char* name;
        // Has to be a text that the operation changes, because a change is the only sign of a
        // visit: a plain "x" for highlights, marks, checks and fills, and a tagged one for the
        // removals.
        const wchar_t* before; // every cell's text first
        std::function<void(TAdvStringGrid*)> act;
        TRange visited;
    };
    // The ranges differ between operations and are pinned one by one. Without fixed cells,
    // HilightInGrid reaches the hidden column 4 while MarkInGrid ends at 3; with them,
    // UnHilightInRow goes on to column 5 while HilightInRow ends at 4. Do not assume that one row
    // follows from another.
    const RangeCase cases[] = {
        {"HilightInCol fixed", L"x", [](auto* g) { g->HilightInCol(true, false, 2, L"x"); }, {2, 2, 0, 4}},
        {"HilightInCol", L"x", [](auto* g) { g->HilightInCol(false, false, 2, L"x"); }, {2, 2, 1, 3}},
        {"HilightInRow fixed", L"x", [](auto* g) { g->HilightInRow(true, false, 2, L"x"); }, {0, 4, 2, 2}},
        {"HilightInRow", L"x", [](auto* g) { g->HilightInRow(false, false, 2, L"x"); }, {1, 3, 2, 2}},
        {"HilightInGrid fixed", L"x", [](auto* g) { g->HilightInGrid(true, false, L"x"); }, {0, 4, 0, 4}},
        {"HilightInGrid", L"x", [](auto* g) { g->HilightInGrid(false, false, L"x"); }, {1, 4, 1, 3}},
        {"MarkInCol", L"x", [](auto* g) { g->MarkInCol(false, false, 2, L"x"); }, {2, 2, 1, 3}},
        {"MarkInRow fixed", L"x", [](auto* g) { g->MarkInRow(true, false, 2, L"x"); }, {0, 4, 2, 2}},
        {"MarkInGrid fixed", L"x", [](auto* g) { g->MarkInGrid(true, false, L"x"); }, {0, 4, 0, 4}},
        {"MarkInGrid", L"x", [](auto* g) { g->MarkInGrid(false, false, L"x"); }, {1, 3, 1, 3}},
        {"UnHilightInCol", L"<HI>x</HI>", [](auto* g) { g->UnHilightInCol(false, 2); }, {2, 2, 1, 3}},
        {"UnHilightInRow fixed", L"<HI>x</HI>", [](auto* g) { g->UnHilightInRow(true, 2); }, {0, 5, 2, 2}},
        {"UnHilightInRow", L"<HI>x</HI>", [](auto* g) { g->UnHilightInRow(false, 2); }, {1, 4, 2, 2}},
        {"UnHilightInGrid", L"<HI>x</HI>", [](auto* g) { g->UnHilightInGrid(false); }, {1, 4, 1, 3}},
        {"UnMarkInGrid fixed", L"<e>x</e>", [](auto* g) { g->UnMarkInGrid(true); }, {0, 5, 0, 4}},
        {"UnMarkInCol fixed", L"<e>x</e>", [](auto* g) { g->UnMarkInCol(true, 3); }, {3, 3, 0, 4}},
        {"CheckCol", L"x", [](auto* g) { g->CheckCol(false, 2); }, {2, 2, 1, 3}},
        {"CheckRow fixed", L"x", [](auto* g) { g->CheckRow(true, 2); }, {0, 4, 2, 2}},
        {"CheckRow", L"x", [](auto* g) { g->CheckRow(false, 2); }, {1, 3, 2, 2}},
        {"CheckGrid", L"x", [](auto* g) { g->CheckGrid(false); }, {1, 3, 1, 3}},
        {"TextFill", L"x", [](auto* g) { g->TextFill(false, L"y"); }, {1, 3, 1, 3}},
    };
    // A checker that turns every "x" it is shown into "y".
    class TRenamer : public TAdvStringGridCheck {
    public:
        using TAdvStringGridCheck::TAdvStringGridCheck;
        String Correct(int, int, const String& s) override { return s == L"x" ? L"y" : s; }
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFilledGrid<> g(6, 5);
        TOwned<TRenamer> checker(New<TRenamer>(nullptr));
        // Without this the checker's Correct is not used, and the Check cases would change
        // nothing. The other cases do not depend on the checker.
        checker->SetUseCorrect(true);
        g->SetCellChecker(checker.get());
        // Filled while no column is hidden, so col is the real column here as in the comparison
        // below.
        for (int r = 0; r < 5; ++r)
            for (int col = 0; col < 6; ++col)
                g->SetCells(col, r, c.before);
        g->SetFixedRightCols(1);
        g->SetFixedFooters(1);
        g->HideColumn(4);
        // Shown columns only: six less the hidden one. If this fails the ranges below mean
        // nothing, so the test stops here.
        ASSERT_EQ(g->GetColCount(), 5);
        c.act(g.grid);
        for (int r = 0; r < 5; ++r)
            for (int col = 0; col < 6; ++col) {
                const bool inside = col >= c.visited.left && col <= c.visited.right && r >= c.visited.top &&
                                    r <= c.visited.bottom;
                // Checks both directions: a cell inside the range that stayed the same fails, and
                // so does a cell outside it that changed.
                EXPECT_EQ(g->GetRawCell(col, r) != c.before, inside) << "real column " << col << ", row " << r;
            }
        g->SetCellChecker(nullptr);
    }
}

// With GotoCell the checker sees each cell as the current one, row by row,
// and the current cell it started from comes back; without, it stays put.
// The distinct values of a column leave out fixed rows and footers.
TEST(TextUtils, TheCheckerWalksTheCurrentCellAndPutsItBack)
{
    // Changes no text, so the check returns true, and records for each call which cell was checked
    // and where the current cell stood. Its grid must be set before the check, since Correct reads
    // the position from it.
    class TWalker : public TAdvStringGridCheck {
    public:
        using TAdvStringGridCheck::TAdvStringGridCheck;
        TAdvStringGrid* grid = nullptr;
        std::vector<std::pair<TPoint, TPoint>> seen; // the cell checked, the current cell then
        String Correct(int ACol, int ARow, const String& s) override
        {
            seen.push_back({TPoint(ACol, ARow), TPoint(grid->GetCol(), grid->GetRow())});
            return s;
        }
    };
    for (const bool gotoCell : {false, true}) {
        SCOPED_TRACE(gotoCell ? "GotoCell" : "staying");
        TShownGrid<> g(4, 5);
        TOwned<TWalker> checker(New<TWalker>(nullptr));
        checker->grid = g.grid;
        checker->SetUseCorrect(true);
        checker->SetGotoCell(gotoCell);
        g->SetCellChecker(checker.get());
        // The current cell starts at (3, 4), outside the checked block, so any move shows in the
        // record and a failure to go back shows in the final position.
        g->SetCol(3);
        g->SetRow(4);
        EXPECT_TRUE(g->CheckCells(1, 1, 2, 2));
        std::vector<std::pair<TPoint, TPoint>> expected;
        for (const TPoint at : {TPoint(1, 1), TPoint(2, 1), TPoint(1, 2), TPoint(2, 2)})
            expected.push_back({at, gotoCell ? at : TPoint(3, 4)});
        EXPECT_EQ(checker->seen, expected);
        EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), TPoint(3, 4));
        g->SetCellChecker(nullptr);
    }

    TFilledGrid<> d(2, 6);
    d->SetFixedFooters(1);
    // Row 0 is fixed and row 5 is a footer, so "head" and "sum" drop out. The rows between hold
    // "b", "a", "b", "c", which gives "a,b,c".
    for (int r = 0; r < 6; ++r)
        d->SetCells(1, r, std::vector<String>{L"head", L"b", L"a", L"b", L"c", L"sum"}[r]);
    TOwned<TStrings> values(d->DistinctValues(1, true));
    EXPECT_EQ(values->GetCommaText(), L"a,b,c");
}
