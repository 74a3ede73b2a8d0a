// The colour manager: row conversions of every PNG colour type and depth,
// plain and through each interlace mask, gamma, palettes and its errors.
#include <gtest/gtest.h>
#include "acPNG.h"
#include <cmath>
#include <vector>

namespace {

// One row of the table serves three users: Arrange sets up the manager from it, the test sizes its
// buffers by it, and Expected picks the mixing of samples by it.
struct PngLayout {
    int ColorType;
    int Depth;
    TColorScheme Source, Target;
    // SourceSamples is what the manager is told, for source and target alike. For grey with alpha
    // it is 1 although the row holds two samples per pixel, so buffers are sized by SourceChannels
    // instead.
    Byte SourceSamples, TargetBits;
    int SourceChannels; // samples of a pixel in the row
    // The step from one target pixel to the next, for GetBits: 4 samples of 8 bits make 32 for
    // BGRA.
    int TargetPixelBits;
};

// The layouts the PNG reader sets up, one per colour type and depth.
const PngLayout Layouts[] = {
    {0, 1, csG, csG, 1, 1, 1, 1},          {0, 2, csG, csG, 1, 4, 1, 4},
    {0, 4, csG, csG, 1, 4, 1, 4},          {0, 8, csG, csG, 1, 8, 1, 8},
    {0, 16, csG, csG, 1, 8, 1, 8},         {2, 8, csRGB, csBGR, 3, 8, 3, 24},
    {2, 16, csRGB, csBGR, 3, 8, 3, 24},    {3, 1, csIndexed, csIndexed, 1, 1, 1, 1},
    {3, 2, csIndexed, csIndexed, 1, 4, 1, 4}, {3, 4, csIndexed, csIndexed, 1, 4, 1, 4},
    {3, 8, csIndexed, csIndexed, 1, 8, 1, 8}, {4, 8, csGA, csIndexed, 1, 8, 2, 8},
    {4, 16, csGA, csIndexed, 1, 8, 2, 8},  {6, 8, csRGBA, csBGRA, 4, 8, 4, 32},
    {6, 16, csRGBA, csBGRA, 4, 8, 4, 32},
};

void Arrange(TColorManager& cm, const PngLayout& l)
{
    // PNG rows hold 16-bit samples with the high byte first, so they need swapping on a
    // little-endian machine. The option is set for the narrower depths too and must not disturb
    // them.
    cm.SourceOptions = {coNeedByteSwap};
    cm.SetSourceColorScheme(l.Source);
    cm.SetTargetColorScheme(l.Target);
    cm.SetSourceSamplesPerPixel(l.SourceSamples);
    // Source and target get the same count, since these layouts reorder or narrow samples but add
    // none.
    cm.SetTargetSamplesPerPixel(l.SourceSamples);
    cm.SetSourceBitsPerSample(static_cast<Byte>(l.Depth));
    cm.SetTargetBitsPerSample(l.TargetBits);
}

// Reads one target pixel as a number. Pixels of 8 bits and more are put together with the first
// byte lowest, so BGR gives blue in bits 0 to 7, the order in which Expected builds its value.
unsigned GetBits(const std::vector<Byte>& row, size_t index, int bits)
{
    size_t bit = index * bits;
    if (bits >= 8) {
        unsigned v = 0;
        for (int b = 0; b < bits / 8; ++b)
            v |= unsigned(row[bit / 8 + b]) << (8 * b);
        return v;
    }
    // Narrow pixels fill a byte from its high bits down. In 0x1B, 2-bit pixel 1 starts at bit 2,
    // so the shift is 8 - 2 - 2 = 4 and the result 1. This works for 1, 2 and 4 bits, where a
    // pixel stays inside one byte.
    return (row[bit >> 3] >> (8 - bits - (bit & 7))) & ((1u << bits) - 1);
}

// The writing side for source rows. Its index counts samples and not pixels, so an RGBA pixel
// takes four calls.
void PutBits(std::vector<Byte>& row, size_t index, int bits, unsigned value)
{
    if (bits == 16) {
        row[index * 2] = Byte(value >> 8); // big-endian, as files hold them
        row[index * 2 + 1] = Byte(value);
        return;
    }
    size_t bit = index * bits;
    int shift = 8 - bits - int(bit & 7);
    // Clears the sample's old bits before setting the new ones and leaves its neighbours in the
    // byte alone. The value must fit into the given bits, or it would spill into the sample before
    // it.
    row[bit >> 3] = Byte((row[bit >> 3] & ~(((1u << bits) - 1) << shift)) | (value << shift));
}

// What the target pixel must be for source pixel samples s.
unsigned Expected(const PngLayout& l, const unsigned* s)
{
    // Scales 16 bits to 8 and cuts the fraction: 0x8000 * 255 / 65535 = 127. The largest product,
    // 65535 * 255, still fits into 32 bits.
    auto narrow = [&](unsigned v) { return l.Depth == 16 ? v * 255u / 65535u : v; };
    switch (l.ColorType) {
    case 0:
    case 3:
        if (l.Depth == 16)
            return narrow(s[0]);
        // Stretches the sample over the target's range: 2 bits into 4 is s * 15 / 3, so 0 to 3
        // become 0, 5, 10 and 15. Palette indexes are stretched the same way, which is why the
        // palette test looks for its colours at i * 5.
        return s[0] * ((1u << l.TargetBits) - 1) / ((1u << l.Depth) - 1);
    case 4:
        // The second sample, alpha, is left out: the target of this layout holds grey alone.
        return narrow(s[0]);
    case 2:
        // s[0] is red in the source row and goes to bits 16 to 23, the third byte of a BGR pixel
        // in memory.
        return narrow(s[2]) | narrow(s[1]) << 8 | narrow(s[0]) << 16;
    default:
        return narrow(s[2]) | narrow(s[1]) << 8 | narrow(s[0]) << 16 | narrow(s[3]) << 24;
    }
}

TEST(ColorManager, EveryPngLayoutPlainAndThroughEachInterlaceMask)
{
    // The high bit stands for column 0 of a group of eight, so 0x22 picks columns 2 and 6. 0xFF is
    // the plain row without gaps.
    const Byte masks[] = {0xFF, 0x80, 0x08, 0x88, 0x22, 0xAA, 0x55};
    // Not a multiple of 8, so the last group of columns is cut short, and narrow rows end inside a
    // byte. Mask 0x08 still finds three columns: 4, 12 and 20.
    const Cardinal width = 21;
    for (const auto& l : Layouts) {
        for (Byte mask : masks) {
            SCOPED_TRACE(testing::Message() << "type " << l.ColorType << " depth " << l.Depth << " mask "
                                            << int(mask));
            // A new manager for each pair, so no settings carry over from the layout before.
            TColorManager cm;
            Arrange(cm, l);
            std::vector<size_t> columns;
            for (Cardinal x = 0; x < width; ++x)
                if (mask & (0x80 >> (x % 8)))
                    columns.push_back(x);
            // Source: the pass's pixels one after another.
            std::vector<Byte> source((columns.size() * l.SourceChannels * l.Depth + 7) / 8 + 1);
            // Sized by the pass and not by the width: mask 0x88 picks 6 of the 21 columns, which
            // makes 24 samples for RGBA.
            std::vector<unsigned> samples(columns.size() * l.SourceChannels);
            for (size_t i = 0; i < samples.size(); ++i) {
                // Multiplying by a large odd number scatters the values over the sample's range,
                // yet gives the same row on each run.
                samples[i] = unsigned(i * 2654435761u >> 7) & ((1u << l.Depth) - 1);
                PutBits(source, i, l.Depth, samples[i]);
            }
            const Byte sentinel = 0xA5;
            // Four spare bytes behind the row catch writes past its end. The filling also marks
            // the columns that the mask leaves out.
            std::vector<Byte> target((width * l.TargetPixelBits + 7) / 8 + 4, sentinel);
            std::vector<Byte> untouched = target;
            // The width counts target columns, including those the mask skips. The source list has
            // one pointer, which means interleaved samples.
            cm.ConvertRow({source.data()}, target.data(), width, mask);
            // Counts the source pixels used so far. It moves on at masked columns alone, in step
            // with the packed source row.
            size_t k = 0;
            for (Cardinal x = 0; x < width; ++x) {
                unsigned got = GetBits(target, x, l.TargetPixelBits);
                if (k < columns.size() && columns[k] == x) {
                    EXPECT_EQ(got, Expected(l, &samples[k * l.SourceChannels])) << "column " << x;
                    ++k;
                } else {
                    // Below 8 bits a skipped pixel shares its byte with written ones, so the
                    // converter has to keep its bits when it stores the neighbours.
                    EXPECT_EQ(got, GetBits(untouched, x, l.TargetPixelBits)) << "column " << x << " was written";
                }
            }
            // Nothing past the row's last pixel.
            for (size_t i = (width * l.TargetPixelBits + 7) / 8; i < target.size(); ++i)
                EXPECT_EQ(target[i], sentinel);
        }
    }
}

TEST(ColorManager, PartEdgeCases)
{
    TColorManager cm;
    // Grey 2-bit samples land on 0, 5, 10, 15 of a 4-bit target.
    cm.SetSourceColorScheme(csG);
    cm.SetTargetColorScheme(csG);
    cm.SetSourceSamplesPerPixel(1);
    cm.SetTargetSamplesPerPixel(1);
    cm.SetSourceBitsPerSample(2);
    cm.SetTargetBitsPerSample(4);
    Byte grey2 = 0x1B; // 0, 1, 2, 3
    Byte grey4[2] = {};
    // Four 2-bit pixels sit in one source byte and need two target bytes: 0 and 5 make 0x05, 10
    // and 15 make 0xAF.
    cm.ConvertRow({&grey2}, grey4, 4, 0xFF);
    EXPECT_EQ(grey4[0], 0x05);
    EXPECT_EQ(grey4[1], 0xAF);

    // Mask 0x88 over 16 pixels writes 0, 4, 8 and 12 from the first four.
    cm.SetSourceBitsPerSample(8);
    // The manager has already converted a row from 2 to 4 bits, so the new depths must take effect
    // at the next ConvertRow.
    cm.SetTargetBitsPerSample(8);
    const Byte source[4] = {1, 2, 3, 4};
    Byte target[16];
    std::fill(std::begin(target), std::end(target), 0xEE);
    // 16 is the width of the target. The source has just four bytes, and reading one per column
    // would run past its end.
    cm.ConvertRow({source}, target, 16, 0x88);
    const Byte expected[16] = {1, 0xEE, 0xEE, 0xEE, 2, 0xEE, 0xEE, 0xEE, 3, 0xEE, 0xEE, 0xEE, 4, 0xEE, 0xEE, 0xEE};
    EXPECT_TRUE(std::equal(std::begin(target), std::end(target), expected));

    // RGBA to BGRA with gamma: colours through the table, alpha as it is.
    TColorManager rgba;
    rgba.SetSourceColorScheme(csRGBA);
    rgba.SetTargetColorScheme(csBGRA);
    rgba.SetSourceSamplesPerPixel(4);
    rgba.SetTargetSamplesPerPixel(4);
    rgba.SetGamma(0, 0);
    rgba.TargetOptions.Include(coApplyGamma);
    const Byte pixel[4] = {10, 100, 200, 77};
    Byte out[4] = {};
    rgba.ConvertRow({pixel}, out, 1, 0xFF);
    // The pixel is compared with the manager's own table, and the loop further down checks that
    // table against the power formula. A failure so tells a wrong table from a wrong use of it.
    const Byte* table = rgba.GetGammaTable();
    // The first target byte is blue, which is the third source sample, 200.
    EXPECT_EQ(out[0], table[200]);
    EXPECT_EQ(out[1], table[100]);
    EXPECT_EQ(out[2], table[10]);
    EXPECT_EQ(out[3], 77);
    // SetGamma(0, 0): main 1.0, display 2.2.
    for (int i : {0, 1, 64, 128, 255})
        EXPECT_EQ(table[i], std::lround(std::pow(i / 255.0, 1 / 2.2) * 255)) << i;

    // A grey source against an RGB target fails at the first row.
    TColorManager mixed;
    // The target scheme stays at its default. Setting the source scheme raises nothing, because
    // the pair is not judged before a row is converted.
    mixed.SetSourceColorScheme(csG);
    try {
        mixed.ConvertRow({pixel}, out, 1, 0xFF);
        // Reached when no exception comes, which the catch block alone would let pass unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const EColorConversionError& e) {
        EXPECT_EQ(e.Message(), L"Conversion between indexed and non-indexed pixel formats is not supported.");
    }
}

PALETTEENTRY EntryOf(HPALETTE palette, int index)
{
    // Zeroed first, so an index that the palette lacks reads as black and not as leftover memory.
    PALETTEENTRY e{};
    GetPaletteEntries(palette, static_cast<UINT>(index), 1, &e);
    return e;
}

TEST(ColorManager, Palettes)
{
    TColorManager cm;
    cm.SetSourceBitsPerSample(2);
    // The palette is sized for the target's 16 indexes, although 2-bit pixels can name four
    // colours.
    cm.SetTargetBitsPerSample(4);
    const Byte colours[12] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    {
        // One pointer with mode 0 is read as packed three-byte entries in the order red, green,
        // blue. The 4 is the number of colours.
        TPaletteHandle palette(cm.CreateColorPalette({colours}, 0, 4, false));
        // ASSERT ends the test here, as the checks below need a palette to read from.
        ASSERT_TRUE(palette);
        // Asked for no entries and given no buffer, the Windows call returns the palette's size.
        EXPECT_EQ(GetPaletteEntries(palette.Get(), 0, 0, nullptr), 16u);
        for (int i = 0; i < 4; ++i) {
            PALETTEENTRY e = EntryOf(palette.Get(), i * 5);
            EXPECT_EQ(e.peRed, colours[3 * i]);
            EXPECT_EQ(e.peGreen, colours[3 * i + 1]);
            EXPECT_EQ(e.peBlue, colours[3 * i + 2]);
        }
    }
    {
        // One colour for a 2-bit image: the indexes it lacks are black.
        TPaletteHandle palette(cm.CreateColorPalette({colours}, 0, 1, false));
        EXPECT_EQ(EntryOf(palette.Get(), 0).peRed, 10);
        for (int i : {5, 10, 15}) {
            PALETTEENTRY e = EntryOf(palette.Get(), i);
            // The three bytes joined by OR are 0 when each of them is 0.
            EXPECT_EQ(e.peRed | e.peGreen | e.peBlue, 0) << i;
        }
    }
    {
        // Blue first, four-byte entries, and 16-bit planes swapped and narrowed.
        cm.SetSourceBitsPerSample(8);
        cm.SetTargetBitsPerSample(8);
        // The same twelve bytes are now read in steps of four: entry 1 starts at 50, giving blue
        // 50, green 60 and red 70, and 80 is skipped.
        TPaletteHandle quads(cm.CreateColorPalette({colours}, 1, 2, true));
        EXPECT_EQ(EntryOf(quads.Get(), 1).peBlue, 50);
        EXPECT_EQ(EntryOf(quads.Get(), 1).peRed, 70);
        // The count of 2 ends the colours here, although the array has bytes for a third entry.
        EXPECT_EQ(EntryOf(quads.Get(), 2).peRed, 0);
        cm.SourceOptions = {coNeedByteSwap};
        const Byte red[2] = {0xFF, 0xFF}, green[2] = {0x80, 0x00}, blue[2] = {0x00, 0x00};
        TPaletteHandle planes(cm.CreateColorPalette({red, green, blue}, 6, 1, false));
        PALETTEENTRY e = EntryOf(planes.Get(), 0);
        EXPECT_EQ(e.peRed, 255);
        // High byte first, 0x80 0x00 is 0x8000 and narrows to 127. Without the swap it would be
        // 0x0080, which narrows to 0.
        EXPECT_EQ(e.peGreen, 0x8000 * 255 / 65535);
        EXPECT_EQ(e.peBlue, 0);
    }
    {
        // Grey ramps: 16 steps for a 4-bit target, reversed when white is the minimum.
        cm.SetTargetBitsPerSample(4);
        cm.SetTargetSamplesPerPixel(1);
        TPaletteHandle ramp(cm.CreateGrayscalePalette(false));
        EXPECT_EQ(GetPaletteEntries(ramp.Get(), 0, 0, nullptr), 16u);
        // Sixteen steps over 0 to 255 are 255 / 15 = 17 apart, so index 5 is 5 * 17 = 85.
        EXPECT_EQ(EntryOf(ramp.Get(), 5).peGreen, 85);
        TPaletteHandle reversed(cm.CreateGrayscalePalette(true));
        EXPECT_EQ(EntryOf(reversed.Get(), 0).peRed, 255);
        EXPECT_EQ(EntryOf(reversed.Get(), 15).peRed, 0);
    }
}

TEST(ColorManager, ErrorsAndPixelFormats)
{
    TColorManager cm;
    // Turns a call into its error text, so that a missing exception shows up as an ordinary
    // mismatch against "no error". Exceptions of other types pass through and fail the test.
    auto message = [&](auto call) {
        try {
            call();
        } catch (const EColorConversionError& e) {
            return e.Message();
        }
        return String(L"no error");
    };
    const String depth = L"Color depth is invalid. Bits per sample must be 1, 2, 4, 8 or 16.";
    const String samples = L"Sample count per pixel does not correspond to the given color scheme.";
    EXPECT_EQ(message([&] { cm.SetSourceBitsPerSample(3); }), depth);
    EXPECT_EQ(message([&] { cm.SetTargetBitsPerSample(0); }), depth);
    // 0 and 5 lie just outside the counts 1 to 4 that the tests here set without an error.
    EXPECT_EQ(message([&] { cm.SetSourceSamplesPerPixel(0); }), samples);
    EXPECT_EQ(message([&] { cm.SetTargetSamplesPerPixel(5); }), samples);
    Byte row[8] = {};
    // The scheme itself is accepted. The error comes from ConvertRow, when it looks for a
    // converter.
    cm.SetSourceColorScheme(csCMY);
    EXPECT_EQ(message([&] { cm.ConvertRow({row}, row, 1, 0xFF); }),
              L"Color conversion failed. Could not find a proper method.");
    // Grey with 16 bits on one side and less than 8 on the other has no converter.
    cm.SetSourceColorScheme(csG);
    cm.SetTargetColorScheme(csG);
    cm.SetSourceBitsPerSample(16);
    cm.SetTargetBitsPerSample(4);
    EXPECT_EQ(message([&] { cm.ConvertRow({row}, row, 1, 0xFF); }),
              L"Color conversion failed. Could not find a proper method.");

    const struct {
        Byte Samples, Bits;
        TPixelFormat Format;
    } formats[] = {{1, 1, pf1bit}, {1, 2, pf4bit}, {1, 4, pf4bit},  {1, 8, pf8bit},   {1, 16, pf8bit},
                   {3, 4, pf15bit}, {3, 8, pf24bit}, {4, 8, pf32bit}, {4, 4, pfCustom}, {2, 8, pfCustom}};
    // The scheme stays grey throughout, so the format follows from samples and bits alone. 2-bit
    // samples go to a 4-bit format and 16-bit ones to 8 bits, like the targets in Layouts.
    for (const auto& f : formats) {
        cm.SetSourceSamplesPerPixel(f.Samples);
        cm.SetSourceBitsPerSample(f.Bits);
        EXPECT_EQ(cm.GetSourcePixelFormat(), f.Format) << int(f.Samples) << " x " << int(f.Bits);
    }
}

TEST(ColorManager, OtherSchemes)
{
    TColorManager cm;
    cm.SetTargetColorScheme(csBGR);
    cm.SetTargetSamplesPerPixel(3);
    // CMYK: no ink is white, full black is black, planar like interleaved.
    cm.SetSourceColorScheme(csCMYK);
    cm.SetSourceSamplesPerPixel(4);
    // Two pixels: the first without ink, the second with full cyan and full black.
    const Byte cmyk[8] = {0, 0, 0, 0, 255, 0, 0, 255};
    Byte out[6] = {};
    cm.ConvertRow({cmyk}, out, 2, 0xFF);
    // AND gives 255 when the three bytes are each 255; the OR below gives 0 when they are each 0.
    EXPECT_EQ(out[0] & out[1] & out[2], 255);
    EXPECT_EQ(out[3] | out[4] | out[5], 0);
    // Full cyan from planes: no red, full green and blue.
    const Byte c[1] = {255}, m[1] = {0}, y[1] = {0}, k[1] = {0};
    // Four pointers mean one plane per ink, where the single pointer above meant interleaved
    // bytes.
    cm.ConvertRow({c, m, y, k}, out, 1, 0xFF);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 255);
    EXPECT_EQ(out[2], 0);
    // YCbCr: neutral chroma keeps the luma as grey.
    cm.SetSourceColorScheme(csYCbCr);
    // The count has to go from four back to three along with the scheme.
    cm.SetSourceSamplesPerPixel(3);
    const Byte ycc[3] = {100, 128, 128};
    cm.ConvertRow({ycc}, out, 1, 0xFF);
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[1], 100);
    EXPECT_EQ(out[2], 100);
    // L*a*b*: full lightness without chroma is white.
    cm.SetSourceColorScheme(csCIELab);
    // The options say how the bytes are to be read: lightness 255 is full, and 128 stands for no
    // chroma.
    cm.SourceOptions = {coLabByteRange, coLabChromaOffset};
    const Byte lab[3] = {255, 128, 128};
    cm.ConvertRow({lab}, out, 1, 0xFF);
    EXPECT_NEAR(out[0], 255, 2);
    EXPECT_NEAR(out[1], 255, 2);
    EXPECT_NEAR(out[2], 255, 2);
}

