/*
 * Paints the looks of a skin section into bitmaps and device contexts: a background mixed from
 * colour, gradient and texture, then corner images, then a border image. The item and control
 * painters check their arguments, clamp the state and run these layers in that order, since each
 * layer is drawn over the one before. A TCacheInfo carries the parent's picture or, failing that,
 * its colour, and stands for whatever shows through transparency. The texture painters report
 * through their rectangle argument which area they left for the plain colour. The 32-bit painters
 * at the end follow the same plan but build up alpha, and premultiply only once all layers are
 * down.
 */
#include "sSkinSection.h"
#include "GdiHandles.h"
#include "ScopeExit.h"
#include "SysUtils.h"
#include "acProviderServices.h"
#include "acntUtils.h"
#include "sAlphaGraph.h"
#include "sGradient.h"
#include "sGraphUtilsRows.h"
#include "sSkinImage.h"
#include "sWindowHelpers.h"
#include <algorithm>
#include <cmath>

namespace {

// The texture painters' answer for "nothing left to fill". Callers recognise it by Right being -1.
const TRect NoRect(-1, -1, -1, -1);

// The result is still null when there is no default manager either, so callers test it before use.
TsSkinManager* ManagerOr(TsSkinManager* Manager) { return Manager ? Manager : DefaultManager; }

// An image's own bitmap goes before the manager's master bitmap. Null comes back when there is
// neither, and the texture painters then leave their area untouched.
TBitmap* ImageBitmap(const TsMaskData& M)
{
    if (M.Bmp)
        return M.Bmp;
    return M.Manager ? M.Manager->MasterBitmap : nullptr;
}

int ClampState(const TsGeneralData& Section, int State)
{
    // The outer max wins, so a section with States 0 still gives state 0 and not -1.
    return std::max(0, std::min(State, Section.States - 1));
}

// Bit 0x20 in the first point's Mode takes the gradient out of the share arithmetic: it is painted
// once over the finished background instead of being mixed by GradientPercent.
bool IsOverlay(const TsGradArray& G) { return !G.empty() && (G[0].Mode & 0x20) != 0; }

void FillRectColor(TBitmap* Bmp, const TRect& R, TColor Color)
{
    // Plain GDI fills do not maintain the alpha byte, so 32-bit bitmaps are filled directly with
    // alpha 255.
    if (Bmp->GetPixelFormat() == pf32bit)
        FillBitmap32Rect(Bmp, R, static_cast<TColor>(ColorToRGB(Color)), 255);
    else
        PaintSolidRect(Bmp->GetCanvas()->GetHandle(), R, Color);
}

// The blend helpers are given rectangles whose Right and Bottom are the last pixel, unlike the
// exclusive ones used everywhere else here. A 10 x 10 area at 0 becomes (0, 0, 9, 9).
TRect Inclusive(const TRect& R) { return TRect(R.left, R.top, R.right - 1, R.bottom - 1); }

// What the fill procedure paints: colour, gradient, texture and their shares.
struct TFill {
    TsSkinManager* Manager;
    TColor C;
    TsGradArray G;
    // IP is the texture's share and GP the gradient's, both in percent. What they leave of 100
    // belongs to the colour C.
    int IP = 0;
    int GP = 0;
    int TextureIndex = -1;
    // Serves masked textures as their background, and the simple variant for its FillColor when
    // ParentOnly is set.
    TCacheInfo CI;
    bool Simple = false;
    bool ParentOnly = false;   // simple variant: the parent colour fills what nothing else does

    const TsMaskData* Texture() const
    {
        return Manager->IsValidImgIndex(TextureIndex) ? &Manager->ma[static_cast<std::size_t>(TextureIndex)] : nullptr;
    }

