// The skin tables: look-ups by name and index, sections and images added,
// and the two passes that cache the indexes painting asks for.
//
// Every parent search follows ParentClass names; a section may name itself
// or form a loop with others, so each search remembers the sections it has
// visited and ends with -1 when it meets one again.
#include "sSkinManager.h"
#include "sGraphUtils.h"
#include "sMessages.h"
#include <set>

namespace {

// Images that belong to no control section sit under this name. InitMaskIndexes skips the section,
// and GetScaledImage falls back to it when it is given a negative section index.
const String GlobalInfoName = L"GLOBALINFO";

// An image's Bmp can be the same pointer as an ExtArray entry's, and then the entry frees it. Code
// about to free an image's bitmap asks here first; otherwise the shared bitmap would be freed
// twice.
bool IsOwnedByExtFile(const TsSkinManager& m, const TBitmap* bmp)
{
    for (const TacExtFileData& ext : m.ExtArray)
        if (ext.Bmp == bmp)
            return true;
    return false;
}

} // namespace

// The first match wins, so with duplicate names the lowest index is returned, and a section
// appended under a name already in gd is not found by that name.
Integer TsSkinManager::GetSkinIndex(const String& SkinSection) const
{
    // A section without a parent has an empty ParentClass, so the -1 here also ends a parent
    // search.
    if (SkinSection.empty())
        return -1;
    for (std::size_t i = 0; i < gd.size(); ++i)
        if (gd[i].ClassName == SkinSection)
            return static_cast<Integer>(i);
    return -1;
}

// Matches by the image's stored section name alone: no section index is needed and no parent is
// searched.
Integer TsSkinManager::GetMaskIndex(const String& SkinSection, const String& Mask) const
{
    if (SkinSection.empty())
        return -1;
    for (std::size_t i = 0; i < ma.size(); ++i)
        if (ma[i].ClassName == SkinSection && ma[i].PropertyName == Mask)
            return static_cast<Integer>(i);
    return -1;
}

// Looks for the image under the section itself, then under its parent, and so on. If section 5
// names section 2 as its parent, images with SkinIndex 5 are tried before those with SkinIndex 2,
// so a section's own image hides an inherited one.
Integer TsSkinManager::GetMaskIndex(Integer SkinIndex, const String& Mask) const
{
    std::set<Integer> visited;
    // insert() reports false for an index met before, which ends the walk when parents form a
    // loop.
    while (SkinIndex >= 0 && visited.insert(SkinIndex).second) {
        for (std::size_t i = 0; i < ma.size(); ++i)
            if (ma[i].SkinIndex == SkinIndex && ma[i].PropertyName == Mask)
                return static_cast<Integer>(i);
        // The range test has to stand before gd is read, because the caller's index is not checked
        // earlier.
        if (!IsValidSkinIndex(SkinIndex) || gd[SkinIndex].ParentClass.empty())
            return -1;
        SkinIndex = GetSkinIndex(gd[SkinIndex].ParentClass);
    }
    return -1;
}

// Images are matched by index, as in the overload without a name. SkinSection just stops the walk
// when a parent has the same name as the section being left.
Integer TsSkinManager::GetMaskIndex(Integer SkinIndex, const String& SkinSection, const String& Mask) const
{
    std::set<Integer> visited;
    String section = SkinSection;
    while (SkinIndex >= 0 && visited.insert(SkinIndex).second) {
        for (std::size_t i = 0; i < ma.size(); ++i)
            if (ma[i].SkinIndex == SkinIndex && ma[i].PropertyName == Mask)
                return static_cast<Integer>(i);
        if (!IsValidSkinIndex(SkinIndex))
            return -1;
        const String& parent = gd[SkinIndex].ParentClass;
        if (parent.empty() || parent == section)
            return -1;
        section = parent;
        SkinIndex = GetSkinIndex(parent);
    }
    return -1;
}

// Here the image is matched by its section name, while aSkinIndex serves to step from parent to
// parent. Both must therefore describe the same section; a negative index gives -1 even if the
// name would match. An image that has the right property name but is not a texture is passed over.
Integer TsSkinManager::GetTextureIndex(Integer aSkinIndex, const String& SkinSection, const String& PropName) const
{
    if (ma.empty())
        return -1;
    std::set<Integer> visited;
    String section = SkinSection;
    while (aSkinIndex >= 0 && !section.empty() && visited.insert(aSkinIndex).second) {
        for (std::size_t i = 0; i < ma.size(); ++i)
            if (ma[i].ImgType == itisaTexture && ma[i].PropertyName == PropName && ma[i].ClassName == section)
                return static_cast<Integer>(i);
        if (!IsValidSkinIndex(aSkinIndex))
            return -1;
        const String& parent = gd[aSkinIndex].ParentClass;
        if (parent.empty() || parent == section)
            return -1;
        // Name and index move up together, so the next round searches the parent's images by name.
        section = parent;
        aSkinIndex = GetSkinIndex(parent);
    }
    return -1;
}

