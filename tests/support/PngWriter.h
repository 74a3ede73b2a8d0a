// A small PNG writer of the tests' own: images of any colour type, depth,
// filter and interlace from chosen sample values, and files assembled chunk
// by chunk, so that damaged files can be made on purpose.
#pragma once
#include <zlib.h>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace pngwriter {

inline void PutBE32(std::string& s, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        s.push_back(static_cast<char>((v >> shift) & 0xFF));
}

struct Chunk {
    std::string Type;
    std::string Data;
    bool BadCRC = false;
    bool HasLength = false; // Length written instead of the data's size
    uint32_t Length = 0;
};

inline std::string Signature() { return std::string("\x89PNG\r\n\x1a\n", 8); }

inline uint32_t ChunkCRC(const std::string& type, const std::string& data)
{
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
    return static_cast<uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

inline std::string ChunkBytes(const Chunk& c)
{
    std::string s;
    PutBE32(s, c.HasLength ? c.Length : static_cast<uint32_t>(c.Data.size()));
    s += c.Type;
    s += c.Data;
    PutBE32(s, ChunkCRC(c.Type, c.Data) ^ (c.BadCRC ? 1u : 0u));
    return s;
}

inline std::string FileOf(const std::vector<Chunk>& chunks)
{
    std::string s = Signature();
    for (const Chunk& c : chunks)
        s += ChunkBytes(c);
    return s;
}

inline std::string Deflate(const std::string& raw, int level = 6)
{
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), level);
    out.resize(size);
    return out;
}

inline int Channels(int colorType)
{
    switch (colorType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
    }
}

// An image as sample values: Samples[(y * Width + x) * channels + c].
struct Image {
    uint32_t Width = 0;
    uint32_t Height = 0;
    int ColorType = 6;
    int BitDepth = 8;
    int Interlace = 0;
    // Filter of every row; -1 turns through 0 to 4 row by row.
    int Filter = -1;
    std::vector<uint16_t> Samples;
    std::string Palette; // RGB triples for colour type 3
    std::string Transparency;
    std::string Background;
    // Bits set in the unused low bits of each row's last byte: their value
    // is the encoder's, and the filters carry them into the pixel bits.
    uint8_t Padding = 0;

    uint16_t Sample(uint32_t x, uint32_t y, int c) const
    {
        return Samples[(static_cast<size_t>(y) * Width + x) * Channels(ColorType) + c];
    }
};

// Sample values spread over the whole range of the depth, from a seed.
inline Image MakeImage(uint32_t width, uint32_t height, int colorType, int bitDepth, uint32_t seed = 1)
{
    Image image;
    image.Width = width;
    image.Height = height;
    image.ColorType = colorType;
    image.BitDepth = bitDepth;
    uint32_t max = (1u << bitDepth) - 1, state = seed * 2654435761u + 12345;
    size_t count = static_cast<size_t>(width) * height * Channels(colorType);
    image.Samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        image.Samples[i] = static_cast<uint16_t>((state >> 8) % (max + 1));
    }
    if (colorType == 3) {
        uint32_t colours = 1u << bitDepth;
        for (uint32_t i = 0; i < colours; ++i) {
            image.Palette.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
            image.Palette.push_back(static_cast<char>((i * 91 + 200) & 0xFF));
            image.Palette.push_back(static_cast<char>((i * 53 + 7) & 0xFF));
        }
    }
    return image;
}