    // Layers go down in the order texture, gradient, colour. Each later one is blended into what
    // is already in Target, with a weight taken from the shares, so the order cannot be changed
    // without changing the weights.
    void Paint(TBitmap* Target, const TRect& R) const
    {
        if (R.IsEmpty())
            return;
        const TsMaskData* texture = Texture();
        // Texture and gradient can be done in one pass only when both are present, together make
        // exactly 100, the texture tiles plainly and the gradient's Mode is 0 or 1, which also
        // rules out the flag bits 0x10 and 0x20. With IP 30 and GP 70 the texture's weight is 30 *
        // 255 / 100 = 76.
        if (IP + GP == 100 && GP >= 1 && GP <= 99 && texture && texture->DrawMode == 0 && !G.empty() &&
            G[0].Mode < 2) {
            PaintGradientTexture(Target, R, G, ImageBitmap(*texture), texture->R,
                                 static_cast<Byte>(IP * 255 / 100), 255);
            return;
        }
        bool textured = false;
        if (IP > 0 && texture) {
            // A copy, because the texture painters overwrite it with the area they did not cover.
            // If they return early it stays the whole of R, and the colour then fills everything.
            TRect left = R;
            if (texture->MaskType != 0)
                PaintTextureWithMask(Target, left, CI, texture->DrawMode, *texture);
            else
                PaintTexture(Target->GetCanvas(), left, texture->DrawMode, *texture);
            if (left.right != -1)
                FillRectColor(Target, left, C);
            textured = true;
        }
        if (GP > 0) {
            if (textured) {
                // The gradient would overwrite the texture if painted straight into Target, so it
                // is made apart and mixed in, with the texture keeping its share IP.
                TOwned<TBitmap> temp(MakeBitmap32(R.right - R.left, R.bottom - R.top));
                const TRect whole(0, 0, temp->GetWidth(), temp->GetHeight());
                if (!G.empty())
                    PaintGradient(temp.get(), whole, G);
                else
                    FillBitmap32Rect(temp.get(), whole, static_cast<TColor>(ColorToRGB(C)), 255);
                const int weight = Simple ? IP * 255 / 100 : ClampValue(IP * 255 / 100, 0, 255);
                BlendRectUniform(Target, temp.get(), static_cast<Byte>(weight), R.TopLeft(), Inclusive(whole));
            } else if (!G.empty()) {
                PaintGradient(Target, R, G);
            } else {
                FillRectColor(Target, R, C);
            }
        }
        // Shares below 100 leave room for C: IP 30 and GP 40 give s = 70, so what is painted so
        // far weighs 178 of 255 and C takes the rest. With s = 0 nothing has been painted yet and
        // C fills R outright.
        const int s = IP + GP;
        if (s > 0 && s < 100)
            BlendColorIntoRect(Target, Inclusive(R), static_cast<Byte>(s * 255 / 100), C);
        else if (!Simple && s == 0)
            FillRectColor(Target, R, C);
        else if (Simple && (s < 1 || s > 100))
            FillRectColor(Target, R, ParentOnly ? CI.FillColor : C);
    }
};

// The source position is CI.X and CI.Y plus Offset alone. R's own position is not added, so Offset
// has to describe R's top-left corner.
void CopyParentBitmap(TBitmap* Bmp, const TRect& R, const TCacheInfo& CI, const TPoint& Offset)
{
    BitBlt(Bmp->GetCanvas()->GetHandle(), R.left, R.top, R.right - R.left, R.bottom - R.top,
           CI.Bmp->GetCanvas()->GetHandle(), CI.X + Offset.x, CI.Y + Offset.y, SRCCOPY);
}

// The strips of a parent bitmap that FillRect marks as real, the rest its colour.
void CopyParentStrips(TBitmap* Bmp, const TRect& R, const TCacheInfo& CI, const TPoint& Offset)
{
    // FillRect holds the widths of the parent's real edges, not a rectangle. Each of l, t, r and b
    // becomes the part of such an edge that reaches into the wanted area a, at most the area's own
    // size, or 0.
    const int w = R.right - R.left, h = R.bottom - R.top;
    const TRect a(Offset.x, Offset.y, Offset.x + w, Offset.y + h);
    const TRect& fr = CI.FillRect;
    const int bw = CI.Bmp->GetWidth(), bh = CI.Bmp->GetHeight();
    // With FillRect.left 10, CI.X 0 and Offset.x 4 the area starts four columns into the left
    // edge, so l = 6 columns are still real.
    const int l = fr.left - CI.X > 0 && fr.left > a.left ? std::min<int>(fr.left - a.left, w) : 0;
    const int t = fr.top - CI.Y > 0 && fr.top > a.top ? std::min<int>(fr.top - a.top, h) : 0;
    // For a parent 200 wide with FillRect.right 12 the real edge starts at 188. An area ending at
    // 195 overlaps it by 195 + 12 - 200 = 7 columns.
    const int r = fr.right > 0 && bw - fr.right < a.right && a.right < bw ? std::min<int>(a.right + fr.right - bw, w) : 0;
    const int b = fr.bottom > 0 && bh - fr.bottom < a.bottom && a.bottom < bh ? std::min<int>(a.bottom + fr.bottom - bh, h)
                                                                              : 0;
    HDC dst = Bmp->GetCanvas()->GetHandle(), src = CI.Bmp->GetCanvas()->GetHandle();
    // Side strips run the full height and the others the full width, so they overlap in the
    // corners. The pixels copied there are the same, so the order does not matter.
    if (l > 0)
        BitBlt(dst, R.left, R.top, l, h, src, CI.X + Offset.x, CI.Y + Offset.y, SRCCOPY);
    if (t > 0)
        BitBlt(dst, R.left, R.top, w, t, src, CI.X + Offset.x, CI.Y + Offset.y, SRCCOPY);
    if (r > 0)
        BitBlt(dst, R.right - r, R.top, r, h, src, CI.X + a.right - r, CI.Y + Offset.y, SRCCOPY);
    if (b > 0)
        BitBlt(dst, R.left, R.bottom - b, w, b, src, CI.X + Offset.x, CI.Y + a.bottom - b, SRCCOPY);
    FillBitmap32Rect(Bmp, TRect(R.left + l, R.top + t, R.right - r, R.bottom - b),
                     static_cast<TColor>(ColorToRGB(CI.FillColor)), 255);
}

// Transparency T over the parent: the fill painted apart, then mixed.
void PaintOverParent(TBitmap* Bmp, const TRect& R, const TFill& Fill, int T, const TCacheInfo& CI,
                     const TPoint& Offset)
{
    // The fill is opaque and would wipe out the parent if painted into Bmp directly, hence the
    // separate bitmap with its own zero-based rectangle.
    TOwned<TBitmap> temp(MakeBitmap32(R.right - R.left, R.bottom - R.top));
    const TRect whole(0, 0, temp->GetWidth(), temp->GetHeight());
    Fill.Paint(temp.get(), whole);
    // Without a ready parent its fill colour takes its place. If the parent bitmap is Bmp itself,
    // its pixels are already there and nothing is copied.
    if (!CI.Ready)
        FillBitmap32Rect(Bmp, R, static_cast<TColor>(ColorToRGB(CI.FillColor)), 255);
    else if (CI.Bmp && CI.Bmp != Bmp)
        CopyParentBitmap(Bmp, R, CI, Offset);
    // T is the parent's share: T 40 gives a weight of 102 of 255 for what is in Bmp.
    BlendRectUniform(Bmp, temp.get(), static_cast<Byte>(T * 255 / 100), R.TopLeft(), Inclusive(whole));
}

void PaintCornerImages(const TsGeneralData& Section, TsSkinManager* M, TBitmap* Bmp, const TRect& R)
{
    // The images blend with what Bmp already holds, so the background has to be painted before
    // this is called.
    const TCacheInfo self = MakeCacheInfo(Bmp, 0, 0);
    const struct {
        int Index;
        bool Right, Bottom;
    } corners[] = {{Section.ImgTL, false, false}, {Section.ImgTR, true, false}, {Section.ImgBL, false, true},
                   {Section.ImgBR, true, true}};
    for (const auto& c : corners) {
        if (!M->IsValidImgIndex(c.Index))
            continue;
        const TsMaskData& image = M->ma[static_cast<std::size_t>(c.Index)];
        // Images sit flush in their corners at their natural size. An image 6 wide in an R ending
        // at 100 starts at 94.
        const int x = c.Right ? R.right - image.Width : R.left, y = c.Bottom ? R.bottom - image.Height : R.top;
        DrawSkinImageAt(Bmp, TRect(x, y, x + image.Width, y + image.Height), 0, 1, image, self);
    }
}

// Callers do not clip: an area that sticks out of the bitmap by a single pixel makes them paint
// nothing at all.
bool InsideBitmap(const TRect& R, TBitmap* Bmp)
{
    return R.left >= 0 && R.top >= 0 && R.right <= Bmp->GetWidth() && R.bottom <= Bmp->GetHeight();
}

// CI is taken by value, so the caller's cache info keeps its position.
TCacheInfo Moved(TCacheInfo CI, const TPoint& Offset)
{
    CI.X += Offset.x;
    CI.Y += Offset.y;
    return CI;
}

// A tile at (X, Y) cut to Clip.
void BltTile(HDC Dst, HDC Src, int X, int Y, int W, int H, int SrcX, int SrcY, const TRect& Clip)
{
    // The source start moves by as much as the tile is cut. A tile at X -4 with a clip starting at
    // 0 is read from SrcX + 4, which keeps the pattern in place for tiles that begin before the
    // area.
    const int l = std::max<int>(X, Clip.left), t = std::max<int>(Y, Clip.top);
    const int r = std::min<int>(X + W, Clip.right), b = std::min<int>(Y + H, Clip.bottom);
    if (r > l && b > t)
        BitBlt(Dst, l, t, r - l, b - t, Src, SrcX + (l - X), SrcY + (t - Y), SRCCOPY);
}

} // namespace

