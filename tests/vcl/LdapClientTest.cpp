// Our own directory client's answers: damaged ones from a hostile server
// end in a clear error and cost no memory, paging follows the server's
// markers, and the good ones read as the protocol writes them. The answers
// are written here byte by byte; a server that sends damage cannot be made
// of slapd, so a scripted one on a loopback socket plays it.
#include "SocketHandle.h"
#include <gtest/gtest.h>
#include "ADODB.h"
#include "LdapClient.h"
#include <thread>

namespace {

using ldapwire::EDirectoryReplyError;

// The basic encoding, written out independently of the client's encoder.
std::string Tlv(unsigned char Tag, const std::string& Content)
{
    std::string out(1, static_cast<char>(Tag));
    const std::size_t n = Content.size();
    // Lengths below 128 take a single byte. Longer ones get a prefix telling how many length bytes
    // follow: 200 bytes of content give 81 C8, and 300 give 82 01 2C.
    if (n < 0x80) {
        out += static_cast<char>(n);
    } else if (n < 0x100) {
        out += "\x81";
        out += static_cast<char>(n);
    } else {
        // Two length bytes reach 65535. Longer content would lose its high bits here and state a
        // wrong length, so scripted answers have to stay below that.
        out += "\x82";
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n & 0xFF);
    }
    return out + Content;
}
std::string Octets(const std::string& Text) { return Tlv(0x04, Text); }
// The value is written as one signed byte, so only 0 to 127 reads back as given. The message
// numbers and result codes in these tests keep within that.
std::string Small(unsigned char Tag, int Value) { return Tlv(Tag, std::string(1, static_cast<char>(Value))); }

std::string Entry(int Id, const std::string& Name)
{
    // For "PC-1" the value takes 6 bytes with its header, the set around it 8 and the name 6, so
    // the attribute states a length of 14. The damaging tests below search for these very bytes,
    // so a change of layout here moves their targets.
    const std::string attribute = Tlv(0x30, Octets("name") + Tlv(0x31, Octets(Name)));
    return Tlv(0x30, Small(0x02, Id) + Tlv(0x64, Octets("cn=" + Name + ",dc=hostile,dc=test") + Tlv(0x30, attribute)));
}
// Tag chooses which kind of answer carries the result. The two empty strings after the code belong
// to the form: the case "an end without its result" leaves them out and must be refused.
std::string Result(unsigned char Tag, int Id, int Code)
{
    return Tlv(0x30, Small(0x02, Id) + Tlv(Tag, Small(0x0A, Code) + Octets("") + Octets("")));
}
std::string Done(int Id, int Code, const std::string& Cookie, bool Paged)
{
    std::string message = Small(0x02, Id) + Tlv(0x65, Small(0x0A, Code) + Octets("") + Octets(""));
    // Cookie counts only when Paged is set. The marker is encoded twice over: a sequence of a
    // number and the marker is built first, and its bytes then become the content of an octet
    // string inside the control.
    if (Paged) {
        const std::string value = Tlv(0x30, Small(0x02, 0) + Octets(Cookie));
        message += Tlv(0xA0, Tlv(0x30, Octets("1.2.840.113556.1.4.319") + Octets(value)));
    }
    return Tlv(0x30, message);
}
// The root entry's answer: no integrated sign-in offered, so the client reads anonymously.
std::string RootAnswer()
{
    // The object and the end of its search go out as one string, so a single scripted answer
    // serves the client's first request. Both carry message number 1, which the client checks
    // against its own count.
    return Tlv(0x30, Small(0x02, 1) + Tlv(0x64, Octets("") + Tlv(0x30, Tlv(0x30, Octets("supportedSASLMechanisms") +
                                                                             Tlv(0x31, Octets("PLAIN")))))) +
           Done(1, 0, "", false);
}

// Turns each outcome into text so that one table can hold them all: "decoded", "incomplete" when
// MessageLength returns 0, or the decoder's own message. Other exception types pass through and
// fail the test.
std::string Decoded(const std::string& Bytes)
{
    try {
        const auto* data = reinterpret_cast<const unsigned char*>(Bytes.data());
        const std::size_t length = ldapwire::MessageLength(data, Bytes.size());
        if (length == 0)
            return "incomplete";
        ldapwire::DecodeMessage(data, length);
        return "decoded";
    } catch (const EDirectoryReplyError& e) {
        return e.what();
    }
}

