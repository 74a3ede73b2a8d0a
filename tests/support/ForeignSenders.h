// Private messages from where this process does not make them: another
// program (the helper command_poster.exe built next to the test programs),
// another thread, or this thread outside the libraries; and a page that
// shows whether anybody followed an address such a message carried.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>
#include <cstring>
#include <cwchar>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include "TestSupport.h"
#include "UniqueHandle.h"

namespace foreign_senders {

// A page no code may touch: no access at all, or a guard page (its first
// touch raises once, as a stack's end does). A read or write of it is
// caught and noted, and the page opens so that the access goes on; a call
// into it returns at once: a followed address shows without ending the
// program. Or a page open to reading and writing, where what shows is a
// write: its bytes differ from what Close left.
class TGuardPage {
public:
    enum TKind { gkNoAccess, gkGuard, gkWritable };
    explicit TGuardPage(TKind Kind = gkNoAccess)
        : kind_(Kind), page_(static_cast<BYTE*>(VirtualAlloc(nullptr, Size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))),
          handler_(AddVectoredExceptionHandler(1, &Caught))
    {
        outer_ = current_;
        current_ = this;
    }
    ~TGuardPage()
    {
        RemoveVectoredExceptionHandler(handler_);
        for (TGuardPage** page = &current_; *page; page = &(*page)->outer_)
            if (*page == this) {
                *page = outer_;
                break;
            }
        VirtualFree(page_, 0, MEM_RELEASE);
    }
    TGuardPage(const TGuardPage&) = delete;
    TGuardPage& operator=(const TGuardPage&) = delete;

    // Zeros with Text at the start (a section name for the commands that
    // carry one), then closed.
    void Close(const wchar_t* Text = L"")
    {
        Open();
        std::memset(page_, 0, Size);
        std::memcpy(page_, Text, (wcslen(Text) + 1) * sizeof(wchar_t));
        std::memcpy(closed_, page_, Size);
        DWORD old = 0;
        if (kind_ != gkWritable)
            VirtualProtect(page_, Size, kind_ == gkGuard ? PAGE_READWRITE | PAGE_GUARD : PAGE_NOACCESS, &old);
        touched_ = false;
    }
    bool Touched() const { return touched_ || (kind_ == gkWritable && std::memcmp(closed_, page_, Size) != 0); }
    // Access faults at no page while pages live, since the last call, and
    // the address of the last: under Wine a fault in a window's procedure
    // called for a message is caught and the message answered 0, so an
    // address followed elsewhere shows only here.
    static unsigned TakeStrayFaults(ULONG_PTR& Address)
    {
        Address = strayAddress_;
        lastStray_ = nullptr;
        return std::exchange(strayFaults_, 0u);
    }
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
        if (!current_ || record->NumberParameters < 2 ||
            (record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION && record->ExceptionCode != STATUS_GUARD_PAGE_VIOLATION))
            return EXCEPTION_CONTINUE_SEARCH;
        const auto* at = reinterpret_cast<const BYTE*>(record->ExceptionInformation[1]);
        TGuardPage* page = current_;
        while (page && (at < page->page_ || at >= page->page_ + Size))
            page = page->outer_;
        if (!page) {
            // Each live page's handler sees the same record: it counts once.
            if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record != lastStray_) {
                lastStray_ = record;
                ++strayFaults_;
                strayAddress_ = record->ExceptionInformation[1];
            }
            return EXCEPTION_CONTINUE_SEARCH;
        }
        page->touched_ = true;
        constexpr ULONG_PTR Execute = 8;
        if (record->ExceptionInformation[0] == Execute)
            page->Return();
        else
            page->Open();
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    // Every byte a return: a call into the page comes straight back.
    void Return()
    {
        Open();
        std::memset(page_, 0xC3, Size);
        DWORD old = 0;
        VirtualProtect(page_, Size, PAGE_EXECUTE_READ, &old);
        FlushInstructionCache(GetCurrentProcess(), page_, Size);
    }
    TKind kind_;
    BYTE* page_;
    BYTE closed_[Size] = {};
    PVOID handler_;
    bool touched_ = false;
    // The pages alive, newest first.
    TGuardPage* outer_ = nullptr;
    static inline TGuardPage* current_ = nullptr;
    static inline const EXCEPTION_RECORD* lastStray_ = nullptr;
    static inline unsigned strayFaults_ = 0;
    static inline ULONG_PTR strayAddress_ = 0;
};

inline std::wstring PosterNumber(ULONG_PTR Value)
{
    return std::to_wstring(Value);
}

inline std::wstring PosterWindow(HWND Wnd)
{
    return PosterNumber(reinterpret_cast<uintptr_t>(Wnd));
}

inline std::wstring PosterPath()
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring path = self;
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"command_poster.exe";
}

