// In-place editing on a shown grid through real input: the order of the
// events when an edit ends by Enter, the text editor's filters by editor
// kind for typed and pasted text (the real clipboard), lookup completion,
// Escape, the multi-line keys, the cursor walk, where the editor's window
// and text rectangle go, what happens when another window takes the
// focus from it, and the input method's mode while the editor has it.
#include "AdvGridEditing.h"
#include "AdvGridEditors.h"
#include "AdvGridOverlays.h"
#include "AdvUtil.h"
#include "AsgCombo.h"
#include "DataGridSupport.h"
#include "GdiHandles.h"
#include "GlobalBlocks.h"
#include "GridKeyInput.h"
#include "StdCtrls.h"
#include "TestSupport.h"
#include "UniqueHandle.h"
#include <gtest/gtest.h>
#include <imm.h>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace datagrid_test;

namespace {

void Pump()
{
    // Handlers post further messages while the queue is being emptied, the edit done event among
    // them, so several rounds are run and not just one.
    for (int i = 0; i < 4; ++i)
        Application->ProcessMessages();
}

// Tells which keys need the extended flag. Without it their scan codes are those of the numeric
// keypad, and with Num Lock on Windows then takes Shift back around such a key, so a Shift+Insert
// would not arrive as one.
bool IsExtended(WORD vk)
{
    return vk == VK_HOME || vk == VK_END || vk == VK_PRIOR || vk == VK_NEXT || vk == VK_LEFT || vk == VK_RIGHT ||
           vk == VK_UP || vk == VK_DOWN || vk == VK_INSERT || vk == VK_DELETE;
}

// Keys pressed in order and released in reverse, as real input.
void Chord(std::initializer_list<WORD> Keys)
{
    // All events go out in one SendInput call, so no other input can slip in between. Ctrl and V
    // become Ctrl down, V down, V up, Ctrl up. The system delivers them to the window with the
    // focus in the foreground, so the test's form has to be in front before this is called.
    std::vector<INPUT> inputs;
    auto key = [&](WORD vk, bool up) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        in.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (IsExtended(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
        inputs.push_back(in);
    };
    for (WORD k : Keys)
        key(k, false);
    for (auto it = std::rbegin(Keys); it != std::rend(Keys); ++it)
        key(*it, true);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    Pump();
}

// Characters typed as the keyboard sends them.
void Type(const std::wstring& Text)
{
    // Each UTF-16 unit is sent and pumped by itself, so the filters, the completion and the auto
    // advance have run before the next character arrives. A later character can therefore land in
    // another cell's editor if an earlier one ended the edit.
    for (wchar_t ch : Text) {
        INPUT in[2]{};
        for (int i = 0; i < 2; ++i) {
            in[i].type = INPUT_KEYBOARD;
            // With KEYEVENTF_UNICODE the scan field carries the character itself and the virtual
            // key stays 0, so the text does not depend on the keyboard layout. Index 0 is the
            // press and index 1 the release.
            in[i].ki.wScan = ch;
            in[i].ki.dwFlags = KEYEVENTF_UNICODE | (i ? KEYEVENTF_KEYUP : 0);
        }
        SendInput(2, in, sizeof(INPUT));
        Pump();
    }
}

// Replaces whatever the clipboard holds. The assertion returns from this helper alone: if the
// clipboard cannot be opened, the failure is recorded, the old contents stay and the calling test
// goes on.
void PutOnClipboard(const std::wstring& Text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // This is an expectation and not an assertion so that CloseClipboard runs even on a failure; a
    // clipboard left open would be shut to other programs and to the grid's own copy and paste.
    EXPECT_TRUE(GiveToClipboard(CF_UNICODETEXT, GlobalBlockOf(Text)));
    CloseClipboard();
}

// A shown editing grid with the focus, 6 x 12, one fixed row and column.
struct TEditGrid : TShownGrid<> {
    // Editing is switched on first, then the form is brought to the foreground and the grid takes
    // the focus, since SendInput reaches nothing else. The pump lets the messages of showing and
    // activating pass before a test sends its first key.
    explicit TEditGrid(int cols = 6, int rows = 12) : TShownGrid<>(cols, rows)
    {
        grid->SetOptions(grid->GetOptions() + goEditing);
        SetForegroundWindow(form->Handle());
        grid->SetFocus();
        Pump();
    }
    // Opens the current cell's editor by F2; with Replace what is typed
    // replaces the text, else the caret stands at its end.
    void Edit(int col, int row, bool Replace = true)
    {
        // The cell becomes current before the grid takes the focus back, which it may have lost to
        // an editor or another control. F2 is then a real key press and opens whatever editor the
        // cell calls for.
        grid->FocusCell(col, row);
        grid->SetFocus();
        Pump();
        Chord({VK_F2});
        // Marking from 0 to -1 selects the whole text, so the first typed character replaces it.
        // With an edit link or a special editor the text editor is not shown, and the message is
        // skipped.
        if (Replace && EditorShown())
            SendMessageW(EditorWindow(), EM_SETSEL, 0, -1);
    }
    // Gives null until the grid has made its text editor.
    HWND EditorWindow() const { return grid->InplaceEditor() ? grid->InplaceEditor()->GetHandle() : nullptr; }
    // The editor must exist already; tests call this after EditorShown has held or after typing
    // into it.
    String EditorText() const { return grid->InplaceEditor()->GetText(); }
    bool EditorShown() const
    {
        // The order of the conditions matters: the window is asked for only when there is an
        // editor and it already has a handle. Being made is not enough, since the editor is kept
        // and hidden between edits.
        return grid->InplaceEditor() && grid->InplaceEditor()->HandleAllocated() && IsWindowVisible(EditorWindow());
    }
};

// The events of an ending edit, recorded by name.
struct TEventLog {
    std::vector<std::string> names;
    // The handlers hold a pointer to this log, so it must not be moved or copied afterwards. A
    // second call replaces them, and that is how a test turns an accepting log into a refusing one
    // halfway. With refuse set, the validation is recorded and then answered with no.
    void Attach(TAdvStringGrid* g, bool refuse = false)
    {
        g->OnCellValidate = [this, refuse](TObject*, int, int, String&, bool& Valid) {
            names.push_back("validate");
            Valid = !refuse;
        };
        g->OnCellsChanged = [this](TObject*, const TRect&) { names.push_back("cells changed"); };
        g->OnEditingDone = [this](TObject*) { names.push_back("editing done"); };
        g->OnAutoAdvance = [this](TObject*, int, int, int&, int&, bool&) { names.push_back("auto advance"); };
        g->OnCellChanging = [this](TObject*, int, int, int, int, bool&) { names.push_back("cell changing"); };
        g->OnColChanging = [this](TObject*, int, int, bool&) { names.push_back("col changing"); };
        g->OnEditCellDone = [this](TObject*, int, int) { names.push_back("edit cell done"); };
    }
};

// An application's editor: a plain edit that hands its keys to the link.
class TTestLink : public TEditLink {
public:
    using TEditLink::TEditLink;
    TEdit* edit = nullptr;
    // Keeps the parent passed to the latest CreateEditor, so a test can tell an editor placed in
    // the grid from one placed in the pop-up form.
    TWinControl* parentGiven = nullptr;
    void CreateEditor(TWinControl* AParent) override
    {
        parentGiven = AParent;
        // The edit is made on the first call, owned by that parent, and reused afterwards; a later
        // call just moves it to the parent given. Tests rely on its address and its window staying
        // the same from one cell to the next.
        if (!edit) {
            edit = New<TEdit>(AParent);
            // Forwarding the key to the link is what lets Enter, Escape and the walking keys end
            // the edit. Without it they would stay in the control.
            edit->OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { EditKeyDown(Sender, Key, Shift); };
        }
        edit->SetParent(AParent);
    }
    TWinControl* GetEditControl() override { return edit; }
    // An empty string stands in until CreateEditor has made the control.
    String GetEditorValue() override { return edit ? edit->GetText() : String(); }
    void SetEditorValue(const String& s) override
    {
        if (edit)
            edit->SetText(s);
    }
};

// --- the order of the events --------------------------------------------------------------

TEST(InplaceEditing, EnterInTheTextEditorEndsTheEditInOrder)
{
    TEditGrid g;
    g->GetNavigation()->SetAdvanceOnEnter(true);
    // With this on, the advance would open the editor of the next cell and the last check, that
    // none is shown, could not hold.
    g->GetNavigation()->SetAdvanceAutoEdit(false);
    TEventLog log;
    // The log is attached before the cell is focused, so the list compared below also covers the
    // move to the cell and the opening of its editor: neither may add an event.
    log.Attach(g.grid);
    g.Edit(2, 3);
    ASSERT_TRUE(g.EditorShown());
    Type(L"x");
    Chord({VK_RETURN});
    Pump();
    // The last name comes from a posted message and arrives once the queue has been pumped. The
    // move to column 3 changes the column but not the row, so there is a column event and no row
    // event to expect.
    const std::vector<std::string> expected{"validate",      "cells changed", "editing done",  "auto advance",
                                            "cell changing", "col changing",  "edit cell done"};
    EXPECT_EQ(log.names, expected);
    EXPECT_EQ(g->GetCells(2, 3), L"x");
    EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), TPoint(3, 3));
    EXPECT_FALSE(g.EditorShown());
}

// Every road by which the text editor hands Enter to the grid ends the edit
// as the Enter key does: one validation, then the cell, the editing done and
// the advance.
TEST(InplaceEditing, EveryRoadOfEnterEndsTheEditInOrder)
{
    struct Road {
        const char* name;
        std::function<void(TEditGrid&)> setup;   // the editor then opens on (2, 3) holding "abc"
        std::function<void()> act;
        std::wstring stored;
    };
    // Every road must end on the same seven events. The third one types the fourth character where
    // four are allowed. The fourth starts from 1234, deletes the last digit and types 5, which
    // fills the four places of the mask again and gives 1235.
    const Road roads[] = {
        {"the Enter key", [](TEditGrid&) {},
         [] {
             Type(L"d");
             Chord({VK_RETURN});
         },
         L"abcd"},
        {"Ctrl+Enter with line feed on Enter", [](TEditGrid& g) {
             g->SetMultilineCells(true);
             g->SetRowHeights(3, 60);
             g->GetNavigation()->SetLineFeedOnEnter(true);
             g->GetNavigation()->SetAllowCtrlEnter(true);
         },
         [] {
             Type(L"d");
             Chord({VK_CONTROL, VK_RETURN});
         },
         L"abcd"},
        {"the text reaching the edit length", [](TEditGrid& g) {
             g->SetMaxEditLength(4);
             g->GetNavigation()->SetAdvanceAuto(true);
         },
         [] { Type(L"d"); }, L"abcd"},
        {"a typed character filling the mask", [](TEditGrid& g) {
             g->OnGetEditMask = [](TObject*, int, int, String& Value) { Value = L"0000;0;_"; };
             g->GetNavigation()->SetAdvanceAuto(true);
             g->SetCells(2, 3, L"1234");
         },
         [] {
             Chord({VK_END});
             Chord({VK_BACK});
             Type(L"5");
         },
         L"1235"},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        TEditGrid g;
        // The caret then stands behind the text when the editor opens, so the typed d is appended
        // to abc and does not replace it.
        g->GetNavigation()->SetEditSelectAll(false);
        g->GetNavigation()->SetAdvanceOnEnter(true);
        g->GetNavigation()->SetAdvanceAutoEdit(false);
        // Validation runs again even on an unchanged text: a second run shows.
        g->SetAlwaysValidate(true);
        g->SetCells(2, 3, L"abc");
        // The setup runs after the cell got its text, so a road can put in a text of its own, as
        // the mask road does with 1234. The log is attached after it and sees none of these
        // changes.
        road.setup(g);
        TEventLog log;
        log.Attach(g.grid);
        g.Edit(2, 3, false);
        ASSERT_TRUE(g.EditorShown());
        road.act();
        Pump();
        const std::vector<std::string> expected{"validate",      "cells changed", "editing done",  "auto advance",
                                                "cell changing", "col changing",  "edit cell done"};
        EXPECT_EQ(log.names, expected);
        EXPECT_EQ(g->GetCells(2, 3), road.stored);
        EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), TPoint(3, 3));
        EXPECT_FALSE(g.EditorShown());
    }
}

TEST(InplaceEditing, ARefusingValidationStopsWithTheEditorOpen)
{
    TEditGrid g;
    g->GetNavigation()->SetAdvanceOnEnter(true);
    TEventLog log;
    // The log refuses here, and the list must stop at the validation: no change event, no editing
    // done, no advance. The typed text stays in the editor for the user to correct while the cell
    // keeps its old one.
    log.Attach(g.grid, true);
    g.Edit(2, 3);
    Type(L"bad");
    Chord({VK_RETURN});
    Pump();
    EXPECT_EQ(log.names, std::vector<std::string>{"validate"});
    EXPECT_TRUE(g.EditorShown());
    EXPECT_EQ(g.EditorText(), L"bad");
    EXPECT_EQ(g->GetCells(2, 3), CellName(2, 3));
    EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), TPoint(2, 3));
}

TEST(InplaceEditing, AdvanceAutoEditOpensTheNextCellsEditor)
{
    TEditGrid g;
    g->GetNavigation()->SetAdvanceOnEnter(true);
    g->GetNavigation()->SetAdvanceAutoEdit(true);
    g.Edit(1, 2);
    Type(L"7");
    Chord({VK_RETURN});
    Pump();
    EXPECT_EQ(g->GetCells(1, 2), L"7");
    EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), TPoint(2, 2));
    // The advance has moved to (2, 2) and opened an editor there with the focus, so the user can
    // go on typing without another key.
    EXPECT_TRUE(g.EditorShown());
    EXPECT_EQ(GetFocus(), g.EditorWindow());
}

