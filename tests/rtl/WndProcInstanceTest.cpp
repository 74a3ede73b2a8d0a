// Window procedure instances after their owner freed them. A caller that
// kept the address (a subclass that saved it as the procedure it replaced,
// or a third party that puts it back on the window) may call it at any
// time: the window's messages then go on to what the instance replaced,
// whatever other instances were made and freed meanwhile, and the address
// serves no other window while its own lives. Its code is never writable,
// the calls of other threads through the same block go on while instances
// come and go, and the blocks stay few however many instances are made.
#include <gtest/gtest.h>
#include "WndProcInstance.h"
#include "GdiHandles.h"
#include "MemorySupport.h"
#include <atomic>
#include <thread>
#include <vector>

namespace {

// The record behind an instance: it counts its calls and passes each on.
struct THook {
    HWND Wnd = nullptr;
    WNDPROC Next = nullptr;
    std::atomic<int> Seen{0};
};

LRESULT CALLBACK HookProc(void* Data, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    auto* hook = static_cast<THook*>(Data);
    ++hook->Seen;
    return CallWindowProcW(hook->Next, hook->Wnd, Msg, WParam, LParam);
}

TWindowHandle MakeList(HWND Parent = nullptr)
{
    return TWindowHandle(CreateWindowExW(0, L"LISTBOX", L"", Parent ? WS_CHILD : WS_POPUP, 0, 0, 100, 100, Parent,
                                         nullptr, GetModuleHandleW(nullptr), nullptr));
}

WNDPROC ProcOf(HWND Wnd)
{
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(Wnd, GWLP_WNDPROC));
}

WNDPROC SetProc(HWND Wnd, WNDPROC Proc)
{
    return reinterpret_cast<WNDPROC>(SetWindowLongPtrW(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc)));
}

// A subclass of the kind a third party puts on: it keeps what it replaced.
WNDPROC SavedBySubclass = nullptr;
LRESULT CALLBACK SubclassProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    return CallWindowProcW(SavedBySubclass, Wnd, Msg, WParam, LParam);
}

// Instances made and freed meanwhile by others: for windows that stay and
// windows that go, in place of other procedures, and for the stale one's
// own window in place of another procedure; more than a block holds.
void ChurnInstances(HWND Stale)
{
    std::vector<TWindowHandle> others;
    for (int i = 0; i < 4; ++i)
        others.push_back(MakeList());
    THook hook;
    for (int i = 0; i < 2500; ++i) {
        const HWND wnd = i % 5 == 4 ? Stale : others[i % 4].Get();
        const WNDPROC replaced = i % 5 == 4 ? &SubclassProc : ProcOf(wnd);
        FreeWndProcInstance(MakeWndProcInstance(&HookProc, &hook, wnd, replaced));
        if (i % 500 == 499)
            others[0] = MakeList();
    }
    EXPECT_EQ(hook.Seen, 0);
}

// How a stale caller reaches a freed instance.
enum TRoad { rdSubclassPassesOn, rdPutBack, rdCalledDirectly };
struct TStaleRow {
    const char* What;
    TRoad Road;
    bool ReplacedKnown;   // else the window's class procedure answers
};
const TStaleRow StaleRows[] = {
    {"a subclass that saved it passes messages on to it", rdSubclassPassesOn, true},
    {"a third party puts it back on the window", rdPutBack, true},
    {"a third party puts it back, nothing replaced named", rdPutBack, false},
    {"called with CallWindowProc", rdCalledDirectly, true},
};

} // namespace

TEST(WndProcInstance, AFreedInstanceForwardsToWhatItReplaced)
{
    for (const TStaleRow& row : StaleRows) {
        SCOPED_TRACE(row.What);
        TWindowHandle list = MakeList();
        const HWND wnd = list.Get();
        THook hook;
        hook.Wnd = wnd;
        hook.Next = ProcOf(wnd);
        const WNDPROC instance = MakeWndProcInstance(&HookProc, &hook, wnd, row.ReplacedKnown ? hook.Next : nullptr);
        ASSERT_NE(instance, nullptr);
        SetProc(wnd, instance);
        EXPECT_EQ(SendMessageW(wnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"hooked")), 0);
        EXPECT_GT(hook.Seen, 0);
        if (row.Road == rdSubclassPassesOn)
            SavedBySubclass = SetProc(wnd, &SubclassProc);
        else
            SetProc(wnd, hook.Next);   // the owner gives the window back
        FreeWndProcInstance(instance);
        ChurnInstances(wnd);
        if (row.Road == rdPutBack)
            SetProc(wnd, instance);
        const int seen = hook.Seen;
        const LRESULT added = row.Road == rdCalledDirectly
                                  ? CallWindowProcW(instance, wnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"late"))
                                  : SendMessageW(wnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"late"));
        EXPECT_EQ(added, 1) << "the list box's own procedure took it";
        EXPECT_EQ(SendMessageW(wnd, LB_GETCOUNT, 0, 0), 2);
        EXPECT_EQ(hook.Seen, seen) << "the freed record is not called";
    }
}

