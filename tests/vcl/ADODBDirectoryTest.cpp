// The ADO stand-in against the test directory server that ./test starts
// (tools/ldap): paging, both kinds of path, wide values, and the failures.
#include <gtest/gtest.h>
#include "ADODB.h"
#include "TestSupport.h"
#include <set>

namespace {

// Runs query texts through one connection and one command against a live test directory, and
// checks the record set or the exception that comes back. SetUp chooses the provider and links the
// command to the connection, which has to happen before Run executes anything. Run replaces the
// command's text each time, and a test can hook the connection's OnWillExecute to set the page
// size just before the query goes out.
class DirectoryCommand : public testing::Test {
protected:
    void SetUp() override
    {
        address = testing_support::TestDirectoryAddress();
        // A fatal failure in SetUp makes the framework skip the test body, so no query runs
        // without a server.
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

    // Sorting makes the result independent of the server's order. The comparison goes by character
    // code: "<null>" comes before letters and capitals before small letters, so SRV-FILE precedes
    // srv-mail in the expected lists.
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
    // Must stay above the two pointers: members are initialised in the order declared, and both
    // are created with this owner.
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
        // The handler refers to locals of this round and is replaced in the next one.
        connection->OnWillExecute = [&](TADOConnection*, String&, TADOCommand* c) {
            ++calls;
            c->Properties(L"Page Size").SetValue(pageSize);
        };
        TADORecordsetPtr rs = Run(text);
        // The event comes once for each Execute, however many pages are fetched.
        EXPECT_EQ(calls, 1);
        ASSERT_EQ(rs->RecordCount(), 1210);
        std::vector<String> names = Column(rs, L"Name");
        // The 1210 names must all differ, so no object is delivered twice where pages meet.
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
    // Pasted as it stands into a bracketed LDAP filter, this value would close its own condition
    // and add name=*, which matches every named object. No records means the brackets were taken
    // as plain characters of the name.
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
