// The fill's stored forms: an INI section with the pictures as hexadecimal
// text, the component stream of a TSaver holding the fill, and that stream
// on the clipboard under "GDI+ Fill".
#include "Clipbrd.h"
#include "GdiHandles.h"
#include "GDIPFill.h"
#include "ScopeExit.h"
#include <cstring>
#include <span>

using namespace GDIPFill;

namespace {

// Stays 0 until GDIPFill_Initialize registers the format. LoadFromClipBoard takes 0 to mean there
// is nothing to paste.
Word clipboardFormat = 0;

// Each name table is indexed by the enum's numeric value: WriteProp turns a value into its name,
// and ReadValue turns a name's position back into the value. The order must therefore follow the
// enum exactly. The names end up in saved streams, so changing a spelling makes ReadValue reject
// streams that hold the old one.
const wchar_t* const GradientTypeNames[] = {L"gtSolid",           L"gtRadial",           L"gtVertical",
                                            L"gtHorizontal",      L"gtForwardDiagonal",  L"gtBackwardDiagonal",
                                            L"gtAngle",           L"gtHatch",            L"gtPath",
                                            L"gtTexture",         L"gtNone"};
// GDI+ numbers its hatch styles from 0 with HatchStyleHorizontal first, so HatchStyleCross, for
// instance, belongs at index 4.
const wchar_t* const HatchStyleNames[] = {
    L"HatchStyleHorizontal", L"HatchStyleVertical", L"HatchStyleForwardDiagonal", L"HatchStyleBackwardDiagonal",
    L"HatchStyleCross", L"HatchStyleDiagonalCross", L"HatchStyle05Percent", L"HatchStyle10Percent",
    L"HatchStyle20Percent", L"HatchStyle25Percent", L"HatchStyle30Percent", L"HatchStyle40Percent",
    L"HatchStyle50Percent", L"HatchStyle60Percent", L"HatchStyle70Percent", L"HatchStyle75Percent",
    L"HatchStyle80Percent", L"HatchStyle90Percent", L"HatchStyleLightDownwardDiagonal",
    L"HatchStyleLightUpwardDiagonal", L"HatchStyleDarkDownwardDiagonal", L"HatchStyleDarkUpwardDiagonal",
    L"HatchStyleWideDownwardDiagonal", L"HatchStyleWideUpwardDiagonal", L"HatchStyleLightVertical",
    L"HatchStyleLightHorizontal", L"HatchStyleNarrowVertical", L"HatchStyleNarrowHorizontal",
    L"HatchStyleDarkVertical", L"HatchStyleDarkHorizontal", L"HatchStyleDashedDownwardDiagonal",
    L"HatchStyleDashedUpwardDiagonal", L"HatchStyleDashedHorizontal", L"HatchStyleDashedVertical",
    L"HatchStyleSmallConfetti", L"HatchStyleLargeConfetti", L"HatchStyleZigZag", L"HatchStyleWave",
    L"HatchStyleDiagonalBrick", L"HatchStyleHorizontalBrick", L"HatchStyleWeave", L"HatchStylePlaid",
    L"HatchStyleDivot", L"HatchStyleDottedGrid", L"HatchStyleDottedDiamond", L"HatchStyleShingle",
    L"HatchStyleTrellis", L"HatchStyleSphere", L"HatchStyleSmallGrid", L"HatchStyleSmallCheckerBoard",
    L"HatchStyleLargeCheckerBoard", L"HatchStyleOutlinedDiamond", L"HatchStyleSolidDiamond", L"HatchStyleTotal"};
const wchar_t* const PicturePositionNames[] = {
    L"ppTopLeft", L"ppTopCenter", L"ppTopRight", L"ppBottomLeft", L"ppBottomCenter", L"ppBottomRight",
    L"ppTiled", L"ppStretched", L"ppCenterLeft", L"ppCenterCenter", L"ppCenterRight", L"ppCustom"};
const wchar_t* const RoundingTypeNames[] = {L"rtNone", L"rtTop", L"rtBottom", L"rtBoth", L"rtLeft", L"rtRight"};
const wchar_t* const PictureSizeNames[] = {L"psOriginal", L"psCustom"};
const wchar_t* const PictureModeNames[] = {L"pmInsideFill", L"pmOutsideFill"};
const wchar_t* const AspectModeNames[] = {L"pmStretch", L"pmNormal"};
const wchar_t* const ShadowTypeNames[] = {L"stRightBottom", L"stBottom", L"stSurround"};
const wchar_t* const GlowModeNames[] = {L"gmNone", L"gmGradient", L"gmRadial", L"gmRadialGradient"};
// These assertions compare lengths only. A value added to one of these enums before its last one
// stops the build until its name is added here, but two swapped names still compile. The shorter
// tables have to be kept in step by hand.
static_assert(std::size(GradientTypeNames) == gtNone + 1);
static_assert(std::size(HatchStyleNames) == HatchStyleTotal + 1);
static_assert(std::size(PicturePositionNames) == ppCustom + 1);

using Names = std::span<const wchar_t* const>;

} // namespace

