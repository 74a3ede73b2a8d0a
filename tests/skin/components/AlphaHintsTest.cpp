// Alpha hints on real forms: the component takes over the application's
// hints, a hint over a control (real mouse input, the class library's hint
// timer) shows the template's picture faded in through the display window,
// two hints in a row glide and cross-fade, the pointer corner follows the
// monitor edges, the hint goes when the mouse leaves, and nothing it watched
// or changed outlives it. The picture shown is read from the bitmap handed to
// the layered display window; the fade is driven by the timer messages and
// checked by its states, never by its timing.
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>
#include "ExtCtrls.h"
#include "Forms.h"
#include "Frames.h"
#include "StdCtrls.h"
#include "sMessages.h"
#include "sVclUtils.h"
#include "TestSupport.h"
#include "acAlphaHints.h"
#include "sGraphUtils.h"

using THints = acAlphaHints::TsAlphaHints;
using acAlphaHints::TacPngHintWindow;

namespace {

void MoveMouseTo(POINT Screen)
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = MulDiv(Screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = MulDiv(Screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof(in));
    for (int i = 0; i < 20; ++i) {
        Application->ProcessMessages();
        Sleep(2);
    }
}

// Runs the application's loop until Done answers true; False when it never did.
template <class TDone>
bool PumpUntil(TDone Done, int Limit = 8000)
{
    for (int i = 0; i < Limit; ++i) {
        if (Done())
            return true;
        Application->ProcessMessages();
        Sleep(1);
    }
    return Done();
}

POINT CentreOf(TWinControl* Control)
{
    RECT r;
    GetWindowRect(Control->GetHandle(), &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

DWORD PixelOf(TBitmap* Bmp, int X, int Y)
{
    return static_cast<const DWORD*>(Bmp->GetScanLine(Y))[X];
}

// A picture pixel (straight alpha) as the display shows it: premultiplied.
DWORD Premultiplied(DWORD Straight)
{
    const DWORD a = Straight >> 24;
    auto channel = [&](int Shift) { return (((Straight >> Shift) & 0xFF) * a / 255) << Shift; };
    return (a << 24) | channel(16) | channel(8) | channel(0);
}

::testing::AssertionResult NearPixel(DWORD Actual, DWORD Expected)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = (Actual >> shift) & 0xFF, e = (Expected >> shift) & 0xFF;
        if (std::abs(a - e) > 2)
            return ::testing::AssertionFailure() << std::hex << "0x" << Actual << " is not 0x" << Expected;
    }
    return ::testing::AssertionSuccess();
}

std::string Fixture(const wchar_t* Name)
{
    return testing_support::FileBytes(testing_support::SourceDir() + L"\\tests\\fixtures\\skin\\hints\\" + Name);
}

TacHintTemplate* LoadTemplate(THints* Hints, const wchar_t* Name)
{
    const std::string bytes = Fixture(Name);
    TOwned<TMemoryStream> s(New<TMemoryStream>());
    s->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    return Hints->LoadFromStream(s.get());
}

// A form with two hinted buttons side by side, the mouse parked away from it.
struct THintScene {
    TOwned<TForm> form;
    TButton* first = nullptr;
    TButton* second = nullptr;

