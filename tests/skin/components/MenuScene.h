// A skin manager with one of the menu test skins ("Menus", "MenusNoMain")
// written by the skin generator's writer, and a form owned by the
// application that carries the menus, so that the skinned menus find them.
#pragma once

#include <gtest/gtest.h>
#include <sstream>
#include "Forms.h"
#include "Menus.h"
#include "SkinWriter.h"
#include "TestSupport.h"
#include "sSkinManager.h"
#include "sSkinMenus.h"

namespace menu_scene {

struct TMenuScene {
    testing_support::TempDir dir;
    TOwned<TsSkinManager> manager;
    TOwned<TForm> form;
    std::wstring skinName;

    explicit TMenuScene(const char* SkinName = "Menus")
    {
        const std::wstring file(SkinName, SkinName + strlen(SkinName));
        std::istringstream in(testing_support::FileBytes(testing_support::SourceDir() +
                                                         L"\\tests\\fixtures\\skins\\" + file + L".skin"));
        const skindesc::Skin skin = skindesc::Parse(in);
        skinName.assign(skin.Name.begin(), skin.Name.end());
        CreateDirectoryW(dir.File(skinName).c_str(), nullptr);
        for (const auto& [name, bytes] : skinwriter::SkinFiles(skin))
            testing_support::WriteBytes(dir.File(skinName + L"\\" + std::wstring(name.begin(), name.end())), bytes);
        manager.reset(New<TsSkinManager>(nullptr));
        manager->SetSkinDirectory(dir.Path());
        form.reset(New<TForm>(Application));
        form->SetBounds(100, 100, 320, 240);
    }
    ~TMenuScene()
    {
        // The menus go before the manager that hooked them.
        form.reset();
        ClearMenuInfoCache();
    }
    // Loads the skin: the skinned menus hook every menu the application owns.
    void Load()
    {
        manager->SetSkinName(skinName);
        ASSERT_TRUE(manager->CommonSkinData.Active);
        ASSERT_GE(manager->GetSkinIndex(L"MENUITEM"), 0);
    }
    TsSkinableMenus* Menus() const { return SkinableMenusOf(manager.get()); }

    TMenuItem* Item(TComponent* Owner, const wchar_t* Caption, TMenuItem* Parent)
    {
        auto* item = New<TMenuItem>(Owner);
        item->SetCaption(Caption);
        if (Parent)
            Parent->Add(item);
        return item;
    }
};

// A canvas over a memory DC with the menu font, for measuring; its clip box
// is empty, as a menu's measuring canvas has no area of its own.
struct TMeasureCanvas {
    TCanvas canvas;
    HDC dc = CreateCompatibleDC(nullptr);
    HRGN empty = CreateRectRgn(0, 0, 0, 0);
    TMeasureCanvas()
    {
        canvas.SetHandle(dc);
        SelectClipRgn(dc, empty);
        canvas.GetFont()->Assign(Screen->GetMenuFont());
    }
    ~TMeasureCanvas()
    {
        canvas.SetHandle(nullptr);
        DeleteDC(dc);
        DeleteObject(empty);
    }
    // Single-line extent of Text in the menu font (Bold for default items).
    SIZE Extent(const std::wstring& Text, bool Bold = false)
    {
        TCanvas c;
        HDC d = CreateCompatibleDC(nullptr);
        c.SetHandle(d);
        c.GetFont()->Assign(Screen->GetMenuFont());
        if (Bold) {
            TFontStyles s = c.GetFont()->GetStyle();
            s.Include(fsBold);
            c.GetFont()->SetStyle(s);
        }
        SIZE size{};
        GetTextExtentPoint32W(c.GetHandle(), Text.c_str(), static_cast<int>(Text.size()), &size);
        c.SetHandle(nullptr);
        DeleteDC(d);
        return size;
    }
};

} // namespace menu_scene
