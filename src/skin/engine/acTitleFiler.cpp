// The caption's user parts in a form stream: the title bar component with
// its items (their font data, glyphs and drop-down menus by name) and the
// provider's title buttons. Values equal to their defaults are left out, as
// a form file leaves them out. Whatever is read goes into new items first
// and replaces the old ones only once the whole value was good.
#include "ImgList.h"
#include "ScopeExit.h"
#include "acFiler.h"
#include "acTitleBar.h"
#include "sTitleButtons.h"
#include <array>

namespace {

// A value's ordinal is its place in the table: the writer indexes with the value and the reader
// casts the found index back to the enum. An entry added or moved here must match the enum's
// order, or streams come back with another value. The two tables below follow the same rule.
constexpr std::array<const wchar_t*, 4> AlignNames = {L"tbaLeft", L"tbaRight", L"tbaCenter", L"tbaCenterInSpace"};
constexpr std::array<const wchar_t*, 3> AlignmentNames = {L"taLeftJustify", L"taRightJustify", L"taCenter"};
constexpr std::array<const wchar_t*, 5> StyleNames = {L"bsButton", L"bsMenu", L"bsTab", L"bsSpacing", L"bsInfo"};
// The position carries meaning in two more places: WriteProperties passes it to GetBoolProp, and
// ReadProperty uses it to pick from its own list of flag pointers. All three orders have to stay
// the same.
constexpr std::array<const wchar_t*, 5> FontDataFlagNames = {L"UseSysColor", L"UseSysFontName", L"UseSysGlowing",
                                                             L"UseSysSize", L"UseSysStyle"};

using acFiler::After;
using acFiler::IdentIndex;
using acFiler::WriteIf;

// A component reference by name: looked up among the form's components
// when the stream is read.
String ReferenceName(const TComponent* Component)
{
    // Without a component the name is empty. The callers test for a component with a name before
    // they write the reference, so no empty identifier reaches the stream.
    return Component ? Component->GetName() : String();
}

// Moves every item of From behind those of To.
void MoveItems(TCollection& From, TCollection& To)
{
    // An item given a new collection leaves its old one, so the next item moves up to index 0.
    // Taking index 0 until nothing is left keeps the order; a running index would skip every
    // second item.
    while (From.Count() > 0)
        From.GetItem(0)->SetCollection(&To);
}

} // namespace

// ---------------------------------------------------------------------------
void TacFontData::WriteProperties(TWriter& Writer, const String& Prefix) const
{
    acFiler::WriteFont(Writer, Prefix + L"Font.", FFont, acFiler::TFontCharsetValue::Stored);
    // The reader leaves a property that is not in the stream untouched. This literal and the other
    // defaults in the writers therefore have to equal what a new object starts with, or a left-out
    // value would change on the way through a stream.
    if (GlowColor != 0x808080) {
        Writer.WritePropName(Prefix + L"GlowColor");
        Writer.WriteInteger(GlowColor);
    }
    if (GlowSize != 0) {
        Writer.WritePropName(Prefix + L"GlowSize");
        Writer.WriteInteger(GlowSize);
    }
    // The flags count as true by default, so false is the one value that is written.
    for (int i = 0; i < static_cast<int>(FontDataFlagNames.size()); ++i)
        if (!GetBoolProp(i)) {
            Writer.WritePropName(Prefix + FontDataFlagNames[static_cast<size_t>(i)]);
            Writer.WriteBoolean(false);
        }
}

