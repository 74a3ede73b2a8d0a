// The edit commands (cut, copy, paste, clear, undo) from another program or
// thread at the drop-down's input edit, closed and with its popup open. One
// that carries values, posted, sent or sent without waiting, leaves the
// text, its selection and the clipboard as they were; a well-formed undo
// from another program undoes the typing, as the platform's edit does for
// anyone.
#include "AdvDropDown.h"
#include "EditCommands.h"
#include "../controls/PackControlsTestSupport.h"

using namespace pack_test;

namespace {

struct TDropDownCase {
    const char* Name;
    TDropDownEditType Type;
    bool Dropped;
    edit_commands::TTypedState Typed;
    const wchar_t* TypedText;
};

const TDropDownCase DropDownCases[] = {
    {"text", etString, false, {L"first line", L" typed", 6, 16, L"on the clipboard"}, L"first line typed"},
    {"number", etNumeric, false, {L"12", L"34", 1, 3, L"5"}, L"1234"},
    {"text, popup open", etString, true, {L"first line", L" typed", 6, 16, L"on the clipboard"},
     L"first line typed"},
};

class DropDownEditCommandsTest : public FormTest {
protected:
    void TearDown() override
    {
        Clipboard()->Clear();
        FormTest::TearDown();
    }
};

} // namespace

TEST_F(DropDownEditCommandsTest, TheInputEditFollowsNoEditCommandThatCarriesValues)
{
    ShowForm();
    for (const TDropDownCase& c : DropDownCases) {
        SCOPED_TRACE(c.Name);
        TOwned<TAdvDropDown> edit(New<TAdvDropDown>(form));
        edit->SetBounds(20, 20, 150, 21);
        edit->SetEditType(c.Type);
        edit->SetParent(form);
        edit->SetFocus();
        Pump();
        if (c.Dropped) {
            edit->ShowDropDown();
            Pump();
            ASSERT_TRUE(edit->GetDroppedDown());
        }
        const HWND wnd = edit->GetHandle();
        const auto typeAndSelect = [&] {
            edit_commands::Type(wnd, c.Typed);
            Pump();
        };
        typeAndSelect();
        ASSERT_EQ(edit->GetText(), c.TypedText);
        const auto selected = std::make_pair(c.Typed.SelStart, c.Typed.SelEnd);
        ASSERT_EQ(edit_commands::Selection(wnd), selected);
        edit_commands::ExpectNoCommandWithValuesFollowed(wnd, typeAndSelect, Pump, [&] {
            EXPECT_EQ(edit->GetText(), c.TypedText);
            EXPECT_EQ(edit_commands::Selection(wnd), selected);
            EXPECT_EQ(Clipboard()->GetAsText(), c.Typed.Clip);
            EXPECT_EQ(edit->GetDroppedDown(), c.Dropped);
        });
        typeAndSelect();
        EXPECT_TRUE(foreign_senders::TryFromAnotherProcess(foreign_senders::hwPost, wnd, {WM_UNDO}, 0, 0));
        Pump();
        EXPECT_EQ(edit->GetText(), c.Typed.Text);
        if (c.Dropped)
            edit->HideDropDown(true);
        Pump();
    }
}
