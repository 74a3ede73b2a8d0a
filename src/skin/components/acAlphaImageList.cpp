// The image-list base with its process-wide register, and the alpha image
// list: items hold the source files, the native list is always rebuilt from
// them at the size and scale in use.
#include "acAlphaImageList.h"
#include "ComObj.h"
#include "Dialogs.h"
#include "ProcBinding.h"
#include "ScopeExit.h"
#include "sAlphaGraph.h"
#include "sGraphUtils.h"
#include "sSkinManager.h"
#include "sSkinText.h"
#include <optional>
#include <shellapi.h>

namespace {

// Every image list alive, in creation order.
std::unique_ptr<std::vector<TacImageList*>> imageLists;

// The manager's scale table: 100, 125, 150 and 200 percent.
int ScaleBy(int Value, int Step)
{
    // Integer division rounds the added part down: 16 gives 20, 24 and 32 for steps 1 to 3, and 18
    // at step 1 gives 18 + 4 = 22. Step 0 and unknown steps leave the value as it is.
    switch (Step) {
    case 1: return Value + Value / 4;
    case 2: return Value + Value / 2;
    case 3: return Value * 2;
    default: return Value;
    }
}

// Needs a 32-bit bitmap, since each row is read as one Cardinal per pixel with alpha in the top
// byte. A single nonzero alpha ends the search; a bitmap without pixels counts as all zero.
bool AllAlphaZero(TBitmap* Bmp)
{
    for (int y = 0; y < Bmp->GetHeight(); ++y) {
        const auto* row = static_cast<const Cardinal*>(Bmp->GetScanLine(y));
        for (int x = 0; x < Bmp->GetWidth(); ++x)
            if (row[x] >> 24)
                return false;
    }
    return true;
}

// The pixels of a device bitmap as 32-bit rows, top row first.
std::vector<Cardinal> BitmapPixels(HBITMAP Bitmap, int Width, int Height)
{
    // At 32 bits a row needs no padding, so pixel (x, y) is at y * Width + x. The product is
    // formed in size_t to keep it out of int range limits.
    std::vector<Cardinal> pixels(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = Width;
    // A negative height asks GDI for top-down rows; with a positive one the first row in the
    // buffer would be the bottom of the picture.
    info.bmiHeader.biHeight = -Height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    TMemoryDC dc;
    // GetDIBits returns 0 on failure. The empty vector is how callers learn of it, since a good
    // result for a real size has at least one pixel.
    if (!GetDIBits(dc.Get(), Bitmap, 0, static_cast<UINT>(Height), pixels.data(), &info, DIB_RGB_COLORS))
        pixels.clear();
    return pixels;
}

// An icon as a 32-bit bitmap. Icons without alpha take it from their mask
// (WithMask), or keep their colour image as it is.
TOwned<TBitmap> IconToBitmap32(HICON Icon, bool WithMask)
{
    // A monochrome icon has no colour bitmap and keeps everything in its mask; such an icon gives
    // null here.
    TIconInfo info(Icon);
    if (!info.Valid || !info.Color)
        return nullptr;
    BITMAP bm{};
    GetObjectW(info.Color.Get(), sizeof bm, &bm);
    if (bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return nullptr;
    std::vector<Cardinal> colour = BitmapPixels(info.Color.Get(), bm.bmWidth, bm.bmHeight);
    if (colour.empty())
        return nullptr;
    TOwned<TBitmap> bmp(MakeBitmap32(bm.bmWidth, bm.bmHeight));
    bool anyAlpha = false;
    // The decision is for the whole icon: one pixel with nonzero alpha is enough for the alpha
    // channel to be used as it stands and the mask to be ignored.
    for (Cardinal c : colour)
        anyAlpha = anyAlpha || (c >> 24) != 0;
    // Stays empty when the icon has alpha, when the caller does not want the mask, or when the
    // mask cannot be read. In these cases the loop copies the colours unchanged.
    std::vector<Cardinal> mask;
    if (!anyAlpha && WithMask && info.Mask)
        mask = BitmapPixels(info.Mask.Get(), bm.bmWidth, bm.bmHeight);
    for (int y = 0; y < bm.bmHeight; ++y) {
        auto* row = static_cast<Cardinal*>(bmp->GetScanLine(y));
        for (int x = 0; x < bm.bmWidth; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(bm.bmWidth) +
                                  static_cast<std::size_t>(x);
            Cardinal c = colour[i];
            // In an icon mask white means transparent. A mask pixel 0x00FFFFFF gives 0, while a
            // black one turns the colour 0x00123456 into 0xFF123456.
            if (!mask.empty())
                c = (mask[i] & 0xFFFFFF) ? 0 : (c | 0xFF000000u);
            row[x] = c;
        }
    }
    return bmp;
}

// A copy of Bmp made 32-bit: every pixel opaque, or with Transparent all
// but those of KeyColor.
TOwned<TBitmap> Opaque32(TBitmap* Bmp, bool Transparent, TColor KeyColor)
{
    TOwned<TBitmap> copy(New<TBitmap>());
    copy->Assign(Bmp);
    // A bitmap that is already 32-bit keeps its own alpha, zero or not; the key colour and the
    // Transparent flag are then not looked at.
    if (copy->GetPixelFormat() == pf32bit)
        return copy;
    copy->SetPixelFormat(pf32bit);
    // A TColor has red in its low byte, a pixel row has blue there. Red as a TColor is 0x0000FF
    // and must become 0xFF0000 to match the pixels. ColorToRGB first turns system colours into
    // real ones.
    const Cardinal key = SwapRedBlue(static_cast<Cardinal>(ColorToRGB(KeyColor))) & 0xFFFFFF;
    // Pixels of the key colour keep their colour with alpha 0; the others get alpha 255.
    for (int y = 0; y < copy->GetHeight(); ++y) {
        auto* row = static_cast<Cardinal*>(copy->GetScanLine(y));
        for (int x = 0; x < copy->GetWidth(); ++x)
            row[x] = (Transparent && (row[x] & 0xFFFFFF) == key) ? (row[x] & 0xFFFFFF) : (row[x] | 0xFF000000u);
    }
    return copy;
}

// Unlike Opaque32 this sets no alpha of its own. It gives the item caches and the callers separate
// bitmap objects, so that one can be freed without the other.
TOwned<TBitmap> Copy32(TBitmap* Bmp)
{
    TOwned<TBitmap> copy(New<TBitmap>());
    copy->Assign(Bmp);
    copy->SetPixelFormat(pf32bit);
    return copy;
}

// A null bitmap has no size and gives false, so callers can pass an item's cache without testing
// whether it is filled.
bool SameSize(TBitmap* Bmp, int Width, int Height)
{
    return Bmp && Bmp->GetWidth() == Width && Bmp->GetHeight() == Height;
}

void WriteBytes(TMemoryStream* Target, TStream* Source)
{
    Target->Clear();
    Target->LoadFromStream(Source);
    Target->SetPosition(0);
}

} // namespace

// ---------------------------------------------------------------------------
TsImgListItem::TsImgListItem(TCollection* Collection) : TCollectionItem(Collection) {}

// The item takes over the stored file, not the decoded picture: the cache is dropped and made
// again on demand. Sources of another class are left to the base class.
void TsImgListItem::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TsImgListItem*>(Source);
    if (!source) {
        TCollectionItem::Assign(Source);
        return;
    }
    // Without this test WriteBytes would clear the very stream it is about to read from, and the
    // picture would be lost.
    if (source == this)
        return;
    FImageFormat = source->FImageFormat;
    FImageName = source->FImageName;
    FPixelFormat = source->FPixelFormat;
    FText = source->FText;
    OrigWidth = source->OrigWidth;
    OrigHeight = source->OrigHeight;
    CacheBmp.reset();
    source->ImgData->SetPosition(0);
    WriteBytes(ImgData, source->ImgData);
}

// The pixel format and the original sizes are not written. Decode and AppendNative set the sizes
// again from the picture data.
void TsImgListItem::WriteProperties(TWriter& Writer) const
{
    // Indexed by the format's enum value, so the order has to be that of TsImageFormat: PNG, ICO,
    // BMP32.
    static const wchar_t* const formats[] = {L"ifPNG", L"ifICO", L"ifBMP32"};
    if (!FText.empty()) {
        Writer.WritePropName(L"Text");
        Writer.WriteString(FText);
    }
    if (!FImageName.empty()) {
        Writer.WritePropName(L"ImageName");
        Writer.WriteString(FImageName);
    }
    Writer.WritePropName(L"ImageFormat");
    Writer.WriteIdent(formats[FImageFormat]);
    Writer.WritePropName(L"ImgData");
    Writer.WriteBinary(ImgData->Memory(), ImgData->GetSize());
}

// Each property is independent of the others, so their order in the stream does not matter:
// ImgData is only stored here, and its format is first needed when the item is decoded.
bool TsImgListItem::ReadProperty(TReader& Reader, const String& Name)
{
    if (Name == L"Text")
        FText = Reader.ReadString();
    else if (Name == L"ImageName")
        FImageName = Reader.ReadString();
    else if (Name == L"ImageFormat") {
        const String ident = Reader.ReadIdent();
        if (ident == L"ifPNG")
            FImageFormat = ifPNG;
        else if (ident == L"ifICO")
            FImageFormat = ifICO;
        else if (ident == L"ifBMP32")
            FImageFormat = ifBMP32;
        else
            throw EReadError(L"Invalid property value " + ident);
    } else if (Name == L"ImgData") {
        // Read whole before the item's data changes.
        const std::vector<Byte> bytes = Reader.ReadBinary();
        ImgData->Clear();
        if (!bytes.empty())
            ImgData->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
        ImgData->SetPosition(0);
        // The cache was made from the old bytes and would otherwise be shown in place of the new
        // ones.
        CacheBmp.reset();
    } else
        return false;
    return true;
}

TsImgListItems::TsImgListItems(TsAlphaImageList* AOwner) : TCollection(ItemClass<TsImgListItem>(), AOwner) {}

void TsImgListItems::WriteItems(TWriter& Writer) const
{
    WriteCollectionValue(Writer, Count(), [&](int i) { Items(i)->WriteProperties(Writer); });
}

void TsImgListItems::ReadItems(TReader& Reader)
{
    ReadCollectionValue(Reader, *this, [this] { return Add(); });
}

// ---------------------------------------------------------------------------
TacImageList::TacImageList(TComponent* AOwner) : TImageList(AOwner)
{
    // A list can be constructed before acAlphaImageList_Initialize has run, so the register is
    // made by whichever comes first.
    if (!imageLists)
        imageLists = std::make_unique<std::vector<TacImageList*>>();
    imageLists->push_back(this);
}

TacImageList::~TacImageList()
{
    // The register is gone after acAlphaImageList_Finalize; a list destroyed later then has
    // nothing to leave.
    if (imageLists)
        std::erase(*imageLists, this);
}

void ForEachImageList(TacImageListProc Proc, void* Data)
{
    if (!imageLists)
        return;
    // A list may go while the others are visited.
    const std::vector<TacImageList*> lists = *imageLists;
    // Each pointer of the copy is looked up in the live register before it is used, so a list
    // destroyed by an earlier call is skipped without being touched. Lists created during the walk
    // are not visited.
    for (TacImageList* list : lists)
        if (std::find(imageLists->begin(), imageLists->end(), list) != imageLists->end())
            Proc(list, Data);
}

TSize TacImageList::GlyphSize(int)
{
    // The class-qualified calls read the stored size directly. TsAlphaImageList::GetWidth can
    // rescale the list and rebuild its native images as a side effect.
    return {TCustomImageList::GetWidth(), TCustomImageList::GetHeight()};
}

bool TacImageList::ScalingApplies(bool AllowScale, bool Loaded)
{
    return AllowScale && Loaded && DefaultManager && !ComponentState().Contains(csDesigning) && Count() > 0;
}

// What goes into the stream is an empty 1 x 1 native list and not this list's images. The alpha
// list keeps its pictures in its items and rebuilds the native images from those.
void TacImageList::WriteData(TStream* Stream)
{
    using WriteEx = HRESULT(WINAPI*)(HIMAGELIST, DWORD, IStream*);
    TImageListHandle empty(ImageList_Create(1, 1, ILC_COLOR4, 0, 1));
    TComPtr<IStream> memory;
    // TRUE hands the memory block to the stream object, which frees it with its last release; the
    // code below therefore only borrows the handle.
    if (!empty || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, memory.ReleaseAndGetAddressOf())))
        return;
    // The extended function is looked up at run time, with plain ImageList_Write as the way out
    // when comctl32 does not export it.
    const auto writeEx = BindProc<WriteEx>(GetModuleHandleW(L"comctl32.dll"), "ImageList_WriteEx");
    const bool written = writeEx ? SUCCEEDED(writeEx(empty.Get(), 1 /* ILP_DOWNLEVEL */, memory.Get()))
                                 : ImageList_Write(empty.Get(), memory.Get()) != FALSE;
    HGLOBAL global = nullptr;
    if (!written || FAILED(GetHGlobalFromStream(memory.Get(), &global)))
        return;
    // The length comes from the stream, since the memory block behind it can be larger than what
    // was written.
    STATSTG stat{};
    memory->Stat(&stat, STATFLAG_NONAME);
    TGlobalLock bytes(global);
    Stream->WriteBuffer(bytes.Data(), static_cast<Int64>(stat.cbSize.QuadPart));
}

