// INI files over the profile functions and in memory.
#include "IniFiles.h"
#include <algorithm>
#include <cwchar>
#include <memory>

// ---------------------------------------------------------------------------
// TCustomIniFile

Integer TCustomIniFile::ReadInteger(const String& Section, const String& Ident, Integer Default)
{
    // Reading with an empty default lets a missing key and a malformed number take the same path
    // to Default.
    return StrToIntDef(ReadString(Section, Ident, String()), Default);
}

void TCustomIniFile::WriteInteger(const String& Section, const String& Ident, Integer Value)
{
    WriteString(Section, Ident, IntToStr(Value));
}

bool TCustomIniFile::ReadBool(const String& Section, const String& Ident, bool Default)
{
    // Goes through the integer read, so any number but zero is true, while a word such as "yes" is
    // no number and gives Default.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const String& Section, const String& Ident, bool Value)
{
    WriteString(Section, Ident, Value ? L"1" : L"0");
}

double TCustomIniFile::ReadFloat(const String& Section, const String& Ident, double Default)
{
    String text = ReadString(Section, Ident, String());
    double value = Default;
    // Default is returned explicitly, so the result does not depend on what a failed parse leaves
    // in value.
    return TryStrToFloat(text, value) ? value : Default;
}

void TCustomIniFile::WriteFloat(const String& Section, const String& Ident, double Value)
{
    WriteString(Section, Ident, FloatToStr(Value));
}

namespace {

// Shared by the three date and time reads, which differ only in the parser they pass. An absent
// key reads as empty text, and whatever the parser rejects gives def.
TDateTime ReadAs(TCustomIniFile& ini, const String& section, const String& ident, TDateTime def,
                 bool (*parse)(const String&, TDateTime&))
{
    TDateTime value = def;
    return parse(ini.ReadString(section, ident, String()), value) ? value : def;
}

} // namespace

TDateTime TCustomIniFile::ReadDate(const String& Section, const String& Ident, TDateTime Default)
{
    return ReadAs(*this, Section, Ident, Default, TryStrToDate);
}

TDateTime TCustomIniFile::ReadDateTime(const String& Section, const String& Ident, TDateTime Default)
{
    return ReadAs(*this, Section, Ident, Default, TryStrToDateTime);
}

TDateTime TCustomIniFile::ReadTime(const String& Section, const String& Ident, TDateTime Default)
{
    return ReadAs(*this, Section, Ident, Default, TryStrToTime);
}

void TCustomIniFile::WriteDate(const String& Section, const String& Ident, TDateTime Value)
{
    WriteString(Section, Ident, DateToStr(Value));
}

void TCustomIniFile::WriteDateTime(const String& Section, const String& Ident, TDateTime Value)
{
    WriteString(Section, Ident, DateTimeToStr(Value));
}

void TCustomIniFile::WriteTime(const String& Section, const String& Ident, TDateTime Value)
{
    WriteString(Section, Ident, TimeToStr(Value));
}

// Works for any store by listing the keys and then reading them one by one, so over the profile
// functions each key costs another read. TMemIniFile replaces it with a direct copy of its lines.
void TCustomIniFile::ReadSectionValues(const String& Section, TStrings* Strings)
{
    TStringList keys;
    ReadSection(Section, &keys);
    Strings->BeginUpdate();
    Strings->Clear();
    for (int i = 0; i < keys.Count(); ++i)
        Strings->Add(keys[i] + L"=" + ReadString(Section, keys[i], String()));
    Strings->EndUpdate();
}

TIniSection TCustomIniFile::ReadWholeSection(const String& Section)
{
    // entries_ stays unset, which makes TIniSection::ReadString ask the file for each key and
    // therefore see later writes.
    return TIniSection(this, Section);
}

bool TCustomIniFile::SectionExists(const String& Section)
{
    TStringList keys;
    ReadSection(Section, &keys);
    // A section that is present but has no keys counts as missing.
    return keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(const String& Section, const String& Ident)
{
    TStringList keys;
    ReadSection(Section, &keys);
    return keys.IndexOf(Ident) >= 0;
}

// ---------------------------------------------------------------------------
// Profile files

namespace {

// Decides whether a name needs the costlier lookup in the file. Plain ASCII names, the usual case,
// go straight to the profile functions.
bool HasNonAscii(const String& s)
{
    for (wchar_t c : s)
        if (c > 0x7F)
            return true;
    return false;
}

// Folds A to Z only and ignores the locale, to match the comparison described at
// TIniFile::StoredSection.
wchar_t AsciiLower(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
}

bool SameAsciiText(const String& a, const String& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

// A first buffer that holds whatever the file can answer, so that a long
// value or section costs one read: the profile functions read the whole file
// again on each call while it is recent. An answer takes at most a character
// a byte of the file (or of the default), and a list two closing nulls more.
// The buffer is not cleared: only what the answer writes is touched.
class TAnswerBuffer {
public:
    // With least 2048, an empty default and a file of 10000 bytes, the buffer gets 10003
    // characters. A missing file leaves the size at the larger of least and the default's length
    // plus 3.
    TAnswerBuffer(const String& file, std::size_t least, std::size_t defaultLength)
    {
        // Beyond this the buffer grows as the answer asks.
        constexpr ULONGLONG most = ULONGLONG(1) << 24;
        ULONGLONG size = std::max<ULONGLONG>(least, defaultLength + 3);
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data))
            size = std::max(size, ((ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow) + 3);
        Resize(static_cast<std::size_t>(std::min(size, std::max<ULONGLONG>(most, least))));
    }
    wchar_t* Data() const { return data_.get(); }
    std::size_t Size() const { return size_; }
    // The old content is dropped, not copied, so the caller has to repeat its read after growing.
    void Grow() { Resize(size_ * 4); }

private:
    void Resize(std::size_t size)
    {
        // The elements start out indeterminate, so only the part an answer has filled may be read.
        data_ = std::make_unique_for_overwrite<wchar_t[]>(size);
        size_ = size;
    }
    std::unique_ptr<wchar_t[]> data_;
    std::size_t size_ = 0;
};

// Reads a profile string of any length (the functions truncate silently).
String ProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* def,
                     const String& file)
{
    // A null key asks for the names of the keys in a section, and a null section for the names of
    // the sections. Such a list comes back as one string with embedded nulls, which SplitNullList
    // takes apart.
    TAnswerBuffer buffer(file, 2048, def ? wcslen(def) : 0);
    for (;;) {
        DWORD n = GetPrivateProfileStringW(section, key, def, buffer.Data(), static_cast<DWORD>(buffer.Size()),
                                           file.c_str());
        // A full buffer ends in one null for a value, two for a list.
        DWORD slack = section && key ? 1 : 2;
        // A truncated answer looks the same as one that just fits, so both are read again. With
        // 2048 characters a cut value returns 2047 and a cut list 2046; either sum reaches 2048,
        // and the buffer grows to 8192.
        if (n + slack < buffer.Size())
            return String(buffer.Data(), n);
        buffer.Grow();
    }
}

// A section's lines, "name=value" or a bare name, each ending in a null.
String ProfileSection(const wchar_t* section, const String& file)
{
    TAnswerBuffer buffer(file, 4096, 0);
    for (;;) {
        DWORD n = GetPrivateProfileSectionW(section, buffer.Data(), static_cast<DWORD>(buffer.Size()), file.c_str());
        // A buffer too small is answered with its size less two.
        if (n + 2 < buffer.Size())
            return String(buffer.Data(), n);
        buffer.Grow();
    }
}

// Quotes around a whole value are dropped, as the string read drops them.
String UnquotedValue(const String& value)
{
    // One pair goes, and only when both ends carry the same mark: "a" in double quotes gives a,
    // while a lone quote or a mixed pair stays. The length test keeps a single quote from matching
    // itself.
    if (value.size() >= 2 && (value[0] == L'"' || value[0] == L'\'') && value.back() == value[0])
        return value.substr(1, value.size() - 2);
    return value;
}

// Empty pieces are skipped, so closing nulls add no blank names, and a last piece without a null
// is still taken.
void SplitNullList(const String& list, TStrings* into)
{
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find(L'\0', start);
        if (end == String::npos)
            end = list.size();
        if (end > start)
            into->Add(list.substr(start, end - start));
        start = end + 1;
    }
}

// The name in List that equals Name without regard to case, or Name.
String StoredName(const String& name, const String& list)
{
    TStringList names;
    SplitNullList(list, &names);
    // The first match wins. When nothing matches, the name goes back unchanged, which lets a write
    // create the key or section under the spelling given.
    for (int i = 0; i < names.Count(); ++i)
        if (AnsiSameText(names[i], name))
            return names[i];
    return name;
}

[[noreturn]] void WriteFailed(const String& file)
{
    throw EIniFileException(L"Unable to write to " + file);
}

} // namespace

