// Check boxes and radio buttons: the cache holds section, caption and the
// check image; a state change repaints it whole.
#include "acCheckBoxHandler.h"
#include <algorithm>
#include "GdiHandles.h"
#include "TypInfo.h"
#include "sConst.h"
#include "sGraphUtils.h"
#include "sSkinImage.h"
#include "sSkinManager.h"
#include "sSkinSection.h"
#include "sSkinText.h"
#include "sVclUtils.h"
#include "sWindowHelpers.h"

using namespace handler_util;

// Paints check boxes and radio buttons by reading the check, press and focus state from the window
// at each paint, so the handler keeps no copy of them. Messages that change the look go to the
// original procedure first; acWndProc then sends WM_PAINT directly, and AC_WMPaint rebuilds the
// cache and copies it to the window. Caption and check image share the width: CheckRect reserves
// the image's part and DrawCheckText uses the rest. Owner-drawn boxes get only their background
// from here. The hook below, null until someone sets it, supplies the state of data-bound boxes.
TCheckBoxStateHook CheckBoxStateHook = nullptr;

namespace {

TsSkinManager* ManagerOf(TacMainWnd* Handler)
{
    return Handler->SkinData ? Handler->SkinData->GetSkinManager() : nullptr;
}

bool IsRadioStyle(DWORD Style)
{
    // 12 is a split button, which never reaches this handler from a
    // dialog; its value stays in the rule.
    const DWORD kind = Style & 0xF;
    // The low four bits are a number, not flags, so they are compared as a whole.
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON || kind == 12;
}

} // namespace

void TacCheckBoxWnd::AfterCreation()
{
    // All bits of BS_OWNERDRAW (0xB) must be set. The flag makes PrepareCache stop early and lets
    // WM_ERASEBKGND fill in the parent's background.
    OwnerDraw = (GetWindowLongPtrW(CtrlHandle, GWL_STYLE) & 0xB) == 0xB;
    SkinData->COC = 32;
    if (SkinData->FSkinSection.empty())
        SkinData->FSkinSection = L"CHECKBOX";
    TacMainWnd::AfterCreation();
    if (!OwnSkinData)
        SkinData->UpdateIndexes(true);
}

// A box that publishes a DataField property and returns a data link is answered by the hook. If
// the hook, the property or the link is missing, the window's own state decides.
TCheckBoxState TacCheckBoxWnd::State()
{
    if (auto* box = dynamic_cast<TCustomCheckBox*>(SkinData->FOwnerControl);
        box && CheckBoxStateHook && IsPublishedProp(box, L"DataField"))
        if (auto* link = reinterpret_cast<TObject*>(box->Perform(CM_GETDATALINK, 0, 0)))
            return static_cast<TCheckBoxState>(CheckBoxStateHook(link));
    // The low two bits hold the check state. The pressed and focus bits in the same value are
    // ignored by these tests.
    const LRESULT state = SendMessageW(CtrlHandle, BM_GETSTATE, 0, 0);
    if (state & 0x2)
        return cbGrayed;
    if (state & 0x1)
        return cbChecked;
    return cbUnchecked;
}

// Gives the index of the skin image, or -1 without a manager. Radio buttons have two images, so a
// grayed one uses the unchecked image; check boxes have one for each of the three states.
Integer TacCheckBoxWnd::GlyphMaskIndex(TCheckBoxState AState)
{
    TsSkinManager* manager = ManagerOf(this);
    if (!manager)
        return -1;
    if (IsRadioStyle(static_cast<DWORD>(GetWindowLongPtrW(CtrlHandle, GWL_STYLE))))
        return manager->ConstData.RadioButton[AState == cbChecked ? 1 : 0];
    return manager->ConstData.CheckBox[std::clamp<int>(AState, 0, 2)];
}

Integer TacCheckBoxWnd::SkinGlyphWidth(Integer ImageIndex)
{
    TsSkinManager* manager = ManagerOf(this);
    return manager && manager->IsValidImgIndex(ImageIndex) ? manager->ma[static_cast<size_t>(ImageIndex)].Width : 0;
}

