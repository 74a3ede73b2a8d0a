// The skin provider in a form stream: every stored property comes back,
// components are named and found among the reading form's, a provider with
// its defaults stores nothing but its name, and a damaged image raises and
// leaves the provider as it was. The events are not streamed: the program
// assigns them in code.
#include "SkinnedForms.h"
#include "ImgList.h"
#include "Menus.h"
#include "sSystemMenu.h"
#include "sTitleButtons.h"
#include "StreamBytes.h"

using namespace skinned_forms;

namespace {

// Gives the provider's own image in a new memory stream that the caller owns. The tests read it
// back with ReadComponent, compare its bytes, or cut and patch them.
TOwned<TMemoryStream> Written(TsSkinProvider* Provider)
{
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    Provider->WriteComponent(stream.get());
    // Writing leaves the position at the end of the stream; without the rewind a following
    // ReadComponent would start where there is nothing left to read.
    stream->SetPosition(0);
    return stream;
}

using testing_support::BytesOf;
using testing_support::StreamOf;

// A form with the components a provider names: a title bar, a popup menu
// and a manager of its own with the scene's skin; its provider is made after
// them, as a form file has it, and takes no title bar by itself.
struct TNamedForm {
    // Owns the form, and through it the components below, which are made with the form as their
    // owner. The raw pointers hold only as long as the form does.
    TOwned<TForm> form;
    TsTitleBar* bar = nullptr;
    TPopupMenu* menu = nullptr;
    TsSkinManager* manager = nullptr;
    TsSkinProvider* provider = nullptr;
    explicit TNamedForm(const TCaptionScene& Scene)
    {
        form.reset(New<TForm>(nullptr));
        form->SetBounds(140, 140, 320, 220);
        bar = New<TsTitleBar>(form.get());
        bar->SetName(L"Bar");
        menu = New<TPopupMenu>(form.get());
        menu->SetName(L"Menu");
        // Each TNamedForm has a manager of its own under the same name, so comparing pointers
        // after a read tells which form's manager was found.
        manager = New<TsSkinManager>(form.get());
        manager->SetName(L"Skins");
        manager->SetSkinDirectory(Scene.dir.Path());
        manager->SetSkinName(Scene.manager->GetSkinName());
        provider = New<TsSkinProvider>(form.get());
        // Cleared so that a title bar found on the provider later comes from an explicit
        // SetTitleBar or from the stream.
        provider->SetTitleBar(nullptr);
    }
};

} // namespace

