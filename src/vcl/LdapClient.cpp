// The directory protocol's messages in their basic encoding (tag, length,
// content), and a session that sends requests and takes answers in large
// pieces over one socket.
#include "SocketHandle.h"
#include "LdapClient.h"
#include "ADODB.h"
#include <winldap.h>
#include <algorithm>
#include <cstring>

namespace ldapwire {
namespace {

// Tags of the basic encoding as the protocol uses them.
constexpr unsigned char TagBoolean = 0x01, TagInteger = 0x02, TagOctets = 0x04, TagEnumerated = 0x0A,
                        TagSequence = 0x30, TagSet = 0x31;
// Operations carry application tags: 0x60 plus the operation's number where the content is made of
// further elements, so the search request, number 3, is 0x63. The unbind, number 2, has no parts
// and takes the plain form 0x40 + 2 = 0x42. The controls and the sign-in's authentication carry
// context tags, whose meaning depends on the element they stand in.
constexpr unsigned char TagBindRequest = 0x60, TagBindResponse = 0x61, TagUnbindRequest = 0x42,
                        TagSearchRequest = 0x63, TagSearchEntry = 0x64, TagSearchDone = 0x65,
                        TagSearchReference = 0x73, TagExtendedResponse = 0x78, TagControls = 0xA0,
                        TagSimpleAuthentication = 0x80;
// EncodeSearch sends this text and ReadControls compares the type of incoming controls with it
// byte for byte, so a change here affects both directions.
const char* const PagedResultsOid = "1.2.840.113556.1.4.319";

// The callers pass one-byte tags, so the text is four characters and its terminator, well inside
// the buffer. A wider value would need more room.
String Hex(unsigned value)
{
    wchar_t text[8];
    swprintf(text, 8, L"0x%02X", value);
    return text;
}

// The reason leaves here without the server's name. TConnection's Measure and Decode catch this
// exception type and throw it again through Refuse, which adds the host; an error of another type
// would pass them unchanged.
[[noreturn]] void Damaged(const String& Reason)
{
    throw EDirectoryReplyError(Reason);
}

// Converts in two calls, the first measuring and the second filling. The byte count is passed
// rather than -1, so zero bytes inside a value are kept and no terminator is counted into the
// result.
String FromUtf8(const std::string& Bytes)
{
    // The conversion call treats a size of zero as an error, so empty input is answered before it.
    if (Bytes.empty())
        return String();
    const int size = static_cast<int>(Bytes.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, Bytes.data(), size, nullptr, 0);
    String text(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, Bytes.data(), size, text.data(), length);
    return text;
}

// The counterpart of FromUtf8, measured first in the same way. The result can be longer than the
// text: one "é" becomes the two bytes C3 A9, so lengths put on the wire must be taken from the
// converted bytes.
std::string ToUtf8(const String& Text)
{
    if (Text.empty())
        return std::string();
    const int size = static_cast<int>(Text.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, Text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(std::max(length, 0)), '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, Text.data(), size, bytes.data(), length, nullptr, nullptr);
    return bytes;
}

// ---------------------------------------------------------------------------
// Reading. A reader covers the bytes of one element's content; every element
// taken from it must lie wholly inside them.
class TBerReader {
public:
    // The reader keeps pointers and copies nothing, so the bytes must outlive it and every reader
    // taken from it.
    TBerReader(const unsigned char* Data, std::size_t Size) : at_(Data), end_(Data + Size) {}

    bool AtEnd() const { return at_ == end_; }
    // Looks without moving on, which lets callers test for optional parts. At the end it throws,
    // so a caller for whom the part may be missing has to ask AtEnd first.
    unsigned char PeekTag() const
    {
        if (AtEnd())
            Damaged(L"it ends where a further part was due");
        return *at_;
    }

    // The next element, which must carry Tag; What names it in an error.
    TBerReader Element(unsigned char Tag, const wchar_t* What)
    {
        const unsigned char tag = PeekTag();
        if (tag != Tag)
            Damaged(String(L"the ") + What + L" has the tag " + Hex(tag) + L" where " + Hex(Tag) + L" belongs");
        // The order matters: the tag is stepped over, Length moves past the length bytes, and only
        // then does at_ stand on the content. For 04 03 61 62 63 the content reader covers the
        // last three bytes and this reader ends five bytes further on. It moves past the whole
        // element at once, so parts the caller leaves unread in the content do not disturb what
        // follows.
        ++at_;
        const std::size_t length = Length(What);
        TBerReader content(at_, length);
        at_ += length;
        return content;
    }
    // Skips the next element, whatever it is.
    void Skip(const wchar_t* What) { Element(PeekTag(), What); }

    std::string Octets(unsigned char Tag, const wchar_t* What)
    {
        TBerReader content = Element(Tag, What);
        return std::string(reinterpret_cast<const char*>(content.at_), content.Remaining());
    }
    // Accepts one to four bytes, which is what an int holds; an empty number is refused before its
    // first byte is looked at.
    int Integer(unsigned char Tag, const wchar_t* What)
    {
        TBerReader content = Element(Tag, What);
        if (content.Remaining() == 0 || content.Remaining() > 4)
            Damaged(String(L"the ") + What + L" is a number of " + IntToStr(static_cast<int>(content.Remaining())) +
                    L" bytes");
        // Two's complement, high byte first.
        std::uint32_t value = (*content.at_ & 0x80) ? 0xFFFFFFFFu : 0;
        // Starting from all ones keeps the sign of short negative numbers: the single byte FE
        // gives FFFFFFFE, which is -2. The two bytes 00 80 start from zero and give 128.
        for (const unsigned char* p = content.at_; p != content.end_; ++p)
            value = (value << 8) | *p;
        return static_cast<int>(value);
    }
    // Any byte other than zero counts as true.
    bool Boolean(const wchar_t* What)
    {
        TBerReader content = Element(TagBoolean, What);
        if (content.Remaining() != 1)
            Damaged(String(L"the ") + What + L" is not one byte");
        return *content.at_ != 0;
    }

    std::size_t Remaining() const { return static_cast<std::size_t>(end_ - at_); }

private:
    // A definite length of at most four bytes, which must fit in what is left.
    std::size_t Length(const wchar_t* What)
    {
        if (AtEnd())
            Damaged(String(L"the ") + What + L" ends before its length");
        // A first byte below 0x80 is the length itself. Otherwise its low seven bits count the
        // length bytes that follow, high byte first: 82 01 2C means two bytes and a length of 300.
        // A count of zero would be the indefinite form, which has no stated length to check
        // against.
        const unsigned char first = *at_++;
        std::size_t length = first;
        if (first & 0x80) {
            const unsigned count = first & 0x7F;
            if (count == 0 || count > 4)
                Damaged(String(L"the length of the ") + What + L" is not a definite length of at most four bytes");
            if (Remaining() < count)
                Damaged(String(L"the ") + What + L" ends within its length");
            length = 0;
            for (unsigned i = 0; i < count; ++i)
                length = (length << 8) | *at_++;
        }
        // Element adds this length to at_ without a further test, so this comparison is what keeps
        // at_ from passing end_ and Remaining from wrapping round.
        if (length > Remaining())
            Damaged(String(L"the ") + What + L" states a length of " + IntToStr(static_cast<Int64>(length)) +
                    L" bytes where " + IntToStr(static_cast<Int64>(Remaining())) + L" remain");
        return length;
    }

    const unsigned char* at_;
    const unsigned char* end_;
};

// The result every end of an operation carries; its referral and further
// parts mean nothing to a read.
void ReadResult(TBerReader& Operation, TReply& Reply)
{
    // The three parts have a fixed order, so the matched name is read although nothing uses it:
    // skipping the call would make the diagnostic take its place. What follows them stays unread
    // in Operation, which the caller's reader has already stepped over.
    Reply.ResultCode = Operation.Integer(TagEnumerated, L"result code");
    Operation.Octets(TagOctets, L"matched name");
    Reply.Diagnostic = FromUtf8(Operation.Octets(TagOctets, L"diagnostic message"));
}

// Goes through the controls of an answer and keeps only the paging one. Other types are read to
// their end and passed over. Paged tells SearchPage that the control came at all, which an empty
// Cookie could not show, as that also marks the last page.
void ReadControls(TBerReader Controls, TReply& Reply)
{
    while (!Controls.AtEnd()) {
        TBerReader control = Controls.Element(TagSequence, L"control");
        const std::string type = control.Octets(TagOctets, L"control type");
        // Criticality and value are both optional, so each is tested for before it is read.
        // Without the tag test, a control that leaves out its criticality would fail on its value.
        if (!control.AtEnd() && control.PeekTag() == TagBoolean)
            control.Boolean(L"control's criticality");
        std::string value;
        if (!control.AtEnd())
            value = control.Octets(TagOctets, L"control value");
        if (type != PagedResultsOid)
            continue;
        // The control's value is an octet string that itself holds encoded elements, hence a
        // second round of reading. These readers point into value, which therefore has to live as
        // long as they do.
        TBerReader outer(reinterpret_cast<const unsigned char*>(value.data()), value.size());
        TBerReader paging = outer.Element(TagSequence, L"paging control");
        paging.Integer(TagInteger, L"paging estimate");
        Reply.Cookie = paging.Octets(TagOctets, L"paging marker");
        Reply.Paged = true;
    }
}

// ---------------------------------------------------------------------------
// Writing.
void PutLength(std::string& Out, std::size_t Length)
{
    // Lengths below 128 take one byte. Longer ones take a byte with the top bit set and the count
    // of length bytes, then the length: 300 is written as 82 01 2C.
    if (Length < 0x80) {
        Out += static_cast<char>(Length);
        return;
    }
    unsigned char bytes[sizeof(std::size_t)];
    int count = 0;
    // Collects the bytes low end first and stops when nothing is left, so no leading zero byte
    // arises; the loop below writes them in reverse, high byte first.
    for (std::size_t rest = Length; rest; rest >>= 8)
        bytes[count++] = static_cast<unsigned char>(rest & 0xFF);
    Out += static_cast<char>(0x80 | count);
    while (count)
        Out += static_cast<char>(bytes[--count]);
}

// The length precedes the content, so an element can be built only once its content is complete.
// Messages are therefore put together from the inside out.
std::string Tlv(unsigned char Tag, const std::string& Content)
{
    std::string out(1, static_cast<char>(Tag));
    PutLength(out, Content.size());
    return out + Content;
}

// Serves integers and enumerated values alike, which differ in their tag alone.
std::string IntegerOf(unsigned char Tag, int Value)
{
    // The shortest two's complement form.
    std::string bytes;
    // The shifts work on an unsigned copy, so a negative value gives its two's complement bytes
    // without relying on how signed shifts behave.
    std::uint32_t v = static_cast<std::uint32_t>(Value);
    for (int i = 3; i >= 0; --i)
        bytes += static_cast<char>((v >> (i * 8)) & 0xFF);
    // A leading 00 or FF goes only while the next byte's top bit already says the same sign. 128
    // starts as 00 00 00 80 and ends as 00 80, since dropping the last zero would make it -128; -1
    // ends as the single byte FF. At least one byte stays, so 0 is sent as 00.
    while (bytes.size() > 1 && ((bytes[0] == 0 && !(bytes[1] & 0x80)) ||
                                (static_cast<unsigned char>(bytes[0]) == 0xFF && (bytes[1] & 0x80))))
        bytes.erase(bytes.begin());
    return Tlv(Tag, bytes);
}

// Wraps an encoded operation as a whole message: number, operation, then the controls. Empty
// Controls add no bytes, which is how the optional part is left out.
std::string Message(int MessageId, const std::string& Operation, const std::string& Controls = std::string())
{
    return Tlv(TagSequence, IntegerOf(TagInteger, MessageId) + Operation + Controls);
}

// A filter in its text form ("(&(objectClass=computer)(name=PC*))") in the
// encoding the protocol sends.
class TFilterEncoder {
public:
    // Holds a reference to the text rather than a copy, so the encoder must not outlive it.
    // EncodeSearch uses it within one expression.
    explicit TFilterEncoder(const String& Text) : text_(Text) {}

    // Works once for each encoder, as at_ is not set back. Text left over after the outer closing
    // parenthesis, as in "(a=1)(b=2)", is refused instead of being dropped.
    std::string Encode()
    {
        std::string filter = Filter();
        if (at_ != text_.size())
            Invalid(L"text follows the filter");
        return filter;
    }

private:
    [[noreturn]] void Invalid(const String& Reason) const
    {
        throw EOleException(L"The directory filter \"" + text_ + L"\" is not valid: " + Reason);
    }

    // Reads one parenthesised filter and calls itself for the filters inside. On return at_ stands
    // just past the closing parenthesis, which the loop over the parts of "&" and "|" relies on to
    // see whether another part begins.
    std::string Filter()
    {
        Expect(L'(');
        std::string out;
        if (at_ < text_.size() && (text_[at_] == L'&' || text_[at_] == L'|')) {
            const unsigned char tag = text_[at_++] == L'&' ? 0xA0 : 0xA1;
            std::string parts;
            // The body runs before the test, so "&" and "|" need at least one part: "(&)" fails in
            // the inner Expect, which names position 3.
            do
                parts += Filter();
            while (at_ < text_.size() && text_[at_] == L'(');
            out = Tlv(tag, parts);
        } else if (at_ < text_.size() && text_[at_] == L'!') {
            ++at_;
            out = Tlv(0xA2, Filter());
        } else {
            out = Item();
        }
        Expect(L')');
        return out;
    }

    // Encodes one comparison, from the attribute name up to the closing parenthesis, which it
    // leaves for Filter to take. The form sent depends on the operator and on how many pieces the
    // value falls into.
    std::string Item()
    {
        const std::size_t start = at_;
        while (at_ < text_.size() && !wcschr(L"=~<>()", text_[at_]))
            ++at_;
        const std::string type = ToUtf8(text_.substr(start, at_ - start));
        if (type.empty())
            Invalid(L"an attribute name is missing");
        // "=" is tested alone first, because taking two characters would swallow the first one of
        // the value. At the end of the text substr gives an empty string, which the next test
        // refuses.
        const String op = at_ < text_.size() && text_[at_] == L'=' ? String(L"=") : text_.substr(at_, 2);
        if (op != L"=" && op != L"~=" && op != L">=" && op != L"<=")
            Invalid(L"a comparison is missing");
        at_ += op.size();
        // The value in pieces between unescaped '*'s.
        std::vector<std::string> pieces(1);
        String plain;
        // Plain characters gather as wide text and are converted together, so a surrogate pair is
        // not torn apart. Whatever adds a byte or a piece directly has to flush first, or the
        // characters before it would land behind it.
        const auto flush = [&] {
            pieces.back() += ToUtf8(plain);
            plain.clear();
        };
        while (at_ < text_.size() && text_[at_] != L')') {
            const wchar_t c = text_[at_++];
            if (c == L'(')
                Invalid(L"a value holds an unescaped parenthesis");
            // An escape gives one raw byte of the value, not a character: "\2a" is a literal "*"
            // that splits nothing, and "\c3\a9" gives the two UTF-8 bytes of "é".
            if (c == L'\\') {
                flush();
                if (at_ + 2 > text_.size() || !iswxdigit(text_[at_]) || !iswxdigit(text_[at_ + 1]))
                    Invalid(L"a backslash is not followed by two hexadecimal digits");
                pieces.back() += static_cast<char>(std::stoi(text_.substr(at_, 2), nullptr, 16));
                at_ += 2;
            } else if (c == L'*' && op == L"=") {
                // Each unescaped "*" starts a new piece, so the count of pieces is one more than
                // the count of stars. With the other operators a "*" is an ordinary character and
                // the value stays in one piece.
                flush();
                pieces.emplace_back();
            } else {
                plain += c;
            }
        }
        flush();
        const std::string description = Tlv(TagOctets, type);
        if (pieces.size() == 1) {
            const unsigned char tag = op == L"=" ? 0xA3 : op == L">=" ? 0xA5 : op == L"<=" ? 0xA6 : 0xA8;
            return Tlv(tag, description + Tlv(TagOctets, pieces.front()));
        }
        // A lone "*", as in "(name=*)", leaves two empty pieces and asks whether the attribute
        // exists. This must be settled before the substring form, which would have no substring to
        // send.
        if (pieces.size() == 2 && pieces[0].empty() && pieces[1].empty())
            return Tlv(0x87, type);  // present
        std::string substrings;
        // The first piece is what the value must begin with, the last what it must end with, and
        // those between may stand anywhere in order. "PC*" gives PC and an empty last piece, so
        // just a beginning is sent; "*a*b" gives a middle "a" and an end "b". Empty pieces add no
        // condition and are left out.
        if (!pieces.front().empty())
            substrings += Tlv(0x80, pieces.front());
        for (std::size_t i = 1; i + 1 < pieces.size(); ++i)
            if (!pieces[i].empty())
                substrings += Tlv(0x81, pieces[i]);
        if (!pieces.back().empty())
            substrings += Tlv(0x82, pieces.back());
        return Tlv(0xA4, description + Tlv(TagSequence, substrings));
    }

    // Checks for the end of the text first, so a filter cut short gives the same error as a wrong
    // character. The position in the message counts from 1.
    void Expect(wchar_t C)
    {
        if (at_ >= text_.size() || text_[at_] != C)
            Invalid(String(L"\"") + C + L"\" was expected at " + IntToStr(static_cast<int>(at_) + 1));
        ++at_;
    }

    const String& text_;
    std::size_t at_ = 0;
};

} // namespace

// ---------------------------------------------------------------------------
std::size_t MessageLength(const unsigned char* Data, std::size_t Size)
{
    // Tells whether a whole message lies at Data: its full length with the header, or 0 while more
    // bytes are needed. Two bytes are the least that show the tag and the form of the length. A
    // wrong start throws at once, as waiting for more would not mend it.
    if (Size < 2)
        return 0;
    if (Data[0] != TagSequence)
        Damaged(L"an answer begins with the tag " + Hex(Data[0]) + L" where " + Hex(TagSequence) + L" belongs");
    std::size_t header = 2, length = Data[1];
    if (Data[1] & 0x80) {
        const unsigned count = Data[1] & 0x7F;
        if (count == 0 || count > 4)
            Damaged(L"the length of an answer is not a definite length of at most four bytes");
        // The header grows by the length bytes, which must all have arrived before they are read.
        // For 30 84 00 00 00 10 it is 6 bytes and the content 16, so the function gives 22 once
        // that many are there.
        header += count;
        if (Size < header)
            return 0;
        length = 0;
        for (unsigned i = 0; i < count; ++i)
            length = (length << 8) | Data[2 + i];
    }
    // Tested before the content has arrived, so an excessive length is refused now rather than
    // making Receive gather bytes towards it.
    if (length > MaxMessageBytes)
        Damaged(L"an answer states a length of " + IntToStr(static_cast<Int64>(length)) + L" bytes, more than " +
                IntToStr(static_cast<Int64>(MaxMessageBytes)) + L" any answer may have");
    // Size is at least header here, so the subtraction cannot wrap; adding header to length first
    // is put off until the message is known to fit.
    return Size - header >= length ? header + length : 0;
}

// Expects exactly one message, the piece MessageLength measured. The number comes first, then one
// operation whose tag decides the kind, then optional controls; anything beyond these is damage.
// Names and values are copied into the reply, so it does not depend on the bytes afterwards.
TReply DecodeMessage(const unsigned char* Data, std::size_t Size)
{
    TBerReader whole(Data, Size);
    TBerReader message = whole.Element(TagSequence, L"answer");
    if (!whole.AtEnd())
        Damaged(L"bytes follow the answer");
    TReply reply;
    reply.MessageId = message.Integer(TagInteger, L"message number");
    const unsigned char tag = message.PeekTag();
    switch (tag) {
    case TagBindResponse: {
        reply.Kind = TReplyKind::Bind;
        TBerReader operation = message.Element(tag, L"answer to the sign-in");
        ReadResult(operation, reply);
        break;
    }
    case TagSearchEntry: {
        reply.Kind = TReplyKind::Entry;
        TBerReader operation = message.Element(tag, L"object");
        reply.ObjectName = FromUtf8(operation.Octets(TagOctets, L"object's name"));
        TBerReader attributes = operation.Element(TagSequence, L"object's attributes");
        // Each attribute is a name and a set of values. An empty set is valid and gives an
        // attribute without values.
        while (!attributes.AtEnd()) {
            TBerReader attribute = attributes.Element(TagSequence, L"attribute");
            TAttribute taken;
            taken.Type = FromUtf8(attribute.Octets(TagOctets, L"attribute's name"));
            TBerReader values = attribute.Element(TagSet, L"attribute's values");
            while (!values.AtEnd())
                taken.Values.push_back(FromUtf8(values.Octets(TagOctets, L"attribute's value")));
            reply.Attributes.push_back(std::move(taken));
        }
        break;
    }
    // Both kinds begin with the same result parts. A notice is told apart by its kind, which
    // Receive needs to recognise a server that ends the connection.
    case TagSearchDone:
    case TagExtendedResponse: {
        reply.Kind = tag == TagSearchDone ? TReplyKind::Done : TReplyKind::Notice;
        TBerReader operation = message.Element(tag, L"end of the search");
        ReadResult(operation, reply);
        break;
    }
    case TagSearchReference:
        reply.Kind = TReplyKind::Reference;
        message.Skip(L"reference");
        break;
    default:
        Damaged(L"an answer of an unknown kind (tag " + Hex(tag) + L") came");
    }
    // By now message stands past the whole operation, read in full or not, so what is left can
    // only be controls.
    if (!message.AtEnd())
        ReadControls(message.Element(TagControls, L"answer's controls"), reply);
    if (!message.AtEnd())
        Damaged(L"bytes follow the answer's controls");
    return reply;
}

std::string EncodeAnonymousBind(int MessageId)
{
    // The parts stand in the order the protocol fixes: version 3, name, authentication.
    const std::string bind =
        IntegerOf(TagInteger, 3) + Tlv(TagOctets, std::string()) + Tlv(TagSimpleAuthentication, std::string());
    return Message(MessageId, Tlv(TagBindRequest, bind));
}

// Builds one search request. With a PageSize above zero it asks for a page that starts where
// Cookie says; otherwise no control is sent and Cookie is not used.
std::string EncodeSearch(int MessageId, const String& BaseDN, int Scope, const String& Filter,
                         const std::vector<String>& Attributes, int TimeLimitSeconds, int PageSize,
                         const std::string& Cookie)
{
    std::string attributes;
    for (const String& a : Attributes)
        attributes += Tlv(TagOctets, ToUtf8(a));
    // The parts are told apart by position, so their order must stay. The first plain 0 sets no
    // size limit of the client's own, a negative time limit becomes 0, which means none, and the
    // false flag asks for values as well as attribute names.
    const std::string search = Tlv(TagOctets, ToUtf8(BaseDN)) + IntegerOf(TagEnumerated, Scope) +
                               IntegerOf(TagEnumerated, 0) /* never dereference aliases */ +
                               IntegerOf(TagInteger, 0) + IntegerOf(TagInteger, std::max(TimeLimitSeconds, 0)) +
                               Tlv(TagBoolean, std::string(1, '\0')) + TFilterEncoder(Filter).Encode() +
                               Tlv(TagSequence, attributes);
    std::string controls;
    if (PageSize > 0) {
        // The page size and marker are encoded as a sequence and then packed as an octet string,
        // the form in which ReadControls takes them apart again. The true flag marks the control
        // critical, so a server that cannot page should refuse the search rather than ignore the
        // wish.
        const std::string paging = Tlv(TagSequence, IntegerOf(TagInteger, PageSize) + Tlv(TagOctets, Cookie));
        const std::string control = Tlv(TagOctets, PagedResultsOid) + Tlv(TagBoolean, std::string(1, '\xFF')) +
                                    Tlv(TagOctets, paging);
        controls = Tlv(TagControls, Tlv(TagSequence, control));
    }
    return Message(MessageId, Tlv(TagSearchRequest, search), controls);
}

std::string EncodeUnbind(int MessageId)
{
    // The unbind has no content, so its element is just the tag and a zero length. The braces
    // build the string from two characters; a plain literal would end at the zero byte.
    return Message(MessageId, std::string{static_cast<char>(TagUnbindRequest), '\0'});
}

// ---------------------------------------------------------------------------
namespace {

// For failures reported by a code, from the server or from this side. An unknown code may have no
// text, so a general word stands in and the number still tells which it was.
[[noreturn]] void ProtocolError(const String& What, ULONG Code)
{
    const wchar_t* text = ldap_err2stringW(Code);
    throw EOleException(What + L": " + (text && *text ? String(text) : String(L"error")) + L" (LDAP " +
                        IntToStr(static_cast<int>(Code)) + L")");
}

// What one read from the socket asks for at most.
constexpr std::size_t ReceiveBytes = 256 * 1024;

} // namespace

struct TDirectorySession::TConnection {
    // Members are destroyed in reverse order, so the library declared here outlives the socket
    // below it.
    TSocketLibrary library;
    TSocketHandle socket;
    String host;
    // Numbers start at 1 because 0 belongs to notices the server sends unasked, which Receive
    // tells apart by that number.
    int nextId = 1;
    // Received bytes lie in [taken, filled) of the buffer.
    std::vector<unsigned char> buffer;
    // taken moves forward as answers are decoded and filled as bytes arrive, with taken never
    // above filled. Receive moves the rest to the front before it reads again.
    std::size_t taken = 0, filled = 0;

