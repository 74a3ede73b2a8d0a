// The directory client behind the ADO stand-in: finds the server, signs in
// and runs a paged subtree search, all through the platform's LDAP client.
// The talk with the server runs on a thread of its own, which the command
// leaves at once when it is cancelled or its time-out passes: a call into
// the platform's client cannot be interrupted, and a server may never answer.
#include "ADODB.h"
#include "ScopeExit.h"
#include <winldap.h>
#include <winber.h>
#include <dsgetdc.h>
#include <lmcons.h>
#include <lmapibuf.h>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cwctype>
#include <mutex>
#include <set>
#include <thread>

namespace {

struct LdapUnbind {
    void operator()(LDAP* ld) const { ldap_unbind(ld); }
};
struct MessageFree {
    void operator()(LDAPMessage* m) const { ldap_msgfree(m); }
};
struct ControlFree {
    void operator()(LDAPControlW* c) const { ldap_control_freeW(c); }
};
struct ControlsFree {
    void operator()(LDAPControlW** c) const { ldap_controls_freeW(c); }
};
struct BervalFree {
    void operator()(berval* b) const { ber_bvfree(b); }
};
struct BervalsFree {
    void operator()(berval** v) const { ldap_value_free_len(v); }
};
using LdapPtr = std::unique_ptr<LDAP, LdapUnbind>;
using MessagePtr = std::unique_ptr<LDAPMessage, MessageFree>;
using BervalsPtr = std::unique_ptr<berval*, BervalsFree>;

// The wide LDAP functions take writable pointers but never write through them.
PWCHAR W(const String& s) { return const_cast<PWCHAR>(s.c_str()); }

[[noreturn]] void DirectoryError(const String& what, ULONG code)
{
    const wchar_t* text = ldap_err2stringW(code);
    throw EOleException(what + L": " + (text && *text ? String(text) : String(L"error")) + L" (LDAP " +
                        IntToStr(code) + L")");
}

// The DNS name of the domain a distinguished name lies in: its dc= values
// joined by dots ("ou=PCs,dc=corp,dc=example" gives "corp.example").
String DomainOfDN(const String& dn)
{
    String domain;
    std::size_t i = 0;
    while (i < dn.size()) {
        String type, value;
        while (i < dn.size() && dn[i] != L'=' && dn[i] != L',')
            type += dn[i++];
        if (i < dn.size() && dn[i] == L'=')
            ++i;
        while (i < dn.size() && dn[i] != L',' && dn[i] != L'+') {
            if (dn[i] == L'\\' && i + 1 < dn.size()) {
                auto hex = [](wchar_t c) { return std::iswxdigit(c) != 0; };
                if (i + 2 < dn.size() && hex(dn[i + 1]) && hex(dn[i + 2])) {
                    value += static_cast<wchar_t>(std::stoi(dn.substr(i + 1, 2), nullptr, 16));
                    i += 3;
                    continue;
                }
                ++i;
            }
            value += dn[i++];
        }
        while (i < dn.size() && dn[i] != L',')
            ++i;  // further values of a multi-valued name
        if (i < dn.size())
            ++i;
        while (!type.empty() && type.front() == L' ')
            type.erase(type.begin());
        if (SameText(type, L"dc") && !value.empty())
            domain += (domain.empty() ? L"" : L".") + value;
    }
    return domain;
}

// A path without a server goes to a directory server of the domain its
// object lies in: the platform's domain-controller locator first (DNS
// service records), else the domain's own DNS name, whose address records
// name its directory servers too.
String LocateDirectoryServer(const String& baseDN)
{
    String domain = DomainOfDN(baseDN);
    PDOMAIN_CONTROLLER_INFOW info = nullptr;
    DWORD rc = DsGetDcNameW(nullptr, domain.empty() ? nullptr : domain.c_str(), nullptr, nullptr,
                            DS_DIRECTORY_SERVICE_REQUIRED | DS_RETURN_DNS_NAME, &info);
    if (rc == ERROR_SUCCESS && info) {
        String server = info->DomainControllerName ? info->DomainControllerName : L"";
        NetApiBufferFree(info);
        while (!server.empty() && server.front() == L'\\')
            server.erase(server.begin());
        if (!server.empty())
            return server;
    }
    if (!domain.empty())
        return domain;
    throw EOleException(L"No directory server was found for \"" + baseDN + L"\": " + SysErrorMessage(rc));
}

// What a command and the thread that talks to the server for it share. The
// command may leave before the thread ends; the thread then stops at its next
// look at Left, or when the call it is in returns, and the last of the two
// frees this.
struct TListing {
    TListing(const TDirectoryQuery& query, int pageSize, int connectionTimeout)
        : Query(query), PageSize(pageSize), ConnectionTimeout(connectionTimeout)
    {
    }
    const TDirectoryQuery Query;
    const int PageSize;
    const int ConnectionTimeout;
    const TKernelHandle Reached{CreateEventW(nullptr, TRUE, FALSE, nullptr)};  // signed in
    const TKernelHandle Done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<bool> Left{false};

