// CSV: the writer, the reader with its delimiter guess, and the forms that
// feed the reader from files, encodings and streams.
//
// The reader works on the whole decoded text in one pass. Whether a quoted
// field is still open at a line's end decides which lines belong together (a
// quoted field may hold line breaks); joined lines are built once, so an unclosed quoted field near
// the top of a large file costs one pass, leaving the rest of the file in it.
// Each line is then cut into fields by a cursor that only moves forward.
// Everything that can refuse the file (its size, its encoding, having no
// line) does so before the grid changes.
#include "AdvGrid.h"
#include "AdvGridTextIO.h"
#include "AdvUtil.h"
#include <algorithm>
#include <cmath>
#include <string_view>
#include <typeinfo>

using namespace advgrid_text;

namespace {

constexpr wchar_t Quote = L'"';

// The characters the writer gathers before turning them into bytes.
constexpr std::size_t CsvPieceChars = 1 << 16;

// The delimiters a guess tries, in order.
constexpr wchar_t DelimiterCandidates[] = {L',', L';', L'#', L'\t', L'|', L'@', L'*', L'-', L'+', L'&'};

// The first candidate with the highest count, among those Qualifies accepts.
template <class Count, class Qualifies>
wchar_t BestCandidate(const String& First, const String& Second, Count count, Qualifies qualifies)
{
    wchar_t best = 0;
    int bestCount = 0;
    for (wchar_t ch : DelimiterCandidates) {
        const int a = count(ch, First);
        const int b = count(ch, Second);
        int value = 0;
        if (qualifies(a, b, value) && value > bestCount) {
            best = ch;
            bestCount = value;
        }
    }
    return best;
}

wchar_t GuessDelimiter(const String& First, const String& Second)
{
    auto equalInBoth = [](int a, int b, int& value) {
        value = a;
        return a == b && a > 0;
    };
    wchar_t found = BestCandidate(First, Second, CountSingleChars, equalInBoth);
    if (!found)
        found = BestCandidate(First, Second, CountChar, equalInBoth);
    if (!found)
        found = BestCandidate(First, Second, CountChar, [](int a, int b, int& value) {
            value = std::max(a, b);
            return true;
        });
    return found;
}

String Undouble(const String& S)
{
    String out;
    out.reserve(S.size());
    for (std::size_t i = 0; i < S.size(); ++i) {
        out += S[i];
        if (S[i] == Quote && i + 1 < S.size() && S[i + 1] == Quote)
            ++i;
    }
    return out;
}

String ReplaceAll(const String& S, wchar_t From, const wchar_t* To)
{
    if (S.find(From) == String::npos)
        return S;
    String out;
    for (wchar_t ch : S)
        if (ch == From)
            out += To;
        else
            out += ch;
    return out;
}

// A field's text made as the cell holds it, in place.
void ConvertField(String& Field, bool JavaCSV)
{
    if (JavaCSV)
        Field = Field == L"^" ? String() : ReplaceAll(Field, L'~', L"\r\n");
    else if (std::find(Field.begin(), Field.end(), wchar_t(11)) != Field.end())
        Field = ReplaceAll(Field, wchar_t(11), L"\r\n");
}

// The first Ch in S from From on, or npos: a plain loop, since the
// platform's wmemchr behind find costs a call of its own for every field.
std::size_t FindChar(std::wstring_view S, wchar_t Ch, std::size_t From)
{
    for (std::size_t i = From; i < S.size(); ++i)
        if (S[i] == Ch)
            return i;
    return std::wstring_view::npos;
}

// The fields of one line, as the reader cuts them, into Fields.
void SplitFields(std::wstring_view Line, wchar_t Delimiter, std::vector<String>& Fields)
{
    constexpr std::size_t npos = std::wstring_view::npos;
    Fields.clear();
    const std::size_t end = Line.size();
    std::size_t pos = 0;
    const std::size_t lastDelimiter = Delimiter ? Line.rfind(Delimiter) : npos;
    // The part of the line not yet cut holds the delimiter.
    while (lastDelimiter != npos && pos <= lastDelimiter && pos < end) {
        while (end - pos > 1 && Line[pos] == L' ')
            ++pos;
        if (Line[pos] == Quote) {
            // To the first quote that is no doubled pair; an unclosed field
            // keeps the rest of the line.
            String content;
            std::size_t j = pos + 1;
            bool closed = false;
            while (j < end) {
                const std::size_t quote = FindChar(Line, Quote, j);
                if (quote == npos) {
                    content.append(Line.substr(j));
                    j = end;
                    break;
                }
                content.append(Line.substr(j, quote - j));
                if (quote + 1 < end && Line[quote + 1] == Quote) {
                    content += Quote;
                    j = quote + 2;
                    continue;
                }
                closed = true;
                j = quote;
                break;
            }
            Fields.push_back(std::move(content));
            pos = closed ? j + 1 : end;
            const std::size_t next = pos < end ? FindChar(Line, Delimiter, pos) : npos;
            if (next != npos)
                pos = next + 1;
        } else {
            const std::size_t next = FindChar(Line, Delimiter, pos);
            Fields.emplace_back(Line.substr(pos, next - pos));
            pos = next + 1;
        }
    }
    if (pos < end) {
        while (end - pos > 1 && Line[pos] == L' ')
            ++pos;
        String rest(Line.substr(pos));
        if (rest[0] == Quote) {
            rest.erase(0, 1);
            if (!rest.empty() && rest.back() == Quote)
                rest.pop_back();
            rest = Undouble(rest);
        }
        Fields.push_back(std::move(rest));
    }
}

// Physical lines [first, first + count) that make one line of the file.
struct TJoinedLine {
    std::size_t first = 0;
    std::size_t count = 1;
};

bool IsCandidate(wchar_t Ch)
{
    return std::find(std::begin(DelimiterCandidates), std::end(DelimiterCandidates), Ch) !=
           std::end(DelimiterCandidates);
}

// Whether a quoted field is still open at the end of a physical line. Only a
// quote that opens a field (at its start, after the blanks a reader drops)
// starts a quoted field: a quote inside an unquoted field, an inch mark in
// 12" screen, is a character of its own and joins no lines.
bool QuotedFieldOpenAfter(const String& Text, const TLineSpan& Span, wchar_t Delimiter, bool InQuoted)
{
    bool atFieldStart = !InQuoted;
    for (std::size_t i = Span.start, end = Span.start + Span.length; i < end; ++i) {
        const wchar_t ch = Text[i];
        if (InQuoted) {
            if (ch == Quote) {
                if (i + 1 < end && Text[i + 1] == Quote)
                    ++i;
                else
                    InQuoted = false;
            }
            continue;
        }
        if (atFieldStart) {
            if (ch == L' ')
                continue;
            atFieldStart = false;
            if (ch == Quote) {
                InQuoted = true;
                continue;
            }
        }
        if (Delimiter ? ch == Delimiter : IsCandidate(ch))
            atFieldStart = true;
    }
    return InQuoted;
}

// The physical lines from First that make one line of the file.
TJoinedLine JoinFrom(const String& Text, const std::vector<TLineSpan>& Spans, std::size_t First, wchar_t Delimiter)
{
    TJoinedLine line{First, 1};
    bool open = QuotedFieldOpenAfter(Text, Spans[First], Delimiter, false);
    while (open && line.first + line.count < Spans.size()) {
        open = QuotedFieldOpenAfter(Text, Spans[line.first + line.count], Delimiter, true);
        ++line.count;
    }
    return line;
}

String MakeLine(const String& Text, const std::vector<TLineSpan>& Spans, const TJoinedLine& Line)
{
    if (Line.count == 1)
        return LineAt(Text, Spans[Line.first]);
    std::size_t size = 0;
    for (std::size_t i = 0; i < Line.count; ++i)
        size += Spans[Line.first + i].length + 2;
    String out;
    out.reserve(size);
    for (std::size_t i = 0; i < Line.count; ++i) {
        if (i > 0)
            out += L"\r\n";
        const TLineSpan& span = Spans[Line.first + i];
        out.append(Text, span.start, span.length);
    }
    return out;
}

// One field as the writer's rules make it, appended in place: quotes
// doubled; the field quoted when always asked, for a quote or a leading
// blank a reader would otherwise drop, and around the delimiter or a line
// break; CR LF kept in multi-line cells, else LF inside quotes the field had
// anyway or character 11 inside quotes of its own; an empty field as two
// quotes when asked.
void AppendField(String& Out, const String& Text, wchar_t Delimiter, bool AlwaysQuotes, bool QuoteEmpty,
                 bool MultiLine)
{
    bool hasQuote = false, hasDelimiter = false, hasBreak = false;
    for (wchar_t ch : Text) {
        hasQuote = hasQuote || ch == Quote;
        hasDelimiter = hasDelimiter || ch == Delimiter;
        hasBreak = hasBreak || ch == L'\r' || ch == L'\n';
    }
    const bool quoted = AlwaysQuotes || (!hasDelimiter && (hasQuote || (!Text.empty() && Text[0] == L' ')));
    if (Text.empty() && !quoted) {
        if (QuoteEmpty)
            Out += L"\"\"";
        return;
    }
    const bool enclosed = quoted || hasDelimiter || hasBreak;
    const wchar_t* pair = MultiLine || !(hasDelimiter || hasBreak) ? nullptr : quoted ? L"\n" : L"\x0B";
    if (enclosed)
        Out += Quote;
    if (!hasQuote && !(pair && hasBreak)) {
        Out += Text;
    } else {
        for (std::size_t i = 0; i < Text.size(); ++i) {
            const wchar_t ch = Text[i];
            if (pair && ch == L'\r' && i + 1 < Text.size() && Text[i + 1] == L'\n') {
                Out += pair;
                ++i;
                continue;
            }
            Out += ch;
            if (ch == Quote)
                Out += Quote;
        }
    }
    if (enclosed)
        Out += Quote;
}

} // namespace

