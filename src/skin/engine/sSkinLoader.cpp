// The option text, the folder load and the swap of the tables.
//
// A load never writes into the tables that controls index: the manager's
// tables are moved aside, the passes fill empty ones, and only when every
// pass has succeeded are the old ones freed. A pass that raises leaves the
// partial tables freed and the previous skin back in place, indexes and
// brushes included, so nothing announced afterwards is half filled.
#include "sSkinLoaderParts.h"
#include "ScopeExit.h"
#include "acFontStore.h"
#include "acMessageBox.h"
#include "acSkinPack.h"
#include "sSkinManager.h"
#include <cstring>

const wchar_t* const SkinNewerVersionText =
    L"This version of the skin has not complete support by used skin library package release.\r\n"
    L"Components must be updated to latest version for using this skin.";

String SkinOldVersionText(const String& SkinName)
{
    return L"You are using an old version of the \"" + SkinName + L"\" skin. " +
           L"Please, update skins to latest or contact the skin library support for upgrading of existing skin." +
           L"\r\n\r\n" +
           L"This notification occurs in design-time only for your information and will not be shown in real-time.";
}

// ---------------------------------------------------------------------------
void TacSkinIni::SetText(const String& Text)
{
    // Splits the text into sections and keys, each with an index from name to position. A section
    // header met again continues the earlier section, and for a repeated key the first value
    // counts.
    FSections.clear();
    FIndex.clear();
    TSection* current = nullptr;
    std::size_t pos = 0;
    // The <= lets a last line without a line break through; the loop ends once pos has passed the
    // end of the text.
    while (pos <= Text.size()) {
        std::size_t end = Text.find_first_of(L"\r\n", pos);
        if (end == String::npos)
            end = Text.size();
        String line = Text.substr(pos, end - pos);
        pos = end + 1;
        // A CR followed by LF is one line break; a CR or LF alone is one too.
        if (end < Text.size() && Text[end] == L'\r' && pos < Text.size() && Text[pos] == L'\n')
            ++pos;
        line = Trim(line);
        if (line.empty() || line[0] == L';')
            continue;
        if (line.front() == L'[' && line.back() == L']') {
            const String name = line.substr(1, line.size() - 2);
            auto found = FIndex.find(name);
            if (found != FIndex.end())
                current = &FSections[found->second];
            else {
                FIndex.emplace(name, FSections.size());
                FSections.push_back({name, {}, {}});
                // The pointer is taken after push_back, which may move the sections and would
                // leave an older pointer dangling.
                current = &FSections.back();
            }
            continue;
        }
        // Keys that stand before the first section header belong nowhere and are dropped.
        if (!current)
            continue;
        const std::size_t eq = line.find(L'=');
        if (eq == String::npos)
            continue;
        // The line is split at the first equals sign, so "A = 1=2" gives the key "A" and the value
        // "1=2".
        String key = TrimRight(line.substr(0, eq));
        if (current->Index.count(key))
            continue;
        // The position is read before the key is added, and the key is copied into the index
        // before the next line moves it away.
        current->Index.emplace(key, current->Keys.size());
        current->Keys.push_back({std::move(key), TrimLeft(line.substr(eq + 1))});
    }
}

int TacSkinIni::FindSection(const String& Name) const
{
    auto found = FIndex.find(Name);
    return found == FIndex.end() ? -1 : static_cast<int>(found->second);
}

// Value is written just when the key is found, so a caller can preset it.
bool TacSkinIni::Find(int SectionIndex, const String& Key, String& Value) const
{
    if (SectionIndex < 0 || SectionIndex >= SectionCount())
        return false;
    const TSection& section = FSections[SectionIndex];
    auto found = section.Index.find(Key);
    if (found == section.Index.end())
        return false;
    Value = section.Keys[found->second].Value;
    return true;
}

bool TacSkinIni::Find(const String& SectionName, const String& Key, String& Value) const
{
    return Find(FindSection(SectionName), Key, Value);
}

String TacSkinIni::ReadString(const String& SectionName, const String& Key, const String& Default) const
{
    String value;
    return Find(SectionName, Key, value) ? value : Default;
}

// The default covers both a missing key and a value that is not a number.
Integer TacSkinIni::ReadInteger(const String& SectionName, const String& Key, Integer Default) const
{
    String value;
    return Find(SectionName, Key, value) ? StrToIntDef(value, Default) : Default;
}

