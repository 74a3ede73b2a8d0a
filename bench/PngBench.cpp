// The skin library's PNG reader and inflate stream against what they stand
// beside: the stream against a plain zlib inflate loop on the same data
// (64 KB reads, and a copy into memory as the packed-skin reader makes),
// and TPNGGraphic against WIC and GDI+ on the same in-memory files.
// Prints times and the ratios the library is held to.
#include <windows.h>
#include <gdiplus.h>
#include <shlwapi.h>
#include <cstdio>
#include <vector>
#include "BenchClock.h"
#include "Forms.h"
#include "PngImage.h"
#include "PngWriter.h"
#include "StreamBytes.h"
#include "SysUtils.h"
#include "acGraphicsStartup.h"
#include "acPNG.h"
#include "acZLibEx.h"

namespace {

// Subject and reference in turn, round by round, so that a load that comes
// and goes on the machine weighs on both alike; the medians of each.
template <class F, class G>
std::pair<double, double> AlternatingMedians(int rounds, F&& first, G&& second)
{
    std::vector<double> a, b;
    for (int i = 0; i < rounds; ++i) {
        double start = bench::Seconds();
        first();
        a.push_back(bench::Seconds() - start);
        start = bench::Seconds();
        second();
        b.push_back(bench::Seconds() - start);
    }
    return {bench::Median(std::move(a)), bench::Median(std::move(b))};
}

// Whatever round builds and destroys inside its own braces is part of the time, so set-up that
// should stay out belongs before the call.
template <class F>
double MedianSeconds(int rounds, F&& round)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const double start = bench::Seconds();
        round();
        times.push_back(bench::Seconds() - start);
    }
    return bench::Median(std::move(times));
}

// Picture-like samples: smooth ramps with a little noise, which compress
// the way photographs and skin images do.
pngwriter::Image Picture(uint32_t width, uint32_t height, int colorType, int depth, int interlace = 0)
{
    pngwriter::Image image = pngwriter::MakeImage(width, height, colorType, depth);
    const int channels = pngwriter::Channels(colorType);
    // The highest sample value: 255 at depth 8, 65535 at depth 16. The shift and the 16-bit
    // samples below hold for depths up to 16.
    const uint32_t max = (1u << depth) - 1;
    // A fixed seed, so the same arguments give the same picture on every call and in every run.
    uint32_t state = 7;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                state = state * 1103515245u + 12345u;
                // Channels 0 and 2 climb with y, channels 1 and 3 with x. Channel 2 is divided by
                // width + height, so in a square picture it stays below half: at 1024 x 1024 and y
                // = 512, channel 0 stands at 0.5 and channel 2 at 0.25. The cast to double keeps
                // the division from truncating to 0.
                double ramp = (c % 2 ? x : y) / double(c % 3 == 2 ? width + height : c % 2 ? width : height);
                // The noise adds 0 to 4 steps of an 8-bit scale, stretched to the depth: at most 4
                // at depth 8, at most 1028 at depth 16.
                double v = ramp * max + ((state >> 16) % 5) * max / 255.0;
                // The clamp is needed near the top of the ramp: 1023 / 1024 * 255 + 4 is about
                // 258.8, which becomes 255.
                image.Samples[(size_t(y) * width + x) * channels + c] = uint16_t(v > max ? max : v);
            }
    image.Interlace = interlace;
    image.Filter = 4;
    return image;
}

using testing_support::StreamOf;

// Decodes one file to 32-bit ARGB and throws the pixels away. Making the memory stream is part of
// each call, and so of the GDI+ time.
void DecodeWithGdiPlus(const std::string& file)
{
    IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(file.data()), static_cast<UINT>(file.size()));
    Gdiplus::GpBitmap* bitmap = nullptr;
    if (Gdiplus::DllExports::GdipCreateBitmapFromStream(stream, &bitmap) == Gdiplus::Ok) {
        // GDI+ decodes when the pixels are first asked for.
        UINT width = 0, height = 0;
        Gdiplus::DllExports::GdipGetImageWidth(bitmap, &width);
        Gdiplus::DllExports::GdipGetImageHeight(bitmap, &height);
        Gdiplus::GpRect rect(0, 0, static_cast<INT>(width), static_cast<INT>(height));
        Gdiplus::BitmapData data{};
        if (Gdiplus::DllExports::GdipBitmapLockBits(bitmap, &rect, Gdiplus::ImageLockModeRead,
                                                    PixelFormat32bppARGB, &data) == Gdiplus::Ok)
            Gdiplus::DllExports::GdipBitmapUnlockBits(bitmap, &data);
        Gdiplus::DllExports::GdipDisposeImage(bitmap);
    }
    // Released only after the bitmap is disposed, because GDI+ may read from the stream for as
    // long as the bitmap lives.
    stream->Release();
}