// Waits until Object is set, or Gone if given, while this thread answers
// what is sent to it (the other program may be sending to one of its
// windows) and nothing else; false when Gone came first, or when for two
// minutes nothing was sent here and Object was not set. A long table of
// sends takes as long as the machine's load makes it, but each send the
// other program waits for gives up after a minute: two minutes without one
// is a hang.
inline bool AnswerSendsUntil(HANDLE Object, HANDLE Gone = nullptr)
{
    const HANDLE waited[] = {Object, Gone};
    const DWORD count = Gone ? 2 : 1;
    DWORD lastSend = GetTickCount();
    for (;;) {
        const DWORD woken = MsgWaitForMultipleObjects(count, waited, FALSE, 1000, QS_SENDMESSAGE);
        if (woken == WAIT_OBJECT_0)
            return true;
        if (woken == WAIT_OBJECT_0 + count)
            lastSend = GetTickCount();
        else if (woken != WAIT_TIMEOUT) {
            std::fprintf(stderr, "command_poster ended before it answered\n");
            return false;
        }
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        if (GetTickCount() - lastSend > 120000) {
            std::fprintf(stderr, "command_poster sent nothing and did not end for 120 s\n");
            return false;
        }
    }
}

// Another program that stays while the object lives: command_poster
// serving each request of this thread's RunPoster in turn, where starting a
// program for each would take most of a long table's time (a fifth of a
// second each here). Still another program for the windows: nothing it
// sends or posts is this process's.
class TStayingPoster {
public:
    TStayingPoster()
    {
        HANDLE inRead = nullptr, inWrite = nullptr, outRead = nullptr, outWrite = nullptr;
        if (!CreatePipe(&inRead, &inWrite, nullptr, 0))
            return;
        const TKernelHandle childIn(inRead);
        input_.Reset(inWrite);
        if (!CreatePipe(&outRead, &outWrite, nullptr, 0))
            return;
        const TKernelHandle childOut(outWrite);
        output_.Reset(outRead);
        done_.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        // The child inherits its own ends and the event.
        for (const HANDLE inherited : {childIn.Get(), childOut.Get(), done_.Get()})
            if (!inherited || !SetHandleInformation(inherited, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
                return;
        std::wstring command = L"\"" + PosterPath() + L"\" serve " +
                               std::to_wstring(reinterpret_cast<uintptr_t>(done_.Get()));
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = childIn.Get();
        si.hStdOutput = childOut.Get();
        PROCESS_INFORMATION pi{};
        if (!testing_support::StartProcess(command, true, si, pi))
            return;
        SetHandleInformation(done_.Get(), HANDLE_FLAG_INHERIT, 0);
        process_.Reset(pi.hProcess);
        const TKernelHandle thread(pi.hThread);
        outer_ = current_;
        current_ = this;
    }
    ~TStayingPoster()
    {
        if (current_ == this)
            current_ = outer_;
        // The end of its input ends it.
        input_.Reset();
        if (process_)
            WaitForSingleObject(process_.Get(), 10000);
    }
    TStayingPoster(const TStayingPoster&) = delete;
    TStayingPoster& operator=(const TStayingPoster&) = delete;

    // The innermost staying program of this thread, if any.
    static TStayingPoster* Current() { return current_; }

    // True when the program did its part of the request Arguments.
    bool Run(const std::wstring& Arguments)
    {
        const std::wstring line = Arguments + L"\n";
        const auto size = static_cast<DWORD>(line.size() * sizeof(wchar_t));
        DWORD written = 0;
        if (!WriteFile(input_.Get(), line.data(), size, &written, nullptr) || written != size)
            return false;
        if (!AnswerSendsUntil(done_.Get(), process_.Get()))
            return false;
        char result = 1;
        DWORD read = 0;
        return ReadFile(output_.Get(), &result, 1, &read, nullptr) && read == 1 && result == 0;
    }

private:
    TKernelHandle input_, output_, done_, process_;
    TStayingPoster* outer_ = nullptr;
    static inline thread_local TStayingPoster* current_ = nullptr;
};

// Another program on the desktop: command_poster.exe run with Arguments (or
// the staying one's request); true when it did its part. Meanwhile this
// thread answers what is sent to it (the program may be sending to one of
// its windows) and nothing else.
inline bool RunPoster(const std::wstring& Arguments)
{
    if (TStayingPoster* staying = TStayingPoster::Current())
        return staying->Run(Arguments);
    std::wstring command = L"\"" + PosterPath() + L"\" " + Arguments;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!testing_support::StartProcess(command, false, si, pi)) {
        std::fprintf(stderr, "command_poster did not start: error %lu\n", GetLastError());
        return false;
    }
    const TKernelHandle process(pi.hProcess), thread(pi.hThread);
    if (!AnswerSendsUntil(process.Get()))
        return false;
    DWORD code = 1;
    if (!GetExitCodeProcess(process.Get(), &code) || code != 0) {
        std::fprintf(stderr, "command_poster ended with 0x%lX\n", code);
        return false;
    }
    return true;
}

// How a message comes.
enum THow { hwPost, hwSend, hwNotify };
inline const wchar_t* const HowNames[] = {L"post", L"send", L"notify"};
inline constexpr THow AllWays[] = {hwPost, hwSend, hwNotify};

inline bool SendOrPost(THow How, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    switch (How) {
    case hwPost:
        return PostMessageW(Wnd, Msg, WParam, LParam) != FALSE;
    case hwSend:
        return SendMessageW(Wnd, Msg, WParam, LParam), true;
    case hwNotify:
        return SendNotifyMessageW(Wnd, Msg, WParam, LParam) != FALSE;
    }
    return false;
}

// Each of Numbers, with WParam and LParam, from another program.
inline bool ListFromAnotherProcess(THow How, HWND Wnd, const std::vector<UINT>& Numbers, WPARAM WParam,
                                   LPARAM LParam)
{
    std::wstring arguments = L"list " + std::wstring(HowNames[How]) + L" " + PosterWindow(Wnd) + L" " +
                             PosterNumber(WParam) + L" " + PosterNumber(static_cast<ULONG_PTR>(LParam));
    for (const UINT number : Numbers)
        arguments += L" " + PosterNumber(number);
    return RunPoster(arguments);
}

// Msg posted by another program to the thread itself (PostThreadMessage).
inline bool PostToThreadFromAnotherProcess(DWORD Thread, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    return RunPoster(L"threadpost " + PosterNumber(Thread) + L" " + PosterNumber(Msg) + L" " + PosterNumber(WParam) +
                     L" " + PosterNumber(static_cast<ULONG_PTR>(LParam)));
}

// Each of Numbers tried from another program, where the platform may refuse
// some (a post of a record's address, a notification across programs): true
// when the program ran and tried them all.
inline bool TryFromAnotherProcess(THow How, HWND Wnd, const std::vector<UINT>& Numbers, WPARAM WParam,
                                  LPARAM LParam)
{
    std::wstring arguments = L"tries " + std::wstring(HowNames[How]) + L" " + PosterWindow(Wnd) + L" " +
                             PosterNumber(WParam) + L" " + PosterNumber(static_cast<ULONG_PTR>(LParam));
    for (const UINT number : Numbers)
        arguments += L" " + PosterNumber(number);
    return RunPoster(arguments);
}

// Each of Numbers tried from another program at each of Windows, once with
// each of Values in both wParam and lParam. Input ends with the left button
// released for every press, as the user's own presses end: a press at a
// scroll bar or a list view runs the control's loop until then.
inline bool TryEachValueFromAnotherProcess(THow How, const std::vector<HWND>& Windows,
                                           const std::vector<UINT>& Numbers, const std::vector<LPARAM>& Values,
                                           bool Input = false)
{
    std::wstring windows;
    for (const HWND wnd : Windows)
        windows += (windows.empty() ? L"" : L",") + PosterWindow(wnd);
    std::wstring arguments = (Input ? L"input " : L"values ") + std::wstring(HowNames[How]) + L" " + windows + L" " +
                             PosterNumber(Values.size());
    for (const LPARAM value : Values)
        arguments += L" " + PosterNumber(static_cast<ULONG_PTR>(value));
    for (const UINT number : Numbers)
        arguments += L" " + PosterNumber(number);
    return RunPoster(arguments);
}

// Every number from First to Last but Skipped, tried from another program.
inline bool RangeFromAnotherProcess(THow How, HWND Wnd, UINT First, UINT Last, WPARAM WParam, LPARAM LParam,
                                    const std::vector<UINT>& Skipped = {})
{
    std::wstring arguments = L"range " + std::wstring(HowNames[How]) + L" " + PosterWindow(Wnd) + L" " +
                             PosterNumber(WParam) + L" " + PosterNumber(static_cast<ULONG_PTR>(LParam)) + L" " +
                             PosterNumber(First) + L" " + PosterNumber(Last);
    for (const UINT number : Skipped)
        arguments += L" " + PosterNumber(number);
    return RunPoster(arguments);
}

// Run on another thread of this process; this thread answers what is sent
// to it meanwhile. Run's answer.
inline bool OnAnotherThread(const std::function<bool()>& Run)
{
    bool answer = false;
    const TKernelHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread other([&] {
        answer = Run();
        SetEvent(done.Get());
    });
    HANDLE waited = done.Get();
    while (MsgWaitForMultipleObjects(1, &waited, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    other.join();
    return answer;
}

// The same from another thread of this process.
inline bool ListFromAnotherThread(THow How, HWND Wnd, const std::vector<UINT>& Numbers, WPARAM WParam,
                                  LPARAM LParam)
{
    return OnAnotherThread([=] {
        bool all = true;
        for (const UINT number : Numbers)
            all = SendOrPost(How, Wnd, number, WParam, LParam) && all;
        return all;
    });
}

// Each of Numbers tried from another thread of this process, however the
// platform takes it: true once all were tried.
inline bool TryFromAnotherThread(THow How, HWND Wnd, const std::vector<UINT>& Numbers, WPARAM WParam,
                                 LPARAM LParam)
{
    return OnAnotherThread([=] {
        for (const UINT number : Numbers)
            SendOrPost(How, Wnd, number, WParam, LParam);
        return true;
    });
}

} // namespace foreign_senders
