// Hint templates, the "AShh" template stream and the default template.
#include "acAlphaHints.h"
#include "Dialogs.h"
#include "Forms.h"
#include "SysUtils.h"
#include "acMessageBox.h"
#include <cstring>

// Converts hint templates to and from the "AShh" byte stream, copies them between objects and
// builds the default template from a resource. Saving goes from CurrentTemplate through
// WriteHintTemplate, which writes the font and then one or four picture records. Loading goes
// through ReadHintTemplate into a detached template, which is assigned to a new collection item
// once reading has succeeded. The stream has no field tags, so writer and reader must keep the
// same field order. Changes are reported upward from image to component; a template outside a
// collection finds no component and reports nothing.
TacHintTemplate* DefaultHintTemplate = nullptr;

namespace {

// A change reported while another is being reported is not reported again.
bool ReportingChange = false;

constexpr char Magic[4] = {'A', 'S', 'h', 'h'};

[[noreturn]] void Corrupt()
{
    throw EReadError(L"Invalid stream format");
}

// Reads the stream's bytes; every count is checked against what is left
// before anything is taken or allocated.
class TTemplateReader {
public:
    explicit TTemplateReader(std::vector<Byte> Bytes) : bytes_(std::move(Bytes)) {}
    Int64 Left() const { return static_cast<Int64>(bytes_.size()) - pos_; }
    bool AtEnd() const { return Left() <= 0; }
    // Returns a pointer into bytes_, valid while the reader lives, because the vector is not
    // changed after construction. Count is compared with what is left instead of being added to
    // pos_, so a huge count cannot overflow a sum.
    const Byte* Take(Int64 Count)
    {
        if (Count < 0 || Count > Left())
            throw EReadError(L"Stream read error");
        const Byte* at = bytes_.data() + pos_;
        pos_ += static_cast<std::size_t>(Count);
        return at;
    }
    Byte ReadByte() { return *Take(1); }
    Integer ReadInt()
    {
        Integer v = 0;
        // Copied bytewise because the value may stand at an unaligned offset: the colour, for one,
        // starts at byte 5, after the magic and the version.
        std::memcpy(&v, Take(4), 4);
        return v;
    }
    // A size of the picture record: negative reads as 0, past the bound is corrupt.
    Integer ReadSize()
    {
        const Integer v = ReadInt();
        if (v > MaxHintImageSize)
            Corrupt();
        // 32767 is returned as it is, 32768 has already been refused, and -3 becomes 0.
        return v < 0 ? 0 : v;
    }

private:
    std::vector<Byte> bytes_;
    std::size_t pos_ = 0;
};

// Top, Left, Right, Bottom: the order of every size set in the stream.
void ReadSizes(TTemplateReader& Reader, TacBordersSizes* Sizes)
{
    // The reads are separate statements because C++ does not fix the order in which call arguments
    // are evaluated. The stream has top before left, while SetValues takes left first.
    const Integer top = Reader.ReadSize();
    const Integer left = Reader.ReadSize();
    const Integer right = Reader.ReadSize();
    const Integer bottom = Reader.ReadSize();
    Sizes->SetValues(left, top, right, bottom);
}

void WriteInt(TStream* Stream, Integer Value)
{
    Stream->WriteBuffer(&Value, 4);
}

void WriteSizes(TStream* Stream, const TacBordersSizes* Sizes)
{
    // The getters turn negative fields into 0, so no negative size gets into the stream.
    WriteInt(Stream, Sizes->GetTop());
    WriteInt(Stream, Sizes->GetLeft());
    WriteInt(Stream, Sizes->GetRight());
    WriteInt(Stream, Sizes->GetBottom());
}

TacBorderDrawMode ReadMode(TTemplateReader& Reader)
{
    const Byte b = Reader.ReadByte();
    // Checked before the cast, so that only 0 (dmRepeat) and 1 (dmStretch) become a mode.
    if (b > 1)
        Corrupt();
    return static_cast<TacBorderDrawMode>(b);
}

// Fills Image in place from one record: five mode bytes, three sets of four sizes, a kind byte, a
// length and the picture bytes. That is 5 + 48 + 1 + 4 = 58 bytes before the picture. A failure
// half way leaves the fields read so far in Image.
void ReadPictureRecord(TTemplateReader& Reader, TacHintImage* Image)
{
    TacBorderDrawModes* modes = Image->GetBorderDrawModes();
    modes->SetTop(ReadMode(Reader));
    modes->SetLeft(ReadMode(Reader));
    modes->SetRight(ReadMode(Reader));
    modes->SetBottom(ReadMode(Reader));
    modes->SetCenter(ReadMode(Reader));
    ReadSizes(Reader, Image->GetBordersWidths());
    ReadSizes(Reader, Image->GetClientMargins());
    ReadSizes(Reader, Image->GetShadowSizes());
    const Byte kind = Reader.ReadByte();
    if (kind != '0' && kind != '1')
        Corrupt();
    const Integer m = Reader.ReadInt();
    if (m < 0 || m > Reader.Left())
        Corrupt();
    const Byte* bytes = Reader.Take(m);
    TOwned<TMemoryStream> data(New<TMemoryStream>());
    if (m > 0)
        data->WriteBuffer(bytes, m);
    // Writing left the position at the end, and the bitmap loader reads from the current position.
    data->SetPosition(0);
    try {
        if (kind == '0') {
            TOwned<TBitmap> bmp(New<TBitmap>());
            bmp->LoadFromStream(data.get());
            // Assigned straight to the picture and not through SetImage, which would replace the
            // border widths and client margins just read by values derived from the picture's
            // size.
            Image->GetImage()->Assign(bmp.get());
            // The writer prefers stored bytes to the picture, so old bytes left here would be
            // saved in place of this bitmap.
            Image->GetImageData()->Clear();
        } else {
            Image->GetImageData()->Clear();
            if (m > 0) {
                // The PNG bytes are kept as they came, so a later save writes them again without
                // encoding the picture anew.
                Image->GetImageData()->LoadFromStream(data.get());
                Image->GetImageData()->SetPosition(0);
                Image->GetImage()->LoadFromStream(Image->GetImageData());
                Image->GetImageData()->SetPosition(0);
            } else {
                Image->GetImage()->Assign(nullptr);
            }
        }
    } catch (const EReadError&) {
        // Already the error that callers expect, so it passes unchanged. This handler has to stand
        // before the one for the base class Exception.
        throw;
    } catch (const Exception&) {
        // A picture that its reader refuses makes the stream corrupt.
        Corrupt();
    }
}

// Counterpart of ReadPictureRecord, field for field. Kind '1' means stored PNG bytes; kind '0'
// means a bitmap made from the picture when there are no stored bytes.
void WritePictureRecord(TStream* Stream, TacHintImage* Image)
{
    const TacBorderDrawModes* modes = Image->GetBorderDrawModes();
    const Byte modeBytes[5] = {static_cast<Byte>(modes->GetTop()), static_cast<Byte>(modes->GetLeft()),
                               static_cast<Byte>(modes->GetRight()), static_cast<Byte>(modes->GetBottom()),
                               static_cast<Byte>(modes->GetCenter())};
    Stream->WriteBuffer(modeBytes, 5);
    WriteSizes(Stream, Image->GetBordersWidths());
    WriteSizes(Stream, Image->GetClientMargins());
    WriteSizes(Stream, Image->GetShadowSizes());
    TOwned<TMemoryStream> bytes(New<TMemoryStream>());
    Byte kind = '1';
    if (Image->GetImageData()->GetSize() > 0) {
        // A count of 0 copies the whole source from its start, whatever its position.
        bytes->CopyFrom(Image->GetImageData(), 0);
    } else {
        kind = '0';
        TOwned<TBitmap> bmp(New<TBitmap>());
        bmp->Assign(Image->GetImage());
        bmp->SaveToStream(bytes.get());
    }
    Stream->WriteBuffer(&kind, 1);
    // The length stands before the bytes, which is why the picture is first collected in a memory
    // stream.
    WriteInt(Stream, static_cast<Integer>(bytes->GetSize()));
    if (bytes->GetSize() > 0)
        Stream->WriteBuffer(bytes->Memory(), bytes->GetSize());
}

// The name in the system ANSI code page, cut at a character boundary so
// that it takes at most MaxHintFontNameBytes bytes.
std::string AnsiFontName(const String& Name)
{
    String name = Name;
    for (;;) {
        // Without an output buffer the call only returns the number of bytes needed. An empty name
        // gives 0, so the loop ends there at the latest.
        const int n = WideCharToMultiByte(CP_ACP, 0, name.c_str(), static_cast<int>(name.size()), nullptr, 0,
                                          nullptr, nullptr);
        if (n <= MaxHintFontNameBytes) {
            std::string bytes(static_cast<std::size_t>(n), '\0');
            if (n > 0)
                WideCharToMultiByte(CP_ACP, 0, name.c_str(), static_cast<int>(name.size()), bytes.data(), n,
                                    nullptr, nullptr);
            return bytes;
        }
        // 70 ASCII letters need 70 bytes, so seven rounds cut them to 63. If the unit removed was
        // the low half of a surrogate pair, the high half goes too.
        name.pop_back();
        if (!name.empty() && IS_HIGH_SURROGATE(name.back()))
            name.pop_back();
    }
}

} // namespace

