// The colour manager: row converters between sample layouts, gamma, and
// the GDI palettes of indexed and grey targets.
#include "acPNG.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const wchar_t InvalidBitsPerSample[] = L"Color depth is invalid. Bits per sample must be 1, 2, 4, 8 or 16.";
const wchar_t InvalidSamplesPerPixel[] = L"Sample count per pixel does not correspond to the given color scheme.";
const wchar_t IndexedNotSupported[] = L"Conversion between indexed and non-indexed pixel formats is not supported.";
const wchar_t NoConversionMethod[] = L"Color conversion failed. Could not find a proper method.";

// The shifts work on a promoted int, so the cast back to Word is what drops the bits above 16:
// 0x1234 becomes 0x3412.
inline Word Swap16(Word v) { return static_cast<Word>((v >> 8) | (v << 8)); }
// Copies through memcpy because a sample may start at an odd address, where reading through a Word
// pointer would not be valid. The value comes back in machine order; callers swap it when
// coNeedByteSwap is set.
inline Word Read16(const Byte* p) { Word v; std::memcpy(&v, p, 2); return v; }
inline void Write16(Byte* p, Word v) { std::memcpy(p, &v, 2); }
inline Byte ClampByte(int v) { return static_cast<Byte>(v < 0 ? 0 : v > 255 ? 255 : v); }
inline int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

bool IsRGBFamily(TColorScheme s) { return s == csRGB || s == csRGBA; }
bool IsBGRFamily(TColorScheme s) { return s == csBGR || s == csBGRA; }

// Target pixels in turn, with the rotating interlace mask: Write runs for
// the pixels whose bit is set, with the count of pixels written so far.
template <class F>
void ForMaskedPixels(Cardinal Count, Byte Mask, F Write)
{
    // With a full mask no pixel is skipped, so the target column and the source index stay equal
    // and the bit test can be left out.
    if (Mask == 0xFF) {
        for (Cardinal i = 0; i < Count; ++i)
            Write(i, i);
        return;
    }
    // The bit starts at the top for column 0 and wraps after eight columns. With mask 0x80 the
    // calls are Write(0, 0), Write(8, 1), Write(16, 2): the target jumps while the source advances
    // one pixel at a time. Skipped target pixels keep what they held, which lets several interlace
    // passes fill one row.
    Byte bit = 0x80;
    Cardinal taken = 0;
    for (Cardinal i = 0; i < Count; ++i) {
        if (Mask & bit)
            Write(i, taken++);
        bit = bit == 1 ? 0x80 : static_cast<Byte>(bit >> 1);
    }
}

// Has the layout of a LOGPALETTE, whose own declaration has room for one entry, extended to the
// 256 that the palettes here can need. The field order and types must stay as they are, since
// MakePalette passes this memory to GDI. Entries not set remain black.
struct TPaletteBuffer {
    WORD Version = 0x300;
    WORD Count = 0;
    PALETTEENTRY Entries[256]{};
};

HPALETTE MakePalette(const TPaletteBuffer& buffer)
{
    // GDI reads as many entries as Count says, so Count must be set before this call. The handle
    // goes back to the caller, who has to delete it.
    return CreatePalette(reinterpret_cast<const LOGPALETTE*>(&buffer));
}

} // namespace

// One row's arguments, filled by ConvertRow and passed to the chosen converter. Source entries
// beyond SourceCount are null; a count above one is how converters recognise samples split into
// planes. Count is in target pixels, including those the mask skips.
struct TColorManager::TRowArgs {
    const Byte* Source[4];
    int SourceCount;
    Byte* Target;
    Cardinal Count;
    Byte Mask;
};

// Fills the gamma table while both depths still have their default of 8, so all 256 entries are
// set. Without it the table would stay zero and turning on coApplyGamma would make every colour
// black.
TColorManager::TColorManager() { SetGamma(1.0f, 2.2f); }

void TColorManager::Error(const String& Msg) { throw EColorConversionError(Msg); }

void TColorManager::SetSourceBitsPerSample(Byte Value)
{
    if (Value != 1 && Value != 2 && Value != 4 && Value != 8 && Value != 16)
        Error(InvalidBitsPerSample);
    // The |= keeps a change still pending from an earlier setter; plain assignment would lose it
    // when this value happens to be the same. The converter itself is chosen later, at the next
    // ConvertRow.
    FChanged |= StoreChanged(FSourceBPS, Value);
}

void TColorManager::SetTargetBitsPerSample(Byte Value)
{
    if (Value != 1 && Value != 2 && Value != 4 && Value != 8 && Value != 16)
        Error(InvalidBitsPerSample);
    FChanged |= StoreChanged(FTargetBPS, Value);
}

void TColorManager::SetSourceSamplesPerPixel(Byte Value)
{
    // Checks the range alone, not the match with the colour scheme. The row converters take their
    // pixel step from the scheme or its alpha option, while this count serves the pixel format
    // queries.
    if (Value == 0 || Value > 4)
        Error(InvalidSamplesPerPixel);
    FChanged |= StoreChanged(FSourceSPP, Value);
}