    explicit THintScene(int Left = 200, int Top = 200)
    {
        MoveMouseTo({2, 2});
        form.reset(New<TForm>(nullptr));
        form->SetBounds(Left, Top, 320, 160);
        first = Add(10, L"First hint");
        second = Add(170, L"Second hint, a little longer");
        form->Show();
        testing_support::PumpMessages();
    }
    ~THintScene()
    {
        MoveMouseTo({2, 2});
        if (Application)
            Application->CancelHint();
    }
    TButton* Add(int Left, const wchar_t* Hint)
    {
        auto* b = New<TButton>(form.get());
        b->SetParent(form.get());
        b->SetBounds(Left, 20, 120, 40);
        b->SetCaption(L"Button");
        b->SetHint(Hint);
        b->SetShowHint(true);
        return b;
    }
};

// What the windows were given through the platform's layered-window call,
// in order: a fade or glide may run many steps within one pass of the loop.
struct TLayeredCall {
    HWND Wnd;
    bool Moved;
    POINT At;
    int Alpha;
};
std::vector<TLayeredCall> LayeredCalls;
TUpdateLayeredWindow RealUpdateLayeredWindow = nullptr;

BOOL WINAPI RecordingUpdateLayeredWindow(HWND Wnd, HDC Dst, POINT* DstPt, SIZE* Size, HDC Src, POINT* SrcPt,
                                         COLORREF Key, BLENDFUNCTION* Blend, DWORD Flags)
{
    LayeredCalls.push_back({Wnd, DstPt != nullptr, DstPt ? *DstPt : POINT{}, Blend ? Blend->SourceConstantAlpha : -1});
    return RealUpdateLayeredWindow(Wnd, Dst, DstPt, Size, Src, SrcPt, Key, Blend, Flags);
}

struct TRecordLayered {
    TRecordLayered()
    {
        LayeredCalls.clear();
        RealUpdateLayeredWindow = LayoutBindings().UpdateLayeredWindow;
        LayoutBindings().UpdateLayeredWindow = RecordingUpdateLayeredWindow;
    }
    ~TRecordLayered() { LayoutBindings().UpdateLayeredWindow = RealUpdateLayeredWindow; }
    TRecordLayered(const TRecordLayered&) = delete;
    TRecordLayered& operator=(const TRecordLayered&) = delete;
};

// The display window's alpha after each pass of the loop until the fade ends.
std::vector<int> RunFade(THints* Hints)
{
    std::vector<int> seen;
    PumpUntil([&] {
        if (Hints->AnimWindow && (seen.empty() || seen.back() != Hints->DisplayAlpha))
            seen.push_back(Hints->DisplayAlpha);
        return Hints->ShowTimer && !Hints->ShowTimer->GetEnabled();
    });
    if (seen.empty() || seen.back() != Hints->DisplayAlpha)
        seen.push_back(Hints->DisplayAlpha);
    return seen;
}

} // namespace

TEST(AlphaHints, BecomesTheApplicationsHintProviderAndGivesItBack)
{
    const int pause = Application->GetHintPause();
    {
        TOwned<THints> hints(New<THints>(nullptr));
        EXPECT_EQ(AlphaHints, hints.get());
        EXPECT_EQ(hints->GetSkinSection(), L"HINT");
        EXPECT_EQ(Application->GetHintHidePause(), 5000);
        EXPECT_TRUE(static_cast<bool>(Application->OnShowHint));
        TOwned<THintWindow> made(HintWindowClass(nullptr));
        EXPECT_NE(dynamic_cast<TacPngHintWindow*>(made.get()), nullptr);
        made.reset();

        hints->SetActive(false);
        EXPECT_EQ(AlphaHints, nullptr);
        made.reset(HintWindowClass(nullptr));
        EXPECT_EQ(dynamic_cast<TacPngHintWindow*>(made.get()), nullptr);
        made.reset();
        hints->SetActive(true);
        EXPECT_EQ(AlphaHints, hints.get());
        hints->SetPauseHide(1234);
        EXPECT_EQ(Application->GetHintHidePause(), 1234);
    }
    EXPECT_EQ(AlphaHints, nullptr);
    EXPECT_FALSE(static_cast<bool>(Application->OnShowHint));
    TOwned<THintWindow> made(HintWindowClass(nullptr));
    EXPECT_EQ(dynamic_cast<TacPngHintWindow*>(made.get()), nullptr);
    EXPECT_EQ(Application->GetHintPause(), pause);
    Application->SetHintHidePause(2500);
}