    [[noreturn]] void Unreachable(const String& Reason) const
    {
        throw EOleException(L"The directory server \"" + host + L"\" cannot be reached: " + Reason);
    }

    // Tries the host's addresses in the order the lookup gives them and keeps the first that
    // connects. TimeoutSeconds applies to each address by itself, so three silent ones at 5
    // seconds can take 15. The error reported is that of the last attempt.
    void Connect(int Port, int TimeoutSeconds)
    {
        if (!library.Started())
            Unreachable(SysErrorMessage(WSAGetLastError()));
        ADDRINFOW hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
        TAddressInfo addresses;
        const String port = IntToStr(Port ? Port : LDAP_PORT);
        // The lookup returns its error code directly, so that value is used for the text.
        if (const int rc = GetAddrInfoW(host.c_str(), port.c_str(), &hints, addresses.Put()))
            Unreachable(SysErrorMessage(static_cast<DWORD>(rc)));
        int error = 0;
        for (const ADDRINFOW* a = addresses.Get(); a; a = a->ai_next) {
            TSocketHandle s(::socket(a->ai_family, a->ai_socktype, a->ai_protocol));
            if (!s) {
                error = WSAGetLastError();
                continue;
            }
            if (ConnectWithin(s.Get(), a, TimeoutSeconds, error)) {
                // The handle moves into the member on success. A socket that failed stays in s and
                // goes with it at the end of the turn.
                socket = std::move(s);
                break;
            }
        }
        if (!socket)
            Unreachable(SysErrorMessage(static_cast<DWORD>(error)));
        // Each request goes in one send and waits for its answer.
        BOOL noDelay = TRUE;
        setsockopt(socket.Get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    }

    // Connects S without taking ownership of it. A limit of zero or less uses a plain blocking
    // connect, which waits as long as the system does. Error has a meaning only when the result is
    // false: a successful timed connect can leave WSAEWOULDBLOCK in it.
    static bool ConnectWithin(SOCKET S, const ADDRINFOW* Address, int TimeoutSeconds, int& Error)
    {
        if (TimeoutSeconds <= 0) {
            if (connect(S, Address->ai_addr, static_cast<int>(Address->ai_addrlen)) == 0)
                return true;
            Error = WSAGetLastError();
            return false;
        }
        // A blocking connect has no time limit of its own, so the socket is switched over and the
        // wait is left to select.
        u_long nonBlocking = 1;
        ioctlsocket(S, FIONBIO, &nonBlocking);
        if (connect(S, Address->ai_addr, static_cast<int>(Address->ai_addrlen)) != 0) {
            Error = WSAGetLastError();
            if (Error != WSAEWOULDBLOCK)
                return false;
            // A finished connect shows as writable, a failed one in the exception set on Windows.
            // Watching both reports a refusal at once instead of after the full timeout.
            fd_set writable, failed;
            FD_ZERO(&writable);
            FD_SET(S, &writable);
            FD_ZERO(&failed);
            FD_SET(S, &failed);
            timeval wait{TimeoutSeconds, 0};
            const int ready = select(0, nullptr, &writable, &failed, &wait);
            if (ready == 0) {
                Error = WSAETIMEDOUT;
                return false;
            }
            int soError = 0, size = sizeof soError;
            getsockopt(S, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &size);
            if (ready < 0 || !FD_ISSET(S, &writable) || soError != 0) {
                Error = ready < 0 ? WSAGetLastError() : soError ? soError : WSAECONNREFUSED;
                return false;
            }
        }
        // Send and Receive count on blocking calls, so the mode is set back before the socket is
        // handed on. The failing paths leave it, as Connect discards those sockets.
        nonBlocking = 0;
        ioctlsocket(S, FIONBIO, &nonBlocking);
        return true;
    }

    void Send(const std::string& Bytes)
    {
        // send may take fewer bytes than offered, so the loop goes on from where it stopped.
        // Pieces of at most 1 MiB keep the size within an int.
        std::size_t sent = 0;
        while (sent < Bytes.size()) {
            const int n = send(socket.Get(), Bytes.data() + sent,
                               static_cast<int>(std::min<std::size_t>(Bytes.size() - sent, 1 << 20)), 0);
            if (n <= 0)
                ProtocolError(L"The directory server \"" + host + L"\" cannot be reached", LDAP_SERVER_DOWN);
            sent += static_cast<std::size_t>(n);
        }
    }

    // The next answer to the request MessageId. Timeout 0 waits as long as
    // the server takes.
    TReply Receive(int MessageId, int TimeoutSeconds)
    {
        // One deadline covers the whole wait for this answer, however many reads it takes, so a
        // server that trickles bytes cannot stretch it. Each call starts a new one.
        const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::max(TimeoutSeconds, 0)) * 1000;
        for (;;) {
            // The buffer is looked at before the socket, since one read can bring many answers.
            // Reading first could wait for bytes that are not coming while a complete answer lies
            // ready.
            const std::size_t length = Measure();
            if (length > 0) {
                TReply reply = Decode(length);
                if (reply.MessageId == MessageId)
                    return reply;
                // The connection is over even if the notice carries the code 0, so success is
                // replaced by the server-down code.
                if (reply.MessageId == 0 && reply.Kind == TReplyKind::Notice)
                    ProtocolError(L"The directory server \"" + host + L"\" ended the connection" +
                                      (reply.Diagnostic.empty() ? String() : L" (" + reply.Diagnostic + L")"),
                                  static_cast<ULONG>(reply.ResultCode ? reply.ResultCode : LDAP_SERVER_DOWN));
                // Requests do not overlap: an answer with another number ends in an error and is
                // not kept for later. A caller must therefore take all answers to one request
                // before it sends the next.
                Refuse(L"an answer to the request " + IntToStr(reply.MessageId) + L" came, where one to " +
                       IntToStr(MessageId) + L" was due");
            }
            if (TimeoutSeconds > 0) {
                const ULONGLONG now = GetTickCount64();
                fd_set readable;
                FD_ZERO(&readable);
                FD_SET(socket.Get(), &readable);
                const ULONGLONG left = deadline > now ? deadline - now : 0;
                // The time left is split into seconds and microseconds: 1500 ms become 1 and
                // 500000.
                timeval wait{static_cast<long>(left / 1000), static_cast<long>(left % 1000) * 1000};
                if (left == 0 || select(0, &readable, nullptr, nullptr, &wait) <= 0)
                    ProtocolError(L"The directory search on \"" + host + L"\" failed", LDAP_TIMEOUT);
            }
            // Room for a large piece at the end, the taken bytes dropped first.
            if (taken > 0) {
                // The regions can overlap, hence memmove. After this the unfinished answer starts
                // at the front and filled is its length so far, which the message about a closed
                // connection below uses.
                std::memmove(buffer.data(), buffer.data() + taken, filled - taken);
                filled -= taken;
                taken = 0;
            }
            if (buffer.size() - filled < ReceiveBytes)
                buffer.resize(filled + ReceiveBytes);
            const int n = recv(socket.Get(), reinterpret_cast<char*>(buffer.data() + filled),
                               static_cast<int>(buffer.size() - filled), 0);
            if (n == 0)
                Refuse(filled == 0 ? String(L"it closed the connection before the answer came")
                                   : L"it closed the connection within an answer, " +
                                         IntToStr(static_cast<Int64>(filled)) + L" bytes into it");
            if (n < 0)
                ProtocolError(L"The directory server \"" + host + L"\" cannot be reached", LDAP_SERVER_DOWN);
            filled += static_cast<std::size_t>(n);
        }
    }

