// Lines of a cell text.
#include "AdvUtil.h"
#include <algorithm>

int CountTextLines(const String& S, bool MultiLine)
{
    if (!MultiLine)
        return 1;
    int lines = 1;
    for (size_t i = 0; i < S.size(); ++i)
        if (S[i] == L'\r') {
            ++i;
            if (i + 1 < S.size())
                ++lines;
        }
    return lines;
}

void QuoteMultilineCell(String& S)
{
    String quoted = L"\"";
    for (size_t i = 0; i < S.size(); ++i) {
        if (S[i] == L'\r' && i + 1 < S.size() && S[i + 1] == L'\n') {
            quoted += L'\v';
            ++i;
        } else {
            quoted += S[i];
        }
    }
    S = quoted + L"\"";
}

namespace {

String ReplaceAll(const String& S, const String& From, const String& To)
{
    String out;
    out.reserve(S.size());
    size_t from = 0;
    for (size_t p = S.find(From); p != String::npos; p = S.find(From, from)) {
        out.append(S, from, p - from);
        out += To;
        from = p + From.size();
    }
    out.append(S, from, String::npos);
    return out;
}

String WithoutChar(const String& S, wchar_t Ch)
{
    String out = S;
    out.erase(std::remove(out.begin(), out.end(), Ch), out.end());
    return out;
}

} // namespace

String CRToBRTags(const String& S) { return ReplaceAll(S, L"\r", L"<br>"); }
String EscapedNToCR(const String& S) { return ReplaceAll(S, L"\\n", L"\r"); }
String CRToEscapedN(const String& S) { return ReplaceAll(WithoutChar(S, L'\n'), L"\r", L"\\n"); }
void VTToCRLF(String& S) { S = ReplaceAll(S, L"\v", L"\r\n"); }
void CRLFToLF(String& S) { S = ReplaceAll(S, L"\r\n", L"\n"); }
void CRToTilde(String& S) { S = ReplaceAll(WithoutChar(S, L'\n'), L"\r", L"~"); }

void TildeToCRLF(String& S)
{
    S = ReplaceAll(S, L"~", L"\r\n");
    if (S == L"^")
        S.clear();
}

String RemoveCRChars(const String& S) { return WithoutChar(S, L'\r'); }

String CRToLF(const String& S)
{
    String out = S;
    std::replace(out.begin(), out.end(), L'\r', L'\n');
    return out;
}

namespace {

// The coding files hold from before: a text with a line break stored with
// CR as 9, LF as 8 and 0 as 1, a stored text with an 8 read back so. It
// carries every text but those with an own 9, 8 or 1 beside a line break,
// an own 8 without one, or a lone CR; those it carries are still stored so,
// for every reader of old.
bool OldCodingCarries(const String& S)
{
    if (S.find_first_of(L"\r\n") == String::npos)
        return S.find(wchar_t(8)) == String::npos;
    return S.find(L'\n') != String::npos &&
           S.find_first_of(String{wchar_t(9), wchar_t(8), wchar_t(1)}) == String::npos;
}

String OldEncode(const String& S)
{
    if (S.find_first_of(L"\r\n") == String::npos)
        return S;
    String out = S;
    for (wchar_t& ch : out)
        ch = ch == L'\r' ? wchar_t(9) : ch == L'\n' ? wchar_t(8) : ch == 0 ? wchar_t(1) : ch;
    return out;
}

// An old file may hold any text without line breaks as it was, so nothing
// stored is beyond it; the other texts start with the unit and record
// separators, which a cell's text does not hold, and mark an own 9, 8, 1 or
// 31 with a 31 before it.
const String NewCodingStart{wchar_t(31), wchar_t(30)};
constexpr wchar_t OwnCharMark = 31;

bool NeedsOwnCharMark(wchar_t Ch)
{
    return Ch == 9 || Ch == 8 || Ch == 1 || Ch == OwnCharMark;
}

bool StartsNewCoding(const String& S)
{
    return S.compare(0, NewCodingStart.size(), NewCodingStart) == 0;
}

String FirstLineUnless(String S, bool MultiLine)
{
    if (!MultiLine) {
        const size_t end = S.find_first_of(L"\r\n");
        if (end != String::npos)
            S.resize(end);
    }
    return S;
}

} // namespace

String EncodeLineBreakChars(const String& S)
{
    if (OldCodingCarries(S)) {
        String old = OldEncode(S);
        if (!StartsNewCoding(old))
            return old;
    }
    String out = NewCodingStart;
    out.reserve(S.size() * 2 + NewCodingStart.size());
    for (const wchar_t ch : S) {
        if (NeedsOwnCharMark(ch)) {
            out += OwnCharMark;
            out += ch;
        } else {
            out += ch == L'\r' ? wchar_t(9) : ch == L'\n' ? wchar_t(8) : ch == 0 ? wchar_t(1) : ch;
        }
    }
    return out;
}

String DecodeLineBreakChars(const String& S, bool MultiLine)
{
    if (StartsNewCoding(S)) {
        String out;
        out.reserve(S.size());
        bool whole = true;
        for (size_t i = NewCodingStart.size(); whole && i < S.size(); ++i) {
            const wchar_t ch = S[i];
            if (ch != OwnCharMark)
                out += ch == 9 ? L'\r' : ch == 8 ? L'\n' : ch == 1 ? wchar_t(0) : ch;
            else if ((whole = ++i < S.size() && NeedsOwnCharMark(S[i])))
                out += S[i];
        }
        // Read so only what this coding writes: an old text that merely
        // starts alike reads as it always did.
        if (whole && EncodeLineBreakChars(out) == S)
            return FirstLineUnless(std::move(out), MultiLine);
    }
    if (S.find(wchar_t(8)) == String::npos)
        return S;
    String out = S;
    for (wchar_t& ch : out)
        ch = ch == 9 ? L'\r' : ch == 8 ? L'\n' : ch == 1 ? wchar_t(0) : ch;
    return FirstLineUnless(std::move(out), MultiLine);
}

void TakeFirstLine(String& S, bool KeepRest, String& Line)
{
    const size_t cr = S.find(L'\r');
    if (cr == String::npos) {
        Line = S;
        S.clear();
        return;
    }
    Line = S.substr(0, cr);
    if (!KeepRest) {
        S.clear();
        return;
    }
    const size_t next = cr + 1 < S.size() && S[cr + 1] == L'\n' ? cr + 2 : cr + 1;
    S.erase(0, next);
}

String GetWidestLine(TCanvas* Canvas, const String& S)
{
    // Every line counts: an empty line between two others ends nothing.
    String rest = S;
    String widest;
    int widestWidth = -1;
    bool more = true;
    while (more) {
        more = rest.find(L'\r') != String::npos;
        String line;
        TakeFirstLine(rest, true, line);
        const int width = Canvas ? Canvas->TextWidth(line) : static_cast<int>(line.size());
        if (width > widestWidth) {
            widest = line;
            widestWidth = width;
        }
    }
    return widest;
}
