// The grid's event dispatch: each Do-method applies the grid's own default
// first, then the handler sees it and may change the outcome where that is
// allowed; and the hooks the base grid asks.
#include "AdvGrid.h"
#include "AdvUtil.h"
#include "DataGridSupport.h"
#include <gtest/gtest.h>

using namespace datagrid_test;

namespace {

// Using-declarations in a struct make the grid's dispatch methods public, so tests can call them
// directly with chosen arguments instead of provoking them through painting, mouse or keyboard
// input. The inherited constructors allow a grid to be built with a null owner. A method that is
// not accessible from outside the grid needs its own line here before a test can call it.
struct TDispatchGrid : TAdvStringGrid {
    using TAdvStringGrid::TAdvStringGrid;
    using TAdvStringGrid::DoGetAlignment;
    using TAdvStringGrid::DoGetCellColor;
    using TAdvStringGrid::GetCellDefaults;
    using TAdvStringGrid::DoGetCheckFalse;
    using TAdvStringGrid::DoGetCheckTrue;
    using TAdvStringGrid::DoGridHint;
    using TAdvStringGrid::DoHasComboBox;
    using TAdvStringGrid::DoHasEditBtn;
    using TAdvStringGrid::DoHasFilterEdit;
    using TAdvStringGrid::DoHasSpinEdit;
    using TAdvStringGrid::DoHoverButtonClick;
    using TAdvStringGrid::DoIsFixedCell;
    using TAdvStringGrid::DoRatingChange;
    using TAdvStringGrid::DoSelectionChanged;
    using TAdvStringGrid::HasNoEditor;
    using TAdvStringGrid::IsFixedCell;
    using TAdvStringGrid::QueryCellEditable;
};

// Google Test builds a new fixture for each test, so handlers, options and cell properties set in
// one test do not reach the next. The grid has 6 columns and 8 rows, which makes column 5 and row
// 7 the last. The brush and font are the objects the colour calls write their answer into.
struct Dispatch : testing::Test {
    TFilledGrid<TDispatchGrid> g{6, 8};
    TOwned<TBrush> brush{New<TBrush>()};
    TOwned<TFont> font{New<TFont>()};
};

} // namespace

// Each call hands in a brush and font of known state and checks what is left in them, which shows
// the source that won. The later sections rely on the earlier setup, because it is one grid
// throughout.
TEST_F(Dispatch, CellColourTakesTheActiveHeadersThenTheCellsOwnThenTheHandler)
{
    g->SetActiveCellShow(true);
    g->SetActiveCellColor(clLime);
    g->GetActiveCellFont()->SetName(L"Courier New");
    // With the focus at column 3, row 4, the active headers are (0,4), sharing its row, and (3,0),
    // sharing its column.
    g->FocusCell(3, 4);
    struct Case {
        int col, row;
        bool header;
    };
    // The last two cases are headers of other rows and columns, so they must keep the white and
    // Arial they start with.
    for (const Case& c : {Case{0, 4, true}, Case{3, 0, true}, Case{0, 3, false}, Case{2, 0, false}}) {
        // The same brush and font serve each pass, so they are reset first; otherwise lime from an
        // active header would still be there when an inactive one is checked.
        brush->SetColor(clWhite);
        font->SetName(L"Arial");
        g->DoGetCellColor(c.col, c.row, {}, brush.get(), font.get());
        EXPECT_EQ(brush->GetColor() == clLime, c.header) << c.col << "," << c.row;
        EXPECT_EQ(font->GetName() == L"Courier New", c.header) << c.col << "," << c.row;
    }

    // A cell's own colours and font, but no brush under a graphic.
    TCellProperties* plain = g->GetCellProperties(2, 2);
    plain->SetBrushColor(clYellow);
    plain->SetFontColor(clRed);
    plain->SetFontSize(15);
    plain->SetFontStyle(TFontStyles{fsItalic});
    TCellProperties* pictured = g->GetCellProperties(2, 3);
    pictured->SetBrushColor(clYellow);
    // The test keeps ownership of the graphic; the cell is only given a pointer to it.
    TOwned<TObject> graphic(New<TObject>());
    pictured->SetGraphicObject(graphic.get());
    brush->SetColor(clWhite);
    g->DoGetCellColor(2, 2, {}, brush.get(), font.get());
    EXPECT_EQ(brush->GetColor(), clYellow);
    EXPECT_EQ(font->GetColor(), clRed);
    EXPECT_EQ(font->GetSize(), 15);
    EXPECT_TRUE(font->GetStyle().Contains(fsItalic));
    // The previous call left the brush yellow, the very colour this cell also asks for. Starting
    // from white makes an untouched brush distinguishable from a filled one.
    brush->SetColor(clWhite);
    g->DoGetCellColor(2, 3, {}, brush.get(), font.get());
    EXPECT_EQ(brush->GetColor(), clWhite);
    // The graphic is released when the test body ends, while the grid belongs to the fixture and
    // lives longer, so the cell must let go of the pointer first.
    pictured->SetGraphicObject(nullptr);

    // The handler comes last and has the final word.
    g->OnGetCellColor = [](TObject*, int, int, TGridDrawState, TBrush* b, TFont*) { b->SetColor(clAqua); };
    // Cell (2,2) still has its own yellow, so aqua can only remain if the handler runs after the
    // cell's properties have been applied.
    g->DoGetCellColor(2, 2, {}, brush.get(), font.get());
    EXPECT_EQ(brush->GetColor(), clAqua);
}