void TColorManager::SetTargetSamplesPerPixel(Byte Value)
{
    if (Value == 0 || Value > 4)
        Error(InvalidSamplesPerPixel);
    FChanged |= StoreChanged(FTargetSPP, Value);
}

// Any scheme is accepted here, because source and target are set one after the other and may not
// fit together in between. The pair is judged in PrepareConversion when the next row arrives.
void TColorManager::SetSourceColorScheme(TColorScheme Value) { FChanged |= StoreChanged(FSourceScheme, Value); }
void TColorManager::SetTargetColorScheme(TColorScheme Value) { FChanged |= StoreChanged(FTargetScheme, Value); }

namespace {
// Maps a sample layout to the bitmap format that can hold it; combinations without one, such as
// two samples for grey with alpha, give pfCustom.
TPixelFormat PixelFormatOf(int samples, int bits)
{
    switch (samples) {
    case 1:
        // A depth of 2 is reported as pf4bit, the next larger format, so 2-bit samples have to be
        // widened by the converter. A depth of 16 is reported as pf8bit.
        return bits == 1 ? pf1bit : bits >= 2 && bits <= 4 ? pf4bit : bits >= 8 && bits <= 16 ? pf8bit : pfCustom;
    case 3:
        return bits >= 1 && bits <= 5 ? pf15bit : pf24bit;
    case 4:
        return bits >= 8 ? pf32bit : pfCustom;
    default:
        return pfCustom;
    }
}
} // namespace

TPixelFormat TColorManager::GetSourcePixelFormat() const { return PixelFormatOf(FSourceSPP, FSourceBPS); }
TPixelFormat TColorManager::GetTargetPixelFormat() const { return PixelFormatOf(FTargetSPP, FTargetBPS); }

// ---------------------------------------------------------------------------
void TColorManager::PrepareConversion()
{
    // Cleared first so that a pair of schemes without a converter leaves null behind, which
    // ConvertRow reports, rather than the method of the previous setup.
    FRowConversion = nullptr;
    bool sourceIndexed = FSourceScheme == csIndexed || FSourceScheme == csG || FSourceScheme == csGA;
    bool targetIndexed = FTargetScheme == csIndexed || FTargetScheme == csG;
    // Grey counts as indexed here, since its samples are also used as palette indexes. The error
    // leaves FChanged set, so the next ConvertRow checks the pair again instead of running with
    // half-finished settings.
    if (sourceIndexed != targetIndexed)
        Error(IndexedNotSupported);
    auto withAlpha = [](TColorScheme s) { return s == csGA || s == csRGBA || s == csBGRA; };
    // coAlpha is derived from the scheme on each preparation, so a value set by hand lasts only
    // until then. The other options are left as the caller set them.
    if (withAlpha(FSourceScheme))
        SourceOptions.Include(coAlpha);
    else
        SourceOptions.Exclude(coAlpha);
    if (withAlpha(FTargetScheme))
        TargetOptions.Include(coAlpha);
    else
        TargetOptions.Exclude(coAlpha);

    bool targetColour = IsRGBFamily(FTargetScheme) || IsBGRFamily(FTargetScheme);
    bool either16 = FSourceBPS == 16 || FTargetBPS == 16;
    switch (FSourceScheme) {
    case csIndexed:
        if (FSourceBPS == 16 && FTargetBPS == 16)
            FRowConversion = &TColorManager::RowIndexed16To16;
        else if (FSourceBPS == 16)
            FRowConversion = &TColorManager::RowIndexed16ToPacked;
        else if (FTargetBPS == 16)
            FRowConversion = &TColorManager::RowIndexedPackedTo16;
        else
            FRowConversion = &TColorManager::RowPackedToPacked;
        break;
    // Up to 8 bits on both sides, grey goes the same way as indexes. Once 16 bits are involved
    // RowGray needs whole bytes, so a pair such as 4 to 16 gets no converter and ends in an error
    // at ConvertRow.
    case csG:
        if (!either16)
            FRowConversion = &TColorManager::RowPackedToPacked;
        else if (FSourceBPS >= 8 && FTargetBPS >= 8)
            FRowConversion = &TColorManager::RowGray;
        break;
    case csGA:
        if ((FSourceBPS == 8 || FSourceBPS == 16) && (FTargetBPS == 8 || FTargetBPS == 16))
            FRowConversion = &TColorManager::RowGray;
        break;
    case csRGB:
    case csRGBA:
    case csBGR:
    case csBGRA:
        if (targetColour) {
            // Needed only when the two sides differ in order: RGB to BGR swaps, RGB to RGB or BGR
            // to BGRA does not. Alpha plays no part in the choice.
            FSwapRedBlue = (IsRGBFamily(FSourceScheme) && IsBGRFamily(FTargetScheme)) ||
                           (IsBGRFamily(FSourceScheme) && IsRGBFamily(FTargetScheme));
            FRowConversion = &TColorManager::RowChannels;
        }
        break;
    case csCMYK:
        if (targetColour)
            FRowConversion = &TColorManager::RowCMYK;
        break;
    case csCIELab:
        if (targetColour)
            FRowConversion = &TColorManager::RowCIELab;
        break;
    case csYCbCr:
    case csPhotoYCC:
        if (targetColour) {
            // The tables depend on whether the source is csPhotoYCC, so they are rebuilt with
            // every preparation that picks this converter.
            BuildYCbCrTables();
            FRowConversion = &TColorManager::RowYCbCr;
        }
        break;
    default:
        break;
    }
    // Reached also when no converter was found. Later rows then skip this method and fail on the
    // null pointer until a setter changes something.
    FChanged = false;
}

