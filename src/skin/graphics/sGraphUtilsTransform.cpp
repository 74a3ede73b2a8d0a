// Quarter turns, free rotation and filtered resampling of 32-bit bitmaps.
#include "sGraphUtilsRows.h"
#include "SysUtils.h"
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <numbers>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

struct TSinCos {
    float Sin = 0;
    float Cos = 0;
};
TSinCos SinCosTable[360];

// ---------------------------------------------------------------------------
// Resampling filters: support and weight.
struct TFilter {
    double Support;
    double (*Weight)(double X);
};

double Box(double x)
{
    return x > -0.5 && x <= 0.5 ? 1 : 0;
}
double Triangle(double x)
{
    return 1 - std::fabs(x);
}
double Hermite(double x)
{
    double r = std::fabs(x);
    return (2 * r - 3) * r * r + 1;
}
double Bell(double x)
{
    double r = std::fabs(x);
    return r < 0.5 ? 0.75 - r * r : 0.5 * (r - 1.5) * (r - 1.5);
}
double BSpline(double x)
{
    double r = std::fabs(x);
    if (r < 1)
        return (0.5 * r - 1) * r * r + 2.0 / 3;
    double t = 2 - r;
    return t * t * t / 6;
}
double Sine(double x)
{
    double r = std::fabs(x);
    if (r == 0)
        return 1;
    return std::sin(std::numbers::pi * r) * std::sin(r) / (std::numbers::pi * r * r);
}
double Mitchell(double x)
{
    double r = std::fabs(x);
    if (r < 1)
        return r * r * (7.0 / 6 * r - 2) + 8.0 / 9;
    return r * r * (2 - 7.0 / 18 * r) - 10.0 / 3 * r + 16.0 / 9;
}

constexpr TFilter Filters[] = {{0.51, Box},     {1.0, Triangle}, {1.0, Hermite}, {1.5, Bell},
                               {2.0, BSpline},  {3.0, Sine},     {2.0, Mitchell}};

struct TContributor {
    std::ptrdiff_t Offset;   // byte offset of the source sample
    int Weight;              // 16.16 fixed point
};

// The weighted source samples of every target index, in one block: target
// i's run is Items[First[i]] up to Items[First[i + 1]].
struct TContributors {
    std::vector<int> First;
    std::vector<TContributor> Items;
    // Each weight split for the 16-bit multiply-adds (see SplitWeight), when
    // every weight allows it.
    std::vector<int> Pairs;
};

bool SplitWeight(int Weight, int& Pair);

// For each of Targets indexes the weighted source samples (Sources of them,
// Step bytes apart) that make it.
TContributors MakeContributors(int Targets, int Sources, std::ptrdiff_t Step, const TFilter& Filter)
{
    double scale = Sources > Targets ? static_cast<double>(Targets) / Sources : 1.0;
    double width = Filter.Support / scale;
    // Built from the last target down, each run in falling source order;
    // the runs are put in target order at the end.
    std::vector<size_t> begins(static_cast<size_t>(Targets) + 1);
    std::vector<TContributor> items;
    items.reserve(static_cast<size_t>(Targets) * static_cast<size_t>(2 * width + 1));
    for (int i = Targets - 1; i >= 0; --i) {
        begins[static_cast<size_t>(i)] = items.size();
        double centre = static_cast<double>(Sources) * i / Targets;
        for (int j = static_cast<int>(std::ceil(centre + width)); j >= static_cast<int>(std::floor(centre - width)); --j) {
            double x = (centre - j) * scale;
            if (std::fabs(x) >= Filter.Support)
                continue;
            double u = Filter.Weight(x);
            if (u == 0)
                continue;
            int s = j;
            if (s < 0) {
                s = -s;
                if (s >= Sources)
                    s = j + 2 * Sources - 1;
            } else if (s >= Sources) {
                s = 2 * Sources - s - 1;
            }
            // Mirroring alone can still miss a source far narrower than the filter.
            s = std::clamp(s, 0, Sources - 1);
            items.push_back({s * Step, static_cast<int>(Round(u * scale * 65536))});
        }
    }
    TContributors result;
    result.First.resize(static_cast<size_t>(Targets) + 1);
    result.Items.reserve(items.size());
    for (int i = 0; i < Targets; ++i) {
        result.First[static_cast<size_t>(i)] = static_cast<int>(result.Items.size());
        const size_t end = i == 0 ? items.size() : begins[static_cast<size_t>(i) - 1];
        const auto begin = items.begin() + static_cast<std::ptrdiff_t>(begins[static_cast<size_t>(i)]);
        result.Items.insert(result.Items.end(), begin, items.begin() + static_cast<std::ptrdiff_t>(end));
    }
    result.First[static_cast<size_t>(Targets)] = static_cast<int>(result.Items.size());
    result.Pairs.resize(result.Items.size());
    for (size_t k = 0; k < result.Items.size(); ++k)
        if (!SplitWeight(result.Items[k].Weight, result.Pairs[k])) {
            result.Pairs.clear();
            break;
        }
    return result;
}