TEST(InplaceEditing, EnterInAnEditLinkEndsTheEditInOrder)
{
    TEditGrid g;
    g->GetNavigation()->SetAdvanceOnEnter(true);
    g->GetNavigation()->SetAdvanceAutoEdit(false);
    // The link has no owner; the TOwned frees it at the end of the test. Since it is declared
    // after the grid it goes first, which is why the grid's link is set back to null before the
    // test returns.
    TOwned<TTestLink> link(New<TTestLink>(nullptr));
    g->SetEditLink(link.get());
    g->SetDefaultEditor(edCustom);
    TEventLog log;
    log.Attach(g.grid);
    g.Edit(2, 3);
    // The control exists only after the first edit has called CreateEditor. With the default edit
    // style the parent given is the grid itself, and the control is loaded with the cell's text.
    ASSERT_NE(link->edit, nullptr);
    EXPECT_EQ(link->parentGiven, g.grid);
    EXPECT_EQ(GetFocus(), link->edit->GetHandle());
    EXPECT_EQ(link->edit->GetText(), CellName(2, 3));
    link->edit->SetText(L"linked");
    Chord({VK_RETURN});
    Pump();
    const std::vector<std::string> expected{"validate",      "cells changed", "editing done",  "auto advance",
                                            "cell changing", "col changing",  "edit cell done"};
    EXPECT_EQ(log.names, expected);
    EXPECT_EQ(g->GetCells(2, 3), L"linked");
    EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), TPoint(3, 3));
    // The control is hidden, not destroyed; the second half of the test opens the same one again.
    EXPECT_FALSE(IsWindowVisible(link->edit->GetHandle()));

    // A refusal keeps the control open on its cell.
    log.names.clear();
    // Attaching again swaps in a refusing validation. Cell (3, 3) is already current after the
    // advance, so editing it adds no changing event to the cleared list.
    log.Attach(g.grid, true);
    g.Edit(3, 3);
    link->edit->SetText(L"refused");
    Chord({VK_RETURN});
    Pump();
    EXPECT_EQ(log.names, std::vector<std::string>{"validate"});
    EXPECT_TRUE(IsWindowVisible(link->edit->GetHandle()));
    EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), TPoint(3, 3));
    g->SetEditLink(nullptr);
}

// Enter in a special editor ends the edit in the same order as in the text
// editor: the value validated and written, the editor hidden with the
// editing done, the advance, the edit done posted last.
TEST(InplaceEditing, EnterInASpecialEditorEndsTheEditInOrder)
{
    struct Kind {
        const char* name;
        TEditorType kind;
        const wchar_t* cell;
        std::function<void()> change;  // changes the value in the open editor
        const wchar_t* stored;
    };
    // Each row holds the smallest change its editor takes: a typed letter for the combo and the
    // edit button, the Up key that takes the spin editor from 5 to 6, and End before the letter in
    // the memo, so that the c lands behind ab.
    const Kind kinds[] = {
        {"combo", edComboEdit, L"ab", [] { Type(L"c"); }, L"abc"},
        {"edit button", edEditBtn, L"ab", [] { Type(L"c"); }, L"abc"},
        {"spin", edSpinEdit, L"5", [] { Chord({VK_UP}); }, L"6"},
        {"memo drop-down", edMemoDropDown, L"ab", [] { Chord({VK_END}); Type(L"c"); }, L"abc"},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        TEditGrid g;
        g->GetNavigation()->SetAdvanceOnEnter(true);
        g->GetNavigation()->SetAdvanceAutoEdit(false);
        g->GetNavigation()->SetEditSelectAll(false);
        g->SetDefaultEditor(k.kind);
        g->SetCells(2, 3, k.cell);
        TEventLog log;
        log.Attach(g.grid);
        g->FocusCell(2, 3);
        g->SetFocus();
        Pump();
        Chord({VK_F2});
        // This is the special editor's control, not the text editor. A null here would mean that
        // F2 opened nothing and that the keys below would go to the grid.
        ASSERT_NE(g->GetCellEditorControl(), nullptr);
        k.change();
        Chord({VK_RETURN});
        Pump();
        const std::vector<std::string> expected{"validate",      "cells changed", "editing done",  "auto advance",
                                                "cell changing", "col changing",  "edit cell done"};
        EXPECT_EQ(log.names, expected);
        EXPECT_EQ(g->GetCells(2, 3), k.stored);
        EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), TPoint(3, 3));
    }
}

// --- the text editor's filters ------------------------------------------------------------

struct KindCase {
    const char* name;
    TEditorType kind;
    // The cell's text before the edit; the editor opens with it and the caret behind it.
    std::wstring start;
    bool home;            // the caret goes to the start first
    std::wstring input;   // typed, or pasted when paste is set
    bool paste;
    int limit;            // MaxEditLength
    // The whole text of the editor after the input, not just what the input added.
    std::wstring expected;
};

TEST(InplaceEditing, TypedAndPastedInputByKind)
{
    // Both separators are taken from the running system's settings, so the float cases hold
    // whether the decimal separator is a point or a comma.
    const std::wstring dec(1, GetDecimalSeparatorChar());
    const std::wstring thou(1, GetThousandSeparatorChar());
    // 40,000 lies above the 32,767 characters that an edit control takes by default, so the limit
    // cases also show that a larger limit reaches the window. One text is exactly full, the other
    // has room for a single character.
    const std::wstring full(40000, L'a');
    const std::wstring almost(39999, L'a');
    // Typed text is filtered character by character: a2 behind 1 loses the a and gives 12. Pasted
    // text with a character outside the set is refused as a whole: 1a pasted into the valid
    // characters editor leaves it empty, although 1 alone would pass. Line breaks are the
    // exception and are dropped from the paste, so that 12 with a line break gives 12.
    const KindCase cases[] = {
        {"numeric: a minus at the start", edNumeric, L"12", true, L"-", false, 0, L"-12"},
        {"numeric: no second minus", edNumeric, L"-12", false, L"-", false, 0, L"-12"},
        {"numeric: no minus behind a digit", edNumeric, L"12", false, L"-", false, 0, L"12"},
        {"numeric: no letters", edNumeric, L"1", false, L"a2", false, 0, L"12"},
        {"positive numeric: no minus", edPositiveNumeric, L"5", true, L"-", false, 0, L"5"},
        {"positive numeric: no pasted minus", edPositiveNumeric, L"", false, L"-5", true, 0, L""},
        {"float: no second decimal separator", edFloat, L"1" + dec + L"5", false, dec, false, 0, L"1" + dec + L"5"},
        {"float: no thousand separator", edFloat, L"1", false, thou + L"2", false, 0, L"12"},
        {"positive float: no minus", edPositiveFloat, L"2", true, L"-", false, 0, L"2"},
        {"upper case", edUpperCase, L"", false, L"abc", false, 0, L"ABC"},
        {"lower case", edLowerCase, L"AB", false, L"CD", false, 0, L"ABcd"},
        {"capital", edCapital, L"", false, L"xy", false, 0, L"XY"},
        {"mixed case", edMixedCase, L"", false, L"mcdonald", false, 0, L"McDonald"},
        {"valid characters typed from the set", edValidChars, L"", false, L"1a2", false, 0, L"12"},
        {"valid characters pasted from the set", edValidChars, L"", false, L"12", true, 0, L"12"},
        {"valid characters: a pasted letter refuses all", edValidChars, L"", false, L"1a", true, 0, L""},
        {"numeric: pasted letters change nothing", edNumeric, L"1", false, L"abc", true, 0, L"1"},
        {"pasted line break goes", edNormal, L"", false, L"12\r\n", true, 0, L"12"},
        {"pasted wide text", edNormal, L"", false, L"\u0416\u0443\u043A", true, 0, L"\u0416\u0443\u043A"},
        {"limit 3: typing in a full editor", edNormal, L"abc", false, L"d", false, 3, L"abc"},
        {"limit 3: pasting in a full editor", edNormal, L"abc", false, L"d", true, 3, L"abc"},
        {"limit 40,000 holds when full", edNormal, full, false, L"b", false, 40000, full},
        {"limit 40,000 takes the last character", edNormal, almost, false, L"b", false, 40000, almost + L"b"},
    };
    // Each paste by both its keys.
    for (const KindCase& c : cases) {
        for (const bool shiftInsert : {false, true}) {
            // Shift+Insert means nothing for typed input, so those cases run once and the paste
            // cases twice.
            if (shiftInsert && !c.paste)
                continue;
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(shiftInsert ? "Shift+Insert" : "");
            TEditGrid g;
            g->SetDefaultEditor(c.kind);
            g->SetValidCharSet(L"0123456789");
            g->SetMaxEditLength(c.limit);
            // Wrapping re-measures the rest of a line for each break it finds:
            // a 40,000-character word would take minutes under the test platform.
            g->SetWordWrap(false);
            g->GetNavigation()->SetEditSelectAll(false);
            g->SetCells(2, 2, c.start);
            // Collects the text passed to the after-paste event. In the numeric case that starts
            // with 1 and pastes letters the event must carry 1, so it reports the editor's whole
            // text and comes even when the paste changed nothing.
            std::vector<String> afterPaste;
            g->OnClipboardAfterPasteCell = [&](TObject*, int, int, const String& v) { afterPaste.push_back(v); };
            g.Edit(2, 2, false);
            ASSERT_TRUE(g.EditorShown());
            if (c.home)
                Chord({VK_HOME});
            if (c.paste) {
                PutOnClipboard(c.input);
                if (shiftInsert)
                    Chord({VK_SHIFT, VK_INSERT});
                else
                    Chord({VK_CONTROL, 'V'});
            } else {
                Type(c.input);
            }
            EXPECT_EQ(g.EditorText(), c.expected);
            // The cases with a length limit are left out here and checked by the editor's text
            // alone. For the others one paste must raise exactly one event.
            if (c.paste && c.limit == 0) {
                ASSERT_EQ(afterPaste.size(), 1u);
                EXPECT_EQ(afterPaste[0], c.expected);
            }
        }
    }
}

// A length set while the editor is open holds for what is typed next.
TEST(InplaceEditing, MaxEditLengthReachesAnOpenEditor)
{
    TEditGrid g;
    g->SetCells(2, 2, L"ab");
    g.Edit(2, 2, false);
    ASSERT_TRUE(g.EditorShown());
    // The limit is set with ab already in the open editor: c and d still fit, e and f are refused.
    // The editor stays open on reaching the limit because AdvanceAuto is not set here.
    g->SetMaxEditLength(4);
    Type(L"cdef");
    EXPECT_EQ(g.EditorText(), L"abcd");
    g->SetMaxEditLength(0);
    Type(L"e");
    EXPECT_EQ(g.EditorText(), L"abcde") << "0 is no limit";
    Chord({VK_ESCAPE});
}

// The editor is made once and kept: a change of WordWrap reaches it whether
// it is closed or open, and what is typed then wraps or runs on as set.
TEST(InplaceEditing, WordWrapReachesAnEditorAlreadyMade)
{
    struct Case {
        const char* name;
        bool wrapFirst;
        bool wrapThen;
        bool whileOpen;
    };
    const Case cases[] = {
        {"turned off while closed", true, false, false},
        {"turned on while closed", false, true, false},
        {"turned off while open", true, false, true},
        {"turned on while open", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEditGrid g;
        // 60 pixels are too few for the six words typed below, so wrapping has to break them and
        // the line count can tell the two settings apart.
        g->SetColWidths(2, 60);
        g->SetWordWrap(c.wrapFirst);
        g.Edit(2, 2);
        ASSERT_TRUE(g.EditorShown());
        // The first edit has made the editor. In the closed cases it is ended before the switch
        // and opened again after it; in the open cases the switch hits the editor while it is
        // shown.
        if (!c.whileOpen) {
            Chord({VK_ESCAPE});
            ASSERT_FALSE(g.EditorShown());
        }
        g->SetWordWrap(c.wrapThen);
        if (!c.whileOpen)
            g.Edit(2, 2);
        ASSERT_TRUE(g.EditorShown());
        // Edit has selected the cell's old text, and the typing must replace it even when the
        // switch came in between. The text itself is the same with and without wrapping: breaks
        // made by wrapping are not part of it.
        Type(L"one two three four five six");
        EXPECT_EQ(g.EditorText(), L"one two three four five six");
        // In a multi-line edit this counts the lines as shown, wrapped ones included, so running
        // on means exactly one.
        const LRESULT lines = SendMessageW(g.EditorWindow(), EM_GETLINECOUNT, 0, 0);
        if (c.wrapThen)
            EXPECT_GT(lines, 1);
        else
            EXPECT_EQ(lines, 1);
        Chord({VK_ESCAPE});
    }
}

TEST(InplaceEditing, LookupCompletesFromTheFirstMatchingItem)
{
    TEditGrid g;
    g->SetLookup(true);
    g->GetLookupItems()->Add(L"Apple");
    g->GetLookupItems()->Add(L"Apricot");
    g->SetCells(2, 2, L"");
    g.Edit(2, 2);
    Type(L"ap");
    // The typed ap is kept in its own case and completed with the rest of Apple, which gives
    // apple. Apricot matches as well but comes later in the list. The completed part, characters 2
    // to 5, is selected, so the next typed letter overwrites it.
    EXPECT_EQ(g.EditorText(), L"apple");
    DWORD start = 0, end = 0;
    SendMessageW(g.EditorWindow(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(end, 5u);
    // After Backspace nothing completes until another key.
    Chord({VK_BACK});
    EXPECT_EQ(g.EditorText(), L"ap");
}

TEST(InplaceEditing, ImeModeTakesEffectWhenTheEditorTakesTheFocus)
{
    TEditGrid g;
    g.Edit(2, 2, false);
    ASSERT_TRUE(g.EditorShown());
    // The grid keeps one text editor, so a mode or name set on it between edits holds for the
    // edits that follow, also in other cells.
    auto* editor = static_cast<TAdvInplaceEdit*>(g->InplaceEditor());
    EXPECT_EQ(editor->GetImeMode(), imDontCare);
    const auto hasContext = [&] {
        const TImeContext ime(g.EditorWindow());
        return ime.Get() != nullptr;
    };
    // This has to hold first: on a system whose windows have no input context the later check for
    // its absence would prove nothing.
    ASSERT_TRUE(hasContext()) << "the window has the thread's input context";
    Chord({VK_ESCAPE});
    // The mode is changed while the editor is closed. It shows at the next edit, when the editor
    // takes the focus, and setting it back to imDontCare must return the context in the same way.
    editor->SetImeMode(imDisable);
    editor->SetImeName(L"no such input method");
    g.Edit(2, 3, false);
    ASSERT_TRUE(g.EditorShown());
    EXPECT_FALSE(hasContext()) << "no input method for this editor";
    Chord({VK_ESCAPE});
    editor->SetImeMode(imDontCare);
    g.Edit(2, 4, false);
    EXPECT_TRUE(hasContext());
    Chord({VK_ESCAPE});
}

TEST(InplaceEditing, EscapeGivesBackTheTextTheCellHadAndEnds)
{
    TEditGrid g;
    g.Edit(3, 4);
    Type(L"typed");
    EXPECT_EQ(g.EditorText(), L"typed");
    Chord({VK_ESCAPE});
    EXPECT_FALSE(g.EditorShown());
    EXPECT_EQ(g->GetCells(3, 4), CellName(3, 4));
}

TEST(InplaceEditing, UpAndDownMoveInsideMultiLineTextFirst)
{
    TEditGrid g;
    g->SetMultilineCells(true);
    // The row is made high enough to show both lines of the text.
    g->SetRowHeights(4, 60);
    g->SetCells(2, 4, L"one\r\ntwo");
    g->GetNavigation()->SetEditSelectAll(false);
    g.Edit(2, 4, false);
    // The caret stands at the end, on the second line: Up moves it only.
    Chord({VK_UP});
    EXPECT_TRUE(g.EditorShown());
    EXPECT_EQ(g->GetRow(), 4);
    EXPECT_EQ(SendMessageW(g.EditorWindow(), EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 0);
    // Up on the first line validates and leaves the cell.
    int validated = 0;
    // The counter is attached after the first Up, so it counts what the second one causes. Leaving
    // by the arrow key has to validate once, as Enter would.
    g->OnCellValidate = [&](TObject*, int, int, String&, bool&) { ++validated; };
    Type(L"x");
    Chord({VK_UP});
    EXPECT_EQ(g->GetRow(), 3);
    EXPECT_EQ(validated, 1);
}

TEST(InplaceEditing, TheCursorWalksOutOfTheEditorAtTheEnds)
{
    TEditGrid g;
    g->GetNavigation()->SetCursorWalkEditor(true);
    // Walking depends on the caret position. With the whole text selected on opening there would
    // be no caret behind the last character for Right to leave from.
    g->GetNavigation()->SetEditSelectAll(false);
    g.Edit(2, 2, false);
    Type(L"x");
    // The caret is at the end: Right validates, walks to the next cell and
    // (CursorWalkAlwaysEdit being on by default) opens its editor.
    Chord({VK_RIGHT});
    EXPECT_EQ(g->GetCells(2, 2), CellName(2, 2) + L"x");
    EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), TPoint(3, 2));
    ASSERT_TRUE(g.EditorShown());
    // Right both stored the text of (2, 2) and loaded that of (3, 2); the editor shown is now the
    // next cell's.
    EXPECT_EQ(g.EditorText(), CellName(3, 2));
    // Without it the walk back from the start ends the edit.
    g->GetNavigation()->SetCursorWalkAlwaysEdit(false);
    // Home puts the caret in front of the first character, which is the place from which Left
    // leaves the cell. Further right it would just move by a character.
    Chord({VK_HOME});
    Chord({VK_LEFT});
    EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), TPoint(2, 2));
    EXPECT_FALSE(g.EditorShown());
}

