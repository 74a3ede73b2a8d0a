// The grid's scroll bars beyond the inherited ones: flat bars through the
// common controls, thumbs in proportion to what shows, the slim scrollers
// of ssMetro, the scroll bar control over an in-cell scroll bar, and the
// two timed scrolls: on after a flick, and near the edges while something
// is dragged over the grid.
//
// The flat-bar entry points are looked up each time through the platform
// probe; a missing one leaves normal bars. The drag-scroll timer is the
// grid's own, so that a grid freed mid-drag takes it along.
#include "AdvGrid.h"
#include "PlatformProbe.h"
#include "ProcBinding.h"
#include <algorithm>
#include <cmath>
#include <commctrl.h>

namespace {

using InitFlatFn = BOOL(WINAPI*)(HWND);
using UninitFlatFn = HRESULT(WINAPI*)(HWND);
using SetPropFn = BOOL(WINAPI*)(HWND, UINT, INT_PTR, BOOL);
using ShowBarFn = BOOL(WINAPI*)(HWND, int, BOOL);
using SetInfoFn = int(WINAPI*)(HWND, int, LPSCROLLINFO, BOOL);

// Returns null when the probe has no lookup or the lookup finds no such name, so each caller tests
// the result before calling through it.
template <class F>
F FlatEntry(const char* Name)
{
    auto lookup = PlatformProbe().ComCtlEntry;
    FARPROC proc = lookup ? lookup(Name) : nullptr;
    return reinterpret_cast<F>(reinterpret_cast<void*>(proc));
}

// True when the scroll style includes the bar asked for; ssNone has neither.
bool HasBar(TScrollStyle Bars, bool Vertical)
{
    return Bars == ssBoth || Bars == (Vertical ? ssVertical : ssHorizontal);
}

constexpr int MetroThickness = 6;

} // namespace

// --- settings ------------------------------------------------------------------------------------

void TAdvStringGrid::SetScrollType(TScrollType Value)
{
    // An unchanged type must stop here: setting ssFlat again would otherwise initialize the flat
    // bars a second time.
    if (Value == FScrollType)
        return;
    FScrollType = Value;
    if (Value == ssFlat || Value == ssEncarta) {
        FlatInit();
        FlatApplyAll();
    } else {
        FlatDone();
    }
    // The slim scrollers stand in for the window's own bars: making them turns those bars off, and
    // freeing them turns both on. Without a window handle neither step is taken. A live
    // FVScrollControl or FHScrollControl is the sign that ssMetro was in effect before.
    if (HandleAllocated()) {
        if (Value == ssMetro) {
            MetroControls(true);
            SetScrollBars(ssNone);
        } else if (FVScrollControl || FHScrollControl) {
            MetroControls(false);
            SetScrollBars(ssBoth);
        }
    }
    FlatApplyStyle();
}

void TAdvStringGrid::SetScrollColor(TColor Value)
{
    FScrollColor = Value;
    FlatApplyColor();
}

void TAdvStringGrid::SetScrollWidth(int Value)
{
    FScrollWidth = Value;
    FlatApplyWidth();
}

void TAdvStringGrid::SetScrollProportional(bool Value)
{
    FScrollProportional = Value;
    if (Value) {
        UpdateVertScrollProportion();
        UpdateHorzScrollProportion();
    } else if (FIsFlatSB && FScrollType == ssNormal && HandleAllocated()) {
        FlatDone();
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        // With SIF_PAGE alone, range and position stay as they are; a page of 0 gives the thumb
        // its fixed standard size.
        si.fMask = SIF_PAGE;
        SetScrollInfo(GetHandle(), SB_VERT, &si, TRUE);
        SetScrollInfo(GetHandle(), SB_HORZ, &si, TRUE);
    }
}

// --- flat bars -------------------------------------------------------------------------------------

void TAdvStringGrid::FlatInit()
{
    if (!HandleAllocated())
        return;
    auto init = FlatEntry<InitFlatFn>("InitializeFlatSB");
    // The flag records that the entry point was found. Every later flat-bar call here tests it, so
    // a missing entry point turns them all into no-ops.
    FIsFlatSB = init != nullptr;
    if (init)
        init(GetHandle());
}

void TAdvStringGrid::FlatDone()
{
    // Cleared before the handle test, so that the flag is off even when there is no window to
    // restore.
    FIsFlatSB = false;
    if (!HandleAllocated())
        return;
    if (auto done = FlatEntry<UninitFlatFn>("UninitializeFlatSB"))
        done(GetHandle());
}