// A cell's default look keeps its own fill only where the painter would
// show it: fixed cells, bands and a gradient behind the cells leave the fill
// to the painter; the current cell counts as a plain one here.
TEST_F(Dispatch, DefaultsLeaveTheFillToThePainterWhereItDrawsItsOwn)
{
    // The set function changes one thing on the grid, and ownFill says whether the brush should
    // still hold a colour afterwards.
    struct Case {
        const char* name;
        std::function<void()> set;
        int col, row;
        bool ownFill;
    };
    const Case cases[] = {
        {"a normal cell", [] {}, 2, 5, true},
        {"the current cell", [&] { g->FocusCell(2, 5); }, 2, 5, true},
        {"a fixed row", [] {}, 2, 0, false},
        {"a fixed column", [] {}, 0, 5, false},
        {"bands", [&] { g->GetBands()->SetActive(true); }, 2, 5, false},
        {"a gradient behind the cells", [&] { g->GetBackGround()->SetDisplay(bdGradientVert); }, 2, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one grid, so bands, background and focus go back to a neutral state
        // before the case applies its own change. Focus is parked at (4,2), away from the tested
        // cells; running set before these lines would undo it.
        g->GetBands()->SetActive(false);
        g->GetBackGround()->SetDisplay(bdTile);
        g->FocusCell(4, 2);
        c.set();
        brush->SetColor(clRed);
        // The end colour starts as red so that finding clNone later proves the call cleared it.
        TColor colorTo = clRed, mirror = clNone, mirrorTo = clNone;
        TAlignment ha = taLeftJustify;
        TVAlignment va = vtaTop;
        bool wrap = false;
        TCellGradientDirection direction = GradientHorizontal;
        g->GetCellDefaults(c.col, c.row, font.get(), brush.get(), colorTo, mirror, mirrorTo, ha, va, wrap, direction);
        EXPECT_EQ(brush->GetColor() != clNone, c.ownFill);
        // The gradient's end colour is checked only where the painter does the fill; for a cell
        // with its own fill no value is required here.
        if (!c.ownFill)
            EXPECT_EQ(colorTo, clNone);
    }
}

// The cell under the pointer may choose the cursor: the handler starts from
// the screen's cursor and gets the cell and the point in the grid.
TEST(CellCursor, TheHandlerChoosesTheCursorOfTheCellUnderThePointer)
{
    // The pointer belongs to the whole desktop, so its position is remembered here and put back at
    // the end.
    POINT saved{};
    GetCursorPos(&saved);
    // A shown grid is needed because the test converts cell positions to screen coordinates and
    // sends a message to the window handle.
    TShownGrid<> g(5, 6);
    std::vector<std::pair<int, int>> asked;
    g->OnGetCellCursor = [&](TObject*, int ACol, int ARow, int, int, TCursor& ACursor) {
        asked.push_back({ACol, ARow});
        if (ACol == 2)
            ACursor = crHandPoint;
    };
    struct Case {
        int col, row;
        bool hand;
    };
    for (const Case& c : {Case{2, 3, true}, Case{3, 3, false}}) {
        const TRect r = g->CellRect(c.col, c.row);
        // The middle of the cell is used so that the point stays clear of the borders with its
        // neighbours.
        const POINT screen = g->ClientToScreen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        // After the pointer is moved, the cursor is set back to the default, so a hand left by the
        // column 2 case cannot be taken for the answer in column 3.
        SetCursorPos(screen.x, screen.y);
        ::SetCursor(Screen->GetCursors(crDefault));
        // Sending the message directly runs the window procedure before the call returns, so no
        // message loop is needed. The low word says the pointer is in the client area, the high
        // word which mouse message caused the request.
        SendMessageW(g->GetHandle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(g->GetHandle()),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        // Only the latest question is compared, so the handler may be asked more than once for a
        // move.
        EXPECT_EQ(asked.back(), std::make_pair(c.col, c.row));
        EXPECT_EQ(::GetCursor() == Screen->GetCursors(crHandPoint), c.hand) << c.col;
    }
    SetCursorPos(saved.x, saved.y);
}

// Mind the argument order: DoIsFixedCell and its handler take the row first, while IsFixedCell
// takes the column first. The call (2,3) therefore means row 2, column 3, and is recorded as the
// pair {3,2}, since the list stores column before row.
TEST_F(Dispatch, FixedCellsAreDecidedBeforeTheHandlerIsAsked)
{
    std::vector<std::pair<int, int>> asked;
    g->OnIsFixedCell = [&](TObject*, int r, int c, bool& fixed) {
        asked.emplace_back(c, r);
        fixed = c == 3;
    };
    // The flag is both input and output, so it is cleared before each call to keep an earlier
    // answer from carrying over.
    bool fixed = false;
    g->DoIsFixedCell(0, 2, fixed);
    EXPECT_TRUE(fixed);
    fixed = false;
    g->DoIsFixedCell(2, 0, fixed);
    EXPECT_TRUE(fixed);
    EXPECT_TRUE(asked.empty()) << "cells already fixed never reach the handler";
    fixed = false;
    g->DoIsFixedCell(2, 3, fixed);
    EXPECT_TRUE(fixed);
    fixed = false;
    g->DoIsFixedCell(2, 2, fixed);
    EXPECT_FALSE(fixed);
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{3, 2}, {2, 2}}));

    // Footer rows and right columns count as fixed for drawing.
    g->OnIsFixedCell = nullptr;
    // With 8 rows and 6 columns, one footer makes row 7 fixed and one right column makes column 5
    // fixed. Cell (2,3) lies in neither and stays normal.
    g->SetFixedFooters(1);
    g->SetFixedRightCols(1);
    EXPECT_TRUE(g->IsFixedCell(2, 7));
    EXPECT_TRUE(g->IsFixedCell(5, 3));
    EXPECT_FALSE(g->IsFixedCell(2, 3));

    // A grid shrunk to its kept fixed row counts every row as fixed.
    g->SetFixedRowAlways(true);
    g->SetFixedRows(1);
    g->SetRowCount(1);
    fixed = false;
    g->DoIsFixedCell(0, 2, fixed);
    EXPECT_TRUE(fixed);
}

