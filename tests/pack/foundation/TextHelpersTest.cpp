// The shared text routines: characters, strings, line breaks, addresses,
// cell references and dates, and the clipboard's HTML block read back the
// way a receiving program reads it.
#include "AdvUtil.h"
#include "Classes.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Sets the global separators for one scope. The member initialiser copies the whole of
// FormatSettings before the constructor body changes it, and the destructor puts the copy back,
// also when a failed ASSERT leaves the test early.
struct TSeparators {
    TFormatSettings saved = FormatSettings;
    TSeparators(wchar_t decimal, wchar_t thousand, wchar_t date = L'/', wchar_t time = L':')
    {
        FormatSettings.DecimalSeparator = decimal;
        FormatSettings.ThousandSeparator = thousand;
        FormatSettings.DateSeparator = date;
        FormatSettings.TimeSeparator = time;
    }
    ~TSeparators() { FormatSettings = saved; }
};

} // namespace

TEST(TextHelpers, CharacterClassesFollowTheLocaleSeparators)
{
    // The decimal comma and thousand dot are the reverse of the English setting, so a routine with
    // fixed separators shows up in the table.
    const TSeparators locale(L',', L'.');
    // Some columns follow the locale and one does not. The comma is the decimal separator here and
    // passes as float text, yet the syntax column refuses it and takes the dot. Digits are not
    // only 0 to 9: U+0663, an Arabic-Indic three, counts in the same columns as 7.
    struct Case {
        wchar_t ch;
        bool number, floatText, signedFloat, syntax, editKey, wordBreak;
    } cases[] = {
        {L'7', true, true, true, true, true, false},       {L'\x0663', true, true, true, true, true, false},
        {L',', false, true, true, false, true, true},      {L'.', false, true, true, true, true, true},
        {L'e', false, true, true, true, false, false},     {L'+', false, false, true, true, false, false},
        {L'-', false, false, true, true, true, true},       {L' ', false, false, false, false, false, true},
        {L'\'', false, false, false, false, false, true},   {wchar_t(8), false, false, false, false, true, false},
        {wchar_t(27), false, false, false, false, true, false}, {L'x', false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "character " << int(c.ch));
        EXPECT_EQ(IsNumberChar(c.ch), c.number);
        EXPECT_EQ(IsNumericChar(c.ch), c.number);
        // Has no column of its own, because it differs from the number column by the minus sign
        // alone.
        EXPECT_EQ(IsNumberOrMinusChar(c.ch), c.number || c.ch == L'-');
        EXPECT_EQ(IsFloatTextChar(c.ch), c.floatText);
        EXPECT_EQ(IsSignedFloatChar(c.ch), c.signedFloat);
        EXPECT_EQ(IsNumberSyntaxChar(c.ch), c.syntax);
        EXPECT_EQ(IsNumericEditKey(c.ch), c.editKey);
        EXPECT_EQ(IsWordBreakChar(c.ch), c.wordBreak);
    }
    EXPECT_EQ(GetDecimalSeparatorChar(), L',');
    EXPECT_EQ(GetThousandSeparatorChar(), L'.');
}

TEST(TextHelpers, IntegersAndPositions)
{
    EXPECT_EQ(ClampInt(5, 0, 3), 3);
    EXPECT_EQ(ClampInt(-5, 0, 3), 0);
    EXPECT_EQ(ClampInt(2, 0, 3), 2);
    EXPECT_EQ(IntMax(2, 3), 3);
    EXPECT_EQ(IntMin(2, 3), 2);
    // The right and bottom edges belong to the rectangle, so 3, 3 is inside and 4 is the first
    // coordinate outside. A Windows RECT would leave those edges out.
    EXPECT_TRUE(CellInGridRect(TRect(1, 1, 3, 3), 3, 3));
    EXPECT_FALSE(CellInGridRect(TRect(1, 1, 3, 3), 4, 1));

    // A value no search here can return, so the next check can tell an untouched variable from one
    // set to 0.
    int pos = 99;
    EXPECT_EQ(FindCharPos(L'z', L"abc", pos), 0);
    EXPECT_EQ(pos, 99) << "untouched when absent";
    // Positions count from 1 and the first match wins, so b in abcb is found at 2 and not at 4.
    // The result and the output parameter agree.
    EXPECT_EQ(FindCharPos(L'b', L"abcb", pos), 2);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(FindSubstrPos(L"cb", L"abcb", pos), 3);
    // Only the second text is raised to upper case. The sought text must therefore be in upper
    // case already: X is found in x, but x is not found even in X.
    EXPECT_EQ(PosInUpperCase(L"\x0416X", L"a\x0436x"), 2);
    EXPECT_EQ(PosInUpperCase(L"x", L"X"), 0) << "the searched text is taken as given";
    EXPECT_EQ(CountCharOccurrences(L'a', L';', L"a;a;b"), 2);
}

