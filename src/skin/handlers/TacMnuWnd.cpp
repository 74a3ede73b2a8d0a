// A popup window is made fully transparent when it is shown and comes into
// sight at its first frame paint, so that the system's own frame never
// flashes. Where layered windows are missing it is never hidden, and an
// erase that comes before any frame paint shows it too: a popup must not
// stay invisible because its frame paint never came.
#include "TacMnuWnd.h"
#include "Forms.h"
#include "acHandlerHooks.h"
#include "sGraphUtils.h"
#include "sSkinSection.h"

namespace {

// Both calls that pass this key set LWA_ALPHA alone, so the system applies the alpha and ignores
// the key.
constexpr COLORREF NoColorKey = 0x1FFFFFFF;

// A missing pointer counts as not measured, and acWndProc then leaves the popup's messages to the
// scroll-window base.
bool MenusMeasured()
{
    return MenuWndServices.SkinnedMenuMeasured && *MenuWndServices.SkinnedMenuMeasured;
}

} // namespace

void TacMnuWnd::AfterCreation()
{
    RgnChanged = 0;
    Shown = false;
    bFlag = false;
    TacScrollWnd::AfterCreation();
}

void TacMnuWnd::PrepareCache()
{
    TPoint size;
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, size, ParentRect);
    WndSize = TSize(size.x, size.y);
    // An unchanged section keeps its cached picture; code that alters what the section shows must
    // set BGChanged first.
    if (!SkinData || !SkinData->BGChanged)
        return;
    SkinData->EnsureCacheBmp();
    TBitmap* cache = SkinData->FCacheBmp;
    cache->SetPixelFormat(pf32bit);
    cache->SetSize(WndSize.cx, WndSize.cy);
    TCacheInfo ci;
    // The skin is painted at the popup's offset from its parent: a popup at 120 over a parent at
    // 100 gets 20.
    PaintControlSkin(SkinData, ci, 0, TRect(0, 0, WndSize.cx, WndSize.cy),
                     TPoint(WndRect.left - ParentRect.left, WndRect.top - ParentRect.top), cache, false);
    PaintBorderCorners(SkinData, 0, this);
    SkinData->BGChanged = false;
}

