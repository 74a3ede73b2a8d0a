#include "OwnMessages.h"
#include "OwnMessageRules.h"
#include "UniqueHandle.h"
#include "WndProcInstance.h"
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

extern "C" IMAGE_DOS_HEADER __ImageBase;

// A private message on its way from our code to a window procedure by a
// direct call: the first procedure of ours that gets exactly this message
// takes it, once. A procedure of another module in front of ours may run a
// message loop or wait for another thread before it passes the message on,
// and a copy that another thread or program sent or posted may come first.
// Retrieving a message sets the thread's extra message information (to 0
// for a posted one), so the record puts its own address there while it
// lives: a message dispatched meanwhile finds it gone, and no input
// device's signature looks like it. A send from elsewhere that comes
// meanwhile is still under way when it reaches us (the send watch).
struct TOwnDelivery {
    TOwnDelivery(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, bool Posted);
    ~TOwnDelivery();
    TOwnDelivery(const TOwnDelivery&) = delete;
    TOwnDelivery& operator=(const TOwnDelivery&) = delete;
    HWND Wnd;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    bool Posted;
    const TMessageEntry* SentWithin;
    DWORD ReceivedSend;
    size_t SeenAt;
    bool Watching;
    bool Taken = false;
    TOwnDelivery* Outer;
    LPARAM SavedMark;
};

