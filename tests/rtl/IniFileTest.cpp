// INI files through the profile functions, in memory and over the registry:
// one table of behaviour that all three share, then what each adds.
#include <gtest/gtest.h>
#include "IniFiles.h"
#include "Registry.h"
#include "TestSupport.h"
#include "FileCallWatch.h"
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

using testing_support::TempDir;

namespace {

// Every registry key of these tests lies below this one, so a single delete clears them. It has no
// leading backslash; callers of TRegistry add one to make the path start at the root.
const String TestRegistryKey = L"Software\\Tavelin\\Tests";

// One row for each kind of store. The tests touch a kind only through these callbacks, so one test
// body runs unchanged over files, memory and the registry.
struct IniKind {
    const char* name;
    // Where a fresh, not yet existing store is: a file or a registry key.
    std::function<String(TempDir&)> location;
    // The caller owns the returned object; the tests put it straight into a TOwned.
    std::function<TCustomIniFile*(const String&)> open;
    // Looks for the store from outside, without an ini object, so that the check itself cannot
    // create what it looks for.
    std::function<bool(const String&)> exists;
};

std::vector<IniKind> Kinds()
{
    // Being static, the counter can be used by the lambda below without a capture, and it keeps
    // rising over all calls of Kinds.
    static int serial = 0;
    return {
        {"TIniFile", [](TempDir& t) { return t.File(L"settings.ini"); },
         [](const String& f) -> TCustomIniFile* { return New<TIniFile>(f); },
         [](const String& f) { return FileExists(f); }},
        {"TMemIniFile", [](TempDir& t) { return t.File(L"settings.ini"); },
         [](const String& f) -> TCustomIniFile* { return New<TMemIniFile>(f); },
         [](const String& f) { return FileExists(f); }},
        {"TRegistryIniFile",
         [](TempDir&) {
             // Each call names a new key, so a test asks for the location once and keeps it. The
             // process id keeps the names of two running test programs apart. The file kinds
             // repeat one name instead and need a new TempDir for each round.
             return TestRegistryKey + L"\\Ini" + IntToStr(GetCurrentProcessId()) + L"_" + IntToStr(++serial);
         },
         [](const String& k) -> TCustomIniFile* { return New<TRegistryIniFile>(k); },
         [](const String& k) {
             TRegistry reg(KEY_READ);
             return reg.KeyExists(L"\\" + k);
         }},
    };
}

// Writes through one object and frees it, so reading sees the stored state.
void Store(const IniKind& kind, const String& where, const std::function<void(TCustomIniFile&)>& write)
{
    TOwned<TCustomIniFile> ini(kind.open(where));
    write(*ini);
    // TMemIniFile holds its changes in memory until UpdateFile writes them, so this must come
    // before the object is freed.
    ini->UpdateFile();
}

// Copies the list into a vector, so that a whole list is compared at once and in order.
std::vector<String> Lines(TStrings& list)
{
    std::vector<String> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list[i]);
    return out;
}

// The destructor does the work, so the keys go even when an ASSERT leaves the test early. Tests
// declare it first: locals are destroyed in reverse order, and the objects holding keys open are
// then closed before the delete.
class RegistryCleanup {
public:
    ~RegistryCleanup()
    {
        TRegistry reg;
        reg.DeleteKey(L"\\" + TestRegistryKey);
    }
};

