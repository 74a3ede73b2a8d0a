// Hue, saturation and brightness of a loaded skin, and the form shadow
// templates.
//
// An adjustment is applied once, at the end of a load, to the colours the
// skin's files gave: changing a property reloads the skin, so adjustments
// never stack.
#include "sSkinManager.h"
#include "sSkinLoader.h"
#include "ScopeExit.h"
#include "acMessageBox.h"
#include "acShadow.h"
#include "sAlphaGraph.h"
#include "sGraphUtils.h"
#include "sGraphUtilsRows.h"
#include <set>

namespace {

const String GlobalInfo = L"GLOBALINFO";

// The palette entries that follow hue and saturation.
constexpr TacPaletteColors AdjustedPalette[] = {
    pcMainColor, pcLabelText, pcWebText, pcEditText, pcEditBG, pcSelectionBG, pcSelectionText,
    pcSelectionBG_Focused, pcSelectionText_Focused, pcEditBG_Inverted, pcEditText_Inverted, pcEditBG_OddRow,
    pcEditBG_EvenRow, pcBtnColor1Active, pcBtnColor2Active, pcBtnBorderActive, pcBtnFontActive,
    pcBtnColor1Normal, pcBtnColor2Normal, pcBtnBorderNormal, pcBtnFontNormal, pcBtnColor1Pressed,
    pcBtnColor2Pressed, pcBtnBorderPressed, pcBtnFontPressed, pcBorder, pcGrid, pcHintBG, pcHintText};

// Every section colour that is not -1, through Change.
template <class F>
void ForEachSectionColor(TsSkinManager& m, F Change, bool AllGradients)
{
    // The colours are changed in place through pointers, since each state holds them as separate
    // fields.
    for (TsGeneralData& section : m.gd)
        for (TsGenState& state : section.Props) {
            for (TColor* c : {&state.Color, &state.GlowColor, &state.FontColor.Color, &state.FontColor.Left,
                              &state.FontColor.Top, &state.FontColor.Right, &state.FontColor.Bottom})
                if (*c != -1)
                    *c = Change(*c);
            // With AllGradients false, the gradient points of a state that does not use its
            // gradient stay as they are. The hue change asks for that, the other two adjust every
            // point.
            if (AllGradients || state.GradientPercent > 0)
                for (TsGradPoint& point : state.GradientArray)
                    point.Color.C = Change(point.Color.C);
        }
}

// The palette keeps the top byte (the alpha of a button colour) of the
// entries it adjusts; a system colour stored as such stays.
template <class F>
void AdjustPalette(TsSkinManager& m, F Change)
{
    for (TacPaletteColors entry : AdjustedPalette) {
        // Change gets the lower three bytes alone and its own top byte is dropped: 0x80112233
        // passes 0x112233 on and keeps 0x80.
        const Cardinal value = static_cast<Cardinal>(m.Palette[entry]);
        if (m.Palette[entry] == -1 || value == 0xFF00000E)
            continue;
        m.Palette[entry] = static_cast<TColor>((value & 0xFF000000) | (Change(value & 0xFFFFFF) & 0xFFFFFF));
    }
}

// A set, so that a bitmap listed more than once is adjusted once; adjusting the same pixels twice
// would double the effect. Entries without a bitmap are left out.
std::set<TBitmap*> ExternalBitmaps(const TsSkinManager& m)
{
    std::set<TBitmap*> bitmaps;
    for (const TacExtFileData& ext : m.ExtArray)
        if (ext.Bmp)
            bitmaps.insert(ext.Bmp);
    return bitmaps;
}

// Image rectangles come from the skin's data and may reach past the bitmap. In a bitmap of 100 x
// 50, (10, -5, 200, 20) becomes (10, 0, 100, 20).
TRect ClipToBitmap(const TRect& R, TBitmap* Bmp)
{
    TRect r = R;
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, Bmp->GetWidth());
    r.bottom = std::min<LONG>(r.bottom, Bmp->GetHeight());
    return r;
}