TEST(TextHelpers, SingleQuotesAmongDoubledOnes)
{
    // Quotes are paired from the left and a pair does not count. In three quotes followed by x the
    // first two form a pair and the third is single, at position 3. A pair at the very end behaves
    // differently from one inside: a""b has no single quote, while a"" reports its last quote at
    // 3.
    struct Case {
        const wchar_t* text;
        int first, count;
    } cases[] = {
        {L"a\"b", 2, 1},        {L"a\"\"b", 0, 0},     {L"\"\"\"x", 3, 1},    {L"ab\"", 3, 1},
        {L"\"a\",\"b\"", 1, 4}, {L"a\"\"", 3, 1},      {L"", 0, 0},
    };
    for (const Case& c : cases) {
        int pos = -1;
        EXPECT_EQ(FindSingleChar(L'"', c.text, pos), c.first) << testing::PrintToString(String(c.text));
        EXPECT_EQ(CountSingleChars(L'"', c.text), c.count) << testing::PrintToString(String(c.text));
    }
}

// Counting is searching again after each position found, over every text of
// quotes and letters up to twelve long.
TEST(TextHelpers, CountingSingleQuotesIsSearchingAgain)
{
    // Covers 1 + 2 + 4 and so on up to 4096, in all 8191 texts. Bit i of the counter decides
    // whether character i is a quote or a letter.
    for (int length = 0; length <= 12; ++length)
        for (unsigned bits = 0; bits < (1u << length); ++bits) {
            String text;
            for (int i = 0; i < length; ++i)
                text += (bits >> i) & 1 ? L'"' : L'a';
            String rest = text;
            int searched = 0, pos = 0;
            while (FindSingleChar(L'"', rest, pos) > 0) {
                ++searched;
                // The position counts from 1, so erasing that many characters removes everything
                // up to and including the quote found. In a"b the quote is at 2 and b remains. At
                // least one character goes each time, so the loop ends.
                rest.erase(0, static_cast<std::size_t>(pos));
            }
            ASSERT_EQ(CountSingleChars(L'"', text), searched) << testing::PrintToString(text);
        }
}

TEST(TextHelpers, ListsTokensAndQuotes)
{
    TOwned<TStringList> list(New<TStringList>());
    // Each separator ends a part, so three separators give four parts: a, an empty one, b and an
    // empty one.
    SplitStringToList(L';', L"a;;b;", list.get());
    ASSERT_EQ(list->Count(), 4);
    EXPECT_EQ(list->Get(1), L"");
    EXPECT_EQ(list->Get(3), L"") << "the empty last part is kept";
    // The parts are joined with nothing between them, so this does not undo the split.
    EXPECT_EQ(ConcatStrings(list.get()), L"ab");

    String s = L"one,two";
    // Takes the token and its separator off the front of the text. When no separator is left it
    // returns an empty string and leaves the text alone, so a caller walking a list must take the
    // last part from the remaining text.
    EXPECT_EQ(ExtractToken(s, L','), L"one");
    EXPECT_EQ(s, L"two");
    EXPECT_EQ(ExtractToken(s, L','), L"");
    EXPECT_EQ(s, L"two");

    EXPECT_EQ(DoubleQuoteChars(L"a\"b\""), L"a\"\"b\"\"");
    // Pairs are reduced from the left. The three quotes before c are one pair, which becomes one
    // quote, and a single one that stays, so two remain.
    EXPECT_EQ(UndoubleChar(L'"', L"a\"\"b\"\"\"c"), L"a\"b\"\"c");
    String password = L"secret";
    FillStringChars(password, L'*');
    EXPECT_EQ(password, L"******");
}

