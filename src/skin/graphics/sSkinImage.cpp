/*
 * Draws skin images into 32-bit bitmaps, mixing source and target through a mask that lies in the
 * rows below the image: mask 0 shows the source, 255 keeps the target, and fuchsia source pixels
 * are keyed out. The three nine-part painters meet in PaintNineParts, which picks the state, cuts
 * the target into corners, edges and centre and has a TNinePart copy, tile or stretch each part.
 * Stretching borrows scratch blocks from a pool behind a mutex, the only changing state kept
 * between calls. PaintControlCorners works on an already painted control cache and puts the
 * parent's background into its keyed corner pixels.
 */
#include "sSkinImage.h"
#include "acntUtils.h"
#include "sAlphaGraph.h"
#include "sGraphUtilsRows.h"
#include "sVclUtils.h"
#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// One unscaled block, as ClipPart leaves it. After a false result Width or Height may be zero or
// negative, so the fields are usable only after true.
struct TPart {
    int DstX = 0, DstY = 0, SrcX = 0, SrcY = 0, Width = 0, Height = 0;
};

// The block both rectangles and both bitmaps hold; SrcExtra rows below the
// source (its mask) must exist too.
bool ClipPart(const TRect& DstRect, const TRect& SrcRect, const TPixelRows& dst, const TPixelRows& src, int SrcExtra,
              TPart& p)
{
    p.DstX = DstRect.left;
    p.DstY = DstRect.top;
    p.SrcX = SrcRect.left;
    p.SrcY = SrcRect.top;
    // Taking the smaller size means a part is never scaled here; a larger target keeps its
    // remaining pixels.
    p.Width = std::min(DstRect.right - DstRect.left, SrcRect.right - SrcRect.left);
    p.Height = std::min(DstRect.bottom - DstRect.top, SrcRect.bottom - SrcRect.top);
    // Both sides move by the same shift, so pixels stay paired. With DstX -3, SrcX 2 and Width 10
    // the shift is 3: DstX becomes 0, SrcX 5 and Width 7.
    const int shiftX = std::max({0, -p.DstX, -p.SrcX}), shiftY = std::max({0, -p.DstY, -p.SrcY});
    p.DstX += shiftX;
    p.SrcX += shiftX;
    p.Width -= shiftX;
    p.DstY += shiftY;
    p.SrcY += shiftY;
    p.Height -= shiftY;
    p.Width = std::min({p.Width, dst.Width - p.DstX, src.Width - p.SrcX});
    // SrcExtra is taken off the source height because the callers read the mask that many rows
    // below each image row, without a further bounds check.
    p.Height = std::min({p.Height, dst.Height - p.DstY, src.Height - SrcExtra - p.SrcY});
    return p.Width > 0 && p.Height > 0;
}

// Rows from an image pixel down to its mask pixel. R spans image and mask together, so an R 40
// rows high gives 20.
int MaskShift(const TsMaskData& MaskData) { return (MaskData.R.bottom - MaskData.R.top) / 2; }

// In memory the order is blue, green, red, alpha, so index 2 is the red used as mask value and
// index 3 the alpha. The pointer aliases the pixel; writing through it changes the bitmap.
Byte* Bytes(Cardinal& Pixel) { return reinterpret_cast<Byte*>(&Pixel); }

// CI.X and CI.Y move a target position into the background bitmap. On false, Pixel is left as the
// caller set it.
bool BackgroundOf(const TCacheInfo& CI, const TPixelRows& bg, int X, int Y, Cardinal& Pixel)
{
    const int bx = CI.X + X, by = CI.Y + Y;
    if (!bg || !bg.Contains(bx, by))
        return false;
    Pixel = bg.Row(by)[bx];
    return true;
}

// The alpha rule of the alpha copiers for a mask red of mr.
void BuildAlpha(Byte& Alpha, int mr)
{
    // Whatever the branch, the result is the larger of the old alpha and 255 - mr: mask 55 turns
    // alpha 0 into 200 and leaves 220 alone. Painting over a pixel thus never makes it more
    // transparent.
    if (Alpha == 0)
        Alpha = static_cast<Byte>(255 - mr);
    else if (Alpha < 255)
        Alpha = static_cast<Byte>(std::max<int>(Alpha, 255 - mr));
}

// The fuchsia rule of the alpha copiers: the background pixel, else a clear target.
void FuchsiaToBackground(Cardinal& d, const TCacheInfo& CI, const TPixelRows& bg, int X, int Y)
{
    Cardinal background = 0;
    // A background pixel is taken whole, with its alpha. Without one just the alpha is zeroed and
    // the colour bytes stay.
    if (CI.Ready && BackgroundOf(CI, bg, X, Y, background))
        d = background;
    else
        Bytes(d)[3] = 0;
}

// Body of both alpha copiers: a negative Opacity selects the mix by mask alone, 0 to 255 scales
// the source weight as well. Weights come from the mask red for all three channels.
void CopyMaskedFadedImpl(const TRect& DstRect, const TRect& SrcRect, TBitmap* Dst, const TsMaskData& MaskData,
                         const TCacheInfo& CI, TBitmap* Src, int Opacity)
{
    TPixelRows dst = PixelRows32(Dst), src = PixelRows32(Src);
    const int shift = MaskShift(MaskData);
    TPart p;
    // The row views are tested before ClipPart, which reads their sizes.
    if (!dst || !src || !ClipPart(DstRect, SrcRect, dst, src, shift, p))
        return;
    const TPixelRows bg = CI.Ready ? PixelRows32(CI.Bmp) : TPixelRows();
    for (int row = 0; row < p.Height; ++row)
        for (int col = 0; col < p.Width; ++col) {
            Cardinal s = src.Row(p.SrcY + row)[p.SrcX + col];
            Cardinal m = src.Row(p.SrcY + row + shift)[p.SrcX + col];
            Cardinal& d = dst.Row(p.DstY + row)[p.DstX + col];
            // The whole 32-bit value is compared, so a fuchsia colour with a different alpha byte
            // is mixed like any other pixel.
            if (s == FuchsiaPixel) {
                FuchsiaToBackground(d, CI, bg, p.DstX + col, p.DstY + row);
                continue;
            }
            const int mr = Bytes(m)[2];
            Byte* t = Bytes(d);
            const Byte* sb = Bytes(s);
            if (Opacity < 0) {
                // The two weights add up to 255 while the shift divides by 256, so 255 over 255
                // gives 254. MixThroughMask uses weights that add up to 256 and does not lose this
                // step; the two formulas are not interchangeable pixel for pixel.
                for (int c = 0; c < 3; ++c)
                    t[c] = static_cast<Byte>((t[c] * mr + sb[c] * (255 - mr)) >> 8);
            } else {
                // Opacity 128 with mask 55 gives k = 128 * 200 >> 8 = 100, so the source weighs
                // 100 of 256 and the target 155.
                const int k = (Opacity * (255 - mr)) >> 8;
                for (int c = 0; c < 3; ++c)
                    t[c] = static_cast<Byte>((t[c] * (255 - k) + sb[c] * k) >> 8);
            }
            // Alpha follows the mask alone; Opacity has no part in it.
            BuildAlpha(t[3], mr);
        }
}