// Sets the properties on a source provider, writes it, reads the image into the provider of a
// second form with equally named components, and compares value by value. A new stored property
// needs a line in both halves.
TEST(ProviderStreaming, EveryStoredPropertyComesBack)
{
    // Declared first because both forms take the skin directory and name from it; it is therefore
    // also destroyed after them.
    TCaptionScene scene;
    TNamedForm src(scene);
    TsSkinProvider* p = src.provider;
    p->SetName(L"Provider");
    p->FAllowAnimation = false;
    p->FAllowBlendOnMoving = false;
    p->FAllowSkin3rdParty = false;
    p->FDrawClientArea = false;
    p->FMakeSkinMenu = true;
    p->FScreenSnap = true;
    p->FDisabledBlured = true;
    p->SetBoolProp(0, false);
    p->SetBoolProp(1, false);
    p->SetBoolProp(2, false);
    p->SetBoolProp(3, false);
    // Index 0 is read back as FTitleSkin and index 1 as FMenuLineSkin; the two different texts
    // would show a mix-up.
    p->SetStringProp(0, L"MYTITLE");
    p->SetStringProp(1, L"MYMENULINE");
    p->FAddedTitle->Font->SetName(L"Tahoma");
    p->FAddedTitle->Font->SetHeight(-17);
    p->FAddedTitle->Font->SetColor(0x0000C0);
    p->FAddedTitle->Font->SetStyle(TFontStyles{fsItalic});
    // The accented letters lie outside ASCII, so the text comes back whole only if the stream
    // keeps wide characters.
    p->FAddedTitle->SetText(L"added \u00e9t\u00e9");
    p->FAddedTitle->SetShowMainCaption(false);
    p->FCaptionAlignment = taCenter;
    p->SetDisabledBlendValue(128);
    p->SetDisabledBlendColor(0x123456);
    p->FFormHeader->SetAdditionalHeight(12);
    p->FGluedForms->Add(L"Left");
    p->FGluedForms->Add(L"Right");
    p->FCommonData->SetSkinSection(L"FORMHEADER");
    p->FCommonData->SetSkinManager(src.manager);
    p->FCommonData->SetBoolProp(0, true);
    p->FCommonData->SetBoolProp(1, true);
    p->FCommonData->FOuterEffects->SetVisibility(ovAlways);
    // The cast is unchecked: it relies on the provider creating its common data as
    // TsScrollWndData. Index 0 is the scroll width and 1 the buttons size, and the four different
    // numbers, 14 to 17, show any swap between the bars or between the two sizes.
    auto* data = static_cast<TsScrollWndData*>(p->FCommonData);
    data->HorzScrollData()->SetIntProp(0, 14);
    data->HorzScrollData()->SetIntProp(1, 15);
    data->VertScrollData()->SetIntProp(0, 16);
    data->VertScrollData()->SetIntProp(1, 17);
    p->SetGripMode(gmRightBottom);
    p->FSnapBuffer = 25;
    TacSysSubMenu* sub = SysSubMenuOf(p);
    sub->Caption = L"More";
    sub->Position = ipTop;
    sub->PopupMenu = src.menu;
    p->SetTitleBar(src.bar);
    TsTitleButton* button = TitleButtonsOf(p)->Add();
    button->Hint = L"Help";
    button->Name = L"HelpButton";
    TsTitleIcon* icon = TitleIconOf(p);
    const TOwned<TBitmap> glyph = Pattern(9, 7);
    icon->SetGlyph(glyph.get());
    // The size 20 by 18 differs from the 9 by 7 glyph, so a size merely taken from the picture, or
    // width and height exchanged, would fail the checks below.
    icon->SetWidth(20);
    icon->SetHeight(18);
    icon->SetVisible(false);
    // Only lists 0 and 22 get text; list 5 is checked as one that must come back empty, which
    // catches texts landing under the wrong index.
    p->ThirdLists[0]->SetText(L"TMyEdit\r\nTOtherEdit\r\n");
    p->ThirdLists[22]->SetText(L"TPainted\r\n");
    const TOwned<TMemoryStream> stream = Written(p);

    // The source form stays alive during the read, so components named Bar, Menu and Skins exist
    // twice and the pointer checks below can tell them apart.
    TNamedForm dst(scene);
    // Reading must replace the buttons, not append to them: with this one present, appending would
    // give a count of 2 instead of 1.
    TitleButtonsOf(dst.provider)->Add()->Name = L"Old";
    dst.provider->ReadComponent(stream.get());
    TsSkinProvider* q = dst.provider;
    EXPECT_EQ(q->GetName(), L"Provider");
    EXPECT_FALSE(q->FAllowAnimation);
    EXPECT_FALSE(q->FAllowBlendOnMoving);
    EXPECT_FALSE(q->FAllowSkin3rdParty);
    EXPECT_FALSE(q->FDrawClientArea);
    EXPECT_TRUE(q->FMakeSkinMenu);
    EXPECT_TRUE(q->FScreenSnap);
    EXPECT_TRUE(q->FDisabledBlured);
    EXPECT_FALSE(q->GetAllowExtBorders());
    EXPECT_FALSE(q->FDrawNonClientArea);
    EXPECT_FALSE(q->FShowAppIcon);
    EXPECT_FALSE(q->FUseGlobalColor);
    EXPECT_EQ(q->FTitleSkin, L"MYTITLE");
    EXPECT_EQ(q->FMenuLineSkin, L"MYMENULINE");
    const TFont* font = q->FAddedTitle->Font;
    EXPECT_EQ(font->GetName(), L"Tahoma");
    EXPECT_EQ(font->GetHeight(), -17);
    EXPECT_EQ(font->GetColor(), 0x0000C0);
    EXPECT_TRUE(font->GetStyle().Contains(fsItalic) && !font->GetStyle().Contains(fsBold));
    EXPECT_EQ(q->FAddedTitle->Text, L"added \u00e9t\u00e9");
    EXPECT_FALSE(q->FAddedTitle->ShowMainCaption);
    EXPECT_EQ(q->FCaptionAlignment, taCenter);
    EXPECT_EQ(q->FDisabledBlendValue, 128);
    EXPECT_EQ(q->FDisabledBlendColor, 0x123456);
    EXPECT_EQ(q->FFormHeader->AdditionalHeight, 12);
    // The text form of a string list ends each entry with a line break, the last one too.
    EXPECT_EQ(q->FGluedForms->GetText(), L"Left\r\nRight\r\n");
    EXPECT_EQ(q->FCommonData->GetSkinSection(), L"FORMHEADER");
    EXPECT_EQ(q->FCommonData->FSkinManager, dst.manager) << "named components are the reading form's";
    EXPECT_TRUE(q->FCommonData->FCustomColor);
    EXPECT_TRUE(q->FCommonData->FCustomFont);
    EXPECT_EQ(q->FCommonData->FOuterEffects->GetVisibility(), ovAlways);
    auto* read = static_cast<TsScrollWndData*>(q->FCommonData);
    EXPECT_EQ(read->HorzScrollData()->GetScrollWidth(), 14);
    EXPECT_EQ(read->HorzScrollData()->GetButtonsSize(), 15);
    EXPECT_EQ(read->VertScrollData()->GetScrollWidth(), 16);
    EXPECT_EQ(read->VertScrollData()->GetButtonsSize(), 17);
    EXPECT_EQ(q->GetGripMode(), gmRightBottom);
    // Never set on the source: the grip mode above must not bring another resize mode with it.
    EXPECT_EQ(q->GetResizeMode(), rmStandard);
    EXPECT_EQ(q->FSnapBuffer, 25);
    const TacSysSubMenu* readSub = SysSubMenuOf(q);
    EXPECT_EQ(readSub->Caption, L"More");
    EXPECT_EQ(readSub->Position, ipTop);
    EXPECT_EQ(readSub->PopupMenu, dst.menu);
    EXPECT_EQ(q->FTitleBar, dst.bar);
    ASSERT_EQ(TitleButtonsOf(q)->Count(), 1) << "the old button is replaced";
    EXPECT_EQ(TitleButtonsOf(q)->Items(0)->Name, L"HelpButton");
    EXPECT_EQ(TitleButtonsOf(q)->Items(0)->Hint, L"Help");
    // The button is created during the read, so its owner has to be the reading provider and not
    // the one that was written.
    EXPECT_EQ(TitleButtonsOf(q)->Items(0)->FOwner, q);
    const TsTitleIcon* readIcon = TitleIconOf(q);
    EXPECT_TRUE(SamePixels(readIcon->GetGlyph(), glyph.get()));
    EXPECT_EQ(readIcon->GetWidth(), 20);
    EXPECT_EQ(readIcon->GetHeight(), 18);
    EXPECT_FALSE(readIcon->GetVisible());
    const auto* readLists = static_cast<TsThirdPartyList*>(q->FThirdParty);
    EXPECT_EQ(readLists->GetString(0), L"TMyEdit\r\nTOtherEdit\r\n");
    EXPECT_EQ(readLists->GetString(22), L"TPainted\r\n");
    EXPECT_EQ(readLists->GetString(5), L"");
    // The provider's own lists follow the streamed ones once it is loaded.
    EXPECT_TRUE(q->OwnThirdLists);
    // The closing line break of the streamed text makes no third, empty entry.
    ASSERT_EQ(q->ThirdLists[0]->Count(), 2);
    EXPECT_EQ(q->ThirdLists[0]->Get(1), L"TOtherEdit");
    EXPECT_FALSE(TsSkinProvider::HasState(q, csLoading));

    // The streamed switches show once the form does: the system's own frame
    // on a skinned form.
    ASSERT_TRUE(q->FCommonData->Skinned(true));
    dst.form->Show();
    testing_support::PumpMessages();
    EXPECT_NE(GetWindowLongW(dst.form->GetHandle(), GWL_STYLE) & WS_SYSMENU, 0);
    // GetWindowRgn copies into a region that must already exist, hence the empty one. ERROR is its
    // answer for a window without a region, so the skin has not shaped this form.
    TRegionHandle region(CreateRectRgn(0, 0, 0, 0));
    EXPECT_EQ(GetWindowRgn(dst.form->GetHandle(), region.Get()), ERROR);
}

