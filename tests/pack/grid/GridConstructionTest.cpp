// A data grid as its constructor leaves it: every default a form relies on
// (the form sets only what differs), the owned objects and their wiring, the
// platform flags, and Assign from a configured grid.
#include "AdvGrid.h"
#include "AdvGridEditors.h"
#include "DataGridSupport.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "GdiHandles.h"
#include "OwnMessages.h"
#include "PlatformProbe.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <functional>
#include <variant>
#include <vector>

using namespace datagrid_test;

namespace {

// One row of the defaults table. The expected value and the result of the reader are both a Value,
// so rows about numbers, flags, colours, enumerations and strings fit in one array and are
// compared by one statement. The name only labels a failure.
struct Default {
    const char* name;
    std::function<Value(TAdvStringGrid*)> read;
    Value expected;
};

// The expression must call the grid g, since that is the lambda's parameter and the lambda
// captures nothing. The two arguments run at different times: the expression runs when a test
// calls the reader, while the expected value is computed once, when the table is initialised.
#define DEF(name, expr, expected) Default{name, [](TAdvStringGrid* g) { return V(expr); }, V(expected)}

// This is a namespace-scope array, so the expected values taken from the system, such as the
// scroll bar width and the RGB value of clBtnFace, are computed at program start, before a grid
// exists. All rows are read from the same grid, so a reader must not change it. Some rows belong
// together: the nine names in FilterEdit.TypeNames match the nine items of the filter menu. In
// comma text only the names that contain a space are quoted.
const Default GridDefaults[] = {
    DEF("RowCount", g->GetRowCount(), 10),
    DEF("Width", g->GetWidth(), 400),
    DEF("Height", g->GetHeight(), 250),
    DEF("DefaultRowHeight", g->GetDefaultRowHeight(), 22),
    DEF("FixedRowHeight", g->GetFixedRowHeight(), 22),
    DEF("ScrollBars", g->GetScrollBars(), ssBoth),
    DEF("AutoSize", g->GetAutoSize(), false),
    DEF("DrawingStyle", g->GetDrawingStyle(), gdsClassic),
    DEF("accepts controls", g->ControlStyle.Contains(csAcceptsControls), true),
    DEF("SelectionColor", g->GetSelectionColor(), 0xEACAB6),
    DEF("SelectionColorTo", g->GetSelectionColorTo(), clNone),
    DEF("SelectionMirrorColor", g->GetSelectionMirrorColor(), clNone),
    DEF("SelectionMirrorColorTo", g->GetSelectionMirrorColorTo(), clNone),
    DEF("SelectionTextColor", g->GetSelectionTextColor(), 0),
    DEF("SelectionRectangleColor", g->GetSelectionRectangleColor(), 0),
    DEF("HintColor", g->GetHintColor(), clInfoBk),
    DEF("HighlightColor", g->GetHighlightColor(), clHighlight),
    DEF("HighlightTextColor", g->GetHighlightTextColor(), clHighlightText),
    DEF("ActiveCellColor", g->GetActiveCellColor(), 0x808080),
    DEF("ActiveCellColorTo", g->GetActiveCellColorTo(), clNone),
    DEF("DisabledFontColor", g->GetDisabledFontColor(), 0xC0C0C0),
    DEF("URLColor", g->GetURLColor(), 0xFF0000),
    DEF("ScrollColor", g->GetScrollColor(), clNone),
    DEF("PackGradientFrom", g->GetPackGradientFrom(), 0xFFFFFF),
    DEF("PackGradientTo", g->GetPackGradientTo(), static_cast<Int64>(ColorToRGB(clBtnFace))),
    DEF("PackGradientMirrorFrom", g->GetPackGradientMirrorFrom(), clNone),
    DEF("PackGradientMirrorTo", g->GetPackGradientMirrorTo(), clNone),
    DEF("ColorTones background", g->GetColorTones().Background.BrushColor, clNone),
    DEF("ColorTones border", g->GetColorTones().Hover.BorderColor, clNone),
    DEF("Look", g->GetLook(), glXP),
    DEF("style at run time", g->GetComponentStyle(), tsWindowsXP),
    DEF("ScrollType", g->GetScrollType(), ssNormal),
    DEF("ScrollWidth", g->GetScrollWidth(), GetSystemMetrics(SM_CXVSCROLL)),
    DEF("SelectionColorMixerFactor", g->GetSelectionColorMixerFactor(), 50),
    DEF("FitCellsInGrid", g->GetFitCellsInGrid(), true),
    DEF("FilterNormalCellsOnly", g->GetFilterNormalCellsOnly(), true),
    DEF("HTMLKeepLineBreak", g->GetHTMLKeepLineBreak(), true),
    DEF("AutoFilterUpdate", g->GetAutoFilterUpdate(), true),
    DEF("UseInternalHintClass", g->GetUseInternalHintClass(), true),
    DEF("FilterDropDownMultiCol", g->GetFilterDropDownMultiCol(), true),
    DEF("ShowDesignHelper", g->GetShowDesignHelper(), true),
    DEF("EnhRowColMove", g->GetEnhRowColMove(), true),
    DEF("UseDisabledFont", g->GetUseDisabledFont(), true),
    DEF("EnableWheel", g->GetEnableWheel(), true),
    DEF("IntelliZoom", g->GetIntelliZoom(), true),
    DEF("LoadFirstRow", g->GetLoadFirstRow(), true),
    DEF("ShowSelection", g->GetShowSelection(), true),
    DEF("QuoteEmptyCells", g->GetQuoteEmptyCells(), true),
    DEF("EnableHTML", g->GetEnableHTML(), true),
    DEF("ShowNullDates", g->GetShowNullDates(), true),
    DEF("SaveFixedCells", g->GetSaveFixedCells(), true),
    DEF("SaveVirtCells", g->GetSaveVirtCells(), true),
    DEF("SaveMergedCells", g->GetSaveMergedCells(), true),
    DEF("SaveWithHTML", g->GetSaveWithHTML(), true),
    DEF("VirtualEdit", g->GetVirtualEdit(), false),
    DEF("HideFocusRect", g->GetHideFocusRect(), false),
    DEF("FixedAsButtons", g->GetFixedAsButtons(), false),
    DEF("AlwaysQuotes", g->GetAlwaysQuotes(), false),
    DEF("SaveFixedRows", g->GetSaveFixedRows(), false),
    DEF("SaveFixedCols", g->GetSaveFixedCols(), false),
    DEF("SaveHiddenCells", g->GetSaveHiddenCells(), false),
    DEF("ClearTextOnly", g->GetClearTextOnly(), false),
    DEF("SizeGrowOnly", g->GetSizeGrowOnly(), false),
    DEF("NoDefaultDraw", g->GetNoDefaultDraw(), false),
    DEF("JavaCSV", g->GetJavaCSV(), false),
    DEF("PrinterDriverFix", g->GetPrinterDriverFix(), false),
    DEF("ExcelClipboardFormat", g->GetExcelClipboardFormat(), false),
    DEF("FilterIncremental", g->GetFilterIncremental(), false),
    DEF("DefaultEditor", g->GetDefaultEditor(), edNormal),
    DEF("DefaultAlignment", g->GetDefaultAlignment(), taLeftJustify),
    DEF("VAlignment", g->GetVAlignment(), vtaTop),
    DEF("HintShowLargeTextPos", g->GetHintShowLargeTextPos(), hpCell),
    DEF("HoverFixedCells", g->GetHoverFixedCells(), hfNone),
    DEF("FilterDropDownColumns", g->GetFilterDropDownColumns(), fdNormal),
    DEF("InvalidEntryIcon", g->GetInvalidEntryIcon(), ieWarning),
    DEF("XMLEncoding", g->GetXMLEncoding(), L"ISO-8859-1"),
    DEF("FilterDropDownClear", g->GetFilterDropDownClear(), L"(All)"),
    DEF("FloatFormat", g->GetFloatFormat(), L"%.2f"),
    DEF("CheckTrue", g->GetCheckTrue(), L"Y"),
    DEF("CheckFalse", g->GetCheckFalse(), L"N"),
    DEF("PasswordChar", g->GetPasswordChar(), L'*'),
    DEF("Delimiter", g->GetDelimiter(), 0),
    DEF("XYOffset.x", g->GetXYOffset().x, 2),
    DEF("XYOffset.y", g->GetXYOffset().y, 2),
    DEF("MinRowHeight", g->GetMinRowHeight(), 0),
    DEF("MaxRowHeight", g->GetMaxRowHeight(), 0),
    DEF("MinColWidth", g->GetMinColWidth(), 0),
    DEF("MaxColWidth", g->GetMaxColWidth(), 0),
    DEF("GroupColumn", g->GetGroupColumn(), -1),
    DEF("ZoomFactor", g->GetZoomFactor(), 0),
    DEF("print page from", g->GetPrintPageFrom(), 1),
    DEF("print page to", g->GetPrintPageTo(), 1),
    DEF("print page count", g->GetPrintPageCount(), 0),
    DEF("filter column", g->GetFilterColumn(), -1),
    DEF("filter level", g->GetFilterLevel(), 0),
    DEF("visible columns", g->GetVisibleCol(g->GetColCount() - 1), true),
    DEF("hidden columns", g->NumHiddenColumns(), 0),
    DEF("FixedFont.Name", g->GetFixedFont()->GetName(), L"Tahoma"),
    DEF("FixedFont bold", g->GetFixedFont()->GetStyle().Contains(fsBold), true),
    DEF("ActiveCellFont bold", g->GetActiveCellFont()->GetStyle().Contains(fsBold), true),
    DEF("FilterDropDown.Width", g->GetFilterDropDown()->GetWidth(), 150),
    DEF("FilterDropDown.Sorted", g->GetFilterDropDown()->GetSorted(), true),
    DEF("FilterDropDown texts at run time", g->GetFilterDropDown()->GetTextChecked(), L""),
    DEF("FilterEdit.TypeNames", g->GetFilterEdit()->GetTypeNames()->GetCommaText(),
        L"\"Starts with\",\"Ends with\",Contains,\"Not contains\",Equal,\"Not equal\",\"Larger than\","
        L"\"Smaller than\",Clear"),
    DEF("filter menu items", g->GetFilterPopup()->GetItems()->Count(), 9),
    DEF("filter list sorted", g->GetFilterList()->GetSorted(), true),
    DEF("SortSettings.Column", g->GetSortSettings()->GetColumn(), -1),
    DEF("SortSettings.Full", g->GetSortSettings()->GetFull(), true),
    DEF("SortSettings.IndexColor", g->GetSortSettings()->GetIndexColor(), 0x00FFFF),
    DEF("ControlLook.CheckSize", g->GetControlLook()->GetCheckSize(), 15),
    DEF("ControlLook.ControlStyle", g->GetControlLook()->GetControlStyle(), csTheme),
    DEF("ControlLook.DropDownCount", g->GetControlLook()->GetDropDownCount(), 8),
    DEF("Balloon.Enable", g->GetBalloon()->GetEnable(), false),
    DEF("Balloon.InitialDelay", g->GetBalloon()->GetInitialDelay(), -1),
    DEF("ShowModified.Color", g->GetShowModified()->GetColor(), 0x00FFFF),
    DEF("DragDropSettings.OleAcceptText", g->GetDragDropSettings()->GetOleAcceptText(), true),
    DEF("DragScrollOptions margin", g->GetDragScrollOptions()->GetMargins()->GetTopMargin(), 50),
    DEF("ProgressAppearance.Steps", g->GetProgressAppearance()->GetSteps(), 11),
    DEF("Grouping.HeaderLineWidth", g->GetGrouping()->GetHeaderLineWidth(), 2),
    DEF("BackGround.Display", g->GetBackGround()->GetDisplay(), bdTile),
    DEF("FloatingFooter.Visible", g->GetFloatingFooter()->GetVisible(), false),
    DEF("footer panel height", g->GetFooterPanel()->GetHeight(), 0),
    DEF("footer panel align", g->GetFooterPanel()->GetAlign(), alBottom),
    DEF("search panel height", g->GetSearchPanel()->GetHeight(), 0),
    DEF("version", g->GetVersionString(), L"7.8.7.0 Nov, 2015"),
    DEF("published version", g->GetVersion(), L"7.8.7.0"),
};

#undef DEF

} // namespace