Integer TacCheckBoxWnd::SkinGlyphHeight(Integer ImageIndex)
{
    TsSkinManager* manager = ManagerOf(this);
    return manager && manager->IsValidImgIndex(ImageIndex) ? manager->ma[static_cast<size_t>(ImageIndex)].Height
                                                            : 0;
}

// Centres the image vertically and puts it on the side away from the text. An image of 13 by 13 in
// a 120 by 21 window lies at (0, 4, 13, 17), or at (107, 4, 120, 17) with BS_LEFTTEXT.
TRect TacCheckBoxWnd::SkinCheckRect(Integer ImageIndex)
{
    if (ImageIndex < 0)
        return TRect();
    const int w = SkinGlyphWidth(ImageIndex), h = SkinGlyphHeight(ImageIndex);
    const int top = (WndSize.cy - h) / 2;
    const int left = (GetWindowLongPtrW(CtrlHandle, GWL_STYLE) & BS_LEFTTEXT) ? WndSize.cx - w : 0;
    return TRect(left, top, left + w, top + h);
}

// Reserves the room beside the caption. The checked check-box image is the measure for radio
// buttons too, so the text does not move with the state; without that image 16 by 16 is assumed.
TRect TacCheckBoxWnd::CheckRect()
{
    TsSkinManager* manager = ManagerOf(this);
    const Integer checked = manager ? manager->ConstData.CheckBox[cbChecked] : -1;
    if (manager && manager->IsValidImgIndex(checked))
        return SkinCheckRect(checked);
    return TRect(0, 0, 16, 16);
}

Integer TacCheckBoxWnd::CtlState()
{
    const LRESULT state = SendMessageW(CtrlHandle, BM_GETSTATE, 0, 0);
    if (state & BST_PUSHED)
        return 2;
    TsSkinManager* manager = ManagerOf(this);
    // This test stands after the pressed one and before focus: with hover switched off a press
    // still shows, but focus no longer changes the image.
    if (manager && manager->Options.NoMouseHover)
        return 0;
    if (state & BST_FOCUS)
        return 1;
    if (manager && manager->GetActiveControl() == CtrlHandle)
        return 1;
    return 0;
}

void TacCheckBoxWnd::DrawSkinGlyph(Integer ImageIndex)
{
    TBitmap* cache = SkinData->FCacheBmp;
    TsSkinManager* manager = ManagerOf(this);
    if (!cache || cache->GetWidth() == 0 || ImageIndex < 0 || !manager || !manager->IsValidImgIndex(ImageIndex))
        return;
    // The cache is named as its own background, so the image is laid over what is already painted
    // there. Section and text must therefore be finished first.
    TCacheInfo self;
    self.Bmp = cache;
    self.Ready = true;
    DrawSkinImageAt(cache, SkinCheckRect(ImageIndex), CtlState(), 1, manager->ma[static_cast<size_t>(ImageIndex)],
                    self);
}