TEST(InplaceEditing, TheCursorWalksOntoAControlCellWithoutAnEditor)
{
    TEditGrid g;
    g->GetNavigation()->SetCursorWalkEditor(true);
    g->GetNavigation()->SetEditSelectAll(false);
    // A check box on either side of the edited cell covers the walk in both directions. These
    // cells have no text editor to open, so the edit must end there even though walking on would
    // normally open the next editor.
    g->AddCheckBox(3, 2, false, false);
    g->AddCheckBox(1, 2, false, false);
    g.Edit(2, 2, false);
    Type(L"y");
    Chord({VK_RIGHT});
    EXPECT_EQ(g->GetCells(2, 2), CellName(2, 2) + L"y");
    EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), TPoint(3, 2));
    EXPECT_FALSE(g.EditorShown());
    // Reaching the check box does not click it.
    TCheckBoxState state = cbChecked;
    ASSERT_TRUE(g->GetCheckBoxState(3, 2, state));
    EXPECT_EQ(state, cbUnchecked);
    // Leftwards the same; a refusal keeps the editor where it is.
    g->OnCellValidate = [](TObject*, int, int, String&, bool& Valid) { Valid = false; };
    // The focus and the current cell come back from the check box to (2, 2). The typed z and the
    // refusal then hold the editor there, and the later walk starts from this same open editor
    // once the handler is removed.
    g.Edit(2, 2, false);
    Type(L"z");
    Chord({VK_HOME});
    Chord({VK_LEFT});
    EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), TPoint(2, 2));
    EXPECT_TRUE(g.EditorShown());
    g->OnCellValidate = nullptr;
    Chord({VK_HOME});
    Chord({VK_LEFT});
    EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), TPoint(1, 2));
    EXPECT_FALSE(g.EditorShown());
    ASSERT_TRUE(g->GetCheckBoxState(1, 2, state));
    EXPECT_EQ(state, cbUnchecked);
}

TEST(InplaceEditing, AClickPutsTheCaretWhereItWasWithCaretPositioning)
{
    for (const bool positioning : {true, false}) {
        SCOPED_TRACE(positioning ? "CaretPositioning" : "without");
        TEditGrid g;
        // The column is wide enough for the 16 letters, and a click 30 pixels in falls inside the
        // text. The caret must then stand between two letters, so neither at 0 nor at 16.
        g->SetColWidths(2, 200);
        g->SetCells(2, 3, L"abcdefghijklmnop");
        g->GetMouseActions()->SetCaretPositioning(positioning);
        g->GetNavigation()->SetEditSelectAll(false);
        // The cell is made current first, so the click falls on the current cell and opens its
        // editor instead of moving there.
        g->FocusCell(2, 3);
        g->SetFocus();
        Pump();
        const TRect cell = g->CellRect(2, 3);
        ClickAt(g.grid, cell.left + 30, (cell.top + cell.bottom) / 2);
        ASSERT_TRUE(g.EditorShown());
        DWORD start = 0, end = 0;
        SendMessageW(g.EditorWindow(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, end);
        if (positioning) {
            EXPECT_GT(start, 0u);
            EXPECT_LT(start, 16u);
        } else {
            // Without positioning the place of the click does not count and the caret goes behind
            // the last of the 16 letters.
            EXPECT_EQ(start, 16u);
        }
        Chord({VK_ESCAPE});
    }
}

TEST(InplaceEditing, TheEditorCoversMergedCellsAndAlignsItsText)
{
    TEditGrid g;
    // Merges columns 2 and 3 of row 2. The editor has to span both, from the left edge of the
    // first cell to the right edge of the second.
    g->MergeCells(2, 2, 2, 1);
    g.Edit(2, 2);
    ASSERT_TRUE(g.EditorShown());
    RECT window{};
    GetWindowRect(g.EditorWindow(), &window);
    // The two points of the rectangle are mapped together from the screen into the grid's client
    // area, where CellRect gives its values.
    MapWindowPoints(nullptr, g->GetHandle(), reinterpret_cast<POINT*>(&window), 2);
    const TRect first = g->CellRect(2, 2);
    const TRect second = g->CellRect(3, 2);
    EXPECT_EQ(window.left, first.left);
    EXPECT_EQ(window.top, first.top);
    // The last pixel to the right and at the bottom is left out, so the cell's edge stays visible
    // around the editor.
    EXPECT_EQ(window.right, second.right - 1);
    EXPECT_EQ(window.bottom, first.bottom - 1);
    Chord({VK_ESCAPE});

    // Centred: the text rectangle moves down by half the free height.
    g->SetWordWrap(false);
    g->SetVAlignment(vtaCenter);
    g->SetRowHeights(5, 60);
    g.Edit(2, 5);
    RECT format{};
    SendMessageW(g.EditorWindow(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    EXPECT_GT(format.top, 10);
    // Two pixels in, and the edit's own margin inside that.
    const LRESULT margins = SendMessageW(g.EditorWindow(), EM_GETMARGINS, 0, 0);
    // The low word of the reply is the left margin. Taking it from the window keeps the check
    // independent of the font that the margin is computed from.
    EXPECT_EQ(format.left, 2 + LOWORD(margins));
    Chord({VK_ESCAPE});
    g->SetVAlignment(vtaBottom);
    g.Edit(2, 5);
    RECT bottom{};
    SendMessageW(g.EditorWindow(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&bottom));
    EXPECT_GT(bottom.top, format.top);
    Chord({VK_ESCAPE});

    // Right to left: one pixel in from the cell's left edge.
    g->SetBiDiMode(bdRightToLeft);
    // An edit in an ordinary cell comes first, then the merged block is opened again in the same
    // mode and compared with the positions measured at the start.
    g.Edit(4, 6);
    RECT rtl{};
    GetWindowRect(g.EditorWindow(), &rtl);
    MapWindowPoints(nullptr, g->GetHandle(), reinterpret_cast<POINT*>(&rtl), 2);
    EXPECT_EQ(rtl.left, g->CellRect(4, 6).left + 1);
    Chord({VK_ESCAPE});
    // The grid lays its columns out left to right in every mode, so a merged
    // block's editor stays over the block where it is painted.
    g.Edit(2, 2);
    GetWindowRect(g.EditorWindow(), &rtl);
    MapWindowPoints(nullptr, g->GetHandle(), reinterpret_cast<POINT*>(&rtl), 2);
    EXPECT_EQ(rtl.left, first.left + 1);
    EXPECT_EQ(rtl.right, second.right - 1);
}

TEST(InplaceEditing, FocusLostToAnotherWindowValidatesAsEnterDoes)
{
    TEditGrid g;
    TEdit* other = New<TEdit>(g.form);
    other->SetParent(g.form);
    // The edit lies low on the form; it is there to take the focus, and its parent form owns and
    // frees it.
    other->SetBounds(10, 320, 100, 22);
    std::vector<String> validated;
    int changed = 0;
    g->OnCellsChanged = [&](TObject*, const TRect&) { ++changed; };
    g->OnCellValidate = [&](TObject*, int, int, String& v, bool&) { validated.push_back(v); };
    g.Edit(2, 2);
    Type(L"kept");
    other->SetFocus();
    Pump();
    // Losing the focus must validate exactly once. Hiding the editor on the way also takes the
    // focus from it, and a second validation caused by that would show here.
    EXPECT_EQ(validated, std::vector<String>{L"kept"});
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(g->GetCells(2, 2), L"kept");
    EXPECT_TRUE(g->GetModified());
    EXPECT_FALSE(g.EditorShown());

    // A refusal writes the old text back and leaves the focus where it went.
    g->OnCellValidate = [](TObject*, int, int, String&, bool& Valid) { Valid = false; };
    g.Edit(3, 2);
    Type(L"nope");
    other->SetFocus();
    Pump();
    EXPECT_EQ(g->GetCells(3, 2), CellName(3, 2));
    EXPECT_EQ(GetFocus(), other->GetHandle());
    EXPECT_FALSE(g.EditorShown());
}

// --- changing the current cell ---------------------------------------------------------------

TEST(CellChange, CellsThatCannotBecomeCurrent)
{
    {
        // A covered cell of a merged block: its base cell becomes current.
        TEditGrid g;
        g->MergeCells(2, 2, 2, 2);
        g->FocusCell(1, 1);
        // Column and row are set one at a time. After the column the cell (3, 1) lies outside the
        // block; setting row 3 then asks for (3, 3), which the block covers, and the current cell
        // goes to its base (2, 2).
        g->SetCol(3);
        g->SetRow(3);
        EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), TPoint(2, 2));
    }
    {
        // Tree nodes: column 0 never becomes current without row selection.
        TEditGrid g;
        g->SetFixedCols(0);
        g->AddNode(2, 2);
        g->FocusCell(1, 3);
        g->SetCol(0);
        EXPECT_EQ(g->GetCol(), 1);
    }
    {
        // Disabled rows are skipped when the navigation says so.
        TEditGrid g;
        g->SetRowEnabled(4, false);
        g->GetNavigation()->SetSkipDisabledRows(true);
        g->FocusCell(2, 3);
        // Asking for the disabled row directly is refused and row 3 stays current; the grid does
        // not jump on to row 5 by itself. The next call shows that row 5 can be reached when it is
        // asked for.
        g->SetRow(4);
        EXPECT_EQ(g->GetRow(), 3);
        g->SetRow(5);
        EXPECT_EQ(g->GetRow(), 5);
    }
    {
        // The fixed footer row.
        TEditGrid g;
        g->SetFixedFooters(1);
        g->FocusCell(2, 3);
        // The grid has 12 rows, so 11 is the last one and, with one fixed footer, the footer row.
        g->SetRow(11);
        EXPECT_EQ(g->GetRow(), 3);
    }
}

TEST(CellChange, EditingIsSwitchedPerCell)
{
    TEditGrid g;
    // The event passes the row before the column, the other way round from FocusCell and GetCells.
    // Column 3 is made read-only as a whole.
    g->OnCanEditCell = [](TObject*, int, int ACol, bool& CanEdit) { CanEdit = ACol != 3; };
    g->FocusCell(2, 2);
    // The option goEditing follows the current cell: it is taken out on column 3 and comes back on
    // column 4. Code that reads it learns about the current cell and not about what was last set
    // for the grid.
    EXPECT_TRUE(g->GetOptions().Contains(goEditing));
    g->SetCol(3);
    EXPECT_FALSE(g->GetOptions().Contains(goEditing));
    // Typing in the read-only cell opens nothing.
    Type(L"q");
    EXPECT_FALSE(g.EditorShown());
    g->SetCol(4);
    EXPECT_TRUE(g->GetOptions().Contains(goEditing));
    Type(L"q");
    EXPECT_TRUE(g.EditorShown());
}

// What a click that moves the current cell off a range asks to be repainted
// besides the cells themselves, read from the update region before any paint.
struct RepaintCase {
    const char* name;
    // Switches on one setting before the range is selected; each case gets a fresh grid, so
    // settings do not add up.
    std::function<void(TAdvStringGrid*)> setUp;
    std::vector<TPoint> cells; // expected repainted; the others of all cases must not be
    bool scrollers;
};

TEST(CellChange, AMoveRepaintsWhatTheSettingsShowOfTheOldSelection)
{
    // The range (1,2)-(3,4) with its current cell at (3,4); the click goes to (5,7).
    const std::vector<TPoint> corner{{1, 0}, {0, 2}};
    // These cells lie in column 4, just right of the old range but in its rows. They are repainted
    // only where a setting needs whole rows redrawn; the cells of the range itself are not probed.
    const std::vector<TPoint> oldRows{{4, 2}, {4, 3}, {4, 4}};
    // Whole rows: the row header of the corner's row goes with them.
    std::vector<TPoint> wholeRows = oldRows;
    wholeRows.push_back({0, 2});
    const RepaintCase cases[] = {
        {"nothing set", [](TAdvStringGrid*) {}, {}, false},
        {"active cell headers", [](TAdvStringGrid* g) { g->SetActiveCellShow(true); }, corner, false},
        {"cell border event",
         [](TAdvStringGrid* g) { g->OnGetCellBorder = [](TObject*, int, int, TPen*, TCellBorders&) {}; }, wholeRows,
         false},
        {"slim scrollers", [](TAdvStringGrid* g) { g->SetScrollType(ssMetro); }, {}, true},
    };
    for (const RepaintCase& c : cases) {
        TShownGrid<> g(6, 40);
        g->SetOptions(g->GetOptions() + goRangeSelect);
        c.setUp(g.grid);
        // The four numbers are left, top, right and bottom. The current cell becomes the lower
        // right corner, (3, 4), so the opposite corner (1, 2) differs from it and its two headers
        // can be told apart from those of the current cell.
        g->SetSelection({1, 2, 3, 4});
        ASSERT_EQ(TPoint(g->GetCol(), g->GetRow()), TPoint(3, 4));
        Pump();
        const HWND h = g->GetHandle();
        // Clears the grid's update region, so that what is found later was asked for by the click.
        // The scroll controls are windows of their own and need the same; not all scroll types
        // have them, hence the null test.
        ValidateRect(h, nullptr);
        for (TScrollControl* s : {g->GetVScrollControl(), g->GetHScrollControl()})
            if (s)
                ValidateRect(s->GetHandle(), nullptr);

        const TRect target = g->CellRect(5, 7);
        const LPARAM at = MAKELPARAM((target.left + target.right) / 2, (target.top + target.bottom) / 2);
        // The messages are sent and not posted: the handlers run inside the call and no paint can
        // come in between. Pumping before the region is read would paint the grid and empty it.
        SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(h, WM_LBUTTONUP, 0, at);
        ASSERT_EQ(TPoint(g->GetCol(), g->GetRow()), TPoint(5, 7)) << c.name;

        TRegionHandle region(CreateRectRgn(0, 0, 0, 0));
        GetUpdateRgn(h, region.Get(), FALSE);
        // A cell counts as repainted when its centre lies in the update region, so a stray pixel
        // from a neighbour's border does not count.
        auto repainted = [&](TPoint cell) {
            const TRect r = g->CellRect(cell.x, cell.y);
            return PtInRegion(region.Get(), (r.left + r.right) / 2, (r.top + r.bottom) / 2) != FALSE;
        };
        // All five probe cells are checked in each case, against the case's own list. A cell
        // repainted without need therefore fails just as a forgotten one does.
        for (const std::vector<TPoint>* probes : {&corner, &oldRows})
            for (TPoint p : *probes) {
                const bool expected = std::find(c.cells.begin(), c.cells.end(), p) != c.cells.end();
                EXPECT_EQ(repainted(p), expected) << c.name << " cell " << p.x << "," << p.y;
            }
        for (TScrollControl* s : {g->GetVScrollControl(), g->GetHScrollControl()})
            if (s)
                EXPECT_EQ(GetUpdateRect(s->GetHandle(), nullptr, FALSE) != FALSE, c.scrollers) << c.name;
    }
}

TEST(CellChange, TheSelectionListenerHearsTheCurrentColumnAndTheNewRow)
{
    struct TListener : ITAdvStringGridSelect {
        std::vector<TPoint> told;
        void CellSelected(int ACol, int ARow) override { told.push_back({ACol, ARow}); }
    } listener;
    TEditGrid g;
    g->FocusCell(2, 3);
    g->RegisterSelListener(&listener);
    Chord({VK_DOWN});
    Chord({VK_RIGHT});
    g->UnRegisterSelListener(&listener);
    Chord({VK_DOWN});
    // Down moves from (2, 3) to (2, 4) and is reported so. Right moves on to (3, 4), but the
    // report still has the column held before the move, so (2, 4) is told a second time. The last
    // Down comes after the listener was taken off and adds nothing.
    EXPECT_EQ(listener.told, (std::vector<TPoint>{{2, 4}, {2, 4}}));
}

// --- advance after Enter --------------------------------------------------------------------

struct AdvanceCase {
    const char* name;
    TAdvanceDirection direction;
    bool loop;
    bool insert;
    bool skipReadOnly;
    int readOnlyCol;   // -1: none
    TPoint start;
    // The current cell after one Enter, as column and row.
    TPoint expected;
    int rows;          // RowCount after the Enter
};

TEST(AdvanceEditCell, ByDirectionLoopInsertAndReadOnlyCells)
{
    // A 5 x 6 grid: columns 1 .. 4, rows 1 .. 5 take the cursor.
    const AdvanceCase cases[] = {
        {"right", adLeftRight, false, false, false, -1, {2, 2}, {3, 2}, 6},
        {"right wraps to the next row", adLeftRight, false, false, false, -1, {4, 2}, {1, 3}, 6},
        {"right stops at the end", adLeftRight, false, false, false, -1, {4, 5}, {4, 5}, 6},
        {"right loops to the first cell", adLeftRight, true, false, false, -1, {4, 5}, {1, 1}, 6},
        {"right adds a row", adLeftRight, false, true, false, -1, {4, 5}, {1, 6}, 7},
        {"in row stops at the row end", adLeftRightInRow, false, false, false, -1, {4, 2}, {4, 2}, 6},
        {"in row loops in the row", adLeftRightInRow, true, false, false, -1, {4, 2}, {1, 2}, 6},
        {"down", adTopBottom, false, false, false, -1, {2, 2}, {2, 3}, 6},
        {"down goes to the next column", adTopBottom, false, false, false, -1, {2, 5}, {3, 1}, 6},
        {"down in column stops", adTopBottomInCol, false, false, false, -1, {2, 5}, {2, 5}, 6},
        {"down in column loops", adTopBottomInCol, true, false, false, -1, {2, 5}, {2, 1}, 6},
        {"down in column adds a row", adTopBottomInCol, false, true, false, -1, {2, 5}, {2, 6}, 7},
        {"a read-only cell becomes current", adLeftRight, false, false, false, 3, {2, 2}, {3, 2}, 6},
        {"a read-only cell is skipped", adLeftRight, false, false, true, 3, {2, 2}, {4, 2}, 6},
    };
    // Enter is pressed once without typing. From (4, 2), the last column, going right wraps to (1,
    // 3). From the last cell (4, 5) the outcome depends on the settings: stay, loop to (1, 1), or
    // add row 6 and go to (1, 6), which makes seven rows. In the in-row and in-column directions
    // the other coordinate stays as it is.
    for (const AdvanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        TEditGrid g(5, 6);
        TNavigation* nav = g->GetNavigation();
        nav->SetAdvanceOnEnter(true);
        nav->SetAdvanceDirection(c.direction);
        nav->SetAdvanceOnEnterLoop(c.loop);
        nav->SetAdvanceInsert(c.insert);
        nav->SetAdvanceSkipReadOnlyCells(c.skipReadOnly);
        // Copied by value into the handler. Where the case has -1 it matches no column, so every
        // cell can be edited.
        const int readOnly = c.readOnlyCol;
        g->OnCanEditCell = [readOnly](TObject*, int, int ACol, bool& CanEdit) { CanEdit = ACol != readOnly; };
        g.Edit(c.start.x, c.start.y);
        ASSERT_TRUE(g.EditorShown());
        Chord({VK_RETURN});
        EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), c.expected);
        EXPECT_EQ(g->GetRowCount(), c.rows);
    }
}

