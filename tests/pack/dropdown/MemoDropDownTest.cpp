// The memo editor (the first line in the edit, typing replacing all lines,
// the keys of the open memo) and the control editor (any control in the
// popup, also when set while loading).
#include "AdvMemoDropDown.h"
#include "DropDownInput.h"
#include "SysUtils.h"

using namespace pack_test;
using namespace dropdown_input;

namespace {

// Two controls share the form: the memo drop-down under test and a plain edit that serves as
// another place for the focus. SetUp shows the form last, so both have their bounds, parent and
// tab stop before a window appears.
class MemoDropDownTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        other = New<TEdit>(form);
        other->SetBounds(10, 300, 80, 21);
        other->SetParent(form);
        other->SetTabStop(true);
        edit = New<TAdvMemoDropDown>(form);
        edit->SetBounds(20, 20, 150, 21);
        edit->SetParent(form);
        edit->SetTabStop(true);
        ShowForm();
    }
    // Writes through the memo's lines and not through SetText, so the value that Escape restores
    // stays what the last SetText made it. The temporary list is gone when the helper returns,
    // while the tests read the lines after that.
    void SetLines(std::initializer_list<const wchar_t*> Lines)
    {
        TOwned<TStringList> lines(New<TStringList>());
        for (const wchar_t* line : Lines)
            lines->Add(line);
        edit->SetMemoText(lines.get());
        Pump();
    }
    std::vector<String> MemoLines() const
    {
        std::vector<String> lines;
        TStrings* text = edit->GetMemoText();
        for (int i = 0; i < text->Count(); ++i)
            lines.push_back(text->Get(i));
        return lines;
    }
    // Opens the popup with the focus in the memo.
    void Open()
    {
        // The focus enters the edit first and moves into the memo after the popup is up, because
        // the keys that follow are meant for the memo. A failed ASSERT leaves this helper alone,
        // and the calling test runs on.
        edit->SetFocus();
        Pump();
        edit->ShowDropDown();
        Pump();
        ASSERT_TRUE(edit->GetDroppedDown());
        edit->GetMemo()->SetFocus();
        Pump();
    }

    TEdit* other = nullptr;
    TAdvMemoDropDown* edit = nullptr;
};

TEST_F(MemoDropDownTest, TheEditShowsTheFirstLineFittedWhenTypingIsOff)
{
    SetLines({L"A", L"B"});
    EXPECT_EQ(edit->GetText(), L"A");
    // The same lines are set again after typing is switched off, so the check does not depend on
    // SetEditorEnabled refreshing the shown text by itself.
    edit->SetEditorEnabled(false);
    SetLines({L"A", L"B"});
    EXPECT_EQ(edit->GetText(), L"A...");
    SetLines({L"A"});
    EXPECT_EQ(edit->GetText(), L"A") << "a single line has nothing more to hint at";
    SetLines({L"A rather long first line that cannot fit into the edit at all", L"B"});
    const String shown = edit->GetText();
    // At least one letter must remain before the three dots. The check also keeps size() - 3 below
    // from wrapping around on a shorter text.
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown.substr(shown.size() - 3), L"...");
    // The bitmap's canvas, given the edit's font, measures the shown text with its dots, which
    // must fit the inner width of the edit and not its outer 150.
    TOwned<TBitmap> probe(New<TBitmap>());
    probe->GetCanvas()->GetFont()->Assign(edit->GetFont());
    EXPECT_LE(MeasureTextSize(probe->GetCanvas(), shown).cx, edit->GetEditRect().Width());
}

TEST_F(MemoDropDownTest, TypingIntoTheEditReplacesAllLines)
{
    SetLines({L"one", L"two", L"three"});
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    edit->SetFocus();
    Pump();
    // Ctrl+A selects the one line the edit shows, and the typed letters replace it. The hidden
    // lines two and three go as well, leaving xy as the whole value.
    Key('A', VK_CONTROL);
    TypeChars(L"xy");
    EXPECT_EQ(MemoLines(), (std::vector<String>{L"xy"}));
    EXPECT_GT(changes, 0);
    // SetText splits at the line break, so a text of two lines gives two memo lines.
    edit->SetText(L"p\r\nq");
    EXPECT_EQ(MemoLines(), (std::vector<String>{L"p", L"q"}));
}

