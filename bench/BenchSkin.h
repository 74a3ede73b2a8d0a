// The skinned benchmarks' test skin: a description written out as a skin
// folder in a temporary directory, and a manager that loads it.
#pragma once
#include <windows.h>
#include <sstream>
#include <string>
#include "BenchStartup.h"
#include "Forms.h"
#include "SkinWriter.h"
#include "TestSupport.h"
#include "acGraphicsStartup.h"
#include "sSkinManager.h"
#include "sSkinManagerStartup.h"

namespace bench {

// The visual units, the skin library's graphics and its manager, then More.
inline std::vector<TUnit> SkinUnits(std::initializer_list<TUnit> More = {})
{
    std::vector<TUnit> units = VisualUnits({{SkinGraphics_Initialize, SkinGraphics_Finalize},
                                            {sSkinManager_Initialize, sSkinManager_Finalize}});
    units.insert(units.end(), More);
    return units;
}

inline void WriteDescribedSkin(const testing_support::TempDir& Dir, const std::string& Description,
                               const std::wstring& Name)
{
    std::istringstream in(Description);
    const skindesc::Skin skin = skindesc::Parse(in);
    CreateDirectoryW(Dir.File(Name).c_str(), nullptr);
    for (const auto& [file, bytes] : skinwriter::SkinFiles(skin))
        testing_support::WriteBytes(Dir.File(Name + L"\\" + std::wstring(file.begin(), file.end())), bytes);
}

// The caller owns the manager; the skin is active when it loaded.
inline TsSkinManager* LoadDescribedSkin(const testing_support::TempDir& Dir, const std::string& Description,
                                        const std::wstring& Name)
{
    WriteDescribedSkin(Dir, Description, Name);
    TsSkinManager* manager = New<TsSkinManager>(nullptr);
    manager->SetSkinDirectory(Dir.Path());
    manager->SetSkinName(Name);
    return manager;
}

// A described skin loaded from a temporary folder and a shown form for the
// measured controls; they go in reverse: form, manager, folder.
struct TSkinScene {
    testing_support::TempDir dir;
    TOwned<TsSkinManager> manager;
    TOwned<TForm> form;
    TSkinScene(const std::string& Description, const std::wstring& Name, int Width, int Height)
        : manager(LoadDescribedSkin(dir, Description, Name)), form(New<TForm>(nullptr))
    {
        form->SetBounds(0, 0, Width, Height);
        form->Show();
    }
};

// A skin description from the test fixtures.
inline std::string FixtureSkin(const std::wstring& FileName)
{
    return testing_support::FileBytes(testing_support::SourceDir() + L"\\tests\\fixtures\\skins\\" + FileName);
}

} // namespace bench
