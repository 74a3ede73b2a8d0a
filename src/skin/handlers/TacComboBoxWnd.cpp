// The combo box lets the system paint first and then covers its border and
// button with the skin's. Its drop-down list gets a handler of its own the
// first time the list asks for its colours, which is the first time it is
// shown; the skin's removal takes that handler away again and gives the
// list a plain border.
#include "TacComboBoxWnd.h"
#include "Forms.h"
#include "acntUtils.h"
#include "sCommonData.h"
#include "sSkinManager.h"
#include "sFormAnimations.h"
#include "sGraphUtils.h"
#include "sSkinImage.h"
#include "sSkinSection.h"
#include "sSkinText.h"
#include "sVclUtils.h"
#include "sWindowHelpers.h"
#include "OwnMessages.h"
#include <uxtheme.h>
#include <windowsx.h>

namespace {

// The list's window procedure sets Showed from these two messages: true from the first until the
// second. While it is true, WM_PRINT leaves the border and the scroll bars out.
constexpr UINT ListTrackStart = 0x1AE;
constexpr UINT ListTrackEnd = 0x1AF;
// Width in pixels of the frame that is copied over the system's painting. The text rectangles and
// cxLeftEdge use the same value, so changing it moves the text along with the frame.
constexpr int ComboBorder = 3;

// The low two style bits hold one value, not separate flags: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and
// CBS_DROPDOWNLIST 3. Compare the result with ==, since testing for CBS_DROPDOWN with & would
// match a drop-down list too.
LONG ComboStyle(HWND Wnd) { return static_cast<LONG>(GetWindowLongPtrW(Wnd, GWL_STYLE) & 3); }

// A simple combo's list keeps to whole items and may stop short of the
// combo's bottom; the strip left below it would show the combo's own fill
// and the bottom of its frame, so it takes the background of its parent.
void PaintStripBelowList(HWND List)
{
    HWND combo = GetParent(List);
    if (!combo || !IsWindowVisible(combo))
        return;
    RECT client{}, list{};
    GetClientRect(combo, &client);
    GetWindowRect(List, &list);
    MapWindowPoints(nullptr, combo, reinterpret_cast<POINT*>(&list), 2);
    // With a client area 150 high and a list ending at 141, the strip covers rows 141 to 149. A
    // list that reaches the bottom gives an empty strip and nothing is painted.
    const TRect strip(client.left, list.bottom, client.right, client.bottom);
    if (strip.IsEmpty())
        return;
    TCacheInfo under;
    GetParentWndCacheInfo(combo, under);
    // Without a bitmap, clFuchsia stands for "no colour known"; painting it would leave a bright
    // bar, so the strip stays as it is.
    if (!under.Bmp && under.FillColor == clFuchsia)
        return;
    // The background is addressed in the parent's coordinates, so the combo's own place is added
    // to the strip's. For a combo at (20, 30) and a strip starting at (0, 141), the copy starts at
    // (under.X + 20, under.Y + 171).
    POINT origin{0, 0};
    MapWindowPoints(combo, GetParent(combo), &origin, 1);
    const TWindowDC dc(combo);
    if (!dc.Get())
        return;
    if (under.Bmp)
        BitBlt(dc.Get(), strip.left, strip.top, strip.Width(), strip.Height(), under.Bmp->GetCanvas()->GetHandle(),
               under.X + origin.x + strip.left, under.Y + origin.y + strip.top, SRCCOPY);
    else {
        const RECT r = strip;
        TBrushHandle fill(CreateSolidBrush(ColorToRGB(under.FillColor)));
        FillRect(dc.Get(), &r, fill.Get());
    }
}

// Redraw switched off for the guard's life, on again on every way out.
struct TRedrawOff {
    HWND Wnd;
    explicit TRedrawOff(HWND AWnd) : Wnd(AWnd) { SetWindowRedraw(Wnd, 0); }
    ~TRedrawOff() { SetWindowRedraw(Wnd, 1); }
};

// Text of one list item, asked from the window itself, so it also works for a combo without an
// owner control. A bad index makes either message answer CB_ERR, which gives an empty string.
String ItemText(HWND Wnd, int Index)
{
    // CB_GETLBTEXT takes no buffer size: the length is asked first.
    const LRESULT length = SendMessageW(Wnd, CB_GETLBTEXTLEN, Index, 0);
    if (length == CB_ERR || length < 0)
        return String();
    // One character more than the length, for the terminating null that the message writes; the
    // resize below cuts it off again.
    String text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(Wnd, CB_GETLBTEXT, Index, reinterpret_cast<LPARAM>(text.data()));
    if (copied == CB_ERR || copied < 0)
        return String();
    text.resize(static_cast<size_t>(std::min<LRESULT>(copied, length)));
    return text;
}

String WindowText(HWND Wnd)
{
    const LRESULT length = SendMessageW(Wnd, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0)
        return String();
    String text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(Wnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()));
    // WM_GETTEXTLENGTH may report more than is really copied, so the string is cut to what
    // arrived; the clamp keeps a negative answer from turning into a huge size.
    text.resize(static_cast<size_t>(std::clamp<LRESULT>(copied, 0, length)));
    return text;
}

} // namespace

TacMainWnd* MakeComboBoxHandler()
{
    return new TacComboBoxWnd();
}

// ---------------------------------------------------------------------------
// The combo box

TacComboBoxWnd::~TacComboBoxWnd()
{
    // Harmless after BeforeDestruction has run: ListSW is null by then and ReleaseList returns at
    // once.
    ReleaseList();
    if (LBSkinData) {
        LBSkinData->Free();
        LBSkinData = nullptr;
    }
}

void TacComboBoxWnd::BeforeDestruction()
{
    ReleaseList();
    TacEditWnd::BeforeDestruction();
}

