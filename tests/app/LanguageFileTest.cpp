// The language file as the program reads it: every text of a large file
// costs a few reads of it, a text is read again whenever the file changed,
// and reading texts again and again holds no more.
#include <gtest/gtest.h>
#include "FileCallWatch.h"
#include "IniFiles.h"
#include "MemorySupport.h"
#include "TestSupport.h"
#include "Unit1.h"
#include <algorithm>
#include <cstdio>
#include <functional>

using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

// Processor time of this thread, in 100-nanosecond units.
ULONGLONG ThreadTime()
{
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto units = [](const FILETIME& t) { return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return units(kernel) + units(user);
}

std::string Utf16File(const std::wstring& Text)
{
    return "\xFF\xFE" + testing_support::Utf16Bytes(Text, false);
}

// A language file of Copies rounds, each every section of both languages
// with every key, a few keys of its own and values of some length; a key
// read is in each round, so that the first round answers.
std::wstring LanguageFileText(int Copies)
{
    std::wstring text = L"; generated\r\n";
    const std::wstring filler(200, L'\x0436');
    for (int round = 0; round < Copies; ++round)
        for (const wchar_t* code : {L"en", L"ru"}) {
            const auto section = [&](const wchar_t* prefix, const auto& texts) {
                text += L"[" + std::wstring(prefix) + code + L"]\r\n";
                for (const TLanguageText& t : texts)
                    text += std::wstring(t.Key) + L"=" + t.Default + L" " + filler + L"\r\n";
                for (int extra = 0; extra < 20; ++extra)
                    text += L"extra_" + std::to_wstring(round) + L"_" + std::to_wstring(extra) + L"=" + filler + L"\r\n";
            };
            section(L"form_", FormTexts);
            section(L"table_", ColumnTitles);
            section(L"messages_", MessageTexts);
        }
    return text;
}

// The program's language file over File, with the language Code, for the
// life of the scope.
class TLanguageScope {
public:
    TLanguageScope(const std::wstring& File, const wchar_t* Code) : file_(New<TLanguageFile>(File))
    {
        LanguageFile = file_.get();
        LanguageCode = Code;
    }
    ~TLanguageScope()
    {
        LanguageFile = nullptr;
        LanguageCode.clear();
    }

private:
    TOwned<TLanguageFile> file_;
};

// Every text as the program reads it, in both languages, each message
// read Needs times.
void ReadEveryText(const std::wstring& File, int Needs)
{
    TLanguageScope scope(File, L"");
    for (const wchar_t* code : {L"en", L"ru"}) {
        LanguageCode = code;
        const TIniSection form = LanguageSection(L"form_");
        for (const TLanguageText& text : FormTexts)
            LanguageText(form, text);
        const TIniSection table = LanguageSection(L"table_");
        for (const TLanguageText& text : ColumnTitles)
            LanguageText(table, text);
        for (const TLanguageText& text : MessageTexts)
            for (int need = 0; need < Needs; ++need)
                MessageText(text.Key);
    }
}

// The thread's clock steps in ticks of 10 to 16 ms: a mean is taken over at
// least this much processor time (100 ns units), so that one tick more or
// less moves it by a few hundredths, and over at most MostRepeats reads
// where the clock does not move at all.
constexpr ULONGLONG MeasuredTime = 5000000;
constexpr int MostRepeats = 400;

bool MeasureMore(int Done, int Repeats, ULONGLONG Total)
{
    return Done < Repeats || (Total < MeasuredTime && Done < MostRepeats);
}

// The mean processor time of reads of every text of a file written anew
// each time (a file read before may be held by the platform), in 100 ns
// units, over at least Repeats reads.
ULONGLONG ReadTime(const TempDir& Dir, const std::string& Bytes, int Needs, int Repeats)
{
    ULONGLONG total = 0;
    int i = 0;
    for (; MeasureMore(i, Repeats, total); ++i) {
        const std::wstring file = Dir.File(L"languages-" + std::to_wstring(i) + L".lng");
        WriteBytes(file, Bytes);
        const ULONGLONG start = ThreadTime();
        ReadEveryText(file, Needs);
        total += ThreadTime() - start;
        DeleteFileW(file.c_str());
    }
    return total / static_cast<ULONGLONG>(i);
}

FILETIME LastWriteTime(const std::wstring& File)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(File.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

void SetLastWriteTime(const std::wstring& File, const FILETIME& Time)
{
    const TKernelHandle file(CreateFileW(File.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file);
    ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &Time));
}

} // namespace

