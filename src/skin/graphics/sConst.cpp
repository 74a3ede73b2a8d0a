/*
 * Holds the skin library's tunable globals, its own string table, the cached system metrics and
 * the captions borrowed from Windows modules. Start-up works out the version level, reads the
 * metrics and fills the library's own strings, but opens no caption module. The first call of
 * LocalizedCaptions, directly or through SysCommandText, walks the module table, loads one module
 * at a time and copies its strings into one shared object. A mutex guards that object and its read
 * flag. Shut-down empties the object and lowers the flag, so a later request would read the
 * modules again.
 */
#include "sConst.h"
#include "PlatformProbe.h"
#include "UniqueHandle.h"
#include <mutex>

int ArrowWidth = 7;
int ArrowHeight = 4;
int ArrowGlyphSize = 5;
int ArrowLineWidth = 2;
bool KeepStdPngClass = true;
Byte DisabledBlend = 100;
int DisabledSaturation = -90;

int WinVersionLevel = 0;

int SysScrollArrowWidth = 16;
int SysFrameWidth = 0;
int SysDlgFrameWidth = 0;
// The negative start value marks the whole group of metrics as unread; CacheSystemMetrics tests
// this one variable for all five.
int SysCaptionHeight = -1;
int SysSmallCaptionHeight = 0;

String StrCalculator;
String StrHex;
String StrInvalidDate, StrAvailableStyles, StrInternal;
String StrDirWithSkins, StrSelectSkin, StrSkinPreview, StrFrameAdapterNotOnFrame;

