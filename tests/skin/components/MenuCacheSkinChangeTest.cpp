// The measured records of the skinned popups hold the sizes of the skin
// they were measured with: a skinned form forgets them when its skin is
// loaded or removed, whether the form was skinned at that moment or not.
#include "MenuScene.h"
#include "sSkinProvider.h"
#include "OwnMessages.h"

using namespace menu_scene;

TEST(SkinnedMenusCache, AFormForgetsTheMeasuredPopupsWhenItsSkinChanges)
{
    const struct {
        const char* Case;
        int Command;
        bool FormSkinned;
    } rows[] = {
        {"skin removed", SKC_SKIN_REMOVED, true},
        {"skin loaded", SKC_SKIN_LOADED, true},
        {"skin loaded on a form not skinned yet", SKC_SKIN_LOADED, false},
    };
    TMenuScene s;
    s.Load();
    s.form->Show();
    auto* provider = New<TsSkinProvider>(s.form.get());
    provider->FCommonData->SetSkinManager(s.manager.get());
    provider->FCommonData->UpdateIndexes(true);
    provider->PrepareForm();
    testing_support::PumpMessages();
    // The menu skin has no form section: any section skins the form.
    const int formSection = s.manager->GetSkinIndex(L"MENUITEM");
    provider->FCommonData->SkinIndex = formSection;
    auto* popup = New<TPopupMenu>(s.form.get());
    TMenuItem* item = s.Item(s.form.get(), L"Item", popup->GetItems());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        TMeasureCanvas mc;
        int w = 0, h = 0;
        s.Menus()->sMeasureItem(item, &mc.canvas, w, h);
        ASSERT_NE(FindCachedMenuInfo(item), nullptr);
        provider->FCommonData->SkinIndex = row.FormSkinned ? formSection : -1;
        ASSERT_EQ(provider->FCommonData->Skinned(false), row.FormSkinned);
        SendOwnMessage(s.form->GetHandle(), SkinCommandMessage, SkinCommandWParam(row.Command),
                     reinterpret_cast<LPARAM>(s.manager.get()));
        EXPECT_EQ(FindCachedMenuInfo(item), nullptr);
        provider->FCommonData->SkinIndex = formSection;
    }
    // Another manager's skin leaves the records alone.
    TOwned<TsSkinManager> other(New<TsSkinManager>(nullptr));
    TMeasureCanvas mc;
    int w = 0, h = 0;
    s.Menus()->sMeasureItem(item, &mc.canvas, w, h);
    SendOwnMessage(s.form->GetHandle(), SkinCommandMessage, SkinCommandWParam(SKC_SKIN_REMOVED),
                 reinterpret_cast<LPARAM>(other.get()));
    EXPECT_NE(FindCachedMenuInfo(item), nullptr);
}
