// Skinned non-client scroll bars of real windows, painted with the "Scrolls"
// test skin (one colour per element and state): a table of scroll infos and
// sizes checked at pixels of the arrows, the two track halves, the thumb and
// the corner, and by the window's WM_NCHITTEST answers.
#include "ProviderFrameFixture.h"
#include "ScopeExit.h"
#include "SkinnedControls.h"
#include "acSBUtils.h"
#include "sGraphUtils.h"

using namespace skinned_controls;

namespace {

// Skin colours (TColor of the description) as the screen shows them.
COLORREF Rgb(DWORD rrggbb) { return RGB((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF); }
// The arrow, track and thumb colours differ from one another, so one probed pixel tells which
// element was painted there and for which bar. A new colour must stay distinct, or the probes
// below lose that meaning.
const COLORREF ArrowUp = Rgb(0x0000C0), ArrowDown = Rgb(0x0000D0), ArrowLeft = Rgb(0x0000A0),
               ArrowRight = Rgb(0x0000B0);
const COLORREF TrackUp = Rgb(0x00A000), TrackDown = Rgb(0x00B000), TrackLeft = Rgb(0xA00000),
               TrackRight = Rgb(0xB00000);
const COLORREF ThumbV = Rgb(0xD0D000), ThumbH = Rgb(0xC0C000);
// The same value as TrackLeft: a corner probe tells the corner from the arrows and thumbs, but not
// from the left half of the horizontal track.
const COLORREF Corner = Rgb(0xA00000);

// Filled by SysCommandSpy. It has file scope because a window procedure gets no context of the
// test's, so the test clears it before it installs the spy.
std::vector<WPARAM> SysCommands;
// The procedure the spy replaced, as SetWindowLongPtrW returned it; the spy forwards to it
// whatever it does not record.
WNDPROC SysSpyNext = nullptr;
// Sits on the window before the handler is created and so below it: what gets recorded here is
// what the handler let through, not what was sent.
LRESULT CALLBACK SysCommandSpy(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == WM_SYSCOMMAND) {
        SysCommands.push_back(WParam);
        // Answered here and not forwarded, so a recorded SC_KEYMENU cannot start the system's
        // keyboard menu handling in the middle of the test.
        return 0;
    }
    return CallWindowProcW(SysSpyNext, Wnd, Msg, WParam, LParam);
}

// Leaves each message to the system's default, so such a window paints nothing of its own, and its
// frame and bars behave as the platform's do until a handler is put over it.
LRESULT CALLBACK PlainProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    return DefWindowProcW(Wnd, Msg, WParam, LParam);
}

// Registers the class at the first call and only hands out its name afterwards, since registering
// the same name a second time in the process would fail. Callers pass the result straight to
// CreateWindowExW.
const wchar_t* PlainClass()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &PlainProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TavelinScrolled";
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        RegisterClassW(&wc);
        registered = true;
    }
    return L"TavelinScrolled";
}

// One window with the same scroll info on both bars. The expected thumb geometry is not stored;
// ExpectedThumb computes it from these values and the measured track.
struct TBarCase {
    const char* Name;
    int Width, Height;           // the window's size
    // 0 is a real length and means no arrows, which is why the test compares with >= 0 and not >
    // 0.
    int ButtonsSize;             // the manager's arrow length, -1: the bar's width
    int Min, Max, Page, Pos;     // both bars
    DWORD ExStyle;
    // Read only when the bar is longer than its two arrows; a shorter bar is checked for having no
    // thumb whatever stands here.
    bool ThumbShown;
};

// Each row reaches another branch. In the short case the 45-pixel window leaves the vertical bar
// 28 pixels beside a 17-pixel horizontal one, less than two arrows of 20. In the last row position
// 99 lies past the last page, which starts at 80, so the thumb has to be clamped.
const TBarCase BarCases[] = {
    {"PageInRange", 200, 160, -1, 0, 99, 20, 30, 0, true},
    {"PageZeroGivesAnArrowLongThumb", 200, 160, -1, 0, 99, 0, 0, 0, true},
    {"PageAboveRangeHidesTheThumb", 200, 160, -1, 0, 9, 50, 0, 0, false},
    {"ArrowLengthZero", 200, 160, 0, 0, 99, 20, 50, 0, true},
    {"BarShorterThanTwoArrows", 50, 45, 20, 0, 99, 20, 30, 0, false},
    {"LeftScrollBar", 200, 160, -1, 0, 99, 20, 99, WS_EX_LEFTSCROLLBAR, true},
};

// The scene is a member, so each case gets a fresh manager and the arrow length set by one case
// does not reach the next. It also outlives the test body, which unhooks its handler first.
class ScrollBarPaintTest : public testing::TestWithParam<TBarCase> {
protected:
    TControlsScene scene{"Scrolls"};
};

