// Skinned menus, hooking and measuring: a form of the application with a
// main menu, a popup menu and a free-standing item tree, hooked when the
// skin loads and unhooked when it goes; handlers the application set are
// kept; the measured sizes of each item kind as a table, and the content
// size of multi-column popups.
#include "MenuScene.h"
#include "acAlphaImageList.h"
#include "sGraphUtils.h"
#include "Frames.h"

using namespace menu_scene;

namespace {

bool Ours(const TMenuItem* Item)
{
    return TsSkinableMenus::IsSkinnedDrawHandler(Item->OnAdvancedDrawItem) &&
           TsSkinableMenus::IsSkinnedMeasureHandler(Item->OnMeasureItem);
}

bool Unhooked(const TMenuItem* Item)
{
    return !TsSkinableMenus::IsSkinnedDrawHandler(Item->OnAdvancedDrawItem) &&
           !TsSkinableMenus::IsSkinnedMeasureHandler(Item->OnMeasureItem);
}

struct THookedMenus {
    TMainMenu* mainMenu;
    TMenuItem* file;      // top line
    TMenuItem* open;      // under it
    TMenuItem* recent;    // a submenu under it
    TMenuItem* recent1;
    TPopupMenu* popup;
    TMenuItem* cut;
    TMenuItem* paste;     // the application draws it itself
    TMenuItem* loose;     // a free-standing tree
    TMenuItem* looseChild;
    int appDraws = 0;
};

THookedMenus Build(TMenuScene& s)
{
    THookedMenus m{};
    m.mainMenu = New<TMainMenu>(s.form.get());
    s.form->SetMenu(m.mainMenu);
    m.file = s.Item(s.form.get(), L"&File", m.mainMenu->GetItems());
    m.open = s.Item(s.form.get(), L"&Open", m.file);
    m.recent = s.Item(s.form.get(), L"Recent", m.file);
    m.recent1 = s.Item(s.form.get(), L"one.txt", m.recent);
    m.popup = New<TPopupMenu>(s.form.get());
    m.cut = s.Item(s.form.get(), L"Cut", m.popup->GetItems());
    m.paste = s.Item(s.form.get(), L"Paste", m.popup->GetItems());
    m.paste->OnMeasureItem = [](TObject*, TCanvas*, int& w, int& h) {
        w = 111;
        h = 22;
    };
    m.loose = s.Item(s.form.get(), L"Loose", nullptr);
    m.looseChild = s.Item(s.form.get(), L"Child", m.loose);
    return m;
}

} // namespace

TEST(SkinnedMenusHooking, LoadingTheSkinHooksEveryMenuAndRemovingItUnhooksOnlyOurs)
{
    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace);
        ReplaceMenuHandlers = replace;
        TMenuScene s;
        THookedMenus m = Build(s);
        s.Load();
        // The menu bar: owner-drawn, its items with the line handlers.
        EXPECT_TRUE(m.mainMenu->GetOwnerDraw());
        EXPECT_TRUE(Ours(m.file));
        // Everything below it and every popup item with the popup handlers.
        for (TMenuItem* item : {m.open, m.recent, m.recent1, m.cut, m.looseChild})
            EXPECT_TRUE(Ours(item)) << item->GetCaption();
        // The free-standing root itself is not changed.
        EXPECT_TRUE(Unhooked(m.loose));
        EXPECT_TRUE(m.popup->GetOwnerDraw());
        EXPECT_TRUE(m.popup->GetMenuAnimation().Contains(maNone));
        // The application's own handler stays unless replacing is asked for.
        EXPECT_EQ(TsSkinableMenus::IsSkinnedMeasureHandler(m.paste->OnMeasureItem), replace);
        EXPECT_TRUE(TsSkinableMenus::IsSkinnedDrawHandler(m.paste->OnAdvancedDrawItem));

        // Hooking twice changes nothing.
        s.Menus()->InitItems(true);
        EXPECT_TRUE(Ours(m.open));

        s.manager->SetActive(false);
        EXPECT_FALSE(s.Menus()->GetActive());
        EXPECT_FALSE(m.mainMenu->GetOwnerDraw());
        EXPECT_FALSE(m.popup->GetOwnerDraw());
        EXPECT_FALSE(m.popup->GetMenuAnimation().Contains(maNone));
        for (TMenuItem* item : {m.file, m.open, m.recent, m.recent1, m.cut, m.looseChild})
            EXPECT_TRUE(Unhooked(item)) << item->GetCaption();
        // Ours went; the application's stayed.
        EXPECT_FALSE(m.paste->OnAdvancedDrawItem);
        if (!replace) {
            ASSERT_TRUE(m.paste->OnMeasureItem);
            int w = 0, h = 0;
            m.paste->OnMeasureItem(m.paste, nullptr, w, h);
            EXPECT_EQ(w, 111);
        } else
            EXPECT_FALSE(m.paste->OnMeasureItem);
    }
    ReplaceMenuHandlers = false;
}

