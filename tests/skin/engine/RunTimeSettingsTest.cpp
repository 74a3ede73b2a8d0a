// Settings changed while skinned forms exist: DrawNonClientArea,
// AllowExtBorders, the manager's Active, skin name, ExtendedBorders and scale
// switched off and on again, over shown, hidden, minimised and maximised
// forms, must leave each window with the region, styles and border window
// that the same settings give a form made with them, and the screen must
// show the skin's caption again (the "Borders" skin's title band is #506020
// inactive, #607030 active).
#include "ProviderFrameFixture.h"
#include "SeededSteps.h"
#include "ForeignSenders.h"
#include "acLibraryGlobals.h"
#include "sFormRegistry.h"
#include <map>
#include <memory>
#include <tuple>

using namespace provider_frame;

namespace {

// A form whose provider gets its switches before the form shows, as a form
// streamed with them would.
struct TMadeWithForm : TFramedForm {
    TMadeWithForm(TsSkinManager* Manager, bool DrawNonClientArea, bool AllowExtBorders)
    {
        form.reset(New<TForm>(nullptr));
        form->SetBorderStyle(bsSizeable);
        form->SetBorderIcons(AllIcons);
        form->SetBounds(480, 160, 300, 200);
        form->SetCaption(L"");
        provider = New<TsSkinProvider>(form.get());
        provider->SetBoolProp(0, AllowExtBorders);
        provider->SetBoolProp(1, DrawNonClientArea);
        provider->FCommonData->SetSkinManager(Manager);
        provider->FCommonData->UpdateIndexes(true);
        form->Show();
        testing_support::PumpMessages();
        provider->PrepareForm();
        testing_support::PumpMessages();
    }
};

HWND WndOf(const TsSkinProvider* P)
{
    return P->Form->GetHandle();
}

HWND BorderWndOf(const TsSkinProvider* P)
{
    const TacProviderBorderForm* border = ProviderBorderForm(P);
    return border && border->AForm && border->AForm->HandleAllocated() ? border->AForm->GetHandle() : nullptr;
}

// What a reader of the window sees of its frame.
struct TFrameLook {
    TRegionHandle region{CreateRectRgn(0, 0, 0, 0)};
    bool hasRegion = false;
    bool sysMenu = false;
    bool border = false;
};

TFrameLook LookOf(const TsSkinProvider* P)
{
    testing_support::PumpMessages();
    TFrameLook look;
    look.hasRegion = GetWindowRgn(WndOf(P), look.region.Get()) != ERROR;
    look.sysMenu = (GetWindowLongW(WndOf(P), GWL_STYLE) & WS_SYSMENU) != 0;
    look.border = BorderWndOf(P) != nullptr && IsWindowVisible(BorderWndOf(P));
    return look;
}

TFrameLook LookOf(const TFramedForm& F)
{
    return LookOf(F.provider);
}

std::string Describe(const TFrameLook& L)
{
    RECT box{};
    if (L.hasRegion)
        GetRgnBox(L.region.Get(), &box);
    std::ostringstream out;
    out << "region " << (L.hasRegion ? "" : "none ") << box.left << "," << box.top << "," << box.right << ","
        << box.bottom << (L.sysMenu ? " WS_SYSMENU" : "") << (L.border ? " border window" : "");
    return out.str();
}

bool SameLook(const TFrameLook& Got, const TFrameLook& Want)
{
    return Got.hasRegion == Want.hasRegion && Got.sysMenu == Want.sysMenu && Got.border == Want.border &&
           (!Got.hasRegion || EqualRgn(Got.region.Get(), Want.region.Get()));
}

void ExpectSameLook(const TsSkinProvider* Subject, const TsSkinProvider* Reference, const std::string& Step)
{
    const TFrameLook got = LookOf(Subject), want = LookOf(Reference);
    EXPECT_TRUE(SameLook(got, want)) << Step << ": " << Describe(got) << " against " << Describe(want);
}

void ExpectSameLook(const TFramedForm& Subject, const TFramedForm& Reference, const char* Step)
{
    ExpectSameLook(Subject.provider, Reference.provider, Step);
}

// A skinned MDI parent shown with one skinned child, maximised when asked.
struct TSkinnedMDI {
    TOwned<TMDIParentForm> parent;
    TsSkinProvider* provider = nullptr;   // owned by the parent
    TMDIChildForm* child = nullptr;       // owned by the parent

    TSkinnedMDI(TsSkinManager* Manager, bool MaximisedChild)
    {
        parent.reset(MakeMDIParent());
        parent->Show();
        testing_support::PumpMessages();
        provider = SkinShownForm(parent.get(), Manager);
        child = ShowMDIChild(parent.get());
        SkinShownForm(child, Manager);
        if (MaximisedChild) {
            SendMessageW(child->GetHandle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
            testing_support::PumpMessages();
        }
    }
    ~TSkinnedMDI()
    {
        parent.reset();
        testing_support::PumpMessages();
    }
};

RECT RestoreRect(HWND Wnd)
{
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    GetWindowPlacement(Wnd, &placement);
    return placement.rcNormalPosition;
}

std::string Describe(const RECT& R)
{
    std::ostringstream out;
    out << R.left << "," << R.top << " " << R.right - R.left << " x " << R.bottom - R.top;
    return out.str();
}

} // namespace

TEST(RunTimeSettings, DrawNonClientAreaOffAndOnAgainGivesTheFrameOfAFormMadeSo)
{
    for (const bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "extended borders" : "no extended borders");
        TFrameScene scene(extended);
        TFramedForm f(scene.manager.get());
        ASSERT_TRUE(SkinCaption(CaptionPixel(f)));
        {
            const TMadeWithForm unskinnedFrame(scene.manager.get(), false, true);
            f.provider->SetBoolProp(1, false);
            ExpectSameLook(f, unskinnedFrame, "off");
            EXPECT_TRUE(LookOf(f).sysMenu);
            EXPECT_FALSE(SkinCaption(CaptionPixel(f))) << "the system draws the caption";
        }
        const TMadeWithForm skinnedFrame(scene.manager.get(), true, true);
        f.provider->SetBoolProp(1, true);
        ExpectSameLook(f, skinnedFrame, "on again");
        EXPECT_EQ(LookOf(f).border, extended);
        EXPECT_FALSE(LookOf(f).sysMenu);
        EXPECT_TRUE(SkinCaption(CaptionPixel(f))) << std::hex << CaptionPixel(f);
    }
}

