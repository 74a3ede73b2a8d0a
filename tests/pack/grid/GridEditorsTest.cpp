// The grid's editor controls on a shown grid through real keys: the
// form-control editors inside a cell's HTML, the spin editor and the combo
// editor. Each editor is a real window; the cell's text and the events are
// checked after each key.
#include "AdvGridEditing.h"
#include "AdvGridEditors.h"
#include "AdvUtil.h"
#include "Clipbrd.h"
#include "DataGridSupport.h"
#include "GridEditorFixture.h"
#include "GridKeyInput.h"
#include "GlobalBlocks.h"
#include "HTMLControls.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

using namespace datagrid_test;

namespace {

// Runs the message loop four times, because handling one message can post another, as focus
// changes and editor openings do. Tests read cells, focus and visibility right after this call, so
// whatever a key or a call has posted must be handled by then.
void Pump()
{
    for (int i = 0; i < 4; ++i)
        Application->ProcessMessages();
}

// The keys in one list form a single chord, such as VK_CONTROL with 'X'. Keys meant to follow one
// another need a call each, which is why the table tests loop and pass them one at a time. The
// pump at the end lets the next line check the result.
void Chord(std::initializer_list<WORD> Keys) { PressChord(Keys); Pump(); }

// Text goes to whichever window has the focus, so the tests place the caret or selection in the
// editor first. Several tables pass an empty text here for cases that type nothing.
void Type(const std::wstring& Text) { TypeText(Text); Pump(); }


// Builds a cell with two controls: c1 as the caller asks, and c2, a plain edit holding "two". The
// second one shows whether writing c1 disturbs its neighbour. The value is inserted without
// encoding, so it must hold no quote or angle bracket, and extra needs its own leading space
// because it follows the closing quote of WIDTH.
String ControlCell(const String& type, const String& value, const String& extra = String())
{
    return L"Name: <CONTROL TYPE=\"" + type + L"\" ID=\"c1\" VALUE=\"" + value + L"\" WIDTH=\"80\"" + extra +
           L"> and <CONTROL TYPE=\"EDIT\" ID=\"c2\" VALUE=\"two\" WIDTH=\"80\">";
}

// The VALUE of control ID in an HTML text.
String ControlValue(const String& html, const String& id)
{
    // The closing quote belongs to the key, so that looking for c1 cannot stop at an ID that
    // merely starts with c1.
    const String key = L"ID=\"" + id + L"\"";
    const size_t at = html.find(key);
    // A missing control gives a marker instead of an empty text, so a test that expects an empty
    // VALUE cannot pass because the tag has vanished.
    if (at == String::npos)
        return L"<none>";
    // From the ID the search goes back to the nearest '<' and forward to the next '>', which cuts
    // out just the tag holding that ID. For c2 it stops at the second tag and leaves c1 out.
    const size_t tagStart = html.rfind(L'<', at);
    const size_t tagEnd = html.find(L'>', at);
    // The + 1 keeps the closing '>' in the piece handed to the parser. The parser returns the
    // value decoded, so &amp; in the cell reads as & here.
    return ParseHTMLControlTag(html.substr(tagStart, tagEnd - tagStart + 1)).Value;
}

// Logs each finished control edit as "row,col,id,type,value", so a test can compare both the
// number of reports and their content. The handler holds a pointer to this object, so the log must
// stay where it is once attached.
struct TControlDone {
    std::vector<String> calls;
    void Attach(TAdvStringGrid* g)
    {
        // The row comes before the column in this event, the reverse of SetCells and CellRect. The
        // logged text keeps the event's order: an edit in column 2, row 3 starts with "3,2".
        g->OnControlEditDone = [this](TObject*, int ARow, int ACol, const String& ID, const String& Type,
                                      const String& Val) {
            calls.push_back(IntToStr(ARow) + L"," + IntToStr(ACol) + L"," + ID + L"," + Type + L"," + Val);
        };
    }
};

} // namespace

// --- form controls inside a cell -----------------------------------------------------------

TEST(FormControlEditors, EditKindsOpenOverTheControlAndEnterWritesTheValue)
{
    struct Case {
        const wchar_t* type;
        // Further attributes for the tag, starting with a space; they are also shown in the trace
        // to tell the two EDIT cases apart.
        const wchar_t* extra;
        wchar_t passwordChar;
        const wchar_t* mask;
        // Zero stands for no limit, which is also what the editor reports when the tag has no
        // MAXLEN.
        int maxLength;
    };
    // Each row pairs a tag with the property it must set on the edit window. The values not
    // concerned are expected at their neutral state, so a setting that leaks into another kind
    // fails too.
    const Case cases[] = {
        {L"EDIT", L"", 0, L"", 0},
        {L"PASSWORD", L"", L'*', L"", 0},
        {L"MASK", L" PROP=\"999;0;_\"", 0, L"999;0;_", 0},
        {L"EDIT", L" MAXLEN=\"5\"", 0, L"", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.type) + c.extra);
        // A new grid for each case keeps a mask, password character or length limit of the
        // previous case from being carried over in the reused edit control.
        TEditorGrid g;
        TControlDone done;
        done.Attach(g.grid);
        const String html = ControlCell(c.type, L"", c.extra);
        g->SetCells(2, 3, html);
        const TRect cell = g->CellRect(2, 3);
        // A control area 90 wide and 22 high, 4 pixels inside the cell. It differs from the cell's
        // own rectangle, so the position checks below prove that the editor follows the control
        // and not the cell.
        const TRect ctrl(cell.left + 4, cell.top, cell.left + 94, cell.top + 22);
        // The row is passed first and then the column twice, here row 3 and column 2, while
        // SetCells takes the column first. Swapping them would open the editor for another cell.
        g->ShowCellFormControl(html, c.type, 3, 2, 2, ctrl, L"", L"c1");
        Pump();
        TControlEdit* edit = g->GetControlEdit();
        ASSERT_TRUE(g.Shown(edit));
        EXPECT_TRUE(g.Focused(edit));
        EXPECT_TRUE(g->IsFormControlEditing());
        EXPECT_EQ(edit->GetParent(), g.grid);
        // The edit sits slightly inside the control area: 1 pixel in from the left, 8 down from
        // the top, and 4 narrower, so 86 wide for an area of 90.
        EXPECT_EQ(edit->GetLeft(), ctrl.left + 1);
        EXPECT_EQ(edit->GetTop(), ctrl.top + 8);
        EXPECT_EQ(edit->GetWidth(), ctrl.right - ctrl.left - 4);
        // The window itself is asked, not a property of the control. It answers 0 when the edit
        // shows plain text.
        EXPECT_EQ(static_cast<wchar_t>(SendMessageW(edit->GetHandle(), EM_GETPASSWORDCHAR, 0, 0)), c.passwordChar);
        EXPECT_EQ(edit->GetEditMask(), String(c.mask));
        EXPECT_EQ(edit->GetMaxLength(), c.maxLength);

        Type(L"123456");
        Chord({VK_RETURN});
        // All cases type the same six digits. The limit of 5 leaves "12345", the mask with three
        // digit places leaves "123", and the other two keep "123456".
        const String expected = c.maxLength ? L"12345" : String(L"123456").substr(0, String(c.mask).empty() ? 6 : 3);
        EXPECT_EQ(ControlValue(g->GetCells(2, 3), L"c1"), expected);
        // Writing c1 rewrites part of the cell's text; the second control has to come through
        // unchanged.
        EXPECT_EQ(ControlValue(g->GetCells(2, 3), L"c2"), L"two");
        EXPECT_FALSE(g.Shown(edit));
        EXPECT_FALSE(g->IsFormControlEditing());
        // Enter must hand the keyboard back to the grid. With the focus left on a hidden edit,
        // further keys would not reach the grid.
        EXPECT_EQ(GetFocus(), g->GetHandle());
        // Exactly one report: Enter ends the edit and the edit then loses the focus as well, and
        // the two together must not write or report twice. The assertion also guards the access to
        // calls[0].
        ASSERT_EQ(done.calls.size(), 1u);
        EXPECT_EQ(done.calls[0], L"3,2,c1," + String(c.type) + L"," + expected);
    }
}

TEST(FormControlEditors, ComboTakesTheListFromTheHandlerAndWritesOnLeaving)
{
    // Both styles run through the same steps, as the handler's Edit flag alone decides between a
    // combo with a text field and a pure list.
    for (bool editable : {false, true}) {
        SCOPED_TRACE(editable ? "editable" : "list");
        TEditorGrid g;
        TControlDone done;
        done.Attach(g.grid);
        std::vector<String> selected;
        // Starting at -1 makes a handler that was not called visible, since no cell has that
        // position.
        int listRow = -1, listCol = -1;
        // The handler receives the control's present value and fills in the list, the style and
        // the number of visible lines. The checks inside it run while the combo is being opened,
        // before the test looks at it.
        g->OnControlComboList = [&](TObject*, int ARow, int ACol, const String& ID, const String&, const String& Val,
                                    TStrings* Values, bool& Edit, int& DropCount) {
            listRow = ARow;
            listCol = ACol;
            EXPECT_EQ(ID, L"c1");
            EXPECT_EQ(Val, L"BB");
            Values->Add(L"A");
            Values->Add(L"BB");
            Values->Add(L"C");
            Edit = editable;
            DropCount = 4;
        };
        g->OnControlComboSelect = [&](TObject*, int ARow, int ACol, int Index, const String& ID, const String& V) {
            selected.push_back(IntToStr(ARow) + L"," + IntToStr(ACol) + L"," + IntToStr(Index) + L"," + ID + L"," + V);
        };
        const String html = ControlCell(L"COMBO", L"BB");
        g->SetCells(3, 2, html);
        const TRect cell = g->CellRect(3, 2);
        // Row 2 comes first, then column 3 twice, for the cell written as (3, 2) above.
        g->ShowCellFormControl(html, L"COMBO", 2, 3, 3, TRect(cell.left, cell.top, cell.left + 90, cell.top + 20),
                               L"BB", L"c1");
        Pump();
        TControlCombo* combo = g->GetControlCombo();
        ASSERT_TRUE(g.Shown(combo));
        EXPECT_TRUE(g.Focused(combo));
        EXPECT_EQ(listRow, 2);
        EXPECT_EQ(listCol, 3);
        EXPECT_EQ(combo->GetStyle(), editable ? csDropDown : csDropDownList);
        // "BB" is the second of the three items added by the handler, so the cell's value is found
        // at index 1.
        EXPECT_EQ(combo->GetItemIndex(), 1);
        EXPECT_EQ(combo->GetDropDownCount(), 4);
        // The combo opens with its list already down, which is why Enter further below has a list
        // to close.
        EXPECT_TRUE(combo->GetDroppedDown());
        // Unlike the edit control, the combo keeps the full 90 pixels of the control area and
        // starts one pixel to the left of it.
        EXPECT_EQ(combo->GetLeft(), cell.left - 1);
        EXPECT_EQ(combo->GetWidth(), 90);

        // Down moves from "BB" at index 1 to "C" at index 2, and Enter accepts that item.
        Chord({VK_DOWN});
        Chord({VK_RETURN});
        // Needed before back(), which is undefined on an empty vector. Just the last report is
        // compared, so the test doesn't fix how many picks are reported on the way.
        ASSERT_FALSE(selected.empty());
        EXPECT_EQ(selected.back(), L"2,3,2,c1,C");
        // The list closed; leaving the combo writes the value.
        g->SetFocus();
        // The write happens when the combo loses the focus, so the messages of that change must be
        // handled before the cell is read.
        Pump();
        EXPECT_EQ(ControlValue(g->GetCells(3, 2), L"c1"), L"C");
        EXPECT_FALSE(g.Shown(combo));
        // One report for the whole edit: picking the item and closing the list are reported
        // through the select event, not as a finished edit.
        ASSERT_EQ(done.calls.size(), 1u);
        EXPECT_EQ(done.calls[0], L"2,3,c1,COMBO,C");
    }
}