namespace {

// Plain pointers to objects on this thread's stack: a thread_local with a
// destructor is not safe with this toolchain.
thread_local TOwnDelivery* deliveries = nullptr;
thread_local const TMessageEntry* innermostEntry = nullptr;

DWORD ReceivedSendState()
{
    // Replying does not change who sent the message.
    return InSendMessageEx(nullptr) & ~static_cast<DWORD>(ISMEX_REPLIED);
}

bool OneOf(UINT Msg, std::initializer_list<UINT> Numbers)
{
    return std::find(Numbers.begin(), Numbers.end(), Msg) != Numbers.end();
}

// The numbers declared own, and those declared public, a bit each.
std::atomic<std::uint32_t> declaredNumbers[0x10000 / 32];
std::atomic<std::uint32_t> publicNumbers[0x10000 / 32];

bool IsIn(const std::atomic<std::uint32_t> (&Numbers)[0x10000 / 32], UINT Msg)
{
    return Msg < 0x10000 && (Numbers[Msg / 32].load(std::memory_order_relaxed) & (1u << (Msg % 32))) != 0;
}

void Add(std::atomic<std::uint32_t> (&Numbers)[0x10000 / 32], UINT Msg)
{
    if (Msg < 0x10000)
        Numbers[Msg / 32].fetch_or(1u << (Msg % 32));
}

// Whether a procedure is ours: in this program's image, or an instance of
// ours made for one record (a handler's subclass).
bool OurProcedure(LONG_PTR Address)
{
    const auto base = reinterpret_cast<ULONG_PTR>(&__ImageBase);
    const auto& headers = *reinterpret_cast<const IMAGE_NT_HEADERS*>(base + __ImageBase.e_lfanew);
    const auto at = static_cast<ULONG_PTR>(Address);
    return (at >= base && at < base + headers.OptionalHeader.SizeOfImage) ||
           IsLiveWndProcInstance(reinterpret_cast<WNDPROC>(Address));
}

// Whether a window's procedure is ours: the one in front (a handler of ours
// may subclass a platform window later), or its class's (a class of ours
// stays ours under another module's subclass, a tool tip's).
bool OursAt(HWND Wnd)
{
    return Wnd && (OurProcedure(GetWindowLongPtrW(Wnd, GWLP_WNDPROC)) ||
                   OurProcedure(static_cast<LONG_PTR>(GetClassLongPtrW(Wnd, GCLP_WNDPROC))));
}

// The post that says a box has work. It carries no values, and one that
// anybody else posts only makes the box deliver early.
UINT WakeMessage()
{
    static const UINT wake = RegisterWindowMessageW(L"Tavelin.OwnMessagesWaiting");
    return wake;
}

// Where a send of ours to another thread's window waits for its answer.
struct TSendSlot {
    TKernelHandle Done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    LRESULT Result = 0;
};

struct TBoxItem {
    HWND Wnd;
    DWORD Thread;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    std::uint64_t Id;
    // A send's, shared with its sender: the sender may give up waiting.
    std::shared_ptr<TSendSlot> Send;
};

// The boxes of every thread, as one list in the order the items came. A
// thread that ends takes its windows along without a word to their
// procedures: an item whose window is found gone or of another thread goes
// when the list has doubled since it was last looked through, so the look
// costs each item a constant share. Never destroyed: windows of other
// threads may still take messages while the process's statics go.
class TBoxes {
public:
    std::uint64_t Add(HWND Wnd, DWORD Thread, UINT Msg, WPARAM WParam, LPARAM LParam,
                      std::shared_ptr<TSendSlot> Send)
    {
        std::lock_guard lock(mutex_);
        if (items_.size() >= pruneAt_)
            Prune();
        items_.push_back({Wnd, Thread, Msg, WParam, LParam, ++lastId_, std::move(Send)});
        return lastId_;
    }
    // The first item for Thread that came no later than Last.
    std::optional<TBoxItem> TakeNext(DWORD Thread, std::uint64_t Last)
    {
        std::lock_guard lock(mutex_);
        const auto found = std::ranges::find(items_, Thread, &TBoxItem::Thread);
        if (found == items_.end() || found->Id > Last)
            return std::nullopt;
        TBoxItem item = std::move(*found);
        items_.erase(found);
        // Many items at once leave no room held once they are delivered.
        if (items_.empty() && items_.capacity() > 64)
            items_.shrink_to_fit();
        return item;
    }
    // True when the item was still waiting.
    bool Withdraw(std::uint64_t Id)
    {
        std::lock_guard lock(mutex_);
        return std::erase_if(items_, [Id](const TBoxItem& i) { return i.Id == Id; }) != 0;
    }
    void Forget(HWND Wnd)
    {
        std::lock_guard lock(mutex_);
        Drop([Wnd](const TBoxItem& i) { return i.Wnd == Wnd; });
    }
    bool Waiting(HWND Wnd, UINT First, UINT Last)
    {
        std::lock_guard lock(mutex_);
        return std::ranges::any_of(items_, [&](const TBoxItem& i) {
            return i.Wnd == Wnd && i.Msg >= First && i.Msg <= Last;
        });
    }
    std::uint64_t LastId()
    {
        std::lock_guard lock(mutex_);
        return lastId_;
    }
    // What is held, less what threads that ended left.
    size_t Size()
    {
        std::lock_guard lock(mutex_);
        Prune();
        return items_.size();
    }

private:
    // Under the lock. The sender of an item dropped undelivered gets 0.
    void Drop(auto Pred)
    {
        std::erase_if(items_, [&](const TBoxItem& i) {
            if (!Pred(i))
                return false;
            if (i.Send)
                SetEvent(i.Send->Done.Get());
            return true;
        });
    }
    // Under the lock.
    void Prune()
    {
        Drop([](const TBoxItem& i) { return GetWindowThreadProcessId(i.Wnd, nullptr) != i.Thread; });
        pruneAt_ = std::max<size_t>(64, 2 * items_.size());
    }
    std::mutex mutex_;
    std::vector<TBoxItem> items_;
    size_t pruneAt_ = 64;
    std::uint64_t lastId_ = 0;
};

TBoxes& Boxes()
{
    static auto* boxes = new TBoxes;
    return *boxes;
}

// The window's procedure in front, called as the window system would.
LRESULT CallInFront(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, bool Posted)
{
    const auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(Wnd, GWLP_WNDPROC));
    if (!proc)
        return 0;
    const TOwnDelivery delivery(Wnd, Msg, WParam, LParam, Posted);
    return CallWindowProcW(proc, Wnd, Msg, WParam, LParam);
}

// Sees every message a loop of the thread takes out of its queue while a
// TForeignPostWatch lives: a loop of the platform's dispatches what it
// takes without asking the application.
LRESULT CALLBACK WatchQueue(int Code, WPARAM WParam, LPARAM LParam)
{
    if (Code == HC_ACTION)
        RefuseForeignPost(*reinterpret_cast<MSG*>(LParam));
    return CallNextHookEx(nullptr, Code, WParam, LParam);
}

