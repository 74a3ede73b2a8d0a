// The scroll-bar control handler. Geometry rounds to the nearest integer
// with ties to even (the banker's rounding the layout was made with).
#include "TacSBWnd.h"
#include "ScopeExit.h"
#include "sAlphaGraph.h"
#include "sGraphUtils.h"
#include "sSkinSection.h"
#include "sVclUtils.h"
#include <cmath>
#include <windowsx.h>

namespace {

// std::nearbyint follows the current floating-point rounding mode; in the default one 2.5 gives 2
// and 3.5 gives 4.
Integer RoundEven(double Value) { return static_cast<Integer>(std::nearbyint(Value)); }

bool HasState(const TComponent* Component, TComponentStateItem Item)
{
    return Component && Component->ComponentState().Contains(Item);
}

} // namespace

TacMainWnd* MakeScrollBarControlHandler() { return new TacSBWnd(); }

// ---------------------------------------------------------------------------
// Creation and data.

void TacSBWnd::AfterCreation()
{
    // The default name is set before the base class runs, so the base already finds a section.
    if (SkinData->GetSkinSection().empty())
        SkinData->FSkinSection = L"TRANSPARENT";
    // Control stays null when the owner is not a TScrollBar; acWndProc then hands the messages to
    // the base class.
    Control = dynamic_cast<TScrollBar*>(SkinData->FOwnerControl);
    if (auto* windowed = dynamic_cast<TWinControl*>(SkinData->FOwnerControl))
        windowed->SetTabStop(false);
    if (Control)
        InitScrollData();
    FRepainting = false;
    MouseOffset = 0;
    ScrollCode = 0;
    TacMainWnd::AfterCreation();
}

// Needs a non-null Control. FSI is this handler's own copy of the scroll data, and FCurrPos is the
// position the thumb is placed by.
void TacSBWnd::InitScrollData()
{
    FSI.cbSize = sizeof(FSI);
    FSI.nMax = Control->GetMax();
    FSI.nMin = Control->GetMin();
    FSI.nPos = Control->GetPosition();
    FSI.nTrackPos = Control->GetPosition();
    FSI.nPage = static_cast<UINT>(Control->GetPageSize());
    FCurrPos = Control->GetPosition();
}

bool TacSBWnd::Enabled() const { return Control && Control->GetEnabled(); }
Integer TacSBWnd::BarIsHot() const { return SkinData ? SkinData->GetHotState() : 0; }

// ---------------------------------------------------------------------------
// Geometry.

bool TacSBWnd::Vertical() const { return Control && Control->GetKind() == sbVertical; }
Integer TacSBWnd::Length() const { return Control ? (Vertical() ? Control->GetHeight() : Control->GetWidth()) : 0; }

// The length of an arrow along the bar. Without a manager the system's vertical bar width serves
// for horizontal bars too.
Integer TacSBWnd::SysBtnSize() const
{
    TsSkinManager* manager = SkinData ? SkinData->GetSkinManager() : nullptr;
    return manager ? manager->GetScrollBarWidth() : GetSystemMetrics(SM_CXVSCROLL);
}

// The track between the arrows. It goes negative when the control is shorter than two arrows:
// length 20 with arrows of 17 gives -14, which the minimum in SliderSize absorbs.
Integer TacSBWnd::WorkSize() const { return Length() - 2 * SysBtnSize(); }

Integer TacSBWnd::SliderSize() const
{
    if (FSI.nPage == 0)
        return 16;
    // The range counts both ends, so 0..99 is 100 positions. A track of 200 with a page of 10
    // gives a thumb of 20; a page of 5 would give 10 and is raised to 16.
    const double range = FSI.nMax - FSI.nMin + 1;
    return std::max<Integer>(RoundEven(WorkSize() / range * FSI.nPage), 16);
}

// Returns the centre of the thumb, not its start. With length 234, arrows of 17, range 0..99 and
// page 10 the thumb is 20 long and has 180 pixels to travel over 90 positions, so position 45
// gives 17 + 10 + 90 = 117.
Integer TacSBWnd::PositionToCoord() const
{
    const Integer range = FSI.nMax - FSI.nMin;
    const Integer page = std::max<Integer>(static_cast<Integer>(FSI.nPage) - 1, 0);
    const Integer b = SysBtnSize(), slider = SliderSize(), length = Length();
    // The page fills the range, as with 0..9 and a page of 10. There is nowhere to scroll, and the
    // division below would be by zero.
    if (range == page)
        return length / 2;
    return b + slider / 2 + RoundEven(static_cast<double>(length - 2 * b - slider) / (range - page) * (FCurrPos - FSI.nMin));
}