// ---------------------------------------------------------------------------
// TIniSection

// The profile functions take the first line of the name, even one without
// "=" (which reads as missing); a name in another script is first matched the
// way Windows matches it against the names that have values, as
// TIniFile::ReadString does.
const TIniSection::TEntry* TIniSection::Find(const String& Ident) const
{
    // Needs entries_ to be set, which ReadString has checked. The pointer returned refers into
    // entries_.
    String name = Ident;
    if (HasNonAscii(Ident))
        for (const TEntry& e : *entries_)
            if (e.HasValue && AnsiSameText(e.Name, Ident)) {
                name = e.Name;
                break;
            }
    // Bare lines take part here: with "KEY" above "Key=1", a search for "key" finds the bare line,
    // and ReadString then answers with the default.
    for (const TEntry& e : *entries_)
        if (SameAsciiText(e.Name, name))
            return &e;
    return nullptr;
}

String TIniSection::ReadString(const String& Ident, const String& Default) const
{
    if (!file_)
        return Default;
    // Lines that begin with ";" are comments to the section read but still
    // keys to the read of one key.
    if (!entries_ || (!Ident.empty() && Ident[0] == L';'))
        return file_->ReadString(section_, Ident, Default);
    // A line without "=" falls through to the default along with a name that was not found.
    if (const TEntry* found = Find(Ident); found && found->HasValue)
        return found->Value;
    // The profile functions cut a default's trailing blanks, all but its first character.
    std::size_t end = Default.size();
    // "ab" and two blanks becomes "ab", and three blanks become one, since the loop stops at the
    // first character. An empty default stays empty.
    while (end > 1 && Default[end - 1] == L' ')
        --end;
    return Default.substr(0, end);
}