void TColorManager::ConvertRow(std::initializer_list<const void*> Source, void* Target, Cardinal Count, Byte Mask)
{
    // Preparation is put off until a row is converted, so several setters in a row cost one
    // preparation. The byte order and gamma options are read by the converters themselves and take
    // effect without it.
    if (FChanged)
        PrepareConversion();
    if (!FRowConversion)
        Error(NoConversionMethod);
    TRowArgs row{};
    for (const void* p : Source) {
        // The argument block has room for four planes; further pointers are ignored.
        if (row.SourceCount == 4)
            break;
        row.Source[row.SourceCount++] = static_cast<const Byte*>(p);
    }
    // A missing first plane or target makes the call do nothing. Only the first pointer is tested,
    // so a caller passing planes must supply every one the scheme needs.
    if (row.SourceCount == 0 || !row.Source[0] || !Target)
        return;
    row.Target = static_cast<Byte*>(Target);
    row.Count = Count;
    row.Mask = Mask;
    (this->*FRowConversion)(row);
}

// ---------------------------------------------------------------------------
// Indexed and grey samples of 1 to 8 bits, packed most significant first.
void TColorManager::RowPackedToPacked(const TRowArgs& Row)
{
    int sourceBits = FSourceBPS, targetBits = FTargetBPS;
    if (sourceBits > 8 || targetBits > 8)
        return;
    // Equal depths without a mask need no unpacking. The byte count is rounded up so a partly
    // filled last byte is copied too: 5 pixels of 4 bits are 20 bits, giving 3 bytes.
    if (sourceBits == targetBits && Row.Mask == 0xFF) {
        std::memcpy(Row.Target, Row.Source[0], (static_cast<size_t>(Row.Count) * sourceBits + 7) / 8);
        return;
    }
    const Byte* source = Row.Source[0];
    Byte* target = Row.Target;
    const unsigned sourceMax = (1u << sourceBits) - 1, targetMax = (1u << targetBits) - 1;
    ForMaskedPixels(Row.Count, Row.Mask, [&](Cardinal column, Cardinal taken) {
        size_t sourceBit = static_cast<size_t>(taken) * sourceBits;
        // Finds the sample by its bit position, the first pixel lying in the highest bits. For
        // 2-bit samples, source pixel 5 starts at bit 10: byte 1, shifted right by 8 - 2 - 2 = 4,
        // then masked with 3.
        unsigned sample = (source[sourceBit >> 3] >> (8 - sourceBits - (sourceBit & 7))) & sourceMax;
        // Stretches the range so that the largest source value becomes the largest target value: 1
        // of 2 bits becomes 1 * 15 / 3 = 5 of 4 bits. For indexes this moves the colour, and
        // CreateColorPalette spreads its entries to match. The product is at most 255 * 255, which
        // fits a Word.
        unsigned value = static_cast<Word>(sample * targetMax) / sourceMax;
        size_t targetBit = static_cast<size_t>(column) * targetBits;
        int shift = 8 - targetBits - static_cast<int>(targetBit & 7);
        Byte& byte = target[targetBit >> 3];
        // Clears just this pixel's bits before setting them, so neighbours in the same byte
        // survive. Interlace passes rely on this, as pixels of different passes share bytes.
        byte = static_cast<Byte>((byte & ~(targetMax << shift)) | (value << shift));
    });
}

void TColorManager::RowIndexed16To16(const TRowArgs& Row)
{
    bool swap = SourceOptions.Contains(coNeedByteSwap);
    // A plain copy is possible only without both a swap and a mask; either one sends the row
    // through the pixel loop.
    if (!swap && Row.Mask == 0xFF) {
        std::memcpy(Row.Target, Row.Source[0], static_cast<size_t>(Row.Count) * 2);
        return;
    }
    ForMaskedPixels(Row.Count, Row.Mask, [&](Cardinal column, Cardinal taken) {
        Word v = Read16(Row.Source[0] + 2 * static_cast<size_t>(taken));
        Write16(Row.Target + 2 * static_cast<size_t>(column), swap ? Swap16(v) : v);
    });
}