TEST(AdvanceEditCell, ARefusedNewRowMovesToTheFirstColumnOfTheRow)
{
    TEditGrid g(5, 6);
    g->GetNavigation()->SetAdvanceOnEnter(true);
    g->GetNavigation()->SetAdvanceInsert(true);
    g->OnCanAddRow = [](TObject*, bool& CanAdd) { CanAdd = false; };
    g.Edit(4, 5);
    Chord({VK_RETURN});
    // The grid was full and a new row was wanted at (4, 5). The refusal does not leave the current
    // cell in place: the column still goes back to 1 while the row stays 5 and the row count does
    // not change.
    EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), TPoint(1, 5));
    EXPECT_EQ(g->GetRowCount(), 6);
}

TEST(AdvanceEditCell, EveryOtherCellReadOnlyComesBackToTheStart)
{
    TEditGrid g(5, 6);
    g->GetNavigation()->SetAdvanceOnEnter(true);
    g->GetNavigation()->SetAdvanceOnEnterLoop(true);
    g->GetNavigation()->SetAdvanceSkipReadOnlyCells(true);
    // The start cell is the sole editable one. Looping and skipping are both on, so the search
    // passes the whole grid and must stop on coming back to where it began.
    g->OnCanEditCell = [](TObject*, int ARow, int ACol, bool& CanEdit) { CanEdit = ACol == 2 && ARow == 3; };
    g->FocusCell(2, 3);
    g->AdvanceEditCell(2, 3, false, false, true, false, false);
    EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), TPoint(2, 3));
}

TEST(AdvanceEditCell, AHundredThousandReadOnlyRowsReturn)
{
    // This grid is not shown. No cell can be edited, not even the start, so nothing in the cells
    // ends the search; it has to notice by itself that it has gone round. That the call returns at
    // all is the main result.
    TFilledGrid<> g(4, 100000);
    g->GetNavigation()->SetAdvanceOnEnter(true);
    g->GetNavigation()->SetAdvanceOnEnterLoop(true);
    g->GetNavigation()->SetAdvanceSkipReadOnlyCells(true);
    g->SetOptions(g->GetOptions() + goEditing);
    g->OnCanEditCell = [](TObject*, int, int, bool& CanEdit) { CanEdit = false; };
    int advanced = 0;
    g->OnAutoAdvance = [&](TObject*, int, int, int&, int&, bool&) { ++advanced; };
    g->AdvanceEditCell(1, 1, false, false, true, false, false);
    // With no cell to go to, the handler is not asked and no row is added.
    EXPECT_EQ(advanced, 0);
    EXPECT_EQ(g->GetRowCount(), 100000);
}

TEST(AdvanceEditCell, ReadOnlyNewColumnsAddOneColumnPerEnter)
{
    TEditGrid g(4, 4);
    TNavigation* nav = g->GetNavigation();
    nav->SetAdvanceOnEnter(true);
    nav->SetAdvanceDirection(adTopBottom);
    nav->SetAdvanceInsert(true);
    nav->SetAdvanceSkipReadOnlyCells(true);
    // The grid's columns are 0 to 3, so an added column gets index 4, and the handler below makes
    // it and all later ones read-only. If a read-only column led to yet another insertion, the
    // advance would not end.
    const int firstNew = 4;
    g->OnCanEditCell = [firstNew](TObject*, int, int ACol, bool& CanEdit) { CanEdit = ACol < firstNew; };
    int inserted = 0;
    g->OnAutoInsertCol = [&](TObject*, int) { ++inserted; };
    // The last row of the last column: going down from here needs a new column.
    g->FocusCell(3, 3);
    g->AdvanceEditCell(3, 3, false, false, true, false, false);
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(g->GetColCount(), 5);
}

TEST(AdvanceEditCell, ANewCellOutsideTheGridLeavesTheCurrentCell)
{
    TEditGrid g(5, 6);
    g->GetNavigation()->SetAdvanceOnEnter(true);
    // The handler may change the target, row first and then column. Row 99 and column -3 both lie
    // outside the grid of 5 columns and 6 rows, and the move is dropped instead of being brought
    // back into range.
    g->OnAutoAdvance = [](TObject*, int, int, int& NewRow, int& NewCol, bool&) {
        NewRow = 99;
        NewCol = -3;
    };
    g->FocusCell(2, 2);
    g->AdvanceEditCell(2, 2, false, false, true, false, false);
    EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), TPoint(2, 2));
    // A handler that picks another cell inside the grid is followed.
    g->OnAutoAdvance = [](TObject*, int, int, int& NewRow, int& NewCol, bool&) {
        NewRow = 4;
        NewCol = 1;
    };
    g->AdvanceEditCell(2, 2, false, false, true, false, false);
    EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), TPoint(1, 4));
}

// Enter in a special editor onto a control cell takes the current cell back
// to the start cell and forward again before the click on the control: the
// selection and row events see both moves, while the changing events stay
// quiet between the advance's and the one that closes it.
TEST(AdvanceEditCell, OntoAControlCellTheCurrentCellGoesBackAndForth)
{
    struct Case {
        const char* name;
        TAdvanceDirection direction;
        TPoint start;
        TPoint control;
        std::vector<std::string> events;   // from the advance's changing event on
    };
    // In the row moves the two numbers are the old and the new row, not a cell. The third case
    // shows that the advance changes column and row in two steps, with a stop at (1, 2), while the
    // way back to (4, 2) and forward again takes one step each.
    const Case cases[] = {
        {"rightwards", adLeftRight, {2, 2}, {3, 2},
         {"changing 2,2 to 3,2", "select 3,2",                    // the advance
          "select 2,2", "select 3,2",                             // back and forth
          "changing 2,2 to 3,2"}},
        {"downwards", adTopBottom, {2, 2}, {2, 3},
         {"changing 2,2 to 2,3", "select 2,3", "row 2,3",
          "select 2,2", "row 3,2", "select 2,3", "row 2,3",
          "changing 2,2 to 2,3"}},
        {"onto the next row", adLeftRight, {4, 2}, {1, 3},
         {"changing 4,2 to 1,3", "select 1,2", "select 1,3", "row 2,3",
          "select 4,2", "row 3,2", "select 1,3", "row 2,3",
          "changing 4,2 to 1,3"}},
    };
    const auto cell = [](const char* what, int col, int row) {
        return std::string(what) + " " + std::to_string(col) + "," + std::to_string(row);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEditGrid g(5, 6);
        g->GetNavigation()->SetAdvanceOnEnter(true);
        g->GetNavigation()->SetAdvanceDirection(c.direction);
        g->AddCheckBox(c.control.x, c.control.y, false, false);
        const TPoint start = c.start;
        // Just the start cell gets the special editor; the test is about the advance from such an
        // editor. The start is copied, so the handler does not depend on the loop variable.
        g->OnGetEditorType = [start](TObject*, int ACol, int ARow, TEditorType& AEditor) {
            if (ACol == start.x && ARow == start.y)
                AEditor = edEditBtn;
        };
        std::vector<std::string> log;
        g->OnSelectCell = [&](TObject*, int ACol, int ARow, bool&) { log.push_back(cell("select", ACol, ARow)); };
        g->OnRowUpdate = [&](TObject*, int OldRow, int NewRow) { log.push_back(cell("row", OldRow, NewRow)); };
        // The event gives the row before the column for both cells. The log writes the column
        // first, so its entries read like the points in the table.
        g->OnCellChanging = [&](TObject*, int OldRow, int OldCol, int NewRow, int NewCol, bool&) {
            log.push_back(cell("changing", OldCol, OldRow) + cell(" to", NewCol, NewRow));
        };
        g.Edit(c.start.x, c.start.y);
        ASSERT_EQ(g->GetCellEditorControl(), g->GetEditBtn());
        // Moving to the start cell and opening the editor raise the same events, so the record
        // starts again just before Enter.
        log.clear();
        Chord({VK_RETURN});
        // Ending the edit asks for the current cell again first.
        const auto advance = std::find(log.begin(), log.end(), c.events.front());
        // If the first expected event is missing, the search stops at the end and an empty list is
        // compared, which fails.
        EXPECT_EQ(std::vector<std::string>(advance, log.end()), c.events);
        // The handlers write to the log, which is destroyed before the grid, so they are removed
        // while both still exist.
        g->OnSelectCell = nullptr;
        g->OnRowUpdate = nullptr;
        g->OnCellChanging = nullptr;
        EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), c.control);
        EXPECT_FALSE(IsWindowVisible(g->GetEditBtn()->GetHandle()));
    }
}

