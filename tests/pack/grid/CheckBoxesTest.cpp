// Check boxes and radio controls in cells: adding, the toggle cycles of
// each kind with their events and the grouped rows, the history of data
// boxes, the hit test around the box, and radio buttons and groups.
#include "DataGridSupport.h"
#include <gtest/gtest.h>

using namespace datagrid_test;

namespace {

// Row 1 a node over rows 2 .. 4 (span 4), as the node operations leave it.
void MakeNode(TAdvStringGrid* Grid, int Row, int Span)
{
    // The node lives in column 0 as a graphic whose index holds the span and whose angle holds the
    // node's own row. The span counts the node row itself, so row 1 with span 4 covers rows 1 to 4
    // and has children 2 to 4.
    TCellGraphic* node = Grid->CreateCellGraphic(0, Row);
    node->SetCellType(ctNode);
    node->SetCellIndex(Span);
    node->SetCellAngle(Row);
}

// Reads through the three-state overload. A cell that gives no answer fails the test without
// stopping it and comes back as cbUnchecked, so look for that failure first when a comparison goes
// wrong.
TCheckBoxState TriState(TAdvStringGrid* Grid, int c, int r)
{
    TCheckBoxState state = cbUnchecked;
    EXPECT_TRUE(Grid->GetCheckBoxState(c, r, state));
    return state;
}

} // namespace

TEST(CheckBoxes, AddingDataBoxesSettlesTheirText)
{
    TFilledGrid<> g(3, 4);
    // "yes" is no check text, so adding the data box replaces it with the text for the state
    // passed in: true gives "Y".
    g->SetCells(1, 1, L"yes");
    g->AddCheckBox(1, 1, true, true);
    EXPECT_EQ(g->GetCells(1, 1), L"Y");
    // Here the cell already holds a check text, and that text wins over the state argument: the
    // box is added with true and still reads unchecked.
    g->SetCells(1, 2, L"N");
    g->AddCheckBox(1, 2, true, true);
    EXPECT_EQ(g->GetCells(1, 2), L"N") << "a check text stays";
    EXPECT_FALSE(g->IsChecked(1, 2));
    // Set before the box is added, because the new graphic takes its vertical alignment from the
    // grid at that moment.
    g->SetVAlignment(vtaCenter);
    g->AddCheckBox(2, 1, cbGrayed);
    EXPECT_EQ(g->GetCellGraphic(2, 1)->GetCellVAlign(), vaCenter);
    EXPECT_EQ(g->GetCellGraphic(2, 1)->GetCellHAlign(), haBeforeText);
    EXPECT_EQ(TriState(g.grid, 2, 1), cbGrayed);
    EXPECT_TRUE(g->IsControlCell(2, 1));
    EXPECT_TRUE(g->HasDataDrivenGraphic(1, 1));
    g->RemoveCheckBox(2, 1);
    EXPECT_FALSE(g->HasCheckBox(2, 1));
}