// ---------------------------------------------------------------------------
// TIniFile

TIniFile::~TIniFile()
{
    // The destructor runs while the object is still a TIniFile, so this reaches its own UpdateFile
    // and not that of a derived class.
    UpdateFile();
}

// Wine's profile functions ignore the case of ASCII letters only; names in
// other scripts are matched here the way Windows matches them.
String TIniFile::StoredSection(const String& Section) const
{
    // An ASCII name needs no list of sections, which saves a read of the file.
    if (!HasNonAscii(Section))
        return Section;
    return StoredName(Section, ProfileString(nullptr, nullptr, L"", fileName_));
}

String TIniFile::StoredIdent(const String& Section, const String& Ident) const
{
    if (!HasNonAscii(Ident))
        return Ident;
    // Section is used as given, so callers resolve it with StoredSection first; otherwise the key
    // list could come from a section that is not found.
    return StoredName(Ident, ProfileString(Section.c_str(), nullptr, L"", fileName_));
}

String TIniFile::ReadString(const String& Section, const String& Ident, const String& Default)
{
    // The section is resolved before the key, because StoredIdent lists the keys of exactly that
    // section.
    String section = StoredSection(Section);
    return ProfileString(section.c_str(), StoredIdent(section, Ident).c_str(), Default.c_str(), fileName_);
}

