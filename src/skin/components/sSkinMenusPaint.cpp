// Skinned menus: the popup background with icon strip, frame and extra
// line, the window frame and region, and the items painted over copies of
// the background. Coordinates: a popup's background covers the whole
// window, frame included; item rectangles are the system's, given in the
// menu DC, so an item at ARect lies at (origin + ARect) of the background,
// where the origin is where that DC starts in the window: the frame's width
// where the frame is the window's non-client border, nothing where the menu
// code draws its frame inside the client area (Wine), and the border width
// when no window is known. A right-to-left popup's DC is mirrored; the items
// mirror themselves, so they are drawn in the window's own coordinates.
#include <algorithm>
#include "Forms.h"
#include "Frames.h"
#include "GdiHandles.h"
#include "OwnMessages.h"
#include "PlatformProbe.h"
#include "ScopeExit.h"
#include "acAlphaImageList.h"
#include "acLibraryGlobals.h"
#include "sAlphaGraph.h"
#include "sGraphUtils.h"
#include "sSkinImage.h"
#include "sSkinManager.h"
#include "sSkinMenus.h"
#include "sSkinProvider.h"
#include "sSkinSection.h"
#include "sSkinText.h"
#include "sThirdParty.h"
#include "sVclUtils.h"

namespace {

// Resolves a section name to its index in the skin, or -1 with no manager, so callers need one
// test, index >= 0, for both a missing manager and a missing section.
int Section(TsSkinManager* m, const String& Name)
{
    return m ? m->GetSkinIndex(Name) : -1;
}

// A negative Index returns before m is touched, so the -1 that Section gives for a null manager
// may be passed straight on. The result indexes m->ma.
int SectionBorder(TsSkinManager* m, int Index)
{
    return Index >= 0 ? m->gd[static_cast<size_t>(Index)].BorderIndex : -1;
}

// Reads the text colour of a section for state 0 (normal) or 1 (hot). Other states are clamped, so
// 2 reads the hot colour. A negative Index gives Default without touching m; with a valid Index
// the manager must exist.
TColor StateFontColor(TsSkinManager* m, int Index, int State, TColor Default = 0x808080)
{
    if (Index < 0)
        return Default;
    const TsGeneralData& g = m->gd[static_cast<size_t>(Index)];
    return g.Props[std::clamp(State, 0, 1)].FontColor.Color;
}

String IcoLineName(TsSkinManager* m)
{
    return m->MenuSupport()->IcoLineSkin;
}

// Gives the first item of the popup that holds Item, visible or not. The result is null for a null
// Item or one without a parent, so callers that compare it with their item need no further test.
TMenuItem* FirstOf(TMenuItem* Item)
{
    TMenuItem* parent = Item ? Item->GetParent() : nullptr;
    return parent && parent->Count() > 0 ? parent->Items(0) : nullptr;
}

// The first and last visible items of the item's popup.
// The text flags of an alignment.
UINT AlignmentFlags(TAlignment Alignment)
{
    // DT_LEFT is zero, so or-ing the result into other flags changes nothing for left alignment.
    return Alignment == taRightJustify ? DT_RIGHT : Alignment == taCenter ? DT_CENTER : DT_LEFT;
}

// Stops at the first visible entry and compares it with Item, so hidden items ahead of it do not
// count. Without a parent the loop never runs and the answer is false.
bool IsFirstVisible(TMenuItem* Item)
{
    TMenuItem* parent = Item->GetParent();
    for (int i = 0; parent && i < parent->Count(); ++i)
        if (parent->Items(i)->GetVisible())
            return parent->Items(i) == Item;
    return false;
}

// The same search from the end. A missing parent starts the index at -1, which skips the loop.
bool IsLastVisible(TMenuItem* Item)
{
    TMenuItem* parent = Item->GetParent();
    for (int i = parent ? parent->Count() - 1 : -1; i >= 0; --i)
        if (parent->Items(i)->GetVisible())
            return parent->Items(i) == Item;
    return false;
}

// Starts one past the item's own index and skips hidden entries. Null means that Item closes the
// popup; sAdvancedDrawItem uses that to fill the space below and to end the pass.
TMenuItem* NextVisible(TMenuItem* Item)
{
    TMenuItem* parent = Item->GetParent();
    for (int i = parent ? parent->IndexOf(Item) + 1 : 0; parent && i < parent->Count(); ++i)
        if (parent->Items(i)->GetVisible())
            return parent->Items(i);
    return nullptr;
}

// Both conditions must hold: a BiDi mode other than left-to-right and a Middle East locale. A null
// item or one without a menu counts as left-to-right.
bool IsRightToLeft(TMenuItem* Item)
{
    TMenu* menu = Item ? Item->GetParentMenu() : nullptr;
    return menu && menu->GetBiDiMode() != bdLeftToRight && PlatformProbe().MiddleEastLocale;
}

// The list an item's ImageIndex picks from: its parent's submenu images,
// else the menu's images.
TCustomImageList* ItemImages(TMenuItem* Item)
{
    if (TMenuItem* parent = Item->GetParent(); parent && parent->GetSubMenuImages())
        return parent->GetSubMenuImages();
    TMenu* menu = Item->GetParentMenu();
    return menu ? menu->GetImages() : nullptr;
}

// An index beyond the list's end counts as no image, so a checked item with such an index still
// gets its tick or radio mark.
bool HasListImage(TMenuItem* Item)
{
    TCustomImageList* list = ItemImages(Item);
    return list && Item->GetImageIndex() >= 0 && Item->GetImageIndex() < GetImageListCount(list);
}

// Callers pass sizes worked out by subtraction, such as bmpH - 6 - ARect.bottom, which can be zero
// or negative. Those calls copy nothing.
void CopyArea(HDC Dst, int X, int Y, int W, int H, HDC Src, int SX, int SY)
{
    if (W > 0 && H > 0)
        BitBlt(Dst, X, Y, W, H, Src, SX, SY, SRCCOPY);
}

// One default glyph of the library's list, centred in Area.
void PaintDefaultGlyph(TBitmap* Target, int Index, const TRect& Area, TColor Color, bool Enabled)
{
    TsCharImageList* glyphs = DefaultCharImageList();
    if (!glyphs)
        return;
    const int w = glyphs->GetWidth(), h = glyphs->GetHeight();
    TacGlyphDrawData d;
    d.ImageList = glyphs;
    d.ImageIndex = Index;
    d.Enabled = Enabled;
    d.Target = Target;
    // A 16 pixel glyph in an area 24 pixels wide starts 4 pixels in. In a narrower area the offset
    // turns negative and the glyph overhangs both sides.
    d.Rect = Bounds(Area.left + (Area.Width() - w) / 2, Area.top + (Area.Height() - h) / 2, w, h);
    // The colour is passed through the target canvas's font, which overwrites what the caller had
    // there. sAdvancedDrawItem therefore sets up its text font only after the glyphs are painted.
    Target->GetCanvas()->GetFont()->SetColor(Color);
    PaintGlyph(d);
}

// Major version 5 covers Windows 2000, XP and Server 2003, and 6 begins with Vista. If the query
// fails the answer is false. The structure's size member has to be filled in before the call,
// which the initialiser does.
bool WindowsAfterXP()
{
    OSVERSIONINFOW info{sizeof(info)};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return GetVersionExW(&info) && info.dwMajorVersion > 5;
#pragma GCC diagnostic pop
}

} // namespace

