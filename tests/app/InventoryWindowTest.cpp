// "Start inventory" and "Cancel" through the main window: its buttons, its
// table, its gauge and its list, with the computers scripted (and once the
// real WMI of this machine).
#include <gtest/gtest.h>
#include "GdiHandles.h"
#include "ScriptedSeries.h"
#include "StartedWindow.h"
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

using testing_support::AnswerNextMessageBox;
using testing_support::MessageBoxText;
using testing_support::PumpMessages;
using testing_support::SourceDir;
using testing_support::TempDir;

namespace {

// Bounds both waits for a worker's end: the one in WorkerEnded and the one for the client's last
// other reference in the closing test.
constexpr DWORD WorkerTimeout = 10000;

// The main window in a program folder of its own, with the shipped
// language file and a "settings.ini" when asked, a list and a WMI client.
class TInventoryWindow {
public:
    TInventoryWindow(std::shared_ptr<IWmiClient> Client, const String& List, bool Languages = false,
                     const std::string& Settings = {})
    {
        // Both files must be in the folder before the window is built, since it picks up its
        // language and its grid layout while starting. The client and the list come after that, as
        // they need the form, and before any Start.
        if (Languages) {
            const String shipped = SourceDir() + L"\\resources\\languages.lng";
            CopyFileW(shipped.c_str(), folder.File(L"languages.lng").c_str(), FALSE);
        }
        if (!Settings.empty())
            WriteBytes(folder.File(L"settings.ini"), Settings);
        window.emplace(folder.Path());
        Form()->WmiClient = std::move(Client);
        Form()->Memo2->SetText(List);
        PumpMessages();
    }

    TForm1* Form() const { return window->Form(); }
    TAdvStringGrid* Grid() const { return Form()->StringGrid1; }
    String Cell(int ACol, int ARow) const { return Grid()->GetCells(ACol, ARow); }
    // The cells of a data row that hold text, by column.
    std::map<int, String> Row(int ARow) const
    {
        // Empty cells are left out, so comparing the map with an exact expected one also proves
        // that every other column of the row is blank.
        std::map<int, String> row;
        for (int col = 0; col < InventoryColumnCount; ++col)
            if (String text = Cell(col, ARow); !text.empty())
                row[col] = text;
        return row;
    }
    std::vector<String> AllCells() const
    {
        // A snapshot of the whole table, header row included, row by row. Two snapshots are equal
        // only if neither the row count nor any text changed in between.
        std::vector<String> cells;
        for (int row = 0; row < Grid()->GetRowCount(); ++row)
            for (int col = 0; col < InventoryColumnCount; ++col)
                cells.push_back(Cell(col, row));
        return cells;
    }
    // The cast drops any fraction, so the 67 expected after two of three computers (66.67) has to
    // be rounded in the gauge's position already.
    int Gauge() const { return static_cast<int>(Form()->AdvGaugeCircle1->GetPosition()); }
    bool GaugeShown() const { return Form()->AdvGaugeCircle1->GetVisible(); }
    bool CancelEnabled() const { return Form()->BtnStop->GetEnabled(); }

    void Start() { Click(Form()->BtnHDD); }
    bool WaitUntilEnded(DWORD Timeout = 30000)
    {
        // The Cancel button's enabled state stands for the run: Start enables it, the end or a
        // cancel disables it. Calling this without a started run returns true at once, so tests
        // that need a run check its results as well.
        return PumpUntil([this] { return !CancelEnabled(); }, Timeout);
    }
    // The worker of the latest run has ended, whatever it was doing.
    bool WorkerEnded() const
    {
        // Without a run there is no worker to wait for, which counts as ended. After a cancel the
        // worker may still sit in a held query, so the hold has to be released before this is
        // asked.
        return !Form()->InventoryRun() || Form()->InventoryRun()->WaitForWorker(WorkerTimeout);
    }

