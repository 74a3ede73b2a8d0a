// List files whose damage is a few bytes, or none, that the reader once took
// for another form as a whole: a mark of another form before the text, a
// mark's bytes or a lone surrogate in UTF-16, UTF-16BE cut or with a stray
// first byte, code-page names whose bytes pair as UTF-8, and sequences UTF-8
// forbids in a list of 7 bits. Each with the names the list shows (every
// line the damage does not touch, as written), the lines it names as
// damaged, and the form the file is read in: what the reader's tables and
// the window's check alike.
#pragma once

#include "ListFileForms.h"
#include <string>
#include <vector>

namespace list_forms {

struct TEvidenceFile {
    const char* Name;
    std::string Bytes;
    std::wstring Shown;
    std::vector<int> Damaged;
    TListEncoding Encoding;
};

inline std::vector<TEvidenceFile> EvidenceFiles()
{
    const auto cp = [](const std::string& Bytes) { return Wide(Bytes, CP_ACP); };
    const auto le = [](const std::wstring& Text) { return testing_support::Utf16Bytes(Text, false); };
    const auto be = [](const std::wstring& Text) { return testing_support::Utf16Bytes(Text, true); };
    const std::string cyrillic = "\xC4\xE5\xEB\r\n\xCF\xCA-2\r\n";  // "Дел", "ПК-2" in code page 1251
    return {
        // A UTF-16 mark before 7-bit text used to read as CJK letters, unasked.
        {"a UTF-16LE mark before 7-bit text", std::string("\xFF\xFE" "ab\r\n"), L"", {1}, leCodePage},
        {"a UTF-16LE mark before two 7-bit lines", std::string("\xFF\xFE" "HR405\rbeta-76\r"), L"beta-76\r", {1},
         leCodePage},
        // A mark of another form: every name used to go on Yes.
        {"a UTF-8 mark before a code-page line", "\xEF\xBB\xBF\xC4\xE5\xEB\r\n", L"", {1}, leCodePage},
        {"a UTF-8 mark before code-page lines", "\xEF\xBB\xBF" + cyrillic, cp("\xCF\xCA-2\r\n"), {1}, leCodePage},
        {"a UTF-16LE mark before code-page lines", "\xFF\xFE" + cyrillic, cp("\xCF\xCA-2\r\n"), {1}, leCodePage},
        {"a UTF-16BE mark before code-page lines", "\xFE\xFF" + cyrillic, cp("\xCF\xCA-2\r\n"), {1}, leCodePage},
        {"a UTF-16LE mark before UTF-16BE", "\xFF\xFE" + be(L"Жук\r\nПК-2\r\n"), L"ПК-2\r\n", {1}, leUtf16BE},
        {"a UTF-16BE mark before UTF-16LE", "\xFE\xFF" + le(L"Жук\r\nПК-2\r\n"), L"ПК-2\r\n", {1}, leUtf16LE},
        // Behind the UTF-16LE mark, UTF-16BE of Latin names reads as
        // UTF-16LE with a NUL left out and its last byte cut.
        {"a UTF-16LE mark before UTF-16BE of a Latin name", "\xFF\xFE" + be(L"813214-8\r\nws-04\r\n"), L"ws-04\r\n", {1},
         leUtf16BE},
        // A UTF-8 mark before code-page names, two of whose lines pair as
        // UTF-8: the mark used to outweigh the lines UTF-8 loses.
        {"a UTF-8 mark before code-page lines that pair as UTF-8",
         "\xEF\xBB\xBF\xCEx\xE6uaf\rZpt-2\r\xDD\xA0zq\n\xC9\xB9" "ano-\xC1\xBBuzcy",
         cp("Zpt-2\r\xDD\xA0zq\n\xC9\xB9" "ano-\xC1\xBBuzcy"), {1}, leCodePage},
        {"a UTF-8 mark before UTF-16LE", "\xEF\xBB\xBF" + le(L"Жук\r\nПК-2\r\n"), L"ПК-2\r\n", {1}, leUtf16LE},
        {"a UTF-16LE mark before UTF-8", "\xFF\xFE" + Narrow(L"Жук\r\nПК-2\r\n", CP_UTF8), L"ПК-2\r\n", {1}, leUtf8},
        {"a UTF-16BE mark before UTF-8", "\xFE\xFF" + Narrow(L"Жук\r\nПК-2\r\n", CP_UTF8), L"ПК-2\r\n", {1}, leUtf8},
        // A mark's bytes or a lone surrogate in unmarked UTF-16 used to make
        // the file "UTF-8, every line damaged".
        {"the UTF-8 mark's bytes in UTF-16LE", std::string("\x16\x04\x0D\x00\x0A\x00\xEF\xBB\xBF\x16\x04\x0D\x00\x0A\x00", 15),
         L"Ж\r\n", {2}, leUtf16LE},
        {"a lone surrogate in UTF-16BE", std::string("\x04\x16\x00\x0D\x00\x0A\x04\x16\x00\x41\xDB\xBB\x00\x0D\x00\x0A", 16),
         L"Ж\r\n", {2}, leUtf16BE},
        // UTF-16BE without a mark, cut or with a stray first byte, used to
        // read in the other byte order.
        {"UTF-16BE cut to an odd length", std::string("\x03\xBB\x00\x2D\x00\x70\x00\x63\x00\x0D\x00\x0A\x00", 13),
         L"λ-pc\r\n", {2}, leUtf16BE},
        {"UTF-16BE with a stray first byte", "9" + be(L"λ-pc\r\nΑθήνα"), L"Αθήνα", {1}, leUtf16BE},
        // Read from the first byte in the other order, the first two lines
        // are Latin names and the last damaged: as many names as in its own
        // order, and once more bytes covered.
        {"UTF-16BE of Latin and Cyrillic lines with a stray first byte", "1" + be(L"7--810\n244016881-0566\r\nЉ---Ё\r"),
         L"244016881-0566\r\nЉ---Ё\r", {1}, leUtf16BE},
        // With a stray first byte, UTF-16BE read from the first byte in the
        // other order is as many lines of letters, but for a Latin letter
        // beside a Greek one with a combining mark between, or a NUL unit.
        {"UTF-16BE of Greek letters with a stray first byte", "K" + be(L"-ξάθΠ\r--àôÝ-åä-ïèÓ\r"),
         L"--àôÝ-åä-ïèÓ\r", {1}, leUtf16BE},
        {"UTF-16BE of Latin Extended-A with a stray first byte",
         "\xC3" + be(L"ŷı-ŁĄřżĖĠěšĶĦŚ-ĕĀ\r-----\r"), L"-----\r", {1}, leUtf16BE},
        // A lone surrogate costs its own line: the other order with a stray
        // first byte reads its low byte 0D as a break, but needs two faults.
        {"a lone surrogate in UTF-16LE read as a break the other way",
         le(L"zul-wj\n-symld") + "\x0D\xDD" + le(L"hgyt"), L"zul-wj\n", {2}, leUtf16LE},
        // Code-page names whose bytes pair as UTF-8 used to read as UTF-8.
        {"code-page names, one pairing as UTF-8", "\xCF\xCA\r\n\xC6\x85\r\n", cp("\xCF\xCA\r\n\xC6\x85\r\n"), {},
         leCodePage},
        {"a code-page name, two bytes pairing as UTF-8", "\xC8\x85\xD2\r\n", cp("\xC8\x85\xD2\r\n"), {}, leCodePage},
        // Code-page names that begin as a mark with a byte put in ("Июя",
        // "Шюя" in 1251) used to lose their first line.
        {"code-page names, the first beginning as a broken mark", "\xC8\xFE\xFF\xE0-12\r\n\xCF\xCA\r\n",
         cp("\xC8\xFE\xFF\xE0-12\r\n\xCF\xCA\r\n"), {}, leCodePage},
        {"a code-page name beginning as a broken mark", "\xD8\xFE\xFF\r\n", cp("\xD8\xFE\xFF\r\n"), {}, leCodePage},
        // A sequence UTF-8 forbids in a list of 7 bits used to read as
        // code-page letters, unasked.
        {"an overlong sequence in a 7-bit list", "alpha\xC0\x80\r\nbeta\r\n", L"beta\r\n", {1}, leCodePage},
        {"an encoded surrogate in a 7-bit list", "alpha\r\nbe\xED\xA0\x80ta\r\ngamma\r\n", L"alpha\r\ngamma\r\n", {2},
         leCodePage},
        // A line of UTF-8 Latin names that is no UTF-8 is named, never read
        // in the code page.
        {"a code-page line among UTF-8 Latin names",
         "alpha\r\nM\xC3\xBCller-PC\r\nJos\xC3\xA9\r\ncaf\xE9-2\r\nS\xC3\xB8ren\r\nws-04\r\n",
         L"alpha\r\nMüller-PC\r\nJosé\r\nSøren\r\nws-04\r\n", {4}, leUtf8},
        {"code-page lines first and last among UTF-8 Latin names",
         "caf\xE9\r\nM\xC3\xBCller-PC\r\nJos\xC3\xA9\r\nS\xC3\xB8ren\r\nNi\xF1o\r\n",
         L"Müller-PC\r\nJosé\r\nSøren\r\n", {1, 5}, leUtf8},
    };
}

} // namespace list_forms
