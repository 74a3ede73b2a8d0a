// The manager's component image: "TPF0", class and component name, then
// every published value in the order the class library streams them (the
// option objects' values under dotted names), then the two end marks.
// Reading runs under the loading state, so that Loaded announces the skin
// once at the end.
#include "sSkinManager.h"
#include "ScopeExit.h"
#include "acFiler.h"
#include "acSkinPack.h"

namespace {

using TWrite = std::function<void(TWriter&, TsSkinManager&)>;
using TRead = std::function<void(TReader&, TsSkinManager&)>;
// One row of the streaming table. Both functions receive the manager as an argument instead of
// capturing it, so a single table serves whichever manager is being written or read.
struct TStreamedProp {
    String Name;
    TWrite Write;
    TRead Read;
};

// The accessors are captured by copy because they outlive this call inside the row. The writer
// asks get for the value; the reader takes one Boolean off the stream and hands it to set.
template <class Get, class Set>
TStreamedProp Bool(const String& Name, Get get, Set set)
{
    return {Name, [get](TWriter& w, TsSkinManager& m) { w.WriteBoolean(get(m)); },
            [set](TReader& r, TsSkinManager& m) { set(m, r.ReadBoolean()); }};
}
// Works as Bool does, with an Integer on the stream. No range is checked here: a setter whose
// field is narrower does its own cast.
template <class Get, class Set>
TStreamedProp Int(const String& Name, Get get, Set set)
{
    return {Name, [get](TWriter& w, TsSkinManager& m) { w.WriteInteger(get(m)); },
            [set](TReader& r, TsSkinManager& m) { set(m, r.ReadInteger()); }};
}
// The string is read from the stream before set is called, so even a setter that ignores its
// argument leaves the reader at the next property.
template <class Get, class Set>
TStreamedProp Str(const String& Name, Get get, Set set)
{
    return {Name, [get](TWriter& w, TsSkinManager& m) { w.WriteString(get(m)); },
            [set](TReader& r, TsSkinManager& m) { set(m, r.ReadString()); }};
}
// An enumeration by its value names.
template <class Get, class Set>
TStreamedProp Enum(const String& Name, std::vector<String> names, Get get, Set set)
{
    // The value is used as an index into names, so the list must follow the enumeration's
    // numbering from 0 without gaps. With the ScaleMode names a value of 4 is written as "smAuto".
    // A value past the end makes at() throw instead of writing a wrong name.
    return {Name, [get, names](TWriter& w, TsSkinManager& m) { w.WriteIdent(names.at(get(m))); },
            [set, names](TReader& r, TsSkinManager& m) {
                // The reverse lookup: the position of the matching name becomes the value, so
                // "opMemory" in {"opSpeed", "opMemory"} gives 1.
                const String ident = r.ReadIdent();
                for (std::size_t i = 0; i < names.size(); ++i)
                    if (names[i] == ident)
                        return set(m, static_cast<int>(i));
                // Reached only when no name matched. The setter has not run, so the property keeps
                // its value while the exception ends the whole read.
                throw EReadError(L"Invalid property value " + ident);
            }};
}
// A set by its member names, as bits.
template <class Get, class Set>
TStreamedProp Bits(const String& Name, std::vector<String> names, Get get, Set set)
{
    // Position i in names stands for bit i, so the list order must match the bit order of the
    // set's ToInt and FromInt. For SkinningRules, srStdForms and srThirdParty together are 1 + 4 =
    // 5.
    return {Name,
            [get, names](TWriter& w, TsSkinManager& m) {
                // Only bits that have a name are written; a higher bit is left out without an
                // error. A value of 0 writes an empty set.
                std::vector<String> members;
                const unsigned long long bits = get(m);
                for (std::size_t i = 0; i < names.size(); ++i)
                    if (bits & (1ull << i))
                        members.push_back(names[i]);
                w.WriteSet(members);
            },
            [set, names](TReader& r, TsSkinManager& m) {
                // Starts from nothing, so the set read replaces the old one instead of adding to
                // it. A member repeated in the stream sets the same bit again, and one not in
                // names is passed over, whereas Enum raises for an unknown name.
                unsigned long long bits = 0;
                for (const String& member : r.ReadSet())
                    for (std::size_t i = 0; i < names.size(); ++i)
                        if (names[i] == member)
                            bits |= 1ull << i;
                set(m, bits);
            }};
}

// The index is the TacAnimType value that AddAnimation casts to and from, so a new mode needs its
// name at the matching position.
const std::vector<String> AnimTypeNames = {L"atFading", L"atAero", L"atDropDown"};

// Active, Time and (with WithMode) Mode of one animation object.
void AddAnimation(std::vector<TStreamedProp>& props, const String& prefix,
                  TacFormAnimation* (*of)(TsSkinManager&), bool WithMode)
{
    // The animation object is fetched through of on each access, not when the table is built,
    // because it belongs to the manager being streamed.
    props.push_back(Bool(prefix + L".Active", [of](TsSkinManager& m) { return of(m)->Active; },
                         [of](TsSkinManager& m, bool v) { of(m)->Active = v; }));
    // The stream carries an Integer but the field is a Word, hence the cast.
    props.push_back(Int(prefix + L".Time", [of](TsSkinManager& m) { return of(m)->Time; },
                        [of](TsSkinManager& m, Integer v) { of(m)->Time = static_cast<Word>(v); }));
    // Without this row the Mode name is unknown to the table, so an image that contains it for
    // such an animation is refused by ReadComponent.
    if (WithMode) {
        props.push_back(Enum(prefix + L".Mode", AnimTypeNames, [of](TsSkinManager& m) { return of(m)->Mode; },
                             [of](TsSkinManager& m, int v) { of(m)->Mode = static_cast<TacAnimType>(v); }));
    }
}

// The one list that both directions use: a property added here is written and read back without
// further changes. The order of the push_back calls is the order in the image, and therefore the
// order in which the setters run when that image is read.
const std::vector<TStreamedProp>& StreamedProps()
{
    // Built by the lambda on the first call and kept for the rest of the program, so references
    // and pointers to its rows stay valid.
    static const std::vector<TStreamedProp> props = [] {
        std::vector<TStreamedProp> p;
        p.push_back(Bits(L"SkinsFilter", {L"sfiInternal", L"sfiExternal"},
                         [](TsSkinManager& m) { return m.GetSkinsFilter().ToInt(); },
                         [](TsSkinManager& m, unsigned long long v) { m.SetSkinsFilter(TacSkinsFilter::FromInt(v)); }));
        p.push_back(Bool(L"Effects.AllowAnimation", [](TsSkinManager& m) { return m.Effects()->AllowAnimation; },
                         [](TsSkinManager& m, bool v) { m.Effects()->AllowAnimation = v; }));
        p.push_back(Bool(L"Effects.AllowAeroBluring", [](TsSkinManager& m) { return m.Effects()->AllowAeroBluring; },
                         [](TsSkinManager& m, bool v) { m.Effects()->AllowAeroBluring = v; }));
        p.push_back(Bool(L"Effects.AllowGlowing", [](TsSkinManager& m) { return m.Effects()->AllowGlowing; },
                         [](TsSkinManager& m, bool v) { m.Effects()->AllowGlowing = v; }));
        // This value and the next are reached by index through GetBoolProp and SetBoolProp; getter
        // and setter must use the same number, 0 here and 1 below.
        p.push_back(Bool(L"Effects.AllowOuterEffects", [](TsSkinManager& m) { return m.Effects()->GetBoolProp(0); },
                         [](TsSkinManager& m, bool v) { m.Effects()->SetBoolProp(0, v); }));
        p.push_back(Bool(L"Effects.DiscoloredGlyphs", [](TsSkinManager& m) { return m.Effects()->GetBoolProp(1); },
                         [](TsSkinManager& m, bool v) { m.Effects()->SetBoolProp(1, v); }));
        // The return type is spelled out because AddAnimation takes a plain function pointer
        // returning TacFormAnimation*. The lambda converts to it only if it captures nothing and
        // its return type is exactly that.
        AddAnimation(p, L"AnimEffects.BlendOnMoving", [](TsSkinManager& m) -> TacFormAnimation* { return m.AnimEffects()->BlendOnMoving.get(); }, false);
        // BlendValue is added by hand since AddAnimation covers only Active, Time and Mode. The
        // Integer read is cast down to a Byte.
        p.push_back(Int(L"AnimEffects.BlendOnMoving.BlendValue",
                        [](TsSkinManager& m) { return m.AnimEffects()->BlendOnMoving->BlendValue; },
                        [](TsSkinManager& m, Integer v) { m.AnimEffects()->BlendOnMoving->BlendValue = static_cast<Byte>(v); }));
        p.push_back(Bits(L"AnimEffects.Buttons.Events", {L"beMouseEnter", L"beMouseLeave", L"beMouseDown", L"beMouseUp"},
                         [](TsSkinManager& m) { return m.AnimEffects()->Buttons->Events.ToInt(); },
                         [](TsSkinManager& m, unsigned long long v) { m.AnimEffects()->Buttons->Events = TacBtnEvents::FromInt(v); }));
        AddAnimation(p, L"AnimEffects.DialogShow", [](TsSkinManager& m) -> TacFormAnimation* { return m.AnimEffects()->DialogShow.get(); }, true);
        AddAnimation(p, L"AnimEffects.FormShow", [](TsSkinManager& m) -> TacFormAnimation* { return m.AnimEffects()->FormShow.get(); }, true);
        AddAnimation(p, L"AnimEffects.FormHide", [](TsSkinManager& m) -> TacFormAnimation* { return m.AnimEffects()->FormHide.get(); }, true);
        AddAnimation(p, L"AnimEffects.DialogHide", [](TsSkinManager& m) -> TacFormAnimation* { return m.AnimEffects()->DialogHide.get(); }, true);
        AddAnimation(p, L"AnimEffects.Minimizing", [](TsSkinManager& m) -> TacFormAnimation* { return m.AnimEffects()->Minimizing.get(); }, false);
        AddAnimation(p, L"AnimEffects.PageChange", [](TsSkinManager& m) -> TacFormAnimation* { return m.AnimEffects()->PageChange.get(); }, false);
        AddAnimation(p, L"AnimEffects.SkinChanging", [](TsSkinManager& m) -> TacFormAnimation* { return m.AnimEffects()->SkinChanging.get(); }, true);
        // The getter ignores the manager and asks the class itself, so the value written does not
        // depend on which manager is streamed.
        p.push_back(Bool(L"ButtonsOptions.OldGlyphsMode", [](TsSkinManager&) { return TacButtonsSupport::GetOldGlyphsMode(); },
                         [](TsSkinManager& m, bool v) { m.ButtonsOptions()->SetOldGlyphsMode(v); }));
        p.push_back(Bool(L"ButtonsOptions.ShowFocusRect", [](TsSkinManager& m) { return m.ButtonsOptions()->ShowFocusRect; },
                         [](TsSkinManager& m, bool v) { m.ButtonsOptions()->ShowFocusRect = v; }));
        p.push_back(Bool(L"ButtonsOptions.ShiftContentOnClick", [](TsSkinManager& m) { return m.ButtonsOptions()->ShiftContentOnClick; },
                         [](TsSkinManager& m, bool v) { m.ButtonsOptions()->ShiftContentOnClick = v; }));
        p.push_back(Bits(L"ButtonsOptions.ModalButtonsColoring", {L"bcBackground", L"bcGlyph", L"bcText"},
                         [](TsSkinManager& m) { return m.ButtonsOptions()->ModalButtonsColoring.ToInt(); },
                         [](TsSkinManager& m, unsigned long long v) { m.ButtonsOptions()->ModalButtonsColoring = TacModalButtonsColoring::FromInt(v); }));
        // In an image written from this table, Active arrives before SkinDirectory and SkinName,
        // so its setter runs while those two still hold their earlier values. The loading state is
        // on at that point.
        p.push_back(Bool(L"Active", [](TsSkinManager& m) { return m.GetActive(); },
                         [](TsSkinManager& m, bool v) { m.SetActive(v); }));
        p.push_back(Bool(L"ExtendedBorders", [](TsSkinManager& m) { return m.GetExtendedBorders(); },
                         [](TsSkinManager& m, bool v) { m.SetExtendedBorders(v); }));
        p.push_back(Bool(L"IsDefault", [](TsSkinManager& m) { return m.IsDefault(); },
                         [](TsSkinManager& m, bool v) {
                             // SetIsDefault is called only for a real change; reading False into a
                             // manager that is not the default leaves the matter untouched.
                             if (v != m.IsDefault())
                                 m.SetIsDefault(v);
                         }));
        p.push_back(Bool(L"SkinnedPopups", [](TsSkinManager& m) { return m.GetSkinnedPopups(); },
                         [](TsSkinManager& m, bool v) { m.SetSkinnedPopups(v); }));
        p.push_back(Int(L"Brightness", [](TsSkinManager& m) { return m.GetBrightness(); },
                        [](TsSkinManager& m, Integer v) { m.SetBrightness(v); }));
        p.push_back(Int(L"HueOffset", [](TsSkinManager& m) { return m.GetHueOffset(); },
                        [](TsSkinManager& m, Integer v) { m.SetHueOffset(v); }));
        p.push_back(Int(L"Saturation", [](TsSkinManager& m) { return m.GetSaturation(); },
                        [](TsSkinManager& m, Integer v) { m.SetSaturation(v); }));
        // Written out as a row of its own because the helpers above handle single values, while
        // this is a list of strings between two list marks.
        p.push_back({L"CommonSections.Strings",
                     [](TWriter& w, TsSkinManager& m) {
                         w.WriteListBegin();
                         // With no sections the loop writes nothing, but the two marks still
                         // stand, so the reader finds a well-formed empty list.
                         for (int i = 0; i < m.GetCommonSections()->Count(); ++i)
                             w.WriteString((*m.GetCommonSections())[i]);
                         w.WriteListEnd();
                     },
                     [](TReader& r, TsSkinManager& m) {
                         // The lines are gathered in a temporary list and applied in one call
                         // after the end mark. If reading fails midway, the manager's sections
                         // have not been touched.
                         TOwned<TStringList> lines(New<TStringList>());
                         r.ReadListBegin();
                         while (!r.EndOfList())
                             lines->Add(r.ReadString());
                         r.ReadListEnd();
                         // Only the pointer is lent: ownership stays with lines, which ends with
                         // this function, so the setter must take what it needs before it returns.
                         m.SetCommonSections(lines.get());
                     }});
        p.push_back(Bool(L"LabelsOptions.TransparentAlways", [](TsSkinManager& m) { return m.LabelsOptions()->TransparentAlways; },
                         [](TsSkinManager& m, bool v) { m.LabelsOptions()->TransparentAlways = v; }));
        p.push_back(Str(L"MenuSupport.IcoLineSkin", [](TsSkinManager& m) { return m.MenuSupport()->IcoLineSkin; },
                        [](TsSkinManager& m, const String& v) { m.MenuSupport()->IcoLineSkin = v; }));
        // The position in this array is the index passed to Options.GetBoolProp and SetBoolProp;
        // "Options.ChangeSysColors", for one, is option 4. Reordering the names would attach them
        // to other options.
        static const wchar_t* const boolOptions[] = {L"Options.CheckEmptyAlpha", L"Options.NoMouseHover",
                                                     L"Options.NativeBordersMaximized", L"Options.StdGlyphsOrder",
                                                     L"Options.ChangeSysColors", L"Options.StdImgTransparency",
                                                     L"Options.DrawNonClientArea"};
        // The bound must equal the number of names above. Each lambda copies i, since the loop
        // variable is gone by the time the rows are used.
        for (int i = 0; i < 7; ++i)
            p.push_back(Bool(boolOptions[i], [i](TsSkinManager& m) { return m.Options.GetBoolProp(i); },
                             [i](TsSkinManager& m, bool v) { m.Options.SetBoolProp(i, v); }));
        p.push_back(Enum(L"Options.ScaleMode", {L"sm100", L"sm125", L"sm150", L"sm200", L"smAuto", L"smOldMode"},
                         [](TsSkinManager& m) { return m.Options.GetScaleMode(); },
                         [](TsSkinManager& m, int v) { m.Options.SetScaleMode(static_cast<TacScaleMode>(v)); }));
        p.push_back(Enum(L"Options.ArrowsStyle", {L"arsSolid1", L"arsLines1", L"arsSolid2", L"arsLines2", L"arsDefault"},
                         [](TsSkinManager& m) { return m.Options.GetArrowsStyle(); },
                         [](TsSkinManager& m, int v) { m.Options.SetArrowsStyle(static_cast<TacArrowsStyle>(v)); }));
        // Here the field is assigned directly, with no setter in between, unlike the two option
        // enumerations before it.
        p.push_back(Enum(L"Options.OptimizingPriority", {L"opSpeed", L"opMemory"},
                         [](TsSkinManager& m) { return m.Options.OptimizingPriority; },
                         [](TsSkinManager& m, int v) { m.Options.OptimizingPriority = static_cast<TacOptimizingPriority>(v); }));
        p.push_back(Enum(L"Fonts.MainMode", {L"fmDefault", L"fmFromSkin", L"fmCustom"},
                         [](TsSkinManager& m) { return m.Fonts()->GetMainMode(); },
                         [](TsSkinManager& m, int v) { m.Fonts()->SetMainMode(static_cast<TacFontMode>(v)); }));
        p.push_back(Str(L"Fonts.MainFont", [](TsSkinManager& m) { return m.Fonts()->GetMainFont(); },
                        [](TsSkinManager& m, const String& v) { m.Fonts()->SetMainFont(v); }));
        // Read through a named getter but set by index: 0 is ButtonsSize and 1, in the next row,
        // is ScrollSize.
        p.push_back(Int(L"ScrollsOptions.ButtonsSize", [](TsSkinManager& m) { return m.ScrollsOptions()->GetButtonsSize(); },
                        [](TsSkinManager& m, Integer v) { m.ScrollsOptions()->SetIntProp(0, v); }));
        p.push_back(Int(L"ScrollsOptions.ScrollSize", [](TsSkinManager& m) { return m.ScrollsOptions()->GetScrollSize(); },
                        [](TsSkinManager& m, Integer v) { m.ScrollsOptions()->SetIntProp(1, v); }));
        // Placed ahead of SkinName so that the directory from the image is already set when
        // SetSkinName runs.
        p.push_back(Str(L"SkinDirectory", [](TsSkinManager& m) { return m.GetSkinDirectory(); },
                        [](TsSkinManager& m, const String& v) { m.SetSkinDirectory(v); }));
        p.push_back(Str(L"SkinName", [](TsSkinManager& m) { return m.GetSkinName(); },
                        [](TsSkinManager& m, const String& v) { m.SetSkinName(v); }));
        // Written for the image's sake but never applied: the setter is empty on purpose of the
        // row, which must exist so that the name is recognised and its string consumed on reading.
        p.push_back(Str(L"SkinInfo", [](TsSkinManager& m) { return m.GetSkinInfo(); },
                        [](TsSkinManager&, const String&) {}));
        p.push_back(Bits(L"SkinningRules", {L"srStdForms", L"srStdDialogs", L"srThirdParty"},
                         [](TsSkinManager& m) { return m.GetSkinningRules().ToInt(); },
                         [](TsSkinManager& m, unsigned long long v) { m.SetSkinningRules(TacSkinningRules::FromInt(v)); }));
        // One string per third-party list, with the name taken from PropertyName(i) and the text
        // from the same index. These are the texts that WriteComponent refreshes before it writes.
        for (int i = 0; i < ThirdPartyKindCount; ++i)
            p.push_back(Str(String(L"ThirdParty.") + TsThirdPartyList::PropertyName(i), [i](TsSkinManager& m) { return m.ThirdParty()->GetString(i); },
                            [i](TsSkinManager& m, const String& v) { m.ThirdParty()->SetString(i, v); }));
        return p;
    }();
    return props;
}

} // namespace