// --- writing ------------------------------------------------------------------------------

void TAdvStringGrid::SaveToCSV(const String& FileName, bool Unicode)
{
    WriteCSV(FileName, Unicode, false);
}

void TAdvStringGrid::AppendToCSV(const String& FileName, bool Unicode)
{
    WriteCSV(FileName, Unicode, true);
}

void TAdvStringGrid::WriteCSV(const String& FileName, bool Unicode, bool Append)
{
    const wchar_t delimiter = FDelimiter ? FDelimiter : L',';
    const int hidden = FSaveHiddenCells ? NumHiddenColumns() : 0;
    const int startCol = SaveStartCol();
    const int endCol = SaveEndCol() + hidden;
    const int startRow = SaveStartRow();
    const int endRow = SaveEndRow();

    TEncoding* const encoding = Unicode ? FEncoding : TEncoding::Default();
    TBytes bytes;
    String text;
    if (Append) {
        TOwned<TStringList> existing(New<TStringList>());
        existing->LoadFromFile(FileName);
        text = existing->GetText();
    }
    // The common settings write each field straight into the text; JavaCSV,
    // OEM conversion and a delimiter that is itself a quote or a line break
    // take the steps one by one.
    const bool streamed = !FJavaCSV && !FOemConvert && delimiter != Quote && delimiter != L'\r' && delimiter != L'\n';
    const bool savesStored = SavesStoredTexts();
    ExportNotification(0, startRow);
    int lastProgress = -1;
    for (int r = startRow; r <= endRow; ++r) {
        ExportNotification(5, r);
        for (int c = startCol; c <= endCol; ++c) {
            if (c > startCol)
                text += delimiter;
            const int col = FSaveHiddenCells ? c : RealColIndex(c);
            // A plain stored text is read without a copy.
            const String* stored = savesStored ? StoredCellSaveText(col, r) : nullptr;
            String saved;
            if (!stored) {
                saved = SaveCell(col, r);
                stored = &saved;
            }
            if (streamed) {
                AppendField(text, *stored, delimiter, FAlwaysQuotes, FQuoteEmptyCells, FMultilineCells);
                continue;
            }
            String t = *stored;
            t = ReplaceAll(t, Quote, L"\"\"");
            if (FOemConvert)
                t = StringToOEM(t);
            bool quoted = false;
            // A reader drops the blanks that open a field; quotes keep them.
            const bool leadingBlank = !t.empty() && t[0] == L' ';
            if (FAlwaysQuotes || ((t.find(delimiter) == String::npos) && (t.find(Quote) != String::npos || leadingBlank))) {
                t = Quote + t + Quote;
                quoted = true;
            }
            if (t.empty()) {
                if (FJavaCSV)
                    t = L"^";
                else if (FQuoteEmptyCells)
                    t = L"\"\"";
            }
            const bool multiLine = t.find_first_of(L"\r\n") != String::npos;
            if (t.find(delimiter) != String::npos || multiLine) {
                if (FJavaCSV) {
                    t = ReplaceAll(ReplaceAll(t, L'\n', L""), L'\r', L"~");
                    // Unquoted, the delimiter would cut the field in two.
                    if (!quoted && t.find(delimiter) != String::npos)
                        t = Quote + t + Quote;
                } else if (FMultilineCells) {
                    if (!quoted)
                        t = Quote + t + Quote;
                } else if (quoted) {
                    t = StringReplace(t, L"\r\n", L"\n", TReplaceFlags() << rfReplaceAll);
                } else {
                    t = StringReplace(t, L"\r\n", String(1, wchar_t(11)), TReplaceFlags() << rfReplaceAll);
                    t = Quote + t + Quote;
                }
            }
            text += t;
        }
        text += L"\r\n";
        // The text goes into bytes a piece at a time, cut at a row's end (no
        // character, and no shift state of a code page, spans it): a text the
        // size of the file would be built, grown and converted whole.
        if (text.size() >= CsvPieceChars) {
            const TBytes piece = encoding->GetBytes(text);
            bytes.insert(bytes.end(), piece.begin(), piece.end());
            text.clear();
        }
        FireFileProgress(static_cast<int>(std::nearbyint(100.0 * r / std::max(1, GetRowCount() - 1))), lastProgress);
    }
    ExportNotification(2, -1);
    const TBytes piece = encoding->GetBytes(text);
    bytes.insert(bytes.end(), piece.begin(), piece.end());
    // The file is made only now: a cell that cannot be saved leaves it as it was.
    WriteFileBytes(FileName, bytes, encoding, true);
}