// The same parent walk as the named overload, but the texture is matched by SkinIndex, so the
// section's name plays no part.
Integer TsSkinManager::GetTextureIndex(Integer aSkinIndex, const String& PropName) const
{
    std::set<Integer> visited;
    while (aSkinIndex >= 0 && visited.insert(aSkinIndex).second) {
        for (std::size_t i = 0; i < ma.size(); ++i)
            if (ma[i].ImgType == itisaTexture && ma[i].SkinIndex == aSkinIndex && ma[i].PropertyName == PropName)
                return static_cast<Integer>(i);
        if (!IsValidSkinIndex(aSkinIndex) || gd[aSkinIndex].ParentClass.empty())
            return -1;
        aSkinIndex = GetSkinIndex(gd[aSkinIndex].ParentClass);
    }
    return -1;
}

// The list is cleared even when no skin is active, so the caller then gets an empty list rather
// than old names.
void TsSkinManager::GetSkinSections(TStrings* sl) const
{
    sl->Clear();
    if (CommonSkinData.Active)
        for (const TsGeneralData& section : gd)
            sl->Add(section.ClassName);
}

// With a valid AParentSection the new section is a full copy and the state count, transparency and
// colours passed in are ignored. The copy includes the image indexes InitMaskIndexes has cached,
// so a section added after that pass can paint with its source's images.
Integer TsSkinManager::AddNewSection(const String& AName, Integer AParentSection, Integer AStates,
                                     Integer ATransparency, TColor AColor, TColor AFontColor)
{
    // Built as a local and moved in at the end: push_back may move gd's storage, so a reference
    // into gd must not be held across it.
    TsGeneralData section;
    // An index that is no section means no parent.
    if (IsValidSkinIndex(AParentSection))
        section = gd[AParentSection];   // the gradient arrays are copied, not shared
    else {
        // Painters take States as a count.
        section.States = std::max<Integer>(AStates, 1);
        for (TsGenState& state : section.Props) {
            state.Transparency = ATransparency;
            state.Color = AColor;
            state.FontColor.Color = AFontColor;
            // -1 marks a colour as not set, and the colour adjustments skip such values.
            state.FontColor.Left = state.FontColor.Top = state.FontColor.Right = state.FontColor.Bottom = -1;
        }
    }
    section.ClassName = AName;
    // A copy would otherwise keep its source's parent name. Without one, a search by index from
    // the new section stops at its own images.
    section.ParentClass.clear();
    gd.push_back(std::move(section));
    return static_cast<Integer>(gd.size()) - 1;
}

// SkinIndex and AClassName are stored unchecked and must name the same section, because some
// look-ups match the one and some the other. Width and Height are not set here; InitMaskIndexes
// derives them from R, ImageCount and MaskType.
Integer TsSkinManager::MakeNewItem(Integer SkinIndex, const String& PropertyName, const String& AClassName,
                                   TacImgType ImgType, const TRect& R, Integer Count, Integer DrawMode,
                                   Integer Masktype)
{
    TsMaskData image;
    image.SkinIndex = SkinIndex;
    image.PropertyName = PropertyName;
    image.ClassName = AClassName;
    image.ImgType = ImgType;
    image.R = R;
    // These three fields hold 16 bits, so a value above 32767 does not survive the cast.
    image.ImageCount = static_cast<std::int16_t>(Count);
    image.DrawMode = static_cast<std::int16_t>(DrawMode);
    image.MaskType = static_cast<std::int16_t>(Masktype);
    image.Manager = this;
    ma.push_back(std::move(image));
    return static_cast<Integer>(ma.size()) - 1;
}

// Gives the size of one frame in one band, as InitMaskIndexes last computed it, not the size of
// the whole R.
TPoint TsSkinManager::GetMaskSize(Integer ImageIndex) const
{
    return IsValidImgIndex(ImageIndex) ? TPoint(ma[ImageIndex].Width, ma[ImageIndex].Height) : TPoint();
}

