// The bytes of a list file as text, and the list written back as bytes.
//
// A file's form is the one under which its lines read best as names. Every
// candidate reading (the code page, UTF-8, UTF-16 in either byte order;
// each behind a mark at the start, whole or with a byte put in, or from the
// first byte; UTF-16 also one byte further, or without a last byte cut
// short) reads the whole file line by line, and each line is judged a name
// or damage the same way in each: bytes that are not UTF-8, units out of
// step, a character cut short, a control character. One score (see
// TScored) then weighs the candidates, and a fixed order settles ties. A
// byte-order mark is evidence for its form, not a decision: a mark that
// does not fit the text is damage of line 1. So a damaged byte, a cut, a
// stray mark or surrogate costs only the lines it touches, and "Save the
// list" keeps every other line. NUL bytes are the one damage repaired: left
// out where no other byte put in could have made the bytes (in UTF-16 a
// lost byte still could, so that reading is said).
#include "ListFile.h"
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

// A character no name holds: a control character but a tab and the line
// breaks, a character of private use (no script's: eight-bit letters read
// as UTF-16 give many), and the non-characters U+FFFE and U+FFFF. (A NUL is
// left out of the list by itself; U+FEFF is damage but at the start.)
bool IsDamageCharacter(unsigned Unit)
{
    return (Unit < 0x20 && Unit != 0 && Unit != L'\t' && Unit != L'\n' && Unit != L'\r') ||
           (Unit >= 0x7F && Unit < 0xA0) || (Unit >= 0xE000 && Unit < 0xF900) || Unit == 0xFFFE || Unit == 0xFFFF;
}

bool IsBreak(unsigned Unit)
{
    return Unit == L'\r' || Unit == L'\n';
}

unsigned UnitOf(Byte First, Byte Second, bool BigEndian)
{
    return BigEndian ? static_cast<unsigned>(First) << 8 | Second : static_cast<unsigned>(Second) << 8 | First;
}

void PutUnit(TBytes& Bytes, unsigned Unit, bool BigEndian)
{
    Bytes.push_back(static_cast<Byte>(BigEndian ? Unit >> 8 : Unit & 0xFF));
    Bytes.push_back(static_cast<Byte>(BigEndian ? Unit & 0xFF : Unit >> 8));
}

TBytes WithoutNuls(const Byte* Bytes, std::size_t Size)
{
    TBytes kept;
    kept.reserve(Size);
    std::copy_if(Bytes, Bytes + Size, std::back_inserter(kept), [](Byte b) { return b != 0; });
    return kept;
}