namespace {

struct TLibraryString {
    int Ident;
    const wchar_t* Text;
};

// Searched from the top by LibraryString, so the order carries no meaning, but a repeated
// identifier would hide the later entry. Texts bring their own punctuation, as in "Red :" or
// "Decimal - ", because no suffix is added to a fallback.
constexpr TLibraryString LibraryStrings[] = {
    {58992, L"OK"},
    {58991, L"Cancel"},
    {58990, L"&Help"},
    {58976, L"Close"},
    {58960, L"Add to custom colors set"},
    {58959, L"Define colors"},
    {58957, L"Additional colors :"},
    {58952, L"Decimal - "},
    {58910, L"Create"},
    {58981, L"Restore"},
    {58979, L"Size"},
    {58980, L"Move"},
    {58977, L"Maximize"},
    {58978, L"Minimize"},
    {58970, L"File open"},
    {58911, L"Select directory"},
    {58955, L"Red :"},
    {58954, L"Green :"},
    {58953, L"Blue :"},
    {58956, L"Color"},
    {58951, L"Hex - "},
    {58934, L"Font"},
    {58923, L"Invalid date"},
    {58964, L"Available styles"},
    {58963, L"(internal)"},
    {58950, L"TsFrameAdapter adapter must be placed on the handled frame"},
};

// Both this object and the flag below are touched only with captionsLock held; readers receive a
// reference to the object itself.
TLocalizedCaptions captions;
bool captionsRead = false;
// The first ask may come from any thread.
std::mutex captionsLock;

// One caption of a Windows module: a library-string fallback when
// FallbackIdent is set, else the fallback text.
struct TModuleCaption {
    // A pointer to member lets one table row name the field it fills, so ReadCaptions needs no
    // code per caption.
    String TLocalizedCaptions::*Target;
    int Id;
    const wchar_t* Suffix;
    int FallbackIdent;
    const wchar_t* FallbackText;
};

struct TCaptionModule {
    const wchar_t* Name;
    std::vector<TModuleCaption> Captions;
};

const std::vector<TCaptionModule>& CaptionModules()
{
    // Grouped by module so that each one is loaded once for all its captions. Being a
    // function-local static, the table is built on the first call and kept.
    static const std::vector<TCaptionModule> modules = {
        {L"user32.dll",
         {{&TLocalizedCaptions::OK, 800, L"", 58992, nullptr},
          {&TLocalizedCaptions::Cancel, 801, L"", 58991, nullptr},
          {&TLocalizedCaptions::Help, 808, L"", 58990, nullptr},
          {&TLocalizedCaptions::Close, 905, L"", 58976, nullptr}}},
        {L"colorui.dll", {{&TLocalizedCaptions::AddToCustomColors, 1810, L"", 58960, nullptr}}},
        {L"shell32.dll",
         {{&TLocalizedCaptions::DefineColors, 4151, L"", 58959, nullptr},
          {&TLocalizedCaptions::AdditionalColors, 31153, L":", 58957, nullptr},
          {&TLocalizedCaptions::Decimal, 16514, L" - ", 58952, nullptr},
          {&TLocalizedCaptions::Root, 33015, L":", 0, L"Root:"},
          {&TLocalizedCaptions::Create, 4151, L"", 58910, nullptr}}},
        {L"comctl32.dll",
         {{&TLocalizedCaptions::Restore, 33056, L"", 58981, nullptr},
          {&TLocalizedCaptions::Size, 32768, L"", 58979, nullptr},
          {&TLocalizedCaptions::Move, 32784, L"", 58980, nullptr},
          {&TLocalizedCaptions::Maximize, 32816, L"", 58977, nullptr},
          {&TLocalizedCaptions::Minimize, 32800, L"", 58978, nullptr}}},
        {L"comdlg32.dll",
         {{&TLocalizedCaptions::FileOpen, 436, L"", 58970, nullptr},
          {&TLocalizedCaptions::SelectDirectory, 439, L"", 58911, nullptr},
          {&TLocalizedCaptions::Red, 1049, L":", 58955, nullptr},
          {&TLocalizedCaptions::Green, 1042, L":", 58954, nullptr},
          {&TLocalizedCaptions::Blue, 1052, L":", 58953, nullptr}}},
        {L"compstui.dll", {{&TLocalizedCaptions::Color, 64744, L"", 58956, nullptr}}},
        {L"inetres.dll",
         {{&TLocalizedCaptions::Font, 1175, L"", 58934, nullptr},
          {&TLocalizedCaptions::FontColor, 5273, L":", 0, L"Font color:"}}},
    };
    return modules;
}

String ModuleString(HMODULE Module, int Id)
{
    // A length of 0 makes LoadStringW hand out a pointer into the resource itself.
    const wchar_t* text = nullptr;
    int length = LoadStringW(Module, static_cast<UINT>(Id), reinterpret_cast<LPWSTR>(&text), 0);
    // Strings in a resource table are counted, not necessarily zero-terminated, so the length has
    // to be passed. The copy must be made here, as the pointer dies with the module.
    return length > 0 && text ? String(text, static_cast<size_t>(length)) : String();
}

} // namespace

String LibraryString(int Ident)
{
    for (const auto& entry : LibraryStrings)
        if (entry.Ident == Ident)
            return entry.Text;
    return {};
}

int WinVersionLevelOf(DWORD Major, DWORD Minor)
{
    // For example 5.1 gives 5, 6.1 gives 6, and both 6.2 and 10.0 give 8.
    if (Major > 6 || (Major == 6 && Minor == 2))
        return 8;
    return static_cast<int>(Major);
}

void CacheSystemMetrics()
{
    if (SysCaptionHeight >= 0)
        return;
    SysScrollArrowWidth = GetSystemMetrics(SM_CXHSCROLL);
    SysFrameWidth = GetSystemMetrics(SM_CXFRAME);
    SysDlgFrameWidth = GetSystemMetrics(SM_CXDLGFRAME);
    SysCaptionHeight = GetSystemMetrics(SM_CYCAPTION);
    SysSmallCaptionHeight = GetSystemMetrics(SM_CYSMCAPTION);
}

void LoadSystemString(String& S, HMODULE Module, int Id, int DefaultIdent, const String& Suffix)
{
    // A module the system lacks gets the fallback too: an empty caption on a
    // dialog is worse than an English one.
    S = Module ? ModuleString(Module, Id) : String();
    // The suffix belongs to the module's text alone: a found "Red" becomes "Red:", while the
    // fallback "Red :" is taken as it stands.
    if (!S.empty())
        S += Suffix;
    else if (DefaultIdent != 0)
        S = LibraryString(DefaultIdent);
}