TEST(SkinnedMenusHooking, WithoutSkinnedPopupsNothingChanges)
{
    TMenuScene s;
    THookedMenus m = Build(s);
    s.manager->SetSkinnedPopups(false);
    s.Load();
    EXPECT_FALSE(m.mainMenu->GetOwnerDraw());
    EXPECT_FALSE(m.popup->GetOwnerDraw());
    for (TMenuItem* item : {m.file, m.open, m.recent1, m.cut, m.looseChild})
        EXPECT_TRUE(Unhooked(item)) << item->GetCaption();
    // Asked directly, the menu line is left as it is, owner-draw included.
    s.Menus()->InitMenuLine(m.mainMenu, true);
    EXPECT_FALSE(m.mainMenu->GetOwnerDraw());
    EXPECT_TRUE(Unhooked(m.file));
    // A single item asked for follows the same rule, but a top-line item
    // gets its handlers whatever the option says.
    s.Menus()->InitItem(m.open, true);
    EXPECT_TRUE(Unhooked(m.open));
    s.Menus()->InitItem(m.file, true);
    EXPECT_TRUE(Ours(m.file));
}

// Switched while a skin is shown, the option takes effect at once.
TEST(SkinnedMenusHooking, SkinnedPopupsSwitchedAtRunTime)
{
    TMenuScene s;
    THookedMenus m = Build(s);
    s.Load();
    ASSERT_TRUE(m.popup->GetOwnerDraw());
    s.manager->SetSkinnedPopups(false);
    EXPECT_FALSE(m.mainMenu->GetOwnerDraw());
    EXPECT_FALSE(m.popup->GetOwnerDraw());
    for (TMenuItem* item : {m.file, m.open, m.recent1, m.cut, m.looseChild})
        EXPECT_TRUE(Unhooked(item)) << item->GetCaption();
    s.manager->SetSkinnedPopups(true);
    EXPECT_TRUE(m.mainMenu->GetOwnerDraw());
    EXPECT_TRUE(m.popup->GetOwnerDraw());
    for (TMenuItem* item : {m.file, m.open, m.recent1, m.cut, m.looseChild})
        EXPECT_TRUE(Ours(item)) << item->GetCaption();
}

// Whatever the skin did while the option was off (a first load, a reload),
// switching it on skins the menus.
TEST(SkinnedMenusHooking, SkinnedPopupsOnAfterALoadWhileOff)
{
    for (const bool loadedBefore : {false, true}) {
        SCOPED_TRACE(loadedBefore ? "reloaded while off" : "first loaded while off");
        TMenuScene s;
        THookedMenus m = Build(s);
        if (loadedBefore)
            s.Load();
        s.manager->SetSkinnedPopups(false);
        s.Load();
        ASSERT_FALSE(m.popup->GetOwnerDraw());
        s.manager->SetSkinnedPopups(true);
        EXPECT_TRUE(m.mainMenu->GetOwnerDraw());
        EXPECT_TRUE(m.popup->GetOwnerDraw());
        for (TMenuItem* item : {m.file, m.open, m.recent1, m.cut, m.looseChild})
            EXPECT_TRUE(Ours(item)) << item->GetCaption();
    }
}