inline uint8_t Paeth(int a, int b, int c)
{
    int p = a + b - c, pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The packed bytes of one row of the pixels at columns x0, x0 + step ...
inline std::string PackRow(const Image& image, uint32_t y, uint32_t x0, uint32_t step)
{
    int channels = Channels(image.ColorType), depth = image.BitDepth;
    std::string row;
    uint32_t acc = 0;
    int bits = 0;
    for (uint32_t x = x0; x < image.Width; x += step)
        for (int c = 0; c < channels; ++c) {
            uint16_t v = image.Sample(x, y, c);
            if (depth == 16) {
                row.push_back(static_cast<char>(v >> 8));
                row.push_back(static_cast<char>(v & 0xFF));
            } else if (depth == 8) {
                row.push_back(static_cast<char>(v));
            } else {
                acc = (acc << depth) | v;
                bits += depth;
                if (bits == 8) {
                    row.push_back(static_cast<char>(acc));
                    acc = 0;
                    bits = 0;
                }
            }
        }
    if (bits > 0)
        row.push_back(static_cast<char>((acc << (8 - bits)) | (image.Padding & ((1u << (8 - bits)) - 1))));
    return row;
}

// Filter byte and filtered bytes of a row against the previous raw row.
inline std::string FilterRow(const std::string& raw, const std::string& previous, int filter, int bpp)
{
    std::string out(1, static_cast<char>(filter));
    for (size_t i = 0; i < raw.size(); ++i) {
        int x = static_cast<uint8_t>(raw[i]);
        int left = i >= static_cast<size_t>(bpp) ? static_cast<uint8_t>(raw[i - bpp]) : 0;
        int up = previous.empty() ? 0 : static_cast<uint8_t>(previous[i]);
        int upLeft = previous.empty() || i < static_cast<size_t>(bpp) ? 0 : static_cast<uint8_t>(previous[i - bpp]);
        int predicted = 0;
        switch (filter) {
        case 1: predicted = left; break;
        case 2: predicted = up; break;
        case 3: predicted = (left + up) / 2; break;
        case 4: predicted = Paeth(left, up, upLeft); break;
        default: break;
        }
        out.push_back(static_cast<char>((x - predicted) & 0xFF));
    }
    return out;
}

// The scanlines before compression, plain or in the seven Adam7 passes.
inline std::string RawImageData(const Image& image)
{
    int bpp = Channels(image.ColorType) * image.BitDepth / 8;
    if (bpp < 1)
        bpp = 1;
    std::string out;
    int rowNumber = 0;
    auto emitRows = [&](uint32_t y0, uint32_t yStep, uint32_t x0, uint32_t xStep) {
        std::string previous;
        if (x0 >= image.Width)
            return;
        for (uint32_t y = y0; y < image.Height; y += yStep) {
            std::string raw = PackRow(image, y, x0, xStep);
            int filter = image.Filter >= 0 ? image.Filter : rowNumber % 5;
            ++rowNumber;
            out += FilterRow(raw, previous, filter, bpp);
            previous = raw;
        }
    };
    if (image.Interlace) {
        static const uint32_t passes[7][4] = {{0, 8, 0, 8}, {0, 8, 4, 8}, {4, 8, 0, 4}, {0, 4, 2, 4},
                                              {2, 4, 0, 2}, {0, 2, 1, 2}, {1, 2, 0, 1}};
        for (const auto& p : passes)
            emitRows(p[0], p[1], p[2], p[3]);
    } else {
        emitRows(0, 1, 0, 1);
    }
    return out;
}

inline std::string HeaderData(uint32_t width, uint32_t height, int bitDepth, int colorType, int interlace)
{
    std::string s;
    PutBE32(s, width);
    PutBE32(s, height);
    s.push_back(static_cast<char>(bitDepth));
    s.push_back(static_cast<char>(colorType));
    s.push_back(0);
    s.push_back(0);
    s.push_back(static_cast<char>(interlace));
    return s;
}

// IHDR, PLTE, tRNS, bKGD as given, the image data in IDAT chunks of at
// most IdatSize bytes (0: one chunk), IEND.
inline std::vector<Chunk> Chunks(const Image& image, size_t idatSize = 1 << 16)
{
    std::vector<Chunk> chunks;
    chunks.push_back({"IHDR", HeaderData(image.Width, image.Height, image.BitDepth, image.ColorType, image.Interlace)});
    if (!image.Palette.empty())
        chunks.push_back({"PLTE", image.Palette});
    if (!image.Background.empty())
        chunks.push_back({"bKGD", image.Background});
    if (!image.Transparency.empty())
        chunks.push_back({"tRNS", image.Transparency});
    std::string data = Deflate(RawImageData(image));
    if (idatSize == 0)
        idatSize = data.size() + 1;
    size_t at = 0;
    do {
        chunks.push_back({"IDAT", data.substr(at, idatSize)});
        at += idatSize;
    } while (at < data.size());
    chunks.push_back({"IEND", ""});
    return chunks;
}

inline std::string Encode(const Image& image, size_t idatSize = 1 << 16) { return FileOf(Chunks(image, idatSize)); }

// A file of Height rows that are all Row (a row's samples, without its
// filter byte), packed a row at a time: a picture of any size costs no more
// to make than it compresses to.
inline std::string RepeatedRowFile(uint32_t width, uint32_t height, int bitDepth, int colorType, const std::string& row)
{
    const std::string filtered = std::string(1, '\0') + row;
    z_stream z{};
    deflateInit(&z, 6);
    std::string packed;
    char out[1 << 16];
    for (uint32_t y = 0; y < height; ++y) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(filtered.data()));
        z.avail_in = static_cast<uInt>(filtered.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            deflate(&z, y + 1 == height ? Z_FINISH : Z_NO_FLUSH);
            packed.append(out, sizeof out - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return FileOf({{"IHDR", HeaderData(width, height, bitDepth, colorType, 0)}, {"IDAT", packed}, {"IEND", ""}});
}

// A file of Height rows of Width pixels whose samples are all zero, packed
// as it is made: no row of its size is held, so that a picture as wide as
// the limit allows (128 MB a row at 16 bits RGBA) costs its file alone.
inline std::string ZeroRowsFile(uint32_t width, uint32_t height, int bitDepth, int colorType)
{
    const uint64_t rowBytes = (uint64_t(width) * bitDepth * Channels(colorType) + 7) / 8 + 1;
    const std::string zeros(1 << 16, '\0');
    z_stream z{};
    deflateInit(&z, 9);
    std::string packed;
    char out[1 << 16];
    for (uint64_t left = rowBytes * height;;) {
        if (z.avail_in == 0 && left > 0) {
            const auto piece = static_cast<uInt>(std::min<uint64_t>(left, zeros.size()));
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
            z.avail_in = piece;
            left -= piece;
        }
        z.next_out = reinterpret_cast<Bytef*>(out);
        z.avail_out = sizeof out;
        const int result = deflate(&z, left == 0 && z.avail_in == 0 ? Z_FINISH : Z_NO_FLUSH);
        packed.append(out, sizeof out - z.avail_out);
        if (result == Z_STREAM_END)
            break;
    }
    deflateEnd(&z);
    return FileOf({{"IHDR", HeaderData(width, height, bitDepth, colorType, 0)}, {"IDAT", packed}, {"IEND", ""}});
}

} // namespace pngwriter