// The messages on which a procedure of the platform's behind ours (the
// default one's or a control's) may run a loop of its own: a move or size,
// a menu, a scroll bar's or a list's drag, a context menu.
bool MayOpenPlatformLoop(UINT Msg)
{
    return OneOf(Msg, {WM_SYSCOMMAND, WM_CONTEXTMENU, WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK, WM_NCRBUTTONDOWN,
                       WM_NCRBUTTONUP, WM_NCMBUTTONDOWN, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,
                       WM_RBUTTONUP, WM_MBUTTONDOWN});
}

// While a window procedure of ours answers another thread's send, the
// messages sent on the thread come to it two ways that InSendMessageEx
// cannot tell apart (under Wine it reports the outer send for nested ones):
// from within the thread (the platform's controls notifying as they do what
// was asked, a window destroyed) and from another thread or program while
// the procedure waits somewhere. Hooks on the thread's sends witness which,
// as each goes into a window's procedures and comes out: the innermost send
// under way is the one a procedure has in hand. They cost every send a
// round trip to the platform's server under Wine, so they watch only while
// such a procedure runs.
struct TSeenSend {
    HWND Wnd;
    UINT Msg;
    WPARAM WParam;
    bool FromThisThread;
};

struct TSendWatch {
    int Users = 0;
    std::vector<TSeenSend> Seen;
    THookHandle Into, OutOf;
};
thread_local TSendWatch* sendWatch = nullptr;

size_t SeenDepth()
{
    return sendWatch ? sendWatch->Seen.size() : 0;
}

LRESULT CALLBACK WatchSends(int Code, WPARAM WParam, LPARAM LParam)
{
    if (Code == HC_ACTION) {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(LParam);
        sendWatch->Seen.push_back({sent->hwnd, sent->message, sent->wParam, WParam != 0});
    }
    return CallNextHookEx(nullptr, Code, WParam, LParam);
}

LRESULT CALLBACK WatchSendsEnd(int Code, WPARAM WParam, LPARAM LParam)
{
    // A send under way when the watch began ends after the watch.
    if (Code == HC_ACTION && !sendWatch->Seen.empty())
        sendWatch->Seen.pop_back();
    return CallNextHookEx(nullptr, Code, WParam, LParam);
}

// Whether the innermost send under way is this message, from within the
// thread. The first procedure of ours to answer another thread's send has
// no witness yet: that send is the other thread's.
bool SentWithinThisThread(HWND Wnd, UINT Msg, WPARAM WParam)
{
    if (!SeenDepth())
        return false;
    const TSeenSend& last = sendWatch->Seen.back();
    return last.FromThisThread && last.Wnd == Wnd && last.Msg == Msg && last.WParam == WParam;
}

// Starts the watch while this thread answers another thread's send: true
// when it did.
bool WatchSendsWhileAnswering()
{
    if (ReceivedSendState() == ISMEX_NOSEND)
        return false;
    if (!sendWatch) {
        sendWatch = new TSendWatch;
        THookHandle into = InstallWindowsHook(WH_CALLWNDPROC, &WatchSends, nullptr, GetCurrentThreadId());
        THookHandle outOf = InstallWindowsHook(WH_CALLWNDPROCRET, &WatchSendsEnd, nullptr, GetCurrentThreadId());
        if (into && outOf) {
            sendWatch->Into = std::move(into);
            sendWatch->OutOf = std::move(outOf);
        }
    }
    ++sendWatch->Users;
    return true;
}

void StopWatchingSends()
{
    if (--sendWatch->Users == 0)
        delete std::exchange(sendWatch, nullptr);
}

