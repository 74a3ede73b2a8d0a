// The GIF reader: the blocks of a file in the order the format lays them
// out, and the codes of its first frame.
//
// The bytes come from outside: every read is checked against their end and
// the code table never holds more than 4096 entries. What is made costs no
// more than the data pays for: the first frame alone is kept, and of it
// only the part on the screen (a frame may state more than its screen
// shows), while its codes must fill the whole frame (a frame of a few codes
// stating millions of pixels is damage) and the screen around it is only a
// size to draw into. Damage after the first frame ends the walk as the
// file's end would.
#include "GifReader.h"
#include "PixelLimit.h"
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr const wchar_t* InvalidGif = L"GIF image is not valid";

class TBlockReader {
public:
    explicit TBlockReader(const std::vector<Byte>& Bytes) : data_(Bytes) {}
    bool AtEnd() const { return at_ >= data_.size(); }
    std::size_t Left() const { return data_.size() - at_; }
    const Byte* Here() const { return data_.data() + at_; }
    Byte Next()
    {
        if (AtEnd())
            throw EInvalidGraphic(InvalidGif);
        return data_[at_++];
    }
    int NextWord()
    {
        const Byte low = Next();
        return low | Next() << 8;
    }
    void Skip(std::size_t Count)
    {
        if (Count > data_.size() - at_)
            throw EInvalidGraphic(InvalidGif);
        at_ += Count;
    }
    // Past a run of sub-blocks and the empty one that ends it.
    void SkipSubBlocks()
    {
        for (Byte size = Next(); size != 0; size = Next())
            Skip(size);
    }

private:
    const std::vector<Byte>& data_;
    std::size_t at_ = 0;
};

// The bits of a frame's codes, read through its sub-blocks.
class TCodeReader {
public:
    explicit TCodeReader(TBlockReader& Reader) : reader_(Reader) {}
    // The next code of Size bits; false once the sub-blocks have run out.
    bool Next(int Size, int& Code)
    {
        while (count_ < Size) {
            if (left_ == 0) {
                if (ended_ || (left_ = reader_.Next()) == 0) {
                    ended_ = true;
                    return false;
                }
            }
            bits_ |= uint32_t(reader_.Next()) << count_;
            count_ += 8;
            --left_;
        }
        Code = static_cast<int>(bits_ & ((1u << Size) - 1));
        bits_ >>= Size;
        count_ -= Size;
        return true;
    }
    // Past whatever is left of the sub-blocks.
    void Finish()
    {
        if (ended_)
            return;
        reader_.Skip(left_);
        reader_.SkipSubBlocks();
        ended_ = true;
    }

private:
    TBlockReader& reader_;
    uint32_t bits_ = 0;
    int count_ = 0;
    Byte left_ = 0;
    bool ended_ = false;
};

// The most pixels the codes in Bytes bytes can give, each code at least
// MinSize + 1 bits: since the last clear code each gives at most one pixel
// more than the one before it (an entry is an entry before it and one pixel
// more), and none more than the 4,096 entries of the table can hold.
uint64_t MostPixels(std::size_t Bytes, int MinSize)
{
    constexpr uint64_t entries = 4096;
    const uint64_t codes = uint64_t(Bytes) * 8 / static_cast<uint64_t>(MinSize + 1);
    if (codes <= entries)
        return codes * (codes + 1) / 2;
    return entries * (entries + 1) / 2 + (codes - entries) * entries;
}

struct TFrame {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool Interlaced = false;
    const Byte* Colours = nullptr; // RGB triples
    int ColourCount = 0;
    int Transparent = -1;
};

// Where a frame's pixels go, in the order its codes give them: row by row,
// or in the four passes of an interlaced frame. Of a frame reaching past its
// screen only the pixels on the screen (the image's size) are kept.
class TPixelSink {
public:
    TPixelSink(const TFrame& Frame, TBitmap& Image)
        : frame_(Frame), image_(Image), keptWidth_(Image.GetWidth()), keptHeight_(Image.GetHeight())
    {
        StartRow();
    }
    bool Full() const { return frame_.Width == 0 || y_ >= frame_.Height; }
    void Put(int Index)
    {
        if (row_ && x_ < keptWidth_)
            Keep(row_ + static_cast<std::size_t>(x_) * 4, Index);
        if (++x_ < frame_.Width)
            return;
        x_ = 0;
        if (!frame_.Interlaced) {
            ++y_;
        } else {
            static constexpr int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
            y_ += steps[pass_];
            while (y_ >= frame_.Height && pass_ < 3)
                y_ = starts[++pass_];
        }
        StartRow();
    }

private:
    void Keep(Byte* pixel, int Index) const
    {
        if (Index == frame_.Transparent) {
            pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
        } else if (Index < frame_.ColourCount) {
            const Byte* rgb = frame_.Colours + 3 * Index;
            pixel[0] = rgb[2];
            pixel[1] = rgb[1];
            pixel[2] = rgb[0];
            pixel[3] = 255;
        } else {
            pixel[0] = pixel[1] = pixel[2] = 0;
            pixel[3] = 255;
        }
    }
    void StartRow()
    {
        const bool kept = !Full() && y_ < keptHeight_ && keptWidth_ > 0;
        row_ = kept ? static_cast<Byte*>(image_.GetScanLine(y_)) : nullptr;
    }