// --- the combo editor's items, ShowCellEdit ---------------------------------------------------

TEST(ComboItems, MissingItemsChangeNothing)
{
    TEditGrid g;
    g->AddComboString(L"one");
    g->AddComboString(L"two");
    TObject marker;
    g->AddComboStringObject(L"three", &marker);
    EXPECT_EQ(g->GetComboCount(), 3);
    EXPECT_FALSE(g->RemoveComboString(L"four"));
    EXPECT_EQ(g->GetComboCount(), 3);
    // Removing the middle item moves three from index 2 to index 1, and its object goes with it.
    // The failed calls before and after must leave the count at its value and the selection at -1,
    // which means none.
    EXPECT_TRUE(g->RemoveComboString(L"two"));
    EXPECT_EQ(g->GetComboCount(), 2);
    EXPECT_FALSE(g->SetComboSelectionString(L"two"));
    EXPECT_EQ(g->GetComboIndex(), -1);
    EXPECT_TRUE(g->SetComboSelectionString(L"three"));
    EXPECT_EQ(g->GetComboIndex(), 1);
    EXPECT_EQ(g->GetCombobox()->GetItems()->GetObject(1), &marker);
    // The list may be filled after the pick: the index is judged when the editor shows.
    g->SetComboSelection(7);
    EXPECT_EQ(g->GetComboIndex(), 7);
    g->SetComboSelection(0);
    EXPECT_EQ(g->GetComboIndex(), 0);
    g->ClearComboString();
    EXPECT_EQ(g->GetComboCount(), 0);
}

TEST(ComboItems, ShowCellEditUnderRangeSelectAndEdit)
{
    TEditGrid g;
    // Takes back the option that TEditGrid has just set, so the call below has to switch editing
    // on by itself before the editor can open.
    g->SetOptions(g->GetOptions() - goEditing);
    g->GetMouseActions()->SetRangeSelectAndEdit(true);
    g->FocusCell(2, 4);
    g->ShowCellEdit();
    Pump();
    EXPECT_TRUE(g->GetOptions().Contains(goEditing));
    EXPECT_TRUE(g.EditorShown());
    EXPECT_EQ(g.EditorText(), CellName(2, 4));
}

// --- edit links -----------------------------------------------------------------------------

struct WantCase {
    const char* name;
    std::function<void(TEditLink*)> want;
    WORD key;
    bool leaves;   // the grid took the key and the edit ended
};

TEST(EditLink, WantFlagsKeepKeysWithTheControl)
{
    // Most of the keys appear in a pair, with and without their flag, so both the default and the
    // effect of the flag are fixed. Home has no such pair: it stays in the control without a flag,
    // while End leaves unless its flag is set.
    const WantCase cases[] = {
        {"Down without the flag leaves", [](TEditLink*) {}, VK_DOWN, true},
        {"Down with WantKeyUpDown stays", [](TEditLink* l) { l->SetWantKeyUpDown(true); }, VK_DOWN, false},
        {"Right without the flag leaves", [](TEditLink*) {}, VK_RIGHT, true},
        {"Right with WantKeyLeftRight stays", [](TEditLink* l) { l->SetWantKeyLeftRight(true); }, VK_RIGHT, false},
        {"Home always stays", [](TEditLink*) {}, VK_HOME, false},
        {"End without the flag leaves", [](TEditLink*) {}, VK_END, true},
        {"End with WantKeyHomeEnd stays", [](TEditLink* l) { l->SetWantKeyHomeEnd(true); }, VK_END, false},
        {"Page Up with WantKeyPriorNext stays", [](TEditLink* l) { l->SetWantKeyPriorNext(true); }, VK_PRIOR, false},
        {"Enter with WantKeyReturn stays", [](TEditLink* l) { l->SetWantKeyReturn(true); }, VK_RETURN, false},
        {"Escape with WantKeyEscape stays", [](TEditLink* l) { l->SetWantKeyEscape(true); }, VK_ESCAPE, false},
        {"Escape without the flag leaves", [](TEditLink*) {}, VK_ESCAPE, true},
    };
    for (const WantCase& c : cases) {
        SCOPED_TRACE(c.name);
        TEditGrid g;
        TOwned<TTestLink> link(New<TTestLink>(nullptr));
        // The flags are set before the link is handed to the grid, and each case has a link and a
        // grid of its own.
        c.want(link.get());
        g->SetEditLink(link.get());
        g->SetDefaultEditor(edCustom);
        g.Edit(2, 4);
        ASSERT_NE(link->edit, nullptr);
        ASSERT_EQ(GetFocus(), link->edit->GetHandle());
        Chord({c.key});
        // The two checks go together: when the key leaves, the control is hidden and has lost the
        // focus; when it stays, the control is visible and still has it.
        EXPECT_EQ(IsWindowVisible(link->edit->GetHandle()) == FALSE, c.leaves);
        EXPECT_EQ(GetFocus() == link->edit->GetHandle(), !c.leaves);
        g->SetEditLink(nullptr);
    }
}

// An application's editor that picks from a list.
class TComboLink : public TEditLink {
public:
    using TEditLink::TEditLink;
    TComboBox* combo = nullptr;
    void CreateEditor(TWinControl* AParent) override
    {
        // The combo is made once, but its items are cleared and filled again at each opening, so a
        // second edit does not double the list. The items have to be there before the link is
        // given the cell's value, which is looked up among them.
        if (!combo) {
            combo = New<TComboBox>(AParent);
            combo->SetStyle(csDropDownList);
            combo->OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) {
                EditKeyDown(Sender, Key, Shift);
            };
        }
        combo->SetParent(AParent);
        combo->GetItems()->Clear();
        for (const wchar_t* item : {L"one", L"two", L"three"})
            combo->GetItems()->Add(item);
    }
    TWinControl* GetEditControl() override { return combo; }
    String GetEditorValue() override { return combo ? combo->GetText() : String(); }
    void SetEditorValue(const String& s) override
    {
        // A text that is not in the list gives -1, which leaves the combo without a selection.
        if (combo)
            combo->SetItemIndex(combo->GetItems()->IndexOf(s));
    }
};

TEST(EditLink, APickInTheLinksOwnComboReachesOnComboChange)
{
    TEditGrid g;
    TOwned<TComboLink> link(New<TComboLink>(nullptr));
    // Without this flag the first Down would leave the cell instead of moving in the list.
    link->SetWantKeyUpDown(true);
    g->SetEditLink(link.get());
    g->SetDefaultEditor(edCustom);
    g->SetCells(2, 3, L"one");
    std::vector<String> changes;
    g->OnComboChange = [&](TObject*, int ACol, int ARow, int Index, const String& Text) {
        changes.push_back(IntToStr(ACol) + L"," + IntToStr(ARow) + L"," + IntToStr(Index) + L"," + Text);
    };
    g.Edit(2, 3, false);
    ASSERT_TRUE(link->combo && GetFocus() == link->combo->GetHandle());
    Chord({VK_DOWN});
    Chord({VK_DOWN});
    // The combo opens on one, index 0, so the two keys pick index 1 and then 2. The entries are
    // column, row, index and text.
    EXPECT_EQ(changes, (std::vector<String>{L"2,3,1,two", L"2,3,2,three"}));
    Chord({VK_RETURN});
    EXPECT_EQ(g->GetCells(2, 3), L"three");
    g->SetEditLink(nullptr);
}

// Typing into any combo box inside the grid reports the text of the grid's
// combo editor at the current cell; typing into the combo editor itself
// reports each change twice: first from the editor, then as any combo.
TEST(CellChange, TypingInAnyComboInsideTheGridReachesOnComboChange)
{
    TEditGrid g;
    std::vector<String> changes;
    g->OnComboChange = [&](TObject*, int ACol, int ARow, int Index, const String& Text) {
        changes.push_back(IntToStr(ACol) + L"," + IntToStr(ARow) + L"," + IntToStr(Index) + L"," + Text);
    };
    // Column 2 alone gets the combo editor; the later part of the test moves to column 3 so that
    // the grid's combo is not open.
    g->OnGetEditorType = [](TObject*, int ACol, int, TEditorType& AEditor) {
        if (ACol == 2)
            AEditor = edComboEdit;
    };
    g->SetCells(2, 3, L"");
    g.Edit(2, 3, false);
    Type(L"z");
    // One typed character gives two equal reports. The index is -1 because the typed text is not
    // an item of the list.
    EXPECT_EQ(changes, (std::vector<String>{L"2,3,-1,z", L"2,3,-1,z"}));
    Chord({VK_ESCAPE});

    changes.clear();
    // A text left in the closed combo editor marks where the reports take their text from. Typing
    // ab into the other combo must report kept at the current cell twice, once for each character;
    // the other combo's own text does not appear.
    g->GetCombobox()->SetText(L"kept");
    g->FocusCell(3, 4);
    TComboBox* other = New<TComboBox>(g.form);
    other->SetStyle(csDropDown);
    // The combo has to be a child of the grid's window: a combo box sends its notifications to its
    // parent, and that is how the grid hears of it.
    other->SetParent(g.grid);
    other->SetBounds(300, 200, 120, 22);
    other->GetItems()->Add(L"alpha");
    other->SetFocus();
    Pump();
    Type(L"ab");
    EXPECT_EQ(changes, (std::vector<String>{L"3,4,-1,kept", L"3,4,-1,kept"}));
}

TEST(EditLink, KeepFocusLeavesTheGridsEnterAloneDuringTheEdit)
{
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        TEditGrid g;
        // A link whose control is the application's own, beside the grid:
        // the focus coming back from it enters the grid.
        struct TFormLink : TTestLink {
            using TTestLink::TTestLink;
            // Goes one level up from the parent offered, so the edit becomes a neighbour of the
            // grid on the form and no longer its child. The base class still makes the edit and
            // connects its keys.
            void CreateEditor(TWinControl* AParent) override { TTestLink::CreateEditor(AParent->GetParent()); }
        };
        TOwned<TFormLink> link(New<TFormLink>(nullptr));
        link->SetKeepFocus(keep);
        g->SetEditLink(link.get());
        g->SetDefaultEditor(edCustom);
        g.Edit(2, 3, false);
        ASSERT_TRUE(link->edit && GetFocus() == link->edit->GetHandle());
        // Counting starts with the editor already open, so the focus changes made by Edit are not
        // included.
        int entered = 0;
        g->OnEnter = [&](TObject*) { ++entered; };
        // The application moves the focus to the grid while its control edits.
        g->SetFocus();
        Pump();
        // With KeepFocus the return of the focus during the edit is kept quiet; without it the
        // handler runs once.
        EXPECT_EQ(entered, keep ? 0 : 1);
        g->SetEditLink(nullptr);
    }
}

TEST(EditLink, TheGridsHookKeepsTabWithAnInPlaceControl)
{
    TEditGrid g;
    g->SetOptions(g->GetOptions() + goTabs);
    TOwned<TTestLink> link(New<TTestLink>(nullptr));
    g->SetEditLink(link.get());
    g->SetDefaultEditor(edCustom);
    g.Edit(2, 3);
    ASSERT_NE(link->edit, nullptr);
    const HWND control = link->edit->GetHandle();
    // The mask 0x83 includes DLGC_WANTTAB, the bit that the last check wants gone again. While the
    // grid has its hook on the control, the control claims Tab for itself and the form does not
    // use the key to move the focus.
    EXPECT_EQ(SendMessageW(control, WM_GETDLGCODE, 0, 0) & 0x83, 0x83);
    // Tab validates, walks on, and the next cell's editor opens.
    link->edit->SetText(L"tabbed");
    Chord({VK_TAB});
    Pump();
    EXPECT_EQ(g->GetCells(2, 3), L"tabbed");
    EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), TPoint(3, 3));
    // The same window serves the next cell: the link did not make a second edit but moved this one
    // and loaded it with the text of (3, 3).
    EXPECT_EQ(GetFocus(), control);
    EXPECT_EQ(link->edit->GetText(), CellName(3, 3));
    // Ended, the control has its own window method back.
    Chord({VK_ESCAPE});
    EXPECT_EQ(SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB, 0);
    g->SetEditLink(nullptr);
}

