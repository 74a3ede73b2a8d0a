// A whole inventory run on its worker thread, seen from the main thread the
// way the window sees it: changes arrive through its message loop, in order.
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include "InventoryRun.h"
#include "RecordingTarget.h"
#include "ScriptedSeries.h"
#include "StartedWindow.h"

namespace {

// The main window's part: the start command's own steps on the target, and
// a message loop that lets the run apply its changes.
class TWindowStandIn {
public:
    explicit TWindowStandIn(std::shared_ptr<IWmiClient> client)
        : run(std::make_unique<TInventoryRun>(target, std::move(client)))
    {
    }

    // Refuses before it touches the target, so a start during a run leaves the log and the gauge
    // as they were. Cells are not cleared here: a test that starts a second run on the same window
    // has to empty them itself.
    bool Start(std::vector<String> names)
    {
        if (run->Running())
            return false;
        target.SetCancelEnabled(true);
        target.SetGaugeVisible(true);
        target.SetGaugePosition(0);
        // Cleared after the three setters, so the log and the gauge positions hold what the run
        // itself did. The position 0 set above would otherwise come first in each expected list.
        target.Log.clear();
        target.GaugePositions.clear();
        return run->Start(std::move(names), TInventoryTexts());
    }

    bool PumpUntil(const std::function<bool()>& done, DWORD timeout = 30000)
    {
        // The leading colons pick the free function; without them the method would call itself
        // without end.
        return ::PumpUntil(done, timeout);
    }
    bool PumpUntilIdle(DWORD timeout = 30000)
    {
        return PumpUntil([this] { return !run->Running(); }, timeout);
    }

