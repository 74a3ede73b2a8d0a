// The first load pass: the master bitmap, every image entry of the option
// text, the external image files they name, and the images of the common
// sections.
//
// Entry values are untrusted text: every fixed column is checked to exist
// before it is read, and the margin and corner rules never divide by a
// count of 0 or read a pixel outside their source.
#include "sSkinLoaderParts.h"
#include "Jpeg.h"
#include "PixelLimit.h"
#include "acSkinPack.h"
#include "sAlphaGraph.h"
#include "sGraphUtils.h"
#include "sGraphUtilsRows.h"
#include "sSkinManager.h"
#include "sSkinText.h"
#include <cstring>

namespace skinload {

void AddLoadPlace(Exception& E, const String& Place)
{
    // Changes the exception in place, so a handler must catch it by reference and go on with a
    // plain "throw;" for the added line to survive.
    E.SetMessage(E.Message() + L"\r\n" + Place);
}

String FilePlace(const TacSkinSource& Source, const String& Name)
{
    if (Source.Package)
        return L"Entry \"" + Name + L"\"";
    return L"File \"" + Source.Path + Name + L"\"";
}

String KeyPlace(const String& Section, const String& Key)
{
    return L"Section [" + Section + L"], key \"" + Key + L"\"";
}

Integer Columns(const String& Value, int From, int To)
{
    // Only To is checked, so From must lie between 1 and To. For "^0012", columns 2 to 5 are
    // substr(1, 4), "0012", which gives 12.
    if (static_cast<int>(Value.size()) < To)
        throw EConvertError(L"'" + Value + L"' is too short for an image entry");
    return StrToInt(Value.substr(From - 1, To - From + 1));
}

std::vector<String> Fields(const String& Value, wchar_t Separator)
{
    // The result has at least one field, even for an empty Value, so callers may read fields[0]
    // unchecked. Empty fields are kept: "A!!B" gives "A", "" and "B", and a separator at the end
    // adds an empty last field.
    std::vector<String> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = Value.find(Separator, start);
        fields.push_back(Value.substr(start, end == String::npos ? String::npos : end - start));
        if (end == String::npos)
            return fields;
        start = end + 1;
    }
}

TacImgType ImgTypeField(const std::vector<String>& Fields, std::size_t Index)
{
    Integer value = 0;
    if (Index >= Fields.size() || !TryStrToInt(Fields[Index], value) || value < 0)
        return itisaBorder;
    // Limited before the cast, so a large number in the text cannot make a value beyond
    // itisaPngGlyph.
    return static_cast<TacImgType>(std::min<Integer>(value, itisaPngGlyph));
}

void CheckCounts(const TsMaskData& Image)
{
    // An ImageCount of 0 and a MaskType of -1 both pass. Code that divides by the count or by
    // MaskType + 1 has to handle them itself, as DefaultMargins and ScanCornerType do.
    if (Image.ImageCount < 0 || Image.MaskType < -1)
        throw EConvertError(L"'" + Image.PropertyName + L"' has a count outside the image format");
}

namespace {

TRect EntryRect(const String& Value)
{
    // Left, top, right and bottom, four characters each. Columns 6, 11 and 16 between them are not
    // read, so whatever stands there as a separator is accepted.
    return TRect(Columns(Value, 2, 5), Columns(Value, 7, 10), Columns(Value, 12, 15), Columns(Value, 17, 20));
}

std::int16_t Short(Integer Value)
{
    // Limits the number instead of letting the cast wrap: 40000 becomes 32767, not a negative
    // margin.
    return static_cast<std::int16_t>(std::clamp<Integer>(Value, -32768, 32767));
}

} // namespace

