// The client area of a skinned form as the provider paints and erases it:
// an erase that leaves the children's places out tells the shown children
// that the picture behind them is ready; a form inside another waits while
// its parent's picture is being made; an MDI child under its maximised
// active sibling is not painted; and a show whose animation was prepared
// shows the form at once when the form's own showing code took the skin
// away, while a show without animation tells the children as an erase
// does. Skin "Borders".
#include "SkinnedControls.h"
#include "ProviderFrameFixture.h"
#include "ExtCtrls.h"
#include "MDIForms.h"
#include "ScopeExit.h"
#include "sMDISupport.h"
#include "sSkinProvider.h"
#include <algorithm>

using namespace skinned_controls;
using namespace provider_frame;

namespace {

constexpr COLORREF Marker = RGB(1, 2, 3);

// A picture of W x H filled with the marker.
TOwned<TBitmap> Marked(int W, int H)
{
    TOwned<TBitmap> bmp(MakeBitmap32(W, H));
    PaintSolidRect(bmp->GetCanvas()->GetHandle(), TRect(0, 0, W, H), static_cast<TColor>(Marker));
    return bmp;
}

int CountOf(const std::vector<int>& Commands, int Command)
{
    return static_cast<int>(std::count(Commands.begin(), Commands.end(), Command));
}

} // namespace

// ---------------------------------------------------------------------------
// The erase copies the client from the form's picture around the children,
// and each shown child then hears that the update is finished, also from an
// erase that brings no DC to paint; a hidden child hears nothing, and an
// erase while the form is updating paints nothing and tells nobody.
TEST(ProviderClientPaint, AnEraseTellsTheShownChildrenThePictureIsReady)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    auto* shown = scene.Add<TSkinnedBox>(f.form.get(), L"FORM", 20, 20, 60, 40);
    auto* hidden = scene.Add<TSkinnedBox>(f.form.get(), L"FORM", 100, 20, 60, 40);
    hidden->Hide();
    testing_support::PumpMessages();
    TsSkinProvider* p = f.provider;
    ASSERT_FALSE(p->FCommonData->BGChanged);
    ASSERT_NE(p->FCommonData->FCacheBmp, nullptr);
    const int W = f.form->GetClientWidth(), H = f.form->GetClientHeight();

    const struct {
        const char* Name;
        bool Updating;
        bool GivenDC;
    } rows[] = {{"ready", false, true}, {"updating", true, true}, {"no DC", false, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const TOwned<TBitmap> target = Marked(W, H);
        shown->Commands.clear();
        hidden->Commands.clear();
        p->FCommonData->FUpdating = row.Updating;
        const WPARAM dc = row.GivenDC ? reinterpret_cast<WPARAM>(target->GetCanvas()->GetHandle()) : 0;
        const LRESULT result = SendMessageW(f.Wnd(), WM_ERASEBKGND, dc, 0);
        p->FCommonData->FUpdating = false;
        GdiFlush();
        EXPECT_EQ(result, row.Updating ? 0 : 1);
        EXPECT_EQ(PixelAt(target.get(), 50, 40), Marker) << "the child's place is left to the child";
        if (row.Updating || !row.GivenDC) {
            EXPECT_EQ(PixelAt(target.get(), 10, 100), Marker);
        } else {
            EXPECT_EQ(PixelAt(target.get(), 10, 100),
                      PixelAt(p->FCommonData->FCacheBmp, p->OffsetX() + 10, p->OffsetY() + 100));
            EXPECT_NE(PixelAt(target.get(), 10, 100), Marker);
        }
        EXPECT_EQ(CountOf(shown->Commands, SKC_UPDATE_FINISHED), row.Updating ? 0 : 1);
        EXPECT_EQ(CountOf(hidden->Commands, SKC_UPDATE_FINISHED), 0);
    }
}