// The thumb as the bars lay it out: size and offset from the track's start.
void ExpectedThumb(const TBarCase& c, int Track, int Arrow, int& Size, int& Offset)
{
    // Both ends count: 0..99 are 100 values.
    const int range = c.Max - c.Min + 1;
    // MulDiv rounds to the nearest: page 20 of 100 on a 109-pixel track gives 21.8, so 22. A page
    // of 0 takes the arrow's length, and where that is 0 too the minimum of 19 below keeps a thumb
    // to look for.
    Size = c.Page == 0 ? Arrow : MulDiv(c.Page, Track, range);
    if (Arrow == 0 && Size < 19)
        Size = 19;
    // The divisor is the number of steps to the last page. With track 109, size 22, page 20 and
    // position 30 the offset is 30 * 87 / 80 = 32.6, so 33; position 99 would give 108 and is cut
    // to 87, the thumb touching the arrow. A page larger than the range makes the size exceed the
    // track, and the inner max then keeps the upper bound from falling below 0, which std::clamp
    // requires.
    Offset = std::clamp(MulDiv(c.Pos - c.Min, Track - Size, range - std::max(1, c.Page)), 0, std::max(0, Track - Size));
}

} // namespace

// Sets the scroll infos first, puts the handler on the window, paints the bars into a bitmap and
// compares pixels with places computed from the bar rectangles and ExpectedThumb. The metrics are
// read from the handler, so the test does not depend on the system's bar width.
TEST_P(ScrollBarPaintTest, BarsAtPixelsAndHitTests)
{
    const TBarCase& c = GetParam();
    // Set before the handler exists, so its first layout already uses this arrow length.
    scene.manager->ScrollsOptions()->SetIntProp(0, c.ButtonsSize);
    HWND wnd = CreateWindowExW(c.ExStyle, PlainClass(), L"", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 10, 10,
                               c.Width, c.Height, scene.form->GetHandle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    // SIF_DISABLENOSCROLL matters for the page above the range: without it the system would remove
    // a bar that has nothing to scroll, and the visibility checks below would fail. With it the
    // bar stays and is disabled.
    SCROLLINFO si{sizeof(si), SIF_ALL | SIF_DISABLENOSCROLL, c.Min, c.Max, static_cast<UINT>(c.Page), c.Pos, 0};
    SetScrollInfo(wnd, SB_VERT, &si, FALSE);
    SetScrollInfo(wnd, SB_HORZ, &si, FALSE);
    auto* handler = new TacScrollWnd();
    TacSkinParams params;
    params.SkinSection = L"EDIT";
    handler->Create(wnd, true, params, scene.manager.get(), nullptr);
    // Moves and sizes nothing; SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE, so the frame
    // is laid out again now that the handler is in place.
    SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    // Fatal checks, because sBarVert and sBarHorz are dereferenced from here on.
    ASSERT_TRUE(handler->ScrollsInitialized);
    ASSERT_TRUE(handler->sBarVert->fScrollVisible);
    ASSERT_TRUE(handler->sBarHorz->fScrollVisible);

    RECT wr;
    GetWindowRect(wnd, &wr);
    // As large as the whole window, not its client area, since the bars lie in the non-client
    // part.
    TOwned<TBitmap> bmp(MakeBitmap32(wr.right - wr.left, wr.bottom - wr.top));
    handler->PaintScrollBars(wnd, -1, bmp->GetCanvas()->GetHandle());
    // The bar rectangles and hit-test points are in screen coordinates, while the bitmap starts at
    // the window's corner; this lambda takes the former and shifts them.
    auto at = [&](int x, int y) { return PixelAt(bmp.get(), x - wr.left, y - wr.top); };

    // The flag selects the measure: true gives the thickness across the bar, false the length of
    // an arrow along it.
    const int thick = GetScrollBarMetric(handler->sBarVert, true);
    const int arrow = GetScrollBarMetric(handler->sBarVert, false);
    EXPECT_EQ(arrow, c.ButtonsSize >= 0 ? c.ButtonsSize : thick);
    TRect v, h;
    handler->GetVertBarRect(wnd, v);
    handler->GetHorzBarRect(wnd, h);
    EXPECT_EQ(v.Width(), thick);
    // Compares the left edges of the two bars: with the vertical bar on the left, the horizontal
    // one starts to its right; otherwise the horizontal one starts at the window's left side.
    if (c.ExStyle & WS_EX_LEFTSCROLLBAR)
        EXPECT_LT(v.left, h.left);
    else
        EXPECT_GT(v.left, h.left);
    // The middle lines of the two bars, along which the thumbs and track halves are probed; their
    // crossing is the corner.
    const int cx = v.left + thick / 2;
    const int cy = h.top + thick / 2;

    // A page above the range disables both bars: dimmed, no thumb, no hits.
    const bool enabled = IsScrollBarEnabled(handler->sBarVert);
    // With 0..9 the range holds 10 values, so a page of 50 must come out disabled; the other rows
    // have pages below their 100 values.
    EXPECT_EQ(enabled, c.Page <= c.Max - c.Min + 1);
    // The vertical bar decides for both: the windows in the table are wider than high, so the
    // horizontal bar is the longer one.
    if (2 * arrow < v.Height()) {
        // The probes lie one pixel inside the arrows, so arrows of length 0 have nothing to probe,
        // and a disabled bar is dimmed and no longer shows the plain skin colours.
        if (arrow > 2 && enabled) {
            EXPECT_EQ(at(v.left + 1, v.top + 1), ArrowUp);
            EXPECT_EQ(at(v.left + 1, v.bottom - 2), ArrowDown);
            EXPECT_EQ(at(h.left + 1, h.top + 1), ArrowLeft);
            EXPECT_EQ(at(h.right - 2, h.top + 1), ArrowRight);
        }
        int size = 0, offset = 0;
        // What is left between the arrows; the thumb and both track halves share it.
        const int track = v.Height() - 2 * arrow;
        ExpectedThumb(c, track, arrow, size, offset);
        const int thumbTop = v.top + arrow + offset;
        if (c.ThumbShown) {
            // Probed in the middle of the thumb, so a rounding difference of a pixel at its ends
            // does not matter.
            EXPECT_EQ(at(cx, thumbTop + size / 2), ThumbV);
            // The track probe lies two pixels past the arrow. A half of four pixels or less is
            // skipped, because the probe could meet the thumb: at offset 0 there is no upper half
            // at all.
            if (offset > 4)
                EXPECT_EQ(at(cx, v.top + arrow + 2), TrackUp);
            if (track - size - offset > 4)
                EXPECT_EQ(at(cx, v.bottom - arrow - 3), TrackDown);
            // The horizontal track has a length of its own, so size and offset are computed anew:
            // with 17-pixel bars it has 149 pixels against 109, and page 20 gives a thumb of 30
            // instead of 22.
            const int htrack = h.Width() - 2 * arrow;
            int hsize = 0, hoffset = 0;
            ExpectedThumb(c, htrack, arrow, hsize, hoffset);
            EXPECT_EQ(at(h.left + arrow + hoffset + hsize / 2, cy), ThumbH);
            if (htrack - hsize - hoffset > 4)
                EXPECT_EQ(at(h.right - arrow - 3, cy), TrackRight);
            if (hoffset > 4)
                EXPECT_EQ(at(h.left + arrow + 2, cy), TrackLeft);
        } else {
            // No thumb: the track halves meet where a thumb would be.
            for (int y = v.top + arrow + 1; y < v.bottom - arrow - 1; y += 3)
                EXPECT_NE(at(cx, y), ThumbV) << y;
        }
    } else {
        // Too short for two arrows: two arrow halves, no thumb.
        for (int y = v.top; y < v.bottom; ++y)
            EXPECT_NE(at(cx, y), ThumbV) << y;
        for (int x = h.left; x < h.right; ++x)
            EXPECT_NE(at(x, cy), ThumbH) << x;
    }
    // The corner between both bars; its colour is mixed while a bar is disabled.
    if (enabled)
        EXPECT_EQ(at(v.left + thick / 2, h.top + thick / 2), Corner);
    else
        EXPECT_NE(at(v.left + thick / 2, h.top + thick / 2), Corner);

    // The system's hit codes.
    EXPECT_EQ(SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(cx, (v.top + v.bottom) / 2)),
              enabled ? HTVSCROLL : HTNOWHERE);
    EXPECT_EQ(SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM((h.left + h.right) / 2, cy)),
              enabled ? HTHSCROLL : HTNOWHERE);
    // A point near the top and close to the window's middle, away from the vertical bar on either
    // side: in a 200-pixel window x is 95, or 105 when the bar is on the left.
    EXPECT_NE(SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(wr.left + c.Width / 2 - (c.ExStyle ? -5 : 5), wr.top + 8)),
              HTVSCROLL);
    TacMainWnd* h2 = handler;
    // The handler is taken off while its window still exists and before the fixture's scene, whose
    // manager it was given, goes away. Keep this order.
    UnhookScrollWndHandler(wnd, true, false, h2);
    DestroyWindow(wnd);
}