TEST(FormControlEditors, AnEditableComboWithoutAListShowsAndKeepsTheValue)
{
    // No OnControlComboList handler is set here, so nothing supplies items or a style. The value
    // "BB" has no item to match and can appear in the text field alone.
    TEditorGrid g;
    TControlDone done;
    done.Attach(g.grid);
    const String html = ControlCell(L"COMBO", L"BB");
    g->SetCells(3, 2, html);
    const TRect cell = g->CellRect(3, 2);
    g->ShowCellFormControl(html, L"COMBO", 2, 3, 3, TRect(cell.left, cell.top, cell.left + 90, cell.top + 20), L"BB",
                           L"c1");
    Pump();
    TControlCombo* combo = g->GetControlCombo();
    ASSERT_TRUE(g.Shown(combo));
    EXPECT_EQ(combo->GetStyle(), csDropDown) << "without a handler the combo is editable";
    EXPECT_EQ(combo->GetItems()->Count(), 0);
    EXPECT_EQ(combo->GetText(), L"BB");
    // The caret goes behind the two characters of "BB" with nothing selected, so the X is
    // appended. Typed over a selection it would replace the text, and the test could not tell a
    // kept value from a lost one.
    SendMessageW(combo->GetHandle(), CB_SETEDITSEL, 0, MAKELPARAM(2, 2));
    Type(L"X");
    EXPECT_EQ(combo->GetText(), L"BBX");
    // Moving the focus away is what ends the edit here; no Enter is sent.
    g->SetFocus();
    Pump();
    EXPECT_FALSE(g.Shown(combo));
    ASSERT_EQ(done.calls.size(), 1u);
    EXPECT_EQ(ControlValue(g->GetCells(3, 2), L"c1"), L"BBX") << "the shown value is edited, not lost";
}

TEST(FormControlEditors, OtherTypesOpenNothing)
{
    // A CHECK control has no editor window to open over the cell, so the call must leave both the
    // editing state and the focus as they were.
    TEditorGrid g;
    const String html = ControlCell(L"CHECK", L"TRUE");
    g->SetCells(2, 2, html);
    g->ShowCellFormControl(html, L"CHECK", 2, 2, 2, g->CellRect(2, 2), L"TRUE", L"c1");
    Pump();
    EXPECT_FALSE(g->IsFormControlEditing());
    EXPECT_EQ(GetFocus(), g->GetHandle());
}

TEST(FormControlEditors, ATypedEscapeLookalikeIsKeptAsTyped)
{
    // The value goes into the tag encoded and comes out decoded: text that
    // looks like an escape must come back as typed, and open again so.
    TEditorGrid g;
    // The cell starts with an empty value, so whatever is found in it later comes from the typed
    // text.
    const String html = ControlCell(L"EDIT", L"");
    g->SetCells(2, 3, html);
    const TRect cell = g->CellRect(2, 3);
    g->ShowCellFormControl(html, L"EDIT", 3, 2, 2, TRect(cell.left + 4, cell.top, cell.left + 94, cell.top + 22), L"",
                           L"c1");
    Pump();
    // The text mixes a lone & with "*amp;", which resembles an escape but is none. Both must
    // survive the way into the tag and back.
    Type(L"x*amp;y abc & *amp;");
    Chord({VK_RETURN});
    // Read through the parser, so this checks the full round trip from encoding to decoding.
    EXPECT_EQ(ControlValue(g->GetCells(2, 3), L"c1"), L"x*amp;y abc & *amp;");
    // The raw text is checked as well: the lone & is stored as &amp; while "*amp;" stays
    // untouched. The round trip alone would also pass if both directions were wrong in the same
    // way.
    EXPECT_NE(g->GetCells(2, 3).find(L"VALUE=\"x*amp;y abc &amp; *amp;\""), String::npos) << g->GetCells(2, 3);
    EXPECT_EQ(ControlValue(g->GetCells(2, 3), L"c2"), L"two");
}

TEST(FormControlEditors, ACellGoneMeanwhileDropsTheValue)
{
    // Three ways in which the edited cell can change under an open editor: its row is removed, a
    // hidden row shifts the display positions, or the text no longer contains the control.
    enum Change { RowsRemoved, RowHidden, TextReplaced };
    for (Change change : {RowsRemoved, RowHidden, TextReplaced}) {
        SCOPED_TRACE(static_cast<int>(change));
        TEditorGrid g;
        TControlDone done;
        done.Attach(g.grid);
        const String html = ControlCell(L"EDIT", L"old");
        // Each row below the fixed one gets the same HTML. A value written to a wrong row would
        // thus find a c1 control to land in and show up in the search below, instead of being
        // dropped for lack of a tag.
        for (int r = 1; r < g->GetRowCount(); ++r)
            g->SetCells(2, r, html);
        g->ShowCellFormControl(html, L"EDIT", 3, 2, 2, g->CellRect(2, 3), L"old", L"c1");
        Pump();
        // Selecting everything makes the typed text replace "old", so the pending value is exactly
        // "new".
        SendMessageW(g->GetControlEdit()->GetHandle(), EM_SETSEL, 0, -1);
        Type(L"new");
        // The edited cell is in row 3. Removing two rows from row 2 on takes it away and moves
        // later rows up, hiding row 1 puts another row at display position 3, and the last change
        // leaves the row but removes the tag.
        switch (change) {
        case RowsRemoved: g->RemoveRows(2, 2); break;
        case RowHidden: g->HideRow(1); break;
        case TextReplaced: g->SetCells(2, 3, L"other text"); break;
        }
        g->SetFocus();
        Pump();
        // The edit still has to end, even though its value has nowhere to go.
        EXPECT_FALSE(g->IsFormControlEditing());
        for (int r = 0; r < g->GetRowCount(); ++r)
            EXPECT_EQ(g->GetCells(2, r).find(L"new"), String::npos) << r;
        // A dropped value is not a finished edit, so the application must not be told of one.
        EXPECT_TRUE(done.calls.empty());
    }
}

TEST(FormControlEditors, TabWithAdvanceAutoLeavesTheCellAndAfterTheLastControlTheGridHasTheFocus)
{
    TEditorGrid g;
    // With this setting Tab leaves the cell after the control, although c2 follows in the same
    // cell. The second half of the test switches it off and starts from c2, the last control.
    g->GetNavigation()->SetAdvanceAuto(true);
    const String html = ControlCell(L"EDIT", L"v");
    g->SetCells(2, 3, html);
    // Opening a form control does not itself set the current cell in this test, so the focus cell
    // is set first; the step to column 3 below is counted from it.
    g->FocusCell(2, 3);
    g->ShowCellFormControl(html, L"EDIT", 3, 2, 2, g->CellRect(2, 3), L"v", L"c1");
    Pump();
    // The caret goes behind the single character "v", so that typing w gives "vw".
    SendMessageW(g->GetControlEdit()->GetHandle(), EM_SETSEL, 1, 1);
    Type(L"w");
    Chord({VK_TAB});
    EXPECT_FALSE(g->IsFormControlEditing());
    // Tab stores the value on its way out, just as Enter does.
    EXPECT_EQ(ControlValue(g->GetCells(2, 3), L"c1"), L"vw");
    EXPECT_EQ(g->GetCol(), 3);
    EXPECT_EQ(g->GetRow(), 3);

    // Without AdvanceAuto the last control hands the focus to the grid.
    g->GetNavigation()->SetAdvanceAuto(false);
    g->FocusCell(2, 3);
    // The cell's text is read again because the first half changed c1 to "vw". Passing the older
    // HTML would describe a cell that no longer exists.
    const String now = g->GetCells(2, 3);
    g->ShowCellFormControl(now, L"EDIT", 3, 2, 2, g->CellRect(2, 3), L"two", L"c2");
    Pump();
    // Behind the three characters of "two", so that x is appended and the value becomes "twox".
    SendMessageW(g->GetControlEdit()->GetHandle(), EM_SETSEL, 3, 3);
    Type(L"x");
    Chord({VK_TAB});
    EXPECT_EQ(ControlValue(g->GetCells(2, 3), L"c2"), L"twox");
    // The current cell stays in column 2: the Tab is used up by leaving the control, and the next
    // one would belong to the grid.
    EXPECT_EQ(g->GetCol(), 2);
    EXPECT_EQ(GetFocus(), g->GetHandle());
}

// --- spin editor ---------------------------------------------------------------------------

namespace {

// One run of the spin editor: the start text, an optional text typed over it, the keys sent one
// after another, and the state expected afterwards. The last three fields say whether the spin
// editor is still shown and which cell is current.
struct TSpinCase {
    const char* name;
    const wchar_t* start;
    std::vector<WORD> keys;
    // Replaces the whole editor text before the keys are sent; an empty text skips that step.
    const wchar_t* typed;
    bool advance;
    // Makes the validation handler turn every value down.
    bool refuse;
    // The text expected in cell (2, 2) after the last key, even where the editor has moved on to
    // another cell.
    const wchar_t* cell;
    bool open;
    int col;
    int row;
};

} // namespace

