// Component styles: every style's popup, bar and bar-button colours as values
// and as the popup paints them, the order in which the button colours notify,
// the selection colour styles and the selection band they paint.
#include "AdvDropDown.h"
#include "DropDownSurface.h"
#include "../controls/PackControlsTestSupport.h"

using namespace pack_test;

namespace {

// "Left as it was": the test puts Mark there before applying the style.
constexpr TColor Keep = static_cast<TColor>(0x00123456);

// A row holds what the popup's properties must read back after the style is applied. Keep and
// clNone differ here: Keep says the style must not write the property, clNone is a value it does
// write. For the border, tsOffice2003Blue expects Keep and tsOffice2003Olive expects clNone.
// caption is the font colour of both bars, so it has one column, while the bars' fills and borders
// have one each.
struct TPopupColors {
    TPackStyle style;
    TColor color, colorTo, border;
    TColor header, headerTo, footer, footerTo;
    TColor caption, headerBorder, footerBorder;
};

// A row's index must equal the numeric value of its style, because the tests look rows up as
// PopupTable[tsOffice2007Luna]. A new style therefore needs its row at its own ordinal, here and
// in ButtonTable. The colours are 0x00BBGGRR, so 0xFCE1CB is red CB, green E1, blue FC. clNone in
// a "To" column means a plain fill instead of a gradient.
const TPopupColors PopupTable[] = {
    {tsOffice2003Blue, 0xFFFFFF, clNone, Keep, 0xFCE1CB, 0xE0A57D, 0xFCE1CB, 0xE0A57D, 0x000000, 0x000000, 0x962D00},
    {tsOffice2003Silver, 0xFFFFFF, clNone, Keep, 0xECE2E1, 0xB39698, 0xECE2E1, 0xB39698, 0x000000, 0x947C7C, 0x947C7C},
    {tsOffice2003Olive, 0xFFFFFF, clNone, clNone, 0xCFF0EA, 0x8CC0B1, 0xCFF0EA, 0x8CC0B1, 0x000000, 0x588060, 0x588060},
    {tsOffice2003Classic, 0xF2F2F2, 0xF2F2F2, clNone, 0x808080, 0x808080, 0x808080, 0x808080, 0xFFFFFF, 0x808080,
     0x808080},
    {tsOffice2007Luna, 0xF3E5DA, 0xF0DED0, clNone, 0xFFEFE3, 0xFFD2AF, 0xFFEFE3, 0xFFD2AF, 0x723708, 0xFFD2AF, 0xFFD2AF},
    {tsOffice2007Obsidian, 0xFFFFFF, clNone, clNone, 0xF2F1F0, 0xC9C2BD, 0xF2F1F0, 0xC9C2BD, 0x433C37, 0x5C534C,
     0x5C534C},
    {tsWindowsXP, 0xFFFFFF, clNone, Keep, 0xFFFFFF, clBtnFace, 0xFFFFFF, clBtnFace, 0x000000, 0x808080, 0x808080},
    {tsWhidbey, 0xF5F9FA, 0xF5F9FA, clNone, 0xEBEEEF, 0x7E9898, 0xEBEEEF, 0x7E9898, 0xFFFFFF, 0x962D00, 0x962D00},
    {tsCustom, Keep, Keep, Keep, Keep, Keep, Keep, Keep, Keep, Keep, Keep},
    {tsOffice2007Silver, 0xF8F4F1, 0xF0E8E3, clNone, 0xF8F7F6, 0xE8E0DB, 0xF8F7F6, 0xE8E0DB, 0x8B4215, 0x74706F,
     0x74706F},
    {tsWindowsVista, 0xFFFFFF, 0xFFFFFF, 0x979797, 0xFFFDF9, 0xFFFAF0, 0xFFFAF0, 0xFFFDF9, 0x000000, 0xFCF2DA, 0xFCF2DA},
    {tsWindows7, 0xFFFFFF, 0xFFFFFF, 0x979797, 0xFDFBFA, 0xFDF3EB, 0xFDFBFA, 0xFDF3EB, 0x000000, 0xFBD6B8, 0xFBD6B8},
    {tsTerminal, 0xFFFFFF, 0xFFFFFF, 0x808080, clBtnFace, clBtnFace, clBtnFace, clBtnFace, 0x000000, clNone, clNone},
    {tsOffice2010Blue, 0xFFFFFF, 0xF1EFED, 0xEDEDEC, 0xFDF6EF, 0xF0DAC7, 0xFDF6EF, 0xF0DAC7, 0x5B391E, 0xC7B29F,
     0xC7B29F},
    {tsOffice2010Silver, 0xFFFFFF, 0xF1EFED, 0xEDEDEC, 0xFFFFFF, 0xEDE5E0, 0xFFFFFF, 0xEDE5E0, 0x5B391E, 0xD2CDC8,
     0xD2CDC8},
    {tsOffice2010Black, 0xFFFFFF, 0xF1EFED, 0xEDEDEC, 0xBFBFBF, 0x919191, 0xBFBFBF, 0x919191, 0xD7D7D6, 0x6D6D6D,
     0x6D6D6D},
    {tsWindows8, 0xFFFFFF, 0xFFFFFF, 0xE4E3E2, 0xF7F6F5, 0xF7F6F5, 0xF7F6F5, 0xF7F6F5, 0x000000, 0xE4E3E2, 0xE4E3E2},
    {tsOffice2013White, 0xFFFFFF, clNone, 0xD4D4D4, 0xFFFFFF, clNone, 0xFFFFFF, clNone, 0x000000, 0xD4D4D4, 0xD4D4D4},
    {tsOffice2013LightGray, 0xFFFFFF, clNone, 0xD4D4D4, 0xF6F6F6, clNone, 0xF6F6F6, clNone, 0x000000, 0xC6C6C6,
     0xC6C6C6},
    {tsOffice2013Gray, 0xFFFFFF, clNone, 0xD4D4D4, 0xE5E5E5, clNone, 0xE5E5E5, clNone, 0x000000, 0xABABAB, 0xABABAB},
    {tsWindows10, 0xFFFFFF, 0xFFFFFF, 0xE4E3E2, 0xF7F6F5, 0xF7F6F5, 0xF7F6F5, 0xF7F6F5, 0x000000, 0xE4E3E2, 0xE4E3E2},
    {tsOffice2016White, 0xFFFFFF, clNone, 0xD4D4D4, 0xFFFFFF, clNone, 0xFFFFFF, clNone, 0x505050, 0xD4D4D4, 0xD4D4D4},
    {tsOffice2016Gray, 0xB2B2B2, clNone, 0x444444, 0x444444, clNone, 0x444444, clNone, 0xF0F0F0, 0x444444, 0x444444},
    {tsOffice2016Black, 0x363636, clNone, 0x444444, 0x444444, clNone, 0x444444, clNone, 0xF0F0F0, 0x444444, 0x444444},
};

// The fifteen colours of the bar buttons, in the order of the getters below.
enum TButtonField {
    // The values serve as indexes into TButtonColors, so their order must match the initialiser in
    // ButtonColors and the columns of ButtonTable. bfCount has to stay last, as it gives the array
    // its size.
    bfColor, bfColorTo, bfBorder, bfHot, bfHotTo, bfBorderHot, bfDown, bfDownTo, bfBorderDown,
    bfDisabled, bfDisabledTo, bfBorderDisabled, bfChecked, bfCheckedTo, bfBorderChecked, bfCount
};
using TButtonColors = std::array<TColor, bfCount>;

// Takes a copy of the button colours that can be compared field by field or kept for a later
// comparison.
TButtonColors ButtonColors(const TAdvButtonAppearance* a)
{
    // The position in this list decides the index. Two getters swapped would still compile, since
    // each returns a colour, and the checks would then name the wrong field.
    return {a->GetColor(),         a->GetColorTo(),          a->GetBorderColor(),  a->GetColorHot(),
            a->GetColorHotTo(),    a->GetBorderColorHot(),   a->GetColorDown(),    a->GetColorDownTo(),
            a->GetBorderColorDown(), a->GetColorDisabled(),  a->GetColorDisabledTo(), a->GetBorderColorDisabled(),
            a->GetColorChecked(),  a->GetColorCheckedTo(),   a->GetBorderColorChecked()};
}

// The colours follow the order of TButtonField: normal, hot, down, disabled and checked, each as
// colour, second colour and border.
struct TButtonTableRow {
    TPackStyle style;
    TButtonColors colors;
};

// Groups of styles share the colours of the other states.
#define OFFICE_STATES 0xEBFDFF, 0xACECFF, 0x99CEDB, 0xAAD9FF, 0x6EBBFF, 0x42AEFE, 0xF2F2F2, 0xB6B6B6, Keep, \
                      0x76AFF1, 0x4190F3, 0x45667B
// Like OFFICE_STATES, this expands to twelve values, from bfHot to bfBorderChecked, so a row puts
// its three normal colours in front to reach fifteen. The Keep among them is the disabled border,
// which these styles do not write.
#define OFFICE2010_STATES 0x8AE3FD, clNone, 0x58CAF1, 0x6CD0FF, clNone, 0x308AC2, 0xF2F2F2, 0xB6B6B6, Keep, \
                          0x45E1FE, clNone, 0x4FA0CE
// There is no Keep in this group: from Windows 8 on the disabled border is written too, which is
// why the notification test has a longer list for those styles.
#define WINDOWS8_STATES 0xF7EFE8, clNone, 0xF9CEA4, 0xF7E0C9, clNone, 0xE4A262, 0xF7F7F7, clNone, 0xF7F6F5, \
                        0xDAA026, clNone, 0xDAA026
#define OFFICE2013_STATES 0xFCF0E4, clNone, 0xEAB47E, 0xFCE2C8, clNone, 0xE59D56, 0xEEEEEE, clNone, 0xACACAC, \
                          0xFF9933, clNone, 0xFF9933
// This one covers only hot and down, six values. The rows using it spell out the disabled colours,
// which repeat the row's own normal ones (0xB2B2B2, clNone, 0x444444 for tsOffice2016Gray), and
// then the checked ones.
#define OFFICE2016_HOT_DOWN 0xF2E1D5, clNone, 0xF2E1D5, 0xE3BDA3, clNone, 0xE3BDA3

// The rows run in the same order as PopupTable, and the first test compares both tables at the
// same index. A row with too few colours would compile and be filled up with 0, which is black, so
// count fifteen when editing one. Apart from tsCustom, Keep stands only for the disabled border of
// the styles before tsWindows8.
const TButtonTableRow ButtonTable[] = {
    {tsOffice2003Blue, {0xFCE1CB, 0xE0A57D, clNone, OFFICE_STATES}},
    {tsOffice2003Silver, {0xECE2E1, 0xB39698, clNone, OFFICE_STATES}},
    {tsOffice2003Olive, {0xCFF0EA, 0x8CC0B1, clNone, OFFICE_STATES}},
    {tsOffice2003Classic, {0xFFFFFF, 0xC9D1D5, clNone, 0xD2BDB6, 0xD2BDB6, 0x808080, 0xB59285, 0xB59285, 0x808080,
                           0xD8D5D4, 0xD8D5D4, Keep, 0xD8D5D4, 0xD8D5D4, 0x808080}},
    {tsOffice2007Luna, {0xFFEFE3, 0xFFDDC4, clNone, OFFICE_STATES}},
    {tsOffice2007Obsidian, {0xF2F1F0, 0xC9C2BD, clNone, OFFICE_STATES}},
    {tsWindowsXP, {0xFFFFFF, clBtnFace, clNone, 0xEFD3C6, 0xEFD3C6, clHighlight, clInactiveCaption, clInactiveCaption,
                   clHighlight, 0xB6B6B6, 0xB6B6B6, Keep, 0xB9D8DC, 0xB9D8DC, 0x000000}},
    {tsWhidbey, {0xFFFFFF, 0xDFEDF0, clNone, OFFICE_STATES}},
    {tsCustom, {Keep, Keep, Keep, Keep, Keep, Keep, Keep, Keep, Keep, Keep, Keep, Keep, Keep, Keep, Keep}},
    {tsOffice2007Silver, {0xF9F8F8, 0xE4E2DF, clNone, OFFICE_STATES}},
    {tsWindowsVista, {0xFFFDF9, 0xFFFAF0, 0xFCF2DA, 0xFEF9F0, 0xFFFAF0, 0xFCF2DA, 0xFEF9F0, 0xFDF0D7, 0xFEDF9A,
                      0xFFFFFF, 0xFFFFFF, Keep, 0xFEF9F0, 0xFDF0D7, 0xFEDF9A}},
    {tsWindows7, {0xFDFBFA, 0xFDF3EB, 0xFBD6B8, 0xFDFBFA, 0xFDF3EB, 0xFBD6B8, 0xFCEBDC, 0xFCDBC1, 0xCEA27D, 0xFFFFFF,
                  0xFFFFFF, Keep, 0xFEF9F0, 0xFCDBC1, 0xCEA27D}},
    {tsTerminal, {clBtnFace, clBtnFace, clNone, 0xC0C0C0, 0xC0C0C0, 0x808080, clHighlight, clHighlight, 0x808080,
                  clBtnFace, clBtnFace, Keep, clBtnFace, clBtnFace, clHighlight}},
    {tsOffice2010Blue, {0xFDF6EF, 0xF0DAC7, 0xC7B29F, OFFICE2010_STATES}},
    {tsOffice2010Silver, {0xFFFFFF, 0xEDE5E0, 0xD2CDC8, OFFICE2010_STATES}},
    {tsOffice2010Black, {0xBFBFBF, 0x919191, 0xD7D7D6, OFFICE2010_STATES}},
    {tsWindows8, {0xF7F6F5, clNone, 0xE4E3E2, WINDOWS8_STATES}},
    {tsOffice2013White, {0xFFFFFF, clNone, 0xD4D4D4, OFFICE2013_STATES}},
    {tsOffice2013LightGray, {0xF6F6F6, clNone, 0xC6C6C6, OFFICE2013_STATES}},
    {tsOffice2013Gray, {0xE5E5E5, clNone, 0xABABAB, OFFICE2013_STATES}},
    {tsWindows10, {0xF7F6F5, clNone, 0xE4E3E2, WINDOWS8_STATES}},
    {tsOffice2016White, {0xFFFFFF, clNone, 0xD4D4D4, OFFICE2016_HOT_DOWN, 0xFFFFFF, clNone, 0xD4D4D4, 0xF2D5C2, clNone,
                         0xF2D5C2}},
    {tsOffice2016Gray, {0xB2B2B2, clNone, 0x444444, OFFICE2016_HOT_DOWN, 0xB2B2B2, clNone, 0x444444, 0xF2D5C2, clNone,
                        0xF2D5C2}},
    {tsOffice2016Black, {0x363636, 0x363636, 0x444444, 0x6A6A6A, 0x6A6A6A, 0x6A6A6A, 0x444444, 0x444444, 0x444444,
                         0x363636, clNone, 0x444444, 0x575757, 0x575757, 0x575757}},
};

// Gives each test one drop-down on a form that is already shown, so that the popup can be opened
// and its painting read back. MarkAll and SetComponentStyle work as a pair: the first makes
// untouched colours recognisable, the second is what is being tested.
class DropDownStylesTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        edit = New<TAdvDropDown>(form);
        edit->SetBounds(20, 20, 150, 21);
        edit->SetParent(form);
        edit->SetDropDownWidth(200);
        edit->SetDropDownHeight(120);
        ShowForm();
    }
    // Every colour a style may leave alone set to Keep.
    void MarkAll()
    {
        // Marking works because no style has 0x123456 among its own colours. A property that still
        // reads Keep afterwards was not written, whatever the previous style had left in it.
        edit->SetDropDownColor(Keep);
        edit->SetDropDownColorTo(Keep);
        edit->SetDropDownBorderColor(Keep);
        TDropDownBarAppearance* const bars[] = {edit->GetDropDownHeader(), edit->GetDropDownFooter()};
        for (TDropDownBarAppearance* bar : bars) {
            bar->SetColor(Keep);
            bar->SetColorTo(Keep);
            bar->SetBorderColor(Keep);
            // The caption colour lives in the bar's font, not in the bar, so it has to be marked
            // separately.
            bar->GetFont()->SetColor(Keep);
        }
        TAdvButtonAppearance* a = edit->GetButtonAppearance();
        // The list can be walked with a single auto because the setters share one signature. A
        // setter missing here would let the colour of the previous style survive into the next
        // round, where a Keep in the table would no longer match.
        for (auto setter : {&TAdvButtonAppearance::SetColor, &TAdvButtonAppearance::SetColorTo,
                            &TAdvButtonAppearance::SetBorderColor, &TAdvButtonAppearance::SetColorHot,
                            &TAdvButtonAppearance::SetColorHotTo, &TAdvButtonAppearance::SetBorderColorHot,
                            &TAdvButtonAppearance::SetColorDown, &TAdvButtonAppearance::SetColorDownTo,
                            &TAdvButtonAppearance::SetBorderColorDown, &TAdvButtonAppearance::SetColorDisabled,
                            &TAdvButtonAppearance::SetColorDisabledTo, &TAdvButtonAppearance::SetBorderColorDisabled,
                            &TAdvButtonAppearance::SetColorChecked, &TAdvButtonAppearance::SetColorCheckedTo,
                            &TAdvButtonAppearance::SetBorderColorChecked})
            (a->*setter)(Keep);
    }
    TAdvDropDown* edit = nullptr;
};