TEST(EditLink, TabAtTheEndHandsTheFocusToTheNextControlOnce)
{
    TEditGrid g;
    g->SetOptions(g->GetOptions() + goTabs);
    g->GetNavigation()->SetTabToNextAtEnd(true);
    g->SetTabOrder(0);
    TEdit* next = New<TEdit>(g.form);
    next->SetParent(g.form);
    next->SetBounds(10, 320, 100, 22);
    next->SetTabOrder(1);
    TEdit* after = New<TEdit>(g.form);
    after->SetParent(g.form);
    after->SetBounds(120, 320, 100, 22);
    // The tab order is grid, next, after. If the focus were handed on twice, once by the editor
    // and once by the grid, it would end on after.
    after->SetTabOrder(2);
    TOwned<TTestLink> link(New<TTestLink>(nullptr));
    g->SetEditLink(link.get());
    g->SetDefaultEditor(edCustom);
    const int lastCol = g->GetColCount() - 1;
    const int lastRow = g->GetRowCount() - 1;
    // The last cell of the grid is the one place where Tab has no cell left to go to and the focus
    // moves on to the form.
    g.Edit(lastCol, lastRow);
    ASSERT_NE(link->edit, nullptr);
    ASSERT_EQ(GetFocus(), link->edit->GetHandle());
    link->edit->SetText(L"last");
    Chord({VK_TAB});
    Pump();
    EXPECT_EQ(g->GetCells(lastCol, lastRow), L"last");
    EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), TPoint(g->GetFixedCols(), g->GetFixedRows()))
        << "one step: round to the first cell";
    EXPECT_TRUE(next->Focused()) << "the control after the grid, as the grid's own Tab gives it";
    EXPECT_FALSE(after->Focused());
    g->SetEditLink(nullptr);
}

TEST(EditLink, EscapeGivesTheOldTextBackAndShiftEnterGoesBack)
{
    TEditGrid g;
    g->GetNavigation()->SetAdvanceOnEnter(true);
    TOwned<TTestLink> link(New<TTestLink>(nullptr));
    // As a pop-up the control sits in a form of its own, so these keys reach the grid by way of
    // the link and not through the grid's window.
    link->SetEditStyle(esPopup);
    link->SetPopupWidth(150);
    link->SetPopupHeight(40);
    g->SetEditLink(link.get());
    g->SetDefaultEditor(edCustom);

    g.Edit(3, 4);
    ASSERT_NE(link->GetPopupForm(), nullptr);
    link->edit->SetText(L"thrown away");
    Chord({VK_ESCAPE});
    EXPECT_EQ(g->GetCells(3, 4), CellName(3, 4));
    // The form still exists after the edit and is merely hidden; each later edit in this test
    // shows it again.
    EXPECT_FALSE(link->GetPopupForm()->GetVisible());

    // Page Down closes the pop-up and keeps the control's value.
    g.Edit(3, 4);
    link->edit->SetText(L"paged");
    // Unlike Escape this key stores the value. The three parts edit the same cell, so each starts
    // from the text the one before has left in it.
    Chord({VK_NEXT});
    EXPECT_EQ(g->GetCells(3, 4), L"paged");
    EXPECT_FALSE(link->GetPopupForm()->GetVisible());

    // Shift+Enter after a successful validation advances backwards.
    g.Edit(3, 4);
    link->edit->SetText(L"back");
    // The value is written first and then the advance runs the other way, from column 3 back to
    // column 2.
    Chord({VK_SHIFT, VK_RETURN});
    EXPECT_EQ(g->GetCells(3, 4), L"back");
    EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), TPoint(2, 4));
    g->SetEditLink(nullptr);
}

TEST(EditLink, ThePopupOpensAtTheCellAsWideAsIt)
{
    TEditGrid g;
    TOwned<TTestLink> link(New<TTestLink>(nullptr));
    link->SetEditStyle(esPopup);
    // The width is then taken from the cell and the height still from PopupHeight, so one check
    // compares with the cell and the other with 50.
    link->SetAutoPopupWidth(true);
    link->SetPopupHeight(50);
    g->SetEditLink(link.get());
    g->SetDefaultEditor(edCustom);
    g->SetColWidths(2, 111);
    g.Edit(2, 3);
    TForm* popup = link->GetPopupForm();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(link->parentGiven, popup);
    RECT placed{};
    GetWindowRect(popup->GetHandle(), &placed);
    const TRect cell = g->CellRect(2, 3);
    POINT corner{cell.left, cell.top};
    // CellRect counts from the grid's client area while the form's rectangle is in screen
    // coordinates, so the cell's corner is converted before they are compared.
    ClientToScreen(g->GetHandle(), &corner);
    EXPECT_EQ(placed.left, corner.x);
    EXPECT_EQ(placed.top, corner.y);
    EXPECT_EQ(placed.right - placed.left, cell.right - cell.left);
    EXPECT_EQ(placed.bottom - placed.top, 50);
    Chord({VK_ESCAPE});

    // An explicit place is kept.
    link->SetPopupLeft(30);
    link->SetPopupTop(40);
    // The second edit uses the same form again, so the pointer taken above is still good. The
    // given numbers are screen coordinates and replace the cell's corner.
    g.Edit(2, 3);
    GetWindowRect(popup->GetHandle(), &placed);
    EXPECT_EQ(TPoint(placed.left, placed.top), TPoint(30, 40));
    Chord({VK_ESCAPE});
    g->SetEditLink(nullptr);
}

TEST(EditLink, TwoGridsWithPopupLinksEditedInTurn)
{
    TEditGrid a;
    TEditGrid b;
    TOwned<TTestLink> linkA(New<TTestLink>(nullptr));
    TOwned<TTestLink> linkB(New<TTestLink>(nullptr));
    // Both grids get the same set-up, each with its own link. A link keeps its control and its
    // pop-up form, so one link could not serve both grids.
    for (auto [grid, link] : {std::pair{a.grid, linkA.get()}, std::pair{b.grid, linkB.get()}}) {
        link->SetEditStyle(esPopup);
        link->SetPopupWidth(120);
        link->SetPopupHeight(30);
        grid->SetEditLink(link);
        grid->SetDefaultEditor(edCustom);
    }
    // There are two forms here, and real keys go to the one in front. Each change of grid
    // therefore brings its form to the foreground before editing.
    SetForegroundWindow(a.form->Handle());
    a.Edit(2, 2);
    ASSERT_NE(linkA->edit, nullptr);
    linkA->edit->SetText(L"first");
    Chord({VK_RETURN});

    SetForegroundWindow(b.form->Handle());
    Pump();
    b.Edit(2, 2);
    ASSERT_NE(linkB->edit, nullptr);
    EXPECT_NE(linkB->GetPopupForm(), linkA->GetPopupForm());
    linkB->edit->SetText(L"second");
    Chord({VK_RETURN});

    // The first grid's pop-up is still its own and works again.
    SetForegroundWindow(a.form->Handle());
    Pump();
    a.Edit(3, 3);
    ASSERT_NE(linkA->GetPopupForm(), nullptr);
    EXPECT_TRUE(linkA->GetPopupForm()->GetVisible());
    linkA->edit->SetText(L"third");
    Chord({VK_RETURN});
    EXPECT_EQ(a->GetCells(2, 2), L"first");
    EXPECT_EQ(b->GetCells(2, 2), L"second");
    EXPECT_EQ(a->GetCells(3, 3), L"third");
    a->SetEditLink(nullptr);
    b->SetEditLink(nullptr);
}

TEST(EditLink, DeactivatingThePopupEndsTheEdit)
{
    TEditGrid g;
    TOwned<TTestLink> link(New<TTestLink>(nullptr));
    link->SetEditStyle(esPopup);
    link->SetPopupWidth(120);
    link->SetPopupHeight(30);
    g->SetEditLink(link.get());
    g->SetDefaultEditor(edCustom);
    int done = 0;
    g->OnEditingDone = [&](TObject*) { ++done; };
    g.Edit(2, 5);
    link->edit->SetText(L"clicked away");
    // Another top-level window becomes active: the pop-up deactivates.
    TOwned<TForm> other(New<TForm>(nullptr));
    other->SetBounds(300, 300, 200, 100);
    other->Show();
    SetForegroundWindow(other->Handle());
    Pump();
    // Clicking away counts as accepting: the value is stored. The done event must come once,
    // although the pop-up is both deactivated and hidden on the way.
    EXPECT_EQ(g->GetCells(2, 5), L"clicked away");
    EXPECT_FALSE(link->GetPopupForm()->GetVisible());
    EXPECT_EQ(done, 1);
    g->SetEditLink(nullptr);
}

// --- the new cell kept clear of the footers -------------------------------------------------

// The first row, from the top row on, whose bottom lies below Limit while it
// is still in sight.
int FirstRowBelow(TAdvStringGrid* g, int Limit)
{
    for (int r = g->GetTopRow(); r < g->GetRowCount(); ++r) {
        const TRect cell = g->CellRect(2, r);
        // A row out of sight has an empty rectangle, which ends the search, since the rows after
        // it are out of sight as well.
        if (cell.bottom <= cell.top)
            break;
        // A bottom exactly at the limit still counts as clear. With a limit of 200 and rows ending
        // at 178, 200 and 222 the third is returned. If no visible row reaches past the limit the
        // result is -1.
        if (cell.bottom > Limit)
            return r;
    }
    return -1;
}

TEST(CellChange, TheNewCellComesOutFromUnderTheSearchBar)
{
    TEditGrid g(6, 40);
    g->GetSearchFooter()->SetVisible(true);
    Pump();
    ASSERT_NE(g->GetSearchPanel(), nullptr);
    // The upper edge of the bar, with two pixels of tolerance, measured from the top of the grid's
    // client area.
    const int limit = g->GetClientHeight() - g->GetSearchPanel()->GetHeight() + 2;
    g->FocusCell(2, 1);
    // Puts the view at a known start, so that any change of the top row afterwards comes from the
    // move.
    g->SetTopRow(1);
    const int hidden = FirstRowBelow(g.grid, limit);
    // Also rules out the -1 that FirstRowBelow gives when no row lies under the bar; the move
    // below would then test nothing.
    ASSERT_GT(hidden, 1);
    g->SetRow(hidden);
    EXPECT_EQ(g->GetRow(), hidden);
    EXPECT_GT(g->GetTopRow(), 1);
    const TRect cell = g->CellRect(2, hidden);
    // The height must be positive first: a row scrolled out of sight would have an empty rectangle
    // and pass the limit check without being visible.
    EXPECT_GT(cell.bottom, cell.top);
    EXPECT_LE(cell.bottom, limit);

    // Without the bar the same move leaves the view alone.
    g->GetSearchFooter()->SetVisible(false);
    Pump();
    g->FocusCell(2, 1);
    g->SetTopRow(1);
    g->SetRow(hidden);
    // The same row is now in plain sight, so the move must not scroll. This shows that the
    // scrolling above came from the bar and not from the move itself.
    EXPECT_EQ(g->GetTopRow(), 1);
}

TEST(CellChange, TheNewCellComesOutFromUnderAFloatingFooter)
{
    struct Case {
        const char* name;
        TFooterStyle style;
    };
    // Both footer styles cover the lower part of the grid with a panel, so the same walk is done
    // for each on a fresh grid.
    for (const Case& c : {Case{"column preview", fsColumnPreview}, Case{"fixed last row", fsFixedLastRow}}) {
        SCOPED_TRACE(c.name);
        TEditGrid g(6, 40);
        g->GetFloatingFooter()->SetFooterStyle(c.style);
        g->GetFloatingFooter()->SetVisible(true);
        Pump();
        ASSERT_NE(g->GetFooterPanel(), nullptr);
        const int footer = g->GetFooterPanel()->GetHeight();
        // The panel must really have a height, or the limit would be the bottom of the grid and
        // nothing would be covered.
        ASSERT_GT(footer, 0);
        const int limit = g->GetClientHeight() - footer + 2;
        g->FocusCell(2, 1);
        g->SetTopRow(1);
        const int covered = FirstRowBelow(g.grid, limit);
        ASSERT_GT(covered, 1);
        g->SetRow(covered);
        EXPECT_EQ(g->GetRow(), covered);
        EXPECT_GT(g->GetTopRow(), 1);
        const TRect cell = g->CellRect(2, covered);
        EXPECT_GT(cell.bottom, cell.top);
        // The bound is looser than for the search bar: the cell may still reach into the footer,
        // but by no more than half the footer's height.
        EXPECT_LE(cell.bottom, g->GetClientHeight() - footer / 2);
    }
}

TEST(CellChange, AFixedLastRowFooterBringsFarRowsIntoSightAndIsNeverCurrent)
{
    TEditGrid g(6, 40);
    g->GetFloatingFooter()->SetFooterStyle(fsFixedLastRow);
    g->GetFloatingFooter()->SetVisible(true);
    Pump();
    const int limit = g->GetClientHeight() - g->GetFooterPanel()->GetHeight() + 2;
    g->FocusCell(2, 1);
    g->SetTopRow(1);
    // A row far below the view and not just one under the footer: the grid has to scroll to it and
    // also keep it clear of the panel.
    g->SetRow(30);
    EXPECT_EQ(g->GetRow(), 30);
    const TRect cell = g->CellRect(2, 30);
    EXPECT_GT(cell.bottom, cell.top);
    EXPECT_LE(cell.bottom, limit);
    // The footer's own row.
    g->SetRow(39);
    EXPECT_EQ(g->GetRow(), 30);
}

// --- the row and column grown while typing --------------------------------------------------

TEST(InplaceEditing, WrappedTextGrowsTheRowWhileTyping)
{
    for (const bool grow : {true, false}) {
        SCOPED_TRACE(grow ? "with SizeWhileTyping.Height" : "without");
        TEditGrid g;
        g->SetWordWrap(true);
        // At 60 pixels the six words wrap onto several lines, so the row has to grow while they
        // are typed.
        g->SetColWidths(2, 60);
        g->GetSizeWhileTyping()->SetHeight(grow);
        std::vector<int> sized;
        g->OnEndRowSize = [&](TObject*, int ARow) { sized.push_back(ARow); };
        // Taken before the edit and compared both ways: the row must grow with the setting and
        // keep this exact height without it.
        const int before = g->GetRowHeights(3);
        g.Edit(2, 3);
        ASSERT_TRUE(g.EditorShown());
        Type(L"one two three four five six");
        if (grow) {
            EXPECT_GT(g->GetRowHeights(3), before);
            ASSERT_FALSE(sized.empty());
            // The row may grow more than once during the typing, so the last event is checked and
            // not the number of them.
            EXPECT_EQ(sized.back(), 3);
        } else {
            EXPECT_EQ(g->GetRowHeights(3), before);
            EXPECT_TRUE(sized.empty());
        }
        Chord({VK_ESCAPE});
    }
}