// Copies a rectangle to the same place in the other bitmap. Nothing is copied if either bitmap
// gives no 32-bit rows.
void CopyRows(TBitmap* Target, TBitmap* Source, const TRect& R)
{
    TPixelRows to = PixelRows32(Target), from = PixelRows32(Source);
    if (!to || !from)
        return;
    // Clipped to both bitmaps, because the same coordinates index the rows of each.
    const TRect r = ClipToBitmap(ClipToBitmap(R, Target), Source);
    for (int y = r.top; y < r.bottom; ++y)
        std::copy(from.Row(y) + r.left, from.Row(y) + r.right, to.Row(y) + r.left);
}

} // namespace

// Shifts the bitmaps, then the section colours, the shadow colour and the palette. With BIKeepHUE
// at 1 or more, certain title glyphs keep their colours: those in the master bitmap are copied
// back, those in external bitmaps are skipped.
void TsSkinManager::ChangeSkinHue(Integer Degrees)
{
    if (Degrees == 0)
        return;
    std::set<TBitmap*> keep;
    if (MasterBitmap) {
        if (CommonSkinData.BIKeepHUE < 1)
            ForEachBitmapPixel(MasterBitmap, HuePixelProc, Degrees, 0xFF00FF);
        else {
            // The title glyphs keep their colours: their rectangles of the
            // master bitmap are copied back over the shifted pixels.
            TOwned<TBitmap> shifted(MakeBitmap32Like(MasterBitmap));
            DuplicateBitmap(shifted.get(), MasterBitmap);
            ForEachBitmapPixel(shifted.get(), HuePixelProc, Degrees, 0xFF00FF);
            std::vector<TRect> kept;
            std::vector<String> glyphs = {L"BICONCLOSE", L"BICLOSEALONE", L"SICONCLOSE"};
            // The value 1 keeps the other title buttons as well; a higher one keeps just the close
            // glyphs.
            if (CommonSkinData.BIKeepHUE == 1)
                glyphs.insert(glyphs.end(), {L"BICONMAX", L"BICONMIN", L"BICONNORM", L"BICONHELP", L"SICONMAX",
                                             L"SICONMIN", L"SICONNORM"});
            const Integer global = GetSkinIndex(GlobalInfo);
            for (const String& name : glyphs) {
                const Integer index = GetMaskIndex(global, name);
                if (index >= 0) {
                    // A glyph with its own bitmap is protected as a whole bitmap through keep, one
                    // in the master bitmap by its rectangle. R of the first kind does not refer to
                    // the master bitmap, so it must not get into kept.
                    if (ma[index].Bmp)
                        keep.insert(ma[index].Bmp);
                    else
                        kept.push_back(ma[index].R);
                }
                // Glows are protected when they have a bitmap of their own, and GLOW0 stands for
                // the whole series.
                const Integer glow = GetMaskIndex(global, name + L"GLOW0");
                if (glow >= 0 && ma[glow].Bmp)
                    keep.insert(ma[glow].Bmp);
            }
            // The unshifted pixels have to be saved before the next line overwrites the master
            // bitmap, as the copying back reads from them.
            TOwned<TBitmap> original(MakeBitmap32Like(MasterBitmap));
            DuplicateBitmap(original.get(), MasterBitmap);
            DuplicateBitmap(MasterBitmap, shifted.get());
            for (const TRect& r : kept)
                CopyRows(MasterBitmap, original.get(), r);
        }
    }
    for (TBitmap* bmp : ExternalBitmaps(*this))
        if (!keep.count(bmp))
            ForEachBitmapPixel(bmp, HuePixelProc, Degrees, 0xFF00FF);
    auto hue = [Degrees](TColor c) { return static_cast<TColor>(ChangeHue(Degrees, static_cast<Cardinal>(c))); };
    ForEachSectionColor(*this, hue, false);
    CommonSkinData.Shadow1Color = hue(CommonSkinData.Shadow1Color);
    AdjustPalette(*this, [Degrees](Cardinal c) { return ChangeHue(Degrees, c); });
}

