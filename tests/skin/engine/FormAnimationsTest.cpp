// The provider's form animations on real skinned forms: the minimize and
// restore starters with and without desktop composition (set through the
// platform probe), the translucent drag (prepared state, its finish and
// the commands the form hears, a raising handler, a real drag by SendInput
// when the system drags full windows) and the caption cover window.
#include "ExtCtrls.h"
#include "PlatformProbe.h"
#include "ProviderFrameFixture.h"
#include "RealDrag.h"
#include "ScopeExit.h"
#include "SkinnedForms.h"
#include "sConst.h"
#include "sMessages.h"
#include "sSkinManager.h"
#include "sSkinProvider.h"
#include "sSkinProviderAnim.h"
#include <utility>
#include <vector>

using namespace skinned_controls;
using namespace skinned_forms;

namespace {

// A skinned form that listens in on its own provider: OldWndProc is replaced by a lambda that
// notes each library command and then passes every message on to the saved handler. The lambda
// holds this, so the object must stay where it was built, and the destructor puts the saved
// handler back before the members go.
struct TAnimForm : TSkinnedForm {
    std::vector<std::pair<int, LPARAM>> commands;   // library commands the form heard, in order
    TWndMethod old;

    explicit TAnimForm(TsSkinManager* Manager) : TSkinnedForm(TRect(200, 150, 520, 370), L"Animated")
    {
        // Skinning and the first paint come before the hook, so the commands they cause are not in
        // the list.
        Skin(Manager);
        Repaint();
        old = provider->OldWndProc;
        provider->OldWndProc = [this](TMessage& m) {
            // The command number travels in the high word of WParam; LParam carries its value,
            // such as the alpha in SKC_FORM_ALPHA_CHANGED.
            if (m.Msg == SkinCommandMessage)
                commands.emplace_back(static_cast<int>(HIWORD(m.WParam)), m.LParam);
            old(m);
        };
    }
    ~TAnimForm() { provider->OldWndProc = old; }
    // Keeps only the three commands that mark a drag's start, alpha changes and end, in the order
    // heard, so that other library commands do not upset an exact comparison.
    std::vector<int> CommandsOnly() const
    {
        std::vector<int> out;
        for (const auto& c : commands)
            if (c.first == SKC_MOVE_STARTED || c.first == SKC_FORM_ALPHA_CHANGED || c.first == SKC_FORM_SKIN_UPDATED)
                out.push_back(c.first);
        return out;
    }
};

bool SameBits(TBitmap* A, TBitmap* B)
{
    // A missing bitmap never matches, not even another missing one. The row comparison takes four
    // bytes a pixel, alpha included, so both bitmaps must be 32-bit.
    if (!A || !B || A->GetWidth() != B->GetWidth() || A->GetHeight() != B->GetHeight())
        return false;
    for (int y = 0; y < A->GetHeight(); ++y)
        if (memcmp(A->GetScanLine(y), B->GetScanLine(y), static_cast<size_t>(A->GetWidth()) * 4) != 0)
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
TEST(FormAnimations, WithoutCompositionAMinimizeIsNative)
{
    TCaptionScene scene;
    TAnimForm f(scene.manager.get());
    TComposition off(false);
    if (WinVersion < 6)
        GTEST_SKIP() << "the platform reports a version before 6";
    // False tells the caller that no animation was prepared, so the form must be left without
    // timer, layer or state bit.
    EXPECT_FALSE(StartMinimizeAnimation(f.provider));
    EXPECT_EQ(f.provider->FormTimer, nullptr);
    EXPECT_FALSE(f.Layered());
    EXPECT_EQ(f.provider->GetFormState() & 0x100, 0u);
}

// Steps the timer by hand and checks the form state between calls: bit 0x100 is set after the
// minimize starts, gives way to 0x400 on a restore, and is clear once the frames have run out.
TEST(FormAnimations, WithCompositionTheMinimizeIsPreparedAndARestoreGoesOnFromItsAlpha)
{
    TCaptionScene scene;
    TAnimForm f(scene.manager.get());
    TComposition on(true);
    ASSERT_TRUE(IsAeroEnabled()) << "the probe's platform must be version 6 or later";
    TsSkinProvider* p = f.provider;
    ASSERT_TRUE(StartMinimizeAnimation(p));
    auto* timer = dynamic_cast<TacMinTimer*>(p->FormTimer);
    ASSERT_NE(timer, nullptr);
    // Drawn afresh for the comparison and owned by the test, apart from the image the timer saved.
    const TOwned<TBitmap> image(p->CreateFormBitmap(false));
    EXPECT_TRUE(SameBits(timer->SavedImage, image.get())) << "the form's own image";
    EXPECT_TRUE(f.Layered());
    EXPECT_EQ(f.Alpha(), 0) << "the animation window takes the form's place";
    EXPECT_NE(p->GetFormState() & 0x100, 0u);
    EXPECT_TRUE(p->fAnimating);
    EXPECT_EQ(timer->StepCount, 10) << "120 ms in 12 ms steps";
    // Integer division: 255 / 4 gives 63.
    EXPECT_EQ(timer->AlphaFrom(), 255 / 4) << "a quarter under composition";
    EXPECT_TRUE(StartMinimizeAnimation(p)) << "already running";

    // A restore while the minimize runs, then a minimize again: it goes on
    // from where the alpha stands.
    timer->CurrentAlpha = 10;
    EXPECT_TRUE(StartRestoreAnimation(p));
    EXPECT_EQ(p->GetFormState() & 0x100, 0u);
    EXPECT_NE(p->GetFormState() & 0x400, 0u);
    EXPECT_TRUE(StartMinimizeAnimation(p));
    // The same timer object served the minimize, the restore and the minimize again; only its
    // direction changed.
    EXPECT_EQ(p->FormTimer, timer);
    EXPECT_DOUBLE_EQ(timer->CurrentAlpha, 10 - timer->BlendStep) << "not started over: its first frame is one step on";
    EXPECT_EQ(p->GetFormState() & 0x400, 0u);

    // It runs out its frames: the form is whole again.
    for (int i = 0; i < 30 && (p->GetFormState() & 0x100); ++i)
        timer->TimeHandler();
    // The loop above stops after 30 calls, well over the 10 steps, so an animation that never ends
    // fails here instead of hanging the test.
    EXPECT_EQ(p->GetFormState() & 0x100, 0u);
    EXPECT_FALSE(p->fAnimating);
    EXPECT_FALSE(f.Layered());
    // The animation window is only hidden at the end; it still exists as long as the timer does.
    EXPECT_FALSE(IsWindowVisible(timer->AnimForm->GetHandle()));
    // The timer outlives its animation, so the test frees it and clears the provider's pointer
    // before the form goes.
    FreeAndNil(p->FormTimer);
}

TEST(FormAnimations, TheDragFadeIsPreparedAndFinishedWithItsCommands)
{
    TCaptionScene scene;
    // A reference to the manager's own settings: changes made here apply to each form this scene
    // creates later.
    auto& blend = *scene.manager->AnimEffects()->BlendOnMoving;
    blend.Active = true;
    blend.BlendValue = 170;
    blend.Time = 120;
    {
        TAnimForm f(scene.manager.get());
        TsSkinProvider* p = f.provider;
        // With false the call returns with the fade prepared and no move loop entered, which
        // leaves the steps and the finish to the test.
        StartMoveAnimation(p, false);
        auto* timer = dynamic_cast<TacMoveTimer*>(p->FormTimer);
        ASSERT_NE(timer, nullptr);
        EXPECT_NE(p->GetFormState() & 0x80, 0u);
        EXPECT_TRUE(f.Layered());
        EXPECT_EQ(f.Alpha(), 255);
        EXPECT_EQ(timer->BlendValue, 170);
        // From 255 down to 170 is 85, spread over 10 steps of 12 ms in 120 ms: 8.5 a step.
        EXPECT_DOUBLE_EQ(timer->BlendStep, 85.0 / 10.0);
        EXPECT_TRUE(timer->GetEnabled());
        timer->TimeHandler();
        EXPECT_DOUBLE_EQ(timer->CurrentBlendValue, 255 - 8.5);
        FinishFormAnimation(p, nullptr);
        EXPECT_EQ(p->GetFormState() & 0x80, 0u);
        EXPECT_FALSE(f.Layered());
        EXPECT_EQ(p->FormTimer, nullptr);
        // The final alpha and SKC_FORM_SKIN_UPDATED come from the finish, as the second half of
        // the test shows by clearing the list just before it.
        EXPECT_EQ(f.CommandsOnly(), (std::vector<int>{SKC_MOVE_STARTED, SKC_FORM_ALPHA_CHANGED,
                                                       SKC_FORM_ALPHA_CHANGED, SKC_FORM_SKIN_UPDATED}));
        // This looks at the unfiltered list, so it also rules out a command of another kind after
        // the update.
        EXPECT_EQ(f.commands.back().first, SKC_FORM_SKIN_UPDATED);
        // The last alpha the form hears is the full one.
        LPARAM lastAlpha = -1;
        // Later entries overwrite earlier ones; the starting -1 would show that no alpha was heard
        // at all.
        for (const auto& c : f.commands)
            if (c.first == SKC_FORM_ALPHA_CHANGED)
                lastAlpha = c.second;
        EXPECT_EQ(lastAlpha, 255);
    }
    // A short time fades in one step; a form with its own alpha keeps it.
    blend.Time = 10;
    {
        TAnimForm f(scene.manager.get());
        f.form->SetAlphaBlend(true);
        f.form->SetAlphaBlendValue(200);
        StartMoveAnimation(f.provider, false);
        auto* timer = dynamic_cast<TacMoveTimer*>(f.provider->FormTimer);
        ASSERT_NE(timer, nullptr);
        // The fade starts from the form's own 200, not from 255. As 10 ms is less than one 12 ms
        // step, the next call goes straight to 170.
        EXPECT_DOUBLE_EQ(timer->CurrentBlendValue, 200);
        timer->TimeHandler();
        EXPECT_DOUBLE_EQ(timer->CurrentBlendValue, 170) << "one step to the target";
        f.commands.clear();
        FinishFormAnimation(f.provider, nullptr);
        // An assertion, because the next line reads the first entry and needs the list not to be
        // empty.
        ASSERT_EQ(f.CommandsOnly(), (std::vector<int>{SKC_FORM_ALPHA_CHANGED, SKC_FORM_SKIN_UPDATED}));
        EXPECT_EQ(f.commands[0].second, 200);
        // The form stays layered, unlike the one above, because it had an alpha of its own before
        // the drag.
        EXPECT_TRUE(f.Layered());
        EXPECT_EQ(f.Alpha(), 200);
    }
    blend.Active = false;
}

// With a border window the minimize starts from the very picture that window
// shows: the provider's cache, copied bit for bit.
TEST(FormAnimations, WithABorderWindowTheMinimizeStartsFromTheBorderPicture)
{
    provider_frame::TFrameScene scene(true, "Borders");
    provider_frame::TFramedForm f(scene.manager.get());
    // A child of its own colour: the picture of the form with its controls
    // is another picture.
    auto* child = New<TPanel>(f.form.get());
    child->SetParent(f.form.get());
    child->SetBounds(20, 20, 80, 40);
    child->SetColor(0x0000C0);
    child->HandleNeeded();
    testing_support::PumpMessages();
    TComposition on(true);
    // Without a border window there would be no border picture to start from, and the checks below
    // would mean nothing.
    ASSERT_NE(f.BorderWnd(), nullptr);
    // The form is not asked for a new picture of itself.
    TsCommonData* data = GetWndSkinData(f.Wnd());
    ASSERT_NE(data, nullptr);
    int prints = 0;
    // The message handler is wrapped to count WM_PRINT, the request by which a window draws itself
    // into a given DC; each message still reaches the real handler.
    const TWndMethod direct = data->WndProc;
    data->WndProc = [&prints, direct](TMessage& m) {
        prints += m.Msg == WM_PRINT;
        direct(m);
    };
    // Puts the handler back on every way out, a failed ASSERT included, which returns from the
    // test at once. The wrapper refers to the local counter and must not outlive it.
    const TScopeExit back([data, direct] { data->WndProc = direct; });
    ASSERT_TRUE(StartMinimizeAnimation(f.provider));
    EXPECT_EQ(prints, 0);
    auto* timer = dynamic_cast<TacMinTimer*>(f.provider->FormTimer);
    ASSERT_NE(timer, nullptr);
    TBitmap* cache = f.provider->FCommonData->FCacheBmp;
    ASSERT_NE(cache, nullptr);
    // The pointers must differ while the pixels agree: the timer's picture then stays the same
    // when the provider repaints its cache.
    EXPECT_NE(timer->SavedImage, cache) << "a copy of its own";
    EXPECT_TRUE(SameBits(timer->SavedImage, cache));
}

TEST(FormAnimations, ARaisingHandlerInTheMoveLoopLeavesTheFormWhole)
{
    TCaptionScene scene;
    auto& blend = *scene.manager->AnimEffects()->BlendOnMoving;
    blend.Active = true;
    TAnimForm f(scene.manager.get());
    // Counted with the form already showing, so any window left over from the drag makes the later
    // count higher.
    const int windows = VisibleThreadWindows();
    // This is the recorder TAnimForm installed. Wrapping it, not the original handler, keeps the
    // commands coming into the list.
    const TWndMethod recording = f.provider->OldWndProc;
    f.provider->OldWndProc = [recording](TMessage& m) {
        // The move loop is entered through WM_SYSCOMMAND, so throwing here breaks off the drag
        // after it was prepared and before it was finished.
        if (m.Msg == WM_SYSCOMMAND)
            throw Exception(L"raised in the move loop");
        recording(m);
    };
    // True runs the move loop inside the call. The exception must not come out of it, or the test
    // would fail here.
    StartMoveAnimation(f.provider, true);
    EXPECT_EQ(f.provider->GetFormState() & 0x80, 0u);
    EXPECT_FALSE(f.Layered());
    EXPECT_EQ(f.provider->FormTimer, nullptr);
    EXPECT_EQ(VisibleThreadWindows(), windows) << "no snapshot left";
    EXPECT_EQ(f.CommandsOnly().back(), SKC_FORM_SKIN_UPDATED);
    f.provider->OldWndProc = recording;
    blend.Active = false;
}

TEST(FormAnimations, ARealDragFadesAndEndsWhole)
{
    // The blended drag needs full-window dragging.
    const real_drag::TFullWindowDrag fullDrag;
    if (!fullDrag.Available)
        GTEST_SKIP() << "the system drags an outline here";
    TCaptionScene scene;
    auto& blend = *scene.manager->AnimEffects()->BlendOnMoving;
    blend.Active = true;
    TAnimForm f(scene.manager.get());
    RECT before{};
    GetWindowRect(f.Wnd(), &before);
    // A point 60 pixels in from the left and 8 below the sizing frame; the hit test that follows
    // makes sure it lies on the caption before any input is sent.
    const POINT grab{before.left + 60, before.top + GetSystemMetrics(SM_CYFRAME) + 8};
    ASSERT_EQ(f.provider->HitTest(TPoint(grab.x, grab.y)), HTCAPTION);
    real_drag::Drag(grab, POINT{grab.x + 40, grab.y + 20});
    const std::vector<int> seen = f.CommandsOnly();
    // Must stop the test when empty, since front and back need at least one entry. Only the two
    // ends are compared because the number of alpha steps depends on how long the drag takes.
    ASSERT_FALSE(seen.empty()) << "the drag did not start";
    EXPECT_EQ(seen.front(), SKC_MOVE_STARTED);
    EXPECT_EQ(seen.back(), SKC_FORM_SKIN_UPDATED);
    EXPECT_EQ(f.provider->GetFormState() & 0x80, 0u);
    EXPECT_FALSE(f.Layered());
    EXPECT_EQ(f.provider->FormTimer, nullptr);
    blend.Active = false;
}

TEST(FormAnimations, TheCaptionCoverShowsTheFrameOnlyAndGoes)
{
    TCaptionScene scene;
    TAnimForm f(scene.manager.get());
    // A window above the form's top-left corner.
    TOwned<TForm> above(New<TForm>(nullptr));
    above->SetBorderStyle(bsNone);
    above->SetBounds(190, 140, 40, 40);
    above->SetFormStyle(fsStayOnTop);
    above->Show();
    testing_support::PumpMessages();
    // A first show and free creates whatever is kept afterwards, so that it is not counted as a
    // loss below.
    f.provider->ShowCaptForm();
    f.provider->FreeCaptForm();
    const DWORD gdi = testing_support::GdiObjectCount();
    f.provider->ShowCaptForm();
    ASSERT_NE(f.provider->CaptForm, nullptr);
    HWND cover = f.provider->CaptForm->GetHandle();
    EXPECT_TRUE(IsWindowVisible(cover));
    RECT c{}, w{};
    GetWindowRect(cover, &c);
    GetWindowRect(f.Wnd(), &w);
    EXPECT_EQ(c.left, w.left);
    EXPECT_EQ(c.top, w.top);
    EXPECT_EQ(c.right, w.right);
    // GetWindowRgn copies into a region that must already exist, hence the empty one. Its
    // coordinates start at the cover's corner, which is why the points below have the window's
    // left and top taken off.
    TRegionHandle region(CreateRectRgn(0, 0, 0, 0));
    ASSERT_NE(GetWindowRgn(cover, region.Get()), ERROR);
    POINT client{10, 10};
    ClientToScreen(f.Wnd(), &client);
    EXPECT_FALSE(PtInRegion(region.Get(), client.x - w.left, client.y - w.top)) << "the client is cut out";
    EXPECT_FALSE(PtInRegion(region.Get(), 225 - w.left, 145 - w.top)) << "so is the window above";
    EXPECT_TRUE(PtInRegion(region.Get(), w.right - w.left - 60, 8)) << "the caption is covered";
    // The test's own region has to go before the objects are counted.
    region.Reset();
    f.provider->FreeCaptForm();
    // The cover is destroyed, not just hidden.
    EXPECT_FALSE(IsWindow(cover));
    EXPECT_LE(testing_support::GdiObjectCount(), gdi + 1);
}

TEST(FormAnimations, LeaveNoWindowOrObjectBehind)
{
    TCaptionScene scene;
    TComposition on(true);
    auto& blend = *scene.manager->AnimEffects()->BlendOnMoving;
    blend.Active = true;
    // One full life of a form: minimize started and stepped, drag prepared and finished, cover
    // shown and freed, and the form destroyed at the end.
    const auto round = [&scene] {
        TAnimForm f(scene.manager.get());
        StartMinimizeAnimation(f.provider);
        if (auto* timer = dynamic_cast<TacMinTimer*>(f.provider->FormTimer))
            timer->TimeHandler();
        StartMoveAnimation(f.provider, false);
        FinishFormAnimation(f.provider, nullptr);
        f.provider->ShowCaptForm();
        f.provider->FreeCaptForm();
    };
    // The first round makes what the library keeps for good.
    round();
    // Pending messages are handled before each count, so that work still waiting in the queue does
    // not blur the comparison.
    testing_support::PumpMessages();
    const DWORD gdi = testing_support::GdiObjectCount(), user = testing_support::UserObjectCount();
    for (int i = 0; i < 3; ++i)
        round();
    testing_support::PumpMessages();
    // Equality is exact: one object lost in each round would show as three more.
    EXPECT_EQ(testing_support::GdiObjectCount(), gdi);
    EXPECT_EQ(testing_support::UserObjectCount(), user);
    blend.Active = false;
}

// ---------------------------------------------------------------------------
// Glyph colours of the "Caption" skin's close button: each state frame
// raises the blue byte by 16.
TEST(CaptionButtonFades, AHotButtonFadesInOverItselfAndOutAgain)
{
    TCaptionScene scene;
    ASSERT_TRUE(scene.manager->Effects()->AllowGlowing);
    TAnimForm f(scene.manager.get());
    TsSkinProvider* p = f.provider;
    p->FormActive = true;
    // Marks the cached image as out of date, so the frame paint that follows draws it anew and the
    // pixels read from it below are current.
    p->FCommonData->BGChanged = true;
    SendMessageW(f.Wnd(), WM_NCPAINT, 1, 0);
    const TRect r = p->ButtonClose.cpRect;
    RECT w{};
    GetWindowRect(f.Wnd(), &w);
    // The button's rectangle is relative to the window, so the window's corner is added to get
    // screen coordinates.
    const POINT centre{w.left + (r.left + r.right) / 2, w.top + (r.top + r.bottom) / 2};

    // The cursor over the button, as when it goes hot.
    SetCursorPos(centre.x, centre.y);
    p->SetHotHT(HTCLOSE, true);
    auto* fade = dynamic_cast<TacSBAnimation*>(p->ButtonClose.cpTimer);
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(fade->Up);
    // Ten steps are left at the start; the value -1 marks a finished fade, which is what the loop
    // below waits for.
    EXPECT_EQ(fade->MaxIterations, 10);
    ASSERT_NE(fade->AForm, nullptr);
    HWND layer = fade->AForm->GetHandle();
    EXPECT_TRUE(IsWindowVisible(layer));
    RECT l{};
    GetWindowRect(layer, &l);
    EXPECT_EQ(l.left, w.left + r.left);
    EXPECT_EQ(l.top, w.top + r.top);
    EXPECT_EQ(l.right - l.left, r.Width());
    // The image keeps the button at rest while it fades.
    TBitmap* cache = p->FCommonData->FCacheBmp;
    // Blue is still 0 here. The hot frame would have 0x10, so this pixel tells the two states
    // apart.
    EXPECT_EQ(GetPixel(cache->GetCanvas()->GetHandle(), (r.left + r.right) / 2, (r.top + r.bottom) / 2),
              RGB(0xC0, 0, 0));
    // Faded in after its steps: the hot glyph on the screen.
    for (int i = 0; i < 30 && fade->MaxIterations != -1; ++i)
        fade->OnAnimTimer();
    EXPECT_EQ(fade->MaxIterations, -1);
    testing_support::PumpMessages();
    // A DC for the whole screen shows the fade window and the form together, as the user sees
    // them; the form's own DC would not do.
    const TWindowDC screen(nullptr, false);
    const COLORREF hot = GetPixel(screen.Get(), centre.x, centre.y);
    // Blending may round a channel, so red and blue are allowed to be off by 2.
    EXPECT_NEAR(GetRValue(hot), 0xC0, 2) << std::hex << hot << ": hot";
    EXPECT_EQ(GetGValue(hot), 0);
    EXPECT_NEAR(GetBValue(hot), 0x10, 2);

    // Leaving: it fades out and its window goes at the end.
    SetCursorPos(0, 0);
    // Hit code 0 stands for no button. The fade object that brought the glyph in now runs the
    // other way.
    p->SetHotHT(0, true);
    EXPECT_FALSE(fade->Up);
    for (int i = 0; i < 30 && fade->AForm; ++i)
        fade->OnAnimTimer();
    // The end of a fade-out is seen by its window being gone, where the fade-in kept its window
    // and set the count to -1.
    EXPECT_EQ(fade->AForm, nullptr);
    EXPECT_EQ(fade->CurrentState, -1);
    // The provider's animations go with it.
    p->KillAnimations();
    EXPECT_EQ(p->ButtonClose.cpTimer, nullptr);
}