// The one gate for the style, color and width setters: they may be called at any time, and a value
// set before the flat bars exist stays in its field until FlatApplyAll hands it over.
void TAdvStringGrid::FlatSetProp(UINT Index, INT_PTR Value)
{
    if (!FIsFlatSB || !HandleAllocated())
        return;
    if (auto setProp = FlatEntry<SetPropFn>("FlatSB_SetScrollProp"))
        setProp(GetHandle(), Index, Value, TRUE);
}

void TAdvStringGrid::FlatApplyStyle()
{
    // -1 stands for a type with no flat-bar mode; ssMetro keeps it and leaves the properties
    // alone.
    int mode = -1;
    switch (FScrollType) {
    case ssNormal: mode = FSB_REGULAR_MODE; break;
    case ssFlat: mode = FSB_FLAT_MODE; break;
    case ssEncarta: mode = FSB_ENCARTA_MODE; break;
    case ssMetro: break;
    }
    if (mode < 0)
        return;
    FlatSetProp(WSB_PROP_VSTYLE, mode);
    FlatSetProp(WSB_PROP_HSTYLE, mode);
}

void TAdvStringGrid::FlatApplyColor()
{
    // clNone means no color of its own: the bar keeps the background it has. Other values go
    // through ColorToRGB, because a TColor may name a system color while the bar needs a plain RGB
    // value.
    if (FScrollColor == clNone)
        return;
    FlatSetProp(WSB_PROP_VBKGCOLOR, static_cast<INT_PTR>(ColorToRGB(FScrollColor)));
    FlatSetProp(WSB_PROP_HBKGCOLOR, static_cast<INT_PTR>(ColorToRGB(FScrollColor)));
}

void TAdvStringGrid::FlatApplyWidth()
{
    // One setting serves both bars: it is the width of the vertical bar and the height of the
    // horizontal one.
    FlatSetProp(WSB_PROP_CXVSCROLL, FScrollWidth);
    FlatSetProp(WSB_PROP_CYHSCROLL, FScrollWidth);
}

// Run after FlatInit, since each call below does nothing until FIsFlatSB is set. A bar shows only
// where something is scrolled out of sight: 10 visible and 1 fixed of 50 rows shows the vertical
// one, 49 visible and 1 fixed hides it. The scroll information is copied only for a bar that
// shows.
void TAdvStringGrid::FlatApplyAll()
{
    FlatApplyStyle();
    FlatApplyColor();
    FlatApplyWidth();
    const bool rowsHidden = GetVisibleRowCount() + GetFixedRows() < GetRowCount();
    ShowFlatScrollBar(SB_VERT, rowsHidden);
    if (rowsHidden)
        UpdateFlatVertScrollInfo();
    const bool colsHidden = GetVisibleColCount() + GetFixedCols() < GetColCount();
    ShowFlatScrollBar(SB_HORZ, colsHidden);
    if (colsHidden)
        UpdateFlatHorzScrollInfo();
}

void TAdvStringGrid::ShowFlatScrollBar(int Bar, bool Show)
{
    // A bar that the grid's scroll style leaves out is neither shown nor hidden here.
    if (!FIsFlatSB || !HandleAllocated() || !HasBar(GetScrollBars(), Bar == SB_VERT))
        return;
    if (auto show = FlatEntry<ShowBarFn>("FlatSB_ShowScrollBar"))
        show(GetHandle(), Bar, Show);
}

namespace {

// The window's own scroll information handed to its flat bar.
void CopyScrollInfoToFlatBar(HWND Window, int Bar)
{
    SCROLLINFO si{};
    // GetScrollInfo and its flat counterpart check the size, so it must be set before either call.
    // The same structure then serves as output of the first and input of the second.
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(Window, Bar, &si);
    if (auto setInfo = FlatEntry<SetInfoFn>("FlatSB_SetScrollInfo"))
        setInfo(Window, Bar, &si, TRUE);
}

} // namespace

// Needed after each change to the window's own bar, because the flat bar is given its range, page
// and position separately.
void TAdvStringGrid::UpdateFlatVertScrollInfo()
{
    if (FIsFlatSB && HandleAllocated() && HasBar(GetScrollBars(), true))
        CopyScrollInfoToFlatBar(GetHandle(), SB_VERT);
}

