// The extended border window of a skinned system dialog with the
// "DialogBorders" test skin (extended border width 6, title 34): it stands
// next to the dialog around it, answers the dialog's title and resize codes,
// resizes and moves the dialog under real drags, follows a size change,
// asks for blur-behind as a form's does, and goes with the dialog, leaving
// no window or GDI object behind.
#include "DialogScene.h"

#include <atomic>
#include <functional>
#include "BlurBehindCheck.h"
#include "PlatformProbe.h"
#include "RealDrag.h"
#include "ScopeExit.h"
#include "sBorderWindow.h"
#include "sFormAnimations.h"
#include "sGraphUtils.h"
#include "OwnMessages.h"

using namespace dialog_scene;

namespace {

constexpr DWORD BoxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD SizableStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
constexpr DWORD AllButtons = SizableStyle | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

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

TPoint Middle(const TRect& R)
{
    return TPoint((R.left + R.right) / 2, (R.top + R.bottom) / 2);
}

bool Layered(HWND Wnd)
{
    return (GetWindowLongW(Wnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
}

// The "DialogBorders" skin with extended borders, the cursor out of the
// dialogs' way; nothing is set up on a scene that is not ready.
struct TBorderScene : TDialogScene {
    TBorderScene() : TDialogScene(L"DialogBorders")
    {
        if (!Ready())
            return;
        manager->SetExtendedBorders(true);
        testing_support::PumpMessages();
        SetCursorPos(0, 0);
    }
};

// A skinned dialog with extended borders, shown, and its border window.
struct TBorderedDialog {
    TDialog Dialog;
    acDials::TacDialogWnd* H = nullptr;
    TacProviderBorderForm* Border = nullptr;
    HWND Shown = nullptr;
    TBorderedDialog(DWORD Style, const wchar_t* Title, DWORD ExStyle = 0) : Dialog(Style, ExStyle, Title, 160, 80)
    {
        H = DialogHandler(Dialog.Wnd);
        Dialog.Show();
        Border = BorderOf(H);
        Shown = BorderWnd(H);
    }
    bool Ready() const { return H && Border && Shown; }
};

} // namespace

TEST(SystemDialogBorder, TheBorderWindowStandsAroundTheDialogFollowsItAndGoesWithIt)
{
    TBorderScene scene;
    ASSERT_TRUE(scene.Ready());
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
    SendOwnMessage(dialog.Wnd, SkinCommandMessage, SkinCommandWParam(SKC_REPAINT_SKIN), 0);
    testing_support::PumpMessages();
    HWND shown = BorderWnd(h);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(IsWindowVisible(shown));

    // Switched off again: the window goes and the dialog's own frame returns.
    scene.manager->SetExtendedBorders(false);
    SendOwnMessage(dialog.Wnd, SkinCommandMessage, SkinCommandWParam(SKC_REPAINT_SKIN), 0);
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
    TBorderScene scene;
    ASSERT_TRUE(scene.Ready());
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

TEST(SystemDialogBorder, TheBandsOfASizableDialogAnswerResizeCodesAndAFixedOnesTheCaptionOrNothing)
{
    TBorderScene scene;
    ASSERT_TRUE(scene.Ready());
    ASSERT_NE(scene.manager->CommonSkinData.ExDrawMode, 1);
    for (const bool sizable : {true, false}) {
        SCOPED_TRACE(sizable ? "sizable" : "fixed");
        TBorderedDialog d(sizable ? SizableStyle : BoxStyle, L"Bands");
        ASSERT_TRUE(d.Ready());
        const RECT b = WindowRect(d.Shown);
        const int W = b.right - b.left, H = b.bottom - b.top;
        const TRect S = d.H->ShadowSize();
        // The bands lie in the shadow just outside the image, 6 pixels wide.
        ASSERT_GT(S.left, 6);
        ASSERT_GT(S.top, 6);
        constexpr int in = 3;
        const struct {
            const char* Name;
            int X, Y;
            int Sizable, Fixed;
        } rows[] = {
            {"top", W / 2, S.top - in, HTTOP, HTCAPTION},
            {"bottom", W / 2, H - S.bottom + in, HTBOTTOM, -1},
            {"left", S.left - in, H / 2, HTLEFT, -1},
            {"right", W - S.right + in, H / 2, HTRIGHT, -1},
            {"top left", S.left - in, S.top - in, HTTOPLEFT, HTCAPTION},
            {"top right", W - S.right + in, S.top - in, HTTOPRIGHT, HTCAPTION},
            {"bottom left", S.left - in, H - S.bottom + in, HTBOTTOMLEFT, -1},
            {"bottom right", W - S.right + in, H - S.bottom + in, HTBOTTOMRIGHT, -1},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.Name);
            const TPoint at(b.left + row.X, b.top + row.Y);
            EXPECT_EQ(d.Border->Ex_WMNCHitTest(at), sizable ? row.Sizable : row.Fixed);
            // The band takes the mouse: its input arrives as non-client messages.
            EXPECT_EQ(SendMessageW(d.Shown, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)), HTOBJECT);
        }
        // Beyond the band the mouse passes to what lies below.
        EXPECT_EQ(SendMessageW(d.Shown, WM_NCHITTEST, 0, MAKELPARAM(b.left + 1, b.top + H / 2)), HTTRANSPARENT);
        // A disabled dialog answers nothing anywhere.
        EnableWindow(d.Dialog.Wnd, FALSE);
        EXPECT_EQ(d.Border->Ex_WMNCHitTest(TPoint(b.left + W - S.right + in, b.top + H / 2)), -1);
        EXPECT_EQ(d.Border->Ex_WMNCHitTest(TPoint(b.left + W / 2, b.top + S.top + 4)), -1);
        EnableWindow(d.Dialog.Wnd, TRUE);
    }
}

TEST(SystemDialogBorder, ARealDragOnTheBandsResizesASizableDialogAndTheBorderWindowFollows)
{
    TDialogScene scene(L"DialogBorders");
    ASSERT_TRUE(scene.Ready());
    scene.manager->SetExtendedBorders(true);
    testing_support::PumpMessages();
    TBorderedDialog d(SizableStyle, L"Resized");
    ASSERT_TRUE(d.Ready());
    SetWindowPos(d.Dialog.Wnd, nullptr, 200, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    testing_support::PumpMessages();
    SetForegroundWindow(d.Dialog.Wnd);
    const struct {
        const char* Name;
        bool Bottom;
        int Code;
    } rows[] = {{"right", false, HTRIGHT}, {"bottom right", true, HTBOTTOMRIGHT}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const RECT before = WindowRect(d.Dialog.Wnd);
        const RECT b = WindowRect(BorderWnd(d.H));
        const TRect S = d.H->ShadowSize();
        const POINT grab{b.right - S.right + 3, row.Bottom ? b.bottom - S.bottom + 3 : (b.top + b.bottom) / 2};
        ASSERT_EQ(d.Border->Ex_WMNCHitTest(TPoint(grab.x, grab.y)), row.Code);
        real_drag::Drag(grab, POINT{grab.x + 40, grab.y + (row.Bottom ? 30 : 0)});
        const RECT after = WindowRect(d.Dialog.Wnd);
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(after.top, before.top);
        EXPECT_EQ((after.right - after.left) - (before.right - before.left), 40);
        EXPECT_EQ((after.bottom - after.top) - (before.bottom - before.top), row.Bottom ? 30 : 0);
        // The border window stands around the new size.
        HWND shown = BorderWnd(d.H);
        ASSERT_NE(shown, nullptr);
        const RECT nb = WindowRect(shown);
        EXPECT_EQ(nb.left, after.left - d.Border->OffsetX());
        EXPECT_EQ(nb.top, after.top - d.Border->OffsetY());
        EXPECT_EQ((nb.right - nb.left) - (b.right - b.left), 40);
        EXPECT_EQ((nb.bottom - nb.top) - (b.bottom - b.top), row.Bottom ? 30 : 0);
    }
}

TEST(SystemDialogBorder, TheIconAndTitleButtonsAnswerTheSameCodesWithAndWithoutABorderWindow)
{
    TDialogScene scene(L"DialogBorders");
    ASSERT_TRUE(scene.Ready());
    SetCursorPos(0, 0);
    for (const bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "border window" : "own frame");
        scene.manager->SetExtendedBorders(extended);
        testing_support::PumpMessages();
        TDialog dialog(AllButtons, WS_EX_CONTEXTHELP, L"Buttons", 200, 80);
        acDials::TacDialogWnd* h = DialogHandler(dialog.Wnd);
        ASSERT_NE(h, nullptr);
        dialog.Show();
        // The image lies on the screen in the border window, or in the dialog.
        HWND image = extended ? BorderWnd(h) : dialog.Wnd;
        ASSERT_NE(image, nullptr);
        const RECT r = WindowRect(image);
        const struct {
            const char* Name;
            TRect Button;
            int Code;
        } rows[] = {{"icon", h->IconRect(), HTSYSMENU},
                    {"close", h->ButtonClose.cpRect, HTCLOSE},
                    {"maximize", h->ButtonMax.cpRect, HTMAXBUTTON},
                    {"minimize", h->ButtonMin.cpRect, HTMINBUTTON},
                    {"help", h->ButtonHelp.cpRect, HTHELP}};
        for (const auto& row : rows) {
            SCOPED_TRACE(row.Name);
            const TPoint mid = Middle(row.Button);
            const LPARAM at = MAKELPARAM(r.left + mid.x, r.top + mid.y);
            // The frame's own hit test, given the screen point, as each caller gives it.
            TMessage probe{WM_NCHITTEST, 0, at, 0};
            EXPECT_EQ(h->HTProcess(probe), row.Code);
            if (extended)
                EXPECT_EQ(BorderOf(h)->Ex_WMNCHitTest(TPoint(r.left + mid.x, r.top + mid.y)), row.Code);
            else
                EXPECT_EQ(SendMessageW(dialog.Wnd, WM_NCHITTEST, 0, at), row.Code);
        }
    }
}

// ---------------------------------------------------------------------------
// Blur-behind, asked of the desktop window manager as for a form's border
// window: exactly when the manager, the skin and composition allow it.
TEST(SystemDialogBorder, BlurBehindFollowsTheManagerTheSkinAndComposition)
{
    TBorderScene scene;
    ASSERT_TRUE(scene.Ready());
    TBorderedDialog d(BoxStyle, L"Blurred");
    ASSERT_TRUE(d.Ready());
    blur_behind::ExpectBlurFollowsTheManagerTheSkinAndComposition(
        scene.manager.get(), d.Border, [&] { return d.H->ShadowSize(); },
        [&] { return d.H->SkinData->FCacheBmp; });
}

TEST(SystemDialogBorder, ASizeChangeRedrawsTheImageAndTheBorderWindowAndInvalidatesTheOldRightCorners)
{
    TBorderScene scene;
    ASSERT_TRUE(scene.Ready());
    TBorderedDialog d(SizableStyle, L"Sized");
    ASSERT_TRUE(d.Ready());
    const TsGeneralData& section = scene.manager->gd[d.H->SkinData->SkinIndex];
    ASSERT_TRUE(scene.manager->IsValidImgIndex(section.ImgTR));
    ASSERT_TRUE(scene.manager->IsValidImgIndex(section.ImgBR));
    HWND wnd = d.Dialog.Wnd;
    auto resize = [wnd](int DW, int DH, UINT Extra) {
        const RECT r = WindowRect(wnd);
        SetWindowPos(wnd, nullptr, 0, 0, r.right - r.left + DW, r.bottom - r.top + DH,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | Extra);
    };
    {
        // While an animation runs nothing is redrawn: what the size change
        // invalidated stays to be painted.
        AnimationRunning = true;
        const TScopeExit stop([] { AnimationRunning = false; });
        const struct {
            const char* Name;
            int Delta;
            bool Corners;
        } rows[] = {{"shrunk", -4, true}, {"grown", 4, false}};
        for (const auto& row : rows) {
            SCOPED_TRACE(row.Name);
            RECT old{};
            GetClientRect(wnd, &old);
            ValidateRect(wnd, nullptr);
            resize(row.Delta, row.Delta, SWP_NOREDRAW);
            RECT client{};
            GetClientRect(wnd, &client);
            ASSERT_EQ(client.right - old.right, row.Delta);
            const TRegionHandle update(CreateRectRgn(0, 0, 0, 0));
            GetUpdateRgn(wnd, update.Get(), FALSE);
            // The old client's right corners, where they still lie in the client.
            const int x = std::min(old.right, client.right) - 2;
            EXPECT_EQ(PtInRegion(update.Get(), x, 2) != FALSE, row.Corners);
            EXPECT_EQ(PtInRegion(update.Get(), x, std::min(old.bottom, client.bottom) - 2) != FALSE, row.Corners);
            EXPECT_FALSE(PtInRegion(update.Get(), client.right / 2, client.bottom / 2));
            EXPECT_EQ(d.H->LastClientRect, TRect(client));
        }
    }
    // Otherwise the image, the border window and the region follow at once.
    resize(30, 20, 0);
    testing_support::PumpMessages();
    const RECT after = WindowRect(wnd);
    HWND shown = BorderWnd(d.H);
    ASSERT_NE(shown, nullptr);
    const RECT b = WindowRect(shown);
    TBitmap* cache = d.H->SkinData->FCacheBmp;
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->GetWidth(), b.right - b.left);
    EXPECT_EQ(cache->GetHeight(), b.bottom - b.top);
    EXPECT_EQ(b.left, after.left - d.Border->OffsetX());
    EXPECT_EQ(b.top, after.top - d.Border->OffsetY());
    EXPECT_GT(b.right, after.right);
    EXPECT_GT(b.bottom, after.bottom);
    RECT client{};
    GetClientRect(wnd, &client);
    EXPECT_EQ(d.H->LastClientRect, TRect(client));
    // The dialog keeps the part below its caption.
    RECT region{};
    ASSERT_NE(GetWindowRgnBox(wnd, &region), ERROR);
    EXPECT_GT(region.top, 0);
    EXPECT_EQ(region.bottom - region.top, after.bottom - after.top - region.top);
}