void TacCheckBoxWnd::DrawCheckText()
{
    // Cleared before the empty-caption return, so no rectangle from an earlier caption is left
    // behind.
    TextRect = TRect();
    if (Caption.empty())
        return;
    TsSkinManager* manager = ManagerOf(this);
    TCanvas* canvas = SkinData->FCacheBmp->GetCanvas();
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(CtrlHandle, GWL_STYLE));
    const bool multiLine = (style & BS_MULTILINE) != 0;
    const bool leftText = (style & BS_LEFTTEXT) != 0;
    const bool rtlReading = (GetWindowLongPtrW(CtrlHandle, GWL_EXSTYLE) & WS_EX_RTLREADING) != 0;
    const int cx = WndSize.cx, cy = WndSize.cy;
    const int cw = CheckRect().Width();
    // The font goes onto the cache canvas before the text is measured on it.
    InitCacheFont(this, false);
    TRect measured(0, 0, std::max(0, cx - cw - 2), 0);
    DrawTextWide(canvas->GetHandle(), Caption, measured,
                 DT_CALCRECT | (multiLine ? DT_WORDBREAK : DT_SINGLELINE));
    const int tw = measured.Width(), th = measured.Height();
    TRect r;
    r.top = std::max((cy - th) / 2, 0);
    r.bottom = cy - r.top;
    UINT format = DT_LEFT;
    // Three placements, for a 120 by 21 window, an image 13 wide and a text of 60 by 13: right of
    // the image it spans 17 to 77 and moves up one pixel; left with right-to-left reading it ends
    // at 101; left otherwise it spans 2 to 62.
    if (!leftText) {
        r.left = cw + 4;
        r.right = r.left + tw;
        OffsetRect(&r, multiLine ? -1 : 0, -1);
    } else if (rtlReading) {
        r.right = cx - cw - 6;
        r.left = r.right - tw;
        format = DT_RTLREADING | (multiLine ? 0u : static_cast<UINT>(DT_RIGHT));
    } else {
        r.left = 2;
        r.right = tw + 2;
    }
    canvas->GetFont()->SetColor(GetWndSkinFontColor(CtrlHandle, SkinData->SkinIndex, manager, 0));
    canvas->GetBrush()->SetStyle(bsClear);
    WriteSectionText(canvas, Caption, true, manager, SkinData->GetHotState(), -1,
                     format | (multiLine ? DT_WORDBREAK : DT_SINGLELINE), r);
    TextRect = r;
    if ((SendMessageW(CtrlHandle, BM_GETSTATE, 0, 0) & BST_FOCUS) && manager &&
        manager->IsValidSkinIndex(SkinData->SkinIndex)) {
        const TsGeneralData& section = manager->gd[static_cast<size_t>(SkinData->SkinIndex)];
        TRect focus = r;
        InflateRect(&focus, 2, 0);
        DrawDottedFrame(canvas, focus, section.Props[std::min(1, std::min(section.States, 2))].FontColor.Color,
                        clNone);
    }
    // The canvas belongs to the cache and is used again, so the brush cleared for the text is set
    // back to solid.
    canvas->GetPen()->SetStyle(psClear);
    canvas->GetBrush()->SetStyle(bsSolid);
}

void TacCheckBoxWnd::PrepareCache()
{
    RefreshGeometry(this);
    // The bitmap is created even for an owner-drawn box, which leaves right after this, so that
    // FCacheBmp exists in either case.
    SkinData->EnsureCacheBmp();
    if (OwnerDraw)
        return;
    SizeCache(this);
    TCacheInfo ci;
    GetParentWndCacheInfo(CtrlHandle, ci);
    TBitmap* cache = SkinData->FCacheBmp;
    // The section comes first, then text and check image on top, and the disabled blend last so
    // that it dims all of them.
    PaintControlSkin(SkinData, ci, SkinData->GetHotState(), TRect(0, 0, WndSize.cx, WndSize.cy), WndPos, cache,
                     true);
    DrawCheckText();
    DrawSkinGlyph(GlyphMaskIndex(State()));
    if (!IsWindowEnabled(CtrlHandle))
        BlendDisabled(cache, ci, WndPos);
    SkinData->BGChanged = false;
}