TEST(SkinnedMenusHooking, ItemKindsAndColumns)
{
    TMenuScene s;
    TPopupMenu* popup = New<TPopupMenu>(s.form.get());
    TMenuItem* root = popup->GetItems();
    TMenuItem* a = s.Item(s.form.get(), L"A", root);
    TMenuItem* b = s.Item(s.form.get(), L"--", root);
    TMenuItem* c = s.Item(s.form.get(), L"-", root);
    TMenuItem* d = s.Item(s.form.get(), L"-Title-", root);
    TMenuItem* e = s.Item(s.form.get(), L"E", root);
    e->SetBreak(mbBarBreak);
    TMenuItem* f = s.Item(s.form.get(), L"F", root);
    EXPECT_FALSE(IsCaptionItem(a));
    EXPECT_TRUE(IsCaptionItem(b));   // two minus signs: a caption with no text
    EXPECT_FALSE(IsCaptionItem(c));  // a divider
    EXPECT_TRUE(IsCaptionItem(d));
    for (TMenuItem* item : {a, b, c, d})
        EXPECT_FALSE(IsInLaterColumn(item));
    EXPECT_TRUE(IsInLaterColumn(e));
    EXPECT_TRUE(IsInLaterColumn(f));
    // A break on the first item starts no later column.
    a->SetBreak(mbBreak);
    e->SetBreak(mbNone);
    EXPECT_FALSE(IsInLaterColumn(f));
}

// ---------------------------------------------------------------------------

TEST(SkinnedMenusMeasuring, EachItemKindAsATable)
{
    for (const char* skin : {"Menus", "MenusNoMain"}) {
        SCOPED_TRACE(skin);
        TMenuScene s(skin);
        TPopupMenu* popup = New<TPopupMenu>(s.form.get());
        TMenuItem* root = popup->GetItems();
        s.Load();
        TsSkinableMenus* menus = s.Menus();
        const bool noBorder = std::string(skin) == "MenusNoMain";
        EXPECT_EQ(menus->NoBorder(), noBorder);
        EXPECT_EQ(menus->RealBorderWidth(), noBorder ? 0 : 3);
        EXPECT_EQ(menus->GetSkinBorderWidth(), noBorder ? 0 : 3);

        TMeasureCanvas mc;
        const int th = mc.Extent(L"Wg").cy;
        const int margin = 2, spacing = 8, glyph = 16;
        const int borderCut = noBorder ? 6 : 0;
        TOwned<TImageList> images(New<TImageList>(nullptr));
        images->SetSize(24, 24);
        TOwned<TImageList> subImages(New<TImageList>(nullptr));
        subImages->SetSize(12, 12);

        struct Row {
            const wchar_t* name;
            std::function<TMenuItem*()> make;
            int width, height;
        };
        auto plain = [&](const wchar_t* caption) {
            return [&s, root, caption] { return s.Item(s.form.get(), caption, root); };
        };
        const Row rows[] = {
            {L"divider", plain(L"-"), 2 * glyph + 3 * margin + spacing, 2},
            {L"caption", plain(L"-Title-"), 2 * glyph + mc.Extent(L"-Title-").cx + 3 * margin + spacing - borderCut,
             th + 2 * margin + 3},
            {L"normal with shortcut",
             [&] {
                 TMenuItem* i = s.Item(s.form.get(), L"Open", root);
                 i->SetShortCut(ShortCut('O', TShiftState{ssCtrl}));
                 return i;
             },
             2 * glyph + mc.Extent(L"OpenCtrl+O").cx + 3 * margin + spacing - borderCut,
             std::max(th, glyph) + 2 * margin + 2},
            {L"bitmap glyph",
             [&] {
                 TMenuItem* i = s.Item(s.form.get(), L"Pic", root);
                 i->GetBitmap()->SetSize(20, 30);
                 return i;
             },
             2 * 20 + mc.Extent(L"Pic").cx + 3 * margin + spacing - borderCut, std::max(th, 30) + 2 * margin + 2},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << std::string(row.name, row.name + wcslen(row.name)));
            TMenuItem* item = row.make();
            int w = -1, h = -1;
            menus->sMeasureItem(item, &mc.canvas, w, h);
            EXPECT_NEAR(w, row.width, 1);
            EXPECT_EQ(h, row.height);
            EXPECT_TRUE(SkinnedMenuMeasured);
        }

        // The menu's images, and the parent's submenu images (whose height
        // does not count: the text decides).
        popup->SetImages(images.get());
        TMenuItem* imaged = s.Item(s.form.get(), L"Img", root);
        int w = 0, h = 0;
        menus->sMeasureItem(imaged, &mc.canvas, w, h);
        EXPECT_NEAR(w, 2 * 24 + mc.Extent(L"Img").cx + 3 * margin + spacing - borderCut, 1);
        EXPECT_EQ(h, std::max(th, 24) + 2 * margin + 2);
        TMenuItem* parent = s.Item(s.form.get(), L"Sub", root);
        parent->SetSubMenuImages(subImages.get());
        TMenuItem* sub = s.Item(s.form.get(), L"Inner", parent);
        menus->sMeasureItem(sub, &mc.canvas, w, h);
        EXPECT_NEAR(w, 2 * 12 + mc.Extent(L"Inner").cx + 3 * margin + spacing - borderCut, 1);
        EXPECT_EQ(h, th + 2 * margin + 2);

        // A default item is measured in bold.
        popup->SetImages(nullptr);
        TMenuItem* bold = s.Item(s.form.get(), L"Default item", root);
        bold->SetDefault(true);
        menus->sMeasureItem(bold, &mc.canvas, w, h);
        EXPECT_NEAR(w, 2 * glyph + mc.Extent(L"Default item", true).cx + 3 * margin + spacing - borderCut, 1);
        ClearMenuInfoCache();
    }
}

