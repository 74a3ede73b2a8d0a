// The grid's window: its creation parameters, the standard scroll bars and
// their messages, focus, cursor, timer and the other messages it handles.
//
// The scroll bars' thumb range is 0..127 whatever the counts; positions map
// onto rows and columns by MulDiv, so the 16-bit thumb position of the scroll
// messages covers any count and descendants can compute the same mapping.
#include "Grids.h"
#include <algorithm>

namespace {

constexpr int ThumbRange = 127;
constexpr UINT_PTR DragScrollTimer = 1;

// Tells whether the style permits the bar; UpdateScrollRange decides whether a permitted bar is
// needed.
bool HasBar(TScrollStyle style, bool horizontal)
{
    return style == ssBoth || style == (horizontal ? ssHorizontal : ssVertical);
}

} // namespace

void TCustomGrid::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    Params.Style |= WS_TABSTOP;
    if (HasBar(scrollBars_, false))
        Params.Style |= WS_VSCROLL;
    if (HasBar(scrollBars_, true))
        Params.Style |= WS_HSCROLL;
    // A single border is a sunken client edge with ctl3D_ on and a flat line otherwise; other
    // border styles add neither.
    if (borderStyle_ == bsSingle && ctl3D_)
        Params.ExStyle |= WS_EX_CLIENTEDGE;
    else if (borderStyle_ == bsSingle)
        Params.Style |= WS_BORDER;
    // The grid repaints what changed itself; a resize need not repaint all.
    Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomGrid::CreateWnd()
{
    TCustomControl::CreateWnd();
    // UpdateScrollRange returns at once without a window, so the bars are first set here.
    UpdateScrollRange();
}

void TCustomGrid::DestroyWnd()
{
    // The timer is tied to the window, so it is stopped while the handle still exists. Resetting
    // the state keeps a recreated window from resuming a drag.
    scrollTimer_.Kill();
    FGridState = gsNormal;
    TCustomControl::DestroyWnd();
}

void TCustomGrid::Resize()
{
    // Comes first because showing or hiding a bar changes the client size that the MaxFirst calls
    // below measure.
    UpdateScrollRange();
    // A larger window shows the last page whole again.
    const int maxLeft = MaxFirst(horz_, LineWidthOf(true), ClientExtent(true));
    const int maxTop = MaxFirst(vert_, LineWidthOf(false), ClientExtent(false));
    // An axis still within its last page keeps its position through std::min; MoveTopLeft is
    // called when at least one lies past it.
    if (horz_.first > maxLeft || vert_.first > maxTop)
        MoveTopLeft(std::min(horz_.first, maxLeft), std::min(vert_.first, maxTop));
    InvalidateEditor();
    TCustomControl::Resize();
}

void TCustomGrid::ChangeScale(int M, int D)
{
    TCustomControl::ChangeScale(M, D);
    if (M == D)
        return;
    for (Axis* axis : {&horz_, &vert_}) {
        axis->defaultExtent = MulDiv(axis->defaultExtent, M, D);
        // Hidden cells keep their negative size and empty ones their 0. At 120 to 96, a size of 64
        // becomes 80.
        for (int& e : axis->extents)
            if (e > 0)
                e = MulDiv(e, M, D);
    }
    InvalidateGrid();
    UpdateScrollRange();
}

int TCustomGrid::ScrollBarCode(bool horizontal) const
{
    return horizontal ? SB_HORZ : SB_VERT;
}

