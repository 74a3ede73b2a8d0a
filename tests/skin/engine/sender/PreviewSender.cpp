// Plays a skin editor from a process of its own: sends the bytes of a file
// to a window as WM_COPYDATA. Usage: preview_sender WINDOW WPARAM FILE
// (the window's handle and wParam in decimal); the exit code is the answer.
#include <windows.h>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4)
        return 255;
    const HWND target = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::wcstoull(argv[1], nullptr, 10)));
    const WPARAM wParam = static_cast<WPARAM>(std::wcstoull(argv[2], nullptr, 10));
    std::ifstream in(argv[3], std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    COPYDATASTRUCT data{};
    data.cbData = static_cast<DWORD>(bytes.size());
    data.lpData = bytes.empty() ? nullptr : bytes.data();
    return static_cast<int>(SendMessageW(target, WM_COPYDATA, wParam, reinterpret_cast<LPARAM>(&data)));
}