// ---------------------------------------------------------------------------
void TacBordersSizes::SetField(Integer& Field, Integer Value)
{
    if (Field == Value)
        return;
    Field = Value;
    // One flag serves all size sets: an OnChange handler that sets sizes itself stores them
    // without starting another report.
    if (FOwner && !ReportingChange) {
        ReportingChange = true;
        try {
            FOwner->Changed();
        } catch (...) {
            // Without this reset an exception from the handler would silence the reports of all
            // later size changes.
            ReportingChange = false;
            throw;
        }
        ReportingChange = false;
    }
}

// Each side that differs reports on its own. Going from four zeros to 6, 5, 7, 8 calls Changed
// four times, and the first call sees only Left updated.
void TacBordersSizes::SetValues(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom)
{
    SetLeft(ALeft);
    SetTop(ATop);
    SetRight(ARight);
    SetBottom(ABottom);
}

void TacBordersSizes::AssignTo(TPersistent* Dest)
{
    auto* dest = dynamic_cast<TacBordersSizes*>(Dest);
    if (!dest)
        return TPersistent::AssignTo(Dest);
    // Passes the raw fields, not the getters, so a negative value is copied as it is.
    dest->SetValues(FLeft, FTop, FRight, FBottom);
}

// Reports on each call, even when the value stays the same.
void TacBorderDrawModes::SetField(TacBorderDrawMode& Field, TacBorderDrawMode Value)
{
    Field = Value;
    if (FOwner)
        FOwner->Changed();
}