// Builds the expected image by hand and compares bytes, so a single property stored needlessly
// makes the test fail.
TEST(ProviderStreaming, ADefaultProviderStoresOnlyItsName)
{
    TCaptionScene scene;
    TNamedForm src(scene);
    src.provider->SetName(L"Plain");
    const TOwned<TMemoryStream> stream = Written(src.provider);
    TOwned<TMemoryStream> expected(New<TMemoryStream>());
    {
        // The writer buffers its output and flushes it when destroyed, so this block has to close
        // before the expected stream is compared.
        TWriter w(expected.get());
        w.WriteSignature();
        w.WriteStr(L"TsSkinProvider");
        w.WriteStr(L"Plain");
        // The first end mark closes the empty property list, the second the empty list of child
        // components.
        w.WriteListEnd();
        w.WriteListEnd();
    }
    EXPECT_EQ(BytesOf(stream.get()), BytesOf(expected.get()));

    // Read over a changed provider, the defaults are not written back: the
    // image holds none of them.
    TNamedForm dst(scene);
    // A fresh provider has 10 here, so a read that reset absent properties would turn the 3 into
    // 10.
    dst.provider->FSnapBuffer = 3;
    dst.provider->ReadComponent(stream.get());
    EXPECT_EQ(dst.provider->GetName(), L"Plain");
    EXPECT_EQ(dst.provider->FSnapBuffer, 3);
}