// With rows hidden, the two-state read answers for hidden and shown rows
// alike: a row check box with its row's selection, a tri-state box with
// whether it is checked.
TEST(CheckBoxes, HiddenRowsAnswerTheTwoStateRead)
{
    TFilledGrid<> g(4, 8);
    g->AddCheckBox(2, 3, cbChecked);
    g->AddCheckBox(2, 4, cbGrayed);
    g->AddCheckBox(2, 5, cbChecked);
    bool state = true;
    EXPECT_FALSE(g->GetCheckBoxState(2, 3, state)) << "all rows shown: a tri-state box gives no answer";
    // Leaves real rows 3, 4 and 7 hidden while 5 stays shown, so the table below covers hidden
    // boxes and a shown box whose display row has moved from 5 to 3.
    g->HideRows(3, 4);
    g->HideRow(7);
    ASSERT_EQ(g->NumHiddenRows(), 3);
    struct TCase {
        int realRow;
        bool checked;
    };
    for (const TCase c : {TCase{3, true}, TCase{4, false}, TCase{5, true}}) {
        // Preset to the opposite of the expected answer, so a read that returns true without
        // writing the state is caught.
        state = !c.checked;
        EXPECT_TRUE(g->GetCheckBoxState(2, c.realRow, state)) << "row " << c.realRow;
        EXPECT_EQ(state, c.checked) << "row " << c.realRow;
    }

    // The marks are set by real row, as the read takes it.
    g->GetMouseActions()->SetHotmailRowSelect(true);
    g->GetMouseActions()->SetRowSelectPersistent(true);
    g->SetRowSelect(4, true);
    g->SetRowSelect(7, true);
    // No box was added to column 0; its answers come from the row marks. Row 3 is hidden and
    // unmarked, rows 4 and 7 hidden and marked, so being hidden cannot pass for being marked.
    for (int real = 1; real < 8; ++real) {
        state = !(real == 4 || real == 7);
        EXPECT_TRUE(g->GetCheckBoxState(0, real, state)) << "row " << real;
        EXPECT_EQ(state, real == 4 || real == 7) << "row " << real;
    }
}

TEST(CheckBoxes, ToggleCycles)
{
    TFilledGrid<> g(4, 3);
    std::vector<String> changes;
    // Logs each event as "col,row" with + for a true state and - for a false one, so a single
    // comparison checks order, cell and state together.
    g->OnCheckBoxChange = [&](TObject*, int c, int r, bool s) {
        changes.push_back(IntToStr(c) + L"," + IntToStr(r) + (s ? L"+" : L"-"));
    };
    g->AddCheckBox(1, 1, false, false);
    EXPECT_TRUE(g->ToggleCheckBox(1, 1));
    EXPECT_TRUE(g->IsChecked(1, 1));
    g->ToggleCheckBox(1, 1);
    EXPECT_FALSE(g->IsChecked(1, 1));

    g->SetCells(2, 1, L"maybe");
    g->AddCheckBox(2, 1, false, true);
    // Written again because adding the data box has just replaced the first "maybe" with a check
    // text. The toggle must start from a text that is neither.
    g->SetCells(2, 1, L"maybe");
    g->ToggleCheckBox(2, 1);
    EXPECT_EQ(g->GetCells(2, 1), L"Y") << "neither check text becomes checked";
    g->ToggleCheckBox(2, 1);
    EXPECT_EQ(g->GetCells(2, 1), L"N");

    g->AddCheckBox(3, 1, cbUnchecked);
    std::vector<TCheckBoxState> cycle;
    for (int i = 0; i < 3; ++i) {
        g->ToggleCheckBox(3, 1);
        cycle.push_back(TriState(g.grid, 3, 1));
    }
    EXPECT_EQ(cycle, (std::vector<TCheckBoxState>{cbGrayed, cbChecked, cbUnchecked}));
    // The event carries only a bool, and grayed is reported as false. The three-state cycle
    // grayed, checked, unchecked therefore logs -, +, -.
    EXPECT_EQ(changes, (std::vector<String>{L"1,1+", L"1,1-", L"2,1+", L"2,1-", L"3,1-", L"3,1+", L"3,1-"}));

    // A refused toggle changes nothing and tells nothing.
    changes.clear();
    g->OnCheckBoxCanToggle = [](TObject*, int, int, bool, bool& Allow) { Allow = false; };
    EXPECT_FALSE(g->ToggleCheckBox(1, 1));
    EXPECT_FALSE(g->IsChecked(1, 1));
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(g->ToggleCheckBox(0, 0)) << "no box";
}

