// The program's own text files under damage: its settings file, read through
// the profile functions and through the in-memory INI class the way the
// window reads it, and its language file, read text by text and section by
// section for each language. These never refuse a file; what they must do is
// end in time and memory bounded by it.
#include "ReadFuzz.h"
#include "Classes.h"
#include "IniFiles.h"
#include "TestSupport.h"
#include "Unit1.h"

namespace readfuzz {
namespace {

// Every value of every section, as each kind: for a file in memory, where a
// read costs a look-up.
void ReadEverything(TCustomIniFile* File)
{
    TOwned<TStringList> sections(New<TStringList>());
    File->ReadSections(sections.get());
    // The cap of 64 sections, and of 64 keys in each, bounds the work a damaged file can cause: at
    // most 4096 keys with five typed reads each, 20480 reads, however many sections the damage has
    // made.
    for (int i = 0; i < std::min(sections->Count(), 64); ++i) {
        const String section = sections->Get(i);
        TOwned<TStringList> keys(New<TStringList>());
        File->ReadSection(section, keys.get());
        TOwned<TStringList> values(New<TStringList>());
        File->ReadSectionValues(section, values.get());
        for (int k = 0; k < std::min(keys->Count(), 64); ++k) {
            const String key = keys->Get(k);
            // The same text goes through each conversion whatever it was written as, so a string
            // such as a column state is also tried as a number, a truth value and a date. The
            // results are dropped; what counts is that the reads end.
            File->ReadString(section, key, L"");
            File->ReadInteger(section, key, 7);
            File->ReadBool(section, key, false);
            File->ReadFloat(section, key, 0.5);
            File->ReadDateTime(section, key, 0);
        }
    }
}

// What the window reads through the profile functions, each of which reads
// the file again: the sections, each section whole, and its own keys.
void ReadAsTheWindowDoes(TCustomIniFile* File)
{
    TOwned<TStringList> sections(New<TStringList>());
    File->ReadSections(sections.get());
    // A lower cap than in ReadEverything, because each call here goes back to the file. With 16
    // sections this function makes at most 24 calls: one for the names, 16 for whole sections and
    // seven for single values.
    for (int i = 0; i < std::min(sections->Count(), 16); ++i) {
        const TIniSection whole = File->ReadWholeSection(sections->Get(i));
        whole.ReadString(L"language", L"");
    }
    File->ReadString(L"options", L"language", L"");
    for (const wchar_t* key : {L"form_left", L"form_top", L"form_width", L"form_height"})
        File->ReadInteger(L"options", key, 0);
    File->ReadBool(L"options", L"form_state_maximized", false);
    File->ReadString(L"GRID", L"colstate", L"");
}

// Keeps no target between inputs: both INI objects live inside Load, so there is nothing to
// restore afterwards.
class TSettingsReader : public TReader {
public:
    explicit TSettingsReader(const std::wstring& Folder) : FFolder(Folder) {}
    std::vector<std::string> Seeds() override
    {
        // The first seed holds each key ReadAsTheWindowDoes asks for by name, with numbers in
        // three notations: 10, $1F (31) and 0x200 (512). The second leaves out the window's
        // position and size and the GRID section, so those reads fall back on their defaults.
        return {"[options]\r\nlanguage=english\r\nform_left=10\r\nform_top=$1F\r\nform_width=0x200\r\n"
                "form_height=480\r\nform_state_maximized=1\r\n[GRID]\r\ncolstate=3#64,64,64#0,1,2#1,1,1\r\n",
                "[options]\r\nlanguage=russian\r\nform_state_maximized=0\r\n"};
    }
    bool Load(const std::string& Bytes, std::string&) override
    {
        // A name of its own for each input: the profile functions keep
        // files they read in a cache.
        const String file = FFolder + L"\\settings-" + std::to_wstring(++FCount % 16) + L".ini";
        // Saved before either object is made, as both read this one file. The number runs from 1
        // to 15, then 0, then 1 again, so the 17th input overwrites the first and the folder holds
        // at most 16 settings files.
        fuzz::Save(file, Bytes);
        TOwned<TIniFile> profile(New<TIniFile>(file));
        ReadAsTheWindowDoes(profile.get());
        TOwned<TMemIniFile> memory(New<TMemIniFile>(file));
        ReadEverything(memory.get());
        return true;
    }
    // A constant, as no state outlives a load. If Load raises a class library exception, the run
    // counts a refusal and finds the target unchanged.
    std::string Fingerprint() override { return std::string(); }

private:
    std::wstring FFolder;
    long FCount = 0;
};

// Its target is the program's own globals, LanguageFile and LanguageCode, so two of these readers
// must not be alive at once.
class TLanguageReader : public TReader {
public:
    explicit TLanguageReader(const std::wstring& Folder) : FFolder(Folder) {}
    ~TLanguageReader() override
    {
        // The globals outlive the reader. RunReader destroys it on return, so they are cleared
        // before the next reader starts and before FinalizeProgramUnits.
        FreeAndNil(LanguageFile);
        LanguageCode.clear();
    }
    std::vector<std::string> Seeds() override
    {
        std::string shipped = fuzz::Load(testing_support::SourceDir() + L"\\resources\\languages.lng");
        return {shipped, "[form_en]\r\nlbl_getcomp=Get\r\n[table_en]\r\ncol0=A\r\ncol1=B\r\n[messages_ru]\r\n"};
    }
    bool Load(const std::string& Bytes, std::string&) override
    {
        const String file = FFolder + L"\\languages-" + std::to_wstring(++FCount % 16) + L".lng";
        fuzz::Save(file, Bytes);
        // Freed and set to null before the new object is made: if the constructor raises, the next
        // Load or the destructor finds null and not a freed object.
        FreeAndNil(LanguageFile);
        LanguageFile = New<TLanguageFile>(file);
        for (const wchar_t* code : {L"en", L"ru"}) {
            // Must be set before the lookups below: they pass only a prefix such as form_, while
            // the sections are named form_en or messages_ru.
            LanguageCode = code;
            // Fetched once per language and then searched for each text, so the number of texts
            // does not multiply the section reads.
            const TIniSection form = LanguageSection(L"form_");
            for (const TLanguageText& text : FormTexts)
                LanguageText(form, text);
            const TIniSection table = LanguageSection(L"table_");
            for (const TLanguageText& text : ColumnTitles)
                LanguageText(table, text);
            for (const TLanguageText& text : MessageTexts) {
                // Messages go by prefix, not through a section fetched beforehand, and each is
                // asked for twice, here and by its key through MessageText.
                LanguageText(L"messages_", text);
                MessageText(text.Key);
            }
        }
        return true;
    }
    std::string Fingerprint() override { return std::string(); }

private:
    std::wstring FFolder;
    long FCount = 0;
};

} // namespace

std::unique_ptr<TReader> MakeSettingsReader(const std::wstring& F) { return std::make_unique<TSettingsReader>(F); }
std::unique_ptr<TReader> MakeLanguageReader(const std::wstring& F) { return std::make_unique<TLanguageReader>(F); }

// ---------------------------------------------------------------------------
// Every reader, by name.

std::unique_ptr<TReader> MakeSkinPngReader(const std::wstring&);
std::unique_ptr<TReader> MakePngReader(const std::wstring&);
std::unique_ptr<TReader> MakeBitmapReader(const std::wstring&);
std::unique_ptr<TReader> MakeIconReader(const std::wstring&);
std::unique_ptr<TReader> MakeJpegReader(const std::wstring&);
std::unique_ptr<TReader> MakeHTMLPictureReader(const std::wstring&);
std::unique_ptr<TReader> MakePackedSkinReader(const std::wstring&);
std::unique_ptr<TReader> MakeSkinFolderReader(const std::wstring&);
std::unique_ptr<TReader> MakeCellStreamReader(const std::wstring&);
std::unique_ptr<TReader> MakeClipboardReader(const std::wstring&);
std::unique_ptr<TReader> MakeCsvReader(const std::wstring&);
std::unique_ptr<TReader> MakeXmlReader(const std::wstring&);
std::unique_ptr<TReader> MakeColumnStateReader(const std::wstring&);
std::unique_ptr<TReader> MakeNearLimitPngReader(const std::wstring&);
std::unique_ptr<TReader> MakeCellPaintReader(const std::wstring&);

// A new reader needs a declaration above and a row here. Its name is matched exactly on the
// command line, where list is already taken and all selects every row, and it also becomes part of
// folder and file names.
const std::vector<TReaderInfo>& Readers()
{
    static const std::vector<TReaderInfo> readers{
        {"skinpng", "the skin library's PNG class", MakeSkinPngReader},
        {"png", "the platform-codec PNG class", MakePngReader},
        {"bitmap", "bitmaps, RLE included", MakeBitmapReader},
        {"icon", "icons", MakeIconReader},
        {"jpeg", "JPEG pictures", MakeJpegReader},
        {"htmlpicture", "pictures a text names by a file address", MakeHTMLPictureReader},
        {"packedskin", "packed skin files", MakePackedSkinReader},
        {"skinfolder", "skin folders", MakeSkinFolderReader},
        {"cells", "the grid's cell stream", MakeCellStreamReader},
        {"clipboard", "the grid's private clipboard block", MakeClipboardReader},
        {"csv", "CSV into the grid", MakeCsvReader},
        {"xml", "XML into the grid", MakeXmlReader},
        {"colstates", "the grid's column states", MakeColumnStateReader},
        {"settings", "the settings file (INI)", MakeSettingsReader},
        {"language", "the language file", MakeLanguageReader},
        {"limitpng", "valid PNG pictures near the pixel limit (skin library)", MakeNearLimitPngReader},
        {"cellpaint", "a file address's picture and BODY background in a shown grid, per paint", MakeCellPaintReader},
    };
    return readers;
}

} // namespace readfuzz
