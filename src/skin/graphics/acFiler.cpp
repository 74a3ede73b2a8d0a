/*
 * Moves component names, fonts and bitmaps between objects and the tagged values of a form stream.
 * The writers put out a property name and then its value. The readers run after the caller has
 * taken the property name off the stream, so ReadFont is told the name and ReadBitmap reads the
 * value alone. After splits a dotted name, and its Rest is the short name that ReadFont compares.
 * Values that fail a check here raise EReadError.
 */
#include "acFiler.h"
#include <cstring>

namespace acFiler {

namespace {

// The order must follow TFontStyle, because WriteFont casts an index to a style and ReadFont casts
// the place of a name back to one.
constexpr std::array<const wchar_t*, 4> FontStyleNames = {L"fsBold", L"fsItalic", L"fsUnderline", L"fsStrikeOut"};

} // namespace

// With Sub "Font", the name "Font.Color" leaves "Color" in Rest, while "FontColor" fails for want
// of the dot. Rest is untouched when the answer is false.
bool After(const String& Name, const wchar_t* Sub, String& Rest)
{
    const String head = String(Sub) + L".";
    if (Name.compare(0, head.size(), head) != 0)
        return false;
    Rest = Name.substr(head.size());
    return true;
}

void WriteComponentStart(TWriter& Writer, const wchar_t* ClassName, const String& Name)
{
    Writer.WriteSignature();
    Writer.WriteStr(ClassName);
    Writer.WriteStr(Name);
}

String ReadComponentStart(TReader& Reader, const wchar_t* ClassName)
{
    Reader.ReadSignature();
    const String className = Reader.ReadStr();
    if (className != ClassName)
        throw EReadError(L"Invalid class " + className);
    return Reader.ReadStr();
}

void WriteFont(TWriter& Writer, const String& Prefix, const TFont* Font, TFontCharsetValue Charset)
{
    if (Charset == TFontCharsetValue::Stored) {
        Writer.WritePropName(Prefix + L"Charset");
        Writer.WriteInteger(Font->GetCharset());
    }
    Writer.WritePropName(Prefix + L"Color");
    Writer.WriteInteger(Font->GetColor());
    Writer.WritePropName(Prefix + L"Height");
    Writer.WriteInteger(Font->GetHeight());
    Writer.WritePropName(Prefix + L"Name");
    Writer.WriteString(Font->GetName());
    std::vector<String> styles;
    for (std::size_t i = 0; i < FontStyleNames.size(); ++i)
        if (Font->GetStyle().Contains(static_cast<TFontStyle>(i)))
            styles.push_back(FontStyleNames[i]);
    Writer.WritePropName(Prefix + L"Style");
    Writer.WriteSet(styles);
}

// A false answer has read nothing from Reader, so the caller can still try the name elsewhere or
// skip the value.
bool ReadFont(TReader& Reader, const String& Name, TFont* Font, TFontCharsetValue Charset)
{
    if (Name == L"Charset" && Charset == TFontCharsetValue::Stored) {
        const Integer v = Reader.ReadInteger();
        // Checked before the cast, which could otherwise turn 256 into 0 without notice.
        if (v < 0 || v > 255)
            throw EReadError(L"Invalid property value " + IntToStr(v));
        Font->SetCharset(static_cast<TFontCharset>(v));
    } else if (Name == L"Color")
        Font->SetColor(Reader.ReadInteger());
    else if (Name == L"Height")
        Font->SetHeight(Reader.ReadInteger());
    else if (Name == L"Name")
        Font->SetName(Reader.ReadString());
    else if (Name == L"Style") {
        TFontStyles styles;
        for (const String& member : Reader.ReadSet())
            styles.Include(static_cast<TFontStyle>(IdentIndex(FontStyleNames, member)));
        Font->SetStyle(styles);
    } else
        return false;
    return true;
}

void WriteBitmap(TWriter& Writer, const String& Name, TBitmap* Bitmap)
{
    if (!Bitmap || Bitmap->GetEmpty())
        return;
    TOwned<TMemoryStream> file(New<TMemoryStream>());
    Bitmap->SaveToStream(file.get());
    // The length goes in front of the picture, so a file of 1000 bytes gives a value of 1004.
    const auto size = static_cast<Integer>(file->GetSize());
    TOwned<TMemoryStream> data(New<TMemoryStream>());
    data->WriteBuffer(&size, sizeof(size));
    data->WriteBuffer(file->Memory(), size);
    Writer.WritePropName(Name);
    Writer.WriteBinary(data->Memory(), data->GetSize());
}

void ReadBitmap(TReader& Reader, TBitmap* Bitmap)
{
    const std::vector<Byte> bytes = Reader.ReadBinary();
    // Stays -1 when fewer than four bytes came, so the test below stops at its first half and the
    // unsigned subtraction never wraps.
    Integer size = -1;
    if (bytes.size() >= sizeof(size))
        memcpy(&size, bytes.data(), sizeof(size));
    if (size < 0 || static_cast<size_t>(size) != bytes.size() - sizeof(size))
        throw EReadError(L"Invalid picture data");
    TOwned<TMemoryStream> data(New<TMemoryStream>());
    data->WriteBuffer(bytes.data() + sizeof(size), size);
    // Writing left the position at the end, and loading starts from the current position.
    data->SetPosition(0);
    try {
        Bitmap->LoadFromStream(data.get());
    } catch (const Exception& e) {
        // Callers then see one kind of error for a bad stream, whatever the picture loader raised.
        throw EReadError(L"Invalid picture: " + e.Message());
    }
}

} // namespace acFiler
