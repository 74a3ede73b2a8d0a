// Filtered resampling checked pixel for pixel against the resampler as its
// description reads: contributor lists made one target at a time in
// doubles, a pass along the rows into a middle image of bytes, then a pass
// across them, in plain loops. The sizes are those where fast paths split
// their work: odd widths, widths that are no multiple of 4, 8 or 16 pixels,
// large shrinks and stretches, one-pixel targets; and threads that resample
// at the same time get the same pixels as one alone.
#include <gtest/gtest.h>
#include "BitmapHelpers.h"
#include "sGraphUtilsRows.h"
#include "sSkinImage.h"
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <thread>
#include <vector>

namespace {

using TPixels = std::vector<Cardinal>;   // packed rows

struct TContribution {
    int Source;
    int Weight;   // 16.16
};

double Support(int filter)
{
    static const double supports[] = {0.51, 1.0, 1.0, 1.5, 2.0, 3.0, 2.0};
    return supports[filter];
}

double Weight(int filter, double x)
{
    const double r = std::fabs(x);
    switch (filter) {
    case 0: return x > -0.5 && x <= 0.5 ? 1 : 0;
    case 1: return 1 - r;
    case 2: return (2 * r - 3) * r * r + 1;
    case 3: return r < 0.5 ? 0.75 - r * r : 0.5 * (r - 1.5) * (r - 1.5);
    case 4: return r < 1 ? (0.5 * r - 1) * r * r + 2.0 / 3 : (2 - r) * (2 - r) * (2 - r) / 6;
    case 5: return r == 0 ? 1 : std::sin(std::numbers::pi * r) * std::sin(r) / (std::numbers::pi * r * r);
    default:
        return r < 1 ? r * r * (7.0 / 6 * r - 2) + 8.0 / 9 : r * r * (2 - 7.0 / 18 * r) - 10.0 / 3 * r + 16.0 / 9;
    }
}

// The contributors of n targets from m sources; false when an index mirrored
// at the edges still falls outside the source.
bool Contributions(int n, int m, int filter, std::vector<std::vector<TContribution>>& lists)
{
    const double e = m > n ? static_cast<double>(n) / m : 1.0, width = Support(filter) / e;
    lists.assign(static_cast<size_t>(n), {});
    for (int i = n - 1; i >= 0; --i) {
        const double c = static_cast<double>(m * i) / n;
        for (int j = static_cast<int>(std::ceil(c + width)); j >= static_cast<int>(std::floor(c - width)); --j) {
            const double x = (c - j) * e;
            if (std::fabs(x) >= Support(filter))
                continue;
            const double u = Weight(filter, x);
            if (u == 0)
                continue;
            int s = j;
            if (j < 0) {
                s = -j;
                if (s >= m)
                    s = j + 2 * m - 1;
            } else if (j >= m) {
                s = 2 * m - j - 1;
            }
            if (s < 0 || s >= m)
                return false;
            // Round halves to even, as nearbyint does in the default mode.
            lists[static_cast<size_t>(i)].push_back({s, static_cast<int>(std::nearbyint(u * e * 65536))});
        }
    }
    return true;
}

Byte Limited(long long sum)
{
    return sum < 0 ? 0 : sum < 0xFF0001 ? static_cast<Byte>(sum >> 16) : 255;
}

Cardinal Apply(const std::vector<TContribution>& list, const std::function<Cardinal(int)>& sourceAt)
{
    long long sums[4] = {0, 0, 0, 0};
    for (const TContribution& c : list) {
        const Cardinal p = sourceAt(c.Source);
        for (int k = 0; k < 4; ++k)
            sums[k] += static_cast<long long>(c.Weight) * ((p >> (8 * k)) & 0xFF);
    }
    Cardinal result = 0;
    for (int k = 0; k < 4; ++k)
        result |= static_cast<Cardinal>(Limited(sums[k])) << (8 * k);
    return result;
}

bool Reference(const TPixels& src, int sw, int sh, int nw, int nh, int filter, TPixels& out)
{
    std::vector<std::vector<TContribution>> columns, rows;
    if (!Contributions(nw, sw, filter, columns) || !Contributions(nh, sh, filter, rows))
        return false;
    TPixels middle(static_cast<size_t>(nw) * sh);
    for (int y = 0; y < sh; ++y)
        for (int i = 0; i < nw; ++i)
            middle[static_cast<size_t>(y) * nw + i] =
                Apply(columns[static_cast<size_t>(i)], [&](int s) { return src[static_cast<size_t>(y) * sw + s]; });
    out.assign(static_cast<size_t>(nw) * nh, 0);
    for (int i = 0; i < nh; ++i)
        for (int x = 0; x < nw; ++x)
            out[static_cast<size_t>(i) * nw + x] =
                Apply(rows[static_cast<size_t>(i)], [&](int s) { return middle[static_cast<size_t>(s) * nw + x]; });
    return true;
}

TPixels Noise(int width, int height, uint32_t seed)
{
    TPixels pixels(static_cast<size_t>(width) * height);
    for (Cardinal& p : pixels) {
        seed = seed * 1103515245u + 12345u;
        const uint32_t high = seed >> 16;
        seed = seed * 1103515245u + 12345u;
        p = (high << 16) | (seed >> 16);
    }
    return pixels;
}

struct TShape {
    int SrcWidth, SrcHeight, Width, Height;
};

const TShape Shapes[] = {
    {1, 1, 5, 5},    {5, 5, 1, 1},     {8, 6, 1, 6},    {8, 6, 6, 1},     {40, 30, 1, 1},  {2, 2, 3, 3},
    {6, 5, 6, 5},    {7, 5, 13, 9},    {13, 11, 5, 3},  {5, 3, 9, 3},     {9, 7, 9, 4},    {17, 9, 33, 17},
    {33, 7, 31, 12}, {2, 3, 9, 2},     {64, 16, 16, 64}, {3, 4, 157, 91}, {300, 40, 7, 5}, {257, 3, 2, 2},
};

std::string Describe(const TShape& s, int filter)
{
    return std::to_string(s.SrcWidth) + " x " + std::to_string(s.SrcHeight) + " to " + std::to_string(s.Width) +
           " x " + std::to_string(s.Height) + ", filter " + std::to_string(filter);
}

// The first differing pixel, or success.
testing::AssertionResult SamePixels(const TPixels& got, const TPixels& expected, int width)
{
    if (got.size() != expected.size())
        return testing::AssertionFailure() << got.size() << " pixels, expected " << expected.size();
    for (size_t k = 0; k < got.size(); ++k)
        if (got[k] != expected[k]) {
            char text[64];
            snprintf(text, sizeof(text), "%08X, expected %08X", got[k], expected[k]);
            return testing::AssertionFailure() << "at " << k % width << "," << k / width << ": " << text;
        }
    return testing::AssertionSuccess();
}

TEST(ResampleExact, BitmapsAsTheDescriptionReads)
{
    for (const TShape& s : Shapes)
        for (int filter = 0; filter <= 6; ++filter) {
            SCOPED_TRACE(Describe(s, filter));
            const TPixels source = Noise(s.SrcWidth, s.SrcHeight, static_cast<uint32_t>(s.SrcWidth * 31 + filter));
            TOwned<TBitmap> src = Bitmap32(s.SrcWidth, s.SrcHeight);
            for (int y = 0; y < s.SrcHeight; ++y)
                for (int x = 0; x < s.SrcWidth; ++x)
                    SetBitmap32Pixel(src.get(), x, y, source[static_cast<size_t>(y) * s.SrcWidth + x]);
            TOwned<TBitmap> dst = Bitmap32(3, 2, 0x5A5A5A5Au);
            ResampleBitmap(src.get(), dst.get(), s.Width, s.Height, filter);

            TPixels expected;
            int width = s.Width, height = s.Height;
            if (std::min({s.SrcWidth, s.SrcHeight, s.Width, s.Height}) <= 1) {
                // Nothing: the target keeps its size and pixels.
                width = 3, height = 2;
                expected.assign(6, 0x5A5A5A5Au);
            } else if (s.SrcWidth == s.Width && s.SrcHeight == s.Height) {
                expected = source;
            } else if (!Reference(source, s.SrcWidth, s.SrcHeight, s.Width, s.Height, filter, expected)) {
                // Only the widest filter reaches past the mirror image of a narrow source.
                EXPECT_EQ(filter, 5);
                continue;
            }
            ASSERT_EQ(BitmapSize(dst.get()), TPoint(width, height));
            TPixels got;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    got.push_back(GetBitmap32Pixel(dst.get(), x, y));
            EXPECT_TRUE(SamePixels(got, expected, width));
        }
}

// The in-memory resampler that the skin painters use, over rows with room
// to spare between them; it also makes one-pixel targets. Its sources have
// two pixels at least (the painters widen narrower parts first).
TEST(ResampleExact, PixelsInMemoryAsTheDescriptionReads)
{
    for (const TShape& s : Shapes) {
        if (s.SrcWidth < 2 || s.SrcHeight < 2)
            continue;
        for (int filter = 0; filter <= 6; ++filter) {
            SCOPED_TRACE(Describe(s, filter));
            const TPixels source = Noise(s.SrcWidth, s.SrcHeight, static_cast<uint32_t>(s.SrcHeight * 17 + filter));
            const int stride = s.SrcWidth + 3;
            TPixels rows(static_cast<size_t>(stride) * s.SrcHeight, 0xA5A5A5A5u);
            for (int y = 0; y < s.SrcHeight; ++y)
                std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(y) * s.SrcWidth, s.SrcWidth,
                            rows.begin() + static_cast<std::ptrdiff_t>(y) * stride);
            TPixels got(static_cast<size_t>(s.Width) * s.Height);
            ResamplePixels(rows.data(), s.SrcWidth, s.SrcHeight, 4 * static_cast<std::ptrdiff_t>(stride), got.data(),
                           s.Width, s.Height, filter);
            TPixels expected = source;
            if ((s.SrcWidth != s.Width || s.SrcHeight != s.Height) &&
                !Reference(source, s.SrcWidth, s.SrcHeight, s.Width, s.Height, filter, expected)) {
                EXPECT_EQ(filter, 5);
                continue;
            }
            EXPECT_TRUE(SamePixels(got, expected, s.Width));
        }
    }
}

