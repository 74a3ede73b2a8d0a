// "...from Active Directory" in the main window against scripted servers that
// answer what slapd never would: names that are no computer names, and a
// server that never answers while the window is closed. Each server listens
// on port 389 of a loopback address, which the window reaches as the server
// of the four-label domain that address spells.
#include <gtest/gtest.h>
#include "DirectoryQuery.h"
#include "ScriptedDirectory.h"
#include "StartedWindow.h"
#include <atomic>
#include <optional>
#include <thread>

using testing_support::NameEntry;
using testing_support::PumpMessages;
using testing_support::SearchDone;
using testing_support::TDirectoryReply;
using testing_support::TDirectorySearch;
using testing_support::TempDir;
using testing_support::TScriptedDirectory;

namespace {

class DirectoryWindow : public testing::Test {
protected:
    // The window, its user in the domain of Server.
    void Start(TScriptedDirectory& Server)
    {
        ASSERT_FALSE(Server.Address().empty()) << "no loopback address took port 389 (root is needed)";
        window.emplace(folder.Path());
        const String user = Server.Address() + L"\\tester";
        Form()->UserNameText = [user](int) { return user; };
    }
    TForm1* Form() const { return window->Form(); }
    std::vector<String> Lines() const
    {
        TOwned<TStringList> lines(New<TStringList>());
        lines->SetText(Form()->Memo2->GetText());
        std::vector<String> out;
        for (int i = 0; i < lines->Count(); ++i)
            out.push_back(lines->Get(i));
        return out;
    }

