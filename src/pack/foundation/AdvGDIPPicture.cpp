// The picture of the GDI+ unit: encoded bytes kept as loaded, decoded through
// GDI+ for each draw or measure, and the file-header probes that size a
// picture loaded from a file without decoding it.
#include "AdvGDIPAccess.h"
#include "MetafileCheck.h"
#include "SysUtils.h"
#include <cstdlib>

// ---------------------------------------------------------------------------
TGPDecodedImage::TGPDecodedImage(TMemoryStream* Data)
    : TGPDecodedImage(Data ? Data->Memory() : nullptr, Data ? static_cast<std::size_t>(Data->GetSize()) : 0)
{
}

// Leaves image_ null, without throwing, for empty input, a refused metafile or a failed stream;
// only a failed allocation throws. Code that draws or measures must therefore test Image() before
// using it.
TGPDecodedImage::TGPDecodedImage(const void* Data, std::size_t Size)
{
    if (!Data || Size == 0)
        return;
    // The platform plays a metafile's records as they state themselves: it
    // is given what the walk over them lets through, or no picture.
    std::vector<unsigned char> playable;
    if (IsMetafileData(Data, Size)) {
        playable = PlayableMetafile(Data, Size);
        if (playable.empty())
            return;
        // Data now points into playable, which is why the vector is declared outside this block:
        // it has to live until the Write below has copied the bytes.
        Data = playable.data();
        Size = playable.size();
    }
    // CreateStreamOnHGlobal needs a movable block, and the TRUE passed to it makes the stream free
    // that block with its last reference.
    TGlobalMemory block(GMEM_MOVEABLE, Size);
    if (!block)
        throw Exception(L"Could not allocate memory for image");
    if (FAILED(CreateStreamOnHGlobal(block.Get(), TRUE, stream_.ReleaseAndGetAddressOf())))
        return;
    // The stream frees the block from now on.
    block.Release();
    ULONG written = 0;
    // The cast would cut a Size beyond 32 bits, but written is compared with the full Size, so a
    // cut or partial write leaves no picture instead of a truncated one.
    if (FAILED(stream_->Write(Data, static_cast<ULONG>(Size), &written)) || written != Size)
        return;
    // GDI+ may go on reading from the stream after the image is created, so stream_ is held as
    // long as image_. Stream() also rewinds it, since Write left the position at the end.
    image_ = std::make_unique<TGPImage>(Stream(), false);
}

TGPDecodedImage::~TGPDecodedImage() = default;

// Rewinds on each call, so every decoder given the stream starts at the first byte. DrawDecoded
// relies on this when it opens a second bitmap over the same data. Returns null if no stream was
// made.
IStream* TGPDecodedImage::Stream() const
{
    if (stream_) {
        const LARGE_INTEGER start{};
        stream_->Seek(start, STREAM_SEEK_SET, nullptr);
    }
    return stream_.Get();
}

// ---------------------------------------------------------------------------
namespace {

// Reads a file's header a piece at a time; a short read sets Failed.
class TProbeReader {
public:
    explicit TProbeReader(const String& fileName)
        : stream_(New<TFileStream>(fileName, fmOpenRead | fmShareDenyWrite))
    {
    }