// The brushes hold the colours of the first six palette entries at the time of the call. They do
// not follow the palette, so this has to run again when it is replaced, as the rollback in
// LoadSkinTables does.
void TsSkinManager::CreateBrushes()
{
    for (int i = 0; i < 6; ++i)
        Brushes[i].Reset(CreateSolidBrush(ColorToRGB(Palette[i])));
}

// Works on the manager's current members and leaves oe, the palette and the cached indexes alone;
// LoadSkinTables clears oe itself.
void TsSkinManager::FreeSkinTables()
{
    // The images go first, while ExtArray still lists the shared bitmaps. With ExtArray emptied
    // earlier, a shared bitmap would look like the image's own.
    for (TsMaskData& image : ma)
        if (image.Bmp && !IsOwnedByExtFile(*this, image.Bmp))
            FreeAndNil(image.Bmp);
    ma.clear();
    for (TacExtFileData& ext : ExtArray)
        FreeAndNil(ext.Bmp);
    ExtArray.clear();
    FreeAndNil(MasterBitmap);
    gd.clear();
}

// ---------------------------------------------------------------------------
void TsSkinManager::InitMaskIndexes()
{
    // Two passes: the first stores in each section the indexes of its border, corner and texture
    // images, the second works out image sizes and missing border widths.
    const Integer globalInfo = GetSkinIndex(GlobalInfoName);
    for (Integer i = 0; i < static_cast<Integer>(gd.size()); ++i) {
        if (i == globalInfo)
            continue;
        TsGeneralData& section = gd[i];
        section.BorderIndex = GetMaskIndex(i, L"BORDERSMASK");
        section.OuterMask = GetMaskIndex(i, L"OUTERMASK");
        section.ImgTL = GetMaskIndex(i, L"IMGTOPLEFT");
        section.ImgTR = GetMaskIndex(i, L"IMGTOPRIGHT");
        section.ImgBL = GetMaskIndex(i, L"IMGBTMLEFT");
        section.ImgBR = GetMaskIndex(i, L"IMGBTMRIGHT");
        // Textures are searched through the parents too, so a section without a pattern of its own
        // takes over an inherited one.
        section.Props[0].TextureIndex = GetTextureIndex(i, section.ClassName, L"PATTERN");
        if (section.States > 1)
            section.Props[1].TextureIndex = GetTextureIndex(i, section.ClassName, L"HOTPATTERN");
        // The third state has a texture of its own just when the section has more than two states
        // and UseState2 is set. With States 2, or with States 3 and UseState2 off, it shares the
        // hot texture, so Props[1] has to be filled before this.
        if (section.States > 2 && section.UseState2)
            section.Props[2].TextureIndex = GetTextureIndex(i, section.ClassName, L"PATTERN2");
        else
            section.Props[2].TextureIndex = section.Props[1].TextureIndex;

        if (!IsValidImgIndex(section.BorderIndex))
            section.ScrollBorderOffset = -2;
        else {
            const TsMaskData& border = ma[section.BorderIndex];
            // An edit whose border is one pixel on each side gets the offset -1, any other
            // bordered section 0, and a section without a border image -2.
            const bool thin = border.WL == 1 && border.WT == 1 && border.WR == 1 && border.WB == 1;
            const bool edit = section.ClassName == L"EDIT" || section.ClassName == L"ALPHAEDIT";
            section.ScrollBorderOffset = edit && thin ? -1 : 0;
        }
    }
    for (TsMaskData& image : ma) {
        // R covers all frames side by side and all bands one above the other. An R of 60 x 40 with
        // ImageCount 3 and MaskType 1 gives a frame of 20 x 20. The tests keep a count of 0 and a
        // MaskType of -1 from dividing by zero.
        image.Width = image.ImageCount == 0 ? 0 : image.R.Width() / image.ImageCount;
        image.Height = image.MaskType < 0 ? 0 : image.R.Height() / (image.MaskType + 1);
        // A positive BorderWidth fills in the widths that are missing and leaves the given ones:
        // BorderWidth 4 with WL 2 and the others 0 ends as 2 on the left and 4 on the other sides.
        // The count becomes 1 afterwards, so a later pass over the same image does not come in
        // here again.
        if (image.ImageCount == 0) {
            const std::int16_t vertical = static_cast<std::int16_t>(image.BorderWidth > 0 ? image.BorderWidth : image.Height);
            const std::int16_t horizontal = static_cast<std::int16_t>(image.BorderWidth > 0 ? image.BorderWidth : image.Width);
            if (image.WT <= 0)
                image.WT = vertical;
            if (image.WB <= 0)
                image.WB = vertical;
            if (image.WL <= 0)
                image.WL = horizontal;
            if (image.WR <= 0)
                image.WR = horizontal;
            image.ImageCount = 1;
        }
    }
}

