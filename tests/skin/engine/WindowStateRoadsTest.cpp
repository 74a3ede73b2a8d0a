// A skinned form reaches a window state by many roads: the system commands
// (its own buttons, or the task bar's from another program), the class
// library's WindowState, Show and Hide, and ShowWindow by code, from
// another thread or from another program. Whatever the road, the form
// looks as a form brought there by the system command: minimised, no frame
// of it stays on the screen; back, its border window is around it again;
// maximised, it sits where the skin's maximised title puts it (the "Borders"
// test skin: maximised title 28, 42 at 150 %).
#include "ProviderFrameFixture.h"
#include "ForeignSenders.h"
#include "MDIForms.h"
#include "SeededSteps.h"
#include "acLibraryGlobals.h"
#include "sSkinManager.h"
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <tuple>

using namespace provider_frame;
using namespace foreign_senders;

namespace {

std::string Corners(const RECT& R)
{
    std::ostringstream out;
    out << "(" << R.left << "," << R.top << "," << R.right << "," << R.bottom << ")";
    return out.str();
}

RECT WindowRectOf(HWND Wnd)
{
    RECT r{};
    GetWindowRect(Wnd, &r);
    return r;
}

SIZE ClientSizeOf(HWND Wnd)
{
    RECT r{};
    GetClientRect(Wnd, &r);
    return SIZE{r.right, r.bottom};
}

BOOL CALLBACK CollectOwnedShown(HWND W, LPARAM P)
{
    auto* found = reinterpret_cast<std::pair<HWND, std::vector<HWND>>*>(P);
    if (GetWindow(W, GW_OWNER) == found->first && IsWindowVisible(W))
        found->second.push_back(W);
    return TRUE;
}

// The windows of the form's own on the screen: its border window, when shown.
std::vector<HWND> OwnedShown(HWND Wnd)
{
    std::pair<HWND, std::vector<HWND>> found{Wnd, {}};
    EnumThreadWindows(GetCurrentThreadId(), CollectOwnedShown, reinterpret_cast<LPARAM>(&found));
    return found.second;
}

// A road to a window state.
enum TRoad {
    rdCommand,           // the system command, sent by the form's own thread
    rdWindowState,       // the class library's WindowState
    rdShowWindow,        // ShowWindow by code
    rdOtherThread,       // ShowWindow from another thread
    rdOtherProgram,      // ShowWindow from another program
    rdTaskBar,           // the system command posted by another program
    // ShowWindow's other commands to the minimised state (to the others as
    // rdShowWindow)
    rdShowMinNoActive,
    rdShowMinimized,
    rdForceMinimize,
};
const char* const RoadNames[] = {"system command",
                                 "WindowState",
                                 "ShowWindow",
                                 "ShowWindow from another thread",
                                 "ShowWindow from another program",
                                 "the task bar's system command",
                                 "ShowWindow, SW_SHOWMINNOACTIVE",
                                 "ShowWindow, SW_SHOWMINIMIZED",
                                 "ShowWindow, SW_FORCEMINIMIZE"};
constexpr TRoad AllRoads[] = {rdCommand, rdWindowState, rdShowWindow, rdOtherThread, rdOtherProgram, rdTaskBar};

// Into State (wsNormal restores) by Road; true when the road did its part.
bool Take(TCustomForm* Form, TWindowState State, TRoad Road)
{
    HWND wnd = Form->GetHandle();
    const WPARAM command = State == wsMinimized ? SC_MINIMIZE : State == wsMaximized ? SC_MAXIMIZE : SC_RESTORE;
    int show = State == wsMinimized ? SW_MINIMIZE : State == wsMaximized ? SW_MAXIMIZE : SW_RESTORE;
    if (State == wsMinimized && Road == rdShowMinNoActive)
        show = SW_SHOWMINNOACTIVE;
    else if (State == wsMinimized && Road == rdShowMinimized)
        show = SW_SHOWMINIMIZED;
    else if (State == wsMinimized && Road == rdForceMinimize)
        show = SW_FORCEMINIMIZE;
    bool done = true;
    switch (Road) {
    case rdCommand: SendMessageW(wnd, WM_SYSCOMMAND, command, 0); break;
    case rdWindowState: Form->SetWindowState(State); break;
    case rdShowWindow:
    case rdShowMinNoActive:
    case rdShowMinimized:
    case rdForceMinimize: ShowWindow(wnd, show); break;
    case rdOtherThread:
        done = OnAnotherThread([wnd, show] {
            ShowWindow(wnd, show);
            return true;
        });
        break;
    case rdOtherProgram: done = RunPoster(L"show " + PosterWindow(wnd) + L" " + PosterNumber(show)); break;
    case rdTaskBar: done = ListFromAnotherProcess(hwPost, wnd, {WM_SYSCOMMAND}, command, 0); break;
    }
    testing_support::PumpMessages();
    return done;
}

// Where a form's border window lies against the form, its size, and
// whether it shows; for a form, its window and client.
struct TPlace {
    RECT window{};
    SIZE client{};
    bool border = false;
    RECT borderAgainstForm{};

