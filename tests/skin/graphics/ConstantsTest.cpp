// Start-up metrics, the Windows version level and the localized captions.
#include <gtest/gtest.h>
#include <thread>
#include "PlatformProbe.h"
#include "UniqueHandle.h"
#include "acEngineServices.h"
#include "sConst.h"

namespace {

// Checks the start-up values of the library: the Windows version level, the cached system metrics
// and the localized captions. These live in globals, so tests that change them put them back,
// through this guard for the platform probe and through sConst_Finalize followed by
// sConst_Initialize for the captions. Captions are tested along two paths, an explicit load with a
// loader function supplied by the test and the lazy load on first use, and both have to give the
// same texts. Where a module has no text, an English fallback is expected.
struct ProbeGuard {
    // Done in a destructor so that the probe is also reset when a test returns early.
    ~ProbeGuard() { ResetPlatformProbe(); }
};

TEST(WinVersionLevel, FollowsMajorAndMinorVersion)
{
    struct Case {
        DWORD major, minor;
        // The match on 6.2 is exact: 6.2 gives 8 but 6.3 gives 6, while the rows with a major
        // version above 6 give 8 whatever their minor version. Turning the test for the minor
        // version into a comparison by size would break the 6.3 row.
        int level;
    } cases[] = {{5, 1, 5}, {6, 0, 6}, {6, 1, 6}, {6, 2, 8}, {6, 3, 6}, {10, 0, 8}, {7, 0, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(WinVersionLevelOf(c.major, c.minor), c.level) << c.major << "." << c.minor;
}

TEST(WinVersionLevel, StartUpReadsTheProbe)
{
    ProbeGuard guard;
    // Taken as a copy before the two initialisations, so that the last check compares the caption
    // with its earlier text and not with itself.
    const String savedOK = LocalizedCaptions().OK;
    PlatformProbe().WindowsMajor = 6;
    PlatformProbe().WindowsMinor = 2;
    sConst_Initialize();
    EXPECT_EQ(WinVersionLevel, 8);
    // The second start-up runs without a finalize in between, so the level has to be computed anew
    // on each call.
    PlatformProbe().WindowsMinor = 1;
    sConst_Initialize();
    EXPECT_EQ(WinVersionLevel, 6);
    EXPECT_EQ(LocalizedCaptions().OK, savedOK);
}

TEST(SystemMetrics, AreReadOnceUntilTheMarkerIsCleared)
{
    CacheSystemMetrics();
    EXPECT_EQ(SysCaptionHeight, GetSystemMetrics(SM_CYCAPTION));
    EXPECT_EQ(SysScrollArrowWidth, GetSystemMetrics(SM_CXHSCROLL));

    // No real metric is expected to be 999, so the value surviving the next call proves that
    // nothing was read.
    SysFrameWidth = 999;
    SysSmallCaptionHeight = 999;
    CacheSystemMetrics();
    EXPECT_EQ(SysFrameWidth, 999) << "cached metrics must not be read again";

    // A caption height of -1 is the marker for metrics not read yet. Clearing this one value makes
    // the next call refresh the others too, including the two set to 999.
    SysCaptionHeight = -1;
    CacheSystemMetrics();
    EXPECT_EQ(SysFrameWidth, GetSystemMetrics(SM_CXFRAME));
    EXPECT_EQ(SysDlgFrameWidth, GetSystemMetrics(SM_CXDLGFRAME));
    EXPECT_EQ(SysSmallCaptionHeight, GetSystemMetrics(SM_CYSMCAPTION));
    EXPECT_EQ(SysCaptionHeight, GetSystemMetrics(SM_CYCAPTION));
}

String RawModuleString(HMODULE module, UINT id)
{
    // LoadStringW returns the number of characters copied, or 0 when the string does not exist, so
    // an empty result also means a missing text. Longer texts would be cut to 255 characters.
    wchar_t buffer[256] = {};
    int length = LoadStringW(module, id, buffer, 256);
    return String(buffer, static_cast<size_t>(length > 0 ? length : 0));
}

TEST(LoadSystemString, TakesTheModuleTextWithSuffixElseTheFallback)
{
    // Of the captions' modules, Wine's comdlg32 carries the colour names.
    const TModuleHandle module(LoadLibraryW(L"comdlg32.dll"));
    HMODULE comdlg32 = module.Get();
    String raw = RawModuleString(comdlg32, 1049);
    // Stops here when the module has no such text, because the comparisons below would otherwise
    // test nothing but the suffix.
    ASSERT_FALSE(raw.empty());

    String s = L"old";
    // The arguments after the target are the module, the string's number there, the number of the
    // library's own fallback string and the suffix. The old content must be replaced, not
    // extended.
    LoadSystemString(s, comdlg32, 1049, 58955, L":");
    EXPECT_EQ(s, raw + L":");

    // A string the module lacks: the library's own, without the suffix.
    LoadSystemString(s, comdlg32, 0xFFF0, 58991, L":");
    EXPECT_EQ(s, L"Cancel");
    // With 0 as the fallback number the result is empty, and the suffix is not added to it.
    LoadSystemString(s, comdlg32, 0xFFF0, 0, L":");
    EXPECT_EQ(s, L"");

    // No module at all falls back the same way.
    LoadSystemString(s, nullptr, 800, 58934, L":");
    EXPECT_EQ(s, L"Font");

    // This variant takes the fallback as text. It is used as it stands, so a fallback that needs a
    // colon must bring its own.
    LoadSystemStringDef(s, nullptr, 5273, L"Font color:", L":");
    EXPECT_EQ(s, L"Font color:");
    LoadSystemStringDef(s, comdlg32, 1049, L"unused", L" - ");
    EXPECT_EQ(s, raw + L" - ");
    LoadSystemStringDef(s, comdlg32, 0xFFF0, String(), L":");
    EXPECT_EQ(s, L"");
}

TEST(LocalizedCaptions, FallBackForModulesTheSystemLacks)
{
    std::vector<std::wstring> asked;
    // The loader stands in for the system: it records the requested names and refuses one module,
    // which makes the order and the single request per module testable.
    LoadLocalizedCaptions([&](const wchar_t* name) -> HMODULE {
        asked.push_back(name);
        return std::wstring(name) == L"inetres.dll" ? nullptr : LoadLibraryW(name);
    });
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"user32.dll", L"colorui.dll", L"shell32.dll",
                                                 L"comctl32.dll", L"comdlg32.dll", L"compstui.dll",
                                                 L"inetres.dll"}));
    // Bound by reference, since the checks after the second load further down read the new texts
    // through it.
    const TLocalizedCaptions& captions = LocalizedCaptions();
    EXPECT_EQ(captions.Font, L"Font");
    EXPECT_EQ(captions.FontColor, L"Font color:");
    EXPECT_EQ(StrCalculator, L"Calculator");
    EXPECT_EQ(StrHex, L"Hex - ");
    EXPECT_EQ(StrInvalidDate, L"Invalid date");
    EXPECT_EQ(StrInternal, L"(internal)");
    EXPECT_EQ(StrSelectSkin, L"Select skin");
    EXPECT_EQ(StrFrameAdapterNotOnFrame, L"TsFrameAdapter adapter must be placed on the handled frame");
    const TModuleHandle module(LoadLibraryW(L"comdlg32.dll"));
    HMODULE comdlg32 = module.Get();
    EXPECT_EQ(captions.Red, RawModuleString(comdlg32, 1049) + L":");

