// TPngImage over the platform's imaging component (WIC).
#include "PngImage.h"
#include "BitmapAlpha.h"
#include "PixelLimit.h"
#include "WicCodec.h"
#include <cstring>

namespace {

constexpr const wchar_t* InvalidPng = L"PNG image is not valid";

// The size the header states, held against the pixel limit before the
// codec sees the data: it decodes the whole picture before it tells its size.
void CheckStatedSize(const std::vector<Byte>& bytes)
{
    static constexpr Byte signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static constexpr Byte header[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // 24 bytes reach just past the height: signature 8, chunk length 4, chunk type 4, width 4,
    // height 4. The reads at 16 and 20 below rely on this test.
    if (bytes.size() < 24 || std::memcmp(bytes.data(), signature, 8) != 0 ||
        std::memcmp(bytes.data() + 8, header, 8) != 0)
        throw EInvalidGraphic(InvalidPng);
    // Widened before the shift, so that a first byte of 0x80 or more does not run into an int's
    // sign bit. The bytes 0, 0, 1, 44 give 256 + 44 = 300.
    auto bigEndian = [&](size_t at) {
        return Int64(bytes[at]) << 24 | Int64(bytes[at + 1]) << 16 | Int64(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    CheckPixelLimit(bigEndian(16), bigEndian(20));
}

// Decodes PNG bytes into a 32-bit bitmap with straight alpha.
TOwned<TBitmap> DecodePng(const std::vector<Byte>& bytes)
{
    CheckStatedSize(bytes);
    return DecodeWithCodec(bytes, GUID_ContainerFormatPng, InvalidPng);
}

// Expects a 32-bit bitmap with straight alpha, since its rows go to the encoder as they are, four
// bytes a pixel.
std::vector<Byte> EncodePng(TBitmap* image)
{
    // Declared first and so destroyed last, after the interfaces below have let go of their
    // objects.
    TComInitializer com; // WIC needs COM on this thread
    TComPtr<IWICImagingFactory> factory = ImagingFactory();
    TComPtr<IStream> stream;
    // TRUE makes the stream free its memory with its last release, so the bytes must be copied out
    // before this function returns.
    OleCheck(CreateStreamOnHGlobal(nullptr, TRUE, stream.ReleaseAndGetAddressOf()));
    TComPtr<IWICBitmapEncoder> encoder;
    TComPtr<IWICBitmapFrameEncode> frame;
    OleCheck(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.ReleaseAndGetAddressOf()));
    OleCheck(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache));
    OleCheck(encoder->CreateNewFrame(frame.ReleaseAndGetAddressOf(), nullptr));
    OleCheck(frame->Initialize(nullptr));
    const UINT width = static_cast<UINT>(image->GetWidth()), height = static_cast<UINT>(image->GetHeight());
    OleCheck(frame->SetSize(width, height));
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    OleCheck(frame->SetPixelFormat(&format));
    // SetPixelFormat writes back the format the encoder will really take; with another one the
    // rows below would be misread.
    if (format != GUID_WICPixelFormat32bppBGRA)
        throw EInvalidGraphic(L"PNG encoder does not take 32-bit pixels");
    const UINT stride = width * 4;
    // Each call continues below the rows already written, so they must go in from top to bottom.
    // One row a call also assumes nothing about how the bitmap's rows follow each other in memory.
    for (UINT y = 0; y < height; ++y)
        OleCheck(frame->WritePixels(1, stride, stride, static_cast<BYTE*>(image->GetScanLine(static_cast<int>(y)))));
    // The frame has to be committed before the encoder that holds it.
    OleCheck(frame->Commit());
    OleCheck(encoder->Commit());

    HGLOBAL memory = nullptr;
    OleCheck(GetHGlobalFromStream(stream.Get(), &memory));
    STATSTG stat{};
    // The memory block can be larger than what was written; the stream's own size says where the
    // PNG ends.
    OleCheck(stream->Stat(&stat, STATFLAG_NONAME));
    TGlobalLock lock(memory);
    auto* bytes = static_cast<const Byte*>(lock.Data());
    if (!bytes)
        throw EOutOfResources(L"Out of system resources");
    return {bytes, bytes + stat.cbSize.QuadPart};
}

// One pixel with an alpha other than 255 is enough. Reads every fourth byte, so the bitmap must be
// 32-bit; an empty one gives false.
bool AnyTranslucent(TBitmap* image)
{
    for (int y = 0; y < image->GetHeight(); ++y) {
        const auto* row = static_cast<const Byte*>(image->GetScanLine(y));
        for (int x = 0; x < image->GetWidth(); ++x)
            if (row[x * 4 + 3] != 255)
                return true;
    }
    return false;
}

} // namespace

TPngImage::TPngImage() = default;

TPngImage::~TPngImage() = default;

bool TPngImage::GetEmpty() const { return !image_ || image_->GetEmpty(); }

int TPngImage::GetWidth() const { return image_ ? image_->GetWidth() : 0; }

int TPngImage::GetHeight() const { return image_ ? image_->GetHeight() : 0; }

// The one way a new bitmap comes in: drops the premultiplied copy made from the old one and works
// out the alpha format anew. It leaves data_ alone, so each caller must clear or replace that and
// then call Changed.
void TPngImage::TakeImage(TOwned<TBitmap> image)
{
    drawn_.reset();
    image_ = std::move(image);
    hasAlpha_ = image_ && !image_->GetEmpty() && AnyTranslucent(image_.get());
    if (image_)
        image_->SetAlphaFormat(hasAlpha_ ? afDefined : afIgnored);
}

void TPngImage::SetSize(int AWidth, int AHeight)
{
    if (AWidth == GetWidth() && AHeight == GetHeight())
        return;
    TOwned<TBitmap> resized(New<TBitmap>());
    resized->SetPixelFormat(pf32bit);
    if (image_)
        resized->Assign(image_.get());
    // The new area starts fully transparent.
    resized->GetCanvas()->GetBrush()->SetColor(clBlack);
    resized->SetSize(AWidth, AHeight);
    // The kept bytes describe the old size; cleared, they are encoded anew at the next save.
    data_.clear();
    TakeImage(std::move(resized));
    Changed(this);
}

// The range check for both pixel readers. The pointer holds only as long as image_ stays as it is.
const DWORD* TPngImage::Pixel(int X, int Y) const
{
    if (GetEmpty() || X < 0 || Y < 0 || X >= GetWidth() || Y >= GetHeight())
        throw EInvalidGraphicOperation(L"Pixel index out of range");
    return static_cast<const DWORD*>(image_->GetScanLine(Y)) + X;
}

TColor TPngImage::GetPixel(int X, int Y) const
{
    // A pixel reads as 0xAARRGGBB while TColor has red lowest: 0xFF102030 becomes 0x302010.
    DWORD p = *Pixel(X, Y);
    return static_cast<TColor>(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
}

Byte TPngImage::GetAlpha(int X, int Y) const { return static_cast<Byte>(*Pixel(X, Y) >> 24); }

void TPngImage::LoadFromStream(TStream* Stream)
{
    // Takes everything from the position to the stream's end, so the picture must be the last
    // thing in it.
    Int64 size = Stream->GetSize() - Stream->GetPosition();
    if (size <= 0)
        throw EInvalidGraphic(InvalidPng);
    std::vector<Byte> bytes(static_cast<size_t>(size));
    Stream->ReadBuffer(bytes.data(), size);
    // Decoded before any member changes: if the data is refused, the old picture and its bytes
    // stay.
    TakeImage(DecodePng(bytes));
    data_ = std::move(bytes);
    Changed(this);
}

void TPngImage::SaveToStream(TStream* Stream)
{
    if (GetEmpty())
        return;
    // A loaded picture is written back byte for byte; one made or changed here is encoded at the
    // first save and the result kept until the next change.
    if (data_.empty())
        data_ = EncodePng(image_.get());
    Stream->WriteBuffer(data_.data(), static_cast<Int64>(data_.size()));
}

void TPngImage::Draw(TCanvas* ACanvas, const TRect& Rect)
{
    if (GetEmpty())
        return;
    if (image_->GetAlphaFormat() != afDefined) {
        ACanvas->StretchDraw(Rect, image_.get());
        return;
    }
    // Premultiplied once, not in a copy of the whole picture at every draw.
    if (!drawn_) {
        TOwned<TBitmap> drawn(New<TBitmap>());
        drawn->Assign(image_.get());
        PremultiplyAlpha(drawn.get());
        // Stored only once premultiplied, so an exception on the way leaves no half-made copy for
        // the next draw.
        drawn_ = std::move(drawn);
    }
    ACanvas->StretchDraw(Rect, drawn_.get());
}

void TPngImage::Assign(TPersistent* Source)
{
    if (!Source) {
        image_.reset();
        drawn_.reset();
        data_.clear();
        hasAlpha_ = false;
        Changed(this);
    } else if (auto* png = dynamic_cast<TPngImage*>(Source)) {
        if (png == this)
            return;
        TOwned<TBitmap> copy;
        if (png->image_) {
            copy.reset(New<TBitmap>());
            copy->Assign(png->image_.get());
        }
        TakeImage(std::move(copy));
        // With the source's bytes taken along, a save of either gives the same file.
        data_ = png->data_;
        Changed(this);
    } else if (auto* bitmap = dynamic_cast<TBitmap*>(Source)) {
        // A bitmap's fourth byte is alpha only when the bitmap says so.
        bool keepAlpha = bitmap->GetPixelFormat() == pf32bit && bitmap->GetAlphaFormat() != afIgnored;
        TOwned<TBitmap> copy(New<TBitmap>());
        copy->Assign(bitmap);
        copy->SetPixelFormat(pf32bit);
        // From here the copy no longer tells how its source stored alpha, so the loop asks the
        // source; TakeImage sets the final format.
        copy->SetAlphaFormat(afIgnored);
        if (!copy->GetEmpty()) {
            for (int y = 0; y < copy->GetHeight(); ++y) {
                auto* row = static_cast<Byte*>(copy->GetScanLine(y));
                for (int x = 0; x < copy->GetWidth(); ++x) {
                    Byte* p = row + x * 4;
                    // Premultiplied colours are turned back to straight ones: 64 at alpha 128
                    // gives 64 * 255 / 128 = 127. A colour above its alpha, such as 200 at 100,
                    // would give 510 and is held to 255. Alpha 0 is left out, as it would divide
                    // by zero.
                    if (!keepAlpha)
                        p[3] = 255;
                    else if (bitmap->GetAlphaFormat() == afPremultiplied && p[3] != 0)
                        for (int c = 0; c < 3; ++c)
                            p[c] = static_cast<Byte>(std::min(255, p[c] * 255 / p[3]));
                }
            }
        }
        data_.clear();
        TakeImage(std::move(copy));
        Changed(this);
    } else {
        TGraphic::Assign(Source);
    }
}

// Hands the bitmap to the caller and leaves this picture empty; the result is null when there was
// none.
TOwned<TBitmap> TPngImage::ReleaseImage()
{
    TOwned<TBitmap> image = std::move(image_);
    drawn_.reset();
    data_.clear();
    hasAlpha_ = false;
    Changed(this);
    return image;
}

void TPngImage::AssignTo(TPersistent* Dest)
{
    // The bitmap receives straight alpha, not the premultiplied copy Draw uses.
    if (auto* bitmap = dynamic_cast<TBitmap*>(Dest)) {
        if (GetEmpty())
            bitmap->Assign(nullptr);
        else
            bitmap->Assign(image_.get());
    } else {
        TGraphic::AssignTo(Dest);
    }
}

// ---------------------------------------------------------------------------
void PngImage_Initialize()
{
    TPicture::RegisterFileFormat(L"png", L"Portable Network Graphics", GraphicClass<TPngImage>());
}

// Must name the same class as the registration above.
void PngImage_Finalize() { TPicture::UnregisterGraphicClass(GraphicClass<TPngImage>()); }