// The grid gets no owner, no parent and no further setting, so what is read is the work of the
// constructor and of whatever the getters make on demand. EXPECT rather than ASSERT lets one run
// report every default that has moved.
TEST(GridConstruction, ANewGridHoldsEveryDefault)
{
    TOwned<TAdvStringGrid> grid(New<TAdvStringGrid>(nullptr));
    for (const Default& d : GridDefaults) {
        // The comparison line is the same for all rows, so a failure could not be told apart
        // without the row's name in the trace.
        SCOPED_TRACE(d.name);
        EXPECT_EQ(d.read(grid.get()), d.expected);
    }
}

// The version probe is overwritten before each grid is made, and a new grid is made for each row,
// so the flags are always those of a grid constructed under that row's versions.
TEST(GridConstruction, PlatformFlagsFollowTheWindowsAndCommonControlsVersions)
{
    struct Case {
        DWORD major, minor;
        int comctl;
        bool xp, win7, vista, themed;
        TColor border;
    };
    // Each row differs from its neighbours in one thing that matters. 5.0 is below XP, 5.1 reaches
    // it, 6.0 adds Vista and 6.1 adds Windows 7. The 6.1 row pairs a new Windows with common
    // controls 5, so themed is false there although xp is true, and the border colour still is
    // 0xB99D7F: it goes with xp, not with themed. In the 10.0 row the minor number is 0, so a test
    // of "minor at least 1" without a look at the major number would miss Windows 7.
    const Case cases[] = {
        {5, 0, 5, false, false, false, false, 0x808080},
        {5, 1, 6, true, false, false, true, 0xB99D7F},
        {6, 0, 6, true, false, true, true, 0xB99D7F},
        {6, 1, 5, true, true, true, false, 0xB99D7F},
        {10, 0, 6, true, true, true, true, 0xB99D7F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << " comctl " << c.comctl);
        // The probe has to be set before New below; a grid made first would have been constructed
        // under the versions of the previous row.
        PlatformProbe().WindowsMajor = c.major;
        PlatformProbe().WindowsMinor = c.minor;
        PlatformProbe().ComCtlMajor = c.comctl;
        TOwned<TAdvStringGrid> grid(New<TAdvStringGrid>(nullptr));
        EXPECT_EQ(grid->IsWinXP(), c.xp);
        EXPECT_EQ(grid->IsWin7(), c.win7);
        EXPECT_EQ(grid->IsWinVista(), c.vista);
        EXPECT_EQ(grid->GetIsThemed(), c.themed);
        EXPECT_EQ(grid->GetBorderColor(), c.border);
    }
    // The probe is shared by the whole program. Without the reset, later tests would run with the
    // last row's values, Windows 10.0 and common controls 6.
    ResetPlatformProbe();
}

// Two grids are compared: one without an owner, which counts as running, and one owned by a form
// in the designing state.
TEST(GridConstruction, AGridBeingDesignedHasNoRunTimeControls)
{
    TOwned<TAdvStringGrid> runTime(New<TAdvStringGrid>(nullptr));
    EXPECT_NE(runTime->GetCellScrollBar(), nullptr);
    EXPECT_NE(runTime->GetPaintScrollBar(), nullptr);

    TOwned<TForm> form(New<TForm>(nullptr));
    // The state is set on the form before the grid is made, because the constructor is what
    // decides whether the two scroll bars exist. Setting it afterwards would find them already
    // made.
    form->SetDesigning(true);
    // The form owns this grid and frees it, so it is held by a plain pointer; a TOwned here would
    // free it a second time.
    TAdvStringGrid* designed = New<TAdvStringGrid>(form.get());
    EXPECT_EQ(designed->GetCellScrollBar(), nullptr);
    EXPECT_EQ(designed->GetPaintScrollBar(), nullptr);

    // The mouse options ask the grid whether it is being designed: the three
    // disjunct selections exclude one another only then.
    for (TAdvStringGrid* grid : {runTime.get(), designed}) {
        // The order matters for the checks below. The row option is written first and the cell
        // option second, so in the designed grid the second write clears the first: row false,
        // cell true. In the running grid both stay on.
        grid->GetMouseActions()->SetDisjunctRowSelect(true);
        grid->GetMouseActions()->SetDisjunctCellSelect(true);
    }
    EXPECT_TRUE(runTime->GetMouseActions()->GetDisjunctRowSelect());
    EXPECT_FALSE(designed->GetMouseActions()->GetDisjunctRowSelect());
    EXPECT_TRUE(designed->GetMouseActions()->GetDisjunctCellSelect());
    // Dropped in the designer: the checked texts take their English words.
    EXPECT_EQ(designed->GetFilterDropDown()->GetTextChecked(), L"Checked");
    EXPECT_EQ(designed->GetFilterDropDown()->GetTextUnChecked(), L"Unchecked");
    EXPECT_EQ(designed->GetActiveCellFont()->GetName(), L"Tahoma");
}

