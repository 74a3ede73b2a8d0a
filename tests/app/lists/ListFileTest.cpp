// List files as other programs write them, read from real files: a stray
// NUL never turns eight-bit text into UTF-16 nor UTF-16 into eight-bit text,
// whatever the file's length and wherever the NUL lies, and UTF-8 without
// a mark reads as UTF-8.
#include <gtest/gtest.h>
#include "ListFile.h"
#include "MemorySupport.h"
#include "ListFileForms.h"
#include "RandomRuns.h"
#include "TestSupport.h"
#include "UniqueHandle.h"
#include <array>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>

using testing_support::TempDir;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

const auto Utf16 = testing_support::Utf16Bytes;

namespace {

using namespace list_forms;

struct TShortFileCase {
    const char* Name;
    std::wstring Text;
    TFileForm Form;
};

const std::wstring LatinList =
    L"alpha\r\nbeta\r\npc1, pc2, pc3\r\nws-01.corp\r\nSRV-FILE\r\ngamma\r\ndelta\r\nepsilon-09\r\nzeta";
const std::wstring AccentedList =
    L"Müller-PC\r\nCafé-01\r\nJosé\r\nÅsa-ws\r\nNiño\r\nçà-2\r\nZoë\r\nBjörn\r\nFrançois-PC\r\nSøren-01\r\nMaría";
const std::wstring CyrillicFirst = L"ДК-1\r\nпк-2\r\nСервер\r\nБухгалтерия-03\r\nЁж\r\nЖурнал-05\r\nКасса";
const std::wstring MixedList = L"pc-1\r\nДК-2\r\nMüller\r\nсервер-3\nws-04\r\nЗал\r\nSRV-10";

const TShortFileCase ShortFileCases[] = {
    {"code page, Latin names", LatinList, fmCodePage},
    {"code page, accented names", InCodePage(AccentedList), fmCodePage},
    {"UTF-8 without a mark, Cyrillic first", CyrillicFirst, fmUtf8},
    {"UTF-8 without a mark, accented names", AccentedList, fmUtf8},
    {"UTF-16LE without a mark, Latin first", MixedList, fmUtf16LE},
    {"UTF-16LE without a mark, Cyrillic first", CyrillicFirst, fmUtf16LE},
    {"UTF-16BE without a mark, Latin first", MixedList, fmUtf16BE},
    {"UTF-16BE without a mark, Cyrillic first", CyrillicFirst, fmUtf16BE},
    {"UTF-16LE with its mark", MixedList, fmUtf16LEMark},
    {"UTF-16BE with its mark", CyrillicFirst, fmUtf16BEMark},
};

// Every file of 1 to 64 bytes (beside a mark) that begins a list, with one
// NUL at each place between its characters and with none: the list reads
// every character of it, the NUL left out, in every form.
TEST(ListFiles, OneNulAnywhereInAShortFileLosesNoName)
{
    TempDir folder;
    const String path = folder.File(L"pclist.txt");
    for (const TShortFileCase& c : ShortFileCases) {
        SCOPED_TRACE(c.Name);
        ASSERT_GT(Encoded(c.Text, c.Form).size(), 64u + MarkLength(c.Form));
        int failures = 0;
        for (std::size_t characters = 1; characters <= c.Text.size() && failures < 5; ++characters) {
            const std::wstring text = c.Text.substr(0, characters);
            // A cut between the halves of a pair of units is no text.
            if (text.back() >= 0xD800 && text.back() < 0xDC00)
                continue;
            const std::string bytes = Encoded(text, c.Form);
            if (bytes.size() - MarkLength(c.Form) > 64)
                break;
            // Places between characters: byte offsets where each character begins.
            std::vector<std::size_t> places{MarkLength(c.Form)};
            for (std::size_t i = 1; i <= text.size(); ++i)
                places.push_back(Encoded(text.substr(0, i), c.Form).size());
            places.push_back(std::string::npos);  // no NUL
            for (std::size_t place : places) {
                std::string file = bytes;
                if (place != std::string::npos)
                    file.insert(place, Nul(c.Form));
                WriteBytes(path, file);
                const TComputerListText list = ReadComputerList(path);
                if (list.Text != text || !list.LeftOut.empty()) {
                    ++failures;
                    ADD_FAILURE() << characters << " characters, NUL at byte "
                                  << (place == std::string::npos ? -1 : static_cast<int>(place)) << ": read as \""
                                  << Narrow(list.Text, CP_UTF8) << "\"";
                }
            }
        }
    }
}

// Every list of 1 to 64 bytes (beside its mark) that begins one of the lists
// above, in every form, with one NUL byte at every place of the file: inside
// a character, between two, inside the mark. The list shows every name of
// it whole, the NUL left out, or the reading is not taken for the file's own
// (a box at the start, a question before "Save the list" replaces it): no
// file is replaced by names the user was not asked about. The table runs on
// the reading itself; the files it asks about, and every twentieth of the
// rest, are written and put through the start's reading and the question of
// "Save the list" as well. A NUL inside a character used to turn UTF-8 into
// the code page and UTF-16 into letters with control characters between
// them, shown and saved without a word.
TEST(ListFiles, ANulByteAnywhereInAShortFileLosesNoNameUnasked)
{
    TempDir folder;
    const String path = folder.File(L"pclist.txt");
    const std::pair<std::wstring, const char*> lists[] = {
        {OfficeNames, "Cyrillic names"}, {AccentedNames, "accented names"}, {MixedNames, "mixed names"}};
    std::size_t files = 0, asked = 0;
    for (const auto& [list, listName] : lists) {
        for (const auto& [form, formName] : EveryForm) {
            SCOPED_TRACE(std::string(listName) + ", " + formName);
            const std::wstring names = form == fmCodePage ? InCodePage(list) : list;
            int failures = 0;
            for (std::size_t characters = 1; characters <= names.size() && failures < 5; ++characters) {
                const std::wstring text = names.substr(0, characters);
                const std::string bytes = Encoded(text, form);
                if (bytes.size() - MarkLength(form) > 64)
                    break;
                for (std::size_t place = 0; place <= bytes.size(); ++place) {
                    std::string file = bytes;
                    file.insert(place, 1, '\0');
                    const TListOutcome reading = ReadingOf(file);
                    ++files;
                    asked += reading.Asked;
                    if (reading.Shown != text && !reading.Asked && failures++ < 5)
                        ADD_FAILURE() << Hex(file) << ": shown as \"" << Narrow(reading.Shown, CP_UTF8)
                                      << "\", taken for the file's own";
                    if (!reading.Asked && !SavedWhole(reading.Shown, reading.Encoding) && failures++ < 5)
                        ADD_FAILURE() << Hex(file) << ": saved as other names";
                    if (reading.Asked || files % 20 == 0) {
                        const TListOutcome outcome = OutcomeOf(path, file);
                        const bool same =
                            outcome.Asked == reading.Asked && (reading.Asked || outcome.Shown == reading.Shown);
                        if (!same && failures++ < 5)
                            ADD_FAILURE() << Hex(file) << ": read from the file as \""
                                          << Narrow(outcome.Shown, CP_UTF8) << "\", "
                                          << (outcome.Asked ? "asked about" : "not asked about");
                    }
                }
            }
        }
    }
    RecordProperty("files", static_cast<int>(files));
    RecordProperty("asked", static_cast<int>(asked));
}

// A list file of the random sequence below: its text (lines of names in
// alphabets below U+0800, with CR LF, LF or CR between them), its form, and
// one NUL put in: a NUL byte before character Character, or after Within
// bytes of it, or a whole NUL character before it.
struct TNulFile {
    std::wstring Text;
    TFileForm Form = fmUtf8;
    std::size_t Character = 0;
    std::size_t Within = 0;
    bool NulCharacter = false;

