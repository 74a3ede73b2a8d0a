// The test support's object counters count under Wine, where GetGuiResources
// answers 0: each sees one more object of its kind while it lives and one
// fewer once it goes, so a leak check built on them can fail.
#include <gtest/gtest.h>
#include "GdiHandles.h"
#include "TestSupport.h"

using testing_support::GdiObjectCount;
using testing_support::IconCount;
using testing_support::MenuCount;
using testing_support::UserObjectCount;
using testing_support::WindowCount;

namespace {

TWindowHandle MakeWindow(HWND Parent, DWORD Style)
{
    return TWindowHandle(CreateWindowExW(0, L"STATIC", L"", Style, 0, 0, 20, 20, Parent, nullptr,
                                         GetModuleHandleW(nullptr), nullptr));
}

TIconHandle MakeIcon(BOOL IsIcon)
{
    const TBitmapHandle mask(CreateBitmap(16, 16, 1, 1, nullptr));
    const TBitmapHandle colour(CreateBitmap(16, 16, 1, 32, nullptr));
    ICONINFO info{IsIcon, 2, 2, mask.Get(), colour.Get()};
    return TIconHandle(CreateIconIndirect(&info));
}

} // namespace

TEST(LeakCounters, WindowsOfEveryKindAreCountedUntilDestroyed)
{
    const DWORD windows = WindowCount(), user = UserObjectCount();
    ASSERT_GT(windows, 0u) << "the test process has windows of its own already";
    {
        TWindowHandle top = MakeWindow(nullptr, WS_POPUP);
        ASSERT_TRUE(top);
        TWindowHandle child = MakeWindow(top.Get(), WS_CHILD);
        TWindowHandle grandChild = MakeWindow(child.Get(), WS_CHILD);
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
        TMenuHandle bar(CreateMenu()), popup(CreatePopupMenu());
        ASSERT_TRUE(bar && popup);
        EXPECT_EQ(MenuCount(), menus + 2);
        EXPECT_EQ(UserObjectCount(), user + 2);
    }
    EXPECT_EQ(MenuCount(), menus);
    EXPECT_EQ(UserObjectCount(), user);
}