// Takes the name without the owner's prefix. "FontData.Font.Size" reaches the item, which passes
// on "Font.Size", and here the font reader gets "Size". An unknown name returns false with its
// value still unread, so the caller has to stop reading there.
bool TacFontData::ReadProperty(TReader& Reader, const String& Name)
{
    String rest;
    if (After(Name, L"Font", rest))
        return acFiler::ReadFont(Reader, rest, FFont, acFiler::TFontCharsetValue::Stored);
    if (Name == L"GlowColor")
        GlowColor = Reader.ReadInteger();
    else if (Name == L"GlowSize")
        GlowSize = Reader.ReadInteger();
    else {
        // Stored only: the form hears of it once the bar is loaded.
        bool* const flags[] = {&UseSysColor, &UseSysFontName, &UseSysGlowing, &UseSysSize, &UseSysStyle};
        for (std::size_t i = 0; i < FontDataFlagNames.size(); ++i)
            if (Name == FontDataFlagNames[i]) {
                *flags[i] = Reader.ReadBoolean();
                return true;
            }
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
void TacTitleBarItem::WriteProperties(TWriter& Writer) const
{
    if (Align != tbaLeft) {
        Writer.WritePropName(L"Align");
        Writer.WriteIdent(AlignNames[Align]);
    }
    if (Alignment != taLeftJustify) {
        Writer.WritePropName(L"Alignment");
        Writer.WriteIdent(AlignmentNames[Alignment]);
    }
    WriteIf(Writer, L"Caption", Caption, String());
    // A menu without a name could not be found again when the stream is read, so its reference is
    // left out.
    if (DropdownMenu && !DropdownMenu->GetName().empty()) {
        Writer.WritePropName(L"DropdownMenu");
        Writer.WriteIdent(ReferenceName(DropdownMenu));
    }
    FontData->WriteProperties(Writer, L"FontData.");
    acFiler::WriteBitmap(Writer, L"Glyph.Data", Glyph);
    // The template argument is given so that the narrower cursor value and the literal are
    // compared and written as one integer type.
    WriteIf<Integer>(Writer, L"Cursor", Cursor, 0);
    WriteIf(Writer, L"AutoSize", AutoSize, true);
    // The field is stored as it is. The matching FState is not in the stream;
    // TsTitleBar::ReadComponent derives it from FDown after the items have moved in.
    WriteIf(Writer, L"Down", FDown, false);
    WriteIf(Writer, L"Enabled", Enabled, true);
    WriteIf(Writer, L"Visible", Visible, true);
    WriteIf(Writer, L"Hint", Hint, String());
    WriteIf<Integer>(Writer, L"DisabledImageIndex", DisabledImageIndex, -1);
    WriteIf<Integer>(Writer, L"ImageIndex", ImageIndex, -1);
    WriteIf<Integer>(Writer, L"HotImageIndex", HotImageIndex, -1);
    WriteIf<Integer>(Writer, L"PressedImageIndex", PressedImageIndex, -1);
    WriteIf<Integer>(Writer, L"NumGlyphs", NumGlyphs, 1);
    WriteIf<Integer>(Writer, L"Spacing", Spacing, 4);
    WriteIf<Integer>(Writer, L"Height", Height, 18);
    WriteIf<Integer>(Writer, L"Width", Width, 22);
    WriteIf(Writer, L"Name", Name, String(L"TacTitleBarItem"));
    WriteIf(Writer, L"ShowHint", ShowHint, false);
    WriteIf(Writer, L"SkinSection", SkinSection, String());
    if (Style != bsButton) {
        Writer.WritePropName(L"Style");
        Writer.WriteIdent(StyleNames[Style]);
    }
    WriteIf<Integer>(Writer, L"Tag", Tag, 0);
}

// Stores one value straight into the fields, which is enough because the item still sits in a
// collection that the bar does not show. False means that the name is unknown.
bool TacTitleBarItem::ReadProperty(TReader& Reader, const String& Name)
{
    String rest;
    if (After(Name, L"FontData", rest))
        return FontData->ReadProperty(Reader, rest);
    if (Name == L"Align")
        Align = static_cast<TacItemAlign>(IdentIndex(AlignNames, Reader.ReadIdent()));
    else if (Name == L"Alignment")
        Alignment = static_cast<TAlignment>(IdentIndex(AlignmentNames, Reader.ReadIdent()));
    else if (Name == L"Caption")
        Caption = Reader.ReadString();
    else if (Name == L"DropdownMenu") {
        const String menu = Reader.ReadIdent();
        // The item finds its bar through the collection it was added to, which is why
        // ReadComponent creates the temporary collection with the bar as its argument. Without a
        // bar or a form the lookup gives null and the item gets no menu.
        TsTitleBar* bar = TitleBar();
        TComponent* found = bar && bar->Form ? bar->Form->FindComponent(menu) : nullptr;
        // A name that names no menu of the form leaves none, as an unresolved reference does.
        DropdownMenu = dynamic_cast<TPopupMenu*>(found);
    } else if (Name == L"Glyph.Data")
        acFiler::ReadBitmap(Reader, Glyph);
    else if (Name == L"Cursor") {
        const Integer v = Reader.ReadInteger();
        // The cursor type holds 16 bits. Unchecked, a streamed 40000 would be cut to -25536 and
        // name another cursor.
        if (v < -32768 || v > 32767)
            throw EReadError(L"Invalid property value " + IntToStr(v));
        Cursor = static_cast<TCursor>(v);
    } else if (Name == L"AutoSize")
        AutoSize = Reader.ReadBoolean();
    else if (Name == L"Down")
        FDown = Reader.ReadBoolean();
    else if (Name == L"Enabled")
        Enabled = Reader.ReadBoolean();
    else if (Name == L"Visible")
        Visible = Reader.ReadBoolean();
    else if (Name == L"Hint")
        Hint = Reader.ReadString();
    else if (Name == L"DisabledImageIndex")
        DisabledImageIndex = Reader.ReadInteger();
    else if (Name == L"ImageIndex")
        ImageIndex = Reader.ReadInteger();
    else if (Name == L"HotImageIndex")
        HotImageIndex = Reader.ReadInteger();
    else if (Name == L"PressedImageIndex")
        PressedImageIndex = Reader.ReadInteger();
    else if (Name == L"NumGlyphs")
        NumGlyphs = std::max<Integer>(1, Reader.ReadInteger());   // below 1 counts as 1, as the setter has it
    else if (Name == L"Spacing")
        Spacing = Reader.ReadInteger();
    else if (Name == L"Height")
        Height = Reader.ReadInteger();
    else if (Name == L"Width")
        Width = Reader.ReadInteger();
    else if (Name == L"Name") {
        // The parameter Name hides the field of the same name, hence this->. An empty string falls
        // back to the default that WriteProperties leaves out.
        this->Name = Reader.ReadString();
        if (this->Name.empty())
            this->Name = L"TacTitleBarItem";
    } else if (Name == L"ShowHint")
        ShowHint = Reader.ReadBoolean();
    else if (Name == L"SkinSection")
        SkinSection = Reader.ReadString();
    else if (Name == L"Style")
        Style = static_cast<TacBtnStyle>(IdentIndex(StyleNames, Reader.ReadIdent()));
    else if (Name == L"Tag")
        Tag = Reader.ReadInteger();
    else
        return false;
    return true;
}

// ---------------------------------------------------------------------------
void TsTitleBar::WriteComponent(TStream* Stream)
{
    TWriter w(Stream);
    acFiler::WriteComponentStart(w, L"TsTitleBar", GetName());
    if (Images && !Images->GetName().empty()) {
        w.WritePropName(L"Images");
        w.WriteIdent(ReferenceName(Images));
    }
    w.WritePropName(L"Items");
    WriteCollectionValue(w, FItems->Count(), [&](int i) { FItems->Items(i)->WriteProperties(w); });
    WriteIf<Integer>(w, L"ItemsMargin", ItemsMargin, 3);
    WriteIf<Integer>(w, L"ItemsSpacing", ItemsSpacing, 0);
    WriteIf<Integer>(w, L"RightSpacing", RightSpacing, 0);
    WriteIf(w, L"ShowCaption", ShowCaption, false);
    w.WriteListEnd();   // properties
    w.WriteListEnd();   // owned components: none
}

// Works in two halves: first the stream is read to its end into v and items, then the results are
// applied. An exception in the first half leaves the bar as it was. As v starts with the bar's
// present values, a property missing from the stream keeps its current value.
void TsTitleBar::ReadComponent(TStream* Stream)
{
    TReader r(Stream);
    const String componentName = acFiler::ReadComponentStart(r, L"TsTitleBar");
    struct TRead {
        Integer ItemsMargin, ItemsSpacing, RightSpacing;
        bool ShowCaption;
        bool HaveImages = false;
        String Images;
    } v{ItemsMargin, ItemsSpacing, RightSpacing, ShowCaption};
    // The items are read into a collection of this bar (so that menus are
    // found among its form's components) and moved in at the end.
    TOwned<TacTitleItems> items;
    while (!r.EndOfList()) {
        const String name = r.ReadPropName();
        if (name == L"Images") {
            // Tells a missing property from a name that is not found. Without the property the
            // image list stays; with an unknown name SetImages gets null.
            v.HaveImages = true;
            v.Images = r.ReadIdent();
        } else if (name == L"Items") {
            // Should the property occur twice, the later collection replaces the earlier one.
            // Until the end TOwned holds the items, so an exception frees them.
            items.reset(New<TacTitleItems>(this));
            ReadCollectionValue(r, *items, [&] { return items->Add(); });
        } else if (name == L"ItemsMargin")
            v.ItemsMargin = r.ReadInteger();
        else if (name == L"ItemsSpacing")
            v.ItemsSpacing = r.ReadInteger();
        else if (name == L"RightSpacing")
            v.RightSpacing = r.ReadInteger();
        else if (name == L"ShowCaption")
            v.ShowCaption = r.ReadBoolean();
        else
            throw EReadError(L"Property " + name + L" does not exist");
    }
    // The two ends close the property list and the empty list of owned components. They are read
    // before anything is applied, so a stream that breaks off here still changes nothing.
    r.ReadListEnd();
    r.ReadListEnd();

    SetName(componentName);
    BeginLoading();
    // Loaded runs once, whatever the image holds, and the caption repaints after it.
    const TScopeExit loaded([this] {
        EndLoading();
        Invalidate();
    });
    ItemsMargin = v.ItemsMargin;
    ItemsSpacing = v.ItemsSpacing;
    RightSpacing = v.RightSpacing;
    ShowCaption = v.ShowCaption;
    if (v.HaveImages) {
        TComponent* found = Form ? Form->FindComponent(v.Images) : nullptr;
        SetImages(dynamic_cast<TCustomImageList*>(found));
    }
    // Null means that the stream had no Items property, and the bar keeps its items. A property
    // with an empty list gives a collection with no items, which does clear the bar.
    if (items) {
        FItems->Clear();
        MoveItems(*items, *FItems);
        for (int i = 0; i < FItems->Count(); ++i) {
            TacTitleBarItem* item = FItems->Items(i);
            // The bar hears when a streamed menu goes.
            if (TPopupMenu* menu = item->DropdownMenu)
                menu->FreeNotification(this);
            // Reading set FDown without touching the state, so a pressed item gets state 2 here
            // and the others 0.
            item->FState = item->FDown ? 2 : 0;
        }
    }
}

// ---------------------------------------------------------------------------
void TsTitleButton::WriteProperties(TWriter& Writer) const
{
    WriteIf(Writer, L"Enabled", Enabled, true);
    acFiler::WriteBitmap(Writer, L"Glyph.Data", Glyph);
    WriteIf(Writer, L"Hint", Hint, String());
    WriteIf(Writer, L"Name", Name, String(L"TsTitleButton"));
    WriteIf(Writer, L"UseSkinData", UseSkinData, true);
    WriteIf(Writer, L"Visible", Visible, true);
}

// Has the same contract as the item's reader: false for an unknown name, with the value unread.
// ReadItems turns that into an exception.
bool TsTitleButton::ReadProperty(TReader& Reader, const String& Name)
{
    if (Name == L"Enabled")
        Enabled = Reader.ReadBoolean();
    else if (Name == L"Glyph.Data")
        acFiler::ReadBitmap(Reader, Glyph);
    else if (Name == L"Hint")
        Hint = Reader.ReadString();
    else if (Name == L"Name")
        SetName(Reader.ReadString());
    else if (Name == L"UseSkinData")
        UseSkinData = Reader.ReadBoolean();
    else if (Name == L"Visible")
        Visible = Reader.ReadBoolean();
    else
        return false;
    return true;
}

void TsTitleButtons::WriteItems(TWriter& Writer) const
{
    WriteCollectionValue(Writer, Count(), [&](int i) { Items(i)->WriteProperties(Writer); });
}

// Fills a separate collection and hands it to TakeItems as the last step. An unknown property or a
// broken list throws before that, and the present buttons stay.
void TsTitleButtons::ReadItems(TReader& Reader)
{
    if (Reader.ReadValue() != vaCollection)
        throw EReadError(L"Invalid property value");
    TOwned<TsTitleButtons> read(New<TsTitleButtons>());
    while (!Reader.EndOfList()) {
        // Each button is a list of its own inside the collection's list, so begin and end have to
        // be read in pairs around its properties.
        Reader.ReadListBegin();
        TsTitleButton* button = read->Add();
        while (!Reader.EndOfList()) {
            const String name = Reader.ReadPropName();
            if (!button->ReadProperty(Reader, name))
                throw EReadError(L"Property " + name + L" does not exist");
        }
        Reader.ReadListEnd();
    }
    Reader.ReadListEnd();
    TakeItems(*read);
}

void TsTitleButtons::TakeItems(TsTitleButtons& From)
{
    Clear();
    items_ = std::move(From.items_);
    // A moved-from container may still hold something. Clearing it makes From let go of the
    // buttons that now belong here.
    From.items_.clear();
    for (TsTitleButton* button : items_)
        button->FOwner = FOwner;
    // The test for an existing handle keeps this from creating the form's window just to redraw
    // it. BGChanged is set first so that the redraw builds a new picture with the new buttons
    // rather than showing the cached one.
    if (FOwner && FOwner->Form && FOwner->Form->HandleAllocated() && FOwner->FCommonData) {
        FOwner->FCommonData->BGChanged = true;
        FOwner->RedrawNonClientArea();
    }
}
