// The skinned frame of a system dialog: its data, geometry and painting. The
// whole window is painted into the handler's cache (the "DIALOG" section,
// the "DIALOGTITLE" band, icon, caption and title buttons); the frame parts
// are copied to the window DC at WM_NCPAINT and the client part at
// WM_ERASEBKGND, around the child windows.
#include "acDials.h"

#include "OwnMessages.h"
#include "PlatformProbe.h"
#include "acntUtils.h"
#include "sAlphaGraph.h"
#include "sGraphUtils.h"
#include "sGraphUtilsRows.h"
#include "sSkinImage.h"
#include "sSkinManager.h"
#include "sSkinMenus.h"
#include "sSkinSection.h"
#include "sSkinText.h"
#include "sStyleSimply.h"
#include "sVclUtils.h"

namespace acDials {

namespace {

// Clamps the wanted state into the states the section has. The active state 1 on a section with
// one state gives min(1, 0) = 0, and a section with no states gives -1, which the outer max lifts
// to 0.
int SectionState(const TsGeneralData& Section, int State)
{
    return std::max(0, std::min(State, static_cast<int>(Section.States) - 1));
}

// The outer width, frame included. Callers subtract the client size from it to get the thickness
// of the borders.
int WindowWidth(HWND Wnd)
{
    RECT r;
    GetWindowRect(Wnd, &r);
    return r.right - r.left;
}

int WindowHeight(HWND Wnd)
{
    RECT r;
    GetWindowRect(Wnd, &r);
    return r.bottom - r.top;
}

} // namespace

// The system menu points back here through FOwner and the border form was given this object as its
// owner, so both are freed while the object is still whole. The button timers go before them.
TacDialogWnd::~TacDialogWnd()
{
    KillAnimations();
    FreeAndNil(SystemMenu);
    TitleIcon.Reset();
    ClearGlowEffects(false);
    FreeAndNil(BorderForm);
    FreeAndNil(CoverForm);
}

// The gate for custom frame work. When it is false the window procedure passes the frame messages
// to the default handling, and hot tracking, region updates and button repaints return at once.
bool TacDialogWnd::FrameSkinned() const
{
    return SkinManager && SkinManager->Options.DrawNonClientArea;
}

void TacDialogWnd::AfterCreation()
{
    ::TacDialogWnd::AfterCreation();
    // Cleared here so that AttachControls does its work once, at the first erase or frame paint
    // that finds the child windows.
    Initialized = false;
    RgnChanged = true;
    BorderStyle = acbsSingle;
    TempBmp.reset(MakeBitmap32(0, 0));
    FFormActive = true;
    // On a major version above 5, WM_PAINT is then only validated and not passed on; the client
    // picture comes from WM_ERASEBKGND instead.
    FWMPaintForbidden = PlatformProbe().WindowsMajor > 5;
    // A value of -1 means no section found yet. UpdateIconsIndexes below fills TitleIndex, while
    // the caption plate's index waits for a skin command.
    FCaptionSkinIndex = -1;
    TitleIndex = -1;
    SystemMenu = New<TacSystemMenu>(nullptr);
    SystemMenu->FOwner = this;
    SystemMenu->UpdateItems();
    // While this is set, WM_SIZE takes its plain path even with a border form, and position
    // changes leave the border window alone. That plain path clears it, and so does
    // SKC_SET_UPDATING with a low word other than 1.
    if (SkinData)
        SkinData->FUpdating = true;
    // The style belongs to the window class and not to this one window, so the change is not
    // limited to this dialog.
    const ULONG_PTR classStyle = GetClassLongPtrW(CtrlHandle, GCL_STYLE);
    if (classStyle & CS_SAVEBITS)
        SetClassLongPtrW(CtrlHandle, GCL_STYLE, classStyle & ~static_cast<ULONG_PTR>(CS_SAVEBITS));
    if (FrameSkinned())
        DisableDwmTransitions(CtrlHandle, true);
    if (DefaultManager && DefaultManager->GetSkinnedPopups())
        if (TsSkinableMenus* menus = SkinableMenusOf(DefaultManager))
            menus->HookPopupMenu(SystemMenu, true);
    UpdateIconsIndexes();
}

// Reads the window's styles and derives the border kind, icon and title font from them. The kind
// has to be settled before UpdateIconsIndexes, which picks normal or small glyphs by it.
void TacDialogWnd::InitParams()
{
    if (!FrameSkinned())
        return;
    dwStyle = GetWindowLongW(CtrlHandle, GWL_STYLE);
    dwExStyle = GetWindowLongW(CtrlHandle, GWL_EXSTYLE);
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared: a
    // popup with just WS_BORDER has no caption and gets acbsNone.
    if ((dwStyle & WS_POPUP) && (dwStyle & WS_CAPTION) != WS_CAPTION)
        BorderStyle = acbsNone;
    else if (dwStyle & WS_THICKFRAME)
        BorderStyle = acbsSizeable;
    else if (dwStyle & DS_MODALFRAME)
        BorderStyle = acbsDialog;
    else
        BorderStyle = acbsSizeable;
    PrepareTitleGlyph();
    UpdateIconsIndexes();
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    // The font object is made even if the metrics query below fails; the title is then drawn with
    // the font's default attributes.
    if (!TitleFont)
        TitleFont.reset(New<TFont>());
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        // The font takes the handle's attributes, not the handle.
        const TFontHandle caption(CreateFontIndirectW(&metrics.lfCaptionFont));
        if (caption.Get())
            TitleFont->SetHandle(caption.Get());
    }
    // The system stops drawing its own buttons once the bit is gone. dwStyle was read earlier and
    // keeps the bit, which PaintBorderIcons tests before it draws the skinned ones, so this must
    // stay after that read.
    SetWindowLongW(CtrlHandle, GWL_STYLE, GetWindowLongW(CtrlHandle, GWL_STYLE) & ~WS_SYSMENU);
    if (SystemMenu)
        SystemMenu->UpdateItems();
}