// ---------------------------------------------------------------------------

void TsSkinableMenus::PrepareMenuBG(PacMenuInfo mi, TMenuItem* Item, int Width, int Height, HWND Wnd)
{
    // Builds the popup's background in layers, each painted over the last: MAINMENU body, icon
    // strip, frame image, extra line. Then it mirrors the result for right-to-left menus, collects
    // the corner rectangles and hands the picture to DrawWndBorder.
    TsSkinManager* m = Manager();
    if (!mi || !m)
        return;
    // The extra line belongs to the whole popup, so its data is asked for with the popup's first
    // item, whichever item led here. Item itself serves when there is no first one. At design time
    // nothing is fetched.
    if (!m->ComponentState().Contains(csDesigning))
        FetchExtraLineData(mi, FirstOf(Item) ? FirstOf(Item) : Item);
    // The entry is keyed, tied to its window and emptied before the size test, so a popup without
    // a usable size is left with no bitmap rather than with an outdated one. The item painters
    // test for that null.
    SetCacheKey(mi, Item);
    mi->Wnd = Wnd;
    // A new bitmap does not yet hold the column lines that sAdvancedDrawItem paints into it, so
    // the pass over the items starts afresh.
    mi->ItemsIterated = false;
    mi->Bmp.reset();
    // A window whose rectangle could not be read gives nothing to paint.
    if (Width <= 0 || Height <= 0)
        return;
    mi->Bmp.reset(MakeBitmap32(Width, Height));
    TBitmap* bmp = mi->Bmp.get();
    TCanvas* canvas = bmp->GetCanvas();
    // The scope exit gives the lock back on each way out, including the early return for a popup
    // that is too low.
    canvas->Lock();
    TScopeExit unlock([canvas] { canvas->Unlock(); });

    // Both widths are members because the item painters read them later to place ticks, strip and
    // divider, so they must match the background built here. With a real border of 3, margin 2,
    // glyph column 16, spacing 8 and FBorderWidth 3, the strip is 3 + 2 + 16 + 8 - 3 = 26 wide.
    GlyphColumnWidth = Item ? GetItemGlyphSize(Item).x : DefaultMenuGlyphSize;
    IcoLineWidth = RealBorderWidth() + FMargin + GlyphColumnWidth + FSpacing - FBorderWidth;
    const int sbw = GetSkinBorderWidth();
    const int mainMenu = Section(m, L"MAINMENU");
    // Too low for its own frame: left unpainted.
    if (mainMenu < 0 || Height < 2 * sbw)
        return;
    const TRect whole(0, 0, Width, Height);
    TCacheInfo fill;
    // No bitmap lies behind a popup, so the cache info carries a plain colour instead. It is the
    // same value that sAdvancedDrawItem passes as the key colour when it fades disabled items.
    fill.FillColor = 0xFF00FF;
    PaintSkinBackground(mainMenu, fill, 0, whole, TPoint(0, 0), bmp, m);

    TMenu* menu = Item ? Item->GetParentMenu() : nullptr;
    HWND menuWnd = menu ? menu->GetWindowHandle() : nullptr;
    // A menu window with its scroll bar on the left gets no icon strip.
    const bool leftScroll = menuWnd && (GetWindowLongW(menuWnd, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR);
    const int icoLine = Section(m, IcoLineName(m));
    if (!leftScroll && icoLine >= 0 && IcoLineWidth > 0 && Height - 2 * sbw > 0) {
        // The strip begins after the skin border and the extra line: with a border of 3 and an
        // extra line of 40, at x = 43.
        const int x = ExtraWidth(mi) + sbw;
        TOwned<TBitmap> strip(MakeBitmap32(IcoLineWidth, Height - 2 * sbw));
        // The strip's place is given once, as the items' is.
        PaintSkinItem(icoLine, MakeCacheInfo(bmp), 0, TRect(0, 0, strip->GetWidth(), strip->GetHeight()),
                      TPoint(x, sbw), strip.get(), m);
        CopyArea(canvas->GetHandle(), x, sbw, strip->GetWidth(), strip->GetHeight(), strip->GetCanvas()->GetHandle(),
                 0, 0);
    }
    // Painted after the strip, so the frame image lies over the strip wherever the two meet.
    const int border = SectionBorder(m, mainMenu);
    if (border >= 0 && m->IsValidImgIndex(border))
        PaintSkinImage(bmp, whole, MakeCacheInfo(bmp), m->ma[static_cast<size_t>(border)], 0, false);

    // A section name supplied for this popup wins; an empty one falls back to the skin's standard
    // section.
    const int extraLine = Section(m, ExtraLineSection.empty() ? String(L"EXTRALINE") : ExtraLineSection);
    if (m->MenuSupport()->UseExtraLine && mi->HaveExtraLine && extraLine >= 0 && Height - 2 * sbw > 0) {
        const int w = m->ScaleInt(m->MenuSupport()->ExtraLineWidth), h = Height - 2 * sbw;
        TOwned<TBitmap> strip(MakeBitmap32(w, h));
        PaintSkinItem(extraLine, MakeCacheInfo(bmp), 0, TRect(0, 0, w, h), TPoint(sbw, sbw), strip.get(), m);
        // Counts upwards from the strip's bottom edge. The glyph leaves 12 pixels free below it
        // and the caption starts 8 above it: with a 32 pixel glyph the offset becomes 12 + 32 + 8
        // = 52. Without a glyph the caption starts at 12.
        int bottomOffset = 12;
        if (ExtraLineGlyph && !ExtraLineGlyph->GetEmpty()) {
            const int gw = ExtraLineGlyph->GetWidth(), gh = ExtraLineGlyph->GetHeight();
            const TRect dst = Bounds((w - gw) / 2, h - 12 - gh, gw, gh);
            // Only a 32-bit glyph goes through the alpha copy; other formats are drawn as they
            // are.
            if (ExtraLineGlyph->GetPixelFormat() == pf32bit)
                CopyRectWithAlpha(dst, TRect(0, 0, gw, gh), strip.get(), false, 0, clNone, false, TCacheInfo(),
                                  ExtraLineGlyph);
            else
                strip->GetCanvas()->Draw(dst.left, dst.top, ExtraLineGlyph);
            bottomOffset += gh + 8;
        }
        if (!ExtraLineCaption.empty()) {
            TFont* source = m->MenuSupport()->ExtraLineFont.get();
            LOGFONTW lf{};
            lf.lfHeight = m->ScaleInt(source->GetHeight());
            lf.lfWeight = source->GetStyle().Contains(fsBold) ? 700 : 400;
            lf.lfItalic = source->GetStyle().Contains(fsItalic);
            lf.lfUnderline = source->GetStyle().Contains(fsUnderline);
            lf.lfStrikeOut = source->GetStyle().Contains(fsStrikeOut);
            lf.lfCharSet = static_cast<BYTE>(source->GetCharset());
            // Where a frame owns the item, the character set of that frame's font replaces the one
            // from the menu settings.
            if (TCustomFrame* frame = OwningFrame(Item))
                lf.lfCharSet = static_cast<BYTE>(frame->GetFont()->GetCharset());
            // Angles are in tenths of a degree, counted anticlockwise, so -2700 is the same
            // direction as 900. Escapement and orientation are kept equal, as GDI expects in its
            // default graphics mode.
            lf.lfEscapement = -2700;
            lf.lfOrientation = -2700;
            lf.lfQuality = ANTIALIASED_QUALITY;
            // Copies at most LF_FACESIZE - 1 characters. The structure was zeroed, so the last
            // place still ends the name when a long one is cut.
            wcsncpy(lf.lfFaceName, source->GetName().c_str(), LF_FACESIZE - 1);
            TGdiHandle<HFONT> font(CreateFontIndirectW(&lf));
            HDC dc = strip->GetCanvas()->GetHandle();
            // Declared after the font, so it is destroyed first and the selection ends before the
            // font handle goes.
            TSelectObject selected(dc, font.Get());
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, ColorToRGB(StateFontColor(m, extraLine, 0)));
            TEXTMETRICW tm{};
            GetTextMetricsW(dc, &tm);
            // Turned a quarter to the left: the text runs upwards from y.
            const int x = (w + tm.tmHeight) / 2;
            TextOutW(dc, x, h - bottomOffset, ExtraLineCaption.c_str(), static_cast<int>(ExtraLineCaption.size()));
        }
        CopyArea(canvas->GetHandle(), sbw, sbw, w, h, strip->GetCanvas()->GetHandle(), 0, 0);
    }
    // The glyph serves one background. Clearing the pointer as well makes the test above fail on
    // the next popup unless a new glyph is supplied.
    FreeAndNil(ExtraLineGlyph);

    // A negative width makes StretchBlt mirror the picture: source column 0 lands on column Width
    // - 1. It has to follow the layers above so that strip, frame and extra line change sides
    // together.
    if (Item && IsRightToLeft(Item))
        StretchBlt(canvas->GetHandle(), Width - 1, 0, -Width, Height, canvas->GetHandle(), 0, 0, Width, Height,
                   SRCCOPY);

    // The list is shared with DrawWndBorder, which cuts these rectangles out of the window region.
    // It is emptied first so that corners of the popup painted before do not carry over, and
    // filled before the border is drawn below.
    ArOR.clear();
    const int mask = m->GetMaskIndex(mainMenu, L"BORDERSMASK");
    if (mask >= 0 && m->IsValidImgIndex(mask)) {
        const TsMaskData& md = m->ma[static_cast<size_t>(mask)];
        AddCornerKeyRects(ArOR, Width, md, false, 0);
        AddCornerKeyRects(ArOR, Width, md, true, Height - md.WB);
    }
    if (Wnd)
        DrawWndBorder(Wnd, bmp);
}

