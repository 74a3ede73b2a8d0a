// The bytes of a list file as text, and the list written back as bytes.
//
// A file's form is decided by the evidence of its bytes: a mark decides;
// without one the file is UTF-8 where its characters beyond 7 bits are UTF-8,
// UTF-16 where its units show it, and in the system's code page only where
// nothing shows another form. The file is then read in that form line by
// line, and a line that is no text in it (bytes that are not UTF-8, units out
// of step, a character cut short, a control character) is damage: it is left
// out and named, never read in another form, since the names of the other
// lines would then be read in that form too. NUL bytes are the one damage
// repaired: they are left out where no other byte put in could have made the
// bytes (in UTF-16 a lost byte still could, so that reading is said).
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

// Today's editors write UTF-8 without a mark; text in a code page is UTF-8
// too when it holds no byte above 127, and then reads the same either way.
bool IsUtf8BeyondAscii(const Byte* Bytes, std::size_t Count, String& Text)
{
    return std::any_of(Bytes, Bytes + Count, [](Byte b) { return b > 127; }) && StrictUtf8(Bytes, Count, Text);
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

// Whether eight-bit text shows UTF-8: the bytes beyond 7 bits that make
// UTF-8 characters outnumber those that do not, or the lines whose bytes
// beyond 7 bits all make UTF-8 characters are as many as those with others.
// Text in a code page has few such characters, made by chance (an upper-case
// letter before a sign), and hardly a line of them; a UTF-8 file with a byte
// or a line of damage has many more, though a line a script appends in a
// code page may hold more bytes than a list's short names.
bool ShowsUtf8(const Byte* Bytes, std::size_t Size)
{
    std::size_t good = 0, bad = 0, utf8Lines = 0, otherLines = 0;
    bool beyond = false, other = false;
    const auto endLine = [&] {
        utf8Lines += beyond && !other;
        otherLines += other;
        beyond = other = false;
    };
    for (std::size_t i = 0; i < Size;) {
        if (Bytes[i] < 0x80) {
            if (Bytes[i] == 0x0A)
                endLine();
            ++i;
        } else if (const std::size_t length = Utf8Length(Bytes, Size, i)) {
            good += length;
            beyond = true;
            i += length;
        } else {
            ++bad;
            other = true;
            ++i;
        }
    }
    endLine();
    return good > bad || (utf8Lines > 0 && utf8Lines >= otherLines);
}

// What the units of UTF-16 show of it. Text in UTF-16 has the high byte of
// every unit on the same side. Eight-bit text (a code page or UTF-8) has no
// byte below 8 but for a stray NUL, so that a NUL, or two that stand apart,
// must never decide:
// - names in the alphabets below U+0800 have a high byte below 8 in every
//   unit: taken when every unit is such a character and two units or more
//   have a zero high byte (a NUL takes one) or one has another;
// - names in other scripts among Latin names or line breaks have zeros on
//   the high side only, hardly any on the other, and two units in a row with
//   a zero high byte beside a letter or break, three such units at least
//   (two stray NULs are never that); taken when those are common (one unit
//   in ten) or the text breaks its lines as UTF-16 does, and never where it
//   breaks them as eight-bit text does (a line of eight-bit text would read
//   as other scripts).
class TUtf16Signs {
public:
    void Add(unsigned Unit)
    {
        const unsigned highByte = Unit >> 8, lowByte = Unit & 0xFF;
        ++units_;
        alphabets_ = alphabets_ && IsAlphabetUnit(Unit);
        zeroHigh_ += highByte == 0;
        otherHigh_ += highByte != 0;
        const bool isLatin = highByte == 0 && lowByte != 0;
        latin_ += isLatin;
        zeroLow_ += highByte != 0 && lowByte == 0;
        latinPair_ = latinPair_ || (isLatin && previousLatin_);
        previousLatin_ = isLatin;
        unitBreak_ = unitBreak_ || Unit == 0x0A;
    }
    // ByteBreak: the bytes hold CR LF as eight-bit text writes it.
    bool Show(bool ByteBreak) const
    {
        if (units_ == 0)
            return false;
        if (alphabets_ && (zeroHigh_ >= 2 || otherHigh_ >= 1))
            return true;
        return latinPair_ && latin_ >= 3 && zeroLow_ * 4 <= latin_ && !ByteBreak &&
               (latin_ * 10 >= units_ || unitBreak_);
    }

private:
    std::size_t units_ = 0, zeroHigh_ = 0, otherHigh_ = 0, latin_ = 0, zeroLow_ = 0;
    bool alphabets_ = true, latinPair_ = false, previousLatin_ = false, unitBreak_ = false;
};

bool HasByteBreak(const Byte* Bytes, std::size_t Size)
{
    for (std::size_t i = 0; i + 1 < Size; ++i)
        if (Bytes[i] == 0x0D && Bytes[i + 1] == 0x0A)
            return true;
    return false;
}

// Whether Bytes, without a mark, are UTF-16 in the given byte order.
// ByteBreak: the file's bytes hold CR LF as eight-bit text writes it, where
// Bytes are units taken from them.
bool LooksLikeUtf16(const Byte* Bytes, std::size_t Size, bool BigEndian, bool ByteBreak)
{
    if (Size < 2 || Size % 2 != 0)
        return false;
    TUtf16Signs signs;
    for (std::size_t i = 0; i < Size; i += 2)
        signs.Add(UnitOf(Bytes[i], Bytes[i + 1], BigEndian));
    return signs.Show(ByteBreak);
}

bool LooksLikeUtf16(const Byte* Bytes, std::size_t Size, bool BigEndian)
{
    return LooksLikeUtf16(Bytes, Size, BigEndian, HasByteBreak(Bytes, Size));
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
    // Of UTF-16: how many bytes at least the reading takes for damage (a
    // stray NUL left out, a last character cut short, a damaged line).
    std::size_t Faults = 0;
};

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
            File.Text.append(Text, start, next - start);
        start = next;
    }
}

