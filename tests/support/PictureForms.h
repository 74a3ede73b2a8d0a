// Pictures in the header forms their readers meet. Each form is made whole
// at 24 x 16 pixels and can then state another size where its decoder reads
// the size, keeping its length: the same picture under and over a pixel
// limit. Forms that a reader of the header alone could read otherwise than
// the decoder carry a decoy: a smaller size where such a reading lands.
#pragma once
#include "Graphics.h"
#include "Jpeg.h"
#include "PngWriter.h"
#include "StreamBytes.h"
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pictureforms {

constexpr uint32_t BaseWidth = 24, BaseHeight = 16;

struct TForm {
    std::string What;
    // The file extension the road's readers know the picture by.
    const wchar_t* Extension;
    // The picture stating Width x Height to its decoder; whole and decodable
    // at BaseWidth x BaseHeight, of one length whatever the size.
    std::function<std::string(uint32_t Width, uint32_t Height)> Make;
};

inline void PutLE(std::string& s, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline void PutBE(std::string& s, uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline void SetBE16(std::string& s, std::size_t at, uint32_t v)
{
    s[at] = static_cast<char>(v >> 8);
    s[at + 1] = static_cast<char>(v);
}

inline void SetLE(std::string& s, std::size_t at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline uint32_t BE16At(const std::string& s, std::size_t at)
{
    return uint32_t(static_cast<uint8_t>(s[at])) << 8 | static_cast<uint8_t>(s[at + 1]);
}

// ---------------------------------------------------------------------------
// JPEG, written by the project's encoder and taken apart into its segments.

struct TJpegParts {
    std::string BeforeFrame; // the segments between SOI and the frame
    std::string Frame;       // the frame header segment
    std::string AfterFrame;  // the rest: tables, scans and the end
};

inline TJpegParts EncodedJpeg(bool Progressive)
{
    TOwned<TBitmap> bitmap(New<TBitmap>());
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(BaseWidth, BaseHeight);
    for (uint32_t y = 0; y < BaseHeight; ++y)
        for (uint32_t x = 0; x < BaseWidth; ++x)
            bitmap->GetCanvas()->SetPixels(x, y, RGB(x * 10, y * 15, 128));
    TOwned<TJPEGImage> jpeg(New<TJPEGImage>());
    jpeg->SetProgressiveEncoding(Progressive);
    jpeg->Assign(bitmap.get());
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    jpeg->SaveToStream(stream.get());
    const std::string bytes = testing_support::BytesOf(stream.get());
    TJpegParts parts;
    std::size_t at = 2;
    while (at + 4 <= bytes.size() && static_cast<uint8_t>(bytes[at]) == 0xFF) {
        const uint32_t marker = static_cast<uint8_t>(bytes[at + 1]);
        const std::size_t end = at + 2 + BE16At(bytes, at + 2);
        if (marker == 0xC0 || marker == 0xC2) {
            parts.Frame = bytes.substr(at, end - at);
            parts.AfterFrame = bytes.substr(end);
            return parts;
        }
        parts.BeforeFrame += bytes.substr(at, end - at);
        at = end;
    }
    return parts;
}

// A frame header stating Width x Height.
inline std::string StatingFrame(std::string Frame, uint32_t Width, uint32_t Height)
{
    SetBE16(Frame, 5, Height);
    SetBE16(Frame, 7, Width);
    return Frame;
}

// Marker bytes put right before the frame. A marker without a length (TEM,
// RSTn) is followed by a comment holding a decoy frame where a reading that
// took the frame's marker for a length would land.
inline std::string JpegWith(bool Progressive, const std::string& BeforeFrame, bool Decoy, uint32_t Width,
                            uint32_t Height)
{
    const TJpegParts parts = EncodedJpeg(Progressive);
    const std::string frame = StatingFrame(parts.Frame, Width, Height);
    std::string s("\xFF\xD8", 2);
    s += parts.BeforeFrame;
    const std::size_t marker = s.size();
    s += BeforeFrame;
    s += frame;
    if (Decoy) {
        const std::size_t landing = marker + 2 + BE16At(frame, 0);
        const std::size_t content = s.size() + 4;
        std::string comment(landing - content + 13 + 64, '\0');
        std::string decoy = StatingFrame(parts.Frame, 16, 16).substr(0, 13);
        decoy[3] = 11; // one component
        decoy[9] = 1;
        comment.replace(landing - content, decoy.size(), decoy);
        s += "\xFF\xFE";
        PutBE(s, static_cast<uint32_t>(comment.size() + 2), 2);
        s += comment;
    }
    return s + parts.AfterFrame;
}

// ---------------------------------------------------------------------------
// GIF, with a plain LZW writer: literal codes of 9 bits, a clear code often
// enough that the code size never grows.

inline std::string GifImageData(uint32_t Width, uint32_t Height, uint32_t Seed)
{
    std::vector<uint32_t> codes{256};
    for (uint32_t i = 0; i < Width * Height; ++i) {
        if (codes.size() % 200 == 0)
            codes.push_back(256);
        codes.push_back((i * 7 + i / Width * 3 + Seed) % 4);
    }
    codes.push_back(257);
    std::string packed;
    uint32_t bits = 0, count = 0;
    for (uint32_t code : codes) {
        bits |= code << count;
        count += 9;
        while (count >= 8) {
            packed.push_back(static_cast<char>(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0)
        packed.push_back(static_cast<char>(bits & 0xFF));
    std::string s(1, '\x08');
    for (std::size_t at = 0; at < packed.size(); at += 255) {
        const std::string block = packed.substr(at, 255);
        s.push_back(static_cast<char>(block.size()));
        s += block;
    }
    s.push_back('\0');
    return s;
}

struct TGifFrame {
    uint32_t Width = BaseWidth, Height = BaseHeight;
    bool Control = true;     // a graphic control extension before it
    bool Interlaced = false;
    std::string Before;      // other extensions before it
};

// A screen of ScreenWidth x ScreenHeight with a global table of four colours
// and the frames, each stating its own size over data of the base size: a
// frame stating more is refused from its descriptor or not at all.
inline std::string Gif(uint32_t ScreenWidth, uint32_t ScreenHeight, const std::vector<TGifFrame>& Frames)
{
    std::string s = "GIF89a";
    PutLE(s, ScreenWidth, 2);
    PutLE(s, ScreenHeight, 2);
    s += std::string("\x81\x00\x00", 3);
    s += std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12);
    uint32_t seed = 0;
    for (const TGifFrame& f : Frames) {
        s += f.Before;
        if (f.Control)
            s += std::string("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);
        s.push_back('\x2C');
        PutLE(s, 0, 2);
        PutLE(s, 0, 2);
        PutLE(s, f.Width, 2);
        PutLE(s, f.Height, 2);
        s.push_back(f.Interlaced ? '\x40' : '\0');
        s += GifImageData(BaseWidth, BaseHeight, seed++);
    }
    return s + ";";
}

// The frame Stating states Width x Height on a screen of the base size.
inline std::string GifStating(uint32_t Width, uint32_t Height, std::vector<TGifFrame> Frames, std::size_t Stating)
{
    Frames[Stating].Width = Width;
    Frames[Stating].Height = Height;
    return Gif(BaseWidth, BaseHeight, Frames);
}

// ---------------------------------------------------------------------------
// TIFF: 8-bit grey, one uncompressed strip of the base size. A side named
// twice is read from its first entry by the decoder; the second entry holds
// the other size, so that a reading of the last entry differs either way.

inline std::string Tiff(bool Little, uint32_t Width, uint32_t Height, int Twice)
{
    const auto put = [&](std::string& s, uint32_t v, int bytes) { Little ? PutLE(s, v, bytes) : PutBE(s, v, bytes); };
    const bool stated = Width != BaseWidth || Height != BaseHeight;
    const uint32_t otherWidth = stated ? BaseWidth : 4200, otherHeight = stated ? BaseHeight : 4200;
    struct TEntry {
        uint32_t Tag, Type, Value;
    };
    std::vector<TEntry> entries{{256, 4, Width}};
    if (Twice == 256)
        entries.push_back({256, 4, otherWidth});
    entries.push_back({257, 3, Height});
    if (Twice == 257)
        entries.push_back({257, 3, otherHeight});
    const uint32_t count = static_cast<uint32_t>(entries.size()) + 7;
    const uint32_t strip = 8 + 2 + 12 * count + 4;
    for (const TEntry& e : std::vector<TEntry>{{258, 3, 8}, {259, 3, 1}, {262, 3, 1}, {273, 4, strip},
                                               {277, 3, 1}, {278, 4, BaseHeight}, {279, 4, BaseWidth * BaseHeight}})
        entries.push_back(e);
    std::string s = Little ? std::string("II*\0", 4) : std::string("MM\0*", 4);
    put(s, 8, 4);
    put(s, count, 2);
    for (const TEntry& e : entries) {
        put(s, e.Tag, 2);
        put(s, e.Type, 2);
        put(s, 1, 4);
        if (e.Type == 3) {
            put(s, e.Value, 2);
            put(s, 0, 2);
        } else {
            put(s, e.Value, 4);
        }
    }
    put(s, 0, 4);
    for (uint32_t i = 0; i < BaseWidth * BaseHeight; ++i)
        s.push_back(static_cast<char>(i * 5));
    return s;
}

// A little-endian TIFF of Directories 16 x 16 8-bit grey pictures, one
// after another in their chain, all over one 256-byte strip or tile. The
// last directory's next-directory offset names directory NextOfLast
// (1 the first; 0 ends the chain).
struct TTiffChain {
    int Directories = 1;
    int NextOfLast = 0;
    uint32_t TileWidth = 0, TileLength = 0; // 0: in a strip
    uint32_t PieceBytes = 256;
};

inline std::string TiffChain(const TTiffChain& Shape)
{
    constexpr uint32_t side = 16, pixels = 8;
    const bool tiled = Shape.TileWidth != 0 || Shape.TileLength != 0;
    std::vector<std::pair<uint32_t, uint32_t>> entries{{256, side}, {257, side}, {258, 8}, {259, 1}, {262, 1}};
    if (tiled) {
        for (const auto& e : std::vector<std::pair<uint32_t, uint32_t>>{
                 {277, 1}, {322, Shape.TileWidth}, {323, Shape.TileLength}, {324, pixels}, {325, Shape.PieceBytes}})
            entries.push_back(e);
    } else {
        for (const auto& e : std::vector<std::pair<uint32_t, uint32_t>>{
                 {273, pixels}, {277, 1}, {278, side}, {279, Shape.PieceBytes}})
            entries.push_back(e);
    }
    const uint32_t directorySize = 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
    const uint32_t first = pixels + side * side;
    std::string s("II*\0", 4);
    PutLE(s, first, 4);
    for (uint32_t i = 0; i < side * side; ++i)
        s.push_back(static_cast<char>(i));
    for (int d = 0; d < Shape.Directories; ++d) {
        PutLE(s, static_cast<uint32_t>(entries.size()), 2);
        for (const auto& [tag, value] : entries) {
            PutLE(s, tag, 2);
            PutLE(s, 4, 2); // LONG
            PutLE(s, 1, 4);
            PutLE(s, value, 4);
        }
        const bool last = d + 1 == Shape.Directories;
        const uint32_t next = !last ? first + directorySize * (d + 1)
                              : Shape.NextOfLast ? first + directorySize * (Shape.NextOfLast - 1)
                                                 : 0;
        PutLE(s, next, 4);
    }
    return s;
}

// ---------------------------------------------------------------------------
// PNG, BMP and icons.

inline std::string PngStating(int ColorType, int Depth, int Interlace, uint32_t Width, uint32_t Height)
{
    pngwriter::Image image = pngwriter::MakeImage(BaseWidth, BaseHeight, ColorType, Depth, 7);
    image.Interlace = Interlace;
    std::vector<pngwriter::Chunk> chunks = pngwriter::Chunks(image);
    chunks[0].Data = pngwriter::HeaderData(Width, Height, Depth, ColorType, Interlace);
    return pngwriter::FileOf(chunks);
}

// A 24-bit bitmap's header and rows, the header of 40 bytes or the 12-byte
// core header; negative heights run top-down.
inline std::string DibStating(bool Core, uint32_t Width, int32_t Height, bool IconImage)
{
    const uint32_t stride = (BaseWidth * 3 + 3) / 4 * 4;
    std::string s;
    const int32_t stated = IconImage ? Height * 2 : Height;
    if (Core) {
        PutLE(s, 12, 4);
        PutLE(s, Width, 2);
        PutLE(s, static_cast<uint32_t>(stated), 2);
        PutLE(s, 1, 2);
        PutLE(s, 24, 2);
    } else {
        PutLE(s, 40, 4);
        PutLE(s, Width, 4);
        PutLE(s, static_cast<uint32_t>(stated), 4);
        PutLE(s, 1, 2);
        PutLE(s, 24, 2);
        s += std::string(24, '\0');
    }
    for (uint32_t y = 0; y < BaseHeight; ++y)
        for (uint32_t x = 0; x < stride; ++x)
            s.push_back(static_cast<char>(x < BaseWidth * 3 ? (x * 9 + y * 13) & 0xFF : 0));
    if (IconImage)
        s += std::string(static_cast<std::size_t>((BaseWidth + 31) / 32 * 4) * BaseHeight, '\0');
    return s;
}

inline std::string BmpStating(bool Core, uint32_t Width, int32_t Height)
{
    const std::string dib = DibStating(Core, Width, Height, false);
    std::string s = "BM";
    PutLE(s, static_cast<uint32_t>(14 + dib.size()), 4);
    PutLE(s, 0, 4);
    PutLE(s, 14 + (Core ? 12 : 40), 4);
    return s + dib;
}

// An icon of one image; its entry states the image's size, 0 for 256 or more.
inline std::string IconHolding(const std::string& Image, uint32_t Width, uint32_t Height)
{
    std::string s;
    PutLE(s, 0, 2);
    PutLE(s, 1, 2);
    PutLE(s, 1, 2);
    s.push_back(static_cast<char>(Width >= 256 ? 0 : Width));
    s.push_back(static_cast<char>(Height >= 256 ? 0 : Height));
    s += std::string("\x00\x00\x01\x00", 4);
    PutLE(s, Image[0] == '\x89' ? 32 : 24, 2);
    PutLE(s, static_cast<uint32_t>(Image.size()), 4);
    PutLE(s, 22, 4);
    return s + Image;
}

// ---------------------------------------------------------------------------

inline std::vector<TForm> JpegForms()
{
    struct TKind {
        const char* What;
        std::string Bytes;
        bool Decoy;
    };
    std::vector<TKind> kinds{
        {"nothing", "", false},
        {"an application segment", std::string("\xFF\xEF\x00\x06zzzz", 8), false},
        {"a comment", std::string("\xFF\xFE\x00\x05xyz", 7), false},
        {"a restart interval", std::string("\xFF\xDD\x00\x04\x00\x00", 6), false},
        {"fill bytes", std::string("\xFF\xFF\xFF", 3), false},
        {"a stray byte", std::string("\x00", 1), false},
        {"TEM", std::string("\xFF\x01", 2), true},
    };
    for (int n = 0; n < 8; ++n)
        kinds.push_back({nullptr, std::string("\xFF", 1) + static_cast<char>(0xD0 + n), true});
    std::vector<TForm> forms;
    for (bool progressive : {false, true})
        for (const TKind& kind : kinds) {
            const std::string what =
                kind.What ? kind.What : "RST" + std::to_string(static_cast<uint8_t>(kind.Bytes[1]) - 0xD0);
            forms.push_back({std::string(progressive ? "progressive" : "baseline") + " JPEG, " + what +
                                 " before its frame",
                             L".jpg", [progressive, kind](uint32_t W, uint32_t H) {
                                 return JpegWith(progressive, kind.Bytes, kind.Decoy, W, H);
                             }});
        }
    return forms;
}

inline std::vector<TForm> PngForms()
{
    return {
        {"PNG, 8-bit RGBA", L".png", [](uint32_t W, uint32_t H) { return PngStating(6, 8, 0, W, H); }},
        {"PNG, interlaced", L".png", [](uint32_t W, uint32_t H) { return PngStating(2, 8, 1, W, H); }},
        {"PNG, 16-bit RGBA interlaced", L".png", [](uint32_t W, uint32_t H) { return PngStating(6, 16, 1, W, H); }},
        {"PNG, palette", L".png", [](uint32_t W, uint32_t H) { return PngStating(3, 4, 0, W, H); }},
    };
}

inline std::vector<TForm> BmpForms()
{
    return {
        {"BMP", L".bmp", [](uint32_t W, uint32_t H) { return BmpStating(false, W, static_cast<int32_t>(H)); }},
        {"BMP with a core header", L".bmp", [](uint32_t W, uint32_t H) { return BmpStating(true, W, static_cast<int32_t>(H)); }},
        {"BMP stored top-down", L".bmp", [](uint32_t W, uint32_t H) { return BmpStating(false, W, -static_cast<int32_t>(H)); }},
    };
}

inline std::vector<TForm> IconForms()
{
    return {
        {"icon holding a PNG", L".ico", [](uint32_t W, uint32_t H) { return IconHolding(PngStating(6, 8, 0, W, H), W, H); }},
        {"icon holding a bitmap", L".ico",
         [](uint32_t W, uint32_t H) { return IconHolding(DibStating(false, W, static_cast<int32_t>(H), true), W, H); }},
    };
}

inline std::vector<TForm> GifForms()
{
    const std::string comment("\x21\xFE\x03" "abc" "\x00", 7);
    const std::string loop("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    const std::string text("\x21\x01\x0C\x00\x00\x00\x00\x08\x00\x08\x00\x08\x08\x01\x00\x02hi\x00", 19);
    using TFrames = std::vector<TGifFrame>;
    return {
        {"GIF, a frame after a control extension", L".gif",
         [](uint32_t W, uint32_t H) { return GifStating(W, H, TFrames{{}}, 0); }},
        {"GIF, a frame without a control extension", L".gif",
         [](uint32_t W, uint32_t H) { return GifStating(W, H, TFrames{{BaseWidth, BaseHeight, false}}, 0); }},
        {"GIF, an interlaced frame", L".gif",
         [](uint32_t W, uint32_t H) { return GifStating(W, H, TFrames{{BaseWidth, BaseHeight, true, true}}, 0); }},
        {"GIF, a frame after a comment and no control extension", L".gif",
         [comment](uint32_t W, uint32_t H) {
             return GifStating(W, H, TFrames{{BaseWidth, BaseHeight, false, false, comment}}, 0);
         }},
        {"GIF, a frame after a plain text extension", L".gif",
         [text](uint32_t W, uint32_t H) { return GifStating(W, H, TFrames{{BaseWidth, BaseHeight, false, false, text}}, 0); }},
        {"GIF, the second of two frames without control extensions", L".gif",
         [loop](uint32_t W, uint32_t H) {
             return GifStating(W, H, TFrames{{BaseWidth, BaseHeight, false, false, loop}, {BaseWidth, BaseHeight, false}},
                               1);
         }},
        {"GIF, the third of three frames, only the first with a control extension", L".gif",
         [](uint32_t W, uint32_t H) {
             return GifStating(W, H, TFrames{{}, {BaseWidth, BaseHeight, false}, {BaseWidth, BaseHeight, false, true}},
                               2);
         }},
        {"GIF, its screen", L".gif",
         [](uint32_t W, uint32_t H) { return Gif(W, H, TFrames{{}}); }},
    };
}

inline std::vector<TForm> TiffForms()
{
    std::vector<TForm> forms;
    for (bool little : {true, false}) {
        const std::string order = little ? "little-endian" : "big-endian";
        for (int twice : {0, 256, 257}) {
            forms.push_back({"TIFF, " + order +
                                 (twice == 0   ? std::string()
                                  : twice == 256 ? ", its width named twice"
                                                 : ", its height named twice"),
                             L".tif",
                             [little, twice](uint32_t W, uint32_t H) { return Tiff(little, W, H, twice); }});
        }
    }
    return forms;
}

// Every form of every format.
inline std::vector<TForm> AllForms()
{
    std::vector<TForm> forms;
    for (auto part : {JpegForms(), PngForms(), BmpForms(), IconForms(), GifForms(), TiffForms()})
        forms.insert(forms.end(), part.begin(), part.end());
    return forms;
}

} // namespace pictureforms
