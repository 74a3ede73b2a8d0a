// The skinned benchmarks' test skin: a description written out as a skin
// folder in a temporary directory, and a manager that loads it.
#pragma once
#include <windows.h>
#include <sstream>
#include <string>
#include "SkinWriter.h"
#include "TestSupport.h"
#include "sSkinManager.h"

namespace bench {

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

// A skin description from the test fixtures.
inline std::string FixtureSkin(const std::wstring& FileName)
{
    return testing_support::FileBytes(testing_support::SourceDir() + L"\\tests\\fixtures\\skins\\" + FileName);
}

} // namespace bench
