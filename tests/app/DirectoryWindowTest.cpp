// "...from Active Directory" in the main window against scripted servers that
// answer what slapd never would: names that are no computer names, and a
// server that never answers while the window is closed. Each server listens
// on port 389 of a loopback address, which the window reaches as the server
// of the four-label domain that address spells.
#include <gtest/gtest.h>
#include "DirectoryQuery.h"
#include "MemorySupport.h"
#include "PointerKept.h"
#include "RealInput.h"
#include "ScriptedDirectory.h"
#include "StartedWindow.h"
#include "UniqueHandle.h"
#include <functional>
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

// Makes input on this thread when another thread asks, also while the
// thread only answers what other threads send it.
class TInputMaker {
public:
    TInputMaker()
        : wnd_(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr))
    {
        SetWindowLongPtrW(wnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        old_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(wnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc)));
    }
    ~TInputMaker() { DestroyWindow(wnd_); }
    TInputMaker(const TInputMaker&) = delete;
    TInputMaker& operator=(const TInputMaker&) = delete;

    // From another thread: Input() is made and sent on this one.
    void Make(const std::function<std::vector<INPUT>()>& Input)
    {
        SendMessageW(wnd_, WM_APP, 0, reinterpret_cast<LPARAM>(&Input));
    }

private:
    static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<TInputMaker*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
        if (msg == WM_APP && InSendMessage()) {
            std::vector<INPUT> in = (*reinterpret_cast<const std::function<std::vector<INPUT>()>*>(lParam))();
            EXPECT_EQ(SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT)), in.size());
            return 0;
        }
        return CallWindowProcW(self->old_, wnd, msg, wParam, lParam);
    }

    HWND wnd_;
    WNDPROC old_ = nullptr;
};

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