    bool Failed() const { return failed_; }
    Int64 Size() { return stream_->GetSize(); }
    Int64 Position() { return stream_->GetPosition(); }
    void Seek(Int64 at)
    {
        // A position equal to Size() is accepted; the next read then fails. Nothing resets
        // failed_, so a probe can chain several seeks and reads and test Failed() once before it
        // trusts the values.
        if (at < 0 || at > Size())
            failed_ = true;
        else
            stream_->SetPosition(at);
    }
    void Skip(Int64 count) { Seek(Position() + count); }
    bool Read(void* buffer, int count)
    {
        // Once failed_ is set the file is no longer touched, so the helpers below return the zeros
        // their buffers start with. A zero may thus be data or a failure, and only Failed() tells
        // them apart.
        if (failed_ || stream_->Read(buffer, count) != count)
            failed_ = true;
        return !failed_;
    }
    Byte ReadByte()
    {
        Byte b = 0;
        Read(&b, 1);
        return b;
    }
    Word ReadBigEndianWord()
    {
        Byte b[2] = {};
        Read(b, 2);
        // High byte first: 0x01 0x2C gives 300. ReadWord gives the same 300 for the bytes 0x2C
        // 0x01.
        return static_cast<Word>((b[0] << 8) | b[1]);
    }
    Cardinal ReadBigEndianLong()
    {
        Byte b[4] = {};
        Read(b, 4);
        // Each byte is widened to Cardinal before the shift, because a byte of 0x80 or more
        // shifted by 24 would not fit a signed int.
        return (Cardinal(b[0]) << 24) | (Cardinal(b[1]) << 16) | (Cardinal(b[2]) << 8) | b[3];
    }
    Word ReadWord()
    {
        Byte b[2] = {};
        Read(b, 2);
        return static_cast<Word>(b[0] | (b[1] << 8));
    }
    Cardinal ReadLong()
    {
        Byte b[4] = {};
        Read(b, 4);
        return Cardinal(b[0]) | (Cardinal(b[1]) << 8) | (Cardinal(b[2]) << 16) | (Cardinal(b[3]) << 24);
    }

private:
    TOwned<TFileStream> stream_;
    bool failed_ = false;
};

// Zero in either field means the size was not found; GetImageSizesFromFileName reports success
// only when both are above zero.
struct TProbedSize {
    int Width = 0;
    int Height = 0;
};

// Reads the raw 32 bits as signed and drops the sign: 0xFFFFFF9C is -100 and gives 100. Widening
// to Int64 first keeps abs defined for the lowest Integer, which has no positive counterpart in 32
// bits.
int Magnitude(Cardinal value) { return static_cast<int>(std::abs(static_cast<Int64>(static_cast<Integer>(value)))); }

// Walks from segment to segment until a frame header gives the size. Each segment must begin with
// 0xFF; any other byte ends the loop with an empty size.
TProbedSize ProbeJPEG(TProbeReader& in)
{
    if (in.ReadByte() != 0xFF || in.ReadByte() != 0xD8)
        return {};
    Byte b = in.ReadByte();
    while (b == 0xFF && !in.Failed()) {
        const Byte marker = in.ReadByte();
        if (in.Failed())
            break;
        // Extra 0xFF bytes may pad the space before a marker. b is still 0xFF, so the loop simply
        // reads the next byte as the marker.
        if (marker == 0xFF)
            continue;
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            // Steps over the two length bytes and the sample precision byte. The height is stored
            // before the width.
            in.Skip(3);
            const Word height = in.ReadBigEndianWord();
            const Word width = in.ReadBigEndianWord();
            if (in.Failed())
                return {};
            return {width, height};
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            // These markers stand alone, with no length to skip. Setting b keeps the loop going:
            // the 0xFF that opens the next marker is then read as padding, and the byte after it
            // as the marker code.
            b = 0xFF;
            continue;
        }
        // A segment length counts its own two bytes; less cannot be right and
        // would step backwards for ever.
        const Word length = in.ReadBigEndianWord();
        if (in.Failed() || length < 2)
            return {};
        // The two length bytes are already read, so a length of 16 leaves 14 bytes to skip before
        // the next 0xFF.
        in.Skip(length - 2);
        b = in.ReadByte();
    }
    return {};
}

TProbedSize ProbePNG(TProbeReader& in)
{
    static constexpr Byte signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    Byte head[8] = {};
    if (!in.Read(head, 8) || std::memcmp(head, signature, 8) != 0)
        return {};
    // The 8 signature bytes are followed by the first chunk's 4-byte length and 4-byte type, so
    // its width begins at offset 16.
    in.Seek(16);
    const Cardinal width = in.ReadBigEndianLong();
    const Cardinal height = in.ReadBigEndianLong();
    if (in.Failed())
        return {};
    return {Magnitude(width), Magnitude(height)};
}

