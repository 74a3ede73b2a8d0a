// The program's own timers: apart from the rest of the message guard
// (OwnMessages.h), so that a timer's owner need not include it.
#pragma once

#include <windows.h>
#include <cstddef>

// SetTimer and KillTimer for the program's own timers. A timer message
// whose lParam is an address (not a handle the platform resolves itself) is
// acted on only where a timer with that procedure was made so, for that
// window (or, with no window, that thread) and id: the platform's dispatch
// calls the lParam.
UINT_PTR SetOwnTimer(HWND Wnd, UINT_PTR Id, UINT Elapse, TIMERPROC Proc);
void KillOwnTimer(HWND Wnd, UINT_PTR Id);
// The timers so made that are held now (for leak checks).
size_t OwnTimerNotes();
