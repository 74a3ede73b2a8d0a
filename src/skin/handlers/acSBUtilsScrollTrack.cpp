// The mouse side of the skinned non-client scroll bars: hit testing for the
// system, hover polling, pressed arrows and pages with auto-repeat, thumb
// drags, all turned into the WM_HSCROLL/WM_VSCROLL messages the control
// expects. One interaction runs at a time; it ends at the button-up, and
// also when the capture is lost, a tick finds the button up, or the tracked
// window's handler lets go, so no repeat outlives the press.
#include "acSBUtils.h"
#include "TacComboBoxWnd.h"
#include "sGraphUtils.h"
#include "sSkinSection.h"
#include "sVclUtils.h"
#include "sWindowHelpers.h"
#include <windowsx.h>

// Turns raw mouse and timer messages into a single press, drag or hover that is kept in this
// global record. WM_NCLBUTTONDOWN fills in the window, bar, part and message to send, and
// SetCapture then brings the rest of the press in as WM_MOUSEMOVE, WM_TIMER and WM_LBUTTONUP.
// Arrows and pages run through StartScrollRepeat and the repeat timers, while thumb drags run
// through TrackThumb, which draws the bar itself and reports the position. Bar rectangles and
// cursor points are compared in screen coordinates and shifted to window coordinates just for
// painting. A value of -1 in the part and bar fields means none.
TacScrollTracking ScrollTracking;

