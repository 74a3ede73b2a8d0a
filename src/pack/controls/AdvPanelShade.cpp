// The caption shades: the generated shade bitmap and how the caption strip
// is drawn from it, from the caption bitmap or from the theme.
#include "AdvPanel.h"
#include "APXPVS.h"
#include "GdiHandles.h"
#include <cmath>
#include <random>
#include <vsstyle.h>

namespace {

// Keeps the sign and stays near zero for small t, which gives the bumps a flat middle and steep
// ends: 127 gives 125, and 20 gives 0. The callers keep t within about -127 to 128.
int Cube(int t) { return t * t * t / 128 / 128; }
// Centred on 128, with k setting the swing: for k = 120, t from -127 to 127 gives 11 to 245.
int Bump(int t, int k) { return Cube(t) * k / 128 + 128; }

// Writes pixels of intensity v (Caption.Color scaled) into a DIB section.
class TShadeSurface {
public:
    // Size and colour are read once, here, so the bitmap must have its final size and its 32 bit
    // format before a surface is made for it. The bitmap is borrowed, not owned.
    TShadeSurface(TBitmap* Bitmap, TColor Color) : bitmap_(Bitmap)
    {
        const COLORREF c = ColorToRGB(Color);
        r_ = GetRValue(c);
        g_ = GetGValue(c);
        b_ = GetBValue(c);
        w_ = Bitmap->GetWidth();
        h_ = Bitmap->GetHeight();
    }
    int Width() const { return w_; }
    int Height() const { return h_; }
    // Intensities outside 0..255 would spill into the neighbouring channel.
    void Set(int x, int y, int v)
    {
        // Points outside are dropped, so the shade loops may run up to and including w and h, and
        // mirrored or random points need no check of their own.
        if (x < 0 || y < 0 || x >= w_ || y >= h_)
            return;
        v = std::clamp(v, 0, 255);
        // Treats a row as 32 bit pixels; any other pixel format would put the writes in the wrong
        // place.
        auto* row = static_cast<DWORD*>(bitmap_->GetScanLine(y));
        // A DIB keeps blue in the lowest byte, the reverse of a COLORREF. The colour is scaled by
        // v out of 255: a channel of 200 at v = 128 becomes 100.
        row[x] = (r_ * v / 255) << 16 | (g_ * v / 255) << 8 | (b_ * v / 255);
    }
    int Blue(int x, int y)
    {
        // Outside counts as 255, the same as a pixel still white from the first fill.
        if (x < 0 || y < 0 || x >= w_ || y >= h_)
            return 255;
        return static_cast<DWORD*>(bitmap_->GetScanLine(y))[x] & 0xFF;
    }

private:
    TBitmap* bitmap_;
    int r_, g_, b_;
    int w_, h_;
};

} // namespace