// Covers the links between the grid and the objects it owns, in both visible forms: a change that
// must ask for a repaint, and a change that must alter the grid's cells, merging or panels.
TEST(GridConstruction, OwnedObjectsAreWiredToTheGrid)
{
    // A shown window is needed here, since the repaint checks read the update region that Windows
    // keeps for it.
    TShownGrid<> g(4, 6);
    TAdvStringGrid* grid = g.grid;
    // The handle is read once and used for every row of the table, so a change that made the grid
    // recreate its window would make its row fail.
    const HWND wnd = grid->GetHandle();
    // A null rectangle validates the whole client area, which leaves the update region empty and
    // drops any repaint asked for earlier.
    auto validate = [&] { ValidateRect(wnd, nullptr); };
    // GetUpdateRect returns zero when the update region is empty. Passing FALSE keeps the query
    // from sending an erase message, so asking does not itself draw anything.
    auto repaintAsked = [&] {
        RECT r{};
        return GetUpdateRect(wnd, &r, FALSE) != FALSE;
    };
    // Each change below must ask the grid for a repaint.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"fixed font", [&] { grid->GetFixedFont()->SetSize(14); }},
        {"active cell font", [&] { grid->GetActiveCellFont()->SetColor(clRed); }},
        {"bands", [&] { grid->GetBands()->SetActive(true); }},
        {"mouse actions", [&] { grid->GetMouseActions()->SetHotmailRowSelect(false); }},
        {"progress appearance", [&] { grid->GetProgressAppearance()->SetSteps(4); }},
        {"filter drop-down", [&] { grid->GetFilterDropDown()->SetColor(clYellow); }},
        {"control look", [&] { grid->GetControlLook()->SetCheckSize(20); }},
        {"sort header colour", [&] { grid->GetSortSettings()->SetHeaderColor(clRed); }},
        {"background", [&] { grid->GetBackGround()->SetColor(clRed); }},
    };
    // Each row starts from an empty update region, so the repaint found can only come from its own
    // change. No messages are processed between the change and the check; a paint handled there
    // would empty the region again and hide the request. A new row should write a value that
    // differs from the current one, as Steps does in going from its default of 11 to 4.
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        validate();
        change();
        EXPECT_TRUE(repaintAsked());
    }

    // The headers go into the fixed row and column as they are written.
    grid->GetColumnHeaders()->SetCommaText(L"Name,Size,Date");
    // Header n goes to column n, counted from 0 and including the fixed column: "Name,Size,Date"
    // puts "Size" at column 1 and "Date" at column 2 of row 0. The row headers work the same way
    // down column 0, so "two" is at row 2.
    EXPECT_EQ(ColumnTexts(grid, 1)[0], L"Size");
    EXPECT_EQ(grid->GetCells(2, 0), L"Date");
    grid->GetRowHeaders()->SetCommaText(L"#,one,two");
    EXPECT_EQ(ColumnTexts(grid, 0)[2], L"two");

    // Listing a merged column merges its runs of equal cells.
    grid->SetCells(1, 2, L"same");
    // Both cells are written before the column is listed, because the listing below is the step
    // expected to merge them. The run covers rows 2 and 3, and the base cell of row 3 is therefore
    // its top row, 2.
    grid->SetCells(1, 3, L"same");
    grid->GetMergedColumns()->Add(1);
    EXPECT_TRUE(grid->IsMergedCell(1, 3));
    EXPECT_EQ(grid->BaseCell(1, 3).y, 2);

    // The floating footer's panel shows while the footer does.
    grid->GetFloatingFooter()->SetVisible(true);
    EXPECT_TRUE(grid->GetFooterPanel()->GetVisible());
    // Its Height is the row height; the panel is one less, the line above it.
    EXPECT_EQ(grid->GetFloatingFooter()->GetHeight(), grid->GetDefaultRowHeight());
    EXPECT_EQ(grid->GetFooterPanel()->GetHeight(), grid->GetDefaultRowHeight() - 1);
    // Hiding the footer has to hide the panel as well, so the link is checked in both directions.
    grid->GetFloatingFooter()->SetVisible(false);
    EXPECT_FALSE(grid->GetFooterPanel()->GetVisible());
}

// Covers what happens when the window is created rather than in the constructor, so it needs a
// shown grid; the unshown grids of the tests above would not do.
TEST(GridConstruction, TheWindowStartsTheGridTimerAndReadsTheWheelSetting)
{
    UINT lines = 0;
    // The expected number comes from the system the test runs on, so the test does not depend on
    // the user's mouse settings.
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    TShownGrid<> g(3, 30);
    // The setting may be WHEEL_PAGESCROLL, which means a page per notch and is no line count; the
    // grid then uses its number of visible rows. Any other value is taken as it is, so a setting
    // of 3 gives 3 lines.
    EXPECT_EQ(g->GetWheelScrollLines(), lines == WHEEL_PAGESCROLL ? g->GetVisibleRowCount() : int(lines));
    // The grid's own 500 ms timer: replacing it reports an existing timer id.
    EXPECT_TRUE(KillTimer(g->GetHandle(), 111));
    // The search panel and footer panel became children of the grid.
    EXPECT_EQ(g->GetSearchPanel()->GetParent(), g.grid);
    EXPECT_EQ(g->GetFooterPanel()->GetParent(), g.grid);
}

// Relies on the default row height of 22. Of the 248 pixels, 11 rows take 242 and a twelfth would
// need 264, so 11 remain and the result is 246. Changing the default row height changes the
// expected number.
TEST(GridConstruction, IntegralHeightSnapsToWholeRows)
{
    TShownGrid<> g(3, 40);
    g->SetBorderStyle(bsSingle);
    g->SetColCount(2);
    // The border and the switch are set before the bounds, so that the call to SetBounds is made
    // with both already in force and its height of 250 is the one to be snapped.
    g->SetIntegralHeight(true);
    g->SetBounds(0, 0, 600, 250);
    // 250 - 2 = 248, down to 242 whole rows, plus 4 for the border.
    EXPECT_EQ(g->GetHeight(), 246);
}

// Imitates the reading of a form: the properties are written between BeginLoading and EndLoading,
// and the checks look at what the end of loading makes of them.
TEST(GridConstruction, LoadingTakesTheEditorOptionIntoNavigationAndAppliesThePackLookAgain)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    // Loading starts before the grid is made, so the grid is created and written to as part of a
    // form that is still being read.
    form->BeginLoading();
    TAdvStringGrid* grid = New<TAdvStringGrid>(form.get());
    grid->SetOptions(grid->GetOptions() + goAlwaysShowEditor);
    grid->GetColumnHeaders()->SetCommaText(L"A,B");
    // Streamed in this order: the look, then colours of the form's own.
    grid->SetLook(glPack);
    // These two colours are written after the look and would stay if the look were applied only
    // when it is written. Their return to 0xEACAB6 shows that the end of loading applies the look
    // once more, over colours set in between.
    grid->SetActiveCellColor(clRed);
    grid->SetSelectionColor(clRed);
    form->EndLoading();
    EXPECT_EQ(grid->GetLook(), glPack);
    EXPECT_EQ(grid->GetActiveCellColor(), TColor(0xEACAB6)) << "the pack look's colours come back after loading";
    EXPECT_EQ(grid->GetSelectionColor(), TColor(0xEACAB6));
    // The editor option is moved, not copied: it is gone from Options and its meaning is held by
    // AlwaysEdit in the navigation settings. Code that asks Options after loading will not find
    // it.
    EXPECT_FALSE(grid->GetOptions().Contains(goAlwaysShowEditor));
    EXPECT_TRUE(grid->GetNavigation()->GetAlwaysEdit());
    EXPECT_EQ(grid->GetCells(1, 0), L"B");
    // The column order must hold one entry for each column once loading is over.
    EXPECT_EQ(grid->GetColumnOrder()->Count(), grid->GetColCount());
}