// Walks both tables in step, applies each style to the same marked edit and reads every property
// back. The tsCustom row is Keep throughout, so for that style the test shows that only the style
// value changes and no colour does.
TEST_F(DropDownStylesTest, EveryStyleWritesItsRowsAndLeavesTheRestAlone)
{
    // These are ASSERTs because the loop below runs to the size of PopupTable but also indexes
    // ButtonTable. With tables of different length it would read past the end of the shorter one.
    ASSERT_EQ(std::size(PopupTable), 24u);
    ASSERT_EQ(std::size(ButtonTable), 24u);
    for (size_t i = 0; i < std::size(PopupTable); ++i) {
        const TPopupColors& p = PopupTable[i];
        const TButtonTableRow& b = ButtonTable[i];
        // Ties the row's position to the style's ordinal, which the lookups by style in the next
        // test depend on.
        ASSERT_EQ(p.style, static_cast<TPackStyle>(i));
        ASSERT_EQ(b.style, p.style);
        SCOPED_TRACE(testing::Message() << "style " << i);
        MarkAll();
        // The edit's own font is not part of MarkAll. It is set to black in each round because the
        // edit is reused and the last style, tsOffice2016Black, is expected to change it.
        edit->GetFont()->SetColor(clBlack);
        int barNotices = 0;
        edit->GetDropDownHeader()->OnChange = [&](TObject*) { ++barNotices; };
        edit->GetDropDownFooter()->OnChange = [&](TObject*) { ++barNotices; };
        edit->SetComponentStyle(p.style);
        EXPECT_EQ(edit->GetComponentStyle(), p.style);
        EXPECT_EQ(barNotices, 0) << "the bars' colours are plain stores";
        EXPECT_EQ(edit->GetDropDownColor(), p.color);
        EXPECT_EQ(edit->GetDropDownColorTo(), p.colorTo);
        EXPECT_EQ(edit->GetDropDownBorderColor(), p.border);
        // Header and footer are compared with separate columns because a style may mirror them:
        // tsWindowsVista runs the header from 0xFFFDF9 to 0xFFFAF0 and the footer from 0xFFFAF0 to
        // 0xFFFDF9.
        THeaderAppearance* header = edit->GetDropDownHeader();
        TFooterAppearance* footer = edit->GetDropDownFooter();
        EXPECT_EQ(header->GetColor(), p.header);
        EXPECT_EQ(header->GetColorTo(), p.headerTo);
        EXPECT_EQ(footer->GetColor(), p.footer);
        EXPECT_EQ(footer->GetColorTo(), p.footerTo);
        EXPECT_EQ(header->GetFont()->GetColor(), p.caption);
        EXPECT_EQ(footer->GetFont()->GetColor(), p.caption);
        EXPECT_EQ(header->GetBorderColor(), p.headerBorder);
        EXPECT_EQ(footer->GetBorderColor(), p.footerBorder);
        const TButtonColors got = ButtonColors(edit->GetButtonAppearance());
        for (int f = 0; f < bfCount; ++f)
            EXPECT_EQ(got[f], b.colors[f]) << "button colour " << f;
        // Only the dark tsOffice2016Black gives the edit a new text colour; for the other styles
        // the black set above must still be there.
        EXPECT_EQ(edit->GetFont()->GetColor(), p.style == tsOffice2016Black ? TColor(0xA6A6A6) : clBlack);
    }
}