// The fill's fields by their stored names, for the stream and the INI form.
struct TGDIPFillStore {
    // The kind decides how WriteProp and ReadValue encode a value in the stream, and which range
    // check Load applies to a number from the INI section.
    enum TKind { kColor, kEnum, kInteger, kByte, kBoolean };
    struct TProp {
        const wchar_t* Name;
        TKind Kind;
        // Written even when equal to the constructor's value.
        bool Always;
        // Filled only for kEnum. Its size is also the upper limit for enum numbers in Load.
        Names ValueNames;
        // Every kind travels as Int64, so one table can serve colours, enums, integers, bytes and
        // booleans alike.
        std::function<Int64(const TGDIPFill&)> Get;
        std::function<void(TGDIPFill&, Int64)> Set;
    };

    // V is deduced from both the field and its setter, so pairing a field with a setter of another
    // type does not compile.
    template <class V>
    static TProp Field(const wchar_t* Name, TKind Kind, bool Always, V TGDIPFill::*F, void (TGDIPFill::*Setter)(V),
                       Names ValueNames = {})
    {
        // Get reads the private field directly, while Set goes through the public setter, so a
        // loaded value is compared and notified like any other change. The cast to V does not
        // check the range: 300 cast to a Byte would become 44. Callers have to check the value
        // before they call Set.
        return {Name, Kind, Always, ValueNames, [F](const TGDIPFill& f) { return static_cast<Int64>(f.*F); },
                [Setter](TGDIPFill& f, Int64 v) { (f.*Setter)(static_cast<V>(v)); }};
    }

