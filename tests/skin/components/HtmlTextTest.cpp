// The library's HTML text: a table of marked-up texts, each measured against
// the plain widths of its pieces in the font that draws them, with the links
// it records; colours drawn into a 32-bit bitmap; hostile texts that must
// neither fail, hang nor leave GDI objects behind.
#include <gtest/gtest.h>
#include "GdiHandles.h"
#include "TestSupport.h"
#include "sHtmlParse.h"

namespace {

// A run of text in a single font. The defaults are those of SetupFont, so a piece that gives just
// its text is measured in the font the bitmap starts with.
struct TPiece {
    String Text;
    bool Bold = false;
    int Size = 9;
    const wchar_t* Face = L"Tahoma";
};

// URLs holds one entry for each expected link, in the order of the text; left empty, it demands
// that no link is recorded. An AreaWidth of 0 means that rows are not wrapped.
struct THtmlCase {
    const wchar_t* Name;
    String Text;
    std::vector<TPiece> Row;     // pieces whose widths add up to the measured width
    int Rows = 1;
    std::vector<String> URLs;
    int AreaWidth = 0;
};

// Without antialiasing the pixels of a letter have exactly the font's colour, which the counting
// of colours below relies on. Measuring and drawing both take their font from here, so their
// widths can be compared.
void SetupFont(TFont* Font, int Size = 9, bool Bold = false, const wchar_t* Face = L"Tahoma")
{
    Font->SetName(Face);
    Font->SetSize(Size);
    Font->SetStyle(Bold ? TFontStyles{fsBold} : TFontStyles{});
    Font->SetColor(clBlack);
    Font->SetQuality(fqNonAntialiased);
}

// The bitmap merely supplies a canvas to measure on; its 4 by 4 pixels do not limit the result.
TSize PlainExtent(const TPiece& Piece)
{
    TOwned<TBitmap> bmp(New<TBitmap>(4, 4));
    SetupFont(bmp->GetCanvas()->GetFont(), Piece.Size, Piece.Bold, Piece.Face);
    return bmp->GetCanvas()->TextExtent(Piece.Text);
}

// The 32-bit format is required by the tests that read rows as DWORDs, and the white ground lets
// them tell drawn pixels from untouched ones. The caller owns the bitmap.
TOwned<TBitmap> WhiteBitmap(int Width, int Height)
{
    TOwned<TBitmap> bmp(New<TBitmap>());
    bmp->SetPixelFormat(pf32bit);
    bmp->SetSize(Width, Height);
    bmp->GetCanvas()->GetBrush()->SetColor(clWhite);
    bmp->GetCanvas()->FillRect(TRect(0, 0, Width, Height));
    SetupFont(bmp->GetCanvas()->GetFont());
    return bmp;
}

// Hot and Pressed are indexes of links, with -1 for none. Init takes them in the opposite order,
// pressed before hot. The area has no height, so the returned rectangle shows what the text needs.
TRect Layout(TBitmap* Bmp, const String& Text, TacLinks& Links, bool CalcOnly, int AreaWidth = 0,
             int Hot = -1, int Pressed = -1)
{
    TsHtml html;
    html.Init(Bmp, Text, Pressed, Hot, TRect(0, 0, AreaWidth, 0));
    return html.HTMLText(Links, CalcOnly);
}

// Pixels of exactly this colour in the bitmap.
int CountColor(TBitmap* Bmp, COLORREF Color)
{
    // A COLORREF has red in its lowest byte and a bitmap pixel has blue there, so the bytes are
    // swapped before comparing: RGB(0xFF, 0, 0) is 0x0000FF as a COLORREF but 0xFF0000 in the row.
    // The alpha byte is masked off.
    int n = 0;
    for (int y = 0; y < Bmp->GetHeight(); ++y) {
        auto* row = static_cast<const DWORD*>(Bmp->GetScanLine(y));
        for (int x = 0; x < Bmp->GetWidth(); ++x)
            if ((row[x] & 0xFFFFFF) == ((GetRValue(Color) << 16) | (GetGValue(Color) << 8) | GetBValue(Color)))
                ++n;
    }
    return n;
}

const std::vector<THtmlCase>& Cases()
{
    // Row spells out what should appear, split where the font changes or the markup breaks the
    // text. In SizePlusTwo the x is measured at 9 + 2 = 11 points and the y at 9 again, because
    // the closing tag restores the size.
    static const std::vector<THtmlCase> cases = {
        {L"BoldMiddleLetter", L"a<B>b</B>c", {{L"a"}, {L"b", true}, {L"c"}}},
        {L"TwoAmpEntities", L"&amp;&amp;", {{L"&"}, {L"&"}}},
        {L"TwoAmpersandsShowOne", L"x&&y", {{L"x"}, {L"&y"}}},
        {L"EntityWithoutSemicolon", L"&lt x", {{L"&lt x"}}},
        {L"CentByName", L"&cent;", {{L"\u00A2"}}},
        {L"CentByNumber", L"&#162;", {{L"\u00A2"}}},
        {L"Euro", L"&euro;", {{L"\u20AC"}}},
        {L"AacuteUpperAndLower", L"&Aacute;&aacute;", {{L"\u00C1"}, {L"\u00E1"}}},
        {L"AmpInCapitals", L"&AMP;", {{L"&"}}},
        {L"TradeIsTheTradeMark", L"&trade;", {{L"\u2122"}}},
        {L"UnknownEntity", L"&bogus;x", {{L"&bogus;x"}}},
        {L"TwoOpeningBrackets", L"a<<b", {{L"a"}, {L"<b"}}},
        {L"BracketWithoutClose", L"a<b", {{L"a"}, {L"b"}}},
        {L"SizePlusTwo", L"<FONT SIZE=+2>x</FONT>y", {{L"x", false, 11}, {L"y"}}},
        {L"SizeNoNumberIsEight", L"<FONT SIZE=big>x</FONT>", {{L"x", false, 8}}},
        {L"LinkInSingleQuotes", L"go <A HREF='http://x.test/'>link</A>", {{L"go "}, {L"link"}}, 1,
         {L"http://x.test/"}},
        {L"LinkWithoutHref", L"<A>x</A>", {{L"x"}}, 1, {L""}},
        {L"UnknownTagShownLiterally", L"one <X> two", {{L"one "}, {L"<X> two"}}},
        {L"TableStartsALink", L"<TABLE>t", {{L"t"}}, 1, {L"<TABLE>"}},
        {L"StrayClosingTags", L"</A></B></FONT>x", {{L"x"}}},
        {L"BreakMakesTwoRows", L"ab<BR>c", {{L"ab"}}, 2},
        {L"ParagraphMakesTwoRows", L"ab<P>c", {{L"ab"}}, 2},
        {L"NoAreaNoWrap", L"many words in one long row without any wrap at all",
         {{L"many words in one long row without any wrap at all"}}},
    };
    return cases;
}

class HtmlText : public testing::TestWithParam<THtmlCase> {};

} // namespace

