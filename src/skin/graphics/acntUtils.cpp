/*
 * Helpers for rectangles, delimited words, ini sections, published properties, files and Windows
 * settings, most of them independent of each other. What they share is the table behind
 * KernelBindings, whose entry points are looked up at run time in two modules held here.
 * acntUtils_Initialize fills the table and then works out NoTitleGlow from it; acntUtils_Finalize
 * empties it again. Code that uses the table tests the pointer first, so outside that span it
 * falls back to a fixed answer instead of calling through null.
 */
#include "acntUtils.h"
#include "ProcBinding.h"
#include "UniqueHandle.h"
#include "acEngineServices.h"
#include "Forms.h"
#include "PlatformProbe.h"
#include "Registry.h"
#include "TypInfo.h"
#include <shellapi.h>
#include <utility>

// Set by acntUtils_Initialize: true for a 32-bit process on 64-bit Windows while Aero is off.
bool NoTitleGlow = false;

namespace {

// The entry points in the KernelBindings table lie inside these modules, so both stay loaded until
// acntUtils_Finalize.
TModuleHandle kernelModule;
TModuleHandle shellModule;

// Returns the 1-based position of the Nth word, or 0 when there are fewer words or N is below 1. A
// run of delimiters separates only once: in "ab,,cd" with a comma as delimiter, word 2 is found at
// position 5.
template <class Text>
int FindNthWord(int N, const Text& S, const TSysCharSet& Delimiters)
{
    int count = 0;
    bool inWord = false;
    for (size_t i = 0; i < S.size(); ++i) {
        // Without the unsigned cast, a char above 127 could turn negative before the set lookup.
        bool delimiter = Delimiters.Contains(static_cast<std::make_unsigned_t<typename Text::value_type>>(S[i]));
        // The count rises only on the first character of a word, because the tests before it
        // short-circuit.
        if (!delimiter && !inWord && ++count == N)
            return static_cast<int>(i) + 1;
        inWord = !delimiter;
    }
    return 0;
}

// Takes the start from FindNthWord and runs to the next delimiter or the end of the text; a word
// that does not exist gives an empty result.
template <class Text>
Text GetNthWord(int N, const Text& S, const TSysCharSet& Delimiters)
{
    int start = FindNthWord(N, S, Delimiters);
    if (start == 0)
        return {};
    size_t end = static_cast<size_t>(start) - 1;
    while (end < S.size() &&
           !Delimiters.Contains(static_cast<std::make_unsigned_t<typename Text::value_type>>(S[end])))
        ++end;
    return S.substr(static_cast<size_t>(start) - 1, end - (static_cast<size_t>(start) - 1));
}

// Uses the same word rule as FindNthWord, so each N from 1 to this count finds a word.
template <class Text>
int CountWords(const Text& S, const TSysCharSet& Delimiters)
{
    int count = 0;
    bool inWord = false;
    for (auto ch : S) {
        bool delimiter = Delimiters.Contains(static_cast<std::make_unsigned_t<typename Text::value_type>>(ch));
        if (!delimiter && !inWord)
            ++count;
        inWord = !delimiter;
    }
    return count;
}

// On failure the result is false and metrics holds no usable values, so callers test the result
// before reading a field.
bool ReadNonClientMetrics(NONCLIENTMETRICSW& metrics)
{
    metrics = {};
    // Before Windows 6 the structure ends before iPaddedBorderWidth.
    metrics.cbSize = PlatformProbe().IsVistaOrLater() ? 504 : 500;
    return SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0) != FALSE;
}

} // namespace

// The table is built on the first call, so it can be used whatever the order in which other units
// initialize.
TKernelBindings& KernelBindings()
{
    static TKernelBindings bindings;
    return bindings;
}

// ---------------------------------------------------------------------------
TRect BitmapRect(const TGraphic* Graphic)
{
    return {0, 0, Graphic->GetWidth(), Graphic->GetHeight()};
}

TPoint BitmapSize(const TGraphic* Graphic)
{
    return {Graphic->GetWidth(), Graphic->GetHeight()};
}

// In the control's own coordinates, with the origin at 0, 0; ControlPos gives the place within the
// parent.
TRect ControlRect(const TControl* Control)
{
    return {0, 0, Control->GetWidth(), Control->GetHeight()};
}