TProbedSize ProbeBMP(TProbeReader& in)
{
    if (in.ReadByte() != 'B' || in.ReadByte() != 'M')
        return {};
    // With the two letters already read, this lands on offset 14, where the info header starts
    // with its own size.
    in.Skip(12);
    const Cardinal headerSize = in.ReadLong();
    const Cardinal width = in.ReadLong();
    if (in.Failed())
        return {};
    // The old core header holds two 16-bit sizes in one value.
    if (headerSize == 12)
        return {LOWORD(width), HIWORD(width)};
    const Cardinal height = in.ReadLong();
    if (in.Failed())
        return {};
    // A negative height marks rows stored top-down.
    return {Magnitude(width), Magnitude(height)};
}

TProbedSize ProbeGIF(TProbeReader& in)
{
    Byte header[13] = {};
    if (!in.Read(header, 13) || std::memcmp(header, "GIF", 3) != 0)
        return {};
    // The top bit of this byte announces a global colour table and the low three bits give its
    // size. With low bits of 7 it holds 256 colours of 3 bytes, so 768 bytes are skipped.
    if (header[10] & 0x80)
        in.Skip(3 * (1 << ((header[10] & 7) + 1)));
    // Extensions come as blocks of sub-blocks; walking them, rather than
    // looking for the first 0x2C byte, keeps a delay or colour index of 44
    // from passing for the image separator.
    while (!in.Failed()) {
        const Byte introducer = in.ReadByte();
        if (in.Failed() || introducer == 0x3B)
            return {};
        if (introducer == 0x2C) {
            // Skips the image's left and top offsets. The size returned is that of the first
            // image, not the logical screen size held in the header already read.
            in.Skip(4);
            const Word width = in.ReadWord();
            const Word height = in.ReadWord();
            if (in.Failed())
                return {};
            return {width, height};
        }
        if (introducer != 0x21)
            return {};
        in.ReadByte(); // label
        // A sub-block of size zero closes the extension. A failed read also returns zero, so the
        // loop ends at the end of the file as well.
        for (Byte size = in.ReadByte(); size != 0 && !in.Failed(); size = in.ReadByte())
            in.Skip(size);
    }
    return {};
}

TProbedSize ProbeTIFF(TProbeReader& in)
{
    in.Skip(4);
    const Cardinal directory = in.ReadLong();
    if (in.Failed())
        return {};
    // An offset past the end sets Failed, the entry count then reads as zero, and the loop below
    // never runs, leaving an empty size.
    in.Seek(directory);
    const Word entries = in.ReadWord();
    TProbedSize size;
    bool haveWidth = false, haveHeight = false;
    // Only the entries the directory declares, and none past the file's end.
    for (Word i = 0; i < entries && !(haveWidth && haveHeight); ++i) {
        const Word tag = in.ReadWord();
        // An entry takes 12 bytes: the 2-byte tag, 6 bytes of type and count skipped here, and the
        // 4-byte value. All 12 are consumed for every tag, so the next pass starts on the next
        // entry.
        in.Skip(6);
        const Cardinal value = in.ReadLong();
        if (in.Failed())
            return {};
        if (tag == 256) {
            size.Width = Magnitude(value);
            haveWidth = true;
        } else if (tag == 257) {
            size.Height = Magnitude(value);
            haveHeight = true;
        }
    }
    return size;
}

bool StreamEmpty(TMemoryStream* stream) { return !stream || stream->GetSize() == 0; }

} // namespace

// ---------------------------------------------------------------------------
TGDIPEncodedPicture::TGDIPEncodedPicture(bool IgnoreEmptyStreams)
    : FDatastream(New<TMemoryStream>()), FIgnoreEmptyStreams(IgnoreEmptyStreams)
{
}

TGDIPEncodedPicture::~TGDIPEncodedPicture() = default;

// Replaces the held bytes with the whole of Stream, whatever its position was; Assign depends on
// the rewind, as saving leaves its stream at the end. Stream must not be FDatastream itself,
// because Clear runs before the copy.
void TGDIPEncodedPicture::TakeBytes(TStream* Stream)
{
    FDatastream->Clear();
    Stream->SetPosition(0);
    FDatastream->LoadFromStream(Stream);
}

