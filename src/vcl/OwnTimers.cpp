#include "OwnTimers.h"
#include "OwnMessageRules.h"
#include <map>
#include <mutex>
#include <tuple>

namespace {

// The timers the program made with a procedure (SetOwnTimer), by window,
// or by thread for a timer of the thread's own. Each goes with its timer's
// owner object, which kills it. Never destroyed: windows of other threads
// may still take messages while the process's statics go.
class TOwnTimers {
public:
    // Set again under its id, a timer replaces the one it had.
    void Add(HWND Wnd, DWORD Thread, UINT_PTR Id, TIMERPROC Proc)
    {
        std::lock_guard lock(mutex_);
        timers_[{Wnd, Thread, Id}] = Proc;
    }
    void Remove(HWND Wnd, DWORD Thread, UINT_PTR Id)
    {
        std::lock_guard lock(mutex_);
        timers_.erase({Wnd, Thread, Id});
    }
    bool Made(HWND Wnd, DWORD Thread, UINT_PTR Id, TIMERPROC Proc)
    {
        std::lock_guard lock(mutex_);
        const auto found = timers_.find({Wnd, Thread, Id});
        return found != timers_.end() && found->second == Proc;
    }
    size_t Size()
    {
        std::lock_guard lock(mutex_);
        return timers_.size();
    }

private:
    std::mutex mutex_;
    std::map<std::tuple<HWND, DWORD, UINT_PTR>, TIMERPROC> timers_;
};

TOwnTimers& OwnTimers()
{
    static auto* timers = new TOwnTimers;
    return *timers;
}

// A window's timer is the window's; one without a window, its thread's.
DWORD TimerThread(HWND Wnd)
{
    return Wnd ? 0 : GetCurrentThreadId();
}

} // namespace

bool MadeOwnTimer(HWND Wnd, UINT_PTR Id, TIMERPROC Proc)
{
    return OwnTimers().Made(Wnd, TimerThread(Wnd), Id, Proc);
}

UINT_PTR SetOwnTimer(HWND Wnd, UINT_PTR Id, UINT Elapse, TIMERPROC Proc)
{
    const UINT_PTR made = SetTimer(Wnd, Id, Elapse, Proc);
    // Set again under its id without a procedure, a timer has none any more.
    if (made && Proc)
        OwnTimers().Add(Wnd, TimerThread(Wnd), Wnd ? Id : made, Proc);
    else if (made)
        OwnTimers().Remove(Wnd, TimerThread(Wnd), Wnd ? Id : made);
    return made;
}

void KillOwnTimer(HWND Wnd, UINT_PTR Id)
{
    KillTimer(Wnd, Id);
    OwnTimers().Remove(Wnd, TimerThread(Wnd), Id);
}

size_t OwnTimerNotes()
{
    return OwnTimers().Size();
}
