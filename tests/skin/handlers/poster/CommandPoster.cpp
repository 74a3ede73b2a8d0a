// Another program on the desktop: posts or sends private messages to a
// window of the tests, or sets a property of one, and ends.
//
// command_poster <window> <wParam> <lParam>          posts the skin library's command
// command_poster send <window> <wParam> <lParam>     sends it, waiting for the answer
// command_poster notify <window> <wParam> <lParam>   sends it without waiting
// command_poster list <how> <window> <wParam> <lParam> <message>...
//     each message number given, with wParam and lParam
// command_poster commands <how> <window> <first> <last> <lParam>
//     the skin library's command message with every command from first to last
// command_poster tries <how> <window> <wParam> <lParam> <message>...
//     each message number given, each tried (0 once all were tried,
//     delivered or refused by the platform)
// command_poster range <how> <window> <wParam> <lParam> <first> <last> [<skipped>...]
//     every message number from first to last but the skipped ones, each
//     tried (0 once all were tried, delivered or refused by the platform)
// command_poster values <how> <window>[,<window>...] <count> <value>... <message>...
//     each message number given, tried at each window once with each of the
//     count values in both wParam and lParam (0 once all were tried)
// command_poster input <how> <window>[,<window>...] <count> <value>... <message>...
//     the same for input, then a left button release for each press given
//     (see Release)
// command_poster setprop <window> <name> <value>     sets the window's property
// command_poster show <window> <command>             ShowWindow with the command (SW_...)
// command_poster threadpost <thread> <message> <wParam> <lParam>
//     posts the message to the thread itself
// command_poster serve <event>
//     runs the requests that come on its standard input, one a line in
//     UTF-16, each the arguments of one of the forms above; answers each
//     with its result as one byte on its standard output, then sets the
//     event (an inherited handle, so that the tests' thread can wait for it
//     while it answers what is sent to it); ends with its input
// (numbers in decimal; how: post, send or notify)
#include <windows.h>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr UINT SkinCommandMessage = 0xA100;

uintptr_t Number(const wchar_t* Text)
{
    return static_cast<uintptr_t>(wcstoull(Text, nullptr, 10));
}

HWND Window(const wchar_t* Text)
{
    return reinterpret_cast<HWND>(Number(Text));
}

enum THow { hwPost, hwSend, hwNotify, hwNone };

THow How(const wchar_t* Text)
{
    if (wcscmp(Text, L"post") == 0)
        return hwPost;
    if (wcscmp(Text, L"send") == 0)
        return hwSend;
    if (wcscmp(Text, L"notify") == 0)
        return hwNotify;
    return hwNone;
}

bool Deliver(THow How, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    switch (How) {
    case hwPost:
        return PostMessageW(Wnd, Msg, WParam, LParam) != FALSE;
    case hwSend: {
        DWORD_PTR answer = 0;
        return SendMessageTimeoutW(Wnd, Msg, WParam, LParam, SMTO_NORMAL, 60000, &answer) != 0;
    }
    case hwNotify:
        return SendNotifyMessageW(Wnd, Msg, WParam, LParam) != FALSE;
    default:
        return false;
    }
}

