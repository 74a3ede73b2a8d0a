// The ADO stand-in against the test directory server that ./test starts
// (tools/ldap): paging, both kinds of path, wide values, and the failures;
// and against scripted servers that answer what slapd never would.
#include <gtest/gtest.h>
#include "ADODB.h"
#include "MemorySupport.h"
#include "ScriptedDirectory.h"
#include "TestSupport.h"
#include "UniqueHandle.h"
#include <tlhelp32.h>
#include <atomic>
#include <set>
#include <thread>

namespace {

class DirectoryCommand : public testing::Test {
protected:
    void SetUp() override
    {
        address = testing_support::TestDirectoryAddress();
        ASSERT_FALSE(address.empty()) << "the test directory runs only under ./test";
        connection->SetProvider(L"ADsDSOObject");
        command->SetConnection(connection);
        command->SetCommandTimeout(0);
    }

    TADORecordsetPtr Run(const String& text)
    {
        command->SetCommandText(text);
        return command->Execute();
    }

    std::vector<String> Column(const TADORecordsetPtr& rs, const String& field)
    {
        std::vector<String> values;
        int column = rs->FieldIndex(field);
        for (int r = 0; r < rs->RecordCount(); ++r)
            values.push_back(rs->Value(r, column).value_or(L"<null>"));
        std::sort(values.begin(), values.end());
        return values;
    }