TEST(GridSpinEditor, KeysTable)
{
    // Stepping changes the editor alone: two Ups over "5" leave the cell at "5" until Enter
    // stores. A typed 150 is stored as 100, the upper limit, and "abc" counts as 0 once it is read
    // as a number.
    const TSpinCase cases[] = {
        {"up steps and stays open", L"5", {VK_UP, VK_UP}, L"", false, false, L"5", true, 2, 2},
        {"enter stores the stepped value", L"5", {VK_UP, VK_RETURN}, L"", false, false, L"6", false, 2, 2},
        {"down steps down", L"5", {VK_DOWN, VK_RETURN}, L"", false, false, L"4", false, 2, 2},
        {"escape restores", L"5", {VK_UP, VK_UP, VK_ESCAPE}, L"", false, false, L"5", false, 2, 2},
        {"150 stores the top of 0..100", L"5", {VK_RETURN}, L"150", false, false, L"100", false, 2, 2},
        {"no number reads 0", L"abc", {VK_RETURN}, L"", false, false, L"0", false, 2, 2},
        {"refused stays open", L"5", {VK_UP, VK_RETURN}, L"", false, true, L"5", true, 2, 2},
        {"advance opens the next cell", L"5", {VK_UP, VK_RETURN}, L"", true, false, L"6", true, 2, 3},
    };
    for (const TSpinCase& c : cases) {
        SCOPED_TRACE(c.name);
        TEditorGrid g;
        g.KindInColumn(edSpinEdit);
        g->SetCells(2, 2, c.start);
        // The cell below holds a value of its own, so the advance case can show that the editor
        // really took over that cell.
        g->SetCells(2, 3, L"1");
        std::vector<String> validated;
        g->OnCellValidate = [&](TObject*, int, int, String& Value, bool& Valid) {
            validated.push_back(Value);
            Valid = !c.refuse;
        };
        // Three settings work together here: Enter moves on, the direction sends it down from row
        // 2 to row 3, and the automatic edit opens the next cell. Without the last one the grid
        // would just move, and the open flag expected by the case would fail.
        if (c.advance) {
            g->GetNavigation()->SetAdvanceOnEnter(true);
            g->GetNavigation()->SetAdvanceAutoEdit(true);
            g->GetNavigation()->SetAdvanceDirection(adTopBottom);
        }
        g.Edit(2, 2);
        TGridSpin* spin = g->GetSpinEdit();
        ASSERT_TRUE(g.Shown(spin));
        ASSERT_TRUE(g.Focused(spin));
        EXPECT_EQ(g->GetCellEditorControl(), spin);
        // The selection covers all of the old text, so "150" replaces "5" instead of being
        // inserted into it.
        if (*c.typed) {
            SendMessageW(spin->GetHandle(), EM_SETSEL, 0, -1);
            Type(c.typed);
        }
        for (WORD k : c.keys)
            Chord({k});
        EXPECT_EQ(g->GetCells(2, 2), String(c.cell));
        EXPECT_EQ(g.Shown(spin), c.open);
        EXPECT_EQ(g->GetCol(), c.col);
        EXPECT_EQ(g->GetRow(), c.row);
        // Up had stepped the editor to 6. After the refusal it stays open but shows the cell's own
        // value again.
        if (c.refuse)
            EXPECT_EQ(spin->GetText(), L"5");
        // The same spin control serves both cells, so after the advance it must hold the "1" of
        // cell (2, 3) and not the 6 just stored.
        if (c.advance)
            EXPECT_EQ(spin->GetText(), L"1");
    }
}

TEST(GridSpinEditor, TabWithGoTabsStoresAndWalks)
{
    TEditorGrid g;
    // Column 2 alone has the spin editor. When Tab reaches column 3, a spin still on screen could
    // just be the old one left behind.
    g.KindInColumn(edSpinEdit);
    g->SetOptions(g->GetOptions() + goTabs);
    g->SetCells(2, 2, L"7");
    g.Edit(2, 2);
    ASSERT_TRUE(g.Shown(g->GetSpinEdit()));
    Chord({VK_UP});
    // Tab stores the stepped 8 before the cell changes; Escape is the key that drops it.
    Chord({VK_TAB});
    EXPECT_EQ(g->GetCells(2, 2), L"8");
    EXPECT_FALSE(g.Shown(g->GetSpinEdit()));
    EXPECT_EQ(g->GetCol(), 3);
}

TEST(GridSpinEditor, HomeAndEndGoToTheLimitsAndReportTheClick)
{
    TEditorGrid g;
    g.KindInColumn(edSpinEdit);
    std::vector<std::pair<int, bool>> clicks;
    g->OnSpinClick = [&](TObject*, int, int, int AValue, bool Up) { clicks.push_back({AValue, Up}); };
    g->SetCells(2, 2, L"40");
    g.Edit(2, 2);
    // Home goes to the upper limit and End to the lower one, here 100 and 0, unlike their caret
    // movement in a text field.
    Chord({VK_HOME});
    EXPECT_EQ(g->GetSpinEdit()->GetText(), L"100");
    Chord({VK_END});
    EXPECT_EQ(g->GetSpinEdit()->GetText(), L"0");
    // One report for each key, holding the value already reached. Home counts as a step up and End
    // as a step down.
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0], std::make_pair(100, true));
    EXPECT_EQ(clicks[1], std::make_pair(0, false));
    Chord({VK_RETURN});
    EXPECT_EQ(g->GetCells(2, 2), L"0");
}

TEST(GridSpinEditor, EscapeOverACachedTextThatIsNoNumberFallsBackQuietly)
{
    TEditorGrid g;
    g.KindInColumn(edFloatSpinEdit);
    // The editor remembers the cell's text for Escape. This one cannot be converted back to a
    // number, so restoring it has to cope with the failed conversion without an error reaching the
    // user.
    g->SetCells(2, 2, L"not a number");
    g.Edit(2, 2);
    ASSERT_TRUE(g.Shown(g->GetSpinEdit()));
    // A step first, so that Escape has a change to undo and must go back to the remembered text.
    Chord({VK_UP});
    Chord({VK_ESCAPE});
    EXPECT_FALSE(g.Shown(g->GetSpinEdit()));
    EXPECT_EQ(GetFocus(), g->GetHandle());
}

// Each kind's arrows report their own click with the value already stepped;
// the integer kind's arrows and Home report the integer click.
TEST(GridSpinEditor, EachKindsArrowsReportTheSteppedValueInItsOwnEvent)
{
    struct Case {
        const char* name;
        TEditorType kind;
        const wchar_t* start;
        bool up;
        const wchar_t* reported;  // "event col,row,value,up"
    };
    // The steps differ by kind: 1 for integers, 0.1 for floats, one day for dates, and the hour
    // for the time case. The final digit in the expected text is the direction, 1 for up and 0 for
    // down.
    const Case cases[] = {
        {"integer up", edSpinEdit, L"5", true, L"int 2,2,6,1"},
        {"integer down", edSpinEdit, L"5", false, L"int 2,2,4,0"},
        {"float up", edFloatSpinEdit, L"1.5", true, L"float 2,2,1.6,1"},
        {"date down", edDateSpinEdit, L"15.3.2024", false, L"date 2,2,14.3.2024,0"},
        {"time up", edTimeSpinEdit, L"10:20:30", true, L"time 2,2,11:20:30,1"},
    };
    // FormatSettings is shared by the whole program. The destructor puts it back even when an
    // ASSERT leaves the test early, so later tests do not inherit these formats.
    struct TRestore {
        TFormatSettings saved = FormatSettings;
        ~TRestore() { FormatSettings = saved; }
    } restore;
    // Start texts such as "15.3.2024" and "1.5" are parsed, and the reports are written, with
    // these settings. Fixing them first makes the expected texts independent of the regional
    // settings of the machine.
    FormatSettings.DecimalSeparator = L'.';
    FormatSettings.DateSeparator = L'.';
    FormatSettings.ShortDateFormat = L"d.M.yyyy";
    FormatSettings.TimeSeparator = L':';
    FormatSettings.LongTimeFormat = L"h:mm:ss";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEditorGrid g;
        g.KindInColumn(c.kind);
        std::vector<String> calls;
        // All four events write into one list with their kind in front. An arrow that raised the
        // wrong event, or two events at once, therefore fails the comparison below.
        auto note = [&](const wchar_t* what, int ACol, int ARow, const String& value, bool Up) {
            calls.push_back(String(what) + L" " + IntToStr(ACol) + L"," + IntToStr(ARow) + L"," + value + L"," +
                            IntToStr(Up ? 1 : 0));
        };
        g->OnSpinClick = [&](TObject*, int ACol, int ARow, int V, bool Up) { note(L"int", ACol, ARow, IntToStr(V), Up); };
        g->OnFloatSpinClick = [&](TObject*, int ACol, int ARow, double V, bool Up) {
            note(L"float", ACol, ARow, FloatToStr(V), Up);
        };
        g->OnDateSpinClick = [&](TObject*, int ACol, int ARow, TDateTime V, bool Up) {
            note(L"date", ACol, ARow, DateToStr(V), Up);
        };
        g->OnTimeSpinClick = [&](TObject*, int ACol, int ARow, TDateTime V, bool Up) {
            note(L"time", ACol, ARow, TimeToStr(V), Up);
        };
        g->SetCells(2, 2, c.start);
        g.Edit(2, 2);
        TGridSpin* spin = g->GetSpinEdit();
        ASSERT_TRUE(g.Shown(spin));
        // The caret goes to the front of the text, which for the time case is inside the hours:
        // 10:20:30 is expected to become 11:20:30.
        spin->SetSelStart(0);
        TAdvTimerSpeedButton* arrow = c.up ? spin->GetButton()->UpButton() : spin->GetButton()->DownButton();
        // The arrow's timer state is emptied before the click, as the comparison below accepts
        // exactly one step.
        arrow->SetTimeBtnState(TTimeBtnState{});
        // The middle of the arrow, in coordinates of the button control that holds both arrows.
        // The click is sent to that control, so the arrow's own left and top have to be added.
        POINT at{arrow->GetLeft() + arrow->GetWidth() / 2, arrow->GetTop() + arrow->GetHeight() / 2};
        ClickAt(spin->GetButton(), at.x, at.y);
        Pump();
        EXPECT_EQ(calls, (std::vector<String>{c.reported}));
        EXPECT_TRUE(g.Shown(spin)) << "an arrow keeps the edit open";
        // Closes the editor while the grid and its handlers still exist, before the next case
        // builds a new grid.
        Chord({VK_ESCAPE});
    }
}

