// A skinned form shown and hidden by the system rather than by the program:
// an owned form hidden with its owner notes the state it comes back in, an
// inactive form drops a pending maximise, and the border window of the main
// form that has the task bar button answers the hide notifications while the
// library animates the form. Skin "Borders".
#include "ProviderFrameFixture.h"
#include "sFormAnimations.h"
#include "sSkinManager.h"
#include <algorithm>
#include <vector>

using namespace provider_frame;

namespace {

// The border window's own procedure behind the border object, watched.
struct TWatchedBorder {
    TacProviderBorderForm* border;
    TWndMethod original;
    std::vector<UINT> passed;
    explicit TWatchedBorder(TacProviderBorderForm* B) : border(B), original(B->OldBorderProc)
    {
        border->OldBorderProc = [this](TMessage& M) {
            passed.push_back(M.Msg);
            original(M);
        };
    }
    ~TWatchedBorder() { border->OldBorderProc = original; }
    bool Passed(UINT Msg) const { return std::find(passed.begin(), passed.end(), Msg) != passed.end(); }
};

// The form as the application's main form, put back afterwards.
struct TMainForm {
    TCustomForm* saved;
    explicit TMainForm(TCustomForm* Form) : saved(Application->GetMainForm()) { Application->SetMainForm(Form); }
    ~TMainForm() { Application->SetMainForm(saved); }
};

} // namespace

// ---------------------------------------------------------------------------
// The owner minimised: the system hides the owned skinned form. The provider
// notes the state before the form's own procedure sees the message, and the
// form takes that state back when the owner returns.
TEST(OwnedSkinnedForm, HiddenWithItsOwnerItNotesTheStateItComesBackIn)
{
    TFrameScene scene(false);
    TOwned<TForm> owner(New<TForm>(nullptr));
    owner->SetBounds(80, 80, 300, 200);
    owner->Show();
    const struct {
        const char* Case;
        int Command;
        TShowAction Pending;
    } rows[] = {
        {"normal", SW_SHOWNORMAL, saRestore},
        {"maximised", SW_SHOWMAXIMIZED, saMaximize},
        {"minimised", SW_SHOWMINNOACTIVE, saMinimize},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        TOwned<TForm> form(New<TForm>(nullptr));
        form->SetParentWindow(owner->GetHandle());
        form->SetBounds(160, 160, 300, 200);
        form->Show();
        testing_support::PumpMessages();
        auto* provider = New<TsSkinProvider>(form.get());
        provider->FCommonData->SetSkinManager(scene.manager.get());
        provider->FCommonData->UpdateIndexes(true);
        provider->PrepareForm();
        HWND wnd = form->GetHandle();
        ASSERT_EQ(GetWindow(wnd, GW_OWNER), owner->GetHandle());
        ShowWindow(wnd, row.Command);
        // The owner is active when its minimise button is pressed.
        SetActiveWindow(owner->GetHandle());
        testing_support::PumpMessages();
        ASSERT_EQ(GetActiveWindow(), owner->GetHandle());

        TWatchedProc watched(provider);
        TShowAction seenByForm = saIgnore;
        std::vector<std::pair<TShowAction, bool>> activations;
        watched.Seen = [&](TMessage& M) {
            if (M.Msg == WM_SHOWWINDOW && M.WParam == 0)
                seenByForm = form->GetShowAction();
            if (M.Msg == WM_NCACTIVATE && M.WParam)
                activations.emplace_back(form->GetShowAction(), provider->FCommonData->FUpdating);
        };
        ShowOwnedPopups(owner->GetHandle(), FALSE);
        testing_support::PumpMessages();
        EXPECT_FALSE(IsWindowVisible(wnd));
        EXPECT_EQ(seenByForm, row.Pending) << "noted by the provider";
        EXPECT_EQ(form->GetShowAction(), row.Pending);

        ShowOwnedPopups(owner->GetHandle(), TRUE);
        testing_support::PumpMessages();
        EXPECT_TRUE(IsWindowVisible(wnd));
        EXPECT_EQ(IsZoomed(wnd) != FALSE, row.Pending == saMaximize);
        EXPECT_EQ(IsIconic(wnd) != FALSE, row.Pending == saMinimize);
        EXPECT_EQ(form->GetShowAction(), saIgnore);
        // Maximised again, it is activated while the maximise is still
        // pending: its image waits for the new size, then paints again.
        const bool waited = std::any_of(activations.begin(), activations.end(),
                                        [](const auto& a) { return a.first == saMaximize && a.second; });
        EXPECT_EQ(waited, row.Pending == saMaximize);
        EXPECT_FALSE(provider->FCommonData->FUpdating);
    }
}