TEST(SkinnedMenusMeasuring, ExtraLineWidensFirstColumnItemsOnly)
{
    TMenuScene s;
    s.manager->MenuSupport()->UseExtraLine = true;
    TPopupMenu* popup = New<TPopupMenu>(s.form.get());
    TMenuItem* root = popup->GetItems();
    TMenuItem* first = s.Item(s.form.get(), L"First", root);
    TMenuItem* second = s.Item(s.form.get(), L"Second", root);
    TMenuItem* later = s.Item(s.form.get(), L"Later", root);
    later->SetBreak(mbBreak);
    TPopupMenu* select = New<TPopupMenu>(s.form.get());
    TMenuItem* selectFirst = s.Item(s.form.get(), L"Choose", select->GetItems());
    selectFirst->SetName(L"SkinSelectItem");
    TMenuItem* selectSecond = s.Item(s.form.get(), L"Second", select->GetItems());
    s.Load();
    TsSkinableMenus* menus = s.Menus();
    TMeasureCanvas mc;
    auto width = [&](TMenuItem* item) {
        int w = 0, h = 0;
        menus->sMeasureItem(item, &mc.canvas, w, h);
        return w;
    };
    auto plainWidth = [&](const wchar_t* text) { return 2 * 16 + mc.Extent(text).cx + 3 * 2 + 8; };
    const struct {
        bool useExtraLine;
        TMenuItem* item;
        const wchar_t* text;
        int extra;
    } rows[] = {
        {true, first, L"First", 32},
        {true, second, L"Second", 32},
        {true, later, L"Later", 0},          // a later column
        {true, selectSecond, L"Second", 0},  // the skin-select popup never has it
        {false, first, L"First", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.useExtraLine << std::string(row.text, row.text + wcslen(row.text)));
        ClearMenuInfoCache();
        s.manager->MenuSupport()->UseExtraLine = row.useExtraLine;
        EXPECT_NEAR(width(row.item), plainWidth(row.text) + row.extra, 1);
        PacMenuInfo mi = FindCachedMenuInfo(row.item->GetParent()->Items(0));
        ASSERT_NE(mi, nullptr);
        EXPECT_EQ(mi->HaveExtraLine, row.item->GetParent() != select->GetItems());
        EXPECT_EQ(menus->ExtraWidth(mi), row.useExtraLine && mi->HaveExtraLine ? 32 : 0);
    }
    EXPECT_EQ(menus->ExtraWidth(nullptr), 0);

    // The application names the strip's section, caption and glyph.
    ClearMenuInfoCache();
    s.manager->MenuSupport()->UseExtraLine = true;
    int asked = 0;
    s.manager->OnGetPopupLineData = [&](TMenuItem* firstItem, String& section, String& caption, TBitmap*& glyph,
                                        bool& visible) {
        ++asked;
        EXPECT_EQ(firstItem, first);
        EXPECT_EQ(section, L"EXTRALINE");
        caption = L"&Tools";
        glyph = nullptr;
        visible = false;
    };
    EXPECT_NEAR(width(first), plainWidth(L"First"), 1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ExtraLineCaption, L"Tools");
    s.manager->OnGetPopupLineData = nullptr;
    ClearMenuInfoCache();
}

