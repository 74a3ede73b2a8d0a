// How the HTML engine puts runs on the canvas: each run, blanks between
// words included, exactly where drawing it into its own rectangle puts it,
// though widths are measured once a line and blanks are not drawn; the fonts
// made for tags live for one call and leave the canvas's font, colours and
// objects as they were.
#include <gtest/gtest.h>

#include "GdiHandles.h"
#include "HTMLMarkup.h"
#include "HTMLTestSupport.h"
#include "TestSupport.h"

using namespace htmltest;

namespace {

struct TLook {
    const wchar_t* Name;
    int Points;
    TFontStyles Style;
    TFontQuality Quality;
};

// Words whose glyphs reach out of their advance in some of these looks
// ("j" to the left, "f" to the right in italics), and a blank on its own.
const wchar_t* const Words[] = {L"jump ", L" ", L"off ", L"the ", L"jetty ", L"of ", L"fyfe"};

const TLook Looks[] = {
    {L"Tahoma 8", 8, {}, fqNonAntialiased},
    {L"Tahoma 8 smoothed", 8, {}, fqAntialiased},
    {L"Tahoma 12 italic smoothed", 12, {fsItalic}, fqAntialiased},
    {L"Tahoma 10 bold italic", 10, {fsBold, fsItalic}, fqNonAntialiased},
};

String Sentence()
{
    String s;
    for (const wchar_t* w : Words)
        s += w;
    return s;
}

void SetLook(TCanvas* canvas, const TLook& look)
{
    TFont* font = canvas->GetFont();
    font->SetName(L"Tahoma");
    font->SetSize(look.Points);
    font->SetStyle(look.Style);
    font->SetQuality(look.Quality);
    font->SetColor(clBlack);
}

int Width(HDC dc, const String& text)
{
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// Every word drawn on its own, as the engine lays out a line: bottom-aligned
// in a line as tall as "gh", the grid variant's runs reaching to the line's
// right edge, the panel's only over their own width (2 more in italics).
void DrawWordByWord(TSurface& surface, const TLook& look, bool panel)
{
    TCanvas* canvas = surface.Canvas();
    SetLook(canvas, look);
    HDC dc = canvas->GetHandle();
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    const int lineHeight = canvas->TextHeight(L"gh");
    int x = panel ? 0 : 1;
    for (const wchar_t* word : Words) {
        const int w = Width(dc, word);
        RECT rc{x, 0, surface.Width(), lineHeight};
        UINT flags = DT_BOTTOM | DT_SINGLELINE | DT_EXPANDTABS;
        if (panel)
            rc.right = x + w + (look.Style.Contains(fsItalic) ? 2 : 0);
        else
            flags |= DT_EXTERNALLEADING;
        DrawTextW(dc, word, -1, &rc, flags);
        x += w;
    }
}

bool SamePixels(const TSurface& a, const TSurface& b)
{
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y)) {
                ADD_FAILURE() << "first difference at " << x << ", " << y;
                return false;
            }
    return true;
}

} // namespace

TEST(HTMLRunDrawingTest, EachRunLandsWhereItsOwnDrawingPutsIt)
{
    for (const bool panel : {false, true}) {
        for (const TLook& look : Looks) {
            SCOPED_TRACE(testing::Message() << (panel ? "panel " : "grid ") << look.Name);
            TSurface engine(400, 40), apart(400, 40);
            SetLook(engine.Canvas(), look);
            TArgs a;
            a.Rect = TRect(0, 0, 400, 40);
            const TResult r = panel ? DrawPanel(engine.Canvas(), Sentence(), a) : Draw(engine.Canvas(), Sentence(), a);
            DrawWordByWord(apart, look, panel);
            ASSERT_NE(apart.Inked(apart.All()), TRect()) << "the reference drew nothing";
            EXPECT_EQ(r.XSize, Width(apart.Canvas()->GetHandle(), Sentence()) + (panel ? 2 : 0));
            EXPECT_TRUE(SamePixels(engine, apart));
        }
    }
}

