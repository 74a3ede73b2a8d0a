// How a cell's look is resolved: which source wins in which order, the
// selection colour mixer and the font used to measure text.
#include "AdvGrid.h"
#include "AdvGridFilter.h"
#include "AdvGridOptions.h"
#include "AdvGridSettings.h"
#include "AdvUtil.h"
#include "DataGridSupport.h"
#include <gtest/gtest.h>
#include <functional>

namespace {

using datagrid_test::TFilledGrid;

// Each source in these tests has a colour of its own, so a wrong result shows which source won.
constexpr TColor GridColor = 0xF0F0F0;
constexpr TColor Fixed = 0xC0D0E0;

// Holds what the resolver answered for one cell. The state is kept as well because the resolver
// changes it, adding or removing gdFixed and gdSelected.
struct TLook {
    TColor brush, colorTo, mirror, mirrorTo, font;
    TGridDrawState state;
    TAlignment ha;
    bool ww;
};

// Resolves one cell with a fresh brush and font and copies out their colours, since both objects
// go away on return. The state is a copy, so the caller's set is untouched. Vertical alignment and
// gradient direction are required by the call but not reported.
TLook Resolve(TAdvStringGrid* grid, int col, int row, TGridDrawState state = {}, bool select = false,
              bool print = false)
{
    TOwned<TBrush> brush(New<TBrush>());
    TOwned<TFont> font(New<TFont>());
    TLook look{};
    TVAlignment va = vtaTop;
    TCellGradientDirection gd = GradientVertical;
    look.ww = true;
    // The grid takes print before select, the reverse of this helper's own parameters. Both are
    // bool, so a mix-up would compile without a word.
    grid->GetVisualProperties(col, row, state, print, select, true, brush.get(), look.colorTo, look.mirror,
                              look.mirrorTo, font.get(), look.ha, va, look.ww, gd);
    look.brush = brush->GetColor();
    look.font = font->GetColor();
    look.state = state;
    return look;
}

// A 4 x 5 grid in the plain look with one fixed row and column.
struct TPlainGrid : TFilledGrid<> {
    // The standard look gives fixed cells the flat fixed colour; a gradient look would replace it
    // with header colours. The two fonts differ in colour so that the font's source can be told as
    // well.
    TPlainGrid() : TFilledGrid<>(4, 5)
    {
        grid->SetLook(glStandard);
        grid->SetColor(GridColor);
        grid->SetFixedColor(Fixed);
        grid->GetFont()->SetColor(0x000001);
        grid->GetFixedFont()->SetColor(0x0000AA);
    }
};

// One row of the order table: setUp changes a fresh TPlainGrid, then the cell at col, row must
// resolve to this brush and font colour.
struct OrderCase {
    const char* name;
    std::function<void(TAdvStringGrid*)> setUp;
    int col, row;
    TColor brush, font;
};

const OrderCase OrderCases[] = {
    {"plain normal cell takes the grid colour", [](TAdvStringGrid*) {}, 1, 1, GridColor, 0x000001},
    {"fixed cell takes the fixed colour and font", [](TAdvStringGrid*) {}, 1, 0, Fixed, 0x0000AA},
    {"own colour of a normal cell", [](TAdvStringGrid* g) { g->SetCellBrushColor(1, 1, 0x00FF00); }, 1, 1, 0x00FF00,
     0x000001},
    {"own colour of a fixed cell without a graphic wins",
     [](TAdvStringGrid* g) { g->SetCellBrushColor(1, 0, 0x00FF00); }, 1, 0, 0x00FF00, 0x0000AA},
    {"fixed cell with a button keeps the fixed look",
     [](TAdvStringGrid* g) {
         g->SetCellBrushColor(1, 0, 0x00FF00);
         // The cell's own colour would win here, as in the case before; adding the graphic is what
         // brings the fixed colour back.
         g->AddButton(1, 0, 20, 16, L"b", haLeft, vaTop);
     },
     1, 0, Fixed, 0x0000AA},
    {"fixed cell with a progress bar keeps the header gradient",
     [](TAdvStringGrid* g) {
         // In this look the fixed cell starts from the header gradient, so white is expected and
         // neither the flat fixed colour nor the cell's own green.
         g->SetLook(glXP);
         g->SetCellBrushColor(1, 0, 0x00FF00);
         g->AddProgress(1, 0, clRed, clWhite);
     },
     1, 0, 0xFFFFFF, 0x0000AA},
    {"bands: first normal row primary",
     [](TAdvStringGrid* g) {
         // With both lengths at 1 the bands alternate row by row. Counting starts at the first
         // normal row, so row 1 is primary and row 2 secondary.
         TBands* b = g->GetBands();
         b->SetPrimaryColor(0x111111);
         b->SetSecondaryColor(0x222222);
         b->SetPrimaryLength(1);
         b->SetSecondaryLength(1);
         b->SetActive(true);
     },
     1, 1, 0x111111, 0x000001},
    {"bands: second normal row secondary",
     [](TAdvStringGrid* g) {
         TBands* b = g->GetBands();
         b->SetPrimaryColor(0x111111);
         b->SetSecondaryColor(0x222222);
         b->SetPrimaryLength(1);
         b->SetSecondaryLength(1);
         b->SetActive(true);
     },
     1, 2, 0x222222, 0x000001},
    {"bands never colour a fixed cell",
     [](TAdvStringGrid* g) {
         // Cell 0, 1 lies in the fixed column of a row whose normal cells would be primary.
         g->GetBands()->SetPrimaryColor(0x111111);
         g->GetBands()->SetActive(true);
     },
     0, 1, Fixed, 0x0000AA},
    {"negative number colours",
     [](TAdvStringGrid* g) {
         g->SetCells(2, 2, L"-3");
         g->GetAutoColor()->GetNegativeNumber()->SetTextColor(0x0000FF);
         g->GetAutoColor()->GetNegativeNumber()->SetBkgColor(0xEEEEFF);
     },
     2, 2, 0xEEEEFF, 0x0000FF},
    {"positive number keeps the cell colour without a background",
     [](TAdvStringGrid* g) {
         // Only the text colour is set, so the background must fall through to the grid colour.
         g->SetCells(2, 2, L"3");
         g->GetAutoColor()->GetPositiveNumber()->SetTextColor(0x008000);
     },
     2, 2, GridColor, 0x008000},
    {"the colour event comes after the automatic colours",
     [](TAdvStringGrid* g) {
         // The negative background would give 0xEEEEFF; the handler runs later and overwrites it.
         // No negative text colour is set, so the font stays the grid's.
         g->SetCells(2, 2, L"-3");
         g->GetAutoColor()->GetNegativeNumber()->SetBkgColor(0xEEEEFF);
         g->OnGetCellColor = [](TObject*, int, int, TGridDrawState, TBrush* b, TFont*) { b->SetColor(0x123456); };
     },
     2, 2, 0x123456, 0x000001},
    {"the gradient event comes after the colour event",
     [](TAdvStringGrid* g) {
         g->OnGetCellColor = [](TObject*, int, int, TGridDrawState, TBrush* b, TFont*) { b->SetColor(0x123456); };
         g->OnGetCellGradient = [](TObject*, int, int, TColor& c, TColor& to, TColor&, TColor&,
                                   TCellGradientDirection&) {
             // The handler answers 0x654321 only if it is handed the colour event's 0x123456. Run
             // in the other order, it would see another colour and answer clRed. The end colour is
             // set too, but the table compares just brush and font.
             c = c == 0x123456 ? 0x654321 : clRed;
             to = 0xABCDEF;
         };
     },
     2, 2, 0x654321, 0x000001},
    {"a disabled row's font",
     [](TAdvStringGrid* g) {
         g->SetDisabledFontColor(0x999999);
         g->SetRowEnabled(3, false);
     },
     1, 3, GridColor, 0x999999},
    {"a row disabled while a row above it is hidden",
     [](TAdvStringGrid* g) {
         g->SetDisabledFontColor(0x999999);
         // Hiding comes first, and the row is then disabled and resolved by the same index, so the
         // setter and the resolver must agree on how rows are numbered once one is hidden.
         g->HideRow(1);
         g->SetRowEnabled(2, false);
     },
     1, 2, GridColor, 0x999999},
};

TEST(CellAppearance, SourcesApplyInTheirOrder)
{
    for (const OrderCase& c : OrderCases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new grid, so bands, events and disabled rows cannot leak into the next
        // one.
        TPlainGrid grid;
        c.setUp(grid.grid);
        const TLook look = Resolve(grid.grid, c.col, c.row);
        EXPECT_EQ(look.brush, c.brush);
        EXPECT_EQ(look.font, c.font);
    }
}

TEST(CellAppearance, FixedCellsOfGradientLooksTakeTheHeaderGradient)
{
    TPlainGrid grid;
    grid->SetLook(glVista);
    // The state goes in empty, so gdFixed in the result was added by the resolver from the cell's
    // position.
    const TLook header = Resolve(grid.grid, 1, 0);
    EXPECT_EQ(header.brush, 0xFFFFFF);
    EXPECT_EQ(header.colorTo, 0xFFFFFF);
    EXPECT_EQ(header.mirror, 0xFAF8F7);
    EXPECT_EQ(header.mirrorTo, 0xF4F2F1);
    EXPECT_TRUE(header.state.Contains(gdFixed));
    const TLook normal = Resolve(grid.grid, 1, 1);
    EXPECT_EQ(normal.brush, GridColor);
    // clNone marks the mirror part as absent: a normal cell stays plain even in a gradient look.
    EXPECT_EQ(normal.mirrorTo, clNone);
    EXPECT_FALSE(normal.state.Contains(gdFixed));
}

// The cell's own size reaches the screen through the colour hook whatever
// UseDisplayFont says, and the font that measures text has it too.
TEST(CellAppearance, CellFontSizeShowsAndMeasures)
{
    TPlainGrid grid;
    grid->GetFont()->SetSize(9);
    // 14 differs from the grid font's 9, so the size read back tells which font was used.
    grid->SetCellFontPointSize(1, 1, 14);
    grid->GetPrintSettings()->SetUseDisplayFont(false);
    TOwned<TBrush> brush(New<TBrush>());
    TOwned<TFont> font(New<TFont>());
    TColor to, mirror, mirrorTo;
    TAlignment ha;
    TVAlignment va;
    bool ww = true;
    TCellGradientDirection gd;
    TGridDrawState state;
    grid->GetVisualProperties(1, 1, state, false, false, true, brush.get(), to, mirror, mirrorTo, font.get(), ha, va,
                              ww, gd);
    EXPECT_EQ(font->GetSize(), 14);
    // The same font object still holds 14 from the call before, so getting 9 shows that the size
    // is set afresh for a cell without one of its own.
    grid->GetVisualProperties(2, 1, state, false, false, true, brush.get(), to, mirror, mirrorTo, font.get(), ha, va,
                              ww, gd);
    EXPECT_EQ(font->GetSize(), 9);
    // The hook takes the column twice before the row; here all three are 1.
    grid->GetFontProperties(1, 1, 1, {}, font.get(), brush.get(), true);
    EXPECT_EQ(font->GetSize(), 14);
    grid->GetPrintSettings()->SetUseDisplayFont(true);
    grid->GetVisualProperties(1, 1, state, false, false, true, brush.get(), to, mirror, mirrorTo, font.get(), ha, va,
                              ww, gd);
    EXPECT_EQ(font->GetSize(), 14);
}

TEST(CellAppearance, SelectedCellsTakeTheSelectionColours)
{
    TPlainGrid grid;
    grid->SetSelectionColor(0x804020);
    grid->SetSelectionTextColor(0xFFFFFF);
    // The rectangle covers columns and rows 1 to 2, so cell 2, 2 is inside it and 3, 3 outside.
    grid->SetSelection({1, 1, 2, 2});
    const TLook inside = Resolve(grid.grid, 2, 2, {}, true);
    EXPECT_EQ(inside.brush, 0x804020);
    EXPECT_EQ(inside.font, 0xFFFFFF);
    EXPECT_TRUE(inside.state.Contains(gdSelected));
    // The painter colours the selection itself.
    EXPECT_EQ(Resolve(grid.grid, 2, 2, {}, false).brush, GridColor);
    EXPECT_EQ(Resolve(grid.grid, 3, 3, {}, true).brush, GridColor);

    // With the mixer, a coloured cell shows half of each colour.
    grid->SetCellBrushColor(2, 2, 0x204080);
    // Without the mixer the selection colour replaces the cell's own; with it both must show, so
    // the cell needs a colour first.
    grid->SetSelectionColorMixer(true);
    grid->SetSelectionColorMixerFactor(50);
    EXPECT_EQ(Resolve(grid.grid, 2, 2, {}, true).brush, MixSelectionColor(0x804020, 0x204080, 50));
    // The literal pins the value apart from the mixer function: the channels average to (0x80 +
    // 0x20) / 2 = 0x50, (0x40 + 0x40) / 2 = 0x40 and (0x20 + 0x80) / 2 = 0x50.
    EXPECT_EQ(Resolve(grid.grid, 2, 2, {}, true).brush, 0x504050);
}

TEST(CellAppearance, SelectionMixerFactors)
{
    // The factor is the percentage of the selection colour. Below 0 and above 100 it acts as 0 and
    // 100, and if one colour is clNone the other is returned unmixed. 25 percent of 0xFF is 63.75,
    // which rounds to 64, or 0x40.
    struct {
        TColor sel, cell;
        int factor;
        TColor expected;
    } cases[] = {
        {0x804020, 0x204080, 100, 0x804020}, {0x804020, 0x204080, 150, 0x804020},
        {0x804020, 0x204080, 0, 0x204080},   {0x804020, 0x204080, -5, 0x204080},
        {clNone, 0x204080, 50, 0x204080},    {0x804020, clNone, 50, 0x804020},
        // 0.5 rounds to 0 and 1.5 to 2: halves go to the even neighbour.
        {0x030001, 0x000000, 50, 0x020000},  {0xFFFFFF, 0x000000, 25, 0x404040},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MixSelectionColor(c.sel, c.cell, c.factor), c.expected) << c.factor;
    // With the mixer switched off the factor is ignored and the selection colour comes back whole.
    EXPECT_EQ(ApplySelectionMixer(0x804020, 0x204080, false, 50), 0x804020);
    // A system colour is resolved before mixing.
    EXPECT_EQ(MixSelectionColor(clWindow, 0x000000, 50), MixSelectionColor(ColorToRGB(clWindow), 0, 50));

    TPlainGrid grid;
    // The property limits the factor when it is set, so reading it back gives the limited value,
    // not the one passed in.
    grid->SetSelectionColorMixerFactor(150);
    EXPECT_EQ(grid->GetSelectionColorMixerFactor(), 100);
    grid->SetSelectionColorMixerFactor(-3);
    EXPECT_EQ(grid->GetSelectionColorMixerFactor(), 0);
}

TEST(CellAppearance, CellColourHookKeepsCoveringGraphicsOnTheirBrush)
{
    // A check box sits beside the text and shows the cell colour; a progress
    // bar covers the cell and keeps the painter's brush.
    TPlainGrid grid;
    grid->SetCellBrushColor(1, 1, 0x00FF00);
    grid->AddCheckBox(1, 1, false, false);
    grid->SetCellBrushColor(2, 1, 0x00FF00);
    grid->AddProgress(2, 1, clRed, clWhite);
    TOwned<TBrush> brush(New<TBrush>());
    TOwned<TFont> font(New<TFont>());
    // This colour stands for the painter's brush. Finding it unchanged afterwards means the hook
    // left the brush alone.
    brush->SetColor(0x111111);
    grid->GetFontProperties(1, 1, 1, {}, font.get(), brush.get(), true);
    EXPECT_EQ(brush->GetColor(), 0x00FF00);
    // The first call left the cell's green in the brush, so it must be reset or the second check
    // would start from the wrong colour.
    brush->SetColor(0x111111);
    grid->GetFontProperties(2, 2, 1, {}, font.get(), brush.get(), true);
    EXPECT_EQ(brush->GetColor(), 0x111111);
}

// Sources the first table does not reach: footers and fixed right columns,
// the filter edit row, the three disjunct selections, a disabled grid and
// printing. Each case resolves one cell for painting with the selection
// coloured here (Select on).
struct MoreCase {
    // Adds printing and a starting state to the order cases. The state is what the painter passes
    // in, while selected says whether gdSelected must be in the state that comes out, so a case
    // can demand that the flag is added or taken away.
    const char* name;
    std::function<void(TAdvStringGrid*)> setUp;
    int col, row;
    bool print;
    TGridDrawState state;
    TColor brush, font;
    bool selected;
};

constexpr TColor Sel = 0x804020;
constexpr TColor SelText = 0xFFFFFF;

// The base grid has four columns and five rows, so one footer is row 4 and one fixed right column
// is column 3.
const MoreCase MoreCases[] = {
    {"a footer row takes the fixed colour", [](TAdvStringGrid* g) { g->SetFixedFooters(1); }, 1, 4, false, {},
     Fixed, 0x0000AA, false},
    {"a fixed right column takes the fixed colour", [](TAdvStringGrid* g) { g->SetFixedRightCols(1); }, 3, 2, false,
     {}, Fixed, 0x0000AA, false},
    {"the filter edit row takes the filter colour",
     [](TAdvStringGrid* g) {
         g->GetFilterEdit()->SetRow(2);
         g->GetFilterEdit()->SetColor(0x00AA00);
         g->GetFilterEdit()->SetEnabled(true);
     },
     1, 2, false, {}, 0x00AA00, 0x000001, false},
    {"a marked row that is not current is darkened",
     [](TAdvStringGrid* g) {
         // Row 3 is marked while the current cell is in row 1, so it gets the selection colour
         // darkened by 10. The next case marks row 1 itself and expects the plain selection
         // colour.
         g->GetMouseActions()->SetDisjunctRowSelect(true);
         g->SetRowSelect(3, true);
     },
     1, 3, false, {}, BrightenColor(Sel, -10), SelText, true},
    {"the current row marked keeps the selection colour",
     [](TAdvStringGrid* g) {
         g->GetMouseActions()->SetDisjunctRowSelect(true);
         g->SetRowSelect(1, true);
     },
     1, 1, false, {}, Sel, SelText, true},
    {"a row not marked loses the selected state",
     [](TAdvStringGrid* g) {
         // gdSelected goes in for row 2, which is not marked. With disjunct selection the marks
         // decide, so the flag must be gone afterwards and the normal colours used.
         g->GetMouseActions()->SetDisjunctRowSelect(true);
         g->SetRowSelect(3, true);
     },
     1, 2, false, {gdSelected}, GridColor, 0x000001, false},
    {"a marked column",
     [](TAdvStringGrid* g) {
         g->GetMouseActions()->SetDisjunctColSelect(true);
         g->SetColSelect(2, true);
     },
     2, 3, false, {}, Sel, SelText, true},
    {"a column not marked",
     [](TAdvStringGrid* g) {
         // Column 3 lies beside the marked column 2 and must stay plain.
         g->GetMouseActions()->SetDisjunctColSelect(true);
         g->SetColSelect(2, true);
     },
     3, 3, false, {}, GridColor, 0x000001, false},
    {"a marked cell",
     [](TAdvStringGrid* g) {
         g->GetMouseActions()->SetDisjunctCellSelect(true);
         g->SetCellSelected(2, 3, true);
     },
     2, 3, false, {}, Sel, SelText, true},
    {"the current cell not marked gets its own colours back",
     [](TAdvStringGrid* g) {
         // The current cell arrives with gdSelected but only 2, 3 is marked. Its own green must
         // show, so dropping the flag has to bring back the cell's colour and not merely the
         // grid's.
         g->GetMouseActions()->SetDisjunctCellSelect(true);
         g->SetCellSelected(2, 3, true);
         g->SetCellBrushColor(1, 1, 0x00FF00);
     },
     1, 1, false, {gdSelected}, 0x00FF00, 0x000001, false},
    {"a disabled grid's font",
     [](TAdvStringGrid* g) {
         // No row is disabled here; switching off the whole grid is enough to give a normal cell
         // the disabled font.
         g->SetDisabledFontColor(0x999999);
         g->SetEnabled(false);
     },
     1, 2, false, {}, GridColor, 0x999999, false},
    {"printing takes the print font",
     [](TAdvStringGrid* g) {
         // The print font is used once the display font is turned off for printing; the two
         // colours differ so that the source is visible.
         g->GetPrintSettings()->SetUseDisplayFont(false);
         g->GetPrintSettings()->GetFont()->SetColor(0x00CC00);
     },
     1, 2, true, {}, GridColor, 0x00CC00, false},
    {"printing a fixed cell takes the print fixed font",
     [](TAdvStringGrid* g) {
         g->GetPrintSettings()->SetUseDisplayFont(false);
         g->GetPrintSettings()->GetFixedFont()->SetColor(0x00CC01);
     },
     1, 0, true, {}, Fixed, 0x00CC01, false},
    {"printing shows the selection nowhere", [](TAdvStringGrid* g) { g->SetSelection({1, 1, 2, 2}); }, 1, 1, true,
     {}, GridColor, 0x000001, false},
    {"bands not meant for the printer are not printed",
     [](TAdvStringGrid* g) {
         // Row 1 would be primary on screen. With Print off the printed cell falls back to the
         // grid colour, and the next case turns Print on to get the band.
         g->GetBands()->SetPrimaryColor(0x111111);
         g->GetBands()->SetPrint(false);
         g->GetBands()->SetActive(true);
     },
     1, 1, true, {}, GridColor, 0x000001, false},
    {"bands meant for the printer are printed",
     [](TAdvStringGrid* g) {
         g->GetBands()->SetPrimaryColor(0x111111);
         g->GetBands()->SetPrint(true);
         g->GetBands()->SetActive(true);
     },
     1, 1, true, {}, 0x111111, 0x000001, false},
};

TEST(CellAppearance, FootersFilterRowDisjunctSelectionsAndPrinting)
{
    for (const MoreCase& c : MoreCases) {
        SCOPED_TRACE(c.name);
        TPlainGrid grid;
        grid->SetSelectionColor(Sel);
        grid->SetSelectionTextColor(SelText);
        // The print fonts get the same colours as the screen fonts, so printing cases that are not
        // about fonts expect the same value whichever font is used. This has to come before setUp,
        // which may set other print colours.
        grid->GetPrintSettings()->GetFont()->SetColor(0x000001);
        grid->GetPrintSettings()->GetFixedFont()->SetColor(0x0000AA);
        c.setUp(grid.grid);
        // Select is on throughout, unlike in the order table, so selection colours appear wherever
        // the resolver finds the cell selected.
        const TLook look = Resolve(grid.grid, c.col, c.row, c.state, true, c.print);
        EXPECT_EQ(look.brush, c.brush);
        EXPECT_EQ(look.font, c.font);
        EXPECT_EQ(look.state.Contains(gdSelected), c.selected);
    }
}

// A grid whose formulas compute to "3", as the calculation's grid gives them.
struct TFormulaGrid : TAdvStringGrid {
    using TAdvStringGrid::TAdvStringGrid;
    // Stands in for a calculating grid: "=1+2" becomes "3" in its plain and its packed form, and
    // other text passes through unchanged. "=A1" therefore stays a text that is no number and is
    // aligned left.
    void GetCellTextForSave(int ACol, int ARow, String& Text) override
    {
        Text = GetCellText(ACol, ARow);
        if (Text == L"=1+2" || Text == PackWideText(L"=1+2"))
            Text = L"3";
    }
};

// With AutoNumAlign, numbers go right: integers, floats and exponent
// forms, trimmed, and formulas by the text they compute to.
TEST(CellAppearance, AutomaticNumberAlignment)
{
    const struct {
        String text;
        TAlignment expected;
    } cases[] = {
        {L"12", taRightJustify},       {L" -12.5 ", taRightJustify}, {L"1.5E3", taRightJustify},
        {L"=1+2", taRightJustify},     {PackWideText(L"=1+2"), taRightJustify},
        {L"=A1", taLeftJustify},       {L"abc", taLeftJustify},      {L"", taLeftJustify},
    };
    // The settings are global, and the cases with a point in them need it as the decimal
    // separator. They are put back after the loop so that later tests see the original ones.
    const TFormatSettings saved = FormatSettings;
    FormatSettings.DecimalSeparator = L'.';
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "text " << std::string(c.text.begin(), c.text.end()));
        TFilledGrid<TFormulaGrid> g(3, 3);
        g->SetAutoNumAlign(true);
        g->SetCells(1, 1, c.text);
        // Both the cell's own alignment and the starting value are centred, which no case expects.
        // A centred result would mean that the automatic alignment did not run; text that is no
        // number must turn left.
        g->SetCellTextAlignment(1, 1, taCenter);
        TAlignment ha = taCenter;
        TVAlignment va = vtaTop;
        g->GetCellAlignment(1, 1, ha, va);
        EXPECT_EQ(ha, c.expected);
    }
    FormatSettings = saved;
}