TEST(AlphaHints, HintOverAControlFadesTheTemplatePictureIn)
{
    THintScene scene;
    TOwned<THints> hints(New<THints>(nullptr));
    const int pause = Application->GetHintPause();
    MoveMouseTo(CentreOf(scene.first));
    ASSERT_TRUE(PumpUntil([&] { return hints->ShowTimer != nullptr; })) << "no hint came";
    const std::vector<int> levels = RunFade(hints.get());
    ASSERT_FALSE(hints->ShowTimer->GetEnabled());
    EXPECT_EQ(hints->ShowTimer->Step, 20);
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end())) << "the level only rises";
    EXPECT_EQ(levels.back(), 255);
    EXPECT_EQ(Application->GetHintPause(), 100) << "the next hint follows quickly";

    // The display window: layered, top-most, mouse falls through, at the hint's place.
    ASSERT_TRUE(hints->AnimWindow && hints->AnimWindow->HandleAllocated());
    const HWND display = hints->AnimWindow->GetHandle();
    const LONG ex = GetWindowLongW(display, GWL_EXSTYLE);
    EXPECT_TRUE(ex & WS_EX_LAYERED);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    EXPECT_TRUE(ex & WS_EX_TRANSPARENT);
    EXPECT_TRUE(ex & WS_EX_NOACTIVATE);
    EXPECT_TRUE(IsWindowVisible(display));
    EXPECT_EQ(GetClassLongPtrW(display, GCL_STYLE) & CS_DROPSHADOW, 0u) << "the picture has its own shadow";
    RECT at;
    GetWindowRect(display, &at);
    EXPECT_EQ(TRect(at), hints->NewBounds);

    // The hint's body starts at the class library's hint point (below the
    // cursor), its shadow margins before it.
    const POINT cursor = CentreOf(scene.first);
    EXPECT_EQ(at.left + 6, cursor.x);
    EXPECT_GT(at.top + 5, cursor.y);

    // The picture shown: the default template's corners unscaled, its edges
    // stretched, text inside the client margins.
    TBitmap* shown = hints->OldAlphaBmp.get();
    ASSERT_NE(shown, nullptr);
    const int w = shown->GetWidth(), h = shown->GetHeight();
    EXPECT_EQ(w, at.right - at.left);
    EXPECT_EQ(h, at.bottom - at.top);
    TBitmap* picture = DefaultHintTemplate->GetImageDefault()->GetImage();
    struct Probe {
        int x, y;        // in the shown picture, negative from the right or bottom
        int px, py;      // in the template picture
    };
    const Probe probes[] = {
        {0, 0, 0, 0},           // transparent corner
        {9, 8, 9, 8},           // body inside the top-left corner
        {9, 5, 9, 5},           // top frame line
        {-11, -13, 16, 14},     // body inside the bottom-right corner
        {-3, -7, 24, 20},       // soft shadow
        {-1, -1, 26, 26},       // transparent corner
    };
    for (const Probe& p : probes) {
        const int x = p.x < 0 ? w + p.x : p.x, y = p.y < 0 ? h + p.y : p.y;
        EXPECT_TRUE(NearPixel(PixelOf(shown, x, y), Premultiplied(PixelOf(picture, p.px, p.py))))
            << "at " << x << ", " << y;
    }
    // The stretched top edge and left edge.
    EXPECT_TRUE(NearPixel(PixelOf(shown, w / 2, 5), Premultiplied(PixelOf(picture, 12, 5))));
    EXPECT_TRUE(NearPixel(PixelOf(shown, 8, h / 2), Premultiplied(PixelOf(picture, 8, 11))));
    int dark = 0;
    for (int y = 8; y < h - 15; ++y)
        for (int x = 11; x < w - 16; ++x)
            if ((PixelOf(shown, x, y) & 0xFF) < 0x60)
                ++dark;
    EXPECT_GT(dark, 10) << "the hint's text";

    // Leaving the control hides it on the next poll of the hide timer.
    EXPECT_EQ(hints->HideTimer->GetInterval(), 300u);
    EXPECT_EQ(hints->GetHintTimeCtrl(), scene.first);
    MoveMouseTo({2, 2});
    ASSERT_TRUE(PumpUntil([&] { return !hints->AnimWindow; })) << "the hint stayed";
    EXPECT_EQ(hints->GetHintTimeCtrl(), nullptr);
    // The check timer then gives the hint pause back.
    ASSERT_TRUE(PumpUntil([&] { return !hints->HintPauseChanged; }));
    EXPECT_EQ(Application->GetHintPause(), pause);
}

