// A real drag with the mouse, as a user's: SendInput presses, moves and
// lets go. The system's move or size loop is modal, so another thread moves
// the mouse and lets go while the test's thread pumps inside the loop.
#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include "TestSupport.h"

namespace real_drag {

// Mouse input at a screen point (absolute), with the move flag.
inline void SendMouse(DWORD Flags, POINT P)
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = MulDiv(P.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = MulDiv(P.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    in.mi.dwFlags = Flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    SendInput(1, &in, sizeof(in));
}

// Mouse input as Flags say: with MOUSEEVENTF_MOVE to the screen point P
// (absolute), without it at the cursor where it is.
inline void SendMouseInput(DWORD Flags, POINT P = POINT{})
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = Flags;
    if (Flags & MOUSEEVENTF_MOVE) {
        in.mi.dx = MulDiv(P.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
        in.mi.dy = MulDiv(P.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
        in.mi.dwFlags |= MOUSEEVENTF_ABSOLUTE;
    }
    SendInput(1, &in, sizeof(in));
}

inline void PumpRounds(int Rounds)
{
    for (int i = 0; i < Rounds; ++i) {
        testing_support::PumpMessages();
        Sleep(5);
    }
}

// Full-window dragging switched on for the scope and back afterwards;
// Available tells whether the system drags full windows here.
struct TFullWindowDrag {
    BOOL Saved = FALSE;
    bool Available = false;
    TFullWindowDrag()
    {
        SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &Saved, 0);
        SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, TRUE, nullptr, 0);
        BOOL now = FALSE;
        SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &now, 0);
        Available = now != FALSE;
    }
    ~TFullWindowDrag() { SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, Saved, nullptr, 0); }
    TFullWindowDrag(const TFullWindowDrag&) = delete;
    TFullWindowDrag& operator=(const TFullWindowDrag&) = delete;
};

// Presses at From, moves to To in four steps, runs Midway (on the moving
// thread, before letting go) and lets go at To; returns once the loop has
// ended. Settle is the number of pump rounds after the first move.
inline void Drag(POINT From, POINT To, const std::function<void()>& Midway = {}, int Settle = 20)
{
    SendMouse(0, From);
    PumpRounds(Settle);
    std::atomic<bool> released{false};
    const DWORD dragging = GetCurrentThreadId();
    std::thread mover([&] {
        // The moves go once the press has started the system's move or size
        // loop (under load that takes longer than any fixed pause); a press
        // that starts none is moved after the same wait's bound.
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        for (int wait = 0; wait < 500; ++wait) {
            if (GetGUIThreadInfo(dragging, &info) && (info.flags & GUI_INMOVESIZE))
                break;
            Sleep(10);
        }
        for (int step = 1; step <= 4; ++step) {
            SendMouse(0, POINT{From.x + (To.x - From.x) * step / 4, From.y + (To.y - From.y) * step / 4});
            Sleep(60);
        }
        if (Midway)
            Midway();
        SendMouse(MOUSEEVENTF_LEFTUP, To);
        Sleep(300);
        // A loop that still waits (a keyboard move) ends with Escape.
        INPUT key{};
        key.type = INPUT_KEYBOARD;
        key.ki.wVk = VK_ESCAPE;
        SendInput(1, &key, sizeof(key));
        key.ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(1, &key, sizeof(key));
        released = true;
    });
    SendMouse(MOUSEEVENTF_LEFTDOWN, From);
    for (int i = 0; i < 400 && !released; ++i) {
        testing_support::PumpMessages();
        Sleep(5);
    }
    mover.join();
    testing_support::PumpMessages();
}

} // namespace real_drag
