/*
 * Edits the pixels of 32-bit bitmaps directly in memory. The routines fetch the rows through
 * PixelRows32 and give up when there are none; the rectangle fills, tints and alpha changes then
 * hand a small per-pixel function to one shared clipped loop. A pixel is the value 0xAARRGGBB, so
 * its bytes lie in memory as blue, green, red, alpha, while a TColor holds red in its lowest byte;
 * colours are therefore reordered before they meet pixels. Skin text picks its colours from the
 * manager and passes through the plain text routine once per contour and once for the text itself.
 * Nothing is kept between calls, but results also depend on the default skin manager, the desktop
 * composition state and the global disabled-look settings.
 */
#include "sAlphaGraph.h"
#include "GdiHandles.h"
#include "sGraphUtilsRows.h"
#include "acntUtils.h"
#include "sVclUtils.h"
#include "sSkinText.h"
#include <algorithm>
#include <cmath>

namespace {

// Byte view of one pixel: index 0 is blue, 1 green, 2 red, 3 alpha. It does no bounds check, so x
// and y must already lie inside the bitmap.
inline Byte* Px(const TPixelRows& rows, int x, int y)
{
    return reinterpret_cast<Byte*>(rows.Row(y) + x);
}

// An exclusive rectangle limited to the bitmap; empty when nothing is left.
TRect ClipToRows(const TRect& R, const TPixelRows& Rows)
{
    return TRect(std::max<LONG>(R.left, 0), std::max<LONG>(R.top, 0), std::min<LONG>(R.right, Rows.Width),
                 std::min<LONG>(R.bottom, Rows.Height));
}

// Calls f with a reference to each pixel of the exclusive rectangle, so f can change it in place.
// A rectangle that is inverted or wholly outside gives clip edges that cross, and the loops simply
// do not run.
template <class F>
void ForEachPixelIn(const TRect& R, const TPixelRows& Rows, F f)
{
    const TRect clip = ClipToRows(R, Rows);
    for (int y = clip.top; y < clip.bottom; ++y)
        for (int x = clip.left; x < clip.right; ++x)
            f(Rows.Row(y)[x]);
}

} // namespace

void FillBitmap32Rect(TBitmap* Bitmap, const TRect& Rect, TColor Color, Byte Alpha)
{
    TPixelRows rows = PixelRows32(Bitmap);
    if (!rows)
        return;
    // Red and blue change places and alpha goes on top: the TColor 0x0000FF (red) with Alpha 0x80
    // is stored as 0x80FF0000.
    const Cardinal value = (SwapRedBlue(static_cast<Cardinal>(Color)) & 0xFFFFFFu) | (Cardinal(Alpha) << 24);
    ForEachPixelIn(Rect, rows, [value](Cardinal& p) { p = value; });
}

