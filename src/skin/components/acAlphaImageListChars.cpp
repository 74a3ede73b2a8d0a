// The char image list: glyphs of (icon) fonts rendered at any size and in
// any colour, and the default glyph list.
#include "acAlphaImageList.h"
#include "ScopeExit.h"
#include "sGraphUtils.h"
#include "sSkinText.h"
#include "sWindowHelpers.h"
#include <cmath>

// Renders characters of fonts into 32-bit bitmaps and keeps a native image list in step with them.
// An item holds one character with its font, colour, scaling factor and offset, and caches one
// rendering; RenderCharGlyph does the drawing for both items and list. A changed property drops
// the cache and reaches the list's Change, which rebuilds the native list when items have been
// added. ForeColor is shared by the whole list and overrides the items' colours until it is set
// again. AcChanging holds Change back while a method alters several things. Embedded fonts have to
// be loaded before their glyphs are rendered.
const wchar_t* const acStatePictureNames[5] = {L"SF", L"SR", L"SD", L"SE", L"SC"};

namespace {

// Scale steps 1, 2 and 3 stand for 125, 150 and 200 percent, and any other step leaves the value
// alone. The division drops fractions: 14 at step 1 is 14 + 3 = 17, at step 2 it is 21.
int ScaleBy(int Value, int Step)
{
    switch (Step) {
    case 1: return Value + Value / 4;
    case 2: return Value + Value / 2;
    case 3: return Value * 2;
    default: return Value;
    }
}

// Halves round away from zero: 14 at a factor of 1.25 is 17.5 and gives 18, at 0.8 it is 11.2 and
// gives 11.
int RoundScaled(int Value, double Factor)
{
    return static_cast<int>(std::lround(Value * Factor));
}

} // namespace

// ---------------------------------------------------------------------------
TacCharListItem::TacCharListItem(TCollection* Collection) : TCollectionItem(Collection) {}

// Null when the item is in no collection or the collection's owner is not a char image list, so
// callers have to test the result.
TsCharImageList* TacCharListItem::List() const
{
    auto* items = GetCollection();
    return items ? dynamic_cast<TsCharImageList*>(items->GetOwner()) : nullptr;
}

void TacCharListItem::Invalidate()
{
    CacheBmp.reset();
    if (TsCharImageList* list = List())
        list->Change();
}

// The setters below go through here. Setting the value a field already has keeps the cached
// rendering and sends no notification.
template <class T>
void TacCharListItem::Change(T& Field, const T& Value)
{
    if (Field == Value)
        return;
    Field = Value;
    Invalidate();
}

void TacCharListItem::SetChar(Word Value) { Change(FChar, Value); }
void TacCharListItem::SetPitch(TFontPitch Value) { Change(FPitch, Value); }
void TacCharListItem::SetColor(TColor Value) { Change(FColor, Value); }
void TacCharListItem::SetCharset(TFontCharset Value) { Change(FCharset, Value); }
void TacCharListItem::SetFontName(const String& Value) { Change(FFontName, Value); }
void TacCharListItem::SetStyle(TFontStyles Value) { Change(FStyle, Value); }
void TacCharListItem::SetOrientation(int Value) { Change(FOrientation, Value); }
void TacCharListItem::SetScalingFactor(double Value) { Change(FScalingFactor, Value); }
void TacCharListItem::SetOffsetY(int Value) { Change(FOffsetY, Value); }

void TacCharListItem::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TacCharListItem*>(Source);
    if (!source) {
        TCollectionItem::Assign(Source);
        return;
    }
    if (source == this)
        return;
    // The fields are written directly rather than through the setters, so the list hears of one
    // change at the end instead of one for each property.
    FChar = source->FChar;
    FImageName = source->FImageName;
    FPitch = source->FPitch;
    FColor = source->FColor;
    FCharset = source->FCharset;
    FFontName = source->FFontName;
    FStyle = source->FStyle;
    FOrientation = source->FOrientation;
    FScalingFactor = source->FScalingFactor;
    FOffsetY = source->FOffsetY;
    Invalidate();
}

