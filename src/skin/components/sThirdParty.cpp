// Glyph painting for every image-list kind and for glyph bitmaps. A glyph
// is drawn from the list when its index is one of the list's images, else
// from the glyph bitmap; nothing is drawn when neither applies. Reads from a
// glyph bitmap stay inside it whatever the destination rectangle says.
#include "sThirdParty.h"
#include <algorithm>
#include "acAlphaImageList.h"
#include "acHandlerHooks.h"
#include "acToolBarHandlers.h"
#include "sGraphUtils.h"
#include "sGraphUtilsRows.h"
#include "ToolBar.h"
#include "sCommonData.h"
#include "sSkinManager.h"
#include "sSkinMenus.h"
#include "sVclUtils.h"
#include "sWindowHelpers.h"

// Callers describe a drawing in a TacGlyphDrawData; DrawToolButtonGlyph fills one for tool bars
// and PaintHandlerGlyph one for the window handlers. PaintGlyph settles the state number, then
// hands the request to the list painter, the 32-bit painter or the strip painter, which draw into
// a bitmap or onto a canvas. Other units reach these functions through hook pointers, so
// sThirdParty_Initialize has to run before they draw. Starts are counted, and the last
// sThirdParty_Finalize clears the hooks and frees the list of excluded form classes.
TStringList* ExcludedFormClasses = nullptr;

int GetImageListCount(TCustomImageList* List)
{
    if (!List)
        return 0;
    // Asked through its own type, so that TacImageList's own Count answers whatever the base class
    // would say.
    if (auto* acList = dynamic_cast<TacImageList*>(List))
        return acList->Count();
    return List->Count();
}

