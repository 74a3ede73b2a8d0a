// Where the program is built, for tests that read or start it.
#pragma once
#include <windows.h>
#include <string>

namespace testing_support {

// The build folder, with its separator: the one above the tests' own, where
// tavelin.exe is built.
inline std::wstring BuildFolder()
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self);
    folder.resize(folder.find_last_of(L'\\'));
    folder.resize(folder.find_last_of(L'\\') + 1);
    return folder;
}

} // namespace testing_support