    std::string Bytes() const
    {
        std::string bytes = Encoded(Text, Form);
        const std::size_t before = Encoded(Text.substr(0, Character), Form).size();
        const std::size_t at = Encoded(Text.substr(0, Character + 1), Form).size();
        bytes.insert(before + std::min(Within, at - before), NulCharacter ? Nul(Form) : std::string(1, '\0'));
        return bytes;
    }
};

// Where the file's reading takes names that are not its own for its own,
// or its names saved would read as others: what went wrong, else empty.
std::string NulFileFault(const TNulFile& File)
{
    const std::string bytes = File.Bytes();
    const TListOutcome reading = ReadingOf(bytes);
    if (reading.Asked)
        return std::string();
    if (reading.Shown != File.Text)
        return Hex(bytes) + ": shown as \"" + Narrow(reading.Shown, CP_UTF8) + "\", taken for the file's own";
    if (!SavedWhole(reading.Shown, reading.Encoding))
        return Hex(bytes) + ": saved as other names";
    return std::string();
}

TNulFile RandomNulFile(std::mt19937& Random)
{
    const auto pick = [&](std::size_t Count) {
        return std::uniform_int_distribution<std::size_t>(0, Count - 1)(Random);
    };
    TNulFile file;
    file.Form = EveryForm[pick(std::size(EveryForm))].first;
    file.Text = RandomListText(Random, file.Form);
    file.Character = pick(file.Text.size() + 1);
    file.NulCharacter = pick(4) == 0;
    file.Within = file.NulCharacter ? 0 : pick(2) == 0 ? 0 : 1 + pick(2);
    return file;
}

// The smallest file of the same fault: characters taken away one at a
// time, the NUL kept in its place among those left.
TNulFile Shrunk(const TNulFile& File)
{
    return Smallest(
        File, [](const TNulFile& Whole) { return Whole.Text.size(); },
        [](TNulFile Less, std::size_t Taken) {
            Less.Text.erase(Taken, 1);
            KeepPlace(Taken, Less.Character, Less.Within);
            return Less;
        },
        NulFileFault);
}

// Random lists of names in the alphabets below U+0800, of up to 30 lines in
// every form, with a NUL byte or a NUL character at a random place: no
// reading takes other names for the file's own, and what "Save the list"
// writes of the names reads back as the same lines. Each run starts from
// TAVELIN_NUL_SEED (7919 when unset) and tries TAVELIN_NUL_FILES files
// (2,000 when unset); a fault is shrunk to its smallest file. The longer
// run: TAVELIN_NUL_FILES=200000 and a fresh seed.
TEST(ListFiles, RandomListsWithANulAreReadWholeOrAskedAbout)
{
    TRandomRun run("TAVELIN_NUL_SEED", 7919, "TAVELIN_NUL_FILES", 2000);
    const std::size_t seed = run.Seed, count = run.Count;
    std::mt19937& random = run.Random;
    std::size_t asked = 0;
    for (std::size_t n = 0; n < count; ++n) {
        const TNulFile file = RandomNulFile(random);
        asked += ReadingOf(file.Bytes()).Asked;
        if (NulFileFault(file).empty())
            continue;
        const TNulFile smallest = Shrunk(file);
        FAIL() << "seed " << seed << ", file " << n << " (form " << smallest.Form << "): " << NulFileFault(smallest);
    }
    RecordProperty("asked", static_cast<int>(asked));
}

// UTF-16 without a mark whose units read as names with either byte first:
// the reading whose units agree with the file's others is taken; where
// none does, the file is not read whole, and "Save the list" asks. A
// one-letter list in UTF-16BE used to read as another letter in UTF-16LE.
TEST(ListFiles, UnitsThatReadInEitherByteOrderAreTakenOnlyWhereTheOthersAgree)
{
    struct TCase {
        const char* Name;
        std::string Bytes;
        std::optional<std::wstring> Text;  // none: asked about
    };
    const TCase cases[] = {
        {"one letter", std::string("\x04\x01", 2), std::nullopt},
        {"one letter, a NUL after it", std::string("\x04\x01\0\0", 4), std::nullopt},
        {"one letter, a NUL before it", std::string("\0\0\x04\x01", 4), std::nullopt},
        {"one letter, a NUL byte after it", std::string("\x04\x01\0", 3), std::nullopt},
        {"two letters of one alphabet with the high byte first", std::string("\x04\x01\x04\x10", 4), L"ЁА"},
        {"two letters of one alphabet with the low byte first", std::string("\x01\x04\x10\x04", 4), L"ЁА"},
        {"two letters of Latin Extended-A with the high byte first", std::string("\x01\x04\x01\x06", 4), L"ĄĆ"},
        {"one letter and a line break, the high byte first", std::string("\x04\x01\0\x0A", 4), L"Ё\n"},
    };
    TempDir folder;
    const String path = folder.File(L"pclist.txt");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TListOutcome outcome = OutcomeOf(path, c.Bytes);
        if (c.Text) {
            EXPECT_EQ(outcome.Shown, *c.Text);
            EXPECT_FALSE(outcome.Asked);
        } else {
            EXPECT_TRUE(outcome.Asked) << "shown as \"" << Narrow(outcome.Shown, CP_UTF8) << "\"";
        }
    }
}