// ---------------------------------------------------------------------------
void PaintSkinBackground(int SkinIndex, const TCacheInfo& CI, int State, const TRect& R, const TPoint& Offset,
                         TBitmap* Bmp, TsSkinManager* SkinManager, int TextureIndex, int HotTextureIndex,
                         TColor CustomColor)
{
    TsSkinManager* m = ManagerOr(SkinManager);
    if (!m || !Bmp || !m->IsValidSkinIndex(SkinIndex))
        return;
    const TsGeneralData& section = m->gd[static_cast<std::size_t>(SkinIndex)];
    // Clamped twice: to the states the section has, and to 2 because Props is read here for states
    // 0 to 2 only. Border images can have more states and clamp for themselves.
    State = std::min(ClampState(section, State), 2);
    const TsGenState& p = section.Props[State];
    TFill fill{m, CustomColor};
    fill.CI = CI;
    int t = 0;
    bool overlay = false;
    // A custom colour switches off gradient, texture shares and transparency. With both shares and
    // t at 0 the fill comes down to that one colour.
    if (CustomColor == NoCustomColor) {
        overlay = IsOverlay(p.GradientArray);
        fill.C = p.Color;
        t = p.Transparency;
        // At transparency 100 the fill would not be seen, so the shares stay 0.
        if (t < 100) {
            fill.IP = p.ImagePercent;
            fill.GP = overlay ? 0 : p.GradientPercent;
            if (fill.IP > 0 && TextureIndex < 0)
                TextureIndex = p.TextureIndex;
        }
        if (fill.GP > 0 || overlay)
            fill.G = p.GradientArray;
    }
    fill.TextureIndex = TextureIndex;
    // Not ready and with FillColor fuchsia means that nothing is known about the parent. The
    // section is then painted opaque, whatever its transparency says.
    if (CI.Ready || CI.FillColor != clFuchsia) {
        if (t == 0) {
            fill.Paint(Bmp, R);
        } else if (t == 100) {
            if (CI.Ready && CI.Bmp) {
                // If the parent bitmap is the target, its pixels already show and full
                // transparency needs no work.
                if (CI.Bmp != Bmp)
                    CopyParentBitmap(Bmp, R, CI, Offset);
            } else if (!CI.Bmp) {
                FillBitmap32Rect(Bmp, R, static_cast<TColor>(ColorToRGB(CI.FillColor)), 255);
            } else {
                // The parent bitmap exists but is not ready, so only its edge strips can be used
                // and the inside gets its colour.
                CopyParentStrips(Bmp, R, CI, Offset);
            }
        } else if (CI.Ready || fill.GP + fill.IP > 0) {
            PaintOverParent(Bmp, R, fill, t, CI, Offset);
        } else {
            // With neither texture nor gradient both sides are single colours, so mixing the two
            // colours once gives the blend without a temporary bitmap.
            FillBitmap32Rect(Bmp, R, static_cast<TColor>(MixColors(ColorToRGB(CI.FillColor), ColorToRGB(fill.C),
                                                                   static_cast<Byte>(t * 255 / 100)) & 0xFFFFFF),
                             255);
        }
    } else {
        fill.Paint(Bmp, R);
    }
    // Painted after the blend with the parent, so the section's transparency does not weaken an
    // overlay gradient.
    if (overlay)
        PaintGradient(Bmp, R, fill.G);
    // Above, the section's own texture was looked up only when it had a share. The masked texture
    // below is painted even with share 0, so the index is resolved here too.
    if (TextureIndex < 0)
        TextureIndex = p.TextureIndex;
    // States other than 0 use the hot texture alone. A HotTextureIndex of -1 means no such texture
    // for them, with no fallback to the normal one.
    const int last = State != 0 ? HotTextureIndex : TextureIndex;
    if (m->IsValidImgIndex(last)) {
        const TsMaskData& texture = m->ma[static_cast<std::size_t>(last)];
        if (texture.MaskType > 0 && texture.DrawMode == 10) {
            // The painter sets its rectangle to NoRect, so it gets a copy of R.
            TRect area = R;
            PaintTextureWithMask(Bmp, area, Moved(CI, Offset), 10, texture);
        }
    }
}

void PaintSkinBackgroundSimple(int SkinIndex, int TextureIndex, TsSkinManager* SkinManager, TBitmap* Bmp,
                               const TPoint& Offset, const TRect& R, int State, const TCacheInfo& CI)
{
    TsSkinManager* m = ManagerOr(SkinManager);
    if (!m || !Bmp || !m->IsValidSkinIndex(SkinIndex))
        return;
    // The state is limited to Props' range here and not by the section's own count, which is left
    // to the callers.
    const TsGenState& p = m->gd[static_cast<std::size_t>(SkinIndex)].Props[std::max(0, std::min(State, 2))];
    const bool overlay = IsOverlay(p.GradientArray);
    TFill fill{m, p.Color};
    fill.CI = CI;
    fill.Simple = true;
    fill.IP = p.ImagePercent;
    fill.GP = overlay ? 0 : p.GradientPercent;
    fill.TextureIndex = TextureIndex >= 0 ? TextureIndex : p.TextureIndex;
    if (fill.GP > 0 || overlay)
        fill.G = p.GradientArray;
    const int t = p.Transparency;
    // Nothing to copy from although the section is fully transparent: the parent's colour then
    // fills in where the shares leave nothing painted.
    fill.ParentOnly = !CI.Ready && t == 100;
    // Without a ready parent there is nothing to blend with, so the fill goes in opaque at any
    // transparency.
    if (!CI.Ready || t == 0) {
        fill.Paint(Bmp, R);
    } else if (t < 100) {
        // The same mixing as PaintOverParent, but only with a ready parent. When CI.Bmp is Bmp,
        // the pixels already in R serve as the parent.
        TOwned<TBitmap> temp(MakeBitmap32(R.right - R.left, R.bottom - R.top));
        const TRect whole(0, 0, temp->GetWidth(), temp->GetHeight());
        fill.Paint(temp.get(), whole);
        if (CI.Bmp && CI.Bmp != Bmp)
            CopyParentBitmap(Bmp, R, CI, Offset);
        BlendRectUniform(Bmp, temp.get(), static_cast<Byte>(t * 255 / 100), R.TopLeft(), Inclusive(whole));
    } else if (CI.Bmp && CI.Bmp != Bmp) {
        CopyParentBitmap(Bmp, R, CI, Offset);
    }
    // Last, and directly on Bmp, so that neither the shares nor the transparency thin it out.
    if (overlay)
        PaintGradient(Bmp, R, fill.G);
}

