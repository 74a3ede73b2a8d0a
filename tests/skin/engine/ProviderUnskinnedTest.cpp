// A skinned form's window coming and going, and the form in its last
// moments (being destroyed, or with its skin gone): the new window prepared
// at its creation, the hide that still animates, the MDI parent repainted
// when a child's window goes, a message box form brought to the manager's
// scale, and a form freed after its window went. Skins "Borders" and
// "BordersCorners".
#include "SkinnedControls.h"
#include "ProviderFrameFixture.h"
#include "SkinnedForms.h"
#include "MDIForms.h"
#include "ScopeExit.h"
#include "acLibraryGlobals.h"
#include "sBorderWindow.h"
#include "sConst.h"
#include "sFormAnimations.h"
#include "sFormRegistry.h"
#include "sSkinProvider.h"
#include <algorithm>
#include <cstdlib>

using namespace skinned_controls;
using namespace provider_frame;

namespace {

using testing_support::PumpMessages;

bool HasRegion(HWND Wnd)
{
    const TRegionHandle region(CreateRectRgn(0, 0, 0, 0));
    return GetWindowRgn(Wnd, region.Get()) != ERROR;
}

bool RegionHolds(HWND Wnd, int X, int Y)
{
    const TRegionHandle region(CreateRectRgn(0, 0, 0, 0));
    if (GetWindowRgn(Wnd, region.Get()) == ERROR)
        return true;
    return PtInRegion(region.Get(), X, Y) != FALSE;
}

// The skin state loses its section: the provider takes its unskinned path
// while the manager and the form's frame setting stay as they were.
void Unskin(TsSkinProvider* Provider)
{
    Provider->FCommonData->SkinIndex = -1;
    ASSERT_FALSE(Provider->FCommonData->Skinned(false));
}

bool Near(DWORD Screen, COLORREF Colour, int Tolerance)
{
    const int r = (Screen >> 16) & 0xFF, g = (Screen >> 8) & 0xFF, b = Screen & 0xFF;
    return std::abs(r - GetRValue(Colour)) <= Tolerance && std::abs(g - GetGValue(Colour)) <= Tolerance &&
           std::abs(b - GetBValue(Colour)) <= Tolerance;
}

// Messages that reach a window, counted through a procedure put in front.
struct TCountedPaints {
    int NcPaints = 0, Erases = 0;
    bool NoActiveChild = false;   // an MDI client answers that no child is active
};
TCountedPaints countedPaints;
WNDPROC countedOld = nullptr;

LRESULT CALLBACK CountingProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == WM_NCPAINT)
        ++countedPaints.NcPaints;
    else if (Msg == WM_ERASEBKGND)
        ++countedPaints.Erases;
    else if (Msg == WM_MDIGETACTIVE && countedPaints.NoActiveChild)
        return 0;
    return CallWindowProcW(countedOld, Wnd, Msg, WParam, LParam);
}

struct TPaintCounter {
    HWND wnd;
    explicit TPaintCounter(HWND Wnd) : wnd(Wnd)
    {
        countedPaints = {};
        countedOld = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc)));
    }
    ~TPaintCounter()
    {
        if (IsWindow(wnd))
            SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(countedOld));
    }
};

// A message box form: its class name is what the provider reads.
class TMessageForm : public TForm {
public:
    using TForm::TForm;
};

// An MDI support object as the handlers' start-up would make it.
class TMDISupportStandIn : public TObject {};

} // namespace

