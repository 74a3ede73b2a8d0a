// The scroll-bar control handler on class-library scroll bars, painted with
// the "Scrolls" test skin (one colour per element and state): its layout as a
// table checked at pixels, the 16-pixel thumb of a page of 0, the square
// control in one colour, a real press and release on the thumb, and the
// clamping of SBM_SETSCROLLINFO that leaves the caller's redraw lock alone.
#include "PointerKept.h"
#include "RealInput.h"
#include "SkinnedControls.h"
#include "TacSBWnd.h"
#include "sGraphUtils.h"
#include <atomic>
#include <thread>

using namespace skinned_controls;

namespace {

COLORREF Rgb(DWORD rrggbb) { return RGB((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF); }

constexpr int BarWidth = 20;

struct TBarColours {
    COLORREF Btn1, Bar1, Thumb, Bar2, Btn2;
};
const TBarColours VertColours{Rgb(0x0000C0), Rgb(0x00A000), Rgb(0xD0D000), Rgb(0x00B000), Rgb(0x0000D0)};
const TBarColours HorzColours{Rgb(0x0000A0), Rgb(0xA00000), Rgb(0xC0C000), Rgb(0xB00000), Rgb(0x0000B0)};

struct TSkinnedScrollBar {
    TControlsScene scene{"Scrolls"};
    TScrollBar* Bar = nullptr;
    TacSBWnd* Handler = nullptr;

    TSkinnedScrollBar(TScrollBarKind Kind, int Length, int Page, int Pos, int Thickness = BarWidth)
    {
        SetCursorPos(0, 0);
        scene.manager->ScrollsOptions()->SetIntProp(1, BarWidth);
        Bar = New<TScrollBar>(scene.form.get());
        Bar->SetParent(scene.form.get());
        Bar->SetKind(Kind);
        if (Kind == sbVertical)
            Bar->SetBounds(20, 10, Thickness, Length);
        else
            Bar->SetBounds(20, 10, Length, Thickness);
        Bar->SetParams(Pos, 0, 99);
        Bar->SetPageSize(Page);
        Bar->HandleNeeded();
        TacSkinParams params;
        params.Control = Bar;
        Handler = static_cast<TacSBWnd*>(CreateThirdPartyHandler(20, Bar->GetHandle(), true, params,
                                                                 scene.manager.get(), nullptr));
        testing_support::PumpMessages();
    }
    ~TSkinnedScrollBar()
    {
        TacMainWnd* h = Handler;
        UnhookWndHandler(Bar->GetHandle(), true, false, h);
        Bar->Free();
    }
    TOwned<TBitmap> Painted()
    {
        TOwned<TBitmap> bmp(MakeBitmap32(Bar->GetWidth(), Bar->GetHeight()));
        SendMessageW(Bar->GetHandle(), WM_PAINT, reinterpret_cast<WPARAM>(bmp->GetCanvas()->GetHandle()), 0);
        return bmp;
    }
};

struct TLayoutCase {
    const char* Name;
    TScrollBarKind Kind;
    int Page, Pos;
    int SliderStart, SliderSize;   // along the bar
};

// A 220-pixel bar with 20-pixel buttons over 0..99.
const TLayoutCase LayoutCases[] = {
    {"VerticalAtStart", sbVertical, 10, 0, 20, 18},
    {"VerticalInTheMiddle", sbVertical, 10, 45, 101, 18},
    {"VerticalOnTheLastPageEndsAtTheButton", sbVertical, 10, 89, 182, 18},
    {"HorizontalInTheMiddle", sbHorizontal, 10, 45, 101, 18},
    {"HorizontalNearTheEnd", sbHorizontal, 10, 89, 180, 18},
    {"PageZeroGivesSixteenPixels", sbVertical, 0, 45, 95, 16},
    {"LargePage", sbHorizontal, 50, 20, 56, 90},
};

class ScrollBarControlLayout : public testing::TestWithParam<TLayoutCase> {};

} // namespace

TEST_P(ScrollBarControlLayout, PartsAtPixels)
{
    const TLayoutCase& c = GetParam();
    TSkinnedScrollBar s(c.Kind, 220, c.Page, c.Pos);
    ASSERT_NE(s.Handler, nullptr);
    const bool vertical = c.Kind == sbVertical;
    const TRect slider = s.Handler->SliderRect();
    EXPECT_EQ(vertical ? slider.top : slider.left, c.SliderStart);
    EXPECT_EQ(vertical ? slider.Height() : slider.Width(), c.SliderSize);
    EXPECT_EQ(s.Handler->Btn1Rect(), vertical ? TRect(0, 0, BarWidth, 20) : TRect(0, 0, 20, BarWidth));
    EXPECT_EQ(s.Handler->Btn2Rect(), vertical ? TRect(0, 200, BarWidth, 220) : TRect(200, 0, 220, BarWidth));

    TOwned<TBitmap> bmp = s.Painted();
    const TBarColours& k = vertical ? VertColours : HorzColours;
    auto at = [&](int Along) { return vertical ? PixelAt(bmp.get(), 2, Along) : PixelAt(bmp.get(), Along, 2); };
    EXPECT_EQ(at(2), k.Btn1);
    EXPECT_EQ(at(217), k.Btn2);
    EXPECT_EQ(at(c.SliderStart + 1), k.Thumb);
    EXPECT_EQ(at(c.SliderStart + c.SliderSize - 2), k.Thumb);
    if (c.SliderStart - 20 > 3)
        EXPECT_EQ(at(c.SliderStart - 2), k.Bar1);
    if (200 - (c.SliderStart + c.SliderSize) > 3)
        EXPECT_EQ(at(c.SliderStart + c.SliderSize + 1), k.Bar2);
    // The control was taken out of the tab order.
    EXPECT_FALSE(s.Bar->GetTabStop());
}

INSTANTIATE_TEST_SUITE_P(Bars, ScrollBarControlLayout, testing::ValuesIn(LayoutCases),
                         [](const testing::TestParamInfo<TLayoutCase>& info) { return std::string(info.param.Name); });

TEST(ScrollBarControl, SquareControlIsOneColour)
{
    TSkinnedScrollBar s(sbVertical, 30, 10, 45, 30);
    TOwned<TBitmap> bmp = s.Painted();
    for (int y = 0; y < 30; y += 3)
        for (int x = 0; x < 30; x += 3)
            ASSERT_EQ(PixelAt(bmp.get(), x, y), Rgb(0xA00000)) << x << "," << y;
}

TEST(ScrollBarControl, PrintedLikePainted)
{
    TSkinnedScrollBar s(sbVertical, 220, 10, 45);
    s.scene.manager->SetActive(true);
    if (DefaultManager != s.scene.manager.get())
        GTEST_SKIP() << "the scene's manager is not the default one";
    TOwned<TBitmap> printed = Printed(s.Bar->GetHandle());
    EXPECT_EQ(PixelAt(printed.get(), 2, 2), VertColours.Btn1);
    EXPECT_EQ(PixelAt(printed.get(), 2, 110), VertColours.Thumb);
    EXPECT_EQ(PixelAt(printed.get(), 2, 150), VertColours.Bar2);
}

namespace {

// Pumps messages until Done holds, waiting for each next message: real input
// reaches a loaded machine late, not never.
template <class TDone>
void PumpUntil(TDone Done)
{
    while (!Done()) {
        MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        testing_support::PumpMessages();
    }
}

} // namespace

TEST(ScrollBarControl, PressAndReleaseOnTheThumbEndWithCode8)
{
    const testing_support::TPointerKept kept;
    TSkinnedScrollBar s(sbVertical, 220, 10, 45);
    TacSBWnd* handler = s.Handler;
    // A method over the handler sees its state when the native bar lets the
    // capture go at the release.
    struct TSeen {
        Integer Code, Slider;
    };
    std::vector<TSeen> seen;
    const TWndMethod under = s.Bar->WindowProc;
    s.Bar->WindowProc = [&seen, handler, under](TMessage& M) {
        if (M.Msg == WM_CAPTURECHANGED)
            seen.push_back({handler->ScrollCode, handler->SliderState()});
        under(M);
    };
    SetForegroundWindow(s.scene.form->GetHandle());
    POINT thumb{BarWidth / 2, 110};
    ClientToScreen(s.Bar->GetHandle(), &thumb);
    std::vector<INPUT> click = testing_support::ClickInput(thumb);
    SendInput(static_cast<UINT>(click.size()), click.data(), sizeof(INPUT));
    PumpUntil([&] { return !seen.empty() && handler->ScrollCode == 8; });
    s.Bar->WindowProc = under;
    ASSERT_FALSE(seen.empty());
    // Pressed on the thumb: thumb tracking, the thumb drawn pressed.
    EXPECT_EQ(seen.front().Code, 5);
    EXPECT_EQ(seen.front().Slider, 2);
    EXPECT_EQ(handler->ScrollCode, 8);
    EXPECT_NE(handler->SliderState(), 2);
}

// A real drag of the thumb: while the native bar tracks the pointer, the
// skinned thumb is painted where the position it reports puts it.
TEST(ScrollBarControl, ARealThumbDragPaintsTheThumbWhereThePositionIs)
{
    const testing_support::TPointerKept kept;
    TSkinnedScrollBar s(sbVertical, 220, 10, 45);
    struct TSeen {
        int Position, ThumbTop;
    };
    std::vector<TSeen> seen;
    s.Bar->OnChange = [&](TObject*) {
        if (s.Handler->ScrollCode != 5)
            return;
        TOwned<TBitmap> painted = s.Painted();
        // The thumb, in whatever state, starts where the bar above it ends.
        const COLORREF bar = PixelAt(painted.get(), BarWidth / 2, 21);
        int top = -1;
        for (int y = 22; y < 200 && top < 0; ++y)
            if (PixelAt(painted.get(), BarWidth / 2, y) != bar)
                top = y;
        seen.push_back({s.Bar->GetPosition(), top});
    };
    SetForegroundWindow(s.scene.form->GetHandle());
    POINT from{BarWidth / 2, 110}, to{BarWidth / 2, 150};
    ClientToScreen(s.Bar->GetHandle(), &from);
    ClientToScreen(s.Bar->GetHandle(), &to);
    using testing_support::MouseInput;
    INPUT in[4] = {MouseInput(MOUSEEVENTF_MOVE, from), MouseInput(MOUSEEVENTF_LEFTDOWN), MouseInput(MOUSEEVENTF_MOVE, to),
                   MouseInput(MOUSEEVENTF_LEFTUP)};
    SendInput(4, in, sizeof(INPUT));
    PumpUntil([&] { return !seen.empty() && s.Handler->ScrollCode == 8; });
    s.Bar->OnChange = nullptr;
    ASSERT_FALSE(seen.empty());
    // 162 pixels of track for 90 positions from y 20.
    for (const TSeen& step : seen) {
        EXPECT_NE(step.Position, 45);
        EXPECT_NEAR(step.ThumbTop, 20 + step.Position * 162 / 90, 1) << "position " << step.Position;
    }
}

namespace {

struct TInfoCase {
    const char* Name;
    UINT Mask;
    int Min, Max, Page, Pos;
    int WantMin, WantMax, WantPage, WantPos;
};

// From 0..99, page 10, position 0.
const TInfoCase InfoCases[] = {
    {"PageAboveTheRange", SIF_PAGE, 0, 0, 500, 0, 0, 99, 100, 0},
    {"PositionPastTheLastPage", SIF_POS, 0, 0, 0, 1000, 0, 99, 10, 90},
    {"PositionBelowTheMinimum", SIF_POS, 0, 0, 0, -5, 0, 99, 10, 0},
    {"ReversedRangeBecomesEmpty", SIF_RANGE, 10, 5, 0, 0, 0, 0, 1, 0},
    {"NewRangeAndPosition", SIF_RANGE | SIF_POS, 10, 50, 0, 60, 10, 50, 10, 41},
    {"NarrowRangeLowersThePage", SIF_RANGE | SIF_POS, 0, 4, 0, 2, 0, 4, 5, 0},
};

class ScrollBarControlInfo : public testing::TestWithParam<TInfoCase> {};

} // namespace

TEST_P(ScrollBarControlInfo, ClampedAndTheRedrawLockKept)
{
    const TInfoCase& c = GetParam();
    TSkinnedScrollBar s(sbVertical, 220, 10, 0);
    const HWND wnd = s.Bar->GetHandle();
    // The caller holds redraw off around the change.
    SendMessageW(wnd, WM_SETREDRAW, FALSE, 0);
    EXPECT_EQ(s.Handler->FLockCount, 1);
    SCROLLINFO si{sizeof(si), c.Mask, c.Min, c.Max, static_cast<UINT>(c.Page), c.Pos, 0};
    SendMessageW(wnd, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
    EXPECT_EQ(s.Handler->FSI.nMin, c.WantMin);
    EXPECT_EQ(s.Handler->FSI.nMax, c.WantMax);
    EXPECT_EQ(s.Handler->FSI.nPage, static_cast<UINT>(c.WantPage));
    EXPECT_EQ(s.Handler->FSI.nPos, c.WantPos);
    EXPECT_EQ(s.Handler->FCurrPos, c.WantPos);
    // A new range that comes with a position: the control's properties follow.
    if ((c.Mask & SIF_RANGE) && (c.Mask & SIF_POS)) {
        EXPECT_EQ(s.Bar->GetMin(), c.WantMin);
        EXPECT_EQ(s.Bar->GetMax(), c.WantMax);
        EXPECT_EQ(s.Bar->GetPosition(), c.WantPos);
        EXPECT_EQ(s.Bar->GetPageSize(), c.WantPage);
    }
    // Still locked as the caller left it.
    EXPECT_EQ(s.Handler->FLockCount, 1);
    EXPECT_EQ(GetWindowLongPtrW(wnd, GWL_STYLE) & WS_VISIBLE, 0);
    SendMessageW(wnd, WM_SETREDRAW, TRUE, 0);
    EXPECT_EQ(s.Handler->FLockCount, 0);
    EXPECT_NE(GetWindowLongPtrW(wnd, GWL_STYLE) & WS_VISIBLE, 0);
}

INSTANTIATE_TEST_SUITE_P(Infos, ScrollBarControlInfo, testing::ValuesIn(InfoCases),
                         [](const testing::TestParamInfo<TInfoCase>& info) { return std::string(info.param.Name); });

TEST(ScrollBarControl, ThumbLongerThanTheTrackGivesPositionZero)
{
    // 50 pixels with 20-pixel buttons leave 10 for a 16-pixel thumb.
    TSkinnedScrollBar s(sbVertical, 50, 0, 30);
    EXPECT_EQ(s.Handler->CoordToPosition(TPoint(5, 30)), 0);
    EXPECT_EQ(s.Handler->CoordToPosition(TPoint(5, 45)), 0);
}

// The bar's own pointer message is the platform's: it refuses to post it,
// and carries it when another thread sends it (SetScrollInfo from another
// thread). Sent so, it moves the skinned bar as it moves the control.
TEST(ScrollBarControl, AnotherThreadsScrollInfoMovesTheSkinnedBar)
{
    TSkinnedScrollBar s(sbVertical, 220, 10, 0);
    const HWND wnd = s.Bar->GetHandle();
    SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, 40, 0};
    BOOL posted = TRUE;
    DWORD postError = 0;
    std::atomic<bool> sent{false};
    std::thread other([&] {
        posted = PostMessageW(wnd, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
        postError = GetLastError();
        SendMessageW(wnd, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
        sent = true;
    });
    while (!sent) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        testing_support::PumpMessages();
    }
    other.join();
    EXPECT_FALSE(posted);
    EXPECT_EQ(postError, static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY));
    EXPECT_EQ(s.Handler->FSI.nPos, 40);
}
