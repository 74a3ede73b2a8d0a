// Reading a computer list from a file written by any editor or program.
#include "ListFile.h"
#include "Classes.h"
#include <algorithm>

namespace {

// Text in UTF-16 has a zero byte in every unit of a Latin letter, a digit, a
// hyphen or a line break, always on the same side of the unit; eight-bit
// text has none but for a stray NUL. So an even-length text is taken as
// UTF-16 when zeros lie on one side and hardly any on the other, and either
// they are common (one unit in ten) or the text breaks its lines as UTF-16
// does and never as eight-bit text does (a list of names in another script,
// whose only zeros are those of its line breaks).
bool LooksLikeUtf16(const TBytes& Bytes, bool BigEndian)
{
    const std::size_t size = Bytes.size();
    if (size < 2 || size % 2 != 0)
        return false;
    const std::size_t high = BigEndian ? 0 : 1;  // where the high byte of a unit lies
    std::size_t highZeros = 0, lowZeros = 0;
    bool unitBreak = false, byteBreak = false;
    for (std::size_t i = 0; i < size; i += 2) {
        const Byte highByte = Bytes[i + high], lowByte = Bytes[i + 1 - high];
        highZeros += highByte == 0;
        lowZeros += lowByte == 0;
        unitBreak = unitBreak || (highByte == 0 && lowByte == 0x0A);
    }
    for (std::size_t i = 0; i + 1 < size; ++i)
        byteBreak = byteBreak || (Bytes[i] == 0x0D && Bytes[i + 1] == 0x0A);
    const std::size_t units = size / 2;
    return highZeros > 0 && lowZeros * 4 <= highZeros &&
           (highZeros * 10 >= units || (unitBreak && !byteBreak));
}

[[noreturn]] void NotText(const String& FileName, const String& Reason)
{
    throw EEncodingError(L"Cannot read \"" + ExpandFileName(FileName) + L"\" as a list of computers: " + Reason);
}

// UTF-8 behind its mark, strictly: a byte that is not UTF-8 would become a
// replacement character, and the next "Save the list" would write that.
String StrictUtf8(const String& FileName, const Byte* Bytes, std::size_t Count)
{
    if (Count == 0)
        return String();
    const auto* source = reinterpret_cast<const char*>(Bytes);
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, source, static_cast<int>(Count), nullptr, 0);
    if (length <= 0)
        NotText(FileName, L"it begins with the UTF-8 mark but holds bytes that are not UTF-8.");
    String text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, source, static_cast<int>(Count), text.data(), length);
    return text;
}

} // namespace

String ReadListFile(const String& FileName)
{
    TOwned<TFileStream> file(New<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite));
    const Int64 size = file->GetSize();
    // The decoding counts in an int; refused before the buffer is made.
    if (size > 0x7FFFFFFF)
        NotText(FileName, L"it is " + IntToStr(size) + L" bytes long, more than can be read at once.");
    TBytes bytes(static_cast<std::size_t>(std::max<Int64>(size, 0)));
    if (!bytes.empty() && file->Read(bytes.data(), static_cast<int>(bytes.size())) != static_cast<int>(bytes.size()))
        throw EReadError(L"Cannot read \"" + ExpandFileName(FileName) + L"\". " + SysErrorMessage(GetLastError()));

    TEncoding* encoding = nullptr;
    const std::size_t mark = static_cast<std::size_t>(TEncoding::GetBufferEncoding(bytes, encoding));
    const Byte* body = bytes.data() + mark;
    const std::size_t length = bytes.size() - mark;
    String text;
    if (mark > 0 && encoding == TEncoding::UTF8()) {
        text = StrictUtf8(FileName, body, length);
    } else if (mark > 0) {
        if (length % 2 != 0)
            NotText(FileName, L"it begins with the UTF-16 mark but ends within a character.");
        text = encoding->GetString(body, length);
    } else if (LooksLikeUtf16(bytes, false)) {
        text = TEncoding::Unicode()->GetString(body, length);
    } else if (LooksLikeUtf16(bytes, true)) {
        text = TEncoding::BigEndianUnicode()->GetString(body, length);
    } else {
        text = TEncoding::Default()->GetString(body, length);
    }
    text.erase(std::remove(text.begin(), text.end(), L'\0'), text.end());
    return text;
}

TComputerListText ReadComputerList(const String& FileName)
{
    const String text = ReadListFile(FileName);
    TComputerListText list;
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

String LeftOutMessage(const String& FileName, const TComputerListText& List)
{
    const std::size_t count = List.LeftOut.size();
    String lines;
    const std::size_t named = std::min<std::size_t>(count, 5);
    for (std::size_t i = 0; i < named; ++i)
        lines += (i ? L", " : L"") + IntToStr(List.LeftOut[i].Line) + L" (" +
                 IntToStr(static_cast<Int64>(List.LeftOut[i].Length)) + L" characters)";
    if (named < count)
        lines += L" and " + IntToStr(static_cast<Int64>(count - named)) + L" more";
    return L"The list leaves out " + IntToStr(static_cast<Int64>(count)) +
           (count == 1 ? L" line" : L" lines") + L" of \"" + ExpandFileName(FileName) + L"\" longer than a computer "
           L"name can be (" + IntToStr(static_cast<Int64>(LongestComputerName)) + L" characters): line" +
           (count == 1 ? L" " : L"s ") + lines + L". The file keeps them; the list is not saved over it.";
}