void TColorManager::RowIndexed16ToPacked(const TRowArgs& Row)
{
    int targetBits = FTargetBPS;
    if (targetBits > 8)
        return;
    bool swap = SourceOptions.Contains(coNeedByteSwap);
    const unsigned targetMax = (1u << targetBits) - 1;
    ForMaskedPixels(Row.Count, Row.Mask, [&](Cardinal column, Cardinal taken) {
        Word v = Read16(Row.Source[0] + 2 * static_cast<size_t>(taken));
        // Scales 0..65535 down to the target range, rounding down: for a 4-bit target 65535 gives
        // 15 and 32768 gives 7.
        unsigned value = (swap ? Swap16(v) : v) * targetMax / 65535u;
        size_t targetBit = static_cast<size_t>(column) * targetBits;
        int shift = 8 - targetBits - static_cast<int>(targetBit & 7);
        Byte& byte = Row.Target[targetBit >> 3];
        byte = static_cast<Byte>((byte & ~(targetMax << shift)) | (value << shift));
    });
}

void TColorManager::RowIndexedPackedTo16(const TRowArgs& Row)
{
    int sourceBits = FSourceBPS;
    if (sourceBits > 8)
        return;
    bool swap = SourceOptions.Contains(coNeedByteSwap);
    const unsigned sourceMax = (1u << sourceBits) - 1;
    ForMaskedPixels(Row.Count, Row.Mask, [&](Cardinal column, Cardinal taken) {
        size_t sourceBit = static_cast<size_t>(taken) * sourceBits;
        unsigned sample = (Row.Source[0][sourceBit >> 3] >> (8 - sourceBits - (sourceBit & 7))) & sourceMax;
        // The largest sample reaches 65535 whatever the source depth: a 4-bit 5 becomes 5 * 65535
        // / 15 = 21845.
        auto value = static_cast<Word>(sample * 65535u / sourceMax);
        Write16(Row.Target + 2 * static_cast<size_t>(column), swap ? Swap16(value) : value);
    });
}

// Grey without gamma: grey images get theirs through the palette.
void TColorManager::RowGray(const TRowArgs& Row)
{
    int sourceBits = FSourceBPS, targetBits = FTargetBPS;
    if ((sourceBits != 8 && sourceBits != 16) || (targetBits != 8 && targetBits != 16))
        return;
    bool swap = SourceOptions.Contains(coNeedByteSwap);
    // Grey with alpha is stepped over two samples at a time, so the alpha is dropped; the target
    // receives one grey sample per pixel.
    size_t step = SourceOptions.Contains(coAlpha) ? 2 : 1;
    const Byte* source = Row.Source[0];
    Byte* target = Row.Target;
    ForMaskedPixels(Row.Count, Row.Mask, [&](Cardinal column, Cardinal taken) {
        size_t s = static_cast<size_t>(taken) * step;
        if (sourceBits == 8 && targetBits == 8) {
            target[column] = source[s];
        } else if (sourceBits == 8) {
            // Amounts to multiplying by 257, so both bytes of the result are equal (0x80 gives
            // 0x8080) and the byte order makes no difference.
            Write16(target + 2 * static_cast<size_t>(column), static_cast<Word>(source[s] * 65535u / 255u));
        } else {
            Word v = Read16(source + 2 * s);
            if (swap)
                v = Swap16(v);
            // Divides by 257, rounding down: 65535 gives 255 and 32768 gives 127. The swap must
            // come before this, or the low byte would decide the result.
            if (targetBits == 8)
                target[column] = static_cast<Byte>(v * 255u / 65535u);
            else
                Write16(target + 2 * static_cast<size_t>(column), v);
        }
    });
}