// Detaches the handler from the drop-down list. A living window gets its plain border back and is
// unhooked with the handler passed along; if the window is already gone, the handler is simply
// freed. With both ListSW and FListHandle cleared, the next WM_CTLCOLORLISTBOX can build a new
// handler.
void TacComboBoxWnd::ReleaseList()
{
    if (!ListSW)
        return;
    HWND list = ListSW->CtrlHandle;
    TacMainWnd* handler = ListSW;
    // Cleared before the unhooking, so that a call arriving in the middle of it finds nothing left
    // to release.
    ListSW = nullptr;
    if (IsWindow(list)) {
        SetWindowLongPtrW(list, GWL_STYLE, (GetWindowLongPtrW(list, GWL_STYLE) & ~WS_THICKFRAME) | WS_BORDER);
        UnhookScrollWndHandler(list, true, true, handler);
    } else
        FreeAndNil(handler);
    FListHandle = nullptr;
}

void TacComboBoxWnd::AfterCreation()
{
    if (!LBSkinData)
        LBSkinData = New<TsCommonData>(nullptr, false);
    TacEditWnd::AfterCreation();
}

// True for a combo that belongs to a VCL control. A bare dialog combo has no owner control, the
// cast gives null, and item drawing and selection changes are then left to the system.
bool TacComboBoxWnd::EasyComboBox() const
{
    return SkinData && dynamic_cast<TCustomComboBox*>(SkinData->FOwnerControl);
}

// The button's place in window coordinates, empty without a manager. With a window of 120 by 21, a
// scroll bar width of 17 and a margin of 2, b is 18 and the result is (100, 2, 118, 19); with
// right-to-left reading it is (2, 2, 20, 19).
TRect TacComboBoxWnd::ButtonRect()
{
    TsSkinManager* manager = SkinData ? SkinData->GetSkinManager() : nullptr;
    if (!manager)
        return TRect();
    RECT wr{};
    GetWindowRect(CtrlHandle, &wr);
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;
    int b = manager->GetMaxScrollBarWidth() + 1;
    const LONG style = ComboStyle(CtrlHandle);
    // In a dialog an editable combo's button is one pixel narrower. A simple combo has none: its
    // zero width makes the rectangle empty, and PaintButton then stops early.
    if (DlgMode && style != CBS_DROPDOWNLIST)
        b = style == CBS_DROPDOWN ? b - 1 : 0;
    const int m = manager->CommonSkinData.ComboBoxMargin;
    if (GetWindowLongPtrW(CtrlHandle, GWL_EXSTYLE) & WS_EX_RTLREADING)
        return TRect(m, m, m + b, h - m);
    return TRect(w - b - m, m, w - m, h - m);
}

// Height of the button's glyph, not of the button: PaintButton uses it to centre the glyph. 16
// stands in when the skin has no such glyph.
Integer TacComboBoxWnd::ButtonHeight()
{
    TsSkinManager* manager = SkinData ? SkinData->GetSkinManager() : nullptr;
    if (!manager || !manager->IsValidImgIndex(manager->ConstData.ComboBtn.GlyphIndex))
        return 16;
    return manager->ma[manager->ConstData.ComboBtn.GlyphIndex].Height;
}

// With an owner control the repaint happens before this returns; a bare dialog combo waits for its
// next WM_PAINT.
void TacComboBoxWnd::Invalidate()
{
    InvalidateRect(CtrlHandle, nullptr, TRUE);
    if (SkinData && SkinData->FOwnerControl)
        UpdateWindow(CtrlHandle);
}

// The build is requested through the window's own message, so it passes through acWndProc and on
// to TacEditWnd. BGChanged is set first to mark the old picture as stale. SkinData must not be
// null here.
void TacComboBoxWnd::PrepareCache()
{
    SkinData->BGChanged = true;
    SendOwnMessage(CtrlHandle, SkinCommandMessage, SkinCommandWParam(SKC_BUILD_CACHE), 0);
}

