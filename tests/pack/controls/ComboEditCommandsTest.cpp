// The edit commands (cut, copy, paste, clear, undo) from another program or
// thread at the combo box's edit part and at the combo box, which hands
// them on to its edit, with the list closed and dropped. One that carries
// values, posted, sent or sent without waiting, leaves the text, its
// selection and the clipboard as they were; a well-formed one from another
// program does what the platform's combo box and edit do for anyone.
#include "AdvCombo.h"
#include "EditCommands.h"
#include "PackControlsTestSupport.h"

using namespace pack_test;

namespace {

const edit_commands::TTypedState Typed{L"first line", L" typed", 6, 16, L"on the clipboard"};

class ComboEditCommands : public FormTest {
protected:
    void TearDown() override
    {
        Clipboard()->Clear();
        FormTest::TearDown();
    }
};

} // namespace

TEST_F(ComboEditCommands, NoEditCommandThatCarriesValuesIsFollowed)
{
    ShowForm();
    for (const bool dropped : {false, true})
        for (const bool atTheCombo : {false, true}) {
            SCOPED_TRACE(testing::Message() << (dropped ? "dropped" : "closed")
                                            << (atTheCombo ? ", at the combo box" : ", at its edit"));
            TOwned<TAdvCustomCombo> combo(New<TAdvCustomCombo>(form));
            combo->SetStyle(csDropDown);
            combo->SetBounds(10, 10, 160, 24);
            combo->SetParent(form);
            for (const wchar_t* text : {L"English", L"Russian", L"German"})
                combo->GetItems()->Add(text);
            combo->SetFocus();
            Pump();
            if (dropped) {
                combo->SetDroppedDown(true);
                Pump();
            }
            const HWND edit = combo->EditHandle();
            ASSERT_TRUE(edit);
            const auto typeAndSelect = [&] {
                edit_commands::Type(edit, Typed);
                Pump();
            };
            typeAndSelect();
            ASSERT_EQ(combo->GetText(), L"first line typed");
            const auto selected = std::make_pair(DWORD{6}, DWORD{16});
            ASSERT_EQ(edit_commands::Selection(edit), selected);
            edit_commands::ExpectNoCommandWithValuesFollowed(
                atTheCombo ? combo->GetHandle() : edit, typeAndSelect, Pump, [&] {
                    EXPECT_EQ(combo->GetText(), L"first line typed");
                    EXPECT_EQ(edit_commands::Selection(edit), selected);
                    EXPECT_EQ(Clipboard()->GetAsText(), L"on the clipboard");
                    EXPECT_EQ(combo->GetDroppedDown(), dropped);
                });
            // Well-formed: an undo at the edit undoes the typing; a paste at
            // the combo box pastes over the selection in its edit.
            typeAndSelect();
            EXPECT_TRUE(foreign_senders::TryFromAnotherProcess(foreign_senders::hwPost,
                                                               atTheCombo ? combo->GetHandle() : edit,
                                                               {atTheCombo ? UINT{WM_PASTE} : UINT{WM_UNDO}}, 0, 0));
            Pump();
            EXPECT_EQ(combo->GetText(), atTheCombo ? L"first on the clipboard" : L"first line");
            combo->SetDroppedDown(false);
            Pump();
        }
}