// The Name column becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Bars, ScrollBarPaintTest, testing::ValuesIn(BarCases),
                         [](const testing::TestParamInfo<TBarCase>& info) { return std::string(info.param.Name); });

// Stacks the handler over a spy procedure and compares what was sent to the window with what
// arrives at the spy.
TEST(ScrollBarWindow, SystemScrollCommandIsSwallowedOthersPass)
{
    TControlsScene scene("Scrolls");
    HWND wnd = CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 10, 10, 150, 100,
                               scene.form->GetHandle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    SysCommands.clear();
    // The spy has to be installed before the handler is created; the other way round it would sit
    // on top and record each command before the handler could hold it back.
    SysSpyNext =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SysCommandSpy)));
    auto* handler = new TacScrollWnd();
    TacSkinParams params;
    params.SkinSection = L"EDIT";
    handler->Create(wnd, true, params, scene.manager.get(), nullptr);
    // The bare list box answers LB_GETCOUNT through the handler.
    SendMessageW(wnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"one"));
    EXPECT_EQ(SendMessageW(wnd, LB_GETCOUNT, 0, 0), 1);
    // 0xF077 would let the system scroll with its own bar: never passed on.
    SendMessageW(wnd, WM_SYSCOMMAND, 0xF077, 0);
    SendMessageW(wnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
    // The whole list is compared, so this fails both when the first command gets through and when
    // the second is held back or arrives twice.
    EXPECT_EQ(SysCommands, std::vector<WPARAM>{SC_KEYMENU});
    TacMainWnd* h = handler;
    UnhookScrollWndHandler(wnd, true, false, h);
    DestroyWindow(wnd);
}