void TacImageList::AfterConstruction()
{
    TImageList::AfterConstruction();
    // A list created in code gets no Loaded call, so it counts as loaded at once. One that is
    // being read from a form waits for Loaded.
    if (!ComponentState().Contains(csLoading))
        FLoaded = true;
}

// Runs when a native list is needed and makes it at the scaled size. SavedWidth and SavedHeight
// hold the unscaled size, and each scaled size is computed from them: 16 at step 2 gives 24, and a
// later step 3 gives 32 rather than 48.
void TacImageList::CreateImageList()
{
    if (!SavedWidth && FLoaded) {
        SavedWidth = TCustomImageList::GetWidth();
        SavedHeight = TCustomImageList::GetHeight();
    }
    if (SavedWidth && SavedHeight) {
        const int step = IsScaling() ? FSavedScale : 0;
        // The old state is put back instead of false, because this can run inside an operation
        // that has already silenced change notices.
        const bool changing = AcChanging;
        AcChanging = true;
        const TScopeExit restore([&] { AcChanging = changing; });
        TCustomImageList::SetSize(ScaleBy(SavedWidth, step), ScaleBy(SavedHeight, step));
    }
    TImageList::CreateImageList();
}

void TacImageList::SetNewDimensions(HIMAGELIST Value)
{
    int width = 0, height = 0;
    // Sets the current size only; the unscaled SavedWidth and SavedHeight are left for the caller
    // to settle.
    if (Value && ImageList_GetIconSize(Value, &width, &height) && width > 0 && height > 0)
        TCustomImageList::SetSize(width, height);
}