// A message that came through the window system to a window of ours, which
// the rules refuse: another thread's or program's send (judged before the
// watch of the thread's sends starts: it witnesses from then on), or a
// private number from within the thread (read as a post: the thread's own
// plain send and a post dispatched by a loop not ours look alike).
bool Refused(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    const bool fromElsewhere = ReceivedSendState() != ISMEX_NOSEND && !SentWithinThisThread(Wnd, Msg, WParam);
    if (!fromElsewhere)
        return IsPrivateMessage(Msg) && Rule(mcPrivate, rwPostedToOurs) == 'R';
    const TMessageClass kind = ClassOf(Wnd, Msg, WParam, LParam);
    if (kind == mcThreadOnly && !sendWatch && NamesAControlOfThisThread(Wnd, Msg, LParam))
        return false;
    return Rule(kind, rwSentToOurs) == 'R';
}

TOwnDelivery* TakeDelivery(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    for (TOwnDelivery* d = deliveries; d; d = d->Outer)
        if (!d->Taken && d->Wnd == Wnd && d->Msg == Msg && d->WParam == WParam && d->LParam == LParam &&
            d->ReceivedSend == ReceivedSendState() && GetMessageExtraInfo() == reinterpret_cast<LPARAM>(d) &&
            SeenDepth() == d->SeenAt) {
            d->Taken = true;
            return d;
        }
    return nullptr;
}

} // namespace

TOwnDelivery::TOwnDelivery(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, bool Posted)
    : Wnd(Wnd), Msg(Msg), WParam(WParam), LParam(LParam), Posted(Posted), SentWithin(innermostEntry),
      ReceivedSend(ReceivedSendState()), SeenAt(0), Watching(WatchSendsWhileAnswering()), Outer(deliveries),
      SavedMark(SetMessageExtraInfo(reinterpret_cast<LPARAM>(this)))
{
    // Counted once the watch runs: a send from elsewhere under way when
    // the message arrives was not when it left.
    SeenAt = SeenDepth();
    deliveries = this;
}

TOwnDelivery::~TOwnDelivery()
{
    deliveries = Outer;
    SetMessageExtraInfo(SavedMark);
    if (Watching)
        StopWatchingSends();
}

bool IsPrivateMessage(UINT Msg)
{
    return ((Msg >= WM_APP && Msg < 0xC000) || IsIn(declaredNumbers, Msg)) && !IsIn(publicNumbers, Msg);
}

void DeclareOwnMessage(UINT Msg)
{
    Add(declaredNumbers, Msg);
}

void DeclarePublicMessage(UINT Msg)
{
    Add(publicNumbers, Msg);
}

// ---------------------------------------------------------------------------
TMessageEntry::TMessageEntry(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) : wnd_(Wnd), msg_(Msg)
{
    if (MayOpenPlatformLoop(Msg))
        queueWatch_.emplace();
    if (deliveries && !deliveries->Taken)
        waiting_ = deliveries;
    if (const TOwnDelivery* delivery = TakeDelivery(Wnd, Msg, WParam, LParam)) {
        origin_ = delivery->Posted ? moPosted : moSent;
        sentWithin_ = delivery->SentWithin;
    } else {
        refused_ = Refused(Wnd, Msg, WParam, LParam);
    }
    watchingSends_ = WatchSendsWhileAnswering();
    outer_ = innermostEntry;
    innermostEntry = this;
    if (Msg == WakeMessage()) {
        refused_ = true;
        DeliverOwnPosts();
    } else if (Msg == WM_NCDESTROY && !refused_) {
        Boxes().Forget(Wnd);
    }
}

TMessageEntry::~TMessageEntry()
{
    innermostEntry = outer_;
    if (watchingSends_)
        StopWatchingSends();
    // A message that came while a delivery of ours was on its way (a
    // procedure of another module in front of the window ran a message loop
    // first): the delivery finds its mark again when it arrives.
    if (waiting_ && deliveries == waiting_ && !waiting_->Taken)
        SetMessageExtraInfo(reinterpret_cast<LPARAM>(waiting_));
}

