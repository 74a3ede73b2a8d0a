// Handlers stacked on one bare window, as a skinned dialog's frame and its
// own scroll bars are: whichever is freed first, with or without a subclass
// put on the window after them, every other one stays hooked and the
// window's own procedure keeps answering; once all are gone the window has
// its procedure back, or keeps the later subclass, which was never cut out.
//
// Freed memory is overwritten during these tests, so that a handler reading
// a record another one freed meets garbage at once instead of the stale
// values a freed block usually keeps.
#include "SkinnedControls.h"
#include "acSBUtils.h"
#include "OwnMessages.h"
#include <commctrl.h>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>

using namespace skinned_controls;

namespace {
std::atomic<bool> PoisonFrees{false};
// Blocks from the global operator new not yet given back, for leak checks.
std::atomic<long> LiveBlocks{0};
}

void* operator new(std::size_t Size)
{
    void* block = std::malloc(Size ? Size : 1);
    if (!block)
        throw std::bad_alloc();
    LiveBlocks.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void operator delete(void* Block) noexcept
{
    if (!Block)
        return;
    LiveBlocks.fetch_sub(1, std::memory_order_relaxed);
    if (PoisonFrees.load(std::memory_order_relaxed))
        std::memset(Block, 0xA5, _msize(Block));
    std::free(Block);
}

void operator delete(void* Block, std::size_t) noexcept
{
    ::operator delete(Block);
}

namespace {

struct TPoisonedFrees {
    TPoisonedFrees() { PoisonFrees = true; }
    ~TPoisonedFrees() { PoisonFrees = false; }
};

// Counts what reaches each handler of the chain.
template <class Base>
struct TCounting : Base {
    int* Seen = nullptr;
    void acWndProc(TMessage& Message) override
    {
        ++*Seen;
        Base::acWndProc(Message);
    }
};

// The subclass put on the window after the handlers.
int LaterSeen = 0;
WNDPROC LaterNext = nullptr;
LRESULT CALLBACK LaterProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    ++LaterSeen;
    return CallWindowProcW(LaterNext, Wnd, Msg, WParam, LParam);
}

// Frees a handler the way its owner does: the scroll-bar kind through its
// own unhooking.
void FreeHandler(HWND Wnd, TacMainWnd*& Handler)
{
    if (Handler->IsScrollKind())
        UnhookScrollWndHandler(Wnd, true, false, Handler);
    else
        UnhookWndHandler(Wnd, true, false, Handler);
}

LRESULT QueryHandler(HWND Wnd)
{
    return SendOwnMessage(Wnd, SkinCommandMessage, SkinCommandWParam(SKC_QUERY_HANDLER), 0);
}

} // namespace