// A table depends on nothing but its four inputs, and a skin painter
// stretches the same few parts to the same few sizes at every paint: the
// last tables made are kept, most recent first, for all threads. A table
// never changes once made, so a caller keeps its own while another thread
// pushes it out. (Not a list per thread: this toolchain cannot end
// per-thread objects with destructors safely while several threads run.)
std::shared_ptr<const TContributors> Contributors(int Targets, int Sources, std::ptrdiff_t Step, int FilterIndex)
{
    struct TEntry {
        int Targets, Sources;
        std::ptrdiff_t Step;
        int Filter;
        std::shared_ptr<const TContributors> Table;
    };
    constexpr size_t Kept = 16;
    static std::mutex lock;
    static std::vector<TEntry> recent;
    {
        std::lock_guard<std::mutex> guard(lock);
        for (size_t i = 0; i < recent.size(); ++i) {
            const TEntry& e = recent[i];
            if (e.Targets == Targets && e.Sources == Sources && e.Step == Step && e.Filter == FilterIndex) {
                std::rotate(recent.begin(), recent.begin() + static_cast<std::ptrdiff_t>(i),
                            recent.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                return recent.front().Table;
            }
        }
    }
    // Made outside the lock: two threads may each make the same table once.
    auto table = std::make_shared<const TContributors>(MakeContributors(Targets, Sources, Step, Filters[FilterIndex]));
    std::lock_guard<std::mutex> guard(lock);
    if (recent.size() == Kept)
        recent.pop_back();
    recent.insert(recent.begin(), TEntry{Targets, Sources, Step, FilterIndex, table});
    return table;
}

int FilterIndexOf(int Filter)
{
    return Filter >= 0 && Filter < static_cast<int>(std::size(Filters)) ? Filter : 6;
}

// The weighted sums fit 32 bits: the weights of one target add up to about
// 1.0 (65536) with small negative lobes, times a byte.
inline Byte ClampSum(int Sum)
{
    return Sum < 0 ? 0 : Sum < 0xFF0001 ? static_cast<Byte>(Sum >> 16) : 255;
}

// Exact 32-bit products of bytes and weights on 16-bit lanes: a weight w is
// split as a * 128 + c (c in 0..127), each byte v is paired as (v * 128, v),
// and one multiply-add of the pair with (a, c) gives v * w. Weights whose a
// does not fit 16 bits (none of the filters makes them) take the plain path.
bool SplitWeight(int Weight, int& Pair)
{
    const int a = Weight >> 7, c = Weight & 127;
    if (a < -32768 || a > 32767)
        return false;
    Pair = static_cast<int>((static_cast<unsigned>(a) & 0xFFFFu) | (static_cast<unsigned>(c) << 16));
    return true;
}

#if defined(__SSE2__)
// Four bytes as the four pairs (v * 128, v) of one pixel's channels.
inline __m128i PixelPairs(__m128i Words)
{
    return _mm_unpacklo_epi16(_mm_slli_epi16(Words, 7), Words);
}

// The sums' bytes as ClampSum makes them: shifted down, saturated to 0..255.
inline __m128i PackSums(__m128i Sums0, __m128i Sums1, __m128i Sums2, __m128i Sums3)
{
    const __m128i words0 = _mm_packs_epi32(_mm_srai_epi32(Sums0, 16), _mm_srai_epi32(Sums1, 16));
    const __m128i words1 = _mm_packs_epi32(_mm_srai_epi32(Sums2, 16), _mm_srai_epi32(Sums3, 16));
    return _mm_packus_epi16(words0, words1);
}
#endif

// Each of Rows rows of 4-byte pixels resampled along the row into Width pixels.
void ResampleAlongRows(const TContributors& Columns, const Byte* Source, std::ptrdiff_t SourceStride, int Rows,
                       Byte* Target, std::ptrdiff_t TargetStride, int Width)
{
#if defined(__SSE2__)
    const std::vector<int>& pairs = Columns.Pairs;
    if (pairs.size() == Columns.Items.size()) {
        const __m128i zero = _mm_setzero_si128();
        for (int y = 0; y < Rows; ++y) {
            const Byte* from = Source + y * SourceStride;
            Byte* to = Target + y * TargetStride;
            for (int i = 0; i < Width; ++i) {
                __m128i sum = zero;
                const int last = Columns.First[static_cast<size_t>(i) + 1];
                for (int k = Columns.First[static_cast<size_t>(i)]; k < last; ++k) {
                    int pixel;
                    std::memcpy(&pixel, from + Columns.Items[static_cast<size_t>(k)].Offset, 4);
                    const __m128i words = _mm_unpacklo_epi8(_mm_cvtsi32_si128(pixel), zero);
                    const __m128i pair = _mm_set1_epi32(pairs[static_cast<size_t>(k)]);
                    sum = _mm_add_epi32(sum, _mm_madd_epi16(PixelPairs(words), pair));
                }
                const int bytes = _mm_cvtsi128_si32(PackSums(sum, zero, zero, zero));
                std::memcpy(to + 4 * i, &bytes, 4);
            }
        }
        return;
    }
#endif
    for (int y = 0; y < Rows; ++y) {
        const Byte* from = Source + y * SourceStride;
        Byte* to = Target + y * TargetStride;
        for (int i = 0; i < Width; ++i) {
            int sum[4] = {0, 0, 0, 0};
            for (int k = Columns.First[static_cast<size_t>(i)]; k < Columns.First[static_cast<size_t>(i) + 1]; ++k) {
                const TContributor& c = Columns.Items[static_cast<size_t>(k)];
                for (int channel = 0; channel < 4; ++channel)
                    sum[channel] += c.Weight * from[c.Offset + channel];
            }
            for (int channel = 0; channel < 4; ++channel)
                to[4 * i + channel] = ClampSum(sum[channel]);
        }
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define TAVELIN_RESAMPLE_AVX2 1
// The same sums as the SSE2 loop of ResampleAcrossRows over thirty-two
// bytes at a time, on processors that have AVX2. Every step works within
// each 128-bit half, so the halves come out in their own order. Returns how
// many bytes of the row it did.
__attribute__((target("avx2"))) size_t SumRowsAvx2(const TContributors& Rows, int First, int Last,
                                                    const Byte* Source, Byte* To, size_t Bytes)
{
    const std::vector<int>& pairs = Rows.Pairs;
    const __m256i zero = _mm256_setzero_si256();
    size_t done = 0;
    for (; done + 32 <= Bytes; done += 32) {
        __m256i sums[4] = {zero, zero, zero, zero}, highs[4] = {zero, zero, zero, zero};
        int k = First;
        for (; k + 1 < Last; k += 2) {
            const TContributor& a = Rows.Items[static_cast<size_t>(k)];
            const TContributor& b = Rows.Items[static_cast<size_t>(k) + 1];
            const unsigned pa = static_cast<unsigned>(pairs[static_cast<size_t>(k)]);
            const unsigned pb = static_cast<unsigned>(pairs[static_cast<size_t>(k) + 1]);
            const __m256i high = _mm256_set1_epi32(static_cast<int>((pa & 0xFFFFu) | (pb << 16)));
            const __m256i low = _mm256_set1_epi32(static_cast<int>((pa >> 16) | (pb & 0xFFFF0000u)));
            const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Source + a.Offset + done));
            const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Source + b.Offset + done));
            const __m256i first8 = _mm256_unpacklo_epi8(va, vb), last8 = _mm256_unpackhi_epi8(va, vb);
            const __m256i words[4] = {_mm256_unpacklo_epi8(first8, zero), _mm256_unpackhi_epi8(first8, zero),
                                      _mm256_unpacklo_epi8(last8, zero), _mm256_unpackhi_epi8(last8, zero)};
            for (int q = 0; q < 4; ++q) {
                highs[q] = _mm256_add_epi32(highs[q], _mm256_madd_epi16(words[q], high));
                sums[q] = _mm256_add_epi32(sums[q], _mm256_madd_epi16(words[q], low));
            }
        }
        if (k < Last) {
            const __m256i pair = _mm256_set1_epi32(pairs[static_cast<size_t>(k)]);
            const __m256i v = _mm256_loadu_si256(
                reinterpret_cast<const __m256i*>(Source + Rows.Items[static_cast<size_t>(k)].Offset + done));
            const __m256i halves[2] = {_mm256_unpacklo_epi8(v, zero), _mm256_unpackhi_epi8(v, zero)};
            for (int h = 0; h < 2; ++h) {
                const __m256i words[2] = {halves[h], _mm256_unpackhi_epi64(halves[h], halves[h])};
                for (int q = 0; q < 2; ++q) {
                    const __m256i pixelPairs = _mm256_unpacklo_epi16(_mm256_slli_epi16(words[q], 7), words[q]);
                    sums[2 * h + q] = _mm256_add_epi32(sums[2 * h + q], _mm256_madd_epi16(pixelPairs, pair));
                }
            }
        }
        for (int q = 0; q < 4; ++q)
            sums[q] = _mm256_srai_epi32(_mm256_add_epi32(sums[q], _mm256_slli_epi32(highs[q], 7)), 16);
        const __m256i packed =
            _mm256_packus_epi16(_mm256_packs_epi32(sums[0], sums[1]), _mm256_packs_epi32(sums[2], sums[3]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(To + done), packed);
    }
    return done;
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// Height target rows, each a weighted sum of whole source rows (the
// contributors' offsets are row offsets), Width pixels long: row by row, so
// that the inner loop runs along memory, and with SSE2 sixteen bytes at a
// time through all of a row's contributors, the sums never leaving registers.
void ResampleAcrossRows(const TContributors& Rows, const Byte* Source, Byte* Target, std::ptrdiff_t TargetStride,
                        int Width, int Height)
{
    const size_t bytes = 4 * static_cast<size_t>(Width);
#if defined(__SSE2__)
    const std::vector<int>& pairs = Rows.Pairs;
    const bool split = pairs.size() == Rows.Items.size();
#endif
    for (int i = 0; i < Height; ++i) {
        const int first = Rows.First[static_cast<size_t>(i)], last = Rows.First[static_cast<size_t>(i) + 1];
        Byte* to = Target + i * TargetStride;
        size_t done = 0;
#if defined(TAVELIN_RESAMPLE_AVX2)
        if (split && HasAvx2())
            done = SumRowsAvx2(Rows, first, last, Source, to, bytes);
#endif
#if defined(__SSE2__)
        if (split) {
            const __m128i zero = _mm_setzero_si128();
            for (; done + 16 <= bytes; done += 16) {
                // Two rows at a time share the multiply-adds: their bytes
                // interleaved meet the two weights' high parts and low parts
                // (w = high * 128 + low), summed apart and joined at the end.
                __m128i sums[4] = {zero, zero, zero, zero}, highs[4] = {zero, zero, zero, zero};
                int k = first;
                for (; k + 1 < last; k += 2) {
                    const TContributor& a = Rows.Items[static_cast<size_t>(k)];
                    const TContributor& b = Rows.Items[static_cast<size_t>(k) + 1];
                    const int pa = pairs[static_cast<size_t>(k)], pb = pairs[static_cast<size_t>(k) + 1];
                    const __m128i high = _mm_set1_epi32(static_cast<int>((static_cast<unsigned>(pa) & 0xFFFFu) |
                                                                         (static_cast<unsigned>(pb) << 16)));
                    const __m128i low = _mm_set1_epi32(static_cast<int>((static_cast<unsigned>(pa) >> 16) |
                                                                        (static_cast<unsigned>(pb) & 0xFFFF0000u)));
                    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Source + a.Offset + done));
                    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Source + b.Offset + done));
                    const __m128i first8 = _mm_unpacklo_epi8(va, vb), last8 = _mm_unpackhi_epi8(va, vb);
                    const __m128i words[4] = {_mm_unpacklo_epi8(first8, zero), _mm_unpackhi_epi8(first8, zero),
                                              _mm_unpacklo_epi8(last8, zero), _mm_unpackhi_epi8(last8, zero)};
                    for (int q = 0; q < 4; ++q) {
                        highs[q] = _mm_add_epi32(highs[q], _mm_madd_epi16(words[q], high));
                        sums[q] = _mm_add_epi32(sums[q], _mm_madd_epi16(words[q], low));
                    }
                }
                if (k < last) {
                    const __m128i pair = _mm_set1_epi32(pairs[static_cast<size_t>(k)]);
                    const __m128i v = _mm_loadu_si128(
                        reinterpret_cast<const __m128i*>(Source + Rows.Items[static_cast<size_t>(k)].Offset + done));
                    const __m128i low = _mm_unpacklo_epi8(v, zero), high = _mm_unpackhi_epi8(v, zero);
                    sums[0] = _mm_add_epi32(sums[0], _mm_madd_epi16(PixelPairs(low), pair));
                    sums[1] = _mm_add_epi32(sums[1], _mm_madd_epi16(PixelPairs(_mm_unpackhi_epi64(low, low)), pair));
                    sums[2] = _mm_add_epi32(sums[2], _mm_madd_epi16(PixelPairs(high), pair));
                    sums[3] = _mm_add_epi32(sums[3], _mm_madd_epi16(PixelPairs(_mm_unpackhi_epi64(high, high)), pair));
                }
                for (int q = 0; q < 4; ++q)
                    sums[q] = _mm_add_epi32(sums[q], _mm_slli_epi32(highs[q], 7));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + done), PackSums(sums[0], sums[1], sums[2], sums[3]));
            }
        }