// Checks the state left by construction alone, without SetComponentStyle. It uses a second
// drop-down because the fixture has already changed settings on its own.
TEST_F(DropDownStylesTest, ANewDropDownCarriesTheLunaRowsAndTheOffice2007Selection)
{
    auto* fresh = New<TAdvDropDown>(form);
    const TPopupColors& p = PopupTable[tsOffice2007Luna];
    const TButtonTableRow& b = ButtonTable[tsOffice2007Luna];
    EXPECT_EQ(fresh->GetComponentStyle(), tsOffice2007Luna);
    EXPECT_EQ(fresh->GetDropDownColor(), p.color);
    EXPECT_EQ(fresh->GetDropDownColorTo(), p.colorTo);
    EXPECT_EQ(fresh->GetDropDownBorderColor(), p.border);
    // Both bars can be checked against the header columns, since the Luna row has the same colours
    // for header and footer.
    TDropDownBarAppearance* const bars[] = {fresh->GetDropDownHeader(), fresh->GetDropDownFooter()};
    for (TDropDownBarAppearance* bar : bars) {
        EXPECT_EQ(bar->GetColor(), p.header);
        EXPECT_EQ(bar->GetColorTo(), p.headerTo);
        EXPECT_EQ(bar->GetBorderColor(), p.headerBorder);
        EXPECT_EQ(bar->GetFont()->GetColor(), p.caption);
    }
    const TButtonColors got = ButtonColors(fresh->GetButtonAppearance());
    // Keep is skipped because this control was never marked. For Luna that leaves out just
    // bfBorderDisabled, about whose initial colour the table says nothing.
    for (int f = 0; f < bfCount; ++f)
        if (b.colors[f] != Keep)
            EXPECT_EQ(got[f], b.colors[f]) << "button colour " << f;
    EXPECT_EQ(fresh->GetSelectionColorStyle(), scOffice2007);
    EXPECT_EQ(fresh->GetSelectionColor(), TColor(0xD7FFFD));
    EXPECT_EQ(fresh->GetSelectionColorTo(), TColor(0x58D4FC));
}

