// What a control paints of itself, read back for tests that judge pixels.
#pragma once

#include <windows.h>
#include <vector>
#include "Controls.h"
#include "GdiHandles.h"

namespace testing_support {

// Control drawn by PaintTo into a 32-bit top-down bitmap of its size: one
// 0x00RRGGBB value a pixel, row by row.
inline std::vector<DWORD> PaintedPixels(TWinControl* Control)
{
    const int width = Control->GetWidth(), height = Control->GetHeight();
    TMemoryDC dc;
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(bi.bmiHeader), width, -height, 1, 32, BI_RGB};
    void* bits = nullptr;
    TBitmapHandle bitmap(CreateDIBSection(dc.Get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bits)
        return {};
    {
        const TSelectObject select(dc.Get(), bitmap.Get());
        Control->PaintTo(dc.Get(), 0, 0);
        GdiFlush();
    }
    std::vector<DWORD> pixels(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + width * height);
    for (DWORD& p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}

} // namespace testing_support
