// A directory server of the test's own on a loopback address, for what slapd
// cannot be made to do: damaged, endless, repeated or slow answers. It
// takes every sign-in, shows the root entry with the sign-in mechanisms it
// is given (none unless told), and answers every other search by the
// test's script.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// The basic encoding of the answers, written out byte by byte.
std::string Tlv(unsigned char Tag, const std::string& Content);
std::string Octets(const std::string& Text);
// An object of the search Id with the one attribute "name" (raw UTF-8 bytes).
std::string NameEntry(int Id, const std::string& Name);
// An object of the search Id with these attributes, one value each.
std::string Entry(int Id, const std::vector<std::pair<std::string, std::string>>& Attributes);
// The bytes of NameEntry(Id, Name) that come before a name of Length bytes:
// a server sends a huge name after them in pieces.
std::string NameEntryHead(int Id, std::size_t Length);
// A reference of the search Id to another server.
std::string Reference(int Id, const std::string& Url);
// The end of the search Id with its result code, and the paging control
// with Cookie when Paged.
std::string SearchDone(int Id, int Code, const std::string& Cookie, bool Paged = true);

// A search request as the server read it.
struct TDirectorySearch {
    int Id = 0;
    std::string Base;
    bool Paged = false;
    int PageSize = 0;
    std::string Cookie;
};

// The connection a script answers on.
class TDirectoryReply {
public:
    virtual ~TDirectoryReply() = default;
    // False once the client has gone or the server is stopping.
    virtual bool Send(const std::string& Bytes) = 0;
    // Waits Milliseconds, less when the server stops; false when it stopped.
    virtual bool Pause(unsigned Milliseconds) = 0;
    // Waits until Event, an event handle of the test's, is set; false when
    // the server stopped first.
    virtual bool WaitFor(void* Event) = 0;
};

// What the server does with a search; returning false closes the connection.
// A server without a script answers nothing at all, not even the sign-in.
using TDirectoryScript = std::function<bool(const TDirectorySearch& Search, TDirectoryReply& Reply)>;

class TScriptedDirectory {
public:
    // On a port the system picks of 127.0.0.1, or, with Port389, on port 389
    // of a loopback address picked at random (a domain's server is reached
    // there; needs root, as ./test runs).
    explicit TScriptedDirectory(TDirectoryScript Script, bool Port389 = false);
    // Stops the server: every connection closes.
    ~TScriptedDirectory();
    TScriptedDirectory(const TScriptedDirectory&) = delete;
    TScriptedDirectory& operator=(const TScriptedDirectory&) = delete;

    // The mechanisms the root entry lists from now on, as a domain's server
    // lists "GSSAPI", "GSS-SPNEGO", "EXTERNAL" and "DIGEST-MD5".
    void OfferMechanisms(const std::vector<std::string>& Mechanisms);

    // Closes every connection open now, as a server that goes away would;
    // what a test does when the client failed to end a listing itself.
    void DropConnections();

    // "" when the server could not start.
    std::wstring Address() const;
    int Port() const;
    // Searches served so far, root entry reads left out.
    int Searches() const;

private:
    struct TState;
    std::shared_ptr<TState> state_;
};

} // namespace testing_support