namespace {

// The bare kinds are plain system windows without a control object, the other two belong to
// class-library controls. The kind decides how the window is filled, what the handler gets as its
// control and how the window is released.
enum TRealKind { rkBareList, rkBareEdit, rkListBox, rkMemo };

struct TRealCase {
    const char* Name;
    TRealKind Kind;
};

const TRealCase RealCases[] = {
    {"BareListBox", rkBareList},
    {"BareMultiLineEdit", rkBareEdit},
    {"ClassLibraryListBox", rkListBox},
    {"ClassLibraryMemo", rkMemo},
};

// A fresh scene per window kind, alive until the body has unhooked its handler.
class RealWindowBars : public testing::TestWithParam<TRealCase> {
protected:
    TControlsScene scene{"Scrolls"};
};

// Wider than the 180-pixel windows, so the edit and the memo have a reason to scroll sideways; the
// list boxes get their extent set explicitly.
const wchar_t LongLine[] = L"a line long enough to need the horizontal bar of the window, and then some more";

} // namespace

// Builds one of four windows with enough content for both bars, then runs the same layout, paint
// and hit-test checks on it, so the handler has to work alike with and without a control object.
TEST_P(RealWindowBars, BothBarsSkinnedHitAndClientShrunk)
{
    const TRealCase& c = GetParam();
    HWND wnd = nullptr;
    // Stays null for the bare windows; it is passed to the handler and at the end selects how the
    // window is released.
    TControl* control = nullptr;
    const DWORD bars = WS_VSCROLL | WS_HSCROLL;
    switch (c.Kind) {
    case rkBareList:
        wnd = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | bars, 10, 10, 180, 140,
                              scene.form->GetHandle(), nullptr, GetModuleHandleW(nullptr), nullptr);
        for (int i = 0; i < 30; ++i)
            SendMessageW(wnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LongLine));
        // A list box does not derive its scroll width from its strings. Without an extent wider
        // than its client area it would have nothing to scroll horizontally.
        SendMessageW(wnd, LB_SETHORIZONTALEXTENT, 800, 0);
        break;
    case rkBareEdit: {
        wnd = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | bars | ES_MULTILINE, 10, 10, 180,
                              140, scene.form->GetHandle(), nullptr, GetModuleHandleW(nullptr), nullptr);
        String text;
        // Thirty lines are more than 140 pixels can show; the edit control needs the CR LF pair to
        // start a new line.
        for (int i = 0; i < 30; ++i)
            text += String(LongLine) + L"\r\n";
        SetWindowTextW(wnd, text.c_str());
        break;
    }
    case rkListBox: {
        auto* list = New<TListBox>(scene.form.get());
        list->SetParent(scene.form.get());
        list->SetBounds(10, 10, 180, 140);
        list->HandleNeeded();
        for (int i = 0; i < 30; ++i)
            list->GetItems()->Add(LongLine);
        // Adds both bar bits to the existing window. A style written this way takes effect on the
        // frame only with a later SWP_FRAMECHANGED, which follows once the handler is installed.
        SetWindowLongPtrW(list->GetHandle(), GWL_STYLE, GetWindowLongPtrW(list->GetHandle(), GWL_STYLE) | bars);
        SendMessageW(list->GetHandle(), LB_SETHORIZONTALEXTENT, 800, 0);
        control = list;
        wnd = list->GetHandle();
        break;
    }
    case rkMemo: {
        auto* memo = New<TMemo>(scene.form.get());
        memo->SetParent(scene.form.get());
        memo->SetBounds(10, 10, 180, 140);
        // Bars and word wrap are set before the handle is requested. Wrapping has to be off,
        // because wrapped lines never grow wider than the memo and leave no use for a horizontal
        // bar.
        memo->SetScrollBars(ssBoth);
        memo->SetWordWrap(false);
        memo->HandleNeeded();
        for (int i = 0; i < 30; ++i)
            memo->GetLines()->Add(LongLine);
        control = memo;
        wnd = memo->GetHandle();
        break;
    }
    }
    // Precondition for the rest: whichever way the window was made, it has both style bits before
    // the handler sees it.
    ASSERT_EQ(GetWindowLongPtrW(wnd, GWL_STYLE) & bars, static_cast<LONG_PTR>(bars));
    RECT before;
    GetClientRect(wnd, &before);
    auto* handler = new TacScrollWnd();
    TacSkinParams params;
    params.SkinSection = L"EDIT";
    params.Control = control;
    handler->Create(wnd, true, params, scene.manager.get(), nullptr);
    // The forced frame change lets the handler reserve the space of its bars; the client size
    // checked below results from it.
    SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    ASSERT_TRUE(handler->ScrollsInitialized);
    ASSERT_TRUE(handler->sBarVert->fScrollVisible);
    ASSERT_TRUE(handler->sBarHorz->fScrollVisible);
    // The style keeps both bits although the layout was made without them.
    EXPECT_EQ(GetWindowLongPtrW(wnd, GWL_STYLE) & bars, static_cast<LONG_PTR>(bars));
    const int thick = GetScrollBarMetric(handler->sBarVert, true);
    RECT client, wr;
    GetClientRect(wnd, &client);
    GetWindowRect(wnd, &wr);
    // The client area is the window less its edges and one bar: with 2-pixel edges and a 17-pixel
    // bar, 180 pixels leave 159. A bar counted twice, by the system and by the handler, would show
    // up here.
    EXPECT_EQ(client.right, wr.right - wr.left - handler->cxLeftEdge - handler->cxRightEdge - thick);
    EXPECT_EQ(client.bottom, wr.bottom - wr.top - handler->cyTopEdge - handler->cyBottomEdge - thick);

    TOwned<TBitmap> bmp(MakeBitmap32(wr.right - wr.left, wr.bottom - wr.top));
    handler->PaintScrollBars(wnd, -1, bmp->GetCanvas()->GetHandle());
    TRect v, h;
    handler->GetVertBarRect(wnd, v);
    handler->GetHorzBarRect(wnd, h);
    auto at = [&](LONG x, LONG y) { return PixelAt(bmp.get(), x - wr.left, y - wr.top); };
    // Probes one pixel inside the outer corner of each arrow, off the middle where an arrow's
    // glyph is drawn.
    EXPECT_EQ(at(v.left + 1, v.top + 1), ArrowUp);
    EXPECT_EQ(at(v.left + 1, v.bottom - 2), ArrowDown);
    EXPECT_EQ(at(h.left + 1, h.top + 1), ArrowLeft);
    EXPECT_EQ(at(h.right - 2, h.top + 1), ArrowRight);
    EXPECT_EQ(at(v.left + thick / 2, h.top + thick / 2), Corner);
    EXPECT_EQ(SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(v.left + thick / 2, (v.top + v.bottom) / 2)), HTVSCROLL);
    EXPECT_EQ(SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM((h.left + h.right) / 2, h.top + thick / 2)), HTHSCROLL);
    EXPECT_EQ(SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(wr.left + 40, wr.top + 40)), HTCLIENT);

    TacMainWnd* h2 = handler;
    UnhookScrollWndHandler(wnd, true, false, h2);
    // A control owns its window and takes it along when freed; only the bare windows are destroyed
    // directly.
    if (control)
        control->Free();
    else
        DestroyWindow(wnd);
}