    // Declared before the window so that it is destroyed after it: the window still finds its
    // folder when it goes away. The window is optional because the folder has to be filled first.
    TempDir folder;
    std::optional<TStartedWindow> window;
};

bool PumpUntilHeld(const TQueryHold& Hold)
{
    return PumpUntil([&] { return Hold.IsReached(); });
}

TEST(InventoryWindow, ThreeComputersWhereTheSecondFails)
{
    auto client = ThreeComputers();
    // The failure comes after the operating system query has succeeded, so PC2's row is expected
    // to hold its Windows name together with the failure text, and none of the disk totals.
    client->Computer(L"PC2").Answer(wnCimv2, Series[qArrays].Text, TScriptedAnswer::Failure());
    // Each computer waits at its first query, so that the window can be
    // looked at between computers.
    TQueryHold atPC1(*client, L"PC1", Series[qOS].Text);
    TQueryHold atPC2(*client, L"PC2", Series[qOS].Text);
    TQueryHold atPC3(*client, L"PC3", Series[qOS].Text);
    TInventoryWindow w(client, L"PC1\r\nPC2\r\nPC3", true);
    // The expected failure text is read from "messages_ru" below, so the test makes sense only if
    // the window really started in that language.
    ASSERT_EQ(LanguageCode, L"ru");
    // Shown by hand so that its disappearance can be put down to Start.
    w.Form()->Label11->SetVisible(true);

    w.Start();
    EXPECT_FALSE(w.Form()->Label11->GetVisible());
    EXPECT_EQ(w.Grid()->GetRowCount(), 4);
    struct TStep {
        TQueryHold* Hold;
        int Row;
        const wchar_t* Name;
        int GaugeBefore;
    };
    // The gauge counts finished computers: 0 of 3 is 0, 1 of 3 is 33, 2 of 3 is 67. The 67 also
    // shows that the failed PC2 counts as finished.
    const TStep steps[] = {{&atPC1, 1, L"PC1", 0}, {&atPC2, 2, L"PC2", 33}, {&atPC3, 3, L"PC3", 67}};
    for (const TStep& step : steps) {
        // The worker can reach its query before the window has handled the message that fills in
        // the name, so both are awaited while messages are pumped.
        ASSERT_TRUE(PumpUntil([&] { return step.Hold->IsReached() && w.Cell(0, step.Row) == step.Name; }))
            << step.Name;
        EXPECT_EQ(w.Gauge(), step.GaugeBefore) << step.Name;
        EXPECT_TRUE(w.GaugeShown()) << step.Name;
        EXPECT_TRUE(w.CancelEnabled()) << step.Name;
        // Lets the worker go on to the next computer's hold. The steps must follow the order of
        // the list, or the next wait would look for a query that cannot come yet.
        step.Hold->Release();
    }
    ASSERT_TRUE(w.WaitUntilEnded());

    EXPECT_EQ(w.Gauge(), 100);
    // A run that ends by itself hides the gauge at 100, whereas a cancelled one leaves it showing.
    EXPECT_FALSE(w.GaugeShown());
    // A computer that answers with no disks still gets its totals written, as zeros rather than
    // blanks.
    EXPECT_EQ(w.Row(1), (std::map<int, String>{{0, L"PC1"}, {19, L"Windows of PC1"}, {10, L"0 Bytes"}, {11, L"0"}, {12, L"0"},
                                               {13, L"0"}}));
    // The failure text of the window's language.
    TOwned<TMemIniFile> languages(New<TMemIniFile>(w.folder.File(L"languages.lng")));
    const String unavailable = languages->ReadString(L"messages_ru", L"grid_wmi", L"");
    ASSERT_NE(unavailable, L"");
    EXPECT_EQ(w.Row(2), (std::map<int, String>{{0, L"PC2"}, {19, L"Windows of PC2"}, {1, unavailable}}));
    EXPECT_EQ(w.Row(3)[19], L"Windows of PC3");
    // 70 as the disk count sets it, but no narrower than the title's longest
    // word beside its filter button: "Количество" is wider than 70 allows.
    const int width = w.Grid()->GetColWidths(13);
    EXPECT_GT(width, 70);
    TMemoryDC dc;
    // The header's own font must be in the device context before measuring, or the word's width
    // would be that of the default font.
    const TSelectObject font(dc.Get(), w.Grid()->GetFixedFont()->GetHandle());
    SIZE word{};
    GetTextExtentPoint32W(dc.Get(), L"Количество", 10, &word);
    // What is left for the word is the column width less 16 pixels for the filter button and a
    // grid line's width on either side.
    EXPECT_LE(word.cx, width - 16 - 2 * w.Grid()->GetGridLineWidth());
    ASSERT_TRUE(w.WorkerEnded());
}

TEST(InventoryWindow, CancelDuringTheFirstComputerEndsTheRunAtOnce)
{
    auto client = ThreeComputers();
    // The arrays query is asked after the operating system one, so at this hold row 1 is partly
    // filled and a query is in flight, which is the state the cancel has to cope with.
    TQueryHold hold(*client, L"PC1", Series[qArrays].Text);
    TInventoryWindow w(client, L"PC1\r\nPC2\r\nPC3");
    w.Start();
    ASSERT_TRUE(PumpUntil([&] { return hold.IsReached() && !w.Cell(19, 1).empty(); }));

    Click(w.Form()->BtnStop);
    // Cancel did not wait for the query in flight.
    EXPECT_FALSE(hold.Left());
    EXPECT_EQ(w.Gauge(), 100);
    EXPECT_TRUE(w.GaugeShown());
    EXPECT_FALSE(w.CancelEnabled());
    EXPECT_EQ(w.Row(1), (std::map<int, String>{{0, L"PC1"}, {19, L"Windows of PC1"}}));
    EXPECT_TRUE(w.Row(2).empty());
    EXPECT_TRUE(w.Row(3).empty());

    // The abandoned query ends; nothing of it reaches the table.
    const std::vector<String> atCancel = w.AllCells();
    hold.Release();
    ASSERT_TRUE(w.WorkerEnded());
    // The query ended because of Release and not because the hold ran out of time, so the checks
    // before it really saw a query in flight.
    EXPECT_FALSE(hold.TimedOut());
    // Gives anything the worker may still have posted time to arrive. The messages are then
    // handled before the table is compared, so that a late result would show up.
    Sleep(100);
    PumpMessages();
    EXPECT_EQ(w.AllCells(), atCancel);
    EXPECT_EQ(w.Gauge(), 100);
    const std::vector<TScriptedCall> calls = client->Calls();
    // The query in flight at the cancel is the last one made: the worker asked nothing more of PC1
    // and never went on to PC2.
    EXPECT_EQ(calls.back().Query, Series[qArrays].Text);
    EXPECT_TRUE(std::all_of(calls.begin(), calls.end(), [](const TScriptedCall& c) { return c.Computer == L"PC1"; }));
}

TEST(InventoryWindow, StartDuringARunIsIgnoredAndTheRunKeepsTheListItStartedWith)
{
    auto client = ThreeComputers();
    TQueryHold hold(*client, L"PC2", Series[qOS].Text);
    TInventoryWindow w(client, L"PC1\r\nPC2");
    w.Start();
    ASSERT_TRUE(PumpUntil([&] { return hold.IsReached() && w.Cell(0, 2) == L"PC2"; }));

    // Three lines where the run has two: had the second Start been obeyed, the table would have 4
    // rows instead of 3 and PC1's results would be gone.
    w.Form()->Memo2->SetText(L"PC3\r\nPC3\r\nPC3");
    w.Start();
    EXPECT_EQ(w.Grid()->GetRowCount(), 3);
    EXPECT_EQ(w.Cell(19, 1), L"Windows of PC1");
    EXPECT_TRUE(w.CancelEnabled());

    hold.Release();
    ASSERT_TRUE(w.WaitUntilEnded());
    EXPECT_EQ(w.Grid()->GetRowCount(), 3);
    EXPECT_EQ(w.Cell(0, 2), L"PC2");
    EXPECT_EQ(w.Cell(19, 2), L"Windows of PC2");
    const std::vector<TScriptedCall> calls = client->Calls();
    EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](const TScriptedCall& c) { return c.Computer == L"PC3"; }));
    ASSERT_TRUE(w.WorkerEnded());
}