    // With no module at all every caption still reads as English text.
    LoadLocalizedCaptions([](const wchar_t*) -> HMODULE { return nullptr; });
    EXPECT_EQ(captions.OK, L"OK");
    EXPECT_EQ(captions.Minimize, L"Minimize");
    EXPECT_EQ(captions.AdditionalColors, L"Additional colors :");
    EXPECT_EQ(captions.Root, L"Root:");
    EXPECT_EQ(captions.AddToCustomColors, L"Add to custom colors set");

    // The next start reads the system's modules again.
    sConst_Finalize();
    sConst_Initialize();
}

// The start-up maps the modules as data only, and reads their own texts all
// the same (under Wine only comdlg32's colour names are in its module; their
// fallbacks read "Red :").
TEST(LocalizedCaptions, FirstUseReadsTheModulesOwnTexts)
{
    // Finalizing drops the captions earlier tests loaded, so the first access below is a real
    // first use.
    sConst_Finalize();
    sConst_Initialize();
    const TModuleHandle module(LoadLibraryW(L"comdlg32.dll"));
    HMODULE comdlg32 = module.Get();
    const String red = RawModuleString(comdlg32, 1049);
    const String blue = RawModuleString(comdlg32, 1052);
    ASSERT_FALSE(red.empty());
    EXPECT_EQ(LocalizedCaptions().Red, red + L":");
    EXPECT_EQ(LocalizedCaptions().Blue, blue + L":");
}