TPoint ControlPos(const TControl* Control)
{
    return {Control->GetLeft(), Control->GetTop()};
}

// The result is not normalized: {0,0,10,10} and {20,0,30,10} give {20,0,10,10}, whose right lies
// before its left.
TRect IntersectRects(const TRect& A, const TRect& B)
{
    return {LargerOf(A.left, B.left), LargerOf(A.top, B.top), SmallerOf(A.right, B.right),
            SmallerOf(A.bottom, B.bottom)};
}

bool RectsOverlap(const TRect& Bounds, const TRect& R)
{
    // Only R is tested for being empty. Rectangles that merely share an edge do not overlap, as
    // right and bottom are exclusive.
    if (R.IsEmpty())
        return false;
    return !(R.bottom <= Bounds.top || R.right <= Bounds.left || R.left >= Bounds.right ||
             R.top >= Bounds.bottom);
}

bool RectInRect(const TRect& Outer, const TRect& Inner, bool Whole)
{
    // Growing by one lets Inner reach Outer's right and bottom edges, so a rectangle lies wholly
    // within itself. In the partial test, touching at Outer's right or bottom edge counts, while
    // touching at its left or top edge does not.
    if (Whole) {
        TRect grown{Outer.left, Outer.top, Outer.right + 1, Outer.bottom + 1};
        return grown.Contains(Inner.TopLeft()) && grown.Contains(Inner.BottomRight());
    }
    return Inner.left < Outer.right + 1 && Outer.left < Inner.right && Inner.top < Outer.bottom + 1 &&
           Outer.top < Inner.bottom;
}

// ---------------------------------------------------------------------------
bool ValueBetween(int Value, int Low, int High, bool AllowReversed)
{
    // With AllowReversed, 5 lies between Low 10 and High 0; without it, reversed bounds match
    // nothing.
    if (AllowReversed && High <= Low)
        return High <= Value && Value <= Low;
    return Low <= Value && Value <= High;
}