void PaintSkinItem(int SkinIndex, const TCacheInfo& CI, int State, const TRect& R, const TPoint& Offset,
                   TBitmap* Bmp, TsSkinManager* SkinManager, int TextureIndex, int HotTextureIndex,
                   bool CornersOnBackground)
{
    TsSkinManager* m = ManagerOr(SkinManager);
    if (!Bmp || R.IsEmpty() || !m || !m->IsValidSkinIndex(SkinIndex) || !InsideBitmap(R, Bmp))
        return;
    const TsGeneralData& section = m->gd[static_cast<std::size_t>(SkinIndex)];
    // Limited to the section's own states only. The border below may use a state above 2, while
    // PaintSkinBackground cuts it to 2 for itself.
    State = ClampState(section, State);
    PaintSkinBackground(SkinIndex, CI, State, R, Offset, Bmp, m, TextureIndex, HotTextureIndex, NoCustomColor);
    PaintCornerImages(section, m, Bmp, R);
    if (m->IsValidImgIndex(section.BorderIndex))
        PaintSkinImage(Bmp, R, Moved(CI, Offset), m->ma[static_cast<std::size_t>(section.BorderIndex)], State,
                       CornersOnBackground);
}

void PaintSkinItemWithBorderImage(int SkinIndex, int BorderIndex, int TextureIndex, const TCacheInfo& CI, int State,
                                  const TRect& R, const TPoint& Offset, TBitmap* Bmp, TsSkinManager* SkinManager)
{
    TsSkinManager* m = ManagerOr(SkinManager);
    if (!Bmp || !m || !m->IsValidSkinIndex(SkinIndex) || !InsideBitmap(R, Bmp))
        return;
    State = ClampState(m->gd[static_cast<std::size_t>(SkinIndex)], State);
    // The background comes from the section but the border from the caller's BorderIndex. The
    // section's corner images and its own border are not painted on this path.
    PaintSkinBackgroundSimple(SkinIndex, TextureIndex, m, Bmp, Offset, R, State, CI);
    if (m->IsValidImgIndex(BorderIndex))
        PaintSkinImage(Bmp, R, Moved(CI, Offset), m->ma[static_cast<std::size_t>(BorderIndex)], State, true);
}

