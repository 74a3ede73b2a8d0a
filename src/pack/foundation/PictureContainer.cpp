#include "PictureContainer.h"

#include "AdvGDIP.h"
#include "BitmapAlpha.h"
#include "GifReader.h"
#include "Jpeg.h"
#include "MetafileCheck.h"
#include "MetafileDestination.h"
#include "PixelLimit.h"
#include "PngImage.h"
#include "SysUtils.h"
#include "WicCodec.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Steps every picture of a list (all of them, not only up to the first
// that advances); True when any advanced.
template <class PictureAt>
bool StepPictures(int count, PictureAt pictureAt)
{
    bool advanced = false;
    for (int i = 0; i < count; ++i)
        if (THTMLPicture* picture = pictureAt(i))
            advanced = picture->Step() || advanced;
    return advanced;
}

Word WordAt(const std::vector<Byte>& data, std::size_t at)
{
    return at + 1 < data.size() ? static_cast<Word>(data[at] | (data[at + 1] << 8)) : 0;
}

// A picture a text names by a file address may come from outside data: it
// is held to the same limit as a cell's picture.
constexpr Int64 MaxFilePicturePixels = 4096ll * 4096;

enum class TPictureKind { Unknown, Bitmap, Icon, Png, Jpeg, Gif, Tiff, Metafile };

// The kind of a picture's bytes, by the signatures the platform's picture
// decoders answer to, so that no raster picture reaches the platform's
// drawing but through a reader below.
TPictureKind KindOf(const std::vector<Byte>& Data)
{
    const auto starts = [&](const char* sign, std::size_t length, std::size_t at = 0) {
        return Data.size() >= at + length && std::memcmp(Data.data() + at, sign, length) == 0;
    };
    if (starts("BM", 2))
        return TPictureKind::Bitmap;
    if (starts("\x89PNG\r\n\x1A\n", 8))
        return TPictureKind::Png;
    if (starts("\xFF\xD8", 2))
        return TPictureKind::Jpeg;
    if (starts("GIF", 3))
        return TPictureKind::Gif;
    if (starts("II*\0", 4) || starts("MM\0*", 4))
        return TPictureKind::Tiff;
    if (starts("\0\0\1\0", 4) || starts("\0\0\2\0", 4))
        return TPictureKind::Icon;
    if (IsMetafileData(Data.data(), Data.size()))
        return TPictureKind::Metafile;
    return TPictureKind::Unknown;
}

template <class TReader>
TOwned<TReader> ReadWith(const std::vector<Byte>& Data)
{
    TOwned<TReader> picture(New<TReader>());
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    stream->WriteBuffer(Data.data(), static_cast<Int64>(Data.size()));
    stream->SetPosition(0);
    picture->LoadFromStream(stream.get());
    return picture;
}

template <class TReader>
TOwned<TGraphic> AsGraphic(TOwned<TReader> Picture)
{
    return TOwned<TGraphic>(Picture.release());
}

// Decoded pixels as they are drawn: straight alpha (a translucent PNG, any
// TIFF from the imaging component) is premultiplied once here, as each draw
// of it would otherwise premultiply a copy of the whole picture.
TOwned<TGraphic> DrawnPixels(TOwned<TBitmap> Pixels)
{
    PremultiplyAlpha(Pixels.get());
    return AsGraphic(std::move(Pixels));
}

// A raster picture decoded by the one reader that both holds the size it
// reads against the limit in force and decodes the pixels, so that the size
// judged is the size decoded; null for a metafile, which is drawn at the
// size it is drawn. What is decoded keeps only what is drawn, not the
// picture's bytes, which their holder keeps.
TOwned<TGraphic> DecodedPicture(const std::vector<Byte>& Data)
{
    switch (KindOf(Data)) {
    case TPictureKind::Bitmap:
        return AsGraphic(ReadWith<TBitmap>(Data));
    case TPictureKind::Icon: {
        // The icon keeps its file's bytes for saving; the decoding keeps the
        // platform's icon alone.
        TOwned<TIcon> drawn(New<TIcon>());
        drawn->SetHandle(ReadWith<TIcon>(Data)->ReleaseHandle());
        return AsGraphic(std::move(drawn));
    }
    case TPictureKind::Png:
        return DrawnPixels(ReadWith<TPngImage>(Data)->ReleaseImage());
    case TPictureKind::Jpeg:
        return AsGraphic(ReadWith<TJPEGImage>(Data)->ReleaseBitmap());
    case TPictureKind::Gif: {
        TOwned<TGifPicture> gif(New<TGifPicture>());
        gif->LoadToDraw(Data);
        return AsGraphic(std::move(gif));
    }
    case TPictureKind::Tiff:
        return DrawnPixels(DecodeWithCodec(Data, GUID_ContainerFormatTiff, L"TIFF image is not valid"));
    case TPictureKind::Metafile:
        return nullptr;
    case TPictureKind::Unknown:
        break;
    }
    throw EInvalidGraphic(L"Unsupported picture format");
}

