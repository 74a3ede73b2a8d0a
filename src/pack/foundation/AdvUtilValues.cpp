// Judging and comparing the values that cell texts hold.
#include "AdvUtil.h"
#include "SysUtils.h"
#include <shlwapi.h>
#include <cstdio>
#include <iterator>

// Equal limits mean no limits at all, and a limit of 0 or less is not applied: with 0 and 10, the
// value 12 becomes 10 but -5 stays -5.
int ApplyMinMaxLimits(int Value, int Min, int Max)
{
    if (Min == Max)
        return Value;
    if (Max > 0 && Value > Max)
        return Max;
    if (Min > 0 && Value < Min)
        return Min;
    return Value;
}

bool IsNumericChar(wchar_t ch)
{
    if (ch >= L'0' && ch <= L'9')
        return true;
    // Beyond ASCII the system's character table decides, so digits of other scripts can count as
    // numeric too.
    WORD type = 0;
    return ch > 127 && GetStringTypeW(CT_CTYPE1, &ch, 1, &type) && (type & C1_DIGIT) != 0;
}

// Every kind starts as possible and is struck out in one pass over the text by the characters that
// contradict it. The closing tests then choose among the survivors, with time and date ahead of
// the numbers. With a comma for thousands and a point for decimals, 1,234.5 leaves only the float.
Byte DetectValueKind(const String& s)
{
    if (s.empty())
        return vkText;
    const wchar_t D = FormatSettings.DateSeparator;
    const wchar_t T = FormatSettings.TimeSeparator;
    const wchar_t K = FormatSettings.ThousandSeparator;
    const wchar_t P = FormatSettings.DecimalSeparator;
    bool isTime = s.find(T) != String::npos;
    bool isDate = s.find(D) != String::npos;
    bool allInt = true;
    bool isFloat = true;
    bool isExp = true;
    bool hasE = false;
    int dates = 0, times = 0, minuses = 0, decimals = 0;
    size_t lastDate = String::npos, lastTime = String::npos, lastThousand = String::npos;
    const size_t n = s.size();
    for (size_t j = 0; j < n; ++j) {
        const wchar_t c = s[j];
        const bool digit = IsNumericChar(c);
        // An exponent needs something before its letter, and the letter may occur once.
        if (c == L'e' || c == L'E') {
            if (hasE || j == 0)
                isExp = false;
            hasE = true;
        }
        if (!digit && !(c == L'-' && j == 0))
            allInt = false;
        // A minus inside the text is right for an exponent or a date but not for a plain float, so
        // only isFloat falls here.
        if (c == L'-' && j > 0)
            isFloat = false;
        // Dates and times have to begin with a digit; this keeps a negative number from passing as
        // a date where the date separator is a minus.
        if (j == 0 && !digit)
            isTime = isDate = false;
        if (j + 1 == n && (c == L'+' || c == L'-' || c == L'E' || c == L'e'))
            isExp = false;
        if (!digit && c != L'-' && c != K && c != P)
            isFloat = false;
        if (!digit) {
            if (c != D)
                isDate = false;
            if (c != T)
                isTime = false;
        }
        if (!IsSignedFloatChar(c) || c == K)
            isExp = false;
        // A separator more than twice, or twice in a row, makes no date or time.
        if (c == D) {
            if (++dates > 2 || (lastDate != String::npos && lastDate + 1 == j))
                isDate = false;
            lastDate = j;
        }
        if (c == T) {
            if (++times > 2 || (lastTime != String::npos && lastTime + 1 == j))
                isTime = false;
            lastTime = j;
        }
        if (c == L'-')
            ++minuses;
        if (c == P)
            ++decimals;
        // Thousand groups hold three digits.
        if (c == K) {
            // Two separators must stand at least 4 apart: in 1,234,567 they are at 1 and 5, while
            // in 1,23,456 they are at 1 and 4, which rules out a float.
            if (lastThousand != String::npos && j - lastThousand < 4)
                isFloat = false;
            lastThousand = j;
        }
    }
    // The exponent letter has already cleared isFloat, so a text such as 1E5 is vkText here until
    // the next test raises it to vkFloatExponent.
    Byte kind = allInt ? vkInteger : (!isFloat || hasE) ? vkText : vkFloat;
    if (isExp && hasE) {
        kind = vkFloatExponent;
        // The exponent's own sign beside the number's.
        if (minuses == 2)
            minuses = 1;
    }
    // Time and date must be returned before the minus count is tested: with a minus as date
    // separator, 12-05-2024 holds two of them and would end as text.
    if (isTime)
        return vkTime;
    if (isDate)
        return vkDate;
    if (minuses > 1 || decimals > 1)
        return vkText;
    return kind;
}

String ColorToHTMLHex(COLORREF Rgb)
{
    // Six hex digits and the terminator fit. The digits run red, green, blue, so RGB(255, 128, 0)
    // gives FF8000, without a leading number sign.
    wchar_t text[8];
    std::swprintf(text, std::size(text), L"%02X%02X%02X", GetRValue(Rgb), GetGValue(Rgb), GetBValue(Rgb));
    return text;
}

