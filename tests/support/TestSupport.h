// Helpers shared by every test suite.
#pragma once
#include <windows.h>
#include <functional>
#include <set>
#include <string>

namespace testing_support {

// A fresh folder under the system temporary folder, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::wstring& Path() const { return path_; }
    std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

// A file's bytes as they are on disk, and a file written with exactly these
// bytes; a file that cannot be read or written fails the test.
std::string FileBytes(const std::wstring& path);
void WriteBytes(const std::wstring& path, const std::string& bytes);
// The bytes of a file; "<missing>" when it cannot be opened.
std::string ReadBytes(const std::wstring& path);
// The pixels Text inks drawn alone in black on white in Font, on one line
// with room round it: what a control must show of it to show it whole.
int TextInk(HFONT Font, const std::wstring& Text);

// The names of the files (not folders) in a folder.
std::set<std::wstring> FilesIn(const std::wstring& folder);
// The file a name leads to, through any link, as the platform names it;
// empty when it cannot be opened.
std::wstring FinalPathName(const std::wstring& path);
// Text as the bytes of UTF-16 without a mark, in the byte order asked for.
std::string Utf16Bytes(const std::wstring& text, bool bigEndian);

// The host's name of a file of the prefix, through the platform's own
// export; empty where there is none.
std::string UnixPath(const std::wstring& path);
// Runs Command in the host's shell, a program that Windows' rules for
// sharing a file do not bind (as one on another system writing into a
// shared folder is not bound), and waits until it has run: false when it
// could not be started or did not end. The host gives no handle to wait on.
bool RunHostShell(const std::string& command);

// CreateProcessW for a helper program of the tests. Wine on a loaded
// machine now and then loses a child before it starts (ERROR_INTERNAL_ERROR);
// that start is tried again, as it says nothing of what the test checks.
bool StartProcess(std::wstring command, bool inheritHandles, STARTUPINFOW& startup, PROCESS_INFORMATION& process);

// A folder that a script running a suite made and named in an environment
// variable, with a trailing delimiter; empty when the variable is not set.
std::wstring FolderNamedBy(const wchar_t* variable);

// The process's GDI and USER object counts, to prove a test leaves none behind.
// Where the platform answers GetGuiResources with 0 (Wine), the GDI count is
// read from the process's GDI handle table and the USER count is the sum of
// the five counts below.
DWORD GdiObjectCount();
// The same less the DCs, regions and pictures, which a platform's window DC
// cache holds and lets go as it likes: pens, brushes, fonts and the rest
// stay comparable where the whole count is not. 0 where the process's GDI
// handle table cannot be read.
DWORD GdiObjectCountBesidesDCs();
DWORD UserObjectCount();
// The windows of this process: top-level, message-only and all their children.
DWORD WindowCount();
// The icons and cursors, and the menus, this process holds (Wine's user
// handles probed one by one).
DWORD IconCount();
DWORD MenuCount();
// The accelerator tables this process holds (probed like menus), and the
// window hooks it installed through InstallWindowsHook (the platform lists
// hooks nowhere a process can read).
DWORD AcceleratorCount();
DWORD HookCount();

// Dispatches posted and sent messages until the queue is empty.
void PumpMessages();

// Answers the next message box this thread shows, the way a user would:
// once the box is up, Read looks at it and returns the button to press.
// Call it before the call that shows the box.
void AnswerNextMessageBox(std::function<int(HWND box)> Read);
// A window's text; a message box's message.
std::wstring WindowText(HWND wnd);
std::wstring MessageBoxText(HWND box);

// The repository's folder, for fixtures (set by CTest; empty when run by hand).
std::wstring SourceDir();

// The address of the test directory server that ./test starts (empty when the
// tests run without it). Its domains resolve only inside ./test's namespace.
std::wstring TestDirectoryAddress();

// The Office settings of the current user in the project's Wine prefix,
// which has no Office: a test writes the values it needs and the key goes
// again at the end. When an Office key exists already it is left alone and
// Usable() is false.
class TOfficeSettings {
public:
    TOfficeSettings();
    ~TOfficeSettings();
    TOfficeSettings(const TOfficeSettings&) = delete;
    TOfficeSettings& operator=(const TOfficeSettings&) = delete;
    bool Usable() const { return usable_; }
    // Writes a DWORD under "Software\Microsoft\Office\" + SubKey.
    void SetValue(const std::wstring& SubKey, const std::wstring& Name, DWORD Value);

private:
    bool usable_ = false;
};

} // namespace testing_support
