// Plain text, entities and search highlights of marked-up text.
#include <gtest/gtest.h>

#include "HTMLUtils.h"
#include <iterator>
#include <optional>
#include <random>
#include <vector>
#include <utility>

namespace {

struct TextCase {
    const wchar_t* Input;
    const wchar_t* Grid;
    const wchar_t* Panel;
};

const TextCase PlainTextCases[] = {
    {L"a<b>b</b><br>c", L"ab\r\nc", L"ab\r\nc"},
    {L"x > 1 <i>y</i>", L"x > 1 y", L"x > 1 y"},
    {L"abc<def", L"abc<def", L"abc<def"},
    {L"a<Z>secret</Z>b", L"asecretb", L"ab"},
    {L"a<z>secret</z>b<z>more", L"asecretbmore", L"abmore"},
    {L"one<HR>two<Br>three<BR x>four", L"one\r\ntwo\r\nthreefour", L"one\r\ntwo\r\nthreefour"},
    {L"&amp;<font color=\"clRed\">red</font>", L"&amp;red", L"&amp;red"},
};

TEST(HTMLToText, GridAndPanelFlavours)
{
    for (const auto& c : PlainTextCases) {
        EXPECT_EQ(GridHTMLToText(c.Input), c.Grid) << c.Input;
        EXPECT_EQ(PanelHTMLToText(c.Input), c.Panel) << c.Input;
    }
}

TEST(HTMLToText, StripTagsStopsAtAStrayClosingBracket)
{
    EXPECT_EQ(StripHTMLTags(L"<b>bold</b> & <i>it</i>"), L"bold & it");
    EXPECT_EQ(StripHTMLTags(L"a > b <i>c</i>"), L"a > b <i>c</i>");
    EXPECT_EQ(StripHTMLTags(L"a<b>c<d"), L"ac<d");
    EXPECT_EQ(StripHTMLTags(L"<br>"), L"");
}

TEST(HTMLEntities, EncodeAndDecodeRoundTrip)
{
    const String plain = L"a<b & \"c\"";
    const String encoded = EncodeHTMLEntities(plain, false);
    EXPECT_EQ(encoded, L"a&lt;b &amp; &quot;c&quot;");
    EXPECT_EQ(DecodeHTMLEntities(encoded, false), plain);

    const String accented = L"caf\u00E9 \u20AC5 \u00ABx\u00BB \u00C5";
    EXPECT_EQ(EncodeHTMLEntities(accented, true), L"caf&eacute; &euro;5 &laquo;x&raquo; &Aring;");
    EXPECT_EQ(EncodeHTMLEntities(accented, false), accented);
    EXPECT_EQ(DecodeHTMLEntities(EncodeHTMLEntities(accented, true), true), accented);
    // The named characters keep their letter case; basic decoding leaves them.
    EXPECT_EQ(DecodeHTMLEntities(L"&Eacute;&eacute;&EACUTE;", true), L"\u00C9\u00E9&EACUTE;");
    EXPECT_EQ(DecodeHTMLEntities(L"&eacute;", false), L"&eacute;");
}

TEST(HTMLEntities, DecodingRunsOneKindAfterTheOther)
{
    EXPECT_EQ(DecodeHTMLEntities(L"&amp;lt;", false), L"&lt;");
    // What an entity decodes to is not decoded again.
    EXPECT_EQ(DecodeHTMLEntities(L"&amp;quot;&amp;amp;", false), L"&quot;&amp;");
    EXPECT_EQ(DecodeHTMLEntities(L"&amp;eacute;", true), L"&eacute;");
    EXPECT_EQ(DecodeHTMLEntities(L"&LT;", false), L"&LT;");
}

// Each ampersand is encoded in one step: a "*amp;" in the text is text and
// comes back from decoding as it was.
TEST(HTMLEntities, AStarAmpInTheTextStaysText)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"*amp;", L"*amp;"},
        {L"*amp; & *amp;", L"*amp; &amp; *amp;"},
        {L"x*amp;y abc", L"x*amp;y abc"},
        {L"**amp;;", L"**amp;;"},
        {L"<*amp;>", L"&lt;*amp;&gt;"},
        {L"&amp;", L"&amp;amp;"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::Message() << "case " << i);
        for (bool all : {false, true}) {
            EXPECT_EQ(EncodeHTMLEntities(cases[i].first, all), cases[i].second);
            EXPECT_EQ(DecodeHTMLEntities(EncodeHTMLEntities(cases[i].first, all), all), cases[i].first);
        }
    }
}

