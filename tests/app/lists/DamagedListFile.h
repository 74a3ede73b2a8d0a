// A list file damaged once, as other programs and scripts damage them, and
// random ones: what the list-file tables, the random run and the window's
// sample build their files from.
#pragma once

#include "ListFileForms.h"
#include <algorithm>
#include <random>
#include <string>

namespace list_forms {

inline const char* const Marks[] = {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};

// A random list file, of the random names of the NUL tests in every form,
// and one damage to it at a random place: a stray byte of any value, a
// byte left out, the end cut off, a mark's bytes, two NUL bytes, or a line
// appended in another form. Places are characters of the text and bytes into them, so that a
// smaller text keeps its damage where it was.
struct TDamagedFile {
    enum TDamage { dmStray, dmCut, dmMark, dmTwoNuls, dmAppended, dmLeftOut };
    std::wstring Text;
    TFileForm Form = fmUtf8;
    TDamage Damage = dmStray;
    unsigned char Value = 0;    // the stray byte
    std::size_t Cut = 0;        // bytes cut off the end
    std::size_t Mark = 0;       // of Marks
    std::size_t Characters[2] = {};
    std::size_t Within[2] = {};
    std::wstring Appended;      // the line appended
    TFileForm AppendedForm = fmCodePage;

    // The byte place of damage place Which.
    std::size_t Place(const std::string& Bytes, std::size_t Which) const
    {
        const std::size_t character = std::min(Characters[Which], Text.size());
        const std::size_t before = Encoded(Text.substr(0, character), Form).size();
        const std::size_t at = Encoded(Text.substr(0, character + 1), Form).size();
        return std::min(before + std::min(Within[Which], at - before), Bytes.size());
    }

    std::string Bytes() const
    {
        std::string bytes = Encoded(Text, Form);
        switch (Damage) {
        case dmStray: bytes.insert(Place(bytes, 0), 1, static_cast<char>(Value)); break;
        case dmCut: bytes.resize(bytes.size() - std::min(Cut, bytes.size())); break;
        case dmMark: bytes.insert(Place(bytes, 0), Marks[Mark]); break;
        case dmTwoNuls: {
            const std::size_t first = Place(bytes, 0), second = Place(bytes, 1);
            bytes.insert(std::max(first, second), 1, '\0');
            bytes.insert(std::min(first, second), 1, '\0');
            break;
        }
        case dmAppended:
            bytes += AppendedForm == fmCodePage ? Narrow(Appended, 1251) : Encoded(Appended, AppendedForm);
            break;
        case dmLeftOut:
            if (const std::size_t place = Place(bytes, 0); place < bytes.size())
                bytes.erase(place, 1);
            break;
        }
        return bytes;
    }
};

inline TDamagedFile RandomDamagedFile(std::mt19937& Random)
{
    const auto pick = [&](std::size_t Count) {
        return std::uniform_int_distribution<std::size_t>(0, Count - 1)(Random);
    };
    TDamagedFile file;
    file.Form = EveryForm[pick(std::size(EveryForm))].first;
    file.Text = RandomListText(Random, file.Form);
    file.Damage = static_cast<TDamagedFile::TDamage>(pick(6));
    file.Value = static_cast<unsigned char>(1 + pick(255));
    file.Cut = 1 + pick(3);
    file.Mark = pick(std::size(Marks));
    for (std::size_t which : {0, 1}) {
        file.Characters[which] = pick(file.Text.size() + 1);
        file.Within[which] = pick(4);
    }
    // A line of Cyrillic, as scripts append, in code page 1251 or UTF-16,
    // or of the random names in any form.
    const TFileForm appendedForms[] = {fmCodePage, fmUtf16LE, fmUtf16BE, fmUtf8};
    file.AppendedForm = appendedForms[pick(std::size(appendedForms))];
    file.Appended = file.AppendedForm == fmUtf8 ? RandomListText(Random, fmUtf8).substr(0, 20) : L"бухгалтер-02\r\n";
    return file;
}

} // namespace list_forms
