// What the skin components' form streams share: the opening of a component
// image, values under dotted names ("Font.Color"), identifiers by their place
// in a table of names, and a font's values. Some components store a font
// without its charset; they write none and take none when reading, so that
// their files stay as they always were.
#pragma once

#include "Graphics.h"
#include <array>
#include <type_traits>

namespace acFiler {

// "Sub.Rest" answers true with Rest when Name starts with Sub and a dot.
bool After(const String& Name, const wchar_t* Sub, String& Rest);

// The place of Ident among Names; an identifier not there raises EReadError.
template <std::size_t N>
int IdentIndex(const std::array<const wchar_t*, N>& Names, const String& Ident)
{
    for (std::size_t i = 0; i < N; ++i)
        if (Ident == Names[i])
            return static_cast<int>(i);
    throw EReadError(L"Invalid property value " + Ident);
}

// Name and Value (a Boolean, a string or an integer), unless Value equals
// Default: a form file leaves defaults out.
template <class V>
void WriteIf(TWriter& Writer, const String& Name, V Value, V Default)
{
    if (Value == Default)
        return;
    Writer.WritePropName(Name);
    if constexpr (std::is_same_v<V, bool>)
        Writer.WriteBoolean(Value);
    else if constexpr (std::is_same_v<V, String>)
        Writer.WriteString(Value);
    else
        Writer.WriteInteger(Value);
}

// The opening of a component image: the signature, the class name and the
// component's name.
void WriteComponentStart(TWriter& Writer, const wchar_t* ClassName, const String& Name);
// Reads that opening; another class raises EReadError. Answers the
// component's name.
String ReadComponentStart(TReader& Reader, const wchar_t* ClassName);

enum class TFontCharsetValue { Stored, NotStored };

// Charset (when stored), Color, Height, Name and Style, each under Prefix.
void WriteFont(TWriter& Writer, const String& Prefix, const TFont* Font, TFontCharsetValue Charset);

// Reads the value Name (its prefix taken off) into Font; false when the font
// stores no value of that name. A value out of range raises EReadError.
bool ReadFont(TReader& Reader, const String& Name, TFont* Font, TFontCharsetValue Charset);

// A bitmap as the class library streams it: the bitmap file after its
// 32-bit length; an empty one is not written.
void WriteBitmap(TWriter& Writer, const String& Name, TBitmap* Bitmap);
// Reads that value into Bitmap; a length that does not match or a picture
// that does not load raises EReadError.
void ReadBitmap(TReader& Reader, TBitmap* Bitmap);

} // namespace acFiler