void TsSkinableMenus::DrawWndBorder(HWND Wnd, TBitmap* MenuBmp)
{
    // BorderDrawing stops re-entry: SetWindowRgn with redraw sends messages to the window while
    // this method is still running, and their handling may lead back here.
    if (BorderDrawing || !IsNTFamily || !MenuBmp || !Wnd || MenuBmp->GetWidth() <= 0 || MenuBmp->GetHeight() <= 0)
        return;
    // A nonzero answer from the window ends the call before its region or frame is touched.
    if (SendOwnMessage(Wnd, SkinCommandMessage, MAKEWPARAM(0, SKC_SET_UPDATING), 0) != 0)
        return;
    SendOwnMessage(Wnd, SkinCommandMessage, MAKEWPARAM(0, SKC_MENU_BORDER_DRAWN), 0);
    BorderDrawing = true;
    TScopeExit done([this] { BorderDrawing = false; });
    const int w = MenuBmp->GetWidth(), h = MenuBmp->GetHeight();
    // The region starts as the full rectangle of the bitmap, and the corner rectangles are then
    // subtracted from it one by one.
    TRegionHandle region(CreateRectRgn(0, 0, w, h));
    auto cut = [&region](const TRect& r) {
        TRegionHandle part(CreateRectRgn(r.left, r.top, r.right, r.bottom));
        CombineRgn(region.Get(), region.Get(), part.Get(), RGN_DIFF);
    };
    // With no corner rectangles, one pixel at the top left is still cut, so the region is not a
    // plain rectangle.
    if (ArOR.empty())
        cut(TRect(0, 0, 1, 1));
    for (const TRect& r : ArOR)
        cut(r);
    // The window owns the region once it takes it; otherwise it is ours to free.
    if (SetWindowRgn(Wnd, region.Get(), TRUE))
        region.Release();
    TWindowDC dc(Wnd, true);
    // Layout 0 turns mirroring off for this DC. The bitmap is already mirrored where needed, so a
    // mirrored DC would turn it back.
    if (dc.Get())
        SetLayout(dc.Get(), 0);
    if (dc.Get())
        BitBltBorder(dc.Get(), 0, 0, w, h, MenuBmp->GetCanvas()->GetHandle(), 0, 0, 3);
}