// Separates the stored style from what an open popup shows: a style set while the popup is open
// must not change its bars until it has been closed and opened again.
TEST_F(DropDownStylesTest, AStyleAppliedWhileOpenReachesTheBarsAtTheNextOpening)
{
    // Both styles used here give the header one flat colour. Classic has 0x808080 at both ends of
    // the gradient and tsOffice2016Black has 0x444444 with clNone, so one pixel at half height is
    // enough to tell them apart.
    edit->SetComponentStyle(tsOffice2003Classic);
    edit->ShowDropDown();
    Pump();
    TDropDownForm* popup = edit->GetDropDownForm();
    ASSERT_TRUE(popup->GetVisible());
    // Invalidating and pumping first forces a new paint. Without that, the check after the style
    // change could pass merely because the header had not been repainted yet. The popup pointer
    // comes from the first opening and is used again after the second, so the form has to survive
    // being hidden.
    auto barPixel = [&] {
        popup->GetHeader()->Invalidate();
        Pump();
        TSnapshot painted(popup->GetHeader());
        return painted.Pixel(4, popup->GetHeader()->GetHeight() / 2);
    };
    EXPECT_EQ(barPixel(), ColorToRGB(0x808080));
    edit->SetComponentStyle(tsOffice2016Black);
    EXPECT_EQ(barPixel(), ColorToRGB(0x808080)) << "the open popup keeps its bars";
    edit->HideDropDown(false);
    Pump();
    edit->ShowDropDown();
    Pump();
    EXPECT_EQ(barPixel(), ColorToRGB(0x444444));
    edit->HideDropDown(false);
    Pump();
}