TEST(HTMLRunDrawingTest, EachStyleMeasuresWithItsOwnFontWithinOneCall)
{
    // Size, face and style change back and forth inside one call: every
    // run and every line height follows the font in force there.
    TSurface surface(400, 200);
    TCanvas* canvas = surface.Canvas();
    HDC dc = canvas->GetHandle();
    auto extent = [&](const wchar_t* text, int points, TFontStyles style, const wchar_t* face = L"Tahoma") {
        const TFontHandle font(CreateFontW(-MulDiv(points, canvas->GetFont()->GetPixelsPerInch(), 72), 0, 0, 0,
                                           style.Contains(fsBold) ? FW_BOLD : FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                                           DEFAULT_PITCH, face));
        const TSelectObject selected(dc, font.Get());
        SIZE size{};
        GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &size);
        return size;
    };
    const String text = L"ab <b>cd</b> ef <font size=\"5\">gh</font> ij <b>kl</b><br>"
                        L"<font face=\"Courier New\">mn</font> op";
    const TResult r = Draw(canvas, text, Measure(TRect(0, 0, 400, 200)));
    const int first = extent(L"ab ", 8, {}).cx + extent(L"cd", 8, {fsBold}).cx + extent(L" ef ", 8, {}).cx +
                      extent(L"gh", 16, {}).cx + extent(L" ij ", 8, {}).cx + extent(L"kl", 8, {fsBold}).cx;
    const int second = extent(L"mn", 8, {}, L"Courier New").cx + extent(L" op", 8, {}).cx;
    EXPECT_EQ(r.XSize, std::max(first, second));
    EXPECT_EQ(r.YSize, extent(L"gh", 16, {}).cy + std::max(extent(L"gh", 8, {}, L"Courier New").cy,
                                                           extent(L"gh", 8, {}).cy));
}

TEST(HTMLRunDrawingTest, TheCanvasKeepsItsFontColoursAndObjects)
{
    const String text = L"<b>PC-0042</b> 16 GB <font color=\"clRed\" bgcolor=\"clYellow\">2 disks</font> "
                        L"<a href=\"x\">details</a> <i><u><s>more</s></u></i> <font size=\"14\">big</font>";
    TSurface surface(400, 60), fresh(400, 60);
    TCanvas* canvas = surface.Canvas();
    canvas->GetFont()->SetColor(clGreen);
    fresh.Canvas()->GetFont()->SetColor(clGreen);
    const HFONT before = canvas->GetFont()->GetHandle();
    // One call first, so that whatever the canvas makes once is made.
    Draw(canvas, text);
    const DWORD objects = testing_support::GdiObjectCount();
    for (int i = 0; i < 20; ++i) {
        Draw(canvas, text);
        Draw(canvas, text, Measure());
        DrawPanel(canvas, text);
    }
    EXPECT_EQ(testing_support::GdiObjectCount(), objects);
    EXPECT_EQ(canvas->GetFont()->GetHandle(), before);
    EXPECT_EQ(canvas->GetFont()->GetStyle(), TFontStyles());
    EXPECT_EQ(GetCurrentObject(canvas->GetHandle(), OBJ_FONT), before);

    // What the caller draws next looks as on a canvas the engine never saw.
    surface.Clear();
    for (TSurface* s : {&surface, &fresh}) {
        s->Canvas()->TextOut(5, 5, L"Agj");
        RECT rc{50, 0, 200, 40};
        DrawTextW(s->Canvas()->GetHandle(), L"Agj", -1, &rc, DT_SINGLELINE | DT_BOTTOM);
    }
    EXPECT_NE(fresh.Inked(fresh.All()), TRect());
    EXPECT_TRUE(SamePixels(surface, fresh));
}

TEST(HTMLRunDrawingTest, FindNoCaseComparesEachUnitUpperCased)
{
    struct TCase {
        const wchar_t* Text;
        const wchar_t* Sub;
        std::size_t From;
        std::size_t Found;
    };
    const TCase cases[] = {
        {L"<font Color=\"x\">", L" COLOR", 0, 5},
        {L"<FONT COLOR=\"x\">", L" color", 0, 5},
        {L"<a href=\"x\" HREF=\"y\">", L"href", 3, 3},
        {L"<a href=\"x\" HREF=\"y\">", L"href", 4, 12},
        {L"<img alt=\"\u00e9t\u00e9\">", L"\u00c9T\u00c9", 0, 10},
        {L"abc", L"", 2, 2},
        {L"abc", L"", 4, String::npos},
        {L"ab", L"abc", 0, String::npos},
        {L"a{b", L"A[B", 0, String::npos}, // "{" and "[" lie 32 apart, as the letters do
    };
    for (const TCase& c : cases)
        EXPECT_EQ(HTMLFindNoCase(c.Text, c.Sub, c.From), c.Found) << c.Text << " / " << c.Sub;
    EXPECT_EQ(HTMLUpperCase(L"<font face=\"\u00e9a\">"), L"<FONT FACE=\"\u00c9A\">");
}
