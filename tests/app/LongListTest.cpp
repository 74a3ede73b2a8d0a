// A list file of many names at start: it goes into the list a piece at a
// time, the count beside the list showing how far it is, and every command
// clicked meanwhile acts at once on the list it will be: a run takes every
// name, "Save the list" writes every name, and a command that replaces the
// list stops the pieces, none of which comes after it.
#include <gtest/gtest.h>
#include "ScriptedWmiClient.h"
#include "StartedWindow.h"
#include <commdlg.h>
#include <dlgs.h>
#include <cstdio>

using testing_support::PumpMessages;
using testing_support::ReadBytes;
using testing_support::TempDir;

namespace {

constexpr int Names = 20000;

std::string NameList(int Count)
{
    std::string list;
    char name[32];
    for (int i = 1; i <= Count; ++i) {
        std::snprintf(name, sizeof name, "ws-%05d.nowhere\r\n", i);
        list += name;
    }
    return list;
}

// Handles the thread's messages one at a time until Done holds.
bool HandleEachUntil(const std::function<bool()>& Done)
{
    const DWORD start = GetTickCount();
    MSG msg;
    while (!Done()) {
        if (GetTickCount() - start > 60000)
            return false;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
    }
    return true;
}

// Lets the window handle what comes for a while: pieces that were still to
// come would come meanwhile.
void HandleFor(DWORD Milliseconds)
{
    const DWORD start = GetTickCount();
    HandleEachUntil([&] { return GetTickCount() - start >= Milliseconds; });
}

class LongList : public testing::Test {
protected:
    void SetUp() override
    {
        WriteBytes(folder.File(L"pclist.txt"), list);
        form = New<TForm1>(nullptr, folder.Path());
        form->WmiClient = std::make_shared<TScriptedWmiClient>();
        form->Show();
        SetForegroundWindow(form->Handle());
        // The first piece comes with the message the first show posts itself.
        ASSERT_TRUE(HandleEachUntil([this] { return ListLength() > 0; }));
        ASSERT_LT(ListLength(), list.size()) << "the list went in whole before a command could act";
    }
    void TearDown() override
    {
        form->Free();
        PumpMessages();
    }

    std::size_t ListLength() const { return static_cast<std::size_t>(GetWindowTextLengthW(form->Memo2->Handle())); }
    bool Whole() const { return ListLength() == list.size(); }
    String Count() const { return form->Label2->GetCaption(); }
    bool ReadOnly() const { return (GetWindowLongW(form->Memo2->Handle(), GWL_STYLE) & ES_READONLY) != 0; }
    int LinesShown() const
    {
        const String text = form->Memo2->GetText();
        return static_cast<int>(std::count(text.begin(), text.end(), L'\n'));
    }

