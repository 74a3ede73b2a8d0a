// The hooks the skinned components fill, and the small helpers of the
// button-like handlers.
#include "acHandlerHooks.h"
#include "Forms.h"
#include "ImgList.h"
#include "acSBUtils.h"
#include "sConst.h"
#include "sGraphUtils.h"
#include "sSkinImage.h"
#include "sVclUtils.h"
#include "sSkinManager.h"
#include "sWindowHelpers.h"

// Runs the button-like handlers through replaceable function pointers: each wrapper calls the
// installed routine, or does plain VCL and GDI work when its pointer is null. The helpers in
// handler_util hold no state of their own; they read and write the handler they are given and its
// SkinData, where BGChanged marks the cached picture as stale. Order matters between them, since
// SizeCache takes its size from the WndSize that RefreshGeometry fills in.
TacMenuWndServices MenuWndServices;
TAttachWindowProviderProc AttachWindowProviderProc = nullptr;
TUpdateMDIIconItemProc UpdateMDIIconItemProc = nullptr;

TAnimateStateChangeProc AnimateStateChangeProc = nullptr;
TPaintButtonGlyphProc PaintButtonGlyphProc = nullptr;
TImageListCountProc ImageListCountProc = nullptr;

// A null list counts as 0 before either route is tried, so an installed routine is not handed null
// from here.
int ImageListCount(TCustomImageList* List)
{
    if (!List)
        return 0;
    return ImageListCountProc ? ImageListCountProc(List) : List->Count();
}

void HandlerAnimateStateChange(TsCommonData* SkinData, Integer NewState, bool AllowAnimation, bool Fast,
                               bool ShowGlow)
{
    if (!SkinData)
        return;
    if (AnimateStateChangeProc) {
        AnimateStateChangeProc(SkinData, NewState, AllowAnimation, Fast, ShowGlow);
        return;
    }
    // Without a fade the stale mark and the invalidation bring the new look with the next paint.
    // NewState is not kept on this path, so the painter has to work the state out for itself.
    SkinData->BGChanged = true;
    SkinData->Invalidate(false);
}

void PaintButtonGlyph(const TacButtonGlyph& Data)
{
    if (PaintButtonGlyphProc) {
        PaintButtonGlyphProc(Data);
        return;
    }
    // Without the components: the state image copied as it is.
    TCanvas* target = Data.Target ? Data.Target->GetCanvas() : Data.Canvas;
    if (!target || !Data.Glyph || Data.Glyph->GetWidth() == 0 || Data.Rect.IsEmpty())
        return;
    // An ImageCount of 0 counts as one image and State is held inside the strip: a glyph 60 pixels
    // wide with 4 images gives w = 15, and State 7 becomes index 3, read from x = 45.
    const int count = std::max(1, Data.ImageCount);
    const int w = Data.Glyph->GetWidth() / count;
    const int index = std::clamp(Data.State, 0, count - 1);
    // The copy takes the smaller of image and Rect in each direction and does not stretch, so the
    // rest of a larger Rect keeps what was there.
    BitBlt(target->GetHandle(), Data.Rect.left, Data.Rect.top, std::min<int>(w, Data.Rect.Width()),
           std::min<int>(Data.Glyph->GetHeight(), Data.Rect.Height()), Data.Glyph->GetCanvas()->GetHandle(), index * w,
           0, SRCCOPY);
}

// WM_SETREDRAW is a switch and not a counter: the end of an inner lock on the same window turns
// drawing on while an outer lock still lives. Turning it on paints nothing by itself, so the user
// of the lock has to ask for the repaint.
TRedrawLock::TRedrawLock(HWND Wnd) : wnd_(Wnd)
{
    SetWindowRedraw(wnd_, FALSE);
}

TRedrawLock::~TRedrawLock()
{
    SetWindowRedraw(wnd_, TRUE);
}

namespace handler_util {

void RefreshGeometry(TacMainWnd* Handler)
{
    TPoint size;
    GetWindowGeometry(Handler->CtrlHandle, Handler->ParentWnd, Handler->WndRect, Handler->WndPos, size,
                      Handler->ParentRect);
    Handler->WndSize = TSize{size.x, size.y};
}

bool IsVisible(TacMainWnd* Handler)
{
    // With an owner control its Visible property decides. Only a bare window is asked through
    // IsWindowVisible, which is also false while a parent is hidden.
    if (TControl* control = Handler->SkinData ? Handler->SkinData->FOwnerControl : nullptr)
        return control->GetVisible();
    return IsWindowVisible(Handler->CtrlHandle) != FALSE;
}

void SizeCache(TacMainWnd* Handler)
{
    TsCommonData* data = Handler->SkinData;
    data->EnsureCacheBmp();
    data->FCacheBmp->SetPixelFormat(pf32bit);
    data->FCacheBmp->SetSize(Handler->WndSize.cx, Handler->WndSize.cy);
}

void BlendDisabled(TBitmap* Cache, const TCacheInfo& CI, const TPoint& Pos)
{
    const int w = Cache->GetWidth(), h = Cache->GetHeight();
    if (w <= 0 || h <= 0)
        return;
    // A ready parent picture is mixed in from the spot the control covers. Failing that the
    // parent's fill colour is used, and clFuchsia, which stands for no colour, leaves the cache as
    // it is.
    if (CI.Ready && CI.Bmp) {
        // The right and bottom ends are the last pixels themselves: CI at (10, 20), Pos (5, 5) and
        // a cache of 100 x 30 give (15, 25) to (114, 54).
        const TRect src(CI.X + Pos.x, CI.Y + Pos.y, CI.X + Pos.x + w - 1, CI.Y + Pos.y + h - 1);
        BlendRectExceptKey(Cache, 0, 0, 0xFF00FF, DisabledBlend, src, CI.Bmp);
    } else if (CI.FillColor != clFuchsia)
        BlendBitmapWithColor(Cache, DisabledBlend, CI.FillColor);
}

String WindowText(HWND Wnd)
{
    const int length = GetWindowTextLengthW(Wnd);
    // The buffer has room for the terminator, which GetWindowTextW counts in its limit. The text
    // is cut to what was really copied, because GetWindowTextLengthW may report more than there
    // is.
    String text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(Wnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(copied, 0)));
    return text;
}

