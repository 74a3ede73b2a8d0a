// JPEG files of inks (CMYK, or YCCK as libjpeg codes them) written by libjpeg
// itself, as the class writes none: four coloured quarters.
#pragma once
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace inkjpeg {

enum class TInkForm {
    AdobeCmyk, // an Adobe marker, each ink stored inverted (255 is no ink)
    AdobeYcck, // the same inks coded as YCCK
    PlainCmyk, // no Adobe marker, each ink stored as it is
};

inline const char* FormName(TInkForm Form)
{
    return Form == TInkForm::AdobeCmyk ? "Adobe CMYK" : Form == TInkForm::AdobeYcck ? "Adobe YCCK" : "plain CMYK";
}

// The colour of each quarter: red, lime, blue and a dark yellow.
inline COLORREF QuarterColour(int X, int Y, int Width, int Height)
{
    static const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(128, 128, 0)};
    return colours[(X >= Width / 2 ? 1 : 0) + (Y >= Height / 2 ? 2 : 0)];
}

// A file libjpeg writes of Components samples a pixel in ColourSpace: Setup
// sets what else the file is to be, Row fills the samples of row Y.
inline std::vector<unsigned char> Compressed(int Width, int Height, int Components, J_COLOR_SPACE ColourSpace,
                                             const std::function<void(jpeg_compress_struct&)>& Setup,
                                             const std::function<void(int Y, unsigned char* Row)>& Row)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* output = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &output, &size);
    info.image_width = static_cast<JDIMENSION>(Width);
    info.image_height = static_cast<JDIMENSION>(Height);
    info.input_components = Components;
    info.in_color_space = ColourSpace;
    jpeg_set_defaults(&info);
    Setup(info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(Width) * Components);
    for (int y = 0; y < Height; ++y) {
        Row(y, row.data());
        JSAMPROW rows = row.data();
        jpeg_write_scanlines(&info, &rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<unsigned char> file(output, output + size);
    std::free(output);
    return file;
}

inline std::vector<unsigned char> InkJpeg(int Width, int Height, TInkForm Form, bool Progressive = false)
{
    const auto setup = [&](jpeg_compress_struct& info) {
        jpeg_set_quality(&info, 95, TRUE);
        jpeg_set_colorspace(&info, Form == TInkForm::AdobeYcck ? JCS_YCCK : JCS_CMYK);
        info.write_Adobe_marker = Form != TInkForm::PlainCmyk;
        if (Progressive)
            jpeg_simple_progression(&info);
    };
    return Compressed(Width, Height, 4, JCS_CMYK, setup, [&](int y, unsigned char* row) {
        for (int x = 0; x < Width; ++x) {
            const COLORREF c = QuarterColour(x, y, Width, Height);
            const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
            const int most = r > g ? (r > b ? r : b) : (g > b ? g : b);
            const int k = 255 - most;
            const auto ink = [&](int light) { return most == 0 ? 0 : (most - light) * 255 / most; };
            const int inks[4] = {ink(r), ink(g), ink(b), k};
            for (int i = 0; i < 4; ++i)
                row[4 * x + i] = static_cast<unsigned char>(Form == TInkForm::PlainCmyk ? inks[i] : 255 - inks[i]);
        }
    });
}

} // namespace inkjpeg
