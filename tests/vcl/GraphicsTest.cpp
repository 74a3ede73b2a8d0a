// Colours, screen scaling and the font, pen and brush descriptions.
#include <gtest/gtest.h>
#include "Graphics.h"
#include "TestSupport.h"

namespace {

// Checks that colours survive the trip through text, and that font, pen and brush objects turn
// their stored description into matching GDI handles. The colour tests are table driven: rows of
// this struct pair a value with its spelling and run in one or both directions. The object tests
// change properties, ask for a handle and mostly read it back with GetObjectW, so the expectations
// rest on what GDI really holds. The screen resolution is a global setting, so the scaling test
// has to put it back before it ends.
struct ColorTextCase {
    TColor Color;
    const wchar_t* Text;
};

// Rows here must hold in both directions, so only the spelling that ColorToString itself picks
// belongs in this table. Other accepted spellings go in the read-only table of the next test.
const ColorTextCase ColorTexts[] = {
    {clRed, L"clRed"},
    {clBlack, L"clBlack"},
    {clGray, L"clGray"}, // shares its value with clDkGray; the first name is written
    {clBtnFace, L"clBtnFace"},
    {clWindowText, L"clWindowText"},
    {clNone, L"clNone"},
    {clDefault, L"clDefault"},
    {0x123456, L"$00123456"},
    {TColor(0xFF00ABCD), L"$FF00ABCD"},
    {-2, L"$FFFFFFFE"},
};

TEST(Colors, WriteNamesOrHexAndReadThemBack)
{
    for (const auto& c : ColorTexts) {
        EXPECT_EQ(ColorToString(c.Color), c.Text);
        EXPECT_EQ(StringToColor(c.Text), c.Color) << c.Text;
    }
}

TEST(Colors, ReadNamesWithoutCaseAndIntegersInEveryNotation)
{
    // Checked for reading only, since several spellings share one value. $FF00000F is clBtnFace as
    // a raw number: the high byte FF marks a system colour and the low byte 0F is the
    // COLOR_BTNFACE index.
    const ColorTextCase reads[] = {
        {clBtnFace, L"CLBTNFACE"}, {clLtGray, L"clLtGray"}, {255, L"255"}, {255, L"$FF"},
        {255, L"0xff"}, {-1, L"-1"}, {clBtnFace, L"$FF00000F"},
    };
    for (const auto& c : reads)
        EXPECT_EQ(StringToColor(c.Text), c.Color) << c.Text;

    // The last two do not fit 32 bits: $1FFFFFFFF has nine hex digits and 4294967296 is 2^32. They
    // must be refused, not wrapped, which would turn the second into 0, a valid black.
    for (const wchar_t* bad : {L"", L"clNoSuchColour", L"$", L"12z", L"$1FFFFFFFF", L"4294967296"}) {
        try {
            StringToColor(bad);
            ADD_FAILURE() << "accepted " << testing::PrintToString(String(bad));
        } catch (const EConvertError& e) {
            // The message must quote the rejected text, which is why the try block is written out
            // instead of using EXPECT_THROW.
            EXPECT_NE(e.Message().find(bad), String::npos);
        }
    }
}

TEST(Colors, WebColoursHaveTheirOwnNames)
{
    // Web text puts red first while a COLORREF keeps red in its low byte: RGB(1, 0xAB, 3) is the
    // number 0x03AB01 but is written #01AB03.
    const ColorTextCase names[] = {
        {clWebSnow, L"clWebSnow"},
        {clRed, L"clWebRed"},
        {clWebCyan, L"clWebAqua"}, // two names for one colour: the first in the alphabet
        {clWebMagenta, L"clWebFuchsia"},
        {TColor(RGB(1, 0xAB, 3)), L"#01AB03"},
    };
    for (const auto& c : names)
        EXPECT_EQ(ColorToWebColorName(c.Color), c.Text);
    // A system colour is no web colour: it is resolved and written in hex,
    // even where its value has a web name.
    wchar_t hex[8];
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Eight characters are just enough for the #, six digits and the terminator. The expected text
    // is built from the live system colour because that depends on the user's settings.
    swprintf(hex, 8, L"#%.2X%.2X%.2X", GetRValue(face), GetGValue(face), GetBValue(face));
    EXPECT_EQ(ColorToWebColorName(clBtnFace), hex);
    TColor color = 0;
    EXPECT_TRUE(WebColorNameToColor(L"CLWEBSNOW", color));
    EXPECT_EQ(color, clWebSnow);
    // Reading also accepts a name without its clWeb prefix.
    EXPECT_TRUE(WebColorNameToColor(L"darkslategray", color));
    EXPECT_EQ(color, TColor(RGB(0x2F, 0x4F, 0x4F)));
    EXPECT_FALSE(WebColorNameToColor(L"clWebNoSuch", color));
    EXPECT_EQ(ColorToString(clWebSnow), L"$00FAFAFF") << "web names are not colour identifiers";
}

TEST(Colors, SystemColoursResolveThroughTheSystem)
{
    EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(ColorToRGB(clWindowText), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(ColorToRGB(clHighlight), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(ColorToRGB(clRed), RGB(255, 0, 0));
    // clNone passes through untouched so callers can still recognise it.
    EXPECT_EQ(ColorToRGB(clNone), 0x1FFFFFFFu);
}

TEST(ScreenScale, FollowsTheResolutionAgainst96)
{
    int screen = ScreenPixelsPerInch();
    EXPECT_GT(screen, 0);
    // At 144 pixels per inch 10 scales to 10 * 144 / 96 = 15. A font created now takes that
    // resolution as well, so its 8 points become 8 * 144 / 72 = 16 pixels.
    SetScreenPixelsPerInch(144);
    EXPECT_EQ(ScaleToScreen(10), 15);
    EXPECT_EQ(TOwned<TFont>(New<TFont>())->GetHeight(), -16); // 8 points at 144 pixels per inch
    // Zero drops the override and returns to the resolution read at the start. Without this step,
    // later tests that create fonts would still run at 144.
    SetScreenPixelsPerInch(0);
    EXPECT_EQ(ScreenPixelsPerInch(), screen);
    EXPECT_EQ(ScaleToScreen(96), screen);
}

// ---------------------------------------------------------------------------
LOGFONTW HandleLogFont(HFONT font)
{
    // Zeroed first, so a failed GetObjectW shows up as zeros in the callers' checks and not as
    // stray stack contents.
    LOGFONTW lf{};
    GetObjectW(font, sizeof(lf), &lf);
    return lf;
}

TEST(Font, SizeAndHeightConvertAtTheFontsResolution)
{
    TOwned<TFont> font(New<TFont>());
    // Pinned so the numbers do not depend on the machine: 12 points are 12 * 96 / 72 = 16 pixels,
    // negative because LOGFONT gives a character height that way.
    font->SetPixelsPerInch(96);
    font->SetSize(12);
    EXPECT_EQ(font->GetHeight(), -16);
    EXPECT_EQ(font->GetSize(), 12);
    // 13 pixels are 13 * 72 / 96 = 9.75 points, so the size is rounded to 10, not cut to 9.
    font->SetHeight(-13);
    EXPECT_EQ(font->GetSize(), 10);
    // A positive height is a cell height; its size reads negative.
    font->SetHeight(20);
    EXPECT_EQ(font->GetSize(), -15);

    // Assigning between resolutions keeps the size in points, not in pixels.
    TOwned<TFont> large(New<TFont>());
    // 9 points are 12 pixels at 96 but 15 at 120. Copying the height across would leave -12 here,
    // which reads back as about 7 points.
    large->SetPixelsPerInch(120);
    font->SetSize(9);
    large->Assign(font.get());
    EXPECT_EQ(large->GetSize(), 9);
    EXPECT_EQ(large->GetHeight(), -15);
}

TEST(Font, ChangesFireOnceAndRebuildTheHandle)
{
    TOwned<TFont> font(New<TFont>());
    int changes = 0;
    font->OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, font.get());
        ++changes;
    };
    // A handle is taken before the edits so that the LOGFONT read after them has to come from a
    // rebuilt handle, not from this one.
    HFONT first = font->GetHandle();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(font->GetHandle(), first) << "an unchanged font keeps its handle";

    font->SetName(L"Courier New");
    font->SetName(L"Courier New");
    font->SetStyle({fsBold, fsItalic});
    font->SetStyle({fsBold, fsItalic});
    font->SetOrientation(900);
    font->SetCharset(RUSSIAN_CHARSET);
    font->SetColor(clRed);
    font->SetName(String()); // ignored: a font always has a name
    // The five reports are name, style, orientation, charset and colour. The repeated name and
    // style and the ignored name stay silent.
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(font->GetName(), L"Courier New");

    LOGFONTW lf = HandleLogFont(font->GetHandle());
    EXPECT_STREQ(lf.lfFaceName, L"Courier New");
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_TRUE(lf.lfItalic);
    EXPECT_FALSE(lf.lfUnderline);
    // The orientation is in tenths of a degree, so 900 is a quarter turn.
    EXPECT_EQ(lf.lfEscapement, 900);
    EXPECT_EQ(lf.lfCharSet, RUSSIAN_CHARSET);
    EXPECT_EQ(lf.lfHeight, font->GetHeight());
}

// Painters assign a cell's font for every cell: the same face keeps its
// handle, a new colour alone is reported but keeps it, anything else makes
// a handle of the new description.
TEST(Font, AssigningTheSameFaceKeepsTheHandle)
{
    TOwned<TFont> font(New<TFont>());
    TOwned<TFont> source(New<TFont>());
    font->SetName(L"Tahoma");
    source->SetName(L"Tahoma");
    int changes = 0;
    // Attached after the names are set, so the counts below cover the assignments alone.
    font->OnChange = [&](TObject*) { ++changes; };
    const HFONT first = font->GetHandle();

    font->Assign(source.get());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(font->GetHandle(), first);

    source->SetColor(clRed);
    font->Assign(source.get());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(font->GetColor(), clRed);
    // A LOGFONT has no colour field, so a colour change leaves the handle valid although it is
    // reported.
    EXPECT_TRUE(font->HandleCurrent());
    EXPECT_EQ(font->GetHandle(), first);

    source->SetSize(20);
    source->SetStyle({fsItalic});
    // Size and style both differ, yet one Assign makes one report: the count goes from 1 to 2.
    font->Assign(source.get());
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(font->HandleCurrent());
    const LOGFONTW lf = HandleLogFont(font->GetHandle());
    EXPECT_EQ(lf.lfHeight, source->GetHeight());
    EXPECT_TRUE(lf.lfItalic);
}

// Each object keeps the handle it made and the one before: switching back
// and forth between two looks makes no handle, a third look does, and every
// handle given out fits the description at that moment.
TEST(GraphicsObjects, SwitchingBetweenTwoLooksReusesTheirHandles)
{
    TOwned<TFont> font(New<TFont>());
    // Both properties are set before the handle is requested, so an in-between look, such as the
    // new size with the old style, takes neither of the two places.
    const auto fontLook = [&](int size, TFontStyles style) {
        font->SetSize(size);
        font->SetStyle(style);
        const HFONT handle = font->GetHandle();
        const LOGFONTW lf = HandleLogFont(handle);
        EXPECT_EQ(lf.lfHeight, font->GetHeight());
        EXPECT_EQ(lf.lfWeight, style.Contains(fsBold) ? FW_BOLD : FW_NORMAL);
        return handle;
    };
    const HFONT plain = fontLook(8, {});
    const HFONT bold = fontLook(8, {fsBold});
    EXPECT_EQ(fontLook(8, {}), plain);
    EXPECT_EQ(fontLook(8, {fsBold}), bold);
    // At this point the font holds bold as its current look and plain as the one before. The
    // 14-point look pushes out plain, the older, so bold must still be there for the next call.
    fontLook(14, {});
    EXPECT_EQ(fontLook(8, {fsBold}), bold) << "the look before the third one is still kept";
    // Plain was pushed out, so its handle is not compared with the first one; the checks inside
    // the lambda only require that the handle fits the look.
    fontLook(8, {});

    TOwned<TPen> pen(New<TPen>());
    const auto penLook = [&](TColor color, int width) {
        pen->SetColor(color);
        pen->SetWidth(width);
        const HPEN handle = pen->GetHandle();
        LOGPEN lp{};
        EXPECT_EQ(GetObjectW(handle, sizeof(lp), &lp), int(sizeof(lp)));
        EXPECT_EQ(lp.lopnColor, ColorToRGB(color));
        EXPECT_EQ(lp.lopnWidth.x, width);
        return handle;
    };
    const HPEN line = penLook(clSilver, 1);
    const HPEN fill = penLook(clWhite, 1);
    EXPECT_EQ(penLook(clSilver, 1), line);
    EXPECT_EQ(penLook(clWhite, 1), fill);
    penLook(clWhite, 3);
    penLook(clRed, 1);

    TOwned<TBrush> brush(New<TBrush>());
    const auto brushLook = [&](TColor color) {
        brush->SetColor(color);
        const HBRUSH handle = brush->GetHandle();
        LOGBRUSH lb{};
        EXPECT_EQ(GetObjectW(handle, sizeof(lb), &lb), int(sizeof(lb)));
        EXPECT_EQ(lb.lbColor, ColorToRGB(color));
        return handle;
    };
    const HBRUSH white = brushLook(clWhite);
    // The painter's way: no colour first, then the cell's own.
    brush->SetColor(clNone);
    // No handle was asked for while the colour was clNone, so that look took no place and white
    // comes back with its old handle.
    EXPECT_EQ(brushLook(clWhite), white);
    const HBRUSH band = brushLook(0xF0E0D0);
    EXPECT_EQ(brushLook(clWhite), white);
    EXPECT_EQ(brushLook(0xF0E0D0), band);
    brushLook(clBtnFace);
}

TEST(Font, TakesItsDescriptionFromAHandle)
{
    LOGFONTW lf{};
    lf.lfHeight = -21;
    lf.lfWeight = FW_BOLD;
    lf.lfUnderline = TRUE;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfPitchAndFamily = FIXED_PITCH;
    wcscpy(lf.lfFaceName, L"Arial");
    TFontHandle foreign(CreateFontIndirectW(&lf));

    TOwned<TFont> font(New<TFont>());
    // The properties below are decoded from the handle's LOGFONT: bold from the weight, fpFixed
    // from lfPitchAndFamily.
    font->SetHandle(foreign.Get());
    EXPECT_EQ(font->GetName(), L"Arial");
    EXPECT_EQ(font->GetHeight(), -21);
    EXPECT_EQ(font->GetStyle(), TFontStyles({fsBold, fsUnderline}));
    EXPECT_EQ(font->GetCharset(), ANSI_CHARSET);
    EXPECT_EQ(font->GetPitch(), fpFixed);
    EXPECT_NE(font->GetHandle(), foreign.Get()) << "the caller keeps its own handle";

    EXPECT_THROW(font->SetHandle(nullptr), EInvalidGraphic);
    // A face name longer than LOGFONT holds is cut, not overrun.
    font->SetName(String(40, L'x'));
    // LF_FACESIZE is 32 and counts the terminator, so 31 of the 40 characters remain.
    EXPECT_EQ(wcslen(font->GetLogFont().lfFaceName), size_t(LF_FACESIZE - 1));
}

TEST(PenAndBrush, HandlesFollowTheDescription)
{
    TOwned<TPen> pen(New<TPen>());
    int penChanges = 0;
    pen->OnChange = [&](TObject*) { ++penChanges; };
    pen->SetColor(clBlue);
    pen->SetWidth(3);
    pen->SetStyle(psDash);
    pen->SetMode(pmXor);
    pen->SetWidth(-1); // ignored
    // The four reports are colour, width, style and mode. The width of 3 read from the handle
    // below confirms that -1 was dropped.
    EXPECT_EQ(penChanges, 4);
    LOGPEN lp{};
    ASSERT_EQ(GetObjectW(pen->GetHandle(), sizeof(lp), &lp), int(sizeof(lp)));
    EXPECT_EQ(lp.lopnColor, RGB(0, 0, 255));
    EXPECT_EQ(lp.lopnStyle, UINT(PS_DASH));
    EXPECT_EQ(lp.lopnWidth.x, 3);

    TOwned<TPen> copy(New<TPen>());
    copy->Assign(pen.get());
    // LOGPEN has no field for the mode, so the handle cannot show it; it is checked on the object,
    // through a copy.
    EXPECT_EQ(copy->GetMode(), pmXor);
    EXPECT_EQ(copy->GetStyle(), psDash);

    TOwned<TBrush> brush(New<TBrush>());
    brush->SetStyle(bsDiagCross);
    brush->SetColor(clBtnFace);
    LOGBRUSH lb{};
    ASSERT_EQ(GetObjectW(brush->GetHandle(), sizeof(lb), &lb), int(sizeof(lb)));
    EXPECT_EQ(lb.lbStyle, UINT(BS_HATCHED));
    EXPECT_EQ(lb.lbHatch, ULONG_PTR(HS_DIAGCROSS));
    EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(brush->GetColor(), clBtnFace) << "the system colour is kept, not resolved";

    // Giving a clear brush a colour makes it paint again.
    brush->SetStyle(bsClear);
    ASSERT_EQ(GetObjectW(brush->GetHandle(), sizeof(lb), &lb), int(sizeof(lb)));
    EXPECT_EQ(lb.lbStyle, UINT(BS_NULL));
    // The brush turns solid and does not go back to the bsDiagCross it had before it was cleared.
    brush->SetColor(clYellow);
    EXPECT_EQ(brush->GetStyle(), bsSolid);

    TOwned<TBrush> adopted(New<TBrush>());
    // Yellow is a plain RGB value and so survives the trip through the handle. A system colour
    // would come back resolved, since a LOGBRUSH holds a COLORREF.
    adopted->SetHandle(brush->GetHandle());
    EXPECT_EQ(adopted->GetColor(), clYellow);
    EXPECT_THROW(adopted->Assign(pen.get()), EConvertError);
}

TEST(PenAndBrush, ReleaseEveryHandleTheyMade)
{
    DWORD before = testing_support::GdiObjectCount();
    for (int i = 0; i < 50; ++i) {
        TOwned<TFont> font(New<TFont>());
        TOwned<TPen> pen(New<TPen>());
        TOwned<TBrush> brush(New<TBrush>());
        // Four looks are more than the two handles an object keeps, so handles are released both
        // by being pushed out and by the object's destruction. 50 rounds of 4 looks on 3 objects
        // ask for 600 handles, so even a small leak shows.
        for (int size = 8; size < 12; ++size) {
            font->SetSize(size);
            font->GetHandle();
            pen->SetWidth(size);
            pen->GetHandle();
            brush->SetColor(size);
            brush->GetHandle();
        }
    }
    // The objects live inside the loop body, so they are gone by the time of this count.
    EXPECT_EQ(testing_support::GdiObjectCount(), before);
}

} // namespace
