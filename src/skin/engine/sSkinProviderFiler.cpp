// The provider's component image: "TPF0", the class and the component's
// name, then its stored properties in the order the class declares them (a
// sub-object's values under dotted names), values equal to their defaults
// left out as a form file leaves them out, then the two end marks. The
// events are not streamed: they are the program's code, assigned where the
// form is built.
//
// Reading takes every value of the image first and changes the provider
// only once the whole image was good; the values then go in under the
// loading state, so that Loaded prepares the form once at the end.
#include "sSkinProvider.h"
#include "ScopeExit.h"
#include "acFiler.h"
#include "acTitleBar.h"
#include "sSkinManager.h"
#include "sSystemMenu.h"
#include "sTitleButtons.h"
#include <array>
#include <climits>
#include <memory>

namespace {

using acFiler::IdentIndex;
using acFiler::WriteIf;

// The position of a name is the enumeration's value: Enum writes Names[v] and takes the index of
// the name it reads as the value again. Reordering a list or inserting in the middle changes what
// existing images mean. With this list the value 2 goes out as taCenter, and taCenter comes back
// as 2.
constexpr std::array<const wchar_t*, 3> AlignmentNames = {L"taLeftJustify", L"taRightJustify", L"taCenter"};
constexpr std::array<const wchar_t*, 2> GripModeNames = {L"gmNone", L"gmRightBottom"};
constexpr std::array<const wchar_t*, 2> ResizeModeNames = {L"rmStandard", L"rmBorder"};
constexpr std::array<const wchar_t*, 3> ItemPosNames = {L"ipTop", L"ipBottom", L"ipBeforeClose"};
constexpr std::array<const wchar_t*, 2> VisibilityNames = {L"ovNone", L"ovAlways"};

using TApply = std::function<void(TsSkinProvider&)>;

// What a read collects before anything changes: the values to set, in the
// image's order, and the objects that several values build.
struct TPending {
    // Filled while the image is read and run only by the last loop of ReadComponent. Some of these
    // functions hold bare pointers to the objects owned below, so they must not be run after this
    // structure is gone.
    std::vector<TApply> Apply;
    // Stays null until the image brings its first title font value, which is how the font's reader
    // knows whether the copy has still to be made.
    TOwned<TFont> AddedTitleFont;
    TOwned<TBitmap> IconGlyph;
    TOwned<TsTitleButtons> TitleButtons;
};

// One row of the property table. Writing and reading sit in the same row and share its name, so a
// property added here is handled in both directions. Both functions get the provider as an
// argument because the one table serves every provider.
struct TStreamedProp {
    String Name;
    // Writes the name and the value, unless the value is the default.
    std::function<void(TWriter&, TsSkinProvider&)> Write;
    // Reads the value into Pending; Rest is the name after a prefix.
    std::function<void(TReader&, TsSkinProvider&, TPending&, const String& Rest)> Read;
    // Name is the start of dotted names ("AddedTitle.Font.").
    bool Prefix = false;
};

// Builds the row of a boolean property. A value equal to Default is not written, and a property
// absent from the image is not set on reading, so Default has to be what a newly built provider
// already holds. Otherwise a value would be lost between writing and reading. The same holds for
// the other row builders.
template <class Get, class Set>
TStreamedProp Bool(const String& Name, bool Default, Get get, Set set)
{
    // The captures are copies, because these functions stay in the static table long after the
    // arguments of this call are gone.
    return {Name, [=](TWriter& w, TsSkinProvider& p) { WriteIf<bool>(w, Name, get(p), Default); },
            [=](TReader& r, TsSkinProvider&, TPending& pending, const String&) {
                // The value is taken from the stream at once, which moves the reader on to the
                // next property; only the setting is put off.
                const bool v = r.ReadBoolean();
                pending.Apply.push_back([=](TsSkinProvider& p) { set(p, v); });
            }};
}

// Min and Max bound what a stream may hold.
template <class Get, class Set>
TStreamedProp Int(const String& Name, Integer Default, Get get, Set set, Integer Min = INT_MIN, Integer Max = INT_MAX)
{
    return {Name, [=](TWriter& w, TsSkinProvider& p) { WriteIf<Integer>(w, Name, get(p), Default); },
            [=](TReader& r, TsSkinProvider&, TPending& pending, const String&) {
                const Integer v = r.ReadInteger();
                // The check comes before the value is queued, so a bad number stops the read while
                // the provider is still untouched. DisabledBlendValue passes 0 and 255: a stored
                // 256 is refused here, where the setter's cast to Byte would have turned it into
                // 0.
                if (v < Min || v > Max)
                    throw EReadError(L"Invalid property value " + IntToStr(v));
                pending.Apply.push_back([=](TsSkinProvider& p) { set(p, v); });
            }};
}

// Default stands last because just one string property needs its own: SkinData.SkinSection passes
// FORM, so that section name is left out of the image.
template <class Get, class Set>
TStreamedProp Str(const String& Name, Get get, Set set, const String& Default = String())
{
    return {Name, [=](TWriter& w, TsSkinProvider& p) { WriteIf<String>(w, Name, get(p), Default); },
            [=](TReader& r, TsSkinProvider&, TPending& pending, const String&) {
                const String v = r.ReadString();
                pending.Apply.push_back([=](TsSkinProvider& p) { set(p, v); });
            }};
}

// An enumeration by its value names.
template <std::size_t N, class Get, class Set>
TStreamedProp Enum(const String& Name, const std::array<const wchar_t*, N>& Names, int Default, Get get, Set set)
{
    return {Name,
            [=](TWriter& w, TsSkinProvider& p) {
                const int v = static_cast<int>(get(p));
                // A value without a name is left out in the same way as the default, since
                // Names[v] would reach past the end of the array.
                if (v == Default || v < 0 || v >= static_cast<int>(N))
                    return;
                w.WritePropName(Name);
                w.WriteIdent(Names[static_cast<std::size_t>(v)]);
            },
            [=](TReader& r, TsSkinProvider&, TPending& pending, const String&) {
                // The name becomes a plain int here; each property's own set function casts it to
                // its enumeration type.
                const int v = IdentIndex(Names, r.ReadIdent());
                pending.Apply.push_back([=](TsSkinProvider& p) { set(p, v); });
            }};
}

// A component of the provider's form, by its name: found among the reading
// form's components; a name that names none of the right kind leaves none,
// as an unresolved reference does.
template <class T, class Get, class Set>
TStreamedProp Reference(const String& Name, Get get, Set set)
{
    return {Name,
            [=](TWriter& w, TsSkinProvider& p) {
                const TComponent* c = get(p);
                // The reference is stored as a name alone, so a component that has none cannot be
                // written.
                if (!c || c->GetName().empty())
                    return;
                w.WritePropName(Name);
                w.WriteIdent(c->GetName());
            },
            [=](TReader& r, TsSkinProvider&, TPending& pending, const String&) {
                // Only the name is kept while reading. The lookup runs when the values go in,
                // against the components the form has then. Without a form, with an unknown name
                // or with a component of another class, the setter is still called with null, so
                // an earlier reference is replaced and not kept.
                const String v = r.ReadIdent();
                pending.Apply.push_back([=](TsSkinProvider& p) {
                    set(p, dynamic_cast<T*>(p.Form ? p.Form->FindComponent(v) : nullptr));
                });
            }};
}

// True when the font matches a newly created one in all five attributes. These alone decide
// whether the title font is written: a different height is enough to have it stored.
bool DefaultFont(const TFont* Font)
{
    const TOwned<TFont> plain(New<TFont>());
    return Font->GetCharset() == plain->GetCharset() && Font->GetColor() == plain->GetColor() &&
           Font->GetHeight() == plain->GetHeight() && Font->GetName() == plain->GetName() &&
           Font->GetStyle() == plain->GetStyle();
}

// The cast is unchecked: it relies on the provider's FCommonData having been created as a
// TsScrollWndData.
TsScrollWndData* ScrollData(TsSkinProvider& P)
{
    return static_cast<TsScrollWndData*>(P.FCommonData);
}

// Adds the two size rows of one scroll bar. Of is a plain function pointer, so the lambdas passed
// in must not capture anything. Prefix comes without its final dot, and these rows are ordinary
// full names, not prefix rows.
void AddScrollData(std::vector<TStreamedProp>& Props, const String& Prefix, TacScrollData* (*Of)(TsSkinProvider&))
{
    // SetIntProp tells the sizes apart by index: 1 is the button size and 0 the scroll width, the
    // reverse of the order in which they are stored.
    Props.push_back(Int(Prefix + L".ButtonsSize", -1, [Of](TsSkinProvider& p) { return Of(p)->GetButtonsSize(); },
                        [Of](TsSkinProvider& p, Integer v) { Of(p)->SetIntProp(1, v); }));
    Props.push_back(Int(Prefix + L".ScrollWidth", -1, [Of](TsSkinProvider& p) { return Of(p)->GetScrollWidth(); },
                        [Of](TsSkinProvider& p, Integer v) { Of(p)->SetIntProp(0, v); }));
}

// The table is built on the first call and then shared, so the reference stays valid and building
// it costs nothing later. The order of the rows is the order in which WriteComponent stores them;
// ReadComponent looks names up and accepts them in any order.
const std::vector<TStreamedProp>& StreamedProps()
{
    static const std::vector<TStreamedProp> props = [] {
        std::vector<TStreamedProp> p;
        // The switches; those with a setter index go through SetBoolProp.
        struct TSwitch {
            const wchar_t* Name;
            // A pointer to the member lets one loop build all these rows, with the same field read
            // for writing and, where there is no setter index, assigned directly.
            bool TsSkinProvider::*Field;
            bool Default;
            int SetterIndex;   // -1: stored only
        };
        static const TSwitch switches[] = {
            {L"AllowAnimation", &TsSkinProvider::FAllowAnimation, true, -1},
            {L"AllowBlendOnMoving", &TsSkinProvider::FAllowBlendOnMoving, true, -1},
            {L"AllowSkin3rdParty", &TsSkinProvider::FAllowSkin3rdParty, true, -1},
            {L"DrawClientArea", &TsSkinProvider::FDrawClientArea, true, -1},
            {L"MakeSkinMenu", &TsSkinProvider::FMakeSkinMenu, false, -1},
            {L"ScreenSnap", &TsSkinProvider::FScreenSnap, false, -1},
            {L"DisabledBlured", &TsSkinProvider::FDisabledBlured, false, -1},
            {L"AllowExtBorders", &TsSkinProvider::FAllowExtBorders, true, 0},
            {L"DrawNonClientArea", &TsSkinProvider::FDrawNonClientArea, true, 1},
            {L"ShowAppIcon", &TsSkinProvider::FShowAppIcon, true, 2},
            {L"UseGlobalColor", &TsSkinProvider::FUseGlobalColor, true, 3},
        };
        for (const TSwitch& sw : switches) {
            // Field and index are copied out of the row so that the lambdas can capture them by
            // value.
            const auto field = sw.Field;
            const int index = sw.SetterIndex;
            p.push_back(Bool(sw.Name, sw.Default, [field](TsSkinProvider& s) { return s.*field; },
                             [field, index](TsSkinProvider& s, bool v) {
                                 // AllowExtBorders has index 0 and goes through SetBoolProp(0, v),
                                 // while ScreenSnap has -1 and is assigned to its field with
                                 // nothing else happening. A switch whose change needs more work
                                 // than that must have an index.
                                 if (index < 0)
                                     s.*field = v;
                                 else
                                     s.SetBoolProp(index, v);
                             }));
        }
        // SetStringProp also works by index: 0 is the title skin, 1 the menu line skin.
        p.push_back(Str(L"TitleSkin", [](TsSkinProvider& s) { return s.FTitleSkin; },
                        [](TsSkinProvider& s, const String& v) { s.SetStringProp(0, v); }));
        p.push_back(Str(L"MenuLineSkin", [](TsSkinProvider& s) { return s.FMenuLineSkin; },
                        [](TsSkinProvider& s, const String& v) { s.SetStringProp(1, v); }));
        // One row covers several stored properties. WriteFont puts this prefix before each
        // attribute's name, and on reading every such name arrives here as a separate call with
        // the prefix cut off. The final dot belongs to the prefix, so the remainder is the bare
        // attribute name.
        p.push_back({L"AddedTitle.Font.",
                     [](TWriter& w, TsSkinProvider& s) {
                         if (!DefaultFont(s.FAddedTitle->Font))
                             acFiler::WriteFont(w, L"AddedTitle.Font.", s.FAddedTitle->Font,
                                                acFiler::TFontCharsetValue::Stored);
                     },
                     [](TReader& r, TsSkinProvider& s, TPending& pending, const String& rest) {
                         // The values come one by one into a copy of the font; it goes in whole.
                         if (!pending.AddedTitleFont) {
                             // Only the first font value gets here: it makes the copy and queues a
                             // single SetFont, and later values change the same copy before that
                             // call runs. Starting from the current font keeps the attributes the
                             // image does not mention. The queued pointer is not an owner, so it
                             // is good only until ReadComponent returns.
                             pending.AddedTitleFont.reset(New<TFont>());
                             pending.AddedTitleFont->Assign(s.FAddedTitle->Font);
                             TFont* font = pending.AddedTitleFont.get();
                             pending.Apply.push_back([font](TsSkinProvider& t) { t.FAddedTitle->SetFont(font); });
                         }
                         // The attribute name is checked here because the table lookup compared no
                         // more than the prefix. An unknown one ends the read before anything is
                         // applied.
                         if (!acFiler::ReadFont(r, rest, pending.AddedTitleFont.get(),
                                                acFiler::TFontCharsetValue::Stored))
                             throw EReadError(L"Property AddedTitle.Font." + rest + L" does not exist");
                     },
                     true});
        p.push_back(Str(L"AddedTitle.Text", [](TsSkinProvider& s) { return s.FAddedTitle->Text; },
                        [](TsSkinProvider& s, const String& v) { s.FAddedTitle->SetText(v); }));
        p.push_back(Bool(L"AddedTitle.ShowMainCaption", true,
                         [](TsSkinProvider& s) { return s.FAddedTitle->ShowMainCaption; },
                         [](TsSkinProvider& s, bool v) { s.FAddedTitle->SetShowMainCaption(v); }));
        p.push_back(Enum(L"CaptionAlignment", AlignmentNames, taLeftJustify,
                         [](TsSkinProvider& s) { return s.FCaptionAlignment; },
                         [](TsSkinProvider& s, int v) { s.FCaptionAlignment = static_cast<TAlignment>(v); }));
        // The bounds 0 and 255 are what make the cast to Byte lossless.
        p.push_back(Int(
            L"DisabledBlendValue", 255, [](TsSkinProvider& s) { return s.FDisabledBlendValue; },
            [](TsSkinProvider& s, Integer v) { s.SetDisabledBlendValue(static_cast<Byte>(v)); }, 0, 255));
        p.push_back(Int(L"DisabledBlendColor", 0, [](TsSkinProvider& s) { return s.FDisabledBlendColor; },
                        [](TsSkinProvider& s, Integer v) { s.SetDisabledBlendColor(v); }));
        p.push_back(Int(L"FormHeader.AdditionalHeight", 0,
                        [](TsSkinProvider& s) { return s.FFormHeader->AdditionalHeight; },
                        [](TsSkinProvider& s, Integer v) { s.FFormHeader->SetAdditionalHeight(v); }));
        // Stored as a list between begin and end marks, one string for each line. An empty list
        // counts as the default and writes nothing, not even the name.
        p.push_back({L"GluedForms.Strings",
                     [](TWriter& w, TsSkinProvider& s) {
                         if (s.FGluedForms->Count() == 0)
                             return;
                         w.WritePropName(L"GluedForms.Strings");
                         w.WriteListBegin();
                         for (int i = 0; i < s.FGluedForms->Count(); ++i)
                             w.WriteString((*s.FGluedForms)[i]);
                         w.WriteListEnd();
                     },
                     [](TReader& r, TsSkinProvider&, TPending& pending, const String&) {
                         // A shared pointer is used because std::function needs its captures to be
                         // copyable. The list lives as long as the queued function that holds it,
                         // and is freed through Free also when the read fails halfway.
                         std::shared_ptr<TStringList> lines(New<TStringList>(), [](TStringList* l) { l->Free(); });
                         r.ReadListBegin();
                         while (!r.EndOfList())
                             lines->Add(r.ReadString());
                         r.ReadListEnd();
                         // SetGluedForms receives a pointer to a list that goes away with the
                         // queue, so the provider must not depend on this object afterwards.
                         pending.Apply.push_back([lines](TsSkinProvider& s) { s.SetGluedForms(lines.get()); });
                     }});
        p.push_back(Str(
            L"SkinData.SkinSection", [](TsSkinProvider& s) { return s.FCommonData->GetSkinSection(); },
            [](TsSkinProvider& s, const String& v) { s.FCommonData->SetSkinSection(v); }, L"FORM"));
        // The manager is looked up like any other reference, so it is found only if it belongs to
        // the provider's own form.
        p.push_back(Reference<TsSkinManager>(
            L"SkinData.SkinManager", [](TsSkinProvider& s) { return s.FCommonData->FSkinManager; },
            [](TsSkinProvider& s, TsSkinManager* v) { s.FCommonData->SetSkinManager(v); }));
        // SetBoolProp of the common data has its own numbering, separate from the provider's: 0 is
        // the custom colour, 1 the custom font.
        p.push_back(Bool(L"SkinData.CustomColor", false, [](TsSkinProvider& s) { return s.FCommonData->FCustomColor; },
                         [](TsSkinProvider& s, bool v) { s.FCommonData->SetBoolProp(0, v); }));
        p.push_back(Bool(L"SkinData.CustomFont", false, [](TsSkinProvider& s) { return s.FCommonData->FCustomFont; },
                         [](TsSkinProvider& s, bool v) { s.FCommonData->SetBoolProp(1, v); }));
        p.push_back(Enum(L"SkinData.OuterEffects.Visibility", VisibilityNames, ovNone,
                         [](TsSkinProvider& s) { return s.FCommonData->FOuterEffects->GetVisibility(); },
                         [](TsSkinProvider& s, int v) {
                             s.FCommonData->FOuterEffects->SetVisibility(static_cast<TacOuterVisibility>(v));
                         }));
        // These lambdas capture nothing and therefore convert to the function pointer
        // AddScrollData expects. Each call yields two rows, for example
        // SkinData.HorzScrollData.ButtonsSize.
        AddScrollData(p, L"SkinData.HorzScrollData", [](TsSkinProvider& s) { return ScrollData(s)->HorzScrollData(); });
        AddScrollData(p, L"SkinData.VertScrollData", [](TsSkinProvider& s) { return ScrollData(s)->VertScrollData(); });
        p.push_back(Enum(L"GripMode", GripModeNames, gmNone, [](TsSkinProvider& s) { return s.GetGripMode(); },
                         [](TsSkinProvider& s, int v) { s.SetGripMode(static_cast<TsGripMode>(v)); }));
        p.push_back(Enum(L"ResizeMode", ResizeModeNames, rmStandard, [](TsSkinProvider& s) { return s.GetResizeMode(); },
                         [](TsSkinProvider& s, int v) { s.SetResizeMode(static_cast<TsResizeMode>(v)); }));
        p.push_back(Int(L"SnapBuffer", 10, [](TsSkinProvider& s) { return s.FSnapBuffer; },
                        [](TsSkinProvider& s, Integer v) { s.FSnapBuffer = v; }));
        // The three SysSubMenu values are assigned directly to the object SysSubMenuOf returns, so
        // it must exist before a provider is written or read.
        p.push_back(Str(L"SysSubMenu.Caption", [](TsSkinProvider& s) { return SysSubMenuOf(&s)->Caption; },
                        [](TsSkinProvider& s, const String& v) { SysSubMenuOf(&s)->Caption = v; }));
        p.push_back(Enum(L"SysSubMenu.Position", ItemPosNames, ipBeforeClose,
                         [](TsSkinProvider& s) { return SysSubMenuOf(&s)->Position; },
                         [](TsSkinProvider& s, int v) { SysSubMenuOf(&s)->Position = static_cast<TacMenuItemPos>(v); }));
        p.push_back(Reference<TPopupMenu>(
            L"SysSubMenu.PopupMenu", [](TsSkinProvider& s) { return SysSubMenuOf(&s)->PopupMenu; },
            [](TsSkinProvider& s, TPopupMenu* v) { SysSubMenuOf(&s)->PopupMenu = v; }));
        p.push_back(Reference<TsTitleBar>(L"TitleBar", [](TsSkinProvider& s) { return s.FTitleBar; },
                                          [](TsSkinProvider& s, TsTitleBar* v) { s.SetTitleBar(v); }));
        p.push_back({L"TitleButtons",
                     [](TWriter& w, TsSkinProvider& s) {
                         // A provider without a button collection and one with an empty collection
                         // are treated alike: nothing is stored.
                         const TsTitleButtons* buttons = TitleButtonsOf(&s);
                         if (!buttons || buttons->Count() == 0)
                             return;
                         w.WritePropName(L"TitleButtons");
                         buttons->WriteItems(w);
                     },
                     [](TReader& r, TsSkinProvider&, TPending& pending, const String&) {
                         // The items are read into a separate collection, so an error in one of
                         // them leaves the provider's own buttons as they were.
                         pending.TitleButtons.reset(New<TsTitleButtons>());
                         pending.TitleButtons->ReadItems(r);
                         TsTitleButtons* read = pending.TitleButtons.get();
                         pending.Apply.push_back([read](TsSkinProvider& s) {
                             // The collection is asked for again when the values go in. If the
                             // provider has none, the items read are dropped together with the
                             // pending objects.
                             if (TsTitleButtons* buttons = TitleButtonsOf(&s))
                                 buttons->TakeItems(*read);
                         });
                     }});
        p.push_back({L"TitleIcon.Glyph.Data",
                     [](TWriter& w, TsSkinProvider& s) {
                         // There is no test for a default in this row; how an empty glyph is
                         // treated is left to WriteBitmap.
                         acFiler::WriteBitmap(w, L"TitleIcon.Glyph.Data", TitleIconOf(&s)->GetGlyph());
                     },
                     [](TReader& r, TsSkinProvider&, TPending& pending, const String&) {
                         // The bitmap is decoded completely into a separate object first, so
                         // damaged image data is met before the provider's glyph changes.
                         pending.IconGlyph.reset(New<TBitmap>());
                         acFiler::ReadBitmap(r, pending.IconGlyph.get());
                         TBitmap* glyph = pending.IconGlyph.get();
                         pending.Apply.push_back([glyph](TsSkinProvider& s) { TitleIconOf(&s)->SetGlyph(glyph); });
                     }});
        p.push_back(Int(L"TitleIcon.Width", 0, [](TsSkinProvider& s) { return TitleIconOf(&s)->GetWidth(); },
                        [](TsSkinProvider& s, Integer v) { TitleIconOf(&s)->SetWidth(v); }));
        p.push_back(Int(L"TitleIcon.Height", 0, [](TsSkinProvider& s) { return TitleIconOf(&s)->GetHeight(); },
                        [](TsSkinProvider& s, Integer v) { TitleIconOf(&s)->SetHeight(v); }));
        p.push_back(Bool(L"TitleIcon.Visible", true, [](TsSkinProvider& s) { return TitleIconOf(&s)->GetVisible(); },
                         [](TsSkinProvider& s, bool v) { TitleIconOf(&s)->SetVisible(v); }));
        // One string row for each kind of foreign control. The name, the getter and the setter all
        // use the same i, which is captured by value because the loop variable is gone when the
        // functions run.
        for (int i = 0; i < ThirdPartyKindCount; ++i)
            p.push_back(Str(String(L"ThirdParty.") + TsThirdPartyList::PropertyName(i),
                            [i](TsSkinProvider& s) { return static_cast<TsThirdPartyList*>(s.FThirdParty)->GetString(i); },
                            [i](TsSkinProvider& s, const String& v) {
                                static_cast<TsThirdPartyList*>(s.FThirdParty)->SetString(i, v);
                            }));
        return p;
    }();
    return props;
}

} // namespace