void TsSkinableMenus::DrawWindowPieces(TMenuItem* Item, HWND Wnd, TBitmap* Bmp, const TRect& ARect, int ExtraW,
                                       bool First, bool Last)
{
    // Repaints the frame parts next to one item from the background. An item's own DC may end at
    // the client area, so a window DC is used; its origin is the window's corner, which makes
    // window and bitmap coordinates the same.
    TWindowDC dc(Wnd, true);
    if (!dc.Get())
        return;
    SetLayout(dc.Get(), 0);
    HDC src = Bmp->GetCanvas()->GetHandle();
    const int w = Bmp->GetWidth(), h = Bmp->GetHeight(), bw = RealBorderWidth();
    // The first visible item brings the top edge and, unless it is a caption, the whole left side
    // over the full height, extra line included. With an extra line of 40, a skin border of 3 and
    // a real border of 4, that is 44 pixels.
    if (First) {
        CopyArea(dc.Get(), 0, 0, w, bw, src, 0, 0);
        if (!IsCaptionItem(Item)) {
            const int left = ExtraW + std::max(GetSkinBorderWidth(), bw);
            CopyArea(dc.Get(), 0, 0, left, h, src, 0, 0);
        }
    }
    // The bottom edge is left to the last visible item.
    if (Last)
        CopyArea(dc.Get(), 0, h - FBorderWidth, w, FBorderWidth, src, 0, h - FBorderWidth);
    // The right edge is copied only beside this item, so the items cover it piece by piece. An
    // item at top 22 with an origin of 3 copies from row 25.
    CopyArea(dc.Get(), w - FBorderWidth, FItemOrigin.y + ARect.top, FBorderWidth, ARect.Height(), src,
             w - FBorderWidth, FItemOrigin.y + ARect.top);
}

