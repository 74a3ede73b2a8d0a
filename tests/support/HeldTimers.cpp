/*
 * Moves this thread's messages to their windows while parking picked timer ticks in held_, stamped
 * with their removal time. PumpUntil repeats Pump until its condition holds, and PumpFor and Tick
 * build on it. Tick delivers the oldest parked tick.
 */
#include "HeldTimers.h"

namespace testing_support {

void HeldTimers::Release()
{
    while (!held_.empty()) {
        const MSG msg = held_.front().msg;
        // Popped before the dispatch, so a handler that pumps again cannot deliver this tick
        // twice.
        held_.pop_front();
        DispatchMessageW(&msg);
    }
}

void HeldTimers::Pump(Ticks Mode)
{
    if (Mode == Ticks::Run)
        Release();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (Mode == Ticks::Held && msg.message == WM_TIMER && pick_(msg)) {
            held_.push_back({msg, Now()});
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool HeldTimers::PumpUntil(const std::function<bool()>& Condition, Ticks Mode, DWORD WaitMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        Pump(Mode);
        if (Condition())
            return true;
        // Unsigned subtraction survives the counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32.
        if (GetTickCount() - start > WaitMs)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

void HeldTimers::PumpFor(DWORD Ms, Ticks Mode)
{
    const DWORD start = GetTickCount();
    PumpUntil([&] { return GetTickCount() - start >= Ms; }, Mode, Ms + 1000);
}

DWORD HeldTimers::Now()
{
    LARGE_INTEGER count{}, frequency{};
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<DWORD>(count.QuadPart * 1000 / frequency.QuadPart);
}

DWORD HeldTimers::Tick(DWORD WaitMs)
{
    if (!PumpUntil([this] { return !held_.empty(); }, Ticks::Held, WaitMs))
        return 0;
    const Held tick = held_.front();
    // Emptied before the dispatch, so ticks held during the handler survive.
    held_.clear();
    DispatchMessageW(&tick.msg);
    return tick.at;
}

} // namespace testing_support
