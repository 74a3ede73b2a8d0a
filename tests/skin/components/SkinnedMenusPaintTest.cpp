// Skinned menus, the prepared popup background and items painted into
// 32-bit DIBs: frame, icon strip, extra line and corner runs of the
// background; normal and hot items over it; a skin without "MAINMENU".
#include "KeyedList.h"
#include "MenuScene.h"
#include "sGraphUtils.h"
#include "sSkinProvider.h"
#include <vector>

using namespace menu_scene;

namespace {

// 0x00RRGGBB of a described #RRGGBB.
constexpr Cardinal Frame = 0x304050, Background = 0xE8E0D0, IconStrip = 0xB0C0E0, ExtraLine = 0x802020,
                   Hot = 0x2050B0;

Cardinal At(TBitmap* Bmp, int X, int Y)
{
    return GetBitmap32Pixel(Bmp, X, Y) & 0xFFFFFF;
}

bool Near(Cardinal Actual, Cardinal Expected, int Tolerance)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((Actual >> shift) & 0xFF) - static_cast<int>((Expected >> shift) & 0xFF)) >
            Tolerance)
            return false;
    return true;
}

} // namespace

TEST(SkinnedMenusPainting, BackgroundHoldsFrameStripExtraLineAndCorners)
{
    for (bool extraLine : {false, true}) {
        SCOPED_TRACE(extraLine);
        TMenuScene s;
        s.manager->MenuSupport()->UseExtraLine = extraLine;
        TPopupMenu* popup = New<TPopupMenu>(s.form.get());
        TMenuItem* first = s.Item(s.form.get(), L"First", popup->GetItems());
        s.Load();
        TsSkinableMenus* menus = s.Menus();
        ClearMenuInfoCache();
        MenuInfoCache.push_back(std::make_unique<TacMenuInfo>());
        PacMenuInfo mi = MenuInfoCache.back().get();
        menus->PrepareMenuBG(mi, first, 140, 90, nullptr);
        ASSERT_NE(mi->Bmp, nullptr);
        TBitmap* bmp = mi->Bmp.get();
        EXPECT_EQ(mi->FirstItem, first);
        EXPECT_EQ(mi->HaveExtraLine, true);
        const int shift = extraLine ? 32 : 0;
        EXPECT_EQ(IcoLineWidth, 3 + 2 + 16 + 8 - 3);
        EXPECT_EQ(At(bmp, 1, 45), Frame);          // the frame's left edge
        EXPECT_EQ(At(bmp, 138, 45), Frame);        // and right edge
        EXPECT_EQ(At(bmp, 3 + shift + 10, 45), IconStrip);
        EXPECT_EQ(At(bmp, 100, 45), Background);
        if (extraLine)
            EXPECT_EQ(At(bmp, 5, 20), ExtraLine);
        // The key-colour corner of the frame image is cut from the region.
        ASSERT_FALSE(menus->ArOR.empty());
        EXPECT_EQ(menus->ArOR.front().left, 0);
        EXPECT_EQ(menus->ArOR.front().top, 0);
        ClearMenuInfoCache();
    }
}

// A form with a menu bar ("&File" over "Open") under a skin provider, whose
// cache a bar item paints into from the menu line's picture (0x665544), and
// the place of a bar item that reads the menu line from its origin.
struct TMenuBarScene {
    TMenuScene s;
    TMenuItem* File = nullptr;
    TsSkinProvider* Provider = nullptr;
    TBitmap* Cache = nullptr;
    TRect Item;