// Nothing writes code while it may run: a block is written before any of
// its addresses is handed out and stays execute-only after.
TEST(WndProcInstance, ItsCodeIsNeverWritable)
{
    TWindowHandle list = MakeList();
    THook hook;
    hook.Wnd = list.Get();
    hook.Next = ProcOf(list.Get());
    auto protection = [](WNDPROC Instance) {
        MEMORY_BASIC_INFORMATION info{};
        VirtualQuery(reinterpret_cast<const void*>(Instance), &info, sizeof info);
        return info.Protect;
    };
    std::vector<WNDPROC> made;
    for (int i = 0; i < 3000; ++i) {
        made.push_back(MakeWndProcInstance(&HookProc, &hook, list.Get(), hook.Next));
        ASSERT_NE(made.back(), nullptr);
    }
    for (const WNDPROC instance : {made.front(), made[1500], made.back()})
        EXPECT_EQ(protection(instance), static_cast<DWORD>(PAGE_EXECUTE_READ));
    for (const WNDPROC instance : made)
        FreeWndProcInstance(instance);
    EXPECT_EQ(protection(made.front()), static_cast<DWORD>(PAGE_EXECUTE_READ)) << "freed";
    const WNDPROC again = MakeWndProcInstance(&HookProc, &hook, list.Get(), hook.Next);
    EXPECT_EQ(protection(again), static_cast<DWORD>(PAGE_EXECUTE_READ)) << "handed out again";
    FreeWndProcInstance(again);
}

// Threads that each call their own window through an instance of the same
// block, while this thread makes and frees others there: every call reaches
// the record its instance was made for.
TEST(WndProcInstance, CallsOfOtherThreadsGoOnWhileInstancesComeAndGo)
{
    constexpr int Threads = 3, Calls = 20000;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    int added[Threads] = {};
    int seen[Threads] = {};
    std::vector<std::thread> callers;
    for (int t = 0; t < Threads; ++t)
        callers.emplace_back([&, t] {
            TWindowHandle list = MakeList();
            THook hook;
            hook.Wnd = list.Get();
            hook.Next = ProcOf(list.Get());
            const WNDPROC instance = MakeWndProcInstance(&HookProc, &hook, list.Get(), hook.Next);
            SetProc(list.Get(), instance);
            ++ready;
            while (!go)
                Sleep(0);
            const int before = hook.Seen;
            for (int i = 0; i < Calls; ++i)
                SendMessageW(list.Get(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"x"));
            seen[t] = hook.Seen - before;
            added[t] = static_cast<int>(SendMessageW(list.Get(), LB_GETCOUNT, 0, 0));
            SetProc(list.Get(), hook.Next);
            FreeWndProcInstance(instance);
        });
    while (ready < Threads)
        Sleep(0);
    TWindowHandle mine = MakeList();
    THook idle;
    go = true;
    for (int i = 0; i < 20000; ++i)
        FreeWndProcInstance(MakeWndProcInstance(&HookProc, &idle, mine.Get(), ProcOf(mine.Get())));
    for (std::thread& caller : callers)
        caller.join();
    for (int t = 0; t < Threads; ++t) {
        EXPECT_EQ(added[t], Calls) << "thread " << t;
        EXPECT_EQ(seen[t], Calls) << "thread " << t;
    }
    EXPECT_EQ(idle.Seen, 0);
}

// Instances made and freed, 100,000 for one window that stays (a hook put
// on and taken off again and again) and one each for windows that go, more
// than a block holds: the memory held afterwards grows by less than a block.
TEST(WndProcInstance, MakingAndFreeingLeavesTheBlocksBounded)
{
    constexpr SIZE_T OneBlockAndItsRecords = 65536 + 2048 * 64;
    constexpr int WindowsAtOnce = 100;
    THook hook;
    const TWindowHandle parent = MakeList();
    struct TRow {
        const char* What;
        int Cycles;
        bool WindowsGo;
    };
    const TRow rows[] = {
        {"one window that stays", 100000, false},
        {"windows that go", 2500, true},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.What);
        const TWindowHandle staying = MakeList(parent.Get());
        // A first pass leaves the pool with what it keeps anyway.
        for (int pass = 0; pass < 2; ++pass) {
            const SIZE_T before = testing_support::MemoryInUse();
            std::vector<TWindowHandle> going;
            for (int i = 0; i < row.Cycles; ++i) {
                if (row.WindowsGo && i % WindowsAtOnce == 0) {
                    going.clear();
                    for (int w = 0; w < WindowsAtOnce; ++w)
                        going.push_back(MakeList(parent.Get()));
                }
                const HWND wnd = row.WindowsGo ? going[i % WindowsAtOnce].Get() : staying.Get();
                const WNDPROC instance = MakeWndProcInstance(&HookProc, &hook, wnd, ProcOf(wnd));
                ASSERT_NE(instance, nullptr);
                FreeWndProcInstance(instance);
            }
            going.clear();
            const SIZE_T after = testing_support::MemoryInUse();
            if (pass == 1)
                EXPECT_LT(after, before + OneBlockAndItsRecords) << after - before << " bytes more";
        }
    }
}
