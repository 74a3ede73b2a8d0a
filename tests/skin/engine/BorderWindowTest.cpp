// The extended border window of skinned forms with the "Borders" test
// skins (border width 6, title 34, maximised title 28, form offset 2, a
// shadow image with alpha rings 64, 128, 192, 255): where the window sits
// against the form, what the screen shows of it, what its hit test answers,
// how it follows the form's window states, and the form's library commands,
// client painting and preview messages.
#include "ProviderFrameFixture.h"
#include "OwnMessages.h"
#include "RealDrag.h"
#include "ExtCtrls.h"
#include "GdiHandles.h"
#include "PointerKept.h"
#include "ScopeExit.h"
#include "acntUtils.h"
#include "sBorderWindow.h"
#include "sConst.h"
#include "sGraphUtilsRows.h"
#include "sSkinProvider.h"
#include "sSystemMenu.h"
#include "sTitleButtons.h"
#include "sWindowHelpers.h"
#include <atomic>
#include <cstring>
#include <thread>

using namespace skinned_controls;

namespace {

struct TBorderScene : provider_frame::TFrameScene {
    explicit TBorderScene(const char* Skin = "Borders") : TFrameScene(true, Skin) {}
};

using TBorderedForm = provider_frame::TFramedForm;

COLORREF ScreenPixel(POINT P)
{
    testing_support::PumpMessages();
    const TWindowDC dc(nullptr);
    return GetPixel(dc.Get(), P.x, P.y);
}

// The shadow colour of the active frame at an alpha ring, over the black desktop.
void ExpectShadow(COLORREF Pixel, int Alpha)
{
    const int r = 0xA0, g = 0x30, b = 0x10 + 16;
    EXPECT_NEAR(GetRValue(Pixel), r * Alpha / 255, 3);
    EXPECT_NEAR(GetGValue(Pixel), g * Alpha / 255, 3);
    EXPECT_NEAR(GetBValue(Pixel), b * Alpha / 255, 3);
}

} // namespace

// ---------------------------------------------------------------------------
// Geometry: the window is the image's size, placed so that the form lies at
// (OffsetX, OffsetY) in it, directly behind the form; the client is a hole.
TEST(BorderWindow, GeometryAgainstTheFormAcrossModesAndStates)
{
    const struct {
        const char* Skin;
        TBorderStyle Style;
        TWindowState State;
        int Shadow;   // each margin
    } rows[] = {
        {"Borders", bsSizeable, wsNormal, 10},
        {"Borders", bsSingle, wsNormal, 10},
        {"BordersMode1", bsSizeable, wsNormal, 2},
        {"Borders", bsSizeable, wsMaximized, 10},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.Skin) + (row.State == wsMaximized ? " maximised" : ""));
        TBorderScene scene(row.Skin);
        TBorderedForm f(scene.manager.get(), row.Style);
        if (row.State == wsMaximized) {
            f.form->SetWindowState(wsMaximized);
            testing_support::PumpMessages();
        }
        ASSERT_NE(f.Border(), nullptr);
        ASSERT_NE(f.BorderWnd(), nullptr);
        EXPECT_TRUE(IsWindowVisible(f.BorderWnd()));
        EXPECT_EQ(GetWindowLongW(f.BorderWnd(), GWL_EXSTYLE), WS_EX_LAYERED);
        EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtrW(f.BorderWnd(), GWLP_HWNDPARENT)), f.Wnd());
        const TRect S = f.provider->ShadowSize();
        EXPECT_EQ(S, TRect(row.Shadow, row.Shadow, row.Shadow, row.Shadow));

        RECT form{}, border = f.BorderRect();
        GetWindowRect(f.Wnd(), &form);
        TBitmap* cache = f.provider->FCommonData->FCacheBmp;
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(border.right - border.left, cache->GetWidth());
        EXPECT_EQ(border.bottom - border.top, cache->GetHeight());
        EXPECT_EQ(form.left - border.left, f.Border()->OffsetX());
        EXPECT_EQ(form.top - border.top, f.Border()->OffsetY());
        const int native = GetSystemMetrics(row.Style == bsSizeable ? SM_CXFRAME : SM_CXDLGFRAME);
        EXPECT_EQ(f.Border()->OffsetX(), 6 + S.left - native);
        // Next to the form in the z-order: directly behind it, or directly in
        // front where the system keeps owned windows above their owner (Wine).
        EXPECT_TRUE(GetWindow(f.Wnd(), GW_HWNDNEXT) == f.BorderWnd() ||
                    GetWindow(f.Wnd(), GW_HWNDPREV) == f.BorderWnd());

        // The client area shows the form itself; the title is the border's.
        const int W = cache->GetWidth(), H = cache->GetHeight();
        const int cx = f.provider->OffsetX() + 20, cy = f.provider->OffsetY() + 20;
        EXPECT_FALSE(f.InBorderRegion(cx, cy));
        EXPECT_TRUE(f.InBorderRegion(W / 2, S.top + 4));
        if (row.State == wsMaximized) {
            EXPECT_FALSE(f.InBorderRegion(1, H / 2)) << "no shadow";
            EXPECT_FALSE(f.InBorderRegion(S.left + 2, H / 2)) << "no border";
            EXPECT_EQ(f.provider->CaptionHeight(true), 28);
        } else {
            EXPECT_TRUE(f.InBorderRegion(1, H / 2));
            EXPECT_EQ(f.provider->CaptionHeight(true), 34);
        }
    }
}