void TGDIPEncodedPicture::Assign(TPersistent* Source)
{
    // Assigning to itself would make TakeBytes clear the very bytes it is about to copy.
    if (Source == this)
        return;
    FIsEmpty = true;
    if (!Source) {
        FDatastream->Clear();
        Changed(this);
        if (OnClear)
            OnClear(this);
        return;
    }
    if (auto* other = dynamic_cast<TGDIPEncodedPicture*>(Source)) {
        TakeBytes(other->FDatastream.get());
        FIsEmpty = StreamEmpty(FDatastream.get());
        Changed(this);
    } else {
        TGraphic* graphic = dynamic_cast<TGraphic*>(Source);
        // A TPicture is only a holder, so the graphic inside it is taken; that may be null, and
        // then nothing is copied.
        if (auto* picture = dynamic_cast<TPicture*>(Source))
            graphic = picture->GetGraphic();
        if (graphic) {
            TOwned<TMemoryStream> saved(New<TMemoryStream>());
            // Any other graphic is taken over in its own saved format, so the bytes kept here are
            // whatever its SaveToStream writes.
            graphic->SaveToStream(saved.get());
            TakeBytes(saved.get());
            // An empty bitmap saves nothing and stays an empty picture.
            FIsEmpty = dynamic_cast<TBitmap*>(graphic) ? StreamEmpty(FDatastream.get()) : false;
            Changed(this);
        }
    }
    GetImageSizes();
}

void TGDIPEncodedPicture::LoadFromFile(const String& FileName)
{
    try {
        TOwned<TFileStream> file(New<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite));
        TakeBytes(file.get());
        // Must be cleared before measuring, since GetImageSizes gives up at once while FIsEmpty is
        // set.
        FIsEmpty = false;
        if (OnClear)
            OnClear(this);
        MeasureLoadedFile(FileName);
        Changed(this);
    } catch (const std::exception&) {
        // A file that cannot be opened or read does not raise an error to the caller; the picture
        // is marked empty instead.
        FIsEmpty = true;
    }
}

// Measures by decoding the bytes already held, so the file name is not needed here.
void TGDIPEncodedPicture::MeasureLoadedFile(const String&) { GetImageSizes(); }

void TGDIPEncodedPicture::LoadFromStream(TStream* Stream)
{
    // With FIgnoreEmptyStreams set, as TAdvGDIPPicture sets it, an empty stream leaves the present
    // picture as it is instead of wiping it.
    if (!Stream || (FIgnoreEmptyStreams && Stream->GetSize() == 0))
        return;
    TakeBytes(Stream);
    FIsEmpty = false;
    GetImageSizes();
    Changed(this);
}

// Writes the bytes exactly as they were loaded, with no re-encoding, and writes nothing at all
// when none are held.
void TGDIPEncodedPicture::SaveToStream(TStream* Stream)
{
    if (Stream && FDatastream->GetSize() > 0)
        Stream->WriteBuffer(FDatastream->Memory(), FDatastream->GetSize());
}

// Takes the bytes as LoadFromStream does but does not call Changed.
void TGDIPEncodedPicture::ReadData(TStream* Stream)
{
    if (!Stream || (FIgnoreEmptyStreams && Stream->GetSize() == 0))
        return;
    TakeBytes(Stream);
    FIsEmpty = false;
    GetImageSizes();
}

void TGDIPEncodedPicture::WriteData(TStream* Stream) { SaveToStream(Stream); }

void TGDIPEncodedPicture::LoadFromResourceName(HINSTANCE Instance, const String& ResName)
{
    // Looking the name up first makes an unknown resource a quiet no-op that keeps the current
    // picture.
    if (!FindResourceW(Instance, ResName.c_str(), RT_RCDATA))
        return;
    TOwned<TResourceStream> stream(New<TResourceStream>(Instance, ResName, RT_RCDATA));
    LoadFromStream(stream.get());
}

