// List files damaged as other programs and scripts damage them: a stray
// byte of any value, a last character cut short, a mark's bytes put in, two
// NUL bytes, a line appended in another form. Whatever the damage, either
// every name the list shows is the file's own name in the form its bytes
// show, or the start says in a box that the list may not show them and
// "Save the list" asks before it replaces the file; what a Yes writes is
// what the list shows, and it reads back the same.
//
// What "the file's own names in the form its bytes show" are is worked out
// here with the platform's own conversions, never with the program's
// reader: the names the file was written with; the damaged bytes read in
// that form where they still are its text of names (a stray letter in
// UTF-8 is one the file holds); or, where the bytes show nothing of that
// form, what they are in another form in which they are text of names.
#include <gtest/gtest.h>
#include "ListFileForms.h"
#include "DamagedListFile.h"
#include "RandomRuns.h"
#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <tuple>
#include <vector>

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

using namespace list_forms;

std::string WithoutNulBytes(std::string Bytes)
{
    std::erase(Bytes, '\0');
    return Bytes;
}

// A character of the alphabets below U+0800, a tab or a line break.
bool InAlphabets(wchar_t c)
{
    return c == L'\t' || c == L'\r' || c == L'\n' || (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c < 0x800);
}

// Bytes as UTF-16 in one byte order, NUL units left out. None for an odd
// number of bytes, or where a unit has its low byte below 8 and its high
// byte not: names in the alphabets below U+0800, the test's names, have
// every high byte below 8, so such a unit is one read out of step.
std::optional<std::wstring> Utf16Reading(const std::string& Body, bool Big, bool AlphabetsOnly)
{
    if (Body.size() % 2 != 0)
        return std::nullopt;
    std::wstring text;
    for (std::size_t i = 0; i < Body.size(); i += 2) {
        const unsigned first = static_cast<unsigned char>(Body[i]), second = static_cast<unsigned char>(Body[i + 1]);
        const unsigned high = Big ? first : second, low = Big ? second : first;
        if (low < 8 && high >= 8)
            return std::nullopt;
        const wchar_t unit = static_cast<wchar_t>(high << 8 | low);
        if (unit == 0)
            continue;
        if (AlphabetsOnly && !InAlphabets(unit))
            return std::nullopt;
        text += unit;
    }
    return text;
}

// The bytes read as Form, as a careful reader would: the text, NULs left
// out; none where they are no text of names in that form.
std::optional<std::wstring> ReadingIn(const std::string& Bytes, TFileForm Form)
{
    const std::string mark = MarkOf(Form);
    if (Bytes.rfind(mark, 0) != 0)
        return std::nullopt;
    const std::string body = Bytes.substr(mark.size());
    std::optional<std::wstring> text;
    switch (Form) {
    case fmCodePage: text = Wide(WithoutNulBytes(body), CP_ACP); break;
    case fmUtf8:
    case fmUtf8Mark: {
        const std::string bytes = WithoutNulBytes(body);
        const std::wstring strict = Wide(bytes, CP_UTF8, MB_ERR_INVALID_CHARS);
        if (strict.empty() != bytes.empty())
            return std::nullopt;
        text = strict;
        break;
    }
    default: text = Utf16Reading(body, IsBigEndian(Form), false); break;
    }
    if (text && !IsNameText(*text))
        return std::nullopt;
    return text;
}