void TacMnuWnd::ApplyTransparency()
{
    TsSkinManager* manager = SkinData ? SkinData->GetSkinManager() : nullptr;
    // The alpha stays 255, which means opaque, unless both the manager and its menu support exist.
    const Byte alpha = manager && manager->MenuSupport() ? manager->MenuSupport()->AlphaBlend : 255;
    const LONG_PTR exStyle = GetWindowLongPtrW(CtrlHandle, GWL_EXSTYLE);
    const auto setAttributes = LayoutBindings().SetLayeredWindowAttributes;
    // Dropping the layered style also ends the zero alpha that WM_WINDOWPOSCHANGING set, so an
    // opaque popup comes into sight through this branch.
    if (alpha == 255 || !setAttributes) {
        if (exStyle & WS_EX_LAYERED)
            SetWindowLongPtrW(CtrlHandle, GWL_EXSTYLE, exStyle & ~WS_EX_LAYERED);
        return;
    }
    if (!(exStyle & WS_EX_LAYERED))
        SetWindowLongPtrW(CtrlHandle, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    setAttributes(CtrlHandle, NoColorKey, alpha, LWA_ALPHA);
}

void TacMnuWnd::HandleDestroy(TMessage& Message)
{
    if (!OldProc && !OldWndProc) {
        // Nothing to pass it on to: the window's own default answers.
        Message.Result = DefWindowProcW(CtrlHandle, Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    // CallPrevWndProc takes LParam before WParam. The old procedure must answer before the
    // unhooking below.
    Message.Result = CallPrevWndProc(CtrlHandle, Message.Msg, Message.LParam, Message.WParam);
    TacMainWnd* self = this;
    UnhookScrollWndHandler(CtrlHandle, false, false, self);
    // From here acWndProc just passes messages on, and the destroy loop of another popup skips
    // this handler.
    Destroyed = true;
    RgnChanged = 0;
    if (MenuWndServices.ResetMenuInfoCache)
        MenuWndServices.ResetMenuInfoCache();
    // Clearing the flag makes MenusMeasured false for the popups still open too, so the base
    // handles their messages until it is set again.
    if (MenuWndServices.SkinnedMenuMeasured)
        *MenuWndServices.SkinnedMenuMeasured = false;
    bool othersOpen = false;
    for (TacMainWnd* other : MenuWndHandlers)
        if (other && other != this && !other->Destroyed && IsWindow(other->CtrlHandle)) {
            othersOpen = true;
            RedrawWindow(other->CtrlHandle, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_INVALIDATE);
        }
    // The last popup gone: every handler goes, this one too; nothing of it
    // is touched after this.
    if (!othersOpen)
        FreeMenuWndHandlers();
}

void TacMnuWnd::acWndProc(TMessage& Message)
{
    if (Destroyed) {
        Prev(Message);
        return;
    }
    // Destruction is handled ahead of the menu checks, so the clean-up runs even for a popup whose
    // menus were never measured.
    if (Message.Msg == WM_DESTROY || Message.Msg == WM_NCDESTROY) {
        HandleDestroy(Message);
        return;
    }
    if (Message.Msg == SkinCommandMessage) {
        switch (Message.WParamHi()) {
        case SKC_QUERY_HANDLED:
            Message.Result = 1;
            break;
        case SKC_SET_UPDATING:
            Message.Result = RgnChanged;
            break;
        // RgnChanged goes to 1 when the border is drawn on a visible popup and back to 0 at the
        // next erase; SKC_SET_UPDATING reports it.
        case SKC_MENU_BORDER_DRAWN:
            if (IsWindowVisible(CtrlHandle))
                RgnChanged = 1;
            break;
        case SKC_QUERY_APPLICATION:
            Message.Result = reinterpret_cast<LRESULT>(Application);
            break;
        default:
            break;
        }
        return;
    }
    if (!MenusMeasured() || !SkinData) {
        TacScrollWnd::acWndProc(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_ERASEBKGND: {
        PrepareCache();
        const TGivenOrWindowDC target(reinterpret_cast<HDC>(Message.WParam), CtrlHandle);
        // The cache covers the whole window but the target is the client area, so the copy starts
        // inside the frame: cache pixel (3, 3) lands on client (0, 0).
        if (TBitmap* cache = SkinData->FCacheBmp)
            BitBlt(target.Get(), 0, 0, cache->GetWidth(), cache->GetHeight(), cache->GetCanvas()->GetHandle(),
                   3, 3, SRCCOPY);
        RgnChanged = 0;
        // Shown is left false here, because it records a frame paint and not an erase.
        if (!Shown)
            ApplyTransparency();
        Message.Result = 1;
        return;
    }
    case WM_WINDOWPOSCHANGING: {
        TacScrollWnd::acWndProc(Message);
        // The style change below can send position messages of its own; bFlag makes those return
        // here instead of starting the work again.
        if (bFlag || Destroyed)
            return;
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(Message.LParam);
        if (!pos || (pos->flags & SWP_NOREDRAW))
            return;
        const auto setAttributes = LayoutBindings().SetLayeredWindowAttributes;
        if ((pos->flags & SWP_SHOWWINDOW) && !IsWindowVisible(CtrlHandle) && setAttributes) {
            bFlag = true;
            // The layered style has to be set before the alpha, as SetLayeredWindowAttributes
            // fails on a window without it.
            SetWindowLongPtrW(CtrlHandle, GWL_EXSTYLE, GetWindowLongPtrW(CtrlHandle, GWL_EXSTYLE) | WS_EX_LAYERED);
            setAttributes(CtrlHandle, NoColorKey, 0, LWA_ALPHA);
            bFlag = false;
        }
        return;
    }
    case WM_NCPAINT: {
        TPoint size;
        GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, size, ParentRect);
        WndSize = TSize(size.x, size.y);
        TBitmap* picture = nullptr;
        const bool hasRecord = MenuWndServices.MenuRecord &&
                               MenuWndServices.MenuRecord(SkinData->GetSkinManager(), CtrlHandle, picture);
        if (hasRecord) {
            // A record's picture is used when it is six pixels narrower than the window and
            // equally high: a 206 by 300 window accepts 200 by 300. Otherwise the cache takes its
            // place.
            if (!picture || picture->GetWidth() + 6 != WndSize.cx || picture->GetHeight() != WndSize.cy) {
                PrepareCache();
                picture = SkinData->FCacheBmp;
            }
            if (picture) {
                const TWindowDC dc(CtrlHandle, true);
                if (dc.Get())
                    BitBltBorder(dc.Get(), 0, 0, picture->GetWidth(), picture->GetHeight(),
                                 picture->GetCanvas()->GetHandle(), 0, 0, 3);
            }
            // On the first paint under Aero the client area is erased at once. WM_ERASEBKGND runs
            // inside this call with Shown still false, so it applies the alpha as well.
            if (IsAeroEnabled() && !Shown)
                RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
        } else
            // No record: the system's frame for this paint.
            TacScrollWnd::acWndProc(Message);
        if (!Destroyed) {
            ApplyTransparency();
            Shown = true;
        }
        return;
    }
    default:
        break;
    }
    TacScrollWnd::acWndProc(Message);
}