// One pixel of the schemes the PNG reader does not use, with the numbers
// worked out by hand from the chroma tables and the scaling rules.
TEST(ColorManager, ChromaTablesAndWideSamples)
{
    struct Case {
        const char* name;
        TColorScheme source, target;
        Byte sourceSamples, targetSamples, sourceBits, targetBits;
        // The length of out also sets the size of the target buffer, so it must be the whole
        // pixel: six bytes for 16-bit BGR.
        std::vector<Byte> in, out;
    };
    // In the clamping case green stays in range: 250 - round(0.344136 * 127) - round(0.714136 *
    // 127) = 250 - 44 - 91 = 115, while red and blue pass 255. Grey 200 widened to 16 bits is 200
    // * 257 = 0xC8C8, the same byte twice.
    const Case cases[] = {
        // Cb 178: blue + round(1.772 * 50) = 89, green - round(0.344136 * 50) = 17.
        {"YCbCr blue chroma", csYCbCr, csBGR, 3, 3, 8, 8, {100, 178, 128}, {189, 83, 100}},
        // Cr 108: red + round(1.402 * -20) = -28, green - round(0.714136 * -20) = +14.
        {"YCbCr red chroma", csYCbCr, csBGR, 3, 3, 8, 8, {100, 128, 108}, {100, 114, 72}},
        {"YCbCr clamps", csYCbCr, csBGR, 3, 3, 8, 8, {250, 255, 255}, {255, 115, 255}},
        // PhotoYCC is neutral at Cb 156 and Cr 137.
        {"PhotoYCC neutral", csPhotoYCC, csBGR, 3, 3, 8, 8, {100, 156, 137}, {100, 100, 100}},
        {"PhotoYCC red chroma", csPhotoYCC, csBGR, 3, 3, 8, 8, {100, 156, 157}, {100, 86, 128}},
        // 16-bit inks: 255 - 0x8000 * 255 div 65535 = 128 each.
        {"CMYK 16 to 8", csCMYK, csBGR, 4, 3, 16, 8, {0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0, 0}, {128, 128, 128}},
        {"grey 8 to 16", csG, csG, 1, 1, 8, 16, {200}, {0xC8, 0xC8}},
        {"grey 16 to 16", csG, csG, 1, 1, 16, 16, {0x34, 0x12}, {0x34, 0x12}},
        {"RGB 8 to 16", csRGB, csBGR, 3, 3, 8, 16, {1, 2, 3}, {3, 3, 2, 2, 1, 1}},
        {"RGB into BGRA leaves alpha", csRGB, csBGRA, 3, 4, 8, 8, {1, 2, 3}, {3, 2, 1, 0xEE}},
    };
    for (const Case& c : cases) {
        // No swap option is set on these managers, so 16-bit samples are read low byte first:
        // 0x00, 0x80 is 0x8000.
        TColorManager cm;
        cm.SetSourceColorScheme(c.source);
        cm.SetTargetColorScheme(c.target);
        cm.SetSourceSamplesPerPixel(c.sourceSamples);
        cm.SetTargetSamplesPerPixel(c.targetSamples);
        cm.SetSourceBitsPerSample(c.sourceBits);
        cm.SetTargetBitsPerSample(c.targetBits);
        // The filling is part of one result: RGB into BGRA must leave the fourth byte at 0xEE.
        std::vector<Byte> out(c.out.size(), 0xEE);
        cm.ConvertRow({c.in.data()}, out.data(), 1, 0xFF);
        EXPECT_EQ(out, c.out) << c.name;
    }
}

} // namespace