TEST(ProviderStreaming, ADamagedImageLeavesTheProviderAsItWas)
{
    TCaptionScene scene;
    TNamedForm src(scene);
    TsSkinProvider* p = src.provider;
    // These values differ from those of a fresh provider, for example 25 against 10, so a partly
    // applied image becomes visible.
    p->FSnapBuffer = 25;
    p->FCaptionAlignment = taRightJustify;
    p->FAddedTitle->SetText(L"Added");
    TitleButtonsOf(p)->Add()->Name = L"New";
    const TOwned<TBitmap> glyph = Pattern(4, 4);
    TitleIconOf(p)->SetGlyph(glyph.get());
    const TOwned<TMemoryStream> whole = Written(p);

    TNamedForm dst(scene);
    TitleButtonsOf(dst.provider)->Add()->Name = L"Old";
    // Compares the target with its state before any read: fresh values, the one button named Old,
    // and no loading state left behind by an exception.
    auto unchanged = [&] {
        const TsSkinProvider* q = dst.provider;
        return q->FSnapBuffer == 10 && q->FCaptionAlignment == taLeftJustify && q->FAddedTitle->Text.empty() &&
               TitleButtonsOf(q)->Count() == 1 && TitleButtonsOf(q)->Items(0)->Name == L"Old" &&
               TitleIconOf(q)->GetGlyph()->GetEmpty() && !TsSkinProvider::HasState(q, csLoading) &&
               q->GetName().empty();
    };
    // Tries each proper prefix, from no bytes to one short of the whole; an image of 200 bytes
    // would be cut at 0 to 199. The full length is left out because it reads without error.
    for (Int64 length = 0; length < whole->GetSize(); ++length) {
        const std::string bytes = BytesOf(whole.get()).substr(0, static_cast<size_t>(length));
        const TOwned<TMemoryStream> part = StreamOf(bytes);
        EXPECT_THROW(dst.provider->ReadComponent(part.get()), EReadError) << "cut at " << length;
        // Stops at the first failure, since the same provider serves all cuts and a change would
        // spoil the later checks.
        ASSERT_TRUE(unchanged()) << "cut at " << length;
    }
    const struct {
        const char* From;
        const char* To;
    } patches[] = {
        {"taRightJustify", "taRightJustif!"},   // a value the property does not know
        {"SnapBuffer", "SnapBuffeR"},           // a property the provider does not have
        {"TsSkinProvider", "TsSkinProvidex"},   // another class
    };
    // Each replacement is as long as the text it replaces, so stored string lengths and everything
    // behind them stay valid and only the name itself is wrong. SnapBuffeR differs in case alone,
    // so property names must match exactly.
    for (const auto& patch : patches) {
        std::string bytes = BytesOf(whole.get());
        const size_t at = bytes.find(patch.From);
        // Ends the test if the image lacks the text, because replacing at npos would throw
        // out_of_range.
        ASSERT_NE(at, std::string::npos) << patch.From;
        bytes.replace(at, strlen(patch.From), patch.To);
        const TOwned<TMemoryStream> s = StreamOf(bytes);
        EXPECT_THROW(dst.provider->ReadComponent(s.get()), EReadError) << patch.To;
        EXPECT_TRUE(unchanged()) << patch.To;
    }
    // The same provider now takes the intact image, which shows that the failed reads left nothing
    // that hinders a good one.
    dst.provider->ReadComponent(whole.get());
    EXPECT_EQ(dst.provider->FSnapBuffer, 25);
    EXPECT_EQ(dst.provider->FCaptionAlignment, taRightJustify);
    EXPECT_EQ(dst.provider->FAddedTitle->Text, L"Added");
    ASSERT_EQ(TitleButtonsOf(dst.provider)->Count(), 1);
    EXPECT_EQ(TitleButtonsOf(dst.provider)->Items(0)->Name, L"New");
}
