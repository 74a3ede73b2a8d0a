// What every handler kind shares: fonts from the system or the skin, the
// hot-look test, published properties of foreign controls, the geometry
// snapshot, the control's cache image with its transparent border corners,
// and the unit's start-up (the system entry points bound by name).
#include "acSBUtils.h"
#include "acCtrlAdapter.h"
#include "acSpeedButtonHandler.h"
#include "sMDIForm.h"
#include "TacMDIWnd.h"
#include "acHandlerHooks.h"
#include "sFrameAdapter.h"
#include "acLibraryGlobals.h"
#include "acntUtils.h"
#include "sAlphaGraph.h"
#include "sGraphUtils.h"
#include "sSkinSection.h"
#include "sSkinText.h"
#include "sVclUtils.h"

// Gives window handlers their fonts, hot-state test, cache image and start-up wiring. A control's
// skinned picture is built in its cache bitmap: PrepareCtrlCache asks the parent for its
// background, paints the skin over it and clears BGChanged, and PaintBorderCorners then lets the
// parent show through the border's key-coloured corner pixels. Font code takes a LOGFONTW from the
// window or the system, swaps in the skin's face name and keeps the resulting handle alive while a
// window or device context may hold it. acSBUtils_Initialize must run before handlers are made
// through the factory pointers, and acSBUtils_Finalize takes those pointers back before it frees
// handlers and modules.
TGetScrollBarInfo acGetScrollBarInfo = nullptr;
TFlatSBSwitch acInitializeFlatSB = nullptr;
TFlatSBSwitch acUninitializeFlatSB = nullptr;
// Both lists own their handlers: FreeMenuWndHandlers empties this one, acSBUtils_Finalize the
// next.
std::vector<TacMainWnd*> MenuWndHandlers;
std::vector<TacMainWnd*> PageHandlers;

namespace {

// Held from start-up to shut-down so that the entry points taken from the two libraries stay valid
// in between.
TModuleHandle User32Module;
TModuleHandle ComCtl32Module;
// The font SelectSkinMainFont last made; kept until the next call.
TFontHandle SkinMainFont;

} // namespace

void FreeMenuWndHandlers()
{
    // The global list is emptied before the first handler is freed, so code that runs during a
    // destructor and looks at MenuWndHandlers finds no half-freed entries, and changes to it
    // cannot disturb this loop.
    std::vector<TacMainWnd*> handlers;
    handlers.swap(MenuWndHandlers);
    for (TacMainWnd* handler : handlers)
        FreeAndNil(handler);
}

// ---------------------------------------------------------------------------
// Fonts.

void GetNonClientFont(Integer Kind, LOGFONTW& LogFont)
{
    NONCLIENTMETRICSW metrics{};
    // Windows reads the structure's size from cbSize, so it has to be set before the call.
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        // A height of 0 is the failure signal; SelectSystemFont tests for it and then leaves the
        // canvas alone. The other fields are not touched here.
        LogFont.lfHeight = 0;
        return;
    }
    switch (Kind) {
    case 1: LogFont = metrics.lfCaptionFont; break;
    case 2: LogFont = metrics.lfSmCaptionFont; break;
    case 3: LogFont = metrics.lfMenuFont; break;
    case 4: LogFont = metrics.lfStatusFont; break;
    // Kind 0, which InitCacheFont passes, lands here with every other unlisted value and gets the
    // message box font.
    default: LogFont = metrics.lfMessageFont; break;
    }
}

// Name is written in two modes, skin font and custom font. Otherwise it keeps what the caller put
// in, so callers pass an empty string and read an empty result as "keep the present face".
void GetSkinMainFontName(String& Name)
{
    if (!DefaultManager || !DefaultManager->Fonts())
        return;
    switch (DefaultManager->Fonts()->GetMainMode()) {
    case fmFromSkin: Name = DefaultManager->CommonSkinData.MainFont; break;
    case fmCustom: Name = DefaultManager->Fonts()->GetMainFont(); break;
    default: break;
    }
}