TEST(StackedHandlers, EveryOrderOfFreeingLeavesTheOthersHooked)
{
    TControlsScene scene("Controls");
    TPoisonedFrees poison;
    std::vector<int> order{0, 1, 2};
    do {
        for (bool later : {false, true}) {
            SCOPED_TRACE(testing::Message() << "freed " << order[0] << order[1] << order[2]
                                            << (later ? ", later subclass" : ""));
            HWND wnd = CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10, 10, 100, 80,
                                       scene.form->GetHandle(), nullptr, GetModuleHandleW(nullptr), nullptr);
            const LONG_PTR own = GetWindowLongPtrW(wnd, GWLP_WNDPROC);
            // The frame's kind at the bottom, its bars over it, a plain handler on top.
            int seen[3] = {};
            TacMainWnd* handlers[3] = {new TCounting<TacScrollWnd>(), new TCounting<TacScrollWnd>(),
                                       new TCounting<TacMainWnd>()};
            static_cast<TCounting<TacScrollWnd>*>(handlers[0])->Seen = &seen[0];
            static_cast<TCounting<TacScrollWnd>*>(handlers[1])->Seen = &seen[1];
            static_cast<TCounting<TacMainWnd>*>(handlers[2])->Seen = &seen[2];
            TacSkinParams params;
            params.SkinSection = L"PANEL";
            for (TacMainWnd* handler : handlers)
                handler->Create(wnd, true, params, scene.manager.get(), nullptr);
            ASSERT_EQ(QueryHandler(wnd), reinterpret_cast<LRESULT>(handlers[2]));
            if (later) {
                LaterSeen = 0;
                LaterNext = reinterpret_cast<WNDPROC>(
                    SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LaterProc)));
            }
            int items = 0;
            for (int step = 0; step < 3; ++step) {
                FreeHandler(wnd, handlers[order[step]]);
                ASSERT_EQ(handlers[order[step]], nullptr);
                int top = -1;
                for (int i = 0; i < 3; ++i)
                    if (handlers[i])
                        top = i;
                if (top >= 0)
                    EXPECT_EQ(QueryHandler(wnd), reinterpret_cast<LRESULT>(handlers[top])) << "after step " << step;
                // Every handler left sees the next message, and the window's
                // own procedure answers it.
                int before[3];
                std::copy(seen, seen + 3, before);
                const int laterBefore = LaterSeen;
                EXPECT_EQ(SendMessageW(wnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"item")), items++);
                for (int i = 0; i < 3; ++i)
                    if (handlers[i])
                        EXPECT_GT(seen[i], before[i]) << "handler " << i << " after step " << step;
                EXPECT_EQ(SendMessageW(wnd, LB_GETCOUNT, 0, 0), items);
                if (later)
                    EXPECT_GT(LaterSeen, laterBefore);
            }
            if (later)
                EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd, GWLP_WNDPROC)), &LaterProc);
            else {
                EXPECT_EQ(GetWindowLongPtrW(wnd, GWLP_WNDPROC), own);
                EXPECT_EQ(GetPropW(wnd, L"ACWPI"), nullptr);
            }
            EXPECT_TRUE(DestroyWindow(wnd));
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

// Unhooked without being freed, a handler in the middle leaves the chain at
// once: the ones above and below it go on answering and it no longer sees
// the window's messages.
TEST(StackedHandlers, UnhookingTheMiddleOneKeepsTheChainWhole)
{
    TControlsScene scene("Controls");
    HWND wnd = CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 80, scene.form->GetHandle(),
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    int seen[3] = {};
    TCounting<TacMainWnd>* handlers[3];
    for (int i = 0; i < 3; ++i) {
        handlers[i] = new TCounting<TacMainWnd>();
        handlers[i]->Seen = &seen[i];
        handlers[i]->Create(wnd, true, TacSkinParams(), scene.manager.get(), nullptr);
    }
    TacMainWnd* middle = handlers[1];
    UnhookWndHandler(wnd, false, false, middle);
    EXPECT_TRUE(handlers[1]->Destroyed);
    const int middleSeen = seen[1];
    SetWindowTextW(wnd, L"renamed");
    EXPECT_EQ(handlers[0]->Caption, L"renamed");
    EXPECT_EQ(handlers[2]->Caption, L"renamed");
    EXPECT_EQ(seen[1], middleSeen);
    EXPECT_EQ(QueryHandler(wnd), reinterpret_cast<LRESULT>(handlers[2]));
    for (TCounting<TacMainWnd>* handler : handlers) {
        TacMainWnd* h = handler;
        UnhookWndHandler(wnd, true, false, h);
    }
    EXPECT_EQ(GetPropW(wnd, L"ACWPI"), nullptr);
    DestroyWindow(wnd);
}

// A subclass put on the window before a handler that later puts back the
// procedure it replaced, cutting the handler's chain out of the window.
WNDPROC CarelessNext = nullptr;
LRESULT CALLBACK CarelessProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    return CallWindowProcW(CarelessNext, Wnd, Msg, WParam, LParam);
}

