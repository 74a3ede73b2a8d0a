// What a panel does at run time besides painting: collapsing and expanding,
// anchors, the caption buttons and clicks, moving and sizing with the mouse,
// and its saved position.
#include "AdvPanel.h"
#include "Forms.h"
#include "IniFiles.h"
#include "OwnMessages.h"
#include "PanelHTML.h"
#include "Registry.h"
#include "ScopeExit.h"
#include "SysUtils.h"
#include <shellapi.h>
#include <windowsx.h>

namespace {

bool StartsWithNoCase(const String& Text, const wchar_t* Prefix)
{
    const std::size_t n = wcslen(Prefix);
    return Text.size() >= n && _wcsnicmp(Text.c_str(), Prefix, n) == 0;
}

TRect Inflated(const TRect& R, int By)
{
    return TRect(R.left - By, R.top - By, R.right + By, R.bottom + By);
}

} // namespace

// ---------------------------------------------------------------------------
// Caption geometry.

int TCustomAdvPanel::ButtonSize() const
{
    // Later rules override earlier ones: 12 pixels by default, then the close glyph's width, then
    // the collapse glyph's, and finally 16 for a themed XP caption whatever glyphs are set. A
    // glyph pair counts only when both of its pictures are loaded. Both buttons share the one
    // size, and the hit rectangles and the drag area are computed from it.
    int bs = 12;
    if (!FCaption->GetCloseMinGlyph()->GetEmpty() && !FCaption->GetCloseMaxGlyph()->GetEmpty())
        bs = FCaption->GetCloseMinGlyph()->GetWidth();
    if (!FCaption->GetMaxGlyph()->GetEmpty() && !FCaption->GetMinGlyph()->GetEmpty())
        bs = FCaption->GetMaxGlyph()->GetWidth();
    if (FCaption->GetShadeType() == stXPCaption && IsThemed())
        bs = 16;
    return bs;
}

// The caption's height is its thickness: for a left or right caption it is measured across the
// panel, so the band is that many pixels wide and runs the full client height. The result is in
// client coordinates, and callers convert screen points before testing against it.
TRect TCustomAdvPanel::CaptionBand() const
{
    const TRect c = GetClientRect();
    const int CH = FCaption->GetHeight();
    switch (FCaption->GetPosition()) {
    case cpTop: return TRect(c.left, c.top, c.right - 2, c.top + CH);
    case cpLeft: return TRect(c.left, c.top, c.left + CH, c.bottom);
    default: return TRect(c.right - CH, c.top, c.right, c.bottom);
    }
}

// Computes the button squares and the rest of the caption band in client coordinates. Example with
// a 200 pixel wide client area, size 12, a top caption and buttons on the right: Close spans x 186
// to 198, the working area then loses 12 pixels, so MinMax spans 174 to 186, and Band ends at 186.
// Band gives up room for the close button only, so the collapse button still lies inside it.
void TCustomAdvPanel::ButtonRects(TRect& Close, TRect& MinMax, TRect& Band, bool ForHover) const
{
    const int bs = ButtonSize();
    TRect c = GetClientRect();
    // Folds caption side and button side into one case number: 0 and 1 are a top caption, 2 and 3
    // a left one, 4 and 5 a right one, with the even number for buttons on the left. This depends
    // on the numeric order of the caption positions, so reordering that enumeration would send
    // buttons to the wrong corners.
    const int row = static_cast<int>(FCaption->GetPosition()) * 2 + (FCaption->GetButtonPosition() == cbpLeft ? 0 : 1);
    auto closeAt = [&](const TRect& r) -> TRect {
        const LONG L = r.left, T = r.top, R = r.right, B = r.bottom;
        switch (row) {
        case 0: case 3: return TRect(L + 2, T + 2, L + bs + 2, T + bs + 2);
        case 1: case 4: return TRect(R - bs - 2, T + 2, R - 2, T + bs + 2);
        case 2: return TRect(L + 2, B - bs - 2, L + bs + 2, B - 2);
        default: return TRect(R - bs - 2, B - bs - 2, R - 2, B - 2);
        }
    };
    Close = closeAt(c);
    Band = CaptionBand();
    // Without a close button nothing is cut off, and the collapse button takes the corner the
    // close button would have had. Close is filled in either way, so callers must check
    // GetCloseButton before they use it.
    if (FCaption->GetCloseButton()) {
        switch (row) {
        case 0: c.left += bs; Band.left += bs; break;
        case 1: c.right -= bs; Band.right -= bs; break;
        case 2: case 5: c.bottom -= bs; Band.bottom -= bs; break;
        default: c.top += bs; Band.top += bs; break;
        }
    }
    MinMax = closeAt(c);
    // Clicks on a right caption's collapse button are taken 2 pixels further in.
    if (!ForHover && row == 4)
        MinMax = TRect(c.right - bs - 4, c.top + 2, c.right - 4, c.top + bs + 2);
    if (!ForHover && row == 5)
        MinMax = TRect(c.right - bs - 4, c.bottom - bs - 4, c.right - 4, c.bottom - 4);
}