    const TFrame& frame_;
    TBitmap& image_;
    const int keptWidth_, keptHeight_;
    int x_ = 0, y_ = 0, pass_ = 0;
    Byte* row_ = nullptr;
};

// Decodes a frame's codes onto the canvas until the frame is whole, its end
// code comes or its codes stop making sense.
void DecodeCodes(TCodeReader& Codes, int MinSize, TPixelSink& Sink)
{
    const int clear = 1 << MinSize, end = clear + 1;
    // Roots run up to 2047 for the largest code size, past a byte.
    std::array<uint16_t, 4096> prefix{};
    std::array<uint16_t, 4096> suffix{};
    std::array<uint16_t, 4096> stack{};
    int size = MinSize + 1, next = clear + 2, old = -1;
    uint16_t first = 0;
    int code = 0;
    while (!Sink.Full() && Codes.Next(size, code)) {
        if (code == clear) {
            size = MinSize + 1;
            next = clear + 2;
            old = -1;
            continue;
        }
        if (code == end)
            return;
        if (old < 0) {
            if (code > clear)
                return;
            first = static_cast<uint16_t>(code);
            Sink.Put(code);
            old = code;
            continue;
        }
        if (code > next)
            return;
        const int in = code;
        std::size_t depth = 0;
        if (code == next) {
            stack[depth++] = first;
            code = old;
        }
        while (code > clear && depth < stack.size()) {
            stack[depth++] = suffix[code];
            code = prefix[code];
        }
        if (code >= clear || depth == stack.size())
            return;
        first = static_cast<uint16_t>(code);
        Sink.Put(code);
        while (depth > 0 && !Sink.Full())
            Sink.Put(stack[--depth]);
        if (next < 4096) {
            prefix[next] = static_cast<uint16_t>(old);
            suffix[next] = first;
            if (++next == 1 << size && size < 12)
                ++size;
        }
        old = in;
    }
}

// The first frame of a GIF, its place and the screen's size; the reader's
// walk over every block of the bytes.
struct TGifRead {
    TOwned<TBitmap> Frame;
    // The whole frame's place, and that of its part on the screen.
    TRect Place, KeptPlace;
    int ScreenWidth = 0, ScreenHeight = 0;
};