void ApplySkinFontName(LOGFONTW& LogFont)
{
    String name;
    GetSkinMainFontName(name);
    if (name.empty())
        return;
    // copy() writes no terminator, so the old name must be cleared first: "Arial" copied over
    // "Times New Roman" would otherwise read "Arial New Roman". Clearing the whole array also
    // matters to InitCacheFont, which compares LOGFONTW structures byte by byte.
    std::fill(std::begin(LogFont.lfFaceName), std::end(LogFont.lfFaceName), L'\0');
    // One place of LF_FACESIZE is kept for the terminating zero; a longer name is cut to 31
    // characters.
    name.copy(LogFont.lfFaceName, LF_FACESIZE - 1);
}

void ApplySkinFontToFont(TFont* Font)
{
    String name;
    GetSkinMainFontName(name);
    if (!name.empty())
        Font->SetName(name);
}

// Puts a system font of the given kind, with the skin's face if there is one, on the canvas. When
// the system gives no metrics the canvas keeps its font.
void SelectSystemFont(TCanvas* Canvas, Integer Kind)
{
    LOGFONTW logFont{};
    GetNonClientFont(Kind, logFont);
    if (logFont.lfHeight == 0)
        return;
    ApplySkinFontName(logFont);
    // The font takes the handle's attributes, not the handle.
    const TFontHandle font(CreateFontIndirectW(&logFont));
    if (font.Get())
        Canvas->GetFont()->SetHandle(font.Get());
    // Selected into the device context by hand, because raw GDI text calls use what the context
    // holds and not the canvas's font object.
    SelectObject(Canvas->GetHandle(), Canvas->GetFont()->GetHandle());
}

// Gives the cache canvas the font the control's text is drawn in. With an owner control that is
// the control's font with the skin's face; a bare window is asked through WM_GETFONT, and the font
// derived from its answer is kept in Handler->CacheFont. SendToWnd also hands that font to the
// bare window, so its own drawing matches; it has no effect for an owner control.
void InitCacheFont(TacMainWnd* Handler, bool SendToWnd)
{
    TsCommonData* data = Handler->SkinData;
    if (!data)
        return;
    data->EnsureCacheBmp();
    TCanvas* canvas = data->FCacheBmp->GetCanvas();
    if (TControl* control = data->FOwnerControl) {
        if (TFont* font = control->GetFont())
            canvas->GetFont()->Assign(font);
        ApplySkinFontToFont(canvas->GetFont());
        SelectObject(canvas->GetHandle(), canvas->GetFont()->GetHandle());
        return;
    }
    auto windowFont = reinterpret_cast<HFONT>(SendWndMessage(Handler->CtrlHandle, WM_GETFONT, 0, 0));
    // After an earlier SendToWnd the window answers with our own font. Going back to the font it
    // had before keeps the source the same from call to call, and keeps WindowFont naming the
    // window's font rather than ours, which ReleaseCacheFont needs.
    if (windowFont && windowFont == Handler->CacheFont.Get())
        windowFont = Handler->WindowFont;
    if (!windowFont) {
        SelectSystemFont(canvas, 0);
        return;
    }
    LOGFONTW logFont{};
    GetObjectW(windowFont, sizeof(logFont), &logFont);
    ApplySkinFontName(logFont);
    // An ANSI character set is widened to the default one, except for the "MS Shell Dlg" faces.
    // This happens before the comparison below, so CacheFontSource holds the adjusted values and
    // an unchanged font compares equal.
    if (logFont.lfCharSet == ANSI_CHARSET && !wcsstr(logFont.lfFaceName, L"MS Shell Dlg"))
        logFont.lfCharSet = DEFAULT_CHARSET;
    // One font per handler, made again only when the window's font or the
    // skin's face changed: a list view asks on every paint.
    if (!Handler->CacheFont || memcmp(&logFont, &Handler->CacheFontSource, sizeof(logFont)) != 0) {
        TFontHandle fresh(CreateFontIndirectW(&logFont));
        // If the font cannot be made, the previous cache font and the record of its source stay as
        // they are.
        if (!fresh)
            return;
        Handler->CacheFontSource = logFont;
        Handler->WindowFont = windowFont;
        // The old handle is moved into a local so that it lives to the end of this block, past the
        // WM_SETFONT below. Assigning straight over CacheFont could delete a font the window still
        // holds.
        TFontHandle old = std::move(Handler->CacheFont);
        Handler->CacheFont = std::move(fresh);
        // The canvas font takes the attributes only: a handle made for it
        // here would never be deleted.
        canvas->GetFont()->SetHandle(Handler->CacheFont.Get());
        if (SendToWnd)
            SendMessageW(Handler->CtrlHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Handler->CacheFont.Get()), 0);
        // The old font is deleted only now that the window holds the new one.
    } else if (SendToWnd && windowFont != Handler->CacheFont.Get() &&
               reinterpret_cast<HFONT>(SendMessageW(Handler->CtrlHandle, WM_GETFONT, 0, 0)) != Handler->CacheFont.Get())
        SendMessageW(Handler->CtrlHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Handler->CacheFont.Get()), 0);
    SelectObject(canvas->GetHandle(), canvas->GetFont()->GetHandle());
}

