// Bytes handed to the platform in a movable global block (the clipboard, a
// drag's medium, a stream), owned until the platform takes the block.
#pragma once

#include "GdiHandles.h"
#include <cstring>
#include <string>

// A block holding a copy of Size bytes at Data; empty when none could be had.
inline TGlobalMemory GlobalBlockOf(const void* Data, SIZE_T Size)
{
    TGlobalMemory block(GMEM_MOVEABLE, Size);
    if (block && Size) {
        const TGlobalLock held(block.Get());
        if (!held.Data())
            return TGlobalMemory();
        std::memcpy(held.Data(), Data, Size);
    }
    return block;
}

inline TGlobalMemory GlobalBlockOf(const std::string& Bytes) { return GlobalBlockOf(Bytes.data(), Bytes.size()); }

// The text and its closing zero, as CF_UNICODETEXT wants it.
inline TGlobalMemory GlobalBlockOf(const std::wstring& Text)
{
    return GlobalBlockOf(Text.c_str(), (Text.size() + 1) * sizeof(wchar_t));
}

// Puts the block on the open clipboard, which owns it from then on.
inline bool GiveToClipboard(UINT Format, TGlobalMemory Block)
{
    if (!Block || !SetClipboardData(Format, Block.Get()))
        return false;
    Block.Release();
    return true;
}