TEST(BorderWindow, TheScreenShowsShadowRingsTitleAndTheFormInTheHole)
{
    TBorderScene scene;
    TBorderedForm f(scene.manager.get());
    SetActiveWindow(f.Wnd());
    SetForegroundWindow(f.Wnd());
    testing_support::PumpMessages();
    f.provider->FormActive = true;
    f.provider->FCommonData->BGChanged = true;
    f.Border()->UpdateExBordersPos(true, 255);
    TBitmap* cache = f.provider->FCommonData->FCacheBmp;
    const int H = cache->GetHeight(), W = cache->GetWidth();
    // Left edge, middle row: rings 0, 1, 2 from the outer edge.
    ExpectShadow(ScreenPixel(f.At(0, H / 2)), 64);
    ExpectShadow(ScreenPixel(f.At(1, H / 2)), 128);
    ExpectShadow(ScreenPixel(f.At(2, H / 2)), 192);
    // The title band, active.
    EXPECT_EQ(ScreenPixel(f.At(W / 2, 10 + 4)), RGB(0x60, 0x70, 0x30));
    // Inactive: the border window shows the other title colour.
    f.provider->ProcessMessage(WM_NCACTIVATE, FALSE, 0);
    EXPECT_EQ(ScreenPixel(f.At(W / 2, 10 + 4)), RGB(0x50, 0x60, 0x20));
}

// Switching the title icon off or on shows on screen at once, where the
// title is: in the border window when there is one, else in the frame.
TEST(BorderWindow, TheTitleIconSwitchShowsWhereTheTitleIs)
{
    for (const bool extended : {true, false}) {
        SCOPED_TRACE(extended ? "border window" : "frame");
        TBorderScene scene;
        scene.manager->SetExtendedBorders(extended);
        TBorderedForm f(scene.manager.get());
        ASSERT_EQ(f.BorderWnd() != nullptr, extended);
        f.provider->FCommonData->BGChanged = true;
        f.provider->RedrawNonClientArea();
        const TRect icon = f.provider->FIconRect;
        ASSERT_GT(icon.Width(), 4);
        auto iconPixels = [&] {
            std::vector<COLORREF> pixels;
            testing_support::PumpMessages();
            RECT image{};
            GetWindowRect(extended ? f.BorderWnd() : f.Wnd(), &image);
            const TWindowDC dc(nullptr);
            for (int y = icon.top; y < icon.bottom; ++y)
                for (int x = icon.left; x < icon.right; ++x)
                    pixels.push_back(GetPixel(dc.Get(), image.left + x, image.top + y));
            return pixels;
        };
        const std::vector<COLORREF> shown = iconPixels();
        // Both switches: the provider's and the title icon's own.
        TsTitleIcon* titleIcon = TitleIconOf(f.provider);
        ASSERT_NE(titleIcon, nullptr);
        const struct {
            const char* Name;
            std::function<void(bool)> Show;
        } roads[] = {
            {"ShowAppIcon", [&](bool On) { f.provider->SetBoolProp(2, On); }},
            {"TitleIcon.Visible", [&](bool On) { titleIcon->SetVisible(On); }},
        };
        for (const auto& road : roads) {
            SCOPED_TRACE(road.Name);
            road.Show(false);
            EXPECT_NE(iconPixels(), shown) << "the icon left the title";
            road.Show(true);
            EXPECT_EQ(iconPixels(), shown) << "and came back";
        }
    }
}

// The title band is painted in both border modes: in mode 1 over the
// skin's extended border, after it.
TEST(BorderWindow, TheTitleBandShowsInBothBorderModes)
{
    for (const char* skin : {"Borders", "BordersMode1"}) {
        SCOPED_TRACE(skin);
        TBorderScene scene(skin);
        TBorderedForm f(scene.manager.get());
        ASSERT_NE(f.Border(), nullptr);
        f.provider->FormActive = true;
        f.provider->FCommonData->BGChanged = true;
        f.Border()->UpdateExBordersPos(true, 255);
        TBitmap* cache = f.provider->FCommonData->FCacheBmp;
        const TRect S = f.provider->ShadowSize();
        const int middle = S.top + f.provider->CaptionHeight(true) / 2;
        EXPECT_EQ(GetPixel(cache->GetCanvas()->GetHandle(), cache->GetWidth() / 2, middle), RGB(0x60, 0x70, 0x30));
    }
}