HFONT HandlerCacheFont(const TacMainWnd* Handler) { return Handler->CacheFont.Get(); }

// Undoes what InitCacheFont did to a bare window. The window gets its earlier font back before
// ours is deleted, and only if it still reports ours: a font set by someone else in the meantime
// is left in place.
void ReleaseCacheFont(TacMainWnd* Handler)
{
    if (!Handler->CacheFont)
        return;
    if (IsWindow(Handler->CtrlHandle) &&
        reinterpret_cast<HFONT>(SendMessageW(Handler->CtrlHandle, WM_GETFONT, 0, 0)) == Handler->CacheFont.Get())
        SendMessageW(Handler->CtrlHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Handler->WindowFont), 0);
    Handler->CacheFont.Reset();
    Handler->WindowFont = nullptr;
}

// Changes the face of the font currently selected in DC and keeps its height, weight and other
// attributes. The caller does not own the new font; it lives in SkinMainFont, so it must not be
// relied on after the next call that makes one.
void SelectSkinMainFont(HDC DC)
{
    String name;
    GetSkinMainFontName(name);
    if (name.empty())
        return;
    LOGFONTW logFont{};
    GetObjectW(GetCurrentObject(DC, OBJ_FONT), sizeof(logFont), &logFont);
    std::fill(std::begin(logFont.lfFaceName), std::end(logFont.lfFaceName), L'\0');
    name.copy(logFont.lfFaceName, LF_FACESIZE - 1);
    TFontHandle font(CreateFontIndirectW(&logFont));
    // The new font goes into DC before the assignment below deletes the previous one, which may be
    // the very font this DC held until now.
    SelectObject(DC, font.Get());
    SkinMainFont = std::move(font);
}

// ---------------------------------------------------------------------------
// Messages and state.

void BroadcastSkinMessage(TControl* OwnerControl, HWND Wnd, TMessage& Message)
{
    if (auto* parent = dynamic_cast<TWinControl*>(OwnerControl))
        BroadcastToChildren(parent, Message);
    else if (!OwnerControl)
        BroadcastToChildWindows(Wnd, Message);
}

// Tells whether the control would look different when hot. The skin must offer a second picture or
// a second state: a border with 3 images and a section with 1 state gives true, 1 and 1 gives
// false. An index the manager rejects counts as a single look.
bool HasHotLook(TsCommonData* SkinData, bool ForHover)
{
    if (!SkinData)
        return false;
    TsSkinManager* manager = SkinData->GetSkinManager();
    if (!manager || SkinData->SkinIndex < 0 || SkinData->BorderIndex < 0)
        return false;
    // With ForHover the user-facing switches count too: edit kinds need HoverEditColors, and
    // NoMouseHover turns the effect off for every kind.
    if (ForHover) {
        if (IsHoverEditKind(SkinData->COC) && !HoverEditColors)
            return false;
        if (manager->Options.NoMouseHover)
            return false;
    }
    const bool oneImage = !manager->IsValidImgIndex(SkinData->BorderIndex) ||
                          manager->ma[SkinData->BorderIndex].ImageCount <= 1;
    const bool oneState = !manager->IsValidSkinIndex(SkinData->SkinIndex) ||
                          manager->gd[SkinData->SkinIndex].States <= 1;
    return !(oneImage && oneState);
}

// Sets a published property by name on a control whose class is not known here. A null control or
// one without the property is passed over silently.
void SetCtrlOrdProp(TControl* Control, const String& PropName, Integer Value)
{
    if (Control && HasProperty(Control, PropName))
        SetOrdPropByName(Control, PropName, Value);
}

