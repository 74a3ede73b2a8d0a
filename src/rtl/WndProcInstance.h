// A window procedure of its own for one record: a few bytes of code that
// call a shared procedure with the record in place of the window handle.
// Whoever keeps the address (the window, or a subclass that saved it as
// the procedure it replaced) reaches exactly that record, however many
// others hook the same window before or after it.
#pragma once

#include <windows.h>

// The shared procedure: Data is the record the instance was made for.
using TInstanceProc = LRESULT(CALLBACK*)(void* Data, UINT Msg, WPARAM WParam, LPARAM LParam);

// A new instance calling Proc with Data, made to take Replaced's place as
// Wnd's procedure; null when no memory could be had. Its owner frees it
// (TWndProcInstance below). Freed, it forwards Wnd's messages to Replaced
// (to Wnd's class procedure when that is null) for as long as a caller may
// still hold it: a subclass that saved it can put it back on the window
// at any time. Its address serves no other window while Wnd exists.
WNDPROC MakeWndProcInstance(TInstanceProc Proc, void* Data, HWND Wnd, WNDPROC Replaced) noexcept;
void FreeWndProcInstance(WNDPROC Instance) noexcept;
// Whether Proc is an instance that lives now: a procedure of this program's
// own code, though it lies outside the program's image.
bool IsLiveWndProcInstance(WNDPROC Proc) noexcept;

#include "UniqueHandle.h"
struct TWndProcInstanceTraits : TNullHandleTraits<WNDPROC> {
    static void Close(Handle instance) noexcept { FreeWndProcInstance(instance); }
};
using TWndProcInstance = TUniqueHandle<TWndProcInstanceTraits>;