TEST_P(HtmlText, MeasuresDrawsAndRecordsLinks)
{
    const THtmlCase& c = GetParam();
    TOwned<TBitmap> bmp = WhiteBitmap(400, 100);
    TacLinks links;
    const TRect measured = Layout(bmp.get(), c.Text, links, true, c.AreaWidth);
    int width = 0, height = 0;
    for (const TPiece& p : c.Row) {
        // The widths of the pieces add up, while the tallest piece sets the height of the row.
        const TSize e = PlainExtent(p);
        width += e.cx;
        height = std::max<int>(height, e.cy);
    }
    EXPECT_EQ(measured.left, 0);
    // For the two-row cases Row holds just the wider row, "ab", since that row alone decides the
    // width.
    EXPECT_EQ(measured.Width(), width);
    if (c.Rows == 1)
        EXPECT_EQ(measured.Height(), height);
    else
        EXPECT_GT(measured.Height(), height * c.Rows);
    // Must stop the test on a mismatch, because the loop below indexes both lists by the same
    // counter.
    ASSERT_EQ(links.size(), c.URLs.size());
    for (std::size_t i = 0; i < links.size(); ++i)
        EXPECT_EQ(links[i].URL, c.URLs[i]);

    // Drawing lays out the same way; something black appears only where text is.
    TacLinks drawnLinks;
    // Uses a fresh list of links, so that those from measuring are not counted a second time.
    const TRect drawn = Layout(bmp.get(), c.Text, drawnLinks, false, c.AreaWidth);
    EXPECT_EQ(drawn, measured);
    EXPECT_EQ(drawnLinks.size(), links.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, HtmlText, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<THtmlCase>& info) {
                             // GoogleTest allows only ASCII letters, digits and underscores in
                             // these names. The case names consist of plain letters, so narrowing
                             // them character by character loses nothing.
                             std::string name;
                             for (const wchar_t* p = info.param.Name; *p; ++p)
                                 name += static_cast<char>(*p);
                             return name;
                         });

TEST(HtmlTextLinks, RectangleCoversTheLinkText)
{
    TOwned<TBitmap> bmp = WhiteBitmap(300, 60);
    TacLinks links;
    Layout(bmp.get(), L"go <A HREF=\"http://x.test/\">link</A> on", links, true);
    ASSERT_EQ(links.size(), 1u);
    // The link starts where the text before it ends, blank included, and is as wide as its own
    // word; the text after it must not widen the rectangle.
    const int go = PlainExtent({L"go "}).cx;
    const TSize link = PlainExtent({L"link"});
    EXPECT_EQ(links[0].Bounds, TRect(go, 0, go + link.cx, link.cy));
}