// Returns 0 both for a missing property and for a property whose value is 0; callers cannot tell
// the two apart.
Integer GetCtrlOrdProp(TControl* Control, const String& PropName)
{
    return Control && HasProperty(Control, PropName) ? GetOrdPropByName(Control, PropName) : 0;
}

// System colours are resolved to plain RGB. A missing property gives 0, which reads as black.
TColor GetCtrlColorProp(TControl* Control, const String& PropName)
{
    return Control && HasProperty(Control, PropName) ? ColorToRGB(GetOrdPropByName(Control, PropName)) : 0;
}

// Takes one snapshot of a window's place. WindowRect and ParentRect are in screen coordinates, Pos
// is in the parent's client coordinates, or the screen's when there is no parent, and Size is
// never negative. For an owned pop-up GetParent answers the owner, so Pos is then relative to
// that.
void GetWindowGeometry(HWND Wnd, HWND& Parent, TRect& WindowRect, TPoint& Pos, TPoint& Size, TRect& ParentRect)
{
    GetWindowRect(Wnd, &WindowRect);
    Parent = GetParent(Wnd);
    ParentRect = TRect();
    if (Parent)
        GetWindowRect(Parent, &ParentRect);
    Size = TPoint(std::max<LONG>(0, WindowRect.Width()), std::max<LONG>(0, WindowRect.Height()));
    POINT topLeft{WindowRect.left, WindowRect.top};
    if (Parent)
        ScreenToClient(Parent, &topLeft);
    Pos = TPoint(topLeft.x, topLeft.y);
}

// ---------------------------------------------------------------------------
// The cache.

namespace {

// A disabled edit does not draw its text on the skin: the cache gets it
// (password characters as dots, an empty edit its hint in a faded colour).
void PaintDisabledEditText(TsCommonData* SkinData, TCustomEdit* Edit, int Width, int Height)
{
    TCanvas* canvas = SkinData->FCacheBmp->GetCanvas();
    canvas->GetFont()->Assign(Edit->GetFont());
    // Inside the frame: the 3-D edge and, with a bevel kind, each bevel cut.
    const int bevels =
        Edit->GetBevelKind() == bkNone ? 0 : (Edit->GetBevelOuter() != bvNone) + (Edit->GetBevelInner() != bvNone);
    // The inset d is 0 without a border, else 1 plus the 3-D edge plus one per bevel. A bsSingle
    // edit with Ctl3D and no bevels has d = 2 and e = 1, so its text starts 3 pixels in and ends 3
    // pixels short of the right edge.
    const int d = Edit->GetBorderStyle() == bsNone ? 0 : (Edit->GetCtl3D() ? 1 : 0) + bevels + 1;
    const int e = Edit->GetBorderStyle() == bsSingle ? 1 : 0;
    TRect r(d + e, d + e, Width - d - e, Height - d);
    // Vertical centring is taken out so the text starts at the top of the rectangle, and
    // DT_NOPREFIX keeps an ampersand in the text from turning into an underline.
    const UINT flags = (TextFlagsForAlignment(Edit, taLeftJustify) & ~DT_VCENTER) | DT_SINGLELINE | DT_NOPREFIX;
    String text = Edit->GetText();
    if (!text.empty()) {
        // The mask replaces each character, so the length stays visible but the text does not:
        // four characters masked with a star become four dots, while another mask character is
        // used as it is.
        if (const wchar_t mask = Edit->GetPasswordChar())
            text.assign(text.size(), mask == L'*' ? L'\x25CF' : mask);
        WriteControlText(canvas, text, true, r, flags, SkinData, SkinData->GetHotState(), false);
        return;
    }
    const String hint = Edit->GetTextHint();
    if (hint.empty())
        return;
    HDC dc = canvas->GetHandle();
    SelectObject(dc, canvas->GetFont()->GetHandle());
    const TColor fontColor = ColorToRGB(Edit->GetFont()->GetColor());
    const TColor controlColor = ColorToRGB(SkinData->BackgroundColor(SkinData->GetHotState(), nullptr));
    SetTextColor(dc, MixColors(fontColor, controlColor, 180));
    SetBkMode(dc, TRANSPARENT);
    RECT rect = r;
    DrawTextW(dc, hint.c_str(), static_cast<int>(hint.size()), &rect, flags);
}

} // namespace

