// The skin library's commands with an address in lParam from where the
// library does not send them: posted by another thread, posted or sent by
// another program, or sent by this thread outside the library.
#pragma once

#include "ForeignSenders.h"
#include "sMessages.h"

namespace foreign_commands {

using namespace foreign_senders;

// The command message from another program, posted, sent (waiting for the
// answer: the window's thread must answer meanwhile) or sent without waiting.
inline bool CommandFromAnotherProcess(THow How, HWND Wnd, WPARAM WParam, LPARAM LParam)
{
    return RunPoster((How == hwPost ? L"" : std::wstring(HowNames[How]) + L" ") + PosterWindow(Wnd) + L" " +
                     PosterNumber(WParam) + L" " + PosterNumber(static_cast<ULONG_PTR>(LParam)));
}

inline bool PostFromAnotherProcess(HWND Wnd, WPARAM WParam, LPARAM LParam)
{
    return CommandFromAnotherProcess(hwPost, Wnd, WParam, LParam);
}

inline bool SendFromAnotherProcess(HWND Wnd, WPARAM WParam, LPARAM LParam)
{
    return CommandFromAnotherProcess(hwSend, Wnd, WParam, LParam);
}

// The command message with WParam and LParam as given, from another
// program or another thread, told the window as How says.
template <THow How>
bool CommandMessageFromAnotherProcess(HWND Wnd, WPARAM WParam, LPARAM LParam)
{
    return ListFromAnotherProcess(How, Wnd, {SkinCommandMessage}, WParam, LParam);
}

template <THow How>
bool CommandMessageFromAnotherThread(HWND Wnd, WPARAM WParam, LPARAM LParam)
{
    return ListFromAnotherThread(How, Wnd, {SkinCommandMessage}, WParam, LParam);
}

// Every command from First to Last with LParam, from another program.
inline bool CommandsFromAnotherProcess(THow How, HWND Wnd, int First, int Last, LPARAM LParam)
{
    return RunPoster(L"commands " + std::wstring(HowNames[How]) + L" " + PosterWindow(Wnd) + L" " +
                     PosterNumber(First) + L" " + PosterNumber(Last) + L" " +
                     PosterNumber(static_cast<ULONG_PTR>(LParam)));
}

// The same from another thread of this process.
inline bool CommandsFromAnotherThread(THow How, HWND Wnd, int First, int Last, LPARAM LParam)
{
    return OnAnotherThread([=] {
        bool all = true;
        for (int command = First; command <= Last; ++command)
            all = SendOrPost(How, Wnd, SkinCommandMessage, SkinCommandWParam(command), LParam) && all;
        return all;
    });
}

inline bool SetPropFromAnotherProcess(HWND Wnd, const wchar_t* Name, const void* Value)
{
    return RunPoster(L"setprop " + PosterWindow(Wnd) + L" " + Name + L" " +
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
