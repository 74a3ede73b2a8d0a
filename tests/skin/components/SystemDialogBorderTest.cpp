// The extended border window of a skinned system dialog with the
// "DialogBorders" test skin (extended border width 6, title 34): it stands
// next to the dialog around it, answers the dialog's title codes, follows a
// move and goes with the dialog, leaving no window or GDI object behind.
#include "DialogScene.h"

#include "sBorderWindow.h"

using namespace dialog_scene;

namespace {

constexpr DWORD BoxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

TacProviderBorderForm* BorderOf(acDials::TacDialogWnd* Handler)
{
    return Handler ? dynamic_cast<TacProviderBorderForm*>(Handler->BorderForm) : nullptr;
}

HWND BorderWnd(acDials::TacDialogWnd* Handler)
{
    TacProviderBorderForm* border = BorderOf(Handler);
    return border && border->AForm && border->AForm->HandleAllocated() ? border->AForm->GetHandle() : nullptr;
}

RECT WindowRect(HWND Wnd)
{
    RECT r{};
    GetWindowRect(Wnd, &r);
    return r;
}

} // namespace

TEST(SystemDialogBorder, TheBorderWindowStandsAroundTheDialogFollowsItAndGoesWithIt)
{
    TDialogScene scene(L"DialogBorders");
    ASSERT_TRUE(scene.Ready());
    scene.manager->SetExtendedBorders(true);
    testing_support::PumpMessages();
    SetCursorPos(0, 0);
    // A first round makes what the process keeps; the second leaves nothing.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const DWORD gdi = testing_support::GdiObjectCount();
        const DWORD user = testing_support::UserObjectCount();
        HWND shown = nullptr;
        {
            TDialog dialog(BoxStyle, 0, L"Bordered", 160, 60);
            acDials::TacDialogWnd* h = DialogHandler(dialog.Wnd);
            ASSERT_NE(h, nullptr);
            ASSERT_NE(BorderOf(h), nullptr);
            dialog.Show();
            shown = BorderWnd(h);
            ASSERT_NE(shown, nullptr);
            EXPECT_TRUE(IsWindowVisible(shown));
            EXPECT_NE(GetWindowLongW(shown, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
            EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtrW(shown, GWLP_HWNDPARENT)), dialog.Wnd);
            EXPECT_TRUE(GetWindow(dialog.Wnd, GW_HWNDNEXT) == shown || GetWindow(dialog.Wnd, GW_HWNDPREV) == shown);

            // Larger than the dialog by the extended borders, with the dialog
            // where the image has its window.
            TacProviderBorderForm* border = BorderOf(h);
            const RECT d = WindowRect(dialog.Wnd);
            RECT b = WindowRect(shown);
            EXPECT_GT(border->OffsetX(), 0);
            EXPECT_GT(border->OffsetY(), 0);
            EXPECT_EQ(b.left, d.left - border->OffsetX());
            EXPECT_EQ(b.top, d.top - border->OffsetY());
            EXPECT_GT(b.right, d.right);
            EXPECT_GT(b.bottom, d.bottom);
            ASSERT_NE(h->SkinData->FCacheBmp, nullptr);
            EXPECT_EQ(b.right - b.left, h->SkinData->FCacheBmp->GetWidth());
            EXPECT_EQ(b.bottom - b.top, h->SkinData->FCacheBmp->GetHeight());

            // The dialog keeps only its client area; the frame shows in the border window.
            RECT region{};
            ASSERT_NE(GetWindowRgnBox(dialog.Wnd, &region), ERROR);
            RECT client{};
            GetClientRect(dialog.Wnd, &client);
            POINT origin{0, 0};
            ClientToScreen(dialog.Wnd, &origin);
            EXPECT_LE(region.left, origin.x - d.left);
            EXPECT_LE(region.top, origin.y - d.top);
            EXPECT_LT(region.bottom - region.top, d.bottom - d.top);

            // The title buttons and band answer through the border window.
            const TRect close = h->ButtonClose.cpRect;
            ASSERT_FALSE(close.IsEmpty());
            const TPoint atClose(b.left + (close.left + close.right) / 2, b.top + (close.top + close.bottom) / 2);
            EXPECT_EQ(border->Ex_WMNCHitTest(atClose), HTCLOSE);
            EXPECT_EQ(SendMessageW(shown, WM_NCHITTEST, 0, MAKELPARAM(atClose.x, atClose.y)), HTOBJECT);
            const TPoint inBand(b.left + (b.right - b.left) / 2 - 20, b.top + border->OffsetY() / 2 + 4);
            EXPECT_EQ(border->Ex_WMNCHitTest(inBand), HTCAPTION);
            // Far outside the image nothing is hit.
            EXPECT_EQ(border->Ex_WMNCHitTest(TPoint(b.left - 50, b.top - 50)), -1);

            // A move takes the border window along.
            SetWindowPos(dialog.Wnd, nullptr, d.left + 40, d.top + 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            testing_support::PumpMessages();
            const RECT moved = WindowRect(shown);
            EXPECT_EQ(moved.left, b.left + 40);
            EXPECT_EQ(moved.top, b.top + 30);
            EXPECT_EQ(moved.right - moved.left, b.right - b.left);

            if (round == 0) {
                // Hidden: the border window goes at once.
                ShowWindow(dialog.Wnd, SW_HIDE);
                EXPECT_EQ(h->BorderForm, nullptr);
                EXPECT_FALSE(IsWindow(shown));
            }
        }
        // Destroyed while shown: nothing of it stays.
        PurgeWindowProviders();
        testing_support::PumpMessages();
        EXPECT_FALSE(IsWindow(shown));
        if (round == 1) {
            EXPECT_LE(testing_support::GdiObjectCount(), gdi);
            EXPECT_LE(testing_support::UserObjectCount(), user);
        }
    }
}

