// The query series of one computer against scripted answers: which query
// asks what, in which order, and what each answer turns into in the row.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <vector>
#include "RecordingTarget.h"
#include "ScriptedSeries.h"
#include "WmiQueries.h"

namespace {

// Runs the query series through a scripted client and checks what it leaves behind, then checks
// the text helpers that format sizes and names. A test scripts answers by query number on a quiet
// computer, connects, lets TComputerInventory fill a recording target, and compares cells, column
// widths and the log of calls. The case table holds one rule per entry and gives each entry fresh
// objects. Tests that go through the fixture share its client, target and longest texts, so what
// one run leaves is there for the next run of the same test.
const TInventoryTexts Texts{L"unavailable", L"hint 2003", L"hint XP"};

// Google Test builds a new fixture for each test, so scripted answers and widths do not leak
// between tests. Within one test a second Run writes over row 1 and goes on with the longest texts
// reached so far.
class QuerySeries : public testing::Test {
protected:
    // The leading :: is needed to reach the free function that this member hides. Scripting the
    // same query again has to replace its earlier answer: the loops and repeated runs below depend
    // on it.
    void Answer(int query, TScriptedAnswer answer) { ::Answer(computer_, query, std::move(answer)); }

    // Runs the series for row 1 and returns the cells it filled.
    std::map<int, String> Run(const String& name = L"PC1")
    {
        auto connection = client_.Connect(name);
        TComputerInventory inventory(target_, 1, Texts, longest_);
        inventory.Run(*connection, name);
        return target_.Row(1);
    }

