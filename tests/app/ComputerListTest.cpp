// The computer list of the main window, driven through its windows as a
// person would: typing and pasting, clearing, saving beside the program,
// loading a text file through the open dialog, the servers and workstations
// boxes, and listing the user's domain from the directory that ./test starts.
#include <gtest/gtest.h>
#include "Clipbrd.h"
#include "ScriptedSeries.h"
#include "StartedWindow.h"
#include "ListFile.h"
#include "UniqueHandle.h"
#include <commdlg.h>
#include <dlgs.h>
#include <optional>
#include <thread>
#include <utility>

using testing_support::AnswerNextMessageBox;
using testing_support::MessageBoxText;
using testing_support::PumpMessages;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WindowText;

namespace {

const wchar_t* const DomainMessage = L"Can't get the list of computers from your domain!";

void Type(TWinControl* Control, const String& Keys)
{
    for (wchar_t key : Keys)
        SendMessageW(Control->Handle(), WM_CHAR, key, 1);
    PumpMessages();
}

// What a message box showed, and the state of things while it did.
struct TBoxSeen {
    bool Shown = false;
    String Caption;
    String Text;
    TCursor Cursor = crDefault;
    String List;
};

class ComputerList : public testing::Test {
protected:
    void SetUp() override { window.emplace(folder.Path()); }

    TForm1* Form() const { return window->Form(); }
    String Text() const { return Form()->Memo2->GetText(); }
    String Count() const { return Form()->Label2->GetCaption(); }
    std::vector<String> Lines() const
    {
        TOwned<TStringList> lines(New<TStringList>());
        lines->SetText(Text());
        std::vector<String> out;
        for (int i = 0; i < lines->Count(); ++i)
            out.push_back(lines->Get(i));
        return out;
    }

    // The next message box is noted in Seen and answered with OK.
    void AnswerBox(TBoxSeen& Seen)
    {
        AnswerNextMessageBox([this, &Seen](HWND box) {
            Seen.Shown = true;
            Seen.Caption = WindowText(box);
            Seen.Text = MessageBoxText(box);
            Seen.Cursor = Screen->GetCursor();
            Seen.List = Text();
            return IDOK;
        });
    }

    // Clicks Control, which is to show a message box, and presses its OK.
    TBoxSeen ClickAnsweringBox(TWinControl* Control)
    {
        TBoxSeen seen;
        AnswerBox(seen);
        Click(Control);
        return seen;
    }

    // The next open dialog: the folder it opens in is noted, then Name is
    // typed and Open pressed; with no Name, or in a folder other than the
    // program's (where Name would be the wrong file), Cancel is pressed.
    void AnswerOpenDialog(const String& Name)
    {
        openedIn.clear();
        TOpenDialog* dialog = Form()->OpenDialog1;
        dialog->OnShow = [this, dialog, Name](TObject*) {
            HWND wnd = dialog->GetHandle();
            wchar_t path[MAX_PATH * 2] = {};
            SendMessageW(wnd, CDM_GETFOLDERPATH, MAX_PATH * 2, reinterpret_cast<LPARAM>(path));
            openedIn = path;
            const bool open = !Name.empty() && SameText(IncludeTrailingPathDelimiter(openedIn),
                                                        IncludeTrailingPathDelimiter(folder.Path()));
            if (open)
                SendMessageW(wnd, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(Name.c_str()));
            PostMessageW(wnd, WM_COMMAND, open ? IDOK : IDCANCEL, 0);
        };
    }

    struct TNotedBoxes {
        std::vector<String> Texts;
        std::vector<String> Captions;
    };

    // Closes the window and starts it again on the folder as it is now,
    // answering every box of the start with OK.
    TNotedBoxes Restart()
    {
        window.reset();
        TAnsweredBoxes boxes;
        window.emplace(folder.Path());
        return {boxes.Texts, boxes.Captions};
    }

    // Sets the language the next start takes: the shipped language file
    // beside the program or none, and the setting (none: no settings).
    bool ChooseLanguage(bool LanguageFile, const char* Setting)
    {
        const String file = folder.File(L"languages.lng");
        DeleteFileW(file.c_str());
        const String shipped = testing_support::SourceDir() + L"\\resources\\languages.lng";
        if (LanguageFile && !CopyFileW(shipped.c_str(), file.c_str(), FALSE))
            return false;
        WriteBytes(folder.File(L"settings.ini"),
                   Setting ? std::string("[options]\r\nlanguage=") + Setting + "\r\n" : std::string());
        return true;
    }

    // Loads the file Name of the program's folder through "...from TXT
    // file" and answers every box that shows then with OK.
    TNotedBoxes LoadNotingBoxes(const String& Name)
    {
        AnswerOpenDialog(Name);
        std::optional<TAnsweredBoxes> boxes;
        Form()->OpenDialog1->OnClose = [&](TObject*) { boxes.emplace(); };
        Click(Form()->BtnFromTXT);
        Form()->OpenDialog1->OnClose = nullptr;
        EXPECT_TRUE(boxes) << "the open dialog did not show";
        return boxes ? TNotedBoxes{boxes->Texts, boxes->Captions} : TNotedBoxes{};
    }

    void SetBoxes(bool Servers, bool Workstations)
    {
        if (Form()->CBServers->GetChecked() != Servers)
            SendMessageW(Form()->CBServers->Handle(), BM_CLICK, 0, 0);
        if (Form()->CBComputers->GetChecked() != Workstations)
            SendMessageW(Form()->CBComputers->Handle(), BM_CLICK, 0, 0);
        PumpMessages();
        ASSERT_EQ(Form()->CBServers->GetChecked(), Servers);
        ASSERT_EQ(Form()->CBComputers->GetChecked(), Workstations);
    }

    TempDir folder;
    std::optional<TStartedWindow> window;
    String openedIn;
};

// ---------------------------------------------------------------------------
// Typing, pasting, clearing and the count beside the list.

TEST_F(ComputerList, CountFollowsEveryChangeOfTheList)
{
    struct TStep {
        const char* Name;
        std::function<void()> Do;
        const wchar_t* Text;
        const wchar_t* Count;
    };
    const TStep steps[] = {
        {"a name typed", [&] { Type(Form()->Memo2, L"PC-1"); }, L"PC-1", L"1"},
        {"Enter and a second name", [&] { Type(Form()->Memo2, L"\rPC-2"); }, L"PC-1\r\nPC-2", L"2"},
        // An empty last line is no line, an empty line before another is.
        {"Enter after the last name", [&] { Type(Form()->Memo2, L"\r"); }, L"PC-1\r\nPC-2\r\n", L"2"},
        {"an empty line", [&] { Type(Form()->Memo2, L"\r"); }, L"PC-1\r\nPC-2\r\n\r\n", L"3"},
        {"two names pasted",
         [&] {
             Clipboard()->SetAsText(L"Сервер-1\r\nPC-3");
             SendMessageW(Form()->Memo2->Handle(), WM_PASTE, 0, 0);
             PumpMessages();
         },
         L"PC-1\r\nPC-2\r\n\r\nСервер-1\r\nPC-3", L"5"},
        {"a name deleted",
         [&] { Type(Form()->Memo2, String(4, L'\b')); }, L"PC-1\r\nPC-2\r\n\r\nСервер-1\r\n", L"4"},
        {"the clear button", [&] { Click(Form()->BtnClear); }, L"", L"0"},
    };
    Form()->Memo2->SetFocus();
    for (const TStep& step : steps) {
        step.Do();
        EXPECT_EQ(Text(), step.Text) << step.Name;
        EXPECT_EQ(Count(), step.Count) << step.Name;
    }
}

TEST_F(ComputerList, CtrlASelectsTheWholeListWithoutTypingACharacter)
{
    Form()->Memo2->SetText(L"PC-1\r\nPC-2\r\nPC-3");
    Form()->Memo2->SetFocus();
    Form()->Memo2->SetSelStart(3);
    Form()->Memo2->SetSelLength(0);
    PumpMessages();

    // The keys themselves, so that the platform makes the character.
    INPUT keys[4] = {};
    const WORD codes[] = {VK_CONTROL, 'A', 'A', VK_CONTROL};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = codes[i];
        keys[i].ki.dwFlags = i < 2 ? 0 : KEYEVENTF_KEYUP;
    }
    ASSERT_EQ(SendInput(4, keys, sizeof(INPUT)), 4u);
    PumpMessages();
    EXPECT_EQ(Text(), L"PC-1\r\nPC-2\r\nPC-3");
    EXPECT_EQ(Form()->Memo2->GetSelStart(), 0);
    EXPECT_EQ(Form()->Memo2->GetSelLength(), static_cast<int>(Text().size()));

    // The character alone, as another program might send it, is consumed too.
    Form()->Memo2->SetSelStart(3);
    Form()->Memo2->SetSelLength(0);
    Type(Form()->Memo2, L"\x01");
    EXPECT_EQ(Text(), L"PC-1\r\nPC-2\r\nPC-3");
    EXPECT_EQ(Form()->Memo2->GetSelLength(), static_cast<int>(Text().size()));

    // What is typed next replaces everything.
    Type(Form()->Memo2, L"X");
    EXPECT_EQ(Text(), L"X");
    EXPECT_EQ(Count(), L"1");
}

// ---------------------------------------------------------------------------
// Saving beside the program.

TEST_F(ComputerList, SaveWritesEveryLineEndedByCrLfReplacingTheFile)
{
    struct TSaveCase {
        const char* Name;
        const wchar_t* Typed;
        std::string Bytes;
    };
    // Names the system's code page cannot hold make the file UTF-8 with its mark.
    const std::string cyrillic = GetACP() == 1251 ? "\xC4\xCA-1\r\n\xEF\xEA-2\r\n"
                                                  : "\xEF\xBB\xBF\xD0\x94\xD0\x9A-1\r\n\xD0\xBF\xD0\xBA-2\r\n";
    const TSaveCase cases[] = {
        {"names and an empty line", L"PC-1\r\n\r\nPC-2", "PC-1\r\n\r\nPC-2\r\n"},
        {"Enter after the last name", L"PC-1\r\nPC-2\r\n", "PC-1\r\nPC-2\r\n"},
        {"an empty last line", L"PC-1\r\n\r\n", "PC-1\r\n\r\n"},
        {"only an empty line", L"\r\n", "\r\n"},
        {"names as typed, spaces kept", L" pc-1 \r\nPC-1", " pc-1 \r\nPC-1\r\n"},
        {"Cyrillic names", L"ДК-1\r\nпк-2", cyrillic},
        {"an empty list", L"", ""},
    };
    const String path = folder.File(L"pclist.txt");
    for (const TSaveCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Written by another program since the list was read: Yes to the
        // question about it.
        WriteBytes(path, "an older list\r\nthat was longer than any of these\r\n");
        Form()->Memo2->SetText(c.Typed);
        {
            TAnsweredBoxes boxes({IDYES});
            Click(Form()->BtnSave);
            ASSERT_EQ(boxes.Texts.size(), 1u);
            EXPECT_TRUE(boxes.Questions[0]);
        }
        EXPECT_EQ(ReadBytes(path), c.Bytes);

        // The next start reads back exactly what the list held.
        const std::vector<String> saved = Lines();
        TStartedWindow next(folder.Path());
        TOwned<TStringList> reread(New<TStringList>());
        reread->SetText(next->Memo2->GetText());
        EXPECT_EQ(reread->Count(), static_cast<int>(saved.size()));
        for (int i = 0; i < reread->Count() && i < static_cast<int>(saved.size()); ++i)
            EXPECT_EQ(reread->Get(i), saved[static_cast<std::size_t>(i)]) << "line " << i;
    }
}

// A list file whose last line is empty: that line is a row with an empty
// name (this computer) through the start, the run and "Save the list".
TEST_F(ComputerList, AListFileEndingInAnEmptyLineKeepsThatRowThroughTheRunAndTheSave)
{
    const String path = folder.File(L"pclist.txt");
    const std::string list = "PC1\r\n\r\n";
    WriteBytes(path, list);
    window.reset();
    window.emplace(folder.Path());
    EXPECT_EQ(Lines(), (std::vector<String>{L"PC1", L""}));
    EXPECT_EQ(Count(), L"2");

    auto client = std::make_shared<TScriptedWmiClient>();
    QuietComputer(*client, L"PC1");
    Answer(QuietComputer(*client, L""), qOS, Objects({{{L"Caption", L"Windows of this computer"}}}));
    Form()->WmiClient = client;
    Click(Form()->BtnHDD);
    ASSERT_TRUE(PumpUntil([this] { return !Form()->BtnStop->GetEnabled(); }));
    ASSERT_TRUE(Form()->InventoryRun()->WaitForWorker(10000));
    TAdvStringGrid* grid = Form()->StringGrid1;
    EXPECT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(grid->GetCells(0, 1), L"PC1");
    EXPECT_EQ(grid->GetCells(0, 2), L"");
    EXPECT_EQ(grid->GetCells(19, 2), L"Windows of this computer");

    ASSERT_TRUE(DeleteFileW(path.c_str()));
    Click(Form()->BtnSave);
    EXPECT_EQ(ReadBytes(path), list);
}

