// Track bars are one picture: the control's section, the channel image
// narrowed to its own thickness, the ticks, and the thumb image (mirrored
// when the ticks are on the top or left side). Up-down controls paint their
// two buttons each with the section resolved for its side; the skin state's
// own section is never switched, so a class-library up-down keeps the
// section the program gave it and painting never re-enters itself.
#include "acTrackHandlers.h"
#include <algorithm>
#include <cmath>
#include <commctrl.h>
#include "GdiHandles.h"
#include "sCommonData.h"
#include "sConst.h"
#include "sFormAnimations.h"
#include "sGraphUtils.h"
#include "sSkinImage.h"
#include "sSkinManager.h"
#include "sSkinSection.h"
#include "sSkinText.h"
#include "sStyleSimply.h"
#include "sVclUtils.h"
#include "OwnMessages.h"

using namespace handler_util;

namespace {

// RDW_UPDATENOW has the repaint done before RedrawWindow returns. The double-click case below
// depends on this, because its pressed flag is set only for the length of that call.
constexpr UINT RedrawNowWithFrame = RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME;

// The order of the tests matters: a null SkinData gives a null manager, so Skinned() is not
// reached through a null pointer. Both window procedures ask this for each message, so switching
// the skin off takes effect with the next one.
bool Active(TacMainWnd* Handler)
{
    TsSkinManager* manager = Handler->SkinData ? Handler->SkinData->GetSkinManager() : nullptr;
    return !Handler->Destroyed && manager && manager->GetActive() && Handler->SkinData->Skinned();
}

DWORD StyleOf(HWND Wnd)
{
    return static_cast<DWORD>(GetWindowLongPtrW(Wnd, GWL_STYLE));
}

// Each row reversed (Horizontally) or each column reversed, in place.
void MirrorBitmap32(TBitmap* Bmp, bool Horizontally)
{
    // Both branches read a pixel as one Cardinal, so the bitmap must hold 32 bits per pixel.
    const int w = Bmp->GetWidth(), h = Bmp->GetHeight();
    if (Horizontally) {
        for (int y = 0; y < h; ++y) {
            auto* row = static_cast<Cardinal*>(Bmp->GetScanLine(y));
            std::reverse(row, row + w);
        }
        return;
    }
    // Only the upper half of the rows is walked, as each step swaps a pair. With a height of 5,
    // rows 0 and 4 and then 1 and 3 change places, and row 2 stays.
    for (int y = 0; y < h / 2; ++y) {
        auto* top = static_cast<Cardinal*>(Bmp->GetScanLine(y));
        auto* bottom = static_cast<Cardinal*>(Bmp->GetScanLine(h - 1 - y));
        std::swap_ranges(top, top + w, bottom);
    }
}

// Names the bitmap being painted as its own background, so an image drawn with it is laid over
// what the earlier steps left there.
TCacheInfo SelfAsBackground(TBitmap* Bmp)
{
    TCacheInfo ci;
    ci.Bmp = Bmp;
    ci.Ready = true;
    return ci;
}

} // namespace

// The first and last ticks lie half a thumb inside the channel ends, where the middle of the thumb
// stands at its limits. With Count 11, start 10, length 120 and thumb 20, Step is 100 / 10 = 10
// and the ticks run from 20 to 120. A Count of zero or less gives an empty list and leaves Step as
// it was.
std::vector<int> TrackTickPositions(int Count, int ChannelStart, int ChannelLength, int ThumbLength, double& Step)
{
    std::vector<int> positions;
    if (Count <= 0)
        return positions;
    const int first = ChannelStart + ThumbLength / 2;
    // Two ticks at least give a distance; a single tick stays at the start.
    Step = Count > 1 ? static_cast<double>(ChannelLength - ThumbLength) / (Count - 1) : 0.0;
    // Each position is rounded from the full product, so rounding errors don't add up along the
    // bar. In the default rounding mode halves go to the even number: a Step of 2.5 from 0 gives
    // 0, 2, 5, 8, 10.
    for (int i = 0; i < Count; ++i)
        positions.push_back(static_cast<int>(std::nearbyint(i * Step + first)));
    return positions;
}

// ---------------------------------------------------------------------------
// TacTrackWnd