TEST(CheckBoxes, GroupedRowsFollowEachOther)
{
    TFilledGrid<> g(3, 6);
    g->SetFixedRows(1);
    g->GetGrouping()->SetAutoCheckGroup(true);
    MakeNode(g.grid, 1, 4);
    g->AddCheckBox(1, 1, cbUnchecked);
    for (int r = 2; r <= 4; ++r)
        g->AddCheckBox(1, r, false, false);
    g->AddCheckBox(1, 5, false, false);

    // One checked child of three grays the node's box, and so does the second; only when all three
    // agree does it become checked.
    g->ToggleCheckBox(1, 2);
    EXPECT_EQ(TriState(g.grid, 1, 1), cbGrayed);
    g->ToggleCheckBox(1, 3);
    EXPECT_EQ(TriState(g.grid, 1, 1), cbGrayed);
    g->ToggleCheckBox(1, 4);
    EXPECT_EQ(TriState(g.grid, 1, 1), cbChecked) << "the last sibling checked";
    g->ToggleCheckBox(1, 5);
    EXPECT_EQ(TriState(g.grid, 1, 1), cbChecked) << "a row past the node is no child";

    // The node's own box: checked -> unchecked, and every child follows.
    g->ToggleCheckBox(1, 1);
    EXPECT_EQ(TriState(g.grid, 1, 1), cbUnchecked);
    for (int r = 2; r <= 4; ++r)
        EXPECT_FALSE(g->IsChecked(1, r)) << r;
    EXPECT_TRUE(g->IsChecked(1, 5));
    // A lone three-state box would go from unchecked to grayed. A node's box with grouping on
    // takes its children straight to checked in one toggle.
    g->ToggleCheckBox(1, 1);
    for (int r = 2; r <= 4; ++r)
        EXPECT_TRUE(g->IsChecked(1, r)) << r;
}

// A contracted node's children are hidden: its box still reaches them, and
// they show the state when the node opens.
TEST(CheckBoxes, AContractedNodesBoxReachesItsHiddenChildren)
{
    for (const bool data : {false, true}) {
        SCOPED_TRACE(data ? "data boxes" : "two-state boxes");
        TFilledGrid<> g(3, 7);
        g->SetFixedRows(1);
        g->GetGrouping()->SetAutoCheckGroup(true);
        g->AddNode(1, 4);
        g->AddCheckBox(1, 1, cbUnchecked);
        for (int r = 2; r <= 4; ++r)
            g->AddCheckBox(1, r, false, data);
        g->AddCheckBox(1, 5, false, data);
        g->ContractNode(1);
        // Seven rows less the three hidden children. Real row 5 now sits at display row 2, where
        // the first child was, so a toggle that mixed up real and display rows would show in the
        // checks on row 5 below.
        ASSERT_EQ(g->GetRowCount(), 4);
        EXPECT_TRUE(g->ToggleCheckBox(1, 1));
        EXPECT_EQ(TriState(g.grid, 1, 1), cbChecked);
        g->ExpandNode(1);
        ASSERT_EQ(g->GetRowCount(), 7);
        for (int r = 2; r <= 4; ++r)
            EXPECT_TRUE(g->IsChecked(1, r)) << r;
        EXPECT_FALSE(g->IsChecked(1, 5)) << "past the node";
    }
}

TEST(CheckBoxes, OnlyDataBoxesGoIntoTheHistory)
{
    TFilledGrid<> g(3, 3);
    TOwned<TAdvGridUndoRedo> history(New<TAdvGridUndoRedo>(nullptr));
    g->SetUndoRedo(history.get());
    g->AddCheckBox(1, 1, false, false);
    // The text of a box that is not a data box is a free caption. Toggling leaves it alone, and
    // with nothing recorded Undo has nothing to put back.
    g->SetCells(1, 1, L"caption");
    g->ToggleCheckBox(1, 1);
    EXPECT_EQ(history->GetItems()->Count(), 0);
    history->Undo();
    EXPECT_EQ(g->GetCells(1, 1), L"caption");

    g->AddCheckBox(2, 1, true, true);
    g->ToggleCheckBox(2, 1);
    // A count of one shows that the toggle was recorded and that adding the box was not.
    ASSERT_EQ(history->GetItems()->Count(), 1);
    EXPECT_EQ(g->GetCells(2, 1), L"N");
    history->Undo();
    EXPECT_EQ(g->GetCells(2, 1), L"Y") << "undo gives back the state before the toggle";
    history->Redo();
    EXPECT_EQ(g->GetCells(2, 1), L"N");
    // The history is declared after the grid and so is destroyed first; detaching it keeps the
    // grid from holding a pointer to a dead object.
    g->SetUndoRedo(nullptr);
}

