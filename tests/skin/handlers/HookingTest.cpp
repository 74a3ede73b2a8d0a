// Hooking a handler into real windows and out again: a class-library list
// box, a bare "LISTBOX" window and a provider form. The handler sees
// messages first; unhooking gives back what it replaced; a subclass put on
// top after the handler keeps working after unhooking and after the handler
// is freed; a destroyed bare scroll handler passes WM_NCDESTROY on; pointer
// commands from another thread are refused.
#include "SkinnedControls.h"
#include "acSBUtils.h"
#include "OwnMessages.h"
#include <thread>

using namespace skinned_controls;

namespace {

// The spy under or over a bare window's handler: counts what reaches it.
struct TSpyCounts {
    // Counts everything SpyProc forwards; the marked WM_PAINT returns before this counter is
    // touched.
    int Messages = 0;
    int NcDestroys = 0;
    int UiStates = 0;
    int Commands = 0;
};
// One file-wide set of counters and one SpyNext slot serve every spied window, so only one window
// can be spied on at a time. A second InstallSpy would overwrite the first window's forwarding
// address.
TSpyCounts Spy;
WNDPROC SpyNext = nullptr;

// A WM_PAINT with this made-up DC is answered by the window's own code with
// PaintAnswer, so that what the handler returns for WM_PRINT can be told apart.
constexpr WPARAM MarkedDC = 0x5A50;
constexpr LRESULT PaintAnswer = 0x7E57;
// Written by whichever paint code answers the marked WM_PAINT: SpyProc for a bare window, the
// replaced WindowProc for a control. The print test zeroes it per window, so a value left by the
// previous one cannot pass for a new one.
LPARAM PaintLParam = 0;

LRESULT CALLBACK SpyProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    // Must return before the forwarding call: MarkedDC is a bare number, not a device context, and
    // the list box's own paint code would try to draw on it.
    if (Msg == WM_PAINT && WParam == MarkedDC) {
        PaintLParam = LParam;
        return PaintAnswer;
    }
    ++Spy.Messages;
    if (Msg == WM_NCDESTROY)
        ++Spy.NcDestroys;
    if (Msg == WM_UPDATEUISTATE)
        ++Spy.UiStates;
    if (Msg == SkinCommandMessage)
        ++Spy.Commands;
    // CallWindowProcW is needed instead of a direct call, because the value SetWindowLongPtrW
    // returned may be a handle that only this function can resolve.
    return CallWindowProcW(SpyNext, Wnd, Msg, WParam, LParam);
}

// Puts SpyProc on top of whatever procedure the window has now. Called before a handler's Create,
// it leaves the spy underneath, so the counters show what the handler let through.
void InstallSpy(HWND Wnd)
{
    // Clears counts left by an earlier window, so that tests can compare against absolute numbers
    // such as 0 or 1.
    Spy = TSpyCounts();
    SpyNext = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SpyProc)));
}

// Sends one skin command and returns the window's answer. The command number travels packed in
// WParam, and LParam carries its argument, or 0 where a command takes none.
LRESULT Command(HWND Wnd, int Cmd, LPARAM LParam = 0)
{
    return SendOwnMessage(Wnd, SkinCommandMessage, SkinCommandWParam(Cmd), LParam);
}

enum TWindowKind { wkControl, wkBare, wkProviderForm };

struct THookCase {
    // Serves two purposes: it describes the case, and the suite's name generator at the end builds
    // the test's name from its letters and digits.
    const char* Name;
    TWindowKind Kind;
};

const THookCase HookCases[] = {
    {"class-library list box", wkControl},
    {"bare LISTBOX window", wkBare},
    {"provider form", wkProviderForm},
};

// One window of a kind with a handler of the base kind hooked into it.
struct THookedWindow {
    // Held by reference, so the scene must outlive this object; its form is the parent of the list
    // box and the bare window.
    TControlsScene& Scene;
    TWindowKind Kind;
    // Of List, Bare and Form, just the one matching Kind is set. Wnd and the destructor rely on
    // the others staying null.
    TListBox* List = nullptr;
    HWND Bare = nullptr;
    TOwned<TForm> Form;
    TOwned<TsSkinProvider> Provider;
    // Owned here. It keeps pointing at the object after an unhook that does not free it, and a
    // test may free it early with FreeAndNil, in which case the destructor finds null.
    TacMainWnd* Handler = nullptr;
    // Counts what reaches the control's method under the handler.
    int MethodCommands = 0;

