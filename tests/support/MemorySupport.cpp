#include "MemorySupport.h"
#include <psapi.h>

namespace testing_support {

SIZE_T PeakMemoryRise(const std::function<void()>& Action)
{
    PROCESS_MEMORY_COUNTERS before{};
    const bool read = GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof(before));
    Action();
    PROCESS_MEMORY_COUNTERS after{};
    if (!read || !GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof(after)))
        return SIZE_MAX;
    return after.PeakWorkingSetSize - before.PeakWorkingSetSize;
}

} // namespace testing_support