// Reading every text costs one read of each section through the profile
// functions, however many texts and however large the file (counted: the
// ratio of processor times to a read of one key swung past any bound under
// load, where the platform's server does part of each read), and its time
// grows with the file no faster than its size.
TEST(LanguageCost, EveryTextOfALargeFileCostsAFewReadsOfIt)
{
    TempDir dir;
    const std::wstring small = LanguageFileText(4), large = LanguageFileText(16);
    for (const std::wstring* text : {&small, &large}) {
        const std::wstring file = dir.File(L"counted-" + std::to_wstring(text->size()) + L".lng");
        WriteBytes(file, Utf16File(*text));
        testing_support::TFileCallWatch watch;
        ASSERT_TRUE(watch.Watches("GetPrivateProfileSectionW"));
        ReadEveryText(file, 1);
        // Six sections: form, table and messages of both languages.
        EXPECT_EQ(watch.SeenWith(L"GetPrivateProfile").size(), 6u) << text->size() << " characters";
        DeleteFileW(file.c_str());
    }
    const ULONGLONG everySmall = ReadTime(dir, Utf16File(small), 1, 3);
    const ULONGLONG everyLarge = ReadTime(dir, Utf16File(large), 1, 3);
    std::printf("every text %llu us (%zu characters), %llu us (%zu characters)\n", everySmall / 10, small.size(),
                everyLarge / 10, large.size());
    ASSERT_GT(everySmall, 0u);
    const double growth = double(everyLarge) / double(everySmall);
    const double sizes = double(large.size()) / double(small.size());
    EXPECT_GE(growth, sizes / 4);
    EXPECT_LE(growth, sizes * 2);
}

// A damaged file the fuzzer saved (129,430 bytes of many sections), read as
// the fuzzer reads it, each message twice: one read through the profile
// functions for each section. (Counted, not timed: one read of so small a
// file is below what the thread's clock can tell apart.)
TEST(LanguageCost, AFuzzedFileCostsAReadOfEachSection)
{
    TempDir dir;
    const std::string bytes =
        testing_support::ReadBytes(testing_support::SourceDir() + L"\\tests\\fixtures\\app\\fuzzed-language.lng");
    ASSERT_EQ(bytes.size(), 129430u);
    const std::wstring file = dir.File(L"counted.lng");
    WriteBytes(file, bytes);
    testing_support::TFileCallWatch watch;
    ASSERT_TRUE(watch.Watches("GetPrivateProfileSectionW"));
    ReadEveryText(file, 2);
    EXPECT_EQ(watch.SeenWith(L"GetPrivateProfile").size(), 6u);
}