TEST(SkinnedMenusMeasuring, PopupSizeOfSeveralColumns)
{
    TMenuScene s;
    TPopupMenu* popup = New<TPopupMenu>(s.form.get());
    TMenuItem* root = popup->GetItems();
    TMenuItem* a = s.Item(s.form.get(), L"Alpha", root);
    TMenuItem* b = s.Item(s.form.get(), L"-", root);
    TMenuItem* c = s.Item(s.form.get(), L"Gamma item", root);
    TMenuItem* d = s.Item(s.form.get(), L"Delta", root);
    d->SetBreak(mbBarBreak);
    TMenuItem* hidden = s.Item(s.form.get(), L"A very long hidden item", root);
    hidden->SetVisible(false);
    s.Load();
    TsSkinableMenus* menus = s.Menus();
    TMeasureCanvas mc;
    auto measure = [&](TMenuItem* i) {
        int w = 0, h = 0;
        menus->sMeasureItem(i, &mc.canvas, w, h);
        return std::pair(w, h);
    };
    const int first = measure(a).second + measure(b).second + measure(c).second;
    const int second = measure(d).second;
    EXPECT_EQ(menus->PopupHeight(&mc.canvas, a), std::max(first, second));
    const int firstWidth = std::max({measure(a).first, measure(b).first, measure(c).first}) + 12;
    const int secondWidth = measure(d).first + 12;
    EXPECT_EQ(menus->PopupWidth(&mc.canvas, a), firstWidth + 4 + secondWidth);
    // A canvas with an area of its own answers its width.
    TOwned<TBitmap> area(MakeBitmap32(77, 40));
    EXPECT_EQ(menus->PopupWidth(area->GetCanvas(), a), 77);
    ClearMenuInfoCache();
}

TEST(SkinnedMenusCache, RecordsStayWhereTheyAreWhileOthersAreAdded)
{
    TMenuScene s;
    s.Load();
    TsSkinableMenus* menus = s.Menus();
    std::vector<TPopupMenu*> popups;
    std::vector<PacMenuInfo> held;
    for (int i = 0; i < 40; ++i) {
        popups.push_back(New<TPopupMenu>(s.form.get()));
        TMenuItem* item = s.Item(s.form.get(), L"Item", popups.back()->GetItems());
        TMeasureCanvas mc;
        int w = 0, h = 0;
        menus->sMeasureItem(item, &mc.canvas, w, h);
        held.push_back(FindCachedMenuInfo(item));
        ASSERT_NE(held.back(), nullptr);
    }
    // Every record handed out earlier is still the one for its popup.
    for (size_t i = 0; i < held.size(); ++i) {
        EXPECT_TRUE(IsCachedMenuInfo(held[i]));
        EXPECT_EQ(held[i]->FirstItem, popups[i]->GetItems()->Items(0));
    }
    ClearMenuInfoCache();
    EXPECT_FALSE(IsCachedMenuInfo(held[0]));
    // A posted border request for an item that is no longer cached is ignored.
    EXPECT_FALSE(HandleMenuBorderMessage(MenuBorderItemMessage, reinterpret_cast<LPARAM>(popups[0]->GetItems()->Items(0))));
    EXPECT_FALSE(HandleMenuBorderMessage(MenuBorderItemMessage, 0x12345678));
}