    // The published values in declaration order, pictures left out.
    static const std::vector<TProp>& Props()
    {
        using F = TGDIPFill;
        // Built on the first call and shared from then on. The order matters, because Write walks
        // the list from front to back and uses two of the entries as the places to put the
        // pictures. A kEnum entry needs its name table, or ReadValue would find no name to match.
        static const std::vector<TProp> props = {
            Field(L"Color", kColor, false, &F::FColor, &F::SetColor),
            Field(L"ColorTo", kColor, false, &F::FColorTo, &F::SetColorTo),
            Field(L"ColorMirror", kColor, true, &F::FColorMirror, &F::SetColorMirror),
            Field(L"ColorMirrorTo", kColor, true, &F::FColorMirrorTo, &F::SetColorMirrorTo),
            Field(L"GradientType", kEnum, true, &F::FGradientType, &F::SetGradientType, GradientTypeNames),
            Field(L"GradientMirrorType", kEnum, true, &F::FGradientMirrorType, &F::SetGradientMirrorType,
                  GradientTypeNames),
            Field(L"HatchStyle", kEnum, false, &F::FHatchStyle, &F::SetHatchStyle, HatchStyleNames),
            Field(L"HatchStyleMirror", kEnum, false, &F::FHatchStyleMirror, &F::SetHatchStyleMirror, HatchStyleNames),
            Field(L"BackGroundPictureAspectRatio", kBoolean, false, &F::FBackGroundPictureAspectRatio,
                  &F::SetBackGroundPictureAspectRatio),
            Field(L"BackGroundPictureMode", kEnum, false, &F::FBackGroundPictureMode, &F::SetBackGroundPictureMode,
                  PictureModeNames),
            // "BackGroundPicture" goes here.
            Field(L"BackGroundPicturePosition", kEnum, false, &F::FBackGroundPicturePosition,
                  &F::SetBackGroundPicturePosition, PicturePositionNames),
            Field(L"BackGroundPictureLeft", kInteger, false, &F::FBackGroundPictureLeft, &F::SetBackGroundPictureLeft),
            Field(L"BackGroundPictureTop", kInteger, false, &F::FBackGroundPictureTop, &F::SetBackGroundPictureTop),
            Field(L"BackGroundPictureAspectMode", kEnum, false, &F::FBackGroundPictureAspectMode,
                  &F::SetBackGroundPictureAspectMode, AspectModeNames),
            // "Picture" goes here.
            Field(L"PicturePosition", kEnum, false, &F::FPicturePosition, &F::SetPicturePosition,
                  PicturePositionNames),
            Field(L"PictureLeft", kInteger, false, &F::FPictureLeft, &F::SetPictureLeft),
            Field(L"PictureTop", kInteger, false, &F::FPictureTop, &F::SetPictureTop),
            Field(L"PictureSize", kEnum, false, &F::FPictureSize, &F::SetPictureSize, PictureSizeNames),
            Field(L"PictureWidth", kInteger, false, &F::FPictureWidth, &F::SetPictureWidth),
            Field(L"PictureHeight", kInteger, false, &F::FPictureHeight, &F::SetPictureHeight),
            Field(L"PictureAspectRatio", kBoolean, false, &F::FPictureAspectRatio, &F::SetPictureAspectRatio),
            Field(L"PictureAspectMode", kEnum, false, &F::FPictureAspectMode, &F::SetPictureAspectMode,
                  AspectModeNames),
            Field(L"Opacity", kByte, false, &F::FOpacity, &F::SetOpacity),
            Field(L"OpacityTo", kByte, false, &F::FOpacityTo, &F::SetOpacityTo),
            Field(L"OpacityMirror", kByte, false, &F::FOpacityMirror, &F::SetOpacityMirror),
            Field(L"OpacityMirrorTo", kByte, false, &F::FOpacityMirrorTo, &F::SetOpacityMirrorTo),
            Field(L"BorderColor", kColor, true, &F::FBorderColor, &F::SetBorderColor),
            Field(L"BorderOpacity", kByte, false, &F::FBorderOpacity, &F::SetBorderOpacity),
            Field(L"BorderWidth", kInteger, false, &F::FBorderWidth, &F::SetBorderWidth),
            Field(L"Rounding", kInteger, true, &F::FRounding, &F::SetRounding),
            Field(L"RoundingType", kEnum, false, &F::FRoundingType, &F::SetRoundingType, RoundingTypeNames),
            Field(L"ShadowColor", kColor, false, &F::FShadowColor, &F::SetShadowColor),
            Field(L"ShadowOffset", kInteger, true, &F::FShadowOffset, &F::SetShadowOffset),
            Field(L"ShadowType", kEnum, false, &F::FShadowType, &F::SetShadowType, ShadowTypeNames),
            Field(L"Angle", kInteger, false, &F::FAngle, &F::SetAngle),
            Field(L"Glow", kEnum, true, &F::FGlow, &F::SetGlow, GlowModeNames),
            Field(L"GlowGradientColor", kColor, false, &F::FGlowGradientColor, &F::SetGlowGradientColor),
            Field(L"GlowRadialColor", kColor, false, &F::FGlowRadialColor, &F::SetGlowRadialColor),
        };
        return props;
    }
    // The match ignores case. An unknown name gives nullptr, which Read reports as an error. Save
    // and Load use the result without a test, so each name in IniKeys must also stand in Props.
    static const TProp* Find(const String& Name)
    {
        for (const TProp& p : Props())
            if (SameText(Name, p.Name))
                return &p;
        return nullptr;
    }

    // --- INI section ----------------------------------------------------------------

    // Keys 1 to 32 in the order they are written; the same names as above.
    static constexpr const wchar_t* IniKeys[] = {
        L"Color", L"ColorTo", L"ColorMirror", L"ColorMirrorTo", L"GradientType", L"GradientMirrorType",
        L"HatchStyle", L"HatchStyleMirror", L"BackGroundPictureMode", L"BackGroundPicturePosition",
        L"BackGroundPictureLeft", L"BackGroundPictureTop", L"PicturePosition", L"PictureLeft", L"PictureTop",
        L"PictureWidth", L"PictureHeight", L"Opacity", L"OpacityTo", L"OpacityMirror", L"OpacityMirrorTo",
        L"BorderColor", L"BorderOpacity", L"BorderWidth", L"Rounding", L"RoundingType", L"ShadowOffset",
        L"ShadowColor", L"Angle", L"Glow", L"GlowGradientColor", L"GlowRadialColor"};