#endif
        for (size_t b = done; b < bytes; ++b) {
            int sum = 0;
            for (int k = first; k < last; ++k) {
                const TContributor& c = Rows.Items[static_cast<size_t>(k)];
                sum += c.Weight * Source[c.Offset + static_cast<std::ptrdiff_t>(b)];
            }
            to[b] = ClampSum(sum);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
TBitmap* RotateBitmap32(TBitmap*& Bmp, int Angle, bool FreeSource)
{
    if (!Bmp || Bmp->GetPixelFormat() != pf32bit)
        return nullptr;
    const int w = Bmp->GetWidth(), h = Bmp->GetHeight();
    std::vector<Cardinal> pixels(static_cast<size_t>(w) * static_cast<size_t>(std::max(h, 0)));
    TPixelRows source = PixelRows32(Bmp);
    if (source)
        for (int r = 0; r < h; ++r)
            std::copy_n(source.Row(r), w, pixels.begin() + static_cast<std::ptrdiff_t>(r) * w);
    if (FreeSource)
        FreeAndNil(Bmp);
    // No pixels were read: there is nothing to turn.
    if (!source)
        return nullptr;

    const bool quarter = Angle == 90 || Angle == 270;
    TBitmap* result = MakeBitmap32(quarter ? h : w, quarter ? w : h);
    TPixelRows target = PixelRows32(result);
    if (!target)
        return result;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            int x = c, y = r;
            switch (Angle) {
            case 90: x = (target.Width - 1) - r; y = c; break;
            case 180: x = (w - 1) - c; y = (h - 1) - r; break;
            case 270: x = r; y = (w - 1) - c; break;
            }
            target.Row(y)[x] = pixels[static_cast<size_t>(r) * w + c];
        }
    return result;
}