void TCustomGrid::UpdateScrollRange()
{
    // Setting a scroll bar can resize the client and bring Resize back in here; the flag ends that
    // nested call.
    if (!HandleAllocated() || updatingScrollBars_)
        return;
    updatingScrollBars_ = true;
    // Judged on the client as it would be without the bars, so that bars
    // shown once go again when the cells fit; showing one bar narrows the
    // client and may call for the other.
    const LONG_PTR style = GetWindowLongPtrW(GetHandle(), GWL_STYLE);
    const int barWidth = GetSystemMetrics(SM_CXVSCROLL);
    const int barHeight = GetSystemMetrics(SM_CYHSCROLL);
    // A bar that is showing has already been taken off the client, so its width is added back.
    const int fullWidth = ClientExtent(true) + ((style & WS_VSCROLL) ? barWidth : 0);
    const int fullHeight = ClientExtent(false) + ((style & WS_HSCROLL) ? barHeight : 0);
    auto needed = [this](bool horizontal, int extent) {
        const Axis& axis = horizontal ? horz_ : vert_;
        // A bar is also needed when the cells would fit but the view is scrolled, since otherwise
        // the user could not scroll back with it.
        return HasBar(scrollBars_, horizontal) &&
               (MaxFirst(axis, LineWidthOf(horizontal), extent) > axis.fixed || axis.first > axis.fixed);
    };
    bool horzBar = false;
    bool vertBar = false;
    // The second round lets the vertical bar count against the width. With 300 wide, columns
    // needing 290 and a bar of 17, round one finds no horizontal bar; if the rows need theirs,
    // round two tests 283 and asks for both.
    for (int round = 0; round < 2; ++round) {
        horzBar = needed(true, fullWidth - (vertBar ? barWidth : 0));
        vertBar = needed(false, fullHeight - (horzBar ? barHeight : 0));
    }
    for (bool horizontal : {true, false}) {
        if (!HasBar(scrollBars_, horizontal))
            continue;
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_PAGE;
        si.nMin = 0;
        // A range of 0..0 makes Windows hide the bar.
        si.nMax = (horizontal ? horzBar : vertBar) ? ThumbRange : 0;
        si.nPage = 0;
        SetScrollInfo(GetHandle(), ScrollBarCode(horizontal), &si, TRUE);
    }
    updatingScrollBars_ = false;
    // Runs after the bars are settled, so the thumbs are computed from the final client size.
    UpdateScrollPos();
}

void TCustomGrid::UpdateScrollPos()
{
    if (!HandleAllocated())
        return;
    for (bool horizontal : {true, false}) {
        if (!HasBar(scrollBars_, horizontal))
            continue;
        const Axis& axis = horizontal ? horz_ : vert_;
        const int span = MaxFirst(axis, LineWidthOf(horizontal), ClientExtent(horizontal)) - axis.fixed;
        // With one fixed row and a last page starting at 8, span is 7, and first 4 gives MulDiv(3,
        // 127, 7) = 54. A view past the last page is held at 127, also when span is 0.
        const int pos = span > 0 ? std::clamp(MulDiv(axis.first - axis.fixed, ThumbRange, span), 0, ThumbRange)
                                 : (axis.first > axis.fixed ? ThumbRange : 0);
        SetScrollPos(GetHandle(), ScrollBarCode(horizontal), pos, TRUE);
    }
}

void TCustomGrid::ScrollMessage(bool horizontal, int code, int pos)
{
    Axis& axis = horizontal ? horz_ : vert_;
    const int maxFirst = MaxFirst(axis, LineWidthOf(horizontal), ClientExtent(horizontal));
    const int page = horizontal ? GetVisibleColCount() : GetVisibleRowCount();
    int first = axis.first;
    switch (code) {
    case SB_LINEUP: --first; break;
    case SB_LINEDOWN: ++first; break;
    case SB_PAGEUP: first -= page; break;
    case SB_PAGEDOWN: first += page; break;
    case SB_TOP: first = axis.fixed; break;
    case SB_BOTTOM: first = maxFirst; break;
    case SB_THUMBTRACK:
        // Without goThumbTracking the view waits for the SB_THUMBPOSITION sent on release.
        if (!options_.Contains(goThumbTracking))
            return;
        [[fallthrough]];
    case SB_THUMBPOSITION:
        // The inverse of UpdateScrollPos: with the same seven steps, position 54 gives 1 +
        // MulDiv(54, 7, 127) = 4 again.
        first = axis.fixed + MulDiv(std::clamp(pos, 0, ThumbRange), maxFirst - axis.fixed, ThumbRange);
        break;
    default:
        return;
    }
    // Scrolling stops at the last full page, but a view already past it may stay: with maxFirst 8
    // and first 9, a line down remains at 9 and a line up goes to 8.
    first = std::clamp(first, axis.fixed, std::max(maxFirst, std::min(axis.first, axis.count - 1)));
    if (horizontal)
        MoveTopLeft(first, vert_.first);
    else
        MoveTopLeft(horz_.first, first);
}