// A metafile played at Width x Height into a bitmap of premultiplied
// alpha: played over black and over white, the two give each pixel's colour
// and how much the metafile covers it, so that drawn it shows what lies
// below where the metafile paints nothing, as when it is played onto the
// canvas itself. Null when the platform cannot read it.
TOwned<TGraphic> PlayedMetafile(const std::vector<Byte>& Data, int Width, int Height)
{
    const TGPDecodedImage image(Data.data(), Data.size());
    if (!image.Image())
        return nullptr;
    const auto playedOver = [&](TColor background) {
        TOwned<TBitmap> played(New<TBitmap>());
        played->SetPixelFormat(pf32bit);
        played->SetSize(Width, Height);
        TCanvas* canvas = played->GetCanvas();
        canvas->GetBrush()->SetColor(background);
        canvas->GetBrush()->SetStyle(bsSolid);
        canvas->FillRect(TRect(0, 0, Width, Height));
        {
            TGPGraphics graphics(canvas->GetHandle());
            graphics.DrawImageRect(image.Image(), 0, 0, Width, Height);
        }
        GdiFlush();
        return played;
    };
    TOwned<TBitmap> played = playedOver(clBlack);
    const TOwned<TBitmap> overWhite = playedOver(clWhite);
    AlphaFromBlackAndWhite(played.get(), overWhite.get());
    return AsGraphic(std::move(played));
}

// A bitmap of Width x Height and 32 bits a pixel, all black and see-through.
TOwned<TBitmap> ClearBitmap(int Width, int Height)
{
    TOwned<TBitmap> bitmap(New<TBitmap>());
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(Width, Height);
    for (int y = 0; y < Height; ++y)
        std::memset(bitmap->GetScanLine(y), 0, std::size_t(Width) * 4);
    return bitmap;
}

// What a decoding drawn into Width x Height shows, to be drawn pixel for
// pixel in its place: drawn by the same road (the same stretch, blend or
// transparent copy) into a bitmap of that size, so that the pixels the
// draw keeps are those the decoding would have laid there. A decoding with
// alpha keeps it, blended over nothing; one with a transparent colour keeps
// that colour; any other graphic (an icon, a GIF's frame on its screen) is
// drawn over black and over white for its alpha, as a metafile is played.
// Null for a monochrome bitmap, drawn in the colours of its canvas.
TOwned<TGraphic> DrawnAtSize(TGraphic* Decoded, const int Width, const int Height)
{
    const TRect all(0, 0, Width, Height);
    auto* bitmap = dynamic_cast<TBitmap*>(Decoded);
    if (bitmap && bitmap->GetPixelFormat() == pf32bit && bitmap->GetAlphaFormat() != afIgnored) {
        TOwned<TBitmap> drawn = ClearBitmap(Width, Height);
        drawn->GetCanvas()->StretchDraw(all, bitmap);
        GdiFlush();
        drawn->SetAlphaFormat(afPremultiplied);
        return AsGraphic(std::move(drawn));
    }
    // A monochrome bitmap takes the colours of the canvas it is drawn on.
    if (bitmap && bitmap->GetMonochrome())
        return nullptr;
    if (bitmap) {
        // As the bitmap draws itself: stretched colour on colour, then, for
        // a transparent one, the colour left out at the size drawn.
        TOwned<TBitmap> drawn = ClearBitmap(Width, Height);
        const HDC target = drawn->GetCanvas()->GetHandle();
        SetStretchBltMode(target, COLORONCOLOR);
        StretchBlt(target, 0, 0, Width, Height, bitmap->GetCanvas()->GetHandle(), 0, 0, bitmap->GetWidth(),
                   bitmap->GetHeight(), SRCCOPY);
        GdiFlush();
        if (bitmap->GetTransparent()) {
            drawn->SetTransparentColor(static_cast<TColor>(ColorToRGB(bitmap->GetTransparentColor()) & 0xFFFFFF));
            drawn->SetTransparent(true);
        }
        return AsGraphic(std::move(drawn));
    }
    const auto drawnOver = [&](TColor background) {
        TOwned<TBitmap> drawn = ClearBitmap(Width, Height);
        drawn->GetCanvas()->GetBrush()->SetColor(background);
        drawn->GetCanvas()->GetBrush()->SetStyle(bsSolid);
        drawn->GetCanvas()->FillRect(all);
        drawn->GetCanvas()->StretchDraw(all, Decoded);
        GdiFlush();
        return drawn;
    };
    TOwned<TBitmap> drawn = drawnOver(clBlack);
    const TOwned<TBitmap> overWhite = drawnOver(clWhite);
    AlphaFromBlackAndWhite(drawn.get(), overWhite.get());
    return AsGraphic(std::move(drawn));
}