// --- Queries -------------------------------------------------------------------

bool TacDialogWnd::VisibleRestore() const
{
    return (BorderStyle == acbsSingle || BorderStyle == acbsSizeable) && VisibleClose();
}

// CS_NOCLOSE on the window class disables the button without hiding it: it keeps its place in the
// caption, but its hit code becomes a neutral one.
bool TacDialogWnd::EnabledClose() const
{
    return VisibleClose() && !(GetClassLongPtrW(CtrlHandle, GCL_STYLE) & CS_NOCLOSE);
}

// False for a maximized dialog. Callers that want the same button to restore the window therefore
// also ask EnabledRestore.
bool TacDialogWnd::EnabledMax() const
{
    return VisibleMax() && !IsZoomed(CtrlHandle) &&
           (BorderStyle == acbsSingle || BorderStyle == acbsSizeable || BorderStyle == acbsSizeToolWin);
}

bool TacDialogWnd::EnabledMin() const
{
    return VisibleMin() && !IsIconic(CtrlHandle);
}

bool TacDialogWnd::EnabledRestore() const
{
    return VisibleMax() && (IsIconic(CtrlHandle) || IsZoomed(CtrlHandle));
}

// Zero means no caption, and callers use CaptionHeight(false) as that test. A minimized window has
// a caption whatever its style says. With CheckSkin the border form's title height wins unless it
// is 0, and then the system metric is used.
int TacDialogWnd::CaptionHeight(bool CheckSkin)
{
    const LONG style = GetWindowLongW(CtrlHandle, GWL_STYLE);
    if ((style & WS_CAPTION) != WS_CAPTION && !IsIconic(CtrlHandle))
        return 0;
    if (CheckSkin && BorderForm)
        if (const int h = BorderForm->SkinTitleHeight())
            return h;
    if (BorderStyle == acbsToolWindow || BorderStyle == acbsSizeToolWin)
        return GetSystemMetrics(SM_CYSMCAPTION);
    return GetSystemMetrics(SM_CYCAPTION);
}

int TacDialogWnd::BorderWidth()
{
    return GetNativeBorderWidth(CtrlHandle, BorderForm, true);
}

// Makes the same call as BorderWidth: horizontal and vertical borders are taken as equally thick.
int TacDialogWnd::BorderHeight()
{
    return GetNativeBorderWidth(CtrlHandle, BorderForm, true);
}

// The part of the window above the client area as the painting code sees it. It passes false for
// the last argument of the border query where BorderHeight passes true, so don't swap one sum for
// the other.
int TacDialogWnd::HeaderHeight()
{
    return CaptionHeight(true) + GetNativeBorderWidth(CtrlHandle, BorderForm, false);
}

// The column of the cache where the client area begins. A window 416 wide with a client of 400
// gives (416 - 400) / 2 = 8; a border form adds the shadow and its extra border, which the cache
// also contains.
int TacDialogWnd::OffsetX()
{
    RECT client;
    GetClientRect(CtrlHandle, &client);
    int x = (WindowWidth(CtrlHandle) - client.right) / 2;
    if (BorderForm)
        x += ShadowSize().left + BorderFormExtraBorderWidth(BorderForm, CtrlHandle);
    return x;
}

// The row of the cache where the client area begins. For a 416 by 339 window with a 400 by 300
// client, 39 rows lie outside the client; taking off the bottom border, assumed as thick as a side
// one (8), leaves 31.
int TacDialogWnd::OffsetY()
{
    RECT client;
    GetClientRect(CtrlHandle, &client);
    int y = WindowHeight(CtrlHandle) - client.bottom;
    if (CaptionHeight(false))
        y -= (WindowWidth(CtrlHandle) - client.right) / 2;
    if (BorderForm)
        y += ShadowSize().top + BorderFormExtraTitleHeight(BorderForm);
    return y;
}

// Empty without a border form, so callers can add its sides with no test of their own.
TRect TacDialogWnd::ShadowSize()
{
    return BorderForm && SkinManager ? SkinManager->FormShadowSize : TRect();
}

// The icon is centred over border and caption together: border 8, caption 23 and icon 16 give a
// top of (31 - 16) / 2 = 7. HTProcess uses this rectangle for the system menu zone, so it has to
// agree with where PaintTitleIcon draws.
TRect TacDialogWnd::IconRect()
{
    const TRect shadow = ShadowSize();
    const int w = GetSystemMetrics(SM_CXSMICON), h = GetSystemMetrics(SM_CYSMICON);
    const int left = BorderWidth() + (SkinManager ? SkinManager->CommonSkinData.BILeftMargin : 0) + shadow.left;
    int top = shadow.top + (BorderHeight() + CaptionHeight(true) - h) / 2;
    if (BorderForm && SkinManager && SkinManager->CommonSkinData.ExDrawMode == 1)
        top += SkinManager->CommonSkinData.ExCenterOffs;
    return TRect(left, top, left + w, top + h);
}

// The glyph type is checked before it indexes the table, and an image that is missing or has no
// width gives 21. A button thus keeps a place to be laid out and clicked even if the skin has no
// picture for it.
int TacDialogWnd::SysButtonWidth(const TsCaptionButton& Button)
{
    if (SkinManager && Button.cpGlyphType >= 0 && Button.cpGlyphType < TitleGlyphCount) {
        const Integer image = SkinManager->ConstData.TitleGlyphs[Button.cpGlyphType];
        if (SkinManager->IsValidImgIndex(image) && SkinManager->ma[image].Width > 0)
            return SkinManager->ma[image].Width;
    }
    return 21;
}

