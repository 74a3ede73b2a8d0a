// The grid handlers on grids of the tests' own that publish the property
// names of foreign grids ("ControlLook", "GridStyle", "LineColors",
// "OptionsEh" and their kin): each property gets its skinned value from
// the "Grids" test skin and its program value back on removal; a grid
// lacking a property is left alone there.
#include "PublishedBag.h"
#include "SkinnedControls.h"
#include "TacGridWnd.h"
#include "TypInfo.h"
#include "PlatformProbe.h"
#include "sGraphUtils.h"
#include "OwnMessages.h"

using namespace skinned_controls;
using namespace published_bag;

namespace {

// The argument is written as red, green, blue, while COLORREF holds red in its low byte, so
// Rgb(0xA0B0C0) gives 0x00C0B0A0. The program values in the cases are raw TColor numbers and do
// not pass through here.
COLORREF Rgb(DWORD rrggbb) { return RGB((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF); }

// Kind codes for CreateThirdPartyHandler: the tests expect 5 to give a "TacGridWnd" and 11 a
// "TacGridEhWnd".
constexpr int GridKind = 5, GridEhKind = 11;
// Used as a program value that does not survive the skin: after removal the property holds a real
// colour in its place, so Before and After differ in those cases.
constexpr TColor clNoneValue = 0x1FFFFFFF;

// Joins a real string grid, which has a window to hook, with a bag that holds the made-up
// properties. Run takes this type, so one routine serves each grid class below.
class TTestGridBase : public TStringGrid, public THasBag {
public:
    using TStringGrid::TStringGrid;
};
// Id is not used in the body. It only makes every instance a type of its own, because properties
// are registered per type and the grids must not share a list.
template <int Id>
class TTestGrid : public TTestGridBase {
public:
    using TTestGridBase::TTestGridBase;
};

// Grid classes: 1 plain (no ControlLook), 2 with ControlLook, 3 with
// GridStyle and LineColors, 4 with OptionsEh and its kin.
using TPlainGrid = TTestGrid<1>;
using TLookGrid = TTestGrid<2>;
using TStyleGrid = TTestGrid<3>;
using TEhGrid = TTestGrid<4>;
// A data-aware grid: it has a "DataSource".
using TDataGrid = TTestGrid<5>;
// Sub-objects.
using TControlLook = TBagOf<10>;
using TGridStyle = TBagOf<11>;
using TStyleTitle = TBagOf<12>;
using TLineColors = TBagOf<13>;
using TLineParams = TBagOf<14>;
using TIndicatorParams = TBagOf<15>;
using TTitleParams = TBagOf<16>;
using TDataGrouping = TBagOf<17>;
using TRowCategories = TBagOf<18>;
using TRowDetail = TBagOf<19>;

// Registers the property lists for as long as the object lives, so one test's classes leave
// nothing behind for the next. A type added to the constructor needs its line in the destructor
// too.
struct TRegistration {
    TRegistration()
    {
        using S = TSpec;
        Publish<TPlainGrid>({{L"FixedColor"}, {L"TitleFont", S::Obj}, {L"FooterColor"}, {L"TitleColor"},
                             {L"IndicatorIconColor"}, {L"GridLineColor"}, {L"SelectionColor"}});
        Publish<TLookGrid>({{L"FixedColor"}, {L"FixedFont", S::Obj}, {L"ControlLook", S::Obj},
                            {L"GridFixedLineColor"}, {L"GridLineColor"}, {L"SelectionColor"},
                            {L"SelectionTextColor"}, {L"FooterCellColor"}});
        Publish<TControlLook>(
            {{L"FixedGradientFrom"}, {L"FixedGradientTo"}, {L"FixedGradientMirrorFrom"}, {L"FixedGradientMirrorTo"}});
        Publish<TStyleGrid>({{L"GridStyle", S::Obj}, {L"LineColors", S::Obj}, {L"GridLineColor"}});
        Publish<TGridStyle>({{L"Title", S::Obj}});
        Publish<TStyleTitle>({{L"StartColor"}, {L"EndColor"}});
        Publish<TLineColors>({{L"FixedColor"}, {L"DataColor"}, {L"ShadowColor"}});
        // The order of the names fixes the bits of the set: dghFixed3D is bit 0 and
        // dghHighlightFocus bit 1. OptionsEhEdgeRules counts on this when it writes 3 for both and
        // expects 2 for the second alone.
        Publish<TEhGrid>({{L"OptionsEh", S::SetOf, {L"dghFixed3D", L"dghHighlightFocus"}},
                          {L"EvenRowColor"},
                          {L"OddRowColor"},
                          {L"GridLineParams", S::Obj},
                          {L"IndicatorParams", S::Obj},
                          {L"TitleParams", S::Obj},
                          {L"DataGrouping", S::Obj},
                          {L"RowCategories", S::Obj},
                          {L"RowDetailPanel", S::Obj}});
        Publish<TDataGrid>({{L"DataSource", S::Obj}});
        Publish<TLineParams>({{L"BrightColor"}, {L"DataHorzColor"}, {L"DataVertColor"}, {L"DarkColor"}});
        Publish<TIndicatorParams>({{L"Color"}, {L"HorzLines"}, {L"VertLines"}, {L"FillStyle"}});
        Publish<TTitleParams>({{L"Color"}, {L"SecondColor"}, {L"FillStyle"}, {L"VertLineColor"}});
        Publish<TDataGrouping>({{L"Color"}, {L"ParentColor"}});
        Publish<TRowCategories>({{L"Color"}, {L"Font", S::Obj}});
        Publish<TRowDetail>({{L"Color"}});
    }
    ~TRegistration()
    {
        UnregisterPublishedProperties<TPlainGrid>();
        UnregisterPublishedProperties<TLookGrid>();
        UnregisterPublishedProperties<TControlLook>();
        UnregisterPublishedProperties<TStyleGrid>();
        UnregisterPublishedProperties<TGridStyle>();
        UnregisterPublishedProperties<TStyleTitle>();
        UnregisterPublishedProperties<TLineColors>();
        UnregisterPublishedProperties<TEhGrid>();
        UnregisterPublishedProperties<TDataGrid>();
        UnregisterPublishedProperties<TLineParams>();
        UnregisterPublishedProperties<TIndicatorParams>();
        UnregisterPublishedProperties<TTitleParams>();
        UnregisterPublishedProperties<TDataGrouping>();
        UnregisterPublishedProperties<TRowCategories>();
        UnregisterPublishedProperties<TRowDetail>();
    }
};

// The bag takes ownership of the font; the returned pointer is only borrowed. The font has to be
// in place before Run, which writes its colour through a path such as "TitleFont.Color".
TFont* SubFont(TBag& Owner, const wchar_t* Name, TColor Color)
{
    auto* font = New<TFont>();
    font->SetColor(Color);
    Owner.Objects[Name].reset(font);
    return font;
}

// The skin's values, by the formulas of the palette.
struct TSkinColours {
    // Main has to stay declared ahead of General: members are initialised in the order of
    // declaration, and General copies Main.
    TColor Main = Rgb(0xA0B0C0), Label = Rgb(0x102030), Border = Rgb(0x405060), Grid = Rgb(0x708090);
    // The general section's colour is the palette's main colour.
    TColor EditBG = Rgb(0xF0E0D0), EditText = Rgb(0x203040), General = Main;
    TColor Highlight = Rgb(0x4050B0), HighlightText = Rgb(0xFFFFF1);
    // The two row colours mirror each other in red and blue, so a handler that mixed up either the
    // rows or the byte order would give the wrong one.
    TColor Odd = Rgb(0xF0F0E0), Even = Rgb(0xE0F0F0);
    // Calls the library's own mixing function, so the cases check which colours and which weight
    // out of 255 are used, not the arithmetic of the mix.
    TColor Mix(TColor A, TColor B, Byte W) const { return static_cast<TColor>(MixColors(A, B, W)); }
};

// One property: its program value before the skin, its skinned value and
// the value it must hold after removal.
struct TPropCase {
    // A dotted path leads through sub-objects: "GridStyle.Title.StartColor" passes two of them
    // before it reaches the value. Each object on the way must have been added to its bag first.
    String Path;
    // The type is TColor, but the field also carries plain ordinals, such as the line switches 0
    // and 1, the FillStyle numbers and the OptionsEh bits.
    TColor Before;
    TColor Skinned;
    // Mostly equal to Before. It is kept apart for the values that do not come back unchanged: the
    // two that start as clNone, and LineColors.ShadowColor.
    TColor After;
};

// Skinned picks the column to compare with. The checks are EXPECT, not ASSERT, so one wrong
// property does not hide the others in the list.
void ExpectAll(TObject* Grid, const std::vector<TPropCase>& Cases, bool Skinned)
{
    for (const TPropCase& c : Cases) {
        // The path is narrowed character by character, which loses nothing as long as the property
        // names are plain ASCII.
        SCOPED_TRACE(testing::Message() << std::string(c.Path.begin(), c.Path.end()));
        EXPECT_EQ(GetOrdPropPath(Grid, c.Path), Skinned ? c.Skinned : c.After);
    }
}

// The order of the members matters. They are destroyed in reverse, so the scene with its form and
// grids goes first, while the properties are still registered.
struct TGridScene {
    TRegistration registration;
    TControlsScene scene{"Grids"};

    template <class G>
    G* MakeGrid()
    {
        // The form owns the grid, so a test may leave it to the scene. The parent set next is
        // needed as well, since a child control cannot create its window without one.
        auto* grid = New<G>(scene.form.get());
        grid->SetParent(scene.form.get());
        grid->SetBounds(10, 10, 200, 150);
        return grid;
    }
    // Hooks the grid handler to the grid's window; with Frame, the frame is
    // recalculated so the skinned bars take their places.
    TacMainWnd* Skin(TControl* Grid, bool Frame)
    {
        // Unlike Run, this neither writes program values nor calls SetSkinParams; it serves the
        // tests that look at messages, painting and bars. The result may be null, so callers
        // assert it first.
        TacSkinParams params;
        params.Control = Grid;
        const HWND wnd = static_cast<TWinControl*>(Grid)->GetHandle();
        TacMainWnd* handler = CreateThirdPartyHandler(GridKind, wnd, true, params, scene.manager.get(), nullptr);
        if (handler && Frame) {
            // The flags make the zero position and size count for nothing. SWP_FRAMECHANGED is
            // what matters: it makes Windows send WM_NCCALCSIZE, so the client area is measured
            // again with the handler in place.
            SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
            testing_support::PumpMessages();
        }
        return handler;
    }
    // Hooks a handler, checks the skinned values, removes it and checks the
    // values after removal.
    void Run(TTestGridBase* Grid, int Kind, const char* KindName, const std::vector<TPropCase>& Cases)
    {
        // The program values go in before the handler exists, so that they are what it finds and
        // later gives back. A path into a missing sub-object would already fail at this step.
        for (const TPropCase& c : Cases)
            SetOrdPropPath(Grid, c.Path, c.Before);
        TacSkinParams params;
        params.Control = Grid;
        TacMainWnd* handler =
            CreateThirdPartyHandler(Kind, Grid->GetHandle(), true, params, scene.manager.get(), nullptr);
        // A failed ASSERT leaves only this function, not the test that called it, and it compiles
        // only because Run returns void.
        ASSERT_NE(handler, nullptr);
        // ClassName gives a wide string, so the narrow name is widened through its character
        // range; this works for ASCII names.
        EXPECT_EQ(handler->ClassName(), String(KindName, KindName + strlen(KindName)));
        handler->SetSkinParams();
        ExpectAll(Grid, Cases, true);
        // The handler must not be used after this call. The second comparison reads the grid
        // alone, which shows that the values came back with the removal.
        UnhookScrollWndHandler(Grid->GetHandle(), true, false, handler);
        ExpectAll(Grid, Cases, false);
    }
};

} // namespace

TEST(GridHandler, WithoutControlLookOnlyTheGeneralColoursChange)
{
    TGridScene s;
    const TSkinColours k;
    auto* grid = s.MakeGrid<TPlainGrid>();
    SubFont(grid->Props, L"TitleFont", 0x000011);
    // Each property starts from a number of its own, so a value given back to the wrong property
    // shows up. The last two rows expect the same number three times, meaning the handler must not
    // touch them.
    s.Run(grid, GridKind, "TacGridWnd",
          {
              {L"FixedColor", 0x000001, k.Main, 0x000001},
              {L"TitleFont.Color", 0x000011, k.Label, 0x000011},
              {L"FooterColor", 0x000002, k.General, 0x000002},
              {L"TitleColor", 0x000003, k.General, 0x000003},
              {L"IndicatorIconColor", 0x000004, k.EditText, 0x000004},
              // These need "ControlLook".
              {L"GridLineColor", 0x000005, 0x000005, 0x000005},
              {L"SelectionColor", 0x000006, 0x000006, 0x000006},
          });
}

TEST(GridHandler, ControlLookGradientsLinesAndSelection)
{
    TGridScene s;
    const TSkinColours k;
    auto* grid = s.MakeGrid<TLookGrid>();
    SubFont(grid->Props, L"FixedFont", 0x000011);
    // The presence of this object is what opens the line and selection colours to the skin. The
    // grid without it keeps GridLineColor and SelectionColor as the program set them.
    Sub<TControlLook>(grid->Props, L"ControlLook");
    // The gradient's start mixes Main and EditBG at 127 of 255, about half way: 0xA0B0C0 and
    // 0xF0E0D0 meet near 0xC8C8C8. Its end is Main itself.
    s.Run(grid, GridKind, "TacGridWnd",
          {
              {L"FixedColor", 0x000001, k.Main, 0x000001},
              {L"FixedFont.Color", 0x000011, k.Label, 0x000011},
              {L"GridFixedLineColor", 0x000002, k.Border, 0x000002},
              {L"GridLineColor", 0x000003, k.Grid, 0x000003},
              {L"SelectionColor", 0x000004, k.Highlight, 0x000004},
              {L"SelectionTextColor", 0x000005, k.HighlightText, 0x000005},
              {L"FooterCellColor", 0x000006, k.General, 0x000006},
              {L"ControlLook.FixedGradientFrom", 0x000007, k.Mix(k.Main, k.EditBG, 127), 0x000007},
              {L"ControlLook.FixedGradientTo", 0x000008, k.Main, 0x000008},
              {L"ControlLook.FixedGradientMirrorFrom", 0x000009, k.Mix(k.Main, 0, 243), 0x000009},
              // clNone comes back as the button face.
              {L"ControlLook.FixedGradientMirrorTo", clNoneValue, k.Mix(k.Main, 0xFFFFFF, 230), clBtnFace},
          });
}

TEST(GridHandler, GridStyleAndLineColors)
{
    TGridScene s;
    const TSkinColours k;
    auto* grid = s.MakeGrid<TStyleGrid>();
    // The inner call returns the new GridStyle, which then serves as the bag that receives Title,
    // so the objects nest just as the case paths spell them.
    Sub<TStyleTitle>(*Sub<TGridStyle>(grid->Props, L"GridStyle"), L"Title");
    Sub<TLineColors>(grid->Props, L"LineColors");
    // Shared by two cases, since the skin gives the data line and its shadow the same colour.
    // After removal both hold 0x000004, and the shadow's own 0x000005 is gone.
    const TColor data = k.Mix(k.EditBG, k.EditText, 205);
    s.Run(grid, GridKind, "TacGridWnd",
          {
              {L"GridStyle.Title.StartColor", 0x000001, k.Mix(k.Main, k.EditBG, 127), 0x000001},
              {L"GridStyle.Title.EndColor", 0x000002, k.Main, 0x000002},
              {L"LineColors.FixedColor", 0x000003, k.Border, 0x000003},
              {L"LineColors.DataColor", 0x000004, data, 0x000004},
              // The shadow takes the data line's colour back, as it did before.
              {L"LineColors.ShadowColor", 0x000005, data, 0x000004},
              // No "ControlLook": the grid's own line colour stays.
              {L"GridLineColor", 0x000006, 0x000006, 0x000006},
          });
}

TEST(GridHandler, OptionsEhGridsTakeTheirParamsAndGiveThemBack)
{
    TGridScene s;
    const TSkinColours k;
    auto* grid = s.MakeGrid<TEhGrid>();
    Sub<TLineParams>(grid->Props, L"GridLineParams");
    Sub<TIndicatorParams>(grid->Props, L"IndicatorParams");
    Sub<TTitleParams>(grid->Props, L"TitleParams");
    // With ParentColor at 1 the grouping has no colour of its own and takes the skin's.
    // OptionsEhEdgeRules sets 0 and expects the colour to stay.
    Sub<TDataGrouping>(grid->Props, L"DataGrouping")->Values[L"ParentColor"] = 1;
    SubFont(*Sub<TRowCategories>(grid->Props, L"RowCategories"), L"Font", 0x000011);
    Sub<TRowDetail>(grid->Props, L"RowDetailPanel");
    // White mixed with Main at 26 of 255. Three properties share it: the title's second colour,
    // the data grouping and the row categories.
    const TColor light = k.Mix(0xFFFFFF, k.Main, 26);
    // The even and odd rows start with different values here, and so both are skinned; equal ones
    // would be left alone. The odd row's clNone comes back as the window colour already resolved
    // to RGB, not as the symbolic clWindow.
    s.Run(grid, GridEhKind, "TacGridEhWnd",
          {
              {L"EvenRowColor", 0x000001, k.Even, 0x000001},
              {L"OddRowColor", clNoneValue, k.Odd, static_cast<TColor>(ColorToRGB(clWindow))},
              {L"GridLineParams.BrightColor", 0x000002, k.Mix(0xFFFFFF, k.EditBG, 51), 0x000002},
              {L"GridLineParams.DataHorzColor", 0x000003, k.Grid, 0x000003},
              {L"GridLineParams.DataVertColor", 0x000004, k.Grid, 0x000004},
              {L"GridLineParams.DarkColor", 0x000005, k.Mix(0, k.Main, 77), 0x000005},
              {L"IndicatorParams.Color", 0x000006, k.Main, 0x000006},
              {L"IndicatorParams.HorzLines", 1, 0, 1},
              {L"IndicatorParams.VertLines", 1, 0, 1},
              {L"IndicatorParams.FillStyle", 0, 2, 0},
              {L"TitleParams.Color", 0x000007, k.Main, 0x000007},
              {L"TitleParams.SecondColor", 0x000008, light, 0x000008},
              {L"TitleParams.FillStyle", 0, 3, 0},
              {L"TitleParams.VertLineColor", 0x000009, k.Border, 0x000009},
              {L"DataGrouping.Color", 0x00000A, light, 0x00000A},
              {L"RowCategories.Color", 0x00000B, light, 0x00000B},
              {L"RowCategories.Font.Color", 0x000011, k.Label, 0x000011},
              {L"RowDetailPanel.Color", 0x00000C, k.Main, 0x00000C},
          });
}

TEST(GridHandler, OptionsEhEdgeRules)
{
    TGridScene s;
    // One grid serves both passes. That works because Run writes the program values again at its
    // start and unhooks the handler at its end.
    auto* grid = s.MakeGrid<TEhGrid>();
    Sub<TDataGrouping>(grid->Props, L"DataGrouping")->Values[L"ParentColor"] = 0;
    struct TCase {
        const char* Name;
        bool Themes;
        // Both options start set, as 1 + 2 = 3. With themes on, bit 0 is cleared and 2 is left, so
        // the focus highlight must survive; with themes off, 3 stays 3.
        Int64 Options;          // bit 0 dghFixed3D, bit 1 dghHighlightFocus
        Int64 OptionsSkinned;
    } cases[] = {
        // The 3-D fixed cells go only while themes are on.
        {"themes on", true, 3, 2},
        {"themes off", false, 3, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Sets the theme answer through the probe, so the result does not depend on the desktop
        // the test runs on. It must be set before Run creates the handler.
        PlatformProbe().ThemeActive = c.Themes;
        // Its destructor resets the probe at the end of every pass, however the pass ends, so a
        // forced theme state cannot leak into later tests.
        struct TProbeBack {
            ~TProbeBack() { ResetPlatformProbe(); }
        } probeBack;
        // Rows of one colour stay so; a grouping with its own colour keeps it.
        const std::vector<TPropCase> cases = {
            {L"OptionsEh", static_cast<TColor>(c.Options), static_cast<TColor>(c.OptionsSkinned),
             static_cast<TColor>(c.Options)},
            {L"EvenRowColor", 0x000001, 0x000001, 0x000001},
            {L"OddRowColor", 0x000001, 0x000001, 0x000001},
            {L"DataGrouping.Color", 0x00000A, 0x00000A, 0x00000A},
        };
        // Here the name means the vector built in this pass, which hides the outer array of the
        // same name that the loop walks.
        s.Run(grid, GridEhKind, "TacGridEhWnd", cases);
    }
}

// A data-aware grid moves its data set only when the scroll ends: the end
// brings the position first; any other grid gets the end alone.
TEST(GridHandler, ADataAwareGridGetsThePositionWhenAScrollEnds)
{
    TGridScene s;
    for (bool dataAware : {true, false}) {
        SCOPED_TRACE(dataAware ? "data-aware" : "plain");
        // The casts give both branches one type: the two grid classes are unrelated siblings, and
        // the conditional operator would not find their common base. The data grid publishes
        // "DataSource" but gets no object for it, so the property alone must mark it as
        // data-aware.
        TTestGridBase* grid = dataAware ? static_cast<TTestGridBase*>(s.MakeGrid<TDataGrid>())
                                        : static_cast<TTestGridBase*>(s.MakeGrid<TPlainGrid>());
        grid->SetRowCount(60);
        grid->HandleNeeded();
        // Scrolls away from the top, so that the bar's position is not zero. Sixty rows in a grid
        // 150 pixels high leave room for that.
        grid->SetTopRow(12);
        const HWND wnd = grid->GetHandle();
        std::vector<std::pair<int, int>> scrolls;   // code, position
        TWndMethod old = grid->WindowProc;
        // Records what reaches the grid itself and passes everything on. The lambda refers to the
        // local vector, so the old procedure must be back before this pass ends.
        grid->WindowProc = [&scrolls, old](TMessage& M) {
            if (M.Msg == WM_VSCROLL)
                scrolls.emplace_back(LOWORD(M.WParam), HIWORD(M.WParam));
            old(M);
        };
        TacMainWnd* handler = s.Skin(grid, false);
        ASSERT_NE(handler, nullptr);
        const int position = GetScrollPos(wnd, SB_VERT);
        // With a position of 0, a handler that sent no real position could not be told from a
        // correct one.
        ASSERT_GT(position, 0);
        SendMessageW(wnd, WM_VSCROLL, SB_ENDSCROLL, 0);
        // For the data-aware grid the order counts as well: the position has to come before the
        // end. The position is the current one, so the top row checked below stays at 12.
        const std::vector<std::pair<int, int>> expected =
            dataAware ? std::vector<std::pair<int, int>>{{SB_THUMBPOSITION, position}, {SB_ENDSCROLL, 0}}
                      : std::vector<std::pair<int, int>>{{SB_ENDSCROLL, 0}};
        EXPECT_EQ(scrolls, expected);
        EXPECT_EQ(grid->GetTopRow(), 12);
        UnhookScrollWndHandler(wnd, true, false, handler);
        // Put back only after the handler is gone, so the two layers come off in the reverse of
        // the order they went on.
        grid->WindowProc = old;
        grid->Free();
    }
}

// Printing a skinned grid gives its cells, as the grid paints them itself,
// inside the frame at the client's place.
TEST(GridHandler, PrintingPutsTheCellsAtTheClientsPlace)
{
    TGridScene s;
    auto* grid = s.MakeGrid<TPlainGrid>();
    grid->SetColCount(4);
    grid->SetRowCount(5);
    // A colour that does not occur in the skin palette above, so the cells stand out from skinned
    // parts.
    grid->SetColor(0x00C0FFFF);
    grid->HandleNeeded();
    const HWND wnd = grid->GetHandle();
    TacMainWnd* handler = s.Skin(grid, true);
    ASSERT_NE(handler, nullptr);
    RECT window{}, client{};
    GetWindowRect(wnd, &window);
    GetClientRect(wnd, &client);
    POINT origin{0, 0};
    ClientToScreen(wnd, &origin);
    // The distance from the window's corner to the client's, both in screen coordinates. It is
    // measured after the frame was recalculated, so it is the frame that the print must leave
    // free.
    const int edgeX = origin.x - window.left, edgeY = origin.y - window.top;
    // Without a left edge, a print that put the cells at the window's corner instead of the
    // client's could pass unnoticed.
    ASSERT_GT(edgeX, 0);
    TOwned<TBitmap> painted(MakeBitmap32(client.right, client.bottom));
    // The reference picture: a DC passed in WParam makes the control paint its client area there,
    // with the origin at the client's corner and no frame.
    SendMessageW(wnd, WM_PAINT, reinterpret_cast<WPARAM>(painted->GetCanvas()->GetHandle()), 0);
    TOwned<TBitmap> printed(MakeBitmap32(window.right - window.left, window.bottom - window.top));
    SendMessageW(wnd, WM_PRINT, reinterpret_cast<WPARAM>(printed->GetCanvas()->GetHandle()),
                 PRF_CLIENT | PRF_NONCLIENT);
    // Compares near two opposite corners and in the middle, so a shifted or cut-off picture shows.
    // With an edge of 2, for example, the client's pixel 3,3 is looked up at 5,5 in the print.
    for (POINT p : {POINT{3, 3}, POINT{client.right / 2, client.bottom / 2}, POINT{client.right - 4, client.bottom - 4}})
        EXPECT_EQ(PixelAt(printed.get(), p.x + edgeX, p.y + edgeY), PixelAt(painted.get(), p.x, p.y))
            << p.x << "," << p.y;
    UnhookScrollWndHandler(wnd, true, false, handler);
    grid->Free();
}

// A press on the grid's skinned bar ends on the bar: the grid, which never
// saw the press, does not get the button-up either; the bar ends its scroll.
TEST(GridHandler, AReleaseOnTheBarEndsTheBarsPressWithoutTheGrid)
{
    TGridScene s;
    auto* grid = s.MakeGrid<TPlainGrid>();
    grid->SetRowCount(60);
    grid->HandleNeeded();
    const HWND wnd = grid->GetHandle();
    std::vector<UINT> seen;
    const TWndMethod old = grid->WindowProc;
    grid->WindowProc = [&seen, old](TMessage& M) {
        // Keeps just the two messages in question. Other scroll codes, such as the line step that
        // a press on an arrow may cause, would only blur the comparison.
        if (M.Msg == WM_LBUTTONUP || (M.Msg == WM_VSCROLL && LOWORD(M.WParam) == SB_ENDSCROLL))
            seen.push_back(M.Msg);
        old(M);
    };
    TacMainWnd* handler = s.Skin(grid, true);
    ASSERT_NE(handler, nullptr);
    auto* scroll = static_cast<TacScrollWnd*>(handler);
    ASSERT_TRUE(scroll->sBarVert->fScrollVisible);
    TRect bar;
    scroll->GetVertBarRect(wnd, bar);
    // The middle of the lower arrow, in screen coordinates. With an arrow 17 pixels long, 17 / 2
    // is 8, so the point lies 9 above the bottom edge, with 8 pixels of the arrow on either side.
    const POINT downArrow{bar.left + bar.Width() / 2, bar.bottom - GetScrollBarMetric(scroll->sBarVert, false) / 2 - 1};
    SendMessageW(wnd, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(downArrow.x, downArrow.y));
    // -1 means that no part is pressed. Unless the press has really been taken by the bar, the
    // release below would prove nothing.
    ASSERT_NE(ScrollTracking.PressedPart, -1);
    SetCursorPos(downArrow.x, downArrow.y);
    POINT client = downArrow;
    // WM_NCLBUTTONDOWN carries screen coordinates but WM_LBUTTONUP carries client ones, so the
    // same point has to be converted. It lies outside the client area, as the bar does.
    ScreenToClient(wnd, &client);
    SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
    EXPECT_EQ(ScrollTracking.PressedPart, -1);
    // Exactly one entry: the end of the scroll reached the grid once, and no button-up came before
    // or after it.
    EXPECT_EQ(seen, std::vector<UINT>{WM_VSCROLL});
    UnhookScrollWndHandler(wnd, true, false, handler);
    grid->WindowProc = old;
    grid->Free();
    // Moves the real cursor off the bar's place, so later tests do not start with it hovering
    // there.
    SetCursorPos(0, 0);
}

// Removing the skin gives the grid its own bars again: the grid makes its
// window anew with its system bar and its scroll range. A removal sent for
// another manager leaves the window as it is.
TEST(GridHandler, SkinRemovalGivesTheGridItsOwnBarsAgain)
{
    TGridScene s;
    auto* grid = s.MakeGrid<TPlainGrid>();
    grid->SetRowCount(60);
    // Vertical alone, so the new window can be checked for both the bar it must have and the one
    // it must not.
    grid->SetScrollBars(ssVertical);
    grid->HandleNeeded();
    const HWND wnd = grid->GetHandle();
    TacMainWnd* handler = s.Skin(grid, true);
    ASSERT_NE(handler, nullptr);
    // The skinned bar has to be in place first; otherwise the system bar found at the end could
    // simply have been there all along.
    ASSERT_TRUE(static_cast<TacScrollWnd*>(handler)->sBarVert->fScrollVisible);
    // Any other value stands for another manager: it is only compared.
    SendOwnMessage(wnd, SkinCommandMessage, SkinCommandWParam(SKC_SKIN_REMOVED), reinterpret_cast<LPARAM>(grid));
    EXPECT_TRUE(IsWindow(wnd));
    // Checks the handle as well as the window's life, since a grid that made a second window would
    // no longer answer with this one.
    EXPECT_EQ(grid->GetHandle(), wnd);

    // The handler leaves with the old window.
    SendOwnMessage(wnd, SkinCommandMessage, SkinCommandWParam(SKC_SKIN_REMOVED),
                 reinterpret_cast<LPARAM>(s.scene.manager.get()));
    // The old handle is dead from here on, and no unhook call follows as in the other tests. From
    // now on, only the handle asked for anew may be used.
    EXPECT_FALSE(IsWindow(wnd));
    grid->HandleNeeded();
    const HWND rebuilt = grid->GetHandle();
    ASSERT_TRUE(IsWindow(rebuilt));
    EXPECT_EQ(grid->GetScrollBars(), ssVertical);
    EXPECT_TRUE(GetWindowLongW(rebuilt, GWL_STYLE) & WS_VSCROLL);
    EXPECT_FALSE(GetWindowLongW(rebuilt, GWL_STYLE) & WS_HSCROLL);
    SCROLLINFO si{sizeof(si), SIF_RANGE};
    ASSERT_TRUE(GetScrollInfo(rebuilt, SB_VERT, &si));
    // A style bit alone would give a bar with nothing to scroll; the range shows that the grid has
    // also set up its 60 rows again.
    EXPECT_GT(si.nMax, 0);
    EXPECT_EQ(SendOwnMessage(rebuilt, SkinCommandMessage, SkinCommandWParam(SKC_QUERY_HANDLED), 0), 0)
        << "no skin handler on the new window";
    grid->Free();
}