    TMenuBarScene()
    {
        TMainMenu* mainMenu = New<TMainMenu>(s.form.get());
        File = s.Item(s.form.get(), L"&File", mainMenu->GetItems());
        s.Item(s.form.get(), L"Open", File);
        s.form->SetMenu(mainMenu);
        s.Load();
        s.form->Show();
        Provider = New<TsSkinProvider>(s.form.get());
        Provider->FCommonData->SetSkinManager(s.manager.get());
        Provider->FCommonData->EnsureCacheBmp();
        Cache = Provider->FCommonData->FCacheBmp;
        Cache->SetSize(320, 240);
        Provider->MenuLineBmp->SetSize(320, 24);
        PaintSolidRect(Provider->MenuLineBmp->GetCanvas()->GetHandle(), TRect(0, 0, 320, 24), 0x665544);
        HWND wnd = s.form->GetHandle();
        const int border = GetSystemMetrics(SM_CXFRAME);
        const bool hasCaption = (GetWindowLongW(wnd, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
        const int top = hasCaption ? GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) : 0;
        const int left = border + Provider->ShadowSize().left;
        Item = TRect(left, top, left + 60, top + 20);
    }
};

TEST(SkinnedMenusPainting, ItemsPaintOverTheBackgroundNormalAndHot)
{
    for (const char* skin : {"Menus", "MenusNoMain"}) {
        SCOPED_TRACE(skin);
        const bool noMain = std::string(skin) == "MenusNoMain";
        TMenuScene s(skin);
        TPopupMenu* popup = New<TPopupMenu>(s.form.get());
        TMenuItem* a = s.Item(s.form.get(), L"Alpha", popup->GetItems());
        TMenuItem* b = s.Item(s.form.get(), L"Beta", popup->GetItems());
        s.Load();
        TsSkinableMenus* menus = s.Menus();
        ClearMenuInfoCache();
        TOwned<TBitmap> canvasBmp(MakeBitmap32(150, 60));
        // The background is prepared at the size the canvas gives.
        menus->sAdvancedDrawItem(a, canvasBmp->GetCanvas(), TRect(0, 0, 150, 24), 0);
        menus->sAdvancedDrawItem(b, canvasBmp->GetCanvas(), TRect(0, 24, 150, 48), odSelected);
        PacMenuInfo mi = FindCachedMenuInfo(a);
        ASSERT_NE(mi, nullptr);
        ASSERT_NE(mi->Bmp, nullptr);
        // Right of the text: the normal item shows the background, the hot one its colour.
        if (!noMain)
            EXPECT_EQ(At(canvasBmp.get(), 140, 12), Background);
        EXPECT_EQ(At(canvasBmp.get(), 140, 36), Hot);
        testing_support::PumpMessages();
        ClearMenuInfoCache();
    }
}

TEST(SkinnedMenusPainting, MenuBarItemsPaintFromTheMenuLineIntoTheFormsCache)
{
    TMenuBarScene bar;
    TMenuItem* file = bar.File;
    TsSkinProvider* provider = bar.Provider;
    TBitmap* cache = bar.Cache;
    const TRect item = bar.Item;
    // The menu line's own picture: one colour of its own.
    constexpr Cardinal Line = 0x445566, LineText = 0x203040;
    TsSkinableMenus* menus = bar.s.Menus();
    ASSERT_TRUE(TsSkinableMenus::IsSkinnedDrawHandler(file->OnAdvancedDrawItem));
    for (bool hot : {false, true}) {
        SCOPED_TRACE(hot);
        PaintSolidRect(cache->GetCanvas()->GetHandle(), TRect(0, 0, 320, 240), clBlack);
        menus->MenuProvider = provider;
        file->OnAdvancedDrawItem(file, cache->GetCanvas(), item, hot ? odSelected : 0);
        menus->MenuProvider = nullptr;
        // Left of the centred caption: the menu line, or the hot item's colour.
        EXPECT_EQ(At(cache, item.left + 2, item.top + 10), hot ? Hot : Line);
        // The caption in the menu line's text colour (normal state).
        if (!hot) {
            bool text = false;
            for (int y = item.top; y < item.bottom && !text; ++y)
                for (int x = item.left; x < item.right && !text; ++x)
                    text = Near(At(cache, x, y), LineText, 12);
            EXPECT_TRUE(text);
        }
        // Nothing outside the item.
        EXPECT_EQ(At(cache, item.right + 2, item.top + 10), 0u);
    }
}

// A menu-bar item painted outside the form's image reads the menu line at
// its place in the window less the frame the system draws (a sizing frame,
// or the thinner dialog frame of a fixed-border form) and the caption, and
// 4 pixels lower when a maximised form's title is taller than the system's.
// The menu line is a picture whose every pixel tells its own place.
TEST(SkinnedMenusPainting, MenuBarItemsReadTheMenuLineAtTheFormsOwnFrame)
{
    const struct {
        const char* Name;
        TBorderStyle Border;
        bool TallerTitle;   // the provider's extended system title
        int FrameMetric;
        int ExtraTop;
    } cases[] = {
        {"sizeable", bsSizeable, false, SM_CXFRAME, 0},
        {"fixed border", bsSingle, false, SM_CXDLGFRAME, 0},
        {"taller title", bsSizeable, true, SM_CXFRAME, 4},
    };
    ASSERT_NE(GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CXDLGFRAME)) << "the cases need distinct frames";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMenuScene s;
        TMainMenu* mainMenu = New<TMainMenu>(s.form.get());
        TMenuItem* file = s.Item(s.form.get(), L"&File", mainMenu->GetItems());
        s.form->SetMenu(mainMenu);
        s.form->SetBorderStyle(c.Border);
        s.Load();
        s.form->Show();
        HWND wnd = s.form->GetHandle();
        const LONG style = GetWindowLongW(wnd, GWL_STYLE);
        ASSERT_EQ(style & WS_CAPTION, WS_CAPTION);
        ASSERT_EQ((style & WS_THICKFRAME) != 0, c.Border == bsSizeable);
        auto* provider = New<TsSkinProvider>(s.form.get());
        provider->FCommonData->SetSkinManager(s.manager.get());
        provider->FCommonData->EnsureCacheBmp();
        provider->FCommonData->FCacheBmp->SetSize(320, 240);
        provider->FSysExHeight = c.TallerTitle;
        provider->MenuLineBmp->SetSize(200, 60);
        HDC line = provider->MenuLineBmp->GetCanvas()->GetHandle();
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 200; ++x)
                SetPixel(line, x, y, RGB(x, y, 0x5A));
        // An item whose place in the window is (20, 10) within the menu line.
        const int frame = GetSystemMetrics(c.FrameMetric);
        const int top = GetSystemMetrics(SM_CYCAPTION) + frame + 10 - c.ExtraTop;
        const TRect item(frame + 20, top, frame + 80, top + 20);
        TOwned<TBitmap> target(MakeBitmap32(300, 200));
        TsSkinableMenus* menus = s.Menus();
        menus->MenuProvider = provider;
        file->OnAdvancedDrawItem(file, target->GetCanvas(), item, 0);
        menus->MenuProvider = nullptr;
        EXPECT_EQ(At(target.get(), item.left + 2, item.top + 3), (22u << 16) | (13u << 8) | 0x5A);
    }
}