// The answer goes through an in-out flag that is set to true before each query, so a false result
// must come from the query itself.
TEST_F(Dispatch, EditabilityFollowsTheCellTheOptionsAndTheHandler)
{
    g->SetOptions(g->GetOptions() + goEditing);
    bool can = true;
    g->QueryCellEditable(2, 2, can);
    EXPECT_TRUE(can);

    g->GetCellProperties(2, 2)->SetReadOnly(true);
    can = true;
    g->QueryCellEditable(2, 2, can);
    EXPECT_FALSE(can);

    // The read-only mark is removed before editing is switched off, leaving the missing option as
    // the only reason for the next refusal.
    g->GetCellProperties(2, 2)->SetReadOnly(false);
    g->SetOptions(g->GetOptions() - goEditing);
    can = true;
    g->QueryCellEditable(2, 2, can);
    EXPECT_FALSE(can) << "without editing only range-select-and-edit allows it";
    g->GetMouseActions()->SetRangeSelectAndEdit(true);
    can = true;
    g->QueryCellEditable(2, 2, can);
    EXPECT_TRUE(can);

    // The handler is asked about the base cell of a merged block.
    std::vector<std::pair<int, int>> asked;
    g->OnCanEditCell = [&](TObject*, int r, int c, bool& CanEdit) {
        asked.emplace_back(c, r);
        CanEdit = false;
    };
    // The block covers columns 1 to 2 and rows 4 to 5. Asking about its far corner (2,5) must
    // reach the handler as (1,4). Range-select-and-edit is still on, so the query is not refused
    // before the handler gets its turn.
    g->MergeCells(1, 4, 2, 2);
    can = true;
    g->QueryCellEditable(2, 5, can);
    EXPECT_FALSE(can);
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, 4}}));
}