    std::mutex Lock;  // for the three below
    String Host;
    TADORecordsetPtr Records;
    std::exception_ptr Failure;

    String HostName()
    {
        std::lock_guard<std::mutex> hold(Lock);
        return !Host.empty() ? Host : !Query.Server.empty() ? Query.Server : L"the server of " + Query.BaseDN;
    }
};

// How often a wait for the server looks whether the command has left.
constexpr int LookMilliseconds = 100;

// The next answer to the request Id, or null once the command has left.
MessagePtr NextAnswer(TListing& listing, LDAP* ld, ULONG id, ULONG& type, const String& host)
{
    for (;;) {
        if (listing.Left)
            return nullptr;
        l_timeval look{0, LookMilliseconds * 1000};
        LDAPMessage* raw = nullptr;
        type = ldap_result(ld, id, LDAP_MSG_ONE, &look, &raw);
        MessagePtr answer(raw);
        if (type == static_cast<ULONG>(-1))
            throw EOleException(L"The directory server \"" + host +
                                L"\" sent an answer that cannot be read, or ended the connection within one");
        if (type != 0)
            return answer;
    }
}

LdapPtr Connect(const String& host, int port, int timeout)
{
    LdapPtr ld(ldap_initW(W(host), port ? static_cast<ULONG>(port) : LDAP_PORT));
    if (!ld)
        DirectoryError(L"Cannot open a directory session for \"" + host + L"\"", LdapGetLastError());
    ULONG version = LDAP_VERSION3;
    ldap_set_optionW(ld.get(), LDAP_OPT_PROTOCOL_VERSION, &version);
    ldap_set_optionW(ld.get(), LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    // The host is a server already, not a domain to look up again.
    ldap_set_optionW(ld.get(), LDAP_OPT_AREC_EXCLUSIVE, LDAP_OPT_ON);
    l_timeval wait{timeout, 0};
    ULONG rc = ldap_connect(ld.get(), timeout > 0 ? &wait : nullptr);
    if (rc != LDAP_SUCCESS)
        DirectoryError(L"The directory server \"" + host + L"\" cannot be reached", rc);
    return ld;
}

// Signs in as the signed-in user through the platform's integrated sign-in.
// A server that offers none could not take the user's credentials anyway:
// then the session reads anonymously. False when the command left meanwhile.
bool SignIn(TListing& listing, LDAP* ld, const String& host)
{
    // Domain servers may refuse a sign-in that is neither signed nor sealed.
    ldap_set_optionW(ld, LDAP_OPT_SIGN, LDAP_OPT_ON);
    ldap_set_optionW(ld, LDAP_OPT_ENCRYPT, LDAP_OPT_ON);
    // The signed-in user is named by an identity whose user, domain and
    // password are all absent (absent, not empty: empty ones ask for an
    // anonymous session). Without any identity the platform's client here
    // reads the user's name through a null pointer and stops the program as
    // soon as the server lists a mechanism that asks for one, as a domain's
    // servers do; given this one it refuses the sign-in instead.
    SEC_WINNT_AUTH_IDENTITY_W signedIn{};
    signedIn.Flags = SEC_WINNT_AUTH_IDENTITY_UNICODE;
    ULONG rc = ldap_bind_sW(ld, nullptr, reinterpret_cast<PWCHAR>(&signedIn), LDAP_AUTH_NEGOTIATE);
    if (rc == LDAP_SUCCESS)
        return !listing.Left;
    if (rc == LDAP_SERVER_DOWN || rc == LDAP_TIMEOUT || rc == LDAP_CONNECT_ERROR)
        DirectoryError(L"The directory server \"" + host + L"\" cannot be reached", rc);
    ldap_set_optionW(ld, LDAP_OPT_SIGN, LDAP_OPT_OFF);
    ldap_set_optionW(ld, LDAP_OPT_ENCRYPT, LDAP_OPT_OFF);
    const ULONG id = ldap_simple_bindW(ld, nullptr, nullptr);
    if (id == static_cast<ULONG>(-1))
        DirectoryError(L"The directory server \"" + host + L"\" refused the sign-in", LdapGetLastError());
    ULONG type = 0;
    MessagePtr answer = NextAnswer(listing, ld, id, type, host);
    if (!answer)
        return false;
    ULONG code = 0;
    rc = type == LDAP_RES_BIND ? ldap_parse_resultW(ld, answer.get(), &code, nullptr, nullptr, nullptr, nullptr, FALSE)
                               : static_cast<ULONG>(LDAP_DECODING_ERROR);
    if (rc != LDAP_SUCCESS || code != LDAP_SUCCESS)
        DirectoryError(L"The directory server \"" + host + L"\" refused the sign-in", rc != LDAP_SUCCESS ? rc : code);
    return true;
}

// A value as the server sent it: UTF-8 of its stated length, a NUL or any
// other character included. Bytes that are not UTF-8 read as U+FFFD.
String DecodeValue(const berval& value)
{
    if (value.bv_len == 0)
        return String();
    const int bytes = static_cast<int>(std::min<ULONG>(value.bv_len, INT_MAX));
    String text(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, value.bv_val, bytes, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, value.bv_val, bytes, text.data(), static_cast<int>(text.size()));
    return text;
}

// The most characters the domain directory's schema lets an attribute hold,
// where it bounds one that listings read: an object's name, the value of
// its naming attribute, holds at most 255. A longer value is none that the
// directory holds, so it is damage, refused before it is decoded or kept.
const struct {
    const wchar_t* Attribute;
    std::size_t Characters;
} kValueBounds[] = {
    {L"name", 255},
};

std::size_t MostCharactersOf(const String& attribute)
{
    for (const auto& bound : kValueBounds)
        if (SameText(attribute, bound.Attribute))
            return bound.Characters;
    return SIZE_MAX;
}

// Characters as the directory counts them: a pair of surrogates is one.
std::size_t CharactersIn(const String& text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] >= 0xDC00 && text[i] <= 0xDFFF && i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF))
            ++count;
    return count;
}