TEST(InventoryWindow, EmptyListShowsItsMessageAndStartsNothing)
{
    TInventoryWindow w(ThreeComputers(), L"");
    String shown;
    // Armed before Start, because the message box is modal and Start does not return until it has
    // been answered.
    AnswerNextMessageBox([&](HWND box) {
        shown = MessageBoxText(box);
        return IDOK;
    });
    w.Start();
    // No language file was copied into the folder, so the built-in English text is expected.
    EXPECT_EQ(shown, L"The list of computers is empty!");
    EXPECT_EQ(GetFocus(), w.Form()->Memo2->Handle());
    EXPECT_FALSE(w.CancelEnabled());
    EXPECT_FALSE(w.GaugeShown());
    EXPECT_EQ(w.Grid()->GetRowCount(), 2);
    EXPECT_EQ(w.Form()->InventoryRun(), nullptr);
}

TEST(InventoryWindow, ClosingTheWindowDuringARunLeavesTheWorkerNothingToTouch)
{
    // Closed as a person closes it, and freed without closing.
    for (const bool closeFirst : {true, false}) {
        SCOPED_TRACE(closeFirst ? "closed" : "freed");
        auto client = ThreeComputers();
        TQueryHold hold(*client, L"PC1", Series[qArrays].Text);
        {
            TInventoryWindow w(client, L"PC1\r\nPC2");
            w.Start();
            ASSERT_TRUE(PumpUntilHeld(hold));
            if (closeFirst) {
                // Closing stops the run and saves the grid's layout, which the settings file is
                // then checked for. The second round skips this and goes straight to the
                // destruction at the end of the block.
                w.window->Close();
                EXPECT_FALSE(w.CancelEnabled());
                TOwned<TMemIniFile> settings(New<TMemIniFile>(w.folder.File(L"settings.ini")));
                EXPECT_NE(settings->ReadString(L"GRID", L"colstate", L""), L"");
            }
        }
        // Released only once the window is gone, so the worker comes back from its query with no
        // form left to report to.
        hold.Release();
        // The worker holds the client until it ends.
        ASSERT_TRUE(PumpUntil([&] { return client.use_count() == 1; }, WorkerTimeout));
        const std::vector<TScriptedCall> calls = client->Calls();
        // The worker noticed the end of its run when the held query returned and asked nothing
        // further.
        EXPECT_EQ(calls.back().Query, Series[qArrays].Text);
        EXPECT_EQ(calls.back().Computer, L"PC1");
    }
}

