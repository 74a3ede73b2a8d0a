// The bar is one picture: the cache holds the section, the panels' images
// or dividers, their texts and the grip, and every paint copies it whole.
#include "TacStatusBarWnd.h"
#include "sFormAnimations.h"
#include "sSkinImage.h"
#include "sSkinSection.h"
#include "sSkinText.h"
#include "sStyleSimply.h"
#include "sVclUtils.h"
#include <commctrl.h>

namespace {

// Gives 0 for a null control and for one without a window.
int BarBorderWidth(TControl* Control)
{
    auto* bar = dynamic_cast<TWinControl*>(Control);
    return bar ? bar->GetBorderWidth() : 0;
}

} // namespace

TacMainWnd* MakeStatusBarHandler()
{
    return new TacStatusBarWnd();
}

void TacStatusBarWnd::AfterCreation()
{
    if (SkinData->FSkinSection.empty())
        SkinData->FSkinSection = L"STATUSBAR";
    // StatusBar is null when the owner is not a TStatusBar. The bar still gets its background and
    // dividers then, but no panel texts and no grip.
    StatusBar = dynamic_cast<TStatusBar*>(SkinData->FOwnerControl);
    TacMainWnd::AfterCreation();
}

void TacStatusBarWnd::acWndProc(TMessage& Message)
{
    if (!Destroyed && SkinData && SkinData->Skinned()) {
        switch (Message.Msg) {
        case WM_PAINT: {
            // Nothing is drawn for WM_PAINT itself. The whole client area is marked for erasing,
            // and beginning the paint sends WM_ERASEBKGND, which copies the picture; ending it
            // leaves the window valid.
            InvalidateRect(CtrlHandle, nullptr, TRUE);
            const TPaintDC validate(CtrlHandle);
            return;
        }
        case WM_ERASEBKGND:
            WMPaint(reinterpret_cast<HDC>(Message.WParam));
            Message.Result = 1;
            return;
        case WM_NCPAINT:
            // Frame paints that arrive while an animation runs are dropped, not passed to the
            // base.
            if (!AnimationRunning)
                WMNCPaint(nullptr);
            return;
        case WM_PRINT:
            WMPaint(reinterpret_cast<HDC>(Message.WParam));
            return;
        default:
            break;
        }
    }
    TacMainWnd::acWndProc(Message);
    // Destroyed and the skin are tested again because the base has run in between. A new size
    // moves the panels and the grip, so the whole bar is redrawn.
    if (!Destroyed && Message.Msg == WM_SIZE && SkinData && SkinData->Skinned())
        RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE);
}

// The geometry must be read before PrepareCache, which uses WndSize and WndPos. The picture is
// rebuilt on each call here, whatever BGChanged says; WMNCPaint rebuilds it just when BGChanged is
// set.
void TacStatusBarWnd::WMPaint(HDC DC)
{
    TPoint size;
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, size, ParentRect);
    WndSize = TSize(size.x, size.y);
    PrepareCache();
    if (!SkinData->FCacheBmp)
        return;
    const TGivenOrWindowDC target(DC, CtrlHandle, true);
    BitBlt(target.Get(), 0, 0, SkinData->FCacheBmp->GetWidth(), SkinData->FCacheBmp->GetHeight(),
           SkinData->FCacheBmp->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
}

void TacStatusBarWnd::WMNCPaint(HDC DC)
{
    TPoint size;
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, size, ParentRect);
    WndSize = TSize(size.x, size.y);
    if (!StatusBar)
        return;
    if (SkinData->BGChanged)
        PrepareCache();
    const int border = BarBorderWidth(StatusBar);
    // Without a border width there is no frame to copy, and the client paint covers the rest.
    if (!SkinData->FCacheBmp || border <= 0)
        return;
    const TGivenOrWindowDC target(DC, CtrlHandle, true);
    BitBltBorder(target.Get(), 0, 0, WndSize.cx, WndSize.cy, SkinData->FCacheBmp->GetCanvas()->GetHandle(), 0,
                 0, border);
}