// --- combo editor --------------------------------------------------------------------------

namespace {

// Logs the two combo events in the order in which they arrive, so one pick shows as a "change"
// line followed by an "object" line. When it is attached matters: before opening the editor it
// also sees picks made by the opening, afterwards it sees just those made by keys or wheel.
struct TComboLog {
    std::vector<String> calls;
    void Attach(TAdvStringGrid* g)
    {
        g->OnComboChange = [this](TObject*, int ACol, int ARow, int Index, const String& Sel) {
            calls.push_back(L"change " + IntToStr(ACol) + L"," + IntToStr(ARow) + L"," + IntToStr(Index) + L"," + Sel);
        };
        // Logs whether an object came along, not which one; "obj" or "nil" is enough to tell the
        // item with an object from the others.
        g->OnComboObjectChange = [this](TObject*, int ACol, int, int Index, const String&, TObject* Obj) {
            calls.push_back(L"object " + IntToStr(ACol) + L"," + IntToStr(Index) + (Obj ? L",obj" : L",nil"));
        };
    }
};

} // namespace

TEST(GridComboEditor, EnterStoresEscapeRestoresAndARefusalStaysOpen)
{
    struct Case {
        const char* name;
        TEditorType kind;
        std::vector<WORD> keys;
        bool refuse;
        const wchar_t* cell;
        bool open;
    };
    // The edit cases type an x behind "Cherry" first, so their keys decide about "Cherryx". The
    // list cases type nothing; "Cherry" is the last of the three items, and Down has no further
    // item to go to.
    const Case cases[] = {
        {"edit: typed text stored", edComboEdit, {VK_RETURN}, false, L"Cherryx", false},
        {"edit: escape restores", edComboEdit, {VK_ESCAPE}, false, L"Cherry", false},
        {"edit: refused stays open", edComboEdit, {VK_RETURN}, true, L"Cherry", true},
        {"list: down picks the next item", edComboList, {VK_DOWN, VK_RETURN}, false, L"Cherry", false},
        {"list: escape keeps the cell", edComboList, {VK_ESCAPE}, false, L"Cherry", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEditorGrid g;
        g.KindInColumn(c.kind);
        // Lets Up and Down act on the combo's items. In the edit-button tests, by contrast, Down
        // stores the text and leaves the cell.
        g->GetNavigation()->SetComboGetUpDown(true);
        for (const wchar_t* s : {L"Apple", L"Banana", L"Cherry"})
            g->AddComboString(s);
        g->SetCells(2, 2, L"Cherry");
        g->OnCellValidate = [&](TObject*, int, int, String&, bool& Valid) { Valid = !c.refuse; };
        g.Edit(2, 2);
        TGridCombo* combo = g->GetGridCombo();
        ASSERT_TRUE(g.Shown(combo));
        ASSERT_TRUE(g.Focused(combo));
        EXPECT_EQ(combo->GetText(), L"Cherry");
        // The index is checked for the list kind alone, where the text can come from nothing but a
        // selected item.
        if (c.kind == edComboList)
            EXPECT_EQ(combo->GetItemIndex(), 2);
        if (c.kind == edComboEdit) {
            // Behind the six characters of "Cherry" with nothing selected, so the x is added and
            // the text is not replaced.
            SendMessageW(combo->GetHandle(), CB_SETEDITSEL, 0, MAKELPARAM(6, 6));
            Type(L"x");
        }
        for (WORD k : c.keys)
            Chord({k});
        // A refused value must not reach the cell: it keeps "Cherry" while the combo stays open.
        EXPECT_EQ(g->GetCells(2, 2), String(c.cell));
        EXPECT_EQ(g.Shown(combo), c.open);
    }
}

// In a closed list combo every key that moves the item reports the pick
// once, with its index and object; a key that leaves the item where it is
// reports nothing.
TEST(GridComboEditor, EveryKeyThatPicksAnItemReportsItOnce)
{
    struct Case {
        const char* name;
        const wchar_t* cell;
        std::vector<WORD> keys;
        const wchar_t* typed;
        std::vector<String> calls;
    };
    // The items are Apple, Banana, Cherry, Date and Elder at 0 to 4, and Apple alone has an
    // object. Page keys jump to the ends because the list is shorter than a page: from Banana,
    // Page Down reaches Elder at 4. The last three cases press against an end and expect no report
    // at all.
    const Case cases[] = {
        {"down", L"Banana", {VK_DOWN}, L"", {L"change 2,2,2,Cherry", L"object 2,2,nil"}},
        {"up", L"Banana", {VK_UP}, L"", {L"change 2,2,0,Apple", L"object 2,0,obj"}},
        {"home", L"Cherry", {VK_HOME}, L"", {L"change 2,2,0,Apple", L"object 2,0,obj"}},
        {"end", L"Banana", {VK_END}, L"", {L"change 2,2,4,Elder", L"object 2,4,nil"}},
        {"page down", L"Banana", {VK_NEXT}, L"", {L"change 2,2,4,Elder", L"object 2,4,nil"}},
        {"page up", L"Date", {VK_PRIOR}, L"", {L"change 2,2,0,Apple", L"object 2,0,obj"}},
        {"a letter", L"Apple", {}, L"d", {L"change 2,2,3,Date", L"object 2,3,nil"}},
        {"two downs, two picks", L"Apple", {VK_DOWN, VK_DOWN},
         L"", {L"change 2,2,1,Banana", L"object 2,1,nil", L"change 2,2,2,Cherry", L"object 2,2,nil"}},
        {"down on the last item", L"Elder", {VK_DOWN}, L"", {}},
        {"up on the first item", L"Apple", {VK_UP}, L"", {}},
        {"home on the first item", L"Apple", {VK_HOME}, L"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEditorGrid g;
        g.KindInColumn(edComboList);
        g->GetNavigation()->SetComboGetUpDown(true);
        // Any object will do, as the log just asks whether one is there. It belongs to the test
        // and not to the item list.
        TObject marker;
        g->AddComboStringObject(L"Apple", &marker);
        for (const wchar_t* s : {L"Banana", L"Cherry", L"Date", L"Elder"})
            g->AddComboString(s);
        g->SetCells(2, 2, c.cell);
        g.Edit(2, 2);
        TGridCombo* combo = g->GetGridCombo();
        ASSERT_TRUE(g.Focused(combo));
        // Attached once the editor is open, so that whatever happens on opening does not count as
        // a pick.
        TComboLog log;
        log.Attach(g.grid);
        for (WORD k : c.keys)
            Chord({k});
        if (*c.typed)
            Type(c.typed);
        // Confirms that the picks were made with the list closed, the state this test is about.
        EXPECT_FALSE(combo->GetDroppedDown());
        EXPECT_EQ(log.calls, c.calls);
        Chord({VK_ESCAPE});
    }
}

// Combos that always show their button open on a single click even where
// editing waits for a double click; a click from one such cell to another
// passes the editor on without ending the edit twice.
TEST(GridComboEditor, AClickFromOneAlwaysVisibleComboToAnotherPassesTheEditorOn)
{
    TEditorGrid g;
    g.KindInColumn(edComboList);
    // These two settings pull in opposite directions: the permanently visible button wants to open
    // on one click, while the mouse setting asks for a double click. The first has to win for
    // combo cells.
    g->GetControlLook()->SetDropDownAlwaysVisible(true);
    g->GetMouseActions()->SetEditOnDblClickOnly(true);
    for (const wchar_t* s : {L"Apple", L"Banana", L"Cherry"})
        g->AddComboString(s);
    int done = 0;
    g->OnEditingDone = [&](TObject*) { ++done; };
    // Clicks inside the cell's text area, 12 pixels from the left and halfway down. The rectangle
    // is read anew at each call, so it fits the grid as it is then.
    const auto clickCell = [&](int Col, int Row) {
        const TRect cell = g->CellRect(Col, Row);
        ClickAt(g.grid, cell.left + 12, (cell.top + cell.bottom) / 2);
        Pump();
    };
    clickCell(2, 2);
    TGridCombo* combo = g->GetGridCombo();
    ASSERT_TRUE(g.Shown(combo)) << "one click opens the combo";
    // Its list drops down at once; closed, the cells below it take the click.
    SendMessageW(combo->GetHandle(), CB_SHOWDROPDOWN, FALSE, 0);
    Pump();
    clickCell(2, 4);
    // The position is compared as a pair, so a failure shows both the column and the row reached.
    EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), TPoint(2, 4));
    EXPECT_TRUE(g->GetOptions().Contains(goEditing));
    EXPECT_TRUE(g.Shown(combo)) << "the combo opened over the new cell";
    // One combo control serves all cells of the column. Passing the editor on means moving this
    // control, not opening a second one.
    EXPECT_EQ(g->GetCellEditor(), combo);
    EXPECT_EQ(done, 0) << "passing the editor on is no end of the edit";
    // The window rectangle comes in screen coordinates and is mapped into the grid's client area,
    // as two points, to compare it with CellRect. This proves that the combo has really moved to
    // row 4.
    RECT at{};
    GetWindowRect(combo->GetHandle(), &at);
    MapWindowPoints(nullptr, g->GetHandle(), reinterpret_cast<POINT*>(&at), 2);
    EXPECT_EQ(at.top, g->CellRect(2, 4).top);
}