TEST(AlphaHints, TwoHintsInARowGlideAndCrossFade)
{
    THintScene scene;
    TOwned<THints> hints(New<THints>(nullptr));
    hints->ShowHint(scene.first, L"First", 60000);
    RunFade(hints.get());
    ASSERT_TRUE(hints->AnimWindow);
    const TRect firstPlace = hints->NewBounds;
    const HWND firstDisplay = hints->AnimWindow->GetHandle();
    const int firstWidth = hints->OldAlphaBmp->GetWidth();

    std::vector<TLayeredCall> calls;
    {
        const TRecordLayered record;
        hints->ShowHint(scene.second, L"The second hint is longer", 60000);
        ASSERT_TRUE(hints->ShowTimer && hints->ShowTimer->GetEnabled());
        EXPECT_EQ(hints->ShowTimer->SrcRect.left, firstPlace.left) << "it starts where the first one stands";
        EXPECT_NE(hints->NewBounds.left, firstPlace.left);
        PumpUntil([&] { return !hints->ShowTimer->GetEnabled(); });
        calls = LayeredCalls;
    }
    // While it glides the old picture fades out in the old window and the new
    // one fades in, in a second window right behind it, both at the same place.
    std::vector<int> oldLevels, newLevels;
    HWND second = nullptr;
    for (std::size_t i = 0; i + 1 < calls.size(); ++i) {
        if (calls[i].Wnd != firstDisplay || calls[i + 1].Wnd == firstDisplay || !calls[i].Moved)
            continue;
        second = calls[i + 1].Wnd;
        oldLevels.push_back(calls[i].Alpha);
        newLevels.push_back(calls[i + 1].Alpha);
        EXPECT_EQ(calls[i].At.x, calls[i + 1].At.x);
        EXPECT_EQ(calls[i].At.y, calls[i + 1].At.y);
    }
    ASSERT_GE(oldLevels.size(), 2u) << "no cross-fade";
    EXPECT_TRUE(std::is_sorted(oldLevels.rbegin(), oldLevels.rend())) << "the old picture only fades";
    EXPECT_TRUE(std::is_sorted(newLevels.begin(), newLevels.end())) << "the new picture only rises";
    EXPECT_LE(oldLevels.size(), 20u);
    EXPECT_EQ(hints->ShowTimer->Step, 20);
    EXPECT_EQ(hints->NewWindow, nullptr) << "the new window became the display";
    ASSERT_TRUE(hints->AnimWindow);
    EXPECT_NE(hints->AnimWindow->GetHandle(), firstDisplay);
    EXPECT_EQ(hints->AnimWindow->GetHandle(), second) << "the window behind became the display";
    EXPECT_FALSE(IsWindow(firstDisplay));
    RECT at;
    GetWindowRect(hints->AnimWindow->GetHandle(), &at);
    EXPECT_EQ(TRect(at), hints->NewBounds);
    EXPECT_EQ(hints->DisplayAlpha, 255);
    EXPECT_GT(hints->OldAlphaBmp->GetWidth(), firstWidth) << "the second picture is on show";
    hints->HideAll();
    EXPECT_EQ(hints->AnimWindow, nullptr);
}