void PaintSkinItemToDC(int SkinIndex, const TCacheInfo& CI, int State, const TRect& R, const TPoint& Offset, HDC DC,
                       TsSkinManager* SkinManager)
{
    TsSkinManager* m = ManagerOr(SkinManager);
    // Only the top-left is checked, as the size of the DC's surface is not known here. Parts
    // beyond its right or bottom edge are left to the DC's clipping.
    if (!m || !m->IsValidSkinIndex(SkinIndex) || R.left < 0 || R.top < 0 || R.IsEmpty())
        return;
    const TSavedDC saved(DC);
    TOwned<TBitmap> temp(MakeBitmap32(R.right - R.left, R.bottom - R.top));
    // The item is painted at the origin of the temporary bitmap and moved to R only by the copy
    // below. Offset therefore still has to point at R's place in the parent.
    PaintSkinItem(SkinIndex, CI, State, TRect(0, 0, temp->GetWidth(), temp->GetHeight()), Offset, temp.get(), m);
    BitBlt(DC, R.left, R.top, temp->GetWidth(), temp->GetHeight(), temp->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
}

// Returns the index used, so the caller learns whether the fallback was taken. A negative result
// means that neither index was usable and nothing was painted.
int PaintSkinItemFromDC(TBitmap* Bmp, int Index, int FallbackIndex, int State, TsSkinManager* SkinManager,
                        const TRect& R, TColor FillColor, HDC SrcDC)
{
    if (Index < 0)
        Index = FallbackIndex;
    if (Index < 0 || !Bmp)
        return Index;
    TCacheInfo ci;
    ci.FillColor = FillColor;
    if (SrcDC) {
        BitBlt(Bmp->GetCanvas()->GetHandle(), 0, 0, Bmp->GetWidth(), Bmp->GetHeight(), SrcDC, R.left, R.top, SRCCOPY);
        // Bmp now holds the DC's pixels and serves as its own parent. The painters compare CI.Bmp
        // with the target and skip the copy, so transparent sections show what was just fetched.
        ci.Bmp = Bmp;
        ci.X = ci.Y = 0;
        ci.Ready = true;
    }
    PaintSkinItem(Index, ci, State, BitmapRect(Bmp), TPoint(0, 0), Bmp, SkinManager);
    return Index;
}

void PaintControlBackground(TsCommonData* SkinData, const TCacheInfo& CI, int State, const TRect& R,
                            const TPoint& Offset, TBitmap* Bmp)
{
    if (!SkinData)
        return;
    TsSkinManager* m = SkinData->GetSkinManager();
    if (!m || !m->IsValidSkinIndex(SkinData->SkinIndex))
        return;
    // Stays at this value if there is neither a form nor an owner control to ask, and the
    // section's normal look is painted.
    TColor custom = NoCustomColor;
    if (SkinData->FCustomColor) {
        // A form's skin provider is asked before the owner control, so for forms it is the form's
        // colour that counts.
        if (auto* provider = dynamic_cast<TsSkinProvider*>(SkinData->FOwnerObject); provider && provider->Form)
            custom = ColorToSkinColor(provider->Form->GetColor(), m);
        else if (SkinData->FOwnerControl)
            custom = ColorToSkinColor(SkinData->FOwnerControl->GetColor(), m);
    }
    State = ClampState(m->gd[static_cast<std::size_t>(SkinData->SkinIndex)], State);
    PaintSkinBackground(SkinData->SkinIndex, CI, State, R, Offset, Bmp, m, -1, -1, custom);
}

void PaintControlSkin(TsCommonData* SkinData, const TCacheInfo& CI, int State, const TRect& R, const TPoint& Offset,
                      TBitmap* Bmp, bool BorderFlag)
{
    if (!SkinData || !Bmp)
        return;
    TsSkinManager* m = SkinData->GetSkinManager();
    if (!m || !m->IsValidSkinIndex(SkinData->SkinIndex) || !RectInRect(BitmapRect(Bmp), R, true))
        return;
    const TsGeneralData& section = m->gd[static_cast<std::size_t>(SkinData->SkinIndex)];
    State = ClampState(section, State);
    PaintControlBackground(SkinData, CI, State, R, Offset, Bmp);
    PaintCornerImages(section, m, Bmp, R);
    // Images with dmNoState0 have no border in state 0. The flag is kept because the effects below
    // depend on whether a border was really painted.
    const bool border = m->IsValidImgIndex(SkinData->BorderIndex) &&
                        !(State == 0 && (m->ma[static_cast<std::size_t>(SkinData->BorderIndex)].DrawMode & dmNoState0));
    if (border)
        PaintSkinImage(Bmp, R, Moved(CI, Offset), m->ma[static_cast<std::size_t>(SkinData->BorderIndex)], State,
                       BorderFlag);
    if (TakesControlEffects(section, State, border))
        PaintControlEffects(SkinData, Bmp, BitmapRect(Bmp));
}

// Without a border, a background with any transparency is refused, because its pixels carry parts
// of the parent that the effects would change as well.
bool TakesControlEffects(const TsGeneralData& Section, int State, bool BorderPainted)
{
    return BorderPainted || Section.Props[std::min(ClampState(Section, State), 2)].Transparency == 0;
}

void PaintControlEffects(TsCommonData* SkinData, TBitmap* Bmp, const TRect& Area)
{
    TsSkinManager* m = SkinData ? SkinData->GetSkinManager() : nullptr;
    if (!m)
        return;
    // Tone, hue and saturation run one after the other on the same pixels, each on the result of
    // the one before. Changing the order would change the colours. Neutral settings skip their
    // pass.
    if (SkinData->FColorTone != clNone)
        ForEachBitmapPixel(Bmp, Area, TonePixelProc, ColorToSkinColor(SkinData->FColorTone, m), clFuchsia);
    if (SkinData->FHUEOffset != 0)
        ForEachBitmapPixel(Bmp, Area, HuePixelProc, SkinData->FHUEOffset, clFuchsia);
    if (SkinData->FSaturation != 0)
        ForEachBitmapPixel(Bmp, Area, SaturationPixelProc, SkinData->FSaturation, clFuchsia);
}

// ---------------------------------------------------------------------------
void PaintTexture(TCanvas* Canvas, TRect& R, int Mode, const TsMaskData& MaskData)
{
    TBitmap* src = ImageBitmap(MaskData);
    const int w = MaskData.R.right - MaskData.R.left, h = MaskData.R.bottom - MaskData.R.top;
    // An empty tile would never advance: the whole of R stays for the colour.
    if (!Canvas || !src || w <= 0 || h <= 0 || R.IsEmpty())
        return;
    HDC dc = Canvas->GetHandle(), sdc = src->GetCanvas()->GetHandle();
    // Shrinking drops pixels instead of combining them, so stretching makes no new in-between
    // colours.
    SetStretchBltMode(dc, COLORONCOLOR);
    const int sx = MaskData.R.left, sy = MaskData.R.top;
    const TRect r = R;
    // Bottom limits where rows may start, while Area does the cutting. Mode 2 passes r.top + 1 to
    // get exactly one row, mode 10 stops early to leave the last one out.
    auto tiles = [&](const TRect& Area, int Bottom) {
        for (int y = Area.top; y < Bottom; y += h)
            for (int x = Area.left; x < Area.right; x += w)
                BltTile(dc, sdc, x, y, w, h, sx, sy, Area);
    };
    switch (Mode) {
    case 0:
        tiles(r, r.bottom);
        R = NoRect;
        break;
    case 1:
        StretchBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, sdc, sx, sy, w, h, SRCCOPY);
        R = NoRect;
        break;
    case 2:
        tiles(TRect(r.left, r.top, r.right, std::min<int>(r.top + h, r.bottom)), r.top + 1);
        R = TRect(r.left, r.top + h, r.right, r.bottom);
        break;
    case 3:
        for (int y = r.top; y < r.bottom; y += h)
            BltTile(dc, sdc, r.left, y, w, h, sx, sy, r);
        R = TRect(r.left + w, r.top, r.right, r.bottom);
        break;
    case 4:
        // Source and target height are cut alike, so the strip is stretched sideways only and
        // keeps its rows unscaled.
        StretchBlt(dc, r.left, r.top, r.right - r.left, std::min<int>(h, r.bottom - r.top), sdc, sx, sy, w,
                   std::min<int>(h, r.bottom - r.top), SRCCOPY);
        R = TRect(r.left, r.top + h, r.right, r.bottom);
        break;
    case 5:
        StretchBlt(dc, r.left, r.top, std::min<int>(w, r.right - r.left), r.bottom - r.top, sdc, sx, sy,
                   std::min<int>(w, r.right - r.left), h, SRCCOPY);
        R = TRect(r.left + w, r.top, r.right, r.bottom);
        break;
    case 6:
        // The row hangs on the bottom edge. If R is lower than a tile, it starts above R and
        // BltTile removes the surplus at the top.
        for (int x = r.left; x < r.right; x += w)
            BltTile(dc, sdc, x, r.bottom - h, w, h, sx, sy, r);
        R = TRect(r.left, r.top, r.right, r.bottom - h);
        break;
    case 7:
        for (int y = r.top; y < r.bottom; y += h)
            BltTile(dc, sdc, r.right - w, y, w, h, sx, sy, r);
        R = TRect(r.left, r.top, r.right - w, r.bottom);
        break;
    case 10:
        // The last row, whole or partial, stays for the caller.
        tiles(r, r.bottom - h);
        R = NoRect;
        break;
    case 11:
        for (int y = r.top; y < r.bottom; y += h) {
            // The last row takes only as many source rows as fit, so it is cut off and not
            // squashed. Mode 12 does the same with columns.
            const int rowHeight = std::min<int>(h, r.bottom - y);
            StretchBlt(dc, r.left, y, r.right - r.left, rowHeight, sdc, sx, sy, w, rowHeight, SRCCOPY);
        }
        R = NoRect;
        break;
    case 12:
        for (int x = r.left; x < r.right; x += w) {
            const int columnWidth = std::min<int>(w, r.right - x);
            StretchBlt(dc, x, r.top, columnWidth, r.bottom - r.top, sdc, sx, sy, columnWidth, h, SRCCOPY);
        }
        R = NoRect;
        break;
    case 13:
        // Tiling starts at the bottom-right corner, so cut tiles fall at the top and left. For a
        // height of 40 and h 16 rows start at 24, 8 and -8, the last showing its lower half.
        for (int y = r.bottom - h; y > r.top - h; y -= h)
            for (int x = r.right - w; x > r.left - w; x -= w)
                BltTile(dc, sdc, x, y, w, h, sx, sy, r);
        R = NoRect;
        break;
    default:
        tiles(r, r.bottom);
        R = TRect(r.right - w, r.top, r.right, r.bottom);
        break;
    }
}