// ---------------------------------------------------------------------------
LRESULT SendOwnMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    const DWORD thread = IsPrivateMessage(Msg) ? ProcessWindowThread(Wnd) : 0;
    if (!thread)
        return SendMessageW(Wnd, Msg, WParam, LParam);
    if (thread == GetCurrentThreadId())
        return CallInFront(Wnd, Msg, WParam, LParam, false);
    const auto slot = std::make_shared<TSendSlot>();
    const std::uint64_t id = Boxes().Add(Wnd, thread, Msg, WParam, LParam, slot);
    SendMessageW(Wnd, WakeMessage(), 0, 0);
    if (Boxes().Withdraw(id))
        return 0;
    // Taken by a delivery that may still run (the wake came while another
    // delivery of the thread's box ran a loop): its answer is awaited,
    // answering sends meanwhile as SendMessageW does.
    const HANDLE done = slot->Done.Get();
    while (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
        MSG ignored;
        PeekMessageW(&ignored, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    return slot->Result;
}

bool PostOwnMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    const DWORD thread = IsPrivateMessage(Msg) ? ProcessWindowThread(Wnd) : 0;
    if (!thread)
        return PostMessageW(Wnd, Msg, WParam, LParam) != FALSE;
    const std::uint64_t id = Boxes().Add(Wnd, thread, Msg, WParam, LParam, nullptr);
    if (PostMessageW(Wnd, WakeMessage(), 0, 0))
        return true;
    Boxes().Withdraw(id);
    return false;
}

void DeliverOwnPosts()
{
    // What comes meanwhile has a wake of its own: a handler that posts again
    // does not keep the loop here.
    const DWORD thread = GetCurrentThreadId();
    const std::uint64_t last = Boxes().LastId();
    while (std::optional<TBoxItem> item = Boxes().TakeNext(thread, last)) {
        const LRESULT result = GetWindowThreadProcessId(item->Wnd, nullptr) == thread
                                   ? CallInFront(item->Wnd, item->Msg, item->WParam, item->LParam, !item->Send)
                                   : 0;
        if (item->Send) {
            item->Send->Result = result;
            SetEvent(item->Send->Done.Get());
        }
    }
}

bool OwnPostWaiting(HWND Wnd, UINT First, UINT Last)
{
    return Boxes().Waiting(Wnd, First, Last);
}

void RefuseForeignPost(MSG& Msg)
{
    // A post, of ours or not (the platform does not tell): posts of ours
    // wait in a box, and only their wake comes through the queue.
    const TMessageClass kind = ClassOf(Msg.hwnd, Msg.message, Msg.wParam, Msg.lParam);
    if (Rule(kind, OursAt(Msg.hwnd) ? rwPostedToOurs : rwPostedElsewhere) != 'R')
        return;
    Msg.message = WM_NULL;
    Msg.wParam = 0;
    Msg.lParam = 0;
}

TForeignPostWatch::TForeignPostWatch()
    : hook_(InstallWindowsHook(WH_GETMESSAGE, &WatchQueue, nullptr, GetCurrentThreadId()))
{
}

LRESULT CallOwnWindowProc(WNDPROC Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    // The message this procedure took, passed on, is a delivery of ours as it
    // was to this one; any other is one this procedure's own code makes.
    const TMessageEntry* entry = innermostEntry;
    const bool posted = entry && entry->wnd_ == Wnd && entry->msg_ == Msg && entry->origin_ == TMessageEntry::moPosted;
    std::optional<TOwnDelivery> delivery;
    if (IsPrivateMessage(Msg))
        delivery.emplace(Wnd, Msg, WParam, LParam, posted);
    return CallWindowProcW(Proc, Wnd, Msg, WParam, LParam);
}

// ---------------------------------------------------------------------------
TDeliveryPoint::TDeliveryPoint() : entry_(innermostEntry) {}

bool TDeliveryPoint::Reached() const
{
    for (const TMessageEntry* entry = innermostEntry; entry != entry_; entry = entry->sentWithin_)
        if (!entry || entry->origin_ != TMessageEntry::moSent)
            return false;
    return true;
}

size_t OwnPostNotes()
{
    return Boxes().Size();
}

size_t PendingOwnPosts()
{
    return Boxes().Size();
}

DWORD ProcessWindowThread(HWND Wnd)
{
    DWORD process = 0;
    const DWORD thread = Wnd ? GetWindowThreadProcessId(Wnd, &process) : 0;
    return process == GetCurrentProcessId() ? thread : 0;
}