// The memory a record takes in the record set, its strings' own included.
std::size_t HeldBytes(const std::vector<std::optional<String>>& record)
{
    std::size_t bytes = sizeof record + record.size() * sizeof(std::optional<String>);
    for (const std::optional<String>& value : record)
        if (value)
            bytes += value->capacity() * sizeof(wchar_t);
    return bytes;
}

struct AttributeFree {
    void operator()(PWCHAR a) const { ldap_memfreeW(a); }
};
struct BerFree {
    void operator()(BerElement* b) const { ber_free(b, 0); }
};

// The fields of an object: each the first value of its attribute. Every
// attribute the object holds is walked, so that one the client cannot take
// apart ends the listing instead of passing for a missing one.
std::vector<std::optional<String>> ReadRecord(LDAP* ld, LDAPMessage* entry, const std::vector<String>& attributes,
                                              const String& host)
{
    std::vector<std::optional<String>> record(attributes.size());
    ULONG error = LDAP_SUCCESS;
    ldap_set_optionW(ld, LDAP_OPT_ERROR_NUMBER, &error);
    BerElement* position = nullptr;
    std::unique_ptr<WCHAR, AttributeFree> name(ldap_first_attributeW(ld, entry, &position));
    const std::unique_ptr<BerElement, BerFree> walk(position);
    for (; name; name.reset(ldap_next_attributeW(ld, entry, position))) {
        for (std::size_t i = 0; i < attributes.size(); ++i) {
            if (record[i] || !SameText(attributes[i], name.get()))
                continue;
            // Single values are all a field holds; a further value is left out.
            BervalsPtr values(ldap_get_values_lenW(ld, entry, name.get()));
            if (!values)
                DirectoryError(L"The directory server \"" + host + L"\" sent a damaged value of \"" +
                                   String(name.get()) + L"\"",
                               LDAP_DECODING_ERROR);
            if (!values.get()[0])
                continue;
            const berval& value = *values.get()[0];
            // UTF-8 takes at most four bytes a character, and a byte that
            // is not UTF-8 reads as one: a longer value is not decoded.
            const std::size_t most = MostCharactersOf(attributes[i]);
            const auto tooLong = [&] {
                return EOleException(L"The directory server \"" + host + L"\" sent a value of \"" + attributes[i] +
                                     L"\" longer than the " + IntToStr(static_cast<Int64>(most)) +
                                     L" characters a directory holds in it");
            };
            if (most != SIZE_MAX && value.bv_len / 4 > most)
                throw tooLong();
            String text = DecodeValue(value);
            if (most != SIZE_MAX && CharactersIn(text) > most)
                throw tooLong();
            record[i] = std::move(text);
        }
    }
    ldap_get_optionW(ld, LDAP_OPT_ERROR_NUMBER, &error);
    if (error != LDAP_SUCCESS)
        DirectoryError(L"The directory server \"" + host + L"\" sent a damaged object", error);
    return record;
}

