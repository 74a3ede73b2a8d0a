// The grid's looks and colour sets: what each style writes into the grid,
// its control look, the sort header and the search footer, and the order
// effects that decide what a later style leaves of an earlier one.
#include "AdvGrid.h"
#include "AdvGridEditors.h"
#include "AdvUtil.h"
#include "DataGridSupport.h"
#include "Forms.h"
#include <gtest/gtest.h>
#include <functional>

namespace {

using datagrid_test::TFilledGrid;

// A value the fresh grid already holds (the style leaves it).
constexpr TColor Fresh = 0x7EEEEEEE;

// One expected row: the state SetStyle has to leave in a fresh grid. The border, header, line and
// active-cell fields may hold Fresh, because the test passes them through Expect. The look, the
// three selection colours and selectionStyle are compared as they stand, so they need real values.
struct StyleCase {
    TPackStyle style;
    TGridLook look;
    TColor border;
    // In the order From, To, MirrorFrom, MirrorTo. The test reads the grid into an array of the
    // same order, so the index in a failure message names the colour.
    TColor header[4];
    TColor gridLine, fixedLine;
    TColor selection, selectionTo, selectionText;
    TColor activeFrom, activeTo;
    TGridSelectionStyle selectionStyle;
};

// Hl and HlT are the symbolic system colours, not their RGB values. The test compares without
// resolving them, so a style that stored the resolved colour would fail.
constexpr TColor Hl = clHighlight;
constexpr TColor HlT = clHighlightText;
constexpr TColor N = clNone;
// A TColor has its bytes in the order blue, green, red: this one is red 7F, green 9D, blue B9.
constexpr TColor B = 0xB99D7F;

// From a fresh grid (look glXP). A look the style switches sets the border
// B99D7F; a look the grid already has leaves it.
const StyleCase StyleCases[] = {
    {tsOffice2003Blue, glXP, Fresh, {0xFCE1CB, 0xE0A57D, N, N}, 0xC0C0C0, 0x808080, 0x94E6FB, 0x1595EE, 0, 0x94E6FB, 0x1595EE, ssDefault},
    {tsOffice2003Silver, glXP, Fresh, {0xECE2E1, 0xB39698, N, N}, 0xC0C0C0, 0x808080, 0x94E6FB, 0x1595EE, 0, 0x94E6FB, 0x1595EE, ssDefault},
    {tsOffice2003Olive, glXP, Fresh, {0xCFF0EA, 0x8CC0B1, N, N}, 0xC0C0C0, 0x808080, 0x94E6FB, 0x1595EE, 0, 0x94E6FB, 0x1595EE, ssDefault},
    {tsOffice2003Classic, glXP, Fresh, {0xFFFFFF, 0xCCD4D8, N, N}, 0xC0C0C0, 0x808080, Hl, N, HlT, 0xD8D5D4, 0xD8D5D4, ssDefault},
    {tsOffice2007Luna, glOffice2007, B, {0xFBF9F6, 0xE8DBD2, N, N}, 0xF1EDEB, 0xD1BBA4, 0x5EC1F1, N, 0, 0x9DD8F9, 0x5EC1F1, ssOffice2007},
    {tsOffice2007Obsidian, glOffice2007, B, {0xF7F7F7, 0xDEDEDE, N, N}, 0xE5D7D0, 0x808080, 0x5EC1F1, N, 0, 0x9DD8F9, 0x5EC1F1, ssDefault},
    {tsWindowsXP, glXP, Fresh, {clBtnFace, clBtnFace, N, N}, 0xC0C0C0, 0x808080, Hl, N, HlT, clBtnFace, clBtnFace, ssDefault},
    {tsWhidbey, glXP, Fresh, {0xFFFFFF, clBtnFace, N, N}, 0xC0C0C0, 0x808080, Hl, N, HlT, 0x94E6FB, 0x1595EE, ssDefault},
    {tsCustom, glXP, Fresh, {Fresh, Fresh, Fresh, Fresh}, Fresh, Fresh, Hl, N, HlT, Fresh, Fresh, ssDefault},
    {tsOffice2007Silver, glOffice2007, B, {0xF3F3F1, 0xCAC9C8, N, N}, 0xE5D7D0, 0x808080, 0x95C7F5, N, 0, 0x99CCFF, 0x699CFF, ssDefault},
    {tsWindowsVista, glVista, B, {0xFFFFFF, 0xFFFFFF, 0xFAF8F7, 0xF4F2F1}, 0xECECF0, 0xD4D2D1, 0xEACAB6, N, 0, 0xFDF8F1, 0xFCEFD5, ssVista},
    {tsWindows7, glWin7, B, {0xFDFCFA, 0xFAF0E6, 0xF4E6DC, 0xF7E9DD}, 0xECECF0, 0xD4D2D1, 0xEACAB6, N, 0, 0xFCEBDC, 0xFCDBC1, ssWin7},
    {tsTerminal, glStandard, B, {Fresh, Fresh, N, N}, 0xC0C0C0, 0x808080, Hl, N, HlT, 0x808080, N, ssDefault},
    {tsOffice2010Blue, glOffice2007, B, {0xF5E7DA, 0xF5E7DA, 0xF5E7DA, 0xF5E7DA}, 0xC0C0C0, 0xC7B0A0, 0xFFDBB7, N, 0, 0x5BD5FF, 0x71EFFF, ssDefault},
    {tsOffice2010Silver, glOffice2007, B, {0xE8E3DF, 0xE8E3DF, 0xE8E3DF, 0xE8E3DF}, 0xC0C0C0, 0xBAB5B1, 0xFFDBB7, N, 0, 0x5BD5FF, 0x71EFFF, ssDefault},
    {tsOffice2010Black, glOffice2007, B, {0x6A6A6A, 0x6A6A6A, 0x6A6A6A, 0x6A6A6A}, 0xC0C0C0, 0x444444, 0xFFDBB7, N, 0, 0x5BD5FF, 0x71EFFF, ssDefault},
    {tsWindows8, glOffice2007, 0xE4E3E2, {0xF7F6F5, 0xF7F6F5, 0xF7F6F5, 0xF7F6F5}, 0xDCDBDA, 0xDCDBDA, 0xDAA026, N, 0xFFFFFF, 0xF7F6F5, 0xF7F6F5, ssDefault},
    {tsOffice2013White, glOffice2007, 0xD4D4D4, {0xEEEEEE, 0xEEEEEE, 0xEEEEEE, 0xEEEEEE}, 0xD4D4D4, 0xD4D4D4, 0xDAA026, N, 0xFFFFFF, 0xEEEEEE, 0xEEEEEE, ssDefault},
    {tsOffice2013LightGray, glOffice2007, 0xC6C6C6, {0xFAFAFA, 0xFAFAFA, 0xFAFAFA, 0xFAFAFA}, 0xC6C6C6, 0xC6C6C6, 0xDAA026, N, 0xFFFFFF, 0xFAFAFA, 0xFAFAFA, ssDefault},
    {tsOffice2013Gray, glOffice2007, 0xABABAB, {0xF3F3F3, 0xF3F3F3, 0xF3F3F3, 0xF3F3F3}, 0xABABAB, 0xABABAB, 0xDAA026, N, 0xFFFFFF, 0xF3F3F3, 0xF3F3F3, ssDefault},
    {tsWindows10, glOffice2007, 0xE4E3E2, {0xF7F6F5, 0xF7F6F5, 0xF7F6F5, 0xF7F6F5}, 0xDCDBDA, 0xDCDBDA, 0xDAA026, N, 0xFFFFFF, 0xF7F6F5, 0xF7F6F5, ssDefault},
    {tsOffice2016White, glOffice2007, 0xABABAB, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, 0xD4D4D4, 0xD5D5D5, 0xC6C6C6, N, 0, 0xE1E1E1, 0xE1E1E1, ssDefault},
    {tsOffice2016Gray, glOffice2007, 0x999999, {0x6A6A6A, 0x6A6A6A, 0x6A6A6A, 0x6A6A6A}, 0xD4D4D4, 0xD3D3D3, 0xC6C6C6, N, 0, 0x262626, 0x262626, ssDefault},
    {tsOffice2016Black, glOffice2007, 0x999999, {0x252525, 0x252525, 0x252525, 0x252525}, 0xD4D4D4, 0xB0B0B0, 0xC6C6C6, N, 0, 0x646464, 0x646464, ssDefault},
};

// Replaces the marker by the value read from an untouched grid, so that the table need not repeat
// the grid's defaults. Expect(B, x) gives B, Expect(Fresh, x) gives x.
TColor Expect(TColor expected, TColor fresh) { return expected == Fresh ? fresh : expected; }

// Takes two new grids for each row: one gets the style, the other is never touched and supplies
// the values for Fresh. No row can therefore see what the style of the row before left behind.
TEST(GridLooks, EveryStyleWritesItsColourSet)
{
    for (const StyleCase& c : StyleCases) {
        // The checks in the loop share their line numbers, so the style number in the trace is
        // what tells a failing row apart.
        SCOPED_TRACE(testing::Message() << "style " << c.style);
        TFilledGrid<> fresh(3, 3);
        TFilledGrid<> grid(3, 3);
        // tsTerminal's glStandard gives the header the button face, as RGB.
        const TColor face = static_cast<TColor>(ColorToRGB(clBtnFace));
        // Only the style is set. The look checked next has to follow from it, for example
        // glOffice2007 for tsOffice2010Blue.
        grid->SetStyle(c.style);
        EXPECT_EQ(grid->GetLook(), c.look);
        EXPECT_EQ(grid->GetBorderColor(), Expect(c.border, fresh->GetBorderColor()));
        const TColor header[] = {grid->GetPackGradientFrom(), grid->GetPackGradientTo(),
                                 grid->GetPackGradientMirrorFrom(), grid->GetPackGradientMirrorTo()};
        const TColor freshHeader[] = {c.style == tsTerminal ? face : fresh->GetPackGradientFrom(),
                                      c.style == tsTerminal ? clNone : fresh->GetPackGradientTo(),
                                      fresh->GetPackGradientMirrorFrom(), fresh->GetPackGradientMirrorTo()};
        // For tsCustom all four entries resolve to the untouched grid's colours, so this loop also
        // proves that the custom style writes no header colour.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(header[i], Expect(c.header[i], freshHeader[i])) << "header " << i;
        EXPECT_EQ(grid->GetGridLineColor(), Expect(c.gridLine, fresh->GetGridLineColor()));
        EXPECT_EQ(grid->GetGridFixedLineColor(), Expect(c.fixedLine, fresh->GetGridFixedLineColor()));
        // Compared without Expect, since even tsCustom sets the selection: it gives clHighlight,
        // clNone and clHighlightText.
        EXPECT_EQ(grid->GetSelectionColor(), c.selection);
        EXPECT_EQ(grid->GetSelectionColorTo(), c.selectionTo);
        EXPECT_EQ(grid->GetSelectionTextColor(), c.selectionText);
        EXPECT_EQ(grid->GetActiveCellColor(), Expect(c.activeFrom, fresh->GetActiveCellColor()));
        EXPECT_EQ(grid->GetActiveCellColorTo(), Expect(c.activeTo, fresh->GetActiveCellColorTo()));
        EXPECT_EQ(grid->GetSelectionStyle(), c.selectionStyle);
        // The search footer runs from the header's From to its MirrorTo, not to its To. Where a
        // style has no mirror, as tsOffice2007Luna, the footer's ColorTo is clNone too. The custom
        // and terminal styles are left out of this rule.
        if (c.style != tsCustom && c.style != tsTerminal) {
            EXPECT_EQ(grid->GetSearchFooter()->GetColor(), grid->GetPackGradientFrom());
            EXPECT_EQ(grid->GetSearchFooter()->GetColorTo(), grid->GetPackGradientMirrorTo());
        }
    }
}

// Goes in through SetLook, while the table goes in through SetStyle. Both ways have to end in the
// same colours, so a change to the tsWindowsVista row belongs here as well.
TEST(GridLooks, VistaOnAFreshGridGivesItsWholeSet)
{
    TFilledGrid<> grid(3, 3);
    grid->SetLook(glVista);
    // The look has to carry the component style along, although only the look was set.
    EXPECT_EQ(grid->GetComponentStyle(), tsWindowsVista);
    EXPECT_EQ(grid->GetPackGradientFrom(), 0xFFFFFF);
    EXPECT_EQ(grid->GetPackGradientTo(), 0xFFFFFF);
    EXPECT_EQ(grid->GetPackGradientMirrorFrom(), 0xFAF8F7);
    EXPECT_EQ(grid->GetPackGradientMirrorTo(), 0xF4F2F1);
    const auto hover = grid->GetHoverGradient();
    // The five colours are compared as one vector in the order From, To, MirrorFrom, MirrorTo,
    // Border, so a failure prints the whole gradient and not just one colour of it.
    EXPECT_EQ((std::vector<TColor>{hover.From, hover.To, hover.MirrorFrom, hover.MirrorTo, hover.Border}),
              (std::vector<TColor>{0xFFF7E3, 0xFFF7E3, 0xFFEDBD, 0xFBE7B7, 0xE3C993}));
    const auto down = grid->GetDownGradient();
    EXPECT_EQ((std::vector<TColor>{down.From, down.To, down.MirrorFrom, down.MirrorTo, down.Border}),
              (std::vector<TColor>{0xF9E4BC, 0xF9E4BC, 0xF7D68D, 0xF5D18A, 0xAE904F}));
    TControlLook* look = grid->GetControlLook();
    // The control look does not copy the header's four colours: its From and To are clNone where
    // the grid has 0xFFFFFF, and only the mirror pair agrees with the grid's.
    EXPECT_EQ(look->GetFixedGradientFrom(), clNone);
    EXPECT_EQ(look->GetFixedGradientTo(), clNone);
    EXPECT_EQ(look->GetFixedGradientMirrorFrom(), 0xFAF8F7);
    EXPECT_EQ(look->GetFixedGradientMirrorTo(), 0xF4F2F1);
    // Here the control look and the grid agree: this is hover.From from above, and the next line
    // is down.Border.
    EXPECT_EQ(look->GetFixedGradientHoverFrom(), 0xFFF7E3);
    EXPECT_EQ(look->GetFixedGradientDownBorder(), 0xAE904F);
    TSortSettings* sort = grid->GetSortSettings();
    EXPECT_EQ((std::vector<TColor>{sort->GetHeaderColor(), sort->GetHeaderColorTo(), sort->GetHeaderMirrorColor(),
                                   sort->GetHeaderMirrorColorTo()}),
              (std::vector<TColor>{0xFCF9F2, 0xFCF9F2, 0xF9F1E1, 0xF6ECD8}));
    EXPECT_EQ(grid->GetActiveCellColor(), 0xFDF8F1);
    EXPECT_EQ(grid->GetActiveCellColorTo(), 0xFCEFD5);
    EXPECT_EQ(grid->GetSelectionColor(), 0xEACAB6);
    EXPECT_EQ(grid->GetSelectionTextColor(), 0x000000);
    EXPECT_EQ(grid->GetSearchFooter()->GetColor(), 0xFFFFFF);
    // The footer ends in the header's MirrorTo, 0xF4F2F1. The header's To would be 0xFFFFFF.
    EXPECT_EQ(grid->GetSearchFooter()->GetColorTo(), 0xF4F2F1);
    EXPECT_EQ(grid->GetSelectionStyle(), ssVista);
    EXPECT_EQ(grid->GetGridLineColor(), 0xECECF0);
    EXPECT_EQ(grid->GetGridFixedLineColor(), 0xD4D2D1);
    EXPECT_EQ(grid->GetScrollType(), ssNormal);
    EXPECT_EQ(grid->GetBorderColor(), 0xB99D7F);
    // The active cell's font gets the symbolic window text colour, while the fixed font gets plain
    // black. The two may look alike on screen but are different TColor values.
    EXPECT_EQ(grid->GetActiveCellFont()->GetColor(), clWindowText);
    EXPECT_EQ(grid->GetFixedFont()->GetColor(), 0x000000);
}

// Setting the look a grid already has must not apply its style again, or repeating the assignment
// would wipe out colours that were changed by hand after the first one.
TEST(GridLooks, TheSameLookAgainChangesNothing)
{
    TFilledGrid<> grid(3, 3);
    grid->SetLook(glVista);
    // These three values differ from what Vista writes (0xEACAB6, 0xFFFFFF and 0xFCF9F2), so a
    // second run of the style would show in each of them.
    grid->SetSelectionColor(0x123456);
    grid->SetPackGradientFrom(0x654321);
    grid->GetSortSettings()->SetHeaderColor(0x111111);
    grid->SetLook(glVista);
    EXPECT_EQ(grid->GetSelectionColor(), 0x123456);
    EXPECT_EQ(grid->GetPackGradientFrom(), 0x654321);
    EXPECT_EQ(grid->GetSortSettings()->GetHeaderColor(), 0x111111);
}

// Starts from Vista because its colours differ from the reset values: what goes back to a default
// was reset by tsCustom, and what still has a Vista colour was left alone.
TEST(GridLooks, CustomStyleOnlyResetsWhatEveryStyleStartsFrom)
{
    TFilledGrid<> grid(3, 3);
    grid->SetLook(glVista);
    grid->SetStyle(tsCustom);
    EXPECT_EQ(grid->GetSelectionColor(), clHighlight);
    EXPECT_EQ(grid->GetSelectionTextColor(), clHighlightText);
    EXPECT_EQ(grid->GetSelectionStyle(), ssDefault);
    // Vista had put 0xFCF9F2 here and 0xF6ECD8 in the last mirror colour, so clNone means that the
    // sort header was really cleared.
    EXPECT_EQ(grid->GetSortSettings()->GetHeaderColor(), clNone);
    EXPECT_EQ(grid->GetSortSettings()->GetHeaderMirrorColorTo(), clNone);
    // The control look's hover colour falls back to a grey and not to clNone, unlike the mirrors
    // checked below.
    EXPECT_EQ(grid->GetControlLook()->GetFixedGradientHoverFrom(), 0x808080);
    // The hover and pressed mirrors reach the grid as clNone; the header's own colours stay.
    EXPECT_EQ(grid->GetHoverGradient().MirrorFrom, clNone);
    EXPECT_EQ(grid->GetDownGradient().MirrorTo, clNone);
    EXPECT_EQ(grid->GetPackGradientMirrorFrom(), 0xFAF8F7);
    // The control look and the grid part here: after Vista both had 0xFAF8F7 as MirrorFrom, and
    // the reset clears the control look's while the header keeps its own.
    EXPECT_EQ(grid->GetControlLook()->GetFixedGradientMirrorFrom(), clNone);
    EXPECT_EQ(grid->GetPackGradientFrom(), 0xFFFFFF);
    // tsCustom brings no look of its own, so the look set before stays.
    EXPECT_EQ(grid->GetLook(), glVista);
}

// Both calls work on one grid, and their order matters: tsCustom must leave ssMetro standing, so
// that the named style after it has something to take away.
TEST(GridLooks, ComponentStyleLeavesMetroScrollingOnlyForCustom)
{
    TFilledGrid<> grid(3, 3);
    grid->SetScrollType(ssMetro);
    grid->SetComponentStyle(tsCustom);
    EXPECT_EQ(grid->GetScrollType(), ssMetro);
    grid->SetComponentStyle(tsOffice2013White);
    EXPECT_EQ(grid->GetScrollType(), ssNormal);
    // The look switched on the way applies its own style, but the grid keeps the one it was given.
    EXPECT_EQ(grid->GetComponentStyle(), tsOffice2013White);
}

// The clNone mirrors in the table's tsOffice2007Silver row hold from a fresh grid. This style
// writes From and To alone, so after tsOffice2010Blue the mirrors keep 0xF5E7DA. Both styles use
// glOffice2007, so no change of look comes between them to clear anything.
TEST(GridLooks, SilverAfterOffice2010KeepsTheMirrorColours)
{
    TFilledGrid<> grid(3, 3);
    grid->SetStyle(tsOffice2010Blue);
    grid->SetStyle(tsOffice2007Silver);
    EXPECT_EQ(grid->GetPackGradientFrom(), 0xF3F3F1);
    EXPECT_EQ(grid->GetPackGradientTo(), 0xCAC9C8);
    EXPECT_EQ(grid->GetPackGradientMirrorFrom(), 0xF5E7DA);
    EXPECT_EQ(grid->GetPackGradientMirrorTo(), 0xF5E7DA);
}

// The steps share one grid: first the style without an application colour, then the same style
// with one, then the black style, which has to replace the font colour the application colour
// left.
TEST(GridLooks, Office2016ShadesTheApplicationColour)
{
    TFilledGrid<> grid(3, 3);
    grid->SetStyle(tsOffice2016White);
    // Without an application colour there is nothing to shade: the hover and pressed gradients are
    // white, and only their borders are grey.
    EXPECT_EQ(grid->GetHoverGradient().From, 0xFFFFFF);
    EXPECT_EQ(grid->GetHoverGradient().MirrorTo, 0xFFFFFF);
    EXPECT_EQ(grid->GetHoverGradient().Border, 0xB1B1B1);
    EXPECT_EQ(grid->GetDownGradient().To, 0xFFFFFF);
    EXPECT_EQ(grid->GetDownGradient().Border, 0xABABAB);
    EXPECT_EQ(grid->GetActiveCellFont()->GetColor(), clNone);

    // The same style again, this time with a colour. Unlike a repeated look, a repeated style has
    // to be applied, or the hover and pressed gradients would stay white.
    grid->SetStyleAndAppColor(tsOffice2016White, 0x804020);
    // The expected values come from ShadeColor itself, so these lines check which colour and which
    // amount the style passes: -60 for hover, -20 for pressed. They do not check the shading
    // formula.
    EXPECT_EQ(grid->GetHoverGradient().From, ShadeColor(0x804020, -60));
    EXPECT_EQ(grid->GetDownGradient().From, ShadeColor(0x804020, -20));
    // The active cell's font takes the application colour unshaded. Before, without one, it was
    // clNone.
    EXPECT_EQ(grid->GetActiveCellFont()->GetColor(), 0x804020);

    grid->SetStyle(tsOffice2016Black);
    // The black style needs light text on its 0x252525 header. The active cell's font turns white
    // as well, so the 0x804020 from the step before does not survive.
    EXPECT_EQ(grid->GetFixedFont()->GetColor(), 0xFFFFFF);
    EXPECT_EQ(grid->GetActiveCellFont()->GetColor(), 0xFFFFFF);
}

// Each look is set on a grid that comes from Vista, so a colour the look failed to write would
// still be Vista's, for example 0xFFFFFF for the header's To or ssVista for the selection style.
TEST(GridLooks, OtherLooksTakeTheirClassicColours)
{
    struct LookCase {
        TGridLook look;
        TColor gradientTo, activeCell, selection, selectionText;
        TGridSelectionStyle style;
    };
    // The glWin7 row repeats values of the tsWindows7 row in the style table, because that look
    // brings its style with it. The two have to be changed together.
    const LookCase cases[] = {
        {glStandard, clNone, 0x808080, clHighlight, clHighlightText, ssDefault},
        {glPack, 0xC0C0C0, 0xEACAB6, 0xEACAB6, 0x000000, ssDefault},
        {glWin7, 0xFAF0E6, 0xFCEBDC, 0xEACAB6, 0x000000, ssWin7},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.look);
        TFilledGrid<> grid(3, 3);
        grid->SetLook(glVista);
        grid->SetLook(c.look);
        EXPECT_EQ(grid->GetPackGradientTo(), c.gradientTo);
        EXPECT_EQ(grid->GetActiveCellColor(), c.activeCell);
        EXPECT_EQ(grid->GetSelectionColor(), c.selection);
        EXPECT_EQ(grid->GetSelectionTextColor(), c.selectionText);
        EXPECT_EQ(grid->GetSelectionStyle(), c.style);
        // The border needs no field in the cases, because each of these looks sets the same one.
        EXPECT_EQ(grid->GetBorderColor(), 0xB99D7F);
    }
}