void TsSkinableMenus::sAdvancedDrawItem(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State)
{
    // Paints one popup item. It first brings ARect and the DC into unmirrored window terms, then
    // fetches the popup's background and repaints the frame pieces. After that it paints a
    // divider, a caption or a normal item, the last composed in a bitmap of its own and copied out
    // at the end.
    TsSkinManager* m = Manager();
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!m || !m->CommonSkinData.Active || !item || !ACanvas)
        return;
    const int bw = RealBorderWidth();
    // Without a border, a gap of less than 10 pixels between the item and the clip box is added to
    // the item so that no unpainted edge remains. An item ending at 200 with the clip at 205 grows
    // to 205; with the clip at 215 it stays as it is.
    if (NoBorder()) {
        RECT clip{};
        if (GetClipBox(ACanvas->GetHandle(), &clip) != ERROR) {
            if (clip.right > ARect.right && clip.right - ARect.right < 10)
                ARect.right = clip.right;
            if (clip.bottom > ARect.bottom && clip.bottom - ARect.bottom < 10)
                ARect.bottom = clip.bottom;
        }
    }
    // The extra line stands beside the first column only, so items in later columns reserve no
    // room for it. The popup's first item counts as first column in any case.
    const bool firstColumn = !IsInLaterColumn(item) || FirstOf(item) == item;
    ACanvas->Lock();
    TScopeExit unlock([ACanvas] { ACanvas->Unlock(); });
    // WindowFromDC gives null for a memory DC. In that case the border width stays as the origin
    // and the frame is requested by a posted message.
    HWND wnd = IsNTFamily ? WindowFromDC(ACanvas->GetHandle()) : nullptr;
    HDC canvasDC = ACanvas->GetHandle();
    const DWORD layout = GetLayout(canvasDC);
    // A mirrored layout is put back on each way out. This runs before the canvas is unlocked,
    // because scope exits run in reverse order of declaration.
    TScopeExit relayout([canvasDC, layout] {
        if (layout & LAYOUT_RTL)
            SetLayout(canvasDC, layout);
    });
    // The starting assumption; the measured origin replaces it once a window is known.
    FItemOrigin = TPoint(bw, bw);
    if (wnd) {
        RECT client{}, window{};
        POINT org{};
        GetClientRect(wnd, &client);
        // Turns the mirrored rectangle into plain client coordinates: in a client area 200 wide,
        // 10..150 becomes 50..190. From here on both ARect and the DC run from left to right.
        if (layout & LAYOUT_RTL) {
            ARect = TRect(client.right - ARect.right, ARect.top, client.right - ARect.left, ARect.bottom);
            SetLayout(canvasDC, 0);
        }
        // Both values are in screen coordinates. A DC starting at (103, 203) in a window at (100,
        // 200) gives an origin of (3, 3).
        if (GetDCOrgEx(canvasDC, &org) && GetWindowRect(wnd, &window))
            FItemOrigin = TPoint(org.x - window.left, org.y - window.top);
    }
    const int ox = FItemOrigin.x, oy = FItemOrigin.y;
    PacMenuInfo mi = GetMenuInfo(item, 0, 0, ACanvas, wnd);
    TBitmap* bmp = mi ? mi->Bmp.get() : nullptr;
    const int extraW = firstColumn ? ExtraWidth(mi) : 0;
    const bool selected = (State & odSelected) != 0;

    if (wnd && bmp)
        DrawWindowPieces(item, wnd, bmp, ARect, extraW, IsFirstVisible(item), IsLastVisible(item));
    if (!wnd && Application) {
        // The frame waits for the popup window to be found; one request at a time.
        HWND app = Application->GetHandle();
        if (!OwnPostWaiting(app, MenuBorderItemMessage, MenuBorderWndMessage))
            PostOwnMessage(app, MenuBorderItemMessage, 0, reinterpret_cast<LPARAM>(item));
    }

    const String& caption = item->GetCaption();
    // The kind is also recorded in the member it before each branch paints. A normal item without
    // a background bitmap takes no branch and only reaches the item's own handler at the end.
    if (caption == L"-") {
        it = smDivider;
        DrawDivider(ACanvas, ARect, mi, bmp, item);
    } else if (IsCaptionItem(item)) {
        it = smCaption;
        mi = GetMenuInfo(item, 0, 0, ACanvas, wnd);
        DrawCaptionItem(ACanvas, ARect, mi, mi ? mi->Bmp.get() : nullptr, item);
    } else if (bmp) {
        it = smNormal;
        const int s = Section(m, L"MENUITEM");
        const TColor lineColor = s >= 0 ? StateFontColor(m, s, 0) : TColor(0x808080);
        HDC bmpDC = bmp->GetCanvas()->GetHandle();
        const int bmpH = bmp->GetHeight();
        TMenuItem* next = NextVisible(item);
        if (next) {
            // This line goes into the shared background, not onto the screen, so later copies of
            // the background bring it along. One pass is enough: the last visible item sets
            // ItemsIterated, and the line is then skipped until the background is rebuilt.
            if (!mi->ItemsIterated && item->GetBreak() == mbBarBreak)
                PaintSolidRect(bmpDC, TRect(ARect.left, 0, ARect.left + 1, bmpH), lineColor);
            // The next item opens a new column, so the space under this one belongs to no item and
            // is filled from the background, down to 6 pixels above the bitmap's end. With a
            // height of 200 and an item ending at 150, that is 44 rows.
            if (next->GetBreak() != mbNone)
                CopyArea(ACanvas->GetHandle(), ARect.left, ARect.bottom, ARect.Width(), bmpH - 6 - ARect.bottom,
                         bmpDC, ARect.left + ox, ARect.bottom + oy);
        } else {
            if (ARect.bottom < bmpH - 6)
                CopyArea(ACanvas->GetHandle(), ARect.left, ARect.bottom, ARect.Width(), bmpH - 6 - ARect.bottom,
                         bmpDC, ARect.left + ox, ARect.bottom + oy);
            // The last visible item ends the pass, whether or not there was space below it to
            // fill.
            mi->ItemsIterated = true;
        }
        // The 4 pixels to the left of an item that starts a column lie outside its rectangle and
        // are restored from the background here.
        if (item->GetBreak() != mbNone)
            CopyArea(ACanvas->GetHandle(), ARect.left - 4, ARect.top, 4, bmpH - 6, bmpDC, ARect.left - 4 + ox,
                     oy + ARect.top);

        const bool rtl = IsRightToLeft(item);
        const bool enabled = item->GetEnabled();
        // A disabled item keeps its normal look even while it is selected.
        const bool hot = selected && enabled;
        const int state = hot ? 1 : 0;
        // The item's picture starts to the right of the extra line, and coordinates inside it
        // count from there. An item 200 wide beside an extra line of 40 gives a picture 160 wide.
        const int w = std::max<int>(ARect.Width() - extraW, 0), h = ARect.Height();
        TOwned<TBitmap> itemBmp(MakeBitmap32(w, h));
        TCanvas* ic = itemBmp->GetCanvas();
        // The background under the item first, then the section over it.
        CopyArea(ic->GetHandle(), 0, 0, w, h, bmpDC, ox + extraW + ARect.left, oy + ARect.top);
        TColor fontColor = clMenuText;
        if (s >= 0) {
            // The item's place is given once: the section adds it to the
            // background's own origin.
            PaintSkinItem(s, MakeCacheInfo(bmp, ox, oy), state, TRect(0, 0, w, h), TPoint(extraW + ARect.left, ARect.top),
                          itemBmp.get(), m);
            fontColor = StateFontColor(m, s, state);
        }
        // In the background the strip starts at extra line plus skin border, while this picture
        // starts at origin plus extra line plus the item's left. The extra line cancels out: a
        // skin border of 4, an origin of 3 and an item at 0 put the strip at 1.
        const int sbw = GetSkinBorderWidth();
        // The icon strip in item coordinates.
        const int stripLeft = std::max<int>(0, sbw - ox - (rtl ? 0 : ARect.left));
        const int stripWidth = std::max(IcoLineWidth, 0);
        const TRect strip = rtl ? TRect(w - stripLeft - stripWidth, 0, w - stripLeft, h)
                                : TRect(stripLeft, 0, stripLeft + stripWidth, h);
        TCustomImageList* images = ItemImages(item);
        const bool hasImage = HasListImage(item);
        // The tick or radio mark is for items without a picture. A checked item that has one gets
        // a button frame behind the picture instead, further down.
        if ((State & odChecked) && !item->HasBitmap() && !hasImage) {
            const int checkImage = m->GetMaskIndex(m->ConstData.IndexGLobalInfo, L"GLOBALINFO", L"CHECK");
            if (item->GetRadioItem())
                PaintDefaultGlyph(itemBmp.get(), 5, strip, fontColor, enabled);
            else if (checkImage >= 0 && m->IsValidImgIndex(checkImage)) {
                const TsMaskData& md = m->ma[static_cast<size_t>(checkImage)];
                const int iw = md.Width, ih = md.Height;
                // Centres the tick in the glyph column: column 20, tick 12 and margin 2 give x =
                // 6. A tick wider than the column stops at the left edge. The right-to-left form
                // mirrors this: in a picture 160 wide, x = 142, which again leaves 6 pixels at the
                // outer side.
                int x = std::max(0, (GlyphColumnWidth - iw) / 2 + FMargin);
                if (rtl)
                    x = std::min(w - iw, w - (GlyphColumnWidth - iw) / 2 - iw - FMargin);
                DrawSkinImageAt(itemBmp.get(), Bounds(x, (h - ih) / 2, iw, ih), hot ? 1 : 0, 1, md,
                                MakeCacheInfo(itemBmp.get()));
            } else
                PaintDefaultGlyph(itemBmp.get(), 6, strip, fontColor, enabled);
        }
        int glyphWidth = GetItemGlyphSize(item).x;
        if (item->HasBitmap() || hasImage) {
            const int listWidth = images ? images->GetWidth() : 0;
            const int iw = item->HasBitmap() ? item->GetBitmap()->GetWidth()
                                             : GetImageWidth(images, item->GetImageIndex());
            const int ih = item->HasBitmap() ? item->GetBitmap()->GetHeight()
                                             : GetImageHeight(images, item->GetImageIndex());
            const int top = (h - ih) / 2;
            // The inset from the side is the border width, or the gap above the glyph where that
            // is smaller. A list image narrower than its list is also centred in the list's width:
            // list 24, image 16 and inset 3 give 4 + 3 = 7.
            int left = item->HasBitmap() ? std::min(bw, top) : (listWidth - iw) / 2 + std::min(bw, top);
            if (rtl)
                left = item->HasBitmap() ? ARect.right - listWidth - ExtraWidth(mi) - 3
                                         : ARect.right + (listWidth - iw) / 2 - listWidth - ExtraWidth(mi) - 3;
            const TRect glyphRect = Bounds(left, top, iw, ih);
            const int button = Section(m, L"SPEEDBUTTON_SMALL");
            if ((State & odChecked) && button >= 0) {
                // The frame reaches one pixel beyond the picture on each side and is painted
                // first, so the picture lies on top of it.
                TRect frame = glyphRect;
                InflateRect(&frame, 1, 1);
                PaintSkinItem(button, MakeCacheInfo(itemBmp.get()), 2, frame, TPoint(frame.left, frame.top),
                              itemBmp.get(), m);
            }
            // The item's own bitmap takes precedence over a list image; in that case the list and
            // the index are switched off.
            TacGlyphDrawData d;
            d.ImageCount = 1;
            d.ImageList = item->HasBitmap() ? nullptr : images;
            d.ImageIndex = item->HasBitmap() ? -1 : item->GetImageIndex();
            d.Glyph = item->HasBitmap() ? item->GetBitmap() : nullptr;
            // Graying applies only while the item is not selected, so selection brings the colours
            // back.
            d.Grayed = !selected && m->Effects()->GetBoolProp(1);
            d.Enabled = enabled;
            d.FontColor = fontColor;
            d.Target = itemBmp.get();
            d.Canvas = ic;
            d.Rect = glyphRect;
            ic->GetFont()->SetColor(fontColor);
            PaintGlyph(d);
        } else if (TMenu* menu = item->GetParentMenu(); menu && menu->GetName() == L"acSysMenu") {
            // Items of the system menu carry their SC_ command in Tag. Other tags leave -1 and get
            // no glyph.
            int glyph = -1;
            switch (item->GetTag()) {
            case SC_MOVE: glyph = 7; break;
            case SC_MINIMIZE: glyph = 21; break;
            case SC_MAXIMIZE: glyph = 22; break;
            case SC_CLOSE: glyph = 24; break;
            case SC_RESTORE: glyph = 23; break;
            }
            if (glyph >= 0)
                PaintDefaultGlyph(itemBmp.get(), glyph, strip, fontColor, enabled);
        }

        // Comes after the glyph painting, which changes the colour of this same font, and before
        // the handler, which may adjust the result.
        InitItemFont(ic, item, false, (State & odDefault) != 0);
        bool ownColor = false;
        // The handler works directly on the canvas's font. A changed colour is found by comparing
        // before and after, and it makes the text skip the skin's colours. A handler that sets the
        // colour already there is not noticed.
        if (m->OnGetPopupItemData) {
            const TColor before = ic->GetFont()->GetColor();
            TacMenuItemData data;
            data.Font = ic->GetFont();
            m->OnGetPopupItemData(item, State, data);
            ownColor = ic->GetFont()->GetColor() != before;
        }
        // The text keeps clear of the glyph column with a margin on both sides and the spacing:
        // glyph 16, margin 2 and spacing 8 put it 28 pixels in, from the right for right-to-left
        // items.
        TRect textRect(0, 0, w, h);
        if (rtl)
            textRect.right -= glyphWidth + 2 * FMargin + FSpacing;
        else
            textRect.left += glyphWidth + 2 * FMargin + FSpacing;
        // A tab splits the caption into left and right parts. A leading character 8 is dropped and
        // turns the text to the right edge, with six spaces added to hold it off that edge.
        // Otherwise the menu's alignment applies.
        String text = caption, rightText;
        UINT align = DT_LEFT;
        if (const size_t tab = text.find(L'\t'); tab != String::npos) {
            rightText = text.substr(tab + 1);
            text = text.substr(0, tab);
        } else if (!text.empty() && text[0] == 8) {
            text = text.substr(1) + L"      ";
            align = DT_RIGHT;
        } else
            align = AlignmentFlags(FAlignment);
        UINT format = (text.find(L'\r') != String::npos ? DT_WORDBREAK : DT_SINGLELINE) | align | DT_EXPANDTABS |
                      DT_VCENTER | DT_NOCLIP;
        if (rtl) {
            format |= DT_RIGHT | DT_RTLREADING;
            textRect.right -= extraW;
        }
        if (State & odNoAccel)
            format |= DT_HIDEPREFIX;
        textRect.top += FMargin;
        textRect.bottom -= FMargin;
        const bool textEnabled = enabled;
        // The text also lights up under odHotLight, whereas the section behind it needs the item
        // to be selected.
        const int textState = enabled && (selected || (State & odHotLight)) ? 1 : 0;
        // Takes its rectangle by value, so callers can reuse theirs. Text with a handler's colour
        // or without a skin section is drawn directly; the rest goes through the section's text
        // settings.
        auto write = [&](const String& t, TRect r, UINT f) {
            ic->GetBrush()->SetStyle(bsClear);
            if (ownColor || s < 0) {
                if (!ownColor)
                    ic->GetFont()->SetColor(enabled ? clMenuText : clGrayText);
                DrawTextWide(ic->GetHandle(), t, r, f);
            } else
                WriteSectionText(ic, t, textEnabled, m, textState, s, f, r);
        };
        write(text, textRect, format);
        const String shortcut = ShortCutToText(item->GetShortCut());
        if (!shortcut.empty()) {
            // Measured with the font now selected, so this must follow InitItemFont and the
            // handler.
            RECT ext{0, 0, 0, 0};
            DrawTextW(ic->GetHandle(), shortcut.c_str(), static_cast<int>(shortcut.size()), &ext,
                      DT_CALCRECT | DT_SINGLELINE);
            // The item's picture already leaves the extra line out: its
            // right edge is where these texts are measured from.
            TRect r = textRect;
            // With a right edge of 160 and a shortcut 40 wide, the text occupies 112..152.
            // Right-to-left items place it at the left, from 6.
            r.right -= 8;
            r.left = rtl ? 6 : r.right - (ext.right - ext.left);
            write(shortcut, r, DT_SINGLELINE | DT_VCENTER);
        }
        if (!rightText.empty()) {
            TRect r = textRect;
            r.right -= 8;
            write(rightText, r, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
        }

        // The handler paints on the item's picture, whose corner is (0, 0), not on the screen. It
        // runs before the fade below, so what it adds to a disabled item is faded as well.
        if (OnDrawItem)
            OnDrawItem(item, ic, TRect(0, 0, w, h), State, smNormal);
        // Fades the finished item towards the background at its own place. The rectangle's right
        // and bottom are the last pixels included, hence the - 1.
        if (!enabled)
            BlendRectExceptKey(itemBmp.get(), 0, 0, 0xFF00FF, DisabledContentBlend,
                               TRect(extraW + ox + ARect.left, oy + ARect.top, extraW + ox + ARect.left + w - 1,
                                     oy + ARect.top + h - 1),
                               bmp);
        CopyArea(ACanvas->GetHandle(), extraW + ARect.left, ARect.top, w, h, ic->GetHandle(), 0, 0);
        // The extra line inside the frame, at its own place: where the DC
        // starts at the window's corner, the frame lies in it.
        if (FirstOf(item) == item && extraW > 0 && (!IsNTFamily || WindowsAfterXP()))
            CopyArea(ACanvas->GetHandle(), bw - ox, bw - oy, extraW, bmpH - 2 * bw, bmpDC, bw, bw);
    }
    // Runs for dividers, captions and normal items alike, and even without a background. Unlike
    // the handler above it gets the real canvas, with ARect as adjusted at the start.
    if (item->OnDrawItem)
        item->OnDrawItem(item, ACanvas, ARect, selected);
}