// Fills FShadedHeader, which DrawShadedCaption merely copies to the strip. A new size, colour,
// position or shade therefore shows only after this has run again.
void TCustomAdvPanel::BuildShadedHeader()
{
    const bool top = FCaption->GetPosition() == cpTop;
    int w = top ? GetWidth() : FCaption->GetHeight();
    int h = top ? FCaption->GetHeight() : GetHeight();
    // A panel or caption without size gets a small default instead, since the formulas below
    // divide by w and h.
    if (w == 0)
        w = top ? 100 : 20;
    if (h == 0)
        h = top ? 20 : 100;
    TBitmap* bitmap = FShadedHeader.get();
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(w, h);
    TCanvas* canvas = bitmap->GetCanvas();
    const TShadeType type = FCaption->GetShadeType();
    // Depends on the order of the shade types: those from stXPCaption on are not generated here
    // and get a flat bitmap.
    if (type == stNormal || type >= stXPCaption) {
        canvas->GetBrush()->SetColor(FCaption->GetColor());
        canvas->FillRect(TRect(0, 0, w, h));
        return;
    }
    canvas->GetBrush()->SetColor(clWhite);
    canvas->FillRect(TRect(0, 0, w, h));
    // GDI may hold back drawing calls. The white fill has to be finished before pixels are written
    // directly, or it could land on top of them.
    GdiFlush();
    // Seeded afresh each time, so the noise and metal patterns differ from one build to the next.
    std::minstd_rand random(std::random_device{}());
    // Gives 0 for an empty range, so a zero grain or a tiny caption does not lead to a remainder
    // by zero.
    auto rnd = [&random](int n) { return n <= 0 ? 0 : static_cast<int>(random() % static_cast<unsigned>(n)); };
    TShadeSurface s(bitmap, FCaption->GetColor());
    const int Lt = FCaption->GetShadeLight() & 0xFF;
    const int grain = FCaption->GetShadeGrain();
    switch (type) {
    case stNoise:
        // With Lt = 255 and a grain of 64 the values lie between 160 and 191; a larger grain
        // widens the range downwards.
        for (int x = 0; x <= w; ++x)
            for (int y = 0; y <= h; ++y)
                s.Set(x, y, Lt - (rnd(grain) + 128) / 2);
        break;
    case stDiagShade:
        // Darkens towards the bottom right: with Lt = 255 it goes from 255 in the first corner to
        // about 126 in the last.
        for (int x = 0; x <= w; ++x)
            for (int y = 0; y <= h; ++y)
                s.Set(x, y, Lt - (Lt + 129 * x / w + 129 * y / h - 255) / 2);
        break;
    case stHShade:
    case stHShadeInv:
        // With Lt = 255 the intensity climbs from 132 at x = 0 to about 251 at the other end. The
        // inverse type writes the same values to mirrored columns.
        for (int x = 0; x <= w; ++x) {
            const int v = Lt - ((w - x) * 239 / w + 8) / 2;
            for (int y = 0; y <= h; ++y)
                s.Set(type == stHShade ? x : w - x, y, v);
        }
        break;
    case stVShade:
    case stVShadeInv:
        // Divides by 4 where the horizontal shade divides by 2, so the range is half as wide:
        // about 253 down to 194 for Lt = 255.
        for (int y = 0; y <= h; ++y) {
            const int v = Lt - (y * 239 / h + 8) / 4;
            for (int x = 0; x <= w; ++x) {
                if (type == stVShade)
                    s.Set(w - x, y, v);
                else
                    s.Set(x, h - y, v);
            }
        }
        break;
    case stHBump:
        // With Lt = 255 this runs from 131 at the left through 191 in the middle to about 250 at
        // the right, changing fastest near both ends.
        for (int x = 0; x <= w; ++x)
            for (int y = 0; y <= h; ++y)
                s.Set(x, y, Lt - Bump(255 * (w - x) / w - 127, 120) / 2);
        break;
    case stVBump:
        for (int y = 0; y <= h; ++y)
            for (int x = 0; x <= w; ++x)
                s.Set(x, y, Lt - Bump(255 * y / h - 127, 120) / 2);
        break;
    case stSoftBump:
        for (int x = 0; x <= w; ++x)
            for (int y = 0; y <= h; ++y) {
                // Two bumps are added, so the corners can pass the range; the clamp holds them to
                // 8..247 before they are taken off Lt.
                const int v = std::clamp((Cube(255 * y / h - 127) + Cube(255 * (w - x) / w - 127)) * 120 / 128 + 128, 8, 247);
                s.Set(x, y, Lt - v / 2);
            }
        break;
    case stHardBump: {
        for (int y = 0; y <= h; ++y)
            for (int x = 0; x <= w; ++x)
                s.Set(x, y, Lt - Bump(255 * y / h - 127, 112) / 2);
        // The width of the slanted side edges, at most 16 pixels and at most a sixth of the
        // caption.
        const int g = std::min(16, w / 6);
        const int quarter = h * h / 4;
        // A caption too small for the edges would divide by zero.
        if (g == 0 || quarter == 0)
            break;
        for (int y = 0; y <= h; ++y) {
            const int dy = y - h / 2;
            // Curves the edges: full width at mid height, nothing at the top and bottom. For w =
            // 120 and h = 20, g is 16, and limit is 44 in the middle row but 60, half the width,
            // at the top.
            const int limit = dy * dy * g / quarter + w / 2 - g;
            for (int x = 0; x <= w; ++x) {
                const int dx = x - w / 2;
                if (dx > limit)
                    s.Set(x, y, Lt - ((w - x) * 128 / g + 8) / 2);
                else if (dx + limit < 0)
                    s.Set(x, y, Lt - (247 - x * 128 / g) / 2);
            }
        }
        break;
    }
    case stLMetal:
    case stRMetal:
        // Scatters short strokes, each growing both ways from a random point and up to 39 darker
        // than Lt.
        for (int i = 0; i < 251; ++i) {
            const int sx = rnd(w), sy = rnd(h);
            const int length = rnd(std::min(w, h) / 2);
            const int v = Lt - rnd(40);
            for (int k = 0; k <= length; ++k) {
                const int d = type == stLMetal ? k : -k;
                if (sx - k > 0 && sy + k < h)
                    s.Set(sx + d, sy + k, v);
                if (sx + k < w && sy - k > 0)
                    s.Set(sx - d, sy - k, v);
            }
        }
        // Needs the strokes to be there already: it reads each pixel back before overwriting it
        // and blends it with a diagonal shade, so the strokes show through.
        for (int x = 0; x <= w; ++x)
            for (int y = 0; y <= h; ++y)
                s.Set(x, y, Lt - (Lt + 120 * x / w + 120 * y / h - s.Blue(x, y)) / 2);
        break;
    case stIRadial:
    case stORadial: {
        // The difference of the sides serves as the radius over which the shade spreads, and it is
        // the divisor below.
        const int D = std::abs(w - h);
        if (D == 0) {
            // A square bitmap has no radial spread: a plain caption colour.
            canvas->GetBrush()->SetColor(FCaption->GetColor());
            canvas->FillRect(TRect(0, 0, w, h));
            break;
        }
        // Works out one quarter and mirrors it to the other three. For 100 by 20, D is 80 and the
        // corner lies 51 from the centre; with Lt = 255 stIRadial falls from 255 to 92, and
        // stORadial rises from 0 to 163.
        for (int x = 0; x <= w / 2; ++x)
            for (int y = 0; y <= h / 2; ++y) {
                const int d = static_cast<int>(std::nearbyint(std::hypot(x - w / 2, y - h / 2)));
                const double ratio = (type == stIRadial ? D - d : d) / static_cast<double>(D);
                const int v = static_cast<int>(std::nearbyint(ratio * Lt));
                s.Set(x, y, v);
                s.Set(w - x, h - y, v);
                s.Set(w - x, y, v);
                s.Set(x, h - y, v);
            }
        break;
    }
    default:
        break;
    }
}