// Both functions are called on the class, without a grid, and write into a string passed by
// reference. For a look without a name or caption, as glCustom here, they leave that string as it
// was.
TEST(GridLooks, NamesAndCaptions)
{
    const struct {
        TGridLook look;
        const wchar_t *name, *caption;
    } cases[] = {{glStandard, L"glStandard", L"Standard"}, {glXP, L"glXP", L"Windows XP"},
                 {glListView, L"glListView", L"ListView"}, {glVista, L"glVista", L"Windows Vista"},
                 {glOffice2007, L"glOffice2007", L"Office2007"}, {glCustom, L"before", L"before"}};
    for (const auto& c : cases) {
        // Filled anew in each pass. An unknown look then shows as "before", and not as the name
        // that the previous case left in the variable.
        String name = L"before", caption = L"before";
        TAdvStringGrid::GetLookName(c.look, name);
        TAdvStringGrid::GetLookCaption(c.look, caption);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(caption, c.caption);
    }
}

// Colour tones set more than colours: the look, the flat frame, the scroll type, the check and
// radio pictures and the node type change with them.
TEST(GridLooks, ColourTonesGiveTheFlatMetroAppearance)
{
    TFilledGrid<> grid(3, 3);
    TColorTones tones{};
    // The first value of each triple is the one the checks below look for: the background's
    // becomes the grid's colour, the foreground's the fixed cells' colour, the selected one's the
    // selection colour.
    tones.Background = {0xFFFFFF, 0xE0E0E0, 0x202020};
    tones.Foreground = {0xC08040, 0x000000, 0xFFFFFF};
    tones.Selected = {0x40A0F0, 0x000000, 0x101010};
    grid->SetColorTones(tones);
    EXPECT_EQ(grid->GetLook(), glClassic);
    EXPECT_TRUE(grid->GetFlat());
    EXPECT_EQ(grid->GetScrollType(), ssMetro);
    EXPECT_EQ(grid->GetFixedColor(), 0xC08040);
    EXPECT_EQ(grid->GetColor(), 0xFFFFFF);
    EXPECT_EQ(grid->GetSelectionColor(), 0x40A0F0);
    // The grid lines have a fixed light grey, 0xE6E6E6, and do not take the 0xE0E0E0 of the
    // background tone.
    EXPECT_EQ(grid->GetGridLineColor(), RGB(230, 230, 230));
    // The fixed lines are derived from the foreground tone, so they follow the header's colour
    // instead of the grey above.
    EXPECT_EQ(grid->GetGridFixedLineColor(), BrightenColor(0xC08040, -20));
    EXPECT_EQ(grid->GetControlLook()->GetControlStyle(), csGlyph);
    // The glyph control style draws from pictures, so the tones have to fill them in as well. One
    // check box picture and one radio picture stand for the set.
    EXPECT_FALSE(grid->GetControlLook()->GetCheckedGlyph()->GetEmpty());
    EXPECT_FALSE(grid->GetControlLook()->GetRadioOffGlyph()->GetEmpty());
    EXPECT_EQ(grid->GetCellNode()->GetNodeType(), cnFlat);
    EXPECT_EQ(grid->GetSearchFooter()->GetColorTo(), 0xC08040);
}

