// Posts of ours wait in a box of our own; only a wake without values goes
// through the queue. A post whose wake a loop takes out and drops (the
// application's OnMessage marks it handled, a loop of another module drops
// it) still arrives once, at the next wake or when the application's loop
// goes idle; one whose window goes first, or whose window's thread ends,
// leaves nothing behind. The same window, number and values from another
// program or thread are refused, and a thousand such posts leave the memory
// where it was. A post that any loop delivers while this thread answers
// another thread's send is the program's own as well, and so is a send of
// ours to another thread's window, or one a procedure in front of the
// window held up.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include "ForeignSenders.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "GdiHandles.h"
#include "MDIForms.h"
#include "MemorySupport.h"
#include "Messages.h"
#include "OwnMessages.h"
#include "ScopeExit.h"
#include "StdCtrls.h"
#include "TestSupport.h"
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace foreign_senders;

namespace {

// A control message: acted on only when the program made it.
constexpr UINT Posted = CM_BASE + 0xFE;
// Not a private message: any thread may ask for it.
constexpr UINT RunLoop = WM_USER + 0x51;
// What says that a box has work.
const UINT Wake = RegisterWindowMessageW(L"Tavelin.OwnMessagesWaiting");

// A window of ours on the thread that makes it: its procedure counts the
// posts it admits and runs OnRunLoop when asked.
class TProbeWindow {
public:
    TProbeWindow()
    {
        static const ATOM registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = Proc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"TavelinOwnPostsProbe";
            return RegisterClassW(&wc);
        }();
        wnd_.Reset(CreateWindowExW(0, MAKEINTATOM(registered), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleW(nullptr), nullptr));
        SetWindowLongPtrW(wnd_.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    HWND Wnd() const { return wnd_.Get(); }
    int Taken() const { return taken_; }
    void Destroy() { wnd_.Reset(); }
    // The window no longer goes with the object.
    void Release() { wnd_.Release(); }
    std::function<void()> OnRunLoop;
    // Any other private message the window admits.
    std::function<void(UINT Msg, WPARAM WParam, LPARAM LParam)> OnPrivate;

private:
    static LRESULT CALLBACK Proc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
    {
        const TMessageEntry entry(Wnd, Msg, WParam, LParam);
        if (!entry.Admitted())
            return entry.Result();
        auto* probe = reinterpret_cast<TProbeWindow*>(GetWindowLongPtrW(Wnd, GWLP_USERDATA));
        if (probe && Msg == Posted) {
            ++probe->taken_;
            return 1;
        }
        if (probe && Msg == RunLoop && probe->OnRunLoop) {
            probe->OnRunLoop();
            return 1;
        }
        if (probe && IsPrivateMessage(Msg) && probe->OnPrivate) {
            probe->OnPrivate(Msg, WParam, LParam);
            return 1;
        }
        return DefWindowProcW(Wnd, Msg, WParam, LParam);
    }
    TWindowHandle wnd_;
    int taken_ = 0;
};

// A probe window on a thread of its own, which answers what is sent to it
// and takes nothing from its queue, until the object goes: then the thread
// ends and its window with it.
class TProbeThread {
public:
    TProbeThread()
        : ready_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          thread_([this] {
              TProbeWindow probe;
              probe_ = &probe;
              SetEvent(ready_.Get());
              HANDLE stop = stop_.Get();
              while (MsgWaitForMultipleObjects(1, &stop, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
                  MSG msg;
                  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
              }
              // The window stays for the thread's end to take.
              probe_ = nullptr;
              SetWindowLongPtrW(probe.Wnd(), GWLP_USERDATA, 0);
              probe.Release();
          })
    {
        WaitForSingleObject(ready_.Get(), INFINITE);
    }
    ~TProbeThread()
    {
        SetEvent(stop_.Get());
        thread_.join();
    }
    TProbeWindow& Probe() { return *probe_; }

private:
    TKernelHandle ready_, stop_;
    TProbeWindow* probe_ = nullptr;
    std::thread thread_;
};

void PumpAll()
{
    for (int i = 0; i < 3; ++i)
        Application->ProcessMessages();
}

// The same window, number and values from another program and from another
// thread, posted, sent and sent without waiting; each then dispatched.
void StrangersRepeat(HWND Wnd, WPARAM WParam, LPARAM LParam)
{
    for (const THow how : AllWays) {
        EXPECT_TRUE(ListFromAnotherProcess(how, Wnd, {Posted}, WParam, LParam)) << HowNames[how];
        EXPECT_TRUE(ListFromAnotherThread(how, Wnd, {Posted}, WParam, LParam)) << HowNames[how];
    }
    PumpAll();
}

// How the application's loop takes a wake out of the queue without
// dispatching it.
struct TRemoval {
    const char* Name;
    void (*Remove)(HWND Wnd);
};

const TRemoval Removals[] = {
    {"the application's OnMessage marks it handled",
     [](HWND) {
         Application->OnMessage = [](MSG& Msg, bool& Handled) { Handled = Msg.message == Wake; };
         Application->ProcessMessages();
         Application->OnMessage = nullptr;
     }},
};

// Whatever Work leaves in memory, read once it is done.
SIZE_T HeldAfter(const std::function<void()>& Work)
{
    const SIZE_T before = testing_support::MemoryInUse();
    Work();
    const SIZE_T after = testing_support::MemoryInUse();
    return after > before ? after - before : 0;
}

// A thousand notes would hold some 40 KB.
constexpr SIZE_T HeldBound = 16 * 1024;

} // namespace

TEST(OwnPosts, APostWhoseWakeTheApplicationsLoopKeepsArrivesOnce)
{
    for (const TRemoval& removal : Removals) {
        SCOPED_TRACE(removal.Name);
        TProbeWindow probe;
        ASSERT_TRUE(PostOwnMessage(probe.Wnd(), Posted, 7, 9));
        removal.Remove(probe.Wnd());
        EXPECT_EQ(probe.Taken(), 1) << "at the loop's idle point";
        EXPECT_EQ(PendingOwnPosts(), 0u);
        StrangersRepeat(probe.Wnd(), 7, 9);
        EXPECT_EQ(probe.Taken(), 1);

        const SIZE_T held = HeldAfter([&] {
            for (int i = 0; i < 1000; ++i) {
                PostOwnMessage(probe.Wnd(), Posted, i, i);
                removal.Remove(probe.Wnd());
            }
        });
        EXPECT_EQ(PendingOwnPosts(), 0u);
        EXPECT_LT(held, HeldBound);
        EXPECT_EQ(probe.Taken(), 1001);
    }
}

// The notes go with the window, as it goes: counted as they are held, not
// after a look for gone windows.
TEST(OwnPosts, PostsToAWindowThatGoesLeaveNoNote)
{
    const SIZE_T held = HeldAfter([] {
        for (int i = 0; i < 100; ++i) {
            TProbeWindow probe;
            for (int j = 0; j < 10; ++j)
                PostOwnMessage(probe.Wnd(), Posted, j, i);
            ASSERT_EQ(OwnPostNotes(), 10u);
            probe.Destroy();
            ASSERT_EQ(OwnPostNotes(), 0u) << "window " << i;
        }
    });
    EXPECT_LT(held, HeldBound);
}

TEST(OwnPosts, PostsToAWindowWhoseThreadEndsLeaveNoNote)
{
    const SIZE_T held = HeldAfter([] {
        for (int i = 0; i < 10; ++i) {
            TProbeThread other;
            for (int j = 0; j < 100; ++j)
                PostOwnMessage(other.Probe().Wnd(), Posted, j, i);
        }
    });
    EXPECT_EQ(PendingOwnPosts(), 0u);
    EXPECT_LT(held, HeldBound);
}

// This thread sends to a window of another thread, which sends back to a
// window of this one; there a loop runs and dispatches the post of ours that
// waited in the queue. It is the program's own: taken once, no note stays,
// and the strangers' copies that come meanwhile or afterwards are refused.
TEST(OwnPosts, APostDispatchedWhileAnsweringAnotherThreadsSendIsOurs)
{
    TProbeWindow mine;
    TProbeThread other;
    other.Probe().OnRunLoop = [&] { SendMessageW(mine.Wnd(), RunLoop, 0, 0); };
    bool ran = false;
    mine.OnRunLoop = [&] {
        ran = true;
        EXPECT_NE(InSendMessageEx(nullptr) & ISMEX_SEND, 0u);
        PumpAll();
        EXPECT_EQ(mine.Taken(), 1) << "the post, in the nested loop";
        StrangersRepeat(mine.Wnd(), 3, 4);
        EXPECT_EQ(mine.Taken(), 1) << "the strangers, in the nested loop";
    };
    ASSERT_TRUE(PostOwnMessage(mine.Wnd(), Posted, 3, 4));
    SendMessageW(other.Probe().Wnd(), RunLoop, 0, 0);
    EXPECT_TRUE(ran);
    EXPECT_EQ(mine.Taken(), 1);
    EXPECT_EQ(PendingOwnPosts(), 0u);
    StrangersRepeat(mine.Wnd(), 3, 4);
    EXPECT_EQ(mine.Taken(), 1) << "the strangers, afterwards";
}

// Windows this thread makes and lets go while it answers another thread's
// send are told of their making and their end, which the platform sends
// from within the thread: the platform hands the watch of the thread's
// sends its own copy of the record a making carries.
TEST(OwnPosts, AWindowMadeAndLetGoWhileAnsweringAnotherThreadsSendIsToldOfBoth)
{
    TProbeWindow mine;
    TProbeThread other;
    other.Probe().OnRunLoop = [&] { SendMessageW(mine.Wnd(), RunLoop, 0, 0); };
    HWND formWnd = nullptr, panelWnd = nullptr;
    bool made = false;
    mine.OnRunLoop = [&] {
        EXPECT_NE(InSendMessageEx(nullptr) & ISMEX_SEND, 0u);
        try {
            TOwned<TForm> form(New<TForm>(nullptr));
            auto* panel = New<TPanel>(form.get());
            panel->SetParent(form.get());
            panel->HandleNeeded();
            made = panel->HandleAllocated();
            formWnd = form->GetHandle();
            panelWnd = panel->GetHandle();
        } catch (const Exception& e) {
            ADD_FAILURE() << "raised: " << e.Message().c_str();
        }
    };
    SendMessageW(other.Probe().Wnd(), RunLoop, 0, 0);
    EXPECT_TRUE(made);
    EXPECT_FALSE(IsWindow(panelWnd)) << "the panel's window let go";
    EXPECT_FALSE(IsWindow(formWnd)) << "the form's window let go";
}

// This thread answers another thread's send, and meanwhile a loop of the
// system (a message box's) dispatches a post of ours: it is the program's
// own wherever it is dispatched, round after round, and no note stays
// behind it for a stranger's post of the same window, number and values.
TEST(OwnPosts, APostAMessageBoxDispatchesWhileAnsweringAnotherThreadsSendIsOurs)
{
    TProbeWindow mine;
    TProbeThread other;
    other.Probe().OnRunLoop = [&] { SendMessageW(mine.Wnd(), RunLoop, 0, 0); };
    int round = 0;
    int takenInBox = -1;
    mine.OnRunLoop = [&] {
        EXPECT_NE(InSendMessageEx(nullptr) & ISMEX_SEND, 0u);
        EXPECT_TRUE(PostOwnMessage(mine.Wnd(), Posted, round, round));
        testing_support::AnswerNextMessageBox([&](HWND) {
            takenInBox = mine.Taken();
            return IDOK;
        });
        MessageBoxW(nullptr, L"Waiting", L"Own posts", MB_OK);
    };
    constexpr int Rounds = 20;
    for (round = 0; round < Rounds; ++round) {
        SendMessageW(other.Probe().Wnd(), RunLoop, 0, 0);
        EXPECT_EQ(takenInBox, round + 1) << "round " << round;
        EXPECT_EQ(OwnPostNotes(), 0u) << "round " << round;
    }
    for (const int values : {0, Rounds - 1})
        StrangersRepeat(mine.Wnd(), values, values);
    EXPECT_EQ(mine.Taken(), Rounds) << "the strangers";
}

// A form released while this thread answers another thread's send and a
// message box runs its loop is freed there, by its own release; another
// program's release with its address, posted meanwhile, frees nothing.
TEST(OwnPosts, AFormReleasedWhileAnsweringAnotherThreadsSendGoesByItsOwnRelease)
{
    TProbeWindow mine;
    TProbeThread other;
    other.Probe().OnRunLoop = [&] { SendMessageW(mine.Wnd(), RunLoop, 0, 0); };
    TForm* form = New<TForm>(nullptr);
    form->Show();
    const auto formExists = [&] {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (Screen->Forms(i) == form)
                return true;
        return false;
    };
    const LPARAM address = reinterpret_cast<LPARAM>(static_cast<TCustomForm*>(form));
    EXPECT_TRUE(ListFromAnotherProcess(hwPost, Application->GetHandle(), {CM_RELEASE}, 0, address));
    PumpAll();
    ASSERT_TRUE(formExists()) << "another program's release";
    bool existedInBox = false;
    mine.OnRunLoop = [&] {
        form->Release();
        EXPECT_TRUE(ListFromAnotherProcess(hwPost, Application->GetHandle(), {CM_RELEASE}, 0, address));
        testing_support::AnswerNextMessageBox([&](HWND) {
            existedInBox = formExists();
            return IDOK;
        });
        MessageBoxW(nullptr, L"Waiting", L"Own posts", MB_OK);
    };
    SendMessageW(other.Probe().Wnd(), RunLoop, 0, 0);
    const bool freed = !formExists();
    EXPECT_TRUE(freed) << "its own release, in the message box's loop";
    EXPECT_FALSE(existedInBox);
    if (!freed)
        form->Free();
    EXPECT_EQ(OwnPostNotes(), 0u);
}

// A send of ours to a window of another thread of ours is the program's own
// there, answered as the window answers it; the same from another program
// or thread is not.
TEST(OwnPosts, ASendOfOursToAnotherThreadsWindowIsOurs)
{
    TProbeThread other;
    EXPECT_EQ(SendOwnMessage(other.Probe().Wnd(), Posted, 5, 6), 1);
    EXPECT_EQ(other.Probe().Taken(), 1);
    EXPECT_EQ(OwnPostNotes(), 0u);
    for (const THow how : {hwSend, hwNotify}) {
        EXPECT_TRUE(ListFromAnotherProcess(how, other.Probe().Wnd(), {Posted}, 5, 6)) << HowNames[how];
        EXPECT_TRUE(ListFromAnotherThread(how, other.Probe().Wnd(), {Posted}, 5, 6)) << HowNames[how];
    }
    // The notifications wait for the other thread's next look at what is sent.
    EXPECT_EQ(SendMessageW(other.Probe().Wnd(), WM_NULL, 0, 0), 0);
    EXPECT_EQ(other.Probe().Taken(), 1);
}

// A message loop of the system (a message box's) dispatches a post of ours
// as the program's own.
TEST(OwnPosts, APostDispatchedByAModalLoopOfTheSystemIsOurs)
{
    TProbeWindow mine;
    ASSERT_TRUE(PostOwnMessage(mine.Wnd(), Posted, 1, 2));
    int takenWhileShown = -1;
    testing_support::AnswerNextMessageBox([&](HWND) {
        takenWhileShown = mine.Taken();
        return IDOK;
    });
    MessageBoxW(nullptr, L"Waiting", L"Own posts", MB_OK);
    EXPECT_EQ(takenWhileShown, 1);
    EXPECT_EQ(PendingOwnPosts(), 0u);
}

namespace {

// A procedure of another module in front of the window: before it passes a
// message of ours on, it waits for another thread to send the same message,
// answering what is sent meanwhile. Notes how many the window had admitted
// by the time ours goes on.
WNDPROC frontNext = nullptr;
bool frontWaiting = false;
int takenBeforeOurs = -1;

LRESULT CALLBACK WaitingFront(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg != Posted || frontWaiting)
        return CallWindowProcW(frontNext, Wnd, Msg, WParam, LParam);
    frontWaiting = true;
    const TKernelHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HANDLE wait = done.Get();
    std::thread stranger([Wnd, WParam, LParam, wait] {
        SendMessageW(Wnd, Posted, WParam, LParam);
        SetEvent(wait);
    });
    while (MsgWaitForMultipleObjects(1, &wait, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    stranger.join();
    takenBeforeOurs = reinterpret_cast<TProbeWindow*>(GetWindowLongPtrW(Wnd, GWLP_USERDATA))->Taken();
    const LRESULT result = CallWindowProcW(frontNext, Wnd, Msg, WParam, LParam);
    frontWaiting = false;
    return result;
}

// A procedure of ours in front of the waiting one: it passes what it takes
// on to it.
WNDPROC oursNext = nullptr;

LRESULT CALLBACK OursInFront(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    const TMessageEntry entry(Wnd, Msg, WParam, LParam);
    if (!entry.Admitted())
        return entry.Result();
    return CallOwnWindowProc(oursNext, Wnd, Msg, WParam, LParam);
}

// A window of another module on this thread: its procedure runs OnAsked
// when asked, and nothing of ours sees the message.
std::function<void()> onAsked;

LRESULT CALLBACK AnotherModulesProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == RunLoop && onAsked) {
        onAsked();
        return 1;
    }
    return DefWindowProcW(Wnd, Msg, WParam, LParam);
}

HWND MakeAnotherModulesWindow()
{
    static const ATOM registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = AnotherModulesProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TavelinOwnPostsOtherModule";
        return RegisterClassW(&wc);
    }();
    return CreateWindowExW(0, MAKEINTATOM(registered), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

} // namespace

// While this thread answers another thread's send, a send of ours is held
// up in front of the window, and another thread sends the same meanwhile:
// that copy is not ours, and ours still is. The other thread's send comes
// to a window of ours, or to a window of another module, so that no
// procedure of ours has seen it before ours is sent; or a procedure of ours
// in front of the one that holds ours up has passed ours on to it.
TEST(OwnPosts, AnotherThreadsSendWhileOursWaitsInFrontIsNotOurs)
{
    const struct {
        const char* Name;
        bool ToOurs;
        bool OursInFront;
    } rows[] = {{"inside a send to a window of ours", true, false},
                {"inside a send to another module's window", false, false},
                {"inside a send to a window of ours, passed on by ours in front", true, true},
                {"inside a send to another module's window, passed on by ours in front", false, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TProbeWindow mine;
        TProbeThread other;
        const TWindowHandle anotherModules(MakeAnotherModulesWindow());
        const HWND asked = row.ToOurs ? mine.Wnd() : anotherModules.Get();
        other.Probe().OnRunLoop = [&] { SendMessageW(asked, RunLoop, 0, 0); };
        frontNext = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(mine.Wnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WaitingFront)));
        if (row.OursInFront)
            oursNext = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(mine.Wnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OursInFront)));
        takenBeforeOurs = -1;
        bool ran = false;
        mine.OnRunLoop = onAsked = [&] {
            ran = true;
            EXPECT_NE(InSendMessageEx(nullptr) & ISMEX_SEND, 0u);
            SendOwnMessage(mine.Wnd(), Posted, 5, 6);
        };
        SendMessageW(other.Probe().Wnd(), RunLoop, 0, 0);
        SetWindowLongPtrW(mine.Wnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(frontNext));
        onAsked = nullptr;
        EXPECT_TRUE(ran);
        EXPECT_EQ(takenBeforeOurs, 0) << "the other thread's send was taken as ours";
        EXPECT_EQ(mine.Taken(), 1) << "ours";
    }
}

