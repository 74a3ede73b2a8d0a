// Posts of ours that never reach their window: the application's loop takes
// them out of the queue without dispatching them (its OnMessage marks them
// handled), the window goes first, or the thread that owns it ends. None
// leaves a note behind: the same window, number and values from another
// program or thread afterwards are refused, a thousand such posts leave the
// notes and the memory where they were, and the program's next post still
// arrives. A post that a loop of another module takes out and drops leaves
// its note no longer than the next post to the window with that number. A
// post that any loop dispatches while this thread answers another thread's
// send is the program's own as well, and so is a send of ours to another
// thread's window, or one a procedure in front of the window held up.
#include <gtest/gtest.h>
#include "ForeignSenders.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "GdiHandles.h"
#include "MemorySupport.h"
#include "Messages.h"
#include "OwnMessages.h"
#include <functional>
#include <thread>

using namespace foreign_senders;

namespace {

// A control message: acted on only when the program made it.
constexpr UINT Posted = CM_BASE + 0xFE;
// Not a private message: any thread may ask for it.
constexpr UINT RunLoop = WM_USER + 0x51;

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

// How a loop of this thread takes a post out of the queue without
// dispatching it.
struct TRemoval {
    const char* Name;
    void (*Remove)(HWND Wnd);
};

const TRemoval Removals[] = {
    {"the application's OnMessage marks it handled",
     [](HWND) {
         Application->OnMessage = [](MSG& Msg, bool& Handled) { Handled = Msg.message == Posted; };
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

TEST(OwnPosts, APostTakenOutWithoutDispatchLeavesNoNote)
{
    for (const TRemoval& removal : Removals) {
        SCOPED_TRACE(removal.Name);
        TProbeWindow probe;
        ASSERT_TRUE(PostOwnMessage(probe.Wnd(), Posted, 7, 9));
        removal.Remove(probe.Wnd());
        EXPECT_EQ(PendingOwnPosts(), 0u);
        StrangersRepeat(probe.Wnd(), 7, 9);
        EXPECT_EQ(probe.Taken(), 0);

        ASSERT_TRUE(PostOwnMessage(probe.Wnd(), Posted, 7, 9));
        PumpAll();
        EXPECT_EQ(probe.Taken(), 1) << "the program's next post";

        const SIZE_T held = HeldAfter([&] {
            for (int i = 0; i < 1000; ++i) {
                PostOwnMessage(probe.Wnd(), Posted, i, i);
                removal.Remove(probe.Wnd());
            }
        });
        EXPECT_EQ(PendingOwnPosts(), 0u);
        EXPECT_LT(held, HeldBound);
        EXPECT_EQ(probe.Taken(), 1);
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

// How a loop of another module takes a post out of the queue and drops it,
// without a word to the program: the message it took.
struct TForeignRemoval {
    const char* Name;
    MSG (*Remove)(HWND Wnd);
};

const TForeignRemoval ForeignRemovals[] = {
    {"a look for the window and number that removes what it finds",
     [](HWND Wnd) {
         MSG msg{};
         PeekMessageW(&msg, Wnd, Posted, Posted, PM_REMOVE);
         return msg;
     }},
    {"a look for the number on any window that removes what it finds",
     [](HWND) {
         MSG msg{};
         PeekMessageW(&msg, nullptr, Posted, Posted, PM_REMOVE | PM_NOYIELD);
         return msg;
     }},
    {"a wait for the window's posts only",
     [](HWND Wnd) {
         MSG msg{};
         GetMessageW(&msg, Wnd, Posted, Posted);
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

// A loop of another module takes a post of ours out and drops it: its note
// goes once the window's thread posts to the window with that number again
// or a later such post arrives, and what the loop took, sent or posted
// again by anybody, is nobody's. Round after round the notes stay one.
TEST(OwnPosts, APostAnotherLoopTakesOutAndDropsLeavesNoNoteBehindTheNext)
{
    for (const TForeignRemoval& removal : ForeignRemovals) {
        SCOPED_TRACE(removal.Name);
        TProbeWindow probe;
        ASSERT_TRUE(PostOwnMessage(probe.Wnd(), Posted, 7, 9));
        const MSG taken = removal.Remove(probe.Wnd());
        ASSERT_EQ(taken.message, Posted);

        ASSERT_TRUE(PostOwnMessage(probe.Wnd(), Posted, 7, 9));
        EXPECT_EQ(OwnPostNotes(), 1u) << "the dropped post's note is gone";
        PumpAll();
        EXPECT_EQ(probe.Taken(), 1) << "the program's next post";
        EXPECT_EQ(OwnPostNotes(), 0u);
        StrangersReplay(taken);
        EXPECT_EQ(probe.Taken(), 1) << "what the loop took, again";

        const SIZE_T held = HeldAfter([&] {
            for (int i = 0; i < 1000; ++i) {
                PostOwnMessage(probe.Wnd(), Posted, i, i);
                removal.Remove(probe.Wnd());
                ASSERT_LE(OwnPostNotes(), 1u) << "round " << i;
            }
        });
        EXPECT_LT(held, HeldBound);
        ASSERT_TRUE(PostOwnMessage(probe.Wnd(), Posted, 7, 9));
        PumpAll();
        EXPECT_EQ(probe.Taken(), 2);
        EXPECT_EQ(OwnPostNotes(), 0u);
    }
}

// Another thread of ours posts to this thread's window; a loop of another
// module here drops the first post, the second arrives: the first's note
// goes with it.
TEST(OwnPosts, APostFromAnotherThreadThatALoopDropsGoesWithTheNextThatArrives)
{
    for (const TForeignRemoval& removal : ForeignRemovals) {
        SCOPED_TRACE(removal.Name);
        TProbeWindow probe;
        const HWND wnd = probe.Wnd();
        std::thread([wnd] { PostOwnMessage(wnd, Posted, 7, 9); }).join();
        const MSG taken = removal.Remove(wnd);
        ASSERT_EQ(taken.message, Posted);
        std::thread([wnd] { PostOwnMessage(wnd, Posted, 7, 9); }).join();
        PumpAll();
        EXPECT_EQ(probe.Taken(), 1);
        EXPECT_EQ(OwnPostNotes(), 0u);
        StrangersReplay(taken);
        EXPECT_EQ(probe.Taken(), 1) << "what the loop took, again";
    }
}

// The application's loop holds a post of ours while its OnMessage posts the
// same again: both are the program's own.
TEST(OwnPosts, APostInTheApplicationLoopsHandKeepsItsNoteWhileTheLoopPostsAgain)
{
    TProbeWindow probe;
    int seen = 0;
    Application->OnMessage = [&](MSG& Msg, bool&) {
        if (Msg.message == Posted && seen++ == 0)
            PostOwnMessage(probe.Wnd(), Posted, 7, 9);
    };
    ASSERT_TRUE(PostOwnMessage(probe.Wnd(), Posted, 7, 9));
    PumpAll();
    Application->OnMessage = nullptr;
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(probe.Taken(), 2);
    EXPECT_EQ(OwnPostNotes(), 0u);
}
