// What happens to a typed edit when it ends, on a shown grid through real
// keys: it joins the undo history, a cell checker corrects and marks it, an
// application's checker may refuse or change it, a refusal shows the
// invalid-entry balloon on whichever editor the user typed into.
#include "AdvGridEditors.h"
#include "AsgCombo.h"
#include "BaseGridUndo.h"
#include "DataGridSupport.h"
#include "GridEditorFixture.h"
#include "GridKeyInput.h"
#include "StdCtrls.h"
#include "UniqueHandle.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

using namespace datagrid_test;

namespace {

// Pumping after the keys lets the editors act on them before the caller reads a cell or the focus,
// so the tests can check results straight after typing.
void Type(const std::wstring& Text)
{
    TypeText(Text);
    PumpEditors();
}

// Takes the keys of one combination together: {VK_CONTROL, 'Z'} is Ctrl+Z, and a single entry such
// as {VK_RETURN} is a plain key press.
void Chord(std::initializer_list<WORD> Keys)
{
    PressChord(Keys);
    PumpEditors();
}

// Replaces the text of cell (2, 2) by typing and Enter.
void TypeIntoCell(TEditorGrid& g, const std::wstring& Text, int Col = 2, int Row = 2)
{
    g.Edit(Col, Row);
    // Typing goes to whichever window has the focus, so with the focus still on the grid the text
    // would miss the editor. A failure here returns from this helper only; the calling test runs
    // on.
    ASSERT_NE(GetFocus(), g->GetHandle()) << "no editor took the focus";
    // Selecting from 0 to -1 takes in the whole text, so the first typed character replaces the
    // old content instead of adding to it.
    SendMessageW(GetFocus(), EM_SETSEL, 0, -1);
    Type(Text);
    Chord({VK_RETURN});
}

// Corrects one misspelling and marks every text holding "xx" as wrong.
class TSpellingCheck : public TAdvStringGridCheck {
public:
    using TAdvStringGridCheck::TAdvStringGridCheck;
    // Only the first "teh" is replaced: "teh xx" becomes "the xx", while "teh teh" would become
    // "the teh".
    String Correct(int, int, const String& s) override
    {
        String r = s;
        const size_t at = r.find(L"teh");
        if (at != String::npos)
            r.replace(at, 3, L"the");
        return r;
    }
    // The brackets go round the whole text, not just the offending part: "the xx" gives "[the
    // xx]". Text without "xx" comes back as it was.
    String MarkError(int, int, const String& s) override
    {
        return s.find(L"xx") == String::npos ? s : L"[" + s + L"]";
    }
};

class TRecordingValidate : public IPackCellValidate {
public:
    bool refuse = false;
    // Empty means the value is left alone, so this checker cannot be used to blank a cell.
    String replaceWith;
    std::vector<String> seen;
    void ValidateCell(int, int, bool& Valid, String& Value) override
    {
        // Recorded before any replacement, so the list holds what the grid passed in, not what the
        // checker made of it.
        seen.push_back(Value);
        if (refuse)
            Valid = false;
        if (!replaceWith.empty())
            Value = replaceWith;
    }
};

// Every EM_SHOWBALLOONTIP the thread's windows are sent, by window.
std::vector<HWND>* balloonTargets = nullptr;

// A hook procedure has no context argument, hence the namespace-level pointer; while it is null,
// nothing is recorded.
LRESULT CALLBACK RecordBalloons(int Code, WPARAM W, LPARAM L)
{
    const auto* msg = reinterpret_cast<const CWPSTRUCT*>(L);
    // The code is tested first because the message structure may only be read for HC_ACTION.
    if (Code == HC_ACTION && msg->message == EM_SHOWBALLOONTIP && balloonTargets)
        balloonTargets->push_back(msg->hwnd);
    return CallNextHookEx(nullptr, Code, W, L);
}

} // namespace

TEST(EditValidation, ATypedEditUndoesAndRedoesWithTheApplicationsKeys)
{
    TEditorGrid g;
    TOwned<TAdvGridUndoRedo> undo(New<TAdvGridUndoRedo>(nullptr));
    g->SetUndoRedo(undo.get());
    // The grid leaves Ctrl+Z and Ctrl+Y to the application.
    g->OnKeyDown = [&](TObject*, Word& Key, TShiftState Shift) {
        // The virtual key code of a letter key equals its uppercase ASCII letter, so comparing
        // with 'Z' works whatever the state of Shift.
        if (Shift.Contains(ssCtrl) && Key == 'Z')
            undo->Undo();
        if (Shift.Contains(ssCtrl) && Key == 'Y')
            undo->Redo();
    };
    TypeIntoCell(g, L"new");
    ASSERT_EQ(g->GetCells(2, 2), L"new");
    EXPECT_TRUE(undo->CanUndo());
    // The undo keys are handled in the grid's own OnKeyDown, so the grid itself must have the
    // focus before the chords are sent.
    g->SetFocus();
    Chord({VK_CONTROL, 'Z'});
    EXPECT_EQ(g->GetCells(2, 2), L"r2c2");
    // The history held a single edit, so one undo uses it up.
    EXPECT_FALSE(undo->CanUndo());
    Chord({VK_CONTROL, 'Y'});
    EXPECT_EQ(g->GetCells(2, 2), L"new");

    // A refused edit and an edit that changes nothing leave no step behind.
    g->OnCellValidate = [](TObject*, int, int, String&, bool& Valid) { Valid = false; };
    TypeIntoCell(g, L"refused", 3, 3);
    Chord({VK_ESCAPE});
    // With the refusing handler still attached, the next edit would be turned down too, and the
    // case of an accepted but unchanged text would go untested.
    g->OnCellValidate = nullptr;
    TypeIntoCell(g, L"r4c4", 4, 4);
    // The one step is the edit of cell (2, 2), undone and redone above; neither later edit added
    // to it.
    EXPECT_EQ(undo->GetItems()->Count(), 1);
    // The undo object is declared after the grid and so destroyed before it; detaching it first
    // keeps the grid from holding a dead pointer.
    g->SetUndoRedo(nullptr);
}

