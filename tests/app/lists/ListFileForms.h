// The seven forms a list file takes and the bytes of names in each, written
// by the platform's own conversions, never by the program's reader: what the
// list-file tests build their files from and compare readings with.
#pragma once

#include <windows.h>
#include "ListFile.h"
#include <array>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include "TestSupport.h"
#include <gtest/gtest.h>

namespace list_forms {

enum TFileForm { fmCodePage, fmUtf8, fmUtf8Mark, fmUtf16LE, fmUtf16BE, fmUtf16LEMark, fmUtf16BEMark };

inline const std::pair<TFileForm, const char*> EveryForm[] = {
    {fmCodePage, "the code page"},           {fmUtf8, "UTF-8 without a mark"},
    {fmUtf8Mark, "UTF-8 with its mark"},     {fmUtf16LE, "UTF-16LE without a mark"},
    {fmUtf16BE, "UTF-16BE without a mark"},  {fmUtf16LEMark, "UTF-16LE with its mark"},
    {fmUtf16BEMark, "UTF-16BE with its mark"},
};

// Whether every character of Text is one a name may hold: no control
// character but a tab and the line breaks, no half of a pair of UTF-16
// units without the other, no character of private use, neither
// non-character U+FFFE nor U+FFFF, and no U+FEFF but at the start (behind
// the file's mark it begins the first name): elsewhere it is a byte-order
// mark's bytes put into the text.
inline bool IsNameText(const std::wstring& Text)
{
    for (std::size_t i = 0; i < Text.size(); ++i) {
        const wchar_t c = Text[i];
        if ((c < 0x20 && c != L'\t' && c != L'\r' && c != L'\n') || (c >= 0x7F && c < 0xA0) || (c == 0xFEFF && i > 0) ||
            c == 0xFFFE || c == 0xFFFF || (c >= 0xDC00 && c < 0xF900))
            return false;
        if (c >= 0xD800 && c < 0xDC00) {
            if (i + 1 == Text.size() || Text[i + 1] < 0xDC00 || Text[i + 1] >= 0xE000)
                return false;
            ++i;
        }
    }
    return true;
}

inline std::string Narrow(const std::wstring& Text, UINT CodePage)
{
    if (Text.empty())
        return std::string();
    const int length = WideCharToMultiByte(CodePage, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CodePage, 0, Text.data(), static_cast<int>(Text.size()), bytes.data(), length, nullptr,
                        nullptr);
    return bytes;
}

// Bytes in a code page as the platform reads them.
inline std::wstring Wide(const std::string& Bytes, UINT CodePage, DWORD Flags = 0)
{
    if (Bytes.empty())
        return std::wstring();
    const int length =
        MultiByteToWideChar(CodePage, Flags, Bytes.data(), static_cast<int>(Bytes.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CodePage, Flags, Bytes.data(), static_cast<int>(Bytes.size()), text.data(), length);
    return text;
}

// The characters of Text that the system's code page holds, one byte each.
inline std::wstring InCodePage(const std::wstring& Text)
{
    std::wstring kept;
    for (wchar_t c : Text) {
        BOOL lost = FALSE;
        char byte[4] = {};
        if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &c, 1, byte, sizeof byte, nullptr, &lost) == 1 && !lost)
            kept += c;
    }
    return kept;
}

inline const char* MarkOf(TFileForm Form)
{
    switch (Form) {
    case fmUtf8Mark: return "\xEF\xBB\xBF";
    case fmUtf16LEMark: return "\xFF\xFE";
    case fmUtf16BEMark: return "\xFE\xFF";
    default: return "";
    }
}

inline bool IsUtf16(TFileForm Form)
{
    return Form == fmUtf16LE || Form == fmUtf16BE || Form == fmUtf16LEMark || Form == fmUtf16BEMark;
}

inline bool IsBigEndian(TFileForm Form)
{
    return Form == fmUtf16BE || Form == fmUtf16BEMark;
}

// The bytes of Text in Form, its mark before them.
inline std::string Encoded(const std::wstring& Text, TFileForm Form)
{
    if (IsUtf16(Form))
        return MarkOf(Form) + testing_support::Utf16Bytes(Text, IsBigEndian(Form));
    return MarkOf(Form) + Narrow(Text, Form == fmCodePage ? CP_ACP : CP_UTF8);
}

// One NUL character in Form.
inline std::string Nul(TFileForm Form)
{
    return std::string(IsUtf16(Form) ? 2 : 1, '\0');
}

inline std::size_t MarkLength(TFileForm Form)
{
    return std::char_traits<char>::length(MarkOf(Form));
}

inline std::string Hex(const std::string& Bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char b : Bytes)
        hex += std::string(hex.empty() ? "" : " ") + digits[b >> 4] + digits[b & 15];
    return hex;
}

// The list's lines as "Save the list" writes them, each ended by CR LF.
inline std::wstring SavedLines(const std::wstring& Text)
{
    std::wstring lines;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == L'\r' || Text[i] == L'\n') {
            lines += L"\r\n";
            i += Text[i] == L'\r' && i + 1 < Text.size() && Text[i + 1] == L'\n';
        } else {
            lines += Text[i];
        }
    }
    if (!lines.empty() && lines.back() != L'\n')
        lines += L"\r\n";
    return lines;
}

inline std::size_t FromEnvironment(const char* Name, std::size_t Default)
{
    const char* value = std::getenv(Name);
    return value && *value ? static_cast<std::size_t>(std::strtoull(value, nullptr, 10)) : Default;
}