    // Writes every key, defaults included, and stores enums as numbers rather than names, so the
    // numeric order of the enums is part of the INI format. The PictureSize property is not among
    // the keys, because the key of that name holds the length of the picture's text.
    static void Save(TGDIPFill& Fill, TCustomIniFile* Ini, const String& Section)
    {
        for (const wchar_t* key : IniKeys)
            Ini->WriteInteger(Section, key, static_cast<Integer>(Find(key)->Get(Fill)));
        // An empty picture leaves the byte stream empty, which writes an empty text and a length
        // of 0. Load reads that length as "no picture stored".
        auto picture = [&](const wchar_t* Key, const wchar_t* SizeKey, TAdvGDIPPicture* Picture) {
            TOwned<TMemoryStream> bytes(New<TMemoryStream>());
            if (!Picture->GetEmpty())
                Picture->SaveToStream(bytes.get());
            const String text = StreamToHexText(bytes.get());
            Ini->WriteString(Section, Key, text);
            // The length counts characters, not bytes: a picture of 3 bytes gives 6 characters and
            // is stored with length 6.
            Ini->WriteInteger(Section, SizeKey, static_cast<Integer>(text.size()));
        };
        picture(L"Picture", L"PictureSize", Fill.FPicture.get());
        // The INI keys spell "Background" with a small g, unlike the stream's "BackGroundPicture".
        // Load uses the same spelling.
        picture(L"BackgroundPicture", L"BackgroundPictureSize", Fill.FBackGroundPicture.get());
    }

    // Takes the same keys as Save. Properties that have no key in IniKeys keep the value the fill
    // already has.
    static void Load(TGDIPFill& Fill, TCustomIniFile* Ini, const String& Section)
    {
        {
            // Straight into the fill: one notification at the end.
            Fill.BeginUpdate();
            const TScopeExit end([&] { Fill.EndUpdate(); });
            for (const wchar_t* key : IniKeys) {
                const TProp* p = Find(key);
                // The current value serves as the default, so a missing key sets the field to what
                // it already holds and changes nothing.
                const Int64 value = Ini->ReadInteger(Section, key, static_cast<Integer>(p->Get(Fill)));
                // A value the field cannot hold is treated like a missing key.
                bool fits = true;
                // Enum numbers must be an index into the name table: GradientType has 11 names, so
                // 0 to 10 pass and 11 is skipped. This check matters because Set casts blindly,
                // and WriteProp later uses the number as an index. Colours, integers and booleans
                // have no limit here.
                if (p->Kind == kEnum)
                    fits = value >= 0 && value < static_cast<Int64>(p->ValueNames.size());
                else if (p->Kind == kByte)
                    fits = value >= 0 && value <= 255;
                if (fits)
                    p->Set(Fill, value);
            }
        }
        // The length says only whether there is a picture; the text is read
        // whole, so a wrong length can neither over-read nor under-read.
        auto picture = [&](const wchar_t* Key, const wchar_t* SizeKey, TAdvGDIPPicture* Picture) {
            // A missing, zero or negative length leaves the fill's present picture in place.
            if (Ini->ReadInteger(Section, SizeKey, 0) <= 0)
                return;
            const String text = Ini->ReadString(Section, Key, String());
            TOwned<TMemoryStream> bytes(New<TMemoryStream>());
            HexTextToStream(text, bytes.get());
            // Writing left the position at the end of the stream; without this step the picture
            // would start reading where no bytes are left.
            bytes->SetPosition(0);
            Picture->LoadFromStream(bytes.get());
        };
        picture(L"Picture", L"PictureSize", Fill.FPicture.get());
        picture(L"BackgroundPicture", L"BackgroundPictureSize", Fill.FBackGroundPicture.get());
        // The setters above were silenced by the update count, and EndUpdate itself never
        // notifies, so the owner hears of the load only through this call. It runs even when no
        // value differed.
        Fill.Changed();
    }

    // --- component stream -----------------------------------------------------------