// Whether the lines beyond 7 bits that are UTF-8 throughout outnumber
// those that are not: a line a script appends in a code page to a list of
// short UTF-8 names may hold more bytes beyond 7 bits than they, while code-
// page names whose bytes pair as UTF-8 as often as not are the code page's.
bool Utf8LinesMoreThanOthers(const std::string& Bytes)
{
    std::size_t utf8 = 0, other = 0;
    for (std::size_t start = 0; start <= Bytes.size();) {
        const std::size_t end = std::min(Bytes.find('\n', start), Bytes.size());
        const std::string line = Bytes.substr(start, end - start);
        if (std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            ++(Wide(line, CP_UTF8, MB_ERR_INVALID_CHARS).empty() ? other : utf8);
        start = end + 1;
    }
    return utf8 > other;
}

// The forms a reading may take: eight-bit (the code page, UTF-8 with its
// mark or without), or UTF-16 in one byte order (with its mark or without).
enum TKind { kdEightBit, kdLittle, kdBig };

TKind KindOf(TFileForm Form)
{
    return IsUtf16(Form) ? (IsBigEndian(Form) ? kdBig : kdLittle) : kdEightBit;
}

std::size_t LowBytes(const std::string& Bytes, std::size_t First, std::size_t Step)
{
    std::size_t count = 0;
    for (std::size_t i = First; i < Bytes.size(); i += Step)
        count += static_cast<unsigned char>(Bytes[i]) < 8;
    return count;
}

// Whether UTF-16 without a mark in the order of Form is what the bytes are
// with one byte put in or left out: one byte taken away at some place
// leaves its units of the alphabets (a byte put in, or the other half of
// a unit left out). The other byte order then reads the units after that
// place one byte off, each name a letter off, and is no reading of the
// file.
bool OneByteOff(const std::string& Bytes, TFileForm Form)
{
    if (Bytes.size() % 2 == 0)
        return false;
    for (std::size_t place = 0; place < Bytes.size(); ++place)
        if (Utf16Reading(Bytes.substr(0, place) + Bytes.substr(place + 1), IsBigEndian(Form), true))
            return true;
    return false;
}

// Whether the bytes show Form so that they are no reading of kind Kind:
// Form's whole mark shows it against any other reading, and with one byte
// put in it or before it against the other UTF-16 readings; lines of UTF-8 beyond 7 bits outnumbering
// the other lines beyond 7 bits show UTF-8; two bytes
// below 8 or more, a quarter of the bytes at least, show UTF-16 against an
// eight-bit reading (UTF-16 of names in the alphabets has one in every
// unit, eight-bit text none but stray NULs), and more of them on the side
// of Form's high bytes than on the other side show its byte order. The code
// page shows itself by nothing.
bool RulesOut(const std::string& Bytes, TFileForm Form, TKind Kind)
{
    const std::string mark = MarkOf(Form);
    if (!mark.empty()) {
        if (Bytes.rfind(mark, 0) == 0)
            return true;
        // A mark with a byte put in is a mark only where the bytes are no
        // eight-bit text of names: code-page names may begin so ("Июя").
        if (Kind == kdEightBit)
            return false;
        for (std::size_t place = 0; place <= mark.size() && place < Bytes.size(); ++place)
            if ((Bytes.substr(0, place) + Bytes.substr(place + 1)).rfind(mark, 0) == 0)
                return true;
        return false;
    }
    switch (Form) {
    case fmUtf8: {
        return Utf8LinesMoreThanOthers(WithoutNulBytes(Bytes));
    }
    case fmUtf16LE:
    case fmUtf16BE: {
        const std::size_t low = LowBytes(Bytes, 0, 1);
        if (Kind == kdEightBit)
            return low >= 2 && low * 4 >= Bytes.size();
        const std::size_t high = LowBytes(Bytes, IsBigEndian(Form) ? 0 : 1, 2);
        return Kind != KindOf(Form) && (high > low - high || OneByteOff(Bytes, Form));
    }
    default: return false;
    }
}

// Whether the bytes show UTF-16 in the order of Kind whatever its units:
// three bytes below 8 or more, more of them on the side of its high bytes
// than on the other.
bool ShowsOrder(const std::string& Bytes, TKind Kind)
{
    const std::size_t low = LowBytes(Bytes, 0, 1), high = LowBytes(Bytes, Kind == kdBig ? 0 : 1, 2);
    return Kind != kdEightBit && high >= 3 && high > low - high;
}

// What the bytes are in the forms other than the one they were written in,
// where they are text of names there: in the code page; in UTF-8 beyond 7
// bits; in UTF-16 of the alphabets, or of any script where the bytes show
// that order; behind any mark they begin with.
std::vector<std::pair<std::wstring, TKind>> OtherReadings(const std::string& Bytes)
{
    std::vector<std::pair<std::wstring, TKind>> readings;
    const auto add = [&](const std::optional<std::wstring>& Text, TKind Kind) {
        if (Text)
            readings.emplace_back(*Text, Kind);
    };
    add(ReadingIn(Bytes, fmCodePage), kdEightBit);
    if (const auto utf8 = ReadingIn(Bytes, fmUtf8))
        if (std::any_of(utf8->begin(), utf8->end(), [](wchar_t c) { return c >= 0x80; }))
            readings.emplace_back(*utf8, kdEightBit);
    for (const TKind kind : {kdLittle, kdBig})
        add(Utf16Reading(Bytes, kind == kdBig, !ShowsOrder(Bytes, kind)), kind);
    for (const TFileForm marked : {fmUtf8Mark, fmUtf16LEMark, fmUtf16BEMark})
        add(ReadingIn(Bytes, marked), KindOf(marked));
    return readings;
}

// Whether Shown, read from Bytes made of Names in Form, are the file's own
// names in the form its bytes show.
bool OwnNames(const std::wstring& Shown, const std::wstring& Names, TFileForm Form, const std::string& Bytes)
{
    if (Shown == Names || ReadingIn(Bytes, Form) == Shown)
        return true;
    for (const auto& [text, kind] : OtherReadings(Bytes))
        if (text == Shown && !RulesOut(Bytes, Form, kind))
            return true;
    return false;
}

// The property for one file, with what a Yes would write for each reading
// kept, as many damaged files read as the same names: what went wrong,
// else empty.
class TDamageCheck {
public:
    std::string Fault(const std::wstring& Names, TFileForm Form, const std::string& Bytes)
    {
        const TListOutcome reading = ReadingOf(Bytes);
        ++files_;
        asked_ += reading.Asked;
        if (!reading.Asked && !OwnNames(reading.Shown, Names, Form, Bytes))
            return Hex(Bytes) + ": shown as \"" + Narrow(reading.Shown, CP_UTF8) + "\" with no box";
        const auto key = std::make_tuple(reading.Shown, reading.Encoding, reading.Asked);
        auto saved = saved_.find(key);
        if (saved == saved_.end()) {
            // Bounded: the readings of one list's files, forgotten with the list.
            if (saved_.size() > 4096)
                saved_.clear();
            saved = saved_.emplace(key, SavedWhole(reading.Shown, reading.Encoding, !reading.Asked)).first;
        }
        if (!saved->second)
            return Hex(Bytes) + ": shown as \"" + Narrow(reading.Shown, CP_UTF8) + "\", " +
                   (reading.Asked ? "a Yes would write names that read back otherwise" : "saved as other names");
        return std::string();
    }
    std::size_t Files() const { return files_; }
    std::size_t Asked() const { return asked_; }

private:
    std::map<std::tuple<std::wstring, TListEncoding, bool>, bool> saved_;
    std::size_t files_ = 0, asked_ = 0;
};

// The lines a script appends to a list: Cyrillic in code page 1251 and in
// both orders of UTF-16, accented Latin in the system's code page.
struct TAppended {
    const char* Name;
    std::string Bytes;
};

std::vector<TAppended> AppendedLines()
{
    const std::wstring cyrillic = L"бухгалтер-02\r\n";
    return {
        {"a Cyrillic line in code page 1251", Narrow(cyrillic, 1251)},
        {"an accented line in the system's code page", Narrow(InCodePage(L"Müller-02\r\n"), CP_ACP)},
        {"a Cyrillic line in UTF-16LE", testing_support::Utf16Bytes(cyrillic, false)},
        {"a Cyrillic line in UTF-16BE", testing_support::Utf16Bytes(cyrillic, true)},
    };
}

// What the table found for the files of one list in one form.
struct TTableResult {
    std::vector<std::string> Failures;  // the first few
    std::size_t Files = 0, Asked = 0, ThroughFiles = 0, Faults = 0;
    std::map<std::string, std::size_t> FaultsOf;  // by damage
};

// Every damage at every place of every file of 1 to 64 bytes (beside its
// mark) that begins Names in Form; every thousandth file also through the
// real file Path.
void DamageTable(const std::wstring& Names, TFileForm Form, const String& Path, TTableResult& Result)
{
    static const std::vector<TAppended> appended = AppendedLines();
    const std::size_t mark = MarkLength(Form);
    TDamageCheck check;
    const auto expect = [&](const char* Damage, const std::wstring& Text, const std::string& Bytes) {
        const std::string fault = check.Fault(Text, Form, Bytes);
        Result.Faults += !fault.empty();
        Result.FaultsOf[Damage] += !fault.empty();
        if (!fault.empty() && Result.Failures.size() < 5)
            Result.Failures.push_back(std::string(Damage) + ": " + fault);
        if (check.Files() % 1000 == 0) {
            ++Result.ThroughFiles;
            const TListOutcome outcome = OutcomeOf(Path, Bytes);
            const TListOutcome reading = ReadingOf(Bytes);
            if ((outcome.Asked != reading.Asked || (!reading.Asked && outcome.Shown != reading.Shown)) &&
                Result.Failures.size() < 5)
                Result.Failures.push_back(std::string(Damage) + ": " + Hex(Bytes) +
                                          ": the file's reading is not the bytes' reading");
        }
    };
    for (std::size_t characters = 1; characters <= Names.size(); ++characters) {
        const std::wstring text = Names.substr(0, characters);
        const std::string bytes = Encoded(text, Form);
        if (bytes.size() - mark > 64)
            break;
        for (std::size_t place = 0; place <= bytes.size(); ++place)
            for (int value = 1; value <= 0xFF; ++value)
                expect("a stray byte", text, bytes.substr(0, place) + static_cast<char>(value) + bytes.substr(place));
        const std::size_t last = bytes.size() - Encoded(text.substr(0, characters - 1), Form).size();
        for (std::size_t cut = 1; cut < last; ++cut)
            expect("the last character cut short", text, bytes.substr(0, bytes.size() - cut));
        for (std::size_t place = 0; place < bytes.size(); ++place)
            expect("a byte left out", text, bytes.substr(0, place) + bytes.substr(place + 1));
        for (const char* added : Marks)
            for (std::size_t place = 0; place <= bytes.size(); ++place)
                expect("a mark's bytes", text, bytes.substr(0, place) + added + bytes.substr(place));
        for (std::size_t first = 0; first <= bytes.size(); ++first)
            for (std::size_t second = first; second <= bytes.size(); ++second) {
                std::string file = bytes;
                file.insert(second, 1, '\0');
                file.insert(first, 1, '\0');
                expect("two NUL bytes", text, file);
            }
        for (const TAppended& line : appended)
            expect(line.Name, text, bytes + line.Bytes);
    }
    Result.Files = check.Files();
    Result.Asked = check.Asked();
}

// Every list of 1 to 64 bytes (beside its mark) that begins one of the four
// lists, in all seven forms, damaged in each way at every place: every byte
// value from 0x01 to 0xFF put in at every place; the last character cut
// short by each of its bytes; any one byte left out; each mark's bytes put
// in at every place; two NUL bytes put in at every two places; a line
// appended in code page 1251,
// in the system's code page and in UTF-16 of both orders. The table runs on
// the reading itself; every thousandth file is also written and put
// through the start's reading and the question of "Save the list". A stray
// 0xFF in UTF-8 used to turn the list into the code page's letters, and a
// stray byte in UTF-16 into letters with control characters between them,
// shown and saved without a word.
TEST(DamagedListFiles, EveryDamageAtEveryPlaceOfAShortFileIsShownAsTheFilesOwnOrAskedAbout)
{
    TempDir folder;
    struct TTask {
        std::wstring Names;
        std::string Name;
        TFileForm Form;
        TTableResult Result;
    };
    std::vector<TTask> tasks;
    const std::pair<std::wstring, const char*> lists[] = {
        {OfficeNames, "Cyrillic names"},
        {AccentedNames, "accented names"},
        {MixedNames, "mixed names"},
        {LatinNames, "Latin names"}};
    for (const auto& [list, listName] : lists)
        for (const auto& [form, formName] : EveryForm)
            tasks.push_back({form == fmCodePage ? InCodePage(list) : list,
                             std::string(listName) + ", " + formName, form, {}});
    const String path = folder.File(L"pclist.txt");
    for (TTask& task : tasks)
        DamageTable(task.Names, task.Form, path, task.Result);

    std::size_t files = 0, asked = 0, throughFiles = 0, faults = 0;
    std::map<std::string, std::size_t> faultsOf;
    for (const TTask& task : tasks) {
        for (const std::string& failure : task.Result.Failures)
            ADD_FAILURE() << task.Name << ", " << failure;
        files += task.Result.Files;
        asked += task.Result.Asked;
        throughFiles += task.Result.ThroughFiles;
        faults += task.Result.Faults;
        for (const auto& [damage, count] : task.Result.FaultsOf)
            faultsOf[damage] += count;
    }
    RecordProperty("files", static_cast<int>(files));
    RecordProperty("asked", static_cast<int>(asked));
    RecordProperty("through files", static_cast<int>(throughFiles));
    std::string byDamage;
    for (const auto& [damage, count] : faultsOf)
        byDamage += std::string(byDamage.empty() ? "" : ", ") + damage + " " + std::to_string(count);
    EXPECT_EQ(faults, 0u) << "of " << files << " files: " << byDamage;
}

// The box at the start names every damaged line of a file: lines in a row,
// three or more, as one stretch, the first five lines or stretches, and how
// many lines more. Lines 1 to 30 of 30 used to read "line 1, line 2, line 3,
// line 4, line 5, and 25 more".
TEST(DamagedListFiles, TheBoxNamesEveryDamagedLine)
{
    struct TCase {
        std::vector<int> Damaged;  // of 30 lines
        const wchar_t* Named;
    };
    const TCase cases[] = {
        {{2}, L"line 2"},
        {{1, 2}, L"line 1, line 2"},
        {{3, 4, 5}, L"lines 3 to 5"},
        {{30}, L"line 30"},
        {{}, nullptr},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
          30},
         L"lines 1 to 30"},
        {{1, 3, 5, 7, 9, 11, 12, 13, 14}, L"line 1, line 3, line 5, line 7, line 9, and 4 more"},
        {{1, 2, 3, 5, 7, 8, 9, 11, 13, 15, 20, 21, 22, 23}, L"lines 1 to 3, line 5, lines 7 to 9, line 11, line 13, "
                                                            L"and 5 more"},
    };
    TempDir folder;
    const String path = folder.File(L"pclist.txt");
    for (const TCase& c : cases) {
        std::string bytes;
        std::wstring whole;
        for (int line = 1; line <= 30; ++line) {
            const std::wstring name = L"сервер-" + std::to_wstring(line);
            const bool damaged = std::find(c.Damaged.begin(), c.Damaged.end(), line) != c.Damaged.end();
            bytes += Narrow(name, CP_UTF8) + (damaged ? "\xFF" : "") + "\r\n";
            if (!damaged)
                whole += name + L"\r\n";
        }
        SCOPED_TRACE(bytes);
        WriteBytes(path, bytes);
        const TComputerListText list = ReadComputerList(path);
        EXPECT_EQ(list.Encoding, leUtf8);
        EXPECT_EQ(list.Text, whole);
        EXPECT_EQ(list.Damaged, c.Damaged);
        if (c.Named)
            EXPECT_NE(DamagedListMessage(path, list).find(String(L": ") + c.Named + L"."), String::npos)
                << DamagedListMessage(path, list);
    }
}