// A menu-bar item painted without keyboard cues (odNoAccel) shows its
// caption without the prefix's underline: "&File" looks as "File" does. With
// the cues on, the letter after the prefix is underlined.
TEST(SkinnedMenusPainting, AMenuBarItemWithoutCuesHidesThePrefix)
{
    TMenuBarScene bar;
    TMenuItem* file = bar.File;
    TsSkinProvider* provider = bar.Provider;
    TBitmap* cache = bar.Cache;
    const TRect item = bar.Item;
    TsSkinableMenus* menus = bar.s.Menus();
    const auto paint = [&](const wchar_t* Caption, TOwnerDrawState State) {
        file->SetCaption(Caption);
        PaintSolidRect(cache->GetCanvas()->GetHandle(), TRect(0, 0, 320, 240), clBlack);
        menus->MenuProvider = provider;
        file->OnAdvancedDrawItem(file, cache->GetCanvas(), item, State);
        menus->MenuProvider = nullptr;
        std::vector<Cardinal> pixels;
        for (int y = item.top; y < item.bottom; ++y)
            for (int x = item.left; x < item.right; ++x)
                pixels.push_back(At(cache, x, y));
        return pixels;
    };
    const struct {
        const char* Name;
        TOwnerDrawState State;
        bool LooksPlain;
    } rows[] = {{"cues hidden", odNoAccel, true}, {"cues shown", 0, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(paint(L"&File", row.State) == paint(L"File", row.State), row.LooksPlain);
    }
    file->SetCaption(L"&File");
}

// The texts at an item's right, a shortcut and the part of a caption after
// a tab, end 8 pixels short of the item's right edge, whole, with or without
// the extra line at the popup's left (which the item's own picture already
// leaves out).
// The first and last columns, from FromX on within R, that hold ink of
// Colour; -1 for the last when there is none.
static std::pair<int, int> InkColumns(TBitmap* Bmp, const TRect& R, int FromX, Cardinal Colour)
{
    int left = R.right, right = -1;
    for (int y = R.top; y < R.bottom; ++y)
        for (int x = FromX; x < R.right; ++x)
            if (Near(At(Bmp, x, y), Colour, 12)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

// The item, its menu loaded, drawn alone in R of a fresh 220 x 30 picture.
static TOwned<TBitmap> DrawnAlone(TMenuScene& S, TMenuItem* Item, const TRect& R)
{
    S.Load();
    ClearMenuInfoCache();
    TOwned<TBitmap> bmp(MakeBitmap32(220, 30));
    S.Menus()->sAdvancedDrawItem(Item, bmp->GetCanvas(), R, 0);
    return bmp;
}

TEST(SkinnedMenusPainting, RightHandTextsEndShortOfTheItemsRightEdge)
{
    constexpr Cardinal Text = 0x102030;
    const struct {
        const char* Name;
        const wchar_t* Caption;
        TShortCut Key;
        const wchar_t* RightText;   // written alone, for its width
    } rows[] = {
        {"shortcut", L"Open", ShortCut('O', TShiftState{ssCtrl}), L"Ctrl+O"},
        {"text after a tab", L"Save\tF12", scNone, L"F12"},
    };
    for (bool extraLine : {false, true})
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.Name) + (extraLine ? ", extra line" : ""));
            TMenuScene s;
            s.manager->MenuSupport()->UseExtraLine = extraLine;
            TPopupMenu* popup = New<TPopupMenu>(s.form.get());
            TMenuItem* item = s.Item(s.form.get(), row.Caption, popup->GetItems());
            item->SetShortCut(row.Key);
            const TRect r(0, 0, 220, 24);
            TOwned<TBitmap> canvasBmp = DrawnAlone(s, item, r);
            ASSERT_EQ(s.Menus()->ExtraWidth(FindCachedMenuInfo(item)), extraLine ? 32 : 0);
            // The ink of the right-hand text: the text colour right of the
            // item's middle.
            const auto [left, right] = InkColumns(canvasBmp.get(), r, r.right / 2, Text);
            TMeasureCanvas m;
            const int width = m.Extent(row.RightText).cx;
            EXPECT_GE(right, 0) << "the right-hand text is drawn";
            // Its ink ends within the last letter's side bearing of the place.
            EXPECT_LE(right, r.right - 8);
            EXPECT_GE(right, r.right - 8 - 5);
            EXPECT_GE(right - left + 1, width - 5) << "it is not cut";
            testing_support::PumpMessages();
            ClearMenuInfoCache();
        }
}