void TIniFile::WriteString(const String& Section, const String& Ident, const String& Value)
{
    // Starting a new file with the UTF-16 mark makes the profile functions
    // keep it in UTF-16; otherwise they write the system code page.
    if (GetFileAttributesW(fileName_.c_str()) == INVALID_FILE_ATTRIBUTES) {
        // CREATE_NEW fails if the file has appeared since the test above, so existing content is
        // not overwritten. The file is opened without sharing, and the handle is confined to this
        // block so that it is gone before the profile write opens the file.
        const TKernelHandle file(
            CreateFileW(fileName_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) {
            // The byte order mark of little-endian UTF-16.
            static const Byte mark[] = {0xFF, 0xFE};
            DWORD written = 0;
            WriteFile(file.Get(), mark, sizeof mark, &written, nullptr);
        }
    }
    String section = StoredSection(Section);
    // An existing key is replaced, and a missing section or key is added.
    if (!WritePrivateProfileStringW(section.c_str(), StoredIdent(section, Ident).c_str(), Value.c_str(),
                                    fileName_.c_str()))
        WriteFailed(fileName_);
}

void TIniFile::ReadSection(const String& Section, TStrings* Strings)
{
    Strings->BeginUpdate();
    Strings->Clear();
    // The null key makes the profile function list the key names instead of reading a value.
    SplitNullList(ProfileString(StoredSection(Section).c_str(), nullptr, L"", fileName_), Strings);
    Strings->EndUpdate();
}

TIniSection TIniFile::ReadWholeSection(const String& Section)
{
    // The resolved section name is kept in the result, so keys that TIniSection still reads from
    // the file go to the same section.
    TIniSection result(this, StoredSection(Section));
    TStringList lines;
    SplitNullList(ProfileSection(result.section_.c_str(), fileName_), &lines);
    std::vector<TIniSection::TEntry> entries;
    for (int i = 0; i < lines.Count(); ++i) {
        const String line = lines[i];
        // Only the first "=" divides the line: "a=b=c" has the name a and the value b=c. File
        // order is kept, because Find relies on the first line of a name.
        const std::size_t eq = line.find(L'=');
        if (eq == String::npos)
            entries.push_back({line, String(), false});
        else
            entries.push_back({line.substr(0, eq), UnquotedValue(line.substr(eq + 1))});
    }
    // Set even when the section is empty or missing, so that its keys give their defaults without
    // another read. The entries are a snapshot and do not follow later writes.
    result.entries_ = std::move(entries);
    return result;
}

void TIniFile::ReadSections(TStrings* Strings)
{
    Strings->BeginUpdate();
    Strings->Clear();
    SplitNullList(ProfileString(nullptr, nullptr, L"", fileName_), Strings);
    Strings->EndUpdate();
}

void TIniFile::EraseSection(const String& Section)
{
    // A null key removes the section with everything in it. A failure is raised only if the file
    // exists, since a missing file has nothing to erase.
    if (!WritePrivateProfileStringW(StoredSection(Section).c_str(), nullptr, nullptr, fileName_.c_str()) &&
        GetFileAttributesW(fileName_.c_str()) != INVALID_FILE_ATTRIBUTES)
        throw EIniFileException(L"Unable to write to " + fileName_);
}

void TIniFile::DeleteKey(const String& Section, const String& Ident)
{
    String section = StoredSection(Section);
    // A null value removes the key, whereas an empty string would leave it in the file without a
    // value.
    WritePrivateProfileStringW(section.c_str(), StoredIdent(section, Ident).c_str(), nullptr, fileName_.c_str());
}

void TIniFile::UpdateFile()
{
    // With the first three arguments null, the function writes out its cached copy of the file and
    // changes no key.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, fileName_.c_str());
}

// ---------------------------------------------------------------------------
// TMemIniFile

TMemIniFile::TMemIniFile(const String& FileName, TEncoding* Encoding, bool CaseSensitive)
    : TCustomIniFile(FileName), encoding_(TEncoding::Shared(Encoding)), caseSensitive_(CaseSensitive)
{
    // The object starts with the file's content, or empty when the name is empty or the file does
    // not exist.
    LoadValues();
}

// Nothing is written here: changes since the last UpdateFile are lost with the object.
TMemIniFile::~TMemIniFile() = default;

// Compares section names. Key names are compared by the string lists, whose own case setting has
// to agree with caseSensitive_.
bool TMemIniFile::SameName(const String& a, const String& b) const
{
    return caseSensitive_ ? a == b : AnsiSameText(a, b);
}

// The pointer refers into sections_ and is no longer valid once a section is added or erased.
TMemIniFile::Section* TMemIniFile::FindSection(const String& name)
{
    for (Section& s : sections_)
        if (SameName(s.name, name))
            return &s;
    return nullptr;
}

// Does not look for an existing section of that name, so callers try FindSection first. The new
// list takes over the case setting at once, before any key is looked up in it.
TMemIniFile::Section& TMemIniFile::AddSection(const String& name)
{
    TStringList* values = New<TStringList>();
    values->SetCaseSensitive(caseSensitive_);
    sections_.push_back(Section{name, TOwned<TStringList>(values)});
    return sections_.back();
}

void TMemIniFile::LoadValues()
{
    // Clearing comes before the test for the file, so loading a missing file leaves no values from
    // an earlier one.
    Clear();
    if (fileName_.empty() || !FileExists(fileName_))
        return;
    TStringList lines;
    lines.LoadFromFile(fileName_, encoding_);
    // With no encoding given, the one found on loading is remembered, and UpdateFile writes the
    // file back in it.
    if (!encoding_)
        encoding_ = lines.GetEncoding();
    SetStrings(&lines);
}

void TMemIniFile::Clear()
{
    sections_.clear();
}

// Replaces the content. Comments and blank lines are not kept, so a later UpdateFile writes the
// file without them.
void TMemIniFile::SetStrings(TStrings* List)
{
    Clear();
    Section* current = nullptr;
    for (int i = 0; i < List->Count(); ++i) {
        String line = Trim(List->Get(i));
        if (line.empty() || line[0] == L';')
            continue;
        // The bracket must close the line: "[A] x" is no header and joins the current section as a
        // bare line. "[ Main ]" names the section Main.
        if (line[0] == L'[' && line.back() == L']') {
            String name = Trim(line.substr(1, line.size() - 2));
            // A header that occurs again continues the section already there, so its keys are
            // merged. current is renewed after AddSection, which may have moved the sections.
            current = FindSection(name);
            if (!current)
                current = &AddSection(name);
            continue;
        }
        // Lines ahead of the first header belong to no section and are dropped.
        if (!current)
            continue;
        // Blanks around the first "=" go, so "Size = 10" is held as "Size=10", the form that the
        // lookups by name work on. A bare line is kept as it is.
        std::size_t eq = line.find(L'=');
        if (eq == String::npos)
            current->values->Add(line);
        else
            current->values->Add(TrimRight(line.substr(0, eq)) + L"=" + TrimLeft(line.substr(eq + 1)));
    }
}

// The counterpart of SetStrings, with a blank line after each section for readability; SetStrings
// skips it when the text is read back.
void TMemIniFile::GetStrings(TStrings* List)
{
    List->BeginUpdate();
    List->Clear();
    for (const Section& s : sections_) {
        List->Add(L"[" + s.name + L"]");
        for (int i = 0; i < s.values->Count(); ++i)
            List->Add(s.values->Get(i));
        List->Add(String());
    }
    List->EndUpdate();
}

String TMemIniFile::ReadString(const String& Section, const String& Ident, const String& Default)
{
    // The parameter Section hides the nested type of that name, so the type has to be written as
    // struct Section.
    struct Section* s = FindSection(Section);
    if (!s)
        return Default;
    int i = s->values->IndexOfName(Ident);
    return i < 0 ? Default : s->values->ValueFromIndex(i);
}

void TMemIniFile::WriteString(const String& Section, const String& Ident, const String& Value)
{
    struct Section* s = FindSection(Section);
    if (!s)
        s = &AddSection(Section);
    String line = Ident + L"=" + Value;
    int i = s->values->IndexOfName(Ident);
    // An existing line is replaced where it stands, which keeps the order of the keys. The change
    // stays in memory until UpdateFile.
    if (i < 0)
        s->values->Add(line);
    else
        s->values->Put(i, line);
}

void TMemIniFile::ReadSection(const String& Section, TStrings* Strings)
{
    Strings->BeginUpdate();
    Strings->Clear();
    if (struct Section* s = FindSection(Section))
        for (int i = 0; i < s->values->Count(); ++i) {
            String name = s->values->Names(i);
            // A line without "=" has no name and is not listed as a key, though it stays in the
            // section and is written back.
            if (!name.empty())
                Strings->Add(name);
        }
    Strings->EndUpdate();
}

void TMemIniFile::ReadSections(TStrings* Strings)
{
    Strings->BeginUpdate();
    Strings->Clear();
    for (const Section& s : sections_)
        Strings->Add(s.name);
    Strings->EndUpdate();
}

void TMemIniFile::ReadSectionValues(const String& Section, TStrings* Strings)
{
    Strings->BeginUpdate();
    Strings->Clear();
    if (struct Section* s = FindSection(Section))
        Strings->AddStrings(s->values.get());
    Strings->EndUpdate();
}

void TMemIniFile::EraseSection(const String& Section)
{
    // Removes every section that matches. Two that differ in case can exist after a case-sensitive
    // load and both match once SetCaseSensitive has turned the distinction off.
    sections_.erase(std::remove_if(sections_.begin(), sections_.end(),
                                   [&](const struct Section& s) { return SameName(s.name, Section); }),
                    sections_.end());
}

void TMemIniFile::DeleteKey(const String& Section, const String& Ident)
{
    if (struct Section* s = FindSection(Section)) {
        int i = s->values->IndexOfName(Ident);
        // Removes the first line of that name; a repeated key further down then becomes the one
        // that is read.
        if (i >= 0)
            s->values->Delete(i);
    }
}

void TMemIniFile::UpdateFile()
{
    TStringList lines;
    GetStrings(&lines);
    // The choice is held in a local variable, so falling back to UTF-8 for one save leaves
    // encoding_ as it was, and the next save tries that encoding again.
    TEncoding* encoding = encoding_ ? encoding_ : TEncoding::Default();
    if (!encoding->CanEncode(lines.GetText()))
        encoding = TEncoding::UTF8();
    lines.SaveToFile(fileName_, encoding);
}

// Without Reload the values in memory stay and the next UpdateFile writes them under the new name.
// With it they are discarded for the content of that file.
void TMemIniFile::Rename(const String& FileName, bool Reload)
{
    fileName_ = FileName;
    if (Reload)
        LoadValues();
}

void TMemIniFile::SetCaseSensitive(bool Value)
{
    if (Value == caseSensitive_)
        return;
    caseSensitive_ = Value;
    // The lists compare key names themselves, so they have to be switched along with the flag.
    // Sections or keys that now count as equal are not merged; lookups take the first.
    for (Section& s : sections_)
        s.values->SetCaseSensitive(Value);
}
