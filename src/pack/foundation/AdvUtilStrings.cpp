// Locale separators, character classes, integer limits and the string
// routines of cell texts and delimited files.
#include "AdvUtil.h"
#include "Classes.h"
#include "SysUtils.h"
#include <algorithm>
#include <vector>

wchar_t GetDecimalSeparatorChar() { return FormatSettings.DecimalSeparator; }
wchar_t GetThousandSeparatorChar() { return FormatSettings.ThousandSeparator; }
wchar_t GetDateSeparatorChar() { return FormatSettings.DateSeparator; }
wchar_t GetTimeSeparatorChar() { return FormatSettings.TimeSeparator; }
String GetShortDateFormatText() { return FormatSettings.ShortDateFormat; }

bool IsNumberChar(wchar_t ch) { return IsNumericChar(ch); }
bool IsNumberOrMinusChar(wchar_t ch) { return ch == L'-' || IsNumberChar(ch); }

// The separators are read from FormatSettings on every call, so the answer follows a change of
// locale at once. Signs are left out here; IsSignedFloatChar adds them.
bool IsFloatTextChar(wchar_t ch)
{
    return IsNumberChar(ch) || ch == FormatSettings.ThousandSeparator || ch == FormatSettings.DecimalSeparator ||
           ch == L'e' || ch == L'E';
}

bool IsSignedFloatChar(wchar_t ch) { return IsFloatTextChar(ch) || ch == L'+' || ch == L'-'; }

// Unlike IsFloatTextChar, this takes a fixed point as the decimal sign whatever the locale, and no
// thousand separator.
bool IsNumberSyntaxChar(wchar_t ch)
{
    return IsNumberChar(ch) || ch == L'+' || ch == L'-' || ch == L'.' || ch == L'E' || ch == L'e';
}

// Besides the characters of a number, the control characters 8, 9, 13 and 27 (backspace, tab,
// carriage return, escape) pass. A plus sign and an exponent letter do not.
bool IsNumericEditKey(wchar_t ch)
{
    return IsNumberChar(ch) || ch == FormatSettings.ThousandSeparator || ch == FormatSettings.DecimalSeparator ||
           ch == 8 || ch == 9 || ch == 13 || ch == 27 || ch == L'-';
}

bool IsWordBreakChar(wchar_t ch)
{
    return ch == L' ' || ch == L'\'' || ch == L',' || ch == L'-' || ch == L'.';
}

int IntMax(int A, int B) { return A > B ? A : B; }
int IntMin(int A, int B) { return A < B ? A : B; }

// The upper limit is tested first, which decides the result when Min is greater than Max: with
// limits 10 and 3, the value 5 gives 3 but 2 gives 10.
int ClampInt(int Value, int Min, int Max)
{
    if (Value > Max)
        return Max;
    if (Value < Min)
        return Min;
    return Value;
}

// All four edges count as inside, unlike a Windows pixel rectangle, whose right and bottom edges
// lie outside.
bool CellInGridRect(const TRect& R, int Col, int Row)
{
    return R.left <= Col && Col <= R.right && R.top <= Row && Row <= R.bottom;
}

// Positions are 1-based, so 0 is free to mean that the character is absent.
int CharPos(wchar_t Ch, const String& S)
{
    const size_t p = S.find(Ch);
    return p == String::npos ? 0 : static_cast<int>(p) + 1;
}

// Pos keeps its old value when the character is absent, while FindSubstrPos overwrites it with
// whatever the search returns.
int FindCharPos(wchar_t Ch, const String& S, int& Pos)
{
    const int p = CharPos(Ch, S);
    if (p > 0)
        Pos = p;
    return p;
}

int FindSubstrPos(const String& Substr, const String& S, int& Pos)
{
    // The parameter hides the function of the same name, hence the global qualifier.
    Pos = ::Pos(Substr, S);
    return Pos;
}

// Only S is converted to upper case, so Substr has to arrive in capitals to match letters.
int PosInUpperCase(const String& Substr, const String& S) { return ::Pos(Substr, AnsiUpperCase(S)); }
int WidePos(const String& Substr, const String& S) { return ::Pos(Substr, S); }

int CountChar(wchar_t Ch, const String& S) { return static_cast<int>(std::count(S.begin(), S.end(), Ch)); }
int CountCharOccurrences(wchar_t Ch, wchar_t, const String& S) { return CountChar(Ch, S); }

// Looks for a run of Ch of odd length and gives the 1-based position of the run's last character.
// In a""b"c the pair is skipped and the result is 5, the quote before c.
int FindSingleChar(wchar_t Ch, const String& S, int& Pos)
{
    int run = 0;
    for (size_t i = 0; i < S.size(); ++i) {
        if (S[i] == Ch) {
            ++run;
            continue;
        }
        // A run is judged at the first other character after it; at that point the 0-based i
        // equals the 1-based position of the character before it.
        if (run % 2 == 1) {
            Pos = static_cast<int>(i);
            return Pos;
        }
        run = 0;
    }
    // A run that ends the text never meets another character in the loop. It counts whatever its
    // length, so a"" gives 3.
    if (!S.empty() && S.back() == Ch) {
        Pos = static_cast<int>(S.size());
        return Pos;
    }
    Pos = 0;
    return 0;
}