    // Builds the window first, then the counting layer for the two list box kinds, and hooks the
    // handler last. That order puts the counters below the handler, so they count only what it
    // passes on.
    THookedWindow(TControlsScene& S, TWindowKind K) : Scene(S), Kind(K)
    {
        TacSkinParams params;
        params.SkinSection = L"PANEL";
        // Stays null for the two list box kinds. The provider form hands over the provider's own
        // data, so that handler and provider work on one object.
        TsCommonData* data = nullptr;
        HWND wnd = nullptr;
        switch (Kind) {
        case wkControl: {
            List = New<TListBox>(Scene.form.get());
            List->SetParent(Scene.form.get());
            List->SetBounds(10, 10, 100, 80);
            // The window is created before WindowProc is replaced, so its creation messages still
            // run through the original method.
            List->HandleNeeded();
            TWndMethod old = List->WindowProc;
            // The lambda keeps a copy of the old method and a raw pointer to this object. The list
            // must therefore be gone before this object is, which the destructor sees to, and a
            // THookedWindow must not be copied or moved.
            List->WindowProc = [this, old](TMessage& M) {
                if (M.Msg == SkinCommandMessage)
                    ++MethodCommands;
                // Does for a control what SpyProc does for a bare window: records LParam, gives
                // the fixed answer and keeps the made-up DC away from the real paint code.
                if (M.Msg == WM_PAINT && M.WParam == MarkedDC) {
                    PaintLParam = M.LParam;
                    M.Result = PaintAnswer;
                    return;
                }
                old(M);
            };
            params.Control = List;
            wnd = List->GetHandle();
            break;
        }
        case wkBare:
            Bare = CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 80,
                                   Scene.form->GetHandle(), nullptr, GetModuleHandleW(nullptr), nullptr);
            // Has to come before Handler->Create. Installed afterwards, the spy would sit above
            // the handler and count messages the handler is meant to stop.
            InstallSpy(Bare);
            wnd = Bare;
            break;
        case wkProviderForm:
            Form.reset(New<TForm>(nullptr));
            Form->SetBounds(150, 150, 200, 150);
            Provider.reset(New<TsSkinProvider>(Form.get()));
            Form->HandleNeeded();
            data = Provider->FCommonData;
            wnd = Form->GetHandle();
            break;
        }
        Handler = new TacMainWnd();
        Handler->Create(wnd, true, params, Scene.manager.get(), data);
    }
    // Takes things down in dependency order: the handler while its window still exists, then the
    // control, then the provider ahead of the form it was made for, and the bare window last.
    ~THookedWindow()
    {
        FreeAndNil(Handler);
        // The control goes while every subclass in its chain still exists.
        if (List)
            List->Free();
        Provider.reset();
        Form.reset();
        if (Bare)
            DestroyWindow(Bare);
    }
    // Works with or without a handler: while one exists its CtrlHandle is used, and once Handler
    // is null the handle comes from whichever window was built.
    HWND Wnd() const { return Handler ? Handler->CtrlHandle : List ? List->GetHandle() : Bare ? Bare : Form->GetHandle(); }
    // The slot a later subclass can replace. Null means a bare window, which has no method and
    // must be subclassed through its window procedure; InstallLater branches on that.
    TWndMethod* Method() { return Kind == wkControl ? &List->WindowProc : Kind == wkProviderForm ? &Form->WindowProc : nullptr; }
};