// Percent becomes an amount from -255 to 255: 50 gives 127, -100 gives -255, and 1000 is cut to
// 255.
void TsSkinManager::ChangeSkinSaturation(Integer Percent)
{
    if (Percent == 0)
        return;
    // Limited before the multiplication, which would overflow for large values.
    const int amount = static_cast<int>(std::clamp<Int64>(static_cast<Int64>(Percent) * 255 / 100, -255, 255));
    if (MasterBitmap)
        ForEachBitmapPixel(MasterBitmap, SaturationPixelProc, amount, 0xFF00FF);
    for (TBitmap* bmp : ExternalBitmaps(*this))
        ForEachBitmapPixel(bmp, SaturationPixelProc, amount, 0xFF00FF);
    auto saturate = [amount](TColor c) { return static_cast<TColor>(ChangeSaturation(static_cast<Cardinal>(c), amount)); };
    // Passing true adjusts the gradient points of states that do not use them too.
    ForEachSectionColor(*this, saturate, true);
    CommonSkinData.Shadow1Color = saturate(CommonSkinData.Shadow1Color);
    AdjustPalette(*this, [amount](Cardinal c) { return ChangeSaturation(c, amount); });
}

// Masks share their bitmaps with the colours, so the whole bitmap is brightened and the mask part
// is then put back from a copy. Palette and Shadow1Color are not changed here, unlike in the two
// methods above.
void TsSkinManager::ChangeSkinBrightness(Integer Percent)
{
    if (Percent == 0)
        return;
    if (MasterBitmap) {
        TOwned<TBitmap> copy(MakeBitmap32Like(MasterBitmap));
        DuplicateBitmap(copy.get(), MasterBitmap);
        ForEachBitmapPixel(MasterBitmap, BrightnessPixelProc, Percent, 0xFF00FF);
        // The masks (lower halves) of masked images keep their values.
        for (const TsMaskData& image : ma)
            if (image.MaskType == 1 && !image.Bmp) {
                // An image with its top at 10 and a height of 40 has its mask from row 30 on.
                // Images with a bitmap of their own are left out because their R does not refer to
                // the master bitmap.
                TRect lower = image.R;
                lower.top += image.R.Height() / 2;
                CopyRows(MasterBitmap, copy.get(), lower);
            }
    }
    for (const TacExtFileData& ext : ExtArray) {
        TBitmap* bmp = ext.Bmp;
        if (!bmp)
            continue;
        const TRect whole(0, 0, bmp->GetWidth(), bmp->GetHeight());
        // An external bitmap is taken as one masked image: with a height of 64, rows 32 to 63 are
        // put back.
        if (ext.MaskType != 0) {
            TOwned<TBitmap> saved(MakeBitmap32Like(bmp));
            DuplicateBitmap(saved.get(), bmp);
            ForEachBitmapPixel(bmp, BrightnessPixelProc, Percent, 0xFF00FF);
            CopyRows(bmp, saved.get(), TRect(0, whole.bottom / 2, whole.right, whole.bottom));
        } else {
            ForEachBitmapPixel(bmp, BrightnessPixelProc, Percent, 0xFF00FF);
            // Only brightening calls for a further step over the pixels, and which one depends on
            // the version the skin states.
            if (Percent > 0) {
                if (CommonSkinData.Version < 7.45)
                    ClearTransparentWhite(bmp);
                else
                    PremultiplyBitmap32Rect(bmp, whole);
            }
        }
    }
    ForEachSectionColor(*this, [Percent](TColor c) { return static_cast<TColor>(ChangeBrightness(static_cast<Cardinal>(c), Percent)); },
                        true);
}

// ---------------------------------------------------------------------------
void TsSkinManager::SetBrightness(Integer Value)
{
    // Limited before the comparison, so that setting 150 while the value is already 100 does not
    // reload the skin.
    Value = std::clamp<Integer>(Value, -100, 100);
    if (Value == FBrightness)
        return;
    FBrightness = Value;
    ReloadColorAdjusted();
}

void TsSkinManager::SetHueOffset(Integer Value)
{
    if (Value == FHueOffset)
        return;
    FHueOffset = Value;
    ReloadColorAdjusted();
}

// The value is stored without a limit; ChangeSkinSaturation cuts it when it is applied.
void TsSkinManager::SetSaturation(Integer Value)
{
    if (Value == FSaturation)
        return;
    FSaturation = Value;
    ReloadColorAdjusted();
}