// The window may be created before or after the end of loading, and the outcome must not depend on
// it. Versions 5.0 and 5.1 are therefore run in both orders.
TEST(GridConstruction, LoadingTurnsThemedControlsClassicOnlyBeforeWindowsXP)
{
    struct Case {
        DWORD major, minor;
        // True creates the window while the form is still loading, so that the grid's window
        // creation runs before its loaded step.
        bool windowBeforeLoaded;
        AdvGrid::TControlStyle style;
    };
    // No visual style is active here; the version alone decides.
    const Case cases[] = {
        {5, 0, false, csClassic}, {5, 0, true, csClassic}, {5, 1, false, csTheme},
        {5, 1, true, csTheme},    {10, 0, true, csTheme},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << (c.windowBeforeLoaded ? " window first" : ""));
        PlatformProbe().WindowsMajor = c.major;
        PlatformProbe().WindowsMinor = c.minor;
        // Set to false in every row, so a grid that went by the active theme instead of the
        // version would turn classic on 5.1 and 10.0 too, and those rows would fail.
        PlatformProbe().ThemeActive = false;
        TOwned<TForm> form(New<TForm>(nullptr));
        form->BeginLoading();
        TAdvStringGrid* grid = New<TAdvStringGrid>(form.get());
        // A child window needs a parent before its handle can be created, so this has to come
        // before HandleNeeded.
        grid->SetParent(form.get());
        if (c.windowBeforeLoaded)
            grid->HandleNeeded();
        form->EndLoading();
        EXPECT_EQ(grid->GetControlLook()->GetControlStyle(), c.style);
    }
    // Puts back the versions and the theme flag, which would otherwise stay as the last row left
    // them for the tests that follow.
    ResetPlatformProbe();
}

namespace {
// Opens the protected edit flag to the test and inherits the constructors, so that TShownGrid can
// make it just like a plain grid.
struct TEditedGrid : TAdvStringGrid {
    using TAdvStringGrid::TAdvStringGrid;
    // Sets the flag directly, which gives the state after an edit change without an editor, key
    // messages or focus.
    void CellEdited() { FEditChange = true; }
};
} // namespace

// The flag suppresses exactly one request. The first Invalidate leaves the update region empty and
// uses the flag up; the second one works as usual. If the flag were not cleared, the grid would
// stop repainting after an edit.
TEST(GridConstruction, InvalidateRightAfterAnEditChangePaintsNothingOnce)
{
    TShownGrid<TEditedGrid> g(3, 5);
    const HWND wnd = g->GetHandle();
    RECT r{};
    // Showing the grid may have left a repaint pending, which would make the first check fail for
    // a reason unrelated to the flag.
    ValidateRect(wnd, nullptr);
    g->CellEdited();
    g->Invalidate();
    EXPECT_FALSE(GetUpdateRect(wnd, &r, FALSE));
    g->Invalidate();
    EXPECT_TRUE(GetUpdateRect(wnd, &r, FALSE));
}

// The source is given values that differ from the defaults, since a copied default could not be
// told from one never copied. For example, the sort column goes from -1 to 2, the check size from
// 15 to 21, and the 8 rows differ from the default of 10.
TEST(GridConstruction, AssignCopiesAConfiguredGrid)
{
    TFilledGrid<> source(5, 8);
    source->SetFixedRowAlways(true);
    source->SetSelectionColor(clRed);
    source->SetActiveCellShow(true);
    source->SetMaxEditLength(12);
    source->SetColWidths(2, 90);
    source->SetRowHeights(3, 40);
    source->GetMouseActions()->SetWheelIncrement(1);
    source->GetNavigation()->SetAllowInsertRow(true);
    source->GetSortSettings()->SetColumn(2);
    source->GetControlLook()->SetCheckSize(21);
    source->GetBalloon()->SetInitialDelay(100);
    // Besides being copied as a list, these headers are written over the filled texts of row 0.
    // That is why cell (2, 0) of the target is expected to be "c", while cell (4, 7) keeps its
    // filled name.
    source->GetColumnHeaders()->SetCommaText(L"a,b,c");
    source->GetCellProperties(1, 1)->SetBrushColor(clYellow);
    source->SetLookupItems(source->GetColumnHeaders());

    // The target has neither a parent nor a window, so Assign must work on a grid that has only
    // been constructed.
    TOwned<TAdvStringGrid> target(New<TAdvStringGrid>(nullptr));
    target->Assign(source.grid);
    EXPECT_EQ(target->GetColCount(), 5);
    EXPECT_EQ(target->GetRowCount(), 8);
    EXPECT_TRUE(target->GetFixedRowAlways());
    EXPECT_EQ(target->GetSelectionColor(), clRed);
    EXPECT_TRUE(target->GetActiveCellShow());
    EXPECT_EQ(target->GetMaxEditLength(), 12);
    EXPECT_EQ(target->GetColWidths(2), 90);
    EXPECT_EQ(target->GetRowHeights(3), 40);
    EXPECT_EQ(target->GetMouseActions()->GetWheelIncrement(), 1);
    EXPECT_TRUE(target->GetNavigation()->GetAllowInsertRow());
    EXPECT_EQ(target->GetSortSettings()->GetColumn(), 2);
    EXPECT_EQ(target->GetControlLook()->GetCheckSize(), 21);
    EXPECT_EQ(target->GetBalloon()->GetInitialDelay(), 100);
    EXPECT_EQ(target->GetLookupItems()->GetCommaText(), L"a,b,c");
    // The cells come last: texts, with the headers over them, and the
    // cells' own properties as separate objects.
    EXPECT_EQ(target->GetCells(4, 7), CellName(4, 7));
    EXPECT_EQ(target->GetCells(2, 0), L"c");
    // ASSERT, because the next lines go through the properties of this cell and mean nothing if
    // the copy made none.
    ASSERT_TRUE(target->HasCellProperties(1, 1));
    EXPECT_EQ(target->GetCellProperties(1, 1)->GetBrushColor(), clYellow);
    // The values are equal but the objects must differ. With one object shared by two grids, a
    // colour set in one would appear in the other.
    EXPECT_NE(target->GetCellProperties(1, 1), source->GetCellProperties(1, 1));

    // Anything but a data grid is ignored.
    TOwned<TStringList> other(New<TStringList>());
    // Assigning an unrelated class must neither raise an exception nor reset the grid, whose 5
    // columns from the first Assign have to remain.
    target->Assign(other.get());
    EXPECT_EQ(target->GetColCount(), 5);
}

// ---------------------------------------------------------------------------
// Following the Office theme. The project's Wine prefix has no Office: the
// tests write its theme settings and remove them afterwards.

namespace {

// Shared base of the tests that write an Office theme value. A test writes the value, loads a grid
// through LoadGrid and then changes the value or sends a message to see when the grid looks at it
// again.
class OfficeTheme : public testing::Test {
protected:
    void SetUp() override
    {
        // The skip in SetUp keeps the test body from running, so on a machine with its own Office
        // settings no theme value is written by these tests.
        if (!office_.Usable())
            GTEST_SKIP() << "an Office key exists already; it is left alone";
    }
    // Only writes the value; no grid is told. A test that wants a reaction must send the message
    // itself or go through a step that looks at the theme, such as loading with the switch on. In
    // the tests below 3 leads to the black style and 2 to the gray one.
    void SetTheme(DWORD value) { office_.SetValue(L"16.0\\Common", L"UI Theme", value); }
    // A grid streamed with AutoThemeAdapt on a shown form.
    TAdvStringGrid* LoadGrid(TForm* form, bool adapt)
    {
        // The switch is written while the form is loading, as it would be when read from a form
        // file. The form owns the grid, so the returned pointer is valid only as long as the form
        // lives. The form is shown at the end because the tests send messages to the grid's
        // window.
        form->BeginLoading();
        auto* grid = New<TAdvStringGrid>(form);
        grid->SetParent(form);
        grid->SetAutoThemeAdapt(adapt);
        form->EndLoading();
        form->Show();
        return grid;
    }

    // The test framework makes a new fixture for each test, so each test has its own settings
    // object rather than one carried over.
    testing_support::TOfficeSettings office_;
};

} // namespace

// Follows one grid through a load, a silent change of the value, a notification and a notification
// without a change.
TEST_F(OfficeTheme, ALoadedGridTakesTheStyleOfTheThemeAndFollowsItsChanges)
{
    SetTheme(3);
    TOwned<TForm> form(New<TForm>(nullptr));
    TAdvStringGrid* grid = LoadGrid(form.get(), true);
    EXPECT_EQ(grid->GetComponentStyle(), tsOffice2016Black);

    SetTheme(2);
    EXPECT_EQ(grid->GetComponentStyle(), tsOffice2016Black) << "only a notification looks again";
    // The same value 2 had no effect when it was written; the message is what makes the grid read
    // it and go from black to gray.
    SendOwnMessage(grid->GetHandle(), WM_OFFICE_THEME_CHANGED, 0, 0);
    EXPECT_EQ(grid->GetComponentStyle(), tsOffice2016Gray);

    // An unchanged theme does not undo a style chosen since.
    grid->SetComponentStyle(tsWindows7);
    // The theme value is still 2, the one the grid last followed. A grid that applied the style at
    // every notification would go back to tsOffice2016Gray here and overwrite the style chosen by
    // the program.
    SendMessageW(grid->GetHandle(), WM_THEMECHANGED, 0, 0);
    EXPECT_EQ(grid->GetComponentStyle(), tsWindows7);
}