// The tones have to reach an editor in two ways: one that already exists is recoloured when they
// are set, and one made later has to pick them up when it is created.
TEST(GridLooks, ColourTonesReachTheEditorButtons)
{
    TFilledGrid<> grid(3, 3);
    TColorTones tones{};
    // Clears the tones first, so that those this test does not set are in the cleared state
    // instead of counting as black.
    ClearColorTones(tones);
    tones.Background = {0xF0F0F0, 0x909090, 0x202020};
    tones.Foreground = {0xC08040, 0x000000, 0xFFFFFF};
    tones.Selected = {0x40A0F0, 0x000000, 0x101010};
    tones.Hover = {0x30C030, 0x000000, 0x101010};
    // Two editors made before the tones, two after.
    TGridEditBtn* editBtn = grid->GetEditBtn();
    TGridCombo* combo = grid->GetGridCombo();
    grid->SetColorTones(tones);
    // Made after SetColorTones, so these two get their colours from what the grid remembers of the
    // tones.
    TGridSpin* spin = grid->GetSpinEdit();
    TGridDatePicker* picker = grid->GetDateTimePicker();

    // The edit and spin editors hand out a separate button, while the combo and the date picker
    // carry the button colours themselves. The common pointer type lets one loop check all four.
    const struct {
        const char* editor;
        TAsgButtonColors* button;
    } buttons[] = {{"edit button", editBtn->GetButton()},
                   {"combo", combo},
                   {"spin", spin->GetButton()},
                   {"date picker", picker}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.editor);
        // Normal comes from the background tone, hot from the hover tone, down from the selected
        // tone, and the button's border from the background's second value. The four numbers
        // differ, so a mix-up cannot pass.
        EXPECT_EQ(b.button->GetButtonColor(), 0xF0F0F0);
        EXPECT_EQ(b.button->GetButtonColorHot(), 0x30C030);
        EXPECT_EQ(b.button->GetButtonColorDown(), 0x40A0F0);
        EXPECT_EQ(b.button->GetButtonBorderColor(), 0x909090);
    }
    EXPECT_EQ(combo->GetBorderColor(), 0xF0F0F0) << "the grid's colour, the background tone";
    EXPECT_TRUE(combo->GetFlat());
    EXPECT_EQ(picker->GetBorderColor(), 0xF0F0F0);
    EXPECT_TRUE(picker->GetMetroStyle());
}