void TAdvStringGrid::UpdateFlatHorzScrollInfo()
{
    if (FIsFlatSB && HandleAllocated() && HasBar(GetScrollBars(), false))
        CopyScrollInfoToFlatBar(GetHandle(), SB_HORZ);
}

// --- proportional thumbs ---------------------------------------------------------------------------
//
// The inherited bars run over 0 .. 127; a page of nMax - 126 keeps that
// range of positions while the thumb takes the share of the rows that show.

void TAdvStringGrid::UpdateVertScrollProportion()
{
    // Under ssMetro the window's own bars are off, so there is no thumb to size; FScrollLock holds
    // back the update as well.
    if (LoadingNow() || DesignTime() || !FScrollProportional || FScrollType == ssMetro ||
        !HasBar(GetScrollBars(), true) || FScrollLock || !HandleAllocated())
        return;
    if (GetVisibleRowCount() + GetFixedRows() >= GetRowCount())
        return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    // Range, page and position are worked out anew below; the minimum is kept as read.
    GetScrollInfo(GetHandle(), SB_VERT, &si);
    const int lw = GetGridLineWidth();
    int H = GetHeight();
    // With columns out of sight a horizontal bar takes its height from the room for rows.
    if (GetVisibleColCount() + GetFixedCols() < GetColCount())
        H -= GetSystemMetrics(SM_CYHSCROLL);
    // F sums the fixed rows, T the scrollable ones and A those scrolled off above the top row,
    // each with its grid lines. The loop visits every row, so the cost grows with the row count.
    int F = lw, T = lw, A = lw;
    for (int r = 0; r < GetRowCount(); ++r) {
        const int extent = lw + GetRowHeights(r);
        if (r < GetFixedRows()) {
            F += extent;
        } else {
            T += extent;
            if (r < GetTopRow())
                A += extent;
        }
    }
    if (T == 0)
        return;
    // The share of the scrollable rows that fits below the fixed ones. From about 1 upward there
    // is nothing to scroll, and 1 - e below would be zero or negative.
    const float e = static_cast<float>(H - F) / static_cast<float>(T);
    if (e >= 0.9999f)
        return;
    // With e = 0.25, nMax is trunc(127.25 / 0.75) = 169 and the page 169 - 126 = 43. The thumb
    // takes 43 of 170 units, about a quarter, and the last position it can reach is 169 - 43 + 1 =
    // 127.
    si.nMax = static_cast<int>(std::trunc((e + 127) / (1 - e)));
    si.nPage = static_cast<UINT>(std::max(0, si.nMax - 126));
    // Scales the height scrolled off to 128 steps: A = 280, T = 800 and H = 240 give 280 / 560 *
    // 128 = 64. When H reaches T the divisor would be zero or negative, so the thumb goes to the
    // end instead.
    si.nPos = H < T ? static_cast<int>(std::trunc(A / static_cast<double>(T - H) * 128)) : 127;
    si.fMask = SIF_ALL;
    SetScrollInfo(GetHandle(), SB_VERT, &si, TRUE);
    UpdateFlatVertScrollInfo();
}