void EraseNuls(String& Text)
{
    Text.erase(std::remove(Text.begin(), Text.end(), L'\0'), Text.end());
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

// The length of the UTF-8 character of more than one byte that begins at
// Bytes[At], 0 where none does (the bytes allowed after each first byte are
// the well-formed ones: no longer form of a shorter character, no half of a
// UTF-16 pair, nothing past U+10FFFF).
std::size_t Utf8Length(const Byte* Bytes, std::size_t Size, std::size_t At)
{
    const Byte first = Bytes[At];
    std::size_t length = 0;
    Byte low = 0x80, high = 0xBF;  // the second byte's range
    if (first >= 0xC2 && first <= 0xDF)
        length = 2;
    else if (first >= 0xE0 && first <= 0xEF)
        length = 3;
    else if (first >= 0xF0 && first <= 0xF4)
        length = 4;
    else
        return 0;
    if (first == 0xE0)
        low = 0xA0;
    else if (first == 0xED)
        high = 0x9F;
    else if (first == 0xF0)
        low = 0x90;
    else if (first == 0xF4)
        high = 0x8F;
    if (At + length > Size || Bytes[At + 1] < low || Bytes[At + 1] > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (Bytes[At + i] < 0x80 || Bytes[At + i] > 0xBF)
            return 0;
    return length;
}

// A reading of a list file: its text (the lines read whole, their breaks
// and NULs kept), the lines that are no text in its form, and the bytes
// the text is exactly where bytes were left out of the file's.
struct TDecoded {
    String Text;
    TListEncoding Encoding = leCodePage;
    std::vector<int> Damaged;
    TBytes Source;             // with LeftOut: the mark and the bytes read
    bool LeftOut = false;
    bool TwoWays = false;
    std::size_t NulsLeftOut = 0;  // of UTF-16: stray NUL bytes left out
};

// A line of From kept after lines left out: an LF that begins it would
// make one break of the CR that ends the line before, and one line of two.
void AppendLine(String& Text, const String& From, std::size_t Start, std::size_t Count)
{
    if (Count > 0 && From[Start] == L'\n' && !Text.empty() && Text.back() == L'\r')
        Text += L'\n';
    Text.append(From, Start, Count);
}

// Lines of Text, the breaks as they are: each line but those that hold a
// character no name holds, which are named instead. Number: the lines
// before.
void KeepTextLines(const String& Text, TDecoded& File, int Number = 0)
{
    for (std::size_t start = 0; start < Text.size();) {
        const auto [end, next] = LineAt(Text, start);
        ++Number;
        if (std::any_of(Text.begin() + static_cast<std::ptrdiff_t>(start),
                        Text.begin() + static_cast<std::ptrdiff_t>(end), IsDamageCharacter))
            File.Damaged.push_back(Number);
        else
            AppendLine(File.Text, Text, start, next - start);
        start = next;
    }
}

// Eight-bit text, NUL bytes left out: UTF-8 where Utf8, else the code page.
// A line of bytes that are not UTF-8, or of a character no name holds, is
// damage.
void ReadEightBit(const Byte* Bytes, std::size_t Size, bool Utf8, TDecoded& File)
{
    const TBytes text = WithoutNuls(Bytes, Size);
    String whole;
    // Most files are text throughout: read at once.
    if (!Utf8 || StrictUtf8(text.data(), text.size(), whole)) {
        if (!Utf8)
            whole = TEncoding::Default()->GetString(text);
        if (std::none_of(whole.begin(), whole.end(), IsDamageCharacter))
            File.Text = std::move(whole);
        else
            KeepTextLines(whole, File);
        return;
    }
    // Its breaks are the bytes CR and LF, as its characters are.
    int number = 0;
    for (std::size_t start = 0; start < text.size();) {
        const auto [end, next] = LineAt(text.data(), text.size(), start);
        String line;
        if (StrictUtf8(text.data() + start, end - start, line)) {
            line.append(text.begin() + static_cast<std::ptrdiff_t>(end), text.begin() + static_cast<std::ptrdiff_t>(next));
            KeepTextLines(line, File, number);
        } else {
            File.Damaged.push_back(number + 1);
        }
        ++number;
        start = next;
    }
}

// What the units of a stretch of UTF-16 hold, counted: characters no name
// holds and halves of UTF-16 pairs (Damage); units out of step, whose low
// byte is below 8 and high byte is not, as names in the alphabets read one
// byte off give (Shifted); units beyond the alphabets, both bytes 8 or more
// (Beyond); NULs; and units of the alphabets (Text).
struct TUnitCount {
    std::size_t Damage = 0, Shifted = 0, Beyond = 0, Nul = 0, Text = 0;

    void Add(unsigned Unit)
    {
        if (Unit == 0)
            ++Nul;
        else if (IsDamageCharacter(Unit) || (Unit >= 0xD800 && Unit < 0xE000))
            ++Damage;
        else if ((Unit & 0xFF) < 8 && Unit >> 8 >= 8)
            ++Shifted;
        else if (Unit >> 8 >= 8)
            ++Beyond;
        else
            ++Text;
    }
    TUnitCount operator+(const TUnitCount& Other) const
    {
        return {Damage + Other.Damage, Shifted + Other.Shifted, Beyond + Other.Beyond, Nul + Other.Nul,
                Text + Other.Text};
    }
    // Units out of step are damage in a line of the alphabets; a line beyond
    // them may hold some such characters (the CJK one, U+4E00), as many as
    // its other characters beyond the alphabets at most. (Names in the
    // alphabets read one byte off give such units throughout, and the bytes
    // where the step breaks can pair as any character.)
    bool Whole() const { return Damage == 0 && Shifted <= Beyond; }
};

// A line of UTF-16, its breaks aside, read in step from its first byte.
struct TUtf16Line {
    String Text;
    bool Whole = false;
    std::optional<std::size_t> LeftOut;  // the place of a stray NUL byte left out
};

// An even number of bytes of UTF-16, read as units: whole where no unit is
// damage. The units of a UTF-16 pair are characters beyond the alphabets,
// or units out of step where their low bytes are below 8 (names in the
// alphabets read one byte off pair so too).
TUtf16Line EvenLine(const Byte* Bytes, std::size_t Size, bool BigEndian)
{
    TUtf16Line line;
    TUnitCount count;
    line.Text.reserve(Size / 2);
    for (std::size_t i = 0; i + 1 < Size; i += 2) {
        const unsigned unit = UnitOf(Bytes[i], Bytes[i + 1], BigEndian);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < Size) {
            const unsigned next = UnitOf(Bytes[i + 2], Bytes[i + 3], BigEndian);
            if (next >= 0xDC00 && next < 0xE000) {
                for (const unsigned half : {unit, next}) {
                    line.Text += static_cast<wchar_t>(half);
                    ++((half & 0xFF) < 8 ? count.Shifted : count.Beyond);
                }
                i += 2;
                continue;
            }
        }
        count.Add(unit);
        line.Text += static_cast<wchar_t>(unit);
    }
    line.Whole = count.Whole();
    return line;
}

// An odd number of bytes of UTF-16: one byte too many, or the last
// character cut short (Last: the line ends the file with no break after
// it). Whole only where a NUL byte is the one byte whose leaving out gives
// units of text in the alphabets: every other byte left out leaves damage,
// units out of step or a NUL unit (each a second fault), or the same units
// (a run of NUL bytes); and where the line is not the file's
// last, or its units but the last byte are not text, since a character cut
// short would leave them. Taken out anywhere else, a NUL would pair every
// byte after it with the wrong one, or stand for a byte of another value
// put in.
TUtf16Line OddLine(const Byte* Bytes, std::size_t Size, bool BigEndian, bool Last)
{
    // Longer than a computer name can be, the line is left out whole; its
    // stray byte is not looked for (which would cost memory for each byte).
    if (Size / 2 > LongestComputerName)
        return TUtf16Line();
    const auto unitAt = [&](std::size_t First, std::size_t Second) {
        return UnitOf(Bytes[First], Bytes[Second], BigEndian);
    };
    // Without the byte at Place, the units before it pair bytes from 0 and
    // those after it bytes from Place + 1 (Place even) or Place + 2 (Place
    // odd, the unit across it pairing Place - 1 with Place + 1).
    std::vector<TUnitCount> before(Size / 2 + 1), after(Size + 2);
    for (std::size_t k = 0; k < Size / 2; ++k) {
        before[k + 1] = before[k];
        before[k + 1].Add(unitAt(2 * k, 2 * k + 1));
    }
    for (std::size_t j = Size; j >= 3; j -= 2) {
        after[j - 2] = after[j];
        after[j - 2].Add(unitAt(j - 2, j - 1));
    }
    const auto without = [&](std::size_t Place) {
        if (Place % 2 == 0)
            return before[Place / 2] + after[Place + 1];
        TUnitCount across;
        across.Add(unitAt(Place - 1, Place + 1));
        return before[(Place - 1) / 2] + across + after[Place + 2];
    };
    std::optional<std::size_t> first, last;
    for (std::size_t place = 0; place < Size; ++place) {
        const TUnitCount count = without(place);
        // Another reading the one fault could have left: text with no unit
        // out of step and no NUL unit (which would be a second fault).
        if (count.Damage > 0 || count.Shifted > 0 || count.Nul > 0)
            continue;
        if (!first)
            first = place;
        last = place;
    }
    const auto kept = [&](std::size_t Place) {
        TBytes bytes(Bytes, Bytes + Size);
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(Place));
        return bytes;
    };
    TUtf16Line line;
    const bool cutShort = Last && before[Size / 2].Whole();
    if (!first || Bytes[*first] != 0 || cutShort ||
        std::any_of(Bytes + *first, Bytes + *last + 1, [](Byte b) { return b != 0; }))
        return line;
    // Only names in the alphabets are read whole without it: beyond them
    // another place could have left as good a line.
    if (without(*first).Beyond > 0)
        return line;
    const TBytes bytes = kept(*first);
    line = EvenLine(bytes.data(), bytes.size(), BigEndian);
    line.LeftOut = *first;
    return line;
}