// The combo editor's border is the grid's colour as the colour tones set
// it, whenever the combo is made: a later colour change of the grid leaves
// it alone, and the next tones set it again.
TEST(GridLooks, TheComboBorderIsTheColourTheTonesGaveTheGrid)
{
    TColorTones tones{};
    ClearColorTones(tones);
    tones.Background = {0xF0F0F0, 0x909090, 0x202020};
    // Differs from tones in the background's brush colour alone, so the border tells by itself
    // which of the two sets was applied last.
    TColorTones darker = tones;
    darker.Background.BrushColor = 0x404040;
    const struct {
        const char* when;
        // Runs the steps in the order under test and returns the combo, so that the checks after
        // the loop's call are the same for each order.
        std::function<TGridCombo*(TAdvStringGrid*)> steps;
        TColor border;
    } cases[] = {
        {"made before the tones and the colour change",
         [&](TAdvStringGrid* g) {
             TGridCombo* combo = g->GetGridCombo();
             g->SetColorTones(tones);
             // The later colour goes to the grid alone. If the combo followed the grid's colour,
             // its border would now be 0x3080C0.
             g->SetColor(0x3080C0);
             return combo;
         },
         0xF0F0F0},
        {"made between the tones and the colour change",
         [&](TAdvStringGrid* g) {
             g->SetColorTones(tones);
             TGridCombo* combo = g->GetGridCombo();
             g->SetColor(0x3080C0);
             return combo;
         },
         0xF0F0F0},
        {"made after the colour change",
         [&](TAdvStringGrid* g) {
             g->SetColorTones(tones);
             g->SetColor(0x3080C0);
             // When the combo is created here, the grid's colour is already 0x3080C0, and yet the
             // border has to be 0xF0F0F0. The grid must therefore keep the tone's colour apart
             // from its current one.
             return g->GetGridCombo();
         },
         0xF0F0F0},
        {"made after other tones came",
         [&](TAdvStringGrid* g) {
             g->SetColorTones(tones);
             g->SetColor(0x3080C0);
             g->SetColorTones(darker);
             // The second tones replace both the changed grid colour and the remembered one, so a
             // combo made now starts with 0x404040.
             return g->GetGridCombo();
         },
         0x404040},
        {"made before other tones came",
         [&](TAdvStringGrid* g) {
             g->SetColorTones(tones);
             TGridCombo* combo = g->GetGridCombo();
             g->SetColor(0x3080C0);
             // The combo has already taken 0xF0F0F0 from the first tones, and the second tones
             // have to overwrite it in place.
             g->SetColorTones(darker);
             return combo;
         },
         0x404040},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        TFilledGrid<> grid(3, 3);
        TGridCombo* combo = c.steps(grid.grid);
        EXPECT_EQ(combo->GetBorderColor(), c.border);
        EXPECT_TRUE(combo->GetFlat());
        EXPECT_EQ(combo->GetButtonColor(), c.border) << "the button takes the background tone";
    }
}