// The byte order mark decides: FF FE means UTF-16 with the low byte first, EF BB BF means UTF-8,
// and text without either is read in the system's ANSI code page. The mark itself is not part of
// the result.
String SkinTextOfBytes(const std::vector<Byte>& Bytes)
{
    const std::size_t n = Bytes.size();
    if (n >= 2 && Bytes[0] == 0xFF && Bytes[1] == 0xFE) {
        String text;
        text.reserve((n - 2) / 2);
        // Two bytes make one character, so 41 00 gives "A"; an odd byte at the end is dropped.
        for (std::size_t i = 2; i + 1 < n; i += 2)
            text.push_back(static_cast<wchar_t>(Bytes[i] | (Bytes[i + 1] << 8)));
        return text;
    }
    UINT codePage = CP_ACP;
    std::size_t start = 0;
    if (n >= 3 && Bytes[0] == 0xEF && Bytes[1] == 0xBB && Bytes[2] == 0xBF) {
        codePage = CP_UTF8;
        start = 3;
    }
    if (n == start)
        return String();
    // The first call asks for the length and the second converts. As the byte count is passed, no
    // closing null is counted; a failed call gives an empty text.
    const int count = MultiByteToWideChar(codePage, 0, reinterpret_cast<const char*>(Bytes.data() + start),
                                          static_cast<int>(n - start), nullptr, 0);
    String text(static_cast<std::size_t>(std::max(count, 0)), L'\0');
    if (count > 0)
        MultiByteToWideChar(codePage, 0, reinterpret_cast<const char*>(Bytes.data() + start),
                            static_cast<int>(n - start), text.data(), count);
    return text;
}

// ---------------------------------------------------------------------------
namespace {

// Holds one skin's tables while the manager works with another set. It has no destructor that
// frees the master bitmap, so the contents must be swapped back into the manager and released by
// FreeSkinTables.
struct TSkinTables {
    std::vector<TsGeneralData> gd;
    std::vector<TsMaskData> ma;
    std::vector<TacOutEffData> oe;
    std::vector<TacExtFileData> ExtArray;
    TBitmap* MasterBitmap = nullptr;
    TColor Palette[PaletteColorCount] = {};
    TConstantSkinData ConstData;
    TsSkinData CommonSkinData;
};

// Whatever a load replaces has to be swapped here, or a failed load could not bring it back. The
// fonts and the brushes are not included; LoadSkinTables handles them separately.
void SwapTables(TsSkinManager& m, TSkinTables& t)
{
    std::swap(m.gd, t.gd);
    std::swap(m.ma, t.ma);
    std::swap(m.oe, t.oe);
    std::swap(m.ExtArray, t.ExtArray);
    std::swap(m.MasterBitmap, t.MasterBitmap);
    std::swap(m.Palette, t.Palette);
    std::swap(m.ConstData, t.ConstData);
    std::swap(m.CommonSkinData, t.CommonSkinData);
}

} // namespace

// On success the new tables are in place and the old ones freed; on an exception the rollback puts
// the old ones back and the exception goes on to the caller.
void TsSkinManager::LoadSkinTables(const TacSkinSource& Source)
{
    TSkinTables previous;
    SwapTables(*this, previous);
    // The skin-wide values and the palette start from the previous skin's:
    // a skin keeps what it does not set.
    std::copy(std::begin(previous.Palette), std::end(previous.Palette), std::begin(Palette));
    // The values only: the new skin's shadows are made from its own.
    static_cast<TsSkinDataValues&>(CommonSkinData) = previous.CommonSkinData;
    ConstData = TConstantSkinData();
    FVersionNotice = 0;
    TOwned<TacEmbeddedFonts> previousFonts;
    bool done = false;
    // Runs on every way out and acts unless done is set. The variables it uses are declared above
    // it, so they still exist when it runs.
    TScopeExit restore([&] {
        if (done)
            return;
        FreeSkinTables();
        oe.clear();
        SwapTables(*this, previous);
        // previousFonts is filled just before the new fonts are loaded. If a pass fails before
        // that, the old fonts are still in their place and must not be unloaded.
        if (previousFonts) {
            UnloadFonts(FEmbeddedFonts.get());
            FEmbeddedFonts = std::move(previousFonts);
        }
        CreateBrushes();
    });
    LoadAllMasks(Source);
    previousFonts = std::move(FEmbeddedFonts);
    LoadFonts(Source);
    LoadAllGeneralData(Source);
    InitConstantIndexes();
    // From here the new skin stays, even if the handler or the version notice below raises.
    done = true;

    // The previous skin goes only now.
    SwapTables(*this, previous);
    // FreeSkinTables works on the manager's members, so the old tables are swapped in to be freed
    // and the new ones then swapped back.
    FreeSkinTables();
    oe.clear();
    SwapTables(*this, previous);
    UnloadFonts(previousFonts.get());
    previousFonts.reset();
    if (OnSkinLoading)
        OnSkinLoading(this);
    CheckVersion();
}

// A packed .asz file goes before the folder of the same name, except while a preview is applied
// and the folder exists.
void ReloadCurrentSkin(TsSkinManager& Manager)
{
    const String folder = Manager.GetFullSkinDirectory() + Manager.GetSkinName();
    Manager.SkinIsPacked = FileExists(folder + L".asz") && !(PreviewSkinApplying && DirectoryExists(folder));
    if (Manager.SkinIsPacked)
        Manager.ReloadPackedSkin();
    else
        Manager.ReloadSkin();
}

