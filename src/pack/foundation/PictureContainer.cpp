#include "PictureContainer.h"

#include "AdvGDIP.h"
#include "PixelLimit.h"
#include "SysUtils.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>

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

// Reads of a header that never go past its bytes: what lies beyond reads 0.
struct THeaderBytes {
    const Byte* Data;
    std::size_t Size;
    uint32_t At(std::size_t I) const { return I < Size ? Data[I] : 0; }
    uint32_t LE16(std::size_t I) const { return At(I) | At(I + 1) << 8; }
    uint32_t LE32(std::size_t I) const { return LE16(I) | LE16(I + 2) << 16; }
    uint32_t BE16(std::size_t I) const { return At(I) << 8 | At(I + 1); }
    uint32_t BE32(std::size_t I) const { return BE16(I) << 16 | BE16(I + 2); }
    bool Starts(const char* Sign, std::size_t Length) const
    {
        return Size >= Length && std::memcmp(Data, Sign, Length) == 0;
    }
    THeaderBytes From(std::size_t Offset) const
    {
        return Offset < Size ? THeaderBytes{Data + Offset, Size - Offset} : THeaderBytes{Data, 0};
    }
};

struct TStatedSize {
    Int64 Width = 0, Height = 0;
    void Take(Int64 W, Int64 H)
    {
        // In doubles: a header states up to 2^32 a side.
        if (W > 0 && H > 0 && static_cast<double>(W) * H > static_cast<double>(Width) * Height) {
            Width = W;
            Height = H;
        }
    }
};

// The largest picture a JPEG's frame headers state.
bool JpegStatedSize(const THeaderBytes& B, TStatedSize& Size)
{
    bool found = false;
    std::size_t at = 2;
    while (at + 4 <= B.Size) {
        // Stray bytes before a marker are skipped, as the decoder skips them.
        if (B.At(at) != 0xFF) {
            ++at;
            continue;
        }
        const uint32_t marker = B.At(at + 1);
        if (marker == 0xFF) {   // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)   // end, or the scan's data
            break;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            Size.Take(B.BE16(at + 7), B.BE16(at + 5));
            found = true;
        }
        at += 2 + B.BE16(at + 2);
    }
    return found;
}

// The first picture's size in a TIFF, from its first directory.
bool TiffStatedSize(const THeaderBytes& B, TStatedSize& Size)
{
    const bool little = B.At(0) == 'I';
    const auto u16 = [&](std::size_t I) { return little ? B.LE16(I) : B.BE16(I); };
    const auto u32 = [&](std::size_t I) { return little ? B.LE32(I) : B.BE32(I); };
    const std::size_t dir = u32(4);
    const uint32_t entries = u16(dir);
    Int64 width = -1, height = -1;
    for (uint32_t i = 0; i < entries && dir + 2 + 12 * (i + 1) <= B.Size; ++i) {
        const std::size_t entry = dir + 2 + 12 * i;
        const uint32_t tag = u16(entry), type = u16(entry + 2);
        const Int64 value = type == 3 ? u16(entry + 8) : u32(entry + 8);
        if (tag == 256)
            width = value;
        else if (tag == 257)
            height = value;
    }
    if (width < 0 || height < 0)
        return false;
    Size.Take(width, height);
    return true;
}

bool StatedSize(const THeaderBytes& B, TStatedSize& Size, bool InIcon = false);

// Every image of an icon or cursor, by its own header where it has one.
bool IconStatedSize(const THeaderBytes& B, TStatedSize& Size)
{
    const uint32_t count = B.LE16(4);
    for (uint32_t i = 0; i < count && 6 + 16 * (i + 1) <= B.Size; ++i) {
        const std::size_t entry = 6 + 16 * i;
        const uint32_t w = B.At(entry), h = B.At(entry + 1);
        Size.Take(w ? w : 256, h ? h : 256);
        StatedSize(B.From(B.LE32(entry + 12)), Size, true);
    }
    return count > 0;
}

// Whether the bytes begin as a picture the platform decodes into pixels.
bool HasRasterSignature(const THeaderBytes& B)
{
    return B.Starts("\x89PNG\r\n\x1A\n", 8) || B.Starts("GIF8", 4) || B.Starts("BM", 2) ||
           B.Starts("\xFF\xD8", 2) || B.Starts("II*\0", 4) || B.Starts("MM\0*", 4) ||
           (B.LE16(0) == 0 && (B.LE16(2) == 1 || B.LE16(2) == 2));
}

