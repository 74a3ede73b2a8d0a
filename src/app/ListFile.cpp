// Reading a computer list from a file written by any editor or program, and
// writing it back so that it reads the same.
#include "ListFile.h"
#include "Classes.h"
#include "Unit1.h"
#include <algorithm>
#include <string_view>

namespace {

// A unit of a list of names in the alphabets below U+0800 (Latin, Greek,
// Cyrillic, Armenian, Hebrew, Arabic): a letter, a digit, a sign, a tab, a
// line break or a stray NUL; no other control character.
bool IsAlphabetUnit(unsigned Unit)
{
    return Unit == 0 || Unit == L'\t' || Unit == L'\n' || Unit == L'\r' || (Unit >= 0x20 && Unit < 0x7F) ||
           (Unit >= 0xA0 && Unit < 0x800);
}

// Whether Bytes, without a mark, are UTF-16 in the given byte order. Text in
// UTF-16 has the high byte of every unit on the same side. Eight-bit text
// (a code page or UTF-8) has no byte below 8 but for a stray NUL, so that a
// NUL, or two that stand apart, must never decide:
// - names in the alphabets below U+0800 have a high byte below 8 in every
//   unit: taken when every unit is such a character and two units or more
//   have a zero high byte (a NUL takes one) or one has another;
// - names in other scripts among Latin names or line breaks have zeros on
//   the high side only, hardly any on the other, and two units in a row with
//   a zero high byte beside a letter or break (two stray NULs are never
//   that); taken when those are common (one unit in ten) or the text breaks
//   its lines as UTF-16 does and never as eight-bit text does.
bool LooksLikeUtf16(const TBytes& Bytes, bool BigEndian)
{
    const std::size_t size = Bytes.size();
    if (size < 2 || size % 2 != 0)
        return false;
    const std::size_t high = BigEndian ? 0 : 1;  // where the high byte of a unit lies
    bool alphabets = true, latinPair = false, previousLatin = false, unitBreak = false;
    std::size_t zeroHigh = 0, otherHigh = 0, latin = 0, zeroLow = 0;
    for (std::size_t i = 0; i < size; i += 2) {
        const Byte highByte = Bytes[i + high], lowByte = Bytes[i + 1 - high];
        const unsigned unit = static_cast<unsigned>(highByte) << 8 | lowByte;
        alphabets = alphabets && IsAlphabetUnit(unit);
        zeroHigh += highByte == 0;
        otherHigh += highByte != 0;
        const bool isLatin = highByte == 0 && lowByte != 0;
        latin += isLatin;
        zeroLow += highByte != 0 && lowByte == 0;
        latinPair = latinPair || (isLatin && previousLatin);
        previousLatin = isLatin;
        unitBreak = unitBreak || unit == 0x0A;
    }
    if (alphabets && (zeroHigh >= 2 || otherHigh >= 1))
        return true;
    bool byteBreak = false;
    for (std::size_t i = 0; i + 1 < size && !byteBreak; ++i)
        byteBreak = Bytes[i] == 0x0D && Bytes[i + 1] == 0x0A;
    return latinPair && zeroLow * 4 <= latin && (latin * 10 >= size / 2 || (unitBreak && !byteBreak));
}

// UTF-8, strictly: a byte that is not UTF-8 would become a replacement
// character, and the next "Save the list" would write that. False for bytes
// that are not UTF-8.
bool StrictUtf8(const Byte* Bytes, std::size_t Count, String& Text)
{
    Text.clear();
    if (Count == 0)
        return true;
    const auto* source = reinterpret_cast<const char*>(Bytes);
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, source, static_cast<int>(Count), nullptr, 0);
    if (length <= 0)
        return false;
    Text.assign(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, source, static_cast<int>(Count), Text.data(), length);
    return true;
}