[[noreturn]] void SearchError(const String& host, ULONG code)
{
    if (code == LDAP_SIZELIMIT_EXCEEDED)
        DirectoryError(L"The directory server \"" + host +
                           L"\" holds more objects than it returns in one answer; the command's "
                           L"\"Page Size\" asks for them in pages",
                       code);
    DirectoryError(L"The directory search on \"" + host + L"\" failed", code);
}

// The most a listing keeps of what a server sends, its records' memory: a
// program of 32 bits addresses 2 GB, and the names a listing finds are held
// about four times on their way into the list. A domain of 200,000
// computers whose names take the most a name holds and whose systems are as
// long again comes to 225 MB; real ones to a tenth of that.
constexpr std::size_t MostHeldBytes = 256u << 20;

// A server reads a request of at most 10 MB (a domain's servers by
// default), so a page marker longer than that could never be sent back.
constexpr ULONG MostMarkerBytes = 10u << 20;

// An answer without pages holds the objects a listing can keep, and a
// reference for each naming context below the base: a few for each domain
// of a forest, which has thousands at most.
constexpr std::size_t MostReferencesInAnAnswer = 10000;

// One page of the search: its objects go into Records, their memory added
// to Held. Returns the marker of the next page (empty after the last), or
// null once the command left.
std::unique_ptr<berval, BervalFree> SearchPage(TListing& listing, LDAP* ld, const String& host,
                                               const berval* cookie, TADORecordset& records, std::size_t& held,
                                               bool& left)
{
    const TDirectoryQuery& query = listing.Query;
    std::vector<PWCHAR> attrs;
    for (const String& a : query.Attributes)
        attrs.push_back(W(a));
    attrs.push_back(nullptr);

    PLDAPControlW page = nullptr;
    if (listing.PageSize > 0) {
        ULONG rc = ldap_create_page_controlW(ld, static_cast<ULONG>(listing.PageSize), const_cast<berval*>(cookie),
                                             TRUE, &page);
        if (rc != LDAP_SUCCESS)
            DirectoryError(L"Cannot ask \"" + host + L"\" for pages", rc);
    }
    std::unique_ptr<LDAPControlW, ControlFree> pageOwner(page);
    PLDAPControlW controls[] = {page, nullptr};
    ULONG id = 0;
    ULONG rc = ldap_search_extW(ld, W(query.BaseDN), LDAP_SCOPE_SUBTREE, W(query.Filter), attrs.data(), 0,
                                page ? controls : nullptr, nullptr, 0, 0, &id);
    if (rc != LDAP_SUCCESS)
        SearchError(host, rc);

    // A page holds at most the objects asked for, and as many references to
    // other servers: a server that sends more would fill the memory.
    const auto most = static_cast<std::size_t>(listing.PageSize);
    std::size_t objects = 0, others = 0;
    for (;;) {
        ULONG type = 0;
        MessagePtr answer = NextAnswer(listing, ld, id, type, host);
        if (!answer) {
            left = true;
            ldap_abandon(ld, id);
            return nullptr;
        }
        if (type == LDAP_RES_SEARCH_RESULT) {
            ULONG code = 0;
            PLDAPControlW* serverControls = nullptr;
            rc = ldap_parse_resultW(ld, answer.get(), &code, nullptr, nullptr, nullptr, &serverControls, FALSE);
            std::unique_ptr<PLDAPControlW, ControlsFree> serverOwner(serverControls);
            if (rc != LDAP_SUCCESS || code != LDAP_SUCCESS)
                SearchError(host, rc != LDAP_SUCCESS ? rc : code);
            if (!page)
                return nullptr;
            berval* next = nullptr;
            ULONG estimate = 0;
            rc = ldap_parse_page_controlW(ld, serverControls, &estimate, &next);
            std::unique_ptr<berval, BervalFree> marker(next);
            if (rc != LDAP_SUCCESS)
                DirectoryError(L"The directory server \"" + host + L"\" sent no further page", rc);
            if (marker && marker->bv_len > MostMarkerBytes)
                throw EOleException(L"The directory server \"" + host + L"\" sent a page marker of " +
                                    IntToStr(static_cast<Int64>(marker->bv_len)) +
                                    L" bytes, longer than any request a server takes back");
            return marker;
        }
        const bool object = type == LDAP_RES_SEARCH_ENTRY;
        if (most > 0 && ++(object ? objects : others) > most) {
            ldap_abandon(ld, id);
            throw EOleException(L"The directory server \"" + host + L"\" sent more than the " +
                                IntToStr(listing.PageSize) + L" objects asked for in one page");
        }
        if (most == 0 && !object && ++others > MostReferencesInAnAnswer) {
            ldap_abandon(ld, id);
            throw EOleException(L"The directory server \"" + host + L"\" sent more than " +
                                IntToStr(static_cast<Int64>(MostReferencesInAnAnswer)) +
                                L" references to other servers in one answer");
        }
        if (!object)
            continue;
        std::vector<std::optional<String>> record = ReadRecord(ld, answer.get(), query.Attributes, host);
        held += HeldBytes(record);
        if (held > MostHeldBytes) {
            ldap_abandon(ld, id);
            throw EOleException(L"The directory server \"" + host + L"\" sent more than the " +
                                IntToStr(static_cast<Int64>(MostHeldBytes >> 20)) + L" MB one listing holds");
        }
        records.AddRecord(std::move(record));
    }
}

