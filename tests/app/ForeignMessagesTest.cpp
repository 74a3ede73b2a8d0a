// The main window and messages from another program: the numbers the
// program gives a meaning of its own are acted on only when the program
// made them, whoever repeats them.
#include <gtest/gtest.h>
#include "ForeignSenders.h"
#include "MessageSweep.h"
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

namespace {

// One window of each class among the thread's windows and their children
// (the application's window too), named by its class.
void NoteClass(std::vector<message_sweep::TTarget>& Targets, HWND Wnd)
{
    wchar_t name[256] = {};
    GetClassNameW(Wnd, name, 256);
    std::string narrow;
    for (const wchar_t* c = name; *c; ++c)
        narrow += *c < 0x80 ? static_cast<char>(*c) : '?';
    for (const auto& target : Targets)
        if (target.Name == narrow)
            return;
    Targets.push_back({narrow, Wnd});
}

BOOL CALLBACK NoteChild(HWND Wnd, LPARAM Targets)
{
    NoteClass(*reinterpret_cast<std::vector<message_sweep::TTarget>*>(Targets), Wnd);
    return TRUE;
}

BOOL CALLBACK NoteTop(HWND Wnd, LPARAM Targets)
{
    NoteChild(Wnd, Targets);
    EnumChildWindows(Wnd, &NoteChild, Targets);
    return TRUE;
}

std::vector<message_sweep::TTarget> OneWindowOfEachClass()
{
    std::vector<message_sweep::TTarget> targets;
    EnumThreadWindows(GetCurrentThreadId(), &NoteTop, reinterpret_cast<LPARAM>(&targets));
    return targets;
}

} // namespace

// Every message number (a seeded sample in the suites) from another
// program, with the address of a page nobody may touch, at one window of
// each class of the main window: none follows the address, every window
// stays, and the list and the table keep what they held.
TEST(MainWindowForeignMessages, EveryNumberFromAnotherProgramLeavesEveryWindowAlone)
{
    TempDir folder;
    testing_support::WriteBytes(folder.File(L"pclist.txt"), "alpha\r\nbeta\r\n");
    TStartedWindow window(folder.Path());
    TForm1* form = window.Form();
    ASSERT_TRUE(PumpUntil([form] { return form->Memo2->GetText().find(L"beta") != String::npos; }));
    TypeAtEnd(form->Memo2, L"typed-by-user");
    const String list = form->Memo2->GetText();
    const String title = form->StringGrid1->GetCells(1, 0);
    const std::vector<message_sweep::TTarget> targets = OneWindowOfEachClass();
    ASSERT_GE(targets.size(), 10u);
    message_sweep::ExpectSweepIgnored(targets, message_sweep::SweptNumbers(0x118B),
                                      [&]() -> std::string {
                                          if (form->Memo2->GetText() != list)
                                              return "the list changed";
                                          if (form->StringGrid1->GetCells(1, 0) != title)
                                              return "the table's title changed";
                                          return {};
                                      });
}