TEST(SkinnedMenusFont, TheMenuSupportsFontFeedsTheSharedMenuFont)
{
    TMenuScene s;
    s.Load();
    TacMenuSupport* support = s.manager->MenuSupport();
    ASSERT_EQ(SharedMenuFont, nullptr);
    TOwned<TFont> font(New<TFont>());
    font->SetName(L"Courier New");
    font->SetHeight(-15);
    support->SetFont(font.get());
    ASSERT_NE(SharedMenuFont, nullptr);
    EXPECT_EQ(SharedMenuFont->GetName(), L"Courier New");
    EXPECT_EQ(s.Menus()->GetCaptionFont(), SharedMenuFont);
    // Items are measured and drawn in it.
    TPopupMenu* popup = New<TPopupMenu>(s.form.get());
    TMenuItem* item = s.Item(s.form.get(), L"Alpha", popup->GetItems());
    TMeasureCanvas c;
    s.Menus()->InitItemFont(&c.canvas, item, false, false);
    EXPECT_EQ(c.canvas.GetFont()->GetName(), L"Courier New");
    EXPECT_EQ(c.canvas.GetFont()->GetHeight(), -15);
    // Custom font off and no font name from the manager: the shared font goes.
    support->SetCustomFont(false);
    EXPECT_EQ(SharedMenuFont, nullptr);
    // On: made again from Font, which keeps its own name when the manager
    // gives none.
    support->SetCustomFont(true);
    ASSERT_NE(SharedMenuFont, nullptr);
    EXPECT_EQ(SharedMenuFont->GetName(), L"Courier New");
    // The support goes with the manager: the shared font is freed once and
    // left empty (the unit's shut-down finds nothing to free).
    s.manager.reset();
    EXPECT_EQ(SharedMenuFont, nullptr);
}

TEST(SkinnedMenusFont, ItemsOfAFramesMenuTakeTheFramesCharset)
{
    TMenuScene s;
    auto* frame = New<TCustomFrame>(s.form.get());
    frame->GetFont()->SetCharset(GREEK_CHARSET);
    TPopupMenu* framePopup = New<TPopupMenu>(frame);
    TMenuItem* inFrame = s.Item(frame, L"Alpha", framePopup->GetItems());
    TPopupMenu* formPopup = New<TPopupMenu>(s.form.get());
    TMenuItem* inForm = s.Item(s.form.get(), L"Beta", formPopup->GetItems());
    s.Load();
    // Hooked like the form's own menus.
    EXPECT_TRUE(TsSkinableMenus::IsSkinnedDrawHandler(inFrame->OnAdvancedDrawItem));
    TMeasureCanvas c;
    s.Menus()->InitItemFont(&c.canvas, inFrame, false, false);
    EXPECT_EQ(c.canvas.GetFont()->GetCharset(), GREEK_CHARSET);
    s.Menus()->InitItemFont(&c.canvas, inForm, false, false);
    EXPECT_EQ(c.canvas.GetFont()->GetCharset(), Screen->GetMenuFont()->GetCharset());
}

TEST(SkinnedMenusFont, AManagerMadeInCodeNamesTheIconStrip)
{
    TOwned<TsSkinManager> manager(New<TsSkinManager>(nullptr));
    EXPECT_EQ(manager->MenuSupport()->IcoLineSkin, L"ICOLINE");
}