// Each form is read as its bytes say, in the encoding "Save the list" keeps
// where it is UTF-8 without a mark (as today's editors write it): a file
// whose bytes are UTF-8 and not all 7-bit is UTF-8; any other without a
// mark keeps the code page.
TEST(ListFiles, EachFormIsReadAsItsBytesSay)
{
    struct TCase {
        const char* Name;
        std::string Bytes;
        std::wstring Text;
        TListEncoding Encoding;
    };
    const TCase cases[] = {
        {"UTF-8 without a mark, Cyrillic names",
         "\xD0\xA1\xD0\xB5\xD1\x80\xD0\xB2\xD0\xB5\xD1\x80-01\r\n\xD0\xBF\xD0\xBA-2\r\n", L"Сервер-01\r\nпк-2\r\n",
         leUtf8},
        {"UTF-8 without a mark, Latin-accented names", "M\xC3\xBCller-PC\r\nJos\xC3\xA9\r\nNi\xC3\xB1o",
         L"Müller-PC\r\nJosé\r\nNiño", leUtf8},
        {"UTF-8 without a mark, beyond the first plane", "PC-\xF0\x9F\x92\xBB\r\n", L"PC-\U0001F4BB\r\n", leUtf8},
        {"7-bit text", "PC-1\r\nPC-2\r\n", L"PC-1\r\nPC-2\r\n", leCodePage},
        // Not UTF-8: a byte that begins no character, a character cut short,
        // a character written long.
        {"a lone byte above 127", "M\xFCller\r\n", Wide("M\xFCller\r\n", CP_ACP), leCodePage},
        {"a character cut short", "Jos\xC3", Wide("Jos\xC3", CP_ACP), leCodePage},
        // In a list of 7 bits a form UTF-8 forbids is damage, not letters of
        // the code page.
        {"an over-long form", "A\xC0\xAF", L"", leCodePage},
        {"UTF-8 with its mark", "\xEF\xBB\xBFPC-1\r\n", L"PC-1\r\n", leUtf8Mark},
        {"UTF-16LE without a mark", Utf16(L"PC-1\r\n", false), L"PC-1\r\n", leUtf16LE},
        // Odd, but with no NUL byte put in: the last character cut in half,
        // the line damaged.
        {"UTF-16LE without a mark, cut within its last character", std::string("P\0C\0-\0" "1", 7), L"",
         leUtf16LE},
        {"UTF-16BE without a mark", Utf16(L"ДК-1\r\n", true), L"ДК-1\r\n", leUtf16BE},
        {"UTF-16LE with its mark", "\xFF\xFE" + Utf16(L"PC-1", false), L"PC-1", leUtf16LEMark},
        {"UTF-16BE with its mark", "\xFE\xFF" + Utf16(L"PC-1", true), L"PC-1", leUtf16BEMark},
        {"an empty file", "", L"", leCodePage},
    };
    TempDir folder;
    const String path = folder.File(L"names.txt");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(path, c.Bytes);
        const TComputerListText list = ReadComputerList(path);
        EXPECT_EQ(list.Text, c.Text);
        EXPECT_EQ(list.Encoding, c.Encoding);
    }
}