// A list file of many lines goes into the list a piece at a time: the count
// shows its lines once, a name typed at its end counts once more, and the
// run takes every line in order, the typed one last.
TEST_F(ComputerList, ALongListFileIsCountedTypedIntoAndRunWhole)
{
    std::string list;
    for (int i = 1; i <= 1000; ++i)
        list += "ws-" + std::to_string(i) + ".nowhere\r\n";
    WriteBytes(folder.File(L"pclist.txt"), list);
    window.reset();
    window.emplace(folder.Path());
    EXPECT_EQ(Count(), L"1000");
    ASSERT_EQ(Text().size(), list.size());

    Form()->Memo2->SetFocus();
    const int end = GetWindowTextLengthW(Form()->Memo2->Handle());
    SendMessageW(Form()->Memo2->Handle(), EM_SETSEL, static_cast<WPARAM>(end), end);
    Type(Form()->Memo2, L"ws-typed\r");
    EXPECT_EQ(Count(), L"1001");

    // No computer of the list can be reached.
    RunInventory(Form(), std::make_shared<TScriptedWmiClient>(), Text());
    TAdvStringGrid* grid = Form()->StringGrid1;
    ASSERT_EQ(grid->GetRowCount(), 1002);
    EXPECT_EQ(grid->GetCells(0, 1), L"ws-1.nowhere");
    EXPECT_EQ(grid->GetCells(0, 1000), L"ws-1000.nowhere");
    EXPECT_EQ(grid->GetCells(0, 1001), L"ws-typed");
    EXPECT_EQ(grid->GetCells(1, 1001), L"Computer or WMI service is unavailable.");
}

TEST_F(ComputerList, SaveThatCannotWriteShowsTheErrorAndChangesNothing)
{
    // A folder stands where the file would be written.
    ASSERT_TRUE(CreateDirectoryW(folder.File(L"pclist.txt").c_str(), nullptr));
    Form()->Memo2->SetText(L"PC-1\r\nPC-2");
    const TBoxSeen box = ClickAnsweringBox(Form()->BtnSave);
    ASSERT_TRUE(box.Shown);
    EXPECT_NE(box.Text.find(L"pclist.txt"), String::npos) << box.Text;
    EXPECT_EQ(Text(), L"PC-1\r\nPC-2");
    EXPECT_EQ(Count(), L"2");
    EXPECT_EQ(GetFileAttributesW(folder.File(L"pclist.txt").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
}

// ---------------------------------------------------------------------------
// A text file.

TEST_F(ComputerList, TextFileFromTheProgramFolderReplacesTheList)
{
    WriteBytes(folder.File(L"names.txt"), "\xEF\xBB\xBFPC-1\r\n\r\n\xD0\x94\xD0\x9A-1\nlast");
    Form()->Memo2->SetText(L"typed by hand");

    AnswerOpenDialog(L"names.txt");
    Click(Form()->BtnFromTXT);
    EXPECT_TRUE(SameText(IncludeTrailingPathDelimiter(openedIn), IncludeTrailingPathDelimiter(folder.Path())))
        << std::string(openedIn.begin(), openedIn.end());
    EXPECT_EQ(Lines(), (std::vector<String>{L"PC-1", L"", L"ДК-1", L"last"}));
    EXPECT_EQ(Count(), L"4");

    // Cancelled, the list stays.
    AnswerOpenDialog(String());
    Click(Form()->BtnFromTXT);
    EXPECT_EQ(Lines(), (std::vector<String>{L"PC-1", L"", L"ДК-1", L"last"}));
    EXPECT_EQ(Count(), L"4");
}

TEST_F(ComputerList, TextFileThatCannotBeReadShowsTheErrorAndKeepsTheList)
{
    const String locked = folder.File(L"locked.txt");
    WriteBytes(locked, "PC-9\r\n");
    HANDLE holder = CreateFileW(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    Form()->Memo2->SetText(L"PC-1\r\nPC-2");

    AnswerOpenDialog(L"locked.txt");
    // Armed once the dialog has gone, which would look like a box as well.
    TBoxSeen box;
    Form()->OpenDialog1->OnClose = [&](TObject*) { AnswerBox(box); };
    Click(Form()->BtnFromTXT);
    Form()->OpenDialog1->OnClose = nullptr;
    CloseHandle(holder);
    ASSERT_TRUE(box.Shown);
    EXPECT_NE(box.Text.find(L"locked.txt"), String::npos) << box.Text;
    EXPECT_EQ(Text(), L"PC-1\r\nPC-2");
    EXPECT_EQ(Count(), L"2");
}

// ---------------------------------------------------------------------------
// List files as other programs write them: every line reaches the list, at
// the start and through "...from TXT file"; a file that is no text says so.

const auto Utf16 = testing_support::Utf16Bytes;

const std::wstring LongCyrillicName = L"ГЛАВНЫЙБУХГАЛТЕРКОМПАНИИ";

struct TListFileCase {
    const char* Name;
    std::string Bytes;
    std::vector<String> Lines;
};

const TListFileCase ListFileCases[] = {
    // A NUL inside a name used to end the list there: "alpha", "be".
    {"a NUL inside a line", std::string("alpha\r\nbe\0ta\r\ngamma\r\ndelta\r\n", 28),
     {L"alpha", L"beta", L"gamma", L"delta"}},
    {"NULs at the ends of lines", std::string("\0alpha\r\nbeta\0\r\n\0\r\ngamma", 23),
     {L"alpha", L"beta", L"", L"gamma"}},
    // UTF-16 without a mark used to show "a" and a count of 1.
    {"UTF-16LE without a mark", Utf16(std::wstring(L"alpha\r\nbe\0ta\r\ngamma\r\ndelta\r\n", 28), false),
     {L"alpha", L"beta", L"gamma", L"delta"}},
    {"UTF-16BE without a mark", Utf16(L"alpha\r\nДК-1\r\ngamma", true), {L"alpha", L"ДК-1", L"gamma"}},
    // Zeros only in the line breaks: the breaks tell the encoding.
    {"UTF-16LE without a mark, names in Cyrillic", Utf16(LongCyrillicName + L"\r\n" + LongCyrillicName, false),
     {LongCyrillicName, LongCyrillicName}},
    {"UTF-16LE with its mark", "\xFF\xFE" + Utf16(L"PC-1\r\nПК-2", false), {L"PC-1", L"ПК-2"}},
    {"UTF-8 with its mark", "\xEF\xBB\xBFPC-1\r\n\xD0\x9F\xD0\x9A-2", {L"PC-1", L"ПК-2"}},
    {"eight-bit text", "PC-1\r\nPC-2\nPC-3", {L"PC-1", L"PC-2", L"PC-3"}},
    // Short files with one stray NUL used to read as UTF-16: one line of
    // garbage, which "Save the list" then wrote over the file.
    {"a NUL in a file of 14 bytes", std::string("alpha\r\nbe\0ta\r\n", 14), {L"alpha", L"beta"}},
    {"a NUL in a file of 6 bytes", std::string("abc\0ef", 6), {L"abcef"}},
    {"a NUL in one line of names", std::string("pc1, pc2, pc\0" "3", 14), {L"pc1, pc2, pc3"}},
    // UTF-8 without a mark, as today's editors write it, used to show
    // every character beyond 7 bits as two of the code page.
    {"UTF-8 without a mark, Cyrillic names", "\xD0\xA1\xD0\xB5\xD1\x80\xD0\xB2\xD0\xB5\xD1\x80-01\r\n\xD0\xBF\xD0\xBA-2\r\n",
     {L"Сервер-01", L"пк-2"}},
    {"UTF-8 without a mark, Latin-accented names", "M\xC3\xBCller-PC\r\nJos\xC3\xA9\r\n", {L"Müller-PC", L"José"}},
};

TEST_F(ComputerList, EveryLineOfAListFileReachesTheListAtStartAndFromATextFile)
{
    for (const TListFileCase& c : ListFileCases) {
        SCOPED_TRACE(c.Name);
        const String count = IntToStr(static_cast<int>(c.Lines.size()));
        WriteBytes(folder.File(L"pclist.txt"), c.Bytes);
        EXPECT_EQ(Restart().Texts, std::vector<String>());
        EXPECT_EQ(Lines(), c.Lines);
        EXPECT_EQ(Count(), count);

        WriteBytes(folder.File(L"names.txt"), c.Bytes);
        Form()->Memo2->SetText(L"typed by hand");
        AnswerOpenDialog(L"names.txt");
        Click(Form()->BtnFromTXT);
        EXPECT_EQ(Lines(), c.Lines);
        EXPECT_EQ(Count(), count);
    }
    // Saved again, the list loses no line.
    Form()->Memo2->SetText(String());
    WriteBytes(folder.File(L"names.txt"), ListFileCases[0].Bytes);
    AnswerOpenDialog(L"names.txt");
    Click(Form()->BtnFromTXT);
    Click(Form()->BtnSave);
    EXPECT_EQ(ReadBytes(folder.File(L"pclist.txt")), "alpha\r\nbeta\r\ngamma\r\ndelta\r\n");
}

// A line longer than a computer name can be is left out when the file is
// read, with a box naming the file and the lines. A line of 10 MB used to
// hold the window for many seconds while the list's edit measured it.
TEST_F(ComputerList, LinesLongerThanAComputerNameAreLeftOutWithABox)
{
    const std::string longestName(255, 'n'), tooLong(256, 'x');
    const std::string bytes = "alpha\r\n" + tooLong + "\r\n" + longestName + "\r\n" + std::string(10u << 20, 'y') +
                              "\r\ngamma\r\n";
    const String path = folder.File(L"pclist.txt");
    WriteBytes(path, bytes);
    {
        const TNotedBoxes boxes = Restart();
        ASSERT_EQ(boxes.Texts.size(), 1u);
        EXPECT_EQ(boxes.Captions[0], L"Warning");
        for (const wchar_t* part : {path.c_str(), L"line 2 (256 characters), line 4 (10485760 characters).",
                                    L"The file keeps them."})
            EXPECT_NE(boxes.Texts[0].find(part), String::npos) << part << L" in " << boxes.Texts[0];
    }
    EXPECT_EQ(Lines(), (std::vector<String>{L"alpha", String(255, L'n'), L"gamma"}));
    EXPECT_EQ(Count(), L"3");

    // Past five lines the box counts the rest.
    const String other = folder.File(L"names.txt");
    std::string many = "PC-1\r\n";
    for (int i = 0; i < 7; ++i)
        many += tooLong + "\r\n";
    WriteBytes(other, many);
    AnswerOpenDialog(L"names.txt");
    TBoxSeen box;
    Form()->OpenDialog1->OnClose = [&](TObject*) { AnswerBox(box); };
    Click(Form()->BtnFromTXT);
    Form()->OpenDialog1->OnClose = nullptr;
    ASSERT_TRUE(box.Shown);
    EXPECT_NE(box.Text.find(other), String::npos) << box.Text;
    EXPECT_NE(box.Text.find(L"line 2 (256 characters), line 3 (256 characters), line 4 (256 characters), line 5 "
                            L"(256 characters), line 6 (256 characters), and 2 more."),
              String::npos)
        << box.Text;
    EXPECT_EQ(Lines(), std::vector<String>{L"PC-1"});
    EXPECT_EQ(ReadBytes(other), many);
}

// Bytes in the system's code page and back; Lost tells a character it
// cannot hold.
std::wstring CodePageText(const std::string& Bytes)
{
    std::wstring text(Bytes.size(), L'\0');
    text.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_ACP, 0, Bytes.data(), static_cast<int>(Bytes.size()), text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string CodePageBytes(const std::wstring& Text, BOOL* Lost = nullptr)
{
    std::string bytes(Text.size() * 2, '\0');
    bytes.resize(static_cast<std::size_t>(WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, Text.data(),
                                                              static_cast<int>(Text.size()), bytes.data(),
                                                              static_cast<int>(bytes.size()), nullptr, Lost)));
    return bytes;
}

// "Save the list" never replaces a list file the list does not show whole
// without the user's word: the question names the file and what would be
// lost; No leaves it byte for byte, Yes writes the list, in the form the
// file's mark gave it. However the list came to be what it is. One click on
// "Save the list" used to write nothing over a file the program could not
// read, and a file with lines left out could never be saved over at all.
struct TUnshownFileCase {
    const char* Name;
    std::string Bytes;
    std::vector<String> Question;  // parts of it besides the file's name
    std::string Mark;              // what a Yes writes before the lines
    std::vector<String> Start;     // parts of the one box a reading shows
};

const TUnshownFileCase UnshownFileCases[] = {
    // UTF-8 would lose the code-page line: the mark is the damage.
    {"a line that is no text: a UTF-8 mark before a code-page list", "\xEF\xBB\xBFPC-1\r\nPC-\xC0\xFF",
     {L"holds lines that cannot be read as text in the system's code page: line 1.",
      L"these lines are lost. Save the list over it?"},
     "",
     {L"that cannot be read as text in the system's code page: line 1. The file keeps them."}},
    {"lines longer than a computer name", "alpha\r\n" + std::string(300, 'x') + "\r\ngamma\r\n" + std::string(256, 'z'),
     {L"holds lines that the list leaves out", L"line 2 (300 characters), line 4 (256 characters).",
      L"these lines are lost. Save the list over it?"},
     "",
     {L"(255 characters): line 2 (300 characters), line 4 (256 characters). The file keeps them."}},
    // A Yes loses both kinds: the question used to name the damaged line
    // alone, and the reading showed a box for each kind.
    {"a line that is no text and a line longer than a computer name",
     "\xEF\xBB\xBFPC-1\r\nPC-\xC0\xFF\r\n" + std::string(300, 'x') + "\r\n",
     {L"holds lines that cannot be read as text in the system's code page: line 1.",
      L"(255 characters): line 3 (300 characters).", L"these lines are lost. Save the list over it?"},
     "",
     {L"holds lines that cannot be read as text in the system's code page: line 1.",
      L"(255 characters): line 3 (300 characters).", L"The file keeps them."}},
};

enum TListRoad { lrAtStart, lrFromTheDialog, lrChangedAfterTheStart, lrTypedAfterTheStart };

const std::pair<TListRoad, const char*> ListRoads[] = {
    {lrAtStart, "read at the start, a name typed"},
    {lrFromTheDialog, "read through \"...from TXT file\""},
    {lrChangedAfterTheStart, "written by another program after the start"},
    {lrTypedAfterTheStart, "read at the start, the list cleared and typed anew"},
};

TEST_F(ComputerList, SaveAsksBeforeReplacingAFileTheListDoesNotShowWhole)
{
    const String path = folder.File(L"pclist.txt");
    for (const TUnshownFileCase& c : UnshownFileCases) {
        for (const auto& [road, roadName] : ListRoads) {
            for (const int answer : {IDNO, IDYES}) {
                SCOPED_TRACE(std::string(c.Name) + ", " + roadName + (answer == IDYES ? ", Yes" : ", No"));
                window.reset();
                if (road == lrChangedAfterTheStart)
                    WriteBytes(path, "PC-1\r\n");
                else if (road == lrAtStart || road == lrTypedAfterTheStart)
                    WriteBytes(path, c.Bytes);
                else
                    DeleteFileW(path.c_str());
                {
                    TAnsweredBoxes boxes;
                    window.emplace(folder.Path());
                }
                switch (road) {
                case lrAtStart:
                    Form()->Memo2->SetSelStart(0);
                    Type(Form()->Memo2, L"PC-0\r");
                    break;
                case lrFromTheDialog: {
                    WriteBytes(path, c.Bytes);
                    const TNotedBoxes start = LoadNotingBoxes(L"pclist.txt");
                    ASSERT_EQ(start.Texts.size(), 1u);
                    EXPECT_NE(start.Texts[0].find(L"\"" + path + L"\""), String::npos) << start.Texts[0];
                    for (const String& part : c.Start)
                        EXPECT_NE(start.Texts[0].find(part), String::npos) << part << L" in " << start.Texts[0];
                    break;
                }
                case lrChangedAfterTheStart:
                    WriteBytes(path, c.Bytes);
                    break;
                case lrTypedAfterTheStart:
                    Click(Form()->BtnClear);
                    Type(Form()->Memo2, L"PC-9");
                    break;
                }
                const String list = Text();
                std::string saved;
                for (const String& line : Lines())
                    saved += CodePageBytes(line) + "\r\n";

                TAnsweredBoxes boxes({answer});
                Click(Form()->BtnSave);
                ASSERT_EQ(boxes.Texts.size(), 1u);
                EXPECT_TRUE(boxes.Questions[0]);
                EXPECT_EQ(boxes.Captions[0], L"Warning");
                EXPECT_NE(boxes.Texts[0].find(L"\"" + path + L"\""), String::npos) << boxes.Texts[0];
                for (const String& part : c.Question)
                    EXPECT_NE(boxes.Texts[0].find(part), String::npos) << part << L" in " << boxes.Texts[0];
                EXPECT_EQ(ReadBytes(path), answer == IDYES ? c.Mark + saved : c.Bytes);
                EXPECT_EQ(Text(), list);
            }
        }
    }
}

// A file another program holds open cannot be read: the question comes,
// and a Yes then meets the write's own refusal, said in a box.
TEST_F(ComputerList, SaveOverAFileHeldOpenAsksAndThenSaysWhyNothingWasWritten)
{
    const String path = folder.File(L"pclist.txt");
    WriteBytes(path, "PC-1\r\n");
    window.reset();
    window.emplace(folder.Path());
    Type(Form()->Memo2, L"PC-2\r");
    TKernelHandle holder(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                     nullptr));
    ASSERT_TRUE(holder);
    {
        TAnsweredBoxes boxes({IDNO});
        Click(Form()->BtnSave);
        ASSERT_EQ(boxes.Texts.size(), 1u);
        EXPECT_TRUE(boxes.Questions[0]);
        EXPECT_NE(boxes.Texts[0].find(L"Cannot read \"" + path + L"\". " +
                                      SysErrorMessage(ERROR_SHARING_VIOLATION)),
                  String::npos)
            << boxes.Texts[0];
    }
    TAnsweredBoxes boxes({IDYES});
    Click(Form()->BtnSave);
    ASSERT_EQ(boxes.Texts.size(), 2u);
    EXPECT_TRUE(boxes.Questions[0]);
    EXPECT_FALSE(boxes.Questions[1]);
    EXPECT_NE(boxes.Texts[1].find(L"Cannot write file \"" + path + L"\". " +
                                  SysErrorMessage(ERROR_SHARING_VIOLATION)),
              String::npos)
        << boxes.Texts[1];
    holder.Reset();
    EXPECT_EQ(ReadBytes(path), "PC-1\r\n");
}

String Sentence(String Text);

// A list file that cannot be looked at is no absent file: "Save the list"
// stops with a box naming the file and the reason, and writes nothing.
// Such a file used to be taken as absent, and replaced without a question
// where the write could go ahead. Only "no such file" means there is none.
TEST_F(ComputerList, SaveStopsWhereTheListFileCannotBeLookedAt)
{
    WriteBytes(folder.File(L"afile.txt"), "not a folder\r\n");
    struct TCase {
        const char* Name;
        String Program;
        DWORD Error;
    };
    const TCase cases[] = {
        {"a path through a file", folder.File(L"afile.txt") + L"\\", ERROR_PATH_NOT_FOUND},
        {"a folder name longer than a name can be", folder.File(String(300, L'a')) + L"\\", ERROR_PATH_NOT_FOUND},
        {"a name no file can have", folder.File(L"a?b") + L"\\", ERROR_INVALID_NAME},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const String list = c.Program + L"pclist.txt";
        WIN32_FILE_ATTRIBUTE_DATA data{};
        ASSERT_FALSE(GetFileAttributesExW(list.c_str(), GetFileExInfoStandard, &data));
        ASSERT_EQ(GetLastError(), c.Error);
        std::optional<TStartedWindow> started;
        {
            TAnsweredBoxes boxes;
            started.emplace(c.Program);
            EXPECT_EQ(boxes.Texts, std::vector<String>{Sentence(L"Cannot read \"" + list + L"\". " +
                                                                SysErrorMessage(c.Error))});
        }
        Type((*started)->Memo2, L"PC-1");
        {
            TAnsweredBoxes boxes;
            Click((*started)->BtnSave);
            EXPECT_EQ(boxes.Texts, std::vector<String>{L"Cannot save the list to \"" + list +
                                                       L"\": the file there cannot be examined. " +
                                                       SysErrorMessage(c.Error) + L" Nothing was written."});
            EXPECT_EQ((*started)->Memo2->GetText(), L"PC-1");
        }
        // The settings cannot be written there either when the window closes.
        TAnsweredBoxes closing;
        started.reset();
    }
}

// The file changed by another program while the question about it is open
// is not written over after a Yes: the list is not saved, a box says why,
// and the file keeps what that program wrote. A Yes used to write the list
// over whatever the file held by then.
TEST_F(ComputerList, AFileChangedWhileTheQuestionIsOpenIsNotWrittenOver)
{
    const String path = folder.File(L"pclist.txt");
    const std::string unshown = "alpha\r\n" + std::string(300, 'x') + "\r\n";
    const auto sameTime = [&](const std::string& Bytes) {
        FILETIME written{};
        {
            TKernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                           nullptr));
            GetFileTime(file.Get(), nullptr, nullptr, &written);
        }
        WriteBytes(path, Bytes);
        TKernelHandle file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       0, nullptr));
        EXPECT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &written));
    };
    struct TCase {
        const char* Name;
        std::function<void()> Change;
        std::optional<std::string> Left;  // none: no file
    };
    const std::string other = "beta\r\n" + std::string(400, 'y') + "\r\n";
    const std::string sameSize = "alphA\r\n" + std::string(300, 'x') + "\r\n";
    const std::string readable = "PC-7\r\nPC-8\r\n";
    const TCase cases[] = {
        {"other lines left out", [&] { WriteBytes(path, other); }, other},
        {"a list the window would show whole", [&] { WriteBytes(path, readable); }, readable},
        {"one letter, the size and the time kept", [&] { sameTime(sameSize); }, sameSize},
        {"deleted", [&] { DeleteFileW(path.c_str()); }, std::nullopt},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(path, unshown);
        window.reset();
        {
            TAnsweredBoxes boxes;
            window.emplace(folder.Path());
        }
        Type(Form()->Memo2, L"PC-0\r");
        TAnsweredBoxes boxes({IDYES}, [&](std::size_t box) {
            if (box == 0)
                c.Change();
        });
        Click(Form()->BtnSave);
        ASSERT_EQ(boxes.Texts.size(), 2u);
        EXPECT_TRUE(boxes.Questions[0]);
        EXPECT_FALSE(boxes.Questions[1]);
        EXPECT_EQ(boxes.Texts[1], L"The file \"" + path + L"\" was changed by another program while the question "
                                  L"about it was open. The list was not saved; the file is as that program left it.");
        if (c.Left)
            EXPECT_EQ(ReadBytes(path), *c.Left);
        else
            EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);

        // Saved again, the question is about the file as it is now: what
        // that program wrote, which the list does not show.
        TAnsweredBoxes again({IDNO});
        Click(Form()->BtnSave);
        EXPECT_EQ(again.Texts.size(), c.Left ? 1u : 0u);
    }
}