TEST_F(MemoDropDownTest, KeysOfTheOpenMemo)
{
    // This is the value Escape must bring back at the end. The SetLines call after it changes the
    // lines but not that value.
    edit->SetText(L"first");
    SetLines({L"one", L"two"});
    // Enter starts a new line and the popup stays.
    Open();
    // The caret goes to the start of the memo, down to the second line and to its end, so Enter
    // there opens a third line, which receives the z.
    Key(VK_HOME, VK_CONTROL);
    Key(VK_DOWN);
    Key(VK_END);
    Key(VK_RETURN);
    TypeChars(L"z");
    EXPECT_TRUE(edit->GetDroppedDown());
    EXPECT_EQ(MemoLines(), (std::vector<String>{L"one", L"two", L"z"}));
    EXPECT_EQ(edit->GetText(), L"one") << "the edit follows with the first line";
    // Ctrl+A selects all of the memo.
    Key('A', VK_CONTROL);
    const String all = edit->GetMemo()->GetText();
    EXPECT_EQ(edit->GetMemo()->GetSelLength(), static_cast<int>(all.size()));
    // Tab closes keeping the lines, selects the value and inserts nothing.
    Key(VK_TAB);
    EXPECT_FALSE(edit->GetDroppedDown());
    EXPECT_EQ(MemoLines(), (std::vector<String>{L"one", L"two", L"z"}));
    EXPECT_EQ(edit->GetMemo()->GetText().find(L'\t'), String::npos);
    // A start of 0 and a length of 3 cover the whole of "one", the first line shown in the edit.
    EXPECT_EQ(edit->GetSelStart(), 0);
    EXPECT_EQ(edit->GetSelLength(), 3);
    // Closed otherwise, the caret stands at the start with nothing selected.
    Sleep(260);
    Open();
    edit->HideDropDown(false);
    Pump();
    EXPECT_EQ(edit->GetSelStart(), 0);
    EXPECT_EQ(edit->GetSelLength(), 0);
    // Escape closes and brings back the value of the last SetText.
    Sleep(260);
    Open();
    // Escape drops more than this letter: one, two and z, which survived the earlier closings,
    // give way to "first" too.
    TypeChars(L"q");
    Key(VK_ESCAPE);
    EXPECT_FALSE(edit->GetDroppedDown());
    EXPECT_EQ(MemoLines(), (std::vector<String>{L"first"}));
    EXPECT_EQ(edit->GetText(), L"first");
}

// Each key that closes the open memo from inside it: all but Escape keep the
// lines typed; Escape brings back the value of the last SetText.
TEST_F(MemoDropDownTest, KeysThatCloseTheOpenMemo)
{
    const struct {
        const char* what;
        WORD key, modifier;
        std::vector<String> lines;
    } cases[] = {
        {"F4", VK_F4, 0, {L"one", L"two", L"z"}},
        {"Alt+Up", VK_UP, VK_MENU, {L"one", L"two", L"z"}},
        {"Alt+Down", VK_DOWN, VK_MENU, {L"one", L"two", L"z"}},
        {"Escape", VK_ESCAPE, 0, {L"first"}},
    };
    for (const auto& c : cases) {
        // Each case sets both values again, since the Escape case overwrites the lines: "first" is
        // what Escape restores, one and two are what the other keys keep.
        edit->SetText(L"first");
        SetLines({L"one", L"two"});
        Sleep(260);
        Open();
        Key(VK_END, VK_CONTROL);
        // One typed letter must raise the event exactly once. The handler refers to this local
        // counter, so it is removed before the key closes the popup and before the counter goes
        // out of scope.
        int memoChanges = 0;
        edit->OnMemoChange = [&](TObject*) { ++memoChanges; };
        TypeChars(L"z");
        EXPECT_EQ(memoChanges, 1) << c.what;
        edit->OnMemoChange = nullptr;
        Key(c.key, c.modifier);
        EXPECT_FALSE(edit->GetDroppedDown()) << c.what;
        EXPECT_EQ(MemoLines(), c.lines) << c.what;
        EXPECT_EQ(edit->GetText(), c.lines.front()) << c.what;
        // Closes a popup that a failed case left open, so the next case starts from a closed one.
        edit->HideDropDown(false);
        Pump();
    }
}