    TScriptedWmiClient client_;
    // Refers to a computer that belongs to client_, so client_ has to be declared, and thereby
    // constructed, before it.
    TScriptedComputer& computer_ = QuietComputer(client_);
    TRecordingTarget target_;
    TLongestTexts longest_;
};

// Cells that every computer gets from counting queries, plus the case's own.
std::map<int, String> RowWith(std::map<int, String> cells)
{
    // insert leaves a key that is already there alone, so a case's own value wins over the
    // default. A case with {11, "6"} and {10, "24 GB"} keeps both and gains only columns 12 and
    // 13.
    cells.insert({{10, L"0 Bytes"}, {11, L"0"}, {12, L"0"}, {13, L"0"}});
    return cells;
}

// One rule of the series: the answers that differ from the quiet computer's, the complete row they
// must give, and the widths worth checking. Columns missing from Widths are not checked, while a
// cell missing from Cells must be absent from the row.
struct TQueryCase {
    const char* Name;
    std::vector<std::pair<int, TScriptedAnswer>> Answers;
    std::map<int, String> Cells;   // every non-empty cell of the row
    std::map<int, int> Widths;     // -1: the width is never set
};

// A number after an answer's objects makes the query fail once that many were delivered. In the
// memory array case the third array has no MemoryDevices and adds nothing: 16777216 + 8388608 KB
// are 24 GB, where all three would give 32. Free space is cut, not rounded: 2 of 3 bytes show 66%.
// The disk, address and MAC columns take 6.5 per character, the user and share columns 7:
// "CORP\jdoe" has 9 characters and gives 63, "Public" has 6 and gives 42.
const TQueryCase QueryCases[] = {
    {"operating system: the last caption wins",
     {{qOS, Objects({{{L"Caption", L"Windows 7"}}, {{L"Caption", L"Windows 10 Pro"}}, {}})}},
     RowWith({{19, L"Windows 10 Pro"}})},
    {"motherboard: product and maker",
     {{qBoard, Objects({{{L"Product", L"X570-P"}, {L"Manufacturer", L"ASUSTeK"}}})}},
     RowWith({{2, L"X570-P ASUSTeK"}})},
    {"motherboard: a missing maker gives a dash",
     {{qBoard, Objects({{{L"Product", L"X570-P"}}})}},
     RowWith({{2, L"-"}})},
    {"failure prediction: one failing disk marks the computer",
     {{qPredict, Objects({{{L"PredictFailure", true}}, {{L"PredictFailure", false}}})}},
     RowWith({{14, L"FAILED"}})},
    {"failure prediction: a later sound disk does not hide a failing one",
     {{qPredict, Objects({{{L"PredictFailure", false}}, {{L"PredictFailure", true}},
                          {{L"PredictFailure", false}}})}},
     RowWith({{14, L"FAILED"}})},
    {"failure prediction: all sound",
     {{qPredict, Objects({{{L"PredictFailure", false}}, {}, {{L"PredictFailure", false}}})}},
     RowWith({{14, L"OK"}})},
    {"failure prediction: a failing query gives a dash and the series goes on",
     {{qPredict, TScriptedAnswer::Failure()}},
     RowWith({{14, L"-"}})},
    {"failure prediction: a failure mid-walk replaces what was written",
     {{qPredict, {{{{L"PredictFailure", false}}, {{L"PredictFailure", false}}}, 1}}},
     RowWith({{14, L"-"}})},
    {"failure prediction: a failure after a failing disk gives a dash as well",
     {{qPredict, {{{{L"PredictFailure", false}}, {{L"PredictFailure", true}}, {{L"PredictFailure", false}}}, 2}}},
     RowWith({{14, L"-"}})},
    {"monitor: maker and model, serial number, zero bytes dropped",
     {{qMonitors, Objects({{{L"SerialNumberID", Bytes("CN0K1234")},
                            {L"ManufacturerName", Bytes("DEL")},
                            {L"UserFriendlyName", Bytes("DELL U2412M")}}})}},
     RowWith({{18, L"DEL DELL U2412M"}, {27, L"CN0K1234"}})},
    {"monitors: several are listed, one without a serial number adds nothing",
     {{qMonitors, Objects({{{L"SerialNumberID", Bytes("CN0K1234")},
                            {L"ManufacturerName", Bytes("DEL")},
                            {L"UserFriendlyName", Bytes("DELL U2412M")}},
                           {{L"ManufacturerName", Bytes("ACR")}},
                           {{L"SerialNumberID", Bytes("H9XZ")},
                            {L"ManufacturerName", Bytes("SAM")},
                            {L"UserFriendlyName", Bytes("SyncMaster")}}})}},
     RowWith({{18, L"DEL DELL U2412M; SAM SyncMaster"}, {27, L"CN0K1234; H9XZ"}})},
    {"monitor: one without a serial number shows its empty maker and model",
     {{qMonitors, Objects({{{L"ManufacturerName", Bytes("ACR")}, {L"UserFriendlyName", Bytes("AL1916")}}})}},
     RowWith({{18, L" "}})},
    {"monitors: a failing query is ignored",
     {{qMonitors, TScriptedAnswer::Failure()}},
     RowWith({})},
    {"memory arrays: slots and capacities add up",
     {{qArrays, Objects({{{L"MemoryDevices", 4}, {L"MaxCapacity", 16777216}},
                         {{L"MemoryDevices", 2}, {L"MaxCapacity", 8388608}},
                         {{L"MaxCapacity", 8388608}}})}},
     RowWith({{11, L"6"}, {10, L"24 GB"}})},
    {"memory arrays: no known capacity gives 0 Bytes",
     {{qArrays, Objects({{{L"MemoryDevices", 2}}, {{L"MemoryDevices", 2}, {L"MaxCapacity", 0}}})}},
     RowWith({{11, L"4"}, {10, L"0 Bytes"}})},
    {"memory modules: every module counts, the last typed one decides",
     {{qModules, Objects({{{L"DeviceLocator", L"DIMM0"}, {L"MemoryType", 0}, {L"Speed", 2400}},
                          {{L"MemoryType", 0}, {L"Speed", 2400}},
                          {{L"DeviceLocator", L"DIMM2"}, {L"MemoryType", 0}, {L"Speed", 1600}}})}},
     RowWith({{8, L"DDR3"}, {12, L"3"}})},
    {"processor: the first one only, spaces collapsed",
     {{qCpu, Objects({{{L"Name", L"Intel(R)  Core(TM)   i5-8400 "}, {L"MaxClockSpeed", 2808},
                       {L"SocketDesignation", L"LGA1151"}, {L"NumberOfCores", 6}},
                      {{L"Name", L"Second"}, {L"MaxClockSpeed", 1}}})}},
     RowWith({{4, L"Intel(R) Core(TM) i5-8400 "}, {5, L"2808"}, {7, L"6"}, {3, L"LGA1151"}})},
    {"processor: a failing query on 2003 gives its update hint",
     {{qOS, Objects({{{L"Caption", L"Microsoft Windows Server 2003 R2"}}})},
      {qCpu, TScriptedAnswer::Failure()}},
     RowWith({{19, L"Microsoft Windows Server 2003 R2"}, {4, L"hint 2003"}})},
    {"processor: a failing query on XP gives its update hint",
     {{qOS, Objects({{{L"Caption", L"Microsoft Windows XP Professional"}}})},
      {qCpu, TScriptedAnswer::Failure()}},
     RowWith({{19, L"Microsoft Windows XP Professional"}, {4, L"hint XP"}})},
    {"processor: a failure elsewhere keeps what the query wrote (contains is case-sensitive)",
     {{qOS, Objects({{{L"Caption", L"Windows xp"}}})},
      {qCpu, {{{{L"Name", L"Athlon"}, {L"MaxClockSpeed", 2000}}}, 1}}},
     RowWith({{19, L"Windows xp"}, {4, L"Athlon"}, {5, L"2000"}})},
    {"logical disks: size, integer percentage of free space, width from the longest",
     {{qDisks, Objects({{{L"DeviceID", L"C:"}, {L"FreeSpace", L"214748364800"},
                         {L"Size", L"536870912000"}},
                        {{L"DeviceID", L"D:"}, {L"FreeSpace", L"1073741824"}, {L"Size", L"2147483648"}},
                        {{L"DeviceID", L"E:"}, {L"FreeSpace", L"2"}, {L"Size", L"3"}}})}},
     RowWith({{15, L"C: 500 GB (40%); D: 2 GB (50%); E: 3 Bytes (66%)"}}),
     {{15, 104}}},  // "E: 3 Bytes (66%)": 16 x 6.5
    {"logical disks: 13 characters give 84.5, rounded to the even 84",
     {{qDisks, Objects({{{L"DeviceID", L"D:"}, {L"FreeSpace", L"1073741824"}, {L"Size", L"2147483648"}}})}},
     RowWith({{15, L"D: 2 GB (50%)"}}),
     {{15, 84}}},
    {"logical disks: no free space value, no size or size 0 give no entry, and no text width 0",
     {{qDisks, Objects({{{L"DeviceID", L"C:"}, {L"Size", L"100"}},
                        {{L"DeviceID", L"D:"}, {L"FreeSpace", L"0"}},
                        {{L"DeviceID", L"E:"}, {L"FreeSpace", L"0"}, {L"Size", L"0"}}})}},
     RowWith({}),
     {{15, 0}}},
    {"disk drives: removable media compared exactly, unknown media not counted",
     {{qDrives, Objects({{{L"MediaType", L"Fixed hard disk media"}}, {{L"MediaType", L"Removable Media"}},
                         {{L"MediaType", L"removable media"}}, {}})}},
     RowWith({{13, L"2"}}),
     {{13, 70}}},
    {"enclosure serial number",
     {{qEnclosure, Objects({{{L"SerialNumber", L"CZC1234XYZ"}}})}},
     RowWith({{26, L"CZC1234XYZ"}})},
    {"network: IPv4 addresses only, one MAC entry per address",
     {{qNetwork, Objects({{{L"IPAddress", Strings({L"192.168.1.10", L"fe80::1c2d:3e4f"})},
                           {L"MACAddress", L"00:11:22:33:44:55"}},
                          {{L"MACAddress", L"0A:0B:0C:0D:0E:0F"}},
                          {{L"IPAddress", Strings({L"10.0.0.5", L"10.0.0.6"})},
                           {L"MACAddress", L"66:77:88:99:AA:BB"}}})}},
     RowWith({{21, L"192.168.1.10; 10.0.0.5; 10.0.0.6"},
              {22, L"00:11:22:33:44:55; 66:77:88:99:AA:BB; 66:77:88:99:AA:BB"}}),
     {{21, 78}, {22, 110}}},  // 12 x 6.5; 17 x 6.5 = 110.5 to the even 110
    {"network: an IPv6-only adapter lists nothing and sizes both columns to 0",
     {{qNetwork, Objects({{{L"IPAddress", Strings({L"fe80::1"})}, {L"MACAddress", L"00:11:22:33:44:55"}}})}},
     RowWith({}),
     {{21, 0}, {22, 0}}},
    {"network: no adapter sizes nothing",
     {},
     RowWith({}),
     {{21, -1}, {22, -1}}},
    {"computer system: model, user, processors, memory",
     {{qSystem, Objects({{{L"Model", L"OptiPlex 7050"}, {L"UserName", L"CORP\\jdoe"},
                          {L"NumberOfProcessors", 2}, {L"TotalPhysicalMemory", L"17179869184"}}})}},
     RowWith({{1, L"OptiPlex 7050"}, {24, L"CORP\\jdoe"}, {6, L"2"}, {9, L"16 GB"}}),
     {{24, 63}}},
    {"computer system: nobody logged on sizes the user column to 0",
     {{qSystem, Objects({{{L"Model", L"PowerEdge"}}})}},
     RowWith({{1, L"PowerEdge"}}),
     {{24, 0}, {20, 0}}},
    {"video: caption and memory as an unsigned 32-bit count",
     {{qVideo, Objects({{{L"Caption", L"Radeon RX 580"}, {L"AdapterRAM", -2147483647 - 1}}})}},
     RowWith({{16, L"Radeon RX 580"}, {17, L"2 GB"}})},
    {"shares: disk shares only, print$ skipped, width from the longest name",
     {{qShares, Objects({{{L"Name", L"ADMIN$"}, {L"Type", 2147483648LL}},
                         {{L"Name", L"C$"}, {L"Type", 2147483648LL}},
                         {{L"Name", L"IPC$"}, {L"Type", 2147483651LL}},
                         {{L"Name", L"print$"}, {L"Type", 0}},
                         {{L"Name", L"Docs"}, {L"Type", 0}},
                         {{L"Name", L"Printer"}, {L"Type", 1}},
                         {{L"Name", L"Public"}, {L"Type", 0}}})}},
     RowWith({{23, L"Docs; Public"}}),
     {{23, 42}}},
    {"shares: none listed, no width",
     {{qShares, Objects({{{L"Name", L"print$"}, {L"Type", 0}}})}},
     RowWith({}),
     {{23, -1}}},
    {"activation: the last Windows product with a key decides",
     {{qActivation, Objects({{{L"Name", L"Office 16, Professional"}, {L"LicenseStatus", 1},
                              {L"PartialProductKey", L"AB12C"}},
                             {{L"Name", L"Windows(R), Professional edition"}, {L"LicenseStatus", 1},
                              {L"PartialProductKey", L"3V66T"}},
                             {{L"Name", L"Windows(R), Other edition"}, {L"LicenseStatus", 0}}})}},
     RowWith({{25, L"Activated"}})},
    {"activation: an office suite listed after Windows changes nothing",
     {{qActivation, Objects({{{L"Name", L"Windows(R), Professional edition"}, {L"LicenseStatus", 1},
                              {L"PartialProductKey", L"3V66T"}},
                             {{L"Name", L"Office 16, Professional"}, {L"LicenseStatus", 0},
                              {L"PartialProductKey", L"AB12C"}}})}},
     RowWith({{25, L"Activated"}})},
    {"activation: notification status is not activated",
     {{qActivation, Objects({{{L"Name", L"Windows(R), Professional edition"}, {L"LicenseStatus", 5},
                              {L"PartialProductKey", L"3V66T"}}})}},
     RowWith({{25, L"Not activated"}})},
    {"activation: unlicensed is not activated",
     {{qActivation, Objects({{{L"Name", L"Windows(R), Professional edition"}, {L"LicenseStatus", 0},
                              {L"PartialProductKey", L"3V66T"}}})}},
     RowWith({{25, L"Not activated"}})},
    {"activation: out of grace is not activated",
     {{qActivation, Objects({{{L"Name", L"Windows(R), Professional edition"}, {L"LicenseStatus", 3},
                              {L"PartialProductKey", L"3V66T"}}})}},
     RowWith({{25, L"Not activated"}})},
    {"activation: products that are not Windows decide nothing",
     {{qActivation, Objects({{{L"Name", L"Office 16, Professional"}, {L"LicenseStatus", 1},
                              {L"PartialProductKey", L"AB12C"}}})}},
     RowWith({})},
};

TEST_F(QuerySeries, EachRuleTurnsItsAnswerIntoCellsAndWidths)
{
    for (const TQueryCase& c : QueryCases) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own client, target and longest texts. With shared ones, an answer
        // scripted for an earlier case would still be given, and a longer text from an earlier
        // case would keep a width from matching.
        TScriptedWmiClient client;
        TScriptedComputer& computer = QuietComputer(client);
        for (const auto& [query, answer] : c.Answers)
            ::Answer(computer, query, answer);

        TRecordingTarget target;
        TLongestTexts longest;
        TComputerInventory inventory(target, 1, Texts, longest);
        auto connection = client.Connect(L"PC1");
        // An exception ends the whole test here, not just this case, so later entries of the table
        // do not run. The trace names the entry that threw.
        ASSERT_NO_THROW(inventory.Run(*connection, L"PC1"));

        // Whole maps are compared, so a cell that the case does not list fails it just as a wrong
        // text does.
        EXPECT_EQ(target.Row(1), c.Cells);
        for (const auto& [col, width] : c.Widths)
            EXPECT_EQ(target.Width(col), width) << "column " << col;
        // The full count also holds for the cases whose failure prediction, monitor or processor
        // query fails: those failures are handled inside the series, and the queries after them
        // are still asked.
        EXPECT_EQ(client.Calls().size(), static_cast<std::size_t>(SeriesLength));
    }
}