    String address;
    TOwned<TComponent> owner{New<TComponent>(nullptr)};
    TADOConnection* connection = New<TADOConnection>(owner.get());
    TADOCommand* command = New<TADOCommand>(owner.get());
};

TEST_F(DirectoryCommand, PagesBringBackMoreObjectsThanOneAnswerHolds)
{
    const String text = L"select Name from 'LDAP://big.example.net/dc=big,dc=example,dc=net' "
                        L"where objectclass='computer'";
    // The server answers at most 1,000 objects at once.
    EXPECT_THROW(Run(text), EOleException);

    // Two pages of the program's size, and thirteen of a hundred.
    for (int pageSize : {1000, 100}) {
        SCOPED_TRACE(pageSize);
        int calls = 0;
        connection->OnWillExecute = [&](TADOConnection*, String&, TADOCommand* c) {
            ++calls;
            c->Properties(L"Page Size").SetValue(pageSize);
        };
        TADORecordsetPtr rs = Run(text);
        EXPECT_EQ(calls, 1);
        ASSERT_EQ(rs->RecordCount(), 1210);
        std::vector<String> names = Column(rs, L"Name");
        EXPECT_EQ(std::set<String>(names.begin(), names.end()).size(), 1210u);
        EXPECT_EQ(names.front(), L"PC-0001");
        EXPECT_EQ(names.back(), L"SRV-060");
    }
}

TEST_F(DirectoryCommand, ServerAndServerlessPathsReadTheSameWideValues)
{
    const String where = L" where objectclass='computer' and operatingsystem='*server*'";
    TADORecordsetPtr byAddress = Run(L"select Name, operatingsystem from 'LDAP://" + address +
                                     L":389/dc=example,dc=com'" + where);
    // Without a server part the locator finds the domain's server by its name.
    TADORecordsetPtr byDomain = Run(L"select Name, operatingsystem from 'LDAP://dc=example,dc=com'" + where);

    const std::vector<String> servers{L"<null>", L"DC01", L"SRV-FILE", L"srv-mail"};
    EXPECT_EQ(Column(byAddress, L"name"), servers);
    EXPECT_EQ(Column(byDomain, L"Name"), servers);
    EXPECT_EQ(Column(byDomain, L"operatingsystem"),
              (std::vector<String>{L"Windows Server 2012 R2 Standard", L"Windows Server 2019 Standard",
                                   L"Windows Server 2022 Datacenter", L"windows server 2016 datacenter"}));

    TADORecordsetPtr cyrillic =
        Run(L"select Name from 'LDAP://dc=example,dc=com' where name='ДИРЕКТОР*'");
    EXPECT_EQ(Column(cyrillic, L"Name"), (std::vector<String>{L"ДИРЕКТОР-ПК"}));
}

TEST_F(DirectoryCommand, FilterTextInAValueCannotWidenTheSearch)
{
    TADORecordsetPtr rs = Run(L"select Name from 'LDAP://dc=example,dc=com' "
                              L"where objectclass='computer' and name='none)(|(name=*'");
    EXPECT_EQ(rs->RecordCount(), 0);
}

TEST_F(DirectoryCommand, UnreachableOrMissingDirectoriesRaise)
{
    const String paths[] = {
        L"LDAP://offline.example.com/dc=example,dc=com",  // nothing listens there
        L"LDAP://dc=nowhere,dc=invalid",                  // no such domain
        L"LDAP://o=nowhere",                              // no domain to locate
        L"LDAP://" + address + L"/dc=missing,dc=com",     // the server lacks the object
    };
    for (const String& path : paths) {
        SCOPED_TRACE(testing::Message() << std::string(path.begin(), path.end()));
        EXPECT_THROW(Run(L"select Name from '" + path + L"'"), EOleException);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Servers that slapd cannot play: a scripted one on a loopback port.

namespace {

using testing_support::NameEntry;
using testing_support::SearchDone;
using testing_support::TDirectoryReply;
using testing_support::TDirectorySearch;
using testing_support::TScriptedDirectory;

class HostileDirectory : public testing::Test {
protected:
    // Lists the computers of Server with the page size and time-out given.
    TADORecordsetPtr List(TScriptedDirectory& Server, int PageSize = 1000, int CommandTimeout = 0)
    {
        EXPECT_NE(Server.Port(), 0) << "the scripted server did not start";
        connection->OnWillExecute = [PageSize](TADOConnection*, String&, TADOCommand* c) {
            c->Properties(L"Page Size").SetValue(PageSize);
        };
        command->SetConnection(connection);
        command->SetCommandTimeout(CommandTimeout);
        command->SetCommandText(L"select " + attributes + L" from 'LDAP://127.0.0.1:" + IntToStr(Server.Port()) +
                                L"/dc=hostile,dc=test' where objectclass='computer'");
        return command->Execute();
    }
    // The message of the error the listing raised, or "" when it raised none.
    std::string ErrorOf(TScriptedDirectory& Server, int PageSize = 1000, int CommandTimeout = 0)
    {
        try {
            List(Server, PageSize, CommandTimeout);
        } catch (const EOleException& e) {
            return e.what();
        }
        return std::string();
    }

    void SetUp() override { connection->SetProvider(L"ADsDSOObject"); }

    String attributes = L"Name";  // what the listing selects
    TOwned<TComponent> owner{New<TComponent>(nullptr)};
    TADOConnection* connection = New<TADOConnection>(owner.get());
    TADOCommand* command = New<TADOCommand>(owner.get());
};

// Answers every search with the same bytes.
testing_support::TDirectoryScript Always(const std::function<std::string(const TDirectorySearch&)>& Answer)
{
    return [Answer](const TDirectorySearch& s, TDirectoryReply& reply) { return reply.Send(Answer(s)); };
}

TEST_F(HostileDirectory, DamagedAnswersEndTheListingWithAnErrorNamingTheServer)
{
    const struct {
        const char* Name;
        std::function<std::string(int Id)> Answer;
    } cases[] = {
        {"closed within an object", [](int id) { const std::string e = NameEntry(id, "PC-1"); return e.substr(0, e.size() - 5); }},
        {"a value longer than its attribute",
         [](int id) {
             std::string e = NameEntry(id, "PC-1");
             e[e.rfind("PC-1") - 1] = 100;
             return e + SearchDone(id, 0, "");
         }},
        {"not a message at all", [](int) { return std::string("HTTP/1.1 400 Bad Request\r\n\r\n"); }},
        {"more stated than sent", [](int) { return std::string("\x30\x82\x03\xE8\x02\x01\x03\x64\x00", 9); }},
        {"an unknown kind of answer", [](int id) { return testing_support::Tlv(0x30, testing_support::Tlv(0x02, std::string(1, char(id))) + testing_support::Tlv(0x66, "")); }},
        {"no paging in the end", [](int id) { return NameEntry(id, "PC-1") + SearchDone(id, 0, "", false); }},
        {"a failure code", [](int id) { return SearchDone(id, 53, ""); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TScriptedDirectory server([&](const TDirectorySearch& s, TDirectoryReply& reply) {
            reply.Send(c.Answer(s.Id));
            return false;  // and the connection closes
        });
        const std::string error = ErrorOf(server, 1000, 60);
        EXPECT_NE(error.find("\"127.0.0.1\""), std::string::npos) << error;
        EXPECT_EQ(error.find("time-out"), std::string::npos) << error;
    }
}

TEST_F(HostileDirectory, PagesFollowTheServersMarkers)
{
    std::vector<std::string> cookies;
    TScriptedDirectory server([&](const TDirectorySearch& s, TDirectoryReply& reply) {
        cookies.push_back(s.Cookie);
        EXPECT_EQ(s.PageSize, 2);
        if (s.Cookie.empty())
            return reply.Send(NameEntry(s.Id, "PC-1") + NameEntry(s.Id, "PC-2") + SearchDone(s.Id, 0, "second"));
        if (s.Cookie == "second")
            return reply.Send(NameEntry(s.Id, "PC-3") + SearchDone(s.Id, 0, std::string("th\0rd", 5)));
        return reply.Send(NameEntry(s.Id, "PC-4") + SearchDone(s.Id, 0, ""));
    });
    TADORecordsetPtr rs = List(server, 2);
    ASSERT_EQ(rs->RecordCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rs->Value(i, 0).value_or(L"<null>"), L"PC-" + IntToStr(i + 1));
    EXPECT_EQ(cookies, (std::vector<std::string>{"", "second", std::string("th\0rd", 5)}));
}

// An object whose name is Length letters, sent in pieces of a megabyte, as
// a server sends a name of many megabytes without holding it whole.
bool SendLongName(TDirectoryReply& Reply, int Id, std::size_t Length)
{
    static const std::string piece(1 << 20, 'N');
    if (!Reply.Send(testing_support::NameEntryHead(Id, Length)))
        return false;
    for (std::size_t sent = 0; sent < Length; sent += piece.size())
        if (!Reply.Send(piece.substr(0, std::min(piece.size(), Length - sent))))
            return false;
    return true;
}

// A fresh page marker for each page, the page's number, from the one asked with.
int PageOf(const TDirectorySearch& Search) { return Search.Cookie.empty() ? 0 : std::stoi(Search.Cookie); }
std::string NextMarker(const TDirectorySearch& Search) { return std::to_string(PageOf(Search) + 1); }

// The page's objects streamed until the client has gone, a few thousand at a time.
bool Stream(TDirectoryReply& Reply, int Id, long long Count)
{
    std::string chunk;
    for (int i = 0; i < 2000; ++i)
        chunk += NameEntry(Id, "P" + std::to_string(i));
    for (long long sent = 0; sent < Count; sent += 2000)
        if (!Reply.Send(chunk))
            return false;
    return true;
}

// Each of these kept a listing going for as long as the server liked, with
// memory growing all the while: now each ends with an error naming the
// server, without waiting for a time-out (there is none here).
TEST_F(HostileDirectory, ServersThatWouldKeepTheListingGoingEndItWithAnError)
{
    const struct {
        const char* Name;
        testing_support::TDirectoryScript Script;
        const char* Expected;
    } cases[] = {
        {"the same marker for ever",
         Always([](const TDirectorySearch& s) {
             std::string page;
             for (int i = 0; i < 1000; ++i)
                 page += NameEntry(s.Id, "PC-" + std::to_string(i));
             return page + SearchDone(s.Id, 0, "again");
         }),
         "marker of a page it had sent before"},
        {"empty pages with the same marker", Always([](const TDirectorySearch& s) { return SearchDone(s.Id, 0, "again"); }),
         "marker of a page it had sent before"},
        {"empty pages, each with a fresh marker of 64 KB",
         [pages = std::make_shared<std::atomic<int>>(0)](const TDirectorySearch& s, TDirectoryReply& reply) {
             // Bounded here, so that a client that never stops fails instead of hanging.
             const int page = ++*pages;
             if (page > 1500)
                 return false;
             return reply.Send(SearchDone(s.Id, 0, std::to_string(page) + std::string(64 << 10, 'm')));
         },
         "sent 101 pages for 0 objects, fewer than 10 a page"},
        {"an object every 99 pages",
         [](const TDirectorySearch& s, TDirectoryReply& reply) {
             const int page = PageOf(s);
             if (page > 5000)
                 return false;
             return reply.Send((page % 99 == 98 ? NameEntry(s.Id, "PC-" + std::to_string(page)) : std::string()) +
                               SearchDone(s.Id, 0, NextMarker(s)));
         },
         "sent 101 pages for 1 object, fewer than 10 a page"},
        {"an object and five references a page",
         [](const TDirectorySearch& s, TDirectoryReply& reply) {
             if (PageOf(s) > 5000)
                 return false;
             std::string page = NameEntry(s.Id, "PC-" + std::to_string(PageOf(s)));
             for (int i = 0; i < 5; ++i)
                 page += testing_support::Reference(s.Id, "ldap://elsewhere/dc=x");
             return reply.Send(page + SearchDone(s.Id, 0, NextMarker(s)));
         },
         "sent 112 pages for 112 objects, fewer than 10 a page"},
        {"names of 4 MB in fresh pages",
         [](const TDirectorySearch& s, TDirectoryReply& reply) {
             return PageOf(s) < 20 && SendLongName(reply, s.Id, 4 << 20) &&
                    reply.Send(SearchDone(s.Id, 0, NextMarker(s)));
         },
         "sent a value of \"Name\" longer than the 255 characters a directory holds in it"},
        {"markers taking turns",
         Always([](const TDirectorySearch& s) { return SearchDone(s.Id, 0, s.Cookie == "A" ? "B" : "A"); }),
         "marker of a page it had sent before"},
        {"a page that never ends",
         [](const TDirectorySearch& s, TDirectoryReply& reply) { return Stream(reply, s.Id, 1LL << 40); },
         "more than the 1000 objects asked for"},
        {"two million objects in one page",
         [](const TDirectorySearch& s, TDirectoryReply& reply) {
             return Stream(reply, s.Id, 2000000) && reply.Send(SearchDone(s.Id, 0, ""));
         },
         "more than the 1000 objects asked for"},
        {"references without end",
         [](const TDirectorySearch& s, TDirectoryReply& reply) {
             const std::string reference = testing_support::Reference(s.Id, "ldap://elsewhere/dc=x");
             std::string chunk;
             for (int i = 0; i < 1000; ++i)
                 chunk += reference;
             while (reply.Send(chunk)) {
             }
             return false;
         },
         "more than the 1000 objects asked for"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string error;
        const SIZE_T rise = testing_support::PeakMemoryRise([&] {
            TScriptedDirectory server(c.Script);
            error = ErrorOf(server);
        });
        EXPECT_NE(error.find("\"127.0.0.1\""), std::string::npos) << error;
        EXPECT_NE(error.find(c.Expected), std::string::npos) << error;
        EXPECT_LT(rise, 48u << 20);
    }
}

// A server may end a page before it holds the objects asked for, even
// before it holds any, when its time for a page has passed, and may hold
// fewer a page than asked for, though never fewer than ten. Such pages are
// followed up to a hundred beyond one per ten objects found (per object
// where fewer are asked for); past that the listing ends with an error.
TEST_F(HostileDirectory, PagesAreFollowedUpToAHundredBeyondOnePerTenObjects)
{
    const struct {
        const char* Name;
        int PageSize;
        int Pages;                               // the server's, the last ending the listing
        std::function<int(int Page)> Objects;    // on each page
        int PagesRead;                           // when the listing ends
        bool Ends;                               // or raises
    } cases[] = {
        {"an empty page between two objects", 1000, 3, [](int p) { return p == 1 ? 0 : 1; }, 3, true},
        {"40 empty pages before each of two objects", 1000, 82, [](int p) { return p == 40 || p == 81 ? 1 : 0; },
         82, true},
        {"99 empty pages, then an object", 1000, 100, [](int p) { return p == 99 ? 1 : 0; }, 100, true},
        {"100 empty pages, then an object", 1000, 101, [](int p) { return p == 100 ? 1 : 0; }, 101, true},
        {"101 empty pages, then an object", 1000, 102, [](int p) { return p == 101 ? 1 : 0; }, 101, false},
        {"99 empty pages before each of two objects", 1000, 200, [](int p) { return p == 99 || p == 199 ? 1 : 0; },
         101, false},
        {"ten a page of a hundred asked, then a hundred empty pages", 100, 251,
         [](int p) { return p < 150 || p == 250 ? 10 : 0; }, 251, true},
        {"a hundred empty pages, then ten a page of a hundred asked", 100, 251,
         [](int p) { return p < 100 ? 0 : 10; }, 251, true},
        {"five a page", 1000, 1000, [](int) { return 5; }, 201, false},
        {"one a page of one asked", 1, 300, [](int) { return 1; }, 300, true},
        {"one a page of three asked", 3, 300, [](int) { return 1; }, 151, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TScriptedDirectory server([&](const TDirectorySearch& s, TDirectoryReply& reply) {
            const int page = PageOf(s);
            if (page >= c.Pages)
                return false;
            std::string answer;
            for (int i = 0; i < c.Objects(page); ++i)
                answer += NameEntry(s.Id, "PC-" + std::to_string(page) + "-" + std::to_string(i));
            return reply.Send(answer + SearchDone(s.Id, 0, page + 1 < c.Pages ? NextMarker(s) : ""));
        });
        if (c.Ends) {
            int objects = 0;
            for (int p = 0; p < c.Pages; ++p)
                objects += c.Objects(p);
            EXPECT_EQ(List(server, c.PageSize)->RecordCount(), objects);
        } else {
            const std::string error = ErrorOf(server, c.PageSize);
            EXPECT_NE(error.find("\"127.0.0.1\" sent " + std::to_string(c.PagesRead) + " pages for "),
                      std::string::npos)
                << error;
        }
        EXPECT_EQ(server.Searches(), c.PagesRead);
    }
}

// An object's name holds at most 255 characters in a directory, of up to
// four bytes each: a longer one is damage from the server, refused before
// it is decoded or kept, whatever it is made of. Attributes the directory
// bounds otherwise or not at all are kept whole.
TEST_F(HostileDirectory, NamesLongerThanADirectoryHoldsEndTheListingWithAnError)
{
    const auto times = [](const std::string& piece, std::size_t count) {
        std::string out;
        for (std::size_t i = 0; i < count; ++i)
            out += piece;
        return out;
    };
    const struct {
        const char* Name;
        std::string Value;
        std::size_t Kept;  // UTF-16 units kept, or 0 for none
    } cases[] = {
        {"255 letters", times("N", 255), 255},
        {"256 letters", times("N", 256), 0},
        {"255 Cyrillic letters", times("\xD0\x94", 255), 255},
        {"256 Cyrillic letters", times("\xD0\x94", 256), 0},
        {"255 ideographs", times("\xE5\x90\x8D", 255), 255},
        {"256 ideographs", times("\xE5\x90\x8D", 256), 0},
        {"255 characters of four bytes", times("\xF0\x9F\x96\xA5", 255), 510},
        {"256 characters of four bytes", times("\xF0\x9F\x96\xA5", 256), 0},
        {"255 bytes that are no text", times("\xFF", 255), 255},
        {"256 bytes that are no text", times("\xFF", 256), 0},
        {"a megabyte", times("N", 1 << 20), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TScriptedDirectory server(Always([&](const TDirectorySearch& s) {
            return NameEntry(s.Id, "PC-1") + NameEntry(s.Id, c.Value) + NameEntry(s.Id, "PC-3") +
                   SearchDone(s.Id, 0, "");
        }));
        if (c.Kept) {
            TADORecordsetPtr rs = List(server);
            ASSERT_EQ(rs->RecordCount(), 3);
            EXPECT_EQ(rs->Value(1, 0).value_or(L"").size(), c.Kept);
            EXPECT_EQ(rs->Value(2, 0), L"PC-3");
        } else {
            const std::string error = ErrorOf(server);
            EXPECT_NE(error.find("\"127.0.0.1\" sent a value of \"Name\" longer than the 255 characters"),
                      std::string::npos)
                << error;
        }
    }

    // The system's name has no such bound here.
    attributes = L"Name, operatingsystem";
    const std::string system = times("Windows ", 1 << 14);
    TScriptedDirectory server(Always([&](const TDirectorySearch& s) {
        return testing_support::Entry(s.Id, {{"name", times("N", 255)}, {"operatingSystem", system}}) +
               SearchDone(s.Id, 0, "");
    }));
    TADORecordsetPtr rs = List(server);
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Value(0, 1).value_or(L"").size(), system.size());

    EXPECT_EQ(testing_support::NameEntryHead(7, 300) + times("N", 300), NameEntry(7, times("N", 300)))
        << "the pieces of a long name make the object";
}

// A listing keeps at most 256 MB of what a server sends: past that it ends
// with an error naming the server, though every value is one a directory
// may hold and every page brings objects.
TEST_F(HostileDirectory, AListingKeepsAtMost256MB)
{
    attributes = L"Name, operatingsystem";
    const std::string system(1 << 20, 'W');  // two megabytes kept
    std::atomic<int> sent{0};
    std::string error;
    const SIZE_T rise = testing_support::PeakMemoryRise([&] {
        sent = 0;
        TScriptedDirectory server([&](const TDirectorySearch& s, TDirectoryReply& reply) {
            for (int i = 0; i < 10; ++i)
                if (++sent > 400 ||
                    !reply.Send(testing_support::Entry(
                        s.Id, {{"name", "PC-" + std::to_string(sent)}, {"operatingSystem", system}})))
                    return false;
            return reply.Send(SearchDone(s.Id, 0, NextMarker(s)));
        });
        error = ErrorOf(server);
    });
    EXPECT_NE(error.find("\"127.0.0.1\" sent more than the 256 MB one listing holds"), std::string::npos) << error;
    // Kept until the bound, and the bound held. The platform's client here
    // keeps the bytes of every value it hands over (a megabyte each) until
    // the process ends, beside the 256 MB.
    EXPECT_GE(sent, 128);
    EXPECT_LT(sent, 140);
    EXPECT_GT(rise, 200u << 20);
    EXPECT_LT(rise, 448u << 20);
}

// Asked for without pages, one answer holds what the server has: objects as
// many as a listing keeps, names as long as a directory holds, references
// as many as the naming contexts of a forest of thousands of domains.
TEST_F(HostileDirectory, AnAnswerWithoutPagesIsBoundedAsWell)
{
    attributes = L"Name, operatingsystem";
    const auto references = [](int Count) {
        return [Count](const TDirectorySearch& s, TDirectoryReply& reply) {
            std::string answer = NameEntry(s.Id, "PC-1");
            for (int i = 0; i < Count; ++i)
                answer += testing_support::Reference(s.Id, "ldap://elsewhere/dc=x" + std::to_string(i));
            return reply.Send(answer + NameEntry(s.Id, "PC-2") + SearchDone(s.Id, 0, "", false));
        };
    };
    const struct {
        const char* Name;
        testing_support::TDirectoryScript Script;
        const char* Expected;  // "" where the listing ends with two objects
    } cases[] = {
        {"10,000 references", references(10000), ""},
        {"10,001 references", references(10001), "sent more than 10000 references to other servers in one answer"},
        {"references without end",
         [](const TDirectorySearch& s, TDirectoryReply& reply) {
             std::string chunk;
             for (int i = 0; i < 1000; ++i)
                 chunk += testing_support::Reference(s.Id, "ldap://elsewhere/dc=x");
             for (int i = 0; i < 1000; ++i)
                 if (!reply.Send(chunk))
                     return false;
             return false;
         },
         "sent more than 10000 references to other servers in one answer"},
        {"objects of a megabyte without end",
         [](const TDirectorySearch& s, TDirectoryReply& reply) {
             const std::string system(1 << 20, 'W');
             for (int i = 0; i < 400; ++i)
                 if (!reply.Send(testing_support::Entry(s.Id, {{"name", "PC-" + std::to_string(i)},
                                                               {"operatingSystem", system}})))
                     return false;
             return false;
         },
         "sent more than the 256 MB one listing holds"},
        {"a name of 256 letters",
         Always([](const TDirectorySearch& s) {
             return NameEntry(s.Id, "PC-1") + NameEntry(s.Id, std::string(256, 'N')) + SearchDone(s.Id, 0, "", false);
         }),
         "sent a value of \"Name\" longer than the 255 characters a directory holds in it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TScriptedDirectory server(c.Script);
        if (!*c.Expected) {
            EXPECT_EQ(List(server, 0)->RecordCount(), 2);
            continue;
        }
        const std::string error = ErrorOf(server, 0);
        EXPECT_NE(error.find(std::string("\"127.0.0.1\" ") + c.Expected), std::string::npos) << error;
    }
}

// A page marker goes back to the server with the next request, which a
// server takes up to 10 MB: a longer one ends the listing with an error.
TEST_F(HostileDirectory, PageMarkersAreFollowedUpToTenMegabytes)
{
    const struct {
        const char* Name;
        std::size_t Bytes;
        bool Followed;
    } cases[] = {
        {"10 MB", 10 << 20, true},
        {"a byte more", (10 << 20) + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string marker(c.Bytes, 'm');
        std::atomic<int> followed{0};
        TScriptedDirectory server([&](const TDirectorySearch& s, TDirectoryReply& reply) {
            if (s.Cookie.empty())
                return reply.Send(NameEntry(s.Id, "PC-1") + SearchDone(s.Id, 0, marker));
            followed += s.Cookie == marker;
            return reply.Send(NameEntry(s.Id, "PC-2") + SearchDone(s.Id, 0, ""));
        });
        if (c.Followed) {
            EXPECT_EQ(List(server)->RecordCount(), 2);
        } else {
            const std::string error = ErrorOf(server);
            EXPECT_NE(error.find("\"127.0.0.1\" sent a page marker of " + std::to_string(c.Bytes) + " bytes"),
                      std::string::npos)
                << error;
        }
        EXPECT_EQ(followed, c.Followed ? 1 : 0);
    }
}

// A domain's server lists the mechanisms of its integrated sign-in in its
// root entry. The platform's client here once stopped the program at the
// sign-in when it found any; the listing goes on, signed in or anonymous.
TEST_F(HostileDirectory, ServersListingSignInMechanismsAreListed)
{
    const std::vector<std::string> lists[] = {
        {"GSSAPI", "GSS-SPNEGO", "EXTERNAL", "DIGEST-MD5"},
        {"DIGEST-MD5"},
        {"GSS-SPNEGO"},
        {"PLAIN", "CRAM-MD5"},
    };
    for (const auto& mechanisms : lists) {
        SCOPED_TRACE(mechanisms.front());
        TScriptedDirectory server(Always([](const TDirectorySearch& s) {
            return NameEntry(s.Id, "PC-1") + NameEntry(s.Id, "PC-2") + SearchDone(s.Id, 0, "");
        }));
        server.OfferMechanisms(mechanisms);
        TADORecordsetPtr rs = List(server);
        ASSERT_EQ(rs->RecordCount(), 2);
        EXPECT_EQ(rs->Value(0, 0).value_or(L"<null>"), L"PC-1");
    }
}

TEST_F(HostileDirectory, ValuesKeepEveryCharacterTheServerSent)
{
    TScriptedDirectory server(Always([](const TDirectorySearch& s) {
        return NameEntry(s.Id, std::string("PC\0X", 4)) + NameEntry(s.Id, "A\r\nB") +
               NameEntry(s.Id, "\xD0\x94\xD0\x98\xD0\xA0-\xD0\x9F\xD0\x9A") + NameEntry(s.Id, "BAD\xFF") +
               NameEntry(s.Id, "") + SearchDone(s.Id, 0, "");
    }));
    TADORecordsetPtr rs = List(server);
    ASSERT_EQ(rs->RecordCount(), 5);
    EXPECT_EQ(rs->Value(0, 0), String(L"PC\0X", 4));
    EXPECT_EQ(rs->Value(1, 0), L"A\r\nB");
    EXPECT_EQ(rs->Value(2, 0), L"ДИР-ПК");
    EXPECT_EQ(rs->Value(3, 0), L"BAD\xFFFD");
    EXPECT_EQ(rs->Value(4, 0), L"");
}

// The threads this process has now.
size_t ThreadsOfThisProcess()
{
    const TKernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    size_t count = 0;
    for (BOOL more = snapshot && Thread32First(snapshot.Get(), &entry); more;
         more = Thread32Next(snapshot.Get(), &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            ++count;
    return count;
}

// A listing keeps nothing once it has ended, its thread and session
// included: a thousand in a row hold no more than the first few did.
TEST_F(HostileDirectory, ListingsKeepNothingOnceEnded)
{
    TScriptedDirectory server(Always([](const TDirectorySearch& s) {
        return NameEntry(s.Id, "PC-1") + NameEntry(s.Id, "PC-2") + SearchDone(s.Id, 0, "");
    }));
    // A listing's thread ends just after its listing, later on a loaded
    // machine: memory is read once the threads are down to what the first
    // listings left running (the platform's own workers).
    size_t settled = 0;
    const auto listings = [&](int Count) {
        for (int i = 0; i < Count; ++i)
            ASSERT_EQ(List(server)->RecordCount(), 2);
        for (int i = 0; i < 600 && settled != 0 && ThreadsOfThisProcess() > settled; ++i)
            Sleep(50);
    };
    // The first listings start the platform's workers; the count they
    // leave after a quiet second is the one later listings come back to.
    listings(20);
    for (size_t last = 0, i = 0; i < 30 && (settled = ThreadsOfThisProcess()) != last; ++i) {
        last = settled;
        Sleep(1000);
    }
    const SIZE_T before = testing_support::MemoryInUse();
    listings(1000);
    const SIZE_T after = testing_support::MemoryInUse();
    EXPECT_LT(after, before + (512u << 10)) << "grew by " << (after - before) << " bytes";
}

// The objects of one page, or the pages, come one by one with a pause
// before each: every answer is in time, the whole is not.
TEST_F(HostileDirectory, ATimeOutBoundsTheWholeCommandNotEachAnswer)
{
    const struct {
        const char* Name;
        testing_support::TDirectoryScript Script;
    } cases[] = {
        {"objects dripping within a page",
         [](const TDirectorySearch& s, TDirectoryReply& reply) {
             for (int i = 0; i < 30; ++i)
                 if (!reply.Pause(700) || !reply.Send(NameEntry(s.Id, "PC-" + std::to_string(i))))
                     return false;
             return reply.Send(SearchDone(s.Id, 0, ""));
         }},
        {"pages dripping",
         [](const TDirectorySearch& s, TDirectoryReply& reply) {
             const int page = s.Cookie.empty() ? 0 : std::stoi(s.Cookie);
             return reply.Pause(700) && reply.Send(NameEntry(s.Id, "PC-" + std::to_string(page)) +
                                                   SearchDone(s.Id, 0, page < 30 ? std::to_string(page + 1) : ""));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TScriptedDirectory server(c.Script);
        const ULONGLONG start = GetTickCount64();
        const std::string error = ErrorOf(server, 1000, 3);
        const double took = (GetTickCount64() - start) / 1000.0;
        EXPECT_NE(error.find("\"127.0.0.1\" did not finish the command within its time-out of 3 s"), std::string::npos)
            << error;
        EXPECT_GE(took, 2.9);
        EXPECT_LT(took, 15.0) << "the whole would have taken 21 s";
    }
}

// Without a time-out a server may keep the command for ever; Cancel, from
// another thread, ends it at once, wherever the server keeps it.
TEST_F(HostileDirectory, CancelEndsTheCommandAtOnceWhereverTheServerKeepsIt)
{
    const struct {
        const char* Name;
        testing_support::TDirectoryScript Script;  // null: the server answers nothing at all
    } cases[] = {
        {"silent from the sign-in on", nullptr},
        {"silent after the search", [](const TDirectorySearch&, TDirectoryReply& reply) { return reply.Pause(INFINITE); }},
        {"dripping objects",
         [](const TDirectorySearch& s, TDirectoryReply& reply) {
             for (int i = 0; reply.Pause(500) && reply.Send(NameEntry(s.Id, "PC-" + std::to_string(i % 900))); ++i) {
             }
             return false;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TScriptedDirectory server(c.Script);
        std::atomic<bool> ended{false};
        ULONGLONG cancelledAt = 0;
        std::thread canceller([&] {
            Sleep(1500);
            EXPECT_FALSE(ended) << "the command ended before it was cancelled";
            cancelledAt = GetTickCount64();
            command->Cancel();
        });
        EXPECT_THROW(List(server), EAbort);
        ended = true;
        const ULONGLONG endedAt = GetTickCount64();
        canceller.join();
        EXPECT_LT(endedAt - cancelledAt, 1000u);
    }
    // A cancel that comes before the command starts ends the command it was
    // meant for; the next one runs.
    TScriptedDirectory server(Always([](const TDirectorySearch& s) { return NameEntry(s.Id, "PC-1") + SearchDone(s.Id, 0, ""); }));
    command->Cancel();
    EXPECT_THROW(List(server), EAbort);
    EXPECT_EQ(List(server)->RecordCount(), 1);
}

} // namespace