// An image of a scale other than 100 % is either an entry of its own (its
// name carries the scale suffix) or made here from the plain image, once.
Integer TsSkinManager::GetScaledImage(const String& Name, Integer SectionIndex, bool NewBitmap)
{
    // A negative index stands for the global section. Callers whose own section may be missing
    // must test for that first, or they get a global image of the same name.
    if (SectionIndex < 0)
        SectionIndex = GetSkinIndex(GlobalInfoName);
    if (SectionIndex < 0)
        return -1;
    const Integer scale = GetScale();
    const Integer suffixed = GetMaskIndex(SectionIndex, Name + ScaleSuffixes[scale]);
    if (suffixed >= 0 || scale == 0)
        return suffixed;
    const Integer index = GetMaskIndex(SectionIndex, Name);
    if (index < 0)
        return -1;
    // The reference stays valid to the end because nothing is added to ma in this method.
    TsMaskData& image = ma[index];
    // Several sections can reach one image through their parents, and it must grow once. The flag
    // makes the second and later calls return the image as the first one left it.
    if (image.Scaled || image.MaskType < 0)
        return index;
    // An image without a bitmap of its own is a rectangle of the master bitmap.
    TBitmap* owner = image.Bmp ? image.Bmp : MasterBitmap;
    if (!owner || image.R.IsEmpty())
        return index;

    // The count may still be 0 here, since InitConstantIndexes calls InitMaskIndexes, which turns
    // 0 into 1, after its scaling.
    const int count = std::max<int>(image.ImageCount, 1);
    const int frameWidth = image.R.Width() / count;
    // The image's part of its bitmap, as a bitmap of its own.
    TOwned<TBitmap> source(MakeBitmap32(image.R.Width(), image.R.Height()));
    BitBlt(source->GetCanvas()->GetHandle(), 0, 0, image.R.Width(), image.R.Height(),
           owner->GetCanvas()->GetHandle(), image.R.left, image.R.top, SRCCOPY);
    // One frame is scaled and then multiplied, so the new width still divides evenly. If a frame
    // of 15 becomes 19, three frames take 57; scaling the whole 45 could give 56 and shift the
    // later frames.
    int targetWidth = ScaleInt(frameWidth) * count;
    int targetHeight = 0;
    if (NewBitmap)
        targetHeight = ScaleInt(image.R.Height());
    else if (image.MaskType >= 1) {
        // The bands are kept equal in the same way: a height of 40 with MaskType 1 is two bands of
        // 20, which at double size gives 2 x 40 = 80.
        const int bands = image.MaskType + 1;
        targetHeight = ScaleInt(image.R.Height() / bands) * bands;
    } else {
        // A plain image becomes a masked one: the colours above, the mask
        // below; key pixels take the main colour, transparent, and a white mask.
        const int w = image.R.Width(), h = image.R.Height();
        TOwned<TBitmap> masked(MakeBitmap32(w, h * 2));
        // TColor holds red in its low byte and a 32-bit pixel holds blue there, so the two are
        // exchanged before the colour is written as a pixel.
        const DWORD main = SwapRedBlue(ColorToRGB(Palette[pcMainColor])) & 0xFFFFFF;
        for (int y = 0; y < h; ++y) {
            auto* src = static_cast<DWORD*>(source->GetScanLine(y));
            auto* top = static_cast<DWORD*>(masked->GetScanLine(y));
            auto* bottom = static_cast<DWORD*>(masked->GetScanLine(y + h));
            for (int x = 0; x < w; ++x) {
                // 0xFF00FF is the key colour. It must go before resampling, which would blend it
                // into the edges; the main colour put in its place blends unnoticed.
                if ((src[x] & 0xFFFFFF) == 0xFF00FF) {
                    top[x] = main;
                    bottom[x] = 0xFFFFFF;
                } else {
                    top[x] = src[x];
                    bottom[x] = 0;
                }
            }
        }
        // The doubled bitmap takes the plain one's place, so the resampling below reads both
        // halves in one go.
        source = std::move(masked);
        targetHeight = 2 * ScaleInt(h);
    }
    TOwned<TBitmap> target(MakeBitmap32(targetWidth, targetHeight));
    ResampleBitmap(source.get(), target.get(), targetWidth, targetHeight, 6);
    // A plain image is masked now; an image of more bands keeps them all.
    if (!NewBitmap && image.MaskType < 1)
        image.MaskType = 1;
    // The old bitmap can go now because its pixels were copied into source above. One that an
    // ExtArray entry owns stays, as other images may use it.
    if (image.Bmp && !IsOwnedByExtFile(*this, image.Bmp))
        FreeAndNil(image.Bmp);
    // The image owns the new bitmap, which is in no ExtArray entry, so FreeSkinTables frees it.
    image.Bmp = target.release();
    // R now counts from the corner of the new bitmap. Width and Height still hold earlier values,
    // so InitMaskIndexes must run after scaling.
    image.R = TRect(0, 0, targetWidth, targetHeight);
    image.Scaled = true;
    return index;
}