int TacDialogWnd::ButtonHeight(const TsCaptionButton& Button)
{
    if (SkinManager && Button.cpGlyphType >= 0 && Button.cpGlyphType < TitleGlyphCount) {
        const Integer image = SkinManager->ConstData.TitleGlyphs[Button.cpGlyphType];
        if (SkinManager->IsValidImgIndex(image) && SkinManager->ma[image].Height > 0)
            return SkinManager->ma[image].Height;
    }
    return 21;
}

// The room PaintTitle keeps free at the right of the text. Without a close button there are no
// others either, so the sum is 0.
int TacDialogWnd::TitleBtnsWidth()
{
    if (!VisibleClose())
        return 0;
    int w = SysButtonWidth(ButtonClose);
    if (VisibleMax())
        w += SysButtonWidth(ButtonMax);
    if (VisibleMin())
        w += SysButtonWidth(ButtonMin);
    if (VisibleHelp())
        w += SysButtonWidth(ButtonHelp);
    return w;
}

// Turns a screen point into one relative to the window's corner. It also refreshes WndRect, and
// AboveBorder relies on that when it reads the size right afterwards.
TPoint TacDialogWnd::CursorToPoint(int X, int Y)
{
    GetWindowRect(CtrlHandle, &WndRect);
    return TPoint(X - WndRect.left, Y - WndRect.top);
}

// Turns a screen point into one in the cache, where the button rectangles are kept. With the
// window at 100 and the cursor at 110 the result is 10; if a border form puts 12 columns in front
// of the dialog, it is 22.
TPoint TacDialogWnd::ImagePoint(int X, int Y)
{
    TPoint p = CursorToPoint(X, Y);
    if (BorderForm) {
        const TPoint offset = BorderWindowOffset();
        p.x += offset.x;
        p.y += offset.y;
    }
    return p;
}

// Creates or drops the window that shows the frame outside the dialog. Either way the cache gets
// another size and origin, so the image and the region are both marked stale.
void TacDialogWnd::SetExtBorders(bool Value)
{
    if (Value && FrameSkinned() && SkinManager && !SkinManager->ComponentState().Contains(csDesigning)) {
        if (!BorderForm) {
            BorderForm = New<TacProviderBorderForm>(static_cast<TacBorderOwner*>(this));
            RgnChanged = true;
        }
        SkinData->BGChanged = true;
        // A hidden dialog gets its border window shown later, from the WM_NCPAINT handling.
        if (IsWindowVisible(CtrlHandle))
            BorderForm->UpdateExBordersPos(true, 255);
        return;
    }
    // Also reached when borders were asked for but the frame is not skinned or the manager is in
    // design mode; an existing border form goes then too.
    if (BorderForm) {
        FreeAndNil(BorderForm);
        // The frame comes back to the window itself.
        RgnChanged = true;
        SkinData->BGChanged = true;
    }
}

void TacDialogWnd::BorderPaintAll()
{
    if (SkinData->BGChanged || !SkinData->FCacheBmp)
        PaintAll();
}

// How far the dialog's corner lies inside the border window's image: the shadow plus the extra
// border or title. ImagePoint adds the same distance.
TPoint TacDialogWnd::BorderWindowOffset()
{
    const TRect shadow = ShadowSize();
    return TPoint(shadow.left + BorderFormExtraBorderWidth(BorderForm, CtrlHandle),
                  shadow.top + BorderFormExtraTitleHeight(BorderForm));
}

void TacDialogWnd::BorderApplyRegion()
{
    RgnChanged = true;
    UpdateRegion(true);
}

// Gives two answers: the button, null if it is not shown, and through Code the hit code to report.
// Code is left untouched when there is no close button or HT is not a button, so the caller should
// set it beforehand.
const TsCaptionButton* TacDialogWnd::BorderTitleButton(int HT, int& Code)
{
    // Without a close button the caption shows none of them.
    if (!VisibleClose())
        return nullptr;
    const bool minimized = IsIconic(CtrlHandle);
    switch (HT) {
    case HTCLOSE:
        Code = EnabledClose() ? HTCLOSE : HTNOWHERE;
        return &ButtonClose;
    case HTMAXBUTTON:
        // A maximized dialog fails EnabledMax but passes EnabledRestore, so the button stays live
        // to restore it. A disabled one reports the caption and can be dragged like it.
        Code = EnabledMax() || (EnabledRestore() && !minimized) ? HTMAXBUTTON : HTCAPTION;
        return VisibleMax() ? &ButtonMax : nullptr;
    case HTMINBUTTON:
        Code = minimized || EnabledMin() ? HTMINBUTTON : HTCAPTION;
        return VisibleMin() || minimized ? &ButtonMin : nullptr;
    case HTHELP:
        Code = HTHELP;
        return VisibleHelp() ? &ButtonHelp : nullptr;
    default:
        return nullptr;
    }
}

// Freeing leaves each timer pointer null, so the calls from destruction, hiding and closing may
// follow one another without harm.
void TacDialogWnd::KillAnimations()
{
    for (TsCaptionButton* b : {&ButtonMin, &ButtonMax, &ButtonHelp, &ButtonClose})
        FreeAndNil(b->cpTimer);
}

// Null for any code that is not one of the four title buttons. SetHotHT, SetPressedHT and
// RepaintButton count on that to ignore codes such as 0 or HTCAPTION.
TsCaptionButton* TacDialogWnd::ButtonByHT(int HT)
{
    switch (HT) {
    case HTMINBUTTON: return &ButtonMin;
    case HTMAXBUTTON: return &ButtonMax;
    case HTCLOSE: return &ButtonClose;
    case HTHELP: return &ButtonHelp;
    default: return nullptr;
    }
}