// Eight-bit text, NUL bytes left out: UTF-8 where Utf8, else the code page.
// A line of bytes that are not UTF-8, or of a character no name holds, is
// damage; so is a line with a NUL byte where NulsAreDamage (the file's NULs
// may be UTF-16's).
void ReadEightBit(const Byte* Bytes, std::size_t Size, bool Utf8, TDecoded& File, bool NulsAreDamage = false)
{
    if (NulsAreDamage && std::find(Bytes, Bytes + Size, Byte(0)) != Bytes + Size) {
        int number = 0;
        for (std::size_t start = 0; start < Size;) {
            const auto [end, next] = LineAt(Bytes, Size, start);
            if (std::find(Bytes + start, Bytes + end, Byte(0)) != Bytes + end) {
                File.Damaged.push_back(++number);
            } else {
                TDecoded line;
                ReadEightBit(Bytes + start, next - start, Utf8, line);
                if (line.Damaged.empty())
                    File.Text += line.Text;
                else
                    File.Damaged.push_back(number + 1);
                ++number;
            }
            start = next;
        }
        return;
    }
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
    // Not whole, as one byte too many or a last character cut short
    // leaves a line: one byte of damage, not the line's.
    bool OneByteOff = false;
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
// put in. Evidence gets the units where one byte left out leaves the most
// units of text, for telling the form of the file.
TUtf16Line OddLine(const Byte* Bytes, std::size_t Size, bool BigEndian, bool Last, TBytes* Evidence)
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
    std::optional<std::size_t> first, last, best;
    std::size_t bestText = 0;
    for (std::size_t place = 0; place < Size; ++place) {
        const TUnitCount count = without(place);
        if (count.Whole() && (count.Text > bestText || !best)) {
            best = place;
            bestText = count.Text;
        }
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
    if (Evidence && best) {
        const TBytes bytes = kept(*best);
        Evidence->insert(Evidence->end(), bytes.begin(), bytes.end());
    }
    TUtf16Line line;
    const bool cutShort = Last && before[Size / 2].Whole();
    line.OneByteOff = cutShort || first.has_value();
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
// the first byte, breaks where a CR or LF unit lies. Where that gives any
// damage, each line is read in step from its own first byte, its break
// found wherever it lies, at an even or an odd place, so that a stray byte
// shifts the units of its own line only. Evidence, where given, gets the
// units of the lines read, each line's one stray byte left out: what tells
// whether the file is UTF-16 at all.
void ReadUtf16(const Byte* Bytes, std::size_t Size, bool BigEndian, TDecoded& File, TBytes* Evidence = nullptr,
               bool* InStep = nullptr)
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
    std::vector<TSpan> lines;
    bool inStep = Size % 2 == 0;
    for (std::size_t start = 0; start < Size && inStep;) {
        std::size_t end = start;
        while (end < Size && !breakAt(end))
            end += 2;
        const std::size_t next = end < Size ? end + breakAt(end) : Size;
        inStep = EvenLine(Bytes + start, end - start, BigEndian).Whole;
        lines.push_back({start, end, next});
        start = next;
    }
    if (InStep)
        *InStep = inStep;
    if (!inStep) {
        lines.clear();
        for (std::size_t start = 0; start < Size;) {
            std::size_t end = start;
            while (end < Size && !breakAt(end))
                ++end;
            const std::size_t next = end < Size ? end + breakAt(end) : Size;
            lines.push_back({start, end, next});
            start = next;
        }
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
                              : OddLine(Bytes + span.Start, length, BigEndian, span.Next == Size && span.End == Size,
                                        Evidence);
        if (Evidence && length % 2 == 0 && line.Whole)
            Evidence->insert(Evidence->end(), Bytes + span.Start, Bytes + span.End);
        if (Evidence && span.Next > span.End)
            Evidence->insert(Evidence->end(), Bytes + span.End, Bytes + span.Next);
        if (!line.Whole) {
            File.Damaged.push_back(number);
            // The fewest bytes that leave a line so: one where it is one byte
            // off, else two for an even number, three for an odd one.
            File.Faults += line.OneByteOff ? 1 : length % 2 == 0 ? 2 : 3;
            continue;
        }
        File.Faults += line.LeftOut.has_value();
        if (line.LeftOut)
            leftOut.push_back(span.Start + *line.LeftOut);
        // A CR and an LF with nothing but NULs between them are one break,
        // as the list counts lines.
        if (!File.Text.empty() && File.Text.back() == L'\r' && span.End < span.Next && unitAt(span.End) == L'\n' &&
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
        // A byte lost beside a unit's zero half leaves the very bytes a NUL
        // put in leaves, so the reading without the NUL may lack a letter.
        File.TwoWays = true;
    }
}

// Bytes read as UTF-16 in one byte order, for telling the order.
struct TUnits {
    const Byte* Bytes = nullptr;
    std::size_t Size = 0;
};

String Utf16Text(const TUnits& Units, bool BigEndian)
{
    return (BigEndian ? TEncoding::BigEndianUnicode() : TEncoding::Unicode())->GetString(Units.Bytes, Units.Size);
}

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
// as other names, TwoWays is set.
std::optional<bool> Utf16Order(const std::optional<TUnits>& Little, const std::optional<TUnits>& Big, bool& TwoWays)
{
    if (!Little && !Big)
        return std::nullopt;
    bool big = Big.has_value();
    if (Little && Big) {
        const auto little = Disagreement(*Little, false), other = Disagreement(*Big, true);
        big = other < little;
        TwoWays = other == little && Utf16Text(*Little, false) != Utf16Text(*Big, true);
    }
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

TListEncoding Utf16Form(bool BigEndian, bool Marked)
{
    return Marked ? (BigEndian ? leUtf16BEMark : leUtf16LEMark) : (BigEndian ? leUtf16BE : leUtf16LE);
}

// Bytes without a mark. In the order of the evidence the file keeps of its
// form:
// 1. UTF-8 throughout (NULs and all) and not only 7 bits;
// 2. UTF-16 throughout, as its units show, read in step;
// 3. UTF-8 throughout once its NUL bytes are left out;
// 4. UTF-16 with damage, or with a stray NUL byte: its lines that read as
//    UTF-16, each line's one stray byte left out, show UTF-16;
// 5. UTF-8 with damage: its UTF-8 characters beyond 7 bits outnumber its
//    other bytes beyond 7 bits;
// 6. the code page, where nothing shows another form.
void DecodeUnmarked(const Byte* Bytes, std::size_t Size, TDecoded& File)
{
    // UTF-16 of names in the alphabets has a byte below 8 in every unit, and
    // among other scripts the zero bytes of Latin names and breaks. Where a
    // quarter of the bytes are such, two at least, they may be UTF-16's: an
    // eight-bit reading takes none of them for a stray NUL.
    const auto isLow = [](Byte b) { return b < 8; };
    const std::size_t low = static_cast<std::size_t>(std::count_if(Bytes, Bytes + Size, isLow));
    const bool lowBytes = low > 0;
    const bool hasNul = lowBytes && std::find(Bytes, Bytes + Size, Byte(0)) != Bytes + Size;
    const bool mayBeUtf16 = low >= 2 && low * 4 >= Size;
    String text;
    if (IsUtf8BeyondAscii(Bytes, Size, text)) {
        File.Encoding = leUtf8;
        ReadEightBit(Bytes, Size, true, File, mayBeUtf16);
        return;
    }
    const TBytes withoutNuls = hasNul ? WithoutNuls(Bytes, Size) : TBytes();
    const Byte* eightBit = hasNul ? withoutNuls.data() : Bytes;
    const std::size_t eightBitSize = hasNul ? withoutNuls.size() : Size;
    // UTF-8 with stray NULs that reads as other names in UTF-16: either.
    String inUtf8;
    const bool utf8WithoutNuls = hasNul && IsUtf8BeyondAscii(eightBit, eightBitSize, inUtf8);
    const auto otherThanUtf8 = [&](const TDecoded& Reading) {
        String shown = Reading.Text;
        EraseNuls(shown);
        return utf8WithoutNuls && shown != inUtf8;
    };
    if (lowBytes && Size % 2 == 0) {
        bool twoWays = false, inStep = false;
        TDecoded file;
        if (const std::optional<bool> big = EvenUtf16Order(Bytes, Size, twoWays)) {
            ReadUtf16(Bytes, Size, *big, file, nullptr, &inStep);
            // Out of step it is damaged, and read as such below.
            if (inStep) {
                File = std::move(file);
                File.Encoding = Utf16Form(*big, false);
                File.TwoWays = twoWays || otherThanUtf8(File);
                return;
            }
        }
    }
    if (utf8WithoutNuls) {
        File.Encoding = leUtf8;
        ReadEightBit(Bytes, Size, true, File, mayBeUtf16);
        return;
    }
    if (lowBytes) {
        TBytes evidence[2];  // in little-endian and big-endian order
        std::size_t highLow[2] = {};  // the bytes below 8 where each order has its high bytes
        for (std::size_t i = 0; i < Size; ++i)
            highLow[i % 2 == 0] += Bytes[i] < 8;
        // Names in the alphabets show UTF-16 by their units, their high
        // bytes below 8 (two at least, one perhaps in a unit cut short).
        const auto alphabets = [&](bool Big) {
            const TBytes& units = evidence[Big];
            bool all = !units.empty();
            for (std::size_t i = 0; i + 1 < units.size() && all; i += 2)
                all = IsAlphabetUnit(UnitOf(units[i], units[i + 1], Big));
            return all && highLow[Big] >= 2;
        };
        const bool byteBreak = HasByteBreak(Bytes, Size);
        const auto order = [&](bool Big) -> std::optional<TUnits> {
            TDecoded unused;
            ReadUtf16(Bytes, Size, Big, unused, &evidence[Big]);
            // The break as the file's bytes hold it: a byte left out of a
            // line can bring a CR unit's low byte beside an LF byte.
            if (!LooksLikeUtf16(evidence[Big].data(), evidence[Big].size(), Big, byteBreak) && !alphabets(Big))
                return std::nullopt;
            return TUnits{evidence[Big].data(), evidence[Big].size()};
        };
        std::optional<TUnits> little = order(false), big = order(true);
        // Both orders read as names, each with its own damage: the one that
        // takes fewer bytes for damage is the file's; where both take as
        // many, the file is read whole only where both read alike.
        bool twoWays = false;
        if (little && big) {
            TDecoded readings[2];
            for (const bool Big : {false, true})
                ReadUtf16(Bytes, Size, Big, readings[Big]);
            if (readings[0].Faults != readings[1].Faults)
                (readings[0].Faults > readings[1].Faults ? little : big).reset();
            else
                twoWays = readings[0].Text != readings[1].Text || readings[0].Damaged != readings[1].Damaged;
        }
        if (const std::optional<bool> chosen = Utf16Order(little, big, File.TwoWays)) {
            File.Encoding = Utf16Form(*chosen, false);
            ReadUtf16(Bytes, Size, *chosen, File);
            File.TwoWays = File.TwoWays || twoWays;
            return;
        }
    }
    const bool utf8 = ShowsUtf8(eightBit, eightBitSize);
    File.Encoding = utf8 ? leUtf8 : leCodePage;
    ReadEightBit(Bytes, Size, utf8, File, mayBeUtf16);
}

// The byte-order marks, as the platform knows them, and their forms.
struct TMark {
    std::string_view Bytes;
    TListEncoding Form;
};
constexpr TMark ByteOrderMarks[] = {
    {"\xEF\xBB\xBF", leUtf8Mark}, {"\xFF\xFE", leUtf16LEMark}, {"\xFE\xFF", leUtf16BEMark}};

// The mark Bytes begin with, the byte at Skip left out; none where they
// begin with none.
const TMark* MarkAtStart(const TBytes& Bytes, std::size_t Skip = std::string_view::npos)
{
    for (const TMark& mark : ByteOrderMarks) {
        std::size_t at = 0;
        bool found = true;
        for (const char byte : mark.Bytes) {
            at += at == Skip;
            found = found && at < Bytes.size() && Bytes[at] == static_cast<Byte>(byte);
            ++at;
        }
        if (found)
            return &mark;
    }
    return nullptr;
}

// A byte-order mark with one byte put in it or before it: the file's bytes
// without that byte, where a mark then begins them and covers the byte's
// place, and the byte. No text of names begins so.
std::optional<std::pair<TBytes, Byte>> BrokenMark(const TBytes& Bytes)
{
    for (std::size_t place = 0; place < std::min<std::size_t>(Bytes.size(), 3); ++place) {
        const TMark* mark = MarkAtStart(Bytes, place);
        if (!mark || mark->Bytes.size() <= place)
            continue;
        TBytes kept = Bytes;
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(place));
        return std::make_pair(std::move(kept), Bytes[place]);
    }
    return std::nullopt;
}

// The first line of a reading is damage: it leaves the text.
void DamageFirstLine(TDecoded& File)
{
    if (!File.Damaged.empty() && File.Damaged.front() == 1)
        return;
    File.Text.erase(0, LineAt(File.Text, 0).Next);
    File.Damaged.insert(File.Damaged.begin(), 1);
}

// The reading of Bytes, without a judgement of it.
TDecoded Decode(const TBytes& Bytes)
{
    const TMark* marked = MarkAtStart(Bytes);
    const std::size_t mark = marked ? marked->Bytes.size() : 0;
    const Byte* body = Bytes.data() + mark;
    const std::size_t length = Bytes.size() - mark;
    TDecoded file;
    if (mark == 0) {
        // A mark broken by a NUL byte is read as it says, the NUL left out;
        // another byte in it damages the first line.
        if (std::optional<std::pair<TBytes, Byte>> broken = BrokenMark(Bytes)) {
            file = Decode(broken->first);
            if (broken->second != 0)
                DamageFirstLine(file);
            if (!file.LeftOut)
                file.Source = std::move(broken->first);
            file.LeftOut = true;
            // As inside the text, a lost byte of a UTF-16 mark's letter
            // leaves the same bytes as a NUL put in.
            file.TwoWays = file.TwoWays || (broken->second == 0 && ListForm(file.Encoding).Utf16);
            return file;
        }
        DecodeUnmarked(body, length, file);
        return file;
    }
    if (marked->Form == leUtf8Mark) {
        file.Encoding = leUtf8Mark;
        ReadEightBit(body, length, true, file);
        return file;
    }
    // A UTF-16 mark before UTF-8 text is damage of the UTF-8: UTF-16 has
    // bytes below 8 but among other scripts alone. The text behind the mark
    // decided the form; counted with it, the mark's two bytes beyond 7 bits
    // could outweigh a short text's and turn the file into the code page's
    // letters.
    if (std::none_of(body, body + length, [](Byte b) { return b < 8; }) && ShowsUtf8(body, length)) {
        file.Encoding = leUtf8;
        ReadEightBit(Bytes.data(), Bytes.size(), true, file);
        return file;
    }
    const bool big = marked->Form == leUtf16BEMark;
    file.Encoding = marked->Form;
    ReadUtf16(body, length, big, file);
    if (file.LeftOut)
        file.Source.insert(file.Source.begin(), Bytes.begin(), Bytes.begin() + static_cast<std::ptrdiff_t>(mark));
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
            kept.append(File.Text, start, next - start);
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