// SkinSection ends as the name of the section really used, so the searches below match it. If
// neither Name nor a fallback is found, it stays Name with SkinIndex -1.
void TsSkinManager::FillElement(TacConstElementData& Element, const String& Name, const wchar_t* Fallback1,
                                const wchar_t* Fallback2, bool ScaledGlyph)
{
    Element.SkinSection = Name;
    Element.SkinIndex = GetSkinIndex(Name);
    // The first null ends the list, so Fallback2 counts just when Fallback1 is given.
    for (const wchar_t* fallback : {Fallback1, Fallback2}) {
        if (Element.SkinIndex >= 0 || !fallback)
            break;
        if ((Element.SkinIndex = GetSkinIndex(fallback)) >= 0)
            Element.SkinSection = fallback;
    }
    Element.MaskIndex = GetMaskIndex(Element.SkinIndex, Element.SkinSection, L"BORDERSMASK");
    Element.BGIndex[0] = GetTextureIndex(Element.SkinIndex, Element.SkinSection, L"PATTERN");
    Element.BGIndex[1] = GetTextureIndex(Element.SkinIndex, Element.SkinSection, L"HOTPATTERN");
    // GetScaledImage would take -1 for the global section and return a glyph that does not belong
    // to this element.
    if (Element.SkinIndex < 0)
        Element.GlyphIndex = -1;
    else
        Element.GlyphIndex = ScaledGlyph ? GetScaledImage(L"GLYPHMASK", Element.SkinIndex, false)
                                         : GetMaskIndex(Element.SkinIndex, L"GLYPHMASK");
}