// Writers that repaint only when what they change can show: the link
// colour and form only while links are shown, the image list never.
TEST(CellAppearance, LinkAndImageWritersRepaintOnlyWhenTheyShow)
{
    using datagrid_test::TShownGrid;
    // Each write runs on a shown grid, and repaints says whether it must leave an area waiting to
    // be painted. The selection colour case has links hidden and still repaints, which shows that
    // the check can detect a repaint in that state.
    const struct {
        const char* name;
        bool urlShow;
        std::function<void(TAdvStringGrid*)> write;
        bool repaints;
    } cases[] = {
        {"link colour, links hidden", false, [](TAdvStringGrid* g) { g->SetURLColor(0x123456); }, false},
        {"link colour, links shown", true, [](TAdvStringGrid* g) { g->SetURLColor(0x123456); }, true},
        {"full links, links hidden", false, [](TAdvStringGrid* g) { g->SetURLFull(!g->GetURLFull()); }, false},
        {"full links, links shown", true, [](TAdvStringGrid* g) { g->SetURLFull(!g->GetURLFull()); }, true},
        {"link colour unchanged", true, [](TAdvStringGrid* g) { g->SetURLColor(g->GetURLColor()); }, false},
        {"image list", true, [](TAdvStringGrid* g) { g->SetGridImages(nullptr); }, false},
        {"selection colour", false, [](TAdvStringGrid* g) { g->SetSelectionColor(0x123456); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TShownGrid<> g(3, 3);
        // Links are switched before the window is updated, so a repaint caused by this setting is
        // not counted against the write under test.
        g->SetURLShow(c.urlShow);
        UpdateWindow(g->GetHandle());
        // UpdateWindow paints what is pending at once. If an area were still waiting, the check
        // after the write could not tell who caused it, so the test stops here.
        ASSERT_FALSE(GetUpdateRect(g->GetHandle(), nullptr, FALSE));
        c.write(g.grid);
        // GetUpdateRect returns nonzero while an area waits to be painted. No messages are handled
        // between the write and this call, so the area is still there to be seen.
        EXPECT_EQ(GetUpdateRect(g->GetHandle(), nullptr, FALSE) != FALSE, c.repaints);
    }
}

} // namespace
