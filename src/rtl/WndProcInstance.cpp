#include "WndProcInstance.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// One instance's code; its place is handed out again once it is freed.
constexpr size_t SlotSize = 32;
// What VirtualAlloc reserves at the least anyway.
constexpr size_t BlockSize = 65536;

// The places made so far and those free. Blocks are kept for the process:
// their number follows the most instances alive at once, not how many
// were ever made.
struct TInstancePool {
    std::mutex Mutex;
    std::vector<uint8_t*> Free;   // room for every place made, so a free never allocates
    size_t Made = 0;
};

TInstancePool& Pool()
{
    static auto* pool = new TInstancePool;
    return *pool;
}

// On the 64-bit target the record goes into the first argument's register
// and the procedure is reached by an absolute jump; on the 32-bit one the
// record replaces the first argument on the stack and a relative jump
// follows (the procedure then cleans the stack as a window procedure does).
void WriteCode(uint8_t* Slot, TInstanceProc Proc, void* Data)
{
#if defined(_WIN64)
    const uint64_t data = reinterpret_cast<uintptr_t>(Data);
    const uint64_t proc = reinterpret_cast<uintptr_t>(Proc);
    uint8_t code[22] = {0x48, 0xB9, 0, 0, 0, 0, 0, 0, 0, 0,   // mov rcx, Data
                        0x48, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0,   // mov rax, Proc
                        0xFF, 0xE0};                          // jmp rax
    std::memcpy(code + 2, &data, 8);
    std::memcpy(code + 12, &proc, 8);
#else
    const uint32_t data = reinterpret_cast<uintptr_t>(Data);
    const int32_t jump =
        static_cast<int32_t>(reinterpret_cast<intptr_t>(Proc) - reinterpret_cast<intptr_t>(Slot + 13));
    uint8_t code[13] = {0xC7, 0x44, 0x24, 0x04, 0, 0, 0, 0,   // mov dword ptr [esp+4], Data
                        0xE9, 0, 0, 0, 0};                    // jmp Proc
    std::memcpy(code + 4, &data, 4);
    std::memcpy(code + 9, &jump, 4);
#endif
    static_assert(sizeof code <= SlotSize);
    std::memcpy(Slot, code, sizeof code);
    FlushInstructionCache(GetCurrentProcess(), Slot, SlotSize);
}

} // namespace

WNDPROC MakeWndProcInstance(TInstanceProc Proc, void* Data) noexcept
{
    if (!Proc)
        return nullptr;
    TInstancePool& pool = Pool();
    uint8_t* slot = nullptr;
    {
        const std::lock_guard lock(pool.Mutex);
        if (pool.Free.empty()) {
            auto* block = static_cast<uint8_t*>(
                VirtualAlloc(nullptr, BlockSize, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
            if (!block)
                return nullptr;
            try {
                pool.Free.reserve(pool.Made + BlockSize / SlotSize);
            } catch (...) {
                VirtualFree(block, 0, MEM_RELEASE);
                return nullptr;
            }
            pool.Made += BlockSize / SlotSize;
            for (size_t at = BlockSize; at >= SlotSize; at -= SlotSize)
                pool.Free.push_back(block + at - SlotSize);
        }
        slot = pool.Free.back();
        pool.Free.pop_back();
    }
    WriteCode(slot, Proc, Data);
    return reinterpret_cast<WNDPROC>(reinterpret_cast<void*>(slot));
}

void FreeWndProcInstance(WNDPROC Instance) noexcept
{
    if (!Instance)
        return;
    auto* slot = reinterpret_cast<uint8_t*>(reinterpret_cast<void*>(Instance));
    // A call through a freed instance stops at once, until the place is
    // handed out again.
    std::memset(slot, 0xCC, SlotSize);
    FlushInstructionCache(GetCurrentProcess(), slot, SlotSize);
    TInstancePool& pool = Pool();
    const std::lock_guard lock(pool.Mutex);
    pool.Free.push_back(slot);   // within the room reserved
}