void TsSkinableMenus::DrawDivider(TCanvas* Canvas, TRect ARect, PacMenuInfo mi, TBitmap* Bmp, TMenuItem* Item)
{
    // Paints the separator on a copy of the background under the whole item, extra line included,
    // so positions here count from the item's left edge and not from the end of the extra line.
    TsSkinManager* m = Manager();
    if (!Bmp || !m)
        return;
    const bool firstColumn = !IsInLaterColumn(Item) || FirstOf(Item) == Item;
    const int extraW = firstColumn ? ExtraWidth(mi) : 0;
    const int w = ARect.Width(), h = ARect.Height();
    const int icoLine = Section(m, IcoLineName(m));
    bool stripVisible = false;
    // The icon strip counts as visible if its section is not fully transparent or has a border
    // image. That decides whether the line has to stay clear of it.
    if (icoLine >= 0) {
        const TsGeneralData& g = m->gd[static_cast<size_t>(icoLine)];
        stripVisible = g.Props[0].Transparency < 100 || g.BorderIndex >= 0;
    }
    TRect line(0, 0, w, h);
    if (stripVisible) {
        line.left = extraW + FMargin + FSpacing;
        line.right -= extraW + 2 * FMargin + FSpacing;
        // Keeps the line at least 2 pixels right of the strip. Without an extra line, with margin
        // 2, spacing 8 and a strip of 26, the line starts at max(10, 28) = 28; in an item 160 wide
        // it ends at 148.
        line.left = std::max<LONG>(line.left, extraW + IcoLineWidth + 2);
    } else {
        line.left = extraW + FMargin;
        line.right -= extraW + 2 * FMargin;
        line.left = std::max<LONG>(line.left, extraW + 2);
    }
    const int divider = Section(m, L"DIVIDERV");
    const int border = SectionBorder(m, divider);
    TOwned<TBitmap> area(MakeBitmap32(w, h));
    CopyArea(area->GetCanvas()->GetHandle(), 0, 0, w, h, Bmp->GetCanvas()->GetHandle(), FItemOrigin.x + ARect.left,
             FItemOrigin.y + ARect.top);
    // Without a usable divider image a line one pixel high is drawn along the item's top in the
    // palette's border colour. The value 0xFF00FF is not taken as a colour there; the system's
    // shadow colour is used instead.
    if (border < 0 || !m->IsValidImgIndex(border)) {
        TColor color = m->Palette[pcBorder];
        if (color == 0xFF00FF)
            color = clBtnShadow;
        PaintSolidRect(area->GetCanvas()->GetHandle(), TRect(line.left, 0, line.right, 1), color);
    } else
        PaintSkinImage(area.get(), line, MakeCacheInfo(area.get()), m->ma[static_cast<size_t>(border)], 0, false);
    CopyArea(Canvas->GetHandle(), ARect.left, ARect.top, w, h, area->GetCanvas()->GetHandle(), 0, 0);
}