TEST(CheckBoxes, HitTestAroundTheBox)
{
    TShownGrid<> g(3, 3);
    g->SetDefaultRowHeight(30);
    g->SetColWidths(1, 100);
    g->AddCheckBox(1, 1, false, false);
    EXPECT_TRUE(g->IsInCheckBox(1, 1, -100, -100)) << "without precise checks the whole cell counts";
    g->GetMouseActions()->SetPreciseCheckBoxCheck(true);
    const int size = g->GetControlLook()->GetCheckSize();
    const TRect cell = g->CellRect(1, 1);
    struct Case {
        const char* name;
        TAlignment align;
        TCellVAlign valign;
        int left, top;
    };
    // The expected corner of the box for each alignment, with a margin of 2 pixels at the cell's
    // edges. Centring uses integer division: a width of 100 and a box of 15 would give an offset
    // of 42.
    const Case cases[] = {
        {"left top", taLeftJustify, vaTop, cell.left + 2, cell.top + 2},
        {"centre centre", taCenter, vaCenter, cell.left + (cell.Width() - size) / 2,
         cell.top + (cell.Height() - size) / 2},
        {"right bottom", taRightJustify, vaBottom, cell.right - size - 2, cell.bottom - size - 2},
    };
    // The text must be empty here, since its width moves a right-aligned box.
    g->SetCells(1, 1, L"");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g->SetCellTextAlignment(1, 1, c.align);
        g->GetCellGraphic(1, 1)->SetCellVAlign(c.valign);
        // The box covers left to left + size - 1, and the same downwards. The first and last
        // pixels hit, while one step outside each of the four sides misses.
        EXPECT_TRUE(g->IsInCheckBox(1, 1, c.left, c.top));
        EXPECT_TRUE(g->IsInCheckBox(1, 1, c.left + size - 1, c.top + size - 1));
        EXPECT_FALSE(g->IsInCheckBox(1, 1, c.left - 1, c.top));
        EXPECT_FALSE(g->IsInCheckBox(1, 1, c.left, c.top - 1));
        EXPECT_FALSE(g->IsInCheckBox(1, 1, c.left + size, c.top));
        EXPECT_FALSE(g->IsInCheckBox(1, 1, c.left, c.top + size));
    }
    // Right-aligned text pushes the box left by its width.
    g->SetCells(1, 1, L"text");
    // The width must be measured in the grid's own font. The cell is still right and bottom
    // aligned from the last case of the loop.
    g->GetCanvas()->GetFont()->Assign(g->GetFont());
    const int left = cell.right - size - 2 - g->GetCanvas()->TextWidth(L"text");
    EXPECT_TRUE(g->IsInCheckBox(1, 1, left, cell.bottom - size - 2));
    EXPECT_FALSE(g->IsInCheckBox(1, 1, left + size, cell.bottom - size - 2));
    EXPECT_FALSE(g->IsInCheckBox(2, 1, cell.right + 5, cell.top + 5)) << "no box";
}