    std::string Describe() const
    {
        std::ostringstream out;
        out << Corners(window) << " client " << client.cx << " x " << client.cy;
        if (border)
            out << ", border window " << Corners(borderAgainstForm) << " against it";
        else
            out << ", no border window";
        return out.str();
    }
    bool operator==(const TPlace& O) const
    {
        return EqualRect(&window, &O.window) && client.cx == O.client.cx && client.cy == O.client.cy &&
               border == O.border && (!border || EqualRect(&borderAgainstForm, &O.borderAgainstForm));
    }
};

HWND BorderWndOf(const TsSkinProvider* P)
{
    const TacProviderBorderForm* b = ProviderBorderForm(P);
    return b && b->AForm && b->AForm->HandleAllocated() ? b->AForm->GetHandle() : nullptr;
}

TPlace PlaceOf(const TsSkinProvider* P)
{
    testing_support::PumpMessages();
    HWND wnd = P->Form->GetHandle();
    TPlace place{WindowRectOf(wnd), ClientSizeOf(wnd)};
    HWND border = BorderWndOf(P);
    place.border = border && IsWindowVisible(border);
    if (place.border) {
        const RECT b = WindowRectOf(border);
        place.borderAgainstForm = {b.left - place.window.left, b.top - place.window.top, b.right - place.window.left,
                                   b.bottom - place.window.top};
    }
    return place;
}

// A skinned form with a border window, or a skinned MDI parent with one
// skinned child, at the scenes' places: a 300 x 200 form at (160, 160), an
// MDI parent of 520 x 380 at (80, 80), at the manager's scale (Percent).
struct TRoadForm {
    TOwned<TForm> form;
    TsSkinProvider* provider = nullptr;   // owned by the form
    TMDIChildForm* child = nullptr;       // owned by the MDI parent

    TRoadForm(TsSkinManager* Manager, bool MDI, int Percent = 100)
    {
        TMDIParentForm* parent = MDI ? MakeMDIParent() : nullptr;
        form.reset(parent ? parent : New<TForm>(nullptr));
        if (!parent) {
            form->SetBorderStyle(bsSizeable);
            form->SetBorderIcons(AllIcons);
            form->SetCaption(L"");
        }
        const int w = MDI ? 520 : 300, h = MDI ? 380 : 200;
        form->SetBounds(MDI ? 80 : 160, MDI ? 80 : 160, w * Percent / 100, h * Percent / 100);
        form->Show();
        testing_support::PumpMessages();
        provider = SkinShownForm(form.get(), Manager);
        if (parent) {
            child = ShowMDIChild(parent);
            SkinShownForm(child, Manager);
        }
    }
    ~TRoadForm()
    {
        form.reset();
        testing_support::PumpMessages();
    }
    HWND Wnd() const { return form->GetHandle(); }
};

// The pointer held on a small topmost window of its own in the screen's
// bottom-right corner: no form below gets a mouse move that would repaint
// its frame, whatever window comes up under the pointer.
struct TPointerParked {
    TWindowHandle spot;
    TPointerParked()
    {
        const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
        spot.Reset(CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"STATIC", L"",
                                   WS_POPUP | WS_VISIBLE, w - 8, h - 8, 8, 8, nullptr, nullptr, nullptr, nullptr));
        SetCursorPos(w - 4, h - 4);
        testing_support::PumpMessages();
    }
};

