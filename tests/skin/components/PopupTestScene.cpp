/*
 * Swaps the library's UpdateLayeredWindow binding for a function that copies each call's picture
 * into a list, runs the frame callback and then passes the call on to the saved function. The
 * list, the forwarding pointer and the callback are shared by the whole namespace, because a plain
 * API function receives no object; so only one recorder may live at a time. The forwarding pointer
 * has to be set before the binding is replaced, since the replacement calls through it.
 */
#include "PopupTestScene.h"

namespace popuptest {

namespace {

std::vector<TLayeredFrame> recorded;
TUpdateLayeredWindow forward = nullptr;
std::function<void(const TLayeredFrame&)> onFrame;

// The source DC holds a 32-bit DIB section: its bits are the picture.
void CopySource(HDC Src, const POINT* SrcAt, TLayeredFrame& Frame)
{
    // GDI may still hold drawing in its batch; without the flush the bits read below could be out
    // of date.
    GdiFlush();
    DIBSECTION ds{};
    // Only a DIB section fills the whole structure; for any other bitmap the frame is kept with
    // its Pixels empty.
    if (GetObjectW(GetCurrentObject(Src, OBJ_BITMAP), sizeof(ds), &ds) != sizeof(ds) || ds.dsBm.bmBitsPixel != 32 ||
        !ds.dsBm.bmBits)
        return;
    const int sx = SrcAt ? SrcAt->x : 0, sy = SrcAt ? SrcAt->y : 0;
    if (sx + Frame.Size.cx > ds.dsBm.bmWidth || sy + Frame.Size.cy > ds.dsBm.bmHeight)
        return;
    const bool bottomUp = ds.dsBmih.biHeight > 0;
    Frame.Pixels.resize(static_cast<std::size_t>(Frame.Size.cx) * Frame.Size.cy);
    for (int y = 0; y < Frame.Size.cy; ++y) {
        // With a height of 100 and sy of 0, picture row 0 of a bottom-up bitmap is stored as row
        // 99.
        const int row = bottomUp ? ds.dsBm.bmHeight - 1 - (sy + y) : sy + y;
        const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(ds.dsBm.bmBits) +
                                                            static_cast<std::size_t>(row) * ds.dsBm.bmWidthBytes) + sx;
        std::copy_n(src, Frame.Size.cx, Frame.Pixels.begin() + static_cast<std::ptrdiff_t>(y) * Frame.Size.cx);
    }
}

BOOL WINAPI RecordingUpdateLayeredWindow(HWND Wnd, HDC Dst, POINT* At, SIZE* Size, HDC Src, POINT* SrcAt,
                                         COLORREF Key, BLENDFUNCTION* Blend, DWORD Flags)
{
    TLayeredFrame frame;
    frame.Wnd = Wnd;
    if (At) {
        frame.Moved = true;
        frame.At = *At;
    }
    if (Size)
        frame.Size = *Size;
    frame.Alpha = Blend ? Blend->SourceConstantAlpha : 255;
    if (Src && Size)
        CopySource(Src, SrcAt, frame);
    recorded.push_back(std::move(frame));
    if (onFrame)
        onFrame(recorded.back());
    return forward(Wnd, Dst, At, Size, Src, SrcAt, Key, Blend, Flags);
}

} // namespace

TLayeredRecorder::TLayeredRecorder() : saved_(LayoutBindings().UpdateLayeredWindow)
{
    recorded.clear();
    forward = saved_;
    LayoutBindings().UpdateLayeredWindow = &RecordingUpdateLayeredWindow;
}

TLayeredRecorder::~TLayeredRecorder()
{
    LayoutBindings().UpdateLayeredWindow = saved_;
    recorded.clear();
    onFrame = nullptr;
}

const std::vector<TLayeredFrame>& TLayeredRecorder::Frames() const { return recorded; }

std::vector<TLayeredFrame> TLayeredRecorder::FramesOf(HWND Wnd) const
{
    std::vector<TLayeredFrame> frames;
    for (const TLayeredFrame& f : recorded)
        if (f.Wnd == Wnd)
            frames.push_back(f);
    return frames;
}

void TLayeredRecorder::Clear() { recorded.clear(); }

void TLayeredRecorder::SetOnFrame(std::function<void(const TLayeredFrame&)> OnFrame) { onFrame = std::move(OnFrame); }

} // namespace popuptest