TEST(RunTimeSettings, AllowExtBordersOffAndOnAgainGivesTheFrameOfAFormMadeSo)
{
    TFrameScene scene(true);
    TFramedForm f(scene.manager.get());
    ASSERT_TRUE(f.BorderShown());
    {
        const TMadeWithForm withoutBorders(scene.manager.get(), true, false);
        f.provider->SetBoolProp(0, false);
        ExpectSameLook(f, withoutBorders, "off");
        EXPECT_FALSE(LookOf(f).border);
        EXPECT_TRUE(SkinCaption(CaptionPixel(f))) << "the form draws its own skinned caption";
    }
    const TMadeWithForm withBorders(scene.manager.get(), true, true);
    f.provider->SetBoolProp(0, true);
    ExpectSameLook(f, withBorders, "on again");
    EXPECT_TRUE(LookOf(f).border);
    EXPECT_TRUE(SkinCaption(CaptionPixel(f))) << "the border window draws the caption";
}

// A form frozen while a skin comes (its redraw switched off, which clears its
// visible style) is still showing: it gets its border window with the skin.
TEST(RunTimeSettings, ASkinSwitchedOnOverShownFormsGivesThemTheirBorderWindows)
{
    const struct {
        const char* What;
        void (*Switch)(TsSkinManager* Manager);
    } cases[] = {
        {"Active off and on",
         [](TsSkinManager* M) {
             M->SetActive(false);
             testing_support::PumpMessages();
             M->SetActive(true);
         }},
        {"a first skin by its name, then Active",
         [](TsSkinManager* M) {
             M->SetActive(false);
             testing_support::PumpMessages();
             M->SetSkinName(L"BordersCorners");
             M->SetActive(true);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TFrameScene scene(true);
        skinned_controls::WriteTestSkin(scene.dir, "BordersCorners");
        TFramedForm f(scene.manager.get());
        const TSkinnedMDI mdi(scene.manager.get(), false);
        ASSERT_TRUE(f.BorderShown());
        ASSERT_TRUE(LookOf(mdi.provider).border);
        c.Switch(scene.manager.get());
        testing_support::PumpMessages();
        ASSERT_TRUE(scene.manager->CommonSkinData.Active);
        const TMadeWithForm fresh(scene.manager.get(), true, true);
        ExpectSameLook(f, fresh, "form");
        EXPECT_TRUE(LookOf(f).border);
        EXPECT_TRUE(SkinCaption(CaptionPixel(f))) << std::hex << CaptionPixel(f);
        const TSkinnedMDI freshMDI(scene.manager.get(), false);
        ExpectSameLook(mdi.provider, freshMDI.provider, "MDI parent");
        EXPECT_TRUE(LookOf(mdi.provider).border);
        EXPECT_TRUE(SkinCaption(CaptionPixel(WndOf(mdi.provider)))) << std::hex << CaptionPixel(WndOf(mdi.provider));
    }
}

TEST(RunTimeSettings, ExtendedBordersOffAndOnAgainGivesTheFramesOfFormsMadeSo)
{
    TFrameScene scene(true);
    TFramedForm f(scene.manager.get());
    const TSkinnedMDI mdi(scene.manager.get(), false);
    ASSERT_TRUE(f.BorderShown());
    for (const bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "on again" : "off");
        scene.manager->SetExtendedBorders(extended);
        testing_support::PumpMessages();
        const TMadeWithForm fresh(scene.manager.get(), true, true);
        ExpectSameLook(f, fresh, "form");
        EXPECT_EQ(LookOf(f).border, extended);
        EXPECT_TRUE(SkinCaption(CaptionPixel(f))) << std::hex << CaptionPixel(f);
        const TSkinnedMDI freshMDI(scene.manager.get(), false);
        ExpectSameLook(mdi.provider, freshMDI.provider, "MDI parent");
        EXPECT_EQ(LookOf(mdi.provider).border, extended);
    }
}

// The frame switched while the form is hidden: the form shows the frame it
// would have been made with.
TEST(RunTimeSettings, AFrameSwitchedWhileHiddenShowsAsOnAFormMadeSo)
{
    for (const bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "extended borders" : "no extended borders");
        TFrameScene scene(extended);
        TFramedForm f(scene.manager.get());
        for (const bool skinned : {false, true}) {
            SCOPED_TRACE(skinned ? "skinned again" : "the system's frame");
            f.form->Hide();
            testing_support::PumpMessages();
            f.provider->SetBoolProp(1, skinned);
            f.form->Show();
            testing_support::PumpMessages();
            const TMadeWithForm fresh(scene.manager.get(), skinned, true);
            ExpectSameLook(f, fresh, "shown");
            EXPECT_EQ(SkinCaption(CaptionPixel(f)), skinned) << std::hex << CaptionPixel(f);
        }
    }
}

// A minimised or maximised form rescales its restore rectangle: the 300 x 200
// form at 100 % is 375 x 250 at 125 %, 450 x 300 at 150 %, 600 x 400 at 200 %.
TEST(RunTimeSettings, AMinimisedOrMaximisedFormKeepsItsRestoreRectangleThroughScaleChanges)
{
    const struct {
        TacScaleMode Mode;
        int Width, Height;
    } steps[] = {{sm125, 375, 250}, {sm150, 450, 300}, {sm200, 600, 400}, {smOldMode, 300, 200}};
    const struct {
        const char* What;
        TWindowState State;
        int Steps;
    } rows[] = {{"minimised, one change", wsMinimized, 1},
                {"minimised, four changes", wsMinimized, 4},
                {"maximised, four changes", wsMaximized, 4}};
    const TLibraryMetrics metrics = LibraryMetrics;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        {
            TFrameScene scene(false);
            TFramedForm f(scene.manager.get());
            const RECT normal = RestoreRect(f.Wnd());
            ASSERT_EQ(Describe(normal), "160,160 300 x 200");
            f.form->SetWindowState(row.State);
            testing_support::PumpMessages();
            for (int i = 0; i < row.Steps; ++i) {
                scene.manager->Options.SetScaleMode(steps[i].Mode);
                testing_support::PumpMessages();
                const RECT want{160, 160, 160 + steps[i].Width, 160 + steps[i].Height};
                EXPECT_EQ(Describe(RestoreRect(f.Wnd())), Describe(want)) << "step " << i;
                EXPECT_EQ(f.form->GetWindowState(), row.State) << "step " << i;
            }
            ShowWindow(f.Wnd(), SW_RESTORE);
            testing_support::PumpMessages();
            RECT shown{};
            GetWindowRect(f.Wnd(), &shown);
            const auto& last = steps[row.Steps - 1];
            EXPECT_EQ(Describe(shown), Describe(RECT{160, 160, 160 + last.Width, 160 + last.Height}));
            EXPECT_GT(f.form->GetClientHeight(), 0);
        }
        LibraryMetrics = metrics;
    }
}