// One fixed disk of 500 GB with 200 GB free, under the given name.
TScriptedAnswer OneDisk(const wchar_t* DeviceID)
{
    // The sizes are in units of 1024: 536870912000 is 500 * 1024^3 and 214748364800 is 200 *
    // 1024^3. The table shows this as "500 GB (40%)", the percentage being the free share, 200 /
    // 500.
    return Objects({{{L"DeviceID", DeviceID},
                     {L"FreeSpace", L"214748364800"},
                     {L"Size", L"536870912000"}}});
}

TEST(InventoryWindow, ANewRunStartsFromAnEmptyTableAndSizesColumnsFromItsOwnTexts)
{
    auto client = std::make_shared<TScriptedWmiClient>();
    // BIG has a long disk name and a video card, PC1 neither. After the second run, a leftover
    // video text or an unchanged wide disk column would therefore give the first run away.
    TScriptedComputer& big = QuietComputer(*client, L"BIG");
    Answer(big, qDisks, OneDisk(L"Archive-Volume:"));
    Answer(big, qVideo, Objects({{{L"Caption", L"Big video"}}}));
    Answer(QuietComputer(*client, L"PC1"), qDisks, OneDisk(L"C:"));
    TInventoryWindow w(client, L"BIG\r\nPC1");

    w.Start();
    ASSERT_TRUE(w.WaitUntilEnded());
    ASSERT_EQ(w.Cell(16, 1), L"Big video");
    ASSERT_EQ(w.Cell(15, 1), L"Archive-Volume: 500 GB (40%)");
    // Both widths in this test fit 6.5 pixels a character: 28 * 6.5 is 182, and 15 * 6.5 is 97.5,
    // taken up to 98.
    EXPECT_EQ(w.Grid()->GetColWidths(15), 182);  // 28 characters

    w.Form()->Memo2->SetText(L"PC1");
    w.Start();
    ASSERT_TRUE(w.WaitUntilEnded());
    EXPECT_EQ(w.Grid()->GetRowCount(), 2);
    EXPECT_EQ(w.Row(1), (std::map<int, String>{{0, L"PC1"}, {10, L"0 Bytes"}, {11, L"0"}, {12, L"0"}, {13, L"0"},
                                               {15, L"C: 500 GB (40%)"}}));
    EXPECT_EQ(w.Grid()->GetColWidths(15), 98);  // 15 characters
    ASSERT_TRUE(w.WorkerEnded());
}