std::string FileBytes(const String& name)
{
    // Binary mode shows the bytes as stored, with byte order marks and line ends intact. A missing
    // file gives an empty string.
    std::ifstream in(name.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(IniFiles, MissingStoreSectionOrKeyGivesTheDefault)
{
    RegistryCleanup cleanup;
    for (const IniKind& kind : Kinds()) {
        TempDir temp;
        const String where = kind.location(temp);
        {
            // The inner block frees the object before the store is looked for, so a store created
            // on destruction would be caught as well.
            TOwned<TCustomIniFile> ini(kind.open(where));
            EXPECT_EQ(ini->ReadString(L"Main", L"Title", L"none"), L"none") << kind.name;
            EXPECT_EQ(ini->ReadInteger(L"Main", L"Width", 640), 640) << kind.name;
            EXPECT_TRUE(ini->ReadBool(L"Main", L"Flag", true)) << kind.name;
            EXPECT_FALSE(ini->SectionExists(L"Main")) << kind.name;
            TStringList sections;
            ini->ReadSections(&sections);
            EXPECT_EQ(sections.Count(), 0) << kind.name;
        }
        EXPECT_FALSE(kind.exists(where)) << kind.name << ": reading must not create the store";

        Store(kind, where, [](TCustomIniFile& ini) { ini.WriteString(L"Main", L"Title", L"x"); });
        EXPECT_TRUE(kind.exists(where)) << kind.name << ": writing creates the store";
        TOwned<TCustomIniFile> ini(kind.open(where));
        EXPECT_EQ(ini->ReadString(L"Other", L"Title", L"d"), L"d") << kind.name;
        EXPECT_EQ(ini->ReadString(L"Main", L"Missing", L"d"), L"d") << kind.name;
        // The key exists but holds x, which is no number, and the default stands in just as for a
        // missing key.
        EXPECT_EQ(ini->ReadInteger(L"Main", L"Title", 7), 7) << kind.name << ": not a number";
    }
}

TEST(IniFiles, NamesIgnoreCaseAndCyrillicSurvives)
{
    RegistryCleanup cleanup;
    for (const IniKind& kind : Kinds()) {
        TempDir temp;
        const String where = kind.location(temp);
        Store(kind, where, [](TCustomIniFile& ini) {
            ini.WriteString(L"Window", L"Caption", L"Главное окно");
            ini.WriteString(L"Окно", L"Заголовок", L"Привет, мир");
            ini.WriteInteger(L"Window", L"Width", -800);
            ini.WriteBool(L"Window", L"Maximized", true);
            ini.WriteFloat(L"Window", L"Ratio", 1.5);
            ini.WriteString(L"Window", L"Empty", L"");
            // Names in another case must overwrite the first Caption rather than add a second one.
            // The counts below depend on it: five keys and two sections.
            ini.WriteString(L"WINDOW", L"caption", L"Главное окно 2");
        });
        TOwned<TCustomIniFile> ini(kind.open(where));
        EXPECT_EQ(ini->ReadString(L"window", L"CAPTION", L""), L"Главное окно 2") << kind.name;
        EXPECT_EQ(ini->ReadString(L"ОКНО", L"заголовок", L""), L"Привет, мир") << kind.name;
        EXPECT_EQ(ini->ReadInteger(L"Window", L"Width", 0), -800) << kind.name;
        EXPECT_TRUE(ini->ReadBool(L"Window", L"Maximized", false)) << kind.name;
        EXPECT_DOUBLE_EQ(ini->ReadFloat(L"Window", L"Ratio", 0), 1.5) << kind.name;
        // An empty value that is stored is not a missing one, so it wins over the default d.
        EXPECT_EQ(ini->ReadString(L"Window", L"Empty", L"d"), L"") << kind.name;
        EXPECT_TRUE(ini->ValueExists(L"window", L"empty")) << kind.name;

        TStringList keys;
        ini->ReadSection(L"Window", &keys);
        EXPECT_EQ(keys.Count(), 5) << kind.name;
        EXPECT_GE(keys.IndexOf(L"Maximized"), 0) << kind.name;
        TStringList sections;
        ini->ReadSections(&sections);
        EXPECT_EQ(sections.Count(), 2) << kind.name;
        EXPECT_GE(sections.IndexOf(L"окно"), 0) << kind.name;
        TStringList values;
        ini->ReadSectionValues(L"Окно", &values);
        EXPECT_EQ(Lines(values), (std::vector<String>{L"Заголовок=Привет, мир"})) << kind.name;
        // A section taken whole answers as the key reads do.
        const TIniSection window = ini->ReadWholeSection(L"window");
        EXPECT_EQ(window.ReadString(L"CAPTION", L""), L"Главное окно 2") << kind.name;
        EXPECT_EQ(window.ReadString(L"Empty", L"d"), L"") << kind.name;
        EXPECT_EQ(window.ReadString(L"Missing", L"d"), L"d") << kind.name;
        EXPECT_EQ(ini->ReadWholeSection(L"ОКНО").ReadString(L"заголовок", L""), L"Привет, мир") << kind.name;
    }
    // A TIniSection that came from a file cuts trailing blanks off a default, as ReadString does.
    // One built empty has no file behind it and returns the blank too.
    EXPECT_EQ(TIniSection().ReadString(L"Any", L"d "), L"d ") << "no file: the default as it is";
}

TEST(IniFiles, KeysAndSectionsAreDeleted)
{
    RegistryCleanup cleanup;
    for (const IniKind& kind : Kinds()) {
        TempDir temp;
        const String where = kind.location(temp);
        Store(kind, where, [](TCustomIniFile& ini) {
            ini.WriteString(L"A", L"One", L"1");
            ini.WriteString(L"A", L"Two", L"2");
            ini.WriteString(L"B", L"Three", L"3");
            // The deletes follow the writes on the same object, before anything is stored, and use
            // the other case. Erasing a section that does not exist must pass quietly.
            ini.DeleteKey(L"a", L"one");
            ini.EraseSection(L"b");
            ini.EraseSection(L"never there");
        });
        TOwned<TCustomIniFile> ini(kind.open(where));
        EXPECT_FALSE(ini->ValueExists(L"A", L"One")) << kind.name;
        EXPECT_EQ(ini->ReadString(L"A", L"Two", L""), L"2") << kind.name;
        EXPECT_FALSE(ini->SectionExists(L"B")) << kind.name;
    }
}

TEST(IniFiles, IntegersReadHexadecimal)
{
    TempDir temp;
    // The temporary stream closes at the end of this statement, so the file is complete before
    // anyone reads it. Both prefixes are accepted: $1F is 16 + 15 = 31 and 0x10 is 16. 12x counts
    // as no number at all, not as 12.
    std::ofstream(temp.File(L"hex.ini").c_str()) << "[N]\nHex=$1F\nC=0x10\nBad=12x\n";
    for (bool inMemory : {false, true}) {
        // The branches make pointers of different classes, so one is cast to the common base to
        // give the expression a type.
        TOwned<TCustomIniFile> ini(inMemory ? static_cast<TCustomIniFile*>(New<TMemIniFile>(temp.File(L"hex.ini")))
                                            : New<TIniFile>(temp.File(L"hex.ini")));
        EXPECT_EQ(ini->ReadInteger(L"N", L"Hex", 0), 31);
        EXPECT_EQ(ini->ReadInteger(L"N", L"C", 0), 16);
        EXPECT_EQ(ini->ReadInteger(L"N", L"Bad", -1), -1);
    }
}

TEST(IniFiles, ProfileFileIsCreatedAsUnicodeAndReadsPlainFiles)
{
    TempDir temp;
    const String file = temp.File(L"new.ini");
    {
        TOwned<TIniFile> ini(New<TIniFile>(file));
        ini->WriteString(L"S", L"K", L"Ж");
    }
    // FF FE is the mark of little-endian UTF-16. The profile functions keep Unicode text only in a
    // file that already starts with it; otherwise they write in the system code page, which may
    // have no Ж.
    EXPECT_EQ(FileBytes(file).substr(0, 2), "\xFF\xFE");

    const String plain = temp.File(L"plain.ini");
    // Blanks inside the section brackets, before the key, around the equals sign and at the end of
    // the line must all be ignored, while those within the value stay.
    std::ofstream(plain.c_str()) << "; comment\n[ Main ]\n  Key =  value with spaces  \nLong=" << std::string(5000, 'x')
                                 << "\n";
    TOwned<TIniFile> ini(New<TIniFile>(plain));
    EXPECT_EQ(ini->ReadString(L"main", L"key", L""), L"value with spaces");
    // The profile functions cut a value to the buffer they are given, so the full length shows
    // that the buffer was large enough.
    EXPECT_EQ(ini->ReadString(L"Main", L"Long", L"").size(), 5000u) << "long values are not cut";
}

// A section read in one piece must answer every name as the platform's own
// read of that one key does: the first of duplicate names (even one without
// "="), quotes around whole values dropped, names without regard to ASCII
// case, a default cut of its trailing blanks. The expected values come from
// TIniFile::ReadString, which asks the profile functions key by key.
TEST(IniFiles, AWholeSectionReadsEachKeyAsTheProfileFunctionsDo)
{
    TempDir temp;
    // Most names match a line of the tricky text below. Some match none, such as nothing and
    // missing, and ;hidden asks for a name that begins like a comment. Both spellings of plain and
    // the three of Ключ test the case rules.
    const std::vector<String> probes = {L"plain",  L"PLAIN",   L"dq",     L"sq",      L"lone",   L"mixed",
                                        L"empty",  L"nothing", L"dup",    L"bare",    L"eq",     L"spaced",
                                        L"Ключ",   L"ключ",    L"КЛЮЧ",   L"shy",     L"missing", L"long",
                                        L"inner",  L"x y",     L"other",  L";hidden", L"'q'",    L"qq"};
    // The blanks tell the ends apart: the default with blanks on both sides loses only the
    // trailing ones, and the one made of blanks alone becomes empty.
    const std::vector<String> defaults = {L"", L"def", L"def   ", L"   ", L"  x  "};
    // Asks both readers for 24 names with 5 defaults each, 120 comparisons a call. No expected
    // text is written down, so a new odd line in a file needs no worked-out answer, only a name in
    // probes that reaches it.
    const auto compare = [&](const String& file, const String& section, const char* what) {
        TOwned<TIniFile> ini(New<TIniFile>(file));
        const TIniSection whole = ini->ReadWholeSection(section);
        for (const String& key : probes)
            for (const String& def : defaults)
                EXPECT_EQ(whole.ReadString(key, def), ini->ReadString(section, key, def))
                    << what << ": [" << section << "] " << key << " default \"" << def << "\"";
    };

    // UTF-16 with its mark, as the program's own language file, or plain bytes.
    const auto write = [](const String& file, const String& text, bool utf16) {
        // Text mode would put a 0D byte before each 0A byte, and in UTF-16 that single byte would
        // shift everything after it.
        std::ofstream out(file.c_str(), std::ios::binary);
        if (utf16) {
            out << "\xFF\xFE";
            // A wchar_t is two bytes on Windows, least significant first, which matches the mark
            // just written.
            out.write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(text.size() * 2));
        } else {
            // Keeps the low byte of each character, which is right only for codes below 256. The
            // tricky text stays within that, its soft hyphen being AD; text with Cyrillic goes out
            // as UTF-16.
            for (wchar_t c : text)
                out << static_cast<char>(c);
        }
    };
    const String tricky = temp.File(L"tricky.ini");
    const String plainTricky = temp.File(L"plain-tricky.ini");
    {
        // Each line sets one trap. plain also stands in another section and in a comment, bare
        // comes first without an equals sign, dup returns in capitals, and eq has more equals
        // signs in its value. The soft hyphen name precedes shy because a comparison by language
        // rules may skip that character and take the wrong line. The last section repeats the name
        // Texts, so other shows whether a second section of the same name is read.
        String text = String(L"[Other]\nplain=from another section\n"
                             L"[Texts]\n; plain=commented out\n  plain =  first value  \nPlain=second\n"
            L"dq=\"quoted\"\nsq='single'\nlone=\"\nmixed=\"half'\nempty=\nqq=\"\"\n"
            L"bare\nbare=after a bare line\ndup=one\nDUP=two\neq=a=b=c\nspaced=\" inner \" \n"
            L"inner=a \"b\" c\n x y = z \n'q'=named with quotes\ns\u00ADhy=soft hyphen\nshy=soft\n"
            L"long=") + String(9000, L'w') +
            L"\n[texts]\nother=in the second section of the same name\n";
        write(tricky, text, true);
        write(plainTricky, text, false);
    }
    compare(tricky, L"Texts", "tricky");
    compare(tricky, L"TEXTS", "tricky");
    compare(tricky, L"Missing", "tricky");
    compare(plainTricky, L"texts", "plain bytes");
    compare(temp.File(L"none.ini"), L"Texts", "no file");

    // Cyrillic names, in the UTF-16 file the program writes.
    const String cyrillic = temp.File(L"cyrillic.ini");
    {
        TOwned<TIniFile> ini(New<TIniFile>(cyrillic));
        ini->WriteString(L"Окно", L"Ключ", L"значение");
        // The value is stored with its quotes, and both readers have to treat them alike when it
        // is read back.
        ini->WriteString(L"Окно", L"shy", L"\"в кавычках\"");
    }
    compare(cyrillic, L"окно", "cyrillic");

    // Random files over the characters that matter to the reader.
    std::mt19937 random(20261212);
    // The array ends with a null, and piece draws from one less than its size so that no null gets
    // into a file. The seed is fixed and the draws use plain remainders, so each run makes the
    // same files.
    const wchar_t alphabet[] = L"ab =\"' ;[]\tКк";
    // Gives between none and most characters, so the pieces around a name or a value are often
    // empty.
    const auto piece = [&](int most) {
        String s;
        for (int n = static_cast<int>(random() % (most + 1)); n > 0; --n)
            s += alphabet[random() % (std::size(alphabet) - 1)];
        return s;
    };
    for (int round = 0; round < 40; ++round) {
        const String file = temp.File(L"random" + IntToStr(round) + L".ini");
        String text = L"[S]\n";
        for (int line = 0; line < 12; ++line) {
            const String name = probes[random() % probes.size()];
            // About a quarter of the lines are bare names and a quarter have stray characters on
            // both sides of the name. The rest keep the name at the start of the line, so enough
            // of them match a probe.
            switch (random() % 4) {
            case 0: text += name + L"\n"; break;
            case 1: text += piece(3) + name + piece(3) + L"=" + piece(6) + L"\n"; break;
            default: text += name + piece(2) + L"=" + piece(8) + L"\n"; break;
            }
        }
        write(file, text, true);
        // The names come from probes as well, so with twelve lines to a file repeated names are
        // common and the rule that the first one wins is tried often.
        compare(file, L"S", "random");
    }
}

TEST(MemIniFile, LoadsCommentsSpacesAndEncodings)
{
    TempDir temp;
    const String file = temp.File(L"skin.ini");
    // The file opens with the UTF-8 mark, from which the encoding is recognised. Blanks around the
    // name and the value are dropped, as in the profile functions.
    std::ofstream(file.c_str(), std::ios::binary)
        << "\xEF\xBB\xBF; skin options\r\n\r\n[General]\r\n  Name = Тема \r\nVersion=2\r\n[Colors]\r\nBack=$FF00\r\n";
    TOwned<TMemIniFile> ini(New<TMemIniFile>(file));
    EXPECT_EQ(ini->GetEncoding(), TEncoding::UTF8());
    EXPECT_EQ(ini->ReadString(L"GENERAL", L"name", L""), L"Тема");
    EXPECT_EQ(ini->ReadInteger(L"Colors", L"Back", 0), 0xFF00);

    ini->WriteString(L"General", L"Name", L"Новая");
    ini->UpdateFile();
    TOwned<TMemIniFile> again(New<TMemIniFile>(file));
    EXPECT_EQ(again->ReadString(L"General", L"Name", L""), L"Новая");
    // UpdateFile writes the whole file anew, so a value that nobody touched has to come through as
    // well.
    EXPECT_EQ(again->ReadInteger(L"General", L"Version", 0), 2);
    EXPECT_EQ(FileBytes(file).substr(0, 3), "\xEF\xBB\xBF") << "the file keeps its encoding";

    // A new file gets UTF-8 when the system code page cannot hold the text.
    const String fresh = temp.File(L"fresh.ini");
    // There is no file yet and so no encoding to keep; the choice is made when the text is
    // written.
    TOwned<TMemIniFile> created(New<TMemIniFile>(fresh));
    created->WriteString(L"S", L"K", L"日本語");
    created->UpdateFile();
    TOwned<TMemIniFile> reread(New<TMemIniFile>(fresh));
    EXPECT_EQ(reread->ReadString(L"S", L"K", L""), L"日本語");
}

TEST(MemIniFile, CaseSensitiveNamesWhenAsked)
{
    TempDir temp;
    // The last argument asks for case to count, in section names as well as in keys. The test does
    // not call UpdateFile: the reads see what the object holds in memory.
    TOwned<TMemIniFile> ini(New<TMemIniFile>(temp.File(L"case.ini"), nullptr, true));
    ini->WriteString(L"S", L"Key", L"upper");
    ini->WriteString(L"S", L"key", L"lower");
    ini->WriteString(L"s", L"Key", L"other section");
    EXPECT_EQ(ini->ReadString(L"S", L"Key", L""), L"upper");
    EXPECT_EQ(ini->ReadString(L"S", L"key", L""), L"lower");
    EXPECT_EQ(ini->ReadString(L"S", L"KEY", L"none"), L"none");
    EXPECT_EQ(ini->ReadString(L"s", L"Key", L""), L"other section");
    // Both keys stay in the section, and KEY now fits either of them. The one written first
    // answers, hence upper.
    ini->SetCaseSensitive(false);
    EXPECT_EQ(ini->ReadString(L"S", L"KEY", L"none"), L"upper");

    TStringList lines;
    // The lines come as a file would hold them: the section header, then its keys in the order
    // they were written.
    ini->GetStrings(&lines);
    EXPECT_EQ(lines[0], L"[S]");
    EXPECT_EQ(lines[1], L"Key=upper");
}

TEST(Registry, TypedValuesKeysAndErrors)
{
    RegistryCleanup cleanup;
    TRegistry reg;
    // The argument true creates the key when it is missing. Everything below needs it open, so a
    // failure ends the test here.
    ASSERT_TRUE(reg.OpenKey(L"\\" + TestRegistryKey + L"\\Reg", true));
    EXPECT_EQ(reg.GetCurrentPath(), TestRegistryKey + L"\\Reg");
    reg.WriteString(L"Name", L"Значение");
    reg.WriteInteger(L"Count", -3);
    reg.WriteBool(L"On", true);
    reg.WriteFloat(L"Ratio", 0.25);
    const Byte blob[] = {1, 2, 3};
    reg.WriteBinaryData(L"Blob", blob, 3);
    // The path is relative to the open key, and one call creates both levels.
    EXPECT_TRUE(reg.CreateKey(L"Child\\Grandchild"));

    EXPECT_EQ(reg.ReadString(L"Name"), L"Значение");
    EXPECT_EQ(reg.ReadInteger(L"Count"), -3);
    EXPECT_TRUE(reg.ReadBool(L"On"));
    EXPECT_DOUBLE_EQ(reg.ReadFloat(L"Ratio"), 0.25);
    Byte back[8] = {};
    // The buffer has room for 8 bytes, and the result is the number actually stored, not the room
    // offered.
    EXPECT_EQ(reg.ReadBinaryData(L"Blob", back, 8), 3);
    EXPECT_EQ(back[2], 3);
    EXPECT_EQ(reg.GetDataType(L"Count"), rdInteger);
    // A missing value is reported in three ways: a size of -1, an empty string, and an exception
    // for an integer, where no number could stand for "missing". A value of the wrong type throws
    // in either direction.
    EXPECT_EQ(reg.GetDataSize(L"Missing"), -1);
    EXPECT_EQ(reg.ReadString(L"Missing"), L"");
    EXPECT_THROW(reg.ReadInteger(L"Missing"), ERegistryException);
    EXPECT_THROW(reg.ReadInteger(L"Name"), ERegistryException);
    try {
        reg.ReadString(L"Count");
        ADD_FAILURE();
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), L"Invalid data type for 'Count'");
    }

    TStringList names;
    reg.GetValueNames(&names);
    // Name, Count, On, Ratio and Blob.
    EXPECT_EQ(names.Count(), 5);
    // The same list is used again, so GetKeyNames must replace the five names in it. It lists
    // direct children only, which leaves Grandchild out.
    reg.GetKeyNames(&names);
    EXPECT_EQ(Lines(names), (std::vector<String>{L"Child"}));
    EXPECT_TRUE(reg.HasSubKeys());
    EXPECT_TRUE(reg.KeyExists(L"Child\\Grandchild"));
    EXPECT_TRUE(reg.DeleteValue(L"Name"));
    EXPECT_FALSE(reg.ValueExists(L"Name"));
    EXPECT_TRUE(reg.DeleteKey(L"Child")) << "with everything below it";
    EXPECT_FALSE(reg.KeyExists(L"Child"));

    reg.CloseKey();
    // With false a missing key is reported by the result and is not created.
    EXPECT_FALSE(reg.OpenKey(L"\\" + TestRegistryKey + L"\\Absent", false));
    EXPECT_TRUE(reg.OpenKeyReadOnly(L"\\" + TestRegistryKey + L"\\Reg"));
    EXPECT_THROW(reg.WriteInteger(L"X", 1), ERegistryException) << "opened for reading";
}

