// Listing a folder of 2,000 files through the shell items (a TacShellFolder
// per item, its display name and its properties) against the same walk with
// plain IShellFolder calls, in one run.
#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <cstdio>
#include <string>
#include "BenchClock.h"
#include "BenchStartup.h"
#include "Forms.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "acComponentsStartup.h"
#include "acGraphicsStartup.h"
#include "acShellCtrls.h"

namespace {

constexpr int FileCount = 2000;

// Calls Visit once for each child of Folder, files and subfolders alike. If the enumeration can't
// be opened, Visit is never called and the walk ends silently.
template <class F>
void ForEachItem(IShellFolder* Folder, F&& Visit)
{
    TComPtr<IEnumIDList> items;
    // EnumObjects may return S_FALSE with a null enumerator, which FAILED lets through, hence the
    // second test.
    if (FAILED(Folder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, items.ReleaseAndGetAddressOf())) ||
        !items)
        return;
    PItemIDList id = nullptr;
    // The end of the list is S_FALSE, which SUCCEEDED would also accept, so the loop compares with
    // S_OK.
    while (items->Next(1, &id, nullptr) == S_OK) {
        // The ids handed out belong to the caller. This one lasts for a single pass, so Visit must
        // not keep the pointer.
        TPidl owned(id);
        Visit(owned.Get());
    }
}

} // namespace

int wmain()
{
    const bench::TStartedUnits units(bench::VisualUnits({{SkinGraphics_Initialize, SkinGraphics_Finalize},
                                                         {acShellCtrls_Initialize, acShellCtrls_Finalize}}));
    {
        testing_support::TempDir dir;
        for (int i = 0; i < FileCount; ++i)
            testing_support::WriteBytes(dir.File(L"file" + std::to_wstring(i) + L".txt"), "x");
        TPidl absolute;
        SHParseDisplayName(dir.Path().c_str(), nullptr, absolute.Put(), 0, nullptr);
        TComPtr<IShellFolder> shell;
        // An absolute id list is relative to the desktop, so the desktop folder is the one that
        // can bind it.
        GetDesktopShellFolder()->BindToObject(absolute.Get(), nullptr, IID_IShellFolder,
                                              reinterpret_cast<void**>(shell.ReleaseAndGetAddressOf()));
        TOwned<TacShellFolder> folder(New<TacShellFolder>(nullptr, absolute.Get(), shell.Get()));

        // Both walks add their results here, so the work has a visible use. It grows over the
        // warm-up and every timed run and is not the sum of one listing.
        size_t checksum = 0;
        auto throughItems = [&] {
            const double start = bench::Seconds();
            ForEachItem(shell.Get(), [&](PItemIDList id) {
                // Created and released within the pass, so the cost of the object itself is part
                // of the measured time.
                TOwned<TacShellFolder> item(New<TacShellFolder>(folder.get(), id, nullptr));
                checksum += item->DisplayName(seSystem).size();
                checksum += item->Properties().ToInt();
            });
            return bench::Seconds() - start;
        };
        auto plain = [&] {
            const double start = bench::Seconds();
            ForEachItem(shell.Get(), [&](PItemIDList id) {
                STRRET answer{};
                wchar_t* name = nullptr;
                if (SUCCEEDED(shell->GetDisplayNameOf(id, SHGDN_INFOLDER, &answer)) &&
                    SUCCEEDED(StrRetToStrW(&answer, id, &name))) {
                    checksum += wcslen(name);
                    CoTaskMemFree(name);
                }
                PCUITEMID_CHILD item = id;
                // GetAttributesOf reads this variable as the set of attributes asked for and
                // overwrites it with the answer, so it must be set anew for every item.
                ULONG flags = 0xFC000;
                shell->GetAttributesOf(1, &item, &flags);
                ULONG more = 0;
                shell->GetAttributesOf(1, &item, &more);
                checksum += flags + more;
            });
            return bench::Seconds() - start;
        };
        // One discarded walk of each kind, so that first-time costs of reading the folder do not
        // count against whichever is timed first.
        throughItems();
        plain();
        const double items = bench::Best(5, throughItems);
        const double direct = bench::Best(5, plain);
        std::printf("listing %d files (names and attributes), best of 5:\n", FileCount);
        std::printf("  through TacShellFolder      %8.1f ms\n", items * 1e3);
        std::printf("  plain IShellFolder calls    %8.1f ms\n", direct * 1e3);
        std::printf("ratio TacShellFolder / plain: %.2f  (checksum %zu)\n", items / direct, checksum);
    }
    return 0;
}