void TacImageList::AcEndUpdate(bool DoChange)
{
    // The flag is a plain bool and not a counter, so an inner end also finishes the outer update.
    AcChanging = false;
    if (DoChange) {
        // The rebuild comes before the notice, so that whoever is notified finds native images
        // that match the items.
        GenerateStdList();
        Change();
    }
}

void TacImageList::SetWidth(int Value)
{
    // The other dimension is passed unscaled. With a saved size of 16 x 16 at step 2, setting the
    // width to 20 passes 20 and 16 and gives 30 x 24; passing the current height of 24 would scale
    // it a second time.
    SetListSize(Value, SavedHeight ? SavedHeight : TCustomImageList::GetHeight());
}

void TacImageList::SetHeight(int Value)
{
    SetListSize(SavedWidth ? SavedWidth : TCustomImageList::GetWidth(), Value);
}

void TacImageList::SetBkColor(TColor Value)
{
    FBkColor = Value;
    TImageList::SetBkColor(Value);
}

// Copies how the list is set up, but not its pictures. On return this list has a fresh native
// list, which CopyImages depends on.
void TacImageList::AssignListSettings(TacImageList* Source)
{
    // Index -1 removes all images.
    if (HandleAllocated())
        ImageList_Remove(GetHandle(), -1);
    SetMasked(Source->GetMasked());
    SetImageType(Source->GetImageType());
    SetDrawingStyle(Source->GetDrawingStyle());
    SetShareImages(Source->GetShareImages());
    SetNewDimensions(Source->GetHandle());
    SavedWidth = Source->SavedWidth;
    SavedHeight = Source->SavedHeight;
    FSavedScale = Source->FSavedScale;
    // The native list is dropped and requested again, so that it is created with the settings,
    // saved sizes and scale just copied.
    FreeImageList();
    GetHandle();
    const COLORREF bk = ImageList_GetBkColor(Source->GetHandle());
    // The native constants for "no colour" and "default" have their own TColor counterparts; other
    // values pass through as ordinary colours.
    SetBkColor(bk == CLR_NONE ? clNone : bk == CLR_DEFAULT ? clDefault : static_cast<TColor>(bk));
    SetBlendColor(Source->GetBlendColor());
}

// Appends for a negative Index, otherwise replaces that image. Returns the index used, or -1 on
// failure. Bmp is not kept, but its pixel format may be changed to 32-bit.
int TacImageList::AddBitmap32ToList(TBitmap* Bmp, int Index)
{
    int width = 0, height = 0;
    // The size is asked from the native list itself, since that is what its images must match.
    ImageList_GetIconSize(GetHandle(), &width, &height);
    TOwned<TBitmap> fitted;
    TBitmap* source = Bmp;
    if (!SameSize(Bmp, width, height)) {
        fitted.reset(MakeBitmap32(width, height));
        // A missing bitmap, or one below 2 pixels in either direction, is replaced by pixels with
        // alpha 1. To AllAlphaZero such an image has alpha, so Change does not make it opaque.
        const bool tooSmall = !Bmp || Bmp->GetWidth() < 2 || Bmp->GetHeight() < 2;
        if (!tooSmall)
            Bmp->SetPixelFormat(pf32bit);
        // Centres coincide; a larger source is cropped.
        const int dx = tooSmall ? 0 : (Bmp->GetWidth() - width) / 2;
        // A source 32 wide in a list of 16 gives an offset of 8, so columns 8 to 23 are taken. A
        // source of 16 in a list of 24 gives -4, so it lands in columns 4 to 19 with clear pixels
        // on both sides.
        const int dy = tooSmall ? 0 : (Bmp->GetHeight() - height) / 2;
        for (int y = 0; y < height; ++y) {
            auto* row = static_cast<Cardinal*>(fitted->GetScanLine(y));
            for (int x = 0; x < width; ++x) {
                const int sx = x + dx, sy = y + dy;
                if (tooSmall)
                    row[x] = 0x01000000u;
                else if (sx >= 0 && sy >= 0 && sx < Bmp->GetWidth() && sy < Bmp->GetHeight())
                    row[x] = static_cast<const Cardinal*>(Bmp->GetScanLine(sy))[sx];
                else
                    row[x] = 0;
            }
        }
        source = fitted.get();
    }
    // The 32-bit image goes in as it is, alpha included; going through an
    // icon (ImageList_ReplaceIcon) costs several times as much and stores the same.
    source->SetPixelFormat(pf32bit);
    HBITMAP image = source->GetHandle();
    if (Index < 0)
        return ImageList_Add(GetHandle(), image, nullptr);
    // ImageList_Replace only reports success or failure, so the index is given back by hand to
    // match the append case.
    return ImageList_Replace(GetHandle(), Index, image, nullptr) ? Index : -1;
}

