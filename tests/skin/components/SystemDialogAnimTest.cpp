// The animations of a skinned system dialog: its title buttons fade in and
// out in their own layered windows, it shows and hides through a layered
// copy of its image, and a drag by the caption fades it and leaves it whole.
#include "DialogScene.h"

#include <atomic>
#include "RealDrag.h"
#include "ScopeExit.h"
#include "sGraphUtils.h"

using namespace dialog_scene;

namespace {

constexpr DWORD BoxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// Colours of the "Dialog" test skin (0x00RRGGBB).
constexpr Cardinal TitleActive = 0x607030;
constexpr Cardinal CloseNormal = 0xE00000;

Cardinal ScreenPixelAt(int X, int Y)
{
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, X, Y);
    ReleaseDC(nullptr, screen);
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

TPoint Middle(const TRect& R)
{
    return TPoint((R.left + R.right) / 2, (R.top + R.bottom) / 2);
}

LPARAM ScreenPoint(HWND Wnd, const TPoint& WindowPoint)
{
    RECT r;
    GetWindowRect(Wnd, &r);
    return MAKELPARAM(r.left + WindowPoint.x, r.top + WindowPoint.y);
}

bool Layered(HWND Wnd)
{
    return (GetWindowLongW(Wnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
}

// Pumps until Done holds, at most Rounds times; answers Done.
template <class F>
bool PumpUntil(F Done, int Rounds = 400)
{
    for (int i = 0; i < Rounds && !Done(); ++i) {
        testing_support::PumpMessages();
        Sleep(5);
    }
    return Done();
}

// The windows the thread creates while a recorder lives.
std::vector<HWND>* CreatedWindows = nullptr;
LRESULT CALLBACK RecordCreation(int Code, WPARAM WParam, LPARAM LParam)
{
    if (Code == HCBT_CREATEWND && CreatedWindows)
        CreatedWindows->push_back(reinterpret_cast<HWND>(WParam));
    return CallNextHookEx(nullptr, Code, WParam, LParam);
}

struct TCreationRecorder {
    std::vector<HWND> Windows;
    HHOOK Hook = nullptr;
    TCreationRecorder()
    {
        CreatedWindows = &Windows;
        Hook = SetWindowsHookExW(WH_CBT, RecordCreation, nullptr, GetCurrentThreadId());
    }
    ~TCreationRecorder()
    {
        UnhookWindowsHookEx(Hook);
        CreatedWindows = nullptr;
    }
    int Alive() const
    {
        int n = 0;
        for (HWND w : Windows)
            n += IsWindow(w) ? 1 : 0;
        return n;
    }
};

} // namespace

TEST(SystemDialogAnim, AHotTitleButtonFadesInItsOwnWindowAndOut)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    ASSERT_TRUE(scene.manager->Effects()->AllowGlowing);
    SetCursorPos(0, 0);
    TDialog dialog(BoxStyle, 0, L"Fades", 160, 60);
    acDials::TacDialogWnd* h = DialogHandler(dialog.Wnd);
    ASSERT_NE(h, nullptr);
    dialog.Show();
    const TPoint close = Middle(h->ButtonClose.cpRect);
    RECT wr;
    GetWindowRect(dialog.Wnd, &wr);
    // The cursor rests on the button: the faded-in glyph stays until it leaves.
    SetCursorPos(wr.left + close.x, wr.top + close.y);
    ASSERT_EQ(SendMessageW(dialog.Wnd, WM_NCHITTEST, 0, ScreenPoint(dialog.Wnd, close)), HTCLOSE);
    auto* fade = dynamic_cast<TacSBAnimation*>(h->ButtonClose.cpTimer);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->FormHandle, dialog.Wnd);
    EXPECT_EQ(fade->Provider, nullptr);
    EXPECT_EQ(fade->SkinData, h->SkinData);
    EXPECT_EQ(fade->MaxIterations, 10);
    ASSERT_NE(fade->AForm, nullptr);
    HWND glyphWnd = fade->AForm->GetHandle();
    EXPECT_TRUE(IsWindowVisible(glyphWnd));
    EXPECT_TRUE(Layered(glyphWnd));
    // Faded in, the hot glyph lies over the button, fully opaque.
    ASSERT_TRUE(PumpUntil([&] { return fade->MaxIterations == -1; }));
    RECT g;
    GetWindowRect(glyphWnd, &g);
    EXPECT_EQ(TRect(g.left - wr.left, g.top - wr.top, g.right - wr.left, g.bottom - wr.top), h->ButtonClose.cpRect);
    ASSERT_NE(fade->ABmp, nullptr);
    const TPoint inside(close.x - h->ButtonClose.cpRect.left, close.y - h->ButtonClose.cpRect.top);
    // The hot frame (its blue byte raised) at nearly full strength, over
    // the normal one that the frame itself keeps.
    const Cardinal shown = GetBitmap32Pixel(fade->ABmp, inside.x, inside.y);
    EXPECT_GE((shown >> 16) & 0xFF, 0xD0u) << std::hex << shown;
    EXPECT_GE(shown & 0xFF, 0x08u) << std::hex << shown;
    // The glyph has no green: none comes into the picture either.
    EXPECT_EQ((shown >> 8) & 0xFF, 0u) << std::hex << shown;
    // Off the button: it fades out and its window goes; the frame shows
    // the button as it was.
    SetCursorPos(0, 0);
    SendMessageW(dialog.Wnd, WM_NCHITTEST, 0, ScreenPoint(dialog.Wnd, TPoint(close.x - 40, close.y)));
    EXPECT_EQ(h->ButtonClose.cpState, 0);
    EXPECT_FALSE(fade->Up);
    ASSERT_TRUE(PumpUntil([&] { return fade->AForm == nullptr; }));
    EXPECT_FALSE(IsWindow(glyphWnd));
    EXPECT_EQ(GetBitmap32Pixel(h->SkinData->FCacheBmp, close.x, close.y) & 0xFFFFFF, CloseNormal);
    // A press fades in one step; the dialog's end frees the fade.
    SendMessageW(dialog.Wnd, WM_NCHITTEST, 0, ScreenPoint(dialog.Wnd, close));
    SendMessageW(dialog.Wnd, WM_NCLBUTTONDOWN, HTCLOSE, ScreenPoint(dialog.Wnd, close));
    EXPECT_EQ(h->ButtonClose.cpState, 2);
    ASSERT_NE(h->ButtonClose.cpTimer, nullptr);
    EXPECT_EQ(dynamic_cast<TacSBAnimation*>(h->ButtonClose.cpTimer)->MaxIterations, 1);
    DestroyWindow(dialog.Wnd);
    EXPECT_EQ(h->ButtonClose.cpTimer, nullptr);
}