// --- reading ------------------------------------------------------------------------------

void TAdvStringGrid::LoadFromCSV(const String& FileName, int MaxRows)
{
    bool empty = false;
    const String text = ReadFileText(FileName, nullptr, &empty);
    if (!empty)
        ReadCSVText(text, MaxRows, false);
}

void TAdvStringGrid::LoadFromCSV(const String& FileName, TEncoding* AEncoding, int MaxRows)
{
    bool empty = false;
    const String text = ReadFileText(FileName, AEncoding, &empty);
    if (!empty)
        ReadCSVText(text, MaxRows, false);
}

void TAdvStringGrid::LoadFromCSVStream(TStream* AStream, int MaxRows)
{
    ReadCSVText(ReadStreamText(AStream, nullptr), MaxRows, false);
}

void TAdvStringGrid::InsertFromCSV(const String& FileName, int MaxRows)
{
    bool empty = false;
    const String text = ReadFileText(FileName, nullptr, &empty);
    if (!empty)
        ReadCSVText(text, MaxRows, true);
}

void TAdvStringGrid::ReadCSVText(const String& Text, int MaxRows, bool Insert)
{
    const std::vector<TLineSpan> spans = SplitLines(Text);
    if (spans.empty())
        throw EAdvGridError(L"File is empty");

    // The delimiter is guessed from the first two lines, each joined over
    // the line breaks an open quoted field holds; until the delimiter is
    // known, any candidate may end a field.
    wchar_t delimiter = FDelimiter;
    if (!delimiter) {
        const TJoinedLine first = JoinFrom(Text, spans, 0, 0);
        const std::size_t secondStart = first.first + first.count;
        delimiter = GuessDelimiter(MakeLine(Text, spans, first),
                                   secondStart < spans.size()
                                       ? MakeLine(Text, spans, JoinFrom(Text, spans, secondStart, 0))
                                       : String());
    }

    // A line whose quoted field is still open takes the following lines in.
    std::vector<TJoinedLine> lines;
    lines.reserve(spans.size());
    for (std::size_t i = 0; i < spans.size();) {
        lines.push_back(JoinFrom(Text, spans, i, delimiter));
        i = lines.back().first + lines.back().count;
    }

    // A load replaces the table; inserted lines only add rows.
    if (!Insert)
        ClearHistory();
    int target = SaveStartRow();
    bool footerSaved = false;
    int footerRow = -1;
    std::vector<String> footer;
    if (Insert) {
        target = GetRowCount();
        if (FFloatingFooter->GetVisible()) {
            const int last = GetRowCount() - 1;
            for (int c = 0; c < TotalColCount(); ++c)
                footer.push_back(GetRawCell(c, last));
            ClearRows(last, 1);
            footerSaved = true;
            footerRow = last;
            target = last;
        }
    }

    std::size_t index = FLoadFirstRow ? 0 : 1;
    const std::size_t toRead = lines.size() - std::min(index, lines.size());
    // The rows are made once: every change of the row count costs a pass
    // over the grid's rows, so growing by steps would cost the square of a
    // large file.
    const std::size_t toMake = MaxRows > 0 ? std::min(toRead, static_cast<std::size_t>(MaxRows)) : toRead;
    if (OnFileProgress && toRead > 0)
        SetRowCount(Insert ? static_cast<int>(toRead) + GetRowCount()
                           : target + static_cast<int>(toRead) + FFixedFooters);
    else if (toMake > 0 && target + static_cast<int>(toMake) + FFixedFooters > GetRowCount())
        SetRowCount(target + static_cast<int>(toMake) + FFixedFooters);

    const int hidden = FSaveHiddenCells ? NumHiddenColumns() : 0;
    const int startCol = SaveStartCol();
    int lastProgress = -1;
    int read = 0;
    // Without a hook on the way in, a row's fields go into the store as one block.
    const bool storesDirectly = typeid(*this) == typeid(TAdvStringGrid) && !OnLoadCell;
    std::vector<String> fields;
    String joined;
    for (; index < lines.size() && (MaxRows <= 0 || read < MaxRows); ++index, ++read) {
        // A line of its own is read where it lies in the text.
        std::wstring_view line;
        if (lines[index].count == 1 && !FOemConvert) {
            line = std::wstring_view(Text).substr(spans[lines[index].first].start, spans[lines[index].first].length);
        } else {
            joined = MakeLine(Text, spans, lines[index]);
            if (FOemConvert)
                joined = OEMToString(joined);
            line = joined;
        }
        if (target >= GetRowCount() - FFixedFooters)
            SetRowCount(target + 1000);
        SplitFields(line, delimiter, fields);
        const int needed = startCol + static_cast<int>(fields.size()) - hidden;
        if (needed > GetColCount())
            SetColCount(needed);
        for (String& field : fields)
            ConvertField(field, FJavaCSV);
        if (storesDirectly) {
            PutStoredTexts(startCol, target, fields);
        } else {
            ReserveStoredRow(target, startCol + static_cast<int>(fields.size()));
            for (std::size_t k = 0; k < fields.size(); ++k)
                LoadCellText(startCol + static_cast<int>(k), target, std::move(fields[k]));
        }
        // The row is the file's: a short line leaves none of the old text
        // behind it, in hidden columns neither.
        for (int c = startCol + static_cast<int>(fields.size()), end = TotalColCount(); c < end; ++c)
            if (!StoredText(c, target).empty())
                SetRawCell(c, target, String());
        ++target;
        if (OnFileProgress && toRead > 0)
            FireFileProgress(static_cast<int>(std::nearbyint(100.0 * (read + 1) / static_cast<double>(toRead))),
                             lastProgress);
    }

    SetRowCount(target + FFixedFooters);
    FMaxRowCount = GetRowCount();
    if (footerSaved) {
        for (std::size_t c = 0; c < footer.size(); ++c)
            SetRawCell(static_cast<int>(c), GetRowCount() - 1, footer[c]);
        RowCellsMoved(footerRow, GetRowCount() - 1);
    }
    DoCellsChanged(TRect(0, 0, GetColCount(), GetRowCount()));
    RecalcAllFooters();
}