// ---------------------------------------------------------------------------
TsAlphaImageList::TsAlphaImageList(TComponent* AOwner) : TacImageList(AOwner), FItems(New<TsImgListItems>(this))
{
    SetColorDepth(cd32Bit);
}

TsAlphaImageList::~TsAlphaImageList()
{
    // Change returns at once while this is set, so the destruction of the items that follows can
    // neither notify anyone nor start a rebuild.
    AcChanging = true;
}

void TsAlphaImageList::FreeNativeList()
{
    FreeImageList();
    if (!AcChanging)
        Change();
}

// Settles the unscaled size after the form has been read and builds the native images once. If a
// size was already saved, the native list is only dropped, so that the next request creates it
// anew.
void TsAlphaImageList::Loaded()
{
    TacImageList::Loaded();
    FLoaded = true;
    if (SavedWidth) {
        FreeNativeList();
    } else if (TCustomImageList::GetWidth() == 16 && TCustomImageList::GetHeight() == 16) {
        // A 16 x 16 list with no saved size takes 16 as its base. Notices stay off while it does,
        // because the native list is gone and not yet rebuilt.
        AcChanging = true;
        const TScopeExit release([this] { AcChanging = false; });
        FreeNativeList();
        SavedWidth = SavedHeight = 16;
    }
    if (!SavedWidth)
        SavedWidth = TCustomImageList::GetWidth();
    if (!SavedHeight)
        SavedHeight = TCustomImageList::GetHeight();
    if (!StdListIsGenerated) {
        GenerateStdList();
        // GenerateStdList sets this only when there are items. An empty list has to count as
        // generated as well, or Change would keep returning early.
        StdListIsGenerated = true;
        Change();
    }
}

// Turns an item's stored file into a 32-bit bitmap, or gives null if it cannot be read or has no
// area. Also notes the picture's own size in the item and leaves its stream at the start.
// Exceptions from the decoders end here, so callers only test for null.
TOwned<TBitmap> TsAlphaImageList::Decode(TsImgListItem* Item, TBitmap* Like)
{
    Item->ImgData->SetPosition(0);
    TOwned<TBitmap> bmp;
    try {
        switch (Item->GetImageFormat()) {
        case ifPNG:
            bmp.reset(New<TBitmap>());
            // Set before loading, so that the PNG is loaded into a bitmap with the same
            // Transparent flag as the one the caller wants filled.
            if (Like)
                bmp->SetTransparent(Like->GetTransparent());
            LoadPngStreamToBitmap(bmp.get(), Item->ImgData);
            break;
        case ifBMP32:
            bmp.reset(New<TBitmap>());
            bmp->LoadFromStream(Item->ImgData);
            // A bitmap of lower depth has no alpha and gets it from MakeAlphaFromCorner; one
            // stored with 32 bits keeps its own.
            if (bmp->GetPixelFormat() != pf32bit) {
                bmp->SetPixelFormat(pf32bit);
                MakeAlphaFromCorner(bmp.get());
            }
            break;
        case ifICO: {
            TOwned<TIcon> icon(New<TIcon>());
            // A file with several sizes gives the one nearest the list's.
            icon->SetWidth(TCustomImageList::GetWidth());
            icon->SetHeight(TCustomImageList::GetHeight());
            icon->LoadFromStream(Item->ImgData);
            bmp = IconToBitmap32(icon->GetHandle(), true);
            break;
        }
        }
    } catch (const Exception&) {
        bmp.reset();
    }
    Item->ImgData->SetPosition(0);
    if (!bmp || bmp->GetWidth() <= 0 || bmp->GetHeight() <= 0)
        return nullptr;
    // Callers read the rows as one Cardinal per pixel, which holds only for this format.
    bmp->SetPixelFormat(pf32bit);
    Item->OrigWidth = bmp->GetWidth();
    Item->OrigHeight = bmp->GetHeight();
    return bmp;
}

// Tries to add the item's picture at the end of the native list and falls back to a blank one.
// Called for the items in order, it keeps native image i belonging to item i.
void TsAlphaImageList::AppendNative(TsImgListItem* Item)
{
    if (Item->GetImageFormat() == ifICO) {
        // The icon file itself, so that its own size for the list is chosen.
        try {
            Item->ImgData->SetPosition(0);
            TOwned<TIcon> icon(New<TIcon>());
            icon->SetWidth(TCustomImageList::GetWidth());
            icon->SetHeight(TCustomImageList::GetHeight());
            icon->LoadFromStream(Item->ImgData);
            Item->ImgData->SetPosition(0);
            Item->OrigWidth = icon->GetWidth();
            Item->OrigHeight = icon->GetHeight();
            // If the icon cannot be added, control falls through to the blank image below, just as
            // it does after an exception.
            if (ImageList_ReplaceIcon(GetHandle(), -1, icon->GetHandle()) >= 0)
                return;
        } catch (const Exception&) {
        }
    } else if (TOwned<TBitmap> bmp = Decode(Item)) {
        if (AddBitmap32ToList(bmp.get(), -1) >= 0)
            return;
    }
    // Data that does not decode still takes its place, so that native
    // indexes keep matching the items.
    TOwned<TBitmap> empty(MakeBitmap32(TCustomImageList::GetWidth(), TCustomImageList::GetHeight()));
    AddBitmap32ToList(empty.get(), -1);
}

// Empties the native list and fills it again from the items at the current size. It does not
// notify; callers do that when they have finished. With no saved size it returns without touching
// the images.
void TsAlphaImageList::GenerateStdList()
{
    if (!SavedHeight && TCustomImageList::GetWidth() == 16 && TCustomImageList::GetHeight() == 16 &&
        GetUpdateCount() == 0) {
        AcChanging = true;
        const TScopeExit release([this] { AcChanging = false; });
        FreeImageList();
        SavedWidth = SavedHeight = 16;
    }
    if (!SavedHeight)
        return;
    // Methods such as SetScaleValue call this with notices already off, so the earlier state is
    // restored and not simply cleared.
    const bool changing = AcChanging;
    AcChanging = true;
    const TScopeExit restore([&] { AcChanging = changing; });
    // Creates the native list if it was freed, which is where the scaled size is applied.
    HIMAGELIST list = GetHandle();
    ImageList_Remove(list, -1);
    for (int i = 0; i < FItems->Count(); ++i)
        AppendNative(FItems->Items(i));
    if (FItems->Count() > 0)
        StdListIsGenerated = true;
}