// The chain cut out by the careless subclass gets no more messages, so a
// handler hooked afterwards must not join it: it gets the window's messages,
// its end included, and no chain is left behind.
TEST(StackedHandlers, AHandlerHookedAfterACarelessSubclassGetsTheMessages)
{
    TControlsScene scene("Controls");
    TPoisonedFrees poison;
    for (bool firstFreedBefore : {true, false}) {
        SCOPED_TRACE(firstFreedBefore ? "first handler freed before the second is hooked"
                                      : "first handler freed after the second is hooked");
        long blocksAfterRound[3] = {};
        for (long& blocks : blocksAfterRound) {
            HWND wnd = CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 80,
                                       scene.form->GetHandle(), nullptr, GetModuleHandleW(nullptr), nullptr);
            const LONG_PTR own = GetWindowLongPtrW(wnd, GWLP_WNDPROC);
            CarelessNext = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CarelessProc)));
            TacSkinParams params;
            params.SkinSection = L"PANEL";
            int seen[2] = {};
            TCounting<TacMainWnd>* made[2] = {new TCounting<TacMainWnd>(), new TCounting<TacMainWnd>()};
            TacMainWnd* first = made[0];
            TacMainWnd* second = made[1];
            made[0]->Seen = &seen[0];
            made[1]->Seen = &seen[1];
            first->Create(wnd, true, params, scene.manager.get(), nullptr);
            ASSERT_EQ(QueryHandler(wnd), reinterpret_cast<LRESULT>(first));
            SetWindowLongPtrW(wnd, GWLP_WNDPROC, own);
            if (firstFreedBefore)
                FreeHandler(wnd, first);
            second->Create(wnd, true, params, scene.manager.get(), nullptr);
            if (!firstFreedBefore)
                FreeHandler(wnd, first);
            EXPECT_EQ(QueryHandler(wnd), reinterpret_cast<LRESULT>(second));
            const int before = seen[1];
            EXPECT_EQ(SendMessageW(wnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"item")), 0);
            EXPECT_GT(seen[1], before);
            EXPECT_EQ(SendMessageW(wnd, LB_GETCOUNT, 0, 0), 1);
            // The window's end reaches the second handler, which lets go.
            EXPECT_TRUE(DestroyWindow(wnd));
            EXPECT_TRUE(second->Destroyed);
            FreeHandler(wnd, second);
            blocks = LiveBlocks.load();
        }
        // The first round may fill caches for good; later ones leave nothing.
        EXPECT_EQ(blocksAfterRound[2], blocksAfterRound[1]);
    }
}

// A subclass put on over the first handler's chain, of each kind a program
// may bring: it keeps the procedure it replaced and passes messages on to
// it, or answers some itself. It counts the messages that reach it, and
// stops a message that comes round to it again (as the reviewer's probes
// did) so that a loop shows as a count instead of ending the process. The
// one that answers everything keeps even the window's end from what lies
// below it.
enum TSubclassKind { skSwallowsNull, skAnswersAll, skPassesAll };
struct TSubclassRow {
    TSubclassKind Kind;
    const char* What;
};
const TSubclassRow SubclassRows[] = {
    {skSwallowsNull, "a subclass that answers WM_NULL itself"},
    {skAnswersAll, "a subclass that answers every message"},
    {skPassesAll, "a subclass that passes everything on"},
};

TSubclassKind SubclassKind = skPassesAll;
WNDPROC SubclassNext = nullptr;
int SubclassSeen = 0;
int SubclassDepth = 0;
int SubclassCameRound = 0;

LRESULT CALLBACK SubclassProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    ++SubclassSeen;
    if (SubclassDepth > 0 && Msg != WM_NCDESTROY && Msg != WM_DESTROY) {
        ++SubclassCameRound;
        return 0;
    }
    if (SubclassKind == skAnswersAll || (SubclassKind == skSwallowsNull && Msg == WM_NULL))
        return 0;
    ++SubclassDepth;
    const LRESULT result = CallWindowProcW(SubclassNext, Wnd, Msg, WParam, LParam);
    --SubclassDepth;
    return result;
}