// UTF-16 in one byte order, line by line. In step it reads as units from
// the first byte, breaks where a CR or LF unit lies. From the first line
// that gives damage, each line is read in step from its own first byte,
// its break found wherever it lies, at an even or an odd place, so that a
// stray byte shifts the units of its own line and those after it only.
void ReadUtf16(const Byte* Bytes, std::size_t Size, bool BigEndian, TDecoded& File)
{
    const auto unitAt = [&](std::size_t At) { return UnitOf(Bytes[At], Bytes[At + 1], BigEndian); };
    // The break at Place: its length in bytes, 0 where there is none.
    const auto breakAt = [&](std::size_t Place) -> std::size_t {
        if (Place + 1 >= Size || !IsBreak(unitAt(Place)))
            return 0;
        return unitAt(Place) == L'\r' && Place + 3 < Size && unitAt(Place + 2) == L'\n' ? 4 : 2;
    };
    struct TSpan {
        std::size_t Start, End, Next;
    };
    // In step while the lines read whole; from the first that does not, the
    // breaks wherever they lie.
    std::vector<TSpan> lines;
    std::size_t start = 0;
    while (start < Size) {
        std::size_t end = start;
        while (end < Size && !breakAt(end))
            end += 2;
        end = std::min(end, Size);
        if ((end - start) % 2 != 0 || !EvenLine(Bytes + start, end - start, BigEndian).Whole)
            break;
        const std::size_t next = end < Size ? end + breakAt(end) : Size;
        lines.push_back({start, end, next});
        start = next;
    }
    while (start < Size) {
        std::size_t end = start;
        while (end < Size && !breakAt(end))
            ++end;
        const std::size_t next = end < Size ? end + breakAt(end) : Size;
        lines.push_back({start, end, next});
        start = next;
    }
    // The places of the bytes left out, in order: the source is made in one
    // pass at the end, as erasing each would move the rest of the file.
    std::vector<std::size_t> leftOut;
    int number = 0;
    for (const TSpan& span : lines) {
        ++number;
        const std::size_t length = span.End - span.Start;
        TUtf16Line line = length % 2 == 0
                              ? EvenLine(Bytes + span.Start, length, BigEndian)
                              : OddLine(Bytes + span.Start, length, BigEndian, span.Next == Size && span.End == Size);
        if (!line.Whole) {
            File.Damaged.push_back(number);
            continue;
        }
        if (line.LeftOut)
            leftOut.push_back(span.Start + *line.LeftOut);
        const bool lfFirst = line.Text.empty() ? span.End < span.Next && unitAt(span.End) == L'\n'
                                               : line.Text.front() == L'\n';
        // A CR and an LF with nothing but NULs between them are one break,
        // as the list counts lines; after lines left out they are two.
        if (!File.Text.empty() && File.Text.back() == L'\r' && !File.Damaged.empty() &&
            File.Damaged.back() == number - 1 && lfFirst)
            File.Text += L'\n';
        else if (!File.Text.empty() && File.Text.back() == L'\r' && span.End < span.Next &&
                 unitAt(span.End) == L'\n' &&
                 std::all_of(line.Text.begin(), line.Text.end(), [](wchar_t c) { return c == 0; }))
            --number;
        File.Text += line.Text;
        for (std::size_t at = span.End; at < span.Next; at += 2)
            File.Text += static_cast<wchar_t>(unitAt(at));
    }
    if (!leftOut.empty()) {
        TBytes source;
        source.reserve(Size - leftOut.size());
        std::size_t from = 0;
        for (const std::size_t at : leftOut) {
            source.insert(source.end(), Bytes + from, Bytes + at);
            from = at + 1;
        }
        source.insert(source.end(), Bytes + from, Bytes + Size);
        File.Source = std::move(source);
        File.LeftOut = true;
        File.NulsLeftOut = leftOut.size();
        // A byte lost beside a unit's zero half leaves the very bytes a NUL
        // put in leaves, so the reading without the NUL may lack a letter.
        File.TwoWays = true;
    }
}

// The length of a sequence that UTF-8 forbids but that is shaped as its
// characters are, beginning at Bytes[At]: a longer form of a shorter
// character (C0, C1, E0 80-9F, F0 80-8F), half of a UTF-16 pair (ED A0-BF),
// past U+10FFFF (F4 90-BF, F5-F7), or of 5 or 6 bytes (F8-FD); 0 where none
// begins. Names in a code page seldom hold one; other programs' encoders
// write them.
std::size_t ForbiddenUtf8Length(const Byte* Bytes, std::size_t Size, std::size_t At)
{
    const Byte first = Bytes[At];
    const Byte second = At + 1 < Size ? Bytes[At + 1] : 0;
    std::size_t length = 0;
    if (first == 0xC0 || first == 0xC1)
        length = 2;
    else if ((first == 0xE0 && second < 0xA0) || (first == 0xED && second >= 0xA0))
        length = 3;
    else if ((first == 0xF0 && second < 0x90) || (first == 0xF4 && second >= 0x90) || (first >= 0xF5 && first <= 0xF7))
        length = 4;
    else if (first >= 0xF8 && first <= 0xFB)
        length = 5;
    else if (first == 0xFC || first == 0xFD)
        length = 6;
    if (length == 0 || At + length > Size)
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if (Bytes[At + i] < 0x80 || Bytes[At + i] > 0xBF)
            return 0;
    return length;
}