// Two independent 64-bit hashes of a page marker: a repeat is found without
// keeping the marker, and two markers that differ pass for one only by chance.
using TMarkerDigest = std::pair<std::uint64_t, std::uint64_t>;

TMarkerDigest DigestOf(const berval& marker)
{
    std::uint64_t a = 0xCBF29CE484222325ULL, b = 0x84222325CBF29CE4ULL ^ marker.bv_len;
    for (ULONG i = 0; i < marker.bv_len; ++i) {
        const auto byte = static_cast<unsigned char>(marker.bv_val[i]);
        a = (a ^ byte) * 0x100000001B3ULL;
        b = (b + byte + 1) * 0x9E3779B97F4A7C15ULL;
        b ^= b >> 29;
    }
    return {a, b};
}

// A page holds the objects asked for, fewer only when it is the last, when
// the server's time for one page has passed (possibly with no object in it),
// or when the server's own most a page is lower, which no directory server
// sets below ten. So a listing reads at most a hundred pages beyond one per
// ten objects found (per object where pages of fewer are asked for): a
// server that sends few objects a page, or none, cannot keep it going.
constexpr int MostPagesBeyondObjects = 100;
constexpr int FewestObjectsAPage = 10;

// The thread's work: every page in turn, each asking for the one after the
// page before it. A marker sent again would ask for a page already read.
void Run(TListing& listing)
{
    const TDirectoryQuery& query = listing.Query;
    const String host = query.Server.empty() ? LocateDirectoryServer(query.BaseDN) : query.Server;
    {
        std::lock_guard<std::mutex> hold(listing.Lock);
        listing.Host = host;
    }
    LdapPtr ld = Connect(host, query.Port, listing.ConnectionTimeout);
    if (listing.Left || !SignIn(listing, ld.get(), host))
        return;
    SetEvent(listing.Reached.Get());

    auto records = std::make_shared<TADORecordset>(query.Attributes);
    // A digest of each marker, not the marker: a server chooses their size.
    // The pages are bounded by the objects found, and those by their memory.
    std::set<TMarkerDigest> markers;
    const int objectsAPage = std::clamp(listing.PageSize, 1, FewestObjectsAPage);
    int pages = 0;
    std::size_t held = 0;
    std::unique_ptr<berval, BervalFree> cookie;
    for (;;) {
        bool left = false;
        std::unique_ptr<berval, BervalFree> next =
            SearchPage(listing, ld.get(), host, cookie.get(), *records, held, left);
        if (left)
            return;
        if (!next || next->bv_len == 0)
            break;
        if (!markers.insert(DigestOf(*next)).second)
            throw EOleException(L"The directory server \"" + host +
                                L"\" sent the marker of a page it had sent before: the listing would not end");
        const int objects = records->RecordCount();
        if (++pages > MostPagesBeyondObjects + objects / objectsAPage)
            throw EOleException(L"The directory server \"" + host + L"\" sent " + IntToStr(pages) + L" pages for " +
                                IntToStr(objects) + (objects == 1 ? L" object" : L" objects") + L", fewer than " +
                                IntToStr(objectsAPage) + L" a page: the listing would not end");
        cookie = std::move(next);
    }
    std::lock_guard<std::mutex> hold(listing.Lock);
    listing.Records = std::move(records);
}

} // namespace

