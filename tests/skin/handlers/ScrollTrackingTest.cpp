// The skinned bars' mouse tracking driven by real input (SendInput) on a
// real window: disabled arrows, the held arrow's first delay and repeat,
// pausing off the arrow, thumb drags to both ends of each bar, the messages
// of the release, the position in lParam for a control that asks for it,
// Shift + click jumps, hover colours and a capture lost mid-press.
//
// Delays are checked from below (a timer never fires early); under load
// everything may come later, so the waits are generous.
#include "SkinnedControls.h"
#include "acSBUtils.h"
#include "sGraphUtils.h"
#include "HeldTimers.h"
#include <algorithm>

using namespace skinned_controls;

namespace {

struct TScrollCall {
    UINT Msg;
    int Code;
    int Pos;        // high word of wParam
    LPARAM LParam;
    int InfoPos;    // the bar's nPos while the message arrived
    DWORD Tick;
};
std::vector<TScrollCall> Calls;
bool AnswerRedrawOff = false;

LRESULT CALLBACK ScrolledProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == WM_HSCROLL || Msg == WM_VSCROLL) {
        SCROLLINFO si{sizeof(si), SIF_ALL};
        GetScrollInfo(Wnd, Msg == WM_HSCROLL ? SB_HORZ : SB_VERT, &si);
        Calls.push_back({Msg, LOWORD(WParam), HIWORD(WParam), LParam, si.nPos, GetTickCount()});
        // A control that asked for the position in lParam moves its thumb itself.
        if (AnswerRedrawOff && LOWORD(WParam) == SB_THUMBTRACK) {
            si.fMask = SIF_POS;
            si.nPos = static_cast<int>(LParam);
            SetScrollInfo(Wnd, Msg == WM_HSCROLL ? SB_HORZ : SB_VERT, &si, FALSE);
        }
        return 0;
    }
    if (Msg == SkinCommandMessage && HIWORD(WParam) == SKC_REDRAW_OFF)
        return AnswerRedrawOff ? 1 : 0;
    return DefWindowProcW(Wnd, Msg, WParam, LParam);
}

const wchar_t* ScrolledClass()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &ScrolledProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TavelinTrackedScroll";
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        RegisterClassW(&wc);
        registered = true;
    }
    return L"TavelinTrackedScroll";
}

void Pump(DWORD Ms)
{
    const DWORD start = GetTickCount();
    do {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        testing_support::PumpMessages();
    } while (GetTickCount() - start < Ms);
}

// Pumps until the condition holds or a generous time has passed.
template <class F>
bool PumpUntil(F Condition, DWORD Ms = 15000)
{
    const DWORD start = GetTickCount();
    while (!Condition()) {
        if (GetTickCount() - start > Ms)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        testing_support::PumpMessages();
    }
    return true;
}

void SendMouse(DWORD Flags, POINT Screen = {-1, -1})
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    if (Screen.x >= 0) {
        in.mi.dx = MulDiv(Screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
        in.mi.dy = MulDiv(Screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
        Flags |= MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    }
    in.mi.dwFlags = Flags;
    SendInput(1, &in, sizeof(in));
}

void MoveTo(POINT P)
{
    SendMouse(0, P);
    PumpUntil([&] {
        POINT c{};
        GetCursorPos(&c);
        return c.x == P.x && c.y == P.y;
    });
    Pump(30);
}

void SendKey(WORD Key, bool Up)
{
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = Key;
    in.ki.dwFlags = Up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof(in));
}

size_t CountOf(UINT Msg, int Code)
{
    return static_cast<size_t>(std::count_if(Calls.begin(), Calls.end(),
                                             [&](const TScrollCall& c) { return c.Msg == Msg && c.Code == Code; }));
}

