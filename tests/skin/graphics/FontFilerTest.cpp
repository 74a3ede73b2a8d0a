// A font's values in a form stream through the one filer, in both the
// formats that use it: with the charset (the title bar's items) and without
// (the hint templates). Through a real file and back, the names in the order
// they are written, and what each format refuses when read.
#include <gtest/gtest.h>
#include "TestSupport.h"
#include "acFiler.h"
#include <functional>
#include <string>
#include <vector>

using acFiler::TFontCharsetValue;

namespace {

struct TFormat {
    const char* Label;
    TFontCharsetValue Charset;
    const wchar_t* Prefix;
    std::vector<std::string> Names;   // in the order they stand in the file
};

const TFormat Formats[] = {
    {"with charset", TFontCharsetValue::Stored, L"FontData.Font.",
     {"FontData.Font.Charset", "FontData.Font.Color", "FontData.Font.Height", "FontData.Font.Name",
      "FontData.Font.Style"}},
    {"without charset", TFontCharsetValue::NotStored, L"Font.",
     {"Font.Color", "Font.Height", "Font.Name", "Font.Style"}},
};

// Writes Font's values as one list into a new file.
void WriteFile(const std::wstring& Path, const TFormat& Format, const TFont* Font)
{
    TOwned<TFileStream> file(New<TFileStream>(Path, fmCreate));
    TWriter writer(file.get());
    acFiler::WriteFont(writer, Format.Prefix, Font, Format.Charset);
    writer.WriteListEnd();
}

// Reads the list back into Font; the names the font did not take, in order.
std::vector<String> ReadFile(const std::wstring& Path, const TFormat& Format, TFont* Font)
{
    TOwned<TFileStream> file(New<TFileStream>(Path, fmOpenRead));
    TReader reader(file.get());
    const String prefix = String(Format.Prefix).substr(0, wcslen(Format.Prefix) - 1);
    std::vector<String> refused;
    while (!reader.EndOfList()) {
        const String name = reader.ReadPropName();
        String rest;
        if (!acFiler::After(name, prefix.c_str(), rest) || !acFiler::ReadFont(reader, rest, Font, Format.Charset)) {
            refused.push_back(name);
            break;   // its value stays unread
        }
    }
    return refused;
}

} // namespace

TEST(FontFiler, BothFormatsTravelThroughAFileAndBack)
{
    testing_support::TempDir dir;
    for (const TFormat& format : Formats) {
        SCOPED_TRACE(format.Label);
        TOwned<TFont> written(New<TFont>());
        written->SetName(L"Courier New");
        written->SetHeight(-17);
        written->SetColor(0x0A0B0C);
        written->SetStyle(TFontStyles{fsItalic, fsStrikeOut});
        written->SetCharset(RUSSIAN_CHARSET);
        const std::wstring path = dir.File(L"font.stream");
        WriteFile(path, format, written.get());

        // Each name once, in the format's order, and no other font value.
        const std::string bytes = testing_support::FileBytes(path);
        std::size_t last = 0;
        for (const std::string& name : format.Names) {
            const std::size_t at = bytes.find(static_cast<char>(name.size()) + name);
            ASSERT_NE(at, std::string::npos) << name;
            EXPECT_GT(at + 1, last) << name;
            last = at + 1;
        }
        EXPECT_EQ(bytes.find("Charset") != std::string::npos, format.Charset == TFontCharsetValue::Stored);

        TOwned<TFont> read(New<TFont>());
        read->SetCharset(SYMBOL_CHARSET);
        EXPECT_TRUE(ReadFile(path, format, read.get()).empty());
        EXPECT_EQ(read->GetName(), L"Courier New");
        EXPECT_EQ(read->GetHeight(), -17);
        EXPECT_EQ(read->GetColor(), 0x0A0B0C);
        const TFontStyles style = read->GetStyle();
        EXPECT_TRUE(style.Contains(fsItalic) && style.Contains(fsStrikeOut));
        EXPECT_FALSE(style.Contains(fsBold) || style.Contains(fsUnderline));
        // Without a stored charset the reading font keeps its own.
        EXPECT_EQ(read->GetCharset(),
                  format.Charset == TFontCharsetValue::Stored ? RUSSIAN_CHARSET : SYMBOL_CHARSET);

        // Written again, the file is the same to the byte.
        const std::wstring again = dir.File(L"again.stream");
        WriteFile(again, format, read.get());
        EXPECT_EQ(testing_support::FileBytes(again), bytes);
    }
}

TEST(FontFiler, WhatEachFormatRefusesWhenRead)
{
    testing_support::TempDir dir;
    const std::wstring path = dir.File(L"bad.stream");
    auto write = [&](const std::function<void(TWriter&)>& Values) {
        TOwned<TFileStream> file(New<TFileStream>(path, fmCreate));
        TWriter writer(file.get());
        Values(writer);
        writer.WriteListEnd();
    };
    const TFormat& withCharset = Formats[0];
    const TFormat& without = Formats[1];

    // A charset in the format that stores none is no value of its font.
    write([](TWriter& W) {
        W.WritePropName(L"Font.Charset");
        W.WriteInteger(RUSSIAN_CHARSET);
    });
    TOwned<TFont> font(New<TFont>());
    EXPECT_EQ(ReadFile(path, without, font.get()), std::vector<String>{L"Font.Charset"});
    EXPECT_EQ(font->GetCharset(), DEFAULT_CHARSET);

    // A charset outside a byte, and a style nobody knows, make the stream bad.
    for (const Integer charset : {-1, 256}) {
        write([charset](TWriter& W) {
            W.WritePropName(L"FontData.Font.Charset");
            W.WriteInteger(charset);
        });
        EXPECT_THROW(ReadFile(path, withCharset, font.get()), EReadError) << charset;
    }
    for (const TFormat& format : Formats) {
        write([&format](TWriter& W) {
            W.WritePropName(String(format.Prefix) + L"Style");
            W.WriteSet({L"fsBold", L"fsShadow"});
        });
        EXPECT_THROW(ReadFile(path, format, font.get()), EReadError) << format.Label;
    }
    EXPECT_FALSE(font->GetStyle().Contains(fsBold)) << "a bad set leaves the style as it was";
}

TEST(FontFiler, AComponentImageOpensWithItsClassAndName)
{
    testing_support::TempDir dir;
    const std::wstring path = dir.File(L"start.stream");
    {
        TOwned<TFileStream> file(New<TFileStream>(path, fmCreate));
        TWriter writer(file.get());
        acFiler::WriteComponentStart(writer, L"TsTitleBar", L"Bar1");
    }
    EXPECT_EQ(testing_support::FileBytes(path), std::string("TPF0\x0ATsTitleBar\x04" "Bar1"));
    auto read = [&](const wchar_t* ClassName) {
        TOwned<TFileStream> file(New<TFileStream>(path, fmOpenRead));
        TReader reader(file.get());
        return acFiler::ReadComponentStart(reader, ClassName);
    };
    EXPECT_EQ(read(L"TsTitleBar"), L"Bar1");
    try {
        read(L"TsAlphaHints");
        ADD_FAILURE() << "another class was read";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), L"Invalid class TsTitleBar");
    }
}