void TCustomGrid::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        Message.Result = DLGC_WANTARROWS;
        // With goRowSelect the grid asks for the arrow keys alone, whatever goTabs and goEditing
        // say.
        if (!options_.Contains(goRowSelect)) {
            if (options_.Contains(goTabs))
                Message.Result |= DLGC_WANTTAB;
            if (options_.Contains(goEditing))
                Message.Result |= DLGC_WANTCHARS;
        }
        return;
    case WM_HSCROLL:
    case WM_VSCROLL:
        // The thumb position of the message is only 16 bits wide; the range keeps it small.
        ScrollMessage(Message.Msg == WM_HSCROLL, LOWORD(Message.WParam), static_cast<short>(HIWORD(Message.WParam)));
        Message.Result = 0;
        return;
    case WM_TIMER:
        // Other timer ids go on to the inherited handler.
        if (Message.WParam == DragScrollTimer) {
            ScrollTimer();
            return;
        }
        break;
    case WM_SETCURSOR:
        if (LOWORD(Message.LParam) == HTCLIENT && FGridState == gsNormal &&
            (options_.Contains(goColSizing) || options_.Contains(goRowSizing))) {
            POINT p;
            GetCursorPos(&p);
            ::ScreenToClient(GetHandle(), &p);
            TGridDrawInfo info;
            CalcDrawInfo(info);
            TGridState state = gsNormal;
            int index = 0, pos = 0, ofs = 0;
            // Works on local variables, so pointing at a border does not start sizing as a press
            // does.
            CalcSizingState(p.x, p.y, state, index, pos, ofs, info);
            if (state != gsNormal) {
                ::SetCursor(SystemCursor(state == gsColSizing ? IDC_SIZEWE : IDC_SIZENS));
                // A result of 1 tells Windows that the cursor has been set. Away from a border the
                // message goes to the inherited handler.
                Message.Result = 1;
                return;
            }
        }
        break;
    case WM_SETFOCUS:
        TCustomControl::Dispatch(Message);
        // WParam is the window that lost the focus. When it is the in-place editor, the grid
        // already counted as active and nothing is repainted.
        if (!inplaceEdit_ || !inplaceEdit_->HandleAllocated() ||
            reinterpret_cast<HWND>(Message.WParam) != inplaceEdit_->GetHandle()) {
            InvalidateRect(GetSelection());
            UpdateEdit();
        }
        return;
    case WM_KILLFOCUS:
        TCustomControl::Dispatch(Message);
        InvalidateRect(GetSelection());
        // Here WParam is the window receiving the focus. The editor must not be hidden when it is
        // the one taking over.
        if (!inplaceEdit_ || !inplaceEdit_->HandleAllocated() ||
            reinterpret_cast<HWND>(Message.WParam) != inplaceEdit_->GetHandle())
            HideEdit();
        return;
    case WM_CANCELMODE:
        // Erased before the state is reset, which would lose the line's direction. The size or
        // move under way is dropped without being applied.
        if (sizingLineShown_)
            DrawSizingLine();
        scrollTimer_.Kill();
        FGridState = gsNormal;
        break;
    case WM_ERASEBKGND:
        // Paint fills every pixel.
        Message.Result = 1;
        return;
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
        // The inherited handler runs first, and the grid is invalidated once it has dealt with the
        // change.
        TCustomControl::Dispatch(Message);
        InvalidateGrid();
        return;
    default:
        break;
    }
    TCustomControl::Dispatch(Message);
}
