/*
 * Passes a byte block through a file to a second process that sends it to a window, and keeps this
 * thread answering messages until that process exits.
 */
#include "PreviewSender.h"
#include "TestSupport.h"

bool SendFromAnotherProcess(HWND Target, WPARAM WParam, const std::string& Bytes, const std::wstring& Folder,
                            bool ServeAll)
{
    const std::wstring file = Folder + L"\\preview-block.bin";
    testing_support::WriteBytes(file, Bytes);
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring sender = self;
    // The + 1 keeps the backslash, so C:\t\a.exe gives C:\t\preview_sender.exe.
    sender = sender.substr(0, sender.find_last_of(L'\\') + 1) + L"preview_sender.exe";
    std::wstring command = L"\"" + sender + L"\" " + std::to_wstring(reinterpret_cast<uintptr_t>(Target)) + L" " +
                           std::to_wstring(WParam) + L" \"" + file + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    bool ended = false;
    // A message sent to this thread's window blocks the sender until it is answered here, so a
    // plain wait would deadlock; 6000 passes of at most 10 ms bound the waiting to about 60 s.
    for (int i = 0; i < 6000 && !ended; ++i) {
        ended = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 10, ServeAll ? QS_ALLINPUT : QS_SENDMESSAGE) ==
                WAIT_OBJECT_0;
        // Peeking delivers pending sent messages even though it removes nothing, so msg is never
        // read.
        MSG msg{};
        if (ServeAll)
            testing_support::PumpMessages();
        else
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    if (!ended)
        TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    if (ServeAll)
        testing_support::PumpMessages();
    return ended;
}