// Every caption read on first use, from whichever thread asks first, is the
// text that reading every module at start-up gave.
TEST(LocalizedCaptions, FirstUseGivesWhatTheStartUpRead)
{
    constexpr String TLocalizedCaptions::*members[] = {
        &TLocalizedCaptions::OK,           &TLocalizedCaptions::Cancel,
        &TLocalizedCaptions::Help,         &TLocalizedCaptions::Close,
        &TLocalizedCaptions::AddToCustomColors, &TLocalizedCaptions::DefineColors,
        &TLocalizedCaptions::AdditionalColors, &TLocalizedCaptions::Decimal,
        &TLocalizedCaptions::Root,         &TLocalizedCaptions::Create,
        &TLocalizedCaptions::Restore,      &TLocalizedCaptions::Size,
        &TLocalizedCaptions::Move,         &TLocalizedCaptions::Maximize,
        &TLocalizedCaptions::Minimize,     &TLocalizedCaptions::FileOpen,
        &TLocalizedCaptions::SelectDirectory, &TLocalizedCaptions::Red,
        &TLocalizedCaptions::Green,        &TLocalizedCaptions::Blue,
        &TLocalizedCaptions::Color,        &TLocalizedCaptions::Font,
        &TLocalizedCaptions::FontColor};
    // Holds as long as the structure consists of nothing but String members. A caption added there
    // but not listed above stops the build instead of going untested.
    static_assert(std::size(members) * sizeof(String) == sizeof(TLocalizedCaptions), "every caption is compared");
    // What the start-up read before: each module mapped as data.
    LoadLocalizedCaptions([](const wchar_t* name) {
        // With these flags Windows maps the file for resource access without running its entry
        // point.
        return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    });
    // A copy is needed, because the loop below finalizes the captions.
    const TLocalizedCaptions eager = LocalizedCaptions();

    for (bool otherThread : {false, true}) {
        sConst_Finalize();
        sConst_Initialize();
        TLocalizedCaptions lazy;
        // The join comes before any read of lazy, so the thread's writes are complete and need no
        // lock.
        if (otherThread)
            std::thread([&] { lazy = LocalizedCaptions(); }).join();
        else
            lazy = LocalizedCaptions();
        for (size_t i = 0; i < std::size(members); ++i) {
            // Two empty texts would compare equal, so an empty caption is rejected first.
            EXPECT_FALSE(eager.*members[i] == String()) << "caption " << i;
            EXPECT_EQ(lazy.*members[i], eager.*members[i]) << "caption " << i << (otherThread ? " (thread)" : "");
        }
    }
    // The window commands in the skin engine's order.
    const String* commands[] = {&eager.Restore, &eager.Move, &eager.Size, &eager.Minimize, &eager.Maximize,
                                &eager.Close};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(SysCommandText(i), *commands[i]) << i;
}

TEST(LocalizedCaptions, NoneIsEmptyAfterStartUp)
{
    const TLocalizedCaptions& c = LocalizedCaptions();
    // Includes the separate Str texts, which the member table of the previous test does not cover.
    const String* captions[] = {
        &c.OK, &c.Cancel, &c.Help, &c.Close, &c.AddToCustomColors, &c.DefineColors,
        &c.AdditionalColors, &c.Decimal, &c.Root, &c.Create, &c.Restore, &c.Size, &c.Move,
        &c.Maximize, &c.Minimize, &StrCalculator, &c.FileOpen, &c.SelectDirectory, &c.Red,
        &c.Green, &c.Blue, &c.Color, &StrHex, &c.Font, &c.FontColor, &StrInvalidDate,
        &StrAvailableStyles, &StrInternal, &StrDirWithSkins, &StrSelectSkin, &StrSkinPreview,
        &StrFrameAdapterNotOnFrame};
    for (size_t i = 0; i < std::size(captions); ++i)
        EXPECT_FALSE(captions[i]->empty()) << "caption " << i;
}

TEST(EngineServices, CompositionNeedsWindowsSix)
{
    ProbeGuard guard;
    struct Case {
        DWORD major;
        bool composition, aero;
    } cases[] = {{5, true, false}, {6, true, true}, {6, false, false}, {10, true, true}};
    for (const Case& c : cases) {
        // Both probe values are set for each row, so no row depends on the one before it.
        PlatformProbe().WindowsMajor = c.major;
        PlatformProbe().CompositionEnabled = c.composition;
        EXPECT_EQ(IsAeroEnabled(), c.aero) << c.major << " " << c.composition;
    }
}

} // namespace