// What the lines of eight-bit text not in Damaged weigh as names in the
// code page: one each, less a quarter for each UTF-8 letter its bytes make
// (a capital and a sign of a code page pair so by chance as often), seven
// tenths more where its bytes beyond 7 bits all make UTF-8 (names in a code
// page seldom put a sign after each capital; every character of UTF-8
// does), and a whole line where a break of one byte cuts a UTF-8 character
// in two (the break was put in it).
double CodePageValue(const TBytes& Text, const std::vector<int>& Damaged)
{
    double value = 0;
    int number = 0;
    for (std::size_t start = 0; start < Text.size();) {
        const auto [end, next] = LineAt(Text.data(), Text.size(), start);
        const bool damaged = std::binary_search(Damaged.begin(), Damaged.end(), ++number);
        std::size_t letters = 0, others = 0;
        for (std::size_t i = start; i < end;) {
            std::size_t length = Text[i] < 0x80 ? 1 : Utf8Length(Text.data(), end, i);
            if (length > 1)
                letters += length > 2 || IsCharAlphaW(static_cast<wchar_t>((Text[i] & 0x1F) << 6 | (Text[i + 1] & 0x3F)));
            else if (length == 0)
                length = 1, ++others;
            i += length;
        }
        bool cutByBreak = false;
        if (next == end + 1 && next < Text.size() && Text[next] >= 0x80 && Text[next] <= 0xBF)
            for (std::size_t first = end > start + 3 ? end - 3 : start; first < end && !cutByBreak; ++first) {
                TBytes joined(Text.begin() + static_cast<std::ptrdiff_t>(first), Text.begin() + static_cast<std::ptrdiff_t>(end));
                joined.insert(joined.end(), Text.begin() + static_cast<std::ptrdiff_t>(next),
                              Text.begin() + static_cast<std::ptrdiff_t>(std::min(next + 3, Text.size())));
                cutByBreak = Utf8Length(joined.data(), joined.size(), 0) > end - first;
            }
        if (!damaged)
            value += 1;
        value -= 0.25 * static_cast<double>(letters) + (letters > 0 && others == 0 ? 0.7 : 0) + (cutByBreak ? 1 : 0);
        start = next;
    }
    return value;
}

// The lines of eight-bit text that hold a sequence UTF-8 forbids, where
// every other byte beyond 7 bits is UTF-8: in such a list the sequences
// are another program's damage, not letters of the code page. None where
// a byte is neither.
std::vector<int> ForbiddenUtf8Lines(const TBytes& Text)
{
    std::vector<int> lines;
    int number = 0;
    for (std::size_t start = 0; start < Text.size();) {
        const auto [end, next] = LineAt(Text.data(), Text.size(), start);
        ++number;
        bool forbidden = false;
        for (std::size_t i = start; i < end;) {
            std::size_t length = Text[i] < 0x80 ? 1 : Utf8Length(Text.data(), end, i);
            if (length == 0) {
                length = ForbiddenUtf8Length(Text.data(), end, i);
                if (length == 0)
                    return {};
                forbidden = true;
            }
            i += length;
        }
        if (forbidden)
            lines.push_back(number);
        start = next;
    }
    return lines;
}

// Lines of a reading, counted in the file (sorted), taken out of its text
// as damage.
void DamageLines(TDecoded& File, const std::vector<int>& Lines)
{
    if (Lines.empty())
        return;
    String kept;
    std::vector<int> damaged;
    auto before = File.Damaged.begin();
    auto more = Lines.begin();
    int number = 0;
    const auto named = [&](int Number) {
        while (more != Lines.end() && *more < Number)
            ++more;
        return more != Lines.end() && *more == Number;
    };
    for (std::size_t start = 0; start < File.Text.size();) {
        const auto [end, next] = LineAt(File.Text, start);
        // The file's own line numbers: the damaged lines are not in the text.
        for (++number; before != File.Damaged.end() && *before == number; ++before)
            damaged.push_back(number++);
        if (named(number))
            damaged.push_back(number);
        else
            AppendLine(kept, File.Text, start, next - start);
        start = next;
    }
    damaged.insert(damaged.end(), before, File.Damaged.end());
    // Lines with no text in the reading at all (a mark alone).
    for (; more != Lines.end(); ++more)
        if (*more > number)
            damaged.push_back(*more);
    std::sort(damaged.begin(), damaged.end());
    damaged.erase(std::unique(damaged.begin(), damaged.end()), damaged.end());
    File.Text = std::move(kept);
    File.Damaged = std::move(damaged);
}

int NamesIn(const String& Text)
{
    int names = 0;
    for (std::size_t start = 0; start < Text.size(); start = LineAt(Text, start).Next)
        ++names;
    return names;
}

double Utf16Score(const TDecoded& Reading, bool BigEndian, bool Marked, bool& Guess)
{
    const String& text = Reading.Text;
    // An LF of the other byte order across two units that are no LF: the
    // file read one byte off.
    const auto offStep = [&](std::size_t At) {
        if (At == 0 || At >= text.size())
            return false;
        const unsigned before = text[At - 1], unit = text[At];
        if (BigEndian ? (before & 0xFF) == 0x0A && before != L'\n' && unit >> 8 == 0
                      : before >> 8 == 0 && before != L'\n' && (unit & 0xFF) == 0x0A && unit != L'\n')
            return true;
        // The other order's CR before an LF: its CR byte in the wrong half.
        return unit == L'\n' && before != L'\r' && (BigEndian ? before & 0xFF : before >> 8) == 0x0D;
    };
    // The alphabet of a letter, as its high byte tells it (Latin for those
    // below U+0300); none for a sign, a digit or a mark.
    const auto alphabet = [](wchar_t Unit) -> int {
        if (!IsCharAlphaW(Unit))
            return -1;
        return Unit < 0x300 ? 0 : Unit >> 8;
    };
    std::bitset<256> highBytes;
    std::size_t below = 0, units = 0, nuls = 0;
    double score = 0;
    for (std::size_t start = 0; start < text.size();) {
        const auto [end, next] = LineAt(text, start);
        bool beyond = false, stepped = true;
        int before = -1;
        for (std::size_t i = start; i < next; ++i) {
            const unsigned unit = text[i];
            units += unit != 0;
            nuls += unit == 0;
            below += unit != 0 && unit < 0x800;
            beyond = beyond || !IsAlphabetUnit(unit);
            stepped = stepped && (Marked || !offStep(BigEndian ? i + 1 : i));
            highBytes.set(unit >> 8);
            // A letter beside a letter of another alphabet: names keep to
            // one between their signs and digits, while a file read one
            // byte off pairs each letter's low byte with the next one's high.
            const int letter = alphabet(static_cast<wchar_t>(unit));
            if (!Marked && letter >= 0 && before >= 0 && letter != before) {
                score -= 0.3;
                Guess = Guess || letter >= 8 || before >= 8;
            }
            // A combining mark belongs to the letter before it.
            if (unit < 0x300 || unit >= 0x370)
                before = letter;
        }
        const bool combining = start < end && text[start] >= 0x300 && text[start] < 0x370;
        if (stepped && !combining)
            score += beyond ? 0.75 : 1;
        start = next;
    }
    if (text.empty())
        return 0;
    if (below * 4 <= units)
        return -1e6;
    highBytes.reset(0);
    return score - 0.01 * static_cast<double>(highBytes.count()) - 0.3 * static_cast<double>(Reading.NulsLeftOut + nuls);
}

