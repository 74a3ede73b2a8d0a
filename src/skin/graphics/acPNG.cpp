// The PNG reader: chunks, the image data through the LZ77 decoder, row
// filters and Adam7 passes into the bitmap's scanlines, and the picture
// registry entry.
//
// Every length read from the file is checked against the bytes the stream
// still holds before anything is allocated or skipped, in 64 bits, so that a
// forged length can neither reserve gigabytes nor step back onto its own header.
#include "acPNG.h"
#include "PixelLimit.h"
#include "PngImage.h"
#include "sConst.h"
#include "sGraphUtils.h"
#include "sGraphUtilsRows.h"
#include <algorithm>
#include <array>
#include <cstring>

namespace {

const wchar_t PngName[] = L"PNG";
const wchar_t InvalidImage[] = L"Cannot load image. Invalid or unexpected %s image format.";
const wchar_t UnsupportedFeature[] = L"Cannot load image. %s not supported for %s files.";
const wchar_t CompressionScheme[] = L"The compression scheme is";
const wchar_t CRCError[] = L"Cannot load image. CRC error found in %s file.";
const wchar_t InvalidPalette[] = L"Cannot load image. Palette in %s file is invalid.";
const wchar_t InvalidColorFormat[] = L"Invalid color format in %s file.";
const wchar_t CompressionError[] = L"Cannot load image. Compression error found in %s file.";
const wchar_t ExtraCompressedData[] = L"Cannot load image. Extra compressed data found in %s file.";
const wchar_t CompressedDataEndsEarly[] = L"Cannot load image. Compressed data in %s file ends too early.";
const wchar_t ImageDataSplit[] = L"Cannot load image. Image data in %s file is split by another chunk.";
const wchar_t NoImageData[] = L"Cannot load image. No image data found in %s file.";
const wchar_t UnknownCriticalChunk[] = L"Cannot load PNG image. Unexpected but critical chunk detected.";
const wchar_t LZ77Error[] = L"LZ77 decompression error.";
// The class library's own text for a stream that ends too early.
const wchar_t StreamReadError[] = L"Stream read error";

constexpr Byte Signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// The most bytes deflate can give for one: 258 for a 2-bit match.
constexpr Int64 MaxDeflateRatio = 1032;

[[noreturn]] void RaiseGraphic(const wchar_t* Fmt) { throw EInvalidGraphic(Format(Fmt, {PngName})); }

Cardinal BigEndian32(const Byte* p)
{
    return (Cardinal(p[0]) << 24) | (Cardinal(p[1]) << 16) | (Cardinal(p[2]) << 8) | p[3];
}
Word BigEndian16(const Byte* p) { return static_cast<Word>((p[0] << 8) | p[1]); }

bool SameChunkType(const char* Type, const char* Name)
{
    for (int i = 0; i < 4; ++i)
        if ((Type[i] & ~0x20) != (Name[i] & ~0x20))
            return false;
    return true;
}

// The reflected CRC-32 of PNG and zlib, its table built on first use from
// the polynomial's terms.
const std::array<Cardinal, 256>& CRCTable()
{
    static const std::array<Cardinal, 256> table = [] {
        constexpr int terms[] = {0, 1, 2, 4, 5, 7, 8, 10, 11, 12, 16, 22, 23, 26};
        Cardinal polynomial = 0;
        for (int term : terms)
            polynomial |= 1u << (31 - term);
        std::array<Cardinal, 256> t{};
        for (Cardinal n = 0; n < 256; ++n) {
            Cardinal c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? polynomial ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

Cardinal UpdateCRC(Cardinal crc, const Byte* p, size_t count)
{
    const auto& table = CRCTable();
    for (size_t i = 0; i < count; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

struct TPass {
    int FirstRow, RowStep, FirstColumn, ColumnStep;
    Byte Mask;
};
constexpr TPass Adam7[7] = {
    {0, 8, 0, 8, 0x80}, {0, 8, 4, 8, 0x08}, {4, 8, 0, 4, 0x88}, {0, 4, 2, 4, 0x22},
    {2, 4, 0, 2, 0xAA}, {0, 2, 1, 2, 0x55}, {1, 2, 0, 1, 0xFF},
};

Byte PaethPredictor(int a, int b, int c)
{
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return static_cast<Byte>(a);
    return static_cast<Byte>(pb <= pc ? b : c);
}

// The value of pixel X of a 1-, 4- or 8-bit row.
unsigned PackedValue(const Byte* row, int x, int bits)
{
    if (bits == 8)
        return row[x];
    size_t bit = static_cast<size_t>(x) * bits;
    return (row[bit >> 3] >> (8 - bits - (bit & 7))) & ((1u << bits) - 1);
}

int BitsOf(TPixelFormat format) { return format == pf1bit ? 1 : format == pf4bit ? 4 : format == pf8bit ? 8 : 0; }

// The most pixels the class library makes a bitmap of, and its word when asked for more.
constexpr Int64 MaxBitmapPixels = Int64(1) << 28;
const wchar_t OutOfResources[] = L"Out of system resources";

// Bmp, of its pixel format, made Width x Height without painting it: the
// rows read fill it, so that its pages are touched only as far as the file's
// data reaches (a bitmap's own resize paints every pixel first).
void SetUnfilledSize(TBitmap* Bmp, int Width, int Height)
{
    const TPixelFormat format = Bmp->GetPixelFormat();
    const int bits = BitsOf(format) > 0 ? BitsOf(format) : format == pf24bit ? 24 : 32;
    struct {
        BITMAPINFOHEADER Header;
        RGBQUAD Colors[256];
    } info{};
    info.Header = {sizeof(BITMAPINFOHEADER), Width, Height, 1, static_cast<WORD>(bits), BI_RGB};
    if (bits <= 8)
        info.Header.biClrUsed = 1u << bits;
    void* pixels = nullptr;
    TBitmapHandle bitmap(
        CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &pixels, nullptr, 0));
    if (!bitmap)
        throw EOutOfResources(OutOfResources);
    Bmp->SetHandle(bitmap.Release());
}

} // namespace

// ---------------------------------------------------------------------------
TLZ77Decoder::TLZ77Decoder(int FlushMode, bool AutoReset) : FFlushMode(FlushMode), FAutoReset(AutoReset) {}

TLZ77Decoder::~TLZ77Decoder()
{
    if (FInitialized)
        inflateEnd(&FStream);
}

void TLZ77Decoder::DecodeInit()
{
    if (InflateInit(FStream) < 0)
        throw EGraphicCompression(LZ77Error);
    FInitialized = true;
}

void TLZ77Decoder::Decode(const Byte*& Source, Byte*& Dest, Cardinal PackedSize, Cardinal UnpackedSize)
{
    FStream.next_in = const_cast<Bytef*>(Source);
    FStream.avail_in = PackedSize;
    if (FAutoReset)
        FZLibResult = inflateReset(&FStream);
    if (FZLibResult != Z_OK)
        return;
    FStream.next_out = Dest;
    FStream.avail_out = UnpackedSize;
    FZLibResult = inflate(&FStream, FFlushMode);
    Source = FStream.next_in;
    Dest = FStream.next_out;
}

void TLZ77Decoder::DecodeEnd()
{
    if (!FInitialized)
        return;
    FInitialized = false;
    if (inflateEnd(&FStream) < 0)
        throw EGraphicCompression(LZ77Error);
}

// ---------------------------------------------------------------------------
TPNGGraphic::TPNGGraphic() : FColorManager(New<TColorManager>()) {}

TPNGGraphic::~TPNGGraphic() = default;

void TPNGGraphic::Assign(TPersistent* Source)
{
    if (auto* png = dynamic_cast<TPNGGraphic*>(Source))
        FImageProperties = png->FImageProperties;
    TBitmap::Assign(Source);
}

bool TPNGGraphic::CanLoad(const String& FileName)
{
    TOwned<TFileStream> stream(New<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite));
    return CanLoad(stream.get());
}

bool TPNGGraphic::CanLoad(TStream* Stream)
{
    Int64 position = Stream->GetPosition();
    bool result = false;
    if (Stream->GetSize() - position > 8) {
        Byte head[8];
        result = Stream->Read(head, 8) == 8 && std::memcmp(head, Signature, 8) == 0;
        Stream->SetPosition(position);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Chunk access.
Int64 TPNGGraphic::BytesLeft() { return std::max<Int64>(FStreamSize - FStream->GetPosition(), 0); }

void TPNGGraphic::ReadChunkHeader()
{
    Byte raw[8];
    FStream->ReadBuffer(raw, 8);
    FHeader.Length = BigEndian32(raw);
    std::memcpy(FHeader.ChunkType, raw + 4, 4);
    FCurrentCRC = UpdateCRC(0xFFFFFFFF, raw + 4, 4);
}

void TPNGGraphic::ReadChunkData()
{
    // A chunk reaching past the end of the stream ends inside it.
    if (Int64(FHeader.Length) + 4 > BytesLeft())
        throw EReadError(StreamReadError);
    // The buffer may move: the inflater's place in it is no longer valid.
    FCurrentSource = nullptr;
    FIDATSize = 0;
    FRawBuffer.resize(FHeader.Length);
    if (FHeader.Length > 0)
        FStream->ReadBuffer(FRawBuffer.data(), FHeader.Length);
    Byte crc[4];
    FStream->ReadBuffer(crc, 4);
    FCurrentCRC = UpdateCRC(FCurrentCRC, FRawBuffer.data(), FRawBuffer.size()) ^ 0xFFFFFFFF;
    if (FCurrentCRC != BigEndian32(crc))
        RaiseGraphic(CRCError);
}

void TPNGGraphic::SkipChunk()
{
    FStream->Seek(std::min<Int64>(Int64(FHeader.Length) + 4, BytesLeft()), soCurrent);
}

bool TPNGGraphic::IsChunk(const char* Name) const { return SameChunkType(FHeader.ChunkType, Name); }

// ---------------------------------------------------------------------------
bool TPNGGraphic::ReadImageProperties(TStream* Stream, Cardinal)
{
    FImageProperties = TImageProperties();
    FStream = Stream;
    FStreamSize = Stream->GetSize();
    Byte head[8];
    if (Stream->Read(head, 8) != 8 || std::memcmp(head, Signature, 8) != 0)
        return false;
    ReadChunkHeader();
    if (!IsChunk("IHDR"))
        return false;
    FImageProperties.Options = {ioBigEndian};
    ReadChunkData();
    if (FRawBuffer.size() < 13)
        return false;
    Cardinal width = BigEndian32(FRawBuffer.data()), height = BigEndian32(FRawBuffer.data() + 4);
    // Sizes past 2^31 - 1 are not PNG sizes, and the bitmap's are signed.
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return false;
    const Byte* header = FRawBuffer.data();
    FImageProperties.Width = width;
    FImageProperties.Compression = header[10] == 0 ? ctLZ77 : ctUnknown;
    FImageProperties.BitsPerSample = header[8];
    FImageProperties.SamplesPerPixel = 1;
    switch (header[9]) {
    case 0: FImageProperties.ColorScheme = csG; break;
    case 2:
        FImageProperties.ColorScheme = csRGB;
        FImageProperties.SamplesPerPixel = 3;
        break;
    case 3: FImageProperties.ColorScheme = csIndexed; break;
    case 4: FImageProperties.ColorScheme = csGA; break;
    case 6:
        FImageProperties.ColorScheme = csRGBA;
        FImageProperties.SamplesPerPixel = 4;
        break;
    default: FImageProperties.ColorScheme = csUnknown; break;
    }
    for (;;) {
        ReadChunkHeader();
        if (IsChunk("gAMA")) {
            ReadChunkData();
            break;
        }
        SkipChunk();
        if (IsChunk("IEND"))
            break;
    }
    return true;
}

void TPNGGraphic::LoadProgress(TProgressStage Stage, const String& Msg)
{
    Progress(this, Stage, 0, false, FProgressRect, Msg);
}

// Ends the decoder, lets the chunk buffer go and tells that loading ended,
// on every path out of loading.
class TPNGGraphic::TLoadGuard {
public:
    explicit TLoadGuard(TPNGGraphic* Owner) : owner_(Owner) {}
    ~TLoadGuard()
    {
        if (!done_)
            Finish(false);
    }
    void Finish(bool Checked)
    {
        done_ = true;
        TOwned<TLZ77Decoder> decoder = std::move(owner_->FDecoder);
        std::vector<Byte>().swap(owner_->FRawBuffer);
        owner_->FCurrentSource = nullptr;
        if (Checked) {
            owner_->LoadProgress(psEnding, String());
            if (decoder)
                decoder->DecodeEnd();
            return;
        }
        // Already leaving with an error: a failing handler must not end the process.
        try {
            owner_->LoadProgress(psEnding, String());
        } catch (...) {
        }
    }

private:
    TPNGGraphic* owner_;
    bool done_ = false;
};

void TPNGGraphic::LoadFromStream(TStream* Stream)
{
    // Read by a graphic of its own and taken over whole: a failed load leaves
    // this one's image, palette and properties as they were.
    TOwned<TPNGGraphic> loaded(New<TPNGGraphic>());
    loaded->FRGBAs32Bits = FRGBAs32Bits;
    loaded->OnProgress = [this](TObject*, TProgressStage Stage, Byte Percent, bool Redraw, const TRect& R,
                                const String& Msg) { Progress(this, Stage, Percent, Redraw, R, Msg); };
    loaded->ReadImage(Stream);

    FImageProperties = loaded->FImageProperties;
    FColorManager.swap(loaded->FColorManager);
    FProgressRect = loaded->FProgressRect;
    FBasePosition = loaded->FBasePosition;
    FSourceBPP = loaded->FSourceBPP;
    FPalette.Reset(loaded->FPalette.Release());
    FTransparency.swap(loaded->FTransparency);
    FFileColors.swap(loaded->FFileColors);
    FTransparentColor = loaded->FTransparentColor;
    FBackgroundColor = loaded->FBackgroundColor;
    FColorType = loaded->FColorType;
    FBitDepth = loaded->FBitDepth;
    FImageDataRead = loaded->FImageDataRead;
    SetHandle(loaded->ReleaseHandle());
    SetTransparentColor(FTransparentColor != clNone ? FTransparentColor : clDefault);
    SetTransparent(FTransparentColor != clNone);
}

void TPNGGraphic::ReadImage(TStream* Stream)
{
    FBasePosition = Stream->GetPosition();
    if (!ReadImageProperties(Stream, 0))
        RaiseGraphic(InvalidImage);
    Stream->SetPosition(FBasePosition + 8);
    FProgressRect = TRect(0, 0, static_cast<int>(FImageProperties.Width), 1);
    LoadProgress(psStarting, L"Preparing...");

    FPalette.Reset();
    FTransparency.clear();
    FFileColors.clear();
    FBackgroundColor = 0xFFFFFF;
    FTransparentColor = clNone;
    FImageDataRead = false;
    // A fresh manager: an earlier file's depths would shape this file's
    // gamma table, which is built before the depths are known.
    FColorManager.reset(New<TColorManager>());
    FColorManager->SourceOptions = {coNeedByteSwap};
    SetTransparent(false);
    SetTransparentColor(clDefault);

    ReadChunkHeader();
    TLoadGuard guard(this);
    ReadChunkData();
    Byte imageHeader[13];
    std::memcpy(imageHeader, FRawBuffer.data(), 13);
    CheckPixelLimit(FImageProperties.Width, BigEndian32(imageHeader + 4));
    FBitDepth = imageHeader[8];
    FColorType = imageHeader[9];
    if (FImageProperties.Compression != ctLZ77)
        throw EInvalidGraphic(Format(UnsupportedFeature, {CompressionScheme, PngName}));
    FDecoder.reset(New<TLZ77Decoder>(Z_PARTIAL_FLUSH, false));
    FDecoder->DecodeInit();

    for (;;) {
        ReadChunkHeader();
        if (IsChunk("IDAT")) {
            // The image data is one run of chunks; a second run is data past
            // the stream's end.
            if (FImageDataRead)
                RaiseGraphic(ExtraCompressedData);
            LoadProgress(psEnding, String());
            LoadIDAT(imageHeader);
            FImageDataRead = true;
        } else if (IsChunk("PLTE")) {
            if (FHeader.Length % 3 != 0)
                RaiseGraphic(InvalidPalette);
            ReadChunkData();
            FFileColors.clear();
            for (size_t i = 0; i + 2 < FRawBuffer.size(); i += 3)
                FFileColors.push_back(RGBQUAD{FRawBuffer[i + 2], FRawBuffer[i + 1], FRawBuffer[i], 0});
            if (FColorType == 3) {
                FSourceBPP = SetupColorDepth(FColorType, FBitDepth);
                // A second palette chunk replaces the first; the owner frees it.
                FPalette.Reset(FColorManager->CreateColorPalette({FRawBuffer.data()}, 0,
                                                                 static_cast<int>(FRawBuffer.size() / 3), false));
            }
            continue;
        } else if (IsChunk("gAMA")) {
            ReadChunkData();
            // A short gamma chunk says nothing and is passed over.
            if (FRawBuffer.size() >= 4) {
                float fileGamma = static_cast<float>(BigEndian32(FRawBuffer.data()) / 100000.0);
                FColorManager->SetGamma(fileGamma, 2.2f);
                FColorManager->TargetOptions.Include(coApplyGamma);
                FImageProperties.Options.Include(ioUseGamma);
            }
            continue;
        } else if (IsChunk("bKGD")) {
            ReadBackground(FColorType, FBitDepth);
            continue;
        } else if (IsChunk("tRNS")) {
            ReadTransparency(FColorType, FBitDepth);
            continue;
        }
        SkipChunk();
        if (IsChunk("IEND")) {
            if (!FImageDataRead)
                RaiseGraphic(NoImageData);
            break;
        }
        if (!(FHeader.ChunkType[0] & 0x20))
            throw EInvalidGraphic(UnknownCriticalChunk);
    }
    guard.Finish(true);
}

// ---------------------------------------------------------------------------
int TPNGGraphic::SetupColorDepth(int ColorType, int BitDepth)
{
    auto depthIn = [&](std::initializer_list<int> depths) {
        return std::find(depths.begin(), depths.end(), BitDepth) != depths.end();
    };
    bool valid = (ColorType == 0 && depthIn({1, 2, 4, 8, 16})) || (ColorType == 2 && depthIn({8, 16})) ||
                 (ColorType == 3 && depthIn({1, 2, 4, 8})) || (ColorType == 4 && depthIn({8, 16})) ||
                 (ColorType == 6 && depthIn({8, 16}));
    if (!valid)
        RaiseGraphic(InvalidColorFormat);
    TColorManager& cm = *FColorManager;
    auto depth = static_cast<Byte>(BitDepth);
    switch (ColorType) {
    case 0:
        cm.SetSourceColorScheme(csG);
        cm.SetTargetColorScheme(csG);
        cm.SetSourceSamplesPerPixel(1);
        cm.SetTargetSamplesPerPixel(1);
        cm.SetSourceBitsPerSample(depth);
        cm.SetTargetBitsPerSample(depth == 2 ? 4 : depth == 16 ? 8 : depth);
        SetPixelFormat(cm.GetTargetPixelFormat());
        FPalette.Reset(cm.CreateGrayscalePalette(false));
        return (BitDepth + 7) / 8;
    case 2:
        cm.SetSourceColorScheme(csRGB);
        cm.SetTargetColorScheme(FRGBAs32Bits ? csBGRA : csBGR);
        cm.SetSourceSamplesPerPixel(3);
        cm.SetTargetSamplesPerPixel(FRGBAs32Bits ? 4 : 3);
        cm.SetSourceBitsPerSample(depth);
        cm.SetTargetBitsPerSample(8);
        SetPixelFormat(FRGBAs32Bits ? pf32bit : pf24bit);
        return BitDepth * 3 / 8;
    case 3:
        cm.SetSourceColorScheme(csIndexed);
        cm.SetTargetColorScheme(csIndexed);
        cm.SetSourceSamplesPerPixel(1);
        cm.SetTargetSamplesPerPixel(1);
        cm.SetSourceBitsPerSample(depth);
        cm.SetTargetBitsPerSample(depth == 2 ? 4 : depth);
        SetPixelFormat(cm.GetTargetPixelFormat());
        return 1;
    case 4:
        cm.SetSourceColorScheme(csGA);
        cm.SetTargetColorScheme(csIndexed);
        cm.SetSourceSamplesPerPixel(1);
        cm.SetTargetSamplesPerPixel(1);
        cm.SetSourceBitsPerSample(depth);
        cm.SetTargetBitsPerSample(8);
        SetPixelFormat(pf8bit);
        FPalette.Reset(cm.CreateGrayscalePalette(false));
        return BitDepth * 2 / 8;
    default:
        cm.SetSourceColorScheme(csRGBA);
        cm.SetTargetColorScheme(csBGRA);
        cm.SetSourceSamplesPerPixel(4);
        cm.SetTargetSamplesPerPixel(4);
        cm.SetSourceBitsPerSample(depth);
        cm.SetTargetBitsPerSample(8);
        SetPixelFormat(pf32bit);
        return BitDepth * 4 / 8;
    }
}

void TPNGGraphic::SetPaletteOfBitmap()
{
    if (!FPalette || BitsOf(GetPixelFormat()) == 0)
        return;
    PALETTEENTRY entries[256];
    UINT count = GetPaletteEntries(FPalette.Get(), 0, 256, entries);
    RGBQUAD colours[256];
    for (UINT i = 0; i < count; ++i)
        colours[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    SetDIBColorTable(GetCanvas()->GetHandle(), 0, count, colours);
}

void TPNGGraphic::ReadBackground(int ColorType, int BitDepth)
{
    ReadChunkData();
    const Byte* data = FRawBuffer.data();
    size_t size = FRawBuffer.size();
    // Chunks too short for their colour type are passed over.
    if ((ColorType == 2 || ColorType == 6) && size >= 6) {
        auto channel = [&](int i) {
            Word sample = BigEndian16(data + 2 * i);
            return static_cast<Byte>(BitDepth == 16 ? sample * 255u / 65535u : sample & 0xFF);
        };
        FBackgroundColor = static_cast<TColor>(RGB(channel(0), channel(1), channel(2)));
    } else if ((ColorType == 0 || ColorType == 4) && size >= 2 && BitDepth >= 1 && BitDepth <= 16) {
        unsigned maxSample = (1u << BitDepth) - 1;
        auto grey = static_cast<Byte>(std::min<unsigned>(BigEndian16(data), maxSample) * 255u / maxSample);
        FBackgroundColor = static_cast<TColor>(RGB(grey, grey, grey));
    } else if (ColorType == 3 && size >= 1 && data[0] < FFileColors.size()) {
        const RGBQUAD& c = FFileColors[data[0]];
        FBackgroundColor = static_cast<TColor>(RGB(c.rgbRed, c.rgbGreen, c.rgbBlue));
    }
}

void TPNGGraphic::ReadTransparency(int ColorType, int BitDepth)
{
    ReadChunkData();
    const Byte* data = FRawBuffer.data();
    size_t size = FRawBuffer.size();
    switch (ColorType) {
    case 0:
        if (size >= 2 && BitDepth >= 1 && BitDepth <= 16) {
            // Grey as the bitmap's palette holds it: levels spread over 0 to 255.
            unsigned maxSample = (1u << BitDepth) - 1;
            auto grey = static_cast<Byte>(std::min<unsigned>(BigEndian16(data), maxSample) * 255u / maxSample);
            FTransparentColor = static_cast<TColor>(RGB(grey, grey, grey));
        }
        break;
    case 2:
        if (size >= 6) {
            auto channel = [&](int i) {
                Word sample = BigEndian16(data + 2 * i);
                return static_cast<Byte>(BitDepth == 16 ? sample * 255u / 65535u : sample & 0xFF);
            };
            FTransparentColor = static_cast<TColor>(RGB(channel(0), channel(1), channel(2)));
        }
        break;
    case 4:
    case 6:
        break;
    default:
        FTransparency.assign(256, 255);
        std::copy_n(data, std::min<size_t>(size, 256), FTransparency.begin());
        break;
    }
}

// ---------------------------------------------------------------------------
// Image data.
Cardinal TPNGGraphic::NextImageData()
{
    if (FCurrentSource) {
        auto consumed = static_cast<Cardinal>(FCurrentSource - FRawBuffer.data());
        if (consumed < FIDATSize)
            return FIDATSize - consumed;
    }
    while (IsChunk("IDAT")) {
        ReadChunkData();
        FIDATSize = FHeader.Length;
        FCurrentSource = FRawBuffer.data();
        ReadChunkHeader();
        if (FIDATSize > 0)
            return FIDATSize;
    }
    return 0;
}

bool TPNGGraphic::ImageDataFollows()
{
    // Each step moves past one chunk of the stream as its length states, so
    // the walk ends; the stream is left where it was.
    const Int64 position = FStream->GetPosition();
    Int64 next = position + Int64(FHeader.Length) + 4;
    bool follows = false;
    while (!follows && next + 8 <= FStreamSize) {
        Byte raw[8];
        FStream->SetPosition(next);
        FStream->ReadBuffer(raw, 8);
        const auto* type = reinterpret_cast<const char*>(raw + 4);
        follows = SameChunkType(type, "IDAT");
        if (SameChunkType(type, "IEND"))
            break;
        next += 12 + Int64(BigEndian32(raw));
    }
    FStream->SetPosition(position);
    return follows;
}

void TPNGGraphic::ReadRow(Byte* Dest, Cardinal Count)
{
    Byte* end = Dest + Count;
    while (Dest < end) {
        // A stream that has ended is short, whatever chunks follow it.
        if (FDecoder->ZLibResult() == Z_STREAM_END)
            RaiseGraphic(CompressedDataEndsEarly);
        Cardinal available = NextImageData();
        if (available == 0)
            RaiseGraphic(ImageDataFollows() ? ImageDataSplit : CompressedDataEndsEarly);
        FDecoder->Decode(FCurrentSource, Dest, available, static_cast<Cardinal>(end - Dest));
        int result = FDecoder->ZLibResult();
        if (result == Z_STREAM_END) {
            if (Dest < end)
                RaiseGraphic(CompressedDataEndsEarly);
            return;
        }
        if (result != Z_OK)
            RaiseGraphic(CompressionError);
    }
}

// zlib checks its checksum only at the stream's end, so the stream is run to
// its end after the last row: a flipped byte inside rows that are all full
// would otherwise load as a picture.
void TPNGGraphic::FinishImageData()
{
    while (FDecoder->ZLibResult() == Z_OK) {
        Cardinal available = NextImageData();
        if (available == 0) {
            if (ImageDataFollows())
                RaiseGraphic(ImageDataSplit);
            break;
        }
        Byte spare = 0;
        Byte* out = &spare;
        FDecoder->Decode(FCurrentSource, out, available, 1);
        if (out != &spare)
            RaiseGraphic(ExtraCompressedData);
        if (FDecoder->ZLibResult() != Z_OK && FDecoder->ZLibResult() != Z_STREAM_END)
            RaiseGraphic(CompressionError);
    }
    if (NextImageData() > 0)
        RaiseGraphic(ExtraCompressedData);
}

// Line and PrevLine are each preceded by the bytes of the pixel before them
// (zero at the start of a row), so that a row is unfiltered a piece at a time.
void TPNGGraphic::ApplyFilter(Byte Filter, Byte* Line, const Byte* PrevLine, Cardinal Count)
{
    const std::ptrdiff_t bpp = FSourceBPP;
    switch (Filter) {
    case 1:
        for (Cardinal i = 0; i < Count; ++i)
            Line[i] = static_cast<Byte>(Line[i] + Line[i - bpp]);
        break;
    case 2:
        for (Cardinal i = 0; i < Count; ++i)
            Line[i] = static_cast<Byte>(Line[i] + PrevLine[i]);
        break;
    case 3:
        for (Cardinal i = 0; i < Count; ++i)
            Line[i] = static_cast<Byte>(Line[i] + ((Line[i - bpp] + PrevLine[i]) >> 1));
        break;
    case 4:
        for (Cardinal i = 0; i < Count; ++i)
            Line[i] = static_cast<Byte>(Line[i] + PaethPredictor(Line[i - bpp], PrevLine[i], PrevLine[i - bpp]));
        break;
    default:
        // None, or a filter value PNG does not define: the row stays as read.
        break;
    }
}

void TPNGGraphic::LoadIDAT(const Byte* ImageHeader)
{
    LoadProgress(psStarting, L"Transfering...");
    if (GetPixelFormat() == pfDevice)
        FSourceBPP = SetupColorDepth(FColorType, FBitDepth);
    const int bitDepth = FBitDepth;
    const Int64 samples = bitDepth == 16 ? FSourceBPP / 2 : FSourceBPP;
    const Int64 width = FImageProperties.Width;
    const int height = static_cast<int>(BigEndian32(ImageHeader + 4));
    // Row sizes are worked out in 64 bits: in 32 a wide image wraps to a
    // tiny buffer that the converter would read across.
    const Int64 rowSize = (width * bitDepth + 7) / 8 * samples + 1;
    if (rowSize > 0x7FFFFFFF)
        RaiseGraphic(InvalidImage);

    // The rows of each pass (one pass without interlacing), each row with its
    // filter byte.
    struct TPassRows {
        int FirstRow, RowStep, FirstColumn, ColumnStep;
        Byte Mask;
        Cardinal Columns, RowSize;
    };
    std::vector<TPassRows> passes;
    Int64 dataSize = 0;
    auto addPass = [&](int FirstRow, int RowStep, int FirstColumn, int ColumnStep, Byte Mask, Int64 Columns) {
        const Int64 size = (Columns * bitDepth + 7) / 8 * samples + 1;
        passes.push_back({FirstRow, RowStep, FirstColumn, ColumnStep, Mask, static_cast<Cardinal>(Columns),
                          static_cast<Cardinal>(size)});
        dataSize += (Int64(height) - FirstRow + RowStep - 1) / RowStep * size;
    };
    if (ImageHeader[12] == 1) {
        for (const TPass& p : Adam7)
            if (width > p.FirstColumn)
                addPass(p.FirstRow, p.RowStep, p.FirstColumn, p.ColumnStep, p.Mask,
                        (width + p.ColumnStep - p.FirstColumn - 1) / p.ColumnStep);
    } else {
        addPass(0, 1, 0, 1, 0xFF, width);
    }
    // Deflate gives at most 1032 bytes for one: a header stating more rows
    // than the rest of the file could hold is refused before anything is
    // made for them.
    if (dataSize > MaxDeflateRatio * BytesLeft())
        RaiseGraphic(CompressedDataEndsEarly);

    // The image data is inflated once, unfiltered straight into the bitmap's
    // scanlines a piece of a row at a time: data that is damaged or ends
    // early is an error where it is found, having cost the rows before it.
    // Memory is the bitmap and a piece. The row above, which a filter reads,
    // is taken back from the bitmap where the bitmap holds the file's values
    // as they were (all but the row's last byte, whose unused bits the
    // bitmap drops, and which is kept). Where the bitmap narrows the values
    // (16 bits, grey with alpha, gamma) a row is held at the file's depth in
    // the bitmap itself until the row below has read it: in its own pixels'
    // places and in those of the pass's next row, not yet written, and only
    // then narrowed into its own. Filters work on each byte of a pixel apart
    // from the others, so grey with alpha keeps its grey alone, which is all
    // its bitmap shows: no form holds more than two of its bitmap's pixels.
    // A bitmap the class library would refuse to make is refused as it would
    // be, once the data has been found whole.
    if (width * height > MaxBitmapPixels) {
        std::vector<Byte> scratch(static_cast<size_t>(std::min<Int64>(dataSize, 1 << 16)));
        for (Int64 left = dataSize; left > 0; left -= Int64(scratch.size()))
            ReadRow(scratch.data(), static_cast<Cardinal>(std::min<Int64>(left, Int64(scratch.size()))));
        FinishImageData();
        throw EOutOfResources(OutOfResources);
    }
    SetUnfilledSize(this, static_cast<int>(width), height);
    SetPaletteOfBitmap();
    if (FTransparentColor != clNone) {
        SetTransparentColor(FTransparentColor);
        SetTransparent(true);
    }
    // Pieces of a multiple of 8 pixels start on a whole byte of the file's row
    // and of the bitmap's scanline, and on the first of the 8 columns an
    // interlace mask counts.
    constexpr Cardinal PiecePixels = 8192;
    const std::ptrdiff_t bpp = FSourceBPP;
    const Int64 pixelBits = Int64(bitDepth) * samples;
    const int targetBits = GetPixelFormat() == pf1bit   ? 1
                           : GetPixelFormat() == pf4bit ? 4
                           : GetPixelFormat() == pf8bit ? 8
                           : GetPixelFormat() == pf24bit ? 24
                                                         : 32;
    // Indexes and grey of up to 8 bits sit in the bitmap as read (2 bits
    // spread to 4 by a whole factor); 8-bit colour without gamma is only
    // reordered.
    const bool packedBack = (FColorType == 0 || FColorType == 3) && bitDepth <= 8;
    const bool channelsBack = (FColorType == 2 || FColorType == 6) && bitDepth == 8 &&
                              !FColorManager->TargetOptions.Contains(coApplyGamma);
    const bool aboveFromBitmap = packedBack || channelsBack;
    // The file's bytes of pass pixels First .. First + Count - 1 of the row
    // whose scanline is Scan.
    auto readBack = [&](const TPassRows& pass, const Byte* scan, Cardinal first, Cardinal count, Byte* out) {
        if (packedBack) {
            if (pass.ColumnStep == 1 && targetBits == bitDepth) {
                std::copy_n(scan + size_t(first) * bitDepth / 8, (size_t(count) * bitDepth + 7) / 8, out);
                return;
            }
            const unsigned sourceMax = (1u << bitDepth) - 1, targetMax = (1u << targetBits) - 1;
            std::fill_n(out, (size_t(count) * bitDepth + 7) / 8, Byte(0));
            for (Cardinal k = 0; k < count; ++k) {
                const int column = pass.FirstColumn + int(first + k) * pass.ColumnStep;
                const unsigned value = PackedValue(scan, column, targetBits) * sourceMax / targetMax;
                const size_t bit = size_t(k) * bitDepth;
                out[bit >> 3] |= static_cast<Byte>(value << (8 - bitDepth - (bit & 7)));
            }
            return;
        }
        const size_t step = targetBits / 8;
        const Byte* s = scan + (pass.FirstColumn + size_t(first) * pass.ColumnStep) * step;
        const size_t stride = step * pass.ColumnStep;
        for (Cardinal k = 0; k < count; ++k, s += stride, out += samples) {
            out[0] = s[2];
            out[1] = s[1];
            out[2] = s[0];
            if (samples == 4)
                out[3] = s[3];
        }
    };
    // A row at the file's depth held in the bitmap: the bytes of a pass pixel
    // that its bitmap pixel reads, the first of them in that pixel's place in
    // Scan, the rest in its place in Below. Taken back, the places are
    // cleared, as the fresh bitmap's were, for what is written there next.
    const size_t slotBytes = static_cast<size_t>(targetBits) / 8;
    const size_t heldBytes = FColorType == 4 ? static_cast<size_t>(bpp) / 2 : static_cast<size_t>(bpp);
    const size_t inScan = std::min(heldBytes, slotBytes), inBelow = heldBytes - inScan;
    auto slotOf = [&](const TPassRows& pass, Byte* scan, Cardinal k) {
        return scan + (pass.FirstColumn + size_t(k) * pass.ColumnStep) * slotBytes;
    };
    auto hold = [&](const TPassRows& pass, Byte* scan, Byte* below, Cardinal first, Cardinal count,
                    const Byte* pixels) {
        for (Cardinal k = 0; k < count; ++k, pixels += bpp) {
            std::copy_n(pixels, inScan, slotOf(pass, scan, first + k));
            if (inBelow > 0)
                std::copy_n(pixels + inScan, inBelow, slotOf(pass, below, first + k));
        }
    };
    auto takeBack = [&](const TPassRows& pass, Byte* scan, Byte* below, Cardinal first, Cardinal count,
                        Byte* pixels) {
        for (Cardinal k = 0; k < count; ++k, pixels += bpp) {
            Byte* upper = slotOf(pass, scan, first + k);
            std::copy_n(upper, inScan, pixels);
            std::fill_n(upper, slotBytes, Byte(0));
            if (inBelow > 0) {
                Byte* lower = slotOf(pass, below, first + k);
                std::copy_n(lower, inBelow, pixels + inScan);
                std::fill_n(lower, slotBytes, Byte(0));
            }
            std::fill_n(pixels + heldBytes, bpp - heldBytes, Byte(0));
        }
    };
    // Each with the bytes of the pixel before the piece in front of it.
    std::vector<Byte> line(static_cast<size_t>(bpp + PiecePixels * pixelBits / 8));
    std::vector<Byte> above(line.size());
    for (const TPassRows& pass : passes) {
        const Cardinal rowBytes = pass.RowSize - 1;
        const Byte* scanAbove = nullptr;
        Byte* scanHeld = nullptr;
        Byte lastAbove = 0;
        for (int y = pass.FirstRow; y < height; y += pass.RowStep) {
            Byte filter = 0;
            ReadRow(&filter, 1);
            const bool readAgain = Int64(y) + pass.RowStep < height;
            std::fill_n(line.begin(), bpp, Byte(0));
            std::fill_n(above.begin(), bpp, Byte(0));
            Byte* scanLine = static_cast<Byte*>(GetScanLine(y));
            Byte* scanBelow =
                !aboveFromBitmap && readAgain ? static_cast<Byte*>(GetScanLine(y + pass.RowStep)) : nullptr;
            for (Cardinal first = 0; first < pass.Columns; first += PiecePixels) {
                const bool last = pass.Columns - first <= PiecePixels;
                const Cardinal pixels = last ? pass.Columns - first : PiecePixels;
                const auto at = static_cast<size_t>(first * pixelBits / 8);
                const auto count = static_cast<Cardinal>(last ? rowBytes - at : PiecePixels * pixelBits / 8);
                Byte* piece = line.data() + bpp;
                Byte* pieceAbove = above.data() + bpp;
                ReadRow(piece, count);
                if (scanAbove) {
                    readBack(pass, scanAbove, first, pixels, pieceAbove);
                    if (last)
                        pieceAbove[count - 1] = lastAbove;
                } else if (scanHeld) {
                    takeBack(pass, scanHeld, scanLine, first, pixels, pieceAbove);
                } else {
                    std::fill_n(pieceAbove, count, Byte(0));
                }
                ApplyFilter(filter, piece, pieceAbove, count);
                if (last)
                    lastAbove = piece[count - 1];
                const Int64 column = Int64(first) * pass.ColumnStep;
                const auto columns = static_cast<Cardinal>(
                    last ? width - column : std::min<Int64>(width - column, Int64(PiecePixels) * pass.ColumnStep));
                if (scanHeld)
                    FColorManager->ConvertRow({pieceAbove}, scanHeld + column * targetBits / 8, columns, pass.Mask);
                if (scanBelow)
                    hold(pass, scanLine, scanBelow, first, pixels, piece);
                else
                    FColorManager->ConvertRow({piece}, scanLine + column * targetBits / 8, columns, pass.Mask);
                if (!last) {
                    std::copy_n(piece + count - bpp, bpp, line.begin());
                    std::copy_n(pieceAbove + count - bpp, bpp, above.begin());
                }
            }
            if (aboveFromBitmap)
                scanAbove = scanLine;
            else
                scanHeld = scanBelow ? scanLine : nullptr;
            // Progress counts the rows of the last pass, which has them all.
            if (&pass == &passes.back())
                OffsetRect(&FProgressRect, 0, 1);
        }
    }
    FinishImageData();
    Changed(this);
}

// ---------------------------------------------------------------------------
namespace {

// The alpha of a PNG's bitmap once Bmp holds its pixels; PngBits is the
// depth of the PNG's own bitmap when it is one of colour indexes, whose
// pixels are read again here.
void AlphaOfPngPixels(TBitmap* Bmp, TPNGGraphic* Png, int pngBits, bool wasTransparent)
{
    if (Bmp->GetEmpty())
        return;
    const int width = Bmp->GetWidth(), height = Bmp->GetHeight();
    const TImageProperties& properties = Png->GetImageProperties();
    auto alphaOf = [&](TBitmap* bmp, int y) { return static_cast<Byte*>(bmp->GetScanLine(y)); };

    if (properties.ColorScheme == csIndexed && !Png->Transparency().empty() && pngBits > 0) {
        Bmp->SetPixelFormat(pf32bit);
        // A 2-bit image sits in a 4-bit bitmap as 0, 5, 10, 15; its alpha
        // table follows the file's indexes 0 to 3.
        const unsigned fileMax = (1u << std::min<int>(Png->FileBitDepth(), pngBits)) - 1;
        const unsigned storedMax = (1u << pngBits) - 1;
        for (int y = 0; y < height; ++y) {
            const auto* row = static_cast<const Byte*>(Png->GetScanLine(y));
            Byte* pixels = alphaOf(Bmp, y);
            for (int x = 0; x < width; ++x) {
                unsigned index = PackedValue(row, x, pngBits) * fileMax / storedMax;
                pixels[4 * x + 3] = Png->Transparency()[index];
            }
        }
        return;
    }
    // An RGB picture read as 32 bits has no alpha yet.
    if (Bmp->GetPixelFormat() == pf32bit && properties.ColorScheme != csRGB)
        return;
    Bmp->SetPixelFormat(pf32bit);
    const bool useGamma = properties.Options.Contains(ioUseGamma);
    if (useGamma && Png->ColorManager()->GetSourcePixelFormat() != pf24bit && pngBits > 0) {
        const Byte* gamma = Png->ColorManager()->GetGammaTable();
        for (int y = 0; y < height; ++y) {
            const auto* row = static_cast<const Byte*>(Png->GetScanLine(y));
            Byte* pixels = alphaOf(Bmp, y);
            for (int x = 0; x < width; ++x) {
                Byte value = gamma[PackedValue(row, x, pngBits)];
                pixels[4 * x] = pixels[4 * x + 1] = pixels[4 * x + 2] = 0;
                pixels[4 * x + 3] = static_cast<Byte>(255 - value);
            }
        }
        return;
    }
    Cardinal key = 0;
    bool keyed = !useGamma && wasTransparent;
    if (keyed)
        key = *reinterpret_cast<const Cardinal*>(alphaOf(Bmp, height - 1)) & 0xFFFFFF;
    for (int y = 0; y < height; ++y) {
        auto* pixels = reinterpret_cast<Cardinal*>(alphaOf(Bmp, y));
        for (int x = 0; x < width; ++x)
            if (!keyed || (pixels[x] & 0xFFFFFF) != key)
                pixels[x] |= 0xFF000000;
    }
}

} // namespace

void ApplyPngAlpha(TBitmap* Bmp, TPNGGraphic* Png)
{
    if (!Bmp || !Png)
        return;
    const bool wasTransparent = Bmp->GetTransparent();
    Bmp->Assign(Png);
    if (!Png->GetEmpty())
        AlphaOfPngPixels(Bmp, Png, BitsOf(Png->GetPixelFormat()), wasTransparent);
}

void TakePngWithAlpha(TBitmap* Bmp, TPNGGraphic* Png)
{
    if (!Bmp || !Png)
        return;
    // Pictures of colour indexes are read again for their alpha; they are a
    // quarter of their size in 32 bits at most.
    if (Png->GetEmpty() || BitsOf(Png->GetPixelFormat()) > 0)
        return ApplyPngAlpha(Bmp, Png);
    const bool wasTransparent = Bmp->GetTransparent();
    const TAlphaFormat alphaFormat = Png->GetAlphaFormat();
    const bool fixedKey = Png->GetTransparentMode() == tmFixed;
    const TColor key = fixedKey ? Png->GetTransparentColor() : clDefault;
    const bool transparent = Png->GetTransparent();
    Bmp->SetHandle(Png->ReleaseHandle());
    Bmp->SetAlphaFormat(alphaFormat);
    Bmp->SetTransparentColor(key);
    Bmp->SetTransparent(transparent);
    AlphaOfPngPixels(Bmp, Png, 0, wasTransparent);
}

// ---------------------------------------------------------------------------
namespace {

// The image's colours over the target by its own alpha at full opacity, as
// the skin library's general copy mixes them, the target keeping the larger
// alpha.
void BlendOnto(TBitmap* Target, TBitmap* Source)
{
    const TRect area(0, 0, std::min(Target->GetWidth(), Source->GetWidth()),
                     std::min(Target->GetHeight(), Source->GetHeight()));
    CopyRectWithAlpha(area, area, Target, false, 0, clNone, false, TCacheInfo(), Source);
}

void StretchInto(TBitmap* Target, TBitmap* Source)
{
    HDC dc = Target->GetCanvas()->GetHandle();
    int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, 0, 0, Target->GetWidth(), Target->GetHeight(), Source->GetCanvas()->GetHandle(), 0, 0,
               Source->GetWidth(), Source->GetHeight(), SRCCOPY);
    SetStretchBltMode(dc, oldMode);
    GdiFlush();
}

} // namespace

// A picture of fewer than 32 bits drawn into fewer pixels than it has: the
// platform would turn the whole of it into the target's format (4 bytes a
// pixel, 64 MB for one row of 16,000,000) before keeping one pixel in many.
// Stretched first in its own format to the pixels drawn, with the stretch
// mode the bitmap's own drawing uses, the same pixels cost only those drawn.
void TPNGGraphic::DrawOwnFormat(TCanvas* ACanvas, const TRect& Rect)
{
    HDC canvasDC = ACanvas->GetHandle();
    POINT corners[2] = {{Rect.left, Rect.top}, {Rect.right, Rect.bottom}};
    LPtoDP(canvasDC, corners, 2);
    const int dw = std::abs(corners[1].x - corners[0].x), dh = std::abs(corners[1].y - corners[0].y);
    HDC source = GetCanvas()->GetHandle();
    RGBQUAD colors[256];
    const UINT colorCount = GetDIBColorTable(source, 0, 256, colors);
    // A two-colour picture is stretched keeping black (an AND of what meets):
    // on its indexes that is the AND of its colours only while the first
    // colour holds no bit the second lacks, as black and white do.
    const auto asColor = [](const RGBQUAD& c) { return DWORD(c.rgbRed) << 16 | DWORD(c.rgbGreen) << 8 | c.rgbBlue; };
    const bool andKeepsColors =
        !GetMonochrome() || (colorCount == 2 && (asColor(colors[0]) & asColor(colors[1])) == asColor(colors[0]));
    if (dw == 0 || dh == 0 || Int64(dw) * dh >= Int64(GetWidth()) * GetHeight() || !andKeepsColors) {
        TBitmap::Draw(ACanvas, Rect);
        return;
    }
    TOwned<TBitmap> drawn(New<TBitmap>());
    drawn->SetPixelFormat(GetPixelFormat());
    drawn->SetSize(dw, dh);
    if (drawn->GetEmpty()) {
        TBitmap::Draw(ACanvas, Rect);
        return;
    }
    HDC drawnDC = drawn->GetCanvas()->GetHandle();
    if (colorCount > 0)
        SetDIBColorTable(drawnDC, 0, colorCount, colors);
    const int oldMode = SetStretchBltMode(drawnDC, GetMonochrome() ? BLACKONWHITE : COLORONCOLOR);
    StretchBlt(drawnDC, 0, 0, dw, dh, source, 0, 0, GetWidth(), GetHeight(), SRCCOPY);
    SetStretchBltMode(drawnDC, oldMode);
    GdiFlush();
    if (GetTransparent()) {
        // The key this picture has, not the stretched one's corner.
        drawn->SetTransparentColor(GetTransparentColor());
        drawn->SetTransparent(true);
    }
    ACanvas->StretchDraw(Rect, drawn.get());
}

void TPNGGraphic::Draw(TCanvas* ACanvas, const TRect& Rect)
{
    if (GetEmpty())
        return;
    if (GetPixelFormat() != pf32bit) {
        DrawOwnFormat(ACanvas, Rect);
        return;
    }
    int w = Rect.Width(), h = Rect.Height();
    if (w <= 0 || h <= 0)
        return;
    HDC canvasDC = ACanvas->GetHandle();
    if (w == GetWidth() && h == GetHeight()) {
        // At its own size only what the canvas shows is blended: a wide
        // picture costs the pixels shown, not a work copy of its whole size.
        RECT clip{};
        TRect shown;
        if (GetClipBox(canvasDC, &clip) == NULLREGION || !IntersectRect(&shown, &Rect, &clip))
            return;
        const int sw = shown.Width(), sh = shown.Height();
        TOwned<TBitmap> work(MakeBitmap32(sw, sh));
        if (work->GetEmpty())
            return;
        BitBlt(work->GetCanvas()->GetHandle(), 0, 0, sw, sh, canvasDC, shown.left, shown.top, SRCCOPY);
        GdiFlush();
        const TRect source(Bounds(shown.left - Rect.left, shown.top - Rect.top, sw, sh));
        CopyRectWithAlpha(TRect(0, 0, sw, sh), source, work.get(), false, 0, clNone, false, TCacheInfo(), this);
        ACanvas->Changing();
        BitBlt(canvasDC, shown.left, shown.top, sw, sh, work->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
        ACanvas->Changed();
        return;
    }
    TOwned<TBitmap> work(MakeBitmap32(w, h));
    if (work->GetEmpty())
        return;
    BitBlt(work->GetCanvas()->GetHandle(), 0, 0, w, h, canvasDC, Rect.left, Rect.top, SRCCOPY);
    GdiFlush();
    {
        // Stretched between two 32-bit bitmaps each pixel moves whole, its
        // alpha with it: nothing of the picture's own size is made.
        TOwned<TBitmap> stretched(MakeBitmap32(w, h));
        if (stretched->GetEmpty())
            return;
        StretchInto(stretched.get(), this);
        BlendOnto(work.get(), stretched.get());
    }
    ACanvas->Changing();
    BitBlt(canvasDC, Rect.left, Rect.top, w, h, work->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
    ACanvas->Changed();
}

// ---------------------------------------------------------------------------
void acPNG_Initialize()
{
    if (!KeepStdPngClass)
        TPicture::UnregisterGraphicClass(GraphicClass<TPngImage>());
    TPicture::RegisterFileFormat(L"png", L"Portable network graphics (skin library)", GraphicClass<TPNGGraphic>());
    if (!KeepStdPngClass)
        TPicture::RegisterFileFormat(L"PNG", L"Portable Network Graphics", GraphicClass<TPngImage>());
}

void acPNG_Finalize() { TPicture::UnregisterGraphicClass(GraphicClass<TPNGGraphic>()); }
