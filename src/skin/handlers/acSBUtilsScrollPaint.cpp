// The skinned non-client scroll bars: layout (WM_NCCALCSIZE), geometry of
// bars and thumbs, hit testing, painting, and the scroll-bar kind's window
// method. Each bar is composed in one 32-bit bitmap and copied with one blit.
#include "acSBUtils.h"
#include "TacMDIWnd.h"
#include "sAlphaGraph.h"
#include "sFormAnimations.h"
#include "sGraphUtils.h"
#include "sSkinImage.h"
#include "sSkinSection.h"
#include "sSkinText.h"
#include "sVclUtils.h"
#include <cmath>

namespace {

// Takes the bars' room out of the client area at layout, then works from the numbers saved there
// to place, draw and hit-test them. HandleWMNCCalcSize records the border edges and each bar's
// visibility, and the rectangle methods derive the bars' places back from these. Painting and hit
// testing share GetScrollBarMetric and GetThumbPos, so both see the same arrows and thumb. Hover
// and press states come from the shared ScrollTracking record. acWndProc routes the messages, and
// WM_NCPAINT draws no bar until a layout has set ScrollsInitialized.
constexpr UINT FrameChangeFlags = 0x737;

// Gives null for a bar whose handler is gone: the handler's destructor clears sw before it frees
// the bar, and callers treat null as nothing to paint.
TsSkinManager* BarManager(TacScrollBar* Bar)
{
    if (!Bar || !Bar->sw || !Bar->sw->SkinData)
        return nullptr;
    return Bar->sw->SkinData->GetSkinManager();
}

void ReadScrollInfo(TacScrollBar* Bar, HWND Wnd)
{
    // Windows reads cbSize and fMask before it fills the rest, so both are set ahead of each call.
    Bar->ScrollInfo.cbSize = sizeof(SCROLLINFO);
    Bar->ScrollInfo.fMask = SIF_ALL;
    // On failure the old values must not survive, or the thumb would be placed from stale numbers.
    // All zeros make a range of 1 with no page, which GetThumbPos turns into a thumb at the start
    // of the track.
    if (!GetScrollInfo(Wnd, Bar->nBarType, &Bar->ScrollInfo)) {
        Bar->ScrollInfo.nMin = Bar->ScrollInfo.nMax = Bar->ScrollInfo.nPos = Bar->ScrollInfo.nTrackPos = 0;
        Bar->ScrollInfo.nPage = 0;
    }
}

// Writes the bitmap's part R into DC at R's place.
void Blit(HDC DC, const TRect& R, TBitmap* Bmp)
{
    // The copy starts at the bitmap's own origin, so Bmp holds just this bar or corner at R's
    // size, not a picture of the whole window.
    BitBlt(DC, R.left, R.top, R.Width(), R.Height(), Bmp->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
}

// The window's own background under its bars, its offset where the
// window's client area lies in it (the bars read it from their place less
// the client's edges). A skinned form answers with the client's place in
// its picture, which under a border window already holds the skin's border
// beyond the form's own frame, the title above the form's own caption and
// the shadow: nothing is added for them.
TCacheInfo WindowBackground(TacScrollWnd* Handler, HWND Wnd)
{
    TacBGRequest request;
    GetWindowBGInfo(request, Wnd, false);
    TCacheInfo info = BGInfoToCacheInfo(request);
    // An MDI client passes the question to its form, whose picture holds the
    // client where the client window lies in the form.
    if (auto* mdi = dynamic_cast<TacMDIWnd*>(Handler); mdi && info.Bmp) {
        // The offset matters only when there is a bitmap to read from; a plain fill colour looks
        // the same at any place, so it is left alone.
        const TRect inForm = mdi->GetMDIClientRectInForm();
        info.X = inForm.left;
        info.Y = inForm.top;
    }
    return info;
}

// Dims a disabled bar: blended with the window's background image, else mixed with its colour.
void DimBar(TacScrollWnd* Handler, HWND Wnd, TBitmap* Bmp, const TRect& R)
{
    TacBGRequest request;
    GetWindowBGInfo(request, Wnd, false);
    TCacheInfo info = BGInfoToCacheInfo(request);
    // A bar's rectangle is in window coordinates: a skinned form's window
    // starts in its picture where its client does, less the client's edges
    // (at the picture's origin without a border window).
    if (dynamic_cast<TsSkinProvider*>(Handler->SkinData->FOwnerObject)) {
        // cxLeftEdge is -1 until the first layout, so it is clamped to 0. With the client at X 8
        // in the picture and a left edge of 2, a bar at window x 300 reads the background from 300
        // + 8 - 2 = 306.
        info.X -= std::max<Integer>(Handler->cxLeftEdge, 0);
        info.Y -= Handler->cyTopEdge;
    }
    // A background that has neither a bitmap nor a colour other than clFuchsia leaves the bar as
    // it was painted.
    if (info.Bmp) {
        TOwned<TBitmap> back(MakeBitmap32(Bmp->GetWidth(), Bmp->GetHeight()));
        BitBlt(back->GetCanvas()->GetHandle(), 0, 0, Bmp->GetWidth(), Bmp->GetHeight(),
               info.Bmp->GetCanvas()->GetHandle(), R.left + info.X, R.top + info.Y, SRCCOPY);
        BlendRectExceptKey(Bmp, 0, 0, 0xFF00FF, DisabledBlend,
                           TRect(0, 0, Bmp->GetWidth() - 1, Bmp->GetHeight() - 1), back.get());
    } else if (info.FillColor != clFuchsia)
        PaintSoftRoundRect(Bmp, TRect(0, 0, Bmp->GetWidth(), Bmp->GetHeight()), 60, info.FillColor, 0, 0);
}

// The thumb is either normal (0) or hot (1) here; a press gives it no state of its own. The bar
// type is compared too, because both bars of a window use the same part codes.
int ThumbStateFor(HWND Wnd, TacScrollBar* Bar)
{
    const TacScrollTracking& t = ScrollTracking;
    return t.TrackWnd == Wnd && t.HotBar == Bar->nBarType && t.HotPart == spThumb ? 1 : 0;
}

// Pressed (2) wins over hot (1), and hot needs an enabled bar. PressedPart carries no bar type, so
// the caller must pass -1 for the bar that is not being pressed, as PaintScrollBars does.
int ArrowState(HWND Wnd, TacScrollBar* Bar, int Part, int PressedPart, bool Enabled)
{
    const TacScrollTracking& t = ScrollTracking;
    if (t.TrackWnd != Wnd)
        return 0;
    if (PressedPart == Part)
        return 2;
    if (t.HotPart == Part && t.HotBar == Bar->nBarType && Enabled)
        return 1;
    return 0;
}

// What both bars and the corner of one paint ask the window alike: its
// background and whether each bar is enabled. Each question costs a round
// trip to the window or the platform, which is most of a bar's paint.
struct TBarsPaint {
    bool HaveBackground = false;
    TCacheInfo Background;
    int Enabled[2] = {-1, -1}; // by bar type; -1 until a bar's paint asked

    // The first answer is kept and later arguments are ignored, so one object must serve a single
    // window and a single paint.
    const TCacheInfo& BackgroundOf(TacScrollWnd* Handler, HWND Wnd)
    {
        if (!HaveBackground) {
            Background = WindowBackground(Handler, Wnd);
            HaveBackground = true;
        }
        return Background;
    }
    bool BarEnabled(TacScrollBar* Bar)
    {
        // SB_HORZ is 0 and SB_VERT is 1, which makes them direct indexes into Enabled. Any other
        // type, or a null bar, bypasses the cache so that it cannot index outside the array.
        const bool known = Bar && (Bar->nBarType == SB_HORZ || Bar->nBarType == SB_VERT);
        if (!known)
            return IsScrollBarEnabled(Bar);
        // Taken by reference, so the answer written below stays in the array for the other bar and
        // the corner.
        int& enabled = Enabled[Bar->nBarType];
        if (enabled < 0)
            enabled = IsScrollBarEnabled(Bar) ? 1 : 0;
        return enabled != 0;
    }
};

// Paints one bar along X (Vertical false) or Y into a bitmap of R's size;
// Shared carries what the other bar of the same paint already asked.
void PaintBar(TacScrollBar* Bar, HWND Wnd, HDC DC, Integer ThumbPos, Integer PressedPart, const TRect& R,
              bool Vertical, TBarsPaint* Shared = nullptr)
{
    // Stands in when a bar is painted alone; its answers then last for this one call.
    TBarsPaint own;
    TBarsPaint& shared = Shared ? *Shared : own;
    TacScrollWnd* handler = Bar ? Bar->sw : nullptr;
    TsSkinManager* manager = BarManager(Bar);
    // Nothing is drawn while the thumb is being dragged, for a hidden bar, or without a skin
    // manager. DontRepaint holds back the vertical bar here, while the horizontal one goes on.
    if (!handler || handler->fThumbTracking || !Bar->fScrollVisible || (Vertical && handler->DontRepaint) || !manager)
        return;
    const TacConstElementData* scrolls = manager->ConstData.Scrolls;
    if (!manager->IsValidSkinIndex(scrolls[asLeft].SkinIndex))
        return;
    const int length = Vertical ? R.Height() : R.Width();
    if (length <= 1)
        return;
    // Must come before the enabled test and GetThumbPos, since both read Bar->ScrollInfo rather
    // than asking the window.
    ReadScrollInfo(Bar, Wnd);
    // a is the length of one arrow and track is what lies between the two: a bar 200 long with
    // arrows of 17 has a track of 166.
    const int a = GetScrollBarMetric(Bar, false);
    const int track = length - 2 * a;
    bool enabled = shared.BarEnabled(Bar);
    if (handler->SkinData->FOwnerControl)
        enabled = enabled && handler->SkinData->FOwnerControl->GetEnabled();
    // A press recorded for another window must not show on this bar, so it is dropped before the
    // arrow and page states are chosen.
    if (ScrollTracking.TrackWnd != Wnd)
        PressedPart = -1;
    const int arrow1 = ArrowState(Wnd, Bar, spArrow1, PressedPart, enabled);
    const int arrow2 = ArrowState(Wnd, Bar, spArrow2, PressedPart, enabled);
    TRect trackRect = R;
    Integer thumbSize = 0, thumbPos = 0;
    // The position comes back in R's coordinates, arrow included, not counted from the start of
    // the track.
    GetThumbPos(Bar, trackRect, thumbSize, thumbPos);
    // -1 asks for the position worked out from the scroll info. Any other value replaces it and
    // must be in R's coordinates as well, because start is subtracted from it below.
    if (ThumbPos != -1)
        thumbPos = ThumbPos;
    TOwned<TBitmap> bmp(MakeBitmap32(R.Width(), R.Height()));
    const TCacheInfo ci = shared.BackgroundOf(handler, Wnd);
    // The background's own offset is added where it is read (CopyParentBitmap).
    const TPoint offset(R.left - std::max<Integer>(handler->cxLeftEdge, 0), R.top - handler->cyTopEdge);
    const TacSide half1 = Vertical ? asTop : asLeft, half2 = Vertical ? asBottom : asRight;
    // Draws one half of the track into the bar's bitmap. The part is in bitmap coordinates, while
    // the point passed along places it against the client so that the background lines up. A half
    // without a valid skin element, or with no area, is skipped.
    auto paintHalf = [&](TacSide side, const TRect& part, int state) {
        const TacConstElementData& e = scrolls[side];
        if (!manager->IsValidSkinIndex(e.SkinIndex) || part.IsEmpty())
            return;
        PaintSkinItemWithBorderImage(e.SkinIndex, e.MaskIndex, e.BGIndex[0], ci, state, part,
                                     TPoint(offset.x + part.left, offset.y + part.top), bmp.get(), manager);
    };
    const int start = Vertical ? R.top : R.left;
    // With room for both arrows the bar gets halves, arrows and thumb, in that order, because each
    // is drawn over the one before. A shorter bar has no track and no thumb.
    if (2 * a < length) {
        // The halves meet under the middle of the thumb, which hides the seam. A thumb of 40 at 80
        // in a bar starting at 0 puts it at 100. Each half can then show its own pressed state for
        // a click on that side.
        const int m = thumbPos + thumbSize / 2 - start;
        paintHalf(half1, Vertical ? TRect(0, 0, R.Width(), m) : TRect(0, 0, m, R.Height()),
                  PressedPart == spPage1 ? 2 : 0);
        paintHalf(half2, Vertical ? TRect(0, m, R.Width(), R.Height()) : TRect(m, 0, R.Width(), R.Height()),
                  PressedPart == spPage2 ? 2 : 0);
        if (a > 0) {
            PaintScrollArrow(Vertical ? TRect(0, 0, R.Width(), a) : TRect(0, 0, a, R.Height()), arrow1, bmp.get(),
                             half1, handler->SkinData);
            PaintScrollArrow(Vertical ? TRect(0, R.Height() - a, R.Width(), R.Height())
                                      : TRect(R.Width() - a, 0, R.Width(), R.Height()),
                             arrow2, bmp.get(), half2, handler->SkinData);
        }
        // The thumb is left out when the page covers the whole span. With nMin 0, nMax 99 and a
        // track of 166, a page of 100 gives 168, more than the track, so no thumb is drawn; a page
        // of 99 gives 166 and the thumb appears.
        if (enabled && thumbSize > 0 && VisibleThumbLimit(Bar->ScrollInfo, track) <= track) {
            const int p = thumbPos - start;
            PaintScrollThumb(Vertical ? TRect(0, p, R.Width(), p + thumbSize) : TRect(p, 0, p + thumbSize, R.Height()),
                             ThumbStateFor(Wnd, Bar), bmp.get(), Vertical, manager);
        }
    } else {
        // The arrows share the whole bar and the second takes the odd pixel: a length of 31 splits
        // into 15 and 16.
        const int h = length / 2;
        const TRect first = Vertical ? TRect(0, 0, R.Width(), h) : TRect(0, 0, h, R.Height());
        const TRect second = Vertical ? TRect(0, h, R.Width(), R.Height()) : TRect(h, 0, R.Width(), R.Height());
        paintHalf(half1, first, 0);
        paintHalf(half2, second, 0);
        PaintScrollArrow(first, arrow1, bmp.get(), half1, handler->SkinData);
        PaintScrollArrow(second, arrow2, bmp.get(), half2, handler->SkinData);
    }
    // Dimming works on the finished picture, so it has to follow the halves, arrows and thumb and
    // come before the copy to the window.
    if (!enabled)
        DimBar(handler, Wnd, bmp.get(), R);
    Blit(DC, R, bmp.get());
}

} // namespace

// ---------------------------------------------------------------------------
// Geometry.

Integer GetScrollBarMetric(TacScrollBar* Bar, bool WantWidth)
{
    // WantWidth asks for the bar's thickness, otherwise the result is the length of one arrow. At
    // each level a negative value means not set, and the search goes on from the control's own
    // scroll data to the manager and the bar itself.
    if (!Bar)
        return 0;
    TsSkinManager* manager = BarManager(Bar);
    const TacScrollData* data = nullptr;
    // The cast gives null for skin data of another class, and the lookup then falls through to the
    // manager's settings.
    if (Bar->sw)
        if (auto* scrollData = dynamic_cast<TsScrollWndData*>(Bar->sw->SkinData))
            data = Bar->nBarType == SB_HORZ ? scrollData->FHorzScrollData : scrollData->FVertScrollData;
    const Integer barWidth = manager ? manager->GetScrollBarWidth() : -1;
    if (WantWidth) {
        if (data && data->FScrollWidth >= 0)
            return data->FScrollWidth;
        if (barWidth >= 0)
            return barWidth;
        if (Bar->nArrowWidth >= 0)
            return Bar->nArrowWidth;
        // A negative nArrowWidth is a multiplier for the system's bar size: -1 gives the system
        // size and -2 twice that, so 17 becomes 34.
        return -Bar->nArrowWidth * GetSystemMetrics(Bar->nBarType == SB_HORZ ? SM_CYHSCROLL : SM_CXVSCROLL);
    }
    if (data && data->FButtonsSize >= 0)
        return data->FButtonsSize;
    if (manager && manager->ScrollsOptions() && manager->ScrollsOptions()->GetButtonsSize() >= 0)
        return manager->ScrollsOptions()->GetButtonsSize();
    // For arrows the bar's own length comes ahead of the manager's bar width, the reverse of the
    // order used for the thickness above.
    if (Bar->nArrowLength >= 0)
        return Bar->nArrowLength;
    if (barWidth >= 0)
        return barWidth;
    return -Bar->nArrowLength * SysScrollArrowWidth;
}

// Gives the rectangle in screen coordinates by undoing the layout: border edges first, then the
// room of the vertical bar on whichever side it stands. In a window from 0 to 300 with edges of 2
// and a right-hand bar of 17, it runs from 2 to 281. A hidden bar gets no height.
void TacScrollWnd::GetHorzBarRect(HWND Wnd, TRect& R)
{
    GetWindowRect(Wnd, &R);
    const int vert = sBarVert && sBarVert->fScrollVisible ? GetScrollBarMetric(sBarVert, true) : 0;
    const int horz = sBarHorz && sBarHorz->fScrollVisible ? GetScrollBarMetric(sBarHorz, true) : 0;
    R.left += std::max<Integer>(cxLeftEdge, 0) + (fLeftScrollbar ? vert : 0);
    R.right -= cxRightEdge + (fLeftScrollbar ? 0 : vert);
    R.bottom -= cyBottomEdge;
    R.top = R.bottom - horz;
}

// Screen coordinates again. The bottom stops above the horizontal bar, which leaves the square
// where the two meet to CornerRect. A hidden bar gets no width.
void TacScrollWnd::GetVertBarRect(HWND Wnd, TRect& R)
{
    GetWindowRect(Wnd, &R);
    const int vert = sBarVert && sBarVert->fScrollVisible ? GetScrollBarMetric(sBarVert, true) : 0;
    const int horz = sBarHorz && sBarHorz->fScrollVisible ? GetScrollBarMetric(sBarHorz, true) : 0;
    R.top += cyTopEdge;
    R.bottom -= horz + cyBottomEdge;
    if (fLeftScrollbar) {
        R.left += std::max<Integer>(cxLeftEdge, 0);
        R.right = R.left + vert;
    } else {
        R.right -= cxRightEdge;
        R.left = R.right - vert;
    }
}

// Returns false and leaves R untouched for any kind other than the two bars.
bool TacScrollWnd::GetBarRect(int Kind, HWND Wnd, TRect& R)
{
    if (Kind == SB_HORZ)
        GetHorzBarRect(Wnd, R);
    else if (Kind == SB_VERT)
        GetVertBarRect(Wnd, R);
    else
        return false;
    return true;
}

// The corner takes its columns from the vertical bar and its rows from the horizontal one, in
// screen coordinates. It exists only while both bars are visible.
TRect TacScrollWnd::CornerRect(HWND Wnd)
{
    if (!sBarHorz || !sBarVert || !sBarHorz->fScrollVisible || !sBarVert->fScrollVisible)
        return TRect();
    TRect horz, vert;
    GetHorzBarRect(Wnd, horz);
    GetVertBarRect(Wnd, vert);
    return TRect(vert.left, horz.top, vert.right, horz.bottom);
}

// Example with no minimum in play: R from 0 to 200, arrows of 17, nMin 0, nMax 99, nPage 20, nPos
// 40. The track is 166, the size 20 * 166 / 100 = 33, the offset 40 * 133 / 80 = 67 after
// rounding, and the thumb starts at 17 + 67 = 84. ScrollInfo must have been read beforehand.
bool GetThumbPos(TacScrollBar* Bar, const TRect& R, Integer& ThumbSize, Integer& ThumbPos)
{
    const int a = GetScrollBarMetric(Bar, false);
    const bool horizontal = Bar->nBarType == SB_HORZ;
    const int length = horizontal ? R.Width() : R.Height();
    const int track = length - 2 * a;
    const SCROLLINFO& si = Bar->ScrollInfo;
    const int range = si.nMax - si.nMin + 1;
    int size;
    // Without a page there is no proportion to show, so the thumb takes the arrow's length or the
    // bar's minimum, whichever is larger.
    if (si.nPage == 0)
        size = std::max<Integer>(a, Bar->nMinThumbSize);
    else
        size = range > 0 ? MulDiv(static_cast<int>(si.nPage), track, range) : 0;
    // A bar without arrows has a floor of 19 for its thumb; otherwise nMinThumbSize is the floor.
    if (a == 0 && size < 19)
        size = 19;
    else
        size = std::max<Integer>(size, Bar->nMinThumbSize);
    int offset = 0;
    if (range > 0) {
        // A window scrolls no further than nMax - nPage + 1, so the page is taken off the range;
        // the last position then puts the thumb's end at the end of the track. A page as large as
        // the range makes the divisor 0, and the offset stays 0.
        const int divisor = range - std::max(1, static_cast<int>(si.nPage));
        offset = divisor != 0 ? MulDiv(si.nPos - si.nMin, track - size, divisor) : 0;
        // A minimum size can make the thumb longer than its track. The inner max keeps the upper
        // bound from going below 0, which std::clamp does not allow, and the clamp also catches
        // positions outside the range.
        offset = std::clamp(offset, 0, std::max(0, track - size));
    }
    ThumbSize = size;
    ThumbPos = (horizontal ? R.left : R.top) + a + offset;
    return true;
}

// Divides by nMax - nMin without the + 1 that GetThumbPos uses, so the result passes the track's
// length once the page is larger than that difference. MulDiv returns -1 when nMin equals nMax.
Integer VisibleThumbLimit(const SCROLLINFO& Info, Integer Track)
{
    return MulDiv(static_cast<int>(Info.nPage), Track, Info.nMax - Info.nMin);
}

namespace {

// Works on one axis, so both bars share it. Along, Start and End must be in R's coordinates,
// because the thumb position from GetThumbPos is. -1 means that no part was hit.
Integer HitTestAlong(TacScrollBar* Bar, const TRect& R, int Along, int Start, int End)
{
    const int a = GetScrollBarMetric(Bar, false);
    const int length = End - Start;
    // In a bar too short for two full arrows, each takes half the length, in line with what
    // PaintBar draws.
    const int e = 2 * a < length ? a : length / 2;
    int part = -1;
    if (Along >= Start && Along < Start + e)
        part = spArrow1;
    else if (Along >= End - e && Along < End)
        part = spArrow2;
    else {
        Integer size = 0, pos = 0;
        GetThumbPos(Bar, R, size, pos);
        // A thumb that fills the track leaves nothing to drag or page, so the space between the
        // arrows reports no part.
        if (size >= length - 2 * a)
            return -1;
        if (Along >= pos && Along < pos + size)
            part = spThumb;
        else if (Along >= Start + e && Along < pos)
            part = spPage1;
        else if (Along >= pos + size && Along < End - e)
            part = spPage2;
    }
    // Shift turns a click beside the thumb into a jump. The high bit of GetAsyncKeyState makes the
    // value negative while the key is down, and it tells the key's state now, not at the time of
    // the message.
    if ((part == spPage1 || part == spPage2) && GetAsyncKeyState(VK_SHIFT) < 0)
        part = spJump;
    return part;
}

} // namespace

// Checks the direction across the bar first; HitTestAlong sees just the position along it.
Integer HitTestHorz(TacScrollBar* Bar, const TRect& R, Integer X, Integer Y)
{
    if (Y < R.top || Y >= R.bottom)
        return -1;
    return HitTestAlong(Bar, R, X, R.left, R.right);
}

Integer HitTestVert(TacScrollBar* Bar, const TRect& R, Integer X, Integer Y)
{
    if (X < R.left || X >= R.right)
        return -1;
    return HitTestAlong(Bar, R, Y, R.top, R.bottom);
}

// Y comes before X in this parameter list, while the two functions it calls take X first. A
// swapped pair would still compile.
Integer ScrollHitTest(TacScrollBar* Bar, HWND Wnd, const TRect& R, Integer Y, Integer X)
{
    (void)Wnd;
    if (!Bar)
        return -1;
    if (Bar->nBarType == SB_HORZ)
        return HitTestHorz(Bar, R, X, Y);
    if (Bar->nBarType == SB_VERT)
        return HitTestVert(Bar, R, X, Y);
    return -1;
}

// The answer combines the bar's own flags with what the system reports. It reads Bar->ScrollInfo
// without refreshing it, so callers load that first if they need current numbers.
bool IsScrollBarEnabled(TacScrollBar* Bar)
{
    if (!Bar || !Bar->sw)
        return false;
    HWND wnd = Bar->sw->CtrlHandle;
    // Where the system function is not available, having the bar's style bit is taken as enabled.
    if (!acGetScrollBarInfo)
        return (GetWindowLongPtrW(wnd, GWL_STYLE) & (Bar->nBarType == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
    SCROLLBARINFO info{};
    info.cbSize = sizeof(info);
    const LONG id = Bar->nBarType == SB_HORZ ? OBJID_HSCROLL : Bar->nBarType == SB_VERT ? OBJID_VSCROLL : OBJID_CLIENT;
    // A window that cannot answer for this bar counts as disabled.
    if (!acGetScrollBarInfo(wnd, id, &info))
        return false;
    if ((Bar->fScrollFlags & 3) == 3)
        return false;
    const SCROLLINFO& si = Bar->ScrollInfo;
    // With this flag set, the bar also needs something to scroll: a page no larger than nMax, a
    // range that is not empty and an nMax other than 0.
    if ((Bar->fScrollFlags & 4) &&
        !(si.nMax >= static_cast<int>(si.nPage) && si.nMin < si.nMax && si.nMax != 0))
        return false;
    // The first entry of rgstate describes the bar as a whole; the later ones belong to its
    // arrows, pages and thumb.
    return !(info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
}

// Tells whether the window's outer corner touches the client corner of a parent that is not itself
// a child window. R is the corner in screen coordinates, and the border edges are added back to
// reach the window's outline.
bool IsAtParentCorner(TacScrollWnd* Handler, HWND Wnd, const TRect& R)
{
    HWND parent = GetParent(Wnd);
    if (!parent || (GetWindowLongPtrW(parent, GWL_STYLE) & WS_CHILD))
        return false;
    RECT client{};
    GetClientRect(parent, &client);
    // Two points are mapped at once, which turns both corners of the client rectangle into screen
    // coordinates for the comparisons below.
    MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&client), 2);
    if (R.bottom + Handler->cyBottomEdge != client.bottom)
        return false;
    if (Handler->fLeftScrollbar)
        return R.left - std::max<Integer>(Handler->cxLeftEdge, 0) == client.left;
    return R.right + Handler->cxRightEdge == client.right;
}

// ---------------------------------------------------------------------------
// Painting.

TRect ExtendScrollArrowRect(const TRect& R, TsCommonData* SkinData, TacSide Side)
{
    // Grows an arrow toward the track when the skin marks its element for it; the outer edge stays
    // in place. A mask 20 wide moves the left arrow's inner edge by 20 - 17 = 3, and one narrower
    // than 17 pulls it in. Without a manager or valid indexes, R comes back unchanged.
    TsSkinManager* manager = SkinData ? SkinData->GetSkinManager() : nullptr;
    if (!manager)
        return R;
    const TacConstElementData& e = manager->ConstData.ScrollBtns[Side];
    if (!manager->IsValidSkinIndex(e.SkinIndex) || !manager->gd[e.SkinIndex].ReservedBoolean ||
        !manager->IsValidImgIndex(e.MaskIndex))
        return R;
    const TsMaskData& m = manager->ma[e.MaskIndex];
    TRect r = R;
    switch (Side) {
    case asLeft: r.right += m.Width - 17; break;
    case asTop: r.bottom += m.Height - 17; break;
    case asRight: r.left -= m.Width - 17; break;
    case asBottom: r.top -= m.Height - 17; break;
    }
    return r;
}

void PaintScrollArrow(const TRect& R, Integer State, TBitmap* Bitmap, TacSide Side, TsCommonData* SkinData)
{
    // Builds the arrow in a bitmap of its own with Bitmap as the background, so see-through parts
    // of the skin show the track. The track halves must therefore already be in Bitmap.
    TsSkinManager* manager = SkinData ? SkinData->GetSkinManager() : nullptr;
    if (R.IsEmpty() || !manager || !Bitmap)
        return;
    const TacConstElementData& e = manager->ConstData.ScrollBtns[Side];
    // The grown rectangle may pass the bar's edges, so it is cut to the bitmap before anything is
    // read from or written to it.
    TRect p = ExtendScrollArrowRect(R, SkinData, Side);
    { const TRect bounds(0, 0, Bitmap->GetWidth(), Bitmap->GetHeight()); IntersectRect(&p, &p, &bounds); }
    if (p.IsEmpty())
        return;
    TOwned<TBitmap> bmp(MakeBitmap32(p.Width(), p.Height()));
    TCacheInfo ci;
    ci.Bmp = Bitmap;
    ci.X = p.left;
    ci.Y = p.top;
    ci.Ready = true;
    if (manager->IsValidSkinIndex(e.SkinIndex)) {
        // A skin may define fewer states than are asked for: with 2 states, a pressed arrow (2) is
        // drawn as hot (1). The max below covers an element with no states at all.
        State = std::min<Integer>(State, manager->gd[e.SkinIndex].States - 1);
        PaintSkinItemWithBorderImage(e.SkinIndex, e.MaskIndex, e.BGIndex[State > 0 ? 1 : 0], ci, std::max(0, State),
                                     TRect(0, 0, p.Width(), p.Height()), TPoint(0, 0), bmp.get(), manager);
    } else
        BitBlt(bmp->GetCanvas()->GetHandle(), 0, 0, p.Width(), p.Height(), Bitmap->GetCanvas()->GetHandle(), p.left,
               p.top, SRCCOPY);
    // The glyph is centred in the arrow as it was asked for, not in the grown rectangle, so the
    // extension does not shift it.
    const TRect inR(R.left - p.left, R.top - p.top, R.right - p.left, R.bottom - p.top);
    if (!manager->IsValidImgIndex(e.GlyphIndex)) {
        // Props is read at this index below, so the state is held within 0 to 2.
        const int state = std::clamp<Integer>(State, 0, 2);
        TColor color = manager->IsValidSkinIndex(e.SkinIndex) ? manager->gd[e.SkinIndex].Props[state].FontColor.Color
                                                             : manager->GetGlobalFontColor();
        TRect g = inR;
        if (state == 2 && ContentShiftsOnClick(e.SkinIndex, manager))
            OffsetRect(&g, 1, 1);
        static constexpr int directions[4] = {0, 1, 2, 3};
        PaintArrowGlyph(bmp.get(), color, clNone, g, directions[Side], 0, 0,
                        static_cast<int>(manager->Options.ActualArrowStyle()));
    } else {
        const TsMaskData& g = manager->ma[e.GlyphIndex];
        const int gw = g.Width, gh = g.Height;
        // floor rounds down even when the glyph is larger than the arrow: 16 - 19 gives -1.5 and
        // then -2, where integer division would stop at -1.
        const int x = inR.left + static_cast<int>(floor((inR.Width() - gw) / 2.0));
        const int y = inR.top + static_cast<int>(floor((inR.Height() - gh) / 2.0));
        DrawSkinImageAt(bmp.get(), TRect(x, y, x + gw, y + gh), std::min<Integer>(State, g.ImageCount - 1), 1, g, ci);
    }
    BitBlt(Bitmap->GetCanvas()->GetHandle(), p.left, p.top, p.Width(), p.Height(), bmp->GetCanvas()->GetHandle(), 0,
           0, SRCCOPY);
}

// Works like PaintScrollArrow: the track already in Bitmap is the background, and the result is
// copied back over it. Called before the halves are drawn, it would blend with an empty bar and
// then be covered.
void PaintScrollThumb(const TRect& R, Integer State, TBitmap* Bitmap, bool Vertical, TsSkinManager* SkinManager)
{
    if (R.IsEmpty() || !SkinManager || !Bitmap)
        return;
    const TacConstElementData& e = SkinManager->ConstData.Sliders[Vertical ? 1 : 0];
    if (!SkinManager->IsValidSkinIndex(e.SkinIndex))
        return;
    TOwned<TBitmap> bmp(MakeBitmap32(R.Width(), R.Height()));
    TCacheInfo ci;
    ci.Bmp = Bitmap;
    ci.X = R.left;
    ci.Y = R.top;
    ci.Ready = true;
    PaintSkinItemWithBorderImage(e.SkinIndex, e.MaskIndex, e.BGIndex[State > 0 ? 1 : 0], ci, State,
                                 TRect(0, 0, R.Width(), R.Height()), TPoint(0, 0), bmp.get(), SkinManager);
    if (SkinManager->IsValidImgIndex(e.GlyphIndex)) {
        const TsMaskData& g = SkinManager->ma[e.GlyphIndex];
        const int x = (R.Width() - g.Width) / 2, y = (R.Height() - g.Height) / 2;
        DrawSkinImageAt(bmp.get(), TRect(x, y, x + g.Width, y + g.Height), std::min<Integer>(State, g.ImageCount - 1),
                        1, g, ci);
    }
    BitBlt(Bitmap->GetCanvas()->GetHandle(), R.left, R.top, R.Width(), R.Height(), bmp->GetCanvas()->GetHandle(), 0, 0,
           SRCCOPY);
}

// Passes no shared answers, so a bar painted this way asks the window for its background and
// enabled state afresh. R is in DC's coordinates.
void PaintHorzScrollBar(TacScrollBar* Bar, HWND Wnd, HDC DC, Integer ThumbPos, Integer PressedPart, const TRect& R)
{
    PaintBar(Bar, Wnd, DC, ThumbPos, PressedPart, R, false);
}

void PaintVertScrollBar(TacScrollBar* Bar, HWND Wnd, HDC DC, Integer ThumbPos, Integer PressedPart, const TRect& R)
{
    PaintBar(Bar, Wnd, DC, ThumbPos, PressedPart, R, true);
}

void PaintScrollBar(TacScrollBar* Bar, HWND Wnd, HDC DC, Integer ThumbPos, Integer PressedPart, const TRect& R)
{
    // Whatever is not vertical goes to the horizontal painter, a null bar included, which PaintBar
    // then turns away.
    if (Bar && Bar->nBarType == SB_VERT)
        PaintVertScrollBar(Bar, Wnd, DC, ThumbPos, PressedPart, R);
    else
        PaintHorzScrollBar(Bar, Wnd, DC, ThumbPos, PressedPart, R);
}

// Paints both bars and then the corner between them. ThumbPos is passed on to both, and -1 lets
// each work out its own. DC may be null, in which case the window's own DC is used.
void TacScrollWnd::PaintScrollBars(HWND Wnd, Integer ThumbPos, HDC DC)
{
    if (!SkinData || SkinData->CheckUpdating())
        return;
    TControl* control = SkinData->FOwnerControl;
    if (control && control->ControlState.Contains(csCreating))
        return;
    // A window that is not visible yet still passes when its control says it is.
    if (!IsWindowVisible(Wnd) && !(control && control->GetVisible()))
        return;
    // The bars copy their background from the window's cached picture, so a stale one is rebuilt
    // first; HandleCommand answers this in SKC_BUILD_CACHE.
    if (SkinData->BGChanged)
        SendWndMessage(Wnd, SkinCommandMessage, SkinCommandWParam(SKC_BUILD_CACHE), 0);
    // The bars lie in the non-client area: the whole window's DC.
    const TGivenOrWindowDC target(DC, Wnd, true);
    const HDC dc = target.Get();
    TRect wr;
    GetWindowRect(Wnd, &wr);
    TBarsPaint shared;
    for (TacScrollBar* bar : {sBarHorz, sBarVert}) {
        if (!bar || !bar->fScrollVisible)
            continue;
        TRect r;
        GetBarRect(bar->nBarType, Wnd, r);
        // Bar rectangles are in screen coordinates, while a window DC starts at the window's top
        // left corner.
        OffsetRect(&r, -wr.left, -wr.top);
        // The press belongs to a single bar; without the bar-type check the same part would light
        // up on both.
        const int pressed =
            ScrollTracking.TrackWnd == Wnd && ScrollTracking.CurrentBar == bar->nBarType ? ScrollTracking.ShownPressed
                                                                                           : -1;
        PaintBar(bar, Wnd, dc, ThumbPos, pressed, r, bar->nBarType == SB_VERT, &shared);
    }
    TRect corner = CornerRect(Wnd);
    TsSkinManager* manager = SkinData->GetSkinManager();
    if (corner.IsEmpty() || !manager)
        return;
    TRect local = corner;
    OffsetRect(&local, -wr.left, -wr.top);
    TOwned<TBitmap> bmp(MakeBitmap32(local.Width(), local.Height()));
    const TacConstElementData& e = manager->ConstData.Scrolls[asLeft];
    HDC bdc = bmp->GetCanvas()->GetHandle();
    const RECT all{0, 0, local.Width(), local.Height()};
    // The corner has no skin element of its own and follows the left half of the horizontal bar.
    // If that is missing or fully transparent, the window's background shows through instead of a
    // colour.
    const bool seeThrough = !manager->IsValidSkinIndex(e.SkinIndex) || manager->gd[e.SkinIndex].Props[0].Transparency == 100;
    if (seeThrough) {
        const TCacheInfo& ci = shared.BackgroundOf(this, Wnd);
        if (ci.Bmp)
            BitBlt(bdc, 0, 0, local.Width(), local.Height(), ci.Bmp->GetCanvas()->GetHandle(), local.left + ci.X,
                   local.top + ci.Y, SRCCOPY);
        else {
            TBrushHandle brush(CreateSolidBrush(ColorToRGB(manager->GetGlobalColor())));
            FillRect(bdc, &all, brush.Get());
        }
    } else {
        TColor color = manager->gd[e.SkinIndex].Props[0].Color;
        // clFuchsia stands for no colour here, as it does in DimBar, and the manager's global
        // colour takes its place.
        if (color == clFuchsia)
            color = manager->GetGlobalColor();
        // One disabled bar is enough to dim the corner, so that it does not stand out beside it.
        if (!shared.BarEnabled(sBarHorz) || !shared.BarEnabled(sBarVert)) {
            const TColor controlColor = SkinData->BackgroundColor(SkinData->GetHotState(), Wnd);
            color = MixColors(ColorToRGB(color), ColorToRGB(controlColor), DisabledBlend);
        }
        TBrushHandle brush(CreateSolidBrush(ColorToRGB(color)));
        FillRect(bdc, &all, brush.Get());
    }
    TRect cornerBar = corner;
    // The grip is drawn only where the window fills the corner of its parent's client area. The
    // test needs screen coordinates, so it gets corner rather than local.
    if (IsAtParentCorner(this, Wnd, cornerBar) && manager->IsValidImgIndex(manager->ConstData.GripRightBottom)) {
        const TsMaskData& g = manager->ma[manager->ConstData.GripRightBottom];
        TCacheInfo ci;
        ci.Bmp = bmp.get();
        ci.Ready = true;
        DrawSkinImageAt(bmp.get(),
                        TRect(local.Width() - g.Width, local.Height() - g.Height, local.Width(), local.Height()), 0, 1,
                        g, ci);
    }
    Blit(dc, local, bmp.get());
}

// Refreshes the scroll info of both bars even when Repaint is false. It does nothing during
// destruction, during a skin update or while the window is hidden, and a running animation holds
// back just the painting.
void TacScrollWnd::UpdateScrollBars(bool Repaint)
{
    if (InDestroying || !SkinData || SkinData->GetUpdating() || !IsWindowVisible(CtrlHandle) || !sBarHorz ||
        !sBarVert)
        return;
    ReadScrollInfo(sBarHorz, CtrlHandle);
    ReadScrollInfo(sBarVert, CtrlHandle);
    if (Repaint && !AnimationRunning)
        PaintScrollBars(CtrlHandle, -1, nullptr);
}

// ---------------------------------------------------------------------------
// The scroll-bar kind's life and window method.

void TacScrollWnd::InitSkinData()
{
    // -1 marks edges that no layout has measured yet; the users of cxLeftEdge clamp it to 0 for
    // that reason.
    cxLeftEdge = -1;
    ScrollsInitialized = false;
    SkinData = New<TsScrollWndData>(nullptr, true);
    SkinData->Loading = true;
}

void TacScrollWnd::BeforeDestruction()
{
    // Set first, so that an UpdateScrollBars call arriving during the steps below returns without
    // painting.
    InDestroying = true;
    EndScrollTracking(CtrlHandle);
    ReleaseCacheFont(this);
    TacMainWnd::BeforeDestruction();
}

TacScrollWnd::~TacScrollWnd()
{
    // The back pointer is cleared before each bar is freed, so nothing that runs in between can
    // reach this half-destroyed handler through it.
    for (TacScrollBar** bar : {&sBarHorz, &sBarVert})
        if (*bar) {
            (*bar)->sw = nullptr;
            FreeAndNil(*bar);
        }
    // The system's bars come back.
    if (IsWindow(CtrlHandle) && !(Application && Application->Terminated()))
        SetWindowPos(CtrlHandle, nullptr, 0, 0, 0, 0, FrameChangeFlags);
}

LRESULT TacScrollWnd::Prev(TMessage& Message)
{
    // CallPrevWndProc takes LParam ahead of WParam, the reverse of the usual order. The result is
    // stored in the message as well, where acWndProc's callers look for it.
    Message.Result = CallPrevWndProc(CtrlHandle, Message.Msg, Message.LParam, Message.WParam);
    return Message.Result;
}

void TacScrollWnd::HandleWMNCCalcSize(TMessage& Message)
{
    // LParam leads to the window's rectangle in both forms of this message, since
    // NCCALCSIZE_PARAMS begins with it. It is rewritten in place, hence the copy in old. Both bar
    // objects must exist by now.
    auto* params = reinterpret_cast<RECT*>(Message.LParam);
    const RECT old = *params;
    const LONG_PTR style = GetWindowLongPtrW(CtrlHandle, GWL_STYLE);
    TControl* control = SkinData->FOwnerControl;
    // A memo is also a TCustomEdit, so it has to be excluded by name. A plain edit goes to the
    // replaced procedure with its style bits untouched.
    const bool plainEdit = dynamic_cast<TCustomEdit*>(control) && !dynamic_cast<TCustomMemo*>(control);
    if (!plainEdit) {
        if (style & (WS_HSCROLL | WS_VSCROLL)) {
            // The replaced procedure lays out without bars; the style goes
            // back on every way out.
            struct TStyleGuard {
                TacScrollWnd* Self;
                LONG_PTR Style;
                ~TStyleGuard()
                {
                    // The style goes back before the flag is cleared, so the WM_STYLECHANGED that
                    // this call raises is swallowed by acWndProc too.
                    SetWindowLongPtrW(Self->CtrlHandle, GWL_STYLE, Style);
                    Self->bPreventStyleChange = false;
                }
            } guard{this, style};
            bPreventStyleChange = true;
            SetWindowLongPtrW(CtrlHandle, GWL_STYLE, style & ~(WS_HSCROLL | WS_VSCROLL));
            Prev(Message);
        } else
            Prev(Message);
        TsSkinManager* manager = SkinData->GetSkinManager();
        if (!dynamic_cast<TsSkinProvider*>(SkinData->FOwnerObject) && SkinData->COC != 10 && manager &&
            manager->IsValidSkinIndex(SkinData->SkinIndex)) {
            // A negative offset widens the client into the border: -1 moves each side out by one
            // pixel. It applies only where the border is wider than one pixel, and not to skinned
            // forms.
            const int offset = manager->gd[SkinData->SkinIndex].ScrollBorderOffset;
            if (offset < 0 && params->left - old.left > 1)
                InflateRect(params, -offset, -offset);
        }
    } else
        Prev(Message);
    // Measured before the bars take their share, so these fields hold the border alone. The
    // rectangle methods add the bar sizes to them, and taking them later would count a bar twice.
    cxLeftEdge = params->left - old.left;
    cxRightEdge = old.right - params->right;
    cyTopEdge = params->top - old.top;
    cyBottomEdge = old.bottom - params->bottom;
    // style was read before the bits were stripped, so it still tells which bars the window asked
    // for.
    sBarHorz->fScrollFlags = (style & WS_HSCROLL) ? 8 : 0;
    const int horz = GetScrollBarMetric(sBarHorz, true);
    // A bar that does not fit in the remaining client area is hidden instead of leaving a negative
    // height. The horizontal bar is settled first, then the vertical one by width.
    sBarHorz->fScrollVisible = (sBarHorz->fScrollFlags & 8) && params->bottom - params->top >= horz;
    if (sBarHorz->fScrollVisible)
        params->bottom -= horz;
    sBarVert->fScrollFlags = (style & WS_VSCROLL) ? 8 : 0;
    const int vert = GetScrollBarMetric(sBarVert, true);
    sBarVert->fScrollVisible = (sBarVert->fScrollFlags & 8) && params->right - params->left >= vert;
    if (sBarVert->fScrollVisible) {
        if (fLeftScrollbar)
            params->left += vert;
        else
            params->right -= vert;
    }
    ScrollsInitialized = true;
}

// Runs in stages: messages that matter with or without a skin, then the ways out for destroyed and
// unskinned windows, then the skinned handling. A case that returns has dealt with the message;
// one that breaks still reaches Prev.
void TacScrollWnd::acWndProc(TMessage& Message)
{
    TControl* control = SkinData ? SkinData->FOwnerControl : nullptr;
    switch (Message.Msg) {
    case WM_DESTROY:
    case WM_NCDESTROY:
        if (!Destroyed) {
            EndScrollTracking(CtrlHandle);
            // Speed buttons have no window of their own and would not receive WM_DESTROY, so it is
            // passed to them by hand.
            if (auto* parent = dynamic_cast<TWinControl*>(control))
                for (int i = parent->ControlCount() - 1; i >= 0; --i)
                    if (parent->Controls(i)->InheritsFrom(L"TSpeedButton"))
                        parent->Controls(i)->Perform(WM_DESTROY, 0, 0);
            TacMainWnd* self = this;
            if (OldWndProc || OldProc) {
                if (control) {
                    UnhookScrollWndHandler(CtrlHandle, false, false, self);
                    SendWndMessage(CtrlHandle, Message.Msg, Message.WParam, Message.LParam);
                } else {
                    ReleaseCacheFont(this);
                    Prev(Message);
                    if (Message.Result == 0)
                        UnhookScrollWndHandler(CtrlHandle, false, false, self);
                }
                Message.Result = 1;
            } else
                Message.Result = SendWndMessage(CtrlHandle, Message.Msg, Message.WParam, Message.LParam);
            if (SkinData && SkinData->FCacheBmp)
                SkinData->FCacheBmp->SetSize(0, 0);
            return;
        }
        break;
    case WM_CONTEXTMENU:
        if (!Destroyed)
            HookOwnerPopupMenu(this);
        break;
    // Swallowed while the handler is alive, so the replaced procedure does not see it.
    case WM_UPDATEUISTATE:
        if (!Destroyed)
            return;
        break;
    case 0xB033:   // CM_RECREATEWND
        if (!Destroyed && !IsWindowVisible(CtrlHandle) && control && control->InheritsFrom(L"TCustomComboBox") &&
            control->GetName().empty())
            return;
        break;
    default:
        break;
    }
    // A destroyed handler still in a bare window's chain passes everything
    // on: the window's own procedure must see WM_NCDESTROY.
    if (Destroyed) {
        Prev(Message);
        return;
    }
    // An unskinned window keeps its own behaviour. Two commands are still heard: a load of the
    // matching skin, which refreshes the indexes so the window can become skinned, and the query
    // for the skin data.
    if (!SkinData || !SkinData->Skinned(false)) {
        if (Message.Msg == SkinCommandMessage && SkinData) {
            if (Message.WParamHi() == SKC_SKIN_LOADED && Message.LParam == reinterpret_cast<LPARAM>(SkinManager))
                SkinData->UpdateIndexes(true);
            else if (Message.WParamHi() == SKC_QUERY_SKIN_DATA) {
                Message.Result = reinterpret_cast<LRESULT>(SkinData);
                return;
            }
        }
        Prev(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_NCCALCSIZE:
        HandleWMNCCalcSize(Message);
        return;
    case WM_NCPAINT:
        if (IsWindowVisible(CtrlHandle)) {
            // A paint can arrive before any layout. The frame change brings on WM_NCCALCSIZE,
            // which measures the edges and sets ScrollsInitialized for the test below.
            if (!ScrollsInitialized)
                SetWindowPos(CtrlHandle, nullptr, 0, 0, 0, 0, FrameChangeFlags);
            // The replaced procedure paints the frame first, so the bars end up on top of it.
            Prev(Message);
            if (!SkinData->GetUpdating() && !DontRepaint && ScrollsInitialized)
                PaintScrollBars(CtrlHandle, -1, nullptr);
            return;
        }
        Prev(Message);
        return;
    case WM_NCHITTEST:
        Message.Result = HandleWMNCHitTest(CtrlHandle, Message.WParam, Message.LParam);
        return;
    case WM_NCMOUSEMOVE:
        Message.Result = HandleWMNCMouseMove(CtrlHandle, Message.WParam, Message.LParam);
        return;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        if (Message.WParam == HTHSCROLL || Message.WParam == HTVSCROLL) {
            Message.Result = HandleWMNCLButtonDown(CtrlHandle, Message.WParam, Message.LParam);
            return;
        }
        break;
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONUP:
        // Right and middle clicks on the bars end here and do not reach the replaced procedure.
        if (Message.WParam == HTHSCROLL || Message.WParam == HTVSCROLL) {
            Message.Result = 0;
            return;
        }
        break;
    case WM_MOUSEMOVE:
        Message.Result = HandleWMMouseMove(CtrlHandle, Message.WParam, Message.LParam);
        return;
    case WM_LBUTTONUP:
        Message.Result = HandleWMLButtonUp(CtrlHandle, Message.WParam, Message.LParam);
        return;
    case WM_TIMER:
        Message.Result = HandleWMTimer(CtrlHandle, Message.WParam, Message.LParam);
        // During a thumb drag the bars are not repainted from here.
        if (!DontRepaint && !fThumbTracking)
            UpdateScrollBars(true);
        return;
    case WM_CAPTURECHANGED:
        // Capture has gone to another window in the middle of a press, so the button's release
        // will not arrive here and tracking has to end now.
        if (ScrollTracking.TrackWnd == CtrlHandle && ScrollTracking.PressedPart != -1 &&
            reinterpret_cast<HWND>(Message.LParam) != CtrlHandle)
            EndScrollTracking(CtrlHandle);
        break;
    case WM_STYLECHANGED:
        // These are the changes HandleWMNCCalcSize makes itself while it hides the bar styles for
        // a moment.
        if (bPreventStyleChange) {
            Message.Result = 0;
            return;
        }
        // Keeps the side of the vertical bar current; both the layout and the bar rectangles read
        // this flag.
        if (Message.WParam == static_cast<WPARAM>(GWL_EXSTYLE))
            fLeftScrollbar = (reinterpret_cast<const STYLESTRUCT*>(Message.LParam)->styleNew & WS_EX_LEFTSCROLLBAR) != 0;
        Prev(Message);
        return;
    case WM_NOTIFY:
        Prev(Message);
        return;
    case WM_SYSCOMMAND:
        if (Message.WParam == 0xF077)
            return;
        break;
    case SkinCommandMessage:
        HandleCommand(Message);
        return;
    default:
        break;
    }
    // The replaced procedure goes first because it does the scrolling; the repaint afterwards then
    // reads the new position.
    Prev(Message);
    switch (Message.Msg) {
    case WM_MOUSEWHEEL:
    case 0xB043:   // CM_MOUSEWHEEL
        if (!DontRepaint)
            UpdateScrollBars(true);
        break;
    case 0xB007:   // CM_FOCUSCHANGED
        UpdateScrollBars(true);
        break;
    default:
        break;
    }
}

void TacScrollWnd::HandleCommand(TMessage& Message)
{
    // Several managers may send skin commands, so load, removal and repaint are acted on only when
    // LParam names this window's own manager.
    const LPARAM ownManager = reinterpret_cast<LPARAM>(SkinData->GetSkinManager());
    switch (Message.WParamHi()) {
    case SKC_SKIN_LOADED:
        if (Message.LParam == ownManager) {
            // The indexes are renewed before the message travels on to the children. The return
            // keeps Prev from running a second time at the end.
            SkinData->UpdateIndexes(true);
            Prev(Message);
            BroadcastSkinMessage(SkinData->FOwnerControl, CtrlHandle, Message);
            return;
        }
        break;
    case SKC_SKIN_REMOVED:
        if (Message.LParam == ownManager)
            RestoreStdParams();
        break;
    case SKC_REPAINT_SKIN:
        if (Message.LParam == ownManager) {
            SkinData->UpdateIndexes(true);
            // Marks the cached picture as stale, so the next paint has it rebuilt.
            SkinData->BGChanged = true;
        }
        break;
    case SKC_UPDATE_FINISHED:
        if (dynamic_cast<TsSkinProvider*>(SkinData->FOwnerObject) ||
            (SkinData->FOwnerObject && SkinData->FOwnerObject->ClassName() == L"TsFrameAdapter"))
            break;
        // Redraws once, when the last pending update is over: FUpdating was set and CheckUpdating
        // now says no. Children follow after the window itself.
        if (SkinData->FUpdating && !SkinData->CheckUpdating(true)) {
            RedrawWindow(CtrlHandle, nullptr, nullptr, 0x585);
            if (auto* parent = dynamic_cast<TWinControl*>(SkinData->FOwnerControl))
                RefreshChildControls(parent);
        }
        return;
    case SKC_QUERY_HANDLED:
        Message.Result = 1;
        return;
    case SKC_SET_UPDATING:
        SkinData->FUpdating = Message.WParamLo() == 1;
        break;
    case SKC_QUERY_HANDLER:
        // Cast to TacMainWnd first, because the receiver gets a bare number and must turn it back
        // into a pointer of exactly that type.
        Message.Result = reinterpret_cast<LRESULT>(static_cast<TacMainWnd*>(this));
        return;
    case SKC_SET_SECTION:
        // The text arrives as a pointer inside a message. When LibraryArgument gives null the
        // section stays as it is and the result is 0.
        if (const auto* section = LibraryArgument<const wchar_t>(Message, CtrlHandle)) {
            SkinData->SetSkinSection(section);
            Message.Result = 1;
        } else
            Message.Result = 0;
        return;
    case SKC_QUERY_COMPLEX_BG:
        Message.Result = SkinData->ChildRepaintNeeded() ? 1 : 0;
        return;
    case SKC_QUERY_COLOR:
        // The window's own procedure may answer first; 0 counts as no answer and is replaced by
        // the skin's background colour.
        Prev(Message);
        if (Message.Result == 0)
            Message.Result = static_cast<LRESULT>(SkinData->BackgroundColor(0, CtrlHandle));
        return;
    case SKC_BUILD_CACHE:
        Prev(Message);
        // Prev may already have rebuilt the picture, so the flag is tested after it. The geometry
        // is refreshed before the cache is prepared, and the border corners are painted last.
        if (SkinData->BGChanged && !SkinData->GetUpdating()) {
            TPoint size;
            GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, size, ParentRect);
            WndSize = TSize(size.x, size.y);
            PrepareCtrlCache(SkinData, CtrlHandle, DlgMode);
            PaintBorderCorners(SkinData, 0, this);
        }
        return;
    case SKC_MOUSE_IN:
    case SKC_MOUSE_OUT: {
        TMessage mouse{static_cast<UINT>(Message.WParamHi() == SKC_MOUSE_IN ? 0xB013 : 0xB014), 0, 0, 0};
        HandleSkinMessage(mouse, SkinData);
        return;
    }
    case SKC_QUERY_BACKGROUND: {
        auto* request = LibraryArgument<TacBGRequest>(Message, CtrlHandle);
        if (!request) {
            Message.Result = 0;
            return;
        }
        Prev(Message);
        // A BgKind that is still 0 after Prev means nobody has answered, and the skin data then
        // does.
        if (!request->BgKind)
            SkinData->AnswerBGRequest(*request, 0, nullptr);
        return;
    }
    case SKC_FILL_SKIN_INDEX:
        // Only the argument is checked here; a request that passes is left to the replaced
        // procedure through the Prev below.
        if (!LibraryArgument<Integer>(Message, CtrlHandle)) {
            Message.Result = 0;
            return;
        }
        break;
    case SKC_QUERY_SKIN_DATA:
        Message.Result = reinterpret_cast<LRESULT>(SkinData);
        return;
    case SKC_QUERY_APPLICATION:
        Message.Result = reinterpret_cast<LRESULT>(Application);
        return;
    case SKC_QUERY_SCALE:
        Message.Result = SkinData->GetScalePercent();
        return;
    default:
        break;
    }
    Prev(Message);
}