// The counterpart of UpdateVertScrollProportion for columns. The search panel is placed ahead of
// all the checks, so this also happens when proportional thumbs are off or every column fits.
void TAdvStringGrid::UpdateHorzScrollProportion()
{
    // The horizontal bar may come or go with the thumb: the search bar keeps
    // to the client's bottom edge.
    if (FSearchFooter->GetVisible() && FSearchPanel && FSearchPanel->GetVisible() && HandleAllocated())
        FSearchPanel->SetTop(GetClientHeight() - 32);
    if (LoadingNow() || DesignTime() || !FScrollProportional || FScrollType == ssMetro ||
        !HasBar(GetScrollBars(), false) || FScrollLock || !HandleAllocated())
        return;
    if (GetVisibleColCount() + GetFixedCols() >= GetColCount())
        return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(GetHandle(), SB_HORZ, &si);
    const int lw = GetGridLineWidth();
    int W = GetWidth();
    // Rows out of sight mean a vertical bar, which takes its width from the room for columns.
    if (GetVisibleRowCount() + GetFixedRows() < GetRowCount())
        W -= GetSystemMetrics(SM_CXVSCROLL);
    int F = lw, T = lw, A = lw;
    for (int c = 0; c < GetColCount(); ++c) {
        const int extent = lw + GetColWidths(c);
        if (c < GetFixedCols()) {
            F += extent;
        } else {
            T += extent;
            if (c < GetLeftCol())
                A += extent;
        }
    }
    // Leaves the bar alone when fixed and scrollable columns together are narrower than the room.
    if (T == 0 || F + T < W)
        return;
    const float e = static_cast<float>(W - F) / static_cast<float>(T);
    if (e >= 0.99999f)
        return;
    si.nMax = static_cast<int>(std::trunc((e + 127) / (1 - e)));
    si.nPage = static_cast<UINT>(std::max(0, si.nMax - 126));
    // When W reaches T the position read from the bar is kept, as there is no positive distance to
    // divide by.
    if (W < T)
        si.nPos = static_cast<int>(std::trunc(A / static_cast<double>(T - W) * 128));
    // The page grows steeply as the share nears 1: e = 0.97 gives nMax 4265 and a page of 4139.
    // From 4000 on the bar keeps its present settings.
    if (si.nPage >= 4000)
        return;
    si.fMask = SIF_ALL;
    SetScrollInfo(GetHandle(), SB_HORZ, &si, TRUE);
    UpdateFlatHorzScrollInfo();
}

// --- the slim scrollers ------------------------------------------------------------------------------

void TAdvStringGrid::MetroControls(bool Make)
{
    // Clearing each pointer after Free lets this run twice without harm and tells ScrollBarMessage
    // that there is nothing to repaint.
    if (!Make) {
        for (TScrollControl** control : {&FVScrollControl, &FHScrollControl}) {
            if (*control)
                (*control)->Free();
            *control = nullptr;
        }
        return;
    }
    // The two scrollers are made and freed as a pair, so the vertical one answers for both.
    if (FVScrollControl)
        return;
    FVScrollControl = New<TScrollControl>(this);
    FVScrollControl->SetDirection(sdVertical);
    FVScrollControl->SetWidth(MetroThickness);
    FVScrollControl->SetAlign(alRight);
    FHScrollControl = New<TScrollControl>(this);
    FHScrollControl->SetDirection(sdHorizontal);
    FHScrollControl->SetHeight(MetroThickness);
    FHScrollControl->SetAlign(alBottom);
    for (TScrollControl* control : {FVScrollControl, FHScrollControl}) {
        control->SetDoubleBuffered(true);
        control->SetParent(this);
        control->SetVisible(true);
    }
}

// --- scroll messages ---------------------------------------------------------------------------------

void TAdvStringGrid::DoScrollCell(int ACol, int ARow, int Position, int Min, int Max)
{
    if (OnScrollCell)
        OnScrollCell(this, ACol, ARow, Position, Min, Max);
}

// Returns true when the message came from the in-cell scroll bar, which ends ScrollBarMessage
// there; the grid itself must not scroll then. A control's message carries its window handle in
// LParam, and the window's own bars send 0.
bool TAdvStringGrid::CellScrollBarMessage(TMessage& Message)
{
    if (!FScrollBar || !FScrollBar->HandleAllocated() ||
        reinterpret_cast<HWND>(Message.LParam) != FScrollBar->GetHandle())
        return false;
    const int code = LOWORD(Message.WParam);
    const int before = FScrollBar->GetPosition();
    int pos = before;
    switch (code) {
    // Lines move by 10 and pages by 100, held to the bar's range: from 95 with a maximum of 100, a
    // line down gives 100, not 105.
    case SB_LINEUP: pos = std::max(FScrollBar->GetMin(), pos - 10); break;
    case SB_PAGEUP: pos = std::max(FScrollBar->GetMin(), pos - 100); break;
    case SB_LINEDOWN: pos = std::min(FScrollBar->GetMax(), pos + 10); break;
    case SB_PAGEDOWN: pos = std::min(FScrollBar->GetMax(), pos + 100); break;
    case SB_THUMBTRACK: pos = static_cast<short>(HIWORD(Message.WParam)); break;
    default: break;
    }
    // Without a change nothing is stored, repainted or reported, so repeated clicks at an end
    // raise no event.
    if (pos != before) {
        FScrollBar->SetPosition(pos);
        Message.Result = 1;
        // A negative column or row means the bar belongs to no cell. The position is read back
        // from the control, so the cell and the event get what the control holds.
        if (FScrollCol >= 0 && FScrollRow >= 0) {
            SetScrollPosition(FScrollCol, FScrollRow, FScrollBar->GetPosition());
            RepaintCell(FScrollCol, FScrollRow);
            DoScrollCell(FScrollCol, FScrollRow, FScrollBar->GetPosition(), FScrollBar->GetMin(),
                         FScrollBar->GetMax());
        }
    }
    return true;
}