// Random lines of names in the alphabets below U+0800 (Latin, digits,
// accented Latin, Latin Extended-A, Greek, Cyrillic, Armenian, Hebrew,
// Arabic), hyphens among them, with CR LF, LF or CR between them, as the
// form holds them: in the code page only its own characters, and never
// bytes that begin as a mark does, or as one with a byte put in it, which
// are the mark's.
inline std::wstring RandomListText(std::mt19937& Random, TFileForm Form)
{
    static const std::pair<wchar_t, wchar_t> alphabets[] = {
        {L'a', L'z'}, {L'0', L'9'}, {0xC0, 0xFF}, {0x100, 0x17F}, {0x391, 0x3C9},
        {0x400, 0x45F}, {0x531, 0x556}, {0x5D0, 0x5EA}, {0x621, 0x64A},
    };
    const auto pick = [&](std::size_t Count) {
        return std::uniform_int_distribution<std::size_t>(0, Count - 1)(Random);
    };
    std::wstring text;
    const std::size_t lines = 1 + pick(30);
    for (std::size_t line = 0; line < lines; ++line) {
        const auto& [first, last] = alphabets[pick(std::size(alphabets))];
        const std::size_t length = pick(20);
        for (std::size_t i = 0; i < length; ++i)
            text += pick(6) == 0 ? L'-' : static_cast<wchar_t>(first + pick(static_cast<std::size_t>(last - first) + 1));
        if (line + 1 < lines || pick(2) == 0)
            text += std::array<const wchar_t*, 3>{L"\r\n", L"\n", L"\r"}[pick(3)];
    }
    if (Form == fmCodePage)
        text = InCodePage(text);
    const auto marked = [&] {
        const std::string bytes = Encoded(text, Form);
        if (MarkLength(Form) > 0)
            return false;
        for (std::size_t place = 0; place <= 3; ++place) {
            const std::string kept = place < bytes.size() ? bytes.substr(0, place) + bytes.substr(place + 1) : bytes;
            if (kept.rfind("\xEF\xBB\xBF", 0) == 0 || kept.rfind("\xFF\xFE", 0) == 0 || kept.rfind("\xFE\xFF", 0) == 0)
                return true;
        }
        return false;
    };
    while (marked())
        text.erase(0, 1);
    return text;
}

// The lists of the byte tables: the names of one office in Cyrillic, in
// accented Latin, both among Latin names, and in Latin alone, each line
// ended by CR LF.
inline const std::wstring OfficeNames = L"сервер-01\r\nрабочая-станция\r\nalpha\r\nПК-бухгалтерия\r\n";
inline const std::wstring AccentedNames = L"Müller-PC\r\nCafé-01\r\nJosé\r\nÅsa-ws\r\nNiño\r\nZoë\r\nSøren-01\r\n";
inline const std::wstring MixedNames = L"pc-1\r\nДК-2\r\nMüller\r\nсервер-3\r\nws-04\r\nЗал\r\nSRV-10\r\n";
// Names of 7 bits alone, which read alike as the code page and as UTF-8:
// nothing but a stray byte's value shows which.
inline const std::wstring LatinNames = L"alpha\r\nbeta-02\r\nPC-17\r\nsrv-web\r\nws-04\r\nPRN-3\r\n";

// What a list file comes to: the names the list shows when it is read, and
// whether the start says in a box that they may not be the file's own and
// "Save the list" asks before it replaces the file.
struct TListOutcome {
    std::wstring Shown;
    bool Asked = false;
    TListEncoding Encoding = leCodePage;
};

inline bool AskedAbout(const TListFileText& File)
{
    return File.Reading != rlWhole || !File.Damaged.empty();
}

// Through the real file: the start's reading and the question of "Save the
// list".
inline TListOutcome OutcomeOf(const String& Path, const std::string& Bytes)
{
    testing_support::WriteBytes(Path, Bytes);
    TListOutcome outcome;
    try {
        const TComputerListText list = ReadComputerList(Path);
        outcome.Shown = list.Text;
        outcome.Encoding = list.Encoding;
    } catch (const EListFileError&) {
        outcome.Shown = L"<not read>";
    }
    outcome.Asked = !ReplaceListQuestion(Path, ExamineReplacedList(Path)).empty();
    return outcome;
}

// The same from the bytes alone, through the reading both take.
inline TListOutcome ReadingOf(const std::string& Bytes)
{
    TListOutcome outcome;
    try {
        const TListFileText file = DecodeListFile(TBytes(Bytes.begin(), Bytes.end()));
        outcome.Shown = file.Text;
        outcome.Asked = AskedAbout(file);
        outcome.Encoding = file.Encoding;
    } catch (const EListFileError&) {
        outcome.Shown = L"<not read>";
        outcome.Asked = true;
    }
    return outcome;
}

// What a Yes to "Save the list" writes for the names shown, read again:
// the same lines, read whole; in the form they were read in where Form is
// given (a file read whole is written back as it was).
inline bool SavedWhole(const std::wstring& Shown, TListEncoding Encoding, bool SameForm = true)
{
    const TBytes saved = ComputerListBytes(Shown, Encoding);
    const TListFileText again = DecodeListFile(saved);
    return again.Text == SavedLines(Shown) && !AskedAbout(again) && (!SameForm || again.Encoding == Encoding);
}

} // namespace list_forms
