// Writes the files of a test skin from its description: "Options.dat",
// the master bitmap and the external images, and the packed form of a set
// of skin files (".asz": "ASzf", the entry count, then per entry the name
// length, the name, the inflated length and one zlib stream). Shared by
// the skin generator and the tests, which also damage these files on
// purpose.
#pragma once

#include "PngWriter.h"
#include "SkinDescription.h"
#include <windows.h>
#include <zlib.h>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace skinwriter {

using skindesc::Image;
using skindesc::Skin;

// A 24-bit bottom-up BMP file.
inline std::string BmpFile(int width, int height, const std::vector<uint32_t>& rgb)
{
    // BMP rows are padded to a multiple of four bytes. A width of 5 needs 15 bytes, and (15 + 3) &
    // ~3 gives 16; a width of 4 needs 12 and stays at 12.
    const int stride = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biSizeImage = static_cast<DWORD>(stride * height);
    file.bfType = 0x4D42;
    // A 24-bit bitmap needs no colour table here, so the pixels follow the two headers directly.
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + info.biSizeImage;
    std::string out(reinterpret_cast<const char*>(&file), sizeof(file));
    out.append(reinterpret_cast<const char*>(&info), sizeof(info));
    // The positive biHeight declares the rows bottom-up, while rgb is held top-down, so the last
    // row has to go out first.
    for (int y = height - 1; y >= 0; --y) {
        // Starting from a zeroed row of full stride leaves the padding bytes at zero; the loop
        // writes only width * 3 of them.
        std::string row(static_cast<size_t>(stride), '\0');
        for (int x = 0; x < width; ++x) {
            const uint32_t c = rgb[static_cast<size_t>(y) * width + x];   // 0x00RRGGBB
            // A BMP pixel is stored blue, green, red, hence the low byte of 0x00RRGGBB first.
            row[x * 3] = static_cast<char>(c & 0xFF);
            row[x * 3 + 1] = static_cast<char>((c >> 8) & 0xFF);
            row[x * 3 + 2] = static_cast<char>((c >> 16) & 0xFF);
        }
        out += row;
    }
    return out;
}