// A later subclass: counts and passes on.
struct TLaterSubclass {
    int Seen = 0;
    // Used only when a WindowProc method was replaced. For a bare window the previous procedure is
    // kept in LaterNext instead.
    TWndMethod Old;
};
// LaterProc gets no user data, so it finds its counter through this pointer. While it is null,
// messages are forwarded uncounted, which lets the window outlive the counter's use.
TLaterSubclass* LaterBare = nullptr;
WNDPROC LaterNext = nullptr;
LRESULT CALLBACK LaterProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (LaterBare)
        ++LaterBare->Seen;
    return CallWindowProcW(LaterNext, Wnd, Msg, WParam, LParam);
}

// Puts a second layer above the handler, by the method for a control or form and by the window
// procedure for a bare window. Later is kept by address, so it must outlive the messages that
// still pass through this layer.
void InstallLater(THookedWindow& W, TLaterSubclass& Later)
{
    if (TWndMethod* slot = W.Method()) {
        Later.Old = *slot;
        // The lambda captures this plain pointer and calls Old through it, so the subclass object
        // itself must stay where it is, not just its counter.
        TLaterSubclass* later = &Later;
        *slot = [later](TMessage& M) {
            ++later->Seen;
            later->Old(M);
        };
    } else {
        LaterBare = &Later;
        LaterNext = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(W.Bare, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LaterProc)));
    }
}

class HookingTest : public testing::TestWithParam<THookCase> {
protected:
    // A fixture member, so each test gets a fresh scene, and it outlives the THookedWindow local
    // to the test body.
    TControlsScene scene{"Controls"};
};

} // namespace

TEST_P(HookingTest, HandlerSeesMessagesFirstAndUnhookingGivesBack)
{
    THookedWindow w(scene, GetParam().Kind);
    const HWND wnd = w.Wnd();
    // The handler answers this query with its own address, which lets a test tell exactly which
    // handler, if any, is reached through the window.
    EXPECT_EQ(Command(wnd, SKC_QUERY_HANDLER), reinterpret_cast<LRESULT>(w.Handler));
    EXPECT_EQ(Command(wnd, SKC_QUERY_HANDLED), 1);
    // Handled alone: the control's own handling never saw the two commands.
    if (GetParam().Kind == wkControl)
        EXPECT_EQ(w.MethodCommands, 0);
    if (GetParam().Kind == wkBare)
        EXPECT_EQ(Spy.Commands, 0);
    // A copy goes to the unhook call, because that call can write to its pointer argument, as the
    // freeing test further down shows. w.Handler stays valid for the checks and for the
    // destructor.
    TacMainWnd* handler = w.Handler;
    UnhookWndHandler(wnd, false, false, handler);
    EXPECT_TRUE(w.Handler->Destroyed);
    EXPECT_NE(Command(wnd, SKC_QUERY_HANDLER), reinterpret_cast<LRESULT>(w.Handler));
    // Nothing was put on top of the handler, so the procedure it replaced can be restored exactly:
    // the spy is the window's procedure again.
    if (GetParam().Kind == wkBare)
        EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd, GWLP_WNDPROC)), &SpyProc);
    // Before unhooking, this count was 0. Now nothing stops the command above the control's
    // method, so it must have risen.
    if (GetParam().Kind == wkControl) {
        Command(wnd, SKC_QUERY_HANDLER);
        EXPECT_GE(w.MethodCommands, 1);
    }
}