// Builds the button in a bitmap of its own, from the cached ground up, and copies it over in one
// step, so no half-painted button shows. The cache must be up to date, and DC must start at the
// window's corner, because ButtonRect counts from there.
void TacComboBoxWnd::PaintButton(HDC DC)
{
    TsSkinManager* manager = SkinData ? SkinData->GetSkinManager() : nullptr;
    TBitmap* cache = SkinData ? SkinData->FCacheBmp : nullptr;
    if (!manager || !cache || !DC)
        return;
    const TRect r = ButtonRect();
    if (r.IsEmpty())
        return;
    const bool dropped = SendMessageW(CtrlHandle, CB_GETDROPPEDSTATE, 0, 0) != 0;
    // 2 is dropped down, 1 is hot or active, 0 is at rest. Skins may supply fewer pictures, hence
    // the caps below: with two states, a dropped button (2) is drawn as state 1.
    const int state =
        dropped ? 2 : (SkinData->GetHotState() != 0 || manager->GetActiveControl() == CtrlHandle ? 1 : 0);
    TOwned<TBitmap> bmp(MakeBitmap32(r.Width(), r.Height()));
    BitBlt(bmp->GetCanvas()->GetHandle(), 0, 0, r.Width(), r.Height(), cache->GetCanvas()->GetHandle(), r.left,
           r.top, SRCCOPY);
    const TacConstElementData& e = manager->ConstData.ComboBtn;
    TCacheInfo ci;
    ci.Bmp = cache;
    ci.X = r.left;
    ci.Y = r.top;
    ci.Ready = true;
    const bool hasSection = manager->IsValidSkinIndex(e.SkinIndex);
    if (hasSection)
        PaintSkinItem(e.SkinIndex, ci, std::min<int>(state, manager->gd[e.SkinIndex].States - 1),
                      TRect(0, 0, r.Width(), r.Height()), TPoint(0, 0), bmp.get(), manager);
    // Without a glyph an arrow is drawn in the font colour of the section's current state, or in
    // black when there is no section either.
    if (!manager->IsValidImgIndex(e.GlyphIndex)) {
        const TColor color =
            hasSection ? manager->gd[e.SkinIndex].Props[std::min<int>(state, manager->gd[e.SkinIndex].States - 1)]
                             .FontColor.Color
                       : clBlack;
        PaintSolidArrow(bmp.get(), color, TRect(0, 0, r.Width(), r.Height()), 3);
    } else {
        const TsMaskData& g = manager->ma[e.GlyphIndex];
        RECT wr{};
        GetWindowRect(CtrlHandle, &wr);
        const int x = (r.Width() - g.Width) / 2;
        // Centred on the whole window's height and then shifted into the bitmap, which starts at
        // r.top. For a window 21 high, a glyph of 9 and a top of 2 this gives (21 - 9) / 2 - 2 =
        // 4.
        const int y = ((wr.bottom - wr.top) - ButtonHeight()) / 2 - r.top;
        DrawSkinImageAt(bmp.get(), TRect(x, y, x + g.Width, y + g.Height), std::min<int>(state, g.ImageCount - 1), 1,
                        g, ci);
    }
    BitBlt(DC, r.left, r.top, r.Width(), r.Height(), bmp->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
    if (!IsMouseOverWindow(CtrlHandle) && SkinData->GlowID >= 0 && HideGlowEffectProc)
        HideGlowEffectProc(SkinData->GlowID, true);
}

// Repaints the button outside WM_PAINT, after a change of focus, mouse or drop-down state. The
// glow follows the mouse, except on a simple combo, which has no button to light up.
void TacComboBoxWnd::RepaintButton()
{
    if (!SkinData || !SkinData->Skinned())
        return;
    if (IsMouseOverWindow(CtrlHandle) && ComboStyle(CtrlHandle) != CBS_SIMPLE) {
        TsSkinManager* manager = SkinData->GetSkinManager();
        SkinData->UpdateGlow(false, CtrlHandle, SkinData->SkinIndex, manager && manager->Effects()->AllowAnimation, 255);
    } else if (SkinData->GlowID >= 0 && HideGlowEffectProc)
        HideGlowEffectProc(SkinData->GlowID, true);
    // Must come before PaintButton, which takes its ground from the cache and would otherwise copy
    // the old look.
    if (SkinData->BGChanged)
        PrepareCache();
    const TWindowDC dc(CtrlHandle, true);
    PaintButton(dc.Get());
}

// Draws the combo's text into the cache between frame and button, for WM_PRINT when DrawItem has
// no selected item to draw. The button's side of the rectangle changes with right-to-left reading.
void TacComboBoxWnd::PaintText()
{
    TBitmap* cache = SkinData->FCacheBmp;
    if (!cache)
        return;
    TCanvas* canvas = cache->GetCanvas();
    if (TControl* control = SkinData->FOwnerControl)
        canvas->GetFont()->Assign(control->GetFont());
    else if (HFONT font = reinterpret_cast<HFONT>(SendMessageW(CtrlHandle, WM_GETFONT, 0, 0)))
        canvas->GetFont()->SetHandle(font);
    const TRect button = ButtonRect();
    RECT wr{};
    GetWindowRect(CtrlHandle, &wr);
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;
    TRect r = (GetWindowLongPtrW(CtrlHandle, GWL_EXSTYLE) & WS_EX_RTLREADING)
                  ? TRect(button.right, ComboBorder, w - ComboBorder, h - ComboBorder)
                  : TRect(ComboBorder, ComboBorder, button.left, h - ComboBorder);
    if (r.IsEmpty())
        return;
    const LRESULT index = SendMessageW(CtrlHandle, CB_GETCURSEL, 0, 0);
    // No selected item does not mean no text: an editable combo may hold typed words that match no
    // item, and these come from the window text.
    const String text = index != CB_ERR ? ItemText(CtrlHandle, static_cast<int>(index)) : WindowText(CtrlHandle);
    HDC dc = canvas->GetHandle();
    // The cache's DC is used again afterwards; restoring it removes the clip, font and colours set
    // here.
    TSavedDC saved(dc);
    SelectObject(dc, canvas->GetFont()->GetHandle());
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    RECT textRect = r;
    // A drop-down list without an edit field holds the focus itself and shows it by highlighting
    // its text. In an editable combo the focus belongs to the edit field inside.
    const bool focused = GetFocus() == CtrlHandle && ComboStyle(CtrlHandle) == CBS_DROPDOWNLIST;
    if (focused) {
        TBrushHandle fill(CreateSolidBrush(ColorToRGB(clHighlight)));
        FillRect(dc, &textRect, fill.Get());
        SetTextColor(dc, ColorToRGB(clHighlightText));
        SetBkMode(dc, TRANSPARENT);
        OffsetRect(&textRect, 1, 0);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        RECT focus = r;
        DrawFocusRect(dc, &focus);
    } else {
        TsSkinManager* manager = SkinData->GetSkinManager();
        const int state = SkinData->GetHotState() != 0 ? 1 : 0;
        TColor color = manager && manager->IsValidSkinIndex(SkinData->SkinIndex)
                           ? manager->gd[SkinData->SkinIndex].Props[std::min(state, manager->gd[SkinData->SkinIndex].States - 1)]
                                 .FontColor.Color
                           : clWindowText;
        SetTextColor(dc, ColorToRGB(color));
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
}

// Builds the cache for a simple combo, whose list is always open. The picture covers just the edit
// part, so the frame copied in WM_PAINT goes around that and not around the list. A dialog with a
// known border colour gets a plain filled frame; otherwise the skin is painted over the parent's
// background.
void TacComboBoxWnd::PrepareSimple()
{
    TsSkinManager* manager = SkinData->GetSkinManager();
    if (!manager)
        return;
    RECT wr{};
    GetWindowRect(CtrlHandle, &wr);
    const int w = wr.right - wr.left;
    // Item -1 asks for the height of the edit part rather than of a list row. An answer of 15
    // makes the picture 23 pixels high.
    const int h = static_cast<int>(SendMessageW(CtrlHandle, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0)) + 8;
    SkinData->EnsureCacheBmp();
    SkinData->FCacheBmp->SetPixelFormat(pf32bit);
    SkinData->FCacheBmp->SetSize(w, h);
    HDC dc = SkinData->FCacheBmp->GetCanvas()->GetHandle();
    if (DlgMode && manager->Palette[pcBorder] != clFuchsia) {
        RECT all{0, 0, w, h};
        TBrushHandle fill(CreateSolidBrush(ColorToRGB(clWindow)));
        FillRect(dc, &all, fill.Get());
        TBrushHandle frame(CreateSolidBrush(ColorToRGB(manager->Palette[pcBorder])));
        FrameRect(dc, &all, frame.Get());
    } else {
        TCacheInfo info;
        if (HWND parent = GetParent(CtrlHandle)) {
            TacBGRequest request;
            GetWindowBGInfo(request, parent, false);
            request.R = TRect();
            info = BGInfoToCacheInfo(request);
        }
        TPoint size;
        // Refreshes WndPos, which the skin painting below uses to find the matching part of the
        // parent's background.
        GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, size, ParentRect);
        PaintControlSkin(SkinData, info, SkinData->GetHotState() != 0 ? 1 : 0, TRect(0, 0, w, h), WndPos,
                         SkinData->FCacheBmp, true);
    }
    SkinData->BGChanged = false;
}

// Paints either the field of the closed combo (ODS_COMBOBOXEDIT) or one row of the list. The steps
// are ground, selection, then text or the application's own drawing, all in a bitmap that reaches
// DC in a single copy. It relies on SkinData being present.
void TacComboBoxWnd::DrawItem(Integer Index, const TRect& Rect, HDC DC, UINT State)
{
    TsSkinManager* manager = SkinData->GetSkinManager();
    if (!manager || Rect.IsEmpty())
        return;
    if (SkinData->BGChanged)
        PrepareCache();
    TControl* control = SkinData->FOwnerControl;
    auto* combo = dynamic_cast<TCustomComboBox*>(control);
    // Sized to the far corner of Rect rather than to its width and height, so that Rect serves
    // unchanged in the bitmap, in DC and in OnDrawItem. For Rect (0, 30, 100, 45) the bitmap is
    // 100 by 45 and its last 15 rows are used.
    TOwned<TBitmap> bmp(MakeBitmap32(Rect.right, Rect.bottom));
    TCanvas* canvas = bmp->GetCanvas();
    if (control)
        canvas->GetFont()->Assign(control->GetFont());
    HDC bdc = canvas->GetHandle();
    const bool editPart = (State & ODS_COMBOBOXEDIT) != 0;
    const int states = manager->IsValidSkinIndex(SkinData->SkinIndex) ? manager->gd[SkinData->SkinIndex].States : 1;
    int state;
    if (editPart) {
        // Focus inside the combo's edit field counts as focus of the combo, though the system
        // reports a different window.
        const bool focused = (control && GetFocus() == CtrlHandle) ||
                             (combo && combo->EditHandle() && GetFocus() == combo->EditHandle()) || SkinData->FFocused;
        state = states > 1 && (SkinData->GetHotState() != 0 || focused) ? 1 : 0;
        if (SkinData->FCacheBmp)
            BitBlt(bdc, Rect.left, Rect.top, Rect.Width(), Rect.Height(), SkinData->FCacheBmp->GetCanvas()->GetHandle(),
                   Rect.left, Rect.top, SRCCOPY);
    } else {
        state = states > 1 ? 1 : 0;
        RECT r = Rect;
        TBrushHandle fill(CreateSolidBrush(ColorToRGB(Color)));
        FillRect(bdc, &r, fill.Get());
    }
    const int selection = manager->ConstData.Sections[ssSelection];
    const bool useSelection = (State & ODS_SELECTED) && manager->IsValidSkinIndex(selection);
    TColor fontColor;
    if (State & ODS_SELECTED) {
        if (useSelection) {
            TCacheInfo ci;
            ci.Bmp = bmp.get();
            ci.X = 0;
            ci.Y = 0;
            ci.Ready = true;
            // The selection is blended over the row's ground held in bmp, so it needs a target of
            // its own; painting into bmp directly would change the source while it is being read.
            TOwned<TBitmap> item(MakeBitmap32(Rect.Width(), Rect.Height()));
            PaintSkinItem(selection, ci, std::min(1, manager->gd[selection].States - 1),
                          TRect(0, 0, Rect.Width(), Rect.Height()), TPoint(Rect.left, Rect.top), item.get(), manager);
            BitBlt(bdc, Rect.left, Rect.top, Rect.Width(), Rect.Height(), item->GetCanvas()->GetHandle(), 0, 0,
                   SRCCOPY);
        } else {
            RECT r = Rect;
            TBrushHandle fill(CreateSolidBrush(ColorToRGB(manager->GetHighLightColor(true))));
            FillRect(bdc, &r, fill.Get());
        }
        fontColor = manager->GetHighLightFontColor(true);
        // Gives an OnDrawItem handler that fills with the canvas brush the skin's highlight
        // colour.
        if (combo)
            combo->GetCanvas()->GetBrush()->SetColor(manager->GetHighLightColor(true));
    } else
        fontColor = manager->IsValidSkinIndex(SkinData->SkinIndex)
                        ? manager->gd[SkinData->SkinIndex].Props[std::min(state, states - 1)].FontColor.Color
                        : clWindowText;
    const int count = combo ? combo->GetItems()->Count() : 0;
    // The application draws the item itself only for an owner-drawn style and an index that
    // exists; an empty combo sends -1 and takes the text branch.
    if (combo && combo->OnDrawItem &&
        (combo->GetStyle() == csOwnerDrawFixed || combo->GetStyle() == csOwnerDrawVariable) && Index >= 0 &&
        Index < count) {
        // Locals are destroyed in reverse order, so onBitmap ends its hold on the combo's canvas
        // before the bitmap's DC is restored.
        const TSavedDC savedBitmap(bdc);
        const TCanvasOnDC onBitmap(combo->GetCanvas(), bdc);
        SelectObject(bdc, canvas->GetFont()->GetHandle());
        combo->GetCanvas()->GetFont()->SetColor(fontColor);
        combo->OnDrawItem(combo, Index, Rect, State);
    } else {
        String text;
        // The field of an editable combo shows what was typed, which need not match an item. Other
        // cases use the item's text, and a combo without a VCL control asks the window. A negative
        // index leaves the text empty.
        if (editPart && combo && combo->GetStyle() == csDropDown)
            text = combo->GetText();
        else if (combo && Index >= 0 && Index < count)
            text = combo->GetItems()->Get(Index);
        else if (Index >= 0)
            text = ItemText(CtrlHandle, Index);
        UINT flags = DT_NOPREFIX | DT_NOCLIP | DT_EXPANDTABS | DT_SINGLELINE | DT_VCENTER;
        const LONG_PTR exStyle = GetWindowLongPtrW(CtrlHandle, GWL_EXSTYLE);
        if (exStyle & WS_EX_RIGHT)
            flags |= DT_RIGHT;
        if (exStyle & WS_EX_RTLREADING)
            flags |= DT_RTLREADING;
        TRect r = Rect;
        // Text keeps two pixels from the sides, except in the field of an editable combo.
        if (!(editPart && combo && combo->GetStyle() == csDropDown))
            InflateRect(&r, -2, 0);
        TSavedDC saved(bdc);
        IntersectClipRect(bdc, Rect.left, Rect.top, Rect.right, Rect.bottom);
        if (useSelection)
            WriteSectionText(canvas, text, true, manager, 1, selection, flags, r);
        else {
            SelectObject(bdc, canvas->GetFont()->GetHandle());
            SetTextColor(bdc, ColorToRGB(fontColor));
            SetBkMode(bdc, TRANSPARENT);
            RECT tr = r;
            DrawTextW(bdc, text.c_str(), static_cast<int>(text.size()), &tr, flags);
            if (State & ODS_FOCUS) {
                RECT focus = Rect;
                DrawFocusRect(bdc, &focus);
            }
        }
    }
    BitBlt(DC, Rect.left, Rect.top, Rect.Width(), Rect.Height(), bdc, Rect.left, Rect.top, SRCCOPY);
}

void TacComboBoxWnd::CNDrawItem(TMessage& Message)
{
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(Message.LParam);
    if (!item) {
        Prev(Message);
        return;
    }
    // itemID is unsigned: "no item" arrives as its largest value and becomes -1 here, which the
    // index checks in DrawItem turn away.
    DrawItem(static_cast<Integer>(item->itemID), item->rcItem, item->hDC, item->itemState);
    Message.Result = 1;
}

void TacComboBoxWnd::acWndProc(TMessage& Message)
{
    if (Destroyed || !SkinData || !SkinData->Skinned()) {
        // When the skin has already gone, the normal branch for SKC_SKIN_REMOVED below is out of
        // reach, so the list's handler is released here.
        if (!Destroyed && SkinData && Message.Msg == SkinCommandMessage && Message.WParamHi() == SKC_SKIN_REMOVED)
            ReleaseList();
        TacEditWnd::acWndProc(Message);
        return;
    }
    TControl* control = SkinData->FOwnerControl;
    auto* winControl = dynamic_cast<TWinControl*>(control);
    const bool hotLook = HasHotLook(SkinData, false) && winControl && winControl->CanFocus() && winControl->GetTabStop();
    auto* comboBox = dynamic_cast<TComboBox*>(control);
    // A start of -1 clears the edit field's selection, so that a redraw does not leave its text
    // highlighted while the focus is elsewhere.
    auto removeEditSelection = [&] {
        if (comboBox && comboBox->GetStyle() == csDropDown && comboBox->EditHandle())
            SendMessageW(comboBox->EditHandle(), EM_SETSEL, static_cast<WPARAM>(-1), 0);
    };
    switch (Message.Msg) {
    case WM_SIZE:
        Prev(Message);
        return;
    case WM_SETFOCUS:
    case WM_LBUTTONUP:
        SkinData->FFocused = true;
        if (hotLook) {
            SetSkinParams();
            RedrawWindow(CtrlHandle, nullptr, nullptr, 0x545);
        }
        Prev(Message);
        RepaintButton();
        return;
    case WM_KILLFOCUS:
    case CM_EXIT: {
        auto* combo = dynamic_cast<TCustomComboBox*>(control);
        // Focus moving into the combo's own edit field is no loss of focus, so the focused look is
        // kept. For a bare combo this gives false.
        SkinData->FFocused = combo && combo->EditHandle() && GetFocus() == combo->EditHandle();
        SkinData->BGChanged = true;
        Prev(Message);
        if (hotLook) {
            SetSkinParams();
            removeEditSelection();
            RedrawWindow(CtrlHandle, nullptr, nullptr, 0x545);
        }
        RepaintButton();
        return;
    }
    case WM_PAINT: {
        if (!ParamsChanged)
            SetSkinParams();
        TPoint size;
        GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, size, ParentRect);
        WndSize = TSize(size.x, size.y);
        const HDC given = reinterpret_cast<HDC>(Message.WParam);
        // The system paints text and field first; frame and button go on top afterwards. In the
        // other order its own border would cover the skin's.
        Prev(Message);
        // A DC handed over in WParam is painted into and remains the sender's; a window DC is
        // fetched only when none was given.
        const TWindowDC windowDC(CtrlHandle, given ? HDC{} : GetWindowDC(CtrlHandle));
        HDC dc = given ? given : windowDC.Get();
        if (!dc || !IsWindowVisible(CtrlHandle))
            return;
        if (ComboStyle(CtrlHandle) == CBS_SIMPLE) {
            PrepareSimple();
            BitBltBorder(dc, 0, 0, SkinData->FCacheBmp->GetWidth(), SkinData->FCacheBmp->GetHeight(),
                         SkinData->FCacheBmp->GetCanvas()->GetHandle(), 0, 0, ComboBorder);
            // The combo's own paint covers the strip below its list too.
            if (FListHandle)
                PaintStripBelowList(FListHandle);
        } else {
            PrepareCache();
            if (!SkinData->FCacheBmp)
                return;
            // Copies just a band three pixels wide along the edges, so the system's text in the
            // middle stays.
            BitBltBorder(dc, 0, 0, WndSize.cx, WndSize.cy, SkinData->FCacheBmp->GetCanvas()->GetHandle(), 0, 0,
                         ComboBorder);
            PaintButton(dc);
        }
        return;
    }
    // Reported as done without clearing anything: a blank background before each paint would
    // flicker.
    case WM_ERASEBKGND:
        Message.Result = 1;
        return;
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
        if (item) {
            // The sender's DC gets the skin's font while the item is drawn, and its former state
            // back afterwards.
            TSavedDC saved(item->hDC);
            SelectSkinMainFont(item->hDC);
            Prev(Message);
        } else
            Prev(Message);
        Invalidate();
        return;
    }
    case WM_NCCALCSIZE:
        TacEditWnd::acWndProc(Message);
        // Set after the base class has handled the message, so that this value is the one that
        // stays.
        cxLeftEdge = ComboBorder;
        return;
    case WM_COMMAND:
    case CN_COMMAND:
        if (Message.Msg == CN_COMMAND || ComboStyle(CtrlHandle) == CBS_DROPDOWN) {
            // The notification code is in the high word. Once the list has closed, PaintButton
            // asks for the dropped state anew and draws the button released.
            if (HIWORD(Message.WParam) == CBN_CLOSEUP) {
                SkinData->BGChanged = true;
                RepaintButton();
            }
        }
        break;
    // The list asks for its colours through this message, which also gives away its handle. The
    // first request creates the list's handler. Outside dialogs the answer then comes from the
    // skin section of that handler: text colour, background colour and a brush.
    case WM_CTLCOLORLISTBOX: {
        // Creating the handler can make the list ask for its colours again. Such a nested request
        // goes to the base class instead of starting a second creation.
        if (LBoxOpening)
            break;
        struct TOpening {
            bool& Flag;
            ~TOpening() { Flag = false; }
        } opening{LBoxOpening};
        LBoxOpening = true;
        TacEditWnd::acWndProc(Message);
        HWND list = reinterpret_cast<HWND>(Message.LParam);
        if (!FListHandle && list) {
            FListHandle = list;
            if (!ListSW) {
                const bool bare = control == nullptr;
                // acDlgMode is shared, so it takes this combo's mode just while the list's handler
                // is created and gets its former value back on leaving the block.
                const bool before = acDlgMode;
                if (bare)
                    acDlgMode = DlgMode;
                struct TDlgBack {
                    bool Bare, Before;
                    ~TDlgBack()
                    {
                        if (Bare)
                            acDlgMode = Before;
                    }
                } dlgBack{bare, before};
                ListSW = TacComboListWnd::CreateEx(list, ComboStyle(CtrlHandle) == CBS_SIMPLE,
                                                   SendMessageW(CtrlHandle, CB_GETCOUNT, 0, 0) > 0, L"EDIT",
                                                   SkinData->GetSkinManager(), nullptr);
            }
        }
        if (!ListSW || DlgMode)
            return;
        // The list's handler writes its section index into the second entry. Left at -1 when
        // nobody answers, it fails the check below.
        Integer record[2] = {0, -1};
        SendMessageRequest(ListSW->CtrlHandle, SKC_FILL_SKIN_INDEX, record);
        TsSkinManager* manager = SkinData->GetSkinManager();
        if (!manager || !manager->IsValidSkinIndex(record[1]))
            return;
        const TsGenState& props = manager->gd[record[1]].Props[0];
        HDC dc = reinterpret_cast<HDC>(Message.WParam);
        // Negative values are VCL system colours or "none", not skin colours; the text colour is
        // then left as it was.
        if (props.FontColor.Color >= 0)
            SetTextColor(dc, ColorToRGB(props.FontColor.Color));
        SetBkColor(dc, ColorToRGB(props.Color));
        // Windows paints with the brush after this message has returned, so it has to live on in
        // the handler. It is made anew only when the colour changes.
        if (!ListBrush || ListBrushColor != props.Color) {
            ListBrush.Reset(CreateSolidBrush(ColorToRGB(props.Color)));
            ListBrushColor = props.Color;
        }
        Message.Result = reinterpret_cast<LRESULT>(ListBrush.Get());
        return;
    }
    case CB_SETCURSEL:
    case CM_TEXTCHANGED:
    case CM_CHANGED:
        if (EasyComboBox()) {
            {
                // With redraw off, the system cannot show its own unskinned look during the
                // change. The inner block must close before RedrawWindow, since a window with
                // redraw off would not paint.
                TRedrawOff redrawOff(CtrlHandle);
                SkinData->BGChanged = true;
                Prev(Message);
            }
            RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        } else
            Prev(Message);
        return;
    // Composes the complete combo in the cache without asking the system to paint, then copies it
    // to the given DC. The button goes last and straight to that DC, because PaintButton uses the
    // cache as its ground.
    case WM_PRINT: {
        const HDC dc = reinterpret_cast<HDC>(Message.WParam);
        TPoint size;
        GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, size, ParentRect);
        WndSize = TSize(size.x, size.y);
        SkinData->FUpdating = true;
        SetSkinParams();
        // Applying the skin parameters may end in this handler being marked destroyed; nothing
        // more is painted then.
        if (Destroyed)
            return;
        SkinData->FUpdating = false;
        SkinData->BGChanged = true;
        if (ComboStyle(CtrlHandle) == CBS_SIMPLE)
            PrepareSimple();
        else
            PrepareCtrlCache(SkinData, CtrlHandle, DlgMode);
        if (!SkinData->FCacheBmp || !dc)
            return;
        const TRect button = ButtonRect();
        // The right edge stops before the button: 120 wide with a button of 18 ends at 102. With
        // nothing selected, PaintText supplies the typed text.
        if (comboBox && comboBox->GetItemIndex() >= 0)
            DrawItem(comboBox->GetItemIndex(), TRect(ComboBorder, ComboBorder, WndSize.cx - button.Width(),
                                                     WndSize.cy - ComboBorder),
                     SkinData->FCacheBmp->GetCanvas()->GetHandle(), ODS_COMBOBOXEDIT);
        else
            PaintText();
        PaintBorderCorners(SkinData, 0, this);
        BitBlt(dc, 0, 0, SkinData->FCacheBmp->GetWidth(), SkinData->FCacheBmp->GetHeight(),
               SkinData->FCacheBmp->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
        PaintButton(dc);
        return;
    }
    case SkinCommandMessage:
        // Counts only when the message names this combo's own manager; the removal of another
        // manager's skin leaves the list's handler in place.
        if (Message.WParamHi() == SKC_SKIN_REMOVED &&
            Message.LParam == reinterpret_cast<LPARAM>(SkinData->GetSkinManager())) {
            TacEditWnd::acWndProc(Message);
            ReleaseList();
            return;
        }
        TacEditWnd::acWndProc(Message);
        if (!Destroyed && (Message.WParamHi() == SKC_MOUSE_IN || Message.WParamHi() == SKC_MOUSE_OUT))
            RepaintButton();
        return;
    case CM_MOUSEENTER:
        // A repeated enter while the mouse is already inside goes to the base class without
        // another repaint.
        if (!SkinData->FMouseAbove) {
            SkinData->FMouseAbove = true;
            SkinData->BGChanged = true;
            TacEditWnd::acWndProc(Message);
            if (!SkinData->FFocused)
                removeEditSelection();
            Invalidate();
            return;
        }
        break;
    case CM_MOUSELEAVE:
        if (SkinData->FMouseAbove) {
            auto* combo = dynamic_cast<TCustomComboBox*>(control);
            if (combo && combo->EditHandle() && GetFocus() == combo->EditHandle())
                SkinData->FFocused = true;
            POINT p;
            RECT wr;
            GetCursorPos(&p);
            GetWindowRect(CtrlHandle, &wr);
            // Moving onto the combo's edit field is also reported as leaving. While the cursor is
            // still within the window, the hot look stays and the message ends here.
            if (PtInRect(&wr, p))
                return;
            SkinData->FMouseAbove = false;
            SkinData->BGChanged = true;
            TacEditWnd::acWndProc(Message);
            if (!SkinData->FFocused)
                removeEditSelection();
            Invalidate();
            return;
        }
        break;
    case CN_DRAWITEM:
        if (EasyComboBox())
            CNDrawItem(Message);
        else
            Prev(Message);
        return;
    default:
        break;
    }
    TacEditWnd::acWndProc(Message);
    // The frame painted over the whole window covers the strip below a
    // simple combo's list as well.
    if (Message.Msg == WM_NCPAINT && !Destroyed && FListHandle && ComboStyle(CtrlHandle) == CBS_SIMPLE)
        PaintStripBelowList(FListHandle);
}