void TacStatusBarWnd::PrepareCache()
{
    SkinData->EnsureCacheBmp();
    if (!SkinData->FOwnerControl)
        SkinData->FCacheBmp->SetSize(WndSize.cx, WndSize.cy);
    TCacheInfo info;
    // A window without a parent is painted with an empty background description.
    if (HWND parent = GetParent(CtrlHandle)) {
        TacBGRequest request;
        GetWindowBGInfo(request, parent, false);
        request.R = TRect();
        info = BGInfoToCacheInfo(request);
    }
    const TRect all(0, 0, SkinData->FCacheBmp->GetWidth(), SkinData->FCacheBmp->GetHeight());
    PaintControlSkin(SkinData, info, 0, all, WndPos, SkinData->FCacheBmp, true);
    // Each step paints over the one before: the section first, then panels and texts, and the grip
    // on top.
    PaintPanels();
    PaintGrip();
    SkinData->BGChanged = false;
}

void TacStatusBarWnd::PaintPanels()
{
    // Simple mode has one part over nearly the whole bar. It is drawn with index -1, which stands
    // for no panel.
    if (SendMessageW(CtrlHandle, SB_ISSIMPLE, 0, 0)) {
        InternalDrawPanel(-1, TRect(0, 1, WndSize.cx - 1, WndSize.cy - 1));
        return;
    }
    const int parts = static_cast<int>(SendMessageW(CtrlHandle, SB_GETPARTS, 0, 0));
    for (int i = 0; i < parts; ++i) {
        RECT r{};
        SendMessageW(CtrlHandle, SB_GETRECT, i, reinterpret_cast<LPARAM>(&r));
        DrawPanel(i, r);
    }
}

void TacStatusBarWnd::DrawPanel(Integer Index, TRect R)
{
    // Each panel is drawn one pixel inside its native rectangle, so 0..100 becomes 1..99.
    InflateRect(&R, -1, -1);
    InternalDrawPanel(Index, R);
}