namespace {

// How a loop of another module takes a wake out of the queue and drops it,
// without a word to the program: the message it took.
struct TForeignRemoval {
    const char* Name;
    MSG (*Remove)(HWND Wnd);
};

const TForeignRemoval ForeignRemovals[] = {
    {"a look for the window and number that removes what it finds",
     [](HWND Wnd) {
         MSG msg{};
         PeekMessageW(&msg, Wnd, Wake, Wake, PM_REMOVE);
         return msg;
     }},
    {"a look for the number on any window that removes what it finds",
     [](HWND) {
         MSG msg{};
         PeekMessageW(&msg, nullptr, Wake, Wake, PM_REMOVE | PM_NOYIELD);
         return msg;
     }},
    {"a wait for the window's posts only",
     [](HWND Wnd) {
         MSG msg{};
         GetMessageW(&msg, Wnd, Wake, Wake);
         return msg;
     }},
};

// Another program and another thread post and send exactly what a loop took.
void StrangersReplay(const MSG& Taken)
{
    for (const THow how : AllWays) {
        EXPECT_TRUE(ListFromAnotherProcess(how, Taken.hwnd, {Taken.message}, Taken.wParam, Taken.lParam))
            << HowNames[how];
        EXPECT_TRUE(ListFromAnotherThread(how, Taken.hwnd, {Taken.message}, Taken.wParam, Taken.lParam))
            << HowNames[how];
    }
    PumpAll();
}

} // namespace

