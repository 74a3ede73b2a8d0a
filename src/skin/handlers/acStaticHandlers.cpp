// Statics, links, size grips and group boxes. Most of them serve the bare
// windows of system dialogs; group boxes also serve class-library controls.
#include "acStaticHandlers.h"
#include <algorithm>
#include "Forms.h"
#include "GdiHandles.h"
#include "sConst.h"
#include "sGraphUtils.h"
#include "sSkinImage.h"
#include "sSkinManager.h"
#include "sSkinSection.h"
#include "sSkinText.h"
#include "sVclUtils.h"
#include "sWindowHelpers.h"

using namespace handler_util;

namespace {

constexpr UINT RedrawNow = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW;   // 0x105
// Links repaint with this one. Their picture is drawn in WM_ERASEBKGND, so RDW_ERASE is what
// brings it up, and RDW_UPDATENOW has that done before RedrawWindow returns.
constexpr UINT RedrawAllNow = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME;

TsSkinManager* ManagerOf(TacMainWnd* Handler)
{
    return Handler->SkinData ? Handler->SkinData->GetSkinManager() : nullptr;
}

// The test at the head of the window procedures here: false hands the message to a base class
// unskinned. The last term may use SkinData because a non-null manager proves it exists.
bool Active(TacMainWnd* Handler)
{
    TsSkinManager* manager = ManagerOf(Handler);
    return manager && manager->GetActive() && Handler->SkinData->Skinned();
}

DWORD StyleOf(HWND Wnd)
{
    return static_cast<DWORD>(GetWindowLongPtrW(Wnd, GWL_STYLE));
}

DWORD ExStyleOf(HWND Wnd)
{
    return static_cast<DWORD>(GetWindowLongPtrW(Wnd, GWL_EXSTYLE));
}

bool RightToLeftApp()
{
    return RightToLeftApplication();
}

// Fills in a section only where none was set, so a section chosen by the program survives. It is
// called before TacMainWnd::AfterCreation, which then finds the section in place; SkinData must
// exist by then.
void SetDefaultSection(TacMainWnd* Handler, const wchar_t* Section)
{
    if (Handler->SkinData->FSkinSection.empty())
        Handler->SkinData->FSkinSection = Section;
}

// The parent's background copied (or filled) into R of the cache.
void PaintParentBackground(TBitmap* Cache, const TacBGRequest& Request, const TRect& R, const TPoint& Pos)
{
    HDC dc = Cache->GetCanvas()->GetHandle();
    // Pos is the window's place in the parent, so cache pixel x comes from Pos.x + x + Offset.x:
    // with Pos.x 10, R.left 5 and no offset the copy starts at 15. Without a picture the request's
    // colour fills R.
    if (Request.BgKind == bgImage && Request.Bmp)
        BitBlt(dc, R.left, R.top, R.Width(), R.Height(), Request.Bmp->GetCanvas()->GetHandle(),
               Pos.x + R.left + Request.Offset.x, Pos.y + R.top + Request.Offset.y, SRCCOPY);
    else
        PaintSolidRect(dc, R, Request.Color);
}

} // namespace

String StripLinkTags(const String& Caption)
{
    String text = Caption;
    for (const wchar_t* tag : {L"<A>", L"</A>"}) {
        const String t = tag;
        // The search resumes at the place of the cut, because the rest of the text has moved up to
        // it. "See <A>help</A>" loses 3 characters at 4, then in the second round 4 at 8, leaving
        // "See help".
        for (size_t at = text.find(t); at != String::npos; at = text.find(t, at))
            text.erase(at, t.size());
    }
    return text;
}

// ---------------------------------------------------------------------------
// TacStaticWnd

void TacStaticWnd::AfterCreation()
{
    SetDefaultSection(this, L"TRANSPARENT");
    TacMainWnd::AfterCreation();
    // Skin data the handler does not own has its indexes updated here, after the section has been
    // settled above.
    if (!OwnSkinData)
        SkinData->UpdateIndexes(true);
}

