// TPicture and the registry of picture file and clipboard formats.
#include "Graphics.h"
#include "TypInfo.h"
#include <algorithm>
#include <cstring>

namespace {

// Keeps the registries that map file extensions and clipboard formats to graphic classes, and
// implements the picture that holds one graphic of such a class. The load methods choose a class
// by extension, leading bytes, clipboard format or stored class name, then fill a fresh graphic
// before TakeGraphic installs it. A load that throws therefore leaves the old graphic in place.
// The filter functions build dialog texts from the same file registry. Graphics_Initialize
// registers the bitmap and icon classes and opens the display context; Graphics_Finalize undoes
// this.
struct TFileFormat {
    String Extension; // lower case, without the dot
    String Description;
    TGraphicClass GraphicClass;
};

struct TClipboardFormat {
    Word Format;
    TGraphicClass GraphicClass;
};

// The registries the class library keeps; later entries win.
std::vector<TFileFormat>& FileFormats()
{
    static std::vector<TFileFormat> formats;
    return formats;
}

std::vector<TClipboardFormat>& ClipboardFormats()
{
    static std::vector<TClipboardFormat> formats;
    return formats;
}

// Registration and lookup both pass through here, so ".BMP" and "bmp" meet as "bmp". One leading
// dot is dropped; a lone dot becomes empty.
String NormalExtension(const String& extension)
{
    return LowerCase(!extension.empty() && extension[0] == L'.' ? extension.substr(1) : extension);
}

// The extension whose files start like Header, or empty.
String ExtensionBySignature(const Byte* header, size_t size)
{
    auto startsWith = [&](std::initializer_list<Byte> sig, size_t at = 0) {
        // The length test comes first, so a short or empty header fails without being read past
        // its end.
        return size >= at + sig.size() && std::equal(sig.begin(), sig.end(), header + at);
    };
    if (startsWith({'B', 'M'}))
        return L"bmp";
    if (startsWith({0, 0, 1, 0}))
        return L"ico";
    if (startsWith({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}))
        return L"png";
    if (startsWith({0xFF, 0xD8, 0xFF}))
        return L"jpg";
    if (startsWith({'G', 'I', 'F', '8'}))
        return L"gif";
    if (startsWith({'I', 'I', 0x2A, 0}) || startsWith({'M', 'M', 0, 0x2A}))
        return L"tif";
    if (startsWith({0xD7, 0xCD, 0xC6, 0x9A}) || startsWith({1, 0, 9, 0, 0, 3}))
        return L"wmf";
    // The second mark ends at byte 44, so a shorter header cannot match; the 48 bytes
    // LoadFromStream asks for are enough.
    if (startsWith({1, 0, 0, 0}) && startsWith({' ', 'E', 'M', 'F'}, 40))
        return L"emf";
    return {};
}

bool InheritsFromClass(TGraphicClass cls, TGraphicClass base)
{
    if (!base || cls == base)
        return true;
    // InheritsFrom works on an object, so a temporary graphic is created for the question and
    // freed on return.
    TOwned<TGraphic> probe(cls->Create());
    return probe->InheritsFrom(base->ClassName);
}

// The registered extensions a filter lists: each once, with the description
// of the class that wins it.
std::vector<const TFileFormat*> FilterFormats(TGraphicClass base)
{
    std::vector<const TFileFormat*> result;
    for (const auto& format : FileFormats()) {
        const TFileFormat* winner = nullptr;
        // There is no break: the last match is kept, as in FileFormatClass. The winner is never
        // null because format matches itself.
        for (const auto& other : FileFormats())
            if (other.Extension == format.Extension)
                winner = &other;
        bool listed = std::any_of(result.begin(), result.end(),
                                  [&](const TFileFormat* f) { return f->Extension == format.Extension; });
        // With bmp registered for class A and then for B, the first bmp entry adds B's record and
        // the second finds bmp listed. The pointers reach into the registry and hold only until it
        // next changes.
        if (!listed && InheritsFromClass(winner->GraphicClass, base))
            result.push_back(winner);
    }
    return result;
}

} // namespace