TGifRead ReadGif(const std::vector<Byte>& Bytes)
{
    if (Bytes.size() < 6 || std::memcmp(Bytes.data(), "GIF", 3) != 0)
        throw EInvalidGraphic(InvalidGif);
    TBlockReader reader(Bytes);
    reader.Skip(6);
    TGifRead read;
    read.ScreenWidth = reader.NextWord();
    read.ScreenHeight = reader.NextWord();
    const Byte screenFlags = reader.Next();
    reader.Skip(2);
    CheckPixelLimit(read.ScreenWidth, read.ScreenHeight);
    const Byte* globalColours = nullptr;
    int globalCount = 0;
    if (screenFlags & 0x80) {
        globalCount = 2 << (screenFlags & 7);
        globalColours = reader.Here();
        reader.Skip(3 * static_cast<std::size_t>(globalCount));
    }

    int transparent = -1;
    for (;;) {
        if (read.Frame && reader.AtEnd())
            break;
        try {
            const Byte block = reader.Next();
            if (block == 0x3B)
                break;
            if (block == 0x21) {
                // A graphic control extension names the next frame's transparent colour.
                if (reader.Next() == 0xF9) {
                    const Byte size = reader.Next();
                    if (size >= 4) {
                        const Byte flags = reader.Next();
                        reader.Skip(2);
                        const Byte index = reader.Next();
                        transparent = flags & 1 ? index : -1;
                        reader.Skip(size - 4);
                    } else {
                        reader.Skip(size);
                    }
                }
                reader.SkipSubBlocks();
                continue;
            }
            if (block != 0x2C)
                throw EInvalidGraphic(InvalidGif);
            TFrame frame;
            frame.Left = reader.NextWord();
            frame.Top = reader.NextWord();
            frame.Width = reader.NextWord();
            frame.Height = reader.NextWord();
            const Byte frameFlags = reader.Next();
            CheckPixelLimit(frame.Width, frame.Height);
            frame.Interlaced = frameFlags & 0x40;
            frame.Colours = globalColours;
            frame.ColourCount = globalCount;
            if (frameFlags & 0x80) {
                frame.ColourCount = 2 << (frameFlags & 7);
                frame.Colours = reader.Here();
                reader.Skip(3 * static_cast<std::size_t>(frame.ColourCount));
            }
            frame.Transparent = transparent;
            transparent = -1;
            const Byte minSize = reader.Next();
            if (read.Frame) {
                reader.SkipSubBlocks();
                continue;
            }
            if (minSize < 1 || minSize > 11)
                throw EInvalidGraphic(InvalidGif);
            // The frame is made only once the bytes left can fill it.
            if (MostPixels(reader.Left(), minSize) < uint64_t(frame.Width) * uint64_t(frame.Height))
                throw EInvalidGraphic(InvalidGif);
            // Only the part on the screen is kept; a screen of no size is the
            // frame's extent.
            const bool screenStated = read.ScreenWidth > 0 && read.ScreenHeight > 0;
            const int keptWidth =
                screenStated ? std::clamp(read.ScreenWidth - frame.Left, 0, frame.Width) : frame.Width;
            const int keptHeight =
                screenStated ? std::clamp(read.ScreenHeight - frame.Top, 0, frame.Height) : frame.Height;
            TOwned<TBitmap> image(New<TBitmap>());
            image->SetPixelFormat(pf32bit);
            if (keptWidth > 0 && keptHeight > 0)
                image->SetSize(keptWidth, keptHeight);
            TCodeReader codes(reader);
            TPixelSink sink(frame, *image);
            DecodeCodes(codes, minSize, sink);
            if (!sink.Full())
                throw EInvalidGraphic(InvalidGif);
            codes.Finish();
            // Transparent pixels are 0 in every channel: the colours need no
            // premultiplying to be drawn with their alpha.
            image->SetAlphaFormat(afPremultiplied);
            read.Frame = std::move(image);
            read.Place = TRect(frame.Left, frame.Top, frame.Left + frame.Width, frame.Top + frame.Height);
            read.KeptPlace = TRect(frame.Left, frame.Top, frame.Left + keptWidth, frame.Top + keptHeight);
        } catch (const EPictureTooLarge&) {
            throw;
        } catch (const EInvalidGraphic&) {
            if (!read.Frame)
                throw;
            break;
        }
    }
    if (!read.Frame)
        throw EInvalidGraphic(InvalidGif);
    // A screen of no size is the first frame's extent.
    if (read.ScreenWidth == 0 || read.ScreenHeight == 0) {
        read.ScreenWidth = read.Place.right;
        read.ScreenHeight = read.Place.bottom;
        // The frame's place is its own to state: the size it makes is held
        // to the limit as a stated screen is.
        CheckPixelLimit(read.ScreenWidth, read.ScreenHeight);
    }
    return read;
}

} // namespace

TGifPicture::TGifPicture() = default;

TGifPicture::~TGifPicture() = default;

void TGifPicture::SetWidth(int) { throw EInvalidGraphicOperation(L"Cannot change the size of a GIF image"); }

void TGifPicture::SetHeight(int) { throw EInvalidGraphicOperation(L"Cannot change the size of a GIF image"); }

void TGifPicture::LoadFromStream(TStream* Stream)
{
    const Int64 size = Stream->GetSize() - Stream->GetPosition();
    std::vector<Byte> bytes(static_cast<std::size_t>(std::max<Int64>(size, 0)));
    if (!bytes.empty())
        Stream->ReadBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    TakeRead(bytes);
    data_ = std::move(bytes);
    Changed(this);
}

void TGifPicture::LoadToDraw(const std::vector<Byte>& Bytes)
{
    TakeRead(Bytes);
    data_.clear();
    Changed(this);
}

void TGifPicture::TakeRead(const std::vector<Byte>& Bytes)
{
    TGifRead read = ReadGif(Bytes);
    frame_ = std::move(read.Frame);
    framePlace_ = read.KeptPlace;
    screenWidth_ = read.ScreenWidth;
    screenHeight_ = read.ScreenHeight;
}

void TGifPicture::SaveToStream(TStream* Stream)
{
    if (!data_.empty())
        Stream->WriteBuffer(data_.data(), static_cast<Int64>(data_.size()));
}

void TGifPicture::Draw(TCanvas* ACanvas, const TRect& Rect)
{
    if (!frame_ || frame_->GetEmpty() || screenWidth_ <= 0 || screenHeight_ <= 0)
        return;
    const auto scaleX = [&](int x) { return Rect.left + MulDiv(x, Rect.Width(), screenWidth_); };
    const auto scaleY = [&](int y) { return Rect.top + MulDiv(y, Rect.Height(), screenHeight_); };
    ACanvas->StretchDraw(TRect(scaleX(framePlace_.left), scaleY(framePlace_.top), scaleX(framePlace_.right),
                               scaleY(framePlace_.bottom)),
                         frame_.get());
}