// Unmarked UTF-16 lists of names in one alphabet with one byte put in or
// left out in their first line: the other byte order reads every unit after
// it one byte off, each name a letter off, with no damage but at the ends.
// The file reads in its own order, its first line damaged, or is asked
// about.
TEST(DamagedListFiles, UnmarkedUtf16OneByteOffInItsFirstLineIsNotReadInTheOtherOrder)
{
    std::mt19937 random(static_cast<std::mt19937::result_type>(FromEnvironment("TAVELIN_SHIFT_SEED", 5303)));
    const std::size_t count = FromEnvironment("TAVELIN_SHIFT_FILES", 4000);
    const auto pick = [&](std::size_t Count) {
        return std::uniform_int_distribution<std::size_t>(0, Count - 1)(random);
    };
    const std::pair<wchar_t, wchar_t> alphabets[] = {{0x430, 0x44F}, {0x410, 0x44F}, {0x3B1, 0x3C9}, {0x5D0, 0x5EA}};
    const wchar_t* const breaks[] = {L"\r\n", L"\n", L"\r"};
    std::size_t faults = 0;
    std::string first;
    for (std::size_t n = 0; n < count; ++n) {
        const auto [low, high] = alphabets[pick(std::size(alphabets))];
        const wchar_t* const lineBreak = breaks[pick(std::size(breaks))];
        std::wstring text;
        for (std::size_t line = 1 + pick(6); line > 0; --line) {
            for (std::size_t i = 2 + pick(12); i > 0; --i)
                text += static_cast<wchar_t>(low + pick(static_cast<std::size_t>(high - low) + 1));
            if (line > 1 || pick(2) == 0)
                text += lineBreak;
        }
        const TFileForm form = pick(2) == 0 ? fmUtf16LE : fmUtf16BE;
        std::string bytes = Encoded(text, form);
        const std::size_t firstLine = std::min(bytes.size(), 2 * std::min(text.find_first_of(L"\r\n"), text.size()));
        // A byte of a letter left out, or one put in before the break.
        if (pick(3) == 0)
            bytes.erase(pick(firstLine), 1);
        else
            bytes.insert(pick(firstLine + 1), 1, static_cast<char>(1 + pick(255)));
        TDamageCheck check;
        const std::string fault = check.Fault(text, form, bytes);
        if (!fault.empty() && faults++ == 0)
            first = fault;
    }
    EXPECT_EQ(faults, 0u) << "of " << count << " files; the first: " << first;
}