TEST(EditValidation, TheCellCheckerCorrectsBeforeAndMarksAfterTheEvent)
{
    struct Case {
        bool correct, mark;
        const wchar_t* event;
        const wchar_t* cell;
    };
    // In the last row "teh xx" is corrected to "the xx", which the event sees, and only then
    // marked, so the cell ends as "[the xx]". The event column therefore has no brackets in it.
    const Case cases[] = {
        {false, false, L"teh xx", L"teh xx"},
        {true, false, L"the xx", L"the xx"},
        {false, true, L"teh xx", L"[teh xx]"},
        {true, true, L"the xx", L"[the xx]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.correct) + std::to_string(c.mark));
        TEditorGrid g;
        TOwned<TSpellingCheck> check(New<TSpellingCheck>(nullptr));
        check->SetAutoCorrect(c.correct);
        check->SetAutoMarkError(c.mark);
        g->SetCellChecker(check.get());
        TOwned<TAdvGridUndoRedo> undo(New<TAdvGridUndoRedo>(nullptr));
        g->SetUndoRedo(undo.get());
        String seen;
        g->OnCellValidate = [&](TObject*, int, int, String& Value, bool&) { seen = Value; };
        TypeIntoCell(g, L"teh xx");
        EXPECT_EQ(seen, c.event);
        EXPECT_EQ(g->GetCells(2, 2), c.cell);
        // The history holds what the cell holds.
        ASSERT_EQ(undo->GetItems()->Count(), 1);
        EXPECT_EQ(undo->GetItems()->Item(0)->GetValue(), c.cell);
        EXPECT_EQ(undo->GetItems()->Item(0)->GetOrigValue(), L"r2c2");
        g->SetUndoRedo(nullptr);
        g->SetCellChecker(nullptr);
    }
}

TEST(EditValidation, ARegisteredCheckerIsAskedAfterTheEvent)
{
    TEditorGrid g;
    TRecordingValidate checker;
    g->SetCellValidate(&checker);
    // The appended "!" shows the order: the checker can only record "a!" if the event ran first.
    g->OnCellValidate = [](TObject*, int, int, String& Value, bool&) { Value += L"!"; };

    TypeIntoCell(g, L"a");
    ASSERT_EQ(checker.seen.size(), 1u);
    EXPECT_EQ(checker.seen[0], L"a!");
    EXPECT_EQ(g->GetCells(2, 2), L"a!");

    // The event turns "b" into "b!", then the checker's replacement wins and the cell gets "B".
    checker.replaceWith = L"B";
    TypeIntoCell(g, L"b", 2, 3);
    EXPECT_EQ(g->GetCells(2, 3), L"B");

    // A refusal keeps the old text in the cell and the editor open with the
    // value the checker left.
    checker.replaceWith.clear();
    checker.refuse = true;
    TypeIntoCell(g, L"c", 2, 4);
    EXPECT_EQ(g->GetCells(2, 4), L"c!");
    EXPECT_TRUE(g->GetEditorMode());
    Chord({VK_ESCAPE});
    g->SetCellValidate(nullptr);
}

TEST(EditValidation, TheInvalidEntryBalloonPointsAtEveryKindOfEditor)
{
    struct Case {
        const char* name;
        TEditorType kind;
    };
    const Case cases[] = {
        {"text", edNormal}, {"spin", edSpinEdit}, {"combo", edComboEdit}, {"edit button", edEditBtn}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEditorGrid g;
        g.KindInColumn(c.kind);
        g->SetInvalidEntryTitle(L"Wrong");
        g->SetInvalidEntryText(L"Digits only");
        g->OnCellValidate = [](TObject*, int, int, String&, bool& Valid) { Valid = false; };
        std::vector<HWND> targets;
        balloonTargets = &targets;
        // WH_CALLWNDPROC sees sent messages before the target window does. Limiting the hook to
        // the current thread lets the procedure live in this program, with no module handle.
        const THookHandle hook(SetWindowsHookExW(WH_CALLWNDPROC, RecordBalloons, nullptr, GetCurrentThreadId()));
        TypeIntoCell(g, L"5");
        // Recording stops here, so the Escape below adds nothing and the pointer does not outlive
        // the vector.
        balloonTargets = nullptr;
        // The window the user typed into, now reopened.
        const HWND typedInto = GetFocus();
        ASSERT_EQ(targets.size(), 1u);
        EXPECT_EQ(targets[0], typedInto);
        if (c.kind == edComboEdit) {
            // A combo box contains a child edit control, and EM_SHOWBALLOONTIP is an edit control
            // message, so the target must be that child and not the combo box itself.
            EXPECT_TRUE(IsChild(g->GetCombobox()->GetHandle(), targets[0]));
        }
        Chord({VK_ESCAPE});
    }
}

// However a typed edit ends, it is validated once, before the current cell
// moves: the checker corrects it, the handler sees it, the history takes
// it; a refusal keeps the old text, and inside the grid keeps the editor
// open on the edited cell.
TEST(EditValidation, EveryWayATypedEditEndsValidatesItOnce)
{
    struct Case {
        const char* name;
        std::function<void(TEditorGrid&, TWinControl* Other)> end;
        // When set, a refusal is not expected to leave the current cell and the open editor in
        // place, since the focus has gone to another window.
        bool leavesTheGrid;
    };
    // Clicks the middle of the cell, clear of its borders; row 0 serves as the header row.
    const auto clickAt = [](TEditorGrid& g, int Col, int Row) {
        const TRect cell = g->CellRect(Col, Row);
        ClickAt(g.grid, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        PumpEditors();
    };
    const Case cases[] = {
        {"Enter", [](TEditorGrid&, TWinControl*) { Chord({VK_RETURN}); }, false},
        {"Tab", [](TEditorGrid&, TWinControl*) { Chord({VK_TAB}); }, false},
        {"arrow down", [](TEditorGrid&, TWinControl*) { Chord({VK_DOWN}); }, false},
        {"page down", [](TEditorGrid&, TWinControl*) { Chord({VK_NEXT}); }, false},
        {"a click on another cell", [&](TEditorGrid& g, TWinControl*) { clickAt(g, 4, 5); }, false},
        {"a click on a header cell", [&](TEditorGrid& g, TWinControl*) { clickAt(g, 4, 0); }, false},
        {"a move by code", [](TEditorGrid& g, TWinControl*) { g->SetRow(6); }, false},
        {"focus to another window",
         [](TEditorGrid&, TWinControl* Other) {
             Other->SetFocus();
             PumpEditors();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool refuse : {false, true}) {
            SCOPED_TRACE(refuse ? "refused" : "accepted");
            TEditorGrid g;
            TEdit* other = New<TEdit>(g.form);
            other->SetParent(g.form);
            other->SetBounds(10, 320, 100, 22);
            TOwned<TSpellingCheck> check(New<TSpellingCheck>(nullptr));
            check->SetAutoCorrect(true);
            g->SetCellChecker(check.get());
            TOwned<TAdvGridUndoRedo> undo(New<TAdvGridUndoRedo>(nullptr));
            g->SetUndoRedo(undo.get());
            std::vector<String> seen;
            // The handler sees the text after correction: "teh" arrives as "the", while "bad" has
            // nothing to correct and arrives unchanged.
            g->OnCellValidate = [&](TObject*, int, int, String& Value, bool& Valid) {
                seen.push_back(Value);
                Valid = !refuse;
            };
            g.Edit(2, 2);
            ASSERT_NE(GetFocus(), g->GetHandle()) << "no editor took the focus";
            SendMessageW(GetFocus(), EM_SETSEL, 0, -1);
            Type(refuse ? L"bad" : L"teh");
            c.end(g, other);
            // Comparing the whole list checks the value and the count together; a second
            // validation would add an entry and fail.
            EXPECT_EQ(seen, std::vector<String>{refuse ? L"bad" : L"the"});
            if (!refuse) {
                EXPECT_EQ(g->GetCells(2, 2), L"the");
                EXPECT_EQ(undo->GetItems()->Count(), 1);
                // EXPECT_EQ does not stop the test, so this guard keeps Item(0) from being read on
                // an empty history.
                if (undo->GetItems()->Count() == 1) {
                    EXPECT_EQ(undo->GetItems()->Item(0)->GetValue(), L"the");
                    EXPECT_EQ(undo->GetItems()->Item(0)->GetOrigValue(), L"r2c2");
                }
            } else {
                EXPECT_EQ(g->GetCells(2, 2), L"r2c2");
                EXPECT_EQ(undo->GetItems()->Count(), 0);
                if (!c.leavesTheGrid) {
                    // Had the grid moved first and validated afterwards, the current cell would
                    // already be another one here.
                    EXPECT_EQ(TPoint(g->GetCol(), g->GetRow()), TPoint(2, 2));
                    EXPECT_TRUE(g->InplaceEditor() && g->InplaceEditor()->Visible()) << "the editor stays open";
                }
                // The handler still refuses, so the edit is dropped with Escape rather than left
                // pending when the grid is torn down.
                Chord({VK_ESCAPE});
            }
            g->SetUndoRedo(nullptr);
            g->SetCellChecker(nullptr);
        }
    }
}
