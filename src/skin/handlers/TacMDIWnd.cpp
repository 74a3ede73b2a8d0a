// The client shows the part of the form's picture that lies under it, so
// the children float over the form's own skinned background. A thumb drag
// moves nothing until the release: the children are moved once, by 8
// pixels per unit of the bar.
#include "TacMDIWnd.h"
#include "Forms.h"
#include "acHandlerHooks.h"
#include "sFormAnimations.h"
#include "sGraphUtils.h"
#include "sSkinSection.h"
#include "sSystemMenu.h"
#include "sVclUtils.h"

namespace {

// The client recomputes its scroll bars (the system posts it after child moves).
constexpr UINT WM_MDICALCCHILDSCROLL_ = 0x3F;

} // namespace

// Both pointers are cleared, not deleted: neither object belongs to this window, and the skin data
// is the provider's.
TacMDIWnd::~TacMDIWnd()
{
    MDISkinData = nullptr;
    SkinProvider = nullptr;
}

// The provider is held as a plain TObject, so the cast gives null both when none is set and when
// the object is of another type. Callers have to test the result.
TsSkinProvider* TacMDIWnd::Provider() const
{
    return dynamic_cast<TsSkinProvider*>(SkinProvider);
}

bool TacMDIWnd::ChildMaximized()
{
    BOOL maximized = FALSE;
    // The client returns the active child and writes its maximised state through lParam. With no
    // child open the handle is null, and the answer is false whatever the flag holds.
    const HWND active = reinterpret_cast<HWND>(
        SendMessageW(CtrlHandle, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized)));
    return active && maximized;
}

TRect TacMDIWnd::GetMDIClientRect()
{
    RECT r{};
    GetWindowRect(CtrlHandle, &r);
    return TRect(0, 0, r.right - r.left, r.bottom - r.top);
}

TRect TacMDIWnd::GetMDIClientRectInForm()
{
    RECT client{}, form{};
    GetWindowRect(CtrlHandle, &client);
    if (FForm && FForm->HandleAllocated())
        GetWindowRect(FForm->GetHandle(), &form);
    // Offsets are taken from the corner of the form's whole window, not of its client area,
    // because the picture includes the caption and frame. A client at screen (108, 150) in a form
    // at (100, 100) starts at (8, 50). Without a form handle the form's rectangle stays zero and
    // the result is in screen coordinates.
    TRect r(client.left - form.left, client.top - form.top, client.right - form.left, client.bottom - form.top);
    // The form's picture also holds the border window's shadow and its
    // wider border and higher title.
    if (TsSkinProvider* provider = Provider(); provider && provider->BorderForm) {
        const TRect shadow = provider->ShadowSize();
        const HWND formWnd = FForm && FForm->HandleAllocated() ? FForm->GetHandle() : nullptr;
        OffsetRect(&r, shadow.left + BorderFormExtraBorderWidth(provider->BorderForm, formWnd),
                   shadow.top + BorderFormExtraTitleHeight(provider->BorderForm));
    }
    return r;
}