void TGDIPEncodedPicture::LoadFromResourceID(HINSTANCE Instance, int ResID)
{
    TOwned<TResourceStream> stream(New<TResourceStream>(Instance, ResID, RT_RCDATA));
    LoadFromStream(stream.get());
}

void TGDIPEncodedPicture::LoadFromURL(const String& url)
{
    const String upper = UpperCase(url);
    if (upper.compare(0, 6, L"RES://") == 0) {
        if (url.size() > 6)
            LoadFromResourceName(HInstance(), url.substr(6));
    } else if (upper.compare(0, 7, L"FILE://") == 0) {
        if (url.size() > 7)
            LoadFromFile(url.substr(7));
    }
}

// On failure FWidth and FHeight keep their earlier values, because DecodedImageSize writes its
// results only after every test has passed.
bool TGDIPEncodedPicture::GetImageSizes()
{
    return !FIsEmpty && DecodedImageSize(FDatastream.get(), FWidth, FHeight);
}

bool DecodedImageSize(TMemoryStream* Data, int& Width, int& Height)
{
    if (StreamEmpty(Data))
        return false;
    const TGPDecodedImage decoded(Data);
    if (!decoded.Image())
        return false;
    const int width = static_cast<int>(decoded.Image()->GetWidth());
    const int height = static_cast<int>(decoded.Image()->GetHeight());
    // A metafile's size is what its header states: held as a raster
    // picture's is held by its reader.
    if (IsMetafileData(Data->Memory(), static_cast<std::size_t>(Data->GetSize()))) {
        if (width <= 0 || height <= 0)
            return false;
        CheckMetafileSize(width, height);
    }
    Width = width;
    Height = height;
    return true;
}

// ---------------------------------------------------------------------------
TAdvGDIPPicture::TAdvGDIPPicture() : TGDIPEncodedPicture(true) {}

// Picks the probe by the file's extension and reads the size from the file, not from the held
// bytes. Unlike GetImageSizes, it resets FWidth and FHeight to zero when the extension is not
// listed or the probe finds nothing.
bool TAdvGDIPPicture::GetImageSizesFromFileName(const String& FileName)
{
    if (!HasBytes())
        return false;
    const String ext = UpperCase(ExtractFileExt(FileName));
    TProbedSize (*probe)(TProbeReader&) = nullptr;
    if (ext == L".JPG" || ext == L".JPEG")
        probe = ProbeJPEG;
    else if (ext == L".PNG")
        probe = ProbePNG;
    else if (ext == L".BMP")
        probe = ProbeBMP;
    else if (ext == L".TIFF" || ext == L".TIF")
        probe = ProbeTIFF;
    else if (ext == L".GIF")
        probe = ProbeGIF;
    TProbedSize size;
    if (probe) {
        // Opening the file in the reader's constructor can throw, which counts as a size not
        // found.
        try {
            TProbeReader reader(FileName);
            size = probe(reader);
        } catch (const std::exception&) {
            size = {};
        }
    }
    FWidth = size.Width;
    FHeight = size.Height;
    return probe && size.Width > 0 && size.Height > 0;
}

void TAdvGDIPPicture::Draw(TCanvas* ACanvas, const TRect& Rect)
{
    if (!HasBytes())
        return;
    const TGPDecodedImage decoded(FDatastream.get());
    TGPImage* image = decoded.Image();
    if (!image)
        return;
    // A bitmap is drawn by TBitmap at its own size from the top left corner of Rect, while the
    // other formats are stretched by GDI+ to fill Rect.
    if (image->GetFormat() == ifBMP) {
        TOwned<TBitmap> bitmap(New<TBitmap>());
        // TBitmap reads from the current position, so the shared stream has to be rewound before
        // each load.
        FDatastream->SetPosition(0);
        bitmap->LoadFromStream(FDatastream.get());
        bitmap->SetTransparentMode(tmAuto);
        bitmap->SetTransparent(true);
        ACanvas->Draw(Rect.left, Rect.top, bitmap.get());
        return;
    }
    FWidth = static_cast<int>(image->GetWidth());
    FHeight = static_cast<int>(image->GetHeight());
    TGPGraphics graphics(ACanvas->GetHandle());
    graphics.DrawImageRect(image, Rect.left, Rect.top, Rect.Width(), Rect.Height());
}

