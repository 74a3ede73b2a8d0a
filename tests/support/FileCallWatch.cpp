/*
 * Logs the names passed to a fixed set of platform calls by rewriting the running executable's
 * import address table. The constructor finds the import place of each table row, saves the
 * address held there and writes a recorder's address over it. A recorder notes the name, then
 * calls the saved address with the same arguments; the destructor writes the saved addresses back.
 * The table, the log and the flag belong to the whole file and not to a watch object, so two
 * watches cannot overlap.
 */
#include "FileCallWatch.h"
#include <windows.h>
#include <shellapi.h>
#include <algorithm>
#include <cstring>
#include <cwctype>
#include <stdexcept>

namespace testing_support {

namespace {

struct TSlot {
    const char* Module;
    const char* Call;
    void* Recorder;
    // Null while the call is not redirected: no watch lives, or the program has no such import.
    // Original counts only once Place is set.
    void** Place = nullptr;
    void* Original = nullptr;
};

std::vector<std::wstring> seen;

void Note(const char* call, LPCWSTR name)
{
    // Widens the call's name char by char, which is enough for ASCII. A null name gets a text of
    // its own, since appending a null pointer to a string is undefined.
    seen.push_back(std::wstring(call, call + std::strlen(call)) + L": " + (name ? name : L"(null)"));
}

// Declared ahead because the recorders need the lookup, while the table it searches needs the
// recorders' addresses.
TSlot* SlotOf(const char* call);

// TFunction must be the call's exact pointer type, calling convention included. The name must be
// one in the table, as the lookup's result is used without a null test.
template <class TFunction>
TFunction Original(const char* call)
{
    return reinterpret_cast<TFunction>(SlotOf(call)->Original);
}

DWORD WINAPI RecordGetFileAttributesW(LPCWSTR name)
{
    // Noted before the call goes on, so a failing call is logged too and the last error the caller
    // reads is the one the platform set.
    Note("GetFileAttributesW", name);
    return Original<decltype(&GetFileAttributesW)>("GetFileAttributesW")(name);
}

BOOL WINAPI RecordGetFileAttributesExW(LPCWSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID info)
{
    Note("GetFileAttributesExW", name);
    return Original<decltype(&GetFileAttributesExW)>("GetFileAttributesExW")(name, level, info);
}

HANDLE WINAPI RecordCreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                DWORD disposition, DWORD flags, HANDLE tmpl)
{
    Note("CreateFileW", name);
    return Original<decltype(&CreateFileW)>("CreateFileW")(name, access, share, security, disposition, flags, tmpl);
}

HANDLE WINAPI RecordFindFirstFileW(LPCWSTR name, LPWIN32_FIND_DATAW data)
{
    Note("FindFirstFileW", name);
    return Original<decltype(&FindFirstFileW)>("FindFirstFileW")(name, data);
}

DWORD_PTR WINAPI RecordSHGetFileInfoW(LPCWSTR name, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags)
{
    Note("SHGetFileInfoW", name);
    return Original<decltype(&SHGetFileInfoW)>("SHGetFileInfoW")(name, attributes, info, size, flags);
}

DWORD WINAPI RecordGetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR def, LPWSTR buffer, DWORD size,
                                            LPCWSTR name)
{
    Note("GetPrivateProfileStringW", name);
    return Original<decltype(&GetPrivateProfileStringW)>("GetPrivateProfileStringW")(section, key, def, buffer, size,
                                                                                    name);
}

DWORD WINAPI RecordGetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR name)
{
    Note("GetPrivateProfileSectionW", name);
    return Original<decltype(&GetPrivateProfileSectionW)>("GetPrivateProfileSectionW")(section, buffer, size, name);
}

// Objects are noted by their class id: the platform's imaging factory is
// made once for every picture its codecs decode.
HRESULT WINAPI RecordCoCreateInstance(REFCLSID id, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object)
{
    wchar_t name[40] = L"";
    // A class id in braces takes 38 characters and a closing zero, 39 in all, so it fits in 40.
    StringFromGUID2(id, name, 40);
    Note("CoCreateInstance", name);
    return Original<decltype(&CoCreateInstance)>("CoCreateInstance")(id, outer, context, iid, object);
}