void TacBorderDrawModes::AssignTo(TPersistent* Dest)
{
    auto* dest = dynamic_cast<TacBorderDrawModes*>(Dest);
    if (!dest)
        return TPersistent::AssignTo(Dest);
    dest->SetTop(FTop);
    dest->SetLeft(FLeft);
    dest->SetRight(FRight);
    dest->SetCenter(FCenter);
    dest->SetBottom(FBottom);
}

// ---------------------------------------------------------------------------
TacHintImage::TacHintImage(TacHintTemplate* AOwner)
    : FShadowSizes(New<TacBordersSizes>(this)),
      FClientMargins(New<TacBordersSizes>(this)),
      FBordersWidths(New<TacBordersSizes>(this)),
      FBorderDrawModes(New<TacBorderDrawModes>(this)),
      FOwner(AOwner),
      FImage(New<TPNGGraphic>()),
      FImageData(New<TMemoryStream>())
{
}

TacHintImage::~TacHintImage() = default;

acAlphaHints::TsAlphaHints* TacHintImage::Component() const
{
    return FOwner ? FOwner->Component() : nullptr;
}

void TacHintImage::Changed()
{
    if (auto* hints = Component())
        hints->Changed();
}

void TacHintImage::SetOffsetHorz(Integer Value)
{
    FOffsetHorz = Value;
    Changed();
}

void TacHintImage::SetOffsetVert(Integer Value)
{
    FOffsetVert = Value;
    Changed();
}

void TacHintImage::SetImage(TBitmap* Value)
{
    FImage->Assign(Value);
    ImageChanged();
    Changed();
}

void TacHintImage::ImageChanged()
{
    const Integer w = GetImageWidth(), h = GetImageHeight();
    // Leaves a centre of one or two pixels: a width of 21 gives 10 on both sides, a width of 20
    // gives 9. An empty picture has width 0, and -1 / 2 is cut to 0.
    const Integer horz = (w - 1) / 2, vert = (h - 1) / 2;
    FBordersWidths->SetValues(horz, vert, horz, vert);
    FClientMargins->SetValues(horz, vert, horz, vert);
}

void TacHintImage::StreamChanged()
{
    if (FImageData->GetSize() > 0) {
        // Loaded into a separate picture first, so bytes that cannot be read leave FImage as it
        // was.
        TOwned<TPNGGraphic> png(New<TPNGGraphic>());
        FImageData->SetPosition(0);
        png->LoadFromStream(FImageData.get());
        FImage->Assign(png.get());
    }
    Changed();
}