void TacStaticWnd::acWndProc(TMessage& Message)
{
    // Statics that take a tab stop or carry a static edge are not painted by this class.
    // TacEdgeWnd paints before it falls back to this procedure, so the test does not stop its
    // frame.
    if (!Active(this) || (StyleOf(CtrlHandle) & WS_TABSTOP) || (ExStyleOf(CtrlHandle) & WS_EX_STATICEDGE)) {
        TacMainWnd::acWndProc(Message);
        return;
    }
    // CallPrevWndProc takes LParam before WParam, the reverse of the usual window procedure order.
    auto prev = [&] { return CallPrevWndProc(CtrlHandle, Message.Msg, Message.LParam, Message.WParam); };
    switch (Message.Msg) {
    // A move changes what lies behind the static and enabling changes how its text is drawn, so
    // the picture is marked stale before the control reacts and is redrawn at once. Hidden statics
    // go to the base class.
    case WM_MOVE:
    case WM_ENABLE:
        if (!IsVisible(this))
            break;
        SkinData->BGChanged = true;
        Message.Result = prev();
        RedrawWindow(CtrlHandle, nullptr, nullptr, RedrawNow);
        return;
    case WM_SETTEXT:
        if (!IsVisible(this))
            break;
        {
            // The control would otherwise draw the new text itself. The block ends before
            // RedrawWindow, so that drawing is on again when the skinned picture is asked for;
            // Caption is read again because PaintText draws from it.
            TRedrawLock lock(CtrlHandle);
            Message.Result = prev();
            Caption = WindowText(CtrlHandle);
            SkinData->BGChanged = true;
        }
        RedrawWindow(CtrlHandle, nullptr, nullptr, RedrawNow);
        return;
    case WM_PAINT: {
        {
            // The paint scope validates the window even when it is hidden and nothing is drawn;
            // otherwise WM_PAINT would keep coming back.
            const TPaintDC paint(CtrlHandle);
            if (IsVisible(this))
                AC_WMPaint(Message);
        }
        Message.Result = 0;
        return;
    }
    case WM_ERASEBKGND:
        if (!IsVisible(this))
            break;
        // Claims the erase without drawing: the background arrives together with the text in the
        // single copy made by WM_PAINT.
        Message.Result = 1;
        return;
    case WM_NCPAINT:
        Message.Result = 0;
        return;
    case WM_PRINT:
        AC_WMPaint(Message);
        return;
    default:
        break;
    }
    TacMainWnd::acWndProc(Message);
}

