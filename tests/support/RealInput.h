// Real input for SendInput, made on the thread that owns the windows it is
// for: input made on another thread reaches them late under Wine, as a new move.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <vector>

namespace testing_support {

// A point of a window's frame whose hit test answers Area (HTCAPTION,
// HTCLOSE ...), away from the area's edges.
inline POINT PointOnFrame(HWND Wnd, LRESULT Area)
{
    RECT r;
    GetWindowRect(Wnd, &r);
    for (int y = r.top + 2; y < r.top + 40; ++y)
        for (int x = r.right - 3; x > r.left; --x)
            if (SendMessageW(Wnd, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == Area)
                return {x - 2, y + 1};
    ADD_FAILURE() << "no point of the frame answers " << Area;
    return {r.left, r.top};
}

inline INPUT KeyInput(WORD Vk, bool Up)
{
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = Vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(Vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = Up ? KEYEVENTF_KEYUP : 0;
    return in;
}

inline INPUT MouseInput(DWORD Flags, POINT At = {})
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = Flags;
    if (Flags & MOUSEEVENTF_MOVE) {
        in.mi.dwFlags |= MOUSEEVENTF_ABSOLUTE;
        in.mi.dx = MulDiv(At.x, 65536, GetSystemMetrics(SM_CXSCREEN)) + 1;
        in.mi.dy = MulDiv(At.y, 65536, GetSystemMetrics(SM_CYSCREEN)) + 1;
    }
    return in;
}

// The pointer moved to At, the left button pressed and let go there.
inline std::vector<INPUT> ClickInput(POINT At)
{
    return {MouseInput(MOUSEEVENTF_MOVE, At), MouseInput(MOUSEEVENTF_LEFTDOWN), MouseInput(MOUSEEVENTF_LEFTUP)};
}

} // namespace testing_support