// A loop of another module takes the wake of a post of ours out and drops
// it: the post waits in its box and arrives with the next wake, once; the
// wake, sent or posted again by anybody, brings nothing more, and the
// values from elsewhere are refused. A thousand dropped wakes lose no post.
TEST(OwnPosts, APostWhoseWakeAnotherLoopDropsArrivesWithTheNextWake)
{
    for (const TForeignRemoval& removal : ForeignRemovals) {
        SCOPED_TRACE(removal.Name);
        TProbeWindow probe;
        ASSERT_TRUE(PostOwnMessage(probe.Wnd(), Posted, 7, 9));
        const MSG taken = removal.Remove(probe.Wnd());
        ASSERT_EQ(taken.message, Wake);
        EXPECT_EQ(OwnPostNotes(), 1u) << "the post waits";
        EXPECT_EQ(probe.Taken(), 0);

        SendMessageW(probe.Wnd(), Wake, 0, 0);
        EXPECT_EQ(probe.Taken(), 1) << "at the next wake";
        EXPECT_EQ(OwnPostNotes(), 0u);
        StrangersReplay(taken);
        StrangersRepeat(probe.Wnd(), 7, 9);
        EXPECT_EQ(probe.Taken(), 1) << "the wake again, and the values from elsewhere";

        const SIZE_T held = HeldAfter([&] {
            for (int i = 0; i < 1000; ++i) {
                PostOwnMessage(probe.Wnd(), Posted, i, i);
                removal.Remove(probe.Wnd());
            }
            PumpAll();
        });
        EXPECT_LT(held, HeldBound);
        EXPECT_EQ(probe.Taken(), 1001);
        EXPECT_EQ(OwnPostNotes(), 0u);
    }
}

