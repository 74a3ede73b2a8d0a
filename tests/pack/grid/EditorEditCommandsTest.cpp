// The edit commands (cut, copy, paste, clear, undo) from another program or
// thread at the grid's editors while a cell is being edited: the text
// editor and each editor kind that is a window of its own. One that carries
// values, posted, sent or sent without waiting, leaves the editor's text,
// its selection, the clipboard and the cell as they were; a well-formed
// undo from another program undoes the typing, as the platform's edit does
// for anyone.
#include "AdvGridEditors.h"
#include "EditCommands.h"
#include "GridEditorFixture.h"
#include "StdCtrls.h"
#include <gtest/gtest.h>
#include <vector>

using namespace datagrid_test;

namespace {

struct TEditorCase {
    const char* Name;
    TEditorType Kind;
    // The cell's text, the typing, the selection and the clipboard.
    edit_commands::TTypedState Typed;
    // The editor's text once typed, and after an undo.
    const wchar_t* TypedText;
    const wchar_t* UndoneText;
};

const TEditorCase EditorCases[] = {
    {"text editor", edNormal, {L"first line", L" typed", 6, 16, L"on the clipboard"}, L"first line typed",
     L"first line"},
    {"spin editor", edSpinEdit, {L"12", L"34", 1, 3, L"5"}, L"1234", L"12"},
    {"editable combo's edit", edComboEdit, {L"first line", L" typed", 6, 16, L"on the clipboard"},
     L"first line typed", L"first line"},
    {"edit with button", edEditBtn, {L"first line", L" typed", 6, 16, L"on the clipboard"}, L"first line typed",
     L"first line"},
    {"unit edit with button", edUnitEditBtn, {L"12", L"34", 1, 3, L"5"}, L"1234", L"12"},
    {"rich editor", edRichEdit, {L"first line", L" typed", 6, 16, L"on the clipboard"}, L"first line typed",
     L"first line"},
    {"memo drop-down's edit", edMemoDropDown, {L"first line", L" typed", 6, 16, L"on the clipboard"},
     L"first line typed", L"first line"},
    {"calculator drop-down's edit", edCalculatorDropDown, {L"12", L"34", 1, 3, L"5"}, L"1234", L"12"},
};

// The window the user types into: a combo box's inner edit, else the editor.
HWND TypedWindow(TWinControl* Editor)
{
    if (auto* combo = dynamic_cast<TCustomComboBox*>(Editor))
        return combo->EditHandle();
    return Editor->GetHandle();
}

String WindowText(HWND Wnd)
{
    String text(static_cast<size_t>(GetWindowTextLengthW(Wnd)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(Wnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

} // namespace

TEST(GridEditorEditCommands, NoEditorFollowsAnEditCommandThatCarriesValues)
{
    for (const TEditorCase& c : EditorCases) {
        SCOPED_TRACE(c.Name);
        TEditorGrid g(160);
        g.KindInColumn(c.Kind);
        g->SetCells(2, 2, c.Typed.Text);
        g.Edit(2, 2);
        TWinControl* editor = g->GetCellEditor();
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
                EXPECT_TRUE(g->IsEditing());
                EXPECT_EQ(WindowText(wnd), c.TypedText);
                EXPECT_EQ(edit_commands::Selection(wnd), selected);
                EXPECT_EQ(Clipboard()->GetAsText(), c.Typed.Clip);
                EXPECT_EQ(g->GetCells(2, 2), cell);
            });
        }
        typeAndSelect();
        EXPECT_TRUE(foreign_senders::TryFromAnotherProcess(foreign_senders::hwPost, wnd, {WM_UNDO}, 0, 0));
        PumpEditors();
        EXPECT_EQ(WindowText(wnd), c.UndoneText);
        EXPECT_TRUE(g->IsEditing());
    }
}