// What "Save the list" writes reads back as the same lines, in the form
// the replaced file had where that is UTF-8 without a mark, else in the
// code page where the names fit it and do not read as UTF-8 there, else in
// UTF-8 behind its mark.
TEST(ListFiles, WhatSaveWritesReadsBackAsTheSameLines)
{
    const std::string mark = "\xEF\xBB\xBF";
    const bool latin1 = GetACP() == 1252;
    struct TCase {
        const char* Name;
        std::wstring Text;
        TListEncoding Replaced;
        std::string Bytes;  // empty: not checked (it depends on the code page)
        std::wstring Read;  // the lines read back, each ended by CR LF
    };
    const TCase cases[] = {
        {"names in 7 bits", L"PC-1\r\n\r\nPC-2", leCodePage, "PC-1\r\n\r\nPC-2\r\n", L"PC-1\r\n\r\nPC-2\r\n"},
        {"names in 7 bits over UTF-8", L"PC-1\nPC-2", leUtf8, "PC-1\r\nPC-2\r\n", L"PC-1\r\nPC-2\r\n"},
        {"Cyrillic names over UTF-8", L"Сервер\r\n", leUtf8, "\xD0\xA1\xD0\xB5\xD1\x80\xD0\xB2\xD0\xB5\xD1\x80\r\n",
         L"Сервер\r\n"},
        {"Cyrillic names over the code page", L"Сервер\r\n", leCodePage,
         GetACP() == 1251 ? "\xD1\xE5\xF0\xE2\xE5\xF0\r\n"
                          : mark + "\xD0\xA1\xD0\xB5\xD1\x80\xD0\xB2\xD0\xB5\xD1\x80\r\n",
         L"Сервер\r\n"},
        {"accented names over the code page", L"Müller", leCodePage, latin1 ? "M\xFCller\r\n" : std::string(),
         L"Müller\r\n"},
        // In the code page these two characters are the UTF-8 of one.
        {"code-page bytes that read as UTF-8", L"BÃ©B\r\n", leCodePage,
         latin1 ? mark + "B\xC3\x83\xC2\xA9" "B\r\n" : std::string(), L"BÃ©B\r\n"},
        // A first name that begins as a mark does.
        {"a name that begins as the UTF-8 mark", L"ï»¿PC\r\n", leCodePage,
         latin1 ? mark + "\xC3\xAF\xC2\xBB\xC2\xBFPC\r\n" : std::string(), L"ï»¿PC\r\n"},
        {"a name that begins with the mark's character", L"\uFEFFPC\r\n", leUtf8, mark + "\xEF\xBB\xBFPC\r\n",
         L"\uFEFFPC\r\n"},
        {"an empty list", L"", leUtf8, "", L""},
        // The encoding, mark and byte order of the file replaced.
        {"names in 7 bits over UTF-8 with its mark", L"PC-1", leUtf8Mark, mark + "PC-1\r\n", L"PC-1\r\n"},
        {"names in 7 bits over UTF-16LE", L"PC-1", leUtf16LE, Utf16(L"PC-1\r\n", false), L"PC-1\r\n"},
        {"names in 7 bits over UTF-16BE", L"PC-1", leUtf16BE, Utf16(L"PC-1\r\n", true), L"PC-1\r\n"},
        {"names in 7 bits over UTF-16LE with its mark", L"PC-1", leUtf16LEMark,
         "\xFF\xFE" + Utf16(L"PC-1\r\n", false), L"PC-1\r\n"},
        {"Cyrillic names over UTF-16BE with its mark", L"ДК-1", leUtf16BEMark,
         "\xFE\xFF" + Utf16(L"ДК-1\r\n", true), L"ДК-1\r\n"},
        // Unmarked, these would read as the mark's: they take their mark.
        {"a name that begins with the mark's character over UTF-16LE", L"\uFEFFPC", leUtf16LE,
         "\xFF\xFE" + Utf16(L"\uFEFFPC\r\n", false), L"\uFEFFPC\r\n"},
        {"a name that begins with the mark's character over UTF-16BE", L"\uFEFFPC", leUtf16BE,
         "\xFE\xFF" + Utf16(L"\uFEFFPC\r\n", true), L"\uFEFFPC\r\n"},
    };
    TempDir folder;
    const String path = folder.File(L"pclist.txt");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TBytes bytes = ComputerListBytes(c.Text, c.Replaced);
        const std::string written(bytes.begin(), bytes.end());
        if (!c.Bytes.empty() || c.Text.empty())
            EXPECT_EQ(written, c.Bytes);
        WriteBytes(path, written);
        EXPECT_EQ(ReadComputerList(path).Text, c.Read);
    }
}