// A handler hooked after the subclass sits on top of it; each message goes
// through the subclass exactly once, whichever handler is freed first, and
// rounds of it leave no heap block behind.
TEST(StackedHandlers, ASubclassBetweenHandlersGetsEachMessageOnce)
{
    TControlsScene scene("Controls");
    TPoisonedFrees poison;
    for (const TSubclassRow& row : SubclassRows)
        for (bool firstFreedFirst : {true, false}) {
            SCOPED_TRACE(testing::Message() << row.What << (firstFreedFirst ? ", the lower handler freed first"
                                                                               : ", the upper handler freed first"));
            SubclassKind = row.Kind;
            // A subclass that answers every message keeps WM_NCDESTROY from
            // the platform's procedure beneath, so what the library noted of
            // that window goes only when its tables next drop the windows
            // gone: there, 1,000 rounds must not leave a block a round.
            std::vector<long> blocksAfterRound(row.Kind == skAnswersAll ? 1000 : 3);
            for (long& blocks : blocksAfterRound) {
                HWND wnd = CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 80,
                                           scene.form->GetHandle(), nullptr, GetModuleHandleW(nullptr), nullptr);
                TacSkinParams params;
                params.SkinSection = L"PANEL";
                int seen[2] = {};
                TCounting<TacMainWnd>* made[2] = {new TCounting<TacMainWnd>(), new TCounting<TacMainWnd>()};
                TacMainWnd* handlers[2] = {made[0], made[1]};
                made[0]->Seen = &seen[0];
                made[1]->Seen = &seen[1];
                handlers[0]->Create(wnd, true, params, scene.manager.get(), nullptr);
                SubclassSeen = SubclassCameRound = 0;
                SubclassNext = reinterpret_cast<WNDPROC>(
                    SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
                handlers[1]->Create(wnd, true, params, scene.manager.get(), nullptr);
                EXPECT_EQ(QueryHandler(wnd), reinterpret_cast<LRESULT>(handlers[1]));
                int items = 0;
                // A message now, and after each handler is freed.
                auto check = [&](const char* When) {
                    SCOPED_TRACE(When);
                    const int before[2] = {seen[0], seen[1]};
                    SubclassSeen = 0;
                    const LRESULT added = SendMessageW(wnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"item"));
                    EXPECT_EQ(SubclassSeen, 1) << "LB_ADDSTRING through the subclass";
                    EXPECT_EQ(SubclassCameRound, 0);
                    if (handlers[1])
                        EXPECT_GT(seen[1], before[1]) << "the handler above the subclass";
                    if (row.Kind == skAnswersAll) {
                        EXPECT_EQ(added, 0);
                        if (handlers[0])
                            EXPECT_EQ(seen[0], before[0]) << "the subclass answered for the handler below it";
                        return;
                    }
                    EXPECT_EQ(added, items++);
                    if (handlers[0])
                        EXPECT_GT(seen[0], before[0]) << "the handler below the subclass";
                    EXPECT_EQ(SendMessageW(wnd, LB_GETCOUNT, 0, 0), items);
                };
                check("both hooked");
                const int order[2] = {firstFreedFirst ? 0 : 1, firstFreedFirst ? 1 : 0};
                FreeHandler(wnd, handlers[order[0]]);
                check("one freed");
                FreeHandler(wnd, handlers[order[1]]);
                check("both freed");
                EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd, GWLP_WNDPROC)), &SubclassProc);
                EXPECT_TRUE(DestroyWindow(wnd));
                EXPECT_EQ(SubclassCameRound, 0);
                blocks = LiveBlocks.load();
            }
            // The first round may fill caches for good; later ones leave nothing.
            if (row.Kind == skAnswersAll)
                EXPECT_LT(blocksAfterRound.back() - blocksAfterRound[1], 100);
            else
                EXPECT_EQ(blocksAfterRound[2], blocksAfterRound[1]);
        }
}