// Another thread of ours posts to this thread's window; a loop of another
// module here drops the first post's wake: both posts arrive with the
// second's.
TEST(OwnPosts, APostFromAnotherThreadWhoseWakeALoopDropsArrivesWithTheNext)
{
    for (const TForeignRemoval& removal : ForeignRemovals) {
        SCOPED_TRACE(removal.Name);
        TProbeWindow probe;
        const HWND wnd = probe.Wnd();
        std::thread([wnd] { PostOwnMessage(wnd, Posted, 7, 9); }).join();
        const MSG taken = removal.Remove(wnd);
        ASSERT_EQ(taken.message, Wake);
        std::thread([wnd] { PostOwnMessage(wnd, Posted, 7, 9); }).join();
        MSG wake{};
        ASSERT_TRUE(PeekMessageW(&wake, wnd, Wake, Wake, PM_REMOVE));
        DispatchMessageW(&wake);
        EXPECT_EQ(probe.Taken(), 2);
        EXPECT_EQ(OwnPostNotes(), 0u);
        StrangersReplay(taken);
        EXPECT_EQ(probe.Taken(), 2) << "what the loop took, again";
    }
}

// The application's loop holds the wake of a post of ours while its
// OnMessage posts the same again: both are the program's own.
TEST(OwnPosts, APostMadeWhileTheApplicationsLoopHoldsAWakeArrivesToo)
{
    TProbeWindow probe;
    int seen = 0;
    Application->OnMessage = [&](MSG& Msg, bool&) {
        if (Msg.message == Wake && seen++ == 0)
            PostOwnMessage(probe.Wnd(), Posted, 7, 9);
    };
    ASSERT_TRUE(PostOwnMessage(probe.Wnd(), Posted, 7, 9));
    PumpAll();
    Application->OnMessage = nullptr;
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(probe.Taken(), 2);
    EXPECT_EQ(OwnPostNotes(), 0u);
}