void ParseBorderEntry(const String& Value, TsMaskData& Image)
{
    // The entry must reach column 48, or one of the reads raises EConvertError. ImageCount,
    // MaskType, DrawMode and BorderWidth have one column each, so they hold a single digit.
    Image.R = EntryRect(Value);
    Image.WL = Short(Columns(Value, 22, 25));
    Image.WT = Short(Columns(Value, 27, 30));
    Image.WR = Short(Columns(Value, 32, 35));
    Image.WB = Short(Columns(Value, 37, 40));
    Image.ImageCount = Short(Columns(Value, 42, 42));
    Image.MaskType = Short(Columns(Value, 44, 44));
    Image.DrawMode = Short(Columns(Value, 46, 46));
    Image.BorderWidth = Short(Columns(Value, 48, 48));
    // The image kind has no fixed column: it is the text after the third "!", and an entry without
    // it becomes itisaBorder.
    Image.ImgType = ImgTypeField(Fields(Value, L'!'), 3);
    CheckCounts(Image);
}

void DefaultMargins(TsMaskData& Image)
{
    // A border width given in the entry wins over the size of the frames and is used for all four
    // sides.
    if (Image.BorderWidth != 0) {
        Image.WL = Image.WT = Image.WR = Image.WB = Image.BorderWidth;
        return;
    }
    // A count of 0 stands for 1, as InitMaskIndexes later makes it; mask
    // type -1 has no rows.
    const int count = std::max<int>(Image.ImageCount, 1);
    // A rectangle 90 wide with 3 images has frames of 30 and side margins of 90 / 9 = 10. With a
    // height of 60 and MaskType 1 there are two rows of 30, so top and bottom get 60 / 6 = 10.
    Image.WL = Image.WR = Short(Image.R.Width() / (count * 3));
    Image.WT = Image.WB = Image.MaskType < 0 ? 0 : Short(Image.R.Height() / (Image.MaskType * 3 + 3));
}

Integer ScanCornerType(const TsMaskData& Image, TBitmap* Source)
{
    TPixelRows rows = PixelRows32(Source);
    // MaskType -1 has to leave here, since the row height below divides by MaskType + 1.
    if (!rows || Image.R.Height() <= 0 || Image.MaskType < 0)
        return 0;
    const int count = std::max<int>(Image.ImageCount, 1);
    // F and H are the size of one frame: 90 x 40 with 3 images and MaskType 1 gives 30 x 20.
    const int F = Image.R.Width() / count;
    const int H = Image.R.Height() / (Image.MaskType + 1);
    auto keyIn = [&](int x0, int x1, int y0, int y1) {
        // The rectangle and margins come from the entry and may reach past the bitmap, so the area
        // is cut to its pixels. A margin of 0 or less leaves an empty area, which holds no key
        // colour.
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, rows.Width);
        y1 = std::min(y1, rows.Height);
        for (int y = y0; y < y1; ++y) {
            // The mask drops the alpha byte, so the key colour is found whatever alpha the pixel
            // carries.
            const Cardinal* row = rows.Row(y);
            for (int x = x0; x < x1; ++x)
                if ((row[x] & 0xFFFFFF) == 0xFF00FF)
                    return true;
        }
        return false;
    };
    const int top = Image.R.top;
    // Looks at the four corners of each image, but only in the first row of frames; the rows below
    // it do not affect the result. The first key pixel found ends the search.
    for (int i = 0; i < count; ++i) {
        const int L = Image.R.left + i * F;
        if (keyIn(L, L + Image.WL, top, top + Image.WT) || keyIn(L + F - Image.WR, L + F, top, top + Image.WT) ||
            keyIn(L, L + Image.WL, top + H - Image.WB, top + H) ||
            keyIn(L + F - Image.WR, L + F, top + H - Image.WB, top + H))
            return 1;
    }
    return 0;
}