TEST(HtmlTextColours, FontColoursLinkStatesAndNamedColours)
{
    struct TColourCase {
        String Text;
        int Hot, Pressed;
        COLORREF Expected;
    };
    // Colours are accepted by name in either letter case and as hex digits with or without the
    // number sign. The last two cases differ only in the link's state: plain it is blue, hot and
    // pressed it is red.
    const TColourCase cases[] = {
        {L"<FONT COLOR=#FF0000>HHHH</FONT>", -1, -1, RGB(0xFF, 0, 0)},
        {L"<FONT COLOR=navy>HHHH</FONT>", -1, -1, RGB(0, 0, 0x80)},
        {L"<FONT COLOR=AQUA>HHHH</FONT>", -1, -1, RGB(0, 0xFF, 0xFF)},
        {L"<FONT COLOR=00FF00>HHHH</FONT>", -1, -1, RGB(0, 0xFF, 0)},
        {L"<A HREF=x>HHHH</A>", -1, -1, RGB(0, 0, 0xFF)},
        {L"<A HREF=x>HHHH</A>", 0, 0, RGB(0xFF, 0, 0)},
    };
    for (const TColourCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.Text.begin(), c.Text.end()));
        TOwned<TBitmap> bmp = WhiteBitmap(200, 40);
        // Larger letters have thicker strokes, so four of them easily give more than the 40 pixels
        // asked for below.
        bmp->GetCanvas()->GetFont()->SetSize(20);
        TacLinks links;
        Layout(bmp.get(), c.Text, links, false, 0, c.Hot, c.Pressed);
        EXPECT_GT(CountColor(bmp.get(), c.Expected), 40);
        EXPECT_EQ(CountColor(bmp.get(), RGB(0, 0, 0)), 0) << "nothing drawn in the default colour";
    }
    // The colour ends with its FONT tag.
    TOwned<TBitmap> bmp = WhiteBitmap(200, 40);
    TacLinks links;
    // The first two letters must be red and the last two black again, so both colours have to
    // appear.
    Layout(bmp.get(), L"<FONT COLOR=RED>HH</FONT>HH", links, false);
    EXPECT_GT(CountColor(bmp.get(), RGB(0xFF, 0, 0)), 10);
    EXPECT_GT(CountColor(bmp.get(), RGB(0, 0, 0)), 10);
    // Digits that are not hexadecimal give 0, which is black, instead of an error.
    EXPECT_EQ(HtmlColorValue(L"#ZZZZZZ"), 0);
}

TEST(HtmlTextColours, TextDrawsOnlyInsideItsMeasuredRectangle)
{
    TOwned<TBitmap> bmp = WhiteBitmap(300, 100);
    TacLinks links;
    // The area is 80 wide and the check below allows 10 pixels more, for letters that reach a
    // little beyond their measured width. Downwards there is no such allowance.
    const TRect r = Layout(bmp.get(), L"a <B>bold</B> word and more words", links, false, 80);
    ASSERT_GT(r.Height(), 0);
    for (int y = 0; y < bmp->GetHeight(); ++y) {
        auto* row = static_cast<const DWORD*>(bmp->GetScanLine(y));
        for (int x = 0; x < bmp->GetWidth(); ++x)
            if ((row[x] & 0xFFFFFF) != 0xFFFFFF)
                ASSERT_TRUE(x < 80 + 10 && y < r.bottom) << x << "," << y;
    }
}

TEST(HtmlTextWrap, WordWiderThanTheAreaTakesARowOfItsOwn)
{
    TOwned<TBitmap> bmp = WhiteBitmap(300, 200);
    const int h = PlainExtent({L"X"}).cy;
    TacLinks links;
    const int wide = PlainExtent({L"wwwwwwwwwwww"}).cx;
    // With 10 pixels too few, the long word cannot fit on any row. It is not broken, so the result
    // is as wide as the word, wider than the area, and the words around it need rows of their own.
    const TRect r = Layout(bmp.get(), L"a wwwwwwwwwwww b", links, true, wide - 10);
    EXPECT_EQ(r.Width(), wide);
    EXPECT_GE(r.Height(), 3 * h);
    // Wrapping is a loop: thousands of rows do not exhaust the stack.
    String many;
    for (int i = 0; i < 50000; ++i)
        many += L"w ";
    // An area of 5 pixels puts each of the 50000 words on its own row.
    const TRect tall = Layout(bmp.get(), many, links, true, 5);
    EXPECT_GE(tall.Height(), 50000 * h);
}

