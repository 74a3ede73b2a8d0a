// The value encoding of binary component streams: each value's bytes, values
// read back, and streams that end early or hold a value of another type.
#include <gtest/gtest.h>
#include "Classes.h"
#include "StreamBytes.h"
#include <functional>

namespace {

using testing_support::BytesOf;
using testing_support::StreamOf;

// Runs the given calls on a fresh memory stream and returns its content. The bytes are collected
// while the writer still exists, so each write has to reach the stream without waiting for the
// writer's destructor.
std::string Written(const std::function<void(TWriter&)>& write)
{
    TOwned<TMemoryStream> m(New<TMemoryStream>());
    TWriter writer(m.get());
    write(writer);
    return BytesOf(m.get());
}

// The expected bytes are a std::string because many contain zeros. Those literals need the s
// suffix, as a plain literal would end at its first zero byte.
struct EncodingCase {
    const char* what;
    std::function<void(TWriter&)> write;
    std::string bytes;
};

} // namespace

TEST(ComponentStreamValues, EachValueHasItsBytes)
{
    using namespace std::string_literals;
    // Integers take the smallest size that holds them, low byte first: 300 is 0x012C and becomes
    // 2C 01. Text of 256 characters no longer fits a one-byte length and gets a four-byte one. For
    // 1.5 the extended value ends in C0, the leading one and the half bit, then FF 3F, the
    // exponent 0x3FFF. Some literals are split because a hex escape would otherwise swallow
    // letters such as the C of "Col".
    const EncodingCase cases[] = {
        {"signature", [](TWriter& w) { w.WriteSignature(); }, "TPF0"},
        {"short string", [](TWriter& w) { w.WriteStr(L"Col"); }, "\x03" "Col"},
        {"list end", [](TWriter& w) { w.WriteListEnd(); }, "\x00"s},
        {"int8", [](TWriter& w) { w.WriteInteger(-128); }, "\x02\x80"},
        {"int16", [](TWriter& w) { w.WriteInteger(300); }, "\x03\x2C\x01"},
        {"int32", [](TWriter& w) { w.WriteInteger(70000); }, "\x04\x70\x11\x01\x00"s},
        {"int64", [](TWriter& w) { w.WriteInteger(0x100000000LL); }, "\x13\x00\x00\x00\x00\x01\x00\x00\x00"s},
        {"booleans", [](TWriter& w) { w.WriteBoolean(false); w.WriteBoolean(true); }, "\x08\x09"},
        {"ASCII text", [](TWriter& w) { w.WriteString(L"a&b"); }, "\x06\x03" "a&b"},
        {"long ASCII text", [](TWriter& w) { w.WriteString(String(256, L'x')); },
         "\x0C\x00\x01\x00\x00"s + std::string(256, 'x')},
        {"wide text", [](TWriter& w) { w.WriteString(L"\u00FC"); }, "\x12\x01\x00\x00\x00\xFC\x00"s},
        {"empty text", [](TWriter& w) { w.WriteString(L""); }, "\x06\x00"s},
        {"extended 1.5", [](TWriter& w) { w.WriteFloat(1.5); }, "\x05\x00\x00\x00\x00\x00\x00\x00\xC0\xFF\x3F"s},
        {"identifier", [](TWriter& w) { w.WriteIdent(L"taCenter"); }, "\x07\x08" "taCenter"},
        {"True as identifier", [](TWriter& w) { w.WriteIdent(L"True"); }, "\x09"},
        {"set", [](TWriter& w) { w.WriteSet({L"fsBold", L"fsItalic"}); }, "\x0B\x06" "fsBold" "\x08" "fsItalic" "\x00"s},
        {"binary", [](TWriter& w) { w.WriteBinary("ab", 2); }, "\x0A\x02\x00\x00\x00" "ab"s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Written(c.write), c.bytes) << c.what;
}

TEST(ComponentStreamValues, ValuesReadBackAsWritten)
{
    // The last character lies beyond 16 bits and takes two wide characters on this platform. Both
    // must survive the trip.
    const String wide = L"Z\u00FCrich \U0001F600";
    // The reads below must follow the order of these writes exactly, since values are taken from
    // the stream one after another.
    const std::string bytes = Written([&](TWriter& w) {
        w.WriteSignature();
        w.WriteStr(L"TGridCellIO");
        w.WriteInteger(-5);
        w.WriteInteger(65535);
        w.WriteInteger(-3000000000LL);
        w.WriteBoolean(true);
        w.WriteString(wide);
        w.WriteString(String(300, L'q'));
        w.WriteFloat(-0.1);
        w.WriteIdent(L"ctBitmap");
        w.WriteSet({});
        w.WriteBinary("\x00\x01", 2);
        w.WriteListBegin();
        w.WriteListEnd();
    });
    TOwned<TMemoryStream> m = StreamOf(bytes);
    TReader r(m.get());
    r.ReadSignature();
    EXPECT_EQ(r.ReadStr(), L"TGridCellIO");
    EXPECT_EQ(r.ReadInteger(), -5);
    // 65535 is too large for a signed 16-bit value, so a writer that chose that size would bring
    // it back as -1.
    EXPECT_EQ(r.ReadInteger(), 65535);
    // This value is below the 32-bit range, so it needs ReadInt64, as ReadInteger raises an error
    // for such values.
    EXPECT_EQ(r.ReadInt64(), -3000000000LL);
    EXPECT_TRUE(r.ReadBoolean());
    EXPECT_EQ(r.ReadString(), wide);
    EXPECT_EQ(r.ReadString(), String(300, L'q'));
    EXPECT_EQ(r.ReadFloat(), -0.1) << "an extended value holds every double exactly";
    EXPECT_EQ(r.ReadIdent(), L"ctBitmap");
    EXPECT_TRUE(r.ReadSet().empty());
    EXPECT_EQ(r.ReadBinary(), (std::vector<Byte>{0, 1}));
    r.ReadListBegin();
    // The check only looks at the next byte. ReadListEnd must still find the end marker, and
    // nothing may remain after it.
    EXPECT_TRUE(r.EndOfList());
    r.ReadListEnd();
    EXPECT_EQ(r.Remaining(), 0);

    // A property name after a list is no value type, and no end either.
    const std::string named = Written([](TWriter& w) { w.WritePropName(String(25, L'P')); });
    // The stream starts with the length byte 25, which is above every value type, so EndOfList
    // must compare the raw byte without first checking that it is a valid type.
    TOwned<TMemoryStream> n = StreamOf(named);
    TReader names(n.get());
    EXPECT_FALSE(names.EndOfList());
    EXPECT_EQ(names.ReadPropName(), String(25, L'P'));
}

TEST(ComponentStreamValues, BadStreamsRaiseReadErrors)
{
    using namespace std::string_literals;
    // Each row pairs a damaged or unsuitable stream with the one read call that must reject it.
    struct Case {
        const char* what;
        std::string bytes;
        std::function<void(TReader&)> read;
    };
    // Several rows promise more than they hold: a length of 16 is followed by two bytes, and a
    // name length of 9 by three. Four FF bytes are -1 as a signed length. The 64-bit row is well
    // formed, but its value 4294967296 does not fit what ReadInteger returns.
    const Case cases[] = {
        {"another signature", "TPF1", [](TReader& r) { r.ReadSignature(); }},
        {"a short signature", "TP", [](TReader& r) { r.ReadSignature(); }},
        {"text where an integer belongs", "\x06\x01x", [](TReader& r) { r.ReadInteger(); }},
        {"an integer past 32 bits", "\x13\x00\x00\x00\x00\x01\x00\x00\x00"s, [](TReader& r) { r.ReadInteger(); }},
        {"a value type past the last", "\x16", [](TReader& r) { r.ReadBoolean(); }},
        {"a truncated integer", "\x04\x01\x02", [](TReader& r) { r.ReadInteger(); }},
        {"a text length past the end", "\x0C\xFF\xFF\xFF\x7F" "abc", [](TReader& r) { r.ReadString(); }},
        {"a negative text length", "\x12\xFF\xFF\xFF\xFF", [](TReader& r) { r.ReadString(); }},
        {"a binary length past the end", "\x0A\x10\x00\x00\x00" "ab"s, [](TReader& r) { r.ReadBinary(); }},
        {"a short name past the end", "\x09" "abc", [](TReader& r) { r.ReadStr(); }},
        {"a set without its end", "\x0B\x03" "abc", [](TReader& r) { r.ReadSet(); }},
        {"nothing at all", "", [](TReader& r) { r.ReadValue(); }},
    };
    for (const auto& c : cases) {
        TOwned<TMemoryStream> m = StreamOf(c.bytes);
        // The reader is made outside the EXPECT_THROW, so only the read itself can satisfy it, and
        // each case gets its own stream.
        TReader r(m.get());
        EXPECT_THROW(c.read(r), EReadError) << c.what;
    }
}