// ---------------------------------------------------------------------------
void TPicture::RegisterFileFormat(const String& AExtension, const String& ADescription,
                                  TGraphicClass AGraphicClass)
{
    // An extension that normalizes to nothing is refused, so a file name without an extension
    // cannot match an entry.
    if (!AGraphicClass || NormalExtension(AExtension).empty())
        throw EInvalidGraphic(L"Invalid picture file format registration");
    FileFormats().push_back({NormalExtension(AExtension), ADescription, AGraphicClass});
}

void TPicture::RegisterClipboardFormat(Word AFormat, TGraphicClass AGraphicClass)
{
    if (!AGraphicClass)
        throw EInvalidGraphic(L"Invalid picture clipboard format registration");
    ClipboardFormats().push_back({AFormat, AGraphicClass});
}

void TPicture::UnregisterGraphicClass(TGraphicClass AClass)
{
    // Both registries drop the class's entries. The remaining ones keep their order, so an older
    // registration for the same extension wins again.
    auto& files = FileFormats();
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const TFileFormat& f) { return f.GraphicClass == AClass; }),
                files.end());
    auto& clips = ClipboardFormats();
    clips.erase(std::remove_if(clips.begin(), clips.end(),
                               [&](const TClipboardFormat& f) { return f.GraphicClass == AClass; }),
                clips.end());
}

TGraphicClass TPicture::FileFormatClass(const String& AExtension)
{
    String ext = NormalExtension(AExtension);
    const auto& formats = FileFormats();
    for (auto it = formats.rbegin(); it != formats.rend(); ++it)
        if (it->Extension == ext)
            return it->GraphicClass;
    return nullptr;
}

bool TPicture::SupportsClipboardFormat(Word AFormat)
{
    const auto& formats = ClipboardFormats();
    return std::any_of(formats.begin(), formats.end(), [&](const TClipboardFormat& f) { return f.Format == AFormat; });
}

// Gives pairs of description and mask, led by one entry for all masks. For bmp and ico as
// registered below: "All (*.bmp;*.ico)|*.bmp;*.ico|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico".
String GraphicFilter(TGraphicClass GraphicClass)
{
    String all, each;
    for (const TFileFormat* format : FilterFormats(GraphicClass)) {
        String mask = L"*." + format->Extension;
        all += (all.empty() ? L"" : L";") + mask;
        each += L"|" + format->Description + L" (" + mask + L")|" + mask;
    }
    if (all.empty())
        return {};
    return L"All (" + all + L")|" + all + each;
}

// Takes the first registered extension of exactly this class; descendants do not count.
String GraphicExtension(TGraphicClass GraphicClass)
{
    for (const auto& format : FileFormats())
        if (format.GraphicClass == GraphicClass)
            return format.Extension;
    return {};
}

String GraphicFileMask(TGraphicClass GraphicClass)
{
    String mask;
    for (const TFileFormat* format : FilterFormats(GraphicClass))
        mask += (mask.empty() ? L"*." : L";*.") + format->Extension;
    return mask;
}

// ---------------------------------------------------------------------------
TPicture::TPicture() = default;

TPicture::~TPicture() = default;

void TPicture::Changed(TObject*)
{
    FireEvent(OnChange, this);
}

TProgressEvent TPicture::ForwardProgress()
{
    // OnProgress is looked up at each call, so a handler set or cleared later takes effect. The
    // function keeps a bare pointer to the picture and must not be called after the picture is
    // gone.
    return [this](TObject* sender, TProgressStage stage, Byte percent, bool redraw, const TRect& r,
                  const String& msg) {
        if (OnProgress)
            OnProgress(sender, stage, percent, redraw, r, msg);
    };
}

