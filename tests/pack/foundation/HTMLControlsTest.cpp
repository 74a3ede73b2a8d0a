// Form controls in cell markup: reading and rewriting their tags, and how
// the grid's HTML engine places, hit-tests and draws them.
#include <gtest/gtest.h>

#include "HTMLControls.h"
#include "HTMLTestSupport.h"
#include "PlatformProbe.h"

using namespace htmltest;

namespace {

// The first tests run string functions that parse, query and rewrite control tags without a
// canvas. The rest send cell text through Draw into the grid engine and judge the outcome from the
// returned sizes, hit data and control fields, or from counts of pixels of an exact colour on a
// white bitmap. Text starts at x = 1 in these drawings, so expected positions are offsets from 1.
// The drawing tests share a fixture that puts the engine's platform settings back after each test,
// because one of them changes global state.
const String TwoRadios = L"<CONTROL TYPE=\"RADIO\" ID=\"r1\" VALUE=\"TRUE\" WIDTH=\"20\">a "
                         L"<control type=\"edit\" id=\"e1\" value=\"x\" width=\"60\"> "
                         L"<CONTROL TYPE=\"RADIO\" ID=\"r2\" VALUE=\"TRUE\" WIDTH=\"20\">b "
                         L"<CONTROL TYPE=\"BUTTON\" ID=\"b1\" VALUE=\"Go\" WIDTH=\"40\"> "
                         L"<CONTROL TYPE=\"MASK\" ID=\"m1\" VALUE=\"\" WIDTH=\"40\" MAXLEN=\"8x\" PROP=\"a&amp;b\">";

TEST(HTMLControlTags, ParseReadsAttributesAfterTheTagName)
{
    // Attribute names are matched in either case. The type comes back upper-cased while the ID
    // keeps its case, and entities in VALUE and PROP are decoded, named letters included. Sizes
    // stay strings, so a caller converts them itself.
    const THTMLControlTag tag = ParseHTMLControlTag(
        L"<control type=\"check\" id=\"Mixed\" value=\"a&lt;b&eacute;\" width=\"20\" height=\"30\" prop=\"p&quot;\" maxlen=\"5\">");
    EXPECT_EQ(tag.Type, L"CHECK");
    EXPECT_EQ(tag.ID, L"Mixed");
    EXPECT_EQ(tag.Value, L"a<b\u00E9");
    EXPECT_EQ(tag.Width, L"20");
    EXPECT_EQ(tag.Height, L"30");
    EXPECT_EQ(tag.Prop, L"p\"");
    EXPECT_EQ(tag.MaxLen, L"5");
    // The tag name has to be the full one: after "<C" the TYPE attribute is there but is not read,
    // and the type stays empty.
    EXPECT_EQ(ParseHTMLControlTag(L"<C TYPE=\"EDIT\" ID=\"x\">").Type, L"");
}

TEST(HTMLControlTags, QueriesFindControlsByID)
{
    // An opening "<Control" is enough, with no attributes or closing bracket, but a name one
    // letter short is not.
    EXPECT_TRUE(HasHTMLControls(L"x<Control"));
    EXPECT_FALSE(HasHTMLControls(L"x<CONTRO"));
    // An empty ID starts the search at the first tag. The radio r1 is passed over, and after e1
    // the search skips r2 and b1 to reach m1, so a MASK counts as editable.
    EXPECT_EQ(FindNextHTMLEditControlID(TwoRadios, L""), L"e1");
    EXPECT_EQ(FindNextHTMLEditControlID(TwoRadios, L"e1"), L"m1");
    // The last editable control and an unknown ID both give an empty result, so a caller cannot
    // tell the two apart.
    EXPECT_EQ(FindNextHTMLEditControlID(TwoRadios, L"m1"), L"");
    EXPECT_EQ(FindNextHTMLEditControlID(TwoRadios, L"nope"), L"");
    EXPECT_EQ(GetHTMLControlProp(TwoRadios, L"m1"), L"a&b");
    // IDs are compared with their case: "M1" does not find m1.
    EXPECT_EQ(GetHTMLControlProp(TwoRadios, L"M1"), L"");
    // The leading digits count, so "8x" gives 8; a control without MAXLEN gives 0.
    EXPECT_EQ(GetHTMLControlMaxLen(TwoRadios, L"m1"), 8);
    EXPECT_EQ(GetHTMLControlMaxLen(TwoRadios, L"e1"), 0);
}

TEST(HTMLControlTags, ClearingRadiosLeavesOtherControls)
{
    // A cleared radio is written anew in a fixed attribute order with VALUE="FALSE". The other
    // tags must come through character for character, down to the lower-case edit tag and the
    // "8x".
    const String cleared = ClearHTMLRadioControls(TwoRadios);
    EXPECT_EQ(cleared, L"<CONTROL ID=\"r1\" VALUE=\"FALSE\" WIDTH=\"20\" TYPE=\"RADIO\">a "
                       L"<control type=\"edit\" id=\"e1\" value=\"x\" width=\"60\"> "
                       L"<CONTROL ID=\"r2\" VALUE=\"FALSE\" WIDTH=\"20\" TYPE=\"RADIO\">b "
                       L"<CONTROL TYPE=\"BUTTON\" ID=\"b1\" VALUE=\"Go\" WIDTH=\"40\"> "
                       L"<CONTROL TYPE=\"MASK\" ID=\"m1\" VALUE=\"\" WIDTH=\"40\" MAXLEN=\"8x\" PROP=\"a&amp;b\">");
}

TEST(HTMLControlTags, SettingAValueRewritesTheTag)
{
    // PROP holds a raw "<" inside its quotes. The rewrite has to take it as part of the tag and
    // write it back as an entity.
    String text = L"before <control type=\"edit\" id=\"e1\" value=\"old\" width=\"60\" height=\"30\" "
                  L"maxlen=\"4\" prop=\"x<y\"> after";
    ASSERT_TRUE(SetHTMLControlValue(text, L"e1", L"a<b \"q\" \u00E9"));
    EXPECT_EQ(text, L"before <CONTROL ID=\"e1\" VALUE=\"a&lt;b &quot;q&quot; &eacute;\" WIDTH=\"60\" TYPE=\"EDIT\" "
                    L"PROP=\"x&lt;y\" MAXLEN=\"4\" HEIGHT=\"30\"> after");
    // Cutting at the first ">" works here because the rewritten attributes hold their angle
    // brackets as entities. Parsing the piece must give back the value that was set.
    const std::size_t at = text.find(L'<');
    EXPECT_EQ(ParseHTMLControlTag(text.substr(at, text.find(L'>') - at + 1)).Value, L"a<b \"q\" \u00E9");

    const String unchanged = text;
    // A wrong-case ID finds no control; the call returns false and must leave the text as it was.
    EXPECT_FALSE(SetHTMLControlValue(text, L"E1", L"x"));
    EXPECT_EQ(text, unchanged);
}

class HTMLControlDrawTest : public testing::Test {
protected:
    void TearDown() override
    {
        // The probe is reset before the engine is initialised again, so that the engine takes up
        // the restored platform values. In the other order the themed look set by one test could
        // leak into the next.
        ResetPlatformProbe();
        GridHTML_Initialize();
    }
    // The surface is declared before the canvas pointer because members are initialised in that
    // order and the pointer is taken from the surface, which owns the canvas.
    TSurface surface{300, 100};
    TCanvas* canvas = surface.Canvas();
};

TEST_F(HTMLControlDrawTest, ACheckBoxNeedsAWidth)
{
    const String check = L"<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"TRUE\" WIDTH=\"20\">";
    TResult r = Draw(canvas, check + L"x");
    EXPECT_EQ(r.YSize, 16);
    // The box spans (left + 2, bottom - 15) to (left + 15, bottom) of its 16-pixel line.
    const TRect box = surface.Inked(TRect(0, 0, 17, 100));
    // With left = 1 the box runs from 1 + 2 = 3 to 1 + 15 = 16. The scanned area ends at x = 17,
    // where the 16-pixel control ends and the "x" follows, so the letter cannot widen the result.
    EXPECT_EQ(box.left, 3);
    EXPECT_EQ(box.right, 16);
    EXPECT_GE(box.top, 1);
    EXPECT_LE(box.bottom, 16);
    EXPECT_GT(surface.Count(box, RGB(0, 0, 0)), 10); // the check mark

    surface.Clear();
    TResult unchecked = Draw(canvas, L"<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"false\" WIDTH=\"20\">");
    // No black at all in an unchecked box shows that its frame uses other colours, so the black
    // counted above belongs to the mark.
    EXPECT_EQ(surface.Count(surface.Inked(surface.All()), RGB(0, 0, 0)), 0);
    // WIDTH asks for 20 but the box takes its fixed 16 pixels. Without a WIDTH, as below, it takes
    // no room and draws nothing.
    EXPECT_EQ(unchecked.XSize, 16);

    surface.Clear();
    TResult none = Draw(canvas, L"<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"TRUE\">");
    EXPECT_EQ(surface.Inked(surface.All()), TRect());
    EXPECT_EQ(none.XSize, 0);
}

// A radio button shows its dot only when its value is TRUE, in the box
// (left + 2, bottom - 14) to (left + 14, bottom) of its 16-pixel line.
TEST_F(HTMLControlDrawTest, ARadioButtonShowsItsDotWhenTrue)
{
    const struct {
        const wchar_t* Value;
        bool Dot;
    } cases[] = {{L"TRUE", true}, {L"true", true}, {L"FALSE", false}, {L"", false}};
    for (const auto& c : cases) {
        surface.Clear();
        Draw(canvas, String(L"<CONTROL TYPE=\"RADIO\" ID=\"r\" VALUE=\"") + c.Value + L"\" WIDTH=\"20\">");
        const TRect box = surface.Inked(TRect(0, 0, 30, 100));
        // With left = 1 and a line bottom of 16, the limits are 1 + 2 = 3, 1 + 14 = 15, 16 - 14 =
        // 2 and 16.
        EXPECT_GE(box.left, 3) << c.Value;
        EXPECT_LE(box.right, 15) << c.Value;
        EXPECT_GE(box.top, 2) << c.Value;
        EXPECT_LE(box.bottom, 16) << c.Value;
        // The dot lies in the middle of the box.
        EXPECT_EQ(surface.Count(TRect(7, 7, 11, 11), RGB(0, 0, 0)) > 0, c.Dot) << c.Value;
    }
}

// A combo box shows its value from left + 4 and its drop-down button in
// the last 18 pixels of its width, whose arrow is the only ink there.
TEST_F(HTMLControlDrawTest, AComboShowsItsValueAndItsDropDownButton)
{
    TArgs args;
    args.Rect = TRect(0, 0, 300, 40);
    for (const wchar_t* value : {L"", L"WWWWWWWWWWWWWWWW"}) {
        surface.Clear();
        Draw(canvas, String(L"<CONTROL TYPE=\"COMBO\" ID=\"c\" VALUE=\"") + value + L"\" WIDTH=\"80\">", args);
        const int left = 1, b = 25;  // the line is as high as the combo
        // The value is cut before the button.
        const int valueInk = surface.Count(TRect(left + 4, 2, left + 80 - 18, b), RGB(0, 0, 0));
        EXPECT_EQ(valueInk > 0, *value != 0) << "value " << String(value);
        // The numbers give a button area from 63 to 80 across and 7 to 26 down. The value area
        // counted above ends at the same 63, so the arrow's black is not taken for text.
        const TRect button(left + 80 - 18, b - 23 + 5, left + 80 - 1, b + 1);
        EXPECT_GT(surface.Count(button, RGB(0, 0, 0)), 5) << "the arrow";
        EXPECT_GT(surface.Count(button, [](COLORREF p) { return p != RGB(255, 255, 255) && p != RGB(0, 0, 0); }), 50)
            << "the button face";
    }
}

TEST_F(HTMLControlDrawTest, HitTestingReportsTheControl)
{
    const String text = L"ab<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"TRUE\" WIDTH=\"20\">";
    // The control starts right after the text, so its left edge is measured with the canvas font.
    // The point left + 8, 8 is then the middle of the 16-pixel box.
    const int left = 1 + canvas->TextWidth(L"ab");
    TResult r = Draw(canvas, text, HitTest(left + 8, 8));
    EXPECT_TRUE(r.Hit);
    // A control hit reports the fixed word "ctrl" as its anchor; the control itself is described
    // by the Control fields.
    EXPECT_EQ(r.AnchorVal, L"ctrl");
    EXPECT_EQ(r.ControlID, L"c1");
    EXPECT_EQ(r.ControlType, L"CHECK");
    EXPECT_EQ(r.ControlValue, L"TRUE");
    EXPECT_EQ(r.ControlRect, TRect(left, 0, left + 16, 16));

    TResult miss = Draw(canvas, text, HitTest(3, 8));
    EXPECT_FALSE(miss.Hit);
    EXPECT_EQ(miss.ControlID, L"");

    // Asked by ID, the control is reported wherever the point is.
    TArgs byID = HitTest(-50, -50);
    // ControlID goes in as well as out: Draw copies it into the result before calling the engine.
    byID.ControlID = L"c1";
    TResult found = Draw(canvas, text, byID);
    EXPECT_TRUE(found.Hit);
    EXPECT_EQ(found.ControlType, L"CHECK");
}

TEST_F(HTMLControlDrawTest, SizesAndLineHeightsByType)
{
    const struct {
        const wchar_t* Tag;
        int Width;
        int Height;
    } cases[] = {
        {L"<CONTROL TYPE=\"EDIT\" ID=\"e\" VALUE=\"v\" WIDTH=\"60\">", 60, 23},
        {L"<CONTROL TYPE=\"COMBO\" ID=\"c\" VALUE=\"v\" WIDTH=\"70\">", 70, 25},
        {L"<CONTROL TYPE=\"BUTTON\" ID=\"b\" VALUE=\"Go\" WIDTH=\"50\" HEIGHT=\"40\">", 50, 38},
        {L"<CONTROL TYPE=\"RADIO\" ID=\"r\" VALUE=\"TRUE\" WIDTH=\"50\">", 16, 16},
    };
    for (const auto& c : cases) {
        // EDIT, COMBO and BUTTON take their WIDTH, while a RADIO asking for 50 still measures 16.
        // The button's HEIGHT of 40 gives a line of 38.
        TResult r = Draw(canvas, c.Tag, Measure());
        EXPECT_EQ(r.XSize, c.Width) << c.Tag;
        EXPECT_EQ(r.YSize, c.Height) << c.Tag;
    }
    TArgs print = Measure();
    print.ResFactor = 2.0;
    // The fixed box scales with the resolution factor, 16 * 2 = 32, whatever the WIDTH of 9 says.
    EXPECT_EQ(Draw(canvas, L"<CONTROL TYPE=\"CHECK\" ID=\"c\" WIDTH=\"9\">", print).XSize, 32);
    // A control that does not fit after text goes to the next line.
    EXPECT_EQ(Draw(canvas, L"abc<CONTROL TYPE=\"EDIT\" ID=\"e\" WIDTH=\"190\">", Measure()).YSize,
              canvas->TextHeight(L"gh") + 23);
}

TEST_F(HTMLControlDrawTest, EditBoxesShowTheirValueAndBorder)
{
    TArgs args;
    args.Rect = TRect(0, 0, 300, 40);
    Draw(canvas, L"<CONTROL TYPE=\"PASSWORD\" ID=\"p\" VALUE=\"abc\" WIDTH=\"60\">", args);
    const TRect frame = surface.Inked(surface.All());
    EXPECT_EQ(frame.left, 1);
    EXPECT_EQ(frame.right, 61);
    EXPECT_EQ(surface.Pixel(1, frame.top + 3), RGB(0x80, 0x80, 0x80));
    TSurface expected(300, 100);
    expected.Canvas()->GetFont()->Assign(canvas->GetFont());
    Draw(expected.Canvas(), L"<CONTROL TYPE=\"EDIT\" ID=\"p\" VALUE=\"***\" WIDTH=\"60\">", args);
    // The border is grey, so black pixels come from the text alone. Equal counts mean that "abc"
    // was drawn as three asterisks.
    EXPECT_EQ(surface.Count(surface.All(), RGB(0, 0, 0)), expected.Count(expected.All(), RGB(0, 0, 0)));

    // On a themed platform the border takes the themed colour.
    PlatformProbe().WindowsMajor = 6;
    PlatformProbe().ThemeActive = true;
    // The probe values are set first and the engine is initialised after them, so that it takes
    // them up.
    GridHTML_Initialize();
    surface.Clear();
    Draw(canvas, L"<CONTROL TYPE=\"EDIT\" ID=\"e\" VALUE=\"\" WIDTH=\"60\">", args);
    // The rectangle and line height match the first drawing, so frame.top still points at the same
    // spot on the left border.
    EXPECT_EQ(surface.Pixel(1, frame.top + 3), RGB(0x7F, 0x9D, 0xB9));
}

TEST_F(HTMLControlDrawTest, ButtonsLookPressedOnlyWhenTheirIDIsDown)
{
    const String button = L"<CONTROL TYPE=\"BUTTON\" ID=\"b1\" VALUE=\"Go\" WIDTH=\"50\">";
    TArgs args;
    args.Rect = TRect(0, 0, 300, 40);
    Draw(canvas, button, args);
    TSurface pressed(300, 100);
    pressed.Canvas()->GetFont()->Assign(canvas->GetFont());
    args.CtrlDown = true;
    args.CtrlDownID = L"b1";
    args.HitX = 20;
    args.HitY = 15;
    Draw(pressed.Canvas(), button, args);
    // The count of white pixels stands for the look: any change in it shows that the button was
    // drawn differently.
    EXPECT_NE(surface.Count(surface.All(), RGB(255, 255, 255)), pressed.Count(pressed.All(), RGB(255, 255, 255)));

    pressed.Clear();
    // CtrlDown and the point stay as they were, so the ID alone decides that this button is drawn
    // unpressed.
    args.CtrlDownID = L"other";
    Draw(pressed.Canvas(), button, args);
    EXPECT_EQ(surface.Count(surface.All(), RGB(255, 255, 255)), pressed.Count(pressed.All(), RGB(255, 255, 255)));
}

} // namespace