// Whether a drawing into Rect on the DC covers as many of the device's
// pixels as Rect has, upright: a bitmap of Rect's size then shows what
// playing there shows. A printer or a recording takes the metafile's own
// records instead, and a mapping or a transform other pixels.
bool PlayedPixelForPixel(HDC DC, const TRect& Rect)
{
    XFORM transform{};
    const int technology = GetDeviceCaps(DC, TECHNOLOGY);
    return (technology == DT_RASDISPLAY) && GetMapMode(DC) == MM_TEXT &&
           (GetGraphicsMode(DC) != GM_ADVANCED ||
            (GetWorldTransform(DC, &transform) && transform.eM11 == 1 && transform.eM12 == 0 &&
             transform.eM21 == 0 && transform.eM22 == 1)) &&
           !(GetLayout(DC) & LAYOUT_RTL) && Rect.Width() > 0 && Rect.Height() > 0;
}

// Bytes a decoded picture holds, at most four a pixel of its size (a GIF
// keeps no more of its first frame than its screen shows).
Int64 DecodedBytes(TGraphic* Picture)
{
    return Int64(Picture->GetWidth()) * Picture->GetHeight() * 4;
}

} // namespace

// ---------------------------------------------------------------------------
// The decoded pictures kept for drawing, least recently drawn first. Their
// bytes together are held to one picture at the pixel limit, so that what is
// shown is drawn without decoding it again, while a grid of many different
// pictures keeps no more than that: the least recently drawn lets go first.
// What a picture keeps is what its draws take (its pixels at the size a
// cell shows them, not its whole decoding), so that as many pictures as a
// window shows stay kept however large their files are.
// One list for every picture, as the memory it bounds is the process's.
class TDecodedKeep {
public:
    static constexpr Int64 MaxBytes = MaxFilePicturePixels * 4;