namespace {

// The first of a run of control messages that the probe counts apart.
constexpr UINT FirstNumbered = CM_BASE + 0x400;
constexpr UINT Numbered = 1000;

// How a loop of another module takes a message of number Msg out of the
// queue and drops it: the message it took.
struct TNumberedRemoval {
    const char* Name;
    MSG (*Remove)(HWND Wnd, UINT Msg);
};

const TNumberedRemoval NumberedRemovals[] = {
    {"a look for the window and number that removes what it finds",
     [](HWND Wnd, UINT Msg) {
         MSG msg{};
         PeekMessageW(&msg, Wnd, Msg, Msg, PM_REMOVE);
         return msg;
     }},
    {"a look for the number on any window that removes what it finds",
     [](HWND, UINT Msg) {
         MSG msg{};
         PeekMessageW(&msg, nullptr, Msg, Msg, PM_REMOVE | PM_NOYIELD);
         return msg;
     }},
    {"a wait for the window's posts of the number only",
     [](HWND Wnd, UINT Msg) {
         MSG msg{};
         GetMessageW(&msg, Wnd, Msg, Msg);
         return msg;
     }},
};

// The application's loop takes what waits, finds the queue empty and goes
// idle once, without then waiting for a message.
void IdleOnce()
{
    bool idled = false;
    Application->OnIdle = [&idled](TObject*, bool& Done) {
        idled = true;
        Done = false;
    };
    while (!idled)
        Application->HandleMessage();
    Application->OnIdle = nullptr;
}

} // namespace

// A loop of another module takes out and drops the wakes of posts of ours
// of many numbers, one of each: once the application's loop idles each has
// arrived once, and what the loop took is nobody's. Round after round, the
// box and the memory stay where they were, and the program's next posts
// arrive.
TEST(OwnPosts, PostsOfManyNumbersWhoseWakesAFilteredLookDropsArriveOnce)
{
    for (const TNumberedRemoval& removal : NumberedRemovals) {
        SCOPED_TRACE(removal.Name);
        TProbeWindow probe;
        std::map<UINT, int> arrived;
        probe.OnPrivate = [&](UINT Msg, WPARAM, LPARAM) { ++arrived[Msg]; };
        PumpAll();

        size_t mostNotes = 0;
        // Counted, not noted: the count holds no memory.
        UINT inOrder = 0;
        probe.OnPrivate = [&](UINT Msg, WPARAM, LPARAM) { inOrder += Msg == FirstNumbered + inOrder; };
        const SIZE_T held = HeldAfter([&] {
            for (UINT i = 0; i < Numbered; ++i) {
                PostOwnMessage(probe.Wnd(), FirstNumbered + i, i, i);
                removal.Remove(probe.Wnd(), Wake);
                IdleOnce();
                mostNotes = std::max(mostNotes, OwnPostNotes());
            }
        });
        EXPECT_EQ(mostNotes, 0u) << "posts left after the loop idled";
        EXPECT_LT(held, HeldBound);
        EXPECT_EQ(inOrder, Numbered) << "each once, in order";
        probe.OnPrivate = [&](UINT Msg, WPARAM, LPARAM) { ++arrived[Msg]; };
        const auto eachOnce = [&] {
            EXPECT_EQ(arrived.size(), size_t(Numbered));
            EXPECT_TRUE(std::ranges::all_of(arrived, [](const auto& a) { return a.second == 1; }));
            arrived.clear();
        };

        std::vector<MSG> taken;
        for (UINT i = 0; i < Numbered; ++i) {
            ASSERT_TRUE(PostOwnMessage(probe.Wnd(), FirstNumbered + i, i, i));
            taken.push_back(removal.Remove(probe.Wnd(), Wake));
            ASSERT_EQ(taken.back().message, Wake);
        }
        IdleOnce();
        EXPECT_EQ(OwnPostNotes(), 0u);
        EXPECT_EQ(PendingOwnPosts(), 0u);
        eachOnce();
        for (const UINT i : {0u, Numbered / 2, Numbered - 1})
            StrangersReplay(taken[i]);
        StrangersRepeat(probe.Wnd(), 0, 0);
        EXPECT_TRUE(arrived.empty()) << "what the loop took, again";

        for (const UINT i : {0u, Numbered - 1})
            ASSERT_TRUE(PostOwnMessage(probe.Wnd(), FirstNumbered + i, i, i));
        PumpAll();
        EXPECT_EQ(arrived, (std::map<UINT, int>{{FirstNumbered, 1}, {FirstNumbered + Numbered - 1, 1}}))
            << "the program's next posts";
        EXPECT_EQ(OwnPostNotes(), 0u);
    }
}

namespace {

// One seeded round: another thread posts to two windows of this thread, each
// post with its own number in its values, pausing at random, while the
// application's loop here takes one message or idles, and now and then a
// loop of another module drops a wake. Every post must arrive once, as ours.
struct TRaceOutcome {
    int Posted = 0;
    int Dropped = 0;
    std::vector<WPARAM> Arrived;
    size_t NotesLeft = 0;
};

TRaceOutcome RaceTheIdleLook(std::uint32_t Seed, int Posts)
{
    constexpr UINT Numbers = 4;
    TProbeWindow first, second;
    const HWND wnds[] = {first.Wnd(), second.Wnd()};
    TRaceOutcome outcome;
    for (TProbeWindow* probe : {&first, &second})
        probe->OnPrivate = [&](UINT, WPARAM WParam, LPARAM LParam) {
            if (static_cast<LPARAM>(WParam) == LParam)
                outcome.Arrived.push_back(WParam);
        };
    PumpAll();
    std::atomic<bool> posting{true};
    std::thread poster([&, Seed] {
        std::mt19937 random(Seed);
        for (int k = 0; k < Posts; ++k) {
            const HWND wnd = wnds[random() % 2];
            PostOwnMessage(wnd, FirstNumbered + random() % Numbers, k, k);
            std::atomic<unsigned> spin = random() % 4000;
            while (spin.fetch_sub(1, std::memory_order_relaxed) > 0) {
            }
            if (random() % 8 == 0)
                SwitchToThread();
        }
        posting = false;
    });
    std::mt19937 random(Seed ^ 0x5EED);
    Application->OnIdle = [](TObject*, bool& Done) { Done = false; };
    while (posting) {
        if (random() % 16 == 0) {
            MSG dropped{};
            if (PeekMessageW(&dropped, wnds[random() % 2], Wake, Wake, PM_REMOVE | PM_NOYIELD))
                ++outcome.Dropped;
        } else {
            Application->HandleMessage();
        }
    }
    poster.join();
    Application->OnIdle = nullptr;
    PumpAll();
    IdleOnce();
    outcome.Posted = Posts;
    outcome.NotesLeft = OwnPostNotes();
    return outcome;
}

} // namespace