// A file another program changes after "Save the list" has read it, before
// the list replaces it, is not written over though no question was asked:
// the list is not saved, a box says why, and the file keeps what that
// program wrote; saved again, the list asks about what that program left
// and replaces it after a Yes.
// The list used to replace it unseen: only a question's answer was
// followed by a second look at the file.
TEST_F(ComputerList, AFileChangedWhileTheListIsSavedIsNotWrittenOver)
{
    const String path = folder.File(L"pclist.txt");
    const String other = folder.File(L"other.txt");
    const std::string read = "PC-1\r\nPC-2\r\n";
    const auto writeInto = [&](DWORD Access, DWORD Disposition, const std::string& Bytes) {
        TKernelHandle file(CreateFileW(path.c_str(), Access, 0, nullptr, Disposition, 0, nullptr));
        DWORD written = 0;
        ASSERT_TRUE(file);
        ASSERT_TRUE(Bytes.empty() || WriteFile(file.Get(), Bytes.data(), static_cast<DWORD>(Bytes.size()), &written,
                                               nullptr));
    };
    struct TCase {
        const char* Name;
        std::function<void()> Change;
        std::optional<std::string> Left;  // none: no file
        bool Asked;                       // it holds a name the list lacks
    };
    const TCase cases[] = {
        {"appended to", [&] { writeInto(FILE_APPEND_DATA, OPEN_EXISTING, "PC-3\r\n"); }, read + "PC-3\r\n", true},
        {"cut short", [&] { writeInto(GENERIC_WRITE, TRUNCATE_EXISTING, "PC-1\r\n"); }, "PC-1\r\n", false},
        {"emptied", [&] { writeInto(GENERIC_WRITE, TRUNCATE_EXISTING, ""); }, "", false},
        {"replaced by another file",
         [&] {
             WriteBytes(other, "PC-7\r\n");
             ASSERT_TRUE(MoveFileExW(other.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
         },
         "PC-7\r\n", true},
        {"deleted", [&] { ASSERT_TRUE(DeleteFileW(path.c_str())); }, std::nullopt, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(path, read);
        ASSERT_EQ(Restart().Texts, std::vector<String>());
        Form()->Memo2->SetSelStart(0);
        Type(Form()->Memo2, L"PC-0\r");
        const String list = Text();
        bool changed = false;
        ListReadStepForTests = [&](const String&, TListReadStep Step) {
            if (Step == lsClosed && !std::exchange(changed, true))
                c.Change();
        };
        {
            TAnsweredBoxes boxes;
            Click(Form()->BtnSave);
            ListReadStepForTests = nullptr;
            ASSERT_TRUE(changed);
            ASSERT_EQ(boxes.Texts.size(), 1u);
            EXPECT_FALSE(boxes.Questions[0]);
            EXPECT_EQ(boxes.Captions[0], L"Warning");
            EXPECT_EQ(boxes.Texts[0], L"The file \"" + path + L"\" was changed by another program while the list "
                                      L"was being saved. The list was not saved; the file is as that program left "
                                      L"it.");
        }
        if (c.Left)
            EXPECT_EQ(ReadBytes(path), *c.Left);
        else
            EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(Text(), list);

        // Saved again, the list replaces what that program left after a Yes
        // to the question about it, where it left a name the list lacks.
        TAnsweredBoxes again({IDYES});
        Click(Form()->BtnSave);
        EXPECT_EQ(again.Texts.size(), c.Asked ? 1u : 0u);
        EXPECT_EQ(ReadBytes(path), "PC-0\r\nPC-1\r\nPC-2\r\n");
    }
}

// A list file that another program changes each time it is read, at the
// start or through "...from TXT file", is said in a box, and the list shows
// what the last reading found; "Save the list" then asks before it replaces
// the file, though it reads whole by then: No leaves it as it is, Yes
// writes the list, and the next save asks no more. A file that changes
// while "Save the list" reads it is asked about as well, and not replaced
// while it still changes. Such a file used to be taken for whole, and
// replaced without a word.
TEST_F(ComputerList, AListFileChangedEachTimeItIsReadIsSaidAndAskedAbout)
{
    const String path = folder.File(L"pclist.txt");
    const std::string host = testing_support::UnixPath(path);
    ASSERT_FALSE(host.empty());
    const std::string first = "PC-1\r\nPC-2\r\n", added = "PC-9\r\n";
    const String box = L"The file \"" + path + L"\" was changed by another program each time it was read: the list "
                       L"shows what the last reading found, and may lack part of what the file holds.";
    const String question = L"The file \"" + path + L"\" was changed by another program while it was read, and the "
                            L"list may not show all it holds. Saving the list replaces the file, and what the list "
                            L"does not show is lost. Save the list over it?";
    // Another program appends a line at each of the next readings.
    const auto appendAtReadings = [&](int Readings) {
        ListReadStepForTests = [&, Readings, done = 0](const String&, TListReadStep Step) mutable {
            if (Step == lsSizeTaken && done++ < Readings)
                EXPECT_TRUE(testing_support::RunHostShell("printf 'PC-9\\r\\n' >> '" + host + "'"));
        };
    };
    enum TRoad { rdAtStart, rdFromTheDialog, rdWhileSaved };
    const std::pair<TRoad, const char*> roads[] = {
        {rdAtStart, "at the start"}, {rdFromTheDialog, "through the dialog"}, {rdWhileSaved, "while saved"}};
    for (const auto& [road, roadName] : roads) {
        for (const int answer : {IDNO, IDYES}) {
            SCOPED_TRACE(std::string(roadName) + (answer == IDYES ? ", Yes" : ", No"));
            WriteBytes(path, first);
            window.reset();
            if (road == rdAtStart)
                appendAtReadings(ListFileReadings);
            {
                TAnsweredBoxes boxes;
                window.emplace(folder.Path());
                ListReadStepForTests = nullptr;
                EXPECT_EQ(boxes.Texts, road == rdAtStart ? std::vector<String>{box} : std::vector<String>());
            }
            if (road == rdFromTheDialog) {
                appendAtReadings(ListFileReadings);
                const TNotedBoxes boxes = LoadNotingBoxes(L"pclist.txt");
                ListReadStepForTests = nullptr;
                EXPECT_EQ(boxes.Texts, std::vector<String>{box});
            }
            const std::vector<String> shown = road == rdWhileSaved
                                                  ? std::vector<String>{L"PC-1", L"PC-2"}
                                                  : std::vector<String>{L"PC-1", L"PC-2", L"PC-9", L"PC-9"};
            EXPECT_EQ(Lines(), shown);
            const String list = Text();
            if (road == rdWhileSaved)
                appendAtReadings(ListFileReadings);
            const std::string before = road == rdWhileSaved ? first + added + added + added : ReadBytes(path);
            {
                TAnsweredBoxes boxes({answer});
                Click(Form()->BtnSave);
                ListReadStepForTests = nullptr;
                ASSERT_GE(boxes.Texts.size(), 1u);
                EXPECT_TRUE(boxes.Questions[0]);
                EXPECT_EQ(boxes.Texts[0], question);
                if (road == rdWhileSaved && answer == IDYES) {
                    // What the question was about changed under it.
                    ASSERT_EQ(boxes.Texts.size(), 2u);
                    EXPECT_NE(boxes.Texts[1].find(L"was changed by another program while the question"),
                              String::npos)
                        << boxes.Texts[1];
                } else {
                    EXPECT_EQ(boxes.Texts.size(), 1u);
                }
            }
            EXPECT_EQ(Text(), list);
            if (answer == IDNO || road == rdWhileSaved) {
                EXPECT_EQ(ReadBytes(path), before);
                continue;
            }
            std::string saved;
            for (const String& line : Lines())
                saved += std::string(line.begin(), line.end()) + "\r\n";
            EXPECT_EQ(ReadBytes(path), saved);
            TAnsweredBoxes again;
            Click(Form()->BtnSave);
            EXPECT_EQ(again.Texts, std::vector<String>());
        }
    }
}

// A list is saved in the form its file was read in, mark and byte order
// included: the file comes back byte for byte, and a name typed joins it in
// the same form, so that the program that wrote the file finds it as it
// left it. A list read from UTF-16 or from UTF-8 behind its mark used to be
// saved in the code page whenever its names fitted that.
struct TSavedFormCase {
    const char* Name;
    std::string Bytes;
    std::string Typed;  // the name typed and its line break, in the same form
    const wchar_t* Typing = L"Зал-é";  // the name typed
};

std::string Utf16Form(const std::wstring& Text, bool BigEndian, bool Mark)
{
    return (Mark ? std::string(BigEndian ? "\xFE\xFF" : "\xFF\xFE") : std::string()) +
           testing_support::Utf16Bytes(Text, BigEndian);
}

const std::string Utf8Mark = "\xEF\xBB\xBF";
const std::string TypedUtf8 = "\xD0\x97\xD0\xB0\xD0\xBB-\xC3\xA9\r\n";
const std::wstring TypedName = L"Зал-é";
const std::wstring LatinNames = L"PC-1\r\nws-02.corp\r\n";
const std::wstring CyrillicNames = L"Сервер-01\r\nпк-2\r\n";

// Names in UTF-16; the name typed follows them without a mark of its own.
TSavedFormCase Utf16Case(const char* Name, const std::wstring& Names, bool BigEndian, bool Mark)
{
    return {Name, Utf16Form(Names, BigEndian, Mark), Utf16Form(TypedName + L"\r\n", BigEndian, false)};
}

const TSavedFormCase SavedFormCases[] = {
    {"UTF-8 without a mark, Cyrillic names",
     "\xD0\xA1\xD0\xB5\xD1\x80\xD0\xB2\xD0\xB5\xD1\x80-01\r\n\xD0\xBF\xD0\xBA-2\r\n", TypedUtf8},
    {"UTF-8 without a mark, accented names", "M\xC3\xBCller-PC\r\nJos\xC3\xA9\r\nNi\xC3\xB1o\r\n", TypedUtf8},
    {"UTF-8 without a mark, both", "\xD0\xBF\xD0\xBA-2\r\nJos\xC3\xA9\r\n", TypedUtf8},
    {"UTF-8 with its mark, Latin names", Utf8Mark + "PC-1\r\nws-02.corp\r\n", TypedUtf8},
    {"UTF-8 with its mark, Cyrillic names",
     Utf8Mark + "\xD0\xA1\xD0\xB5\xD1\x80\xD0\xB2\xD0\xB5\xD1\x80-01\r\n\xD0\xBF\xD0\xBA-2\r\n", TypedUtf8},
    Utf16Case("UTF-16LE without a mark, Latin names", LatinNames, false, false),
    Utf16Case("UTF-16LE without a mark, Cyrillic names", CyrillicNames, false, false),
    Utf16Case("UTF-16BE without a mark, Latin names", LatinNames, true, false),
    Utf16Case("UTF-16BE without a mark, Cyrillic names", CyrillicNames, true, false),
    Utf16Case("UTF-16LE with its mark, Latin names", LatinNames, false, true),
    Utf16Case("UTF-16LE with its mark, Cyrillic names", CyrillicNames, false, true),
    Utf16Case("UTF-16BE with its mark, Latin names", LatinNames, true, true),
    Utf16Case("UTF-16BE with its mark, Cyrillic names", CyrillicNames, true, true),
    // A name typed into a list in the code page that the code page holds.
    {"the code page, Latin names", "PC-1\r\nws-02.corp\r\n", "ws-new\r\n", L"ws-new"},
};

TEST_F(ComputerList, AListIsSavedBackByteForByteInTheFormItWasRead)
{
    const String path = folder.File(L"pclist.txt");
    for (const TSavedFormCase& c : SavedFormCases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(path, c.Bytes);
        EXPECT_EQ(Restart().Texts, std::vector<String>());
        {
            TAnsweredBoxes boxes;
            Click(Form()->BtnSave);
            EXPECT_EQ(boxes.Texts, std::vector<String>());
        }
        EXPECT_EQ(ReadBytes(path), c.Bytes);

        const int end = GetWindowTextLengthW(Form()->Memo2->Handle());
        SendMessageW(Form()->Memo2->Handle(), EM_SETSEL, static_cast<WPARAM>(end), end);
        Type(Form()->Memo2, c.Typing);
        Click(Form()->BtnSave);
        EXPECT_EQ(ReadBytes(path), c.Bytes + c.Typed);

        // Read again through the dialog, the list is saved the same way.
        AnswerOpenDialog(L"pclist.txt");
        Click(Form()->BtnFromTXT);
        Click(Form()->BtnSave);
        EXPECT_EQ(ReadBytes(path), c.Bytes + c.Typed);
    }
}

// A name that the code page cannot hold, typed into a list read from the
// code page, is never written as "?": the list is then saved in UTF-8
// behind its mark, as a new file would be, and reads back whole.
TEST_F(ComputerList, ANameTheCodePageCannotHoldTurnsACodePageListIntoUtf8)
{
    if (GetACP() == 1251)
        GTEST_SKIP() << "the code page holds Cyrillic names";
    const String path = folder.File(L"pclist.txt");
    WriteBytes(path, "PC-1\r\n");
    window.reset();
    window.emplace(folder.Path());
    Form()->Memo2->SetSelStart(0);
    Type(Form()->Memo2, L"ДК-2\r");
    TAnsweredBoxes boxes;
    Click(Form()->BtnSave);
    EXPECT_EQ(boxes.Texts, std::vector<String>());
    EXPECT_EQ(ReadBytes(path), Utf8Mark + "\xD0\x94\xD0\x9A-2\r\nPC-1\r\n");
}

// ---------------------------------------------------------------------------
// NUL bytes inside characters, and files read with either byte first.

std::string Utf8Of(const std::wstring& Text)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), bytes.data(), length, nullptr,
                        nullptr);
    return bytes;
}