    // What the picture keeps at Width x Height; null when nothing. Drawn: a
    // draw takes it as it is, which makes it the picture's most recently
    // drawn and the picture the keep's.
    static std::shared_ptr<TGraphic> Use(THTMLPicture* Picture, int Width, int Height, bool Drawn)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (THTMLPicture::TKept& kept : Picture->kept_) {
            if (!kept.Picture || kept.Picture->GetWidth() != Width || kept.Picture->GetHeight() != Height)
                continue;
            std::shared_ptr<TGraphic> found = kept.Picture;
            if (Drawn) {
                kept.Drawn = true;
                if (&kept != &Picture->kept_[0])
                    std::swap(Picture->kept_[0], Picture->kept_[1]);
                Unlink(Picture);
                Link(Picture);
            }
            return found;
        }
        return nullptr;
    }
    // Keeps what was decoded or drawn for the picture (unless another draw
    // kept one of its size first) as its most recently drawn, and lets go
    // what the load alone kept, the older of two, and the least recently
    // drawn other pictures while the total is over. One larger than the
    // whole keep (a picture from the program's own resources, under no
    // limit) serves the draw at hand only.
    static std::shared_ptr<TGraphic> Add(THTMLPicture* Picture, std::shared_ptr<TGraphic> Decoded, Int64 Bytes,
                                         bool Drawn)
    {
        // Freed after the lock is let go.
        std::vector<std::shared_ptr<TGraphic>> released;
        const std::lock_guard<std::mutex> lock(mutex_);
        if (Bytes > MaxBytes)
            return Decoded;
        for (const THTMLPicture::TKept& kept : Picture->kept_)
            if (kept.Picture && kept.Picture->GetWidth() == Decoded->GetWidth() &&
                kept.Picture->GetHeight() == Decoded->GetHeight())
                return kept.Picture;
        // A decoding a draw took stays while sizes come and go: a picture
        // shown at a third size draws each size from it, not from its file
        // decoded again at every paint.
        const auto isDecoding = [Picture](const TGraphic* Kept) {
            return Kept->GetWidth() == Picture->width_ && Kept->GetHeight() == Picture->height_;
        };
        if (Picture->kept_[1].Picture)
            released.push_back(DropOne(Picture, Picture->kept_[1].Drawn && isDecoding(Picture->kept_[1].Picture.get()) &&
                                                        !isDecoding(Decoded.get())
                                                    ? 0
                                                    : 1));
        if (Picture->kept_[0].Picture && !Picture->kept_[0].Drawn)
            released.push_back(DropOne(Picture, 0));
        const bool linked = Picture->kept_[0].Picture != nullptr;
        Picture->kept_[1] = std::move(Picture->kept_[0]);
        Picture->kept_[0] = THTMLPicture::TKept{std::move(Decoded), Bytes, Drawn};
        if (linked)
            Unlink(Picture);
        Link(Picture);
        Picture->keptBytes_ += Bytes;
        bytes_ += Bytes;
        while (bytes_ > MaxBytes) {
            if (first_ != Picture)
                DropAll(first_, released);
            else if (Picture->kept_[1].Picture)
                released.push_back(DropOne(Picture, 1));
            else
                break;
        }
        return Picture->kept_[0].Picture;
    }
    // Whether the picture holds two sizes and no decoding: a third size
    // then keeps a decoding to draw from.
    static bool HoldsTwoSizes(const THTMLPicture* Picture)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (const THTMLPicture::TKept& kept : Picture->kept_)
            if (!kept.Picture || (kept.Picture->GetWidth() == Picture->width_ &&
                                  kept.Picture->GetHeight() == Picture->height_))
                return false;
        return true;
    }
    static void Release(THTMLPicture* Picture)
    {
        std::vector<std::shared_ptr<TGraphic>> released;
        const std::lock_guard<std::mutex> lock(mutex_);
        DropAll(Picture, released);
    }

private:
    static void Link(THTMLPicture* Picture)
    {
        Picture->keptBefore_ = last_;
        Picture->keptAfter_ = nullptr;
        (last_ ? last_->keptAfter_ : first_) = Picture;
        last_ = Picture;
    }
    static void Unlink(THTMLPicture* Picture)
    {
        (Picture->keptBefore_ ? Picture->keptBefore_->keptAfter_ : first_) = Picture->keptAfter_;
        (Picture->keptAfter_ ? Picture->keptAfter_->keptBefore_ : last_) = Picture->keptBefore_;
        Picture->keptBefore_ = Picture->keptAfter_ = nullptr;
    }
    // Under the lock; a draw in progress keeps its own share until it ends,
    // and the caller frees what is handed back after the lock.
    static std::shared_ptr<TGraphic> DropOne(THTMLPicture* Picture, int Index)
    {
        THTMLPicture::TKept& kept = Picture->kept_[Index];
        std::shared_ptr<TGraphic> released = std::move(kept.Picture);
        bytes_ -= kept.Bytes;
        Picture->keptBytes_ -= kept.Bytes;
        kept = THTMLPicture::TKept{};
        if (Index == 0)
            std::swap(Picture->kept_[0], Picture->kept_[1]);
        if (!Picture->kept_[0].Picture)
            Unlink(Picture);
        return released;
    }
    static void DropAll(THTMLPicture* Picture, std::vector<std::shared_ptr<TGraphic>>& Released)
    {
        while (Picture->kept_[0].Picture)
            Released.push_back(DropOne(Picture, 0));
    }

    static inline std::mutex mutex_;
    static inline THTMLPicture* first_ = nullptr;
    static inline THTMLPicture* last_ = nullptr;
    static inline Int64 bytes_ = 0;
};