TEST(HTMLEntities, SpacesBecomeNonBreaking)
{
    EXPECT_EQ(SpacesToNbsp(L" a b "), L"&nbsp;a&nbsp;b&nbsp;");
}

struct HighlightCase {
    const wchar_t* Text;
    const wchar_t* Search;
    bool DoCase;
    bool FullText;
    const wchar_t* Expected;
};

const HighlightCase HighlightCases[] = {
    {L"abc", L"b", false, false, L"a<HI>b</HI>c"},
    {L"abc", L"B", true, false, L"abc"},
    {L"abcb", L"B", false, false, L"a<HI>b</HI>c<HI>b</HI>"},
    {L"a<b c", L"b", false, false, L"a&lt;<HI>b</HI> c"},
    {L"a<b c", L"zz", false, false, L"a<b c"},
    {L"<b>abc</b>", L"bc", false, false, L"<b>a<HI>bc</HI></b>"},
    {L"<b>abc</b>", L"ab", false, false, L"<b><HI>ab</HI>c</b>"},
    {L"<i>a</i>b<i>c</i>", L"ABC", false, false, L"<i><HI>a</i>b<i>c</HI></i>"},
    {L"x&amp;y</b>", L"&y", false, false, L"x<HI>&amp;y</HI></b>"},
    {L"<font color=\"clRed\">ab</font>cd</b>", L"bc", false, false,
     L"<font color=\"clRed\">a<HI>b</font></HI><HI>c</HI>d</b>"},
    {L"\u00E9t\u00E9 <b>\u00E9</b>", L"\u00C9", false, false,
     L"<HI>\u00E9</HI>t<HI>\u00E9</HI> <b><HI>\u00E9</HI></b>"},
    {L"abc", L"ABC", false, true, L"<HI>abc</HI>"},
    {L"a&b", L"A&B", false, true, L"<HI>a&amp;b</HI>"},
    {L"<b>ab</b>", L"ab", false, true, L"<HI><b>ab</b></HI>"},
    {L"abc", L"ab", false, true, L"abc"},
    {L"a<hi>b</HI>c", L"c", false, false, L"ab<HI>c</HI>"},
    {L"abc", L"", false, false, L"abc"},
};

TEST(HTMLHighlight, WrapsEveryVisibleMatch)
{
    for (const auto& c : HighlightCases)
        EXPECT_EQ(HighlightHTMLText(c.Text, c.Search, L"hi", c.DoCase, c.FullText), c.Expected)
            << c.Text << " / " << c.Search;
}

TEST(HTMLHighlight, UnhighlightGivesTheTextBack)
{
    EXPECT_EQ(UnhighlightHTMLText(L"a<HI>b</HI>c", L"hi"), L"abc");
    EXPECT_EQ(UnhighlightHTMLText(L"<b>a<hi>bc</Hi></b>", L"HI"), L"<b>abc</b>");
    // A plain text highlighted with encoded pieces gets its characters back.
    for (const wchar_t* text : {L"a<b & c>", L"x \"b\" z"}) {
        const String marked = HighlightHTMLText(text, L"b", L"e", false, false);
        EXPECT_NE(marked.find(L"<E>b</E>"), String::npos) << marked;
        EXPECT_EQ(UnhighlightHTMLText(marked, L"e"), text);
    }
}

