// TIcon: .ico files and icon resources, drawn with their own transparency.
#include "Graphics.h"
#include "PixelLimit.h"
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>

namespace {

constexpr const wchar_t* InvalidIcon = L"Icon image is not valid";

#pragma pack(push, 1)
struct TIconDir {
    WORD Reserved;
    WORD Type; // 1 for icons
    WORD Count;
};
struct TIconDirEntry {
    BYTE Width; // 0 means 256
    BYTE Height;
    BYTE ColorCount;
    BYTE Reserved;
    WORD Planes;
    WORD BitCount;
    DWORD BytesInRes;
    DWORD ImageOffset;
};
#pragma pack(pop)

int EntrySize(BYTE size) { return size == 0 ? 256 : size; }

constexpr Byte PngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

bool IsPng(const TIconDirEntry& entry, const Byte* image)
{
    return entry.BytesInRes >= 4 && std::memcmp(image, PngSignature, 4) == 0;
}

DWORD BigEndian(const Byte* at) { return DWORD(at[0]) << 24 | DWORD(at[1]) << 16 | DWORD(at[2]) << 8 | at[3]; }

[[noreturn]] void RaiseBadImage(int index, const String& what)
{
    throw EInvalidGraphic(String(InvalidIcon) + L": image " + IntToStr(index + 1) + L" " + what);
}

String SizeText(Int64 width, Int64 height) { return IntToStr(width) + L" x " + IntToStr(height); }

// An embedded PNG: its header is read for its size, which the platform
// would only learn by decoding the whole picture.
void CheckPngImage(int index, const TIconDirEntry& entry, const Byte* image)
{
    static constexpr Byte header[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (entry.BytesInRes < 33 || std::memcmp(image, PngSignature, 8) != 0 || std::memcmp(image + 8, header, 8) != 0)
        RaiseBadImage(index, L"is a PNG picture without its header");
    const DWORD width = BigEndian(image + 16), height = BigEndian(image + 20);
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        RaiseBadImage(index, L"is a PNG picture of " + SizeText(width, height) + L" pixels");
    CheckPixelLimit(width, height);
}

// A bitmap image's header, of either kind the platform reads in an icon:
// the 40-byte one (or a longer one that starts with it) and the 12-byte core
// header of older files, whose colour table has three bytes an entry and
// always every colour of its depth. False when the bytes hold neither.
struct TImageHeader {
    Int64 Size, Width, Height;
    int Planes, Depth;
    DWORD Compression, ColorsUsed;
    int ColorEntry;
};

bool ReadImageHeader(const TIconDirEntry& entry, const Byte* image, TImageHeader& header)
{
    DWORD size = 0;
    if (entry.BytesInRes < sizeof size)
        return false;
    std::memcpy(&size, image, sizeof size);
    if (size == sizeof(BITMAPCOREHEADER) && entry.BytesInRes >= size) {
        BITMAPCOREHEADER core;
        std::memcpy(&core, image, sizeof core);
        header = {size, core.bcWidth, core.bcHeight, core.bcPlanes, core.bcBitCount, BI_RGB, 0, sizeof(RGBTRIPLE)};
        return true;
    }
    if (entry.BytesInRes < sizeof(BITMAPINFOHEADER))
        return false;
    BITMAPINFOHEADER info;
    std::memcpy(&info, image, sizeof info);
    header = {info.biSize,     info.biWidth,       info.biHeight,    info.biPlanes,
              info.biBitCount, info.biCompression, info.biClrUsed, sizeof(RGBQUAD)};
    return true;
}

// A bitmap image, as the platform will read it: its header, bit masks,
// colour table and colour rows inside the bytes the entry gives (the mask
// rows may be missing; the image is then drawn without a mask). The width
// and height read are the header's; where the entry states another size, as
// many older files do, the image is scaled to the entry's. The header's
// height covers the colour and the mask rows.
void CheckBitmapImage(int index, const TIconDirEntry& entry, const Byte* image)
{
    TImageHeader info;
    if (!ReadImageHeader(entry, image, info))
        RaiseBadImage(index, L"is cut short");
    const int depth = info.Depth;
    const bool core = info.Size == sizeof(BITMAPCOREHEADER);
    const bool knownDepth = core ? depth == 1 || depth == 4 || depth == 8 || depth == 24
                                 : depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
    const bool bitFields = info.Compression == BI_BITFIELDS && (depth == 16 || depth == 32);
    if ((!core && info.Size < Int64(sizeof(BITMAPINFOHEADER))) || info.Size > Int64(entry.BytesInRes) ||
        info.Planes != 1 || !knownDepth || (info.Compression != BI_RGB && !bitFields))
        RaiseBadImage(index, L"has a bitmap header of an unknown kind");
    const Int64 width = info.Width, height = info.Height / 2;
    const String stated = L"states " + SizeText(width, info.Height) + L" pixels";
    if (width <= 0 || height <= 0)
        RaiseBadImage(index, stated);
    const Int64 colors = depth <= 8 ? (info.ColorsUsed ? info.ColorsUsed : 1 << depth) : info.ColorsUsed;
    if (colors > (depth <= 8 ? 1 << depth : 256))
        RaiseBadImage(index, L"states a colour table of " + IntToStr(colors) + L" colours");
    // The platform sizes the rows in int: a row or an image past that would
    // wrap round to a small size.
    const Int64 stride = (width * depth + 31) / 32 * 4;
    if (stride > INT_MAX / 8 || height > INT_MAX / stride)
        RaiseBadImage(index, stated + L", more than an icon may have");
    const Int64 masks = bitFields ? 3 * sizeof(DWORD) : 0;
    const Int64 table =
        std::max<Int64>(info.Size, core ? 0 : sizeof(BITMAPINFOHEADER) + masks) + colors * info.ColorEntry;
    if (table + stride * height > Int64(entry.BytesInRes))
        RaiseBadImage(index, stated + L", more than its " + IntToStr(Int64(entry.BytesInRes)) + L" bytes hold");
    CheckPixelLimit(width, height);
}

// Colour depth of an entry: its own field, else its image's header, read
// where the entry's bytes hold it (an image not chosen is never checked).
int EntryDepth(const TIconDirEntry& entry, const std::vector<Byte>& file)
{
    if (entry.BitCount)
        return entry.BitCount;
    const Byte* image = file.data() + entry.ImageOffset;
    if (IsPng(entry, image))
        return 32;
    DWORD headerSize = 0;
    if (entry.BytesInRes >= sizeof headerSize)
        std::memcpy(&headerSize, image, sizeof headerSize);
    const size_t at = headerSize == sizeof(BITMAPCOREHEADER) ? offsetof(BITMAPCOREHEADER, bcBitCount)
                                                              : offsetof(BITMAPINFOHEADER, biBitCount);
    WORD depth = 0;
    if (entry.BytesInRes >= at + sizeof depth)
        std::memcpy(&depth, image + at, sizeof depth);
    return depth;
}

// The image of the wanted size with the most colours; else the nearest
// larger one (scaled down looks better than scaled up); else the largest.
const TIconDirEntry* ChooseEntry(const std::vector<TIconDirEntry>& entries, const std::vector<Byte>& file,
                                 int wantWidth, int wantHeight)
{
    const TIconDirEntry* best = nullptr;
    auto better = [&](const TIconDirEntry& e) {
        if (!best)
            return true;
        auto fit = [&](const TIconDirEntry& x) {
            int w = EntrySize(x.Width), h = EntrySize(x.Height);
            if (w == wantWidth && h == wantHeight)
                return 0;
            if (w >= wantWidth && h >= wantHeight)
                return 1;
            return 2;
        };
        int fe = fit(e), fb = fit(*best);
        if (fe != fb)
            return fe < fb;
        int we = EntrySize(e.Width), wb = EntrySize(best->Width);
        if (we != wb)
            return fe == 2 ? we > wb : we < wb;
        return EntryDepth(e, file) > EntryDepth(*best, file);
    };
    for (const auto& e : entries)
        if (better(e))
            best = &e;
    return best;
}

} // namespace

TIcon::TIcon() = default;

TIcon::~TIcon() = default;

int TIcon::GetWidth() const
{
    if (width_)
        return width_;
    return requestedWidth_ ? requestedWidth_ : GetSystemMetrics(SM_CXICON);
}

int TIcon::GetHeight() const
{
    if (height_)
        return height_;
    return requestedHeight_ ? requestedHeight_ : GetSystemMetrics(SM_CYICON);
}

void TIcon::RequestSize(int& field, int value)
{
    if (handle_ && value != field)
        throw EInvalidGraphicOperation(L"Cannot change the size of an icon");
    field = value;
}

void TIcon::SetWidth(int Value) { RequestSize(handle_ ? width_ : requestedWidth_, Value); }

void TIcon::SetHeight(int Value) { RequestSize(handle_ ? height_ : requestedHeight_, Value); }

HICON TIcon::GetHandle() { return handle_.Get(); }

void TIcon::SetHandle(HICON Value)
{
    if (Value == handle_.Get())
        return;
    data_.clear();
    handle_.Reset(Value);
    width_ = height_ = 0;
    TIconInfo info(Value);
    if (info.Valid) {
        BITMAP bm{};
        if (info.Color && GetObjectW(info.Color.Get(), sizeof(bm), &bm)) {
            width_ = bm.bmWidth;
            height_ = bm.bmHeight;
        } else if (info.Mask && GetObjectW(info.Mask.Get(), sizeof(bm), &bm)) {
            // A monochrome icon's mask holds the AND and XOR halves.
            width_ = bm.bmWidth;
            height_ = bm.bmHeight / 2;
        }
    }
    Changed(this);
}

HICON TIcon::ReleaseHandle()
{
    HICON handle = handle_.Release();
    data_.clear();
    width_ = height_ = 0;
    Changed(this);
    return handle;
}

void TIcon::Assign(TPersistent* Source)
{
    if (!Source) {
        handle_.Reset();
        data_.clear();
        width_ = height_ = 0;
        Changed(this);
        return;
    }
    auto* src = dynamic_cast<TIcon*>(Source);
    if (!src) {
        TGraphic::Assign(Source);
        return;
    }
    if (src == this)
        return;
    HICON copy = src->handle_ ? static_cast<HICON>(CopyImage(src->handle_.Get(), IMAGE_ICON, 0, 0, 0)) : nullptr;
    if (src->handle_ && !copy)
        throw EOutOfResources(L"Out of system resources");
    handle_.Reset(copy);
    data_ = src->data_;
    width_ = src->width_;
    height_ = src->height_;
    requestedWidth_ = src->requestedWidth_;
    requestedHeight_ = src->requestedHeight_;
    Changed(this);
}

void TIcon::Draw(TCanvas* ACanvas, const TRect& Rect)
{
    if (!handle_)
        return;
    ACanvas->Changing();
    DrawIconEx(ACanvas->GetHandle(), Rect.left, Rect.top, handle_.Get(), Rect.Width(), Rect.Height(), 0,
               nullptr, DI_NORMAL);
    ACanvas->Changed();
}

void TIcon::LoadFromStream(TStream* Stream)
{
    TIconDir dir{};
    Int64 start = Stream->GetPosition();
    Int64 available = Stream->GetSize() - start;
    if (available < static_cast<Int64>(sizeof(dir)))
        throw EInvalidGraphic(InvalidIcon);
    Stream->ReadBuffer(&dir, sizeof(dir));
    if (dir.Reserved != 0 || dir.Type != 1 || dir.Count == 0)
        throw EInvalidGraphic(InvalidIcon);
    size_t directorySize = sizeof(dir) + dir.Count * sizeof(TIconDirEntry);
    if (static_cast<Int64>(directorySize) > available)
        throw EInvalidGraphic(InvalidIcon);
    std::vector<TIconDirEntry> entries(dir.Count);
    Stream->ReadBuffer(entries.data(), static_cast<Int64>(entries.size() * sizeof(TIconDirEntry)));
    Int64 total = static_cast<Int64>(directorySize);
    for (const auto& e : entries) {
        if (e.ImageOffset < directorySize || e.BytesInRes == 0)
            throw EInvalidGraphic(InvalidIcon);
        total = std::max(total, static_cast<Int64>(e.ImageOffset) + e.BytesInRes);
    }
    if (total > available)
        throw EInvalidGraphic(InvalidIcon);

    std::vector<Byte> file(static_cast<size_t>(total));
    std::memcpy(file.data(), &dir, sizeof(dir));
    std::memcpy(file.data() + sizeof(dir), entries.data(), entries.size() * sizeof(TIconDirEntry));
    Stream->ReadBuffer(file.data() + directorySize, total - static_cast<Int64>(directorySize));
    // The platform reads the image as its own header states, past the bytes
    // it is given when that header lies: the chosen image is checked first.
    // The others are kept, and saved, as they came.
    const TIconDirEntry* entry = ChooseEntry(entries, file, GetWidth(), GetHeight());
    const int index = static_cast<int>(entry - entries.data());
    const Byte* image = file.data() + entry->ImageOffset;
    if (IsPng(*entry, image))
        CheckPngImage(index, *entry, image);
    else
        CheckBitmapImage(index, *entry, image);
    int width = EntrySize(entry->Width), height = EntrySize(entry->Height);
    // The platform makes the image at the entry's size.
    CheckPixelLimit(width, height);
    HICON icon = CreateIconFromResourceEx(file.data() + entry->ImageOffset, entry->BytesInRes, TRUE,
                                          0x00030000, width, height, LR_DEFAULTCOLOR);
    if (!icon)
        throw EInvalidGraphic(InvalidIcon);
    handle_.Reset(icon);
    data_ = std::move(file);
    width_ = width;
    height_ = height;
    Changed(this);
}

void TIcon::SaveToStream(TStream* Stream)
{
    if (!data_.empty()) {
        Stream->WriteBuffer(data_.data(), static_cast<Int64>(data_.size()));
        return;
    }
    if (!handle_)
        return;
    // An icon made from a handle is written as a one-image file: 32-bit colour
    // (alpha kept) or 1-bit for monochrome icons, then the AND mask.
    TIconInfo info(handle_.Get());
    if (!info.Valid)
        throw EInvalidGraphic(InvalidIcon);
    int width = width_, height = height_;
    bool mono = !info.Color;
    TWindowDC screen;
    struct {
        BITMAPINFOHEADER Header;
        RGBQUAD Colors[2];
    } bi{};
    bi.Header.biSize = sizeof(BITMAPINFOHEADER);
    bi.Header.biWidth = width;
    bi.Header.biPlanes = 1;
    std::vector<Byte> pixels;
    if (mono) {
        bi.Header.biHeight = height * 2;
        bi.Header.biBitCount = 1;
        pixels.resize(static_cast<size_t>(((width + 31) / 32) * 4) * height * 2);
        GetDIBits(screen.Get(), info.Mask.Get(), 0, static_cast<UINT>(height * 2), pixels.data(),
                  reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS);
    } else {
        bi.Header.biHeight = height;
        bi.Header.biBitCount = 32;
        std::vector<Byte> color(static_cast<size_t>(width) * height * 4);
        GetDIBits(screen.Get(), info.Color.Get(), 0, static_cast<UINT>(height), color.data(),
                  reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS);
        struct {
            BITMAPINFOHEADER Header;
            RGBQUAD Colors[2];
        } maskInfo{};
        maskInfo.Header = bi.Header;
        maskInfo.Header.biBitCount = 1;
        maskInfo.Header.biClrUsed = 0;
        std::vector<Byte> mask(static_cast<size_t>(((width + 31) / 32) * 4) * height);
        GetDIBits(screen.Get(), info.Mask.Get(), 0, static_cast<UINT>(height), mask.data(),
                  reinterpret_cast<BITMAPINFO*>(&maskInfo), DIB_RGB_COLORS);
        pixels = std::move(color);
        pixels.insert(pixels.end(), mask.begin(), mask.end());
    }
    // In a file the header's height covers both the colour and the mask rows.
    BITMAPINFOHEADER header = bi.Header;
    header.biHeight = height * 2;
    header.biSizeImage = 0;
    header.biClrUsed = 0;
    size_t tableSize = mono ? sizeof(bi.Colors) : 0;
    TIconDir dir{0, 1, 1};
    TIconDirEntry entry{};
    entry.Width = static_cast<BYTE>(width >= 256 ? 0 : width);
    entry.Height = static_cast<BYTE>(height >= 256 ? 0 : height);
    entry.Planes = 1;
    entry.BitCount = header.biBitCount;
    entry.BytesInRes = static_cast<DWORD>(sizeof(header) + tableSize + pixels.size());
    entry.ImageOffset = sizeof(dir) + sizeof(entry);
    Stream->WriteBuffer(&dir, sizeof(dir));
    Stream->WriteBuffer(&entry, sizeof(entry));
    Stream->WriteBuffer(&header, sizeof(header));
    if (mono) {
        const RGBQUAD blackWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        Stream->WriteBuffer(blackWhite, sizeof(blackWhite));
    }
    Stream->WriteBuffer(pixels.data(), static_cast<Int64>(pixels.size()));
}

void TIcon::Load(LPCWSTR name, HINSTANCE instance, const String& displayName)
{
    int width = requestedWidth_ ? requestedWidth_ : GetSystemMetrics(SM_CXICON);
    int height = requestedHeight_ ? requestedHeight_ : GetSystemMetrics(SM_CYICON);
    auto icon = static_cast<HICON>(LoadImageW(instance, name, IMAGE_ICON, width, height, LR_DEFAULTCOLOR));
    if (!icon)
        throw EResNotFound(L"Resource " + displayName + L" not found");
    SetHandle(icon);
}

void TIcon::LoadFromResourceName(HINSTANCE Instance, const String& ResName)
{
    Load(ResName.c_str(), Instance, ResName);
}

void TIcon::LoadFromResourceID(HINSTANCE Instance, int ResID)
{
    Load(MAKEINTRESOURCEW(ResID), Instance, IntToStr(ResID));
}