// The largest picture a file's header states, for the formats the platform
// decodes into pixels; false for the others (a metafile is drawn at the
// size it is drawn) and for a header too short to say.
bool StatedSize(const THeaderBytes& B, TStatedSize& Size, bool InIcon)
{
    if (B.Starts("\x89PNG\r\n\x1A\n", 8)) {
        Size.Take(B.BE32(16), B.BE32(20));
        return B.Size >= 24;
    }
    if (InIcon) {   // an icon's image: a bitmap header stating twice its height
        if (B.Size < 12)
            return false;
        Size.Take(static_cast<int32_t>(B.LE32(4)), std::abs(static_cast<Int64>(static_cast<int32_t>(B.LE32(8)))) / 2);
        return true;
    }
    if (B.Starts("GIF8", 4)) {
        Size.Take(B.LE16(6), B.LE16(8));
        return B.Size >= 10;
    }
    if (B.Starts("BM", 2)) {
        if (B.Size < 26)
            return false;
        if (B.LE32(14) == 12)
            Size.Take(B.LE16(18), B.LE16(20));
        else
            Size.Take(static_cast<int32_t>(B.LE32(18)), std::abs(static_cast<Int64>(static_cast<int32_t>(B.LE32(22)))));
        return true;
    }
    if (B.Starts("\xFF\xD8", 2))
        return JpegStatedSize(B, Size);
    if (B.Starts("II*\0", 4) || B.Starts("MM\0*", 4))
        return TiffStatedSize(B, Size);
    if (B.LE16(0) == 0 && (B.LE16(2) == 1 || B.LE16(2) == 2))
        return IconStatedSize(B, Size);
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
THTMLPicture::THTMLPicture() = default;
THTMLPicture::~THTMLPicture() = default;

void THTMLPicture::Reset()
{
    isEmpty_ = true;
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
        TOwned<TFileStream> stream(New<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite));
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
    // Under a limit the header's word is taken before the platform decodes
    // the whole picture; GIF frames larger than their screen included.
    if (PixelLimit() > 0) {
        TStatedSize stated;
        const THeaderBytes bytes{data_.data(), data_.size()};
        if (StatedSize(bytes, stated)) {
            if (IsGIF())
                for (const std::size_t record : FrameRecords())
                    stated.Take(WordAt(data_, record + 13), WordAt(data_, record + 15));
            CheckPixelLimit(stated.Width, stated.Height);
        } else if (HasRasterSignature(bytes)) {
            // A picture whose size its header does not say is never
            // handed to a decoder that would find out by decoding it.
            throw EInvalidGraphic(L"The picture's header does not state its size");
        }
    }
    const TGPDecodedImage image(data_.data(), data_.size());
    if (!image.Image())
        return;
    width_ = static_cast<int>(image.Image()->GetWidth());
    height_ = static_cast<int>(image.Image()->GetHeight());
}

void THTMLPicture::Draw(TCanvas* ACanvas, const TRect& Rect)
{
    if (isEmpty_ || data_.empty())
        return;
    const TGPDecodedImage image(data_.data(), data_.size());
    if (!image.Image())
        return;
    if (data_.size() >= 2 && data_[0] == 'B' && data_[1] == 'M') {
        // Bitmaps show through where they have the colour of their bottom-left pixel.
        TOwned<TMemoryStream> bytes(New<TMemoryStream>());
        bytes->WriteBuffer(data_.data(), static_cast<Int64>(data_.size()));
        bytes->SetPosition(0);
        TOwned<TBitmap> bitmap(New<TBitmap>());
        bitmap->LoadFromStream(bytes.get());
        bitmap->SetTransparentMode(tmAuto);
        bitmap->SetTransparent(true);
        ACanvas->StretchDraw(Rect, bitmap.get());
        return;
    }
    TGPGraphics graphics(ACanvas->GetHandle());
    graphics.DrawImageRect(image.Image(), Rect.left, Rect.top, Rect.Width(), Rect.Height());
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