// ---------------------------------------------------------------------------
// The drop-down list

TacComboListWnd* TacComboListWnd::CreateEx(HWND AHandle, bool ASimplyBox, bool Repaint, const String& SkinSection,
                                           TsSkinManager* ASkinManager, TsCommonData* ASkinData)
{
    TacSkinParams params;
    params.SkinSection = SkinSection;
    params.UseSkinColor = true;
    params.UseSkinFontColor = true;
    auto* handler = new TacComboListWnd();
    // Set before Create, because messages handled from then on already read it to choose between
    // the two ways of painting.
    handler->SimplyBox = ASimplyBox;
    handler->Create(AHandle, Repaint, params, ASkinManager, ASkinData);
    if (LOBYTE(LOWORD(GetVersion())) >= 6)
        SetWindowLayered(AHandle, true, 255);
    // A drop-down list is made one pixel wider, 120 becoming 121; a simple combo's list keeps its
    // size.
    if (!ASimplyBox) {
        RECT r{};
        GetWindowRect(AHandle, &r);
        SetWindowPos(AHandle, nullptr, 0, 0, r.right - r.left + 1, r.bottom - r.top, 0x736);
    }
    return handler;
}

TacComboListWnd::~TacComboListWnd() = default;

void TacComboListWnd::BeforeDestruction()
{
    // Null names give the list its default theme back. This is skipped when the window is already
    // gone or the theme library is not loaded.
    if (IsWindow(CtrlHandle) && GetModuleHandleW(L"uxtheme.dll"))
        SetWindowTheme(CtrlHandle, nullptr, nullptr);
    TacEditWnd::BeforeDestruction();
}