std::string WithNulAt(std::string Bytes, std::size_t Place)
{
    Bytes.insert(Place, 1, '\0');
    return Bytes;
}

const std::vector<String> OfficeLines = {L"сервер-01", L"рабочая-станция", L"alpha", L"ПК-бухгалтерия"};
const std::wstring OfficeText = L"сервер-01\r\nрабочая-станция\r\nalpha\r\nПК-бухгалтерия\r\n";
const std::vector<String> LatinLines = {L"alpha", L"beta-02", L"ws-01.corp"};
const std::wstring LatinText = L"alpha\r\nbeta-02\r\nws-01.corp\r\n";

struct TNulFileCase {
    const char* Name;
    std::string Bytes;  // the file, its NUL byte in place
    std::string Saved;  // what "Save the list" writes back: the same without it
    std::vector<String> Lines;
};

const TNulFileCase NulFileCases[] = {
    {"UTF-8 without a mark, inside the first letter", WithNulAt(Utf8Of(OfficeText), 1), Utf8Of(OfficeText),
     OfficeLines},
    {"UTF-8 without a mark, inside a letter of the last name", WithNulAt(Utf8Of(OfficeText), 71),
     Utf8Of(OfficeText), OfficeLines},
    {"UTF-8 with its mark, inside a letter", WithNulAt(Utf8Mark + Utf8Of(OfficeText), 21),
     Utf8Mark + Utf8Of(OfficeText), OfficeLines},
    {"UTF-16LE without a mark, inside a letter", WithNulAt(Utf16(LatinText, false), 3), Utf16(LatinText, false),
     LatinLines},
    {"UTF-16LE without a mark, between two letters", WithNulAt(Utf16(LatinText, false), 18),
     Utf16(LatinText, false), LatinLines},
    {"UTF-16BE without a mark, inside a line break", WithNulAt(Utf16(LatinText, true), 31), Utf16(LatinText, true),
     LatinLines},
    {"UTF-16LE with its mark, inside a letter", WithNulAt(Utf16Form(LatinText, false, true), 9),
     Utf16Form(LatinText, false, true), LatinLines},
    {"UTF-16BE with its mark, between two letters", WithNulAt(Utf16Form(LatinText, true, true), 24),
     Utf16Form(LatinText, true, true), LatinLines},
};