// ---------------------------------------------------------------------------
// A form whose window was destroyed is freed without ever making a new one:
// the list of skinned forms must not keep it, or the next walk over the
// list (a skin change, the library's end) reads the freed form.
TEST(ProviderWindowLife, AFormFreedAfterItsWindowWentLeavesNothingBehind)
{
    const struct {
        const char* Case;
        bool Extended, Animated, HiddenFirst;
    } rows[] = {
        {"plain", false, false, false},
        {"border window", true, false, false},
        {"hide animated", false, true, false},
        {"border window, hide animated", true, true, false},
        {"hidden first, animated", false, true, true},
        {"hidden first, border window, animated", true, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        TFrameScene scene(row.Extended);
        scene.manager->AnimEffects()->FormHide->Active = row.Animated;
        scene.manager->AnimEffects()->FormHide->Time = 60;
        {
            TFramedForm f(scene.manager.get());
            if (row.HiddenFirst)
                f.form->Hide();
            PumpMessages();
            TForm* form = f.form.get();
            ASSERT_NE(std::find(SkinnedForms.begin(), SkinnedForms.end(), form), SkinnedForms.end());
            f.form->DestroyHandle();
            ASSERT_FALSE(f.form->HandleAllocated());
            PumpMessages();
            f.form.reset();
            EXPECT_EQ(std::find(SkinnedForms.begin(), SkinnedForms.end(), form), SkinnedForms.end());
        }
        PumpMessages();
        if (HideAnimationTimer)
            HideAnimationTimer->Finish();
        // A walk over every skinned form, as a skin change makes.
        TMessage repaint{SkinCommandMessage, SkinCommandWParam(SKC_REPAINT_SKIN),
                         reinterpret_cast<LPARAM>(scene.manager.get()), 0};
        BroadcastToSkinnedForms(repaint);
        PumpMessages();
    }
}

// ---------------------------------------------------------------------------
// A window made again for a skinned form has its keyed corners cut out from
// its creation on, before it is ever shown or sized; a borderless one has no
// region at all.
TEST(ProviderWindowLife, ANewWindowOfASkinnedFormIsBornWithItsRegion)
{
    TFrameScene scene(false, "BordersCorners");
    for (const TBorderStyle style : {bsSizeable, bsNone}) {
        SCOPED_TRACE(style == bsNone ? "borderless" : "sizeable");
        TFramedForm f(scene.manager.get(), style);
        f.form->Hide();
        f.form->DestroyHandle();
        ASSERT_FALSE(f.form->HandleAllocated());
        // What the window has when its own creation message arrives.
        bool regionAtCreate = false, sysMenuAtCreate = true;
        TWatchedProc watched(f.provider);
        watched.Seen = [&](TMessage& M) {
            if (M.Msg != WM_CREATE)
                return;
            regionAtCreate = HasRegion(f.Wnd()) && !RegionHolds(f.Wnd(), 0, 0);
            sysMenuAtCreate = GetWindowLongW(f.Wnd(), GWL_STYLE) & WS_SYSMENU;
        };
        f.form->HandleNeeded();
        watched.Seen = nullptr;
        ASSERT_TRUE(f.form->HandleAllocated());
        EXPECT_FALSE(IsWindowVisible(f.Wnd()));
        EXPECT_FALSE(sysMenuAtCreate) << "prepared: the system draws no caption buttons";
        if (style == bsNone) {
            EXPECT_FALSE(regionAtCreate);
            EXPECT_FALSE(HasRegion(f.Wnd()));
            continue;
        }
        EXPECT_TRUE(regionAtCreate) << "the keyed corner is cut out from the start";
        ASSERT_TRUE(HasRegion(f.Wnd()));
        EXPECT_FALSE(RegionHolds(f.Wnd(), 0, 0));
        EXPECT_TRUE(RegionHolds(f.Wnd(), 150, 100));
    }
}

// A form placed inside another form gets its new window's region at its
// creation over its parent's background; a docked one is left without.
TEST(ProviderWindowLife, AFormInsideAnotherIsPreparedAtCreationAndADockedOneKeepsNoRegion)
{
    TFrameScene scene(false, "BordersCorners");
    TOwned<TForm> host(New<TForm>(nullptr));
    host->SetBounds(40, 40, 520, 420);
    host->Show();
    PumpMessages();
    for (const bool docked : {false, true}) {
        SCOPED_TRACE(docked ? "docked" : "placed");
        TFramedForm f(scene.manager.get());
        if (docked)
            f.form->SetDragKind(dkDock);
        // Taking a parent makes the window again, as a child window.
        f.form->SetParent(host.get());
        f.form->SetBounds(10, 10, 300, 200);
        ASSERT_TRUE(f.form->HandleAllocated());
        EXPECT_TRUE(GetWindowLongW(f.Wnd(), GWL_STYLE) & WS_CHILD);
        if (docked) {
            EXPECT_FALSE(HasRegion(f.Wnd()));
        } else {
            ASSERT_TRUE(HasRegion(f.Wnd()));
            EXPECT_FALSE(RegionHolds(f.Wnd(), 0, 0));
            EXPECT_TRUE(RegionHolds(f.Wnd(), 150, 100));
        }
        f.form->Show();
        PumpMessages();
        EXPECT_EQ(HasRegion(f.Wnd()), !docked);
        f.form->SetParent(nullptr);
    }
}

// ---------------------------------------------------------------------------
// A form whose skin state is not skinned but whose frame is still ours
// hides animated: the picture it showed stays on screen (on the border
// window, or a snapshot cover without one) and fades while the form is
// already hidden; the form is not left layered.
TEST(ProviderUnskinned, AHideStillAnimatesFromTheFormsPicture)
{
    const struct {
        const char* Case;
        bool Extended, AlphaBlend;
    } rows[] = {
        {"snapshot cover", false, false},
        {"border window", true, false},
        {"alpha-blended form", false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        TFrameScene scene(row.Extended);
        scene.manager->AnimEffects()->FormHide->Active = true;
        scene.manager->AnimEffects()->FormHide->Time = 1200;
        TFramedForm f(scene.manager.get());
        if (row.AlphaBlend) {
            f.form->SetAlphaBlendValue(220);
            f.form->SetAlphaBlend(true);
        }
        f.provider->FCommonData->BGChanged = true;
        SendMessageW(f.Wnd(), WM_NCPAINT, 1, 0);
        PumpMessages();
        ASSERT_NE(f.provider->FCommonData->FCacheBmp, nullptr);
        ASSERT_EQ(f.BorderWnd() != nullptr, row.Extended);
        RECT formRect;
        GetWindowRect(f.Wnd(), &formRect);
        Unskin(f.provider);

        // Shown again without its skin, it hides animated again (the snapshot
        // cover; the border window is only kept up while skinned).
        for (int round = 0; round < (row.Extended ? 1 : 2); ++round) {
            SCOPED_TRACE(round);
            if (round > 0) {
                f.form->Show();
                PumpMessages();
                ASSERT_TRUE(IsWindowVisible(f.Wnd()));
            }
            // What the form passes on first sees the picture already prepared.
            bool preparedBeforeHide = false;
            TWatchedProc watched(f.provider);
            watched.Seen = [&](TMessage& M) {
                if (M.Msg == CM_VISIBLECHANGED && !M.WParam)
                    preparedBeforeHide = (f.provider->GetFormState() & 0x200) &&
                                         (row.Extended ? f.Border()->ExBorderShowing : f.provider->CoverForm != nullptr);
            };
            f.form->Hide();
            watched.Seen = nullptr;
            EXPECT_TRUE(preparedBeforeHide);
            EXPECT_FALSE(IsWindowVisible(f.Wnd()));
            EXPECT_FALSE(f.provider->SkipAnimation);
            EXPECT_EQ(f.provider->CoverForm, nullptr) << "the cover went to the hide";
            const LONG exStyle = GetWindowLongW(f.Wnd(), GWL_EXSTYLE);
            EXPECT_EQ((exStyle & WS_EX_LAYERED) != 0, row.AlphaBlend) << "only its own transparency stays";

            ASSERT_NE(HideAnimationTimer, nullptr);
            ASSERT_NE(HideAnimationTimer->Form, nullptr) << "the hide runs";
            HideAnimationTimer->SetEnabled(false);
            EXPECT_EQ(HideAnimationTimer->ParentWnd, f.Wnd());
            HWND copy = HideAnimationTimer->Form->GetHandle();
            EXPECT_TRUE(IsWindowVisible(copy));
            RECT copyRect;
            GetWindowRect(copy, &copyRect);
            if (!row.Extended) {
                EXPECT_EQ(copyRect.left, formRect.left);
                EXPECT_EQ(copyRect.top, formRect.top);
            }
            // The picture on screen: inside the form's client, as the image has it.
            TBitmap* image = HideAnimationTimer->SrcBmp;
            ASSERT_NE(image, nullptr);
            const int x = (copyRect.right - copyRect.left) / 2, y = (copyRect.bottom - copyRect.top) / 2;
            const COLORREF expected = GetPixel(image->GetCanvas()->GetHandle(), x, y);
            const DWORD shown = skinned_forms::ScreenPixel(copyRect.left + x, copyRect.top + y);
            // The first step is a few levels under full alpha (a blended form
            // starts from its own alpha over whatever lies below).
            if (!row.AlphaBlend)
                EXPECT_TRUE(Near(shown, expected, 6)) << std::hex << shown << " " << expected;
            HideAnimationTimer->Finish();
            EXPECT_FALSE(IsWindow(copy));
        }
        if (f.form->GetAlphaBlend())
            f.form->SetAlphaBlend(false);
    }
}

// Hidden while minimised, or with the hide effect off: nothing is prepared
// and no cover is left on screen.
TEST(ProviderUnskinned, AHideWithoutAnimationPreparesNothing)
{
    const struct {
        const char* Case;
        bool Minimised, EffectOn;
    } rows[] = {
        {"minimised", true, true},
        {"effect off", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        TFrameScene scene(false);
        scene.manager->AnimEffects()->FormHide->Active = row.EffectOn;
        scene.manager->AnimEffects()->FormHide->Time = 1200;
        TFramedForm f(scene.manager.get());
        f.provider->FCommonData->BGChanged = true;
        SendMessageW(f.Wnd(), WM_NCPAINT, 1, 0);
        if (row.Minimised) {
            ShowWindow(f.Wnd(), SW_MINIMIZE);
            PumpMessages();
            ASSERT_TRUE(IsIconic(f.Wnd()));
        }
        Unskin(f.provider);
        TacGlowForm* runningBefore = HideAnimationTimer ? HideAnimationTimer->Form : nullptr;
        f.form->Hide();
        EXPECT_FALSE(f.provider->GetFormState() & 0x200);
        EXPECT_EQ(f.provider->CoverForm, nullptr);
        EXPECT_EQ(HideAnimationTimer ? HideAnimationTimer->Form : nullptr, runningBefore) << "no hide runs";
        EXPECT_FALSE(GetWindowLongW(f.Wnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
    }
}

// A hide that was prepared but then does not animate (the form asked to
// skip it) leaves no cover over the hidden form.
TEST(ProviderUnskinned, ACoverForAHideThatDoesNotAnimateGoesAtOnce)
{
    TFrameScene scene(false);
    scene.manager->AnimEffects()->FormHide->Active = true;
    scene.manager->AnimEffects()->FormHide->Time = 1200;
    TFramedForm f(scene.manager.get());
    f.provider->FCommonData->BGChanged = true;
    SendMessageW(f.Wnd(), WM_NCPAINT, 1, 0);
    Unskin(f.provider);
    f.provider->SkipAnimation = true;
    HWND cover = nullptr;
    TWatchedProc watched(f.provider);
    watched.Seen = [&](TMessage& M) {
        if (M.Msg == CM_VISIBLECHANGED && !M.WParam && f.provider->CoverForm)
            cover = f.provider->CoverForm->GetHandle();
    };
    f.form->Hide();
    watched.Seen = nullptr;
    f.provider->SkipAnimation = false;
    ASSERT_NE(cover, nullptr) << "the picture was prepared";
    EXPECT_EQ(f.provider->CoverForm, nullptr);
    EXPECT_FALSE(IsWindow(cover));
}

// A cover left from a hide that could not animate goes with the window.
TEST(ProviderUnskinned, TheWindowsEndFreesALeftCover)
{
    TFrameScene scene(false);
    TFramedForm f(scene.manager.get());
    Unskin(f.provider);
    f.provider->CoverForm = CreateSnapshotForm(f.Wnd());
    ASSERT_NE(f.provider->CoverForm, nullptr);
    HWND cover = f.provider->CoverForm->GetHandle();
    f.form->DestroyHandle();
    EXPECT_EQ(f.provider->CoverForm, nullptr);
    EXPECT_FALSE(IsWindow(cover));
}

// ---------------------------------------------------------------------------
// An MDI child whose window goes while its skin state is not skinned makes
// the skinned MDI parent count and repaint its menu line and, when no child
// is active any more, redraw its client window at once. A skinned child's
// window going does neither.
TEST(ProviderUnskinned, AnMDIChildsWindowGoingRepaintsTheParent)
{
    const struct {
        const char* Case;
        bool Unskinned, NoneActive;
        bool ParentRepainted, ClientRedrawn;
    } rows[] = {
        {"unskinned active child", true, false, true, false},
        // The client already let the child go (Wine keeps it active until
        // its window is gone).
        {"unskinned child, none active any more", true, true, true, true},
        {"skinned child", false, true, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        TFrameScene scene(false);
        TOwned<TMDIParentForm> parent(New<TMDIParentForm>(nullptr));
        parent->SetBounds(60, 60, 520, 400);
        parent->Show();
        PumpMessages();
        auto* parentProvider = New<TsSkinProvider>(parent.get());
        parentProvider->FCommonData->SetSkinManager(scene.manager.get());
        parentProvider->FCommonData->UpdateIndexes(true);
        parentProvider->PrepareForm();
        parentProvider->HookMDI(true);
        ASSERT_EQ(MDISkinProvider, parentProvider);
        if (!parentProvider->MDIForm)
            parentProvider->MDIForm = New<TMDISupportStandIn>();
        auto* child = New<TMDIChildForm>(parent.get(), parent.get());
        child->SetBounds(10, 10, 200, 150);
        child->Show();
        PumpMessages();
        auto* childProvider = New<TsSkinProvider>(child);
        childProvider->FCommonData->SetSkinManager(scene.manager.get());
        childProvider->FCommonData->UpdateIndexes(true);
        PumpMessages();
        if (row.Unskinned)
            Unskin(childProvider);
        // The parent's frame paints from its image, made again when its
        // background changed: a marker in the image goes.
        parentProvider->FCommonData->BGChanged = true;
        SendMessageW(parent->GetHandle(), WM_NCPAINT, 1, 0);
        TBitmap* image = parentProvider->FCommonData->FCacheBmp;
        ASSERT_NE(image, nullptr);
        SetPixel(image->GetCanvas()->GetHandle(), 40, 10, RGB(1, 2, 3));
        parentProvider->FCommonData->BGChanged = false;
        {
            TPaintCounter counter(MDIClientHandle(parent.get()));
            countedPaints.NoActiveChild = row.NoneActive;
            EXPECT_EQ(ActiveMDIChild(parent.get()) == nullptr, row.NoneActive);
            child->DestroyHandle();
            EXPECT_EQ(countedPaints.NcPaints > 0, row.ClientRedrawn) << "the client's frame at once";
        }
        image = parentProvider->FCommonData->FCacheBmp;
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(GetPixel(image->GetCanvas()->GetHandle(), 40, 10) != RGB(1, 2, 3), row.ParentRepainted);
        child->Free();
        parent.reset();
        PumpMessages();
    }
}

// ---------------------------------------------------------------------------
// A message box form is made for 100 %: under a manager at 150 % it grows
// to that scale when it becomes visible, skinned or not, and only once.
// Other forms keep their size.
TEST(ProviderScale, AMessageBoxFormTakesTheManagersScaleWhenShown)
{
    const struct {
        const char* Case;
        bool MessageForm, Unskinned, AllowScale;
        int Width;
    } rows[] = {
        {"message form", true, false, true, 450},
        {"message form, unskinned", true, true, true, 450},
        {"message form of a provider that does not scale", true, false, false, 300},
        {"other form", false, false, true, 300},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        TFrameScene scene(false);
        // A default manager rescales the library's sizes; they go back after.
        const TLibraryMetrics metrics = LibraryMetrics;
        const TScopeExit restore([&] { LibraryMetrics = metrics; });
        scene.manager->Options.SetScaleMode(sm150);
        ASSERT_EQ(scene.manager->GetScale(), 2);
        TOwned<TForm> form(row.MessageForm ? New<TMessageForm>(nullptr) : New<TForm>(nullptr));
        form->SetBorderStyle(bsDialog);
        form->SetBounds(120, 120, 300, 200);
        form->HandleNeeded();
        auto* provider = New<TsSkinProvider>(form.get());
        provider->FCommonData->SetSkinManager(scene.manager.get());
        provider->FCommonData->UpdateIndexes(true);
        provider->AllowScale = row.AllowScale;
        provider->PrepareForm();
        if (row.Unskinned)
            Unskin(provider);
        form->Show();
        PumpMessages();
        EXPECT_EQ(form->GetWidth(), row.Width);
        EXPECT_EQ(form->GetHeight(), row.Width == 450 ? 300 : 200);
        EXPECT_TRUE(IsWindowVisible(form->GetHandle()));
        form->Hide();
        form->Show();
        PumpMessages();
        EXPECT_EQ(form->GetWidth(), row.Width) << "scaled once";
        scene.manager->Options.SetScaleMode(smOldMode);
    }
}
