// The directory client's answers from a server, which may be hostile: a
// stream of messages taken apart one by one as the client takes them. A
// damaged one is refused with its reason; none may cost more than its size.
#include "ReadFuzz.h"
#include "LdapClient.h"

namespace readfuzz {
namespace {

// Builds one BER element: tag, length, content. Content below 0x80 bytes takes a single length
// byte; longer content takes 0x82 and two length bytes, high byte first, so 300 bytes give 82 01
// 2C. Two length bytes hold at most 65535.
std::string Tlv(unsigned char Tag, const std::string& Content)
{
    std::string out(1, static_cast<char>(Tag));
    if (Content.size() >= 0x80) {
        out += "\x82";
        out += static_cast<char>(Content.size() >> 8);
    }
    out += static_cast<char>(Content.size() & 0xFF);
    return out + Content;
}
std::string Octets(const std::string& Text) { return Tlv(0x04, Text); }
// The value goes into one content byte. BER integers are signed, so it must stay within 0 to 127.
std::string Small(unsigned char Tag, int Value) { return Tlv(Tag, std::string(1, static_cast<char>(Value))); }

std::string Entry(int Id, const std::string& Name, const std::string& System)
{
    const std::string attributes = Tlv(0x30, Octets("name") + Tlv(0x31, Octets(Name))) +
                                   Tlv(0x30, Octets("operatingSystem") + Tlv(0x31, Octets(System)));
    return Tlv(0x30, Small(0x02, Id) + Tlv(0x64, Octets("cn=" + Name + ",dc=example,dc=com") + Tlv(0x30, attributes)));
}

// Ends a search. The paging control's value is itself an encoded sequence of size and cookie, so
// it is wrapped once more as an octet string. An empty cookie tells the client that no page
// follows.
std::string Done(int Id, int Code, const std::string& Cookie)
{
    const std::string paging = Tlv(0x30, Small(0x02, 0) + Octets(Cookie));
    return Tlv(0x30, Small(0x02, Id) + Tlv(0x65, Small(0x0A, Code) + Octets("") + Octets("no such object")) +
                         Tlv(0xA0, Tlv(0x30, Octets("1.2.840.113556.1.4.319") + Octets(paging))));
}

class TDirectoryReplyReader : public TReader {
public:
    std::vector<std::string> Seeds() override
    {
        // A successful bind answer, then a page of two entries with a referral and a cookie, then
        // a non-ASCII name with an empty value and result code 32. The cookie states its length of
        // 4 because it starts with a zero byte, where a plain literal would end.
        return {Tlv(0x30, Small(0x02, 2) + Tlv(0x61, Small(0x0A, 0) + Octets("") + Octets(""))),
                Entry(3, "PC-0001", "Windows 10 Pro") + Entry(3, "SRV-001", "Windows Server 2019") +
                    Tlv(0x30, Small(0x02, 3) + Tlv(0x73, Octets("ldap://other/dc=example,dc=com"))) +
                    Done(3, 0, std::string("\x00\x01\x02\x03", 4)),
                Entry(4, "\xD0\x94\xD0\x98\xD0\xA0-\xD0\x9F\xD0\x9A", "") + Done(4, 32, "")};
    }
    bool Load(const std::string& Bytes, std::string& Outcome) override
    {
        const auto* data = reinterpret_cast<const unsigned char*>(Bytes.data());
        std::size_t at = 0;
        FNames = 0;
        while (at < Bytes.size()) {
            const std::size_t length = ldapwire::MessageLength(data + at, Bytes.size() - at);
            // Zero stands for a message that is not whole. Leaving here also keeps the loop
            // finite, as adding a length of zero would read the same place again.
            if (length == 0) {
                Outcome = "cut within a message";
                return false;
            }
            const ldapwire::TReply reply = ldapwire::DecodeMessage(data + at, length);
            for (const ldapwire::TAttribute& a : reply.Attributes)
                FNames += a.Values.size();
            at += length;
        }
        return true;
    }
    // No decoded message outlives Load, so there is no earlier state that a refused input could
    // have changed.
    std::string Fingerprint() override { return std::string(); }

private:
    std::size_t FNames = 0;
};

} // namespace

std::unique_ptr<TReader> MakeDirectoryReplyReader(const std::wstring&)
{
    return std::make_unique<TDirectoryReplyReader>();
}

} // namespace readfuzz