// ---------------------------------------------------------------------------
THTMLPicture::THTMLPicture() = default;
THTMLPicture::~THTMLPicture() { TDecodedKeep::Release(this); }

void THTMLPicture::Reset()
{
    TDecodedKeep::Release(this);
    isEmpty_ = true;
    decodable_ = false;
    frameCount_ = -1;
    nextCount_ = -1;
    timerCount_ = -1;
    frame_ = 1;
    width_ = 0;
    height_ = 0;
}

void THTMLPicture::Assign(TPersistent* Source)
{
    if (auto* other = dynamic_cast<THTMLPicture*>(Source)) {
        // Taken before the reset, which would clear a picture assigned to itself.
        const bool stretched = other->stretched_;
        const int frame = other->frame_;
        String id = other->id_;
        std::vector<Byte> data = other->data_;
        const bool empty = other->isEmpty_;
        Reset();
        stretched_ = stretched;
        frame_ = frame;
        id_ = std::move(id);
        data_ = std::move(data);
        isEmpty_ = empty;
        ReadImageInfo();
        Changed(this);
        return;
    }
    TGraphic* graphic = dynamic_cast<TGraphic*>(Source);
    if (auto* picture = dynamic_cast<TPicture*>(Source))
        graphic = picture->GetGraphic();
    else if (Source && !graphic)
        return TGraphic::Assign(Source);
    Reset();
    // Nothing to copy (no source, or a picture holder without a graphic): empty.
    if (!graphic) {
        data_.clear();
        return;
    }
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    graphic->SaveToStream(stream.get());
    stream->SetPosition(0);
    LoadFromStream(stream.get());
}

void THTMLPicture::StoreBytes(TStream* Stream)
{
    Stream->SetPosition(0);
    data_.resize(static_cast<std::size_t>(Stream->GetSize()));
    if (!data_.empty())
        Stream->ReadBuffer(data_.data(), static_cast<Int64>(data_.size()));
    isEmpty_ = false;
    // A new picture has its own frames.
    frameCount_ = -1;
}

void THTMLPicture::LoadFromStream(TStream* Stream)
{
    if (!Stream)
        return;
    StoreBytes(Stream);
    ReadImageInfo();
    Changed(this);
}

void THTMLPicture::SaveToStream(TStream* Stream)
{
    if (Stream && !data_.empty())
        Stream->WriteBuffer(data_.data(), static_cast<Int64>(data_.size()));
}

void THTMLPicture::ReadData(TStream* Stream)
{
    if (!Stream)
        return;
    StoreBytes(Stream);
    ReadImageInfo();
}

void THTMLPicture::WriteData(TStream* Stream)
{
    SaveToStream(Stream);
}

void THTMLPicture::LoadFromFile(const String& FileName)
{
    try {
        TOwned<TFileStream> stream = OpenPictureFile(FileName);
        LoadFromStream(stream.get());
    } catch (const std::exception&) {
        Reset();
        data_.clear();
    }
}

void THTMLPicture::LoadFromResourceName(HINSTANCE Instance, const String& Name)
{
    if (!FindResourceW(Instance, Name.c_str(), RT_RCDATA))
        return;
    TOwned<TResourceStream> stream(New<TResourceStream>(Instance, Name, RT_RCDATA));
    LoadFromStream(stream.get());
}

void THTMLPicture::LoadFromResourceID(HINSTANCE Instance, int ResID)
{
    TOwned<TResourceStream> stream(New<TResourceStream>(Instance, ResID, RT_RCDATA));
    LoadFromStream(stream.get());
}