// A button pressed (in the client area or the frame).
bool IsPress(UINT Msg)
{
    switch (Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONDBLCLK:
    case WM_NCXBUTTONDOWN:
    case WM_NCXBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

// A press at some of the platform's controls (a scroll bar's arrow, a list
// view's item) runs a loop of the control's own that takes the thread's
// posts until a button goes up, as it does for the user's press. A sent
// press waits in that loop, so it is given a second rather than a minute;
// the release posted afterwards ends the loop (one release for each press,
// since presses inside the loop nest).
void Release(HWND Wnd)
{
    PostMessageW(Wnd, WM_LBUTTONUP, 0, 0);
}

bool DeliverInput(THow How, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (How != hwSend || !IsPress(Msg))
        return Deliver(How, Wnd, Msg, WParam, LParam);
    DWORD_PTR answer = 0;
    return SendMessageTimeoutW(Wnd, Msg, WParam, LParam, SMTO_NORMAL, 1000, &answer) != 0;
}

int Run(int argc, wchar_t** argv)
{
    if (argc == 6 && wcscmp(argv[1], L"threadpost") == 0)
        return PostThreadMessageW(static_cast<DWORD>(Number(argv[2])), static_cast<UINT>(Number(argv[3])),
                                  Number(argv[4]), Number(argv[5]))
                   ? 0
                   : 1;
    if (argc == 4 && wcscmp(argv[1], L"show") == 0) {
        // ShowWindow answers the window's former visibility, not success.
        ShowWindow(Window(argv[2]), static_cast<int>(Number(argv[3])));
        return IsWindow(Window(argv[2])) ? 0 : 1;
    }
    if (argc == 4)
        return Deliver(hwPost, Window(argv[1]), SkinCommandMessage, Number(argv[2]), Number(argv[3])) ? 0 : 1;
    if (argc == 5 && How(argv[1]) != hwNone && How(argv[1]) != hwPost)
        return Deliver(How(argv[1]), Window(argv[2]), SkinCommandMessage, Number(argv[3]), Number(argv[4])) ? 0 : 1;
    if (argc >= 7 && wcscmp(argv[1], L"list") == 0 && How(argv[2]) != hwNone) {
        bool all = true;
        for (int i = 6; i < argc; ++i)
            all = Deliver(How(argv[2]), Window(argv[3]), static_cast<UINT>(Number(argv[i])), Number(argv[4]),
                          Number(argv[5])) &&
                  all;
        return all ? 0 : 1;
    }
    if (argc == 7 && wcscmp(argv[1], L"commands") == 0 && How(argv[2]) != hwNone) {
        bool all = true;
        for (uintptr_t command = Number(argv[4]); command <= Number(argv[5]); ++command)
            all = Deliver(How(argv[2]), Window(argv[3]), SkinCommandMessage, command << 16, Number(argv[6])) && all;
        return all ? 0 : 1;
    }
    if (argc >= 7 && wcscmp(argv[1], L"tries") == 0 && How(argv[2]) != hwNone) {
        for (int i = 6; i < argc; ++i)
            Deliver(How(argv[2]), Window(argv[3]), static_cast<UINT>(Number(argv[i])), Number(argv[4]), Number(argv[5]));
        return 0;
    }
    if (argc >= 8 && wcscmp(argv[1], L"range") == 0 && How(argv[2]) != hwNone) {
        const auto skipped = [&](uintptr_t msg) {
            for (int i = 8; i < argc; ++i)
                if (Number(argv[i]) == msg)
                    return true;
            return false;
        };
        // The platform refuses some numbers (a post of a record's address,
        // a notification across programs): a sweep tries each.
        for (uintptr_t msg = Number(argv[6]); msg <= Number(argv[7]); ++msg)
            if (!skipped(msg))
                Deliver(How(argv[2]), Window(argv[3]), static_cast<UINT>(msg), Number(argv[4]), Number(argv[5]));
        return 0;
    }
    const bool input = argc >= 5 && wcscmp(argv[1], L"input") == 0;
    if (argc >= 5 && (input || wcscmp(argv[1], L"values") == 0) && How(argv[2]) != hwNone) {
        const int first = 5 + static_cast<int>(Number(argv[4]));
        const auto eachWindow = [&](const auto& Do) {
            for (const wchar_t* window = argv[3]; *window;) {
                Do(Window(window));
                const wchar_t* comma = wcschr(window, L',');
                window = comma ? comma + 1 : L"";
            }
        };
        int presses = 0;
        for (int i = first; i < argc; ++i) {
            const auto msg = static_cast<UINT>(Number(argv[i]));
            if (input && IsPress(msg))
                presses += first - 5;
            eachWindow([&](HWND Wnd) {
                for (int value = 5; value < first && value < argc; ++value)
                    (input ? DeliverInput : Deliver)(How(argv[2]), Wnd, msg, Number(argv[value]), Number(argv[value]));
            });
        }
        for (int i = 0; i < presses; ++i)
            eachWindow(Release);
        return first <= argc ? 0 : 2;
    }
    if (argc == 5 && wcscmp(argv[1], L"setprop") == 0)
        return SetPropW(Window(argv[2]), argv[3], reinterpret_cast<HANDLE>(Number(argv[4]))) ? 0 : 1;
    return 2;
}

// The request on Line, split at its spaces as a command line would be.
int RunLine(const std::wstring& Line)
{
    std::vector<std::wstring> words = {L"command_poster"};
    for (size_t at = 0; at < Line.size();) {
        const size_t space = Line.find(L' ', at);
        const size_t end = space == std::wstring::npos ? Line.size() : space;
        if (end > at)
            words.push_back(Line.substr(at, end - at));
        at = end + 1;
    }
    std::vector<wchar_t*> arguments;
    for (std::wstring& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    return Run(static_cast<int>(words.size()), arguments.data());
}

int Serve(HANDLE Done)
{
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    std::wstring line;
    // A pipe may split a character between two reads.
    std::string pending;
    char chunk[512];
    DWORD read = 0;
    while (ReadFile(in, chunk, sizeof chunk, &read, nullptr) && read > 0) {
        pending.append(chunk, read);
        const size_t whole = pending.size() / sizeof(wchar_t);
        for (size_t i = 0; i < whole; ++i) {
            wchar_t ch;
            std::memcpy(&ch, pending.data() + i * sizeof(wchar_t), sizeof ch);
            if (ch != L'\n') {
                line += ch;
                continue;
            }
            const char result = static_cast<char>(RunLine(line));
            line.clear();
            DWORD written = 0;
            if (!WriteFile(out, &result, 1, &written, nullptr) || written != 1 || !SetEvent(Done))
                return 1;
        }
        pending.erase(0, whole * sizeof(wchar_t));
    }
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && wcscmp(argv[1], L"serve") == 0)
        return Serve(reinterpret_cast<HANDLE>(Number(argv[2])));
    return Run(argc, argv);
}