// The cache is keyed by size and colour, so a change of list size, factor or ForeColor is noticed
// here even if nobody called Invalidate. The bitmap stays the item's property: callers must not
// free it, and it lasts only until the next invalidation or rendering.
TBitmap* TacCharListItem::Image()
{
    TsCharImageList* list = List();
    if (!list)
        return nullptr;
    const TSize size = list->GlyphSize(GetIndex());
    const TColor wanted = list->ForeColor != clNone ? list->ForeColor : FColor;
    if (CacheBmp && CacheBmp->GetWidth() == size.cx && CacheBmp->GetHeight() == size.cy && cacheColor_ == wanted)
        return CacheBmp.get();
    CacheBmp.reset(MakeBitmap32(size.cx, size.cy));
    cacheColor_ = wanted;
    // The plain list height is passed, not size.cy, because RenderCharGlyph applies the scaling
    // factor itself. With a height of 16 and a factor of 1.25 the bitmap and the font are both 20
    // high; passing 20 would give a font of 25.
    list->RenderCharGlyph(CacheBmp.get(), GetIndex(), FOffsetY, list->TCustomImageList::GetHeight());
    return CacheBmp.get();
}

TacCharListItems::TacCharListItems(TsCharImageList* AOwner) : TCollection(ItemClass<TacCharListItem>(), AOwner) {}

// ---------------------------------------------------------------------------
TsCharImageList::TsCharImageList(TComponent* AOwner)
    : TacImageList(AOwner), FItems(New<TacCharListItems>(this)),
      FEmbeddedFonts(New<TacEmbeddedFonts>(this, efkCharImageList))
{
    SetColorDepth(cd32Bit);
    TCustomImageList::SetSize(24, 24);
}

TsCharImageList::~TsCharImageList()
{
    // Destroying the items must not set off a rebuild of a list that is itself going away.
    AcChanging = true;
    FItems.reset();
}

int TsCharImageList::Count()
{
    return FItems ? FItems->Count() : 0;
}

TSize TsCharImageList::GlyphSize(int Index)
{
    const int width = TCustomImageList::GetWidth(), height = TCustomImageList::GetHeight();
    if (!ValidIndex(Index))
        return {width, height};
    // The factor applies to both sides: a 16 x 14 list with a factor of 1.25 gives 20 x 18. An
    // invalid index gets the plain list size.
    const double factor = FItems->Items(Index)->GetScalingFactor();
    return {RoundScaled(width, factor), RoundScaled(height, factor)};
}

void TsCharImageList::TakeFontColor(TFont* Font, int Index)
{
    // A font of size 0 makes its colour win over the item's own; with any other size an item that
    // has a colour keeps it.
    SetCharColor(Font->GetColor(), Index, Font->GetSize() == 0);
}