// ---------------------------------------------------------------------------
// Anchors.

String TCustomAdvPanel::GetAnchorAt(int X, int Y, TRect& AnchorRect)
{
    TRect r = GetClientRect();
    if (GetBevelOuter() != bvNone || GetBevelInner() != bvNone) {
        const int b = GetBevelWidth();
        r = TRect(r.left + b, r.top + b, r.right - b, r.bottom - b);
    }
    if (FBorderShadow) {
        r.right -= 2;
        r.bottom -= 2;
    }
    const int inset = GetBorderWidth() + 1;
    r = TRect(r.left + inset + FIndent, r.top + inset + FTopIndent, r.right - inset, r.bottom - inset);
    TCanvas* canvas = GetCanvas();
    canvas->GetFont()->Assign(GetFont());
    int xsize = 0, th = 0;
    // The text height is needed only to place centred or bottom text, so top alignment skips this
    // extra pass and th stays 0. The offsets must put the text where it is painted, or the links
    // would answer beside their words. Example: a text 40 high in a body 100 high moves down by 30
    // when centred.
    if (FTextVAlign != tvaTop)
        DrawHTML(canvas, FText, r, -1, !FEllipsis, true, false, xsize, th);
    const int CH = FCaption->GetHeight();
    const bool captionShown = FCaption->GetVisible();
    const bool inBand = captionShown && CaptionBand().Contains(TPoint(X, Y));
    String anchor, strip, focusAnchor;
    int links = 0, mouseLink = -1, ysize = 0;
    TRect hoverRect;
    bool hit = false;
    if (!inBand) {
        if (captionShown) {
            switch (FCaption->GetPosition()) {
            case cpTop: r.top += CH; break;
            case cpLeft: r.left += CH; break;
            case cpRight: r.right -= CH; break;
            }
        }
        if (th < r.Height()) {
            if (FTextVAlign == tvaCenter)
                r.top += (r.bottom - r.top - th) / 2;
            else if (FTextVAlign == tvaBottom)
                r.top = r.bottom - th;
        }
        r.bottom += 20;
        hit = PanelHTMLDraw(canvas, FText, r, FImages, X, Y, -1, -1, 2, true, false, false, false, false, false,
                            !FEllipsis, 1.0, FURLColor, 0xFF0000, 0x0000FF, 0x808080, anchor, strip, focusAnchor,
                            xsize, ysize, links, mouseLink, hoverRect, FImageCache.get(), FContainer, FLineSpacing,
                            bdLeftToRight);
        // The index is stored even when no link was hit, so a move off a link reaches the field
        // without a separate reset.
        FHoverHyperLink = mouseLink;
    } else if (FCaption->GetPosition() == cpTop) {
        r.bottom = r.top + CH;
        if (th < CH) {
            if (FTextVAlign == tvaCenter)
                r.top += (CH - th) / 2;
            else if (FTextVAlign == tvaBottom)
                r.top = r.top + CH - th;
        }
        canvas->GetFont()->Assign(FCaption->GetFont());
        r.left += FCaption->GetIndent();
        r.top += FCaption->GetTopIndent();
        hit = PanelHTMLDraw(canvas, FCaption->GetText(), r, FImages, X, Y, -1, -1, 2, true, false, false, false,
                            false, false, !FEllipsis, 1.0, FURLColor, 0xFF0000, 0x0000FF, 0x808080, anchor, strip,
                            focusAnchor, xsize, ysize, links, mouseLink, hoverRect, FImageCache.get(), FContainer,
                            FLineSpacing, bdLeftToRight);
        FCaptionHoverHyperLink = mouseLink;
    }
    if (!hit)
        return String();
    AnchorRect = hoverRect;
    return anchor;
}

void TCustomAdvPanel::InvalidateHoverRect(const TRect& R, bool Erase)
{
    // A double-buffered panel is repainted whole, whatever the rectangle and even with FHover off.
    // Otherwise only the given part is invalidated, and only when hover effects are on and a
    // window exists, so callers need not check for a handle.
    if (GetDoubleBuffered())
        Invalidate();
    else if (FHover && HandleAllocated())
        InvalidateRect(GetHandle(), &R, Erase);
}

void TCustomAdvPanel::AnchorEnter(const String& Anchor, const TRect& AnchorRect)
{
    // True on the first move onto an anchor, while the normal cursor is still showing, and on a
    // direct step from one anchor to another. Further moves over the same anchor skip the block,
    // so OnAnchorEnter is not raised again for each mouse message. FAnchor is updated after the
    // block because this test needs the previous value.
    if (GetCursor() == FOldCursor || Anchor != FAnchor) {
        if (FAnchorHint)
            Application->CancelHint();
        TCustomPanel::SetCursor(crHandPoint);
        if (OnAnchorEnter)
            OnAnchorEnter(this, Anchor);
        if (FHover)
            InvalidateHoverRect(AnchorRect, true);
    }
    FAnchor = Anchor;
}

