// A picture a thread of ours is making in memory, for tests that have
// others try to draw into it: a memory DC with a bitmap of one colour, made
// and let go on another thread or on this one; what drawing changes in a
// device context besides its pixels; and the messages that draw on a given
// device context.
#pragma once

#include <windows.h>
#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "GdiHandles.h"
#include "UniqueHandle.h"

namespace held_picture {

// Every message whose wParam is a device context to draw on: a paint or
// print into it (the print's lParam asks for everything) and a background,
// and a control's colours (whose lParam names the control).
constexpr LPARAM PrintAll = PRF_CHECKVISIBLE | PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN;
inline const std::vector<UINT> Drawings = {WM_PAINT, WM_ERASEBKGND, WM_ICONERASEBKGND, WM_PRINT, WM_PRINTCLIENT};
inline const std::vector<UINT> ColourRequests = {WM_CTLCOLORMSGBOX,   WM_CTLCOLOREDIT,      WM_CTLCOLORLISTBOX,
                                                 WM_CTLCOLORBTN,      WM_CTLCOLORDLG,       WM_CTLCOLORSCROLLBAR,
                                                 WM_CTLCOLORSTATIC};

constexpr COLORREF PictureColour = RGB(0x12, 0x34, 0x56);
constexpr int PictureSize = 48;

// What drawing changes in a device context besides its pixels.
inline std::string StateOf(HDC DC)
{
    POINT viewport{}, window{};
    GetViewportOrgEx(DC, &viewport);
    GetWindowOrgEx(DC, &window);
    RECT clip{};
    const int clipKind = GetClipBox(DC, &clip);
    std::ostringstream state;
    state << "text " << GetTextColor(DC) << ", back " << GetBkColor(DC) << ", mode " << GetBkMode(DC) << ", map "
          << GetMapMode(DC) << ", origins " << viewport.x << "," << viewport.y << " " << window.x << "," << window.y
          << ", clip " << clipKind << " " << clip.left << "," << clip.top << "," << clip.right << "," << clip.bottom
          << ", brush " << GetCurrentObject(DC, OBJ_BRUSH) << ", pen " << GetCurrentObject(DC, OBJ_PEN) << ", font "
          << GetCurrentObject(DC, OBJ_FONT) << ", bitmap " << GetCurrentObject(DC, OBJ_BITMAP) << ", align "
          << GetTextAlign(DC) << ", rop " << GetROP2(DC);
    return state.str();
}

// A picture being made on one thread: a memory DC with a 32-bit bitmap of
// one colour selected. Made, and let go, on another thread of ours or on
// this one.
class THeldPicture {
public:
    explicit THeldPicture(bool OnAnotherThread)
    {
        if (!OnAnotherThread) {
            picture_.emplace();
            return;
        }
        const TKernelHandle made(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        holder_ = std::thread([this, &made] {
            picture_.emplace();
            SetEvent(made.Get());
            WaitForSingleObject(release_.Get(), INFINITE);
            picture_.reset();
        });
        WaitForSingleObject(made.Get(), INFINITE);
    }
    ~THeldPicture()
    {
        if (holder_.joinable()) {
            SetEvent(release_.Get());
            holder_.join();
        }
    }
    THeldPicture(const THeldPicture&) = delete;
    THeldPicture& operator=(const THeldPicture&) = delete;

    HDC DC() const { return picture_->dc.Get(); }
    std::string State() const { return StateOf(DC()); }
    // The pixels that are not the picture's colour.
    int ChangedPixels() const
    {
        GdiFlush();
        const DWORD* bits = picture_->bits;
        return static_cast<int>(std::count_if(bits, bits + PictureSize * PictureSize,
                                              [](DWORD Bits) { return (Bits & 0xFFFFFF) != Pixel; }));
    }

private:
    // The picture's colour as the bitmap holds it (blue in the low byte).
    static constexpr DWORD Pixel =
        (GetRValue(PictureColour) << 16) | (GetGValue(PictureColour) << 8) | GetBValue(PictureColour);
    static HBITMAP MakeBitmap(void*& Bits)
    {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), PictureSize, -PictureSize, 1, 32, BI_RGB};
        return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &Bits, nullptr, 0);
    }
    struct TPicture {
        TPicture() { std::fill(bits, bits + PictureSize * PictureSize, Pixel); }
        void* made = nullptr;
        TBitmapHandle bitmap{MakeBitmap(made)};
        DWORD* bits = static_cast<DWORD*>(made);
        TMemoryDC dc;
        TSelectObject selected{dc.Get(), bitmap.Get()};
    };
    std::optional<TPicture> picture_;
    const TKernelHandle release_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::thread holder_;
};

} // namespace held_picture