TADORecordsetPtr RunDirectoryQuery(const TDirectoryQuery& Query, int PageSize, int CommandTimeout,
                                   int ConnectionTimeout, HANDLE Cancelled)
{
    const ULONGLONG start = GetTickCount64();
    auto listing = std::make_shared<TListing>(Query, PageSize, ConnectionTimeout);
    if (!listing->Reached || !listing->Done)
        RaiseLastOSError();
    std::thread([listing] {
        try {
            Run(*listing);
        } catch (...) {
            std::lock_guard<std::mutex> hold(listing->Lock);
            listing->Failure = std::current_exception();
        }
        SetEvent(listing->Done.Get());
    }).detach();
    // However the command ends, the thread stops at its next look.
    const TScopeExit leave([&] { listing->Left = true; });

    // The command's time-out bounds the whole command, the connection's the
    // way to the server and the sign-in.
    const auto deadline = [start](int seconds) {
        return seconds > 0 ? start + static_cast<ULONGLONG>(seconds) * 1000 : ULLONG_MAX;
    };
    const ULONGLONG commandEnd = deadline(CommandTimeout);
    const ULONGLONG connectionEnd = deadline(ConnectionTimeout);
    bool reached = false;
    for (;;) {
        std::vector<HANDLE> handles{listing->Done.Get()};
        if (Cancelled)
            handles.push_back(Cancelled);
        if (!reached)
            handles.push_back(listing->Reached.Get());
        const ULONGLONG end = reached ? commandEnd : std::min(commandEnd, connectionEnd);
        const ULONGLONG now = GetTickCount64();
        const DWORD wait = end == ULLONG_MAX ? INFINITE : end > now ? static_cast<DWORD>(end - now) : 0;
        const DWORD woke = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, wait);
        if (woke == WAIT_FAILED)
            RaiseLastOSError();
        if (woke == WAIT_TIMEOUT) {
            if (GetTickCount64() >= commandEnd)
                throw EOleException(L"The directory server \"" + listing->HostName() +
                                    L"\" did not finish the command within its time-out of " +
                                    IntToStr(CommandTimeout) + L" s");
            throw EOleException(L"The directory server \"" + listing->HostName() +
                                L"\" could not be reached and signed in to within the connection's time-out of " +
                                IntToStr(ConnectionTimeout) + L" s");
        }
        const HANDLE signalled = handles[woke - WAIT_OBJECT_0];
        if (signalled == listing->Done.Get())
            break;
        if (signalled == Cancelled)
            Abort();
        reached = true;
    }
    std::lock_guard<std::mutex> hold(listing->Lock);
    if (listing->Failure)
        std::rethrow_exception(listing->Failure);
    return listing->Records;
}