// One memory module's type and speed with the text expected in column 8. A value written as {} is
// null, which is a different case from 0.
struct TMemoryTypeCase {
    TWmiValue Type;
    TWmiValue Speed;
    const wchar_t* Expected;  // empty: column 8 is not written
};

TEST_F(QuerySeries, MemoryTypeFromTypeAndSpeed)
{
    // Type 0 is decided by speed: 1600 gives DDR3, 2400 gives DDR4, and 2100 leaves the cell
    // blank. Types 20, 21 and 22 name their kind directly once a speed is known, while 24, 25 and
    // 26 with a speed stay blank. Without a speed, types 0, 20, 24 and 26 give Virtual, but type 9
    // stays Other. A null type writes nothing even with a speed. The last case shows that a speed
    // given as text is converted to a number.
    const TMemoryTypeCase cases[] = {
        {0, 1600, L"DDR3"},       {0, 2400, L"DDR4"},    {0, 2100, L""},
        {24, 1600, L""},          {24, 2400, L""},       {26, 2666, L""},
        {26, 1600, L""},          {26, {}, L"Virtual"},  {25, 1600, L""},
        {24, {}, L"Virtual"},     {20, 400, L"DDR"},
        {21, 800, L"DDR2"},       {22, 800, L"DDR2"},    {20, {}, L"Virtual"},
        {0, {}, L"Virtual"},      {9, {}, L"Other"},     {1, 1600, L"Other"},
        {19, 2400, L"Other"},     {{}, 1600, L""},       {0, L"1600", L"DDR3"},
    };
    for (const TMemoryTypeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.Type.AsText() << ", speed "
                                        << (c.Speed.IsNull() ? L"null" : c.Speed.AsText()));
        // Cells of the previous case would otherwise stay in row 1. The third case expects a blank
        // and would find the "DDR4" that the second one wrote.
        target_ = TRecordingTarget();
        Answer(qModules, Objects({{{L"DeviceLocator", L"DIMM0"}, {L"MemoryType", c.Type},
                                   {L"Speed", c.Speed}}}));
        std::map<int, String> row = Run();
        EXPECT_EQ(row.count(8) ? row[8] : String(), c.Expected);
        // The module is counted whether or not its type could be told.
        EXPECT_EQ(row[12], L"1");
    }
}