TEST_P(HookingTest, LaterSubclassKeepsWorkingAfterUnhookAndFree)
{
    // Declared before w, so it is destroyed after it. The messages of w's teardown still run
    // through the lambda that points here.
    TLaterSubclass later;
    THookedWindow w(scene, GetParam().Kind);
    const HWND wnd = w.Wnd();
    InstallLater(w, later);
    TacMainWnd* handler = w.Handler;
    UnhookWndHandler(wnd, false, false, handler);
    // The later layer still holds the handler's step as its next one, so the handler cannot be
    // taken out of the chain and is not marked as destroyed.
    EXPECT_FALSE(w.Handler->Destroyed);
    // Still in the chain under the later subclass: still answering.
    EXPECT_EQ(Command(wnd, SKC_QUERY_HANDLER), reinterpret_cast<LRESULT>(w.Handler));
    // The address is saved as a plain number, because FreeAndNil clears w.Handler and the check
    // below still needs the old value to compare with.
    const LRESULT freed = reinterpret_cast<LRESULT>(w.Handler);
    FreeAndNil(w.Handler);
    // Taken after the free, so the final comparison counts only messages that passed through the
    // freed handler's place.
    const int seen = later.Seen;
    // The freed handler's place forwards: the window works as before.
    EXPECT_NE(Command(wnd, SKC_QUERY_HANDLER), freed);
    // Adding and counting strings needs the real list box code at the bottom of the chain: two
    // adds to a new, empty list must give 2. A form has no such messages, so setting its text
    // stands for the same check.
    if (w.Kind != wkProviderForm) {
        SendMessageW(wnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"one"));
        SendMessageW(wnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"two"));
        EXPECT_EQ(SendMessageW(wnd, LB_GETCOUNT, 0, 0), 2);
    } else
        EXPECT_TRUE(SetWindowTextW(wnd, L"still here"));
    EXPECT_GT(later.Seen, seen);
    // The pointer is file-wide while later is local, so it is cleared before the test ends.
    // LaterProc stays on the bare window and forwards uncounted during w's teardown.
    LaterBare = nullptr;
}