// A hint that follows another glides from the old place straight towards the
// new one, whichever corner of it the pointer is at: never first away from it.
TEST(AlphaHints, AGlideNeverStepsAwayFromItsGoal)
{
    TOwned<THints> hints(New<THints>(nullptr));
    TacHintTemplate* corners = LoadTemplate(hints.get(), L"corners.hint");
    ASSERT_NE(corners, nullptr);
    corners->SetName(L"CORNERS");
    hints->SetTemplateName(L"corners");
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    THintScene scene(300, 300);
    struct Case {
        const char* what;
        POINT first, second;
        TacMousePosition corner;
    } cases[] = {
        {"pointer at the left top", {200, 150}, {320, 260}, mpLeftTop},
        {"pointer at the right top", {sw - 20, 150}, {sw - 20, 260}, mpRightTop},
        {"pointer at the left bottom", {200, sh - 10}, {320, sh - 30}, mpLeftBottom},
        {"pointer at the right bottom", {sw - 20, sh - 10}, {sw - 20, sh - 30}, mpRightBottom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hints->ShowHint(TPoint(c.first.x, c.first.y), L"Edge", 60000);
        RunFade(hints.get());
        ASSERT_TRUE(hints->AnimWindow);
        const TRect from = hints->NewBounds;
        const HWND display = hints->AnimWindow->GetHandle();
        std::vector<TLayeredCall> calls;
        TRect to;
        {
            const TRecordLayered record;
            hints->ShowHint(TPoint(c.second.x, c.second.y), L"A second and longer hint", 60000);
            to = hints->NewBounds;
            PumpUntil([&] { return hints->ShowTimer && !hints->ShowTimer->GetEnabled(); });
            calls = LayeredCalls;
        }
        ASSERT_TRUE(acAlphaHints::CurrentHintWindow);
        EXPECT_EQ(acAlphaHints::CurrentHintWindow->FMousePos, c.corner);
        ASSERT_NE(from.left, to.left);
        ASSERT_NE(from.top, to.top);
        int glided = 0;
        for (const TLayeredCall& call : calls) {
            if (call.Wnd != display || !call.Moved)
                continue;
            ++glided;
            EXPECT_GE(call.At.x, std::min(from.left, to.left)) << "step " << glided;
            EXPECT_LE(call.At.x, std::max(from.left, to.left)) << "step " << glided;
            EXPECT_GE(call.At.y, std::min(from.top, to.top)) << "step " << glided;
            EXPECT_LE(call.At.y, std::max(from.top, to.top)) << "step " << glided;
        }
        EXPECT_GE(glided, 2);
        hints->HideAll();
    }
}

TEST(AlphaHints, PointerCornerFollowsTheMonitorEdges)
{
    TOwned<THints> hints(New<THints>(nullptr));
    TacHintTemplate* corners = LoadTemplate(hints.get(), L"corners.hint");
    ASSERT_NE(corners, nullptr);
    corners->SetName(L"CORNERS");
    TOwned<TacPngHintWindow> window(New<TacPngHintWindow>(nullptr));
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // A 100 x 40 body with the default picture's shadows (6, 5, 7, 8) around it.
    struct Case {
        const char* name;
        const wchar_t* templateName;   // empty: the default single-picture template
        POINT pointer;
        TacMousePosition corner;
        POINT body;                    // where the body's top-left ends up
    };
    const Case cases[] = {
        {"middle", L"corners", {300, 300}, mpLeftTop, {300, 300}},
        {"right edge, corners", L"corners", {sw - 30, 300}, mpRightTop, {sw - 130, 300}},
        {"bottom edge, corners", L"corners", {300, sh - 10}, mpLeftBottom, {300, sh - 50}},
        {"bottom right, corners", L"corners", {sw - 30, sh - 10}, mpRightBottom, {sw - 130, sh - 50}},
        {"right edge, single", L"", {sw - 30, 300}, mpRightTop, {sw - 100, 300}},
        {"bottom edge, single", L"", {300, sh - 10}, mpLeftBottom, {300, sh - 40}},
        {"left of the screen", L"", {-20, 300}, mpLeftTop, {0, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hints->SetTemplateName(c.templateName);
        hints->InitTemplate();
        window->FMousePos = mpLeftTop;
        TRect r(c.pointer.x - 6, c.pointer.y - 5, c.pointer.x + 100 + 7, c.pointer.y + 40 + 8);
        EXPECT_EQ(window->GetArrowPos(r, mpLeftTop), c.corner);
        EXPECT_EQ(r.left + 6, c.body.x);
        EXPECT_EQ(r.top + 5, c.body.y);
        EXPECT_EQ(r.Width(), 113);
        EXPECT_EQ(r.Height(), 53);
    }

    // A hint shown at the right edge with the corner template uses Img_RightTop.
    hints->SetTemplateName(L"corners");
    THintScene scene(sw - 330, 200);
    hints->ShowHint(TPoint(sw - 20, 260), L"Edge", 60000);
    RunFade(hints.get());
    EXPECT_EQ(acAlphaHints::ImageInUse, corners->GetImg_RightTop());
    EXPECT_LE(hints->NewBounds.right, sw);
    // Its body colour (green) shows in the middle of the left edge.
    TBitmap* shown = hints->OldAlphaBmp.get();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(NearPixel(PixelOf(shown, 8, shown->GetHeight() / 2), 0xFF40C840));
    hints->HideAll();
}

TEST(AlphaHints, MaxWidthLimitsTheTextAndZeroMeansTheScreen)
{
    TOwned<THints> hints(New<THints>(nullptr));
    hints->SetAnimated(false);
    const String text = L"a long hint text that certainly needs more than one hundred and twenty pixels";
    hints->ShowHint(TPoint(100, 100), text, 60000);
    const int narrow = hints->NewBounds.Width();
    // The default picture's margins (11 + 16) around at most 120 pixels of text.
    EXPECT_LE(narrow, 120 + 27);
    EXPECT_EQ(hints->DisplayAlpha, 255) << "not animated: shown at once";
    hints->HideAll();
    hints->SetMaxWidth(0);
    hints->ShowHint(TPoint(100, 100), text, 60000);
    EXPECT_GT(hints->NewBounds.Width(), 2 * narrow);
    hints->HideAll();
}

TEST(AlphaHints, ShowHintAtAnotherControlHidesTheEarlierHintsFirst)
{
    THintScene scene;
    // Only the calls below show hints here: the application's own hint for
    // the control under the mouse comes after its pause, which a loaded
    // machine can outlast between two steps, and would make that control
    // the hint's before the call.
    scene.first->SetShowHint(false);
    scene.second->SetShowHint(false);
    TOwned<THints> hints(New<THints>(nullptr));
    MoveMouseTo(CentreOf(scene.first));
    Application->CancelHint();
    hints->ShowHint(TPoint(100, 100), L"one", 60000);
    RunFade(hints.get());
    ASSERT_TRUE(hints->AnimWindow);
    const HWND before = hints->AnimWindow->GetHandle();
    // Same control: the display window is kept and the hint glides.
    hints->ShowHint(TPoint(150, 120), L"two", 60000);
    ASSERT_TRUE(hints->AnimWindow);
    EXPECT_EQ(hints->AnimWindow->GetHandle(), before);
    RunFade(hints.get());
    // Another control: everything earlier goes first.
    MoveMouseTo(CentreOf(scene.second));
    Application->CancelHint();
    const HWND kept = hints->AnimWindow ? hints->AnimWindow->GetHandle() : nullptr;
    hints->ShowHint(TPoint(150, 120), L"three", 60000);
    EXPECT_FALSE(kept && IsWindow(kept));
    EXPECT_EQ(hints->GetHintTimeCtrl(), scene.second);
    hints->HideAll();
}

TEST(AlphaHints, AutoAlignmentAnchorsTheHintBelowTheControl)
{
    THintScene scene;
    TOwned<THints> hints(New<THints>(nullptr));
    hints->SetAutoAlignment(true);
    hints->SetAnimated(false);
    THintInfo info;
    info.HintControl = scene.first;
    info.HintPos = {5, 5};
    String text = L"Anchored";
    bool canShow = true;
    hints->OnShowHintApp(text, canShow, info);
    RECT r;
    GetWindowRect(scene.first->GetHandle(), &r);
    // The horizontal centre and the bottom edge, moved in by the picture's shadows (6, 5).
    EXPECT_EQ(info.HintPos.x, (r.left + r.right) / 2 + 6);
    EXPECT_EQ(info.HintPos.y, r.bottom + 5);
    EXPECT_EQ(hints->CurrentHintInfo.HintControl, scene.first);

    // The picture's offsets move the anchor.
    DefaultHintTemplate->GetImageDefault()->SetOffsetVert(3);
    info.HintPos = {5, 5};
    hints->OnShowHintApp(text, canShow, info);
    DefaultHintTemplate->GetImageDefault()->SetOffsetVert(0);
    EXPECT_EQ(info.HintPos.y, r.bottom + 5 + 3);
}

TEST(AlphaHints, AFreedHintedControlIsForgotten)
{
    THintScene scene;
    TOwned<THints> hints(New<THints>(nullptr));
    hints->ShowHint(scene.first, L"Going", 0);
    EXPECT_EQ(hints->GetHintTimeCtrl(), scene.first);
    THintInfo info;
    info.HintControl = scene.second;
    String text = L"x";
    bool canShow = true;
    hints->OnShowHintApp(text, canShow, info);
    ASSERT_EQ(hints->CurrentHintInfo.HintControl, scene.second);

    scene.first->Free();
    scene.first = nullptr;
    EXPECT_EQ(hints->GetHintTimeCtrl(), nullptr);
    scene.second->Free();
    scene.second = nullptr;
    EXPECT_EQ(hints->CurrentHintInfo.HintControl, nullptr);
    // The hide poll and the fade run on without the controls.
    RunFade(hints.get());
    ASSERT_TRUE(PumpUntil([&] { return !hints->AnimWindow; }));
}

TEST(AlphaHints, DestroyingTheComponentGivesTheHintPauseBack)
{
    const int pause = Application->GetHintPause();
    {
        TOwned<THints> hints(New<THints>(nullptr));
        hints->ShowHint(TPoint(100, 100), L"Pause", 60000);
        ASSERT_TRUE(hints->ShowTimer);
        EXPECT_EQ(Application->GetHintPause(), 100);
    }
    EXPECT_EQ(Application->GetHintPause(), pause);
}

namespace {

// One hint by the mouse and one by code, each faded in, then closed the way
// the program closes them: the code hint by its hide time, the mouse hint by
// the application when the mouse has left (its idle check, which a test's
// message pump does not run). Every wait ends on an event that comes.
::testing::AssertionResult ShowAndCloseTwoHints()
{
    THintScene scene;
    TOwned<THints> hints(New<THints>(nullptr));
    MoveMouseTo(CentreOf(scene.first));
    if (!PumpUntil([&] { return hints->ShowTimer != nullptr; }))
        return ::testing::AssertionFailure() << "no hint came";
    RunFade(hints.get());
    hints->ShowHint(scene.second, L"by code", 200);
    RunFade(hints.get());
    if (!PumpUntil([&] { return hints->HintWindow() == nullptr; }))
        return ::testing::AssertionFailure() << "the code hint stayed";
    MoveMouseTo({2, 2});
    Application->CancelHint();
    if (!PumpUntil([&] { return !hints->AnimWindow && !hints->NewWindow && !hints->OldAlphaBmp; }))
        return ::testing::AssertionFailure() << "the display stayed";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(AlphaHints, ClosedHintsLeaveNoWindowAndNoGdiObject)
{
    ASSERT_TRUE(ShowAndCloseTwoHints());
    const DWORD gdi = testing_support::GdiObjectCount();
    const DWORD user = testing_support::UserObjectCount();
    ASSERT_TRUE(ShowAndCloseTwoHints());
    ASSERT_TRUE(ShowAndCloseTwoHints());
    EXPECT_EQ(testing_support::GdiObjectCount(), gdi);
    EXPECT_EQ(testing_support::UserObjectCount(), user);
}

namespace {

// A control that asks its parent for the background while it paints, as
// skinned controls do, and then fills itself.
class TAskingControl : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    TacBGRequest Answer;
    LRESULT Result = 0;
    TColor Fill = 0x00C000;
    bool Throw = false;

protected:
    void Paint() override
    {
        if (Throw)
            throw Exception(L"paint failed");
        TacBGRequest request;
        Result = PerformRequest(GetParent(), SKC_QUERY_BACKGROUND, &request);
        Answer = request;
        GetCanvas()->GetBrush()->SetColor(Fill);
        RECT r = GetClientRect();
        GetCanvas()->FillRect(r);
    }
};

int LiveFrames = 0;

class TCountedFrame : public TFrame {
public:
    explicit TCountedFrame(TComponent* AOwner) : TFrame(AOwner) { ++LiveFrames; }
    ~TCountedFrame() override { --LiveFrames; }
};

} // namespace

TEST(AlphaHints, AFrameFromTheShowEventIsTheHintsContent)
{
    THintScene scene;
    TOwned<THints> hints(New<THints>(nullptr));
    hints->SetAnimated(false);
    TFrame* made = nullptr;
    TAskingControl* asking = nullptr;
    hints->OnShowHint = [&](String&, bool&, THintInfo&, TFrame*& Frame) {
        made = New<TCountedFrame>(nullptr);
        made->SetBounds(0, 0, 80, 40);
        asking = New<TAskingControl>(made);
        asking->SetParent(made);
        asking->SetBounds(10, 6, 30, 20);
        Frame = made;
    };
    hints->ShowHint(scene.first, L"framed", 60000);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(hints->HintFrame, made);
    // The frame's size and the default picture's client margins (11, 8, 16, 15).
    EXPECT_EQ(hints->NewBounds.Width(), 80 + 27);
    EXPECT_EQ(hints->NewBounds.Height(), 40 + 23);
    TBitmap* shown = hints->OldAlphaBmp.get();
    ASSERT_NE(shown, nullptr);
    // The control painted itself into the picture at its place in the frame, opaque.
    EXPECT_TRUE(NearPixel(PixelOf(shown, 11 + 10 + 15, 8 + 6 + 10), 0xFF00C000));
    EXPECT_TRUE(NearPixel(PixelOf(shown, 11 + 50, 8 + 30), Premultiplied(PixelOf(
                              DefaultHintTemplate->GetImageDefault()->GetImage(), 12, 11))))
        << "the body around the control";
    // While it painted, the frame answered its background with the hint's picture.
    EXPECT_EQ(asking->Result, 1);
    EXPECT_EQ(asking->Answer.BgKind, bgImage);
    EXPECT_NE(asking->Answer.Bmp, nullptr);
    EXPECT_EQ(asking->Answer.Offset, TPoint(11, 8));
    // Afterwards the frame's own procedure answers again.
    TacBGRequest after;
    PerformRequest(made, SKC_QUERY_BACKGROUND, &after);
    EXPECT_EQ(after.Bmp, nullptr);

    // A control that raises while it paints: the frame's own procedure is back.
    asking->Throw = true;
    EXPECT_THROW(acAlphaHints::CurrentHintWindow->UpdateWnd(0, 0), Exception);
    TacBGRequest afterThrow;
    PerformRequest(made, SKC_QUERY_BACKGROUND, &afterThrow);
    EXPECT_EQ(afterThrow.Bmp, nullptr);
    asking->Throw = false;

    // The program may free the frame itself: the component forgets it.
    made->Free();
    EXPECT_EQ(hints->HintFrame, nullptr);
    hints->HideAll();

    // The next hint frees the frame of the one before; once all are hidden
    // no frame window is left.
    const DWORD user = testing_support::UserObjectCount();
    hints->ShowHint(scene.first, L"framed again", 60000);
    ASSERT_EQ(hints->HintFrame, made);
    TFrame* first = made;
    hints->ShowHint(scene.second, L"and again", 60000);
    EXPECT_EQ(hints->HintFrame, made);
    EXPECT_EQ(LiveFrames, 1) << "the earlier frame went";
    EXPECT_NE(first, nullptr);
    hints->HideAll();
    EXPECT_EQ(hints->HintFrame, nullptr);
    EXPECT_EQ(LiveFrames, 0);
    EXPECT_EQ(testing_support::UserObjectCount(), user);
}

// A repaint runs the show event again on the hint's information and rebuilds
// the picture in place; a hint updated while none counts as showing glides
// its display window to the new place in 10 steps, at full level.
TEST(AlphaHints, RepaintRunsTheShowEventAgainAndUpdateGlidesToTheNewPlace)
{
    THintScene scene;
    TOwned<THints> hints(New<THints>(nullptr));
    hints->SetAnimated(false);
    int events = 0;
    hints->OnShowHint = [&](String& HintStr, bool&, THintInfo& Info, TFrame*&) {
        ++events;
        EXPECT_EQ(Info.HintControl, scene.first);
        if (events > 1)
            HintStr = L"A much longer text after the repaint";
    };
    hints->ShowHint(scene.first, L"Short", 60000);
    ASSERT_EQ(events, 1);
    ASSERT_TRUE(hints->IsHintShowing());
    ASSERT_TRUE(hints->AnimWindow);
    const TRect place = hints->NewBounds;
    const std::vector<DWORD> before(static_cast<const DWORD*>(hints->OldAlphaBmp->GetScanLine(place.Height() / 2)),
                                    static_cast<const DWORD*>(hints->OldAlphaBmp->GetScanLine(place.Height() / 2)) +
                                        place.Width());
    const HWND display = hints->AnimWindow->GetHandle();

    hints->RepaintHint();
    EXPECT_EQ(events, 2);
    EXPECT_EQ(hints->AnimWindow->GetHandle(), display) << "repainted in place";
    EXPECT_EQ(acAlphaHints::CurrentHintWindow->Text, L"A much longer text after the repaint");
    const DWORD* after = static_cast<const DWORD*>(hints->OldAlphaBmp->GetScanLine(place.Height() / 2));
    EXPECT_FALSE(std::equal(before.begin(), before.end(), after)) << "the new text is drawn";
    EXPECT_EQ(hints->DisplayAlpha, 255);

    // The glide: every place the display window is shown at on its way is
    // recorded at the platform's layered-window call.
    std::vector<POINT> moves;
    {
        const TRecordLayered record;
        hints->SetAnimated(true);
        hints->HintShowing = false;
        hints->NewBounds = TRect(place.left + 100, place.top + 50, place.right + 100, place.bottom + 50);
        acAlphaHints::CurrentHintWindow->UpdateWnd(0, 0);
        for (const TLayeredCall& call : LayeredCalls)
            if (call.Wnd == display && call.Moved)
                moves.push_back(call.At);
    }
    ASSERT_EQ(moves.size(), 10u);
    for (std::size_t i = 0; i < moves.size(); ++i) {
        EXPECT_EQ(moves[i].x, place.left + 100 * static_cast<int>(i + 1) / 10);
        EXPECT_EQ(moves[i].y, place.top + 50 * static_cast<int>(i + 1) / 10);
    }
    RECT at;
    GetWindowRect(display, &at);
    EXPECT_EQ(at.left, place.left + 100);
    EXPECT_EQ(at.top, place.top + 50);
    EXPECT_EQ(hints->DisplayAlpha, 255);
    EXPECT_TRUE(hints->IsHintShowing());
    EXPECT_EQ(hints->NewWindow, nullptr);
    hints->HideAll();
}

// A right-to-left application reads hint texts right to left: the neutral
// marks after a word go before it, a text of letters alone looks the same.
TEST(AlphaHints, RightToLeftApplicationReadsHintsRightToLeft)
{
    TOwned<THints> hints(New<THints>(nullptr));
    hints->SetAnimated(false);
    hints->SetTextAlignment(taLeftJustify);
    auto picture = [&](const wchar_t* Text, TBiDiMode Mode) {
        Application->SetBiDiMode(Mode);
        hints->ShowHint(TPoint(300, 300), Text, 60000);
        Application->SetBiDiMode(bdLeftToRight);
        TBitmap* shown = hints->OldAlphaBmp.get();
        std::vector<DWORD> pixels;
        for (int y = 0; y < shown->GetHeight(); ++y) {
            const auto* row = static_cast<const DWORD*>(shown->GetScanLine(y));
            pixels.insert(pixels.end(), row, row + shown->GetWidth());
        }
        hints->HideAll();
        return pixels;
    };
    const std::vector<DWORD> letters = picture(L"word", bdLeftToRight);
    EXPECT_EQ(picture(L"word", bdRightToLeft), letters);
    const std::vector<DWORD> marked = picture(L"word!!!", bdLeftToRight);
    const std::vector<DWORD> reversed = picture(L"word!!!", bdRightToLeft);
    ASSERT_EQ(marked.size(), reversed.size());
    EXPECT_NE(marked, reversed);
    EXPECT_EQ(picture(L"!!!word", bdLeftToRight), reversed) << "the marks stand before the word";
}