TEST(SystemDialogBorder, WithoutExtendedBordersADialogHasNoBorderWindowAndGetsOneWhenTheSkinIsRepainted)
{
    TDialogScene scene(L"DialogBorders");
    ASSERT_TRUE(scene.Ready());
    TDialog dialog(BoxStyle, 0, L"Plain", 160, 60);
    acDials::TacDialogWnd* h = DialogHandler(dialog.Wnd);
    ASSERT_NE(h, nullptr);
    dialog.Show();
    EXPECT_EQ(h->BorderForm, nullptr);
    const RECT plainRegion = [&] {
        RECT r{};
        GetWindowRgnBox(dialog.Wnd, &r);
        return r;
    }();

    scene.manager->SetExtendedBorders(true);
    SendMessageW(dialog.Wnd, SkinCommandMessage, SkinCommandWParam(SKC_REPAINT_SKIN), 0);
    testing_support::PumpMessages();
    HWND shown = BorderWnd(h);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(IsWindowVisible(shown));

    // Switched off again: the window goes and the dialog's own frame returns.
    scene.manager->SetExtendedBorders(false);
    SendMessageW(dialog.Wnd, SkinCommandMessage, SkinCommandWParam(SKC_REPAINT_SKIN), 0);
    testing_support::PumpMessages();
    EXPECT_EQ(h->BorderForm, nullptr);
    EXPECT_FALSE(IsWindow(shown));
    RECT region{};
    GetWindowRgnBox(dialog.Wnd, &region);
    EXPECT_EQ(region.bottom - region.top, plainRegion.bottom - plainRegion.top);
    EXPECT_EQ(region.right - region.left, plainRegion.right - plainRegion.left);
}

TEST(SystemDialogBorder, APressAndReleaseOnTheCloseButtonOfTheBorderWindowCancelsTheDialog)
{
    TDialogScene scene(L"DialogBorders");
    ASSERT_TRUE(scene.Ready());
    scene.manager->SetExtendedBorders(true);
    testing_support::PumpMessages();
    SetCursorPos(0, 0);
    TDialog dialog(BoxStyle, 0, L"Closing", 160, 60);
    acDials::TacDialogWnd* h = DialogHandler(dialog.Wnd);
    ASSERT_NE(h, nullptr);
    dialog.Show();
    HWND shown = BorderWnd(h);
    ASSERT_NE(shown, nullptr);
    const RECT b = WindowRect(shown);
    const TRect close = h->ButtonClose.cpRect;
    const LPARAM at = MAKELPARAM(b.left + (close.left + close.right) / 2, b.top + (close.top + close.bottom) / 2);
    // Released over the title band instead: nothing is issued.
    CancelCommands = 0;
    const LPARAM band = MAKELPARAM(b.left + (b.right - b.left) / 2 - 20, b.top + BorderOf(h)->OffsetY() / 2 + 4);
    SendMessageW(shown, WM_NCMOUSEMOVE, HTOBJECT, at);
    SendMessageW(shown, WM_NCLBUTTONDOWN, HTOBJECT, at);
    SendMessageW(shown, WM_NCMOUSEMOVE, HTOBJECT, band);
    SendMessageW(shown, WM_NCLBUTTONUP, HTOBJECT, band);
    testing_support::PumpMessages();
    EXPECT_EQ(CancelCommands, 0);
    // Pressed and released on it: the dialog is cancelled.
    SendMessageW(shown, WM_NCMOUSEMOVE, HTOBJECT, at);
    SendMessageW(shown, WM_NCLBUTTONDOWN, HTOBJECT, at);
    SendMessageW(shown, WM_NCLBUTTONUP, HTOBJECT, at);
    testing_support::PumpMessages();
    EXPECT_EQ(CancelCommands, 1);
}
