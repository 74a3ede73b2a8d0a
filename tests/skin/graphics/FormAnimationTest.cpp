// Forms shown and hidden through layered copies: frame geometry, a real
// form shown and hidden through a provider that paints a known picture,
// hides that step on the timer while messages flow, dialogs, and the
// skin-change animation.
#include <gtest/gtest.h>
#include "ExtCtrls.h"
#include "PlatformProbe.h"
#include "ScopeExit.h"
#include "SkinnedFormFixtures.h"
#include "sFormAnimations.h"

namespace {

using namespace skinned_fixtures;

// Drives form and dialog animations on real windows and checks what is left afterwards. Showing
// and changing the skin run to their end before the call returns, while hiding hands a copy window
// and its picture to the global HideAnimationTimer, which goes on stepping while messages are
// pumped. Hide tests therefore wait until the timer's Form is null before they look at destroyed
// windows or delivered events. Tests that count windows and GDI objects run a first round
// uncounted, because the library keeps some objects after first use. The frame and weight
// calculations are also tested on their own, without windows.
TEST(FormAnimation, ShowFrameGeometry)
{
    // Each frame halves the distance still missing to the height of 100: 0, 50, 75, 87.5 and so
    // on. The sequence ends below 100 after six frames, although 20 were allowed, and the
    // requested opacity of 200 is not used by this type.
    const auto drop = ShowAnimationFrames(atDropDown, 40, 100, 20, 200, false);
    std::vector<double> bottoms;
    for (const TShowFrame& f : drop) {
        bottoms.push_back(f.Bottom);
        EXPECT_EQ(f.Opacity, 255);
        EXPECT_EQ(f.Right, 40.0);
    }
    EXPECT_EQ(bottoms, (std::vector<double>{0, 50, 75, 87.5, 93.75, 96.875}));

    // A plain fade divides the opacity by the frame count and adds one frame at the full value:
    // 200 / 4 = 50 gives 50, 100, 150, 200 and 200 again. A dialog divides by one more, 200 / 5 =
    // 40, and reaches 200 with the added frame. Zero frames must give an empty list and not a
    // division by zero.
    const struct {
        TacAnimType Type;
        int Frames;
        bool Dialog;
        std::vector<int> Opacities;
    } fades[] = {
        {atFading, 4, false, {50, 100, 150, 200, 200}},
        {atFading, 4, true, {40, 80, 120, 160, 200}},
        {atAero, 2, false, {100, 200, 200}},
        {atFading, 0, false, {}},
    };
    for (const auto& c : fades) {
        std::vector<int> opacities;
        for (const TShowFrame& f : ShowAnimationFrames(c.Type, 64, 32, c.Frames, 200, c.Dialog))
            opacities.push_back(f.Opacity);
        EXPECT_EQ(opacities, c.Opacities) << c.Type << " " << c.Frames;
    }
    // Steps of 50.25: a half goes to the even neighbour (100.5 to 100).
    std::vector<int> halves;
    for (const TShowFrame& f : ShowAnimationFrames(atFading, 64, 32, 4, 201, false))
        halves.push_back(f.Opacity);
    // 150.75 goes up to 151, so the values are rounded and not cut off.
    EXPECT_EQ(halves, (std::vector<int>{50, 100, 151, 201, 201}));

    // The first frame is inset by 1/32 of each dimension, 64 / 32 = 2 and 32 / 32 = 1. The inset
    // is halved in the second frame and gone in the third.
    const auto aero = ShowAnimationFrames(atAero, 64, 32, 2, 255, false);
    ASSERT_EQ(aero.size(), 3u);
    EXPECT_EQ(aero[0].Left, 2.0);
    EXPECT_EQ(aero[0].Top, 1.0);
    EXPECT_EQ(aero[0].Right, 62.0);
    EXPECT_EQ(aero[1].Left, 1.0);
    EXPECT_EQ(aero[1].Bottom, 31.5);
    EXPECT_EQ(aero[2].Left, 0.0);
    EXPECT_EQ(aero[2].Bottom, 32.0);
    EXPECT_FALSE(aero[2].Whole);
}

TEST(FormAnimation, ShowOfARealFormLeavesItVisibleAndCleansUp)
{
    // The first show of each kind makes what the library keeps for good.
    for (TacAnimType type : {atFading, atAero, atDropDown}) {
        SkinnedForm warm;
        ShowFormAnimated(warm.provider.get(), 60, 255, type);
    }
    for (TacAnimType type : {atFading, atAero, atDropDown}) {
        SCOPED_TRACE(type);
        // Counted around the form's life: a shown form holds its own pictures.
        const DWORD gdi = GdiObjects();
        {
            SkinnedForm f;
            // Read after the form was made, so any difference after the show comes from the
            // animation's own windows.
            const int windows = TopLevelWindows();
            ShowFormAnimated(f.provider.get(), 60, 255, type);
            HWND wnd = f.form->GetHandle();
            EXPECT_TRUE(IsWindowVisible(wnd));
            // A form without alpha blending must lose the layered style again once the animation
            // is over.
            EXPECT_FALSE(GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED);
            EXPECT_FALSE(AnimationRunning);
            EXPECT_FALSE(f.provider->FInAnimation);
            EXPECT_EQ(f.provider->Events, (std::vector<TacAnimEvent>{aeShowing}));
            EXPECT_EQ(TopLevelWindows(), windows) << "the copy window is gone";
        }
        EXPECT_EQ(GdiObjects(), gdi);
    }

    // An alpha-blended form stays layered at its own alpha.
    SkinnedForm f;
    f.form->SetAlphaBlend(true);
    f.form->SetAlphaBlendValue(180);
    // A time of zero still has to show the form and send its one event.
    ShowFormAnimated(f.provider.get(), 0, 180, atFading);
    BYTE alpha = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(f.form->GetHandle(), nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, 180);
    EXPECT_EQ(f.provider->Events.size(), 1u);
}

TEST(FormAnimation, NothingForAMinimizedForm)
{
    SkinnedForm f;
    f.form->SetWindowState(wsMinimized);
    ShowFormAnimated(f.provider.get(), 60, 255, atFading);
    // Zero paints shows that the call returns before it prepares any picture, not merely before
    // the first frame.
    EXPECT_EQ(f.provider->Paints, 0);
    EXPECT_TRUE(f.provider->Events.empty());
    EXPECT_FALSE(AnimationRunning);
}

// Makes the copy window that RunHideAnimation takes over. It has no owner, and the tests do not
// free it: the animation destroys it when it ends, so callers keep the window handle and not the
// pointer for later checks.
TacGlowForm* CopyWindow(int x)
{
    TacGlowForm* glow = New<TacGlowForm>(nullptr);
    glow->SetBounds(x, 60, 40, 30);
    // Forces the window to exist now, so that the caller can store its handle before the object is
    // gone.
    glow->GetHandle();
    return glow;
}

TEST(FormAnimation, HideStepsOnTheTimerWhileMessagesFlow)
{
    SkinnedForm f;
    TacGlowForm* glow = CopyWindow(300);
    HWND copy = glow->GetHandle();
    // The bitmap is released into the call, because the timer owns it from here on and clears its
    // pointers at the end.
    RunHideAnimation(glow, Bitmap32(40, 30, 0xFFFF0000).release(), 120, f.form->GetHandle(), atFading, 255);
    ASSERT_NE(HideAnimationTimer, nullptr);
    EXPECT_TRUE(HideAnimationTimer->GetEnabled());
    EXPECT_TRUE(IsWindowVisible(copy));
    // The step counter is already above zero on return, so the first step is taken inside the call
    // and the rest is left to the timer.
    EXPECT_GT(HideAnimationTimer->i, 0);
    EXPECT_LE(HideAnimationTimer->i, 2) << "the caller returns at once";
    // The timer object survives the hide and is reused; a null Form is the sign that it is idle.
    ASSERT_TRUE(PumpUntil([] { return HideAnimationTimer->Form == nullptr; }));
    EXPECT_FALSE(IsWindow(copy));
    EXPECT_EQ(HideAnimationTimer->SrcBmp, nullptr);
    EXPECT_EQ(HideAnimationTimer->DstBmp, nullptr);
    EXPECT_FALSE(HideAnimationTimer->GetEnabled());
    // The event reaches the provider through the form's window handle, which was the only link
    // passed in.
    EXPECT_EQ(f.provider->Events, (std::vector<TacAnimEvent>{aeHiding}));
}

TEST(FormAnimation, HideOverARunningHideEndsTheFirst)
{
    SkinnedForm a, b;
    TacGlowForm* first = CopyWindow(300);
    HWND firstWnd = first->GetHandle();
    RunHideAnimation(first, Bitmap32(40, 30, 0xFFFF0000).release(), 600, a.form->GetHandle(), atAero, 255);
    TacGlowForm* second = CopyWindow(360);
    RunHideAnimation(second, Bitmap32(40, 30, 0xFF00FF00).release(), 60, b.form->GetHandle(), atDropDown, 200);
    // There is one global timer, so a second hide has to finish the first at once: its copy window
    // goes and its form receives the event before the new hide starts stepping.
    EXPECT_FALSE(IsWindow(firstWnd));
    EXPECT_EQ(a.provider->Events, (std::vector<TacAnimEvent>{aeHiding}));
    ASSERT_TRUE(PumpUntil([] { return HideAnimationTimer->Form == nullptr; }));
    // Still one event after the second hide has ended, so the finished hide is not reported twice.
    EXPECT_EQ(a.provider->Events.size(), 1u);
    EXPECT_EQ(b.provider->Events, (std::vector<TacAnimEvent>{aeHiding}));
}

TEST(FormAnimation, ShortHidesEndAtOnceAndTheEventSurvivesTheTimer)
{
    SkinnedForm f;
    TacGlowForm* glow = CopyWindow(300);
    HWND wnd = glow->GetHandle();
    // A time of 11 is too short for a single step, so the copy is destroyed inside the call and no
    // event is sent.
    RunHideAnimation(glow, Bitmap32(40, 30).release(), 11, f.form->GetHandle(), atFading, 255);
    EXPECT_FALSE(IsWindow(wnd));
    EXPECT_TRUE(f.provider->Events.empty());

    TacGlowForm* running = CopyWindow(300);
    HWND runningWnd = running->GetHandle();
    RunHideAnimation(running, Bitmap32(40, 30).release(), 600, f.form->GetHandle(), atFading, 255);
    ASSERT_NE(HideAnimationTimer, nullptr);
    // Freeing the timer during a hide must complete that hide, with window and event, and reset
    // the global pointer. Later hides depend on the null pointer to make a new timer.
    HideAnimationTimer->Free();
    EXPECT_EQ(HideAnimationTimer, nullptr);
    EXPECT_FALSE(IsWindow(runningWnd));
    EXPECT_EQ(f.provider->Events, (std::vector<TacAnimEvent>{aeHiding}));
}

// ---------------------------------------------------------------------------
// Hiding a form through its provider.

struct ManagerWithHide {
    // Declared before the manager, so it is constructed first and destroyed last.
    EngineAnimSettings engine;
    TOwned<TsSkinManager> manager{New<TsSkinManager>(nullptr)};
    // Sets the same time and mode for forms and dialogs, which lets one helper serve the tests of
    // both.
    ManagerWithHide(Word Time, TacAnimType Mode)
    {
        manager->AnimEffects()->FormHide->Time = Time;
        manager->AnimEffects()->FormHide->Mode = Mode;
        manager->AnimEffects()->DialogHide->Time = Time;
        manager->AnimEffects()->DialogHide->Mode = Mode;
    }
};

TEST(FormAnimation, HideFormTakesTheManagersHideSettingsAndCleansUp)
{
    ManagerWithHide m(1200, atAero);
    // Lives across both rounds, so whatever it creates is contained in the counts before and after
    // alike.
    const TShownSkinnedForm shownBefore;
    // The first round makes what the library keeps for good; the second is counted.
    for (const bool counted : {false, true}) {
        const int windows = TopLevelWindows();
        const DWORD gdi = GdiObjects();
        {
            SkinnedForm f(m.manager.get());
            f.form->Show();
            testing_support::PumpMessages();
            // This is the first of the two paints expected below; the hide itself makes the
            // second.
            f.provider->PaintAll();
            HWND wnd = f.form->GetHandle();
            // Must run before the hide, which clears the corners found here in the copy's picture.
            f.provider->FindTransparentCorners();
            HideFormAnimated(f.provider.get());
            EXPECT_EQ(f.provider->Paints, 2) << "the image is painted anew unless state bit 0x200 is set";
            EXPECT_FALSE(IsWindowVisible(wnd));
            EXPECT_FALSE(GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED);
            EXPECT_FALSE(AnimationRunning);
            ASSERT_NE(HideAnimationTimer, nullptr);
            // An assertion, since the following lines read through the pointer.
            ASSERT_NE(HideAnimationTimer->Form, nullptr);
            // A time of 1200 gives 100 steps, thus 12 per step, which agrees with a time of 11
            // ending at once in the test above.
            EXPECT_EQ(HideAnimationTimer->StepCount, 100);
            EXPECT_EQ(HideAnimationTimer->AnimType, atAero);
            EXPECT_EQ(HideAnimationTimer->ParentWnd, wnd);
            HWND copy = HideAnimationTimer->Form->GetHandle();
            RECT place;
            GetWindowRect(copy, &place);
            EXPECT_EQ(place.left, 30);
            EXPECT_EQ(place.top, 40);
            // Held at its first step while the screen is read.
            HideAnimationTimer->SetEnabled(false);
            // The copy shows the form's picture, its corner rectangle cleared.
            // The first step is at 252 of 255.
            EXPECT_TRUE(PixelNear(SettledScreenPixel(60, 70, RGB(0x20, 0x80, 0xC0), 3), RGB(0x20, 0x80, 0xC0), 3));
            // This point is the copy's own top-left pixel, inside the cleared corner, so what lies
            // behind the window shows. The tolerance of 3 used in both checks covers the 3 of 255
            // that the first step already gives to the background.
            EXPECT_FALSE(PixelNear(ScreenPixel(30, 40), RGB(0x20, 0x80, 0xC0), 3));
            // Ends the hide directly instead of waiting for the remaining steps of the stopped
            // timer.
            HideAnimationTimer->Finish();
            EXPECT_FALSE(IsWindow(copy));
            EXPECT_EQ(f.provider->Events, (std::vector<TacAnimEvent>{aeHiding}));
        }
        if (counted) {
            EXPECT_EQ(TopLevelWindows(), windows);
            EXPECT_EQ(GdiObjects(), gdi);
        }
    }
}

TEST(FormAnimation, HideFormCases)
{
    ManagerWithHide m(60, atFading);
    // Each row switches on one condition. Cover supplies a ready copy window, Alpha makes the form
    // layered beforehand, Ready sets the state bit that marks the image as current, and NoCache
    // leaves out the first paint so that there is no image at all.
    const struct {
        const char* Case;
        bool Cover, Alpha, Ready, NoCache;
    } cases[] = {
        {"the cover form is taken over", true, false, false, false},
        {"an alpha-blended form stays layered", false, true, false, false},
        {"a ready image is not painted again", false, false, true, false},
        {"no image: nothing", false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        SkinnedForm f(m.manager.get());
        f.form->Show();
        HWND wnd = f.form->GetHandle();
        HWND cover = nullptr;
        if (c.Cover) {
            f.provider->CoverForm = CreateSnapshotForm(wnd);
            cover = f.provider->CoverForm->GetHandle();
        }
        if (c.Alpha) {
            f.form->SetAlphaBlend(true);
            f.form->SetAlphaBlendValue(150);
        }
        if (c.Ready)
            f.provider->SetFormState(0x200);
        if (!c.NoCache)
            f.provider->PaintAll();
        // Taken after the optional paint, so the check below counts just the paints made by the
        // hide.
        const int paints = f.provider->Paints;
        HideFormAnimated(f.provider.get());
        EXPECT_FALSE(AnimationRunning);
        EXPECT_EQ(f.provider->CoverForm, nullptr);
        // Without an image the hide does nothing at all: the form even stays visible. The row
        // leaves the loop here because there is no animation to wait for.
        if (c.NoCache) {
            EXPECT_EQ(f.provider->Paints, 0);
            EXPECT_TRUE(IsWindowVisible(wnd));
            EXPECT_TRUE(f.provider->Events.empty());
            continue;
        }
        EXPECT_EQ(f.provider->Paints, paints + (c.Ready ? 0 : 1));
        // The given window itself is animated, not a second copy of it, hence the same handle.
        if (c.Cover)
            EXPECT_EQ(HideAnimationTimer->Form->GetHandle(), cover);
        if (c.Alpha) {
            BYTE alpha = 0;
            EXPECT_TRUE(GetLayeredWindowAttributes(wnd, nullptr, &alpha, nullptr));
            EXPECT_EQ(alpha, 150);
        }
        // Waiting also keeps the rows apart, since the next hide would otherwise cut this one
        // short.
        ASSERT_TRUE(PumpUntil([] { return HideAnimationTimer->Form == nullptr; }));
        if (cover)
            EXPECT_FALSE(IsWindow(cover));
        EXPECT_EQ(f.provider->Events, (std::vector<TacAnimEvent>{aeHiding}));
    }
}

TEST(FormAnimation, HideWithABorderFormTakesItsWindow)
{
    ManagerWithHide m(60, atDropDown);
    SkinnedForm f(m.manager.get());
    TTestBorderForm* border = f.AddBorder();
    f.form->Show();
    f.provider->PaintAll();
    border->CreateNewForm();
    // Stored now, because the border form gives its window away during the hide.
    HWND borderWnd = border->AForm->GetHandle();
    HideFormAnimated(f.provider.get());
    EXPECT_EQ(border->AForm, nullptr) << "detached from the border form";
    ASSERT_NE(HideAnimationTimer->Form, nullptr);
    EXPECT_EQ(HideAnimationTimer->Form->GetHandle(), borderWnd);
    // The border's window procedure counts the messages it sees. A harmless WM_NULL sent straight
    // to the window would raise the counter if that procedure were still installed.
    const int hooked = border->Hooked;
    SendMessageW(borderWnd, WM_NULL, 0, 0);
    EXPECT_EQ(border->Hooked, hooked) << "its own window procedure is back";
    EXPECT_FALSE(IsWindowVisible(f.form->GetHandle()));
    EXPECT_FALSE(AnimationRunning);
    ASSERT_TRUE(PumpUntil([] { return HideAnimationTimer->Form == nullptr; }));
    EXPECT_FALSE(IsWindow(borderWnd));
    EXPECT_EQ(f.provider->Events, (std::vector<TacAnimEvent>{aeHiding}));
    EXPECT_NE(f.provider->BorderForm, nullptr) << "freed only while the application terminates";
}

TEST(FormAnimation, ShowWithABorderFormKeepsItsWindow)
{
    SkinnedForm f;
    TTestBorderForm* border = f.AddBorder();
    // Lets the border form's paint request reach the form's provider, which makes the picture.
    border->OnPaintAll = [&f] { f.provider->PaintAll(); };
    ShowFormAnimated(f.provider.get(), 36, 255, atAero);
    EXPECT_TRUE(IsWindowVisible(f.form->GetHandle()));
    ASSERT_NE(border->AForm, nullptr);
    EXPECT_TRUE(IsWindowVisible(border->AForm->GetHandle()));
    // One window made in total: the animation runs in the border's own window and leaves it in
    // place instead of replacing it.
    EXPECT_EQ(border->Made, 1);
    EXPECT_EQ(border->Paints, 1);
    EXPECT_FALSE(border->ExBorderShowing);
    EXPECT_FALSE(AnimationRunning);
    EXPECT_EQ(f.provider->Regions, 1);
    EXPECT_EQ(f.provider->Events, (std::vector<TacAnimEvent>{aeShowing}));
}

// ---------------------------------------------------------------------------
// Dialogs: a real window with two child windows, skinned by a handler of ours.

class TTestDialogProvider : public TacProvider {
public:
    // Every child window as a red block at its place.
    void PrintHwndControls(HWND Wnd, HDC DC) override
    {
        const TBrushHandle red(CreateSolidBrush(RGB(255, 0, 0)));
        // GetWindow with GW_CHILD lists real windows, so a control whose handle has not been
        // created would be missing from the picture.
        for (HWND child = GetWindow(Wnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            RECT r;
            GetWindowRect(child, &r);
            // Converts from screen to client coordinates of the parent; the rectangle is passed as
            // its two corner points. The drawing is therefore relative to the client area, and the
            // caller has to shift the device context by the frame's offsets.
            MapWindowPoints(nullptr, Wnd, reinterpret_cast<POINT*>(&r), 2);
            FillRect(DC, &r, red.Get());
        }
    }
};

// A dialog wrapper around a real borderless form, with counters for the calls the animations make.
// Cache owns the frame picture while Data holds a plain pointer to it, so the two have to change
// together.
class TTestDialog : public TacDialogWnd {
public:
    TOwned<TForm> Window{New<TForm>(nullptr)};
    TOwned<TBitmap> Cache;
    TsCommonData Data{nullptr};
    TTestDialogProvider Printer;
    TPoint Offset{5, 6};
    int Redraws = 0, Regions = 0, Paints = 0;

    TTestDialog()
    {
        Window->SetBorderStyle(bsNone);
        Window->SetBounds(220, 50, 100, 60);
        Window->SetColor(0x000000FF);
        // The second panel reaches past the 100 by 60 form on purpose, to test clipping at the
        // client area.
        for (const TRect& r : {TRect(10, 10, 40, 30), TRect(90, 50, 120, 70)}) {
            TPanel* child = New<TPanel>(Window.get());
            child->SetParent(Window.get());
            child->SetBounds(r.left, r.top, r.Width(), r.Height());
        }
        CtrlHandle = Window->GetHandle();
        // Creates the child windows at once, because the provider above finds its controls by
        // window and not by object.
        for (int i = 0; i < Window->ControlCount(); ++i)
            static_cast<TWinControl*>(Window->Controls(i))->GetHandle();
        SkinData = &Data;
        Provider = &Printer;
    }
    // The body runs before the members are destroyed, so the border form goes while the dialog's
    // window still exists, and Data no longer points at the picture that Cache is about to free.
    ~TTestDialog() override
    {
        Data.FCacheBmp = nullptr; // the dialog's own picture
        FreeAndNil(BorderForm);
    }
    LRESULT ProcessMessage(UINT Msg, WPARAM WParam, LPARAM LParam) override
    {
        // Counts redraw being switched back on, not being switched off, so a value of 1 shows that
        // a locked window was unlocked again.
        if (Msg == WM_SETREDRAW && WParam)
            ++Redraws;
        return SendMessageW(CtrlHandle, Msg, WParam, LParam);
    }
    void CalcTransparentRects() override { ArOR = {TRect(0, 0, 2, 1)}; }
    int CaptionHeight(bool) override { return 0; }
    int OffsetX() override { return Offset.x; }
    int OffsetY() override { return Offset.y; }
    TRect ShadowSize() override { return TRect(); }
    // The frame: grey around the client area.
    void PaintAll() override
    {
        ++Paints;
        // The frame adds the offset on both sides: 100 + 2 * 5 = 110 wide and 60 + 2 * 6 = 72
        // high, the size of the bitmaps in the paint test below.
        Cache = Bitmap32(100 + 2 * Offset.x, 60 + 2 * Offset.y, 0xFF808080);
        // Has to follow each new picture, as the pointer stored before refers to the one just
        // replaced.
        Data.FCacheBmp = Cache.get();
    }
    void UpdateRegion(bool) override { ++Regions; }
};

TEST(FormAnimation, PaintDialogToBitmapAtTheClientOffsets)
{
    TTestDialog dlg;
    // The second child reaches past the client area's bottom-right corner.
    RECT client;
    GetClientRect(dlg.CtrlHandle, &client);
    dlg.Window->Controls(1)->SetBounds(client.right - 10, client.bottom - 10, 30, 20);
    // Sample points in bitmap coordinates. With a 100 by 60 client area they are x = 100 (inside),
    // x = 106 (one past the client's end at 105) and y = 61, and all of them lie within the second
    // child as it was just placed.
    const int insideX = 5 + client.right - 5, pastX = 5 + client.right + 1, lastY = 6 + client.bottom - 5;
    const struct {
        const char* Case;
        bool Border;
        Cardinal Corner;     // (1, 1): outside the client part
        Cardinal Child;      // (20, 20): the first child
        Cardinal PastClient; // the second child beyond the client size
    } cases[] = {
        {"without border form: alpha everywhere", false, 0xFF000000, 0xFFFF0000, 0xFF000000},
        {"with border form: alpha on the client part", true, 0x00000000, 0xFFFF0000, 0x00000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // Added in the second row and kept, so the screen part at the end runs with a border form
        // as well.
        if (c.Border)
            dlg.BorderForm = new TTestBorderForm(dlg.CtrlHandle);
        TOwned<TBitmap> bmp = Bitmap32(110, 72);
        // With false the controls are drawn through the provider, so the dialog does not need to
        // be visible yet.
        PaintDialogToBitmap(&dlg, bmp.get(), false);
        EXPECT_TRUE(PixelNear(GetBitmap32Pixel(bmp.get(), 1, 1), c.Corner));
        EXPECT_TRUE(PixelNear(GetBitmap32Pixel(bmp.get(), 20, 20), c.Child));
        EXPECT_TRUE(PixelNear(GetBitmap32Pixel(bmp.get(), pastX, lastY), c.PastClient));
        EXPECT_TRUE(PixelNear(GetBitmap32Pixel(bmp.get(), insideX, lastY), 0xFFFF0000));
    }

    // From the screen: the client area as shown, limited to the bitmap.
    dlg.Window->Show();
    // Forces the pending paint, since the next part reads actual screen pixels.
    UpdateWindow(dlg.CtrlHandle);
    testing_support::PumpMessages();
    TOwned<TBitmap> bmp = Bitmap32(60, 40);
    PaintDialogToBitmap(&dlg, bmp.get(), true);
    // The client area starts at (5, 6) in the bitmap, so (1, 1) is not written. Point (8, 8) is
    // client (3, 2), which is still outside the first child at (10, 10).
    EXPECT_TRUE(PixelNear(GetBitmap32Pixel(bmp.get(), 1, 1), 0));
    EXPECT_TRUE(PixelNear(GetBitmap32Pixel(bmp.get(), 8, 8), 0xFFFF0000)) << "the form's red";
    EXPECT_TRUE(PixelNear(GetBitmap32Pixel(bmp.get(), 59, 39), 0xFFFF0000));
}

TEST(FormAnimation, ShowAndHideADialog)
{
    const TShownSkinnedForm shownBefore;
    // The first round makes what the library keeps for good; the second is counted.
    for (const bool counted : {false, true}) {
        for (bool withBorder : {false, true}) {
            SCOPED_TRACE(withBorder ? "border form" : "no border form");
            const int windows = TopLevelWindows();
            const DWORD gdi = GdiObjects();
            {
                TTestDialog dlg;
                TTestBorderForm* border = nullptr;
                if (withBorder)
                    dlg.BorderForm = border = new TTestBorderForm(dlg.CtrlHandle);
                ShowDialogAnimated(&dlg, 36, 255, atDropDown);
                EXPECT_TRUE(IsWindowVisible(dlg.CtrlHandle));
                EXPECT_EQ(dlg.Redraws, 1);
                // The region is updated once more with a border form than without one.
                EXPECT_EQ(dlg.Regions, withBorder ? 2 : 1);
                EXPECT_EQ(dlg.Paints, 1);
                EXPECT_FALSE(AnimationRunning);
                if (withBorder) {
                    ASSERT_NE(border->AForm, nullptr) << "the border keeps its window";
                    EXPECT_EQ(border->Updates, 1);
                    EXPECT_FALSE(border->ExBorderShowing);
                } else {
                    // The count was taken before the dialog was made, so the one extra window is
                    // the dialog itself.
                    EXPECT_EQ(TopLevelWindows(), windows + 1) << "the copy window is gone";
                }

                ManagerWithHide m(60, atFading);
                dlg.Data.FSkinManager = m.manager.get();
                HWND cover = nullptr;
                if (!withBorder) {
                    dlg.CoverForm = CreateSnapshotForm(dlg.CtrlHandle);
                    cover = dlg.CoverForm->GetHandle();
                }
                HideDialogAnimated(&dlg);
                EXPECT_FALSE(AnimationRunning);
                // Unlike a form, a dialog gives up its border form as soon as the hide begins.
                EXPECT_EQ(dlg.BorderForm, nullptr);
                EXPECT_EQ(dlg.CoverForm, nullptr);
                ASSERT_NE(HideAnimationTimer->Form, nullptr);
                EXPECT_EQ(HideAnimationTimer->ParentWnd, nullptr) << "no event for dialogs";
                if (cover)
                    EXPECT_EQ(HideAnimationTimer->Form->GetHandle(), cover);
                // The counts below need the copy window and its bitmaps to be gone, so the hide
                // must end within this round.
                ASSERT_TRUE(PumpUntil([] { return HideAnimationTimer->Form == nullptr; }));
            }
            if (counted) {
                EXPECT_EQ(TopLevelWindows(), windows);
                EXPECT_EQ(GdiObjects(), gdi);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The skin-change animation.

TEST(FormAnimation, SkinChangeOfAFormThroughALayeredCopy)
{
    const TShownSkinnedForm shownBefore;
    // The first round makes what the library keeps for good; the second is counted.
    for (const bool counted : {false, true}) {
        const int windows = TopLevelWindows();
        const DWORD gdi = GdiObjects();
        {
            SkinnedForm f;
            // The form starts at an alpha of 100 and the call asks for 200; afterwards the form
            // must hold the requested value and not the old one.
            f.form->SetAlphaBlend(true);
            f.form->SetAlphaBlendValue(100);
            f.form->Show();
            testing_support::PumpMessages();
            AnimateSkinChange(f.form.get(), 48, 200, true);
            EXPECT_FALSE(AnimationRunning);
            EXPECT_EQ(f.form->GetAlphaBlendValue(), 200);
            // Redrawing was switched on again exactly once, so the form is not left locked after
            // the change.
            EXPECT_EQ(f.form->RedrawOn, 1);
            EXPECT_EQ(f.provider->Paints, 1);
            EXPECT_EQ(TopLevelWindows(), windows + 1) << "only the form: the copy is gone";
        }
        if (counted) {
            EXPECT_EQ(TopLevelWindows(), windows);
            EXPECT_EQ(GdiObjects(), gdi);
        }
    }
}

TEST(FormAnimation, SkinChangeWithABorderFormSwapsItsWindow)
{
    SkinnedForm f;
    TTestBorderForm* border = f.AddBorder();
    f.form->Show();
    f.provider->PaintAll();
    border->CreateNewForm();
    // Kept to show that the border gets a new window while the old one, which carried the old
    // look, is destroyed.
    HWND oldWnd = border->AForm->GetHandle();
    // The picture of the old skin has to be made before the change starts. The animation takes it
    // over and clears the field, so the test must not free it.
    f.provider->CoverBmp = f.provider->CreateFormBitmap(false);
    AnimateSkinChange(f.form.get(), 36, 255, false);
    EXPECT_EQ(f.provider->CoverBmp, nullptr) << "the old image was taken over";
    EXPECT_FALSE(IsWindow(oldWnd));
    ASSERT_NE(border->AForm, nullptr);
    HWND newWnd = border->AForm->GetHandle();
    EXPECT_TRUE(IsWindowVisible(newWnd));
    RECT r;
    GetWindowRect(newWnd, &r);
    EXPECT_EQ(r.left, 20) << "placed like the old window";
    EXPECT_EQ(border->Updates, 1);
    EXPECT_EQ(f.form->RedrawOn, 1);
    EXPECT_FALSE(AnimationRunning);
    testing_support::PumpMessages();
    // The new image is the form painted with its controls, outside the form here.
    EXPECT_EQ(SettledScreenPixel(25, 35, RGB(0x99, 0x66, 0x33)), RGB(0x99, 0x66, 0x33)) << "the new image in the border's window";
}

TEST(FormAnimation, SkinChangeMixWeights)
{
    EXPECT_TRUE(SkinChangeMixWeights(0).empty());
    // The weights fall in equal steps from 255: 255 / 3 = 85 gives 255, 170 and 85. Zero is left
    // out, and with two steps 127.5 becomes 128.
    EXPECT_EQ(SkinChangeMixWeights(3), (std::vector<Byte>{255, 170, 85}));
    EXPECT_EQ(SkinChangeMixWeights(2), (std::vector<Byte>{255, 128}));
    // More steps than weights: one less each step, and the mix ends.
    const std::vector<Byte> many = SkinChangeMixWeights(300);
    // 255 / 300 is below one, so the step is raised to 1. Counting down from 255 to 3 gives 253
    // weights, fewer than the steps asked for.
    ASSERT_EQ(many.size(), 253u);
    EXPECT_EQ(many.back(), 3);
}

TEST(FormAnimation, SkinChangeThroughTheOutputWindow)
{
    // Two reasons lead to the output window: the target is a control inside a form, or the system
    // offers no layered windows.
    const struct {
        const char* Case;
        bool Layered;
        bool Panel;
    } cases[] = {
        {"a control", true, true},
        {"a form without layered windows", false, false},
    };
    const TShownSkinnedForm shownBefore;
    // The first round makes what the library keeps for good; the second is counted.
    for (const bool counted : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Case);
            const int windows = TopLevelWindows();
            const DWORD gdi = GdiObjects();
            {
                PlatformProbe().LayeredWindows = c.Layered;
                // Declared before the form, so the probe is reset only after the form has been
                // destroyed under the setting it was made with.
                const TScopeExit probe([] { ResetPlatformProbe(); });
                SkinnedForm f;
                TPanel* panel = New<TPanel>(f.form.get());
                panel->SetParent(f.form.get());
                panel->SetBounds(10, 10, 50, 40);
                f.form->Show();
                testing_support::PumpMessages();
                TWinControl* target = c.Panel ? static_cast<TWinControl*>(panel) : f.form.get();
                // The output window may be a child of the form, where the count of top-level
                // windows would miss it.
                const int children = f.form->ControlCount();
                AnimateSkinChange(target, 72, 255, false);
                EXPECT_FALSE(AnimationRunning);
                EXPECT_EQ(f.form->ControlCount(), children) << "the output window is gone";
                EXPECT_TRUE(IsWindowVisible(target->GetHandle()));
                if (counted)
                    EXPECT_EQ(TopLevelWindows(), windows + 1);
            }
            if (counted) {
                EXPECT_EQ(TopLevelWindows(), windows);
                EXPECT_EQ(GdiObjects(), gdi);
            }
        }

        // A hidden control or a minimized form: nothing.
        SkinnedForm hidden;
        // The form was constructed but not shown, so the call must return without painting.
        AnimateSkinChange(hidden.form.get(), 72, 255, false);
        EXPECT_EQ(hidden.provider->Paints, 0);
        EXPECT_FALSE(AnimationRunning);
    }
}

} // namespace

