#include "acApiPatch.h"
#include "sSkinManager.h"
#include <cstring>

namespace {

#if defined(_WIN64)
constexpr bool Is64 = true;
#else
constexpr bool Is64 = false;
#endif

constexpr int JumpSize = 5;                       // E9 rel32
constexpr int FarJumpSize = 14;                   // FF 25 00000000, then the address
constexpr int CodeSize = 64;

// The length of a ModRM operand (ModRM, SIB, displacement) at Code, or -1
// when it addresses relative to the instruction pointer, which a copy
// elsewhere would change.
int ModRmLength(const uint8_t* Code)
{
    const int mod = Code[0] >> 6, rm = Code[0] & 7;
    int length = 1;
    if (mod == 3)
        return length;
    if (rm == 4) {
        const int base = Code[1] & 7;
        ++length;
        if (mod == 0 && base == 5)
            return length + 4;
    } else if (mod == 0 && rm == 5) {
        return Is64 ? -1 : length + 4;
    }
    return length + (mod == 1 ? 1 : mod == 2 ? 4 : 0);
}

// The length of the instruction at Code, or 0 when it cannot be copied.
// Only what function entries hold is known: stack set-up, moves, arithmetic,
// pushes, hot-patch fillers and no-operations.
int InstructionLength(const uint8_t* Code)
{
    const uint8_t* p = Code;
    bool operand16 = false, wide = false;
    for (;; ++p) {
        if (*p == 0x66)
            operand16 = true;
        else if (*p != 0xF2 && *p != 0xF3)
            break;
    }
    if (Is64 && (*p & 0xF0) == 0x40) {
        wide = (*p & 8) != 0;
        ++p;
    }
    const int immediate = operand16 ? 2 : 4;
    const uint8_t op = *p++;
    auto withModRm = [&](int Immediate) {
        const int modrm = ModRmLength(p);
        return modrm < 0 ? 0 : static_cast<int>(p - Code) + modrm + Immediate;
    };
    if (op == 0x0F) {
        const uint8_t op2 = *p++;
        if (op2 == 0x1E || op2 == 0x1F || (op2 >= 0x40 && op2 <= 0x4F) || op2 == 0xAF || op2 == 0xB6 ||
            op2 == 0xB7 || op2 == 0xBE || op2 == 0xBF)
            return withModRm(0);
        return 0;
    }
    if (op < 0x40 && (op & 7) < 4)   // add, or, adc, sbb, and, sub, xor, cmp with ModRM
        return withModRm(0);
    if (op < 0x40 && (op & 7) == 4)  // the same on AL with a byte
        return static_cast<int>(p - Code) + 1;
    if (op < 0x40 && (op & 7) == 5)
        return static_cast<int>(p - Code) + immediate;
    if (op >= 0x50 && op <= 0x5F)    // push and pop of a register
        return static_cast<int>(p - Code);
    if (Is64 && op == 0x63)          // movsxd
        return withModRm(0);
    switch (op) {
    case 0x68:
        return static_cast<int>(p - Code) + immediate;
    case 0x6A:
        return static_cast<int>(p - Code) + 1;
    case 0x69:
        return withModRm(immediate);
    case 0x6B:
    case 0x80:
    case 0x83:
    case 0xC0:
    case 0xC1:
    case 0xC6:
        return withModRm(1);
    case 0x81:
    case 0xC7:
        return withModRm(immediate);
    case 0x84:
    case 0x85:
    case 0x86:
    case 0x87:
    case 0x88:
    case 0x89:
    case 0x8A:
    case 0x8B:
    case 0x8D:
        return withModRm(0);
    case 0x90:
        return static_cast<int>(p - Code);
    default:
        break;
    }
    if (op >= 0xB8 && op <= 0xBF)
        return static_cast<int>(p - Code) + (wide ? 8 : immediate);
    return 0;
}

bool WriteCode(void* Target, const void* Bytes, int Count)
{
    DWORD old = 0;
    if (!VirtualProtect(Target, Count, PAGE_EXECUTE_READWRITE, &old))
        return false;
    auto* target = static_cast<uint8_t*>(Target);
    // An entry that fits one aligned quadword is written in one store, so a
    // thread calling the function meanwhile sees either the old or the new
    // bytes, never half of each.
    if (Count <= 8 && reinterpret_cast<uintptr_t>(target) % 8 == 0) {
        int64_t word = 0;
        std::memcpy(&word, target, 8);
        std::memcpy(&word, Bytes, Count);
        InterlockedExchange64(reinterpret_cast<volatile LONG64*>(target), word);
    } else {
        std::memcpy(target, Bytes, Count);
    }
    DWORD unused = 0;
    VirtualProtect(Target, Count, old, &unused);
    FlushInstructionCache(GetCurrentProcess(), Target, Count);
    return true;
}

// Executable memory within a 32-bit jump of Near on the 64-bit target.
uint8_t* AllocateCodeNear(void* Near)
{
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    const uintptr_t granularity = info.dwAllocationGranularity;
    const uintptr_t origin = reinterpret_cast<uintptr_t>(Near) & ~(granularity - 1);
    if (!Is64)
        return static_cast<uint8_t*>(VirtualAlloc(nullptr, CodeSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    const uintptr_t reach = 0x7FF00000;
    for (uintptr_t step = granularity; step < reach; step += granularity) {
        for (int side = 0; side < 2; ++side) {
            uintptr_t at = side ? origin + step : origin - step;
            if ((side == 0 && origin < step) || at < reinterpret_cast<uintptr_t>(info.lpMinimumApplicationAddress) ||
                at > reinterpret_cast<uintptr_t>(info.lpMaximumApplicationAddress))
                continue;
            if (void* code = VirtualAlloc(reinterpret_cast<void*>(at), CodeSize, MEM_COMMIT | MEM_RESERVE,
                                          PAGE_READWRITE))
                return static_cast<uint8_t*>(code);
        }
    }
    return nullptr;
}

// A relative jump written into Out that will run at At.
void PutJump(uint8_t* Out, const void* At, const void* Target)
{
    Out[0] = 0xE9;
    const int32_t displacement = static_cast<int32_t>(reinterpret_cast<intptr_t>(Target) -
                                                      reinterpret_cast<intptr_t>(At) - JumpSize);
    std::memcpy(Out + 1, &displacement, 4);
}

// A jump that reaches any address: on the 32-bit target the relative one
// does (it wraps), on the 64-bit one an indirect jump through the quadword
// that follows it.
void PutFarJump(uint8_t* At, const void* Target)
{
    if (!Is64) {
        PutJump(At, At, Target);
        return;
    }
    const uint8_t jump[6] = {0xFF, 0x25, 0, 0, 0, 0};
    std::memcpy(At, jump, sizeof jump);
    const uint64_t address = reinterpret_cast<uintptr_t>(Target);
    std::memcpy(At + sizeof jump, &address, 8);
}

bool Reachable(const void* From, const void* To)
{
    const intptr_t distance = reinterpret_cast<intptr_t>(To) - reinterpret_cast<intptr_t>(From) - JumpSize;
    return distance == static_cast<int32_t>(distance);
}

} // namespace

void* ResolveApiEntry(void* Function)
{
    auto* code = static_cast<uint8_t*>(Function);
    if (!code)
        return nullptr;
    if (!IsNTFamily && code[0] == 0x68 && code[5] == 0xE9) {
        uint32_t pushed = 0;
        std::memcpy(&pushed, code + 1, 4);
        code = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(pushed));
    }
    if (code && code[0] == 0xFF && code[1] == 0x25) {
        int32_t operand = 0;
        std::memcpy(&operand, code + 2, 4);
        // The 64-bit operand is relative to the next instruction; the 32-bit
        // one is the slot's address.
        const uintptr_t slot = Is64 ? reinterpret_cast<uintptr_t>(code) + 6 + operand
                                    : static_cast<uintptr_t>(static_cast<uint32_t>(operand));
        void* target = nullptr;
        std::memcpy(&target, reinterpret_cast<void*>(slot), sizeof target);
        return target;
    }
    return code;
}

int CopyableInstructionBytes(const uint8_t* Code, int MinBytes)
{
    int total = 0;
    while (total < MinBytes) {
        const int length = InstructionLength(Code + total);
        if (length == 0)
            return 0;
        total += length;
    }
    return total;
}

bool PatchApiEntry(void* Function, void* Replacement, TApiPatch& Patch)
{
    if (Patch.Patched || !Replacement)
        return false;
    auto* entry = static_cast<uint8_t*>(ResolveApiEntry(Function));
    if (!entry)
        return false;
    uint8_t current[sizeof Patch.Saved] = {};
    SIZE_T read = 0;
    if (!ReadProcessMemory(GetCurrentProcess(), entry, current, sizeof current, &read) || read != sizeof current)
        return false;
    const int covered = CopyableInstructionBytes(current, JumpSize);
    if (covered == 0 || covered > static_cast<int>(sizeof Patch.Saved) - 2)
        return false;
    if (Patch.Entry != entry) {
        // A record's code belongs to one entry; a record moved to another
        // function gets its own.
        Patch.Code = AllocateCodeNear(entry);
        Patch.Entry = entry;
    }
    if (!Patch.Code)
        return false;
    // Trampoline: the covered instructions, then back behind them. The
    // entry's short jump reaches the replacement through the far jump after
    // it (on the 32-bit target it could go there directly).
    uint8_t* code = Patch.Code;
    DWORD old = 0;
    VirtualProtect(code, CodeSize, PAGE_READWRITE, &old);
    std::memcpy(code, current, covered);
    PutFarJump(code + covered, entry + covered);
    uint8_t* relay = code + covered + FarJumpSize;
    PutFarJump(relay, Replacement);
    VirtualProtect(code, CodeSize, PAGE_EXECUTE_READ, &old);
    FlushInstructionCache(GetCurrentProcess(), code, CodeSize);

    const void* target = Is64 ? static_cast<const void*>(relay) : Replacement;
    if (!Reachable(entry, target))
        return false;
    uint8_t jump[JumpSize];
    PutJump(jump, entry, target);
    std::memcpy(Patch.Saved, current, covered);
    Patch.SavedCount = covered;
    Patch.Original = code;
    if (!WriteCode(entry, jump, JumpSize)) {
        Patch.SavedCount = 0;
        return false;
    }
    Patch.Patched = true;
    return true;
}

void RestoreApiEntry(TApiPatch& Patch)
{
    if (Patch.SavedCount == 0 || !Patch.Entry)
        return;
    WriteCode(Patch.Entry, Patch.Saved, JumpSize);
    Patch.SavedCount = 0;
    Patch.Patched = false;
}
