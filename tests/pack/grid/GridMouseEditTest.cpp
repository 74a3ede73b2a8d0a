// Double clicks and right presses on a shown grid as posted messages:
// column auto-size at a header border without a sort on the release, the
// double-click events and editing, the right press's selection and row
// marks, and the header and filter-edit editors the presses open.
#include "AdvGridEditors.h"
#include "DataGridSupport.h"
#include "GridKeyInput.h"
#include "TestSupport.h"
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace datagrid_test;

namespace {

// Makes several passes, because handling one message can post others, such as those that follow a
// change of focus.
void Pump()
{
    for (int i = 0; i < 4; ++i)
        Application->ProcessMessages();
}

// A shown grid of 6 columns and 8 rows with mouse helpers. The arrow reaches the grid itself, as
// in g->CellRect, and the dot reaches these helpers, as in g.Middle.
struct TMouseGrid : TShownGrid<> {
    TMouseGrid() : TShownGrid<>(6, 8)
    {
        // Keys sent as real input go to the focused window in the foreground, so the form has to
        // come to the front and the grid has to take the focus before a test types anything.
        SetForegroundWindow(form->Handle());
        grid->SetFocus();
        Pump();
    }
    // Posts to the grid's window in its client coordinates and handles the queue before returning,
    // so a test can check the result on its next line. If a handler opens a modal menu, the call
    // does not return until that menu closes.
    void Post(UINT msg, int x, int y, WPARAM keys = 0)
    {
        PostMessageW(grid->GetHandle(), msg, keys, MAKELPARAM(x, y));
        Pump();
    }
    // Takes displayed column numbers, as CellRect does, which matters once a column is hidden.
    TPoint Middle(int col, int row)
    {
        const TRect r = grid->CellRect(col, row);
        return TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Sends just the second half of a double click. Windows sends a press and a release before it,
    // and a test that depends on this first click has to post it itself.
    void DoubleClick(int x, int y)
    {
        Post(WM_LBUTTONDBLCLK, x, y, MK_LBUTTON);
        Post(WM_LBUTTONUP, x, y);
    }
    // The order of the checks matters: asking a control for its handle can create the window, so
    // HandleAllocated comes first. An editor that was never opened counts as not shown.
    bool Shown(TWinControl* c) const { return c && c->HandleAllocated() && IsWindowVisible(c->GetHandle()); }
};

} // namespace

TEST(GridDoubleClick, AHeaderBorderAutoSizesWithoutASortOnTheRelease)
{
    struct Case {
        const char* name;
        bool leftBorder;
        int sized;
    };
    // Both clicks fall into column 2. Its left edge is also the right border of column 1, so there
    // column 1 is the one to be sized.
    for (const Case& c : {Case{"right border sizes the column", false, 2}, Case{"left border sizes the one before", true, 1}}) {
        SCOPED_TRACE(c.name);
        TMouseGrid g;
        g->SetOptions(g->GetOptions() + goColSizing);
        g->GetMouseActions()->SetAutoSizeColOnDblClick(true);
        // With sorting on, a release on the header would sort. The release after the double click
        // must not, and the counter proves it.
        g->GetSortSettings()->SetShow(true);
        // Both columns get the long text, so whichever one is sized has to grow.
        for (int col : {1, 2})
            g->SetCells(col, 3, L"a rather long text for this column");
        int sorts = 0;
        std::vector<int> sizing, ended;
        g->OnClickSort = [&](TObject*, int) { ++sorts; };
        g->OnColumnSize = [&](TObject*, int ACol, bool&) { sizing.push_back(ACol); };
        g->OnEndColumnSize = [&](TObject*, int ACol) { ended.push_back(ACol); };
        const TRect r = g->CellRect(2, 0);
        const int widthBefore = g->GetColWidths(c.sized);
        // One pixel inside column 2 on either side, close enough to count as the border.
        g.DoubleClick(c.leftBorder ? r.left + 1 : r.right - 1, (r.top + r.bottom) / 2);
        EXPECT_EQ(sorts, 0);
        // Comparing with a one-element vector proves both the column and that the event came
        // exactly once.
        EXPECT_EQ(sizing, std::vector<int>{c.sized});
        EXPECT_EQ(ended, std::vector<int>{c.sized});
        EXPECT_GT(g->GetColWidths(c.sized), widthBefore);
    }
}

TEST(GridDoubleClick, ACellFiresOnDblClickCellAndOpensTheEditorWithEditOnDblClickOnly)
{
    TMouseGrid g;
    g->GetMouseActions()->SetEditOnDblClickOnly(true);
    std::vector<std::pair<int, int>> cells;
    g->OnDblClickCell = [&](TObject*, int ARow, int ACol) { cells.push_back({ARow, ACol}); };
    const TPoint m = g.Middle(3, 4);
    // The first click of the pair. It must neither raise the double-click event nor count towards
    // it, since exactly one is expected at the end.
    g.Post(WM_LBUTTONDOWN, m.x, m.y, MK_LBUTTON);
    g.Post(WM_LBUTTONUP, m.x, m.y);
    g.DoubleClick(m.x, m.y);
    ASSERT_EQ(cells.size(), 1u);
    // The event passes the row before the column, so a click on column 3 and row 4 gives (4, 3).
    EXPECT_EQ(cells[0], std::make_pair(4, 3));
    // The test never sets goEditing: the double click has to switch it on so that the editor can
    // open.
    EXPECT_TRUE(g->GetOptions().Contains(goEditing));
    ASSERT_NE(g->InplaceEditor(), nullptr);
    EXPECT_TRUE(IsWindowVisible(g->InplaceEditor()->GetHandle()));
}

// A double click on a cell button or an expand glyph raises no double-click
// event; right of the last column it counts as one on the last column's
// header unless FixedRowAlways keeps it to the inherited handling.
TEST(GridDoubleClick, ButtonsAndGlyphsTakeNoneAndRightOfTheColumnsTheLastHeaderDoes)
{
    struct Case {
        const char* name;
        // Prepares the grid and then returns the point to click. Both belong together, since the
        // point depends on what was just added or resized.
        std::function<TPoint(TMouseGrid&)> at;
        bool fixedRowAlways;
        int dblClicks;
        std::vector<std::pair<int, int>> cells;
    };
    const Case cases[] = {
        {"a cell button",
         [](TMouseGrid& g) {
             g->AddButton(2, 3, 30, 16, L"B", haCenter, vaCenter);
             TRect r;
             g->GetCellGraphicRect(2, 3, r);
             return TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
         },
         false, 0, {}},
        {"an expand glyph",
         [](TMouseGrid& g) {
             g->AddExpand(2, 3, 60);
             TRect r;
             g->GetExpandButtonRect(2, 3, r);
             return TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
         },
         false, 0, {}},
        {"a plain cell", [](TMouseGrid& g) { return g.Middle(2, 3); }, false, 1, {{3, 2}}},
        {"right of the columns",
         [](TMouseGrid& g) {
             // Narrows the last column to leave room beside it. The point lies 20 pixels past its
             // right edge at the height of row 3, and still the event has to report row 0, column
             // 5.
             g->SetColWidths(5, 20);
             return TPoint(g->CellRect(5, 3).right + 20, g.Middle(5, 3).y);
         },
         false, 1, {{0, 5}}},
        {"right of the columns, FixedRowAlways",
         [](TMouseGrid& g) {
             g->SetColWidths(5, 20);
             return TPoint(g->CellRect(5, 3).right + 20, g.Middle(5, 3).y);
         },
         true, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMouseGrid g;
        g->SetFixedRowAlways(c.fixedRowAlways);
        int dblClicks = 0;
        std::vector<std::pair<int, int>> cells;
        g->OnDblClick = [&](TObject*) { ++dblClicks; };
        g->OnDblClickCell = [&](TObject*, int ARow, int ACol) { cells.push_back({ARow, ACol}); };
        const TPoint p = c.at(g);
        g.DoubleClick(p.x, p.y);
        // With FixedRowAlways the general event still comes once, and only the cell event is
        // missing. On a button or glyph both are missing.
        EXPECT_EQ(dblClicks, c.dblClicks);
        EXPECT_EQ(cells, c.cells);
    }
}

TEST(GridRightPress, SelectsTheCellAndReportsIt)
{
    TMouseGrid g;
    g->GetMouseActions()->SetSelectOnRightClick(true);
    std::vector<std::pair<int, int>> clicks;
    g->OnRightClickCell = [&](TObject*, int ARow, int ACol) { clicks.push_back({ARow, ACol}); };
    const TPoint m = g.Middle(4, 5);
    g.Post(WM_RBUTTONDOWN, m.x, m.y, MK_RBUTTON);
    g.Post(WM_RBUTTONUP, m.x, m.y);
    EXPECT_EQ(g->GetCol(), 4);
    EXPECT_EQ(g->GetRow(), 5);
    ASSERT_FALSE(clicks.empty());
    EXPECT_EQ(clicks[0], std::make_pair(5, 4));
    // Without SelectOnRightClick the cell stays; the event still fires.
    g->GetMouseActions()->SetSelectOnRightClick(false);
    // The second press goes to another cell. The current row has to stay 5 while the event reports
    // row 2, so the event gives the pressed cell and not the current one.
    const TPoint n = g.Middle(2, 2);
    g.Post(WM_RBUTTONDOWN, n.x, n.y, MK_RBUTTON);
    EXPECT_EQ(g->GetRow(), 5);
    EXPECT_EQ(clicks.back(), std::make_pair(2, 2));
}

TEST(GridRightPress, OpensTheEditorOnALinkWithURLEdit)
{
    TMouseGrid g;
    g->SetOptions(g->GetOptions() << goEditing);
    g->SetURLShow(true);
    g->SetCells(3, 4, L"see http://x.test/page");
    g->SetCells(3, 5, L"plain words");
    const TPoint link = g.Middle(3, 4);
    g.Post(WM_RBUTTONDOWN, link.x, link.y, MK_RBUTTON);
    g.Post(WM_RBUTTONUP, link.x, link.y);
    // The link alone is not enough. This first press also shows that goEditing does not open the
    // editor on a right press.
    EXPECT_FALSE(g->GetEditorMode()) << "without URLEdit a right press edits nothing";
    g->SetURLEdit(true);
    const TPoint plain = g.Middle(3, 5);
    g.Post(WM_RBUTTONDOWN, plain.x, plain.y, MK_RBUTTON);
    EXPECT_FALSE(g->GetEditorMode()) << "no URL, no editor";
    // The same point as in the first press. Only URLEdit has changed since, so the editor that
    // opens now is due to it.
    g.Post(WM_RBUTTONDOWN, link.x, link.y, MK_RBUTTON);
    g.Post(WM_RBUTTONUP, link.x, link.y);
    EXPECT_EQ(g->GetCol(), 3);
    EXPECT_EQ(g->GetRow(), 4);
    ASSERT_TRUE(g->GetEditorMode());
    ASSERT_NE(g->InplaceEditor(), nullptr);
    // The editor gets the whole text of the cell, including the word in front of the link.
    EXPECT_EQ(g->InplaceEditor()->GetText(), L"see http://x.test/page");
}

TEST(GridRightPress, RowMarksWithAndWithoutAPopupMenu)
{
    struct Case {
        const char* name;
        bool ctrl;
        bool popup;
        int pressRow;
        std::vector<int> marked;
    };
    const Case cases[] = {
        {"ctrl toggles the row in", true, false, 5, {2, 3, 5}},
        {"ctrl toggles a marked row out", true, false, 3, {2}},
        {"no popup: only the pressed row", false, false, 3, {3}},
        {"popup over a marked row keeps the marks", false, true, 3, {2, 3}},
        {"popup over an unmarked row: only it", false, true, 6, {6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMouseGrid g;
        g->GetMouseActions()->SetSelectOnRightClick(true);
        g->GetMouseActions()->SetDisjunctRowSelect(true);
        // Made in each case but attached only where the case asks for it, so the detaching at the
        // end is the same for all.
        TPopupMenu* menu = New<TPopupMenu>(g.form);
        if (c.popup)
            g->SetPopupMenu(menu);
        g->OnRightClickCell = [](TObject*, int, int) {};
        // Each case starts with rows 2 and 3 marked. Ctrl on row 5 gives {2, 3, 5}, and ctrl on
        // row 3 leaves {2}.
        g->SetRowSelect(2, true);
        g->SetRowSelect(3, true);
        const TPoint m = g.Middle(2, c.pressRow);
        // Only the press is posted. Windows asks for the context menu on the release, so no modal
        // menu opens here and holds up the test.
        g.Post(WM_RBUTTONDOWN, m.x, m.y, MK_RBUTTON | (c.ctrl ? MK_CONTROL : 0));
        std::vector<int> marked;
        // Starts below the header row and collects the marks in ascending order, as the expected
        // lists have them.
        for (int r = 1; r < g->GetRowCount(); ++r)
            if (g->GetRowSelect(r))
                marked.push_back(r);
        EXPECT_EQ(marked, c.marked);
        g->SetPopupMenu(nullptr);
    }
}

// --- header and filter-edit editors ----------------------------------------------------------

TEST(HeaderEdit, EnterCommitsThroughOnCellValidateWithTheGridAsSender)
{
    for (bool refuse : {false, true}) {
        SCOPED_TRACE(refuse);
        TMouseGrid g;
        g->GetMouseActions()->SetFixedRowsEdit(fceDblClick);
        g->SetCells(3, 0, L"Head");
        TObject* sender = nullptr;
        std::vector<String> validated;
        int done = 0;
        // Notes what it was given and then changes the value in both runs. When it accepts, the
        // changed text goes into the cell. When it refuses, the change has to be dropped and the
        // typed text stays in the editor.
        g->OnCellValidate = [&](TObject* Sender, int ACol, int ARow, String& Value, bool& Valid) {
            sender = Sender;
            validated.push_back(IntToStr(ACol) + L"," + IntToStr(ARow) + L"," + Value);
            Value = L"changed by the handler";
            Valid = !refuse;
        };
        g->OnEditingDone = [&](TObject*) { ++done; };
        const TPoint m = g.Middle(3, 0);
        g.DoubleClick(m.x, m.y);
        TGridTransEdit* edit = g->GetFixedEdit();
        ASSERT_TRUE(g.Shown(edit));
        EXPECT_EQ(edit->GetText(), L"Head");
        EXPECT_EQ(GetFocus(), edit->GetHandle());
        // Puts the caret behind the four letters of "Head" with nothing selected, so that typing
        // "er" makes "Header" instead of replacing the text.
        SendMessageW(edit->GetHandle(), EM_SETSEL, 4, 4);
        TypeText(L"er");
        PressChord({VK_RETURN});
        Pump();
        // The handler has to see the grid as the sender and not the small edit control in which
        // the Enter was pressed.
        EXPECT_EQ(sender, g.grid);
        ASSERT_FALSE(validated.empty());
        EXPECT_EQ(validated[0], L"3,0,Header");
        if (refuse) {
            // After a refusal the editor stays open with the focus and the typed text, so the user
            // can correct it. The header keeps "Head" and OnEditingDone does not fire.
            EXPECT_TRUE(g.Shown(edit));
            EXPECT_EQ(GetFocus(), edit->GetHandle());
            EXPECT_EQ(edit->GetText(), L"Header");
            EXPECT_EQ(g->GetCells(3, 0), L"Head");
            EXPECT_EQ(done, 0);
        } else {
            EXPECT_FALSE(g.Shown(edit));
            EXPECT_EQ(g->GetCells(3, 0), L"changed by the handler");
            EXPECT_EQ(done, 1);
        }
    }
}

TEST(HeaderEdit, AComboCommitsOnLeavingNotOnEnter)
{
    TMouseGrid g;
    g->GetMouseActions()->SetFixedRowsEdit(fceLeftClick);
    g->GetMouseActions()->SetFixedRowsEditor(fceComboList);
    g->GetMouseActions()->GetFixedComboValues()->Add(L"North");
    g->GetMouseActions()->GetFixedComboValues()->Add(L"South");
    g->SetCells(2, 0, L"North");
    std::vector<int> fixedEdits;
    // Fires when the press opens the editor, with the list already filled from the fixed combo
    // values.
    g->OnFixedEdit = [&](TObject*, int ACol, int, TGridFixedCellEditor&, TStrings* Values) {
        fixedEdits.push_back(ACol);
        EXPECT_EQ(Values->Count(), 2);
    };
    const TPoint m = g.Middle(2, 0);
    g.Post(WM_LBUTTONDOWN, m.x, m.y, MK_LBUTTON);
    g.Post(WM_LBUTTONUP, m.x, m.y);
    TGridTransCombo* combo = g->GetFixedComboBox();
    ASSERT_TRUE(g.Shown(combo));
    EXPECT_EQ(fixedEdits, std::vector<int>{2});
    // The combo opens on the item that matches the header's text, so one Down moves on to "South".
    EXPECT_EQ(combo->GetItemIndex(), 0);
    PressChord({VK_DOWN});
    PressChord({VK_RETURN});
    Pump();
    EXPECT_TRUE(g.Shown(combo));
    EXPECT_EQ(g->GetCells(2, 0), L"North");
    // Taking the focus back is what commits the choice. After Enter the combo was still open and
    // the header still "North".
    g->SetFocus();
    Pump();
    EXPECT_FALSE(g.Shown(combo));
    EXPECT_EQ(g->GetCells(2, 0), L"South");
}

// Changes are reported as they happen, before anything is committed: one event per typed character
// and one per picked item.
TEST(HeaderEdit, TypingAndPickingReachTheGridsChangeEvents)
{
    TMouseGrid g;
    g->GetMouseActions()->SetFixedRowsEdit(fceLeftClick);
    g->SetCells(3, 0, L"Head");
    std::vector<String> changes;
    g->OnEditChange = [&](TObject*, int ACol, int ARow, const String& Value) {
        changes.push_back(IntToStr(ACol) + L"," + IntToStr(ARow) + L"," + Value);
    };
    g->OnComboChange = [&](TObject*, int ACol, int ARow, int Index, const String& Text) {
        changes.push_back(IntToStr(ACol) + L"," + IntToStr(ARow) + L"," + IntToStr(Index) + L"," + Text);
    };
    TPoint m = g.Middle(3, 0);
    g.Post(WM_LBUTTONDOWN, m.x, m.y, MK_LBUTTON);
    g.Post(WM_LBUTTONUP, m.x, m.y);
    TGridTransEdit* edit = g->GetFixedEdit();
    ASSERT_TRUE(g.Shown(edit));
    EXPECT_TRUE(changes.empty()) << "opening is no change";
    SendMessageW(edit->GetHandle(), EM_SETSEL, 4, 4);
    TypeText(L"er");
    PressChord({VK_RETURN});
    Pump();
    // Two letters give two events. The Enter that commits adds no third one.
    EXPECT_EQ(changes, (std::vector<String>{L"3,0,Heade", L"3,0,Header"}));

    // The second half uses the same grid with the list editor, so the notes of the first have to
    // go. Combo entries also carry the item index between the row and the text.
    changes.clear();
    g->GetMouseActions()->SetFixedRowsEditor(fceComboList);
    g->GetMouseActions()->GetFixedComboValues()->Add(L"North");
    g->GetMouseActions()->GetFixedComboValues()->Add(L"South");
    g->SetCells(2, 0, L"North");
    m = g.Middle(2, 0);
    g.Post(WM_LBUTTONDOWN, m.x, m.y, MK_LBUTTON);
    g.Post(WM_LBUTTONUP, m.x, m.y);
    ASSERT_TRUE(g.Shown(g->GetFixedComboBox()));
    PressChord({VK_DOWN});
    Pump();
    EXPECT_EQ(changes, (std::vector<String>{L"2,0,1,South"}));
}

namespace {

// Closes the modal filter-type menu with a real Escape; the second tick ends
// any menu still open, so that a lost key cannot hang the test.
VOID CALLBACK EscapeFilterMenu(HWND, UINT, UINT_PTR Id, DWORD)
{
    // Kept between calls, so that the callback can tell the first tick from the second. It goes
    // back to 0 at the second, ready for another timer.
    static int ticks = 0;
    if (++ticks == 1) {
        INPUT in[2]{};
        in[0].type = INPUT_KEYBOARD;
        in[0].ki.wVk = VK_ESCAPE;
        // The release is a copy of the press with only the key-up flag added, so both halves carry
        // the same key.
        in[1] = in[0];
        in[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, in, sizeof(INPUT));
        return;
    }
    KillTimer(nullptr, Id);
    ticks = 0;
    EndMenu();
}

} // namespace

TEST(HeaderEdit, TheFilterEditRowsPressAreasAndItsCommitFilters)
{
    TMouseGrid g;
    g->GetFilterEdit()->SetEnabled(true);
    g->GetFilterEdit()->SetRow(0);
    // Rows 1 to 7 alternate: the odd ones get "apple", and 2, 4 and 6 get "pear".
    for (int r = 1; r < g->GetRowCount(); ++r)
        g->SetCells(2, r, r % 2 ? L"apple" : L"pear");
    const TRect r = g->CellRect(2, 0);
    // The filter-type square at the top left is remembered for the release.
    g.Post(WM_LBUTTONDOWN, r.left + 5, r.top + 5, MK_LBUTTON);
    EXPECT_EQ(g->GetFilterPopupPressCol(), 2);
    // The release there opens the filter-type menu for the column.
    g->GetFilterPopup()->SetTag(-1);
    // Has to run before the release is posted, since that call is held up by the modal menu. The
    // menu's own message loop still delivers timer messages, so the callback runs while it is
    // open.
    const UINT_PTR timer = SetTimer(nullptr, 0, 500, EscapeFilterMenu);
    g.Post(WM_LBUTTONUP, r.left + 5, r.top + 5);
    // Escape may have closed the menu before the second tick, and then the timer is still running
    // and has to be stopped here.
    KillTimer(nullptr, timer);
    EXPECT_EQ(g->GetFilterPopup()->GetTag(), 2);
    EXPECT_FALSE(g.Shown(g->GetFixedEdit()));
    // Inside the rest of the cell the filter edit opens.
    g.Post(WM_LBUTTONDOWN, r.left + 30, (r.top + r.bottom) / 2, MK_LBUTTON);
    g.Post(WM_LBUTTONUP, r.left + 30, (r.top + r.bottom) / 2);
    TGridTransEdit* edit = g->GetFixedEdit();
    ASSERT_TRUE(g.Shown(edit));
    EXPECT_TRUE(edit->GetFilterEdit());
    // The edit leaves the filter-type square free, so it starts at least 19 pixels inside the
    // cell.
    EXPECT_GE(edit->GetLeft(), r.left + 19);
    TypeText(L"pear");
    PressChord({VK_RETURN});
    Pump();
    EXPECT_FALSE(g.Shown(edit));
    EXPECT_EQ(g->GetCells(2, 0), L"pear");
    // The header row and the three "pear" rows. The filtered-out rows no longer count in RowCount.
    EXPECT_EQ(g->GetRowCount(), 4);
    for (int row = 1; row < g->GetRowCount(); ++row)
        EXPECT_EQ(g->GetCells(2, row), L"pear");
}

TEST(HeaderEdit, ACellGoneMeanwhileDropsTheValue)
{
    TMouseGrid g;
    g->GetMouseActions()->SetFixedRowsEdit(fceDblClick);
    // Needs a second fixed row, so that the header being edited can be removed while row 0
    // remains.
    g->SetFixedRows(2);
    g->SetCells(3, 1, L"Head");
    const TPoint m = g.Middle(3, 1);
    g.DoubleClick(m.x, m.y);
    TGridTransEdit* edit = g->GetFixedEdit();
    ASSERT_TRUE(g.Shown(edit));
    TypeText(L"new");
    // Takes row 1 away under the open editor. Leaving the editor would normally write its text
    // there, and now it must neither do so nor put the text into a remaining row.
    g->SetRowCount(1);
    g->SetFocus();
    Pump();
    EXPECT_FALSE(g.Shown(edit));
    for (int row = 0; row < g->GetRowCount(); ++row)
        EXPECT_EQ(g->GetCells(3, row).find(L"new"), String::npos);
}

// With column 1 hidden, displayed column 4 is stored column 5; stored
// columns 3 and 4 form a block shown as columns 2 and 3. A right press or a
// double click on column 4 acts on column 4, not on the block that stored
// column 4 belongs to.
TEST(GridRightPress, BesideABlockWithAColumnHiddenThePressedCellIsTaken)
{
    struct Case {
        const char* name;
        // Runs before the column is hidden and the block is made, so it only sets options. The
        // press comes after both.
        std::function<void(TMouseGrid&)> setup;
        std::function<void(TMouseGrid&, TPoint)> press;
        bool editor;
    };
    const Case cases[] = {
        {"right press in row selection",
         [](TMouseGrid& g) {
             g->SetOptions(g->GetOptions() + goRowSelect);
             g->GetMouseActions()->SetSelectOnRightClick(true);
         },
         [](TMouseGrid& g, TPoint m) {
             g.Post(WM_RBUTTONDOWN, m.x, m.y, MK_RBUTTON);
             g.Post(WM_RBUTTONUP, m.x, m.y);
         },
         false},
        {"double click with range-select editing",
         [](TMouseGrid& g) {
             g->SetOptions(g->GetOptions() + goEditing);
             g->GetMouseActions()->SetRangeSelectAndEdit(true);
         },
         [](TMouseGrid& g, TPoint m) {
             g.Post(WM_LBUTTONDOWN, m.x, m.y, MK_LBUTTON);
             g.Post(WM_LBUTTONUP, m.x, m.y);
             // Follows a complete first click, because here the cell also has to be selected the
             // way a real double click selects it.
             g.DoubleClick(m.x, m.y);
         },
         true},
    };
    for (const Case& c : cases) {
        TMouseGrid g;
        c.setup(g);
        g->HideColumn(1);
        // Counts in stored columns although one is hidden: from column 3, row 2, two columns wide
        // and one row high.
        g->MergeCells(3, 2, 2, 1);
        // Middle takes the displayed number, so this is stored column 5, just right of the block.
        // Reading the 4 as a stored number would land in the block and move the selection to its
        // first cell.
        c.press(g, g.Middle(4, 2));
        EXPECT_EQ(g->GetCol(), 4) << c.name;
        EXPECT_EQ(g->GetRow(), 2) << c.name;
        EXPECT_EQ(g->GetEditorMode(), c.editor) << c.name;
    }
}