TEST(CheckBoxes, ColumnsAndNotifiedStates)
{
    TFilledGrid<> g(3, 5);
    g->SetFixedRows(1);
    // Five rows less one fixed row leave four boxes, which is why checking all raises four events
    // and unchecking all brings the total to eight.
    g->AddCheckBoxColumn(1, false, true);
    EXPECT_FALSE(g->HasCheckBox(1, 0));
    EXPECT_TRUE(g->IsDataCheckBoxColumn(1));
    int changes = 0;
    g->OnCheckBoxChange = [&](TObject*, int, int, bool) { ++changes; };
    g->CheckAll(1);
    EXPECT_EQ(changes, 4);
    for (int r = 1; r < 5; ++r)
        EXPECT_TRUE(g->IsChecked(1, r));
    g->CheckAll(1);
    EXPECT_EQ(changes, 4) << "no change, no event";
    g->UnCheckAll(1);
    EXPECT_EQ(changes, 8);
    EXPECT_TRUE(g->SetCheckBoxState(1, 2, true));
    EXPECT_EQ(g->GetCells(1, 2), L"Y");
    g->RemoveCheckBoxColumn(1);
    EXPECT_FALSE(g->HasCheckBox(1, 2));
}

TEST(CheckBoxes, RadioButtonsWalkTheirGroupUpToAPlainCell)
{
    TFilledGrid<> g(4, 7);
    g->SetFixedRows(1);
    // Column 1: buttons in rows 1, 2, 4, 5; row 3 plain.
    for (int r : {1, 2, 4, 5})
        g->AddRadioButton(1, r, false);
    // Setting a state directly does not clear the neighbours, so row 1 stays checked when row 2 is
    // set. Only a click enforces the group.
    g->SetRadioButtonState(1, 1, true);
    g->SetRadioButtonState(1, 2, true);
    // The click clears buttons up the column until it meets a cell without one. From row 5 that
    // reaches row 4 and stops at row 3, leaving row 1 checked.
    EXPECT_TRUE(g->ClickRadioButtonCell(1, 5, false));
    EXPECT_TRUE(g->IsRadioButtonChecked(1, 5));
    EXPECT_TRUE(g->IsRadioButtonChecked(1, 1)) << "beyond the plain cell";
    g->ClickRadioButtonCell(1, 4, false);
    EXPECT_FALSE(g->IsRadioButtonChecked(1, 5));
    EXPECT_TRUE(g->IsRadioButtonChecked(1, 4));
    // The result tells whether the cell holds a radio button, not whether anything changed; column
    // 2 below has none and gives false.
    EXPECT_TRUE(g->ClickRadioButtonCell(1, 4, false)) << "already checked";
    EXPECT_TRUE(g->IsRadioButtonChecked(1, 4));
    EXPECT_FALSE(g->ClickRadioButtonCell(2, 4, false));
    EXPECT_EQ(g->GetRadioButtonColumnIndex(1), 1);
    EXPECT_EQ(g->GetRadioButtonColumnIndex(2), -1);

    g->AddRadioButtonGroup(1, 6, rgRow, false);
    g->AddRadioButtonGroup(2, 6, rgRow, true);
    g->AddRadioButtonGroup(3, 6, rgNone, false);
    g->ClickRadioButtonCell(3, 6, false);
    EXPECT_TRUE(g->IsRadioButtonChecked(3, 6));
    EXPECT_TRUE(g->IsRadioButtonChecked(2, 6)) << "a button of no group unchecks nothing";
    // A click in a row group clears the other buttons of the row, including the one in column 3
    // that was added with rgNone.
    g->ClickRadioButtonCell(1, 6, false);
    EXPECT_FALSE(g->IsRadioButtonChecked(2, 6));
    EXPECT_FALSE(g->IsRadioButtonChecked(3, 6));
    EXPECT_FALSE(g->IsRadioButtonChecked(1, 5)) << "a row group does not walk the column";
}