void TacStatusBarWnd::InternalDrawPanel(Integer Index, const TRect& R)
{
    TsSkinManager* manager = SkinData->GetSkinManager();
    if (!manager)
        return;
    TBitmap* cache = SkinData->FCacheBmp;
    const bool simple = SendMessageW(CtrlHandle, SB_ISSIMPLE, 0, 0) != 0;
    if (manager->IsValidSkinIndex(SkinData->SkinIndex)) {
        // A panel image from the bar's own section takes precedence; dividers are the fallback. In
        // simple mode the image covers the whole cache.
        const int panelImage = manager->GetMaskIndex(SkinData->SkinIndex, L"STATUSPANELMASK");
        TCacheInfo self;
        self.Bmp = cache;
        self.Ready = true;
        if (manager->IsValidImgIndex(panelImage))
            PaintSkinImage(cache, simple ? TRect(0, 0, cache->GetWidth(), cache->GetHeight()) : R, self,
                           manager->ma[panelImage], 0, true);
        else if (!simple && Index < static_cast<int>(SendMessageW(CtrlHandle, SB_GETPARTS, 0, 0)) - 1) {
            // A divider between this panel and the next; none after the last.
            const int divider = manager->ConstData.Sections[ssDivider];
            const int image = manager->IsValidSkinIndex(divider) ? manager->GetMaskIndex(divider, L"BORDERSMASK") : -1;
            if (manager->IsValidImgIndex(image)) {
                const TsMaskData& m = manager->ma[image];
                // The divider is as wide as the left and right parts of its mask together, but at
                // least 2: parts of 0 and 1 still give 2.
                const int width = std::max(2, m.WL + m.WR);
                const int height = WndSize.cy - 2;
                if (height > 0) {
                    // The divider is put together on a copy of the cache's pixels and then copied
                    // back at the panel's right edge: with the edge at 100 and a width of 2 it
                    // covers columns 98 and 99.
                    TOwned<TBitmap> bmp(MakeBitmap32(width, height));
                    BitBlt(bmp->GetCanvas()->GetHandle(), 0, 0, width, height, cache->GetCanvas()->GetHandle(),
                           R.right - width, R.top, SRCCOPY);
                    TCacheInfo ci;
                    ci.Bmp = cache;
                    ci.X = R.right - width;
                    ci.Y = 1;
                    ci.Ready = true;
                    PaintSkinItem(divider, ci, 0, TRect(0, 0, width, height), TPoint(0, 0), bmp.get(), manager);
                    BitBlt(cache->GetCanvas()->GetHandle(), R.right - width, 1, width, height,
                           bmp->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
                }
            }
        }
    }
    // In simple mode no panel is looked up, so the owner-draw event is skipped and the text is
    // left-aligned.
    TStatusPanel* panel = StatusBar && !simple ? StatusBar->Panel(Index) : nullptr;
    if (panel && panel->Style == psOwnerDraw && StatusBar->OnDrawPanel) {
        // The bar's canvas draws on the cache for the event's life.
        const TCanvasOnDC onCache(StatusBar->GetCanvas(), cache->GetCanvas()->GetHandle());
        StatusBar->OnDrawPanel(StatusBar, panel, R);
        return;
    }
    if (!StatusBar)
        return;
    // Leaves margins around the text: a panel from 1 to 99 gives a text area from 4 to 94.
    TRect r = R;
    InflateRect(&r, -1, -1);
    r.bottom -= 1;
    r.left += 2;
    r.right -= 4;
    String text;
    // The font must be on the canvas before the text is cut, because the cut depends on measured
    // widths. A panel narrower than its margins gets width 0, not a negative one.
    cache->GetCanvas()->GetFont()->Assign(StatusBar->GetFont());
    CutTextToWidth(cache->GetCanvas(), PartText(Index), std::max<int>(0, r.Width()), text);
    const TAlignment alignment = simple || !panel ? taLeftJustify : panel->Alignment;
    DoDrawText(text, r, TextFlagsForAlignment(StatusBar, alignment));
}

String TacStatusBarWnd::PartText(Integer Index)
{
    if (SendMessageW(CtrlHandle, SB_GETPARTS, 0, 0) <= 0)
        return String();
    if (SendMessageW(CtrlHandle, SB_ISSIMPLE, 0, 0)) {
        // In simple mode the native window's text comes first; the SimpleText property is used
        // when that is empty.
        const LRESULT length = SendMessageW(CtrlHandle, WM_GETTEXTLENGTH, 0, 0);
        if (length <= 0)
            return StatusBar ? StatusBar->GetSimpleText() : String();
        // WM_GETTEXT also writes a terminating null, so 5 characters need a buffer of 6. The
        // string is then cut to the number copied, in case the text has become shorter meanwhile.
        String text(static_cast<size_t>(length) + 1, L'\0');
        const LRESULT copied = SendMessageW(CtrlHandle, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(std::clamp<LRESULT>(copied, 0, length)));
        return text;
    }
    if (!StatusBar)
        return String();
    // A bar without panels still has a native part, which shows the simple text.
    if (StatusBar->PanelCount() == 0)
        return StatusBar->GetSimpleText();
    TStatusPanel* panel = StatusBar->Panel(Index);
    return panel ? panel->Text : String();
}

void TacStatusBarWnd::DoDrawText(const String& Text, TRect R, UINT Flags)
{
    TCanvas* canvas = SkinData->FCacheBmp->GetCanvas();
    canvas->GetFont()->Assign(StatusBar->GetFont());
    WriteControlText(canvas, Text, true, R, Flags | DT_SINGLELINE | DT_VCENTER, SkinData, 0, true);
}

void TacStatusBarWnd::PaintGrip()
{
    TsSkinManager* manager = SkinData->GetSkinManager();
    if (!manager || !StatusBar || !StatusBar->GetSizeGrip() ||
        !manager->IsValidImgIndex(manager->ConstData.GripRightBottom))
        return;
    TBitmap* cache = SkinData->FCacheBmp;
    const TsMaskData& g = manager->ma[manager->ConstData.GripRightBottom];
    const int border = BarBorderWidth(StatusBar);
    // The grip sits in the bottom right corner inside the border: a 300 by 20 cache, a 12 by 12
    // grip and no border give (288, 8).
    const int x = cache->GetWidth() - g.Width - border, y = cache->GetHeight() - g.Height - border;
    TCacheInfo ci;
    ci.Bmp = cache;
    ci.Ready = true;
    DrawSkinImageAt(cache, TRect(x, y, x + g.Width, y + g.Height), 0, 1, g, ci);
}