TEST_F(QuerySeries, AsksEveryQueryInOrderOnItsNamespace)
{
    Run();
    std::vector<TScriptedCall> calls = client_.Calls();
    // This has to stop the test on a wrong count, because the loop below indexes calls by position
    // in the series.
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(SeriesLength));
    for (int i = 0; i < SeriesLength; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(calls[i].Computer, L"PC1");
        EXPECT_EQ(calls[i].Namespace, Series[i].Namespace);
        EXPECT_EQ(calls[i].Query, Series[i].Text);
    }
}

// Lets each query without its own failure handling fail in turn. The error must leave Run, no
// later query may be asked, and what was written before the failure must stay in the row.
TEST_F(QuerySeries, AnUnguardedFailureEndsTheComputerAndKeepsWhatWasWritten)
{
    for (int failing = 0; failing < SeriesLength; ++failing) {
        // These three have their own handling, covered by the case table: a dash for failure
        // prediction, nothing for the monitors, and an update hint or the kept cells for the
        // processor.
        if (failing == qPredict || failing == qMonitors || failing == qCpu)
            continue;
        SCOPED_TRACE(failing + 1);
        TScriptedWmiClient client;
        TScriptedComputer& computer = QuietComputer(client);
        ::Answer(computer, qOS, Objects({{{L"Caption", L"Windows 10 Pro"}}}));
        // Fails after its first object, so what that object wrote stays.
        ::Answer(computer, failing, {{{{L"Caption", L"Windows 10 Pro"}}, {}}, 1});

        TRecordingTarget target;
        TLongestTexts longest;
        TComputerInventory inventory(target, 2, Texts, longest);
        auto connection = client.Connect(L"PC1");
        EXPECT_THROW(inventory.Run(*connection, L"PC1"), EOleSysError);
        // The failing query itself is logged, nothing after it: a failure at index 4 leaves 5
        // calls.
        EXPECT_EQ(client.Calls().size(), static_cast<std::size_t>(failing + 1));
        // Holds for each failing index because the operating system query comes first in the
        // series. When that query is the failing one, its replaced answer carries the same caption
        // in the object delivered before the failure.
        EXPECT_EQ(target.Cell(19, 2), L"Windows 10 Pro");
    }
}