TEST(SystemDialogAnim, ADialogShowsThroughACopyOnlyWhenTheAnimationHasATime)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    SetCursorPos(0, 0);
    TacFormAnimation& showing = *scene.manager->AnimEffects()->DialogShow;
    const TScopeExit restore([&showing, saved = showing.Time] { showing.Time = saved; });
    struct TCase {
        const char* Name;
        Word Time;
        bool CopyMade;
    };
    for (const TCase& c : {TCase{"no time", 0, false}, TCase{"48 ms", 48, true}}) {
        SCOPED_TRACE(c.Name);
        showing.Time = c.Time;
        TDialog dialog(BoxStyle, 0, L"Shown", 160, 60);
        acDials::TacDialogWnd* h = DialogHandler(dialog.Wnd);
        ASSERT_NE(h, nullptr);
        int made = 0, alive = 0;
        {
            TCreationRecorder recorder;
            dialog.Show();
            made = static_cast<int>(recorder.Windows.size());
            alive = recorder.Alive();
        }
        EXPECT_EQ(made > 0, c.CopyMade);
        EXPECT_EQ(alive, 0);
        // It ends shown, opaque and painted from the skin.
        EXPECT_TRUE(IsWindowVisible(dialog.Wnd));
        EXPECT_FALSE(Layered(dialog.Wnd));
        RECT wr;
        GetWindowRect(dialog.Wnd, &wr);
        const TPoint title(h->ButtonClose.cpRect.left - 6, h->BorderHeight() + h->CaptionHeight(true) - 2);
        EXPECT_EQ(ScreenPixelAt(wr.left + title.x, wr.top + title.y), TitleActive);
    }
}