void TacStaticWnd::AC_WMPaint(TMessage& Message)
{
    // Geometry comes first, since the cache size, the text rectangle and the final copy all use
    // WndSize. The picture is built completely in the cache and copied in one step, to the DC in
    // WParam if there is one, else to the window's.
    RefreshGeometry(this);
    const TGivenOrWindowDC target(reinterpret_cast<HDC>(Message.WParam), CtrlHandle, true);
    HDC dc = target.Get();
    if (!dc)
        return;
    // Declared after target and so destroyed before it: the DC gets its state back while it is
    // still held.
    TSavedDC saved(dc);
    if (RightToLeftApp())
        SetDCLayout(dc, 0);
    // Set on every paint, so the background is taken afresh and the text of the last paint does
    // not stay beneath the new one.
    SkinData->BGChanged = true;
    SizeCache(this);
    PrepareCtrlCache(SkinData, CtrlHandle, false);
    if (PaintText())
        BitBlt(dc, 0, 0, WndSize.cx, WndSize.cy, SkinData->FCacheBmp->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
}

bool TacStaticWnd::PaintText()
{
    // True, not false: an emptied caption still needs the bare background copied to the screen, or
    // the old text would remain there.
    if (Caption.empty())
        return true;
    TCanvas* canvas = SkinData->FCacheBmp->GetCanvas();
    canvas->GetBrush()->SetStyle(bsClear);
    InitCacheFont(this, false);
    canvas->GetFont()->SetColor(GetWndSkinFontColor(CtrlHandle, SkinData->SkinIndex, ManagerOf(this), 0));
    UINT format = 0xBD4;
    if (ExStyleOf(CtrlHandle) & WS_EX_RIGHT)
        format |= DT_RIGHT;
    if (RightToLeftApp())
        format |= DT_RTLREADING;
    WriteSectionText(canvas, Caption, IsWindowEnabled(CtrlHandle) != FALSE, nullptr, 0, -1, format,
                     TRect(0, 0, WndSize.cx, WndSize.cy));
    return true;
}

// ---------------------------------------------------------------------------
// TacEdgeWnd

void TacEdgeWnd::acWndProc(TMessage& Message)
{
    if (!Active(this)) {
        TacMainWnd::acWndProc(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_PAINT:
        // The control paints its inside first and the frame goes over it. In the other order the
        // control could paint over the skin's edge.
        Message.Result = CallPrevWndProc(CtrlHandle, Message.Msg, Message.LParam, Message.WParam);
        AC_WMPaint(Message);
        return;
    case WM_ERASEBKGND:
    case WM_NCPAINT:
        Message.Result = 0;
        return;
    default:
        TacStaticWnd::acWndProc(Message);
        return;
    }
}

void TacEdgeWnd::AC_WMPaint(TMessage& Message)
{
    RefreshGeometry(this);
    SkinData->BGChanged = true;
    SizeCache(this);
    PrepareCtrlCache(SkinData, CtrlHandle, false);
    PaintText();
    // The frame only: the edge is the skin's, the inside the control's own.
    // A printing DC gets it too.
    const TGivenOrWindowDC target(reinterpret_cast<HDC>(Message.WParam), CtrlHandle, true);
    HDC dc = target.Get();
    if (dc)
        BitBltBorder(dc, 0, 0, WndSize.cx, WndSize.cy, SkinData->FCacheBmp->GetCanvas()->GetHandle(), 0, 0, 2);
}

// ---------------------------------------------------------------------------
// TacIconWnd

void TacIconWnd::AfterCreation()
{
    // SS_ICON is 3 and SS_BITMAP is 14: 3 & 3 gives 3, an icon, while 14 & 3 gives 2, a bitmap.
    // PaintText depends on the answer, so it is settled before the base class runs.
    IsBmp = (StyleOf(CtrlHandle) & 3) != 3;
    TacStaticWnd::AfterCreation();
}

bool TacIconWnd::PaintText()
{
    TBitmap* cache = SkinData->FCacheBmp;
    if (!IsBmp) {
        // The icon stays the control's property and is not destroyed here. The zero sizes given to
        // DrawIconEx, without DI_DEFAULTSIZE, draw it at its own size.
        auto icon = reinterpret_cast<HICON>(SendMessageW(CtrlHandle, STM_GETICON, 0, 0));
        if (!icon)
            return false;
        DrawIconEx(cache->GetCanvas()->GetHandle(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
        return true;
    }
    auto bitmap = reinterpret_cast<HBITMAP>(SendMessageW(CtrlHandle, STM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP info{};
    if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info) || info.bmWidth == 0 || info.bmHeight == 0)
        return false;
    const int w = info.bmWidth, h = std::abs(info.bmHeight);
    TMemoryDC source;
    // Destroyed before source, so the control's bitmap is out of the memory DC before that DC
    // goes. A bitmap can be selected into only one DC at a time.
    TSelectObject selected(source.Get(), bitmap);
    // A 32-bit picture is blended by its alpha, its whole area being matched to the whole window.
    // Other depths are copied opaque at their own size and cut to the window: 40 by 40 in a window
    // of 32 by 20 copies 32 by 20.
    if (info.bmBitsPixel == 32) {
        // A copy of the control's picture: the control keeps its own.
        TOwned<TBitmap> picture(MakeBitmap32(w, h));
        BitBlt(picture->GetCanvas()->GetHandle(), 0, 0, w, h, source.Get(), 0, 0, SRCCOPY);
        // The cache already holds the parent's background, so it serves as its own ground for the
        // blend.
        TCacheInfo self;
        self.Bmp = cache;
        self.Ready = true;
        CopyRectWithAlpha(TRect(0, 0, WndSize.cx, WndSize.cy), TRect(0, 0, w, h), cache, false, 0, clNone, false,
                          self, picture.get());
    } else
        BitBlt(cache->GetCanvas()->GetHandle(), 0, 0, std::min<int>(w, WndSize.cx), std::min<int>(h, WndSize.cy),
               source.Get(), 0, 0, SRCCOPY);
    return true;
}

// ---------------------------------------------------------------------------
// TacLinkWnd

void TacLinkWnd::acWndProc(TMessage& Message)
{
    if (!Active(this) || (ExStyleOf(CtrlHandle) & WS_EX_STATICEDGE)) {
        TacStaticWnd::acWndProc(Message);
        return;
    }
    auto prev = [&] { return CallPrevWndProc(CtrlHandle, Message.Msg, Message.LParam, Message.WParam); };
    switch (Message.Msg) {
    case WM_MOVE:
        SkinData->BGChanged = true;
        Message.Result = prev();
        RedrawWindow(CtrlHandle, nullptr, nullptr, RedrawAllNow);
        return;
    case WM_SETTEXT:
        Message.Result = prev();
        Caption = WindowText(CtrlHandle);
        SkinData->BGChanged = true;
        RedrawWindow(CtrlHandle, nullptr, nullptr, RedrawAllNow);
        return;
    // Only validates the window. A link is drawn in WM_ERASEBKGND, whose WParam is the DC that
    // AC_WMPaint then takes as its target.
    case WM_PAINT: {
        { const TPaintDC validate(CtrlHandle); }
        Message.Result = 0;
        return;
    }
    case WM_ERASEBKGND:
        if (!IsVisible(this))
            break;
        AC_WMPaint(Message);
        Message.Result = 1;
        return;
    case WM_NCPAINT:
        Message.Result = 0;
        return;
    case WM_UPDATEUISTATE:
        if (IsVisible(this))
            break;
        Message.Result = 0;
        return;
    default:
        break;
    }
    TacStaticWnd::acWndProc(Message);
}

bool TacLinkWnd::PaintText()
{
    TCanvas* canvas = SkinData->FCacheBmp->GetCanvas();
    canvas->GetBrush()->SetStyle(bsClear);
    // The layout is 4 pixels wider than the window, so word wrap sets in a little later: a window
    // 100 wide breaks its lines at 104.
    TRect r(0, 0, WndSize.cx + 4, WndSize.cy);
    InitCacheFont(this, false);
    LOGFONTW logFont{};
    // The font that InitCacheFont left in the canvas is read back and copied with an underline.
    // The selection is declared after the new font and undone before it is deleted, since a font
    // must not be deleted while it is selected.
    GetObjectW(GetCurrentObject(canvas->GetHandle(), OBJ_FONT), sizeof(logFont), &logFont);
    logFont.lfUnderline = TRUE;
    TFontHandle underlined(CreateFontIndirectW(&logFont));
    TSelectObject selected(canvas->GetHandle(), underlined.Get());
    WriteControlText(canvas, StripLinkTags(Caption), IsWindowEnabled(CtrlHandle) != FALSE, r,
                     DT_WORDBREAK | DT_EXPANDTABS | DT_NOCLIP, SkinData, 0, true);
    return true;
}

// ---------------------------------------------------------------------------
// TacSizerWnd

void TacSizerWnd::AfterCreation()
{
    SetDefaultSection(this, L"TRANSPARENT");
    TacMainWnd::AfterCreation();
    if (!OwnSkinData)
        SkinData->UpdateIndexes(true);
}

void TacSizerWnd::acWndProc(TMessage& Message)
{
    if (!Active(this)) {
        TacMainWnd::acWndProc(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_PAINT:
        AC_WMPaint(reinterpret_cast<HDC>(Message.WParam));
        Message.Result = 0;
        return;
    case WM_ERASEBKGND:
    case WM_NCPAINT:
        Message.Result = 1;
        return;
    default:
        break;
    }
    TacMainWnd::acWndProc(Message);
    // The base class sees the message first, then its answer is replaced: the whole window counts
    // as the bottom right sizing corner, even when it is disabled.
    if (Message.Msg == WM_NCHITTEST) {
        if (IsWindowEnabled(CtrlHandle))
            if (TsSkinManager* manager = ManagerOf(this))
                manager->SetActiveControl(nullptr);
        Message.Result = HTBOTTOMRIGHT;
    }
}

void TacSizerWnd::AC_WMPaint(HDC aDC)
{
    RefreshGeometry(this);
    // Validates the window even if the skin has no grip picture and nothing is drawn below.
    const TPaintDC paint(CtrlHandle);
    {
        // A printing DC (WM_PRINT passes one) takes the place of the window's.
        const TGivenOrWindowDC target(aDC, CtrlHandle, true);
        HDC dc = target.Get();
        TsSkinManager* manager = ManagerOf(this);
        const Integer image = manager ? manager->ConstData.GripRightBottom : -1;
        if (dc && manager && manager->IsValidImgIndex(image)) {
            TOwned<TBitmap> bmp(MakeBitmap32OfSize(TPoint(WndSize.cx, WndSize.cy)));
            TacBGRequest request;
            request.R = TRect(0, 0, WndSize.cx, WndSize.cy);
            request.Offset = WndPos;
            request.PleaseDraw = 1;
            request.DrawDC = bmp->GetCanvas()->GetHandle();
            // The parent draws its background straight into the bitmap's DC; Offset, the grip's
            // place in the parent, tells it which part is wanted.
            if (ParentWnd)
                SendMessageRequest(ParentWnd, SKC_QUERY_BACKGROUND, &request);
            const TsMaskData& mask = manager->ma[static_cast<size_t>(image)];
            // Keeps the grip in the bottom right corner: a 16 pixel picture in a 20 pixel window
            // starts at 4. In a window smaller than the picture it starts at 0.
            const int x = std::max<int>(0, WndSize.cx - mask.Width), y = std::max<int>(0, WndSize.cy - mask.Height);
            TCacheInfo self;
            self.Bmp = bmp.get();
            self.Ready = true;
            DrawSkinImageAt(bmp.get(), TRect(x, y, x + mask.Width, y + mask.Height), 0, 1, mask, self);
            BitBlt(dc, 0, 0, WndSize.cx, WndSize.cy, bmp->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
        }
    }
}

// ---------------------------------------------------------------------------
// TacGroupBoxWnd

void TacGroupBoxWnd::AfterCreation()
{
    SetDefaultSection(this, L"GROUPBOX");
    // Children of a class-library group box are told of the skin here. The command travels in the
    // high word of WParam, where acWndProc reads it, and the manager in LParam. A bare window has
    // no owner to walk through.
    if (auto* owner = dynamic_cast<TWinControl*>(SkinData->FOwnerControl)) {
        TMessage loaded{SkinCommandMessage, MAKEWPARAM(0, SKC_SKIN_LOADED),
                        reinterpret_cast<LPARAM>(SkinData->GetSkinManager()), 0};
        BroadcastToChildren(owner, loaded);
    }
    TacMainWnd::AfterCreation();
    if (!OwnSkinData)
        SkinData->UpdateIndexes(true);
}

// Measures with the font of the cache's canvas, so SizeCache and InitCacheFont must have run. A
// caption of 50 by 13 gives left 6, right 64, bottom 15. Read right to left in a window 200 wide
// it gives 136 to 194, again 6 from the edge. An empty caption still leaves a strip 6 high.
TRect TacGroupBoxWnd::CaptionRect()
{
    TSize text{0, 0};
    if (!Caption.empty()) {
        TRect measured(0, 0, 0, 0);
        DrawTextWide(SkinData->FCacheBmp->GetCanvas()->GetHandle(), Caption, measured, DT_CALCRECT | DT_CENTER);
        text = TSize{measured.Width(), measured.Height()};
    }
    TRect r;
    r.left = (ExStyleOf(CtrlHandle) & WS_EX_RTLREADING) ? WndSize.cx - text.cx - 14 : 6;
    r.top = 0;
    r.bottom = std::max<LONG>(4, text.cy) + 2;
    r.right = std::min<LONG>(r.left + text.cx + 8, WndSize.cx - 1);
    return r;
}

void TacGroupBoxWnd::PrepareCache()
{
    RefreshGeometry(this);
    SizeCache(this);
    InitCacheFont(this, false);
    const TRect r = CaptionRect();
    TacBGRequest request;
    if (ParentWnd)
        GetWindowBGInfo(request, ParentWnd, false);
    TBitmap* cache = SkinData->FCacheBmp;
    PaintParentBackground(cache, request, TRect(0, 0, WndSize.cx, r.bottom), WndPos);
    // The frame starts at half the caption's height, so its top line runs through the middle of
    // the text: a strip 15 high starts it at 7. The position handed on moves down by the same
    // amount, to keep the background aligned.
    const int half = r.Height() / 2;
    PaintControlSkin(SkinData, BGInfoToCacheInfo(request), 0, TRect(0, half, WndSize.cx, WndSize.cy),
                     TPoint(WndPos.x, WndPos.y + half), cache, true);
    if (!Caption.empty())
        WriteText(r);
    // From here on WM_ERASEBKGND may copy the cache without building it again.
    SkinData->BGChanged = false;
}

void TacGroupBoxWnd::WriteText(TRect R)
{
    TacBGRequest request;
    if (ParentWnd)
        GetWindowBGInfo(request, ParentWnd, false);
    TBitmap* cache = SkinData->FCacheBmp;
    // Wipes out the frame's top line behind the caption, so the text stands in a gap. R is 8
    // pixels wider than the text, which leaves 4 on either side when it is centred.
    PaintParentBackground(cache, request, R, WndPos);
    TCanvas* canvas = cache->GetCanvas();
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->GetFont()->SetColor(GetWndSkinFontColor(CtrlHandle, SkinData->SkinIndex, ManagerOf(this), 0));
    UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (ExStyleOf(CtrlHandle) & WS_EX_RTLREADING)
        format |= DT_RTLREADING;
    WriteSectionText(canvas, Caption, IsWindowEnabled(CtrlHandle) != FALSE, ManagerOf(this), 0, -1, format, R);
}

void TacGroupBoxWnd::AC_WMPaint(TMessage& Message)
{
    RefreshGeometry(this);
    const TPaintDC paint(CtrlHandle);
    if (!SkinData->CheckUpdating(false)) {
        // WParam counts as a DC only when LParam is 1, the mark that the WM_PRINT case sets before
        // it calls this method.
        const bool given = Message.LParam == 1 && Message.WParam;
        const TGivenOrWindowDC target(given ? reinterpret_cast<HDC>(Message.WParam) : nullptr, CtrlHandle);
        HDC dc = target.Get();
        if (dc) {
            TSavedDC saved(dc);
            PrepareCache();
            TsSkinManager* manager = DefaultManager ? DefaultManager : ManagerOf(this);
            // In a dialog the controls inside a group box are its siblings, not its children, so
            // the interior is clipped out and only the caption strip and the border are painted.
            if (DlgMode && manager && manager->IsValidImgIndex(SkinData->BorderIndex)) {
                const TsMaskData& border = manager->ma[static_cast<size_t>(SkinData->BorderIndex)];
                ExcludeClipRect(dc, border.WL, CaptionRect().Height(), WndSize.cx - border.WR,
                                WndSize.cy - border.WB);
            }
            const TRect whole(0, 0, WndSize.cx, WndSize.cy);
            if (auto* owner = dynamic_cast<TWinControl*>(SkinData->FOwnerControl)) {
                PaintCacheExceptChildren(owner, SkinData, whole, 0, 0, false, dc, whole);
                PaintGraphicControlsToDC(dc, owner, TPoint(0, 0), true);
            } else
                PaintCacheExceptChildWnds(CtrlHandle, SkinData, whole, 0, 0, false, dc, whole);
        }
        RefreshChildWindows(CtrlHandle);
    }
    Message.Result = 0;
}

void TacGroupBoxWnd::acWndProc(TMessage& Message)
{
    if (!Active(this)) {
        TacMainWnd::acWndProc(Message);
        return;
    }
    auto base = [&] { TacMainWnd::acWndProc(Message); };
    TControl* owner = SkinData->FOwnerControl;
    switch (Message.Msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        {
            TRedrawLock lock(CtrlHandle);
            base();
        }
        SkinData->BGChanged = true;
        RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE);
        return;
    case WM_SETTEXT:
        base();
        SkinData->BGChanged = true;
        RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE);
        return;
    case WM_PAINT:
        // With DlgMode set, WM_PAINT and WM_ERASEBKGND go to the base class and the skin is
        // painted from WM_NCPAINT instead.
        if (DlgMode)
            break;
        AC_WMPaint(Message);
        return;
    case WM_ERASEBKGND:
        if (DlgMode)
            break;
        // An ordinary erase of a class-library control draws nothing, as WM_PAINT covers the
        // window. The cache is copied when the control paints into a copy, when WParam equals
        // LParam, the class library's sign of a memory DC, or when there is no owner.
        if (owner && !owner->ControlState.Contains(csPaintCopy) && Message.WParam != static_cast<WPARAM>(Message.LParam)) {
            if (owner->ComponentState().Contains(csDesigning))
                base();
        } else if (Message.WParam) {
            if (SkinData->BGChanged)
                PrepareCache();
            if (SkinData->FCacheBmp && SkinData->FCacheBmp->GetWidth() > 0)
                BitBlt(reinterpret_cast<HDC>(Message.WParam), 0, 0, WndSize.cx, WndSize.cy,
                       SkinData->FCacheBmp->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
        }
        Message.Result = 1;
        return;
    case WM_NCPAINT:
        if (!DlgMode)
            break;
        {
            TMessage empty{WM_PAINT, 0, 0, 0};
            AC_WMPaint(empty);
        }
        Message.Result = 1;
        return;
    case WM_PARENTNOTIFY:
        if (LOWORD(Message.WParam) == WM_CREATE || LOWORD(Message.WParam) == WM_DESTROY) {
            base();
            if (LOWORD(Message.WParam) == WM_CREATE && owner)
                RequestControlAdapter(owner);
            return;
        }
        break;
    case WM_PRINT:
        SkinData->BGChanged = true;
        // A pending update would hold AC_WMPaint back and leave the print empty.
        SkinData->FUpdating = false;
        Message.LParam = 1;
        AC_WMPaint(Message);
        return;
    case SkinCommandMessage:
        switch (Message.WParamHi()) {
        case SKC_SKIN_REMOVED:
            if (owner)
                owner->ControlStyle.Exclude(csOpaque);
            break;
        // A group box answers with the height of its caption strip, not with a manager. The three
        // calls before it give CaptionRect a cache and a font to measure with.
        case SKC_QUERY_MANAGER:
            RefreshGeometry(this);
            SizeCache(this);
            InitCacheFont(this, false);
            Message.Result = CaptionRect().Height();
            return;
        default:
            break;
        }
        break;
    default:
        break;
    }
    base();
}

TacMainWnd* MakeGroupBoxHandler()
{
    return new TacGroupBoxWnd();
}