std::string DamagedFileFault(const TDamagedFile& File)
{
    TDamageCheck check;
    return check.Fault(File.Text, File.Form, File.Bytes());
}

// The smallest file of the same fault: characters of the text, then of the
// appended line, taken away one at a time, the damage kept in its place
// among the characters left.
TDamagedFile Shrunk(const TDamagedFile& File)
{
    return Smallest(
        File, [](const TDamagedFile& Whole) { return Whole.Text.size() + Whole.Appended.size(); },
        [](TDamagedFile Less, std::size_t Taken) {
            if (Taken < Less.Text.size()) {
                Less.Text.erase(Taken, 1);
                for (std::size_t which : {0, 1})
                    KeepPlace(Taken, Less.Characters[which], Less.Within[which]);
            } else {
                Less.Appended.erase(Taken - Less.Text.size(), 1);
            }
            return Less;
        },
        DamagedFileFault);
}

// Files the random run found, kept as they came. A list in UTF-16BE whose
// first byte is a NUL high byte, with a line appended in another form,
// reads in the other order too, that NUL left out as a stray byte and the
// appended line as other scripts: one stray NUL at the very start must not
// outweigh the file's own order read in step up to its damaged line.
TEST(DamagedListFiles, FilesTheRandomRunFoundAreShownAsTheFilesOwnOrAskedAbout)
{
    struct TCase {
        const char* Name;
        std::wstring Names;
        TFileForm Form;
        std::string Bytes;
    };
    const TCase cases[] = {
        {"UTF-16BE, an eight-bit line appended",
         L"\u00C9\rb\r",
         fmUtf16BE,
         std::string("\0\xC9\0\x0D\0\x62\0\x0D\x2D\x0A\x33\x2D\x2D\x33\x38\x30\x30\x32\x2D\x0D\x2D", 21)},
        // Short UTF-8 names and a longer line in code page 1251: its bytes
        // beyond 7 bits outnumber theirs.
        {"UTF-8, a longer line in code page 1251 appended",
         L"\u0416\r\nPC17\r\nbeta-02\r\n\u0416\r\n",
         fmUtf8,
         "\xD0\x96\r\nPC17\r\nbeta-02\r\n\xD0\x96\r\n\xE1\xF3\xF5\xE3\xE0\xEB\xF2\xE5\xF0-02\r\n"},
        {"UTF-8 with its mark, a longer line in code page 1251 appended",
         L"\u0416\r\nPC17\r\n",
         fmUtf8Mark,
         "\xEF\xBB\xBF\xD0\x96\r\nPC17\r\n\xE1\xF3\xF5\xE3\xE0\xEB\xF2\xE5\xF0-02\r\n"},
        // A mark's bytes put in an ASCII line of a UTF-8 list whose only
        // name beyond 7 bits is short.
        {"UTF-8, the UTF-16BE mark's bytes in another line",
         L"\u0416\r\nalpha\r\n",
         fmUtf8,
         "\xD0\x96\r\nal\xFE\xFFpha\r\n"},
        // A UTF-16 mark and nothing of UTF-16 behind it, then UTF-8 a script
        // appended: the UTF-8 behind the mark decides, and the mark is damage
        // of its first line; the mark's bytes used to tip the count of bytes
        // beyond 7 bits to the code page, shown as "ÿþ" and letters unasked.
        {"UTF-16LE with its mark and no names, a UTF-8 letter appended", L"", fmUtf16LEMark, "\xFF\xFE\xD0\x91"},
        {"UTF-16BE with its mark and no names, a UTF-8 letter appended", L"", fmUtf16BEMark, "\xFE\xFF\xD0\x91"},
        {"UTF-16LE with its mark and no names, a UTF-8 line and a line in code page 1251 appended", L"",
         fmUtf16LEMark, "\xFF\xFE\xD0\x91-1\r\n\xE1\xF3\r\n"},
        {"UTF-8, the UTF-16BE mark's bytes at the start", L"\u0411", fmUtf8, "\xFE\xFF\xD0\x91"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDamageCheck check;
        EXPECT_EQ(check.Fault(c.Names, c.Form, c.Bytes), "");
    }
}

// A UTF-16 mark, whole or with a byte put in it, before random UTF-8 text
// and lines a script appends: a UTF-16 list of no names with UTF-8 appended,
// or a UTF-8 list with a mark's bytes put at its start. Either the names
// are the file's own or the start asks. The mark's two bytes beyond 7 bits
// used to outweigh a short text's and turn the file into the code page.
TEST(DamagedListFiles, AUtf16MarkBeforeUtf8TextIsShownAsTheFilesOwnOrAskedAbout)
{
    TRandomRun run("TAVELIN_MARK_SEED", 6151, "TAVELIN_MARK_FILES", 4000);
    const auto pick = [&](std::size_t Count) {
        return std::uniform_int_distribution<std::size_t>(0, Count - 1)(run.Random);
    };
    std::size_t faults = 0;
    std::string first;
    for (std::size_t n = 0; n < run.Count; ++n) {
        std::wstring text = RandomListText(run.Random, fmUtf8);
        text.resize(pick(std::min<std::size_t>(text.size(), 12) + 1));
        std::string bytes = Encoded(text, fmUtf8);
        if (pick(3) == 0)
            bytes += Narrow(L"бух-" + std::to_wstring(pick(100)) + L"\r\n", 1251);
        const bool big = pick(2) == 0;
        std::string mark = big ? "\xFE\xFF" : "\xFF\xFE";
        // A byte put in that makes the other order's whole mark makes a
        // file of that form, read as its mark says.
        if (pick(3) == 0)
            mark.insert(pick(2), 1, static_cast<char>(1 + pick(255)));
        if (mark.rfind(big ? "\xFF\xFE" : "\xFE\xFF", 0) == 0)
            continue;
        bytes.insert(0, mark);
        // The same bytes come either way: each must hold.
        TDamageCheck asUtf16, asUtf8;
        std::string fault = asUtf16.Fault(L"", big ? fmUtf16BEMark : fmUtf16LEMark, bytes);
        if (fault.empty())
            fault = asUtf8.Fault(text, fmUtf8, bytes);
        if (!fault.empty() && faults++ == 0)
            first = fault;
    }
    EXPECT_EQ(faults, 0u) << "seed " << run.Seed << ": " << faults << " of " << run.Count << " files; the first: "
                          << first;
}

// Random lists of up to 30 lines in every form, each damaged once: no
// reading takes other names for the file's own without a box, and what a
// Yes to "Save the list" writes reads back as the lines shown. Each run
// starts from TAVELIN_DAMAGE_SEED (4099 when unset) and tries
// TAVELIN_DAMAGE_FILES files (20,000 when unset); a fault is shrunk to its
// smallest file. The longer run: TAVELIN_DAMAGE_FILES=200000 and fresh
// seeds.
TEST(DamagedListFiles, RandomListsDamagedOnceAreShownAsTheFilesOwnOrAskedAbout)
{
    TRandomRun run("TAVELIN_DAMAGE_SEED", 4099, "TAVELIN_DAMAGE_FILES", 20000);
    const std::size_t seed = run.Seed, count = run.Count;
    std::mt19937& random = run.Random;
    std::size_t faults = 0;
    TDamagedFile first;
    std::string others;  // the next few, as they came
    for (std::size_t n = 0; n < count; ++n) {
        const TDamagedFile file = RandomDamagedFile(random);
        const std::string fault = DamagedFileFault(file);
        if (fault.empty())
            continue;
        if (faults++ == 0)
            first = file;
        else if (faults <= 5)
            others += "\nfile " + std::to_string(n) + " (form " + std::to_string(file.Form) + ", damage " +
                      std::to_string(file.Damage) + "): " + fault;
    }
    RecordProperty("faults", static_cast<int>(faults));
    if (faults == 0)
        return;
    const TDamagedFile smallest = Shrunk(first);
    FAIL() << "seed " << seed << ": " << faults << " of " << count << " files; the first, shrunk (form "
           << smallest.Form << ", damage " << smallest.Damage << "): " << DamagedFileFault(smallest) << others;
}

} // namespace

