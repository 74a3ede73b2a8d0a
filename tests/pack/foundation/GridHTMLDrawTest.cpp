// The grid variant of the HTML engine drawing into a 32-bit surface:
// tags and entities, line layout and wrapping, anchors and hit testing.
#include <gtest/gtest.h>
#include <climits>

#include "HTMLTestSupport.h"
#include "PlatformProbe.h"
#include "SysUtils.h"
#include "TestSupport.h"

using namespace htmltest;

namespace {

constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF Black = RGB(0, 0, 0);

class GridHTMLDrawTest : public testing::Test {
protected:
    // googletest builds a new fixture for each test, so drawings and font changes do not carry
    // over. The surface is declared before canvas because canvas is initialised from it.
    TSurface surface{300, 200};
    TCanvas* canvas = surface.Canvas();

    // Measures with the canvas itself, not with the engine, so the tests have an independent
    // figure. The font's size and style are put back, since Draw starts from whatever font the
    // canvas has.
    int TextWidth(const String& text, int points = 8, TFontStyles style = TFontStyles())
    {
        TFont* font = canvas->GetFont();
        const int size = font->GetSize();
        const TFontStyles old = font->GetStyle();
        font->SetSize(points);
        font->SetStyle(style);
        const int w = canvas->TextWidth(text);
        font->SetSize(size);
        font->SetStyle(old);
        return w;
    }
    int LineHeight() { return canvas->TextHeight(L"gh"); }
};

TEST_F(GridHTMLDrawTest, EmptyTextIsOneLineHigh)
{
    TResult r = Draw(canvas, L"");
    EXPECT_FALSE(r.Hit);
    EXPECT_EQ(r.XSize, 0);
    EXPECT_EQ(r.YSize, LineHeight());
    EXPECT_EQ(r.MouseLink, -1);
    EXPECT_EQ(surface.Count(surface.All(), White), 300 * 200);
}

TEST_F(GridHTMLDrawTest, TagsAreRecognisedByTheirFirstLettersInAnyCase)
{
    const int plain = TextWidth(L"bold");
    const int bold = TextWidth(L"bold", 8, {fsBold});
    ASSERT_GT(bold, plain);
    for (const wchar_t* text : {L"<b>bold</b>", L"<B>bold</B>", L"<BIG>bold"})
        EXPECT_EQ(Draw(canvas, text, Measure()).XSize, bold) << text;
    // Switches, not counters: one closing tag ends bold.
    EXPECT_EQ(Draw(canvas, L"<B><B>x</B>bold", Measure()).XSize, TextWidth(L"x", 8, {fsBold}) + plain);
    EXPECT_EQ(Draw(canvas, L"a<br>b<BR>c", Measure()).YSize, 3 * LineHeight());
    EXPECT_EQ(Draw(canvas, L"<unknown>bold", Measure()).XSize, plain);
}

TEST_F(GridHTMLDrawTest, FontColoursNeedQuotesAndKnownForms)
{
    // COLOR counts when quoted and given as a cl name or as # with six hex digits; an unquoted red
    // and a quoted "red" leave the text black.
    const struct {
        const wchar_t* Tag;
        COLORREF Expected;
    } cases[] = {
        {L"<FONT COLOR=red>", Black},        {L"<FONT COLOR=\"red\">", Black},
        {L"<FONT COLOR=\"clRed\">", RGB(255, 0, 0)}, {L"<FONT COLOR=\"#ff0000\">", RGB(255, 0, 0)},
        {L"<font color=\"#00FF00\">", RGB(0, 255, 0)}, {L"<FONT BGCOLOR=\"clYellow\">", Black},
    };
    for (const auto& c : cases) {
        surface.Clear();
        Draw(canvas, String(c.Tag) + L"WWWW");
        EXPECT_GT(surface.Count(surface.All(), c.Expected), 20) << c.Tag;
        // Every pixel has to be one of the five plain colours, so the text must be drawn without
        // smoothed edges, which would add blends.
        EXPECT_EQ(surface.Count(surface.All(), [](COLORREF p) { return p != White && p != Black && p != RGB(255, 0, 0) &&
                                                                       p != RGB(0, 255, 0) && p != RGB(255, 255, 0); }),
                  0)
            << c.Tag;
    }
    // The background of FONT BGCOLOR lies behind the text only.
    surface.Clear();
    Draw(canvas, L"<FONT BGCOLOR=\"clYellow\">WW</FONT>WW");
    const int yellow = surface.Count(surface.All(), RGB(255, 255, 0));
    EXPECT_GT(yellow, 0);
    // Two Ws times one line is the most the background may cover; if </FONT> did not end it, the
    // second pair would add to the count.
    EXPECT_LE(yellow, TextWidth(L"WW") * LineHeight());
}

TEST_F(GridHTMLDrawTest, FontSizesAndFaces)
{
    // Sizes 1, 3 and 5 stand for 8, 12 and 16 points, while 14 and 20 are taken as points and the
    // px is ignored. Where STYLE comes first, SIZE has no effect: the result is STYLE's 9 points
    // or the starting 8.
    const struct {
        const wchar_t* Text;
        int Points;
    } cases[] = {
        {L"<FONT SIZE=\"3\">Wide</FONT>", 12},
        {L"<FONT SIZE=\"1\">Wide</FONT>", 8},
        {L"<FONT SIZE=\"5\">Wide</FONT>", 16},
        {L"<FONT SIZE=\"20\">Wide</FONT>", 20},
        {L"<FONT SIZE=\"14px\">Wide</FONT>", 14},
        {L"<FONT STYLE=\"font-size:9pt\" SIZE=\"5\">Wide</FONT>", 9},
        {L"<FONT STYLE=\"color:red\" SIZE=\"5\">Wide</FONT>", 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Draw(canvas, c.Text, Measure()).XSize, TextWidth(L"Wide", c.Points)) << c.Text;
    // </FONT> goes back to the starting font.
    EXPECT_EQ(Draw(canvas, L"<FONT SIZE=\"5\">W</FONT>W", Measure()).XSize, TextWidth(L"W", 16) + TextWidth(L"W"));
    const int courier = Draw(canvas, L"<FONT FACE=\"Courier New\">iiii</FONT>", Measure()).XSize;
    EXPECT_NE(courier, TextWidth(L"iiii"));
}

TEST_F(GridHTMLDrawTest, EntitiesAndPrefixCharacters)
{
    // The euro entity matches in any case, but accented letters tell capital from small, so
    // &EACUTE; is unknown: its & is taken as a prefix character and the rest is drawn as text. The
    // tag that starts with # is drawn as text without its brackets.
    const struct {
        const wchar_t* Text;
        const wchar_t* Drawn; // measured without prefix processing
    } cases[] = {
        {L"a &amp; b", L"a & b"},       {L"R&D", L"RD"},
        {L"&euro;&EURO;", L"\u20AC\u20AC"}, {L"&eacute;t&eacute;", L"\u00E9t\u00E9"},
        {L"&lt;b&gt;", L"<b>"},         {L"<#1>", L"#1"},
        {L"x&nbsp;y", L"x y"},          {L"&Eacute;&EACUTE;", L"\u00C9EACUTE;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Draw(canvas, c.Text, Measure()).XSize, TextWidth(c.Drawn)) << c.Text;

    // A single "&" underlines the character after it.
    Draw(canvas, L"RD", TArgs());
    const int plain = surface.Count(surface.All(), Black);
    surface.Clear();
    Draw(canvas, L"R&D", TArgs());
    EXPECT_GT(surface.Count(surface.All(), Black), plain);
}

TEST_F(GridHTMLDrawTest, LineBreaksAndDroppedTails)
{
    // A carriage return with its line feed breaks the line, while a lone line feed is dropped. A <
    // that is not closed takes the rest of the text with it, and hidden text stays in StripVal
    // although it has no width.
    const struct {
        const wchar_t* Text;
        int Lines;
        const wchar_t* Strip; // measuring runs each line once
    } cases[] = {
        {L"one\r\ntwo", 2, L"one\rtwo"},
        {L"one\ntwo", 1, L"onetwo"},
        {L"abc<", 1, L"abc"},
        {L"abc<d", 1, L"abc"},
        {L"abc<unknown tag", 1, L"abc"},
        {L"a<Z>secret</Z>b", 1, L"asecretb"},
        {L"<HR>x", 2, L"x"},
        {L"x</P>y</LI>z", 3, L"xyz"},
    };
    for (const auto& c : cases) {
        TResult r = Draw(canvas, c.Text, Measure());
        EXPECT_EQ(r.YSize, c.Lines * LineHeight()) << c.Text;
        EXPECT_EQ(r.StripVal, c.Strip) << c.Text;
    }
    // Hidden text takes no room; a drawing call lays each line out twice.
    EXPECT_EQ(Draw(canvas, L"a<Z>secret</Z>b", Measure()).XSize, TextWidth(L"ab"));
    // Each pass over a line adds its text to StripVal, so with two passes "one" and its return
    // come twice, then "two" twice with no return after the last line.
    EXPECT_EQ(Draw(canvas, L"one<br>two").StripVal, L"one\rone\rtwotwo");
}

TEST_F(GridHTMLDrawTest, WrappingKeepsWordsWhole)
{
    const int aaa = TextWidth(L"aaa");
    TArgs narrow = Measure(TRect(0, 0, TextWidth(L"aaa bb"), 100));

    TResult wrapped = Draw(canvas, L"aaa bbb", narrow);
    EXPECT_EQ(wrapped.YSize, 2 * LineHeight());
    // The blank at the break is not part of the width, or the result would be at least that of
    // "aaa ".
    EXPECT_EQ(wrapped.XSize, aaa);

    narrow.WordWrap = false;
    TResult single = Draw(canvas, L"aaa bbb", narrow);
    EXPECT_EQ(single.YSize, LineHeight());

    // A word longer than the line keeps its own line, unsplit.
    TResult longWord = Draw(canvas, L"abcdefghijklmnop", Measure(TRect(0, 0, 30, 100)));
    EXPECT_EQ(longWord.YSize, LineHeight());
    EXPECT_EQ(longWord.XSize, TextWidth(L"abcdefghijklmnop"));

    // Text touching across a tag is one word.
    TResult touching = Draw(canvas, L"aaa bb<b>bb</b>", Measure(TRect(0, 0, TextWidth(L"aaa bb") + 2, 100)));
    // The bold half overflows the rectangle, but no blank separates it from the first half, so no
    // new line may start between them.
    EXPECT_EQ(touching.YSize, LineHeight());
}

TEST_F(GridHTMLDrawTest, WithoutWrapTheLineEndsInAnEllipsis)
{
    const TRect rect(0, 0, TextWidth(L"aaa bb"), 40);
    TArgs args;
    args.Rect = rect;
    args.WordWrap = false;
    // A run runs to the next tag; one narrower than the line that overflows
    // after another ends the text.
    Draw(canvas, L"aaa bbbbbbbbbbbbbbbbbbbbbbbbbb<br>second", args);
    // Ink below the first line shows that "second" was drawn: a first run that is too wide by
    // itself is cut short and the text goes on.
    EXPECT_GT(surface.Inked(surface.All()).bottom, LineHeight() + 2);
    surface.Clear();
    Draw(canvas, L"aaa<b>bbbb</b><br>second", args);
    // Here "aaa" fits and the bold run after it does not, so the text ends there: nothing reaches
    // the second line or passes the right edge.
    const TRect inked = surface.Inked(surface.All());
    EXPECT_LE(inked.right, rect.right);
    EXPECT_LT(inked.bottom, LineHeight() + 2);
    // The ellipsis: three dots at the end of the line.
    surface.Clear();
    Draw(canvas, L"aaa bbbbbbbbbbbbbbbbbbbbbbbbbb", args);
    // The dots sit in the last three-dot width of the line, and their ink starts below the middle;
    // a b left there would reach above it.
    const TRect tail(rect.right - TextWidth(L"..."), 0, rect.right, LineHeight());
    const TRect dots = surface.Inked(tail);
    EXPECT_GT(dots.top, LineHeight() / 2);
}

TEST_F(GridHTMLDrawTest, MeasuringIgnoresTheBottomAndDrawingStopsThere)
{
    const String text = L"1<br>2<br>3<br>4<br>5<br>6";
    // Room for two lines and 2 pixels. Measuring still gives all six; drawing must report at least
    // two and fewer than six, so the test does not fix which line is the last.
    const TRect small(0, 0, 100, 2 * LineHeight() + 2);
    EXPECT_EQ(Draw(canvas, text, Measure(small)).YSize, 6 * LineHeight());
    TArgs draw;
    draw.Rect = small;
    TResult r = Draw(canvas, text, draw);
    EXPECT_LT(r.YSize, 6 * LineHeight());
    EXPECT_GE(r.YSize, 2 * LineHeight());
    EXPECT_LE(surface.Inked(surface.All()).bottom, r.YSize);
}

TEST_F(GridHTMLDrawTest, ParagraphAlignment)
{
    TArgs args;
    args.Rect = TRect(0, 0, 200, 100);
    Draw(canvas, L"<P ALIGN=\"CENTER\">xx</P>yy", args);
    const int h = LineHeight();
    const TRect first = surface.Inked(TRect(0, 0, 300, h));
    const TRect second = surface.Inked(TRect(0, h, 300, 2 * h));
    // The rectangle is 200 wide, so its middle is 100; 3 pixels allow for side bearings. The
    // second line starts at the left again because </P> ended the centring.
    const int centre = (first.left + first.right) / 2;
    EXPECT_NEAR(centre, 100, 3);
    EXPECT_LE(second.left, 3);

    // Right alignment ends the last character, not the trailing blank, at the edge.
    surface.Clear();
    Draw(canvas, L"right", args);
    // The last letter's ink need not end where its advance width ends. This takes the difference
    // from left-aligned text, which starts 1 pixel in, so the right-aligned ink can be checked
    // exactly against 200 plus that same difference.
    const int inkBeyondAdvance = surface.Inked(surface.All()).right - (1 + TextWidth(L"right"));
    surface.Clear();
    Draw(canvas, L"<P ALIGN=\"RIGHT\">right </P>", args);
    EXPECT_EQ(surface.Inked(surface.All()).right, 200 + inkBeyondAdvance);

    // The last of RIGHT, LEFT and CENTER found wins; INDENT shifts the lines.
    surface.Clear();
    Draw(canvas, L"<P ALIGN=\"CENTERLEFT\" INDENT=\"40\">x", args);
    // The value contains both LEFT and CENTER and CENTER prevails, so x starts at 100 less half
    // its width, moved 40 pixels right by INDENT.
    EXPECT_NEAR(surface.Inked(surface.All()).left, 100 - TextWidth(L"x") / 2 + 40, 3);
}

// On a right-to-left system a right-to-left text is laid from the right
// edge: each run starts where the one before it ended, further left.
TEST_F(GridHTMLDrawTest, RightToLeftRunsFollowEachOtherLeftwards)
{
    // The probe is shared beyond this test. The destructor resets it on every way out, also when
    // an ASSERT below returns early, so later tests do not run with the changed locale.
    struct TLocaleBack {
        ~TLocaleBack() { ResetPlatformProbe(); }
    } back;
    PlatformProbe().MiddleEastLocale = true;
    TArgs args;
    args.Rect = TRect(0, 0, 200, 100);
    args.BiDiMode = bdRightToLeft;
    Draw(canvas, L"<FONT COLOR=\"#FF0000\">AAA</FONT><FONT COLOR=\"#0000FF\">BBB</FONT>", args);
    // Gives the leftmost and rightmost column holding exactly this colour in the first line. With
    // no such pixel the pair stays INT_MAX, INT_MIN, which the two ASSERTs catch before the values
    // are compared.
    const auto columns = [&](COLORREF colour) {
        int first = INT_MAX, last = INT_MIN;
        for (int y = 0; y < LineHeight(); ++y)
            for (int x = 0; x < surface.Width(); ++x)
                if (surface.Pixel(x, y) == colour) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return std::pair(first, last);
    };
    const auto [redLeft, redRight] = columns(RGB(255, 0, 0));
    const auto [blueLeft, blueRight] = columns(RGB(0, 0, 255));
    ASSERT_NE(redLeft, INT_MAX);
    ASSERT_NE(blueLeft, INT_MAX);
    EXPECT_GT(redRight, 190) << "the first run at the right edge";
    EXPECT_LT(blueRight, redLeft) << "the second run left of it, not over it";
    EXPECT_GT(blueRight, redLeft - 8) << "and next to it";
}

TEST_F(GridHTMLDrawTest, ListsPutMarkersBeforeIndentedItems)
{
    Draw(canvas, L"one");
    // The ink of a plain "one" includes the left margin and the bearing of its o, so an indented
    // item can be compared exactly: the same value plus 12.
    const int inkStart = surface.Inked(surface.All()).left;
    surface.Clear();

    TResult r = Draw(canvas, L"<UL><LI>one<LI>one</UL>after<UL><LI>x");
    const int h = LineHeight();
    EXPECT_EQ(r.YSize, 3 * h);
    for (int line = 0; line < 2; ++line) {
        // The marker at the left edge, the text 12 pixels further.
        EXPECT_LE(surface.Inked(TRect(0, line * h, 300, (line + 1) * h)).left, 6) << line;
        EXPECT_EQ(surface.Inked(TRect(8, line * h, 300, (line + 1) * h)).left, inkStart + 12) << line;
    }
    // Closing the list does not end the line; opening one after text does.
    EXPECT_GE(surface.Inked(TRect(0, h, 300, 2 * h)).right, 13 + TextWidth(L"oneafter") - 3);

    // Ordered items are numbered.
    TResult ordered = Draw(canvas, L"<OL><LI>a<LI>b</OL>", Measure());
    EXPECT_EQ(ordered.YSize, 2 * h);
    EXPECT_EQ(ordered.XSize, 12 + TextWidth(L"a"));
}

TEST_F(GridHTMLDrawTest, AnchorsAreHitOnTheirText)
{
    const String text = L"go <A HREF=\"http://x.org/Page\" TITLE=\"Hint\">one two</A> end";
    const int h = LineHeight();
    // The text starts 1 pixel in; 2 more put the point inside the t of "two", so the hit is on the
    // second word of the anchor, not at its start.
    const int twoX = 1 + TextWidth(L"go one ") + 2;

    TResult r = Draw(canvas, text, HitTest(twoX, h / 2));
    EXPECT_TRUE(r.Hit);
    EXPECT_EQ(r.AnchorVal, L"http://x.org/Page");
    EXPECT_EQ(r.AnchorHint, L"Hint");
    // MouseLink counts anchors from 1 and uses -1 for none. HoverLink further down also counts
    // from 1, while FocusLink counts from 0.
    EXPECT_EQ(r.MouseLink, 1);
    EXPECT_EQ(r.HyperLinks, 1);
    EXPECT_EQ(r.HoverRect.left, 1 + TextWidth(L"go "));
    EXPECT_EQ(r.HoverRect.right, 1 + TextWidth(L"go one two"));

    for (const auto& [x, y] : {std::pair{3, h / 2}, std::pair{1 + TextWidth(L"go one two end") - 2, h / 2}}) {
        TResult miss = Draw(canvas, text, HitTest(x, y));
        EXPECT_FALSE(miss.Hit) << x;
        EXPECT_EQ(miss.MouseLink, -1) << x;
        EXPECT_EQ(miss.AnchorVal, L"") << x;
    }
    // Below the text band the point is no hit, though the line still names its anchor.
    EXPECT_FALSE(Draw(canvas, text, HitTest(twoX, h + 3)).Hit);
    // An anchor without HREF is counted but never hit.
    TResult noRef = Draw(canvas, L"<A>one</A><A HREF=\"b\">two</A>", HitTest(3, h / 2));
    EXPECT_FALSE(noRef.Hit);
    EXPECT_EQ(noRef.HyperLinks, 2);
}

TEST_F(GridHTMLDrawTest, AHitBetweenTwoAnchorLinesMissesBoth)
{
    const String text = L"<A HREF=\"a\">first</A><br><br><A HREF=\"b\">second</A>";
    const int h = LineHeight();
    EXPECT_TRUE(Draw(canvas, text, HitTest(4, h / 2)).Hit);
    EXPECT_EQ(Draw(canvas, text, HitTest(4, 2 * h + h / 2)).AnchorVal, L"b");
    EXPECT_FALSE(Draw(canvas, text, HitTest(4, h + h / 2)).Hit);
}

TEST_F(GridHTMLDrawTest, AnchorColoursAndHover)
{
    TArgs args;
    args.URLColor = clRed;
    Draw(canvas, L"<A HREF=\"x\">WW</A>WW", args);
    const int h = LineHeight();
    const int split = 1 + TextWidth(L"WW");
    EXPECT_GT(surface.Count(TRect(0, 0, split, h + 2), RGB(255, 0, 0)), 10);
    EXPECT_EQ(surface.Count(TRect(split, 0, 300, h + 2), RGB(255, 0, 0)), 0);

    // Drawn as selected, anchors keep the text colour.
    surface.Clear();
    args.Selected = true;
    Draw(canvas, L"<A HREF=\"x\">WW</A>", args);
    EXPECT_EQ(surface.Count(surface.All(), RGB(255, 0, 0)), 0);

    // Hover colours only on the hovered anchor when HoverStyle is on.
    surface.Clear();
    args.Selected = false;
    args.HoverStyle = true;
    // This is the second anchor, which starts after the first and a blank. The checks on both
    // sides of that column show that the hover colours belong to it while the first keeps the URL
    // colour.
    args.HoverLink = 2;
    args.HoverColor = clYellow;
    args.HoverFontColor = clGreen;
    Draw(canvas, L"<A HREF=\"a\">WW</A> <A HREF=\"b\">WW</A>", args);
    const int second = 1 + TextWidth(L"WW ");
    EXPECT_EQ(surface.Count(TRect(0, 0, second, h + 2), RGB(255, 255, 0)), 0);
    EXPECT_GT(surface.Count(TRect(second, 0, 300, h + 2), RGB(255, 255, 0)), 10);
    EXPECT_GT(surface.Count(TRect(second, 0, 300, h + 2), RGB(0, 128, 0)), 10);
    EXPECT_GT(surface.Count(TRect(0, 0, second, h + 2), RGB(255, 0, 0)), 10);
}

TEST_F(GridHTMLDrawTest, FocusRectanglesFollowAWrappedAnchor)
{
    const String text = L"<A HREF=\"x\">aaaa bbbb</A>";
    TArgs args;
    // The width forces a break after "aaaa", giving two pieces of the anchor, and the top of 5
    // leaves room above the first line for a frame edge.
    args.Rect = TRect(0, 5, TextWidth(L"aaaa b"), 100);
    Draw(canvas, text, args);
    // A second surface holds the same drawing without focus, in the same font, so each differing
    // pixel comes from the frames.
    TSurface plain(300, 200);
    plain.Canvas()->GetFont()->Assign(canvas->GetFont());
    Draw(plain.Canvas(), text, args);

    surface.Clear();
    args.FocusLink = 0;
    TResult r = Draw(canvas, text, args);
    EXPECT_EQ(r.FocusAnchor, L"x");
    // Rows where the dotted frame edges run: the top and bottom of each rectangle.
    int frameRows = 0;
    for (int y = 0; y < 60; ++y) {
        int differing = 0;
        for (int x = 0; x < 300; ++x)
            differing += surface.Pixel(x, y) != plain.Pixel(x, y) ? 1 : 0;
        // A row crossed by vertical sides alone differs in few pixels, while a dotted top or
        // bottom edge passes the limit of 8. Two rectangles with two such edges each give 4.
        frameRows += differing >= 8 ? 1 : 0;
    }
    EXPECT_EQ(frameRows, 4);
}

TEST_F(GridHTMLDrawTest, HighlightShadowBlinkAndErrorLine)
{
    const int h = LineHeight();
    // The highlight colours outlast a single drawing call, so they are set back to the system
    // colours below, before other tests draw.
    SetHTMLHighlightColors(clLime, clNavy);
    Draw(canvas, L"<HI>WW</HI>WW");
    EXPECT_GT(surface.Count(surface.All(), RGB(0, 255, 0)), 10);
    EXPECT_GT(surface.Count(surface.All(), RGB(0, 0, 128)), 10);
    EXPECT_EQ(surface.Count(TRect(1 + TextWidth(L"WW"), 0, 300, h + 2), RGB(0, 255, 0)), 0);
    SetHTMLHighlightColors(clHighlight, clHighlightText);

    surface.Clear();
    TArgs shadow;
    shadow.ShadowColor = clRed;
    shadow.ShadowOffset = 2;
    Draw(canvas, L"<SHAD>WW</SHAD>", shadow);
    EXPECT_GT(surface.Count(surface.All(), RGB(255, 0, 0)), 10);
    EXPECT_GT(surface.Count(surface.All(), Black), 10);

    surface.Clear();
    TArgs blinkOff;
    blinkOff.Blink = false;
    Draw(canvas, L"<BLINK>WW</BLINK>", blinkOff);
    EXPECT_EQ(surface.Count(surface.All(), White), 300 * 200);
    Draw(canvas, L"<BLINK>WW</BLINK>");
    EXPECT_GT(surface.Count(surface.All(), Black), 10);

    surface.Clear();
    Draw(canvas, L"<E>WWWW</E>");
    EXPECT_GT(surface.Count(surface.All(), RGB(255, 0, 0)), TextWidth(L"WWWW") / 2);
}

// Blanks draw nothing but the lines of strike-out and underline: each case
// says whether a run of blanks after the tags shows a line.
TEST_F(GridHTMLDrawTest, LineStylesAndTheClosingTagsThatEndThem)
{
    // </STRIKE> and </ST> end strike-out as </S> does, but </SUB> does not. </UL> ends an
    // underline when no list is open; with a list open the underline goes on.
    const struct {
        const wchar_t* Text;
        bool Lined;
    } cases[] = {
        {L"<S>    ", true},           {L"<STRIKE>    ", true},   {L"<S>x</S>    ", false},
        {L"<S>x</STRIKE>    ", false}, {L"<ST>x</ST>    ", false}, {L"<S>x</SUB>    ", true}, {L"<SUB>    ", false},
        {L"<U>    ", true},           {L"<U>x</U>    ", false},  {L"<U>x</UL>    ", false},
        {L"<UL><U>x</UL>    ", true}, {L"    ", false},
    };
    for (const auto& c : cases) {
        surface.Clear();
        Draw(canvas, c.Text);
        // Counting starts beyond the width of an x, so the letter's own ink in cases that have one
        // is not taken for a line.
        const int x = TextWidth(L"x");
        EXPECT_EQ(surface.Count(TRect(x + 2, 0, 300, 200), Black) > 0, c.Lined) << c.Text;
    }
    // A closing tag that starts with B, other than </B>, puts the base colour back.
    for (const wchar_t* close : {L"</BODY>", L"</BLINK>", L"</BIG>"}) {
        surface.Clear();
        // The second FONT tag sets a face and no colour, so its text shows the colour the closing
        // tag left behind; black means the red was dropped.
        Draw(canvas, String(L"<FONT COLOR=\"clRed\">WWWW") + close + L"<FONT FACE=\"Tahoma\">WWWW");
        const int red = TextWidth(L"WWWW");
        EXPECT_GT(surface.Count(TRect(0, 0, red, 200), RGB(255, 0, 0)), 20) << close;
        EXPECT_EQ(surface.Count(TRect(red + 1, 0, 300, 200), RGB(255, 0, 0)), 0) << close;
        EXPECT_GT(surface.Count(TRect(red + 1, 0, 300, 200), Black), 20) << close;
    }
}

// Text drawn as selected keeps the caller's colours: FONT COLOR and BGCOLOR
// and the anchor colour change nothing, and their closing tags restore none.
TEST_F(GridHTMLDrawTest, SelectedTextKeepsTheCallersColours)
{
    const struct {
        const wchar_t* Text;
        COLORREF Colour;  // a colour the text's tags would draw
    } cases[] = {
        {L"<FONT COLOR=\"clRed\">WWWW</FONT>", RGB(255, 0, 0)},
        {L"<FONT BGCOLOR=\"clYellow\">WWWW</FONT>", RGB(255, 255, 0)},
        {L"<A HREF=\"x\">WWWW</A>", RGB(0, 0, 255)},
    };
    canvas->GetFont()->SetColor(clGreen);
    for (const auto& c : cases) {
        for (bool selected : {false, true}) {
            surface.Clear();
            TArgs args;
            args.Selected = selected;
            Draw(canvas, c.Text, args);
            // The unselected pass shows that the tag does paint its colour, without which its
            // absence in the selected pass would prove little.
            EXPECT_EQ(surface.Count(surface.All(), c.Colour) > 20, !selected) << c.Text << " selected " << selected;
            if (selected)
                EXPECT_GT(surface.Count(surface.All(), RGB(0, 128, 0)), 20) << c.Text;
        }
    }
    canvas->GetFont()->SetColor(clBlack);
}

// The error underline zigzags between the rows just above and just below
// the line's bottom; a rule lies one pixel below it, to the rectangle's right.
TEST_F(GridHTMLDrawTest, ErrorLinesAndRulesSitAtTheLinesBottom)
{
    const int h = LineHeight();
    TArgs args;
    args.Rect = TRect(10, 20, 200, 100);
    Draw(canvas, L"<E>WWWW</E>", args);
    const int bottom = 20 + h;
    const auto red = [](COLORREF p) { return p == RGB(255, 0, 0); };
    // Equal counts mean that no red lies outside the three rows from bottom - 1 to bottom + 1, as
    // the lower bound of a TRect is exclusive.
    EXPECT_EQ(surface.Count(surface.All(), red),
              surface.Count(TRect(0, bottom - 1, 300, bottom + 2), red));
    EXPECT_GT(surface.Count(TRect(0, bottom - 1, 300, bottom), red), 5);
    EXPECT_GT(surface.Count(TRect(0, bottom + 1, 300, bottom + 2), red), 5);

    surface.Clear();
    Draw(canvas, L"<HR>x", args);
    // The rule runs from x = 11, one pixel in from the rectangle's left edge at 10, up to but not
    // including 200: 189 pixels.
    EXPECT_EQ(surface.Count(TRect(0, bottom + 1, 300, bottom + 2), Black), 200 - 11);
    EXPECT_EQ(surface.Count(TRect(0, 0, 300, bottom + 1), Black), 0);
}

TEST_F(GridHTMLDrawTest, PositionsRotationAndSpanBackgrounds)
{
    // IND moves only forward, to pixels from the rectangle's left edge.
    TResult moved = Draw(canvas, L"a<IND x=\"50\">b", Measure());
    EXPECT_EQ(moved.XSize, 50 + TextWidth(L"b"));
    EXPECT_EQ(Draw(canvas, L"aaaaaaaaaaaaaaa<IND x=\"5\">b", Measure()).XSize, TextWidth(L"aaaaaaaaaaaaaaab"));
    EXPECT_EQ(Draw(canvas, L"a<IND x=\"5px\">b", Measure()).XSize, TextWidth(L"ab"));

    TArgs args;
    args.Rect = TRect(20, 60, 300, 200);
    Draw(canvas, L"<R a=\"90\">Rotated</R>", args);
    const TRect rotated = surface.Inked(surface.All());
    EXPECT_GT(rotated.Height(), 2 * rotated.Width());

    surface.Clear();
    Draw(canvas, L"<SPAN STYLE=\"background-color:#FFFF00\">WW</SPAN>WW<SPAN STYLE=\"color:#FF0000\">WW</SPAN>");
    const int yellow = surface.Count(surface.All(), RGB(255, 255, 0));
    EXPECT_GT(yellow, 0);
    EXPECT_LE(yellow, TextWidth(L"WW") * LineHeight());
}

TEST_F(GridHTMLDrawTest, SubscriptAndSuperscriptAddRoom)
{
    const int h = LineHeight();
    EXPECT_EQ(Draw(canvas, L"x<SUB>2</SUB>", Measure()).YSize, h + h / 4);
    EXPECT_EQ(Draw(canvas, L"x<SUP>2</SUP>", Measure()).YSize, h + h / 4);
    // A name that merely starts with SUB is not a subscript, unlike BIG, which counts as B, so no
    // quarter line is added.
    EXPECT_EQ(Draw(canvas, L"x<SUBWAY>2", Measure()).YSize, h);
}

// A canvas whose font counts 300 pixels per inch (a printer's, say) gets
// the text measured and drawn at that resolution: 8 points are 33 pixels
// there, and FONT SIZE and </FONT> count their points there too.
TEST_F(GridHTMLDrawTest, PointsCountAtTheResolutionOfTheCanvasFont)
{
    TSurface big(600, 200);
    TCanvas* c = big.Canvas();
    c->GetFont()->SetPixelsPerInch(300);
    c->GetFont()->SetSize(8);
    // 8 points at 300 per inch are 8 * 300 / 72 = 33.3, rounded to 33; the minus sign means
    // character height without internal leading.
    ASSERT_EQ(c->GetFont()->GetHeight(), -33);
    const auto width = [c](const String& text, int points, TFontStyles style = TFontStyles()) {
        TFont* font = c->GetFont();
        font->SetSize(points);
        font->SetStyle(style);
        const int w = c->TextWidth(text);
        font->SetSize(8);
        font->SetStyle(TFontStyles());
        return w;
    };
    const int lineHeight = c->TextHeight(L"gh");
    ASSERT_GE(lineHeight, 39);
    const TArgs measure = Measure(TRect(0, 0, 600, 200));
    const TResult r = Draw(c, L"Hello <b>world</b>", measure);
    EXPECT_EQ(r.YSize, lineHeight);
    EXPECT_EQ(r.XSize, width(L"Hello ", 8) + width(L"world", 8, {fsBold}));
    EXPECT_EQ(Draw(c, L"<FONT SIZE=\"3\">W</FONT>W", measure).XSize, width(L"W", 12) + width(L"W", 8));
    c->GetFont()->SetSize(12);
    const int twelvePoints = c->TextHeight(L"gh");
    c->GetFont()->SetSize(8);
    // The first line is as high as its tallest font, 12 points, though </FONT> comes before its
    // end; the second is back at 8 points.
    EXPECT_EQ(Draw(c, L"<FONT SIZE=\"3\">W</FONT><BR>W", measure).YSize, twelvePoints + lineHeight);

    // Drawn, a bold W covers what the canvas's own bold W covers.
    Draw(c, L"<b>W</b>", TArgs{TRect(0, 0, 600, 200)});
    const TRect drawn = big.Inked(big.All());
    big.Clear();
    c->GetFont()->SetStyle({fsBold});
    // A clear brush lets TextOut paint the letter without a background. Its position differs by
    // the engine's 1-pixel margin, so the width and height of the ink are compared, not its place.
    c->GetBrush()->SetStyle(bsClear);
    c->TextOut(0, 0, L"W");
    const TRect own = big.Inked(big.All());
    EXPECT_EQ(drawn.Width(), own.Width());
    EXPECT_EQ(drawn.Height(), own.Height());
}

TEST_F(GridHTMLDrawTest, CanvasToolsAreRestored)
{
    // None of these values is a default, so a tool that was reset instead of restored would be
    // noticed.
    canvas->GetPen()->SetColor(clPurple);
    canvas->GetPen()->SetWidth(3);
    canvas->GetBrush()->SetColor(clTeal);
    canvas->GetFont()->SetColor(clMaroon);
    // No tag but the anchor's is closed, so the tools have to be put back at the end of the text
    // and not by closing tags.
    Draw(canvas, L"<FONT FACE=\"Courier New\" SIZE=\"5\" COLOR=\"clRed\"><B><I><A HREF=\"x\">a</A><P BGCOLOR=\"clRed\">x");
    EXPECT_EQ(canvas->GetPen()->GetColor(), clPurple);
    EXPECT_EQ(canvas->GetPen()->GetWidth(), 3);
    EXPECT_EQ(canvas->GetBrush()->GetColor(), clTeal);
    EXPECT_EQ(canvas->GetBrush()->GetStyle(), bsSolid);
    EXPECT_EQ(canvas->GetFont()->GetColor(), clMaroon);
    EXPECT_EQ(canvas->GetFont()->GetName(), L"Tahoma");
    EXPECT_TRUE(canvas->GetFont()->GetStyle().Empty());
    EXPECT_EQ(canvas->GetFont()->GetSize(), 8);
}

TEST_F(GridHTMLDrawTest, LeavesNoGdiObjectsBehind)
{
    const String text = L"<FONT FACE=\"Courier New\" SIZE=\"5\"><B>x</B></FONT><R a=\"90\">r</R>"
                        L"<A HREF=\"x\">a</A><UL><LI>i</UL><E>e</E>"
                        L"<CONTROL TYPE=\"COMBO\" ID=\"c\" VALUE=\"v\" WIDTH=\"60\">";
    TArgs args;
    args.FocusLink = 0;
    // Objects created once and then kept, such as cached ones, come into being in this first
    // drawing and so are in the baseline.
    Draw(canvas, text, args);
    const DWORD before = testing_support::GdiObjectCount();
    for (int i = 0; i < 20; ++i)
        Draw(canvas, text, args);
    // Twenty drawings turn a leak of a single object per call into a difference of 20.
    EXPECT_EQ(testing_support::GdiObjectCount(), before);
}

} // namespace