void TacTrackWnd::AfterCreation()
{
    // The tick length in pixels across the bar. It is used for the placing of all ticks, but only
    // the bevel drawn without a tick image takes its size from it.
    TickHeight = 4;
    if (SkinData->FSkinSection.empty())
        SkinData->FSkinSection = L"TRACKBAR";
    // Called last, so the section name is already set when the base class runs. A section that was
    // given beforehand is kept.
    TacMainWnd::AfterCreation();
}

void TacTrackWnd::acWndProc(TMessage& Message)
{
    // Painting, erasing and the frame are answered here and don't reach the base class. The button
    // messages only set the flag and go on to it, so the flag is already up to date when the base
    // class handles them.
    if (Active(this)) {
        switch (Message.Msg) {
        case WM_PAINT:
            AC_WMPaint(Message);
            Message.Result = 0;
            return;
        case WM_ERASEBKGND:
            Message.Result = 1;
            return;
        case WM_NCPAINT:
            Message.Result = 0;
            return;
        case WM_LBUTTONDOWN:
            bMousePressed = true;
            break;
        case WM_LBUTTONUP:
            bMousePressed = false;
            break;
        default:
            break;
        }
    }
    TacMainWnd::acWndProc(Message);
}

bool TacTrackWnd::IsVertical() const
{
    return (StyleOf(CtrlHandle) & TBS_VERT) != 0;
}

TTickMark TacTrackWnd::TickMarks() const
{
    // TBS_BOTH has to be tested first because it is a bit of its own, apart from TBS_TOP. TBS_LEFT
    // has the same value as TBS_TOP, so one test serves both directions, and no bit at all means
    // bottom or right.
    const DWORD style = StyleOf(CtrlHandle);
    if (style & TBS_BOTH)
        return tmBoth;
    return (style & TBS_TOP) ? tmTopLeft : tmBottomRight;
}

TTickStyle TacTrackWnd::TickStyle() const
{
    return (StyleOf(CtrlHandle) & TBS_NOTICKS) ? tsNone : tsAuto;
}

int TacTrackWnd::TickCount() const
{
    return static_cast<int>(SendMessageW(CtrlHandle, TBM_GETNUMTICS, 0, 0));
}

int TacTrackWnd::TickPos(int Index) const
{
    // The answer is in units of the bar's range, not in pixels.
    return static_cast<int>(SendMessageW(CtrlHandle, TBM_GETTIC, Index, 0));
}

TRect TacTrackWnd::ChannelRect() const
{
    // After this the long side of a vertical channel is its height, which the tick and channel
    // code rely on. An answer of left 8, top 20, right 180, bottom 24 is 172 wide and 4 high, so
    // it comes back as left 20, top 8, right 24, bottom 180.
    RECT r{};
    SendMessageW(CtrlHandle, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&r));
    // Windows answers a vertical channel as if it lay horizontally; other
    // implementations answer it as it lies. The channel runs along the bar.
    if (IsVertical() && r.right - r.left > r.bottom - r.top)
        return TRect(r.top, r.left, r.bottom, r.right);
    return r;
}

TRect TacTrackWnd::ThumbRect() const
{
    RECT r{};
    SendMessageW(CtrlHandle, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&r));
    return r;
}

