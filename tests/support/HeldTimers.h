// Timer messages held back from the message loop and let through one at a
// time, so that a test decides when each tick of a real timer is handled.
// The timer's own schedule still decides the earliest moment a tick exists;
// a loaded machine can no longer merge, skip or bunch the ticks a test counts.
// Holding is asked for per pump: a check that nothing happens lets the
// ticks run, so that it sees what a tick would do.
#pragma once
#include <windows.h>
#include <deque>
#include <functional>

namespace testing_support {

class HeldTimers {
public:
    // Held: the picked ticks wait for Tick. Run: they are dispatched as they
    // come, after any still held.
    enum class Ticks { Held, Run };

    // Picks the WM_TIMER messages that may be held; every other message is
    // dispatched as usual by the pumps below.
    explicit HeldTimers(std::function<bool(const MSG&)> Pick) : pick_(std::move(Pick)) {}

    // Dispatches what waits now.
    void Pump(Ticks Mode);
    // Pumps until Condition holds; false after WaitMs.
    bool PumpUntil(const std::function<bool()>& Condition, Ticks Mode, DWORD WaitMs = 15000);
    // Pumps for about Ms milliseconds (for checks that nothing happens).
    void PumpFor(DWORD Ms, Ticks Mode);
    // Waits for the next picked tick, holding the others, dispatches it and
    // drops the ones that came with it (the loop merges ticks it could not
    // keep up with). Answers the moment (Now) at which the tick was taken
    // off the queue, or 0 when none came within WaitMs.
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
    void Release();
    std::function<bool(const MSG&)> pick_;
    std::deque<Held> held_;
};

} // namespace testing_support