void TsSkinableMenus::DrawCaptionItem(TCanvas* Canvas, TRect ARect, PacMenuInfo mi, TBitmap* Bmp, TMenuItem* Item)
{
    // Composes the caption in its own bitmap: background along the edges, the MENUCAPTION section
    // inside them, then the text. One copy brings it to the canvas.
    TsSkinManager* m = Manager();
    if (!Bmp || !m)
        return;
    const bool firstColumn = !IsInLaterColumn(Item) || FirstOf(Item) == Item;
    const int extraW = firstColumn ? ExtraWidth(mi) : 0;
    const int bw = RealBorderWidth();
    const int w = ARect.Width(), h = ARect.Height();
    if (w <= 0 || h <= 0)
        return;
    TOwned<TBitmap> bmp(MakeBitmap32(w, h));
    HDC dc = bmp->GetCanvas()->GetHandle();
    HDC src = Bmp->GetCanvas()->GetHandle();
    const int mainMenu = Section(m, L"MAINMENU");
    // From the frame's inner edge; shifted where the DC does not start at the frame.
    const int o = (SectionBorder(m, mainMenu) >= 0 ? 3 : 1) + FItemOrigin.x - bw;
    if (extraW > 0)
        CopyArea(dc, 0, 0, std::max(GetSkinBorderWidth(), 3) + extraW, h, src, ARect.left + o, ARect.top + o);
    BitBltBorder(dc, 0, 0, w, h, src, ARect.left + o, ARect.top + o, 1);
    // Leaves one pixel free on each side, and the extra line at the left, so the edge copied from
    // the background stays visible around the section.
    const TRect inner(extraW + 1, 1, w - 1, h - 1);
    const int caption = Section(m, L"MENUCAPTION");
    if (caption >= 0)
        // The background under the inner rectangle: the item's place plus
        // the rectangle's own, each given once.
        PaintSkinItem(caption, MakeCacheInfo(Bmp, FItemOrigin.x + ARect.left, FItemOrigin.y + ARect.top), 0, inner,
                      TPoint(inner.left, inner.top), bmp.get(), m);
    // Drops the first and last characters, the marks that frame a caption: "-File-" becomes
    // "File". Fewer than two characters give an empty text.
    const String& c = Item->GetCaption();
    const String text = c.size() >= 2 ? c.substr(1, c.size() - 2) : String();
    InitItemFont(bmp->GetCanvas(), Item, true, false);
    TRect r(extraW, FMargin + 2, w, h - FMargin - 2);
    bmp->GetCanvas()->GetBrush()->SetStyle(bsClear);
    WriteSectionText(bmp->GetCanvas(), text, true, m, 0, caption, DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_HIDEPREFIX,
                     r);
    CopyArea(Canvas->GetHandle(), ARect.left, ARect.top, w, h, dc, 0, 0);
}