// RGB and BGR sources, interleaved or planar, into RGB or BGR targets.
void TColorManager::RowChannels(const TRowArgs& Row)
{
    int sourceBits = FSourceBPS, targetBits = FTargetBPS;
    if ((sourceBits != 8 && sourceBits != 16) || (targetBits != 8 && targetBits != 16))
        return;
    bool planar = Row.SourceCount > 1;
    bool sourceAlpha = SourceOptions.Contains(coAlpha), targetAlpha = TargetOptions.Contains(coAlpha);
    // Alpha is copied only if both sides have it and, for planes, a fourth plane was passed. In
    // every other case the alpha of a four-sample target is left untouched, so the caller decides
    // what it holds.
    bool copyAlpha = sourceAlpha && targetAlpha && (!planar || Row.SourceCount > 3);
    size_t sourceStep = planar ? 1 : sourceAlpha ? 4 : 3;
    size_t targetStep = targetAlpha ? 4 : 3;
    bool swap = SourceOptions.Contains(coNeedByteSwap);
    bool gamma = TargetOptions.Contains(coApplyGamma);
    // One table per row for the 8-bit colour components.
    Byte colourTable[256];
    // Without gamma the table maps each value to itself, which lets the loops below look up every
    // colour without testing the option per sample. Alpha bypasses it, being coverage and not
    // colour.
    for (int i = 0; i < 256; ++i)
        colourTable[i] = gamma ? FGammaTable[i] : static_cast<Byte>(i);

    // Gives the source component for each target position. With a swap it reads 2, 1, 0, so target
    // byte 0 (blue in BGR) comes from source component 2 (blue in RGB).
    const int order[3] = {FSwapRedBlue ? 2 : 0, 1, FSwapRedBlue ? 0 : 2};
    const size_t sourceSize = sourceBits / 8, targetSize = targetBits / 8;
    // Pixel counts source pixels, not target columns, so masked rows must pass the taken count
    // here.
    auto sampleAt = [&](int component, size_t pixel) -> const Byte* {
        if (planar)
            return Row.Source[component] + pixel * sourceSize;
        return Row.Source[0] + (pixel * sourceStep + component) * sourceSize;
    };
    // 8 to 8 without gaps is the common case of the PNG reader.
    if (sourceBits == 8 && targetBits == 8 && !planar && Row.Mask == 0xFF) {
        const Byte* s = Row.Source[0];
        Byte* t = Row.Target;
        for (Cardinal i = 0; i < Row.Count; ++i, s += sourceStep, t += targetStep) {
            t[0] = colourTable[s[order[0]]];
            t[1] = colourTable[s[1]];
            t[2] = colourTable[s[order[2]]];
            if (copyAlpha)
                t[3] = s[3];
        }
        return;
    }
    // 16 to 8 without gaps: a picture of 16-bit samples near the limit has
    // some 64 million of them.
    if (sourceBits == 16 && targetBits == 8 && !planar && Row.Mask == 0xFF) {
        // Narrows as RowGray does, with the swap first. Gamma is looked up after narrowing, as the
        // table has 256 entries.
        const auto narrow = [swap](const Byte* p) {
            Word v = Read16(p);
            if (swap)
                v = Swap16(v);
            return static_cast<Byte>(v * 255u / 65535u);
        };
        const Byte* s = Row.Source[0];
        Byte* t = Row.Target;
        for (Cardinal i = 0; i < Row.Count; ++i, s += 2 * sourceStep, t += targetStep) {
            t[0] = colourTable[narrow(s + 2 * order[0])];
            t[1] = colourTable[narrow(s + 2)];
            t[2] = colourTable[narrow(s + 2 * order[2])];
            if (copyAlpha)
                t[3] = narrow(s + 6);
        }
        return;
    }
    auto convert = [&](const Byte* s, Byte* t, bool isAlpha) {
        if (sourceBits == 8 && targetBits == 8) {
            *t = isAlpha ? *s : colourTable[*s];
        } else if (sourceBits == 16 && targetBits == 8) {
            Word v = Read16(s);
            if (swap)
                v = Swap16(v);
            auto b = static_cast<Byte>(v * 255u / 65535u);
            *t = isAlpha ? b : colourTable[b];
        } else if (sourceBits == 8) {
            Byte b = isAlpha ? *s : colourTable[*s];
            auto v = static_cast<Word>(b * 65535u / 255u);
            Write16(t, swap ? Swap16(v) : v);
        } else {
            // The gamma table is indexed by 8-bit values, so samples going from 16 to 16 bits keep
            // their value even when coApplyGamma is set.
            Word v = Read16(s);
            Write16(t, swap ? Swap16(v) : v);
        }
    };
    ForMaskedPixels(Row.Count, Row.Mask, [&](Cardinal column, Cardinal taken) {
        Byte* t = Row.Target + column * targetStep * targetSize;
        for (int c = 0; c < 3; ++c)
            convert(sampleAt(order[c], taken), t + c * targetSize, false);
        if (copyAlpha)
            convert(sampleAt(3, taken), t + 3 * targetSize, true);
    });
}

void TColorManager::RowCMYK(const TRowArgs& Row)
{
    int sourceBits = FSourceBPS, targetBits = FTargetBPS;
    if ((sourceBits != 8 && sourceBits != 16) || (targetBits != 8 && targetBits != 16))
        return;
    // Fewer than four pointers means interleaved data in the first one, four samples to a pixel.
    bool planar = Row.SourceCount >= 4;
    bool swap = SourceOptions.Contains(coNeedByteSwap);
    size_t targetStep = TargetOptions.Contains(coAlpha) ? 4 : 3;
    size_t sourceSize = sourceBits / 8, targetSize = targetBits / 8;
    bool rgbTarget = IsRGBFamily(FTargetScheme);
    auto sample = [&](int component, size_t pixel) -> unsigned {
        const Byte* p = planar ? Row.Source[component] + pixel * sourceSize
                               : Row.Source[0] + (pixel * 4 + component) * sourceSize;
        if (sourceSize == 1)
            return *p;
        Word v = Read16(p);
        return swap ? Swap16(v) : v;
    };
    ForMaskedPixels(Row.Count, Row.Mask, [&](Cardinal column, Cardinal taken) {
        unsigned k = sample(3, taken);
        Byte* t = Row.Target + column * targetStep * targetSize;
        // Blue from yellow, green from magenta, red from cyan.
        for (int c = 0; c < 3; ++c) {
            unsigned ink = sample(2 - c, taken);
            // The loop runs blue, green, red; the slot turns that into the target's own order, so
            // an RGB target has red in slot 0. An alpha sample in the target is not written.
            int slot = rgbTarget ? 2 - c : c;
            if (sourceBits == 16 && targetBits == 16) {
                // Relies on wrapping to 16 bits, where -1 stands for 65535, so this is 65535 -
                // (ink + k - ink * k / 65535). No ink and no black give 65535, full brightness.
                // The product of two 16-bit values just fits 32 bits.
                auto v = static_cast<Word>(ink * k / 65535u - ink - k - 1);
                Write16(t + slot * 2, v);
                continue;
            }
            // Equals (255 - ink) * (255 - k) / 255 apart from rounding. With ink 100 and k 50: 19
            // - 100 - 50 + 255 = 124. The casts to int come before the subtraction because
            // intermediate results can be negative.
            int value = sourceBits == 8
                            ? static_cast<int>(ink * k / 255u) - static_cast<int>(ink) - static_cast<int>(k) + 255
                            : 255 - static_cast<int>((ink + k - ink * static_cast<unsigned long long>(k) / 65535u) *
                                                     255u / 65535u);
            Byte b = ClampByte(value);
            if (targetBits == 8)
                t[slot] = b;
            else
                Write16(t + slot * 2, static_cast<Word>(b * 65535u / 255u));
        }
    });
}