TEST_P(HookingTest, BaseEdgeCases)
{
    THookedWindow w(scene, GetParam().Kind);
    const HWND wnd = w.Wnd();
    // WM_UPDATEUISTATE never reaches the window's own handling.
    if (GetParam().Kind == wkBare) {
        SendMessageW(wnd, WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
        EXPECT_EQ(Spy.UiStates, 0);
    }
    // SKC_SET_SECTION without a name answers 0 and changes nothing.
    const String section = w.Handler->SkinData->GetSkinSection();
    EXPECT_EQ(Command(wnd, SKC_SET_SECTION, 0), 0);
    EXPECT_EQ(w.Handler->SkinData->GetSkinSection(), section);
    // Only while the manager is active does the handler answer command 7.
    scene.manager->SetActive(false);
    // A baseline is needed because earlier commands may already have been counted. For the
    // provider form this reads MethodCommands, which nothing increments there and which is not
    // checked.
    const int before = GetParam().Kind == wkBare ? Spy.Commands : w.MethodCommands;
    // With the manager off, the query falls through to the window's own code, so the matching
    // counter goes up by exactly one.
    Command(wnd, SKC_QUERY_HANDLED);
    if (GetParam().Kind == wkBare)
        EXPECT_EQ(Spy.Commands, before + 1);
    if (GetParam().Kind == wkControl)
        EXPECT_EQ(w.MethodCommands, before + 1);
    scene.manager->SetActive(true);
}

// Each command the base answers alone stops there; the rest reach the
// window's own handling after the handler's step, whose effect shows.
// (The provider form's own method cannot be counted under the provider.)
TEST(Hooking, TheBaseCommandsAnswerOrPassAsTheirRowsSay)
{
    TControlsScene scene("Controls");
    for (TWindowKind kind : {wkControl, wkBare}) {
        SCOPED_TRACE(kind);
        THookedWindow w(scene, kind);
        const HWND wnd = w.Wnd();
        TsCommonData* data = w.Handler->SkinData;
        // Picks the counter that lies under the handler for this kind, so the rows can be written
        // once for both windows.
        const auto ownCount = [&] { return kind == wkBare ? Spy.Commands : w.MethodCommands; };
        const LPARAM manager = reinterpret_cast<LPARAM>(scene.manager.get());
        // Any value different from the manager's address will do; it plays the part of a message
        // meant for the windows of some other manager.
        const LPARAM otherManager = manager + 8;
        // Not a real device context. The rows only compare the stored value, and the row after it
        // clears it again, so those two rows must stay in this order.
        const HDC printDC = reinterpret_cast<HDC>(0x5A5A0);
        struct TRow {
            const char* Name;
            int Cmd;
            LPARAM LParam;
            // Puts the data into the state opposite to the one Check expects where a change is
            // tested. Repaint, for example, starts with FUpdating true and must end with false, so
            // a command that did nothing would show.
            std::function<void()> Before;
            // True means the command also reaches the window's own handling, so ownCount rises by
            // one; false means it stays as it was.
            bool Passes;
            // Gets the command's answer, and may be empty when only the passing on matters, as in
            // the row with nothing waiting.
            std::function<void(LRESULT)> Check;
        };
        const TRow rows[] = {
            {"updating asked, updating", SKC_QUERY_UPDATING, 0, [&] { data->FUpdating = true; }, false,
             [&](LRESULT r) { EXPECT_EQ(r, 1); }},
            {"updating asked, not updating", SKC_QUERY_UPDATING, 0, [&] { data->FUpdating = false; }, false,
             [&](LRESULT r) { EXPECT_EQ(r, 0); }},
            {"skin data asked", SKC_QUERY_SKIN_DATA, 0, nullptr, false,
             [&](LRESULT r) { EXPECT_EQ(r, reinterpret_cast<LRESULT>(data)); }},
            {"application asked", SKC_QUERY_APPLICATION, 0, nullptr, false,
             [&](LRESULT r) { EXPECT_EQ(r, reinterpret_cast<LRESULT>(Application)); }},
            {"colour asked: the window has none, the skin answers", SKC_QUERY_COLOR, 0, nullptr, true,
             [&](LRESULT r) { EXPECT_EQ(r, static_cast<LRESULT>(data->BackgroundColor(0, wnd))); }},
            {"printing set", SKC_SET_PRINTING, reinterpret_cast<LPARAM>(printDC), nullptr, true,
             [&](LRESULT) {
                 EXPECT_TRUE(data->CtrlSkinState & 0x200);
                 EXPECT_EQ(data->PrintDC, printDC);
             }},
            {"printing cleared", SKC_SET_PRINTING, 0, nullptr, true,
             [&](LRESULT) {
                 EXPECT_FALSE(data->CtrlSkinState & 0x200);
                 EXPECT_EQ(data->PrintDC, nullptr);
             }},
            {"repaint from its manager", SKC_REPAINT_SKIN, manager, [&] { data->FUpdating = true; }, false,
             [&](LRESULT) {
                 EXPECT_FALSE(data->FUpdating);
                 EXPECT_TRUE(data->BGChanged);
             }},
            {"repaint from another manager", SKC_REPAINT_SKIN, otherManager, [&] { data->FUpdating = true; }, true,
             [&](LRESULT) { EXPECT_TRUE(data->FUpdating); }},
            {"update finished while updating", SKC_UPDATE_FINISHED, 0, [&] { data->FUpdating = true; }, false,
             [&](LRESULT) { EXPECT_FALSE(data->FUpdating); }},
            {"update finished, nothing waiting", SKC_UPDATE_FINISHED, 0, [&] { data->FUpdating = false; }, true,
             nullptr},
            {"skin loaded from its manager", SKC_SKIN_LOADED, manager, [&] { data->BGChanged = false; }, true,
             [&](LRESULT) { EXPECT_TRUE(data->BGChanged); }},
            {"skin loaded from another manager", SKC_SKIN_LOADED, otherManager, [&] { data->BGChanged = false; },
             true, [&](LRESULT) { EXPECT_FALSE(data->BGChanged); }},
        };
        for (const TRow& row : rows) {
            SCOPED_TRACE(row.Name);
            if (row.Before)
                row.Before();
            // Read after Before has run and just ahead of the command, so the difference belongs
            // to this one command.
            const int before = ownCount();
            const LRESULT answer = Command(wnd, row.Cmd, row.LParam);
            EXPECT_EQ(ownCount(), before + (row.Passes ? 1 : 0));
            if (row.Check)
                row.Check(answer);
        }
        // A row can leave an update pending, as the repaint from another manager does. This ends
        // it before the handler and window are taken down.
        data->FUpdating = false;
    }
}

TEST_P(HookingTest, PointerCommandsFromAnotherThreadAnswerZero)
{
    THookedWindow w(scene, GetParam().Kind);
    const HWND wnd = w.Wnd();
    const String section = w.Handler->SkinData->GetSkinSection();
    const wchar_t* name = L"SOLID";
    TacBGRequest request;
    // A recognisable colour, so that any write to the request by a refused command would show in
    // the check below.
    request.Color = 0x123456;
    // Starts at -1 because the expected refusal is 0; an answer that never arrived cannot be
    // mistaken for one.
    LRESULT setAnswer = -1, bgAnswer = -1;
    // A message sent from another thread is handled only when the window's own thread looks for
    // messages. Joining the sender straight away would leave both threads waiting for each other,
    // so this thread pumps until the second answer is in.
    std::thread sender([&] {
        setAnswer = SendOwnMessage(wnd, SkinCommandMessage, SkinCommandWParam(SKC_SET_SECTION),
                                 reinterpret_cast<LPARAM>(name));
        bgAnswer = SendOwnMessage(wnd, SkinCommandMessage, SkinCommandWParam(SKC_QUERY_BACKGROUND),
                                reinterpret_cast<LPARAM>(&request));
    });
    while (bgAnswer == -1) {
        // Sleeps until a message arrives, but for 10 ms at most, so the loop looks at the answer
        // again even when nothing comes in.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        testing_support::PumpMessages();
    }
    sender.join();
    EXPECT_EQ(setAnswer, 0);
    EXPECT_EQ(bgAnswer, 0);
    EXPECT_EQ(w.Handler->SkinData->GetSkinSection(), section);
    EXPECT_EQ(request.BgKind, bgNone);
    EXPECT_EQ(request.Color, 0x123456);
    // The same command sent by the library is answered.
    EXPECT_EQ(SendWndRequest(wnd, SKC_SET_SECTION, name), 1);
    // Shows that the earlier refusal was about the sender's thread: the same name is accepted here
    // and does change the section.
    EXPECT_EQ(w.Handler->SkinData->GetSkinSection(), L"SOLID");
}

// WM_PRINT goes to the window's own paint code as WM_PAINT with the same
// arguments, and its answer is WM_PAINT's.
TEST(Hooking, PrintAnswersWhatPaintAnswers)
{
    TControlsScene scene("Controls");
    for (TWindowKind kind : {wkControl, wkBare}) {
        SCOPED_TRACE(kind);
        THookedWindow w(scene, kind);
        // Without this, the bare window's round could pass on the value the control's round left
        // behind.
        PaintLParam = 0;
        EXPECT_EQ(SendMessageW(w.Wnd(), WM_PRINT, MarkedDC, PRF_CLIENT | PRF_NONCLIENT), PaintAnswer);
        EXPECT_EQ(PaintLParam, PRF_CLIENT | PRF_NONCLIENT);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, HookingTest, testing::ValuesIn(HookCases),
                         [](const testing::TestParamInfo<THookCase>& info) {
                             // Test names may not contain spaces or hyphens, so only letters and
                             // digits are kept: "class-library list box" becomes
                             // "classlibrarylistbox". Two cases whose names differ only in other
                             // characters would collide.
                             std::string name;
                             for (const char* c = info.param.Name; *c; ++c)
                                 if (isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

TEST(ScrollHandlerHooking, DestroyedBareHandlerPassesNcDestroyOn)
{
    TControlsScene scene("Controls");
    HWND wnd = CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10, 10, 100, 80,
                               scene.form->GetHandle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    InstallSpy(wnd);
    auto* handler = new TacScrollWnd();
    TacSkinParams params;
    params.SkinSection = L"PANEL";
    handler->Create(wnd, true, params, scene.manager.get(), nullptr);
    EXPECT_EQ(GetWndScrollHandler(wnd), handler);
    // The unhook call takes a reference to a TacMainWnd pointer, which a TacScrollWnd pointer
    // cannot bind to, hence this second pointer to the same object. It is also the one used to
    // free it at the end.
    TacMainWnd* h = handler;
    UnhookScrollWndHandler(wnd, false, false, h);
    EXPECT_TRUE(handler->Destroyed);
    DestroyWindow(wnd);
    // Exactly one: none would mean the message was swallowed on its way down, two that it was
    // forwarded twice.
    EXPECT_EQ(Spy.NcDestroys, 1);
    FreeAndNil(h);
}

TEST(ScrollHandlerHooking, FreeingPutsTheBareProcedureBackOnlyWhenOnTop)
{
    TControlsScene scene("Controls");
    HWND wnd = CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10, 10, 100, 80,
                               scene.form->GetHandle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    const auto original = GetWindowLongPtrW(wnd, GWLP_WNDPROC);
    TacMainWnd* handler = new TacScrollWnd();
    handler->Create(wnd, true, TacSkinParams(), scene.manager.get(), nullptr);
    // With the third argument's predecessor, the first flag, set to true, the handler is freed as
    // well as unhooked, and the caller's pointer is set to null.
    UnhookScrollWndHandler(wnd, true, false, handler);
    EXPECT_EQ(handler, nullptr);
    EXPECT_EQ(GetWindowLongPtrW(wnd, GWLP_WNDPROC), original);
    // With a subclass on top, the subclass stays and the window keeps working.
    handler = new TacScrollWnd();
    handler->Create(wnd, true, TacSkinParams(), scene.manager.get(), nullptr);
    TLaterSubclass later;
    LaterBare = &later;
    LaterNext = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LaterProc)));
    // Here the handler is not the top procedure. Writing the original back would cut out LaterProc
    // above it, so the window must keep LaterProc.
    UnhookScrollWndHandler(wnd, true, false, handler);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd, GWLP_WNDPROC)), &LaterProc);
    SendMessageW(wnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"one"));
    EXPECT_EQ(SendMessageW(wnd, LB_GETCOUNT, 0, 0), 1);
    EXPECT_GT(later.Seen, 0);
    // Destroyed while later is still alive and LaterBare still points to it, since the destruction
    // messages pass through LaterProc and are counted.
    DestroyWindow(wnd);
    LaterBare = nullptr;
}