// Where a fresh form sits, brought into the state by the system command
// (its child first, for an MDI parent whose child is maximised).
TPlace FreshPlace(TsSkinManager* Manager, bool MDI, bool Maximised, bool ChildMaximised, int Percent)
{
    TRoadForm fresh(Manager, MDI, Percent);
    if (MDI && ChildMaximised) {
        SendMessageW(fresh.child->GetHandle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        testing_support::PumpMessages();
    }
    if (Maximised)
        Take(fresh.form.get(), wsMaximized, rdCommand);
    return PlaceOf(fresh.provider);
}

} // namespace

// Minimised by any road, from normal or maximised, a form keeps nothing of
// its frame on the screen; brought back by the same road (the task bar's by
// the form's own command, ShowWindow's other commands by SW_RESTORE), it
// looks as a fresh form in that state.
TEST(WindowStateRoads, MinimisedByAnyRoadAFormTakesItsBorderWindowAlong)
{
    TFrameScene scene(true);
    for (const bool mdi : {false, true})
        for (const bool maximised : {false, true}) {
            const TPlace fresh = FreshPlace(scene.manager.get(), mdi, maximised, false, 100);
            for (const TRoad down : {rdCommand, rdWindowState, rdShowWindow, rdOtherThread, rdOtherProgram, rdTaskBar,
                                     rdShowMinNoActive, rdShowMinimized, rdForceMinimize}) {
                const TRoad up = down == rdTaskBar ? rdCommand : down;
                SCOPED_TRACE(std::string(mdi ? "MDI parent, " : "form, ") + (maximised ? "maximised, " : "normal, ") +
                             RoadNames[down]);
                TRoadForm f(scene.manager.get(), mdi);
                if (maximised)
                    ASSERT_TRUE(Take(f.form.get(), wsMaximized, rdCommand));
                ASSERT_TRUE(Take(f.form.get(), wsMinimized, down));
                ASSERT_TRUE(IsIconic(f.Wnd()));
                EXPECT_TRUE(OwnedShown(f.Wnd()).empty())
                    << "a window of the form beside the minimised form: " << PlaceOf(f.provider).Describe();
                // The class library asks for the state it wants back.
                ASSERT_TRUE(Take(f.form.get(), up == rdWindowState && maximised ? wsMaximized : wsNormal, up));
                ASSERT_FALSE(IsIconic(f.Wnd()));
                EXPECT_EQ(IsZoomed(f.Wnd()) != FALSE, maximised);
                const TPlace got = PlaceOf(f.provider);
                EXPECT_TRUE(got == fresh) << got.Describe() << " against " << fresh.Describe();
            }
        }
}