// Blocks for resampled parts, reused from paint to paint: a fresh block as
// large as a window costs a page fault per page on its first writing. Each
// caller borrows its own for the time of one part, so threads never share
// one. (A block per thread would need a per-thread object with a destructor,
// which this toolchain cannot end safely while several threads run.)
class TPartBuffer {
public:
    // Takes the block returned last. With an empty pool pixels_ starts empty and ScalePart sizes
    // it.
    TPartBuffer()
    {
        TFree& free = Free();
        std::lock_guard<std::mutex> guard(free.Lock);
        if (!free.Blocks.empty()) {
            // The move leaves an empty vector in the pool, which pop_back then drops; both steps
            // must stay under the lock.
            pixels_ = std::move(free.Blocks.back());
            free.Blocks.pop_back();
        }
    }
    // The block goes back with its size intact, so a later part of the same or a smaller size
    // needs no resize. When the pool is full the block is freed with the object.
    ~TPartBuffer()
    {
        TFree& free = Free();
        std::lock_guard<std::mutex> guard(free.Lock);
        // Two parts (image and mask) for each of a few painting threads.
        if (free.Blocks.size() < 8)
            free.Blocks.push_back(std::move(pixels_));
    }
    // A block has one holder at a time; a copied buffer would give back a second one.
    TPartBuffer(const TPartBuffer&) = delete;
    TPartBuffer& operator=(const TPartBuffer&) = delete;
    // The reference, and any pointer into the pixels, is good only while this object lives;
    // afterwards another thread may be writing to the block.
    std::vector<Cardinal>& Pixels() { return pixels_; }

private:
    // Blocks may be touched only while Lock is held.
    struct TFree {
        std::mutex Lock;
        std::vector<std::vector<Cardinal>> Blocks;
    };
    static TFree& Free()
    {
        // A static inside a function is created on first use, and the language makes that happen
        // once even if several threads arrive together.
        static TFree free;
        return free;
    }
    // Holds leftovers of earlier parts, so nobody may count on zeroed pixels.
    std::vector<Cardinal> pixels_;
};

// SrcRect of the source resampled to Width x Height with Filter, in memory
// (temporary bitmaps cost far more than the pixels). Parts one pixel wide or
// high are widened to two first, which the resampler needs; others are read
// where they lie.
const Cardinal* ScalePart(const TPixelRows& Src, const TRect& SrcRect, int Width, int Height, int Filter,
                          std::vector<Cardinal>& Out)
{
    // The result points into Out, row after row with Width pixels each, and is lost when Out is
    // resized or destroyed.
    const int sw = SrcRect.right - SrcRect.left, sh = SrcRect.bottom - SrcRect.top;
    const int pw = std::max(sw, 2), ph = std::max(sh, 2);
    // Widened before multiplying, so that a large target cannot overflow int.
    const size_t size = static_cast<size_t>(Width) * static_cast<size_t>(Height);
    // Out only grows. It may be longer than this part needs, so its size says nothing about the
    // part.
    if (Out.size() < size)
        Out.resize(size);
    Cardinal* out = Out.data();
    // The pointer starts at the part's first pixel while the stride stays that of the whole
    // bitmap, which lets the resampler step over the pixels beside the part.
    if (pw == sw && ph == sh) {
        ResamplePixels(Src.Row(SrcRect.top) + SrcRect.left, pw, ph, Src.Stride, out, Width, Height, Filter);
        return out;
    }
    std::vector<Cardinal> part(static_cast<size_t>(pw) * ph);
    // A size of 1 is doubled, as both 0 * 1 / 2 and 1 * 1 / 2 give index 0. A size of 2 or more
    // maps each index to itself.
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x)
            part[static_cast<size_t>(y) * pw + x] = Src.Row(SrcRect.top + y * sh / ph)[SrcRect.left + x * sw / pw];
    // The stride is in bytes, four to a pixel.
    ResamplePixels(part.data(), pw, ph, 4 * static_cast<std::ptrdiff_t>(pw), out, Width, Height, Filter);
    return out;
}

// Where StretchBlt in COLORONCOLOR mode takes each of Targets pixels from
// when it stretches Sources pixels along a row, or with Vertical down a
// column, as measured on the platform. Growing, each target pixel takes the
// source pixel under its centre, a centre on a border taking the pixel
// before it. Shrinking, each source pixel falls to the target pixel under
// its centre (the same way), and each target pixel keeps the last of its
// source pixels along a row, the first down a column; a one-pixel row keeps
// the one before the last.
void StretchBltPicks(int Targets, int Sources, bool Vertical, std::vector<int>& Picks)
{
    Picks.resize(static_cast<size_t>(Targets));
    // The products of two sizes below are formed in 64 bits to keep them from overflowing.
    const Int64 targets = Targets, sources = Sources;
    if (Targets >= Sources) {
        // The - 1 sends a centre lying on a border to the pixel before it. Two sources on three
        // targets give (1 * 2 - 1) / 6 = 0, (3 * 2 - 1) / 6 = 0 and (5 * 2 - 1) / 6 = 1; the
        // middle one is the border case.
        for (Int64 c = 0; c < targets; ++c)
            Picks[static_cast<size_t>(c)] = static_cast<int>(((2 * c + 1) * sources - 1) / (2 * targets));
        return;
    }
    // Targets is below Sources here, so Sources is at least 2 and the index cannot go negative.
    if (Targets == 1 && !Vertical) {
        Picks[0] = Sources - 2;
        return;
    }
    Int64 previous = -1;
    // Five sources on two targets: sources 0 to 2 fall to target 0, sources 3 and 4 to target 1. A
    // row keeps the last of each group, 2 and 4, a column the first, 0 and 3. As c rises by at
    // most one per step, no target is left without a pick.
    for (Int64 j = 0; j < sources; ++j) {
        const Int64 c = ((2 * j + 1) * targets - 1) / (2 * sources);
        if (!Vertical || c != previous)
            Picks[static_cast<size_t>(c)] = static_cast<int>(j);
        // Starting from -1 makes source 0 count as the first of its group.
        previous = c;
    }
}