    // Declared before the run because the run is built on it: members are constructed in this
    // order and destroyed in reverse, so the target outlives the run.
    TRecordingTarget target;
    std::unique_ptr<TInventoryRun> run;
};

// Keeps the entries that start with one of the prefixes, in log order. The comma in a prefix
// matters: "cell 1," takes "cell 1,2=..." but not "cell 10,1=0 Bytes".
std::vector<String> Matching(const std::vector<String>& log, const std::vector<String>& prefixes)
{
    std::vector<String> kept;
    for (const String& entry : log)
        for (const String& prefix : prefixes)
            if (entry.rfind(prefix, 0) == 0) {
                kept.push_back(entry);
                // An entry that fits two prefixes is still kept once.
                break;
            }
    return kept;
}

TEST(InventoryRun, ThreeComputersWhereTheSecondFails)
{
    auto client = ThreeComputers();
    // One query of PC2 fails while its others keep their answers. Cells filled before it stay in
    // the row, so row 2 below has its column 19 beside the failure text in column 1.
    client->Computer(L"PC2").Answer(wnCimv2, Series[qArrays].Text, TScriptedAnswer::Failure());
    TWindowStandIn window(client);

    ASSERT_TRUE(window.Start({L"PC1", L"PC2", L"PC3"}));
    ASSERT_TRUE(window.PumpUntilIdle());

    TRecordingTarget& target = window.target;
    // Comparing the whole map also proves that no other cell of the row was set.
    EXPECT_EQ(target.Row(1), (std::map<int, String>{{0, L"PC1"}, {19, L"Windows of PC1"},
                                                    {10, L"0 Bytes"}, {11, L"0"}, {12, L"0"}, {13, L"0"}}));
    EXPECT_EQ(target.Row(2), (std::map<int, String>{{0, L"PC2"}, {19, L"Windows of PC2"},
                                                    {1, L"Computer or WMI service is unavailable."}}));
    EXPECT_EQ(target.Row(3)[19], L"Windows of PC3");
    // The share of computers done, in percent: 1 of 3 is 33.3 and gives 33, 2 of 3 is 66.7 and
    // gives 67.
    EXPECT_EQ(target.GaugePositions, (std::vector<int>{33, 67, 100}));
    EXPECT_EQ(target.GaugeMaximum, 100);
    EXPECT_FALSE(target.GaugeVisible);
    EXPECT_FALSE(target.CancelEnabled);

    // The worker's order reaches the window unchanged: each computer's
    // frame around its cells, the end state last.
    EXPECT_EQ(Matching(target.Log, {L"cell 0,", L"cell 1,", L"maximum", L"position", L"gauge",
                                    L"cancel"}),
              (std::vector<String>{L"maximum 100", L"cell 0,1=PC1", L"position 33",
                                   L"maximum 100", L"cell 0,2=PC2",
                                   L"cell 1,2=Computer or WMI service is unavailable.",
                                   L"position 67", L"maximum 100", L"cell 0,3=PC3",
                                   L"position 100", L"cancel disabled", L"gauge hidden"}));
    // Gives the index of an entry, or the log's size when it is absent. A missing left-hand entry
    // therefore fails the comparisons below instead of passing unnoticed.
    auto at = [&](const String& entry) {
        return std::find(target.Log.begin(), target.Log.end(), entry) - target.Log.begin();
    };
    EXPECT_LT(at(L"cell 19,1=Windows of PC1"), at(L"position 33"));
    EXPECT_LT(at(L"width 13=70"), at(L"position 33"));
}

// The window cannot take a change (a cell, a column width): the run goes
// on, and the change's row shows why where a failed computer shows its
// failure.
TEST(InventoryRun, AChangeTheWindowRefusesShowsInItsRowAndTheRunGoesOn)
{
    struct TCase {
        const char* Name;
        const wchar_t* Refused;
        int Row;
    };
    const TCase cases[] = {
        {"a cell", L"cell 19,2=Windows of PC2", 2},
        {"a column width", L"width 13=70", 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TWindowStandIn window(ThreeComputers());
        bool refused = false;
        window.target.Refuse = [&](const String& change) {
            // Refuses the first matching change and lets a later equal one through, so exactly one
            // row can show the refusal.
            if (!refused && change == c.Refused) {
                refused = true;
                throw EInvalidOperation(L"Refused: " + change);
            }
        };
        ASSERT_TRUE(window.Start({L"PC1", L"PC2", L"PC3"}));
        ASSERT_TRUE(window.PumpUntilIdle());

        TRecordingTarget& target = window.target;
        EXPECT_TRUE(refused);
        // A column width names no row of its own. Its refusal is expected in row 1, the computer
        // whose changes were being applied when the width was first set.
        EXPECT_EQ(target.Cell(1, c.Row), String(L"Refused: ") + c.Refused);
        for (int row = 1; row <= 3; ++row) {
            EXPECT_EQ(target.Cell(0, row), L"PC" + IntToStr(row));
            if (row != c.Row)
                EXPECT_EQ(target.Cell(1, row), L"") << row;
        }
        EXPECT_EQ(target.Cell(19, 3), L"Windows of PC3");
        EXPECT_EQ(target.GaugePositions, (std::vector<int>{33, 67, 100}));
        EXPECT_FALSE(target.GaugeVisible);
        EXPECT_FALSE(target.CancelEnabled);
    }
}

TEST(InventoryRun, ProgressRoundsHalvesToTheEvenNeighbour)
{
    TWindowStandIn window(std::make_shared<TScriptedWmiClient>());  // reaches nothing
    ASSERT_TRUE(window.Start(std::vector<String>(8, L"offline")));
    ASSERT_TRUE(window.PumpUntilIdle());
    // With eight computers each step is 12.5, so every other position is a tie: 12.5 gives 12,
    // 37.5 gives 38, 62.5 gives 62 and 87.5 gives 88. Rounding halves up would give 13 and 63.
    EXPECT_EQ(window.target.GaugePositions, (std::vector<int>{12, 25, 38, 50, 62, 75, 88, 100}));
    EXPECT_EQ(window.target.Cell(1, 8), L"Computer or WMI service is unavailable.");
}

// The main thread takes changes while the worker goes on writing into the
// room it handed back: the window sees the same changes as when it takes
// them all at the end.
TEST(InventoryRun, ChangesTakenDuringTheRunArriveAsIfTakenAtTheEnd)
{
    const std::vector<String> names{L"PC1", L"PC2", L"PC3"};
    TWindowStandIn whole(ThreeComputers());
    ASSERT_TRUE(whole.Start(names));
    ASSERT_TRUE(whole.run->WaitForWorker(10000));
    whole.run->ApplyChanges();
    ASSERT_FALSE(whole.run->Running());

    auto client = ThreeComputers();
    // Stops the worker inside a query of PC2, a known point in the middle of the run, with column
    // 19 of that row already produced.
    TQueryHold hold(*client, L"PC2", Series[qArrays].Text);
    TWindowStandIn pieces(client);
    ASSERT_TRUE(pieces.Start(names));
    // A zero timeout polls the event, so the condition never blocks the message loop that runs it.
    ASSERT_TRUE(pieces.PumpUntil([&] { return WaitForSingleObject(hold.Reached(), 0) == WAIT_OBJECT_0; }));
    pieces.run->ApplyChanges();
    EXPECT_EQ(pieces.target.Cell(19, 2), L"Windows of PC2");
    hold.Release();
    ASSERT_TRUE(pieces.PumpUntilIdle());

    EXPECT_EQ(pieces.target.Log, whole.target.Log);
}

TEST(InventoryRun, CancelDuringTheFirstComputerStopsEverythingAtOnce)
{
    auto client = ThreeComputers();
    TQueryHold hold(*client, L"PC1", Series[qArrays].Text);
    TWindowStandIn window(client);
    TRecordingTarget& target = window.target;

    ASSERT_TRUE(window.Start({L"PC1", L"PC2", L"PC3"}));
    ASSERT_TRUE(window.PumpUntil([&] { return WaitForSingleObject(hold.Reached(), 0) == WAIT_OBJECT_0; }));
    // Reaching the held query does not mean that the earlier changes have been applied, so the
    // cell is waited for separately.
    ASSERT_TRUE(window.PumpUntil([&] { return !target.Cell(19, 1).empty(); }));
    EXPECT_FALSE(window.Start({L"PC3"}));  // a second start during the run is ignored

    window.run->Cancel();
    // Cancel did not wait for the query in flight.
    EXPECT_FALSE(hold.Left());
    EXPECT_FALSE(window.run->Running());
    // A cancelled run leaves the gauge full and visible, while one that ends by itself hides it.
    EXPECT_EQ(target.GaugePositions.back(), 100);
    EXPECT_TRUE(target.GaugeVisible);
    EXPECT_FALSE(target.CancelEnabled);
    EXPECT_EQ(target.Row(1), (std::map<int, String>{{0, L"PC1"}, {19, L"Windows of PC1"}}));
    EXPECT_TRUE(target.Row(2).empty());
    EXPECT_TRUE(target.Row(3).empty());
    const std::size_t changesAtCancel = target.Log.size();

    hold.Release();
    ASSERT_TRUE(window.run->WaitForWorker(10000));
    EXPECT_FALSE(hold.TimedOut());
    Sleep(50);
    testing_support::PumpMessages();
    window.run->ApplyChanges();
    // The worker has ended and both ways for changes to arrive, messages and a direct call, have
    // been tried. An equal count shows that nothing it left behind reached the window.
    EXPECT_EQ(target.Log.size(), changesAtCancel);

    // The worker abandoned its computer and started no other.
    std::vector<TScriptedCall> calls = client->Calls();
    // Needed before the checks below: back() requires an element, and all_of is true for an empty
    // list.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().Query, Series[qArrays].Text);
    EXPECT_TRUE(std::all_of(calls.begin(), calls.end(), [](const TScriptedCall& c) { return c.Computer == L"PC1"; }));
}

TEST(InventoryRun, ARunStartedAfterCancelNeverSeesTheOldWorker)
{
    auto client = ThreeComputers();
    TQueryHold hold(*client, L"PC1", Series[qArrays].Text);
    TWindowStandIn window(client);

    ASSERT_TRUE(window.Start({L"PC1", L"PC2"}));
    ASSERT_TRUE(window.PumpUntil([&] { return WaitForSingleObject(hold.Reached(), 0) == WAIT_OBJECT_0; }));
    window.run->Cancel();
    window.target.Cells.clear();  // the window clears the table on start

    // The old worker is still held in its query of PC1 while this run goes from start to end. Both
    // runs use row 1, so a late change of the old one would show there.
    ASSERT_TRUE(window.Start({L"PC3"}));
    ASSERT_TRUE(window.PumpUntilIdle());
    hold.Release();
    Sleep(100);
    testing_support::PumpMessages();

    EXPECT_EQ(window.target.Row(1)[0], L"PC3");
    EXPECT_EQ(window.target.Row(1)[19], L"Windows of PC3");
    EXPECT_TRUE(window.target.Row(2).empty());
    // The 100 that the cancel set was dropped by the second start; this one belongs to the run of
    // a single computer.
    EXPECT_EQ(window.target.GaugePositions, (std::vector<int>{100}));
    EXPECT_FALSE(window.target.GaugeVisible);
}

TEST(InventoryRun, ClosingTheWindowDuringARunLeavesTheWorkerNothingToTouch)
{
    auto client = ThreeComputers();
    TQueryHold hold(*client, L"PC1", Series[qArrays].Text);
    TWindowStandIn window(client);
    ASSERT_TRUE(window.Start({L"PC1", L"PC2"}));
    ASSERT_TRUE(window.PumpUntil([&] { return WaitForSingleObject(hold.Reached(), 0) == WAIT_OBJECT_0; }));
    // Applies what is already waiting, so that the count below is not changed by messages from
    // before the close.
    testing_support::PumpMessages();
    const std::size_t changesAtClose = window.target.Log.size();

    // Destroyed while the query is still held, since the release comes afterwards. From here on
    // the run is null, so PumpUntilIdle must not be used in this test.
    window.run.reset();
    EXPECT_EQ(window.target.Log.size(), changesAtClose);
    hold.Release();
    // The worker holds the client until it ends.
    ASSERT_TRUE(window.PumpUntil([&] { return client.use_count() == 1; }, 10000));
    EXPECT_EQ(window.target.Log.size(), changesAtClose);
    EXPECT_EQ(client->Calls().back().Query, Series[qArrays].Text);
}

TEST(InventoryRun, TheRealClientInventoriesThisComputerAndFailsAnUnknownOne)
{
    TWindowStandIn window(std::make_shared<TWbemClient>());
    // The top-level name "invalid" is reserved and never resolves, so the second computer fails on
    // any network.
    ASSERT_TRUE(window.Start({L"", L"no-such-computer.invalid"}));
    ASSERT_TRUE(window.PumpUntilIdle(60000));

    std::map<int, String> local = window.target.Row(1);
    EXPECT_EQ(local.count(0), 0u);  // an empty name stands for this computer
    // Compares the beginning alone, because the rest of the name differs between editions of
    // Windows.
    EXPECT_EQ(local[19].rfind(L"Microsoft Windows", 0), 0u) << local[19];
    EXPECT_FALSE(local[4].empty());
    EXPECT_NE(local[1], L"Computer or WMI service is unavailable.");
    EXPECT_EQ(window.target.Row(2),
              (std::map<int, String>{{0, L"no-such-computer.invalid"},
                                     {1, L"Computer or WMI service is unavailable."}}));
    EXPECT_EQ(window.target.GaugePositions, (std::vector<int>{50, 100}));
    EXPECT_FALSE(window.target.GaugeVisible);
}

} // namespace