void TsSkinManager::InitConstantIndexes()
{
    TConstantSkinData& c = ConstData;
    const bool hasSkin = !gd.empty();
    c.IndexGLobalInfo = GetSkinIndex(GlobalInfoName);
    const Integer g = c.IndexGLobalInfo;
    auto scaled = [&](const String& name) { return g < 0 ? -1 : GetScaledImage(name, g, false); };
    auto plain = [&](const String& name) { return g < 0 ? -1 : GetMaskIndex(g, name); };

    for (int i = 0; i < 3; ++i) {
        c.CheckBox[i] = scaled(CheckBoxSectionNames[i]);
        c.SmallCheckBox[i] = scaled(SmallCheckBoxSectionNames[i]);
    }
    for (int i = 0; i < 2; ++i)
        c.RadioButton[i] = scaled(RadioSectionNames[i]);

    // The border image is used as it is at every scale.
    c.ExBorder = g < 0 ? -1 : GetMaskIndex(g, String(L"EXBORDER") + ScaleSuffixes[GetScale()]);
    if (c.ExBorder < 0)
        c.ExBorder = plain(L"EXBORDER");
    c.GripRightBottom = scaled(L"GRIPIMAGE");
    c.GripHorizontal = plain(L"GRIPHORZ");
    c.GripVertical = plain(L"GRIPVERT");

    FillElement(c.MenuItem, L"MENUITEM", nullptr, nullptr, true);
    FillElement(c.ComboBtn, L"COMBOBTN", nullptr, nullptr, true);
    for (int i = 0; i < 16; ++i)
        FillElement(c.Tabs[i], TabSectionNames[i], nullptr, nullptr, true);
    for (int i = 0; i < 2; ++i)
        FillElement(c.Sliders[i], ScrollSliderSectionNames[i], nullptr, nullptr, true);
    for (int side = asLeft; side <= asBottom; ++side) {
        FillElement(c.ScrollBtns[side], ScrollBtnSectionNames[side], nullptr, nullptr, false);
        FillElement(c.Scrolls[side], ScrollBarSectionNames[side], nullptr, nullptr, false);
        FillElement(c.UpDownBtns[side], UpDownBtnSectionNames[side], L"UPDOWNBTN", L"BUTTON", false);
    }
    // Replaces the glyph FillElement has just set: the combo button shows the one stored under
    // COMBOBOX, unscaled and without a parent search.
    c.ComboBtn.GlyphIndex = GetMaskIndex(String(L"COMBOBOX"), String(L"GLYPHMASK"));

    const Integer trackBar = GetSkinIndex(L"TRACKBAR");
    for (int i = 0; i < 2; ++i) {
        TacTrackBarData& t = c.TrackBar[i];
        t.SkinIndex = trackBar;
        t.MaskIndex = GetMaskIndex(trackBar, L"TRACKBAR", L"BORDERSMASK");
        t.ProgressIndex = trackBar < 0 ? -1 : GetMaskIndex(trackBar, ProgressMaskNames[i]);
        t.TickIndex = trackBar < 0 ? -1 : GetScaledImage(TickImageNames[i], trackBar, false);
        t.ChannelIndex = trackBar < 0 ? -1 : GetMaskIndex(trackBar, L"SLIDERCHANNEL");
        t.SliderIndex = -1;
        // The first entry prefers SLIDERVMASK and falls back to SLIDERMASK; the second uses
        // SLIDERMASK directly.
        if (trackBar >= 0) {
            if (i == 0)
                t.SliderIndex = GetScaledImage(L"SLIDERVMASK", trackBar, false);
            if (t.SliderIndex < 0)
                t.SliderIndex = GetScaledImage(L"SLIDERMASK", trackBar, false);
        }
        t.BGIndex = GetTextureIndex(trackBar, L"TRACKBAR", L"PATTERN");
        t.HotBGIndex = GetTextureIndex(trackBar, L"TRACKBAR", L"HOTPATTERN");
        t.Reserved = 0;
    }

    for (int i = 0; i < TitleGlyphCount; ++i)
        c.TitleGlyphs[i] = TitleGlyphNames[i][0] ? scaled(TitleGlyphNames[i]) : -1;
    // Remembered before the substitution below hides it, because the glows further down need the
    // same answer.
    const bool closeAloneMissing = c.TitleGlyphs[tgCloseAlone] < 0;
    if (closeAloneMissing)
        c.TitleGlyphs[tgCloseAlone] = c.TitleGlyphs[tgClose];
    // A missing small glyph takes the normal one at the same distance from tgClose, so both ranges
    // of the enumeration must keep the same order.
    for (int i = tgSmallClose; i <= tgSmallHelp; ++i)
        if (c.TitleGlyphs[i] < 0)
            c.TitleGlyphs[i] = c.TitleGlyphs[i - tgSmallClose + tgClose];

    // The glow images are named after their glyph with GLOW and a number from 0. Passing true
    // scales them as they are, without turning a plain image into a masked one.
    for (int i = 0; i < GlowTitleGlyphCount; ++i)
        for (std::size_t j = 0; j < c.TitleGlows[i].size(); ++j)
            c.TitleGlows[i][j] =
                g < 0 ? -1 : GetScaledImage(String(TitleGlyphNames[i]) + L"GLOW" + IntToStr(static_cast<int>(j)), g, true);
    if (closeAloneMissing) {
        c.GlowMargins[tgCloseAlone] = c.GlowMargins[tgClose];
        c.TitleGlows[tgCloseAlone] = c.TitleGlows[tgClose];
    }

    for (int i = 0; i < SectionCount; ++i)
        c.Sections[i] = GetSkinIndex(SectionNames[i]);

    // The pass has to come after the scaling above, whose new rectangles it measures, and before
    // AddNewSection below, whose copies carry its results.
    InitMaskIndexes();

    // A removed skin gets no stand-in sections: the table stays empty.
    if (!hasSkin) {
        CheckShadows();
        return;
    }
    for (int i = FirstFallbackSection; i < SectionCount; ++i) {
        if (c.Sections[i] >= 0)
            continue;
        const int fallback = SectionFallbacks[i - FirstFallbackSection];
        if (fallback == i)
            continue;
        // Look-ups by number get the fallback's own index, while the section added below serves
        // look-ups by name. A fallback that was missing too is already filled in if its number is
        // lower.
        c.Sections[i] = c.Sections[fallback];
        if (c.Sections[fallback] >= 0)
            AddNewSection(SectionNames[i], c.Sections[fallback], 0, 0, 0, 0);
        else
            AddNewSection(SectionNames[i], -1, -1, -1, -1, -1);
    }
    CheckShadows();
}