void TAdvGDIPPicture::GDIPDraw(TGPGraphics* Graphics, const TRect& Rect)
{
    DrawDecoded(Graphics, TGPRectF{static_cast<float>(Rect.left), static_cast<float>(Rect.top),
                                   static_cast<float>(Rect.Width()), static_cast<float>(Rect.Height())});
}

void TAdvGDIPPicture::GDIPDraw(TGPGraphics* Graphics, const TGPRectF& Rect)
{
    // A nested call made while this overload is still drawing returns without drawing, which stops
    // recursion.
    if (FDrawing)
        return;
    // Clearing the flag in a destructor resets it even when DrawDecoded throws; otherwise this
    // overload would refuse every later draw.
    struct TDrawingFlag {
        bool& flag;
        explicit TDrawingFlag(bool& f) : flag(f) { flag = true; }
        ~TDrawingFlag() { flag = false; }
    } drawing(FDrawing);
    DrawDecoded(Graphics, Rect);
}

void TAdvGDIPPicture::DrawDecoded(TGPGraphics* Graphics, const TGPRectF& Rect)
{
    if (!Graphics || !HasBytes())
        return;
    const TGPDecodedImage decoded(FDatastream.get());
    TGPImage* image = decoded.Image();
    if (!image)
        return;
    // These fields describe the image last decoded for drawing here and are refreshed on each
    // draw, before the transparent branch uses FWidth and FHeight.
    FHasAlpha = image->HasAlphaChannel();
    FHasPalette = image->HasPalette();
    FPixelDepth = image->GetPixelDepth();
    FPixelFormat = image->GetPixelFormat();
    FWidth = static_cast<int>(image->GetWidth());
    FHeight = static_cast<int>(image->GetHeight());
    if (image->GetFormat() == ifBMP && GetTransparent()) {
        ARGB key = ColorToGPColorAlpha(255, FBitmapTransparentColor);
        if (FBitmapTransparentMode == tmAuto) {
            TGPBitmap pixels(decoded.Stream());
            // In automatic mode the bottom left pixel gives the transparent colour: for a picture
            // 10 rows high that is row 9. Otherwise key stays FBitmapTransparentColor with full
            // alpha.
            pixels.GetPixel(0, FHeight - 1, key);
        }
        TGPImageAttributes attributes;
        // The low and high ends of the key range are the same, so only pixels of exactly this
        // colour drop out; near shades stay visible.
        attributes.SetColorKey(key, key, ColorAdjustTypeDefault);
        Graphics->DrawImage(image, Rect, 0, 0, static_cast<float>(FWidth), static_cast<float>(FHeight), UnitPixel,
                            &attributes);
        return;
    }
    Graphics->DrawImage(image, Rect);
}

void TAdvGDIPPicture::FillRect(TGPGraphics* graphics, const TGPRectF& R)
{
    if (!graphics || !HasBytes())
        return;
    const TGPDecodedImage decoded(FDatastream.get());
    if (!decoded.Image())
        return;
    // The image is repeated at its own size to cover R, not stretched. The brush is declared after
    // decoded and so is destroyed before the image it was built from; FillPath keeps the same
    // order.
    TGPTextureBrush brush(decoded.Image(), WrapModeTile);
    graphics->FillRectangle(&brush, R);
}

void TAdvGDIPPicture::FillPath(TGPGraphics* graphics, TGPGraphicsPath* Path)
{
    if (!graphics || !HasBytes())
        return;
    const TGPDecodedImage decoded(FDatastream.get());
    if (!decoded.Image())
        return;
    TGPTextureBrush brush(decoded.Image(), WrapModeTile);
    graphics->FillPath(&brush, Path);
}