// Takes ownership of graphic, or empties the picture for null, and raises OnChange once. The
// setter, the getters and the loaders all replace the graphic through it.
void TPicture::TakeGraphic(TGraphic* graphic)
{
    TOwned<TGraphic> taken(graphic);
    if (taken) {
        // Hooked only now, so changes a graphic reports while it is being loaded do not reach the
        // picture's listeners.
        taken->OnChange = [this](TObject* sender) { Changed(sender); };
        taken->OnProgress = ForwardProgress();
    }
    // The new graphic is in place before Changed runs, so handlers already see it.
    graphic_ = std::move(taken);
    Changed(this);
}

// Stores a copy, so the caller keeps its own graphic.
void TPicture::SetGraphic(TGraphic* Value)
{
    if (Value == graphic_.get())
        return;
    if (!Value) {
        TakeGraphic(nullptr);
        return;
    }
    TGraphicClass cls = GraphicClassOf(Value);
    if (!cls)
        throw EInvalidGraphic(L"Unknown picture class " + Value->ClassName());
    // The copy is finished before the old graphic is given up; a failing Assign frees the copy and
    // changes nothing.
    TOwned<TGraphic> copy(cls->Create());
    copy->Assign(Value);
    TakeGraphic(copy.release());
}

// Reading has a side effect: an empty picture, or one holding another kind of graphic, gets a new
// bitmap, loses what it held and raises OnChange.
TBitmap* TPicture::GetBitmap()
{
    auto* bitmap = dynamic_cast<TBitmap*>(graphic_.get());
    if (!bitmap) {
        bitmap = New<TBitmap>();
        TakeGraphic(bitmap);
    }
    return bitmap;
}

TIcon* TPicture::GetIcon()
{
    auto* icon = dynamic_cast<TIcon*>(graphic_.get());
    if (!icon) {
        icon = New<TIcon>();
        TakeGraphic(icon);
    }
    return icon;
}

void TPicture::Assign(TPersistent* Source)
{
    if (!Source)
        SetGraphic(nullptr);
    else if (auto* picture = dynamic_cast<TPicture*>(Source))
        SetGraphic(picture->graphic_.get());
    else if (auto* graphic = dynamic_cast<TGraphic*>(Source))
        SetGraphic(graphic);
    else
        TPersistent::Assign(Source);
}

void TPicture::AssignTo(TPersistent* Dest)
{
    if (auto* graphic = dynamic_cast<TGraphic*>(Dest))
        graphic->Assign(graphic_.get());
    else
        TPersistent::AssignTo(Dest);
}

void TPicture::LoadFromFile(const String& FileName)
{
    String ext = NormalExtension(ExtractFileExt(FileName));
    TGraphicClass cls = FileFormatClass(ext);
    if (!cls)
        throw EInvalidGraphic(L"Unknown picture file extension (." + ext + L")");
    // The old picture stays when the new one cannot be read.
    TOwned<TGraphic> graphic(cls->Create());
    // TakeGraphic connects progress only after loading, so it is connected here first.
    graphic->OnProgress = ForwardProgress();
    graphic->LoadFromFile(FileName);
    TakeGraphic(graphic.release());
}

void TPicture::SaveToFile(const String& FileName)
{
    if (graphic_)
        graphic_->SaveToFile(FileName);
}

void TPicture::LoadFromStream(TStream* Stream)
{
    // The leading bytes are only looked at: the position goes back to start, not to zero, so a
    // picture may begin in the middle of a stream. The stream must allow setting its position.
    Byte header[48] = {};
    Int64 start = Stream->GetPosition();
    int read = Stream->Read(header, sizeof(header));
    Stream->SetPosition(start);
    // A negative result would turn into a huge size, so it counts as nothing read.
    String ext = ExtensionBySignature(header, static_cast<size_t>(std::max(read, 0)));
    TGraphicClass cls = ext.empty() ? nullptr : FileFormatClass(ext);
    if (!cls && ext == L"jpg")
        cls = FileFormatClass(L"jpeg");
    if (!cls)
        throw EInvalidGraphic(L"Unsupported picture format");
    TOwned<TGraphic> graphic(cls->Create());
    graphic->LoadFromStream(Stream);
    TakeGraphic(graphic.release());
}

void TPicture::SaveToStream(TStream* Stream)
{
    if (graphic_)
        graphic_->SaveToStream(Stream);
}

