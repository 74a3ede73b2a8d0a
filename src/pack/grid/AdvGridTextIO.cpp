// The grid's plain-text formats: reading, splitting and writing whole texts.
#include "AdvGridTextIO.h"
#include "AdvGrid.h"
#include "Forms.h"
#include <climits>

namespace advgrid_text {

namespace {

// The platform's conversions count bytes in an int.
constexpr Int64 MaxTextBytes = INT_MAX;

// A null Encoding lets the mark at the start of the bytes decide. The call may replace the
// pointer, hence the local copy, and returns the length of the mark, 3 bytes for UTF-8, which must
// not be decoded as text.
String DecodeBytes(const TBytes& Bytes, TEncoding* Encoding)
{
    TEncoding* encoding = Encoding;
    const int skip = TEncoding::GetBufferEncoding(Bytes, encoding);
    return encoding->GetString(Bytes.data() + skip, Bytes.size() - static_cast<std::size_t>(skip));
}

void WriteMark(TStream* Stream, TEncoding* Encoding)
{
    const TBytes mark = Encoding->GetPreamble();
    if (!mark.empty())
        Stream->WriteBuffer(mark.data(), static_cast<Int64>(mark.size()));
}

} // namespace

// Reads from the stream's present position to its end, so a caller can leave a header of its own
// in front. The size is checked before any memory is taken.
String ReadStreamText(TStream* Stream, TEncoding* Encoding)
{
    const Int64 size = Stream->GetSize() - Stream->GetPosition();
    if (size > MaxTextBytes)
        throw EEncodingError(L"A text of " + IntToStr(size) + L" bytes is more than can be read at once");
    TBytes bytes(static_cast<std::size_t>(std::max<Int64>(size, 0)));
    if (!bytes.empty())
        Stream->ReadBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    return DecodeBytes(bytes, Encoding);
}

String ReadFileText(const String& FileName, TEncoding* Encoding, bool* Empty)
{
    TOwned<TFileStream> file(New<TFileStream>(FileName, fmOpenRead | fmShareDenyNone));
    // Tells a file of no bytes from one that merely decodes to an empty text, such as a file
    // holding only a mark.
    if (Empty)
        *Empty = file->GetSize() == 0;
    return ReadStreamText(file.get(), Encoding);
}

// Returns start and length pairs without the breaks; they index into Text, which the caller has to
// keep. CR, LF and CR LF each count as one break: "a", CR LF, CR LF, "b" gives {0,1}, {3,0},
// {5,1}. A break at the very end adds no empty line, and an empty text has no lines.
std::vector<TLineSpan> SplitLines(const String& Text)
{
    std::vector<TLineSpan> lines;
    std::size_t start = 0;
    const std::size_t size = Text.size();
    while (start < size) {
        std::size_t end = start;
        while (end < size && Text[end] != L'\r' && Text[end] != L'\n')
            ++end;
        lines.push_back({start, end - start});
        start = end + 1;
        if (end < size && Text[end] == L'\r' && start < size && Text[start] == L'\n')
            ++start;
    }
    return lines;
}

// Writes at the stream's present position. Encoding must not be null here, unlike for reading,
// where the mark can decide.
void WriteStreamText(TStream* Stream, const String& Text, TEncoding* Encoding, bool WriteBOM)
{
    if (WriteBOM)
        WriteMark(Stream, Encoding);
    const TBytes bytes = Encoding->GetBytes(Text);
    if (!bytes.empty())
        Stream->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
}

void WriteFileText(const String& FileName, const String& Text, TEncoding* Encoding, bool WriteBOM)
{
    TOwned<TFileStream> file(New<TFileStream>(FileName, fmCreate));
    WriteStreamText(file.get(), Text, Encoding, WriteBOM);
}

// For text that is already encoded: Bytes go out unchanged, and Encoding only supplies the mark,
// so it is not used when WriteBOM is false.
void WriteFileBytes(const String& FileName, const TBytes& Bytes, TEncoding* Encoding, bool WriteBOM)
{
    TOwned<TFileStream> file(New<TFileStream>(FileName, fmCreate));
    if (WriteBOM)
        WriteMark(file.get(), Encoding);
    if (!Bytes.empty())
        file->WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
}

TOwned<TFileStream> CreateTextFile(const String& FileName)
{
    try {
        // The caller owns the stream, and the file closes with it. A stream error is turned into
        // the grid's own exception, which names the file.
        return TOwned<TFileStream>(New<TFileStream>(FileName, fmCreate));
    } catch (const EStreamError&) {
        throw EAdvGridError(L"Cannot Create file " + FileName);
    }
}

// Accepts an optional sign and then digits only; blanks, an empty text or a lone sign fail. Value
// is set only on success, so a caller's default survives a failure.
bool ReadInteger(const String& S, Int64& Value)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < S.size() && (S[i] == L'-' || S[i] == L'+'))
        negative = S[i++] == L'-';
    if (i == S.size())
        return false;
    Int64 value = 0;
    for (; i < S.size(); ++i) {
        if (S[i] < L'0' || S[i] > L'9')
            return false;
        // Far beyond any count; stops the sum before it overflows.
        if (value > (Int64(1) << 40))
            return false;
        value = value * 10 + (S[i] - L'0');
    }
    Value = negative ? -value : value;
    return true;
}

// Keeps the cursor found at the start, so nested uses unwind in order and the old cursor also
// returns when an exception leaves the scope.
THourGlass::THourGlass() : saved_(Screen->GetCursor())
{
    Screen->SetCursor(crHourGlass);
}

THourGlass::~THourGlass()
{
    Screen->SetCursor(saved_);
}

} // namespace advgrid_text