void ResampleBitmap(TBitmap* Src, TBitmap* Dst, int NewWidth, int NewHeight, int Filter)
{
    if (!Src || !Dst || NewHeight == 0 || Src->GetWidth() <= 1 || Src->GetHeight() <= 1 || NewWidth <= 1 ||
        NewHeight <= 1)
        return;
    if (Src->GetWidth() == NewWidth && Src->GetHeight() == NewHeight) {
        if (Src != Dst)
            Dst->Assign(Src);
        return;
    }
    const int filter = FilterIndexOf(Filter);
    Src->SetPixelFormat(pf32bit);
    const int srcHeight = Src->GetHeight();
    TOwned<TBitmap> temp(MakeBitmap32(NewWidth, srcHeight));
    TPixelRows source = PixelRows32(Src), middle = PixelRows32(temp.get());
    if (!source || !middle)
        return;

    ResampleAlongRows(*Contributors(NewWidth, source.Width, 4, filter), source.Base, source.Stride, srcHeight,
                      middle.Base, middle.Stride, NewWidth);

    Dst->SetPixelFormat(pf32bit);
    Dst->SetSize(NewWidth, NewHeight);
    TPixelRows target = PixelRows32(Dst);
    if (!target)
        return;
    ResampleAcrossRows(*Contributors(NewHeight, srcHeight, middle.Stride, filter), middle.Base, target.Base,
                       target.Stride, NewWidth, NewHeight);
}