// ---------------------------------------------------------------------------
// A form placed on a skinned control paints its client only while that
// control's picture is ready; while it is being made its paint only
// validates.
TEST(ProviderClientPaint, AFormInsideAnUpdatingParentWaits)
{
    TFrameScene scene(false);
    TFramedForm host(scene.manager.get());
    auto* box = scene.Add<TSkinnedBox>(host.form.get(), L"FORM", 10, 10, 240, 140);
    TOwned<TForm> inner(New<TForm>(nullptr));
    inner->SetBorderStyle(bsNone);
    inner->SetParent(box);
    inner->SetBounds(10, 10, 150, 100);
    inner->Show();
    testing_support::PumpMessages();
    SkinShownForm(inner.get(), scene.manager.get());
    ASSERT_TRUE(IsWindowVisible(inner->GetHandle()));
    const int W = inner->GetClientWidth(), H = inner->GetClientHeight();

    for (const bool parentUpdating : {true, false}) {
        SCOPED_TRACE(parentUpdating ? "parent updating" : "parent ready");
        box->Data->FUpdating = parentUpdating;
        const TOwned<TBitmap> target = Marked(W, H);
        SendMessageW(inner->GetHandle(), WM_PAINT, reinterpret_cast<WPARAM>(target->GetCanvas()->GetHandle()), 0);
        GdiFlush();
        EXPECT_EQ(PixelAt(target.get(), W / 2, H / 2) == Marker, parentUpdating);
    }
    box->Data->FUpdating = false;
    inner.reset();
    testing_support::PumpMessages();
}

