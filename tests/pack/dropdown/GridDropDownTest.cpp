// The grid drop-down on a shown form, in items and grid mode: keys to the
// edit and to the open grid as real key messages, the popup opened by its
// button, rows and headers clicked with the mouse, narrowing down, sorting,
// editing, and the grid's events passed on to the OnGrid... handlers.
#include "AdvCustomGridDropDown.h"
#include "DropDownInput.h"
#include "ScopeExit.h"
#include "SysUtils.h"

#include <algorithm>
#include <stdexcept>

using namespace pack_test;
using namespace dropdown_input;
using AdvCustomGridDropDown::TAdvColGrid;

namespace {

// A shown form with a focused drop-down of two columns and four items. The helpers fill it, open
// its popup by the button and click cells; selects counts the OnSelect calls of the running test.
class GridDropDownTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        edit = New<TCustomAdvGridDropDown>(form);
        edit->SetBounds(20, 20, 200, 21);
        edit->SetParent(form);
        edit->SetTabStop(true);
        AddColumn(L"Name");
        AddColumn(L"Colour");
        SetRows({{L"Apple", L"red"}, {L"Apricot", L"orange"}, {L"Banana", L"yellow"}, {L"Cherry", L"dark red"}});
        // Connected after the items are in, so filling the list cannot count as a selection. Any
        // call also has to name the drop-down itself as its sender.
        edit->OnSelect = [this](TObject* Sender) {
            EXPECT_EQ(Sender, edit);
            ++selects;
        };
        ShowForm();
        edit->SetFocus();
        Pump();
    }
    void TearDown() override
    {
        // A test may end, also by a failed assertion, with the popup still open. It is closed
        // while the form and the drop-down still exist.
        if (edit->GetDroppedDown())
            edit->HideDropDown(true);
        FormTest::TearDown();
    }
    void AddColumn(const wchar_t* Header)
    {
        auto* column = edit->GetColumns()->Add();
        column->SetHeader(Header);
        column->SetWidth(80);
    }
    // Replaces the items. Each inner list is one item with its texts from the first column on; a
    // list may be shorter than the number of columns.
    void SetRows(std::initializer_list<std::initializer_list<const wchar_t*>> Rows)
    {
        edit->GetItems()->Clear();
        for (const auto& row : Rows) {
            auto* item = edit->GetItems()->Add();
            for (const wchar_t* text : row)
                item->GetText()->Add(text);
        }
        edit->EndUpdate();
    }
    // Grid mode: Fixed header rows, then a row per text.
    void FillGrid(int Fixed, std::initializer_list<const wchar_t*> Texts)
    {
        // The switch to grid mode comes first, since the cells written below belong to the
        // application then and not to the items. The popup grid can be filled before it has ever
        // been opened.
        edit->SetUseItems(false);
        TAdvColGrid* grid = Grid();
        grid->SetColCount(2);
        // The row count is set before the fixed rows, so that there are data rows left below them.
        // FillGrid(2, four texts) makes 6 rows, with the first text in row 2.
        grid->SetRowCount(Fixed + static_cast<int>(Texts.size()));
        grid->SetFixedRows(Fixed);
        int r = Fixed;
        for (const wchar_t* text : Texts) {
            grid->SetCellText(0, r, text);
            // The second column gets the text with a "!" so that a value taken from the wrong
            // column shows up.
            grid->SetCellText(1, r, String(text) + L"!");
            ++r;
        }
    }
    void ClickButton() { Click(edit->GetButton(), {8, 8}); }
    // A failed ASSERT in here ends just this helper, not the test that called it; the test then
    // goes on and reports its own failures too.
    void OpenByButton()
    {
        ClickButton();
        ASSERT_TRUE(Open());
    }
    // Clicks the middle of the cell, well away from the borders where a press would start sizing.
    // The cell must be in view, as the rectangle comes from the grid's present scroll position.
    void ClickCell(int ACol, int ARow)
    {
        const TRect cell = Grid()->CellRect(ACol, ARow);
        Click(Grid(), {cell.left + cell.Width() / 2, cell.top + cell.Height() / 2});
    }
    TAdvColGrid* Grid() const { return edit->GetPopupGrid(); }
    // The drop-down's own flag and the popup window have to agree. The flag is asked first, so the
    // form is not touched while the drop-down is closed.
    bool Open() const { return edit->GetDroppedDown() && edit->GetDropDownForm()->GetVisible(); }

    TCustomAdvGridDropDown* edit = nullptr;
    int selects = 0;
};

TEST_F(GridDropDownTest, ItemsModeChoosesRowsByClickKeysAndTyping)
{
    OpenByButton();
    // Four items and the header row. Data row r therefore shows item r - 1 while nothing is sorted
    // or filtered: row 3 is item 2, Banana.
    EXPECT_EQ(Grid()->GetRowCount(), 5);
    EXPECT_EQ(Grid()->GetCellText(1, 3), L"yellow");
    EXPECT_EQ(Grid()->GetCellObject(0, 3), 2) << "each data row carries its item";
    ClickCell(1, 3);
    EXPECT_FALSE(Open());
    EXPECT_EQ(edit->GetItemIndex(), 2);
    EXPECT_EQ(edit->GetText(), L"Banana");
    EXPECT_EQ(selects, 1);

    // Closed edit: the arrows step through the items.
    edit->SetFocus();
    Key(VK_DOWN);
    EXPECT_EQ(edit->GetItemIndex(), 3);
    EXPECT_EQ(edit->GetText(), L"Cherry");
    Key(VK_UP);
    // Two steps up from Cherry: 3, 2, 1.
    Key(VK_UP);
    EXPECT_EQ(edit->GetItemIndex(), 1);

    // Typed text is completed from the lookup column.
    edit->SetItemIndex(-1);
    TypeKeys(L"ch");
    EXPECT_EQ(edit->GetItemIndex(), 3);
    // Compared in upper case, since the check leaves open whether the typed "ch" keeps its own
    // case. Six letters less the two typed leave four selected, so the next key replaces the
    // completed tail.
    EXPECT_EQ(UpperCase(edit->GetText()), L"CHERRY");
    EXPECT_EQ(edit->GetSelLength(), 4);
}

TEST_F(GridDropDownTest, GridModeItemIndexNamesDataRows)
{
    FillGrid(1, {L"r1", L"r2", L"r3", L"r4", L"r5"});
    // ItemIndex leaves out the fixed rows: with one header row index 2 is grid row 3, which holds
    // "r3".
    edit->SetItemIndex(2);
    EXPECT_EQ(edit->GetText(), L"r3") << "ItemIndex 2 shows row 3";
    edit->SetRawText(L"typed");
    // Setting an index the edit already has is no change, so it does not overwrite a text typed in
    // the meantime.
    edit->SetItemIndex(2);
    EXPECT_EQ(edit->GetText(), L"typed") << "the same index again changes nothing";
    edit->SetItemIndex(-1);
    EXPECT_EQ(edit->GetText(), L"");
    // Past the last of the five data rows: the index becomes -1 and not the nearest valid row.
    edit->SetItemIndex(9);
    EXPECT_EQ(edit->GetItemIndex(), -1);
    EXPECT_EQ(edit->GetItemCount(), 5);
}