void ResamplePixels(const Cardinal* Src, int SrcWidth, int SrcHeight, std::ptrdiff_t SrcStride, Cardinal* Dst,
                    int NewWidth, int NewHeight, int Filter)
{
    if (!Src || !Dst || SrcWidth < 1 || SrcHeight < 1 || NewWidth < 1 || NewHeight < 1)
        return;
    // Equal sizes are copied unchanged, as ResampleBitmap assigns them: a
    // filter would soften even a picture that needs no scaling.
    if (SrcWidth == NewWidth && SrcHeight == NewHeight) {
        for (int y = 0; y < SrcHeight; ++y)
            std::copy_n(reinterpret_cast<const Cardinal*>(reinterpret_cast<const Byte*>(Src) + y * SrcStride), SrcWidth,
                        Dst + static_cast<size_t>(y) * NewWidth);
        return;
    }
    const int filter = FilterIndexOf(Filter);
    // The pass along the rows runs on the source turned on its side: each
    // of its columns becomes a row, and the weighted sums of whole rows are
    // the fast kind. Turned back, the middle rows are exactly those of a pass
    // along the rows; every byte of them is written.
    const size_t srcPixels = static_cast<size_t>(SrcWidth) * static_cast<size_t>(SrcHeight);
    const size_t middlePixels = static_cast<size_t>(NewWidth) * static_cast<size_t>(SrcHeight);
    std::unique_ptr<Cardinal[]> turned(new Cardinal[srcPixels + middlePixels]), middle(new Cardinal[middlePixels]);
    Cardinal* turnedSource = turned.get();
    Cardinal* turnedMiddle = turned.get() + srcPixels;
    for (int y = 0; y < SrcHeight; ++y) {
        const Cardinal* row = reinterpret_cast<const Cardinal*>(reinterpret_cast<const Byte*>(Src) + y * SrcStride);
        for (int x = 0; x < SrcWidth; ++x)
            turnedSource[static_cast<size_t>(x) * SrcHeight + y] = row[x];
    }
    const std::ptrdiff_t turnedStride = 4 * static_cast<std::ptrdiff_t>(SrcHeight);
    ResampleAcrossRows(*Contributors(NewWidth, SrcWidth, turnedStride, filter),
                       reinterpret_cast<const Byte*>(turnedSource), reinterpret_cast<Byte*>(turnedMiddle), turnedStride,
                       SrcHeight, NewWidth);
    for (int x = 0; x < NewWidth; ++x)
        for (int y = 0; y < SrcHeight; ++y)
            middle[static_cast<size_t>(y) * NewWidth + x] = turnedMiddle[static_cast<size_t>(x) * SrcHeight + y];
    const std::ptrdiff_t middleStride = 4 * static_cast<std::ptrdiff_t>(NewWidth);
    Byte* middleBytes = reinterpret_cast<Byte*>(middle.get());
    ResampleAcrossRows(*Contributors(NewHeight, SrcHeight, middleStride, filter), middleBytes,
                       reinterpret_cast<Byte*>(Dst), middleStride, NewWidth, NewHeight);
}