// Adjustments start from the skin's own colours, so a changed value needs a full reload.
void TsSkinManager::ReloadColorAdjusted()
{
    // While no skin is active or the component is being streamed in, the setter has stored the
    // value and nothing else happens. This also avoids a reload for each property read.
    if (!CommonSkinData.Active || ComponentState().Contains(csLoading) || ComponentState().Contains(csReading))
        return;
    {
        SkinChanging = true;
        // Cleared when the block ends, also after an exception, and so before OnAfterChange and
        // the repaint run.
        TScopeExit clear([] { SkinChanging = false; });
        // A failed load is shown as a message instead of being raised, so the announcement below
        // follows in either case.
        ReloadCurrentSkinOrSay(*this);
        SendNewSkin(true);
    }
    if (!NoAutoUpdate) {
        if (OnAfterChange)
            OnAfterChange(this);
        RepaintForms(true);
    }
}

// ---------------------------------------------------------------------------
void TsSkinManager::CheckShadows()
{
    // Without an active skin, extended borders and loaded sections the forms get no shadow margin.
    // The templates are left as they are in that case.
    if (!(FActive && GetExtendedBorders()) || gd.empty()) {
        FormShadowSize = TRect();
        return;
    }
    FShdaTemplate.reset();
    FShdiTemplate.reset();
    const TsSkinData& d = CommonSkinData;
    // A skin with an EXBORDER image supplies the shadow itself; otherwise the templates are copied
    // from the shadows CommonSkinData provides.
    if (IsValidImgIndex(ConstData.ExBorder)) {
        const TsMaskData& image = ma[ConstData.ExBorder];
        const int count = std::max<int>(image.ImageCount, 1);
        const int frameWidth = image.R.Width() / count;
        const int frameHeight = image.MaskType < 0 ? 0 : image.R.Height() / (image.MaskType + 1);
        // With a draw mode set, the offset itself is the margin on all sides. Otherwise it is
        // taken off the image's border widths: a width of 12 with an offset of 4 leaves 8, and a
        // width of 3 leaves 0.
        if (d.ExDrawMode != 0)
            FormShadowSize = TRect(d.ExContentOffs, d.ExContentOffs, d.ExContentOffs, d.ExContentOffs);
        else
            FormShadowSize = TRect(std::max(0, image.WL - d.ExContentOffs), std::max(0, image.WT - d.ExContentOffs),
                                   std::max(0, image.WR - d.ExContentOffs), std::max(0, image.WB - d.ExContentOffs));
        TBitmap* source = image.Bmp ? image.Bmp : MasterBitmap;
        // Cuts one frame of the top band out of the image. The bitmap returned belongs to the
        // caller.
        auto frame = [&](int index) {
            TOwned<TBitmap> bmp(MakeBitmap32(frameWidth, frameHeight));
            TPixelRows to = PixelRows32(bmp.get()), from = PixelRows32(source);
            if (to && from)
                for (int y = 0; y < frameHeight; ++y) {
                    const int sy = image.R.top + y;
                    for (int x = 0; x < frameWidth; ++x) {
                        const int sx = image.R.left + index * frameWidth + x;
                        // R may reach past its bitmap; such pixels are skipped and not read from
                        // outside the rows.
                        if (from.Contains(sx, sy))
                            to.Row(y)[x] = from.Row(sy)[sx];
                    }
                }
            return bmp;
        };
        // Frame 0 is the inactive form's shadow and frame 1 the active one's. An image with a
        // single frame serves both.
        FShdiTemplate = frame(0);
        FShdaTemplate = frame(count > 1 ? 1 : 0);
    } else {
        // Each template is a bitmap of its own, so resetting one does not touch the shadow it was
        // copied from.
        auto copy = [](TBitmap* shadow) {
            TOwned<TBitmap> bmp(New<TBitmap>());
            if (shadow)
                bmp->Assign(shadow);
            return bmp;
        };
        FShdaTemplate = copy(CommonSkinData.GetActiveShadow());
        FShdiTemplate = copy(CommonSkinData.GetPassiveShadow());
        // The offset moves the shadow down: size 10 with offset 4 gives 10 at the left and right,
        // 6 at the top and 14 at the bottom.
        FormShadowSize = TRect(d.WndShadowSize, std::max(0, d.WndShadowSize - d.WndShadowOffset), d.WndShadowSize,
                               std::max(0, d.WndShadowSize + d.WndShadowOffset));
    }
}
