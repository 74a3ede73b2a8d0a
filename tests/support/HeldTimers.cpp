#include "HeldTimers.h"

namespace testing_support {

void HeldTimers::Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_TIMER && hold_(msg)) {
            held_.push_back({msg, Now()});
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool HeldTimers::PumpUntil(const std::function<bool()>& Condition, DWORD WaitMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        Pump();
        if (Condition())
            return true;
        if (GetTickCount() - start > WaitMs)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

void HeldTimers::PumpFor(DWORD Ms)
{
    const DWORD start = GetTickCount();
    PumpUntil([&] { return GetTickCount() - start >= Ms; }, Ms + 1000);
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
    if (!PumpUntil([this] { return !held_.empty(); }, WaitMs))
        return 0;
    const Held tick = held_.front();
    held_.clear();
    DispatchMessageW(&tick.msg);
    return tick.at;
}

} // namespace testing_support