// Four threads resample at once, again and again, each through the
// in-memory resampler and through stretched parts over a black mask (which
// show the image part itself): smoothed, as the description resamples, and
// unsmoothed, as StretchBlt picks. The sizes are enough to turn over
// whatever is kept from call to call. Every result must be the one made
// alone, and every thread must end.
TEST(ResampleExact, FourThreadsAtOnce)
{
    const TShape shapes[] = {
        {7, 5, 13, 9},   {13, 11, 5, 3},  {17, 9, 33, 17}, {33, 7, 31, 12}, {9, 7, 10, 4},  {5, 3, 9, 3},
        {12, 12, 30, 7}, {30, 7, 12, 12}, {6, 9, 25, 25},  {25, 25, 6, 9},  {10, 4, 3, 20}, {3, 20, 10, 4},
        {16, 16, 17, 15}, {11, 3, 40, 2}, {40, 2, 11, 3},  {8, 8, 64, 48},  {48, 64, 8, 8}, {19, 23, 29, 31},
    };
    constexpr int count = static_cast<int>(std::size(shapes));
    constexpr int threads = 4;
    // Each thread's own images (image over a black mask) and target.
    struct TThreadBitmaps {
        std::vector<TOwned<TBitmap>> Images;
        TOwned<TBitmap> Target;
    } bitmaps[threads];
    std::vector<TPixels> sources, resampled(count), picked(count);
    for (int k = 0; k < count; ++k) {
        const TShape& s = shapes[k];
        sources.push_back(Noise(s.SrcWidth, s.SrcHeight, static_cast<uint32_t>(k + 1)));
        ASSERT_TRUE(Reference(sources.back(), s.SrcWidth, s.SrcHeight, s.Width, s.Height, 6, resampled[k]));
        for (TThreadBitmaps& b : bitmaps) {
            b.Images.push_back(Bitmap32(s.SrcWidth, 2 * s.SrcHeight, 0xFF000000u));
            for (int y = 0; y < s.SrcHeight; ++y)
                for (int x = 0; x < s.SrcWidth; ++x)
                    SetBitmap32Pixel(b.Images.back().get(), x, y, sources[k][static_cast<size_t>(y) * s.SrcWidth + x]);
        }
        TOwned<TBitmap> stretched = Bitmap32(s.Width, s.Height);
        SetStretchBltMode(stretched->GetCanvas()->GetHandle(), COLORONCOLOR);
        StretchBlt(stretched->GetCanvas()->GetHandle(), 0, 0, s.Width, s.Height,
                   bitmaps[0].Images.back()->GetCanvas()->GetHandle(), 0, 0, s.SrcWidth, s.SrcHeight, SRCCOPY);
        for (int y = 0; y < s.Height; ++y)
            for (int x = 0; x < s.Width; ++x)
                picked[k].push_back(GetBitmap32Pixel(stretched.get(), x, y));
    }
    for (TThreadBitmaps& b : bitmaps)
        b.Target = Bitmap32(64, 64);

    for (int run = 0; run < 30; ++run) {
        std::atomic<int> waiting{threads};
        int wrong[threads] = {};
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                // All four start together.
                waiting.fetch_sub(1);
                while (waiting.load() > 0)
                    std::this_thread::yield();
                TPixels out;
                TBitmap* target = bitmaps[t].Target.get();
                const auto differs = [target](const TShape& s, const TPixels& expected) {
                    const TPixelRows rows = PixelRows32(target);
                    int n = 0;
                    for (int y = 0; y < s.Height; ++y)
                        for (int x = 0; x < s.Width; ++x)
                            n += rows.Row(y)[x] != (expected[static_cast<size_t>(y) * s.Width + x] | 0xFF000000u);
                    return n;
                };
                for (int round = 0; round < 3 * count; ++round) {
                    const int k = (round + 5 * t + run) % count;
                    const TShape& s = shapes[k];
                    out.assign(static_cast<size_t>(s.Width) * s.Height, 0);
                    ResamplePixels(sources[k].data(), s.SrcWidth, s.SrcHeight, 4 * static_cast<std::ptrdiff_t>(s.SrcWidth),
                                   out.data(), s.Width, s.Height, 6);
                    wrong[t] += out != resampled[k];
                    for (const bool smoothing : {true, false}) {
                        StretchMaskedRect(target, TRect(0, 0, s.Width, s.Height), bitmaps[t].Images[k].get(),
                                          TRect(0, 0, s.SrcWidth, s.SrcHeight), s.SrcHeight, smoothing);
                        wrong[t] += differs(s, smoothing ? resampled[k] : picked[k]);
                    }
                }
            });
        for (std::thread& w : workers)
            w.join();
        for (int t = 0; t < threads; ++t)
            ASSERT_EQ(wrong[t], 0) << "run " << run << ", thread " << t;
    }
}

} // namespace