INSTANTIATE_TEST_SUITE_P(Windows, RealWindowBars, testing::ValuesIn(RealCases),
                         [](const testing::TestParamInfo<TRealCase>& info) { return std::string(info.param.Name); });

// With this skin the handler must paint nothing into the bar, yet still answer hit tests for it.
TEST(ScrollBarWindow, DamagedSkinLeavesTheSystemsBars)
{
    TControlsScene scene("ScrollsDamaged");
    HWND wnd = CreateWindowExW(0, PlainClass(), L"", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 10, 10, 150, 100,
                               scene.form->GetHandle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    SCROLLINFO si{sizeof(si), SIF_ALL, 0, 99, 20, 10, 0};
    SetScrollInfo(wnd, SB_VERT, &si, FALSE);
    auto* handler = new TacScrollWnd();
    TacSkinParams params;
    params.SkinSection = L"EDIT";
    handler->Create(wnd, true, params, scene.manager.get(), nullptr);
    SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    RECT wr;
    GetWindowRect(wnd, &wr);
    // Without the track sections nothing is drawn over what was there.
    TOwned<TBitmap> bmp(MakeBitmap32(wr.right - wr.left, wr.bottom - wr.top));
    const RECT all{0, 0, wr.right - wr.left, wr.bottom - wr.top};
    // White is filled in first as the known background, so a single pixel painted over at a probed
    // place is noticed.
    TBrushHandle white(CreateSolidBrush(RGB(255, 255, 255)));
    FillRect(bmp->GetCanvas()->GetHandle(), &all, white.Get());
    handler->PaintScrollBars(wnd, -1, bmp->GetCanvas()->GetHandle());
    TRect v;
    handler->GetVertBarRect(wnd, v);
    for (LONG y = v.top; y < v.bottom; y += 4)
        EXPECT_EQ(PixelAt(bmp.get(), v.left + 2 - wr.left, y - wr.top), RGB(255, 255, 255)) << y;
    // Hit tests and a message still work.
    EXPECT_EQ(SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(v.left + 2, (v.top + v.bottom) / 2)), HTVSCROLL);
    TacMainWnd* h = handler;
    UnhookScrollWndHandler(wnd, true, false, h);
    DestroyWindow(wnd);
}