// ---------------------------------------------------------------------------
TPrlgram::TPrlgram(const TPoint* Points, int Count)
{
    for (int i = 0; i < std::min(Count, 4); ++i)
        FPoints[i] = {static_cast<double>(Points[i].x), static_cast<double>(Points[i].y)};
}

void TPrlgram::Rotate(TAngle Angle)
{
    if (SinCosTable[0].Cos == 0)
        FillSinCosTable();
    const TSinCos& sc = SinCosTable[((Angle % 360) + 360) % 360];
    float cx = static_cast<float>((FPoints[0].X + FPoints[2].X) / 2);
    float cy = static_cast<float>((FPoints[0].Y + FPoints[2].Y) / 2);
    for (TFloatPoint& p : FPoints) {
        float dx = static_cast<float>(p.X) - cx, dy = static_cast<float>(p.Y) - cy;
        p.X = cx + (dx * sc.Cos + dy * sc.Sin);
        p.Y = cy + (-dx * sc.Sin + dy * sc.Cos);
    }
}

void TPrlgram::GetPoint(int Index, TPoint& Point) const
{
    if (Index < 0 || Index >= 4)
        return;
    Point = {static_cast<LONG>(Round(FPoints[Index].X)), static_cast<LONG>(Round(FPoints[Index].Y))};
}