// Both themes go onto one grid, so the second also has to replace what the first wrote: the active
// cell's colours and the header's To are its own and not Aero's.
TEST(GridLooks, XPColourSchemes)
{
    TFilledGrid<> grid(3, 3);
    grid->SetTheme(vistaAero);
    EXPECT_EQ(grid->GetPackGradientMirrorFrom(), 0xFAF8F7);
    // The footer does not follow the header here: its 0xECE2E1 is the silver header's From, while
    // the header mirror above has the Vista colour.
    EXPECT_EQ(grid->GetSearchFooter()->GetColor(), 0xECE2E1);
    EXPECT_EQ(grid->GetActiveCellColor(), 0x94E6FB);
    grid->SetTheme(xpNone);
    EXPECT_EQ(grid->GetActiveCellColorTo(), 0xFFD9B3);
    EXPECT_EQ(grid->GetPackGradientTo(), clBtnFace);
    EXPECT_EQ(grid->GetControlLook()->GetFixedGradientFrom(), clNone);
}

} // namespace

namespace {

// Hover and pressed header gradients (From, To, MirrorFrom, MirrorTo,
// Border) and the sort header (Color, ColorTo, MirrorColor, MirrorColorTo)
// each style that goes through the control look leaves in the grid.
struct HoverCase {
    TPackStyle style;
    // The test turns these arrays into vectors by their lengths, 5, 5 and 4. A row with fewer
    // values would compile, with zeros for the rest.
    TColor hover[5], down[5], sort[4];
};
// The flat header colour of tsWindows8 and tsWindows10 in the first table. Their sort header has
// the same colour, so a sorted column does not stand out by it.
constexpr TColor S6 = 0xF7F6F5;
const HoverCase HoverCases[] = {
    {tsOffice2007Luna, {0xE4E2DF, 0xDBD3CD, 0xDBD3CD, 0xD2C5BC, 0xB79F87},
     {0xE4C19D, 0xE4C19D, 0xE4C19D, 0xE4C19D, 0xE4C19D}, {N, N, N, N}},
    {tsWindows7, {0xFEFBF8, 0xFAF2ED, 0xF4E4D7, 0xE8D2C1, 0xEEE8E3}, {0xF1E8DD, 0xF1E4D8, 0xECDBCF, 0xEDDCCF, 0xD5BCAA},
     {0xFCF9F2, 0xFCF9F2, 0xF9F1E1, 0xF6ECD8}},
    {tsOffice2010Blue, {0x6BDFFF, 0xAFEFFF, 0xAFEFFF, 0xE6FCFF, 0x3ABFE8}, {0x5BD5FF, 0x64E0FF, 0x64E0FF, 0x71EFFF, 0x308AC2},
     {0xD6CEC7, 0xD6CEC7, 0xD6CEC7, 0xD6CEC7}},
    {tsOffice2010Silver, {0x6BDFFF, 0xAFEFFF, 0xAFEFFF, 0xE6FCFF, 0x3ABFE8}, {0x5BD5FF, 0x64E0FF, 0x64E0FF, 0x71EFFF, 0x308AC2},
     {0xAAAAAA, 0xAAAAAA, 0xAAAAAA, 0xAAAAAA}},
    {tsOffice2010Black, {0x6BDFFF, 0xAFEFFF, 0xAFEFFF, 0xE6FCFF, 0x3ABFE8}, {0x5BD5FF, 0x64E0FF, 0x64E0FF, 0x71EFFF, 0x308AC2},
     {0xBABABA, 0xBABABA, 0xBABABA, 0xBABABA}},
    {tsWindows8, {0xF7EFE8, 0xF7EFE8, 0xF7EFE8, 0xF7EFE8, 0xF9CEA4}, {0xF7E0C9, 0xF7E0C9, 0xF7E0C9, 0xF7E0C9, 0xE4A262},
     {S6, S6, S6, S6}},
    {tsWindows10, {0xF7EFE8, 0xF7EFE8, 0xF7EFE8, 0xF7EFE8, 0xF9CEA4}, {0xF7E0C9, 0xF7E0C9, 0xF7E0C9, 0xF7E0C9, 0xE4A262},
     {S6, S6, S6, S6}},
    {tsOffice2013White, {0xFCF0E4, 0xFCF0E4, 0xFCF0E4, 0xFCF0E4, 0xEAB47E}, {0xFCE2C8, 0xFCE2C8, 0xFCE2C8, 0xFCE2C8, 0xE59D56},
     {0xEEEEEE, 0xEEEEEE, 0xEEEEEE, 0xEEEEEE}},
    {tsOffice2013LightGray, {0xFCF0E4, 0xFCF0E4, 0xFCF0E4, 0xFCF0E4, 0xEAB47E},
     {0xFCE2C8, 0xFCE2C8, 0xFCE2C8, 0xFCE2C8, 0xE59D56}, {0xFAFAFA, 0xFAFAFA, 0xFAFAFA, 0xFAFAFA}},
    {tsOffice2013Gray, {0xFCF0E4, 0xFCF0E4, 0xFCF0E4, 0xFCF0E4, 0xEAB47E}, {0xFCE2C8, 0xFCE2C8, 0xFCE2C8, 0xFCE2C8, 0xE59D56},
     {0xF3F3F3, 0xF3F3F3, 0xF3F3F3, 0xF3F3F3}},
    {tsOffice2016Gray, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xB1B1B1}, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xABABAB},
     {0x6A6A6A, 0x6A6A6A, 0x6A6A6A, 0x6A6A6A}},
};

} // namespace

