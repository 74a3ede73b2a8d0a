// Border widths and caption heights of skinned frames, the geometry that
// relates a provider's form image to its client area, and the window region
// that cuts the skin's transparent corners out of a form.
#include "sSkinProvider.h"
#include "GdiHandles.h"
#include "Menus.h"
#include "sBorderWindow.h"
#include "sConst.h"
#include "sGraphUtils.h"
#include "sSkinManager.h"
#include "sSkinProviderFrame.h"
#include "sSkinSection.h"
#include "sVclUtils.h"
#include <algorithm>

namespace {

// Caption heights as GetSysCaptionHeight first saw them, 0 meaning not taken yet. They stay fixed
// when the system metrics change, until ResetSysCaptionHeights clears them.
int normalCaptionHeight = 0;
int toolCaptionHeight = 0;

bool IsToolWindow(const TCustomForm* Form)
{
    return Form && (Form->GetBorderStyle() == bsToolWindow || Form->GetBorderStyle() == bsSizeToolWin);
}

// A missing window has style 0, so tests for a style bit fail without a separate null check.
LONG StyleOf(HWND W)
{
    return W ? GetWindowLongW(W, GWL_STYLE) : 0;
}

bool FormMinimized(TCustomForm* Form)
{
    return Form && Form->HandleAllocated() && IsIconic(Form->GetHandle());
}

bool FormMaximized(TCustomForm* Form)
{
    return Form && Form->HandleAllocated() && IsZoomed(Form->GetHandle());
}

// The system caption height of a form as the caption measures take it.
int SystemCaptionHeight(TCustomForm* Form)
{
    // The metrics are brought up first because the Sys values read next come from them. Unlike
    // GetSysCaptionHeight this keeps no copy of its own, and a minimised tool window is measured
    // with the normal caption.
    CacheSystemMetrics();
    return IsToolWindow(Form) && !FormMinimized(Form) ? SysSmallCaptionHeight : SysCaptionHeight;
}

HWND HandleOf(TCustomForm* Form)
{
    return Form && Form->HandleAllocated() ? Form->GetHandle() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
int GetWndBorderWidth(HWND W, TacBorderForm* BF, bool AllowExtended)
{
    // An extended width of the border form wins over all the rules below; 0 means it has none and
    // the window style decides.
    if (AllowExtended)
        if (const int extended = BorderFormSkinBorderWidth(BF))
            return extended;
    CacheSystemMetrics();
    const LONG style = StyleOf(W);
    TsSkinManager* manager = BF ? BF->SkinManager() : nullptr;
    // Tested before WS_BORDER because a sizeable window usually carries both bits, and the sizing
    // frame has to win.
    if (style & WS_THICKFRAME) {
        // With a manager the window itself is asked, and the system width travels along in the
        // message. The answer is used as it comes.
        if (manager)
            return static_cast<int>(SendWndMessage(W, SkinCommandMessage, SkinCommandWParam(SKC_QUERY_FRAME_WIDTH),
                                                   SysFrameWidth));
        return SysFrameWidth + (WinVersion > 7 && BF ? 4 : 0);
    }
    // WS_CAPTION includes this bit, so a captioned form of fixed size gets its width here.
    if (style & WS_BORDER) {
        if (manager && manager->CommonSkinData.ExDrawMode != 1)
            return static_cast<int>(SendWndMessage(W, SkinCommandMessage, SkinCommandWParam(SKC_QUERY_FRAME_WIDTH),
                                                   SysDlgFrameWidth));
        return SysDlgFrameWidth;
    }
    return 0;
}

// Frame width that Windows itself draws. A border form replaces that frame, so the result is 0.
// Otherwise null is passed on, which rules out both the extended width and the question to the
// window, leaving plain system widths.
int GetNativeBorderWidth(HWND W, TacBorderForm* BF, bool AllowExtended)
{
    return BF ? 0 : GetWndBorderWidth(W, nullptr, AllowExtended);
}

// Takes the height from the system metrics on first use and repeats it afterwards, separately for
// tool windows and others.
int GetSysCaptionHeight(TCustomForm* Form)
{
    CacheSystemMetrics();
    if (IsToolWindow(Form) && !FormMinimized(Form)) {
        if (toolCaptionHeight == 0)
            toolCaptionHeight = SysSmallCaptionHeight;
        return toolCaptionHeight;
    }
    if (normalCaptionHeight == 0)
        normalCaptionHeight = SysCaptionHeight;
    return normalCaptionHeight;
}

void ResetSysCaptionHeights()
{
    normalCaptionHeight = 0;
    toolCaptionHeight = 0;
}

int WindowRectWidth(HWND W)
{
    // The rectangle starts as zeros, so a failed call yields a width of 0 instead of stray values.
    RECT r{};
    GetWindowRect(W, &r);
    return r.right - r.left;
}

int WindowRectHeight(HWND W)
{
    RECT r{};
    GetWindowRect(W, &r);
    return r.bottom - r.top;
}

int ClientRectWidth(HWND W)
{
    RECT r{};
    GetClientRect(W, &r);
    return r.right - r.left;
}

int ClientRectHeight(HWND W)
{
    RECT r{};
    GetClientRect(W, &r);
    return r.bottom - r.top;
}

int BorderFormSkinTitleHeight(TacBorderForm* BF)
{
    return BF ? BF->SkinTitleHeight() : 0;
}

int BorderFormSkinBorderWidth(TacBorderForm* BF)
{
    return BF ? BF->SkinBorderWidth() : 0;
}

int BorderFormExtraTitleHeight(TacBorderForm* BF)
{
    return BF ? BF->ExtraTitleHeight() : 0;
}

// How much wider the skinned border is than the ordinary one, per side. If the border form reports
// no extended width, both calls give the same value and the result is 0.
int BorderFormExtraBorderWidth(TacBorderForm* BF, HWND Owner)
{
    return BF ? GetWndBorderWidth(Owner, BF, true) - GetWndBorderWidth(Owner, BF, false) : 0;
}

bool IsSingleImageMask(Integer ImageIndex, TsSkinManager* Manager)
{
    // An index that leads to no image counts as a single image, so callers need not check it
    // beforehand.
    return ImageIndex < 0 || !Manager || !Manager->IsValidImgIndex(ImageIndex) ||
           Manager->ma[ImageIndex].ImageCount == 1;
}

// Picks the icon side for a caption height: 30 gives 16, 48 and 64 give 24, and 65 gives 32.
int DefaultIconSize(int Height)
{
    if (Height >= -100 && Height < 48)
        return 16;
    if (Height >= 48 && Height <= 64)
        return 24;
    return 32;
}

// The distance to take off Value so that it lands on Edge, with both ends of the range included.
// For edge 100 and distance 10, 105 gives 5 and 110 gives 10, while 111 gives 0 and stays where it
// is.
int SnapOffset(int Value, int Edge, int Distance)
{
    return Value >= Edge - Distance && Value <= Edge + Distance ? Value - Edge : 0;
}

// ---------------------------------------------------------------------------
int TsSkinProvider::BorderWidth(bool CheckSkin)
{
    return GetWndBorderWidth(HandleOf(Form), BorderForm, CheckSkin) + (Form ? Form->GetBorderWidth() : 0);
}

// Differs from BorderWidth in using the native frame: with a border form only the form's own
// BorderWidth remains.
int TsSkinProvider::BorderHeight(bool CheckSkin)
{
    return GetNativeBorderWidth(HandleOf(Form), BorderForm, CheckSkin) + (Form ? Form->GetBorderWidth() : 0);
}

int TsSkinProvider::CaptionHeight(bool CheckSkin)
{
    if (!Form)
        return 0;
    // A minimised form is given a caption even if its style has none; other forms need both a
    // border and WS_CAPTION.
    if (!FormMinimized(Form) && (!HasBorder() || !(StyleOf(HandleOf(Form)) & WS_CAPTION)))
        return 0;
    const int r = BorderForm && CheckSkin ? BorderForm->SkinTitleHeight() : 0;
    const int system = SystemCaptionHeight(Form);
    // The extended height is a lower limit, not an addition to the skin's. With a system caption
    // of 23, a skin title of 30 stays 30, and no skin title gives 27.
    if (FSysExHeight)
        return std::max(r, system + 4);
    return r != 0 ? r : system;
}

int TsSkinProvider::SkinTitleHeight(bool Maximized)
{
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    if (!manager)
        return 0;
    // A form that is already maximised counts as such even when the caller passes false.
    return SkinTitleHeightOf(manager->CommonSkinData, Maximized || FormMaximized(Form));
}

bool TsSkinProvider::HasMainMenuLine()
{
    if (!Form)
        return false;
    TMainMenu* menu = Form->GetMenu();
    // Unlike MenuPresent this counts invisible items too and does not look at the active MDI
    // child. MenuLines and MenuHeight rest on this test, so the geometry can allow for a line that
    // MenuPresent denies.
    return menu && !menu->GetAutoMerge() && menu->GetItems() && menu->GetItems()->Count() > 0 &&
           Form->GetFormStyle() != fsMDIChild &&
           Form->GetBorderStyle() != bsDialog;
}

bool TsSkinProvider::HasBorder()
{
    // A borderless form still counts as having a border when its window is a child window.
    return Form && (Form->GetBorderStyle() != bsNone || (StyleOf(HandleOf(Form)) & WS_CHILD));
}

bool TsSkinProvider::HasSizeFrame()
{
    return StyleOf(HandleOf(Form)) & WS_THICKFRAME;
}

bool TsSkinProvider::GripVisible()
{
    return FGripMode == gmRightBottom && !FormMaximized(Form) && HasSizeFrame();
}

bool TsSkinProvider::ExtBordersAllowed()
{
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    // The manager and the provider must both agree, and the manager's option can take the extended
    // borders away from maximised forms.
    return manager && manager->GetExtendedBorders() && FAllowExtBorders &&
           !(manager->Options.NativeBordersMaximized && FormMaximized(Form));
}

bool TsSkinProvider::NonClientSkinned()
{
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    return FDrawNonClientArea && manager && manager->Options.DrawNonClientArea;
}

bool TsSkinProvider::IconVisible()
{
    const TsTitleIcon* icon = TitleIconOf(this);
    // A missing title icon object does not hide the icon; only one that is set invisible does.
    if (!Form || (icon && !icon->GetVisible()) || !FShowAppIcon || !Form->HandleAllocated())
        return false;
    const TBorderStyle style = Form->GetBorderStyle();
    return (style == bsSingle || style == bsSizeable) && GetSystemMenu(Form->GetHandle(), FALSE) != nullptr;
}

namespace {

// One side of the title icon: the size set, else the picture's, else one
// that fits the caption; scaled with the skin.
int TitleIconSide(TsSkinProvider& Provider, bool Width)
{
    // Returns 0 for a hidden icon, so callers can add the side to a layout without asking again.
    // Otherwise the first nonzero size found counts, and the scaling is applied last, whichever
    // source it came from.
    if (!Provider.IconVisible())
        return 0;
    TsSkinManager* manager = Provider.FCommonData ? Provider.FCommonData->GetSkinManager() : nullptr;
    int size = 0;
    if (const TsTitleIcon* icon = TitleIconOf(&Provider)) {
        size = Width ? icon->GetWidth() : icon->GetHeight();
        if (size == 0 && icon->GetGlyph())
            size = Width ? icon->GetGlyph()->GetWidth() : icon->GetGlyph()->GetHeight();
    }
    if (size == 0)
        size = DefaultIconSize(Provider.CaptionHeight(true) - (manager ? manager->CommonSkinData.BITopMargin : 0));
    return manager ? manager->ScaleInt(size) : size;
}

} // namespace

int TsSkinProvider::TitleIconWidth()
{
    return TitleIconSide(*this, true);
}

int TsSkinProvider::TitleIconHeight()
{
    return TitleIconSide(*this, false);
}

int TsSkinProvider::TitleButtonHeight()
{
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    if (manager) {
        const Integer image = manager->ConstData.TitleGlyphs[tgClose];
        if (manager->IsValidImgIndex(image))
            return manager->ma[image].Height;
    }
    // Stands in when there is no manager or the skin has no valid close glyph; CaptionButtonWidth
    // falls back to the same number.
    return 21;
}

int TsSkinProvider::CaptionButtonWidth(const TsCaptionButton& Button)
{
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    // The glyph type is checked against the size of the table before it is used as an index, as a
    // button may carry a type outside it.
    if (manager && Button.cpGlyphType >= 0 && Button.cpGlyphType < static_cast<int>(std::size(manager->ConstData.TitleGlyphs))) {
        const Integer image = manager->ConstData.TitleGlyphs[Button.cpGlyphType];
        if (manager->IsValidImgIndex(image))
            return manager->ma[image].Width;
    }
    return 21;
}

int TsSkinProvider::TitleBarMaskWidth(Integer ImageIndex)
{
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    const int image = manager && manager->IsValidImgIndex(ImageIndex) ? manager->ma[ImageIndex].Width : 0;
    return CaptionButtonsWidth() + image;
}

int TsSkinProvider::ExtraHeaderHeight(bool Maximized)
{
    const int h = SkinTitleHeight(Maximized);
    const int c = GetSysCaptionHeight(Form);
    // What the skin's title has beyond the system caption plus 4, never below 0. A title of 40
    // over a caption of 23 gives 13; a title of 27 gives 0.
    return c + 4 < h ? h - c - 4 : 0;
}

int TsSkinProvider::MenuLines()
{
    // GetLinesCount answers 0 while it cannot measure, for example on a minimised form. A form
    // with a menu line still counts as having one.
    return HasMainMenuLine() ? std::max(1, GetLinesCount()) : 0;
}

int TsSkinProvider::MenuHeight()
{
    return HasMainMenuLine() ? GetSystemMetrics(SM_CYMENU) - 1 : 0;
}

// ---------------------------------------------------------------------------
TRect TsSkinProvider::ShadowSize()
{
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    if (!BorderForm || !manager)
        return TRect(0, 0, 0, 0);
    // A damaged skin's margins must not make a picture of absurd size.
    const TRect& s = manager->FormShadowSize;
    // A margin of -5 becomes 0 and one of 500 becomes 200.
    auto limit = [](LONG v) { return std::clamp<LONG>(v, 0, 200); };
    return TRect(limit(s.left), limit(s.top), limit(s.right), limit(s.bottom));
}

int TsSkinProvider::OffsetX()
{
    HWND wnd = HandleOf(Form);
    if (!wnd)
        return 0;
    // With a border form the image also holds the shadow, so the client area starts after shadow
    // and skinned border.
    if (BorderForm)
        return BorderWidth(true) + ShadowSize().left;
    // A skinned vertical bar is not frame: the image's client starts inside the frame.
    return (WindowRectWidth(wnd) - ClientRectWidth(wnd) - SkinnedScrollBars(this, wnd).cx) / 2;
}

// Row of the image where the client area begins. MenuLineImageOffset and MenuLineOrigin count back
// from it, so a change to the sum here must be carried over to them.
int TsSkinProvider::OffsetY()
{
    HWND wnd = HandleOf(Form);
    if (!wnd)
        return 0;
    if (BorderForm) {
        const int menuHeight = MenuHeight();
        // A caption of 30, one menu line of 19, a top shadow of 10 and the extra pixel below the
        // menu give 60, if the form has no inner border.
        return CaptionHeight(true) + MenuLines() * menuHeight + Form->GetBorderWidth() + ShadowSize().top +
               (menuHeight != 0 ? 1 : 0);
    }
    // Without a border form the sum comes from the real window: all height outside the client,
    // less the bottom border and a skinned horizontal bar.
    return WindowRectHeight(wnd) - ClientRectHeight(wnd) - ((StyleOf(wnd) & WS_BORDER) ? BorderWidth(true) : 0) -
           SkinnedScrollBars(this, wnd).cy;
}

int TsSkinProvider::HeaderHeight()
{
    HWND wnd = HandleOf(Form);
    if (!wnd)
        return 0;
    int result;
    // Here the native border is 0, so the caption alone counts; menu line and shadow are left out,
    // unlike in OffsetY.
    if (BorderForm)
        result = GetNativeBorderWidth(wnd, BorderForm, false) + CaptionHeight(true);
    else if (StyleOf(wnd) & WS_CAPTION)
        result = WindowRectHeight(wnd) - ClientRectHeight(wnd) - BorderHeight(true);
    else
        result = WindowRectHeight(wnd) - ClientRectHeight(wnd) - ((StyleOf(wnd) & WS_BORDER) ? BorderHeight(true) : 0);
    result = std::max(result, 0);
    if (FormMinimized(Form))
        result += GetNativeBorderWidth(wnd, BorderForm, false);
    // A skinned horizontal bar takes its height from the client area, so it has turned up in the
    // difference above and is removed.
    if (FCommonData && FCommonData->Skinned(false))
        result -= SkinnedScrollBars(this, wnd).cy;
    return result;
}

// Full width of the form image, shadow included; CacheSizeChanged, the corner search and the
// region all measure by it. For a form 400 wide with 4 extra border pixels per side and shadows of
// 10 it is 400 + 8 + 20 = 428.
int TsSkinProvider::CaptionWidth()
{
    const TRect shadow = ShadowSize();
    // A minimised form other than the main form gets a fixed width instead of its own.
    if (FormMinimized(Form) && (!Application || Application->GetMainForm() != Form))
        return 160 + shadow.left + shadow.right;
    return (Form ? Form->GetWidth() : 0) +
           (BorderForm ? 2 * BorderFormExtraBorderWidth(BorderForm, HandleOf(Form)) : 0) + shadow.left + shadow.right;
}

TPoint TsSkinProvider::GripPosition(Integer ImageIndex)
{
    TBitmap* cache = FCommonData ? FCommonData->FCacheBmp : nullptr;
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    if (!cache || !manager || !manager->IsValidImgIndex(ImageIndex))
        return TPoint(0, 0);
    const TsMaskData& image = manager->ma[ImageIndex];
    const int border = GetWndBorderWidth(HandleOf(Form), BorderForm, true);
    const TRect shadow = ShadowSize();
    // Counts back from the image's far corner past shadow and border, with one pixel to spare. In
    // an image 428 wide, a grip of 16 with border 8 and shadow 10 starts at 393.
    return TPoint(cache->GetWidth() - image.Width - border - shadow.right - 1,
                  cache->GetHeight() - image.Height - border - shadow.bottom - 1);
}

bool TsSkinProvider::CacheSizeChanged()
{
    TBitmap* cache = FCommonData ? FCommonData->FCacheBmp : nullptr;
    // A cache that does not exist yet counts as changed, so the caller makes one.
    return !cache || cache->GetWidth() != CaptionWidth() || (Form && cache->GetHeight() != Form->GetHeight());
}

TColor TsSkinProvider::FormColor()
{
    if (!Form)
        return 0;
    // A custom colour overrides the skin; ColorToRGB resolves system colour constants into real
    // values.
    if (!FCommonData || !FCommonData->Skinned(false) || FCommonData->FCustomColor)
        return ColorToRGB(Form->GetColor());
    const TsGeneralData& section = FCommonData->GetSkinManager()->gd[FCommonData->SkinIndex];
    // The second state is used for an active form only if the section has one; otherwise the first
    // serves for both.
    return section.Props[FormActive && section.States > 1 ? 1 : 0].Color;
}

// ---------------------------------------------------------------------------
void TsSkinProvider::FindTransparentCorners()
{
    // Emptied before the checks, so that after an early return BuildFormRegion cuts nothing and
    // yields a plain rectangle.
    Rects.clear();
    TsSkinManager* manager = FCommonData ? FCommonData->GetSkinManager() : nullptr;
    if (!manager || !Form || !manager->IsValidSkinIndex(FCommonData->SkinIndex))
        return;
    const TsGeneralData& section = manager->gd[FCommonData->SkinIndex];
    if (manager->IsValidImgIndex(section.BorderIndex)) {
        const TsMaskData& border = manager->ma[section.BorderIndex];
        AddCornerKeyRects(Rects, CaptionWidth(), border, false, 0);
        // The lower corners start as far above the form's bottom edge as the mask's bottom border
        // is high.
        AddCornerKeyRects(Rects, CaptionWidth(), border, true, Form->GetHeight() - border.WB);
    }
    if (manager->IsValidSkinIndex(FTitleSkinIndex)) {
        const Integer titleMask = manager->GetMaskIndex(FTitleSkinIndex, L"BORDERSMASK");
        if (manager->IsValidImgIndex(titleMask))
            AddCornerKeyRects(Rects, CaptionWidth(), manager->ma[titleMask], false, 0);
    }
}

// Starts from the full rectangle and cuts out each corner found by FindTransparentCorners, which
// must have run first. X and Y shift the whole shape. The caller owns the returned region.
HRGN TsSkinProvider::BuildFormRegion(int X, int Y)
{
    const int height = Form ? Form->GetHeight() : 0;
    HRGN region = CreateRectRgn(X, Y, X + CaptionWidth(), Y + height);
    for (const TRect& r : Rects) {
        const TRegionHandle corner(CreateRectRgn(r.left + X, r.top + Y, r.right + X, r.bottom + Y));
        CombineRgn(region, region, corner.Get(), RGN_DIFF);
    }
    return region;
}

void TsSkinProvider::ApplyFormRegion(bool Redraw, bool Direct)
{
    if (!Form || !NonClientSkinned() || !Form->HandleAllocated() || InMenu)
        return;
    HWND wnd = Form->GetHandle();
    if (!HasBorder() && !HasSizeFrame() && !IsIconic(wnd))
        return;
    // Until the first initialisation is done, the window can answer with this code to keep the
    // region it has.
    if (!FirstInitialized &&
        SendWndMessage(wnd, KeepRegionMessage, KeepRegionCode, 0) == static_cast<LRESULT>(KeepRegionCode))
        return;
    // A form docked into another control keeps no region.
    if (Form->GetParent() && Form->GetDragKind() == dkDock) {
        SetWindowRgn(wnd, nullptr, Redraw);
        return;
    }
    // SetWindowRgn and the painting below send messages back to this window; the flag is up
    // throughout, so their handlers can tell where they come from.
    RgnChanging = true;
    TRegionHandle region;
    TsSkinManager* manager = FCommonData->GetSkinManager();
    const int width = Form->GetWidth(), height = Form->GetHeight();
    if (BorderForm) {
        // The region leaves out the window's own frame and caption. A 400 by 300 form with border
        // 4 and caption 23 keeps the rectangle from 4, 27 to 396, 296. MenuLineImageOffset starts
        // the menu band at the same height.
        const int a = GetWndBorderWidth(wnd, BorderForm, false);
        int t = FSysExHeight ? a + SystemCaptionHeight(Form)
                             : GetNativeBorderWidth(wnd, BorderForm, false) + SystemCaptionHeight(Form) + a;
        if (manager && manager->SysFontScale > 0 && manager->Options.GetScaleMode() == smOldMode)
            --t;
        region.Reset(CreateRectRgn(a, t, width - a, height - a));
    } else if (!IsZoomed(wnd) || Form->GetConstraints()->GetMaxWidth() || Form->GetConstraints()->GetMaxHeight() ||
               Form->GetFormStyle() == fsMDIChild) {
        // The corners are looked up again each time because their places depend on the present
        // size of the form.
        FindTransparentCorners();
        region.Reset(BuildFormRegion(0, 0));
    } else {
        // A maximised window has its frame beyond the screen edges, so only the part inside the
        // frame is kept.
        const int bw = GetWndBorderWidth(wnd, BorderForm, false);
        const int bh = GetNativeBorderWidth(wnd, BorderForm, false);
        region.Reset(CreateRectRgn(bw, bh, width - bw, height - bh));
    }
    RgnChanged = false;
    // The window owns a region it accepted; one it refused is still ours.
    const BOOL redraw = Direct ? Redraw : TRUE;
    // Release gives up the handle without deleting it. If the call failed, the wrapper still holds
    // the region and frees it.
    if (SetWindowRgn(wnd, region.Get(), redraw))
        region.Release();
    // A caller asking for Direct leaves the repaint to SetWindowRgn; otherwise the window is
    // invalidated without its children and the frame is painted at once.
    if (!Direct && Redraw) {
        RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
        SendMessageW(wnd, WM_NCPAINT, 0, 0);
    }
    RgnChanging = false;
}