// Recovers the order of the writes from the notifications: the handler compares the colours with
// its last copy and records the indexes that differ. MarkAll makes every written colour a change,
// including clNone.
TEST_F(DropDownStylesTest, ButtonColoursNotifyInTheStylesOrder)
{
    // Normal, hot, down, then disabled and checked up to the 2010 styles,
    // checked and disabled (its border last) from Windows 8 on.
    const std::vector<int> older = {bfColor,    bfColorTo,    bfBorder,  bfHot,       bfHotTo,
                                    bfBorderHot, bfDown,      bfDownTo,  bfBorderDown, bfDisabled,
                                    bfDisabledTo, bfChecked,  bfCheckedTo, bfBorderChecked};
    // Holds all fifteen fields, while the older list has fourteen because it leaves out
    // bfBorderDisabled.
    const std::vector<int> newer = {bfColor,    bfColorTo,   bfBorder,     bfHot,      bfHotTo,
                                    bfBorderHot, bfDown,     bfDownTo,     bfBorderDown, bfChecked,
                                    bfCheckedTo, bfBorderChecked, bfDisabled, bfDisabledTo, bfBorderDisabled};
    TAdvButtonAppearance* a = edit->GetButtonAppearance();
    for (const TButtonTableRow& row : ButtonTable) {
        if (row.style == tsCustom)
            continue;
        SCOPED_TRACE(testing::Message() << "style " << row.style);
        MarkAll();
        // The copy is taken after marking and before the handler is attached, so the first notice
        // is compared with Keep and the marking itself is not recorded.
        TButtonColors last = ButtonColors(a);
        std::vector<int> changed;
        a->OnChange = [&](TObject*) {
            const TButtonColors now = ButtonColors(a);
            // A notice without a changed colour records nothing. Several colours changed under one
            // notice would be recorded in the order of the enum, which puts disabled before
            // checked and so would not match the newer list.
            for (int f = 0; f < bfCount; ++f)
                if (now[f] != last[f])
                    changed.push_back(f);
            // Without this step each later notice would record the earlier changes again.
            last = now;
        };
        edit->SetComponentStyle(row.style);
        // The handler refers to last and changed, which end with this round, so it must be gone
        // before MarkAll writes the colours of the next one.
        a->OnChange = nullptr;
        std::vector<int> expected;
        // The comparison relies on the order of TPackStyle: tsWindows8 is 16, and the 2013,
        // Windows 10 and 2016 styles come after it. A style inserted among them must write its
        // colours in the newer order.
        for (int f : row.style >= tsWindows8 ? newer : older)
            if (row.colors[f] != Keep)
                expected.push_back(f);
        EXPECT_EQ(changed, expected);
    }
}

