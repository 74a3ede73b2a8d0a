// The test support's object counters count under Wine, where GetGuiResources
// answers 0: each sees one more object of its kind while it lives and one
// fewer once it goes, so a leak check built on them can fail.
#include <gtest/gtest.h>
#include "GdiHandles.h"
#include "TestSupport.h"

using testing_support::AcceleratorCount;
using testing_support::GdiObjectCount;
using testing_support::HookCount;
using testing_support::IconCount;
using testing_support::MenuCount;
using testing_support::UserObjectCount;
using testing_support::WindowCount;

namespace {

// STATIC is a class the system registers, so no window class has to be set up first. A failed
// creation gives an empty owner, which the test asserts on.
TWindowHandle MakeWindow(HWND Parent, DWORD Style)
{
    return TWindowHandle(CreateWindowExW(0, L"STATIC", L"", Style, 0, 0, 20, 20, Parent, nullptr,
                                         GetModuleHandleW(nullptr), nullptr));
}

TIconHandle MakeIcon(BOOL IsIcon)
{
    // CreateIconIndirect copies both bitmaps, so these two may go when the function returns; left
    // alive, they would keep the GDI count from returning to its start.
    const TBitmapHandle mask(CreateBitmap(16, 16, 1, 1, nullptr));
    const TBitmapHandle colour(CreateBitmap(16, 16, 1, 32, nullptr));
    // The hot spot 2, 2 matters for a cursor only; an icon's is its centre.
    ICONINFO info{IsIcon, 2, 2, mask.Get(), colour.Get()};
    return TIconHandle(CreateIconIndirect(&info));
}

} // namespace

TEST(LeakCounters, WindowsOfEveryKindAreCountedUntilDestroyed)
{
    // The counts are compared with this start, since the process may own other objects already.
    const DWORD windows = WindowCount(), user = UserObjectCount();
    ASSERT_GT(windows, 0u) << "the test process has windows of its own already";
    {
        TWindowHandle top = MakeWindow(nullptr, WS_POPUP);
        ASSERT_TRUE(top);
        // A failure here needs no assertion of its own: WS_CHILD with a null parent fails too, so
        // grandChild would be empty. Owners go in reverse order, each child before its parent,
        // whose destruction would otherwise take the child's handle with it.
        TWindowHandle child = MakeWindow(top.Get(), WS_CHILD);
        TWindowHandle grandChild = MakeWindow(child.Get(), WS_CHILD);
        // A message-only window is left out when top-level windows are enumerated, so a counter
        // has to look for it separately.
        TWindowHandle messageOnly = MakeWindow(HWND_MESSAGE, 0);
        ASSERT_TRUE(grandChild && messageOnly);
        EXPECT_EQ(WindowCount(), windows + 4);
        EXPECT_EQ(UserObjectCount(), user + 4);
    }
    EXPECT_EQ(WindowCount(), windows);
    EXPECT_EQ(UserObjectCount(), user);
}

TEST(LeakCounters, IconsAndCursorsAreCountedUntilDestroyed)
{
    const DWORD icons = IconCount(), user = UserObjectCount(), gdi = GdiObjectCount();
    {
        TIconHandle icon = MakeIcon(TRUE);
        TIconHandle cursor = MakeIcon(FALSE);
        ASSERT_TRUE(icon && cursor);
        // Cursors count as icons: one of each moves the count by 2.
        EXPECT_EQ(IconCount(), icons + 2);
        EXPECT_EQ(UserObjectCount(), user + 2);
        // An icon keeps bitmaps of its own.
        EXPECT_GT(GdiObjectCount(), gdi);
    }
    EXPECT_EQ(IconCount(), icons);
    EXPECT_EQ(UserObjectCount(), user);
    EXPECT_EQ(GdiObjectCount(), gdi);
}

TEST(LeakCounters, MenusAreCountedUntilDestroyed)
{
    const DWORD menus = MenuCount(), user = UserObjectCount();
    {
        // Neither menu is attached to a window or another menu, so nothing but its owner destroys
        // it.
        TMenuHandle bar(CreateMenu()), popup(CreatePopupMenu());
        ASSERT_TRUE(bar && popup);
        EXPECT_EQ(MenuCount(), menus + 2);
        EXPECT_EQ(UserObjectCount(), user + 2);
    }
    EXPECT_EQ(MenuCount(), menus);
    EXPECT_EQ(UserObjectCount(), user);
}

TEST(LeakCounters, AcceleratorTablesAreCountedUntilDestroyed)
{
    const DWORD tables = AcceleratorCount(), user = UserObjectCount();
    {
        ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'C', 1}, {FVIRTKEY, VK_F5, 2}};
        // The second table takes only the first key. Tables are counted, not entries: 2 + 1 keys
        // still add 2.
        TAcceleratorHandle one(CreateAcceleratorTableW(keys, 2)), two(CreateAcceleratorTableW(keys, 1));
        ASSERT_TRUE(one && two);
        EXPECT_EQ(AcceleratorCount(), tables + 2);
        EXPECT_EQ(UserObjectCount(), user + 2);
    }
    EXPECT_EQ(AcceleratorCount(), tables);
    EXPECT_EQ(UserObjectCount(), user);
}

namespace {
// Passing each call on keeps other hooks in the chain working. CallNextHookEx ignores its first
// argument, so null will do.
LRESULT CALLBACK PassOn(int Code, WPARAM WParam, LPARAM LParam)
{
    return CallNextHookEx(nullptr, Code, WParam, LParam);
}
} // namespace

// The platform lists hooks nowhere a process can read: those installed
// through the owner type's installer are counted, so a hook left behind
// moves the count.
TEST(LeakCounters, InstalledHooksAreCountedUntilRemoved)
{
    const DWORD hooks = HookCount(), user = UserObjectCount();
    // Declared outside the block so that the handle outlives both owners and can still be removed.
    HHOOK leaked = nullptr;
    {
        THookHandle kept = InstallWindowsHook(WH_CALLWNDPROC, PassOn, nullptr, GetCurrentThreadId());
        THookHandle left = InstallWindowsHook(WH_CBT, PassOn, nullptr, GetCurrentThreadId());
        ASSERT_TRUE(kept && left);
        EXPECT_EQ(HookCount(), hooks + 2);
        EXPECT_EQ(UserObjectCount(), user + 2);
        // Release gives up the handle without unhooking. At the brace only kept is removed, so the
        // count falls from hooks + 2 to hooks + 1.
        leaked = left.Release();
    }
    EXPECT_EQ(HookCount(), hooks + 1) << "the one let go of without removing it";
    EXPECT_EQ(UserObjectCount(), user + 1);
    // Taking the handle back into an owner must not count it a second time: after Reset the count
    // is the starting one.
    THookHandle again(leaked);
    again.Reset();
    EXPECT_EQ(HookCount(), hooks);
    EXPECT_EQ(UserObjectCount(), user);
}