// What the README says of a byte-order mark with one byte put in: UTF-16
// text that begins "ÿþ" reads as the mark with a NUL put in, the two
// letters gone and the start asking, as for any NUL left out of UTF-16;
// any other byte put in damages the first line.
TEST(DamagedListFiles, AMarkWithOneBytePutInReadsAsTheReadmeSays)
{
    const auto bytes = [](std::initializer_list<int> Values) {
        TBytes b;
        for (int v : Values)
            b.push_back(static_cast<Byte>(v));
        return b;
    };
    struct TCase {
        const char* Name;
        TBytes Bytes;
        const wchar_t* Text;
        std::vector<int> Damaged;
        TListReading Reading;
    } cases[] = {
        {"UTF-16 text beginning \xC3\xBF\xC3\xBE",
         bytes({0xFF, 0x00, 0xFE, 0x00, 'P', 0, 'C', 0, '1', 0, '\r', 0, '\n', 0, 'P', 0, 'C', 0, '2', 0}),
         L"PC1\r\nPC2", {}, rlTwoWays},
        {"the mark with 'A' put in",
         bytes({0xFF, 'A', 0xFE, 'P', 0, 'C', 0, '1', 0, '\r', 0, '\n', 0, 'P', 0, 'C', 0, '2', 0}), L"PC2", {1},
         rlWhole},
    };
    for (const TCase& c : cases) {
        const TListFileText read = DecodeListFile(c.Bytes);
        EXPECT_EQ(read.Text, c.Text) << c.Name;
        EXPECT_EQ(read.Damaged, c.Damaged) << c.Name;
        EXPECT_EQ(read.Encoding, leUtf16LEMark) << c.Name;
        EXPECT_EQ(read.Reading, c.Reading) << c.Name;
    }
}