// With the switch off, neither loading nor the notification may touch the style, which stays at
// its run-time default of tsWindowsXP.
TEST_F(OfficeTheme, WithoutAdaptingTheThemeIsLeftAlone)
{
    SetTheme(3);
    TOwned<TForm> form(New<TForm>(nullptr));
    TAdvStringGrid* grid = LoadGrid(form.get(), false);
    EXPECT_EQ(grid->GetComponentStyle(), tsWindowsXP);
    SendOwnMessage(grid->GetHandle(), WM_OFFICE_THEME_CHANGED, 0, 0);
    EXPECT_EQ(grid->GetComponentStyle(), tsWindowsXP);
    // Switched on later, it adapts at once.
    grid->SetAutoThemeAdapt(true);
    EXPECT_EQ(grid->GetComponentStyle(), tsOffice2016Black);
}

// The steps build on one another through two remembered things, the switch and the theme value
// last followed, so they cannot be reordered freely.
TEST_F(OfficeTheme, TheSwitchReachesTheSearchFooterAndRepaints)
{
    SetTheme(3);
    TOwned<TForm> form(New<TForm>(nullptr));
    form->BeginLoading();
    auto* grid = New<TAdvStringGrid>(form.get());
    grid->SetParent(form.get());
    grid->SetAutoThemeAdapt(true);
    EXPECT_TRUE(grid->GetSearchFooter()->GetAutoThemeAdapt()) << "passed on when written";
    // Makes the footer differ from the grid on purpose. Otherwise the check after loading would
    // pass on the value handed over by the setter and would not show the second copy.
    grid->GetSearchFooter()->SetAutoThemeAdapt(false);
    form->EndLoading();
    form->Show();
    EXPECT_TRUE(grid->GetSearchFooter()->GetAutoThemeAdapt()) << "copied again once loaded";
    EXPECT_EQ(grid->GetComponentStyle(), tsOffice2016Black);

    // Writing the value it has does nothing, not even a look at the theme.
    grid->SetComponentStyle(tsWindows7);
    // The theme is now 2 but the grid last followed 3. If writing the same switch value looked at
    // the theme, the style would become gray; it stays at tsWindows7, so the setter returns early.
    SetTheme(2);
    grid->SetAutoThemeAdapt(true);
    EXPECT_EQ(grid->GetComponentStyle(), tsWindows7);

    grid->SetAutoThemeAdapt(false);
    EXPECT_FALSE(grid->GetSearchFooter()->GetAutoThemeAdapt());
    // Back on with the theme it already followed: no new style, but a repaint.
    SetTheme(3);
    // Carries out any paint still pending from the style changes above, and the validation after
    // it clears what may be left, so that the repaint found below comes from the switch alone.
    UpdateWindow(grid->GetHandle());
    ValidateRect(grid->GetHandle(), nullptr);
    grid->SetAutoThemeAdapt(true);
    RECT dirty{};
    EXPECT_TRUE(GetUpdateRect(grid->GetHandle(), &dirty, FALSE));
    EXPECT_EQ(grid->GetComponentStyle(), tsWindows7);
}

// The control look holds its own gradient colours and passes them to the grid as they are written,
// so the two may differ afterwards. Each step checks which side a write reaches.
TEST(GridConstruction, TheControlLookHandsItsHeaderGradientToTheGrid)
{
    TOwned<TAdvStringGrid> grid(New<TAdvStringGrid>(nullptr));
    TControlLook* look = grid->GetControlLook();
    look->SetFixedGradientFrom(clRed);
    look->SetFixedGradientMirrorTo(clBlue);
    EXPECT_EQ(grid->GetPackGradientFrom(), clRed);
    EXPECT_EQ(grid->GetPackGradientMirrorTo(), clBlue);
    // clNone empties the look's own From but leaves the grid's colour; a
    // mirror colour of clNone removes the grid's mirror half.
    look->SetFixedGradientFrom(clNone);
    // The opposite of the From colour in the line above: here clNone does travel to the grid,
    // because without it the mirror half could not be switched off again.
    look->SetFixedGradientMirrorTo(clNone);
    EXPECT_EQ(look->GetFixedGradientFrom(), clNone);
    EXPECT_EQ(grid->GetPackGradientFrom(), clRed);
    EXPECT_EQ(grid->GetPackGradientMirrorTo(), clNone);
    // A system colour is kept as the colour it stood for when written.
    look->SetFixedGradientTo(clBtnFace);
    EXPECT_EQ(grid->GetPackGradientTo(), static_cast<TColor>(ColorToRGB(clBtnFace)));

    // Copying a look between grids copies its values only.
    TOwned<TAdvStringGrid> other(New<TAdvStringGrid>(nullptr));
    // Assign copies the fields without going through the setters' hand-over. The look keeps
    // clBtnFace as the system colour, while the grid has its RGB value.
    other->GetControlLook()->Assign(look);
    EXPECT_EQ(other->GetControlLook()->GetFixedGradientTo(), clBtnFace);
    EXPECT_EQ(other->GetPackGradientTo(), grid->GetPackGradientTo()) << "unchanged: both at their default";
    // The comparison above cannot tell whether the colour was handed over, since clBtnFace is also
    // the default of the other grid. Lime differs from that default, so it settles the question.
    look->SetFixedGradientTo(clLime);
    other->GetControlLook()->Assign(look);
    EXPECT_NE(other->GetPackGradientTo(), clLime);
}

// ---------------------------------------------------------------------------
// The grid unit's start-up (done once for the suite by its environment).

namespace {
// Counts the requests to move the focus frame instead of carrying them out.
struct TFramedGrid : TAdvStringGrid {
    using TAdvStringGrid::TAdvStringGrid;
    int moves = 0;
    // The inherited method is not called, so the count rises but no real frame is moved during
    // these tests.
    void MoveFocusWindow() override { ++moves; }
};
} // namespace

// RegisterWindowMessageW returns the same number for the same string throughout a Windows session,
// so registering the name again gives the id to compare with.
TEST(GridUnit, MessagesAndTheCellsClipboardFormatAreRegistered)
{
    const std::pair<UINT, const wchar_t*> messages[] = {
        {TAdvStringGrid::GridEditShowMessage(), L"GridEditShow"},
        {TAdvStringGrid::GridEditDoneMessage(), L"GridEditDone"},
        {AdvGrid_GridEditPropMessage(), L"GridEditProp"},
        {AdvGrid_DTPShiftFocusMessage(), L"DTPShiftFocus"},
    };
    for (const auto& [id, name] : messages)
        EXPECT_EQ(id, RegisterWindowMessageW(name)) << name;
    wchar_t name[64] = {};
    // A return of 0 means that the format has no name and the buffer is still empty, so the
    // comparison below would say nothing useful.
    ASSERT_GT(GetClipboardFormatNameW(AdvGrid_CellsClipboardFormat(), name, 64), 0);
    EXPECT_STREQ(name, L"TAdvStringGrid Cells");

    // Start-up and shut-down are counted: an inner pair leaves the unit up.
    AdvGrid_Initialize();
    // Finalize must only count down here. If it shut the unit down at the first call, the grids
    // made by later tests would run without its start-up.
    AdvGrid_Finalize();
    EXPECT_EQ(TAdvStringGrid::GridEditShowMessage(), RegisterWindowMessageW(L"GridEditShow"));
}

TEST(GridUnit, MovingAWindowKeepsTheFocusedGridsFrameOnItsCell)
{
    TShownGrid<TFramedGrid> g(3, 4);
    // Showing the grid may already have caused moves; only those after this line are to be
    // counted.
    g->moves = 0;
    FocusedGrid = g.grid;
    g.form->SetBounds(10, 10, 650, 410);
    // Kept before the focus is cleared, so the second move of the form can be compared with it.
    // The lower bound of 2 leaves room for further position messages from a single SetBounds.
    const int whileFocused = g->moves;
    // Besides preparing the second half, this leaves no pointer to the grid in the global after
    // the test has destroyed it.
    FocusedGrid = nullptr;
    g.form->SetBounds(20, 20, 640, 400);
    EXPECT_GE(whileFocused, 2) << "changing and changed";
    EXPECT_EQ(g->moves, whileFocused) << "no focused grid, no moves";
}