void THTMLPicture::LoadFromURL(const String& URL)
{
    const String upper = UpperCase(URL);
    if (upper.compare(0, 6, L"RES://") == 0) {
        id_ = URL;
        if (URL.size() > 6)
            LoadFromResourceName(HInstance(), URL.substr(6));
    } else if (upper.compare(0, 7, L"FILE://") == 0) {
        id_ = URL;
        // A text's picture address may come from outside data (a cell of a
        // cells file, the clipboard, a drop): it is read only when it names
        // a file on a local drive, never a server, a device or a namespace.
        if (URL.size() > 7 && IsLocalFileName(URL.substr(7))) {
            TPixelLimitScope limit(MaxFilePicturePixels);
            LoadFromFile(URL.substr(7));
        }
    } else if (!asynch_) {
        url_ = URL;
        id_ = URL;
    } else if (!threadBusy_) {
        url_ = URL;
        threadBusy_ = true;
        New<TDownLoadThread>(this);
    }
}

void THTMLPicture::SetFrame(int Value)
{
    frame_ = Value;
    if (data_.empty())
        return;
    ReadImageInfo();
    if (OnFrameChange)
        OnFrameChange(this);
}

void THTMLPicture::FrameNext()
{
    frame_ = frame_ < FrameCount() ? frame_ + 1 : 1;
}

void THTMLPicture::FramePrev()
{
    frame_ = frame_ < 2 ? FrameCount() : frame_ - 1;
}

bool THTMLPicture::Step()
{
    if (FrameCount() < 2 || isEmpty_)
        return false;
    if (nextCount_ < 0)
        nextCount_ = GetFrameDelay(frame_);
    bool advanced = false;
    if (timerCount_ * 10 >= nextCount_) {
        FrameNext();
        ReadImageInfo();
        nextCount_ += GetFrameDelay(frame_);
        advanced = true;
    }
    ++timerCount_;
    return advanced;
}

bool THTMLPicture::IsGIF() const
{
    return data_.size() >= 5 && std::memcmp(data_.data(), "GIF8", 4) == 0;
}

std::vector<std::size_t> THTMLPicture::FrameRecords() const
{
    // A graphic control extension followed by an image descriptor.
    std::vector<std::size_t> records;
    for (std::size_t i = 0; i + 9 < data_.size(); ++i)
        if (data_[i] == 0x21 && data_[i + 1] == 0xF9 && data_[i + 2] == 0x04 && data_[i + 8] == 0x2C)
            records.push_back(i);
    return records;
}

int THTMLPicture::FrameCount()
{
    if (!IsGIF())
        return -1;
    if (frameCount_ < 0)
        frameCount_ = static_cast<int>(FrameRecords().size());
    return frameCount_;
}

int THTMLPicture::GetFrameDelay(int N) const
{
    if (!IsGIF())
        return -1;
    const auto records = FrameRecords();
    if (N < 1 || N > static_cast<int>(records.size()))
        return -1;
    return WordAt(data_, records[N - 1] + 4);
}

void THTMLPicture::ReadImageInfo()
{
    // What was decoded or played of the bytes before goes with them.
    TDecodedKeep::Release(this);
    if (data_.empty())
        return;
    width_ = height_ = 0;
    if (IsGIF()) {
        const auto records = FrameRecords();
        if (!records.empty()) {
            animMaxX_ = WordAt(data_, 6);
            animMaxY_ = WordAt(data_, 8);
        }
        if (frame_ >= 1 && frame_ <= static_cast<int>(records.size())) {
            const std::size_t descriptor = records[frame_ - 1] + 9;
            frameXPos_ = WordAt(data_, descriptor);
            frameYPos_ = WordAt(data_, descriptor + 2);
            frameXSize_ = WordAt(data_, descriptor + 4);
            frameYSize_ = WordAt(data_, descriptor + 6);
        }
    }
    decodable_ = false;
    readsDestination_ = false;
    if (KindOf(data_) == TPictureKind::Metafile) {
        // A metafile the platform cannot read, damaged records among them,
        // is refused under a limit as a raster picture is.
        const TGPDecodedImage image(data_.data(), data_.size());
        if (!image.Image()) {
            if (PixelLimit() > 0)
                throw EInvalidGraphic(L"Metafile is not valid");
            return;
        }
        // Its size is held as a raster picture's is: refused under a limit,
        // no picture without one.
        // The platform answers a negative size as a huge unsigned one.
        const int width = static_cast<int>(image.Image()->GetWidth());
        const int height = static_cast<int>(image.Image()->GetHeight());
        try {
            CheckMetafileSize(width, height);
        } catch (const std::exception&) {
            if (PixelLimit() > 0)
                throw;
            return;
        }
        width_ = width;
        height_ = height;
        readsDestination_ = MetafileReadsDestination(data_.data(), data_.size());
        decodable_ = true;
        return;
    }
    // Under a limit (outside data) a picture its reader cannot read is
    // refused as one over the limit is; otherwise the bytes stay as they
    // are, with no size and nothing to draw.
    try {
        TOwned<TGraphic> picture = DecodedPicture(data_);
        width_ = picture->GetWidth();
        height_ = picture->GetHeight();
        decodable_ = true;
        // A picture is loaded to be shown: its first draw takes this decoding.
        Keep(std::move(picture), false);
    } catch (const std::exception&) {
        if (PixelLimit() > 0)
            throw;
    }
}

