// The owner types of a window's timer and property, and of a region handed
// to a window: each releases once, on the normal way out and when an
// exception leaves the scope, and a moved-from owner releases nothing.
#include <gtest/gtest.h>
#include "GdiHandles.h"
#include <stdexcept>

namespace {

constexpr UINT_PTR TimerId = 7;
const wchar_t PropName[] = L"TavelinOwnerTest";

// A hidden top-level window of the STATIC class (message-only windows get no
// region, and the test needs one for SetWindowRegion).
TWindowHandle MakeWindow()
{
    return TWindowHandle(
        CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 40, 40, nullptr, nullptr, nullptr, nullptr));
}

// Whether a WM_TIMER of the id reaches the window within a short wait.
bool TimerFires(HWND wnd)
{
    for (int i = 0; i < 20; ++i) {
        Sleep(5);
        MSG msg;
        if (PeekMessageW(&msg, wnd, WM_TIMER, WM_TIMER, PM_REMOVE) && msg.wParam == TimerId)
            return true;
    }
    return false;
}

enum class TWayOut { Normal, Exception, Moved };

struct TWayCase {
    const char* Name;
    TWayOut Way;
    bool StillThere;  // the timer or property outlives the scope
};

constexpr TWayCase WayCases[] = {
    {"normal", TWayOut::Normal, false},
    {"exception", TWayOut::Exception, false},
    {"moved out of the scope", TWayOut::Moved, true},
};

// Runs Make inside a scope left the case's way; a moved owner is kept in Kept.
template <class TOwner, class F>
void LeaveScope(TWayOut Way, TOwner& Kept, F Make)
{
    try {
        TOwner owner = Make();
        ASSERT_TRUE(static_cast<bool>(owner));
        if (Way == TWayOut::Exception)
            throw std::runtime_error("leaves the scope");
        if (Way == TWayOut::Moved)
            Kept = std::move(owner);
    } catch (const std::runtime_error&) {
    }
}

TEST(WindowOwnersTest, TimerIsKilledOnEveryWayOut)
{
    for (const TWayCase& c : WayCases) {
        SCOPED_TRACE(c.Name);
        TWindowHandle wnd = MakeWindow();
        ASSERT_TRUE(wnd);
        TWindowTimer kept;
        LeaveScope(c.Way, kept, [&] { return TWindowTimer(wnd.Get(), TimerId, 1); });
        EXPECT_EQ(c.StillThere, TimerFires(wnd.Get()));
        kept.Kill();
        EXPECT_FALSE(TimerFires(wnd.Get()));
    }
}

TEST(WindowOwnersTest, TimerSetAgainUnderItsIdKeepsRunning)
{
    // The second SetTimer replaces the first; the owner must not kill the
    // replacement when it lets go of the first.
    TWindowHandle wnd = MakeWindow();
    ASSERT_TRUE(wnd);
    TWindowTimer timer(wnd.Get(), TimerId, 1);
    timer = TWindowTimer(wnd.Get(), TimerId, 1);
    EXPECT_TRUE(TimerFires(wnd.Get()));
}

TEST(WindowOwnersTest, PropertyIsRemovedOnEveryWayOut)
{
    int value = 0;
    for (const TWayCase& c : WayCases) {
        SCOPED_TRACE(c.Name);
        TWindowHandle wnd = MakeWindow();
        ASSERT_TRUE(wnd);
        TWindowProp kept;
        LeaveScope(c.Way, kept, [&] { return TWindowProp(wnd.Get(), PropName, &value); });
        EXPECT_EQ(c.StillThere ? &value : nullptr, GetPropW(wnd.Get(), PropName));
        kept.Remove();
        EXPECT_EQ(nullptr, GetPropW(wnd.Get(), PropName));
    }
}

TEST(WindowOwnersTest, PropertySetAgainKeepsTheNewValueAndAnotherOwnersValueStays)
{
    int first = 0, second = 0, other = 0;
    TWindowHandle wnd = MakeWindow();
    ASSERT_TRUE(wnd);
    // The second SetProp replaces the first value; letting go of the first
    // must not take the replacement with it.
    TWindowProp prop(wnd.Get(), PropName, &first);
    prop = TWindowProp(wnd.Get(), PropName, &second);
    EXPECT_EQ(&second, GetPropW(wnd.Get(), PropName));
    // Another owner sets its own value under the name: ours is gone, theirs stays.
    TWindowProp theirs(wnd.Get(), PropName, &other);
    prop.RemoveIfStill(&second);
    EXPECT_FALSE(prop);
    EXPECT_EQ(&other, GetPropW(wnd.Get(), PropName));
    theirs.RemoveIfStill(&other);
    EXPECT_EQ(nullptr, GetPropW(wnd.Get(), PropName));
}

TEST(WindowOwnersTest, RegionBelongsToTheWindowThatTakesIt)
{
    // An accepted region is the window's: it is not deleted here, so the
    // window still answers with it.
    TWindowHandle wnd = MakeWindow();
    ASSERT_TRUE(wnd);
    ASSERT_TRUE(SetWindowRegion(wnd.Get(), TRegionHandle(CreateRectRgn(0, 0, 10, 10)), false));
    TRegionHandle copy(CreateRectRgn(0, 0, 0, 0));
    ASSERT_EQ(SIMPLEREGION, GetWindowRgn(wnd.Get(), copy.Get()));
    RECT box{};
    GetRgnBox(copy.Get(), &box);
    EXPECT_EQ(10, box.right);
    // A refused one (no such window) is deleted at once.
    HRGN refused = CreateRectRgn(0, 0, 5, 5);
    EXPECT_FALSE(SetWindowRegion(nullptr, TRegionHandle(refused), false));
    EXPECT_EQ(0u, GetObjectType(refused));
}

TEST(WindowOwnersTest, PaintDCBeginsOnlyWithoutAGivenDC)
{
    TWindowHandle wnd = MakeWindow();
    ASSERT_TRUE(wnd);
    ShowWindow(wnd.Get(), SW_SHOWNOACTIVATE);
    InvalidateRect(wnd.Get(), nullptr, FALSE);
    RECT update{};
    TMemoryDC given;
    {
        const TPaintDC paint(wnd.Get(), given.Get());
        EXPECT_EQ(given.Get(), paint.Get());
    }
    // Nothing was begun: the window still waits for its paint.
    EXPECT_TRUE(GetUpdateRect(wnd.Get(), &update, FALSE));
    {
        const TPaintDC paint(wnd.Get(), nullptr);
        EXPECT_NE(nullptr, paint.Get());
    }
    EXPECT_FALSE(GetUpdateRect(wnd.Get(), &update, FALSE));
}

} // namespace