TEST(SystemDialogAnim, ACancelledDialogFadesOutThroughItsImageAndLeavesNothing)
{
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    SetCursorPos(0, 0);
    TacFormAnimation& hiding = *scene.manager->AnimEffects()->DialogHide;
    const TScopeExit restore([&hiding, saved = hiding.Time] { hiding.Time = saved; });
    hiding.Time = 96;
    // A first round makes what the process keeps.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const DWORD gdi = testing_support::GdiObjectCount();
        TDialog dialog(BoxStyle, 0, L"Hidden", 160, 60);
        acDials::TacDialogWnd* h = DialogHandler(dialog.Wnd);
        ASSERT_NE(h, nullptr);
        dialog.Show();
        CancelCommands = 0;
        SendMessageW(dialog.Wnd, WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(CancelCommands, 1);
        ASSERT_NE(h->CoverForm, nullptr);
        EXPECT_TRUE(h->AnimClosing);
        HWND cover = h->CoverForm->GetHandle();
        ShowWindow(dialog.Wnd, SW_HIDE);
        // The image took the dialog's place and fades on a timer.
        EXPECT_EQ(h->CoverForm, nullptr);
        EXPECT_TRUE(IsWindow(cover) && IsWindowVisible(cover));
        EXPECT_FALSE(Layered(dialog.Wnd));
        EXPECT_TRUE(PumpUntil([&] { return !IsWindow(cover); }));
        DestroyWindow(dialog.Wnd);
        PurgeWindowProviders();
        testing_support::PumpMessages();
        if (round == 1) {
            EXPECT_LE(testing_support::GdiObjectCount(), gdi);
        }
    }
    // Without a time nothing covers the dialog.
    hiding.Time = 0;
    TDialog plain(BoxStyle, 0, L"Plain", 160, 60);
    acDials::TacDialogWnd* h = DialogHandler(plain.Wnd);
    ASSERT_NE(h, nullptr);
    plain.Show();
    SendMessageW(plain.Wnd, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(h->CoverForm, nullptr);
}

TEST(SystemDialogAnim, ARealDragFadesTheDialogAndEndsOpaqueWhereItWasDropped)
{
    // The blended drag needs full-window dragging.
    const real_drag::TFullWindowDrag fullDrag;
    if (!fullDrag.Available)
        GTEST_SKIP() << "the system drags an outline here";
    TDialogScene scene;
    ASSERT_TRUE(scene.Ready());
    TacBlendOnMoving& blend = *scene.manager->AnimEffects()->BlendOnMoving;
    blend.Active = true;
    const TScopeExit off([&blend] { blend.Active = false; });
    TDialog dialog(BoxStyle, 0, L"Dragged", 160, 60);
    acDials::TacDialogWnd* h = DialogHandler(dialog.Wnd);
    ASSERT_NE(h, nullptr);
    dialog.Show();
    SetForegroundWindow(dialog.Wnd);
    RECT before{};
    GetWindowRect(dialog.Wnd, &before);
    const POINT grab{before.left + 30, before.top + (h->BorderHeight() + h->CaptionHeight(true)) / 2};
    ASSERT_EQ(SendMessageW(dialog.Wnd, WM_NCHITTEST, 0, MAKELPARAM(grab.x, grab.y)), HTCAPTION);
    // Looked at by the moving thread just before it lets go.
    std::atomic<bool> layeredMidway{false}, movingMidway{false};
    real_drag::Drag(grab, POINT{grab.x + 40, grab.y + 20}, [&] {
        layeredMidway = Layered(dialog.Wnd);
        movingMidway = (h->FormState & 0x80) != 0;
    });
    EXPECT_TRUE(layeredMidway);
    EXPECT_TRUE(movingMidway);
    EXPECT_EQ(h->FormState & 0x80, 0u);
    EXPECT_FALSE(Layered(dialog.Wnd));
    EXPECT_EQ(h->MoveTimer, nullptr);
    RECT after{};
    GetWindowRect(dialog.Wnd, &after);
    EXPECT_EQ(after.left - before.left, 40);
    EXPECT_EQ(after.top - before.top, 20);
}