// Handles modes 0 and 10 only. On any other mode, or without a usable image, R comes back
// unchanged and the caller fills it with the colour.
void PaintTextureWithMask(TBitmap* Bmp, TRect& R, const TCacheInfo& CI, int Mode, const TsMaskData& MaskData)
{
    TBitmap* src = ImageBitmap(MaskData);
    // The rectangle holds image above mask, so a tile is half its height.
    const int w = MaskData.Width, a = (MaskData.R.bottom - MaskData.R.top) / 2;
    if (!Bmp || !MaskData.Manager || !src || w <= 0 || a <= 0 || (Mode != 0 && Mode != 10))
        return;
    const TRect r = R;
    const TRect tile(MaskData.R.left, MaskData.R.top, MaskData.R.left + w, MaskData.R.top + a);
    // Mode 10 leaves out the last column, whole or partial. For a width of 100 and w 30 the limit
    // is 70: tiles start at 0, 30 and 60, and x ends at 90.
    const int right = Mode == 10 ? r.right - w : r.right;
    int x = r.left, y = r.top;
    for (; y < r.bottom - a; y += a)
        for (x = r.left; x < right; x += w)
            PaintMaskedPiece(TRect(x, y, std::min<int>(x + w, r.right), y + a), tile, Bmp, MaskData, CI, src);
    if (Mode == 10) {
        if (y == r.top)
            x = r.left;
        // Columns and rows without a tile show the parent. Strip is in Bmp's coordinates, and CI.X
        // and CI.Y carry them over into the parent bitmap.
        auto background = [&](const TRect& Strip) {
            if (Strip.IsEmpty())
                return;
            if (CI.Ready && CI.Bmp)
                BitBlt(Bmp->GetCanvas()->GetHandle(), Strip.left, Strip.top, Strip.right - Strip.left,
                       Strip.bottom - Strip.top, CI.Bmp->GetCanvas()->GetHandle(), Strip.left + CI.X,
                       Strip.top + CI.Y, SRCCOPY);
            else
                FillRectColor(Bmp, Strip, CI.FillColor);
        };
        // y and x still hold where the tiles ended, which is why they are declared outside the
        // loops. If no tile fitted, they equal R's top-left and the whole area gets the
        // background.
        background(TRect(r.left, y, r.right, r.bottom));
        background(TRect(x, r.top, r.right, r.bottom));
    }
    R = NoRect;
}

// D is the target area, S the source area, M the width of the image's edges and Lim how much of
// them may be painted. Where Lim is smaller than M, the band between the painted edge and the
// centre keeps its old pixels.
void PaintBitmapByMargins(TBitmap* Dst, TBitmap* Src, const TRect& D, const TRect& S, const TRect& M,
                          const TRect& Lim, const TEdgeModes& EdgeModes, bool StretchCentre, bool FillCentre)
{
    if (!Dst || !Src)
        return;
    HDC dc = Dst->GetCanvas()->GetHandle(), sdc = Src->GetCanvas()->GetHandle();
    SetStretchBltMode(dc, COLORONCOLOR);
    const int dL = std::min(M.left, Lim.left), dT = std::min(M.top, Lim.top);
    const int dR = std::min(M.right, Lim.right), dB = std::min(M.bottom, Lim.bottom);
    auto blt = [&](int x, int y, int w, int h, int sx, int sy) {
        if (w > 0 && h > 0)
            BitBlt(dc, x, y, w, h, sdc, sx, sy, SRCCOPY);
    };
    // Corners as L shapes: the full margin along the outer edge, the limited one inwards.
    blt(D.left, D.top, M.left, dT, S.left, S.top);
    if (dT != M.top)
        blt(D.left, D.top + dT, dL, M.top - dT, S.left, S.top + dT);
    blt(D.right - M.right, D.top, M.right, dT, S.right - M.right, S.top);
    if (dT != M.top)
        blt(D.right - dR, D.top + dT, dR, M.top - dT, S.right - dR, S.top + dT);
    blt(D.left, D.bottom - dB, M.left, dB, S.left, S.bottom - dB);
    if (dB != M.bottom)
        blt(D.left, D.bottom - M.bottom, dL, M.bottom - dB, S.left, S.bottom - M.bottom);
    blt(D.right - M.right, D.bottom - dB, M.right, dB, S.right - M.right, S.bottom - dB);
    if (dB != M.bottom)
        blt(D.right - dR, D.bottom - M.bottom, dR, M.bottom - dB, S.right - dR, S.bottom - M.bottom);

    // The size of the source's middle part, and 0 when the margins use it up.
    const int cw = std::max(0, int(S.right - S.left) - int(M.right) - int(M.left));
    const int ch = std::max(0, int(S.bottom - S.top) - int(M.bottom) - int(M.top));
    const int dw = (D.right - M.right) - (D.left + M.left), dh = (D.bottom - M.bottom) - (D.top + M.top);
    // Fills one edge between the corners. Only the length is stretched or repeated, while the
    // thickness is copied one to one.
    auto along = [&](bool Stretch, bool Horizontal, int x, int y, int thickness, int sx, int sy) {
        const int length = Horizontal ? dw : dh, source = Horizontal ? cw : ch;
        if (thickness <= 0 || length <= 0)
            return;
        if (Stretch) {
            if (Horizontal)
                StretchBlt(dc, x, y, length, thickness, sdc, sx, sy, source, thickness, SRCCOPY);
            else
                StretchBlt(dc, x, y, thickness, length, sdc, sx, sy, thickness, source, SRCCOPY);
            return;
        }
        // The step is the source length, so 0 would loop forever. The calls below therefore skip
        // edges whose middle part is empty.
        for (int pos = 0; pos < length; pos += source) {
            const int part = std::min(source, length - pos);
            if (Horizontal)
                blt(x + pos, y, part, thickness, sx, sy);
            else
                blt(x, y + pos, thickness, part, sx, sy);
        }
    };
    if (ch != 0)
        along(EdgeModes.left == 1, false, D.left, D.top + M.top, dL, S.left, S.top + M.top);
    if (cw != 0)
        along(EdgeModes.top == 1, true, D.left + M.left, D.top, dT, S.left + M.left, S.top);
    if (ch != 0)
        along(EdgeModes.right == 1, false, D.right - dR, D.top + M.top, dR, S.right - dR, S.top + M.top);
    if (cw != 0)
        along(EdgeModes.bottom == 1, true, D.left + M.left, D.bottom - dB, dB, S.left + M.left, S.bottom - dB);
    if (!FillCentre || dw <= 0 || dh <= 0)
        return;
    if (StretchCentre) {
        StretchBlt(dc, D.left + M.left, D.top + M.top, dw, dh, sdc, S.left + M.left, S.top + M.top, cw, ch, SRCCOPY);
    } else if (cw != 0 && ch != 0) {
        // The centre keeps the full margins M as its border, even where Lim made the edges
        // thinner.
        const TRect area(D.left + M.left, D.top + M.top, D.right - M.right, D.bottom - M.bottom);
        for (int y = area.top; y < area.bottom; y += ch)
            for (int x = area.left; x < area.right; x += cw)
                BltTile(dc, sdc, x, y, cw, ch, S.left + M.left, S.top + M.top, area);
    }
}