// For callers that must go on after a failed load: the error is shown and not raised further.
void ReloadCurrentSkinOrSay(TsSkinManager& Manager)
{
    try {
        ReloadCurrentSkin(Manager);
    } catch (const Exception& e) {
        ShowErrorMessage(e.Message());
    }
}

void TsSkinManager::CheckVersion()
{
    // Shown once the new tables are in place: a dialog's message loop may
    // repaint forms, which must not meet tables being filled.
    const int notice = FVersionNotice;
    // Cleared before the dialog opens, so that a call made while it is open does not show the
    // notice again.
    FVersionNotice = 0;
    // A negative notice means a skin that is too old, and is shown at design time alone; a
    // positive one means a skin that is too new, and is shown in running programs as well.
    if (notice < 0 && ComponentState().Contains(csDesigning))
        ShowWarningMessage(SkinOldVersionText(FSkinName));
    else if (notice > 0) {
        // The rule for standard dialogs is taken out while the message is open, so that the box is
        // not drawn with the skin it warns about. The guard restores the rules even if the dialog
        // raises.
        const TacSkinningRules rules = FSkinningRules;
        TScopeExit back([&] { FSkinningRules = rules; });
        FSkinningRules.Exclude(srStdDialogs);
        ShowMessageBox(SkinNewerVersionText, mtWarning, TMsgDlgButtons{mbOK}, 0);
    }
}

// The options come from the preview text if there is one, else from Options.dat in the skin's
// folder, else from a skin stored in the component. LoadSkinTables then gets all of them in the
// same form.
void TsSkinManager::ReloadSkin()
{
    if (!FActive)
        return;
    // The earlier value is put back, not false, because a caller such as ReloadColorAdjusted may
    // have set the flag for longer than this load.
    const bool wasChanging = SkinChanging;
    SkinChanging = true;
    TScopeExit flag([&] { SkinChanging = wasChanging; });

    const String path = GetFullSkinDirectory() + FSkinName + L"\\";
    const String optionFile = path + L"Options.dat";
    TacSkinIni ini;
    TOwned<TacSkinConvertor> package;
    TacSkinSource source;
    source.Path = path;
    bool hasText = false;
    if (PreviewOptionText) {
        // A skin editor's text in place of the folder's; the images still
        // come from the folder.
        SkinIsPacked = false;
        ini.SetText(*PreviewOptionText);
        hasText = true;
    } else if (FileExists(optionFile)) {
        SkinIsPacked = false;
        TOwned<TMemoryStream> bytes(New<TMemoryStream>());
        try {
            bytes->LoadFromFile(optionFile);
        } catch (Exception& e) {
            // The file's name is added to the error before it goes on, so the message says what
            // failed to load.
            skinload::AddLoadPlace(e, L"File \"" + optionFile + L"\"");
            throw;
        }
        const auto* data = static_cast<const Byte*>(bytes->Memory());
        ini.SetText(SkinTextOfBytes(std::vector<Byte>(data, data + bytes->GetSize())));
        hasText = true;
    } else {
        // An empty path shows the passes that there is no folder to read from.
        source.Path.clear();
        TsStoredSkins* stored = FInternalSkins.get();
        // A name that is not among the stored skins falls back to the first one, and FSkinName is
        // then set to the name of the skin really used.
        int index = stored ? stored->IndexOf(FSkinName) : -1;
        if (index < 0 && stored && stored->Count() > 0)
            index = 0;
        if (index < 0) {
            // Nothing to load switches skinning off without a word: a program
            // turns its skin off by naming one that is not there.
            FActive = false;
            return;
        }
        TsStoredSkin* skin = stored->Items(index);
        if (skin->PackedData->GetSize() > 0) {
            SkinIsPacked = true;
            package.reset(New<TacSkinConvertor>());
            // The stored skin keeps its own stream.
            package->PackedData = skin->PackedData.get();
            // Detaches the borrowed stream at the end of this block, also after an exception, so
            // the package no longer refers to it when LoadSkinTables runs.
            TScopeExit release([&] { package->PackedData = nullptr; });
            try {
                ReadPackedEntries(package.get());
            } catch (Exception& e) {
                skinload::AddLoadPlace(e, L"Internal skin \"" + skin->Name + L"\"");
                throw;
            }
            if (package->Options) {
                ini.SetText(package->OptionsText());
                hasText = true;
            }
        }
        FSkinName = skin->Name;
    }
    // The source holds plain pointers to ini and package, which are locals here, so it is valid
    // for the length of this call. A null Ini means that no option text was found.
    source.Ini = hasText ? &ini : nullptr;
    source.Package = package.get();
    LoadSkinTables(source);
}
