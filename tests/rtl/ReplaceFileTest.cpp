// Files replaced whole or not at all, keeping what the replaced file had:
// its attributes, every hard link to it, a symbolic link of its name, and a
// folder that takes no new file. A read-only file and one held open stay
// as they were, and nothing is left beside them.
//
// Symbolic links and folders that take no new file can be made only from
// the Linux side here (Wine makes no symbolic link, and its root may create
// files everywhere): the tests that need them run under tests/linked-files,
// which makes them and names their folder in TAVELIN_LINKED_FILES.
#include <gtest/gtest.h>
#include "ReplaceFileStream.h"
#include "ScriptFolderTest.h"
#include "TestSupport.h"

using testing_support::FileBytes;
using testing_support::FilesIn;
using testing_support::FinalPathName;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

void Replace(const String& FileName, const std::string& Bytes)
{
    TOwned<TReplaceFileStream> file(New<TReplaceFileStream>(FileName));
    file->WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
    file->Commit();
}

// The message of the failure Replace raises, or "<no error>".
String ReplaceError(const String& FileName, const std::string& Bytes)
{
    try {
        Replace(FileName, Bytes);
    } catch (const Exception& e) {
        return e.Message();
    }
    return L"<no error>";
}

DWORD LinkCount(const String& FileName)
{
    const TKernelHandle file(CreateFileW(FileName.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, 0, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    return file && GetFileInformationByHandle(file.Get(), &information) ? information.nNumberOfLinks : 0;
}

const std::string Longer = "the new content, longer than the old one\r\n";
const std::string Shorter = "new\r\n";

TEST(ReplacedFiles, TheReplacedFileKeepsItsAttributes)
{
    const struct {
        const char* Name;
        DWORD Attributes;
    } cases[] = {
        {"hidden", FILE_ATTRIBUTE_HIDDEN},
        {"system", FILE_ATTRIBUTE_SYSTEM},
        {"hidden and system", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
        {"none of them", FILE_ATTRIBUTE_NORMAL},
    };
    TempDir folder;
    const String path = folder.File(L"list.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(path, "the old content\r\n");
        ASSERT_TRUE(SetFileAttributesW(path.c_str(), c.Attributes));
        for (const std::string& bytes : {Longer, Shorter}) {
            Replace(path, bytes);
            EXPECT_EQ(FileBytes(path), bytes);
            EXPECT_EQ(GetFileAttributesW(path.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
                      c.Attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
        }
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(FilesIn(folder.Path()), std::set<String>{L"list.txt"});
    }
}

// Every name of a file with hard links reads the new content, longer or
// shorter than the old, whichever name it was written by.
TEST(ReplacedFiles, EveryHardLinkOfTheFileReadsTheNewContent)
{
    TempDir folder;
    const String first = folder.File(L"list.txt"), second = folder.File(L"linked.txt");
    WriteBytes(first, "the old content\r\n");
    ASSERT_TRUE(CreateHardLinkW(second.c_str(), first.c_str(), nullptr));
    ASSERT_EQ(LinkCount(first), 2u);
    const struct {
        const String& Written;
        const std::string& Bytes;
    } steps[] = {{first, Longer}, {second, Shorter}, {first, std::string()}, {second, Longer}};
    for (const auto& step : steps) {
        Replace(step.Written, step.Bytes);
        EXPECT_EQ(FileBytes(first), step.Bytes);
        EXPECT_EQ(FileBytes(second), step.Bytes);
        EXPECT_EQ(LinkCount(first), 2u);
    }
    EXPECT_EQ(FilesIn(folder.Path()), (std::set<String>{L"linked.txt", L"list.txt"}));
}

// What is refused leaves the file byte for byte and nothing beside it; the
// message names the file and the reason.
TEST(ReplacedFiles, AFileThatCannotBeReplacedStaysAsItWas)
{
    const std::string old = "the old content\r\n";
    const struct {
        const char* Name;
        bool Linked;  // a second hard link, so that the file is written in its place
        bool ReadOnly;
        DWORD HolderShare;  // another program's open handle, or none (~0)
        DWORD Reason;
    } cases[] = {
        {"read-only", false, true, ~0u, ERROR_ACCESS_DENIED},
        {"read-only, linked", true, true, ~0u, ERROR_ACCESS_DENIED},
        {"held open for reading only", false, false, FILE_SHARE_READ, ERROR_SHARING_VIOLATION},
        {"held open for reading only, linked", true, false, FILE_SHARE_READ, ERROR_SHARING_VIOLATION},
        {"held open, shared but not for deleting", false, false, FILE_SHARE_READ | FILE_SHARE_WRITE,
         ERROR_SHARING_VIOLATION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir folder;
        const String path = folder.File(L"list.txt");
        WriteBytes(path, old);
        if (c.Linked) {
            ASSERT_TRUE(CreateHardLinkW(folder.File(L"linked.txt").c_str(), path.c_str(), nullptr));
        }
        const std::set<String> files = FilesIn(folder.Path());
        if (c.ReadOnly) {
            ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
        }
        TKernelHandle holder;
        if (c.HolderShare != ~0u) {
            holder.Reset(CreateFileW(path.c_str(), GENERIC_READ, c.HolderShare, nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(holder);
        }
        EXPECT_EQ(ReplaceError(path, Longer),
                  L"Cannot write file \"" + path + L"\". " + SysErrorMessage(c.Reason));
        holder.Reset();
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(FileBytes(path), old);
        EXPECT_EQ(FilesIn(folder.Path()), files);
    }
}

TEST(ReplacedFiles, ANewFileIsMadeAndAnUncommittedOneLeavesNothing)
{
    TempDir folder;
    const String path = folder.File(L"new.txt");
    Replace(path, Longer);
    EXPECT_EQ(FileBytes(path), Longer);
    {
        TOwned<TReplaceFileStream> file(New<TReplaceFileStream>(path));
        file->WriteBuffer("never committed", 15);
    }
    {
        TOwned<TReplaceFileStream> file(New<TReplaceFileStream>(folder.File(L"never.txt")));
        file->WriteBuffer("never committed", 15);
    }
    EXPECT_EQ(FileBytes(path), Longer);
    EXPECT_EQ(FilesIn(folder.Path()), std::set<String>{L"new.txt"});
    EXPECT_EQ(ReplaceError(folder.File(L"no such folder\\new.txt"), Longer).rfind(
                  L"Cannot create file \"" + folder.File(L"no such folder\\new.txt") + L"\". ", 0),
              0u);
}

// ---------------------------------------------------------------------------
// Made on the Linux side by tests/linked-files: "link.txt", a symbolic link
// to "target.txt" beside it, "looped\pclist.txt", a symbolic link to
// itself, and the folder "no-new-file", marked so that no file can be added
// to it, holding "file.txt", "readonly.txt" and "held.txt".

class LinkedFiles : public TScriptFolderTest {
protected:
    LinkedFiles() : TScriptFolderTest(L"TAVELIN_LINKED_FILES", "tests/linked-files") {}
};

TEST_F(LinkedFiles, ASymbolicLinkStaysAndTheFileItLeadsToTakesTheContent)
{
    const String link = folder + L"link.txt", target = folder + L"target.txt";
    const String targetName = FinalPathName(target);
    ASSERT_FALSE(targetName.empty());
    ASSERT_EQ(FinalPathName(link), targetName) << "the link leads to the target";
    const std::set<String> files = FilesIn(folder);
    for (const std::string& bytes : {Longer, Shorter}) {
        Replace(link, bytes);
        EXPECT_EQ(FileBytes(target), bytes);
        EXPECT_EQ(FinalPathName(link), targetName) << "still a link to the target";
        EXPECT_EQ(FilesIn(folder), files);
    }
}

// A file that is there but cannot be looked at, a symbolic link to itself,
// is not taken for a new file: nothing is put in its place. Wine's move
// used to put the new file there.
TEST_F(LinkedFiles, AFileThatCannotBeLookedAtIsNotReplaced)
{
    const String looped = folder + L"looped\\pclist.txt";
    ASSERT_EQ(GetFileAttributesW(looped.c_str()), INVALID_FILE_ATTRIBUTES);
    const DWORD error = GetLastError();
    ASSERT_NE(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(ReplaceError(looped, Longer), L"Cannot write file \"" + looped + L"\". " + SysErrorMessage(error));
    EXPECT_EQ(GetFileAttributesW(looped.c_str()), INVALID_FILE_ATTRIBUTES) << "still the link to itself";
    EXPECT_EQ(GetLastError(), error);
    // Wine lists no link to itself: nothing else is left beside it.
    EXPECT_EQ(FilesIn(folder + L"looped\\"), std::set<String>());
}

// The files of the folder take new content in their place; what cannot be
// written there says both reasons and stays as it was.
TEST_F(LinkedFiles, AFolderThatTakesNoNewFileStillHasItsFilesWritten)
{
    const String locked = folder + L"no-new-file\\";
    const String denied = SysErrorMessage(ERROR_ACCESS_DENIED);
    const std::set<String> files = FilesIn(locked);
    ASSERT_EQ(files, (std::set<String>{L"file.txt", L"held.txt", L"readonly.txt"}));

    const String file = locked + L"file.txt";
    WriteBytes(file, "the old content\r\n");
    for (const std::string& bytes : {Longer, Shorter, std::string()}) {
        Replace(file, bytes);
        EXPECT_EQ(FileBytes(file), bytes);
    }

    const String readOnly = locked + L"readonly.txt";
    WriteBytes(readOnly, "the old content\r\n");
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(ReplaceError(readOnly, Longer),
              L"Cannot write file \"" + readOnly + L"\": its folder takes no new file (" + denied +
                  L"), and the file cannot be written in its place (" + denied + L"). The file is as it was.");
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(FileBytes(readOnly), "the old content\r\n");

    const String held = locked + L"held.txt";
    WriteBytes(held, "the old content\r\n");
    {
        const TKernelHandle holder(
            CreateFileW(held.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder);
        EXPECT_EQ(ReplaceError(held, Longer),
                  L"Cannot write file \"" + held + L"\": its folder takes no new file (" + denied +
                      L"), and the file cannot be written in its place (" + SysErrorMessage(ERROR_SHARING_VIOLATION) +
                      L"). The file is as it was.");
    }
    EXPECT_EQ(FileBytes(held), "the old content\r\n");

    EXPECT_EQ(ReplaceError(locked + L"new.txt", Longer),
              L"Cannot create file \"" + locked + L"new.txt\". " + denied);
    EXPECT_EQ(FilesIn(locked), files);
}

} // namespace