    TempDir folder;
    std::optional<TStartedWindow> window;
};

// A name holding a NUL ended the list's text there, and lost every name
// sorted after it; one holding a line break became two computers.
TEST_F(DirectoryWindow, NamesThatAreNoComputerNamesAreLeftOutWithOneBoxNamingThem)
{
    const std::vector<std::string> good = {"alpha", "BRAVO", "charlie", "DELTA", "echo", "FOXTROT", "golf",
                                           "\xD0\x94\xD0\x98\xD0\xA0-\xD0\x9F\xD0\x9A"};
    const std::vector<std::string> bad = {std::string("AAA\0ZZZ", 7), "ab\ncd", "ef\r\ngh", "TAB\tX",
                                          "esc\x1B", "del\x7F", "nel\xC2\x85", "bad\xFF"};
    TScriptedDirectory server(
        [&](const TDirectorySearch& s, TDirectoryReply& reply) {
            std::string page;
            for (std::size_t i = 0; i < good.size(); ++i)
                page += NameEntry(s.Id, bad[i]) + NameEntry(s.Id, good[i]);
            return reply.Send(page + SearchDone(s.Id, 0, ""));
        },
        true);
    Start(server);
    TAnsweredBoxes boxes;
    Click(Form()->BtnFromAD);
    EXPECT_EQ(Lines(), (std::vector<String>{L"alpha", L"BRAVO", L"charlie", L"DELTA", L"echo", L"FOXTROT",
                                            L"golf", L"ДИР-ПК"}));
    EXPECT_EQ(Form()->Label2->GetCaption(), L"16") << "the count is of the records found";
    ASSERT_EQ(boxes.Texts.size(), 1u);
    const String& box = boxes.Texts[0];
    EXPECT_NE(box.find(L"8 names"), String::npos) << std::string(box.begin(), box.end());
    for (const wchar_t* shown :
         {L"\nAAA\\0ZZZ", L"\nab\\ncd", L"\nef\\r\\ngh", L"\nTAB\\tX", L"\nesc\\x1B", L"\ndel\\x7F", L"\nnel\\x85",
          L"\nbad\\uFFFD"})
        EXPECT_NE(box.find(shown), String::npos) << std::string(shown, shown + wcslen(shown));
}

// Every control character, C0, DEL and C1, marks a name that is none.
TEST_F(DirectoryWindow, EveryControlCharacterLeavesItsNameOut)
{
    std::vector<std::string> names;
    for (unsigned c = 0; c < 0xA0; ++c) {
        if (c >= 0x20 && c < 0x7F)
            continue;
        std::string name = "N";
        if (c < 0x80) {
            name += static_cast<char>(c);
        } else {
            name += static_cast<char>(0xC2);
            name += static_cast<char>(c);
        }
        names.push_back(name + "X");
    }
    ASSERT_EQ(names.size(), 65u);
    TScriptedDirectory server(
        [&](const TDirectorySearch& s, TDirectoryReply& reply) {
            std::string page = NameEntry(s.Id, "KEPT-1");
            for (const std::string& name : names)
                page += NameEntry(s.Id, name);
            return reply.Send(page + NameEntry(s.Id, "KEPT-2") + SearchDone(s.Id, 0, ""));
        },
        true);
    Start(server);
    TAnsweredBoxes boxes;
    Click(Form()->BtnFromAD);
    EXPECT_EQ(Lines(), (std::vector<String>{L"KEPT-1", L"KEPT-2"}));
    ASSERT_EQ(boxes.Texts.size(), 1u);
    const String& box = boxes.Texts[0];
    EXPECT_NE(box.find(L"65 names"), String::npos);
    EXPECT_NE(box.find(L"and 55 more"), String::npos) << "a box of a few lines";
    EXPECT_NE(box.find(L"\nN\\0X\nN\\x01X\nN\\x02X"), String::npos);
}

// The program's own command has no time-out: a server that never answers
// keeps the listing for ever. The window answers other programs meanwhile,
// and every way of closing it ends the listing at once, without a box.
TEST_F(DirectoryWindow, EveryCloseOfTheWindowEndsAListingThatNeverEndsAtOnce)
{
    const auto post = [](UINT Message, WPARAM W, LPARAM L) {
        return [=](TForm1* Form) { PostMessageW(Form->Handle(), Message, W, L); };
    };
    const struct {
        const char* Name;
        bool Silent;  // from the sign-in on, or only after the search came
        std::function<void(TForm1*)> Close;
        bool Closes;  // the window closes once the listing has ended
    } roads[] = {
        {"a close posted by another program", false, post(WM_CLOSE, 0, 0), true},
        {"a close sent by another program", false,
         [](TForm1* Form) {
             DWORD_PTR result = 0;
             SendMessageTimeoutW(Form->Handle(), WM_CLOSE, 0, 0, SMTO_NORMAL, 10000, &result);
         },
         true},
        {"a close posted to the application's window", false,
         [](TForm1*) { PostMessageW(Application->GetHandle(), WM_CLOSE, 0, 0); }, true},
        {"Close from the task bar", false, post(WM_SYSCOMMAND, SC_CLOSE, 0), true},
        {"Alt+F4", false, post(WM_SYSKEYDOWN, VK_F4, 0x203E0001), true},
        {"the session ends", false,
         [](TForm1*) {
             DWORD_PTR result = 0;
             SendMessageTimeoutW(Application->GetHandle(), WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, 10000, &result);
         },
         true},
        // The press alone: what the platform makes of it once the window
        // takes input again needs a real pointer.
        {"a press on the close box", false, post(WM_NCLBUTTONDOWN, HTCLOSE, 0), false},
        {"a close while the server keeps the sign-in", true, post(WM_CLOSE, 0, 0), true},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.Name);
        TScriptedDirectory server(road.Silent ? testing_support::TDirectoryScript()
                                              : [](const TDirectorySearch&, TDirectoryReply& reply) {
                                                    return reply.Pause(60000);
                                                },
                                  true);
        Start(server);
        TCustomForm* mainForm = Application->GetMainForm();
        Application->SetMainForm(Form());
        struct TRestore {
            TCustomForm* Form;
            ~TRestore() { Application->SetMainForm(Form); }
        } restore{mainForm};

        std::atomic<bool> ended{false};
        bool answered = false;
        DWORD answerTook = 0;
        ULONGLONG closedAt = 0;
        std::thread closer([&] {
            // Until the listing is under way, and a while more.
            for (int i = 0; i < 3000 && !road.Silent && server.Searches() == 0; ++i)
                Sleep(10);
            Sleep(700);
            const DWORD asked = GetTickCount();
            DWORD_PTR length = 0;
            answered = SendMessageTimeoutW(Form()->Memo2->Handle(), WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 10000,
                                           &length) != 0;
            answerTook = GetTickCount() - asked;
            EXPECT_FALSE(ended) << "the listing ended before the close";
            closedAt = GetTickCount64();
            road.Close(Form());
        });
        TAnsweredBoxes boxes;
        // Pressed without running the loop after it, which would take the
        // close away from the loop below.
        const HWND button = Form()->BtnFromAD->Handle();
        SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        ended = true;
        const ULONGLONG endedAt = GetTickCount64();
        closer.join();
        EXPECT_TRUE(answered);
        EXPECT_LT(answerTook, 1000u);
        EXPECT_LT(endedAt - closedAt, 2000u) << "the server would have kept it 60 s";
        EXPECT_EQ(Form()->Memo2->GetText(), L"");

        // Then the close does what it does at any other time.
        bool quit = false;
        MSG msg;
        const DWORD start = GetTickCount();
        while (!road.Closes && PeekMessageW(&msg, nullptr, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE)) {
        }
        while (road.Closes && !quit && GetTickCount() - start < 10000) {
            if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
                continue;
            }
            quit = msg.message == WM_QUIT;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        PumpMessages();
        EXPECT_EQ(quit, road.Closes);
        EXPECT_EQ(boxes.Texts, std::vector<String>());
        window.reset();
    }
}

} // namespace
