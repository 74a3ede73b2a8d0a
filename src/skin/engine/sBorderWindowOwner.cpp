// The extended border window of an owner that is not a form provider (a
// skinned system dialog). The owner answers the few questions the window
// asks (TacBorderOwner); the window shows the owner's cache image directly
// behind it, cut out where the owner's client area lies, and hands the mouse
// over the title, buttons and resize bands to the owner as non-client
// messages with the codes of the border window's one hit test (which asks
// the owner for its buttons and icon).
#include "sBorderWindow.h"
#include "GdiHandles.h"
#include "ScopeExit.h"
#include "sAlphaGraph.h"
#include "sFormAnimations.h"
#include "sGraphUtils.h"
#include "sSkinManager.h"
#include "sWindowHelpers.h"
#include <algorithm>

namespace {

bool Terminating()
{
    return Application && Application->Terminated();
}

TPoint MessagePoint(LPARAM LParam)
{
    return TPoint(static_cast<short>(LOWORD(LParam)), static_cast<short>(HIWORD(LParam)));
}

} // namespace

HRGN TacProviderBorderForm::OwnerMakeRgn()
{
    HWND owner = OwnerHandle();
    if (!AForm || !AForm->HandleAllocated() || !owner)
        return nullptr;
    RECT wr{};
    GetWindowRect(AForm->GetHandle(), &wr);
    TRegionHandle region(CreateRectRgn(0, 0, wr.right - wr.left, wr.bottom - wr.top));
    if (FormState() & (0x80 | 0x100 | 0x200)) {
        // Moving or animated: the window shows the whole image, without
        // what lies above the work area.
        const int minTop = MinTopCoord();
        MovRgnChanged = wr.top < minTop;
        if (MovRgnChanged) {
            const TRegionHandle band(CreateRectRgn(0, 0, wr.right - wr.left, minTop - wr.top));
            CombineRgn(region.Get(), region.Get(), band.Get(), RGN_DIFF);
        }
        return region.Release();
    }
    RECT client{};
    GetClientRect(owner, &client);
    const TPoint at = Owner->BorderClientOffset();
    const TRegionHandle hole(CreateRectRgn(at.x, at.y, at.x + client.right, at.y + client.bottom));
    CombineRgn(region.Get(), region.Get(), hole.Get(), RGN_DIFF);
    return region.Release();
}

void TacProviderBorderForm::OwnerUpdatePos(bool Redraw, Byte Blend)
{
    if (Terminating() || ExBorderShowing || !SkinData)
        return;
    HWND owner = OwnerHandle();
    RECT ownerRect{};
    if (!owner || !GetWindowRect(owner, &ownerRect))
        return;
    if (SkinData->PrintDC || AnimationRunning || SkinData->FUpdating)
        return;
    if (!IsWindowVisible(owner)) {
        // A hidden owner keeps no border window; the next update makes it again.
        FreeBorderWindow(this);
        SkinData->BGChanged = true;
        return;
    }
    if (!AForm)
        CreateNewForm();
    if (!AForm || !AForm->HandleAllocated())
        return;
    ExBorderShowing = true;
    const TScopeExit showing([this] { ExBorderShowing = false; });
    if (SkinData->BGChanged || !SkinData->FCacheBmp) {
        PaintAll();
        Redraw = true;
    }
    TBitmap* cache = SkinData->FCacheBmp;
    if ((FormState() & 0x1180) && cache) {
        // Moving or animated, the window shows the whole image: the live
        // client picture goes into it.
        Redraw = true;
        RECT client{};
        GetClientRect(owner, &client);
        POINT origin{0, 0};
        ClientToScreen(owner, &origin);
        const TPoint at = Owner->BorderClientOffset();
        const TWindowDC dc(owner, true);
        BitBlt(cache->GetCanvas()->GetHandle(), at.x, at.y, client.right, client.bottom, dc.Get(),
               origin.x - ownerRect.left, origin.y - ownerRect.top, SRCCOPY);
        SetBitmap32Alpha(cache, TRect(at.x, at.y, at.x + client.right, at.y + client.bottom), 255, clNone);
    }
    HWND wnd = AForm->GetHandle();
    RECT borderRect{};
    GetWindowRect(wnd, &borderRect);
    const bool sizeChanged = cache && (cache->GetWidth() != borderRect.right - borderRect.left ||
                                       cache->GetHeight() != borderRect.bottom - borderRect.top);
    const POINT pos{ownerRect.left - OffsetX(), ownerRect.top - OffsetY()};
    // Directly behind the owner, or topmost with it.
    HWND after = (GetWindowLongW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST) ? HWND_TOPMOST : owner;
    constexpr UINT Quiet = SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;
    if (!LayeredWindowsAvailable() || !(Redraw || sizeChanged) || acInMouseMsg || !cache || cache->GetWidth() <= 0 ||
        cache->GetHeight() <= 0) {
        SetWindowPos(wnd, after, pos.x, pos.y, 0, 0, Quiet | SWP_NOSIZE | SWP_NOREDRAW);
        return;
    }
    SetWindowPos(wnd, nullptr, pos.x, pos.y, cache->GetWidth(), cache->GetHeight(),
                 Quiet | SWP_NOZORDER | SWP_NOREDRAW);
    TsSkinManager* manager = SkinManager();
    const bool blur = manager && manager->Effects() && manager->Effects()->AllowAeroBluring &&
                      manager->CommonSkinData.UseAeroBluring && IsAeroEnabled();
    EnableBlurBehind(wnd, blur, blur ? BlurRegion() : nullptr);
    {
        TRegionHandle region(MakeRgn());
        if (SetWindowRgn(wnd, region.Get(), FALSE))
            region.Release();
    }
    {
        const TWindowDC screen(nullptr);
        POINT source{0, 0};
        SIZE size{cache->GetWidth(), cache->GetHeight()};
        POINT at = pos;
        BLENDFUNCTION blend{AC_SRC_OVER, 0, Blend, AC_SRC_ALPHA};
        UpdateLayeredWindow(wnd, screen.Get(), &at, &size, cache->GetCanvas()->GetHandle(), &source, 0, &blend,
                            ULW_ALPHA);
    }
    // While a size change is applied the window keeps its place in the z-order.
    const UINT keepOrder = (FormState() & 0x1) ? SWP_NOZORDER : 0;
    SetWindowPos(wnd, after, 0, 0, 0, 0,
                 Quiet | keepOrder | SWP_NOMOVE | SWP_NOSIZE | (IsWindowVisible(wnd) ? 0 : SWP_SHOWWINDOW));
    if (!MainRgnReady && Blend == 255 && !(FormState() & 0x1)) {
        Owner->BorderApplyRegion();
        MainRgnReady = true;
    }
}