// Rebuilds the cache image when BGChanged says it is stale. Each early return below leaves
// BGChanged set, so the next call tries again; the flag is cleared only at the end. Plain asks for
// a simple framed box where the palette has a border colour, and otherwise for the skin without
// the extra step the last argument of PaintControlSkin controls.
void PrepareCtrlCache(TsCommonData* SkinData, HWND Wnd, bool Plain)
{
    if (!SkinData || !SkinData->BGChanged || !Wnd)
        return;
    TRect windowRect;
    GetWindowRect(Wnd, &windowRect);
    SkinData->EnsureCacheBmp();
    HWND parent = GetParent(Wnd);
    TCacheInfo info;
    if (parent) {
        TacBGRequest request;
        GetWindowBGInfo(request, parent, false);
        if (request.BgKind == bgNotReady) {
            // The parent cannot give its background yet. FUpdating marks the control as waiting,
            // and the handler's SKC_UPDATE_FINISHED branch looks at this flag to repaint it later.
            SkinData->FUpdating = true;
            return;
        }
        request.R = TRect();
        info = BGInfoToCacheInfo(request);
    }
    // PaintBorderCorners reads and writes this bitmap as one DWORD per pixel, so the format has to
    // stay 32-bit.
    SkinData->FCacheBmp->SetPixelFormat(pf32bit);
    SkinData->FCacheBmp->SetSize(windowRect.Width(), windowRect.Height());
    TsSkinManager* manager = SkinData->GetSkinManager();
    // clFuchsia stands for "no colour" in the palette, so a skin without a border colour falls
    // through to normal skin painting.
    if (Plain && DefaultManager && DefaultManager->Palette[pcBorder] != clFuchsia) {
        HDC dc = SkinData->FCacheBmp->GetCanvas()->GetHandle();
        RECT all{0, 0, windowRect.Width(), windowRect.Height()};
        TBrushHandle fill(CreateSolidBrush(ColorToRGB(clWindow)));
        FillRect(dc, &all, fill.Get());
        TBrushHandle frame(CreateSolidBrush(ColorToRGB(DefaultManager->Palette[pcBorder])));
        FrameRect(dc, &all, frame.Get());
    } else {
        if (!parent)
            return;
        POINT pos{windowRect.left, windowRect.top};
        if (!ScreenToClient(parent, &pos))
            return;
        // In a mirrored parent client x runs from the right edge, while the parent's image is laid
        // out from the left. With an image 500 wide, x = 450 becomes 50; extended borders with
        // info.X = 8 then take off another 16, giving 34. The style alone does not decide it: the
        // parent's device context must be mirrored too.
        if (info.Bmp && (GetWindowLongPtrW(parent, GWL_EXSTYLE) & WS_EX_LAYOUTRTL)) {
            bool rtl = false;
            {
                const TWindowDC parentDC(parent);
                rtl = parentDC.Get() && (GetDCLayout(parentDC.Get()) & LAYOUT_RTL);
            }
            if (rtl) {
                pos.x = info.Bmp->GetWidth() - pos.x;
                if (manager && manager->GetExtendedBorders())
                    pos.x -= 2 * info.X;
            }
        }
        if (manager && manager->IsValidSkinIndex(SkinData->SkinIndex)) {
            // The hot picture, state 1, is used for focus or mouse only if the skin really has a
            // different one; otherwise the normal state 0 is painted.
            const int state = (SkinData->FFocused || SkinData->FMouseAbove) && HasHotLook(SkinData, true) ? 1 : 0;
            const TRect r(0, 0, windowRect.Width(), windowRect.Height());
            // An edit without a border gets the section's background alone, so no skin frame
            // appears where the control has none.
            auto* edit = dynamic_cast<TCustomEdit*>(SkinData->FOwnerControl);
            if (edit && edit->GetBorderStyle() == bsNone)
                PaintControlBackground(SkinData, info, state, r, TPoint(pos.x, pos.y), SkinData->FCacheBmp);
            else
                PaintControlSkin(SkinData, info, state, r, TPoint(pos.x, pos.y), SkinData->FCacheBmp, !Plain);
        }
    }
    TControl* owner = SkinData->FOwnerControl;
    auto* edit = dynamic_cast<TCustomEdit*>(owner);
    if (edit && !IsWindowEnabled(Wnd))
        PaintDisabledEditText(SkinData, edit, windowRect.Width(), windowRect.Height());
    if (owner && !owner->GetEnabled()) {
        // The effects are bits: 1 blends, 2 greys, and both together give 3. A control without a
        // DisabledKind property is blended; one that has it with neither element set gets 0.
        Byte effects = 1;
        if (HasProperty(owner, L"DisabledKind"))
            effects = (SetPropHasElement(owner, L"DisabledKind", L"dkBlended") ? 1 : 0) |
                      (SetPropHasElement(owner, L"DisabledKind", L"dkGrayed") ? 2 : 0);
        // Blending needs what lies beneath the control, so the parent's cache is fetched together
        // with the control's place in that parent.
        TCacheInfo under;
        SkinData->GetParentCacheInfo(under);
        ApplyControlBitmapEffects(SkinData->FCacheBmp, effects, owner->GetParent(), under,
                                  TPoint(owner->GetLeft(), owner->GetTop()));
    }
    SkinData->BGChanged = false;
}