// Each editor shows the text in the font its cell paints it in, the zoom
// included: opening the editor neither shrinks nor grows the text.
TEST(GridEditorFont, EachEditorTakesTheCellsFontWithTheZoom)
{
    struct Editor {
        const char* name;
        TEditorType kind;
    };
    // The four kinds use different controls, each of which has to be given the font on its own.
    const Editor editors[] = {
        {"text editor", edNormal}, {"combo", edComboEdit}, {"spin", edSpinEdit}, {"edit button", edEditBtn}};
    struct Case {
        const char* name;
        int zoom;
        int cellSize;  // the cell's own point size, 0 for the grid's 9
        int points;    // the editor's
        int pixels;    // its character height at 96 dots per inch
    };
    // The zoom is added to the point size: 9 + 4 = 13, 9 - 3 = 6, and 14 + 4 = 18 for a cell with
    // its own size. At 96 dots per inch a point is 4/3 of a pixel, so 13 points give 17.33,
    // rounded to 17, and 18 give 24.
    const Case cases[] = {
        {"no zoom", 0, 0, 9, 12}, {"zoomed in", 4, 0, 13, 17}, {"zoomed out", -3, 0, 6, 8}, {"own size, zoomed", 4, 14, 18, 24}};
    for (const Editor& e : editors) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << e.name << ", " << c.name);
            TEditorGrid g;
            g.KindInColumn(e.kind);
            g->GetFont()->SetSize(9);
            g->SetZoomFactor(c.zoom);
            if (c.cellSize)
                g->SetCellFontPointSize(2, 3, c.cellSize);
            // Digits suit all four editors, the spin editor included, which would read other text
            // as 0.
            g->SetCells(2, 3, L"12");
            g.Edit(2, 3);
            // The casts give the branches one common type, as the conditional operator needs. The
            // order must match the kinds listed above, since the last branch takes whatever is
            // left.
            TWinControl* editor = e.kind == edNormal      ? static_cast<TWinControl*>(g->GetNormalEdit())
                                  : e.kind == edComboEdit ? static_cast<TWinControl*>(g->GetGridCombo())
                                  : e.kind == edSpinEdit  ? static_cast<TWinControl*>(g->GetSpinEdit())
                                                          : static_cast<TWinControl*>(g->GetEditBtn());
            ASSERT_TRUE(g.Shown(editor));
            // Asks the window for the font it draws with, so a size that was set on the control
            // but never reached its window is noticed.
            HFONT font = reinterpret_cast<HFONT>(SendMessageW(editor->GetHandle(), WM_GETFONT, 0, 0));
            ASSERT_NE(font, nullptr);
            LOGFONTW log{};
            ASSERT_NE(GetObjectW(font, sizeof(log), &log), 0);
            // A negative lfHeight states the character height without the internal leading, hence
            // the minus sign in front of the expected pixels.
            EXPECT_EQ(log.lfHeight, -c.pixels);
            Chord({VK_ESCAPE});
        }
    }
}

TEST(GridComboEditor, LookupCompletesFromTheItemsAndNotAfterBackspace)
{
    TEditorGrid g;
    g.KindInColumn(edComboEdit);
    // The lookup is switched on without filling the grid's own lookup list: the combo completes
    // from its items.
    g->SetLookup(true);
    g->AddComboString(L"Apple");
    g->AddComboString(L"Apricot");
    g->SetCells(2, 2, L"");
    g.Edit(2, 2);
    TGridCombo* combo = g->GetGridCombo();
    ASSERT_TRUE(g.Focused(combo));
    Type(L"a");
    // The typed letter keeps its case and the rest of "Apple" is added behind it, which gives
    // "apple". The added part, four characters from position 1, is selected so that the next key
    // replaces it.
    EXPECT_EQ(combo->GetText(), L"apple");
    EXPECT_EQ(combo->GetSelStart(), 1);
    EXPECT_EQ(combo->GetSelLength(), 4);
    // Backspace deletes the selected rest and leaves "a". Completing again at this point would
    // bring "pple" straight back, and the user could never shorten the text.
    Chord({VK_BACK});
    EXPECT_EQ(combo->GetText(), L"a");
    // After the p the text may complete to "apple" again, but the r replaces the selected rest,
    // and "apr" now fits "Apricot" alone.
    Type(L"pr");
    EXPECT_EQ(combo->GetText(), L"apricot");
    Chord({VK_RETURN});
    // Enter stores the text as it stands, in the typed case, not the spelling of the item.
    EXPECT_EQ(g->GetCells(2, 2), L"apricot");
}

// The edit window inside a combo box.
static HWND InnerEdit(TWinControl* Combo)
{
    COMBOBOXINFO info{};
    // GetComboBoxInfo fails unless the size is filled in beforehand. The structure starts zeroed,
    // so after a failure the returned window is null.
    info.cbSize = sizeof(info);
    GetComboBoxInfo(Combo->GetHandle(), &info);
    return info.hwndItem;
}

namespace {

// The editors that complete from the lookup list, each in a column of the
// test grid that can have it.
struct TCompleter {
    const char* name;
    TEditorType kind;
    int col;
};
const TCompleter Completers[] = {{"text editor", edNormal, 3}, {"combo", edComboEdit, 2}, {"edit button", edEditBtn, 2}};

// A grid editing Text in the completer's cell, with "Apple" to complete
// from; the text editor and the edit button are edits, the combo is not.
struct TLookupEdit {
    TLookupEdit(const TCompleter& C, const wchar_t* Text)
    {
        // All of the setup has to come before the edit opens: the kind decides which control is
        // created over the cell, and the text is what that control loads.
        g.KindInColumn(C.kind);
        g->SetLookup(true);
        g->GetLookupItems()->Add(L"Apple");
        g->SetCells(C.col, 2, Text);
        g.Edit(C.col, 2);
        // Exactly one of the two pointers ends up set. The other methods test edit and otherwise
        // use combo without a further check, so a new kind must be added to one of these two
        // lines.
        edit = C.kind == edNormal ? static_cast<TCustomEdit*>(g->GetNormalEdit())
                                  : (C.kind == edEditBtn ? g->GetEditBtn() : nullptr);
        combo = C.kind == edComboEdit ? g->GetGridCombo() : nullptr;
    }
    bool Focused() { return g.Focused(edit ? static_cast<TWinControl*>(edit) : combo); }
    String Text() const { return edit ? edit->GetText() : combo->GetText(); }
    void SetText(const String& Text)
    {
        if (edit)
            edit->SetText(Text);
        else
            combo->SetText(Text);
    }
    void Select(int Start, int Length)
    {
        // The start is set before the length because setting it drops the current selection. In
        // the other order the length would be lost.
        if (edit) {
            edit->SetSelStart(Start);
            edit->SetSelLength(Length);
        } else {
            combo->SetSelStart(Start);
            combo->SetSelLength(Length);
        }
    }
    // For the combo this is the edit window inside it. Messages for edits, such as the one that
    // empties the undo buffer, have to go there and not to the combo's outer window.
    HWND EditWindow() const { return edit ? edit->GetHandle() : InnerEdit(combo); }

    TEditorGrid g;
    TCustomEdit* edit = nullptr;
    TGridCombo* combo = nullptr;
};

} // namespace

// Completion follows typing only: a key that types nothing (caret keys,
// modifiers) leaves the text as it is wherever the caret stands, in each
// editor that completes. Completing there would replace the text after the
// caret with the rest of an item.
TEST(GridLookup, AKeyThatTypesNothingLeavesTheTextAlone)
{
    // Caret keys, modifiers alone and Insert alone: each arrives as a key press and release but
    // enters no character.
    const WORD keys[] = {VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_SHIFT, VK_CONTROL, VK_INSERT};
    for (const TCompleter& e : Completers) {
        SCOPED_TRACE(e.name);
        TLookupEdit l(e, L"Apxyz");
        ASSERT_TRUE(l.Focused());
        for (WORD key : keys) {
            // All six caret positions of the five characters are tried. Position 2 is the telling
            // one, since the text before the caret is then "Ap", the start of the lookup item
            // "Apple".
            for (int caret = 0; caret <= 5; ++caret) {
                SCOPED_TRACE(testing::Message() << "key " << key << ", caret " << caret);
                // Text and caret are set anew for every key, so a change made by one combination
                // cannot hide or cause a failure in the next.
                l.SetText(L"Apxyz");
                l.Select(caret, 0);
                Chord({key});
                EXPECT_EQ(l.Text(), L"Apxyz");
            }
        }
        // Typing still completes.
        l.SetText(L"");
        // The counterpart to the checks above: they would also pass with completion switched off
        // altogether.
        Type(L"ap");
        EXPECT_EQ(l.Text(), L"apple");
        Chord({VK_ESCAPE});
    }
}

// Completion follows typing, a typed character or a paste, and nothing else
// that changes the text: a cut or an undo keeps what it took away, in each
// editor that completes. A paste of the start of an item still completes,
// by either key that pastes.
TEST(GridLookup, ACutOrAnUndoIsNoTyping)
{
    struct Case {
        const char* name;
        const wchar_t* text;
        // The selection at the time of the chord, as start and end positions; equal values mean a
        // plain caret.
        int selStart, selEnd;
        const wchar_t* typed;  // typed at the end first
        WORD modifier, key;    // then this chord
        const wchar_t* expected;
    };
    // In the first two cases the result is "Ap", the start of "Apple", so a completion after the
    // cut or the undo would show at once. The undo case types an x first, as "Apx" fits no item,
    // and then takes it back.
    const Case cases[] = {
        {"a cut of the completed part", L"Apple", 2, 5, L"", VK_CONTROL, 'X', L"Ap"},
        {"an undo of a typed letter", L"Ap", 2, 2, L"x", VK_CONTROL, 'Z', L"Ap"},
        {"a paste of an item's start", L"", 0, 0, L"", VK_CONTROL, 'V', L"apple"},
        {"a paste by Shift+Insert", L"", 0, 0, L"", VK_SHIFT, VK_INSERT, L"apple"},
    };
    // The test overwrites the clipboard shared by the whole desktop, so its text is kept here and
    // put back at the end.
    const String clipboardBefore = Clipboard()->GetAsText();
    for (const TCompleter& e : Completers) {
        SCOPED_TRACE(e.name);
        TLookupEdit l(e, L"Cherry");
        ASSERT_TRUE(l.Focused());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Set for every case, since the cut puts the removed "ple" on the clipboard and a
            // later paste would insert that.
            Clipboard()->SetAsText(L"ap");
            l.SetText(c.text);
            // The caret goes to the end of the text, where the typed part of the case belongs,
            // before the case's own selection is made.
            l.Select(static_cast<int>(String(c.text).size()), 0);
            // The undo takes back only what this case typed.
            SendMessageW(l.EditWindow(), EM_EMPTYUNDOBUFFER, 0, 0);
            Type(c.typed);
            // The end position is turned into a length: 2 to 5 selects the three characters "ple"
            // of "Apple".
            l.Select(c.selStart, c.selEnd - c.selStart);
            Chord({c.modifier, c.key});
            EXPECT_EQ(l.Text(), c.expected);
        }
        Chord({VK_ESCAPE});
    }
    Clipboard()->SetAsText(clipboardBefore);
}