TEST_F(Dispatch, EditorQuestionsUseTheHandlerOrTheAlwaysVisibleButtons)
{
    EXPECT_FALSE(g->HasNoEditor(2, 2)) << "no handler: the cell has its editor";
    // Column 2 gets no editor and the other columns a spin editor; the spin checks below depend on
    // this split.
    g->OnGetEditorType = [](TObject*, int c, int, TEditorType& e) { e = c == 2 ? edNone : edSpinEdit; };
    EXPECT_TRUE(g->HasNoEditor(2, 2));
    EXPECT_FALSE(g->HasNoEditor(3, 2));

    EXPECT_FALSE(g->DoHasSpinEdit(3, 2, edNone)) << "buttons not always visible";
    g->GetControlLook()->SetSpinButtonsAlwaysVisible(true);
    // Passing edNone leaves the type to be looked up, and the handler names a spin editor for
    // column 3.
    EXPECT_TRUE(g->DoHasSpinEdit(3, 2, edNone));
    // A type passed in counts as given: the handler would answer edNone for column 2, yet the
    // result is true.
    EXPECT_TRUE(g->DoHasSpinEdit(2, 2, edDateSpinEdit));
    bool spinAsked = false;
    g->OnHasSpinEdit = [&](TObject*, int, int, bool& has) {
        spinAsked = true;
        has = true;
    };
    // Column 0 is fixed, so even a spin type and a handler that would say yes do not give it
    // buttons, and the handler is not called.
    EXPECT_FALSE(g->DoHasSpinEdit(0, 2, edSpinEdit)) << "fixed cells have none";
    EXPECT_FALSE(spinAsked);

    // With the handler gone, a lookup for edNone falls back to the grid's default editor, here a
    // combo list.
    g->OnGetEditorType = nullptr;
    g->SetDefaultEditor(edComboList);
    EXPECT_FALSE(g->DoHasComboBox(2, 2, edNone));
    g->GetControlLook()->SetDropDownAlwaysVisible(true);
    EXPECT_TRUE(g->DoHasComboBox(2, 2, edNone));
    EXPECT_FALSE(g->DoHasComboBox(2, 2, edNormal));
    EXPECT_TRUE(g->DoHasEditBtn(2, 2, edEditBtn));
    // From here the column alone decides: column 2 is refused despite its combo type, and column 4
    // is accepted despite edNormal.
    g->OnHasComboBox = [](TObject*, int c, int, bool& has) { has = c == 4; };
    EXPECT_FALSE(g->DoHasComboBox(2, 2, edComboList)) << "the handler replaces the rule";
    EXPECT_TRUE(g->DoHasComboBox(4, 2, edNormal));
}