void TacMDIWnd::PaintMDIBackground(HDC DC, bool Printing)
{
    TsSkinProvider* provider = Provider();
    if (!provider || !MDISkinData || provider->GetFInAnimation() || !DC)
        return;
    // A missing or outdated picture is rebuilt before copying. The pointer is read only after
    // this, since PaintAll may be what creates the bitmap, and it is tested again in case there is
    // still none.
    if (!MDISkinData->FCacheBmp || MDISkinData->BGChanged)
        provider->PaintAll();
    TBitmap* cache = MDISkinData->FCacheBmp;
    if (!cache)
        return;
    const TRect r = GetMDIClientRectInForm();
    // With a client edge, the origin of an erase DC lies inside the 2 pixel border, so the source
    // moves in by 2 and the size shrinks by 4: a 400 by 300 window copies 396 by 296. A print DC
    // starts at the window's corner and takes the full size.
    const int edge = !Printing && (GetWindowLongPtrW(CtrlHandle, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) ? 2 : 0;
    BitBlt(DC, 0, 0, r.Width() - 2 * edge, r.Height() - 2 * edge, cache->GetCanvas()->GetHandle(), r.left + edge,
           r.top + edge, SRCCOPY);
}

void TacMDIWnd::PaintMDIBorder(HDC DC)
{
    TBitmap* cache = MDISkinData ? MDISkinData->FCacheBmp : nullptr;
    if (!cache || !DC)
        return;
    const TRect r = GetMDIClientRectInForm();
    // Coordinates here are those of the window DC, so the source is not inset. The 2 matches the
    // edge that PaintMDIBackground leaves out, and the two pieces join without a seam.
    BitBltBorder(DC, 0, 0, r.Width(), r.Height(), cache->GetCanvas()->GetHandle(), r.left, r.top, 2);
}

void TacMDIWnd::ScrollAtRelease(TMessage& Message)
{
    const bool vertical = Message.Msg == WM_VSCROLL;
    SCROLLINFO si{sizeof(si), SIF_ALL};
    GetScrollInfo(CtrlHandle, vertical ? SB_VERT : SB_HORZ, &si);
    // The release's position comes in lParam (the client answered the
    // redraw query): the children move by the units between it and the
    // bar's position.
    const int target = static_cast<int>(Message.LParam);
    // The sign is that of the children's movement, opposite to the bar's. From position 10 to a
    // release at 14, units is -4 and the children move 32 pixels up or left. A release at the old
    // position changes nothing.
    const int units = si.nPos - target;
    if (units != 0) {
        ScrollWindow(CtrlHandle, vertical ? 0 : units * 8, vertical ? units * 8 : 0, nullptr, nullptr);
        si.fMask = SIF_POS;
        si.nPos = target;
        // The system is told not to redraw its own bar; UpdateScrollBars then brings the skinned
        // ones up to date.
        SetScrollInfo(CtrlHandle, vertical ? SB_VERT : SB_HORZ, &si, FALSE);
        UpdateScrollBars(true);
    }
}

void TacMDIWnd::acWndProc(TMessage& Message)
{
    if (Destroyed || !SkinData) {
        TacBaseWnd::acWndProc(Message);
        return;
    }
    if (Message.Msg == SkinCommandMessage) {
        switch (Message.WParamHi()) {
        case SKC_ASK_FORM:
            if (FForm)
                SendControlCommand(FForm, SKC_ASK_FORM, Message.LParam);
            return;
        case SKC_QUERY_BACKGROUND:
            // Passed on as the library's own request to the form, so only one
            // the library made: another sender's address is never handed on.
            if (FForm && FForm->HandleAllocated())
                if (const auto* request = LibraryArgument<TacBGRequest>(Message, CtrlHandle))
                    Message.Result = SendMessageRequest(FForm->GetHandle(), SKC_QUERY_BACKGROUND, request);
            return;
        case SKC_REDRAW_OFF: {
            const int code = LOWORD(Message.LParam);
            // The answer is 1 for the two thumb codes and 0 for other scrolling, such as a line
            // step.
            Message.Result = code == SB_THUMBPOSITION || code == SB_THUMBTRACK ? 1 : 0;
            return;
        }
        case SKC_REDRAW_ON:
            UpdateScrollBars(true);
            return;
        default:
            TacBaseWnd::acWndProc(Message);
            return;
        }
    }
    TsSkinProvider* provider = Provider();
    if (MDISkinData && provider) {
        const bool skinned = SkinData->Skinned();
        switch (Message.Msg) {
        case WM_PAINT:
            if (AnimationRunning) {
                // The update region has to be emptied even though nothing is drawn, or Windows
                // would keep sending WM_PAINT throughout the animation.
                ValidateWindow(CtrlHandle);
                return;
            }
            break;
        case WM_ERASEBKGND:
            if (skinned && Message.WParam) {
                // A maximised child covers the client, so the copy is skipped. The message still
                // counts as handled, which keeps the default erase from filling the background.
                if (!AnimationRunning && !ChildMaximized()) {
                    const HDC dc = reinterpret_cast<HDC>(Message.WParam);
                    TSavedDC saved(dc);
                    PaintMDIBackground(dc, false);
                }
                Message.Result = 1;
                return;
            }
            break;
        case WM_WINDOWPOSCHANGING:
            MDISkinData->BGChanged = true;
            break;
        case WM_WINDOWPOSCHANGED:
            if (FForm && FForm->HandleAllocated())
                RedrawWindow(FForm->GetHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
            break;
        case WM_STYLECHANGED:
            // Goes straight to the previous procedure, past both the base class and the second
            // switch below.
            Prev(Message);
            return;
        case WM_NCPAINT:
            if (skinned) {
                if (!ChildMaximized() && !AnimationRunning) {
                    const TWindowDC dc(CtrlHandle, true);
                    if (dc.Get()) {
                        PaintMDIBorder(dc.Get());
                        PaintScrollBars(CtrlHandle, -1, dc.Get());
                    }
                }
                Message.Result = 1;
                return;
            }
            break;
        case WM_HSCROLL:
        case WM_VSCROLL:
            switch (LOWORD(Message.WParam)) {
            case SB_THUMBTRACK:
                return;
            case SB_THUMBPOSITION:
                ScrollAtRelease(Message);
                return;
            default:
                break;
            }
            break;
        case WM_MDICREATE:
            // The child must be created first, because its handle is the message's result. Zero
            // means creation failed, and there is nothing to attach.
            Prev(Message);
            if (Message.Result && AttachWindowProviderProc)
                AttachWindowProviderProc(reinterpret_cast<HWND>(Message.Result));
            return;
        case WM_MDITILE:
        case WM_MDICASCADE: {
            // The children are rearranged before the picture is marked outdated and everything is
            // invalidated, so the repaint sees their final places.
            Prev(Message);
            MDISkinData->BGChanged = true;
            provider->FLinesCount = -1;
            if (FForm && FForm->GetFormStyle() == fsMDIForm)
                if (HWND active = reinterpret_cast<HWND>(SendMessageW(CtrlHandle, WM_MDIGETACTIVE, 0, 0)))
                    SetWindowLongPtrW(active, GWL_STYLE, GetWindowLongPtrW(active, GWL_STYLE) & ~WS_SYSMENU);
            if (UpdateMDIIconItemProc && provider->MDIForm)
                UpdateMDIIconItemProc(provider->MDIForm);
            RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_INVALIDATE);
            if (auto* menu = dynamic_cast<TsSystemMenu*>(provider->SystemMenu))
                menu->UpdateItems();
            Message.Result = 0;
            return;
        }
        case WM_MDISETMENU:
            Prev(Message);
            MDISkinData->BGChanged = true;
            provider->MenuChanged = true;
            provider->FLinesCount = -1;
            return;
        case WM_PRINT:
            if (skinned && Message.WParam) {
                Message.Result = 0;
                // With a border form or a maximised child nothing is drawn, yet the message is
                // still consumed.
                if (!provider->BorderForm && !ChildMaximized()) {
                    const HDC dc = reinterpret_cast<HDC>(Message.WParam);
                    TSavedDC saved(dc);
                    PaintMDIBackground(dc, true);
                    PaintScrollBars(CtrlHandle, -1, dc);
                }
                return;
            }
            break;
        default:
            break;
        }
    }
    TacBaseWnd::acWndProc(Message);
    // The base handling can end this object's work, so the flag is tested again before the bars
    // are touched.
    if (Destroyed)
        return;
    switch (Message.Msg) {
    case WM_MDICALCCHILDSCROLL_:
    case WM_PARENTNOTIFY: {
        // The style is read after the base handling, when the client has already added or removed
        // its bars. Either bar object may be absent.
        const LONG_PTR style = GetWindowLongPtrW(CtrlHandle, GWL_STYLE);
        if (sBarVert)
            sBarVert->fScrollVisible = (style & WS_VSCROLL) != 0;
        if (sBarHorz)
            sBarHorz->fScrollVisible = (style & WS_HSCROLL) != 0;
        UpdateScrollBars(true);
        break;
    }
    case WM_MDIREFRESHMENU:
        if (provider)
            provider->RedrawNonClientArea();
        break;
    default:
        break;
    }
}