// Draws the expected background on a surface of the same size, using the table's colours and the
// same gradient routine, and compares sample pixels with snapshots of the real windows. This
// covers the path from style to property to painting.
TEST_F(DropDownStylesTest, ThePopupAndItsBarsPaintInTheStylesColours)
{
    edit->GetDropDownFooter()->GetButtons()->Add()->SetCaption(L"OK");
    for (const TPopupColors& p : PopupTable) {
        if (p.style == tsCustom)
            continue;
        SCOPED_TRACE(testing::Message() << "style " << p.style);
        edit->SetComponentStyle(p.style);
        edit->ShowDropDown();
        Pump();
        TDropDownForm* popup = edit->GetDropDownForm();
        ASSERT_TRUE(popup->GetVisible());
        TAdvHeader* header = popup->GetHeader();
        TAdvFooter* footer = popup->GetFooter();
        const int bw = edit->GetDropDownBorderWidth();
        // The background between the bars: a plain fill, or the horizontal
        // gradient drawn over the area inside the border.
        {
            // The expected surface covers only the area inside the border, so window coordinates
            // are shifted by bw before reading it. With w = 200 and bw = 1 the surface is 198
            // wide, and the samples at x 3, 100 and 196 are compared with x 2, 99 and 195. The row
            // at half height lies between the bars. RGB(1, 2, 3) is not a colour of any style, so
            // a surface left undrawn would not match.
            TSnapshot painted(popup);
            const int w = popup->GetClientWidth(), h = popup->GetClientHeight();
            const int y = h / 2;
            TDropDownSurface expected(w - 2 * bw, h - 2 * bw, RGB(1, 2, 3));
            if (p.colorTo != clNone) {
                DrawStepGradient(expected.Canvas(), p.color, p.colorTo, 80, TRect(0, 0, w - 2 * bw, h - 2 * bw), true);
            } else {
                expected.Canvas()->GetBrush()->SetColor(p.color);
                expected.Canvas()->FillRect(TRect(0, 0, w - 2 * bw, h - 2 * bw));
            }
            // One sample near each end and one in the middle catch a gradient that is reversed or
            // stretched over the wrong width.
            for (int x : {bw + 2, w / 2, w - bw - 3})
                EXPECT_EQ(painted.Pixel(x, y), expected.Pixel(x - bw, y - bw)) << "x " << x;
            // This test does not call MarkAll, so for a style that leaves the border alone the
            // table cannot say which colour it has. With clNone there is no colour to look for.
            if (p.border != Keep && p.border != clNone)
                EXPECT_EQ(painted.Pixel(0, y), ColorToRGB(p.border)) << "the popup's border";
        }
        // The bars: their gradient from top to bottom, the border line
        // facing the content.
        auto checkBar = [&](TAdvBar* bar, TColor from, TColor to, TColor border, int borderRow) {
            // An ASSERT inside a lambda leaves only the lambda, so a missing bar is reported and
            // the test goes on to the next check.
            ASSERT_NE(bar, nullptr);
            TSnapshot painted(bar);
            const int w = bar->GetWidth(), h = bar->GetHeight();
            // Here the gradient spans the full height of the bar and the border line lies on top
            // of it, so the surface is not reduced as it was for the popup.
            TDropDownSurface expected(w, h, RGB(1, 2, 3));
            if (to != clNone) {
                DrawStepGradient(expected.Canvas(), from, to, 80, TRect(0, 0, w, h), false);
            } else {
                expected.Canvas()->GetBrush()->SetColor(from);
                expected.Canvas()->FillRect(TRect(0, 0, w, h));
            }
            // The samples keep three rows away from the top and bottom edges, clear of the border
            // line. A bar 25 high is read at y 3, 12 and 21.
            for (int y : {3, h / 2, h - 4})
                EXPECT_EQ(painted.Pixel(4, y), expected.Pixel(4, y)) << "y " << y;
            if (border != clNone)
                EXPECT_EQ(painted.Pixel(w / 2, borderRow), ColorToRGB(border));
        };
        // The content lies below the header and above the footer, so the border is looked for in
        // the header's last row and the footer's first.
        checkBar(header, p.header, p.headerTo, p.headerBorder, header->GetHeight() - 1);
        checkBar(footer, p.footer, p.footerTo, p.footerBorder, 0);
        // The popup has to be closed in each round, since open bars would keep the colours of the
        // style before.
        edit->HideDropDown(false);
        Pump();
    }
}