// Copies a frame B pixels thick in the order left, top, right, bottom. With X and Y 0, W 100 and B
// 3 the right strip starts at 97 but is 100 wide, so 97 of its columns need clipping.
void BitBltBorder(HDC DstDC, int X, int Y, int W, int H, HDC SrcDC, int SrcX, int SrcY, int B)
{
    // The copies reach past the W x H area; the destination's clip keeps them in.
    BitBlt(DstDC, X, Y, B, H, SrcDC, SrcX, SrcY, SRCCOPY);
    BitBlt(DstDC, X + B, Y, W, B, SrcDC, SrcX + B, SrcY, SRCCOPY);
    BitBlt(DstDC, W - B, Y + B, W, H, SrcDC, SrcX + W - B, SrcY + B, SRCCOPY);
    BitBlt(DstDC, X + B, H - B, W - B, H, SrcDC, SrcX + B, SrcY + H - B, SRCCOPY);
}

// Takes the visible children's areas out of the DC's clip, so that painting the parent does not
// cover them. The clip stays reduced afterwards, so a caller who needs the old one has to save and
// restore the DC.
void ExcludeControlsFromClip(HDC DC, TWinControl* WinControl, int DX, int DY)
{
    if (!WinControl)
        return;
    // Graphic controls have no window of their own and are spared only if the manager's
    // StdImgTransparency is off. Without a default manager only windowed children are.
    const bool graphicToo = DefaultManager && !DefaultManager->Options.StdImgTransparency;
    for (int i = 0; i < WinControl->ControlCount(); ++i) {
        TControl* c = WinControl->Controls(i);
        if (!c->GetVisible() || (!dynamic_cast<TWinControl*>(c) && !graphicToo))
            continue;
        ExcludeClipRect(DC, DX + c->GetLeft(), DY + c->GetTop(), DX + c->GetLeft() + c->GetWidth(),
                        DY + c->GetTop() + c->GetHeight());
    }
}

// Appends the fuchsia runs of the image's two top or two bottom corners as one-row rectangles,
// placed as if the image were drawn Width wide with its first corner row at Y. Rects already in
// the list stay.
void AddCornerKeyRects(TRects& Rects, int Width, const TsMaskData& MaskData, bool Bottom, int Y)
{
    TBitmap* bmp = ImageBitmap(MaskData);
    // MaskType -1: the image has no rows to divide.
    if (!MaskData.Manager || !bmp || MaskData.MaskType < 0)
        return;
    TPixelRows rows = PixelRows32(bmp);
    if (!rows)
        return;
    const int sh = Bottom ? MaskData.WB : MaskData.WT;
    // MaskType + 1 is the number of parts stacked in the rectangle. For a height of 40, MaskType 1
    // and WB 5, the image ends at row 20 and its bottom corners start at row 15.
    const int first = MaskData.R.top +
                      (Bottom ? (MaskData.R.bottom - MaskData.R.top) / (MaskData.MaskType + 1) - MaskData.WB : 0);
    // Every row read below has to lie inside the bitmap. Columns are checked one by one in the
    // loop.
    if (first < 0 || rows.Height < first + sh)
        return;
    auto runs = [&](int Row, int From, int To, int RowY, auto PlaceX) {
        int start = -1;
        // Runs one column past To, which never counts as key, so a run that reaches the last
        // column is still closed and added.
        for (int c = From; c <= To + 1; ++c) {
            const bool key = c <= To && c >= 0 && c < rows.Width && rows.Row(Row)[c] == FuchsiaPixel;
            if (key && start < 0)
                start = c;
            else if (!key && start >= 0) {
                Rects.push_back(TRect(PlaceX(start), RowY, PlaceX(start) + (c - start), RowY + 1));
                start = -1;
            }
        }
    };
    const int left = MaskData.R.left;
    for (int i = 0; i < sh; ++i) {
        const int row = first + i;
        runs(row, left, left + MaskData.WL - 1, Y + i, [&](int c) { return c - left; });
        // Right corners keep their distance from the right edge. Column 17 of an image 20 wide
        // lands at 100 - 3 = 97 when Width is 100.
        runs(row, left + MaskData.Width - MaskData.WR, left + MaskData.Width - 1, Y + i,
             [&](int c) { return Width - (MaskData.Width - (c - left)); });
    }
}