// The result counts from the start of the range, without FSI.nMin and without limits. A drag uses
// the difference between two results, so the minimum cancels out; a new caller that wants a real
// position has to add it.
Integer TacSBWnd::CoordToPosition(const TPoint& P) const
{
    const Integer b = SysBtnSize(), slider = SliderSize();
    const Integer span = Length() - 2 * b - slider;
    // A thumb longer than the track leaves nothing to move along.
    if (!Enabled() || span <= 0)
        return 0;
    // This is the inverse of PositionToCoord. In the bar used as an example there, coordinate 117
    // gives 90 * 90 / 180 = 45.
    const Integer range = FSI.nMax - FSI.nMin - std::max<Integer>(static_cast<Integer>(FSI.nPage) - 1, 0);
    const Integer along = Vertical() ? P.y : P.x;
    return RoundEven(static_cast<double>(range) * (along - b - slider / 2.0) / span);
}

TRect TacSBWnd::Btn1Rect() const
{
    // On a short control each arrow gets at most half the length, so the two meet without
    // overlapping: length 21 with arrows of 17 gives 0..10 here and 10..21 in Btn2Rect.
    const Integer b = std::min(SysBtnSize(), Length() / 2);
    return Vertical() ? TRect(0, 0, Control->GetWidth(), b) : TRect(0, 0, b, Control->GetHeight());
}

TRect TacSBWnd::Btn2Rect() const
{
    const Integer length = Length();
    const Integer start = std::max(length - SysBtnSize(), length / 2);
    return Vertical() ? TRect(0, start, Control->GetWidth(), length) : TRect(start, 0, length, Control->GetHeight());
}

// The bar runs from the control's edge to the centre of the thumb, so it lies under arrow 1 and
// half the thumb. Hit tests must therefore try the arrows and the thumb first.
TRect TacSBWnd::Bar1Rect() const
{
    const Integer c = PositionToCoord();
    return Vertical() ? TRect(0, 0, Control->GetWidth(), c) : TRect(0, 0, c, Control->GetHeight());
}

TRect TacSBWnd::Bar2Rect() const
{
    const Integer c = PositionToCoord();
    return Vertical() ? TRect(0, c, Control->GetWidth(), Length()) : TRect(c, 0, Length(), Control->GetHeight());
}

TRect TacSBWnd::SliderRect() const
{
    const Integer size = SliderSize();
    // With Min equal to Max the thumb starts where the first arrow ends; Vertical() acts as 0 or
    // 1, so one of the two products counts. A vertical bar at Max - PageSize puts the thumb flush
    // against arrow 2. Otherwise it is centred: centre 117 and size 20 give 107..127.
    Integer start;
    if (Control->GetMax() == Control->GetMin())
        start = Btn1Rect().Width() * !Vertical() + Btn1Rect().Height() * Vertical();
    else if (Vertical() && Control->GetMax() - Control->GetPageSize() == Control->GetPosition())
        start = Btn2Rect().top - size;
    else
        start = RoundEven(PositionToCoord() - size / 2.0);
    return Vertical() ? TRect(0, start, Control->GetWidth(), start + size)
                      : TRect(start, 0, start + size, Control->GetHeight());
}

// The stored rectangles go stale when the position, the scroll data or the control's size changes,
// so the mouse handlers call this before each hit test and WMPaint before laying out the parts.
void TacSBWnd::ComputeRects()
{
    FBtn1Rect = Btn1Rect();
    FBtn2Rect = Btn2Rect();
    FBar1Rect = Bar1Rect();
    FBar2Rect = Bar2Rect();
    FSliderRect = SliderRect();
}

// ---------------------------------------------------------------------------
// States and mouse.

