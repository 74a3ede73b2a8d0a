// The directory's own protocol over a plain socket, for reading a directory
// anonymously: the platform's client reads an answer a few bytes at a time,
// each read a round trip through the platform's server under Wine, which
// made a listing of 20,000 computers take many seconds. Here answers arrive
// in large pieces, and every length in them is checked against what holds
// it before anything is taken from it.
#pragma once

#include "SysUtils.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct TDirectoryQuery;

namespace ldapwire {

// An answer that is damaged or not one the protocol allows; the message
// says what was wrong with it.
class EDirectoryReplyError : public EOleException {
public:
    using EOleException::EOleException;
};

// The longest answer taken: one object's values never come near it, and a
// server stating more is refused before it costs memory.
constexpr std::size_t MaxMessageBytes = 16u << 20;

enum class TReplyKind { Bind, Entry, Reference, Done, Notice };

struct TAttribute {
    String Type;
    std::vector<String> Values;
};

struct TReply {
    int MessageId = 0;
    TReplyKind Kind = TReplyKind::Done;
    // An object found.
    String ObjectName;
    std::vector<TAttribute> Attributes;
    // The end of a bind or a search, or a notice from the server.
    int ResultCode = 0;
    String Diagnostic;
    // The end of a search asked for in pages: whether the server answered
    // the paging, and its marker of the next page (empty after the last).
    bool Paged = false;
    std::string Cookie;
};

// The size of the first whole message at the start of Data, its header
// included, or 0 while more bytes are needed. Raises EDirectoryReplyError for
// a header no answer can have, or one stating more than MaxMessageBytes.
std::size_t MessageLength(const unsigned char* Data, std::size_t Size);
// One whole message, as MessageLength measured it.
TReply DecodeMessage(const unsigned char* Data, std::size_t Size);

// Requests. Scopes are the protocol's: 0 the object itself, 2 its subtree.
std::string EncodeAnonymousBind(int MessageId);
std::string EncodeSearch(int MessageId, const String& BaseDN, int Scope, const String& Filter,
                         const std::vector<String>& Attributes, int TimeLimitSeconds, int PageSize,
                         const std::string& Cookie);
std::string EncodeUnbind(int MessageId);

// A connection to one directory server, read anonymously.
class TDirectorySession {
public:
    // Raises EOleException when the server cannot be reached; a timeout of 0
    // waits as long as the system does.
    TDirectorySession(const String& Host, int Port, int ConnectTimeoutSeconds);
    ~TDirectorySession();
    TDirectorySession(const TDirectorySession&) = delete;
    TDirectorySession& operator=(const TDirectorySession&) = delete;

    // The values of one attribute of the server's root entry, which any
    // client may read before it signs in.
    std::vector<String> RootValues(const String& Attribute, int TimeoutSeconds);
    void BindAnonymously(int TimeoutSeconds);
    // One page of a subtree search (the whole search when PageSize is 0):
    // each object found goes to OnEntry. Returns the next page's marker,
    // empty after the last page.
    std::string SearchPage(const TDirectoryQuery& Query, int PageSize, const std::string& Cookie,
                           int TimeoutSeconds, const std::function<void(const TReply&)>& OnEntry);

private:
    struct TConnection;
    std::unique_ptr<TConnection> connection_;
};

} // namespace ldapwire