bool Destroying(TControl* Control)
{
    return Control && Control->ComponentState().Contains(csDestroying);
}

bool HoverAllowed(TacMainWnd* Handler)
{
    TsSkinManager* manager = Handler->SkinManager ? Handler->SkinManager : DefaultManager;
    return manager && !manager->Options.NoMouseHover;
}

bool CursorInWindow(HWND Wnd)
{
    POINT p{};
    GetCursorPos(&p);
    RECT r{};
    GetWindowRect(Wnd, &r);
    return PtInRect(&r, p) != FALSE;
}

bool AnswerCommonCommand(TMessage& Message, const std::function<void()>& Build,
                         const std::function<void()>& PassOn, bool PassBuildOn)
{
    switch (Message.WParamHi()) {
    case SKC_QUERY_HANDLED:
        Message.Result = 1;
        return true;
    case SKC_QUERY_APPLICATION:
        Message.Result = reinterpret_cast<LRESULT>(Application);
        return true;
    case SKC_BUILD_CACHE:
        Build();
        if (PassBuildOn)
            PassOn();
        return true;
    default:
        return false;
    }
}

bool HandleHoverCommand(TacMainWnd* Handler, int Command, TControl* KeepWhileOver, bool GlowOnLeave)
{
    TsCommonData* data = Handler->SkinData;
    TsSkinManager* manager = data ? data->GetSkinManager() : nullptr;
    if (!manager)
        return false;
    switch (Command) {
    case SKC_MOUSE_IN:
        if (data->FMouseAbove || manager->GetActiveControl() != Handler->CtrlHandle || manager->Options.NoMouseHover)
            return false;
        // The cursor may have left before the command came; the command then counts as done and no
        // state changes.
        if (!CursorInWindow(Handler->CtrlHandle))
            return true;
        // These flags are cleared before the call because the fallback in
        // HandlerAnimateStateChange sets BGChanged again; clearing them afterwards would cancel
        // its repaint.
        data->BGChanged = false;
        data->FUpdating = false;
        data->FMouseAbove = true;
        HandlerAnimateStateChange(data, 1, true, false, true);
        return true;
    case SKC_MOUSE_OUT:
        if (!data->FMouseAbove)
            return false;
        // Cleared even when KeepWhileOver ends the command below, so the next SKC_MOUSE_IN is not
        // turned away as a repeat.
        data->FMouseAbove = false;
        if (KeepWhileOver && IsMouseOverControl(KeepWhileOver))
            return true;
        data->FUpdating = false;
        data->BGChanged = false;
        HandlerAnimateStateChange(data, 0, true, false, GlowOnLeave);
        return true;
    default:
        return false;
    }
}

void EnterClientArea(HDC DC, HWND Wnd, int Edge)
{
    TRect client;
    GetClientRectInWindow(Wnd, client);
    // The clip must be cut before the origin moves: both use logical coordinates, and the same
    // rectangle would land Edge pixels too far in afterwards.
    IntersectClipRect(DC, client.left, client.top, client.right, client.bottom);
    POINT origin;
    GetViewportOrgEx(DC, &origin);
    SetViewportOrgEx(DC, origin.x + Edge, origin.y + Edge, nullptr);
}

void PaintSortGlyph(TBitmap* Bmp, TsSkinManager* Manager, bool Descending, int State, int X, int Height,
                    TColor ArrowColour)
{
    const int glyph = Manager->ConstData.ScrollBtns[Descending ? asBottom : asTop].GlyphIndex;
    if (Manager->IsValidImgIndex(glyph)) {
        const TsMaskData& g = Manager->ma[glyph];
        const int y = (Height - g.Height) / 2;
        TCacheInfo ci;
        // Bmp is named as its own background, so the glyph is laid over what the header has
        // painted there already.
        ci.Bmp = Bmp;
        ci.Ready = true;
        DrawSkinImageAt(Bmp, TRect(X, y, X + g.Width, y + g.Height), std::min(State, std::max(0, g.ImageCount - 1)),
                        1, g, ci);
    } else {
        const int y = (Height - 3) / 2;
        PaintSolidArrow(Bmp, ArrowColour, TRect(X, y, X + 6, y + 3), Descending ? asBottom : asTop);
    }
}

UINT DrawTextBiDiModeFlags(UINT Flags)
{
    const TBiDiMode mode = Application ? Application->GetBiDiMode() : bdLeftToRight;
    if (mode == bdRightToLeft) {
        // DT_LEFT is 0, so taking DT_RIGHT away is what makes right-aligned text left-aligned.
        // Centred text stays centred.
        if ((Flags & DT_RIGHT) == DT_RIGHT)
            Flags &= ~static_cast<UINT>(DT_RIGHT);
        else if (!(Flags & DT_CENTER))
            Flags |= DT_RIGHT;
    }
    if (mode != bdLeftToRight)
        Flags |= DT_RTLREADING;
    return Flags;
}

bool RightToLeftApplication()
{
    DWORD layout = 0;
    return GetProcessDefaultLayout(&layout) && (layout & LAYOUT_RTL);
}

} // namespace handler_util