void TacSBWnd::SetByIndex(int Index, Integer Value)
{
    // The order of the pointers is the Index numbering, and the switch below relies on it.
    Integer* states[5] = {&FBtn1State, &FBtn2State, &FBar1State, &FBar2State, &FSliderState};
    if (Index < 0 || Index > 4 || *states[Index] == Value)
        return;
    *states[Index] = Value;
    // Going back to 0 affects that part alone. The neighbours are adjusted when a part becomes hot
    // or pressed.
    if (Value != 1 && Value != 2)
        return;
    switch (Index) {
    // A hot or pressed arrow clears the other arrow (1 - Index) and the thumb, and makes both bars
    // hot.
    case 0:
    case 1:
        *states[1 - Index] = 0;
        FSliderState = 0;
        FBar1State = FBar2State = 1;
        break;
    // 5 - Index turns 2 into 3 and 3 into 2: the opposite bar becomes hot, even if it was pressed
    // before.
    case 2:
    case 3:
        FBtn1State = FBtn2State = FSliderState = 0;
        *states[5 - Index] = 1;
        break;
    default:
        FBtn1State = FBtn2State = 0;
        FBar1State = FBar2State = 1;
        break;
    }
}

void TacSBWnd::UpdateBar()
{
    if (Control)
        Control->Repaint();
}

void TacSBWnd::CMMouseEnter()
{
    if (!Enabled())
        return;
    // Making bar 1 hot makes bar 2 hot as well, so the second call has work to do just when bar 1
    // was hot already.
    SetByIndex(2, 1);
    SetByIndex(3, 1);
    UpdateBar();
}

void TacSBWnd::CMMouseLeave()
{
    if (!Enabled())
        return;
    SetByIndex(0, 0);
    SetByIndex(1, 0);
    // A thumb that is being dragged stays pressed, and the bars keep their states, while the
    // pointer is outside the control. The drag is ended by LMouseUp.
    if (FSliderState != 2) {
        SetByIndex(4, 0);
        SetByIndex(2, 0);
        SetByIndex(3, 0);
    }
    UpdateBar();
}

void TacSBWnd::LMouseDown(int X, int Y)
{
    if (!Enabled())
        return;
    ComputeRects();
    const POINT pt{X, Y};
    MouseOffset = 0;
    // The order of the tests matters: both bars reach under the arrows and the thumb, so they come
    // last, and bar 2 takes what is left.
    if (PtInRect(&FBtn1Rect, pt)) {
        ScrollCode = 0;
        SetByIndex(0, 2);
    } else if (PtInRect(&FBtn2Rect, pt)) {
        ScrollCode = 1;
        SetByIndex(1, 2);
    } else if (PtInRect(&FSliderRect, pt)) {
        ScrollCode = 5;
        if (FSliderState != 2) {
            // Remembers how far the grab point is from the current position, so the thumb does not
            // jump to the pointer. Grabbing at a coordinate that maps to 47 while the position is
            // 45 stores 2.
            MouseOffset = CoordToPosition(TPoint(X, Y)) - Control->GetPosition();
            SetByIndex(4, 2);
        }
    } else if (PtInRect(&FBar1Rect, pt)) {
        ScrollCode = 2;
        if (FBar1State != 2) {
            SetByIndex(2, 2);
            // SetByIndex has just made bar 2 hot; this puts the control's own hot state in its
            // place.
            FBar2State = BarIsHot();
        }
    } else {
        ScrollCode = 3;
        FBar1State = BarIsHot();
        SetByIndex(3, 2);
    }
    UpdateBar();
}

void TacSBWnd::LMouseUp(int X, int Y)
{
    if (!Enabled())
        return;
    ComputeRects();
    const POINT pt{X, Y};
    // A pressed thumb is released wherever the pointer is, since a drag may end far outside its
    // rectangle. It stays hot if the pointer is still over it and becomes normal if not.
    if (PtInRect(&FSliderRect, pt) || FSliderState == 2) {
        ScrollCode = 4;
        FBar1State = BarIsHot();
        FBar2State = FBar1State;
        if (FSliderState == 2)
            FSliderState = PtInRect(&FSliderRect, pt) ? 1 : 0;
    } else if (FBtn1State == 2 && PtInRect(&FBtn1Rect, pt))
        FBtn1State = 1;
    else if (FBtn2State == 2 && PtInRect(&FBtn2Rect, pt))
        FBtn2State = 1;
    else {
        // The button came up away from the pressed arrow, or a bar was the pressed part. Arrows go
        // back to normal, bars to the control's hot state.
        if (FBtn1State == 2)
            FBtn1State = 0;
        if (FBtn2State == 2)
            FBtn2State = 0;
        if (FBar1State == 2)
            FBar1State = BarIsHot();
        if (FBar2State == 2)
            FBar2State = BarIsHot();
    }
    ScrollCode = 8;
    UpdateBar();
}