// Paints the same bar with two skins, one with glyph images and one without, and expects the
// difference only where an image reaches or a glyph sits.
TEST(ScrollBarWindow, LargeArrowImageOverlapsTheTrackAndGlyphImagesAreDrawn)
{
    const struct {
        const char* Skin;
        bool Images;
    } cases[] = {{"Scrolls", false}, {"ScrollGlyphs", true}};
    for (const auto& c : cases) {
        TControlsScene scene(c.Skin);
        // Option 1 is the bar's width and option 0 its arrow length. Both are fixed at 20 because
        // the pixel distances probed below count on a 20-pixel arrow.
        scene.manager->ScrollsOptions()->SetIntProp(1, 20);
        scene.manager->ScrollsOptions()->SetIntProp(0, 20);
        HWND wnd = CreateWindowExW(0, PlainClass(), L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10, 10, 150, 200,
                                   scene.form->GetHandle(), nullptr, GetModuleHandleW(nullptr), nullptr);
        // The thumb at the far end, away from the up arrow.
        SCROLLINFO si{sizeof(si), SIF_ALL, 0, 99, 10, 90, 0};
        SetScrollInfo(wnd, SB_VERT, &si, FALSE);
        auto* handler = new TacScrollWnd();
        TacSkinParams params;
        params.SkinSection = L"EDIT";
        handler->Create(wnd, true, params, scene.manager.get(), nullptr);
        SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
        RECT wr;
        GetWindowRect(wnd, &wr);
        TOwned<TBitmap> bmp(MakeBitmap32(wr.right - wr.left, wr.bottom - wr.top));
        handler->PaintScrollBars(wnd, -1, bmp->GetCanvas()->GetHandle());
        TRect v;
        handler->GetVertBarRect(wnd, v);
        // Shifted to the window's corner once, so the probes below can use the rectangle as bitmap
        // coordinates.
        OffsetRect(&v, -wr.left, -wr.top);
        const int cx = v.left + v.Width() / 2;
        // A 24-pixel image on a 20-pixel arrow reaches 7 pixels over the track.
        EXPECT_EQ(PixelAt(bmp.get(), cx, v.top + 23), c.Images ? ArrowUp : TrackUp) << c.Skin;
        // The image ends 27 pixels from the top, 20 of arrow and 7 of overlap: the probe at 23
        // tells the skins apart, while this one at 29 must be track for both.
        EXPECT_EQ(PixelAt(bmp.get(), cx, v.top + 29), TrackUp) << c.Skin;
        // The down arrow: its glyph image in the middle, else the drawn arrow in the font colour.
        const COLORREF middle = PixelAt(bmp.get(), cx - 1, v.bottom - 10);
        if (c.Images)
            EXPECT_EQ(middle, Rgb(0xE01010)) << c.Skin;
        else
            EXPECT_NE(middle, Rgb(0xE01010)) << c.Skin;
        // Near the edge the arrow's own colour shows with either skin, so the glyph image did not
        // cover the whole arrow.
        EXPECT_EQ(PixelAt(bmp.get(), v.left + 1, v.bottom - 2), ArrowDown) << c.Skin;
        TacMainWnd* h = handler;
        UnhookScrollWndHandler(wnd, true, false, h);
        DestroyWindow(wnd);
    }
}

namespace {

// Creates a topmost popup, so no parent clips it, fills it beyond both directions and returns the
// handler through the reference. The caller has to unhook that handler and then destroy the
// window. LBS_NOINTEGRALHEIGHT keeps the height at 160 instead of rounding it to whole items.
HWND MakeSkinnedListBox(TControlsScene& Scene, TacScrollWnd*& Handler)
{
    HWND wnd = CreateWindowExW(WS_EX_TOPMOST, L"LISTBOX", L"",
                               WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT, 60, 60, 200, 160,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    for (int i = 0; i < 40; ++i)
        SendMessageW(wnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"a line of the list that is long enough"));
    SendMessageW(wnd, LB_SETHORIZONTALEXTENT, 600, 0);
    Handler = new TacScrollWnd();
    TacSkinParams params;
    params.SkinSection = L"EDIT";
    Handler->Create(wnd, true, params, Scene.manager.get(), nullptr);
    SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    return wnd;
}

// Pumps at least once, even for 0 ms. The unsigned difference stays right when the tick count
// wraps: from 0xFFFFFFF0 to 0x10 it gives 32.
void PumpFor(DWORD Ms)
{
    const DWORD start = GetTickCount();
    do {
        testing_support::PumpMessages();
        Sleep(10);
    } while (GetTickCount() - start < Ms);
}

} // namespace