void THTMLPicture::Draw(TCanvas* ACanvas, const TRect& Rect)
{
    if (isEmpty_ || data_.empty() || !decodable_)
        return;
    const bool metafile = KindOf(data_) == TPictureKind::Metafile;
    // Kept at the size it is drawn at, pixel for pixel, while the size
    // stays: a huge metafile costs its play at every paint, a large raster
    // picture its decoding whenever the keep let it go. One whose pixels at
    // that size would not fit the keep is drawn from its decoding or played
    // where it is drawn, as is a metafile whose kept playing would not keep
    // what it does to what lies below, and a raster picture drawn no
    // smaller than it is (its decoding costs no more) or in the colours of
    // the canvas (a monochrome bitmap). An icon is drawn from its decoding
    // too: its mask may invert what lies below, which no kept bitmap keeps.
    if (PlayedPixelForPixel(ACanvas->GetHandle(), Rect) &&
        Int64(Rect.Width()) * Rect.Height() * 4 <= TDecodedKeep::MaxBytes &&
        (metafile ? !readsDestination_
                  : KindOf(data_) != TPictureKind::Icon &&
                        Int64(Rect.Width()) * Rect.Height() < Int64(width_) * height_)) {
        if (const std::shared_ptr<TGraphic> drawn = AtSize(Rect.Width(), Rect.Height())) {
            ACanvas->Draw(Rect.left, Rect.top, drawn.get());
            return;
        }
    }
    if (metafile) {
        const TGPDecodedImage image(data_.data(), data_.size());
        if (!image.Image())
            return;
        TGPGraphics graphics(ACanvas->GetHandle());
        graphics.DrawImageRect(image.Image(), Rect.left, Rect.top, Rect.Width(), Rect.Height());
        return;
    }
    const std::shared_ptr<TGraphic> picture = Decoded();
    if (picture)
        ACanvas->StretchDraw(Rect, picture.get());
}

std::shared_ptr<TGraphic> THTMLPicture::Decoded()
{
    if (std::shared_ptr<TGraphic> kept = TDecodedKeep::Use(this, width_, height_, true))
        return kept;
    // Let go since: decoded again by the reader that judged its size at the load.
    TOwned<TGraphic> picture;
    try {
        picture = DecodedPicture(data_);
    } catch (const std::exception&) {
        return nullptr;
    }
    return Keep(std::move(picture), true);
}

std::shared_ptr<TGraphic> THTMLPicture::AtSize(int Width, int Height)
{
    if (std::shared_ptr<TGraphic> kept = TDecodedKeep::Use(this, Width, Height, true))
        return kept;
    TOwned<TGraphic> drawn;
    if (KindOf(data_) == TPictureKind::Metafile) {
        drawn = PlayedMetafile(data_, Width, Height);
    } else {
        // From the decoding the load kept, or one made for this alone.
        std::shared_ptr<TGraphic> decoded = TDecodedKeep::Use(this, width_, height_, false);
        if (!decoded && TDecodedKeep::HoldsTwoSizes(this))
            decoded = Decoded();
        if (!decoded) {
            try {
                decoded = Prepared(DecodedPicture(data_));
            } catch (const std::exception&) {
                return nullptr;
            }
        }
        drawn = DrawnAtSize(decoded.get(), Width, Height);
    }
    if (!drawn)
        return nullptr;
    const Int64 bytes = DecodedBytes(drawn.get());
    return TDecodedKeep::Add(this, std::shared_ptr<TGraphic>(drawn.release(), TObjectDeleter()), bytes, true);
}