// The frame's hook comes and goes with the focused grid: handing the focus
// from grid to grid moves only the one focused, and a grid focused again
// after none was gets its moves back.
TEST(GridUnit, TheFocusFrameFollowsWhicheverGridIsFocused)
{
    TShownGrid<TFramedGrid> a(3, 4);
    TShownGrid<TFramedGrid> b(3, 4);
    // Resets both counters and then moves both windows. The offset changes with each call, giving
    // left edges of 11 and 31, then 12 and 32, then 13 and 33, so no call repeats bounds that are
    // already in place.
    const auto moveBoth = [&](int offset) {
        a->moves = b->moves = 0;
        a.form->SetBounds(10 + offset, 10, 640, 400);
        b.form->SetBounds(30 + offset, 30, 640, 400);
    };
    FocusedGrid = a.grid;
    // The focus passes directly from one grid to the other, with no null in between, so this step
    // covers a change of grid while the hook is in place.
    FocusedGrid = b.grid;
    moveBoth(1);
    EXPECT_EQ(a->moves, 0);
    // Two windows with at least two notifications each make 4. The window of the first grid counts
    // as well, so the frame follows the moves of windows other than the one its grid is on.
    EXPECT_GE(b->moves, 4) << "both windows moved while b was focused";

    FocusedGrid = nullptr;
    moveBoth(2);
    EXPECT_EQ(a->moves + b->moves, 0);

    // Here the focus comes from null, so the hook has to be set up a second time after having been
    // removed.
    FocusedGrid = a.grid;
    moveBoth(3);
    FocusedGrid = nullptr;
    EXPECT_GE(a->moves, 4);
    EXPECT_EQ(b->moves, 0);
}

// One switch writes to four places: the grid itself, its navigation settings, its options and its
// mouse actions. A change to any of these defaults must keep the whole set in step.
TEST(GridSwitches, SpreadSheetTurnsOnRangeSelectionAndEditing)
{
    datagrid_test::TFilledGrid<> g(4, 4);
    g->SetSpreadSheet(true);
    EXPECT_TRUE(g->GetSpreadSheet());
    EXPECT_TRUE(g->GetSelectionRectangle());
    EXPECT_TRUE(g->GetSelectionResizer());
    EXPECT_TRUE(g->GetNavigation()->GetAllowSmartClipboard());
    EXPECT_TRUE(g->GetOptions().Contains(goRangeSelect));
    EXPECT_TRUE(g->GetOptions().Contains(goEditing));
    EXPECT_TRUE(g->GetMouseActions()->GetRangeSelectAndEdit());
}

// The grid takes the difference in the form's size, not the size itself: 50 wider and 30 higher
// for the form means the same for the grid.
TEST(GridSwitches, SizeWithFormFollowsTheFormsSize)
{
    datagrid_test::TShownGrid<> g(4, 4);
    g->SetSizeWithForm(true);
    const int width = g->GetWidth();
    const int height = g->GetHeight();
    g.form->SetBounds(g.form->GetLeft(), g.form->GetTop(), g.form->GetWidth() + 50, g.form->GetHeight() + 30);
    // Lets size messages still in the queue be handled before the grid is measured.
    Application->ProcessMessages();
    EXPECT_EQ(g->GetWidth(), width + 50);
    EXPECT_EQ(g->GetHeight(), height + 30);
    g->SetSizeWithForm(false);
    g.form->SetBounds(g.form->GetLeft(), g.form->GetTop(), g.form->GetWidth() - 50, g.form->GetHeight() - 30);
    Application->ProcessMessages();
    EXPECT_EQ(g->GetWidth(), width + 50) << "anchored at the left and top only";
}

// The seven values written are all different, so a routine that returned the wrong field of the
// settings would be noticed.
TEST(GridUnitRoutines, LocaleVersionAndTransparentStyle)
{
    // The format settings are global, so the copy is put back at the end of this block; later
    // tests would otherwise format numbers and dates with these separators.
    const TFormatSettings saved = FormatSettings;
    FormatSettings.DecimalSeparator = L',';
    FormatSettings.ThousandSeparator = L'\u00A0';
    FormatSettings.DateSeparator = L'.';
    FormatSettings.TimeSeparator = L'-';
    FormatSettings.ShortDateFormat = L"dd.MM.yyyy";
    FormatSettings.ShortTimeFormat = L"H-mm";
    FormatSettings.LongTimeFormat = L"H-mm-ss";
    EXPECT_EQ(LocaleDecimalSeparator(), L',');
    EXPECT_EQ(LocaleThousandSeparator(), L'\u00A0');
    EXPECT_EQ(LocaleDateSeparator(), L'.');
    EXPECT_EQ(LocaleTimeSeparator(), L'-');
    EXPECT_EQ(LocaleShortDateFormat(), L"dd.MM.yyyy");
    EXPECT_EQ(LocaleShortTimeFormat(), L"H-mm");
    EXPECT_EQ(LocaleLongTimeFormat(), L"H-mm-ss");
    FormatSettings = saved;

    // A system library carries a version block; a text file and a missing file do not.
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const int kernel = GetFileVersionMS(String(system) + L"\\kernel32.dll");
    EXPECT_NE(kernel, -1);
    // The result carries the major version in its high word and the minor in its low word, and -1
    // stands for no version. The check against -1 has to come first, because the high word of -1
    // is 65535 and would pass this one.
    EXPECT_GE(HIWORD(static_cast<DWORD>(kernel)), 5);
    testing_support::TempDir dir;
    testing_support::WriteBytes(dir.File(L"plain.txt"), "no version here");
    EXPECT_EQ(GetFileVersionMS(dir.File(L"plain.txt")), -1);
    EXPECT_EQ(GetFileVersionMS(dir.File(L"missing.dll")), -1);

    TShownGrid<> g(2, 2);
    // Checked beforehand, so that the style found after the call is known to come from it.
    EXPECT_FALSE(GetWindowLongPtrW(g->GetHandle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT);
    SetWindowTransparentStyle(g->GetHandle());
    EXPECT_TRUE(GetWindowLongPtrW(g->GetHandle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT);
}

TEST(GridSwitches, DesignHelperAndRowIndicatorRepaintAndNoLookupListLeavesTheItems)
{
    TShownGrid<> g(4, 6);
    const HWND wnd = g->GetHandle();
    // Makes row 3 the current row, which is where the row indicator is expected further down.
    g->FocusCell(2, 3);
    Application->ProcessMessages();
    const auto repaintAsked = [wnd] { return GetUpdateRect(wnd, nullptr, FALSE) != FALSE; };

    ValidateRect(wnd, nullptr);
    g->SetShowDesignHelper(g->GetShowDesignHelper());
    EXPECT_FALSE(repaintAsked()) << "no change, no repaint";
    g->SetShowDesignHelper(!g->GetShowDesignHelper());
    EXPECT_TRUE(repaintAsked());

    // The indicator shows in column 0 of the current row.
    ValidateRect(wnd, nullptr);
    TOwned<TBitmap> arrow(New<TBitmap>());
    arrow->SetSize(8, 8);
    g->SetRowIndicator(arrow.get());
    EXPECT_EQ(g->GetRowIndicator()->GetWidth(), 8);
    // GetUpdateRgn fills a region that must already exist, so an empty one is created for it. The
    // exact region is used because the rectangle from GetUpdateRect is the bounding box of all
    // invalid parts and could cover the cell without the cell being invalid.
    const TRegionHandle update(CreateRectRgn(0, 0, 0, 0));
    GetUpdateRgn(wnd, update.Get(), FALSE);
    const TRect indicator = g->CellRect(0, 3);
    EXPECT_TRUE(PtInRegion(update.Get(), (indicator.left + indicator.right) / 2, (indicator.top + indicator.bottom) / 2));

    g->GetLookupItems()->Add(L"Apple");
    // A null list is accepted and leaves the items as they are; it does not clear them.
    g->SetLookupItems(nullptr);
    ASSERT_EQ(g->GetLookupItems()->Count(), 1);
    EXPECT_EQ(g->GetLookupItems()->Get(0), L"Apple");
}

// The hidden rich edit that renders rich-text cells: a borderless,
// transparent child of the grid without a size, made once.
TEST(GridSwitches, TheRichTextRendererIsAZeroSizedTransparentChild)
{
    TShownGrid<> g(4, 6);
    // GetRichEdit returns a more general type, and the cast checks that the object really is the
    // grid's own class.
    auto* rich = dynamic_cast<TAdvRichEdit*>(g->GetRichEdit());
    ASSERT_NE(rich, nullptr) << "the grid's own rich edit";
    // A second call must return the same object, since a new one per call would add a child window
    // each time.
    EXPECT_EQ(g->GetRichEdit(), rich);
    EXPECT_EQ(rich->GetOwner(), g.grid);
    EXPECT_EQ(rich->GetParent(), g.grid);
    EXPECT_EQ(rich->GetBoundsRect(), TRect(0, 0, 0, 0));
    EXPECT_EQ(rich->GetBorderStyle(), bsNone);
    // Asked before GetHandle, which would create a missing window on demand and so hide that none
    // had been made.
    ASSERT_TRUE(rich->HandleAllocated());
    // The parent is shown, so the result has to come from the rich edit's own window being hidden.
    EXPECT_FALSE(IsWindowVisible(rich->GetHandle()));
    EXPECT_TRUE(GetWindowLongPtrW(rich->GetHandle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT);
}

// The colour and image pickers report each pick through the grid with the
// current cell; a control finds the nearest form it sits on.
TEST(GridSwitches, PickerSelectionsReachTheGridsEventsAndTheParentFormIsFound)
{
    TShownGrid<> g(4, 6);
    g->FocusCell(2, 3);
    // Both handlers write to this one list, so its length shows that each pick was reported
    // exactly once.
    std::vector<String> seen;
    g->OnColorSelect = [&](TObject*, int ACol, int ARow, TColor Color, const String& Value) {
        seen.push_back(IntToStr(ACol) + L"," + IntToStr(ARow) + L"," + IntToStr(static_cast<int>(Color)) + L"," +
                       Value);
    };
    g->OnImageSelect = [&](TObject*, int ACol, int ARow, int Index) {
        seen.push_back(IntToStr(ACol) + L"," + IntToStr(ARow) + L",image " + IntToStr(Index));
    };
    TGridColorDropDown* colors = g->GetColorPickerDropDown();
    colors->SetSelectedColor(clRed);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], L"2,3," + IntToStr(static_cast<int>(clRed)) + L"," + colors->GetColorValueText());
    TGridImageDropDown* images = g->GetImagePickerDropDown();
    // The items have to exist before one is picked; index 1 then is the second, reported as
    // "2,3,image 1".
    images->GetItems()->Add()->SetCaption(L"first");
    images->GetItems()->Add()->SetCaption(L"second");
    images->SetItemIndex(1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], L"2,3,image 1");

    EXPECT_EQ(TAdvStringGrid::FindParentForm(g.grid), g.form);
    EXPECT_EQ(TAdvStringGrid::FindParentForm(g.form), g.form);
    // A form placed inside another form's client is the nearest one.
    TForm* inner = New<TForm>(g.form);
    // Gives the panel below two forms above it, which makes the nearest one distinguishable from
    // the outermost.
    inner->SetParent(g.form);
    TPanel* panel = New<TPanel>(inner);
    panel->SetParent(inner);
    EXPECT_EQ(TAdvStringGrid::FindParentForm(panel), inner);
    // This panel has an owner but no parent. The null result shows that the search goes along the
    // parents and does not fall back on the owner.
    TPanel* loose = New<TPanel>(g.form);
    EXPECT_EQ(TAdvStringGrid::FindParentForm(loose), nullptr);
}