void TacHintImage::AssignTo(TPersistent* Dest)
{
    auto* dest = dynamic_cast<TacHintImage*>(Dest);
    if (!dest)
        return TPersistent::AssignTo(Dest);
    dest->FImage->Assign(FImage.get());
    // The stored bytes are copied along with the picture, because a save of the copy takes them
    // first.
    dest->FImageData->Clear();
    if (FImageData->GetSize() > 0) {
        dest->FImageData->CopyFrom(FImageData.get(), 0);
        dest->FImageData->SetPosition(0);
    }
    dest->SetOffsetHorz(FOffsetHorz);
    dest->SetOffsetVert(FOffsetVert);
    dest->FClientMargins->Assign(FClientMargins.get());
    dest->FBorderDrawModes->Assign(FBorderDrawModes.get());
    dest->FBordersWidths->Assign(FBordersWidths.get());
    dest->FShadowSizes->Assign(FShadowSizes.get());
}

// ---------------------------------------------------------------------------
TacHintTemplate::TacHintTemplate(TCollection* Collection)
    : TCollectionItem(Collection),
      FImageDefault(New<TacHintImage>(this)),
      FImageRightTop(New<TacHintImage>(this)),
      FImageLeftBottom(New<TacHintImage>(this)),
      FImageRightBottom(New<TacHintImage>(this)),
      FFont(New<TFont>())
{
}

TacHintTemplate::~TacHintTemplate() = default;

acAlphaHints::TsAlphaHints* TacHintTemplate::Component() const
{
    // A detached template has no collection, so the cast gives null and its changes go unreported.
    auto* templates = dynamic_cast<TacHintTemplates*>(GetCollection());
    return templates ? templates->Hints() : nullptr;
}

TacHintImage* TacHintTemplate::ImageFor(TacMousePosition Position) const
{
    switch (Position) {
    case mpLeftBottom:
        return FImageLeftBottom.get();
    case mpRightTop:
        return FImageRightTop.get();
    case mpRightBottom:
        return FImageRightBottom.get();
    // mpLeftTop ends up here: the default picture is the one for that corner.
    default:
        return FImageDefault.get();
    }
}

void TacHintTemplate::SetFont(TFont* Value)
{
    FFont->Assign(Value);
    if (auto* hints = Component())
        hints->Changed();
}

void TacHintTemplate::AssignTo(TPersistent* Dest)
{
    auto* dest = dynamic_cast<TacHintTemplate*>(Dest);
    if (!dest)
        return TCollectionItem::AssignTo(Dest);
    dest->FImageDefault->Assign(FImageDefault.get());
    dest->FImageLeftBottom->Assign(FImageLeftBottom.get());
    dest->FImageRightBottom->Assign(FImageRightBottom.get());
    dest->FImageRightTop->Assign(FImageRightTop.get());
    dest->FHintAlign = FHintAlign;
    dest->FFont->Assign(FFont.get());
    // The name is copied as well, so two items may share one; SetTemplateName then picks the one
    // with the lower index.
    dest->FName = FName;
}

// ---------------------------------------------------------------------------
TacHintTemplates::TacHintTemplates(acAlphaHints::TsAlphaHints* AOwner)
    : TCollection(TCollection::ItemClass<TacHintTemplate>(), AOwner), FOwner(AOwner)
{
}

void TacHintTemplates::AssignTo(TPersistent* Dest)
{
    auto* dest = dynamic_cast<TacHintTemplates*>(Dest);
    if (!dest)
        return TCollection::AssignTo(Dest);
    // The old items are freed here, so pointers to them must not be used afterwards.
    dest->Clear();
    for (int i = 0; i < Count(); ++i)
        dest->Add()->Assign(Items(i));
}