// Every character the encoder writes as an entity, as the user would type
// it: the four of markup and the 51 named ones.
const wchar_t EncodedCharacters[] =
    L"&\"<>"
    L"\u00E9\u00E8\u00EB\u00EA\u00F3\u00F2\u00F6\u00F4\u00ED\u00EC\u00EF\u00EE\u00FA\u00F9\u00FC\u00FB"
    L"\u00E1\u00E0\u00E4\u00E2\u00C9\u00C8\u00CB\u00CA\u00D3\u00D2\u00D6\u00D4\u00CD\u00CC\u00CF\u00CE"
    L"\u00DA\u00D9\u00DC\u00DB\u00C1\u00C0\u00C4\u00C2\u00E7\u00C7\u00F8\u00D8\u00E5\u00C5\u00A9\u00AE"
    L"\u20AC\u00AB\u00BB";

// A plain text highlighted whole carries its characters as entities; taking
// the highlight off gives the text back as the user wrote it, entity names
// the text holds as text included.
TEST(HTMLHighlight, AWholeTextHighlightComesOffAsTheTextWas)
{
    EXPECT_EQ(HighlightHTMLText(L"caf\u00E9 abc", L"CAF\u00C9 ABC", L"hi", false, true),
              L"<HI>caf&eacute; abc</HI>");
    std::vector<String> texts = {
        L"caf\u00E9 abc",
        L"\u00A9 2024",
        L"\u20AC 5",
        L"\u00AB quoted \u00BB",
        L"\u00C5ngstr\u00F6m & \u00D8re",
        L"caf&eacute; abc",       // an entity name typed as text
        L"say &quot;hi&quot;",
        L"AT&amp;T &copy &euro",
        L"&amp;eacute; &lt;b&gt;",
        L"a<b & \"c\" > d",
        L"x*amp;\u00E9",
        EncodedCharacters,
    };
    for (const wchar_t* c = EncodedCharacters; *c; ++c)
        texts.push_back(String(L"a") + *c + L"b");
    for (const String& text : texts)
        for (const auto& [tag, opening] : {std::pair{L"hi", L"<HI>"}, std::pair{L"e", L"<E>"}}) {
            SCOPED_TRACE(testing::Message() << "tag " << tag << ": " << text);
            const String whole = HighlightHTMLText(text, text, tag, true, true);
            EXPECT_EQ(whole.find(opening), 0u) << "highlighted whole: " << whole;
            EXPECT_EQ(UnhighlightHTMLText(whole, tag), text) << whole;
            const String part = HighlightHTMLText(text, text.substr(1, 1), tag, true, false);
            EXPECT_NE(part, text) << "highlighted in part";
            EXPECT_EQ(UnhighlightHTMLText(part, tag), text) << part;
        }
}

// A highlight applied again before the first comes off gives what the
// first gave, and taking it off then gives the text back: the earlier
// highlight's entities go with its tags, instead of staying as text to be
// encoded once more. Plain texts with characters the highlight encodes,
// texts without any and marked-up texts, highlighted whole or in part.
TEST(HTMLHighlight, AHighlightAppliedAgainComesOffAsTheTextWas)
{
    EXPECT_EQ(HighlightHTMLText(L"<HI>caf&eacute;</HI>", L"caf\u00E9", L"hi", false, true),
              L"<HI>caf&eacute;</HI>");
    EXPECT_EQ(HighlightHTMLText(L"a&amp;<HI>b</HI>", L"&", L"hi", false, false), L"a<HI>&amp;</HI>b");
    const String texts[] = {
        L"caf\u00E9",
        L"a&b",
        L"a<b",
        L"x > y",
        L"say \"so\"",
        L"\u00A9 2024",
        L"\u20AC 5 & more",
        L"\u00AB quoted \u00BB",
        L"\u00C5ngstr\u00F6m & \u00D8re",
        L"caf&eacute; as typed",
        L"AT&amp;T",
        L"&lt;b&gt;",
        L"x*amp;\u00E9",
        L"a<b>",
        L"plain words",
        L"<b>bold</b> & \u00E9",
    };
    for (const String& text : texts)
        for (const wchar_t* tag : {L"hi", L"e"}) {
            SCOPED_TRACE(testing::Message() << "tag " << tag << ": " << text);
            const String whole = HighlightHTMLText(text, text, tag, true, true);
            const String wholeAgain = HighlightHTMLText(whole, text, tag, true, true);
            EXPECT_EQ(wholeAgain, whole);
            EXPECT_EQ(UnhighlightHTMLText(wholeAgain, tag), text) << wholeAgain;
            // In part: the first character, then the last, then the first again.
            const String first = text.substr(0, 1), last = text.substr(text.size() - 1);
            const String once = HighlightHTMLText(text, first, tag, true, false);
            const String twice = HighlightHTMLText(once, last, tag, true, false);
            EXPECT_EQ(twice, HighlightHTMLText(text, last, tag, true, false));
            EXPECT_EQ(UnhighlightHTMLText(twice, tag), text) << twice;
            const String thrice = HighlightHTMLText(twice, first, tag, true, false);
            EXPECT_EQ(thrice, once);
            EXPECT_EQ(UnhighlightHTMLText(thrice, tag), text) << thrice;
        }
}

