// The skinned form's image: rendered once into the skin state's cache
// (frame, title band, icon, title text, caption buttons, menu line, grip and
// the form's own OnPaint output) and copied out to the frame; single caption
// buttons are repainted in place from the saved background under them.
#include "sSkinProvider.h"
#include "sMDISupport.h"
#include "MDIForms.h"
#include "acTitleBar.h"
#include "sTitleButtons.h"
#include "sSkinProviderAnim.h"
#include "GdiHandles.h"
#include "ScopeExit.h"
#include "acLibraryGlobals.h"
#include "acntUtils.h"
#include "sAlphaGraph.h"
#include "sConst.h"
#include "sFormRegistry.h"
#include "sGraphUtilsRows.h"
#include "sSkinImage.h"
#include "sSkinManager.h"
#include "sSkinSection.h"
#include "sSkinText.h"
#include "sSystemMenu.h"
#include "sVclUtils.h"
#include "sGraphUtils.h"
#include "sWindowHelpers.h"
#include <algorithm>

namespace {

// Answers null for a null form or one whose window does not exist yet. HandleAllocated is asked
// first because GetHandle on a VCL control creates the window when there is none, and painting
// must not cause that.
HWND HandleOf(TCustomForm* Form)
{
    return Form && Form->HandleAllocated() ? Form->GetHandle() : nullptr;
}

bool IsMainForm(TCustomForm* Form)
{
    return Application && Application->GetMainForm() == Form;
}

// Clamps a wanted state to the states the section has, so that Props and the image states are
// indexed within range. State 1 stays 1 in a section of three states and becomes 0 in a section of
// one; a section with no states also gives 0.
int SectionState(const TsGeneralData& Section, int State)
{
    return std::max(0, std::min(State, static_cast<int>(Section.States) - 1));
}

// The window's icon for a caption of the given height.
HICON CaptionIconOf(HWND Wnd, int Height)
{
    // The lookup goes from the best fit to the most general: the size that suits the caption, the
    // window's small icon, its big icon, the application's icon, and last the system's default. An
    // icon got by WM_GETICON still belongs to the window, so the result must not be destroyed.
    HICON icon = reinterpret_cast<HICON>(SendMessageW(Wnd, WM_GETICON, Height > 16 ? ICON_BIG : ICON_SMALL2, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(SendMessageW(Wnd, WM_GETICON, ICON_SMALL, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(SendMessageW(Wnd, WM_GETICON, ICON_BIG, 0));
    TIcon* own = Height > 16 ? AppLargeIcon() : AppSmallIcon();
    if (!icon && own && !own->GetEmpty())
        icon = own->GetHandle();
    if (!icon)
        icon = SystemIcon(IDI_APPLICATION);
    return icon;
}

// The title icon's own picture in Place of the image: a picture of another
// format becomes 32-bit, opaque but for its fuchsia pixels; drawn by its
// alpha, stretched when Place has another size.
void PaintTitleGlyph(TBitmap* Cache, TBitmap* Glyph, const TRect& Place)
{
    const int gw = Glyph->GetWidth(), gh = Glyph->GetHeight();
    TOwned<TBitmap> converted;
    TBitmap* src = Glyph;
    if (Glyph->GetPixelFormat() != pf32bit) {
        converted.reset(MakeBitmap32(gw, gh));
        BitBlt(converted->GetCanvas()->GetHandle(), 0, 0, gw, gh, Glyph->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
        // GDI batches its calls. Without the flush the pixel loop below could read rows that the
        // BitBlt has not filled yet.
        GdiFlush();
        const TPixelRows rows = PixelRows32(converted.get());
        if (!rows)
            return;
        for (int y = 0; y < gh; ++y) {
            Cardinal* row = rows.Row(y);
            // BitBlt from a format without alpha leaves no usable alpha, so it is set here:
            // 0x00102030 becomes 0xFF102030, while a pixel of colour 0xFF00FF becomes 0, that is,
            // transparent and black. The fuchsia value reads the same in RGB and BGR order, so the
            // test does not depend on the byte order.
            for (int x = 0; x < gw; ++x)
                row[x] = (row[x] & 0xFFFFFF) == 0xFF00FF ? 0 : row[x] | 0xFF000000;
        }
        src = converted.get();
    }
    // A glyph of exactly the size of Place is blended pixel for pixel; another size takes the
    // stretching routine.
    if (Place.Width() != gw || Place.Height() != gh)
        DrawBitmap32OnCanvas(Cache->GetCanvas(), src, Place, false);
    else
        BlendRectByAlpha(Place, TRect(0, 0, gw, gh), Cache, false, TCacheInfo(), src);
}

} // namespace

// ---------------------------------------------------------------------------
// The MDI client's place in the image, inside the aligned controls that
// share the form with it, from the skin's own section for it.
void TsSkinProvider::PaintMDIArea(int W, int H, int TB, const TRect& S)
{
    TsSkinManager* manager = FCommonData->GetSkinManager();
    const Integer index = manager->GetSkinIndex(L"MDIAREA");
    if (!manager->IsValidSkinIndex(index))
        return;
    // Adds up the room taken by visible aligned controls on each side: two alTop controls of 30
    // and 20 pixels move the area down by 50. Hidden controls and other alignments take nothing
    // from it.
    int left = 0, top = 0, right = 0, bottom = 0;
    for (int i = 0; i < Form->ControlCount(); ++i) {
        const TControl* control = Form->Controls(i);
        if (!control->GetVisible())
            continue;
        switch (control->GetAlign()) {
        case alLeft: left += control->GetWidth(); break;
        case alRight: right += control->GetWidth(); break;
        case alTop: top += control->GetHeight(); break;
        case alBottom: bottom += control->GetHeight(); break;
        default: break;
        }
    }
    const int bw = BorderWidth(true);
    const int menu = MenuHeight();
    // TB already contains the top shadow margin, so S.top is not added again, whereas the other
    // three sides subtract or add their own margin. The extra 1 matches the additional pixel row
    // that PaintMenuLineBand paints below the menu lines.
    const TRect area(left + bw + S.left, top + MenuLines() * menu + TB + Form->GetBorderWidth() + (menu > 0 ? 1 : 0),
                     W - right - bw - S.right, H - bottom - bw - S.bottom);
    // A small form or wide aligned controls can leave no area at all; nothing is painted then.
    if (area.right > area.left && area.bottom > area.top)
        PaintSkinItemToDC(index, MakeCacheInfo(FCommonData->FCacheBmp), 0, area, TPoint(0, 0),
                          FCommonData->FCacheBmp->GetCanvas()->GetHandle(), manager);
}

// ---------------------------------------------------------------------------
void TsSkinProvider::PaintAll()
{
    // The same render with the result dropped, for callers that do not need to know whether the
    // parent's background was ready.
    RenderFormImage();
}

// Brings the cache bitmap up to date. False means one thing: the parent's background was not ready
// and the render has to be repeated. True also covers the early exits that painted nothing, so it
// does not prove that the image is new. The painting order matters, since later layers read and
// cover what earlier ones left in the same bitmap.
bool TsSkinProvider::RenderFormImage()
{
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    if (!Form || !manager || Form->ControlState.Contains(csCreating) || (FFormState & (0x80 | 0x200)) ||
        FCommonData->SkinIndex < 0 || !manager->IsValidSkinIndex(FCommonData->SkinIndex))
        return true;
    HWND wnd = HandleOf(Form);
    // Drops the cached metrics and menu line count and forces a full render. The flag is cleared
    // first because SetWindowPos can send messages to this window before it returns, and a render
    // started from one of them must not enter this block again.
    if (DoReinit) {
        DoReinit = false;
        SysCaptionHeight = -1;
        CacheSystemMetrics();
        FLinesCount = -1;
        MenuChanged = true;
        FCommonData->BGChanged = true;
        ResetSysCaptionHeights();
        if (wnd)
            SetWindowPos(wnd, nullptr, 0, 0, 0, 0, 0x737);
    }
    // S holds the shadow margins, and TB is the bottom of the title band in image coordinates.
    // With a border of 4, a caption of 26 and a top shadow of 10, TB is 40.
    const TRect S = ShadowSize();
    const int NB = GetNativeBorderWidth(wnd, BorderForm, false);
    const int CH = CaptionHeight(true);
    const int TB = NB + CH + S.top;
    // A minimised form other than the main form is reduced to its title strip, so its image is the
    // border and caption height plus 2 pixels instead of the form's height.
    const bool strip = wnd && IsIconic(wnd) && !IsMainForm(Form);
    int H = strip ? NB + CH + 2 : Form->GetHeight();
    // With a BorderForm the image is larger than the form: it also holds the extra title height,
    // the extra border and the shadow above and below. Code that copies from the image to the
    // form's window has to subtract these offsets, as RepaintCaptionButton does.
    if (BorderForm)
        H += BorderFormExtraTitleHeight(BorderForm) + BorderFormExtraBorderWidth(BorderForm, wnd) + S.top + S.bottom;
    const int W = CaptionWidth();
    if (!FCommonData->FCacheBmp)
        FCommonData->FCacheBmp = MakeBitmap32(W, H);
    else {
        // The bitmap is kept between renders and brought to the current size here, before the
        // BGChanged test, so this happens even when nothing is repainted.
        FCommonData->FCacheBmp->SetPixelFormat(pf32bit);
        FCommonData->FCacheBmp->SetSize(W, H);
    }
    TBitmap* cache = FCommonData->FCacheBmp;
    // A maximised child still being shown changes the menu line again: its
    // buttons are not in the parent's menu yet.
    if (MenuChanged && Form->GetFormStyle() == fsMDIForm) {
        TCustomForm* child = ActiveMDIChild(Form);
        if (child && child->HandleAllocated() && IsZoomed(child->GetHandle()) &&
            child->FormState().Contains(fsShowing)) {
            // Leaves with BGChanged and MenuChanged untouched, so a later call does the postponed
            // render. A form inside a parent keeps its FUpdating state here and at the other exits
            // of this kind.
            if (!Form->GetParent())
                FCommonData->FUpdating = false;
            return true;
        }
    }
    // An unchanged background means the cache is still valid. This test is what makes repeated
    // calls cheap; whoever wants a new image has to set BGChanged first.
    if (!FCommonData->BGChanged) {
        if (!Form->GetParent())
            FCommonData->FUpdating = false;
        return true;
    }

    CalcItems();
    TCacheInfo ci;
    if (TWinControl* parent = Form->GetParent()) {
        // Under the parent's background, as any child control: the form's
        // own answer would build this very cache again.
        TacBGRequest request;
        GetControlBGInfo(request, parent, false);
        if (request.BgKind == bgNotReady) {
            // BGChanged stays true on this path, so the next call starts the whole render again
            // once the parent can deliver its background.
            FCommonData->FUpdating = true;
            return false;
        }
        ci = BGInfoToCacheInfo(request);
    }
    // The form's own rectangle within the image, without the shadow margins. Frame, title and
    // corner images are placed relative to it.
    const TRect inner(S.left, S.top, W - S.right, H - S.bottom);
    const TsGeneralData& formSection = manager->gd[FCommonData->SkinIndex];
    const int formState = SectionState(formSection, FormActive ? 1 : 0);
    const bool mode1 = manager->CommonSkinData.ExDrawMode == 1 && BorderForm;
    // A form with a border, or one inside a parent outside mode 1, gets the complete control skin.
    // Otherwise the background alone is painted and the four corner images are added one by one.
    if (HasBorder() || (Form->GetParent() && !mode1)) {
        PaintControlSkin(FCommonData, ci, formState, inner, TPoint(Form->GetLeft(), Form->GetTop()), cache, true);
    } else {
        PaintSkinBackground(FCommonData->SkinIndex, ci, formState, inner, TPoint(0, 0), cache, manager);
        const TCacheInfo own = MakeCacheInfo(cache);
        // X and Y name a corner of the inner rectangle, and the image is laid inward from it. For
        // a right corner at 300 and an image 12 wide, x becomes 288. A skin without that image
        // leaves the corner as it is.
        auto corner = [&](Integer Image, int X, int Y, bool Right, bool Bottom) {
            if (!manager->IsValidImgIndex(Image))
                return;
            const TsMaskData& m = manager->ma[Image];
            const int x = Right ? X - m.Width : X, y = Bottom ? Y - m.Height : Y;
            DrawSkinImageAt(cache, TRect(x, y, x + m.Width, y + m.Height), 0, 1, m, own);
        };
        corner(formSection.ImgTL, inner.left, inner.top, false, false);
        corner(formSection.ImgTR, inner.right, inner.top, true, false);
        corner(formSection.ImgBL, inner.left, inner.bottom, false, true);
        corner(formSection.ImgBR, inner.right, inner.bottom, true, true);
    }
    const bool skinnedFrame = NonClientSkinned();
    // Kept as a lambda because the band is painted at one of two moments: before the menu line
    // normally, or after the shadow in mode 1. The two conditions on mode1 exclude each other, so
    // it runs at most once per render.
    auto paintTitleBand = [&] {
        if (manager->IsValidSkinIndex(FTitleSkinIndex)) {
            const int state = SectionState(manager->gd[FTitleSkinIndex], FormActive ? 1 : 0);
            // A minimised strip has no client area, so the title section fills its whole inner
            // height; otherwise it ends at TB.
            PaintSkinItem(FTitleSkinIndex, MakeCacheInfo(cache), state,
                          TRect(inner.left, inner.top, inner.right, strip ? inner.bottom : TB), TPoint(0, 0), cache,
                          manager);
        }
        // The form header is painted over the title section and reaches AdditionalHeight pixels
        // below TB, so that title and header look like one band.
        if (FFormHeader && FFormHeader->AdditionalHeight > 0 && manager->IsValidSkinIndex(FHeaderIndex))
            PaintSkinItem(FHeaderIndex, MakeCacheInfo(cache), FormActive ? 1 : 0,
                          TRect(inner.left, inner.top, inner.right, TB + FFormHeader->AdditionalHeight), TPoint(0, 0),
                          cache, manager);
        PaintTitleIcon();
        const Integer titleBar = manager->GetMaskIndex(FCommonData->SkinIndex, L"TITLEBAR");
        // The TITLEBAR image is aligned to the right edge and comes after the icon, so it covers
        // the icon where the two meet on a narrow form. It is left out when there are no system
        // buttons to lie on it.
        if (SysButtonsCount() > 0 && manager->IsValidImgIndex(titleBar))
            PaintSkinImage(cache, TRect(W - TitleBarMaskWidth(titleBar), 0, W, NB + CH), MakeCacheInfo(cache),
                           manager->ma[titleBar], formState, true);
    };
    if (!mode1 && CH > 0 && skinnedFrame)
        paintTitleBand();
    if (HasMainMenuLine() && MenuHeight() > 0 && skinnedFrame && manager->GetSkinnedPopups())
        PaintMenuLineBand();
    if (MDIForm && Form->GetFormStyle() == fsMDIForm)
        PaintMDIArea(W, H, TB, S);
    if (BorderForm) {
        // Has to follow the frame: the template's corners are copied over the keyed-out pixels of
        // the frame's rounded corners, which must already be in the image.
        PaintShadowAround(W, H);
        // In border mode 1 the extended border covers the whole image: the
        // title band goes over it.
        if (mode1 && CH > 0 && skinnedFrame)
            paintTitleBand();
    }
    PaintTitleText();
    const Integer grip = manager->ConstData.GripRightBottom;
    if (GripVisible() && manager->IsValidImgIndex(grip)) {
        const TPoint at = GripPosition(grip);
        const TsMaskData& m = manager->ma[grip];
        DrawSkinImageAt(cache, TRect(at.x, at.y, at.x + m.Width, at.y + m.Height), 0, 1, m, MakeCacheInfo(cache));
    }
    if (CH > 0 && skinnedFrame) {
        // The background is saved while the title and its text are finished but no button has been
        // painted. Saving after PaintCaptionButtons would store the buttons too, and each later
        // restore would bring back their old state.
        SaveButtonsBackground(W, true);
        PaintCaptionButtons(W);
    }
    // Both flags are cleared before the user's OnPaint runs. If the handler leads back into this
    // method without setting BGChanged, the call returns at the unchanged test instead of
    // rendering recursively.
    MenuChanged = false;
    FCommonData->BGChanged = false;
    if (Form->OnPaint) {
        if (wnd && IsIconic(wnd)) {
            // A minimised form skips its OnPaint, but the image counts as initialised. BGChanged
            // is set again so that the next call renders everything.
            FirstInitialized = true;
            // Painted in full once restored.
            FCommonData->BGChanged = true;
            FCommonData->FUpdating = false;
            return true;
        }
        // The form's own painting is user code: whatever it does, its canvas
        // gets its DC, origin and lock back.
        HDC dc = cache->GetCanvas()->GetHandle();
        POINT oldOrigin{};
        // Moves the origin so that the handler can draw in client coordinates: with offsets of 8
        // and 30, its point (0, 0) lands on pixel (8, 30) of the image. The two guards below are
        // undone in reverse order, the canvas first and then the origin.
        SetWindowOrgEx(dc, -OffsetX(), -OffsetY(), &oldOrigin);
        const TScopeExit restoreOrigin([&] { SetWindowOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr); });
        const TCanvasOnDC onCache(Form->GetCanvas(), dc);
        try {
            // An exception from the handler ends here, so the outer effects and the state flags
            // below are still completed and the image stays usable.
            Form->OnPaint(Form);
        } catch (...) {
        }
    }
    FCommonData->PaintOuterEffects(Form, TPoint(OffsetX(), OffsetY()));
    FirstInitialized = true;
    // Cleared a second time because the handler may have set it; otherwise its own changes would
    // request another render after each one.
    FCommonData->BGChanged = false;
    if (!Form->GetParent())
        FCommonData->FUpdating = false;
    return true;
}

// Paints the menu line into the image: section, child icon, items, child buttons, in that order.
// Needs a cache bitmap that already has its final size and background, as RenderFormImage
// provides.
void TsSkinProvider::PaintMenuLineBand()
{
    TsSkinManager* manager = FCommonData->GetSkinManager();
    TBitmap* cache = FCommonData->FCacheBmp;
    HWND wnd = HandleOf(Form);
    const TRect S = ShadowSize();
    const int W = cache->GetWidth();
    const int TB = GetNativeBorderWidth(wnd, BorderForm, false) + CaptionHeight(true) + S.top;
    const int lines = std::max(1, MenuLines());
    // The form's own section name comes first. An empty name or one the skin does not know gives a
    // negative index, and the skin's common menu line section is used instead.
    Integer section = FMenuLineSkin.empty() ? -1 : manager->GetSkinIndex(FMenuLineSkin);
    if (section < 0)
        section = manager->ConstData.Sections[ssMenuLine];
    if (manager->IsValidSkinIndex(section))
        PaintSkinItem(section, MakeCacheInfo(cache), SectionState(manager->gd[section], FormActive ? 1 : 0),
                      TRect(S.left, TB, W - S.right, TB + lines * MenuHeight() + 1), TPoint(0, 0), cache, manager);
    // MenuLineBmp receives the band before the icon, items and buttons are painted on it, so it
    // holds the bare background. Moving this copy further down would put their pictures into it.
    if (MenuLineBmp) {
        const int w = W - S.left - S.right, h = lines * MenuHeight() + 1;
        MenuLineBmp->SetPixelFormat(pf32bit);
        // Margins wider than the image would make the width negative, so both sizes are held at 0
        // or above.
        MenuLineBmp->SetSize(std::max(0, w), std::max(0, h));
        const TPoint origin = MenuLineOrigin();
        BitBlt(MenuLineBmp->GetCanvas()->GetHandle(), 0, 0, w, h, cache->GetCanvas()->GetHandle(), origin.x, origin.y,
               SRCCOPY);
    }
    PaintMDIChildIcon(this, GetWndBorderWidth(wnd, BorderForm, true) + S.left + 1, TB + 1, MenuHeight() - 2);
    PaintMenuLineItems();
    PaintMDIChildButtons(this);
}

// Works with one rectangle R: first the free space between the icon and the buttons, then narrowed
// to the text by the alignment. The caption is drawn in it, and the additional title follows from
// the caption's right edge.
void TsSkinProvider::PaintTitleText()
{
    TsSkinManager* manager = FCommonData->GetSkinManager();
    TBitmap* cache = FCommonData->FCacheBmp;
    HWND wnd = HandleOf(Form);
    const int CH = CaptionHeight(true);
    if (CH <= 0 || !NonClientSkinned() || !wnd)
        return;
    const TRect S = ShadowSize();
    const int W = cache->GetWidth();
    const int BW = GetWndBorderWidth(wnd, BorderForm, true);
    const int TB = GetNativeBorderWidth(wnd, BorderForm, false) + CH + S.top;
    const bool zoomed = IsZoomed(wnd);
    const bool rtl = (GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_RTLREADING) != 0;
    TAlignment align = FCaptionAlignment;
    // Right-to-left reading mirrors the alignment, so a left-aligned caption moves to the right
    // side. Centred text needs no change.
    if (rtl && align != taCenter)
        align = align == taLeftJustify ? taRightJustify : taLeftJustify;
    TRect R;
    TsTitleBar* bar = TitleBarOf(this);
    if (bar) {
        // Between the title bar's left and right items.
        R.left = bar->FBarRect.left + bar->FLeftWidth + 8;
        R.right = bar->FBarRect.right - bar->FRightWidth - 8;
    } else if (align == taCenter) {
        // Centred text is measured against almost the full image width, not against the gap
        // between icon and buttons, so that it sits in the middle of the form.
        R.left = BW + S.left;
        R.right = W - S.right;
    } else {
        R.left = BW + (IconVisible() ? TitleIconWidth() : 0) + manager->CommonSkinData.BILeftMargin + S.left +
                 (FCaptionSkinIndex >= 0 ? 2 : 0) + 4;
        R.right = W - CaptionButtonsWidth() - S.right - BW - 4;
    }
    // These vertical bounds serve the emptiness test below. Once the text is measured, top and
    // bottom are computed anew around the vertical centre.
    R.bottom = TB;
    R.top = zoomed ? (BorderForm ? S.top + 1 : 3) : S.top + 2;
    if (BorderForm) {
        const TsSkinDataValues& skin = manager->CommonSkinData;
        OffsetRect(&R, 0, skin.ExCenterOffs);
        if (zoomed && skin.ExMaxHeight != skin.ExTitleHeight)
            OffsetRect(&R, 0, (skin.ExTitleHeight - skin.ExMaxHeight) / 2);
    }
    // The title bar decides when there is one, then the additional title's setting; with neither
    // of them the caption is shown.
    const bool showCaption = bar ? bar->ShowCaption : !FAddedTitle || FAddedTitle->ShowMainCaption;
    if (R.right <= R.left || R.bottom <= R.top)
        return;

    TCanvas* canvas = cache->GetCanvas();
    TSize extra{0, 0};
    if (FAddedTitle && !FAddedTitle->Text.empty())
        GetTextSize(nullptr, FAddedTitle->Text, extra, FAddedTitle->Font->GetHandle());
    TSize main{0, 0};
    String text;
    if (showCaption) {
        // The caption font is made for each render and gone after it.
        const TFontHandle captionFont(CreateCaptionFont());
        // The handle is assigned before height, character set and name, because it replaces the
        // font's attributes and would undo those settings if it came later.
        if (captionFont)
            canvas->GetFont()->SetHandle(captionFont.Get());
        canvas->GetFont()->SetHeight(manager->ScaleInt(GetCaptionFontHeight(), manager->SysFontScale));
        canvas->GetFont()->SetCharset(UseDefaultCharset ? DEFAULT_CHARSET : Form->GetFont()->GetCharset());
        String name;
        TacFonts* fonts = manager->Fonts();
        if (fonts && fonts->GetMainMode() == fmFromSkin)
            name = manager->CommonSkinData.MainFont;
        else if (fonts && fonts->GetMainMode() == fmCustom)
            name = fonts->GetMainFont();
        // A name is set when the font manager takes the main font from the skin or from a custom
        // choice. In its other modes the caption font keeps its own face.
        if (!name.empty())
            canvas->GetFont()->SetName(name);
        text = Form->GetCaption();
        GetTextSize(canvas->GetHandle(), text, main, nullptr);
    } else {
        main = extra;
        extra = TSize{0, 0};
    }
    int textHeight = std::max(main.cy, extra.cy);
    if (manager->SysFontScale == 0 && manager->GetScale() > 0)
        ++textHeight;
    const int center = bar ? bar->FBarVCenter : VCenter;
    // Centres the text height on the bar's or the form's middle line: centre 20 and height 15 give
    // top 13 and bottom 28.
    R.top = center - textHeight / 2;
    R.bottom = R.top + textHeight;
    if (align == taRightJustify) {
        // Moves the left edge so that caption, additional title and a 4-pixel gap end at the right
        // edge. With R from 50 to 400, a caption of 100 and an addition of 40, left becomes 256.
        // Text too long for this keeps the original left edge and is cut with an ellipsis.
        const int left = R.right - main.cx - extra.cx - 4;
        if (left > R.left)
            R.left = left;
    } else if (align == taCenter) {
        // With R from 0 to 400, a caption of 100 and no addition, left becomes (400 - 104) / 2 =
        // 148 and right 248. The outer max keeps overlong text from starting before the free
        // space.
        R.left = std::max(R.left, R.left + (R.Width() - main.cx - extra.cx - 4) / 2);
        R.right = std::min(R.left + main.cx, R.right);
    }
    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
    if (rtl)
        flags |= DT_RTLREADING;
    if (showCaption && !text.empty()) {
        TRect T = R;
        // DT_CALCRECT draws nothing and sets T to the text's extent. The right edge is then
        // limited to R, so long text still gets its ellipsis, and top and bottom are taken back
        // from R because the measuring also changes the height.
        DrawTextWide(canvas->GetHandle(), text, T, flags | DT_CALCRECT);
        T.right = std::min(T.right, R.right);
        T.top = R.top;
        T.bottom = R.bottom;
        int section = FTitleSkinIndex;
        if (FCaptionSkinIndex >= 0 && manager->IsValidSkinIndex(FCaptionSkinIndex)) {
            InflateRect(&T, 4, 2);
            // The caption's own section is painted into the cache while it reads its background
            // from a copy. Reading from the bitmap being written could pick up pixels that this
            // same call has just painted.
            const TOwned<TBitmap> copy(MakeBitmap32(cache->GetWidth(), cache->GetHeight()));
            BitBlt(copy->GetCanvas()->GetHandle(), 0, 0, cache->GetWidth(), cache->GetHeight(), canvas->GetHandle(),
                   0, 0, SRCCOPY);
            PaintSkinItem(FCaptionSkinIndex, MakeCacheInfo(copy.get()),
                          SectionState(manager->gd[FCaptionSkinIndex], FormActive ? 1 : 0), T, TPoint(0, 0), cache,
                          manager);
            // Takes back the padding of 4 and 2 pixels that was added for the section's frame, so
            // the text stands where it would without one.
            InflateRect(&T, -4, -2);
            section = FCaptionSkinIndex;
        }
        if (manager->IsValidSkinIndex(section)) {
            const TsGeneralData& s = manager->gd[section];
            const int glowState = FormActive ? std::min(1, static_cast<int>(s.States) - 1) : 0;
            const TsGenState& st = s.Props[glowState];
            // The glow goes first, so that the text lies on top of it. Active and inactive looks
            // use separate glow objects; RedrawNonClientArea frees both when there is a
            // BorderForm.
            if (st.GlowSize != 0)
                DrawTextGlow(cache, text, T, FormActive ? FGlow1 : FGlow2, st.GlowColor, st.GlowSize, 15, flags);
            const int state = SectionState(s, FormActive ? 1 : 0);
            // Plain GDI text does not maintain the alpha bytes of a 32-bit bitmap, so with a
            // BorderForm the text goes through the routine made for such bitmaps.
            if (BorderForm)
                DrawSkinTextOnBitmap32(cache, text, true, T, flags, section, state, manager);
            else
                WriteSectionText(canvas, text, Form->GetEnabled(), manager, state, section, flags, T);
        }
        // From here on R belongs to the additional title, which begins 4 pixels after the end of
        // the caption.
        R.left = T.right;
    }
    if (extra.cx > 4 && manager->IsValidSkinIndex(FTitleSkinIndex) && FAddedTitle) {
        R.left += 4;
        R.right = R.left + extra.cx + 4;
        canvas->GetFont()->Assign(FAddedTitle->Font);
        TColor color = FAddedTitle->Font->GetColor();
        const TsGeneralData& title = manager->gd[FTitleSkinIndex];
        // clWindowText and clNone count as no colour of its own, so the title section's font
        // colour is used. A colour that was really chosen is kept on an active form and mixed with
        // the section's state 0 colour on an inactive one.
        if (color == clWindowText || color == clNone)
            color = title.Props[SectionState(title, 1)].FontColor.Color;
        else if (!FormActive)
            color = MixColors(title.Props[0].FontColor.Color, color, 127);
        canvas->GetFont()->SetColor(color);
        if (BorderForm)
            DrawTextOnBitmap32(cache, FAddedTitle->Text.c_str(), true, R, flags, color);
        else {
            SetBkMode(canvas->GetHandle(), TRANSPARENT);
            SetTextColor(canvas->GetHandle(), ColorToRGB(color));
            DrawTextWide(canvas->GetHandle(), FAddedTitle->Text, R, flags);
        }
    }
}

// ---------------------------------------------------------------------------
void TsSkinProvider::PaintCaptionButtons(int Width)
{
    if (!HasBorder())
        return;
    // The saved background comes back first. Button images with transparent parts would otherwise
    // be laid over the previous ones and show the old state through.
    RestoreButtonsBackground(Width);
    TsCustomSysMenu* menu = SysMenu();
    if (menu && SystemMenuAllowed()) {
        auto* sys = static_cast<TsSystemMenu*>(menu);
        // The close button is painted even when the menu does not show it, but then as disabled.
        // Maximise and minimise are left out altogether when they are not visible.
        PaintSysButton(ButtonClose, sys->VisibleClose() && sys->EnabledClose());
        if (menu->VisibleMax())
            PaintSysButton(ButtonMax, menu->EnabledMax());
        if (menu->VisibleMin())
            PaintSysButton(ButtonMin, menu->EnabledMin());
        if (Form->GetBorderIcons().Contains(biHelp))
            PaintSysButton(ButtonHelp, true);
    }
    if (TsTitleButtons* buttons = TitleButtonsOf(this))
        for (int i = 0; i < buttons->Count(); ++i)
            if (buttons->Items(i)->Visible) {
                // The hit code follows the index in the collection, and hidden buttons count too:
                // with items 0 and 2 visible the codes are 1000 and 1002. ButtonOfHitCode
                // subtracts 1000 again, so both must use the same base.
                buttons->Items(i)->Data.cpHitCode = 1000 + i;
                PaintUserButton(*buttons->Items(i));
            }
    PaintTitleBarItems(Width);
}

void TsSkinProvider::PaintUserButton(TsTitleButton& Button)
{
    TBitmap* cache = FCommonData ? FCommonData->FCacheBmp : nullptr;
    if (!cache || Button.Data.cpRect.IsEmpty())
        return;
    // Other glyph types get no button image and show their glyph alone.
    if (Button.Data.cpGlyphType == tgUser) {
        // The skin's title-button image, when the skin has one.
        TsSkinManager* manager = FCommonData->GetSkinManager();
        if (manager && manager->IsValidImgIndex(UserBtnIndex)) {
            const int state = std::max(0, static_cast<int>(Button.Data.cpState));
            // Dimming applies to a button at rest; a hot or pressed one is painted at full
            // strength.
            const bool dim = state == 0 && (!FormActive || !Button.Enabled || !Form->GetEnabled());
            DrawSkinImageAt(cache, Button.Data.cpRect, state, dim ? 0 : 1, manager->ma[UserBtnIndex],
                            MakeCacheInfo(cache));
        }
    }
    TBitmap* glyph = Button.Glyph;
    if (!glyph || glyph->GetEmpty() || glyph->GetWidth() <= 0 || glyph->GetHeight() <= 0)
        return;
    // Centred in the button: a 32-bit glyph blended by its alpha, another
    // transparent by its bottom-left colour.
    const TRect& r = Button.Data.cpRect;
    // Centred within the button: a glyph 16 wide in a button 20 wide starts 2 pixels from its left
    // edge. A larger glyph gets a negative offset and overlaps both sides.
    const int x = r.left + (UserButtonWidth(Button) - glyph->GetWidth()) / 2;
    const int y = r.top + (TitleButtonHeight() - glyph->GetHeight()) / 2;
    if (glyph->GetPixelFormat() == pf32bit) {
        BlendRectByAlpha(TRect(x, y, x + glyph->GetWidth(), y + glyph->GetHeight()),
                         TRect(0, 0, glyph->GetWidth(), glyph->GetHeight()), cache, false, TCacheInfo(), glyph);
        return;
    }
    HDC src = glyph->GetCanvas()->GetHandle();
    const COLORREF key = GetPixel(src, 0, glyph->GetHeight() - 1);
    TransparentBlt(cache->GetCanvas()->GetHandle(), x, y, glyph->GetWidth(), glyph->GetHeight(), src, 0, 0,
                      glyph->GetWidth(), glyph->GetHeight(), key);
}

void TsSkinProvider::PaintSysButton(TsCaptionButton& Button, bool Enabled)
{
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    TBitmap* cache = FCommonData ? FCommonData->FCacheBmp : nullptr;
    // cpGlyphType is checked against the table's size before it is used as an index. A type out of
    // range, a skin without the image or an empty rectangle means that nothing is painted.
    if (!manager || !cache || Button.cpGlyphType < 0 || Button.cpGlyphType >= TitleGlyphCount)
        return;
    const Integer image = manager->ConstData.TitleGlyphs[Button.cpGlyphType];
    if (!manager->IsValidImgIndex(image) || Button.cpRect.IsEmpty())
        return;
    // While cpTimer exists, the fading is shown elsewhere, so the image gets the resting state
    // whatever cpState says. Painting the hot state here as well would show it before the fade has
    // reached it.
    const bool fading = Button.cpTimer != nullptr;
    const int state = fading ? 0 : std::max(0, static_cast<int>(Button.cpState));
    const bool dim = (state == 0 || fading) && (!FormActive || !Enabled || !Form->GetEnabled());
    DrawSkinImageAt(cache, Button.cpRect, state, dim ? 0 : 1, manager->ma[image], MakeCacheInfo(cache));
}

// Paints the icon in two passes: the picture itself, then a repair of the alpha bytes, found by
// comparing the result with a copy saved beforehand.
void TsSkinProvider::PaintTitleIcon()
{
    TBitmap* cache = FCommonData ? FCommonData->FCacheBmp : nullptr;
    HWND wnd = HandleOf(Form);
    if (!cache || !wnd || !IconVisible() || FIconRect.IsEmpty())
        return;
    // Only the part of the icon inside the image.
    TRect area = FIconRect;
    // The limits matter for the pixel loop, which addresses rows and columns directly and would
    // leave the bitmap for an icon partly outside. The drawing calls below still get the full
    // FIconRect, so the icon is cut off and not squeezed.
    area.left = std::max<LONG>(area.left, 0);
    area.top = std::max<LONG>(area.top, 0);
    area.right = std::min<LONG>(area.right, cache->GetWidth());
    area.bottom = std::min<LONG>(area.bottom, cache->GetHeight());
    if (area.IsEmpty())
        return;
    const TOwned<TBitmap> saved(MakeBitmap32(area.Width(), area.Height()));
    BitBlt(saved->GetCanvas()->GetHandle(), 0, 0, area.Width(), area.Height(), cache->GetCanvas()->GetHandle(),
           area.left, area.top, SRCCOPY);
    const TsTitleIcon* titleIcon = TitleIconOf(this);
    TBitmap* glyph = titleIcon ? titleIcon->GetGlyph() : nullptr;
    // A glyph set on the title icon takes precedence over the window's icon; an empty one counts
    // as none.
    if (glyph && !glyph->GetEmpty() && glyph->GetWidth() > 0 && glyph->GetHeight() > 0)
        PaintTitleGlyph(cache, glyph, FIconRect);
    else
        DrawIconEx(cache->GetCanvas()->GetHandle(), FIconRect.left, FIconRect.top,
                   CaptionIconOf(wnd, FIconRect.Height()), FIconRect.Width(), FIconRect.Height(), 0, nullptr,
                   DI_NORMAL);
    // The loop below reads the bitmap's memory, so pending GDI output has to be written first.
    GdiFlush();
    // What the icon changed is opaque; the rest keeps the frame's alpha.
    const TPixelRows dst = PixelRows32(cache), src = PixelRows32(saved.get());
    if (!dst || !src)
        return;
    for (int y = 0; y < area.Height(); ++y) {
        Cardinal* d = dst.Row(area.top + y) + area.left;
        // Alpha is masked out of the comparison because drawing an icon can change that byte
        // without changing the colour. A pixel whose colour stays the same keeps the alpha it now
        // has.
        const Cardinal* s = src.Row(y);
        for (int x = 0; x < area.Width(); ++x)
            if ((d[x] & 0xFFFFFF) != (s[x] & 0xFFFFFF))
                d[x] |= 0xFF000000;
    }
}

void TsSkinProvider::PaintGripToDC(HDC DC)
{
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    TBitmap* cache = FCommonData ? FCommonData->FCacheBmp : nullptr;
    if (!manager || !cache)
        return;
    const Integer grip = manager->ConstData.GripRightBottom;
    if (!manager->IsValidImgIndex(grip))
        return;
    const TsMaskData& m = manager->ma[grip];
    const TPoint at = GripPosition(grip);
    // The grip is drawn on a copy of the image's background and then sent to the DC in one step.
    // The cache stays unchanged and no half-drawn state appears on the screen.
    const TOwned<TBitmap> bmp(MakeBitmap32(m.Width, m.Height));
    BitBlt(bmp->GetCanvas()->GetHandle(), 0, 0, m.Width, m.Height, cache->GetCanvas()->GetHandle(), at.x, at.y,
           SRCCOPY);
    DrawSkinImageAt(bmp.get(), TRect(0, 0, m.Width, m.Height), 0, 1, m, MakeCacheInfo(bmp.get()));
    BitBlt(DC, at.x, at.y, m.Width, m.Height, bmp->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
}

// ---------------------------------------------------------------------------
void TsSkinProvider::PaintNonClient(HDC DC)
{
    // Copies the frame out of the image, rendering it first when it is out of date. The inner part
    // is left alone, so the client area is not painted over.
    if (!Form || !FCommonData)
        return;
    HWND wnd = HandleOf(Form);
    if (FCommonData->BGChanged) {
        TsSkinManager* manager = FCommonData->GetSkinManager();
        const bool single = manager && manager->IsValidSkinIndex(FCommonData->SkinIndex) &&
                            IsSingleImageMask(manager->gd[FCommonData->SkinIndex].BorderIndex, manager);
        // Has to stand before PaintAll, which sets FirstInitialized: ControlsChanged becomes true
        // for the first render and false for later ones. CacheSizeChanged is likewise asked before
        // the render resizes the bitmap.
        if (MenuChanged || !FCommonData->FCacheBmp || single || CacheSizeChanged() || !HasBorder())
            ControlsChanged = !FirstInitialized;
        PaintAll();
        FCommonData->BGChanged = false;
        FCommonData->FUpdating = false;
    }
    TBitmap* cache = FCommonData->FCacheBmp;
    if (!cache || !wnd)
        return;
    const int W = cache->GetWidth(), imageHeight = cache->GetHeight();
    // WS_CAPTION consists of two bits, so both are compared; a plain non-zero test would also
    // accept a window that has just WS_BORDER. Without a caption the top strip is as high as the
    // border.
    int Y = (GetWindowLongW(wnd, GWL_STYLE) & WS_CAPTION) == WS_CAPTION ? HeaderHeight() : BorderHeight(true);
    const int BR = BorderWidth(true), BH = BorderHeight(true);
    if (Y == 0)
        Y = MenuLines() * MenuHeight();
    HDC src = cache->GetCanvas()->GetHandle();
    const int formHeight = Form->GetHeight();
    // Four strips: top over the full width, then left, bottom and right. With an image of 400 by
    // 300, a form of the same height, Y 30 and borders of 4, they cover rows 0 to 29, columns 0 to
    // 3, rows 296 to 299 and columns 396 to 399.
    BitBlt(DC, 0, 0, W, Y, src, 0, 0, SRCCOPY);
    BitBlt(DC, 0, Y, BR, imageHeight - Y, src, 0, Y, SRCCOPY);
    BitBlt(DC, BR, formHeight - BH, W - BR, BH, src, BR, formHeight - BH, SRCCOPY);
    BitBlt(DC, W - BR, Y, BR, imageHeight - Y, src, W - BR, Y, SRCCOPY);
}

void TsSkinProvider::RedrawNonClientArea()
{
    HWND wnd = HandleOf(Form);
    // Leaves during the form's animation, while the window is hidden or its handle is being
    // destroyed, and when the frame is not skinned.
    if (FInAnimation || !wnd || !IsWindowVisible(wnd) || !NonClientSkinned() ||
        Form->ControlState.Contains(csDestroyingHandle) || !FCommonData->Skinned(false))
        return;
    if (BorderForm) {
        // With a BorderForm the visible frame belongs to that window, so the update goes through
        // UpdateExBordersPos and not through this window's DC. The stored glows are dropped so
        // that they cannot outlive the text or skin they were made for.
        FreeAndNil(FGlow1);
        FreeAndNil(FGlow2);
        FCommonData->BGChanged = true;
        if (Form->GetMenu())
            SendMessageW(wnd, WM_NCPAINT, 0, 0);
        BorderForm->UpdateExBordersPos(true, 255);
        return;
    }
    // Makes PaintNonClient render a new image before it copies; without it the old one would be
    // shown again.
    FCommonData->BGChanged = true;
    const TWindowDC dc(wnd, true);
    PaintNonClient(dc.Get());
}

// Maps a hit code to the button's record: system buttons by the Windows codes, 101 to 103 for a
// maximised MDI child, 1000 to 1999 for user title buttons. The result points into this object or
// the collection, so it must not be freed or kept after the collection changes. Codes from 2000 up
// are title-bar items and give null.
TsCaptionButton* TsSkinProvider::ButtonOfHitCode(int HitCode)
{
    switch (HitCode) {
    case HTMINBUTTON:
        return &ButtonMin;
    case HTMAXBUTTON:
        return &ButtonMax;
    case HTCLOSE:
        return &ButtonClose;
    case HTHELP:
        return &ButtonHelp;
    case 101:
        return &MDIClose;
    case 102:
        return &MDIMax;
    case 103:
        return &MDIMin;
    default:
        // A user title button, while it is there.
        if (TsTitleButtons* buttons = TitleButtonsOf(this); buttons && HitCode >= 1000 && HitCode < 2000)
            if (TsTitleButton* button = buttons->Items(HitCode - 1000))
                return &button->Data;
        return nullptr;
    }
}

void TsSkinProvider::RepaintCaptionButton(int HitCode)
{
    if (HitCode >= 2000) {
        // Items fade in a window of their own; at rest the image shows them.
        TacTitleBarItem* item = TitleBarItemOfHitCode(this, HitCode);
        TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
        if (!item || !manager)
            return;
        // Ten steps with animation allowed, otherwise one. A pressed item also takes a single
        // step, so that the press shows at once.
        const int steps = std::max(1, manager->Effects()->AllowAnimation ? 10 : 0);
        StartTitleItemAnimation(item, item->GetState() == 2 ? 1 : steps, item->GetState() != 0,
                                BorderForm ? BorderForm->AForm : nullptr);
        // At rest or pressed, the item has to be part of the image, so the frame is rendered anew.
        // In the hot state the animation window shows it and the image can stay.
        if (item->GetState() != 1) {
            FCommonData->BGChanged = true;
            RedrawNonClientArea();
        }
        return;
    }
    TsCaptionButton* button = ButtonOfHitCode(HitCode);
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    TBitmap* cache = FCommonData ? FCommonData->FCacheBmp : nullptr;
    HWND wnd = HandleOf(Form);
    // User title buttons and title-bar items come with their own collections.
    TsTitleButton* user = nullptr;
    if (HitCode >= 1000 && HitCode < 2000)
        if (TsTitleButtons* buttons = TitleButtonsOf(this))
            user = buttons->Items(HitCode - 1000);
    // The buttons of a maximised MDI child come with the MDI support.
    if (!button || !manager || !cache || !wnd || button->cpState < 0 || (HitCode > 100 && !user))
        return;
    // Where glowing is on, a top-level form's buttons fade in a window of
    // their own over the button; the image keeps them at rest.
    if ((manager->Effects()->AllowGlowing || BorderForm) && FFormState == 0 && !Form->GetParent() &&
        Form->GetFormStyle() != fsMDIChild) {
        const int steps = std::max(1, manager->Effects()->AllowAnimation ? 10 : 0);
        StartCaptionBtnAnimation(*button, button->cpState == 2 ? 1 : steps, this, button->cpState != 0);
        return;
    }
    // On a narrow form a button can reach the icon; it is then not repainted, as restoring its
    // background would wipe out part of the icon.
    if (button->cpRect.left <= FIconRect.right || button->cpRect.IsEmpty())
        return;
    const int W = cache->GetWidth();
    // The button's background from the saved zone, only where both bitmaps reach.
    if (TempBmp && TempBmp->GetWidth() > 0) {
        // Column 0 of TempBmp corresponds to image column W - 1 - its width. With an image of 400
        // and a saved zone of 100, zoneLeft is 299, and a button at 340 is read from column 41.
        // SaveButtonsBackground has to keep to the same placement.
        const int zoneLeft = W - 1 - TempBmp->GetWidth();
        TRect r = button->cpRect;
        r.left = std::max<LONG>({r.left, 0, static_cast<LONG>(zoneLeft)});
        r.right = std::min<LONG>({r.right, static_cast<LONG>(W - 1), static_cast<LONG>(cache->GetWidth())});
        r.bottom = std::min<LONG>({r.bottom, static_cast<LONG>(TempBmp->GetHeight()),
                                   static_cast<LONG>(cache->GetHeight())});
        r.top = std::max<LONG>(r.top, 0);
        if (!r.IsEmpty())
            BitBlt(cache->GetCanvas()->GetHandle(), r.left, r.top, r.Width(), r.Height(),
                   TempBmp->GetCanvas()->GetHandle(), r.left - zoneLeft, r.top, SRCCOPY);
    }
    TsCustomSysMenu* menu = SysMenu();
    bool enabled = true;
    // The glyph type and later the state are changed just for this painting and put back
    // afterwards, because hit testing and the next repaint rely on the real values.
    const int savedGlyph = button->cpGlyphType;
    if (menu) {
        // On a maximised form this button restores, so it also counts as enabled when restoring is
        // allowed. The same holds for the minimise button of a minimised form.
        if (button == &ButtonMax)
            enabled = menu->EnabledMax() || (IsZoomed(wnd) && menu->EnabledRestore());
        else if (button == &ButtonMin)
            enabled = menu->EnabledMin() || IsIconic(wnd);
        else if (button == &ButtonClose)
            enabled = static_cast<TsSystemMenu*>(menu)->EnabledClose();
        // A minimised form with big buttons shows the restore glyph in place of minimise, and the
        // maximise button is judged by EnabledMax alone.
        if (IsIconic(wnd) && BigButtons) {
            if (button == &ButtonMin)
                button->cpGlyphType = tgNormal;
            else if (button == &ButtonMax) {
                button->cpGlyphType = tgMax;
                enabled = menu->EnabledMax();
            }
        }
    }
    const int savedState = button->cpState;
    // On an inactive form the button is painted at rest, even under the mouse.
    if (!FormActive)
        button->cpState = 0;
    if (user)
        PaintUserButton(*user);
    else
        PaintSysButton(*button, enabled);
    button->cpState = savedState;
    button->cpGlyphType = savedGlyph;
    const TRect r = button->cpRect;
    const TWindowDC dc(wnd, true);
    int dx = 0, dy = 0;
    // cpRect is in image coordinates, while the window DC starts at the form's own corner. With an
    // extra border of 4 and a left shadow of 10, dx is 14, so a button at column 340 of the image
    // goes to column 326 of the window.
    if (BorderForm) {
        const TRect S = ShadowSize();
        dx = BorderFormExtraBorderWidth(BorderForm, wnd) + S.left;
        dy = BorderFormExtraTitleHeight(BorderForm) + S.top;
    }
    BitBlt(dc.Get(), r.left - dx, r.top - dy, r.Width(), r.Height(), cache->GetCanvas()->GetHandle(), r.left, r.top,
           SRCCOPY);
}

// Moves the hot state from the old hit code to the new one: the old button or item is reset first,
// then CurrentHT changes, then the new one is lit. An unchanged code returns at once, so repeated
// mouse moves cause no repaint.
void TsSkinProvider::SetHotHT(int HitCode, bool Repaint)
{
    if (HitCode == CurrentHT || !NonClientSkinned())
        return;
    // A hint still waiting for the previous place is cancelled before anything else changes.
    FreeAndNil(FHintTimer);
    if (CurrentHT > 0) {
        if (TsCaptionButton* previous = ButtonOfHitCode(CurrentHT)) {
            // The state is set before the repaint, which reads it to choose the image and the
            // direction of the fade.
            previous->cpState = 0;
            if (TsTitleButtons* buttons = TitleButtonsOf(this); buttons && CurrentHT >= 1000 && CurrentHT < 2000)
                if (TsTitleButton* user = buttons->Items(CurrentHT - 1000))
                    FreeAndNil(user->HintWnd);
            if (Repaint)
                RepaintCaptionButton(CurrentHT);
        } else if (TacTitleBarItem* item = TitleBarItemOfHitCode(this, CurrentHT)) {
            item->SetState(0);
            HideTitleItemHint(item);
            SetCursor(SystemCursor(IDC_ARROW));
            // The leave event is user code and may end up changing CurrentHT, so the code to
            // repaint is noted beforehand.
            const int previousHT = CurrentHT;
            if (item->OnMouseLeave)
                item->OnMouseLeave(item);
            if (Repaint)
                RepaintCaptionButton(previousHT);
        }
    }
    CurrentHT = HitCode;
    // While a button is held down nothing else lights up, and codes below 1 mean no button.
    // CurrentHT is already updated by now, so the next call compares with the right place.
    if (biClicked || HitCode < 1)
        return;
    if (TsCaptionButton* button = ButtonOfHitCode(HitCode)) {
        button->cpState = 1;
        // A user button shows its hint beside the cursor.
        if (TsTitleButtons* buttons = TitleButtonsOf(this); buttons && HitCode >= 1000 && HitCode < 2000)
            if (TsTitleButton* user = buttons->Items(HitCode - 1000); user && !user->Hint.empty() && !user->HintWnd) {
                POINT cursor{};
                GetCursorPos(&cursor);
                user->HintWnd = ShowHintAt(user->Hint, TRect(cursor.x, cursor.y, cursor.x, cursor.y));
                if (AlphaHints && AlphaHints->Active())
                    user->HintWnd = nullptr;   // the alpha hints keep their own window
            }
        if (Repaint)
            RepaintCaptionButton(HitCode);
    } else if (TacTitleBarItem* item = TitleBarItemOfHitCode(this, HitCode)) {
        item->SetState(1);
        if (item->OnMouseEnter)
            item->OnMouseEnter(item);
        // The enter event may have removed it.
        item = TitleBarItemOfHitCode(this, HitCode);
        if (!item)
            return;
        if (item->Cursor != 0 && Screen)
            SetCursor(Screen->GetCursors(item->Cursor));
        ScheduleItemHint(item);
        if (Repaint)
            RepaintCaptionButton(HitCode);
    }
}

void TsSkinProvider::SetPressedHT(int HitCode)
{
    // The mouse may have gone down somewhere other than the last hot place; that one is put back
    // to rest and repainted, so two buttons never look active together.
    if (CurrentHT > 0 && CurrentHT != HitCode) {
        if (TsCaptionButton* previous = ButtonOfHitCode(CurrentHT)) {
            previous->cpState = 0;
            RepaintCaptionButton(CurrentHT);
        } else if (TacTitleBarItem* item = TitleBarItemOfHitCode(this, CurrentHT)) {
            item->SetState(0);
            RepaintCaptionButton(CurrentHT);
        }
    }
    CurrentHT = HitCode;
    if (TacTitleBarItem* item = TitleBarItemOfHitCode(this, HitCode)) {
        if (item->Style == bsTab) {
            // A tab is not held pressed.
            item->FDroppedDown = false;
            // A value below 1 means that nothing is hot. It also lets the next SetHotHT for this
            // same tab pass its equality test and light the tab again.
            CurrentHT = -1;
        } else if (item->Enabled)
            item->SetState(2);
        // Set for disabled items as well: they keep their state but still hold the mouse until the
        // click ends.
        biClicked = true;
        RepaintCaptionButton(HitCode);
        return;
    }
    TsCaptionButton* button = ButtonOfHitCode(HitCode);
    TsCustomSysMenu* menu = SysMenu();
    HWND wnd = HandleOf(Form);
    if (button && menu) {
        bool allowed = true;
        if (button == &ButtonMax || button == &MDIMax)
            allowed = menu->EnabledMax() || (button == &ButtonMax && wnd && IsZoomed(wnd) && menu->EnabledRestore());
        else if (button == &ButtonClose)
            allowed = static_cast<TsSystemMenu*>(menu)->EnabledClose();
        else if (HitCode >= 1000)
            allowed = TitleButtonsOf(this)->Items(HitCode - 1000)->Enabled;
        if (!allowed) {
            // A press on a disabled button is dropped: nothing is hot, biClicked stays as it was,
            // and the button is neither marked pressed nor repainted.
            CurrentHT = 0;
            return;
        }
        button->cpState = 2;
    }
    // From now on SetHotHT lights nothing new while this flag is set. The button's state has to be
    // set before the repaint that follows.
    biClicked = true;
    RepaintCaptionButton(HitCode);
}

// Lays the shadow template around an image of W by H and then cuts the frame's rounded corners
// free. The frame has to be in Cache already, since the second part replaces some of its pixels. S
// gives the shadow margins that separate the frame from the image's edge.
void PaintShadowByTemplate(TsSkinManager* Manager, TBitmap* Cache, TBitmap* Shadow, int W, int H,
                           const TRect& Fallback, const TRect& S, Integer FrameSection, Integer TitleSection)
{
    if (!Manager || !Cache || !Shadow || Shadow->GetWidth() <= 0 || Shadow->GetHeight() <= 0)
        return;
    TRect margins = Fallback;
    // The margins say how much of each side of the template keeps its size. The skin's own border
    // image supplies them when there is one; otherwise the caller's Fallback holds.
    if (Manager->IsValidImgIndex(Manager->ConstData.ExBorder)) {
        const TsMaskData& border = Manager->ma[Manager->ConstData.ExBorder];
        margins = TRect(border.WL, border.WT, border.WR, border.WB);
    }
    const TRect big(10000, 10000, 10000, 10000);
    PaintBitmapByMargins(Cache, Shadow, TRect(0, 0, W, H), TRect(0, 0, Shadow->GetWidth(), Shadow->GetHeight()),
                         margins, big, TRect(0, 0, 0, 0), false, false);
    // In mode 1 the extended border covers the whole image, so there are no frame corners below it
    // to cut free.
    if (Manager->CommonSkinData.ExDrawMode == 1)
        return;
    // The rounded corners of the frame: where its border images are keyed
    // transparent, the shadow shows instead of what lay below them.
    const TRect inner(S.left, S.top, W - S.right, H - S.bottom);
    const int tw = Shadow->GetWidth(), th = Shadow->GetHeight();
    // Corner selects the part of the border image: 13 top left, 14 top right, 16 bottom left, 17
    // bottom right. Its size comes from the image's own margins but is at most Limit, and a corner
    // without width or height is skipped.
    auto keyCorner = [&](Integer Image, int Limit, int Corner) {
        if (!Manager->IsValidImgIndex(Image))
            return;
        const TsMaskData& m = Manager->ma[Image];
        const bool right = Corner == 14 || Corner == 17, bottom = Corner == 16 || Corner == 17;
        const int w = std::min<int>(right ? m.WR : m.WL, Limit), h = std::min<int>(bottom ? m.WB : m.WT, Limit);
        if (w <= 0 || h <= 0)
            return;
        const int x = right ? inner.right - w : inner.left, y = bottom ? inner.bottom - h : inner.top;
        // The template's corners lie 1:1 on the image's corners.
        const TPoint src(right ? tw - (W - x) : x, bottom ? th - (H - y) : y);
        CopyPixelsByFuchsiaKey(Cache, Shadow, TRect(x, y, x + w, y + h), src, Image, Manager, Corner);
    };
    const Integer formBorder = Manager->IsValidSkinIndex(FrameSection) ? Manager->gd[FrameSection].BorderIndex : -1;
    Integer titleBorder = Manager->IsValidSkinIndex(TitleSection) ? Manager->gd[TitleSection].BorderIndex : -1;
    int titleLimit = 10000;
    // Without a border image of its own, the title borrows the frame's for the top corners,
    // limited to 8 pixels in each direction.
    if (!Manager->IsValidImgIndex(titleBorder)) {
        titleBorder = formBorder;
        titleLimit = 8;
    }
    // The title section covers the top of the frame, so the top corners follow its border and the
    // bottom ones the frame's.
    keyCorner(titleBorder, titleLimit, 13);
    keyCorner(titleBorder, titleLimit, 14);
    keyCorner(formBorder, 10000, 16);
    keyCorner(formBorder, 10000, 17);
}

void TsSkinProvider::PaintShadowAround(int W, int H)
{
    // The extended border's shadow around the image, from the skin's
    // template of the active or inactive look.
    TsSkinManager* manager = FCommonData->GetSkinManager();
    TBitmap* shadow = FormActive ? manager->ShdaTemplate() : manager->ShdiTemplate();
    // A skin without a template for this look leaves the image without a shadow.
    if (!shadow)
        return;
    // Fallback margins of half the template: one of 64 by 64 pixels is split into corners of 32,
    // so that its outer parts keep their size and the stretching happens along its middle.
    const TRect half(shadow->GetWidth() / 2, shadow->GetHeight() / 2, shadow->GetWidth() / 2,
                     shadow->GetHeight() / 2);
    PaintShadowByTemplate(manager, FCommonData->FCacheBmp, shadow, W, H, half, ShadowSize(), FCommonData->SkinIndex,
                          FTitleSkinIndex);
}
