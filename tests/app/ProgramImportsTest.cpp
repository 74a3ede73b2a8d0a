// The libraries the program needs only for a directory query or a file
// dialog are loaded when first called, not at start: each one mapped and set
// up at start costs every start its time (the security library alone loads
// its packages and looks for the platform's sign-in helper). A function of
// one of them called from new code but missing from its list of delayed
// functions links it plainly again, which only the program's import table
// shows.
#include <gtest/gtest.h>
#include "BuiltProgram.h"
#include "TestSupport.h"
#include <windows.h>
#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string Lower(std::string Text)
{
    std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char c) { return std::tolower(c); });
    return Text;
}

// The DLLs a 64-bit program's import table loads with it, read from its file.
// (The libraries loaded at their first call are named by their own thunks,
// not in this table.)
std::vector<std::string> ReadImports(const std::string& Image)
{
    std::vector<std::string> imports;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(Image.data());
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(Image.data() + dos->e_lfanew);
    const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(nt);
    const auto at = [&](DWORD Rva) -> const char* {
        for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
            const IMAGE_SECTION_HEADER& s = sections[i];
            if (Rva >= s.VirtualAddress && Rva < s.VirtualAddress + s.SizeOfRawData)
                return Image.data() + s.PointerToRawData + (Rva - s.VirtualAddress);
        }
        return nullptr;
    };
    const IMAGE_DATA_DIRECTORY* directories = nt->OptionalHeader.DataDirectory;
    if (const char* table = at(directories[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress))
        for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(table); d->Name; ++d)
            imports.push_back(Lower(at(d->Name)));
    return imports;
}

TEST(ProgramImports, TheDirectoryAndDialogLibrariesLoadAtTheirFirstCall)
{
    const std::string image = testing_support::ReadBytes(testing_support::BuildFolder() + L"tavelin.exe");
    ASSERT_GT(image.size(), sizeof(IMAGE_DOS_HEADER)) << "the program is built beside the tests";

    const std::vector<std::string> imports = ReadImports(image);
    ASSERT_NE(std::find(imports.begin(), imports.end(), "user32.dll"), imports.end());
    for (const char* dll : {"wldap32.dll", "secur32.dll", "netapi32.dll", "comdlg32.dll"})
        EXPECT_EQ(std::find(imports.begin(), imports.end(), dll), imports.end()) << dll << " is loaded with the program";
}

} // namespace