// Target pixels mixed with source pixels through the mask, channel by
// channel, t := ((t - s) * m + s * 256) shr 8, alpha 255. The sum is
// t * m + s * (256 - m): one multiply-add of the pairs (t, s) and
// (m, 256 - m) per channel, exact in 32 bits.
void MixThroughMask(Cardinal* Target, const Cardinal* Source, const Cardinal* Mask, int Count)
{
    // Shared by both loops: the vector loop stops at a multiple of four and the scalar loop goes
    // on from there, or does the whole row without SSE2.
    int c = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    // Loads and stores are the unaligned kind, because a row may start at any pixel of the bitmap.
    for (; c + 4 <= Count; c += 4) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Target + c));
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Source + c));
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Mask + c));
        __m128i halves[2];
        // Each half widens two of the four pixels from 8 to 16 bits per channel, which the
        // multiply-add needs.
        for (int half = 0; half < 2; ++half) {
            const __m128i tw = half ? _mm_unpackhi_epi8(t, zero) : _mm_unpacklo_epi8(t, zero);
            const __m128i sw = half ? _mm_unpackhi_epi8(s, zero) : _mm_unpacklo_epi8(s, zero);
            const __m128i mw = half ? _mm_unpackhi_epi8(m, zero) : _mm_unpacklo_epi8(m, zero);
            // 256 - m lies between 1 and 256, which fits a signed 16-bit lane.
            const __m128i rest = _mm_sub_epi16(full, mw);
            // Interleaving puts t beside s and m beside 256 - m, so each madd lane is one channel.
            // For t 100, s 200, m 64 it is 6400 + 38400 = 44800, and the shift gives 175.
            const __m128i low = _mm_srai_epi32(
                _mm_madd_epi16(_mm_unpacklo_epi16(tw, sw), _mm_unpacklo_epi16(mw, rest)), 8);
            const __m128i high = _mm_srai_epi32(
                _mm_madd_epi16(_mm_unpackhi_epi16(tw, sw), _mm_unpackhi_epi16(mw, rest)), 8);
            // The values are already 0 to 255, so the saturating packs clamp nothing.
            halves[half] = _mm_packs_epi32(low, high);
        }
        // The alpha lanes were mixed along with the colours; the OR overwrites them with 255.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Target + c),
                         _mm_or_si128(_mm_packus_epi16(halves[0], halves[1]), opaque));
    }
#endif
    for (; c < Count; ++c) {
        Byte* t = Bytes(Target[c]);
        const Byte* sb = reinterpret_cast<const Byte*>(Source + c);
        const Byte* mb = reinterpret_cast<const Byte*>(Mask + c);
        // Each channel has its own mask channel, so a coloured mask weighs red, green and blue
        // apart. t - sb may be negative, but the added sb * 256 keeps the sum at zero or above,
        // and the result equals that of the vector loop.
        for (int k = 0; k < 3; ++k)
            t[k] = static_cast<Byte>(((t[k] - sb[k]) * mb[k] + sb[k] * 256) >> 8);
        t[3] = 255;
    }
}

// Plain mixes channel by channel with the matching mask channel. Alpha and Faded weigh all
// channels by the mask red and never lower the target's alpha; Faded also applies Opacity.
enum class TStretchKind { Plain, Alpha, Faded };