// A caption that begins with character 8 is written without it, aligned
// right and padded with six spaces: its ink ends six spaces short of the
// item's right edge.
TEST(SkinnedMenusPainting, ACaptionBeginningWithCharacterEightIsRightAligned)
{
    constexpr Cardinal Text = 0x102030;
    TMenuScene s;
    TPopupMenu* popup = New<TPopupMenu>(s.form.get());
    TMenuItem* item = s.Item(s.form.get(), L"\bAbc", popup->GetItems());
    const TRect r(0, 0, 220, 24);
    TOwned<TBitmap> canvasBmp = DrawnAlone(s, item, r);
    const auto [left, right] = InkColumns(canvasBmp.get(), r, r.left, Text);
    TMeasureCanvas m;
    const int pad = m.Extent(L"Abc      ").cx - m.Extent(L"Abc").cx;
    const int width = m.Extent(L"Abc").cx;
    ASSERT_GE(right, 0);
    EXPECT_LE(right, r.right - pad);
    EXPECT_GE(right, r.right - pad - 4);
    EXPECT_GE(right - left + 1, width - 4) << "the character itself is not written";
    EXPECT_LE(right - left + 1, width + 1);
    testing_support::PumpMessages();
    ClearMenuInfoCache();
}

// A menu-bar item's picture from a class-library list of each colour depth
// is drawn into the item: the 32-bit list draws only through a canvas.
TEST(SkinnedMenusPainting, AMenuBarItemDrawsItsPictureFromAListOfEveryDepth)
{
    for (const TColorDepth depth : {cd24Bit, cd32Bit}) {
        SCOPED_TRACE(static_cast<int>(depth));
        TMenuBarScene bar;
        TOwned<TImageList> list(KeyedList(nullptr, clRed, depth));
        bar.File->GetParentMenu()->SetImages(list.get());
        bar.File->SetImageIndex(0);
        PaintSolidRect(bar.Cache->GetCanvas()->GetHandle(), TRect(0, 0, 320, 240), clBlack);
        TsSkinableMenus* menus = bar.s.Menus();
        menus->MenuProvider = bar.Provider;
        bar.File->OnAdvancedDrawItem(bar.File, bar.Cache->GetCanvas(), bar.Item, 0);
        menus->MenuProvider = nullptr;
        // The picture sits 3 pixels in from the item's left edge.
        EXPECT_EQ(At(bar.Cache, bar.Item.left + 3 + 8, bar.Item.top + 10), 0xFF0000u);
        bar.File->GetParentMenu()->SetImages(nullptr);
    }
}
