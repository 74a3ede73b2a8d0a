// A handler switches the visual style off for its window and gives it back
// when it goes; a "DIALOG" section keeps it. The prefix draws classic, so the
// check runs in a child process of this suite started while the theme
// manager says "ThemeActive" 1; the setting goes back afterwards.
#include "SkinnedControls.h"
#include "ThemeActiveScope.h"
#include "acSBUtils.h"
#include <uxtheme.h>

using namespace skinned_controls;

namespace {

const wchar_t* const ChildVariable = L"TAVELIN_THEMED_HANDLER_CHILD";

bool IsChild() { return GetEnvironmentVariableW(ChildVariable, nullptr, 0) > 0; }

DWORD RunChild(const std::wstring& Filter)
{
    wchar_t self[MAX_PATH]{};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=" + Filter;
    SetEnvironmentVariableW(ChildVariable, L"1");
    STARTUPINFOW si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableW(ChildVariable, nullptr);
    if (!started)
        return static_cast<DWORD>(-1);
    CloseHandle(pi.hThread);
    WaitForSingleObject(pi.hProcess, 120000);
    DWORD code = static_cast<DWORD>(-1);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    return code;
}

// Whether the window draws with a visual style now.
bool Themed(HWND Wnd)
{
    HTHEME theme = OpenThemeData(Wnd, L"Button");
    if (!theme)
        return false;
    CloseThemeData(theme);
    return true;
}

} // namespace

TEST(ThemedHandler, StyleOffWhileHookedRunsInAThemedChild)
{
    if (IsChild())
        GTEST_SKIP() << "the child runs only its own test";
    DWORD code = 0;
    {
        const TThemeActiveScope themed;
        code = RunChild(L"ThemedHandlerChild.*");
    }
    EXPECT_EQ(code, 0u) << "the themed child process failed (its output is above)";
}

TEST(ThemedHandlerChild, HandlerTurnsTheStyleOffAndGivesItBack)
{
    if (!IsChild())
        GTEST_SKIP() << "runs in the child process that the themed test starts";
    ASSERT_NE(GetModuleHandleW(L"uxtheme.dll"), nullptr);
    TControlsScene scene("Controls");
    struct TCase {
        const wchar_t* Section;
        bool KeepsStyle;
    } cases[] = {{L"PANEL", false}, {L"DIALOG", true}};
    for (const TCase& c : cases) {
        HWND wnd = CreateWindowExW(0, L"BUTTON", L"b", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 80, 24,
                                   scene.form->GetHandle(), nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(Themed(wnd)) << "the child process has no visual style";
        auto* handler = new TacMainWnd();
        TacSkinParams params;
        params.SkinSection = c.Section;
        handler->Create(wnd, true, params, scene.manager.get(), nullptr);
        EXPECT_EQ(Themed(wnd), c.KeepsStyle);
        TacMainWnd* h = handler;
        // Freed while hooked: the window gets its style back.
        FreeAndNil(h);
        EXPECT_TRUE(Themed(wnd));
        DestroyWindow(wnd);
    }
}