// Reads hexadecimal digits in either case with one optional trailing H: "1Fh" gives 31. Empty text
// or any other character, a "0x" or "$" prefix included, gives 0.
Int64 HexToInt64(const AnsiString& Text)
{
    if (Text.empty())
        return 0;
    AnsiString s = Text;
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (s.back() == 'H')
        s.pop_back();
    // The digits are read from a short string: only its first length mod 256 count.
    size_t count = s.size() % 256;
    // Unsigned arithmetic makes overflow well defined: beyond sixteen digits the upper ones drop
    // out, and sixteen F digits come back as -1.
    std::uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        char c = s[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return 0;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<Int64>(value);
}

// AC_SRC_ALPHA makes the blend use the source's own alpha, which needs premultiplied colours;
// Alpha then scales the whole picture on top of that.
void InitBlendFunction(BLENDFUNCTION& Blend, Byte Alpha)
{
    Blend.BlendOp = AC_SRC_OVER;
    Blend.BlendFlags = 0;
    Blend.SourceConstantAlpha = Alpha;
    Blend.AlphaFormat = AC_SRC_ALPHA;
}

// ---------------------------------------------------------------------------
int FindNthWordW(int N, const String& S, const TSysCharSet& Delimiters)
{
    // The wide and ANSI versions share one template, so a change to the word rule reaches both.
    return FindNthWord(N, S, Delimiters);
}
int FindNthWordA(int N, const AnsiString& S, const TSysCharSet& Delimiters)
{
    return FindNthWord(N, S, Delimiters);
}
String GetNthWordW(int N, const String& S, const TSysCharSet& Delimiters)
{
    return GetNthWord(N, S, Delimiters);
}
AnsiString GetNthWordA(int N, const AnsiString& S, const TSysCharSet& Delimiters)
{
    return GetNthWord(N, S, Delimiters);
}
int CountWordsW(const String& S, const TSysCharSet& Delimiters)
{
    return CountWords(S, Delimiters);
}
int CountWordsA(const AnsiString& S, const TSysCharSet& Delimiters)
{
    return CountWords(S, Delimiters);
}

String RemoveChar(const String& S, wchar_t Ch)
{
    String result;
    result.reserve(S.size());
    for (wchar_t c : S)
        if (c != Ch)
            result += c;
    return result;
}

String ReplaceAllStr(const String& S, const String& OldText, const String& NewText)
{
    // An empty OldText matches everywhere without moving on, so the loop below would never end.
    if (OldText.empty())
        return S;
    String result;
    size_t from = 0;
    for (size_t at = S.find(OldText); at != String::npos; at = S.find(OldText, from)) {
        result.append(S, from, at - from);
        result += NewText;
        // The search goes on behind the match in S, so inserted text is not searched again:
        // replacing "a" with "aa" in "aba" gives "aabaa".
        from = at + OldText.size();
    }
    result.append(S, from, String::npos);
    return result;
}

// ---------------------------------------------------------------------------
void ParseIniSections(TStrings* Lines, TStrings* Sections)
{
    Sections->Clear();
    // Lines before the first header have no section to go to and are dropped.
    TStrings* current = nullptr;
    for (int i = 0; i < Lines->Count(); ++i) {
        String line = Lines->Get(i);
        if (line.empty() || line[0] == L';')
            continue;
        if (line.size() >= 2 && line.front() == L'[' && line.back() == L']') {
            // The holder frees the list if AddObject throws; only after that call is it released
            // to Sections. A repeated header starts another list instead of extending the earlier
            // one.
            TOwned<TStringList> list(New<TStringList>());
            Sections->AddObject(line.substr(1, line.size() - 2), list.get());
            current = list.release();
        } else if (current) {
            current->Add(line);
        }
    }
}

String ReadIniSectionStr(TStrings* Sections, const String& SectionName, const String& KeyName,
                         const String& Default)
{
    int section = Sections->IndexOf(SectionName);
    if (section < 0)
        return Default;
    auto* lines = dynamic_cast<TStrings*>(Sections->GetObject(section));
    if (!lines)
        return Default;
    int line = lines->IndexOfName(KeyName);
    if (line < 0)
        return Default;
    String text = lines->Get(line);
    // Skips the name and one separator: "Width=20" with key "Width" gives "20". A key with nothing
    // behind the separator gives an empty string, not Default.
    return text.size() > KeyName.size() + 1 ? text.substr(KeyName.size() + 1) : String();
}

int ReadIniSectionInt(TStrings* Sections, const String& SectionName, const String& KeyName,
                      int Default)
{
    String value = ReadIniSectionStr(Sections, SectionName, KeyName, String());
    // Turns "0x10" into "$10", the hexadecimal form StrToIntDef reads as 16. A missing key arrives
    // as empty text and ends in Default.
    if (value.size() > 2 && value[0] == L'0' && (value[1] == L'x' || value[1] == L'X'))
        value.replace(0, 2, 1, L'$');
    return StrToIntDef(value, Default);
}

// Returns 0 for a missing key or value as well, so callers cannot tell that from a stored 0.
int ReadRegistryInt(HKEY RootKey, const String& Key, const String& ValueName)
{
    TOwned<TRegistry> registry(New<TRegistry>(KEY_READ));
    registry->SetRootKey(RootKey);
    try {
        if (registry->KeyExists(Key) && registry->OpenKeyReadOnly(Key) && registry->ValueExists(ValueName))
            return registry->ReadInteger(ValueName);
    } catch (const ERegistryException&) {
        // A value of another type reads as missing.
    }
    return 0;
}

// ---------------------------------------------------------------------------
namespace {

// Class references and method pointers are turned away here, as they are not ordinal values.
const TPropInfo* OrdinalProp(TObject* Instance, const String& PropName)
{
    const TPropInfo* info = GetPropInfo(Instance, PropName);
    return info && info->Kind != tkClass && info->Kind != tkMethod ? info : nullptr;
}

const TPropInfo* SetTypeProp(TObject* Instance, const String& PropName)
{
    const TPropInfo* info = GetPropInfo(Instance, PropName);
    return info && info->Kind == tkSet ? info : nullptr;
}

} // namespace

bool HasProperty(TObject* Instance, const String& PropName)
{
    return IsPublishedProp(Instance, PropName);
}

TObject* GetObjectPropByName(TObject* Instance, const String& PropName)
{
    const TPropInfo* info = GetPropInfo(Instance, PropName);
    return info && info->Kind == tkClass ? GetObjectProp(Instance, info) : nullptr;
}

int GetOrdPropByName(TObject* Instance, const String& PropName)
{
    const TPropInfo* info = OrdinalProp(Instance, PropName);
    // -1 also stands for a missing or unsuitable property, so a property holding -1 looks the
    // same.
    return info ? static_cast<int>(GetOrdProp(Instance, info)) : -1;
}

void SetOrdPropByName(TObject* Instance, const String& PropName, int Value)
{
    const TPropInfo* info = OrdinalProp(Instance, PropName);
    if (!info || !info->SetOrd)
        return;
    // A set's Integer carries its members in bits 0..31, the sign bit included.
    Int64 value = info->Kind == tkSet ? static_cast<Int64>(static_cast<std::uint32_t>(Value)) : Value;
    // For a set, MaxValue serves as the mask of valid bits: with 7, a Value of 8 leaves a bit over
    // and is refused. Other kinds need a value within the range; anything else is silently
    // ignored.
    bool fits = info->Kind == tkSet ? (value & ~info->MaxValue) == 0
                                    : info->MinValue <= value && value <= info->MaxValue;
    if (fits)
        SetOrdProp(Instance, info, value);
}

bool SetPropHasElement(TObject* Instance, const String& PropName, const String& ElementName)
{
    const TPropInfo* info = SetTypeProp(Instance, PropName);
    if (!info)
        return false;
    int member = GetEnumValue(info, ElementName);
    // Member 2 of a set holding 5 is in it, since 5 >> 2 & 1 is 1. An unknown name gives a
    // negative member and so false.
    return member >= 0 && member < 32 && (GetOrdProp(Instance, info) >> member & 1) != 0;
}

void ChangeSetPropElement(TObject* Instance, const String& PropName, const String& ElementName,
                          bool Include)
{
    // Members are matched by whole name: matching within the set's text would
    // take "akTop" for "akTo" and leave a broken value behind on removal.
    const TPropInfo* info = SetTypeProp(Instance, PropName);
    if (!info || !info->SetOrd)
        return;
    int member = GetEnumValue(info, ElementName);
    if (member < 0)
        return;
    Int64 value = GetOrdProp(Instance, info);
    // From 5, including member 1 gives 7 and excluding member 0 gives 4.
    Int64 changed = Include ? value | Int64(1) << member : value & ~(Int64(1) << member);
    // The setter may have side effects, so it is not called when nothing changes.
    if (changed != value)
        SetOrdProp(Instance, info, changed);
}

// ---------------------------------------------------------------------------
String AddPathDelimiter(const String& Path)
{
    // An empty path stays empty; a lone backslash would point to the root of the current drive.
    if (Path.empty() || Path.back() == L'\\')
        return Path;
    if (Path.back() == L'/')
        return Path.substr(0, Path.size() - 1) + L'\\';
    // A single character is taken as a drive letter: "C" becomes "C:\".
    if (Path.size() == 1)
        return Path + L":\\";
    return Path + L'\\';
}

bool FolderExists(const String& Path)
{
    DWORD attributes = GetFileAttributesW(Path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // The error code must be read before another API call can replace it.
        switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_NOT_READY:
        case ERROR_BAD_NETPATH:
        case ERROR_INVALID_NAME:
            return false;
        default:
            // Access denied and the like: something is there.
            return true;
        }
    }
    bool directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return directory;
    // A link counts only when its target can be opened.
    const TKernelHandle target(CreateFileW(Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                           FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return target && directory;
}

// Returns 0 on a match and an error code otherwise. After a match, the caller has to end the
// search with CloseFileSearch to release the handle kept in F.
int FirstFileMatch(const String& Path, int Attr, TSearchRec& F)
{
    return FindFirst(Path, Attr, F);
}

int NextFileMatch(TSearchRec& F)
{
    return FindNext(F);
}

void CloseFileSearch(TSearchRec& F)
{
    FindClose(F);
}

String GetAppFolder()
{
    return ExtractFilePath(ParamStr(0));
}

// Needs LoadShellFileInfo to have bound the shell function; until then, or for a missing file, the
// result is null. The caller owns the returned icon, which takes over the handle the shell
// created.
TIcon* LoadFileIcon(const String& FileName, UINT Flags)
{
    auto getFileInfo = KernelBindings().SHGetFileInfoW;
    if (!getFileInfo || !FileExists(FileName))
        return nullptr;
    SHFILEINFOW info{};
    // The structure's own size: a fixed 32-bit size would be short on 64-bit.
    if (!getFileInfo(FileName.c_str(), 0, &info, sizeof(info), Flags | SHGFI_ICON) || !info.hIcon)
        return nullptr;
    TIcon* icon = New<TIcon>();
    icon->SetHandle(info.hIcon);
    return icon;
}

// Does nothing once the function is bound; after a failed attempt, a later call tries again.
void LoadShellFileInfo()
{
    TKernelBindings& bindings = KernelBindings();
    if (bindings.SHGetFileInfoW)
        return;
    if (!shellModule)
        shellModule.Reset(LoadLibraryW(L"shell32.dll"));
    if (shellModule)
        BindProc(bindings.SHGetFileInfoW, shellModule.Get(), "SHGetFileInfoW");
}

bool IsWinXPOrLater()
{
    const TPlatformProbe& probe = PlatformProbe();
    // Windows 2000 is 5.0 and XP is 5.1, hence the test of the minor version.
    return probe.WindowsMajor > 5 || (probe.WindowsMajor == 5 && probe.WindowsMinor > 0);
}

bool IsWow64()
{
    BOOL wow64 = FALSE;
    auto isWow64Process = KernelBindings().IsWow64Process;
    // A missing entry point or a failed call counts as not running under WOW64.
    return isWow64Process && isWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

bool IsDebuggerAttached()
{
    auto isDebuggerPresent = KernelBindings().IsDebuggerPresent;
    // A missing entry point counts as a debugger being present.
    return !isDebuggerPresent || isDebuggerPresent();
}

bool IsMinAnimationOn()
{
    ANIMATIONINFO info{};
    info.cbSize = sizeof(info);
    return SystemParametersInfoW(SPI_GETANIMATION, sizeof(info), &info, 0) && info.iMinAnimate != 0;
}

void SetMinAnimation(bool Enable)
{
    ANIMATIONINFO info{};
    info.cbSize = sizeof(info);
    info.iMinAnimate = Enable ? -1 : 0;
    // The last argument 0 applies the change without saving it to the user's profile or announcing
    // it. It still affects other programs, so a caller changing it briefly has to restore it.
    SystemParametersInfoW(SPI_SETANIMATION, sizeof(info), &info, 0);
}

// The height is negative when it measures characters without internal leading; 0 means the metrics
// could not be read.
int GetCaptionFontHeight()
{
    NONCLIENTMETRICSW metrics;
    return ReadNonClientMetrics(metrics) ? metrics.lfCaptionFont.lfHeight : 0;
}

// The caller owns the font and frees it with DeleteObject; null means failure.
HFONT CreateCaptionFont()
{
    NONCLIENTMETRICSW metrics;
    return ReadNonClientMetrics(metrics) ? CreateFontIndirectW(&metrics.lfCaptionFont) : nullptr;
}

void DelayWithMessages(DWORD Milliseconds)
{
    DWORD start = GetTickCount();
    // Message handlers run inside this loop, so forms and other state may have changed when it
    // returns. One slow handler can stretch the wait beyond Milliseconds.
    while (GetTickCount() - start < Milliseconds)
        if (Application)
            Application->ProcessMessages();
}

// Blocks the thread without handling messages, and returns at once if the interval has already
// passed.
void WaitUntilTick(DWORD StartTick, DWORD Interval)
{
    // Unsigned subtraction keeps the comparison right across the tick wrap.
    while (GetTickCount() - StartTick < Interval) {
    }
}

// ---------------------------------------------------------------------------
void acntUtils_Initialize()
{
    TKernelBindings& bindings = KernelBindings();
    if (!kernelModule)
        kernelModule.Reset(LoadLibraryW(L"kernel32.dll"));
    if (kernelModule) {
        if (!bindings.IsDebuggerPresent)
            BindProc(bindings.IsDebuggerPresent, kernelModule.Get(), "IsDebuggerPresent");
        BindProc(bindings.IsWow64Process, kernelModule.Get(), "IsWow64Process");
    }
    // IsWow64 reads the table, so this has to come after the binding above; earlier it would
    // answer false.
    NoTitleGlow = IsWow64() && !IsAeroEnabled();
    LoadShellFileInfo();
}

void acntUtils_Finalize()
{
    // The table is emptied before the modules are released, so no pointer into an unloaded module
    // remains in it.
    KernelBindings() = {};
    kernelModule.Reset();
    shellModule.Reset();
}