TEST(HandlerSelection, FirstListWinsAndUnbuiltKindsGiveNoHandler)
{
    TControlsScene scene("Controls");
    // A class named in two lists gets the lower list's kind.
    scene.manager->ThirdLists(3)->Add(L"TTwice");
    scene.manager->ThirdLists(20)->Add(L"TTwice");
    EXPECT_EQ(FindThirdPartyKind(scene.manager.get(), L"TTwice"), 3);
    // Kinds count from 0, so a class found in no list has to be reported as -1.
    EXPECT_EQ(FindThirdPartyKind(scene.manager.get(), L"TNobody"), -1);
    EXPECT_STREQ(ThirdPartyHandlerClasses[20].Name, L"TacSBWnd");
    for (int kind = 0; kind < ThirdPartyKindCount; ++kind)
        if (!ThirdPartyHandlerClasses[kind].Factory)
            EXPECT_EQ(CreateThirdPartyHandler(kind, scene.form->GetHandle(), true, TacSkinParams(),
                                              scene.manager.get(), nullptr),
                      nullptr)
                << kind;
}

TEST(HandlerStartup, BindsTheScrollBarFunctionsByName)
{
    EXPECT_NE(acGetScrollBarInfo, nullptr);
    EXPECT_NE(acInitializeFlatSB, nullptr);
    EXPECT_NE(acUninitializeFlatSB, nullptr);
}