// Today's editors write UTF-8 without a mark; text in a code page is UTF-8
// too when it holds no byte above 127, and then reads the same either way.
bool IsUtf8BeyondAscii(const Byte* Bytes, std::size_t Count, String& Text)
{
    return std::any_of(Bytes, Bytes + Count, [](Byte b) { return b > 127; }) && StrictUtf8(Bytes, Count, Text);
}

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
    case EListFileError::lrBadUtf8:
        return Text(L"msg_list_not_text", {Error.FileName, Text(L"msg_list_bad_utf8", {})});
    case EListFileError::lrHalfCharacter:
        return Text(L"msg_list_not_text", {Error.FileName, Text(L"msg_list_half_char", {})});
    case EListFileError::lrCannotExamine:
        return Text(L"msg_save_unexamined", {Error.FileName, SysErrorMessage(static_cast<DWORD>(Error.Detail))});
    }
    return String();
}

// The lines left out, the first five by number and length.
String LeftOutLines(const TComputerListText& List)
{
    const std::size_t count = List.LeftOut.size();
    const std::size_t named = std::min<std::size_t>(count, 5);
    String lines;
    for (std::size_t i = 0; i < named; ++i)
        lines += (i ? L", " : L"") + MessageText(L"msg_list_line", {IntToStr(List.LeftOut[i].Line),
                                                                    IntToStr(static_cast<Int64>(List.LeftOut[i].Length))});
    if (named < count)
        lines += L", " + MessageText(L"msg_list_more", {IntToStr(static_cast<Int64>(count - named))});
    return lines;
}

} // namespace

EListFileError::EListFileError(TReason AReason, const String& AFileName, Int64 ADetail)
    : EReadError(String()), Reason(AReason), FileName(ExpandFileName(AFileName)), Detail(ADetail)
{
    SetMessage(ErrorText(*this, BuiltInText));
}

TListFileText DecodeListFile(const TBytes& Bytes, const String& FileName)
{
    TEncoding* encoding = nullptr;
    const std::size_t mark = static_cast<std::size_t>(TEncoding::GetBufferEncoding(Bytes, encoding));
    const Byte* body = Bytes.data() + mark;
    const std::size_t length = Bytes.size() - mark;
    TListFileText file;
    // The mark's form is kept with a failure too: a file replaced after all
    // is written in it.
    const auto refuse = [&](EListFileError::TReason Reason) {
        EListFileError error(Reason, FileName, 0);
        error.Encoding = file.Encoding;
        throw error;
    };
    if (mark > 0 && encoding == TEncoding::UTF8()) {
        file.Encoding = leUtf8Mark;
        if (!StrictUtf8(body, length, file.Text))
            refuse(EListFileError::lrBadUtf8);
    } else if (mark > 0) {
        file.Encoding = encoding == TEncoding::Unicode() ? leUtf16LEMark : leUtf16BEMark;
        if (length % 2 != 0)
            refuse(EListFileError::lrHalfCharacter);
        file.Text = encoding->GetString(body, length);
    } else if (IsUtf8BeyondAscii(body, length, file.Text)) {
        file.Encoding = leUtf8;
    } else if (LooksLikeUtf16(Bytes, false)) {
        file.Text = TEncoding::Unicode()->GetString(body, length);
        file.Encoding = leUtf16LE;
    } else if (LooksLikeUtf16(Bytes, true)) {
        file.Text = TEncoding::BigEndianUnicode()->GetString(body, length);
        file.Encoding = leUtf16BE;
    } else {
        file.Text = TEncoding::Default()->GetString(body, length);
        file.Encoding = leCodePage;
    }
    file.Text.erase(std::remove(file.Text.begin(), file.Text.end(), L'\0'), file.Text.end());
    return file;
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

} // namespace

