// Real keyboard and mouse input for the grid's tests: keys and clicks go
// through SendInput, so the keyboard state (Ctrl, Shift, Alt) and the
// button state are what the handlers read.
#pragma once

#include "Controls.h"
#include "Forms.h"
#include <initializer_list>
#include <vector>
#include <windows.h>

namespace datagrid_test {

inline void PumpKeys()
{
    for (int i = 0; i < 3; ++i)
        Application->ProcessMessages();
}

inline bool IsExtendedKey(WORD vk)
{
    return vk == VK_HOME || vk == VK_END || vk == VK_PRIOR || vk == VK_NEXT || vk == VK_LEFT || vk == VK_RIGHT ||
           vk == VK_UP || vk == VK_DOWN || vk == VK_INSERT || vk == VK_DELETE;
}

// Keys pressed in order and released in reverse, then the queue emptied.
inline void PressChord(std::initializer_list<WORD> Keys)
{
    std::vector<INPUT> inputs;
    const auto add = [&](WORD vk, bool up) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        in.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (IsExtendedKey(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
        inputs.push_back(in);
    };
    for (WORD k : Keys)
        add(k, false);
    for (auto it = std::rbegin(Keys); it != std::rend(Keys); ++it)
        add(*it, true);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    PumpKeys();
}

// Characters typed as the keyboard sends them.
inline void TypeText(const std::wstring& Text)
{
    for (wchar_t ch : Text) {
        INPUT in[2]{};
        for (int i = 0; i < 2; ++i) {
            in[i].type = INPUT_KEYBOARD;
            in[i].ki.wScan = ch;
            in[i].ki.dwFlags = KEYEVENTF_UNICODE | (i ? KEYEVENTF_KEYUP : 0);
        }
        SendInput(2, in, sizeof(INPUT));
        PumpKeys();
    }
}

// The real mouse moved to a screen point as a user moves it. The queue is
// left alone: a drag's walking thread sends these while the drag loop runs.
inline void MoveMouseTo(POINT Screen)
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = static_cast<LONG>(Screen.x * 65535.0 / (GetSystemMetrics(SM_CXSCREEN) - 1) + 0.5);
    in.mi.dy = static_cast<LONG>(Screen.y * 65535.0 / (GetSystemMetrics(SM_CYSCREEN) - 1) + 0.5);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof in);
}

// One real mouse button event (MOUSEEVENTF_LEFTDOWN ...), likewise.
inline void SendMouseButton(DWORD Flags)
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = Flags;
    SendInput(1, &in, sizeof in);
}

// A real left click at a screen point, then the queue emptied.
inline void ClickAt(POINT At)
{
    SetCursorPos(At.x, At.y);
    PumpKeys();
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, in, sizeof(INPUT));
    PumpKeys();
}

// The same at a point of a control's client area.
inline void ClickAt(TWinControl* Control, int X, int Y)
{
    POINT at{X, Y};
    ::ClientToScreen(Control->GetHandle(), &at);
    ClickAt(at);
}

// A real left click with keys held (Ctrl, Shift), all in one batch of
// input so nothing can come between the keys and the click, its window
// made foreground first: keys go to the foreground thread, and the desktop
// can move the foreground under load.
inline void ClickHolding(TWinControl* Control, int X, int Y, std::initializer_list<WORD> Held)
{
    POINT at{X, Y};
    ::ClientToScreen(Control->GetHandle(), &at);
    SetForegroundWindow(GetAncestor(Control->GetHandle(), GA_ROOT));
    SetCursorPos(at.x, at.y);
    PumpKeys();
    std::vector<INPUT> inputs;
    const auto key = [&](WORD vk, bool up) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(in);
    };
    for (WORD k : Held)
        key(k, false);
    for (DWORD button : {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP}) {
        INPUT in{};
        in.type = INPUT_MOUSE;
        in.mi.dwFlags = button;
        inputs.push_back(in);
    }
    for (auto it = std::rbegin(Held); it != std::rend(Held); ++it)
        key(*it, true);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    PumpKeys();
}

// Press at one screen point, walk to another in four steps, release: as a hand drags.
inline void DragMouse(POINT From, POINT To)
{
    SetCursorPos(From.x, From.y);
    PumpKeys();
    SendMouseButton(MOUSEEVENTF_LEFTDOWN);
    PumpKeys();
    for (int step = 1; step <= 4; ++step) {
        MoveMouseTo({From.x + (To.x - From.x) * step / 4, From.y + (To.y - From.y) * step / 4});
        PumpKeys();
    }
    SendMouseButton(MOUSEEVENTF_LEFTUP);
    PumpKeys();
}

} // namespace datagrid_test