void TColorManager::RowCIELab(const TRowArgs& Row)
{
    int sourceBits = FSourceBPS, targetBits = FTargetBPS;
    if ((sourceBits != 8 && sourceBits != 16) || (targetBits != 8 && targetBits != 16))
        return;
    bool planar = Row.SourceCount >= 3;
    bool swap = SourceOptions.Contains(coNeedByteSwap);
    bool byteRange = SourceOptions.Contains(coLabByteRange), chromaOffset = SourceOptions.Contains(coLabChromaOffset);
    size_t targetStep = TargetOptions.Contains(coAlpha) ? 4 : 3;
    size_t sourceSize = sourceBits / 8, targetSize = targetBits / 8;
    bool rgbTarget = IsRGBFamily(FTargetScheme);
    auto raw = [&](int component, size_t pixel) -> unsigned {
        const Byte* p = planar ? Row.Source[component] + pixel * sourceSize
                               : Row.Source[0] + (pixel * 3 + component) * sourceSize;
        if (sourceSize == 1)
            return *p;
        Word v = Read16(p);
        return swap ? Swap16(v) : v;
    };
    ForMaskedPixels(Row.Count, Row.Mask, [&](Cardinal column, Cardinal taken) {
        // Dividing by 257 brings a 16-bit lightness to 0..255, the scale of the 8-bit one. With
        // coLabByteRange both are then reduced to 0..100, which the formulas below expect.
        double L = sourceSize == 1 ? raw(0, taken) : raw(0, taken) / 257.0;
        if (byteRange)
            L /= 2.55;
        auto chroma = [&](int component) {
            unsigned v = raw(component, taken) & 0xFF;
            // Two storage forms of a signed value: with the offset, 128 means zero and 200 means
            // 72; without it the byte is two's complement and 200 means -56.
            return chromaOffset ? static_cast<double>(static_cast<int>(v) - 128)
                                : static_cast<double>(static_cast<signed char>(v));
        };
        double a = chroma(1), b = chroma(2), X, Y, Z;
        // Dark colours use the straight part of the CIE curve, the others the cube. The two meet
        // at the threshold: for L = 8 both 8 / 903.3 and (24 / 116) cubed give about 0.00886, so
        // there is no visible step.
        if (L < 7.9996) {
            Y = L / 903.3;
            X = Y + a / 3893.5;
            Z = Y - b / 1557.4;
        } else {
            double f = (L + 16) / 116;
            X = std::pow(f + a / 500, 3);
            Y = f * f * f;
            Z = std::pow(f - b / 200, 3);
        }
        // Each row of factors sums to about 1, so a neutral colour stays neutral: L = 100 with a =
        // b = 0 gives X = Y = Z = 1 and 255 for all three. Colours outside the range are clamped
        // afterwards.
        double blue = 0.099 * X - 0.198 * Y + 1.099 * Z;
        double green = -0.952 * X + 1.893 * Y + 0.059 * Z;
        double red = 2.998 * X - 1.458 * Y - 0.541 * Z;
        const double bgr[3] = {blue, green, red};
        Byte* t = Row.Target + column * targetStep * targetSize;
        for (int c = 0; c < 3; ++c) {
            Byte v = ClampByte(RoundEven(bgr[c] * 255));
            int slot = rgbTarget ? 2 - c : c;
            if (targetBits == 8)
                t[slot] = v;
            else
                Write16(t + slot * 2, static_cast<Word>(v * 65535u / 255u));
        }
    });
}