void TacTrackWnd::AC_WMPaint(TMessage& Message)
{
    RefreshGeometry(this);
    const HDC given = reinterpret_cast<HDC>(Message.WParam);
    // Declared before the early returns, so the paint DC is opened and closed even when nothing is
    // drawn. A WM_PAINT that leaves the update region standing would be sent again.
    TPaintDC paint(CtrlHandle);
    if (SkinData->CheckUpdating(false))
        return;
    RefreshGeometry(this);
    if (ParentWnd)
        SendOwnMessage(ParentWnd, SkinCommandMessage, SkinCommandWParam(SKC_ASK_FORM), 0);
    // A hidden control is still painted when the caller passed its own DC in WParam.
    if (!IsVisible(this) && !given)
        return;
    PrepareCache();
    const TGivenOrWindowDC target(given, CtrlHandle);
    const HDC dc = target.Get();
    BitBlt(dc, 0, 0, WndSize.cx, WndSize.cy, SkinData->FCacheBmp->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
}

void TacTrackWnd::PrepareCache()
{
    // The cache must have the window's size first, since PaintBody fills a rectangle of WndSize in
    // it.
    SizeCache(this);
    PaintBody();
}

void TacTrackWnd::PaintBody()
{
    TsSkinManager* manager = SkinData->GetSkinManager();
    TCacheInfo ci;
    // The parent's picture serves twice: as the ground under the control's section, and at the end
    // as what a disabled bar is blended with.
    GetParentWndCacheInfo(CtrlHandle, ci);
    TBitmap* cache = SkinData->FCacheBmp;
    PaintControlSkin(SkinData, ci, Mode(), TRect(0, 0, WndSize.cx, WndSize.cy), WndPos, cache, true);
    // Without a valid track bar section the picture ends with the background; channel, ticks and
    // thumb are left out.
    if (!manager || !manager->IsValidSkinIndex(manager->ConstData.Sections[ssTrackBar]))
        return;
    PaintBar();
    PaintThumb();
    // Blending comes last so that it dims channel, ticks and thumb together.
    if (!IsWindowEnabled(CtrlHandle))
        BlendDisabled(cache, ci, WndPos);
}

void TacTrackWnd::PaintBar()
{
    TsSkinManager* manager = SkinData->GetSkinManager();
    const bool vertical = IsVertical();
    // Entry 0 holds the images of vertical bars and entry 1 those of horizontal ones; ticks and
    // thumb use the same order.
    const TacTrackBarData& data = manager->ConstData.TrackBar[vertical ? 0 : 1];
    TRect c = ChannelRect();
    if (manager->IsValidImgIndex(data.ChannelIndex)) {
        const TsMaskData& image = manager->ma[static_cast<size_t>(data.ChannelIndex)];
        // Only the thickness is taken from the image; the length stays the channel's. A channel 10
        // high at top 20 with an image 4 high starts at 20 + 7 / 2 = 23. An image thicker than the
        // channel makes the difference negative and widens the rectangle instead.
        if (vertical) {
            c.left += (c.Width() - image.Width + 1) / 2;
            c.right = c.left + image.Width - 1;
        } else {
            c.top += (c.Height() - image.Height + 1) / 2;
            c.bottom = c.top + image.Height - 1;
        }
        TBitmap* cache = SkinData->FCacheBmp;
        PaintSkinImage(cache, c, SelfAsBackground(cache), image, SkinData->GetHotState(), true);
    }
    // Ticks don't depend on the channel image and are painted without it too.
    if (vertical)
        PaintTicksVer();
    else
        PaintTicksHor();
}

std::vector<int> TacTrackWnd::TicksArray()
{
    // Only the extents along the bar are used, so this needs the channel as ChannelRect turns it.
    // The call also stores the tick distance in iStep.
    const TRect c = ChannelRect(), t = ThumbRect();
    if (IsVertical())
        return TrackTickPositions(TickCount(), c.top, c.Height(), t.Height(), iStep);
    return TrackTickPositions(TickCount(), c.left, c.Width(), t.Width(), iStep);
}

void TacTrackWnd::PaintTicksHor()
{
    if (TickStyle() == tsNone)
        return;
    const TRect c = ChannelRect(), t = ThumbRect();
    // The distance from the channel's edge to the tick: the part of the thumb that stands out on
    // one side, plus a gap of 2. A thumb 23 high on a channel 5 high gives 18 / 2 + 2 = 11, so
    // with a centred thumb the ticks begin 2 pixels clear of it.
    const int d = (t.Height() - c.Height()) / 2 + 2;
    const TTickMark marks = TickMarks();
    for (int x : TicksArray()) {
        if (marks == tmTopLeft || marks == tmBoth)
            PaintTick(TPoint(x, c.top - d - TickHeight), true);
        if (marks == tmBottomRight || marks == tmBoth)
            PaintTick(TPoint(x, c.bottom + d), true);
    }
}

void TacTrackWnd::PaintTicksVer()
{
    if (TickStyle() == tsNone)
        return;
    const TRect c = ChannelRect(), t = ThumbRect();
    // The same reckoning as for a horizontal bar, taken across the width; here tmTopLeft means the
    // left side.
    const int d = (t.Width() - c.Width()) / 2 + 2;
    const TTickMark marks = TickMarks();
    for (int y : TicksArray()) {
        if (marks == tmTopLeft || marks == tmBoth)
            PaintTick(TPoint(c.left - d - TickHeight, y), false);
        if (marks == tmBottomRight || marks == tmBoth)
            PaintTick(TPoint(c.right + d, y), false);
    }
}

void TacTrackWnd::PaintTick(TPoint P, bool Horz)
{
    TsSkinManager* manager = SkinData->GetSkinManager();
    TBitmap* cache = SkinData->FCacheBmp;
    // The skin's tick image, if valid, brings its own size and replaces the bevel entirely.
    const int image = manager->ConstData.TrackBar[Horz ? 1 : 0].TickIndex;
    if (manager->IsValidImgIndex(image)) {
        const TsMaskData& m = manager->ma[static_cast<size_t>(image)];
        // The image ends at the tick's position along the bar: one 2 pixels wide for x 20 covers
        // columns 18 and 19.
        if (Horz)
            P.x -= m.Width;
        else
            P.y -= m.Height;
        DrawSkinImageAt(cache, TRect(P.x, P.y, P.x + m.Width, P.y + m.Height), Mode(), 1, m,
                        SelfAsBackground(cache));
        return;
    }
    // Without an image the tick is a small bevel, 2 pixels along the bar and TickHeight across it.
    TRect r = Horz ? TRect(P.x, P.y, P.x + 2, P.y + TickHeight) : TRect(P.x, P.y, P.x + TickHeight, P.y + 2);
    int count = 1;
    PaintBevelFrame(cache->GetCanvas()->GetHandle(), r, clWhite, static_cast<TColor>(ColorToRGB(clBtnShadow)), count);
}

void TacTrackWnd::PaintThumb()
{
    TsSkinManager* manager = SkinData->GetSkinManager();
    const bool vertical = IsVertical();
    const int index = manager->ConstData.TrackBar[vertical ? 0 : 1].SliderIndex;
    if (!manager->IsValidImgIndex(index))
        return;
    const TsMaskData& image = manager->ma[static_cast<size_t>(index)];
    const int w = image.Width, h = image.Height;
    // Both sizes become bitmap sizes and resampling targets below, so an empty image or an empty
    // thumb ends the method before that.
    if (w <= 0 || h <= 0)
        return;
    const TRect t = ThumbRect();
    if (t.IsEmpty())
        return;
    TBitmap* cache = SkinData->FCacheBmp;
    const bool mirrored = TickMarks() == tmTopLeft;
    const int thickness = vertical ? t.Width() : t.Height();
    // The direct way draws the image unscaled and centred on the thumb, which may reach past it:
    // an image 13 wide on a thumb 11 wide starts 1 pixel to the left. A mirrored thumb can't go
    // this way, as the turning needs a bitmap of its own.
    if ((thickness == 23 || (t.Width() == w && t.Height() == h)) && !mirrored) {
        const int x = t.left + (t.Width() - w) / 2, y = t.top + (t.Height() - h) / 2;
        DrawSkinImageAt(cache, TRect(x, y, x + w, y + h), Mode(), 1, image, SelfAsBackground(cache));
        return;
    }
    // Drawn at the image's own size over the background under the thumb,
    // then brought to the thumb's size.
    TOwned<TBitmap> under(MakeBitmap32(t.Width(), t.Height()));
    BitBlt(under->GetCanvas()->GetHandle(), 0, 0, t.Width(), t.Height(), cache->GetCanvas()->GetHandle(), t.left,
           t.top, SRCCOPY);
    TOwned<TBitmap> thumb(MakeBitmap32(w, h));
    ResampleBitmap(under.get(), thumb.get(), w, h, 6);
    // The background is mirrored before the image is drawn and once more afterwards. The two turns
    // cancel out for the background, so only the image ends up reversed: left to right on a
    // vertical bar, upside down on a horizontal one.
    if (mirrored)
        MirrorBitmap32(thumb.get(), vertical);
    DrawSkinImageAt(thumb.get(), TRect(0, 0, w, h), Mode(), 1, image, SelfAsBackground(thumb.get()));
    if (mirrored)
        MirrorBitmap32(thumb.get(), vertical);
    TOwned<TBitmap> sized(MakeBitmap32(t.Width(), t.Height()));
    ResampleBitmap(thumb.get(), sized.get(), t.Width(), t.Height(), 6);
    BitBlt(cache->GetCanvas()->GetHandle(), t.left, t.top, t.Width(), t.Height(), sized->GetCanvas()->GetHandle(), 0,
           0, SRCCOPY);
}

// ---------------------------------------------------------------------------
// TacSpinWnd

void TacSpinWnd::AfterCreation()
{
    Btn1State = Btn2State = 0;
    lOffset = 0;
    bMousePressed = false;
    if (SkinData->FSkinSection.empty())
        SkinData->FSkinSection = L"UPDOWNBTN";
    TacMainWnd::AfterCreation();
    RefreshGeometry(this);
}

bool TacSpinWnd::IsVertical() const
{
    // Up-down controls have a style bit only for the horizontal layout, so vertical is its
    // absence.
    return (StyleOf(CtrlHandle) & UDS_HORZ) == 0;
}

void TacSpinWnd::acWndProc(TMessage& Message)
{
    if (!Active(this)) {
        TacMainWnd::acWndProc(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_PAINT:
        AC_WMPaint(Message);
        Message.Result = 0;
        return;
    case WM_ERASEBKGND:
    case WM_NCPAINT:
        Message.Result = 1;
        return;
    case WM_LBUTTONDOWN:
        bMousePressed = true;
        break;
    case WM_LBUTTONUP:
        bMousePressed = false;
        break;
    case WM_MOUSELEAVE:
        // Only a repaint is asked for. AC_WMPaint works out the hot button afresh from the cursor,
        // so there is no state to clear here.
        InvalidateRect(CtrlHandle, nullptr, FALSE);
        break;
    default:
        if (Message.Msg == SkinCommandMessage && Message.WParamHi() == SKC_MOUSE_OUT)
            RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN |
                                                           RDW_UPDATENOW | RDW_FRAME);
        break;
    }
    // The handle is kept in a local because handling the message may destroy the window. The check
    // after the call then stops any further work, and the manager is fetched only after that.
    const HWND wnd = CtrlHandle;
    TacMainWnd::acWndProc(Message);
    if (Destroyed || !IsWindow(wnd))
        return;
    TsSkinManager* manager = SkinData ? SkinData->GetSkinManager() : nullptr;
    switch (Message.Msg) {
    case WM_MOUSEMOVE: {
        if (!manager || manager->ComponentState().Contains(csDesigning) || !IsWindowEnabled(wnd))
            break;
        // A control that is already the active one is redrawn on each move, since the cursor may
        // have gone from one button to the other. When the cursor is outside, the active control
        // is cleared only if it is still this one.
        if (CursorInWindow(wnd)) {
            if (manager->GetActiveControl() == wnd)
                RedrawWindow(wnd, nullptr, nullptr, RedrawNowWithFrame);
            else
                manager->SetActiveControl(wnd);
        } else if (manager->GetActiveControl() == wnd)
            manager->SetActiveControl(nullptr);
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        // Redrawn after the base class has handled the click, with the flag set in the first
        // switch, so the new state shows at once.
        RedrawWindow(wnd, nullptr, nullptr, RedrawNowWithFrame);
        break;
    // The second press of a double click can arrive as this message instead of WM_LBUTTONDOWN. The
    // flag is raised just for the immediate redraw, which shows the button pressed.
    case WM_LBUTTONDBLCLK:
        bMousePressed = true;
        RedrawWindow(wnd, nullptr, nullptr, RedrawNowWithFrame);
        bMousePressed = false;
        break;
    default:
        break;
    }
}

void TacSpinWnd::AC_WMPaint(TMessage& Message)
{
    RefreshGeometry(this);
    POINT cursor{};
    GetCursorPos(&cursor);
    // Both states are derived anew at each paint: 0 is normal, 1 under the cursor, 2 pressed. At
    // most one button differs from 0, and a press shows only while the cursor is over the control.
    Btn1State = Btn2State = 0;
    if (PtInRect(&WndRect, cursor)) {
        // With an odd size the middle line belongs to the first button. For a control 21 high with
        // its bottom at 120 the border is 120 - 10 = 110, so the first button takes 11 lines and
        // the second 10.
        const bool firstHalf = IsVertical() ? cursor.y < WndRect.bottom - WndSize.cy / 2
                                            : cursor.x < WndRect.right - WndSize.cx / 2;
        const int state = 1 + (bMousePressed ? 1 : 0);
        (firstHalf ? Btn1State : Btn2State) = state;
    }
    const HDC given = reinterpret_cast<HDC>(Message.WParam);
    TPaintDC paint(CtrlHandle);
    if (SkinData->CheckUpdating(false))
        return;
    SkinData->BGChanged = true;
    PrepareCache();
    const TGivenOrWindowDC target(given, CtrlHandle);
    const HDC dc = target.Get();
    // On a vertical control the lOffset columns at the left are not copied, so what the target
    // shows there stays. PrepareCache starts both buttons at the same column.
    const int from = IsVertical() ? lOffset : 0;
    BitBlt(dc, from, 0, WndSize.cx - from, WndSize.cy, SkinData->FCacheBmp->GetCanvas()->GetHandle(), from, 0,
           SRCCOPY);
}

void TacSpinWnd::PrepareCache()
{
    TsSkinManager* manager = SkinData->GetSkinManager();
    TacBGRequest request;
    if (HWND parent = GetParent(CtrlHandle))
        GetWindowBGInfo(request, parent, false);
    // Set after the parent's background was asked for, so that any offset from that call is
    // replaced before the request is converted.
    request.Offset = TPoint(0, 0);
    const TCacheInfo ci = BGInfoToCacheInfo(request);
    SizeCache(this);
    if (!manager)
        return;
    TBitmap* cache = SkinData->FCacheBmp;
    const int cx = WndSize.cx, cy = WndSize.cy;
    struct TButton {
        TRect R;
        int State;
        TacSide Side;
        int SolidDirection;   // up-down: solid arrows; left-right: arrow glyphs
    };
    const bool vertical = IsVertical();
    // The first half is rounded up and the second starts at the half rounded down, so no gap is
    // left. At a height of 21 they cover 0 to 11 and 10 to 21; the second, painted later, wins the
    // shared line. At 20 they just meet.
    const TButton buttons[2] = {
        vertical ? TButton{TRect(lOffset, 0, cx, (cy + 1) / 2), Btn1State, asTop, 1}
                 : TButton{TRect(0, 0, (cx + 1) / 2, cy), Btn1State, asLeft, 0},
        vertical ? TButton{TRect(lOffset, cy / 2, cx, cy), Btn2State, asBottom, 3}
                 : TButton{TRect(cx / 2, 0, cx, cy), Btn2State, asRight, 2},
    };
    for (const TButton& b : buttons) {
        // The button's own section, resolved by the manager; the skin state
        // keeps the section it was given.
        const int section = manager->ConstData.UpDownBtns[b.Side].SkinIndex;
        const TPoint offset = vertical ? TPoint(WndPos.x + b.R.left, WndPos.y + b.R.top) : WndPos;
        // Stacked buttons keep their own colour in the border's corners.
        PaintSkinItem(section, ci, b.State, b.R, offset, cache, manager, -1, -1, !vertical);
        // Each button's own pixels take the control's colour effects, once.
        if (manager->IsValidSkinIndex(section)) {
            const TsGeneralData& s = manager->gd[static_cast<size_t>(section)];
            if (TakesControlEffects(s, b.State, manager->IsValidImgIndex(s.BorderIndex)))
                PaintControlEffects(SkinData, cache, b.R);
        }
        // The glyph comes from the scroll bar button of the same side. If the skin has one it is
        // centred on the button, and the drawn arrow below is skipped.
        const int glyph = manager->ConstData.ScrollBtns[b.Side].GlyphIndex;
        if (manager->IsValidImgIndex(glyph)) {
            const TsMaskData& m = manager->ma[static_cast<size_t>(glyph)];
            const int x = b.R.left + (b.R.Width() - m.Width) / 2, y = b.R.top + (b.R.Height() - m.Height) / 2;
            DrawSkinImageAt(cache, TRect(x, y, x + m.Width, y + m.Height), b.State, 1, m, SelfAsBackground(cache));
            continue;
        }
        const int resolved =
            section >= 0 ? ResolveParentSkinIndex(SkinData->FOwnerControl, section, manager, b.State) : -1;
        // The colour stays 0, which is black, when no valid section is found. Hot and pressed
        // buttons share the font colour of Props[1]; a normal one uses Props[0].
        TColor colour = 0;
        if (manager->IsValidSkinIndex(resolved))
            colour = manager->gd[static_cast<size_t>(resolved)].Props[std::min(b.State > 0 ? 1 : 0, 2)].FontColor.Color;
        if (vertical) {
            // The shift is made on a copy, so a pressed arrow moves 1 pixel right and down while
            // the button's own rectangle stays.
            TRect r = b.R;
            if (b.State == 2 && ContentShiftsOnClick(section, manager))
                OffsetRect(&r, 1, 1);
            PaintSolidArrow(cache, colour, r, b.SolidDirection);
        } else {
            PaintArrowGlyph(cache, colour, clNone, b.R, b.SolidDirection, 0, 0, manager->Options.ActualArrowStyle());
        }
    }
}