// A maximised form hidden while the scale changes stays hidden and comes
// out of the change as it went in: no state bits of the change, no running
// animation, its redraw on. Shown, restored and scaled back it has the
// frame of a form made so: the skin's caption, the skin's region. With the
// skin off the change leaves it hidden as well.
TEST(RunTimeSettings, AMaximisedFormHiddenThroughAScaleChangeComesOutAsAFreshOne)
{
    const TLibraryMetrics metrics = LibraryMetrics;
    for (const bool extended : {false, true})
        for (const bool active : {true, false}) {
            SCOPED_TRACE(std::string(extended ? "extended borders" : "no extended borders") +
                         (active ? "" : ", the skin off"));
            {
                TFrameScene scene(extended);
                TFramedForm f(scene.manager.get());
                if (!active) {
                    scene.manager->SetActive(false);
                    testing_support::PumpMessages();
                }
                SendMessageW(f.Wnd(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
                f.form->Hide();
                testing_support::PumpMessages();
                ASSERT_TRUE(IsZoomed(f.Wnd()));
                scene.manager->Options.SetScaleMode(sm125);
                testing_support::PumpMessages();
                EXPECT_FALSE(IsWindowVisible(f.Wnd())) << "shown by the scale change";
                EXPECT_FALSE(f.form->GetVisible());
                EXPECT_EQ(f.provider->GetFormState(), 0u);
                EXPECT_FALSE(f.provider->FInAnimation);
                EXPECT_EQ(f.provider->LockCount, 0);
                if (!active)
                    continue;
                f.form->Show();
                testing_support::PumpMessages();
                EXPECT_TRUE(IsZoomed(f.Wnd()));
                SendMessageW(f.Wnd(), WM_SYSCOMMAND, SC_RESTORE, 0);
                testing_support::PumpMessages();
                EXPECT_TRUE(SkinCaption(CaptionPixel(f))) << std::hex << CaptionPixel(f);
                scene.manager->Options.SetScaleMode(smOldMode);
                testing_support::PumpMessages();
                const TMadeWithForm fresh(scene.manager.get(), true, true);
                ExpectSameLook(f, fresh, "restored and scaled back");
                EXPECT_TRUE(SkinCaption(CaptionPixel(f))) << std::hex << CaptionPixel(f);
            }
            LibraryMetrics = metrics;
        }
}

// The program hears of a scale change once the forms are out of it: a form
// it resizes or repaints in the event is no longer held still.
TEST(RunTimeSettings, TheScaleChangedEventComesAfterTheFormsAreLetGo)
{
    const TLibraryMetrics metrics = LibraryMetrics;
    {
        TFrameScene scene(false);
        TFramedForm f(scene.manager.get());
        int heard = 0;
        scene.manager->OnScaleChanged = [&](TObject*) {
            ++heard;
            EXPECT_EQ(f.provider->GetFormState(), 0u);
            EXPECT_FALSE(f.provider->FInAnimation);
            EXPECT_TRUE(IsWindowVisible(f.Wnd())) << "its redraw is on";
        };
        scene.manager->Options.SetScaleMode(sm125);
        testing_support::PumpMessages();
        EXPECT_EQ(heard, 1);
    }
    LibraryMetrics = metrics;
}

// A form whose window state changes under a skin change (shown by the
// system while the class library holds it hidden, hidden or minimised
// between the freeze and the reveal) is let go with the others: no state
// bits of the change, no animation, its redraw on, shown as the class
// library holds it (the freeze's end does not show a form hidden
// meanwhile); seen again, it shows the new skin's caption.
TEST(RunTimeSettings, AFormChangedDuringASkinChangeIsLetGoWithTheOthers)
{
    const struct {
        const char* What;
        void (*Change)(TsSkinManager* Manager, TFramedForm& F);
        void (*Back)(TFramedForm& F);
    } rows[] = {
        {"shown by the system while hidden",
         [](TsSkinManager* M, TFramedForm& F) {
             F.form->Hide();
             testing_support::PumpMessages();
             ShowWindow(F.Wnd(), SW_SHOWNA);
             testing_support::PumpMessages();
             M->SetSkinName(L"BordersCorners");
         },
         [](TFramedForm& F) { F.form->Show(); }},
        {"hidden between the freeze and the reveal",
         [](TsSkinManager* M, TFramedForm& F) {
             LockFormsForSkinUpdate(M);
             F.form->Hide();
             UnlockFormsAfterSkinUpdate(M, 1);
         },
         [](TFramedForm& F) { F.form->Show(); }},
        {"minimised between the freeze and the reveal",
         [](TsSkinManager* M, TFramedForm& F) {
             LockFormsForSkinUpdate(M);
             SendMessageW(F.Wnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
             UnlockFormsAfterSkinUpdate(M, 1);
         },
         [](TFramedForm& F) { SendMessageW(F.Wnd(), WM_SYSCOMMAND, SC_RESTORE, 0); }},
    };
    for (const bool extended : {false, true})
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(extended ? "extended borders, " : "no extended borders, ") + row.What);
            TFrameScene scene(extended);
            skinned_controls::WriteTestSkin(scene.dir, "BordersCorners");
            TFramedForm f(scene.manager.get());
            row.Change(scene.manager.get(), f);
            testing_support::PumpMessages();
            EXPECT_EQ(f.provider->GetFormState() & 0x11000, 0u);
            EXPECT_FALSE(f.provider->FInAnimation);
            EXPECT_EQ(f.provider->LockCount, 0);
            EXPECT_EQ(IsWindowVisible(f.Wnd()) != FALSE, f.form->GetVisible()) << "shown as the form holds it";
            row.Back(f);
            testing_support::PumpMessages();
            EXPECT_TRUE(IsWindowVisible(f.Wnd()));
            EXPECT_TRUE(SkinCaption(CaptionPixel(f))) << std::hex << CaptionPixel(f);
        }
}

// Extended borders allowed while the skin is off give the form no border
// window, as a form made so has none; the skin coming on brings it.
TEST(RunTimeSettings, ExtendedBordersAllowedWithTheSkinOffWaitForTheSkin)
{
    TFrameScene scene(true);
    TFramedForm f(scene.manager.get());
    f.provider->SetBoolProp(0, false);
    testing_support::PumpMessages();
    ASSERT_EQ(f.BorderWnd(), nullptr);
    scene.manager->SetActive(false);
    testing_support::PumpMessages();
    f.provider->SetBoolProp(0, true);
    testing_support::PumpMessages();
    EXPECT_EQ(f.BorderWnd(), nullptr);
    scene.manager->SetActive(true);
    testing_support::PumpMessages();
    EXPECT_TRUE(f.BorderShown());
}

// A switch that reaches a minimised form gives it no border window (a form
// minimised has none); the restore brings it back with the skin's caption,
// and one maximised before back where a form maximised now sits.
TEST(RunTimeSettings, AMinimisedFormGetsItsBorderWindowBackWhenRestored)
{
    const struct {
        const char* What;
        void (*Switch)(TsSkinManager* Manager);
    } cases[] = {
        {"another skin", [](TsSkinManager* M) { M->SetSkinName(L"BordersCorners"); }},
        {"Active off and on",
         [](TsSkinManager* M) {
             M->SetActive(false);
             testing_support::PumpMessages();
             M->SetActive(true);
         }},
        {"ExtendedBorders off and on",
         [](TsSkinManager* M) {
             M->SetExtendedBorders(false);
             testing_support::PumpMessages();
             M->SetExtendedBorders(true);
         }},
        {"a scale mode", [](TsSkinManager* M) { M->Options.SetScaleMode(sm125); }},
    };
    const TLibraryMetrics metrics = LibraryMetrics;
    for (const bool maximised : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.What) + (maximised ? ", maximised before" : ""));
            {
                TFrameScene scene(true);
                skinned_controls::WriteTestSkin(scene.dir, "BordersCorners");
                TFramedForm f(scene.manager.get());
                ASSERT_TRUE(f.BorderShown());
                if (maximised)
                    SendMessageW(f.Wnd(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
                SendMessageW(f.Wnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
                testing_support::PumpMessages();
                ASSERT_EQ(f.BorderWnd(), nullptr);
                c.Switch(scene.manager.get());
                testing_support::PumpMessages();
                EXPECT_TRUE(IsIconic(f.Wnd()));
                EXPECT_EQ(f.BorderWnd(), nullptr) << "a border window beside the minimised form";
                SendMessageW(f.Wnd(), WM_SYSCOMMAND, SC_RESTORE, 0);
                testing_support::PumpMessages();
                EXPECT_TRUE(f.BorderShown());
                EXPECT_TRUE(SkinCaption(CaptionPixel(f))) << std::hex << CaptionPixel(f);
                // Back maximised, it sits where a form maximised now sits:
                // under the skin's lower maximised title ("Borders": 34
                // rows, 28 maximised), though it was asked while down.
                EXPECT_EQ(IsZoomed(f.Wnd()) != FALSE, maximised);
                if (maximised) {
                    TFramedForm fresh(scene.manager.get());
                    SendMessageW(fresh.Wnd(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
                    testing_support::PumpMessages();
                    RECT got{}, want{};
                    GetWindowRect(f.Wnd(), &got);
                    GetWindowRect(fresh.Wnd(), &want);
                    EXPECT_EQ(Describe(got), Describe(want));
                }
            }
            LibraryMetrics = metrics;
        }
}

// ---------------------------------------------------------------------------
// Sequences of switches over forms in every state: after each step every
// form is compared with a form made afresh in the same state with the same
// settings and size (region, border window, caption, owned windows; for a
// hidden or minimised form all but the region nobody sees), its restore
// rectangle is the one the scale gives, and the hidden and minimised forms,
// brought back, show the frame of a fresh shown form. The window states
// change as a user changes them, by the system commands. Each sequence ends
// where it started and runs four times. The fresh forms of the first round
// leave drawing objects behind (a DC, a font and two brushes) that the
// second round's scale change releases; from the third round on, each round
// must hold exactly the objects the round before held after each step.
namespace {

// The window states a form goes through; an MDI parent is shown or
// minimised, the others any of the rest.
enum TKind { kShown, kHidden, kMinimised, kMaximised, kMDIParent, kHiddenMaximised, kMDIParentMinimised };
const char* const KindNames[] = {"shown",      "hidden",           "minimised",          "maximised",
                                 "MDI parent", "hidden maximised", "MDI parent minimised"};

bool IsMDIKind(TKind Kind)
{
    return Kind == kMDIParent || Kind == kMDIParentMinimised;
}

// The provider's own switches.
struct TSwitches {
    bool DrawNonClientArea = true;
    bool AllowExtBorders = true;
};

// The restore rectangles at each scale: a 300 x 200 form at (160, 160), an
// MDI parent of 520 x 380 at (80, 80).
struct TScaled {
    int Percent;
    RECT Form, MDI;
};
const TScaled Scales[] = {{100, {160, 160, 460, 360}, {80, 80, 600, 460}},
                          {125, {160, 160, 535, 410}, {80, 80, 730, 555}},
                          {150, {160, 160, 610, 460}, {80, 80, 860, 650}}};

// A skinned form of a kind, its provider switched before it first shows,
// as a form streamed with the switches is.
struct TKindForm {
    TKind kind;
    TOwned<TForm> form;
    TsSkinProvider* provider = nullptr;   // owned by the form
    TMDIChildForm* child = nullptr;       // of the MDI parent, owned by it

    TKindForm(TsSkinManager* Manager, TKind Kind, const TSwitches& Switches, const TScaled& Scale,
              bool ChildMaximised = true)
        : kind(Kind)
    {
        TMDIParentForm* parent = IsMDIKind(Kind) ? MakeMDIParent() : nullptr;
        form.reset(parent ? parent : New<TForm>(nullptr));
        if (!parent) {
            form->SetBorderStyle(bsSizeable);
            form->SetBorderIcons(AllIcons);
            form->SetCaption(L"");
        }
        const RECT& r = parent ? Scale.MDI : Scale.Form;
        form->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
        provider = New<TsSkinProvider>(form.get());
        provider->SetBoolProp(0, Switches.AllowExtBorders);
        provider->SetBoolProp(1, Switches.DrawNonClientArea);
        provider->FCommonData->SetSkinManager(Manager);
        provider->FCommonData->UpdateIndexes(true);
        form->Show();
        testing_support::PumpMessages();
        provider->PrepareForm();
        testing_support::PumpMessages();
        if (parent) {
            child = ShowMDIChild(parent);
            SkinShownForm(child, Manager);
            if (ChildMaximised)
                SendMessageW(child->GetHandle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        }
        Enter();
    }
    ~TKindForm()
    {
        form.reset();
        testing_support::PumpMessages();
    }
    HWND Wnd() const { return form->GetHandle(); }
    // Into its state from the one Leave brings it to (or from a shown
    // normal form), and back to that one: what shows when a hidden or
    // minimised form is brought back.
    void Enter()
    {
        switch (kind) {
        case kHidden: form->Hide(); break;
        case kHiddenMaximised:
            if (!IsZoomed(Wnd()))
                Command(SC_MAXIMIZE);
            form->Hide();
            break;
        case kMinimised:
        case kMDIParentMinimised: Command(SC_MINIMIZE); break;
        case kMaximised: Command(SC_MAXIMIZE); break;
        default: break;
        }
        testing_support::PumpMessages();
    }
    void Leave()
    {
        if (kind == kHidden || kind == kHiddenMaximised)
            form->Show();
        else if (kind == kMinimised || kind == kMDIParentMinimised)
            Command(SC_RESTORE);
        testing_support::PumpMessages();
    }
    // The state Leave brings it to.
    TKind BroughtBack() const
    {
        switch (kind) {
        case kHidden: return kShown;
        case kHiddenMaximised: return kMaximised;
        case kMinimised: return restoresMaximised ? kMaximised : kShown;
        case kMDIParentMinimised: return kMDIParent;
        default: return kind;
        }
    }
    bool Unseen() const
    {
        return kind == kHidden || kind == kHiddenMaximised || kind == kMinimised || kind == kMDIParentMinimised;
    }
    void Command(WPARAM C) { SendMessageW(Wnd(), WM_SYSCOMMAND, C, 0); }

    // A minimised form that was maximised before comes back maximised.
    bool restoresMaximised = false;
};

BOOL CALLBACK CountOwned(HWND W, LPARAM P)
{
    auto* owned = reinterpret_cast<std::pair<HWND, int>*>(P);
    if (GetWindow(W, GW_OWNER) == owned->first)
        ++owned->second;
    return TRUE;
}

// The windows the form owns (its border window and any other).
int OwnedWindows(HWND Wnd)
{
    std::pair<HWND, int> owned{Wnd, 0};
    EnumThreadWindows(GetCurrentThreadId(), CountOwned, reinterpret_cast<LPARAM>(&owned));
    return owned.second;
}

// Whether anybody sees the window's frame: a hidden or minimised form,
// brought back, is seen again.
bool Seen(HWND Wnd)
{
    return IsWindowVisible(Wnd) && !IsIconic(Wnd);
}

// What is compared of a form.
struct TFormLook {
    TFrameLook frame;
    int owned = 0;
    bool skinCaption = false;
    RECT window{};
    RECT client{};
    // The border window shown, against the form's top-left corner.
    RECT border{};
};

TFormLook FormLookOf(const TKindForm& F)
{
    TFormLook look{LookOf(F.provider), OwnedWindows(F.Wnd()), false, {}};
    GetWindowRect(F.Wnd(), &look.window);
    GetClientRect(F.Wnd(), &look.client);
    if (look.frame.border) {
        GetWindowRect(BorderWndOf(F.provider), &look.border);
        OffsetRect(&look.border, -look.window.left, -look.window.top);
    }
    if (Seen(F.Wnd()))
        look.skinCaption = SkinCaption(CaptionPixel(F.Wnd()));
    return look;
}

// The looks of fresh forms by their settings: the same settings make the
// same form in every sequence.
using TLookKey = std::tuple<int, bool, std::wstring, bool, int, bool, bool, bool, bool>;
using TLooks = std::map<TLookKey, std::shared_ptr<TFormLook>>;

struct TSequenceScene {
    TFrameScene scene{true};
    TSwitches switches;
    int percent = 100;
    bool childMaximised = true;   // the MDI parent's child
    TLooks& looks;
    std::vector<std::unique_ptr<TKindForm>> forms;
    std::vector<TKind> initial;   // each form's state at the start

    explicit TSequenceScene(TLooks& Looks,
                            std::initializer_list<TKind> Kinds = {kShown, kHidden, kMinimised, kMaximised, kMDIParent})
        : looks(Looks), initial(Kinds)
    {
        skinned_controls::WriteTestSkin(scene.dir, "BordersCorners");
        for (TKind kind : Kinds)
            forms.push_back(std::make_unique<TKindForm>(scene.manager.get(), kind, switches, Scale()));
    }
    TsSkinManager* Manager() const { return scene.manager.get(); }
    void ForProviders(void (*Apply)(TsSkinProvider*, bool), bool Value)
    {
        for (auto& f : forms)
            Apply(f->provider, Value);
    }
    const TScaled& Scale() const
    {
        for (const TScaled& s : Scales)
            if (s.Percent == percent)
                return s;
        return Scales[0];
    }
    const TFormLook& Fresh(TKind Kind)
    {
        TsSkinManager* m = Manager();
        const TLookKey key{Kind,           m->GetActive(),     m->GetSkinName(),
                           m->GetExtendedBorders(), percent,   m->GetSkinnedPopups(),
                           switches.DrawNonClientArea, switches.AllowExtBorders, IsMDIKind(Kind) && childMaximised};
        std::shared_ptr<TFormLook>& look = looks[key];
        if (!look) {
            const TKindForm fresh(m, Kind, switches, Scale(), childMaximised);
            look = std::make_shared<TFormLook>(FormLookOf(fresh));
        }
        return *look;
    }
};

// With Window, a form that is seen also sits where the fresh one sits.
void ExpectLikeFresh(const TKindForm& Subject, const TFormLook& Fresh, const std::string& Where, bool Window = false)
{
    TFormLook got = FormLookOf(Subject);
    // Nobody sees the region of a hidden or minimised window.
    const bool unseen = !Seen(Subject.Wnd());
    if (unseen)
        got.frame.hasRegion = Fresh.frame.hasRegion;
    const bool same = unseen ? got.frame.sysMenu == Fresh.frame.sysMenu && got.frame.border == Fresh.frame.border
                             : SameLook(got.frame, Fresh.frame);
    EXPECT_TRUE(same) << Where << ": " << Describe(got.frame) << " against " << Describe(Fresh.frame);
    EXPECT_EQ(got.owned, Fresh.owned) << Where << ": owned windows";
    EXPECT_EQ(got.skinCaption, Fresh.skinCaption) << Where << ": the skin's caption";
    if (Window && !unseen) {
        EXPECT_EQ(Describe(got.window), Describe(Fresh.window)) << Where << ": window rectangle";
        EXPECT_EQ(Describe(got.client), Describe(Fresh.client)) << Where << ": client";
        EXPECT_EQ(Describe(got.border), Describe(Fresh.border)) << Where << ": border window against the form";
    }
}

struct TStep {
    std::string What;
    std::function<void(TSequenceScene&)> Apply;
};

TStep Active(bool On)
{
    return {On ? "Active on" : "Active off", [On](TSequenceScene& S) { S.Manager()->SetActive(On); }};
}
TStep Skin(const wchar_t* Name)
{
    return {"another skin", [Name](TSequenceScene& S) { S.Manager()->SetSkinName(Name); }};
}
TStep ExtendedBorders(bool On)
{
    return {On ? "ExtendedBorders on" : "ExtendedBorders off",
            [On](TSequenceScene& S) { S.Manager()->SetExtendedBorders(On); }};
}
TStep DrawNonClientArea(bool On)
{
    return {On ? "DrawNonClientArea on" : "DrawNonClientArea off", [On](TSequenceScene& S) {
                S.switches.DrawNonClientArea = On;
                S.ForProviders([](TsSkinProvider* P, bool V) { P->SetBoolProp(1, V); }, On);
            }};
}
TStep AllowExtBorders(bool On)
{
    return {On ? "AllowExtBorders on" : "AllowExtBorders off", [On](TSequenceScene& S) {
                S.switches.AllowExtBorders = On;
                S.ForProviders([](TsSkinProvider* P, bool V) { P->SetBoolProp(0, V); }, On);
            }};
}
TStep SkinnedPopups(bool On)
{
    return {On ? "SkinnedPopups on" : "SkinnedPopups off",
            [On](TSequenceScene& S) { S.Manager()->SetSkinnedPopups(On); }};
}
TStep ScaleTo(TacScaleMode Mode, int Percent)
{
    return {"a scale mode", [Mode, Percent](TSequenceScene& S) {
                S.Manager()->Options.SetScaleMode(Mode);
                S.percent = Percent;
            }};
}

// With Compare, each form against fresh ones; without, the hidden and
// minimised forms only come and go again as they do then.
// The GDI and USER object counts after a step of a repeated sequence: the
// round Kept (the third unless said) keeps them, the next must find the
// same after each step.
void CheckObjectCounts(std::vector<std::pair<DWORD, DWORD>>& Counts, int Round, size_t Index,
                       const std::string& Step, int Kept = 2)
{
    const std::pair<DWORD, DWORD> now{testing_support::GdiObjectCount(), testing_support::UserObjectCount()};
    if (Round == Kept)
        Counts.push_back(now);
    if (Round == Kept + 1)
        EXPECT_EQ(now, Counts[Index]) << Step << ": GDI and USER objects of the round before";
}

void CheckStep(TSequenceScene& S, const std::string& Step, bool Compare, bool Window = false)
{
    for (auto& f : S.forms) {
        const std::string where = Step + ", " + KindNames[f->kind];
        const RECT want = IsMDIKind(f->kind) ? S.Scale().MDI : S.Scale().Form;
        EXPECT_EQ(Describe(RestoreRect(f->Wnd())), Describe(want)) << where << ": restore rectangle";
        if (Compare)
            ExpectLikeFresh(*f, S.Fresh(f->kind), where, Window);
        if (!f->Unseen())
            continue;
        // Brought back, it shows the frame of a form made so.
        f->Leave();
        if (Compare)
            ExpectLikeFresh(*f, S.Fresh(f->BroughtBack()), where + ", brought back", Window);
        f->Enter();
    }
}

} // namespace

TEST(RunTimeSettings, SwitchSequencesLeaveEveryFormAsAFreshOne)
{
    const struct {
        const char* What;
        std::vector<TStep> Steps;
    } sequences[] = {
        {"the skin off and on", {Active(false), Active(true)}},
        {"another skin and back", {Skin(L"BordersCorners"), Skin(L"Borders")}},
        {"extended borders off and on", {ExtendedBorders(false), ExtendedBorders(true)}},
        {"the frame off and on", {DrawNonClientArea(false), DrawNonClientArea(true)}},
        {"the border window off and on", {AllowExtBorders(false), AllowExtBorders(true)}},
        {"skinned popups off and on", {SkinnedPopups(false), SkinnedPopups(true)}},
        {"scaled up and back", {ScaleTo(sm125, 125), ScaleTo(sm150, 150), ScaleTo(smOldMode, 100)}},
        {"extended borders off around a skin change",
         {ExtendedBorders(false), Skin(L"BordersCorners"), ExtendedBorders(true), Skin(L"Borders")}},
        {"the frame and the border window switched without a skin",
         {Active(false), DrawNonClientArea(false), AllowExtBorders(false), Active(true), DrawNonClientArea(true),
          AllowExtBorders(true)}},
    };
    const TLibraryMetrics metrics = LibraryMetrics;
    TLooks looks;
    for (const auto& sequence : sequences) {
        SCOPED_TRACE(sequence.What);
        TSequenceScene s(looks);
        std::vector<std::pair<DWORD, DWORD>> counts;
        for (int round = 0; round < 4; ++round)
            for (size_t i = 0; i < sequence.Steps.size(); ++i) {
                const TStep& step = sequence.Steps[i];
                step.Apply(s);
                testing_support::PumpMessages();
                CheckObjectCounts(counts, round, i, step.What);
                CheckStep(s, std::to_string(i + 1) + " " + step.What, round == 0);
            }
        LibraryMetrics = metrics;
    }
}


// ---------------------------------------------------------------------------
// A maximised form through switches and scale changes sits exactly where a
// form made maximised with the settings of the moment sits: on this screen a
// form maximised with the system's frame takes (-4,-4,1284,1028), one with
// the skin and a border window starts lower, below the skin's taller title.
namespace {

RECT WindowRectOf(HWND Wnd)
{
    RECT r{};
    GetWindowRect(Wnd, &r);
    return r;
}

std::string Corners(const RECT& R)
{
    std::ostringstream out;
    out << "(" << R.left << "," << R.top << "," << R.right << "," << R.bottom << ")";
    return out.str();
}

} // namespace

TEST(RunTimeSettings, AMaximisedFormSitsWhereAFormMadeMaximisedWithTheSameSettingsSits)
{
    // One maximised form through the switches in turn; after each, a form is
    // made maximised with the settings of the moment.
    const TStep steps[] = {
        Active(false),           ScaleTo(sm125, 125),     Active(true),
        DrawNonClientArea(false), ScaleTo(sm150, 150),    DrawNonClientArea(true),
        ScaleTo(sm125, 125),     AllowExtBorders(false),  AllowExtBorders(true),
        ExtendedBorders(false),  ScaleTo(smOldMode, 100), ExtendedBorders(true),
        Skin(L"BordersCorners"), Active(false),           Active(true),
    };
    const TLibraryMetrics metrics = LibraryMetrics;
    {
        TLooks looks;
        TSequenceScene s(looks, {kMaximised});
        const TKindForm& subject = *s.forms.front();
        ASSERT_TRUE(IsZoomed(subject.Wnd()));
        const RECT start = WindowRectOf(subject.Wnd());
        EXPECT_GT(start.top, -4) << Corners(start) << ": the skin's title";
        for (size_t i = 0; i < std::size(steps); ++i) {
            steps[i].Apply(s);
            testing_support::PumpMessages();
            const TKindForm fresh(s.Manager(), kMaximised, s.switches, s.Scale());
            const std::string where = std::to_string(i + 1) + " " + steps[i].What;
            EXPECT_TRUE(IsZoomed(subject.Wnd())) << where;
            EXPECT_EQ(Corners(WindowRectOf(subject.Wnd())), Corners(WindowRectOf(fresh.Wnd()))) << where;
            EXPECT_EQ(Describe(RestoreRect(subject.Wnd())), Describe(s.Scale().Form)) << where << ": restore rectangle";
            EXPECT_TRUE(SameLook(LookOf(subject.provider), LookOf(fresh.provider))) << where << ": "
                << Describe(LookOf(subject.provider)) << " against " << Describe(LookOf(fresh.provider));
        }
    }
    LibraryMetrics = metrics;
}

// ---------------------------------------------------------------------------
// Seeded random sequences of the same switches, of the MDI child's
// maximised state and of the forms' window states (each form shown,
// hidden, minimised, maximised and restored, maximised ones hidden too, the
// MDI parent minimised and restored; by the system commands, the class
// library's WindowState, Show, Hide and Visible, and ShowWindow by code and
// from another thread), over the same five forms: after each step every
// form is compared with a fresh one made in its state as above, its window
// rectangle, client and border window too. A round is the seed's
// steps and then the switches and states back where they started; the
// first round compares, the second counts drawing and window objects after
// each step, and the third must find the same counts. The steps come from
// a generator of the test's own, so a seed gives the same steps with any
// standard library.
namespace {

TStep ChildMaximised(bool On)
{
    return {On ? "the MDI child maximised" : "the MDI child restored", [On](TSequenceScene& S) {
                for (auto& f : S.forms)
                    if (f->child)
                        SendMessageW(f->child->GetHandle(), WM_SYSCOMMAND, On ? SC_MAXIMIZE : SC_RESTORE, 0);
                S.childMaximised = On;
            }};
}

TStep ScaleToPercent(int Percent)
{
    return ScaleTo(Percent == 125 ? sm125 : Percent == 150 ? sm150 : smOldMode, Percent);
}

// A window-state change of one form: shown or hidden by the program,
// minimised, maximised and restored.
enum TStateAction { saShow, saHide, saMinimise, saMaximise, saRestore };
const char* const ActionNames[] = {"shown", "hidden", "minimised", "maximised", "restored"};
constexpr TStateAction StateActions[] = {saShow, saHide, saMinimise, saMaximise, saRestore};

// The road of the change: the system command (as a user makes it), the
// class library's WindowState, ShowWindow by code, or ShowWindow from
// another thread. Shown and hidden, the form goes by Show and Hide, or by
// its Visible on the WindowState road.
enum TStateRoad { srCommand, srWindowState, srShowWindow, srOtherThread };
const char* const StateRoadNames[] = {"by the system command", "by WindowState", "by ShowWindow",
                                      "by ShowWindow from another thread"};
constexpr int StateRoadCount = 4;

// The state the action leaves the form in, or -1 where it does not apply.
int AfterAction(const TKindForm& F, TStateAction A)
{
    switch (F.kind) {
    case kShown: return A == saHide ? kHidden : A == saMinimise ? kMinimised : A == saMaximise ? kMaximised : -1;
    case kHidden: return A == saShow ? kShown : -1;
    case kMinimised:
        return A == saRestore ? (F.restoresMaximised ? kMaximised : kShown) : A == saMaximise ? kMaximised : -1;
    case kMaximised: return A == saHide ? kHiddenMaximised : A == saMinimise ? kMinimised : A == saRestore ? kShown : -1;
    case kHiddenMaximised: return A == saShow ? kMaximised : -1;
    case kMDIParent: return A == saMinimise ? kMDIParentMinimised : -1;
    case kMDIParentMinimised: return A == saRestore ? kMDIParent : -1;
    }
    return -1;
}

TStep StateStep(size_t Index, TStateAction A, TStateRoad Road = srCommand)
{
    const bool visibility = A == saShow || A == saHide;
    const std::string road = !visibility                ? StateRoadNames[Road]
                             : Road == srWindowState ? "by Visible"
                                                     : A == saShow ? "by Show" : "by Hide";
    return {std::string("form ") + std::to_string(Index + 1) + " " + ActionNames[A] + " " + road,
            [Index, A, Road](TSequenceScene& S) {
                TKindForm& f = *S.forms[Index];
                const int to = AfterAction(f, A);
                ASSERT_GE(to, 0) << KindNames[f.kind] << " cannot be " << ActionNames[A];
                const bool wasMaximised = f.kind == kMaximised;
                const WPARAM commands[] = {0, 0, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE};
                const TWindowState states[] = {wsNormal, wsNormal, wsMinimized, wsMaximized, wsNormal};
                const int shows[] = {0, 0, SW_MINIMIZE, SW_MAXIMIZE, SW_RESTORE};
                HWND wnd = f.Wnd();
                if (A == saShow || A == saHide) {
                    if (Road == srWindowState)
                        f.form->SetVisible(A == saShow);
                    else if (A == saShow)
                        f.form->Show();
                    else
                        f.form->Hide();
                } else if (Road == srCommand) {
                    f.Command(commands[A]);
                } else if (Road == srWindowState) {
                    f.form->SetWindowState(states[A]);
                } else if (Road == srShowWindow) {
                    ShowWindow(wnd, shows[A]);
                } else {
                    const int show = shows[A];
                    foreign_senders::OnAnotherThread([wnd, show] {
                        ShowWindow(wnd, show);
                        return true;
                    });
                }
                f.restoresMaximised = A == saMinimise && wasMaximised;
                f.kind = static_cast<TKind>(to);
            }};
}

// The changes that bring a form back to the state it started in, the way
// a user would: shown first, then into that state.
std::vector<TStateAction> WayBack(const TKindForm& F, TKind Initial)
{
    if (F.kind == Initial && !F.restoresMaximised)
        return {};
    std::vector<TStateAction> way;
    TKind now = F.kind;
    if (now == kHidden || now == kHiddenMaximised)
        way.push_back(saShow);
    else if (now == kMinimised || now == kMDIParentMinimised)
        way.push_back(saRestore);
    now = now == kHidden ? kShown
          : now == kHiddenMaximised ? kMaximised
          : now == kMinimised ? (F.restoresMaximised ? kMaximised : kShown)
          : now == kMDIParentMinimised ? kMDIParent : now;
    if (now == kMaximised && Initial != kMaximised) {
        way.push_back(saRestore);
        now = kShown;
    }
    if (now == kShown && Initial != kShown)
        way.push_back(Initial == kHidden ? saHide : Initial == kMinimised ? saMinimise : saMaximise);
    return way;
}

// The step that changes one setting of the scene as it is now; a
// window-state change takes a road that Roads draws.
TStep RandomStep(TSequenceScene& S, TSeededSteps& Gen, TSeededSteps& Roads)
{
    TsSkinManager* m = S.Manager();
    switch (Gen.Next(12)) {
    case 0: return Active(!m->GetActive());
    case 1: return Skin(m->GetSkinName() == L"Borders" ? L"BordersCorners" : L"Borders");
    case 2: return ExtendedBorders(!m->GetExtendedBorders());
    case 3: return DrawNonClientArea(!S.switches.DrawNonClientArea);
    case 4: return AllowExtBorders(!S.switches.AllowExtBorders);
    case 5: return SkinnedPopups(!m->GetSkinnedPopups());
    case 6: {
        const int others[3][2] = {{125, 150}, {100, 150}, {100, 125}};
        const int from = S.percent == 125 ? 1 : S.percent == 150 ? 2 : 0;
        return ScaleToPercent(others[from][Gen.Next(2)]);
    }
    case 7: return ChildMaximised(!S.childMaximised);
    default: {
        // A third of the steps change one form's window state.
        const size_t index = Gen.Next(static_cast<uint32_t>(S.forms.size()));
        std::vector<TStateAction> possible;
        for (const TStateAction a : StateActions)
            if (AfterAction(*S.forms[index], a) >= 0)
                possible.push_back(a);
        const TStateAction action = possible[Gen.Next(static_cast<uint32_t>(possible.size()))];
        return StateStep(index, action, static_cast<TStateRoad>(Roads.Next(StateRoadCount)));
    }
    }
}

// The steps that bring the scene back to the settings it started with.
std::vector<TStep> BackToStart(TSequenceScene& S, bool SkinnedPopupsAtStart)
{
    TsSkinManager* m = S.Manager();
    std::vector<TStep> steps;
    if (!m->GetActive())
        steps.push_back(Active(true));
    if (m->GetSkinName() != L"Borders")
        steps.push_back(Skin(L"Borders"));
    if (!m->GetExtendedBorders())
        steps.push_back(ExtendedBorders(true));
    if (!S.switches.DrawNonClientArea)
        steps.push_back(DrawNonClientArea(true));
    if (!S.switches.AllowExtBorders)
        steps.push_back(AllowExtBorders(true));
    if (m->GetSkinnedPopups() != SkinnedPopupsAtStart)
        steps.push_back(SkinnedPopups(SkinnedPopupsAtStart));
    if (S.percent != 100)
        steps.push_back(ScaleToPercent(100));
    if (!S.childMaximised)
        steps.push_back(ChildMaximised(true));
    // The forms' window states as the sequence found them, in turn (each
    // step's state is worked out as it is applied).
    for (size_t i = 0; i < S.forms.size(); ++i)
        for (const TStateAction a : WayBack(*S.forms[i], S.initial[i]))
            steps.push_back(StateStep(i, a));
    return steps;
}

} // namespace

TEST(RunTimeSettings, SeededSwitchSequencesLeaveEveryFormAsAFreshOne)
{
    // Seeds whose first 24 steps, together, bring each form through every
    // window-state change there is (seed 11962 and 16479 change the scale
    // while the maximised form is hidden, and switch the skin, its borders
    // and the frame over it too; the MDI parent is minimised, switched over
    // and restored), found by running the generator alone over the seeds up
    // to 20,000). The suite runs the first; TAVELIN_SWITCH_SEEDS=<first>:<count>
    // runs others instead (the long run: 1:50).
    constexpr int StepsPerRound = 24;
    const TLibraryMetrics metrics = LibraryMetrics;
    TLooks looks;
    for (const uint32_t seed : SeedsToRun("TAVELIN_SWITCH_SEEDS", {16479u})) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        {
            TSequenceScene s(looks);
            const bool popupsAtStart = s.Manager()->GetSkinnedPopups();
            std::vector<std::pair<DWORD, DWORD>> counts;
            // Three rounds: the first compares, the second keeps the object
            // counts and the third must find them again.
            for (int round = 0; round < 3; ++round) {
                TSeededSteps gen{seed};
                // The roads come from a generator of their own: the seed's
                // steps stay those the seeds were chosen for.
                TSeededSteps roads{~seed};
                int index = 0;
                auto run = [&](const TStep& Step) {
                    Step.Apply(s);
                    testing_support::PumpMessages();
                    CheckObjectCounts(counts, round, static_cast<size_t>(index),
                                      "step " + std::to_string(index + 1) + " " + Step.What, 1);
                    CheckStep(s, "step " + std::to_string(index + 1) + " " + Step.What, round == 0, true);
                    ++index;
                };
                for (int i = 0; i < StepsPerRound; ++i)
                    run(RandomStep(s, gen, roads));
                for (const TStep& step : BackToStart(s, popupsAtStart))
                    run(step);
            }
        }
        LibraryMetrics = metrics;
    }
}