// Replaces the key-coloured pixels in the four border corners of the cache with the parent's
// picture or colour, so a rounded border shows no square corners. Call it after the cache is
// painted, since painting again covers the result. Nothing happens in dialog mode, without a
// border image or with a cache of one pixel or less either way.
void PaintBorderCorners(TsCommonData* SkinData, Integer State, TacMainWnd* Handler)
{
    TsSkinManager* manager = SkinData ? SkinData->GetSkinManager() : nullptr;
    if (!manager || (Handler && Handler->DlgMode) || !manager->IsValidImgIndex(SkinData->BorderIndex) ||
        !SkinData->FCacheBmp)
        return;
    TBitmap* cache = SkinData->FCacheBmp;
    const int width = cache->GetWidth(), height = cache->GetHeight();
    if (width <= 1 || height <= 1)
        return;
    TCacheInfo parentInfo;
    GetParentWndCacheInfo(Handler ? Handler->CtrlHandle : SkinData->OwnerHandle(), parentInfo);
    if (parentInfo.Bmp && Handler) {
        // A mirrored parent's image is laid out left to right: the window's
        // place in it is mirrored as for the cache itself.
        int x = Handler->WndPos.x;
        HWND parent = GetParent(Handler->CtrlHandle);
        if (parent && (GetWindowLongPtrW(parent, GWL_EXSTYLE) & WS_EX_LAYOUTRTL)) {
            bool rtl = false;
            {
                const TWindowDC parentDC(parent);
                rtl = parentDC.Get() && (GetDCLayout(parentDC.Get()) & LAYOUT_RTL);
            }
            if (rtl) {
                x = parentInfo.Bmp->GetWidth() - x;
                if (manager->GetExtendedBorders())
                    x -= 2 * parentInfo.X;
            }
        }
        // From here parentInfo.X and Y are the offset from a cache pixel to the parent image's
        // pixel: with an offset of 30, cache column 2 reads parent column 32.
        parentInfo.X += x;
        parentInfo.Y += Handler->WndPos.y;
    } else if (!parentInfo.Bmp && parentInfo.FillColor == clFuchsia)
        return;
    // A copy, so the adjustments below do not reach the manager's table. An entry with a bitmap of
    // its own and no image count is treated as three images across the whole bitmap.
    TsMaskData m = manager->ma[SkinData->BorderIndex];
    if (m.ImageCount == 0 && m.Bmp) {
        m.MaskType = 1;
        m.ImageCount = 3;
        m.R = TRect(0, 0, m.Bmp->GetWidth(), m.Bmp->GetHeight());
    }
    if (m.ImageCount <= 0)
        return;
    // State images are counted from 0: with 3 images a state of 5 becomes 2, and -1 becomes 0.
    State = std::clamp<Integer>(State, 0, m.ImageCount - 1);
    TBitmap* source = m.Bmp ? m.Bmp : manager->MasterBitmap;
    if (!source)
        return;
    // The state images lie side by side: with R.left = 10 and Width = 20, state 2 starts at column
    // 50.
    const int frameLeft = m.R.left + State * m.Width;
    // A colour value keeps red in its low byte, a 32-bit bitmap pixel keeps blue there, so the two
    // are swapped: 0x112233 becomes 0x332211.
    const DWORD fill = [&] {
        const TColor rgb = ColorToRGB(parentInfo.FillColor);
        return static_cast<DWORD>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
    }();
    struct TCorner {
        int SrcX, SrcY, DstX, DstY, W, H;
    };
    // For mask types other than 0 the bottom corners are found from the height of one image,
    // because R may reach further down: with R.top = 0, Height = 20 and WB = 4 they start at row
    // 16.
    const int bottomTop = m.MaskType == 0 ? m.R.bottom - m.WB : m.R.top + m.Height - m.WB;
    // Corners are copied at their own size and never stretched; the border widths WL, WT, WR and
    // WB give their extent. The order is top left, bottom left, bottom right, top right.
    const TCorner corners[4] = {
        {frameLeft, m.R.top, 0, 0, m.WL, m.WT},
        {frameLeft, bottomTop, 0, height - m.WB, m.WL, m.WB},
        {frameLeft + m.Width - m.WR, bottomTop, width - m.WR, height - m.WB, m.WR, m.WB},
        {frameLeft + m.Width - m.WR, m.R.top, width - m.WR, 0, m.WR, m.WT},
    };
    for (const TCorner& c : corners)
        for (int y = 0; y < c.H; ++y)
            for (int x = 0; x < c.W; ++x) {
                const int sx = c.SrcX + x, sy = c.SrcY + y, dx = c.DstX + x, dy = c.DstY + y;
                // A window smaller than its corners gives negative targets: a height of 3 with WB
                // = 5 starts at row -2, and those rows are skipped. Source pixels outside the
                // bitmap are skipped the same way.
                if (sx < 0 || sy < 0 || sx >= source->GetWidth() || sy >= source->GetHeight() || dx < 0 || dy < 0 ||
                    dx >= width || dy >= height)
                    continue;
                // The top byte is masked off before the comparison with the key colour. Magenta
                // has equal red and blue, so it reads the same in either byte order.
                const DWORD pixel = reinterpret_cast<const DWORD*>(source->GetScanLine(sy))[sx] & 0xFFFFFF;
                if (pixel != 0xFF00FF)
                    continue;
                DWORD& target = reinterpret_cast<DWORD*>(cache->GetScanLine(dy))[dx];
                if (parentInfo.Bmp) {
                    const int px = dx + parentInfo.X, py = dy + parentInfo.Y;
                    // Where the parent's image does not reach, the cache pixel stays as it was
                    // painted.
                    if (px >= 0 && py >= 0 && px < parentInfo.Bmp->GetWidth() && py < parentInfo.Bmp->GetHeight())
                        target = reinterpret_cast<const DWORD*>(parentInfo.Bmp->GetScanLine(py))[px];
                } else
                    target = fill;
            }
}