// A key that moves the edit on is released in the next cell's editor: Enter
// with the next editor opened at once, Tab with the editor always open. That
// cell's text was not typed and stays as it is, in each editor that
// completes, however its editor opens it.
TEST(GridLookup, AKeyReleasedInTheNextCellLeavesItsTextAlone)
{
    struct Editor {
        const char* name;
        TEditorType kind;
    };
    const Editor editors[] = {{"text editor", edNormal}, {"combo", edComboEdit}, {"edit button", edEditBtn}};
    struct Case {
        const char* name;
        WORD key;
        int col, row;  // the next cell
    };
    // Starting from cell (2, 2), Enter goes down to (2, 3) because of the direction set below, and
    // Tab goes right to (3, 2).
    const Case cases[] = {{"Enter", VK_RETURN, 2, 3}, {"Tab", VK_TAB, 3, 2}};
    for (const Editor& e : editors) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << e.name << ", " << c.name);
            TEditorGrid g;
            // Every cell gets the same kind, unlike with KindInColumn, because Tab lands in column
            // 3 and must meet an editor that completes there too.
            g->OnGetEditorType = [&e](TObject*, int, int, TEditorType& AEditor) { AEditor = e.kind; };
            g->SetLookup(true);
            g->GetLookupItems()->Add(L"Apple");
            TNavigation* nav = g->GetNavigation();
            // Enter needs the first three settings to open the editor one row further down, while
            // Tab relies on the editor being always open together with goTabs.
            nav->SetAdvanceOnEnter(true);
            nav->SetAdvanceAutoEdit(true);
            nav->SetAdvanceDirection(adTopBottom);
            nav->SetAlwaysEdit(true);
            g->SetOptions(g->GetOptions() + goTabs);
            g->SetCells(2, 2, L"Cherry");
            // "Ap" is the start of the lookup item, so a key release taken for typing would turn
            // it into "Apple".
            g->SetCells(c.col, c.row, L"Ap");
            g.Edit(2, 2);
            // The key is pressed in the editor of cell (2, 2), but by the time it is released the
            // next cell's editor has the focus. That release is what the test is about.
            Chord({c.key});
            ASSERT_EQ(g->GetCol(), c.col);
            ASSERT_EQ(g->GetRow(), c.row);
            TWinControl* shown = e.kind == edNormal ? static_cast<TWinControl*>(g->GetNormalEdit())
                                 : e.kind == edEditBtn ? static_cast<TWinControl*>(g->GetEditBtn())
                                                       : g->GetGridCombo();
            ASSERT_TRUE(g.Shown(shown)) << "the next cell's editor is open";
            // Read from the window, so this sees what the user sees in each of the three controls.
            EXPECT_EQ(testing_support::WindowText(shown->GetHandle()), L"Ap");
            Chord({VK_ESCAPE});
            // Checked after Escape as well, in case a completion had already been written to the
            // cell.
            EXPECT_EQ(g->GetCells(c.col, c.row), L"Ap");
        }
    }
}

// Opened by a click with caret positioning, the editable combo puts its
// caret where the click was; without it the whole text is selected.
TEST(GridComboEditor, AClickPutsTheCaretWhereItWas)
{
    for (bool positioning : {true, false}) {
        SCOPED_TRACE(positioning ? "positioning" : "no positioning");
        // With columns 200 pixels wide the twelve digits have room, and a click 30 pixels in falls
        // on the text rather than on the combo's button.
        TEditorGrid g(200);
        g.KindInColumn(edComboEdit);
        g->AddComboString(L"Apple");
        g->SetCells(2, 3, L"123456789012");
        g->GetMouseActions()->SetCaretPositioning(positioning);
        // The cell is made current and the grid focused first, so the click goes to the cell that
        // already has the focus and opens its editor.
        g->FocusCell(2, 3);
        g->SetFocus();
        Pump();
        const TRect cell = g->CellRect(2, 3);
        ClickAt(g.grid, cell.left + 30, (cell.top + cell.bottom) / 2);
        TGridCombo* combo = g->GetGridCombo();
        ASSERT_TRUE(g.Shown(combo));
        const int start = combo->GetSelStart(), length = combo->GetSelLength();
        if (positioning) {
            // The exact character depends on the font, so the test accepts any place strictly
            // inside the text: neither the start, nor the end at 12.
            EXPECT_GT(start, 0);
            EXPECT_LT(start, 12);
            EXPECT_EQ(length, 0);
        } else {
            EXPECT_EQ(start, 0) << "the whole text selected";
            EXPECT_EQ(length, 12);
        }
        Chord({VK_ESCAPE});
    }
}