TEST(InventoryWindow, ARestoredLayoutKeepsEveryValueUnderItsTitle)
{
    auto client = std::make_shared<TScriptedWmiClient>();
    TScriptedComputer& pc = QuietComputer(*client, L"PC1");
    Answer(pc, qOS, Objects({{{L"Caption", L"Windows of PC1"}}}));
    Answer(pc, qBoard, Objects({{{L"Product", L"Board"}, {L"Manufacturer", L"Maker"}}}));
    Answer(pc, qSystem, Objects({{{L"Name", L"PC1"}, {L"Model", L"Model A"}}}));
    Answer(pc, qDisks, OneDisk(L"C:"));
    Answer(pc, qCpu, Objects({{{L"Name", L"CPU"}, {L"MaxClockSpeed", 3000}}}));
    // Columns 1 and 2 change places, "CPU frequency" is hidden.
    std::string order = "0,2,1", widths = "120", flags = "1";
    for (int col = 3; col < InventoryColumnCount; ++col)
        order += "," + std::to_string(col);
    for (int col = 1; col < InventoryColumnCount; ++col) {
        widths += ",100";
        flags += col == 5 ? ",0" : ",1";
    }
    TInventoryWindow w(client, L"PC1", false, "[GRID]\r\ncolstate=28#" + widths + "#" + order + "#" + flags + "\r\n");
    TAdvStringGrid* grid = w.Grid();
    // Makes sure the saved layout was accepted. If it had been ignored, the columns would stand in
    // their default order and the checks below would prove nothing.
    ASSERT_TRUE(grid->IsHiddenColumn(5));

    w.Start();
    ASSERT_TRUE(w.WaitUntilEnded());
    // Looks a value up by its title, as the columns no longer stand at their default places. A
    // title that cannot be found gives a marker text, so the failure message tells it apart from
    // an empty cell. The default titles serve because no language file is present.
    const auto underTitle = [&](int titleIndex) {
        const int col = grid->ColumnByHeader(ColumnTitles[static_cast<std::size_t>(titleIndex)].Default);
        return col < 0 ? String(L"<no such title>") : w.Cell(col, 1);
    };
    EXPECT_EQ(underTitle(1), L"Model A");
    EXPECT_EQ(underTitle(2), L"Board Maker");
    EXPECT_EQ(underTitle(5), L"3000");
    EXPECT_EQ(underTitle(19), L"Windows of PC1");
    EXPECT_EQ(underTitle(15), L"C: 500 GB (40%)");
    // The disk column got its width, and no column beside it.
    const int diskCol = grid->ColumnByHeader(ColumnTitles[15].Default);
    // Cells are addressed by the column's own index, widths by its place among the columns shown.
    // With column 5 hidden the two differ for the disk column, hence the conversion.
    EXPECT_EQ(grid->GetColWidths(grid->DisplColIndex(diskCol)), 98);
    // 100 is the width from the settings, so the neighbour was left alone. Using the unconverted
    // index for the width would have changed this column instead.
    EXPECT_EQ(grid->GetColWidths(grid->DisplColIndex(diskCol) + 1), 100);
    ASSERT_TRUE(w.WorkerEnded());
}

TEST(InventoryWindow, SortingWaitsUntilTheRunHasEnded)
{
    auto client = std::make_shared<TScriptedWmiClient>();
    // Each reports the name the scripted series asks its members under.
    for (auto [name, model] : {std::pair{L"PC3", L"Model C"}, {L"PC1", L"Model A"}, {L"PC2", L"Model B"}})
        Answer(QuietComputer(*client, name), qSystem, Objects({{{L"Name", L"PC1"}, {L"Model", model}}}));
    TQueryHold hold(*client, L"PC2", Series[qOS].Text);
    // The list order gives models C, A, B, so a sort by model is certain to move rows.
    TInventoryWindow w(client, L"PC3\r\nPC1\r\nPC2");
    TAdvStringGrid* grid = w.Grid();
    const auto clickModelTitle = [&] {
        // The middle of column 1's title, clear of the filter button at its right edge. It is
        // worked out anew at each click because a run may change the widths.
        ClickAt(grid, grid->GetColWidths(0) + grid->GetColWidths(1) / 2, grid->GetRowHeights(0) / 2);
    };

    w.Start();
    ASSERT_TRUE(PumpUntil([&] { return hold.IsReached() && w.Cell(0, 3) == L"PC2"; }));
    // PC1's model is already in, so a sort at this moment would put row 2 above row 1. The
    // unchanged names after the click show that it did not happen.
    ASSERT_EQ(w.Cell(1, 2), L"Model A");
    clickModelTitle();
    EXPECT_EQ(w.Cell(0, 1), L"PC3");
    EXPECT_EQ(w.Cell(0, 2), L"PC1");

    hold.Release();
    ASSERT_TRUE(w.WaitUntilEnded());
    // PC2's result arrives in the row that PC2 was given, before the second click, which now sorts
    // the rows by model in ascending order.
    EXPECT_EQ(w.Cell(1, 3), L"Model B");
    clickModelTitle();
    EXPECT_EQ(w.Cell(1, 1), L"Model A");
    EXPECT_EQ(w.Cell(0, 1), L"PC1");
    ASSERT_TRUE(w.WorkerEnded());
}

