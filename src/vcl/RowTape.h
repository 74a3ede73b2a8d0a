// TRowTape: decoded rows kept in the order they arrive, for readers that
// make their bitmap only once every row is there. A header may state any
// size; memory taken this way grows with the rows that arrived, never with
// the size stated, so data that ends early costs no more than the data there is.
#pragma once

#include "System.h"
#include <algorithm>
#include <vector>

class TRowTape {
public:
    // Room for the next row of Size bytes at the end of the tape.
    Byte* Append(size_t Size)
    {
        if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < Size) {
            blocks_.emplace_back();
            blocks_.back().reserve(std::max(BlockSize, Size));
        }
        std::vector<Byte>& block = blocks_.back();
        block.resize(block.size() + Size);
        return block.data() + block.size() - Size;
    }

    // The rows again from the first, in the sizes they were appended with;
    // each block is let go once read past.
    const Byte* Next(size_t Size)
    {
        while (readOffset_ + Size > blocks_[readBlock_].size()) {
            std::vector<Byte>().swap(blocks_[readBlock_]);
            ++readBlock_;
            readOffset_ = 0;
        }
        const Byte* row = blocks_[readBlock_].data() + readOffset_;
        readOffset_ += Size;
        return row;
    }

private:
    static constexpr size_t BlockSize = 1 << 20;
    std::vector<std::vector<Byte>> blocks_;
    size_t readBlock_ = 0;
    size_t readOffset_ = 0;
};