TEST(DirectoryReply, DamagedAnswersAreRefusedWithTheirReason)
{
    const std::string good = Entry(3, "PC-1");
    std::string overlongValue = good;  // the value "PC-1" states 100 bytes
    // The name also stands in the object's "cn=" path, so the search runs from the end to find the
    // value itself. The byte before it is its length, 4, which becomes 100 while every outer
    // length stays true.
    overlongValue[overlongValue.rfind("PC-1") - 1] = 100;
    std::string overlongAttribute = good;  // the attribute states more than the object holds
    // The byte before the encoded "name" is the attribute's own length, 14 in a sound answer. 0x7F
    // makes it 127, more than the whole object holds.
    overlongAttribute[overlongAttribute.find(std::string("\x04\x04name", 6)) - 1] = 0x7F;
    std::string wrongValuesTag = good;  // a sequence where the set of values belongs
    // 0x31 is also the character "1", so the length byte 6 is part of the search; without it the
    // "1" of "PC-1" in the path would match first.
    wrongValuesTag[wrongValuesTag.find("\x31\x06")] = 0x30;
    const struct {
        const char* Name;
        std::string Bytes;
        const char* Expected;
    } cases[] = {
        {"a good object", good, "decoded"},
        {"cut inside", good.substr(0, good.size() - 3), "incomplete"},
        {"a value longer than its attribute", overlongValue, "states a length of 100 bytes where"},
        {"attributes longer than the object", overlongAttribute, "states a length of 127 bytes where"},
        {"a wrong tag for the values", wrongValuesTag, "has the tag 0x30 where 0x31 belongs"},
        {"not a message at all", "HTTP/1.1 400 Bad Request\r\n", "begins with the tag 0x48"},
        {"an indefinite length", std::string("\x30\x80\x02\x01\x01\x00\x00", 7), "not a definite length"},
        {"four gigabytes stated", std::string("\x30\x84\xFF\xFF\xFF\xF0\x02\x01\x01", 9), "more than"},
        {"an unknown kind", Tlv(0x30, Small(0x02, 3) + Tlv(0x66, "")), "unknown kind (tag 0x66)"},
        {"a nine-byte message number", Tlv(0x30, Tlv(0x02, std::string(9, '\x01')) + Tlv(0x65, "")),
         "number of 9 bytes"},
        {"an end without its result", Tlv(0x30, Small(0x02, 3) + Tlv(0x65, Small(0x0A, 0))), "ends where"},
        {"a paging control that is not one", Tlv(0x30, Small(0x02, 3) + Tlv(0x65, Small(0x0A, 0) + Octets("") +
                                                     Octets("")) +
                                                     Tlv(0xA0, Tlv(0x30, Octets("1.2.840.113556.1.4.319") +
                                                                            Octets("\x04\x02zz")))),
         "paging control has the tag 0x04"},
    };
    for (const auto& c : cases) {
        // Names the failing row in the output, as all cases share the one expectation below.
        SCOPED_TRACE(c.Name);
        EXPECT_NE(Decoded(c.Bytes).find(c.Expected), std::string::npos) << Decoded(c.Bytes);
    }
}

TEST(DirectoryReply, GoodAnswersReadAsWritten)
{
    const std::string entry = Entry(7, "ДИРЕКТОР-ПК");
    // The Cyrillic name checks the conversion to wide strings and that lengths count bytes, not
    // letters: its 11 characters take 21 bytes in UTF-8.
    ldapwire::TReply reply = ldapwire::DecodeMessage(reinterpret_cast<const unsigned char*>(entry.data()),
                                                     entry.size());
    EXPECT_EQ(reply.MessageId, 7);
    EXPECT_EQ(reply.Kind, ldapwire::TReplyKind::Entry);
    EXPECT_EQ(reply.ObjectName, L"cn=ДИРЕКТОР-ПК,dc=hostile,dc=test");
    ASSERT_EQ(reply.Attributes.size(), 1u);
    EXPECT_EQ(reply.Attributes[0].Type, L"name");
    EXPECT_EQ(reply.Attributes[0].Values, std::vector<String>{L"ДИРЕКТОР-ПК"});

    // A result code other than 0 must come back as data in the reply; decoding alone does not
    // raise it as an error.
    const std::string done = Done(120, 4, "marker", true);
    reply = ldapwire::DecodeMessage(reinterpret_cast<const unsigned char*>(done.data()), done.size());
    EXPECT_EQ(reply.MessageId, 120);
    EXPECT_EQ(reply.Kind, ldapwire::TReplyKind::Done);
    EXPECT_EQ(reply.ResultCode, 4);
    EXPECT_TRUE(reply.Paged);
    EXPECT_EQ(reply.Cookie, "marker");
}