void TColorManager::BuildYCbCrTables()
{
    FCrToRedTable.assign(256, 0);
    FCbToBlueTable.assign(256, 0);
    FCrToGreenTable.assign(256, 0);
    FCbToGreenTable.assign(256, 0);
    const double red = FYCbCrCoefficients[0], green = FYCbCrCoefficients[1], blue = FYCbCrCoefficients[2];
    bool photo = FSourceScheme == csPhotoYCC;
    for (int i = 0; i < 256; ++i) {
        // The index at which chroma is zero: 128 for both in plain YCbCr, 137 and 156 for
        // PhotoYCC. At that index the tables hold 0, so only the luminance remains.
        int crDelta = i - (photo ? 137 : 128), cbDelta = i - (photo ? 156 : 128);
        // With red weight 0.299 the factor is 1.402, so index 255 adds 127 * 1.402, rounded to
        // 178.
        FCrToRedTable[i] = RoundEven((2 - 2 * red) * crDelta);
        FCbToBlueTable[i] = RoundEven((2 - 2 * blue) * cbDelta);
        // Stored negated, so that RowYCbCr adds both green parts to the luminance like the others.
        FCrToGreenTable[i] = -RoundEven(red * (2 - 2 * red) / green * crDelta);
        FCbToGreenTable[i] = -RoundEven(blue * (2 - 2 * blue) / green * cbDelta);
    }
}

void TColorManager::RowYCbCr(const TRowArgs& Row)
{
    int sourceBits = FSourceBPS, targetBits = FTargetBPS;
    if ((sourceBits != 8 && sourceBits != 16) || (targetBits != 8 && targetBits != 16))
        return;
    bool planar = Row.SourceCount >= 3;
    bool swap = SourceOptions.Contains(coNeedByteSwap);
    size_t targetStep = TargetOptions.Contains(coAlpha) ? 4 : 3;
    size_t sourceSize = sourceBits / 8, targetSize = targetBits / 8;
    bool rgbTarget = IsRGBFamily(FTargetScheme);
    auto raw = [&](int component, size_t pixel) -> unsigned {
        const Byte* p = planar ? Row.Source[component] + pixel * sourceSize
                               : Row.Source[0] + (pixel * 3 + component) * sourceSize;
        if (sourceSize == 1)
            return *p;
        Word v = Read16(p);
        return swap ? Swap16(v) : v;
    };
    ForMaskedPixels(Row.Count, Row.Mask, [&](Cardinal column, Cardinal taken) {
        Byte* t = Row.Target + column * targetStep * targetSize;
        int blue, green, red;
        if (sourceBits == 16 && targetBits == 16) {
            double y = 1.3584 * raw(0, taken);
            double cb = static_cast<double>(raw(1, taken)) - 40092, cr = static_cast<double>(raw(2, taken)) - 35209;
            blue = RoundEven(y + 2.2179 * cb);
            green = RoundEven(y - 0.9271435 * cr - 0.4302726 * cb);
            red = RoundEven(y + 1.8215 * cr);
        } else {
            // The tables have 256 entries, so 16-bit samples are brought to 8 bits before they are
            // used as indexes.
            auto byteOf = [&](int c) { return sourceBits == 8 ? raw(c, taken) : raw(c, taken) * 255u / 65535u; };
            int y = static_cast<int>(byteOf(0));
            unsigned cb = byteOf(1), cr = byteOf(2);
            // The sums can leave 0..255, for instance 200 + 178 for red, and a cast without the
            // clamp would wrap bright areas to dark ones.
            blue = ClampByte(y + FCbToBlueTable[cb]);
            green = ClampByte(y + FCbToGreenTable[cb] + FCrToGreenTable[cr]);
            red = ClampByte(y + FCrToRedTable[cr]);
        }
        const int bgr[3] = {blue, green, red};
        for (int c = 0; c < 3; ++c) {
            int slot = rgbTarget ? 2 - c : c;
            if (targetBits == 8)
                t[slot] = static_cast<Byte>(bgr[c]);
            else if (sourceBits == 16)
                Write16(t + slot * 2, static_cast<Word>(bgr[c]));
            else
                Write16(t + slot * 2, static_cast<Word>(bgr[c] * 65535 / 255));
        }
    });
}

// ---------------------------------------------------------------------------
void TColorManager::SetGamma(float MainGamma, float DisplayGamma)
{
    FMainGamma = MainGamma > 0 ? MainGamma : 1.0f;
    FDisplayGamma = DisplayGamma > 0 ? DisplayGamma : 2.2f;
    // Both gammas are replaced by positive defaults above, so the product cannot be zero. With 1.0
    // and 2.2 the exponent is about 0.45, which lightens the middle tones.
    double exponent = 1.0 / (static_cast<double>(FMainGamma) * FDisplayGamma);
    // The depths are read at the moment of the call, and the depth setters do not rebuild the
    // table. A source depth of 4 fills entries 0 to 15 and leaves the rest as they were.
    int sourceHigh = FSourceBPS >= 8 ? 255 : (1 << FSourceBPS) - 1;
    int targetHigh = FTargetBPS >= 8 ? 255 : (1 << FTargetBPS) - 1;
    for (int i = 0; i <= sourceHigh; ++i)
        FGammaTable[i] = ClampByte(RoundEven(std::pow(static_cast<double>(i) / sourceHigh, exponent) * targetHigh));
}