void TacCheckBoxWnd::AC_WMPaint(TMessage& Message)
{
    HDC given = reinterpret_cast<HDC>(Message.WParam);
    // Beginning the paint validates the update region; otherwise Windows would keep asking for
    // paints. The pixels go to a window device context instead, because WM_PAINT is also sent
    // directly here, and with nothing invalid the paint's own context would be clipped to nothing.
    const TPaintDC paint(CtrlHandle);
    TacThreadedTimer* timer = SkinData->AnimTimer;
    if (SkinData->IsAnimating() && timer && timer->BmpOut) {
        TWindowDC window(CtrlHandle, true);
        HDC dc = given ? given : window.Get();
        BitBlt(dc, 0, 0, timer->BmpOut->GetWidth(), timer->BmpOut->GetHeight(),
               timer->BmpOut->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
    } else {
        RefreshGeometry(this);
        // A hidden box is painted only when the caller supplies a device context; during an update
        // nothing is drawn.
        if (!SkinData->CheckUpdating(false) && !OwnerDraw && (IsVisible(this) || given)) {
            PrepareCache();
            TWindowDC window(CtrlHandle, true);
            HDC dc = given ? given : window.Get();
            BitBlt(dc, 0, 0, WndSize.cx, WndSize.cy, SkinData->FCacheBmp->GetCanvas()->GetHandle(), 0, 0,
                   SRCCOPY);
        }
    }
    Message.Result = 0;
}

void TacCheckBoxWnd::acWndProc(TMessage& Message)
{
    TsSkinManager* manager = ManagerOf(this);
    if (!SkinData || !manager || !manager->GetActive() || !SkinData->Skinned()) {
        TacMainWnd::acWndProc(Message);
        return;
    }
    auto base = [&] { TacMainWnd::acWndProc(Message); };
    switch (Message.Msg) {
    case WM_DESTROY:
    case WM_NCDESTROY:
        base();
        return;
    case WM_ENABLE:
    case BM_SETCHECK:
    case BM_SETSTATE:
    case CM_TEXTCHANGED:
        if (!IsVisible(this))
            break;
        {
            // The original procedure draws its own look on these messages. The lock and the
            // stopped fade are confined to this block, and the skinned paint follows after it.
            TRedrawLock lock(CtrlHandle);
            SkinData->StopAnimation();
            base();
        }
        SkinData->BGChanged = true;
        // Sent directly, so the new picture appears before the message returns.
        SendMessageW(CtrlHandle, WM_PAINT, 0, 0);
        return;
    case WM_PAINT:
        AC_WMPaint(Message);
        return;
    case WM_ERASEBKGND:
        if (OwnerDraw) {
            RefreshGeometry(this);
            TWindowDC window(CtrlHandle, true);
            HDC dc = Message.WParam ? reinterpret_cast<HDC>(Message.WParam) : window.Get();
            TCacheInfo ci;
            GetParentWndCacheInfo(CtrlHandle, ci);
            // The part of the parent's cache behind this box is copied. Without a ready cache the
            // parent's fill colour is used, and clFuchsia there means that no colour is known.
            if (ci.Ready && ci.Bmp)
                BitBlt(dc, 0, 0, WndSize.cx, WndSize.cy, ci.Bmp->GetCanvas()->GetHandle(), ci.X + WndPos.x,
                       ci.Y + WndPos.y, SRCCOPY);
            else if (ci.FillColor != clFuchsia)
                PaintSolidRect(dc, TRect(0, 0, WndSize.cx, WndSize.cy), ci.FillColor);
        }
        Message.Result = 1;
        return;
    case WM_NCPAINT:
        Message.Result = 0;
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A fade still running would have its frame copied in place of the pressed look.
        SkinData->StopAnimation();
        break;
    case SkinCommandMessage:
        switch (Message.WParamHi()) {
        case SKC_BUILD_CACHE:
            PrepareCache();
            return;
        case SKC_MOUSE_IN:
        case SKC_MOUSE_OUT:
            if (HandleHoverCommand(this, Message.WParamHi(), nullptr, true))
                return;
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    // The base acts first, so the repaints below read focus and press state after the change.
    base();
    switch (Message.Msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        SkinData->BGChanged = true;
        SendMessageW(CtrlHandle, WM_PAINT, 0, 0);
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
        // Space is the key that presses a box, so the other keys cause no repaint.
        if (Message.WParam == VK_SPACE) {
            SkinData->BGChanged = true;
            SendMessageW(CtrlHandle, WM_PAINT, 0, 0);
        }
        break;
    // Windows sends this message as the mouse moves over the window, so it serves to make the box
    // the active control, which CtlState reports as hot.
    case WM_NCHITTEST:
        if (IsWindowEnabled(CtrlHandle))
            manager->SetActiveControl(CtrlHandle);
        break;
    default:
        break;
    }
}

TacMainWnd* MakeCheckBoxHandler()
{
    return new TacCheckBoxWnd();
}
