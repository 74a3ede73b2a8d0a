/*
 * Takes a snapshot of the running system's version, theming, composition and locale, and keeps it
 * in one static object that the whole process shares. What an older system may lack is looked up
 * at run time, so a missing library or export leaves a default instead of stopping the program
 * from loading. Callers get a reference to the shared object, and a reset fills that same object
 * again.
 */
#include "PlatformProbe.h"
#include <shlwapi.h>
#include "ProcBinding.h"
#include "UniqueHandle.h"

namespace {

using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
using BoolFn = BOOL(WINAPI*)();
using CompositionFn = HRESULT(WINAPI*)(BOOL*);

FARPROC LoadedComCtlEntry(const char* Name)
{
    // GetModuleHandleW only finds a module that is already loaded and takes no reference on it, so
    // asking has no side effect.
    HMODULE comctl = GetModuleHandleW(L"comctl32.dll");
    return comctl ? GetProcAddress(comctl, Name) : nullptr;
}

TPlatformProbe ReadSystem()
{
    TPlatformProbe p;
    p.ComCtlEntry = LoadedComCtlEntry;
    // GetVersionEx lies to programs without a compatibility manifest.
    OSVERSIONINFOW vi{};
    vi.dwOSVersionInfoSize = sizeof(vi);
    // Where the entry is missing, vi stays zeroed and the version tests such as IsVistaOrLater
    // answer false.
    if (auto rtlGetVersion = BindProc<RtlGetVersionFn>(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion"))
        rtlGetVersion(&vi);
    p.WindowsMajor = vi.dwMajorVersion;
    p.WindowsMinor = vi.dwMinorVersion;
    p.WindowsBuild = vi.dwBuildNumber;

    const TModuleHandle comctl(LoadLibraryW(L"comctl32.dll"));
    if (auto getVersion = BindProc<DLLGETVERSIONPROC>(comctl.Get(), "DllGetVersion")) {
        DLLVERSIONINFO dvi{};
        dvi.cbSize = sizeof(dvi);
        if (SUCCEEDED(getVersion(&dvi))) {
            p.ComCtlMajor = static_cast<int>(dvi.dwMajorVersion);
            p.ComCtlMinor = static_cast<int>(dvi.dwMinorVersion);
        }
    }

    const TModuleHandle uxtheme(LoadLibraryW(L"uxtheme.dll"));
    auto isAppThemed = BindProc<BoolFn>(uxtheme.Get(), "IsAppThemed");
    auto isThemeActive = BindProc<BoolFn>(uxtheme.Get(), "IsThemeActive");
    // Both pointers are tested before either call.
    p.ThemeActive = isAppThemed && isThemeActive && isAppThemed() && isThemeActive();

    const TModuleHandle dwm(LoadLibraryW(L"dwmapi.dll"));
    if (auto isComposition = BindProc<CompositionFn>(dwm.Get(), "DwmIsCompositionEnabled")) {
        BOOL enabled = FALSE;
        p.CompositionEnabled = SUCCEEDED(isComposition(&enabled)) && enabled;
    }

    HIGHCONTRASTW contrast{sizeof(contrast)};
    p.HighContrast = SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0)
                     && (contrast.dwFlags & HCF_HIGHCONTRASTON);

    switch (PRIMARYLANGID(GetSystemDefaultLangID())) {
    case LANG_ARABIC:
    case LANG_HEBREW:
    case LANG_FARSI:
    case LANG_URDU:
        p.MiddleEastLocale = true;
        break;
    default:
        break;
    }

    p.LayeredWindows = BindProc<FARPROC>(GetModuleHandleW(L"user32.dll"), "SetLayeredWindowAttributes") != nullptr;
    return p;
}

TPlatformProbe& Storage()
{
    static TPlatformProbe probe = ReadSystem();
    return probe;
}

} // namespace

TPlatformProbe& PlatformProbe()
{
    return Storage();
}

void ResetPlatformProbe()
{
    // Assigning into the existing object keeps references handed out earlier valid.
    Storage() = ReadSystem();
}
