// Timer messages held back from the message loop and let through one at a
// time, so that a test decides when each tick of a real timer is handled.
// The timer's own schedule still decides the earliest moment a tick exists;
// a loaded machine can no longer merge, skip or bunch the ticks a test counts.
#pragma once
#include <windows.h>
#include <deque>
#include <functional>

namespace testing_support {

class HeldTimers {
public:
    // Holds the WM_TIMER messages Hold picks; every other message is
    // dispatched as usual by the pumps below.
    explicit HeldTimers(std::function<bool(const MSG&)> Hold) : hold_(std::move(Hold)) {}

    // Dispatches what waits now, holding the picked timer messages.
    void Pump();
    // Pumps until Condition holds; false after WaitMs.
    bool PumpUntil(const std::function<bool()>& Condition, DWORD WaitMs = 15000);
    // Pumps for about Ms milliseconds (for checks that nothing happens).
    void PumpFor(DWORD Ms);
    // Waits for the next picked tick, dispatches it and drops the ones that
    // came with it (the loop merges ticks it could not keep up with). Answers
    // the moment (Now) at which the tick was taken off the queue, or 0 when
    // none came within WaitMs.
    DWORD Tick(DWORD WaitMs = 15000);

    // Milliseconds from the performance counter, which unlike the tick count
    // does not move in steps of several milliseconds (a check from below
    // with a few milliseconds to spare could fail on a step).
    static DWORD Now();

private:
    struct Held {
        MSG msg;
        DWORD at;
    };
    std::function<bool(const MSG&)> hold_;
    std::deque<Held> held_;
};

} // namespace testing_support