// A list file of every form, its lines ended by CR LF, comes back byte for
// byte from what "Save the list" writes for the lines read from it: the
// encoding, the mark and the byte order are the file's own. Lists in UTF-16
// and in UTF-8 behind its mark used to come back in the code page whenever
// their names fitted it.
TEST(ListFiles, EveryFormIsWrittenBackAsItWasRead)
{
    const std::pair<TFileForm, const char*> forms[] = {
        {fmCodePage, "the code page"},     {fmUtf8, "UTF-8 without a mark"},
        {fmUtf8Mark, "UTF-8 with its mark"}, {fmUtf16LE, "UTF-16LE without a mark"},
        {fmUtf16BE, "UTF-16BE without a mark"}, {fmUtf16LEMark, "UTF-16LE with its mark"},
        {fmUtf16BEMark, "UTF-16BE with its mark"},
    };
    const std::pair<std::wstring, const char*> lists[] = {
        {LatinList + L"\r\n", "Latin names"},
        {AccentedList + L"\r\n", "accented names"},
        {CyrillicFirst + L"\r\n", "Cyrillic names"},
        {L"\r\n", "one empty line"},
    };
    TempDir folder;
    const String path = folder.File(L"pclist.txt");
    for (const auto& [form, formName] : forms) {
        for (const auto& [list, listName] : lists) {
            SCOPED_TRACE(std::string(formName) + ", " + listName);
            const std::wstring text = form == fmCodePage ? InCodePage(list) : list;
            // UTF-8 without a mark is UTF-8 only beyond 7 bits.
            if (form == fmUtf8 && InCodePage(text) == text && Narrow(text, CP_UTF8) == Narrow(text, CP_ACP))
                continue;
            const std::string bytes = Encoded(text, form);
            WriteBytes(path, bytes);
            const TComputerListText read = ReadComputerList(path);
            ASSERT_EQ(read.Text, text);
            const TBytes written = ComputerListBytes(read.Text, read.Encoding);
            EXPECT_EQ(std::string(written.begin(), written.end()), bytes);
        }
    }
}