// Draws the strip from one of three sources: the theme, the caption's own bitmap, or the shade
// made by BuildShadedHeader. The first two return early; only the last one goes on to outline and
// clip a shape.
void TCustomAdvPanel::DrawShadedCaption(TCanvas* ACanvas, const TRect& Strip)
{
    const int W = GetWidth(), H = GetHeight();
    const TShadeType type = FCaption->GetShadeType();
    TRect S = Strip;
    if (type == stXPCaption) {
        if (!HandleAllocated() || !APXPVS::OpenThemeData)
            return;
        HTHEME theme = APXPVS::OpenThemeData(GetHandle(), L"window");
        if (!theme)
            return;
        const TRect r(S.left - 1, S.top - 1, S.right + 1, S.bottom + 1);
        APXPVS::DrawThemeBackground(theme, ACanvas->GetHandle(), WP_CAPTION, 1, &r, nullptr);
        APXPVS::CloseThemeData(theme);
        return;
    }
    TBitmap* background = FCaption->GetBackground();
    if (type == stBitmap || type == stBitmapRStretch || type == stBitmapLStretch) {
        // Without a bitmap the strip is left as it is, so the panel's background shows behind the
        // buttons and text.
        if (background->GetEmpty())
            return;
        const int bw = background->GetWidth(), bh = background->GetHeight();
        const bool top = FCaption->GetPosition() == cpTop;
        TCanvas* source = background->GetCanvas();
        if (type == stBitmap) {
            ACanvas->StretchDraw(S, background);
        } else if (type == stBitmapLStretch) {
            if (top) {
                // The bitmap keeps its size at the right end, and its first two columns are
                // stretched over the rest. With W = 200 and a bitmap 150 wide, x0 is 50 pixels to
                // fill.
                const int x0 = std::max(0, W - bw);
                ACanvas->Draw(S.left + x0, S.top, background);
                ACanvas->CopyRect(TRect(0, S.top, x0, S.bottom), source, TRect(0, 0, 2, bh));
            } else {
                ACanvas->Draw(S.left, S.top, background);
                // At the side the bitmap sits at the top, and its last three rows are stretched
                // down to the bottom.
                ACanvas->CopyRect(TRect(0, S.bottom - std::max(0, H - bh), S.right, S.bottom), source,
                                  TRect(0, bh - 3, bw, bh));
            }
        } else if (top) {
            ACanvas->Draw(S.left, S.top, background);
            // The opposite arrangement: the bitmap stays at the left, and its last three columns
            // fill the strip to the right.
            ACanvas->CopyRect(TRect(bw, S.top, S.right, S.bottom), source, TRect(bw - 3, 0, bw, bh));
        } else {
            ACanvas->Draw(S.left, S.bottom - bh, background);
            // At the side the bitmap stays at the bottom, and its first three rows fill the space
            // above it.
            ACanvas->CopyRect(TRect(S.left, S.top, S.right, S.bottom - bh), source, TRect(0, 0, bw, 3));
        }
        return;
    }
    HDC dc = ACanvas->GetHandle();
    TPen* pen = ACanvas->GetPen();
    pen->SetWidth(1);
    // Windows takes a copy of the region, so each handle below may be freed as soon as it has been
    // selected.
    auto clipTo = [&](HRGN region) { SelectClipRgn(dc, region); };
    const int half = (S.bottom - S.top) / 2;
    TRegionHandle shape;
    switch (FCaption->GetShape()) {
    case csRectangle:
        // Grey at the bottom and right with white at the top and left makes the strip look raised.
        // S then shrinks by one pixel, or the shade would cover those lines.
        if (!FCaption->GetFlat()) {
            pen->SetColor(0x808080);
            ACanvas->MoveTo(S.left, S.bottom - 1);
            ACanvas->LineTo(S.right - 1, S.bottom - 1);
            ACanvas->LineTo(S.right - 1, S.top);
            pen->SetColor(0xFFFFFF);
            ACanvas->LineTo(S.left, S.top);
            ACanvas->LineTo(S.left, S.bottom - 1);
            S = TRect(S.left + 1, S.top + 1, S.right - 1, S.bottom - 1);
        }
        shape.Reset(CreateRectRgn(S.left, S.top, S.right, S.bottom));
        break;
    case csRounded:
    case csSemiRounded: {
        ACanvas->GetBrush()->SetStyle(bsClear);
        {
            // The same rounded outline is drawn twice, grey through the lower half and white
            // through the upper, which gives it a lit top and a dark bottom.
            const TRegionHandle lower(CreateRoundRectRgn(S.left, S.top + half, S.right, S.bottom, 32, 32));
            clipTo(lower.Get());
            pen->SetColor(0x808080);
            ACanvas->RoundRect(S.left, S.top, S.right, S.bottom, 32, 32);
        }
        {
            const TRegionHandle upper(CreateRoundRectRgn(S.left, S.top, S.right, S.bottom - half, 32, 32));
            clipTo(upper.Get());
            pen->SetColor(0xFFFFFF);
            ACanvas->RoundRect(S.left, S.top, S.right, S.bottom, 32, 32);
        }
        ACanvas->GetBrush()->SetStyle(bsSolid);
        {
            // Widens the clip to the whole panel again, as the straight lines that follow would be
            // cut by the upper half's region.
            const TRegionHandle panel(CreateRectRgn(0, 0, W, H));
            clipTo(panel.Get());
        }
        if (FCaption->GetShape() == csRounded) {
            pen->SetColor(0x808080);
            // The corner ellipses are 32 across, so the straight part of the bottom edge starts
            // and ends 16 pixels in.
            ACanvas->MoveTo(S.left + 16, S.bottom - 1);
            ACanvas->LineTo(S.right - 16, S.bottom - 1);
            // Moves the shade down a pixel, so the white top line stays visible.
            S.top += 1;
            shape.Reset(CreateRoundRectRgn(S.left, S.top, S.right, S.bottom, 32, 32));
        } else {
            pen->SetColor(0xFFFFFF);
            ACanvas->MoveTo(S.left + (S.right - S.left) / 2, S.top);
            ACanvas->LineTo(S.left, S.top);
            ACanvas->LineTo(S.left, S.bottom - 1);
            pen->SetColor(0x808080);
            ACanvas->LineTo(S.right - 16, S.bottom - 1);
            S.top += 1;
            S.left += 1;
            shape.Reset(CreateRoundRectRgn(S.left, S.top, S.right, S.bottom, 32, 32));
            // Joined, not cut out: the left half is square, as its outline
            // drawn above runs, and keeps its shade.
            const TRegionHandle square(CreateRectRgn(S.left, S.top, S.right - (S.right - S.left) / 2, S.bottom - 1));
            CombineRgn(shape.Get(), shape.Get(), square.Get(), RGN_OR);
        }
        break;
    }
    }
    // The bitmap is drawn unstretched, and this region trims it to the caption's shape, so it must
    // have been built for the current size.
    clipTo(shape.Get());
    ACanvas->Draw(S.left, S.top, FShadedHeader.get());
    // Removes the clip, without which the buttons and text that PaintCaption draws next would be
    // cut to the shape as well.
    clipTo(nullptr);
}
