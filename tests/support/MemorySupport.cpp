#include "MemorySupport.h"
#include <gtest/gtest.h>
#include <psapi.h>
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace testing_support {

namespace {

// A heap must not change while it is walked, so the list of its address
// ranges is kept in room reserved before the walk; a walk that runs out
// of room is made again with more.
struct THeapWalk {
    SIZE_T Busy = 0;
    std::vector<void*> Bases; // allocation bases of memory the heaps own
    bool Overflowed = false;

    void Note(const void* address)
    {
        MEMORY_BASIC_INFORMATION info{};
        if (!VirtualQuery(address, &info, sizeof(info)))
            return;
        if (Bases.size() == Bases.capacity()) {
            Overflowed = true;
            return;
        }
        Bases.push_back(info.AllocationBase);
    }

    void Walk(HANDLE heap)
    {
        if (!HeapLock(heap))
            return;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heap, &entry)) {
            if (entry.wFlags & PROCESS_HEAP_REGION)
                Note(entry.lpData);
            else if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
                Busy += entry.cbData;
                // Large blocks live in allocations of their own.
                if (entry.cbData >= 0x10000)
                    Note(entry.lpData);
            }
        }
        HeapUnlock(heap);
    }
};

SIZE_T PrivateCommittedOutside(const std::vector<void*>& heapBases)
{
    SIZE_T total = 0;
    const BYTE* address = nullptr;
    MEMORY_BASIC_INFORMATION info{};
    while (VirtualQuery(address, &info, sizeof(info)) == sizeof(info)) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE
            && !std::binary_search(heapBases.begin(), heapBases.end(), info.AllocationBase))
            total += info.RegionSize;
        const BYTE* next = static_cast<const BYTE*>(info.BaseAddress) + info.RegionSize;
        if (next <= address)
            break;
        address = next;
    }
    return total;
}

} // namespace

SIZE_T MemoryInUse()
{
    std::vector<HANDLE> heaps(16);
    for (;;) {
        const DWORD count = GetProcessHeaps(DWORD(heaps.size()), heaps.data());
        if (count <= heaps.size()) {
            heaps.resize(count);
            break;
        }
        heaps.resize(count + 8);
    }
    for (size_t room = 4096;; room *= 4) {
        THeapWalk walk;
        walk.Bases.reserve(room);
        for (HANDLE heap : heaps)
            walk.Walk(heap);
        if (walk.Overflowed)
            continue;
        std::sort(walk.Bases.begin(), walk.Bases.end());
        return walk.Busy + PrivateCommittedOutside(walk.Bases);
    }
}

namespace {

// The child's rise goes back as its exit code, in kilobytes: an even code
// of 2 or more, so that neither a failed reading (1) nor a crash's
// exception code (odd) can pass for one.
constexpr int FailedReading = 1;

int ExitCodeOf(SIZE_T rise)
{
    const SIZE_T kilobytes = (rise + 1023) / 1024;
    return int(std::min<SIZE_T>(kilobytes, 0x3FFFFFFF) * 2 + 2);
}

LONG WINAPI ExitOnCrash(EXCEPTION_POINTERS*)
{
    // No debugger: the crash is reported as a failed reading.
    ExitProcess(FailedReading);
}

bool ReadCounters(PROCESS_MEMORY_COUNTERS& counters)
{
    return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
}

// The child has run the test up to the measured call (set-up, work of the
// test itself, and the earlier calls' actions, which also run here), and
// its peak stays where that work took it: an action that takes less than
// the gap between that peak and what the process holds now would raise
// nothing. Blocks held and written up to a little past the peak bring the
// working set up to it, so that every page the action adds raises the peak.
bool FillUpToPeak(PROCESS_MEMORY_COUNTERS& counters, std::vector<std::unique_ptr<char[]>>& held)
{
    constexpr SIZE_T Overshoot = SIZE_T(1) << 20;
    constexpr int Rounds = 4;
    for (int round = 0; round < Rounds; ++round) {
        if (!ReadCounters(counters))
            return false;
        if (counters.WorkingSetSize >= counters.PeakWorkingSetSize)
            return true;
        const SIZE_T size = counters.PeakWorkingSetSize - counters.WorkingSetSize + Overshoot;
        held.emplace_back(new (std::nothrow) char[size]);
        if (!held.back())
            return false;
        volatile char* bytes = held.back().get();
        for (SIZE_T i = 0; i < size; i += 4096)
            bytes[i] = 1;
    }
    return false;
}

[[noreturn]] void MeasureAndExit(const std::function<void()>& Action)
{
    SetUnhandledExceptionFilter(ExitOnCrash);
    PROCESS_MEMORY_COUNTERS before{};
    std::vector<std::unique_ptr<char[]>> held;
    const bool filled = FillUpToPeak(before, held);
    Action();
    PROCESS_MEMORY_COUNTERS after{};
    if (!filled || !ReadCounters(after))
        ExitProcess(FailedReading);
    ExitProcess(UINT(ExitCodeOf(after.PeakWorkingSetSize - before.PeakWorkingSetSize)));
}

} // namespace

SIZE_T PeakMemoryRise(const std::function<void()>& Action)
{
    SIZE_T rise = SIZE_MAX;
    const auto readRise = [&rise](int code) {
        if (code >= 2 && code % 2 == 0)
            rise = SIZE_T(code / 2 - 1) * 1024;
        return true;
    };
    EXPECT_EXIT(MeasureAndExit(Action), readRise, "");
    Action();
    return rise;
}

} // namespace testing_support