// Brings items and native images back together before passing the notice on. More items than
// native images means a rebuild from the items; equal counts need only the notice. Fewer items
// means that images were added directly to the native list, and those are then examined one by
// one.
void TsAlphaImageList::Change()
{
    // The flag is set during the class's own rebuilds, which would otherwise come back here.
    // Before the first generation the counts say nothing useful, as the native list may not be
    // filled yet.
    if (AcChanging || !HandleAllocated() || ComponentState().Contains(csLoading) || !StdListIsGenerated)
        return;
    const int items = FItems->Count();
    const int native = NativeCount();
    const bool designing = ComponentState().Contains(csDesigning);
    if (items < native || designing) {
        TacImageList::Change();
        if (designing)
            return;
    }
    if (items >= native) {
        if (native < items) {
            AcChanging = true;
            const TScopeExit release([this] { AcChanging = false; });
            GenerateStdList();
        }
        TacImageList::Change();
        return;
    }
    // Images added through the plain image-list methods: those without any
    // alpha become opaque except where they are fuchsia.
    for (int i = 0; i < native; ++i) {
        TIconHandle icon(ImageList_GetIcon(GetHandle(), i, ILD_NORMAL));
        // The mask is left out on purpose: with it, a picture without alpha would come back with
        // alpha made from the mask and the test below could not recognise it.
        TOwned<TBitmap> bmp = icon ? IconToBitmap32(icon.Get(), false) : nullptr;
        if (!bmp || !AllAlphaZero(bmp.get()))
            continue;
        for (int y = 0; y < bmp->GetHeight(); ++y) {
            auto* row = static_cast<Cardinal*>(bmp->GetScanLine(y));
            // Fuchsia has equal red and blue, so the comparison needs no swap of the colour order.
            // Its pixels keep alpha 0 and stay transparent.
            for (int x = 0; x < bmp->GetWidth(); ++x)
                if (row[x] != 0x00FF00FFu)
                    row[x] |= 0xFF000000u;
        }
        TIconInfo info(icon.Get());
        // The new icon keeps the old mask. CreateIconIndirect copies both bitmaps, so they remain
        // owned by info and bmp.
        ICONINFO made{TRUE, 0, 0, info.Mask.Get(), bmp->GetHandle()};
        TIconHandle replaced(CreateIconIndirect(&made));
        if (replaced)
            ImageList_ReplaceIcon(GetHandle(), i, replaced.Get());
    }
}

// Can change the items: with more native images than items, and with no items or a first item of
// icon format, the items are made again from the native list. Three native images and no items
// thus give 3. If the first item is a PNG or bitmap, the items are left alone.
int TsAlphaImageList::Count()
{
    const int native = NativeCount();
    if (FItems->Count() < native && (FItems->Count() == 0 || FItems->Items(0)->GetImageFormat() == ifICO))
        UpdateFromStd();
    return FItems->Count();
}

// The reverse of GenerateStdList: existing items are thrown away, names and texts included, and
// each native image becomes an item that stores an icon file.
void TsAlphaImageList::UpdateFromStd()
{
    FItems->Clear();
    const int native = NativeCount();
    for (int i = 0; i < native; ++i) {
        TOwned<TIcon> icon(New<TIcon>());
        icon->SetHandle(ImageList_GetIcon(GetHandle(), i, ILD_NORMAL));
        // An image that yields no icon gets no item, so the result can have fewer items than there
        // are native images.
        if (!icon->HandleAllocated())
            continue;
        TsImgListItem* item = FItems->Add();
        item->SetImageFormat(ifICO);
        icon->SaveToStream(item->ImgData);
        item->ImgData->SetPosition(0);
        item->OrigWidth = icon->GetWidth();
        item->OrigHeight = icon->GetHeight();
    }
}

// Reads from the native list, so the result has the size of its images and not one chosen by the
// caller. An index outside the list gives null.
TOwned<TBitmap> TsAlphaImageList::NativeColorBitmap(int Index, bool UseMask)
{
    if (Index < 0 || Index >= NativeCount())
        return nullptr;
    TIconHandle icon(ImageList_GetIcon(GetHandle(), Index, ILD_NORMAL));
    return icon ? IconToBitmap32(icon.Get(), UseMask) : nullptr;
}

// Fills Image with the picture at the size Image has on entry. Image is left as it was when the
// index is out of range or the data does not decode.
bool TsAlphaImageList::GetBitmap32(int Index, TBitmap* Image, int)
{
    if (!HandleAllocated() || !Image || Index < 0 || Index >= Count())
        return false;
    TsImgListItem* item = FItems->Items(Index);
    // Icons and items without data come from the native list, at that list's size whatever size
    // Image had. The mask is used only for items without data.
    if (item->ImgData->GetSize() == 0 || item->GetImageFormat() == ifICO) {
        TOwned<TBitmap> bmp = NativeColorBitmap(Index, item->ImgData->GetSize() == 0);
        if (!bmp)
            return false;
        Image->Assign(bmp.get());
        return true;
    }
    const int width = Image->GetWidth(), height = Image->GetHeight();
    if (FUseCache && SameSize(item->CacheBmp.get(), width, height)) {
        Image->Assign(item->CacheBmp.get());
        return true;
    }
    // A cached bitmap of another size is of no use for this request and would only hold memory.
    item->CacheBmp.reset();
    TOwned<TBitmap> decoded = Decode(item, Image);
    if (!decoded)
        return false;
    if (SameSize(decoded.get(), width, height)) {
        Image->Assign(decoded.get());
    } else {
        Image->SetPixelFormat(pf32bit);
        ResampleBitmap(decoded.get(), Image, width, height, 6);
    }
    if (Image->GetPixelFormat() != pf32bit) {
        Image->SetPixelFormat(pf32bit);
        MakeAlphaFromCorner(Image);
    }
    // Only a picture at the list's own size is cached here; an unusual size asked for once is not
    // kept.
    if (FUseCache && SameSize(Image, TCustomImageList::GetWidth(), TCustomImageList::GetHeight()))
        item->CacheBmp = Copy32(Image);
    return true;
}