TEST(InplaceEditing, ALineBreakGrowsAMultiLineRowByOneLine)
{
    TEditGrid g;
    // With wrapping off the row can grow through the line breaks alone.
    g->SetWordWrap(false);
    g->SetMultilineCells(true);
    // Line feed on Enter is not set here, and in that case Ctrl+Enter breaks the line. With line
    // feed on Enter the roles are swapped, and Ctrl+Enter ends the edit, as another test in this
    // file has it.
    g->GetNavigation()->SetAllowCtrlEnter(true);
    g->GetSizeWhileTyping()->SetHeight(true);
    g->GetNavigation()->SetEditSelectAll(false);
    std::vector<int> sized;
    g->OnEndRowSize = [&](TObject*, int ARow) { sized.push_back(ARow); };
    const int before = g->GetRowHeights(4);
    g.Edit(2, 4, false);
    ASSERT_TRUE(g.EditorShown());
    Chord({VK_CONTROL, VK_RETURN});
    ASSERT_TRUE(g.EditorShown());
    EXPECT_EQ(SendMessageW(g.EditorWindow(), EM_GETLINECOUNT, 0, 0), 2);
    const int twoLines = g->GetRowHeights(4);
    EXPECT_GT(twoLines, before);
    // One event per added line: a single break must not report the row twice, and the second break
    // adds one more entry for the same row.
    EXPECT_EQ(sized, std::vector<int>{4});
    Chord({VK_CONTROL, VK_RETURN});
    const int threeLines = g->GetRowHeights(4);
    EXPECT_GT(threeLines, twoLines);
    EXPECT_EQ(sized, (std::vector<int>{4, 4}));
    Chord({VK_ESCAPE});
}

TEST(InplaceEditing, TheColumnGrowsWhileTyping)
{
    TEditGrid g;
    // Starts far below the width of the typed text, so reaching 150 takes real growth and not a
    // rounding of a few pixels.
    g->SetColWidths(2, 40);
    g->GetSizeWhileTyping()->SetWidth(true);
    g.Edit(2, 3);
    Type(L"a rather long text for a narrow column");
    EXPECT_GT(g->GetColWidths(2), 150);
    Chord({VK_ESCAPE});
}

// With AlwaysEdit the grid opens the text editor whenever it takes the
// focus over an editable cell in view; not when the focus comes back from
// the editor itself (Escape leaves it closed, where reopening it would hide
// and show it without end), nor over a read-only cell.
TEST(GridFocus, AlwaysEditOpensTheEditorWhenTheGridTakesTheFocus)
{
    TEditGrid g;
    TEdit* other = New<TEdit>(g.form);
    other->SetParent(g.form);
    other->SetBounds(10, 320, 100, 22);
    g->GetNavigation()->SetAlwaysEdit(true);
    // The event gives the row first. Row 4 is read-only in all columns, row 2 stays editable.
    g->OnCanEditCell = [](TObject*, int ARow, int, bool& CanEdit) {
        if (ARow == 4)
            CanEdit = false;
    };
    g.Edit(3, 2);
    ASSERT_TRUE(g.EditorShown());
    Chord({VK_ESCAPE});
    // Escape hides the editor and the focus falls back to the grid, which is also a way of taking
    // the focus. The editor has to stay closed all the same.
    EXPECT_EQ(GetFocus(), g->GetHandle());
    EXPECT_FALSE(g.EditorShown()) << "the focus came from the editor";

    struct Case {
        int row;
        bool opens;
    };
    // In turn: the focus over a read-only cell leaves nothing behind that
    // keeps the next editable one closed.
    const Case cases[] = {{2, true}, {4, false}, {2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row);
        // The focus is moved out of the grid before each step, which also ends an editor left open
        // by the step before. The cell is then changed while the grid does not have the focus, so
        // the opening can be put down to SetFocus.
        other->SetFocus();
        Pump();
        ASSERT_FALSE(g.EditorShown());
        g->FocusCell(3, c.row);
        g->SetFocus();
        Pump();
        EXPECT_EQ(g.EditorShown(), c.opens);
    }
    // Leaves the last editor by an ordinary loss of focus, so no edit is still open when the test
    // ends.
    other->SetFocus();
    Pump();
}

// --- the next form control of a cell --------------------------------------------------------

struct TFormControlRequest {
    String html, type, value, id;
    // The -1 values are no valid row or column, so a field that was not filled in would stand out
    // in the checks.
    int row = -1, realCol = -1, displayCol = -1;
    TRect rect;
};

// A grid that shows which form control it is asked to open.
class TFormControlGrid : public TAdvStringGrid {
public:
    using TAdvStringGrid::TAdvStringGrid;
    std::vector<TFormControlRequest> requests;

protected:
    void OpenCellFormControl(const String& HTML, const String& CtrlType, int ARow, int RealCol, int DisplayCol,
                             const TRect& CtrlRect, const String& CtrlValue, const String& CtrlID) override
    {
        // Records the request and opens nothing, so the choice of the next control is tested apart
        // from the editors. The values are stored in the order of the struct's fields, which
        // differs from the order of the parameters.
        requests.push_back({HTML, CtrlType, CtrlValue, CtrlID, ARow, RealCol, DisplayCol, CtrlRect});
    }
};

TEST(AdvanceCellControl, OpensTheNextControlThatTakesTypingAndEndsInTheGrid)
{
    TShownGrid<TFormControlGrid> g(6, 8);
    g->SetColWidths(2, 400);
    g->SetRowHeights(3, 40);
    // Two of the four controls, the check box and the button, take no typing. The walk has to pass
    // over them and go from the edit straight to the combo.
    const String html = L"<CONTROL TYPE=\"EDIT\" ID=\"e1\" VALUE=\"first\" WIDTH=\"60\"> "
                        L"<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"TRUE\" WIDTH=\"20\"> "
                        L"<CONTROL TYPE=\"BUTTON\" ID=\"b1\" VALUE=\"Go\" WIDTH=\"40\"> "
                        L"<CONTROL TYPE=\"COMBO\" ID=\"k1\" VALUE=\"second\" WIDTH=\"80\">";
    g->SetCells(2, 3, html);
    TEdit* other = New<TEdit>(g.form);
    other->SetParent(g.form);
    other->SetBounds(10, 320, 100, 22);

    struct Step {
        const wchar_t* from;
        const wchar_t* type;   // null: nothing opens
        const wchar_t* id;
        const wchar_t* value;
    };
    // An empty starting id means from the beginning. After the last control, and also for an id
    // that is not in the cell, nothing opens and the focus goes to the grid.
    const Step steps[] = {
        {L"", L"EDIT", L"e1", L"first"},
        {L"e1", L"COMBO", L"k1", L"second"},
        {L"k1", nullptr, L"", L""},
        {L"nosuch", nullptr, L"", L""},
    };
    const TRect cell = g->CellRect(2, 3);
    TRect editRect;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::wstring(L"from ") + s.from);
        g->requests.clear();
        // The focus is parked outside the grid before each step, so finding it on the grid
        // afterwards is the work of the call.
        other->SetFocus();
        Pump();
        g->AdvanceCellControl(2, 3, s.from);
        if (!s.type) {
            EXPECT_TRUE(g->requests.empty());
            EXPECT_EQ(GetFocus(), g->GetHandle());
            continue;
        }
        ASSERT_EQ(g->requests.size(), 1u);
        const TFormControlRequest& r = g->requests[0];
        EXPECT_EQ(r.type, s.type);
        EXPECT_EQ(r.id, s.id);
        EXPECT_EQ(r.value, s.value);
        EXPECT_EQ(r.html, html);
        EXPECT_EQ(r.row, 3);
        EXPECT_EQ(r.realCol, 2);
        EXPECT_EQ(r.displayCol, 2);
        // Inside the cell, past its text offset.
        EXPECT_GE(r.rect.left, cell.left + g->GetXYOffset().x + 1);
        EXPECT_GE(r.rect.top, cell.top + g->GetXYOffset().y + 1);
        EXPECT_LE(r.rect.right, cell.right);
        EXPECT_GT(r.rect.right, r.rect.left);
        // The edit is the first step, so its rectangle is known by the time the combo is compared
        // with it; the combo must lie to the right of it.
        if (r.id == L"e1")
            editRect = r.rect;
        else
            EXPECT_GE(r.rect.left, editRect.right);
    }

    // A check box in the cell moves the controls right by its size.
    g->AddCheckBox(2, 3, false, false);
    g->requests.clear();
    g->AdvanceCellControl(2, 3, L"");
    ASSERT_EQ(g->requests.size(), 1u);
    EXPECT_EQ(g->requests[0].rect.left - editRect.left, g->GetControlLook()->GetCheckSize());
}

// The next control opens where the cell paints it, where a click on it
// opens it too: laid out in the cell's painted font, zoom and own size
// included.
TEST(AdvanceCellControl, TheNextControlOpensWhereItIsPainted)
{
    struct Case {
        const char* name;
        int zoom;
        int pointSize;   // the cell's own font size, 0 for the grid's
    };
    // The words in front of the second control take more or less room with the font, so a layout
    // done in another size than the painted one would place that control elsewhere. Zoom and the
    // cell's own size are tried apart and together.
    const Case cases[] = {{"plain", 0, 0}, {"zoomed in", 6, 0}, {"zoomed out", -3, 0}, {"own size, zoomed", 4, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TShownGrid<TAdvStringGrid> g(6, 8);
        g->SetOptions(g->GetOptions() + goEditing);
        g->SetColWidths(2, 500);
        g->SetRowHeights(3, 60);
        g->SetCells(2, 3,
                    L"Name and more: <CONTROL TYPE=\"EDIT\" ID=\"e1\" VALUE=\"first\" WIDTH=\"60\"> "
                    L"further words <CONTROL TYPE=\"EDIT\" ID=\"e2\" VALUE=\"second\" WIDTH=\"60\">");
        if (c.pointSize)
            g->SetCellFontPointSize(2, 3, c.pointSize);
        g->SetZoomFactor(c.zoom);
        g->FocusCell(2, 3);
        // Starting from e1 asks for the control behind it, the one that has the most text in front
        // of it.
        g->AdvanceCellControl(2, 3, L"e1");
        Pump();
        ASSERT_TRUE(g->IsFormControlEditing());
        ASSERT_EQ(g->GetFormControlID(), L"e2");
        const TRect opened = g->GetControlEdit()->GetBoundsRect();
        g->EndCellFormControl();
        g->SetFocus();
        Pump();
        ASSERT_FALSE(g->IsFormControlEditing());
        // Closes the circle: the grid is clicked at the centre of where the control was opened. If
        // the painted control were elsewhere, the click would miss it and open nothing or another
        // one.
        ClickAt(g.grid, (opened.left + opened.right) / 2, (opened.top + opened.bottom) / 2);
        EXPECT_TRUE(g->IsFormControlEditing());
        EXPECT_EQ(g->GetFormControlID(), L"e2");
        // Placed alike; the heights differ by a pixel between the two roads
        // whatever the font, which is no matter of the layout.
        const TRect clicked = g->GetControlEdit()->GetBoundsRect();
        EXPECT_EQ(TPoint(clicked.left, clicked.top), TPoint(opened.left, opened.top));
        EXPECT_EQ(clicked.right, opened.right);
        g->EndCellFormControl();
    }
}

// The same walk on a plain grid opens the real editors over the controls.
TEST(AdvanceCellControl, OpensTheFormControlEditorsInTurn)
{
    TShownGrid<TAdvStringGrid> g(6, 8);
    g->SetColWidths(2, 400);
    g->SetRowHeights(3, 40);
    g->SetCells(2, 3,
                L"<CONTROL TYPE=\"EDIT\" ID=\"e1\" VALUE=\"first\" WIDTH=\"60\"> "
                L"<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"TRUE\" WIDTH=\"20\"> "
                L"<CONTROL TYPE=\"COMBO\" ID=\"k1\" VALUE=\"second\" WIDTH=\"80\">");
    const TRect cell = g->CellRect(2, 3);
    g->SetCol(2);
    g->SetRow(3);
    // The combo takes its items from this event; the arguments left unnamed are not needed by the
    // test.
    g->OnControlComboList = [](TObject*, int, int, const String&, const String&, const String&, TStrings* Values,
                               bool&, int&) {
        Values->Add(L"first");
        Values->Add(L"second");
    };

    g->AdvanceCellControl(2, 3, L"");
    Pump();
    ASSERT_TRUE(g->IsFormControlEditing());
    EXPECT_EQ(g->GetFormControlID(), L"e1");
    TControlEdit* edit = g->GetControlEdit();
    EXPECT_TRUE(edit->GetVisible());
    EXPECT_EQ(edit->GetText(), L"first");
    EXPECT_EQ(GetFocus(), edit->GetHandle());
    EXPECT_GE(edit->GetLeft(), cell.left);
    EXPECT_LE(edit->GetLeft() + edit->GetWidth(), cell.right);
    EXPECT_GE(edit->GetTop(), cell.top);

    // What was typed lands in the cell before the next control opens.
    edit->SetText(L"typed");
    // Tab in the edit, as the user leaves it (without AdvanceAuto, which
    // would walk on to the next cell).
    g->GetNavigation()->SetAdvanceAuto(false);
    wchar_t tab = VK_TAB;
    // The Tab is sent to the edit as a character message, without the keyboard. The combo is
    // checked before the pump and again after it, since a posted message could still close what
    // the Tab has opened.
    edit->Perform(WM_CHAR, tab, 0);
    TControlCombo* combo = g->GetControlCombo();
    EXPECT_TRUE(combo->GetVisible()) << "right after the Tab";
    EXPECT_EQ(combo->GetText(), L"second") << "right after the Tab";
    Pump();
    EXPECT_TRUE(combo->GetVisible()) << "after the pump";
    // The list of the combo is closed before the last checks, which look at the combo itself.
    combo->SetDroppedDown(false);
    Pump();
    EXPECT_FALSE(edit->GetVisible());
    EXPECT_TRUE(combo->GetVisible());
    EXPECT_EQ(combo->GetText(), L"second");
    EXPECT_GE(combo->GetLeft(), edit->GetLeft() + edit->GetWidth());
    // The value of a form control is kept inside the cell's markup, so the typed text turns up as
    // the VALUE attribute of the first control and not as the cell's text.
    EXPECT_NE(g->GetCells(2, 3).find(L"VALUE=\"typed\""), String::npos) << g->GetCells(2, 3);
    EXPECT_EQ(g->GetFormControlID(), L"k1");
}

// The open state of the thread's input context, as the grid's window has it.
bool ImeOpen(HWND Wnd)
{
    // Without a context the answer is closed. A context that was obtained has to be released
    // again, and a null one must not be.
    HIMC context = ImmGetContext(Wnd);
    const bool open = context && ImmGetOpenStatus(context);
    if (context)
        ImmReleaseContext(Wnd, context);
    return open;
}

void SetImeOpen(HWND Wnd, bool Open)
{
    HIMC context = ImmGetContext(Wnd);
    // The assertion leaves this helper only; the calling test goes on with the state unchanged and
    // the failure recorded.
    ASSERT_NE(context, nullptr);
    ImmSetOpenStatus(context, Open);
    ImmReleaseContext(Wnd, context);
}

TEST(InplaceEditing, ImeModeHoldsWhileTheEditorHasTheFocus)
{
    struct Case {
        const char* what;
        TImeMode mode;
        bool openBefore;
        bool hasContext;
        bool openWhileEditing;
        // Compared as a whole and not bit by bit, so for such a mode no other conversion flag may
        // be set.
        DWORD conversion;  // checked when not 0
    };
    const Case cases[] = {
        {"don't care leaves it open", imDontCare, true, true, true, 0},
        {"don't care leaves it closed", imDontCare, false, true, false, 0},
        {"open", imOpen, false, true, true, 0},
        {"close", imClose, true, true, false, 0},
        {"disabled: no context for the editor", imDisable, false, false, false, 0},
        {"hiragana", imHira, false, true, true, IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE},
        {"single-width katakana", imSKata, false, true, true, IME_CMODE_NATIVE | IME_CMODE_KATAKANA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TEditGrid g;
        // The editor does not exist before the first edit, so it is opened and closed once to have
        // an object on which the mode can be set.
        g.Edit(1, 1);
        ASSERT_TRUE(g.EditorShown());
        Chord({VK_ESCAPE});
        auto* editor = dynamic_cast<TAdvInplaceEdit*>(g.grid->InplaceEditor());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetImeMode(), imDontCare) << "the start value";
        editor->SetImeMode(c.mode);
        // The state is set through the grid's window. By default the windows of a thread share one
        // input context, so the editor finds it there when it takes the focus.
        SetImeOpen(g.grid->Handle(), c.openBefore);
        g.Edit(1, 1);
        ASSERT_TRUE(g.EditorShown());
        ASSERT_EQ(GetFocus(), g.EditorWindow());
        HIMC context = ImmGetContext(g.EditorWindow());
        // Disabling takes the context away from the editor's window, so there is no open state to
        // ask for in that case and the block below is skipped.
        EXPECT_EQ(context != nullptr, c.hasContext);
        if (context) {
            EXPECT_EQ(ImmGetOpenStatus(context) != FALSE, c.openWhileEditing);
            DWORD conversion = 0, sentence = 0;
            ImmGetConversionStatus(context, &conversion, &sentence);
            if (c.conversion) {
                EXPECT_EQ(conversion, c.conversion);
            }
            ImmReleaseContext(g.EditorWindow(), context);
        }
        // Typing still reaches the cell.
        Type(L"ab");
        Chord({VK_RETURN});
        EXPECT_EQ(g.grid->GetCells(1, 1), L"ab");
        EXPECT_NE(GetFocus(), g.EditorWindow());
        // The window must have its context back after the edit even in the disabled case;
        // otherwise the next edit would start without one.
        HIMC after = ImmGetContext(g.EditorWindow());
        EXPECT_NE(after, nullptr) << "the editor's window has the default context again";
        if (after)
            ImmReleaseContext(g.EditorWindow(), after);
        // The open state is not put back after the edit: what the mode set stays in force. Only
        // the disabled mode leaves the state from before, since it did not touch the shared
        // context.
        EXPECT_EQ(ImeOpen(g.grid->Handle()), c.openWhileEditing || (c.mode == imDisable && c.openBefore))
            << "the open state as the edit left it";
    }
}

TEST(InplaceEditing, ImeNameOfNoInstalledInputMethodLeavesTheLayout)
{
    TEditGrid g;
    g.Edit(1, 1);
    Chord({VK_ESCAPE});
    auto* editor = dynamic_cast<TAdvInplaceEdit*>(g.grid->InplaceEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetImeName(), L"");
    editor->SetImeName(L"No Such Input Method");
    // The name is looked up when the editor takes the focus. As no installed method has it, the
    // layout must be the same during the edit and after it.
    const HKL before = GetKeyboardLayout(0);
    g.Edit(1, 1);
    ASSERT_TRUE(g.EditorShown());
    EXPECT_EQ(GetKeyboardLayout(0), before);
    Type(L"x");
    Chord({VK_RETURN});
    EXPECT_EQ(g.grid->GetCells(1, 1), L"x");
    EXPECT_EQ(GetKeyboardLayout(0), before);
}

} // namespace