TEST_F(Dispatch, ValuesStartFromTheGridsDefaults)
{
    g->SetCheckTrue(L"yes");
    String value;
    g->DoGetCheckTrue(1, 1, value);
    EXPECT_EQ(value, L"yes");
    g->OnGetCheckFalse = [](TObject*, int c, int, String& v) { v += L"/" + IntToStr(c); };
    // The string still holds "yes" from the call before. The result "N/3" shows that the default
    // "N" replaced it before the handler appended the column.
    g->DoGetCheckFalse(3, 1, value);
    EXPECT_EQ(value, L"N/3");

    double rate = 4;
    EXPECT_TRUE(g->DoRatingChange(1, 1, rate));
    // The handler can both veto and alter a rating. For 4, the test 4 < 5 allows it and the
    // minimum turns it into 3.5; for 5, the test 5 < 5 fails and the change is refused.
    g->OnRatingChange = [](TObject*, int, int, double& r, bool& allow) {
        allow = r < 5;
        r = std::min(r, 3.5);
    };
    EXPECT_TRUE(g->DoRatingChange(1, 1, rate));
    EXPECT_EQ(rate, 3.5) << "half stars reach the handler";
    rate = 5;
    EXPECT_FALSE(g->DoRatingChange(1, 1, rate));

    TAlignment h = taLeftJustify;
    TVAlignment v = vtaTop;
    // Hotmail row selection is what makes the default for column 0 centred, which gives the
    // handler a value different from the initial left alignment.
    g->GetMouseActions()->SetHotmailRowSelect(true);
    g->DoGetAlignment(0, 2, h, v);
    EXPECT_EQ(h, taCenter);
    g->OnGetAlignment = [](TObject*, int, int, TAlignment& H, TVAlignment& V) {
        EXPECT_EQ(H, taCenter) << "the handler sees the default";
        H = taRightJustify;
        V = vtaBottom;
    };
    g->DoGetAlignment(0, 2, h, v);
    EXPECT_EQ(h, taRightJustify);
    EXPECT_EQ(v, vtaBottom);
}

// The hint passes through the plain event first and then the wide one. DoGridHint takes column
// then row, but both handlers receive row then column, so (1,3) arrives as r = 3, c = 1 and reads
// "cell 1,3".
TEST_F(Dispatch, HintsAndFilterEdits)
{
    String wide;
    String hint = L"plain";
    g->DoGridHint(1, 1, wide, hint);
    EXPECT_EQ(hint, L"plain") << "no handler: the hint stays";
    g->OnGridHint = [](TObject*, int r, int c, String& h) { h = L"cell " + IntToStr(c) + L"," + IntToStr(r); };
    // Only column 2 gets a wide text; for column 1 it stays empty and the plain hint survives.
    g->OnGridWideHint = [](TObject*, int, int c, String& h) {
        if (c == 2)
            h = L"\u0416";
    };
    g->DoGridHint(1, 3, wide, hint);
    EXPECT_EQ(hint, L"cell 1,3");
    g->DoGridHint(2, 3, wide, hint);
    EXPECT_EQ(hint, PackWideText(L"\u0416")) << "a wide hint replaces the hint, packed";

    // The office hint carries the cell's hint as its notes and goes to its own event.
    g->OnGridWideHint = nullptr;
    std::vector<String> offered;
    g->OnOfficeHint = [&](TObject*, int c, int r, TAdvHintInfo* info) {
        EXPECT_EQ(info, g->GetOfficeHint());
        // A string list's text ends each line with a line break, so it is trimmed before it is
        // compared.
        offered.push_back(IntToStr(c) + L"," + IntToStr(r) + L":" + Trim(info->GetNotes()->GetText()));
    };
    g->DoGridHint(2, 4, wide, hint);
    EXPECT_EQ(offered, std::vector<String>{L"2,4:cell 2,4"});
    // Assign must copy the hint's contents, not its pointer: the titles match while the two grids
    // keep separate hint objects.
    TOwned<TDispatchGrid> copy(New<TDispatchGrid>(nullptr));
    g->GetOfficeHint()->SetTitle(L"Title");
    copy->Assign(g.grid);
    EXPECT_EQ(copy->GetOfficeHint()->GetTitle(), L"Title");
    EXPECT_NE(copy->GetOfficeHint(), g->GetOfficeHint());

    EXPECT_FALSE(g->DoHasFilterEdit(2, 1));
    g->GetFilterEdit()->SetEnabled(true);
    g->GetFilterEdit()->SetRow(1);
    EXPECT_TRUE(g->DoHasFilterEdit(2, 1));
    EXPECT_FALSE(g->DoHasFilterEdit(2, 2)) << "only on the filter row";
    EXPECT_FALSE(g->DoHasFilterEdit(0, 1)) << "not in fixed columns";
    // This handler is told the column but not the row. Column 3 loses its edit, while column 4
    // keeps the one it has on the filter row.
    g->OnHasFilterEdit = [](TObject*, int c, bool& has) { has = c != 3; };
    EXPECT_FALSE(g->DoHasFilterEdit(3, 1));
    EXPECT_TRUE(g->DoHasFilterEdit(4, 1));
}