// Whatever became of the file between two needs of a text, the second read
// gives what the file says then: section texts and messages alike.
TEST(LanguageFile, ATextIsReadAgainWheneverTheFileChanged)
{
    const std::string before = "[form_en]\r\nbtn_stop=Halt\r\n[messages_en]\r\nmsg_export=Done at once\r\n"
                               "[other]\r\nkey=value\r\n";
    struct TCase {
        const char* Change;
        bool FileAtFirst;
        std::function<void(const std::wstring&)> Apply;
        const wchar_t* Stop;     // the form's "btn_stop" afterwards
        const wchar_t* Message;  // "msg_export" afterwards
    };
    // The same size as Before, and the last-write time put back.
    const auto sameSizeAndTime = [&](const std::string& After) {
        return [before, After](const std::wstring& File) {
            ASSERT_EQ(After.size(), before.size());
            const FILETIME time = LastWriteTime(File);
            WriteBytes(File, After);
            SetLastWriteTime(File, time);
        };
    };
    const TCase cases[] = {
        {"nothing", true, [](const std::wstring&) {}, L"Halt", L"Done at once"},
        {"another message of another length", true,
         [](const std::wstring& File) {
             WriteBytes(File, "[form_en]\r\nbtn_stop=Halt\r\n[messages_en]\r\nmsg_export=Finished\r\n");
         },
         L"Halt", L"Finished"},
        {"another message of the same length, the time put back", true,
         sameSizeAndTime("[form_en]\r\nbtn_stop=Halt\r\n[messages_en]\r\nmsg_export=Done at last\r\n"
                         "[other]\r\nkey=value\r\n"),
         L"Halt", L"Done at last"},
        {"another caption of the same length, the time put back", true,
         sameSizeAndTime("[form_en]\r\nbtn_stop=Stop\r\n[messages_en]\r\nmsg_export=Done at once\r\n"
                         "[other]\r\nkey=value\r\n"),
         L"Stop", L"Done at once"},
        {"another section only, the same length, the time put back", true,
         sameSizeAndTime("[form_en]\r\nbtn_stop=Halt\r\n[messages_en]\r\nmsg_export=Done at once\r\n"
                         "[other]\r\nkey=VALUE\r\n"),
         L"Halt", L"Done at once"},
        {"the messages section renamed, the time put back", true,
         sameSizeAndTime("[form_en]\r\nbtn_stop=Halt\r\n[messages_ru]\r\nmsg_export=Done at once\r\n"
                         "[other]\r\nkey=value\r\n"),
         L"Halt", L"Export was completed!"},
        {"the same texts in two bytes a character", true,
         [](const std::wstring& File) {
             WriteBytes(File, Utf16File(L"[form_en]\r\nbtn_stop=Halt\r\n[messages_en]\r\nmsg_export=Done at once\r\n"));
         },
         L"Halt", L"Done at once"},
        {"the file removed", true, [](const std::wstring& File) { DeleteFileW(File.c_str()); }, L"Cancel",
         L"Export was completed!"},
        {"the file made where there was none", false,
         [&](const std::wstring& File) { WriteBytes(File, before); }, L"Halt", L"Done at once"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Change);
        TempDir dir;
        const std::wstring file = dir.File(L"languages.lng");
        if (c.FileAtFirst)
            WriteBytes(file, before);
        TLanguageScope scope(file, L"en");
        const TLanguageText& stop = FormTexts[5];
        ASSERT_STREQ(stop.Key, L"btn_stop");
        EXPECT_EQ(LanguageText(LanguageSection(L"form_"), stop), c.FileAtFirst ? L"Halt" : L"Cancel");
        EXPECT_EQ(MessageText(L"msg_export"), c.FileAtFirst ? L"Done at once" : L"Export was completed!");
        EXPECT_EQ(MessageText(L"msg_export"), c.FileAtFirst ? L"Done at once" : L"Export was completed!");
        c.Apply(file);
        EXPECT_EQ(MessageText(L"msg_export"), c.Message);
        EXPECT_EQ(LanguageText(LanguageSection(L"form_"), stop), c.Stop);
        EXPECT_EQ(LanguageText(L"form_", stop), c.Stop);
        EXPECT_EQ(MessageText(L"msg_export"), c.Message);
        EXPECT_EQ(MessageText(L"msg_empty"), L"There is no data to export.");
    }
}

// While another handle keeps every reader out of the file, a text reads as
// the profile functions read it then, never from an earlier read.
TEST(LanguageFile, AFileNobodyMayReadIsNotAnsweredFromAnEarlierRead)
{
    TempDir dir;
    const std::wstring file = dir.File(L"languages.lng");
    WriteBytes(file, "[messages_en]\r\nmsg_export=Done at once\r\n");
    TLanguageScope scope(file, L"en");
    EXPECT_EQ(MessageText(L"msg_export"), L"Done at once");
    {
        const TKernelHandle held(
            CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        wchar_t platform[256] = {};
        GetPrivateProfileStringW(L"messages_en", L"msg_export", L"Export was completed!", platform, 256,
                                 file.c_str());
        EXPECT_EQ(MessageText(L"msg_export"), platform);
    }
    EXPECT_EQ(MessageText(L"msg_export"), L"Done at once");
}

// A thousand needs of a text, of a file that stays and of one rewritten
// before each need, leave the memory in use where it was.
TEST(LanguageFile, ReadingTextsAgainAndAgainHoldsNoMore)
{
    TempDir dir;
    const std::wstring file = dir.File(L"languages.lng");
    const std::string texts[] = {Utf16File(LanguageFileText(1)),
                                 "[messages_en]\r\nmsg_export=Done at once\r\n" + std::string(4000, ';') + "\r\n"};
    struct TCase {
        const char* What;
        bool Rewrite;
    };
    for (const TCase c : {TCase{"the file stays", false}, TCase{"the file rewritten each time", true}}) {
        SCOPED_TRACE(c.What);
        WriteBytes(file, texts[0]);
        TLanguageScope scope(file, L"en");
        const auto need = [&](int i) {
            if (c.Rewrite)
                WriteBytes(file, texts[i % 2]);
            const String text = MessageText(L"msg_export");
            if (c.Rewrite && i % 2 == 1)
                ASSERT_EQ(text, L"Done at once") << i;
            else
                ASSERT_EQ(text.substr(0, 22), L"Export was completed! ") << i;
        };
        for (int i = 0; i < 10; ++i)
            need(i);
        const SIZE_T before = testing_support::MemoryInUse();
        for (int i = 10; i < 1010; ++i)
            need(i);
        const SIZE_T after = testing_support::MemoryInUse();
        EXPECT_LE(after, before + 16 * 1024) << "before " << before << ", after " << after;
    }
}