TBytes ReadListBytes(const String& FileName, bool& Whole)
{
    TReading reading = ReadOnce(FileName);
    for (int again = 1; again < ListFileReadings && !reading.Steady; ++again) {
        reading = TReading();
        reading = ReadOnce(FileName);
    }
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
        return DecodeListFile(Bytes, FileName);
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
    list.Text.reserve(std::min<std::size_t>(text.size(), 1u << 20));
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        // A line ends at CR LF, LF or CR, as the list splits lines.
        std::size_t end = text.find_first_of(L"\r\n", start);
        std::size_t next = end == String::npos ? text.size() : end + 1;
        if (end == String::npos)
            end = text.size();
        else if (text[end] == L'\r' && next < text.size() && text[next] == L'\n')
            ++next;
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
    bool whole = true;
    const TBytes bytes = ReadListBytes(FileName, whole);
    TComputerListText list = ComputerListOf(Decoded(bytes, FileName));
    list.Changing = !whole;
    return list;
}

TBytes ComputerListBytes(const String& Text, TListEncoding Replaced)
{
    TOwned<TStringList> lines(New<TStringList>());
    lines->SetText(Text);
    const String text = lines->GetText();
    const auto bytesIn = [&](TEncoding* Encoding, bool Mark) {
        TBytes bytes = Mark ? Encoding->GetPreamble() : TBytes();
        const TBytes body = Encoding->GetBytes(text);
        bytes.insert(bytes.end(), body.begin(), body.end());
        return bytes;
    };
    // Text that begins as a mark would, or code-page bytes that are UTF-8,
    // would read back as something else.
    const auto readsBack = [&](const TBytes& Bytes) {
        try {
            return DecodeListFile(Bytes, String()).Text == text;
        } catch (const EListFileError&) {
            return false;
        }
    };
    TEncoding* encoding = TEncoding::Default();
    switch (Replaced) {
    case leCodePage: break;
    case leUtf8:
    case leUtf8Mark: encoding = TEncoding::UTF8(); break;
    case leUtf16LE:
    case leUtf16LEMark: encoding = TEncoding::Unicode(); break;
    case leUtf16BE:
    case leUtf16BEMark: encoding = TEncoding::BigEndianUnicode(); break;
    }
    const bool codePage = Replaced == leCodePage;
    const bool marked = Replaced == leUtf8Mark || Replaced == leUtf16LEMark || Replaced == leUtf16BEMark;
    if (!codePage || encoding->CanEncode(text)) {
        TBytes bytes = bytesIn(encoding, marked);
        if (readsBack(bytes))
            return bytes;
    }
    // Behind its mark, Unicode always reads back as written.
    return bytesIn(codePage ? TEncoding::UTF8() : encoding, true);
}

String LeftOutMessage(const String& FileName, const TComputerListText& List)
{
    return MessageText(L"msg_list_left_out", {ExpandFileName(FileName),
                                              IntToStr(static_cast<Int64>(LongestComputerName)), LeftOutLines(List)});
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

String ReplaceListQuestion(const String& FileName, const TReplacedList& Replaced)
{
    if (Replaced.Unread)
        return MessageText(L"msg_save_unread", {ListFileErrorText(*Replaced.Unread), IntToStr(Replaced.Size)});
    if (Replaced.List.Changing)
        return ChangingListQuestion(FileName);
    if (!Replaced.List.LeftOut.empty())
        return MessageText(L"msg_save_left_out",
                           {ExpandFileName(FileName), IntToStr(static_cast<Int64>(LongestComputerName)),
                            LeftOutLines(Replaced.List)});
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
        bool whole = true;
        const TBytes bytes = ReadListBytes(FileName, whole);
        replaced.Content = std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        replaced.List = ComputerListOf(Decoded(bytes, FileName));
        replaced.List.Changing = !whole;
        replaced.Encoding = replaced.List.Encoding;
    } catch (const EListFileError& e) {
        replaced.Unread = e;
        replaced.Encoding = e.Encoding;
    }
    return replaced;
}

bool SameReplacedFile(const TReplacedList& Before, const TReplacedList& Now)
{
    return Before.Exists == Now.Exists && Before.Size == Now.Size && Before.WriteTime == Now.WriteTime &&
           Before.Content == Now.Content && Before.Unread.has_value() == Now.Unread.has_value();
}