// --- the text editor's own keys, clipboard and history ------------------------------------------

namespace {

// Gives an empty string both when the clipboard cannot be opened and when it holds no text, so
// callers cannot tell the two apart.
std::wstring ClipboardText()
{
    std::wstring text;
    if (!OpenClipboard(nullptr))
        return text;
    // The handle belongs to the clipboard and must not be freed here. The text is copied up to its
    // terminating zero while the block is locked, and the block is unlocked before the clipboard
    // is closed.
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
            text = p;
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return text;
}

std::pair<DWORD, DWORD> EditorSel(HWND editor)
{
    DWORD start = 0, end = 0;
    SendMessageW(editor, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
}

struct OwnKeyCase {
    const char* name;
    std::function<void(TEditGrid&)> setup;   // before the editor opens on (2, 2) holding "abc"
    std::function<void(TEditGrid&)> act;
    // Runs with the editor still in the state the keys left it in; it may be open or already
    // ended.
    std::function<void(TEditGrid&)> check;
};

} // namespace

TEST(InplaceEditing, TheTextEditorsOwnKeysClipboardAndHistory)
{
    const std::wstring dec(1, GetDecimalSeparatorChar());
    // Some numbers: cutting characters 1 to 3 of abc takes bc and leaves a. In the float case the
    // same range covers the separator and the 5, so the typed separator is allowed because the old
    // one goes with the selection. In the mask case 5 fills the mask and ends the edit, so the 6
    // no longer reaches the cell and 1235 is stored.
    const OwnKeyCase cases[] = {
        {"a refused copy leaves the clipboard", [](TEditGrid& g) {
             g->OnClipboardCopy = [](TObject*, bool& Allow) { Allow = false; };
         },
         [](TEditGrid& g) {
             PutOnClipboard(L"before");
             SendMessageW(g.EditorWindow(), EM_SETSEL, 0, -1);
             Chord({VK_CONTROL, 'C'});
         },
         [](TEditGrid&) { EXPECT_EQ(ClipboardText(), L"before"); }},
        {"an allowed copy takes the selection, the editor as sender", [](TEditGrid& g) {
             g->OnClipboardCopy = [&g](TObject* Sender, bool&) {
                 EXPECT_EQ(Sender, static_cast<TObject*>(g->InplaceEditor()));
             };
         },
         [](TEditGrid& g) {
             PutOnClipboard(L"before");
             SendMessageW(g.EditorWindow(), EM_SETSEL, 0, -1);
             Chord({VK_CONTROL, 'C'});
         },
         [](TEditGrid&) { EXPECT_EQ(ClipboardText(), L"abc"); }},
        {"a refused cut keeps the text", [](TEditGrid& g) {
             g->OnClipboardCut = [](TObject*, bool& Allow) { Allow = false; };
         },
         [](TEditGrid& g) {
             PutOnClipboard(L"before");
             SendMessageW(g.EditorWindow(), EM_SETSEL, 0, -1);
             Chord({VK_CONTROL, 'X'});
         },
         [](TEditGrid& g) {
             EXPECT_EQ(g.EditorText(), L"abc");
             EXPECT_EQ(ClipboardText(), L"before");
         }},
        {"an allowed cut moves the selection", [](TEditGrid&) {},
         [](TEditGrid& g) {
             PutOnClipboard(L"before");
             SendMessageW(g.EditorWindow(), EM_SETSEL, 1, 3);
             Chord({VK_CONTROL, 'X'});
         },
         [](TEditGrid& g) {
             EXPECT_EQ(g.EditorText(), L"a");
             EXPECT_EQ(ClipboardText(), L"bc");
         }},
        {"lookup history keeps an ended edit's text", [](TEditGrid& g) { g->SetLookupHistory(true); },
         [](TEditGrid&) {
             Type(L"d");
             Chord({VK_RETURN});
         },
         [](TEditGrid& g) {
             EXPECT_GE(g->GetLookupItems()->IndexOf(L"abcd"), 0);
             EXPECT_EQ(g->GetLookupItems()->Count(), 1);
         }},
        {"float: a typed separator replaces the selected one", [](TEditGrid& g) {
             g->SetDefaultEditor(edFloat);
             g->SetCells(2, 2, L"1" + std::wstring(1, GetDecimalSeparatorChar()) + L"5");
         },
         [dec](TEditGrid& g) {
             SendMessageW(g.EditorWindow(), EM_SETSEL, 1, 3);
             Type(dec);
         },
         [dec](TEditGrid& g) { EXPECT_EQ(g.EditorText(), L"1" + dec); }},
        {"line feed on Enter breaks the line and keeps the edit", [](TEditGrid& g) {
             g->SetMultilineCells(true);
             g->SetRowHeights(2, 60);
             g->GetNavigation()->SetLineFeedOnEnter(true);
         },
         [](TEditGrid&) {
             Chord({VK_RETURN});
             Type(L"d");
         },
         [](TEditGrid& g) {
             EXPECT_TRUE(g.EditorShown());
             EXPECT_EQ(g.EditorText(), L"abc\r\nd");
         }},
        {"auto advance when the text reaches the edit length", [](TEditGrid& g) {
             g->SetMaxEditLength(4);
             g->GetNavigation()->SetAdvanceAuto(true);
             g->GetNavigation()->SetAdvanceOnEnter(true);
         },
         [](TEditGrid&) { Type(L"d"); },
         [](TEditGrid& g) {
             EXPECT_EQ(g->GetCells(2, 2), L"abcd");
             EXPECT_NE(std::make_pair(g->GetCol(), g->GetRow()), std::make_pair(2, 2));
         }},
        {"auto advance by a full mask keeps the typing", [](TEditGrid& g) {
             g->OnGetEditMask = [](TObject*, int, int, String& Value) { Value = L"0000;0;_"; };
             g->GetNavigation()->SetAdvanceAuto(true);
             g->SetCells(2, 2, L"1234");
         },
         [](TEditGrid&) {
             Chord({VK_END});
             Chord({VK_BACK});
             Type(L"56");
         },
         [](TEditGrid& g) {
             EXPECT_EQ(g->GetCells(2, 2), L"1235");
             EXPECT_NE(std::make_pair(g->GetCol(), g->GetRow()), std::make_pair(2, 2));
         }},
        {"Ctrl+Enter with line feed on Enter ends the edit with the typing", [](TEditGrid& g) {
             g->SetMultilineCells(true);
             g->SetRowHeights(2, 60);
             g->GetNavigation()->SetLineFeedOnEnter(true);
             g->GetNavigation()->SetAllowCtrlEnter(true);
         },
         [](TEditGrid&) {
             Type(L"d");
             Chord({VK_CONTROL, VK_RETURN});
         },
         [](TEditGrid& g) { EXPECT_EQ(g->GetCells(2, 2), L"abcd"); }},
        {"Home and End put the caret at the ends", [](TEditGrid&) {},
         [](TEditGrid& g) {
             Chord({VK_HOME});
             Type(L"x");
             Chord({VK_END});
             Type(L"y");
         },
         [](TEditGrid& g) { EXPECT_EQ(g.EditorText(), L"xabcy"); }},
    };
    for (const OwnKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases write to the real clipboard, so its text is remembered for each case and put
        // back after it.
        const std::wstring clipboardBefore = ClipboardText();
        {
            // The inner block destroys the grid before the clipboard is restored, so nothing the
            // grid does on closing can overwrite the restored text.
            TEditGrid g;
            g->GetNavigation()->SetEditSelectAll(false);
            g->SetCells(2, 2, L"abc");
            c.setup(g);
            g.Edit(2, 2, false);
            ASSERT_TRUE(g.EditorShown());
            c.act(g);
            c.check(g);
            // Some cases end the edit themselves. Where the editor is still open, Escape closes it
            // without storing.
            if (g.EditorShown())
                Chord({VK_ESCAPE});
        }
        PutOnClipboard(clipboardBefore);
    }
}

namespace {

// An application's grid that follows the caret and formula editing.
class THookGrid : public TAdvStringGrid {
public:
    using TAdvStringGrid::TAdvStringGrid;
    std::vector<int> caretMoves;
    std::vector<bool> formula;
    // The grid calls this with the caret's position, counted in characters from 0; only that
    // number is kept.
    void EditCaretMoved(const String&, TPoint, int SelStart) override { caretMoves.push_back(SelStart); }
    void FormulaEditing(bool Active) override { formula.push_back(Active); }
};

} // namespace

TEST(InplaceEditing, TheCaretAndFormulaHooksFollowTheTyping)
{
    // TEditGrid is tied to the plain grid class, so its preparation is repeated here for the
    // derived one: editing on, form in front, focus on the grid.
    TShownGrid<THookGrid> g(6, 12);
    g->SetOptions(g->GetOptions() + goEditing);
    g->GetNavigation()->SetEditSelectAll(false);
    SetForegroundWindow(g.form->Handle());
    g->SetCells(2, 2, L"");
    g->FocusCell(2, 2);
    g->SetFocus();
    Pump();
    Chord({VK_F2});
    // Opening the editor may already have moved the caret or reported a formula, so both records
    // are emptied and hold what the typing causes.
    g->caretMoves.clear();
    g->formula.clear();
    Type(L"=1");
    // The caret stands at 1 behind the equals sign and at 2 behind the digit, one report per
    // character.
    EXPECT_EQ(g->caretMoves, (std::vector<int>{1, 2}));
    ASSERT_FALSE(g->formula.empty());
    // A text that starts with an equals sign counts as a formula. Leaving the editor must take
    // that back, which the last check looks for.
    EXPECT_TRUE(g->formula.back());
    Chord({VK_ESCAPE});
    ASSERT_FALSE(g->caretMoves.empty());
    EXPECT_EQ(g->caretMoves.back(), -1) << "leaving the editor";
    EXPECT_FALSE(g->formula.back());
}