// The order matters: the in-cell bar gets its chance first, hints and scrolling along see the
// unchanged message, the thumb position is corrected, and only then does the inherited handling
// scroll. The bars are brought up to date last, from the state that leaves.
void TAdvStringGrid::ScrollBarMessage(TMessage& Message)
{
    const bool vertical = Message.Msg == WM_VSCROLL;
    if (DesignTime()) {
        TBaseGrid::WndProc(Message);
        return;
    }
    if (vertical && CellScrollBarMessage(Message))
        return;
    ScrollHintAndSynch(Message);
    const int code = LOWORD(Message.WParam);
    // The in-place editor is hidden before the cells move under it.
    if (FNavigation->GetAlwaysEdit() && GetEditorMode())
        HideInplaceEdit();
    if (FIsFlatSB && code == SB_THUMBPOSITION) {
        // The flat bar reports its thumb over the room it leaves; spread
        // that over the whole 0 .. 127 again. A grid without columns
        // (rows) has no share to spread.
        const int count = vertical ? GetRowCount() : GetColCount();
        const int visible = vertical ? GetVisibleRowCount() : GetVisibleColCount();
        if (count > 0) {
            // v is the thumb's share of the 128 steps: 20 visible of 80 rows gives 32, which
            // leaves 96 steps of travel. Position 96 then becomes 96 * 127 / 96 = 127. At 128 or
            // more there is no travel left to divide by, and the message stays as it came.
            const int v = static_cast<int>(std::lround(visible * 128.0 / count));
            if (v != 128 && v < 128) {
                const int pos = static_cast<short>(HIWORD(Message.WParam));
                const int spread = static_cast<int>(std::lround(pos * 127.0 / (128 - v)));
                // The inherited handler reads the position from WParam, so the corrected one is
                // packed back in with the same scroll code.
                Message.WParam = MAKEWPARAM(code, static_cast<WORD>(std::clamp(spread, 0, 127)));
            }
        }
    }
    TBaseGrid::WndProc(Message);
    UpdateFlatHorzScrollInfo();
    UpdateFlatVertScrollInfo();
    // Only the bar along the scrolled direction has a new position, so only its thumb is worked
    // out again.
    if (vertical)
        UpdateVertScrollProportion();
    else
        UpdateHorzScrollProportion();
    if (FFloatingFooter->GetVisible() && FFooterPanel)
        FFooterPanel->Invalidate();
    // Both pointers are null unless the slim scrollers have been made.
    for (TScrollControl* control : {FVScrollControl, FHScrollControl})
        if (control)
            control->Invalidate();
}

// --- flick scrolling --------------------------------------------------------------------------------

void TAdvStringGrid::StartFlickScroll(bool Vertical, int Delta, int Steps)
{
    // Made once and used again for every later flick. It starts disabled so that it cannot fire
    // before the values below are set.
    if (!FScrollTimer) {
        FScrollTimer = New<TTimer>(this);
        FScrollTimer->SetEnabled(false);
        FScrollTimer->OnTimer = [this](TObject*) { TouchScrollTimerStep(); };
    }
    // A flick during another one replaces its direction, distance and remaining steps. A delta of
    // 2 with 30 steps moves at most 60 rows; a count of 0 or less leaves the timer off.
    FScrollVert = Vertical;
    FScrollDelta = Delta;
    FScrollSteps = Steps;
    FScrollEnd = true;
    FScrollTimer->SetInterval(10);
    FScrollTimer->SetEnabled(Steps > 0);
}

// One tick of the flick. The target is held between the first scrollable row and the last full
// page: 100 rows with 20 visible stop at 80. Steps still count down at an edge, so the timer ends
// after the given number of ticks either way.
void TAdvStringGrid::TouchScrollTimerStep()
{
    if (FScrollVert)
        SetTopRow(std::clamp(GetTopRow() + FScrollDelta, GetFixedRows(),
                             std::max(GetFixedRows(), GetRowCount() - GetVisibleRowCount())));
    else
        SetLeftCol(std::clamp(GetLeftCol() + FScrollDelta, GetFixedCols(),
                              std::max(GetFixedCols(), GetColCount() - GetVisibleColCount())));
    --FScrollSteps;
    FScrollEnd = false;
    FScrollTimer->SetEnabled(FScrollSteps > 0);
}