// The cursor walk out of an editable combo: Left at the start and Right at
// the end leave the cell for the neighbour; a text typed into a combo with
// lookup history joins its items when the edit ends.
TEST(GridComboEditor, LeftAndRightAtTheEndsWalkOutAndHistoryKeepsTheText)
{
    struct Case {
        const char* name;
        WORD key;
        int caret;
        int col;
    };
    // "Cherry" has six characters, so 0 and 6 are its ends. At 3 the key still has room to move
    // the caret, and the editor has to keep it.
    const Case cases[] = {
        {"left at the start", VK_LEFT, 0, 1},
        {"right at the end", VK_RIGHT, 6, 3},
        {"left inside", VK_LEFT, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEditorGrid g;
        g.KindInColumn(edComboEdit);
        g->GetNavigation()->SetCursorWalkEditor(true);
        g->SetLookupHistory(true);
        g->AddComboString(L"Apple");
        g->SetCells(2, 2, L"Cherry");
        g.Edit(2, 2);
        TGridCombo* combo = g->GetGridCombo();
        ASSERT_TRUE(g.Focused(combo));
        // Start and end are equal, which places the caret without a selection.
        SendMessageW(combo->GetHandle(), CB_SETEDITSEL, 0, MAKELPARAM(c.caret, c.caret));
        Chord({c.key});
        EXPECT_EQ(g->GetCol(), c.col);
        EXPECT_EQ(g->GetRow(), 2);
        if (c.col != 2) {
            EXPECT_FALSE(g.Shown(combo));
            EXPECT_EQ(g->GetCells(2, 2), L"Cherry");
            // The list was filled with "Apple" alone, so finding "Cherry" shows that the edit's
            // end added it. IndexOf gives -1 for a text that is not there.
            EXPECT_GE(combo->GetItems()->IndexOf(L"Cherry"), 0) << "history";
        } else {
            EXPECT_TRUE(g.Focused(combo));
        }
    }
}

TEST(GridComboEditor, TheWheelStopsAtBothEndsAndReportsTheRealColumn)
{
    TEditorGrid g;
    // Column 3 is the real column, the number by which the grid asks for the editor kind, even
    // after a hidden column has shifted the display.
    g.KindInColumn(edComboList, 3);
    TObject marker;
    g->AddComboString(L"one");
    g->AddComboStringObject(L"two", &marker);
    g->SetCells(3, 2, L"one");
    // Column 1 hidden: display column 2 is real column 3.
    g->HideColumn(1);
    TComboLog log;
    log.Attach(g.grid);
    std::vector<String> edits;
    g->OnEditChange = [&](TObject*, int ACol, int, const String& V) { edits.push_back(IntToStr(ACol) + L"," + V); };
    // Display column 2 is opened, the place where real column 3 now stands. The reports below must
    // name 3; a 2 would mean that the display number had been passed on.
    g.Edit(2, 2);
    TGridCombo* combo = g->GetGridCombo();
    ASSERT_TRUE(g.Shown(combo));
    const HWND h = combo->GetHandle();
    // Three notches down on a list of two items: the first moves to index 1 and the others must
    // stay there, without wrapping round or running past the end. The distance is a signed value
    // in the high word, hence the cast.
    for (int i = 0; i < 3; ++i)
        SendMessageW(h, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(combo->GetItemIndex(), 1);
    for (int i = 0; i < 3; ++i)
        SendMessageW(h, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(combo->GetItemIndex(), 0);
    ASSERT_EQ(log.calls.size(), 12u);
    EXPECT_EQ(log.calls[0], L"change 3,2,1,two");
    EXPECT_EQ(log.calls[1], L"object 3,1,obj");
    EXPECT_EQ(log.calls[5], L"object 3,1,obj");
    EXPECT_EQ(log.calls[11], L"object 3,0,nil");
    ASSERT_FALSE(edits.empty());
    EXPECT_EQ(edits.front(), L"3,two");
}

TEST(GridComboEditor, TheWheelOverAnEmptyListDoesNothing)
{
    TEditorGrid g;
    // No items are added, so neither direction has anything to select. The index must stay at -1
    // and no event may name an item that does not exist.
    g.KindInColumn(edComboEdit);
    TComboLog log;
    log.Attach(g.grid);
    g.Edit(2, 2);
    TGridCombo* combo = g->GetGridCombo();
    ASSERT_TRUE(g.Shown(combo));
    SendMessageW(combo->GetHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    SendMessageW(combo->GetHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(combo->GetItemIndex(), -1);
}

TEST(GridComboEditor, AListOverATextNotInItSelectsTheFirstWithAutoComboSelect)
{
    for (bool autoSelect : {true, false}) {
        SCOPED_TRACE(autoSelect);
        TEditorGrid g;
        g.KindInColumn(edComboList);
        g->GetNavigation()->SetAutoComboSelect(autoSelect);
        g->AddComboString(L"one");
        g->AddComboString(L"two");
        g->SetCells(2, 2, L"zzz");
        TComboLog log;
        // Attached before the edit opens, because the pick to be seen is made by the opening
        // itself.
        log.Attach(g.grid);
        g.Edit(2, 2);
        EXPECT_EQ(g->GetGridCombo()->GetItemIndex(), autoSelect ? 0 : -1);
        // Two lines for the one automatic pick, the change and the object event; without the
        // setting nothing is selected and nothing reported.
        EXPECT_EQ(log.calls.size(), autoSelect ? 2u : 0u);
        if (autoSelect)
            EXPECT_EQ(log.calls[0], L"change 2,2,0,one");
    }
}

// The item the application picks from OnGetEditorProp wins over the item
// that matches the cell, whether it picks before or after filling the
// list; picking by text only fills in where nothing matches; an index
// past the list selects nothing.
TEST(GridComboEditor, TheApplicationsPickFromGetEditorProp)
{
    struct Case {
        const char* what;
        const wchar_t* cell;
        // What the application does inside OnGetEditorProp, while the editor is being prepared;
        // the order of its calls is part of each case.
        std::function<void(TAdvStringGrid*)> prop;
        int item;
    };
    // Clears before adding, so the list holds the three items once even if the handler runs again.
    // The case that picks before filling also depends on this: its pick has to outlive the
    // clearing.
    const auto fill = [](TAdvStringGrid* g) {
        g->ClearComboString();
        for (const wchar_t* s : {L"one", L"two", L"three"})
            g->AddComboString(s);
    };
    // "two" has index 1 and "three" index 2. An index given by the application beats the matching
    // cell, so 2 wins over 1, while a text gives way to it and counts just where the cell's "zzz"
    // matches nothing. Index 7 leaves -1.
    const Case cases[] = {
        {"index after filling", L"two", [&](TAdvStringGrid* g) { fill(g); g->SetComboSelection(2); }, 2},
        {"index before filling", L"two", [&](TAdvStringGrid* g) { g->SetComboSelection(2); fill(g); }, 2},
        {"index past the list", L"zzz", [&](TAdvStringGrid* g) { fill(g); g->SetComboSelection(7); }, -1},
        {"text where the cell matches", L"two", [&](TAdvStringGrid* g) { fill(g); g->SetComboSelectionString(L"three"); }, 1},
        {"text where nothing matches", L"zzz", [&](TAdvStringGrid* g) { fill(g); g->SetComboSelectionString(L"three"); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TEditorGrid g;
        g.KindInColumn(edComboList);
        // Switched off because it would select the first item where nothing matches, and the case
        // expecting -1 could not be told apart from it.
        g->GetNavigation()->SetAutoComboSelect(false);
        g->SetCells(2, 2, c.cell);
        g->OnGetEditorProp = [&](TObject*, int, int, TEditLink*) { c.prop(g.grid); };
        g.Edit(2, 2);
        TGridCombo* combo = g->GetGridCombo();
        ASSERT_TRUE(g.Shown(combo));
        EXPECT_EQ(combo->GetItemIndex(), c.item);
        Chord({VK_ESCAPE});
    }
}

TEST(GridComboEditor, SizeDropDownWidthWithAndWithoutAScrollBar)
{
    TEditorGrid g;
    // The combo is used directly, without an edit in a cell, so its size and items are entirely
    // the test's own.
    TGridCombo* combo = g->GetGridCombo();
    combo->SetVisible(true);
    combo->SetBounds(10, 10, 60, 22);
    const String wide = L"A rather wide item of the list";
    const int w = g->GetCanvas()->TextWidth(wide);
    // The wide item has to exceed the combo's 60 pixels; otherwise the list would not need
    // widening and the sums below would not apply.
    ASSERT_GT(w, 60);
    combo->GetItems()->Add(L"x");
    combo->GetItems()->Add(wide);
    combo->SetDropDownCount(8);
    combo->SizeDropDownWidth();
    // Two items fit into the 8 lines, so there is no scroll bar and the list is the text's width
    // plus 8.
    EXPECT_EQ(SendMessageW(combo->GetHandle(), CB_GETDROPPEDWIDTH, 0, 0), w + 8);
    // With 32 items for 8 lines the list scrolls. The expected width grows from w + 8 to w + 25,
    // the 17 more being the room for the bar.
    for (int i = 0; i < 30; ++i)
        combo->GetItems()->Add(L"i" + IntToStr(i));
    combo->SizeDropDownWidth();
    EXPECT_EQ(SendMessageW(combo->GetHandle(), CB_GETDROPPEDWIDTH, 0, 0), w + 25);
    // Narrow items change nothing.
    combo->GetItems()->Clear();
    combo->GetItems()->Add(L"x");
    combo->SizeDropDownWidth();
    // The list falls back to the combo's own 60 pixels, so the wide setting made for the earlier
    // items does not linger.
    EXPECT_EQ(SendMessageW(combo->GetHandle(), CB_GETDROPPEDWIDTH, 0, 0), 60);
}

TEST(GridComboEditor, TheCombosDropWidthSizesTheListOpenedByF4UnlessAutoComboDropSize)
{
    const String wide = L"A rather wide item of the list, wider than any drop width given";
    struct Case {
        const char* what;
        bool autoDropSize;
        int dropWidth;
    };
    // Both cases set the same drop width of 220, so the setting alone explains a different result.
    for (const Case& c : {Case{"the combo's DropWidth", false, 220}, Case{"sized to the widest item", true, 220}}) {
        SCOPED_TRACE(c.what);
        TEditorGrid g;
        g.KindInColumn(edComboList);
        g->GetNavigation()->SetAutoComboDropSize(c.autoDropSize);
        for (const String& item : {String(L"one"), wide})
            g->AddComboString(item);
        g->SetCells(2, 2, L"one");
        TGridCombo* combo = g->GetGridCombo();
        // The width is set on the combo before the edit opens, as an application would do it once
        // for the grid.
        combo->SetDropWidth(c.dropWidth);
        g.Edit(2, 2);
        ASSERT_TRUE(g.Shown(combo));
        ASSERT_TRUE(g.Focused(combo));
        Chord({VK_F4});
        // The dropped list is a window of its own, and its handle is available through this call
        // alone here. It is needed because the real width on screen is to be measured, not the
        // requested one.
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetComboBoxInfo(combo->GetHandle(), &info));
        ASSERT_TRUE(IsWindowVisible(info.hwndList)) << "F4 opens the list";
        RECT list{};
        GetWindowRect(info.hwndList, &list);
        const int width = list.right - list.left;
        if (!c.autoDropSize) {
            EXPECT_EQ(width, 220);
        } else {
            // The widest item decides, not the drop width.
            SIZE item{};
            {
                // Measured with the combo's own font, as the list draws with it; another font
                // would give a width that has nothing to do with the list.
                TWindowDC dc(combo->GetHandle());
                TSelectObject font(dc.Get(), combo->GetFont()->GetHandle());
                GetTextExtentPoint32W(dc.Get(), wide.c_str(), static_cast<int>(wide.size()), &item);
            }
            // Makes sure that the text is really wider than the drop width. Otherwise a list of
            // 220 would satisfy the next check as well.
            ASSERT_GT(item.cx, 220);
            EXPECT_GE(width, item.cx);
        }
        Chord({VK_ESCAPE});
    }
}

// --- edit with button, unit, check box, button ---------------------------------------------

TEST(GridEditButtonEditor, KeysTable)
{
    struct Case {
        const char* name;
        TEditorType kind;
        const wchar_t* typed;
        std::vector<WORD> keys;
        bool refuse;
        const wchar_t* cell;
        bool open;
    };
    // The text is typed behind "abc". The numeric kind filters what is typed, so "1a2" adds "12",
    // but it leaves the letters already in the cell alone: the result is "abc12".
    const Case cases[] = {
        {"enter stores", edEditBtn, L"xy", {VK_RETURN}, false, L"abcxy", false},
        {"escape restores", edEditBtn, L"xy", {VK_ESCAPE}, false, L"abc", false},
        {"refused stays open", edEditBtn, L"xy", {VK_RETURN}, true, L"abc", true},
        {"down stores and leaves", edEditBtn, L"q", {VK_DOWN}, false, L"abcq", false},
        {"numeric drops letters", edNumericEditBtn, L"1a2", {VK_RETURN}, false, L"abc12", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEditorGrid g;
        g.KindInColumn(c.kind);
        g->SetCells(2, 2, L"abc");
        g->OnCellValidate = [&](TObject*, int, int, String&, bool& Valid) { Valid = !c.refuse; };
        g.Edit(2, 2);
        TGridEditBtn* edit = g->GetEditBtn();
        ASSERT_TRUE(g.Shown(edit));
        ASSERT_TRUE(g.Focused(edit));
        EXPECT_EQ(edit->GetText(), L"abc");
        // The caret goes behind the third character, so the typed text is added and does not
        // replace a selection.
        SendMessageW(edit->GetHandle(), EM_SETSEL, 3, 3);
        Type(c.typed);
        for (WORD k : c.keys)
            Chord({k});
        EXPECT_EQ(g->GetCells(2, 2), String(c.cell));
        EXPECT_EQ(g.Shown(edit), c.open);
    }
}

// The cursor walk out of the edit-button editor: Right at the end stores
// and leaves for the next cell, Left from the start leaves for the one
// before; typing completes from the grid's lookup items.
TEST(GridEditButtonEditor, TheCursorWalksOutAtTheEndsAndLookupCompletes)
{
    struct Case {
        const char* name;
        int caret;
        std::vector<WORD> keys;
        const wchar_t* typed;
        bool lookup;
        int col;
        const wchar_t* cell;
        // A null pointer marks the cases in which the editor has to be closed.
        const wchar_t* text;  // the editor's text while it stays open
    };
    // "typing completes" adds " a" to "abc", and "abc a" grows to the lookup item "abc apple".
    // After Backspace the text "ab" is the start of both items, yet it has to stay "ab". In both
    // cases the cell still holds "abc", as nothing has been stored.
    const Case cases[] = {
        {"right at the end", 3, {VK_RIGHT}, L"", false, 3, L"abc", nullptr},
        {"left from the start", 0, {VK_LEFT}, L"", false, 1, L"abc", nullptr},
        {"left inside stays", 2, {VK_LEFT}, L"", false, 2, L"abc", L"abc"},
        {"typing completes", 3, {}, L" a", true, 2, L"abc", L"abc apple"},
        {"backspace does not complete", 3, {VK_BACK}, L"", true, 2, L"abc", L"ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEditorGrid g;
        g.KindInColumn(edEditBtn);
        g->GetNavigation()->SetCursorWalkEditor(true);
        g->SetLookup(c.lookup);
        g->GetLookupItems()->Add(L"abc apple");
        g->GetLookupItems()->Add(L"abd");
        g->SetCells(2, 2, L"abc");
        g.Edit(2, 2);
        TGridEditBtn* edit = g->GetEditBtn();
        ASSERT_TRUE(g.Focused(edit));
        SendMessageW(edit->GetHandle(), EM_SETSEL, c.caret, c.caret);
        // The text is typed before the keys are sent; in this table no case uses both.
        Type(c.typed);
        for (WORD k : c.keys)
            Chord({k});
        EXPECT_EQ(g->GetCol(), c.col);
        EXPECT_EQ(g->GetCells(2, 2), String(c.cell));
        if (c.text) {
            ASSERT_TRUE(g.Shown(edit));
            EXPECT_EQ(edit->GetText(), String(c.text));
        } else {
            EXPECT_FALSE(g.Shown(edit));
        }
    }
}

TEST(GridEditButtonEditor, FloatFilterDropsASecondSeparatorQuietlyAndBeepsAMinusInside)
{
    TEditorGrid g;
    g.KindInColumn(edFloatEditBtn);
    g->SetCells(2, 2, L"");
    g.Edit(2, 2);
    TGridEditBtn* edit = g->GetEditBtn();
    ASSERT_TRUE(g.Focused(edit));
    // Taken from the current settings, so the test works with a comma as well as with a point.
    const wchar_t sep = FormatSettings.DecimalSeparator;
    // The second separator and the minus behind digits are both dropped, while the digit that
    // follows is kept. With a point, "1.5.-2" becomes "1.52".
    Type(std::wstring(L"1") + sep + L"5" + sep + L"-2");
    EXPECT_EQ(edit->GetText(), String(L"1") + sep + L"52");
    // The first minus comes at the end of the text and is refused. The second one follows after
    // the caret has moved to the front, where a sign is allowed, so just one appears in the
    // result.
    Type(L"-");
    SendMessageW(edit->GetHandle(), EM_SETSEL, 0, 0);
    Type(L"-");
    EXPECT_EQ(edit->GetText(), String(L"-1") + sep + L"52");
}

TEST(GridEditButtonEditor, TheButtonAsksOnEllipsClickAndStopEditAfterClickCloses)
{
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop);
        TEditorGrid g;
        g.KindInColumn(edEditBtn);
        g->OnEllipsClick = [](TObject*, int, int, String& Value) { Value = L"picked"; };
        g->SetCells(2, 2, L"abc");
        g.Edit(2, 2);
        TGridEditBtn* edit = g->GetEditBtn();
        // Set on the editor after it has opened, so it has to be looked at when the button is
        // pressed and not earlier.
        edit->SetStopEditAfterClick(stop);
        ASSERT_TRUE(g.Focused(edit));
        // F4 presses the editor's button from the keyboard and so reaches the same handler.
        Chord({VK_F4});
        // With the setting, the handler's value goes to the cell and the editor closes. Without it
        // the value is placed in the editor, which stays open with all six characters selected,
        // ready to be typed over.
        if (stop) {
            EXPECT_FALSE(g.Shown(edit));
            EXPECT_EQ(g->GetCells(2, 2), L"picked");
        } else {
            EXPECT_TRUE(g.Shown(edit));
            EXPECT_EQ(edit->GetText(), L"picked");
            EXPECT_EQ(edit->GetSelLength(), 6);
        }
    }
}

TEST(GridEditButtonEditor, AnAlwaysVisibleButtonsPickLandsInTheCell)
{
    // Without an editor, and with another cell's editor open at the press.
    for (bool otherOpen : {false, true}) {
        SCOPED_TRACE(otherOpen);
        TEditorGrid g;
        g.KindInColumn(edEditBtn);
        g->GetControlLook()->SetDropDownAlwaysVisible(true);
        g->OnEllipsClick = [](TObject*, int, int, String& Value) { Value = L"picked"; };
        g->SetCells(2, 2, L"abc");
        // Cell (2, 4) is in the same column and so uses the same edit control. The press must
        // first finish that edit and then open the control over (2, 2), or the picked text would
        // land in the wrong cell.
        if (otherOpen)
            g.Edit(2, 4);
        const TRect cell = g->CellRect(2, 2);
        // 8 pixels inside the right edge, where the cell shows its button.
        ClickAt(g.grid, cell.right - 8, (cell.top + cell.bottom) / 2);
        Pump();
        TGridEditBtn* edit = g->GetEditBtn();
        ASSERT_TRUE(g.Shown(edit)) << "the press opens the cell's editor";
        EXPECT_EQ(edit->GetText(), L"picked");
        // Leaving the editor stores what it holds.
        const TRect away = g->CellRect(4, 5);
        ClickAt(g.grid, away.left + 6, away.top + 6);
        Pump();
        EXPECT_FALSE(g.Shown(edit));
        // Checked after the click elsewhere, since until then the picked text is in the editor.
        EXPECT_EQ(g->GetCells(2, 2), L"picked");
    }
}

TEST(GridEditButtonEditor, PasteDropsOnlyATrailingSingleLineBreak)
{
    struct Case {
        const wchar_t* clip;
        const wchar_t* text;
    };
    // One line with a break at its end, as copied from a cell or a line of text, loses the break.
    // Text of two lines keeps all of its breaks, the last one included, because there they are
    // part of the content.
    const Case cases[] = {{L"one\r\n", L"one"}, {L"one\r\ntwo\r\n", L"one\r\ntwo\r\n"}, {L"plain", L"plain"}};
    for (const Case& c : cases) {
        TEditorGrid g;
        g.KindInColumn(edEditBtn);
        g->SetCells(2, 2, L"");
        std::vector<String> before;
        g->OnClipboardBeforePasteCell = [&](TObject*, int, int, String& Value, bool&) { before.push_back(Value); };
        g.Edit(2, 2);
        ASSERT_TRUE(OpenClipboard(nullptr));
        // Emptying also makes the caller the owner of the clipboard and has to come before new
        // data is put in.
        EmptyClipboard();
        EXPECT_TRUE(GiveToClipboard(CF_UNICODETEXT, GlobalBlockOf(std::wstring(c.clip))));
        // The clipboard must be closed before the paste, as the edit opens it itself and would
        // find it taken.
        CloseClipboard();
        SendMessageW(g->GetEditBtn()->GetHandle(), WM_PASTE, 0, 0);
        EXPECT_EQ(g->GetEditBtn()->GetText(), String(c.text));
        ASSERT_EQ(before.size(), 1u);
        // The event gets the clipboard's text as it is, with the break still there; the break is
        // dropped after the application has seen it.
        EXPECT_EQ(before[0], String(c.clip));
    }
}

TEST(GridUnitEditor, ARefusedValueKeepsOneUnit)
{
    TEditorGrid g;
    g.KindInColumn(edUnitEditBtn);
    // Number and unit share the cell's text. The editor separates them when it opens, "12.5" into
    // the text and "mm" into the unit, and joins them again when it stores.
    g->SetCells(2, 2, L"12.5mm");
    bool refuse = true;
    g->OnCellValidate = [&](TObject*, int, int, String&, bool& Valid) { Valid = !refuse; };
    // The units are added before the edit opens, so that "mm" can be recognised as one when the
    // cell's text is taken apart.
    g->GetUnitEditBtn()->GetUnits()->Add(L"cm");
    g->GetUnitEditBtn()->GetUnits()->Add(L"mm");
    g.Edit(2, 2);
    TGridUnitEditBtn* edit = g->GetUnitEditBtn();
    ASSERT_TRUE(g.Focused(edit));
    EXPECT_EQ(edit->GetText(), L"12.5");
    EXPECT_EQ(edit->GetUnitID(), L"mm");
    Type(L"7");
    // This Enter joins the number with its unit for the check and is refused. The editor then has
    // to go back to the bare number, or the next Enter would add a second "mm".
    Chord({VK_RETURN});
    EXPECT_EQ(edit->GetUnitID(), L"mm");
    EXPECT_EQ(edit->GetText().find(L"mm"), String::npos);
    // The handler refers to this variable, so the next Enter is accepted without setting a new
    // handler.
    refuse = false;
    Chord({VK_RETURN});
    // The number itself is left open here; what counts is that the unit stands at the end exactly
    // once.
    EXPECT_EQ(g->GetCells(2, 2).find(L"mmmm"), String::npos);
    EXPECT_EQ(g->GetCells(2, 2).substr(g->GetCells(2, 2).size() - 2), L"mm");
}

TEST(GridCheckBoxEditor, SpaceAndAClickToggleOnceAndTheKeysEndTheEdit)
{
    struct Case {
        WORD key;
        int row;
        bool open;
    };
    // Space toggles and keeps the editor open. Down and Up end the edit and move one row, while
    // Enter, Left and Page Down end it in the same cell. The column stays 2 in every case.
    const Case cases[] = {{VK_SPACE, 2, true}, {VK_RETURN, 2, false}, {VK_DOWN, 3, false}, {VK_UP, 1, false},
                          {VK_LEFT, 2, false}, {VK_NEXT, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TEditorGrid g;
        g.KindInColumn(edCheckBox);
        g.Edit(2, 2);
        TGridCheckBox* check = g->GetGridCheckBox();
        ASSERT_TRUE(g.Focused(check));
        // The cell is empty and has to read as unchecked, so that a single toggle ends in the
        // checked state.
        EXPECT_FALSE(check->GetChecked());
        Chord({c.key});
        EXPECT_EQ(check->GetChecked(), c.key == VK_SPACE);
        EXPECT_EQ(g.Shown(check), c.open);
        EXPECT_EQ(g->GetRow(), c.row);
        EXPECT_EQ(g->GetCol(), 2);
    }
    TEditorGrid g;
    g.KindInColumn(edCheckBox);
    g.Edit(2, 2);
    TGridCheckBox* check = g->GetGridCheckBox();
    ASSERT_TRUE(g.Shown(check));
    // Press and release are sent straight to the check box's window. Together they must toggle
    // once; toggling on both would bring it back to unchecked.
    SendMessageW(check->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    SendMessageW(check->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    Pump();
    EXPECT_TRUE(check->GetChecked());
}

TEST(GridButtonEditor, SpaceTakesTheEllipsValueAndEscapeRestores)
{
    TEditorGrid g;
    g.KindInColumn(edButton);
    g->SetCells(2, 2, L"press");
    int asked = 0;
    // The counter goes into the value, so "pressed 1" below also proves that pressing and
    // releasing Space asked just once.
    g->OnEllipsClick = [&](TObject*, int, int, String& Value) { Value = L"pressed " + IntToStr(++asked); };
    g.Edit(2, 2);
    TGridButton* button = g->GetGridButton();
    ASSERT_TRUE(g.Focused(button));
    EXPECT_EQ(button->GetCaption(), L"press");
    const TRect cell = g->CellRect(2, 2);
    // The button starts one pixel left of the cell, the same offset the form-control combo has.
    EXPECT_EQ(button->GetLeft(), cell.left - 1);
    Chord({VK_SPACE});
    // Unlike with the edit button, the value goes straight into the cell while the button stays
    // open and focused.
    EXPECT_EQ(g->GetCells(2, 2), L"pressed 1");
    EXPECT_EQ(button->GetCaption(), L"pressed 1");
    EXPECT_TRUE(g.Focused(button));
    // Because the cell has already been changed, Escape has to write back the text from before the
    // edit; closing the button alone would leave "pressed 1" behind.
    Chord({VK_ESCAPE});
    EXPECT_FALSE(g.Shown(button));
    EXPECT_EQ(g->GetCells(2, 2), L"press");
    EXPECT_EQ(GetFocus(), g->GetHandle());
}