void InflateBenchmarks()
{
    std::string data(24 << 20, '\0');
    uint32_t state = 1;
    for (size_t i = 0; i < data.size(); ++i) {
        state = state * 1103515245u + 12345u;
        // Each block of 4096 bytes is 1536 bytes of noise, which deflate can hardly shrink, then
        // 2560 bytes of one repeated value, the block's number modulo 64. Byte 5000 lies at 904 in
        // block 1 and is noise; byte 6000 lies at 1904 and is 1.
        data[i] = static_cast<char>(i % 4096 < 1536 ? state >> 16 : (i / 4096) & 0x3F);
    }
    const std::string packed = pngwriter::Deflate(data);
    std::vector<char> out(65536);
    const int rounds = 9;

    // A plain zlib loop: 128 KB of input at a time, 64 KB of output per call.
    auto plainLoop = [&](auto&& deliver) {
        // Zeroed fields give inflateInit what it expects: no input yet, and null allocators, for
        // which zlib uses its own.
        z_stream z{};
        inflateInit(&z);
        size_t at = 0;
        int result = Z_OK;
        while (result != Z_STREAM_END) {
            // Refilled only when used up, since inflate can return with input left over once the
            // output buffer is full.
            if (z.avail_in == 0 && at < packed.size()) {
                size_t take = std::min<size_t>(131072, packed.size() - at);
                z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data() + at));
                z.avail_in = static_cast<uInt>(take);
                at += take;
            }
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = 65536;
            // When the input ends before the stream does, inflate can make no progress and returns
            // Z_BUF_ERROR, which is negative, so the loop ends instead of spinning.
            result = inflate(&z, Z_NO_FLUSH);
            if (result < 0)
                break;
            // Also reached on the call that returns Z_STREAM_END, so the last piece is delivered:
            // with 1000 bytes left, avail_out ends at 64536 and deliver gets 1000.
            deliver(65536 - z.avail_out);
        }
        inflateEnd(&z);
    };
    auto source = StreamOf(packed);
    const auto [plainReads, streamReads] = AlternatingMedians(
        rounds, [&] { plainLoop([](unsigned) {}); },
        [&] {
            // The round before left the source at its end. The new decompression stream is built
            // inside the timing, as inflateInit is in the plain loop.
            source->SetPosition(0);
            TOwned<TZDecompressionStream> z(New<TZDecompressionStream>(source.get()));
            while (z->Read(out.data(), 65536) > 0) {
            }
        });
    // Copies into memory: the packed-skin reader's CopyFrom against the same
    // copy made straight from zlib's output.
    const auto [plainCopy, streamCopy] = AlternatingMedians(
        rounds,
        [&] {
            // A new target every round, so that both sides pay for growing the memory.
            TOwned<TMemoryStream> target(New<TMemoryStream>());
            plainLoop([&](unsigned n) { target->WriteBuffer(out.data(), n); });
        },
        [&] {
            source->SetPosition(0);
            TOwned<TZDecompressionStream> z(New<TZDecompressionStream>(source.get()));
            TOwned<TMemoryStream> target(New<TMemoryStream>());
            target->CopyFrom(z.get(), static_cast<Int64>(data.size()));
        });
    std::printf("Inflate stream, %u MB inflated from %u KB (median of %d, subject and reference in turn):\n", unsigned(data.size() >> 20),
                unsigned(packed.size() >> 10), rounds);
    // Stream time over zlib time: 110 ms against 100 ms prints 1.100, and below 1 the stream is
    // the faster.
    std::printf("  64 KB reads:  zlib loop %7.2f ms  stream %7.2f ms  ratio %.3f (limit 1.1)\n", plainReads * 1e3,
                streamReads * 1e3, streamReads / plainReads);
    std::printf("  copy to memory: zlib loop %7.2f ms  CopyFrom %7.2f ms  ratio %.3f (limit 1.1)\n",
                plainCopy * 1e3, streamCopy * 1e3, streamCopy / plainCopy);
}

