// TJPEGImage against a plain libjpeg decode of the same in-memory files: a
// load reads a file through at an eighth of its size (so that damaged data is
// an error of the load) and keeps no bitmap; the first draw decodes it. Prints
// the times of a load, of a load and a draw, and their ratios to the plain
// decode, subject and reference in turn round by round.
#include <windows.h>
#include <cstdio>
#include <csetjmp>
#include <vector>
#include "BenchClock.h"
#include "BenchStartup.h"
#include "Jpeg.h"
#include "StreamBytes.h"

extern "C" {
#include <jpeglib.h>
}

namespace {

// A picture with smooth ramps and a little noise, as photographs have.
TOwned<TBitmap> Photograph(int side)
{
    TOwned<TBitmap> bitmap(New<TBitmap>());
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(side, side);
    uint32_t state = 7;
    for (int y = 0; y < side; ++y) {
        auto* row = static_cast<Byte*>(bitmap->GetScanLine(y));
        for (int x = 0; x < side; ++x) {
            state = state * 1103515245u + 12345u;
            row[x * 3] = static_cast<Byte>(x * 255 / side);
            row[x * 3 + 1] = static_cast<Byte>(y * 255 / side);
            row[x * 3 + 2] = static_cast<Byte>(((x + y) * 127 / side) + (state >> 28));
        }
    }
    return bitmap;
}

std::vector<Byte> Encoded(TBitmap* picture, bool progressive)
{
    TOwned<TJPEGImage> jpeg(New<TJPEGImage>());
    jpeg->SetProgressiveEncoding(progressive);
    jpeg->Assign(picture);
    TOwned<TMemoryStream> file(New<TMemoryStream>());
    jpeg->SaveToStream(file.get());
    return testing_support::BytesOf<std::vector<Byte>>(file.get());
}

struct TPlainError {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
};

// The whole picture into one BGR buffer, libjpeg's defaults.
void PlainDecode(const std::vector<Byte>& file, std::vector<Byte>& pixels)
{
    jpeg_decompress_struct info{};
    TPlainError error{};
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<TPlainError*>(c->err)->Jump, 1); };
    if (setjmp(error.Jump)) {
        jpeg_destroy_decompress(&info);
        return;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    const size_t stride = size_t(info.output_width) * 3;
    pixels.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

void Measure(const char* name, const std::vector<Byte>& file)
{
    constexpr int rounds = 9;
    std::vector<double> plain, load, loadAndDraw;
    std::vector<Byte> pixels;
    for (int i = 0; i < rounds; ++i) {
        double start = bench::Seconds();
        PlainDecode(file, pixels);
        plain.push_back(bench::Seconds() - start);

        TOwned<TJPEGImage> jpeg(New<TJPEGImage>());
        start = bench::Seconds();
        jpeg->LoadFromStream(testing_support::StreamOf(file).get());
        load.push_back(bench::Seconds() - start);
        jpeg->DIBNeeded();
        loadAndDraw.push_back(bench::Seconds() - start);
    }
    const double p = bench::Median(plain), l = bench::Median(load), d = bench::Median(loadAndDraw);
    std::printf("  %-26s %8zu %10.1f %10.1f %10.1f %8.2f %8.2f\n", name, file.size(), p * 1e3, l * 1e3, d * 1e3,
                l / p, d / p);
}

} // namespace

int wmain()
{
    const bench::TStartedUnits units(bench::VisualUnits());
    std::printf("JPEG files in memory (median of 9; plain decode and TJPEGImage in turn):\n");
    std::printf("  %-26s %8s %10s %10s %10s %8s %8s\n", "file", "bytes", "plain ms", "load ms", "+draw ms",
                "load/pl", "both/pl");
    for (const int side : {512, 2048}) {
        TOwned<TBitmap> picture = Photograph(side);
        for (const bool progressive : {false, true}) {
            char name[64];
            std::snprintf(name, sizeof name, "%s %dx%d", progressive ? "progressive" : "baseline", side, side);
            Measure(name, Encoded(picture.get(), progressive));
        }
    }
    return 0;
}
