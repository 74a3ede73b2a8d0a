// The main window and messages from another program: the numbers the
// program gives a meaning of its own are acted on only when the program
// made them, whoever repeats them.
#include <gtest/gtest.h>
#include "ForeignSenders.h"
#include "StartedWindow.h"

using namespace foreign_senders;
using testing_support::PumpMessages;
using testing_support::TempDir;

namespace {

// The number the window posts itself on its first show to load the list.
constexpr UINT LoadListNumber = WM_APP + 1;

void TypeAtEnd(TWinControl* Control, const String& Keys)
{
    const auto end = static_cast<WPARAM>(GetWindowTextLengthW(Control->Handle()));
    SendMessageW(Control->Handle(), EM_SETSEL, end, static_cast<LPARAM>(end));
    for (const wchar_t key : Keys)
        SendMessageW(Control->Handle(), WM_CHAR, key, 1);
    PumpMessages();
}

} // namespace

// The list from pclist.txt, then a name the user typed: another program's
// load message, posted, sent or sent without waiting, and the window shown
// again, leave the user's list as it is.
TEST(MainWindowForeignMessages, TheUsersListStaysWhateverAnotherProgramSends)
{
    TempDir folder;
    testing_support::WriteBytes(folder.File(L"pclist.txt"), "alpha\r\nbeta\r\n");
    TStartedWindow window(folder.Path());
    TForm1* form = window.Form();
    ASSERT_TRUE(PumpUntil([form] { return form->Memo2->GetText().find(L"beta") != String::npos; }))
        << testing::PrintToString(form->Memo2->GetText());
    TypeAtEnd(form->Memo2, L"typed-by-user");
    const String typed = form->Memo2->GetText();
    ASSERT_NE(typed.find(L"typed-by-user"), String::npos);

    for (const THow how : AllWays) {
        EXPECT_TRUE(ListFromAnotherProcess(how, form->Handle(), {LoadListNumber}, 0, 0)) << HowNames[how];
        PumpMessages();
        EXPECT_EQ(form->Memo2->GetText(), typed) << HowNames[how];
    }
    form->Hide();
    form->Show();
    PumpMessages();
    EXPECT_EQ(form->Memo2->GetText(), typed) << "shown again";
}