HPALETTE TColorManager::CreateGrayscalePalette(bool MinimumIsWhite)
{
    // Capped at 8 bits, as a palette has at most 256 entries; a 16-bit target therefore gets the
    // full 256 greys.
    int levels = 1 << std::min(FTargetBPS * FTargetSPP, 8);
    // The step divides 255 evenly for 2, 4, 16 and 256 levels, so the last entry is pure white: 16
    // levels give a step of 17, and 15 * 17 = 255.
    int step = 255 / (levels - 1);
    bool gamma = TargetOptions.Contains(coApplyGamma);
    TPaletteBuffer palette;
    palette.Count = static_cast<WORD>(levels);
    for (int i = 0; i < levels; ++i) {
        Byte grey = gamma ? FGammaTable[step * i] : static_cast<Byte>(step * i);
        // For MinimumIsWhite the same greys are stored from the end, so index 0 is white; the
        // image samples need no inversion.
        palette.Entries[MinimumIsWhite ? levels - 1 - i : i] = PALETTEENTRY{grey, grey, grey, 0};
    }
    return MakePalette(palette);
}

HPALETTE TColorManager::CreateColorPalette(std::initializer_list<const void*> Data, int DataFormat, int ColorCount,
                                           bool BlueFirst)
{
    const Byte* planes[3] = {};
    int planeCount = 0;
    for (const void* p : Data)
        if (planeCount < 3)
            planes[planeCount++] = static_cast<const Byte*>(p);
    ColorCount = std::clamp(ColorCount, 0, 256);
    bool sixteen = DataFormat >= 4;
    // Planar formats take one pointer each for red, green and blue, in that order, and BlueFirst
    // has no effect on them.
    bool planarData = DataFormat == 2 || DataFormat == 3 || DataFormat == 6 || DataFormat == 7;
    // Unusable data is not an error: with no colours every lookup below falls back to black, and a
    // valid palette handle can still be made.
    if (DataFormat < 0 || DataFormat > 7 || !planes[0] || (planarData && planeCount < 3))
        ColorCount = 0;
    bool gamma = TargetOptions.Contains(coApplyGamma);
    bool swap = SourceOptions.Contains(coNeedByteSwap);
    auto component = [&](const Byte* p) -> Byte {
        Byte v;
        if (sixteen) {
            Word w = Read16(p);
            v = static_cast<Byte>((swap ? Swap16(w) : w) * 255u / 65535u);
        } else {
            v = *p;
        }
        return gamma ? FGammaTable[v] : v;
    };
    // Interleaved 8-bit data is red first unless BlueFirst; 16-bit the other way round.
    bool redFirst = sixteen ? BlueFirst : !BlueFirst;
    size_t size = sixteen ? 2 : 1;
    // Formats 1 and 5 have a fourth component per entry, which is stepped over and not read.
    size_t entryStep = (DataFormat == 1 || DataFormat == 5) ? 4 : 3;
    std::vector<PALETTEENTRY> colours(static_cast<size_t>(ColorCount));
    for (int i = 0; i < ColorCount; ++i) {
        Byte rgb[3];
        for (int c = 0; c < 3; ++c) {
            const Byte* p = planarData ? planes[c] + i * size : planes[0] + (i * entryStep + c) * size;
            rgb[c] = component(p);
        }
        if (!planarData && !redFirst)
            std::swap(rgb[0], rgb[2]);
        colours[static_cast<size_t>(i)] = PALETTEENTRY{rgb[0], rgb[1], rgb[2], 0};
    }

    TPaletteBuffer palette;
    auto colourAt = [&](long long index) {
        // An image may use indexes its colour list does not give: black.
        return index < ColorCount ? colours[static_cast<size_t>(index)] : PALETTEENTRY{0, 0, 0, 0};
    };
    if (FTargetBPS <= 8) {
        int levels = 1 << FTargetBPS;
        palette.Count = static_cast<WORD>(levels);
        if (FTargetBPS != FSourceBPS) {
            long long sourceMax = (1LL << FSourceBPS) - 1, targetMax = levels - 1;
            // Undoes the stretching that RowPackedToPacked applies to indexes. From 2 to 4 bits
            // index 1 is stored as 5, and entry 5 takes colour 5 * 3 / 15 = 1. Entries in between
            // are filled too but are not produced by the converter.
            for (int n = 0; n < levels; ++n)
                palette.Entries[n] = colourAt(n * sourceMax / targetMax);
        } else {
            for (int n = 0; n < levels; ++n)
                palette.Entries[n] = colourAt(n);
        }
    } else {
        // With a 16-bit target the palette has just the colours given, at least one, so that GDI
        // is not asked for an empty palette.
        palette.Count = static_cast<WORD>(std::max(ColorCount, 1));
        for (int n = 0; n < palette.Count; ++n)
            palette.Entries[n] = colourAt(n);
    }
    return MakePalette(palette);
}
