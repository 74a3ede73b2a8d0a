/*
 * Drives a live popup menu from inside its own modal loop: a 25 ms thread timer finds the shown
 * popup, passes it to the test's step and ends the menu once the step answers true or time runs
 * out. The run lives on the opener's stack. The timer callback reaches it through one shared
 * pointer, so only one run can be active at a time.
 */
#include "LiveMenu.h"

namespace live_menu {

namespace {

struct TRun {
    TStep Step;
    int Ticks = 0;
    bool Shown = false;
    bool Done = false;
};

TRun* currentRun = nullptr;

// Enough ticks for a loaded machine; a step that waits for the screen to
// change asks again on the next tick.
constexpr int MaxTicks = 400;

void CALLBACK LiveMenuTick(HWND, UINT, UINT_PTR, DWORD)
{
    TRun* run = currentRun;
    if (!run || run->Done)
        return;
    ++run->Ticks;
    HWND menu = ShownPopupWindow();
    // Tick 401, after about ten seconds, ends the run without calling the step; Done stays false,
    // which the opener reports.
    bool finished = run->Ticks > MaxTicks;
    if (!finished && menu) {
        run->Shown = true;
        finished = run->Step(menu);
        run->Done = finished;
    }
    if (finished) {
        // Cleared before the menu ends, so a late tick finds no run.
        currentRun = nullptr;
        EndMenu();
    }
}

BOOL CALLBACK FindShownPopup(HWND Wnd, LPARAM Param)
{
    wchar_t cls[16] = {};
    if (IsWindowVisible(Wnd) && GetClassNameW(Wnd, cls, 16) && std::wstring(cls) == L"#32768") {
        *reinterpret_cast<HWND*>(Param) = Wnd;
        return FALSE;
    }
    return TRUE;
}

} // namespace

HWND ShownPopupWindow()
{
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindShownPopup, reinterpret_cast<LPARAM>(&found));
    return found;
}

void RunInPopup(TPopupMenu* Popup, POINT At, TStep Step)
{
    RunInMenuLoop([&] { Popup->Popup(At.x, At.y); }, std::move(Step));
}

void RunInMenuLoop(const std::function<void()>& Open, TStep Step)
{
    TRun run{std::move(Step)};
    currentRun = &run;
    const UINT_PTR timer = SetTimer(nullptr, 0, 25, LiveMenuTick);
    Open();
    KillTimer(nullptr, timer);
    currentRun = nullptr;
    testing_support::PumpMessages();
    EXPECT_TRUE(run.Shown) << "the popup window never showed";
    EXPECT_TRUE(run.Done) << "the reads inside the menu loop did not finish";
}

Cardinal WindowPixel(HWND Wnd, int X, int Y)
{
    HDC dc = GetWindowDC(Wnd);
    // Points as they show, also in a right-to-left window.
    SetLayout(dc, 0);
    const COLORREF c = GetPixel(dc, X, Y);
    ReleaseDC(Wnd, dc);
    if (c == CLR_INVALID)
        return 0xFFFFFFFF;
    // COLORREF keeps red in the low byte: 0x1030C0 becomes 0xC03010.
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

bool InWindowRegion(HWND Wnd, int X, int Y)
{
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    const int kind = GetWindowRgn(Wnd, rgn);
    // ERROR means the window has no region, so every point counts as inside.
    const bool inside = kind == ERROR || PtInRegion(rgn, X, Y);
    DeleteObject(rgn);
    return inside;
}

void MoveMouseTo(POINT Screen)
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    // Absolute input spans 0 to 65535 across the primary screen: at width 1024, x = 1023 gives
    // 65535.
    in.mi.dx = MulDiv(Screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = MulDiv(Screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof(in));
}

RECT ItemRectInWindow(HWND MenuWnd, HMENU Menu, int Index)
{
    RECT r{};
    if (!GetMenuItemRect(nullptr, Menu, static_cast<UINT>(Index), &r))
        GetMenuItemRect(MenuWnd, Menu, static_cast<UINT>(Index), &r);
    RECT w{};
    GetWindowRect(MenuWnd, &w);
    // Both rectangles are in screen coordinates: an item at 130 in a window at 100 gives 30.
    OffsetRect(&r, -w.left, -w.top);
    return r;
}

} // namespace live_menu