// Brought back from the minimised state by any road, from normal or from
// maximised (by its own command or by WindowState), at 100 and 150 %, a
// form's border window shows the skin's caption at once, as a fresh form's
// does: no mouse move over it is needed to paint it. (ShowWindow's SW_SHOW
// leaves a minimised window minimised: it is no road back.)
TEST(WindowStateRoads, BroughtBackByAnyRoadAFormShowsTheSkinsCaption)
{
    enum TBefore { bfNormal, bfMaximisedByCommand, bfMaximisedByWindowState };
    const char* const beforeNames[] = {"normal", "maximised by the system command", "maximised by WindowState"};
    const struct {
        const char* What;
        // Back to the state before.
        bool (*Back)(TRoadForm& F, bool WasMaximised);
    } rows[] = {
        {"the system command", [](TRoadForm& F, bool) { return Take(F.form.get(), wsNormal, rdCommand); }},
        {"the task bar's system command",
         [](TRoadForm& F, bool) { return Take(F.form.get(), wsNormal, rdTaskBar); }},
        {"WindowState, the state before",
         [](TRoadForm& F, bool WasMaximised) {
             return Take(F.form.get(), WasMaximised ? wsMaximized : wsNormal, rdWindowState);
         }},
        // The platform's restore: a form minimised from maximised comes back
        // maximised.
        {"WindowState, normal", [](TRoadForm& F, bool) { return Take(F.form.get(), wsNormal, rdWindowState); }},
        {"ShowWindow, SW_RESTORE",
         [](TRoadForm& F, bool) { return Take(F.form.get(), wsNormal, rdShowWindow); }},
        {"ShowWindow, SW_SHOWNORMAL",
         [](TRoadForm& F, bool) {
             ShowWindow(F.Wnd(), SW_SHOWNORMAL);
             testing_support::PumpMessages();
             return true;
         }},
        {"ShowWindow from another thread",
         [](TRoadForm& F, bool) { return Take(F.form.get(), wsNormal, rdOtherThread); }},
        {"ShowWindow from another program",
         [](TRoadForm& F, bool) { return Take(F.form.get(), wsNormal, rdOtherProgram); }},
    };
    const TLibraryMetrics metrics = LibraryMetrics;
    for (const auto& [percent, mode] : {std::tuple{100, smOldMode}, std::tuple{150, sm150}}) {
        {
            const TPointerParked pointer;
            TFrameScene scene(true);
            scene.manager->Options.SetScaleMode(mode);
            testing_support::PumpMessages();
            const TPlace fresh[] = {FreshPlace(scene.manager.get(), false, false, false, percent),
                                    FreshPlace(scene.manager.get(), false, true, false, percent)};
            for (const TBefore before : {bfNormal, bfMaximisedByCommand, bfMaximisedByWindowState}) {
                const bool maximised = before != bfNormal;
                // One form takes every road in turn: each starts normal.
                TRoadForm f(scene.manager.get(), false, percent);
                for (const auto& row : rows) {
                    SCOPED_TRACE(std::to_string(percent) + " %, " + beforeNames[before] + ", back by " + row.What);
                    if (IsZoomed(f.Wnd()))
                        ASSERT_TRUE(Take(f.form.get(), wsNormal, rdCommand));
                    ASSERT_FALSE(IsZoomed(f.Wnd()));
                    if (maximised)
                        ASSERT_TRUE(Take(f.form.get(), wsMaximized,
                                         before == bfMaximisedByCommand ? rdCommand : rdWindowState));
                    ASSERT_TRUE(Take(f.form.get(), wsMinimized, rdCommand));
                    ASSERT_TRUE(IsIconic(f.Wnd()));
                    ASSERT_TRUE(row.Back(f, maximised));
                    ASSERT_FALSE(IsIconic(f.Wnd()));
                    EXPECT_EQ(IsZoomed(f.Wnd()) != FALSE, maximised);
                    const COLORREF caption = CaptionPixel(f.Wnd());
                    EXPECT_TRUE(SkinCaption(caption)) << "caption #" << std::hex << caption;
                    const TPlace got = PlaceOf(f.provider);
                    EXPECT_TRUE(got == fresh[maximised]) << got.Describe() << " against " << fresh[maximised].Describe();
                }
            }
        }
        LibraryMetrics = metrics;
    }
}