TEST(SystemDialogBorder, ATranslucentDragMovesTheBorderWindowAndEndsWithTheDialogOpaqueInsideIt)
{
    const real_drag::TFullWindowDrag fullDrag;
    if (!fullDrag.Available)
        GTEST_SKIP() << "the system drags an outline here";
    TDialogScene scene(L"DialogBorders");
    ASSERT_TRUE(scene.Ready());
    scene.manager->SetExtendedBorders(true);
    testing_support::PumpMessages();
    TacBlendOnMoving& blend = *scene.manager->AnimEffects()->BlendOnMoving;
    blend.Active = true;
    const TScopeExit off([&blend] { blend.Active = false; });
    TBorderedDialog d(BoxStyle, L"Dragged");
    ASSERT_TRUE(d.Ready());
    // Well inside the screen: the title, which the border window shows,
    // lies above the dialog.
    SetWindowPos(d.Dialog.Wnd, nullptr, 200, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    testing_support::PumpMessages();
    SetForegroundWindow(d.Dialog.Wnd);
    const RECT before = WindowRect(d.Dialog.Wnd);
    const RECT b = WindowRect(d.Shown);
    // Pressed on the title, which the border window shows.
    const POINT grab{b.left + (b.right - b.left) / 2 - 20, b.top + d.Border->OffsetY() / 2 + 4};
    ASSERT_EQ(d.Border->Ex_WMNCHitTest(TPoint(grab.x, grab.y)), HTCAPTION);
    std::atomic<bool> layeredMidway{false}, movingMidway{false}, borderWholeMidway{false};
    real_drag::Drag(grab, POINT{grab.x + 40, grab.y + 20}, [&] {
        layeredMidway = Layered(d.Dialog.Wnd);
        movingMidway = (d.H->FormState & 0x80) != 0;
        // The border window shows the whole image meanwhile, the client too.
        RECT region{};
        borderWholeMidway = GetWindowRgnBox(d.Shown, &region) != ERROR && PtInRect(&region, POINT{
            d.Border->OffsetX() + 20, d.Border->OffsetY() + d.H->CaptionHeight(false) + 20});
    });
    EXPECT_TRUE(layeredMidway);
    EXPECT_TRUE(movingMidway);
    EXPECT_TRUE(borderWholeMidway);
    // It ends opaque, not layered, where it was dropped, with the border
    // window (the shadow) around it again.
    EXPECT_EQ(d.H->FormState & 0x80, 0u);
    EXPECT_FALSE(Layered(d.Dialog.Wnd));
    EXPECT_EQ(d.H->MoveTimer, nullptr);
    const RECT after = WindowRect(d.Dialog.Wnd);
    EXPECT_EQ(after.left - before.left, 40);
    EXPECT_EQ(after.top - before.top, 20);
    HWND shown = BorderWnd(d.H);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(IsWindowVisible(shown));
    const RECT nb = WindowRect(shown);
    EXPECT_EQ(nb.left, after.left - d.Border->OffsetX());
    EXPECT_EQ(nb.top, after.top - d.Border->OffsetY());
    EXPECT_EQ(nb.right - nb.left, b.right - b.left);
}

TEST(SystemDialogBorder, AHotTitleButtonFadesInOverTheButtonTheBorderWindowShows)
{
    TBorderScene scene;
    ASSERT_TRUE(scene.Ready());
    ASSERT_TRUE(scene.manager->Effects()->AllowGlowing);
    TBorderedDialog d(BoxStyle, L"Fades");
    ASSERT_TRUE(d.Ready());
    SetWindowPos(d.Dialog.Wnd, nullptr, 200, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    testing_support::PumpMessages();
    const RECT b = WindowRect(d.Shown);
    const TRect close = d.H->ButtonClose.cpRect;
    const TPoint mid = Middle(close);
    // The cursor rests on the button: the faded-in glyph stays until it leaves.
    SetCursorPos(b.left + mid.x, b.top + mid.y);
    SendMessageW(d.Shown, WM_NCMOUSEMOVE, HTOBJECT, MAKELPARAM(b.left + mid.x, b.top + mid.y));
    EXPECT_EQ(d.H->CurrentHT, HTCLOSE);
    EXPECT_EQ(d.H->ButtonClose.cpState, 1);
    auto* fade = dynamic_cast<TacSBAnimation*>(d.H->ButtonClose.cpTimer);
    ASSERT_NE(fade, nullptr);
    for (int i = 0; i < 400 && fade->MaxIterations != -1; ++i) {
        testing_support::PumpMessages();
        Sleep(5);
    }
    ASSERT_EQ(fade->MaxIterations, -1);
    ASSERT_NE(fade->AForm, nullptr);
    ASSERT_NE(fade->ABmp, nullptr);
    // Laid over the button where the border window shows it.
    RECT g{};
    GetWindowRect(fade->AForm->GetHandle(), &g);
    EXPECT_EQ(TRect(g.left - b.left, g.top - b.top, g.right - b.left, g.bottom - b.top), close);
    // The hot frame (its blue byte raised), with no green, as on the screen.
    const Cardinal shown = GetBitmap32Pixel(fade->ABmp, mid.x - close.left, mid.y - close.top);
    EXPECT_GE((shown >> 16) & 0xFF, 0xD0u) << std::hex << shown;
    EXPECT_EQ((shown >> 8) & 0xFF, 0u) << std::hex << shown;
    EXPECT_GE(shown & 0xFF, 0x08u) << std::hex << shown;
    // Off the button (over the border window's shadow) the button is no longer hot.
    SetCursorPos(0, 0);
    SendMessageW(d.Shown, WM_NCHITTEST, 0, MAKELPARAM(b.left + 1, b.top + (b.bottom - b.top) / 2));
    EXPECT_EQ(d.H->ButtonClose.cpState, 0);
    EXPECT_FALSE(fade->Up);
}

TEST(SystemDialogBorder, TheImageHasTheSkinsShadowAroundTheFrame)
{
    TBorderScene scene;
    ASSERT_TRUE(scene.Ready());
    TBorderedDialog d(BoxStyle, L"Shadowed");
    ASSERT_TRUE(d.Ready());
    TBitmap* cache = d.H->SkinData->FCacheBmp;
    ASSERT_NE(cache, nullptr);
    const int W = cache->GetWidth(), H = cache->GetHeight();
    const TRect S = d.H->ShadowSize();
    // The shadow's outer ring, from the extended border image (#A03010,
    // alpha 64 outside): seen through, never cleared.
    for (const TPoint& p : {TPoint(1, H / 2), TPoint(W / 2, 1), TPoint(W - 2, H / 2), TPoint(W / 2, H - 2)}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        const Cardinal pixel = GetBitmap32Pixel(cache, p.x, p.y);
        EXPECT_GT(pixel >> 24, 0u) << std::hex << pixel;
        EXPECT_LT(pixel >> 24, 255u) << std::hex << pixel;
        EXPECT_GT((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF) << std::hex << pixel;
    }
    // The frame itself stays opaque.
    EXPECT_EQ(GetBitmap32Pixel(cache, W / 2, H - S.bottom - 2) >> 24, 255u);
}

TEST(SystemDialogBorder, ATitleOrActivationChangeShowsInTheBorderWindowAtOnce)
{
    TBorderScene scene;
    ASSERT_TRUE(scene.Ready());
    TBorderedDialog d(BoxStyle, L"Title");
    ASSERT_TRUE(d.Ready());
    // A point of the title band, left of the buttons and right of the text.
    const TRect S = d.H->ShadowSize();
    const TPoint band(d.H->ButtonClose.cpRect.left - 6, S.top + d.H->CaptionHeight(true) - 3);
    const struct {
        const char* Name;
        std::function<void()> Change;
        Cardinal Title;   // the band's colour afterwards (0x00RRGGBB)
    } rows[] = {
        {"a new title", [&] { SetWindowTextW(d.Dialog.Wnd, L"Renamed"); }, 0x607030},
        {"deactivated", [&] { SendMessageW(d.Dialog.Wnd, WM_NCACTIVATE, FALSE, 0); }, 0x506020},
        {"activated", [&] { SendMessageW(d.Dialog.Wnd, WM_NCACTIVATE, TRUE, 0); }, 0x607030},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        row.Change();
        // The image was made again and handed to the border window.
        EXPECT_FALSE(d.H->SkinData->BGChanged);
        EXPECT_EQ(GetBitmap32Pixel(d.H->SkinData->FCacheBmp, band.x, band.y) & 0xFFFFFF, row.Title);
    }
    EXPECT_EQ(d.H->Caption, String(L"Renamed"));
}

TEST(SystemDialogBorder, WithoutGlowingAHotButtonIsPaintedIntoTheBorderWindow)
{
    TBorderScene scene;
    ASSERT_TRUE(scene.Ready());
    scene.manager->Effects()->AllowGlowing = false;
    const TScopeExit glow([&] { scene.manager->Effects()->AllowGlowing = true; });
    TBorderedDialog d(BoxStyle, L"Plain hot");
    ASSERT_TRUE(d.Ready());
    SetWindowPos(d.Dialog.Wnd, nullptr, 200, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    testing_support::PumpMessages();
    const RECT b = WindowRect(d.Shown);
    const TPoint mid = Middle(d.H->ButtonClose.cpRect);
    auto screenAt = [&] {
        HDC screen = GetDC(nullptr);
        const COLORREF c = GetPixel(screen, b.left + mid.x, b.top + mid.y);
        ReleaseDC(nullptr, screen);
        return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    };
    // The close glyph alone: #E00000 normal, #E00010 hot.
    EXPECT_EQ(screenAt(), 0xE00000u);
    SendMessageW(d.Shown, WM_NCMOUSEMOVE, HTOBJECT, MAKELPARAM(b.left + mid.x, b.top + mid.y));
    EXPECT_EQ(d.H->ButtonClose.cpState, 1);
    EXPECT_EQ(d.H->ButtonClose.cpTimer, nullptr);
    testing_support::PumpMessages();
    EXPECT_EQ(screenAt(), 0xE00010u);
}

TEST(SystemDialogBorder, WhileMovingTheBorderWindowShowsTheWholeImageButNothingAboveTheWorkArea)
{
    TBorderScene scene;
    ASSERT_TRUE(scene.Ready());
    TBorderedDialog d(BoxStyle, L"Moving");
    ASSERT_TRUE(d.Ready());
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const struct {
        const char* Name;
        int DialogTop;   // from the work area's top
        bool BandCut;
    } rows[] = {{"title above the work area", 4, true}, {"well inside", 200, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        SetWindowPos(d.Dialog.Wnd, nullptr, 200, work.top + row.DialogTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        testing_support::PumpMessages();
        const RECT b = WindowRect(BorderWnd(d.H));
        ASSERT_EQ(b.top < work.top, row.BandCut);
        const int cx = d.Border->OffsetX() + 20, cy = d.Border->OffsetY() + d.H->CaptionHeight(false) + 20;
        const int above = work.top - b.top;   // rows of the window above the work area
        d.H->FormState |= 0x80;
        const TRegionHandle moving(d.Border->MakeRgn());
        d.H->FormState &= ~0x80u;
        ASSERT_NE(moving.Get(), nullptr);
        // The client part shows too, from the image.
        EXPECT_TRUE(PtInRegion(moving.Get(), cx, cy));
        EXPECT_EQ(d.Border->MovRgnChanged, row.BandCut);
        if (row.BandCut) {
            EXPECT_FALSE(PtInRegion(moving.Get(), cx, above - 1));
            EXPECT_TRUE(PtInRegion(moving.Get(), cx, above));
        } else {
            EXPECT_TRUE(PtInRegion(moving.Get(), cx, 1));
        }
        // At rest the client part is the dialog's own.
        const TRegionHandle resting(d.Border->MakeRgn());
        EXPECT_FALSE(PtInRegion(resting.Get(), cx, cy));
    }
}

TEST(SystemDialogBorder, AFramePaintShowsAHiddenBorderWindowAgainWithOrWithoutComposition)
{
    TBorderScene scene;
    ASSERT_TRUE(scene.Ready());
    const TWindows10Probe probe;
    for (const bool composition : {false, true}) {
        SCOPED_TRACE(composition ? "composition" : "no composition");
        TBorderedDialog d(BoxStyle, L"Painted");
        ASSERT_TRUE(d.Ready());
        ShowWindow(d.Shown, SW_HIDE);
        PlatformProbe().CompositionEnabled = composition;
        SendMessageW(d.Dialog.Wnd, WM_NCPAINT, 1, 0);
        PlatformProbe().CompositionEnabled = false;
        HWND shown = BorderWnd(d.H);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(IsWindowVisible(shown));
        // Around the dialog, with its image made.
        const RECT b = WindowRect(shown), w = WindowRect(d.Dialog.Wnd);
        EXPECT_EQ(b.left, w.left - d.Border->OffsetX());
        EXPECT_EQ(b.top, w.top - d.Border->OffsetY());
        EXPECT_FALSE(d.H->SkinData->BGChanged);
    }
}
