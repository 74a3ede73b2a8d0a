// Reading a computer list from a file written by any editor or program, and
// writing it back so that it reads the same.
#include "ListFile.h"
#include "Classes.h"
#include "Unit1.h"
#include "MemoLines.h"
#include <algorithm>
#include <bitset>
#include <iterator>
#include <optional>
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
bool LooksLikeUtf16(const Byte* Bytes, std::size_t Size, bool BigEndian)
{
    if (Size < 2 || Size % 2 != 0)
        return false;
    const std::size_t high = BigEndian ? 0 : 1;  // where the high byte of a unit lies
    bool alphabets = true, latinPair = false, previousLatin = false, unitBreak = false;
    std::size_t zeroHigh = 0, otherHigh = 0, latin = 0, zeroLow = 0;
    for (std::size_t i = 0; i < Size; i += 2) {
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
    for (std::size_t i = 0; i + 1 < Size && !byteBreak; ++i)
        byteBreak = Bytes[i] == 0x0D && Bytes[i + 1] == 0x0A;
    return latinPair && zeroLow * 4 <= latin && (latin * 10 >= Size / 2 || (unitBreak && !byteBreak));
}

unsigned UnitOf(Byte First, Byte Second, bool BigEndian)
{
    return BigEndian ? static_cast<unsigned>(First) << 8 | Second : static_cast<unsigned>(Second) << 8 | First;
}

// The bytes of an odd number of them that are UTF-16 but for one NUL byte
// among them: a NUL byte another program's fault put in, or the first half
// of a last character cut off. Taken out in the wrong place, it would pair
// every byte after it with the wrong one: the place taken is the one that
// leaves the most units in the alphabets below U+0800 (letters, digits,
// breaks, Latin names). Two places that leave as many but other units make
// the reading uncertain, as do bytes that read as well as a last character
// cut in half. None where no NUL byte lies in Bytes, or where they read
// better so.
struct TStrayNul {
    std::size_t Place = 0;
    bool Uncertain = false;
};

std::optional<TStrayNul> StrayNul(const Byte* Bytes, std::size_t Size, bool BigEndian)
{
    if (Size % 2 == 0)
        return std::nullopt;
    const auto alphabet = [&](std::size_t At, std::size_t Next) {
        return IsAlphabetUnit(UnitOf(Bytes[At], Bytes[Next], BigEndian)) ? 1u : 0u;
    };
    // Without the byte at Place, the units before it pair bytes from 0 and
    // those after it bytes from Place + 1 (Place even) or Place + 2 (Place
    // odd, the unit across it pairing Place - 1 with Place + 1).
    std::size_t before = 0, after = 0;
    for (std::size_t i = 1; i + 1 < Size; i += 2)
        after += alphabet(i, i + 1);
    std::optional<TStrayNul> best;
    std::size_t bestUnits = 0, lastBest = 0;
    for (std::size_t place = 0; place < Size; ++place) {
        if (place % 2 == 0 && place >= 2)
            before += alphabet(place - 2, place - 1);
        else if (place % 2 == 1 && place + 1 < Size)
            after -= alphabet(place, place + 1);
        if (Bytes[place] != 0)
            continue;
        const std::size_t units = before + after + (place % 2 == 1 ? alphabet(place - 1, place + 1) : 0);
        if (!best || units > bestUnits) {
            best = TStrayNul{place, false};
            bestUnits = units;
            lastBest = place;
        } else if (units == bestUnits) {
            lastBest = place;
        }
    }
    if (!best)
        return best;
    // Places within one run of NUL bytes leave the same units.
    best->Uncertain = std::any_of(Bytes + best->Place, Bytes + lastBest, [](Byte b) { return b != 0; });
    // A last character cut in half leaves the units before it: a NUL byte
    // taken out that leaves fewer is no NUL put in, and one that leaves as
    // many is one of two readings.
    if (Bytes[Size - 1] != 0 && bestUnits < before)
        return std::nullopt;
    best->Uncertain = best->Uncertain || (Bytes[Size - 1] != 0 && bestUnits == before);
    return best;
}

// Whether every unit of Bytes, UTF-16 in the given order, is one of the
// alphabets below U+0800. A NUL byte is taken out of UTF-16 without a mark
// only where it leaves such units: among other scripts, a place that leaves
// some units of Latin names could as well be a last character cut in half
// or eight-bit text, which the code page reads as it was written.
bool InAlphabets(const TBytes& Bytes, bool BigEndian)
{
    for (std::size_t i = 0; i + 1 < Bytes.size(); i += 2)
        if (!IsAlphabetUnit(UnitOf(Bytes[i], Bytes[i + 1], BigEndian)))
            return false;
    return true;
}

TBytes Without(const Byte* Bytes, std::size_t Size, std::size_t Place)
{
    TBytes kept(Bytes, Bytes + Size);
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(Place));
    return kept;
}