// The system sends a hit test as the pointer moves, so this serves as the mouse-move handler: it
// sets the hot states and carries the drag. It leaves the result alone, and acWndProc passes the
// message on for the answer.
void TacSBWnd::WMNCHitTest(TMessage& Message)
{
    if (!Enabled())
        return;
    // The point arrives in screen coordinates, which are negative on monitors left of or above the
    // primary one, so they are read as signed values.
    POINT pt{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
    ScreenToClient(CtrlHandle, &pt);
    ComputeRects();
    if (PtInRect(&FSliderRect, pt) || FSliderState == 2) {
        if (FSliderState == 2) {
            // Taking off the offset from LMouseDown keeps the grabbed spot under the pointer: with
            // an offset of 2, a point that maps to 57 sets position 55. An unchanged position is
            // not set again.
            const Integer position = CoordToPosition(TPoint(pt.x, pt.y)) - MouseOffset;
            if (position != Control->GetPosition())
                Control->SetPosition(position);
        } else
            SetByIndex(4, 1);
    } else if (PtInRect(&FBtn1Rect, pt) && FBtn1State != 2)
        SetByIndex(0, 1);
    else if (PtInRect(&FBtn2Rect, pt) && FBtn2State != 2)
        SetByIndex(1, 1);
    else {
        SetByIndex(4, 0);
        SetByIndex(0, 0);
        SetByIndex(1, 0);
    }
    UpdateBar();
}

// ---------------------------------------------------------------------------
// Painting.

void TacSBWnd::WMPaint(TMessage& Message)
{
    if (!Control)
        return;
    // This object has to live through the whole method even though its DC is not used: it
    // validates the window, which would otherwise be asked to paint again and again.
    const TPaintDC paint(CtrlHandle);
    // WParam carries a DC when acWndProc turns WM_PRINT into WM_PAINT; the picture then goes there
    // instead of to the window.
    const TGivenOrWindowDC target(reinterpret_cast<HDC>(Message.WParam), CtrlHandle);
    const HDC dc = target.Get();
    const TSavedDC saved(dc);
    TsSkinManager* manager = SkinData->GetSkinManager();
    // While the control is loading, being destroyed or updating, nothing is drawn, but the paint
    // above has still been taken.
    if (manager && IsControlReady(Control) && !HasState(Control, csLoading) && !HasState(Control, csDestroying) &&
        !SkinData->GetUpdating()) {
        const int width = Control->GetWidth(), height = Control->GetHeight();
        const TacConstElementData* scrolls = manager->ConstData.Scrolls;
        // A control as wide as it is high gets one flat colour and no parts. acWndProc makes the
        // same comparison before it takes SBM_SETSCROLLINFO over.
        if (width == height) {
            TColor color = manager->IsValidSkinIndex(scrolls[asLeft].SkinIndex)
                               ? manager->gd[scrolls[asLeft].SkinIndex].Props[0].Color
                               : manager->GetGlobalColor();
            TBrushHandle brush(CreateSolidBrush(ColorToRGB(color)));
            RECT all{0, 0, width, height};
            FillRect(dc, &all, brush.Get());
        } else {
            ComputeRects();
            SkinData->EnsureCacheBmp();
            TBitmap* cache = SkinData->FCacheBmp;
            cache->SetPixelFormat(pf32bit);
            cache->SetSize(width, height);
            const bool enabled = Enabled();
            TOwned<TBitmap> disabledCopy;
            // In this block target is a bitmap and hides the DC holder of the same name; the final
            // copy goes through dc.
            TBitmap* target = cache;
            // A disabled bar is finished on a second bitmap, so the arrows and the disabled effect
            // do not get into the cache, which then holds just the bars.
            if (!enabled) {
                disabledCopy.reset(MakeBitmap32Like(cache));
                target = disabledCopy.get();
            }
            TacBGRequest request;
            if (Control->GetParent())
                GetControlBGInfo(request, Control->GetParent(), false);
            const TCacheInfo parentInfo = BGInfoToCacheInfo(request);
            const bool vertical = Vertical();
            auto paintBar = [&](TacSide side, const TRect& r, Integer state, const TPoint& offset) {
                const TacConstElementData& e = scrolls[side];
                // An empty rectangle or a missing section paints nothing. Hot and pressed bars
                // share the second background image; normal ones use the first.
                if (r.IsEmpty() || !manager->IsValidSkinIndex(e.SkinIndex))
                    return;
                PaintSkinItemWithBorderImage(e.SkinIndex, e.MaskIndex, e.BGIndex[state > 0 ? 1 : 0], parentInfo, state,
                                             r, offset, cache, manager);
            };
            const TPoint origin(Control->GetLeft(), Control->GetTop());
            // The control's hot state lifts a normal bar, so state 0 with a hot control paints as
            // 1; a disabled bar is painted as 0. Bar 1 starts at the control's corner and needs no
            // extra offset, unlike bar 2.
            paintBar(vertical ? asTop : asLeft, FBar1Rect, enabled ? std::max(FBar1State, BarIsHot()) : 0, origin);
            paintBar(vertical ? asBottom : asRight, FBar2Rect, enabled ? std::max(FBar2State, BarIsHot()) : 0,
                     TPoint(origin.x + FBar2Rect.left, origin.y + FBar2Rect.top));
            if (target != cache)
                BitBlt(target->GetCanvas()->GetHandle(), 0, 0, width, height, cache->GetCanvas()->GetHandle(), 0, 0,
                       SRCCOPY);
            CI = TCacheInfo();
            CI.Bmp = target;
            CI.Ready = target != nullptr;
            PaintScrollArrow(FBtn1Rect, FBtn1State, target, vertical ? asTop : asLeft, SkinData);
            PaintScrollArrow(FBtn2Rect, FBtn2State, target, vertical ? asBottom : asRight, SkinData);
            if (enabled) {
                // The thumb is left out when it does not fit between the arrows: length 48 with
                // arrows of 17 leaves 14, less than the smallest thumb of 16.
                const Integer room = Length() - (vertical ? FBtn1Rect.Height() + FBtn2Rect.Height()
                                                          : FBtn1Rect.Width() + FBtn2Rect.Width());
                if ((vertical ? FSliderRect.Height() : FSliderRect.Width()) <= room)
                    PaintScrollThumb(FSliderRect, FSliderState, target, vertical, manager);
            } else {
                TCacheInfo under = parentInfo;
                under.X += Control->GetLeft();
                under.Y += Control->GetTop();
                ApplyControlBitmapEffects(target, 1, Control, under, TPoint(Control->GetLeft(), Control->GetTop()));
            }
            BitBlt(dc, 0, 0, width, height, target->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
        }
    }
}

// ---------------------------------------------------------------------------
// Messages.

void TacSBWnd::CallBase(TMessage& Message)
{
    Message.Result = CallPrevWndProc(CtrlHandle, Message.Msg, Message.LParam, Message.WParam);
}

// Lets the native bar handle the message with redraw turned off, so it cannot draw over the skin,
// then paints once and restores the caller's redraw locks. FRepainting keeps this method's own
// WM_SETREDRAW messages out of FLockCount.
void TacSBWnd::LockedRepaint(TMessage& Message)
{
    const Integer before = FLockCount;
    FRepainting = true;
    ProcessMessage(WM_SETREDRAW, 0, 0);
    // Off during the base call, so that a lock or unlock sent by someone else meanwhile is
    // counted.
    FRepainting = false;
    CallBase(Message);
    FRepainting = true;
    // The body runs at least once, to undo the lock set above: a count of 0 sends one unlock, a
    // count of 2 sends two.
    do
        SendMessageW(CtrlHandle, WM_SETREDRAW, 1, 0);
    while (FLockCount > 0 && --FLockCount > 0);
    // This also clears a count below zero, which an unlock without an earlier lock leaves behind.
    FLockCount = 0;
    InvalidateRect(CtrlHandle, nullptr, TRUE);
    RedrawWindow(CtrlHandle, nullptr, nullptr, 0x545);
    // The caller's redraw lock is put back as it was.
    while (FLockCount < before) {
        SendMessageW(CtrlHandle, WM_SETREDRAW, 0, 0);
        ++FLockCount;
    }
    FRepainting = false;
}

void TacSBWnd::SetScrollInfoFrom(TMessage& Message)
{
    // The platform's own message: it refuses to post it and carries the
    // record when another thread or program sends it.
    auto* info = reinterpret_cast<SCROLLINFO*>(Message.LParam);
    if (!info) {
        CallBase(Message);
        return;
    }
    // Fields outside the mask may hold anything, so each one is taken just when its flag is set.
    if (info->fMask & SIF_PAGE)
        FSI.nPage = info->nPage;
    if (info->fMask & SIF_POS)
        FSI.nPos = info->nPos;
    bool rangeChanged = false;
    if ((info->fMask & SIF_RANGE) && (info->nMin != FSI.nMin || info->nMax != FSI.nMax)) {
        rangeChanged = true;
        // A reversed range becomes 0..0. That still counts as one position, so SliderSize does not
        // divide by zero.
        if (info->nMax < info->nMin)
            FSI.nMin = FSI.nMax = 0;
        else {
            FSI.nMin = info->nMin;
            FSI.nMax = info->nMax;
        }
    }
    // The page is limited first because the last position depends on it: with 0..99 and a page of
    // 10 the position ends at 90, so 95 becomes 90. With a page of 0 it may reach 99.
    const Integer range = FSI.nMax - FSI.nMin + 1;
    FSI.nPage = static_cast<UINT>(std::clamp<Integer>(static_cast<Integer>(FSI.nPage), 0, std::max<Integer>(range, 0)));
    FSI.nPos = std::clamp<Integer>(FSI.nPos, FSI.nMin,
                                   std::max<Integer>(FSI.nMin, FSI.nMax - std::max<Integer>(static_cast<Integer>(FSI.nPage) - 1, 0)));
    // The thumb is drawn where the position is, in a drag too: the native
    // bar tracks the pointer without hit tests, and the position the owner
    // sets from its track messages is all that can move the thumb.
    FCurrPos = FSI.nPos;
    // A new range with a position from outside: the control's own properties
    // follow (its page first lowered into the new range). Their own updates
    // come back here and leave the data as it is now.
    if (rangeChanged && (info->fMask & SIF_POS) && Control && !FSyncing) {
        const SCROLLINFO wanted = FSI;
        FSyncing = true;
        // The flag is cleared on leaving the block by whatever way, an exception from one of the
        // setters included.
        const TScopeExit done([this] { FSyncing = false; });
        // For example, a page of 50 is lowered to 10 when the new range is 0..9.
        const int page = std::min<int>(Control->GetPageSize(), wanted.nMax - wanted.nMin + 1);
        if (page < Control->GetPageSize())
            Control->SetPageSize(page);
        Control->SetParams(wanted.nPos, wanted.nMin, wanted.nMax);
        // A differing page is set after SetParams, when the control already has the range it must
        // fit into.
        if (Control->GetPageSize() != static_cast<int>(wanted.nPage) &&
            static_cast<int>(wanted.nPage) <= wanted.nMax - wanted.nMin + 1)
            Control->SetPageSize(static_cast<int>(wanted.nPage));
        FSI = wanted;
        FCurrPos = FSI.nPos;
    }
    if (!Control || !Control->GetVisible())
        CallBase(Message);
    else
        LockedRepaint(Message);
}

void TacSBWnd::acWndProc(TMessage& Message)
{
    if (!Control || HasState(Control, csDestroying) || !SkinData) {
        TacMainWnd::acWndProc(Message);
        return;
    }
    if (Message.Msg == SkinCommandMessage) {
        const LPARAM ownManager = reinterpret_cast<LPARAM>(SkinManager);
        switch (Message.WParamHi()) {
        case SKC_SKIN_LOADED:
        case SKC_SKIN_REMOVED:
            // LParam names the manager the command is about. A command for another manager leaves
            // the switch and gets the general treatment below.
            if (Message.LParam == ownManager) {
                HandleSkinCommand(Message, SkinData, CtrlHandle);
                return;
            }
            break;
        case SKC_REPAINT_SKIN:
            if (Message.LParam == ownManager) {
                HandleSkinCommand(Message, SkinData, CtrlHandle);
                SkinData->BGChanged = true;
                return;
            }
            break;
        case SKC_UPDATE_FINISHED:
            // Redraws just when an update was in progress and CheckUpdating now reports that it is
            // over.
            if (SkinData->FUpdating && !SkinData->CheckUpdating(true)) {
                RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
                RefreshChildControls(Control);
            }
            return;
        case SKC_QUERY_HANDLED:
            Message.Result = 1;
            return;
        case SKC_REPAINT:
            Control->Repaint();
            break;
        case SKC_QUERY_APPLICATION:
            Message.Result = reinterpret_cast<LRESULT>(Application);
            return;
        default:
            break;
        }
        if (!HandleSkinMessage(Message, SkinData, CtrlHandle))
            CallBase(Message);
        return;
    }
    const bool visible = Control->GetVisible();
    switch (Message.Msg) {
    // Counts the redraw locks of others: WParam 0 adds one, another value takes one off.
    // LockedRepaint and the button handling use the count to lift the locks.
    case WM_SETREDRAW:
        if (!FRepainting)
            FLockCount += Message.WParam == 0 ? 1 : -1;
        break;
    case WM_PAINT:
        WMPaint(Message);
        return;
    case WM_NCHITTEST:
        WMNCHitTest(Message);
        break;
    case WM_NCPAINT:
        return;
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
        LMouseDown(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
        if (visible) {
            FRepainting = true;
            // Pending locks are lifted before the native bar starts tracking, because the thumb
            // has to be repainted while the button is held.
            while (FLockCount > 0) {
                SendMessageW(CtrlHandle, WM_SETREDRAW, 1, 0);
                --FLockCount;
            }
            FRepainting = false;
            // Turning redraw off clears WS_VISIBLE in the default window procedure, so the bit is
            // set again before the native code sees the press.
            SetWindowLongPtrW(CtrlHandle, GWL_STYLE, GetWindowLongPtrW(CtrlHandle, GWL_STYLE) | WS_VISIBLE);
            CallBase(Message);
            InvalidateRect(CtrlHandle, nullptr, TRUE);
            RedrawWindow(CtrlHandle, nullptr, nullptr, 0x545);
        } else
            CallBase(Message);
        return;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
        LMouseUp(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
        break;
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDBLCLK: {
        if (visible) {
            ProcessMessage(WM_SETREDRAW, 0, 0);
            CallBase(Message);
            ProcessMessage(WM_SETREDRAW, 1, 0);
        } else
            CallBase(Message);
        // The pointer is read anew because the base call may have taken time. Running down and up
        // together leaves no part pressed.
        POINT pt{};
        GetCursorPos(&pt);
        ScreenToClient(CtrlHandle, &pt);
        LMouseDown(pt.x, pt.y);
        LMouseUp(pt.x, pt.y);
        return;
    }
    case SBM_SETSCROLLINFO:
        if (Control->GetWidth() != Control->GetHeight()) {
            SetScrollInfoFrom(Message);
            return;
        }
        break;
    // Losing the capture ends a press even if no button-up message comes. LParam holds a window
    // handle here, so the point is taken from the cursor.
    case WM_CAPTURECHANGED: {
        POINT pt{};
        GetCursorPos(&pt);
        ScreenToClient(CtrlHandle, &pt);
        LMouseUp(pt.x, pt.y);
        break;
    }
    case WM_PRINT:
        if (DefaultManager && DefaultManager->GetActive()) {
            // WMPaint finds the printing DC in WParam and draws into it.
            SendMessageW(CtrlHandle, WM_PAINT, Message.WParam, Message.LParam);
            Control->Perform(WM_NCPAINT, Message.WParam, Message.LParam);
            return;
        }
        break;
    case CM_ENABLEDCHANGED:
        // The base goes first, so the repaint that follows is made after the control has dealt
        // with its new state.
        CallBase(Message);
        SkinData->Invalidate(false);
        return;
    case CM_MOUSEENTER:
        CMMouseEnter();
        return;
    case CM_MOUSELEAVE:
        CMMouseLeave();
        return;
    case CM_CHANGED:
        if (visible)
            LockedRepaint(Message);
        else
            CallBase(Message);
        return;
    case CN_BASE + WM_CTLCOLORSCROLLBAR:
        // The native scroll bar paints nothing.
        ExcludeClipRect(reinterpret_cast<HDC>(Message.WParam), 0, 0, Control->GetWidth(), Control->GetHeight());
        return;
    default:
        if (!HandleSkinMessage(Message, SkinData, CtrlHandle))
            CallBase(Message);
        return;
    }
    if (!HandleSkinMessage(Message, SkinData, CtrlHandle))
        CallBase(Message);
}