// Each Call text must equal the one its recorder hands to Original, or the lookup there finds
// nothing.
TSlot slots[] = {
    {"kernel32.dll", "GetFileAttributesW", reinterpret_cast<void*>(&RecordGetFileAttributesW)},
    {"kernel32.dll", "GetFileAttributesExW", reinterpret_cast<void*>(&RecordGetFileAttributesExW)},
    {"kernel32.dll", "CreateFileW", reinterpret_cast<void*>(&RecordCreateFileW)},
    {"kernel32.dll", "FindFirstFileW", reinterpret_cast<void*>(&RecordFindFirstFileW)},
    {"shell32.dll", "SHGetFileInfoW", reinterpret_cast<void*>(&RecordSHGetFileInfoW)},
    {"kernel32.dll", "GetPrivateProfileStringW", reinterpret_cast<void*>(&RecordGetPrivateProfileStringW)},
    {"kernel32.dll", "GetPrivateProfileSectionW", reinterpret_cast<void*>(&RecordGetPrivateProfileSectionW)},
    {"ole32.dll", "CoCreateInstance", reinterpret_cast<void*>(&RecordCoCreateInstance)},
};

TSlot* SlotOf(const char* call)
{
    for (TSlot& slot : slots)
        if (std::strcmp(slot.Call, call) == 0)
            return &slot;
    return nullptr;
}

// The import address slot of Call from Module in the test program itself.
void** ImportPlace(const char* module, const char* call)
{
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // The descriptors end with one whose Name is zero. Module names are compared without case, so
    // KERNEL32.dll matches too; call names must match exactly.
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
        if (_stricmp(reinterpret_cast<const char*>(base + d->Name), module) != 0)
            continue;
        // Loading overwrites the FirstThunk entries with addresses, so names are read from the
        // parallel table, and both pointers advance together to stay on the same import.
        auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
            base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
        auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++addresses) {
            // An import by ordinal holds a number here, not the offset of a name, and must not be
            // followed.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), call) == 0)
                return reinterpret_cast<void**>(&addresses->u1.Function);
        }
    }
    return nullptr;
}

void Point(void** place, void* target)
{
    DWORD old = 0;
    // The import table may lie in read-only pages. The old protection is put back afterwards, and
    // that second call still needs somewhere to write the previous value.
    VirtualProtect(place, sizeof(void*), PAGE_READWRITE, &old);
    *place = target;
    VirtualProtect(place, sizeof(void*), old, &old);
}

bool watching = false;

} // namespace

TFileCallWatch::TFileCallWatch()
{
    // A second watch would save a recorder as the original, and that recorder would then call
    // itself without end. Throwing before any change leaves the first watch intact.
    if (watching)
        throw std::logic_error("one file call watch at a time");
    watching = true;
    seen.clear();
    for (TSlot& slot : slots) {
        slot.Place = ImportPlace(slot.Module, slot.Call);
        if (!slot.Place)
            continue;
        // Saved before the redirection, because a recorder may need it as soon as the place points
        // there.
        slot.Original = *slot.Place;
        Point(slot.Place, slot.Recorder);
    }
}

TFileCallWatch::~TFileCallWatch()
{
    for (TSlot& slot : slots)
        if (slot.Place) {
            Point(slot.Place, slot.Original);
            slot.Place = nullptr;
        }
    watching = false;
}

bool TFileCallWatch::Watches(const char* Call) const
{
    const TSlot* slot = SlotOf(Call);
    // False both for a name outside the table and for a listed call the program does not import.
    return slot && slot->Place;
}

std::vector<std::wstring> TFileCallWatch::Seen() const { return seen; }

std::vector<std::wstring> TFileCallWatch::SeenWith(const std::wstring& Part) const
{
    auto lower = [](std::wstring s) {
        std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
        return s;
    };
    std::vector<std::wstring> found;
    // The whole entry is searched, call name included: "createfilew: c:" finds "CreateFileW:
    // C:\a.txt". An empty Part matches every entry, and entries come back in their original case.
    for (const std::wstring& call : seen)
        if (lower(call).find(lower(Part)) != std::wstring::npos)
            found.push_back(call);
    return found;
}

} // namespace testing_support