void TsSkinableMenus::sAdvancedDrawLineItem(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State)
{
    // Paints one item of a form's menu bar. It finds the form's skin provider, works out where the
    // item lies in the provider's picture of the menu line, and composes section, glyph and text
    // over that part before copying it out.
    TsSkinManager* m = Manager();
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!m || !item || !ACanvas)
        return;
    // The stored provider is used first; otherwise the form that owns the menu is asked by
    // message. No form, a null answer or an exception all end in a null provider, and nothing is
    // painted.
    auto* provider = dynamic_cast<TsSkinProvider*>(MenuProvider);
    if (!provider) {
        TMenu* menu = item->GetParentMenu();
        auto* form = menu ? dynamic_cast<TCustomForm*>(menu->GetOwner()) : nullptr;
        try {
            if (form)
                provider = reinterpret_cast<TsSkinProvider*>(SendControlCommand(form, SKC_QUERY_PROVIDER, 0));
        } catch (...) {
            provider = nullptr;
        }
    }
    if (!provider || !provider->MenuLineBmp || !provider->FCommonData || !provider->FCommonData->FCacheBmp)
        return;
    const int w = ARect.Width(), h = ARect.Height();
    if (w <= 0 || h <= 0)
        return;
    TCustomForm* form = provider->Form;
    HWND formWnd = form && form->HandleAllocated() ? form->GetHandle() : nullptr;
    // Comparing DC handles tells whether the item goes into the form's cached image or onto the
    // window. The two have different origins, so the offset below depends on it.
    const bool onImage = ACanvas->GetHandle() == provider->FCommonData->FCacheBmp->GetCanvas()->GetHandle();
    TPoint offset;
    if (provider->BorderForm) {
        // The form keeps its own frame under the border window, so the
        // skin's title and frame are not where window coordinates less the
        // system's caption would put them: the item is placed in the form
        // image as the window's menu band is (window items moved by the
        // band's offset), and read where the menu line was cut from it.
        const TPoint moved = onImage ? TPoint(0, 0) : provider->MenuLineImageOffset();
        const TPoint origin = provider->MenuLineOrigin();
        // An item at left 10 with a shift of 5 and a menu line cut at 3 reads from 10 + 5 - 3 =
        // 12. On the form image the shift is zero.
        offset = TPoint(ARect.left + moved.x - origin.x, ARect.top + moved.y - origin.y);
    } else {
        // The frame the system draws: a dialog frame on fixed-border forms,
        // a sizing frame on the others.
        const bool hasCaption = formWnd && (GetWindowLongW(formWnd, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
        const int nativeBorder = formWnd ? GetNativeBorderWidth(formWnd, nullptr, false) : 0;
        // WS_CAPTION consists of two style bits, which is why the whole mask is compared above.
        // With a caption of 23 and a frame of 4 the height is 27, so an item at top 30 reads from
        // row 3 of the menu line.
        const int captionHeight = hasCaption ? GetSysCaptionHeight(form) + nativeBorder : 0;
        // The cached image includes the shadow at its left, so that width comes off as well.
        if (onImage)
            offset = TPoint(ARect.left - provider->ShadowSize().left - nativeBorder, ARect.top - captionHeight);
        else
            // Window coordinates; a maximised form's taller title adds 4.
            offset = TPoint(ARect.left - nativeBorder,
                            ARect.top + 4 * (provider->FSysExHeight ? 1 : 0) - captionHeight);
    }

    TOwned<TBitmap> bmp(MakeBitmap32(w, h));
    TCanvas* bc = bmp->GetCanvas();
    const bool selected = (State & odSelected) != 0;
    const bool enabled = item->GetEnabled();
    // A top-level item also lights up under the mouse, through odHotLight, without being selected.
    // Disabled items stay in the normal state.
    const int state = enabled && (selected || (State & odHotLight)) ? 1 : 0;
    const int s = Section(m, L"MENUITEM");
    // The menu line's own picture under the item, then the item section.
    CopyArea(bc->GetHandle(), 0, 0, w, h, provider->MenuLineBmp->GetCanvas()->GetHandle(), offset.x, offset.y);
    if (s >= 0)
        // The offset is given once: the section adds it to the background's own.
        PaintSkinItem(s, MakeCacheInfo(provider->MenuLineBmp, 0, 0), state, TRect(0, 0, w, h), offset, bmp.get(), m);
    const bool rtl = IsRightToLeft(item);
    int glyphArea = 0;
    TMenu* menu = item->GetParentMenu();
    TCustomImageList* images = menu ? menu->GetImages() : nullptr;
    if (images && item->GetImageIndex() >= 0) {
        const int iw = images->GetWidth(), ih = images->GetHeight();
        TacGlyphDrawData d;
        d.ImageList = images;
        d.ImageIndex = item->GetImageIndex();
        // Takes the images as square: a list 64 wide and 16 high counts as 4. A zero height and a
        // width below the height both give 1.
        d.ImageCount = std::max(1, ih > 0 ? iw / ih : 1);
        d.Enabled = enabled;
        d.Target = bmp.get();
        // A 32-bit class-library list draws only through a canvas.
        d.Canvas = bc;
        d.Rect = Bounds(rtl ? w - iw - 3 : 3, (h - ih) / 2, iw, ih);
        PaintGlyph(d);
        // The text gives up the image's width plus 3 pixels on each side, so an image of 16 takes
        // 22.
        glyphArea = iw + 6;
    } else if (item->HasBitmap()) {
        TBitmap* glyph = item->GetBitmap();
        const int x = rtl ? w - glyph->GetWidth() - 3 : 3;
        bc->Draw(enabled ? x : x, enabled ? 0 : 1, glyph);
        glyphArea = glyph->GetWidth() + 6;
    }
    InitItemFont(bc, item, false, false);
    TRect r(FMargin, 0, w - FMargin, h);
    if (rtl)
        r.right -= glyphArea;
    else
        r.left += glyphArea;
    // Moves the text so that its left edge lies 2 pixels after the glyph area, whatever the
    // margin. With width 80, margin 4 and a glyph area of 22, the rectangle 26..76 becomes 24..74.
    OffsetRect(&r, 2 - FMargin, 0);
    UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS | DT_NOCLIP | AlignmentFlags(FAlignment);
    if (rtl)
        format |= DT_RTLREADING;
    if (State & odNoAccel)
        format |= DT_HIDEPREFIX;
    // The text takes its colours from the MENULINE section, while the area behind it was painted
    // with MENUITEM.
    const int line = Section(m, L"MENULINE");
    bc->GetBrush()->SetStyle(bsClear);
    if (provider->BorderForm)
        DrawSkinTextOnBitmap32(bmp.get(), item->GetCaption(), true, r, format, line, state, m);
    else
        WriteSectionText(bc, item->GetCaption(), enabled, m, state, line, format, r);
    // Called on the composed picture before the fade, so a disabled item's custom painting is
    // dimmed too.
    if (OnDrawItem)
        OnDrawItem(item, bc, TRect(0, 0, w, h), State, smTopLine);
    // Blends towards the same part of the menu line that was copied in at the start; the rectangle
    // again names its last pixels, hence the - 1.
    if (!enabled)
        BlendRectUniform(bmp.get(), provider->MenuLineBmp, DisabledContentBlend, TPoint(0, 0),
                         TRect(offset.x, offset.y, offset.x + w - 1, offset.y + h - 1));
    CopyArea(ACanvas->GetHandle(), ARect.left, ARect.top, w, h, bc->GetHandle(), 0, 0);
}