void TsSkinProvider::WriteComponent(TStream* Stream)
{
    // The foreign-control lists hold the current texts.
    SaveThirdLists();
    TWriter w(Stream);
    acFiler::WriteComponentStart(w, L"TsSkinProvider", GetName());
    // Each row decides for itself whether it has something to write, so no count of the properties
    // is stored; the end mark closes the list.
    for (const TStreamedProp& prop : StreamedProps())
        prop.Write(w, *this);
    w.WriteListEnd();   // properties
    w.WriteListEnd();   // owned components: none
}

void TsSkinProvider::ReadComponent(TStream* Stream)
{
    TReader r(Stream);
    // The name is only kept for now. It is given to the component after the whole image has been
    // read.
    const String componentName = acFiler::ReadComponentStart(r, L"TsSkinProvider");
    // Declared ahead of the scope guard below and therefore destroyed after it: the fonts, bitmaps
    // and buttons read here are still alive while EndLoading runs.
    TPending pending;
    while (!r.EndOfList()) {
        const String name = r.ReadPropName();
        const TStreamedProp* found = nullptr;
        String rest;
        // The first matching row wins. An ordinary row needs the whole name and leaves rest empty;
        // a prefix row compares just the beginning. AddedTitle.Font.Height matches the 16
        // characters of the font prefix and leaves Height. A match means the name is at least as
        // long as the row's, so substr stays within range.
        for (const TStreamedProp& prop : StreamedProps())
            if (prop.Prefix ? name.compare(0, prop.Name.size(), prop.Name) == 0 : name == prop.Name) {
                found = &prop;
                rest = name.substr(prop.Name.size());
                break;
            }
        // The read stops at a name the table does not know instead of skipping its value. Nothing
        // has been applied by then, so the provider keeps its state.
        if (!found)
            throw EReadError(L"Property " + name + L" does not exist");
        // The provider is passed along only so that the title font can start from its current
        // value; no reader changes it here.
        found->Read(r, *this, pending, rest);
    }
    // The two end marks match those of WriteComponent, the properties' and the empty list of owned
    // components. They are read before the first change, as part of checking the image.
    r.ReadListEnd();
    r.ReadListEnd();

    // The first change to the provider. It stands before BeginLoading, so an exception from
    // SetName leaves the loading state unentered and the stored values unapplied.
    SetName(componentName);
    BeginLoading();
    // Loaded runs once, whatever a value does.
    const TScopeExit loaded([this] { EndLoading(); });
    // The values go in by the order of the image. If a setter throws, those already set remain and
    // the rest are not applied, but the guard still ends the loading state.
    for (const TApply& apply : pending.Apply)
        apply(*this);
}