TEST_F(Dispatch, SelectionChangesAreReportedWithTheirRectangle)
{
    std::vector<int> got;
    // Four different numbers are used so that any two swapped edges would show up in the result.
    g->OnSelectionChanged = [&](TObject*, int l, int t, int r, int b) { got = {l, t, r, b}; };
    g->DoSelectionChanged(1, 2, 3, 4);
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(Dispatch, FilterListAndFixedEditorHooksLetTheHandlerDecide)
{
    bool allow = true;
    g->DoFilterShow(2, allow);
    EXPECT_TRUE(allow) << "no handler: the list shows";
    g->OnFilterShow = [](TObject*, int c, bool& a) { a = c != 2; };
    g->DoFilterShow(2, allow);
    EXPECT_FALSE(allow);
    // Column 2's refusal left the flag false, so it is raised again before column 3 is asked.
    allow = true;
    g->DoFilterShow(3, allow);
    EXPECT_TRUE(allow);

    TOwned<TStringList> values(New<TStringList>());
    TGridFixedCellEditor kind = fceEdit;
    g->DoFixedEdit(1, 0, values.get(), kind);
    EXPECT_EQ(kind, fceEdit);
    EXPECT_EQ(values->Count(), 0);
    // The handler changes the editor kind and fills the caller's list only for the header cell in
    // column 1; for other cells it returns without touching either.
    g->OnFixedEdit = [](TObject*, int c, int r, TGridFixedCellEditor& e, TStrings* v) {
        if (r == 0 && c == 1) {
            e = fceComboList;
            v->Add(L"one");
            v->Add(L"two");
        }
    };
    g->DoFixedEdit(1, 0, values.get(), kind);
    EXPECT_EQ(kind, fceComboList);
    EXPECT_EQ(values->Count(), 2);
    // The kind is put back to a plain edit, since the combo list from column 1 would otherwise
    // remain. The list keeps its two entries and is not checked again.
    kind = fceEdit;
    g->DoFixedEdit(2, 0, values.get(), kind);
    EXPECT_EQ(kind, fceEdit) << "the handler left this column alone";

    EXPECT_FALSE(g->KeepsTopRow()) << "choosing a cell scrolls it into view";
}

TEST(RowChanged, SettingTheRowReportsTheRowBeforeAndAfterOnlyWhenItMoves)
{
    TFilledGrid<> g(3, 10);
    // The starting row is read from the grid, so the expected pairs do not depend on where a
    // filled grid puts its focus.
    const int first = g->GetRow();
    std::vector<std::pair<int, int>> changes;
    g->OnRowChanged = [&](TObject* Sender, int OldRow, int NewRow) {
        EXPECT_EQ(Sender, g.grid);
        EXPECT_EQ(g->GetRow(), NewRow) << "the row has moved when it is reported";
        changes.emplace_back(OldRow, NewRow);
    };
    g->SetRow(3);
    // Setting the same row again must stay silent: four calls give three reports.
    g->SetRow(3);
    g->SetRow(7);
    g->SetRow(first);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{first, 3}, {3, 7}, {7, first}}));
}