// A directory server on a loopback port that answers each request with the
// next of its scripted answers, keeps the requests it got, and closes the
// connection once the script is done.
class TScriptedServer {
public:
    explicit TScriptedServer(std::vector<std::string> Answers) : answers_(std::move(Answers))
    {
        listener_.Reset(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        // The port stays zero, so the system picks a free one and getsockname reads it back. If
        // any of these calls fails, port_ remains 0 and no thread starts, which the tests can
        // check through Port().
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        if (bind(listener_.Get(), reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(listener_.Get(), 1) != 0 ||
            getsockname(listener_.Get(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
        // Started last, when the listener and port_ are ready, because Serve uses the members from
        // another thread.
        thread_ = std::thread([this] { Serve(); });
    }
    ~TScriptedServer()
    {
        // Without a client the thread still waits in accept; closing the listener ends that wait
        // so the join can finish. The join itself is required, since destroying a joinable
        // std::thread terminates the program.
        listener_.Reset();
        Wait();
    }
    // Until the client has gone.
    void Wait()
    {
        // A test may call Wait itself before the destructor does; the check makes the second call
        // do nothing.
        if (thread_.joinable())
            thread_.join();
    }
    int Port() const { return port_; }
    // Serve fills this list from its own thread, so read it only after Wait has returned.
    const std::vector<std::string>& Requests() const { return requests_; }

private:
    // Serves a single client. Each recv counts as one request and is answered by position in the
    // script, whatever it asks, so the script must follow the client's order: root entry, sign-in,
    // then the pages.
    void Serve()
    {
        TSocketHandle client(accept(listener_.Get(), nullptr, nullptr));
        if (!client)
            return;
        for (const std::string& answer : answers_) {
            char buffer[4096];
            const int n = recv(client.Get(), buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            requests_.emplace_back(buffer, static_cast<std::size_t>(n));
            send(client.Get(), answer.data(), static_cast<int>(answer.size()), 0);
        }
        // Ends only the sending side, so the client reads all answers and then the end of the
        // stream. The loop drains what it still sends until it closes; closing with unread data
        // could reset the connection and lose answers under way. Requests drained here are not
        // kept in requests_.
        shutdown(client.Get(), SD_SEND);
        char rest[256];
        while (recv(client.Get(), rest, sizeof rest, 0) > 0) {
        }
    }

    // Declared before the listener so that it is constructed first and destroyed last, around
    // every use of a socket.
    TSocketLibrary library_;
    TSocketHandle listener_;
    std::vector<std::string> answers_;
    std::vector<std::string> requests_;
    int port_ = 0;
    std::thread thread_;
};

class HostileDirectory : public testing::Test {
protected:
    // Runs a listing of Page Size PageSize against a server answering Answers.
    TADORecordsetPtr List(TScriptedServer& Server, int PageSize = 1000)
    {
        TOwned<TComponent> owner(New<TComponent>(nullptr));
        auto* connection = New<TADOConnection>(owner.get());
        auto* command = New<TADOCommand>(owner.get());
        connection->SetProvider(L"ADsDSOObject");
        // The page size is set as the command is about to run. The handler captures List's
        // parameter by reference, which holds because Execute runs within this call and the
        // owner's components do not outlive it.
        connection->OnWillExecute = [&](TADOConnection*, String&, TADOCommand* c) {
            c->Properties(L"Page Size").SetValue(PageSize);
        };
        command->SetConnection(connection);
        // Bounds the wait, so a client stuck on a damaged answer fails the test instead of hanging
        // it.
        command->SetCommandTimeout(20);
        command->SetCommandText(L"select Name from 'LDAP://127.0.0.1:" + IntToStr(Server.Port()) +
                                L"/dc=hostile,dc=test' where objectclass='computer'");
        return command->Execute();
    }
    // The message of the error the listing raised, or "" when it raised none.
    std::string ErrorOf(TScriptedServer& Server)
    {
        try {
            List(Server);
        } catch (const EOleException& e) {
            // Only EOleException counts as a clear error; any other type escapes and fails the
            // test.
            return e.what();
        }
        return std::string();
    }
};

TEST_F(HostileDirectory, DamagedAnswersEndTheListingWithAClearError)
{
    // The client numbers its requests from 1: root entry 1, sign-in 2, first page 3. Apart from
    // the cases that damage this on purpose, each answer must carry the number of its request.
    const std::string bind = Result(0x61, 2, 0);
    const std::string entry = Entry(3, "PC-1");
    std::string overlong = entry;
    overlong[overlong.rfind("PC-1") - 1] = 100;
    std::string wrongTag = entry;
    wrongTag[wrongTag.find("\x31\x06")] = 0x30;
    // Where a Done follows a damaged object, more bytes are there to read, so the error has to
    // come from the decoding and not from a closed connection. The stated gigabyte is 0x40000000
    // bytes with only nine sent, so it must be refused from the header alone. In the last case the
    // object is sound, yet an end without the paging control must raise an error, not pass as a
    // complete list.
    const struct {
        const char* Name;
        std::vector<std::string> Answers;
        const char* Expected;
    } cases[] = {
        {"closed within an object", {RootAnswer(), bind, entry.substr(0, entry.size() - 5)},
         "closed the connection within an answer"},
        {"closed before the answer", {RootAnswer()}, "closed the connection before the answer came"},
        {"a value longer than its attribute", {RootAnswer(), bind, overlong + Done(3, 0, "", true)},
         "states a length of 100 bytes"},
        {"a wrong tag", {RootAnswer(), bind, wrongTag + Done(3, 0, "", true)}, "has the tag 0x30 where 0x31"},
        {"a gigabyte stated", {RootAnswer(), bind, std::string("\x30\x84\x40\x00\x00\x00\x02\x01\x03", 9)},
         "more than"},
        {"an answer to another request", {RootAnswer(), bind, Done(9, 0, "", true)}, "answer to the request 9"},
        {"a search end for the sign-in", {RootAnswer(), Done(2, 0, "", false)}, "not one a sign-in has"},
        {"no paging in the answer", {RootAnswer(), bind, entry + Done(3, 0, "", false)}, "sent no further page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case gets a fresh server and port, as a server plays its script once.
        TScriptedServer server(c.Answers);
        ASSERT_NE(server.Port(), 0);
        const std::string error = ErrorOf(server);
        // Whatever the damage, the message must also name the server it came from.
        EXPECT_NE(error.find("\"127.0.0.1\""), std::string::npos) << error;
        EXPECT_NE(error.find(c.Expected), std::string::npos) << error;
    }
}

TEST_F(HostileDirectory, PagesFollowTheServersMarkers)
{
    // The second page holds one object although the page size is 2. A short page must not end the
    // listing; only the empty marker of the third page does.
    TScriptedServer server({RootAnswer(), Result(0x61, 2, 0),
                            Entry(3, "PC-1") + Entry(3, "PC-2") + Done(3, 0, "second-page", true),
                            Entry(4, "PC-3") + Done(4, 0, "third-page", true),
                            Entry(5, "PC-4") + Done(5, 0, "", true)});
    TADORecordsetPtr rs = List(server, 2);
    // Pages of 2, 1 and 1 objects join into one recordset of 4 rows, in the order the server sent
    // them.
    ASSERT_EQ(rs->RecordCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rs->Value(i, 0).value_or(L"<null>"), L"PC-" + IntToStr(i + 1));
    // Each later page's request carries the marker the page before it ended with.
    server.Wait();
    // Root entry, sign-in and three pages make five requests. Wait came back only because the
    // client closed its connection, although the recordset is still held.
    ASSERT_EQ(server.Requests().size(), 5u);
    // Both markers contain "page", so this one search shows that the first page's request carries
    // neither.
    EXPECT_EQ(server.Requests()[2].find("page"), std::string::npos);
    EXPECT_NE(server.Requests()[3].find("second-page"), std::string::npos);
    EXPECT_NE(server.Requests()[4].find("third-page"), std::string::npos);
}

} // namespace