namespace {

// The file a folder skin's name leads to, made whole as the platform would
// open it: a device name comes out as a \\.\ path, ".." goes up.
String SkinFolderFile(const TacSkinSource& Source, const String& Name)
{
    const String folder = ExpandFileName(Source.Path);
    const String path = ExpandFileName(Source.Path + Name);
    // The folder must end in a backslash, so that the comparison stops at a whole folder name:
    // without it, "C:\Skins\Blue" would also match "C:\Skins\Blue2\A.BMP". The longer size means
    // that the folder itself does not count as a file. Case is ignored, as in Windows file names.
    const bool inside = Name.find(L':') == String::npos && Name[0] != L'\\' && Name[0] != L'/' &&
                        path.size() > folder.size() && !folder.empty() && folder.back() == L'\\' &&
                        CompareStringOrdinal(path.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                                             static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
    if (!inside)
        throw EInvalidOperation(L"The skin names a file outside its folder: \"" + Name + L"\"");
    // The expanded path is returned, so the file that gets opened is the one that was compared.
    return path;
}

} // namespace

TMemoryStream* OpenSkinFile(const TacSkinSource& Source, const String& Name, TOwned<TMemoryStream>& Holder)
{
    // The stream still belongs to the package, or else to Holder. The caller must not free it, and
    // must keep Holder alive as long as it reads.
    if (Source.Package) {
        TacFileItem* item = Source.Package->FindFile(UpperCase(Name));
        return item ? item->Stream.get() : nullptr;
    }
    if (Name.empty())
        return nullptr;
    // Raises for a name outside the folder, while a missing file inside it only gives null.
    // Callers depend on the difference: the first ends the load, the second skips the image.
    const String path = SkinFolderFile(Source, Name);
    if (!FileExists(path))
        return nullptr;
    TOwned<TFileStream> file = OpenPictureFile(path);
    Holder.reset(New<TMemoryStream>());
    Holder->LoadFromStream(file.get());
    Holder->SetPosition(0);
    return Holder.get();
}

TOwned<TBitmap> DecodeSkinImage(const String& Name, TMemoryStream* Data, bool& WasPng)
{
    // The extension may stand anywhere in the name and ".BMP" is tested first, so "A.BMP.PNG" is
    // read as a BMP. A name with none of the extensions gives an empty bitmap, which the callers
    // recognise by its width of 0.
    const String upper = UpperCase(Name);
    TOwned<TBitmap> bmp(New<TBitmap>());
    WasPng = false;
    // A package stream is shared and may have been read before, so its position cannot be relied
    // on.
    Data->SetPosition(0);
    // Each decoder holds the size it reads from its own header against the
    // limit, before it makes anything of that size: a scan of our own could
    // read a header otherwise than the decoder does.
    try {
        TPixelLimitScope limit(MaxSkinImagePixels);
        if (upper.find(L".BMP") != String::npos)
            bmp->LoadFromStream(Data);
        else if (upper.find(L".JPG") != String::npos || upper.find(L".JPEG") != String::npos) {
            TOwned<TJPEGImage> jpeg(New<TJPEGImage>());
            jpeg->LoadFromStream(Data);
            // The JPEG is drawn onto a 24-bit bitmap, which has no alpha; the step after the
            // decoders makes it 32-bit and fills the alpha in.
            bmp->SetPixelFormat(pf24bit);
            bmp->SetSize(jpeg->GetWidth(), jpeg->GetHeight());
            bmp->GetCanvas()->Draw(0, 0, jpeg.get());
        } else if (upper.find(L".PNG") != String::npos) {
            LoadPngStreamToBitmap(bmp.get(), Data);
            WasPng = true;
        }
    } catch (const EPictureTooLarge& e) {
        throw EInvalidGraphic(L"The image is " + IntToStr(e.Width) + L" x " + IntToStr(e.Height) +
                              L" pixels; a skin image may have at most " + IntToStr(MaxSkinImagePixels) +
                              L" pixels (4096 x 4096)");
    }
    // A bitmap that is already 32-bit skips this and keeps the alpha it was decoded with.
    if (bmp->GetWidth() > 0 && bmp->GetPixelFormat() != pf32bit) {
        TacExtFileData data;
        data.Bmp = bmp.get();
        SetFileDataBitmap32(data);
        SetBitmap32Alpha(bmp.get(), TRect(0, 0, bmp->GetWidth(), bmp->GetHeight()), 255, 0xFF00FF);
    }
    return bmp;
}

} // namespace skinload

using namespace skinload;