std::shared_ptr<TGraphic> THTMLPicture::Prepared(TOwned<TGraphic> Picture) const
{
    if (auto* bitmap = dynamic_cast<TBitmap*>(Picture.get()); bitmap && KindOf(data_) == TPictureKind::Bitmap) {
        // Bitmaps show through where they have the colour of their bottom-left pixel.
        bitmap->SetTransparentMode(tmAuto);
        bitmap->SetTransparent(true);
    }
    return std::shared_ptr<TGraphic>(Picture.release(), TObjectDeleter());
}

std::shared_ptr<TGraphic> THTMLPicture::Keep(TOwned<TGraphic> Picture, bool Drawn)
{
    const Int64 bytes = DecodedBytes(Picture.get());
    return TDecodedKeep::Add(this, Prepared(std::move(Picture)), bytes, Drawn);
}

// ---------------------------------------------------------------------------
TDownLoadThread::TDownLoadThread(THTMLPicture* Picture) : TThread(false), HTMLPicture(Picture)
{
    SetFreeOnTerminate(true);
}

// ---------------------------------------------------------------------------
THTMLPictureCache::~THTMLPictureCache()
{
    ClearPictures();
}

THTMLPicture* THTMLPictureCache::AddPicture()
{
    auto* picture = New<THTMLPicture>();
    Add(picture);
    return picture;
}

TGraphic* THTMLPictureCache::FindPicture(const String& ID) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetPicture(i)->GetID() == ID)
            return GetPicture(i);
    return nullptr;
}

void THTMLPictureCache::ClearPictures()
{
    for (int i = 0; i < Count(); ++i)
        GetPicture(i)->Free();
    Clear();
}

bool THTMLPictureCache::Animate()
{
    return StepPictures(Count(), [this](int i) { return GetPicture(i); });
}

// ---------------------------------------------------------------------------
TPictureItem::TPictureItem(TCollection* Collection) : TCollectionItem(Collection) {}

TPictureItem::~TPictureItem() = default;

void TPictureItem::AfterConstruction()
{
    picture_.reset(CreatePicture());
    TCollectionItem::AfterConstruction();
}

TGraphic* TPictureItem::CreatePicture()
{
    return New<THTMLPicture>();
}

void TPictureItem::Assign(TPersistent* Source)
{
    auto* other = dynamic_cast<TPictureItem*>(Source);
    if (!other)
        return TCollectionItem::Assign(Source);
    name_ = other->name_;
    tag_ = other->tag_;
    picture_->Assign(other->picture_.get());
}

TPictureCollection::TPictureCollection(TComponent* AOwner)
    : TTypedCollection(AOwner)
{
}

bool TPictureCollection::Animate()
{
    return StepPictures(Count(), [this](int i) { return dynamic_cast<THTMLPicture*>(GetItem(i)->GetPicture()); });
}

// ---------------------------------------------------------------------------
TPictureContainer::TPictureContainer(TComponent* AOwner) : TComponent(AOwner) {}

TPictureContainer::~TPictureContainer() = default;

void TPictureContainer::AfterConstruction()
{
    TComponent::AfterConstruction();
    items_.reset(CreateItems());
}

TPictureCollection* TPictureContainer::CreateItems()
{
    return New<TPictureCollection>(this);
}

TGraphic* TPictureContainer::FindPicture(const String& Name) const
{
    for (int i = 0; i < items_->Count(); ++i)
        if (SameText(items_->GetItem(i)->GetName(), Name))
            return items_->GetItem(i)->GetPicture();
    return nullptr;
}

Cardinal TPictureContainer::GetVersionNr() const
{
    constexpr Cardinal major = 2, minor = 0, release = 0, build = 0;
    return MAKELONG(MAKEWORD(build, release), MAKEWORD(minor, major));
}

String TPictureContainer::GetVersion() const
{
    const Cardinal nr = GetVersionNr();
    return Format(L"%d.%d.%d.%d", static_cast<int>(HIBYTE(HIWORD(nr))), static_cast<int>(LOBYTE(HIWORD(nr))),
                  static_cast<int>(HIBYTE(LOWORD(nr))), static_cast<int>(LOBYTE(LOWORD(nr))));
}