void TCustomAdvPanel::OpenAnchor(const String& Anchor)
{
    // Panel texts come from files beside the program: only web and mail
    // addresses go to the shell, so that no anchor can start a program.
    static const wchar_t* const opened[] = {L"http://", L"https://", L"ftp://", L"mailto:"};
    // A matching address goes to the shell and returns without raising OnAnchorClick. Every other
    // anchor, whatever its form, is left to that handler, and nothing happens if none is assigned.
    for (const wchar_t* prefix : opened)
        if (StartsWithNoCase(Anchor, prefix)) {
            ShellExecuteW(nullptr, L"open", Anchor.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
            return;
        }
    if (OnAnchorClick)
        OnAnchorClick(this, Anchor);
}

// ---------------------------------------------------------------------------
// Mouse.

void TCustomAdvPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomPanel::MouseDown(Button, Shift, X, Y);
    TRect anchorRect;
    // Anchors react to the press, not the release, and after the inherited handling has run. They
    // are looked up in the caption as well as the body, so a press on a caption link opens it and
    // the release still goes through the caption logic in MouseUp.
    const String anchor = GetAnchorAt(X, Y, anchorRect);
    if (!anchor.empty())
        OpenAnchor(anchor);
}

void TCustomAdvPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomPanel::MouseUp(Button, Shift, X, Y);
    if (ComponentState().Contains(csDesigning) || !FCaption->GetVisible())
        return;
    const TPoint p(X, Y);
    // Tells whether a click on the bare caption collapses the panel. Both buttons clear it, so
    // that one click cannot act twice: the collapse button lies inside the band, and with size 12
    // and buttons on the left of a top caption the close square spans x 2 to 14 while the band
    // already starts at 12.
    bool toggle = FCaption->GetMinMaxCaption();
    TRect closeRect, minMaxRect, band;
    ButtonRects(closeRect, minMaxRect, band, false);
    if (FCaption->GetCloseButton() && closeRect.Contains(p)) {
        SetVisible(false);
        if (OnClose)
            OnClose(this);
        Synchronize();
        toggle = false;
        if (FFreeOnClose) {
            ReleaseAfterClose();
            return;
        }
    }
    if (FCaption->GetMinMaxButton() && minMaxRect.Contains(p)) {
        toggle = false;
        SetCollaps(!FCollaps);
        // SetCollaps may have pumped messages, and a close handled during that time can have
        // marked the panel for release. No further event may then be raised for this click.
        if (FReleasePending)
            return;
    }
    if (band.Contains(p)) {
        if (toggle)
            SetCollaps(!FCollaps);
        if (OnCaptionClick && !FReleasePending)
            OnCaptionClick(this);
    }
}

void TCustomAdvPanel::ReleaseAfterClose()
{
    // The panel is still inside its own message handling (and maybe inside a
    // collapse pumping messages): free it once the queue gets back to it.
    FReleasePending = true;
    if (HandleAllocated())
        PostOwnMessage(GetHandle(), CM_RELEASE, 0, 0);
}

void TCustomAdvPanel::DblClick()
{
    TCustomPanel::DblClick();
    if (!FCaption->GetVisible() || !HandleAllocated())
        return;
    // The double click arrives without coordinates, so the cursor is read from the system and
    // converted to client coordinates, which CaptionBand uses.
    POINT p{};
    GetCursorPos(&p);
    ::ScreenToClient(GetHandle(), &p);
    if (CaptionBand().Contains(TPoint(p)) && OnCaptionDBlClick)
        OnCaptionDBlClick(this);
}