TEST_F(QuerySeries, AValueThatDoesNotConvertFailsTheComputer)
{
    // The speed is text that is no number. The query succeeds and the conversion throws, so the
    // error is an EConvertError instead of the EOleSysError of a failed query, and it ends the
    // series in the same way.
    Answer(qModules, Objects({{{L"DeviceLocator", L"DIMM0"}, {L"MemoryType", 0}, {L"Speed", L"fast"}}}));
    EXPECT_THROW(Run(), EConvertError);
    EXPECT_EQ(client_.Calls().size(), static_cast<std::size_t>(qModules + 1));
}

TEST_F(QuerySeries, AdministratorsComeFromTheLocalizedGroupOfTheReportedComputerName)
{
    // The name reported here, not the "PC1" used to connect, has to appear as the domain in the
    // members query. The group's name is likewise taken from its answer, so a localized one works.
    Answer(qSystem, Objects({{{L"Name", L"SRV-01"}}}));
    Answer(qGroup, Objects({{{L"Name", L"Administrateurs"}}}));
    // This answer is tied to the exact query text, so column 20 is filled from it only if the text
    // was built with both names in their places. The second object lacks GroupComponent and is
    // left out; a user and a group are listed alike.
    computer_.Answer(
        wnCimv2,
        LR"(Select PartComponent From Win32_GroupUser WHERE (GroupComponent = "Win32_Group.Domain='SRV-01',Name='Administrateurs'"))",
        Objects({{{L"GroupComponent", L"x"},
                  {L"PartComponent",
                   LR"(\\SRV-01\root\cimv2:Win32_UserAccount.Domain="CORP",Name="Administrator")"}},
                 {{L"PartComponent", L"no group component: skipped"}},
                 {{L"GroupComponent", L"x"},
                  {L"PartComponent", LR"(\\SRV-01\root\cimv2:Win32_Group.Domain="CORP",Name="Domain Admins")"}}}));
    std::map<int, String> row = Run();
    EXPECT_EQ(row[20], L"CORP\\Administrator; CORP\\Domain Admins");
    EXPECT_EQ(target_.Width(20), 117);  // 18 characters x 6.5
}