// Maximised by any road, a form sits where the skin's maximised title puts
// it: its frame outside the work area by the system's frame width a on
// three sides, its top t - a below the work area's, t the maximised title
// (28, 42 at 150 %) less the system's caption and 4; its client and its
// border window as on a form maximised by its own system command.
TEST(WindowStateRoads, MaximisedByAnyRoadAFormSitsBelowTheMaximisedTitle)
{
    const struct {
        const char* What;
        bool MDI;
        void (*Maximise)(TRoadForm& F);
    } rows[] = {
        {"the system command", false, [](TRoadForm& F) { Take(F.form.get(), wsMaximized, rdCommand); }},
        {"WindowState", false, [](TRoadForm& F) { Take(F.form.get(), wsMaximized, rdWindowState); }},
        {"WindowState from minimised", false,
         [](TRoadForm& F) {
             Take(F.form.get(), wsMinimized, rdCommand);
             Take(F.form.get(), wsMaximized, rdWindowState);
         }},
        {"ShowWindow", false, [](TRoadForm& F) { Take(F.form.get(), wsMaximized, rdShowWindow); }},
        {"ShowWindow from another thread", false,
         [](TRoadForm& F) { Take(F.form.get(), wsMaximized, rdOtherThread); }},
        {"ShowWindow from another program", false,
         [](TRoadForm& F) { Take(F.form.get(), wsMaximized, rdOtherProgram); }},
        {"the task bar's system command", false, [](TRoadForm& F) { Take(F.form.get(), wsMaximized, rdTaskBar); }},
        {"shown with WindowState set while hidden", false,
         [](TRoadForm& F) {
             F.form->Hide();
             testing_support::PumpMessages();
             F.form->SetWindowState(wsMaximized);
             F.form->Show();
             testing_support::PumpMessages();
         }},
        {"shown by ShowWindow while hidden", false,
         [](TRoadForm& F) {
             F.form->Hide();
             testing_support::PumpMessages();
             ShowWindow(F.Wnd(), SW_SHOWMAXIMIZED);
             testing_support::PumpMessages();
         }},
        {"MDI parent, the system command", true, [](TRoadForm& F) { Take(F.form.get(), wsMaximized, rdCommand); }},
        {"MDI parent, WindowState", true, [](TRoadForm& F) { Take(F.form.get(), wsMaximized, rdWindowState); }},
        {"MDI parent, by the platform with its maximised child", true,
         [](TRoadForm& F) {
             SendMessageW(F.child->GetHandle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
             testing_support::PumpMessages();
             SendMessageW(F.child->GetHandle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
             testing_support::PumpMessages();
         }},
    };
    const TLibraryMetrics metrics = LibraryMetrics;
    for (const auto& [percent, mode, title] : {std::tuple{100, smOldMode, 28}, std::tuple{150, sm150, 42}}) {
        {
            TFrameScene scene(true);
            scene.manager->Options.SetScaleMode(mode);
            testing_support::PumpMessages();
            const TPlace fresh[] = {FreshPlace(scene.manager.get(), false, true, false, percent),
                                    FreshPlace(scene.manager.get(), true, true, false, percent)};
            for (const auto& row : rows) {
                SCOPED_TRACE(std::to_string(percent) + " %, " + row.What);
                TRoadForm f(scene.manager.get(), row.MDI, percent);
                row.Maximise(f);
                ASSERT_TRUE(IsZoomed(f.Wnd()));
                ASSERT_TRUE(IsWindowVisible(f.Wnd()));
                TRect work;
                GetFormWorkArea(f.form.get(), work);
                const int a = GetSystemMetrics(SM_CXFRAME);
                const int t = std::max(0, title - GetSystemMetrics(SM_CYCAPTION) - 4);
                const RECT want{work.left - a, work.top + t - a, work.right + a, work.bottom + a};
                EXPECT_EQ(Corners(WindowRectOf(f.Wnd())), Corners(want));
                const TPlace got = PlaceOf(f.provider);
                EXPECT_TRUE(got.border) << got.Describe();
                EXPECT_TRUE(got == fresh[row.MDI]) << got.Describe() << " against " << fresh[row.MDI].Describe();
            }
        }
        LibraryMetrics = metrics;
    }
}

// ---------------------------------------------------------------------------
// Seeded random sequences of window-state changes by every road, over a
// skinned form and a skinned MDI parent (its child maximised and restored,
// the parent maximised by the platform through its maximised child), at
// 100 and 150 %: after each step every form is checked against the state the
// steps lead to, and a form on the screen against a fresh one brought into
// the same state by the system command (where it sits, its client, its
// border window shown and where against it); a hidden or minimised form
// shows no window of its own. A failing sequence is cut down to the fewest
// of its steps that still fail, and the failure names them. The suite runs
// the seeds below; TAVELIN_STATE_SEEDS=<first>:<count> runs others instead
// (the long run: 1:50).
namespace {

enum TShown { shNormal, shMinimised, shMaximised };
const char* const ShownNames[] = {"normal", "minimised", "maximised"};

// The state a form must be in after the steps so far.
struct TFormModel {
    bool mdi = false;
    bool visible = true;
    TShown shown = shNormal;
    bool restoresMaximised = false;   // minimised from maximised
    bool childMaximised = false;      // of the MDI parent
};

struct TSceneModel {
    std::vector<TFormModel> forms;
    int percent = 100;
};

// acChild maximises or restores the MDI parent's child; acThroughChild
// maximises its maximised child again, which the platform hands on to the
// parent.
enum TAction { acHide, acShow, acShowAs, acMinimise, acMaximise, acRestore, acChild, acThroughChild, acScale };

struct TStateStep {
    int form = -1;
    TAction action = acScale;
    TRoad road = rdCommand;
    TShown as = shNormal;   // acShowAs: the state WindowState gives the hidden form

    std::string Describe(const TSceneModel& M) const
    {
        if (action == acScale)
            return M.percent == 100 ? "scaled to 150 %" : "scaled back to 100 %";
        std::string what = M.forms[form].mdi ? "MDI parent " : "form ";
        switch (action) {
        case acHide: return what + "hidden";
        case acShow: return what + "shown";
        case acShowAs: return what + "shown " + ShownNames[as] + " by WindowState";
        case acMinimise: return what + "minimised by " + RoadNames[road];
        case acMaximise: return what + "maximised by " + RoadNames[road];
        case acRestore: return what + "restored by " + RoadNames[road];
        case acChild:
            return what + (M.forms[form].childMaximised ? "with its child restored" : "with its child maximised");
        case acThroughChild: return what + "maximised through its maximised child";
        default: return what;
        }
    }
};

// The model after the step, or nothing where the step does not apply.
std::optional<TSceneModel> After(const TSceneModel& M, const TStateStep& S)
{
    TSceneModel next = M;
    if (S.action == acScale) {
        next.percent = M.percent == 100 ? 150 : 100;
        return next;
    }
    if (S.form < 0 || S.form >= static_cast<int>(M.forms.size()))
        return std::nullopt;
    TFormModel& f = next.forms[S.form];
    const TShown back = f.restoresMaximised ? shMaximised : shNormal;
    switch (S.action) {
    case acHide:
        if (!f.visible)
            return std::nullopt;
        f.visible = false;
        break;
    case acShow:
        if (f.visible)
            return std::nullopt;
        f.visible = true;
        break;
    case acShowAs:
        if (f.visible)
            return std::nullopt;
        f.visible = true;
        if (S.as == shMinimised && f.shown != shMinimised)
            f.restoresMaximised = f.shown == shMaximised;
        // Shown normal, a minimised window comes back as it was before.
        f.shown = S.as == shNormal && f.shown == shMinimised ? back : S.as;
        break;
    case acMinimise:
        if (!f.visible || f.shown == shMinimised)
            return std::nullopt;
        f.restoresMaximised = f.shown == shMaximised;
        f.shown = shMinimised;
        break;
    case acMaximise:
        if (!f.visible || f.shown == shMaximised)
            return std::nullopt;
        f.shown = shMaximised;
        break;
    case acRestore:
        if (!f.visible || f.shown == shNormal)
            return std::nullopt;
        f.shown = f.shown == shMinimised ? back : shNormal;
        break;
    case acChild:
        if (!f.mdi || !f.visible || f.shown == shMinimised)
            return std::nullopt;
        f.childMaximised = !f.childMaximised;
        break;
    case acThroughChild:
        if (!f.mdi || !f.visible || f.shown != shNormal || !f.childMaximised)
            return std::nullopt;
        f.shown = shMaximised;
        break;
    case acScale: break;
    }
    return next;
}

// A step that applies to the scene as the model has it.
TStateStep RandomStateStep(const TSceneModel& M, TSeededSteps& Gen)
{
    if (Gen.Next(12) == 0)
        return TStateStep{};
    const int form = static_cast<int>(Gen.Next(static_cast<uint32_t>(M.forms.size())));
    std::vector<TStateStep> possible;
    auto offer = [&](const TStateStep& S) {
        if (After(M, S))
            possible.push_back(S);
    };
    offer({form, acHide});
    offer({form, acShow});
    for (const TShown as : {shNormal, shMinimised, shMaximised})
        offer({form, acShowAs, rdWindowState, as});
    for (const TAction action : {acMinimise, acMaximise, acRestore})
        for (const TRoad road : AllRoads)
            offer({form, action, road});
    offer({form, acChild});
    offer({form, acThroughChild});
    if (possible.empty())
        return TStateStep{};
    return possible[Gen.Next(static_cast<uint32_t>(possible.size()))];
}

struct TSeqScene {
    TFrameScene scene{true};
    std::vector<std::unique_ptr<TRoadForm>> forms;
    TSceneModel model;

    TSeqScene() : model(Start())
    {
        for (const TFormModel& m : model.forms)
            forms.push_back(std::make_unique<TRoadForm>(scene.manager.get(), m.mdi));
    }
    // A shown normal form and a shown normal MDI parent whose child is not
    // maximised.
    static TSceneModel Start() { return TSceneModel{{TFormModel{false}, TFormModel{true}}, 100}; }
    TsSkinManager* Manager() const { return scene.manager.get(); }
    void Apply(const TStateStep& S)
    {
        if (S.action == acScale) {
            Manager()->Options.SetScaleMode(model.percent == 100 ? sm150 : smOldMode);
            testing_support::PumpMessages();
            return;
        }
        TRoadForm& f = *forms[S.form];
        const TFormModel& m = model.forms[S.form];
        const TWindowState states[] = {wsNormal, wsMinimized, wsMaximized};
        switch (S.action) {
        case acHide: f.form->Hide(); break;
        case acShow: f.form->Show(); break;
        case acShowAs:
            f.form->SetWindowState(states[S.as]);
            f.form->Show();
            break;
        case acMinimise: Take(f.form.get(), wsMinimized, S.road); break;
        case acMaximise: Take(f.form.get(), wsMaximized, S.road); break;
        case acRestore: Take(f.form.get(), wsNormal, S.road); break;
        case acChild:
            SendMessageW(f.child->GetHandle(), WM_SYSCOMMAND, m.childMaximised ? SC_RESTORE : SC_MAXIMIZE, 0);
            break;
        case acThroughChild: SendMessageW(f.child->GetHandle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0); break;
        case acScale: break;
        }
        testing_support::PumpMessages();
    }
};

using TPlaceKey = std::tuple<bool, TShown, bool, int>;
using TFreshPlaces = std::map<TPlaceKey, TPlace>;

// Where a fresh form of the model's kind sits in its state.
const TPlace& FreshPlace(TSeqScene& S, const TFormModel& M, TFreshPlaces& Cache)
{
    const TPlaceKey key{M.mdi, M.shown, M.mdi && M.childMaximised, S.model.percent};
    auto found = Cache.find(key);
    if (found == Cache.end())
        found = Cache.emplace(key, FreshPlace(S.Manager(), M.mdi, M.shown == shMaximised, M.mdi && M.childMaximised,
                                              S.model.percent))
                    .first;
    return found->second;
}

// What differs of the form from the model and a fresh form; empty when
// nothing does.
std::string Mismatch(TSeqScene& S, size_t Index, TFreshPlaces& Cache)
{
    const TFormModel& m = S.model.forms[Index];
    TRoadForm& f = *S.forms[Index];
    HWND wnd = f.Wnd();
    std::ostringstream out;
    const bool visible = IsWindowVisible(wnd) != FALSE;
    const TShown shown = IsIconic(wnd) ? shMinimised : IsZoomed(wnd) ? shMaximised : shNormal;
    if (visible != m.visible || (visible && shown != m.shown))
        out << (visible ? ShownNames[shown] : "hidden") << " where it should be "
            << (m.visible ? ShownNames[m.shown] : "hidden");
    else if (m.mdi && (IsZoomed(f.child->GetHandle()) != FALSE) != m.childMaximised)
        out << "its child " << (m.childMaximised ? "not maximised" : "maximised");
    else if (!visible || shown == shMinimised) {
        if (!OwnedShown(wnd).empty())
            out << "a window of its own on the screen: " << PlaceOf(f.provider).Describe();
    } else {
        const TPlace fresh = FreshPlace(S, m, Cache), got = PlaceOf(f.provider);
        if (!(got == fresh))
            out << got.Describe() << " against a fresh form's " << fresh.Describe();
    }
    const std::string what = out.str();
    return what.empty() ? what : std::string(m.mdi ? "MDI parent " : "form ") + what;
}

// The steps in a fresh scene, each checked; steps that do not apply where
// they come are left out. The first mismatch, with the steps that were
// taken up to it; nothing when there is none.
struct TRunResult {
    std::vector<TStateStep> taken;
    std::string mismatch;
};

TRunResult RunStateSteps(const std::vector<TStateStep>& Steps, TFreshPlaces& Cache)
{
    const TLibraryMetrics metrics = LibraryMetrics;
    TRunResult result;
    {
        TSeqScene s;
        std::vector<std::string> described;
        for (const TStateStep& step : Steps) {
            const std::optional<TSceneModel> next = After(s.model, step);
            if (!next)
                continue;
            described.push_back(step.Describe(s.model));
            s.Apply(step);
            s.model = *next;
            result.taken.push_back(step);
            for (size_t i = 0; i < s.forms.size() && result.mismatch.empty(); ++i)
                result.mismatch = Mismatch(s, i, Cache);
            if (!result.mismatch.empty()) {
                std::ostringstream out;
                for (size_t i = 0; i < described.size(); ++i)
                    out << "\n  " << i + 1 << ". " << described[i];
                result.mismatch += " after" + out.str();
                break;
            }
        }
    }
    LibraryMetrics = metrics;
    return result;
}

// The fewest of the steps that still fail: the steps after the failing one
// go, then every step whose leaving out keeps a failure, until none does.
TRunResult Shrunk(TRunResult Failed, TFreshPlaces& Cache)
{
    constexpr int MaxRuns = 150;
    int runs = 0;
    for (bool progress = true; progress && runs < MaxRuns;) {
        progress = false;
        for (size_t i = Failed.taken.size(); i-- > 0 && runs < MaxRuns;) {
            std::vector<TStateStep> fewer = Failed.taken;
            fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
            ++runs;
            TRunResult again = RunStateSteps(fewer, Cache);
            if (!again.mismatch.empty()) {
                Failed = std::move(again);
                progress = true;
                i = std::min(i, Failed.taken.size());
            }
        }
    }
    return Failed;
}

std::vector<uint32_t> StateSeeds()
{
    // Seeds whose 30 steps, together, take each form by every road to and
    // from the minimised and maximised states, hide it and show it again in
    // each way, maximise the MDI parent through its child and change the
    // scale (found by running the generator alone over the seeds up to
    // 20,000).
    return SeedsToRun("TAVELIN_STATE_SEEDS", {10442, 4961, 400, 11});
}

} // namespace

TEST(WindowStateRoads, SeededRoadSequencesLeaveEveryFormAsAFreshOne)
{
    constexpr int StepsPerSequence = 30;
    TFreshPlaces fresh;
    for (const uint32_t seed : StateSeeds()) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The steps are drawn as the model goes, so that each applies.
        TSeededSteps gen{seed};
        TSceneModel model = TSeqScene::Start();
        std::vector<TStateStep> steps;
        for (int i = 0; i < StepsPerSequence; ++i) {
            steps.push_back(RandomStateStep(model, gen));
            model = *After(model, steps.back());
        }
        const TRunResult run = RunStateSteps(steps, fresh);
        if (!run.mismatch.empty())
            ADD_FAILURE() << "seed " << seed << ": " << Shrunk(run, fresh).mismatch;
    }
}

// With the platform's own borders on maximised forms, a form maximised by
// any road keeps no border window and sits as the platform places it: its
// frame outside the work area by the frame width a on every side.
TEST(WindowStateRoads, MaximisedByAnyRoadWithNativeBordersAFormSitsAsThePlatformPlacesIt)
{
    TFrameScene scene(true);
    scene.manager->Options.NativeBordersMaximized = true;
    for (const TRoad road : {rdCommand, rdWindowState, rdShowWindow, rdOtherThread}) {
        SCOPED_TRACE(RoadNames[road]);
        TRoadForm f(scene.manager.get(), false);
        ASSERT_TRUE(PlaceOf(f.provider).border);
        ASSERT_TRUE(Take(f.form.get(), wsMaximized, road));
        ASSERT_TRUE(IsZoomed(f.Wnd()));
        TRect work;
        GetFormWorkArea(f.form.get(), work);
        const int a = GetSystemMetrics(SM_CXFRAME);
        const RECT want{work.left - a, work.top - a, work.right + a, work.bottom + a};
        EXPECT_EQ(Corners(WindowRectOf(f.Wnd())), Corners(want));
        EXPECT_FALSE(PlaceOf(f.provider).border);
        EXPECT_TRUE(OwnedShown(f.Wnd()).empty());
    }
}