TEST(CheckBoxes, RadioGroupsInOneCell)
{
    TFilledGrid<> g(3, 3);
    // The returned list is the grid's own, so options added to it take effect directly. The last
    // argument is the starting index: 1 advances to 2, "blue", and the next step wraps to 0,
    // "red".
    TStrings* options = g->CreateRadio(1, 1, 0, 1);
    options->Add(L"red");
    options->Add(L"green");
    options->Add(L"blue");
    EXPECT_EQ(g->GetRadioStrings(1, 1), options);
    g->AdvanceRadioSelection(1, 1, false);
    int idx = -1;
    EXPECT_TRUE(g->GetRadioIdx(1, 1, idx));
    EXPECT_EQ(idx, 2);
    EXPECT_EQ(g->GetCells(1, 1), L"blue");
    g->AdvanceRadioSelection(1, 1, false);
    EXPECT_TRUE(g->GetRadioIdx(1, 1, idx));
    EXPECT_EQ(idx, 0);
    EXPECT_EQ(g->GetCells(1, 1), L"red");
    // An index of -1 is accepted and means no selection, which also empties the cell's text.
    EXPECT_TRUE(g->SetRadioIdx(1, 1, -1));
    EXPECT_EQ(g->GetCells(1, 1), L"");

    // An empty list: nothing to advance to.
    g->CreateRadio(2, 1, 1, 0);
    g->SetCells(2, 1, L"kept");
    g->AdvanceRadioSelection(2, 1, false);
    EXPECT_EQ(g->GetCells(2, 1), L"kept");

    // Only a radio group's index is set.
    g->AddButton(2, 2, 40, 18, L"b", haLeft, vaTop);
    // Other graphic types keep their own data in the same index field, as a node does with its
    // span, so a radio write to a button must be refused and leave the value as it was.
    const int packed = g->GetCellGraphic(2, 2)->GetCellIndex();
    EXPECT_FALSE(g->SetRadioIdx(2, 2, 5));
    EXPECT_EQ(g->GetCellGraphic(2, 2)->GetCellIndex(), packed);
    EXPECT_FALSE(g->GetRadioIdx(2, 2, idx));
}

TEST(CheckBoxes, TheAllRowsBoxIsRepaintedWheneverAMarkChanges)
{
    // The corner's box shows none, some or all rows marked: every road that
    // changes a mark, of a shown row or a hidden one, asks for it anew.
    TShownGrid<> g(4, 6);
    g->GetMouseActions()->SetHotmailRowSelect(true);
    // The entries run in order and build on the marks left by those before: "clear" needs row 3
    // still marked, and the last entry needs hidden row 5 as the only mark.
    const struct {
        const char* Name;
        std::function<void()> Change;
    } roads[] = {
        {"mark", [&] { g->SetRowSelect(2, true); }},
        {"mark another", [&] { g->SetRowSelect(3, true); }},
        {"unmark", [&] { g->SetRowSelect(2, false); }},
        {"clear", [&] { g->ClearDisjunctRowSelect(); }},
        {"mark a hidden row", [&] {
             g->GetMouseActions()->SetRowSelectPersistent(true);
             g->HideRow(5);
             // Hiding a row asks for repainting too. That is worked off and validated away first,
             // so what remains comes from marking the hidden row alone.
             Application->ProcessMessages();
             ValidateRect(g->GetHandle(), nullptr);
             g->SetRowSelect(5, true);
         }},
        {"clear a hidden mark alone", [&] { g->ClearDisjunctRowSelect(); }},
    };
    HWND wnd = g->GetHandle();
    const TRect corner = g->CellRect(0, 0);
    for (const auto& road : roads) {
        // Empties the update region, so that any area found afterwards was invalidated by this
        // change.
        ValidateRect(wnd, nullptr);
        road.Change();
        RECT update{};
        GetUpdateRect(wnd, &update, FALSE);
        RECT both;
        // IntersectRect gives zero when the rectangles do not overlap, so an empty update area
        // fails as well as one that misses the corner.
        EXPECT_TRUE(IntersectRect(&both, &update, &corner)) << road.Name;
    }
    // A write that moves no mark leaves the corner alone.
    g->SetRowSelect(2, true);
    ValidateRect(wnd, nullptr);
    // Row 2 is already marked, and the repeated write must leave the whole window without an
    // update area, not just the corner.
    g->SetRowSelect(2, true);
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(wnd, &update, FALSE));
}