TEST(OwnPosts, PostsFromAnotherThreadRacingTheIdleLookArriveOnceAsOurs)
{
    // A fresh seed each run shows through the environment; the fixed ones
    // stay in the suite.
    std::vector<std::uint32_t> seeds;
    for (std::uint32_t seed = 1; seed <= 24; ++seed)
        seeds.push_back(seed * 2654435761u);
    if (const char* fresh = std::getenv("TAVELIN_RACE_SEED"))
        seeds.assign(1, static_cast<std::uint32_t>(std::strtoul(fresh, nullptr, 0)));
    for (const std::uint32_t seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const TRaceOutcome outcome = RaceTheIdleLook(seed, 300);
        std::vector<WPARAM> arrived = outcome.Arrived;
        std::sort(arrived.begin(), arrived.end());
        EXPECT_EQ(std::adjacent_find(arrived.begin(), arrived.end()), arrived.end()) << "a post arrived twice";
        EXPECT_TRUE(arrived.empty() || arrived.back() < static_cast<WPARAM>(outcome.Posted)) << "not a post of ours";
        EXPECT_EQ(static_cast<int>(arrived.size()), outcome.Posted) << "posts lost, " << outcome.Dropped << " wakes dropped";
        EXPECT_EQ(outcome.NotesLeft, 0u);
    }
}