    const std::string list = NameList(Names);
    TempDir folder;
    TForm1* form = nullptr;
};

TEST_F(LongList, TheCountShowsHowFarTheListIsUntilItIsWhole)
{
    std::vector<int> counts;
    EXPECT_TRUE(ReadOnly()) << "typing would land between the pieces";
    ASSERT_TRUE(HandleEachUntil([&] {
        if (Whole())
            return true;
        // Each count shown is of the lines in the list as it shows it.
        if (counts.empty() || StrToInt(Count()) != counts.back()) {
            counts.push_back(StrToInt(Count()));
            EXPECT_EQ(counts.back(), LinesShown());
        }
        return false;
    }));
    ASSERT_GE(counts.size(), 2u) << "the count grew as the list went in";
    EXPECT_GT(counts.front(), 0);
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    EXPECT_LT(counts.back(), Names);
    EXPECT_EQ(Count(), IntToStr(Names));
    EXPECT_EQ(form->Memo2->GetText(), String(list.begin(), list.end()));
    EXPECT_FALSE(ReadOnly());
    EXPECT_EQ(form->Memo2->GetLines()->Count(), Names);
    EXPECT_EQ(SendMessageW(form->Memo2->Handle(), EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "the view at the start";
    EXPECT_FALSE(SendMessageW(form->Memo2->Handle(), EM_CANUNDO, 0, 0));
}

TEST_F(LongList, StartInventoryClickedMeanwhileRunsEveryName)
{
    Click(form->BtnHDD);
    TAdvStringGrid* grid = form->StringGrid1;
    ASSERT_EQ(grid->GetRowCount(), Names + 1);
    ASSERT_TRUE(PumpUntil([this] { return !form->BtnStop->GetEnabled(); }, 60000));
    ASSERT_TRUE(form->InventoryRun()->WaitForWorker(10000));
    EXPECT_EQ(grid->GetCells(0, 1), L"ws-00001.nowhere");
    EXPECT_EQ(grid->GetCells(0, Names), L"ws-20000.nowhere");
    EXPECT_EQ(grid->GetCells(1, Names), L"Computer or WMI service is unavailable.");
    ASSERT_TRUE(HandleEachUntil([this] { return Whole(); }));
    EXPECT_EQ(Count(), IntToStr(Names));
}

TEST_F(LongList, SaveClickedMeanwhileWritesEveryName)
{
    const String path = folder.File(L"pclist.txt");
    ASSERT_TRUE(DeleteFileW(path.c_str()));
    Click(form->BtnSave);
    EXPECT_EQ(ReadBytes(path), list);
}

// Each command that replaces the list: after it nothing of the file comes,
// and the list takes keys again.
TEST_F(LongList, ACommandThatReplacesTheListStopsThePieces)
{
    struct TReplaceCase {
        const char* Name;
        std::function<void()> Do;
        const wchar_t* Text;  // the list after the command
        const wchar_t* Count;
    };
    const TReplaceCase cases[] = {
        {"Clear the list", [&] { Click(form->BtnClear); }, L"", L"0"},
        {"...from TXT file",
         [&] {
             WriteBytes(folder.File(L"names.txt"), "PC-1\r\nPC-2\r\n");
             TOpenDialog* dialog = form->OpenDialog1;
             dialog->OnShow = [dialog](TObject*) {
                 const HWND wnd = dialog->GetHandle();
                 SendMessageW(wnd, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(L"names.txt"));
                 PostMessageW(wnd, WM_COMMAND, IDOK, 0);
             };
             Click(form->BtnFromTXT);
             dialog->OnShow = nullptr;
         },
         L"PC-1\r\nPC-2\r\n", L"2"},
        {"...from Active Directory, no domain",
         [&] {
             form->UserNameText = [](int) { return String(L"tester"); };
             TAnsweredBoxes boxes;
             Click(form->BtnFromAD);
             EXPECT_EQ(boxes.Texts, std::vector<String>{L"Can't get the list of computers from your domain!"});
         },
         L"", L"0"},
    };
    bool first = true;
    for (const TReplaceCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        ASSERT_FALSE(Whole());
        c.Do();
        HandleFor(1000);
        EXPECT_EQ(form->Memo2->GetText(), c.Text);
        EXPECT_EQ(Count(), c.Count);
        EXPECT_FALSE(ReadOnly());
    }
}

// A file chosen and then cancelled leaves the list going in.
TEST_F(LongList, TheOpenDialogCancelledLeavesTheListGoingIn)
{
    TOpenDialog* dialog = form->OpenDialog1;
    dialog->OnShow = [dialog](TObject*) { PostMessageW(dialog->GetHandle(), WM_COMMAND, IDCANCEL, 0); };
    Click(form->BtnFromTXT);
    dialog->OnShow = nullptr;
    ASSERT_TRUE(HandleEachUntil([this] { return Whole(); }));
    EXPECT_EQ(Count(), IntToStr(Names));
}

TEST_F(LongList, ClosedMeanwhileTheWindowClosesAndNothingMoreGoesIn)
{
    form->Close();
    PumpMessages();
    EXPECT_FALSE(IsWindowVisible(form->Handle()));
    const std::size_t closedWith = ListLength();
    HandleFor(1000);
    EXPECT_EQ(ListLength(), closedWith);
    EXPECT_FALSE(Whole());
}

} // namespace