// Keeps the hover state in step with the pointer: button highlights, the link under the mouse, the
// cursor and the anchor events. Body and caption each have their own link index and rectangle, and
// entering one area clears what was highlighted in the other.
void TCustomAdvPanel::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomPanel::MouseMove(Shift, X, Y);
    TRect ar;
    // Must come before the comparisons below, because it refreshes the link indexes they test.
    const String anchor = GetAnchorAt(X, Y, ar);
    FInMove = false;
    const bool captionShown = FCaption->GetVisible();
    const int CH = FCaption->GetHeight();
    const TPoint p(X, Y);
    if (captionShown && !ComponentState().Contains(csDesigning)) {
        // Cancels the hint when the pointer crosses the lower edge of the caption in either
        // direction, so that the caption's hint and the panel's do not stand in for each other.
        // With a caption 20 high, a move from y 19 to y 20 counts. FPrevY is stored at the end of
        // the method for this test.
        if (GetShowHint() && !FCaption->GetOfficeHint()->IsEmpty() &&
            ((FPrevY >= CH && Y < CH) || (FPrevY < CH && Y >= CH)))
            Application->CancelHint();
        TRect closeRect, minMaxRect, band;
        ButtonRects(closeRect, minMaxRect, band, true);
        if (FCaption->GetCloseButtonHoverColor() != clNone) {
            const bool over = FCaption->GetCloseButton() && closeRect.Contains(p);
            if (StoreChanged(FHoverCloseBtn, over))
                Invalidate();
        }
        if (FCaption->GetMinMaxButtonHoverColor() != clNone) {
            const bool over = FCaption->GetMinMaxButton() && minMaxRect.Contains(p);
            if (StoreChanged(FHoverMinMaxBtn, over))
                Invalidate();
        }
    }
    const bool inBand = captionShown && CaptionBand().Contains(p);
    if (!inBand) {
        if (FCaptionHoverHyperLink != -1) {
            FCaptionHoverHyperLink = -1;
            InvalidateHoverRect(FCaptionCurrHoverRect, true);
        }
        if (!anchor.empty()) {
            // Invalidates the old and the new rectangle only when the link really changed. Two
            // links may carry the same address, so the rectangle and the index are compared along
            // with the text. This has to run before FCurrHoverRect is overwritten below, or the
            // old highlight would stay on screen.
            if (anchor != FAnchor || ar != FCurrHoverRect || FOldHoverHyperLink == -1 ||
                FHoverHyperLink != FOldHoverHyperLink) {
                if (FHover) {
                    InvalidateHoverRect(Inflated(FCurrHoverRect, 1), true);
                    InvalidateHoverRect(ar, true);
                }
            }
            AnchorEnter(anchor, ar);
            FCurrHoverRect = ar;
            FOldHoverHyperLink = FHoverHyperLink;
        } else if (GetCursor() == crHandPoint) {
            TCustomPanel::SetCursor(FOldCursor);
            if (OnAnchorExit)
                OnAnchorExit(this, FAnchor);
            InvalidateHoverRect(Inflated(FCurrHoverRect, 1), true);
            FHoverHyperLink = -1;
            FOldHoverHyperLink = -1;
            FAnchor.clear();
        }
    } else {
        if (FOldHoverHyperLink != -1) {
            InvalidateHoverRect(FCurrHoverRect, true);
            FHoverHyperLink = -1;
            FOldHoverHyperLink = -1;
        }
        if (!anchor.empty()) {
            if (anchor != FAnchor || ar != FCaptionCurrHoverRect || FCaptionHoverHyperLink == -1) {
                if (!FAnchor.empty())
                    InvalidateHoverRect(FCaptionCurrHoverRect, true);
                InvalidateHoverRect(ar, true);
            }
            AnchorEnter(anchor, ar);
            FCaptionCurrHoverRect = ar;
        } else if (GetCursor() == crHandPoint) {
            TCustomPanel::SetCursor(FOldCursor);
            if (OnAnchorExit)
                OnAnchorExit(this, FAnchor);
            FCaptionHoverHyperLink = -1;
            FAnchor.clear();
            InvalidateHoverRect(CaptionBand(), true);
        }
    }
    FPrevY = Y;
}

void TCustomAdvPanel::MouseEnter()
{
    TCustomPanel::MouseEnter();
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TCustomAdvPanel::MouseLeave()
{
    TCustomPanel::MouseLeave();
    if (FHoverHyperLink != -1 || FCaptionHoverHyperLink != -1) {
        // The indexes are reset before the rectangles are invalidated, so the repaint finds no
        // link under the mouse. The rectangles grow by a pixel on each side to take in the edge of
        // the highlight.
        FHoverHyperLink = -1;
        FOldHoverHyperLink = -1;
        FCaptionHoverHyperLink = -1;
        if (FHover) {
            InvalidateHoverRect(Inflated(FCurrHoverRect, 1), true);
            InvalidateHoverRect(Inflated(FCaptionCurrHoverRect, 1), true);
        }
    }
    if (OnMouseLeave)
        OnMouseLeave(this);
    // With the pointer outside, no further MouseMove will clear the button highlights, so it is
    // done here, with a repaint only if one of them was lit.
    if (FHoverCloseBtn || FHoverMinMaxBtn) {
        FHoverCloseBtn = false;
        FHoverMinMaxBtn = false;
        Invalidate();
    }
}

// ---------------------------------------------------------------------------
// Messages.

void TCustomAdvPanel::WndProc(TMessage& Message)
{
    if (Message.Msg == CM_RELEASE && FReleasePending) {
        // Posted by a close with FreeOnClose, so that the click that closed
        // the panel has returned: freed here, before any handler of ours,
        // nothing touches the panel afterwards. A collapse that lets messages
        // run is still on the stack: it posts the release again once it ends.
        if (!FIsCollapsing)
            Free();
        return;
    }
    // Saved before the inherited handling tears the window down, while position and size can still
    // be read.
    if (Message.Msg == WM_DESTROY && FPosition->GetSave())
        SavePosition();
    TCustomPanel::WndProc(Message);
}

// Routes window messages to the handlers below. Most of those call the inherited Dispatch
// themselves, as their first step, so a case here returns at once: falling through to the last
// line would process the message twice.
void TCustomAdvPanel::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_NCHITTEST: WMNCHitTest(Message); return;
    case WM_SIZING: WMSizing(Message); return;
    case WM_MOVING: WMMoving(Message); return;
    case WM_ENTERSIZEMOVE: WMEnterSizeMove(Message); return;
    case WM_EXITSIZEMOVE: WMExitSizeMove(Message); return;
    case WM_SIZE: WMSizeMessage(Message); return;
    case CM_HINTSHOW: CMHintShowMessage(Message); return;
    case WM_PANEL_ENDMOVESIZE: EndMoveSize(); return;
    case WM_ERASEBKGND:
        if (FOptimizePaint) {
            // A nonzero result tells Windows that the background is already erased, which avoids
            // the flicker of a fill before each paint.
            Message.Result = 1;
            return;
        }
        break;
    case CM_PARENTFONTCHANGED:
        // The inherited handling goes first so that the panel has taken over the parent's font
        // before it is copied to the caption. A panel with a font of its own leaves the caption
        // font alone.
        TCustomPanel::Dispatch(Message);
        if (GetParentFont())
            FCaption->GetFont()->Assign(GetFont());
        return;
    }
    TCustomPanel::Dispatch(Message);
}