// A NUL byte in a list file of eight-bit text, inside a character or between
// two, where no other byte could have made the bytes, costs no name: at the
// start and through "...from TXT file" the list shows every name whole with
// no box, and "Save the list" writes the names back in the file's own form,
// the NUL left out. A NUL inside a letter used to turn UTF-8 into the code
// page ("Ñ€..." for "р") and UTF-16 into letters with control characters
// between them, without a word, and one click on "Save the list" wrote that
// over the file. In UTF-16 the same bytes are also a letter whose low byte
// was lost, its zero high byte left ("alpha" with the "p" lost reads
// "al\0ha" as well): the names are shown without the NUL, a box at the
// start says they may not be the file's own, and "Save the list" asks (No
// keeps every byte, Yes writes the names shown). Such a file used to be read
// as the names without the NUL with no word, and saved over without asking.
TEST_F(ComputerList, ANulByteInsideACharacterCostsNoNameAtStartNorAtSave)
{
    const String path = folder.File(L"pclist.txt"), names = folder.File(L"names.txt");
    const String twoWays = L"its bytes read in more than one way, each giving other names.";
    for (const TNulFileCase& c : NulFileCases) {
        const bool utf16 = std::string(c.Name).find("UTF-16") != std::string::npos;
        for (const int answer : {IDNO, IDYES}) {
            SCOPED_TRACE(std::string(c.Name) + (answer == IDYES ? ", Yes" : ", No"));
            const std::vector<String>& lines = c.Lines;
            WriteBytes(path, c.Bytes);
            {
                const TNotedBoxes boxes = Restart();
                ASSERT_EQ(boxes.Texts.size(), utf16 ? 1u : 0u);
                if (utf16)
                    EXPECT_NE(boxes.Texts[0].find(L"\"" + path + L"\" as they are written: " + twoWays),
                              String::npos)
                        << boxes.Texts[0];
            }
            EXPECT_EQ(Lines(), lines);
            EXPECT_EQ(Count(), IntToStr(static_cast<int>(lines.size())));
            {
                TAnsweredBoxes boxes({answer});
                Click(Form()->BtnSave);
                ASSERT_EQ(boxes.Texts.size(), utf16 ? 1u : 0u);
                if (utf16)
                    EXPECT_TRUE(boxes.Questions[0]);
            }
            EXPECT_EQ(ReadBytes(path), utf16 && answer == IDNO ? c.Bytes : c.Saved);

            WriteBytes(names, c.Bytes);
            Form()->Memo2->SetText(L"typed by hand");
            const TNotedBoxes boxes = LoadNotingBoxes(L"names.txt");
            ASSERT_EQ(boxes.Texts.size(), utf16 ? 1u : 0u);
            if (utf16)
                EXPECT_NE(boxes.Texts[0].find(L"\"" + names + L"\""), String::npos) << boxes.Texts[0];
            EXPECT_EQ(Lines(), lines);
        }
    }
}