    static void WriteProp(TWriter& w, const TProp& p, Int64 value)
    {
        // The fill is stored as the SaveObject sub-object of a TSaver, so its properties carry a
        // dotted path, for example "SaveObject.Color". Read strips the same prefix.
        w.WritePropName(String(L"SaveObject.") + p.Name);
        switch (p.Kind) {
        case kColor: {
            String ident;
            // A colour that has a known name is written as that name and any other as a plain
            // number. ReadValue looks at the value's type to tell the two apart.
            if (ColorToIdent(static_cast<TColor>(value), ident))
                w.WriteIdent(ident);
            else
                w.WriteInteger(static_cast<Integer>(value));
            break;
        }
        case kEnum:
            // The value must be a valid index into the name table, as nothing is checked here.
            w.WriteIdent(p.ValueNames[static_cast<std::size_t>(value)]);
            break;
        case kBoolean:
            w.WriteBoolean(value != 0);
            break;
        case kInteger:
        case kByte:
            w.WriteInteger(value);
            break;
        }
    }

    // An empty picture writes no property at all, so reading such a stream leaves the target's
    // picture as it was. That is one reason why a paste reads into a new fill.
    static void WritePicture(TWriter& w, const wchar_t* Name, TAdvGDIPPicture* Picture)
    {
        if (Picture->GetEmpty())
            return;
        TOwned<TMemoryStream> bytes(New<TMemoryStream>());
        Picture->SaveToStream(bytes.get());
        w.WritePropName(String(L"SaveObject.") + Name + L".Data");
        w.WriteBinary(bytes->Memory(), bytes->GetSize());
    }

    // Produces the layout of a component stream: signature, class name, an empty component name,
    // the properties, then one end mark for the property list and one for the child list. Read
    // expects exactly this order.
    static void Write(TStream* Stream, TGDIPFill& Fill)
    {
        // A new fill supplies the defaults, so the initial values in the class are the only place
        // they are kept. Changing one of them also changes what a stream that omits the property
        // means.
        TOwned<TGDIPFill> defaults(New<TGDIPFill>());
        TWriter w(Stream);
        w.WriteSignature();
        w.WriteStr(L"TSaver");
        w.WriteStr(String());
        for (const TProp& p : Props()) {
            const Int64 value = p.Get(Fill);
            // An Opacity of 255 equals the default and is left out, while 128 is written. Rounding
            // is written even at its default of 0, because its entry is marked Always.
            if (p.Always || value != p.Get(*defaults))
                WriteProp(w, p, value);
            // The test stands outside the condition above, so the picture takes its place in the
            // declaration order even when the property before it was left out as a default.
            if (SameText(p.Name, L"BackGroundPictureMode"))
                WritePicture(w, L"BackGroundPicture", Fill.FBackGroundPicture.get());
            else if (SameText(p.Name, L"BackGroundPictureAspectMode"))
                WritePicture(w, L"Picture", Fill.FPicture.get());
        }
        w.WriteListEnd(); // the properties
        w.WriteListEnd(); // the (absent) children
    }

    // Decodes one value as WriteProp encoded it, and raises EReadError for a name or byte it
    // cannot accept. Nothing is stored here; Read passes the result to the setter.
    static Int64 ReadValue(TReader& r, const TProp& p)
    {
        switch (p.Kind) {
        case kColor:
            // Looks at the type of the next value without consuming it, since a colour may be
            // stored as a name or as a number.
            if (r.NextValue() == vaIdent) {
                const String ident = r.ReadIdent();
                TColor colour = 0;
                if (!IdentToColor(ident, colour))
                    throw EReadError(L"Invalid property value " + ident);
                return colour;
            }
            return r.ReadInteger();
        case kEnum: {
            const String ident = r.ReadIdent();
            // The index of the matching name is the enum value. The comparison is exact, while
            // property names are matched without regard to case.
            for (std::size_t i = 0; i < p.ValueNames.size(); ++i)
                if (ident == p.ValueNames[i])
                    return static_cast<Int64>(i);
            throw EReadError(L"Invalid property value " + ident);
        }
        case kBoolean:
            return r.ReadBoolean() ? 1 : 0;
        case kByte: {
            // Checked before the setter narrows it: 256 would otherwise turn into 0 unnoticed.
            const Integer v = r.ReadInteger();
            if (v < 0 || v > 255)
                throw EReadError(L"Invalid property value " + IntToStr(v));
            return v;
        }
        case kInteger:
            return r.ReadInteger();
        }
        // Every kind above returns or raises, so this line only satisfies the compiler that each
        // path yields a value.
        return 0;
    }

