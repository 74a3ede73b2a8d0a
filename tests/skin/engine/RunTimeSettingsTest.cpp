// Settings changed while skinned forms exist: DrawNonClientArea,
// AllowExtBorders, the manager's Active, skin name, ExtendedBorders and scale
// switched off and on again, over shown, hidden, minimised and maximised
// forms, must leave each window with the region, styles and border window
// that the same settings give a form made with them, and the screen must
// show the skin's caption again (the "Borders" skin's title band is #506020
// inactive, #607030 active).
#include "ProviderFrameFixture.h"
#include "acLibraryGlobals.h"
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

// The screen pixel in the middle of the caption band, just above the client.
COLORREF CaptionPixel(HWND Wnd)
{
    SetForegroundWindow(Wnd);
    // An active window need not be the top one: the pixel is read on top.
    BringWindowToTop(Wnd);
    RedrawWindow(Wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    testing_support::PumpMessages();
    RECT wr{};
    GetWindowRect(Wnd, &wr);
    POINT client{0, 0};
    ClientToScreen(Wnd, &client);
    const TWindowDC screen(nullptr);
    return GetPixel(screen.Get(), (wr.left + wr.right) / 2, client.y - 8) & 0xFFFFFF;
}

COLORREF CaptionPixel(const TFramedForm& F)
{
    return CaptionPixel(F.Wnd());
}

bool SkinCaption(COLORREF Pixel)
{
    return Pixel == RGB(0x50, 0x60, 0x20) || Pixel == RGB(0x60, 0x70, 0x30);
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

// A switch that reaches a minimised form gives it no border window (a form
// minimised has none); the restore brings it back with the skin's caption.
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        {
            TFrameScene scene(true);
            skinned_controls::WriteTestSkin(scene.dir, "BordersCorners");
            TFramedForm f(scene.manager.get());
            ASSERT_TRUE(f.BorderShown());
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

enum TKind { kShown, kHidden, kMinimised, kMaximised, kMDIParent };
const char* const KindNames[] = {"shown", "hidden", "minimised", "maximised", "MDI parent, child maximised"};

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
        TMDIParentForm* parent = Kind == kMDIParent ? MakeMDIParent() : nullptr;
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
    // Into its state, and back to a shown normal form.
    void Enter()
    {
        if (kind == kHidden)
            form->Hide();
        else if (kind == kMinimised || kind == kMaximised)
            SendMessageW(Wnd(), WM_SYSCOMMAND, kind == kMinimised ? SC_MINIMIZE : SC_MAXIMIZE, 0);
        testing_support::PumpMessages();
    }
    void Leave()
    {
        if (kind == kHidden)
            form->Show();
        else if (kind == kMinimised)
            SendMessageW(Wnd(), WM_SYSCOMMAND, SC_RESTORE, 0);
        testing_support::PumpMessages();
    }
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
};

TFormLook FormLookOf(const TKindForm& F)
{
    TFormLook look{LookOf(F.provider), OwnedWindows(F.Wnd()), false, {}};
    GetWindowRect(F.Wnd(), &look.window);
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

    explicit TSequenceScene(TLooks& Looks,
                            std::initializer_list<TKind> Kinds = {kShown, kHidden, kMinimised, kMaximised, kMDIParent})
        : looks(Looks)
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
                           switches.DrawNonClientArea, switches.AllowExtBorders, Kind == kMDIParent && childMaximised};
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
    if (Window && !unseen)
        EXPECT_EQ(Describe(got.window), Describe(Fresh.window)) << Where << ": window rectangle";
}

struct TStep {
    const char* What;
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
// third round keeps them, the fourth must find the same after each step.
void CheckObjectCounts(std::vector<std::pair<DWORD, DWORD>>& Counts, int Round, size_t Index,
                       const std::string& Step)
{
    const std::pair<DWORD, DWORD> now{testing_support::GdiObjectCount(), testing_support::UserObjectCount()};
    if (Round == 2)
        Counts.push_back(now);
    if (Round == 3)
        EXPECT_EQ(now, Counts[Index]) << Step << ": GDI and USER objects of the round before";
}

void CheckStep(TSequenceScene& S, const std::string& Step, bool Compare, bool Window = false)
{
    for (auto& f : S.forms) {
        const std::string where = Step + ", " + KindNames[f->kind];
        const RECT want = f->kind == kMDIParent ? S.Scale().MDI : S.Scale().Form;
        EXPECT_EQ(Describe(RestoreRect(f->Wnd())), Describe(want)) << where << ": restore rectangle";
        if (Compare)
            ExpectLikeFresh(*f, S.Fresh(f->kind), where, Window);
        if (f->kind != kHidden && f->kind != kMinimised)
            continue;
        // Brought back, it shows the frame of a form made shown.
        f->Leave();
        if (Compare)
            ExpectLikeFresh(*f, S.Fresh(kShown), where + ", brought back", Window);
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
// Seeded random sequences of the same switches, and of the MDI child's
// maximised state, over the same five forms: after each step every form is
// compared with fresh ones as above, its window rectangle too. A round is
// the seed's steps and then the switches back where they started; the first
// round compares, the later ones count drawing and window objects, which
// from the third round on must stay what the round before held after each
// step. The steps come from a generator of the test's own, so a seed gives
// the same steps with any standard library.
namespace {

struct TSeededSteps {
    uint32_t state;
    uint32_t Next(uint32_t Count)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 16) % Count;
    }
};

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

// The step that changes one setting of the scene as it is now.
TStep RandomStep(TSequenceScene& S, TSeededSteps& Gen)
{
    TsSkinManager* m = S.Manager();
    switch (Gen.Next(8)) {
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
    default: return ChildMaximised(!S.childMaximised);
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
    return steps;
}

} // namespace

TEST(RunTimeSettings, SeededSwitchSequencesLeaveEveryFormAsAFreshOne)
{
    constexpr int StepsPerRound = 16;
    const TLibraryMetrics metrics = LibraryMetrics;
    TLooks looks;
    for (const uint32_t seed : {98u, 4u, 2026u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        {
            TSequenceScene s(looks);
            const bool popupsAtStart = s.Manager()->GetSkinnedPopups();
            std::vector<std::pair<DWORD, DWORD>> counts;
            for (int round = 0; round < 4; ++round) {
                TSeededSteps gen{seed};
                int index = 0;
                auto run = [&](const TStep& Step) {
                    Step.Apply(s);
                    testing_support::PumpMessages();
                    CheckObjectCounts(counts, round, static_cast<size_t>(index),
                                      "step " + std::to_string(index + 1) + " " + Step.What);
                    CheckStep(s, "step " + std::to_string(index + 1) + " " + Step.What, round == 0, true);
                    ++index;
                };
                for (int i = 0; i < StepsPerRound; ++i)
                    run(RandomStep(s, gen));
                for (const TStep& step : BackToStart(s, popupsAtStart))
                    run(step);
            }
        }
        LibraryMetrics = metrics;
    }
}

