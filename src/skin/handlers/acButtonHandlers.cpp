// Push, bit, image and split buttons. Every paint goes through the cache:
// PrepareCache paints section, tone, caption and glyph into it, and
// ac_WMPaint copies it to the window. A change of paint state goes through
// the state cross-fade.
#include "acButtonHandlers.h"
#include <algorithm>
#include "Buttons.h"
#include "GdiHandles.h"
#include "ImgList.h"
#include "StdCtrls.h"
#include "sConst.h"
#include "sGraphUtils.h"
#include "sSkinManager.h"
#include "sSkinSection.h"
#include "sSkinText.h"
#include "sVclUtils.h"
#include "sWindowHelpers.h"
#include "OwnMessages.h"

using namespace handler_util;

namespace {

// Windows messages for a button enter acWndProc, which lets the base class handle them while the
// skin is inactive and otherwise adds the skin's own repainting. A paint runs ac_WMPaint and then
// PrepareCache, which works through virtual calls: the derived classes replace the paint state,
// the caption and glyph geometry and the glyph drawing, while the procedure itself stays shared.
// State is not stored as one value but worked out anew from the window, the skin data and the
// manager's active control. Text is measured with whatever font the cache canvas holds, so the
// font has to be selected before a caption or glyph rectangle is asked for.
constexpr UINT RedrawAllNow = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME;

TsSkinManager* ManagerOf(TacMainWnd* Handler)
{
    return Handler->SkinData ? Handler->SkinData->GetSkinManager() : nullptr;
}

const TsGeneralData* SectionOf(TacMainWnd* Handler)
{
    TsSkinManager* m = ManagerOf(Handler);
    // The index is checked before it is used on gd. A null result means there is no usable
    // section, and each caller has to allow for it.
    return m && m->IsValidSkinIndex(Handler->SkinData->SkinIndex)
               ? &m->gd[static_cast<size_t>(Handler->SkinData->SkinIndex)]
               : nullptr;
}

bool Designing(TComponent* Component)
{
    return Component && Component->ComponentState().Contains(csDesigning);
}

// A direct child of Parent with that control id: a button inside a nested
// panel is not this button's sibling.
bool HasSiblingId(HWND Parent, int Id)
{
    if (!Parent)
        return false;
    for (HWND child = GetWindow(Parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgCtrlID(child) == Id)
            return true;
    return false;
}

// One colour set for a dialog button: a background tone and a text colour, each in a resting and
// an active variant. GetColoring uses the text pair for the glyph as well.
struct TModalColours {
    Cardinal Tone, ToneActive, Text, TextActive;
};
// The values follow TColor byte order, with red in the lowest byte: Red's tone ends in FF, while
// Blue carries its FF just below the top byte.
constexpr TModalColours Green{0xFFE1FFD2, 0xFFCDFFB4, 0xFF28851A, 0xFF008E00};
constexpr TModalColours Red{0xFFD5D5FF, 0xFFBDBDFF, 0xFF0000B4, 0xFF0000A2};
constexpr TModalColours Blue{0xFFFFEDC9, 0xFFFFE9BE, 0xFFAE7400, 0xFF916000};

// The states every push button kind answers alike: pressed (its glow goes),
// disabled, and hot (under the mouse; without an owner control, focused or
// the manager's active control). -1 when none applies and the kind decides.
Integer PressedDisabledOrHot(TacBtnWnd* Handler)
{
    TsCommonData* data = Handler->SkinData;
    const HWND wnd = Handler->CtrlHandle;
    // Pressed is tested first, so it wins over disabled and hot. The order of these tests is the
    // priority of the states.
    if (Handler->Down()) {
        if (HideGlowEffectProc && data->GlowID >= 0)
            HideGlowEffectProc(data->GlowID, false);
        return 2;
    }
    if (!IsWindowEnabled(wnd))
        return 0;
    TControl* owner = data->FOwnerControl;
    TsSkinManager* manager = ManagerOf(Handler);
    // With an owner control only the hot state counts here. A focused button whose hot state is 0
    // therefore yields -1, and the calling class decides what focus or default means for it.
    if (owner) {
        if (!Designing(owner) && data->GetHotState() != 0)
            return 1;
    } else if (GetFocus() == wnd || (manager && manager->GetActiveControl() == wnd) || data->FFocused)
        return 1;
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------
// TacBtnWnd

void TacBtnWnd::AfterCreation()
{
    FMouseClicked = false;
    if (SkinData->FSkinSection.empty())
        SkinData->FSkinSection = L"BUTTON";
    SkinData->COC = 93;
    // A VCL button is classified by its modal result instead of its control id. OK and Yes both
    // become 1, Cancel and No both become 7, so such a button never has ID 2 and skips the sibling
    // search in GetColoring.
    if (auto* button = dynamic_cast<TButton*>(SkinData->FOwnerControl)) {
        switch (button->GetModalResult()) {
        case mrOk:
        case mrYes:
            ID = 1;
            break;
        case mrCancel:
        case mrNo:
            ID = 7;
            break;
        // Other modal results give 0, which GetColoring turns down, so these buttons keep the
        // plain section colours.
        default:
            ID = 0;
            break;
        }
    } else
        ID = static_cast<Cardinal>(GetDlgCtrlID(CtrlHandle));
    TacMainWnd::AfterCreation();
    if (!OwnSkinData)
        SkinData->UpdateIndexes(true);
}

DWORD TacBtnWnd::CtrlStyle() const
{
    return static_cast<DWORD>(GetWindowLongPtrW(CtrlHandle, GWL_STYLE));
}

// Asks the window itself instead of tracking mouse messages, so a press made with the keyboard
// counts as well.
bool TacBtnWnd::Down() const
{
    return (SendMessageW(CtrlHandle, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
}

Integer TacBtnWnd::CurrentState()
{
    if (const Integer state = PressedDisabledOrHot(this); state >= 0)
        return state;
    TControl* owner = SkinData->FOwnerControl;
    // A default button with an owner looks hot (1); one without an owner gets the separate default
    // state 3, which SkinState reduces when the section has no fourth state.
    if (CtrlStyle() & BS_DEFPUSHBUTTON)
        return owner ? 1 : 3;
    return 0;
}

// Maps the paint state onto the states the section really has. With three states, default (3)
// turns into hot (1) and not into pressed; with two states, pressed (2) is cut to 1; with one
// state everything is 0. Without a section, three states are assumed.
Integer TacBtnWnd::SkinState()
{
    Integer state = CurrentState();
    const TsGeneralData* section = SectionOf(this);
    const int states = section ? section->States : 3;
    if (state == 3 && states < 4)
        return 1;
    return std::max(0, std::min(state, states - 1));
}

// Measures the caption on the cache canvas, so the result depends on the font selected there at
// that moment. An empty caption measures 0 by 0 without touching the canvas.
TSize TacBtnWnd::TextRectSize()
{
    if (Caption.empty())
        return TSize{0, 0};
    // The width is a limit only for BS_MULTILINE buttons, where DT_WORDBREAK wraps at it. Without
    // that flag DT_CALCRECT widens the rectangle to fit the text.
    TRect r(0, 0, MaxCaptionWidth() + 2, 0);
    UINT flags = DT_NOPREFIX | DT_CALCRECT | DT_EXPANDTABS | DT_CENTER;
    if (CtrlStyle() & BS_MULTILINE)
        flags |= DT_WORDBREAK;
    DrawTextWide(SkinData->FCacheBmp->GetCanvas()->GetHandle(), Caption, r, flags);
    return TSize{std::max<LONG>(0, r.Width()), std::max<LONG>(0, r.Height())};
}

// Gives the width in which TextRectSize may wrap. A window 75 wide allows 76 without a glyph and
// 59 beside a glyph 16 wide; a glyph wider than the window gives 0, not a negative width.
Integer TacBtnWnd::MaxCaptionWidth()
{
    if (Caption.empty())
        return 0;
    const TSize glyph = GlyphSize();
    if (glyph.cx == 0)
        return WndSize.cx + 1;
    return std::max<LONG>(0, WndSize.cx - glyph.cx);
}

// Centres the measured text and leaves slack at the sides. In a 75 by 25 window a text of 30 by 13
// gives dx 22 and dy 6, hence the rectangle (21, 6, 55, 19), four pixels wider than the text.
TRect TacBtnWnd::CaptionRect()
{
    const TSize t = TextRectSize();
    const int dx = (WndSize.cx - t.cx) / 2, dy = (WndSize.cy - t.cy) / 2;
    TRect r(dx - 1, dy, WndSize.cx - dx + 2, WndSize.cy - dy);
    if (Down() && ContentShiftsOnClick(SkinData->SkinIndex, ManagerOf(this)))
        OffsetRect(&r, 1, 1);
    return r;
}

// Chooses the colours from the button's id and, for Cancel, from the ids beside it. Both
// DrawCaption and PrepareCache treat a colour of clNone as not set.
bool TacBtnWnd::GetColoring(TacColoring& Coloring)
{
    // The reset comes before the first return, so a caller that ignores the result, as
    // PrepareCache does, still reads defined values.
    Coloring = TacColoring{};
    TsSkinManager* manager = ManagerOf(this);
    if (!manager)
        return false;
    const TacModalButtonsColoring options = manager->ButtonsOptions()->ModalButtonsColoring;
    if (options.Empty() || (ID != 1 && ID != 2 && ID != 6 && ID != 7))
        return false;
    const TModalColours* colours = nullptr;
    // Cancel is coloured only beside an OK or Yes button. In an OK/Cancel dialog it is red; in
    // Yes/No/Cancel the No button already has the red, so Cancel turns blue.
    if (ID == 2) {
        HWND parent = GetParent(CtrlHandle);
        if (!HasSiblingId(parent, 1) && !HasSiblingId(parent, 6))
            return false;
        colours = HasSiblingId(parent, 7) ? &Blue : &Red;
    } else
        colours = ID == 7 ? &Red : &Green;
    // Hot, pressed and default all count as active. A disabled button reports 0 and takes the
    // resting colours.
    const bool active = CurrentState() != 0;
    auto resolve = [&](Cardinal c) { return ColorToSkinColor(static_cast<TColor>(c), manager); };
    // Each part is switched by its own option. A part whose option is off keeps its value from the
    // reset, though the method still returns true.
    if (options.Contains(bcBackground))
        Coloring.ColorToneBG = resolve(active ? colours->ToneActive : colours->Tone);
    if (options.Contains(bcGlyph))
        Coloring.ColorGlyph = resolve(active ? colours->TextActive : colours->Text);
    if (options.Contains(bcText))
        Coloring.ColorText = resolve(active ? colours->TextActive : colours->Text);
    return true;
}

void TacBtnWnd::DoDrawText(TRect& R, UINT Flags, bool CanGlow)
{
    const Integer state = CurrentState();
    // The text writer is told only normal or active: states 1, 2 and 3 are all passed as 1.
    WriteControlText(SkinData->FCacheBmp->GetCanvas(), Caption, IsWindowEnabled(CtrlHandle) != FALSE, R, Flags,
                     SkinData, state == 0 ? 0 : 1, CanGlow);
}

// Draws the text and the focus frame into the cache. It runs after the background and the tone,
// and it leaves its font on the canvas, where the glyph rectangle of a bit button is measured
// afterwards.
void TacBtnWnd::DrawCaption(const TacColoring& Coloring)
{
    // The font has to be in place before CaptionRect, which measures the text with it.
    InitCacheFont(this, false);
    TCanvas* canvas = SkinData->FCacheBmp->GetCanvas();
    TRect r = CaptionRect();
    SetBkMode(canvas->GetHandle(), TRANSPARENT);
    canvas->GetBrush()->SetStyle(bsClear);
    UINT flags = DT_CENTER | DT_EXPANDTABS;
    if (CtrlStyle() & BS_MULTILINE)
        flags |= DT_WORDBREAK;
    if (GetWindowLongPtrW(CtrlHandle, GWL_EXSTYLE) & WS_EX_RTLREADING)
        flags |= DT_RTLREADING;
    // Without a modal text colour the section's own text writer is used, and a glow is allowed
    // only if the background was not toned either. A modal text colour goes around that writer and
    // is drawn directly.
    if (Coloring.ColorText == clNone)
        DoDrawText(r, flags, Coloring.ColorToneBG == clNone);
    else {
        canvas->GetFont()->SetColor(ColorToSkinColor(Coloring.ColorText, ManagerOf(this)));
        SetTextColor(canvas->GetHandle(), ColorToRGB(canvas->GetFont()->GetColor()));
        // Drawing works on a copy, so r still holds the caption rectangle when the focus frame is
        // derived from it.
        TRect textRect = r;
        DrawTextWide(canvas->GetHandle(), Caption, textRect, flags);
    }
    TsSkinManager* manager = ManagerOf(this);
    const TsGeneralData* section = SectionOf(this);
    // The focus state is read from the button window, and the frame also needs the manager's
    // option, an enabled button, a caption to surround and a valid section for its colour.
    if (IsWindowEnabled(CtrlHandle) && manager && manager->ButtonsOptions()->ShowFocusRect &&
        (SendMessageW(CtrlHandle, BM_GETSTATE, 0, 0) & BST_FOCUS) && !Caption.empty() && section) {
        TRect focus = r;
        InflateRect(&focus, 2, 1);
        // Tall text could push the frame onto the button's border, so it stays three pixels
        // inside: in a window 25 high it lies between 3 and 22.
        focus.top = std::max<LONG>(focus.top, 3);
        focus.bottom = std::min<LONG>(focus.bottom, WndSize.cy - 3);
        const int index = std::min(1, section->States);
        DrawDottedFrame(canvas, focus, section->Props[std::min(index, 2)].FontColor.Color, clNone);
    }
}

// Builds the whole picture in layers: section, tone, caption, glyph, then the disabled blend. The
// order matters, since each step works on the pixels the earlier ones left.
void TacBtnWnd::PrepareCache()
{
    // Geometry is refreshed before anything else, because the cache size, the offset and the
    // rectangles below are read from WndSize and WndPos.
    RefreshGeometry(this);
    TCacheInfo ci;
    GetParentWndCacheInfo(CtrlHandle, ci);
    SizeCache(this);
    TBitmap* cache = SkinData->FCacheBmp;
    const Integer state = SkinState();
    TPoint offset = WndPos;
    TsSkinManager* manager = ManagerOf(this);
    // When the parent's device context is laid out right to left, the horizontal offset into the
    // parent's cache is counted from the other edge: x 50 in a cache 400 wide becomes 350, less
    // twice ci.X with extended borders.
    if (RightToLeftApplication() && ParentWnd && ci.Bmp) {
        bool rtl = false;
        {
            const TWindowDC parentDC(ParentWnd);
            rtl = parentDC.Get() && (GetLayout(parentDC.Get()) & LAYOUT_RTL);
        }
        if (rtl) {
            offset.x = ci.Bmp->GetWidth() - offset.x;
            if (manager && manager->GetExtendedBorders())
                offset.x -= 2 * ci.X;
        }
    }
    PaintControlSkin(SkinData, ci, state, TRect(0, 0, WndSize.cx, WndSize.cy), offset, cache, true);
    TacColoring coloring;
    GetColoring(coloring);
    // Toning runs over all pixels of the cache, so it has to come before the caption and glyph or
    // it would tint them too.
    if (coloring.ColorToneBG != clNone)
        ForEachBitmapPixel(cache, TonePixelProc, ColorToSkinColor(coloring.ColorToneBG, manager), clFuchsia);
    DrawCaption(coloring);
    DrawGlyph();
    // The blend with the parent's background comes last, so that text and glyph fade together with
    // the button face.
    if (!IsWindowEnabled(CtrlHandle))
        BlendDisabled(cache, ci, WndPos);
    SkinData->BGChanged = false;
}

void TacBtnWnd::Repaint()
{
    // RDW_UPDATENOW makes the paint happen before this call returns. Callers therefore stop a
    // running fade first if its frame must not be shown again.
    RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void TacBtnWnd::ac_WMPaint(TMessage& Message)
{
    // A device context in WParam, as WM_PRINT supplies, is handed to the paint object so that the
    // same code serves both messages.
    const TPaintDC paint(CtrlHandle, reinterpret_cast<HDC>(Message.WParam));
    if (HDC dc = paint.Get()) {
        TacThreadedTimer* timer = SkinData->AnimTimer;
        if (SkinData->IsAnimating() && timer && timer->BmpOut) {
            // A running fade owns the window's pixels: its last frame stays.
            BitBlt(dc, 0, 0, timer->BmpOut->GetWidth(), timer->BmpOut->GetHeight(),
                   timer->BmpOut->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
        } else {
            // The state may have changed without a message to this window
            // (focus elsewhere, a default button chosen): the cache is
            // painted anew for every paint.
            PrepareCache();
            BitBlt(dc, 0, 0, WndSize.cx, WndSize.cy, SkinData->FCacheBmp->GetCanvas()->GetHandle(), 0, 0,
                   SRCCOPY);
        }
    }
    Message.Result = 0;
}

// Cases that return have dealt with the message completely; cases that break go on to the base
// handler at the end. Several run base() first and repaint afterwards, so that the paint sees the
// state the message has produced.
void TacBtnWnd::acWndProc(TMessage& Message)
{
    TsSkinManager* manager = ManagerOf(this);
    if (!SkinData || !manager || !manager->GetActive() || !SkinData->Skinned()) {
        TacMainWnd::acWndProc(Message);
        return;
    }
    auto base = [&] { TacMainWnd::acWndProc(Message); };
    auto prev = [&] { return CallPrevWndProc(CtrlHandle, Message.Msg, Message.LParam, Message.WParam); };
    TControl* owner = SkinData->FOwnerControl;
    switch (Message.Msg) {
    case WM_MOVE: {
        const TsGeneralData* section = SectionOf(this);
        // A section that is transparent, at rest or when hot, shows the parent behind the button,
        // so a move changes the picture. An opaque section needs no repaint.
        if (section && (section->Props[0].Transparency > 0 ||
                        (SkinData->GetHotState() && section->Props[std::min(1, section->States - 1)].Transparency > 0))) {
            SkinData->BGChanged = true;
            Repaint();
        }
        base();
        return;
    }
    case WM_SETFOCUS:
        base();
        if (IsWindowEnabled(CtrlHandle)) {
            SkinData->FFocused = true;
            SkinData->BGChanged = true;
            // While a fade runs, ac_WMPaint copies the fade's frame and not a new cache, so the
            // fade has to stop for the focused look to appear.
            SkinData->StopAnimation();
            RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
        }
        return;
    case WM_KILLFOCUS:
        base();
        // A control that is being destroyed also loses the focus; it is neither marked nor
        // redrawn.
        if (IsWindowEnabled(CtrlHandle) && !Destroying(owner)) {
            SkinData->FFocused = false;
            SkinData->BGChanged = true;
            RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
        }
        return;
    case WM_ENABLE:
        base();
        if (IsVisible(this)) {
            SkinData->BGChanged = true;
            Repaint();
        }
        return;
    case WM_SETTEXT:
        if (!IsVisible(this))
            break;
        // The frame of a running fade still shows the old caption. It is ended before the text
        // changes, and the repaint then builds a cache with the new one.
        FinishAnimTimer(SkinData->AnimTimer);
        SkinData->StopAnimation();
        base();
        SkinData->BGChanged = true;
        Repaint();
        return;
    case WM_PAINT:
        // A hidden button is left to the base handler unless bit 0x200 of CtrlSkinState asks for
        // painting all the same.
        if (!IsVisible(this) && !(SkinData->CtrlSkinState & 0x200))
            break;
        if (!ParamsChanged)
            SetSkinParams();
        ac_WMPaint(Message);
        return;
    case WM_ERASEBKGND:
        // Reports the background as erased without drawing: the paint covers the whole area from
        // the cache, and an erase in between would flicker.
        Message.Result = 1;
        return;
    case WM_NCPAINT:
    case WM_UPDATEUISTATE:
        Message.Result = 0;
        return;
    case BM_SETSTATE:
        if (!IsVisible(this))
            break;
        {
            // The standard button procedure draws its own pressed look when this state changes.
            // The lock covers just that call, and its scope ends before Repaint shows the skinned
            // version.
            TRedrawLock lock(CtrlHandle);
            Message.Result = prev();
        }
        SkinData->BGChanged = true;
        SkinData->StopAnimation();
        Repaint();
        return;
    case WM_LBUTTONUP:
        if (SkinData->FMouseAbove) {
            SkinData->StopAnimation();
            // The mouse flag is cleared and the base runs the click before the hover command is
            // sent. The click may have hidden the button, hence the visibility test after base().
            SkinData->FMouseAbove = false;
            base();
            if (IsVisible(this))
                SendOwnMessage(CtrlHandle, SkinCommandMessage, MAKEWPARAM(0, SKC_MOUSE_IN), 0);
        } else {
            base();
            SkinData->StopAnimation();
            SkinData->BGChanged = false;
            HandlerAnimateStateChange(SkinData, 0, true, true, true);
        }
        return;
    case WM_MOUSEHOVER:
        SendOwnMessage(CtrlHandle, SkinCommandMessage, MAKEWPARAM(0, SKC_MOUSE_IN), 0);
        break;
    case WM_MOUSELEAVE:
        // Cleared only if this button is the active control; another control may have taken the
        // role already.
        if (manager->GetActiveControl() == CtrlHandle)
            manager->SetActiveControl(nullptr);
        break;
    case WM_PRINT:
        ac_WMPaint(Message);
        return;
    case WM_MOUSEMOVE:
        base();
        // While a button is held down it captures the mouse, and moves outside the window arrive
        // here too, so the cursor position is checked before the button is made active.
        // PressedDisabledOrHot reads that active control for buttons without an owner.
        if (!Designing(manager) && IsWindowEnabled(CtrlHandle) && !manager->Options.NoMouseHover) {
            if (CursorInWindow(CtrlHandle))
                manager->SetActiveControl(CtrlHandle);
            else if (manager->GetActiveControl() == CtrlHandle)
                manager->SetActiveControl(nullptr);
        }
        return;
    case SkinCommandMessage:
        switch (Message.WParamHi()) {
        case SKC_UPDATE_FINISHED:
            if (!SkinData->FUpdating)
                break;
            // The full redraw waits until CheckUpdating reports that no update is pending any
            // more.
            if (!SkinData->CheckUpdating(true))
                RedrawWindow(CtrlHandle, nullptr, nullptr, RedrawAllNow);
            return;
        case SKC_BUILD_CACHE:
            PrepareCache();
            return;
        case SKC_MOUSE_IN:
        case SKC_MOUSE_OUT:
            if (HandleHoverCommand(this, Message.WParamHi(), owner, false))
                return;
            break;
        // Answers through the pointer in the message. Result 1 says the button takes part in modal
        // colouring, but the tone is written only if a background colour was chosen; otherwise the
        // caller's value stays as it was.
        case SKC_QUERY_COLOR_TONE: {
            TacColoring coloring;
            Message.Result = 0;
            auto* tone = LibraryArgument<TColor>(Message, CtrlHandle);
            if (GetColoring(coloring) && tone) {
                if (coloring.ColorToneBG != clNone)
                    *tone = coloring.ColorToneBG;
                Message.Result = 1;
            }
            return;
        }
        default:
            break;
        }
        break;
    default:
        break;
    }
    base();
}

// ---------------------------------------------------------------------------
// TacBitBtnWnd

TBitBtn* TacBitBtnWnd::BitBtn() const
{
    return dynamic_cast<TBitBtn*>(SkinData->FOwnerControl);
}

Integer TacBitBtnWnd::CurrentState()
{
    if (const Integer state = PressedDisabledOrHot(this); state >= 0)
        return state;
    // A default bit button shows state 3 as long as no window of the thread has the focus, or the
    // focused window's style lacks bit 0x8. Otherwise it is drawn as normal.
    if (TBitBtn* button = BitBtn(); button && button->GetDefault()) {
        HWND focused = GetFocus();
        return !focused || !(GetWindowLongPtrW(focused, GWL_STYLE) & 0x8) ? 3 : 0;
    }
    return 0;
}

// Gives the size of a single picture. A glyph of 64 by 16 holding four pictures counts as 16 by
// 16, and the lower limit of 1 keeps the division defined.
TSize TacBitBtnWnd::GlyphSize()
{
    if (TBitBtn* button = BitBtn()) {
        TBitmap* glyph = button->GetGlyph();
        if (!glyph || glyph->GetWidth() == 0)
            return TSize{0, 0};
        return TSize{glyph->GetWidth() / std::max(1, button->GetNumGlyphs()), glyph->GetHeight()};
    }
    // GetBitmapDimensionEx answers only what SetBitmapDimensionEx recorded:
    // the bitmap's own size is what the glyph takes.
    auto bitmap = reinterpret_cast<HBITMAP>(SendMessageW(CtrlHandle, BM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP info{};
    if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info))
        return TSize{0, 0};
    return TSize{info.bmWidth, std::abs(info.bmHeight)};
}

// A glyph at the side takes its width and the spacing from the text; one above or below takes
// none. With width 100, margin 4, glyph 16 and spacing 4 the caption gets 72, or 92 when the glyph
// is on top.
Integer TacBitBtnWnd::MaxCaptionWidth()
{
    TBitBtn* button = BitBtn();
    if (!button)
        return TacBtnWnd::MaxCaptionWidth();
    if (Caption.empty())
        return 0;
    Integer width = button->GetWidth() - 2 * button->GetMargin();
    const TSize glyph = GlyphSize();
    if (glyph.cy > 0 && (button->GetLayout() == blGlyphLeft || button->GetLayout() == blGlyphRight))
        width -= glyph.cx + button->GetSpacing();
    return width;
}

// A button with a TBitBtn owner gets its text place from the layout calculation. A bare window
// centres the text and moves it right by half the glyph plus one, 9 pixels for a glyph of 16, to
// make room on the left.
TRect TacBitBtnWnd::CaptionRect()
{
    TBitBtn* button = BitBtn();
    const TSize glyph = GlyphSize();
    if (!button) {
        TRect r = TacBtnWnd::CaptionRect();
        if (glyph.cx != 0)
            OffsetRect(&r, glyph.cx / 2 + 1, 0);
        return r;
    }
    const TSize t = TextRectSize();
    TPoint glyphPos;
    TRect textRect;
    CalcButtonLayout(TRect(0, 0, WndSize.cx, WndSize.cy), TPoint(glyph.cx, glyph.cy), TPoint(t.cx, t.cy),
                     button->GetLayout(), 2, 0, 0, glyphPos, textRect, 0, 2);
    if (CurrentState() == 2 && ContentShiftsOnClick(SkinData->SkinIndex, ManagerOf(this)))
        OffsetRect(&textRect, 1, 1);
    return textRect;
}

TRect TacBitBtnWnd::GlyphRect()
{
    const TSize g = GlyphSize();
    TBitBtn* button = BitBtn();
    if (!button) {
        if (g.cx == 0)
            return TRect();
        // The picture ends two pixels left of the caption, so it follows the caption's sideways
        // shift; only the vertical shift is added here.
        const TRect caption = CaptionRect();
        TRect r;
        r.right = caption.left - 2;
        r.left = r.right - g.cx;
        r.top = (WndSize.cy - g.cy) / 2 + (Down() ? 1 : 0);
        r.bottom = r.top + g.cy;
        return r;
    }
    const TSize t = TextRectSize();
    // Spacing counts only between a glyph and a text; with one of them missing the other is
    // centred alone.
    const int s = g.cx > 0 && !Caption.empty() ? button->GetSpacing() : 0;
    const int cx = WndSize.cx, cy = WndSize.cy;
    int x = 0, y = 0;
    // Glyph and text are centred as one block. With width 100, glyph 16, text 40 and spacing 4 the
    // block runs from 20 to 80, so the glyph starts at 20 on the left or at 64 on the right.
    switch (button->GetLayout()) {
    case blGlyphLeft:
        x = (cx - g.cx - t.cx - s) / 2;
        y = (cy - g.cy) / 2;
        break;
    case blGlyphRight:
        x = (cx + s + t.cx - g.cx) / 2;
        y = (cy - g.cy) / 2;
        break;
    case blGlyphTop:
        x = (cx - g.cx) / 2 + 1;
        y = (cy - g.cy - t.cy - s) / 2;
        break;
    case blGlyphBottom:
        x = (cx - g.cx) / 2 + 1;
        y = cy - (cy - g.cy - t.cy - s) / 2 - g.cy;
        break;
    }
    if (CurrentState() == 2 && ContentShiftsOnClick(SkinData->SkinIndex, ManagerOf(this))) {
        ++x;
        ++y;
    }
    return TRect(x, y, x + g.cx, y + g.cy);
}

void TacBitBtnWnd::DrawGlyph()
{
    TBitBtn* button = BitBtn();
    if (!button) {
        // A bare bitmap button's picture belongs to the window: it is copied
        // at its own size, never freed here.
        const TRect r = GlyphRect();
        auto bitmap = reinterpret_cast<HBITMAP>(SendMessageW(CtrlHandle, BM_GETIMAGE, IMAGE_BITMAP, 0));
        if (!bitmap || r.IsEmpty())
            return;
        TMemoryDC source;
        // Declared after source, this object is destroyed before it, so the selection ends while
        // the memory device context still exists.
        TSelectObject selected(source.Get(), bitmap);
        BitBlt(SkinData->FCacheBmp->GetCanvas()->GetHandle(), r.left, r.top, r.Width(), r.Height(), source.Get(), 0,
               0, SRCCOPY);
        return;
    }
    if (!button->GetGlyph() || button->GetGlyph()->GetWidth() == 0)
        return;
    TBitmap* glyph = button->GetGlyph();
    // This converts the button's own glyph in place, so later paints find it converted already.
    if (glyph->GetPixelFormat() == pfDevice)
        glyph->SetPixelFormat(pf32bit);
    TsSkinManager* manager = ManagerOf(this);
    TacButtonGlyph data;
    data.Glyph = glyph;
    data.ImageIndex = 0;
    data.ImageCount = button->GetNumGlyphs();
    data.Rect = GlyphRect();
    data.Target = SkinData->FCacheBmp;
    data.Canvas = SkinData->FCacheBmp->GetCanvas();
    data.Enabled = button->GetEnabled();
    data.StateShift = Down() ? 1 : 0;
    data.State = CurrentState();
    // Graying applies only at rest: as soon as the button is hot, pressed or default, the glyph is
    // passed on in its own colours.
    data.Grayed = data.State == 0 && manager && manager->Effects()->GetBoolProp(1) && SkinData->Skinned();
    if (data.Grayed)
        if (const TsGeneralData* section = SectionOf(this))
            data.FontColor = section->Props[0].Color;
    PaintButtonGlyph(data);
}

// ---------------------------------------------------------------------------
// TacButtonWnd

void TacButtonWnd::AfterCreation()
{
    // Set before the base class runs, and null when the owner is no TButton; HaveImage then
    // answers false and CaptionRect uses the plain version.
    Btn = dynamic_cast<TButton*>(SkinData->FOwnerControl);
    TacBtnWnd::AfterCreation();
}

// Guards the glyph methods, which dereference Btn and its image list without a check of their own.
// An image index outside the list counts as no image.
bool TacButtonWnd::HaveImage()
{
    return Btn && Btn->GetImages() && Btn->GetImageIndex() >= 0 &&
           Btn->GetImageIndex() < ImageListCount(Btn->GetImages());
}

TSize TacButtonWnd::GlyphSize()
{
    if (!HaveImage())
        return TSize{0, 0};
    return TSize{Btn->GetImages()->GetWidth(), Btn->GetImages()->GetHeight()};
}

// Picks the image by priority: disabled, pressed, focused, then hot. Call it only after HaveImage
// has answered true.
int TacButtonWnd::GlyphIndex()
{
    int index = Btn->GetImageIndex();
    const Integer state = CurrentState();
    if (!IsWindowEnabled(CtrlHandle))
        index = Btn->GetDisabledImageIndex();
    else if (state == 2)
        index = Btn->GetPressedImageIndex();
    else if (GetFocus() == CtrlHandle)
        index = Btn->GetSelectedImageIndex();
    else if (state == 1)
        index = Btn->GetHotImageIndex();
    // A state without an image of its own, such as a pressed index of -1, falls back to the normal
    // image, which HaveImage has already checked.
    if (index < 0 || index >= ImageListCount(Btn->GetImages()))
        index = Btn->GetImageIndex();
    return index;
}

TRect TacButtonWnd::GlyphRect()
{
    if (!HaveImage())
        return TRect();
    const int W = Btn->GetWidth(), H = Btn->GetHeight();
    const int w = Btn->GetImages()->GetWidth(), h = Btn->GetImages()->GetHeight();
    const TImageMargins& M = Btn->GetImageMargins();
    int x = (W - w) / 2, y = (H - h) / 2;
    // Alignment replaces one coordinate and the other stays centred. In a button 100 wide, an
    // image of 16 with side margins of 2 starts at 5 on the left or at 79 on the right.
    switch (Btn->GetImageAlignment()) {
    case iaLeft:
        x = M.Left + 3;
        break;
    case iaRight:
        x = W - M.Right - 3 - w;
        break;
    case iaTop:
        y = M.Top + 3;
        break;
    case iaBottom:
        y = H - M.Bottom - 3 - h;
        break;
    case iaCenter:
        break;
    }
    if (CurrentState() == 2 && ContentShiftsOnClick(SkinData->SkinIndex, ManagerOf(this))) {
        ++x;
        ++y;
    }
    return TRect(x, y, x + w, y + h);
}

TRect TacButtonWnd::CaptionRect()
{
    if (!Btn)
        return TacBtnWnd::CaptionRect();
    // The button's own font is put on the canvas before the measurement, so the result does not
    // depend on an earlier call.
    SkinData->FCacheBmp->GetCanvas()->GetFont()->Assign(Btn->GetFont());
    const TSize t = TextRectSize();
    const int W = WndSize.cx, H = WndSize.cy;
    int left = (W - t.cx) / 2, top = (H - t.cy) / 2;
    if (HaveImage()) {
        const int w = Btn->GetImages()->GetWidth(), h = Btn->GetImages()->GetHeight();
        const TImageMargins& M = Btn->GetImageMargins();
        // The text is centred in the space the image leaves. With width 100, left margin 2, image
        // 16 and text 40, the image side ends at 21 and the text starts at 21 + 39 / 2, which is
        // 40.
        switch (Btn->GetImageAlignment()) {
        case iaLeft: {
            const int d = M.Left + w + 3;
            left = d + (W - d - t.cx) / 2;
            break;
        }
        case iaRight:
            left = (W - M.Right - w - t.cx - 3) / 2;
            break;
        case iaTop: {
            const int d = M.Top + h + 3;
            top = d + (H - d - t.cy) / 2;
            break;
        }
        case iaBottom:
            top = (H - M.Bottom - h - t.cy - 3) / 2;
            break;
        case iaCenter:
            break;
        }
    }
    TRect r(left - 1, top, left + t.cx + 2, top + t.cy);
    if (CurrentState() == 2 && ContentShiftsOnClick(SkinData->SkinIndex, ManagerOf(this)))
        OffsetRect(&r, 1, 1);
    return r;
}

void TacButtonWnd::DrawGlyph()
{
    if (!HaveImage())
        return;
    TsSkinManager* manager = ManagerOf(this);
    TacButtonGlyph data;
    data.ImageList = Btn->GetImages();
    data.ImageIndex = GlyphIndex();
    data.ImageCount = 1;
    data.Rect = GlyphRect();
    data.Target = SkinData->FCacheBmp;
    data.Canvas = SkinData->FCacheBmp->GetCanvas();
    data.Enabled = Btn->GetEnabled();
    data.StateShift = Down() ? 1 : 0;
    data.State = CurrentState();
    // Unlike the bit button, graying here does not depend on the state; the state is passed along
    // beside it.
    data.Grayed = SkinData->Skinned() && manager && manager->Effects()->GetBoolProp(1);
    if (data.Grayed)
        if (const TsGeneralData* section = SectionOf(this))
            data.FontColor = section->Props[0].Color;
    data.CharFontColor = GetSkinFontColor(Btn, SkinData->SkinIndex, manager, nullptr, data.State);
    PaintButtonGlyph(data);
}

// ---------------------------------------------------------------------------
// TacSplitBtnWnd

TRect TacSplitBtnWnd::CaptionRect()
{
    ArrowWidth = 8;
    TRect r = TacBtnWnd::CaptionRect();
    // The caption moves left by the arrow width, so that it looks centred in the part the arrow
    // leaves free.
    OffsetRect(&r, -ArrowWidth, 0);
    return r;
}

TRect TacSplitBtnWnd::ArrowRect()
{
    const int right = SkinData->FCacheBmp ? SkinData->FCacheBmp->GetWidth() : WndSize.cx;
    const int bottom = SkinData->FCacheBmp ? SkinData->FCacheBmp->GetHeight() : WndSize.cy;
    // The arrow's strip is 22 pixels wide at an ArrowWidth of 8 and spans the full height: 78 to
    // 100 in a button 100 wide.
    return TRect(right - 2 * ArrowWidth - 6, 0, right, bottom);
}

// Reached through the virtual call in ac_WMPaint. The base builds the complete button first, as
// the arrow is painted on top of it.
void TacSplitBtnWnd::PrepareCache()
{
    TacBtnWnd::PrepareCache();
    const TsGeneralData* section = SectionOf(this);
    if (!section)
        return;
    // The default state 3 is read as 2, and the index is then cut to the section's last state, so
    // a section with a single state gives its only font colour.
    const int state = std::min<Integer>(CurrentState(), 2);
    const TColor color = section->Props[std::min(state, section->States - 1)].FontColor.Color;
    PaintSolidArrow(SkinData->FCacheBmp, color, ArrowRect(), 3);
}