// A form waiting to be maximised again: while inactive it gives the wait up;
// while active it keeps its image unpainted (no border window to show it)
// until the maximised size arrives.
TEST(OwnedSkinnedForm, APendingMaximiseOnActivation)
{
    const struct {
        const char* Case;
        bool Borders;
        BOOL Active;
        TShowAction Before;
        TShowAction After;
        bool UpdatingBefore;
        bool UpdatingWhilePassedOn;
    } rows[] = {
        {"inactive: the wait is given up", false, FALSE, saMaximize, saIgnore, true, false},
        {"active: the image waits", false, TRUE, saMaximize, saMaximize, false, true},
        {"active with a border window: it shows the image", true, TRUE, saMaximize, saMaximize, false, false},
        {"another pending action: painting goes on", false, FALSE, saRestore, saRestore, true, false},
        {"nothing pending", false, TRUE, saIgnore, saIgnore, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        TFrameScene scene(row.Borders);
        TFramedForm f(scene.manager.get());
        ASSERT_EQ(f.provider->BorderForm != nullptr, row.Borders);
        TWatchedProc watched(f.provider);
        bool updating = !row.UpdatingWhilePassedOn;
        watched.Seen = [&](TMessage& M) {
            if (M.Msg == WM_NCACTIVATE)
                updating = f.provider->FCommonData->FUpdating;
        };
        f.form->SetShowAction(row.Before);
        f.provider->FCommonData->FUpdating = row.UpdatingBefore;
        SendMessageW(f.Wnd(), WM_NCACTIVATE, row.Active, 0);
        EXPECT_EQ(f.form->GetShowAction(), row.After);
        EXPECT_EQ(updating, row.UpdatingWhilePassedOn);
        f.provider->FCommonData->FUpdating = false;
        f.form->SetShowAction(saIgnore);
    }
}

// ---------------------------------------------------------------------------
// The main form with the task bar button: its border window is hidden with
// it by the system. While the library's minimise animation runs the hide is
// answered without the window going; during the hide animation it is
// swallowed; otherwise, with the hide animation on, the hide starts it: the
// picture of the form stays on the border window.
TEST(BorderWindowShowWindow, TheTaskBarMainFormsBorderAndTheHideNotifications)
{
    enum TOwnerKind { okTaskBarMain, okOwnedMain, okNotMain };
    const struct {
        const char* Case;
        TOwnerKind Kind;
        Cardinal State;
        bool AllowAnimation;
        bool Animating;
        WPARAM Show;
        LPARAM Status;
        bool PassedOn;
        bool HideAnimationStarts;
    } rows[] = {
        {"minimise animation: answered", okTaskBarMain, 0x100, true, false, 0, 0, false, false},
        {"hide animation: swallowed", okTaskBarMain, 0x200, true, false, 0, SW_PARENTCLOSING, false, false},
        {"a plain hide starts the hide animation", okTaskBarMain, 0, true, false, 0, 0, false, true},
        {"hidden with the owner: the same", okTaskBarMain, 0, true, false, 0, SW_PARENTCLOSING, false, true},
        {"without the form's animation: the system hides it", okTaskBarMain, 0, false, false, 0, 0, true, false},
        {"a show passes", okTaskBarMain, 0, true, false, 1, 0, true, false},
        {"another status passes", okTaskBarMain, 0, true, false, 0, SW_OTHERZOOM, true, false},
        {"while a form animates: swallowed", okTaskBarMain, 0, true, true, 0, 0, false, false},
        {"while a form animates a show passes", okTaskBarMain, 0, true, true, 1, 0, true, false},
        {"main form without the button: the system hides it", okOwnedMain, 0, true, false, 0, 0, true, false},
        {"not the main form: a hide is swallowed", okNotMain, 0, true, false, 0, 0, false, false},
        {"not the main form: a show is swallowed", okNotMain, 0, true, false, 1, 0, false, false},
    };
    TFrameScene scene(true);
    scene.manager->Effects()->AllowAnimation = true;
    scene.manager->AnimEffects()->FormHide->Active = true;
    scene.manager->ShowState = saIgnore;
    TFramedForm f(scene.manager.get());
    ASSERT_NE(f.BorderWnd(), nullptr);
    // An owner for the main form takes its task bar button.
    TOwned<TForm> other(New<TForm>(nullptr));
    other->HandleNeeded();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        const TMainForm main(row.Kind == okNotMain ? other.get() : f.form.get());
        SetWindowLongPtrW(f.Wnd(), GWLP_HWNDPARENT,
                          row.Kind == okOwnedMain ? reinterpret_cast<LONG_PTR>(other->GetHandle()) : 0);
        f.provider->FAllowAnimation = row.AllowAnimation;
        f.provider->FFormState = row.State;
        AnimationRunning = row.Animating;
        TBitmap* cacheBefore = f.provider->FCommonData->FCacheBmp;
        ASSERT_NE(cacheBefore, nullptr);
        if (!IsWindowVisible(f.BorderWnd()))
            ShowWindow(f.BorderWnd(), SW_SHOWNOACTIVATE);
        TWatchedBorder watched(f.Border());
        const LRESULT result = SendMessageW(f.BorderWnd(), WM_SHOWWINDOW, row.Show, row.Status);
        AnimationRunning = false;

        EXPECT_EQ(watched.Passed(WM_SHOWWINDOW), row.PassedOn);
        EXPECT_EQ(result, 0);
        if (!row.PassedOn)
            EXPECT_TRUE(IsWindowVisible(f.BorderWnd())) << "the picture stays";
        const bool started = (f.provider->FFormState & 0x200) && !(row.State & 0x200);
        EXPECT_EQ(started, row.HideAnimationStarts);
        EXPECT_EQ(f.Border()->ExBorderShowing, row.HideAnimationStarts);
        if (row.HideAnimationStarts) {
            ASSERT_NE(f.provider->FCommonData->FCacheBmp, nullptr);
            EXPECT_NE(f.provider->FCommonData->FCacheBmp, cacheBefore) << "a fresh picture of the form";
        }
        f.Border()->ExBorderShowing = false;
        f.provider->FFormState = 0;
        f.provider->FAllowAnimation = true;
    }
    SetWindowLongPtrW(f.Wnd(), GWLP_HWNDPARENT, 0);
}

// The hide animation is not started while the application is minimising.
TEST(BorderWindowShowWindow, NoHideAnimationWhileTheApplicationMinimises)
{
    TFrameScene scene(true);
    scene.manager->Effects()->AllowAnimation = true;
    scene.manager->AnimEffects()->FormHide->Active = true;
    TFramedForm f(scene.manager.get());
    ASSERT_NE(f.BorderWnd(), nullptr);
    const TMainForm main(f.form.get());
    scene.manager->ShowState = saMinimize;
    TWatchedBorder watched(f.Border());
    SendMessageW(f.BorderWnd(), WM_SHOWWINDOW, 0, 0);
    scene.manager->ShowState = saIgnore;
    EXPECT_TRUE(watched.Passed(WM_SHOWWINDOW));
    EXPECT_FALSE(f.provider->FFormState & 0x200);
    EXPECT_FALSE(f.Border()->ExBorderShowing);
}