namespace {

// Width (or height) of image Index: the list's, a char list's image scaled.
int ImageExtent(TCustomImageList* List, int Index, bool Width)
{
    if (!List)
        return 0;
    if (auto* alpha = dynamic_cast<TsAlphaImageList*>(List))
        return Width ? alpha->GetWidth() : alpha->GetHeight();
    if (auto* chars = dynamic_cast<TsCharImageList*>(List)) {
        // Only a char list looks at Index. The default of -1 in GetImageWidth and GetImageHeight
        // arrives here unchanged.
        const TSize size = chars->GlyphSize(Index);
        return Width ? size.cx : size.cy;
    }
    return Width ? List->GetWidth() : List->GetHeight();
}

TsSkinManager* CurrentManager(const TacGlyphDrawData&)
{
    // The request does not influence the choice. The result can be null, so callers test it before
    // they read Options.
    return DefaultManager;
}

// Alpha bytes of a 32-bit bitmap, all zero.
bool AlphaIsEmpty(TBitmap* Bmp)
{
    // Without readable rows the answer is false, which makes NormaliseGlyph leave the pixel format
    // alone.
    const TPixelRows rows = PixelRows32(Bmp);
    if (!rows)
        return false;
    // The first pixel with any alpha ends the scan: 0x01000000 >> 24 is 1, while 0x00FFFFFF gives
    // 0 and the search goes on.
    for (int y = 0; y < rows.Height; ++y)
        for (int x = 0; x < rows.Width; ++x)
            if (rows.Row(y)[x] >> 24)
                return false;
    return true;
}

// A device-dependent, disabled or unchecked 32-bit glyph becomes a DIB; a
// 32-bit one without any alpha is taken as 24-bit. Its owner hears nothing.
void NormaliseGlyph(TBitmap* Glyph, bool Disabled, TsSkinManager* Manager)
{
    // Read before the handle type changes, so the alpha test below goes by the format the glyph
    // came with.
    const bool is32 = Glyph->GetPixelFormat() == pf32bit;
    // An enabled DIB leaves here unless it is 32-bit and empty alpha is to be checked; having no
    // manager counts as checking.
    if (Glyph->GetHandleType() != bmDDB && !Disabled && !(is32 && (!Manager || Manager->Options.CheckEmptyAlpha)))
        return;
    // Changing the handle type or the format fires OnChange, which would call the owner in the
    // middle of a paint. The handler is put back at the end.
    const TNotifyEvent onChange = std::move(Glyph->OnChange);
    Glyph->OnChange = nullptr;
    Glyph->SetHandleType(bmDIB);
    // Drawn by its alpha, such a glyph would be invisible. As pf24bit it goes to PaintStripGlyph
    // instead, and the change stays in the caller's bitmap for later paints.
    if (is32 && AlphaIsEmpty(Glyph))
        Glyph->SetPixelFormat(pf24bit);
    Glyph->OnChange = onChange;
}

// The key colour of a bitmap: its top-left pixel, in colour order.
TColor TopLeftKey(TBitmap* Bmp)
{
    // A pixel holds red above blue, a TColor blue above red: 0xFFFF8000 becomes 0x0080FF once the
    // mask has dropped the alpha byte.
    return static_cast<TColor>(SwapRedBlue(GetBitmap32Pixel(Bmp, 0, 0)) & 0xFFFFFFu);
}

Byte PercentWeight(int Percent)
{
    // Multiplying before dividing keeps the precision: 50 gives 12750 / 100 = 127. The clamp keeps
    // the result within a byte, so 150 gives 255.
    return static_cast<Byte>(std::clamp(Percent, 0, 100) * 255 / 100);
}

// A class-library list's image over the list's background (fuchsia for
// none) in a 32-bit bitmap, then onto Target without its key colour.
void PaintPlainListGlyph(const TacGlyphDrawData& Data, int State, bool Grayed)
{
    TCustomImageList* list = Data.ImageList;
    const int w = list->GetWidth(), h = list->GetHeight();
    if (w <= 0 || h <= 0)
        return;
    TOwned<TBitmap> tmp(MakeBitmap32(w, h));
    const TColor bk = list->GetBkColor() == clNone ? TColor(0xFF00FF) : list->GetBkColor();
    PaintSolidRect(tmp->GetCanvas()->GetHandle(), TRect(0, 0, w, h), bk);
    // Always drawn as enabled, because greying and blending are applied to the copy below.
    list->Draw(tmp->GetCanvas(), 0, 0, Data.ImageIndex, true);
    // The key is read back from the finished picture, not taken from bk, so the image has to leave
    // its top-left pixel to the background.
    const TColor key = TopLeftKey(tmp.get());
    const TRect whole(0, 0, w - 1, h - 1);
    if (Data.Enabled) {
        // Greying skips the key colour; otherwise the background would no longer match the key in
        // the copy that follows.
        if (Grayed && State == 0)
            MakeGrayscaleExceptKey(tmp.get(), key);
        // Blend counts for the normal state only; a hot or pressed image is copied at full
        // strength.
        if (State != 0 || Data.Blend < 1)
            CopyBitmapExceptKey(Data.Target, tmp.get(), Data.Rect.left, key, Data.Rect.top);
        else
            BlendRectExceptKey(Data.Target, Data.Rect.left, Data.Rect.top, 0xFF00FF, PercentWeight(Data.Blend),
                               whole, tmp.get());
        return;
    }
    if (Grayed)
        MakeGrayscaleExceptKey(tmp.get(), key);
    // The fixed weight of 127 equals PercentWeight(50), so Data.Blend plays no part for a disabled
    // glyph here.
    if (Data.Flags & gdfBlendDisabled)
        BlendRectExceptKey(Data.Target, Data.Rect.left, Data.Rect.top, 0xFF00FF, 127, whole, tmp.get());
    else
        CopyBitmapExceptKey(Data.Target, tmp.get(), Data.Rect.left, key, Data.Rect.top);
}

void PaintListGlyph(TacGlyphDrawData& Data, int State, int ListBlend, TColor Color)
{
    TCustomImageList* list = Data.ImageList;
    auto* chars = dynamic_cast<TsCharImageList*>(list);
    if (dynamic_cast<TsAlphaImageList*>(list) || chars) {
        const int state = State + Data.StateShift;
        if (Data.Target) {
            DrawImageListGlyph(list, Data.Target, Data.Rect.left, Data.Rect.top, Data.ImageIndex, Data.ImageCount,
                               state, Data.Reflected, ListBlend, Color);
        } else if (Data.Canvas) {
            // The list outlives this call, so it carries the canvas's font colour for this one
            // drawing only and is set back to clNone afterwards.
            if (chars)
                chars->ForeColor = ColorToSkinColor(Data.Canvas->GetFont()->GetColor(), DefaultManager);
            DrawImageListGlyphDC(list, Data.Canvas->GetHandle(), Data.Rect.left, Data.Rect.top, Data.ImageIndex,
                                 Data.ImageCount, state, Data.Reflected, ListBlend, Color);
            if (chars)
                chars->ForeColor = clNone;
        }
        return;
    }
    auto* imageList = dynamic_cast<TImageList*>(list);
    // A cd32Bit TImageList skips the key-colour path and is drawn through Canvas even when Target
    // is set, so its callers must supply Canvas.
    const bool list32 = imageList && imageList->GetColorDepth() == cd32Bit;
    if (Data.Target && !list32)
        PaintPlainListGlyph(Data, State, Data.Grayed);
    else if (Data.Canvas)
        // Drawn as it is: callers dim a disabled item's whole picture themselves.
        list->Draw(Data.Canvas, Data.Rect.left, Data.Rect.top, Data.ImageIndex, true);
}

// The state image of a 32-bit glyph, clipped to the glyph bitmap.
TRect StateSource(const TacGlyphDrawData& Data, int State)
{
    // The width of one state image comes from Rect, not from the glyph. With a 16-pixel Rect,
    // state 2 spans 32 to 48; a glyph 40 wide cuts that to 8 pixels, and one 32 wide leaves
    // nothing, so PaintGlyph32 returns.
    const int w = Data.Rect.Width();
    TRect src(State * w, 0, State * w + w, Data.Rect.Height());
    src.right = std::min<LONG>(src.right, Data.Glyph->GetWidth());
    src.bottom = std::min<LONG>(src.bottom, Data.Glyph->GetHeight());
    return src;
}

void PaintGlyph32(TacGlyphDrawData& Data, int State, TColor Color)
{
    const TRect src = StateSource(Data, State);
    if (src.IsEmpty())
        return;
    // The destination takes the size of the clipped source, so a short glyph is drawn smaller
    // rather than stretched.
    const TRect dst = Bounds(Data.Rect.left, Data.Rect.top, src.Width(), src.Height());
    const int percent = State == 0 ? Data.Blend : 0;
    if (Data.Target) {
        CopyRectWithAlpha(dst, src, Data.Target, false, percent, Color, false, TCacheInfo(), Data.Glyph);
        return;
    }
    if (!Data.Canvas)
        return;
    // Dimming and greying work on this copy, which leaves the caller's glyph unchanged for the
    // next paint.
    TOwned<TBitmap> tmp(MakeBitmap32(src.Width(), src.Height()));
    const TPixelRows from = PixelRows32(Data.Glyph), to = PixelRows32(tmp.get());
    if (!from || !to)
        return;
    // The copy is exactly as large as the clipped source, which keeps these reads inside the
    // glyph.
    for (int y = 0; y < to.Height; ++y)
        std::copy_n(from.Row(src.top + y) + src.left, to.Width, to.Row(y));
    int alphaPercent = Data.Blend;
    if (!Data.Enabled && (Data.Flags & gdfBlendDisabled))
        alphaPercent = std::max(alphaPercent, 50);
    // Under StdGlyphsOrder a disabled glyph with an image of its own arrives as state 1 and is not
    // dimmed; one with a single image is clamped to state 0 and is.
    if (State == 0 && alphaPercent != 0) {
        // The percent says how much of the glyph goes: its alpha keeps the rest.
        const int keep = 100 - std::clamp(alphaPercent, 0, 100);
        for (int y = 0; y < to.Height; ++y)
            for (int x = 0; x < to.Width; ++x) {
                Cardinal& p = to.Row(y)[x];
                // Only the alpha byte changes: with 50 percent, an alpha of 200 becomes 200 * 50 /
                // 100 = 100.
                p = (p & 0xFFFFFFu) | (((p >> 24) * keep / 100) << 24);
            }
    }
    if ((!Data.Enabled && (Data.Flags & gdfGrayDisabled)) || (Data.Grayed && State == 0))
        MakeGrayscale(tmp.get());
    DrawBitmap32OnCanvas(Data.Canvas, tmp.get(), dst, Data.Reflected);
}

void PaintStripGlyph(TacGlyphDrawData& Data, int State, int ImageCount)
{
    int blend = Data.Blend;
    if (!Data.Enabled && (Data.Flags & gdfBlendDisabled))
        blend = std::max(blend, 50);
    const bool gray = (!Data.Enabled && (Data.Flags & gdfGrayDisabled)) || (Data.Grayed && State == 0);
    // Owns the grey copy until the function returns; glyph merely points at it, so the copy must
    // outlive the drawing calls below.
    TOwned<TBitmap> grayCopy;
    TBitmap* glyph = Data.Glyph;
    if (gray) {
        grayCopy.reset(MakeBitmap32(glyph->GetWidth(), glyph->GetHeight()));
        // The blit also converts a glyph of another depth to the 32 bits that the greying reads.
        BitBlt(grayCopy->GetCanvas()->GetHandle(), 0, 0, glyph->GetWidth(), glyph->GetHeight(),
               glyph->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
        // The key here is the bottom-left pixel, unlike TopLeftKey, and it is read before the
        // greying starts.
        MakeGrayscaleExceptKey(grayCopy.get(), TColor(SwapRedBlue(GetBitmap32Pixel(grayCopy.get(), 0,
                                                                                   glyph->GetHeight() - 1)) &
                                                      0xFFFFFFu));
        glyph = grayCopy.get();
    }
    const bool stateImages = ImageCount > 1;
    if (Data.Target) {
        DrawMultiStateGlyph(glyph, Data.Target, Data.Rect, Data.Reflected, 0, blend, State, stateImages,
                            ImageCount);
        return;
    }
    if (!Data.Canvas || Data.Rect.IsEmpty())
        return;
    const TRect& r = Data.Rect;
    TOwned<TBitmap> area(MakeBitmap32(r.Width(), r.Height()));
    HDC canvasDC = Data.Canvas->GetHandle();
    // The canvas's present content goes in first. The whole area is copied back afterwards, so
    // parts the glyph does not cover would otherwise overwrite the canvas.
    BitBlt(area->GetCanvas()->GetHandle(), 0, 0, r.Width(), r.Height(), canvasDC, r.left, r.top, SRCCOPY);
    DrawMultiStateGlyph(glyph, area.get(), TRect(0, 0, r.Width(), r.Height()), Data.Reflected, 0, blend, State,
                        stateImages, ImageCount);
    BitBlt(canvasDC, r.left, r.top, r.Width(), r.Height(), area->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
}

} // namespace

int GetImageWidth(TCustomImageList* List, int Index)
{
    return ImageExtent(List, Index, true);
}

int GetImageHeight(TCustomImageList* List, int Index)
{
    return ImageExtent(List, Index, false);
}

void PaintGlyph(TacGlyphDrawData& Data)
{
    // A count below one is one image; a negative state the normal one.
    const int imageCount = std::max(1, Data.ImageCount);
    int state = std::max(0, Data.State);
    TsSkinManager* manager = CurrentManager(Data);
    const TColor color = Data.Grayed ? ColorToSkinColor(Data.FontColor, manager) : clNone;
    // In this order image 0 is normal, 1 disabled and 2 pressed. With three images hot therefore
    // falls back to 0, a disabled normal glyph takes 1 and pressed keeps 2; with fewer than three,
    // pressed falls back to 0 too.
    if (manager && manager->Options.StdGlyphsOrder) {
        if (state != 0) {
            if (state == 1 || imageCount < 3)
                state = 0;
        } else if (!Data.Enabled)
            state = 1;
    }
    // A disabled glyph with gdfBlendDisabled gets at least 50: a Blend of 20 becomes 50, one of 70
    // stays. The value is used only by the alpha and char lists.
    const int listBlend = std::max(state == 0 ? Data.Blend : 0,
                                   !Data.Enabled && (Data.Flags & gdfBlendDisabled) ? 50 : 0);

    // An index outside the list is no error; it falls through to the glyph bitmap.
    if (Data.ImageList && Data.ImageIndex >= 0 && Data.ImageIndex < GetImageListCount(Data.ImageList)) {
        PaintListGlyph(Data, state, listBlend, color);
        return;
    }
    if (!Data.Glyph || Data.Glyph->GetEmpty() || Data.Glyph->GetWidth() <= 0 || Data.Glyph->GetHeight() <= 0)
        return;
    NormaliseGlyph(Data.Glyph, !Data.Enabled, manager);
    // Tested after NormaliseGlyph, which may have turned the glyph into pf24bit. The 32-bit
    // painter gets a clamped state, so state 2 of two images draws image 1; the strip painter gets
    // the state as it is, with the count.
    if (Data.Glyph->GetPixelFormat() == pf32bit)
        PaintGlyph32(Data, std::min(state, imageCount - 1), color);
    else
        PaintStripGlyph(Data, state, imageCount);
}

// ---------------------------------------------------------------------------

void DrawToolButtonGlyph(TToolBar* ToolBar, TToolButton* Button, UINT State, TBitmap* Bmp, int, int)
{
    if (!ToolBar || !Button || !Bmp)
        return;
    // The order decides when several bits are set: pressed wins over hot, and hot over checked,
    // which looks like pressed.
    const int state = (State & CDIS_SELECTED) ? 2 : (State & CDIS_HOT) ? 1 : (State & CDIS_CHECKED) ? 2 : 0;
    // Without skin data the manager stays null and the section -1, and the image is still drawn,
    // ungreyed.
    auto* data = reinterpret_cast<TsCommonData*>(SendControlCommand(ToolBar, SKC_QUERY_SKIN_DATA, 0));
    TsSkinManager* manager = nullptr;
    int section = -1;
    bool grayed = false;
    if (data && data->Skinned()) {
        manager = data->GetSkinManager();
        grayed = state == 0 && manager->Effects()->GetBoolProp(1);
        section = manager->GetSkinIndex(L"TOOLBUTTON");
        // A see-through bar shows its parent: the button takes the colours
        // that apply there.
        if (state == 0 && ToolBar->GetParent() && manager->IsValidSkinIndex(data->SkinIndex) &&
            manager->gd[static_cast<size_t>(data->SkinIndex)].Props[0].Transparency >= 100)
            section = ResolveParentSkinIndex(ToolBar, section, manager, 0);
    }

    // The disabled list goes before the hot one, and the normal list serves when the wanted one is
    // not assigned.
    TCustomImageList* list = ToolBar->GetImages();
    if ((State & CDIS_DISABLED) && ToolBar->GetDisabledImages())
        list = ToolBar->GetDisabledImages();
    else if ((State & CDIS_HOT) && ToolBar->GetHotImages())
        list = ToolBar->GetHotImages();
    if (!list)
        return;

    const int iw = list->GetWidth(), ih = list->GetHeight();
    TRect r;
    if (ToolBar->GetList()) {
        r.left = 5;
        r.top = (Button->GetHeight() - ih) / 2;
    } else {
        int captionHeight = 0;
        if (ToolBar->GetShowCaptions()) {
            TCanvas* c = Bmp->GetCanvas();
            c->GetFont()->Assign(ToolBar->GetFont());
            captionHeight = c->TextHeight(L"A") + 3;
        }
        // A drop-down button moves its image 8 pixels left of centre. At 38 wide with a 16-pixel
        // image that gives 11 - 8 + 1 = 4.
        r.left = (Button->GetWidth() - iw) / 2 - (Button->GetStyle() == tbsDropDown ? 8 : 0) + 1;
        r.top = (Button->GetHeight() - ih - captionHeight) / 2;
    }
    r.right = r.left + iw;
    r.bottom = r.top + ih;

    TacGlyphDrawData d;
    d.ImageCount = 1;
    d.ImageIndex = Button->GetImageIndex();
    d.State = state;
    d.Enabled = ToolBar->GetEnabled();
    d.Blend = 0;
    // For alpha and char lists a pressed button passes 2 + 1 = 3. Under StdGlyphsOrder PaintGlyph
    // first lowers the 2 to 0, as there is one image, and the shift leaves 1.
    d.StateShift = state == 2 ? 1 : 0;
    d.Grayed = grayed;
    if (grayed) {
        d.Flags = gdfGrayDisabled;
        // The manager is not null here, since grayed is set only where a skinned bar supplied one.
        d.FontColor = manager->IsValidSkinIndex(section) ? manager->gd[static_cast<size_t>(section)].Props[0].Color
                                                         : clNone;
    }
    d.Target = Bmp;
    // Set besides Target because PaintListGlyph draws a cd32Bit TImageList through Canvas alone.
    d.Canvas = Bmp->GetCanvas();
    d.ImageList = list;
    d.SkinManager = manager;
    d.CallerValue = section;
    if (dynamic_cast<TsCharImageList*>(list)) {
        const TColor font = GetSkinFontColor(ToolBar, section, manager, data, state);
        Bmp->GetCanvas()->GetFont()->SetColor(font);
        d.Canvas->GetFont()->SetColor(font);
    }
    d.Rect = r;
    if (state == 2 && ContentShiftsOnClick(section, manager))
        OffsetRect(&d.Rect, 1, 1);
    PaintGlyph(d);
}

// ---------------------------------------------------------------------------

bool IsExcludedFormClass(const String& ClassName)
{
    // Before the first start and after the last finish the list is null, and no class counts as
    // excluded.
    return ExcludedFormClasses && ExcludedFormClasses->IndexOf(ClassName) >= 0;
}

namespace {
int thirdPartyStarts = 0;
}

namespace {

// The window handlers' button glyphs go through the one glyph painter.
void PaintHandlerGlyph(const TacButtonGlyph& Glyph)
{
    // PaintListGlyph takes a char list's colour from the canvas's font when there is no Target, so
    // it has to be set before painting.
    if (Glyph.CharFontColor != clNone && Glyph.Canvas && dynamic_cast<TsCharImageList*>(Glyph.ImageList))
        Glyph.Canvas->GetFont()->SetColor(Glyph.CharFontColor);
    // Blend, Flags and Reflected keep their defaults, so glyphs from the window handlers are not
    // dimmed for being disabled.
    TacGlyphDrawData data;
    data.Glyph = Glyph.Glyph;
    data.ImageList = Glyph.ImageList;
    data.ImageIndex = Glyph.ImageIndex;
    data.ImageCount = Glyph.ImageCount;
    data.Rect = Glyph.Rect;
    data.Target = Glyph.Target;
    data.Canvas = Glyph.Canvas;
    data.Enabled = Glyph.Enabled;
    data.StateShift = Glyph.StateShift;
    data.State = Glyph.State;
    data.Grayed = Glyph.Grayed;
    data.FontColor = Glyph.FontColor;
    PaintGlyph(data);
}

// The popup-menu window handler's view of the skinned menus' records.
bool PopupMenuRecord(TsSkinManager* Manager, HWND Wnd, TBitmap*& Bmp)
{
    // Cleared first, so a false result never leaves the caller with an old pointer.
    Bmp = nullptr;
    TsSkinableMenus* menus = SkinableMenusOf(Manager ? Manager : DefaultManager);
    PacMenuInfo info = menus ? menus->GetMenuInfo(nullptr, 0, 0, nullptr, Wnd) : nullptr;
    if (!info)
        return false;
    // The record keeps ownership, and the pointer may be null even though the result is true.
    Bmp = info->Bmp.get();
    return true;
}

} // namespace

void sThirdParty_Initialize()
{
    PaintButtonGlyphProc = PaintHandlerGlyph;
    ImageListCountProc = GetImageListCount;
    DrawToolButtonGlyphProc = DrawToolButtonGlyph;
    MenuWndServices.MenuRecord = PopupMenuRecord;
    MenuWndServices.ResetMenuInfoCache = ResetMenuInfoCache;
    MenuWndServices.SkinnedMenuMeasured = &SkinnedMenuMeasured;
    // The first call sees 0 and builds the list; a later one sees 1 or more and stops, so the list
    // is not created twice.
    if (thirdPartyStarts++ > 0)
        return;
    auto* list = new TStringList();
    list->SetCaseSensitive(true);
    // Case sensitivity and sorting are set before the names go in, so they are inserted in the
    // same order that IndexOf searches by.
    list->SetSorted(true);
    for (const wchar_t* name : {L"TApplication", L"TfcPopup", L"TcxComboBoxPopupWindow", L"TcxCustomPopupWindow",
                                L"TdxPopupEditForm", L"TcxDateEditPopupWindow", L"TcxGridFilterPopup"})
        list->Add(name);
    ExcludedFormClasses = list;
}

void sThirdParty_Finalize()
{
    // A finish without a start is ignored. After two starts the first finish lowers the count to 1
    // and stops; the second reaches 0 and cleans up.
    if (thirdPartyStarts == 0 || --thirdPartyStarts > 0)
        return;
    FreeAndNil(ExcludedFormClasses);
    PaintButtonGlyphProc = nullptr;
    ImageListCountProc = nullptr;
    DrawToolButtonGlyphProc = nullptr;
    MenuWndServices = TacMenuWndServices();
}