// Gives a new bitmap that the caller must free, or null. The requested size applies to decoded PNG
// and bitmap items; icons and items without data come at the native size.
TBitmap* TsAlphaImageList::CreateBitmap32(int Index, int aWidth, int aHeight)
{
    if (!HandleAllocated() || Index < 0 || Index >= Count())
        return nullptr;
    TsImgListItem* item = FItems->Items(Index);
    if (item->ImgData->GetSize() == 0 || item->GetImageFormat() == ifICO)
        return NativeColorBitmap(Index, item->ImgData->GetSize() == 0).release();
    // A copy is handed out, since the caller frees its bitmap while the item goes on using the
    // cache.
    if (FUseCache && SameSize(item->CacheBmp.get(), aWidth, aHeight))
        return Copy32(item->CacheBmp.get()).release();
    TOwned<TBitmap> decoded = Decode(item);
    if (!decoded)
        return nullptr;
    TOwned<TBitmap> result;
    if (SameSize(decoded.get(), aWidth, aHeight)) {
        result = std::move(decoded);
    } else {
        result.reset(MakeBitmap32(aWidth, aHeight));
        ResampleBitmap(decoded.get(), result.get(), aWidth, aHeight, 6);
    }
    // In contrast to GetBitmap32, any size is cached, so the item holds the size that was asked
    // for last.
    if (FUseCache)
        item->CacheBmp = Copy32(result.get());
    return result.release();
}

int TsAlphaImageList::Add(TBitmap* Image, TBitmap*)
{
    if (!Image || Image->GetEmpty())
        return -1;
    // Done before storing: a source below 32 bits becomes opaque except for its transparent
    // colour, and the saved file then carries that alpha, so Decode keeps it as it is.
    TOwned<TBitmap> bmp = Opaque32(Image, Image->GetTransparent(), Image->GetTransparentColor());
    TsImgListItem* item = FItems->Add();
    item->SetImageFormat(ifBMP32);
    item->SetPixelFormat(pf32bit);
    bmp->SaveToStream(item->ImgData);
    item->ImgData->SetPosition(0);
    item->OrigWidth = bmp->GetWidth();
    item->OrigHeight = bmp->GetHeight();
    int index = -1;
    {
        // Notices wait until item and native image are both there. With equal counts Change only
        // has to pass the notice on; in between it would find one item too many and rebuild the
        // whole list.
        const bool changing = AcChanging;
        AcChanging = true;
        const TScopeExit restore([&] { AcChanging = changing; });
        index = AddBitmap32ToList(bmp.get(), -1);
    }
    Change();
    return index;
}

int TsAlphaImageList::AddImage(TCustomImageList* Value, int Index)
{
    auto* source = dynamic_cast<TsAlphaImageList*>(Value);
    if (!source)
        return TacImageList::AddImage(Value, Index);
    if (Index < 0 || Index >= source->FItems->Count())
        return -1;
    AcBeginUpdate();
    // The stored file is copied, not the scaled native image, so the picture is rendered afresh
    // for the size of this list. Lists of other classes go through the base method instead.
    FItems->Add()->Assign(source->FItems->Items(Index));
    AcEndUpdate(true);
    return FItems->Count() - 1;
}

void TsAlphaImageList::Replace(int AIndex, TBitmap* ABmp32)
{
    if (!HandleAllocated() || !ABmp32 || AIndex < 0 || AIndex >= FItems->Count())
        return;
    try {
        // The colour has no effect with Transparent off: a source below 32 bits becomes fully
        // opaque.
        TOwned<TBitmap> bmp = Opaque32(ABmp32, false, clNone);
        TsImgListItem* item = FItems->Items(AIndex);
        // Goes together with the old file data; otherwise the previous picture would still be
        // drawn from the cache.
        item->CacheBmp.reset();
        item->ImgData->Clear();
        bmp->SaveToStream(item->ImgData);
        item->ImgData->SetPosition(0);
        item->SetImageFormat(ifBMP32);
        {
            AcChanging = true;
            const TScopeExit release([this] { AcChanging = false; });
            AddBitmap32ToList(bmp.get(), AIndex);
            GenerateStdList();
        }
        Change();
    } catch (const Exception&) {
    }
}

void TsAlphaImageList::MoveItem(int CurIndex, int NewIndex)
{
    const int count = FItems->Count();
    if (CurIndex < 0 || CurIndex >= count || NewIndex < 0 || NewIndex >= count || CurIndex == NewIndex)
        return;
    FItems->Items(CurIndex)->SetIndex(NewIndex);
    AcChanging = true;
    const TScopeExit release([this] { AcChanging = false; });
    // The native images are moved only if there is one for each item. With differing counts an
    // index does not mean the same picture in both.
    if (HandleAllocated() && NativeCount() == count)
        TacImageList::Move(CurIndex, NewIndex);
}

void TsAlphaImageList::Clear()
{
    for (int i = 0; i < FItems->Count(); ++i)
        FItems->Items(i)->ImgData->Clear();
    // Items go before the native images. In the other order a change notice could find more items
    // than native images and fill the list again.
    FItems->Clear();
    TacImageList::Clear();
}

// Replaces the items by copies of the other list's and rebuilds the native images from them. Does
// nothing unless this list already has a native list.
void TsAlphaImageList::CopyImages(TsAlphaImageList* ImgList)
{
    if (!HandleAllocated() || !ImgList || ImgList == this)
        return;
    // Changes the source list itself: its native background colour is switched off.
    if (ImgList->HandleAllocated())
        ImageList_SetBkColor(ImgList->GetHandle(), CLR_NONE);
    FItems->Clear();
    for (int i = 0; i < ImgList->FItems->Count(); ++i)
        FItems->Add()->Assign(ImgList->FItems->Items(i));
    GenerateStdList();
}

void TsAlphaImageList::Assign(TPersistent* Source)
{
    if (!Source) {
        FreeNativeList();
        return;
    }
    auto* source = dynamic_cast<TsAlphaImageList*>(Source);
    if (!source) {
        TacImageList::Assign(Source);
        return;
    }
    if (source == this)
        return;
    AcBeginUpdate();
    // No second rebuild is asked for, since CopyImages has already made one. The scope guard ends
    // the update even if copying throws.
    const TScopeExit end([this] { AcEndUpdate(false); });
    // Must come first: it creates the native list, without which CopyImages returns without
    // copying.
    AssignListSettings(source);
    CopyImages(source);
}

// More than a getter: when scaling applies, it first brings the list to the manager's current
// scale, which can rebuild all images. Code in this class that only needs the present size calls
// the TCustomImageList version.
int TsAlphaImageList::GetWidth()
{
    if (IsScaling() && !ComponentState().Contains(csLoading) && SavedWidth)
        SetScaleValue(DefaultManager->GetScale());
    return TCustomImageList::GetWidth();
}

int TsAlphaImageList::GetHeight()
{
    // Called for its effect, so that the height is read after any rescaling.
    GetWidth();
    return TCustomImageList::GetHeight();
}

