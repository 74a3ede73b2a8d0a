// The main window's files where the program folder is not a plain folder of
// plain files: "pclist.txt" a symbolic link to a list elsewhere, and a
// program folder where the user may change the files but not add one.
// Both are made on the Linux side by tests/linked-files, which names their
// folder in TAVELIN_LINKED_FILES; without it these tests skip.
#include <gtest/gtest.h>
#include "ScriptFolderTest.h"
#include "StartedWindow.h"
#include <optional>

using testing_support::FinalPathName;

namespace {

void TypeAtTheEnd(TMemo* Memo, const String& Keys)
{
    const int end = GetWindowTextLengthW(Memo->Handle());
    SendMessageW(Memo->Handle(), EM_SETSEL, static_cast<WPARAM>(end), end);
    for (wchar_t key : Keys)
        SendMessageW(Memo->Handle(), WM_CHAR, key, 1);
    testing_support::PumpMessages();
}

class LinkedFiles : public TScriptFolderTest {
protected:
    LinkedFiles() : TScriptFolderTest(L"TAVELIN_LINKED_FILES", "tests/linked-files") {}
};

TEST_F(LinkedFiles, AListBehindASymbolicLinkIsSavedIntoTheFileItLeadsTo)
{
    const String program = folder + L"program\\", list = program + L"pclist.txt";
    const String target = folder + L"list-target.txt";
    const String targetName = FinalPathName(target);
    ASSERT_EQ(FinalPathName(list), targetName) << "the link leads to the list";
    TStartedWindow window(program);
    EXPECT_EQ(window->Memo2->GetText(), L"PC-1\r\n");
    TypeAtTheEnd(window->Memo2, L"PC-2");
    TAnsweredBoxes boxes;
    Click(window->BtnSave);
    EXPECT_EQ(boxes.Texts, std::vector<String>());
    EXPECT_EQ(testing_support::FileBytes(target), "PC-1\r\nPC-2\r\n");
    EXPECT_EQ(FinalPathName(list), targetName) << "still a link to the list";
}

// A list file that is there but cannot be looked at (a link to itself) is
// said at the start and is not replaced by "Save the list", which says why.
// It used to be taken for an absent file: no word at the start, and the
// save put a new file in the link's place.
TEST_F(LinkedFiles, AListFileThatCannotBeLookedAtIsNeitherTakenForAbsentNorReplaced)
{
    const String program = folder + L"looped\\", list = program + L"pclist.txt";
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_FALSE(GetFileAttributesExW(list.c_str(), GetFileExInfoStandard, &data));
    const DWORD error = GetLastError();
    ASSERT_NE(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    std::optional<TStartedWindow> window;
    {
        TAnsweredBoxes boxes;
        window.emplace(program);
        EXPECT_EQ(boxes.Texts, std::vector<String>{L"Cannot read \"" + list + L"\". " + SysErrorMessage(error)});
    }
    TypeAtTheEnd((*window)->Memo2, L"PC-2");
    TAnsweredBoxes boxes;
    Click((*window)->BtnSave);
    EXPECT_EQ(boxes.Texts, std::vector<String>{L"Cannot save the list to \"" + list +
                                               L"\": the file there cannot be examined. " + SysErrorMessage(error) +
                                               L" Nothing was written."});
    window.reset();
    EXPECT_FALSE(GetFileAttributesExW(list.c_str(), GetFileExInfoStandard, &data)) << "still the link to itself";
    EXPECT_EQ(GetLastError(), error);
}

// The list and the settings are written into their own files; where a file
// cannot be written there either, the box says both reasons.
TEST_F(LinkedFiles, AProgramFolderThatTakesNoNewFileStillHasItsListAndSettingsWritten)
{
    const String program = folder + L"no-new-file\\program\\";
    const String list = program + L"pclist.txt", settings = program + L"settings.ini";
    {
        TStartedWindow window(program);
        EXPECT_EQ(window->Memo2->GetText(), L"PC-1\r\n");
        TypeAtTheEnd(window->Memo2, L"PC-2");
        TAnsweredBoxes boxes;
        Click(window->BtnSave);
        window.Close();
        EXPECT_EQ(boxes.Texts, std::vector<String>());
        EXPECT_EQ(testing_support::FileBytes(list), "PC-1\r\nPC-2\r\n");
        const std::string written = testing_support::FileBytes(settings);
        EXPECT_NE(written.find("language=english"), std::string::npos) << written;
        EXPECT_NE(written.find("form_left="), std::string::npos) << written;
    }

    ASSERT_TRUE(SetFileAttributesW(list.c_str(), FILE_ATTRIBUTE_READONLY));
    {
        TStartedWindow window(program);
        TypeAtTheEnd(window->Memo2, L"PC-3");
        TAnsweredBoxes boxes;
        Click(window->BtnSave);
        const String denied = SysErrorMessage(ERROR_ACCESS_DENIED);
        EXPECT_EQ(boxes.Texts, std::vector<String>{L"Cannot write file \"" + list +
                                                   L"\": its folder takes no new file (" + denied +
                                                   L"), and the file cannot be written in its place (" + denied +
                                                   L"). The file is as it was."});
    }
    SetFileAttributesW(list.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(testing_support::FileBytes(list), "PC-1\r\nPC-2\r\n");
}

} // namespace