// A file of more than 2 GB is refused before anything is read, with its
// size; "Save the list" asks before it replaces one.
TEST(ListFiles, AFileTooLargeToReadIsRefusedBeforeItIsRead)
{
    TempDir folder;
    const String path = folder.File(L"pclist.txt");
    {
        TKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(file);
        LARGE_INTEGER size{};
        size.QuadPart = Int64(3) << 30;
        ASSERT_TRUE(SetFilePointerEx(file.Get(), size, nullptr, FILE_BEGIN) && SetEndOfFile(file.Get()));
    }
    const String said = L"Cannot read \"" + path + L"\" as a list of computers: it is 3221225472 bytes long, more "
                        L"than can be read at once.";
    try {
        ReadComputerList(path);
        ADD_FAILURE() << "read";
    } catch (const EListFileError& e) {
        EXPECT_EQ(e.Message(), said);
        EXPECT_EQ(ListFileErrorText(e), said);
    }
    const TReplacedList replaced = ExamineReplacedList(path);
    EXPECT_EQ(replaced.Size, Int64(3) << 30);
    ASSERT_TRUE(replaced.Unread);
    EXPECT_EQ(ReplaceListQuestion(path, replaced),
              said + L" Saving the list replaces the file, and all it holds (3221225472 bytes), which the list does "
                     L"not show, is lost. Save the list over it?");
    DeleteFileW(path.c_str());
}