// Whether bytes show UTF-16 in one byte order whatever its units: three
// bytes below 8 or more where its high bytes lie, more than where its low
// bytes lie. Units beyond the alphabets show nothing by themselves: any
// eight-bit text pairs as such units, so that a short file of a code page
// with one control byte would read as letters of two unrelated scripts.
bool ShowsOrder(const Byte* Bytes, std::size_t Size, bool BigEndian)
{
    std::size_t high = 0, low = 0;
    for (std::size_t i = 0; i < Size; ++i)
        if (Bytes[i] < 8)
            ++((i % 2 == 0) == BigEndian ? high : low);
    return high >= 3 && high > low;
}

// The lines of a reading (counted in the file) whose units, their breaks
// aside, Holds(First, Last) finds something in.
template <class THolds>
std::vector<int> LinesWhere(const TDecoded& Reading, THolds Holds)
{
    std::vector<int> lines;
    auto damaged = Reading.Damaged.begin();
    int number = 0;
    for (std::size_t start = 0; start < Reading.Text.size();) {
        const auto [end, next] = LineAt(Reading.Text, start);
        for (++number; damaged != Reading.Damaged.end() && *damaged == number; ++damaged)
            ++number;
        if (Holds(Reading.Text.data() + start, Reading.Text.data() + end))
            lines.push_back(number);
        start = next;
    }
    return lines;
}

// The lines of a reading that hold a unit beyond the alphabets below U+0800.
std::vector<int> LinesBeyondAlphabets(const TDecoded& Reading)
{
    return LinesWhere(Reading, [](const wchar_t* First, const wchar_t* Last) {
        return std::any_of(First, Last, [](wchar_t Unit) { return !IsAlphabetUnit(Unit); });
    });
}

// The lines of a UTF-16 reading whose bytes hold a byte-order mark's, FF FE
// or FE FF, in a unit or across two: a mark put in where none belongs, as
// the eight-bit readings and U+FEFF in the text say too. (U+FEFF at the very
// start, behind the file's own mark, begins the first name.)
std::vector<int> LinesWithMarkBytes(const TDecoded& Reading, bool BigEndian)
{
    return LinesWhere(Reading, [&](const wchar_t* First, const wchar_t* Last) {
        if (First == Reading.Text.data() && First != Last && *First == L'\uFEFF')
            ++First;
        std::string bytes;
        for (const wchar_t* unit = First; unit != Last; ++unit) {
            const unsigned high = static_cast<unsigned>(*unit) >> 8, low = static_cast<unsigned>(*unit) & 0xFF;
            bytes += static_cast<char>(BigEndian ? high : low);
            bytes += static_cast<char>(BigEndian ? low : high);
        }
        return bytes.find("\xFF\xFE") != std::string::npos || bytes.find("\xFE\xFF") != std::string::npos;
    });
}