TEST_F(MemoDropDownTest, AutoDropOpensOnEnteringAndDoesNotReopen)
{
    edit->SetAutoDrop(true);
    // The focus rests in the other edit first, so that focusing the drop-down counts as entering
    // it. After the closing the focus is in the edit again, and that must not open the popup a
    // second time.
    other->SetFocus();
    Pump();
    edit->SetFocus();
    Pump();
    ASSERT_TRUE(edit->GetDroppedDown());
    edit->HideDropDown(false);
    Pump();
    EXPECT_FALSE(edit->GetDroppedDown());
    EXPECT_TRUE(edit->Focused());
    EXPECT_TRUE(edit->GetAutoDrop());
}

TEST_F(MemoDropDownTest, ReadOnlyAppliesAtOnceAndOtherOptionsAtTheNextOpening)
{
    edit->SetMaxLength(6);
    Open();
    EXPECT_EQ(edit->GetMemo()->GetMaxLength(), 6) << "the edit's length limit";
    // Read-only reaches the open memo immediately, while the scroll bars and the popup menu still
    // show their old values. They are checked again after closing and opening once more.
    edit->SetMemoReadOnly(true);
    EXPECT_TRUE(edit->GetMemo()->GetReadOnly());
    edit->SetMemoScrollBars(ssVertical);
    EXPECT_EQ(edit->GetMemo()->GetScrollBars(), ssNone);
    auto* menu = New<TPopupMenu>(form);
    edit->SetMemoPopup(menu);
    EXPECT_EQ(edit->GetMemo()->GetPopupMenu(), nullptr);
    edit->HideDropDown(false);
    Pump();
    Sleep(260);
    Open();
    EXPECT_EQ(edit->GetMemo()->GetScrollBars(), ssVertical);
    EXPECT_EQ(edit->GetMemo()->GetPopupMenu(), menu);
    edit->HideDropDown(false);
    Pump();
}

// ---------------------------------------------------------------------------

TEST_F(MemoDropDownTest, AControlDropDownHoldsAnyControlAlsoWhenSetWhileLoading)
{
    auto* holder = New<TAdvControlDropDown>(form);
    // The control is handed over between BeginLoading and EndLoading, so its move into the popup
    // is checked after EndLoading. Setting the same control again must leave it there and visible.
    holder->BeginLoading();
    holder->SetBounds(20, 100, 150, 21);
    holder->SetParent(form);
    auto* list = New<TListBox>(form);
    list->SetBounds(0, 0, 150, 80);
    list->GetItems()->Add(L"red");
    list->GetItems()->Add(L"green");
    holder->SetControl(list);
    holder->EndLoading();
    EXPECT_EQ(list->GetParent(), holder->GetDropDownForm()) << "in the popup once loading ends";
    holder->SetControl(list);
    holder->SetText(L"kept");
    holder->SetFocus();
    Pump();
    holder->ShowDropDown();
    Pump();
    ASSERT_TRUE(holder->GetDroppedDown());
    EXPECT_TRUE(list->GetVisible());
    list->SetFocus();
    Pump();
    // The raw text replaces what is shown but not the value Escape returns to, which is still the
    // "kept" given to SetText. Escape is pressed with the focus in the list box, so the popup has
    // to react to a key sent to a control it merely holds.
    holder->SetRawText(L"changed");
    Key(VK_ESCAPE);
    EXPECT_FALSE(holder->GetDroppedDown());
    EXPECT_EQ(holder->GetText(), L"kept") << "Escape closes cancelling";
}

} // namespace