// Completes the first table, which does not look at the hover, pressed and sort colours.
// Office2007Luna shows why the start matters: its sort header has to be four times clNone,
// although Vista has just written 0xFCF9F2 and its mirrors there.
TEST(GridLooks, EveryStyleThroughTheControlLookGivesItsHoverDownAndSortColours)
{
    for (const HoverCase& c : HoverCases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style);
        // From Vista, so that colours the style does not write would show.
        TFilledGrid<> grid(3, 3);
        grid->SetLook(glVista);
        grid->SetStyle(c.style);
        const auto hover = grid->GetHoverGradient();
        const auto down = grid->GetDownGradient();
        // Same order as in HoverCase. Building both sides as vectors compares the values, where
        // comparing the arrays themselves would only compare addresses.
        EXPECT_EQ((std::vector<TColor>{hover.From, hover.To, hover.MirrorFrom, hover.MirrorTo, hover.Border}),
                  std::vector<TColor>(c.hover, c.hover + 5));
        EXPECT_EQ((std::vector<TColor>{down.From, down.To, down.MirrorFrom, down.MirrorTo, down.Border}),
                  std::vector<TColor>(c.down, c.down + 5));
        TSortSettings* sort = grid->GetSortSettings();
        EXPECT_EQ((std::vector<TColor>{sort->GetHeaderColor(), sort->GetHeaderColorTo(), sort->GetHeaderMirrorColor(),
                                       sort->GetHeaderMirrorColorTo()}),
                  std::vector<TColor>(c.sort, c.sort + 4));
    }
}