namespace {

const String GlobalInfo = L"GLOBALINFO";

// The external file's bitmap, loaded once per load; null when the file is
// missing or holds no pixels.
TBitmap* ExternalBitmap(TsSkinManager& m, const TacSkinSource& Source, const String& FileName, Integer MaskType)
{
    // Entries that name the same file share one bitmap, held by ExtArray. The names arrive in
    // upper case, so spellings that differ in case meet here. The MaskType kept is that of the
    // first entry. A missing file is not remembered and is looked for again by the next entry that
    // names it.
    for (const TacExtFileData& ext : m.ExtArray)
        if (ext.FileName == FileName)
            return ext.Bmp;
    bool png = false;
    TOwned<TBitmap> bmp;
    try {
        TPixelLimitScope limit(MaxSkinImagePixels);
        TOwned<TMemoryStream> holder;
        TMemoryStream* data = OpenSkinFile(Source, FileName, holder);
        if (!data)
            return nullptr;
        bmp = DecodeSkinImage(FileName, data, png);
    } catch (Exception& e) {
        // Adds the file; LoadAllMasks then adds the section and key to the same message.
        AddLoadPlace(e, FilePlace(Source, FileName));
        throw;
    }
    if (bmp->GetWidth() == 0)
        return nullptr;
    // PNG pixels arrive unpremultiplied; a positive brightness premultiplies
    // them after its change instead.
    if (png && m.GetBrightness() < 1 && m.CommonSkinData.Version > 7.45)
        PremultiplyBitmap32Rect(bmp.get(), TRect(0, 0, bmp->GetWidth(), bmp->GetHeight()));
    // Until here the local owner frees the bitmap when something raises; from here on ExtArray
    // holds it and callers only borrow the pointer.
    m.ExtArray.push_back({bmp.release(), FileName, MaskType});
    return m.ExtArray.back().Bmp;
}

bool IsFileNameValue(const String& Value)
{
    // Expects upper-case text. A PNG or ".JPEG" name alone does not count as a file; such images
    // are reached through a "!" or "~" entry.
    return Value.find(L".JPG") != String::npos || Value.find(L".BMP") != String::npos;
}

} // namespace