// ---------------------------------------------------------------------------
TEST(BorderWindow, HitTestsAsATableOfPoints)
{
    TBorderScene scene;
    TBorderedForm f(scene.manager.get());
    f.provider->SetGripMode(gmRightBottom);
    auto* buttons = TitleButtonsOf(f.provider);
    buttons->Add()->Visible = false;
    buttons->Add();
    f.provider->FCommonData->BGChanged = true;
    f.Border()->UpdateExBordersPos(true, 255);
    TsSkinProvider* p = f.provider;
    TBitmap* cache = p->FCommonData->FCacheBmp;
    const int W = cache->GetWidth(), H = cache->GetHeight();
    auto centre = [](const TRect& R) { return POINT{(R.left + R.right) / 2, (R.top + R.bottom) / 2}; };
    const POINT close = centre(p->ButtonClose.cpRect), max = centre(p->ButtonMax.cpRect),
                min = centre(p->ButtonMin.cpRect), user = centre(buttons->Items(1)->Data.cpRect);
    const struct {
        const char* Case;
        int X, Y, Code;
    } rows[] = {
        {"close", close.x, close.y, HTCLOSE},
        {"maximise", max.x, max.y, HTMAXBUTTON},
        {"minimise", min.x, min.y, HTMINBUTTON},
        {"second user button, the first hidden", user.x, user.y, 1001},
        {"caption", W / 2, 14, HTCAPTION},
        {"icon", (p->FIconRect.left + p->FIconRect.right) / 2, (p->FIconRect.top + p->FIconRect.bottom) / 2,
         HTSYSMENU},
        {"left band", 6, H / 2, HTLEFT},
        {"right band", W - 6, H / 2, HTRIGHT},
        {"top band", W / 2, 6, HTTOP},
        {"bottom band", W / 2, H - 6, HTBOTTOM},
        {"top-left corner", 6, 6, HTTOPLEFT},
        {"bottom-right corner", W - 6, H - 6, HTBOTTOMRIGHT},
        {"grip", W - 10 - 6 - 3, H - 10 - 6 - 3, HTBOTTOMRIGHT},
        {"outer shadow", 1, H / 2, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        EXPECT_EQ(f.Hit(row.X, row.Y), row.Code);
        const POINT s = f.At(row.X, row.Y);
        const LRESULT nc = SendMessageW(f.BorderWnd(), WM_NCHITTEST, 0, MAKELPARAM(s.x, s.y));
        EXPECT_EQ(nc, row.Code == -1 ? HTTRANSPARENT : HTOBJECT);
    }
    // A disabled owner is a plain picture.
    EnableWindow(f.Wnd(), FALSE);
    EXPECT_EQ(f.Hit(close.x, close.y), -1);
    EXPECT_EQ(f.Hit(W / 2, 14), -1);
    EnableWindow(f.Wnd(), TRUE);
    // Maximised: no resize zones.
    f.form->SetWindowState(wsMaximized);
    testing_support::PumpMessages();
    const RECT r = f.BorderRect();
    EXPECT_NE(f.Hit(W / 2, (r.bottom - r.top) - 11), HTBOTTOM);
}

// Real input: the mouse pressed on the border window's caption and dragged.
// The system's move loop runs inside the press; a timer of this thread moves
// the mouse and lets go while it runs.
namespace {

POINT dragTarget{};
int dragStep = 0;

using real_drag::SendMouseInput;

void CALLBACK DragTimerProc(HWND, UINT, UINT_PTR Id, DWORD)
{
    ++dragStep;
    if (dragStep == 2)
        SendMouseInput(MOUSEEVENTF_MOVE, POINT{dragTarget.x - 20, dragTarget.y - 15});
    else if (dragStep == 4)
        SendMouseInput(MOUSEEVENTF_MOVE, dragTarget);
    else if (dragStep == 7) {
        SendMouseInput(MOUSEEVENTF_LEFTUP);
        KillTimer(nullptr, Id);
    }
}

void WaitFor(bool (*Done)())
{
    for (int i = 0; i < 400 && !Done(); ++i) {
        testing_support::PumpMessages();
        Sleep(5);
    }
    testing_support::PumpMessages();
}

} // namespace

TEST(BorderWindow, ACaptionDragMovesTheFormAndTheBorderFollows)
{
    TBorderScene scene;
    TBorderedForm f(scene.manager.get());
    RECT before{};
    GetWindowRect(f.Wnd(), &before);
    const RECT border = f.BorderRect();
    const POINT start = f.At((border.right - border.left) / 2, 14);
    SendMouseInput(MOUSEEVENTF_MOVE, start);
    static POINT wanted;
    wanted = start;
    WaitFor([] {
        POINT p{};
        GetCursorPos(&p);
        return p.x == wanted.x && p.y == wanted.y;
    });
    ASSERT_EQ(WindowFromPoint(start), f.BorderWnd()) << "the caption belongs to the border window";
    dragTarget = POINT{start.x + 40, start.y + 30};
    dragStep = 0;
    SetTimer(nullptr, 0, 40, DragTimerProc);
    SendMouseInput(MOUSEEVENTF_LEFTDOWN);
    WaitFor([] { return dragStep >= 7 && !(GetAsyncKeyState(VK_LBUTTON) & 0x8000); });
    RECT after{};
    GetWindowRect(f.Wnd(), &after);
    EXPECT_EQ(after.left - before.left, 40);
    EXPECT_EQ(after.top - before.top, 30);
    const RECT moved = f.BorderRect();
    EXPECT_EQ(after.left - moved.left, f.Border()->OffsetX()) << "the border follows";
    EXPECT_EQ(after.top - moved.top, f.Border()->OffsetY());
}

TEST(BorderWindow, AClickOnTheOuterShadowReachesTheWindowBelow)
{
    TBorderScene scene;
    struct TBelow : TForm {
        using TForm::TForm;
        int Clicks = 0;
        void WndProc(TMessage& Message) override
        {
            if (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_NCLBUTTONDOWN)
                ++Clicks;
            TForm::WndProc(Message);
        }
    };
    TOwned<TBelow> below(New<TBelow>(nullptr));
    below->SetBorderStyle(bsNone);
    below->SetBounds(100, 100, 500, 400);
    below->Show();
    TBorderedForm f(scene.manager.get());
    const RECT r = f.BorderRect();
    const POINT shadow = f.At(1, (r.bottom - r.top) / 2);
    SendMouseInput(MOUSEEVENTF_MOVE, shadow);
    static POINT wanted;
    wanted = shadow;
    WaitFor([] {
        POINT p{};
        GetCursorPos(&p);
        return p.x == wanted.x && p.y == wanted.y;
    });
    SendMouseInput(MOUSEEVENTF_LEFTDOWN);
    WaitFor([] { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; });
    SendMouseInput(MOUSEEVENTF_LEFTUP);
    WaitFor([] { return !(GetAsyncKeyState(VK_LBUTTON) & 0x8000); });
    EXPECT_GE(below->Clicks, 1);
}

// The pointer that went from the shadow onto the form leaves no hole in the
// shadow: the form's mouse entry gives the border window its whole region.
TEST(BorderWindow, TheMouseEnteringTheFormMendsTheShadowsRegion)
{
    // The real pointer stays off the border window: over its shadow it would
    // cut the pixel under it itself.
    POINT start{};
    GetCursorPos(&start);
    SetCursorPos(0, 0);
    const TScopeExit back([&] { SetCursorPos(start.x, start.y); });
    TBorderScene scene;
    TBorderedForm f(scene.manager.get());
    const RECT r = f.BorderRect();
    const int H = r.bottom - r.top;
    ASSERT_TRUE(f.InBorderRegion(1, H / 2));
    SendMessageW(f.BorderWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(1, H / 2));
    ASSERT_FALSE(f.InBorderRegion(1, H / 2)) << "the pixel under the mouse lets the input through";
    f.form->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_TRUE(f.InBorderRegion(1, H / 2));
}

// Wherever the pointer goes from the hole it cut in the shadow, the hole is
// mended, though only the form's client area tells the border window so.
TEST(BorderWindow, ThePointerLeavingTheShadowLeavesNoHoleBehind)
{
    enum TWhere { ChildAtTheEdge, Title, OffOurWindows };
    struct TCase {
        const char* Name;
        TWhere Where;
    } const cases[] = {{"a child covering the form", ChildAtTheEdge},
                       {"the title", Title},
                       {"off our windows", OffOurWindows}};
    const testing_support::TPointerKept kept;
    for (const TCase& c : cases) {
        TBorderScene scene;
        TBorderedForm f(scene.manager.get());
        auto* child = New<TPanel>(f.form.get());
        child->SetAlign(alClient);
        child->SetParent(f.form.get());
        testing_support::PumpMessages();
        const RECT r = f.BorderRect();
        const int W = r.right - r.left, H = r.bottom - r.top;
        const TRect S = f.provider->ShadowSize();
        const POINT hole = f.At(1, H / 2);
        SetCursorPos(hole.x, hole.y);
        SendMessageW(f.BorderWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(1, H / 2));
        ASSERT_FALSE(f.InBorderRegion(1, H / 2)) << c.Name;
        const POINT to = c.Where == ChildAtTheEdge ? f.At(W / 2, H / 2)
                         : c.Where == Title        ? f.At(W / 2, S.top + 4)
                                                   : POINT{r.left - 40, r.top - 40};
        SetCursorPos(to.x, to.y);
        // A timer of the same period started after the move: by its third
        // tick any watch of the pointer has looked at least twice.
        const TWindowTimer clock(child->GetHandle(), 1, 100);
        for (int ticks = 0; ticks < 3 && !f.InBorderRegion(1, H / 2);) {
            MSG msg;
            if (GetMessageW(&msg, nullptr, 0, 0) <= 0)
                break;
            if (msg.message == WM_TIMER && msg.hwnd == child->GetHandle() && msg.wParam == clock.Id()) {
                ++ticks;
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        EXPECT_TRUE(f.InBorderRegion(1, H / 2)) << c.Name;
    }
}

TEST(BorderWindow, DoubleClicksOnTheSideEdgesStretchAndRestore)
{
    TBorderScene scene;
    TBorderedForm f(scene.manager.get());
    TRect work;
    GetFormWorkArea(f.form.get(), work);
    const RECT r = f.BorderRect();
    const int H = r.bottom - r.top;
    const POINT left = f.At(6, H / 2);
    SendMessageW(f.BorderWnd(), WM_NCLBUTTONDBLCLK, HTOBJECT, MAKELPARAM(left.x, left.y));
    testing_support::PumpMessages();
    const int extra = f.Border()->ExtraBorderWidth();
    EXPECT_EQ(f.form->GetLeft(), work.left + extra);
    EXPECT_EQ(f.form->GetWidth(), work.Width() - 2 * extra);
    EXPECT_TRUE(f.provider->GetFormState() & 0x8000);
    const RECT r2 = f.BorderRect();
    const POINT right = f.At(r2.right - r2.left - 6, H / 2);
    SendMessageW(f.BorderWnd(), WM_NCLBUTTONDBLCLK, HTOBJECT, MAKELPARAM(right.x, right.y));
    testing_support::PumpMessages();
    EXPECT_EQ(f.form->GetLeft(), 160);
    EXPECT_EQ(f.form->GetWidth(), 300);
    EXPECT_FALSE(f.provider->GetFormState() & 0x8000);
}

// ---------------------------------------------------------------------------
// Window states, each checked by the border window and the region.
TEST(BorderWindow, FollowsTheFormsWindowStates)
{
    TBorderScene scene;
    TBorderedForm f(scene.manager.get());
    auto visible = [&] { return f.BorderWnd() && IsWindowVisible(f.BorderWnd()); };
    auto placed = [&] {
        RECT form{}, border = f.BorderRect();
        GetWindowRect(f.Wnd(), &form);
        return form.left - border.left == f.Border()->OffsetX() && form.top - border.top == f.Border()->OffsetY();
    };
    ASSERT_TRUE(visible());

    SendMessageW(f.Wnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Another title"));
    testing_support::PumpMessages();
    EXPECT_TRUE(visible());
    EXPECT_TRUE(placed());

    f.form->Hide();
    testing_support::PumpMessages();
    EXPECT_FALSE(visible()) << "a hidden form keeps no border window";
    f.form->Show();
    testing_support::PumpMessages();
    EXPECT_TRUE(visible());
    EXPECT_TRUE(placed());

    SendMessageW(f.Wnd(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    testing_support::PumpMessages();
    EXPECT_TRUE(IsZoomed(f.Wnd()));
    EXPECT_TRUE(visible());
    EXPECT_FALSE(f.InBorderRegion(1, 40));
    SendMessageW(f.Wnd(), WM_SYSCOMMAND, SC_RESTORE, 0);
    testing_support::PumpMessages();
    EXPECT_FALSE(IsZoomed(f.Wnd()));
    EXPECT_TRUE(visible());
    EXPECT_TRUE(placed());
    EXPECT_TRUE(f.InBorderRegion(1, 40));

    SendMessageW(f.Wnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    testing_support::PumpMessages();
    EXPECT_TRUE(IsIconic(f.Wnd()));
    EXPECT_FALSE(visible()) << "no border beside a minimised form";
    SendMessageW(f.Wnd(), WM_SYSCOMMAND, SC_RESTORE, 0);
    testing_support::PumpMessages();
    EXPECT_TRUE(visible());
    EXPECT_TRUE(placed());

    // Redraw off twice, on once: the frame output stays locked.
    f.provider->LockCount = 0;
    SendMessageW(f.Wnd(), WM_SETREDRAW, FALSE, 0);
    SendMessageW(f.Wnd(), WM_SETREDRAW, FALSE, 0);
    SendMessageW(f.Wnd(), WM_SETREDRAW, TRUE, 0);
    EXPECT_EQ(f.provider->LockCount, 1);
    SendMessageW(f.Wnd(), WM_SETREDRAW, TRUE, 0);
    EXPECT_EQ(f.provider->LockCount, 0);
}

// The maximised place is asked before the form is maximised: a normal form
// and a maximised one get the same answer, below the maximised title (28).
TEST(BorderWindow, MaximisedSizeLeavesRoomForTheExtendedTitle)
{
    TBorderScene scene;
    TBorderedForm f(scene.manager.get());
    TRect work;
    GetFormWorkArea(f.form.get(), work);
    const int a = GetSystemMetrics(SM_CXFRAME);
    const int t = std::max(0, 28 - GetSystemMetrics(SM_CYCAPTION) - 4);
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        if (maximised) {
            SendMessageW(f.Wnd(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
            testing_support::PumpMessages();
            ASSERT_TRUE(IsZoomed(f.Wnd()));
        }
        MINMAXINFO info{};
        SendMessageW(f.Wnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(info.ptMaxPosition.x, -a);
        EXPECT_EQ(info.ptMaxPosition.y, t - a);
        EXPECT_EQ(info.ptMaxSize.x, 2 * a + work.Width());
        EXPECT_EQ(info.ptMaxSize.y, 2 * a + work.Height() - t);
    }
}

// The skin's title height of a maximised window is its maximised one, when
// the skin gives one, for every reader; the caption's centre line and its
// text follow it. A damaged skin's heights are taken within their bound:
// two heights both beyond it are one height, and the text stays in place.
TEST(BorderWindow, AMaximisedWindowTakesTheSkinsMaximisedTitleHeight)
{
    TBorderScene scene;   // title 34, maximised 28
    TBorderedForm f(scene.manager.get());
    f.form->SetCaption(L"Title text");
    TsSkinDataValues& skin = scene.manager->CommonSkinData;
    const TsSkinDataValues saved = skin;
    const TScopeExit back([&] { skin = saved; });
    skin.ExCenterOffs = 3;
    // The top row of the title text (title font #E0E000 active, #00E0E0
    // inactive) in the form image, -1 when none is there.
    auto textTop = [&] {
        f.provider->FCommonData->BGChanged = true;
        f.provider->PaintAll();
        TBitmap* cache = f.provider->FCommonData->FCacheBmp;
        GdiFlush();
        const TPixelRows rows = cache ? PixelRows32(cache) : TPixelRows();
        if (!rows)
            return -1;
        // Between the icon and the caption buttons.
        const int from = std::max<int>(0, f.provider->FIconRect.right);
        const int to = std::min<int>(cache->GetWidth(), f.provider->ButtonMin.cpRect.left);
        for (int y = 0; y < cache->GetHeight(); ++y)
            for (int x = from; x < to; ++x) {
                const uint32_t c = rows.Row(y)[x];   // 0xAARRGGBB
                const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                if (g > 0xD0 && ((r > 0xD0 && b < 0x30) || (r < 0x30 && b > 0xD0)))
                    return y;
            }
        return -1;
    };
    const struct {
        const char* Name;
        bool Maximised;
        int Title, Max;   // as the skin has them
        int Expected;     // the title height of the window's state
        int ExpectedMax;  // the maximised title height
        bool CentreOffset;   // the skin's centre offset applies
    } rows[] = {
        {"normal", false, 34, 28, 34, 28, true},
        {"maximised", true, 34, 28, 28, 28, false},
        {"maximised, no maximised height in the skin", true, 34, 0, 34, 34, true},
        {"maximised, both heights beyond the bound", true, 100000, 300, MaxExtendedSize, MaxExtendedSize, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        if (row.Maximised != (IsZoomed(f.Wnd()) != FALSE)) {
            SendMessageW(f.Wnd(), WM_SYSCOMMAND, row.Maximised ? SC_MAXIMIZE : SC_RESTORE, 0);
            testing_support::PumpMessages();
        }
        ASSERT_EQ(IsZoomed(f.Wnd()) != FALSE, row.Maximised);
        skin.ExTitleHeight = row.Title;
        skin.ExMaxHeight = row.Max;
        // The provider's readers and the border window's agree: without a
        // maximised height the skin keeps its title height.
        EXPECT_EQ(f.provider->SkinTitleHeight(false), row.Expected);
        EXPECT_EQ(f.provider->SkinTitleHeight(true), row.ExpectedMax);
        if (f.Border())
            EXPECT_EQ(f.Border()->SkinTitleHeight(), row.Expected);
        f.provider->CalcItems();
        const int centre = f.provider->FHeaderHeight - row.Expected / 2 + (row.Maximised ? 2 : 0) +
                           (row.CentreOffset ? skin.ExCenterOffs : 0);
        EXPECT_EQ(f.provider->VCenter, centre);
    }
    // Maximised, the text of the damaged skin stands where a skin whose two
    // heights are the bound itself puts it.
    const int damaged = textTop();
    EXPECT_GE(damaged, 0) << "the title text is in the image";
    skin.ExTitleHeight = skin.ExMaxHeight = MaxExtendedSize;
    f.provider->CalcItems();
    EXPECT_EQ(damaged, textTop());
    f.form->SetCaption(L"");
    EXPECT_EQ(textTop(), -1) << "what is found is the text";
}

// The caption's alignment shows at once: the title text moves without
// waiting for another repaint of the frame.
TEST(BorderWindow, ACaptionAlignmentShowsAtOnce)
{
    TBorderScene scene;
    scene.manager->SetExtendedBorders(false);
    TBorderedForm f(scene.manager.get());
    f.form->SetCaption(L"Title text");
    f.provider->FCommonData->BGChanged = true;
    f.provider->RedrawNonClientArea();
    testing_support::PumpMessages();
    auto titleRow = [&] {
        testing_support::PumpMessages();
        RECT w{};
        GetWindowRect(f.Wnd(), &w);
        const TWindowDC dc(nullptr);
        // A first read is a round trip to the display (see CaptionPixel).
        GetPixel(dc.Get(), w.left, w.top);
        MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, 0);
        std::vector<COLORREF> row;
        for (int x = 0; x < w.right - w.left; ++x)
            row.push_back(GetPixel(dc.Get(), w.left + x, w.top + f.provider->VCenter));
        return row;
    };
    const std::vector<COLORREF> left = titleRow();
    f.provider->SetCaptionAlignment(taRightJustify);
    EXPECT_EQ(f.provider->FCaptionAlignment, taRightJustify);
    // Painted from a new image before any message ran; the screen shows it
    // once the platform has passed the window's picture on.
    EXPECT_FALSE(f.provider->FCommonData->BGChanged);
    EXPECT_NE(titleRow(), left) << "the text moved";
    f.provider->SetCaptionAlignment(taLeftJustify);
    EXPECT_EQ(titleRow(), left);
}

TEST(BorderWindow, TheSystemMinimiseAnimationComesBackEvenWhenOnResizeRaises)
{
    TBorderScene scene;
    TBorderedForm f(scene.manager.get());
    const bool saved = IsMinAnimationOn();
    SetMinAnimation(true);
    // Wine may keep the setting off whatever it is told: then "unchanged" is off.
    const bool before = IsMinAnimationOn();
    f.form->OnResize = [](TObject*) { throw Exception(L"resize failed"); };
    SendMessageW(f.Wnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    testing_support::PumpMessages();
    EXPECT_TRUE(IsIconic(f.Wnd()));
    EXPECT_EQ(IsMinAnimationOn(), before);
    SendMessageW(f.Wnd(), WM_SYSCOMMAND, SC_RESTORE, 0);
    testing_support::PumpMessages();
    EXPECT_EQ(IsMinAnimationOn(), before);
    EXPECT_TRUE(IsWindowVisible(f.Wnd())) << "the form stays visible";
    f.form->OnResize = nullptr;
    SetMinAnimation(saved);
}

TEST(BorderWindow, ADamagedSkinGivesBoundedSizes)
{
    TBorderScene scene("BordersDamaged");
    TBorderedForm f(scene.manager.get());
    const TRect S = f.provider->ShadowSize();
    for (LONG side : {S.left, S.top, S.right, S.bottom}) {
        EXPECT_GE(side, 0);
        EXPECT_LE(side, MaxExtendedSize);
    }
    if (f.Border()) {
        EXPECT_GE(f.Border()->SkinBorderWidth(), 0);
        EXPECT_LE(f.Border()->SkinTitleHeight(), MaxExtendedSize);
        TBitmap* cache = f.provider->FCommonData->FCacheBmp;
        if (cache) {
            EXPECT_LE(cache->GetWidth(), 300 + 4 * MaxExtendedSize);
            EXPECT_LE(cache->GetHeight(), 200 + 4 * MaxExtendedSize);
        }
        // Every reader of the title height takes the same bounded value, and
        // the maximised place it gives stays on the work area.
        EXPECT_EQ(f.provider->SkinTitleHeight(false), f.Border()->SkinTitleHeight());
        EXPECT_GE(f.provider->SkinTitleHeight(true), 0);
        EXPECT_LE(f.provider->SkinTitleHeight(true), MaxExtendedSize);
        TRect work;
        GetFormWorkArea(f.form.get(), work);
        MINMAXINFO info{};
        SendMessageW(f.Wnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        EXPECT_LE(info.ptMaxPosition.y, MaxExtendedSize);
        EXPECT_GE(info.ptMaxSize.y, work.Height() - MaxExtendedSize);
        SendMessageW(f.Wnd(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        testing_support::PumpMessages();
        EXPECT_EQ(f.provider->SkinTitleHeight(true), f.Border()->SkinTitleHeight()) << "maximised";
        EXPECT_EQ(f.provider->SkinTitleHeight(false), f.Border()->SkinTitleHeight()) << "maximised";
    }
}

// ---------------------------------------------------------------------------
// Sent as the library sends.
LRESULT Command(HWND Wnd, int Code, LPARAM LParam = 0)
{
    return LibraryCommand(Wnd, Code, LParam);
}

TEST(ProviderCommands, AnswersOfSkinnedAndUnskinnedProviders)
{
    TBorderScene scene;
    TBorderedForm f(scene.manager.get());
    HWND wnd = f.Wnd();
    EXPECT_EQ(Command(wnd, SKC_QUERY_HANDLED), 1);
    EXPECT_EQ(Command(wnd, SKC_QUERY_PROVIDER), reinterpret_cast<LRESULT>(f.provider));
    EXPECT_EQ(Command(wnd, SKC_QUERY_APPLICATION), reinterpret_cast<LRESULT>(Application));
    EXPECT_EQ(Command(wnd, SKC_QUERY_CLIENT_OFFSET), MAKELONG(f.provider->OffsetX(), f.provider->OffsetY()));
    EXPECT_EQ(Command(wnd, SKC_QUERY_SCALE), f.provider->FCommonData->ScalePercent);
    f.provider->AllowScale = false;
    EXPECT_EQ(Command(wnd, SKC_QUERY_SCALE), -1);
    f.provider->AllowScale = true;
    EXPECT_EQ(Command(wnd, SKC_QUERY_SKIN_DATA), 0) << "no answer";
    // A scale of 0 or less is ignored.
    const int scale = f.provider->FCommonData->ScalePercent;
    Command(wnd, SKC_SET_SCALE, 0);
    Command(wnd, SKC_SET_SCALE, -100);
    EXPECT_EQ(f.provider->FCommonData->ScalePercent, scale);

    // The same from another thread: nothing is answered.
    std::atomic<bool> done{false};
    std::atomic<LRESULT> answer{-5};
    std::thread other([&] {
        DWORD_PTR result = 0;
        SendMessageTimeoutW(wnd, SkinCommandMessage, SkinCommandWParam(SKC_QUERY_PROVIDER), 0, SMTO_NORMAL, 5000,
                            &result);
        answer = static_cast<LRESULT>(result);
        done = true;
    });
    for (int i = 0; i < 2000 && !done; ++i) {
        testing_support::PumpMessages();
        Sleep(2);
    }
    other.join();
    EXPECT_EQ(answer.load(), 0);

    // An unskinned provider still names itself.
    TOwned<TForm> plain(New<TForm>(nullptr));
    plain->SetBounds(40, 40, 200, 150);
    plain->Show();
    auto* unskinned = New<TsSkinProvider>(plain.get());
    EXPECT_EQ(Command(plain->GetHandle(), SKC_QUERY_PROVIDER), reinterpret_cast<LRESULT>(unskinned));
    EXPECT_EQ(Command(plain->GetHandle(), SKC_QUERY_HANDLED), 1);
    EXPECT_EQ(Command(plain->GetHandle(), SKC_QUERY_SKIN_DATA), 0);
}

TEST(ProviderCommands, BackgroundBeforeTheBorderWindowExistsIsNotAnswered)
{
    TBorderScene scene;
    TBorderedForm f(scene.manager.get());
    f.provider->UpdateExtBorders(false);
    ASSERT_EQ(f.provider->BorderForm, nullptr);
    f.provider->FCommonData->BGChanged = true;
    f.provider->FCommonData->FUpdating = false;
    TacBGRequest request;
    EXPECT_EQ(Command(f.Wnd(), SKC_QUERY_BACKGROUND, reinterpret_cast<LPARAM>(&request)), 0);
    EXPECT_EQ(request.BgKind, bgNone);
}

TEST(ProviderCommands, SkinRemovedBringsTheStandardFrameBack)
{
    TBorderScene scene;
    TBorderedForm f(scene.manager.get());
    ASSERT_NE(f.Border(), nullptr);
    Command(f.Wnd(), SKC_SKIN_REMOVED, reinterpret_cast<LPARAM>(scene.manager.get()));
    testing_support::PumpMessages();
    EXPECT_EQ(f.provider->BorderForm, nullptr);
    const TRegionHandle region(CreateRectRgn(0, 0, 0, 0));
    EXPECT_EQ(GetWindowRgn(f.Wnd(), region.Get()), ERROR) << "no region";
    EXPECT_EQ(reinterpret_cast<HBRUSH>(GetClassLongPtrW(f.Wnd(), GCLP_HBRBACKGROUND)), GetSysColorBrush(COLOR_BTNFACE));
    EXPECT_TRUE(GetWindowLongW(f.Wnd(), GWL_STYLE) & WS_SYSMENU);
}

// ---------------------------------------------------------------------------
TEST(ProviderClientPainting, EraseAndPrintFromTheFormImage)
{
    TBorderScene scene;
    TBorderedForm f(scene.manager.get());
    // An opaque child: its area is its own.
    auto* child = New<TSkinnedBox>(f.form.get());
    child->SetParent(f.form.get());
    child->SetBounds(100, 50, 60, 40);
    child->HandleNeeded();
    testing_support::PumpMessages();
    f.provider->FCommonData->BGChanged = true;
    f.provider->PaintAll();
    const COLORREF formColor = f.provider->FormActive ? RGB(0x30, 0x40, 0x70) : RGB(0x20, 0x30, 0x60);
    const int cw = f.form->GetClientWidth(), ch = f.form->GetClientHeight();
    TOwned<TBitmap> bmp(MakeBitmap32(cw, ch));
    HDC dc = bmp->GetCanvas()->GetHandle();
    auto fill = [&] {
        const TBrushHandle magenta(CreateSolidBrush(RGB(255, 0, 255)));
        RECT all{0, 0, cw, ch};
        FillRect(dc, &all, magenta.Get());
    };
    fill();
    EXPECT_EQ(SendMessageW(f.Wnd(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    EXPECT_EQ(GetPixel(dc, 20, 20), formColor);
    EXPECT_EQ(GetPixel(dc, 130, 70), RGB(255, 0, 255)) << "the child's area is left alone";
    // The same DC twice: the image whole, children included.
    fill();
    EXPECT_EQ(SendMessageW(f.Wnd(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dc)), 1);
    EXPECT_EQ(GetPixel(dc, 20, 20), formColor);
    EXPECT_EQ(GetPixel(dc, 130, 70), formColor);
    // WM_PRINT with PRF_ERASEBKGND erases.
    fill();
    SendMessageW(f.Wnd(), WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_ERASEBKGND);
    EXPECT_EQ(GetPixel(dc, 20, 20), formColor);
    // PrintWindow: the client in the skin's colour.
    const TOwned<TBitmap> printed = Printed(f.Wnd());
    RECT wr{};
    GetWindowRect(f.Wnd(), &wr);
    POINT origin{0, 0};
    ClientToScreen(f.Wnd(), &origin);
    EXPECT_EQ(PixelAt(printed.get(), origin.x - wr.left + 20, origin.y - wr.top + 20), formColor);
}

// Shown with the form effects: during OnShow the form is layered at alpha 0
// with its children not redrawing; it ends opaque with its children
// redrawing, also when its own OnShow raises.
void ShowAndCheck(bool Raising)
{
    TBorderScene scene;
    TBorderedForm f(scene.manager.get());
    auto* panel = New<TSkinnedBox>(f.form.get());
    panel->SetParent(f.form.get());
    panel->SetBounds(10, 10, 60, 40);
    panel->HandleNeeded();
    f.form->Hide();
    testing_support::PumpMessages();
    // Long enough for the show effect to run.
    scene.manager->AnimEffects()->FormShow->Time = 100;
    bool layeredInShow = false, childStoppedInShow = false;
    f.form->OnShow = [&](TObject*) {
        layeredInShow = (GetWindowLongW(f.Wnd(), GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
        // Redraw off takes a window's WS_VISIBLE away; on gives it back.
        childStoppedInShow = (GetWindowLongW(panel->GetHandle(), GWL_STYLE) & WS_VISIBLE) == 0;
        if (Raising)
            throw Exception(L"show failed");
    };
    // The form reports its OnShow's exception through the application; a
    // handler here instead of the default error box, which would wait for
    // an answer.
    std::wstring reported;
    const TExceptionEvent savedHandler = Application->OnException;
    Application->OnException = [&](TObject*, const Exception& E) { reported = E.Message(); };
    const TScopeExit restoreHandler([&] { Application->OnException = savedHandler; });
    f.form->Show();
    testing_support::PumpMessages();
    EXPECT_TRUE(layeredInShow);
    EXPECT_TRUE(childStoppedInShow);
    EXPECT_EQ(reported, Raising ? L"show failed" : L"");
    EXPECT_FALSE(GetWindowLongW(f.Wnd(), GWL_EXSTYLE) & WS_EX_LAYERED) << "opaque";
    EXPECT_TRUE(IsWindowVisible(f.Wnd()));
    EXPECT_FALSE(f.provider->FInAnimation);
    EXPECT_FALSE(f.provider->fAnimating);
    EXPECT_TRUE(GetWindowLongW(panel->GetHandle(), GWL_STYLE) & WS_VISIBLE) << "the child redraws";
    f.form->OnShow = nullptr;
}

TEST(ProviderClientPainting, AShownFormEndsOpaqueWithItsChildrenRedrawing)
{
    ShowAndCheck(false);
}

TEST(ProviderClientPainting, AFormWhoseOnShowRaisesEndsOpaque)
{
    ShowAndCheck(true);
}

// ---------------------------------------------------------------------------
TEST(ProviderPreview, EditorMessagesAndCopiedBlocks)
{
    TBorderScene scene;
    TBorderedForm f(scene.manager.get());
    HWND wnd = f.Wnd();
    EXPECT_EQ(SendMessageW(wnd, SkinEditorMessage, 4, 0), 1);
    EXPECT_EQ(SendMessageW(wnd, SkinEditorMessage, 2, 0), 0);
    EXPECT_EQ(SendMessageW(wnd, SkinEditorMessage, 3, 0), 0);

    const HWND savedTarget = PreviewWnd;
    std::vector<Byte> block(SkinPreviewBlockSize + 10, 0x5A);
    const DWORD magic = SkinEditorMessage;
    std::memcpy(block.data(), &magic, sizeof(magic));
    auto send = [&](const void* Data, DWORD Size) {
        SkinPreviewBuffer.clear();
        COPYDATASTRUCT cds{0, Size, const_cast<void*>(Data)};
        SendMessageW(wnd, WM_COPYDATA, 7, reinterpret_cast<LPARAM>(&cds));
        return !SkinPreviewBuffer.empty();
    };
    PreviewWnd = nullptr;
    EXPECT_FALSE(send(block.data(), SkinPreviewBlockSize)) << "not the preview target";
    PreviewWnd = wnd;
    EXPECT_FALSE(send(block.data(), 100)) << "short";
    EXPECT_FALSE(send(nullptr, 0)) << "empty";
    std::vector<Byte> wrong = block;
    wrong[1] = 0;   // 0xA400 is stored low byte first
    EXPECT_FALSE(send(wrong.data(), SkinPreviewBlockSize)) << "wrong magic";
    EXPECT_TRUE(send(block.data(), static_cast<DWORD>(block.size())));
    EXPECT_EQ(SkinPreviewBuffer.size(), SkinPreviewBlockSize);
    EXPECT_TRUE(OwnPostWaiting(Application->GetHandle(), SkinCommandMessage, SkinCommandMessage));
    PreviewWnd = savedTarget;
    // The apply finds no block.
    SkinPreviewBuffer.clear();
    DeliverOwnPosts();

    // wParam 1 closes the form.
    SendMessageW(wnd, SkinEditorMessage, 1, 0);
    testing_support::PumpMessages();
    EXPECT_FALSE(IsWindowVisible(wnd));
}

TEST(BorderWindow, NoWindowOrGdiObjectIsLeft)
{
    TBorderScene scene;
    const auto round = [&scene] {
        TBorderedForm f(scene.manager.get());
        SendMessageW(f.Wnd(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        SendMessageW(f.Wnd(), WM_SYSCOMMAND, SC_RESTORE, 0);
        f.form->Hide();
        f.form->Show();
        testing_support::PumpMessages();
    };
    // The first round makes what the library keeps for good.
    round();
    testing_support::PumpMessages();
    const DWORD gdi = testing_support::GdiObjectCount(), user = testing_support::UserObjectCount();
    for (int i = 0; i < 3; ++i)
        round();
    testing_support::PumpMessages();
    EXPECT_EQ(testing_support::GdiObjectCount(), gdi);
    EXPECT_EQ(testing_support::UserObjectCount(), user);
}