TEST(TextHelpers, NamesAreCapitalisedAsNames)
{
    // Capitals come after a blank, an apostrophe, a hyphen and a leading Mc, and the other letters
    // become small, as in JOHN to John. Roman numerals are the exception: III stays in capitals,
    // and a lone i after a name is raised.
    struct Case {
        const wchar_t* text;
        const wchar_t* name;
    } cases[] = {
        {L"mcdonald", L"McDonald"},           {L"JOHN SMITH III", L"John Smith III"},
        {L"o'brien-smith", L"O'Brien-Smith"}, {L"ann mcbride", L"Ann McBride"},
        {L"louis i", L"Louis I"},             {L"\x0438\x0432\x0430\x043D", L"\x0418\x0432\x0430\x043D"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CapitalizeName(c.text), c.name) << testing::PrintToString(String(c.text));
}

TEST(TextHelpers, DiacriticsGoFromTextsOfAnyLength)
{
    // The literal is split before the last e because a hexadecimal escape takes every hexadecimal
    // digit that follows. Written in one piece, the e would become part of the character code.
    EXPECT_EQ(RemoveDiacritics(L"Cr\x00E8me br\x00FBl\x00E9" L"e"), L"Creme brulee");
    EXPECT_EQ(RemoveDiacritics(L""), L"");
    // Long texts are not cut: the accents at the far end go too.
    const String longText = String(600, L'x') + L"\x00E9\x00E0";
    EXPECT_EQ(RemoveDiacritics(longText), String(600, L'x') + L"ea");
}

// An OEM text's characters are its OEM bytes read in the system code page,
// so that a file written in that code page holds the OEM bytes.
TEST(TextHelpers, OEMTextRoundTrips)
{
    // Split for the same reason as above: the e after the sharp s would otherwise be read as part
    // of the escape.
    const String text = L"Stra\x00DF" L"e \x00E4";
    const String oem = StringToOEM(text);
    EXPECT_EQ(WideToAnsi(oem, CP_ACP), WideToAnsi(text, CP_OEMCP));
    EXPECT_EQ(OEMToString(oem), text);
}

TEST(TextHelpers, LineBreakConversions)
{
    // The conversions treat the LF of a pair differently. CRToBRTags replaces the CR and keeps the
    // LF, CRToEscapedN and CRToTilde swallow it, and CRToLF turns the CR into a second LF.
    // CRLFToLF changes pairs only and leaves a lone CR as it is.
    struct Case {
        const char* name;
        // A plain function pointer lets routines that return a string and routines that change one
        // in place share the table. The lambdas for the latter work on a copy, since the input is
        // const.
        String (*convert)(const String&);
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {"CR to <br>", [](const String& s) { return CRToBRTags(s); }, L"a\r\nb", L"a<br>\nb"},
        {"\\n to CR", [](const String& s) { return EscapedNToCR(s); }, L"a\\nb\\", L"a\rb\\"},
        {"CR to \\n", [](const String& s) { return CRToEscapedN(s); }, L"a\r\nb", L"a\\nb"},
        {"VT to CR LF", [](const String& s) { String t = s; VTToCRLF(t); return t; }, L"a\vb", L"a\r\nb"},
        {"CR LF to LF", [](const String& s) { String t = s; CRLFToLF(t); return t; }, L"a\r\nb\rc", L"a\nb\rc"},
        {"CR to ~", [](const String& s) { String t = s; CRToTilde(t); return t; }, L"a\r\nb", L"a~b"},
        {"~ to CR LF", [](const String& s) { String t = s; TildeToCRLF(t); return t; }, L"a~b", L"a\r\nb"},
        {"a lone ^ is empty", [](const String& s) { String t = s; TildeToCRLF(t); return t; }, L"^", L""},
        {"no CR", [](const String& s) { return RemoveCRChars(s); }, L"a\r\nb\r", L"a\nb"},
        {"CR to LF", [](const String& s) { return CRToLF(s); }, L"a\r\nb", L"a\n\nb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.convert(c.in), c.out) << c.name;

    // Line breaks and zero characters survive a line-based store and come back.
    const String text(L"a\r\nb\0c", 6);
    const String encoded = EncodeLineBreakChars(text);
    // CR is stored as a tab, LF as a backspace and a zero as character 1, so nothing remains that
    // would end a line or a string.
    EXPECT_EQ(encoded, String(L"a\t\bb\x01" L"c"));
    EXPECT_EQ(DecodeLineBreakChars(encoded, true), text);
    // With false the decoder returns the text before the first line break only.
    EXPECT_EQ(DecodeLineBreakChars(encoded, false), L"a");
    // Nothing here needs coding, so the tab is stored as itself. The decoder tells the cases apart
    // by the backspace, and the last check below reads a tab without one as a plain tab.
    EXPECT_EQ(EncodeLineBreakChars(L"tab\tonly"), L"tab\tonly");
    // A lone LF would end the stored line too.
    EXPECT_EQ(EncodeLineBreakChars(L"a\nb"), L"a\bb");
    EXPECT_EQ(DecodeLineBreakChars(L"a\bb", true), L"a\nb");
    EXPECT_EQ(DecodeLineBreakChars(L"a\bb", false), L"a");
    EXPECT_EQ(DecodeLineBreakChars(L"x\ty", true), L"x\ty");
}

namespace {

// Failure messages show character codes, because the texts tested contain zeros and control
// characters that would not print.
std::string Escaped(const String& text)
{
    std::string codes;
    for (const wchar_t ch : text)
        codes += std::to_string(static_cast<int>(ch)) + " ";
    return codes;
}

// Every text of up to five characters from Alphabet.
std::vector<String> EveryText(const String& Alphabet)
{
    std::vector<String> texts = {String()};
    // Works by length. The range from "from" up to "to" holds the texts one character shorter, and
    // each is extended by each character of the alphabet. The end is fixed before the inner loops
    // start, since they append to the same vector.
    for (size_t from = 0, length = 1; length <= 5; ++length) {
        const size_t to = texts.size();
        for (size_t i = from; i < to; ++i)
            for (const wchar_t ch : Alphabet)
                texts.push_back(texts[i] + ch);
        from = to;
    }
    return texts;
}

// The line-break coding files were written with before a text's own tab,
// backspace or 1 could come back: the oracle of what stored files hold and
// how they were read.
String OldEncode(const String& S)
{
    // A text without a line break is stored untouched, including any tab, backspace or 1 of its
    // own.
    if (S.find_first_of(L"\r\n") == String::npos)
        return S;
    String out = S;
    for (wchar_t& ch : out)
        ch = ch == L'\r' ? L'\t' : ch == L'\n' ? L'\b' : ch == 0 ? L'\x01' : ch;
    return out;
}

// Takes a text as coded when it holds a backspace. The old coding lost a lone CR this way: a, CR,
// b was stored with a tab and no backspace, and came back with the tab.
String OldDecode(const String& S, bool MultiLine)
{
    if (S.find(L'\b') == String::npos)
        return S;
    String out = S;
    for (wchar_t& ch : out)
        ch = ch == L'\t' ? L'\r' : ch == L'\b' ? L'\n' : ch == 1 ? wchar_t(0) : ch;
    // Cuts after decoding, so a tab that has just become a CR ends the first line too. Without any
    // break find_first_of gives npos and substr keeps the whole text.
    if (!MultiLine)
        out = out.substr(0, out.find_first_of(L"\r\n"));
    return out;
}

// The expected single-line result, taken from the original text and not from its coding.
String FirstLine(const String& S)
{
    return S.substr(0, S.find_first_of(L"\r\n"));
}

} // namespace

// Every text comes back from its coding, and every text an old file holds
// reads as it did then: the two checked over every text of up to five
// characters from those the coding uses and a letter.
TEST(TextHelpers, EveryTextComesBackAndOldFilesReadAsBefore)
{
    // The length is passed because the literal contains a zero, where a constructor without it
    // would stop.
    const std::vector<String> texts = EveryText(String(L"a\0\x01\x02\b\t\n\r", 8));
    // Checks the generator itself: 37449 texts, one term for each length from 0 to 5. A generator
    // that produced too little would let the loop below pass without testing much.
    ASSERT_EQ(texts.size(), 1u + 8 + 64 + 512 + 4096 + 32768);
    for (const String& text : texts) {
        const String encoded = EncodeLineBreakChars(text);
        // Stored texts are kept one to a line, so a CR or LF left in the coding would break the
        // file.
        ASSERT_EQ(encoded.find_first_of(L"\r\n"), String::npos) << Escaped(text);
        ASSERT_EQ(DecodeLineBreakChars(encoded, true), text) << Escaped(text);
        ASSERT_EQ(DecodeLineBreakChars(encoded, false), FirstLine(text)) << Escaped(text);
        // Plays the part of a line in an old file. It is decoded with the new routine and must
        // read as the old one read it, even where the old coding had already lost something.
        const String stored = OldEncode(text);
        for (const bool multiLine : {true, false})
            ASSERT_EQ(DecodeLineBreakChars(stored, multiLine), OldDecode(stored, multiLine))
                << Escaped(text) << (multiLine ? "all lines" : "first line");
        // A text the old coding carried is stored as it was, for the
        // readers of old.
        if (OldDecode(stored, true) == text)
            ASSERT_EQ(encoded, stored) << Escaped(text);
    }
}

TEST(TextHelpers, LineBreakCodingByExample)
{
    // Characters 31 and 30 at the start mark a text as written in the newer coding.
    const String start = String{wchar_t(31), wchar_t(30)};
    // The marker appears only where the old coding would lose something. A lone CR needs it, since
    // its tab would have no backspace beside it. In a marked text a 31 stands before a tab,
    // backspace or 31 of the text's own, so x, tab, y keeps its tab while a bare tab means CR. A
    // text that itself begins with 31 and 30 is marked, and its 31 is doubled.
    struct Case {
        const char* name;
        String text, encoded;
    } cases[] = {
        {"an own 2 beside no break", String(L"a\x02" L"b"), String(L"a\x02" L"b")},
        {"line breaks as of old", String(L"a\r\nb\0c", 6), String(L"a\t\bb\x01" L"c")},
        {"a lone CR", L"a\rb", start + L"a\tb"},
        {"an own tab beside a break", L"x\ty\r\nz", start + L"x\x1f\ty\t\bz"},
        {"an own backspace", L"a\bb", start + L"a\x1f\bb"},
        {"a text that starts like the coding", start + L"ab", start + L"\x1f\x1f\x1e" L"ab"},
        {"the same with a break", start + L"\n", start + L"\x1f\x1f\x1e\b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeLineBreakChars(c.text), c.encoded) << c.name;
        EXPECT_EQ(DecodeLineBreakChars(c.encoded, true), c.text) << c.name;
    }
}

// No coding tells every new text from every old file: an old file stores a
// text without line breaks as it is, whatever it holds. A text an old file
// holds reads otherwise only when it starts with the new coding's two
// characters, which no cell's text does.
TEST(TextHelpers, OnlyOldTextsThatStartLikeTheNewCodingReadOtherwise)
{
    const String start = String{wchar_t(31), wchar_t(30)};
    // Uses 30 and 31 in place of CR and LF, which a stored line does not contain, so the two
    // marker characters meet every other code in all positions.
    for (const String& stored : EveryText(String(L"a\0\x01\x1e\x1f\b\t", 7))) {
        // compare looks at no more than the first two characters and is nonzero for a shorter
        // text, so an empty text or a 31 alone is still checked.
        if (stored.compare(0, 2, start) == 0)
            continue;
        for (const bool multiLine : {true, false})
            ASSERT_EQ(DecodeLineBreakChars(stored, multiLine), OldDecode(stored, multiLine)) << Escaped(stored);
    }
}

TEST(TextHelpers, FirstLinesAndTheWidestLine)
{
    // CR LF counts as one break and a lone CR as another. Each call moves the first line out of
    // the text, and a text without a break is taken whole, leaving nothing.
    String s = L"one\r\ntwo\rthree", line;
    TakeFirstLine(s, true, line);
    EXPECT_EQ(line, L"one");
    EXPECT_EQ(s, L"two\rthree");
    TakeFirstLine(s, true, line);
    EXPECT_EQ(s, L"three");
    TakeFirstLine(s, true, line);
    EXPECT_EQ(line, L"three");
    EXPECT_EQ(s, L"");
    s = L"a\r\nb";
    // With false the rest is dropped instead of kept, so b is gone after a single call.
    TakeFirstLine(s, false, line);
    EXPECT_EQ(s, L"");

    // Widths depend on a font, so a small bitmap lends its canvas for measuring. Its size of 10 by
    // 10 does not limit the lines measured.
    TOwned<TBitmap> bitmap(New<TBitmap>(10, 10));
    TCanvas* canvas = bitmap->GetCanvas();
    canvas->GetFont()->SetName(L"Tahoma");
    // Every line counts, also those after an empty one.
    EXPECT_EQ(GetWidestLine(canvas, L"ab\r\n\r\nlongest line\r\nmid"), L"longest line");
    EXPECT_EQ(GetWidestLine(canvas, L"iiii\r\nWW"), L"WW") << "measured, not counted";
    EXPECT_EQ(GetWidestLine(canvas, L""), L"");
}

TEST(TextHelpers, AddressesBecomeLinks)
{
    // Either a :// or mailto: is enough, and nothing checks that the rest is a sensible address.
    // The comparison respects case, as the capital MAILTO shows.
    EXPECT_TRUE(ContainsURL(L"a://b"));
    EXPECT_TRUE(ContainsURL(L"mailto:x"));
    EXPECT_FALSE(ContainsURL(L"MAILTO:x"));
    struct Strip {
        const wchar_t* in;
        const wchar_t* out;
    } strips[] = {{L"http://host/a", L"host/a"}, {L"mailto:me@host", L"me@host"}, {L"plain", L"plain"}};
    for (const Strip& c : strips) {
        String s = c.in;
        StripURLScheme(s);
        EXPECT_EQ(s, c.out);
    }

    // The prefix is given in capitals and found in any case, while the link keeps the spelling of
    // the text. Only the first address becomes a link. Angle brackets around it are turned into
    // entities, and the address ends at a quote, so the href value cannot end early.
    struct Case {
        const wchar_t* text;
        const wchar_t* prefix;
        const wchar_t* html;  // nullptr: no link
    } cases[] = {
        {L"go www.Host.org/a_b now", L"WWW.", L"go <a href=\"www.Host.org/a_b\">www.Host.org/a_b</a> now"},
        // The address stops at the first character no address holds.
        {L"x http://h/p?q=1", L"HTTP://", L"x <a href=\"http://h/p\">http://h/p</a>?q=1"},
        {L"<b>http://a.b/c</b>", L"HTTP://", L"&lt;b&gt;<a href=\"http://a.b/c\">http://a.b/c</a>&lt;/b&gt;"},
        {L"\"http://a.b\"onclick=x", L"HTTP://", L"\"<a href=\"http://a.b\">http://a.b</a>\"onclick=x"},
        {L"two http://a http://b", L"HTTP://", L"two <a href=\"http://a\">http://a</a> http://b"},
        {L"no address", L"HTTP://", nullptr},
    };
    for (const Case& c : cases) {
        // A text of its own, so the check shows that the output is left alone when no address is
        // found.
        String html = L"unchanged";
        EXPECT_EQ(InsertURLLink(c.text, c.prefix, html), c.html != nullptr) << testing::PrintToString(String(c.text));
        EXPECT_EQ(html, c.html ? c.html : L"unchanged");
    }
}

TEST(TextHelpers, ColoursCellReferencesAndDates)
{
    // A TColor keeps red in its lowest byte, while HTML writes red first. Printing the number
    // directly would give F0AB12, so the bytes must be put in reverse order.
    EXPECT_EQ(ColorToHTMLHex(RGB(0x12, 0xAB, 0xF0)), L"12ABF0");
    EXPECT_EQ(ColorToHTMLHex(clRed), L"FF0000");

    // The text names the row first but the point holds the column first, so R2C3 becomes 3, 2.
    // Both numbers are required, and the letters may be in either case.
    struct Ref {
        const wchar_t* text;
        bool ok;
        TPoint cell;
    } refs[] = {
        {L"R2C3", true, {3, 2}}, {L"r10c1", true, {1, 10}}, {L"RC1", false, {}},  {L"R1C", false, {}},
        {L"C1R1", false, {}},    {L"R1X1", false, {}},      {L"RaC3", false, {}},
    };
    for (const Ref& r : refs) {
        TPoint cell(-1, -1);
        EXPECT_EQ(ParseR1C1CellRef(r.text, cell), r.ok) << testing::PrintToString(String(r.text));
        // The point is compared after a success only. What it holds after a failed parse is not
        // fixed by this test.
        if (r.ok) {
            EXPECT_EQ(cell, r.cell);
        }
    }

    // Fixes the date separator, so the checks below do not depend on the machine's settings.
    const TSeparators locale(L'.', L',', L'/');
    EXPECT_TRUE(HasDateSeparators(L"1/2/3"));
    EXPECT_FALSE(HasDateSeparators(L"/2/3")) << "not at the start";
    EXPECT_FALSE(HasDateSeparators(L"1//3")) << "not twice in a row";
    EXPECT_FALSE(HasDateSeparators(L"1/2"));

    // The day comes first, and a dash is accepted although the separator is set to a slash.
    // Two-digit years fall in different centuries: 99 is 1999 and 25 is 2025.
    EXPECT_EQ(ParseDateDMY(L"31-12-99"), EncodeDate(1999, 12, 31));
    EXPECT_EQ(ParseDateDMY(L"1/2/25"), EncodeDate(2025, 2, 1));

    // The fraction 0.5 passed with each step is noon. A step in one unit returns the new date
    // without it. A step in no unit, or in years and months together, returns the old day with the
    // time added, so the 1, 1, 0 row does not move.
    const TDateTime day = EncodeDate(2020, 1, 31);
    struct Step {
        int years, months, days;
        TDateTime expected;
    } steps[] = {
        {0, 0, 3, EncodeDate(2020, 2, 3)},   {2, 0, 0, EncodeDate(2022, 1, 31)},
        {0, -1, 0, EncodeDate(2019, 12, 31)}, {0, 11, 0, EncodeDate(2020, 12, 31)},
        {1, 1, 0, day + 0.5},                 {0, 0, 0, day + 0.5},
    };
    for (const Step& s : steps)
        EXPECT_EQ(StepDate(s.years, s.months, s.days, day, 0.5), s.expected)
            << s.years << " " << s.months << " " << s.days;
    // Twelve months carry into the year: May 2020 becomes May 2021, not a month 17.
    EXPECT_EQ(StepDate(0, 12, 0, EncodeDate(2020, 5, 5), 0), EncodeDate(2021, 5, 5));
    // A day the stepped month or year lacks is the date error, not the old date.
    EXPECT_THROW(StepDate(0, 1, 0, day, 0.5), EConvertError) << "31 February";
    // The month is reached by counting from July and the day 31 is kept, so it fails instead of
    // sliding to 30 September or 1 October.
    EXPECT_THROW(StepDate(0, 2, 0, EncodeDate(2020, 7, 31), 0), EConvertError) << "31 September";
    EXPECT_THROW(StepDate(1, 0, 0, EncodeDate(2020, 2, 29), 0), EConvertError) << "29 February 2021";
    // Four years on there is a 29 February again, so the same start date succeeds.
    EXPECT_EQ(StepDate(4, 0, 0, EncodeDate(2020, 2, 29), 0), EncodeDate(2024, 2, 29));
}

namespace {

// The number after Name in the block's header.
size_t HeaderNumber(const std::string& block, const std::string& name)
{
    // Finds the first occurrence, which is in the header because that precedes the HTML. The name
    // must include its colon, as the eight digits are read directly after it. A missing name fails
    // the check and returns 0, so the caller can go on.
    const size_t at = block.find(name);
    EXPECT_NE(at, std::string::npos) << name;
    return at == std::string::npos ? 0 : std::stoul(block.substr(at + name.size(), 8));
}

} // namespace

TEST(ClipboardHTML, OffsetsCountTheBytesOfTheUTF8Block)
{
    // A Russian fragment: two bytes a letter in UTF-8.
    const String fragment = L"<b>\x041F\x0440\x0438\x0432\x0435\x0442</b>, \x043C\x0438\x0440";
    String html = fragment;
    WrapCFHTML(html);
    // The offsets are compared with the encoded bytes. This fragment has 18 characters but 27
    // bytes, since its nine Cyrillic letters take two each, so offsets counted in characters would
    // end too early.
    const std::string block = UTF8Encode(html);

    // 97 is the length of the header itself: 13 bytes for the version line, then 20, 18, 24 and 22
    // for the four offset lines.
    EXPECT_TRUE(block.starts_with("Version:1.0\r\nStartHTML:00000097\r\nEndHTML:"));
    const size_t startHTML = HeaderNumber(block, "StartHTML:");
    const size_t endHTML = HeaderNumber(block, "EndHTML:");
    const size_t startFragment = HeaderNumber(block, "StartFragment:");
    const size_t endFragment = HeaderNumber(block, "EndFragment:");
    EXPECT_EQ(block.substr(startHTML, 9), "<!DOCTYPE");
    // The HTML part runs to the very end, so the block has no closing zero or other bytes after
    // it.
    EXPECT_EQ(endHTML, block.size());
    EXPECT_EQ(block.substr(startFragment, endFragment - startFragment), UTF8Encode(fragment));
    EXPECT_TRUE(block.substr(0, startFragment).ends_with("<!--StartFragment-->"));
    EXPECT_TRUE(block.substr(endFragment).starts_with("<!--EndFragment-->"));
    EXPECT_NE(block.find("charset=utf-8"), std::string::npos);
    // The fixed width keeps the header the same length whatever the numbers are. Otherwise writing
    // an offset could move the positions it describes.
    for (const char* line : {"StartHTML:", "EndHTML:", "StartFragment:", "EndFragment:"}) {
        const size_t at = block.find(line) + strlen(line);
        EXPECT_EQ(block.substr(at + 8, 2), "\r\n") << line << " has eight digits";
    }

    // With ASCII text bytes and characters agree, and the fragment is exactly the 8 bytes passed
    // in, without the comment markers.
    String plain = L"<b>x</b>";
    WrapCFHTML(plain);
    const std::string plainBlock = UTF8Encode(plain);
    EXPECT_EQ(HeaderNumber(plainBlock, "EndFragment:") - HeaderNumber(plainBlock, "StartFragment:"), 8u);
}

TEST(LayeredWindows, AttributesReachARealLayeredWindow)
{
    // The window needs WS_EX_LAYERED from the start, as Windows refuses the attributes otherwise.
    // It is never shown.
    HWND window = CreateWindowExW(WS_EX_LAYERED, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(CallSetLayeredWindowAttributes(window, 0, 128, LWA_ALPHA));
    BYTE alpha = 0;
    DWORD flags = 0;
    // Reads the attributes back from Windows, which proves that the call took effect and did not
    // merely return true. The colour key is not asked for, hence the null pointer.
    EXPECT_TRUE(GetLayeredWindowAttributes(window, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 128);
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));
    DestroyWindow(window);
    EXPECT_FALSE(CallSetLayeredWindowAttributes(nullptr, 0, 128, LWA_ALPHA)) << "a failure is reported";
}