namespace {

// Up while HandleWMNCHitTest runs. The flag is shared by all windows, so a hit test nested inside
// another one is answered 0 (HTNOWHERE) even when it concerns a different window.
bool InHitTest = false;

// Gives null for -1, the value of an unset bar field or an unrelated hit code, so callers can test
// the pointer instead of the type.
TacScrollBar* BarOf(TacScrollWnd* Handler, int Type)
{
    return Type == SB_HORZ ? Handler->sBarHorz : Type == SB_VERT ? Handler->sBarVert : nullptr;
}

// The "no bar" answer has to be -1, because 0 is SB_HORZ.
int BarOfHitCode(WPARAM HitCode)
{
    return HitCode == HTHSCROLL ? SB_HORZ : HitCode == HTVSCROLL ? SB_VERT : -1;
}

// Pressed is the part to draw as held down, or -1 for none. A missing or hidden bar is skipped.
void RepaintBar(TacScrollWnd* Handler, HWND Wnd, int Type, int Pressed)
{
    TacScrollBar* bar = BarOf(Handler, Type);
    if (!bar || !bar->fScrollVisible)
        return;
    TRect r, wr;
    Handler->GetBarRect(Type, Wnd, r);
    GetWindowRect(Wnd, &wr);
    // A window DC has its origin at the window's top-left corner, so a bar at screen x 500 in a
    // window at x 300 is drawn at 200.
    OffsetRect(&r, -wr.left, -wr.top);
    TWindowDC dc(Wnd, true);   // window coordinates: the non-client area
    PaintScrollBar(bar, Wnd, dc.Get(), -1, Pressed, r);
}

POINT CursorPos()
{
    POINT p{};
    GetCursorPos(&p);
    return p;
}

// Performs the first step of an arrow or page press at once and arms the delay before auto-repeat.
// PressedPart and ScrollMsg must already be set by the caller.
void StartScrollRepeat(TacScrollWnd* Handler, HWND Wnd, TacScrollBar* Bar, const TRect& BarRect, POINT At)
{
    TacScrollTracking& t = ScrollTracking;
    if (!IsScrollBarEnabled(Bar))
        return;
    t.ShownPressed = ScrollHitTest(Bar, Wnd, BarRect, At.y, At.x);
    RepaintBar(Handler, Wnd, Bar->nBarType, t.ShownPressed);
    // The part value is passed on as the scroll code, so the arrow and page constants must keep
    // matching the SB_ request codes. The timer is armed after this call, so the time the control
    // spends scrolling does not eat into the first delay.
    SendScrollMessage(Wnd, t.ScrollMsg, t.PressedPart, 0);
    t.ShownPressed = t.PressedPart;
    t.RepeatTimer = TWindowTimer(Wnd, FirstRepeatTimerID, 300);
}

// Recomposes the bar with the thumb at X (along the bar), pressed.
void PaintDraggedBar(TacScrollWnd* Handler, HWND Wnd, TacScrollBar* Bar, int Along)
{
    TRect r, wr;
    Handler->GetBarRect(Bar->nBarType, Wnd, r);
    GetWindowRect(Wnd, &wr);
    OffsetRect(&r, -wr.left, -wr.top);
    const bool vertical = Bar->nBarType == SB_VERT;
    TsSkinManager* manager = Handler->SkinData ? Handler->SkinData->GetSkinManager() : nullptr;
    if (!manager || r.IsEmpty())
        return;
    // The bar is composed off screen and copied with one BitBlt, so the stages of the drawing do
    // not flicker during a drag.
    TOwned<TBitmap> bmp(MakeBitmap32(r.Width(), r.Height()));
    TacBGRequest request;
    GetWindowBGInfo(request, Wnd, false);
    const TCacheInfo ci = BGInfoToCacheInfo(request);
    const int a = GetScrollBarMetric(Bar, false);
    const int size = ScrollTracking.ThumbSize;
    // Along is a screen coordinate, while r is now relative to the window, so the window and bar
    // origins are both taken off. With the window at 100, the bar at 20 inside it and Along at
    // 170, the thumb starts at 50 in the bitmap.
    const int p = Along - (vertical ? wr.top + r.top : wr.left + r.left);
    // The two track halves meet at the middle of the thumb, which is painted last and covers the
    // seam. A thumb of 30 starting at 50 puts it at 65.
    const int m = p + size / 2;
    const TacSide half1 = vertical ? asTop : asLeft, half2 = vertical ? asBottom : asRight;
    // Paints one side of the track. The source point adds the bar's place in the window to the
    // cached background's offset, so the background lines up with what surrounds the bar. Empty
    // parts and invalid skin indexes are skipped.
    auto paintHalf = [&](TacSide side, const TRect& part) {
        const TacConstElementData& e = manager->ConstData.Scrolls[side];
        if (manager->IsValidSkinIndex(e.SkinIndex) && !part.IsEmpty())
            PaintSkinItemWithBorderImage(e.SkinIndex, e.MaskIndex, e.BGIndex[0], ci, 0, part,
                                         TPoint(r.left + part.left + ci.X, r.top + part.top + ci.Y), bmp.get(), manager);
    };
    paintHalf(half1, vertical ? TRect(0, 0, r.Width(), m) : TRect(0, 0, m, r.Height()));
    paintHalf(half2, vertical ? TRect(0, m, r.Width(), r.Height()) : TRect(m, 0, r.Width(), r.Height()));
    if (a > 0) {
        PaintScrollArrow(vertical ? TRect(0, 0, r.Width(), a) : TRect(0, 0, a, r.Height()), 0, bmp.get(), half1,
                         Handler->SkinData);
        PaintScrollArrow(vertical ? TRect(0, r.Height() - a, r.Width(), r.Height())
                                  : TRect(r.Width() - a, 0, r.Width(), r.Height()),
                         0, bmp.get(), half2, Handler->SkinData);
    }
    PaintScrollThumb(vertical ? TRect(0, p, r.Width(), p + size) : TRect(p, 0, p + size, r.Height()), 2, bmp.get(),
                     vertical, manager);
    TWindowDC dc(Wnd, true);   // window coordinates: the non-client area
    BitBlt(dc.Get(), r.left, r.top, r.Width(), r.Height(), bmp->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
}

// Converts a cursor point to a thumb place and a scroll position, for drag moves and for the jump
// click alike. It relies on CurrentBar, ScrollMsg, TrackRect, ThumbSize and ThumbOffset as the
// press left them.
void TrackThumb(TacScrollWnd* Handler, HWND Wnd, POINT Cursor)
{
    TacScrollTracking& t = ScrollTracking;
    TacScrollBar* bar = BarOf(Handler, t.CurrentBar);
    if (!bar)
        return;
    const bool vertical = bar->nBarType == SB_VERT;
    const int a = GetScrollBarMetric(bar, false);
    const int lo = (vertical ? t.TrackRect.top : t.TrackRect.left) + a;
    const int hi = (vertical ? t.TrackRect.bottom : t.TrackRect.right) - a;
    // The inner max keeps the upper bound from falling below lo when the thumb is longer than the
    // track, since std::clamp is undefined for reversed bounds.
    const int along = std::clamp<int>((vertical ? Cursor.y : Cursor.x) - t.ThumbOffset, lo, std::max(lo, hi - t.ThumbSize));
    PaintDraggedBar(Handler, Wnd, bar, along);
    const SCROLLINFO& si = bar->ScrollInfo;
    const int range = si.nMax - si.nMin;
    const int travel = (hi - lo) - t.ThumbSize;
    // The pixel offset is scaled to the scroll range by MulDiv, which rounds and keeps a 64-bit
    // product, so large ranges do not overflow. For a horizontal bar with range 99, page 10 and
    // travel 200, an offset of 100 gives 100 * 90 / 200 = 45.
    int p;
    if (range < 1)
        p = along - lo;
    else if (travel <= 0)
        p = 0;   // a thumb filling the track cannot move the position
    else if (vertical && along >= hi - t.ThumbSize)
        p = range - static_cast<int>(si.nPage) + 2;
    else
        p = MulDiv(along - lo, range - static_cast<int>(si.nPage) + (vertical ? 2 : 1), travel);
    // Kept as a position (nMin added), the form the release's SB_THUMBPOSITION sends and the press starts from.
    const int pos = p + si.nMin;
    // Moves that land on the same position send nothing, so the control is not flooded while the
    // mouse drifts across the bar. The thumb has been redrawn above in either case.
    if (pos != t.LastTrackPos) {
        bar->ScrollInfo.nTrackPos = pos;
        Handler->DontRepaint = true;
        SendScrollMessage(Wnd, t.ScrollMsg, SB_THUMBTRACK, bar->ScrollInfo.nTrackPos);
        Handler->DontRepaint = false;
    }
    t.LastTrackPos = pos;
}

TacScrollWnd* HandlerOf(HWND Wnd) { return Wnd ? GetWndScrollHandler(Wnd) : nullptr; }

} // namespace

// Wraps the scroll message between a redraw-off and a redraw-on command that carry the same packed
// code and message. The answer to the first command decides how the full position travels: 1 puts
// it in LPARAM, otherwise a thumb track writes it to the window's scroll info.
void SendScrollMessage(HWND Wnd, UINT Msg, Integer Code, Integer Pos)
{
    const LPARAM request = MAKELONG(Code, Msg);
    LPARAM lParam = 0;
    if (SendWndMessage(Wnd, SkinCommandMessage, SkinCommandWParam(SKC_REDRAW_OFF), request) == 1)
        lParam = Pos;
    else {
        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        si.fMask = SIF_ALL;
        const int bar = Msg == WM_HSCROLL ? SB_HORZ : SB_VERT;
        GetScrollInfo(Wnd, bar, &si);
        // WPARAM has just 16 bits for the position, so a control that asks GetScrollInfo while
        // tracking finds the full value here. FALSE keeps the system from redrawing the bar.
        if (Code == SB_THUMBTRACK) {
            si.fMask = SIF_POS;
            si.nPos = Pos;
            SetScrollInfo(Wnd, bar, &si, FALSE);
        }
    }
    // The cap stops a large position from wrapping: 70000 goes out as 65535, where plain
    // truncation would give 4464.
    SendWndMessage(Wnd, Msg, MAKEWPARAM(Code, std::min<Integer>(Pos, 0xFFFF)), lParam);
    SendWndMessage(Wnd, SkinCommandMessage, SkinCommandWParam(SKC_REDRAW_ON), request);
}

// Ends the interaction of the given window, or whichever one is running when Wnd is null. A window
// that is not the tracked one changes nothing.
void EndScrollTracking(HWND Wnd)
{
    TacScrollTracking& t = ScrollTracking;
    if (Wnd && t.TrackWnd != Wnd)
        return;
    // Both values are copied out first because the reset below wipes them, and the capture test
    // still needs them.
    HWND tracked = t.TrackWnd;
    const bool pressed = t.PressedPart != -1;
    t.RepeatTimer.Kill();
    t.HoverTimer.Kill();
    if (TacScrollWnd* handler = HandlerOf(tracked))
        handler->fThumbTracking = false;
    // The record is cleared before the capture goes, so a call that comes back here from
    // ReleaseCapture finds nothing left to end.
    t = TacScrollTracking();
    if (pressed && tracked && GetCapture() == tracked)
        ReleaseCapture();
}

// Answers with the scroll bar codes that the system hands back as WParam of the non-client mouse
// messages, which is how the press and move handlers learn the bar. The order is horizontal bar,
// vertical bar, corner, then the previous procedure.
LRESULT TacScrollWnd::HandleWMNCHitTest(HWND Wnd, WPARAM WParam, LPARAM LParam)
{
    if (InHitTest)
        return 0;
    // Lowers the flag on each of the return paths below. If it stayed up, later hit tests would
    // all answer 0.
    struct TGuard {
        TGuard() { InHitTest = true; }
        ~TGuard() { InHitTest = false; }
    } guard;
    if (SkinManager && SkinManager->GetActiveControl() != Wnd && !SkinData->FMouseAbove) {
        if (!SkinData->FOwnerControl)
            SkinManager->SetActiveControl(Wnd);
        else if (IsMouseOverControl(SkinData->FOwnerControl))
            SkinManager->SetActiveControl(Wnd);
    }
    // The signed macros matter on a monitor left of or above the primary one, where x may be -10;
    // LOWORD would read that as 65526.
    const POINT p{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
    TRect r;
    if (sBarHorz && sBarHorz->fScrollVisible) {
        GetHorzBarRect(Wnd, r);
        // A disabled bar still claims its area but answers HTNOWHERE, so a click there does not
        // arrive as a scroll bar press.
        if (PtInRect(&r, p))
            return IsScrollBarEnabled(sBarHorz) ? HTHSCROLL : HTNOWHERE;
    }
    if (sBarVert && sBarVert->fScrollVisible) {
        GetVertBarRect(Wnd, r);
        if (PtInRect(&r, p))
            return IsScrollBarEnabled(sBarVert) ? HTVSCROLL : HTNOWHERE;
    }
    const TRect corner = CornerRect(Wnd);
    if (!corner.IsEmpty() && PtInRect(&corner, p) && IsAtParentCorner(this, Wnd, corner))
        return HTBOTTOMRIGHT;
    LPARAM l = LParam;
    return CallPrevWndProc(Wnd, WM_NCHITTEST, l, WParam);
}

// The first move onto a bar stores its rectangle and starts the hover timer. From then on the
// timer follows the cursor between parts, and it also notices the cursor leaving, for which the
// window may get no further move.
LRESULT TacScrollWnd::HandleWMNCMouseMove(HWND Wnd, WPARAM WParam, LPARAM LParam)
{
    TacScrollTracking& t = ScrollTracking;
    if (t.TrackWnd != Wnd && t.PressedPart == -1)
        EndScrollTracking(nullptr);
    t.TrackWnd = Wnd;
    const int type = BarOfHitCode(WParam);
    // The test against HotBar keeps each further move over the same bar from restarting the timer
    // and repainting.
    if (type >= 0 && type != t.HotBar) {
        t.LastHot = -1;
        t.HotPart = -1;
        GetBarRect(type, Wnd, t.HotRect);
        t.HotBar = type;
        t.HoverTimer = TWindowTimer(Wnd, HoverTimerID, 20);
        PaintScrollBars(Wnd, -1, nullptr);
    }
    LPARAM l = LParam;
    return CallPrevWndProc(Wnd, WM_NCMOUSEMOVE, l, WParam);
}

LRESULT TacScrollWnd::HandleWMNCLButtonDown(HWND Wnd, WPARAM WParam, LPARAM LParam)
{
    TacScrollTracking& t = ScrollTracking;
    if (t.TrackWnd && t.TrackWnd != Wnd)
        EndScrollTracking(nullptr);
    t.TrackWnd = Wnd;
    const int type = BarOfHitCode(WParam);
    TacScrollBar* bar = BarOf(this, type);
    if (!bar) {
        t.PressedPart = -1;
        LPARAM l = LParam;
        return CallPrevWndProc(Wnd, WM_NCLBUTTONDOWN, l, WParam);
    }
    t.ScrollMsg = type == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
    t.CurrentBar = type;
    const POINT p{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
    TRect barRect;
    GetBarRect(type, Wnd, barRect);
    bar->ScrollInfo.cbSize = sizeof(SCROLLINFO);
    bar->ScrollInfo.fMask = SIF_ALL;
    // TrackThumb scales by this copy for the whole drag, so it is refreshed at the press.
    // GetScrollInfo fills just the fields named in fMask, hence the setup before it.
    GetScrollInfo(Wnd, bar->nBarType, &bar->ScrollInfo);
    t.PressedPart = ScrollHitTest(bar, Wnd, barRect, p.y, p.x);
    switch (t.PressedPart) {
    case -1: {
        LPARAM l = LParam;
        return CallPrevWndProc(Wnd, WM_NCLBUTTONDOWN, l, WParam);
    }
    case spArrow1:
    case spArrow2:
        // Bit 1 disables the first arrow and bit 2 the second, so with flags of 2 the first still
        // scrolls and the second drops the press without a message.
        if (bar->fScrollFlags & (t.PressedPart == spArrow1 ? 1 : 2)) {
            t.PressedPart = -1;
            return 0;
        }
        StartScrollRepeat(this, Wnd, bar, barRect, p);
        break;
    case spPage1:
    case spPage2:
        StartScrollRepeat(this, Wnd, bar, barRect, p);
        break;
    // Centres the thumb on the click: with a size of 40, a click at 300 asks for a start of 280,
    // limited to the track. PressedPart then goes back to -1, so no capture, repeat or drag
    // follows.
    case spJump: {
        t.TrackRect = barRect;
        Integer size = 0, start = 0;
        GetThumbPos(bar, barRect, size, start);
        t.ThumbSize = size;
        t.ThumbStart = start;
        t.ThumbOffset = size / 2;
        TrackThumb(this, Wnd, p);
        t.PressedPart = -1;
        return 0;
    }
    case spThumb: {
        if (!IsScrollBarEnabled(bar)) {
            t.PressedPart = -1;
            return 0;
        }
        t.TrackRect = barRect;
        Integer size = 0, start = 0;
        GetThumbPos(bar, barRect, size, start);
        t.ThumbSize = size;
        t.ThumbStart = start;
        fThumbTracking = true;
        bar->ScrollInfo.nTrackPos = bar->ScrollInfo.nPos;
        // Remembers where the thumb was gripped, so it does not leap under the cursor. A press at
        // 215 on a thumb starting at 200 gives 15, and a move to 240 then puts the start at 225.
        t.ThumbOffset = (type == SB_HORZ ? p.x : p.y) - start;
        // With the current position as the starting value, a press released without moving sends
        // back the position the bar already had.
        t.LastTrackPos = bar->ScrollInfo.nPos;
        break;
    }
    default:
        break;
    }
    // With the capture set, moves and the button-up reach this window as client messages even when
    // the cursor is outside it.
    if (t.PressedPart != -1 && IsScrollBarEnabled(bar))
        SetCapture(Wnd);
    else if (t.PressedPart != -1 && t.PressedPart != spThumb) {
        // A disabled bar takes no press.
        t.PressedPart = -1;
    }
    return 0;
}

LRESULT TacScrollWnd::HandleWMMouseMove(HWND Wnd, WPARAM WParam, LPARAM LParam)
{
    TacScrollTracking& t = ScrollTracking;
    if (fThumbTracking) {
        // GetMessagePos gives screen coordinates, the space TrackRect is in, so no conversion from
        // LParam is needed.
        const DWORD pos = GetMessagePos();
        TrackThumb(this, Wnd, POINT{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)});
        return 0;
    }
    if (t.PressedPart == -1 || t.TrackWnd != Wnd) {
        LPARAM l = LParam;
        return CallPrevWndProc(Wnd, WM_MOUSEMOVE, l, WParam);
    }
    TacScrollBar* bar = BarOf(this, t.CurrentBar);
    if (!bar)
        return 0;
    POINT p{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
    ClientToScreen(Wnd, &p);
    TRect r;
    GetBarRect(t.CurrentBar, Wnd, r);
    const int hit = ScrollHitTest(bar, Wnd, r, p.y, p.x);
    // Sliding off the pressed part changes its look but not PressedPart. A ShownPressed of -1 also
    // pauses the auto-repeat, and sliding back resumes it.
    const int shown = hit == t.PressedPart ? t.PressedPart : -1;
    if (shown != t.ShownPressed) {
        t.ShownPressed = shown;
        RepaintBar(this, Wnd, t.CurrentBar, shown);
    }
    return 0;
}

LRESULT TacScrollWnd::HandleWMLButtonUp(HWND Wnd, WPARAM WParam, LPARAM LParam)
{
    TacScrollTracking& t = ScrollTracking;
    if (t.PressedPart == -1 || t.TrackWnd != Wnd) {
        LPARAM l = LParam;
        return CallPrevWndProc(Wnd, WM_LBUTTONUP, l, WParam);
    }
    const int part = t.PressedPart;
    const UINT msg = t.ScrollMsg;
    const int barType = t.CurrentBar;
    t.RepeatTimer.Kill();
    // The reset comes first: releasing the capture sends WM_CAPTURECHANGED.
    const int lastTrackPos = t.LastTrackPos;
    const bool dragging = fThumbTracking;
    fThumbTracking = false;
    t.PressedPart = t.ShownPressed = t.CurrentBar = -1;
    t.ScrollMsg = 0;
    // A dropped combo list runs on its own capture (an outside click closes
    // it) and must not see a button-up that was the bar's.
    TControl* control = SkinData ? SkinData->FOwnerControl : nullptr;
    const auto* comboList = dynamic_cast<const TacComboListWnd*>(this);
    const bool droppedList = comboList && !comboList->SimplyBox;
    if (GetCapture() == Wnd && !(droppedList && !control && Tag != -1))
        ReleaseCapture();
    DontRepaint = true;
    // A drag reports its final position before the SB_ENDSCROLL that closes each press, the same
    // order a standard scroll bar uses.
    if (dragging)
        SendScrollMessage(Wnd, msg, SB_THUMBPOSITION, lastTrackPos);
    SendScrollMessage(Wnd, msg, SB_ENDSCROLL, part == spThumb ? lastTrackPos : 0);
    DontRepaint = false;
    RepaintBar(this, Wnd, barType, -1);
    // A WParam of -1 finishes the press but keeps the button-up from the previous procedure.
    if (static_cast<LONG_PTR>(WParam) != -1) {
        if (control ? control->ClassName() != L"TImageEnView" && control->ClassName() != L"TImageEnVect"
                    : !droppedList) {
            LPARAM l = LParam;
            return CallPrevWndProc(Wnd, WM_LBUTTONUP, l, WParam);
        }
    }
    return 0;
}

LRESULT TacScrollWnd::HandleWMTimer(HWND Wnd, WPARAM WParam, LPARAM LParam)
{
    TacScrollTracking& t = ScrollTracking;
    // The control may run timers of its own, so a tick is taken only with a known ID, for the
    // tracked window and while one of our timers lives.
    if ((!t.HoverTimer && !t.RepeatTimer) || t.TrackWnd != Wnd ||
        (WParam != HoverTimerID && WParam != FirstRepeatTimerID && WParam != RepeatTimerID)) {
        LPARAM l = LParam;
        return CallPrevWndProc(Wnd, WM_TIMER, l, WParam);
    }
    switch (WParam) {
    case HoverTimerID: {
        if (fThumbTracking)
            return 0;
        const POINT p = CursorPos();
        TacScrollBar* bar = BarOf(this, t.HotBar);
        if (bar && PtInRect(&t.HotRect, p)) {
            t.HotPart = ScrollHitTest(bar, Wnd, t.HotRect, p.y, p.x);
            // Repaints only when the part under the cursor changes, and keeps the pressed look if
            // this bar is also the one being held.
            if (t.HotPart != t.LastHot)
                RepaintBar(this, Wnd, t.HotBar, t.CurrentBar == t.HotBar ? t.ShownPressed : -1);
            t.LastHot = t.HotPart;
        } else {
            t.HoverTimer.Kill();
            const int hotBar = t.HotBar;
            t.HotBar = t.LastHot = t.HotPart = -1;
            RepaintBar(this, Wnd, hotBar, t.CurrentBar == hotBar ? t.ShownPressed : -1);
        }
        return 0;
    }
    case FirstRepeatTimerID:
        // The longer first delay lets a short click scroll a single step; after it the ticks come
        // at the shorter interval.
        t.RepeatTimer = TWindowTimer(Wnd, RepeatTimerID, 55);
        return 0;
    default: {
        // A press whose button-up never came (capture taken away) ends here.
        const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
        // GetAsyncKeyState is negative while the button is down. It reads the physical buttons, so
        // swapped buttons have to be mapped by hand.
        if (GetAsyncKeyState(button) >= 0 || t.PressedPart == -1) {
            EndScrollTracking(Wnd);
            return 0;
        }
        POINT p = CursorPos();
        ScreenToClient(Wnd, &p);
        // Tests the cursor again before another step, since the content can move while the mouse
        // rests. Once a page repeat brings the thumb under the cursor, the hit is no longer the
        // page part and the stepping pauses.
        HandleWMMouseMove(Wnd, 1, MAKELPARAM(std::max<LONG>(p.x, 0), std::max<LONG>(p.y, 0)));
        if (t.ShownPressed != -1) {
            DontRepaint = true;
            SendScrollMessage(Wnd, t.ScrollMsg, t.ShownPressed, 0);
            DontRepaint = false;
        }
        return 0;
    }
    }
}
