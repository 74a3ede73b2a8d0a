// Computer list files as the program reads them and the user is told of
// them: reading a file that other programs may change meanwhile, the lines
// the list leaves out, and what "Save the list" asks before it replaces one.
#include "ListFile.h"
#include "Classes.h"
#include "Unit1.h"
#include <algorithm>
#include <optional>
#include <string_view>

namespace {

// The English text of a message, filled in; the exception's own message.
String BuiltInText(const String& Key, std::initializer_list<String> Values)
{
    return FillIn(BuiltInMessageText(Key), Values);
}

using TTextOf = String (*)(const String& Key, std::initializer_list<String> Values);

String ErrorText(const EListFileError& Error, TTextOf Text)
{
    switch (Error.Reason) {
    case EListFileError::lrCannotRead:
        return Text(L"msg_list_cannot_read",
                    {Error.FileName, SysErrorMessage(static_cast<DWORD>(Error.Detail))});
    case EListFileError::lrTooLarge:
        return Text(L"msg_list_not_text",
                    {Error.FileName, Text(L"msg_list_too_large", {IntToStr(Error.Detail)})});
    case EListFileError::lrCannotExamine:
        return Text(L"msg_save_unexamined", {Error.FileName, SysErrorMessage(static_cast<DWORD>(Error.Detail))});
    }
    return String();
}

// Why the names read from a list file may not be its own.
String NotWholeReason(TListReading Reading)
{
    return MessageText(Reading == rlTwoWays ? L"msg_list_two_ways" : L"msg_list_not_written_back");
}

// The first five of Count items of lines, each said by Item, and how many
// lines more (LinesOf: how many lines an item names).
template <class TItem, class TLinesOf>
String FirstLines(std::size_t Count, TItem Item, TLinesOf LinesOf)
{
    const std::size_t named = std::min<std::size_t>(Count, 5);
    String lines;
    for (std::size_t i = 0; i < named; ++i)
        lines += (i ? L", " : L"") + Item(i);
    std::size_t more = 0;
    for (std::size_t i = named; i < Count; ++i)
        more += LinesOf(i);
    if (more > 0)
        lines += L", " + MessageText(L"msg_list_more", {IntToStr(static_cast<Int64>(more))});
    return lines;
}

// The lines left out, the first five by number and length.
String LeftOutLines(const TComputerListText& List)
{
    return FirstLines(
        List.LeftOut.size(),
        [&](std::size_t i) {
            return MessageText(L"msg_list_line", {IntToStr(List.LeftOut[i].Line),
                                                  IntToStr(static_cast<Int64>(List.LeftOut[i].Length))});
        },
        [](std::size_t) { return std::size_t(1); });
}

// The lines that are no text in the file's form, by number: three or more
// in a row as one stretch, so that damage running over many lines is named
// whole; the first five lines or stretches, and how many lines more.
String DamagedLines(const TComputerListText& List)
{
    struct TStretch {
        int First, Last;
    };
    std::vector<TStretch> stretches;
    for (const int line : List.Damaged)
        if (!stretches.empty() && stretches.back().Last + 1 == line)
            stretches.back().Last = line;
        else
            stretches.push_back({line, line});
    // Two in a row read as well named one by one.
    std::vector<TStretch> items;
    for (const TStretch& stretch : stretches)
        if (stretch.Last - stretch.First >= 2)
            items.push_back(stretch);
        else
            for (int line = stretch.First; line <= stretch.Last; ++line)
                items.push_back({line, line});
    return FirstLines(
        items.size(),
        [&](std::size_t i) {
            return items[i].First == items[i].Last
                       ? MessageText(L"msg_list_damaged_line", {IntToStr(items[i].First)})
                       : MessageText(L"msg_list_damaged_lines", {IntToStr(items[i].First), IntToStr(items[i].Last)});
        },
        [&](std::size_t i) { return static_cast<std::size_t>(items[i].Last - items[i].First + 1); });
}

// The form a file's lines could not be read in, as the boxes name it.
String FormName(TListEncoding Encoding)
{
    const wchar_t* name = ListForm(Encoding).Name;
    return name ? String(name) : MessageText(L"msg_form_code_page");
}

// The lines of a list's text: each line once for each time it is there, in
// order of their text.
std::vector<String> SortedLines(const String& Text)
{
    std::vector<String> lines;
    for (std::size_t start = 0; start < Text.size();) {
        const auto [end, next] = LineAt(Text, start);
        lines.push_back(Text.substr(start, end - start));
        start = next;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Whether every name of a file's text is in the list Shown as often as there:
// replaced by the list, the file loses none of them, in whatever form it was
// written and wherever they stand.
bool LosesNoName(const String& File, const String& Shown)
{
    const std::vector<String> file = SortedLines(File), shown = SortedLines(Shown);
    return std::includes(shown.begin(), shown.end(), file.begin(), file.end());
}

} // namespace

EListFileError::EListFileError(TReason AReason, const String& AFileName, Int64 ADetail)
    : EReadError(String()), Reason(AReason), FileName(ExpandFileName(AFileName)), Detail(ADetail)
{
    SetMessage(ErrorText(*this, BuiltInText));
}

std::function<void(const String& FileName, TListReadStep Step)> ListReadStepForTests;

namespace {

// How long a file is and when it was last written; another file put in its
// place shows another of them. (The file's id would tell it by itself, but
// the platform reads it with the volume's serial number, slowly.)
struct TFileState {
    Int64 Size = -1;
    Int64 WriteTime = 0;
    bool operator==(const TFileState&) const = default;
};

// No state where the file cannot be looked at.
std::optional<TFileState> StateOf(HANDLE File)
{
    LARGE_INTEGER size{};
    FILETIME written{};
    if (!GetFileSizeEx(File, &size) || !GetFileTime(File, nullptr, nullptr, &written))
        return std::nullopt;
    return TFileState{size.QuadPart, static_cast<Int64>(written.dwHighDateTime) << 32 | written.dwLowDateTime};
}

// The file the name leads to now, looked at without reading it, which
// neither waits for nor hinders another program.
std::optional<TFileState> StateOf(const String& FileName)
{
    const TKernelHandle file(CreateFileW(FileName.c_str(), FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file ? StateOf(file.Get()) : std::nullopt;
}

struct TReading {
    TBytes Bytes;
    bool Steady = false;  // the file stayed as it was found while it was read
    TFileState Found;     // as it was found when it was opened
};

// The file is read as long as it said it was when it was opened, and then
// checked: no byte beyond that, the size and time it had, and still the file
// its name leads to.
TReading ReadOnce(const String& FileName)
{
    TKernelHandle file(CreateFileW(FileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file)
        throw EListFileError(EListFileError::lrCannotRead, FileName, GetLastError());
    const std::optional<TFileState> found = StateOf(file.Get());
    if (!found)
        throw EListFileError(EListFileError::lrCannotRead, FileName, GetLastError());
    // The decoding counts in an int; refused before the buffer is made.
    if (found->Size > 0x7FFFFFFF)
        throw EListFileError(EListFileError::lrTooLarge, FileName, found->Size);
    TReading reading;
    reading.Found = *found;
    try {
        reading.Bytes.resize(static_cast<std::size_t>(found->Size));
    } catch (const std::bad_alloc&) {
        throw EListFileError(EListFileError::lrCannotRead, FileName, ERROR_NOT_ENOUGH_MEMORY);
    }
    if (ListReadStepForTests)
        ListReadStepForTests(FileName, lsSizeTaken);
    DWORD read = 0, beyond = 0;
    Byte next = 0;
    if ((!reading.Bytes.empty() &&
         !ReadFile(file.Get(), reading.Bytes.data(), static_cast<DWORD>(reading.Bytes.size()), &read, nullptr)) ||
        !ReadFile(file.Get(), &next, 1, &beyond, nullptr))
        throw EListFileError(EListFileError::lrCannotRead, FileName, GetLastError());
    reading.Steady = read == reading.Bytes.size() && beyond == 0 && StateOf(file.Get()) == found &&
                     StateOf(FileName) == found;
    reading.Bytes.resize(read);
    file.Reset();
    if (ListReadStepForTests)
        ListReadStepForTests(FileName, lsClosed);
    return reading;
}

TReading ReadSteadily(const String& FileName)
{
    TReading reading = ReadOnce(FileName);
    for (int again = 1; again < ListFileReadings && !reading.Steady; ++again) {
        reading = TReading();
        reading = ReadOnce(FileName);
    }
    return reading;
}

std::size_t ContentOf(const TBytes& Bytes)
{
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
}

} // namespace

TBytes ReadListBytes(const String& FileName, bool& Whole)
{
    TReading reading = ReadSteadily(FileName);
    Whole = reading.Steady;
    return std::move(reading.Bytes);
}

bool MayHoldList(const String& FileName)
{
    const DWORD attributes = GetFileAttributesW(FileName.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return GetLastError() != ERROR_FILE_NOT_FOUND;
    return !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

TListFileText Decoded(const TBytes& Bytes, const String& FileName)
{
    try {
        return DecodeListFile(Bytes);
    } catch (const std::bad_alloc&) {
        throw EListFileError(EListFileError::lrCannotRead, FileName, ERROR_NOT_ENOUGH_MEMORY);
    }
}

// The lines of a list file that can be computer names, and those left out.
TComputerListText ComputerListOf(const TListFileText& File)
{
    const String& text = File.Text;
    TComputerListText list;
    list.Encoding = File.Encoding;
    list.Reading = File.Reading;
    list.Damaged = File.Damaged;
    list.Text.reserve(std::min<std::size_t>(text.size(), 1u << 20));
    int number = 0;
    auto damaged = File.Damaged.begin();
    std::size_t start = 0;
    while (start < text.size()) {
        const auto [end, next] = LineAt(text, start);
        // The file's own line numbers: the damaged lines are not in the text.
        for (++number; damaged != File.Damaged.end() && *damaged == number; ++damaged)
            ++number;
        if (end - start > LongestComputerName)
            list.LeftOut.push_back({number, end - start});
        else
            list.Text.append(text, start, next - start);
        start = next;
    }
    return list;
}

} // namespace

TComputerListText ReadComputerList(const String& FileName)
{
    const TReading reading = ReadSteadily(FileName);
    TComputerListText list = ComputerListOf(Decoded(reading.Bytes, FileName));
    list.Changing = !reading.Steady;
    list.File = {true, true, static_cast<Int64>(reading.Bytes.size()), reading.Found.WriteTime,
                 ContentOf(reading.Bytes), list.Changing};
    return list;
}

TListFileState WrittenListFile(const String& FileName, const TBytes& Bytes)
{
    TListFileState state{true, true, static_cast<Int64>(Bytes.size()), 0, ContentOf(Bytes), false};
    // The time the file was last written is its own; another program's write
    // since shows as another size or other bytes when they are next read.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(FileName.c_str(), GetFileExInfoStandard, &data) &&
        (static_cast<Int64>(data.nFileSizeHigh) << 32 | data.nFileSizeLow) == state.Size)
        state.WriteTime = static_cast<Int64>(data.ftLastWriteTime.dwHighDateTime) << 32 |
                          data.ftLastWriteTime.dwLowDateTime;
    return state;
}

String LeftOutMessage(const String& FileName, const TComputerListText& List)
{
    return MessageText(L"msg_list_left_out", {ExpandFileName(FileName),
                                              IntToStr(static_cast<Int64>(LongestComputerName)), LeftOutLines(List)});
}

String DamagedListMessage(const String& FileName, const TComputerListText& List)
{
    return MessageText(L"msg_list_damaged", {ExpandFileName(FileName), FormName(List.Encoding), DamagedLines(List)});
}

String NotWholeListMessage(const String& FileName, const TComputerListText& List)
{
    return MessageText(L"msg_list_not_whole", {ExpandFileName(FileName), NotWholeReason(List.Reading)});
}

String ReadListMessage(const String& FileName, const TComputerListText& List)
{
    // Read two ways, its damage is named as the question at Save names it:
    // the lines a Yes would not write.
    const bool damaged = !List.Damaged.empty();
    const bool whole = List.Reading == rlWhole;
    if (whole && !damaged && List.LeftOut.empty())
        return String();
    if (!damaged && List.LeftOut.empty())
        return NotWholeListMessage(FileName, List);
    if (whole && List.LeftOut.empty())
        return DamagedListMessage(FileName, List);
    if (whole && !damaged)
        return LeftOutMessage(FileName, List);
    String lost;
    if (damaged)
        lost = MessageText(L"msg_save_lost_damaged", {FormName(List.Encoding), DamagedLines(List)});
    if (!List.LeftOut.empty())
        lost += (lost.empty() ? L"" : L" ") +
                MessageText(L"msg_save_lost_long", {IntToStr(static_cast<Int64>(LongestComputerName)), LeftOutLines(List)});
    const String name = ExpandFileName(FileName);
    return whole ? MessageText(L"msg_list_lost", {name, lost})
                 : MessageText(L"msg_list_not_whole_lost", {name, NotWholeReason(List.Reading), lost});
}

String ChangingListMessage(const String& FileName)
{
    return MessageText(L"msg_list_changing", {ExpandFileName(FileName)});
}

String ChangingListQuestion(const String& FileName)
{
    return MessageText(L"msg_save_changing", {ExpandFileName(FileName)});
}

String ListFileErrorText(const EListFileError& Error)
{
    return ErrorText(Error, MessageText);
}

String ReplaceListQuestion(const String& FileName, const TReplacedList& Replaced, const TListFileState* Known,
                           const String& Shown)
{
    const String name = ExpandFileName(FileName);
    if (Replaced.Unread) {
        // Held open by another program, a file read whole may still be what
        // the list was read from: its size and time tell that much.
        if (Known && Known->Read && Known->WriteTime != 0 && Known->Size == Replaced.Size &&
            Known->WriteTime == Replaced.WriteTime)
            return MessageText(L"msg_save_unread_same", {ListFileErrorText(*Replaced.Unread), IntToStr(Replaced.Size)});
        return MessageText(L"msg_save_unread", {ListFileErrorText(*Replaced.Unread), IntToStr(Replaced.Size)});
    }
    if (Replaced.List.Changing)
        return ChangingListQuestion(FileName);
    // Every line a Yes would lose is named: those no text in the file's
    // form and those too long for a name, whichever else the question says.
    const TComputerListText& list = Replaced.List;
    const String longest = IntToStr(static_cast<Int64>(LongestComputerName));
    String lost;
    if (!list.Damaged.empty())
        lost = MessageText(L"msg_save_lost_damaged", {FormName(list.Encoding), DamagedLines(list)});
    if (!list.LeftOut.empty())
        lost += (lost.empty() ? L"" : L" ") + MessageText(L"msg_save_lost_long", {longest, LeftOutLines(list)});
    if (list.Reading != rlWhole)
        return lost.empty() ? MessageText(L"msg_save_not_whole", {name, NotWholeReason(list.Reading)})
                            : MessageText(L"msg_save_not_whole_lost", {name, NotWholeReason(list.Reading), lost});
    if (!list.Damaged.empty() && !list.LeftOut.empty())
        return MessageText(L"msg_save_lost", {name, lost});
    if (!list.Damaged.empty())
        return MessageText(L"msg_save_damaged", {name, FormName(list.Encoding), DamagedLines(list)});
    if (!list.LeftOut.empty())
        return MessageText(L"msg_save_left_out", {name, longest, LeftOutLines(list)});
    // Read in part, it may hold more than the list shows though it reads
    // whole now.
    if (Known && Known->InPart && Replaced.Exists)
        return ChangingListQuestion(FileName);
    // Another program's change since this program last read or wrote the
    // file, where it leaves a name to lose; the time alone is no change, nor
    // the names written in another form, nor some of them taken out.
    if (Known && Replaced.Exists && Replaced.Size > 0 &&
        !(Known->Read && Known->Size == Replaced.Size && Known->Content == Replaced.Content) &&
        !LosesNoName(Replaced.List.Text, Shown)) {
        if (!Known->Exists)
            return MessageText(L"msg_save_made_since", {name});
        if (!Known->Read)
            return MessageText(L"msg_save_not_read", {name, IntToStr(Replaced.Size)});
        return MessageText(L"msg_save_changed_since", {name});
    }
    return String();
}

TReplacedList ExamineReplacedList(const String& FileName)
{
    TReplacedList replaced;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(FileName.c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND)
            return replaced;
        throw EListFileError(EListFileError::lrCannotExamine, FileName, error);
    }
    // A folder of the name: the write says why it cannot go there.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return replaced;
    replaced.Exists = true;
    replaced.Size = static_cast<Int64>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    replaced.WriteTime = static_cast<Int64>(data.ftLastWriteTime.dwHighDateTime) << 32 |
                         data.ftLastWriteTime.dwLowDateTime;
    try {
        const TReading reading = ReadSteadily(FileName);
        replaced.Content = ContentOf(reading.Bytes);
        replaced.List = ComputerListOf(Decoded(reading.Bytes, FileName));
        replaced.List.Changing = !reading.Steady;
        replaced.Encoding = replaced.List.Encoding;
    } catch (const EListFileError& e) {
        replaced.Unread = e;
    }
    return replaced;
}

bool SameReplacedFile(const TReplacedList& Before, const TReplacedList& Now)
{
    return Before.Exists == Now.Exists && Before.Size == Now.Size && Before.WriteTime == Now.WriteTime &&
           Before.Content == Now.Content && Before.Unread.has_value() == Now.Unread.has_value();
}