// TColor to 0x00RRGGBB.
inline uint32_t Rgb(uint32_t color)
{
    // Swaps the outer bytes and keeps green, so 0x00102030 becomes 0x00302010. The swap is its own
    // inverse, which lets PngFile use it in the other direction.
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

// The image's pixels as 0x00RRGGBB: colours, then a black mask for a masked image.
inline void DrawImage(const Image& image, std::vector<uint32_t>& rgb, int stride, int left, int top)
{
    // stride counts pixels, not bytes, and rgb must already reach the image's last row and column,
    // since nothing is clipped. Only the colour part goes through Rgb: MaskPixel already returns
    // 0x00RRGGBB and expects y counted from the top of the mask.
    for (int y = 0; y < image.TotalHeight(); ++y)
        for (int x = 0; x < image.TotalWidth(); ++x)
            rgb[static_cast<size_t>(top + y) * stride + left + x] =
                y < image.Height ? Rgb(skindesc::PixelColor(image, x, y)) : skindesc::MaskPixel(image, x, y - image.Height);
}

inline std::string Upper(std::string s)
{
    // toupper is undefined for negative values, so each char passes through unsigned char first.
    for (char& c : s)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
}

// Pads with zeros to at least width characters: 7 in a width of 4 gives "0007". A longer number is
// kept whole, so 12345 stays five digits.
inline std::string Field(int value, int width)
{
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%0*d", width, value);
    return buf;
}

inline std::string Rect(const Image& im)
{
    // A rect= text replaces the computed place. Each item is padded like a real one, but neither
    // their number nor their order is checked, so a damaged rectangle reaches the file as
    // described.
    if (!im.Rect.empty()) {
        std::string fields, item;
        std::stringstream in(im.Rect);
        while (std::getline(in, item, ','))
            fields += (fields.empty() ? "" : ",") + Field(std::stoi(item), 4);
        return fields;
    }
    // Right and bottom lie one past the last pixel, and the bottom includes the mask. Three frames
    // of 10x8 with a mask, placed at top 20, give "0000,0020,0030,0036".
    return Field(im.Left, 4) + "," + Field(im.Top, 4) + "," + Field(im.Left + im.TotalWidth(), 4) + "," +
           Field(im.Top + im.TotalHeight(), 4);
}

// The option file's value of an image entry.
inline std::string EntryValue(const Image& im)
{
    const std::string kind = std::to_string(static_cast<int>(im.ImgKind));
    // An external image fills its own file, so no rectangle is written. A glyph in a.png with
    // three frames and no other settings becomes "!A.PNG!3!0!2!0!0!0!0!0": frames, mask, kind,
    // four equal margins, draw.
    if (!im.File.empty())
        return "!" + Upper(im.File) + "!" + std::to_string(im.Frames) + "!" + std::to_string(im.Mask) + "!" + kind +
               "!" + std::to_string(im.Margins) + "!" + std::to_string(im.Margins) + "!" + std::to_string(im.Margins) +
               "!" + std::to_string(im.Margins) + "!" + std::to_string(im.Draw);
    // For the master bitmap the first character tells the form of the entry, and each form has its
    // own field list: only the texture form leaves out the frame count, and only the border form
    // carries margins and border width.
    switch (im.ImgKind) {
    case skindesc::Glyph:
        return "@" + Rect(im) + "," + std::to_string(im.Frames) + "," + std::to_string(im.Mask);
    case skindesc::Texture:
        return "~" + Rect(im) + "," + Field(im.Draw, 2) + "," + std::to_string(im.Mask);
    default:
        return "^" + Rect(im) + "," + Field(im.Margins, 4) + "," + Field(im.Margins, 4) + "," + Field(im.Margins, 4) +
               "," + Field(im.Margins, 4) + "," + std::to_string(im.Frames) + "," + std::to_string(im.Mask) + "," +
               std::to_string(im.Draw) + "," + std::to_string(im.BorderWidth) + "!" + kind + "!" + kind + "!" + kind;
    }
}

inline std::string OptionText(const Skin& skin)
{
    std::ostringstream out;
    const char* stateColor[] = {"COLOR", "HOTCOLOR", "COLOR2"};
    const char* stateFont[] = {"FONTCOLOR", "HOTFONTCOLOR", "FONTCOLOR2"};
    const char* stateTransparency[] = {"TRANSPARENCY", "HOTTRANSPARENCY", "TRANSPARENCY2"};
    const char* textGlowSize[] = {"GSIZE", "HGSIZE", "GSIZE2"};
    const char* textGlowColor[] = {"GCOL", "HGCOL", "GCOL2"};
    // Remembers whether the sections included GLOBALINFO, so that a description without one still
    // gets it, at the end.
    bool globalWritten = false;
    // Writes a section's images in description order. It must run while that section is the last
    // one opened in out, because the entries belong to the heading above them.
    auto images = [&](const std::string& section) {
        for (const Image& im : skin.Images)
            if (im.Section == section)
                out << im.Key << "=" << EntryValue(im) << "\r\n";
    };
    auto global = [&] {
        out << "[GLOBALINFO]\r\n";
        out << "VERSION=" << skin.Version << "\r\n";
        if (!skin.Author.empty())
            out << "AUTHOR=" << skin.Author << "\r\n";
        out << "DESCRIPTION=" << skin.Name << "\r\n";
        // The same condition decides in SkinFiles whether MASTER.BMP is produced; change both
        // together, or the options name a bitmap that is not there.
        if (skin.MasterHeight > 0)
            out << "MASTERBITMAP=MASTER.BMP\r\n";
        // Colours are written as decimal TColor values: #FF0000 was parsed to 0x000000FF and
        // appears as 255.
        for (const auto& [key, color] : skin.Palette)
            out << key << "=" << color << "\r\n";
        for (const auto& [key, value] : skin.Globals)
            out << key << "=" << value << "\r\n";
        images("GLOBALINFO");
        out << "\r\n";
        globalWritten = true;
    };
    for (const skindesc::Section& s : skin.Sections) {
        // The section's place in the description decides where the global block goes; its own
        // parent, states and colours are not written.
        if (s.Name == "GLOBALINFO") {
            global();
            continue;
        }
        out << "[" << s.Name << "]\r\n";
        if (!s.Parent.empty())
            out << "PARENTCLASS=" << s.Parent << "\r\n";
        out << "STATES=" << s.States << "\r\n";
        // The key name tables have three entries, so further states are dropped here; a shorter
        // list simply writes fewer keys.
        for (size_t i = 0; i < s.Colors.size() && i < 3; ++i)
            out << stateColor[i] << "=" << s.Colors[i] << "\r\n";
        for (size_t i = 0; i < s.Fonts.size() && i < 3; ++i)
            out << stateFont[i] << "=" << s.Fonts[i] << "\r\n";
        // All three keys are written whatever States says. With transparency=5 and
        // transparencies=10,20 the values are 10, 20 and 5.
        for (int i = 0; i < 3; ++i)
            out << stateTransparency[i] << "=" << s.StateTransparency(static_cast<size_t>(i)) << "\r\n";
        // A third colour alone switches this on; a third font or transparency does not.
        if (s.Colors.size() > 2)
            out << "USESTATE2=1\r\n";
        for (size_t i = 0; i < s.TextGlow.size() && i < 3; ++i)
            out << textGlowSize[i] << "=" << s.TextGlow[i] << "\r\n";
        for (size_t i = 0; i < s.TextGlowColors.size() && i < 3; ++i)
            out << textGlowColor[i] << "=" << s.TextGlowColors[i] << "\r\n";
        if (s.Glow > 0)
            out << "GLOW=" << s.Glow << "\r\nGLOWMARGIN=" << s.GlowMargin << "\r\n";
        if (s.Reserved)
            out << "RESERVEDBOOLEAN=1\r\n";
        for (const auto& [key, value] : s.Keys)
            out << key << "=" << value << "\r\n";
        images(s.Name);
        out << "\r\n";
    }
    if (!globalWritten)
        global();
    return out.str();
}

inline std::string PngFile(const Image& image)
{
    pngwriter::Image png;
    png.Width = static_cast<uint32_t>(image.TotalWidth());
    png.Height = static_cast<uint32_t>(image.TotalHeight());
    // Colour type 6 is RGBA in the PNG standard, so the loop below must push exactly four samples
    // per pixel, row by row from the top.
    png.ColorType = 6;
    png.BitDepth = 8;
    png.Filter = 0;
    for (int y = 0; y < image.TotalHeight(); ++y)
        for (int x = 0; x < image.TotalWidth(); ++x) {
            // Here c is a TColor with red in the low byte, the reverse of DrawImage, so it is the
            // mask that gets converted.
            const uint32_t c =
                y < image.Height ? skindesc::PixelColor(image, x, y) : Rgb(skindesc::MaskPixel(image, x, y - image.Height));
            // Key pixels become fully transparent, whatever alphasteps says; mask pixels stay at
            // 255. With alphasteps=50,150 on a 10x10 frame, pixel (0,5) gets 50 and (3,5), in ring
            // 3, the last value, 150.
            const bool key = y < image.Height && c == 0xFF00FF;
            png.Samples.push_back(static_cast<uint16_t>(c & 0xFF));
            png.Samples.push_back(static_cast<uint16_t>((c >> 8) & 0xFF));
            png.Samples.push_back(static_cast<uint16_t>((c >> 16) & 0xFF));
            png.Samples.push_back(static_cast<uint16_t>(key ? 0 : y < image.Height ? skindesc::PixelAlpha(image, x, y) : 255));
        }
    return pngwriter::Encode(png);
}


// Every file of the skin folder, by name.
inline std::vector<std::pair<std::string, std::string>> SkinFiles(const Skin& skin)
{
    std::vector<std::pair<std::string, std::string>> files;
    files.emplace_back("Options.dat", OptionText(skin));
    if (skin.MasterHeight > 0) {
        // Images narrower than the master leave the rest of their rows in this key colour. Parse
        // sized the master to the widest image and the summed heights, so each one fits.
        std::vector<uint32_t> master(static_cast<size_t>(skin.MasterWidth) * skin.MasterHeight, 0xFF00FF);
        for (const Image& im : skin.Images)
            if (im.File.empty())
                DrawImage(im, master, skin.MasterWidth, im.Left, im.Top);
        files.emplace_back("MASTER.BMP", BmpFile(skin.MasterWidth, skin.MasterHeight, master));
    }
    for (const Image& im : skin.Images) {
        if (im.File.empty())
            continue;
        // Several images may name the same file; the first one draws it and the later ones only
        // refer to it.
        bool known = false;
        for (const auto& f : files)
            known = known || f.first == im.File;
        if (known)
            continue;
        // The extension is searched in upper case, PNG before BMP. A name with neither produces no
        // file.
        if (Upper(im.File).find(".PNG") != std::string::npos)
            files.emplace_back(im.File, PngFile(im));
        else if (Upper(im.File).find(".BMP") != std::string::npos) {
            std::vector<uint32_t> rgb(static_cast<size_t>(im.TotalWidth()) * im.TotalHeight());
            DrawImage(im, rgb, im.TotalWidth(), 0, 0);
            files.emplace_back(im.File, BmpFile(im.TotalWidth(), im.TotalHeight(), rgb));
        }
    }
    return files;
}

inline void PutLE32(std::string& s, int32_t v)
{
    // Shifting an unsigned copy, low byte first, gives the same bytes on any machine: 300 becomes
    // 2C 01 00 00.
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

inline std::string Deflate(const std::string& data)
{
    // compressBound gives the worst case for this input. compress2 then replaces size with the
    // length really used, and the resize cuts the unused tail.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), 9);
    out.resize(size);
    return out;
}

// One entry of a packed skin.
inline std::string PackedEntry(const std::string& name, const std::string& data)
{
    std::string s;
    PutLE32(s, static_cast<int32_t>(name.size()));
    s += name;
    // This is the length before compression. The compressed length is not stored, so a reader
    // finds the next entry only where the zlib stream ends.
    PutLE32(s, static_cast<int32_t>(data.size()));
    s += Deflate(data);
    return s;
}

// The packed skin; a preview picture (PNG bytes) is appended when given.
inline std::string PackedSkin(const std::vector<std::pair<std::string, std::string>>& files,
                              const std::string& preview = std::string())
{
    std::string s = "ASzf";
    PutLE32(s, static_cast<int32_t>(files.size()));
    for (const auto& [name, data] : files)
        s += PackedEntry(name, data);
    // The preview follows the last entry uncompressed and is not part of the entry count above.
    if (!preview.empty()) {
        s += "previewimg";
        PutLE32(s, static_cast<int32_t>(preview.size()));
        s += preview;
    }
    return s;
}

// A skin editor's preview block: the magic 0xA400, then the skin's name
// (128 bytes), its folder (512) and its option text (30001), each 8-bit and
// cut to its field, zero-filled behind.
inline std::string PreviewBlock(const std::string& name, const std::string& folder, const std::string& options)
{
    std::string s;
    PutLE32(s, 0xA400);
    auto field = [&](const std::string& text, size_t size) {
        // The min keeps the subtraction from wrapping when the text is longer than its field. A
        // text that fills the field exactly gets no zero behind it.
        s += text.substr(0, size);
        s.append(size - std::min(size, text.size()), '\0');
    };
    field(name, 128);
    field(folder, 512);
    // With the four magic bytes the block is always 4 + 128 + 512 + 30001 = 30645 bytes long.
    field(options, 30001);
    return s;
}

} // namespace skinwriter