void TacComboListWnd::AfterCreation()
{
    // CreateEx receives no skin data from the combo, so the list makes its own here, before the
    // base class goes on.
    if (!SkinData)
        InitSkinData();
    Showed = false;
    DBScroll = false;
    GetWindowRect(CtrlHandle, &WndRect);
    TacEditWnd::AfterCreation();
}

// Works out the fill and frame colours, which PrepareListCache and the erasing use. A custom
// colour is kept, and a dialog takes the window colour. The flag blocks nested calls and is
// cleared on every way out. Without a valid section the frame becomes 0 and Color keeps its value.
void TacComboListWnd::SetSkinParams()
{
    if (bPreventStyleChange || !SkinData)
        return;
    struct TApplying {
        bool& Flag;
        ~TApplying() { Flag = false; }
    } applying{bPreventStyleChange};
    bPreventStyleChange = true;
    TsSkinManager* manager = SkinData->GetSkinManager();
    if (!manager || !manager->IsValidSkinIndex(SkinData->SkinIndex)) {
        FrameColor = 0;
        return;
    }
    if (!SkinData->FCustomColor)
        Color = DlgMode ? ColorToRGB(clWindow)
                        : manager->gd[SkinData->SkinIndex]
                              .Props[std::min(SkinData->GetHotState(), manager->gd[SkinData->SkinIndex].States - 1)]
                              .Color;
    FrameColor = manager->Palette[pcBorder];
}