// One row of the table. A round decodes all of Files, so the times are for the whole set, not for
// one file.
struct TCase {
    const char* Name;
    std::vector<std::string> Files;
};

void PngBenchmarks()
{
    std::vector<TCase> cases;
    cases.push_back({"RGBA 1024x1024", {pngwriter::Encode(Picture(1024, 1024, 6, 8))}});
    cases.push_back({"RGB 1024x1024", {pngwriter::Encode(Picture(1024, 1024, 2, 8))}});
    cases.push_back({"palette 1024x1024", {pngwriter::Encode(Picture(1024, 1024, 3, 8))}});
    cases.push_back({"16-bit grey 1024x1024", {pngwriter::Encode(Picture(1024, 1024, 0, 16))}});
    cases.push_back({"interlaced RGBA 1024x1024", {pngwriter::Encode(Picture(1024, 1024, 6, 8, 1))}});
    // Many tiny files weigh the cost per file: together they have 102400 pixels, about a tenth of
    // one 1024 x 1024 picture.
    TCase glyphs{"400 glyphs RGBA 16x16", {}};
    for (int i = 0; i < 400; ++i)
        glyphs.Files.push_back(pngwriter::Encode(Picture(16, 16, 6, 8)));
    cases.push_back(glyphs);

    std::printf("PNG decoding of in-memory files (median of 7):\n");
    std::printf("  %-28s %10s %10s %10s %8s\n", "file", "reader ms", "WIC ms", "GDI+ ms", "ratio");
    double worst = 0;
    for (const TCase& c : cases) {
        // Filled before the timing starts and shared by the first two decoders, which is why each
        // rewinds a stream before loading.
        std::vector<TOwned<TMemoryStream>> streams;
        for (const auto& f : c.Files)
            streams.push_back(StreamOf(f));
        const double reader = MedianSeconds(7, [&] {
            for (auto& s : streams) {
                s->SetPosition(0);
                TOwned<TPNGGraphic> png(New<TPNGGraphic>());
                png->LoadFromStream(s.get());
            }
        });
        const double wic = MedianSeconds(7, [&] {
            for (auto& s : streams) {
                s->SetPosition(0);
                TOwned<TPngImage> png(New<TPngImage>());
                png->LoadFromStream(s.get());
            }
        });
        const double gdiPlus = MedianSeconds(7, [&] {
            for (const auto& f : c.Files)
                DecodeWithGdiPlus(f);
        });
        // Measured against the faster of the two: 12 ms against WIC at 10 and GDI+ at 15 gives
        // 1.20.
        const double ratio = reader / std::min(wic, gdiPlus);
        worst = std::max(worst, ratio);
        std::printf("  %-28s %10.2f %10.2f %10.2f %8.2f\n", c.Name, reader * 1e3, wic * 1e3, gdiPlus * 1e3, ratio);
    }
    std::printf("  worst ratio to the faster platform decoder: %.2f (limit 1.5)\n", worst);
}

} // namespace

int wmain()
{
    SysUtils_Initialize();
    Graphics_Initialize();
    PngImage_Initialize();
    Controls_Initialize();
    Forms_Initialize();
    SkinGraphics_Initialize();
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    // GDI+ has to be started before the first decode, and shut down with this token only after the
    // last bitmap is disposed. The units are finalized in the reverse of the order they were
    // initialized.
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    InflateBenchmarks();
    PngBenchmarks();
    Gdiplus::GdiplusShutdown(token);
    SkinGraphics_Finalize();
    Forms_Finalize();
    Controls_Finalize();
    PngImage_Finalize();
    Graphics_Finalize();
    SysUtils_Finalize();
    return 0;
}