void TPicture::LoadFromClipboardFormat(Word AFormat, HANDLE AData, HPALETTE APalette)
{
    const auto& formats = ClipboardFormats();
    auto it = std::find_if(formats.rbegin(), formats.rend(),
                           [&](const TClipboardFormat& f) { return f.Format == AFormat; });
    if (it == formats.rend())
        throw EInvalidGraphic(L"Unsupported clipboard format");
    TOwned<TGraphic> graphic(it->GraphicClass->Create());
    graphic->LoadFromClipboardFormat(AFormat, AData, APalette);
    TakeGraphic(graphic.release());
}

void TPicture::SaveToClipboardFormat(Word& AFormat, HANDLE& AData, HPALETTE& APalette)
{
    // Cleared first, so an empty picture returns no format and null handles.
    AFormat = 0;
    AData = nullptr;
    APalette = nullptr;
    if (graphic_)
        graphic_->SaveToClipboardFormat(AFormat, AData, APalette);
}

void TPicture::WriteData(TStream* Stream)
{
    // The class name as a short string: a length byte and ANSI characters.
    String name = graphic_ ? graphic_->ClassName() : String();
    std::string narrow(name.begin(), name.end());
    // The length must fit one byte, so a longer name is cut to 255 characters. An empty picture
    // writes a single zero byte, which ReadData takes as no graphic.
    Byte length = static_cast<Byte>(std::min<size_t>(narrow.size(), 255));
    Stream->WriteBuffer(&length, 1);
    Stream->WriteBuffer(narrow.data(), length);
    if (graphic_)
        graphic_->WriteData(Stream);
}

void TPicture::ReadData(TStream* Stream)
{
    Byte length = 0;
    Stream->ReadBuffer(&length, 1);
    std::string narrow(length, '\0');
    Stream->ReadBuffer(narrow.data(), length);
    if (narrow.empty()) {
        SetGraphic(nullptr);
        return;
    }
    String name(narrow.begin(), narrow.end());
    // The class is found by name, not through the extension registry, and checked before any
    // graphic data is read.
    TGraphicClass cls = graphics_detail::FindGraphicClass(name);
    if (!cls)
        throw EInvalidGraphic(L"Unknown picture class " + name);
    TOwned<TGraphic> graphic(cls->Create());
    graphic->ReadData(Stream);
    TakeGraphic(graphic.release());
}

// ---------------------------------------------------------------------------
namespace {

// Owns the device context that DisplayDC lends out between Graphics_Initialize and
// Graphics_Finalize.
TCreatedDCHandle displayDC;

} // namespace

HDC DisplayDC() { return displayDC.Get(); }

void Graphics_Initialize()
{
    displayDC.Reset(CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr));
    TPicture::RegisterFileFormat(L"bmp", L"Bitmaps", GraphicClass<TBitmap>());
    TPicture::RegisterFileFormat(L"ico", L"Icons", GraphicClass<TIcon>());
    TPicture::RegisterClipboardFormat(CF_BITMAP, GraphicClass<TBitmap>());
    TPicture::RegisterClipboardFormat(CF_DIB, GraphicClass<TBitmap>());
    RegisterPublishedProperties<TFont>({
        IntegerProperty(L"Color", &TFont::GetColor, &TFont::SetColor),
        IntegerProperty(L"Height", &TFont::GetHeight, &TFont::SetHeight),
        IntegerProperty(L"Size", &TFont::GetSize, &TFont::SetSize),
        SetProperty(L"Style", &TFont::GetStyle, &TFont::SetStyle,
                    {L"fsBold", L"fsItalic", L"fsUnderline", L"fsStrikeOut"}),
    });
}

void Graphics_Finalize()
{
    UnregisterPublishedProperties<TFont>();
    // Removes the class's clipboard formats along with its extension.
    TPicture::UnregisterGraphicClass(GraphicClass<TBitmap>());
    TPicture::UnregisterGraphicClass(GraphicClass<TIcon>());
    displayDC.Reset();
}
