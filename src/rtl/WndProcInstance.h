// A window procedure of its own for one record: a few bytes of code that
// call a shared procedure with the record in place of the window handle.
// Whoever keeps the address (the window, or a subclass that saved it as
// the procedure it replaced) reaches exactly that record, however many
// others hook the same window before or after it.
#pragma once

#include <windows.h>

// The shared procedure: Data is the record the instance was made for.
using TInstanceProc = LRESULT(CALLBACK*)(void* Data, UINT Msg, WPARAM WParam, LPARAM LParam);

// A new instance calling Proc with Data; null when no executable memory
// could be had. Its owner frees it (TWndProcInstance in UniqueHandle.h);
// the freed place serves the next instance made.
WNDPROC MakeWndProcInstance(TInstanceProc Proc, void* Data) noexcept;
void FreeWndProcInstance(WNDPROC Instance) noexcept;

#include "UniqueHandle.h"
struct TWndProcInstanceTraits : TNullHandleTraits<WNDPROC> {
    static void Close(Handle instance) noexcept { FreeWndProcInstance(instance); }
};
using TWndProcInstance = TUniqueHandle<TWndProcInstanceTraits>;