// Has to run again whenever the skin or BorderStyle changes, as the glyph types depend on both. If
// the skin has no GLOBALINFO section the earlier values stay as they are.
void TacDialogWnd::UpdateIconsIndexes()
{
    if (!SkinManager || SkinManager->GetSkinIndex(L"GLOBALINFO") < 0)
        return;
    ButtonMin.cpHitCode = HTMINBUTTON;
    ButtonMax.cpHitCode = HTMAXBUTTON;
    ButtonClose.cpHitCode = HTCLOSE;
    ButtonHelp.cpHitCode = HTHELP;
    const TConstantSkinData& c = SkinManager->ConstData;
    if (BorderStyle == acbsDialog || BorderStyle == acbsSingle || BorderStyle == acbsSizeable) {
        // A close button with no maximize or minimize beside it gets its own glyph. The check at
        // the end swaps it back if the skin lacks that image.
        ButtonClose.cpGlyphType = (VisibleMax() || VisibleMin()) ? tgClose : tgCloseAlone;
        ButtonMin.cpGlyphType = tgMin;
        ButtonMax.cpGlyphType = tgMax;
        ButtonHelp.cpGlyphType = tgHelp;
        for (TsCaptionButton* b : {&ButtonMin, &ButtonMax, &ButtonHelp, &ButtonClose})
            b->cpHaveAlignment = true;
    } else {
        ButtonClose.cpGlyphType = tgSmallClose;
        ButtonMin.cpGlyphType = tgSmallMin;
        ButtonMax.cpGlyphType = tgSmallMax;
        ButtonHelp.cpGlyphType = tgSmallHelp;
        // A small glyph follows the skin's vertical alignment only where the skin uses the same
        // image for it as for the normal one; otherwise PaintBorderIcons centres it.
        ButtonClose.cpHaveAlignment = c.TitleGlyphs[tgSmallClose] == c.TitleGlyphs[tgClose];
        ButtonMin.cpHaveAlignment = c.TitleGlyphs[tgSmallMin] == c.TitleGlyphs[tgMin];
        ButtonMax.cpHaveAlignment = c.TitleGlyphs[tgSmallMax] == c.TitleGlyphs[tgMax];
        ButtonHelp.cpHaveAlignment = c.TitleGlyphs[tgSmallHelp] == c.TitleGlyphs[tgHelp];
    }
    // A missing close glyph of a normal caption falls back to the one alone.
    if (ButtonClose.cpGlyphType == tgCloseAlone && !SkinManager->IsValidImgIndex(c.TitleGlyphs[tgCloseAlone]))
        ButtonClose.cpGlyphType = tgClose;
    TitleIndex = SkinManager->GetSkinIndex(L"DIALOGTITLE");
}

// --- Painting --------------------------------------------------------------------

