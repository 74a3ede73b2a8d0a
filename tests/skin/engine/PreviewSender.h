// A skin editor played from another process: preview_sender.exe (built next
// to the test programs) sends a file's bytes to a window as WM_COPYDATA.
#pragma once
#include <windows.h>
#include <string>

// Writes Bytes to a file in Folder and runs the sender for Target and
// WParam. While it runs this thread serves sent messages only (what the
// window posts stays in the queue) or, with ServeAll, every message. False
// when the sender could not be started or did not end within a minute.
bool SendFromAnotherProcess(HWND Target, WPARAM WParam, const std::string& Bytes, const std::wstring& Folder,
                            bool ServeAll);