// Upper and lower case are both accepted. Cell is written only on success and holds the column in
// x and the row in y: R2C5 gives (5, 2).
bool ParseR1C1CellRef(const String& Text, TPoint& Cell)
{
    const String s = AnsiUpperCase(Text);
    // The shortest reference, R1C1, has four characters.
    if (s.size() <= 3 || s[0] != L'R')
        return false;
    const size_t c = s.find(L'C', 1);
    if (c == String::npos)
        return false;
    Integer row = 0, col = 0;
    if (!TryStrToInt(s.substr(1, c - 1), row) || !TryStrToInt(s.substr(c + 1), col))
        return false;
    Cell = TPoint(col, row);
    return true;
}

// Tests the layout only: text before the first separator and at least one character between the
// first two. 1-2-24 passes and 1--2 does not; whether the parts are numbers is not looked at.
bool HasDateSeparators(const String& S)
{
    const size_t first = S.find(FormatSettings.DateSeparator);
    if (first == String::npos || first < 1)
        return false;
    const size_t second = S.find(FormatSettings.DateSeparator, first + 1);
    return second != String::npos && second > first + 1;
}

// Exactly one of Years, Months and Days is expected to be nonzero. Any other combination adds
// Increment, counted in days.
TDateTime StepDate(int Years, int Months, int Days, TDateTime Date, double Increment)
{
    if (Days != 0 && Years == 0 && Months == 0)
        return Date + Days;
    Word year = 0, month = 0, day = 0;
    DecodeDate(Date, year, month, day);
    // EncodeDate gives a date without a time, so the fraction of the day is kept here and added
    // back.
    const TDateTime time = Date - static_cast<Int64>(Date);
    // A day the stepped month or year lacks raises the date error, so that
    // a series ends there instead of repeating its last date.
    if (Years != 0 && Months == 0 && Days == 0)
        return EncodeDate(static_cast<Word>(year + Years), month, day) + time;
    if (Months != 0 && Years == 0 && Days == 0) {
        int m = month + Months;
        int y = year;
        // One wrap across a year end is made: November plus 3 is 14, which becomes February of the
        // next year. A step that is still outside 1 to 12 afterwards is passed on as month 0,
        // which no date has.
        if (m <= 0) {
            m += 12;
            --y;
        } else if (m > 12) {
            m -= 12;
            ++y;
        }
        const Word fieldMonth = m < 1 || m > 12 ? Word(0) : static_cast<Word>(m);
        return EncodeDate(static_cast<Word>(y), fieldMonth, day) + time;
    }
    return Date + Increment;
}

// Runs of digits compare by their value, so a2 sorts before a10, and case is ignored.
int CompareStrLogical(const String& s1, const String& s2)
{
    return StrCmpLogicalW(s1.c_str(), s2.c_str());
}

namespace {

// There are two ways to fail: text that lacks the shape of a date returns 0, while three numbers
// that form no real date raise the date error from EncodeDate. Callers have to handle both.
TDateTime ParseDate(const String& s, bool dayFirst)
{
    // The separators are tried in this order, not by where they stand: a
    // leading minus sign must not be taken for the separator.
    std::size_t first = String::npos;
    for (const wchar_t candidate : {L'/', L'.', L'-'})
        if ((first = s.find(candidate)) != String::npos)
            break;
    if (first == String::npos)
        return 0;
    const wchar_t separator = s[first];
    const size_t second = s.find(separator, first + 1);
    // Exactly two separators of the same kind are required, so 1/2 and 1/2/3/4 both return 0.
    if (second == String::npos || s.find(separator, second + 1) != String::npos)
        return 0;
    Integer a = 0, b = 0, year = 0;
    const String yearText = Trim(s.substr(second + 1));
    if (!TryStrToInt(Trim(s.substr(0, first)), a) || !TryStrToInt(Trim(s.substr(first + 1, second - first - 1)), b) ||
        !TryStrToInt(yearText, year))
        return 0;
    // The length of the year text decides, not its value: 25 becomes 2025, 26 becomes 1926, and
    // 099 stays the year 99.
    if (yearText.size() <= 2)
        year += year <= 25 ? 2000 : 1900;
    const Integer month = dayFirst ? b : a;
    const Integer day = dayFirst ? a : b;
    // A field no date has raises the date error like any impossible date; 0
    // stands in for values a Word cannot hold.
    auto field = [](Integer v) { return v < 0 || v > 0xFFFF ? Word(0) : static_cast<Word>(v); };
    return EncodeDate(field(year), field(month), field(day));
}

} // namespace

TDateTime ParseDateMDY(const String& s)
{
    return ParseDate(s, false);
}

// 31/12/24 gives 31 December 2024 here, while ParseDateMDY would take 31 as the month and raise
// the date error.
TDateTime ParseDateDMY(const String& s)
{
    return ParseDate(s, true);
}