    // Sets each property as soon as it is read, so an error halfway leaves the earlier values in
    // Fill. Callers that need all or nothing pass a new fill, as LoadFromClipBoard does. If a
    // property occurs twice, the later one wins.
    static void Read(TStream* Stream, TGDIPFill& Fill)
    {
        TReader r(Stream);
        r.ReadSignature();
        const String className = r.ReadStr();
        if (className != L"TSaver")
            throw EReadError(L"Invalid stream format: " + className + L" where TSaver belongs");
        r.ReadStr(); // the component name
        const String prefix = L"SaveObject.";
        while (!r.EndOfList()) {
            const String name = r.ReadPropName();
            try {
                // A name shorter than the prefix is no special case: substr returns what there is
                // and the comparison fails. Past this test the name is at least as long as the
                // prefix, so the next substr stays within it.
                if (!SameText(name.substr(0, prefix.size()), prefix))
                    throw EReadError(L"Property does not exist");
                const String rest = name.substr(prefix.size());
                TAdvGDIPPicture* picture = nullptr;
                if (SameText(rest, L"Picture.Data"))
                    picture = Fill.FPicture.get();
                else if (SameText(rest, L"BackGroundPicture.Data"))
                    picture = Fill.FBackGroundPicture.get();
                if (picture) {
                    const std::vector<Byte> data = r.ReadBinary();
                    TOwned<TMemoryStream> bytes(New<TMemoryStream>());
                    // An empty vector may have no data pointer, so the write is skipped and the
                    // picture gets an empty stream.
                    if (!data.empty())
                        bytes->WriteBuffer(data.data(), static_cast<Int64>(data.size()));
                    bytes->SetPosition(0);
                    picture->LoadFromStream(bytes.get());
                    continue;
                }
                const TProp* p = Find(rest);
                if (!p)
                    throw EReadError(L"Property does not exist");
                // ReadValue runs before the setter, so a value that is rejected leaves its
                // property unchanged.
                p->Set(Fill, ReadValue(r, *p));
            } catch (const EReadError& e) {
                // Adds the path to the message, for example "Error reading TSaver.SaveObject.Foo:
                // Property does not exist". Only EReadError is rewrapped; other exceptions, such
                // as one raised while a picture loads, pass through as they are.
                throw EReadError(L"Error reading TSaver." + name + L": " + e.Message());
            }
        }
        // Consumes the end mark of the properties. The list that follows holds the children and
        // must be empty, because a TSaver is written without any.
        r.ReadListEnd();
        if (!r.EndOfList())
            throw EReadError(L"Invalid stream format: TSaver has children");
        r.ReadListEnd();
    }
};

// --- unit start-up ----------------------------------------------------------------------

void GDIPFill_Initialize()
{
    // Registration returns 0 on failure, in which case a later call tries again. Once there is a
    // number, further calls do nothing.
    if (clipboardFormat == 0)
        clipboardFormat = static_cast<Word>(RegisterClipboardFormatW(L"GDI+ Fill"));
}

// There is nothing to undo, since Windows has no call that unregisters a clipboard format.
void GDIPFill_Finalize() {}

Word GDIPFillClipboardFormat() { return clipboardFormat; }

// --- hexadecimal text -------------------------------------------------------------------