// The box about names left out speaks the language chosen, read from the
// language file as every other text, English built in; it is a warning of
// the program's own, titled in that language too.
TEST_F(DirectoryWindow, TheBoxAboutNamesLeftOutSpeaksTheLanguageChosen)
{
    struct TCase {
        const char* Name;
        bool LanguageFile;  // the shipped one, beside the program, set to Russian
        std::size_t Unlisted;
        String Caption;
        String Text;
    };
    const String many = L"\nPC\\x1Ba\nPC\\x1Bb\nPC\\x1Bc\nPC\\x1Bd\nPC\\x1Be\nPC\\x1Bf\nPC\\x1Bg\nPC\\x1Bh"
                        L"\nPC\\x1Bi\nPC\\x1Bj";
    const TCase cases[] = {
        {"English built in, one name", false, 1, L"Warning",
         L"The directory holds 1 name that is no computer name: control characters, line breaks or bytes that are "
         L"not text would spoil the list. The list leaves out:\nPC\\x1Ba"},
        {"English built in, twelve names", false, 12, L"Warning",
         L"The directory holds 12 names that are no computer name: control characters, line breaks or bytes that "
         L"are not text would spoil the list. The list leaves out:" +
             many + L"\nand 2 more."},
        {"Russian from the language file, one name", true, 1, L"Предупреждение",
         L"В каталоге есть имя, которое не может быть именем компьютера: управляющие символы, разрывы строк или "
         L"байты, не являющиеся текстом, испортили бы список. В список не вошло:\nPC\\x1Ba"},
        {"Russian from the language file, twelve names", true, 12, L"Предупреждение",
         L"В каталоге есть имена, которые не могут быть именами компьютеров (имён: 12): управляющие символы, "
         L"разрывы строк или байты, не являющиеся текстом, испортили бы список. В список не вошли:" +
             many + L"\nи ещё 2."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        window.reset();
        DeleteFileW(folder.File(L"languages.lng").c_str());
        if (c.LanguageFile) {
            ASSERT_TRUE(CopyFileW((testing_support::SourceDir() + L"\\resources\\languages.lng").c_str(),
                                  folder.File(L"languages.lng").c_str(), FALSE));
        }
        testing_support::WriteBytes(folder.File(L"settings.ini"),
                                    c.LanguageFile ? "[options]\r\nlanguage=russian\r\n" : "");
        TScriptedDirectory server(
            [&](const TDirectorySearch& s, TDirectoryReply& reply) {
                std::string page = NameEntry(s.Id, "KEPT");
                for (std::size_t i = 0; i < c.Unlisted; ++i)
                    page += NameEntry(s.Id, std::string("PC\x1B") + static_cast<char>('a' + i));
                return reply.Send(page + SearchDone(s.Id, 0, ""));
            },
            true);
        Start(server);
        TAnsweredBoxes boxes;
        Click(Form()->BtnFromAD);
        EXPECT_EQ(Lines(), std::vector<String>{L"KEPT"});
        ASSERT_EQ(boxes.Texts.size(), 1u);
        EXPECT_EQ(boxes.Captions[0], c.Caption);
        EXPECT_EQ(boxes.Texts[0], c.Text);
    }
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

// A server that sends names of megabytes, longer than a directory holds, in
// fresh pages without end grew the window's memory without bound: the
// listing ends at the first such name, after its one page, with the one box
// about the domain, and the list stays empty.
TEST_F(DirectoryWindow, AServerSendingNamesOfMegabytesEndsTheListingAtTheFirst)
{
    static const std::string piece(1 << 20, 'N');
    constexpr std::size_t Megabytes = 20;
    TScriptedDirectory server(
        [](const TDirectorySearch& s, TDirectoryReply& reply) {
            const int page = s.Cookie.empty() ? 0 : std::stoi(s.Cookie);
            if (page >= 20 || !reply.Send(NameEntry(s.Id, "PC-" + std::to_string(page))) ||
                !reply.Send(testing_support::NameEntryHead(s.Id, Megabytes << 20)))
                return false;
            for (std::size_t i = 0; i < Megabytes; ++i)
                if (!reply.Send(piece))
                    return false;
            return reply.Send(SearchDone(s.Id, 0, std::to_string(page + 1)));
        },
        true);
    Start(server);
    TAnsweredBoxes boxes;
    const SIZE_T rise = testing_support::PeakMemoryRise([&] { Click(Form()->BtnFromAD); });
    EXPECT_LT(rise, 96u << 20) << "the platform's client reads the one name of 20 MB whole";
    EXPECT_EQ(server.Searches(), 1);
    EXPECT_EQ(boxes.Texts, std::vector<String>{L"Can't get the list of computers from your domain!"});
    EXPECT_EQ(Lines(), std::vector<String>());
}

// The program's own command has no time-out: a server that never answers
// keeps the listing for ever, and one that sends full pages of the longest
// names a directory holds until the listing has kept all it may. The window
// answers other programs meanwhile, and every way of closing it ends the
// listing at once, without a box.
TEST_F(DirectoryWindow, EveryCloseOfTheWindowEndsAListingThatNeverEndsAtOnce)
{
    const testing_support::TPointerKept pointer;
    const auto post = [](UINT Message, WPARAM W, LPARAM L) {
        return [=](TForm1* Form) { PostMessageW(Form->Handle(), Message, W, L); };
    };
    // Real input is made on the window's thread, which the closer asks to do
    // so; the thread answers while the listing runs.
    TInputMaker maker;
    const auto input = [&maker](std::function<std::vector<INPUT>(TForm1*)> Make) {
        return [&maker, Make](TForm1* Form) {
            maker.Make([=] {
                // Keys go to the foreground window's thread; the desktop's
                // own focus events may have moved it since the window came.
                SetForegroundWindow(Form->Handle());
                EXPECT_EQ(GetForegroundWindow(), Form->Handle()) << "the input would go elsewhere";
                return Make(Form);
            });
        };
    };
    const auto keys = [](std::initializer_list<std::pair<WORD, bool>> List) {
        // Copied: the list's own array is gone once the table below is made.
        return [Strokes = std::vector<std::pair<WORD, bool>>(List)](TForm1*) {
            std::vector<INPUT> in;
            for (const auto& [vk, up] : Strokes)
                in.push_back(testing_support::KeyInput(vk, up));
            return in;
        };
    };
    // Silent from the sign-in on, after the search came, or sending pages.
    enum TServer { Silent, SilentAfterTheSearch, Sending };
    const struct {
        const char* Name;
        TServer Server;
        std::function<void(TForm1*)> Close;
        bool Closes;  // the window closes once the listing has ended
    } roads[] = {
        {"a close posted by another program", SilentAfterTheSearch, post(WM_CLOSE, 0, 0), true},
        {"a close sent by another program", SilentAfterTheSearch,
         [](TForm1* Form) {
             DWORD_PTR result = 0;
             SendMessageTimeoutW(Form->Handle(), WM_CLOSE, 0, 0, SMTO_NORMAL, 10000, &result);
         },
         true},
        {"a close posted to the application's window", SilentAfterTheSearch,
         [](TForm1*) { PostMessageW(Application->GetHandle(), WM_CLOSE, 0, 0); }, true},
        {"Close from the task bar", SilentAfterTheSearch, post(WM_SYSCOMMAND, SC_CLOSE, 0), true},
        {"Alt+F4", SilentAfterTheSearch, post(WM_SYSKEYDOWN, VK_F4, 0x203E0001), true},
        {"Alt+F4 on the keyboard", SilentAfterTheSearch,
         input(keys({{VK_MENU, false}, {VK_F4, false}, {VK_F4, true}, {VK_MENU, true}})), true},
        {"typing, then Alt+F4 on the keyboard", SilentAfterTheSearch,
         input(keys({{'Q', false}, {'Q', true}, {VK_MENU, false}, {VK_F4, false}, {VK_F4, true}, {VK_MENU, true}})),
         true},
        {"a click on the caption, then on the close box", SilentAfterTheSearch,
         input([](TForm1* Form) {
             std::vector<INPUT> in = testing_support::ClickInput(testing_support::PointOnFrame(Form->Handle(), HTCAPTION));
             for (const INPUT& i : testing_support::ClickInput(testing_support::PointOnFrame(Form->Handle(), HTCLOSE)))
                 in.push_back(i);
             return in;
         }),
         true},
        {"a minimise from the task bar, then its close", SilentAfterTheSearch,
         [](TForm1* Form) {
             PostMessageW(Form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
             PostMessageW(Form->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
         },
         true},
        {"the session ends", SilentAfterTheSearch,
         [](TForm1*) {
             DWORD_PTR result = 0;
             SendMessageTimeoutW(Application->GetHandle(), WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, 10000, &result);
         },
         true},
        {"a click on the close box", SilentAfterTheSearch,
         input([](TForm1* Form) {
             return testing_support::ClickInput(testing_support::PointOnFrame(Form->Handle(), HTCLOSE));
         }),
         true},
        {"a double click on the window's icon", SilentAfterTheSearch,
         input([](TForm1* Form) {
             std::vector<INPUT> in = testing_support::ClickInput(testing_support::PointOnFrame(Form->Handle(), HTSYSMENU));
             const std::vector<INPUT> again = in;
             in.insert(in.end(), again.begin(), again.end());
             return in;
         }),
         true},
        {"a close while the server keeps the sign-in", Silent, post(WM_CLOSE, 0, 0), true},
        {"Alt+F4 on the keyboard while pages come", Sending,
         input(keys({{VK_MENU, false}, {VK_F4, false}, {VK_F4, true}, {VK_MENU, true}})), true},
        {"a close posted by another program while pages come", Sending, post(WM_CLOSE, 0, 0), true},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.Name);
        // Set once the close is made: until then no server here ends the
        // listing or lets it fill (a listing stops at 256 MB), so that only
        // the close or the fallback below can end it, however late the
        // close comes on a loaded machine.
        const TKernelHandle closed(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        // Set when the listing is under way: its search came, or its pages.
        const TKernelHandle underWay(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        const HANDLE closedEvent = closed.Get(), underWayEvent = underWay.Get();
        const testing_support::TDirectoryScript scripts[] = {
            nullptr,
            [underWayEvent](const TDirectorySearch&, TDirectoryReply& reply) {
                SetEvent(underWayEvent);
                return reply.Pause(INFINITE);
            },
            [underWayEvent, closedEvent](const TDirectorySearch& s, TDirectoryReply& reply) {
                const int page = s.Cookie.empty() ? 0 : std::stoi(s.Cookie);
                if (page == 3)
                    SetEvent(underWayEvent);
                // A hundred pages of the longest names come to a fifth of
                // what a listing keeps: then they wait for the close.
                if (page == 100 && !reply.WaitFor(closedEvent))
                    return false;
                std::string answer;
                for (int i = 0; i < 1000; ++i) {
                    const std::string number = std::to_string(page * 1000 + i);
                    answer += NameEntry(s.Id, number + std::string(255 - number.size(), 'N'));
                }
                return page < 5000 && reply.Send(answer + SearchDone(s.Id, 0, std::to_string(page + 1)));
            },
        };
        TScriptedDirectory server(scripts[road.Server], true);
        Start(server);
        // The connection's time-out of 15 s would end a sign-in the server
        // keeps before a close that comes late.
        Form()->ADOConnection1->SetConnectionTimeout(0);
        TCustomForm* mainForm = Application->GetMainForm();
        Application->SetMainForm(Form());
        struct TRestore {
            TCustomForm* Form;
            ~TRestore() { Application->SetMainForm(Form); }
        } restore{mainForm};

        const TKernelHandle ended(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        bool answered = false;
        bool answeredWhileListing = false;
        DWORD_PTR length = 1;
        bool dropped = false;  // the fallback, not the close, ended the listing
        std::thread closer([&] {
            // Until the listing is under way (the silent server shows no
            // sign of its sign-in: a while then).
            if (road.Server == Silent)
                Sleep(700);
            else
                EXPECT_EQ(WaitForSingleObject(underWay.Get(), 120000), WAIT_OBJECT_0) << "no search came";
            answered = SendMessageTimeoutW(Form()->Memo2->Handle(), WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 120000,
                                           &length) != 0;
            answeredWhileListing = WaitForSingleObject(ended.Get(), 0) == WAIT_TIMEOUT;
            SetEvent(closed.Get());
            road.Close(Form());
            // A close the listing missed would keep it for ever: the server
            // then goes, so that the test fails instead of hanging.
            if (WaitForSingleObject(ended.Get(), 60000) != WAIT_OBJECT_0) {
                dropped = true;
                server.DropConnections();
            }
        });
        TAnsweredBoxes boxes;
        SetForegroundWindow(Form()->Handle());
        // Pressed without running the loop after it, which would take the
        // close away from the loop below.
        const HWND button = Form()->BtnFromAD->Handle();
        SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        const bool endedAfterTheClose = WaitForSingleObject(closed.Get(), 0) == WAIT_OBJECT_0;
        SetEvent(ended.Get());
        closer.join();
        EXPECT_TRUE(answered);
        EXPECT_TRUE(answeredWhileListing) << "the window answered only once the listing had ended";
        EXPECT_EQ(length, 0u) << "the list is emptied as the listing starts";
        EXPECT_TRUE(endedAfterTheClose) << "the listing ended before the close";
        EXPECT_FALSE(dropped) << "the listing went on 60 s after the close";
        EXPECT_EQ(Form()->Memo2->GetText(), L"");

        // Then the close does what it does at any other time.
        bool quit = false;
        MSG msg;
        const DWORD start = GetTickCount();
        while (road.Closes && !quit && GetTickCount() - start < 60000) {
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
