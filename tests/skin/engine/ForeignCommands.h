// Commands with an address in lParam from where the library does not send
// them: posted by another thread, posted by another program (the helper
// command_poster.exe built next to the test programs), or sent by this
// thread outside the library; and a page that shows whether anybody
// followed such an address.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>
#include <cstring>
#include <cwchar>
#include <string>
#include <thread>
#include "TestSupport.h"
#include "UniqueHandle.h"
#include "sMessages.h"

namespace foreign_commands {

// A page no code may touch. A read or write of it is caught and noted, and
// the page opens so that the access goes on: a followed address shows
// without ending the program.
class TGuardPage {
public:
    TGuardPage()
        : page_(static_cast<BYTE*>(VirtualAlloc(nullptr, Size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))),
          handler_(AddVectoredExceptionHandler(1, &Caught))
    {
        current_ = this;
    }
    ~TGuardPage()
    {
        RemoveVectoredExceptionHandler(handler_);
        current_ = nullptr;
        VirtualFree(page_, 0, MEM_RELEASE);
    }
    TGuardPage(const TGuardPage&) = delete;
    TGuardPage& operator=(const TGuardPage&) = delete;

    // Zeros with Text at the start (a section name for the commands that
    // carry one), then closed.
    void Close(const wchar_t* Text)
    {
        Open();
        std::memset(page_, 0, Size);
        std::memcpy(page_, Text, (wcslen(Text) + 1) * sizeof(wchar_t));
        DWORD old = 0;
        VirtualProtect(page_, Size, PAGE_NOACCESS, &old);
        touched_ = false;
    }
    bool Touched() const { return touched_; }
    LPARAM Address() const { return reinterpret_cast<LPARAM>(page_); }
    void* Pointer() const { return page_; }

private:
    static constexpr SIZE_T Size = 4096;
    void Open()
    {
        DWORD old = 0;
        VirtualProtect(page_, Size, PAGE_READWRITE, &old);
    }
    static LONG CALLBACK Caught(EXCEPTION_POINTERS* Info)
    {
        const EXCEPTION_RECORD* record = Info->ExceptionRecord;
        if (!current_ || record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record->NumberParameters < 2)
            return EXCEPTION_CONTINUE_SEARCH;
        const auto* at = reinterpret_cast<const BYTE*>(record->ExceptionInformation[1]);
        if (at < current_->page_ || at >= current_->page_ + Size)
            return EXCEPTION_CONTINUE_SEARCH;
        current_->touched_ = true;
        current_->Open();
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    BYTE* page_;
    PVOID handler_;
    bool touched_ = false;
    static inline TGuardPage* current_ = nullptr;
};

// Another program on the desktop: the test helper command_poster.exe, built
// next to this program, run with Arguments; true when it did its part.
inline bool RunPoster(const std::wstring& Arguments)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring poster = self;
    poster = poster.substr(0, poster.find_last_of(L'\\') + 1) + L"command_poster.exe";
    std::wstring command = L"\"" + poster + L"\" " + Arguments;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    const TKernelHandle process(pi.hProcess), thread(pi.hThread);
    DWORD code = 1;
    return WaitForSingleObject(process.Get(), 60000) == WAIT_OBJECT_0 && GetExitCodeProcess(process.Get(), &code) &&
           code == 0;
}

inline std::wstring PosterNumber(ULONG_PTR Value)
{
    return std::to_wstring(Value);
}

inline bool PostFromAnotherProcess(HWND Wnd, WPARAM WParam, LPARAM LParam)
{
    return RunPoster(PosterNumber(reinterpret_cast<uintptr_t>(Wnd)) + L" " + PosterNumber(WParam) + L" " +
                     PosterNumber(static_cast<ULONG_PTR>(LParam)));
}

// Sends and waits for the answer, so this thread must answer sent messages
// meanwhile (be waiting in a send of its own, or pump).
inline bool SendFromAnotherProcess(HWND Wnd, WPARAM WParam, LPARAM LParam)
{
    return RunPoster(L"send " + PosterNumber(reinterpret_cast<uintptr_t>(Wnd)) + L" " + PosterNumber(WParam) + L" " +
                     PosterNumber(static_cast<ULONG_PTR>(LParam)));
}

inline bool SetPropFromAnotherProcess(HWND Wnd, const wchar_t* Name, const void* Value)
{
    return RunPoster(L"setprop " + PosterNumber(reinterpret_cast<uintptr_t>(Wnd)) + L" " + Name + L" " +
                     PosterNumber(reinterpret_cast<uintptr_t>(Value)));
}

enum TSource { srOtherThread, srOtherProcess, srThisThreadOutsideTheLibrary };
inline const char* const SourceNames[] = {"posted by another thread", "posted by another program",
                                          "sent by this thread outside the library"};
inline constexpr TSource AllSources[] = {srOtherThread, srOtherProcess, srThisThreadOutsideTheLibrary};

inline void Deliver(TSource Source, HWND Wnd, int Command, LPARAM LParam)
{
    const WPARAM wParam = SkinCommandWParam(Command);
    switch (Source) {
    case srOtherThread:
        std::thread([&] { PostMessageW(Wnd, SkinCommandMessage, wParam, LParam); }).join();
        break;
    case srOtherProcess:
        ASSERT_TRUE(PostFromAnotherProcess(Wnd, wParam, LParam));
        break;
    case srThisThreadOutsideTheLibrary:
        SendMessageW(Wnd, SkinCommandMessage, wParam, LParam);
        break;
    }
    testing_support::PumpMessages();
}

} // namespace foreign_commands