// One byte lost from a list in UTF-16 (a copy cut short at its start, a
// byte dropped on the way) leaves a NUL where a letter's low byte was, or
// the whole file one byte off, which reads in the other byte order with a
// NUL at its end: either way the names shown lack a letter, so the start
// says so and "Save the list" asks. "alpha" with its first byte lost used
// to show as "lpha" read the other way round, and "PC-01" with its "0"
// lost as "PC-1", and one click on "Save the list" made that the file.
TEST_F(ComputerList, AByteLostFromAUtf16ListIsSaidAtStartAndAskedAbout)
{
    const String path = folder.File(L"pclist.txt");
    const auto without = [](std::string Bytes, std::size_t Place) { return Bytes.erase(Place, 1); };
    const std::string latin = Utf16(LatinText, false), office = Utf16(OfficeText, true);
    const struct {
        const char* Name;
        std::string Bytes;
    } cases[] = {
        {"UTF-16LE, its first byte lost", without(latin, 0)},
        {"UTF-16LE, the low byte of the \"p\" of alpha lost", without(latin, 4)},
        {"UTF-16LE, the low byte of the \"0\" of beta-02 lost", without(latin, 24)},
        {"UTF-16BE, the low byte of the \"0\" of the first name lost", without(office, 15)},
        {"UTF-16LE with its mark, the low byte of a letter lost", without("\xFF\xFE" + latin, 6)},
        {"UTF-16BE with its mark, a byte of the mark lost before a letter U+00FF",
         without(std::string("\xFE\xFF\0\xFF\0A\0\r\0\n", 10), 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(path, c.Bytes);
        EXPECT_EQ(Restart().Texts.size(), 1u);
        TAnsweredBoxes boxes({IDNO});
        Click(Form()->BtnSave);
        ASSERT_EQ(boxes.Texts.size(), 1u);
        EXPECT_TRUE(boxes.Questions[0]);
        EXPECT_EQ(ReadBytes(path), c.Bytes);
    }
}

// A list file whose bytes the program can read only one of two ways, a
// one-letter list in UTF-16 without a mark that is a letter with either byte
// first: a box at the start names it, and "Save the list" asks before it
// replaces it; No keeps every byte, Yes writes the list. Through "...from
// TXT file" the box names the file read. Such a file used to be taken for
// the letter with the low byte first, and replaced by it without a word.
TEST_F(ComputerList, AFileThatReadsEitherWayIsSaidAtStartAndAskedAbout)
{
    const String path = folder.File(L"pclist.txt"), names = folder.File(L"names.txt");
    const std::pair<std::string, const char*> files[] = {
        {std::string("\x04\x01", 2), "one letter"},
        {std::string("\x04\x01\0\0", 4), "one letter and a NUL"},
        {std::string("\x04\x01\0", 3), "one letter and a NUL byte"},
    };
    for (const auto& [bytes, name] : files) {
        for (const int answer : {IDNO, IDYES}) {
            SCOPED_TRACE(std::string(name) + (answer == IDYES ? ", Yes" : ", No"));
            WriteBytes(path, bytes);
            {
                const TNotedBoxes boxes = Restart();
                ASSERT_EQ(boxes.Texts.size(), 1u);
                EXPECT_EQ(boxes.Captions[0], L"Warning");
                EXPECT_NE(boxes.Texts[0].find(L"\"" + path + L"\""), String::npos) << boxes.Texts[0];
            }
            Form()->Memo2->SetText(L"PC-1");
            {
                TAnsweredBoxes boxes({answer});
                Click(Form()->BtnSave);
                ASSERT_EQ(boxes.Texts.size(), 1u);
                EXPECT_TRUE(boxes.Questions[0]);
                EXPECT_NE(boxes.Texts[0].find(L"\"" + path + L"\""), String::npos) << boxes.Texts[0];
            }
            EXPECT_EQ(ReadBytes(path), answer == IDYES ? std::string("P\0C\0-\0" "1\0\r\0\n\0", 12) : bytes);

            WriteBytes(names, bytes);
            const TNotedBoxes boxes = LoadNotingBoxes(L"names.txt");
            ASSERT_EQ(boxes.Texts.size(), 1u);
            EXPECT_NE(boxes.Texts[0].find(L"\"" + names + L"\""), String::npos) << boxes.Texts[0];
        }
    }
}

// ---------------------------------------------------------------------------
// List files damaged by other programs and scripts.

std::string Inserted(std::string Bytes, std::size_t Place, const std::string& Added)
{
    Bytes.insert(Place, Added);
    return Bytes;
}

std::string Cut(std::string Bytes, std::size_t Count)
{
    Bytes.resize(Bytes.size() - Count);
    return Bytes;
}

const std::wstring OfficeTextUnended = L"сервер-01\r\nрабочая-станция\r\nalpha\r\nПК-бухгалтерия";

struct TDamagedFileCase {
    const char* Name;
    std::string Bytes;
    std::vector<String> Shown;  // the names read whole
    const wchar_t* Lines;       // the damaged lines, as the box names them
    std::function<std::string(const std::wstring&)> Form;  // the bytes of lines in the file's form
};

const auto InUtf8 = [](const std::wstring& Text) { return Utf8Of(Text); };
const auto InUtf16LE = [](const std::wstring& Text) { return Utf16(Text, false); };
const auto InUtf16BE = [](const std::wstring& Text) { return Utf16(Text, true); };
const auto InUtf16LEMark = [](const std::wstring& Text) { return "\xFF\xFE" + Utf16(Text, false); };
const auto InUtf16BEMark = [](const std::wstring& Text) { return "\xFE\xFF" + Utf16(Text, true); };
// The code page holds the lines, or they go in UTF-8 behind its mark.
const auto InCodePageOrUtf8Mark = [](const std::wstring& Text) {
    BOOL lost = FALSE;
    const std::string bytes = CodePageBytes(Text, &lost);
    return lost ? Utf8Mark + Utf8Of(Text) : bytes;
};
const auto InUtf8Mark = [](const std::wstring& Text) { return Utf8Mark + Utf8Of(Text); };

std::vector<String> OfficeLinesBut(std::initializer_list<std::size_t> Left)
{
    std::vector<String> lines;
    for (std::size_t i = 0; i < OfficeLines.size(); ++i)
        if (std::find(Left.begin(), Left.end(), i + 1) == Left.end())
            lines.push_back(OfficeLines[i]);
    return lines;
}

const TDamagedFileCase DamagedFileCases[] = {
    {"UTF-8 without a mark, a stray 0xFF after byte 30", Inserted(Utf8Of(OfficeText), 30, "\xFF"),
     OfficeLinesBut({2}), L"line 2", InUtf8},
    {"UTF-8 without a mark, a stray 0x80 after byte 30", Inserted(Utf8Of(OfficeText), 30, "\x80"),
     OfficeLinesBut({2}), L"line 2", InUtf8},
    {"UTF-8 without a mark, the last letter cut short", Cut(Utf8Of(OfficeTextUnended), 1), OfficeLinesBut({4}),
     L"line 4", InUtf8},
    {"UTF-8 without a mark, a mark's bytes inside a letter", Inserted(Utf8Of(OfficeText), 3, "\xEF\xBB\xBF"),
     OfficeLinesBut({1}), L"line 1", InUtf8},
    {"UTF-8 without a mark, a line appended in the code page of Cyrillic",
     Utf8Of(OfficeText) + "\xE1\xF3\xF5\xE3\xE0\xEB\xF2\xE5\xF0-02\r\n", OfficeLines, L"line 5", InUtf8},
    {"UTF-16LE without a mark, a stray 0x41 after byte 9", Inserted(Utf16(OfficeText, false), 9, "A"),
     OfficeLinesBut({1}), L"line 1", InUtf16LE},
    {"UTF-16LE without a mark, the last byte cut", Cut(Utf16(OfficeTextUnended, false), 1), OfficeLinesBut({4}),
     L"line 4", InUtf16LE},
    {"UTF-16LE with its mark, a stray byte", Inserted(InUtf16LEMark(OfficeText), 9, "A"), OfficeLinesBut({1}),
     L"line 1", InUtf16LEMark},
    {"UTF-16LE with its mark, two stray NUL bytes in the first two names",
     Inserted(Inserted(InUtf16LEMark(OfficeText), 30, std::string(1, '\0')), 5, std::string(1, '\0')),
     OfficeLinesBut({1, 2}), L"line 1, line 2", InUtf16LEMark},
    {"UTF-16BE without a mark, two stray NUL bytes in one name",
     Inserted(Inserted(Utf16(OfficeText, true), 12, std::string(1, '\0')), 4, std::string(1, '\0')),
     OfficeLinesBut({1}), L"line 1", InUtf16BE},
    // In UTF-16 of Cyrillic names a NUL byte inside a letter could as well
    // be the high byte of a Latin letter with another byte put in after it:
    // it is no byte that only damage can be.
    {"UTF-16LE without a mark, a NUL byte inside a Cyrillic letter", WithNulAt(Utf16(OfficeText, false), 3),
     OfficeLinesBut({1}), L"line 1", InUtf16LE},
    // With the high byte first a Latin letter cut short leaves a NUL byte.
    {"UTF-16BE with its mark, a NUL byte at the end", WithNulAt(InUtf16BEMark(OfficeText), 104), OfficeLines,
     L"line 5", InUtf16BEMark},
    // A mark's bytes between two letters, or between two lines, are the
    // character U+FEFF in UTF-8 and UTF-16, which no name holds.
    {"UTF-8 without a mark, a mark's bytes between two letters", Inserted(Utf8Of(OfficeText), 4, "\xEF\xBB\xBF"),
     OfficeLinesBut({1}), L"line 1", InUtf8},
    {"UTF-16LE with its mark, the mark's bytes again before the second name",
     Inserted(InUtf16LEMark(OfficeText), 24, "\xFF\xFE"), OfficeLinesBut({2}), L"line 2", InUtf16LEMark},
    {"UTF-16BE without a mark, its mark's bytes inside the third name",
     Inserted(Utf16(OfficeText, true), 58, "\xFE\xFF"), OfficeLinesBut({3}), L"line 3", InUtf16BE},
    // The second line reads whole in the code page only: UTF-8 would lose
    // it, so its mark is damage of the first line and not the file's form.
    {"UTF-8's mark before a 7-bit line, then a code-page line", Utf8Mark + "PC-1\r\nPC-\xC0\xFF",
     {CodePageText("PC-\xC0\xFF")}, L"line 1", InCodePageOrUtf8Mark},
    {"UTF-16LE with its mark, then half a character", std::string("\xFF\xFEP\0C\0-\0" "1", 9), {}, L"line 1",
     InUtf16LEMark},
};

// A list file damaged in its own form: the list shows the names that read
// whole, and a box at the start names the file and the lines that do not;
// "Save the list" asks before it replaces the file. No keeps every byte;
// Yes writes the list in the file's form, which reads back whole. Through
// "...from TXT file" the box names the file read. One stray byte used to
// turn UTF-8 into the code page's letters ("Ñ€..."), and UTF-16 into letters
// with control characters between them or into other names, shown without a
// word; one click on "Save the list" then wrote that over the file.
TEST_F(ComputerList, ADamagedListFileShowsItsWholeNamesAndIsAskedAbout)
{
    const String path = folder.File(L"pclist.txt");
    const std::wstring typed = L"ПК-новый";
    for (const TDamagedFileCase& c : DamagedFileCases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(path, c.Bytes);
        {
            const TNotedBoxes boxes = Restart();
            ASSERT_EQ(boxes.Texts.size(), 1u) << (boxes.Texts.empty() ? String() : boxes.Texts[0]);
            EXPECT_EQ(boxes.Captions[0], L"Warning");
            EXPECT_NE(boxes.Texts[0].find(L"\"" + path + L"\""), String::npos) << boxes.Texts[0];
            EXPECT_NE(boxes.Texts[0].find(String(L": ") + c.Lines + L"."), String::npos) << boxes.Texts[0];
        }
        EXPECT_EQ(Lines(), c.Shown);
        Form()->Memo2->SetSelStart(0);
        Type(Form()->Memo2, typed + L"\r");
        std::wstring saved = typed + L"\r\n";
        for (const String& line : c.Shown)
            saved += line + L"\r\n";
        for (const int answer : {IDNO, IDYES}) {
            TAnsweredBoxes boxes({answer});
            Click(Form()->BtnSave);
            ASSERT_EQ(boxes.Texts.size(), 1u);
            EXPECT_TRUE(boxes.Questions[0]);
            EXPECT_NE(boxes.Texts[0].find(L"\"" + path + L"\""), String::npos) << boxes.Texts[0];
            EXPECT_NE(boxes.Texts[0].find(String(L": ") + c.Lines + L"."), String::npos) << boxes.Texts[0];
            EXPECT_EQ(ReadBytes(path), answer == IDNO ? c.Bytes : c.Form(saved));
        }
        EXPECT_EQ(Restart().Texts, std::vector<String>());
        std::vector<String> lines{typed};
        lines.insert(lines.end(), c.Shown.begin(), c.Shown.end());
        EXPECT_EQ(Lines(), lines);

        WriteBytes(folder.File(L"names.txt"), c.Bytes);
        const TNotedBoxes boxes = LoadNotingBoxes(L"names.txt");
        ASSERT_EQ(boxes.Texts.size(), 1u);
        EXPECT_NE(boxes.Texts[0].find(L"\"" + folder.File(L"names.txt") + L"\""), String::npos) << boxes.Texts[0];
        EXPECT_EQ(Lines(), c.Shown);
    }
}

// A name that holds one unit of a pair of UTF-16 units without the other
// (pasted into the list) is saved as it is, in UTF-16 behind its mark where
// the file's own form cannot hold it, never as a replacement character or
// "?"; the next start names that line as one the file holds but no name can.
// Such a name used to be written as U+FFFD in UTF-8.
TEST_F(ComputerList, HalfAPairOfUnitsIsNeverSavedAsAnotherCharacter)
{
    const String path = folder.File(L"pclist.txt");
    const std::wstring pasted = std::wstring(L"PC-1\r\nPC-") + wchar_t(0xD800) + L"-2\r\n";
    const std::pair<std::string, const char*> files[] = {
        {"", "no file"},
        {"PC-1\r\n", "the code page"},
        {Utf8Of(L"ПК-1\r\n"), "UTF-8 without a mark"},
        {Utf8Mark + "PC-1\r\n", "UTF-8 with its mark"},
    };
    for (const auto& [bytes, name] : files) {
        SCOPED_TRACE(name);
        DeleteFileW(path.c_str());
        if (!bytes.empty())
            WriteBytes(path, bytes);
        window.reset();
        window.emplace(folder.Path());
        Form()->Memo2->SetText(pasted);
        {
            TAnsweredBoxes boxes;
            Click(Form()->BtnSave);
            EXPECT_EQ(boxes.Texts, std::vector<String>());
        }
        EXPECT_EQ(ReadBytes(path), "\xFF\xFE" + Utf16(pasted, false));
        const TNotedBoxes boxes = Restart();
        ASSERT_EQ(boxes.Texts.size(), 1u);
        EXPECT_NE(boxes.Texts[0].find(L": line 2."), String::npos) << boxes.Texts[0];
        EXPECT_EQ(Lines(), std::vector<String>{L"PC-1"});
    }
}

// ---------------------------------------------------------------------------
// A list file another program changed after the list was read.

// The questions "Save the list" asks about such a file, in one language,
// around the file's name.
struct TChangedTexts {
    String Changed[2];
    String Made[2];
    String NotRead[2];  // around the file's size
};

const TChangedTexts EnglishChangedTexts = {
    {L"The file \"", L"\" was changed by another program after this program last read or saved it, and the list "
                     L"does not show what it holds now. Saving the list replaces the file, and what the list does "
                     L"not show is lost. Save the list over it?"},
    {L"The file \"", L"\" was made by another program after this program found none there, and the list does not "
                     L"show what it holds. Saving the list replaces the file, and what the list does not show is "
                     L"lost. Save the list over it?"},
    {L"The file \"", L"\" could not be read when this program last tried, and the list does not show what it "
                     L"holds. Saving the list replaces the file, and all it holds ("},
};

const TChangedTexts RussianChangedTexts = {
    {L"Файл «", L"» изменила другая программа после того, как эта программа в последний раз прочитала или "
               L"сохранила его, и в списке нет того, что в нём теперь. При сохранении список заменит файл, и то, "
               L"чего нет в списке, будет потеряно. Сохранить список поверх файла?"},
    {L"Файл «", L"» создала другая программа после того, как эта программа не нашла там файла, и в списке нет "
               L"того, что в нём есть. При сохранении список заменит файл, и то, чего нет в списке, будет "
               L"потеряно. Сохранить список поверх файла?"},
    {L"Файл «", L"» не удалось прочитать, когда эта программа пыталась в последний раз, и в списке нет того, что "
               L"в нём есть. При сохранении список заменит файл, и всё его содержимое (байт: "},
};

// However the list came to be what it is, "Save the list" asks before it
// replaces a list file that another program changed since this program last
// read or saved it, naming the file: read at the start, a list read from
// another file through "...from TXT file", a list cleared and typed anew,
// no file at the start and one made since, a file held open at the start
// and let go since, and a file changed after a save. No keeps every byte;
// Yes writes the list, and the next save asks no more. In English and in
// Russian. Such a file used to be replaced without a word: only what
// changed after "Save the list" had read the file was seen.
TEST_F(ComputerList, AFileChangedSinceTheListWasReadIsAskedAboutBeforeItIsReplaced)
{
    const String path = folder.File(L"pclist.txt");
    const std::string kept = "keep1\r\nkeep2\r\nkeep3\r\n", changed = kept + "added-by-other\r\n";
    enum TRoad { rdAtStart, rdFromAnotherFile, rdTypedAnew, rdMadeSince, rdHeldAtStart, rdAfterASave };
    struct TRoadCase {
        TRoad Road;
        const char* Name;
        String (TChangedTexts::*Question)[2];
    };
    const TRoadCase roads[] = {
        {rdAtStart, "read at the start, a name typed", &TChangedTexts::Changed},
        {rdFromAnotherFile, "read from another file through \"...from TXT file\"", &TChangedTexts::Changed},
        {rdTypedAnew, "read at the start, cleared and typed anew", &TChangedTexts::Changed},
        {rdMadeSince, "no file at the start", &TChangedTexts::Made},
        {rdHeldAtStart, "held open by another program at the start", &TChangedTexts::NotRead},
        {rdAfterASave, "saved, then changed", &TChangedTexts::Changed},
    };
    const std::pair<bool, const TChangedTexts*> languages[] = {{false, &EnglishChangedTexts},
                                                               {true, &RussianChangedTexts}};
    for (const auto& [russian, texts] : languages) {
        ASSERT_TRUE(ChooseLanguage(russian, russian ? "russian" : nullptr));
        for (const TRoadCase& road : roads) {
            for (const int answer : {IDNO, IDYES}) {
                SCOPED_TRACE(std::string(russian ? "Russian, " : "English, ") + road.Name +
                             (answer == IDYES ? ", Yes" : ", No"));
                window.reset();
                DeleteFileW(path.c_str());
                if (road.Road != rdMadeSince)
                    WriteBytes(path, kept);
                {
                    TKernelHandle holder;
                    if (road.Road == rdHeldAtStart)
                        holder.Reset(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
                    TAnsweredBoxes boxes;
                    window.emplace(folder.Path());
                    EXPECT_EQ(boxes.Texts.size(), road.Road == rdHeldAtStart ? 1u : 0u);
                }
                switch (road.Road) {
                case rdFromAnotherFile:
                    WriteBytes(folder.File(L"names.txt"), "PC-1\r\nPC-2\r\n");
                    EXPECT_EQ(LoadNotingBoxes(L"names.txt").Texts, std::vector<String>());
                    break;
                case rdTypedAnew:
                    Click(Form()->BtnClear);
                    break;
                case rdAfterASave: {
                    TAnsweredBoxes boxes;
                    Click(Form()->BtnSave);
                    EXPECT_EQ(boxes.Texts, std::vector<String>());
                    break;
                }
                default: break;
                }
                Form()->Memo2->SetSelStart(0);
                Type(Form()->Memo2, L"typed-name\r");
                const String list = Text();
                WriteBytes(path, changed);

                String question = (texts->*road.Question)[0] + path + (texts->*road.Question)[1];
                if (road.Road == rdHeldAtStart)
                    question += russian ? IntToStr(static_cast<int>(changed.size())) + L") будет потеряно. "
                                          L"Сохранить список поверх файла?"
                                        : IntToStr(static_cast<int>(changed.size())) + L" bytes) is lost. Save "
                                          L"the list over it?";
                {
                    TAnsweredBoxes boxes({answer});
                    Click(Form()->BtnSave);
                    ASSERT_EQ(boxes.Texts.size(), 1u);
                    EXPECT_TRUE(boxes.Questions[0]);
                    EXPECT_EQ(boxes.Texts[0], question);
                }
                EXPECT_EQ(Text(), list);
                if (answer == IDNO) {
                    EXPECT_EQ(ReadBytes(path), changed);
                    continue;
                }
                std::string saved;
                for (const String& line : Lines())
                    saved += Utf8Of(line) + "\r\n";
                EXPECT_EQ(ReadBytes(path), saved);
                TAnsweredBoxes again;
                Click(Form()->BtnSave);
                EXPECT_EQ(again.Texts, std::vector<String>());
            }
        }
    }
    window.reset();
    DeleteFileW(folder.File(L"languages.lng").c_str());
    DeleteFileW(folder.File(L"settings.ini").c_str());
}

// What another program does to a list file that leaves nothing to lose is
// no change to ask about: the same bytes written again (a new time), the
// file emptied or deleted, the names the list shows written in another form
// (UTF-16 of either order, UTF-8 behind its mark), a name taken out, or the
// list as it shows now saved by another program. "Save the list" replaces
// it without a question, in the form the file has now. The names written in
// another form, or fewer of them, used to be asked about as a file whose
// content the list does not show.
TEST_F(ComputerList, AFileRewrittenWithNothingToLoseIsReplacedWithoutAQuestion)
{
    const String path = folder.File(L"pclist.txt");
    const std::wstring kept = L"keep1\r\nkeep2\r\n";
    const auto inCodePage = [](const std::wstring& Text) { return std::string(Text.begin(), Text.end()); };
    const auto inUtf16LEMark = [](const std::wstring& Text) { return Utf16Form(Text, false, true); };
    const auto inUtf16BE = [](const std::wstring& Text) { return Utf16Form(Text, true, false); };
    const auto inUtf8Mark = [](const std::wstring& Text) { return Utf8Mark + Utf8Of(Text); };
    struct TCase {
        const char* Name;
        std::function<void()> Change;
        std::function<std::string(const std::wstring&)> Written;  // the form of the file saved
    };
    const TCase cases[] = {
        {"written again with the same bytes, a day later",
         [&] {
             WriteBytes(path, inCodePage(kept));
             FILETIME time{};
             TKernelHandle file(CreateFileW(path.c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                            nullptr, OPEN_EXISTING, 0, nullptr));
             ASSERT_TRUE(GetFileTime(file.Get(), nullptr, nullptr, &time));
             ULARGE_INTEGER later{{time.dwLowDateTime, time.dwHighDateTime}};
             later.QuadPart += 864000000000ULL;
             time = {later.LowPart, later.HighPart};
             ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &time));
         },
         inCodePage},
        {"emptied", [&] { WriteBytes(path, ""); }, inCodePage},
        {"deleted", [&] { ASSERT_TRUE(DeleteFileW(path.c_str())); }, inCodePage},
        {"the same names in UTF-16LE with its mark", [&] { WriteBytes(path, inUtf16LEMark(kept)); }, inUtf16LEMark},
        {"the same names in UTF-16BE without a mark", [&] { WriteBytes(path, inUtf16BE(kept)); }, inUtf16BE},
        {"the same names in UTF-8 with its mark", [&] { WriteBytes(path, inUtf8Mark(kept)); }, inUtf8Mark},
        {"a name taken out", [&] { WriteBytes(path, "keep2\r\n"); }, inCodePage},
        {"the names the list shows, in UTF-16LE with its mark",
         [&] { WriteBytes(path, inUtf16LEMark(L"PC-0\r\n" + kept)); }, inUtf16LEMark},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(path, inCodePage(kept));
        window.reset();
        window.emplace(folder.Path());
        Form()->Memo2->SetSelStart(0);
        Type(Form()->Memo2, L"PC-0\r");
        c.Change();
        TAnsweredBoxes boxes;
        Click(Form()->BtnSave);
        EXPECT_EQ(boxes.Texts, std::vector<String>());
        EXPECT_EQ(ReadBytes(path), c.Written(L"PC-0\r\n" + kept));
    }
}

// A list file read whole that another program holds open when "Save the
// list" comes cannot be read to check it. The question says what is known:
// it still has the size and time it had when it was read, but its bytes
// cannot be checked; or it has not, and what it holds now, which the list
// does not show, is lost. The question used to say the list did not show a
// file it did show.
TEST_F(ComputerList, AFileHeldOpenAtSaveIsAskedAboutWithWhatIsKnownOfIt)
{
    const String path = folder.File(L"pclist.txt");
    const std::string kept = "PC-1\r\nPC-2\r\n";
    const String reason = L"Cannot read \"" + path + L"\". " + SysErrorMessage(ERROR_SHARING_VIOLATION);
    const std::pair<std::string, String> cases[] = {
        {kept, reason + L" The file has the size and the time of last writing it had when this program last read "
                        L"or saved it (12 bytes), but cannot be read now to check what it holds. Saving the list "
                        L"replaces the file with the list as it is now. Save the list over it?"},
        {kept + "PC-3\r\n", reason + L" Saving the list replaces the file, and all it holds (18 bytes), which the "
                                     L"list does not show, is lost. Save the list over it?"},
    };
    for (const auto& [now, question] : cases) {
        SCOPED_TRACE(now.size());
        WriteBytes(path, kept);
        window.reset();
        window.emplace(folder.Path());
        Type(Form()->Memo2, L"PC-0\r");
        if (now != kept)
            WriteBytes(path, now);
        TKernelHandle holder(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder);
        TAnsweredBoxes boxes({IDNO});
        Click(Form()->BtnSave);
        ASSERT_EQ(boxes.Texts.size(), 1u);
        EXPECT_TRUE(boxes.Questions[0]);
        EXPECT_EQ(boxes.Texts[0], question);
        holder.Reset();
        EXPECT_EQ(ReadBytes(path), now);
    }
}

// ---------------------------------------------------------------------------
// The boxes about list files and files written, in the language chosen:
// read from the language file as every other text, English built in.

// The texts of one language, around the file's name and the system's reason.
struct TBoxTexts {
    String ErrorTitle;
    String Warning;
    String LeftOut[2];
    String Question[2];
    String CannotRead[2];
    String WriteError[2];
    String Changed[2];
};

const TBoxTexts EnglishBoxTexts = {
    L"Error",
    L"Warning",
    {L"The list leaves out the lines of \"", L"\" that are longer than a computer name can be (255 characters): "
                                             L"line 2 (300 characters). The file keeps them."},
    {L"The file \"", L"\" holds lines that the list leaves out, longer than a computer name can be (255 "
                     L"characters): line 2 (300 characters). Saving the list replaces the file, and these lines "
                     L"are lost. Save the list over it?"},
    {L"Cannot read \"", L"\". "},
    {L"Cannot write file \"", L"\". "},
    {L"The file \"", L"\" was changed by another program while the question about it was open. The list was not "
                     L"saved; the file is as that program left it."},
};

const TBoxTexts RussianBoxTexts = {
    L"Ошибка",
    L"Предупреждение",
    {L"В список не вошли строки файла «", L"» длиннее, чем может быть имя компьютера (255 символов): строка 2 "
                                           L"(символов: 300). В файле они сохранены."},
    {L"В файле «", L"» есть строки длиннее, чем может быть имя компьютера (255 символов), которых нет в списке: "
                   L"строка 2 (символов: 300). При сохранении список заменит файл, и эти строки будут потеряны. "
                   L"Сохранить список поверх файла?"},
    {L"Не удаётся прочитать «", L"». "},
    {L"Не удаётся записать файл «", L"». "},
    {L"Файл «", L"» изменила другая программа, пока был открыт вопрос о нём. Список не сохранён; файл остался "
               L"таким, каким его оставила та программа."},
};

const struct TBoxLanguageCase {
    const char* Name;
    bool LanguageFile;    // the shipped one, beside the program
    const char* Setting;  // [options] language
    const TBoxTexts& Texts;
} BoxLanguageCases[] = {
    {"English built in, no language file", false, nullptr, EnglishBoxTexts},
    {"English from the language file", true, "english", EnglishBoxTexts},
    {"Russian from the language file", true, "russian", RussianBoxTexts},
    // The application keeps its English title at a first start in Russian.
    {"Russian at a first start, no settings", true, nullptr, RussianBoxTexts},
};

// A box of the application's error: a sentence, ended as one.
String Sentence(String Text)
{
    if (!Text.empty() && Text.back() > L'.')
        Text += L'.';
    return Text;
}

TEST_F(ComputerList, ListAndWriteBoxesSpeakTheLanguageChosen)
{
    const String path = folder.File(L"pclist.txt"), names = folder.File(L"names.txt"),
                 page = folder.File(L"page.html"), settings = folder.File(L"settings.ini");
    const String denied = SysErrorMessage(ERROR_ACCESS_DENIED);
    for (const TBoxLanguageCase& l : BoxLanguageCases) {
        SCOPED_TRACE(l.Name);
        const TBoxTexts& c = l.Texts;
        window.reset();
        RemoveDirectoryW(path.c_str());
        RemoveDirectoryW(settings.c_str());
        SetFileAttributesW(page.c_str(), FILE_ATTRIBUTE_NORMAL);
        ASSERT_TRUE(ChooseLanguage(l.LanguageFile, l.Setting));
        const std::string longLines = "alpha\r\n" + std::string(300, 'x') + "\r\n";
        WriteBytes(path, longLines);
        {
            TAnsweredBoxes boxes;
            window.emplace(folder.Path());
            ASSERT_EQ(boxes.Texts.size(), 1u);
            EXPECT_EQ(boxes.Captions[0], c.Warning);
            EXPECT_EQ(boxes.Texts[0], c.LeftOut[0] + path + c.LeftOut[1]);
        }
        {
            TAnsweredBoxes boxes({IDNO});
            Click(Form()->BtnSave);
            ASSERT_EQ(boxes.Texts.size(), 1u);
            EXPECT_EQ(boxes.Captions[0], c.Warning);
            EXPECT_EQ(boxes.Texts[0], c.Question[0] + path + c.Question[1]);
            EXPECT_EQ(ReadBytes(path), longLines);
        }
        {
            // Another program writes the file while the question is open.
            TAnsweredBoxes boxes({IDYES}, [&](std::size_t) { WriteBytes(path, longLines + "PC-9\r\n"); });
            Click(Form()->BtnSave);
            ASSERT_EQ(boxes.Texts.size(), 2u);
            EXPECT_EQ(boxes.Captions[1], c.Warning);
            EXPECT_EQ(boxes.Texts[1], c.Changed[0] + path + c.Changed[1]);
            EXPECT_EQ(ReadBytes(path), longLines + "PC-9\r\n");
        }
        {
            // A list file another program holds open, at the start and
            // through "...from TXT file".
            const String held = Sentence(SysErrorMessage(ERROR_SHARING_VIOLATION));
            WriteBytes(names, "PC-1\r\n");
            TKernelHandle holder(CreateFileW(names.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(holder);
            const TNotedBoxes boxes = LoadNotingBoxes(L"names.txt");
            ASSERT_EQ(boxes.Texts.size(), 1u);
            EXPECT_EQ(boxes.Captions[0], c.ErrorTitle);
            EXPECT_EQ(boxes.Texts[0], c.CannotRead[0] + names + c.CannotRead[1] + held);
            TKernelHandle listHolder(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(listHolder);
            const TNotedBoxes start = Restart();
            ASSERT_EQ(start.Texts.size(), 1u);
            EXPECT_EQ(start.Captions[0], c.ErrorTitle);
            EXPECT_EQ(start.Texts[0], c.CannotRead[0] + path + c.CannotRead[1] + held);
        }
        {
            // A folder where the list would be written.
            DeleteFileW(path.c_str());
            ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
            TAnsweredBoxes boxes;
            Click(Form()->BtnSave);
            ASSERT_EQ(boxes.Texts.size(), 1u);
            EXPECT_EQ(boxes.Captions[0], c.ErrorTitle);
            EXPECT_EQ(boxes.Texts[0], Sentence(c.WriteError[0] + path + c.WriteError[1] + denied));
        }
        {
            // A read-only page of an earlier export.
            Form()->StringGrid1->SetCells(1, 1, L"Model");
            WriteBytes(page, "<html>the page of the last export</html>");
            ASSERT_TRUE(SetFileAttributesW(page.c_str(), FILE_ATTRIBUTE_READONLY));
            bool opened = false;
            Form()->ShellOpen = [&](const String&, const String&, int) { opened = true; };
            TSaveDialog* dialog = Form()->SaveDialog2;
            std::optional<TAnsweredBoxes> boxes;
            dialog->OnShow = [&](TObject*) {
                SendMessageW(dialog->GetHandle(), CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(page.c_str()));
                PostMessageW(dialog->GetHandle(), WM_COMMAND, IDOK, 0);
            };
            dialog->OnClose = [&](TObject*) { boxes.emplace(); };
            Click(Form()->BtnHTML);
            dialog->OnShow = nullptr;
            dialog->OnClose = nullptr;
            ASSERT_TRUE(boxes);
            ASSERT_EQ(boxes->Texts.size(), 1u);
            EXPECT_EQ(boxes->Captions[0], c.ErrorTitle);
            EXPECT_EQ(boxes->Texts[0], Sentence(c.WriteError[0] + page + c.WriteError[1] + denied));
            EXPECT_FALSE(opened);
            EXPECT_EQ(ReadBytes(page), "<html>the page of the last export</html>");
        }
        {
            // A folder where the settings would be written on close.
            DeleteFileW(settings.c_str());
            ASSERT_TRUE(CreateDirectoryW(settings.c_str(), nullptr));
            TAnsweredBoxes boxes;
            window->Close();
            ASSERT_EQ(boxes.Texts.size(), 1u);
            EXPECT_EQ(boxes.Captions[0], c.ErrorTitle);
            EXPECT_EQ(boxes.Texts[0], Sentence(c.WriteError[0] + settings + c.WriteError[1] + denied));
        }
    }
    window.reset();
    RemoveDirectoryW(path.c_str());
    RemoveDirectoryW(settings.c_str());
    SetFileAttributesW(page.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Every box the program makes is titled in the language chosen, read from
// the language file like every other text, English built in: its warnings,
// its errors and its information. The error and information boxes used to
// be titled "Error" and "Information" in every language.
TEST_F(ComputerList, EveryBoxTitleSpeaksTheLanguageChosen)
{
    struct TTitles {
        String Warning, Error, Information;
    };
    const TTitles english = {L"Warning", L"Error", L"Information"};
    const TTitles russian = {L"Предупреждение", L"Ошибка", L"Информация"};
    for (const TBoxLanguageCase& l : BoxLanguageCases) {
        SCOPED_TRACE(l.Name);
        const TTitles& titles = l.Texts.Warning == L"Warning" ? english : russian;
        window.reset();
        ASSERT_TRUE(ChooseLanguage(l.LanguageFile, l.Setting));
        WriteBytes(folder.File(L"pclist.txt"), "alpha\r\n" + std::string(300, 'x') + "\r\n");
        {
            TAnsweredBoxes boxes;
            window.emplace(folder.Path());
            EXPECT_EQ(boxes.Captions, std::vector<String>{titles.Warning});
        }
        Click(Form()->BtnClear);
        EXPECT_EQ(ClickAnsweringBox(Form()->BtnHDD).Caption, titles.Information) << "an empty list";
        EXPECT_EQ(ClickAnsweringBox(Form()->BtnExcel).Caption, titles.Information) << "nothing to export";
        Form()->UserNameText = [](int) -> String { throw Exception(L"signed into no domain"); };
        EXPECT_EQ(ClickAnsweringBox(Form()->BtnFromAD).Caption, titles.Error) << "no domain";

        // The box that says an export was completed.
        const String page = folder.File(L"page.html");
        Form()->StringGrid1->SetCells(1, 1, L"Model");
        Form()->ShellOpen = [](const String&, const String&, int) {};
        TSaveDialog* dialog = Form()->SaveDialog2;
        std::optional<TAnsweredBoxes> boxes;
        dialog->OnShow = [&](TObject*) {
            SendMessageW(dialog->GetHandle(), CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(page.c_str()));
            PostMessageW(dialog->GetHandle(), WM_COMMAND, IDOK, 0);
        };
        dialog->OnClose = [&](TObject*) { boxes.emplace(); };
        Click(Form()->BtnHTML);
        dialog->OnShow = nullptr;
        dialog->OnClose = nullptr;
        ASSERT_TRUE(boxes);
        EXPECT_EQ(boxes->Captions, std::vector<String>{titles.Information});
    }
    window.reset();
    DeleteFileW(folder.File(L"pclist.txt").c_str());
}

// The boxes about a list file whose names may not be its own, about lines
// that do not read in the file's form, and the question about a file held
// open at Save that still looks as it was read, in the language chosen: a
// file that reads as UTF-16 either way, one whose names saved again would
// not give its bytes back, and files damaged in UTF-8, in UTF-16 and in the
// code page.
TEST_F(ComputerList, NotWholeAndHeldOpenBoxesSpeakTheLanguageChosen)
{
    struct TTexts {
        String NotWhole[2];  // around the file's name, before the reason
        String TwoWays, NotWrittenBack;
        String SaveNotWhole;  // after the reason
        String CannotRead[2];
        String HeldSame;      // after the reason the file cannot be read, around its size
        String Damaged[3];    // around the file's name, the form and the lines
        String SaveDamaged[3];
        String Line, CodePage;
    };
    const TTexts english = {
        {L"The list may not show the names in \"", L"\" as they are written: "},
        L"its bytes read in more than one way, each giving other names.",
        L"saved again, the names read from it would not give its bytes back.",
        L" Saving the list replaces the file with the names the list shows. Save the list over it?",
        {L"Cannot read \"", L"\". "},
        L" The file has the size and the time of last writing it had when this program last read or saved it (6 "
        L"bytes), but cannot be read now to check what it holds. Saving the list replaces the file with the list "
        L"as it is now. Save the list over it?",
        {L"The list leaves out the lines of \"", L"\" that cannot be read as ", L". The file keeps them."},
        {L"The file \"", L"\" holds lines that cannot be read as ",
         L". Saving the list replaces the file, and these lines are lost. Save the list over it?"},
        L"line ", L"text in the system's code page",
    };
    const TTexts russian = {
        {L"Список может показывать имена из файла «", L"» не такими, как они записаны: "},
        L"его байты читаются не одним способом, и каждый даёт другие имена.",
        L"при новом сохранении прочитанные из него имена не дали бы снова его байты.",
        L" При сохранении список заменит файл именами, которые в нём показаны. Сохранить список поверх файла?",
        {L"Не удаётся прочитать «", L"». "},
        L" У файла тот же размер и то же время последней записи, что и тогда, когда эта программа в последний раз "
        L"прочитала или сохранила его (байт: 6), но сейчас его нельзя прочитать, чтобы проверить содержимое. При "
        L"сохранении список заменит файл списком в его нынешнем виде. Сохранить список поверх файла?",
        {L"В список не вошли строки файла «", L"», которые не читаются как ", L". В файле они сохранены."},
        {L"В файле «", L"» есть строки, которые не читаются как ",
         L". При сохранении список заменит файл, и эти строки будут потеряны. Сохранить список поверх файла?"},
        L"строка ", L"текст в кодовой странице системы",
    };
    const String path = folder.File(L"pclist.txt");
    for (const TBoxLanguageCase& l : BoxLanguageCases) {
        SCOPED_TRACE(l.Name);
        const TTexts& t = l.Texts.Warning == L"Warning" ? english : russian;
        window.reset();
        ASSERT_TRUE(ChooseLanguage(l.LanguageFile, l.Setting));
        const std::pair<std::string, const String*> files[] = {
            {std::string("\x04\x01", 2), &t.TwoWays},
            // Saved again, the name and its break would need a mark before
            // them to read as UTF-16BE. (A mark's bytes after a name, which
            // this case once was, are now that line's damage.)
            {std::string("\x04\x0A", 2), &t.NotWrittenBack},
        };
        for (const auto& [bytes, reason] : files) {
            WriteBytes(path, bytes);
            const String notWhole = t.NotWhole[0] + path + t.NotWhole[1] + *reason;
            {
                const TNotedBoxes boxes = Restart();
                ASSERT_EQ(boxes.Texts.size(), 1u);
                EXPECT_EQ(boxes.Captions[0], l.Texts.Warning);
                EXPECT_EQ(boxes.Texts[0], notWhole);
            }
            TAnsweredBoxes boxes({IDNO});
            Click(Form()->BtnSave);
            ASSERT_EQ(boxes.Texts.size(), 1u);
            EXPECT_EQ(boxes.Captions[0], l.Texts.Warning);
            EXPECT_EQ(boxes.Texts[0], notWhole + t.SaveNotWhole);
            EXPECT_EQ(ReadBytes(path), bytes);
        }

        struct TDamaged {
            std::string Bytes;
            String Form;
            const wchar_t* Line;
        };
        const TDamaged damaged[] = {
            {Inserted(Utf8Of(OfficeText), 30, "\xFF"), L"UTF-8", L"2"},
            {Inserted(InUtf16LEMark(OfficeText), 9, "A"), L"UTF-16LE", L"1"},
            {"PC-1\r\nPC-\x04-2\r\n", t.CodePage, L"2"},
        };
        for (const TDamaged& d : damaged) {
            SCOPED_TRACE(d.Form);
            WriteBytes(path, d.Bytes);
            {
                const TNotedBoxes boxes = Restart();
                ASSERT_EQ(boxes.Texts.size(), 1u);
                EXPECT_EQ(boxes.Captions[0], l.Texts.Warning);
                EXPECT_EQ(boxes.Texts[0],
                          t.Damaged[0] + path + t.Damaged[1] + d.Form + L": " + t.Line + d.Line + t.Damaged[2]);
            }
            TAnsweredBoxes boxes({IDNO});
            Click(Form()->BtnSave);
            ASSERT_EQ(boxes.Texts.size(), 1u);
            EXPECT_EQ(boxes.Captions[0], l.Texts.Warning);
            EXPECT_EQ(boxes.Texts[0], t.SaveDamaged[0] + path + t.SaveDamaged[1] + d.Form + L": " + t.Line +
                                          d.Line + t.SaveDamaged[2]);
            EXPECT_EQ(ReadBytes(path), d.Bytes);
        }

        WriteBytes(path, "PC-1\r\n");
        window.reset();
        window.emplace(folder.Path());
        TKernelHandle holder(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder);
        TAnsweredBoxes boxes({IDNO});
        Click(Form()->BtnSave);
        ASSERT_EQ(boxes.Texts.size(), 1u);
        EXPECT_EQ(boxes.Captions[0], l.Texts.Warning);
        EXPECT_EQ(boxes.Texts[0],
                  t.CannotRead[0] + path + t.CannotRead[1] + SysErrorMessage(ERROR_SHARING_VIOLATION) + t.HeldSame);
        holder.Reset();
        EXPECT_EQ(ReadBytes(path), "PC-1\r\n");
    }
    window.reset();
    DeleteFileW(folder.File(L"languages.lng").c_str());
    DeleteFileW(folder.File(L"settings.ini").c_str());
    DeleteFileW(path.c_str());
}

// ---------------------------------------------------------------------------
// The servers and workstations boxes.

TEST_F(ComputerList, UncheckingServersChecksWorkstationsAgain)
{
    struct TStep {
        const char* Click;  // "servers" or "workstations"
        bool Servers;
        bool Workstations;
    };
    const TStep steps[] = {
        {"servers", false, true},       // workstations already checked: stays
        {"servers", true, true},        // checking servers changes nothing else
        {"workstations", true, false},
        {"servers", false, true},       // the rule: workstations come back
        {"workstations", false, false}, // and may be unchecked afterwards
        {"servers", true, false},
    };
    for (const TStep& step : steps) {
        TCheckBox* box = std::string(step.Click) == "servers" ? Form()->CBServers : Form()->CBComputers;
        SendMessageW(box->Handle(), BM_CLICK, 0, 0);
        PumpMessages();
        EXPECT_EQ(Form()->CBServers->GetChecked(), step.Servers) << step.Click;
        EXPECT_EQ(Form()->CBComputers->GetChecked(), step.Workstations) << step.Click;
        EXPECT_EQ(SendMessageW(Form()->CBComputers->Handle(), BM_GETCHECK, 0, 0),
                  step.Workstations ? BST_CHECKED : BST_UNCHECKED);
    }
}

// ---------------------------------------------------------------------------
// The user's domain, from the test directory (tools/ldap/domains).

class DirectoryList : public ComputerList {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(testing_support::TestDirectoryAddress().empty())
            << "the test directory runs only under ./test";
        ComputerList::SetUp();
    }

    void SignIn(const String& UserName)
    {
        Form()->UserNameText = [UserName](int Format) {
            EXPECT_EQ(Format, 12) << "the name with the DNS domain";
            return UserName;
        };
    }

    // Lists, failing the test on any message box.
    void List()
    {
        TAnsweredBoxes boxes;
        Click(Form()->BtnFromAD);
        EXPECT_EQ(boxes.Texts, std::vector<String>());
        EXPECT_EQ(Screen->GetCursor(), crDefault);
    }
};

struct TListingCase {
    const char* Name;
    bool Servers;
    bool Workstations;
    std::vector<String> Names;
    const wchar_t* Count;  // of the records found, nameless ones included
};

const std::vector<String> ExampleWorkstations = {L"LEGACY01", L"WS-alpha", L"ws-bravo", L"ws-bravo",
                                                 L"Ws-Charlie", L"ДИРЕКТОР-ПК"};

const TListingCase ExampleCom[] = {
    {"all", true, true,
     {L"DC01", L"LEGACY01", L"SRV-FILE", L"srv-mail", L"WS-alpha", L"ws-bravo", L"ws-bravo", L"Ws-Charlie",
      L"ДИРЕКТОР-ПК"},
     L"11"},
    {"servers", true, false, {L"DC01", L"SRV-FILE", L"srv-mail"}, L"4"},
    {"workstations", false, true, ExampleWorkstations, L"7"},
    {"neither box: workstations", false, false, ExampleWorkstations, L"7"},
    // Listing again gives the same list, not one added to the last.
    {"all again", true, true,
     {L"DC01", L"LEGACY01", L"SRV-FILE", L"srv-mail", L"WS-alpha", L"ws-bravo", L"ws-bravo", L"Ws-Charlie",
      L"ДИРЕКТОР-ПК"},
     L"11"},
};

TEST_F(DirectoryList, ListsTheComputersTheBoxesAskForAndCountsTheRecords)
{
    SignIn(L"example.com\\tester");
    Form()->Memo2->SetText(L"typed by hand");
    for (const TListingCase& c : ExampleCom) {
        SCOPED_TRACE(c.Name);
        SetBoxes(c.Servers, c.Workstations);
        List();
        EXPECT_EQ(Lines(), c.Names);
        EXPECT_EQ(Count(), c.Count);
    }
    // The count of records stands until the list next changes; the open
    // dialog, even cancelled, shows the count of lines again.
    AnswerOpenDialog(String());
    Click(Form()->BtnFromTXT);
    EXPECT_EQ(Count(), L"9");
}

TEST_F(DirectoryList, DomainOfMoreThanOnePageComesBackWhole)
{
    SignIn(L"big.example.net\\tester");
    List();
    const std::vector<String> lines = Lines();
    ASSERT_EQ(lines.size(), 1210u);
    EXPECT_EQ(lines.front(), L"PC-0001");
    EXPECT_EQ(lines[1149], L"PC-1150");
    EXPECT_EQ(lines[1150], L"SRV-001");
    EXPECT_EQ(lines.back(), L"SRV-060");
    EXPECT_EQ(Count(), L"1210");
}

// A large domain takes its time to list. While the command runs, a message
// that another program sends to the window is answered: here from another
// thread, as the listing asks the directory, and waited for there.
TEST_F(DirectoryList, TheWindowAnswersWhileTheDirectoryIsAsked)
{
    SignIn(L"example.com\\tester");
    const HWND list = Form()->Memo2->Handle();
    bool answered = false;
    int asked = 0;
    const auto willExecute = Form()->ADOConnection1->OnWillExecute;
    Form()->ADOConnection1->OnWillExecute = [&](TADOConnection* Connection, String& CommandText,
                                                TADOCommand* Command) {
        willExecute(Connection, CommandText, Command);
        ++asked;
        std::thread asker([&] {
            DWORD_PTR length = 0;
            answered = SendMessageTimeoutW(list, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 10000, &length) != 0;
        });
        asker.join();
    };
    List();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(answered);
    EXPECT_EQ(Lines(), ExampleCom[0].Names);
    EXPECT_EQ(Count(), L"11");
}

TEST_F(DirectoryList, NoReachableDirectoryShowsTheDomainMessageAndLeavesTheListEmpty)
{
    struct TFailureCase {
        const char* Name;
        std::function<void()> SignIn;
    };
    std::vector<TFailureCase> cases = {
        {"a user without a domain", [&] { SignIn(L"tester"); }},
        {"a domain whose server does not answer", [&] { SignIn(L"offline.example.com\\tester"); }},
        {"a name that resolves nowhere", [&] { SignIn(L"nowhere.invalid\\tester"); }},
    };
    // Where the platform signs the user into no domain, as here, its own
    // user is one more such case.
    try {
        GetUserNameText(12);
    } catch (const EOSError&) {
        cases.push_back({"the platform's own user", [&] { Form()->UserNameText = GetUserNameText; }});
    }
    for (const TFailureCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.SignIn();
        Form()->Memo2->SetText(L"typed by hand");
        const TBoxSeen box = ClickAnsweringBox(Form()->BtnFromAD);
        ASSERT_TRUE(box.Shown);
        EXPECT_EQ(box.Text, DomainMessage);
        EXPECT_EQ(box.Caption, L"Error");
        EXPECT_EQ(box.Cursor, crHourGlass);
        EXPECT_EQ(box.List, L"");
        EXPECT_EQ(Screen->GetCursor(), crDefault);
        EXPECT_EQ(Text(), L"");
        EXPECT_EQ(Count(), L"0");
    }
}

} // namespace