// The non-client painting as it reaches the screen: the window's own
// procedure paints its frame first, the skinned bars land on top of it.
TEST(ScrollBarScreen, ListBoxShowsItsSkinnedBarsOnTheScreen)
{
    TControlsScene scene("Scrolls");
    TacScrollWnd* handler = nullptr;
    HWND wnd = MakeSkinnedListBox(scene, handler);
    ASSERT_TRUE(handler->sBarVert->fScrollVisible);
    ASSERT_TRUE(handler->sBarHorz->fScrollVisible);
    SetCursorPos(0, 0);   // no hover look
    SetWindowPos(wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
    SetForegroundWindow(wnd);
    TRect v, h;
    handler->GetVertBarRect(wnd, v);
    handler->GetHorzBarRect(wnd, h);
    const int thick = GetScrollBarMetric(handler->sBarVert, true);
    RECT wr;
    GetWindowRect(wnd, &wr);
    const int width = wr.right - wr.left, height = wr.bottom - wr.top;
    TOwned<TBitmap> shot(MakeBitmap32(width, height));
    auto at = [&](int X, int Y) { return PixelAt(shot.get(), X - wr.left, Y - wr.top); };
    // blank turns false at the first sampled pixel that is not black and stays so over later
    // attempts; shown ends the loop once the up arrow and the corner have their colours.
    bool blank = true, shown = false;
    // What is painted may reach the screen only later, so painting and copying are repeated up to
    // eight times, with at least 100 ms of message pumping in each round.
    for (int attempt = 0; attempt < 8 && !shown; ++attempt) {
        RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
        PumpFor(100);
        HDC screen = GetDC(nullptr);
        // Read from the screen's DC and not the window's, so the copy holds what is really
        // displayed at that place.
        BitBlt(shot->GetCanvas()->GetHandle(), 0, 0, width, height, screen, wr.left, wr.top, SRCCOPY);
        ReleaseDC(nullptr, screen);
        for (int y = 0; y < height && blank; y += 4)
            for (int x = 0; x < width && blank; x += 4)
                blank = PixelAt(shot.get(), x, y) == 0;
        shown = at(v.left + 1, v.top + 1) == ArrowUp && at(v.left + thick / 2, h.top + thick / 2) == Corner;
    }
    // An all-black copy says nothing about the painting, so the test is skipped rather than
    // failed. GTEST_SKIP returns at once, which is why the handler and window are released before
    // it.
    if (blank) {
        TacMainWnd* hd = handler;
        UnhookScrollWndHandler(wnd, true, false, hd);
        DestroyWindow(wnd);
        GTEST_SKIP() << "the screen DC reads back all black here: the display cannot be read";
    }
    EXPECT_EQ(at(v.left + 1, v.top + 1), ArrowUp);
    EXPECT_EQ(at(v.left + 1, v.bottom - 2), ArrowDown);
    EXPECT_EQ(at(h.left + 1, h.top + 1), ArrowLeft);
    EXPECT_EQ(at(h.right - 2, h.top + 1), ArrowRight);
    EXPECT_EQ(at(v.left + thick / 2, h.top + thick / 2), Corner);
    TacMainWnd* hd = handler;
    UnhookScrollWndHandler(wnd, true, false, hd);
    DestroyWindow(wnd);
}

namespace {

std::vector<LPARAM> PrintFlags;
WNDPROC PrintSpyNext = nullptr;
// Records the flags, lets the list box print, then replaces its answer with 0x5A, a mark by which
// the test recognises that the answer came from here.
LRESULT CALLBACK PrintSpy(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == WM_PRINT) {
        PrintFlags.push_back(LParam);
        CallWindowProcW(PrintSpyNext, Wnd, Msg, WParam, LParam);
        return 0x5A;
    }
    return CallWindowProcW(PrintSpyNext, Wnd, Msg, WParam, LParam);
}

} // namespace

// The bar handler draws nothing of its own on WM_PRINT: the window's own
// procedure prints (the control kinds' handlers add their bars there).
TEST(ScrollBarPrint, PrintWindowGoesToTheWindowsOwnProcedure)
{
    TControlsScene scene("Scrolls");
    HWND wnd = CreateWindowExW(WS_EX_TOPMOST, L"LISTBOX", L"",
                               WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT, 60, 60, 200, 160,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    for (int i = 0; i < 40; ++i)
        SendMessageW(wnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"a line of the list that is long enough"));
    SendMessageW(wnd, LB_SETHORIZONTALEXTENT, 600, 0);
    // Installed before the handler, so that for the handler this spy is the window's own
    // procedure.
    PrintSpyNext = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PrintSpy)));
    auto* handler = new TacScrollWnd();
    TacSkinParams params;
    params.SkinSection = L"EDIT";
    handler->Create(wnd, true, params, scene.manager.get(), nullptr);
    SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    ASSERT_TRUE(handler->sBarVert->fScrollVisible);
    testing_support::PumpMessages();

    RECT wr;
    GetWindowRect(wnd, &wr);
    TOwned<TBitmap> bmp(MakeBitmap32(wr.right - wr.left, wr.bottom - wr.top));
    const COLORREF marker = RGB(1, 2, 3);
    {
        TBrushHandle brush(CreateSolidBrush(marker));
        const RECT all{0, 0, wr.right - wr.left, wr.bottom - wr.top};
        FillRect(bmp->GetCanvas()->GetHandle(), &all, brush.Get());
    }
    PrintFlags.clear();
    EXPECT_TRUE(PrintWindow(wnd, bmp->GetCanvas()->GetHandle(), 0));
    // Fatal, since the first entry is read next; exactly one means the request was passed down
    // once.
    ASSERT_EQ(PrintFlags.size(), 1u);
    EXPECT_TRUE(PrintFlags[0] & PRF_NONCLIENT);
    TRect v;
    handler->GetVertBarRect(wnd, v);
    // No skinned arrow was drawn into the printed image.
    EXPECT_NE(PixelAt(bmp.get(), v.left - wr.left + 1, v.top - wr.top + 1), ArrowUp);
    // The own procedure's answer comes back.
    PrintFlags.clear();
    // Sent directly, because PrintWindow reports only success and would not show the procedure's
    // answer.
    EXPECT_EQ(SendMessageW(wnd, WM_PRINT, reinterpret_cast<WPARAM>(bmp->GetCanvas()->GetHandle()), PRF_NONCLIENT),
              0x5A);
    EXPECT_EQ(PrintFlags.size(), 1u);
    TacMainWnd* hd = handler;
    UnhookScrollWndHandler(wnd, true, false, hd);
    // Taken off in the reverse order of installation: the handler went first, so the spy is on top
    // again and the saved procedure can be put back without cutting anyone out.
    SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PrintSpyNext));
    DestroyWindow(wnd);
}