void FillSinCosTable()
{
    for (int i = 0; i < 360; ++i)
        SinCosTable[i] = {static_cast<float>(std::sin(DegToRad(i))), static_cast<float>(std::cos(DegToRad(i)))};
}

void PlgBltRotated(HDC DC, TBitmap* Bmp, const TPoint& Centre, int Angle)
{
    FillSinCosTable();
    int a = Angle > 0 && Angle <= 360 ? 360 - Angle : Angle > 360 ? 720 - Angle : -Angle;
    // Angles past a full turn must still land in the table.
    a = ((a % 360) + 360) % 360;
    const int w = Bmp->GetWidth(), h = Bmp->GetHeight();
    const int left = Centre.x - w / 2, top = Centre.y - h / 2;
    const TPoint corners[4] = {{left, top}, {left + w, top}, {left + w, top + h}, {left, top + h}};
    TOwned<TPrlgram> box(New<TPrlgram>(corners, 4));
    box->Rotate(a);
    POINT target[3];
    TPoint p;
    box->GetPoint(1, p);
    target[0] = p;
    box->GetPoint(2, p);
    target[1] = p;
    box->GetPoint(0, p);
    target[2] = p;
    PlgBlt(DC, target, Bmp->GetCanvas()->GetHandle(), 0, 0, w, h, nullptr, 0, 0);
}