// Scales image and mask separately, by resampling or by picking pixels, and then mixes them row by
// row into the target. Smoothing matters to Plain alone and Opacity to Faded alone.
void StretchMaskedImpl(TBitmap* Dst, const TRect& DstRect, TBitmap* Src, const TRect& SrcRect, int MaskOffset,
                       bool Smoothing, TStretchKind Kind, int Opacity)
{
    const int x = DstRect.left, y = DstRect.top, w = DstRect.right - x, h = DstRect.bottom - y;
    // A negative target origin is refused, not clipped; overhang to the right and below is cut
    // further down.
    if (!Dst || !Src || x < 0 || y < 0 || w <= 0 || h <= 0 || Dst->GetWidth() < 2 || Dst->GetHeight() < 2)
        return;
    const int sw = SrcRect.right - SrcRect.left, sh = SrcRect.bottom - SrcRect.top;
    if (sw <= 0 || sh <= 0)
        return;
    // Offset 0 means there is no mask, and GDI does the whole job with its own clipping.
    if (MaskOffset == 0) {
        HDC dc = Dst->GetCanvas()->GetHandle();
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, x, y, w, h, Src->GetCanvas()->GetHandle(), SrcRect.left, SrcRect.top, sw, sh, SRCCOPY);
        return;
    }
    // From here on pixels are read straight from memory, so the image and its mask MaskOffset rows
    // lower must both lie inside the source.
    if (SrcRect.left < 0 || SrcRect.top < 0 || SrcRect.right > Src->GetWidth() ||
        SrcRect.bottom + MaskOffset > Src->GetHeight())
        return;
    TPixelRows dst = PixelRows32(Dst), src = PixelRows32(Src);
    if (!dst || !src)
        return;
    // Only the number of pixels written is cut. The scaling below still uses w and h, so a target
    // hanging over the edge keeps its proportions.
    const int rows = std::min(h, dst.Height - y), cols = std::min(w, dst.Width - x);
    // One source pixel means one colour and one mask for the whole target, so neither scaling nor
    // buffers are needed. The mask red decides between a plain fill, no change and a mix.
    if (Kind == TStretchKind::Plain && sw == 1 && sh == 1 && Smoothing) {
        const Cardinal s = src.Row(SrcRect.top)[SrcRect.left];
        Cardinal m = src.Row(SrcRect.top + MaskOffset)[SrcRect.left];
        if (Bytes(m)[2] == 0) {
            // The pixel has blue in its lowest byte, TColor has red there, hence the swap.
            FillBitmap32Rect(Dst, DstRect, static_cast<TColor>(SwapRedBlue(s) & 0xFFFFFF), 255);
            return;
        }
        if (Bytes(m)[2] == 255)
            return;
        const Byte* sb = reinterpret_cast<const Byte*>(&s);
        // Same formula as MixThroughMask, but here the target's alpha stays as it is.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                Byte* t = Bytes(dst.Row(y + r)[x + c]);
                for (int k = 0; k < 3; ++k)
                    t[k] = static_cast<Byte>(((t[k] - sb[k]) * Bytes(m)[k] + sb[k] * 256) >> 8);
            }
        return;
    }
    TRect maskRect = SrcRect;
    OffsetRect(&maskRect, 0, MaskOffset);
    // Without resampling, pixels are picked where StretchBlt in COLORONCOLOR
    // mode picks them.
    bool resampleImage = false, resampleMask = true;
    // These defaults serve Alpha and Faded: the image is picked, the mask resampled.
    int maskFilter = 2;
    if (Kind == TStretchKind::Plain) {
        // Even without Smoothing, a part that shrinks along one axis and keeps its size on the
        // other is resampled, for instance a 100 x 5 edge drawn 40 x 5.
        const bool oneWayShrink = (w < sw && h == sh) || (h < sh && w == sw);
        resampleImage = resampleMask = Smoothing || oneWayShrink;
        maskFilter = 6;
    }
    // A target one pixel wide or high goes back to picked pixels.
    resampleImage = resampleImage && w > 1 && h > 1;
    resampleMask = resampleMask && w > 1 && h > 1;
    // Declared outside the row loop because image and mask point into these buffers until the last
    // row is mixed. They stay empty, and borrow nothing, when a part is picked.
    std::optional<TPartBuffer> imageBuffer, maskBuffer;
    const Cardinal* image = resampleImage ? ScalePart(src, SrcRect, w, h, 6, imageBuffer.emplace().Pixels()) : nullptr;
    const Cardinal* mask =
        resampleMask ? ScalePart(src, maskRect, w, h, maskFilter, maskBuffer.emplace().Pixels()) : nullptr;
    std::vector<int> pickedColumns, pickedRows;
    // Needed as soon as one of the two parts is picked. When both are resampled the vectors stay
    // empty and pixelAt never reads columnPicks.
    if (!resampleImage || !resampleMask) {
        StretchBltPicks(w, sw, false, pickedColumns);
        StretchBltPicks(h, sh, true, pickedRows);
    }
    const int* columnPicks = pickedColumns.data();
    // Image and mask are the same size, so one set of picks serves both and keeps each pixel with
    // its own mask.
    const auto nearestRowOf = [&](const TRect& Part, int r) {
        return src.Row(Part.top + pickedRows[static_cast<size_t>(r)]) + Part.left;
    };
    // Nearest pixels of a plain mix are gathered into a short row first, so
    // that one mixer serves both cases without a buffer per call.
    constexpr int Chunk = 128;
    Cardinal nearestImage[Chunk], nearestMask[Chunk];
    for (int r = 0; r < rows; ++r) {
        Cardinal* target = dst.Row(y + r) + x;
        // Resampled rows lie w pixels apart, not cols, because ScalePart produced the full width.
        const Cardinal* imageRow = resampleImage ? image + static_cast<size_t>(r) * w : nearestRowOf(SrcRect, r);
        const Cardinal* maskRow = resampleMask ? mask + static_cast<size_t>(r) * w : nearestRowOf(maskRect, r);
        const auto pixelAt = [&](const Cardinal* Row, bool Resampled, int c) {
            return Resampled ? Row[c] : Row[columnPicks[c]];
        };
        switch (Kind) {
        case TStretchKind::Plain:
            if (resampleImage && resampleMask) {
                MixThroughMask(target, imageRow, maskRow, cols);
                break;
            }
            // A row of 300 pixels is mixed in runs of 128, 128 and 44.
            for (int start = 0; start < cols; start += Chunk) {
                const int count = std::min(Chunk, cols - start);
                for (int c = 0; c < count; ++c) {
                    nearestImage[c] = pixelAt(imageRow, resampleImage, start + c);
                    nearestMask[c] = pixelAt(maskRow, resampleMask, start + c);
                }
                MixThroughMask(target + start, nearestImage, nearestMask, count);
            }
            break;
        case TStretchKind::Alpha:
            for (int c = 0; c < cols; ++c) {
                Cardinal s = pixelAt(imageRow, resampleImage, c), m = pixelAt(maskRow, resampleMask, c);
                Byte* t = Bytes(target[c]);
                const Byte* sb = Bytes(s);
                const int mr = Bytes(m)[2];
                // Mask 0 replaces the pixel and makes it opaque, 255 leaves it untouched, and only
                // values between are mixed.
                if (mr == 0) {
                    target[c] = s | 0xFF000000u;
                } else if (mr < 255) {
                    for (int k = 0; k < 3; ++k)
                        t[k] = static_cast<Byte>((mr * t[k] + sb[k] * (255 - mr)) >> 8);
                    t[3] = static_cast<Byte>(std::max(int(t[3]), 255 - mr));
                }
            }
            break;
        case TStretchKind::Faded:
            for (int c = 0; c < cols; ++c) {
                Cardinal s = pixelAt(imageRow, resampleImage, c), m = pixelAt(maskRow, resampleMask, c);
                Byte* t = Bytes(target[c]);
                const Byte* sb = Bytes(s);
                const int mr = Bytes(m)[2];
                // Handled apart so that Opacity counts in full: the general weight would turn 255
                // into 255 * 255 >> 8 = 254. The pixel becomes opaque whatever the Opacity.
                if (mr == 0) {
                    for (int k = 0; k < 3; ++k)
                        t[k] = static_cast<Byte>((t[k] * (255 - Opacity) + sb[k] * Opacity) >> 8);
                    t[3] = 255;
                } else if (mr < 255) {
                    // Mask 127 and Opacity 128 give 128 * 128 >> 8 = 64, so the source weighs a
                    // quarter.
                    const int kk = ((255 - mr) * Opacity) >> 8;
                    for (int k = 0; k < 3; ++k)
                        t[k] = static_cast<Byte>((t[k] * (255 - kk) + sb[k] * kk) >> 8);
                    BuildAlpha(t[3], mr);
                }
            }
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// The nine-part layout, shared by the three painters.
enum class TVariant { Plain, Alpha, Margins };

// The settings of one paint call, so that the part methods need only rectangles. Mask and CI are
// references and must outlive the object.
struct TNinePart {
    TBitmap* Dst;
    TBitmap* Src;
    const TsMaskData& Mask;
    const TCacheInfo& CI;
    TVariant Variant;
    // Read for the Plain variant only; the other two put their corners on the background in any
    // case.
    bool CornersOnBackground;
    // Reaches the pixels through the Margins variant alone.
    Byte Opacity;
    bool Stretch;
    // True when MaskType is not 0. Otherwise there are no mask rows, and corners fall back on the
    // fuchsia key.
    bool Masked;

    // Corners are copied at their own size, never tiled or stretched, and are the one part that
    // receives CI for the background behind fuchsia pixels.
    void Corner(const TRect& DstRect, const TRect& SrcRect) const
    {
        if (DstRect.IsEmpty() || SrcRect.IsEmpty())
            return;
        if (!Masked) {
            const bool background = Variant != TVariant::Plain || CornersOnBackground;
            const int w = std::min(DstRect.right - DstRect.left, SrcRect.right - SrcRect.left);
            const int h = std::min(DstRect.bottom - DstRect.top, SrcRect.bottom - SrcRect.top);
            // This copier takes an inclusive rectangle, hence the - 1 on the right and bottom.
            CopyRectExceptKey(Dst, Src, DstRect.left, background, CI, FuchsiaPixel,
                              TRect(SrcRect.left, SrcRect.top, SrcRect.left + w - 1, SrcRect.top + h - 1), DstRect.top);
            return;
        }
        static const TCacheInfo none;
        switch (Variant) {
        case TVariant::Plain:
            CopyMaskedRect(DstRect, SrcRect, Dst, Mask, CornersOnBackground, CornersOnBackground ? CI : none, Src);
            break;
        case TVariant::Alpha:
            CopyMaskedRectAlpha(DstRect, SrcRect, Dst, Mask, CI, Src);
            break;
        case TVariant::Margins:
            CopyMaskedRectFaded(DstRect, SrcRect, Dst, Mask, CI, Src, Opacity);
            break;
        }
    }

    // Copies one tile of an edge or the centre, with an empty TCacheInfo even if CI holds a
    // background.
    void Copy(const TRect& DstRect, const TRect& SrcRect) const
    {
        if (DstRect.IsEmpty() || SrcRect.IsEmpty())
            return;
        static const TCacheInfo none;
        if (!Masked) {
            // Without a mask the block is copied as it stands, fuchsia pixels included.
            BitBlt(Dst->GetCanvas()->GetHandle(), DstRect.left, DstRect.top,
                   std::min(DstRect.right - DstRect.left, SrcRect.right - SrcRect.left),
                   std::min(DstRect.bottom - DstRect.top, SrcRect.bottom - SrcRect.top), Src->GetCanvas()->GetHandle(),
                   SrcRect.left, SrcRect.top, SRCCOPY);
            return;
        }
        switch (Variant) {
        case TVariant::Plain:
            CopyMaskedRect(DstRect, SrcRect, Dst, Mask, false, none, Src);
            break;
        case TVariant::Alpha:
            CopyMaskedRectAlpha(DstRect, SrcRect, Dst, Mask, none, Src);
            break;
        case TVariant::Margins:
            CopyMaskedRectFaded(DstRect, SrcRect, Dst, Mask, none, Src, Opacity);
            break;
        }
    }

    void StretchPart(const TRect& DstRect, const TRect& SrcRect, bool Smoothing) const
    {
        if (DstRect.IsEmpty() || SrcRect.IsEmpty())
            return;
        // A shift of 0 sends StretchMaskedImpl down its StretchBlt path.
        const int shift = Masked ? MaskShift(Mask) : 0;
        switch (Variant) {
        case TVariant::Plain:
            StretchMaskedRect(Dst, DstRect, Src, SrcRect, shift, Smoothing);
            break;
        case TVariant::Alpha:
            StretchMaskedRectAlpha(Dst, DstRect, Src, SrcRect, shift);
            break;
        case TVariant::Margins:
            StretchMaskedRectFaded(Dst, DstRect, Src, SrcRect, shift, Opacity);
            break;
        }
    }

    // Copies of the source along one axis: whole copies while one still
    // ends before End, then the rest cut to length.
    void TileRow(int Y, int Height, int Start, int End, int SrcX, int SrcY, int SrcW) const
    {
        // The strict comparison leaves the last copy to the line after the loop, even a full one.
        // From 0 to 10 with SrcW 4 there are copies at 0 and 4 and a rest of 2; from 0 to 8, one
        // at 0 and a rest of 4. The test of SrcW prevents an endless loop.
        int x = Start;
        if (SrcW > 0)
            for (; x + SrcW < End; x += SrcW)
                Copy(TRect(x, Y, x + SrcW, Y + Height), TRect(SrcX, SrcY, SrcX + SrcW, SrcY + Height));
        if (x < End)
            Copy(TRect(x, Y, End, Y + Height), TRect(SrcX, SrcY, SrcX + (End - x), SrcY + Height));
    }

    // The rule of TileRow turned downwards: whole copies first, then the rest cut at the bottom.
    void TileColumn(int X, int Width, int Start, int End, int SrcX, int SrcY, int SrcH) const
    {
        int y = Start;
        if (SrcH > 0)
            for (; y + SrcH < End; y += SrcH)
                Copy(TRect(X, y, X + Width, y + SrcH), TRect(SrcX, SrcY, SrcX + Width, SrcY + SrcH));
        if (y < End)
            Copy(TRect(X, y, X + Width, End), TRect(SrcX, SrcY, SrcX + Width, SrcY + (End - y)));
    }

    void Horizontal(int Y, int Height, int Start, int End, int SrcX, int SrcY, int SrcW) const
    {
        if (Height <= 0 || End <= Start)
            return;
        // An edge is stretched along its length only. Its thickness equals the source's, so a
        // shortened edge meets the one-way shrink rule of StretchMaskedImpl although Smoothing is
        // false.
        if (Stretch)
            StretchPart(TRect(Start, Y, End, Y + Height), TRect(SrcX, SrcY, SrcX + SrcW, SrcY + Height), false);
        else
            TileRow(Y, Height, Start, End, SrcX, SrcY, SrcW);
    }

    void Vertical(int X, int Width, int Start, int End, int SrcX, int SrcY, int SrcH) const
    {
        if (Width <= 0 || End <= Start)
            return;
        if (Stretch)
            StretchPart(TRect(X, Start, X + Width, End), TRect(SrcX, SrcY, SrcX + Width, SrcY + SrcH), false);
        else
            TileColumn(X, Width, Start, End, SrcX, SrcY, SrcH);
    }

    // The one part stretched with Smoothing. Tiled, it is laid in rows from the top, the last row
    // cut in height and each row cut on the right by TileRow.
    void Centre(const TRect& Area, int SrcX, int SrcY, int SrcW, int SrcH) const
    {
        if (Area.IsEmpty())
            return;
        if (Stretch) {
            StretchPart(Area, TRect(SrcX, SrcY, SrcX + SrcW, SrcY + SrcH), true);
            return;
        }
        int y = Area.top;
        if (SrcH > 0)
            for (; y + SrcH < Area.bottom; y += SrcH)
                TileRow(y, SrcH, Area.left, Area.right, SrcX, SrcY, SrcW);
        if (y < Area.bottom)
            TileRow(y, Area.bottom - y, Area.left, Area.right, SrcX, SrcY, SrcW);
    }
};

// Margins shrunk to a target narrower or lower than their sum; the second one takes the odd pixel.
void FitMargins(int Extent, int& First, int& Second)
{
    // Margins 8 and 7 on an extent of 10 are 5 too many: the first gives up 2 and the second 3,
    // leaving 6 and 4. Neither goes below zero.
    if (Extent < First + Second) {
        const int d = First + Second - Extent, h = d / 2;
        First -= h;
        Second -= h + (d % 2);
        First = std::max(First, 0);
        Second = std::max(Second, 0);
    }
}

// Cuts the source state and the target along the same margins, so corners keep their size while
// edges and centre fill what lies between. Margins may be null unless Variant is Margins.
void PaintNineParts(TBitmap* Bitmap, const TRect& Rect, const TCacheInfo& CI, const TsMaskData& M, int State,
                    bool CornersOnBackground, TVariant Variant, const TRect* Margins, Byte Opacity)
{
    // The manager must be set even when the image comes from M.Bmp.
    if ((State == 0 && (M.DrawMode & dmNoState0)) || Rect.right - Rect.left < 2 || Rect.bottom - Rect.top < 2 ||
        !M.Manager || !Bitmap)
        return;
    // Copies, because FitMargins may shrink them for this target while M stays as it is.
    int wl = M.WL, wt = M.WT, wr = M.WR, wb = M.WB;
    const int L = Rect.left, T = Rect.top, Rt = Rect.right, B = Rect.bottom;
    FitMargins(Rt - L, wl, wr);
    FitMargins(B - T, wt, wb);
    // State 5 of 3 images becomes 2. With an ImageCount of 0 the outer max still yields 0.
    State = std::max(0, std::min<int>(State, M.ImageCount - 1));
    // States lie side by side: R.left 10, Width 20 and State 2 give x0 = 50.
    const int x0 = M.R.left + State * M.Width, y0 = M.R.top;
    // Measured with the fitted margins, so whatever a margin lost counts as middle. x0 + wl + sw
    // therefore stays wr pixels before the end of the state, where the right-hand corners are
    // read.
    const int sw = M.Width - wl - wr, sh = M.Height - wt - wb;
    if (sw < 0 || sh < 0)
        return;
    // An image's own bitmap goes before the manager's shared one.
    TBitmap* src = M.Bmp ? M.Bmp : M.Manager->MasterBitmap;
    if (!src)
        return;
    const bool stretch = (M.DrawMode & dmStretch) != 0;
    if (stretch)
        SetStretchBltMode(Bitmap->GetCanvas()->GetHandle(), COLORONCOLOR);
    const bool masked = M.MaskType != 0;
    // Without a mask there is nothing to fade through, so Opacity drops out. This has to come
    // before thin is worked out: such an image gets full edges and, with dmCentre, its centre.
    if (Variant == TVariant::Margins && !masked)
        Variant = TVariant::Plain, CornersOnBackground = true;
    const TNinePart p{Bitmap, src, M, CI, Variant, CornersOnBackground, Opacity, stretch, masked};
    // Edge thickness: the margins, or for thin margins the outer part of each edge.
    const bool thin = Variant == TVariant::Margins;
    // Margins is read only when thin is true; the other variants pass a null pointer.
    const int el = thin ? std::min<int>(wl, Margins->left) : wl, et = thin ? std::min<int>(wt, Margins->top) : wt;
    const int er = thin ? std::min<int>(wr, Margins->right) : wr, eb = thin ? std::min<int>(wb, Margins->bottom) : wb;

    // Corners keep the full wl and wt even when the edges between them are thin.
    p.Corner(TRect(L, T, L + wl, T + wt), TRect(x0, y0, x0 + wl, y0 + wt));
    p.Vertical(L, el, T + wt, B - wb, x0, y0 + wt, sh);
    p.Horizontal(T, et, L + wl, Rt - wr, x0 + wl, y0, sw);
    p.Corner(TRect(L, B - wb, L + wl, B), TRect(x0, y0 + M.Height - wb, x0 + wl, y0 + M.Height));
    // Thin edges hug the outside: bottom and right parts start eb or er before the end in target
    // and source alike. With wr 8 and er 3 the right edge shows the last three source columns.
    p.Horizontal(B - eb, eb, L + wl, Rt - wr, x0 + wl, y0 + M.Height - eb, sw);
    p.Corner(TRect(Rt - wr, B - wb, Rt, B), TRect(x0 + wl + sw, y0 + M.Height - wb, x0 + wl + sw + wr, y0 + M.Height));
    p.Corner(TRect(Rt - wr, T, Rt, T + wt), TRect(x0 + wl + sw, y0, x0 + wl + sw + wr, y0 + wt));
    p.Vertical(Rt - er, er, T + wt, B - wb, x0 + wl + sw + wr - er, y0 + wt, sh);
    if ((M.DrawMode & dmCentre) && !thin)
        p.Centre(TRect(L + wl, T + wt, Rt - wr, B - wb), x0 + wl, y0 + wt, sw, sh);
}

} // namespace

// ---------------------------------------------------------------------------
void PaintSkinImage(TBitmap* Bitmap, const TRect& Rect, const TCacheInfo& CacheInfo, const TsMaskData& MaskData,
                    int State, bool CornersOnBackground)
{
    // An image whose CornerType is 0 or less never gets the background under its corners, whatever
    // the caller asks.
    PaintNineParts(Bitmap, Rect, CacheInfo, MaskData, State, CornersOnBackground && MaskData.CornerType > 0,
                   TVariant::Plain, nullptr, 255);
}

void PaintSkinImageAlpha(TBitmap* Bitmap, const TRect& Rect, const TCacheInfo& CacheInfo,
                         const TsMaskData& MaskData, int State)
{
    PaintNineParts(Bitmap, Rect, CacheInfo, MaskData, State, true, TVariant::Alpha, nullptr, 255);
}

void PaintSkinImageWithMargins(TBitmap* Bitmap, const TRect& Rect, const TCacheInfo& CacheInfo,
                               const TsMaskData& MaskData, int State, const TRect& Margins, Byte Opacity)
{
    // Taking the address is fine because PaintNineParts uses it only during the call.
    PaintNineParts(Bitmap, Rect, CacheInfo, MaskData, State, true, TVariant::Margins, &Margins, Opacity);
}

void CopyMaskedRectAlpha(const TRect& DstRect, const TRect& SrcRect, TBitmap* Dst, const TsMaskData& MaskData,
                         const TCacheInfo& CI, TBitmap* Src)
{
    // -1 lies outside the range of a Byte, so it cannot be mistaken for an opacity.
    CopyMaskedFadedImpl(DstRect, SrcRect, Dst, MaskData, CI, Src, -1);
}

void CopyMaskedRectFaded(const TRect& DstRect, const TRect& SrcRect, TBitmap* Dst, const TsMaskData& MaskData,
                         const TCacheInfo& CI, TBitmap* Src, Byte Opacity)
{
    CopyMaskedFadedImpl(DstRect, SrcRect, Dst, MaskData, CI, Src, Opacity);
}

// Copies one block unscaled. Mode 1 uses the mask as it is; any other value draws the image
// fainter.
void CopyMaskedRectAt(TBitmap* Dst, int X, int Y, const TRect& SrcRect, TBitmap* Src, const TsMaskData& MaskData,
                      int Mode)
{
    if (!Dst || Dst->GetPixelFormat() != pf32bit)
        return;
    if (MaskData.MaskType == 0) {
        CopyRectExceptColor(Dst, Src, X, clFuchsia,
                            TRect(SrcRect.left, SrcRect.top, SrcRect.right - 1, SrcRect.bottom - 1), Y);
        return;
    }
    TPixelRows dst = PixelRows32(Dst), src = PixelRows32(Src);
    const int shift = MaskShift(MaskData);
    TPart p;
    // Built with the size of the source, so ClipPart has only the overhang at the bitmap borders
    // to cut.
    const TRect dstRect(X, Y, X + SrcRect.right - SrcRect.left, Y + SrcRect.bottom - SrcRect.top);
    if (!dst || !src || !ClipPart(dstRect, SrcRect, dst, src, shift, p))
        return;
    for (int row = 0; row < p.Height; ++row)
        for (int col = 0; col < p.Width; ++col) {
            Cardinal s = src.Row(p.SrcY + row)[p.SrcX + col];
            Cardinal m = src.Row(p.SrcY + row + shift)[p.SrcX + col];
            const int mr = Bytes(m)[2];
            // Keyed and fully masked pixels leave the target alone, alpha included.
            if (s == FuchsiaPixel || mr == 255)
                continue;
            Byte* t = Bytes(dst.Row(p.DstY + row)[p.DstX + col]);
            const Byte* sb = Bytes(s);
            const Byte* mb = Bytes(m);
            for (int c = 0; c < 3; ++c) {
                // Raising the mask by 100, up to 255, keeps more of the target: a mask of 0
                // becomes 100, and the source weighs 156 of 256 instead of all.
                const int w = Mode == 1 ? mb[c] : std::min(mb[c] + 100, 255);
                t[c] = static_cast<Byte>(((t[c] - sb[c]) * w + sb[c] * 256) >> 8);
            }
            // Both factors are zero or negative, so alpha can only rise, and 255 stays 255. Alpha
            // 155 with mask 127 gains 100 * 128 >> 8 = 50 and becomes 205.
            t[3] = static_cast<Byte>(t[3] + (((t[3] - 255) * (mr - 255)) >> 8));
        }
}

// Unscaled masked copy that fills fuchsia pixels from CI, with a colour or the background bitmap.
// Mixed pixels keep the target's alpha.
void PaintMaskedPiece(const TRect& DstRect, const TRect& SrcRect, TBitmap* Dst, const TsMaskData& MaskData,
                      const TCacheInfo& CI, TBitmap* Src)
{
    TPixelRows dst = PixelRows32(Dst), src = PixelRows32(Src);
    const int shift = MaskShift(MaskData);
    TPart p;
    if (!dst || !src || !ClipPart(DstRect, SrcRect, dst, src, shift, p))
        return;
    // A FillColor of fuchsia is no colour to paint but the sign to take the background from
    // CI.Bmp.
    const bool fillFromBackground = (CI.FillColor & 0xFFFFFF) == clFuchsia;
    const TPixelRows bg = CI.Ready ? PixelRows32(CI.Bmp) : TPixelRows();
    const Cardinal fill = SwapRedBlue(static_cast<Cardinal>(CI.FillColor)) & 0xFFFFFFu;
    for (int row = 0; row < p.Height; ++row)
        for (int col = 0; col < p.Width; ++col) {
            Cardinal s = src.Row(p.SrcY + row)[p.SrcX + col];
            Cardinal m = src.Row(p.SrcY + row + shift)[p.SrcX + col];
            Cardinal& d = dst.Row(p.DstY + row)[p.DstX + col];
            if (s == FuchsiaPixel) {
                if (!fillFromBackground) {
                    // The fill has its top byte masked off, so the target's alpha survives.
                    d = fill | (d & 0xFF000000u);
                } else {
                    Cardinal background = 0;
                    // Where the background does not reach, the target pixel stays as it was.
                    if (BackgroundOf(CI, bg, p.DstX + col, p.DstY + row, background))
                        d = background;
                }
                continue;
            }
            Byte* t = Bytes(d);
            const Byte* sb = Bytes(s);
            const Byte* mb = Bytes(m);
            for (int c = 0; c < 3; ++c)
                t[c] = static_cast<Byte>(((t[c] - sb[c]) * mb[c] + sb[c] * 256) >> 8);
        }
}

void StretchMaskedRect(TBitmap* Dst, const TRect& DstRect, TBitmap* Src, const TRect& SrcRect, int MaskOffset,
                       bool Smoothing)
{
    StretchMaskedImpl(Dst, DstRect, Src, SrcRect, MaskOffset, Smoothing, TStretchKind::Plain, 255);
}

void StretchMaskedRectAlpha(TBitmap* Dst, const TRect& DstRect, TBitmap* Src, const TRect& SrcRect, int MaskOffset)
{
    StretchMaskedImpl(Dst, DstRect, Src, SrcRect, MaskOffset, false, TStretchKind::Alpha, 255);
}

void StretchMaskedRectFaded(TBitmap* Dst, const TRect& DstRect, TBitmap* Src, const TRect& SrcRect, int MaskOffset,
                            Byte Opacity)
{
    StretchMaskedImpl(Dst, DstRect, Src, SrcRect, MaskOffset, false, TStretchKind::Faded, Opacity);
}

// Draws one state at its natural size with its corner at Rect's left and top; Rect's right and
// bottom are not used.
void DrawSkinImageAt(TBitmap* Bitmap, const TRect& Rect, int State, int Mode, const TsMaskData& MaskData,
                     const TCacheInfo& CacheInfo)
{
    if (!Bitmap)
        return;
    // What lies left of or above the bitmap is skipped in the source as well: Rect.left -5 draws
    // at x 0 from the sixth source column on.
    const int cutX = std::max(0, -static_cast<int>(Rect.left)), cutY = std::max(0, -static_cast<int>(Rect.top));
    const int x = Rect.left + cutX, y = Rect.top + cutY;
    State = std::max(0, std::min<int>(State, MaskData.ImageCount - 1));
    TRect src(MaskData.R.left + State * MaskData.Width + cutX, MaskData.R.top + cutY,
              MaskData.R.left + (State + 1) * MaskData.Width, MaskData.R.top + MaskData.Height);
    // Empty when the image lies wholly to the left of or above the target, or has no size.
    if (src.IsEmpty())
        return;
    if (MaskData.Bmp) {
        // R covers the mask too, so a bitmap smaller than R lacks pixels the copy would read.
        if (MaskData.Bmp->GetWidth() < MaskData.R.right || MaskData.Bmp->GetHeight() < MaskData.R.bottom)
            return;
        CopyMaskedRectAt(Bitmap, x, y, src, MaskData.Bmp, MaskData, Mode);
        return;
    }
    if (!MaskData.Manager || !MaskData.Manager->MasterBitmap || MaskData.ImageCount <= 0)
        return;
    TBitmap* master = MaskData.Manager->MasterBitmap;
    // The two key-colour copiers below expect inclusive bounds, CopyMaskedRectAt exclusive ones.
    const TRect inclusive(src.left, src.top, src.right - 1, src.bottom - 1);
    if (MaskData.MaskType != 0)
        CopyMaskedRectAt(Bitmap, x, y, src, master, MaskData, Mode);
    else if (Mode == 1)
        CopyRectExceptKey(Bitmap, master, x, true, CacheInfo, FuchsiaPixel, inclusive, y);
    else
        BlendRectExceptKey(Bitmap, x, y, FuchsiaPixel, 127, inclusive, master);
}

// Finds the keyed corner pixels in the skin image, not in the cache, so State has to be the one
// the cache was painted with. Corners selects the corners by bit.
void PaintControlCorners(TsCommonData* SkinData, int State, Byte Corners)
{
    if (!SkinData || !SkinData->FCacheBmp || !SkinData->FOwnerControl)
        return;
    TsSkinManager* manager = SkinData->GetSkinManager();
    if (!manager || !manager->IsValidImgIndex(SkinData->BorderIndex))
        return;
    // A copy, since the fields may be filled in below and the manager's entry must not change.
    TsMaskData mask = manager->ma[static_cast<std::size_t>(SkinData->BorderIndex)];
    if (mask.CornerType == 0)
        return;
    TControl* control = SkinData->FOwnerControl;
    TacBGRequest request;
    request.R = ControlRect(control);
    // A control without a parent control can still sit in a foreign window, which is asked through
    // its handle; no handle is created just for this.
    if (control->GetParent()) {
        GetControlBGInfo(request, control->GetParent(), false);
    } else if (auto* win = dynamic_cast<TWinControl*>(control); win && win->HandleAllocated()) {
        GetWindowBGInfo(request, GetParent(win->GetHandle()), false);
    }
    // The answer refers to the parent, so the control's own position is added. After that, Offset
    // plus a cache position gives the background position.
    if (request.BgKind == bgImage)
        request.Offset = TPoint(request.Offset.x + control->GetLeft(), request.Offset.y + control->GetTop());
    TBitmap* src = mask.Bmp ? mask.Bmp : manager->MasterBitmap;
    // A bitmap without a recorded layout is read as three states side by side above their mask: 90
    // x 40 pixels give a Width of 30 and a Height of 20.
    if (mask.Bmp && mask.ImageCount == 0) {
        mask.MaskType = 1;
        mask.ImageCount = 3;
        mask.R = BitmapRect(mask.Bmp);
        mask.Width = mask.Bmp->GetWidth() / 3;
        mask.Height = mask.Bmp->GetHeight() / 2;
    }
    TPixelRows image = PixelRows32(src), cache = PixelRows32(SkinData->FCacheBmp);
    if (!image || !cache)
        return;
    const TPixelRows bg = request.BgKind == bgImage ? PixelRows32(request.Bmp) : TPixelRows();
    // Made opaque, as it is written into the cache as a whole pixel.
    const Cardinal color = SwapRedBlue(static_cast<Cardinal>(ColorToRGB(request.Color))) | 0xFF000000u;
    State = std::max(0, std::min<int>(State, mask.ImageCount - 1));
    const int x0 = mask.R.left + State * mask.Width, y0 = mask.R.top;
    const int w = control->GetWidth(), h = control->GetHeight();
    // Bit 1 is left top, 2 left bottom, 4 right top and 8 right bottom, so Corners 5 means both
    // upper corners. Sizes are the image's margins, not fitted to the control.
    struct TCorner {
        Byte Bit;
        int SrcX, SrcY, DstX, DstY, Width, Height;
    } corners[] = {
        {1, x0, y0, 0, 0, mask.WL, mask.WT},
        {2, x0, y0 + mask.Height - mask.WB, 0, h - mask.WB, mask.WL, mask.WB},
        {4, x0 + mask.Width - mask.WR, y0, w - mask.WR, 0, mask.WR, mask.WT},
        {8, x0 + mask.Width - mask.WR, y0 + mask.Height - mask.WB, w - mask.WR, h - mask.WB, mask.WR, mask.WB},
    };
    for (const TCorner& c : corners) {
        if (!(Corners & c.Bit))
            continue;
        for (int row = 0; row < c.Height; ++row)
            for (int col = 0; col < c.Width; ++col) {
                // A control smaller than its corners, or a cache not sized yet, stops here.
                const int sx = c.SrcX + col, sy = c.SrcY + row, dx = c.DstX + col, dy = c.DstY + row;
                // Both bounds are tested before the image pixel is read, so the order of the
                // conditions matters.
                if (!image.Contains(sx, sy) || !cache.Contains(dx, dy) || image.Row(sy)[sx] != FuchsiaPixel)
                    continue;
                const int bx = request.Offset.x + dx, by = request.Offset.y + dy;
                // The colour also serves pixels that the background bitmap does not cover.
                cache.Row(dy)[dx] = bg && bg.Contains(bx, by) ? bg.Row(by)[bx] : color;
            }
    }
}