// --- scrolling while something is dragged over the grid ---------------------------------------------

void TAdvStringGrid::StopDragScroll()
{
    if (FDragTmr)
        FDragTmr->Free();
    // DragOver takes a null pointer as no drag scroll running and makes a new timer only then.
    FDragTmr = nullptr;
}

// Turns the mouse position into scroll directions and keeps the timer in step with them; the
// scrolling itself happens in DragScrollTick. The inherited handler is called on every path, so
// whether the drop is accepted does not depend on this.
void TAdvStringGrid::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    TDragScrollOptions* options = FDragScrollOptions.get();
    if (!options->GetActive()) {
        StopDragScroll();
    } else if (State == dsDragLeave) {
        StopDragScroll();
    } else {
        // Saved before the field is overwritten, to tell below whether the direction changed.
        const TDragScrollDirections previous = FDragScrollDirection;
        TDragScrollDirections direction;
        TDragScrollMargins* margins = options->GetMargins();
        // Vertical and horizontal are tested apart, so a corner gives two directions: with margins
        // of 20, the point 3, 5 scrolls left and up at once.
        if (Y < margins->GetTopMargin())
            direction << dsdUp;
        else if (Y > GetHeight() - margins->GetBottomMargin())
            direction << dsdDown;
        if (X < margins->GetLeftMargin())
            direction << dsdLeft;
        else if (X > GetWidth() - margins->GetRightMargin())
            direction << dsdRight;
        FDragScrollDirection = direction;
        if (direction.Empty()) {
            StopDragScroll();
        } else if (!FDragTmr) {
            FDragTmr = New<TTimer>(this);
            FDragTmr->SetEnabled(false);
            FDragTmr->OnTimer = [this](TObject*) { DragScrollTick(); };
            // At least 1, because a TTimer with an interval of 0 does not fire.
            FDragTmr->SetInterval(static_cast<Cardinal>(std::max(1, options->GetDelays()->GetInitialDelay())));
            FDragTmr->SetEnabled(true);
        } else if (!previous.Empty() && previous != direction) {
            FDragTmr->SetInterval(static_cast<Cardinal>(std::max(1, options->GetDelays()->GetInitialDelay())));
        }
    }
    TBaseGrid::DragOver(Source, X, Y, State, Accept);
}

void TAdvStringGrid::DragScrollTick()
{
    TDragScrollOptions* options = FDragScrollOptions.get();
    if (!options->GetActive()) {
        // Freed at the next drag event or with the grid: not from inside its own tick.
        FDragTmr->SetEnabled(false);
        return;
    }
    // The first tick came after the initial delay; from here on the repeat delay holds, and a
    // changed setting takes effect with the next tick.
    FDragTmr->SetInterval(static_cast<Cardinal>(std::max(1, options->GetDelays()->GetRepeatDelay())));
    // A local copy goes to the event, so FDragScrollDirection stays as DragOver found it for the
    // next tick.
    TDragScrollDirections direction = FDragScrollDirection;
    if (OnDragScroll) {
        bool canScroll = true;
        OnDragScroll(this, GetTopRow(), GetLeftCol(), direction, canScroll);
        // A refusal skips this one step; the timer runs on and asks again at the next tick.
        if (!canScroll)
            return;
    }
    // Each tick moves one row or column per direction. Up and left stop at the fixed cells; down
    // and right stop once the last one shows: with 100 rows and 20 visible, top row 80 is the end.
    if (direction.Contains(dsdUp) && GetTopRow() > GetFixedRows())
        SetTopRow(GetTopRow() - 1);
    if (direction.Contains(dsdDown) && GetTopRow() + GetVisibleRowCount() < GetRowCount())
        SetTopRow(GetTopRow() + 1);
    if (direction.Contains(dsdLeft) && GetLeftCol() > GetFixedCols())
        SetLeftCol(GetLeftCol() - 1);
    if (direction.Contains(dsdRight) && GetLeftCol() + GetVisibleColCount() < GetColCount())
        SetLeftCol(GetLeftCol() + 1);
}