// Works by coverage: black text on white leaves each pixel darker the more the glyph covers it,
// and that darkness becomes alpha. Invalid arguments leave Bmp untouched, while a font height of 0
// or less leaves it cleared to transparent.
void TsCharImageList::RenderCharGlyph(TBitmap* Bmp, int Index, int Offset, int BaseHeight)
{
    if (!Bmp || !ValidIndex(Index) || Bmp->GetWidth() <= 0 || Bmp->GetHeight() <= 0)
        return;
    TacCharListItem* item = FItems->Items(Index);
    Bmp->SetPixelFormat(pf32bit);
    // White with alpha 0: what stays white is transparent.
    for (int y = 0; y < Bmp->GetHeight(); ++y) {
        auto* row = static_cast<Cardinal*>(Bmp->GetScanLine(y));
        std::fill(row, row + Bmp->GetWidth(), 0x00FFFFFFu);
    }
    const int fontHeight = RoundScaled(BaseHeight, item->GetScalingFactor());
    // A glyph of no size (a factor of 0 not yet worked out) draws nothing.
    if (fontHeight <= 0)
        return;
    TCanvas* canvas = Bmp->GetCanvas();
    TFont* font = canvas->GetFont();
    font->SetPitch(item->GetPitch());
    font->SetStyle(item->GetStyle());
    font->SetCharset(item->GetCharset());
    font->SetName(item->GetFontName());
    font->SetColor(clBlack);
    font->SetHeight(fontHeight);
    const wchar_t character = static_cast<wchar_t>(item->GetChar());
    // The handle is taken once the font is set up, since the GDI calls below measure and draw with
    // whatever font the device context holds.
    HDC dc = canvas->GetHandle();
    TRect text(0, 0, 0, 0);
    // DT_CALCRECT only measures: it fills in the rectangle and draws nothing.
    DrawTextW(dc, &character, 1, &text, DT_CALCRECT | DT_NOPREFIX | DT_EXTERNALLEADING | DT_NOCLIP);
    const int width = text.Width(), height = text.Height();
    // Centres the glyph. One larger than the bitmap gets a negative start and is cropped on both
    // sides: 24 wide in a bitmap of 20 starts at -2.
    text.left = (Bmp->GetWidth() - width) / 2;
    text.top = (Bmp->GetHeight() - height) / 2;
    // The offset grows with the glyph: 2 at a factor of 0.8 is 1.6 and moves it down by 2 pixels.
    if (Offset != 0)
        text.top += RoundScaled(Offset, item->GetScalingFactor());
    text.right = text.left + width;
    text.bottom = text.top + height;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawTextW(dc, &character, 1, &text, DT_VCENTER | DT_NOCLIP | DT_EXTERNALLEADING | DT_NOPREFIX);
    // GDI may batch its drawing, so it has to be flushed before the pixels are read directly from
    // memory.
    GdiFlush();

    // ForeColor comes first, then the item's colour, then black.
    const TColor colour = ForeColor != clNone ? ForeColor : item->GetColor() != clNone ? item->GetColor() : clBlack;
    // A TColor has red in its lowest byte and the bitmap has blue there, so the two are swapped:
    // 0x0000FF becomes 0xFF0000. The mask keeps the top byte free for alpha.
    const Cardinal pixel = SwapRedBlue(static_cast<Cardinal>(ColorToRGB(ColorToSkinColor(colour, nullptr)))) & 0xFFFFFF;
    for (int y = 0; y < Bmp->GetHeight(); ++y) {
        auto* row = static_cast<Cardinal*>(Bmp->GetScanLine(y));
        for (int x = 0; x < Bmp->GetWidth(); ++x) {
            const Cardinal c = row[x];
            // Averaging the three channels also copes with text smoothed per channel. White gives
            // 255 and so alpha 0, black gives alpha 255, and a grey of 128 gives 127. The colour
            // itself is stored at full strength, not multiplied by alpha.
            const Cardinal grey = (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3;
            row[x] = pixel | ((255 - grey) << 24);
        }
    }
    font->SetColor(colour);
}

TBitmap* TsCharImageList::CreateBitmap32Color(int Index, int aWidth, int aHeight, TColor CharColor)
{
    if (!HandleAllocated() || !ValidIndex(Index) || aWidth <= 0 || aHeight <= 0)
        return nullptr;
    // CharColor stays in ForeColor after the call, so later renderings use it as well until
    // ForeColor is set again.
    ForeColor = CharColor;
    TOwned<TBitmap> bmp(MakeBitmap32(aWidth, aHeight));
    const int offset = FItems->Items(Index)->GetOffsetY();
    // Clamped because it indexes ScalePercents; step 0 uses the offset as it is.
    const int step = std::clamp(FSavedScale, 0, 3);
    // aWidth and aHeight size only the bitmap. The font height comes from the list height and the
    // item's factor, and the glyph is centred in the bitmap.
    RenderCharGlyph(bmp.get(), Index, step ? offset * ScalePercents[step] / 100 : offset,
                    TCustomImageList::GetHeight());
    return bmp.release();
}

TBitmap* TsCharImageList::CreateBitmap32(int Index, int aWidth, int aHeight)
{
    return CreateBitmap32Color(Index, aWidth, aHeight, ForeColor);
}

bool TsCharImageList::GetBitmap32(int Index, TBitmap* Image, int GlyphHeight)
{
    if (!HandleAllocated() || !Image || !ValidIndex(Index))
        return true;
    const TSize size = GlyphSize(Index);
    // An image that already has the glyph size gets a copy of the cached rendering, and
    // GlyphHeight then plays no part.
    if (Image->GetWidth() == size.cx && Image->GetHeight() == size.cy) {
        Image->Assign(FItems->Items(Index)->Image());
        return true;
    }
    Image->SetPixelFormat(pf32bit);
    // For other sizes the font follows GlyphHeight, or the image's height when that is 0. The
    // offset is converted from list height to GlyphHeight: 4 in a list 16 high becomes 8 at a
    // GlyphHeight of 32.
    const int base = GlyphHeight ? GlyphHeight : Image->GetHeight();
    const int listHeight = TCustomImageList::GetHeight();
    // A list of no height gives no offset rather than a division by zero.
    const int offset = listHeight ? GlyphHeight * FItems->Items(Index)->GetOffsetY() / listHeight : 0;
    RenderCharGlyph(Image, Index, offset, base);
    return true;
}

void TsCharImageList::GenerateStdList()
{
    // The native images show the items' own colours, not one left over from the last drawing.
    ForeColor = clNone;
    // A list still at 16 x 16 with no recorded size takes 16 as its unscaled size. Freeing the
    // native list makes the next request for its handle create it afresh.
    if (!SavedHeight && TCustomImageList::GetWidth() == 16 && TCustomImageList::GetHeight() == 16 &&
        GetUpdateCount() == 0) {
        AcChanging = true;
        const TScopeExit release([this] { AcChanging = false; });
        FreeImageList();
        SavedWidth = SavedHeight = 16;
    }
    const bool changing = AcChanging;
    // Adding images to the native list can report a change, and Change would start this rebuild
    // again while the counts still differ. The former value is restored because callers may
    // already hold the flag.
    AcChanging = true;
    const TScopeExit restore([&] { AcChanging = changing; });
    // Asking for the handle also creates the native list if it was freed, which CreateBitmap32
    // below depends on.
    ImageList_Remove(GetHandle(), -1);
    for (int i = 0; i < FItems->Count(); ++i) {
        const TSize size = GlyphSize(i);
        // At least 1 x 1, since CreateBitmap32 returns null for less. An item with a factor of 0
        // thus still gets a transparent image, and native indexes go on matching item indexes.
        TOwned<TBitmap> bmp(CreateBitmap32(i, std::max<LONG>(size.cx, 1), std::max<LONG>(size.cy, 1)));
        AddBitmap32ToList(bmp.get(), -1);
    }
    if (FItems->Count() > 0)
        StdListIsGenerated = true;
}

// Replaces one native image in place, leaving the others alone. An index the native list does not
// hold yet is ignored; adding images is the work of GenerateStdList.
void TsCharImageList::UpdateStd(int i)
{
    if (!ValidIndex(i) || !HandleAllocated() || i >= NativeCount())
        return;
    ForeColor = clNone;
    const bool changing = AcChanging;
    AcChanging = true;
    const TScopeExit restore([&] { AcChanging = changing; });
    AddBitmap32ToList(FItems->Items(i)->Image(), i);
}

void TsCharImageList::Change()
{
    if (AcChanging || !StdListIsGenerated || ComponentState().Contains(csLoading) || !HandleAllocated() || !FItems)
        return;
    const int items = FItems->Count(), native = NativeCount();
    // Fewer items than native images means the items are being emptied or refilled, so nothing is
    // rebuilt or reported. More items, say 5 against 4, cause a full rebuild; equal counts only
    // pass the notification on.
    if (items < native)
        return;
    if (items != native) {
        AcChanging = true;
        const TScopeExit release([this] { AcChanging = false; });
        GenerateStdList();
    }
    TacImageList::Change();
}

void TsCharImageList::Loaded()
{
    TacImageList::Loaded();
    // Fonts come first: both the scaling factors and the glyphs below are worked out with them.
    for (int i = 0; i < FEmbeddedFonts->Count(); ++i)
        FEmbeddedFonts->Items(i)->LoadFont();
    FLoaded = true;
    // Freed so that the native list is made again from the recorded size, now that scaling can
    // apply.
    if (SavedWidth) {
        FreeImageList();
    } else if (TCustomImageList::GetWidth() == 16 && TCustomImageList::GetHeight() == 16) {
        FreeImageList();
        SavedWidth = SavedHeight = 16;
    }
    if (!SavedWidth)
        SavedWidth = TCustomImageList::GetWidth();
    if (!SavedHeight)
        SavedHeight = TCustomImageList::GetHeight();
    {
        AcChanging = true;
        const TScopeExit release([this] { AcChanging = false; });
        for (int i = 0; i < FItems->Count(); ++i) {
            TacCharListItem* item = FItems->Items(i);
            // A stored factor of 0 means not worked out yet. It is measured from the font here,
            // and the item's colour is reset to clNone along with it.
            if (item->GetScalingFactor() == 0) {
                item->SetScalingFactor(CalcFontScalingFactor(item->GetCharset(), item->GetFontName()));
                item->SetColor(clNone);
            }
        }
    }
    if (!StdListIsGenerated) {
        GenerateStdList();
        // Set here as well because GenerateStdList leaves it unset for an empty list, and Change
        // would then ignore items added later.
        StdListIsGenerated = true;
        Change();
    }
}

double CalcFontScalingFactor(TFontCharset Charset, const String& FontName)
{
    LOGFONTW lf{};
    // A negative height asks for the height of the characters without internal leading. A measured
    // text height of 72 gives 72 / 96 = 0.75; a font that cannot be created gives 1.0.
    lf.lfHeight = -96;
    lf.lfCharSet = Charset;
    // The structure starts zeroed, so copying at most LF_FACESIZE - 1 characters keeps the name
    // terminated.
    wcsncpy(lf.lfFaceName, FontName.c_str(), LF_FACESIZE - 1);
    TFontHandle font(CreateFontIndirectW(&lf));
    return font ? GetFontTextHeight(font.Get(), true) / 96.0 : 1.0;
}

void TsCharImageList::DoDraw(int Index, TCanvas* Canvas, int X, int Y, UINT, bool)
{
    if (!HandleAllocated() || !Canvas || !ValidIndex(Index))
        return;
    TacCharListItem* item = FItems->Items(Index);
    const int listWidth = TCustomImageList::GetWidth(), listHeight = TCustomImageList::GetHeight();
    TSize size(listWidth, listHeight);
    if (item->GetScalingFactor() != 1.0 || item->GetOffsetY() != 0)
        size = GlyphSize(Index);
    // Centres a scaled glyph on the list's cell: 20 wide in a list of 16 gives dx 2 and starts 2
    // pixels left of X. A smaller glyph gives a negative dx and starts inside the cell.
    const int dx = (size.cx - listWidth) / 2, dy = (size.cy - listHeight) / 2;
    if (size.cx <= 0 || size.cy <= 0)
        return;
    TOwned<TBitmap> work(MakeBitmap32(size.cx, size.cy));
    HDC dc = Canvas->GetHandle();
    // The target's pixels are fetched first, so the glyph is painted over what the canvas already
    // shows and the block copied back keeps its surroundings.
    BitBlt(work->GetCanvas()->GetHandle(), 0, 0, size.cx, size.cy, dc, X - dx, Y - dy, SRCCOPY);
    const TColor colour = item->GetColor() != clNone ? item->GetColor() : Canvas->GetFont()->GetColor();
    PaintGlyphMask(work.get(), item->Image(), TPoint(0, 0), ColorToSkinColor(colour, nullptr), clNone);
    BitBlt(dc, X - dx, Y - dy, size.cx, size.cy, work->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
}

// Only records the colour for the renderings that follow. IgnoreDefault makes AColor win even over
// an item that has its own colour.
void TsCharImageList::SetCharColor(TColor AColor, int AIndex, bool IgnoreDefault)
{
    if (!IgnoreDefault && ValidIndex(AIndex) && FItems->Items(AIndex)->GetColor() != clNone)
        ForeColor = FItems->Items(AIndex)->GetColor();
    else
        ForeColor = AColor;
}

int TsCharImageList::AddItem(const TacCharItemData& ItemData)
{
    TacCharListItem* item;
    {
        // Held until all properties are set, so the setters cause no rebuild of a half-described
        // item. The finished image is then appended once, leaving the native list otherwise as it
        // was.
        AcChanging = true;
        const TScopeExit release([this] { AcChanging = false; });
        item = FItems->Add();
        item->SetChar(ItemData.Char);
        item->SetFontName(ItemData.FontName);
        item->SetCharset(ItemData.Charset);
        item->SetColor(ItemData.Color);
        item->SetOrientation(ItemData.Orientation);
        item->SetPitch(ItemData.Pitch);
        item->SetStyle(ItemData.Style);
        item->SetScalingFactor(ItemData.ScalingFactor);
        item->SetOffsetY(ItemData.OffsetY);
        AddBitmap32ToList(item->Image(), -1);
    }
    StdListIsGenerated = true;
    return FItems->Count() - 1;
}

// False only when the file does not exist. A font name already held, compared without regard to
// case, counts as success and nothing is read.
bool TsCharImageList::AddEmbeddedFont(const String& FileName, const String& FontName)
{
    if (!FileExists(FileName))
        return false;
    if (FontIndex(FontName) < 0) {
        TacEmbeddedFont* font = FEmbeddedFonts->Add();
        font->SetFontName(FontName);
        font->SetFileName(FileName);
        font->FontData->LoadFromFile(FileName);
        font->LoadFont();
    }
    return true;
}

int TsCharImageList::FontIndex(const String& aFontName) const
{
    for (int i = 0; i < FEmbeddedFonts->Count(); ++i)
        if (SameText(FEmbeddedFonts->Items(i)->GetFontName(), aFontName))
            return i;
    return -1;
}

void TsCharImageList::Clear()
{
    {
        // Items go first and silently; the native list is emptied afterwards by the inherited
        // Clear.
        AcChanging = true;
        const TScopeExit release([this] { AcChanging = false; });
        FItems->Clear();
    }
    TacImageList::Clear();
}

// Sends no notification; Image renders each item again when it is next asked for.
void TsCharImageList::ClearCache()
{
    for (int i = 0; i < FItems->Count(); ++i)
        FItems->Items(i)->CacheBmp.reset();
}

void TsCharImageList::CopyImages(TsCharImageList* ImgList)
{
    if (!HandleAllocated() || !ImgList || ImgList == this)
        return;
    if (ImgList->HandleAllocated())
        ImageList_SetBkColor(ImgList->GetHandle(), CLR_NONE);
    {
        AcChanging = true;
        const TScopeExit release([this] { AcChanging = false; });
        FItems->Clear();
        for (int i = 0; i < ImgList->FItems->Count(); ++i)
            FItems->Add()->Assign(ImgList->FItems->Items(i));
    }
    // The items were added silently, so the native list is built here in one go. Embedded fonts
    // are not copied by this method.
    GenerateStdList();
}

void TsCharImageList::Assign(TPersistent* Source)
{
    // A null source frees the native list but keeps the items.
    if (!Source) {
        FreeImageList();
        return;
    }
    auto* source = dynamic_cast<TsCharImageList*>(Source);
    if (!source) {
        TacImageList::Assign(Source);
        return;
    }
    if (source == this)
        return;
    AcBeginUpdate();
    const TScopeExit end([this] { AcEndUpdate(false); });
    // The order matters: size and scale first, then the fonts, and last the images, which are
    // rendered with both.
    AssignListSettings(source);
    FEmbeddedFonts->Assign(source->FEmbeddedFonts.get());
    CopyImages(source);
}

// Takes unscaled sizes and records them once the list is loaded. At scale step 2 a size of 16 x 14
// is recorded as such, while the native list becomes 24 x 21.
void TsCharImageList::SetListSize(int AWidth, int AHeight)
{
    if (FLoaded) {
        SavedWidth = AWidth;
        SavedHeight = AHeight;
        FSavedScale = IsScaling() ? DefaultManager->GetScale() : 0;
    }
    const int step = IsScaling() ? FSavedScale : 0;
    {
        AcChanging = true;
        const TScopeExit release([this] { AcChanging = false; });
        TCustomImageList::SetSize(ScaleBy(AWidth, step), ScaleBy(AHeight, step));
    }
    // Glyphs are rendered anew at the new size, but not during loading or an update, nor while the
    // native list holds more images than there are items.
    if (FLoaded && !ComponentState().Contains(csLoading) && GetUpdateCount() == 0 &&
        FItems->Count() >= NativeCount()) {
        GenerateStdList();
        Change();
    }
}

void TsCharImageList::SetScaleValue(int Value)
{
    if (Value == FSavedScale || !IsScaling())
        return;
    const bool updating = GetUpdateCount() > 0;
    {
        AcChanging = true;
        const TScopeExit release([this] { AcChanging = false; });
        // The new scale must be stored and the old native list freed before GenerateStdList, which
        // then creates the list and renders the glyphs at the new scale.
        FSavedScale = Value;
        if (HandleAllocated())
            ImageList_Remove(GetHandle(), -1);
        FreeImageList();
        ClearCache();
        GenerateStdList();
    }
    // Inside an update the notification is left out, though the images have already been rebuilt.
    if (!updating)
        TacImageList::Change();
}

// ---------------------------------------------------------------------------
namespace {

// One row of the table below; item properties not named here keep their defaults.
struct TDefaultGlyph {
    const wchar_t* FontName;
    Word Char;
    double ScalingFactor;
    int OffsetY;
};

constexpr TDefaultGlyph DefaultGlyphs[] = {
    {L"FontAwesome", 0xF016, 1.0, 0},  {L"FontAwesome", 0xF115, 1.0, 0},  {L"FontAwesome", 0xF274, 1.0, 0},
    {L"FontAwesome", 0xF141, 1.0, 4},  {L"FontAwesome", 0xF1EC, 1.0, 0},  {L"FontAwesome", 0xF192, 1.25, 0},
    {L"FontAwesome", 0xF00C, 1.0, 0},  {L"FontAwesome", 0xF047, 0.9, 1},  {L"FontAwesome", 0xF1FB, 1.0, 0},
    {L"FontAwesome", 0xF00C, 1.1, 0},  {L"FontAwesome", 0xF00D, 1.1, 0},  {L"FontAwesome", 0xF067, 0.8, 2},
    {L"FontAwesome", 0xF0D8, 1.3, 0},  {L"FontAwesome", 0xF01E, 0.9, 1},  {L"FontAwesome", 0xF048, 0.8, 2},
    {L"FontAwesome", 0xF053, 0.8, 2},  {L"FontAwesome", 0xF054, 0.8, 2},  {L"FontAwesome", 0xF051, 0.8, 2},
    {L"FontAwesome", 0xF068, 0.8, 2},  {L"FontAwesome", 0xF00C, 0.8, 0},  {L"FontAwesome", 0xF00D, 0.8, 0},
    {L"Marlett", L'0', 1.0, 0},        {L"Marlett", L'1', 1.0, 0},        {L"Marlett", L'2', 1.0, 0},
    {L"Marlett", L'r', 1.0, 0},
};

} // namespace

TsCharImageList* NewDefaultCharImageList()
{
    // Held by an owner until the return, so the list is freed if anything below throws.
    TOwned<TsCharImageList> list(New<TsCharImageList>(nullptr));
    list->SetBkColor(0xFFFFFF);
    list->SetWidth(16);
    list->SetHeight(14);
    {
        // Keeps the setters from rebuilding the list for each glyph; the single GenerateStdList
        // below renders them all.
        list->AcBeginUpdate();
        for (const TDefaultGlyph& glyph : DefaultGlyphs) {
            TacCharListItem* item = list->GetItems()->Add();
            item->SetFontName(glyph.FontName);
            item->SetChar(glyph.Char);
            item->SetScalingFactor(glyph.ScalingFactor);
            item->SetOffsetY(glyph.OffsetY);
        }
        list->AcEndUpdate(false);
    }
    list->GenerateStdList();
    return list.release();
}
