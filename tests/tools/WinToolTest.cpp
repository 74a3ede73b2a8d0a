// The window tool's list and real-pointer commands, run as the end-to-end
// script runs it, against a window of this test: the item rectangle it
// prints is the one the list box gives, and its real clicks land on the
// item and the point named.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>

namespace {

// Each test opens a topmost popup with a five-item list box, starts the tool as a child process
// that finds the window by its caption, and compares the tool's exit code, output or effect with
// what the list box itself reports. The windows belong to the test's own thread, so messages have
// to be pumped while the child runs and again while a click is on its way. The click test moves
// the real pointer and reads its position back, so it needs a desktop nobody else is using.
const wchar_t* const TopCaption = L"WinToolTest window";

// Cuts the path of the test program twice, first at its file name, then at its folder, keeping the
// last backslash: C:\out\tests\t.exe becomes C:\out\tests, then C:\out\, and the result is
// C:\out\tools\wintool.exe.
std::wstring ToolPath()
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self);
    folder.resize(folder.find_last_of(L'\\'));
    folder.resize(folder.find_last_of(L'\\') + 1);
    return folder + L"tools\\wintool.exe";
}

// Empties the queue and returns without waiting. PeekMessageW also delivers messages sent from
// other threads, which is how the tool's requests to the list box get their answers.
void Pump()
{
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

struct TToolRun {
    // Keeps this value when the pipe or the process cannot be created, so such a run does not pass
    // for exit code 0.
    DWORD Code = 0xFFFFFFFF;
    std::string Out;
};

// Runs the tool with Arguments while this thread answers the messages the
// tool sends to its windows.
TToolRun RunTool(const std::wstring& Arguments)
{
    TToolRun run;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &inherit, 0))
        return run;
    // Both pipe ends were created inheritable; only the write end is meant for the child.
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write;
    startup.hStdError = write;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the buffer of a string of its
    // own.
    std::wstring command = L"\"" + ToolPath() + L"\" " + Arguments;
    const BOOL started =
        CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    // The read loop below ends only when the last write handle is closed. With this copy left
    // open, ReadFile would wait forever after the child has gone.
    CloseHandle(write);
    if (started) {
        for (;;) {
            const DWORD woke = MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 30000, QS_ALLINPUT);
            // Index 0 is the process and index 1 means messages are waiting. The 30 seconds start
            // anew after each batch of messages.
            if (woke != WAIT_OBJECT_0 + 1)
                break;
            Pump();
        }
        GetExitCodeProcess(process.hProcess, &run.Code);
        char buffer[512];
        DWORD got = 0;
        while (ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0)
            run.Out.append(buffer, got);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(read);
    while (!run.Out.empty() && (run.Out.back() == '\n' || run.Out.back() == '\r'))
        run.Out.pop_back();
    return run;
}

// Pumps messages until the list's selection is Index, for up to ten seconds:
// a real click arrives when the system delivers it.
int SelectionAfterClick(HWND List, int Index)
{
    int selected = LB_ERR;
    for (int i = 0; i < 200 && selected != Index; ++i) {
        // With no handles to wait for, this sleeps until input arrives or 50 ms pass, so 200
        // rounds take ten seconds at most.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        Pump();
        selected = static_cast<int>(SendMessageW(List, LB_GETCURSEL, 0, 0));
    }
    return selected;
}

struct TListWindow {
    HWND Top = nullptr;
    HWND List = nullptr;

    TListWindow()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"WinToolTestTop";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        // The second window of the run finds the class already registered, so a failure here is
        // not checked.
        RegisterClassW(&wc);
        Top = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, TopCaption, WS_POPUP | WS_VISIBLE | WS_BORDER, 40, 40,
                              320, 260, nullptr, nullptr, wc.hInstance, nullptr);
        // Without LBS_SORT the items keep the order they are added in, so index 2 is "third".
        List = CreateWindowExW(WS_EX_CLIENTEDGE, L"ListBox", L"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 20, 30, 200,
                               150, Top, nullptr, wc.hInstance, nullptr);
        for (const wchar_t* item : {L"first", L"second", L"third", L"fourth", L"fifth"})
            SendMessageW(List, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SetForegroundWindow(Top);
        UpdateWindow(Top);
        Pump();
    }
    ~TListWindow()
    {
        DestroyWindow(Top);
        Pump();
    }
};

} // namespace

TEST(WinTool, ItemRectPrintsTheListsOwnItemRectangleOnTheScreen)
{
    TListWindow window;
    ASSERT_TRUE(window.List);
    for (const int index : {0, 3}) {
        RECT item{};
        ASSERT_NE(SendMessageW(window.List, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)),
                  LB_ERR);
        // The list box gives client coordinates; the two points converted to the screen are the
        // rectangle's corners.
        MapWindowPoints(window.List, nullptr, reinterpret_cast<POINT*>(&item), 2);
        const TToolRun run = RunTool(L"itemrect \"" + std::wstring(TopCaption) + L"\" ListBox " + std::to_wstring(index));
        EXPECT_EQ(run.Code, 0u);
        EXPECT_EQ(run.Out, std::to_string(item.left) + " " + std::to_string(item.top) + " " + std::to_string(item.right) +
                               " " + std::to_string(item.bottom))
            << "item " << index;
    }
    EXPECT_NE(RunTool(L"itemrect \"" + std::wstring(TopCaption) + L"\" ListBox 9").Code, 0u) << "no such item";
    EXPECT_NE(RunTool(L"itemrect \"" + std::wstring(TopCaption) + L"\" NoSuchClass 0").Code, 0u) << "no such list";
}

TEST(WinTool, RealClicksLandOnTheItemAndThePointNamed)
{
    TListWindow window;
    ASSERT_TRUE(window.List);
    // Clears the selection, so that the first check cannot pass before a click has arrived.
    SendMessageW(window.List, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);

    ASSERT_EQ(RunTool(L"clickitem \"" + std::wstring(TopCaption) + L"\" ListBox 2 10").Code, 0u);
    EXPECT_EQ(SelectionAfterClick(window.List, 2), 2);
    ASSERT_EQ(RunTool(L"clickitem \"" + std::wstring(TopCaption) + L"\" ListBox 4").Code, 0u);
    EXPECT_EQ(SelectionAfterClick(window.List, 4), 4);

    // A point of the list's client area: the middle of the second item.
    RECT second{};
    SendMessageW(window.List, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    ASSERT_EQ(RunTool(L"realclick \"" + std::wstring(TopCaption) + L"\" ListBox 30 " +
                      std::to_wstring((second.top + second.bottom) / 2))
                  .Code,
              0u);
    EXPECT_EQ(SelectionAfterClick(window.List, 1), 1);
    POINT pointer{};
    GetCursorPos(&pointer);
    ScreenToClient(window.List, &pointer);
    EXPECT_EQ(pointer.x, 30) << "the real pointer stays where it clicked";
    EXPECT_EQ(pointer.y, (second.top + second.bottom) / 2);

    EXPECT_NE(RunTool(L"clickitem \"" + std::wstring(TopCaption) + L"\" ListBox 9").Code, 0u) << "no such item";
}