// Checks each selection style twice, as the colours it stores and as the band drawn from them on a
// surface of its own.
TEST_F(DropDownStylesTest, SelectionStylesSetTheirColoursAndPaintTheirBand)
{
    // border, innerTop and corner are not compared with properties but with painted pixels. corner
    // is the pixel beside the actual corner, at x 1 in the top row.
    struct Case {
        TSelectionColorStyle style;
        TColor color, colorTo, border, innerTop, corner;
    };
    const Case cases[] = {
        {scOffice2007, 0xD7FFFD, 0x58D4FC, 0x8DD7D3, 0xF4FEFF, 0xC3D9DF},
        {scWindowsVista, 0xFDF8F1, 0xFCEFD5, 0xFDDE99, 0xFDFBF6, 0xFCEDCB},
        {scWindows7, 0xFCEBDC, 0xFCDBC1, 0xCEA27D, 0xFDF4EB, 0xE0C5AE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "selection style " << c.style);
        edit->SetSelectionColorStyle(c.style);
        EXPECT_EQ(edit->GetSelectionColorStyle(), c.style);
        EXPECT_EQ(edit->GetSelectionColor(), c.color);
        EXPECT_EQ(edit->GetSelectionColorTo(), c.colorTo);
        TDropDownSurface band(40, 20, RGB(0, 0, 0));
        // The surface starts black and the background passed in is red. A red pixel at (0, 0)
        // therefore shows that the call painted the corner itself instead of leaving it untouched.
        edit->DrawSelectionBackground(band.Canvas(), TRect(0, 0, 40, 20), clRed, 0);
        EXPECT_EQ(band.Pixel(20, 0), ColorToRGB(c.border)) << "border";
        EXPECT_EQ(band.Pixel(20, 1), ColorToRGB(c.innerTop)) << "inner top line";
        EXPECT_EQ(band.Pixel(0, 0), ColorToRGB(clRed)) << "the corner shows the background";
        EXPECT_EQ(band.Pixel(1, 0), ColorToRGB(c.corner));
    }
    // Custom keeps the colours and fills the whole cell with the first.
    edit->SetSelectionColor(clTeal);
    edit->SetSelectionColorTo(clYellow);
    // The colours are set before the style, so a custom style that wrote colours of its own would
    // overwrite teal and yellow and fail the next two checks.
    edit->SetSelectionColorStyle(scCustom);
    EXPECT_EQ(edit->GetSelectionColor(), clTeal);
    EXPECT_EQ(edit->GetSelectionColorTo(), clYellow);
    TDropDownSurface flat(40, 20, RGB(0, 0, 0));
    edit->DrawSelectionBackground(flat.Canvas(), TRect(0, 0, 40, 20), clRed, 0);
    // All 800 pixels must be teal: no border, no inner line, no red corner and no trace of the
    // second colour.
    EXPECT_EQ(flat.CountPixels(ColorToRGB(clTeal), TRect(0, 0, 40, 20)), 40 * 20);
}

} // namespace
