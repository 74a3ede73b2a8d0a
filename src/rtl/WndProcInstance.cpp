// Each instance is a slot of code in a block of executable memory. A
// slot's code is written once, when its block is made, and does nothing
// but hand its own record to one dispatcher; the block is then made
// execute-only and never written again, so no thread can run code while
// it changes. What a call through a slot does lives in the slot's record,
// which the pool changes and the dispatcher reads under the pool's lock.
//
// A freed slot keeps forwarding to what its instance replaced: a subclass
// may have saved its address, and put it back on the window at any time
// (comctl32 puts back the procedure it replaced when the window's last
// subclass goes, whatever the window holds then). So a slot's address is
// handed out again only where no such caller can reach it, or where
// reaching it does what it did before:
// - its window is gone: a saved copy belonged to that window's procedures,
//   which no message reaches any more;
// - a new instance is made for the same window in place of the same
//   procedure: a stale caller reaches the window's new hook, which passes
//   on to the procedure the freed one forwarded to.
// The blocks thus follow the instances alive at once and the windows that
// live on with freed ones, not how many instances were ever made.
#include "WndProcInstance.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr size_t SlotSize = 32;
// What VirtualAlloc reserves at the least anyway.
constexpr size_t BlockSize = 65536;
constexpr size_t SlotsPerBlock = BlockSize / SlotSize;
// Freed slots are looked over for gone windows once their number has
// doubled since the last look: each free pays a constant share of it.
constexpr size_t MinSweepAt = 64;

struct TSlotRecord {
    // While the instance lives, a call goes to Proc with Data; once it is
    // freed (Proc null), to Replaced as Wnd's procedure.
    TInstanceProc Proc = nullptr;
    void* Data = nullptr;
    HWND Wnd = nullptr;
    WNDPROC Replaced = nullptr;
    uint8_t* Code = nullptr;
    bool Alive = false;
    // Its place in the free or the forwarding list while it is not alive.
    TSlotRecord* Prev = nullptr;
    TSlotRecord* Next = nullptr;
};

// A list threaded through the records, so that a free never allocates.
class TSlotList {
public:
    TSlotRecord* First() const { return first_; }
    size_t Size() const { return size_; }
    void PushBack(TSlotRecord* Slot)
    {
        Slot->Prev = last_;
        Slot->Next = nullptr;
        (last_ ? last_->Next : first_) = Slot;
        last_ = Slot;
        ++size_;
    }
    void Remove(TSlotRecord* Slot)
    {
        (Slot->Prev ? Slot->Prev->Next : first_) = Slot->Next;
        (Slot->Next ? Slot->Next->Prev : last_) = Slot->Prev;
        Slot->Prev = Slot->Next = nullptr;
        --size_;
    }

private:
    TSlotRecord* first_ = nullptr;
    TSlotRecord* last_ = nullptr;
    size_t size_ = 0;
};

struct TBlock {
    uint8_t* Code;
    TSlotRecord* Records;
};

// Blocks and records are kept for the process: a slot may be called
// whenever a caller that saved it decides to.
struct TInstancePool {
    SRWLOCK Lock = SRWLOCK_INIT;
    std::vector<TBlock> Blocks;
    TSlotList Free;         // never handed out, or their window is gone
    TSlotList Forwarding;   // freed while their window may still exist
    size_t SweepAt = MinSweepAt;
};

TInstancePool& Pool()
{
    static auto* pool = new TInstancePool;
    return *pool;
}

// The pool's lock, held shared by callers of an instance and exclusive by
// those who make or free one.
class TPoolLock {
public:
    TPoolLock(SRWLOCK& Lock, bool Exclusive) : lock_(Lock), exclusive_(Exclusive)
    {
        if (exclusive_)
            AcquireSRWLockExclusive(&lock_);
        else
            AcquireSRWLockShared(&lock_);
    }
    ~TPoolLock()
    {
        if (exclusive_)
            ReleaseSRWLockExclusive(&lock_);
        else
            ReleaseSRWLockShared(&lock_);
    }
    TPoolLock(const TPoolLock&) = delete;
    TPoolLock& operator=(const TPoolLock&) = delete;

private:
    SRWLOCK& lock_;
    const bool exclusive_;
};

LRESULT CALLBACK Dispatch(void* Record, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    const auto* slot = static_cast<const TSlotRecord*>(Record);
    TInstanceProc proc;
    void* data;
    HWND wnd;
    WNDPROC next;
    {
        const TPoolLock lock(Pool().Lock, false);
        proc = slot->Proc;
        data = slot->Data;
        wnd = slot->Wnd;
        next = slot->Replaced;
    }
    if (proc)
        return proc(data, Msg, WParam, LParam);
    if (!next)
        next = reinterpret_cast<WNDPROC>(GetClassLongPtrW(wnd, GCLP_WNDPROC));
    return next ? CallWindowProcW(next, wnd, Msg, WParam, LParam) : DefWindowProcW(wnd, Msg, WParam, LParam);
}