// A chain whose handler let go while it was on top gives the window back
// its procedure and goes, but a third party may have saved the chain's
// procedure and put it back afterwards: comctl32 puts back what it
// replaced when the window's last subclass is removed, whatever the window
// holds then, and a subclass cut out carelessly may be put on again. The
// window's messages then still reach its own procedure, also when another
// window was skinned meanwhile, and nothing of that window answers them.
namespace {

LRESULT CALLBACK PassingSubclass(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR, DWORD_PTR)
{
    return DefSubclassProc(Wnd, Msg, WParam, LParam);
}

enum TStaleRoad { srComctlPutsBack, srSubclassPutOnAgain };
struct TStaleRoadRow {
    TStaleRoad Road;
    bool OtherSkinnedMeanwhile;
    const char* What;
};
const TStaleRoadRow StaleRoadRows[] = {
    {srComctlPutsBack, false, "comctl32 puts the chain's procedure back"},
    {srComctlPutsBack, true, "comctl32 puts it back after another window was skinned"},
    {srSubclassPutOnAgain, false, "a subclass that saved it is put on again"},
    {srSubclassPutOnAgain, true, "a subclass that saved it is put on again after another window was skinned"},
};

HWND MakeListBox(TControlsScene& Scene)
{
    return CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 80, Scene.form->GetHandle(),
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

} // namespace

TEST(StackedHandlers, AChainPutBackAfterItsHandlerWentPassesMessagesOn)
{
    TControlsScene scene("Controls");
    TPoisonedFrees poison;
    TacSkinParams params;
    params.SkinSection = L"PANEL";
    for (const TStaleRoadRow& row : StaleRoadRows) {
        SCOPED_TRACE(row.What);
        SubclassKind = skPassesAll;
        SubclassDepth = SubclassCameRound = 0;
        HWND wnd = MakeListBox(scene);
        int seen = 0;
        auto* counting = new TCounting<TacMainWnd>();
        counting->Seen = &seen;
        TacMainWnd* handler = counting;
        handler->Create(wnd, true, params, scene.manager.get(), nullptr);
        const WNDPROC chainProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd, GWLP_WNDPROC));
        // The third party saves the chain's procedure, and is cut out by
        // code that puts that procedure back.
        if (row.Road == srComctlPutsBack)
            ASSERT_TRUE(SetWindowSubclass(wnd, &PassingSubclass, 1, 0));
        else
            SubclassNext = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
        SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(chainProc));
        FreeHandler(wnd, handler);
        HWND other = nullptr;
        TacMainWnd* otherHandler = nullptr;
        if (row.OtherSkinnedMeanwhile) {
            other = MakeListBox(scene);
            otherHandler = new TacMainWnd();
            otherHandler->Create(other, true, params, scene.manager.get(), nullptr);
        }
        if (row.Road == srComctlPutsBack)
            ASSERT_TRUE(RemoveWindowSubclass(wnd, &PassingSubclass, 1));
        else
            SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc));
        const int seenBefore = seen;
        EXPECT_EQ(SendMessageW(wnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"item")), 0);
        EXPECT_EQ(SendMessageW(wnd, LB_GETCOUNT, 0, 0), 1);
        EXPECT_EQ(seen, seenBefore) << "the freed handler";
        if (other) {
            EXPECT_EQ(SendMessageW(other, LB_GETCOUNT, 0, 0), 0) << "the window skinned meanwhile";
            FreeHandler(other, otherHandler);
            EXPECT_TRUE(DestroyWindow(other));
        }
        EXPECT_TRUE(DestroyWindow(wnd));
        EXPECT_EQ(SubclassCameRound, 0);
    }
}