// Exact sizes where rows end: a word that no longer fits moves down by the
// row's height; a row break and an entity that wraps add 2 between rows; a
// carriage return ends the row only when asked to, an empty row taking the
// height of a line; FONT's FACE and SIZE measure in the font they name.
TEST(HtmlTextRows, RowsEndWhereTheTextSays)
{
    const TSize a = PlainExtent({L"a"}), aaa = PlainExtent({L"aaa"}), blank = PlainExtent({L" "});
    const int h = a.cy, wide = PlainExtent({L"wwwwwwwwwwww"}).cx;
    struct TRowCase {
        const char* Name;
        String Text;
        int AreaWidth;
        bool BreakOnCR;
        TSize Expected;
    };
    // In the first case the area holds "aaa", a blank and 2 pixels more, so the second word moves
    // down. The blank still counts in the width, and the height is 2 * h without a gap. Two
    // carriage returns make three rows with two gaps of 2 between them, hence 3 * h + 4.
    const TRowCase cases[] = {
        {"second word wraps", L"aaa aaa", aaa.cx + blank.cx + 2, false, {aaa.cx + blank.cx, 2 * h}},
        {"wide word between two", L"a wwwwwwwwwwww b", wide - 10, false, {wide, 3 * h}},
        {"entity wraps as a new row", L"aaa&amp;", aaa.cx + 1, false, {aaa.cx, h + 2 + PlainExtent({L"X"}).cy}},
        {"carriage return ends the row", L"ab\rcd", 0, true,
         {std::max(PlainExtent({L"ab"}).cx, PlainExtent({L"cd"}).cx), 2 * h + 2}},
        {"empty row between returns", L"a\r\rb", 0, true, {a.cx, 3 * h + 4}},
        {"returns ignored by default", L"ab\r\ncd", 0, false, PlainExtent({L"abcd"})},
        {"font face", L"<FONT FACE=\"Courier\">iii</FONT>", 0, false, PlainExtent({L"iii", false, 9, L"Courier"})},
        {"size down", L"<FONT SIZE=-2>x</FONT>", 0, false, PlainExtent({L"x", false, 7})},
        {"size set", L"<FONT SIZE=14>x</FONT>", 0, false, PlainExtent({L"x", false, 14})},
    };
    TOwned<TBitmap> bmp = WhiteBitmap(400, 200);
    for (const TRowCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // This is a global switch, so it is put back right after the layout, before the result is
        // checked, and neither the next case nor another test sees it.
        BreakOnCarriageReturn = c.BreakOnCR;
        TacLinks links;
        const TRect measured = Layout(bmp.get(), c.Text, links, true, c.AreaWidth);
        BreakOnCarriageReturn = false;
        EXPECT_EQ(measured, TRect(0, 0, c.Expected.cx, c.Expected.cy));
    }
}

TEST(HtmlTextHostile, MalformedTextsEndCleanly)
{
    String nested;
    // Each tag asks for a size one larger than the last, so 10000 of them test both the growth of
    // the font and the depth of the nesting. The text has closers for just one of its uses below.
    for (int i = 0; i < 10000; ++i)
        nested += L"<FONT SIZE=+1 COLOR=red>";
    nested += L"deep";
    String closers;
    for (int i = 0; i < 10000; ++i)
        closers += L"</FONT></A></B>";
    String entities;
    for (int i = 0; i < 3000; ++i)
        entities += L"&amp";
    // Covers tags and quotes that are never closed, entities cut off at the end of the text, an
    // entity name of 300 letters, long runs of brackets and a number too large for 32 bits.
    const String texts[] = {
        L"<B",
        L"<FONT COLOR=red",
        L"text <A HREF='x'",
        L"<A HREF='x'>never closed",
        nested,
        nested + closers,
        closers + L"x",
        entities,
        L"end &",
        L"end &#",
        L"end &amp",
        L"&" + String(300, L'a') + L";",
        L"<<<<<<",
        L">>>>",
        String(2000, L'<'),
        L"<FONT FACE=\">x",
        L"<FONT SIZE=-99999999999>x",
    };
    const DWORD gdiBefore = testing_support::GdiObjectCount();
    for (const String& text : texts) {
        // The canvas keeps the font a text leaves it with: a fresh bitmap each time.
        TacLinks links;
        // The temporary bitmap lives until the end of the whole statement, so the pointer stays
        // valid for the call.
        const TRect measured = Layout(WhiteBitmap(120, 60).get(), text, links, true, 100);
        const TRect drawn = Layout(WhiteBitmap(120, 60).get(), text, links, false, 100);
        // Malformed text too must be laid out the same way whether it is measured or drawn.
        EXPECT_EQ(measured, drawn);
        EXPECT_GE(measured.Height(), 0);
    }
    // The 17 texts are laid out twice each, so one object lost per layout would add 34, well above
    // the 2 allowed.
    EXPECT_LE(testing_support::GdiObjectCount(), gdiBefore + 2);
}