TEST(FormScrollHandler, ProviderMakesItsFormsBarsThroughTheHandlersUnit)
{
    TControlsScene scene("Controls");
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBounds(150, 150, 200, 150);
    TOwned<TsSkinProvider> provider(New<TsSkinProvider>(form.get()));
    form->HandleNeeded();
    const HWND wnd = form->GetHandle();
    // Assertions rather than expectations here: without a factory or an active skin, no handler
    // would be made and the later steps would have nothing to work on.
    ASSERT_NE(FormScrollHandlerFactory, nullptr);
    ASSERT_TRUE(provider->FCommonData->Skinned(false));
    provider->UpdateScrollHandler();
    ASSERT_NE(provider->ListSW, nullptr);
    EXPECT_EQ(GetWndScrollHandler(wnd), provider->ListSW);
    // The scroll handler shares the provider's data object instead of having one of its own.
    EXPECT_EQ(provider->ListSW->SkinData, provider->FCommonData);
    // Asked again, the same handler stays.
    TacMainWnd* first = provider->ListSW;
    provider->UpdateScrollHandler();
    EXPECT_EQ(provider->ListSW, first);
    // Skin off: the handler goes and the form's window has none.
    scene.manager->SetActive(false);
    provider->UpdateScrollHandler();
    EXPECT_EQ(provider->ListSW, nullptr);
    EXPECT_EQ(GetWndScrollHandler(wnd), nullptr);
    // Without the handlers' unit there is nothing to make, also when the
    // skin comes back (its announcement asks for the handler too).
    const TacFormScrollHandlerFactory saved = FormScrollHandlerFactory;
    // The factory is program-wide, so it is saved and put back below. The checks in between are
    // all expectations, which do not leave the test early, so the restore is reached even when one
    // fails.
    FormScrollHandlerFactory = nullptr;
    scene.manager->SetActive(true);
    EXPECT_EQ(provider->ListSW, nullptr);
    provider->UpdateScrollHandler();
    EXPECT_EQ(provider->ListSW, nullptr);
    FormScrollHandlerFactory = saved;
    provider.reset();
    form.reset();
}