TBytes WithoutNuls(const Byte* Bytes, std::size_t Size)
{
    TBytes kept;
    kept.reserve(Size);
    std::copy_if(Bytes, Bytes + Size, std::back_inserter(kept), [](Byte b) { return b != 0; });
    return kept;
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

// A reading of a list file: its text, NULs kept, and the bytes that text is
// exactly (the file's, or the file's without the NUL bytes left out).
struct TDecoded {
    String Text;
    TListEncoding Encoding = leCodePage;
    TBytes Source;               // empty: the file's own bytes
    bool LeftOutNuls = false;    // Source holds the bytes read
    bool TwoWays = false;
};

String Utf16Text(const Byte* Bytes, std::size_t Size, bool BigEndian)
{
    return (BigEndian ? TEncoding::BigEndianUnicode() : TEncoding::Unicode())->GetString(Bytes, Size);
}

// Bytes read as UTF-16 in one byte order: all of them, or those left after
// a NUL byte taken out, and whether another NUL byte taken out would have
// read as well (StrayNul).
struct TUnits {
    const Byte* Bytes = nullptr;
    std::size_t Size = 0;
    bool Uncertain = false;
};

// How well the units agree with one another as names: how many are control
// characters (but a tab, a line break or a NUL), which no name holds, then
// how many high bytes other than zero they have, which the units of one
// alphabet share. Less is better.
std::pair<std::size_t, std::size_t> Disagreement(const TUnits& Units, bool BigEndian)
{
    std::bitset<256> seen;
    std::size_t controls = 0;
    for (std::size_t i = 0; i + 1 < Units.Size; i += 2) {
        const unsigned unit = UnitOf(Units.Bytes[i], Units.Bytes[i + 1], BigEndian);
        controls += unit != 0 && unit != L'\t' && unit != L'\n' && unit != L'\r' &&
                    (unit < 0x20 || (unit >= 0x7F && unit < 0xA0));
        seen.set(unit >> 8);
    }
    seen.reset(0);
    return {controls, seen.count()};
}

// The byte order of UTF-16 without a mark, given the units of each order
// that looks like it; none where neither does. With both, the order whose
// units agree better as names is taken; where they agree as well and read
// as other names, TwoWays is set, as it is where the order taken could
// have left out another NUL byte.
std::optional<bool> Utf16Order(const std::optional<TUnits>& Little, const std::optional<TUnits>& Big, bool& TwoWays)
{
    if (!Little && !Big)
        return std::nullopt;
    bool big = Big.has_value();
    if (Little && Big) {
        const auto little = Disagreement(*Little, false), other = Disagreement(*Big, true);
        big = other < little;
        TwoWays = other == little &&
                  Utf16Text(Little->Bytes, Little->Size, false) != Utf16Text(Big->Bytes, Big->Size, true);
    }
    TwoWays = TwoWays || (big ? Big : Little)->Uncertain;
    return big;
}

// The byte order in which bytes of an even number, without a mark and not
// UTF-8, are UTF-16; none where they are not.
std::optional<bool> EvenUtf16Order(const Byte* Bytes, std::size_t Size, bool& TwoWays)
{
    const auto order = [&](bool Big) {
        return LooksLikeUtf16(Bytes, Size, Big) ? std::optional<TUnits>(TUnits{Bytes, Size}) : std::nullopt;
    };
    return Utf16Order(order(false), order(true), TwoWays);
}

// The reading of Bytes, without a judgement of it.
TDecoded Decode(const TBytes& Bytes, const String& FileName)
{
    TEncoding* encoding = nullptr;
    const std::size_t mark = static_cast<std::size_t>(TEncoding::GetBufferEncoding(Bytes, encoding));
    const Byte* body = Bytes.data() + mark;
    const std::size_t length = Bytes.size() - mark;
    // UTF-16 in the alphabets has a high byte below 8 in every unit, and
    // among other scripts zero bytes: text without such bytes is none.
    const bool lowBytes = std::any_of(body, body + length, [](Byte b) { return b < 8; });
    const bool hasNul = lowBytes && std::find(body, body + length, Byte(0)) != body + length;
    TDecoded file;
    // The mark's form is kept with a failure too: a file replaced after all
    // is written in it.
    const auto refuse = [&](EListFileError::TReason Reason) {
        EListFileError error(Reason, FileName, 0);
        error.Encoding = file.Encoding;
        throw error;
    };
    // The bytes read, the mark before them, where a NUL byte was left out.
    const auto leftOut = [&](const TBytes& Kept) {
        file.Source.assign(Bytes.begin(), Bytes.begin() + static_cast<std::ptrdiff_t>(mark));
        file.Source.insert(file.Source.end(), Kept.begin(), Kept.end());
        file.LeftOutNuls = true;
    };
    if (mark > 0 && encoding == TEncoding::UTF8()) {
        file.Encoding = leUtf8Mark;
        if (StrictUtf8(body, length, file.Text))
            return file;
        const TBytes kept = WithoutNuls(body, length);
        if (!hasNul || !StrictUtf8(kept.data(), kept.size(), file.Text))
            refuse(EListFileError::lrBadUtf8);
        leftOut(kept);
        return file;
    }
    if (mark > 0) {
        const bool big = encoding == TEncoding::BigEndianUnicode();
        file.Encoding = big ? leUtf16BEMark : leUtf16LEMark;
        if (length % 2 == 0) {
            file.Text = encoding->GetString(body, length);
            return file;
        }
        const std::optional<TStrayNul> stray = StrayNul(body, length, big);
        if (!stray)
            refuse(EListFileError::lrHalfCharacter);
        const TBytes kept = Without(body, length, stray->Place);
        file.Text = encoding->GetString(kept.data(), kept.size());
        file.TwoWays = stray->Uncertain;
        leftOut(kept);
        return file;
    }
    if (IsUtf8BeyondAscii(body, length, file.Text)) {
        file.Encoding = leUtf8;
        return file;
    }
    const auto utf16 = [&](bool Big, const TUnits& Units) {
        file.Text = Utf16Text(Units.Bytes, Units.Size, Big);
        file.Encoding = Big ? leUtf16BE : leUtf16LE;
    };
    if (lowBytes && length % 2 == 0) {
        if (const std::optional<bool> big = EvenUtf16Order(body, length, file.TwoWays)) {
            utf16(*big, TUnits{body, length});
            return file;
        }
    }
    if (hasNul) {
        const TBytes kept = WithoutNuls(body, length);
        if (IsUtf8BeyondAscii(kept.data(), kept.size(), file.Text)) {
            file.Encoding = leUtf8;
            leftOut(kept);
            return file;
        }
    }
    if (hasNul && length % 2 == 1) {
        TBytes kept[2];  // in little-endian and big-endian order
        const auto order = [&](bool Big) -> std::optional<TUnits> {
            const std::optional<TStrayNul> stray = StrayNul(body, length, Big);
            if (!stray)
                return std::nullopt;
            kept[Big] = Without(body, length, stray->Place);
            if (!LooksLikeUtf16(kept[Big].data(), kept[Big].size(), Big) || !InAlphabets(kept[Big], Big))
                return std::nullopt;
            return TUnits{kept[Big].data(), kept[Big].size(), stray->Uncertain};
        };
        const std::optional<TUnits> little = order(false), big = order(true);
        if (const std::optional<bool> chosen = Utf16Order(little, big, file.TwoWays)) {
            utf16(*chosen, *(*chosen ? big : little));
            leftOut(kept[*chosen]);
            return file;
        }
    }
    file.Text = TEncoding::Default()->GetString(body, length);
    file.Encoding = leCodePage;
    return file;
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

// Why the names read from a list file may not be its own.
String NotWholeReason(TListReading Reading)
{
    return MessageText(Reading == rlTwoWays ? L"msg_list_two_ways" : L"msg_list_not_written_back");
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

namespace {

// The list's lines as "Save the list" writes them, each ended by CR LF.
String ListLines(const String& Text)
{
    String lines = MemoLinesText(Text);
    if (!lines.empty() && lines.back() != L'\n')
        lines += L"\r\n";
    return lines;
}

TEncoding* EncodingOf(TListEncoding Form)
{
    switch (Form) {
    case leCodePage: break;
    case leUtf8:
    case leUtf8Mark: return TEncoding::UTF8();
    case leUtf16LE:
    case leUtf16LEMark: return TEncoding::Unicode();
    case leUtf16BE:
    case leUtf16BEMark: return TEncoding::BigEndianUnicode();
    }
    return TEncoding::Default();
}

TBytes BytesIn(const String& Text, TListEncoding Form)
{
    TEncoding* encoding = EncodingOf(Form);
    const bool marked = Form == leUtf8Mark || Form == leUtf16LEMark || Form == leUtf16BEMark;
    TBytes bytes = marked ? encoding->GetPreamble() : TBytes();
    const TBytes body = encoding->GetBytes(Text);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// Whether Lines written in Form read back as the same lines.
bool ReadsBack(const String& Lines, TListEncoding Form)
{
    try {
        return Decode(BytesIn(Lines, Form), String()).Text == Lines;
    } catch (const EListFileError&) {
        return false;
    }
}

bool Marked(TListEncoding Form)
{
    return Form == leUtf8Mark || Form == leUtf16LEMark || Form == leUtf16BEMark;
}

// The form "Save the list" writes Lines (ListLines) in over a file read in
// Replaced: that form where the bytes read back as the same lines; else
// names that the code page cannot hold, or code-page bytes that would read
// as UTF-8, go in UTF-8 behind its mark, and unmarked UTF-8 or UTF-16 that
// would read as other text (beginning as a mark does) takes its mark.
TListEncoding SavedForm(const String& Lines, TListEncoding Replaced)
{
    if (Replaced == leCodePage)
        return TEncoding::Default()->CanEncode(Lines) && ReadsBack(Lines, leCodePage) ? leCodePage : leUtf8Mark;
    // Behind its mark, Unicode always reads back as written.
    if (Marked(Replaced) || ReadsBack(Lines, Replaced))
        return Replaced;
    switch (Replaced) {
    case leUtf8: return leUtf8Mark;
    case leUtf16LE: return leUtf16LEMark;
    case leUtf16BE: return leUtf16BEMark;
    default: return Replaced;
    }
}

void EraseNuls(String& Text)
{
    Text.erase(std::remove(Text.begin(), Text.end(), L'\0'), Text.end());
}

// Whether the system's code page gives back every byte it reads, as the
// single-byte code pages do: its text is then written back byte for byte.
bool CodePageKeepsEveryByte()
{
    static const bool keeps = [] {
        TBytes every(256);
        for (std::size_t b = 0; b < every.size(); ++b)
            every[b] = static_cast<Byte>(b);
        TEncoding* codePage = TEncoding::Default();
        return codePage->GetBytes(codePage->GetString(every)) == every;
    }();
    return keeps;
}

// Eight-bit text (a code page that keeps every byte, or UTF-8) as "Save the
// list" writes its lines: without its NUL bytes, every line ended by CR LF.
// Its breaks are the bytes CR and LF, as its characters are.
TBytes EightBitLines(const TBytes& Bytes)
{
    const TBytes text = WithoutNuls(Bytes.data(), Bytes.size());
    TBytes lines;
    lines.reserve(text.size() + text.size() / 8 + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            lines.push_back(text[i]);
            continue;
        }
        lines.push_back('\r');
        lines.push_back('\n');
        i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
    }
    if (!lines.empty() && lines.back() != '\n') {
        lines.push_back('\r');
        lines.push_back('\n');
    }
    return lines;
}

// Whether the lines of eight-bit text, as EightBitLines gives them, read
// back as Decode read the text: not as a mark, and in the code page neither
// as UTF-8 nor as UTF-16, as Decode takes bytes without a NUL. (UTF-8 read
// as such stays UTF-8 without its NULs and with other breaks.)
bool EightBitReadsBack(const TBytes& Lines, TListEncoding Form)
{
    TEncoding* encoding = nullptr;
    if (TEncoding::GetBufferEncoding(Lines, encoding) > 0)
        return false;
    if (Form != leCodePage)
        return true;
    String text;
    if (IsUtf8BeyondAscii(Lines.data(), Lines.size(), text))
        return false;
    const bool lowBytes = std::any_of(Lines.begin(), Lines.end(), [](Byte b) { return b < 8; });
    return !lowBytes || !(LooksLikeUtf16(Lines.data(), Lines.size(), false) ||
                          LooksLikeUtf16(Lines.data(), Lines.size(), true));
}

// UTF-16 as "Save the list" writes its lines: without its NUL units, every
// line ended by CR LF.
TBytes Utf16Lines(const TBytes& Bytes, bool BigEndian)
{
    TBytes lines;
    lines.reserve(Bytes.size() + Bytes.size() / 8 + 4);
    const auto unitAt = [&](std::size_t At) { return UnitOf(Bytes[At], Bytes[At + 1], BigEndian); };
    const auto push = [&](unsigned Unit) {
        lines.push_back(static_cast<Byte>(BigEndian ? Unit >> 8 : Unit & 0xFF));
        lines.push_back(static_cast<Byte>(BigEndian ? Unit & 0xFF : Unit >> 8));
    };
    unsigned last = 0;
    for (std::size_t i = 0; i + 1 < Bytes.size(); i += 2) {
        const unsigned unit = unitAt(i);
        if (unit == 0)
            continue;
        // A CR and the LF after it, NULs between them aside, are one break.
        const bool secondHalf = unit == L'\n' && last == L'\r';
        last = secondHalf ? 0 : unit;
        if (secondHalf)
            continue;
        if (unit == L'\r' || unit == L'\n') {
            push(L'\r');
            push(L'\n');
        } else {
            push(unit);
        }
    }
    if (!lines.empty() && UnitOf(lines[lines.size() - 2], lines[lines.size() - 1], BigEndian) != L'\n') {
        push(L'\r');
        push(L'\n');
    }
    return lines;
}

// Whether the names of a reading of Bytes, written back as "Save the list"
// writes them over the file, give its bytes again: in the form they were
// read in, and byte for byte but for the NULs left out and the line breaks.
// Anything else would replace the file by names that are not its own.
bool WrittenBack(const TDecoded& Decoded, const TBytes& Bytes)
{
    const TListEncoding form = Decoded.Encoding;
    const TBytes& source = Decoded.LeftOutNuls ? Decoded.Source : Bytes;
    // Told from the bytes alone where the characters are bytes of their own:
    // a list of many thousand names is read without converting it again.
    if (form == leUtf8 || (form == leCodePage && CodePageKeepsEveryByte()))
        return EightBitReadsBack(EightBitLines(source), form);
    if (form == leUtf16LE || form == leUtf16BE) {
        // Read back in the same byte order, as Decode takes UTF-16 without a
        // mark; no text reads back as any text.
        const TBytes lines = Utf16Lines(source, form == leUtf16BE);
        TEncoding* encoding = nullptr;
        String text;
        if (lines.empty())
            return true;
        if (TEncoding::GetBufferEncoding(lines, encoding) > 0 || IsUtf8BeyondAscii(lines.data(), lines.size(), text))
            return false;
        bool twoWays = false;
        const bool lowBytes = std::any_of(lines.begin(), lines.end(), [](Byte b) { return b < 8; });
        const std::optional<bool> big = lowBytes ? EvenUtf16Order(lines.data(), lines.size(), twoWays) : std::nullopt;
        return big && *big == (form == leUtf16BE);
    }
    // UTF-8 read strictly and UTF-16 give their bytes back by themselves, a
    // code page only where it holds every character it read.
    if (form == leCodePage && TEncoding::Default()->GetBytes(Decoded.Text) != source)
        return false;
    if (Marked(form))
        return true;
    String shown = Decoded.Text;
    EraseNuls(shown);
    return ReadsBack(ListLines(shown), form);
}

TListReading ReadingOf(const TDecoded& Decoded, const TBytes& Bytes)
{
    return Decoded.TwoWays ? rlTwoWays : WrittenBack(Decoded, Bytes) ? rlWhole : rlNotWrittenBack;
}

// A byte-order mark with a NUL byte inside it or before it: the file's
// bytes without that NUL, where a mark then covers the NUL's place. Taken
// only where the file does not read whole as it is, so that text that
// begins with such bytes and reads whole stays as it reads.
std::optional<TBytes> BrokenMark(const TBytes& Bytes)
{
    for (std::size_t place = 0; place < std::min<std::size_t>(Bytes.size(), 3); ++place) {
        if (Bytes[place] != 0)
            continue;
        TBytes kept = Without(Bytes.data(), Bytes.size(), place);
        TEncoding* encoding = nullptr;
        if (static_cast<std::size_t>(TEncoding::GetBufferEncoding(kept, encoding)) > place)
            return kept;
    }
    return std::nullopt;
}

} // namespace

TListFileText DecodeListFile(const TBytes& Bytes, const String& FileName)
{
    TDecoded decoded = Decode(Bytes, FileName);
    TListReading reading = ReadingOf(decoded, Bytes);
    if (reading != rlWhole) {
        if (std::optional<TBytes> marked = BrokenMark(Bytes)) {
            try {
                TDecoded repaired = Decode(*marked, FileName);
                if (ReadingOf(repaired, *marked) == rlWhole) {
                    decoded = std::move(repaired);
                    reading = rlWhole;
                }
            } catch (const EListFileError&) {
                // Not the mark's text either: read as it is.
            }
        }
    }
    TListFileText file;
    file.Encoding = decoded.Encoding;
    file.Reading = reading;
    file.Text = std::move(decoded.Text);
    EraseNuls(file.Text);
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
    list.Reading = File.Reading;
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

TBytes ComputerListBytes(const String& Text, TListEncoding Replaced)
{
    const String lines = ListLines(Text);
    return BytesIn(lines, SavedForm(lines, Replaced));
}

String LeftOutMessage(const String& FileName, const TComputerListText& List)
{
    return MessageText(L"msg_list_left_out", {ExpandFileName(FileName),
                                              IntToStr(static_cast<Int64>(LongestComputerName)), LeftOutLines(List)});
}

String NotWholeListMessage(const String& FileName, const TComputerListText& List)
{
    return MessageText(L"msg_list_not_whole", {ExpandFileName(FileName), NotWholeReason(List.Reading)});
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

String ReplaceListQuestion(const String& FileName, const TReplacedList& Replaced, const TListFileState* Known)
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
    if (Replaced.List.Reading != rlWhole)
        return MessageText(L"msg_save_not_whole", {name, NotWholeReason(Replaced.List.Reading)});
    if (!Replaced.List.LeftOut.empty())
        return MessageText(L"msg_save_left_out", {name, IntToStr(static_cast<Int64>(LongestComputerName)),
                                                  LeftOutLines(Replaced.List)});
    // Read in part, it may hold more than the list shows though it reads
    // whole now.
    if (Known && Known->InPart && Replaced.Exists)
        return ChangingListQuestion(FileName);
    // Another program's change since this program last read or wrote the
    // file, where it leaves something to lose; the time alone is no change.
    if (Known && Replaced.Exists && Replaced.Size > 0 &&
        !(Known->Read && Known->Size == Replaced.Size && Known->Content == Replaced.Content)) {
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
        replaced.Encoding = e.Encoding;
    }
    return replaced;
}

bool SameReplacedFile(const TReplacedList& Before, const TReplacedList& Now)
{
    return Before.Exists == Now.Exists && Before.Size == Now.Size && Before.WriteTime == Now.WriteTime &&
           Before.Content == Now.Content && Before.Unread.has_value() == Now.Unread.has_value();
}