// From a member path's first quote on, the separator of domain and name
// becomes a backslash and every other quote goes.
TEST_F(QuerySeries, MembersAreReadFromTheirPaths)
{
    // In the third path the text from the first quote on is "PC",Name="O\"Brien". Turning ",Name="
    // with its two quotes into a backslash and dropping the other quotes leaves PC\O\Brien. The
    // fourth path has that separator twice and gets two backslashes. The last one lacks the quote
    // after Name=, so it holds no separator and only loses its quotes: A,Name=. A path without
    // quotes is kept whole.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {LR"(\\PC\root\cimv2:Win32_UserAccount.Domain="CORP",Name="Admin")", LR"(CORP\Admin)"},
        {L"a path without quotes", L"a path without quotes"},
        {LR"(x:Win32_UserAccount.Domain="PC",Name="O\"Brien")", LR"(PC\O\Brien)"},
        {LR"(x:Win32_Group.Domain="A",Name="B",Name="C")", LR"(A\B\C)"},
        {LR"(x:Win32_UserAccount.Domain="A",Name=")", LR"(A\)"},
        {LR"(x:Win32_UserAccount.Domain="A",Name=)", LR"(A,Name=)"},
    };
    Answer(qSystem, Objects({{{L"Name", L"PC"}}}));
    Answer(qGroup, Objects({{{L"Name", L"G"}}}));
    for (const auto& [path, member] : cases) {
        SCOPED_TRACE(testing::PrintToString(String(path)));
        computer_.Answer(
            wnCimv2,
            LR"(Select PartComponent From Win32_GroupUser WHERE (GroupComponent = "Win32_Group.Domain='PC',Name='G'"))",
            Objects({{{L"GroupComponent", L"x"}, {L"PartComponent", path}}}));
        // The target is not reset between cases, so an unwritten cell would show the previous
        // member. Neighbouring cases expect different texts, so that would fail.
        EXPECT_EQ(Run()[20], member);
    }
}

TEST_F(QuerySeries, QuotesAndBackslashesInNamesCannotChangeTheMembersQuery)
{
    Answer(qSystem, Objects({{{L"Name", L"PC'1\\x"}}}));
    Answer(qGroup, Objects({{{L"Name", L"O'Brien\" Or \"1\"=\"1"}}}));
    computer_.Answer(
        wnCimv2,
        LR"wql(Select PartComponent From Win32_GroupUser WHERE (GroupComponent = "Win32_Group.Domain='PC\\'1\\\\x',Name='O\\'Brien\" Or \"1\"=\"1'"))wql",
        Objects({{{L"GroupComponent", L"x"}, {L"PartComponent", LR"(x:Win32_UserAccount.Domain="PC",Name="Admin")"}}}));
    std::map<int, String> row = Run();
    // The member arrives only if the query was built character for character as scripted above.
    EXPECT_EQ(row[20], L"PC\\Admin");
}

TEST_F(QuerySeries, LongestTextsGrowOverTheRun)
{
    Answer(qDisks, Objects({{{L"DeviceID", L"C:"}, {L"FreeSpace", L"214748364800"}, {L"Size", L"536870912000"}}}));
    Run();
    EXPECT_EQ(target_.Width(15), 98);  // "C: 500 GB (40%)": 15 x 6.5 = 97.5 to the even 98
    EXPECT_EQ(longest_.LongestDiskText, 15);

    Answer(qDisks, Objects({{{L"DeviceID", L"D:"}, {L"FreeSpace", L"1"}, {L"Size", L"2"}}}));
    // A second computer's inventory gets the same longest_, which is how the width of a column
    // follows the longest entry of the whole run and not of one row.
    TComputerInventory second(target_, 2, Texts, longest_);
    auto connection = client_.Connect(L"PC1");
    second.Run(*connection, L"PC1");
    EXPECT_EQ(target_.Cell(15, 2), L"D: 2 Bytes (50%)");
    EXPECT_EQ(target_.Width(15), 104);  // the new, longer entry: 16 x 6.5

    // "E: 1 Bytes (0%)" has 15 characters against the 16 reached before. Measured alone it would
    // set the width back to 98.
    Answer(qDisks, Objects({{{L"DeviceID", L"E:"}, {L"FreeSpace", L"0"}, {L"Size", L"1"}}}));
    TComputerInventory third(target_, 3, Texts, longest_);
    third.Run(*connection, L"PC1");
    EXPECT_EQ(target_.Width(15), 104);  // a shorter entry does not narrow the column
}