// ---------------------------------------------------------------------------
// Start-up and shut-down.

namespace {

// The provider's form gets the non-client scroll bars: empty section, all
// sizes -1, the form as control, the provider's skin state.
TacMainWnd* MakeFormScrollHandler(HWND Wnd, TControl* Form, TsSkinManager* Manager, TsCommonData* SkinData)
{
    auto* handler = new TacScrollWnd();
    TacSkinParams params;
    params.Control = Form;
    handler->Create(Wnd, true, params, Manager, SkinData);
    return handler;
}

TObject* MakeSpeedButtonHandler(TControl* Button, bool Repaint, const String& Section, TsSkinManager* Manager,
                                TsCommonData* SkinData)
{
    return new TacSpeedButtonHandler(Button, Repaint, Section, Manager, SkinData);
}

// A null object or one of another class also counts as destroyed, so a caller need not check the
// kind first.
bool SpeedButtonHandlerDestroyed(TObject* Handler)
{
    auto* handler = dynamic_cast<TacSpeedButtonHandler*>(Handler);
    return !handler || handler->Destroyed;
}

void SpeedButtonControlFreed(TObject* Handler)
{
    if (auto* handler = dynamic_cast<TacSpeedButtonHandler*>(Handler))
        handler->ControlFreed();
}

} // namespace