// On the 64-bit target the record goes into the first argument's register
// and the dispatcher is reached by an absolute jump; on the 32-bit one the
// record replaces the first argument on the stack and a relative jump
// follows (the dispatcher then cleans the stack as a window procedure does).
void WriteCode(uint8_t* Slot, const TSlotRecord* Record)
{
    const TInstanceProc dispatch = &Dispatch;
#if defined(_WIN64)
    const uint64_t data = reinterpret_cast<uintptr_t>(Record);
    const uint64_t proc = reinterpret_cast<uintptr_t>(dispatch);
    uint8_t code[22] = {0x48, 0xB9, 0, 0, 0, 0, 0, 0, 0, 0,   // mov rcx, Record
                        0x48, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0,   // mov rax, Dispatch
                        0xFF, 0xE0};                          // jmp rax
    std::memcpy(code + 2, &data, 8);
    std::memcpy(code + 12, &proc, 8);
#else
    const uint32_t data = reinterpret_cast<uintptr_t>(Record);
    const int32_t jump =
        static_cast<int32_t>(reinterpret_cast<intptr_t>(dispatch) - reinterpret_cast<intptr_t>(Slot + 13));
    uint8_t code[13] = {0xC7, 0x44, 0x24, 0x04, 0, 0, 0, 0,   // mov dword ptr [esp+4], Record
                        0xE9, 0, 0, 0, 0};                    // jmp Dispatch
    std::memcpy(code + 4, &data, 4);
    std::memcpy(code + 9, &jump, 4);
#endif
    static_assert(sizeof code <= SlotSize);
    std::memset(Slot, 0xCC, SlotSize);
    std::memcpy(Slot, code, sizeof code);
}

// A new block of slots, all free; false when no memory could be had.
bool AddBlock(TInstancePool& Pool)
{
    auto* code = static_cast<uint8_t*>(VirtualAlloc(nullptr, BlockSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!code)
        return false;
    auto* records = new (std::nothrow) TSlotRecord[SlotsPerBlock];
    DWORD old = 0;
    bool kept = records != nullptr;
    if (kept) {
        for (size_t i = 0; i < SlotsPerBlock; ++i) {
            records[i].Code = code + i * SlotSize;
            WriteCode(records[i].Code, &records[i]);
        }
        kept = VirtualProtect(code, BlockSize, PAGE_EXECUTE, &old) != FALSE;
    }
    if (kept) {
        try {
            Pool.Blocks.push_back({code, records});
        } catch (...) {
            kept = false;
        }
    }
    if (!kept) {
        delete[] records;
        VirtualFree(code, 0, MEM_RELEASE);
        return false;
    }
    FlushInstructionCache(GetCurrentProcess(), code, BlockSize);
    for (size_t i = 0; i < SlotsPerBlock; ++i)
        Pool.Free.PushBack(&records[i]);
    return true;
}

// Freed slots whose window is gone can serve anyone.
void Sweep(TInstancePool& Pool)
{
    for (TSlotRecord* slot = Pool.Forwarding.First(); slot;) {
        TSlotRecord* next = slot->Next;
        if (!IsWindow(slot->Wnd)) {
            Pool.Forwarding.Remove(slot);
            Pool.Free.PushBack(slot);
        }
        slot = next;
    }
    Pool.SweepAt = std::max(MinSweepAt, 2 * Pool.Forwarding.Size());
}

TSlotRecord* TakeFrom(TSlotList& List, WNDPROC Replaced)
{
    // A slot never serves in place of itself: its calls would come round.
    for (TSlotRecord* slot = List.First(); slot; slot = slot->Next)
        if (reinterpret_cast<void*>(slot->Code) != reinterpret_cast<void*>(Replaced)) {
            List.Remove(slot);
            return slot;
        }
    return nullptr;
}

TSlotRecord* TakeSlot(TInstancePool& Pool, HWND Wnd, WNDPROC Replaced)
{
    if (Wnd)
        for (TSlotRecord* slot = Pool.Forwarding.First(); slot; slot = slot->Next)
            if (slot->Wnd == Wnd && slot->Replaced == Replaced) {
                Pool.Forwarding.Remove(slot);
                return slot;
            }
    if (Pool.Forwarding.Size() >= Pool.SweepAt)
        Sweep(Pool);
    if (TSlotRecord* slot = TakeFrom(Pool.Free, Replaced))
        return slot;
    return AddBlock(Pool) ? TakeFrom(Pool.Free, Replaced) : nullptr;
}

TSlotRecord* RecordOf(const TInstancePool& Pool, const uint8_t* Code)
{
    for (const TBlock& block : Pool.Blocks)
        if (Code >= block.Code && Code < block.Code + BlockSize) {
            const size_t offset = static_cast<size_t>(Code - block.Code);
            return offset % SlotSize == 0 ? &block.Records[offset / SlotSize] : nullptr;
        }
    return nullptr;
}

} // namespace

WNDPROC MakeWndProcInstance(TInstanceProc Proc, void* Data, HWND Wnd, WNDPROC Replaced) noexcept
{
    if (!Proc)
        return nullptr;
    TInstancePool& pool = Pool();
    const TPoolLock lock(pool.Lock, true);
    TSlotRecord* slot = TakeSlot(pool, Wnd, Replaced);
    if (!slot)
        return nullptr;
    slot->Proc = Proc;
    slot->Data = Data;
    slot->Wnd = Wnd;
    slot->Replaced = Replaced;
    slot->Alive = true;
    return reinterpret_cast<WNDPROC>(reinterpret_cast<void*>(slot->Code));
}

void FreeWndProcInstance(WNDPROC Instance) noexcept
{
    if (!Instance)
        return;
    TInstancePool& pool = Pool();
    const TPoolLock lock(pool.Lock, true);
    TSlotRecord* slot = RecordOf(pool, reinterpret_cast<const uint8_t*>(reinterpret_cast<void*>(Instance)));
    if (!slot || !slot->Alive)
        return;
    slot->Alive = false;
    slot->Proc = nullptr;
    slot->Data = nullptr;
    pool.Forwarding.PushBack(slot);
}

bool IsLiveWndProcInstance(WNDPROC Proc) noexcept
{
    if (!Proc)
        return false;
    TInstancePool& pool = Pool();
    const TPoolLock lock(pool.Lock, false);
    const TSlotRecord* slot = RecordOf(pool, reinterpret_cast<const uint8_t*>(reinterpret_cast<void*>(Proc)));
    return slot && slot->Alive;
}