String StreamToHexText(TStream* Stream)
{
    static constexpr wchar_t digits[] = L"0123456789ABCDEF";
    String text;
    const Int64 size = Stream->GetSize();
    text.reserve(static_cast<std::size_t>(size) * 2);
    Stream->SetPosition(0);
    Byte b = 0;
    for (Int64 i = 0; i < size; ++i) {
        Stream->ReadBuffer(&b, 1);
        // The high half of the byte comes first: 0x4F gives "4" and then "F". HexTextToStream
        // relies on this order.
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// Replaces the content of Stream and leaves the position at the end of what was written, so
// callers rewind before reading.
void HexTextToStream(const String& Text, TMemoryStream* Stream)
{
    Stream->Clear();
    // Lower-case digits are folded to upper case, so text edited by hand reads the same as what
    // StreamToHexText writes.
    auto digit = [](wchar_t c) -> int {
        if (c >= L'0' && c <= L'9')
            return c - L'0';
        if (c >= L'a' && c <= L'f')
            c = static_cast<wchar_t>(c - L'a' + L'A');
        if (c >= L'A' && c <= L'F')
            return c - L'A' + 10;
        throw EConvertError(L"No Hex-Number");
    };
    // All digits are converted before anything is written, so a bad character leaves the stream
    // cleared and not half filled.
    std::vector<Byte> bytes;
    bytes.reserve(Text.size() / 2);
    // Takes two characters at a time: "4F" gives 16 * 4 + 15 = 79. With "4F2" the loop ends after
    // the first pair, and the last character is not even checked.
    for (std::size_t i = 0; i + 1 < Text.size(); i += 2)
        bytes.push_back(static_cast<Byte>(16 * digit(Text[i]) + digit(Text[i + 1])));
    if (!bytes.empty())
        Stream->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
}

// --- the fill's operations --------------------------------------------------------------

void TGDIPFill::SaveToFile(const String& FileName, const String& Section)
{
    // The INI object lives only for this call. The overload that takes a TCustomIniFile does the
    // work and leaves ownership with its caller.
    TOwned<TIniFile> ini(New<TIniFile>(FileName));
    SaveToFile(ini.get(), Section);
}

void TGDIPFill::LoadFromFile(const String& FileName, const String& Section)
{
    TOwned<TIniFile> ini(New<TIniFile>(FileName));
    LoadFromFile(ini.get(), Section);
}

void TGDIPFill::SaveToFile(TCustomIniFile* ini, const String& Section) { TGDIPFillStore::Save(*this, ini, Section); }

void TGDIPFill::LoadFromFile(TCustomIniFile* ini, const String& Section) { TGDIPFillStore::Load(*this, ini, Section); }

void SaveFillToStream(TStream* Stream, TGDIPFill* Fill)
{
    // Checked before the stream is touched, so a nil fill writes nothing.
    if (!Fill)
        throw EAssertionFailed(L"No fill to write (GDIPFill)");
    TGDIPFillStore::Write(Stream, *Fill);
}

void LoadFillFromStream(TStream* Stream, TGDIPFill* Fill)
{
    if (!Fill)
        throw EAssertionFailed(L"No fill to read into (GDIPFill)");
    TGDIPFillStore::Read(Stream, *Fill);
}

// The clipboard gets the same bytes that SaveFillToStream writes anywhere else, so
// LoadFromClipBoard can read them with LoadFillFromStream.
void TGDIPFill::SaveToClipBoard()
{
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    SaveFillToStream(stream.get(), this);
    Clipboard()->SetBuffer(clipboardFormat, stream->Memory(), static_cast<int>(stream->GetSize()));
}

// Works in three steps: copy the block out while the clipboard is open, read the copy into a new
// fill, and then assign that fill to this one. Without data in the format it returns and changes
// nothing.
void TGDIPFill::LoadFromClipBoard()
{
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    {
        TClipboard* clipboard = Clipboard();
        clipboard->Open();
        // Closes the clipboard on each way out, including the early return. The lock below is
        // declared later and so is released first, before the clipboard is closed.
        const TScopeExit close([clipboard] { clipboard->Close(); });
        HANDLE data = clipboardFormat ? clipboard->GetAsHandle(clipboardFormat) : nullptr;
        if (!data)
            return;
        // The handle belongs to the clipboard, so its bytes are copied while it is open and the
        // handle is not freed here. A global memory block can be larger than the data put into it;
        // extra bytes at the end do not matter, because Read stops after the second end mark.
        const TGlobalLock lock(data);
        if (lock.Data() && lock.Size() > 0)
            stream->WriteBuffer(lock.Data(), static_cast<Int64>(lock.Size()));
    }
    stream->SetPosition(0);
    // Into a fresh fill first: a block that does not read changes nothing
    // here, and what the copy left out comes back as its default.
    TOwned<TGDIPFill> pasted(New<TGDIPFill>());
    LoadFillFromStream(stream.get(), pasted.get());
    // A paste is one change for the owner, however many values it brings.
    BeginUpdate();
    {
        // Lowers the count even if Assign raises; otherwise this fill would never notify again.
        const TScopeExit endUpdate([this] { EndUpdate(); });
        Assign(pasted.get());
    }
    // Has to come after the inner block, because a notification is held back while the update
    // count is raised. If the owner has an update of its own in progress, this one is held back
    // too.
    Changed();
}