// Random texts of letters, named and markup characters, entity names and
// tags, highlighted in part or whole with either tag, come back as they
// were. A failing text is cut down token by token to the shortest that
// still fails.
TEST(HTMLHighlight, RandomTextsComeBackFromAHighlight)
{
    const std::vector<String> tokens = {
        L"a", L"B", L" ", L"\u00E9", L"\u00C9", L"\u00A9", L"\u20AC", L"\u00AB", L"\u00BB", L"\u00C5",
        L"&", L"\"", L"<", L">", L";", L"&eacute;", L"&amp;", L"&quot;", L"&lt;", L"*amp;",
        L"<b>", L"</b>", L"<font color=\"clRed\">", L"</FONT>", L"<br>",
    };
    struct Trial {
        std::vector<int> text; // token numbers
        std::size_t from, length;
        bool whole, fullText, doCase, markTag;
    };
    const auto join = [&tokens](const std::vector<int>& numbers) {
        String text;
        for (int n : numbers)
            text += tokens[n];
        return text;
    };
    // The text after a highlight and its removal, or nothing when it came back.
    const auto fault = [&join](const Trial& t) -> std::optional<String> {
        const String text = join(t.text);
        const bool markup = text.find(L"</") != String::npos;
        const String visible = markup ? DecodeHTMLEntities(StripHTMLTags(text), true) : text;
        String search = t.whole ? visible : visible.substr(std::min(t.from, visible.size()), t.length);
        if (!t.doCase)
            for (wchar_t& c : search)
                c = c == L'a' ? L'A' : c == L'B' ? L'b' : c;
        const wchar_t* tag = t.markTag ? L"e" : L"hi";
        const String back = UnhighlightHTMLText(HighlightHTMLText(text, search, tag, t.doCase, t.fullText), tag);
        if (back == text)
            return std::nullopt;
        return back;
    };
    std::mt19937 random(7291);
    int failures = 0;
    for (int round = 0; round < 20000 && failures < 3; ++round) {
        Trial t;
        t.text.resize(random() % 12);
        for (int& n : t.text)
            n = int(random() % tokens.size());
        t.from = random() % 8;
        t.length = 1 + random() % 4;
        t.whole = random() % 2;
        t.fullText = random() % 2;
        t.doCase = random() % 2;
        t.markTag = random() % 2;
        if (!fault(t))
            continue;
        for (bool cut = true; cut;) {
            cut = false;
            for (std::size_t i = 0; i < t.text.size() && !cut; ++i) {
                Trial shorter = t;
                shorter.text.erase(shorter.text.begin() + static_cast<long>(i));
                if (fault(shorter)) {
                    t = shorter;
                    cut = true;
                }
            }
        }
        ++failures;
        ADD_FAILURE() << "round " << round << ": \"" << join(t.text) << "\" came back \"" << *fault(t)
                      << "\" (whole " << t.whole << ", from " << t.from << ", length " << t.length
                      << ", full text " << t.fullText << ", case " << t.doCase << ", mark " << t.markTag << ")";
    }
}

} // namespace