// Lets Windows do the dragging and sizing: answering HTCAPTION or an edge code makes the system
// run its own move or size loop on the panel. The inherited answer is kept unless it is HTCLIENT,
// and at design time it is not touched.
void TCustomAdvPanel::WMNCHitTest(TMessage& Message)
{
    TCustomPanel::Dispatch(Message);
    if (ComponentState().Contains(csDesigning))
        return;
    // The coordinates are read as signed values, since a monitor left of or above the primary one
    // gives negative numbers.
    const POINT screen{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
    POINT p = screen;
    ::ScreenToClient(GetHandle(), &p);
    const int X = p.x, Y = p.y;
    const int W = GetWidth(), H = GetHeight();
    const int CH = FCaption->GetHeight();
    const int bs = ButtonSize();
    const int buttons = (FCaption->GetCloseButton() ? 1 : 0) + (FCaption->GetMinMaxButton() ? 1 : 0);
    const bool leftButtons = FCaption->GetButtonPosition() == cbpLeft;
    // The part of the caption that drags the panel. The buttons are cut out so that they stay
    // client area and receive their clicks: with a band ending at 198 and two buttons of 12,
    // dragging stops at x 174, where the collapse button begins.
    TRect span = CaptionBand();
    switch (FCaption->GetPosition()) {
    case cpTop: (leftButtons ? span.left += bs * buttons : span.right -= bs * buttons); break;
    case cpLeft: (leftButtons ? span.bottom -= bs * buttons : span.top += bs * buttons); break;
    case cpRight: (leftButtons ? span.top += bs * buttons : span.bottom -= bs * buttons); break;
    }
    bool inSpan = false;
    if (FCaption->GetVisible()) {
        switch (FCaption->GetPosition()) {
        case cpTop: inSpan = Y < CH && X > span.left && X < span.right; break;
        case cpLeft: inSpan = X < CH && Y > span.top && Y < span.bottom; break;
        case cpRight: inSpan = X > W - CH && Y > span.top && Y < span.bottom; break;
        }
    }
    FInMove = false;
    if (inSpan) {
        TRect ar;
        const bool onAnchor = !GetAnchorAt(X, Y, ar).empty();
        if (!onAnchor && Message.Result == HTCLIENT && FCanMove) {
            // Once the answer is HTCAPTION, Windows sends non-client mouse messages instead of
            // client ones, so the hover state is updated by hand. FInMove must be set after this
            // call, because MouseMove clears it.
            MouseMove(TShiftState(), X, Y);
            Message.Result = HTCAPTION;
            FInMove = true;
        }
    }
    // A point already answered as caption ends here, and so does a collapsed panel, which cannot
    // be sized.
    if (Message.Result != HTCLIENT || !FCanSize || FCollaps)
        return;
    const int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
    LRESULT answer = HTCLIENT;
    // A panel with a right caption is sized at its left edge, the others at their right. Corners
    // are tested first because they overlap the edges: with a frame of 4 and a panel of 200 by
    // 100, x above 194 with y above 94 is the corner, while the plain edges begin above 196 and
    // 96.
    if (FCaption->GetPosition() == cpRight) {
        if (!FFixedHeight && !FFixedWidth && Y > H - fy - 2 && X < fx + 2)
            answer = HTBOTTOMLEFT;
        else if (!FFixedHeight && Y > H - fy)
            answer = HTBOTTOM;
        else if (!FFixedWidth && X < fx + 2)
            answer = HTLEFT;
    } else {
        if (!FFixedHeight && !FFixedWidth && Y > H - fy - 2 && X > W - fx - 2)
            answer = HTBOTTOMRIGHT;
        else if (!FFixedHeight && Y > H - fy)
            answer = HTBOTTOM;
        else if (!FFixedWidth && X > W - fx)
            answer = HTRIGHT;
    }
    if (answer != HTCLIENT) {
        // Raises the panel above its siblings without moving, sizing or activating it, so the edge
        // being dragged is not covered.
        SetWindowPos(GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        Message.Result = answer;
    }
}

void TCustomAdvPanel::WMEnterSizeMove(TMessage& Message)
{
    TCustomPanel::Dispatch(Message);
    FTopLeft = GetClientOrigin();
    // WMSizing pins a fixed width or height to this size, so it must be taken before the loop
    // proposes its first rectangle.
    FWidthHeight = TPoint(GetWidth(), GetHeight());
}

void TCustomAdvPanel::WMSizing(TMessage& Message)
{
    TCustomPanel::Dispatch(Message);
    if (ComponentState().Contains(csDesigning))
        return;
    auto* r = reinterpret_cast<RECT*>(Message.LParam);
    const int oldWidth = GetWidth();
    if (FFixedWidth)
        r->right = r->left + FWidthHeight.x;
    if (FFixedHeight)
        r->bottom = r->top + FWidthHeight.y;
    // Keeps the expanded size current, so that a later collapse and expand returns to what the
    // user dragged. Despite the name, the field holds the width when the caption is at the left or
    // right.
    FFullHeight = FCaption->GetPosition() == cpTop ? r->bottom - r->top : r->right - r->left;
    if (r->right - r->left != oldWidth)
        BuildShadedHeader();
    Message.Result = TRUE;
}

void TCustomAdvPanel::WMMoving(TMessage& Message)
{
    TCustomPanel::Dispatch(Message);
    auto* r = reinterpret_cast<RECT*>(Message.LParam);
    FTopLeft = GetClientOrigin();
    if (FInMove)
        SetWindowPos(GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The loop proposes screen coordinates; the pinned edges are those of the move's start.
    if (FFixedLeft) {
        // Both edges shift by the same amount, so pinning changes the position but not the width.
        // Example: origin 300 and a proposed left of 320 give a shift of -20.
        const int shift = FTopLeft.x - r->left;
        r->left += shift;
        r->right += shift;
    }
    if (FFixedTop) {
        const int shift = FTopLeft.y - r->top;
        r->top += shift;
        r->bottom += shift;
    }
    Message.Result = TRUE;
}

void TCustomAdvPanel::WMExitSizeMove(TMessage& Message)
{
    TCustomPanel::Dispatch(Message);
    // Without full-window dragging the platform places the window only after
    // this message: the end is reported once the loop has returned, so that
    // the handler and the group see where the panel ended up.
    PostOwnMessage(GetHandle(), WM_PANEL_ENDMOVESIZE, 0, 0);
}

void TCustomAdvPanel::EndMoveSize()
{
    if (OnEndMoveSize)
        OnEndMoveSize(this);
    Synchronize();
}

void TCustomAdvPanel::WMSizeMessage(TMessage& Message)
{
    TCustomPanel::Dispatch(Message);
    // The shaded header depends on the width, so a change of height alone, such as a step of a
    // collapse under a top caption, only repaints.
    if (FShadedHeader->GetWidth() != GetWidth())
        BuildShadedHeader();
    Invalidate();
}

void TCustomAdvPanel::CMHintShowMessage(TMessage& Message)
{
    auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
    // Zero lets the hint appear. When anchor hints are off or no anchor is under the cursor, the
    // method leaves the hint data as it came, so the ordinary hint is shown.
    Message.Result = 0;
    if (!FAnchorHint || !info)
        return;
    TRect ar;
    String anchor = GetAnchorAt(info->CursorPos.x, info->CursorPos.y, ar);
    if (anchor.empty())
        return;
    if (OnAnchorHint)
        OnAnchorHint(this, anchor);
    POINT screen = ClientToScreen(info->CursorPos);
    info->HintPos = POINT{screen.x + 10, screen.y - 10};
    info->HintStr = anchor;
}

void TCustomAdvPanel::Resize()
{
    if (!FOptimizePaint && !ComponentState().Contains(csDesigning) && HandleAllocated())
        Repaint();
    TCustomPanel::Resize();
    DoAutoSize();
}

void TCustomAdvPanel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TCustomPanel::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (ComponentState().Contains(csDesigning))
        Synchronize();
    // A plain move leaves the contents valid, so panel and children are invalidated only when the
    // size differs from the last one seen.
    if (GetWidth() != FOldWidth || GetHeight() != FOldHeight) {
        FOldWidth = GetWidth();
        FOldHeight = GetHeight();
        for (int i = 0; i < ControlCount(); ++i)
            Controls(i)->Invalidate();
        Invalidate();
    }
}

// Shrinks the area offered to aligned children so that they keep clear of the caption and the
// status bar, which sits on the side opposite the caption. With a top caption of 20 the area
// starts at 18, two pixels under the caption's edge. An area that already starts further in is
// left as it is.
void TCustomAdvPanel::AlignControls(TControl* AControl, RECT& Rect)
{
    const int CH = FCaption->GetHeight();
    const int W = GetWidth(), H = GetHeight();
    if (FCaption->GetVisible()) {
        switch (FCaption->GetPosition()) {
        case cpTop:
            if (Rect.top < CH)
                Rect.top = CH - 2;
            break;
        case cpLeft:
            if (Rect.left < CH)
                Rect.left = CH - 2;
            break;
        case cpRight:
            if (Rect.right > W - CH)
                Rect.right = W - CH;
            break;
        }
    }
    if (FStatusBar->GetVisible()) {
        const int sh = FStatusBar->GetHeight();
        switch (FCaption->GetPosition()) {
        case cpTop:
            if (Rect.bottom > H - sh)
                Rect.bottom = H - sh;
            break;
        case cpLeft:
            if (Rect.right > W - sh)
                Rect.right = W - sh;
            break;
        case cpRight:
            if (Rect.left < sh)
                Rect.left = sh;
            break;
        }
    }
    TCustomPanel::AlignControls(AControl, Rect);
}

// ---------------------------------------------------------------------------
// Collapse and expand.

void TCustomAdvPanel::PumpStep()
{
    // Any handler can run here, including a click that closes this panel or asks for another
    // collapse. That is why the loops in CollapseTo test FReleasePending after each step and
    // SetCollaps refuses nested calls.
    Application->ProcessMessages();
    Synchronize();
    // A negative delay is raised to 0, because cast to an unsigned value -1 would mean waiting
    // forever.
    Sleep(static_cast<DWORD>(std::max(0, FCollapsDelay)));
}

// Hiding and showing belong together: hiding records the children that were already invisible, and
// showing skips exactly those before it empties the list. A child the program had hidden itself
// therefore stays hidden after an expand.
void TCustomAdvPanel::SetChildrenVisible(bool Show)
{
    if (Show) {
        for (int i = 0; i < ControlCount(); ++i) {
            TControl* child = Controls(i);
            if (std::find(FHideList.begin(), FHideList.end(), child) == FHideList.end())
                child->SetVisible(true);
        }
        FHideList.clear();
        return;
    }
    const int CH = FCaption->GetHeight();
    const int W = GetWidth();
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* child = Controls(i);
        if (!child->GetVisible()) {
            FHideList.push_back(child);
            continue;
        }
        // Children that start inside the caption stay visible, since the caption remains when the
        // panel is collapsed. Under a top caption of 20, a child at top 5 stays and one at 20 is
        // hidden.
        bool inCaption = false;
        if (FCaption->GetVisible()) {
            switch (FCaption->GetPosition()) {
            case cpTop: inCaption = child->GetTop() < CH; break;
            case cpLeft: inCaption = child->GetLeft() < CH; break;
            case cpRight: inCaption = child->GetLeft() > W - CH; break;
            }
        }
        if (!inCaption)
            child->SetVisible(false);
    }
}

// OnMaximize and OnMinimize are raised before anything changes, even for a call that is then
// refused because a collapse is running. Setting the current value again moves nothing, but still
// reports the state and raises OnEndCollapsExpand.
void TCustomAdvPanel::SetCollaps(bool Value)
{
    if (FCollaps && !Value && OnMaximize)
        OnMaximize(this);
    if (!FCollaps && Value && OnMinimize)
        OnMinimize(this);
    if (FIsCollapsing)
        return;
    if (Value != FCollaps) {
        FIsCollapsing = true;
        // Clears the flag at the end of this block, also when a handler throws. It has to be clear
        // before the release is posted below, since WndProc ignores CM_RELEASE while it is set.
        const TScopeExit idle([this] { FIsCollapsing = false; });
        FCollaps = Value;
        // While the form is loading only the flag is stored, with no animation and no change of
        // size.
        if (!ComponentState().Contains(csLoading))
            CollapseTo(Value);
    }
    if (FReleasePending) {
        if (HandleAllocated())
            PostOwnMessage(GetHandle(), CM_RELEASE, 0, 0);
        return;
    }
    PanelStateChanged();
    if (OnEndCollapsExpand)
        OnEndCollapsExpand(this);
}

// Moves the panel between its full and its collapsed size, in steps when FCollapsSteps is
// positive. The steps are whole pixels, and the exact size set after the loop absorbs the
// remainder. Example: height 200, caption 20, no border or status bar, 7 steps: each takes 25
// pixels, leaving 25, and the final size is 18.
void TCustomAdvPanel::CollapseTo(bool Value)
{
    const int e = GetBorderWidth() != 0 && FBorderShadow ? GetBorderWidth() + 2 : 0;
    const int CH = FCaption->GetHeight();
    const int statusHeight = FStatusBar->GetVisible() ? FStatusBar->GetHeight() : 0;
    const TCaptionPosition position = FCaption->GetPosition();
    const int steps = FCollapsSteps;
    if (Value) {
        FOldLeft = GetLeft();
        // Must be recorded before the first step shrinks the panel, since expanding goes back to
        // this size.
        FFullHeight = position == cpTop ? GetHeight() : GetWidth();
        if (FAutoHideChildren)
            SetChildrenVisible(false);
        FOldColor = GetColor();
        if (steps > 0) {
            if (FCollapsColor != clNone)
                SetColor(FCollapsColor);
            if (position == cpTop) {
                const int step = (GetHeight() - CH - statusHeight - 2 * GetBorderWidth()) / steps;
                for (int i = 0; i < steps && !FReleasePending; ++i) {
                    TCustomPanel::SetHeight(GetHeight() - step);
                    PumpStep();
                }
            } else {
                const int step = (GetWidth() - CH - statusHeight) / steps;
                for (int i = 0; i < steps && !FReleasePending; ++i) {
                    // A right caption keeps the right edge in place, so the left edge moves in by
                    // what the width loses. Position and width change in one call, so the edge
                    // does not jump between them.
                    if (position == cpRight)
                        TCustomPanel::SetBounds(GetLeft() + step, GetTop(), GetWidth() - step, GetHeight());
                    else
                        TCustomPanel::SetWidth(GetWidth() - step);
                    PumpStep();
                }
            }
        }
        if (FReleasePending)
            return;
        if (position == cpTop)
            TCustomPanel::SetHeight(CH + statusHeight + 2 * e - 2);
        else {
            TCustomPanel::SetWidth(e + CH + statusHeight);
            // Places the panel from the recorded values rather than the stepped ones: left 50,
            // width 200 and a collapsed width of 20 give 230, and the right edge is still at 250.
            if (position == cpRight)
                SetLeft(FFullHeight + FOldLeft - GetWidth());
        }
    } else {
        if (position == cpRight)
            FOldLeft = GetLeft() + GetWidth() - FFullHeight;
        if (steps > 0) {
            if (FCollapsColor != clNone)
                SetColor(FOldColor);
            const int step = (FFullHeight - CH - statusHeight) / steps;
            for (int i = 0; i < steps && !FReleasePending; ++i) {
                if (position == cpTop)
                    TCustomPanel::SetHeight(GetHeight() + step);
                else if (position == cpRight)
                    TCustomPanel::SetBounds(GetLeft() - step, GetTop(), GetWidth() + step, GetHeight());
                else
                    TCustomPanel::SetWidth(GetWidth() + step);
                PumpStep();
            }
        }
        // The panel is waiting to be freed, so sizes and children are left as they are. SetCollaps
        // then posts the release again.
        if (FReleasePending)
            return;
        if (position == cpTop)
            TCustomPanel::SetHeight(FFullHeight);
        else {
            TCustomPanel::SetWidth(FFullHeight);
            if (position == cpRight)
                SetLeft(FOldLeft);
        }
        if (FAutoHideChildren)
            SetChildrenVisible(true);
    }
    Synchronize();
}

// ---------------------------------------------------------------------------
// Saved position.

namespace {
std::unique_ptr<TCustomIniFile> OpenPositionStore(TPanelPosition* Position)
{
    // The same key serves both stores: it is the file name for an ini file and the registry path
    // otherwise.
    if (Position->GetLocation() == TPanelPositionLocation::clInifile)
        return std::unique_ptr<TCustomIniFile>(New<TIniFile>(Position->GetKey()));
    return std::unique_ptr<TCustomIniFile>(New<TRegistryIniFile>(Position->GetKey()));
}
} // namespace

void TCustomAdvPanel::SavePosition()
{
    // Without both a key and a section there is no place to store anything, so the call does
    // nothing. LoadPosition applies the same test.
    if (FPosition->GetKey().empty() || FPosition->GetSection().empty() || ComponentState().Contains(csDesigning))
        return;
    TOwned<TCustomIniFile> store(OpenPositionStore(FPosition.get()).release());
    const String section = FPosition->GetSection();
    store->WriteInteger(section, L"Top", GetTop());
    store->WriteInteger(section, L"Left", GetLeft());
    store->WriteInteger(section, L"Height", GetHeight());
    // Height and Width are those of the moment, so for a collapsed panel one of them is the small
    // size. The expanded size needs its own entry to survive.
    store->WriteInteger(section, L"FullHeight", FFullHeight);
    store->WriteInteger(section, L"Width", GetWidth());
    store->WriteBool(section, L"Collaps", FCollaps);
}

void TCustomAdvPanel::LoadPosition()
{
    if (FPosition->GetKey().empty() || FPosition->GetSection().empty() || ComponentState().Contains(csDesigning))
        return;
    TOwned<TCustomIniFile> store(OpenPositionStore(FPosition.get()).release());
    const String section = FPosition->GetSection();
    // Each missing entry falls back to the current value, so a first start without saved data
    // keeps the designed place and size.
    SetTop(store->ReadInteger(section, L"Top", GetTop()));
    SetLeft(store->ReadInteger(section, L"Left", GetLeft()));
    SetHeight(store->ReadInteger(section, L"Height", GetHeight()));
    SetWidth(store->ReadInteger(section, L"Width", GetWidth()));
    SetCollaps(store->ReadInteger(section, L"Collaps", 0) == 1);
    // Must stay last: collapsing in the line above records the current size in FFullHeight, and
    // that is the small one when the panel was saved collapsed. Reading the entry afterwards puts
    // the expanded size back.
    FFullHeight = store->ReadInteger(section, L"FullHeight", GetHeight());
}
