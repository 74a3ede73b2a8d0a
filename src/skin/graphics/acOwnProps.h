// The window properties the library sets ("ACSDATA", "ACSBSC", "ACWPI",
// "ACLVHDR") hold the addresses of its own records. Any program on the
// desktop can set any window's property to anything, so the library never
// follows a property's value: it notes what it set in a table of its own
// process and finds its records for a window there ("ACWPI" and "ACLVHDR"
// need no table: the hooked procedure is an instance made for its record).
// The properties stay as the marks others may look for.
#pragma once

#include <windows.h>

// Value is what this process set as the window's property Name.
void NoteOwnProp(HWND Wnd, const wchar_t* Name, void* Value);
// Value is no longer set as Name on any window (its owner let go of it, or
// goes); a value set since by another owner stays.
void ForgetOwnProp(const wchar_t* Name, const void* Value);
// What this process set as the window's property Name and still holds, or
// null whatever the property holds now.
void* FindOwnProp(HWND Wnd, const wchar_t* Name);