TEST(UpdateHandlers, SkinnedStateMakesOrFreesTheHandler)
{
    TControlsScene scene("Scrolls");
    auto* list = New<TListBox>(scene.form.get());
    list->SetParent(scene.form.get());
    list->SetBounds(10, 10, 100, 80);
    list->HandleNeeded();
    TOwned<TsScrollWndData> data(New<TsScrollWndData>(list, true));
    // The data needs its manager and section before Loaded, and the assertion that follows
    // confirms it counts as skinned. Otherwise the update calls would take the path that frees
    // handlers.
    data->FSkinManager = scene.manager.get();
    data->SetSkinSection(L"EDIT");
    data->Loaded(false);
    ASSERT_TRUE(data->Skinned());
    TacScrollWnd* scroll = nullptr;
    UpdateScrollWndHandler(data.get(), scroll);
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(GetWndScrollHandler(list->GetHandle()), scroll);
    // A handler that was let go is replaced by a fresh one.
    TacMainWnd* old = scroll;
    // Marks the handler as let go by hand. The check afterwards looks at Destroyed rather than
    // comparing addresses, since a new object could be placed where a freed one was.
    scroll->Destroyed = true;
    UpdateScrollWndHandler(data.get(), scroll);
    EXPECT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->Destroyed);
    (void)old;
    scene.manager->SetActive(false);
    UpdateScrollWndHandler(data.get(), scroll);
    EXPECT_EQ(scroll, nullptr);
    EXPECT_EQ(GetWndScrollHandler(list->GetHandle()), nullptr);

    // Skinned: a destroyed edit handler is freed and a fresh one made.
    scene.manager->SetActive(true);
    // Deliberately of the base kind: when the update replaces it, the class name changes to
    // TacEditWnd, which proves that a new object was made.
    TacMainWnd* edit = new TacMainWnd();
    TacSkinParams params;
    params.Control = list;
    edit->Create(list->GetHandle(), true, params, scene.manager.get(), nullptr);
    TacMainWnd* e = edit;
    UnhookWndHandler(list->GetHandle(), false, false, e);
    ASSERT_TRUE(edit->Destroyed);
    UpdateEditWndHandler(data.get(), edit);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->ClassName(), L"TacEditWnd");
    EXPECT_FALSE(edit->Destroyed);
    UnhookScrollWndHandler(list->GetHandle(), true, false, edit);
    EXPECT_EQ(edit, nullptr);
    scene.manager->SetActive(false);
    // This handler is hooked and not marked as destroyed, so the null result below comes from the
    // skin being off, not from its state.
    edit = new TacMainWnd();
    edit->Create(list->GetHandle(), true, params, scene.manager.get(), nullptr);
    UpdateEditWndHandler(data.get(), edit);
    EXPECT_EQ(edit, nullptr);
    scene.manager->SetActive(true);
    // The data was made for the list, so it goes first, while the control still exists.
    data.reset();
    list->Free();
}