COLORREF Rgb(DWORD rrggbb) { return RGB((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF); }

// A shown window with both skinned bars, range 0..99 and page 20 on both.
struct TTrackedWindow {
    TControlsScene scene{"Scrolls"};
    HWND Wnd = nullptr;
    TacScrollWnd* Handler = nullptr;
    TRect V, H;   // bar rectangles, screen
    int Arrow = 0;

    explicit TTrackedWindow(int Max = 99, int Page = 20, int Min = 0)
    {
        Calls.clear();
        AnswerRedrawOff = false;
        SetForegroundWindow(scene.form->GetHandle());
        Wnd = CreateWindowExW(0, ScrolledClass(), L"", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 10, 10, 220,
                              180, scene.form->GetHandle(), nullptr, GetModuleHandleW(nullptr), nullptr);
        SCROLLINFO si{sizeof(si), SIF_ALL, Min, Max, static_cast<UINT>(Page), Min, 0};
        SetScrollInfo(Wnd, SB_VERT, &si, FALSE);
        SetScrollInfo(Wnd, SB_HORZ, &si, FALSE);
        Handler = new TacScrollWnd();
        TacSkinParams params;
        params.SkinSection = L"EDIT";
        Handler->Create(Wnd, true, params, scene.manager.get(), nullptr);
        SetWindowPos(Wnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
        Handler->GetVertBarRect(Wnd, V);
        Handler->GetHorzBarRect(Wnd, H);
        Arrow = GetScrollBarMetric(Handler->sBarVert, false);
        testing_support::PumpMessages();
    }
    ~TTrackedWindow()
    {
        if (GetAsyncKeyState(VK_LBUTTON) < 0)
            SendMouse(MOUSEEVENTF_LEFTUP);
        Pump(20);
        TacMainWnd* h = Handler;
        UnhookScrollWndHandler(Wnd, true, false, h);
        DestroyWindow(Wnd);
        EndScrollTracking(nullptr);
    }
    POINT UpArrow() const { return {V.left + V.Width() / 2, V.top + Arrow / 2}; }
    POINT DownArrow() const { return {V.left + V.Width() / 2, V.bottom - Arrow / 2 - 1}; }
    // The thumb's middle as the bar lays it out now.
    POINT Thumb(int Kind)
    {
        TacScrollBar* bar = Kind == SB_VERT ? Handler->sBarVert : Handler->sBarHorz;
        bar->ScrollInfo.cbSize = sizeof(SCROLLINFO);
        bar->ScrollInfo.fMask = SIF_ALL;
        GetScrollInfo(Wnd, Kind, &bar->ScrollInfo);
        const TRect& r = Kind == SB_VERT ? V : H;
        Integer size = 0, pos = 0;
        GetThumbPos(bar, r, size, pos);
        return Kind == SB_VERT ? POINT{r.left + r.Width() / 2, pos + size / 2}
                               : POINT{pos + size / 2, r.top + r.Height() / 2};
    }
    // The bar painted now into a picture of the window.
    COLORREF PaintedAt(POINT Screen)
    {
        RECT wr;
        GetWindowRect(Wnd, &wr);
        TOwned<TBitmap> bmp(MakeBitmap32(wr.right - wr.left, wr.bottom - wr.top));
        Handler->PaintScrollBars(Wnd, -1, bmp->GetCanvas()->GetHandle());
        return PixelAt(bmp.get(), Screen.x - wr.left, Screen.y - wr.top);
    }
};

} // namespace

TEST(ScrollTracking, DisabledArrowSendsNothingAndTakesNoCapture)
{
    TTrackedWindow w;
    w.Handler->sBarVert->fScrollFlags |= 1;
    MoveTo(w.UpArrow());
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    Pump(150);
    EXPECT_TRUE(Calls.empty());
    EXPECT_NE(GetCapture(), w.Wnd);
    EXPECT_EQ(ScrollTracking.PressedPart, -1);
    SendMouse(MOUSEEVENTF_LEFTUP);
    Pump(50);
    EXPECT_TRUE(Calls.empty());
    // The other arrow of the same bar still works.
    MoveTo(w.DownArrow());
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(PumpUntil([] { return !Calls.empty(); }));
    EXPECT_EQ(Calls[0].Code, SB_LINEDOWN);
    SendMouse(MOUSEEVENTF_LEFTUP);
    Pump(50);
}

// The bar's repeat ticks are held back and handled one at a time, so each
// tick is one step however late a loaded machine handles it. The delays are
// bounded from below (a timer never fires early) and the repeat from above
// by the shortest gap between repeats (a late tick only shortens the wait
// for the next).
TEST(ScrollTracking, HeldArrowStepsAtOnceThenAfterTheDelayThenRepeatsAndPausesOffTheArrow)
{
    using Ticks = testing_support::HeldTimers::Ticks;
    TTrackedWindow w;
    testing_support::HeldTimers ticks([&](const MSG& M) {
        return M.hwnd == w.Wnd && (M.wParam == FirstRepeatTimerID || M.wParam == RepeatTimerID);
    });
    auto moveTo = [&](POINT P, int Shown) {
        SendMouse(0, P);
        ASSERT_TRUE(ticks.PumpUntil(
            [&] {
                POINT c{};
                GetCursorPos(&c);
                return c.x == P.x && c.y == P.y && ScrollTracking.ShownPressed == Shown;
            },
            Ticks::Held));
    };
    MoveTo(w.DownArrow());
    const DWORD pressed = testing_support::HeldTimers::Now();
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(ticks.PumpUntil([] { return !Calls.empty(); }, Ticks::Held));
    EXPECT_EQ(Calls[0].Msg, static_cast<UINT>(WM_VSCROLL));
    EXPECT_EQ(Calls[0].Code, SB_LINEDOWN);
    EXPECT_EQ(GetCapture(), w.Wnd);

    // The delay's end steps nothing itself: it starts the repeat, whose
    // k-th tick cannot come before k intervals after it.
    const DWORD delayEnd = ticks.Tick();
    ASSERT_NE(delayEnd, 0u);
    EXPECT_GE(delayEnd - pressed, 295u);
    EXPECT_EQ(Calls.size(), 1u);
    DWORD previous = delayEnd;
    DWORD shortest = MAXDWORD;
    for (unsigned k = 1; k <= 4; ++k) {
        const DWORD tick = ticks.Tick();
        ASSERT_NE(tick, 0u);
        EXPECT_GE(tick - delayEnd, 55u * k - 5) << "repeat " << k;
        shortest = std::min(shortest, tick - previous);
        previous = tick;
        ASSERT_EQ(Calls.size(), k + 1);
        EXPECT_EQ(Calls.back().Code, SB_LINEDOWN);
    }
    EXPECT_LT(shortest, 200u) << "the repeats follow each other at 55 ms, not at the delay";

    // Off the arrow (on the track) the ticks step nothing; back on it they do.
    moveTo({w.V.left + w.V.Width() / 2, w.V.bottom - w.Arrow - 3}, -1);
    const size_t paused = Calls.size();
    ASSERT_NE(ticks.Tick(), 0u);
    ASSERT_NE(ticks.Tick(), 0u);
    EXPECT_EQ(Calls.size(), paused);
    EXPECT_EQ(ScrollTracking.PressedPart, spArrow2);
    moveTo(w.DownArrow(), spArrow2);
    ASSERT_NE(ticks.Tick(), 0u);
    ASSERT_EQ(Calls.size(), paused + 1);
    EXPECT_EQ(Calls.back().Code, SB_LINEDOWN);

    // The release: the repeat ends with SB_ENDSCROLL and no capture; a tick
    // taken off the queue before it steps nothing.
    SendMouse(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(ticks.PumpUntil([] { return !Calls.empty() && Calls.back().Code == SB_ENDSCROLL; }, Ticks::Held));
    EXPECT_NE(GetCapture(), w.Wnd);
    EXPECT_EQ(ScrollTracking.PressedPart, -1);
    EXPECT_FALSE(ScrollTracking.RepeatTimer);
    const size_t ended = Calls.size();
    // The ticks run now, so any repeat left would show.
    ticks.PumpFor(150, Ticks::Run);
    EXPECT_EQ(Calls.size(), ended);
}

TEST(ScrollTracking, PageAreaPressStepsByPages)
{
    TTrackedWindow w;
    MoveTo({w.V.left + w.V.Width() / 2, w.V.bottom - w.Arrow - 3});
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(PumpUntil([] { return !Calls.empty(); }));
    EXPECT_EQ(Calls[0].Code, SB_PAGEDOWN);
    EXPECT_EQ(ScrollTracking.PressedPart, spPage2);
    SendMouse(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(PumpUntil([] { return Calls.back().Code == SB_ENDSCROLL; }));
}

struct TDragCase {
    const char* Name;
    int Kind;
    bool AnswersRedrawOff;
    int Min = 0;   // the range is Min .. Min + 99 with a page of 20
};

class ScrollThumbDrag : public testing::TestWithParam<TDragCase> {};

TEST_P(ScrollThumbDrag, DragsToBothEndsThenReleaseSendsPositionAndEnd)
{
    const TDragCase& c = GetParam();
    TTrackedWindow w(c.Min + 99, 20, c.Min);
    AnswerRedrawOff = c.AnswersRedrawOff;
    const UINT msg = c.Kind == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    // The horizontal bar ends one short of the vertical one.
    const int endPos = c.Min + (c.Kind == SB_VERT ? 99 - 20 + 2 : 99 - 20 + 1);
    auto drag = [&](POINT To) {
        Calls.clear();
        MoveTo(w.Thumb(c.Kind));
        SendMouse(MOUSEEVENTF_LEFTDOWN);
        ASSERT_TRUE(PumpUntil([&] { return w.Handler->fThumbTracking; }));
        EXPECT_EQ(GetCapture(), w.Wnd);
        MoveTo(To);
        ASSERT_TRUE(PumpUntil([&] { return CountOf(msg, SB_THUMBTRACK) > 0; }))
            << Calls.size() << " calls, tracking " << w.Handler->fThumbTracking << " capture "
            << (GetCapture() == w.Wnd) << " last " << ScrollTracking.LastTrackPos;
        Pump(50);
        SendMouse(MOUSEEVENTF_LEFTUP);
        ASSERT_TRUE(PumpUntil([&] { return !Calls.empty() && Calls.back().Code == SB_ENDSCROLL; }));
        EXPECT_FALSE(w.Handler->fThumbTracking);
        EXPECT_NE(GetCapture(), w.Wnd);
    };
    const TRect& bar = c.Kind == SB_VERT ? w.V : w.H;
    // Far past the end of the bar: the thumb stops at the track's end.
    drag(c.Kind == SB_VERT ? POINT{bar.left + bar.Width() / 2, bar.bottom + 30}
                           : POINT{bar.right + 30, bar.top + bar.Height() / 2});
    if (HasFatalFailure())
        return;
    auto lastTrack = std::find_if(Calls.rbegin(), Calls.rend(), [](const TScrollCall& k) { return k.Code == SB_THUMBTRACK; });
    ASSERT_NE(lastTrack, Calls.rend());
    if (c.AnswersRedrawOff) {
        // The control asked for the position in lParam.
        EXPECT_EQ(lastTrack->LParam, endPos);
    } else {
        EXPECT_EQ(lastTrack->Pos, endPos);
        EXPECT_EQ(lastTrack->LParam, 0);
        // Its scroll info already holds the position (the platform clamps it to the last page).
        EXPECT_EQ(lastTrack->InfoPos, c.Min + 99 - 20 + 1);
    }
    ASSERT_GE(Calls.size(), 3u);
    const TScrollCall& position = Calls[Calls.size() - 2];
    EXPECT_EQ(position.Code, SB_THUMBPOSITION);
    EXPECT_EQ(c.AnswersRedrawOff ? static_cast<int>(position.LParam) : position.Pos, endPos);
    EXPECT_EQ(Calls.back().Code, SB_ENDSCROLL);
    for (const TScrollCall& k : Calls)
        EXPECT_EQ(k.Msg, msg);

    // And back past the start.
    drag(c.Kind == SB_VERT ? POINT{bar.left + bar.Width() / 2, std::max<LONG>(bar.top - 30, 0)}
                           : POINT{std::max<LONG>(bar.left - 30, 0), bar.top + bar.Height() / 2});
    if (HasFatalFailure())
        return;
    lastTrack = std::find_if(Calls.rbegin(), Calls.rend(), [](const TScrollCall& k) { return k.Code == SB_THUMBTRACK; });
    ASSERT_NE(lastTrack, Calls.rend());
    EXPECT_EQ(c.AnswersRedrawOff ? static_cast<int>(lastTrack->LParam) : lastTrack->Pos, c.Min);
    const TScrollCall& startPosition = Calls[Calls.size() - 2];
    EXPECT_EQ(startPosition.Code, SB_THUMBPOSITION);
    EXPECT_EQ(c.AnswersRedrawOff ? static_cast<int>(startPosition.LParam) : startPosition.Pos, c.Min);
    EXPECT_EQ(Calls.back().Code, SB_ENDSCROLL);
}

const TDragCase DragCases[] = {
    {"Vertical", SB_VERT, false},
    {"Horizontal", SB_HORZ, false},
    {"VerticalPositionInLParam", SB_VERT, true},
    {"HorizontalPositionInLParam", SB_HORZ, true},
    // A range not starting at 0: every position sent, the release's included, counts from nMin.
    {"VerticalFromMin50", SB_VERT, false, 50},
    {"HorizontalFromMin50", SB_HORZ, false, 50},
    {"HorizontalFromMinus30PositionInLParam", SB_HORZ, true, -30},
};

INSTANTIATE_TEST_SUITE_P(Bars, ScrollThumbDrag, testing::ValuesIn(DragCases),
                         [](const testing::TestParamInfo<TDragCase>& info) { return std::string(info.param.Name); });

TEST(ScrollTracking, ShiftClickMovesTheThumbUnderTheCursorWithoutCapture)
{
    TTrackedWindow w;
    const POINT at{w.V.left + w.V.Width() / 2, w.V.top + w.V.Height() * 3 / 4};
    MoveTo(at);
    SendKey(VK_SHIFT, false);
    ASSERT_TRUE(PumpUntil([] { return GetAsyncKeyState(VK_SHIFT) < 0; }));
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    const bool sent = PumpUntil([] { return !Calls.empty(); });
    const bool captured = GetCapture() == w.Wnd;
    SendMouse(MOUSEEVENTF_LEFTUP);
    SendKey(VK_SHIFT, true);
    Pump(50);
    ASSERT_TRUE(sent);
    EXPECT_FALSE(captured);
    EXPECT_EQ(Calls[0].Code, SB_THUMBTRACK);
    EXPECT_GT(Calls[0].Pos, 0);
    // The thumb now lies under the cursor, its middle within a pixel or two.
    EXPECT_NEAR(w.Thumb(SB_VERT).y, at.y, 3);
}

TEST(ScrollTracking, HoverPaintsThePartHotAndLeavingEndsIt)
{
    TTrackedWindow w;
    const COLORREF normal = Rgb(0x0000D0), hot = Rgb(0x0010D0);
    const POINT probe{w.V.left + 1, w.V.bottom - 2};
    EXPECT_EQ(w.PaintedAt(probe), normal);
    MoveTo(w.DownArrow());
    ASSERT_TRUE(PumpUntil([] { return ScrollTracking.HotBar == SB_VERT && ScrollTracking.HotPart == spArrow2; }));
    EXPECT_EQ(w.PaintedAt(probe), hot);
    // The thumb under the cursor shows its hot colour too.
    MoveTo(w.Thumb(SB_VERT));
    ASSERT_TRUE(PumpUntil([] { return ScrollTracking.HotPart == spThumb; }));
    EXPECT_EQ(w.PaintedAt(w.Thumb(SB_VERT)), Rgb(0xD0D010));
    EXPECT_EQ(w.PaintedAt(probe), normal);
    // Out of the window: the hover timer stops and nothing is hot.
    MoveTo({w.V.left - 60, w.V.top + 20});
    ASSERT_TRUE(PumpUntil([] { return !ScrollTracking.HoverTimer; }));
    EXPECT_EQ(ScrollTracking.HotBar, -1);
    EXPECT_EQ(w.PaintedAt(probe), normal);
}

TEST(ScrollTracking, LostCaptureStopsTheSteps)
{
    TTrackedWindow w;
    MoveTo(w.DownArrow());
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(PumpUntil([] { return !Calls.empty(); }));
    ASSERT_EQ(GetCapture(), w.Wnd);
    // Another window takes the capture while the button is still down.
    SetCapture(w.scene.form->GetHandle());
    Pump(20);
    EXPECT_EQ(ScrollTracking.PressedPart, -1);
    EXPECT_FALSE(ScrollTracking.RepeatTimer);
    const size_t steps = Calls.size();
    Pump(500);
    EXPECT_EQ(Calls.size(), steps);
    ReleaseCapture();
    SendMouse(MOUSEEVENTF_LEFTUP);
    Pump(50);
    EXPECT_EQ(Calls.size(), steps);
}

TEST(ScrollTracking, UnhookingMidPressEndsTheInteraction)
{
    TTrackedWindow w;
    MoveTo(w.DownArrow());
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(PumpUntil([] { return !Calls.empty(); }));
    TacMainWnd* h = w.Handler;
    UnhookScrollWndHandler(w.Wnd, false, false, h);
    EXPECT_EQ(ScrollTracking.PressedPart, -1);
    EXPECT_EQ(ScrollTracking.TrackWnd, nullptr);
    const size_t steps = Calls.size();
    Pump(500);
    EXPECT_EQ(Calls.size(), steps);
}