// ---------------------------------------------------------------------------
// An MDI child behind a maximised active sibling is not painted (nothing of
// it shows), unless that sibling was made maximised, which state the paint
// ends; with the sibling restored it paints as any form.
TEST(ProviderClientPaint, AnMDIChildUnderAMaximisedSiblingIsNotPainted)
{
    TFrameScene scene(false);
    TOwned<TMDIParentForm> parent(MakeMDIParent());
    parent->Show();
    testing_support::PumpMessages();
    auto* parentProvider = New<TsSkinProvider>(parent.get());
    parentProvider->FCommonData->SetSkinManager(scene.manager.get());
    parentProvider->FCommonData->UpdateIndexes(true);
    parentProvider->PrepareForm();
    TMDIChildForm* behind = ShowMDIChild(parent.get());
    TsSkinProvider* p = SkinShownForm(behind, scene.manager.get());
    TMDIChildForm* front = ShowMDIChild(parent.get());
    SkinShownForm(front, scene.manager.get());
    SendMessageW(parent->ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(front->GetHandle()), 0);
    testing_support::PumpMessages();
    const TScopeExit reset([] { ChildMaximizedOnCreate = false; });

    const struct {
        const char* Name;
        bool Maximised;
        bool CreatedMaximised;
        bool Painted;
    } rows[] = {
        {"sibling maximised", true, false, false},
        {"sibling made maximised", true, true, true},
        {"sibling restored", false, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        SendMessageW(front->GetHandle(), WM_SYSCOMMAND, row.Maximised ? SC_MAXIMIZE : SC_RESTORE, 0);
        testing_support::PumpMessages();
        ASSERT_EQ(IsZoomed(front->GetHandle()) != FALSE, row.Maximised);
        ASSERT_EQ(ActiveMDIChild(parent.get()), front);
        ASSERT_EQ(ActiveChildProvider != nullptr && ActiveChildProvider->Form == front, true);
        ASSERT_TRUE(IsWindowVisible(behind->GetHandle()));
        const int W = behind->GetClientWidth(), H = behind->GetClientHeight();
        ASSERT_GT(W, 20);
        ASSERT_GT(H, 20);
        ChildMaximizedOnCreate = row.CreatedMaximised;
        const TOwned<TBitmap> target = Marked(W, H);
        SendMessageW(behind->GetHandle(), WM_PAINT, reinterpret_cast<WPARAM>(target->GetCanvas()->GetHandle()), 0);
        EXPECT_FALSE(ChildMaximizedOnCreate) << "a paint ends the made-maximised state";
        ChildMaximizedOnCreate = false;
        GdiFlush();
        EXPECT_EQ(PixelAt(target.get(), W / 2, H / 2) != Marker, row.Painted);
        if (row.Painted) {
            EXPECT_EQ(PixelAt(target.get(), W / 2, H / 2),
                      PixelAt(p->FCommonData->FCacheBmp, p->OffsetX() + W / 2, p->OffsetY() + H / 2));
        }
    }
    parent.reset();
    testing_support::PumpMessages();
}

// ---------------------------------------------------------------------------
// The show effect is prepared before the form's own showing code; when that
// code takes the skin away there is no skinned picture to fade in: the form
// shows at once, not layered, its children drawing again, and no animation
// runs. With the skin kept the show is animated.
TEST(ProviderClientPaint, AShowThatLostItsSkinIsNotAnimated)
{
    for (const bool lost : {true, false}) {
        SCOPED_TRACE(lost ? "skin taken away" : "skin kept");
        TFrameScene scene(false);
        TFramedForm f(scene.manager.get());
        auto* panel = New<TPanel>(f.form.get());
        panel->SetParent(f.form.get());
        panel->SetBounds(20, 20, 80, 40);
        panel->HandleNeeded();
        scene.manager->AnimEffects()->FormShow->Active = true;
        scene.manager->AnimEffects()->FormShow->Time = 24;
        scene.manager->Effects()->AllowAnimation = true;
        f.form->Hide();
        testing_support::PumpMessages();
        TsSkinProvider* p = f.provider;
        const int skinIndex = p->FCommonData->SkinIndex;
        int animations = 0;
        p->OnAfterAnimation = [&](TacAnimEvent Event) { animations += Event == aeShowing; };
        bool seen = false, prepared = false;
        TWatchedProc watch(p);
        watch.Seen = [&](TMessage& M) {
            if (M.Msg != CM_SHOWINGCHANGED || seen)
                return;
            seen = true;
            prepared = p->FInAnimation;
            if (lost)
                p->FCommonData->SkinIndex = -1;
        };
        f.form->Show();
        testing_support::PumpMessages();
        p->FCommonData->SkinIndex = skinIndex;
        p->OnAfterAnimation = nullptr;
        ASSERT_TRUE(seen);
        EXPECT_TRUE(prepared) << "the show effect was prepared";
        EXPECT_EQ(animations, lost ? 0 : 1);
        EXPECT_TRUE(IsWindowVisible(f.Wnd()));
        EXPECT_FALSE(GetWindowLongW(f.Wnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
        EXPECT_TRUE(IsWindowVisible(panel->GetHandle())) << "the child draws again";
        EXPECT_FALSE(p->FInAnimation);
    }
}


// ---------------------------------------------------------------------------
// A show without animation refreshes the shown children once the form's own
// showing code is done: a child that waited for the form's picture hears
// that the update is finished from the show itself, not from a later erase.
// A hidden child hears nothing.
TEST(ProviderClientPaint, AShowWithoutAnimationRefreshesTheChildren)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    auto* shown = scene.Add<TSkinnedBox>(f.form.get(), L"FORM", 20, 20, 60, 40);
    auto* hidden = scene.Add<TSkinnedBox>(f.form.get(), L"FORM", 100, 20, 60, 40);
    hidden->Hide();
    scene.manager->AnimEffects()->FormShow->Active = false;
    f.form->Hide();
    testing_support::PumpMessages();
    TsSkinProvider* p = f.provider;

    // The commands each child heard after the form's own showing code and
    // before the provider's show handling ended.
    std::vector<int> shownHeard, hiddenHeard;
    size_t shownMark = 0, hiddenMark = 0;
    bool inShow = false;
    const TWndMethod old = p->OldWndProc;
    p->OldWndProc = [&](TMessage& M) {
        old(M);
        if (M.Msg == CM_SHOWINGCHANGED && inShow) {
            shownMark = shown->Commands.size();
            hiddenMark = hidden->Commands.size();
        }
    };
    const TWndMethod outer = f.form->WindowProc;
    f.form->WindowProc = [&](TMessage& M) {
        const bool showing = M.Msg == CM_SHOWINGCHANGED && f.form->GetVisible();
        inShow = inShow || showing;
        outer(M);
        if (showing) {
            shownHeard.assign(shown->Commands.begin() + shownMark, shown->Commands.end());
            hiddenHeard.assign(hidden->Commands.begin() + hiddenMark, hidden->Commands.end());
            inShow = false;
        }
    };
    const TScopeExit restore([&] {
        f.form->WindowProc = outer;
        p->OldWndProc = old;
    });
    shown->Commands.clear();
    hidden->Commands.clear();
    f.form->Show();
    ASSERT_TRUE(IsWindowVisible(f.Wnd()));
    EXPECT_FALSE(p->FInAnimation);
    EXPECT_EQ(CountOf(shownHeard, SKC_UPDATE_FINISHED), 1);
    EXPECT_EQ(CountOf(hiddenHeard, SKC_UPDATE_FINISHED), 0);
    testing_support::PumpMessages();
}

