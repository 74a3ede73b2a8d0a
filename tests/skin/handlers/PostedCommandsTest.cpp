// Commands with an address in lParam reach a skinned window from anywhere:
// posted by another thread, posted by another program, or sent by code of
// this thread that is not the library. None of them is followed: the
// address points at a page that nobody may read or write, and the window
// leaves it alone. The same command sent by the library is followed, so
// each row shows that it could fail.
#include "ForeignCommands.h"
#include "SkinnedControls.h"
#include "acSBUtils.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Frames.h"
#include "ListViews.h"
#include "TabControls.h"
#include "ToolBar.h"
#include "acButtonHandlers.h"
#include "acTabHandlers.h"
#include "acToolBarHandlers.h"
#include "sFrameAdapter.h"
#include "GdiHandles.h"
#include "MemorySupport.h"
#include "WindowSpy.h"
#include "OwnMessages.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <vector>

using namespace foreign_commands;

namespace {

// A test skin in a real manager, its controls on a skinned box that fills
// the form and answers their background requests.
struct TPostScene : skinned_controls::TControlsScene {
    TPostScene(const char* Skin, const wchar_t* HostSection) : skinned_controls::TControlsScene(Skin)
    {
        host = Add<skinned_controls::TSkinnedBox>(form.get(), HostSection, 0, 0, 300, 200);
        host->ControlStyle.Include(csAcceptsControls);
        testing_support::PumpMessages();
    }
    HWND FormWnd() { return host->GetHandle(); }
    skinned_controls::TSkinnedBox* host = nullptr;
};

// A skinned window of one kind; what it made goes with it.
struct TTarget {
    HWND Wnd = nullptr;
    // The skin state its commands set, and its class-library control if any.
    TsCommonData* Data = nullptr;
    TWinControl* Control = nullptr;
    std::function<void()> Release;
    ~TTarget()
    {
        if (Release)
            Release();
    }
};

template <class T>
T* Placed(TPostScene& Scene, int X, int Y, int W, int H)
{
    auto* control = New<T>(Scene.form.get());
    control->SetParent(Scene.host);
    control->SetBounds(X, Y, W, H);
    control->HandleNeeded();
    return control;
}

// A handler hooked into a class-library control (the kind of list Kind) or
// into a bare window (Handler made here).
void HookControl(TTarget& T, TPostScene& Scene, TWinControl* Control, int Kind, const wchar_t* Section)
{
    TacSkinParams params;
    params.Control = Control;
    params.SkinSection = Section;
    TacMainWnd* handler = CreateThirdPartyHandler(Kind, Control->GetHandle(), true, params, Scene.manager.get(), nullptr);
    T.Wnd = Control->GetHandle();
    T.Data = handler->SkinData;
    T.Control = Control;
    T.Release = [handler, Control]() mutable {
        if (handler->IsScrollKind())
            UnhookScrollWndHandler(Control->GetHandle(), true, false, handler);
        else
            UnhookWndHandler(Control->GetHandle(), true, false, handler);
        Control->Free();
    };
}

template <class H>
void HookBare(TTarget& T, TPostScene& Scene, const wchar_t* Class, DWORD Style, const wchar_t* Section)
{
    HWND wnd = CreateWindowExW(0, Class, L"", WS_CHILD | WS_VISIBLE | Style, 10, 10, 120, 80, Scene.FormWnd(),
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    TacSkinParams params;
    params.SkinSection = Section;
    TacMainWnd* handler = new H();
    handler->Create(wnd, true, params, Scene.manager.get(), nullptr);
    T.Wnd = wnd;
    T.Data = handler->SkinData;
    T.Release = [handler, wnd]() mutable {
        if (handler->IsScrollKind())
            UnhookScrollWndHandler(wnd, true, false, handler);
        else
            UnhookWndHandler(wnd, true, false, handler);
        DestroyWindow(wnd);
    };
}

using TMake = void (*)(TTarget&, TPostScene&);

void BareHandler(TTarget& T, TPostScene& Scene) { HookBare<TacMainWnd>(T, Scene, L"LISTBOX", 0, L"PANEL"); }
void BareScrollHandler(TTarget& T, TPostScene& Scene)
{
    HookBare<TacScrollWnd>(T, Scene, L"LISTBOX", WS_VSCROLL, L"PANEL");
}
void Edit(TTarget& T, TPostScene& Scene) { HookControl(T, Scene, Placed<TEdit>(Scene, 10, 10, 120, 24), 0, L""); }
void ListView(TTarget& T, TPostScene& Scene)
{
    HookControl(T, Scene, Placed<TListView>(Scene, 10, 10, 160, 100), 7, L"EDIT");
}
void ModalButton(TTarget& T, TPostScene& Scene)
{
    Scene.manager->ButtonsOptions()->ModalButtonsColoring = TacModalButtonsColoring{bcBackground, bcGlyph, bcText};
    auto* button = Placed<TButton>(Scene, 10, 10, 80, 26);
    button->SetModalResult(mrOk);
    HookControl(T, Scene, button, 1, L"");
}
void ToolBar(TTarget& T, TPostScene& Scene)
{
    HookControl(T, Scene, Placed<TToolBar>(Scene, 0, 0, 280, 40), 15, L"PANEL");
}
void TabControl(TTarget& T, TPostScene& Scene)
{
    auto* tabs = Placed<TTabControl>(Scene, 10, 10, 260, 160);
    tabs->AddTab(L"One");
    HookControl(T, Scene, tabs, 14, L"PANEL");
}
void TabPage(TTarget& T, TPostScene& Scene)
{
    HWND tabs = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, 260, 160,
                                Scene.FormWnd(), nullptr, GetModuleHandleW(nullptr), nullptr);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(L"One");
    SendMessageW(tabs, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    HWND page = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 4, 30, 250, 120, tabs, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    TacMainWnd* handler = new TacPageControlWnd();
    handler->Create(tabs, true, TacSkinParams(), Scene.manager.get(), nullptr);
    T.Wnd = page;
    T.Release = [handler, tabs]() mutable {
        UnhookWndHandler(tabs, true, false, handler);
        DestroyWindow(tabs);
    };
}
void Frame(TTarget& T, TPostScene& Scene)
{
    auto* frame = Placed<TFrame>(Scene, 10, 10, 200, 120);
    T.Data = New<TsFrameAdapter>(frame)->GetSkinData();
    T.Wnd = frame->GetHandle();
    T.Control = frame;
    T.Release = [frame] { frame->Free(); };
}
void ProviderForm(TTarget& T, TPostScene& Scene)
{
    auto form = std::make_shared<TOwned<TForm>>(New<TForm>(nullptr));
    (*form)->SetBounds(150, 150, 200, 150);
    New<TsSkinProvider>(form->get());
    (*form)->Show();
    testing_support::PumpMessages();
    T.Wnd = (*form)->GetHandle();
    T.Release = [form] { form->reset(); };
    (void)Scene;
}
void SkinnedBox(TTarget& T, TPostScene& Scene)
{
    T.Wnd = Scene.Add<skinned_controls::TSkinnedBox>(Scene.host, L"PANEL", 10, 10, 60, 40)->GetHandle();
}

struct TRow {
    const char* Kind;
    TMake Make;
    int Command;
    // The form's provider skins only with a skin that has a form section.
    const char* Skin = "Buttons";
    const wchar_t* HostSection = L"HOST";
};

const TRow Rows[] = {
    {"bare window's handler", BareHandler, SKC_SET_SECTION},
    {"bare window's handler", BareHandler, SKC_QUERY_BACKGROUND},
    {"bare window's handler", BareHandler, SKC_FILL_SKIN_INDEX},
    {"bare window's handler", BareHandler, SKC_QUERY_STATE_SECTION},
    {"bare window's handler", BareHandler, SKC_QUERY_BOUNDS},
    {"bare window's handler", BareHandler, SKC_SECTION_CHANGED},
    {"scroll-bar handler", BareScrollHandler, SKC_SET_SECTION},
    {"scroll-bar handler", BareScrollHandler, SKC_QUERY_BACKGROUND},
    {"edit", Edit, SKC_FILL_SKIN_INDEX},
    {"edit", Edit, SKC_QUERY_BACKGROUND},
    {"list view", ListView, SKC_FILL_SKIN_INDEX},
    {"button with a modal result", ModalButton, SKC_QUERY_COLOR_TONE},
    {"tool bar", ToolBar, SKC_QUERY_BACKGROUND},
    {"tab control", TabControl, SKC_QUERY_BACKGROUND},
    {"tab page", TabPage, SKC_QUERY_BACKGROUND},
    {"frame", Frame, SKC_FILL_SKIN_INDEX},
    {"provider form", ProviderForm, SKC_QUERY_BACKGROUND, "Controls", L"PANEL"},
    {"provider form", ProviderForm, SKC_QUERY_STATE_SECTION, "Controls", L"PANEL"},
    {"skinned control", SkinnedBox, SKC_SET_SECTION},
    {"skinned control", SkinnedBox, SKC_SECTION_CHANGED},
    {"skinned control", SkinnedBox, SKC_FILL_SKIN_INDEX},
    {"skinned control", SkinnedBox, SKC_QUERY_BACKGROUND},
    {"skinned control", SkinnedBox, SKC_QUERY_STATE_SECTION},
    {"skinned control", SkinnedBox, SKC_QUERY_BOUNDS},
};

} // namespace

TEST(PostedCommands, AnAddressNotSentByTheLibraryIsNeitherReadNorWritten)
{
    TGuardPage page;
    for (const TRow& row : Rows) {
        SCOPED_TRACE(testing::Message() << row.Kind << ", command " << row.Command);
        TPostScene scene(row.Skin, row.HostSection);
        TTarget target;
        row.Make(target, scene);
        ASSERT_TRUE(IsWindow(target.Wnd));
        for (TSource source : AllSources) {
            page.Close(L"PANEL");
            Deliver(source, target.Wnd, row.Command, page.Address());
            EXPECT_FALSE(page.Touched()) << SourceNames[source];
        }
        page.Close(L"PANEL");
        SendWndRequest(target.Wnd, row.Command, page.Pointer());
        EXPECT_TRUE(page.Touched()) << "sent by the library";
    }
}

// A control named in a command is looked at only when the library names it:
// posted, the provider's adapter leaves it alone.
TEST(PostedCommands, AControlPostedToTheFormIsNotAdapted)
{
    TPostScene scene("Controls", L"PANEL");
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBounds(150, 150, 200, 150);
    New<TsSkinProvider>(form.get());
    form->Show();
    auto* later = New<TPanel>(form.get());
    later->SetParent(form.get());
    later->SetBounds(10, 10, 60, 40);
    later->HandleNeeded();
    testing_support::PumpMessages();
    // Its kind is named only now: the form's own walks have passed it by.
    scene.manager->ThirdLists(8)->Add(L"TPanel");
    ASSERT_FALSE(HasSkinHandler(later->GetHandle()));
    const HWND wnd = form->GetHandle();
    for (TSource source : AllSources) {
        Deliver(source, wnd, SKC_ADAPT_CONTROL, reinterpret_cast<LPARAM>(static_cast<TControl*>(later)));
        EXPECT_FALSE(HasSkinHandler(later->GetHandle())) << SourceNames[source];
    }
    SendWndRequest(wnd, SKC_ADAPT_CONTROL, static_cast<TControl*>(later));
    EXPECT_TRUE(HasSkinHandler(later->GetHandle())) << "named by the library";
}

// While the library sends a command with an address and waits, its thread
// answers messages sent to it by anyone. A second sender that sends the same
// command with the same address to a skinned window of that thread meanwhile
// is not the library, and neither is a send of the command with another
// sub-argument or to another window: the edit leaves the address alone. Each
// row is a way the library's mark could be mistaken for the intruder's.
namespace {

// A plain window whose procedure is the test's, on this thread or on a
// thread of its own that answers until the window goes.
class TPlainWindow {
public:
    using TProc = std::function<void(UINT Msg, WPARAM WParam, LPARAM LParam)>;
    explicit TPlainWindow(TProc Proc, bool OwnThread) : proc_(std::move(Proc))
    {
        if (!OwnThread) {
            wnd_.Reset(Make());
            return;
        }
        TKernelHandle made(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        thread_ = std::thread([this, &made] {
            wnd_.Reset(Make());
            threadId_ = GetCurrentThreadId();
            SetEvent(made.Get());
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0)
                DispatchMessageW(&msg);
            wnd_.Reset();
        });
        WaitForSingleObject(made.Get(), INFINITE);
    }
    ~TPlainWindow()
    {
        if (thread_.joinable()) {
            PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
            thread_.join();
        }
    }
    TPlainWindow(const TPlainWindow&) = delete;
    TPlainWindow& operator=(const TPlainWindow&) = delete;
    HWND Wnd() const { return wnd_.Get(); }

private:
    static LRESULT CALLBACK Proc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
    {
        if (Msg == SkinCommandMessage || Msg == WM_APP) {
            auto* self = reinterpret_cast<TPlainWindow*>(GetWindowLongPtrW(Wnd, GWLP_USERDATA));
            if (self)
                self->proc_(Msg, WParam, LParam);
            return 0;
        }
        return DefWindowProcW(Wnd, Msg, WParam, LParam);
    }
    HWND Make()
    {
        WNDCLASSW cls{};
        cls.lpfnWndProc = Proc;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.lpszClassName = L"TavelinPlainTestWindow";
        RegisterClassW(&cls);
        HWND wnd = CreateWindowExW(0, cls.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   cls.hInstance, nullptr);
        SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        return wnd;
    }
    TProc proc_;
    TWindowHandle wnd_;
    DWORD threadId_ = 0;
    std::thread thread_;
};

struct TIntrusion {
    const char* Name;
    // Runs the library's send and, while it is under way, the intruder's
    // command; true when the intruder's command touched the page.
    bool (*Run)(HWND Edit, TGuardPage& Page);
};

constexpr WPARAM FillIndex = SkinCommandWParam(SKC_FILL_SKIN_INDEX);

// The library sends to a window of another thread; while it waits, Intrude
// runs on that thread.
bool WhileSendingToAnotherThread(TGuardPage& Page, const std::function<void(LPARAM)>& Intrude)
{
    TPlainWindow other(
        [&](UINT Msg, WPARAM WParam, LPARAM LParam) {
            if (Msg == SkinCommandMessage && WParam == FillIndex)
                Intrude(LParam);
        },
        true);
    SendWndRequest(other.Wnd(), SKC_FILL_SKIN_INDEX, Page.Pointer());
    return Page.Touched();
}

// The library sends to the edit through its whole procedure chain; before
// the edit's handler sees it, a procedure in front of the chain runs Intrude
// with the lParam it saw (the library's serial).
bool WhileSendingToTheEdit(HWND Edit, TGuardPage& Page, const std::function<void(LPARAM)>& Intrude)
{
    bool touched = false;
    bool inside = false;
    const testing_support::TWindowSpy front(Edit, [&](UINT Msg, WPARAM WParam, LPARAM LParam, bool&, LRESULT&) {
        if (Msg != SkinCommandMessage || WParam != FillIndex || inside)
            return;
        inside = true;
        Intrude(LParam);
        inside = false;
        touched = Page.Touched();
    });
    SendMessageRequest(Edit, SKC_FILL_SKIN_INDEX, Page.Pointer());
    EXPECT_TRUE(Page.Touched()) << "the library's own send reaches the edit";
    return touched;
}

// Calls Run inside a message another thread sends to a window of this
// thread (Notify: without waiting for the answer); this thread answers
// meanwhile and nothing else.
void InsideAnotherThreadsSend(bool Notify, const std::function<void()>& Run)
{
    const TKernelHandle answered(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    TPlainWindow answering(
        [&](UINT Msg, WPARAM, LPARAM) {
            if (Msg != WM_APP)
                return;
            Run();
            SetEvent(answered.Get());
        },
        false);
    std::thread caller([&] {
        if (Notify)
            SendNotifyMessageW(answering.Wnd(), WM_APP, 0, 0);
        else
            SendMessageW(answering.Wnd(), WM_APP, 0, 0);
    });
    HANDLE waited = answered.Get();
    while (MsgWaitForMultipleObjects(1, &waited, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    caller.join();
}

// This thread answers a send of another thread (Notify: one that does not
// wait). Meanwhile the library has the command open, for the edit or for
// any window (Broadcast), and waits in a plain SendMessageW for a window of
// a third thread, which runs Intrude with the serial the library's message
// would carry.
bool WhileAnsweringAndWaiting(HWND Edit, TGuardPage& Page, bool Notify, bool Broadcast,
                              const std::function<void(LPARAM)>& Intrude)
{
    TPlainWindow third(
        [&](UINT Msg, WPARAM, LPARAM LParam) {
            if (Msg == WM_APP)
                Intrude(LParam);
        },
        true);
    InsideAnotherThreadsSend(Notify, [&] {
        if (Broadcast) {
            const TLibraryRequest request(SKC_FILL_SKIN_INDEX, Page.Pointer());
            SendMessageW(third.Wnd(), WM_APP, 0, request.Param());
        } else {
            const TLibraryRequest request(SKC_FILL_SKIN_INDEX, Page.Pointer(), Edit);
            SendMessageW(third.Wnd(), WM_APP, 0, request.Param());
        }
    });
    return Page.Touched();
}

// The library has the command open for any window of this thread and sends
// to a plain window of it, whose procedure runs Intrude.
bool WhileBroadcasting(TGuardPage& Page, const std::function<void(LPARAM)>& Intrude)
{
    TPlainWindow mine(
        [&](UINT Msg, WPARAM, LPARAM LParam) {
            if (Msg == SkinCommandMessage)
                Intrude(LParam);
        },
        false);
    const TLibraryRequest request(SKC_FILL_SKIN_INDEX, Page.Pointer());
    SendOwnMessage(mine.Wnd(), SkinCommandMessage, FillIndex, request.Param());
    return Page.Touched();
}

// Another thread or program sends the command to the edit, sends it without
// waiting, or posts it; it has arrived when this returns: one sent without
// waiting comes before a send of this thread that follows it, and a posted
// one is dispatched by a message loop run here.
enum TIntruder { inThreadSend, inThreadNotify, inThreadPost, inProgramSend, inProgramNotify, inProgramPost };
const char* const IntruderNames[] = {"another thread sends",  "another thread sends without waiting",
                                     "another thread posts",  "another program sends",
                                     "another program sends without waiting", "another program posts"};

void Intrude(TIntruder Who, HWND Edit, LPARAM Address)
{
    const THow how = Who % 3 == 0 ? hwSend : Who % 3 == 1 ? hwNotify : hwPost;
    if (Who >= inProgramSend)
        EXPECT_TRUE(CommandFromAnotherProcess(how, Edit, FillIndex, Address));
    else
        std::thread([&] { SendOrPost(how, Edit, SkinCommandMessage, FillIndex, Address); }).join();
    if (how == hwPost)
        testing_support::PumpMessages();
    else if (how == hwNotify)
        SendMessageW(Edit, WM_NULL, 0, 0);
}

const TIntrusion Intrusions[] = {
    {"another thread, while the library sends to a window of a third thread",
     [](HWND Edit, TGuardPage& Page) {
         return WhileSendingToAnotherThread(
             Page, [Edit](LPARAM Address) { SendMessageW(Edit, SkinCommandMessage, FillIndex, Address); });
     }},
    {"another program, while the library sends to a window of another thread",
     [](HWND Edit, TGuardPage& Page) {
         return WhileSendingToAnotherThread(
             Page, [Edit](LPARAM Address) { EXPECT_TRUE(SendFromAnotherProcess(Edit, FillIndex, Address)); });
     }},
    {"this thread, while the library sends to another window of it",
     [](HWND Edit, TGuardPage& Page) {
         TPlainWindow mine(
             [Edit](UINT Msg, WPARAM WParam, LPARAM LParam) {
                 if (Msg == SkinCommandMessage && WParam == FillIndex)
                     SendMessageW(Edit, SkinCommandMessage, FillIndex, LParam);
             },
             false);
         SendWndRequest(mine.Wnd(), SKC_FILL_SKIN_INDEX, Page.Pointer());
         return Page.Touched();
     }},
    {"this thread with another sub-argument, while the library sends to the edit",
     [](HWND Edit, TGuardPage& Page) {
         return WhileSendingToTheEdit(Edit, Page, [Edit](LPARAM Address) {
             SendMessageW(Edit, SkinCommandMessage, SkinCommandWParam(SKC_FILL_SKIN_INDEX, 1), Address);
         });
     }},
    {"another thread, while the edit waits for it during the library's send",
     [](HWND Edit, TGuardPage& Page) {
         TPlainWindow other(
             [Edit](UINT Msg, WPARAM, LPARAM LParam) {
                 if (Msg == WM_APP)
                     SendMessageW(Edit, SkinCommandMessage, FillIndex, LParam);
             },
             true);
         return WhileSendingToTheEdit(Edit, Page,
                                      [&](LPARAM Address) { SendMessageW(other.Wnd(), WM_APP, 0, Address); });
     }},
};

} // namespace

TEST(PostedCommands, ASecondSenderIsNotFollowedWhileTheLibrarySends)
{
    TGuardPage page;
    TPostScene scene("Buttons", L"HOST");
    TTarget edit;
    Edit(edit, scene);
    for (const TIntrusion& intrusion : Intrusions) {
        SCOPED_TRACE(intrusion.Name);
        page.Close(L"PANEL");
        EXPECT_FALSE(intrusion.Run(edit.Wnd, page));
    }
    page.Close(L"PANEL");
    SendWndRequest(edit.Wnd, SKC_FILL_SKIN_INDEX, page.Pointer());
    EXPECT_TRUE(page.Touched()) << "sent by the library";
}

// The two ways a mark of the library's could still be taken for another
// sender's message. While this thread answers a send of another thread,
// the library's send waits in a plain SendMessageW, and a second sender
// repeats the command, to the same window, the same way (sent, or sent
// without waiting). Or a message loop runs during the library's send, in
// front of the edit or in a window the library sends to, and dispatches a
// copy that another thread or program posted. The edit follows none of
// them; the library's own send still reaches it through the same loop.
TEST(PostedCommands, NoMessageIsTakenForTheLibrarysWhileItWaitsOrALoopRuns)
{
    TGuardPage page;
    TPostScene scene("Buttons", L"HOST");
    TTarget edit;
    Edit(edit, scene);
    for (const bool notified : {false, true})
        for (const bool broadcast : {false, true})
            for (const TIntruder who : {inThreadSend, inThreadNotify, inProgramSend, inProgramNotify}) {
                SCOPED_TRACE(testing::Message() << "answering a send" << (notified ? " without wait" : "")
                                                << ", open for " << (broadcast ? "any window" : "the edit") << ", "
                                                << IntruderNames[who]);
                page.Close(L"PANEL");
                EXPECT_FALSE(WhileAnsweringAndWaiting(edit.Wnd, page, notified, broadcast,
                                                      [&](LPARAM Address) { Intrude(who, edit.Wnd, Address); }));
            }
    for (const TIntruder who : {inThreadPost, inProgramPost}) {
        SCOPED_TRACE(IntruderNames[who]);
        page.Close(L"PANEL");
        EXPECT_FALSE(WhileSendingToTheEdit(edit.Wnd, page, [&](LPARAM Address) { Intrude(who, edit.Wnd, Address); }))
            << "a loop in front of the edit";
        page.Close(L"PANEL");
        EXPECT_FALSE(WhileBroadcasting(page, [&](LPARAM Address) { Intrude(who, edit.Wnd, Address); }))
            << "a loop in a window the library sends to";
    }
}

// The library's send to the edit, held up inside a message that another
// thread sent to this thread: a subclass in front of the edit waits in a
// send to a window of a third thread before it passes the library's
// message on. A second sender that sends the command meanwhile, the same
// way as the outer message came (sent, or sent without waiting), looks
// exactly like the library's message to the marks of this thread; it names
// the page by its address, repeats exactly what the held message carries
// (only code that saw it can), repeats what an earlier send of the library
// carried, or counts on from it. The edit follows none of them, and the
// library's own message, passed on afterwards, still reaches it.
namespace {

// A subclass in front of the edit that, given the library's message, waits
// in a send to a window of a third thread, which runs Hold with the lParam
// the library's message carries; then it passes the message on. It counts
// the library's messages and keeps what the last one carried.
class THoldingFront {
public:
    THoldingFront(HWND Edit, std::function<void(LPARAM Carried)> Hold)
        : third_([this](UINT Msg, WPARAM, LPARAM LParam) { if (Msg == WM_APP && hold_) hold_(LParam); }, true),
          hold_(std::move(Hold)),
          front_(Edit, [this](UINT Msg, WPARAM WParam, LPARAM LParam, bool&, LRESULT&) {
              if (Msg != SkinCommandMessage || WParam != FillIndex || inside_)
                  return;
              ++Seen;
              Carried = LParam;
              inside_ = true;
              SendMessageW(third_.Wnd(), WM_APP, 0, LParam);
              inside_ = false;
              if (Held)
                  Held();
          })
    {
    }
    int Seen = 0;
    LPARAM Carried = 0;
    // Runs when the wait is over, before the message goes on.
    std::function<void()> Held;

private:
    TPlainWindow third_;
    std::function<void(LPARAM)> hold_;
    bool inside_ = false;
    const testing_support::TWindowSpy front_;
};

// What the second sender sends: the page's address, exactly what the held
// message carries (as code that saw it could), what an earlier send of the
// library carried, or (guessing) the values that follow it.
enum TCopyOf { cpThePagesAddress, cpTheHeldSendsSerial, cpAnEarlierSendsSerial, cpSerialsCountedOn };
const char* const CopyNames[] = {"the page's address", "what the held message carries", "an earlier send's lParam",
                                 "the lParams that follow an earlier send's"};
constexpr int Guesses = 64;

// What the library's send to the edit carries, as a subclass in front sees it.
LPARAM CarriedBySend(HWND Edit)
{
    Integer record[2] = {};
    THoldingFront front(Edit, nullptr);
    SendMessageRequest(Edit, SKC_FILL_SKIN_INDEX, record);
    EXPECT_EQ(front.Seen, 1);
    return front.Carried;
}

} // namespace

TEST(PostedCommands, ACopySentWhileTheLibrarysSendIsHeldUpIsNotFollowed)
{
    TGuardPage page;
    TPostScene scene("Buttons", L"HOST");
    TTarget edit;
    Edit(edit, scene);
    for (const bool notified : {false, true})
        for (const TIntruder who : {inThreadSend, inThreadNotify, inProgramSend, inProgramNotify})
            for (const TCopyOf copy :
                 {cpThePagesAddress, cpTheHeldSendsSerial, cpAnEarlierSendsSerial, cpSerialsCountedOn}) {
                // Another program guessing would start a process for each guess.
                if (copy == cpSerialsCountedOn && who >= inProgramSend)
                    continue;
                SCOPED_TRACE(testing::Message() << "inside a send" << (notified ? " without wait" : "") << ", "
                                                << IntruderNames[who] << ", " << CopyNames[copy]);
                const LPARAM earlier = CarriedBySend(edit.Wnd);
                EXPECT_NE(earlier, page.Address()) << "the library's message carries no address";
                page.Close(L"PANEL");
                bool touchedMeanwhile = false;
                THoldingFront front(edit.Wnd, [&](LPARAM Carried) {
                    if (copy == cpThePagesAddress)
                        Intrude(who, edit.Wnd, page.Address());
                    else if (copy == cpTheHeldSendsSerial)
                        Intrude(who, edit.Wnd, Carried);
                    else if (copy == cpAnEarlierSendsSerial)
                        Intrude(who, edit.Wnd, earlier);
                    else
                        for (LPARAM guess = earlier + 1; guess <= earlier + Guesses; ++guess)
                            Intrude(who, edit.Wnd, guess);
                });
                front.Held = [&] { touchedMeanwhile = page.Touched(); };
                InsideAnotherThreadsSend(notified,
                                         [&] { SendMessageRequest(edit.Wnd, SKC_FILL_SKIN_INDEX, page.Pointer()); });
                EXPECT_EQ(front.Seen, 1);
                EXPECT_FALSE(touchedMeanwhile) << "the second sender's command was followed";
                EXPECT_TRUE(page.Touched()) << "the library's own message reaches the edit";
            }
}

// The library's own command reaches the edit on every road it is sent: to
// the handler straight, through the window's procedures, to the control,
// within another send of the library, inside a message of another thread,
// and past a subclass in front of the edit that waits for another thread
// or runs a message loop before it passes the message on.
namespace {

struct TRoad {
    const char* What;
    void (*Send)(TTarget& Edit, TTarget& Other, TGuardPage& Page);
};

void Straight(TTarget& Edit, TTarget&, TGuardPage& Page)
{
    SendWndRequest(Edit.Wnd, SKC_FILL_SKIN_INDEX, Page.Pointer());
}

void ThroughTheProcedures(TTarget& Edit, TTarget&, TGuardPage& Page)
{
    SendMessageRequest(Edit.Wnd, SKC_FILL_SKIN_INDEX, Page.Pointer());
}

void ToTheControl(TTarget& Edit, TTarget&, TGuardPage& Page)
{
    SendControlRequest(FindControl(Edit.Wnd), SKC_FILL_SKIN_INDEX, Page.Pointer());
}

void ByPerform(TTarget& Edit, TTarget&, TGuardPage& Page)
{
    PerformRequest(FindControl(Edit.Wnd), SKC_FILL_SKIN_INDEX, Page.Pointer());
}

// The other edit's subclass in front gets the library's send to it and
// makes the library send to this edit meanwhile.
void WithinAnotherSend(TTarget& Edit, TTarget& Other, TGuardPage& Page)
{
    Integer record[2] = {-7, -7};
    const testing_support::TWindowSpy front(Other.Wnd, [&](UINT Msg, WPARAM WParam, LPARAM, bool&, LRESULT&) {
        if (Msg == SkinCommandMessage && WParam == FillIndex && !Page.Touched())
            SendMessageRequest(Edit.Wnd, SKC_FILL_SKIN_INDEX, Page.Pointer());
    });
    SendMessageRequest(Other.Wnd, SKC_FILL_SKIN_INDEX, record);
    EXPECT_GE(record[1], 0) << "the outer send reaches the other edit";
}

// The edit's own subclass in front makes the library send to it again,
// with another record, before it passes the first send on.
void WithinASendToTheSameEdit(TTarget& Edit, TTarget&, TGuardPage& Page)
{
    Integer record[2] = {-7, -7};
    bool inside = false;
    const testing_support::TWindowSpy front(Edit.Wnd, [&](UINT Msg, WPARAM WParam, LPARAM, bool&, LRESULT&) {
        if (Msg != SkinCommandMessage || WParam != FillIndex || inside)
            return;
        inside = true;
        SendMessageRequest(Edit.Wnd, SKC_FILL_SKIN_INDEX, Page.Pointer());
        inside = false;
    });
    SendMessageRequest(Edit.Wnd, SKC_FILL_SKIN_INDEX, record);
    EXPECT_GE(record[1], 0) << "the outer send reaches the edit";
}

void InsideASend(TTarget& Edit, TTarget& Other, TGuardPage& Page)
{
    InsideAnotherThreadsSend(false, [&] { ThroughTheProcedures(Edit, Other, Page); });
}

void InsideASendWithoutWait(TTarget& Edit, TTarget& Other, TGuardPage& Page)
{
    InsideAnotherThreadsSend(true, [&] { ThroughTheProcedures(Edit, Other, Page); });
}

void PastAWaitingSubclass(TTarget& Edit, TTarget& Other, TGuardPage& Page)
{
    const THoldingFront front(Edit.Wnd, [](LPARAM) {});
    InsideAnotherThreadsSend(false, [&] { ThroughTheProcedures(Edit, Other, Page); });
}

void PastASubclassRunningALoop(TTarget& Edit, TTarget& Other, TGuardPage& Page)
{
    const testing_support::TWindowSpy front(Edit.Wnd, [&](UINT Msg, WPARAM WParam, LPARAM, bool&, LRESULT&) {
        if (Msg == SkinCommandMessage && WParam == FillIndex) {
            PostMessageW(Other.Wnd, WM_NULL, 0, 0);
            testing_support::PumpMessages();
        }
    });
    ThroughTheProcedures(Edit, Other, Page);
}

const TRoad Roads[] = {
    {"straight to the handler", Straight},
    {"through the window's procedures", ThroughTheProcedures},
    {"to the control", ToTheControl},
    {"by Perform", ByPerform},
    {"within the library's send to another edit", WithinAnotherSend},
    {"within the library's send to the same edit", WithinASendToTheSameEdit},
    {"inside another thread's send", InsideASend},
    {"inside another thread's send without wait", InsideASendWithoutWait},
    {"past a subclass waiting for another thread, inside another thread's send", PastAWaitingSubclass},
    {"past a subclass running a message loop", PastASubclassRunningALoop},
};

} // namespace

TEST(PostedCommands, TheLibrarysOwnCommandArrivesOnEveryRoad)
{
    TGuardPage page;
    TPostScene scene("Buttons", L"HOST");
    TTarget edit, other;
    Edit(edit, scene);
    Edit(other, scene);
    for (const TRoad& road : Roads) {
        SCOPED_TRACE(road.What);
        page.Close(L"PANEL");
        road.Send(edit, other, page);
        EXPECT_TRUE(page.Touched());
    }
}

// A thousand of the library's sends held up inside another thread's send
// leave nothing behind: no store grows with the sends.
TEST(PostedCommands, HeldUpSendsLeaveNothingBehind)
{
    TPostScene scene("Buttons", L"HOST");
    TTarget edit;
    Edit(edit, scene);
    const THoldingFront front(edit.Wnd, [](LPARAM) {});
    Integer record[2] = {};
    auto sends = [&](int Count) {
        for (int i = 0; i < Count; ++i) {
            record[1] = -7;
            SendMessageRequest(edit.Wnd, SKC_FILL_SKIN_INDEX, record);
            ASSERT_GE(record[1], 0);
        }
    };
    SIZE_T before = 0, after = 0;
    InsideAnotherThreadsSend(false, [&] {
        // The platform keeps memory of its own for the first sends.
        sends(1000);
        before = testing_support::MemoryInUse();
        sends(1000);
        after = testing_support::MemoryInUse();
    });
    EXPECT_LT(after, before + 4096) << after - before << " bytes more";
}

// The commands that set a control's state from its values alone, at a
// skinned edit, a list view, a bare window's handler and a frame: sent, sent
// without waiting or posted by another program or another thread, a post
// taken by the application's loop or a message box's, the control stays as
// it was. Sent by the control's own thread, and delivered by the library
// (its send, its post, a direct call), they are followed. A scale that is
// none of the manager's steps is refused from the control's own thread too.
namespace {

struct TControlValueCommand {
    const char* Name;
    int Command;
    Word Sub;
    LPARAM Value;
    // The state the command sets, as it is now.
    bool (*Done)(const TsCommonData& Data);
    // A message box's loop leaves it be: the box painting the controls
    // beneath it ends a hold of an edit's or list view's painting.
    bool StaysOverABox;
};

const TControlValueCommand ControlValueCommands[] = {
    {"rescale", SKC_SET_SCALE, 0, 200, [](const TsCommonData& D) { return D.ScalePercent == 200; }, true},
    {"painting held", SKC_SET_UPDATING, 1, 0, [](const TsCommonData& D) { return D.FUpdating; }, false},
};

// Back to the state each command's row starts from, by the library.
void Reset(const TTarget& T)
{
    skinned_controls::LibraryCommand(T.Wnd, SKC_SET_SCALE, 100);
    skinned_controls::LibraryCommand(T.Wnd, SKC_SET_UPDATING, 0, 0);
}

const struct {
    const char* Name;
    bool (*Deliver)(HWND Wnd, WPARAM WParam, LPARAM LParam);
    bool Posted;
} ElsewhereRoads[] = {
    {"posted by another program", CommandMessageFromAnotherProcess<hwPost>, true},
    {"sent by another program", CommandMessageFromAnotherProcess<hwSend>, false},
    {"sent without waiting by another program", CommandMessageFromAnotherProcess<hwNotify>, false},
    {"posted by another thread", CommandMessageFromAnotherThread<hwPost>, true},
    {"sent by another thread", CommandMessageFromAnotherThread<hwSend>, false},
    {"sent without waiting by another thread", CommandMessageFromAnotherThread<hwNotify>, false},
    {"sent with a reply callback by another thread",
     [](HWND Wnd, WPARAM WParam, LPARAM LParam) {
         return OnAnotherThread([=] {
             return SendMessageCallbackW(Wnd, SkinCommandMessage, WParam, LParam,
                                         [](HWND, UINT, ULONG_PTR, LRESULT) {}, 0) != FALSE;
         });
     },
     false},
};

const struct {
    const char* Name;
    void (*Run)();
} PostLoops[] = {
    {"the application's loop", [] { Application->ProcessMessages(); }},
    {"a message box's loop",
     [] {
         testing_support::AnswerNextMessageBox([](HWND) { return IDOK; });
         Application->MessageBox(L"Waiting", L"Value commands", MB_OK);
     }},
};

const struct {
    const char* Kind;
    TMake Make;
} ValueKinds[] = {
    {"edit", Edit},
    {"list view", ListView},
    {"bare window's handler", BareHandler},
    {"frame", Frame},
};

} // namespace

TEST(PostedCommands, AControlFollowsValueCommandsOnlyFromTheLibrary)
{
    TStayingPoster poster;
    for (const auto& kind : ValueKinds) {
        SCOPED_TRACE(kind.Kind);
        TPostScene scene("Buttons", L"HOST");
        TTarget target;
        kind.Make(target, scene);
        ASSERT_NE(target.Data, nullptr);
        const HWND wnd = target.Wnd;
        for (const TControlValueCommand& command : ControlValueCommands) {
            SCOPED_TRACE(command.Name);
            const WPARAM wParam = SkinCommandWParam(command.Command, command.Sub);
            Reset(target);
            ASSERT_FALSE(command.Done(*target.Data)) << "before any command";
            for (const auto& road : ElsewhereRoads)
                for (const auto& loop : PostLoops) {
                    // A send needs no loop.
                    if ((!road.Posted || !command.StaysOverABox) && &loop != PostLoops)
                        continue;
                    EXPECT_TRUE(road.Deliver(wnd, wParam, command.Value)) << road.Name;
                    loop.Run();
                    EXPECT_FALSE(command.Done(*target.Data)) << road.Name << ", " << loop.Name;
                    Reset(target);
                }
            // The control's own thread outside the library goes through the
            // window system too.
            SendMessageW(wnd, SkinCommandMessage, wParam, command.Value);
            EXPECT_FALSE(command.Done(*target.Data)) << "sent by its own thread";
            Reset(target);
            SendNotifyMessageW(wnd, SkinCommandMessage, wParam, command.Value);
            EXPECT_FALSE(command.Done(*target.Data)) << "sent without waiting by its own thread";
            Reset(target);
            skinned_controls::LibraryCommand(wnd, command.Command, command.Value, command.Sub);
            EXPECT_TRUE(command.Done(*target.Data)) << "sent by the library";
            Reset(target);
            for (const auto& loop : PostLoops) {
                if (!command.StaysOverABox && &loop != PostLoops)
                    continue;
                ASSERT_TRUE(PostOwnMessage(wnd, SkinCommandMessage, wParam, command.Value));
                loop.Run();
                EXPECT_TRUE(command.Done(*target.Data)) << "posted by the library, " << loop.Name;
                Reset(target);
            }
            if (target.Control) {
                target.Control->Perform(SkinCommandMessage, wParam, command.Value);
                EXPECT_TRUE(command.Done(*target.Data)) << "called directly";
                Reset(target);
            }
        }
        // Scales from the control's own thread outside the library, steps
        // or not: the scale stays.
        constexpr WPARAM SetScale = SkinCommandWParam(SKC_SET_SCALE);
        for (const LPARAM wrong : {LPARAM(0), LPARAM(-100), LPARAM(-1), LPARAM(1), LPARAM(99), LPARAM(201),
                                   LPARAM(100000),
                                   static_cast<LPARAM>((ULONG_PTR(1) << (sizeof(LPARAM) * 8 - 1)) | 200)}) {
            SCOPED_TRACE(testing::Message() << "scale " << wrong);
            SendMessageW(wnd, SkinCommandMessage, SetScale, wrong);
            EXPECT_EQ(target.Data->ScalePercent, 100) << "sent by its own thread";
            SendNotifyMessageW(wnd, SkinCommandMessage, SetScale, wrong);
            EXPECT_EQ(target.Data->ScalePercent, 100) << "sent without waiting by its own thread";
        }
        for (const LPARAM step : {125, 150, 200}) {
            SendMessageW(wnd, SkinCommandMessage, SetScale, step);
            EXPECT_EQ(target.Data->ScalePercent, 100) << "sent by its own thread, step " << step;
        }
    }
}

// Scales sent by a skinned edit's own thread outside the library: each of
// -300 to 300, each single bit and each bit with 200 in the low bits, and
// a seeded draw of values of every size. None is taken, the manager's steps
// (125, 150, 200) included: the scale stays as the library set it.
// TAVELIN_SCALE_SWEEP=N draws N values with a fresh seed (printed), or with
// TAVELIN_SWEEP_SEED.
TEST(PostedCommands, NoScaleIsTakenFromTheControlsOwnThreadOutsideTheLibrary)
{
    unsigned seed = 20261216;
    size_t drawn = 2000;
    if (const char* count = std::getenv("TAVELIN_SCALE_SWEEP")) {
        drawn = std::strtoul(count, nullptr, 0);
        seed = std::random_device()();
    }
    if (const char* given = std::getenv("TAVELIN_SWEEP_SEED"))
        seed = static_cast<unsigned>(std::strtoul(given, nullptr, 0));
    RecordProperty("seed", static_cast<int>(seed));
    std::printf("scale sweep seed %u\n", seed);
    std::vector<LPARAM> values;
    for (LPARAM v = -300; v <= 300; ++v)
        values.push_back(v);
    for (unsigned bit = 0; bit < sizeof(LPARAM) * 8; ++bit) {
        const auto single = static_cast<ULONG_PTR>(1) << bit;
        values.push_back(static_cast<LPARAM>(single));
        values.push_back(static_cast<LPARAM>(single | 200));
    }
    std::mt19937_64 draw(seed);
    for (size_t i = 0; i < drawn; ++i) {
        // Values of every width, not only huge ones.
        const unsigned width = std::uniform_int_distribution<unsigned>(1, sizeof(LPARAM) * 8)(draw);
        const ULONG_PTR mask = width == sizeof(LPARAM) * 8 ? ~ULONG_PTR(0) : (ULONG_PTR(1) << width) - 1;
        values.push_back(static_cast<LPARAM>(static_cast<ULONG_PTR>(draw()) & mask));
    }
    TPostScene scene("Buttons", L"HOST");
    TTarget target;
    Edit(target, scene);
    ASSERT_EQ(target.Data->ScalePercent, 100);
    constexpr int expected = 100;
    int wrong = 0;
    for (const LPARAM value : values) {
        SendMessageW(target.Wnd, SkinCommandMessage, SkinCommandWParam(SKC_SET_SCALE), value);
        if (target.Data->ScalePercent != expected && ++wrong <= 5)
            ADD_FAILURE() << "scale " << value << " (seed " << seed << "): " << target.Data->ScalePercent
                          << " where " << expected << " was due";
        // Back to a known scale, so that each value is judged alone.
        if (target.Data->ScalePercent != expected)
            skinned_controls::LibraryCommand(target.Wnd, SKC_SET_SCALE, expected);
    }
    EXPECT_EQ(wrong, 0) << "of " << values.size() << " values, seed " << seed;
}

// Value commands refused again and again (sent by another thread, and a
// scale that is none of the steps sent by the control's own thread) keep
// nothing: two thousand more cost no more memory than the first ones.
TEST(PostedCommands, RefusedValueCommandsKeepNothing)
{
    TPostScene scene("Buttons", L"HOST");
    TTarget edit;
    Edit(edit, scene);
    ASSERT_NE(edit.Data, nullptr);
    const WPARAM updating = SkinCommandWParam(SKC_SET_UPDATING, 1);
    constexpr WPARAM SetScale = SkinCommandWParam(SKC_SET_SCALE);
    auto refusals = [&](int Count) {
        ASSERT_TRUE(OnAnotherThread([&] {
            for (int i = 0; i < Count; ++i)
                SendMessageW(edit.Wnd, SkinCommandMessage, updating, 0);
            return true;
        }));
        for (int i = 0; i < Count; ++i)
            SendMessageW(edit.Wnd, SkinCommandMessage, SetScale, 101 + i % 7);
        ASSERT_FALSE(edit.Data->FUpdating);
        ASSERT_EQ(edit.Data->ScalePercent, 100);
    };
    // The platform keeps memory of its own for the first sends and the
    // first threads.
    refusals(1000);
    refusals(1000);
    const SIZE_T before = testing_support::MemoryInUse();
    refusals(1000);
    refusals(1000);
    const SIZE_T after = testing_support::MemoryInUse();
    EXPECT_LT(after, before + 4096) << after - before << " bytes more";
}