// Brings geometry and cache up to date before border painting. A simple combo's list has its
// picture built by the skin command; a drop-down list gets a plain fill with a one-pixel frame,
// the same width that is later copied to the window.
void TacComboListWnd::PrepareListCache()
{
    TPoint size;
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, size, ParentRect);
    WndSize = TSize(size.x, size.y);
    if (SimplyBox) {
        SendOwnMessage(CtrlHandle, SkinCommandMessage, SkinCommandWParam(SKC_BUILD_CACHE), 0);
        return;
    }
    // The section index must be settled first, as SetSkinParams looks up its colours by it.
    SkinData->UpdateIndexes(true);
    SetSkinParams();
    SkinData->EnsureCacheBmp();
    SkinData->FCacheBmp->SetPixelFormat(pf32bit);
    SkinData->FCacheBmp->SetSize(WndSize.cx, WndSize.cy);
    HDC dc = SkinData->FCacheBmp->GetCanvas()->GetHandle();
    RECT all{0, 0, WndSize.cx, WndSize.cy};
    TBrushHandle fill(CreateSolidBrush(ColorToRGB(Color)));
    FillRect(dc, &all, fill.Get());
    TBrushHandle frame(CreateSolidBrush(ColorToRGB(FrameColor)));
    FrameRect(dc, &all, frame.Get());
    SkinData->BGChanged = false;
}

