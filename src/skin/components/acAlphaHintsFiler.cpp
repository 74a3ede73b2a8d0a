// The alpha hints component in a form stream: its published properties and
// the templates, each picture with its sizes, its draw modes and its stored
// PNG bytes ("ImgData", written whole and read back byte for byte). The
// templates are read into a collection of their own and take the
// component's place only when the whole value was good.
#include "acAlphaHints.h"
#include "ScopeExit.h"
#include "acFiler.h"
#include <array>

namespace {

// The position of a name is the number of its enum value: the writer indexes the array with the
// mode, and the reader casts the position IdentIndex finds back to the enum. dmStretch stands at 1
// and must also be 1 in TacBorderDrawMode, so a name added here needs the same place in both.
constexpr std::array<const wchar_t*, 2> DrawModeNames = {L"dmRepeat", L"dmStretch"};
constexpr std::array<const wchar_t*, 2> HintAlignNames = {L"haHorzCenter", L"haVertCenter"};
constexpr std::array<const wchar_t*, 3> AlignmentNames = {L"taLeftJustify", L"taRightJustify", L"taCenter"};

using acFiler::After;
using acFiler::IdentIndex;

// The sizes of one set, written whole: a picture read later sets them from
// its size, so a 0 left out would not come back as 0.
void WriteSizes(TWriter& Writer, const String& Prefix, const TacBordersSizes* Sizes)
{
    // These names are the ones ReadSize compares with once the prefix is gone; a change on one
    // side has to be made on the other, or the reader meets a name it does not know.
    const std::pair<const wchar_t*, Integer> values[] = {
        {L"Top", Sizes->GetTop()}, {L"Left", Sizes->GetLeft()}, {L"Bottom", Sizes->GetBottom()},
        {L"Right", Sizes->GetRight()}};
    for (const auto& [name, value] : values) {
        Writer.WritePropName(Prefix + name);
        Writer.WriteInteger(value);
    }
}

// Name is what is left after the set's prefix, for example "Top" from "ClientMargins.Top". The
// integer is taken from the stream only in a branch that matched, so a false result leaves the
// value unread.
bool ReadSize(TReader& Reader, const String& Name, TacBordersSizes* Sizes)
{
    if (Name == L"Top")
        Sizes->SetTop(Reader.ReadInteger());
    else if (Name == L"Left")
        Sizes->SetLeft(Reader.ReadInteger());
    else if (Name == L"Bottom")
        Sizes->SetBottom(Reader.ReadInteger());
    else if (Name == L"Right")
        Sizes->SetRight(Reader.ReadInteger());
    else
        return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
void TacHintImage::WriteProperties(TWriter& Writer, const String& Prefix) const
{
    // A zero offset leaves no trace in the stream. Reading sets nothing for it, so it comes back
    // as 0 only when the image that is read into starts with 0.
    if (FOffsetHorz != 0) {
        Writer.WritePropName(Prefix + L"OffsetHorz");
        Writer.WriteInteger(FOffsetHorz);
    }
    if (FOffsetVert != 0) {
        Writer.WritePropName(Prefix + L"OffsetVert");
        Writer.WriteInteger(FOffsetVert);
    }
    // The bitmap form is written only for a picture without stored PNG bytes; with such bytes,
    // ImgData at the end carries the picture. When both are empty, this part is left out.
    if (FImageData->GetSize() == 0 && !FImage->GetEmpty()) {
        TOwned<TMemoryStream> bytes(New<TMemoryStream>());
        TOwned<TBitmap> bmp(New<TBitmap>());
        bmp->Assign(FImage.get());
        bmp->SaveToStream(bytes.get());
        // Comes before the sizes. Reading it calls SetImage, and the size values that follow in
        // the stream then overwrite whatever that did to them.
        Writer.WritePropName(Prefix + L"Image.Data");
        Writer.WriteBinary(bytes->Memory(), bytes->GetSize());
    }
    const std::pair<const wchar_t*, TacBorderDrawMode> modes[] = {
        {L"Top", FBorderDrawModes->GetTop()}, {L"Left", FBorderDrawModes->GetLeft()},
        {L"Bottom", FBorderDrawModes->GetBottom()}, {L"Right", FBorderDrawModes->GetRight()},
        {L"Center", FBorderDrawModes->GetCenter()}};
    for (const auto& [name, mode] : modes) {
        // dmStretch is the value left out, so an absent mode means that the image being read keeps
        // what it has. The round trip holds as long as new images start with dmStretch.
        if (mode == dmStretch)
            continue;
        Writer.WritePropName(Prefix + L"BorderDrawModes." + name);
        Writer.WriteIdent(DrawModeNames[mode]);
    }
    WriteSizes(Writer, Prefix + L"ClientMargins.", FClientMargins.get());
    WriteSizes(Writer, Prefix + L"BordersWidths.", FBordersWidths.get());
    WriteSizes(Writer, Prefix + L"ShadowSizes.", FShadowSizes.get());
    // Written even with zero bytes. On reading, an empty value clears the stored bytes but leaves
    // the picture, so one that came through Image.Data earlier in the same stream survives.
    Writer.WritePropName(Prefix + L"ImgData");
    Writer.WriteBinary(FImageData->Memory(), FImageData->GetSize());
}

// Takes one property by its name without the template's image prefix and reads its value. False
// means that the name is unknown here. Each picture is decoded into a local object first, so a
// failed decode leaves the current picture as it was.
bool TacHintImage::ReadProperty(TReader& Reader, const String& Name)
{
    String rest;
    if (Name == L"OffsetHorz")
        SetOffsetHorz(Reader.ReadInteger());
    else if (Name == L"OffsetVert")
        SetOffsetVert(Reader.ReadInteger());
    else if (Name == L"Image.Data") {
        const std::vector<Byte> bytes = Reader.ReadBinary();
        TOwned<TMemoryStream> data(New<TMemoryStream>());
        if (!bytes.empty())
            data->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
        // Writing left the position at the end; without the rewind the bitmap would find nothing
        // to read.
        data->SetPosition(0);
        TOwned<TBitmap> bmp(New<TBitmap>());
        // A decoding failure is turned into EReadError, the same type ReadComponent raises for an
        // unknown property, so a caller has one kind of error to expect from a bad stream.
        try {
            bmp->LoadFromStream(data.get());
        } catch (const Exception& e) {
            throw EReadError(L"Invalid picture: " + e.Message());
        }
        SetImage(bmp.get());
    } else if (After(Name, L"BorderDrawModes", rest)) {
        // The value is read before the side is looked at, since all five sides store the same kind
        // of identifier.
        const auto mode = static_cast<TacBorderDrawMode>(IdentIndex(DrawModeNames, Reader.ReadIdent()));
        if (rest == L"Top")
            FBorderDrawModes->SetTop(mode);
        else if (rest == L"Left")
            FBorderDrawModes->SetLeft(mode);
        else if (rest == L"Bottom")
            FBorderDrawModes->SetBottom(mode);
        else if (rest == L"Right")
            FBorderDrawModes->SetRight(mode);
        else if (rest == L"Center")
            FBorderDrawModes->SetCenter(mode);
        else
            return false;
    } else if (After(Name, L"ClientMargins", rest))
        return ReadSize(Reader, rest, FClientMargins.get());
    else if (After(Name, L"BordersWidths", rest))
        return ReadSize(Reader, rest, FBordersWidths.get());
    else if (After(Name, L"ShadowSizes", rest))
        return ReadSize(Reader, rest, FShadowSizes.get());
    else if (Name == L"ImgData") {
        // Read whole and decoded before the picture changes: bytes the PNG
        // reader refuses make the stream bad rather than a later hint.
        const std::vector<Byte> bytes = Reader.ReadBinary();
        TOwned<TMemoryStream> data(New<TMemoryStream>());
        TOwned<TPNGGraphic> png(New<TPNGGraphic>());
        // With no bytes there is nothing to decode, and FImage keeps its picture; only the stored
        // bytes are emptied further down.
        if (!bytes.empty()) {
            data->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
            data->SetPosition(0);
            try {
                png->LoadFromStream(data.get());
            } catch (const Exception& e) {
                throw EReadError(L"Invalid picture: " + e.Message());
            }
            FImage->Assign(png.get());
        }
        // Reached only when the decoding went well or there was nothing to decode. The raw bytes
        // are kept, not a new encoding of the picture, which is why WriteProperties can give them
        // back unchanged.
        FImageData->Clear();
        if (!bytes.empty())
            FImageData->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
        FImageData->SetPosition(0);
    } else
        return false;
    return true;
}

// ---------------------------------------------------------------------------
namespace {

// Ties the stream name of a template's picture to its getter. Writing and reading both walk the
// same table, so a further picture needs one row and no other change in the two methods.
struct TNamedImage {
    const wchar_t* Name;
    TacHintImage* (TacHintTemplate::*Get)() const;
};

// The row order is the order in which the pictures are written. The names are part of the stored
// format, so renaming one makes existing streams unreadable for it.
constexpr TNamedImage TemplateImages[] = {
    {L"ImageDefault", &TacHintTemplate::GetImageDefault},
    {L"Img_LeftBottom", &TacHintTemplate::GetImg_LeftBottom},
    {L"Img_RightBottom", &TacHintTemplate::GetImg_RightBottom},
    {L"Img_RightTop", &TacHintTemplate::GetImg_RightTop},
};

} // namespace

void TacHintTemplate::WriteProperties(TWriter& Writer) const
{
    // The prefix builds names such as "Img_LeftBottom.OffsetHorz"; ReadProperty of the template
    // takes off the first part and hands "OffsetHorz" to the same picture.
    for (const TNamedImage& image : TemplateImages)
        (this->*image.Get)()->WriteProperties(Writer, String(image.Name) + L".");
    // The hints store no charset.
    acFiler::WriteFont(Writer, L"Font.", FFont.get(), acFiler::TFontCharsetValue::NotStored);
    if (FHintAlign != haHorzCenter) {
        Writer.WritePropName(L"HintAlign");
        Writer.WriteIdent(HintAlignNames[FHintAlign]);
    }
    if (!FName.empty()) {
        Writer.WritePropName(L"Name");
        Writer.WriteString(FName);
    }
}

// The first part of the name selects the owner of the value: one of the four pictures, the font,
// or the template itself. The result of a picture or font reader is passed on, so an unknown name
// deep inside also ends as false.
bool TacHintTemplate::ReadProperty(TReader& Reader, const String& Name)
{
    String rest;
    for (const TNamedImage& image : TemplateImages)
        if (After(Name, image.Name, rest))
            return (this->*image.Get)()->ReadProperty(Reader, rest);
    // The charset option has to be the one used in WriteProperties, so that the two agree on which
    // font values the stream can hold.
    if (After(Name, L"Font", rest))
        return acFiler::ReadFont(Reader, rest, FFont.get(), acFiler::TFontCharsetValue::NotStored);
    if (Name == L"HintAlign")
        FHintAlign = static_cast<TacHintAlign>(IdentIndex(HintAlignNames, Reader.ReadIdent()));
    else if (Name == L"Name")
        FName = Reader.ReadString();
    else
        return false;
    return true;
}

void TacHintTemplates::WriteItems(TWriter& Writer) const
{
    WriteCollectionValue(Writer, Count(), [&](int i) { Items(i)->WriteProperties(Writer); });
}

void TacHintTemplates::ReadItems(TReader& Reader)
{
    // Items come from Add and so belong to this collection from the start. The items read before
    // an error stay in it, which is why ReadComponent reads into a temporary collection.
    ReadCollectionValue(Reader, *this, [&] { return Add(); });
}

// ---------------------------------------------------------------------------
namespace acAlphaHints {

// The properties are written without comparing them with defaults, so the stream states each of
// them. ReadComponent raises an error for a name it does not know, so a property added here must
// be added there too.
void TsAlphaHints::WriteComponent(TStream* Stream)
{
    TWriter w(Stream);
    acFiler::WriteComponentStart(w, L"TsAlphaHints", GetName());
    w.WritePropName(L"Active");
    w.WriteBoolean(FActive);
    w.WritePropName(L"Animated");
    w.WriteBoolean(FAnimated);
    w.WritePropName(L"AutoAlignment");
    w.WriteBoolean(FAutoAlignment);
    w.WritePropName(L"HTMLMode");
    w.WriteBoolean(FHTMLMode);
    w.WritePropName(L"MaxWidth");
    w.WriteInteger(FMaxWidth);
    w.WritePropName(L"PauseHide");
    w.WriteInteger(FPauseHide);
    w.WritePropName(L"SkinSection");
    w.WriteString(FSkinSection);
    // Before the name that chooses one of them.
    w.WritePropName(L"Templates");
    FTemplates->WriteItems(w);
    w.WritePropName(L"TemplateName");
    w.WriteString(FTemplateName);
    w.WritePropName(L"TextAlignment");
    w.WriteIdent(AlignmentNames[FTextAlignment]);
    w.WritePropName(L"UseSkinData");
    w.WriteBoolean(FUseSkinData);
    w.WriteListEnd();   // properties
    w.WriteListEnd();   // owned components: none
}

// Works in two phases. The stream is first read to its end into v and templates, and an error
// there leaves the component untouched; only then are the values taken over, between BeginLoading
// and EndLoading.
void TsAlphaHints::ReadComponent(TStream* Stream)
{
    TReader r(Stream);
    const String componentName = acFiler::ReadComponentStart(r, L"TsAlphaHints");
    // Everything is read first and taken only from a whole image.
    struct TRead {
        // Starts from the component's present values, so a property missing in the stream keeps
        // what it had. The initialisers go by position: a member added or moved here needs its
        // value moved likewise.
        bool Active, Animated, AutoAlignment, HTMLMode, UseSkinData;
        Integer MaxWidth, PauseHide;
        String SkinSection, TemplateName;
        TAlignment TextAlignment;
    } v{FActive, FAnimated, FAutoAlignment, FHTMLMode, FUseSkinData, FMaxWidth, FPauseHide,
        FSkinSection, FTemplateName, FTextAlignment};
    // Stays null when the stream has no Templates value; the component then keeps its own
    // templates. That differs from a value with no items, which empties them.
    TOwned<TacHintTemplates> templates;
    while (!r.EndOfList()) {
        const String name = r.ReadPropName();
        if (name == L"Active")
            v.Active = r.ReadBoolean();
        else if (name == L"Animated")
            v.Animated = r.ReadBoolean();
        else if (name == L"AutoAlignment")
            v.AutoAlignment = r.ReadBoolean();
        else if (name == L"HTMLMode")
            v.HTMLMode = r.ReadBoolean();
        else if (name == L"MaxWidth")
            v.MaxWidth = r.ReadInteger();
        else if (name == L"PauseHide")
            v.PauseHide = r.ReadInteger();
        else if (name == L"SkinSection")
            v.SkinSection = r.ReadString();
        else if (name == L"Templates") {
            templates.reset(New<TacHintTemplates>(nullptr));
            templates->ReadItems(r);
        } else if (name == L"TemplateName")
            v.TemplateName = r.ReadString();
        else if (name == L"TextAlignment")
            v.TextAlignment = static_cast<TAlignment>(IdentIndex(AlignmentNames, r.ReadIdent()));
        else if (name == L"UseSkinData")
            v.UseSkinData = r.ReadBoolean();
        else
            throw EReadError(L"Property " + name + L" does not exist");
    }
    // The two ends match those of WriteComponent: first the properties, then the empty list of
    // owned components. Both are checked before anything is changed.
    r.ReadListEnd();
    r.ReadListEnd();

    SetName(componentName);
    BeginLoading();
    // Loaded runs once, whatever the image holds.
    const TScopeExit loaded([this] { EndLoading(); });
    // AutoAlignment and TemplateName go through their setters, while the other values are put
    // straight into the fields.
    FActive = v.Active;
    FAnimated = v.Animated;
    SetAutoAlignment(v.AutoAlignment);
    FHTMLMode = v.HTMLMode;
    FUseSkinData = v.UseSkinData;
    FMaxWidth = v.MaxWidth;
    FPauseHide = v.PauseHide;
    FSkinSection = v.SkinSection;
    FTextAlignment = v.TextAlignment;
    if (templates)
        FTemplates->Assign(templates.get());
    // After the templates, which it chooses from.
    SetTemplateName(v.TemplateName);
}

} // namespace acAlphaHints
