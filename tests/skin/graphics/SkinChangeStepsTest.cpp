// The three steps of a skin change over real registered forms: covered with
// a snapshot (border forms), frozen, then thawed and revealed with the
// manager's skin-changing animation; minimized forms and a minimized
// application are left alone. And the skin data's window shadows.
#include <gtest/gtest.h>
#include "ScopeExit.h"
#include "SkinnedFormFixtures.h"
#include "sFormAnimations.h"
#include "sVclUtils.h"

namespace {

using namespace skinned_fixtures;

// These are bits of one state word, so a form that is both covered and frozen reads 0x11000, and 0
// means that neither step is in force.
constexpr Cardinal Covered = 0x1000, Locked = 0x10000;

// Members are built in the order they are declared and destroyed in reverse, so the engine
// settings exist before the manager and outlive it.
struct ChangingManager {
    EngineAnimSettings engine;
    TOwned<TsSkinManager> manager{New<TsSkinManager>(nullptr)};
    ChangingManager(bool Active, Word Time, TacAnimType Mode)
    {
        TacSkinChanging* changing = manager->AnimEffects()->SkinChanging.get();
        changing->Active = Active;
        changing->Time = Time;
        changing->Mode = Mode;
    }
};

TEST(SkinChangeSteps, CoverLockAndRevealWithABorderForm)
{
    ChangingManager m(true, 36, atAero);
    ASSERT_TRUE(m.manager->IsDefault());
    SkinnedForm f(m.manager.get());
    f.Register();
    TTestBorderForm* border = f.AddBorder();
    f.form->Show();
    // The value is 0xAARRGGBB, so on the screen it must show as RGB(0x10, 0xA0, 0x40), which the
    // frozen step looks for below.
    f.provider->Picture = 0xFF10A040;   // the old skin
    f.provider->PaintAll();
    border->CreateNewForm();
    // This second form is registered like the first, so only its minimized state can make the
    // three steps pass it by.
    SkinnedForm minimized(m.manager.get(), 300);
    minimized.Register();
    minimized.form->Show();
    minimized.form->SetWindowState(wsMinimized);
    testing_support::PumpMessages();

    PrepareFormsForSkinChange(m.manager.get());
    EXPECT_TRUE(SkinChangeAnimating);
    EXPECT_EQ(f.provider->GetFormState(), Covered);
    ASSERT_NE(f.provider->CoverBmp, nullptr);
    EXPECT_EQ(f.provider->Snapshots, 1);
    EXPECT_TRUE(f.provider->FInAnimation);

    LockFormsForSkinUpdate(m.manager.get());
    // Locking adds its bit and keeps the cover: 0x1000 | 0x10000.
    EXPECT_EQ(f.provider->GetFormState(), Covered | Locked);
    EXPECT_EQ(f.form->RedrawOff, 1);
    // Frozen, the form has lost WS_VISIBLE; the snapshot stands in the border window.
    EXPECT_FALSE(IsWindowVisible(f.form->GetHandle()));
    testing_support::PumpMessages();
    // The form itself is hidden here, so the old colour at this point can only come from the
    // window that holds the snapshot.
    EXPECT_EQ(SettledScreenPixel(25, 35, RGB(0x10, 0xA0, 0x40)), RGB(0x10, 0xA0, 0x40));

    UnlockFormsAfterSkinUpdate(m.manager.get(), 1);
    EXPECT_FALSE(SkinChangeAnimating);
    // The frozen form has no WS_VISIBLE, so an unlock that picked its forms by visibility would
    // miss it and leave both bits set.
    EXPECT_EQ(f.provider->GetFormState(), 0u) << "the frozen form was reached again";
    EXPECT_FALSE(f.provider->FInAnimation);
    EXPECT_TRUE(IsWindowVisible(f.form->GetHandle()));
    EXPECT_GE(f.form->RedrawOn, 1);
    EXPECT_EQ(f.provider->CoverBmp, nullptr) << "the old image went to the animation";
    EXPECT_EQ(border->Made, 2) << "a new border window shows the new look";
    EXPECT_GE(border->Updates, 1);
    EXPECT_EQ(f.provider->Regions, 1);
    // No messages are pumped between the unlock and this check, so the animation has to run to its
    // end inside the call.
    EXPECT_FALSE(AnimationRunning);
    testing_support::PumpMessages();
    // The new look is the form painted with its controls, here outside the form.
    EXPECT_EQ(SettledScreenPixel(25, 35, RGB(0x99, 0x66, 0x33)), RGB(0x99, 0x66, 0x33));

    for (TPictureProvider* p : {minimized.provider.get()})
        EXPECT_FALSE(p->FInAnimation || p->GetFormState() || p->CoverBmp);
    // Both are counts, so a sum of 0 means the minimized form was neither frozen nor thawed.
    EXPECT_EQ(minimized.form->RedrawOff + minimized.form->RedrawOn, 0);
}

TEST(SkinChangeSteps, PlainUnlockWithoutAnimation)
{
    ChangingManager m(false, 100, atFading);
    SkinnedForm f(m.manager.get());
    f.Register();
    f.form->Show();
    PrepareFormsForSkinChange(m.manager.get());
    // The global flag follows the manager's animation setting, while the provider's own
    // FInAnimation is set below even with the animation off.
    EXPECT_FALSE(SkinChangeAnimating);
    EXPECT_EQ(f.provider->CoverBmp, nullptr) << "no border form: no snapshot";
    EXPECT_TRUE(f.provider->FInAnimation);
    LockFormsForSkinUpdate(m.manager.get());
    // Without a snapshot the Covered bit is missing, and the lock freezes the form all the same.
    EXPECT_EQ(f.provider->GetFormState(), Locked);
    EXPECT_EQ(f.form->RedrawOff, 1);

    UnlockFormsAfterSkinUpdate(m.manager.get(), 0);
    EXPECT_EQ(f.provider->GetFormState(), 0u);
    // Thawing is not paired one to one with freezing: one redraw-off is answered by two redraw-ons
    // here.
    EXPECT_EQ(f.form->RedrawOn, 2);
    EXPECT_EQ(f.provider->Paints, 0) << "mode 0 reveals nothing";
    EXPECT_TRUE(IsWindowVisible(f.form->GetHandle()));

    // Mode 1 without the animation: redrawn in place, region applied.
    LockFormsForSkinUpdate(m.manager.get());
    UnlockFormsAfterSkinUpdate(m.manager.get(), 1);
    EXPECT_EQ(f.provider->GetFormState(), 0u);
    EXPECT_FALSE(f.provider->FInAnimation);
    // The counter runs over both unlocks, so 1 also means that the mode 0 unlock applied no
    // region.
    EXPECT_EQ(f.provider->Regions, 1);
    EXPECT_EQ(f.provider->Paints, 0);
}

TEST(SkinChangeSteps, NothingWhileTheApplicationIsMinimizedOrTheManagerLoads)
{
    // The animation is switched on, so a flag that stays false below is due to the minimized,
    // designing or loading state and not to the settings.
    ChangingManager m(true, 36, atFading);
    SkinnedForm f(m.manager.get());
    f.Register();
    f.form->Show();
    HWND app = Application->GetHandle();
    const LONG style = GetWindowLongW(app, GWL_STYLE);
    {
        // IsIconic reads the style bit.
        SetWindowLongW(app, GWL_STYLE, style | WS_MINIMIZE);
        // The platform keeps WS_MINIMIZE against a style change: only a
        // restore takes it away, and the next tests need the application
        // as it was.
        const TScopeExit restore([app, style] {
            // Restoring a window can activate it, so the active window is noted first and put back
            // at the end.
            const HWND active = GetActiveWindow();
            ShowWindow(app, SW_RESTORE);
            SetWindowLongW(app, GWL_STYLE, style);
            // SW_RESTORE also shows the window, so one that was hidden before has to be hidden
            // again.
            if (!(style & WS_VISIBLE))
                ShowWindow(app, SW_HIDE);
            if (active)
                SetActiveWindow(active);
        });
        PrepareFormsForSkinChange(m.manager.get());
        LockFormsForSkinUpdate(m.manager.get());
        EXPECT_FALSE(SkinChangeAnimating);
        EXPECT_FALSE(f.provider->FInAnimation);
        EXPECT_EQ(f.provider->GetFormState(), 0u);
        EXPECT_EQ(f.form->RedrawOff, 0);
        // The flag is set by hand, because a false flag could not tell an unlock that did nothing
        // from one that cleared it.
        SkinChangeAnimating = true;
        UnlockFormsAfterSkinUpdate(m.manager.get(), 1);
        EXPECT_TRUE(SkinChangeAnimating) << "the unlock leaves everything as it was";
        // The flag is global and the unlock did not clear it, so it must be cleared here or the
        // checks below would fail.
        SkinChangeAnimating = false;
    }
    EXPECT_FALSE(IsIconic(app));

    // Designing and loading are tried one at a time, each undone before the next, so each has to
    // stop the preparation alone. One check after both is enough, since no unlock runs in between
    // to clear the flags.
    m.manager->SetDesigning(true);
    PrepareFormsForSkinChange(m.manager.get());
    m.manager->SetDesigning(false);
    m.manager->BeginLoading();
    PrepareFormsForSkinChange(m.manager.get());
    m.manager->EndLoading();
    EXPECT_FALSE(SkinChangeAnimating);
    EXPECT_FALSE(f.provider->FInAnimation);
}

// A maximized form with a border form is maximized again when the new
// skin's title has another height than the one remembered, and the window
// that was active stays active.
TEST(SkinChangeSteps, AMaximizedFormIsShownAgainForAnotherTitleHeight)
{
    const int remembered = MaximizedTitleHeight;
    const TScopeExit restore([remembered] { MaximizedTitleHeight = remembered; });
    // With a border form, 0 against 31 shows the form again and 31 against 31 does not. Without
    // one, even 0 against 31 changes nothing.
    struct Case {
        bool border;
        int before, title;
        bool shownAgain;
    } cases[] = {
        {true, 0, 31, true},
        {true, 31, 31, false},
        {false, 0, 31, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.border << " " << c.before << " " << c.title);
        ChangingManager m(false, 0, atFading);
        SkinnedForm f(m.manager.get());
        f.Register();
        if (c.border)
            f.AddBorder();
        f.provider->TitleHeight = c.title;
        f.form->Show();
        f.form->SetWindowState(wsMaximized);
        if (c.border)
            f.provider->BorderForm->CreateNewForm();
        // A second form is shown last, so that maximizing the first one again could take the
        // activation away and be noticed.
        TOwned<TForm> other(New<TForm>(nullptr));
        other->SetBounds(300, 300, 60, 40);
        other->Show();
        testing_support::PumpMessages();
        ASSERT_TRUE(IsZoomed(f.form->GetHandle()));
        ASSERT_EQ(f.form->GetWindowState(), wsMaximized);
        ASSERT_EQ(f.provider->SkinTitleHeight(true), c.title);
        const HWND active = GetActiveWindow();
        // Set only after the windows are up, so that nothing in the set-up can alter the starting
        // value.
        MaximizedTitleHeight = c.before;
        // Shown maximized again: WS_VISIBLE taken away, then a show.
        int unstyled = 0, shows = 0;
        const TWndMethod previous = f.form->WindowProc;
        // The hook counts and then passes each message on. It is in place before the lock, so the
        // cases that expect 0 also show that freezing alone is not counted.
        f.form->WindowProc = [&](TMessage& msg) {
            // The same message reports extended style changes, which are left out. GWL_STYLE is
            // negative, hence the cast to the unsigned WPARAM.
            if (msg.Msg == WM_STYLECHANGED && msg.WParam == WPARAM(GWL_STYLE)) {
                const auto* style = reinterpret_cast<const STYLESTRUCT*>(msg.LParam);
                unstyled += (style->styleOld & WS_VISIBLE) && !(style->styleNew & WS_VISIBLE);
            }
            if (msg.Msg == WM_WINDOWPOSCHANGED)
                shows += (reinterpret_cast<const WINDOWPOS*>(msg.LParam)->flags & SWP_SHOWWINDOW) != 0;
            previous(msg);
        };
        LockFormsForSkinUpdate(m.manager.get());
        ASSERT_EQ(f.provider->GetFormState(), Locked);
        UnlockFormsAfterSkinUpdate(m.manager.get(), 1);
        // The hook refers to locals that are destroyed before the form, so it has to come off
        // before the form goes away.
        f.form->WindowProc = previous;
        EXPECT_EQ(unstyled > 0, c.shownAgain);
        EXPECT_EQ(shows > 0, c.shownAgain);
        // A border form leaves the new title height remembered for the next change; without one,
        // the old value stays at 0.
        EXPECT_EQ(MaximizedTitleHeight, c.border ? c.title : c.before);
        EXPECT_TRUE(IsZoomed(f.form->GetHandle()));
        EXPECT_TRUE(IsWindowVisible(f.form->GetHandle()));
        EXPECT_EQ(GetActiveWindow(), active);
        EXPECT_EQ(f.provider->GetFormState(), 0u);
    }
}

TEST(SkinData, ShadowsAreMadeOnceAndAgainAfterReset)
{
    TsSkinData data;
    data.WndShadowRadius = 6;
    data.WndShadowSize = 4;
    data.WndShadowOffset = 2;
    // The two colours differ in RGB, so two shadows made from the same colour would fail the last
    // comparison.
    data.WndShadowColorA = 0xFF0000FF;
    data.WndShadowColorN = 0xFF00FF00;
    data.Active = true;
    TBitmap* active = data.GetActiveShadow();
    TBitmap* passive = data.GetPassiveShadow();
    ASSERT_NE(active, nullptr);
    ASSERT_NE(passive, nullptr);
    // The second call returns the same bitmap, which the data keeps; the test never frees it.
    EXPECT_EQ(data.GetActiveShadow(), active);
    // 2 * radius + 1 wide; 2 * radius + (radius - size) * 2 + offset + 1 high.
    EXPECT_EQ(active->GetWidth(), 13);
    // With radius 6, size 4 and offset 2: 12 + 2 * 2 + 2 + 1 = 19.
    EXPECT_EQ(active->GetHeight(), 19);
    // Column 6 is the middle of 13, and row 10 lies just below the middle of 19.
    const Cardinal activeCentre = GetBitmap32Pixel(active, 6, 10);
    const Cardinal passiveCentre = GetBitmap32Pixel(passive, 6, 10);
    // The alpha must not be 0, or the colour compared next would belong to an invisible pixel.
    EXPECT_GT(activeCentre >> 24, 0u);
    EXPECT_NE(activeCentre & 0xFFFFFF, passiveCentre & 0xFFFFFF) << "each from its own colour";

    data.Reset();
    EXPECT_FALSE(data.Active);
    data.WndShadowRadius = 3;
    TBitmap* again = data.GetActiveShadow();
    ASSERT_NE(again, nullptr);
    // 2 * 3 + 1 = 7. The width is compared and not the pointer, since a new bitmap may get the
    // address of an old one.
    EXPECT_EQ(again->GetWidth(), 7) << "made from the current values";
}

} // namespace