// Values are not compared with defaults, so each row of the table is written on every call.
// ReadComponent expects the same layout: component start, named values, two end marks.
void TsSkinManager::WriteComponent(TStream* Stream)
{
    // The foreign-control lists hold the current texts.
    SaveThirdLists(this);
    TWriter w(Stream);
    acFiler::WriteComponentStart(w, L"TsSkinManager", GetName());
    // The stored skins come first: the skin name that follows may load one.
    if (FInternalSkins->Count() > 0) {
        // Left out when the collection is empty; ReadComponent then never calls ReadCollection and
        // the manager's stored skins stay as they are.
        w.WritePropName(L"InternalSkins");
        FInternalSkins->WriteCollection(w);
    }
    for (const TStreamedProp& prop : StreamedProps()) {
        w.WritePropName(prop.Name);
        prop.Write(w, *this);
    }
    // This mark is what ends the property loop in ReadComponent; the next one closes the empty
    // list of owned components.
    w.WriteListEnd();   // properties
    w.WriteListEnd();   // owned components: none
}

// Applies an image to this manager. Properties are matched by name, so any order can be parsed,
// but the setters run in the image's order. A property the image lacks keeps its present value.
void TsSkinManager::ReadComponent(TStream* Stream)
{
    TReader r(Stream);
    // Done before BeginLoading, so an exception while the component start is read leaves no
    // loading state behind.
    SetName(acFiler::ReadComponentStart(r, L"TsSkinManager"));
    // Must come before the guard that follows, which calls EndLoading on every way out, including
    // an exception from a property reader.
    BeginLoading();
    // Loaded runs once, whatever the image holds.
    TScopeExit loaded([this] { EndLoading(); });
    while (!r.EndOfList()) {
        const String name = r.ReadPropName();
        // Not a row of the table, because the collection reads itself; without this branch the
        // name would be rejected as unknown below.
        if (name == L"InternalSkins") {
            FInternalSkins->ReadCollection(r);
            continue;
        }
        const TStreamedProp* found = nullptr;
        // The search does not stop at a match, so if two rows ever shared a name the later one
        // would be used.
        for (const TStreamedProp& prop : StreamedProps())
            if (name == prop.Name)
                found = &prop;
        // The value cannot be skipped, as nothing here knows its type, so the read ends.
        // Properties already applied are not rolled back.
        if (!found)
            throw EReadError(L"Property " + name + L" does not exist");
        // The row's reader must consume exactly its own value; anything more or less would make
        // the next ReadPropName start in the wrong place.
        found->Read(r, *this);
    }
    // Takes the two marks that WriteComponent put last, leaving the reader just past this
    // component.
    r.ReadListEnd();
    r.ReadListEnd();
}
