#include "TestSupport.h"
#include "GdiHandles.h"
#include "UniqueHandle.h"
#include <gtest/gtest.h>
#include <shellapi.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace testing_support {

TempDir::TempDir()
{
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    static unsigned serial = 0;
    for (;;) {
        path_ = std::wstring(base) + L"tavelin-test-" + std::to_wstring(GetCurrentProcessId()) +
                L"-" + std::to_wstring(++serial);
        if (CreateDirectoryW(path_.c_str(), nullptr))
            break;
    }
}

std::string FileBytes(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out << bytes;
    EXPECT_TRUE(out.flush()) << "cannot write " << path;
}

std::set<std::wstring> FilesIn(const std::wstring& folder)
{
    std::set<std::wstring> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(folder), error))
        if (!entry.is_directory(error))
            names.insert(entry.path().filename().wstring());
    return names;
}

std::wstring FinalPathName(const std::wstring& path)
{
    const TKernelHandle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    wchar_t name[MAX_PATH * 2] = {};
    const DWORD length = file ? GetFinalPathNameByHandleW(file.Get(), name, MAX_PATH * 2, 0) : 0;
    return std::wstring(name, length < MAX_PATH * 2 ? length : 0);
}

std::string Utf16Bytes(const std::wstring& text, bool bigEndian)
{
    std::string bytes;
    for (wchar_t c : text) {
        const char low = static_cast<char>(c & 0xFF), high = static_cast<char>(c >> 8);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

std::string UnixPath(const std::wstring& path)
{
    using TUnixName = char*(CDECL*)(LPCWSTR);
    auto unixName = reinterpret_cast<TUnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    if (!unixName)
        return std::string();
    char* name = unixName(path.c_str());
    if (!name)
        return std::string();
    std::string result(name);
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

bool StartProcess(std::wstring command, bool inheritHandles, STARTUPINFOW& startup, PROCESS_INFORMATION& process)
{
    for (int tries = 0; tries < 3; ++tries) {
        // CreateProcessW may write into the command line it is given.
        std::wstring line = command;
        if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, inheritHandles, 0, nullptr, nullptr, &startup,
                           &process))
            return true;
        // Wine's word for a child that ended before it told the server it
        // had started. A bare loop of starts, nothing inherited and no window
        // of ours, loses one now and then on a loaded machine the same way.
        if (GetLastError() != ERROR_INTERNAL_ERROR)
            return false;
        std::fprintf(stderr, "a helper program was lost before it started; starting it again\n");
    }
    return false;
}

bool RunHostShell(const std::string& command)
{
    // The command leaves a mark once it has run; the wait is for the mark,
    // not for a time.
    wchar_t folder[MAX_PATH] = {};
    wchar_t mark[MAX_PATH] = {};
    if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"sh", 0, mark) || !DeleteFileW(mark))
        return false;
    const std::wstring markPath = mark;
    const std::string markName = UnixPath(markPath);
    if (markName.empty())
        return false;
    std::string line = "/bin/sh -c \"" + command + " ; : > '" + markName + "'\"";
    std::wstring wide(line.begin(), line.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!StartProcess(wide, false, startup, process))
        return false;
    TKernelHandle thread(process.hThread), started(process.hProcess);
    for (int i = 0; i < 60000 && GetFileAttributesW(markPath.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
        Sleep(1);
    return DeleteFileW(markPath.c_str()) != FALSE;
}

std::wstring FolderNamedBy(const wchar_t* variable)
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(variable, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return std::wstring();
    std::wstring folder(path, length);
    return folder.back() == L'\\' ? folder : folder + L'\\';
}

TempDir::~TempDir()
{
    // SHFileOperation wants a double-null-terminated list.
    std::wstring from = path_ + L'\0';
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    SHFileOperationW(&op);
}

namespace {

// One slot of the GDI handle table that Wine maps into every process; a
// slot with a non-zero type holds a live object.
struct GdiHandleEntry {
    UINT64 Object;
    ULONG Owner;
    USHORT Unique;
    UCHAR Type;
    UCHAR Flags;
    UINT64 UserPointer;
};
constexpr int GdiHandleSlots = 0x10000;

// The table's kinds of object that a platform's cache of window DCs holds:
// the DCs, their regions and their pictures.
constexpr UCHAR GdiKindDC = 1, GdiKindRegion = 4, GdiKindBitmap = 5;

DWORD CountGdiHandleTable(bool DCKindsToo = true)
{
    // The table hangs off the process environment block at the documented
    // GdiSharedHandleTable offset.
    using GetPeb = void*(WINAPI*)();
    auto getPeb = reinterpret_cast<GetPeb>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetCurrentPeb")));
    if (!getPeb)
        return 0;
    auto* peb = static_cast<const BYTE*>(getPeb());
    auto* table = *reinterpret_cast<const GdiHandleEntry* const*>(peb + (sizeof(void*) == 8 ? 0xF8 : 0x94));
    if (!table)
        return 0;
    DWORD live = 0;
    for (int i = 0; i < GdiHandleSlots; ++i) {
        const UCHAR kind = table[i].Type;
        live += kind != 0 &&
                (DCKindsToo || (kind != GdiKindDC && kind != GdiKindRegion && kind != GdiKindBitmap));
    }
    return live;
}

// Wine creates the display's own objects when the screen is first used;
// let that happen before any count, so that it is not taken for a leak.
void MakeDisplayObjects()
{
    static const bool displayReady = [] {
        ReleaseDC(nullptr, GetDC(nullptr));
        return true;
    }();
    (void)displayReady;
}

} // namespace

DWORD GdiObjectCount()
{
    MakeDisplayObjects();
    // Wine answers GetGuiResources with 0, which would make every leak check pass.
    DWORD count = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    return count ? count : CountGdiHandleTable();
}

DWORD GdiObjectCountBesidesDCs()
{
    MakeDisplayObjects();
    return CountGdiHandleTable(false);
}

namespace {

BOOL CALLBACK CountChild(HWND, LPARAM Count)
{
    ++*reinterpret_cast<DWORD*>(Count);
    return TRUE;
}

void CountWithChildren(HWND Wnd, DWORD& Count)
{
    ++Count;
    EnumChildWindows(Wnd, CountChild, reinterpret_cast<LPARAM>(&Count));
}

BOOL CALLBACK CountOwnTopLevel(HWND Wnd, LPARAM Count)
{
    DWORD process = 0;
    GetWindowThreadProcessId(Wnd, &process);
    if (process == GetCurrentProcessId())
        CountWithChildren(Wnd, *reinterpret_cast<DWORD*>(Count));
    return TRUE;
}

} // namespace

DWORD WindowCount()
{
    DWORD count = 0;
    EnumWindows(CountOwnTopLevel, reinterpret_cast<LPARAM>(&count));
    // EnumWindows leaves out message-only windows.
    for (HWND wnd = nullptr; (wnd = FindWindowExW(HWND_MESSAGE, wnd, nullptr, nullptr));)
        CountOwnTopLevel(wnd, reinterpret_cast<LPARAM>(&count));
    return count;
}

namespace {

// Wine's user handles are (slot << 1) + 0x20 and are accepted without their
// generation word, so every object of a kind can be found by asking for
// each slot; objects of other processes answer as missing.
template <class IsLive>
DWORD CountUserHandles(IsLive Live)
{
    constexpr UINT_PTR FirstUserHandle = 0x20, LastUserHandle = 0xFFEF;
    DWORD count = 0;
    for (UINT_PTR handle = FirstUserHandle; handle <= LastUserHandle; handle += 2)
        count += Live(handle);
    return count;
}

} // namespace

DWORD IconCount()
{
    return CountUserHandles([](UINT_PTR handle) {
        ICONINFO info{};
        if (!GetIconInfo(reinterpret_cast<HICON>(handle), &info))
            return false;
        // The answer's bitmaps are copies made for the caller.
        const TGdiHandle<HBITMAP> mask(info.hbmMask), colour(info.hbmColor);
        return true;
    });
}

DWORD MenuCount()
{
    return CountUserHandles([](UINT_PTR handle) { return IsMenu(reinterpret_cast<HMENU>(handle)) != FALSE; });
}

DWORD AcceleratorCount()
{
    return CountUserHandles(
        [](UINT_PTR handle) { return CopyAcceleratorTableW(reinterpret_cast<HACCEL>(handle), nullptr, 0) > 0; });
}

DWORD HookCount()
{
    return static_cast<DWORD>(TInstalledHooks::Count());
}

DWORD UserObjectCount()
{
    const DWORD count = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    return count ? count : WindowCount() + IconCount() + MenuCount() + AcceleratorCount() + HookCount();
}

std::string ReadBytes(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    return bytes;
}

int TextInk(HFONT Font, const std::wstring& Text)
{
    const TMemoryDC dc;
    const TSelectObject font(dc.Get(), Font);
    SIZE extent{};
    GetTextExtentPoint32W(dc.Get(), Text.c_str(), static_cast<int>(Text.size()), &extent);
    const int width = extent.cx + 4 * extent.cy, height = 3 * extent.cy;
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(bi.bmiHeader), width, -height, 1, 32, BI_RGB};
    void* bits = nullptr;
    const TBitmapHandle bitmap(CreateDIBSection(dc.Get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    const TSelectObject select(dc.Get(), bitmap.Get());
    PatBlt(dc.Get(), 0, 0, width, height, WHITENESS);
    SetBkMode(dc.Get(), TRANSPARENT);
    SetTextColor(dc.Get(), RGB(0, 0, 0));
    RECT r{2 * extent.cy, extent.cy, width, height};
    DrawTextW(dc.Get(), Text.c_str(), -1, &r, DT_LEFT | DT_NOPREFIX | DT_NOCLIP);
    GdiFlush();
    const auto* pixels = static_cast<const DWORD*>(bits);
    int ink = 0;
    for (int i = 0; i < width * height; ++i)
        ink += (pixels[i] & 0xFFFFFF) != 0xFFFFFF;
    return ink;
}

void PumpMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

namespace {

std::function<int(HWND)> boxReader;

// Runs inside the box's own message loop.
void CALLBACK ReadMessageBox(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND box = FindWindowW(L"#32770", nullptr);
    if (!box || GetWindowThreadProcessId(box, nullptr) != GetCurrentThreadId())
        return;
    KillTimer(nullptr, id);
    PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(boxReader(box)), 0);
}

} // namespace

void AnswerNextMessageBox(std::function<int(HWND box)> Read)
{
    boxReader = std::move(Read);
    SetTimer(nullptr, 0, 30, ReadMessageBox);
}

std::wstring WindowText(HWND wnd)
{
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(wnd)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(wnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring MessageBoxText(HWND box)
{
    // The message is the box's static text control.
    HWND text = GetDlgItem(box, 0xFFFF);
    return text ? WindowText(text) : std::wstring();
}

std::wstring SourceDir()
{
    wchar_t buf[MAX_PATH * 2];
    DWORD n = GetEnvironmentVariableW(L"TAVELIN_SOURCE_DIR", buf, MAX_PATH * 2);
    if (n == 0 || n >= MAX_PATH * 2)
        return {};
    std::wstring unixPath(buf, n);
    // CTest passes a Unix path; Wine maps the root file system to drive Z:.
    if (!unixPath.empty() && unixPath[0] == L'/') {
        for (auto& c : unixPath)
            if (c == L'/')
                c = L'\\';
        return L"Z:" + unixPath;
    }
    return unixPath;
}

std::wstring TestDirectoryAddress()
{
    wchar_t buf[64];
    DWORD n = GetEnvironmentVariableW(L"TAVELIN_TEST_DIRECTORY", buf, 64);
    return n > 0 && n < 64 ? std::wstring(buf, n) : std::wstring();
}

namespace {
const wchar_t* const OfficeKey = L"Software\\Microsoft\\Office";
}

TOfficeSettings::TOfficeSettings()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, OfficeKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        RegCloseKey(key);
        return;
    }
    usable_ = true;
}

TOfficeSettings::~TOfficeSettings()
{
    if (usable_)
        RegDeleteTreeW(HKEY_CURRENT_USER, OfficeKey);
}

void TOfficeSettings::SetValue(const std::wstring& SubKey, const std::wstring& Name, DWORD Value)
{
    if (!usable_)
        return;
    HKEY key = nullptr;
    const std::wstring path = std::wstring(OfficeKey) + L"\\" + SubKey;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExW(key, Name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&Value), sizeof(Value));
    RegCloseKey(key);
}

} // namespace testing_support