void TacComboListWnd::acWndProc(TMessage& Message)
{
    if (Destroyed || !SkinData || !SkinData->Skinned()) {
        TacEditWnd::acWndProc(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_SIZE:
        // The cached picture still has the old size.
        SkinData->BGChanged = true;
        Prev(Message);
        if (!DontRepaint)
            UpdateScrollBars(true);
        return;
    case WM_ERASEBKGND:
        if (HDC dc = reinterpret_cast<HDC>(Message.WParam)) {
            RECT r{};
            GetClientRect(CtrlHandle, &r);
            TBrushHandle fill(CreateSolidBrush(ColorToRGB(Color)));
            FillRect(dc, &r, fill.Get());
            Message.Result = 1;
        } else
            Prev(Message);
        return;
    case WM_NCCALCSIZE:
        HandleWMNCCalcSize(Message);
        return;
    case WM_NCHITTEST:
        Message.Result = HandleWMNCHitTest(CtrlHandle, Message.WParam, Message.LParam);
        // Zero means the skinned scroll bars have no answer for this point, so the system's own
        // hit test decides.
        if (Message.Result == 0)
            Prev(Message);
        return;
    // The system's border and scroll bars are not drawn at all. The order matters: cache, corners,
    // border, and then the scroll bars, which lie inside it.
    case WM_NCPAINT:
        if (!DontRepaint) {
            PrepareListCache();
            if (!DlgMode)
                PaintBorderCorners(SkinData, 0, this);
            if (!SkinData->FCacheBmp)
                return;
            const TWindowDC dc(CtrlHandle, true);
            BitBltBorder(dc.Get(), 0, 0, WndSize.cx, WndSize.cy, SkinData->FCacheBmp->GetCanvas()->GetHandle(), 0, 0, 1);
            PaintScrollBars(CtrlHandle, -1, dc.Get());
            if (SimplyBox)
                PaintStripBelowList(CtrlHandle);
        }
        return;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
        const LRESULT hit = HandleWMNCHitTest(CtrlHandle, 0, Message.LParam);
        // Presses on a scroll bar start the skin's own tracking. A press elsewhere outside the
        // client area ends here and does not reach the system.
        if (hit == HTHSCROLL || hit == HTVSCROLL)
            Message.Result = HandleWMNCLButtonDown(CtrlHandle, hit, Message.LParam);
        return;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        Prev(Message);
        return;
    case ListTrackStart:
    case ListTrackEnd:
        Showed = Message.Msg == ListTrackStart;
        if (!Showed)
            SkinData->BGChanged = true;
        break;
    case WM_LBUTTONUP: {
        POINT p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
        // The message gives client coordinates, while the hit test expects screen coordinates as
        // in WM_NCHITTEST.
        ClientToScreen(CtrlHandle, &p);
        const LRESULT hit = HandleWMNCHitTest(CtrlHandle, 0, MAKELPARAM(p.x, p.y));
        const LRESULT released = HandleWMLButtonUp(CtrlHandle, Message.WParam, Message.LParam);
        // A release over the items answers nothing of its own.
        if (hit != HTNOWHERE && hit != HTCLIENT) {
            Message.Result = released;
            // A simple combo's list stays open after the click, so a capture it still holds has to
            // be given up here.
            if (SimplyBox && GetCapture() == CtrlHandle)
                ReleaseCapture();
        }
        return;
    }
    case WM_PRINT:
    case WM_PRINTCLIENT:
        if (Message.WParam && IsWindowVisible(CtrlHandle)) {
            // Refreshed before the system prints the items, so that the border can follow from a
            // current picture. WM_PRINTCLIENT stops after the items, as does an empty list or one
            // for which Showed is true.
            PrepareListCache();
            Prev(Message);
            if (Message.Msg == WM_PRINT && SendMessageW(CtrlHandle, LB_GETCOUNT, 0, 0) > 0 && !Showed) {
                HDC dc = reinterpret_cast<HDC>(Message.WParam);
                // While a part of a scroll bar is held down, the border is left alone and only the
                // scroll bars are drawn.
                if (ScrollTracking.PressedPart == -1 && SkinData->FCacheBmp)
                    BitBltBorder(dc, 0, 0, WndSize.cx, WndSize.cy, SkinData->FCacheBmp->GetCanvas()->GetHandle(), 0,
                                 0, 1);
                PaintScrollBars(CtrlHandle, -1, dc);
            }
            return;
        }
        break;
    default:
        break;
    }
    TacEditWnd::acWndProc(Message);
    // Done after the base class has processed the new position, because a changed size can make
    // scroll bars appear or vanish.
    if (!Destroyed && Message.Msg == WM_WINDOWPOSCHANGED)
        UpdateScrollBars(true);
}