TEST(InventoryWindow, TheRealClientFillsTheTableForLocalhost)
{
    TInventoryWindow w(std::make_shared<TWbemClient>(), L"localhost");
    w.Start();
    ASSERT_TRUE(w.WaitUntilEnded(60000));
    const std::map<int, String> row = w.Row(1);
    EXPECT_EQ(row.at(0), L"localhost");
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(row.at(19).rfind(L"Microsoft Windows", 0), 0u) << row.at(19);
    EXPECT_FALSE(row.at(4).empty());
    // Column 1 may be blank on a real machine, and at() would throw for a missing key, so the
    // count is asked first. A text that is there must not be the failure message.
    EXPECT_NE(row.count(1) ? row.at(1) : String(), L"Computer or WMI service is unavailable.");
    EXPECT_FALSE(w.GaugeShown());
    ASSERT_TRUE(w.WorkerEnded());
}

// The gauge's pixels, as it paints itself (Shown false) or as the screen
// shows it (Shown true), in a 32-bit DIB.
class TGaugePicture {
public:
    TGaugePicture(TAdvGaugeCircle* Gauge, bool Shown) : width_(Gauge->GetWidth()), height_(Gauge->GetHeight())
    {
        BITMAPINFO bi{};
        // The negative height makes row 0 the top one, and 32 bits a pixel leave no padding at the
        // row ends. That is why Pixel can index the bits as Y * width + X.
        bi.bmiHeader = {sizeof(bi.bmiHeader), width_, -height_, 1, 32, BI_RGB};
        void* bits = nullptr;
        bitmap_.Reset(CreateDIBSection(dc_.Get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
        // The bits belong to the bitmap, so this pointer is good only as long as bitmap_ lives.
        bits_ = static_cast<const DWORD*>(bits);
        const TSelectObject select(dc_.Get(), bitmap_.Get());
        if (Shown) {
            // Repaints the gauge at once, without waiting for the message loop, so that the copy
            // shows its current value.
            RedrawWindow(Gauge->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            HDC screen = GetDC(Gauge->Handle());
            BitBlt(dc_.Get(), 0, 0, width_, height_, screen, 0, 0, SRCCOPY);
            ReleaseDC(Gauge->Handle(), screen);
        } else {
            Gauge->PaintTo(dc_.Get(), 0, 0);
        }
        // GDI may batch its drawing, so it must be flushed before the bits are read directly.
        GdiFlush();
    }
    TColor Pixel(int X, int Y) const
    {
        // A DIB pixel holds red in its high byte and a TColor holds it in its low one: 0x00123456
        // becomes 0x00563412.
        const DWORD p = bits_[Y * width_ + X];
        return static_cast<TColor>(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    }
    // The ring's centre line: side 100 - 2 * 10 - 3 from (11, 11).
    TColor Ring(double Degrees) const
    {
        // Angles run clockwise from 12 o'clock, hence the sine for x and the negated cosine for y.
        // The side of 77 gives radius 38.5 and centre 11 + 38.5 = 49.5, so 45 degrees reads pixel
        // (77, 22).
        const double rad = Degrees * 3.14159265358979 / 180.0;
        return Pixel(static_cast<int>(std::lround(49.5 + 38.5 * std::sin(rad))),
                     static_cast<int>(std::lround(49.5 - 38.5 * std::cos(rad))));
    }
    // Blocks of rows inside the ring that hold dark ink (text), top to bottom.
    std::vector<TRect> InkBlocks() const
    {
        std::vector<TRect> blocks;
        bool inBlock = false;
        for (int y = 14; y < 86; ++y) {
            // Start values outside the scanned range. A row without ink keeps right at -1, which
            // closes the current block.
            int left = 100, right = -1;
            for (int x = 14; x < 86; ++x)
                if (Dark(Pixel(x, y))) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                }
            if (right < 0) {
                inBlock = false;
                continue;
            }
            if (!inBlock)
                blocks.push_back(TRect(left, y, right, y + 1));
            // The block grows to the widest extent of its rows. Right and bottom are exclusive, so
            // Width() is the true number of pixels.
            blocks.back().left = std::min<LONG>(blocks.back().left, left);
            blocks.back().right = std::max<LONG>(blocks.back().right, right);
            blocks.back().bottom = y + 1;
            inBlock = true;
        }
        return blocks;
    }
    // All three channels must be below the middle, so a strong colour with one bright channel,
    // such as pure blue, is not ink.
    static bool Dark(TColor c) { return GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128; }

private:
    int width_;
    int height_;
    TMemoryDC dc_;
    TBitmapHandle bitmap_;
    const DWORD* bits_ = nullptr;
};

TEST(InventoryWindow, TheGaugeShowsTheRunsProgress)
{
    auto client = ThreeComputers();
    TQueryHold atPC2(*client, L"PC2", Series[qOS].Text);
    TQueryHold atPC3(*client, L"PC3", Series[qOS].Text);
    // Four computers make steps of 25. PC4 is never asked, because the run is cancelled while PC3
    // is still held.
    TInventoryWindow w(client, L"PC1\r\nPC2\r\nPC3\r\nPC4");
    TAdvGaugeCircle* gauge = w.Form()->AdvGaugeCircle1;
    w.Start();
    // Halfway: two of four computers begun, the first done.
    ASSERT_TRUE(PumpUntil([&] { return atPC2.IsReached() && w.Gauge() == 25; }));
    atPC2.Release();
    ASSERT_TRUE(PumpUntil([&] { return atPC3.IsReached() && w.Gauge() == 50; }));
    PumpMessages();
    {
        const TGaugePicture half(gauge, false);
        // At 50 the pen covers 0 to 180 degrees and silver the rest. The samples keep 5 degrees
        // away from both ends, where rounding to a pixel could hit the other colour.
        for (double degrees : {5.0, 45.0, 90.0, 135.0, 175.0})
            EXPECT_EQ(half.Ring(degrees), gauge->GetPenColor()) << degrees;
        for (double degrees : {185.0, 225.0, 270.0, 315.0, 355.0})
            EXPECT_EQ(half.Ring(degrees), clSilver) << degrees;
        for (POINT corner : {POINT{1, 1}, POINT{98, 1}, POINT{1, 98}, POINT{98, 98}})
            EXPECT_EQ(half.Pixel(corner.x, corner.y), clWhite);
        const std::vector<TRect> ink = half.InkBlocks();
        ASSERT_EQ(ink.size(), 2u) << "the value and the %";
        EXPECT_NEAR((ink[0].left + ink[0].right) / 2.0, 49.5, 2);
        EXPECT_NEAR((ink[1].left + ink[1].right) / 2.0, 49.5, 2);
        EXPECT_GT(ink[1].top, ink[0].bottom);
        EXPECT_LT(ink[1].bottom, 88);
    }
    // On the screen: a ring 3 pixels wide with whole-pixel edges, at 3 and
    // at 12 o'clock, and the value's ink smoothed.
    {
        const TGaugePicture screen(gauge, true);
        // Across the ring: white, exactly three pixels of the pen, white.
        auto across = [&](auto pixel, int from, int to) {
            std::vector<int> inked;
            for (int i = from; i <= to; ++i) {
                const TColor c = pixel(i);
                if (c != clWhite) {
                    EXPECT_EQ(c, gauge->GetPenColor()) << i;
                    inked.push_back(i);
                }
            }
            // Three inked pixels whose first and last are 2 apart are adjacent. Together with the
            // exact colour check above, this rules out blended edges.
            return inked.size() == 3 && inked[2] - inked[0] == 2;
        };
        EXPECT_TRUE(across([&](int x) { return screen.Pixel(x, 49); }, 80, 95)) << "at 3 o'clock";
        // Column 51 lies just to the right of the centre at 49.5, where the pen's arc has begun.
        // Left of 12 o'clock the ring is still silver at 50 percent.
        EXPECT_TRUE(across([&](int y) { return screen.Pixel(51, y); }, 4, 20)) << "at 12 o'clock";
        const std::vector<TRect> ink = screen.InkBlocks();
        ASSERT_EQ(ink.size(), 2u);
        int greys = 0;
        for (int y = ink[0].top; y < ink[0].bottom; ++y)
            for (int x = ink[0].left; x < ink[0].right; ++x) {
                const TColor c = screen.Pixel(x, y);
                // Adds one for each pixel that is neither pure black nor pure white, as smoothing
                // leaves along the edges of the digits.
                greys += c != clBlack && c != clWhite;
            }
        EXPECT_GT(greys, 5) << "smoothed text";
    }

    // Measured before the cancel, which sets the gauge to 100 and so replaces the text.
    const int fiftyWide = TGaugePicture(gauge, false).InkBlocks()[0].Width();
    Click(w.Form()->BtnStop);
    PumpMessages();
    ASSERT_EQ(w.Gauge(), 100);
    const TGaugePicture full(gauge, false);
    for (double degrees = 5; degrees < 360; degrees += 30)
        EXPECT_EQ(full.Ring(degrees), gauge->GetPenColor()) << degrees;
    const std::vector<TRect> ink = full.InkBlocks();
    ASSERT_EQ(ink.size(), 2u);
    EXPECT_GT(ink[0].Width(), fiftyWide) << "100 is wider than 50";
    // The worker still waits in PC3's query, and it cannot end until the hold lets it go.
    atPC3.Release();
    ASSERT_TRUE(w.WorkerEnded());
}

} // namespace

namespace {

// What a control paints of its client area, read at pixels.
class TClientPicture {
public:
    explicit TClientPicture(TWinControl* Control) : bitmap_(New<TBitmap>())
    {
        // Pixel reads each scan line as an array of DWORDs, which holds only for 32 bits a pixel.
        bitmap_->SetPixelFormat(pf32bit);
        bitmap_->SetSize(Control->GetClientWidth(), Control->GetClientHeight());
        Control->PaintTo(bitmap_->GetCanvas()->GetHandle(), 0, 0);
    }
    COLORREF Pixel(int x, int y) const
    {
        const DWORD p = static_cast<const DWORD*>(bitmap_->GetScanLine(y))[x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

private:
    TOwned<TBitmap> bitmap_;
};

bool ChannelsBetween(COLORREF p, COLORREF a, COLORREF b)
{
    // The ends are inclusive and may come in either order. Each channel is tested by itself, so
    // any mix of values within the three ranges passes, not only the colours of a straight blend.
    const auto in = [](int v, int x, int y) { return v >= std::min(x, y) && v <= std::max(x, y); };
    return in(GetRValue(p), GetRValue(a), GetRValue(b)) && in(GetGValue(p), GetGValue(a), GetGValue(b)) &&
           in(GetBValue(p), GetBValue(a), GetBValue(b));
}

} // namespace

TEST(InventoryWindow, TheTableDrawsItsHeaderAndSelectionInTheVistaLook)
{
    TInventoryWindow w(ThreeComputers(), L"PC1\r\nPC2\r\nPC3");
    w.Start();
    ASSERT_TRUE(w.WaitUntilEnded());
    ASSERT_TRUE(w.WorkerEnded());
    TAdvStringGrid* grid = w.Grid();
    // The band expected below is that of a focused grid, so the grid must have the focus when the
    // picture is taken.
    grid->SetFocus();
    // A click on the second computer's row selects it.
    const TRect row2 = grid->CellRect(3, 2);
    ClickAt(grid, row2.left + 5, row2.top + 5);
    PumpMessages();
    ASSERT_EQ(GetFocus(), grid->GetHandle());

    const TClientPicture picture(grid);
    // The header: a white upper half over a lower half from FAF8F7 to F4F2F1,
    // sampled just inside the title's left edge, clear of its text and of the
    // filter button at its right.
    const TRect header = grid->CellRect(3, 0);
    const int x = header.left + 1;
    const int mid = (header.top + header.bottom) / 2;
    EXPECT_EQ(picture.Pixel(x, header.top + 2), RGB(0xFF, 0xFF, 0xFF));
    // The comment above names colours blue first, while RGB takes red first: FAF8F7 there is
    // RGB(0xF7, 0xF8, 0xFA) here.
    EXPECT_TRUE(ChannelsBetween(picture.Pixel(x, header.bottom - 4), RGB(0xF7, 0xF8, 0xFA), RGB(0xF1, 0xF2, 0xF4)));
    EXPECT_NE(picture.Pixel(x, mid + 3), RGB(0xFF, 0xFF, 0xFF));
    // The selected row: the focused Vista band, from FDF8F1 down to FCEFD5, in
    // every column of the row but inside its rounded border.
    const TRect selected = grid->CellRect(3, 2);
    EXPECT_TRUE(ChannelsBetween(picture.Pixel(selected.right - 6, selected.top + 4), RGB(0xF1, 0xF8, 0xFD),
                                RGB(0xD5, 0xEF, 0xFC)));
    // A row not selected stays white.
    const TRect other = grid->CellRect(3, 3);
    EXPECT_EQ(picture.Pixel(other.right - 6, other.top + 4), RGB(0xFF, 0xFF, 0xFF));
}