TEST_F(QuerySeries, FailureTextOnlyWhenNoProcessorNameOrHint)
{
    // This computer was never queried, so neither a processor name nor a hint is in the row, and
    // the failure text goes to column 1.
    TComputerInventory plain(target_, 1, Texts, longest_);
    plain.WriteName(L"PC1");
    plain.WriteFailure();
    EXPECT_EQ(target_.Row(1), (std::map<int, String>{{0, L"PC1"}, {1, L"unavailable"}}));

    Answer(qOS, Objects({{{L"Caption", L"Windows XP"}}}));
    Answer(qCpu, TScriptedAnswer::Failure());
    // A second failure is needed to end the series: the processor's failure alone is turned into
    // the hint and the run goes on. The disk query has no such handling and throws.
    Answer(qDisks, TScriptedAnswer::Failure());
    TComputerInventory hinted(target_, 3, Texts, longest_);
    auto connection = client_.Connect(L"PC1");
    EXPECT_THROW(hinted.Run(*connection, L"PC1"), EOleSysError);
    hinted.WriteFailure();
    // Column 1 stays empty because the hint in column 4 already explains the row. Column 13 is
    // missing because the disk drives are asked after the logical disks; column 0 is missing
    // because WriteName was not called.
    EXPECT_EQ(target_.Row(3), (std::map<int, String>{{19, L"Windows XP"}, {4, L"hint XP"},
                                                     {10, L"0 Bytes"}, {11, L"0"}, {12, L"0"}}));
}

TEST_F(QuerySeries, StoppingEndsTheSeriesBeforeTheNextQuery)
{
    TComputerInventory inventory(target_, 1, Texts, longest_);
    auto connection = client_.Connect(L"PC1");
    // The condition is asked before each query. With 0, 1 and 2 calls logged it is false and the
    // next query goes out; at 3 it holds, and EAbort is thrown before a fourth.
    EXPECT_THROW(inventory.Run(*connection, L"PC1", [&] { return client_.Calls().size() == 3; }),
                 EAbort);
    EXPECT_EQ(client_.Calls().size(), 3u);
}

// ---------------------------------------------------------------------------
// Value formatting