void LoadSystemStringDef(String& S, HMODULE Module, int Id, const String& DefaultText,
                         const String& Suffix)
{
    S = Module ? ModuleString(Module, Id) : String();
    if (!S.empty())
        S += Suffix;
    else
        S = DefaultText;
}

namespace {

// The caller must hold captionsLock, since this writes the shared captions and the flag.
void ReadCaptions(const TModuleLoader& Loader)
{
    for (const TCaptionModule& module : CaptionModules()) {
        // Lives for one pass of the loop, so the strings are copied while the module is still
        // loaded. A null handle is allowed and sends every caption of that module to its fallback.
        const TModuleHandle loaded(Loader(module.Name));
        const HMODULE handle = loaded.Get();
        for (const TModuleCaption& caption : module.Captions) {
            // A row with its own text uses that; the others name an entry of LibraryStrings.
            if (caption.FallbackText)
                LoadSystemStringDef(captions.*caption.Target, handle, caption.Id, caption.FallbackText,
                                    caption.Suffix);
            else
                LoadSystemString(captions.*caption.Target, handle, caption.Id, caption.FallbackIdent,
                                 caption.Suffix);
        }
    }
    // Set last, once every field has a value.
    captionsRead = true;
}

// Only the modules' string resources are read: mapped as data, a module
// not loaded yet brings neither its own dependencies nor its start-up.
HMODULE MapAsData(const wchar_t* Name)
{
    return LoadLibraryExW(Name, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
}

// The captions no module carries.
void SetLibraryCaptions()
{
    StrCalculator = L"Calculator";
    StrHex = LibraryString(58951);
    StrInvalidDate = LibraryString(58923);
    if (StrInvalidDate.empty())
        StrInvalidDate = L"Invalid date";
    StrAvailableStyles = LibraryString(58964);
    StrInternal = LibraryString(58963);
    StrDirWithSkins = L"Directory with skins:";
    StrSelectSkin = L"Select skin";
    StrSkinPreview = L"Skin preview";
    StrFrameAdapterNotOnFrame = LibraryString(58950);
}

} // namespace

void LoadLocalizedCaptions(const TModuleLoader& Loader)
{
    const std::lock_guard<std::mutex> lock(captionsLock);
    ReadCaptions(Loader);
    SetLibraryCaptions();
}

// The lock covers the first read, not the caller's later use of the reference.
// LoadLocalizedCaptions and sConst_Finalize change the same object, so copy a caption that must
// outlive them.
const TLocalizedCaptions& LocalizedCaptions()
{
    const std::lock_guard<std::mutex> lock(captionsLock);
    if (!captionsRead)
        ReadCaptions(MapAsData);
    return captions;
}

// Index must be 0 to 5, as it subscripts the table directly. The first call may load the modules.
const String& SysCommandText(int Index)
{
    static constexpr String TLocalizedCaptions::*commands[] = {
        &TLocalizedCaptions::Restore,  &TLocalizedCaptions::Move,     &TLocalizedCaptions::Size,
        &TLocalizedCaptions::Minimize, &TLocalizedCaptions::Maximize, &TLocalizedCaptions::Close};
    return LocalizedCaptions().*commands[Index];
}

void sConst_Initialize()
{
    const TPlatformProbe& probe = PlatformProbe();
    WinVersionLevel = WinVersionLevelOf(probe.WindowsMajor, probe.WindowsMinor);
    CacheSystemMetrics();
    SetLibraryCaptions();
}

// The metrics are left cached, so another sConst_Initialize refills the strings but does not
// measure again.
void sConst_Finalize()
{
    {
        const std::lock_guard<std::mutex> lock(captionsLock);
        captions = TLocalizedCaptions();
        captionsRead = false;
    }
    for (String* s : {&StrCalculator, &StrHex, &StrInvalidDate, &StrAvailableStyles, &StrInternal,
                      &StrDirWithSkins, &StrSelectSkin, &StrSkinPreview, &StrFrameAdapterNotOnFrame})
        s->clear();
}
