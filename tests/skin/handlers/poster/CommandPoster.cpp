// Another program on the desktop: posts the skin library's command message
// to a window of the tests and ends.
//
// command_poster <window> <wParam> <lParam>     (decimal numbers)
#include <windows.h>
#include <cstdint>
#include <cwchar>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4)
        return 2;
    const auto wnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(wcstoull(argv[1], nullptr, 10)));
    const auto wParam = static_cast<WPARAM>(wcstoull(argv[2], nullptr, 10));
    const auto lParam = static_cast<LPARAM>(wcstoull(argv[3], nullptr, 10));
    return PostMessageW(wnd, 0xA100, wParam, lParam) ? 0 : 1;
}