// Another program cannot change a list file while it is read: the reader
// lets others read it and nothing more, so that appending to it, cutting it
// short, putting another file in its place or deleting it all wait until
// it is read whole. What is read is the file as it was, whole; the change
// goes ahead once the file is closed. Files of every size from 1 byte.
TEST(ListFiles, NoOtherProgramChangesAFileWhileItIsRead)
{
    TempDir folder;
    const String path = folder.File(L"pclist.txt");
    const String other = folder.File(L"other.txt");
    struct TCase {
        const char* Name;
        std::function<bool()> Change;  // whether the change was made
    };
    const auto append = [&] {
        TKernelHandle file(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE |
                                       FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr));
        DWORD written = 0;
        return file && WriteFile(file.Get(), "PC-9\r\n", 6, &written, nullptr) && written == 6;
    };
    const auto truncate = [&] {
        TKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE |
                                       FILE_SHARE_DELETE, nullptr, TRUNCATE_EXISTING, 0, nullptr));
        return static_cast<bool>(file);
    };
    const TCase cases[] = {
        {"appended to", append},
        {"cut short", truncate},
        {"replaced by another file", [&] {
             WriteBytes(other, "PC-7\r\n");
             return MoveFileExW(other.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
         }},
        {"deleted", [&] { return DeleteFileW(path.c_str()) != FALSE; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (std::size_t size : {1u, 2u, 3u, 64u, 4096u, 65537u}) {
            SCOPED_TRACE(size);
            std::string bytes;
            while (bytes.size() < size)
                bytes += "PC-" + std::to_string(bytes.size()) + "\r\n";
            bytes.resize(size);
            WriteBytes(path, bytes);
            bool changedWhileRead = true;
            ListReadStepForTests = [&](const String&, TListReadStep Step) {
                if (Step == lsSizeTaken)
                    changedWhileRead = c.Change();
            };
            bool whole = false;
            const TBytes read = ReadListBytes(path, whole);
            ListReadStepForTests = nullptr;
            EXPECT_FALSE(changedWhileRead);
            EXPECT_TRUE(whole);
            EXPECT_EQ(std::string(read.begin(), read.end()), bytes);
            EXPECT_TRUE(c.Change());
        }
    }
}

// A program that the sharing rules do not bind (one on another system
// writing into a shared folder; here a program of the host) can change a
// list file while it is read. The reader finds the change, by bytes beyond
// the size it found, fewer bytes than that, another size or time, or
// another file at the name, and reads the file again: a file changed once
// reads as it is after the change. One changed at each of the three
// readings is taken as what the last reading found, and said to be
// changing; "Save the list" then asks before it replaces it. The size
// found first used to be read, and taken for the whole file.
TEST(ListFiles, AFileChangedWhileItIsReadIsReadAgain)
{
    TempDir folder;
    const String path = folder.File(L"pclist.txt");
    const std::string host = testing_support::UnixPath(path);
    const std::string hostOther = testing_support::UnixPath(folder.File(L"other.txt"));
    ASSERT_FALSE(host.empty());
    const std::string added = "PC-9\r\n";
    struct TCase {
        const char* Name;
        std::function<std::string(std::size_t Size)> Command;  // in the host's shell
        int Times;                                              // at this many readings, from the first
        std::function<std::string(const std::string& Before)> Read;
    };
    const auto append = [&](std::size_t) { return "printf 'PC-9\\r\\n' >> '" + host + "'"; };
    const TCase cases[] = {
        {"appended to once", append, 1, [&](const std::string& b) { return b + added; }},
        {"appended to at two readings", append, 2, [&](const std::string& b) { return b + added + added; }},
        {"cut short", [&](std::size_t Size) { return "truncate -s " + std::to_string(Size / 2) + " '" + host + "'"; },
         1, [](const std::string& b) { return b.substr(0, b.size() / 2); }},
        {"emptied", [&](std::size_t) { return ": > '" + host + "'"; }, 1, [](const std::string&) { return ""; }},
        {"replaced by another file",
         [&](std::size_t) { return "printf 'PC-7\\r\\n' > '" + hostOther + "' && mv '" + hostOther + "' '" + host + "'"; },
         1, [](const std::string&) { return "PC-7\r\n"; }},
    };
    for (std::size_t size : {1u, 2u, 4096u, 65537u}) {
        SCOPED_TRACE(size);
        std::string bytes;
        while (bytes.size() < size)
            bytes += "PC-" + std::to_string(bytes.size()) + "\r\n";
        bytes.resize(size);
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Name);
            WriteBytes(path, bytes);
            int readings = 0;
            ListReadStepForTests = [&](const String&, TListReadStep Step) {
                if (Step == lsSizeTaken && readings++ < c.Times)
                    EXPECT_TRUE(testing_support::RunHostShell(c.Command(size)));
            };
            bool whole = false;
            const TBytes read = ReadListBytes(path, whole);
            ListReadStepForTests = nullptr;
            EXPECT_TRUE(whole);
            EXPECT_EQ(readings, c.Times + 1);
            EXPECT_EQ(std::string(read.begin(), read.end()), c.Read(bytes));
            EXPECT_EQ(ReadBytes(path), c.Read(bytes));
        }

        // Appended to at every reading.
        WriteBytes(path, bytes);
        int readings = 0;
        ListReadStepForTests = [&](const String&, TListReadStep Step) {
            if (Step == lsSizeTaken) {
                ++readings;
                EXPECT_TRUE(testing_support::RunHostShell(append(size)));
            }
        };
        bool whole = true;
        const TBytes read = ReadListBytes(path, whole);
        EXPECT_FALSE(whole);
        EXPECT_EQ(readings, ListFileReadings);
        EXPECT_EQ(std::string(read.begin(), read.end()), bytes + added + added);
        EXPECT_EQ(ReadBytes(path), bytes + added + added + added);
        EXPECT_TRUE(ReadComputerList(path).Changing);
        const TReplacedList replaced = ExamineReplacedList(path);
        ListReadStepForTests = nullptr;
        EXPECT_FALSE(replaced.Unread);
        EXPECT_EQ(ReplaceListQuestion(path, replaced),
                  L"The file \"" + path + L"\" was changed by another program while it was read, and the list may "
                  L"not show all it holds. Saving the list replaces the file, and what the list does not show is "
                  L"lost. Save the list over it?");
    }

    // Deleted while it is read: there is nothing to read again.
    WriteBytes(path, "PC-1\r\n");
    ListReadStepForTests = [&](const String&, TListReadStep Step) {
        if (Step == lsSizeTaken)
            EXPECT_TRUE(testing_support::RunHostShell("rm '" + host + "'"));
    };
    try {
        bool whole = true;
        ReadListBytes(path, whole);
        ADD_FAILURE() << "read";
    } catch (const EListFileError& e) {
        EXPECT_EQ(e.Reason, EListFileError::lrCannotRead);
        EXPECT_EQ(e.Detail, ERROR_FILE_NOT_FOUND);
    }
    ListReadStepForTests = nullptr;
}

} // namespace