// ---------------------------------------------------------------------------
void WriteHintTemplate(TacHintTemplate* Template, TStream* Stream)
{
    if (!Template)
        return;
    // The header takes 4 + 1 + 4 + 4 + 1 + 4 = 18 bytes before the font name: magic, version,
    // colour, size, style and name length. The template's name, its hint alignment and the picture
    // offsets are not written.
    Stream->WriteBuffer(Magic, 4);
    const Byte version = '1';
    Stream->WriteBuffer(&version, 1);
    TFont* font = Template->GetFont();
    // System colours are negative values; they are stored as 0, which is black.
    WriteInt(Stream, font->GetColor() < 0 ? 0 : font->GetColor());
    WriteInt(Stream, font->GetSize());
    const TFontStyles styles = font->GetStyle();
    // One bit for each style: bold and underlined together give 1 + 4 = 5.
    const Byte style = (styles.Contains(fsBold) ? 1 : 0) | (styles.Contains(fsItalic) ? 2 : 0) |
                       (styles.Contains(fsUnderline) ? 4 : 0) | (styles.Contains(fsStrikeOut) ? 8 : 0);
    Stream->WriteBuffer(&style, 1);
    const std::string name = AnsiFontName(font->GetName());
    WriteInt(Stream, static_cast<Integer>(name.size()));
    if (!name.empty())
        Stream->WriteBuffer(name.data(), static_cast<Int64>(name.size()));
    WritePictureRecord(Stream, Template->GetImageDefault());
    // Img_LeftBottom alone decides whether the other three records follow. No count is written;
    // the reader goes by whether bytes are left.
    if (!Template->SingleImageUsed()) {
        WritePictureRecord(Stream, Template->GetImg_RightTop());
        WritePictureRecord(Stream, Template->GetImg_RightBottom());
        WritePictureRecord(Stream, Template->GetImg_LeftBottom());
    }
}

bool ReadHintTemplate(TStream* Stream, TacHintTemplate* Template)
{
    Stream->SetPosition(0);
    const Int64 size = Stream->GetSize();
    // Too short to hold the magic, so it counts as another format and not as a corrupt stream.
    if (size < 4)
        return false;
    std::vector<Byte> bytes(static_cast<std::size_t>(size));
    Stream->ReadBuffer(bytes.data(), size);
    if (std::memcmp(bytes.data(), Magic, 4) != 0)
        return false;
    TTemplateReader reader(std::move(bytes));
    reader.Take(4);
    const Byte version = reader.ReadByte();
    if (version != '0' && version != '1')
        Corrupt();
    TFont* font = Template->GetFont();
    const Integer colour = reader.ReadInt();
    const Integer points = reader.ReadInt();
    // Negative font sizes are accepted, so the bound is checked on both sides.
    if (points > MaxHintImageSize || points < -MaxHintImageSize)
        Corrupt();
    const Byte style = reader.ReadByte();
    const Integer nameLength = reader.ReadInt();
    if (nameLength < 0 || nameLength > MaxHintFontNameBytes || nameLength > reader.Left())
        Corrupt();
    const Byte* nameBytes = reader.Take(nameLength);
    String name;
    if (nameLength > 0) {
        const int n = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(nameBytes), nameLength, nullptr, 0);
        name.resize(static_cast<std::size_t>(n));
        MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(nameBytes), nameLength, name.data(), n);
    }
    // The font is first touched here, after its fields have been read and checked, so an error up
    // to this point leaves Template unchanged.
    font->SetColor(colour < 0 ? 0 : colour);
    font->SetSize(points);
    TFontStyles styles;
    if (style & 1)
        styles.Include(fsBold);
    if (style & 2)
        styles.Include(fsItalic);
    if (style & 4)
        styles.Include(fsUnderline);
    if (style & 8)
        styles.Include(fsStrikeOut);
    font->SetStyle(styles);
    // A stream with an empty name leaves the font's present name in place.
    if (!name.empty())
        font->SetName(name);
    ReadPictureRecord(reader, Template->GetImageDefault());
    // For version '0' reading stops after one picture, even with bytes left. In version '1' a
    // single further byte means that three whole records must follow, or EReadError is raised.
    if (version == '1' && !reader.AtEnd()) {
        ReadPictureRecord(reader, Template->GetImg_RightTop());
        ReadPictureRecord(reader, Template->GetImg_RightBottom());
        ReadPictureRecord(reader, Template->GetImg_LeftBottom());
    }
    return true;
}