namespace {

// A window of the platform's, made for a form of ours, that tells the form of
// what it does when asked: Ask makes it send the form Told from within the
// form's thread.
struct TPlatformChild {
    const char* Name;
    UINT Told;
    // Makes the window and gives the one to ask.
    HWND (*Make)(HWND Form);
    void (*Ask)(HWND Target);
};

HWND MakeOwnerDrawnButton(HWND Form)
{
    return CreateWindowExW(0, L"BUTTON", L"Drawn", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 100, 30, Form,
                           reinterpret_cast<HMENU>(101), GetModuleHandleW(nullptr), nullptr);
}

// Shown pressed and drawn at once.
void PressAndRedraw(HWND Button)
{
    SendMessageW(Button, BM_SETSTATE, TRUE, 0);
    RedrawWindow(Button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

const TPlatformChild PlatformChildren[] = {
    {"an owner-drawn button pressed", WM_DRAWITEM, &MakeOwnerDrawnButton, &PressAndRedraw},
    {"an owner-drawn button painted", WM_DRAWITEM, &MakeOwnerDrawnButton,
     [](HWND Button) { SendMessageW(Button, WM_PAINT, 0, 0); }},
    {"a header given an item's width", WM_NOTIFY,
     [](HWND Form) {
         const HWND header = CreateWindowExW(0, WC_HEADERW, L"", WS_CHILD | WS_VISIBLE, 10, 50, 200, 24, Form,
                                             reinterpret_cast<HMENU>(102), GetModuleHandleW(nullptr), nullptr);
         HDITEMW item{};
         item.mask = HDI_WIDTH | HDI_TEXT;
         item.cxy = 80;
         item.pszText = const_cast<wchar_t*>(L"Name");
         SendMessageW(header, HDM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
         return header;
     },
     [](HWND Header) {
         HDITEMW item{};
         item.mask = HDI_WIDTH;
         SendMessageW(Header, HDM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
         item.cxy += 10;
         SendMessageW(Header, HDM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
     }},
    {"a list view given an item's state", WM_NOTIFY,
     [](HWND Form) {
         const HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 10, 80, 200, 100,
                                           Form, reinterpret_cast<HMENU>(104), GetModuleHandleW(nullptr), nullptr);
         LVCOLUMNW column{};
         column.mask = LVCF_WIDTH;
         column.cx = 80;
         SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
         LVITEMW item{};
         item.mask = LVIF_TEXT;
         item.pszText = const_cast<wchar_t*>(L"One");
         SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
         return list;
     },
     [](HWND List) {
         LVITEMW item{};
         item.stateMask = LVIS_SELECTED;
         item.state = (SendMessageW(List, LVM_GETITEMSTATE, 0, LVIS_SELECTED) & LVIS_SELECTED) ? 0 : LVIS_SELECTED;
         SendMessageW(List, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
     }},
    {"an owner-drawn combo box's list given a selection", WM_DRAWITEM,
     [](HWND Form) {
         const HWND combo =
             CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | CBS_SIMPLE | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                             220, 10, 150, 120, Form, reinterpret_cast<HMENU>(103), GetModuleHandleW(nullptr), nullptr);
         for (const wchar_t* text : {L"One", L"Two", L"Three"})
             SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
         COMBOBOXINFO info{};
         info.cbSize = sizeof info;
         GetComboBoxInfo(combo, &info);
         return info.hwndList;
     },
     [](HWND List) {
         const LRESULT selected = SendMessageW(List, LB_GETCURSEL, 0, 0);
         SendMessageW(List, LB_SETCURSEL, selected == 1 ? 2 : 1, 0);
     }},
    {"an owner-drawn list box given an item to measure", WM_MEASUREITEM,
     [](HWND Form) {
         return CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, 10,
                                190, 150, 80, Form, reinterpret_cast<HMENU>(105), GetModuleHandleW(nullptr), nullptr);
     },
     [](HWND List) { SendMessageW(List, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Item")); }},
    {"an owner-drawn combo box given an item to measure", WM_MEASUREITEM,
     [](HWND Form) {
         return CreateWindowExW(0, L"COMBOBOX", L"",
                                WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS, 220,
                                190, 150, 120, Form, reinterpret_cast<HMENU>(106), GetModuleHandleW(nullptr), nullptr);
     },
     [](HWND Combo) { SendMessageW(Combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Item")); }},
    {"a tool tip asked for its text", WM_NOTIFY,
     [](HWND Form) {
         const HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Form, nullptr,
                                          GetModuleHandleW(nullptr), nullptr);
         TTTOOLINFOW tool{};
         tool.cbSize = sizeof tool;
         tool.uFlags = TTF_IDISHWND;
         tool.hwnd = Form;
         tool.uId = reinterpret_cast<UINT_PTR>(Form);
         tool.lpszText = LPSTR_TEXTCALLBACKW;
         SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
         return tip;
     },
     [](HWND Tip) {
         wchar_t text[80] = {};
         TTTOOLINFOW tool{};
         tool.cbSize = sizeof tool;
         tool.uFlags = TTF_IDISHWND;
         tool.hwnd = GetWindow(Tip, GW_OWNER);
         tool.uId = reinterpret_cast<UINT_PTR>(tool.hwnd);
         tool.lpszText = text;
         SendMessageW(Tip, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
     }},
};

// A shown form whose WindowProc notes each message of one number it gets.
class TListeningForm {
public:
    explicit TListeningForm(UINT Listened) : form_(New<TForm>(nullptr))
    {
        form_->SetBounds(100, 100, 400, 300);
        form_->Show();
        const TWndMethod inherited = form_->WindowProc;
        form_->WindowProc = [this, Listened, inherited](TMessage& M) {
            if (M.Msg == Listened) {
                heard_.push_back(M.LParam);
                if (OnHeard)
                    OnHeard(M);
            }
            inherited(M);
        };
    }
    HWND Wnd() { return form_->GetHandle(); }
    TForm* Form() { return form_.get(); }
    // The lParam of each message heard.
    std::vector<LPARAM>& Heard() { return heard_; }
    std::function<void(TMessage&)> OnHeard;

private:
    TOwned<TForm> form_;
    std::vector<LPARAM> heard_;
};

} // namespace

// Another thread asks a plain owner-drawn button on a form of ours to show
// itself pressed: the button has its parent draw it, from within the
// form's thread, and the form does. What a stranger sends the form
// meanwhile with an address is not followed.
TEST(OwnPosts, AnOwnerDrawnButtonAskedByAnotherThreadIsDrawnByItsParent)
{
    TListeningForm form(WM_DRAWITEM);
    const HWND button = MakeOwnerDrawnButton(form.Wnd());
    ASSERT_TRUE(button);
    testing_support::PumpMessages();
    std::vector<HWND> drawn;
    TGuardPage page;
    page.Close();
    bool strangerSent = false;
    form.OnHeard = [&](TMessage& M) {
        if (M.LParam == page.Address())
            return;
        drawn.push_back(reinterpret_cast<const DRAWITEMSTRUCT*>(M.LParam)->hwndItem);
        if (!strangerSent) {
            strangerSent = true;
            EXPECT_TRUE(ListFromAnotherThread(hwSend, form.Wnd(), {WM_DRAWITEM}, 0,
                                              page.Address()));
        }
    };
    ASSERT_TRUE(OnAnotherThread([&] {
        PressAndRedraw(button);
        return true;
    }));
    ASSERT_FALSE(drawn.empty()) << "the form never drew the button";
    EXPECT_EQ(drawn.front(), button);
    EXPECT_TRUE(strangerSent);
    EXPECT_FALSE(page.Touched()) << "the stranger's record was followed";
    EXPECT_EQ(std::count(form.Heard().begin(), form.Heard().end(), page.Address()), 0)
        << "the stranger's message reached the form";
}

// The same for each kind of platform window that tells its parent, or the
// window it serves, of what another thread asked of it: asked from the
// form's own thread first, to see it tells at all.
TEST(OwnPosts, PlatformControlsAskedByAnotherThreadStillTellTheFormTheyServe)
{
    InitCommonControls();
    for (const TPlatformChild& child : PlatformChildren) {
        SCOPED_TRACE(child.Name);
        TListeningForm form(child.Told);
        const HWND target = child.Make(form.Wnd());
        ASSERT_TRUE(target);
        testing_support::PumpMessages();
        form.Heard().clear();
        child.Ask(target);
        EXPECT_FALSE(form.Heard().empty()) << "asked from the form's thread";
        form.Heard().clear();
        OnAnotherThread([&] {
            child.Ask(target);
            return true;
        });
        EXPECT_FALSE(form.Heard().empty()) << "asked from another thread";
    }
}

// A tool tip the form owns, for a tool in a control within the form, asked
// by another thread for the tool's text: the control it asks is told, as
// when the form's own thread asks.
// Our controls carry no id, so an item to measure naming id 0 from another
// thread or program is nobody's request: a stranger's record, even one lying
// in our memory, is neither measured nor written.
TEST(OwnPosts, AnItemToMeasureNamingNoIdFromAnotherThreadReachesNoListOfOurs)
{
    TListeningForm form(WM_MEASUREITEM);
    TListBox* list = New<TListBox>(form.Form());
    list->SetParent(form.Form());
    list->SetBounds(10, 10, 120, 80);
    list->SetStyle(lbOwnerDrawVariable);
    list->HandleNeeded();
    std::vector<int> measured;
    list->OnMeasureItem = [&](TWinControl*, int Index, int& Height) {
        measured.push_back(Index);
        Height = 77;
    };
    testing_support::PumpMessages();
    auto record = std::make_unique<MEASUREITEMSTRUCT>();
    record->CtlType = ODT_LISTBOX;
    record->CtlID = 0;
    record->itemID = 12345;
    record->itemHeight = 3;
    const HWND formWnd = form.Wnd();
    MEASUREITEMSTRUCT* address = record.get();
    ASSERT_TRUE(OnAnotherThread([formWnd, address] {
        SendMessageW(formWnd, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(address));
        return true;
    }));
    EXPECT_EQ(std::count(measured.begin(), measured.end(), 12345), 0) << "the stranger's item was measured";
    EXPECT_EQ(record->itemHeight, 3u) << "the stranger's record was written";
}

TEST(OwnPosts, ATipOwnedByTheFormTellsTheControlWithinItThatHoldsTheTool)
{
    InitCommonControls();
    TListeningForm form(WM_NOTIFY);
    TPanel* panel = New<TPanel>(form.Form());
    panel->SetParent(form.Form());
    panel->SetBounds(10, 10, 120, 60);
    const HWND panelWnd = panel->GetHandle();
    const TWindowHandle tipWindow(CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                                  form.Wnd(), nullptr, GetModuleHandleW(nullptr), nullptr));
    const HWND tip = tipWindow.Get();
    ASSERT_TRUE(tip);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = panelWnd;
    tool.uId = reinterpret_cast<UINT_PTR>(panelWnd);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)));
    int told = 0;
    const TWndMethod inherited = panel->WindowProc;
    panel->WindowProc = [&told, inherited, tip](TMessage& M) {
        if (M.Msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(M.LParam)->hwndFrom == tip)
            ++told;
        inherited(M);
    };
    const auto ask = [tip, panelWnd] {
        wchar_t text[80] = {};
        TTTOOLINFOW asked{};
        asked.cbSize = sizeof asked;
        asked.uFlags = TTF_IDISHWND;
        asked.hwnd = panelWnd;
        asked.uId = reinterpret_cast<UINT_PTR>(panelWnd);
        asked.lpszText = text;
        SendMessageW(tip, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&asked));
        return true;
    };
    testing_support::PumpMessages();
    ask();
    EXPECT_GT(told, 0) << "asked from the form's thread";
    told = 0;
    ASSERT_TRUE(OnAnotherThread(ask));
    EXPECT_GT(told, 0) << "asked from another thread";
    panel->WindowProc = inherited;
}

// An MDI client asked by another thread or program to end a child form ends
// it, and the form knows its window is gone: it holds no dead handle.
TEST(OwnPosts, AnMDIChildEndedAtAnotherThreadsRequestLetsGoOfItsWindow)
{
    for (const bool program : {false, true}) {
        SCOPED_TRACE(program ? "another program" : "another thread");
        TOwned<TMDIParentForm> parent(New<TMDIParentForm>(nullptr));
        parent->SetBounds(60, 60, 520, 400);
        parent->Show();
        auto* child = New<TMDIChildForm>(parent.get(), parent.get());
        child->SetBounds(10, 10, 200, 150);
        child->Show();
        testing_support::PumpMessages();
        const HWND childWnd = child->GetHandle();
        const HWND client = MDIClientHandle(parent.get());
        ASSERT_TRUE(client);
        const auto childWndParam = reinterpret_cast<WPARAM>(childWnd);
        if (program)
            ASSERT_TRUE(ListFromAnotherProcess(hwSend, client, {WM_MDIDESTROY}, childWndParam, 0));
        else
            ASSERT_TRUE(ListFromAnotherThread(hwSend, client, {WM_MDIDESTROY}, childWndParam, 0));
        testing_support::PumpMessages();
        EXPECT_FALSE(IsWindow(childWnd)) << "the client ended the child";
        EXPECT_FALSE(child->HandleAllocated()) << "the form holds a dead handle";
    }
}

namespace {

HWND MakeHolder()
{
    return CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
}

} // namespace

// What a post of ours costs with others of ours already waiting for the same
// window: ten posts in a row to a window whose queue is empty, each timed,
// over many rounds (the window takes them all between rounds). Prints the
// median of each post's time over the first's; run by hand
// (--gtest_also_run_disabled_tests).
TEST(OwnPostsCost, DISABLED_PostsWaitingForOneWindow)
{
    constexpr int Posts = 10, Rounds = 2000;
    TProbeWindow probe;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::vector<std::vector<double>> times(Posts);
    for (int round = 0; round < Rounds; ++round) {
        for (int i = 0; i < Posts; ++i) {
            LARGE_INTEGER start, end;
            QueryPerformanceCounter(&start);
            PostOwnMessage(probe.Wnd(), Posted, 0, 0);
            QueryPerformanceCounter(&end);
            times[i].push_back(static_cast<double>(end.QuadPart - start.QuadPart));
        }
        MSG msg;
        while (PeekMessageW(&msg, probe.Wnd(), 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    EXPECT_EQ(probe.Taken(), Posts * Rounds);
    std::vector<double> medians;
    for (std::vector<double>& post : times) {
        std::sort(post.begin(), post.end());
        medians.push_back(post[post.size() / 2]);
    }
    std::printf("the first post %.2f us; each next over the first:", medians[0] * 1e6 / frequency.QuadPart);
    for (int i = 1; i < Posts; ++i)
        std::printf(" %.2f", medians[i] / medians[0]);
    std::printf("\n");
}

// A thread that has windows of ours and platform windows, and ends: its hook
// goes with it, round after round, and it leaves no more memory behind than
// a thread with platform windows only (the platform keeps some of each).
TEST(OwnPosts, AThreadWithWindowsOfOursLeavesNoHookBehindWhenItEnds)
{
    const auto rounds = [](bool Ours) {
        return HeldAfter([Ours] {
            for (int round = 0; round < 100; ++round)
                std::thread([Ours] {
                    std::optional<TProbeWindow> ours;
                    if (Ours)
                        ours.emplace();
                    const HWND holder = MakeHolder();
                    for (int i = 0; i < 5; ++i)
                        CreateWindowExW(0, L"BUTTON", L"B", WS_CHILD, 0, 0, 50, 20, holder, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
                    // The windows stay for the thread's end to take.
                    if (ours)
                        ours->Release();
                }).join();
        });
    };
    const DWORD hooks = testing_support::HookCount();
    const SIZE_T platformOnly = rounds(false);
    const SIZE_T withOurs = rounds(true);
    EXPECT_EQ(testing_support::HookCount(), hooks);
    EXPECT_LT(withOurs, platformOnly + HeldBound);
}

// A send of ours from another thread whose window goes before the send is
// taken comes back: its wake finds no window and its item is dropped.
TEST(OwnPosts, ASendToAWindowThatGoesBeforeItIsTakenComesBack)
{
    auto probe = std::make_unique<TProbeWindow>();
    const HWND wnd = probe->Wnd();
    const TKernelHandle back{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<LRESULT> answer{-1};
    std::thread sender([wnd, &answer, event = back.Get()] {
        answer = SendOwnMessage(wnd, Posted, 1, 2);
        SetEvent(event);
    });
    while (!OwnPostWaiting(wnd, Posted, Posted))
        SwitchToThread();
    probe->Destroy();
    // The sender is awaited on its event, answering what reaches this thread.
    const HANDLE event = back.Get();
    while (MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    sender.join();
    EXPECT_EQ(answer.load(), probe->Taken());
}