// Takes the unscaled size. After loading it is remembered as the base and the manager's scale is
// noted with it; before that, only the current size is set. A size of 16 x 16 at step 1 makes
// native images of 20 x 20.
void TsAlphaImageList::SetListSize(int AWidth, int AHeight)
{
    if (FLoaded) {
        SavedWidth = AWidth;
        SavedHeight = AHeight;
        FSavedScale = IsScaling() ? DefaultManager->GetScale() : 0;
    }
    const int step = IsScaling() ? FSavedScale : 0;
    TCustomImageList::SetSize(ScaleBy(AWidth, step), ScaleBy(AHeight, step));
}

void TsAlphaImageList::SetUseCache(bool Value)
{
    FUseCache = Value;
    // Dropped when caching is switched on as well as off, so no bitmap from an earlier period is
    // used again.
    for (int i = 0; i < FItems->Count(); ++i)
        FItems->Items(i)->CacheBmp.reset();
}

void TsAlphaImageList::SetScaleValue(int Value)
{
    // GetWidth comes through here on each call while scaling applies, so an unchanged scale has to
    // be cheap.
    if (Value == FSavedScale || !IsScaling())
        return;
    const bool updating = GetUpdateCount() > 0;
    {
        AcChanging = true;
        const TScopeExit release([this] { AcChanging = false; });
        // Set before the rebuild: GenerateStdList requests a new native list, and CreateImageList
        // computes its size from this value.
        FSavedScale = Value;
        if (HandleAllocated())
            ImageList_Remove(GetHandle(), -1);
        // The images of a native list share one size, so a new scale needs a new list and not only
        // new images.
        FreeImageList();
        GenerateStdList();
    }
    // The base notice is sent directly, as the images were rebuilt just now and need no comparison
    // with the items. During an update no notice is sent.
    if (!updating)
        TacImageList::Change();
}

// ---------------------------------------------------------------------------
bool TsAlphaImageList::TryLoadFromFile(const String& FileName)
{
    // The picture is added to an existing native list further down, so that list has to be brought
    // up to date with the items first.
    if (!HandleAllocated())
        GenerateStdList();
    // The first bytes tell the format; a file no longer than a signature is none.
    Byte head[8] = {};
    Int64 size = 0;
    TOwned<TMemoryStream> bytes(New<TMemoryStream>());
    try {
        TOwned<TFileStream> file(New<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite));
        size = file->GetSize();
        // A file shorter than 8 bytes fills only part of head; the rest stays 0 and the size tests
        // below keep those bytes from being taken for a signature.
        file->Read(head, static_cast<int>(std::min<Int64>(size, sizeof head)));
        file->SetPosition(0);
        bytes->LoadFromStream(file.get());
    } catch (const Exception&) {
        return false;
    }
    static const Byte pngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    TsImageFormat format;
    // PNG is recognised by its full 8-byte signature and a bitmap by "BM". Two zero bytes are too
    // weak a sign on their own, so an icon must also have the .ico extension, in any letter case.
    if (size > 8 && std::equal(std::begin(pngSignature), std::end(pngSignature), head))
        format = ifPNG;
    else if (size > 2 && head[0] == 0 && head[1] == 0 && LowerCase(ExtractFileExt(FileName)) == L".ico")
        format = ifICO;
    else if (size > 2 && head[0] == 'B' && head[1] == 'M')
        format = ifBMP32;
    else
        return false;

    // An item outside any collection holds the data while it is tested. The list's own items are
    // not touched until the picture has been decoded and added to the native list.
    TOwned<TsImgListItem> probe(New<TsImgListItem>(nullptr));
    probe->SetImageFormat(format);
    bytes->SetPosition(0);
    WriteBytes(probe->ImgData, bytes.get());
    TIconHandle icon;
    TPixelFormat pixelFormat = pf32bit;
    if (format == ifICO) {
        icon.Reset(ExtractIconW(HInstance(), FileName.c_str(), 0));
        // ExtractIcon answers 1 for a file that is not an icon file.
        if (reinterpret_cast<UINT_PTR>(icon.Get()) <= 1) {
            (void)icon.Release();
            // The value 1 is not a handle, so it was released from its holder above, which would
            // otherwise try to destroy it.
            return false;
        }
        TOwned<TBitmap> colour = IconToBitmap32(icon.Get(), false);
        if (!colour)
            return false;
        probe->OrigWidth = colour->GetWidth();
        probe->OrigHeight = colour->GetHeight();
        // An icon whose alpha is zero throughout is noted as 24-bit; its transparency lies in the
        // mask alone.
        pixelFormat = AllAlphaZero(colour.get()) ? pf24bit : pf32bit;
    } else {
        TOwned<TBitmap> bmp;
        if (format == ifPNG) {
            bmp = Decode(probe.get());
        } else {
            // A bitmap without alpha is opaque but for the colour of its bottom-left pixel.
            try {
                bmp.reset(New<TBitmap>());
                bmp->LoadFromStream(probe->ImgData);
                if (bmp->GetWidth() <= 0 || bmp->GetHeight() <= 0)
                    bmp.reset();
                else if (bmp->GetPixelFormat() != pf32bit) {
                    // Read before the conversion below, while the bitmap still has its own format.
                    // The last row of the canvas is the bottom one.
                    const TColor key = bmp->GetCanvas()->GetPixels(0, bmp->GetHeight() - 1);
                    bmp = Opaque32(bmp.get(), true, key);
                }
            } catch (const Exception&) {
                bmp.reset();
            }
            if (bmp) {
                probe->OrigWidth = bmp->GetWidth();
                probe->OrigHeight = bmp->GetHeight();
            }
        }
        if (!bmp)
            return false;
        icon.Reset(CreateIconFromAlphaBitmap(bmp.get()));
    }
    if (!icon)
        return false;
    {
        // The native image is added before its item. With notices on, Change would see fewer items
        // than native images and treat the picture as one added from outside.
        AcChanging = true;
        const TScopeExit release([this] { AcChanging = false; });
        if (ImageList_ReplaceIcon(GetHandle(), -1, icon.Get()) < 0)
            return false;
    }
    TsImgListItem* item = FItems->Add();
    item->Assign(probe.get());
    item->OrigWidth = probe->OrigWidth;
    item->OrigHeight = probe->OrigHeight;
    item->SetPixelFormat(pixelFormat);
    // The name without its folder and its four-character extension.
    const String name = ExtractFileName(FileName);
    // "open.png" gives "open". A name of fewer than four characters gives an empty one, which
    // keeps the length from going below zero.
    item->SetImageName(name.size() < 4 ? String() : name.substr(0, name.size() - 4));
    // Without it Change would return early for a list that was empty until now, and nobody would
    // hear of the new picture.
    StdListIsGenerated = true;
    Change();
    return true;
}