// Writing one of the grid's appearance objects copies the other grid's
// settings through Assign: those each object copies and those it leaves.
TEST(GridConstruction, AppearanceObjectsCopyTheirSettingsAndLeaveTheRest)
{
    // One setting to copy. With copied true the target must end with the source's value; with
    // false it must keep the value it had before.
    struct CopyCase {
        const char* name;
        std::function<void(TAdvStringGrid*)> change;
        std::function<long long(TAdvStringGrid*)> read;
        bool copied;
    };
    // Shortens the rows below. They capture it by reference, so it has to stay alive as long as
    // the table.
    const auto look = [](TAdvStringGrid* g) { return g->GetControlLook(); };
    // The rows marked false record settings that stay behind when the object is assigned. A new
    // property belongs here with the behaviour its Assign really has, and its change must write
    // something other than the default. The glyph rows compare widths only.
    const CopyCase cases[] = {
        {"ControlLook.ButtonPrefix", [&](auto g) { look(g)->SetButtonPrefix(true); }, [&](auto g) { return look(g)->GetButtonPrefix(); }, true},
        {"ControlLook.RadioSize", [&](auto g) { look(g)->SetRadioSize(13); }, [&](auto g) { return look(g)->GetRadioSize(); }, true},
        {"ControlLook.ControlStyle", [&](auto g) { look(g)->SetControlStyle(csFlat); }, [&](auto g) { return look(g)->GetControlStyle(); }, true},
        {"ControlLook.CheckedGlyph", [&](auto g) { look(g)->GetCheckedGlyph()->SetSize(7, 5); }, [&](auto g) { return look(g)->GetCheckedGlyph()->GetWidth(); }, true},
        {"ControlLook.RadioOffGlyph", [&](auto g) { look(g)->GetRadioOffGlyph()->SetSize(6, 5); }, [&](auto g) { return look(g)->GetRadioOffGlyph()->GetWidth(); }, true},
        {"ControlLook.ProgressMarginY", [&](auto g) { look(g)->SetProgressMarginY(5); }, [&](auto g) { return look(g)->GetProgressMarginY(); }, true},
        {"ControlLook.ProgressBorderColor", [&](auto g) { look(g)->SetProgressBorderColor(0x123456); }, [&](auto g) { return look(g)->GetProgressBorderColor(); }, true},
        {"ControlLook.CommentColor", [&](auto g) { look(g)->SetCommentColor(0x123456); }, [&](auto g) { return look(g)->GetCommentColor(); }, true},
        {"ControlLook.RadioAlwaysActive", [&](auto g) { look(g)->SetRadioAlwaysActive(true); }, [&](auto g) { return look(g)->GetRadioAlwaysActive(); }, true},
        {"ControlLook.FixedGradientHoverMirrorTo", [&](auto g) { look(g)->SetFixedGradientHoverMirrorTo(0x123456); }, [&](auto g) { return look(g)->GetFixedGradientHoverMirrorTo(); }, true},
        {"ControlLook.FixedGradientDownBorder", [&](auto g) { look(g)->SetFixedGradientDownBorder(0x123456); }, [&](auto g) { return look(g)->GetFixedGradientDownBorder(); }, true},
        {"ControlLook.SpinButtonsAlwaysVisible", [&](auto g) { look(g)->SetSpinButtonsAlwaysVisible(true); }, [&](auto g) { return look(g)->GetSpinButtonsAlwaysVisible(); }, true},
        {"ControlLook.DropDownCount", [&](auto g) { look(g)->SetDropDownCount(3); }, [&](auto g) { return look(g)->GetDropDownCount(); }, true},
        {"ControlLook.DropDownFooter", [&](auto g) { look(g)->GetDropDownFooter()->SetHeight(31); }, [&](auto g) { return look(g)->GetDropDownFooter()->GetHeight(); }, true},
        {"ControlLook.HintMaxWidth", [&](auto g) { look(g)->SetHintMaxWidth(90); }, [&](auto g) { return look(g)->GetHintMaxWidth(); }, true},
        {"ControlLook.FlatButton", [&](auto g) { look(g)->SetFlatButton(true); }, [&](auto g) { return look(g)->GetFlatButton(); }, false},
        {"ControlLook.ProgressXP", [&](auto g) { look(g)->SetProgressXP(true); }, [&](auto g) { return look(g)->GetProgressXP(); }, false},
        {"ControlLook.NoDisabledCheckRadioLook", [&](auto g) { look(g)->SetNoDisabledCheckRadioLook(true); }, [&](auto g) { return look(g)->GetNoDisabledCheckRadioLook(); }, false},
        {"ControlLook.NoDisabledButtonLook", [&](auto g) { look(g)->SetNoDisabledButtonLook(true); }, [&](auto g) { return look(g)->GetNoDisabledButtonLook(); }, false},
        {"ControlLook.FixedDropDownButton", [&](auto g) { look(g)->SetFixedDropDownButton(true); }, [&](auto g) { return look(g)->GetFixedDropDownButton(); }, false},
        {"BackGround.Left", [](auto g) { g->GetBackGround()->SetLeft(4); }, [](auto g) { return g->GetBackGround()->GetLeft(); }, true},
        {"BackGround.Cells", [](auto g) { g->GetBackGround()->SetCells(bcAll); }, [](auto g) { return g->GetBackGround()->GetCells(); }, true},
        {"BackGround.ColorTo", [](auto g) { g->GetBackGround()->SetColorTo(0x123456); }, [](auto g) { return g->GetBackGround()->GetColorTo(); }, true},
        {"ProgressAppearance.Level2ColorTo", [](auto g) { g->GetProgressAppearance()->SetLevel2ColorTo(0x123456); }, [](auto g) { return g->GetProgressAppearance()->GetLevel2ColorTo(); }, true},
        {"ProgressAppearance.Level1Perc", [](auto g) { g->GetProgressAppearance()->SetLevel1Perc(40); }, [](auto g) { return g->GetProgressAppearance()->GetLevel1Perc(); }, true},
        {"ProgressAppearance.Stacked", [](auto g) { g->GetProgressAppearance()->SetStacked(true); }, [](auto g) { return g->GetProgressAppearance()->GetStacked(); }, true},
        {"ProgressAppearance.Style", [](auto g) { g->GetProgressAppearance()->SetStyle(psClassic); }, [](auto g) { return g->GetProgressAppearance()->GetStyle(); }, true},
        {"Grouping.SummaryTextColor", [](auto g) { g->GetGrouping()->SetSummaryTextColor(0x123456); }, [](auto g) { return g->GetGrouping()->GetSummaryTextColor(); }, true},
        {"Grouping.AutoSelectGroup", [](auto g) { g->GetGrouping()->SetAutoSelectGroup(true); }, [](auto g) { return g->GetGrouping()->GetAutoSelectGroup(); }, true},
        {"Grouping.HeaderLineColor", [](auto g) { g->GetGrouping()->SetHeaderLineColor(0x123456); }, [](auto g) { return g->GetGrouping()->GetHeaderLineColor(); }, false},
        {"Grouping.SummaryLineWidth", [](auto g) { g->GetGrouping()->SetSummaryLineWidth(5); }, [](auto g) { return g->GetGrouping()->GetSummaryLineWidth(); }, false},
        {"Grouping.Summary", [](auto g) { g->GetGrouping()->SetSummary(true); }, [](auto g) { return g->GetGrouping()->GetSummary(); }, false},
        {"DragDropSettings.OleColumnReorder", [](auto g) { g->GetDragDropSettings()->SetOleColumnReorder(true); }, [](auto g) { return g->GetDragDropSettings()->GetOleColumnReorder(); }, true},
        {"DragDropSettings.ShowCells", [](auto g) { g->GetDragDropSettings()->SetShowCells(false); }, [](auto g) { return g->GetDragDropSettings()->GetShowCells(); }, true},
        {"Balloon.ReshowDelay", [](auto g) { g->GetBalloon()->SetReshowDelay(77); }, [](auto g) { return g->GetBalloon()->GetReshowDelay(); }, true},
        {"Balloon.BackgroundColor", [](auto g) { g->GetBalloon()->SetBackgroundColor(0x123456); }, [](auto g) { return g->GetBalloon()->GetBackgroundColor(); }, true},
        {"ShowModified.Enabled", [](auto g) { g->GetShowModified()->SetEnabled(true); }, [](auto g) { return g->GetShowModified()->GetEnabled(); }, true},
        {"DragScrollOptions.Active", [](auto g) { g->GetDragScrollOptions()->SetActive(true); }, [](auto g) { return g->GetDragScrollOptions()->GetActive(); }, true},
        {"DragScrollOptions.RepeatDelay", [](auto g) { g->GetDragScrollOptions()->GetDelays()->SetRepeatDelay(40); }, [](auto g) { return g->GetDragScrollOptions()->GetDelays()->GetRepeatDelay(); }, true},
        {"DragScrollOptions.RightMargin", [](auto g) { g->GetDragScrollOptions()->GetMargins()->SetRightMargin(9); }, [](auto g) { return g->GetDragScrollOptions()->GetMargins()->GetRightMargin(); }, true},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        TOwned<TAdvStringGrid> source(New<TAdvStringGrid>(nullptr));
        TOwned<TAdvStringGrid> target(New<TAdvStringGrid>(nullptr));
        // Taken from the target before anything is written to it. Both grids are new, so it also
        // serves as the source's default.
        const long long before = c.read(target.get());
        c.change(source.get());
        // A change equal to the default would let a row pass whether or not the setting is copied.
        // ASSERT ends the whole test there, so the rows after it do not run.
        ASSERT_NE(c.read(source.get()), before) << "the change must show";
        // All eight objects are written for every row, so a row need not say which one it belongs
        // to. The line after them expects, for RadioSize, the 13 of the source, but for FlatButton
        // the target's earlier value.
        target->SetControlLook(source->GetControlLook());
        target->SetBackGround(source->GetBackGround());
        target->SetProgressAppearance(source->GetProgressAppearance());
        target->SetGrouping(source->GetGrouping());
        target->SetDragDropSettings(source->GetDragDropSettings());
        target->SetBalloon(source->GetBalloon());
        target->SetShowModified(source->GetShowModified());
        target->SetDragScrollOptions(source->GetDragScrollOptions());
        EXPECT_EQ(c.read(target.get()), c.copied ? c.read(source.get()) : before);
    }
}