TEST(RegistryIniFile, StoresIntegersAsNumbersAndReadsNumericStrings)
{
    RegistryCleanup cleanup;
    const String key = TestRegistryKey + L"\\Typed";
    TOwned<TRegistryIniFile> ini(New<TRegistryIniFile>(key));
    ini->WriteInteger(L"Grid", L"Width", 120);
    ini->WriteString(L"Grid", L"Height", L"45");
    // A second object looks at the registry directly. It shows how the store is laid out: a
    // section is a subkey, and each key is a value in it. The writes are visible at once, without
    // UpdateFile.
    TRegistry reg(KEY_READ);
    ASSERT_TRUE(reg.OpenKeyReadOnly(L"\\" + key + L"\\Grid"));
    EXPECT_EQ(reg.GetDataType(L"Width"), rdInteger);
    // Conversion works both ways: the number 120 reads as text, and the text 45 reads as a number.
    EXPECT_EQ(ini->ReadString(L"Grid", L"Width", L""), L"120");
    EXPECT_EQ(ini->ReadInteger(L"Grid", L"Height", 0), 45);
}

// The profile functions read the whole file again on each call while it is
// recent: a long value or a large section must cost one such read, not one
// for each growth of a buffer too small.
TEST(IniFiles, ALongValueOrALargeSectionCostsOneReadOfTheFile)
{
    TempDir temp;
    // The section comes to about 807,000 characters and the long value to 300,000, far beyond what
    // a modest first buffer would hold.
    String text = L"[big]\r\n";
    for (int line = 0; line < 800; ++line)
        text += L"key" + IntToStr(line) + L"=" + String(1000, L'v') + L"\r\n";
    text += L"[other]\r\nsmall=1\r\nlong=" + String(300000, L'w') + L"\r\n";
    std::string bytes = "\xFF\xFE";
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    const String file = temp.File(L"large.ini");
    testing_support::WriteBytes(file, bytes);
    // Plain bytes: a character a byte, the most the file's size may hold.
    const String plain = temp.File(L"plain.ini");
    {
        std::string narrow;
        // All characters here are ASCII, so dropping the high byte loses nothing. In this file the
        // character count equals the byte count; a buffer sized at half the bytes, enough for
        // UTF-16, would be too small and force a second read.
        for (wchar_t c : text)
            narrow += static_cast<char>(c);
        testing_support::WriteBytes(plain, narrow);
    }

    // File points at the strings above, which live to the end of the test, so the table may hold
    // plain pointers.
    struct TCase {
        const char* What;
        const String* File;
        std::function<void(TIniFile&)> Read;
    };
    // key799 is the last key, so finding its value whole shows that the end of the section was not
    // cut. The long default has 3,000,000 characters against about 1,100,000 in the file: a buffer
    // sized by the file alone would not hold it.
    const TCase cases[] = {
        {"a short value", &file, [](TIniFile& ini) { EXPECT_EQ(ini.ReadString(L"other", L"small", L""), L"1"); }},
        {"a large section", &file,
         [](TIniFile& ini) {
             EXPECT_EQ(ini.ReadWholeSection(L"big").ReadString(L"key799", L""), String(1000, L'v'));
         }},
        {"a long value", &file,
         [](TIniFile& ini) { EXPECT_EQ(ini.ReadString(L"other", L"long", L"").size(), 300000u); }},
        {"a large section of plain bytes", &plain,
         [](TIniFile& ini) {
             EXPECT_EQ(ini.ReadWholeSection(L"big").ReadString(L"key799", L""), String(1000, L'v'));
         }},
        {"a long value of plain bytes", &plain,
         [](TIniFile& ini) { EXPECT_EQ(ini.ReadString(L"other", L"long", L"").size(), 300000u); }},
        {"a long default", &file,
         [](TIniFile& ini) {
             EXPECT_EQ(ini.ReadString(L"other", L"missing", String(3000000, L'd')).size(), 3000000u);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TOwned<TIniFile> ini(New<TIniFile>(*c.File));
        // Created after the ini object and before the read, so that only the calls of the read
        // itself are counted.
        testing_support::TFileCallWatch watch;
        // A count means something only if the watch covers this function, so the test stops here
        // when it does not.
        ASSERT_TRUE(watch.Watches("GetPrivateProfileStringW"));
        c.Read(*ini);
        // The text is the common beginning of the names of the profile reading functions, so the
        // count does not depend on which of them the read goes through.
        EXPECT_EQ(watch.SeenWith(L"GetPrivateProfile").size(), 1u);
    }
}