TEST(FormulaCells, TheTextSavedIsTheComputedOneTheDisplayHookGives)
{
    // The grid computes no formulas itself: what it shows and saves for one
    // comes from the display hook.
    TFilledGrid<> g(3, 4);
    g->SetCells(1, 1, L"=40+2");
    g->SetCells(2, 1, L"=A1");
    // The hook answers only for the first formula; "=A1" passes through unchanged and serves as
    // the contrast in both the saving and the alignment checks.
    g->OnGetDisplText = [](TObject*, int ACol, int, String& Value) {
        if (ACol == 1 && Value == L"=40+2")
            Value = L"42";
    };
    String text;
    g->GetCellTextForSave(1, 1, text);
    EXPECT_EQ(text, L"42");
    g->GetCellTextForSave(2, 1, text);
    EXPECT_EQ(text, L"=A1");

    g->SetAutoNumAlign(true);
    TAlignment ha = taLeftJustify;
    TVAlignment va = vtaTop;
    g->GetCellAlignment(1, 1, ha, va);
    EXPECT_EQ(ha, taRightJustify) << "a computed number is aligned as a number";
    // The alignment still says right from the cell before, so the left result must have been
    // written by this call.
    g->GetCellAlignment(2, 1, ha, va);
    EXPECT_EQ(ha, taLeftJustify);
}

// Text with an address becomes markup, so its own angle brackets are escaped to keep them visible.
// Text without an address is returned as it is, brackets included. Addresses are recognised
// whatever their letter case and keep their spelling in both the link and its caption.
TEST(DisplayText, AnAddressInACellShowsAsALinkAndTagsShowAsWritten)
{
    TFilledGrid<> g(3, 4);
    g->SetURLShowInText(true);
    struct Case {
        const wchar_t* text;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {L"see Www.Example.com now", L"see <a href=\"Www.Example.com\">Www.Example.com</a> now"},
        {L"<b>http://a.b/c</b>", L"&lt;b&gt;<a href=\"http://a.b/c\">http://a.b/c</a>&lt;/b&gt;"},
        {L"mail MAILTO:x@y.z", L"mail <a href=\"MAILTO:x@y.z\">MAILTO:x@y.z</a>"},
        {L"no address <here>", L"no address <here>"},
    };
    for (const Case& c : cases) {
        g->SetCells(1, 1, c.text);
        EXPECT_EQ(g->GetCellText(1, 1), c.shown) << c.text;
    }
    g->SetURLShowInText(false);
    EXPECT_EQ(g->GetCellText(1, 1), L"no address <here>");
}

// The sender's tag is a zero-based index into the button collection: 1 names "second" and 0 names
// "first". Tag 7 lies beyond the two buttons and must raise no event.
TEST_F(Dispatch, AHoverButtonReportsTheButtonItemItsTagNames)
{
    g->GetHoverButtons()->GetButtons()->Add()->SetCaption(L"first");
    g->GetHoverButtons()->GetButtons()->Add()->SetCaption(L"second");
    std::vector<String> clicked;
    g->OnHoverButtonClick = [&](TObject*, int, THoverButtonsCollectionItem* item) {
        clicked.push_back(item->GetCaption());
    };
    TOwned<TComponent> button(New<TComponent>(nullptr));
    for (int tag : {1, 0, 7}) {
        button->SetTag(tag);
        g->DoHoverButtonClick(button.get());
    }
    EXPECT_EQ(clicked, (std::vector<String>{L"second", L"first"})) << "a tag naming no button is ignored";
}
