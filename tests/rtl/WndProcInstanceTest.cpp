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
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <random>
#include <string>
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
        EXPECT_EQ(protection(instance), static_cast<DWORD>(PAGE_EXECUTE));
    for (const WNDPROC instance : made)
        FreeWndProcInstance(instance);
    EXPECT_EQ(protection(made.front()), static_cast<DWORD>(PAGE_EXECUTE)) << "freed";
    const WNDPROC again = MakeWndProcInstance(&HookProc, &hook, list.Get(), hook.Next);
    EXPECT_EQ(protection(again), static_cast<DWORD>(PAGE_EXECUTE)) << "handed out again";
    FreeWndProcInstance(again);
}

// A window whose procedure is a live instance has a procedure of ours in
// front; a freed one forwards to what it replaced and is nobody's now.
TEST(WndProcInstance, OnlyAnInstanceThatLivesIsKnownAsOne)
{
    TWindowHandle list = MakeList();
    THook hook;
    hook.Wnd = list.Get();
    hook.Next = ProcOf(list.Get());
    const WNDPROC first = MakeWndProcInstance(&HookProc, &hook, list.Get(), hook.Next);
    const WNDPROC second = MakeWndProcInstance(&HookProc, &hook, list.Get(), first);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const auto inside = reinterpret_cast<WNDPROC>(reinterpret_cast<ULONG_PTR>(first) + 1);
    const struct {
        const char* What;
        WNDPROC Proc;
        bool Live;
    } rows[] = {
        {"a live instance", first, true},
        {"another live one", second, true},
        {"an address within an instance's code", inside, false},
        {"the list box's own procedure", hook.Next, false},
        {"the default procedure", &DefWindowProcW, false},
        {"a procedure of the program's image", reinterpret_cast<WNDPROC>(&SubclassProc), false},
        {"none", nullptr, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(IsLiveWndProcInstance(row.Proc), row.Live) << row.What;
    FreeWndProcInstance(second);
    EXPECT_FALSE(IsLiveWndProcInstance(second)) << "freed";
    EXPECT_TRUE(IsLiveWndProcInstance(first)) << "its neighbour lives on";
    FreeWndProcInstance(first);
    EXPECT_FALSE(IsLiveWndProcInstance(first)) << "both freed";
    // Made again for the same window in place of the same procedure: a
    // freed address may serve the new instance.
    const WNDPROC again = MakeWndProcInstance(&HookProc, &hook, list.Get(), hook.Next);
    EXPECT_TRUE(IsLiveWndProcInstance(again)) << "made again";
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
            if (pass == 1) {
                EXPECT_LT(after, before + OneBlockAndItsRecords) << after - before << " bytes more";
            }
        }
    }
}