namespace {

TacMainWnd* MakeMDIClientHandler(HWND Client, const TacSkinParams& Params, TsSkinManager* Manager,
                                 TsSkinProvider* Provider)
{
    auto* handler = new TacMDIWnd();
    // The form, provider and MDI skin data are set before Create, because Create hooks the window
    // and messages can arrive from then on. The null skin data passed to it makes the handler
    // create and own a set of its own, apart from MDISkinData.
    handler->FForm = Provider ? dynamic_cast<TForm*>(Provider->Form) : nullptr;
    handler->SkinProvider = Provider;
    handler->MDISkinData = Provider ? Provider->FCommonData : nullptr;
    handler->Create(Client, true, Params, Manager, nullptr);
    return handler;
}

void UpdateMDIIconItemOf(TObject* MDIForm)
{
    if (auto* support = dynamic_cast<TacMDISupport*>(MDIForm))
        support->UpdateMDIIconItem();
}

// One adapter per frame, however often the form's controls are walked.
TComponent* MakeFrameAdapter(TCustomFrame* Frame)
{
    // The frame's component list serves as the register of adapters: one found there is returned,
    // and a new one is made with the frame as its owner only when there is none.
    for (int i = 0; i < Frame->ComponentCount(); ++i)
        if (auto* adapter = dynamic_cast<TsFrameAdapter*>(Frame->Components(i)))
            return adapter;
    return New<TsFrameAdapter>(Frame);
}

} // namespace

// Connects the factories and looks up system functions by name. A missing library or function
// leaves its pointer null, so users must test it before calling, as UpdateScrollWndHandler does
// for the flat scroll bar pair.
void acSBUtils_Initialize()
{
    MDIClientHandlerMaker = &MakeMDIClientHandler;
    UpdateMDIIconItemProc = &UpdateMDIIconItemOf;
    FrameAdapterMaker = &MakeFrameAdapter;
    FormScrollHandlerFactory = &MakeFormScrollHandler;
    // The child control adapter of the engine makes our kinds through these.
    ThirdPartyHandlerMaker = &CreateThirdPartyHandler;
    SpeedButtonHandlerKind = {&MakeSpeedButtonHandler, &SpeedButtonHandlerDestroyed, &SpeedButtonControlFreed};
    sMDIForm_Initialize();
    User32Module.Reset(LoadLibraryW(L"user32.dll"));
    if (User32Module)
        acGetScrollBarInfo = reinterpret_cast<TGetScrollBarInfo>(
            reinterpret_cast<void*>(GetProcAddress(User32Module.Get(), "GetScrollBarInfo")));
    ComCtl32Module.Reset(LoadLibraryW(L"comctl32.dll"));
    if (ComCtl32Module) {
        acUninitializeFlatSB = reinterpret_cast<TFlatSBSwitch>(
            reinterpret_cast<void*>(GetProcAddress(ComCtl32Module.Get(), "UninitializeFlatSB")));
        acInitializeFlatSB = reinterpret_cast<TFlatSBSwitch>(
            reinterpret_cast<void*>(GetProcAddress(ComCtl32Module.Get(), "InitializeFlatSB")));
    }
}

// The factory pointers go first, so nothing can make a new handler through them while the existing
// ones are being freed.
void acSBUtils_Finalize()
{
    MDIClientHandlerMaker = nullptr;
    UpdateMDIIconItemProc = nullptr;
    FrameAdapterMaker = nullptr;
    FormScrollHandlerFactory = nullptr;
    ThirdPartyHandlerMaker = nullptr;
    SpeedButtonHandlerKind = {};
    sMDIForm_Finalize();
    FreeMenuWndHandlers();
    // The entry points are cleared before their modules are released, so no pointer into an
    // unloaded library is left behind.
    acGetScrollBarInfo = nullptr;
    acInitializeFlatSB = nullptr;
    acUninitializeFlatSB = nullptr;
    User32Module.Reset();
    ComCtl32Module.Reset();
    // The loop takes each entry by reference, so a freed handler's place in the list is nulled at
    // once and holds no dangling pointer until the list is cleared.
    for (TacMainWnd*& handler : PageHandlers)
        FreeAndNil(handler);
    PageHandlers.clear();
    SkinMainFont.Reset();
}