// The variant for interactive use: a failure is shown in a message box. TryLoadFromFile reports it
// by its result alone.
void TsAlphaImageList::LoadFromFile(const String& FileName)
{
    if (!TryLoadFromFile(FileName))
        MessageDlg(L"Cannot load " + FileName + L"\r\nInvalid or unexpected image format.", mtError, {mbOK});
}

// Works like TryLoadFromFile, but the format is given, so the data is decoded as PNG without
// looking at a signature. The item is added only after decoding and the native list have both
// succeeded; exceptions end as false.
bool TsAlphaImageList::TryLoadFromPngStream(TStream* Stream)
{
    if (!HandleAllocated())
        GenerateStdList();
    try {
        TOwned<TsImgListItem> probe(New<TsImgListItem>(nullptr));
        probe->SetImageFormat(ifPNG);
        WriteBytes(probe->ImgData, Stream);
        TOwned<TBitmap> bmp = Decode(probe.get());
        if (!bmp)
            return false;
        TIconHandle icon(CreateIconFromAlphaBitmap(bmp.get()));
        if (!icon)
            return false;
        {
            AcChanging = true;
            const TScopeExit release([this] { AcChanging = false; });
            if (ImageList_ReplaceIcon(GetHandle(), -1, icon.Get()) < 0)
                return false;
        }
        TsImgListItem* item = FItems->Add();
        // Takes over the PNG bytes, the format and the original size that Decode noted in the
        // probe.
        item->Assign(probe.get());
        StdListIsGenerated = true;
        Change();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

void TsAlphaImageList::LoadFromPngStream(TStream* Stream)
{
    if (!TryLoadFromPngStream(Stream))
        MessageDlg(L"Cannot load from stream\r\nInvalid or unexpected image format.", mtError, {mbOK});
}

// PNG and bitmap items are drawn from their stored file with full alpha. Icons, items without data
// and native images without an item are drawn as icons from the native list.
void TsAlphaImageList::DoDraw(int Index, TCanvas* Canvas, int X, int Y, UINT, bool)
{
    if (!HandleAllocated() || !Canvas || Index < 0)
        return;
    const int width = TCustomImageList::GetWidth(), height = TCustomImageList::GetHeight();
    HDC dc = Canvas->GetHandle();
    if (Index < FItems->Count() && FItems->Items(Index)->GetImageFormat() != ifICO &&
        FItems->Items(Index)->ImgData->GetSize() != 0) {
        TOwned<TBitmap> image(CreateBitmap32(Index, width, height));
        if (!image)
            return;
        TOwned<TBitmap> area(MakeBitmap32(width, height));
        // The present background is fetched first, the picture is blended over it in memory and
        // the finished area goes back in one step, so no half-drawn state appears on the canvas.
        BitBlt(area->GetCanvas()->GetHandle(), 0, 0, width, height, dc, X, Y, SRCCOPY);
        const TRect all(0, 0, width, height);
        CopyRectWithAlpha(all, all, area.get(), false, 0, clNone, false, TCacheInfo{}, image.get());
        BitBlt(dc, X, Y, width, height, area->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
        return;
    }
    if (Index >= NativeCount())
        return;
    ImageList_SetBkColor(GetHandle(), CLR_NONE);
    TIconHandle icon(ImageList_GetIcon(GetHandle(), Index, ILD_NORMAL));
    if (icon)
        DrawIconEx(dc, X, Y, icon.Get(), width, height, 0, nullptr, DI_NORMAL);
}

// ---------------------------------------------------------------------------
namespace {

// A scale change of the skin manager reaches every list of the library.
void ScaleImageList(TacImageList* List, void* Data)
{
    // Data points to an int with the scale index; it needs to live only for the duration of the
    // call.
    const int index = *static_cast<const int*>(Data);
    auto* alpha = dynamic_cast<TsAlphaImageList*>(List);
    auto* chars = dynamic_cast<TsCharImageList*>(List);
    if (!alpha && !chars)
        return;
    List->AcBeginUpdate();
    // No rebuild is requested at the end, because SetScaleValue does the work for the new scale
    // itself.
    const TScopeExit end([List] { List->AcEndUpdate(false); });
    if (alpha)
        alpha->SetScaleValue(index);
    else
        chars->SetScaleValue(index);
}

// The scale the skin manager last gave every list, for the default glyph
// list made after it.
std::optional<int> broadcastScale;
// Made at the first request in DefaultCharImageList and freed in acAlphaImageList_Finalize;
// callers only borrow it.
TsCharImageList* defaultCharImages = nullptr;
// True only between Initialize and Finalize, which keeps a request outside that time from creating
// the list.
bool defaultCharImagesAllowed = false;

void ScaleImageLists(Integer ScaleIndex)
{
    int index = ScaleIndex;
    // Remembered before the lists are visited, so a default glyph list created during the walk
    // already picks up the new scale.
    broadcastScale = index;
    ForEachImageList(&ScaleImageList, &index);
}

} // namespace

// Gives null before Initialize and after Finalize, so callers have to be ready for that.
TsCharImageList* DefaultCharImageList()
{
    if (!defaultCharImages && defaultCharImagesAllowed) {
        defaultCharImages = NewDefaultCharImageList();
        // A list made after the last broadcast has missed it and is brought to the same scale
        // here. If there has been no broadcast, it stays as created.
        if (broadcastScale) {
            int index = *broadcastScale;
            ScaleImageList(defaultCharImages, &index);
        }
    }
    return defaultCharImages;
}

void acAlphaImageList_Initialize()
{
    ImageListsScaleProc = &ScaleImageLists;
    if (!imageLists)
        imageLists = std::make_unique<std::vector<TacImageList*>>();
    // The glyphs come from the icon font, which the embedded-fonts unit
    // installs before this unit starts and removes after it ends.
    defaultCharImagesAllowed = true;
}

void acAlphaImageList_Finalize()
{
    // The hook goes first, so no scale change arrives while the rest is taken down; creation is
    // then barred before the default list is freed, so it cannot be made again.
    ImageListsScaleProc = nullptr;
    defaultCharImagesAllowed = false;
    broadcastScale.reset();
    FreeAndNil(defaultCharImages);
    // Comes after the default list, whose destructor still takes itself out of the register.
    imageLists.reset();
}