// Random sequences of what owners and third parties do to the procedures of
// a few windows: an owner hooks a window (its instance goes on top) or frees
// a hook (giving the window back what it replaced while its own is on top),
// a third party puts back any procedure the window once had, or the window
// goes and a new one takes its place. After each step a message to each
// window passes every live hook on its way once, freed ones not at all, and
// reaches the list box itself once, whatever the other windows went through.
// A failing sequence is shrunk to the fewest steps that still fail.
namespace {

enum TStepKind { skHook, skFree, skPutBack, skRenew };
struct TStep {
    TStepKind Kind;
    int Window;
    int Pick;
};
const char* const StepNames[] = {"hook", "free", "put back", "renew"};

class TProcModel {
public:
    static constexpr int Windows = 3;
    TProcModel()
    {
        for (int w = 0; w < Windows; ++w)
            Renew(w);
    }
    ~TProcModel()
    {
        for (auto& hook : hooks_)
            if (hook->Alive)
                FreeWndProcInstance(hook->Instance);
    }
    // Empty when the windows answered as they must after the step.
    std::string Apply(const TStep& Step)
    {
        TWindow& window = windows_[Step.Window];
        switch (Step.Kind) {
        case skHook: {
            auto hook = std::make_unique<TModelHook>();
            hook->Wnd = window.List.Get();
            hook->Next = ProcOf(hook->Wnd);
            hook->Instance = MakeWndProcInstance(&HookProc, hook.get(), hook->Wnd, hook->Next);
            if (!hook->Instance)
                return "no instance made";
            SetProc(hook->Wnd, hook->Instance);
            window.History.push_back(hook->Instance);
            latest_[hook->Instance] = hook.get();
            hooks_.push_back(std::move(hook));
            break;
        }
        case skFree: {
            std::vector<TModelHook*> alive;
            for (auto& hook : hooks_)
                if (hook->Alive)
                    alive.push_back(hook.get());
            if (alive.empty())
                break;
            TModelHook* hook = alive[Step.Pick % alive.size()];
            if (ProcOf(hook->Wnd) == hook->Instance)
                SetProc(hook->Wnd, hook->Next);
            FreeWndProcInstance(hook->Instance);
            hook->Alive = false;
            break;
        }
        case skPutBack:
            SetProc(window.List.Get(), window.History[Step.Pick % window.History.size()]);
            break;
        case skRenew:
            for (auto& hook : hooks_)
                if (hook->Alive && hook->Wnd == window.List.Get()) {
                    FreeWndProcInstance(hook->Instance);
                    hook->Alive = false;
                }
            Renew(Step.Window);
            break;
        }
        for (int w = 0; w < Windows; ++w)
            if (std::string fault = Check(w); !fault.empty())
                return "window " + std::to_string(w) + ": " + fault;
        return {};
    }

private:
    struct TModelHook : THook {
        WNDPROC Instance = nullptr;
        bool Alive = true;
    };
    struct TWindow {
        TWindowHandle List;
        WNDPROC Own = nullptr;
        std::vector<WNDPROC> History;   // every procedure it had, its own first
        int Items = 0;
    };
    void Renew(int W)
    {
        TWindow& window = windows_[W];
        window.List = MakeList();
        window.Own = ProcOf(window.List.Get());
        window.History = {window.Own};
        window.Items = 0;
    }
    // Which live hooks a message to the window passes: each procedure on
    // the way is the last instance made at its address, live or freed, and
    // every one of them goes on to what it replaced.
    std::string Check(int W)
    {
        TWindow& window = windows_[W];
        std::vector<TModelHook*> passed;
        WNDPROC at = ProcOf(window.List.Get());
        for (int steps = 0; at != window.Own; ++steps) {
            const auto found = latest_.find(at);
            if (found == latest_.end() || steps > 10000)
                return "the model lost its way";
            if (found->second->Alive)
                passed.push_back(found->second);
            at = found->second->Next;
        }
        std::vector<int> before;
        for (auto& hook : hooks_)
            before.push_back(hook->Seen);
        const LRESULT added = SendMessageW(window.List.Get(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"x"));
        if (added != window.Items++)
            return "the list box took " + std::to_string(added) + ", not " + std::to_string(window.Items - 1);
        for (size_t i = 0; i < hooks_.size(); ++i) {
            const int expected = std::count(passed.begin(), passed.end(), hooks_[i].get()) ? 1 : 0;
            if (hooks_[i]->Seen - before[i] != expected)
                return "hook " + std::to_string(i) + " saw " + std::to_string(hooks_[i]->Seen - before[i]) +
                       " messages, not " + std::to_string(expected);
        }
        return {};
    }
    TWindow windows_[Windows];
    std::vector<std::unique_ptr<TModelHook>> hooks_;
    std::map<WNDPROC, TModelHook*> latest_;
};

std::string RunSteps(const std::vector<TStep>& Steps)
{
    TProcModel model;
    for (size_t i = 0; i < Steps.size(); ++i)
        if (std::string fault = model.Apply(Steps[i]); !fault.empty())
            return "step " + std::to_string(i) + ": " + fault;
    return {};
}

std::vector<TStep> RandomSteps(unsigned Seed, int Count)
{
    std::mt19937 random(Seed);
    std::vector<TStep> steps;
    for (int i = 0; i < Count; ++i) {
        // Hooks and frees come most often, a window's end now and then.
        const unsigned roll = random() % 20;
        const TStepKind kind = roll < 8 ? skHook : roll < 14 ? skFree : roll < 19 ? skPutBack : skRenew;
        steps.push_back({kind, static_cast<int>(random() % TProcModel::Windows), static_cast<int>(random() % 64)});
    }
    return steps;
}

// The fewest steps of a failing sequence that still fail, one step left out
// at a time.
std::vector<TStep> Shrunk(std::vector<TStep> Steps)
{
    for (size_t i = 0; i < Steps.size();) {
        std::vector<TStep> fewer = Steps;
        fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
        if (!RunSteps(fewer).empty())
            Steps = std::move(fewer);
        else
            ++i;
    }
    return Steps;
}

std::string Describe(const std::vector<TStep>& Steps)
{
    std::string text;
    for (const TStep& step : Steps)
        text += std::string(StepNames[step.Kind]) + "(" + std::to_string(step.Window) + "," +
                std::to_string(step.Pick) + ") ";
    return text;
}

} // namespace

TEST(WndProcInstance, RandomHooksFreesAndPutBacksKeepEveryWindowAnswering)
{
    for (unsigned seed = 1; seed <= 60; ++seed) {
        const std::vector<TStep> steps = RandomSteps(seed, 40);
        const std::string fault = RunSteps(steps);
        if (!fault.empty()) {
            const std::vector<TStep> fewest = Shrunk(steps);
            ADD_FAILURE() << "seed " << seed << ": " << fault << "\n  shrunk: " << Describe(fewest) << "\n  "
                          << RunSteps(fewest);
        }
    }
}