// ---------------------------------------------------------------------------
void PaintSectionBackground32(int SkinIndex, int State, const TRect& Rect, TBitmap* Bitmap,
                              TsSkinManager* SkinManager, TColor KeyColor)
{
    TsSkinManager* m = ManagerOr(SkinManager);
    if (!m || !Bitmap || !m->IsValidSkinIndex(SkinIndex))
        return;
    const TsGenState& p = m->gd[static_cast<std::size_t>(SkinIndex)].Props[std::max(0, std::min(State, 2))];
    // Fuchsia as KeyColor asks for the section's own look. Any other colour replaces it with a
    // plain, opaque fill of that colour.
    const bool own = KeyColor == clFuchsia;
    const int t = own ? p.Transparency : 0;
    const bool whole = Rect == BitmapRect(Bitmap);
    if (t == 100) {
        // Fully transparent: a whole bitmap is cleared to alpha 0, but an area within a larger one
        // keeps what lies there.
        if (whole)
            FillBitmap32Rect(Bitmap, Rect, 0, 0);
        return;
    }
    const TColor c = own ? p.Color : KeyColor;
    const int ip = own ? p.ImagePercent : 0, gp = own ? p.GradientPercent : 0;
    // A copy, because alpha and flag bits are written into the points below and the skin's own
    // data must not change.
    TsGradArray g = own ? p.GradientArray : TsGradArray();
    const int textureIndex = own ? p.TextureIndex : -1;
    const TsMaskData* texture = m->IsValidImgIndex(textureIndex) ? &m->ma[static_cast<std::size_t>(textureIndex)] : nullptr;
    // Plain fills take (100 - t) * 255 div 100; the one-pass gradient and
    // texture takes it rounded.
    const Byte alpha = static_cast<Byte>((100 - t) * 255 / 100);
    if (ip + gp == 100 && gp >= 1 && gp <= 99 && texture && texture->DrawMode == 0 && !g.empty() && g[0].Mode < 2) {
        PaintGradientTexture(Bitmap, Rect, g, ImageBitmap(*texture), texture->R, static_cast<Byte>(ip * 255 / 100),
                             static_cast<Byte>(Round((100 - t) * 255 / 100.0)));
        return;
    }
    const bool textured = ip > 0 && texture;
    if (textured) {
        TRect left = Rect;
        if (texture->MaskType != 0)
            PaintTextureWithMask(Bitmap, left, TCacheInfo(), texture->DrawMode, *texture);
        else
            PaintTexture(Bitmap->GetCanvas(), left, texture->DrawMode, *texture);
        if (left.right != -1)
            FillBitmap32Rect(Bitmap, left, static_cast<TColor>(ColorToRGB(c)), 255);
    }
    if (gp > 0) {
        // Bit 0x10 marks points that bring their own alpha, and those are respected. Otherwise all
        // points get the section's alpha, and the bit is set on the copy.
        if (!g.empty() && !(g[0].Mode & 0x10)) {
            for (TsGradPoint& point : g)
                point.Color.A = alpha;
            g[0].Mode |= 0x10;
        }
        if (textured) {
            TOwned<TBitmap> temp(MakeBitmap32(Rect.right - Rect.left, Rect.bottom - Rect.top));
            const TRect all(0, 0, temp->GetWidth(), temp->GetHeight());
            if (!g.empty())
                PaintGradient(temp.get(), all, g);
            else
                FillBitmap32Rect(temp.get(), all, static_cast<TColor>(ColorToRGB(c)), 255);
            BlendRectUniform(Bitmap, temp.get(), static_cast<Byte>(ip * 255 / 100), Rect.TopLeft(), Inclusive(all));
        } else if (!g.empty()) {
            PaintGradient(Bitmap, Rect, g);
        } else {
            FillBitmap32Rect(Bitmap, Rect, static_cast<TColor>(ColorToRGB(c)), alpha);
        }
    }
    // The texture's share counts only if a texture was really painted. An ImagePercent without a
    // valid image would otherwise pass for covered area.
    const int shares = (textured ? ip : 0) + gp;
    if (shares >= 1 && shares <= 99)
        BlendColorIntoRect(Bitmap, Inclusive(Rect), static_cast<Byte>(shares * 255 / 100), c);
    if (textured || gp > 0)
        return;
    // Reached only when neither texture nor gradient was painted. The top-left pixel speaks for
    // the whole area: 0 means still empty, so the colour goes in with its alpha.
    const Cardinal first = GetBitmap32Pixel(Bitmap, Rect.left, Rect.top);
    if (first == 0)
        FillBitmap32Rect(Bitmap, Rect, static_cast<TColor>(ColorToRGB(c)), alpha);
    else if (t == 0)
        FillBitmap32Rect(Bitmap, Rect, static_cast<TColor>(ColorToRGB(c)), 255);
    else
        TintRectToColor(Bitmap, Rect, c, 100 - t, std::max<Byte>(static_cast<Byte>(first >> 24), alpha));
}

void PaintSkinSectionOnBitmap32(int SkinIndex, int State, const TRect& Rect, TBitmap* Bitmap,
                                TsSkinManager* SkinManager)
{
    TsSkinManager* m = ManagerOr(SkinManager);
    if (!Bitmap || Rect.IsEmpty() || !m || !m->IsValidSkinIndex(SkinIndex) || !InsideBitmap(Rect, Bitmap))
        return;
    const TsGeneralData& section = m->gd[static_cast<std::size_t>(SkinIndex)];
    State = ClampState(section, State);
    // Taken before the background is painted, because the border needs the old pixels behind it
    // and the next step overwrites them.
    TOwned<TBitmap> copy(MakeBitmap32(Rect.right - Rect.left + 1, Rect.bottom - Rect.top + 1));
    BitBlt(copy->GetCanvas()->GetHandle(), 0, 0, copy->GetWidth(), copy->GetHeight(), Bitmap->GetCanvas()->GetHandle(),
           Rect.left, Rect.top, SRCCOPY);
    PaintSectionBackground32(SkinIndex, std::min(State, 2), Rect, Bitmap, m, clFuchsia);
    if (m->IsValidImgIndex(section.BorderIndex)) {
        // The negative position turns Bitmap's coordinates into those of the copy: with Rect.left
        // 10, column 10 of Bitmap is column 0 of the copy.
        TCacheInfo ci = MakeCacheInfo(copy.get(), -Rect.left, -Rect.top);
        PaintSkinImageAlpha(Bitmap, Rect, ci, m->ma[static_cast<std::size_t>(section.BorderIndex)], State);
    }
    // Has to come last and only once, as a second pass would darken translucent pixels again.
    // After painting only a part of the bitmap the colours are left unmultiplied.
    if (Rect == BitmapRect(Bitmap))
        PremultiplyBitmap32Rect(Bitmap, Rect);
}