// ---------------------------------------------------------------------------
namespace acAlphaHints {

void TsAlphaHints::SetTemplateName(const String& Value)
{
    FTemplateName = Value;
    // The name is kept even when no template has it; the index is then -1 and CurrentTemplate
    // answers the default.
    FTemplateIndex = -1;
    for (int i = 0; i < FTemplates->Count(); ++i)
        if (SameText(FTemplates->Items(i)->GetName(), Value)) {
            FTemplateIndex = i;
            break;
        }
}

TacHintTemplate* TsAlphaHints::CurrentTemplate() const
{
    // Checked at each call, because SetTemplateIndex takes any value and the collection may have
    // shrunk since. The result can be null while there is no default template.
    if (FTemplateIndex >= 0 && FTemplateIndex < FTemplates->Count())
        return FTemplates->Items(FTemplateIndex);
    return DefaultHintTemplate;
}

void TsAlphaHints::Changed()
{
    // Property values arriving while the component is being loaded are not reported as changes.
    if (OnChange && !ComponentState().Contains(csLoading))
        OnChange(this);
}

void TsAlphaHints::SaveToStream(TMemoryStream* AStream)
{
    TacHintTemplate* source = CurrentTemplate();
    // Leaves before the truncation, so without a template AStream keeps its contents.
    if (!source)
        return;
    AStream->SetSize(0);
    WriteHintTemplate(source, AStream);
}

TacHintTemplate* TsAlphaHints::LoadFromStream(TStream* AStream)
{
    // With no collection behind it, this template can be filled, or left half filled by an error,
    // without any effect on Templates or OnChange.
    TOwned<TacHintTemplate> detached(New<TacHintTemplate>(nullptr));
    if (!ReadHintTemplate(AStream, detached.get())) {
        ShowMessageBox(L"Unknown file format", mtError, TMsgDlgButtons{mbOK}, 0);
        return nullptr;
    }
    // Only a whole, good stream reaches the collection.
    TacHintTemplate* added = FTemplates->Add();
    try {
        added->Assign(detached.get());
    } catch (...) {
        // Takes the partly copied item out again before the error goes on.
        FTemplates->Delete(added->GetIndex());
        throw;
    }
    // The item belongs to the collection, so the caller must not free it. It is not made the
    // current template.
    return added;
}

void TsAlphaHints::SaveToFile(const String& FileName)
{
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    SaveToStream(stream.get());
    // The process id keeps two programs that save the same file from sharing a temporary. Standing
    // in the same folder, it can replace the target by a rename.
    const String temporary = FileName + L".tmp" + IntToStr(static_cast<Integer>(GetCurrentProcessId()));
    try {
        stream->SaveToFile(temporary);
    } catch (...) {
        DeleteFileW(temporary.c_str());
        throw;
    }
    if (!MoveFileExW(temporary.c_str(), FileName.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // Fetched before DeleteFileW, which may overwrite the thread's last error.
        const DWORD error = GetLastError();
        DeleteFileW(temporary.c_str());
        throw EFCreateError(L"Cannot create file \"" + FileName + L"\". " + SysErrorMessage(error));
    }
}

TacHintTemplate* TsAlphaHints::LoadFromFile(const String& FileName)
{
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    stream->LoadFromFile(FileName);
    TacHintTemplate* loaded = LoadFromStream(stream.get());
    if (loaded) {
        String name = ExtractFileName(FileName);
        const auto dot = name.find(L'.');
        // "Blue.v2.dat" gives the name "Blue"; a file name that starts with a dot gives an empty
        // one.
        if (dot != String::npos)
            name.erase(dot);
        loaded->SetName(name);
    }
    return loaded;
}

} // namespace acAlphaHints

// ---------------------------------------------------------------------------
void acAlphaHints_Initialize()
{
    // A repeated call keeps the existing template, so pointers to it stay valid.
    if (DefaultHintTemplate)
        return;
    TOwned<TacHintTemplate> created(New<TacHintTemplate>(nullptr));
    TOwned<TResourceStream> resource(New<TResourceStream>(HInstance(), L"ACHINT", RT_RCDATA));
    TOwned<TPNGGraphic> png(New<TPNGGraphic>());
    png->LoadFromStream(resource.get());
    TacHintImage* image = created->GetImageDefault();
    image->SetImage(png.get());
    // Must come after SetImage, which derives border widths and client margins from the picture
    // and would overwrite these. The order is left, top, right, bottom: left 11, top 10, right 14,
    // bottom 15.
    image->GetBordersWidths()->SetValues(11, 10, 14, 15);
    image->GetShadowSizes()->SetValues(6, 5, 7, 8);
    image->GetClientMargins()->SetValues(11, 8, 16, 15);
    // Handed over as the last step: if loading the resource throws, the global stays null and the
    // half-built template is freed.
    DefaultHintTemplate = created.release();
}

void acAlphaHints_Finalize()
{
    // Takes ownership first, so the global is already null when the template is destroyed at the
    // end of the scope.
    TOwned<TacHintTemplate> freed(DefaultHintTemplate);
    DefaultHintTemplate = nullptr;
}