void TacDialogWnd::PrepareTitleGlyph()
{
    // The window's own icons are asked for first, big then small, and then the class's small icon.
    HICON icon = reinterpret_cast<HICON>(SendMessageW(CtrlHandle, WM_GETICON, ICON_BIG, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(SendMessageW(CtrlHandle, WM_GETICON, ICON_SMALL, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(GetClassLongPtrW(CtrlHandle, GCLP_HICONSM));
    TitleIcon.Reset();
    const int w = GetSystemMetrics(SM_CXSMICON), h = GetSystemMetrics(SM_CYSMICON);
    // The dialog keeps its own copy, since the handle received belongs to the window or its class
    // and must not be destroyed with TitleIcon. LR_COPYFROMRESOURCE lets the system reload the
    // icon from its resource at the size that fits best.
    if (icon)
        TitleIcon.Reset(static_cast<HICON>(CopyImage(icon, IMAGE_ICON, w, h, LR_COPYFROMRESOURCE)));
    // Without an icon of its own (or one that cannot be copied) the dialog
    // shows the system's application icon.
    if (!TitleIcon)
        TitleIcon.Reset(static_cast<HICON>(CopyImage(SystemIcon(IDI_APPLICATION), IMAGE_ICON, w, h, 0)));
    if (!TitleGlyph)
        TitleGlyph.reset(MakeBitmap32(w, h));
    TitleGlyph->SetSize(w, h);
    // DrawIconEx leaves the transparent parts of the icon untouched, so a former picture would
    // show through without this fill.
    PaintSolidRect(TitleGlyph->GetCanvas()->GetHandle(), TRect(0, 0, w, h), clFuchsia);
    if (TitleIcon)
        DrawIconEx(TitleGlyph->GetCanvas()->GetHandle(), 0, 0, TitleIcon.Get(), w, h, 0, nullptr, DI_NORMAL);
}

// Draws the icon and then repairs its alpha by comparing the pixels before and after. Expects a
// valid skin manager, which PaintAll has already checked.
void TacDialogWnd::PaintTitleIcon(TBitmap* Cache, int HeaderBottom)
{
    if (!TitleIcon)
        return;
    const int w = GetSystemMetrics(SM_CXSMICON), h = GetSystemMetrics(SM_CYSMICON);
    const TRect shadow = ShadowSize();
    const int x = BorderWidth() + SkinManager->CommonSkinData.BILeftMargin + shadow.left;
    const int y = shadow.top + (HeaderBottom - shadow.top - h) / 2;
    // The pixel loop below writes straight into the bitmap's rows, so the area is cut to the
    // bitmap first. A window narrower than its icon would otherwise be written past its end.
    const TRect area(std::max(0, x), std::max(0, y), std::min(Cache->GetWidth(), x + w),
                     std::min(Cache->GetHeight(), y + h));
    if (area.IsEmpty())
        return;
    const TOwned<TBitmap> saved(MakeBitmap32(area.Width(), area.Height()));
    BitBlt(saved->GetCanvas()->GetHandle(), 0, 0, area.Width(), area.Height(), Cache->GetCanvas()->GetHandle(),
           area.left, area.top, SRCCOPY);
    DrawIconEx(Cache->GetCanvas()->GetHandle(), x, y, TitleIcon.Get(), w, h, 0, nullptr, DI_NORMAL);
    // GDI may still hold the drawing in its batch; it has to be in the bitmap before the rows are
    // read directly.
    GdiFlush();
    // The border window shows the image by its alpha: what the icon changed
    // is opaque.
    const TPixelRows dst = PixelRows32(Cache), src = PixelRows32(saved.get());
    if (!dst || !src)
        return;
    // Colours are compared without their alpha byte. A pixel that went from 0x00203040 to
    // 0x00FF0000 becomes 0xFFFF0000, while one the icon left unchanged keeps the alpha it had, so
    // soft edges of the frame survive.
    for (int row = 0; row < area.Height(); ++row) {
        Cardinal* d = dst.Row(area.top + row) + area.left;
        const Cardinal* o = src.Row(row);
        for (int col = 0; col < area.Width(); ++col)
            if ((d[col] & 0xFFFFFF) != (o[col] & 0xFFFFFF))
                d[col] |= 0xFF000000;
    }
}

// Paints band, icon, optional plate, glow and text in that order, each over the one before. In
// extended mode the band is left out, and PaintAll calls this after the shadow and not before it.
void TacDialogWnd::PaintTitle(TBitmap* Cache, const TRect& PaintRect, int HeaderBottom)
{
    TsSkinManager* m = SkinManager;
    const bool extended = BorderForm && m->CommonSkinData.ExDrawMode == 1;
    const TRect shadow = ShadowSize();
    const int active = FFormActive ? 1 : 0;
    if (!extended && m->IsValidSkinIndex(TitleIndex))
        PaintSkinItem(TitleIndex, MakeCacheInfo(Cache), SectionState(m->gd[TitleIndex], active),
                      TRect(PaintRect.left, PaintRect.top, PaintRect.right, HeaderBottom), TPoint(0, 0), Cache, m);
    PaintTitleIcon(Cache, HeaderBottom);

    TCanvas* canvas = Cache->GetCanvas();
    if (TitleFont)
        canvas->GetFont()->Assign(TitleFont.get());
    canvas->GetFont()->SetCharset(DEFAULT_CHARSET);
    // The font's name may be replaced by the skin's or the user's; an empty name keeps the system
    // caption font assigned above.
    if (TacFonts* fonts = m->Fonts()) {
        String name;
        if (fonts->GetMainMode() == fmFromSkin)
            name = m->CommonSkinData.MainFont;
        else if (fonts->GetMainMode() == fmCustom)
            name = fonts->GetMainFont();
        if (!name.empty())
            canvas->GetFont()->SetName(name);
    }
    const String text = Caption;
    if (text.empty())
        return;
    TRect r;
    r.left = BorderWidth() + (TitleIcon ? GetSystemMetrics(SM_CXSMICON) : 0) + m->CommonSkinData.BILeftMargin +
             PaintRect.left + 4;
    r.top = PaintRect.top + 2;
    // The text ends before the buttons and the shadow, with 6 pixels to spare; DT_END_ELLIPSIS
    // shortens what does not fit.
    r.right = Cache->GetWidth() - TitleBtnsWidth() - shadow.right - 6;
    r.bottom = HeaderBottom;
    if (extended)
        OffsetRect(&r, 0, m->CommonSkinData.ExCenterOffs);
    TSize size{};
    GetTextSize(canvas->GetHandle(), text, size, nullptr);
    // Centres the measured text height in the band. With top 2, bottom 31 and text 15 high the
    // middle is 16, so the text runs from 9 to 24.
    const int middle = (r.top + r.bottom) / 2;
    r.top = middle - size.cy / 2;
    r.bottom = r.top + size.cy;
    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    if (dwExStyle & (WS_EX_RTLREADING | WS_EX_LAYOUTRTL))
        flags |= DT_RIGHT | DT_RTLREADING;
    int section = TitleIndex;
    // With a CAPTION section in the skin, the text gets a plate of its own, and its colours then
    // come from that section instead of the title's.
    if (FCaptionSkinIndex >= 0 && m->IsValidSkinIndex(FCaptionSkinIndex)) {
        TRect t = r;
        DrawTextWide(canvas->GetHandle(), text, t, flags | DT_CALCRECT);
        // A text cut by the ellipsis fills its band: the plate ends where
        // the band ends, not where the last whole letter happened to end.
        t.right = size.cx > r.Width() ? r.right : std::min(t.right, r.right);
        // DT_CALCRECT measures from the left edge, so the plate is moved over for right-aligned
        // text.
        if (flags & DT_RIGHT)
            OffsetRect(&t, r.right - t.right, 0);
        t.top = r.top;
        t.bottom = r.bottom;
        InflateRect(&t, 4, 2);
        // The plate takes what lies behind it from a copy, because it is painted into the same
        // cache it would otherwise be reading.
        const TOwned<TBitmap> copy(MakeBitmap32(Cache->GetWidth(), Cache->GetHeight()));
        BitBlt(copy->GetCanvas()->GetHandle(), 0, 0, Cache->GetWidth(), Cache->GetHeight(), canvas->GetHandle(), 0, 0,
               SRCCOPY);
        PaintSkinItem(FCaptionSkinIndex, MakeCacheInfo(copy.get()), SectionState(m->gd[FCaptionSkinIndex], active), t,
                      TPoint(0, 0), Cache, m);
        section = FCaptionSkinIndex;
    }
    if (!m->IsValidSkinIndex(section))
        return;
    const TsGeneralData& s = m->gd[section];
    // Active uses state 1 if the section has one: States of 2 or more gives 1, States of 1 gives
    // 0. Inactive uses state 0.
    const TsGenState& glow = s.Props[FFormActive ? std::min(1, static_cast<int>(s.States) - 1) : 0];
    if (glow.GlowSize != 0 && !NoTitleGlow) {
        // The mask starts null and is freed here if the call made one; deleting null does nothing.
        TBitmap* mask = nullptr;
        DrawTextGlow(Cache, text, r, mask, glow.GlowColor, glow.GlowSize, 15, flags);
        delete mask;
    }
    const int state = SectionState(s, active);
    // A border window shows the cache by its alpha, so its text takes the 32-bit bitmap routine
    // and not the canvas one.
    if (BorderForm)
        DrawSkinTextOnBitmap32(Cache, text, true, r, flags, section, state, m);
    else
        WriteSectionText(canvas, text, true, m, state, section, flags, r);
}

// Lays the buttons out from right to left and draws them. The rectangles stored here are the ones
// HTProcess and RepaintButton use, so a hit test needs a finished paint first.
void TacDialogWnd::PaintBorderIcons()
{
    TsSkinManager* m = SkinManager;
    TBitmap* cache = SkinData ? SkinData->FCacheBmp : nullptr;
    if (!m || !cache || !(dwStyle & WS_SYSMENU))
        return;
    const TRect shadow = ShadowSize();
    const TsSkinData& c = m->CommonSkinData;
    const bool normalCaption = BorderStyle == acbsDialog || BorderStyle == acbsSingle || BorderStyle == acbsSizeable;
    // The right edge of the close button. A cache 400 wide with a right margin of 5, no shadow and
    // a border of 8 gives 387; the border counts as at least 4.
    int x = cache->GetWidth() - c.BIRightMargin - shadow.right - std::max(4, BorderWidth());
    if (!normalCaption && ButtonClose.cpGlyphType != tgClose)
        x += std::min(0, BorderFormExtraBorderWidth(BorderForm, CtrlHandle) - 2);
    const bool zoomed = IsZoomed(CtrlHandle), iconic = IsIconic(CtrlHandle);
    // Places one button and moves x to its left for the next. A 21 wide button ending at 387
    // starts at 366; with a spacing of 1 the next one ends at 365. Small captions put the buttons
    // side by side without spacing.
    auto place = [&](TsCaptionButton& b, int GlyphType, bool Enabled) {
        const int w = SysButtonWidth(b), h = ButtonHeight(b);
        b.cpRect.right = x;
        b.cpRect.left = x - w;
        if (b.cpHaveAlignment && c.BIVAlign == 1)
            b.cpRect.top = shadow.top + (BorderForm ? c.BITopMargin + (zoomed ? 3 : 0) : 0);
        else {
            b.cpRect.top = shadow.top + (BorderHeight() + CaptionHeight(true) - h) / 2;
            if (BorderForm && zoomed)
                b.cpRect.top += BorderWidth() / 2;
            if (BorderForm && c.ExDrawMode == 1)
                b.cpRect.top += c.ExCenterOffs;
        }
        b.cpRect.bottom = b.cpRect.top + h;
        const Integer image = GlyphType >= 0 && GlyphType < TitleGlyphCount ? m->ConstData.TitleGlyphs[GlyphType] : -1;
        // The rectangle is set even if there is no image, so such a button can still be hit.
        if (m->IsValidImgIndex(image)) {
            // A button keeps its own state in an inactive dialog; the
            // inactive look is for a resting or a disabled one.
            const int state = std::max(0, static_cast<int>(b.cpState));
            const bool dim = !Enabled || (state == 0 && !FFormActive);
            DrawSkinImageAt(cache, b.cpRect, state, dim ? 0 : 1, m->ma[image], MakeCacheInfo(cache));
        }
        x = b.cpRect.left - (normalCaption ? c.BISpacing : 0);
    };
    place(ButtonClose, ButtonClose.cpGlyphType, EnabledClose());
    // In a maximized dialog this button carries the tgNormal glyph, and in a minimized one the
    // minimize button does, matching the restore command each then sends.
    if (VisibleMax())
        place(ButtonMax, zoomed ? tgNormal : ButtonMax.cpGlyphType, EnabledMax());
    if (VisibleMin())
        place(ButtonMin, iconic ? tgNormal : ButtonMin.cpGlyphType, EnabledMin());
    if (VisibleHelp())
        place(ButtonHelp, ButtonHelp.cpGlyphType, true);
    if (!TempBmp)
        TempBmp.reset(MakeBitmap32(0, 0));
}

// Keeps a copy of the top band. PaintAll takes it before the buttons are drawn, so it holds the
// title without them.
void TacDialogWnd::MakeTitleBG()
{
    TBitmap* cache = SkinData->FCacheBmp;
    const int h = BorderHeight() + CaptionHeight(true);
    if (!TitleBG)
        TitleBG.reset(MakeBitmap32(cache->GetWidth(), h));
    TitleBG->SetSize(cache->GetWidth(), h);
    BitBlt(TitleBG->GetCanvas()->GetHandle(), 0, 0, cache->GetWidth(), h, cache->GetCanvas()->GetHandle(), 0, 0,
           SRCCOPY);
}

// Brings the cache up to date. A stale background is rebuilt from dialog section, title and
// shadow, while the title buttons are drawn on each call. An early return leaves BGChanged set, so
// the paint is still owed.
void TacDialogWnd::PaintAll()
{
    TsSkinManager* m = SkinManager;
    if ((FormState & 0x80) || !m || !SkinData || !IsWindow(CtrlHandle))
        return;
    GetWindowRect(CtrlHandle, &WndRect);
    const TRect shadow = ShadowSize();
    int w = WndRect.Width(), h = WndRect.Height();
    // The cache has room for everything the border window shows. A 400 by 300 window with extra
    // border 2, extra title 4 and a shadow of 10 on each side needs 424 by 326.
    // Ac_WMSizeWithBorder repeats this sum and has to stay in step.
    if (BorderForm) {
        const int extra = BorderFormExtraBorderWidth(BorderForm, CtrlHandle);
        h += BorderFormExtraTitleHeight(BorderForm) + extra + shadow.top + shadow.bottom;
        if (!IsIconic(CtrlHandle))
            w += 2 * extra + shadow.left + shadow.right;
    }
    if (!SkinData->FCacheBmp)
        SkinData->FCacheBmp = MakeBitmap32(w, h);
    TBitmap* cache = SkinData->FCacheBmp;
    cache->SetPixelFormat(pf32bit);
    // A resized bitmap has no usable picture, so a new size forces the full repaint below even if
    // nobody marked the background stale.
    if (cache->GetWidth() != w || cache->GetHeight() != h) {
        cache->SetSize(w, h);
        SkinData->BGChanged = true;
    }
    const int headerBottom = BorderHeight() + CaptionHeight(true) + shadow.top;
    TRect paintRect(shadow.left, shadow.top, w - shadow.right, h - shadow.bottom);
    // Of a minimized dialog just the header is painted, down to one row below it.
    if (IsIconic(CtrlHandle))
        paintRect.bottom = std::min<LONG>(paintRect.bottom, headerBottom + 1);
    const bool hasCaption = CaptionHeight(false) != 0;
    if (SkinData->BGChanged) {
        RgnChanged = true;
        SkinData->UpdateIndexes();
        const int active = FFormActive ? 1 : 0;
        if (m->IsValidSkinIndex(SkinData->SkinIndex)) {
            const int state = SectionState(m->gd[SkinData->SkinIndex], active);
            if (BorderForm && m->CommonSkinData.ExDrawMode == 1)
                PaintSkinBackground(SkinData->SkinIndex, TCacheInfo(), state, paintRect, TPoint(0, 0), cache, m);
            else
                PaintControlSkin(SkinData, TCacheInfo(), state, paintRect, TPoint(0, 0), cache, true);
        }
        const bool extended = BorderForm && m->CommonSkinData.ExDrawMode == 1;
        // Without extended mode the title goes in before the shadow; with it, after the shadow.
        // The two conditions exclude each other, so it is painted once.
        if (hasCaption && FrameSkinned() && !extended)
            PaintTitle(cache, paintRect, headerBottom);
        if (BorderForm) {
            // The extended border and its shadow around the frame; in
            // extended drawing mode they lie under the title.
            TBitmap* shadowImage = FFormActive ? m->ShdaTemplate() : m->ShdiTemplate();
            if (shadowImage && shadowImage->GetWidth() > 0) {
                const int half = (shadowImage->GetWidth() - 1) / 2;
                PaintShadowByTemplate(m, cache, shadowImage, w, h, TRect(half, half, half, half), shadow,
                                      SkinData->SkinIndex, TitleIndex);
            }
            if (extended && hasCaption && FrameSkinned())
                PaintTitle(cache, paintRect, headerBottom);
        }
        const Integer border = m->IsValidSkinIndex(SkinData->SkinIndex) ? m->gd[SkinData->SkinIndex].BorderIndex : -1;
        if (m->IsValidImgIndex(border) && (!TitleBG || TitleBG->GetWidth() != w))
            MakeTitleBG();
    }
    if (hasCaption)
        PaintBorderIcons();
    SkinData->BGChanged = false;
}

// Collects the corner pieces the skin marks as see-through, in window coordinates, for MakeRegion
// to cut away. Run it before UpdateRegion after a change of size or skin, since that call uses the
// list as it stands.
void TacDialogWnd::CalcTransparentRects()
{
    ArOR.clear();
    TsSkinManager* m = SkinManager;
    if (!m || !SkinData)
        return;
    const int w = WindowWidth(CtrlHandle), h = WindowHeight(CtrlHandle);
    const int dialog = SkinData->SkinIndex;
    const int border = m->IsValidSkinIndex(dialog) ? m->gd[dialog].BorderIndex : -1;
    if (m->IsValidImgIndex(border)) {
        AddCornerKeyRects(ArOR, w, m->ma[border], false, 0);
        AddCornerKeyRects(ArOR, w, m->ma[border], true, h - m->ma[border].WB);
    }
    const int titleBorder = m->IsValidSkinIndex(TitleIndex) ? m->gd[TitleIndex].BorderIndex : -1;
    // These may overlap the dialog's own top corners. That does no harm, as taking the same pixels
    // out of a region twice changes nothing.
    if (m->IsValidImgIndex(titleBorder))
        AddCornerKeyRects(ArOR, w, m->ma[titleBorder], false, 0);
}

// Returns the window rectangle less the collected corners, moved by Offset. The caller owns the
// handle returned; the pieces are freed here after being combined.
HRGN TacDialogWnd::MakeRegion(const TPoint& Offset)
{
    const int w = WindowWidth(CtrlHandle), h = WindowHeight(CtrlHandle);
    HRGN region = CreateRectRgn(Offset.x, Offset.y, Offset.x + w, Offset.y + h);
    for (const TRect& r : ArOR) {
        TRegionHandle part(CreateRectRgn(r.left + Offset.x, r.top + Offset.y, r.right + Offset.x, r.bottom + Offset.y));
        CombineRgn(region, region, part.Get(), RGN_DIFF);
    }
    return region;
}

// Gives the window its shape. The early returns leave RgnChanged set, so the next frame paint
// tries again.
void TacDialogWnd::UpdateRegion(bool Repaint)
{
    if ((!IsIconic(CtrlHandle) && BorderStyle == acbsNone) || !FrameSkinned())
        return;
    // A dialog may keep its own region.
    if (SendOwnMessage(CtrlHandle, 0xBC4D, 0x41A2, 0) == 0x41A2)
        return;
    TRegionHandle region;
    // With a border form the dialog's own region leaves out the caption and the sides: the border
    // window shows them, and the dialog keeps roughly its client part.
    if (BorderForm) {
        const int b = GetNativeBorderWidth(CtrlHandle, BorderForm, false);
        const int n = BorderHeight();
        const int extra = SkinManager && SkinManager->SysFontScale > 0 ? 1 : 0;
        region.Reset(CreateRectRgn(b, n + CaptionHeight(false) + b - extra, WindowWidth(CtrlHandle) - b,
                                   WindowHeight(CtrlHandle) - b + extra));
    } else
        region.Reset(MakeRegion(TPoint(0, 0)));
    // Setting a region can send frame paints before the call returns. The flag keeps Ac_WMNCPaint
    // from starting another region update inside this one.
    InRegionChange = true;
    SetWindowRegion(CtrlHandle, std::move(region), Repaint);
    InRegionChange = false;
    RgnChanged = false;
}

// Copies the frame from the cache, leaving the client part alone. With a border form there is
// nothing to copy, since that window shows the frame.
void TacDialogWnd::PaintCaption(HDC DC)
{
    if (BorderForm)
        return;
    if (!SkinData->FCacheBmp || SkinData->BGChanged)
        PaintAll();
    TBitmap* cache = SkinData->FCacheBmp;
    if (!cache)
        return;
    HDC src = cache->GetCanvas()->GetHandle();
    const int w = cache->GetWidth(), h = cache->GetHeight();
    const int header = HeaderHeight();
    const int b = BorderWidth();
    RECT client;
    GetClientRect(CtrlHandle, &client);
    const int bottom = std::max(header, h - b);
    // Four strips: header, left, bottom and right. In a 400 by 300 window with header 31 and
    // border 8 they are rows 0 to 30, columns 0 to 7, rows from 292 and columns from 392.
    BitBlt(DC, 0, 0, w, header, src, 0, 0, SRCCOPY);
    BitBlt(DC, 0, header, b, h - header, src, 0, header, SRCCOPY);
    BitBlt(DC, 0, bottom, w, h - bottom, src, 0, bottom, SRCCOPY);
    BitBlt(DC, w - b, header, b, h - header, src, w - b, header, SRCCOPY);
}

void TacDialogWnd::Ac_WMNCPaint()
{
    // The shape is settled before painting, so the corners cut away are not drawn first. A
    // borderless dialog without a sizing frame gets no region from here.
    if (!InRegionChange && RgnChanged && (BorderStyle != acbsNone || (dwStyle & WS_THICKFRAME))) {
        CalcTransparentRects();
        UpdateRegion(true);
    }
    const TWindowDC dc(CtrlHandle, true);
    if (!dc.Get())
        return;
    if (Application && Application->GetBiDiMode() != bdLeftToRight)
        SetLayout(dc.Get(), LAYOUT_RTL);
    PaintCaption(dc.Get());
}

void TacDialogWnd::PaintForm(HDC DC)
{
    if (!SkinData->FCacheBmp || SkinData->BGChanged)
        PaintAll();
    TBitmap* cache = SkinData->FCacheBmp;
    if (!cache)
        return;
    // Clipping and layout are changed below on a DC that belongs to the caller of WM_ERASEBKGND,
    // so its state is saved and put back.
    const int saved = SaveDC(DC);
    const bool rtl = Application && Application->GetBiDiMode() != bdLeftToRight;
    if (!rtl)
        for (HWND child = GetTopWindow(CtrlHandle); child; child = GetWindow(child, GW_HWNDNEXT)) {
            // Visible children are clipped out so the background does not flash over them.
            // Tab-stop statics and group boxes stay in, so they get the dialog's picture beneath
            // them.
            const LONG style = GetWindowLongW(child, GWL_STYLE);
            if (!(style & WS_VISIBLE))
                continue;
            String name;
            GetWndClassName(child, name);
            // Window class names are not case-sensitive, so the name is brought to lower case
            // before the comparison.
            name = LowerCase(name);
            if (name == L"static" && (style & WS_TABSTOP))
                continue;
            if (name == L"button" && (style & 0xF) == BS_GROUPBOX)
                continue;
            RECT r;
            GetWindowRect(child, &r);
            // Two points are mapped together, which turns the whole rectangle from screen into
            // client coordinates.
            MapWindowPoints(nullptr, CtrlHandle, reinterpret_cast<POINT*>(&r), 2);
            ExcludeClipRect(DC, r.left, r.top, r.right, r.bottom);
        }
    else
        SetLayout(DC, LAYOUT_RTL);
    RECT client;
    GetClientRect(CtrlHandle, &client);
    // The client's corner is 0, 0 in this DC but lies further in within the cache, by the offsets
    // given.
    BitBlt(DC, 0, 0, client.right, client.bottom, cache->GetCanvas()->GetHandle(), OffsetX(), OffsetY(), SRCCOPY);
    RestoreDC(DC, saved);
    RefreshChildWindows(CtrlHandle);
}

void TacDialogWnd::Ac_WMPaint(HDC DC)
{
    PaintForm(DC);
}

} // namespace acDials
