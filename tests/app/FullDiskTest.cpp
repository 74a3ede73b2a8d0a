// Every file the main window writes, on a disk that is full: the page of
// "Export to HTML", "pclist.txt" of "Save the list" and "settings.ini" on
// close. A failed write says which file and why, leaves no part of a file,
// and leaves a file of that name as it was. The disk is real: the script
// tests/app/full-disk mounts a small file system in a mount namespace of its
// own and names its folder in TAVELIN_FULL_DISK; without it these tests skip.
#include <gtest/gtest.h>
#include "ScriptFolderTest.h"
#include "StartedWindow.h"
#include "UniqueHandle.h"
#include <commdlg.h>
#include <dlgs.h>
#include <optional>
#include <set>

using testing_support::FilesIn;

namespace {

std::string FileBytes(const String& Path)
{
    if (GetFileAttributesW(Path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return "<missing>";
    return testing_support::FileBytes(Path);
}

ULONGLONG FreeBytes(const String& Folder)
{
    ULARGE_INTEGER free{};
    GetDiskFreeSpaceExW(Folder.c_str(), &free, nullptr, nullptr);
    return free.QuadPart;
}

// The text the platform gives for a full disk, as the box should show it.
String DiskFull()
{
    return SysErrorMessage(ERROR_DISK_FULL);
}

class FullDisk : public TScriptFolderTest {
protected:
    FullDisk() : TScriptFolderTest(L"TAVELIN_FULL_DISK", "tests/app/full-disk") {}
    void SetUp() override
    {
        TScriptFolderTest::SetUp();
        if (IsSkipped())
            return;
        for (const String& name : FilesIn(folder))
            DeleteFileW((folder + name).c_str());
    }
    void TearDown() override
    {
        window.reset();
        if (!folder.empty())
            for (const String& name : FilesIn(folder))
                DeleteFileW((folder + name).c_str());
    }

    // Takes all but about Left bytes of the disk.
    void FillDisk(ULONGLONG Left)
    {
        const ULONGLONG free = FreeBytes(folder);
        ASSERT_GT(free, Left) << "the disk is smaller than the test needs";
        {
            const TKernelHandle file(
                CreateFileW((folder + L"filler").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
            ASSERT_TRUE(file);
            const std::string block(4096, 'f');
            ULONGLONG written = 0;
            DWORD put = 0;
            while (written + block.size() <= free - Left &&
                   WriteFile(file.Get(), block.data(), static_cast<DWORD>(block.size()), &put, nullptr) && put > 0)
                written += put;
        }
        ASSERT_LE(FreeBytes(folder), Left + 4096);
    }

    void Start() { window.emplace(folder); }
    TForm1* Form() const { return window->Form(); }

    // A table whose page is far larger than what is left of the disk.
    void FillTable()
    {
        TAdvStringGrid* grid = Form()->StringGrid1;
        grid->SetRowCount(201);
        for (int row = 1; row <= 200; ++row) {
            grid->SetCells(0, row, L"PC-" + IntToStr(row));
            grid->SetCells(1, row, L"Model of computer " + IntToStr(row));
            grid->SetCells(19, row, L"Windows of computer " + IntToStr(row));
        }
    }

    // The boxes that a click showed, each answered with OK; the page's save
    // dialog, when it shows, gets Name.
    std::vector<String> ClickNotingBoxes(TWinControl* Control, const String& Name = String())
    {
        std::optional<TAnsweredBoxes> boxes(std::in_place);
        TSaveDialog* dialog = Form()->SaveDialog2;
        dialog->OnShow = [&](TObject*) {
            boxes.reset();
            SendMessageW(dialog->GetHandle(), CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(Name.c_str()));
            PostMessageW(dialog->GetHandle(), WM_COMMAND, IDOK, 0);
        };
        dialog->OnClose = [&](TObject*) { boxes.emplace(); };
        Click(Control);
        dialog->OnShow = nullptr;
        dialog->OnClose = nullptr;
        return boxes ? boxes->Texts : std::vector<String>();
    }

    std::optional<TStartedWindow> window;
};

// The box names the file and the cause; the file is as it was and nothing
// else is left beside it.
void ExpectRefused(const std::vector<String>& Boxes, const String& Path, const std::string& Before,
                   const std::set<String>& FilesBefore, const String& Folder)
{
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].find(Path), String::npos) << Boxes[0];
    EXPECT_NE(Boxes[0].find(DiskFull()), String::npos) << Boxes[0];
    EXPECT_EQ(FileBytes(Path), Before);
    EXPECT_EQ(FilesIn(Folder), FilesBefore);
}

TEST_F(FullDisk, ThePageIsWrittenWholeOrNotAtAll)
{
    Start();
    FillTable();
    bool opened = false;
    Form()->ShellOpen = [&](const String&, const String&, int) { opened = true; };
    const String page = folder + L"inventory.html";
    const std::string before = "<html>the page of the last export</html>";
    WriteBytes(page, before);
    FillDisk(8192);
    const std::set<String> files = FilesIn(folder);

    ExpectRefused(ClickNotingBoxes(Form()->BtnHTML, page), page, before, files, folder);
    EXPECT_FALSE(opened);

    // A new page leaves no file at all.
    const String fresh = folder + L"fresh.html";
    ExpectRefused(ClickNotingBoxes(Form()->BtnHTML, fresh), fresh, "<missing>", files, folder);

    // With room again the page replaces the old one.
    DeleteFileW((folder + L"filler").c_str());
    EXPECT_EQ(ClickNotingBoxes(Form()->BtnHTML, page), std::vector<String>{L"Export was completed!"});
    EXPECT_TRUE(opened);
    EXPECT_NE(FileBytes(page).find("Model of computer 200"), std::string::npos);
}

TEST_F(FullDisk, TheSavedListIsWrittenWholeOrNotAtAll)
{
    const String list = folder + L"pclist.txt";
    const std::string before = "PC-1\r\nPC-2\r\n";
    WriteBytes(list, before);
    Start();
    String names;
    for (int i = 1; i <= 2000; ++i)
        names += L"workstation-" + IntToStr(i) + L".corp.example.com\r\n";
    Form()->Memo2->SetText(names);
    FillDisk(8192);
    const std::set<String> files = FilesIn(folder);

    ExpectRefused(ClickNotingBoxes(Form()->BtnSave), list, before, files, folder);
    EXPECT_EQ(Form()->Memo2->GetText(), names);
}

// A list with a second hard link is written in its place, so that both
// names read the new list: on a full disk it is put back as it was.
TEST_F(FullDisk, AHardLinkedListIsWrittenWholeOrNotAtAll)
{
    const String list = folder + L"pclist.txt", linked = folder + L"kept-list.txt";
    std::string before;
    for (int i = 1; i <= 300; ++i)
        before += "pc-" + std::to_string(i) + "\r\n";
    WriteBytes(list, before);
    ASSERT_TRUE(CreateHardLinkW(linked.c_str(), list.c_str(), nullptr));
    Start();
    String names;
    for (int i = 1; i <= 2000; ++i)
        names += L"workstation-" + IntToStr(i) + L".corp.example.com\r\n";
    Form()->Memo2->SetText(names);
    // Room for the new list beside the old one, not for it twice: the disk
    // fills as the list goes into its place.
    FillDisk(100 << 10);
    const std::set<String> files = FilesIn(folder);

    ExpectRefused(ClickNotingBoxes(Form()->BtnSave), list, before, files, folder);
    EXPECT_TRUE(FileBytes(linked) == before);

    // With room again both names read the new list.
    DeleteFileW((folder + L"filler").c_str());
    EXPECT_EQ(ClickNotingBoxes(Form()->BtnSave), std::vector<String>());
    std::string saved;
    for (int i = 1; i <= 2000; ++i)
        saved += "workstation-" + std::to_string(i) + ".corp.example.com\r\n";
    EXPECT_TRUE(FileBytes(list) == saved);
    EXPECT_TRUE(FileBytes(linked) == saved);
}

TEST_F(FullDisk, SettingsAreWrittenWholeOrNotAtAll)
{
    struct TCase {
        const char* Name;
        const char* Settings;  // "settings.ini" before, or null
    };
    const TCase cases[] = {
        {"the user's settings", "[options]\r\nlanguage=english\r\nform_left=20\r\nform_top=30\r\n"},
        {"no settings yet", nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const String path = folder + L"settings.ini";
        if (c.Settings)
            WriteBytes(path, c.Settings);
        Start();
        FillDisk(0);
        const std::set<String> files = FilesIn(folder);
        TAnsweredBoxes boxes;
        window->Close();
        EXPECT_FALSE(IsWindowVisible(Form()->Handle()));
        ExpectRefused(boxes.Texts, path, c.Settings ? c.Settings : "<missing>", files, folder);
        window.reset();
        for (const String& name : FilesIn(folder))
            DeleteFileW((folder + name).c_str());
    }
}

} // namespace
