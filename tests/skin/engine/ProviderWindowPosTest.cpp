// A skinned form's window-state steps: the picture that stays on the screen
// while the form hides (on the border window, or on a snapshot over a form
// without one) and the hiding effect after it; what a size change leaves to
// repaint at the client's right corners, and where the border window goes
// while the form takes its new size; the region the frame output applies,
// also across a maximise and a restore clicked with the real mouse. Skins
// "Borders", "BordersCorners" and "BordersCornerImages".
#include "SkinnedControls.h"
#include "RealDrag.h"
#include "ExtCtrls.h"
#include "ProviderFrameFixture.h"
#include "PlatformProbe.h"
#include "ScopeExit.h"
#include "WindowSpy.h"
#include "acntUtils.h"
#include "sBorderWindow.h"
#include "sFormAnimations.h"
#include "sMessages.h"
#include "sSkinProvider.h"
#include "sSkinProviderAnim.h"
#include "sWindowHelpers.h"
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>

using namespace skinned_controls;
using namespace provider_frame;

namespace {

// Read from the screen, after the windows' surfaces reached it.
COLORREF ScreenPixel(POINT P)
{
    testing_support::PumpMessages();
    const TWindowDC dc(nullptr);
    return GetPixel(dc.Get(), P.x, P.y);
}

const WINDOWPOS* PosOf(const TMessage& M)
{
    return reinterpret_cast<const WINDOWPOS*>(M.LParam);
}

bool IsHide(const TMessage& M, UINT Msg)
{
    return M.Msg == Msg && PosOf(M) && (PosOf(M)->flags & SWP_HIDEWINDOW);
}

POINT ScreenOf(HWND Wnd, int ClientX, int ClientY)
{
    POINT p{ClientX, ClientY};
    ClientToScreen(Wnd, &p);
    return p;
}

RECT WindowRect(HWND Wnd)
{
    RECT r{};
    GetWindowRect(Wnd, &r);
    return r;
}

// Shown again without activation, as a form that comes back.
void ShowAgain(HWND Wnd)
{
    ShowWindow(Wnd, SW_SHOWNOACTIVATE);
    testing_support::PumpMessages();
}

// The hiding effect's time, back to the default afterwards.
struct THideTime {
    TacFormHide* Hide;
    Word Saved;
    THideTime(TsSkinManager* Manager, Word Time) : Hide(Manager->AnimEffects()->FormHide.get()), Saved(Hide->Time)
    {
        Hide->Time = Time;
    }
    ~THideTime()
    {
        if (HideAnimationTimer && HideAnimationTimer->Form)
            HideAnimationTimer->Finish();
        Hide->Time = Saved;
    }
};

// The form's own procedure answers the border window's z-order question
// (command 79) with Answer when set, and records the border's placing
// (command 80): its lParam and the window then directly below After.
struct TBorderOrderProc {
    TsSkinProvider* provider;
    TWndMethod original;
    HWND Answer = nullptr;
    bool Answers = false;
    int Asked = 0;
    std::vector<LPARAM> Placed;
    HWND After = nullptr;
    HWND BelowAfter = nullptr;
    std::function<void()> OnPlaced;
    explicit TBorderOrderProc(TsSkinProvider* P) : provider(P), original(P->OldWndProc)
    {
        provider->OldWndProc = [this](TMessage& M) {
            if (M.Msg == SkinCommandMessage && HIWORD(M.WParam) == SKC_QUERY_BORDER_ZORDER) {
                ++Asked;
                if (Answers) {
                    M.Result = reinterpret_cast<LRESULT>(Answer);
                    return;
                }
            }
            if (M.Msg == SkinCommandMessage && HIWORD(M.WParam) == SKC_BORDER_PLACED) {
                Placed.push_back(M.LParam);
                if (OnPlaced)
                    OnPlaced();
            }
            original(M);
        };
    }
    ~TBorderOrderProc() { provider->OldWndProc = original; }
};

// A child panel of the form whose window procedure records the library
// commands it hears (command and low word).
struct TRecordingChild {
    TPanel* panel;
    TWndMethod original;
    std::vector<std::pair<int, int>> Heard;
    explicit TRecordingChild(TCustomForm* Form) : panel(New<TPanel>(Form))
    {
        panel->SetParent(Form);
        panel->SetBounds(10, 10, 60, 40);
        panel->HandleNeeded();
        original = panel->WindowProc;
        panel->WindowProc = [this](TMessage& M) {
            if (M.Msg == SkinCommandMessage)
                Heard.emplace_back(HIWORD(M.WParam), LOWORD(M.WParam));
            original(M);
        };
    }
    ~TRecordingChild() { panel->WindowProc = original; }
    int Count(int Command, int Low) const
    {
        return static_cast<int>(std::count(Heard.begin(), Heard.end(), std::make_pair(Command, Low)));
    }
};

// Above: Upper comes before Lower in the z-order of the top-level windows.
bool Above(HWND Upper, HWND Lower)
{
    for (HWND w = GetWindow(Lower, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV))
        if (w == Upper)
            return true;
    return false;
}

// A size change arrives with nothing of the client left to paint: what is
// invalid when the form (provider included) is done with it is their doing,
// and goes into Update when one is given.
struct TSizeWatch {
    explicit TSizeWatch(HWND Wnd)
        : spy(Wnd, [this, Wnd](UINT Msg, WPARAM W, LPARAM L, bool& Answered, LRESULT& Result) {
              if (Msg != WM_SIZE)
                  return;
              ValidateRect(Wnd, nullptr);
              Result = spy.CallNext(Msg, W, L);
              Answered = true;
              if (Update)
                  GetUpdateRgn(Wnd, Update, FALSE);
          })
    {
    }
    HRGN Update = nullptr;
    testing_support::TWindowSpy spy;
};

// ---------------------------------------------------------------------------
// The real mouse (through the X server).
void SettleInput(const std::function<bool()>& Done)
{
    for (int i = 0; i < 400 && !Done(); ++i)
        Sleep(5);
    for (int i = 0, quiet = 0; i < 100 && quiet < 3; ++i) {
        testing_support::PumpMessages();
        Sleep(10);
        quiet = GetQueueStatus(QS_ALLINPUT) ? 0 : quiet + 1;
    }
}

void MoveMouse(POINT P)
{
    real_drag::SendMouse(0, P);
    SettleInput([P] {
        POINT cur{};
        GetCursorPos(&cur);
        return cur.x == P.x && cur.y == P.y;
    });
}

void MouseButton(DWORD Flags)
{
    real_drag::SendMouseInput(Flags);
    const bool down = Flags == MOUSEEVENTF_LEFTDOWN;
    SettleInput([down] { return ((GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0) == down; });
}

bool Eventually(const std::function<bool()>& Done)
{
    for (int i = 0; i < 200 && !Done(); ++i) {
        testing_support::PumpMessages();
        Sleep(10);
    }
    return Done();
}

// The window's region box, in window coordinates; empty without region.
RECT RegionBox(HWND Wnd)
{
    const TRegionHandle region(CreateRectRgn(0, 0, 0, 0));
    RECT box{};
    if (GetWindowRgn(Wnd, region.Get()) != ERROR)
        GetRgnBox(region.Get(), &box);
    return box;
}

} // namespace

// ---------------------------------------------------------------------------
// With a border window: while the form hides, the border window shows the
// form's fresh picture over the whole form, client included (before, the
// client is a hole in it); once hidden, the hiding effect takes the window.
// Shown again, the border window is back and the form's image is painted
// again; a longer effect keeps the picture on the screen after the hide.
TEST(ProviderHide, TheBorderWindowShowsTheFormsPictureWhileTheFormHides)
{
    TFrameScene scene(true);
    TFramedForm f(scene.manager.get());
    TsSkinProvider* p = f.provider;
    ASSERT_TRUE(scene.manager->AnimEffects()->FormHide->Active) << "on by default";
    p->FormActive = true;
    p->FCommonData->BGChanged = true;
    f.Border()->UpdateExBordersPos(true, 255);
    HWND layered = f.BorderWnd();
    ASSERT_NE(layered, nullptr);
    const POINT client = ScreenOf(f.Wnd(), 60, 60);
    const RECT br = WindowRect(layered);
    const int bx = client.x - br.left, by = client.y - br.top;
    ASSERT_FALSE(f.InBorderRegion(bx, by)) << "the client is a hole in the border window";
    const bool minAnimation = IsMinAnimationOn();

    struct {
        bool Seen = false, Picture = false, Showing = false, Covered = false, FormHidden = false, Shown = false;
        COLORREF Pixel = CLR_INVALID;
    } hiding;
    TWatchedProc watched(p);
    watched.Seen = [&](TMessage& M) {
        if (IsHide(M, WM_WINDOWPOSCHANGING)) {
            hiding.Seen = true;
            hiding.Picture = (p->GetFormState() & 0x200) != 0;
            hiding.Showing = p->BorderForm && p->BorderForm->ExBorderShowing;
            hiding.Covered = f.InBorderRegion(bx, by);
        } else if (IsHide(M, WM_WINDOWPOSCHANGED)) {
            hiding.FormHidden = !IsWindowVisible(f.Wnd());
            hiding.Shown = IsWindowVisible(layered) != FALSE;
            hiding.Pixel = ScreenPixel(client);
        }
    };
    ShowWindow(f.Wnd(), SW_HIDE);
    testing_support::PumpMessages();
    ASSERT_TRUE(hiding.Seen);
    EXPECT_TRUE(hiding.Picture) << "the hide picture state";
    EXPECT_TRUE(hiding.Showing) << "nothing places the border window meanwhile";
    EXPECT_TRUE(hiding.Covered) << "the picture covers the client too";
    EXPECT_TRUE(hiding.FormHidden);
    EXPECT_TRUE(hiding.Shown) << "the picture stays while the form is gone";
    ASSERT_NE(p->FCommonData->FCacheBmp, nullptr);
    EXPECT_EQ(hiding.Pixel, PixelAt(p->FCommonData->FCacheBmp, bx, by)) << "the form's picture on the screen";
    EXPECT_EQ(hiding.Pixel, RGB(0x30, 0x40, 0x70)) << "the active form's client colour";
    EXPECT_FALSE(IsWindow(layered)) << "the effect (no time by default) took the window and ended";
    EXPECT_FALSE(p->SkipAnimation);
    EXPECT_EQ(IsMinAnimationOn(), minAnimation) << "the system's setting untouched";

    // Shown again: the hide is over, the border window is back and the
    // image is painted again.
    ShowAgain(f.Wnd());
    EXPECT_FALSE(p->GetFormState() & 0x200);
    ASSERT_TRUE(f.BorderShown());
    EXPECT_FALSE(p->BorderForm->ExBorderShowing);
    p->FCommonData->BGChanged = true;
    SendMessageW(f.Wnd(), WM_NCPAINT, 1, 0);
    EXPECT_FALSE(p->FCommonData->BGChanged) << "the image is made again";

    // A longer effect: the picture is still on the screen after the hide,
    // on the hiding timer, until the effect ends.
    const THideTime time(scene.manager.get(), 600);
    HWND second = f.BorderWnd();
    hiding = {};
    ShowWindow(f.Wnd(), SW_HIDE);
    ASSERT_NE(HideAnimationTimer, nullptr);
    ASSERT_NE(HideAnimationTimer->Form, nullptr);
    EXPECT_EQ(HideAnimationTimer->Form->GetHandle(), second) << "the border window plays the effect";
    EXPECT_TRUE(IsWindowVisible(second));
    EXPECT_FALSE(IsWindowVisible(f.Wnd()));
    HideAnimationTimer->Finish();
    EXPECT_FALSE(IsWindow(second));
    ShowAgain(f.Wnd());
    EXPECT_TRUE(f.BorderShown());
}

// Without a border window a snapshot of the form lies over it, topmost,
// while it hides; the effect takes the snapshot, nothing stays behind.
TEST(ProviderHide, WithoutBorderWindowASnapshotCoversTheFormWhileItHides)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    TsSkinProvider* p = f.provider;
    ASSERT_EQ(p->BorderForm, nullptr);
    p->FCommonData->BGChanged = true;
    SendMessageW(f.Wnd(), WM_NCPAINT, 1, 0);
    const RECT wr = WindowRect(f.Wnd());
    const POINT title{(wr.left + wr.right) / 2 - 40, wr.top + 8};
    HWND cover = nullptr;
    RECT coverRect{};
    bool topmost = false, coverShown = false;
    COLORREF pixel = CLR_INVALID;
    TWatchedProc watched(p);
    watched.Seen = [&](TMessage& M) {
        if (IsHide(M, WM_WINDOWPOSCHANGING) && p->CoverForm && p->CoverForm->HandleAllocated()) {
            cover = p->CoverForm->GetHandle();
            coverRect = WindowRect(cover);
            topmost = (GetWindowLongW(cover, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        } else if (IsHide(M, WM_WINDOWPOSCHANGED) && cover) {
            coverShown = IsWindowVisible(cover) && !IsWindowVisible(f.Wnd());
            pixel = ScreenPixel(title);
        }
    };
    ShowWindow(f.Wnd(), SW_HIDE);
    testing_support::PumpMessages();
    ASSERT_NE(cover, nullptr) << "a snapshot while the form hides";
    EXPECT_EQ(coverRect.left, wr.left);
    EXPECT_EQ(coverRect.top, wr.top);
    EXPECT_EQ(coverRect.right, wr.right);
    EXPECT_EQ(coverRect.bottom, wr.bottom);
    EXPECT_TRUE(topmost);
    EXPECT_TRUE(coverShown) << "the snapshot stays while the form is gone";
    ASSERT_NE(p->FCommonData->FCacheBmp, nullptr);
    EXPECT_EQ(pixel, PixelAt(p->FCommonData->FCacheBmp, title.x - wr.left, title.y - wr.top)) << "the frame's picture";
    EXPECT_FALSE(IsWindow(cover)) << "taken by the effect and gone";
    EXPECT_EQ(p->CoverForm, nullptr);
    EXPECT_FALSE(p->SkipAnimation);
}

// Where the hiding effect does not apply the form just hides: no picture,
// no hide state, and the border window goes with the form.
TEST(ProviderHide, WithoutTheEffectNothingOfTheFormStaysOnTheScreen)
{
    TFrameScene scene(true);
    TFramedForm f(scene.manager.get());
    TsSkinProvider* p = f.provider;
    TsSkinManager* m = scene.manager.get();
    const struct {
        const char* Case;
        std::function<void(bool)> Set;   // True: the case, False: back
    } rows[] = {
        {"effect off", [&](bool On) { m->AnimEffects()->FormHide->Active = !On; }},
        {"animations off", [&](bool On) { m->Effects()->AllowAnimation = !On; }},
        {"not for this form", [&](bool On) { p->FAllowAnimation = !On; }},
        {"the application minimising", [&](bool On) { m->ShowState = On ? saMinimize : saIgnore; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        ShowAgain(f.Wnd());
        ASSERT_TRUE(f.BorderShown());
        row.Set(true);
        const TScopeExit back([&] { row.Set(false); });
        bool picture = true;
        TWatchedProc watched(p);
        watched.Seen = [&](TMessage& M) {
            if (IsHide(M, WM_WINDOWPOSCHANGING))
                picture = (p->GetFormState() & 0x200) || p->CoverForm;
        };
        ShowWindow(f.Wnd(), SW_HIDE);
        testing_support::PumpMessages();
        EXPECT_FALSE(picture);
        EXPECT_FALSE(IsWindowVisible(f.Wnd()));
        EXPECT_EQ(f.BorderWnd(), nullptr) << "the border window went with the form";
        EXPECT_FALSE(p->GetFormState() & 0x200);
    }
    ShowAgain(f.Wnd());
    EXPECT_TRUE(f.BorderShown());
}

// The form's own code raises while it hears of the hide: the hiding effect
// is skipped, and the form (made layered for it with composition) ends
// without the layering it did not have, the skip flag down again.
TEST(ProviderHide, ARaisingFormEndsItsHideWithoutLayeringOrSkipFlag)
{
    TFrameScene scene(true);
    TFramedForm f(scene.manager.get());
    TsSkinProvider* p = f.provider;
    const TPlatformProbe savedProbe = PlatformProbe();
    const TScopeExit restoreProbe([&] { PlatformProbe() = savedProbe; });
    PlatformProbe().CompositionEnabled = true;
    PlatformProbe().WindowsMajor = 10;
    ASSERT_FALSE(GetWindowLongW(f.Wnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
    bool layeredMeanwhile = false;
    const TWndMethod original = p->OldWndProc;
    p->OldWndProc = [&](TMessage& M) {
        if (IsHide(M, WM_WINDOWPOSCHANGED)) {
            layeredMeanwhile = (GetWindowLongW(f.Wnd(), GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
            throw Exception(L"raised while hiding");
        }
        original(M);
    };
    const TScopeExit back([&] { p->OldWndProc = original; });
    ShowWindow(f.Wnd(), SW_HIDE);
    testing_support::PumpMessages();
    EXPECT_TRUE(layeredMeanwhile) << "layered for the effect";
    EXPECT_FALSE(IsWindowVisible(f.Wnd()));
    EXPECT_FALSE(GetWindowLongW(f.Wnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_FALSE(p->SkipAnimation);
    p->OldWndProc = original;
    ShowAgain(f.Wnd());
    EXPECT_TRUE(IsWindowVisible(f.Wnd()));
}

// ---------------------------------------------------------------------------
// A client that shrinks leaves its right corners to paint again: the size
// grip at the new bottom-right corner and the skin's corner images where
// the old client ended; a client that grows leaves nothing of them.
TEST(ProviderSize, AShrinkingClientRepaintsTheGripAndTheRightCornerImages)
{
    TFrameScene scene(false, "BordersCornerImages");
    TFramedForm f(scene.manager.get());
    TsSkinProvider* p = f.provider;
    p->SetGripMode(gmRightBottom);
    TsSkinManager* m = scene.manager.get();
    const TsGeneralData& section = m->gd[p->FCommonData->SkinIndex];
    ASSERT_TRUE(m->IsValidImgIndex(section.ImgTR));
    ASSERT_TRUE(m->IsValidImgIndex(section.ImgBR));
    ASSERT_TRUE(m->IsValidImgIndex(m->ConstData.GripRightBottom));
    const TsMaskData &tr = m->ma[section.ImgTR], &br = m->ma[section.ImgBR];
    HWND wnd = f.Wnd();
    const TSizeWatch watch(wnd);
    const struct {
        const char* Case;
        int Grow;
        bool Repaints;
    } rows[] = {{"shrinks", -8, true}, {"grows", 8, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        f.form->SetBounds(160, 160, 310, 210);
        f.form->SetBounds(160, 160, 300, 200);
        testing_support::PumpMessages();
        const TRect last = p->LastClientRect;
        ASSERT_EQ(last.Width(), f.form->GetClientWidth());
        TRegionHandle update(CreateRectRgn(0, 0, 0, 0));
        bool seen = false;
        TWatchedProc watched(p);
        watched.Seen = [&](TMessage& M) {
            if (M.Msg == WM_SIZE && !seen) {
                seen = true;
                GetUpdateRgn(wnd, update.Get(), FALSE);
            }
        };
        f.form->SetBounds(160, 160, 300 + row.Grow, 200 + row.Grow);
        testing_support::PumpMessages();
        ASSERT_TRUE(seen);
        const int cw = f.form->GetClientWidth(), ch = f.form->GetClientHeight();
        const POINT checks[] = {
            {cw - 3, ch - 3},                                     // the grip
            {last.right - tr.Width + 2, last.top + tr.Height / 2},   // the top-right image
            {last.right - br.Width + 2, last.bottom - br.Height + 2},   // the bottom-right image
        };
        for (const POINT& c : checks)
            EXPECT_EQ(PtInRegion(update.Get(), c.x, c.y) != FALSE, row.Repaints) << c.x << "," << c.y;
        EXPECT_FALSE(PtInRegion(update.Get(), cw / 2, ch / 2)) << "the rest of the client stays";
    }
}

// While the form takes its new size its own procedure names the window the
// border window goes after (a window of the test's own), or none: then it
// goes on top. It hears when the border stands (lParam 1); at the end the
// border window is next to the form again.
TEST(ProviderSize, TheFormsProcedureNamesTheWindowTheBorderGoesAfter)
{
    TFrameScene scene(true);
    TFramedForm f(scene.manager.get());
    TsSkinProvider* p = f.provider;
    ASSERT_TRUE(f.BorderShown());
    HWND mark = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"STATIC", L"", WS_POPUP, 20, 20, 30, 30,
                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(mark, nullptr);
    const TScopeExit gone([&] { DestroyWindow(mark); });
    ShowWindow(mark, SW_SHOWNOACTIVATE);
    TBorderOrderProc proc(p);
    const struct {
        const char* Case;
        bool Answers;
    } rows[] = {{"after the named window", true}, {"on top", false}};
    int size = 300;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        SetWindowPos(mark, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        proc.Answers = row.Answers;
        proc.Answer = mark;
        proc.Asked = 0;
        proc.Placed.clear();
        HWND layered = f.BorderWnd();
        bool afterMark = false, aboveMark = false;
        proc.OnPlaced = [&] {
            afterMark = GetWindow(mark, GW_HWNDNEXT) == layered;
            aboveMark = Above(layered, mark);
        };
        size += 20;
        f.form->SetBounds(160, 160, size, 200);
        testing_support::PumpMessages();
        EXPECT_EQ(proc.Asked, 1);
        ASSERT_EQ(proc.Placed.size(), 1u);
        EXPECT_EQ(proc.Placed[0], 1);
        EXPECT_EQ(afterMark, row.Answers);
        EXPECT_EQ(aboveMark, !row.Answers);
        // Directly behind the form, or directly in front where the system
        // keeps owned windows above their owner (Wine).
        EXPECT_TRUE(GetWindow(f.Wnd(), GW_HWNDNEXT) == f.BorderWnd() ||
                    GetWindow(f.Wnd(), GW_HWNDPREV) == f.BorderWnd())
            << "next to the form at the end";
        EXPECT_FALSE(p->BorderForm->ExBorderShowing);
        EXPECT_FALSE(p->GetFormState() & 0x1);
        EXPECT_FALSE(p->FCommonData->FUpdating);
        // The hole has the new client size.
        const int cx = p->OffsetX() + f.form->GetClientWidth() - 3, cy = p->OffsetY() + 20;
        EXPECT_FALSE(f.InBorderRegion(cx, cy));
    }
}

// ---------------------------------------------------------------------------
// The frame output applies the region the form was waiting for: a framed
// form gets its keyed corners cut, a form without frame and sizing border
// loses a region it had.
TEST(ProviderRegion, TheFrameOutputAppliesTheWaitingRegion)
{
    TFrameScene scene(false, "BordersCorners");
    {
        TFramedForm f(scene.manager.get());
        ASSERT_EQ(f.provider->BorderForm, nullptr);
        SetWindowRgn(f.Wnd(), nullptr, TRUE);
        f.provider->RgnChanged = true;
        SendMessageW(f.Wnd(), WM_NCPAINT, 1, 0);
        EXPECT_FALSE(f.provider->RgnChanged);
        const TRegionHandle region(CreateRectRgn(0, 0, 0, 0));
        ASSERT_NE(GetWindowRgn(f.Wnd(), region.Get()), ERROR);
        EXPECT_FALSE(PtInRegion(region.Get(), 0, 0)) << "the keyed corner is cut out";
        EXPECT_TRUE(PtInRegion(region.Get(), 150, 100));
    }
    {
        TFramedForm f(scene.manager.get(), bsNone);
        ASSERT_FALSE(GetWindowLongW(f.Wnd(), GWL_STYLE) & WS_THICKFRAME);
        SetWindowRgn(f.Wnd(), CreateRectRgn(10, 10, 100, 100), TRUE);
        f.provider->RgnChanged = true;
        SendMessageW(f.Wnd(), WM_NCPAINT, 1, 0);
        const TRegionHandle region(CreateRectRgn(0, 0, 0, 0));
        EXPECT_EQ(GetWindowRgn(f.Wnd(), region.Get()), ERROR) << "no region left";
    }
}

// A form waiting for its region is maximised and restored by real clicks on
// its caption button: after each the region fits the window's size, so the
// next click on the button (at the right end of the caption) reaches it.
TEST(ProviderRegion, MaximiseAndRestoreClicksLeaveTheRegionOfTheNewSize)
{
    TFrameScene scene(false, "BordersCorners");
    scene.manager->Effects()->AllowGlowing = false;
    TFramedForm f(scene.manager.get());
    TsSkinProvider* p = f.provider;
    HWND wnd = f.Wnd();
    SetForegroundWindow(wnd);
    testing_support::PumpMessages();
    auto frameOutput = [&] {
        p->RgnChanged = true;
        p->FCommonData->BGChanged = true;
        SendMessageW(wnd, WM_NCPAINT, 1, 0);
        testing_support::PumpMessages();
    };
    auto regionFits = [&] {
        const RECT w = WindowRect(wnd);
        const RECT box = RegionBox(wnd);
        const int bw = GetSystemMetrics(SM_CXFRAME);
        return box.right >= (w.right - w.left) - bw && box.bottom >= (w.bottom - w.top) - bw;
    };
    auto maxButton = [&] {
        const RECT w = WindowRect(wnd);
        const TRect& r = p->ButtonMax.cpRect;
        return POINT{w.left + (r.left + r.right) / 2, w.top + (r.top + r.bottom) / 2};
    };
    auto clickMax = [&] {
        const RECT w = WindowRect(wnd);
        const POINT caption{(w.left + w.right) / 2 - 20, w.top + 8};
        // The X server may still place the window after a state change:
        // the hover is tried until the form has taken it.
        for (int i = 0; i < 50 && p->CurrentHT != HTMAXBUTTON; ++i) {
            MoveMouse(caption);
            MoveMouse(maxButton());
        }
        if (p->CurrentHT != HTMAXBUTTON)
            return false;
        MouseButton(MOUSEEVENTF_LEFTDOWN);
        MouseButton(MOUSEEVENTF_LEFTUP);
        return true;
    };
    frameOutput();
    ASSERT_TRUE(regionFits());

    ASSERT_TRUE(clickMax());
    ASSERT_TRUE(Eventually([&] { return IsZoomed(wnd) != FALSE; })) << "maximised by the click";
    frameOutput();
    EXPECT_TRUE(regionFits()) << "the region of the maximised size";
    const POINT button = maxButton();
    EXPECT_EQ(WindowFromPoint(button), wnd) << "the maximised caption button is the form's";

    ASSERT_TRUE(clickMax()) << "the restore button takes the hover";
    EXPECT_TRUE(Eventually([&] { return !IsZoomed(wnd); })) << "restored by the click";
    frameOutput();
    EXPECT_TRUE(regionFits()) << "the region of the normal size";
    EXPECT_EQ(WindowFromPoint(maxButton()), wnd);
}

// The frame output asked for the waiting region while the form's Width and
// Height still lag its maximised window (before the form hears of the new
// position): the region waits, and the size change leaves the region of
// the maximised size, and later that of the restored one.
TEST(ProviderRegion, TheRegionWaitsWhileTheFormsSizeLagsItsWindow)
{
    TFrameScene scene(false, "BordersCorners");
    TFramedForm f(scene.manager.get());
    TsSkinProvider* p = f.provider;
    HWND wnd = f.Wnd();
    bool asked = false, lagged = false, waited = false;
    TWatchedProc watched(p);
    watched.Seen = [&](TMessage& M) {
        if (M.Msg != WM_WINDOWPOSCHANGED || asked || (PosOf(M)->flags & SWP_NOSIZE))
            return;
        asked = true;
        const RECT w = WindowRect(wnd);
        lagged = w.right - w.left != f.form->GetWidth();
        p->RgnChanged = true;
        p->PaintNonClientFromCache();
        waited = p->RgnChanged;
    };
    auto fits = [&] {
        const RECT w = WindowRect(wnd);
        const RECT box = RegionBox(wnd);
        const int bw = GetSystemMetrics(SM_CXFRAME);
        return box.right >= (w.right - w.left) - bw && box.bottom >= (w.bottom - w.top) - bw &&
               box.right <= w.right - w.left && box.bottom <= w.bottom - w.top;
    };
    ShowWindow(wnd, SW_MAXIMIZE);
    testing_support::PumpMessages();
    ASSERT_TRUE(asked);
    ASSERT_TRUE(lagged) << "the form hears of its new size only after this moment";
    EXPECT_TRUE(waited) << "no region of the old size";
    ASSERT_TRUE(IsZoomed(wnd));
    EXPECT_TRUE(fits()) << "the region of the maximised size";
    asked = false;
    ShowWindow(wnd, SW_RESTORE);
    testing_support::PumpMessages();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(waited);
    EXPECT_FALSE(IsZoomed(wnd));
    EXPECT_TRUE(fits()) << "the region of the restored size";
}

// The form's own code keeps the form (it takes the hide out of the change):
// no picture stays over it, neither the snapshot nor the border window's
// whole image, and the form is not left in the hide state.
TEST(ProviderHide, AHideTheFormRefusesLeavesNoPictureOverIt)
{
    for (const bool borders : {false, true}) {
        SCOPED_TRACE(borders ? "border window" : "snapshot");
        TFrameScene scene(borders);
        TFramedForm f(scene.manager.get());
        TsSkinProvider* p = f.provider;
        const POINT client = ScreenOf(f.Wnd(), 60, 60);
        bool pictured = false;
        TWatchedProc watched(p);
        watched.Seen = [&](TMessage& M) {
            if (IsHide(M, WM_WINDOWPOSCHANGING)) {
                pictured = (p->GetFormState() & 0x200) != 0;
                reinterpret_cast<WINDOWPOS*>(M.LParam)->flags &= ~SWP_HIDEWINDOW;
            }
        };
        ShowWindow(f.Wnd(), SW_HIDE);
        testing_support::PumpMessages();
        EXPECT_TRUE(pictured);
        EXPECT_TRUE(IsWindowVisible(f.Wnd())) << "the form stayed";
        EXPECT_FALSE(p->GetFormState() & 0x200);
        EXPECT_EQ(p->CoverForm, nullptr);
        if (borders) {
            ASSERT_TRUE(f.BorderShown());
            EXPECT_FALSE(p->BorderForm->ExBorderShowing);
            const RECT br = WindowRect(f.BorderWnd());
            EXPECT_FALSE(f.InBorderRegion(client.x - br.left, client.y - br.top)) << "the client is a hole again";
        }
    }
}

// ---------------------------------------------------------------------------
// While the form's own procedure takes the new size (aligning its children,
// its OnResize) the skin state is updating, so that no child paints itself
// on the old size's image; a restore in progress leaves it as it is. The
// updating state is given back also when the procedure raises.
TEST(ProviderSize, TheSkinStateIsUpdatingWhileTheFormsProcedureTakesTheSize)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    TsSkinProvider* p = f.provider;
    const struct {
        const char* Case;
        Cardinal State;
        bool Raises;
        bool Updating;
    } rows[] = {
        {"a size change", 0, false, true},
        {"while restoring", 0x400000, false, false},
        {"the procedure raises", 0, true, true},
    };
    int size = 300;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        const Cardinal saved = p->GetFormState();
        p->SetFormState(saved | row.State);
        bool seen = false, updating = false;
        const TWndMethod behind = p->OldWndProc;
        p->OldWndProc = [&](TMessage& M) {
            if (M.Msg == WM_SIZE) {
                seen = true;
                updating = p->FCommonData->FUpdating;
                if (row.Raises)
                    throw Exception(L"raised while sizing");
            }
            behind(M);
        };
        const TScopeExit unhook([&] { p->OldWndProc = behind; });
        size += 10;
        f.form->SetBounds(160, 160, size, 200);
        testing_support::PumpMessages();
        p->SetFormState(saved);
        ASSERT_TRUE(seen);
        EXPECT_EQ(updating, row.Updating);
        EXPECT_FALSE(p->FCommonData->FUpdating) << "not updating afterwards";
        EXPECT_EQ(p->LastClientRect.Width(), f.form->GetClientWidth());
    }
}

// A size message that finds the form's image unchanged and of the form's
// size makes nothing again: the image stays, the children are neither told
// nor refreshed. A changed image is made again and the children refreshed.
TEST(ProviderSize, AnUnchangedImageOfTheFormsSizeIsNotMadeAgain)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    TsSkinProvider* p = f.provider;
    TRecordingChild child(f.form.get());
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "image changed" : "image unchanged");
        p->FCommonData->BGChanged = true;
        SendMessageW(f.Wnd(), WM_NCPAINT, 1, 0);
        testing_support::PumpMessages();
        TBitmap* cache = p->FCommonData->FCacheBmp;
        ASSERT_NE(cache, nullptr);
        ASSERT_FALSE(p->FCommonData->BGChanged);
        ASSERT_EQ(cache->GetWidth(), f.form->GetWidth());
        ASSERT_EQ(cache->GetHeight(), f.form->GetHeight());
        p->FCommonData->BGChanged = changed;
        p->FCommonData->BGType = 0x03;
        child.Heard.clear();
        SendMessageW(f.Wnd(), WM_SIZE, SIZE_RESTORED,
                     MAKELPARAM(f.form->GetClientWidth() + 1, f.form->GetClientHeight() + 1));
        if (!changed)
            EXPECT_FALSE(p->FCommonData->BGChanged) << "the image stays";
        EXPECT_EQ(child.Count(SKC_UPDATE_FINISHED, 0) > 0, changed) << "children refreshed";
        EXPECT_EQ(child.Count(SKC_PARENT_MOVED, 1), changed ? 1 : 0);
    }
}

// Children hear that their parent moved under them (command 20, low word 1)
// when the form's background depends on the dimension that changed.
TEST(ProviderSize, ChildrenHearOfTheSizeWhenTheBackgroundDependsOnIt)
{
    for (const bool borders : {false, true}) {
        SCOPED_TRACE(borders ? "border window" : "no border window");
        TFrameScene scene(borders);
        TFramedForm f(scene.manager.get());
        TsSkinProvider* p = f.provider;
        TRecordingChild child(f.form.get());
        const struct {
            const char* Case;
            Word BGType;
            int Grow[2];   // width, height
            bool Heard;
        } rows[] = {
            {"width dependent, wider", 0x01, {12, 0}, true},
            {"width dependent, taller", 0x01, {0, 12}, false},
            {"height dependent, taller", 0x02, {0, 12}, true},
            {"height dependent, wider", 0x02, {12, 0}, false},
            {"texture stretched both ways, taller", 0x04, {0, 12}, true},
            {"plain colour", 0, {12, 12}, false},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.Case);
            f.form->SetBounds(160, 160, 300, 200);
            testing_support::PumpMessages();
            p->FCommonData->BGType = row.BGType;
            child.Heard.clear();
            f.form->SetBounds(160, 160, 300 + row.Grow[0], 200 + row.Grow[1]);
            testing_support::PumpMessages();
            EXPECT_EQ(child.Count(SKC_PARENT_MOVED, 1), row.Heard ? 1 : 0);
            EXPECT_GT(child.Count(SKC_UPDATE_FINISHED, 0), 0) << "refreshed in any case";
        }
    }
}

// ---------------------------------------------------------------------------
// The minimised main form is a button on the task bar: its border window
// does not stay on the screen. Restored, the border window is back.
TEST(ProviderWindowPos, TheMinimisedMainFormLeavesNoBorderWindowOnTheScreen)
{
    TFrameScene scene(true);
    TFramedForm f(scene.manager.get());
    TsSkinProvider* p = f.provider;
    TCustomForm* savedMain = Application->GetMainForm();
    Application->SetMainForm(f.form.get());
    const TScopeExit back([&] { Application->SetMainForm(savedMain); });
    ASSERT_TRUE(f.BorderShown());
    HWND layered = f.BorderWnd();
    ShowWindow(f.Wnd(), SW_MINIMIZE);
    testing_support::PumpMessages();
    ASSERT_TRUE(IsIconic(f.Wnd()));
    EXPECT_FALSE(IsWindow(layered) && IsWindowVisible(layered)) << "the layered window went";
    EXPECT_FALSE(f.BorderShown());
    ASSERT_NE(p->BorderForm, nullptr) << "the border window itself stays for the restore";
    ShowWindow(f.Wnd(), SW_RESTORE);
    testing_support::PumpMessages();
    ASSERT_FALSE(IsIconic(f.Wnd()));
    EXPECT_TRUE(f.BorderShown()) << "back with the form";
}

// A form whose minimise or restore animation runs keeps its layered border
// window when minimised, the main form as any other: the animation plays on
// it. Outside the animations every minimised form lets it go (the roads to
// the minimised state have tests of their own).
TEST(ProviderWindowPos, AFormWhoseMinimiseAnimationRunsKeepsItsBorderWindow)
{
    TFrameScene scene(true);
    TFramedForm f(scene.manager.get());
    TsSkinProvider* p = f.provider;
    TCustomForm* savedMain = Application->GetMainForm();
    const TScopeExit back([&] { Application->SetMainForm(savedMain); });
    const struct {
        const char* Case;
        bool Main;
        Cardinal State;
        bool Kept;
    } rows[] = {{"not the main form, minimise animation", false, 0x100, true},
                {"main form, minimise animation", true, 0x100, true},
                {"not the main form, restore animation", false, 0x400, true},
                {"not the main form, no animation", false, 0, false},
                {"main form, no animation", true, 0, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        Application->SetMainForm(row.Main ? f.form.get() : savedMain);
        ShowWindow(f.Wnd(), SW_RESTORE);
        testing_support::PumpMessages();
        ASSERT_TRUE(f.BorderShown());
        HWND layered = f.BorderWnd();
        const Cardinal saved = p->GetFormState();
        p->SetFormState(saved | row.State);
        ShowWindow(f.Wnd(), SW_MINIMIZE);
        testing_support::PumpMessages();
        p->SetFormState(saved);
        ASSERT_TRUE(IsIconic(f.Wnd()));
        EXPECT_EQ(IsWindow(layered) != FALSE, row.Kept);
    }
    ShowWindow(f.Wnd(), SW_RESTORE);
    testing_support::PumpMessages();
}

// ---------------------------------------------------------------------------
// A form stretched over the work area by a double click on its edge takes
// its saved normal bounds back when it is moved; the move is the
// provider's alone (the form's procedure does not hear of it) and ends the
// stretch.
TEST(ProviderWindowPos, AMovedStretchedFormTakesItsNormalBoundsBack)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    TsSkinProvider* p = f.provider;
    const struct {
        const char* Case;
        Cardinal Bit;
        int X, Y;          // the move
        RECT Expected;     // left, top, width, height
    } rows[] = {
        {"tall, dragged", 0x4000, 200, 40, {200, 40, 300, 200}},
        {"tall, moved sideways", 0x4000, 220, 20, {220, 160, 300, 200}},
        {"wide, dragged", 0x8000, 30, 170, {30, 170, 300, 200}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        f.form->SetBounds(160, 160, 300, 200);
        testing_support::PumpMessages();
        // Stretched as the border window's double click does it.
        if (row.Bit == 0x4000) {
            p->NormalBounds.top = 160;
            p->NormalBounds.bottom = 200;
            f.form->SetBounds(160, 20, 300, 500);
        } else {
            p->NormalBounds.left = 160;
            p->NormalBounds.right = 300;
            f.form->SetBounds(10, 160, 700, 200);
        }
        testing_support::PumpMessages();
        p->SetFormState(p->GetFormState() | row.Bit);
        bool heard = false;
        TWatchedProc watched(p);
        watched.Seen = [&](TMessage& M) {
            if (M.Msg == WM_WINDOWPOSCHANGING && !(PosOf(M)->flags & SWP_NOMOVE))
                heard = true;
        };
        // A drag moves without a size.
        SetWindowPos(f.Wnd(), nullptr, row.X, row.Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        testing_support::PumpMessages();
        const RECT w = WindowRect(f.Wnd());
        EXPECT_EQ(w.left, row.Expected.left);
        EXPECT_EQ(w.top, row.Expected.top);
        EXPECT_EQ(w.right - w.left, row.Expected.right);
        EXPECT_EQ(w.bottom - w.top, row.Expected.bottom);
        EXPECT_FALSE(heard) << "swallowed";
        EXPECT_FALSE(p->GetFormState() & 0xC000) << "the stretch ended";
        // The next move is an ordinary one.
        heard = false;
        SetWindowPos(f.Wnd(), nullptr, row.X + 5, row.Y + 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_TRUE(heard);
        EXPECT_EQ(WindowRect(f.Wnd()).bottom - WindowRect(f.Wnd()).top, row.Expected.bottom);
    }
}

// A form whose frame is the system's: when its image is larger than the
// new size (it shrank since the image was made), its client is painted
// again; an image that still fits leaves nothing to paint.
TEST(ProviderSize, WithoutSkinnedFrameALargerImageRepaintsTheForm)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    TsSkinProvider* p = f.provider;
    p->FDrawNonClientArea = false;
    TSizeWatch watch(f.Wnd());
    const struct {
        const char* Case;
        int ImageGrow;
        bool Repaints;
    } rows[] = {{"image larger", 40, true}, {"image of the old size", 0, false}};
    int size = 300;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        p->FCommonData->EnsureCacheBmp();
        size += 4;
        // The image as made for a form ImageGrow larger than the new size.
        p->FCommonData->FCacheBmp->SetSize(size + row.ImageGrow, 200 + row.ImageGrow);
        p->FCommonData->BGChanged = false;
        const TRegionHandle update(CreateRectRgn(0, 0, 0, 0));
        watch.Update = update.Get();
        f.form->SetBounds(160, 160, size, 200);
        watch.Update = nullptr;
        const int cw = f.form->GetClientWidth(), ch = f.form->GetClientHeight();
        EXPECT_EQ(PtInRegion(update.Get(), cw / 2, ch / 2) != FALSE, row.Repaints);
        EXPECT_EQ(PtInRegion(update.Get(), 2, 2) != FALSE, row.Repaints);
        testing_support::PumpMessages();
    }
}

// A size message that finds the image unchanged and of the form's size: a
// form inside another window gets its region (the keyed corners cut out)
// made again, as the parent's background shows there; a top-level form is
// left as it is.
TEST(ProviderSize, AnUnchangedImageStillCutsTheCornersOfAFormInsideAWindow)
{
    TFrameScene scene(false, "BordersCorners");
    TFramedForm host(scene.manager.get());
    TOwned<TForm> inner(New<TForm>(nullptr));
    inner->SetBorderStyle(bsSizeable);
    inner->SetParent(host.form.get());
    inner->SetBounds(10, 10, 200, 120);
    inner->Show();
    testing_support::PumpMessages();
    auto* innerProvider = New<TsSkinProvider>(inner.get());
    innerProvider->FCommonData->SetSkinManager(scene.manager.get());
    innerProvider->FCommonData->UpdateIndexes(true);
    innerProvider->PrepareForm();
    testing_support::PumpMessages();
    const struct {
        const char* Case;
        TCustomForm* Form;
        TsSkinProvider* Provider;
        bool Cut;
    } rows[] = {
        {"form inside a form", inner.get(), innerProvider, true},
        {"top-level form", host.form.get(), host.provider, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        HWND wnd = row.Form->GetHandle();
        // The image made for the form's present size.
        row.Provider->FCommonData->BGChanged = true;
        row.Provider->PaintAll();
        TBitmap* cache = row.Provider->FCommonData->FCacheBmp;
        ASSERT_NE(cache, nullptr);
        ASSERT_EQ(cache->GetWidth(), row.Form->GetWidth());
        ASSERT_EQ(cache->GetHeight(), row.Form->GetHeight());
        SetWindowRgn(wnd, nullptr, FALSE);
        row.Provider->FCommonData->BGChanged = false;
        row.Provider->RgnChanged = false;
        SendMessageW(wnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(row.Form->GetClientWidth(), row.Form->GetClientHeight()));
        EXPECT_FALSE(row.Provider->FCommonData->BGChanged) << "the image stays";
        const TRegionHandle region(CreateRectRgn(0, 0, 0, 0));
        const bool hasRegion = GetWindowRgn(wnd, region.Get()) != ERROR;
        EXPECT_EQ(hasRegion, row.Cut);
        if (hasRegion) {
            EXPECT_FALSE(PtInRegion(region.Get(), 0, 0)) << "the keyed corner is cut out";
            EXPECT_TRUE(PtInRegion(region.Get(), 100, 60));
        }
    }
    inner.reset();
}

// The whole way: a double click on the border window's top edge stretches
// the form over the work area's height and the form stays stretched; a
// drag of the stretched form gives it its height back at the new place.
TEST(ProviderWindowPos, ADoubleClickStretchesTheFormAndADragEndsTheStretch)
{
    TFrameScene scene(true);
    TFramedForm f(scene.manager.get());
    TsSkinProvider* p = f.provider;
    ASSERT_TRUE(f.BorderShown());
    HWND wnd = f.Wnd();
    const RECT before = WindowRect(wnd);
    // A point of the top edge, found through the border window's own test.
    const int x = (before.left + before.right) / 2;
    int y = before.top;
    while (y > before.top - 40 && f.Border()->Ex_WMNCHitTest(TPoint(x, y)) != HTTOP)
        --y;
    ASSERT_EQ(f.Border()->Ex_WMNCHitTest(TPoint(x, y)), HTTOP);
    SendMessageW(f.BorderWnd(), WM_NCLBUTTONDBLCLK, HTTOP, MAKELPARAM(x, y));
    testing_support::PumpMessages();
    const RECT stretched = WindowRect(wnd);
    ASSERT_TRUE(p->GetFormState() & 0x4000) << "stretched";
    EXPECT_GT(stretched.bottom - stretched.top, before.bottom - before.top);
    EXPECT_EQ(stretched.left, before.left);

    SetWindowPos(wnd, nullptr, before.left + 30, before.top + 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    testing_support::PumpMessages();
    const RECT after = WindowRect(wnd);
    EXPECT_FALSE(p->GetFormState() & 0xC000);
    EXPECT_EQ(after.left, before.left + 30);
    EXPECT_EQ(after.top, before.top + 20);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top) << "the normal height";
    EXPECT_EQ(after.right - after.left, before.right - before.left);
}