TEST_F(GridDropDownTest, TwoFixedRowsGiveTheChosenRowsItemIndexAndText)
{
    FillGrid(2, {L"r2", L"r3", L"r4", L"r5"});
    OpenByButton();
    // Row 4 less two fixed rows is index 2. Taking off one row, as with an ordinary header, would
    // give 3 and the wrong item.
    ClickCell(0, 4);
    EXPECT_FALSE(Open());
    EXPECT_EQ(edit->GetItemIndex(), 2);
    EXPECT_EQ(edit->GetText(), L"r4");

    // Enter in the grid.
    OpenByButton();
    EXPECT_EQ(Grid()->GetRow(), 4) << "the grid opens on the row of the text";
    // From row 4 to row 5, which is index 3. Enter then takes the grid's current row.
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_FALSE(Open());
    EXPECT_EQ(edit->GetItemIndex(), 3);
    EXPECT_EQ(edit->GetText(), L"r5");

    // An editable grid: Enter in a cell editor takes that row.
    edit->SetGridEditable(true);
    OpenByButton();
    Grid()->SetRow(3);
    Grid()->SetCol(1);
    // Row and column are set first, so the editor opens in the wanted cell. The cell is in column
    // 1, yet the text taken below is "r3" from the lookup column: row 3 less two fixed rows is
    // index 1.
    Grid()->SetEditorMode(true);
    ASSERT_TRUE(Grid()->GetEditorMode());
    // Sent straight to the edit's window and not through the input queue, so it has been handled
    // in full when the call returns and the checks can follow at once.
    SendMessageW(edit->Handle(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_FALSE(Grid()->GetEditorMode());
    EXPECT_EQ(edit->GetItemIndex(), 1);
    EXPECT_EQ(edit->GetText(), L"r3");
}

TEST_F(GridDropDownTest, EditableGridEnterClosesInTheLookupColumnAndElsewhereEndsTheEdit)
{
    edit->SetGridEditable(true);
    OpenByButton();
    Grid()->SetRow(2);
    // The lookup column is 0 by default, so column 1 is the one where Enter merely ends the cell
    // edit. Below, the same key in column 0 closes the popup as well.
    Grid()->SetCol(1);
    Grid()->SetEditorMode(true);
    ASSERT_TRUE(Grid()->GetEditorMode());
    SendMessageW(edit->Handle(), WM_KEYUP, VK_RETURN, 0);
    Pump();
    EXPECT_FALSE(Grid()->GetEditorMode()) << "the cell edit ends";
    EXPECT_TRUE(Open()) << "outside the lookup column the popup stays";

    Grid()->SetCol(0);
    Grid()->SetEditorMode(true);
    ASSERT_TRUE(Grid()->GetEditorMode());
    SendMessageW(edit->Handle(), WM_KEYUP, VK_RETURN, 0);
    Pump();
    EXPECT_FALSE(Open()) << "in the lookup column Enter closes";

    // Choosing a row of an editable grid keeps it open.
    OpenByButton();
    // The click is the first thing in this test to raise OnSelect: the two Enters before it ended
    // edits without choosing, so the count after it is 1.
    ClickCell(1, 4);
    EXPECT_TRUE(Open());
    EXPECT_EQ(edit->GetItemIndex(), 3);
    EXPECT_EQ(selects, 1);
}

TEST_F(GridDropDownTest, NarrowDownFiltersAndErasingRemovesTheFilter)
{
    edit->SetLookupMethod(AdvCustomGridDropDown::lmNarrowDown);
    OpenByButton();
    TypeKeys(L"ap");
    // Two matches and the header. The first match also completes the text: "ap" is typed and "ple"
    // is selected behind it.
    EXPECT_EQ(Grid()->GetRowCount(), 3) << "Apple and Apricot stay";
    EXPECT_EQ(edit->GetText(), L"Apple");
    EXPECT_EQ(edit->GetSelStart(), 2);
    EXPECT_EQ(edit->GetSelLength(), 3);
    // The first Backspace takes the selected tail, the next ones the search.
    Key(VK_BACK);
    EXPECT_EQ(edit->GetText(), L"Ap");
    EXPECT_EQ(edit->GetLookupEntry(), L"ap");
    // Taking away the completed tail leaves the search text at "ap", so the filter stays as it
    // was.
    EXPECT_EQ(Grid()->GetRowCount(), 3);
    Key(VK_BACK);
    EXPECT_EQ(edit->GetLookupEntry(), L"a");
    // Narrowing down looks for the text anywhere in the entry, so "a" finds Banana as well. Cherry
    // stays out though its colour has an a: the lookup column alone is searched.
    EXPECT_EQ(Grid()->GetRowCount(), 4) << "a matches Banana too";
    Key(VK_BACK);
    EXPECT_EQ(Grid()->GetRowCount(), 5) << "no search text, no filter";
    TypeKeys(L"zz");
    EXPECT_EQ(Grid()->GetFixedRows(), 1) << "the header stays when nothing matches";
    EXPECT_EQ(Grid()->GetRowCount(), 1);
}

TEST_F(GridDropDownTest, DropDownListRestartsTheSearchAndJumpsWithHomeAndEnd)
{
    // In this style the text cannot be edited. Letters go to the search instead, which builds up a
    // lookup entry and chooses an item from it.
    edit->SetStyle(AdvCustomGridDropDown::dsDropDownList);
    EXPECT_FALSE(edit->GetEditorEnabled());
    Key('B');
    EXPECT_EQ(edit->GetItemIndex(), 2);
    EXPECT_EQ(edit->GetText(), L"Banana");
    Key('C');
    EXPECT_EQ(edit->GetLookupEntry(), L"c") << "bc continues nothing: c alone";
    EXPECT_EQ(edit->GetItemIndex(), 3);
    // Neither "cx" nor "x" alone starts an entry. The search is emptied, but the item chosen
    // before stays.
    Key('X');
    EXPECT_EQ(edit->GetLookupEntry(), L"");
    EXPECT_EQ(edit->GetItemIndex(), 3);
    Key(VK_HOME);
    EXPECT_EQ(edit->GetItemIndex(), 0);
    EXPECT_EQ(edit->GetText(), L"Apple");
    Key(VK_END);
    EXPECT_EQ(edit->GetItemIndex(), 3);
    // Home alone went to item 0 above, so index 3 staying put shows that Shift takes this meaning
    // away.
    Key(VK_HOME, VK_SHIFT);
    EXPECT_EQ(edit->GetItemIndex(), 3) << "not with Shift";
}

TEST_F(GridDropDownTest, AHeaderClickSortsAndKeepsTheChosenItem)
{
    SetRows({{L"Cherry", L"1"}, {L"Apple", L"2"}, {L"Banana", L"3"}});
    edit->SetSorting(AdvCustomGridDropDown::gsSingleColumn);
    edit->SetItemIndex(0);
    OpenByButton();
    EXPECT_EQ(Grid()->GetRow(), 1);
    // A click on row 0 is a click on the header. The rows become Apple, Banana, Cherry, so Cherry
    // goes from row 1 to row 3 while its item index stays 0.
    ClickCell(0, 0);
    EXPECT_EQ(Grid()->GetCellText(0, 1), L"Apple") << "sorted by the clicked column";
    EXPECT_EQ(Grid()->GetRow(), 3) << "the row that now holds Cherry";
    EXPECT_EQ(edit->GetItemIndex(), 0);
    EXPECT_EQ(edit->GetText(), L"Cherry");
    EXPECT_TRUE(Open());
    // The current row is 3. Counted by its place it would be item 2, Banana, so index 0 proves
    // that the row is traced back to its item.
    Key(VK_RETURN);
    EXPECT_EQ(edit->GetItemIndex(), 0) << "the item, not the row, is chosen";
}

TEST_F(GridDropDownTest, ANodeRowsFirstCellChoosesNothing)
{
    // An index far from the clicked row, so that a wrong choice of the node row, item 0, could not
    // pass unnoticed.
    edit->SetItemIndex(3);
    OpenByButton();
    // The existing row 1 becomes the node and no row is put in: row 2 is still Apricot, which is
    // why the last click gives index 1.
    Grid()->AddNode(1, 2);
    ASSERT_TRUE(Grid()->IsNode(1));
    const TRect cell = Grid()->CellRect(0, 1);
    Click(Grid(), {cell.right - 4, cell.top + cell.Height() / 2});
    EXPECT_TRUE(Open());
    EXPECT_EQ(edit->GetItemIndex(), 3);
    EXPECT_EQ(selects, 0);
    ClickCell(1, 2);
    EXPECT_FALSE(Open());
    EXPECT_EQ(edit->GetItemIndex(), 1);
}

TEST_F(GridDropDownTest, ThePopupSnapsToRowsUnlessRowsHaveNoHeight)
{
    // Header and footer are hidden so that the height is that of the grid alone and the expected
    // numbers do not depend on theirs.
    edit->GetDropDownHeader()->SetVisible(false);
    edit->GetDropDownFooter()->SetVisible(false);
    const struct {
        bool Sizeable;
        int RowHeight;
        // With rows of 22 the height of 200 shrinks to 185, whether the popup can be sized or not.
        // A row height of 0 or below gives nothing to snap to and leaves 200.
        int Expected;
    } cases[] = {{false, 22, 185}, {true, 22, 185}, {true, 0, 200}, {false, -1, 200}};
    for (const auto& c : cases) {
        edit->SetDropDownSizeable(c.Sizeable);
        edit->SetDropDownRowHeight(c.RowHeight);
        int h = 200;
        // The height goes in by reference and comes back snapped, so every case starts again from
        // 200.
        edit->AfterDropDown(h);
        EXPECT_EQ(h, c.Expected) << c.Sizeable << " " << c.RowHeight;
    }
    // Opening with rows of no height keeps its rows.
    OpenByButton();
    // The last case left the row height at -1. The grid must not take that over, or its rows would
    // vanish.
    EXPECT_GT(Grid()->GetRowHeights(1), 0);
}

TEST_F(GridDropDownTest, GridModeWrappedRowsWithoutItemsMeasureAsEmpty)
{
    // Two items for four grid rows: the rows past the items measure as empty
    // text, the others by their item's wrapped text.
    SetRows({{L"one two three four five six seven eight nine ten eleven twelve"}, {L"x"}});
    edit->GetColumns()->GetItem(0)->SetWordwrap(true);
    // Narrow enough to break the long text into several lines. The two settings below keep the
    // column from being widened again, which would put the text back on one line.
    edit->GetColumns()->GetItem(0)->SetWidth(50);
    edit->SetAutoSizeColumns(false);
    edit->SetColumnSizeWithDropDown(false);
    FillGrid(1, {L"a", L"b", L"c", L"d"});
    OpenByButton();
    // Row 1 grows although its cell holds just "a": the height comes from the text of item 0. Row
    // 2 measures "x", and rows 3 and 4 have no item, so these three keep the height of a single
    // line.
    EXPECT_GT(Grid()->GetRowHeights(1), 24);
    EXPECT_EQ(Grid()->GetRowHeights(2), 24);
    EXPECT_EQ(Grid()->GetRowHeights(3), 24);
    EXPECT_EQ(Grid()->GetRowHeights(4), 24);
}

// ---------------------------------------------------------------------------
// The grid's events, passed on.

// Reaches the grid's protected events the way a subclass may.
struct GridEvents : TAdvColGrid {
    // A subclass may name a protected member through itself, but the pointer has the type of the
    // class that declares the member. It can therefore be used on the real popup grid, and no
    // GridEvents object is ever made.
    static constexpr auto CheckBoxClick = &GridEvents::OnCheckBoxClick;
    static constexpr auto AutoAddRow = &GridEvents::OnAutoAddRow;
    static constexpr auto AutoInsertRow = &GridEvents::OnAutoInsertRow;
    static constexpr auto CanDeleteRow = &GridEvents::OnCanDeleteRow;
};

TEST_F(GridDropDownTest, EveryConnectedGridEventReachesItsHandlerWithTheGridsArguments)
{
    OpenByButton();
    TAdvColGrid* g = Grid();
    // What a handler reported: A is the column or x, B the row or y. The -1 start values differ
    // from the arguments in the tables, which are 0 or more.
    struct Call {
        TObject* Sender = nullptr;
        int A = -1;
        int B = -1;
    };
    Call got;
    bool flag = false;
    String text;
    TBalloonIcon icon = biNone;
    TSortStyle sortStyle{};
    TEditorType editor{};
    TColor color = clNone, colorTo = clNone, mirror = clNone, mirrorTo = clNone;
    TCellGradientDirection direction = GradientVertical;
    // One event: Connect sets the drop-down's handler, Raise calls the grid's own event, and A and
    // B are what the handler must report. The functions use locals of this test by reference, so
    // they must not outlive it.
    struct Row {
        const char* Name;
        std::function<void()> Connect;
        std::function<void()> Raise;
        int A, B;
    };
    // The events do not agree on the order of row and column. Each handler therefore names its
    // arguments and passes the column first, which lets all of them be checked by the same two
    // fields.
    auto record = [&got](TObject* s, int a, int b) { got = {s, a, b}; };
    const Row rows[] = {
        {"ButtonClick", [&] { edit->OnGridButtonClick = [&](TObject* s, int c, int r) { record(s, c, r); }; },
         [&] { g->OnButtonClick(g, 1, 2); }, 1, 2},
        {"EllipsClick",
         [&] { edit->OnGridEllipsClick = [&](TObject* s, int c, int r, String&) { record(s, c, r); }; },
         [&] { g->OnEllipsClick(g, 3, 4, text); }, 3, 4},
        {"CellBalloon",
         [&] {
             edit->OnGridCellBalloon = [&](TObject* s, int c, int r, TBalloonIcon&, String&, String&) { record(s, c, r); };
         },
         [&] { g->OnCellBalloon(g, 5, 6, icon, text, text); }, 5, 6},
        {"GetCellGradient",
         [&] {
             // This one gets the row first: raised with 7 and 8 it reports column 8 and row 7. If
             // the drop-down swapped the two on the way, the check would see it.
             edit->OnGridGetCellGradient = [&](TObject* s, int r, int c, TColor&, TColor&, TColor&, TColor&,
                                               TCellGradientDirection&) { record(s, c, r); };
         },
         [&] { g->OnGetCellGradient(g, 7, 8, color, colorTo, mirror, mirrorTo, direction); }, 8, 7},
        {"GetEditorType",
         [&] { edit->OnGridGetEditorType = [&](TObject* s, int c, int r, TEditorType&) { record(s, c, r); }; },
         [&] { g->OnGetEditorType(g, 1, 3, editor); }, 1, 3},
        {"CanEditCell",
         [&] { edit->OnGridCanEditCell = [&](TObject* s, int r, int c, bool&) { record(s, c, r); }; },
         [&] { g->OnCanEditCell(g, 2, 1, flag); }, 1, 2},
        {"GetDiplText",
         [&] { edit->OnGridGetDiplText = [&](TObject* s, int c, int r, String&) { record(s, c, r); }; },
         [&] { g->OnGetDisplText(g, 4, 2, text); }, 4, 2},
        {"GetFormat",
         [&] {
             edit->OnGridGetFormat = [&](TObject* s, int c, TSortStyle&, String&, String&) { record(s, c, 0); };
         },
         [&] { g->OnGetFormat(g, 6, sortStyle, text, text); }, 6, 0},
        {"Hint", [&] { edit->OnGridHint = [&](TObject* s, int r, int c, String&) { record(s, c, r); }; },
         [&] { g->OnGridHint(g, 3, 1, text); }, 1, 3},
        {"ScrollHint", [&] { edit->OnGridScrollHint = [&](TObject* s, int r, String&) { record(s, 0, r); }; },
         [&] { g->OnScrollHint(g, 9, text); }, 0, 9},
        {"MouseMove",
         [&] { edit->OnGridMouseMove = [&](TObject* s, TShiftState, int x, int y) { record(s, x, y); }; },
         [&] { g->OnMouseMove(g, TShiftState(), 11, 12); }, 11, 12},
        {"MouseDown",
         [&] {
             edit->OnGridMouseDown = [&](TObject* s, TMouseButton, TShiftState, int x, int y) { record(s, x, y); };
         },
         [&] { g->OnMouseDown(g, mbLeft, TShiftState(), 13, 14); }, 13, 14},
        {"MouseUp",
         [&] {
             edit->OnGridMouseUp = [&](TObject* s, TMouseButton, TShiftState, int x, int y) { record(s, x, y); };
         },
         [&] { g->OnMouseUp(g, mbLeft, TShiftState(), 15, 16); }, 15, 16},
        {"TopLeftChanged", [&] { edit->OnGridTopLeftChanged = [&](TObject* s) { record(s, 0, 0); }; },
         [&] { g->OnTopLeftChanged(g); }, 0, 0},
        {"RowMoved", [&] { edit->OnGridRowMoved = [&](TObject* s, int f, int t) { record(s, f, t); }; },
         [&] { g->OnRowMoved(g, 2, 3); }, 2, 3},
        {"ColumnMoved", [&] { edit->OnGridColumnMoved = [&](TObject* s, int f, int t) { record(s, f, t); }; },
         [&] { g->OnColumnMoved(g, 0, 1); }, 0, 1},
        {"CanAddRow", [&] { edit->OnGridCanAddRow = [&](TObject* s, bool&) { record(s, 0, 0); }; },
         [&] { g->OnCanAddRow(g, flag); }, 0, 0},
        {"CanInsertRow", [&] { edit->OnGridCanInsertRow = [&](TObject* s, int r, bool&) { record(s, 0, r); }; },
         [&] { g->OnCanInsertRow(g, 4, flag); }, 0, 4},
        {"CheckBoxClick",
         [&] { edit->OnGridCheckBoxClick = [&](TObject* s, int c, int r, bool&) { record(s, c, r); }; },
         [&] { (g->*GridEvents::CheckBoxClick)(g, 1, 4, flag); }, 1, 4},
        {"AutoAddRow", [&] { edit->OnGridAutoAddRow = [&](TObject* s, int r) { record(s, 0, r); }; },
         [&] { (g->*GridEvents::AutoAddRow)(g, 5); }, 0, 5},
        {"InsertRow", [&] { edit->OnGridInsertRow = [&](TObject* s, int r) { record(s, 0, r); }; },
         [&] { (g->*GridEvents::AutoInsertRow)(g, 6); }, 0, 6},
        {"CanDeleteRow", [&] { edit->OnGridCanDeleteRow = [&](TObject* s, int r, bool&) { record(s, 0, r); }; },
         [&] { (g->*GridEvents::CanDeleteRow)(g, 7, flag); }, 0, 7},
    };
    bool allow = true;
    // Checked in the same way as the first table. Events with one number leave the other field 0,
    // and the sizing events put the new size in the place of the missing one: RowSizing with row 2
    // and height 30 gives 30 and 2.
    const Row moreRows[] = {
        {"AnchorClick",
         [&] {
             edit->OnGridAnchorClick = [&](TObject* s, int r, int c, const String&, bool&) { record(s, c, r); };
         },
         [&] { g->OnAnchorClick(g, 2, 1, L"x", flag); }, 1, 2},
        {"AnchorEnter",
         [&] { edit->OnGridAnchorEnter = [&](TObject* s, int r, int c, const String&) { record(s, c, r); }; },
         [&] { g->OnAnchorEnter(g, 3, 1, L"x"); }, 1, 3},
        {"AnchorExit",
         [&] { edit->OnGridAnchorExit = [&](TObject* s, int r, int c, const String&) { record(s, c, r); }; },
         [&] { g->OnAnchorExit(g, 4, 0, L"x"); }, 0, 4},
        {"AnchorHint", [&] { edit->OnGridAnchorHint = [&](TObject* s, int r, int c, String&) { record(s, c, r); }; },
         [&] { g->OnAnchorHint(g, 1, 1, text); }, 1, 1},
        {"RightClickCell", [&] { edit->OnGridRightClickCell = [&](TObject* s, int r, int c) { record(s, c, r); }; },
         [&] { g->OnRightClickCell(g, 2, 0); }, 0, 2},
        {"ColumnSize", [&] { edit->OnGridColumnSize = [&](TObject* s, int c, bool&) { record(s, c, 0); }; },
         [&] { g->OnColumnSize(g, 1, allow); }, 1, 0},
        {"ColumnSizing", [&] { edit->OnGridColumnSizing = [&](TObject* s, int c, int w) { record(s, c, w); }; },
         [&] { g->OnColumnSizing(g, 1, 90); }, 1, 90},
        {"EndColumnSize", [&] { edit->OnGridEndColumnSize = [&](TObject* s, int c) { record(s, c, 0); }; },
         [&] { g->OnEndColumnSize(g, 1); }, 1, 0},
        {"RowSize", [&] { edit->OnGridRowSize = [&](TObject* s, int r, bool&) { record(s, 0, r); }; },
         [&] { g->OnRowSize(g, 2, allow); }, 0, 2},
        {"RowSizing", [&] { edit->OnGridRowSizing = [&](TObject* s, int r, int h) { record(s, h, r); }; },
         [&] { g->OnRowSizing(g, 2, 30); }, 30, 2},
        {"EndRowSize", [&] { edit->OnGridEndRowSize = [&](TObject* s, int r) { record(s, 0, r); }; },
         [&] { g->OnEndRowSize(g, 3); }, 0, 3},
        {"ColumnMove", [&] { edit->OnGridColumnMove = [&](TObject* s, int c, bool&) { record(s, c, 0); }; },
         [&] { g->OnColumnMove(g, 1, allow); }, 1, 0},
        {"ColumnMoving", [&] { edit->OnGridColumnMoving = [&](TObject* s, int c, bool&) { record(s, c, 0); }; },
         [&] { g->OnColumnMoving(g, 0, allow); }, 0, 0},
        {"RowMove", [&] { edit->OnGridRowMove = [&](TObject* s, int r, bool&) { record(s, 0, r); }; },
         [&] { g->OnRowMove(g, 3, allow); }, 0, 3},
        {"RowMoving", [&] { edit->OnGridRowMoving = [&](TObject* s, int r, bool&) { record(s, 0, r); }; },
         [&] { g->OnRowMoving(g, 4, allow); }, 0, 4},
        {"GetEditorProp", [&] { edit->OnGridGetEditorProp = [&](TObject* s, int c, int r) { record(s, c, r); }; },
         [&] { g->OnGetEditorPropInt(g, 1, 4); }, 1, 4},
        {"InsertCol", [&] { edit->OnGridInsertCol = [&](TObject* s, int c) { record(s, c, 0); }; },
         [&] { g->OnAutoInsertCol(g, 2); }, 2, 0},
        {"DeleteRow", [&] { edit->OnGridDeleteRow = [&](TObject* s, int r) { record(s, 0, r); }; },
         [&] { g->OnAutoDeleteRow(g, 3); }, 0, 3},
        {"SearchEditChange",
         [&] {
             edit->OnGridSearchEditChange = [&](TObject* s, const String& v, bool&) {
                 // There is no cell to report, so the length of the text stands in: "abc" gives 3.
                 record(s, static_cast<int>(v.size()), 0);
             };
         },
         [&] { g->OnSearchEditChange(g, L"abc", flag); }, 3, 0},
        {"OfficeHint",
         [&] {
             edit->OnGridOfficeHint = [&](TObject* s, int c, int r, TAdvHintInfo* h) {
                 // The hint object has to be passed on itself and not as a copy, because the
                 // handler fills it in for the grid.
                 EXPECT_EQ(h, g->GetOfficeHint());
                 record(s, c, r);
             };
         },
         [&] { g->OnOfficeHint(g, 2, 5, g->GetOfficeHint()); }, 2, 5},
    };
    // Pointers to the rows of both arrays, which live until the end of the test, so the functions
    // in them need not be copied.
    std::vector<const Row*> all;
    for (const Row& row : rows)
        all.push_back(&row);
    for (const Row& row : moreRows)
        all.push_back(&row);
    for (const Row* rowPointer : all) {
        const Row& row = *rowPointer;
        got = {};
        // The grid's event is raised before the drop-down has a handler for it. Passing it on must
        // then do nothing, and got must stay empty.
        ASSERT_NO_THROW(row.Raise()) << row.Name << " without a handler";
        EXPECT_EQ(got.Sender, nullptr) << row.Name;
        // The handler is set while the popup is open and must be reached at once: the forwarding
        // looks it up at the moment of the call.
        row.Connect();
        row.Raise();
        EXPECT_EQ(got.Sender, g) << row.Name;
        EXPECT_EQ(got.A, row.A) << row.Name;
        EXPECT_EQ(got.B, row.B) << row.Name;
    }

    // The handlers stay connected through a closing and the next opening.
    edit->HideDropDown(false);
    Pump();
    Sleep(260);
    OpenByButton();
    // The popup grid is kept from one opening to the next. The Raise functions hold this pointer,
    // so the loop below depends on it.
    ASSERT_EQ(g, Grid());
    for (const Row* row : all) {
        got = {};
        row->Raise();
        EXPECT_EQ(got.Sender, g) << row->Name << " after reopening";
    }

    // Out-arguments come back to the grid.
    edit->OnGridGetFloatFormat = [](TObject*, int, int, bool& isFloat, String& format) {
        EXPECT_EQ(format, L"") << "cleared before the handler";
        isFloat = true;
        format = L"%.3f";
    };
    // A leftover value, so that the check in the handler can tell that the format was emptied
    // before the handler saw it.
    String format = L"stale";
    bool isFloat = false;
    g->OnGetFloatFormat(g, 0, 1, isFloat, format);
    EXPECT_TRUE(isFloat);
    EXPECT_EQ(format, L"%.3f");
}

// The border between the first two columns dragged 20 pixels right, the
// first header dragged onto the second, a right press on a data cell: all
// with the real mouse on the open popup grid.
void SizeMoveAndRightClick(TAdvColGrid* g)
{
    const TRect header = g->CellRect(0, 0);
    const int y = header.top + header.Height() / 2;
    // One pixel inside the right edge takes hold of the border. The drag ends at right + 19, which
    // makes the 20 pixels, with a stop on the way so that the grid sees a movement and not just a
    // jump.
    MoveMouse(g, {header.right - 1, y});
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    MoveMouse(g, {header.right + 10, y});
    MoveMouse(g, {header.right + 19, y});
    MouseButton(MOUSEEVENTF_LEFTUP);

    // Read again, as the first column has grown and pushed the second to the right. With the old
    // rectangles the drop could land short of the second header's middle.
    const TRect first = g->CellRect(0, 0), second = g->CellRect(1, 0);
    MoveMouse(g, {first.left + first.Width() / 2, y});
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    // A first short move makes a drag out of the press. The next goes past the middle of the
    // second header, so the drop falls behind it.
    MoveMouse(g, {first.left + first.Width() / 2 + 20, y});
    MoveMouse(g, {second.left + second.Width() / 2 + 10, y});
    MouseButton(MOUSEEVENTF_LEFTUP);

    const TRect cell = g->CellRect(1, 2);
    MoveMouse(g, {cell.left + 10, cell.top + cell.Height() / 2});
    MouseButton(MOUSEEVENTF_RIGHTDOWN);
    MouseButton(MOUSEEVENTF_RIGHTUP);
}

// Over the anchor in the first data row, off it to a plain cell, back, and
// a press on it.
void HoverAndPressAnchor(TAdvColGrid* g)
{
    const TRect link = g->CellRect(0, 1), plain = g->CellRect(1, 2);
    MoveMouse(g, {link.left + 12, link.top + link.Height() / 2});
    // A second move within the anchor, so the mouse also moves on it and does not just arrive. The
    // trip to the plain cell then makes it leave the anchor before it comes back for the press.
    MoveMouse(g, {link.left + 14, link.top + link.Height() / 2});
    MoveMouse(g, {plain.left + 10, plain.top + plain.Height() / 2});
    MoveMouse(g, {link.left + 12, link.top + link.Height() / 2});
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    MouseButton(MOUSEEVENTF_LEFTUP);
}

// In the fixed column: the border below the first data row dragged 10
// pixels down, then that row dragged onto the third.
void SizeAndMoveRows(TAdvColGrid* g)
{
    const TRect first = g->CellRect(0, 1), third = g->CellRect(0, 3);
    const int x = first.left + first.Width() / 2;
    MoveMouse(g, {x, first.bottom - 1});
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    MoveMouse(g, {x, first.bottom + 5});
    MoveMouse(g, {x, first.bottom + 9});
    MouseButton(MOUSEEVENTF_LEFTUP);
    // The first row is now 10 pixels taller, so its middle is read again. The third row's
    // rectangle is the old one, and the 10 added to the target below make up for the shift.
    const TRect moved = g->CellRect(0, 1);
    MoveMouse(g, {x, moved.top + moved.Height() / 2});
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    MoveMouse(g, {x, moved.top + moved.Height() / 2 + 10});
    MoveMouse(g, {x, third.top + third.Height() / 2 + 10});
    MouseButton(MOUSEEVENTF_LEFTUP);
}

// Runs all the drags, the search and the anchor once on a form of its own, and just then lets the
// base class set up. Its tests use an edit that may size and move columns.
class GridDropDownDragTest : public GridDropDownTest {
protected:
    void SetUp() override
    {
        // The grid keeps what it makes for its first sizing and moving
        // drags, search edit and anchor hint for good: made once here, they
        // stay out of the leak check.
        {
            // Freed at the end of this block together with the drop-down it owns, before the base
            // class begins its own form.
            TOwned<TForm> once(New<TForm>(nullptr));
            once->SetBounds(40, 40, 500, 400);
            auto* warm = New<TCustomAdvGridDropDown>(once.get());
            warm->SetBounds(20, 20, 200, 21);
            warm->SetParent(once.get());
            Configure(warm);
            once->Show();
            Pump();
            warm->GetSearchFooter()->SetVisible(true);
            // The anchor's address is no page to open.
            warm->OnGridAnchorClick = [](TObject*, int, int, const String&, bool& autoHandle) { autoHandle = false; };
            Click(warm->GetButton(), {8, 8});
            // An if and not an assertion here: the warm-up checks nothing, and if the popup does
            // not open its steps are left out.
            if (warm->GetDroppedDown()) {
                TAdvColGrid* g = warm->GetPopupGrid();
                if (g->GetSearchPanel()) {
                    g->GetSearchPanel()->FocusSearchEdit();
                    Pump();
                    TypeKeys(L"ch");
                }
                HoverAndPressAnchor(g);
            }
            // The press chose a row and closed the popup; open it again.
            Sleep(260);
            Click(warm->GetButton(), {8, 8});
            if (warm->GetDroppedDown()) {
                TAdvColGrid* g = warm->GetPopupGrid();
                SizeMoveAndRightClick(g);
                // The grid gets its fixed column and the row settings between the column drags and
                // the next opening, since the row drags below need all three.
                g->SetFixedCols(1);
                warm->SetRowSizing(true);
                warm->SetRowMoving(true);
                warm->HideDropDown(true);
                Pump();
                Sleep(260);
                Click(warm->GetButton(), {8, 8});
                if (warm->GetDroppedDown())
                    SizeAndMoveRows(g);
            }
            warm->HideDropDown(true);
            Pump();
        }
        // The mouse still stands where the last drag ended. It is moved into the corner so that it
        // does not rest on the controls of the form that comes next.
        SetCursorPos(0, 0);
        Sleep(260);
        GridDropDownTest::SetUp();
        // Adds to what the base class put in: edit has four columns and seven items after this. A
        // test that wants other rows replaces them through SetRows or goes over to grid mode.
        Configure(edit);
    }
    static void Configure(TCustomAdvGridDropDown* DropDown)
    {
        DropDown->SetColumnSizing(true);
        DropDown->SetColumnMoving(true);
        // Widths worked out by the grid would undo the fixed 80 pixels, and the drags and width
        // checks build on those.
        DropDown->SetAutoSizeColumns(false);
        for (const wchar_t* header : {L"Name", L"Colour"}) {
            auto* column = DropDown->GetColumns()->Add();
            column->SetHeader(header);
            column->SetWidth(80);
        }
        for (const wchar_t* name : {L"<a href=\"go\">Apple tree</a>", L"Banana", L"Cherry"})
            DropDown->GetItems()->Add()->GetText()->Add(name);
        DropDown->EndUpdate();
    }
};

// Each event in the order of its first call, and every call's Sender: the
// grid asks again at every step of a drag and whenever the mouse rests on a
// border.
struct TFirstCalls {
    std::vector<std::string> seen;
    std::vector<TObject*> senders;
    void operator()(const char* name, TObject* s)
    {
        if (std::find(seen.begin(), seen.end(), name) == seen.end())
            seen.push_back(name);
        senders.push_back(s);
    }
};

// The sizing and moving events reach the drop-down's handlers with the grid
// as Sender, and neither drag closes the popup.
TEST_F(GridDropDownDragTest, RealDragsOnThePopupGridRaiseTheSizingAndMovingEvents)
{
    TFirstCalls note;
    edit->OnGridColumnSize = [&](TObject* s, int, bool&) { note("ColumnSize", s); };
    edit->OnGridColumnSizing = [&](TObject* s, int, int) { note("ColumnSizing", s); };
    edit->OnGridEndColumnSize = [&](TObject* s, int) { note("EndColumnSize", s); };
    edit->OnGridColumnMove = [&](TObject* s, int, bool&) { note("ColumnMove", s); };
    edit->OnGridColumnMoving = [&](TObject* s, int, bool&) { note("ColumnMoving", s); };
    edit->OnGridColumnMoved = [&](TObject* s, int, int) { note("ColumnMoved", s); };
    edit->OnGridRightClickCell = [&](TObject* s, int, int) { note("RightClickCell", s); };
    OpenByButton();
    TAdvColGrid* g = Grid();
    // Read before the drag. The widened column ends up in second place, so it is the width of
    // column 1 that is compared with it.
    const int firstWidth = g->GetColWidths(0);
    SizeMoveAndRightClick(g);

    EXPECT_TRUE(Open()) << "sizing and moving columns keep the popup";
    const std::vector<std::string> expected = {"ColumnSize",   "ColumnSizing", "EndColumnSize", "ColumnMove",
                                               "ColumnMoving", "ColumnMoved",  "RightClickCell"};
    // Compares the order too: each sizing or moving event must come before the one that reports
    // the end of its drag.
    EXPECT_EQ(note.seen, expected);
    for (TObject* s : note.senders)
        EXPECT_EQ(s, g);
    EXPECT_EQ(g->GetCells(0, 0), L"Colour") << "the first header went to the second place";
    EXPECT_GT(g->GetColWidths(1), firstWidth) << "the widened column moved with its header";
}

// Anchors in a cell and the search footer's edit, used with the real mouse
// and keys on the open grid: their events reach the drop-down's handlers.
TEST_F(GridDropDownDragTest, AnchorsAndTheSearchEditRaiseTheirEventsByRealInput)
{
    SetRows({{L"<a href=\"go\">Apple tree</a>", L"red"}, {L"Banana", L"yellow"}, {L"Cherry", L"dark red"}});
    edit->SetAutoSizeColumns(false);
    // Wide enough for the anchor's text, so that the mouse positions 12 and 14 pixels into the
    // cell lie on it.
    edit->GetColumns()->GetItem(0)->SetWidth(120);
    edit->GetSearchFooter()->SetVisible(true);
    TFirstCalls note;
    String anchorSeen, searchText;
    bool blockedInClick = false;
    edit->OnGridAnchorHint = [&](TObject* s, int, int, String&) { note("AnchorHint", s); };
    edit->OnGridAnchorEnter = [&](TObject* s, int, int, const String& a) {
        note("AnchorEnter", s);
        anchorSeen = a;
    };
    edit->OnGridAnchorExit = [&](TObject* s, int, int, const String&) { note("AnchorExit", s); };
    edit->OnGridAnchorClick = [&](TObject* s, int, int, const String&, bool& autoHandle) {
        note("AnchorClick", s);
        // Read inside the handler, since the block lasts just as long as the call; after the press
        // it has to be off again.
        blockedInClick = edit->GetDropDownForm()->GetBlockActivate();
        autoHandle = false;
    };
    edit->OnGridSearchEditChange = [&](TObject* s, const String& v, bool&) {
        note("SearchEditChange", s);
        searchText = v;
    };
    OpenByButton();
    TAdvColGrid* g = Grid();
    ASSERT_NE(g->GetSearchPanel(), nullptr);
    g->GetSearchPanel()->FocusSearchEdit();
    Pump();
    TypeKeys(L"ch");
    EXPECT_EQ(searchText, L"ch");
    ASSERT_TRUE(Open());

    // The press on the anchor also chooses its row, which closes the popup.
    HoverAndPressAnchor(g);
    EXPECT_EQ(anchorSeen, L"go");
    EXPECT_TRUE(blockedInClick) << "a dialog the handler opens must not close the popup";
    EXPECT_FALSE(edit->GetDropDownForm()->GetBlockActivate());
    // Looks for the names without regard to their order, because the hint and the enter event
    // depend on how the mouse moves arrive.
    for (const char* name : {"AnchorHint", "AnchorEnter", "AnchorExit", "AnchorClick", "SearchEditChange"})
        EXPECT_NE(std::find(note.seen.begin(), note.seen.end(), name), note.seen.end()) << name;
    for (TObject* s : note.senders)
        EXPECT_EQ(s, g);
}

// Rows sized and moved by dragging in the grid's fixed column, in grid mode
// where the application gives the popup grid a fixed column.
TEST_F(GridDropDownDragTest, RowDragsRaiseTheRowSizingAndMovingEvents)
{
    edit->SetRowSizing(true);
    edit->SetRowMoving(true);
    FillGrid(1, {L"Apple", L"Banana", L"Cherry", L"Damson"});
    // Set after FillGrid, which makes two columns: the first becomes the fixed one to drag in and
    // the second remains for data.
    Grid()->SetFixedCols(1);
    TFirstCalls note;
    edit->OnGridRowSize = [&](TObject* s, int, bool&) { note("RowSize", s); };
    edit->OnGridRowSizing = [&](TObject* s, int, int) { note("RowSizing", s); };
    edit->OnGridEndRowSize = [&](TObject* s, int) { note("EndRowSize", s); };
    edit->OnGridRowMove = [&](TObject* s, int, bool&) { note("RowMove", s); };
    edit->OnGridRowMoving = [&](TObject* s, int, bool&) { note("RowMoving", s); };
    edit->OnGridRowMoved = [&](TObject* s, int, int) { note("RowMoved", s); };
    OpenByButton();
    TAdvColGrid* g = Grid();
    // Opening must not put the fixed column back to 0. Without it the drags would fall on data
    // cells and the failures below would mislead.
    ASSERT_EQ(g->GetFixedCols(), 1);
    SizeAndMoveRows(g);
    EXPECT_TRUE(Open()) << "sizing and moving rows keep the popup";
    for (const char* name : {"RowSize", "RowSizing", "EndRowSize", "RowMove", "RowMoving", "RowMoved"})
        EXPECT_NE(std::find(note.seen.begin(), note.seen.end(), name), note.seen.end()) << name;
    for (TObject* s : note.senders)
        EXPECT_EQ(s, g);
}

// The row events, the check box and the cell editor's events, raised by
// keys and clicks on the open popup grid. Each case makes its own drop-down
// with four items, sets it (or, in grid mode, the popup grid the
// application fills) before opening, works the grid with the real keyboard
// or mouse and expects exactly these calls, in this order, with the grid as
// Sender. The cell editor opens only without whole-row selection.
struct THeard {
    std::string Name;
    int A, B;
    bool operator==(const THeard&) const = default;
};
// The test library finds this by the type's namespace and prints a call as "InsertRow(0, 2)" in
// place of its bytes when two lists differ.
void PrintTo(const THeard& H, std::ostream* Out) { *Out << H.Name << "(" << H.A << ", " << H.B << ")"; }

TEST_F(GridDropDownTest, RowCheckBoxAndEditorEventsAreRaisedByRealInputOnThePopupGrid)
{
    using Grid = TAdvColGrid;
    auto editable = [](TCustomAdvGridDropDown* d) {
        d->SetGridEditable(true);
        d->SetRowSelect(false);
    };
    // Prepare runs before the opening and Act after it. RowsAfter and ColsAfter count the header
    // as well: the four items start as 5 rows.
    struct Case {
        const char* Name;
        std::function<void(TCustomAdvGridDropDown*)> Prepare;
        std::function<void(Grid*)> Act;
        std::vector<THeard> Expected;
        int RowsAfter, ColsAfter;
        // Left out by the cases that answer Yes, which then get false.
        bool Refuse = false; // the Can... handlers answer No
    };
    const Case cases[] = {
        // Inserted before the current row, by default.
        {"Insert key", [](TCustomAdvGridDropDown* d) { d->GetNavigation()->SetAllowInsertRow(true); },
         [](Grid* g) {
             // The new row takes place 2, so both events name row 2 and the grid goes from 5 to 6
             // rows.
             g->SetRow(2);
             Key(VK_INSERT);
         },
         {{"CanInsertRow", 0, 2}, {"InsertRow", 0, 2}}, 6, 2},
        {"Insert key refused by the handler",
         [](TCustomAdvGridDropDown* d) { d->GetNavigation()->SetAllowInsertRow(true); },
         [](Grid* g) {
             // The same key with a handler that says No: the question is heard, but no InsertRow
             // follows it and the 5 rows stay.
             g->SetRow(2);
             Key(VK_INSERT);
         },
         {{"CanInsertRow", 0, 2}}, 5, 2, true},
        {"Delete key", [](TCustomAdvGridDropDown* d) { d->GetNavigation()->SetAllowDeleteRow(true); },
         [](Grid* g) {
             g->SetRow(3);
             Key(VK_DELETE);
         },
         {{"CanDeleteRow", 0, 3}, {"DeleteRow", 0, 3}}, 4, 2},
        {"Down on the last row", [](TCustomAdvGridDropDown* d) { d->GetNavigation()->SetAppendOnArrowDown(true); },
         [](Grid* g) {
             // Row 4 is the last of 5. Down there adds a row, which gets number 5; the question
             // before it names no row.
             g->SetRow(4);
             Key(VK_DOWN);
         },
         {{"CanAddRow", 0, 0}, {"AutoAddRow", 0, 5}}, 6, 2},
        // Grid mode: the application puts a check box into the popup grid.
        {"Check box clicked",
         [](TCustomAdvGridDropDown* d) {
             d->SetGridEditable(true);
             d->SetUseItems(false);
             Grid* g = d->GetPopupGrid();
             g->SetColCount(2);
             g->SetRowCount(4);
             for (int r = 1; r < 4; ++r)
                 g->SetCellText(0, r, String(1, static_cast<wchar_t>(L'a' + r - 1)));
             // Put in unchecked. The click turns it on, so B is 2 * 10 + 1 = 21: row 2, new state
             // 1.
             g->AddCheckBox(1, 2, false, false);
         },
         [](Grid* g) {
             const TRect cell = g->CellRect(1, 2);
             Click(g, {cell.left + 8, cell.top + cell.Height() / 2});
         },
         {{"CheckBoxClick", 1, 21}}, 4, 2},
        {"F2 opens the editor", editable,
         [](Grid* g) {
             g->SetCol(1);
             g->SetRow(2);
             Key(VK_F2);
         },
         {{"GetEditorProp", 1, 2}}, 5, 2},
        // Down the last column and past its end: a column is added.
        {"Enter after the last cell of the last column",
         [&](TCustomAdvGridDropDown* d) {
             editable(d);
             TNavigation* nav = d->GetNavigation();
             // Enter moves down the column, and from its last cell on to the next column. As there
             // is none after column 1, one is added with number 2, which leaves 3 columns.
             nav->SetAdvanceOnEnter(true);
             nav->SetAdvanceInsert(true);
             nav->SetAdvanceDirection(adTopBottom);
         },
         [](Grid* g) {
             g->SetCol(1);
             g->SetRow(4);
             // The editor has to be open first: this is what raises GetEditorProp for row 4, and
             // Enter then leaves the cell.
             Key(VK_F2);
             Key(VK_RETURN);
         },
         {{"GetEditorProp", 1, 4}, {"InsertCol", 2, 0}}, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Made anew and freed with each case, so rows, settings and handlers do not carry over. It
        // stands below the fixture's edit, which stays on the form.
        TOwned<TCustomAdvGridDropDown> d(New<TCustomAdvGridDropDown>(form));
        d->SetBounds(20, 60, 200, 21);
        d->SetParent(form);
        for (const wchar_t* header : {L"Name", L"Colour"})
            d->GetColumns()->Add()->SetHeader(header);
        // The first element gives the type of the list, a pair of two text pointers, and the
        // braces after it are turned into the same type.
        for (const auto& [name, colour] : {std::pair{L"Apple", L"red"}, {L"Apricot", L"orange"},
                                           {L"Banana", L"yellow"}, {L"Cherry", L"dark red"}}) {
            TStrings* texts = d->GetItems()->Add()->GetText();
            texts->Add(name);
            texts->Add(colour);
        }
        d->EndUpdate();
        std::vector<THeard> heard;
        std::vector<TObject*> senders;
        auto note = [&](const char* name, TObject* s, int a, int b) {
            heard.push_back({name, a, b});
            senders.push_back(s);
        };
        d->OnGridCanInsertRow = [&](TObject* s, int r, bool& allow) {
            note("CanInsertRow", s, 0, r);
            // The answer goes back by reference, and the grid acts on it after the handler
            // returns.
            allow = !c.Refuse;
        };
        d->OnGridInsertRow = [&](TObject* s, int r) { note("InsertRow", s, 0, r); };
        d->OnGridCanDeleteRow = [&](TObject* s, int r, bool& allow) {
            note("CanDeleteRow", s, 0, r);
            allow = !c.Refuse;
        };
        d->OnGridDeleteRow = [&](TObject* s, int r) { note("DeleteRow", s, 0, r); };
        d->OnGridCanAddRow = [&](TObject* s, bool& allow) {
            note("CanAddRow", s, 0, 0);
            allow = !c.Refuse;
        };
        d->OnGridAutoAddRow = [&](TObject* s, int r) { note("AutoAddRow", s, 0, r); };
        // B carries the row and, in its last digit, the new state.
        d->OnGridCheckBoxClick = [&](TObject* s, int col, int r, bool& state) {
            note("CheckBoxClick", s, col, r * 10 + state);
        };
        d->OnGridGetEditorProp = [&](TObject* s, int col, int r) { note("GetEditorProp", s, col, r); };
        d->OnGridInsertCol = [&](TObject* s, int col) { note("InsertCol", s, col, 0); };
        // Before the popup opens, as some cases fill the grid themselves or change settings that
        // are to hold from the opening on.
        c.Prepare(d.get());
        d->SetFocus();
        Pump();
        Click(d->GetButton(), {8, 8});
        ASSERT_TRUE(d->GetDroppedDown());
        Grid* g = d->GetPopupGrid();
        c.Act(g);
        // Compares the full list, so an extra call or a changed order fails as well as a missing
        // one.
        EXPECT_EQ(heard, c.Expected);
        for (TObject* s : senders)
            EXPECT_EQ(s, g);
        EXPECT_EQ(g->GetRowCount(), c.RowsAfter);
        EXPECT_EQ(g->GetColCount(), c.ColsAfter);
        d->HideDropDown(true);
        Pump();
    }
}

// The grid's hover row follows the drop-down's settings, and its
// block-focus events keep the popup open on deactivation while they last.
TEST_F(GridDropDownTest, HoverRowAndBlockFocusReachThePopupGrid)
{
    edit->SetHoverRow(true);
    edit->SetHoverRowColor(clLime);
    // Without a second colour the row is filled plainly, so one pixel is enough to check it.
    edit->SetHoverRowColorTo(clNone);
    OpenByButton();
    TAdvColGrid* g = Grid();
    EXPECT_TRUE(g->GetHoverRow());
    EXPECT_EQ(g->GetHoverRowColor(), clLime);
    const TRect cell = g->CellRect(1, 3);
    MoveMouse(g, {cell.left + cell.Width() - 6, cell.top + 3});
    Pump();
    EXPECT_EQ(g->GetHoverRowIdx(), 3);
    TSnapshot shown(g->Handle());
    // The window snapshot includes the grid's border.
    const int border = (shown.Width() - g->GetClientWidth()) / 2;
    // Three pixels in from the lower right corner of the cell, clear of the text and of the grid
    // lines.
    EXPECT_EQ(shown.Pixel(border + cell.right - 3, border + cell.bottom - 3), clLime);

    ASSERT_TRUE(g->OnStartBlockFocus);
    g->OnStartBlockFocus(g);
    EXPECT_TRUE(edit->GetDropDownForm()->GetBlockActivate());
    // The block lasts from the start event to the end event. If it stayed on, losing the
    // activation would no longer close the popup.
    g->OnEndBlockFocus(g);
    EXPECT_FALSE(edit->GetDropDownForm()->GetBlockActivate());
}

TEST_F(GridDropDownTest, AlignmentAndColourComeFromTheColumnsWithAndWithoutAHandler)
{
    edit->GetColumns()->GetItem(0)->SetAlignment(taRightJustify);
    edit->GetColumns()->GetItem(1)->SetColor(clYellow);
    edit->GetColumns()->GetItem(1)->GetFont()->SetColor(clMaroon);
    OpenByButton();
    TAdvColGrid* g = Grid();
    // Starts at a value that the column does not have, so the check can tell a written result from
    // one left alone.
    TAlignment h = taCenter;
    TVAlignment v = vtaTop;
    g->OnGetAlignment(g, 1, 0, h, v);
    EXPECT_EQ(h, taRightJustify);
    h = taCenter;
    // There are two columns, so number 5 has none to take an alignment from.
    g->OnGetAlignment(g, 1, 5, h, v);
    EXPECT_EQ(h, taCenter) << "a column past the drop-down's keeps the grid's";
    // Runs after the column's own alignment has been put in, so a handler can keep it and change
    // the rest: here it sets the vertical one alone.
    edit->OnGridGetAlignment = [](TObject*, int, int ACol, TAlignment& HAlign, TVAlignment& VAlign) {
        EXPECT_EQ(HAlign, taRightJustify) << "the column's alignment comes first";
        if (ACol == 0)
            VAlign = vtaBottom;
    };
    g->OnGetAlignment(g, 1, 0, h, v);
    EXPECT_EQ(h, taRightJustify);
    EXPECT_EQ(v, vtaBottom);

    TOwned<TBrush> brush(New<TBrush>());
    TOwned<TFont> font(New<TFont>());
    brush->SetColor(clWhite);
    // Raised directly with a brush and font of the test, so the colours can be read without
    // painting anything.
    g->OnGetCellColor(g, 1, 1, TGridDrawState(), brush.get(), font.get());
    EXPECT_EQ(brush->GetColor(), clYellow);
    EXPECT_EQ(font->GetColor(), clMaroon);
    edit->OnGridGetCellColor = [](TObject*, int, int, TGridDrawState, TBrush* ABrush, TFont*) {
        EXPECT_EQ(ABrush->GetColor(), clYellow);
        ABrush->SetColor(clAqua);
    };
    g->OnGetCellColor(g, 1, 1, TGridDrawState(), brush.get(), font.get());
    EXPECT_EQ(brush->GetColor(), clAqua);
}

TEST_F(GridDropDownTest, AButtonClickDialogKeepsThePopupAndAFailingHandlerUnblocksIt)
{
    OpenByButton();
    TAdvColGrid* g = Grid();
    bool openDuringDialog = false;
    edit->OnGridButtonClick = [&](TObject*, int, int) {
        EXPECT_TRUE(edit->GetDropDownForm()->GetBlockActivate());
        // Showing a modal form takes the activation away from the popup, which would otherwise
        // close it.
        TOwned<TForm> dialog(New<TForm>(nullptr));
        dialog->SetBounds(300, 300, 200, 120);
        // Posted and not sent, so the message waits until the dialog is up and its own loop takes
        // it; the dialog then closes without a user.
        dialog->OnShow = [&](TObject*) { PostMessageW(dialog->Handle(), WM_CLOSE, 0, 0); };
        // Looks at the popup while the dialog still holds the activation. A check after ShowModal
        // could not tell whether it had been closed in between.
        dialog->OnClose = [&](TObject*, TCloseAction&) { openDuringDialog = Open(); };
        dialog->ShowModal();
    };
    g->OnButtonClick(g, 0, 1);
    Pump();
    EXPECT_TRUE(openDuringDialog);
    EXPECT_TRUE(Open()) << "the dialog closed no popup";
    EXPECT_FALSE(edit->GetDropDownForm()->GetBlockActivate());

    edit->OnGridButtonClick = [](TObject*, int, int) { throw Exception(L"handler failed"); };
    EXPECT_THROW(g->OnButtonClick(g, 0, 1), Exception);
    EXPECT_FALSE(edit->GetDropDownForm()->GetBlockActivate()) << "a failing handler leaves it False";
    // An exception from outside the library's own class, to show that the block is lifted whatever
    // type is thrown.
    edit->OnGridEllipsClick = [](TObject*, int, int, String&) { throw std::runtime_error("failed"); };
    String value;
    EXPECT_THROW(g->OnEllipsClick(g, 0, 1, value), std::runtime_error);
    EXPECT_FALSE(edit->GetDropDownForm()->GetBlockActivate());

    // Deactivation closes the popup again.
    SetForegroundWindow(edit->GetDropDownForm()->Handle());
    Pump();
    SetForegroundWindow(form->Handle());
    Pump();
    EXPECT_FALSE(Open());
}

TEST_F(GridDropDownTest, CustomDrawingIsConnectedOnlyWhenAssignedAtOpening)
{
    OpenByButton();
    int drawn = 0;
    TObject* sender = nullptr;
    edit->OnGridCustomCellDraw = [&](TObject* s, TCanvas*, int, int, TGridDrawState, TRect, bool) {
        sender = s;
        ++drawn;
    };
    // The grid's event is connected when the popup opens and not when the handler is assigned,
    // unlike the events that look up their handler at each call.
    EXPECT_FALSE(Grid()->OnCustomCellDraw) << "assigned while open: not yet";
    { TSnapshot picture(Grid()); }
    EXPECT_EQ(drawn, 0);
    Key(VK_ESCAPE);
    ASSERT_FALSE(Open());
    OpenByButton();
    { TSnapshot picture(Grid()); }
    // How often cells are painted depends on their number and on the system, so any count above 0
    // will do.
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(sender, Grid());
    EXPECT_FALSE(Grid()->OnCustomCellBkgDraw);
}

TEST_F(GridDropDownTest, KeyEventsOfTheOpenGridReachTheHandlersWithTheDropDownAsSender)
{
    TObject* downSender = nullptr;
    TObject* pressSender = nullptr;
    TObject* upSender = nullptr;
    edit->OnGridKeyDown = [&](TObject* s, Word&, TShiftState) { downSender = s; };
    edit->OnGridKeyPress = [&](TObject* s, wchar_t&) { pressSender = s; };
    edit->OnGridKeyUp = [&](TObject* s, Word&, TShiftState) { upSender = s; };
    OpenByButton();
    // One full key press gives all three events. Their sender is the drop-down and not the grid,
    // in contrast to the mouse and cell events.
    Key('B');
    EXPECT_EQ(downSender, edit);
    EXPECT_EQ(pressSender, edit);
    EXPECT_EQ(upSender, edit);
    EXPECT_EQ(edit->GetItemIndex(), 2) << "the typed letter searched the grid";
    EXPECT_EQ(Grid()->GetRow(), 3);
}


TEST_F(GridDropDownTest, ATypedRowIsTheRowClosingTakes)
{
    // A letter typed in the closed edit or in the open grid picks an item;
    // closing without cancelling keeps it, also when the grid already stood
    // on its row or shows its rows sorted.
    const struct {
        bool Sorted;
        bool InGrid;
        const wchar_t* Typed;
        WORD CloseKey;
        WORD Modifier;
        // The item's place in the list as it was filled, not its row: with sorted rows Cherry is
        // item 0 but stands in row 3. VK_MENU with Up or Down is Alt and the arrow, which close
        // and open the popup.
        int Expected;
        const wchar_t* Text;
    } cases[] = {
        {false, true, L"a", VK_RETURN, 0, 0, L"Apple"},
        {false, true, L"a", VK_UP, VK_MENU, 0, L"Apple"},
        {false, true, L"b", VK_UP, VK_MENU, 2, L"Banana"},
        {false, false, L"b", VK_UP, VK_MENU, 2, L"Banana"},
        {true, true, L"c", VK_UP, VK_MENU, 0, L"Cherry"},
        {true, true, L"c", VK_RETURN, 0, 0, L"Cherry"},
        {true, true, L"b", VK_RETURN, 0, 2, L"Banana"},
        {true, false, L"b", VK_UP, VK_MENU, 2, L"Banana"},
        {true, false, L"c", VK_UP, VK_MENU, 0, L"Cherry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Sorted << c.InGrid << " " << c.Typed << " " << c.CloseKey);
        // Nothing switches the sorting off again, so the unsorted cases have to come first. The
        // grid mode part at the end still runs with it.
        if (c.Sorted) {
            SetRows({{L"Cherry", L"1"}, {L"Apple", L"2"}, {L"Banana", L"3"}});
            edit->SetSorting(AdvCustomGridDropDown::gsSingleColumn);
            Grid()->GetSortSettings()->SetColumn(0);
        }
        // A sorted case starts on Cherry, so typing "c" finds the grid on that row already;
        // closing must still take it. The others start with nothing chosen.
        edit->SetItemIndex(c.Sorted ? 0 : -1);
        if (!c.InGrid) {
            edit->SetFocus();
            TypeKeys(c.Typed);
            Key(VK_DOWN, VK_MENU);
            ASSERT_TRUE(Open());
            // RowToItem goes from the grid's row back to the item, which is what makes the check
            // hold for sorted rows too.
            EXPECT_EQ(edit->RowToItem(Grid()->GetRow()), c.Expected) << "the grid opens on the typed item";
        } else {
            OpenByButton();
            TypeKeys(c.Typed);
        }
        Key(c.CloseKey, c.Modifier);
        EXPECT_FALSE(Open());
        EXPECT_EQ(edit->GetItemIndex(), c.Expected);
        EXPECT_EQ(edit->GetText(), c.Text);
    }
    edit->SetItemIndex(-1);

    // Grid mode: the grid opens on the row of the text, sorted or not.
    FillGrid(1, {L"r3", L"r1", L"r2"});
    edit->SetRawText(L"r3");
    OpenByButton();
    EXPECT_EQ(Grid()->GetCellText(0, 1), L"r1");
    // Sorting put "r3" from row 1 into row 3. The text of the current row is compared, so the test
    // shows that the row was looked for after the sorting.
    EXPECT_EQ(Grid()->GetCellText(0, Grid()->GetRow()), L"r3");
}

TEST_F(GridDropDownTest, ConstructionDefaults)
{
    // A drop-down of its own, as the fixture's has been given columns, items and a handler.
    auto* d = New<TCustomAdvGridDropDown>(form);
    d->SetParent(form);
    // TColor holds blue in the highest of its three bytes and red in the lowest, so this is red
    // EB, green ED and blue F1.
    EXPECT_EQ(d->GetLineColor(), TColor(0xF1EDEB));
    EXPECT_EQ(d->GetFixedLineColor(), TColor(0xD1BBA4));
    EXPECT_EQ(d->GetHeaderFont()->GetColor(), TColor(0x723708));
    EXPECT_EQ(d->GetHeaderColor(), clWhite);
    EXPECT_EQ(d->GetHeaderColorTo(), TColor(0x808080));
    EXPECT_EQ(d->GetHeaderHeight(), 25);
    EXPECT_EQ(d->GetDropDownColor(), clWhite);
    EXPECT_EQ(d->GetDropDownHeight(), 200);
    EXPECT_TRUE(d->GetAutoSelect());
    EXPECT_EQ(d->GetItemIndex(), -1);
    EXPECT_EQ(d->GetColumns()->Count(), 0);
    EXPECT_TRUE(d->GetUseItems());
    EXPECT_TRUE(d->GetRowSelect());
    EXPECT_TRUE(d->GetAutoSizeColumns());
    EXPECT_FALSE(d->GetGridEditable());
    EXPECT_EQ(d->GetHoverRowColor(), clInfoBk);
    EXPECT_EQ(d->GetHoverRowColorTo(), clNone);
    EXPECT_EQ(d->GetLookupColumn(), 0);
    // The grid exists before the first opening, so an application can fill it or change its
    // settings early.
    TAdvColGrid* g = d->GetPopupGrid();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->GetFixedRows(), 1);
    EXPECT_EQ(g->GetFixedCols(), 0);
    EXPECT_TRUE(g->GetFixedRowAlways());
    EXPECT_FALSE(g->GetCtl3D());
    EXPECT_EQ(g->GetBorderStyle(), bsNone);
    EXPECT_TRUE(g->GetOptions().Contains(goHorzLine));
    EXPECT_TRUE(g->GetOptions().Contains(goRowSelect));
    EXPECT_FALSE(g->GetOptions().Contains(goRangeSelect));
    EXPECT_EQ(g->GetHeaderHeight(), 25);
    EXPECT_EQ(g->GetLineColor(), TColor(0x808080));
    EXPECT_EQ(g->GetGridLineWidth(), 1);
    EXPECT_EQ(d->GetVersion(), L"6.0.2.1");
}

TEST_F(GridDropDownTest, BackspaceEscapeAndEnterInTheEdit)
{
    // Backspace stops completion, a letter brings it back.
    TypeKeys(L"ch");
    EXPECT_EQ(edit->GetText(), L"Cherry");
    // With the popup closed one Backspace takes the selected tail and the h before it, and what is
    // left is the typed "c" in its own case. No new completion may follow, or the key would seem
    // to do nothing.
    Key(VK_BACK);
    EXPECT_EQ(edit->GetText(), L"c");
    TypeKeys(L"h");
    EXPECT_EQ(edit->GetText(), L"Cherry");
    EXPECT_EQ(edit->GetSelLength(), 4);
    EXPECT_EQ(edit->GetItemIndex(), 3);
    // Escape: the position of the text in the lookup list.
    edit->SetRawText(L"banana");
    Key(VK_ESCAPE);
    EXPECT_EQ(edit->GetItemIndex(), 2);
    edit->SetRawText(L"zz");
    Key(VK_ESCAPE);
    EXPECT_EQ(edit->GetItemIndex(), -1);
    EXPECT_EQ(edit->GetText(), L"");
    // Enter: the entry's exact text.
    edit->SetRawText(L"apricot");
    Key(VK_RETURN);
    EXPECT_EQ(edit->GetText(), L"Apricot");
    EXPECT_EQ(edit->GetItemIndex(), 1);
}

TEST_F(GridDropDownTest, NoLookupLeavesTheGridAndATypedRowScrollsIntoView)
{
    edit->SetLookupMethod(AdvCustomGridDropDown::lmNone);
    OpenByButton();
    const int row = Grid()->GetRow();
    // Without a lookup method the letter neither moves the row nor starts a search text.
    Key('C');
    EXPECT_EQ(Grid()->GetRow(), row);
    EXPECT_EQ(edit->GetLookupEntry(), L"");
    edit->HideDropDown(true);
    edit->SetLookupMethod(AdvCustomGridDropDown::lmLookup);
    edit->SetDropDownSizeable(false);
    edit->GetItems()->Clear();
    // Items a0 to a38 and, as the last one, z39: far more than the popup shows at once, with a
    // single entry for the letter Z.
    for (int i = 0; i < 40; ++i) {
        auto* item = edit->GetItems()->Add();
        item->GetText()->Add(String(i < 39 ? L"a" : L"z") + IntToStr(i));
    }
    edit->EndUpdate();
    edit->SetItemIndex(30);
    OpenByButton();
    EXPECT_EQ(Grid()->GetRow(), 31);
    EXPECT_LE(Grid()->GetTopRow(), 31);
    // Item 30 is row 31 below the header. It must lie between the first row in view and the end of
    // the visible ones, wherever the grid puts it.
    EXPECT_GE(Grid()->GetTopRow() + Grid()->GetVisibleRowCount(), 31);
    Key('Z');
    EXPECT_EQ(Grid()->GetRow(), 40);
    // The row found by typing is scrolled to the top, even though it is the last of the grid.
    EXPECT_EQ(Grid()->GetTopRow(), 40);
}

TEST_F(GridDropDownTest, TypingOpensWithAutoShowAndEnteringTheEditWidensTheGrid)
{
    edit->SetAutoShowDropDown(true);
    TypeKeys(L"b");
    EXPECT_TRUE(Open());
    edit->HideDropDown(true);
    edit->SetAutoShowDropDown(false);
    edit->SetLookupMethod(AdvCustomGridDropDown::lmNarrowDown);
    OpenByButton();
    TypeKeys(L"ap");
    EXPECT_EQ(Grid()->GetRowCount(), 3);
    edit->HideDropDown(true);
    // The edit has to lose the focus first, because it is entering it that takes the filter away
    // and empties the search.
    form->SetFocus();
    Pump();
    edit->SetFocus();
    Pump();
    EXPECT_EQ(Grid()->GetRowCount(), 5);
    EXPECT_EQ(edit->GetLookupEntry(), L"");
}



TEST_F(GridDropDownTest, PunctuationTypedInTheOpenGridSearchesLikeLetters)
{
    // The characters that share their codes with the navigation keys
    // ("!" to "(") are characters here, never keys: they search.
    SetRows({{L"#1", L"a"}, {L"$2", L"b"}, {L"(3", L"c"}, {L"!4", L"d"}});
    // A character that continues no entry starts a new search.
    edit->SetStyle(AdvCustomGridDropDown::dsDropDownList);
    OpenByButton();
    const struct {
        wchar_t Char;
        int Row;
    } cases[] = {{L'$', 2}, {L'(', 3}, {L'!', 4}, {L'#', 1}};
    for (const auto& c : cases) {
        // Sends the character alone without a key press, so the grid can go by nothing but its
        // code.
        SendMessageW(Grid()->Handle(), WM_CHAR, c.Char, 0);
        Pump();
        EXPECT_EQ(Grid()->GetRow(), c.Row) << static_cast<char>(c.Char);
        // The one character and no more: "$(" starts no entry, so the search began again with the
        // new one.
        EXPECT_EQ(edit->GetLookupEntry(), String(1, c.Char)) << static_cast<char>(c.Char);
    }
}

} // namespace