// The lines of eight-bit text that are no text of it whatever its code: a
// line of 7 bits but for a mark's bytes; and where bytes below 8 are a
// quarter of the bytes, two at least, a line with a NUL byte, which are
// UTF-16's. (Code-page names may begin as a mark with a byte put in does,
// C8 FE FF in code page 1251: in the code page they are names as any other.)
std::vector<int> NoEightBitText(const Byte* Bytes, std::size_t Size, bool CodePage)
{
    static constexpr std::string_view marks[] = {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
    const std::string_view text(reinterpret_cast<const char*>(Bytes), Size);
    const std::size_t low = static_cast<std::size_t>(std::count_if(Bytes, Bytes + Size, [](Byte b) { return b < 8; }));
    const bool utf16Nuls = low >= 2 && low * 4 >= Size;
    std::vector<int> lines;
    int number = 0;
    for (std::size_t start = 0; start < Size;) {
        const auto [end, next] = LineAt(Bytes, Size, start);
        const std::string_view line = text.substr(start, end - start);
        bool damaged = utf16Nuls && line.find('\0') != std::string_view::npos;
        const auto beyond = std::count_if(line.begin(), line.end(), [](char c) { return static_cast<Byte>(c) >= 0x80; });
        for (const std::string_view mark : marks)
            damaged = damaged || (CodePage && line.find(mark) != std::string_view::npos &&
                                  static_cast<std::size_t>(beyond) == mark.size());
        ++number;
        if (damaged)
            lines.push_back(number);
        start = next;
    }
    return lines;
}

// The byte-order marks, as the platform knows them, and their forms.
struct TMark {
    std::string_view Bytes;
    TListEncoding Form;
};
constexpr TMark ByteOrderMarks[] = {
    {"\xEF\xBB\xBF", leUtf8Mark}, {"\xFF\xFE", leUtf16LEMark}, {"\xFE\xFF", leUtf16BEMark}};

// The mark Bytes begin with; none where they begin with none.
const TMark* MarkAtStart(const TBytes& Bytes)
{
    for (const TMark& mark : ByteOrderMarks)
        if (Bytes.size() >= mark.Bytes.size() && std::equal(mark.Bytes.begin(), mark.Bytes.end(), Bytes.begin(),
                                                            [](char m, Byte b) { return static_cast<Byte>(m) == b; }))
            return &mark;
    return nullptr;
}

// A way to read a file: a form, from a place at the start. The bytes before
// that place are a mark (whole, or with one byte put in it or before it),
// or nothing, and in UTF-16 one stray byte more. A whole mark is never read
// as text: with one, every reading begins behind it. UTF-16 of an odd
// number of bytes is read as it is, and as a file whose last character
// was cut short: without its last byte.
struct TCandidate {
    TListEncoding Plain;
    std::size_t Skip;   // the bytes before the place
    const TMark* Mark;  // the mark they hold; none
    bool Whole;         // the mark is whole
    bool Cut = false;   // the last byte is a character cut short
    bool Stray = false; // the last byte skipped is a stray byte
};

// Where readings may begin: behind the file's whole mark; else at its first
// byte, and behind each mark with one byte put in that it begins with.
std::vector<TCandidate> Starts(const TBytes& Bytes)
{
    if (const TMark* whole = MarkAtStart(Bytes))
        return {{leCodePage, whole->Bytes.size(), whole, true}};
    std::vector<TCandidate> starts{{leCodePage, 0, nullptr, false}};
    for (const TMark& mark : ByteOrderMarks)
        for (std::size_t place = 0; place < mark.Bytes.size() && place < Bytes.size(); ++place) {
            TBytes without(Bytes.begin(),
                           Bytes.begin() + static_cast<std::ptrdiff_t>(std::min(Bytes.size(), mark.Bytes.size() + 1)));
            without.erase(without.begin() + static_cast<std::ptrdiff_t>(place));
            if (MarkAtStart(without) == &mark) {
                starts.push_back({leCodePage, mark.Bytes.size() + 1, &mark, false});
                break;
            }
        }
    return starts;
}

// Each candidate weighed by one score, in lines:
// - each line read as a name counts one; in UTF-16 as Utf16Score weighs
//   it (a line beyond the alphabets below U+0800 three quarters, a line
//   read out of step nothing); in the code page as CodePageValue weighs it
//   (the UTF-8 its bytes make is UTF-8's evidence). A line that bytes at
//   the file's ends damage (a stray byte or a mark of another form before
//   it, a character cut short after it) counts by the rest of its bytes,
//   in UTF-16 only where the bytes show the order and that fault is all
//   the damage;
// - each NUL byte left out costs a fifth (in UTF-16 three tenths, as does
//   a NUL unit: its names hold a NUL in every Latin unit, so one more is
//   likelier chance);
// - each damaged line costs a tenth, the last line half as much: files
//   are cut short more often than bytes put in; bytes before the text
//   that are no mark of the form cost a tenth;
// - the candidate's own mark, whole or with a NUL put in, adds one where
//   its reading loses no line: a mark is as unlikely by chance as a name.
struct TScored {
    TDecoded Reading;
    TCandidate From{};
    double Score = 0;
    int Names = 0;
    // A line joins a character beyond the alphabets to a letter of another
    // alphabet, as eight-bit text before a UTF-16 line reads: the reading
    // is no more than the best guess, and "Save the list" asks.
    bool Guess = false;
};

TScored ReadCandidate(const TBytes& Bytes, const TCandidate& From)
{
    const Byte* body = Bytes.data() + From.Skip;
    const std::size_t size = Bytes.size() - From.Skip - From.Cut;
    const TListForm& form = ListForm(From.Plain);
    const bool own = From.Mark && ListForm(From.Mark->Form).Plain == From.Plain;
    TScored scored;
    scored.From = From;
    TDecoded& reading = scored.Reading;
    reading.Encoding = own ? form.WithMark : From.Plain;
    // What the skipped bytes are: the reading's own mark, or nothing, with
    // NULs put in; else damage. A stray byte is damage whatever its value.
    const TBytes skipped = WithoutNuls(Bytes.data(), From.Skip);
    const std::size_t skippedNuls = From.Skip - skipped.size();
    const bool clean = !From.Stray && (own ? MarkAtStart(skipped) == From.Mark && skipped.size() == From.Mark->Bytes.size()
                                           : skipped.empty());
    const auto value = [&] {
        if (form.Utf16) {
            bool guess = false;
            return Utf16Score(reading, form.BigEndian, own && From.Whole, guess);
        }
        const TBytes text = WithoutNuls(body, size);
        if (From.Plain != leCodePage)
            return NamesIn(reading.Text) - 0.2 * static_cast<double>(size - text.size() + (clean ? skippedNuls : 0));
        return CodePageValue(text, reading.Damaged) - 0.2 * static_cast<double>(size - text.size() + (clean ? skippedNuls : 0));
    };
    if (form.Utf16) {
        ReadUtf16(body, size, form.BigEndian, reading);
        // The order as the bytes show it from the mark on: a stray byte
        // before the text does not turn it.
        if (!(own && From.Whole) && !ShowsOrder(body - From.Stray, size + From.Stray, form.BigEndian))
            DamageLines(reading, LinesBeyondAlphabets(reading));
        DamageLines(reading, LinesWithMarkBytes(reading, form.BigEndian));
        reading.NulsLeftOut += clean ? skippedNuls : 0;
        // A byte lost beside a unit's zero half leaves the bytes a NUL put
        // in leaves.
        reading.TwoWays = reading.TwoWays || (clean && skippedNuls > 0);
    } else {
        ReadEightBit(body, size, From.Plain != leCodePage, reading);
        DamageLines(reading, NoEightBitText(body, size, From.Plain == leCodePage));
        if (From.Plain == leCodePage)
            DamageLines(reading, ForbiddenUtf8Lines(WithoutNuls(body, size)));
    }
    // The lines at the file's ends that a stray byte or a cut damages (see
    // TScored): a UTF-16 reading that needs another fault besides is the
    // worse guess.
    const bool endsCount = !form.Utf16 || (ShowsOrder(body, size, form.BigEndian) && reading.Damaged.empty());
    double score = value();
    // The line a cut leaves short: the last, or one more after a break.
    if (From.Cut) {
        const int lines = NamesIn(reading.Text) + static_cast<int>(reading.Damaged.size());
        const bool broken = size >= 2 && IsBreak(UnitOf(body[size - 2], body[size - 1], form.BigEndian));
        DamageLines(reading, {lines + (broken || lines == 0)});
    }
    const int lines = NamesIn(reading.Text) + static_cast<int>(reading.Damaged.size());
    double charges = 0;
    for (const int line : reading.Damaged)
        charges += line == lines ? 0.05 : 0.1;
    if (!clean) {
        DamageLines(reading, {1});
        charges += 0.1;
    }
    if (!endsCount)
        score = value();
    scored.Names = NamesIn(reading.Text);
    scored.Score = score - charges + (own && clean && reading.Damaged.empty() ? 1 : 0);
    // Only the lines shown make the reading a guess.
    if (form.Utf16)
        Utf16Score(reading, form.BigEndian, own && From.Whole, scored.Guess);
    // The bytes the text is exactly, where bytes before it were left out.
    if (clean && (reading.LeftOut || From.Skip != (own ? From.Mark->Bytes.size() : 0))) {
        TBytes source = own ? TBytes(From.Mark->Bytes.begin(), From.Mark->Bytes.end()) : TBytes();
        if (reading.LeftOut)
            source.insert(source.end(), reading.Source.begin(), reading.Source.end());
        else
            source.insert(source.end(), body, body + size);
        reading.Source = std::move(source);
        reading.LeftOut = true;
    }
    return scored;
}

// The reading of Bytes, without a judgement of it: every candidate read and
// scored, the best taken; where scores are equal, the first in the order of
// forms (the code page, UTF-8, UTF-16LE, UTF-16BE), each from its first
// place, then one byte further. Readings of other names scored as well as
// the one taken make the file read two ways.
TDecoded Decode(const TBytes& Bytes)
{
    const std::vector<TCandidate> starts = Starts(Bytes);
    std::vector<TScored> readings;
    for (const TListEncoding plain : {leCodePage, leUtf8, leUtf16LE, leUtf16BE}) {
        const bool utf16 = ListForm(plain).Utf16;
        for (const std::size_t stray : {0, 1}) {
            if (stray > 0 && !utf16)
                break;
            for (TCandidate start : starts) {
                start.Plain = plain;
                start.Skip += stray;
                start.Stray = stray > 0;
                if (start.Skip > Bytes.size())
                    continue;
                // UTF-16 of names shows itself by bytes below 8, which
                // eight-bit text holds none of but stray NULs; without one
                // it is no reading, but behind its own whole mark.
                const bool ownWhole = start.Mark && start.Whole && ListForm(start.Mark->Form).Plain == plain;
                if (utf16 && !ownWhole &&
                    std::none_of(Bytes.begin() + static_cast<std::ptrdiff_t>(start.Skip), Bytes.end(),
                                 [](Byte b) { return b < 8; }))
                    continue;
                readings.push_back(ReadCandidate(Bytes, start));
                // One end damaged at most: a stray byte before and a cut
                // after are two faults.
                if (utf16 && !start.Stray && (Bytes.size() - start.Skip) % 2 != 0) {
                    start.Cut = true;
                    readings.push_back(ReadCandidate(Bytes, start));
                }
            }
        }
    }
    const auto best = std::max_element(readings.begin(), readings.end(), [](const TScored& a, const TScored& b) {
        return a.Score < b.Score - 1e-9;
    });
    const auto asGood = [&](const TScored& Other) { return Other.Score >= best->Score - 1e-9; };
    // Unmarked UTF-16 that is UTF-8 of other names with stray NULs as well,
    // every line of both a name: which one the file is its bytes cannot say.
    bool wholeTwice = false;
    if (best->From.Skip == 0 && best->Reading.Damaged.empty() && ListForm(best->Reading.Encoding).Utf16 &&
        std::find(Bytes.begin(), Bytes.end(), 0) != Bytes.end()) {
        const TBytes eightBit = WithoutNuls(Bytes.data(), Bytes.size());
        String utf8, taken = best->Reading.Text;
        EraseNuls(taken);
        wholeTwice = std::any_of(eightBit.begin(), eightBit.end(), [](Byte b) { return b >= 0x80; }) &&
                     StrictUtf8(eightBit.data(), eightBit.size(), utf8) &&
                     std::none_of(utf8.begin(), utf8.end(), IsDamageCharacter) && utf8 != taken;
    }
    std::vector<TScored> tied;
    for (auto other = readings.begin(); other != readings.end(); ++other)
        if (other != best && asGood(*other))
            tied.push_back(std::move(*other));
    TDecoded file = std::move(best->Reading);
    file.TwoWays = file.TwoWays || best->Guess || wholeTwice;
    String shown = file.Text;
    EraseNuls(shown);
    for (TScored& other : tied) {
        EraseNuls(other.Reading.Text);
        // The code page and UTF-8 alike are taken as the code page.
        const bool utf16 = ListForm(other.Reading.Encoding).Utf16 || ListForm(file.Encoding).Utf16;
        file.TwoWays = file.TwoWays || (utf16 && other.Names > 0 &&
                                        (other.Reading.Text != shown || other.Reading.Damaged != file.Damaged));
    }
    return file;
}

bool Marked(TListEncoding Form)
{
    return ListForm(Form).Plain != Form;
}

TBytes BytesIn(const String& Text, TListEncoding Form)
{
    TEncoding* encoding = ListForm(Form).Encoding();
    TBytes bytes = Marked(Form) ? encoding->GetPreamble() : TBytes();
    const TBytes body = encoding->GetBytes(Text);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// Whether Lines written in Form read back as the same lines, whole.
bool ReadsBack(const String& Lines, TListEncoding Form)
{
    const TDecoded again = Decode(BytesIn(Lines, Form));
    return again.Text == Lines && again.Damaged.empty() && !again.TwoWays;
}

// The form "Save the list" writes Lines (ListLines) in over a file read in
// Replaced: that form where the bytes read back as the same lines; else the
// same with a mark (names that the code page cannot hold, or code-page bytes
// that would read as UTF-8, go in UTF-8 behind its mark, and unmarked UTF-8
// or UTF-16 that would read as other text takes its mark). Names that UTF-8
// cannot hold either, a unit of a UTF-16 pair without the other, are kept in
// UTF-16 behind its mark, never written as another character.
TListEncoding SavedForm(const String& Lines, TListEncoding Replaced)
{
    if (Replaced == leCodePage ? TEncoding::Default()->CanEncode(Lines) && ReadsBack(Lines, leCodePage)
                               : ReadsBack(Lines, Replaced))
        return Replaced;
    const TListEncoding withMark = ListForm(Replaced).WithMark;
    if (withMark != Replaced && ReadsBack(Lines, withMark))
        return withMark;
    return ListForm(Replaced).Utf16 ? withMark : leUtf16LEMark;
}

// The list's lines as "Save the list" writes them, each ended by CR LF.
String ListLines(const String& Text)
{
    String lines = MemoLinesText(Text);
    if (!lines.empty() && lines.back() != L'\n')
        lines += L"\r\n";
    return lines;
}

// Text (bytes of eight-bit text, or units) as "Save the list" writes its
// lines: every line ended by CR LF, each unit put by Put.
template <class TText, class TPut>
void PutLines(const TText& Text, TPut Put)
{
    for (std::size_t start = 0; start < Text.size();) {
        const auto [end, next] = LineAt(Text.data(), Text.size(), start);
        for (std::size_t i = start; i < end; ++i)
            Put(Text[i]);
        Put('\r');
        Put('\n');
        start = next;
    }
}

// Eight-bit text as "Save the list" writes its lines: without its NUL
// bytes, every line ended by CR LF.
TBytes EightBitLines(const Byte* Bytes, std::size_t Size)
{
    const TBytes text = WithoutNuls(Bytes, Size);
    TBytes lines;
    lines.reserve(text.size() + text.size() / 8 + 2);
    PutLines(text, [&](Byte b) { lines.push_back(b); });
    return lines;
}

// UTF-16 as "Save the list" writes its lines: without its NUL units (so
// that a CR and an LF with NULs between them are one break), every line
// ended by CR LF.
TBytes Utf16Lines(const Byte* Bytes, std::size_t Size, bool BigEndian)
{
    String units;
    units.reserve(Size / 2);
    for (std::size_t i = 0; i + 1 < Size; i += 2)
        if (const unsigned unit = UnitOf(Bytes[i], Bytes[i + 1], BigEndian))
            units += static_cast<wchar_t>(unit);
    TBytes lines;
    lines.reserve(Size + Size / 8 + 4);
    PutLines(units, [&](wchar_t unit) { PutUnit(lines, unit, BigEndian); });
    return lines;
}

// Whether the names of a reading of Bytes, written back as the next "Save
// the list" writes them over the file, give its bytes again: in the form
// they were read in, and byte for byte but for the NULs left out and the
// line breaks. Anything else would replace the file by names that are not
// its own.
bool WrittenBack(const TDecoded& Decoded, const TBytes& Bytes)
{
    const TListEncoding form = Decoded.Encoding;
    const TBytes& source = Decoded.LeftOut ? Decoded.Source : Bytes;
    const std::size_t mark = Marked(form) ? MarkAtStart(source)->Bytes.size() : 0;
    TBytes expected(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(mark));
    const TBytes lines = ListForm(form).Utf16
                             ? Utf16Lines(source.data() + mark, source.size() - mark, ListForm(form).BigEndian)
                             : EightBitLines(source.data() + mark, source.size() - mark);
    expected.insert(expected.end(), lines.begin(), lines.end());
    String shown = Decoded.Text;
    EraseNuls(shown);
    // In another form the next save would write other bytes: the bytes in
    // this form first, which seldom read back otherwise.
    const String saved = ListLines(shown);
    return BytesIn(saved, form) == expected && ReadsBack(saved, form);
}

TListReading ReadingOf(const TDecoded& Decoded, const TBytes& Bytes)
{
    if (Decoded.TwoWays)
        return rlTwoWays;
    // Damage is said line by line; the rest is judged as it reads.
    if (!Decoded.Damaged.empty())
        return rlWhole;
    return WrittenBack(Decoded, Bytes) ? rlWhole : rlNotWrittenBack;
}

} // namespace

const TListForm& ListForm(TListEncoding Form)
{
    // In the order of TListEncoding.
    static constexpr TListForm forms[] = {
        {leCodePage, leUtf8Mark, false, false, &TEncoding::Default, nullptr},
        {leUtf8, leUtf8Mark, false, false, &TEncoding::UTF8, L"UTF-8"},
        {leUtf8, leUtf8Mark, false, false, &TEncoding::UTF8, L"UTF-8"},
        {leUtf16LE, leUtf16LEMark, true, false, &TEncoding::Unicode, L"UTF-16LE"},
        {leUtf16BE, leUtf16BEMark, true, true, &TEncoding::BigEndianUnicode, L"UTF-16BE"},
        {leUtf16LE, leUtf16LEMark, true, false, &TEncoding::Unicode, L"UTF-16LE"},
        {leUtf16BE, leUtf16BEMark, true, true, &TEncoding::BigEndianUnicode, L"UTF-16BE"},
    };
    return forms[Form];
}

namespace {

// U+FEFF inside the text is a byte-order mark's bytes put in where no mark
// belongs: its line is damage. At the very start, behind the file's own
// mark, it begins the first name, as "Save the list" writes a name that
// begins with it.
void DamageMarkCharacters(TListFileText& File)
{
    if (File.Text.find(L'\uFEFF') == String::npos)
        return;
    String kept;
    std::vector<int> damaged;
    auto before = File.Damaged.begin();
    int number = 0;
    for (std::size_t start = 0; start < File.Text.size();) {
        const auto [end, next] = LineAt(File.Text, start);
        // The file's own line numbers: the damaged lines are not in the text.
        for (++number; before != File.Damaged.end() && *before == number; ++before)
            damaged.push_back(number++);
        if (std::find(File.Text.begin() + static_cast<std::ptrdiff_t>(number == 1 ? 1 : start),
                      File.Text.begin() + static_cast<std::ptrdiff_t>(end), L'\uFEFF') !=
            File.Text.begin() + static_cast<std::ptrdiff_t>(end))
            damaged.push_back(number);
        else
            AppendLine(kept, File.Text, start, next - start);
        start = next;
    }
    damaged.insert(damaged.end(), before, File.Damaged.end());
    File.Text = std::move(kept);
    File.Damaged = std::move(damaged);
}

} // namespace

TListFileText DecodeListFile(const TBytes& Bytes)
{
    TDecoded decoded = Decode(Bytes);
    const TListReading reading = ReadingOf(decoded, Bytes);
    TListFileText file;
    file.Encoding = decoded.Encoding;
    file.Reading = reading;
    file.Text = std::move(decoded.Text);
    file.Damaged = std::move(decoded.Damaged);
    EraseNuls(file.Text);
    DamageMarkCharacters(file);
    return file;
}

TBytes ComputerListBytes(const String& Text, TListEncoding Replaced)
{
    const String lines = ListLines(Text);
    return BytesIn(lines, SavedForm(lines, Replaced));
}