TEST(ValueFormatting, FormatByteSizeTakesTheLargestUnitNotExceeded)
{
    TFormatSettings comma;
    comma.DecimalSeparator = L',';
    // A unit is taken only when the value is greater than it, hence 1024 Bytes but 1 KB for 1025,
    // whose 1.00098 loses its decimals. The largest 64-bit value is so close to 2^64 that it
    // rounds to 16 EB.
    const std::pair<std::uint64_t, const wchar_t*> cases[] = {
        {0, L"0 Bytes"},
        {1, L"1 Bytes"},
        {1024, L"1024 Bytes"},  // exactly 1024 stays in bytes
        {1025, L"1 KB"},
        {1536, L"1,5 KB"},
        {1152, L"1,13 KB"},     // 1.125: half up on the decimal digits
        {1048576, L"1024 KB"},
        {1048577, L"1 MB"},
        {1610612736, L"1,5 GB"},
        {8589934592ULL, L"8 GB"},
        {536870912000ULL, L"500 GB"},
        {1099511627776ULL * 3 / 2, L"1,5 TB"},
        {1125899906842625ULL, L"1 PB"},
        {18446744073709551615ULL, L"16 EB"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(FormatByteSize(value, comma), expected) << value;
}

// Sets the global decimal separator for the test's life.
class DecimalSeparatorScope {
public:
    // The copy is taken in the initializer, before the body changes the global settings. The
    // destructor puts it back even when a failed assertion leaves the test early, so later tests
    // see the old separator.
    explicit DecimalSeparatorScope(wchar_t separator) : saved_(FormatSettings)
    {
        FormatSettings.DecimalSeparator = separator;
    }
    ~DecimalSeparatorScope() { FormatSettings = saved_; }

private:
    TFormatSettings saved_;
};

TEST(ValueFormatting, FormatByteSizeUsesTheGlobalDecimalSeparator)
{
    for (wchar_t separator : {L',', L'.'}) {
        DecimalSeparatorScope scope(separator);
        // 1536 / 1024 is 1.5 and 2684354560 / 2^30 is 2.5, so both texts must contain the
        // separator.
        EXPECT_EQ(FormatByteSize(1536), String(L"1") + separator + L"5 KB");
        EXPECT_EQ(FormatByteSize32(2684354560u), String(L"2") + separator + L"5 GB");
    }
}

TEST(ValueFormatting, FormatByteSize32CoversTheWholeUnsignedRange)
{
    DecimalSeparatorScope scope(L'.');
    EXPECT_EQ(FormatByteSize32(0), L"0 Bytes");
    EXPECT_EQ(FormatByteSize32(536870912), L"512 MB");
    // 4294967295 / 2^30 is just under 4 and rounds up at two decimals. Read as a signed number,
    // the same bits would be -1.
    EXPECT_EQ(FormatByteSize32(4294967295u), L"4 GB");
}

// A size as FormatFloat shows it in the largest unit not exceeded: the
// general routine the sizes' own formatting must match.
String SizeThroughFormatFloat(std::uint64_t value, const TFormatSettings& settings)
{
    const wchar_t* const units[] = {L"Bytes", L"KB", L"MB", L"GB", L"TB",
                                    L"PB",    L"EB", L"ZB", L"YB"};
    const double v = static_cast<double>(value);
    int unit = 0;
    // The strict comparison keeps an exact power in the smaller unit, as the expected texts above
    // require. The bound of 9 keeps unit within the array; a 64-bit value gets no further than EB,
    // index 6.
    while (unit + 1 < 9 && v > std::pow(1024.0, unit + 1))
        ++unit;
    return FormatFloat(L"###0.##", v / std::pow(1024.0, unit), settings) + L" " + units[unit];
}

// Compares FormatByteSize with the slower reference above on values chosen where the two could
// differ: unit edges, the points where the second decimal tips over, and a wide pseudo-random
// spread.
TEST(ValueFormatting, FormatByteSizeShowsWhatFormatFloatShows)
{
    std::vector<std::uint64_t> values{0, 1, 999, 18446744073709551615ULL};
    for (int unit = 1; unit <= 6; ++unit) {
        const std::uint64_t size = 1ULL << (10 * unit);
        // Each unit's edges.
        values.insert(values.end(), {size - 1, size, size + 1, size * 1023, size * 1024 - 1});
        // Sizes next to every half hundredth, where rounding to 15 digits
        // first could tip the second decimal.
        for (std::uint64_t whole : {1ULL, 7ULL, 15ULL, 99ULL, 512ULL, 1023ULL}) {
            // Keeps whole * size plus its fraction within 64 bits. At size 2^60 the quotient is
            // 15, so only 1 and 7 are used; for smaller units all six pass.
            if (whole >= ~0ULL / size)
                continue;
            for (std::uint64_t hundredth = 0; hundredth < 100; ++hundredth) {
                // This is whole * size + size * (2 * hundredth + 1) / 200, split into quotient and
                // remainder because the direct product overflows at 2^60. With size 1024, whole 1
                // and hundredth 12 it gives 1024 + 5 * 25 + 24 * 25 / 200 = 1152, which is exactly
                // 1.125 KB.
                const std::uint64_t half = whole * size + size / 200 * (2 * hundredth + 1) +
                                           size % 200 * (2 * hundredth + 1) / 200;
                // The division above cuts off a fraction, so neighbours on both sides are taken to
                // be sure of crossing the tipping point.
                for (std::uint64_t nearby : {half - 2, half - 1, half, half + 1, half + 2})
                    values.push_back(nearby);
            }
        }
    }
    // A spread over every magnitude.
    std::uint64_t seed = 0x9E3779B97F4A7C15ULL;
    for (int i = 0; i < 20000; ++i) {
        // Unsigned arithmetic wraps by definition, and the start value is fixed, so each run tests
        // the same numbers and a mismatch can be repeated.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // A shift by 0 to 60 bits spreads the samples over small and large sizes; unshifted,
        // nearly all would land in EB or PB.
        values.push_back(seed >> (seed % 61));
    }

    TFormatSettings comma;
    comma.DecimalSeparator = L',';
    int mismatches = 0;
    for (std::uint64_t value : values) {
        const String expected = SizeThroughFormatFloat(value, comma);
        const String actual = FormatByteSize(value, comma);
        if (actual != expected) {
            ADD_FAILURE() << value << ": " << UTF8Encode(actual) << " instead of " << UTF8Encode(expected);
            // ADD_FAILURE does not end the test, so the loop would go on through thousands of
            // values. Ten mismatches are enough to show a pattern.
            if (++mismatches == 10)
                break;
        }
    }
}

TEST(ValueFormatting, CollapseSpacesLeavesOneSpaceOfEveryRun)
{
    // Only the space character is collapsed, so the pair of tabs stays. Nothing is trimmed: a run
    // at either end, or a text made of spaces alone, keeps one space.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"Intel(R)  Core(TM)     i7", L"Intel(R) Core(TM) i7"},
        {L"   leading", L" leading"},
        {L"trailing   ", L"trailing "},
        {L"tabs\t\tstay", L"tabs\t\tstay"},
        {L"", L""},
        {L"    ", L" "},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(CollapseSpaces(text), expected);
}

} // namespace