void TacProviderBorderForm::OwnerBorderProc(TMessage& Message)
{
    HWND owner = OwnerHandle();
    auto old = [&] {
        if (OldBorderProc)
            OldBorderProc(Message);
    };
    if (!owner) {
        old();
        return;
    }
    switch (Message.Msg) {
    case WM_SETFOCUS:
        if (IsWindowVisible(owner) && IsWindowEnabled(owner))
            SetFocus(owner);
        return;
    case WM_ERASEBKGND:
    case WM_NCPAINT:
        Message.Result = 0;
        return;
    case WM_MOUSEACTIVATE:
        Message.Result = MA_NOACTIVATE;
        if (IsWindowEnabled(owner))
            SetForegroundWindow(owner);
        return;
    case WM_SETCURSOR:
        if (!Ex_WMSetCursor(Message))
            old();
        return;
    case WM_NCHITTEST:
        old();
        if (MouseAboveTheShadow(Message)) {
            Owner->BorderSetHotHT(0);
            // The next input there reaches what lies below.
            CutPixelUnderMouse(MessagePoint(Message.LParam), true);
            Message.Result = HTTRANSPARENT;
            return;
        }
        // All mouse input over the borders arrives as non-client messages.
        Message.Result = HTOBJECT;
        return;
    case WM_NCMOUSEMOVE: {
        if (TsSkinManager* manager = SkinManager())
            manager->SetActiveControl(nullptr);
        const int code = Ex_WMNCHitTest(MessagePoint(Message.LParam));
        const bool button = code == HTMINBUTTON || code == HTMAXBUTTON || code == HTCLOSE || code == HTHELP;
        Owner->BorderSetHotHT(button ? code : 0);
        if (code != -1)
            Message.Result = SendMessageW(owner, Message.Msg, static_cast<WPARAM>(code), Message.LParam);
        return;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP: {
        // The owner gets its own hit code, as if the mouse were over its frame.
        const int code = Ex_WMNCHitTest(MessagePoint(Message.LParam));
        if (code != -1)
            Message.Result = SendMessageW(owner, Message.Msg, static_cast<WPARAM>(code), Message.LParam);
        return;
    }
    default:
        if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSEFIRST + 9 && MouseAboveTheShadow(Message)) {
            CutPixelUnderMouse(MessagePoint(Message.LParam), false);
            return;
        }
        old();
        return;
    }
}