// A hovered or pressed header colour of clNone empties the control look's
// own value and leaves the grid's; a mirror colour of clNone reaches it.
TEST(GridConstruction, HoverAndDownColoursOfNoneLeaveTheGridsOwnButMirrorsReachIt)
{
    TOwned<TAdvStringGrid> grid(New<TAdvStringGrid>(nullptr));
    TControlLook* look = grid->GetControlLook();
    // Real colours are written first, each a different one. Only then can a later clNone that is
    // ignored by the grid be told from one that reaches it, and a value in the wrong field be
    // noticed.
    look->SetFixedGradientHoverFrom(0x111111);
    look->SetFixedGradientHoverBorder(0x222222);
    look->SetFixedGradientDownTo(0x333333);
    look->SetFixedGradientDownMirrorFrom(0x444444);
    look->SetFixedGradientHoverFrom(clNone);
    look->SetFixedGradientHoverBorder(clNone);
    look->SetFixedGradientDownTo(clNone);
    look->SetFixedGradientDownMirrorFrom(clNone);
    EXPECT_EQ(look->GetFixedGradientHoverFrom(), clNone);
    EXPECT_EQ(look->GetFixedGradientDownTo(), clNone);
    // Three plain colours keep their first values in the grid, while the mirror colour ends as
    // clNone, although all four were cleared in the look.
    EXPECT_EQ(grid->GetHoverGradient().From, 0x111111);
    EXPECT_EQ(grid->GetHoverGradient().Border, 0x222222);
    EXPECT_EQ(grid->GetDownGradient().To, 0x333333);
    EXPECT_EQ(grid->GetDownGradient().MirrorFrom, clNone);
}

// While designing, switching the drop target on registers nothing; at run
// time it registers the window, and off revokes it.
TEST(GridConstruction, TheDropTargetRegistersOnlyAtRunTime)
{
    // Both states run the same steps on a new grid, so the only difference between the two passes
    // is the designing flag.
    for (const bool designing : {true, false}) {
        SCOPED_TRACE(designing ? "designing" : "running");
        TShownGrid<> g(3, 3);
        if (designing)
            g->SetDesigning(true);
        g->GetDragDropSettings()->SetOleDropTarget(true);
        // The property keeps the written value in both states; only the registration with the
        // system depends on designing.
        EXPECT_TRUE(g->GetDragDropSettings()->GetOleDropTarget());
        // Used as a probe: it returns S_OK if the window was registered and
        // DRAGDROP_E_NOTREGISTERED if not. It also removes the registration, so the switch-off
        // that follows must cope with a window that is no longer registered.
        const HRESULT revoked = RevokeDragDrop(g->GetHandle());
        EXPECT_EQ(revoked, designing ? DRAGDROP_E_NOTREGISTERED : S_OK);
        g->GetDragDropSettings()->SetOleDropTarget(false);
        // Takes the grid out of the designing state before it is destroyed at the end of the pass.
        if (designing)
            g->SetDesigning(false);
    }
}