// Every file of one or two bytes, and every mark's first bytes with any
// third: read without fault, never longer than its bytes, no NUL kept, the
// same each time; a mark alone is an empty list.
TEST(ListFiles, EveryFileOfUpToThreeBytesReads)
{
    std::vector<TBytes> files;
    for (int a = 0; a < 256; ++a) {
        files.push_back({Byte(a)});
        for (int b = 0; b < 256; ++b)
            files.push_back({Byte(a), Byte(b)});
    }
    for (const TBytes& start : {TBytes{0xEF, 0xBB}, TBytes{0xFF, 0xFE}, TBytes{0xFE, 0xFF}})
        for (int c = 0; c < 256; ++c) {
            TBytes f = start;
            f.push_back(Byte(c));
            files.push_back(f);
        }
    int failures = 0;
    for (const TBytes& f : files) {
        TListFileText first, second;
        try {
            first = DecodeListFile(f);
            second = DecodeListFile(f);
        } catch (...) {
            ADD_FAILURE() << f.size() << " bytes from " << int(f[0]) << ": raised";
            if (++failures > 5)
                return;
            continue;
        }
        if (first.Text.size() > f.size() || first.Text.find(wchar_t(0)) != String::npos ||
            first.Text != second.Text || first.Damaged != second.Damaged) {
            ADD_FAILURE() << f.size() << " bytes " << int(f[0]) << " " << (f.size() > 1 ? int(f[1]) : -1) << " "
                          << (f.size() > 2 ? int(f[2]) : -1);
            if (++failures > 5)
                return;
        }
    }
    for (const TBytes& mark : {TBytes{0xEF, 0xBB, 0xBF}, TBytes{0xFF, 0xFE}, TBytes{0xFE, 0xFF}})
        EXPECT_EQ(DecodeListFile(mark).Text, String()) << int(mark[0]);
}

// Reading one damaged file again and again keeps no memory.
TEST(ListFiles, RepeatedReadsOfADamagedFileKeepNoMemory)
{
    TBytes file{0xFF, 0xFE};
    for (int i = 0; i < 200; ++i) {
        const std::string name = "pc-" + std::to_string(i) + "\r\n";
        for (char ch : name) {
            file.push_back(Byte(ch));
            file.push_back(0);
        }
        if (i % 17 == 0)
            file.push_back(0xFE);  // a stray byte: the units after it are out of step
        if (i % 29 == 0) {
            file.push_back(0xFF);
            file.push_back(0xFE);
        }
    }
    const auto used = testing_support::MemoryInUse;
    ASSERT_FALSE(DecodeListFile(file).Damaged.empty());
    for (int i = 0; i < 100; ++i)
        DecodeListFile(file);
    const SIZE_T before = used();
    for (int i = 0; i < 1000; ++i)
        DecodeListFile(file);
    const SIZE_T after = used();
    EXPECT_LT(after, before + 256 * 1024) << before << " then " << after;
}