// What searching again after each position found would count, in one pass:
// every run of odd length that more text follows, and the run that ends
// the text whatever its length.
int CountSingleChars(wchar_t Ch, const String& S)
{
    int count = 0;
    for (size_t i = 0; i < S.size();) {
        if (S[i] != Ch) {
            ++i;
            continue;
        }
        size_t run = 0;
        while (i < S.size() && S[i] == Ch) {
            ++run;
            ++i;
        }
        // With the quote as Ch, ""a"b"" counts 2: the leading pair is even and followed by text,
        // the single one is odd, and the last pair ends the text.
        if (i == S.size() || run % 2 == 1)
            ++count;
    }
    return count;
}

// Appends to the list without clearing it. There is one entry more than there are delimiters,
// empty ones included: a;;b adds a, an empty string and b, and an empty S adds one empty entry.
// Quotes have no special meaning.
void SplitStringToList(wchar_t Delimiter, const String& S, TStrings* List)
{
    if (!List)
        return;
    size_t from = 0;
    for (size_t p = S.find(Delimiter); p != String::npos; p = S.find(Delimiter, from)) {
        List->Add(S.substr(from, p - from));
        from = p + 1;
    }
    // After a trailing delimiter, from equals the length, which substr accepts, so an empty last
    // field is added.
    List->Add(S.substr(from));
}

// Removes the token and its delimiter from the front of S. Without a delimiter S stays as it is
// and the result is empty, so the last field is left for the caller to take from S: a;b yields a,
// and b remains. An empty field also returns an empty string, but then S gets shorter.
String ExtractToken(String& S, wchar_t Delimiter)
{
    const size_t p = S.find(Delimiter);
    if (p == String::npos)
        return String();
    String token = S.substr(0, p);
    S.erase(0, p + 1);
    return token;
}

String ConcatStrings(TStrings* List)
{
    String all;
    if (List)
        for (int i = 0; i < List->Count(); ++i)
            all += List->Get(i);
    return all;
}

// Doubles inner quotes only; the enclosing quotes of a field are not added. UndoubleChar with the
// quote character reverses it.
String DoubleQuoteChars(const String& S)
{
    String doubled;
    doubled.reserve(S.size());
    for (wchar_t ch : S) {
        doubled += ch;
        if (ch == L'"')
            doubled += ch;
    }
    return doubled;
}

String UndoubleChar(wchar_t Ch, const String& S)
{
    String single;
    single.reserve(S.size());
    for (size_t i = 0; i < S.size(); ++i) {
        single += S[i];
        // Skipping the second of a pair stops it from pairing again with the next one, so three in
        // a row become two and four become two.
        if (S[i] == Ch && i + 1 < S.size() && S[i + 1] == Ch)
            ++i;
    }
    return single;
}

void FillStringChars(String& S, wchar_t Ch) { std::fill(S.begin(), S.end(), Ch); }

// The text's OEM bytes are widened as if they were ANSI, so the result is meant to be narrowed
// with the ANSI code page later. OEMToString swaps the two code pages to go back. Characters
// missing from a code page do not survive the trip.
String StringToOEM(const String& S) { return AnsiToWide(WideToAnsi(S, CP_OEMCP), CP_ACP); }

String OEMToString(const String& S) { return AnsiToWide(WideToAnsi(S, CP_ACP), CP_OEMCP); }

String RemoveDiacritics(const String& S)
{
    if (S.empty())
        return S;
    // A composite split takes a few units per letter: the buffer is sized
    // from the text, so long texts are not cut.
    const int length = static_cast<int>(S.size());
    // With no output buffer the call returns the length it needs. The input length is passed
    // explicitly, so no terminator is counted or written.
    const int needed = FoldStringW(MAP_COMPOSITE, S.c_str(), length, nullptr, 0);
    if (needed <= 0)
        return S;
    std::vector<wchar_t> folded(static_cast<size_t>(needed));
    const int written = FoldStringW(MAP_COMPOSITE, S.c_str(), length, folded.data(), needed);
    String plain;
    plain.reserve(static_cast<size_t>(std::max(written, 0)));
    // Decomposition turns é into e followed by a combining mark, U+0301. Marks of that kind lie
    // above 255, so the filter drops them and keeps the e. It also drops every other character
    // from 256 up, such as Cyrillic letters.
    for (int i = 0; i < written; ++i)
        if (folded[static_cast<size_t>(i)] < 256)
            plain += folded[static_cast<size_t>(i)];
    return plain;
}

// Works character by character and looks at the result built so far to decide on the next letter:
// mcdonald becomes Mc, which sets the flag, and then McDonald.
String CapitalizeName(const String& S)
{
    String result;
    result.reserve(S.size());
    bool capitalizeNext = true;
    const size_t n = S.size();
    for (size_t i = 0; i < n; ++i) {
        const wchar_t ch = S[i];
        if (IsWordBreakChar(ch)) {
            capitalizeNext = true;
            result += ch;
        } else if (IsCharAlphaW(ch)) {
            result += capitalizeNext ? AnsiUpperCase(String(1, ch)) : AnsiLowerCase(String(1, ch));
            capitalizeNext = false;
        } else {
            // Digits and other signs leave the flag alone, so a letter after a leading digit is
            // still capitalized: 3rd becomes 3Rd.
            result += ch;
        }
        const size_t len = result.size();
        if (result == L"Mc")
            capitalizeNext = true;
        const size_t mc = result.find(L" Mc");
        if (mc != String::npos && mc + 3 == len && len > 2)
            capitalizeNext = true;
        // Roman numerals at the end of a name stay capitals.
        if (i + 3 >= n) {
            if (len >= 2 && result.compare(len - 2, 2, L" I") == 0)
                capitalizeNext = true;
            if (len >= 3 && result.compare(len - 3, 3, L" II") == 0)
                capitalizeNext = true;
        }
    }
    return result;
}
