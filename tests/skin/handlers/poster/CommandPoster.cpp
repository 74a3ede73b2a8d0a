// Another program on the desktop: posts or sends the skin library's command
// message to a window of the tests, or sets a property of one, and ends.
//
// command_poster <window> <wParam> <lParam>          posts the command
// command_poster send <window> <wParam> <lParam>     sends it, waiting for the answer
// command_poster setprop <window> <name> <value>     sets the window's property
// (numbers in decimal)
#include <windows.h>
#include <cstdint>
#include <cwchar>

namespace {

uintptr_t Number(const wchar_t* Text)
{
    return static_cast<uintptr_t>(wcstoull(Text, nullptr, 10));
}

HWND Window(const wchar_t* Text)
{
    return reinterpret_cast<HWND>(Number(Text));
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 4)
        return PostMessageW(Window(argv[1]), 0xA100, Number(argv[2]), static_cast<LPARAM>(Number(argv[3]))) ? 0 : 1;
    if (argc == 5 && wcscmp(argv[1], L"send") == 0) {
        DWORD_PTR answer = 0;
        return SendMessageTimeoutW(Window(argv[2]), 0xA100, Number(argv[3]), static_cast<LPARAM>(Number(argv[4])),
                                   SMTO_NORMAL, 60000, &answer)
                   ? 0
                   : 1;
    }
    if (argc == 5 && wcscmp(argv[1], L"setprop") == 0)
        return SetPropW(Window(argv[2]), argv[3], reinterpret_cast<HANDLE>(Number(argv[4]))) ? 0 : 1;
    return 2;
}
