// Patching a system function's entry so that every caller in the process
// reaches a replacement, while the replacement still calls the real function
// without taking the patch away: the whole instructions the jump overwrites
// are copied into a trampoline that jumps back behind them. Taking the patch
// away and putting it back around each call would let another thread (the
// inventory worker) run into a half-written entry.
#pragma once
#include <windows.h>
#include <cstdint>

struct TApiPatch {
    // The entry's bytes before the patch; SavedCount is 0 when none are held.
    uint8_t Saved[16] = {};
    int SavedCount = 0;
    void* Entry = nullptr;
    // The real function, callable while patched (the trampoline).
    void* Original = nullptr;
    // Executable memory holding the trampoline and, on the 64-bit target,
    // the absolute jump to the replacement that the entry's short jump
    // reaches. Kept for the process: a thread may still run through it
    // after the patch is gone.
    uint8_t* Code = nullptr;
    bool Patched = false;
};

// The code a call of Function really runs: an indirect jump at the entry
// (an import stub) is followed to its target. Nil stays nil.
void* ResolveApiEntry(void* Function);

// The number of bytes of whole instructions at Code covering at least
// MinBytes, or 0 when an instruction is not one the trampoline can carry
// (a relative branch or call, a RIP-relative operand, an unknown opcode).
int CopyableInstructionBytes(const uint8_t* Code, int MinBytes);

// Sends every call of Function to Replacement. False, and nothing written,
// when the entry cannot be read, carried or reached, or is patched already.
bool PatchApiEntry(void* Function, void* Replacement, TApiPatch& Patch);

// Writes the saved bytes back; nothing when the record holds none.
void RestoreApiEntry(TApiPatch& Patch);

template <class F>
F OriginalOf(const TApiPatch& Patch, F Fallback)
{
    return Patch.Patched && Patch.Original ? reinterpret_cast<F>(Patch.Original) : Fallback;
}