void TsSkinManager::LoadAllMasks(const TacSkinSource& Source)
{
    // Runs before the Ini test, so the previous tables go even when the source has no option text.
    FreeSkinTables();
    CommonSkinData.SkinPath = Source.Path;
    if (!Source.Ini) {
        CommonSkinData.Version = 0;
        return;
    }
    const TacSkinIni& ini = *Source.Ini;
    const Integer scale = GetScale();
    const String suffix = ScaleSuffixes[scale];
    {
        double version = 0;
        // The invariant format reads "7.45" with a point whatever decimal separator the system
        // uses.
        TryStrToFloat(ini.ReadString(GlobalInfo, L"VERSION", L"0"), version, TFormatSettings::Invariant());
        CommonSkinData.Version = version;
    }

    const String masterName = ini.ReadString(GlobalInfo, L"MASTERBITMAP", String());
    if (!masterName.empty()) {
        TOwned<TBitmap> master;
        try {
            TPixelLimitScope limit(MaxSkinImagePixels);
            TOwned<TMemoryStream> holder;
            // A missing master file is no error: MasterBitmap is left as it is and the entries are
            // still read.
            if (TMemoryStream* data = OpenSkinFile(Source, masterName, holder)) {
                bool png = false;
                master = DecodeSkinImage(masterName, data, png);
            }
        } catch (Exception& e) {
            AddLoadPlace(e, FilePlace(Source, masterName));
            AddLoadPlace(e, KeyPlace(GlobalInfo, L"MASTERBITMAP"));
            throw;
        }
        // MasterBitmap takes ownership only of a bitmap that has pixels; an empty one is freed
        // with the local owner.
        if (master && master->GetWidth() > 0) {
            master->SetTransparentColor(0xFF00FF);
            master->SetHandleType(bmDIB);
            MasterBitmap = master.release();
        }
    }

    for (int s = 0; s < ini.SectionCount(); ++s) {
        const TacSkinIni::TSection& section = ini.Section(s);
        // The try block wraps each key, so a bad entry is reported with its section and key. It
        // ends the whole load; the loop does not go on to the next key.
        for (const TacSkinIni::TKey& key : section.Keys) try {
            if (s == ini.FindSection(GlobalInfo) && key.Name == L"MASTERBITMAP")
                continue;
            String value = UpperCase(key.Value);
            if (value.empty())
                continue;
            const bool scaledKey = key.Name.find(L'*') != String::npos;
            const wchar_t kind = value[0];
            // The leading character decides before the file name test, so a "~" entry with ".BMP"
            // in its text stays a texture entry.
            const bool external = kind == L'!' || (kind != L'^' && kind != L'@' && kind != L'~' && IsFileNameValue(value));
            // Scaled "^" and file entries are fetched below through their base key, so loading
            // them here too would add them twice. Scaled "@" and "~" keys pass and become items of
            // their own, under their full name.
            if ((kind == L'^' || external) && scaledKey)
                continue;
            if (kind != L'^' && kind != L'@' && kind != L'~' && !external)
                continue;
            String propertyName = key.Name;
            if (scale > 0 && (kind == L'^' || external)) {
                String scaledValue;
                // An empty scaled value counts as absent and the base value stays. Only file
                // entries take the suffix into their property name; a "^" entry keeps the base
                // name with the scaled numbers.
                if (ini.Find(s, key.Name + suffix, scaledValue) && !scaledValue.empty()) {
                    value = UpperCase(scaledValue);
                    if (external)
                        propertyName += suffix;
                }
            }

            TsMaskData image;
            image.PropertyName = propertyName;
            image.ClassName = section.Name;
            image.SkinIndex = s;
            image.Manager = this;
            // Entries cut from the master bitmap leave image.Bmp unset; source is then needed only
            // for the corner scan and may be null.
            TBitmap* source = MasterBitmap;
            bool border = false;
            // Goes by the value after the scaled one has replaced it, so its first character
            // counts here, not that of the base value.
            switch (value[0]) {
            case L'^':
                ParseBorderEntry(value, image);
                // Four margins of 0 mean that the entry gives none.
                if (image.WL + image.WT + image.WR + image.WB == 0)
                    DefaultMargins(image);
                border = true;
                break;
            case L'@':
                image.R = EntryRect(value);
                image.ImageCount = Short(Columns(value, 22, 22));
                image.MaskType = Short(Columns(value, 24, 24));
                image.ImgType = itisaGlyph;
                CheckCounts(image);
                break;
            case L'~': {
                image.R = EntryRect(value);
                image.DrawMode = Short(Columns(value, 22, 23));
                // The mask type column is optional here; a shorter entry gets 0.
                image.MaskType = value.size() >= 25 ? Short(Columns(value, 25, 25)) : 0;
                image.ImgType = itisaTexture;
                image.ImageCount = 1;
                CheckCounts(image);
                if (value.size() > 26) {
                    const std::vector<String> fields = Fields(value, L'~');
                    // The value starts with "~", so fields[0] is empty and fields[6] is the text
                    // after the sixth "~". Without it the texture comes from the master bitmap.
                    if (fields.size() > 6 && !fields[6].empty()) {
                        source = ExternalBitmap(*this, Source, fields[6], image.MaskType);
                        // The file is missing or empty: the entry is dropped and the load goes on
                        // with the next key.
                        if (!source)
                            continue;
                        image.Bmp = source;
                    }
                }
                break;
            }
            default: {
                String fileName;
                if (value[0] == L'!') {
                    // With the leading "!" cut off, fields[0] is the file name. "!A.PNG!3!1!0"
                    // means A.PNG with 3 images, MaskType 1 and kind 0, a border. Fields 4 to 7
                    // are the margins and field 8 the draw mode. An empty count or margin field
                    // raises, while an empty kind becomes 0.
                    const std::vector<String> fields = Fields(value.substr(1), L'!');
                    fileName = fields[0];
                    image.ImageCount = fields.size() > 1 ? Short(StrToInt(fields[1])) : 1;
                    image.MaskType = fields.size() > 2 ? Short(StrToInt(fields[2])) : 0;
                    image.ImgType = ImgTypeField(fields, 3);
                    CheckCounts(image);
                    if (fields.size() >= 5) {
                        std::int16_t* margins[] = {&image.WL, &image.WT, &image.WR, &image.WB};
                        // One margin field is enough for the margins to count as given; those left
                        // out are 0 and DefaultMargins is not used.
                        for (std::size_t i = 0; i < 4; ++i)
                            *margins[i] = 4 + i < fields.size() ? Short(StrToInt(fields[4 + i])) : 0;
                    }
                    image.DrawMode = fields.size() >= 9 ? Short(StrToInt(fields[8])) : 0;
                    border = image.ImgType == itisaBorder;
                    source = ExternalBitmap(*this, Source, fileName, image.MaskType);
                    if (!source)
                        continue;
                    // The image covers the whole file. R has to be set before DefaultMargins,
                    // which takes its thirds from it.
                    image.R = TRect(0, 0, source->GetWidth(), source->GetHeight());
                    if (fields.size() < 5)
                        DefaultMargins(image);
                } else {
                    // The whole value is the file name and the whole bitmap is one texture image.
                    fileName = value;
                    image.ImgType = itisaTexture;
                    image.ImageCount = 1;
                    source = ExternalBitmap(*this, Source, fileName, 0);
                    if (!source)
                        continue;
                    image.R = TRect(0, 0, source->GetWidth(), source->GetHeight());
                }
                image.Bmp = source;
                break;
            }
            }
            if (border) {
                // This one entry has a fixed corner type and is not scanned.
                if (section.Name == L"BUTTON_HUGE" && key.Name == L"BORDERSMASK")
                    image.CornerType = 2;
                else
                    image.CornerType = ScanCornerType(image, source);
            }
            // Added last, so an entry that raises or is skipped leaves nothing in ma.
            ma.push_back(std::move(image));
        } catch (Exception& e) {
            AddLoadPlace(e, KeyPlace(section.Name, key.Name));
            throw;
        }
    }

    // Images of the common sections: ".BMP" files named in their GLOBALINFO.
    if (FCommonSections->Count() > 0) {
        const TacSkinIni common(FCommonSections->GetText());
        for (int s = 0; s < common.SectionCount(); ++s) {
            // Section names are compared in upper case, so "GlobalInfo" is found too, and each
            // section of that name is read.
            if (UpperCase(common.Section(s).Name) != GlobalInfo)
                continue;
            for (const TacSkinIni::TKey& key : common.Section(s).Keys) {
                if (UpperCase(key.Value).find(L".BMP") == String::npos)
                    continue;
                // A value with a colon is taken as a full path; others are relative to the skin's
                // path.
                const String path = key.Value.find(L':') != String::npos ? key.Value : CommonSkinData.SkinPath + key.Value;
                if (!FileExists(path))
                    continue;
                TOwned<TMemoryStream> data(New<TMemoryStream>());
                data->LoadFromFile(path);
                bool png = false;
                TOwned<TBitmap> bmp;
                try {
                    bmp = DecodeSkinImage(path, data.get(), png);
                } catch (Exception& e) {
                    AddLoadPlace(e, L"File \"" + path + L"\"");
                    AddLoadPlace(e, L"Common sections, key \"" + key.Name + L"\"");
                    throw;
                }
                if (bmp->GetWidth() == 0)
                    continue;
                // The size is read while bmp still owns the bitmap; the item takes it over two
                // lines below. Unlike the bitmaps of file entries, it is not entered in ExtArray.
                const Integer index = MakeNewItem(GetSkinIndex(GlobalInfo), UpperCase(key.Name), GlobalInfo,
                                                  itisaTexture, TRect(0, 0, bmp->GetWidth(), bmp->GetHeight()), 1, 0, 0);
                // The item belongs to the skin's own GLOBALINFO section, not to the one at index s
                // of the common text.
                ma[index].SkinIndex = ini.FindSection(GlobalInfo);
                ma[index].Bmp = bmp.release();
            }
        }
    }
}