// A skinned form's own bars with and without the border window, enabled
// and disabled (dimmed with the picture under them): the see-through tracks
// show the form's picture right under them, the form's colour in every
// column and row up to the bars' edges, nothing of the skin's border (the
// part beyond the form's own frame and the shadow lie outside the window).
TEST(ScrollBarWindow, AFormsSeeThroughTracksShowTheFormUnderThemWithAndWithoutABorderWindow)
{
    // Four combinations, each with its own scene and form, so no bar state carries over from one
    // to the next.
    for (const bool extended : {false, true})
        for (const bool enabled : {true, false}) {
            SCOPED_TRACE(std::string(extended ? "with a border window" : "without a border window") +
                         (enabled ? "" : ", disabled"));
            provider_frame::TFrameScene scene(extended, "BordersScrolls");
            provider_frame::TFramedForm f(scene.manager.get());
            ASSERT_EQ(f.BorderShown(), extended);
            f.provider->UpdateScrollHandler();
            ASSERT_NE(f.provider->ListSW, nullptr);
            // Declared after the scene and the form, so it runs before they are destroyed, and
            // also when a fatal check below leaves the test early.
            const TScopeExit freeBars([&] { FreeAndNil(f.provider->ListSW); });
            SetForegroundWindow(f.Wnd());
            provider_frame::SetScrollStyle(f.Wnd(), WS_VSCROLL | WS_HSCROLL);
            // Position 0 of 0..99 with page 10 keeps both thumbs at the start, leaving the far
            // half of each track free for the probes.
            for (const int kind : {SB_VERT, SB_HORZ}) {
                SCROLLINFO info{sizeof(info), SIF_ALL, 0, 99, 10, 0, 0};
                SetScrollInfo(f.Wnd(), kind, &info, TRUE);
            }
            // Comes after the scroll infos, so that setting them cannot change the disabled state
            // again.
            if (!enabled)
                EnableScrollBar(f.Wnd(), SB_BOTH, ESB_DISABLE_BOTH);
            RedrawWindow(f.Wnd(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
            testing_support::PumpMessages();
            RECT window{};
            GetWindowRect(f.Wnd(), &window);
            const TWindowDC dc(f.Wnd(), true);
            for (const LONG object : {OBJID_VSCROLL, OBJID_HSCROLL}) {
                const bool vertical = object == OBJID_VSCROLL;
                SCROLLBARINFO bar{sizeof(bar)};
                ASSERT_TRUE(GetScrollBarInfo(f.Wnd(), object, &bar));
                RECT r = bar.rcScrollBar;
                // GetScrollBarInfo answers in screen coordinates; the window's DC counts from the
                // window's corner.
                OffsetRect(&r, -window.left, -window.top);
                const int thickness = vertical ? r.right - r.left : r.bottom - r.top;
                ASSERT_GT(thickness, 4);
                // Across the bar in the track's far half (the thumb is at its
                // start), before the arrow (as long as the bar is thick).
                const int along = (vertical ? r.bottom : r.right) - thickness - 6;
                // Covers the full thickness, first and last pixel included, because traces of a
                // border would appear at the bar's edges.
                const int from = vertical ? r.left : r.top, to = vertical ? r.right : r.bottom;
                for (int across = from; across < to; ++across) {
                    const int x = vertical ? across : along, y = vertical ? along : across;
                    // The same colour is expected for the disabled bars: dimming mixes the track
                    // with the picture under it, which here has this colour too.
                    EXPECT_EQ(GetPixel(dc.Get(), x, y), Rgb(0x304070))
                        << (vertical ? "vertical bar, column " : "horizontal bar, row ") << across - from;
                }
            }
        }
}