// What a look other than the three style looks writes, by look and by the
// grid's state: while it loads from its form, streamed colours win.
TEST(GridLooks, PlainLooksWriteTheirColoursOnlyOutsideLoading)
{
    // The resolved button face. In the glListView row the header gradient ends in this RGB value,
    // while the footer has the symbolic clBtnFace, so the two must not be exchanged in the table.
    const TColor face = static_cast<TColor>(ColorToRGB(clBtnFace));
    struct LookCase {
        TGridLook look;
        bool loading;
        TColor fixedColor, gradFrom, gradTo, active, selection, footer, border;
    };
    // A colour that no look here writes. A field that still has it afterwards was left alone by
    // the look.
    constexpr TColor Set = 0x010203;
    const LookCase cases[] = {
        {glListView, false, Set, 0xFFFFFF, face, 0x808080, clHighlight, clBtnFace, 0xB99D7F},
        {glSoft, false, clBtnFace, face, N, 0x808080, clHighlight, clBtnFace, 0xB99D7F},
        {glXP, false, Set, 0xFFFFFF, face, 0xEACAB6, 0xEACAB6, 0xFFFFFF, 0xB99D7F},
        // Loading: the header is cleared, the rest stays as streamed.
        {glListView, true, Set, N, N, Set, Set, Set, 0xB99D7F},
        {glClassic, true, Set, N, N, Set, Set, Set, 0xB99D7F},
        // glCustom clears nothing and leaves the border.
        {glCustom, false, Set, Set, Set, Set, Set, Set, Set},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "look " << c.look << (c.loading ? " loading" : ""));
        // The grid is made with the form as its owner, because the loading state is switched on at
        // the form and the grid has to see it from there.
        TOwned<TForm> form(New<TForm>(nullptr));
        TAdvStringGrid* grid = New<TAdvStringGrid>(form.get());
        // Moves the grid away from glXP, the look it starts with. Setting the same look again does
        // nothing, so without this step the glXP row would find its markers untouched.
        grid->SetLook(glVista);
        if (c.loading)
            form->BeginLoading();
        // The markers go in after Vista, which would overwrite them, and before the look under
        // test. In the loading rows they play the part of the streamed values.
        grid->SetFixedColor(Set);
        grid->SetPackGradientFrom(Set);
        grid->SetPackGradientTo(Set);
        grid->SetActiveCellColor(Set);
        grid->SetSelectionColor(Set);
        grid->GetSearchFooter()->SetColor(Set);
        grid->SetBorderColor(Set);
        grid->SetLook(c.look);
        EXPECT_EQ(grid->GetFixedColor(), c.fixedColor);
        EXPECT_EQ(grid->GetPackGradientFrom(), c.gradFrom);
        EXPECT_EQ(grid->GetPackGradientTo(), c.gradTo);
        EXPECT_EQ(grid->GetActiveCellColor(), c.active);
        EXPECT_EQ(grid->GetSelectionColor(), c.selection);
        EXPECT_EQ(grid->GetSearchFooter()->GetColor(), c.footer);
        // The border is the exception to the loading rule: glListView and glClassic write it even
        // while the form loads. Only the glCustom row keeps the marker.
        EXPECT_EQ(grid->GetBorderColor(), c.border);
        if (c.loading)
            form->EndLoading();
    }
}