void BlendColorIntoRect(TBitmap* Bitmap, const TRect& Rect, Byte Weight, TColor Color)
{
    TPixelRows rows = PixelRows32(Bitmap);
    if (!rows)
        return;
    const TColor rgb = ColorToRGB(Color);
    // Blue, green, red, to match the byte order of the pixel that the loop indexes with c.
    const int colour[3] = {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
    // The shared loop excludes the right and bottom edges, so one is added to each to cover the
    // inclusive Rect.
    const TRect inclusive(Rect.left, Rect.top, Rect.right + 1, Rect.bottom + 1);
    ForEachPixelIn(inclusive, rows, [&](Cardinal& p) {
        Byte* b = reinterpret_cast<Byte*>(&p);
        // The weights add up to 255 but the divisor is 256, so results land slightly low: old 200,
        // colour 100 and Weight 128 give 38300 / 256 = 149, and Weight 255 turns 200 into 199.
        for (int c = 0; c < 3; ++c)
            b[c] = static_cast<Byte>((b[c] * Weight + colour[c] * (255 - Weight)) / 256);
    });
}

void TintRectToColor(TBitmap* Bitmap, const TRect& Rect, TColor Color, int Percent, Byte Alpha)
{
    TPixelRows rows = PixelRows32(Bitmap);
    if (!rows)
        return;
    const TColor rgb = ColorToRGB(Color);
    const int colour[3] = {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
    ForEachPixelIn(Rect, rows, [&](Cardinal& p) {
        Byte* b = reinterpret_cast<Byte*>(&p);
        // The difference is signed, so channels move up or down: 200 towards 100 at 30 percent
        // gives 200 - 30 = 170. Percent must stay within 0 to 100, or the result can leave the
        // byte range and wrap.
        for (int c = 0; c < 3; ++c)
            b[c] = static_cast<Byte>(b[c] - Percent * (b[c] - colour[c]) / 100);
        b[3] = Alpha;
    });
}

void SetBitmap32Alpha(TBitmap* Bitmap, const TRect& Rect, Byte Alpha, Cardinal Key)
{
    TPixelRows rows = PixelRows32(Bitmap);
    if (!rows)
        return;
    // Callers pass rectangles with unlimited edges: only the part inside is touched.
    const bool keyed = Key != static_cast<Cardinal>(clNone);
    ForEachPixelIn(Rect, rows, [&](Cardinal& p) {
        // The comparison covers all 32 bits, so a pixel with the key's colour but another alpha is
        // still changed.
        if (!keyed || p != Key)
            p = (p & 0xFFFFFFu) | (Cardinal(Alpha) << 24);
    });
}

void ClearTransparentWhite(TBitmap* Bitmap)
{
    TPixelRows rows = PixelRows32(Bitmap);
    if (!rows)
        return;
    ForEachPixelIn(TRect(0, 0, rows.Width, rows.Height), rows, [](Cardinal& p) {
        if (p == 0x00FFFFFFu)
            p = 0;
    });
}

// ---------------------------------------------------------------------------
void PremultiplyBitmap32(TBitmap* Bitmap)
{
    // The size is read from the bitmap before any rows are fetched, so null has to be caught here.
    if (Bitmap)
        PremultiplyBitmap32Rect(Bitmap, TRect(0, 0, Bitmap->GetWidth(), Bitmap->GetHeight()));
}

// Scales the colour bytes in place and leaves alpha as it was. It must run once per image: a
// channel of 200 at alpha 128 becomes 100, and a second pass would make it 50.
void PremultiplyBitmap32Rect(TBitmap* Bitmap, const TRect& Rect)
{
    TPixelRows rows = PixelRows32(Bitmap);
    if (!rows)
        return;
    const bool composition = IsAeroEnabled();
    ForEachPixelIn(Rect, rows, [composition](Cardinal& p) {
        if (p == 0x00FFFFFFu) {
            p = 0;
            return;
        }
        Byte* b = reinterpret_cast<Byte*>(&p);
        const int a = b[3];
        // Judged on the channels before scaling, so a bright pixel with low alpha counts as
        // near-white too; the cap then has no effect if its scaled value is already below 244.
        const bool nearWhite = !composition && b[0] >= 245 && b[1] >= 245 && b[2] >= 245;
        for (int c = 0; c < 3; ++c) {
            // Shifting by 8 divides by 256, so even opaque pixels lose a little: 255 * 255 >> 8 is
            // 254.
            int value = b[c] * a >> 8;
            b[c] = static_cast<Byte>(nearWhite ? std::min(value, 244) : value);
        }
    });
}

void MakeAlphaFromCorner(TBitmap* Bitmap)
{
    TPixelRows rows = PixelRows32(Bitmap);
    if (!rows)
        return;
    // A single pixel with non-zero alpha means the bitmap already has an alpha channel, and it is
    // left untouched. This also makes a repeated call harmless.
    for (int y = 0; y < rows.Height; ++y)
        for (int x = 0; x < rows.Width; ++x)
            if (rows.Row(y)[x] >> 24)
                return;
    const Cardinal key = rows.Row(rows.Height - 1)[0] & 0xFFFFFFu;
    // All alphas are known to be 0 here, so whole pixels can be compared with the key without
    // masking.
    for (int x = 0; x < rows.Width; ++x)
        for (int y = 0; y < rows.Height; ++y)
            if (rows.Row(y)[x] != key)
                rows.Row(y)[x] |= 0xFF000000u;
}

HICON CreateIconFromAlphaBitmap(TBitmap* Bitmap)
{
    if (!Bitmap || Bitmap->GetWidth() <= 0 || Bitmap->GetHeight() <= 0)
        return nullptr;
    // This converts the caller's own bitmap, not a copy.
    Bitmap->SetPixelFormat(pf32bit);
    TPixelRows rows = PixelRows32(Bitmap);
    if (!rows)
        return nullptr;
    // An 8-bit mask with a grey palette: each byte is 255 minus the alpha.
    struct {
        // BITMAPINFO has room for one palette entry only, so the header is followed by a full
        // table of 256.
        BITMAPINFOHEADER Header;
        RGBQUAD Colors[256];
    } info{};
    info.Header.biSize = sizeof(BITMAPINFOHEADER);
    info.Header.biWidth = rows.Width;
    // A negative height makes the rows run top-down, so mask row y matches bitmap row y.
    info.Header.biHeight = -rows.Height;
    info.Header.biPlanes = 1;
    info.Header.biBitCount = 8;
    info.Header.biCompression = BI_RGB;
    info.Header.biClrUsed = 256;
    for (int i = 0; i < 256; ++i)
        info.Colors[i] = RGBQUAD{Byte(i), Byte(i), Byte(i), 0};
    void* bits = nullptr;
    TBitmapHandle mask(
        CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!mask)
        return nullptr;
    // DIB rows are padded to a multiple of four bytes: a width of 13 gives a stride of 16.
    const int stride = (rows.Width + 3) & ~3;
    for (int y = 0; y < rows.Height; ++y)
        for (int x = 0; x < rows.Width; ++x)
            static_cast<Byte*>(bits)[y * stride + x] = static_cast<Byte>(255 - (rows.Row(y)[x] >> 24));
    GdiFlush();
    ICONINFO icon{};
    icon.fIcon = TRUE;
    icon.hbmColor = Bitmap->GetHandle();
    icon.hbmMask = mask.Get();
    // CreateIconIndirect copies both bitmaps, so the mask can be released on return and Bitmap
    // stays with the caller.
    return CreateIconIndirect(&icon);
}

// ---------------------------------------------------------------------------
void CopyPixelsByFuchsiaKey(TBitmap* Target, TBitmap* Source, const TRect& Rect, const TPoint& SrcPos,
                            int MaskIndex, TsSkinManager* SkinManager, int Corner)
{
    TPixelRows target = PixelRows32(Target), source = PixelRows32(Source);
    if (!target || !source)
        return;
    // Limited by what the source still has to the right of SrcPos: a 20 wide Rect with a 30 wide
    // source read from x = 15 copies 15 columns.
    const int cols = std::min<int>(Rect.right - Rect.left, source.Width - SrcPos.x);
    const int rowCount = std::min<int>(Rect.bottom - Rect.top, source.Height - SrcPos.y);
    if (cols < 0 || rowCount < 0)
        return;

    TPixelRows key;
    TPoint keyOrigin;
    if (MaskIndex != -1) {
        TsSkinManager* manager = SkinManager ? SkinManager : DefaultManager;
        if (!manager || !manager->IsValidImgIndex(MaskIndex))
            return;
        const TsMaskData& mask = manager->ma[static_cast<std::size_t>(MaskIndex)];
        key = PixelRows32(mask.Bmp ? mask.Bmp : manager->MasterBitmap);
        if (!key)
            return;
        keyOrigin = mask.R.TopLeft();
        // The right-hand corners start WR pixels before the image's right edge: R.left 0, Width 30
        // and WR 8 give x = 22. The bottom corners do the same with WB.
        if (Corner == 14 || Corner == 17)
            keyOrigin.x = mask.R.left + mask.Width - mask.WR;
        if (Corner == 16 || Corner == 17)
            keyOrigin.y = mask.R.top + mask.Height - mask.WB;
    }
    // Every pixel of the three bitmaps is checked against its own bounds: the
    // area, the source position and the key corner each may reach outside.
    for (int j = 0; j < rowCount; ++j)
        for (int i = 0; i < cols; ++i) {
            const int tx = Rect.left + i, ty = Rect.top + j, sx = SrcPos.x + i, sy = SrcPos.y + j;
            if (!target.Contains(tx, ty) || !source.Contains(sx, sy))
                continue;
            Cardinal& t = target.Row(ty)[tx];
            if (MaskIndex == -1) {
                // The alpha is cleared before the test, so pixels that are not fuchsia keep their
                // colour but end with alpha 0.
                t &= 0xFFFFFFu;
                if (t == 0x00FF00FFu)
                    t = source.Row(sy)[sx];
                continue;
            }
            // The key is read from the corner's origin in step with the area, and outside the key
            // bitmap nothing is copied.
            const int kx = keyOrigin.x + i, ky = keyOrigin.y + j;
            if (key.Contains(kx, ky) && (key.Row(ky)[kx] & 0xFFFFFFu) == 0xFF00FFu)
                t = source.Row(sy)[sx];
        }
}

// ---------------------------------------------------------------------------
void DrawTextOnBitmap32(TBitmap* Bitmap, const void* Text, bool AlphaMode, const TRect& Rect, UINT Format,
                        TColor Color, bool AnsiText)
{
    TPixelRows rows = PixelRows32(Bitmap);
    const int w = Rect.right - Rect.left, h = Rect.bottom - Rect.top;
    if (!rows || !Text || w <= 0 || h <= 0)
        return;
    // The text is rendered on a scratch bitmap of Rect's size, where black is full ink and white
    // is none, and then mixed into the target pixel by pixel.
    TOwned<TBitmap> rendered(MakeBitmap32(w, h));
    TCanvas* canvas = rendered->GetCanvas();
    canvas->GetFont()->Assign(Bitmap->GetCanvas()->GetFont());
    HDC dc = canvas->GetHandle();
    PaintSolidRect(dc, TRect(0, 0, w, h), clWhite);
    {
        TSelectObject font(dc, canvas->GetFont()->GetHandle());
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        RECT area{0, 0, w, h};
        UINT format = Format;
        if (AnsiText) {
            const std::string drawn = WithoutHiddenPrefix(std::string(static_cast<const char*>(Text)), format);
            DrawTextA(dc, drawn.c_str(), static_cast<int>(drawn.size()), &area, format);
        } else {
            const String drawn = WithoutHiddenPrefix(String(static_cast<const wchar_t*>(Text)), format);
            DrawTextW(dc, drawn.c_str(), static_cast<int>(drawn.size()), &area, format);
        }
        // GDI may batch drawing calls; they must be finished before the pixels are read directly
        // below.
        GdiFlush();
    }
    TPixelRows text = PixelRows32(rendered.get());
    if (!text)
        return;
    const TColor rgb = ColorToRGB(Color);
    const int m[3] = {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
    // Starts at the first row that falls inside the target: with Rect.top = -3 the rendering is
    // read from its row 3 into target row 0.
    for (int y = std::max<int>(0, -Rect.top); y < h && Rect.top + y < rows.Height; ++y)
        for (int x = std::max<int>(0, -Rect.left); x < w && Rect.left + x < rows.Width; ++x) {
            const Cardinal r = text.Row(y)[x];
            // Pixels without ink must be skipped, not blended with zero effect: the code below
            // would set their alpha or darken them by rounding.
            if (r == 0x00FFFFFFu || r == 0xFFFFFFFFu)
                continue;
            const Byte* s = reinterpret_cast<const Byte*>(&r);
            Byte* t = Px(rows, Rect.left + x, Rect.top + y);
            if (!AlphaMode) {
                t[3] = 255;
                // Each channel uses its own rendered value, which keeps coloured edge smoothing. s
                // is the share of the old pixel: 0 gives the text colour, and 128 over an old 200
                // with black text gives 100.
                for (int c = 0; c < 3; ++c)
                    t[c] = static_cast<Byte>(((t[c] - m[c]) * s[c] + m[c] * 256) >> 8);
                continue;
            }
            const bool black = (r & 0xFFFFFFu) == 0;
            // Despite its name, this is the background's share, the brightness of the rendered
            // pixel: low where there is much ink. Ink shows up as 255 - coverage in the alpha.
            const int coverage = black ? 1 : static_cast<int>(std::nearbyint(0.299 * s[2] + 0.587 * s[1] + 0.114 * s[0]));
            // Alpha only rises, so text over an opaque area leaves it opaque.
            const int l = std::max<int>(t[3], black ? 254 : 255 - coverage);
            t[3] = static_cast<Byte>(l);
            // Mixes as in the opaque case, then scales by the new alpha. White text fully inked
            // over an empty pixel has coverage 1 and l 254, giving 65025 * 254 >> 16 = 252.
            for (int c = 0; c < 3; ++c)
                t[c] = static_cast<Byte>((((t[c] - m[c]) * coverage + m[c] * 256) * l) >> 16);
        }
}

void DrawSkinTextOnBitmap32(TBitmap* Bitmap, const String& Text, bool AlphaMode, const TRect& Rect, UINT Format,
                            int SkinIndex, int State, TsSkinManager* SkinManager)
{
    if (!Bitmap || Text.empty() || Rect.IsEmpty())
        return;
    TsSkinManager* manager = SkinManager ? SkinManager : DefaultManager;
    if (!manager || !manager->IsValidSkinIndex(SkinIndex)) {
        DrawTextOnBitmap32(Bitmap, Text.c_str(), AlphaMode, Rect, Format, Bitmap->GetCanvas()->GetFont()->GetColor());
        return;
    }
    const TsGeneralData& section = manager->gd[static_cast<std::size_t>(SkinIndex)];
    // States outside 0 to 2 use the nearest of the three property sets.
    const TsFontColor& colours = section.Props[std::clamp(State, 0, 2)].FontColor;
    if (AlphaMode) {
        const struct {
            TColor Color;
            int DX, DY;
        } contours[] = {{colours.Left, -1, 0}, {colours.Top, 0, -1}, {colours.Right, 1, 0}, {colours.Bottom, 0, 1}};
        // Each contour is the whole text moved one pixel to its side, and -1 means that side has
        // none. The main text is drawn last so that it lies on top.
        for (const auto& contour : contours)
            if (contour.Color != -1)
                DrawTextOnBitmap32(Bitmap, Text.c_str(), true, OffsetRectCopy(Rect, contour.DX, contour.DY), Format,
                                   contour.Color);
    }
    DrawTextOnBitmap32(Bitmap, Text.c_str(), AlphaMode, Rect, Format, colours.Color);
}

// ---------------------------------------------------------------------------
void ApplyControlBitmapEffects(TBitmap* Bitmap, Byte Flags, TWinControl* Control, const TCacheInfo& CacheInfo,
                               const TPoint& Offset)
{
    if (!PixelRows32(Bitmap))
        return;
    // Desaturation comes before the blend, so the background mixed in afterwards keeps its own
    // colours.
    if (Flags & 2) {
        if (DisabledSaturation == -100)
            MakeGrayscale(Bitmap);
        else
            ForEachBitmapPixel(Bitmap, SaturationPixelProc, DisabledSaturation * 255 / 100, clFuchsia);
    }
    if (Flags & 1) {
        // The edges are inclusive, as BlendColorIntoRect expects, hence the - 1.
        TRect r(0, 0, Bitmap->GetWidth() - 1, Bitmap->GetHeight() - 1);
        if (CacheInfo.Ready) {
            OffsetRect(&r, CacheInfo.X + Offset.x, CacheInfo.Y + Offset.y);
            BlendRectExceptKey(Bitmap, 0, 0, 0x00FF00FFu, DisabledBlend, r, CacheInfo.Bmp);
        } else {
            // A fuchsia fill colour stands for no colour, and the control's own is used instead.
            TColor colour = CacheInfo.FillColor == clFuchsia ? GetControlColor(Control) : CacheInfo.FillColor;
            BlendColorIntoRect(Bitmap, r, DisabledBlend, colour);
        }
    }
}
