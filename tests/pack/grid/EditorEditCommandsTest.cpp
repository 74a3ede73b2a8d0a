// The edit commands (cut, copy, paste, clear, undo) from another program or
// thread at the grid's editors while a cell is being edited: the text
// editor, each editor kind that is a window of its own, and the editors of
// the form controls inside a cell's HTML. One that carries
// values, posted, sent or sent without waiting, leaves the editor's text,
// its selection, the clipboard and the cell as they were; a well-formed
// undo from another program undoes the typing, as the platform's edit does
// for anyone.
#include "AdvGridEditors.h"
#include "EditCommands.h"
#include "GridEditorFixture.h"
#include "StdCtrls.h"
#include <gtest/gtest.h>
#include <functional>
#include <vector>

using namespace datagrid_test;

namespace {

const edit_commands::TTypedState TypedText{L"first line", L" typed", 6, 16, L"on the clipboard"};
const edit_commands::TTypedState TypedNumber{L"12", L"34", 1, 3, L"5"};

// A cell's editor of Kind, opened by F2 on a cell holding Text.
TWinControl* OpenCellEditor(TEditorGrid& G, TEditorType Kind, const String& Text)
{
    G.KindInColumn(Kind);
    G->SetCells(2, 2, Text);
    G.Edit(2, 2);
    return G->GetCellEditor();
}

// The editor of a form control of Type inside the cell's HTML, holding Text.
TWinControl* OpenFormControl(TEditorGrid& G, const String& Type, const String& Text)
{
    const String html = L"Name: <CONTROL TYPE=\"" + Type + L"\" ID=\"c1\" VALUE=\"" + Text + L"\" WIDTH=\"120\">";
    G->SetCells(2, 2, html);
    const TRect cell = G->CellRect(2, 2);
    G->ShowCellFormControl(html, Type, 2, 2, 2, TRect(cell.left + 4, cell.top, cell.left + 124, cell.top + 22), Text,
                           L"c1");
    PumpEditors();
    if (Type == L"COMBO")
        return G->GetControlCombo();
    return G->GetControlEdit();
}

struct TEditorCase {
    const char* Name;
    std::function<TWinControl*(TEditorGrid&, const String& Text)> Open;
    // The editor's text, the typing, the selection and the clipboard.
    edit_commands::TTypedState Typed;
    // The editor's text once typed.
    const wchar_t* TypedText;
};

auto CellEditor(TEditorType Kind)
{
    return [Kind](TEditorGrid& G, const String& Text) { return OpenCellEditor(G, Kind, Text); };
}

auto FormControl(const wchar_t* Type)
{
    return [Type](TEditorGrid& G, const String& Text) { return OpenFormControl(G, Type, Text); };
}

const TEditorCase EditorCases[] = {
    {"text editor", CellEditor(edNormal), TypedText, L"first line typed"},
    {"spin editor", CellEditor(edSpinEdit), TypedNumber, L"1234"},
    {"editable combo", CellEditor(edComboEdit), TypedText, L"first line typed"},
    {"edit with button", CellEditor(edEditBtn), TypedText, L"first line typed"},
    {"unit edit with button", CellEditor(edUnitEditBtn), TypedNumber, L"1234"},
    {"rich editor", CellEditor(edRichEdit), TypedText, L"first line typed"},
    {"memo drop-down", CellEditor(edMemoDropDown), TypedText, L"first line typed"},
    {"calculator drop-down", CellEditor(edCalculatorDropDown), TypedNumber, L"1234"},
    {"form control's edit", FormControl(L"EDIT"), TypedText, L"first line typed"},
    {"form control's combo", FormControl(L"COMBO"), TypedText, L"first line typed"},
};

// The window the user types into: a combo box's inner edit, else the editor.
HWND TypedWindow(TWinControl* Editor)
{
    if (auto* combo = dynamic_cast<TCustomComboBox*>(Editor))
        return combo->EditHandle();
    return Editor->GetHandle();
}

using testing_support::WindowText;

} // namespace

TEST(GridEditorEditCommands, NoEditorFollowsAnEditCommandThatCarriesValues)
{
    for (const TEditorCase& c : EditorCases) {
        SCOPED_TRACE(c.Name);
        TEditorGrid g(160);
        TWinControl* editor = c.Open(g, c.Typed.Text);
        const auto editing = [&] { return g->IsEditing() || g->IsFormControlEditing(); };
        ASSERT_TRUE(g.Shown(editor));
        ASSERT_TRUE(g.Focused(editor));
        const HWND wnd = TypedWindow(editor);
        ASSERT_TRUE(wnd);
        const auto typeAndSelect = [&] {
            edit_commands::Type(wnd, c.Typed);
            PumpEditors();
        };
        typeAndSelect();
        ASSERT_EQ(WindowText(wnd), c.TypedText);
        const auto selected = std::make_pair(c.Typed.SelStart, c.Typed.SelEnd);
        ASSERT_EQ(edit_commands::Selection(wnd), selected);
        // The drop-down editors write the cell as the text changes.
        const String cell = g->GetCells(2, 2);
        // A combo box hands the commands on to its edit.
        std::vector<HWND> targets = {wnd};
        if (wnd != editor->GetHandle())
            targets.push_back(editor->GetHandle());
        for (const HWND target : targets) {
            SCOPED_TRACE(target == wnd ? "at the edit" : "at the combo box");
            edit_commands::ExpectNoCommandWithValuesFollowed(target, typeAndSelect, PumpEditors, [&] {
                EXPECT_TRUE(editing());
                EXPECT_EQ(WindowText(wnd), c.TypedText);
                EXPECT_EQ(edit_commands::Selection(wnd), selected);
                EXPECT_EQ(Clipboard()->GetAsText(), c.Typed.Clip);
                EXPECT_EQ(g->GetCells(2, 2), cell);
            });
        }
        typeAndSelect();
        EXPECT_TRUE(foreign_senders::TryFromAnotherProcess(foreign_senders::hwPost, wnd, {WM_UNDO}, 0, 0));
        PumpEditors();
        EXPECT_EQ(WindowText(wnd), c.Typed.Text);
        EXPECT_TRUE(editing());
    }
}
