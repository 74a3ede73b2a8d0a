// Bytes kept aside while a file is written over.
#pragma once

#include "Classes.h"

// The bytes a write into a file puts its own over, kept so that a write
// that fails can put them back: the first megabyte in memory, the rest in a
// temporary file of the system's, so that keeping the bytes of a large file
// costs no more memory than that (where no temporary file can be made or
// written, in memory all the same).
class TOverwrittenBytes {
public:
    static constexpr std::size_t MemoryBound = std::size_t(1) << 20;
    // Reads up to Count bytes of File at At, keeps what it read after what
    // was kept before, and leaves File's position at At. Returns the bytes
    // kept: fewer where the file ends or cannot be read.
    Int64 Keep(THandleStream* File, Int64 At, Int64 Count);
    // Writes everything kept into File from Start, in order; raises
    // EWriteError where the file takes it back no more.
    void PutBack(TStream* File, Int64 Start);
    Int64 Size() const { return size_; }

private:
    void Append(const Byte* Bytes, std::size_t Count);
    std::vector<Byte> first_;      // up to MemoryBound
    TKernelHandle spill_;          // then here
    Int64 spilled_ = 0;
    bool spillFailed_ = false;
    std::vector<Byte> overflow_;   // then here, where the spill failed
    Int64 size_ = 0;
};