    // Gives the length of the complete answer at the front of the unread bytes, or 0 if it is
    // still incomplete, and adds the host to any error.
    std::size_t Measure()
    {
        try {
            return MessageLength(buffer.data() + taken, filled - taken);
        } catch (const EDirectoryReplyError& e) {
            Refuse(e.Message());
        }
    }

    TReply Decode(std::size_t Length)
    {
        const unsigned char* at = buffer.data() + taken;
        // The bytes count as used before they are decoded, so an answer that proves damaged is not
        // met again. The pointer stays good because the buffer does not change until the next
        // read.
        taken += Length;
        try {
            return DecodeMessage(at, Length);
        } catch (const EDirectoryReplyError& e) {
            Refuse(e.Message());
        }
    }

    [[noreturn]] void Refuse(const String& Reason) const
    {
        throw EDirectoryReplyError(L"The directory server \"" + host + L"\" sent a damaged answer: " + Reason + L".");
    }
};

TDirectorySession::TDirectorySession(const String& Host, int Port, int ConnectTimeoutSeconds)
    : connection_(std::make_unique<TConnection>())
{
    // The host must be set before Connect, which looks it up and names it in errors. If Connect
    // throws, the destructor of the session does not run and no unbind is sent.
    connection_->host = Host;
    connection_->Connect(Port, ConnectTimeoutSeconds);
}

TDirectorySession::~TDirectorySession()
{
    // A polite end; the socket closes whatever the server makes of it.
    if (connection_->socket) {
        // Uses the bare send and ignores its result, because the member Send throws and a
        // destructor must not.
        const std::string unbind = EncodeUnbind(connection_->nextId);
        send(connection_->socket.Get(), unbind.data(), static_cast<int>(unbind.size()), 0);
    }
}

// Collects the values of one attribute from a search of scope 0, which reads the base object
// alone. An attribute the server does not return gives an empty list, not an error.
std::vector<String> TDirectorySession::RootValues(const String& Attribute, int TimeoutSeconds)
{
    TConnection& c = *connection_;
    const int id = c.nextId++;
    c.Send(EncodeSearch(id, String(), 0, L"(objectClass=*)", {Attribute}, TimeoutSeconds, 0, std::string()));
    std::vector<String> values;
    for (;;) {
        const TReply reply = c.Receive(id, TimeoutSeconds);
        if (reply.Kind == TReplyKind::Entry) {
            // Names are compared without regard to case, as the server may spell the attribute
            // differently from the request.
            for (const TAttribute& a : reply.Attributes)
                if (SameText(a.Type, Attribute))
                    values.insert(values.end(), a.Values.begin(), a.Values.end());
        } else if (reply.Kind == TReplyKind::Done) {
            if (reply.ResultCode != LDAP_SUCCESS)
                ProtocolError(L"The directory server \"" + c.host + L"\" cannot be reached",
                              static_cast<ULONG>(reply.ResultCode));
            return values;
        } else if (reply.Kind != TReplyKind::Reference) {
            c.Refuse(L"the answer to a search is not one a search has");
        }
    }
}

// A sign-in has a single answer, so one Receive is enough. Both a wrong kind of answer and a
// refusal by the server throw; a normal return means it was accepted.
void TDirectorySession::BindAnonymously(int TimeoutSeconds)
{
    TConnection& c = *connection_;
    const int id = c.nextId++;
    c.Send(EncodeAnonymousBind(id));
    const TReply reply = c.Receive(id, TimeoutSeconds);
    if (reply.Kind != TReplyKind::Bind)
        c.Refuse(L"the answer to the sign-in is not one a sign-in has");
    if (reply.ResultCode != LDAP_SUCCESS)
        ProtocolError(L"The directory server \"" + c.host + L"\" refused the sign-in",
                      static_cast<ULONG>(reply.ResultCode));
}

// Fetches one page of a search over the whole subtree (scope 2) and returns the marker for the
// next. The caller repeats the call with that marker until it is empty; a PageSize of 0 fetches
// everything in one call and returns an empty marker.
std::string TDirectorySession::SearchPage(const TDirectoryQuery& Query, int PageSize, const std::string& Cookie,
                                          int TimeoutSeconds, const std::function<void(const TReply&)>& OnEntry)
{
    TConnection& c = *connection_;
    const int id = c.nextId++;
    c.Send(EncodeSearch(id, Query.BaseDN, 2, Query.Filter, Query.Attributes, TimeoutSeconds, PageSize, Cookie));
    for (;;) {
        const TReply reply = c.Receive(id, TimeoutSeconds);
        if (reply.Kind == TReplyKind::Entry) {
            // Objects are handed over as they arrive, so some may have been delivered before a
            // later error throws. If OnEntry itself throws, the rest of the answers stay on the
            // connection and the next request would meet them under the old number. The timeout
            // starts anew for each answer.
            OnEntry(reply);
            continue;
        }
        if (reply.Kind == TReplyKind::Reference)
            continue;  // other servers' parts of the tree are not followed
        if (reply.Kind != TReplyKind::Done)
            c.Refuse(L"the answer to a search is not one a search has");
        // Tested ahead of the general failure, since here the message can tell the user which
        // setting helps.
        if (reply.ResultCode == LDAP_SIZELIMIT_EXCEEDED)
            ProtocolError(L"The directory server \"" + c.host +
                              L"\" holds more objects than it returns in one answer; the command's "
                              L"\"Page Size\" asks for them in pages",
                          LDAP_SIZELIMIT_EXCEEDED);
        if (reply.ResultCode != LDAP_SUCCESS)
            ProtocolError(L"The directory search on \"" + c.host + L"\" failed", static_cast<ULONG>(reply.ResultCode));
        // Without the paging control in the final answer there is no telling whether more objects
        // remain, and returning an empty marker would pass a partial result off as complete.
        if (PageSize > 0 && !reply.Paged)
            ProtocolError(L"The directory server \"" + c.host + L"\" sent no further page", LDAP_CONTROL_NOT_FOUND);
        return PageSize > 0 ? reply.Cookie : std::string();
    }
}

} // namespace ldapwire
