#include "OwnMessages.h"
#include "Messages.h"
#include "UniqueHandle.h"
#include <ntsecapi.h>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <vector>

// A send of ours under way on this thread, or a message a procedure of ours
// passes on: the next window procedure of ours that gets exactly this
// message takes it for what it was.
struct TArmedSend {
    HWND Wnd;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    // A posted message passed on stays a posted one.
    bool Posted;
    const TMessageEntry* SentWithin;
    // Whether this thread answered another thread's send when it sent: a
    // message that another thread sends meanwhile arrives with the thread
    // answering it.
    DWORD ReceivedSend;
    bool Taken = false;
    TArmedSend* Outer = nullptr;
};

namespace {

constexpr UINT FirstRegisteredMessage = 0xC000;

// Sent to a window of its own thread, a message goes straight into the
// window's procedures, but a procedure of another module in front of ours
// may run a message loop or wait for another thread before it passes the
// message on, and a copy that another thread or program posted may come
// first. Retrieving a message sets the thread's extra message information
// (to 0 for a posted one) and a send within the thread leaves it alone, so
// the send puts its own mark there: a message dispatched meanwhile finds it
// gone. The send's own address is the mark: no other send of the thread
// has it while it runs, and no input device's signature looks like it.
class TExtraInfoMark {
public:
    explicit TExtraInfoMark(const TArmedSend& Send)
        : mark_(reinterpret_cast<LPARAM>(&Send)), saved_(SetMessageExtraInfo(mark_))
    {
    }
    ~TExtraInfoMark() { SetMessageExtraInfo(saved_); }
    TExtraInfoMark(const TExtraInfoMark&) = delete;
    TExtraInfoMark& operator=(const TExtraInfoMark&) = delete;

private:
    LPARAM mark_;
    LPARAM saved_;
};

// Plain pointers to objects on this thread's stack: a thread_local with a
// destructor is not safe with this toolchain.
thread_local TArmedSend* armedSends = nullptr;
thread_local const TMessageEntry* innermostEntry = nullptr;

DWORD ReceivedSendState()
{
    // Replying does not change who sent the message.
    return InSendMessageEx(nullptr) & ~static_cast<DWORD>(ISMEX_REPLIED);
}

class TArming {
public:
    explicit TArming(TArmedSend& Send) : send_(Send), mark_(Send)
    {
        send_.Outer = armedSends;
        armedSends = &send_;
    }
    ~TArming() { armedSends = send_.Outer; }
    TArming(const TArming&) = delete;
    TArming& operator=(const TArming&) = delete;

private:
    TArmedSend& send_;
    const TExtraInfoMark mark_;
};

TArmedSend* TakeArmedSend(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    for (TArmedSend* send = armedSends; send; send = send->Outer)
        if (!send->Taken && send->Wnd == Wnd && send->Msg == Msg && send->WParam == WParam &&
            send->LParam == LParam && send->ReceivedSend == ReceivedSendState() &&
            GetMessageExtraInfo() == reinterpret_cast<LPARAM>(send)) {
            send->Taken = true;
            return send;
        }
    return nullptr;
}

// The values of posts of ours still in a queue, and of sends of ours to a
// window of another thread on their way, each under the serial its message
// carries instead, from any thread to any window of the process. A note goes
// when a window procedure of ours takes its serial, when the application's
// loop takes its message out without dispatching it (ForgetOwnPost), when
// the window goes, or, since a thread that ends takes its windows and queue
// along without a word to their procedures, when its window is found gone
// or of another thread.
struct TSerial {
    WPARAM First;
    LPARAM Second;
    bool operator==(const TSerial&) const = default;
};

struct TPendingPost {
    HWND Wnd;
    DWORD Thread;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    TSerial Serial;
};

class TPendingPosts {
public:
    TPendingPosts()
    {
        // Where the serials start: nothing outside this process sees one.
        if (!RtlGenRandom(&state_, sizeof state_))
            state_ ^= (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32) ^ GetTickCount64();
    }
    // Notes the message's values and gives the serial to deliver instead.
    TSerial Add(HWND Wnd, DWORD Thread, UINT Msg, WPARAM WParam, LPARAM LParam)
    {
        std::lock_guard lock(mutex_);
        // Looked for once the notes have doubled: the look costs each post
        // a constant share, and notes of gone windows stay few.
        if (posts_.size() >= pruneAt_)
            Prune();
        const TSerial serial{static_cast<WPARAM>(Next()), static_cast<LPARAM>(Next())};
        posts_.push_back({Wnd, Thread, Msg, WParam, LParam, serial});
        size_.store(posts_.size());
        return serial;
    }
    // The note of the serial that a message to Wnd of number Msg carries,
    // taken: its values.
    bool Take(HWND Wnd, UINT Msg, WPARAM First, LPARAM Second, WPARAM& WParam, LPARAM& LParam)
    {
        if (size_.load() == 0)
            return false;
        std::lock_guard lock(mutex_);
        const TSerial serial{First, Second};
        for (auto post = posts_.begin(); post != posts_.end(); ++post)
            if (post->Serial == serial && post->Wnd == Wnd && post->Msg == Msg) {
                WParam = post->WParam;
                LParam = post->LParam;
                posts_.erase(post);
                size_.store(posts_.size());
                return true;
            }
        return false;
    }
    // The window went with messages of ours still in its queue.
    void Forget(HWND Wnd)
    {
        if (size_.load() == 0)
            return;
        std::lock_guard lock(mutex_);
        posts_.erase(std::remove_if(posts_.begin(), posts_.end(), [Wnd](const TPendingPost& p) { return p.Wnd == Wnd; }),
                     posts_.end());
        size_.store(posts_.size());
    }
    size_t Size() const { return size_.load(); }
    size_t LiveSize()
    {
        std::lock_guard lock(mutex_);
        Prune();
        return posts_.size();
    }

private:
    // A sequence nobody outside can follow: splitmix64 from a random start.
    std::uint64_t Next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    void Prune()
    {
        posts_.erase(std::remove_if(posts_.begin(), posts_.end(),
                                    [](const TPendingPost& p) {
                                        return GetWindowThreadProcessId(p.Wnd, nullptr) != p.Thread;
                                    }),
                     posts_.end());
        pruneAt_ = std::max(MinPruneAt, 2 * posts_.size());
        size_.store(posts_.size());
    }
    static constexpr size_t MinPruneAt = 64;
    std::mutex mutex_;
    std::vector<TPendingPost> posts_;
    size_t pruneAt_ = MinPruneAt;
    std::atomic<size_t> size_{0};
    std::uint64_t state_ = 0;
};

// Never destroyed: windows of other threads may still take messages while
// the process's statics go.
TPendingPosts& PendingPosts()
{
    static auto* posts = new TPendingPosts;
    return *posts;
}

// The thread of a window of this process; 0 for another program's window,
// one for every window, or a thread message.
DWORD ProcessWindowThread(HWND Wnd)
{
    DWORD process = 0;
    const DWORD thread = Wnd ? GetWindowThreadProcessId(Wnd, &process) : 0;
    return process == GetCurrentProcessId() ? thread : 0;
}

bool OwnThreadWindow(HWND Wnd)
{
    return GetWindowThreadProcessId(Wnd, nullptr) == GetCurrentThreadId();
}

// The numbers declared own, a bit each.
std::atomic<std::uint32_t> declaredNumbers[0x10000 / 32];

bool Declared(UINT Msg)
{
    return Msg < 0x10000 && (declaredNumbers[Msg / 32].load(std::memory_order_relaxed) & (1u << (Msg % 32))) != 0;
}

// What the platform tells a window only from within the window's own
// thread: its making and its end, which a window procedure believes (a
// control lets its window go at its last message), and the notifications
// whose lParam is the address of a record.
constexpr UINT ThreadOnlyMessages[] = {WM_NCCREATE, WM_CREATE,     WM_DESTROY,    WM_NCDESTROY,
                                       WM_NOTIFY,   WM_DRAWITEM,   WM_MEASUREITEM, WM_DELETEITEM,
                                       WM_COMPAREITEM, WM_INITDIALOG};

bool IsThreadOnly(UINT Msg)
{
    return std::find(std::begin(ThreadOnlyMessages), std::end(ThreadOnlyMessages), Msg) !=
           std::end(ThreadOnlyMessages);
}

// The requests of the platform's controls (the edit's, scroll bar's and
// button's, the combo and list boxes', and the private range of every
// control class): many take a value as the address of a record to read or
// to fill (a combo box's information, a list view's item), and the
// platform copies none of those out of another program (a few of the
// oldest controls' aside).
bool IsControlRequest(UINT Msg)
{
    return (Msg >= EM_GETSEL && Msg < WM_KEYFIRST) || (Msg >= CB_GETEDITSEL && Msg < 0x1C0) ||
           (Msg >= WM_USER && Msg < WM_APP);
}

// The first 64 KB of a process are never mapped: a smaller value is no
// address.
constexpr ULONG_PTR LowestAddress = 0x10000;

// Whether a value could be followed as an address: too small to be one, or
// memory this process can read and write.
bool MayBeFollowed(ULONG_PTR Value)
{
    if (Value < LowestAddress)
        return true;
    MEMORY_BASIC_INFORMATION region{};
    if (!VirtualQuery(reinterpret_cast<const void*>(Value), &region, sizeof region) || region.State != MEM_COMMIT ||
        (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)))
        return false;
    return (region.Protect & (PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
}

// The requests whose record the platform copies out of a sending program
// and back (the oldest controls' texts, rectangles, selections and tab
// stops): the receiver follows a copy of its own.
bool CopiedByThePlatform(UINT Msg)
{
    switch (Msg) {
    case EM_GETSEL:
    case EM_GETRECT:
    case EM_SETRECT:
    case EM_SETRECTNP:
    case EM_REPLACESEL:
    case EM_GETLINE:
    case EM_SETTABSTOPS:
    case SBM_GETRANGE:
    case SBM_SETSCROLLINFO:
    case SBM_GETSCROLLINFO:
    case SBM_GETSCROLLBARINFO:
    case CB_GETEDITSEL:
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING:
    case CB_GETLBTEXT:
    case CB_GETDROPPEDCONTROLRECT:
    case CB_DIR:
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING:
    case LB_GETTEXT:
    case LB_GETSELITEMS:
    case LB_GETITEMRECT:
    case LB_SETTABSTOPS:
    case LB_DIR:
    case LB_ADDFILE:
        return true;
    default:
        return false;
    }
}

// A control's request from elsewhere (posted, or sent by another thread or
// program) goes on only when the control follows no value into memory the
// sender did not give it: a copy the platform made, or values too small to
// be an address. The record of any other request lies in the sending
// program, where its address means nothing here; one that names memory
// here (readable or not) names memory somebody found, and the control
// would read or write it. (A value that only looks like an address, from
// elsewhere, is refused with it; no thread of ours sends a control another
// thread's request with an address.)
bool UnfollowableRequest(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (!IsControlRequest(Msg) || Declared(Msg))
        return false;
    const auto lParam = static_cast<ULONG_PTR>(LParam);
    if (CopiedByThePlatform(Msg))
        return !MayBeFollowed(WParam) || !MayBeFollowed(lParam);
    return WParam >= LowestAddress || lParam >= LowestAddress;
}

// The messages whose wParam is a device context to draw on: a paint or
// print into a given one, a background, a control's colours.
bool DrawsOnAGivenDC(UINT Msg)
{
    switch (Msg) {
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND:
    case WM_PRINT:
    case WM_PRINTCLIENT:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return true;
    default:
        return false;
    }
}

// A drawing message from elsewhere whose wParam is no device context of this
// process: drawn on, it would fail half way and leave what the drawing made.
bool NoDeviceContext(UINT Msg, WPARAM WParam)
{
    if (!DrawsOnAGivenDC(Msg) || WParam == 0)
        return false;
    switch (GetObjectType(reinterpret_cast<HGDIOBJ>(WParam))) {
    case OBJ_DC:
    case OBJ_MEMDC:
    case OBJ_METADC:
    case OBJ_ENHMETADC:
        return false;
    default:
        return true;
    }
}

// Whether a message that came from elsewhere (posted, or sent by another
// thread or program) is nothing the window may listen to: one the platform
// tells a window only from within its thread, a control's request that
// names memory the control could not follow, or a drawing message without
// a device context.
bool RefusedFromElsewhere(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    return IsThreadOnly(Msg) || UnfollowableRequest(Msg, WParam, LParam) || NoDeviceContext(Msg, WParam);
}

// Whether a message a loop took out of the queue was posted by nobody the
// window may listen to.
bool ForeignPostOf(const MSG& Msg)
{
    return RefusedFromElsewhere(Msg.message, Msg.wParam, Msg.lParam);
}

void Neutralise(MSG& Msg)
{
    Msg.message = WM_NULL;
    Msg.wParam = 0;
    Msg.lParam = 0;
}

// Sees every message a loop of the thread takes out of its queue while a
// TForeignPostWatch lives: a loop of the platform's dispatches what it
// takes without asking the application.
LRESULT CALLBACK WatchQueue(int Code, WPARAM WParam, LPARAM LParam)
{
    if (Code == HC_ACTION) {
        auto* msg = reinterpret_cast<MSG*>(LParam);
        if (ForeignPostOf(*msg))
            Neutralise(*msg);
    }
    return CallNextHookEx(nullptr, Code, WParam, LParam);
}

// Whether a watch of the thread's queue lives: the outermost holds the hook.
thread_local bool queueWatched = false;

// The messages on which a procedure of the platform's behind ours (the
// default one's or a control's) may run a loop of its own: a move or size,
// a menu, a scroll bar's or a list's drag, a context menu.
bool MayOpenPlatformLoop(UINT Msg)
{
    switch (Msg) {
    case WM_SYSCOMMAND:
    case WM_CONTEXTMENU:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCMBUTTONDOWN:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
        return true;
    default:
        return false;
    }
}

// While a window procedure of ours answers another thread's send, the
// messages sent on the thread come to it two ways that InSendMessageEx
// cannot tell apart: from within the thread (the platform's controls
// notifying as they do what was asked, a window destroyed), and from
// another thread or program while the procedure waits somewhere. A hook on
// the thread's sends witnesses which, for each message before it reaches a
// window; it costs every send a round trip to the platform's server under
// Wine, so it watches only while such a procedure runs.
struct TSeenSend {
    HWND Wnd;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    bool FromThisThread;
};

// Plain values: a thread_local with a destructor is not safe with this
// toolchain.
thread_local TSeenSend lastSend{};
thread_local HHOOK sendWatch = nullptr;
thread_local int sendWatchUsers = 0;

LRESULT CALLBACK WatchSends(int Code, WPARAM WParam, LPARAM LParam)
{
    if (Code == HC_ACTION) {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(LParam);
        lastSend = {sent->hwnd, sent->message, sent->wParam, sent->lParam, WParam != 0};
    }
    return CallNextHookEx(nullptr, Code, WParam, LParam);
}

// Whether the message in hand, come while this thread answers another
// thread's send, was sent from within the thread: only a watched send that
// says so. The first procedure of ours to answer another thread's send has
// no witness yet: that send is the other thread's.
bool SentWithinThisThread(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    return sendWatch && lastSend.FromThisThread && lastSend.Wnd == Wnd && lastSend.Msg == Msg &&
           lastSend.WParam == WParam && lastSend.LParam == LParam;
}

void WatchSendsFrom()
{
    if (sendWatchUsers++ == 0)
        sendWatch = InstallWindowsHook(WH_CALLWNDPROC, &WatchSends, nullptr, GetCurrentThreadId()).Release();
}

void StopWatchingSends()
{
    if (--sendWatchUsers == 0)
        THookHandle(std::exchange(sendWatch, nullptr));
}

} // namespace

bool IsPrivateMessage(UINT Msg)
{
    return (Msg >= WM_APP && Msg < FirstRegisteredMessage) || Declared(Msg);
}

bool IsControlMessage(UINT Msg)
{
    return (Msg >= CM_BASE && Msg < FirstRegisteredMessage) || Declared(Msg);
}

void DeclareOwnMessage(UINT Msg)
{
    if (Msg < 0x10000)
        declaredNumbers[Msg / 32].fetch_or(1u << (Msg % 32));
}

// ---------------------------------------------------------------------------
TMessageEntry::TMessageEntry(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
    : wnd_(Wnd), msg_(Msg), private_(IsPrivateMessage(Msg))
{
    if (MayOpenPlatformLoop(Msg))
        queueWatch_.emplace();
    if (armedSends && !armedSends->Taken)
        waitingSend_ = armedSends;
    if (ReceivedSendState() != ISMEX_NOSEND) {
        // Decided before the watch starts: it witnesses from now on.
        const bool fromElsewhere = !SentWithinThisThread(Wnd, Msg, WParam, LParam);
        watchingSends_ = true;
        WatchSendsFrom();
        if (fromElsewhere && RefusedFromElsewhere(Msg, WParam, LParam))
            refused_ = true;
    }
    if (!private_) {
        if (Msg == WM_NCDESTROY && !refused_)
            PendingPosts().Forget(Wnd);
        return;
    }
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    if (const TArmedSend* send = TakeArmedSend(Wnd, Msg, WParam, LParam)) {
        origin_ = send->Posted ? moPosted : moSent;
        sentWithin_ = send->SentWithin;
    } else if (PendingPosts().Take(Wnd, Msg, WParam, LParam, wParam, lParam)) {
        // The serial of a post of ours, or of a send of ours from another
        // thread: the window gets the message with its own values, from the
        // top of its procedures, as ours.
        refused_ = true;
        TArmedSend handed{Wnd, Msg, wParam, lParam, true, innermostEntry, ReceivedSendState()};
        const TArming armed(handed);
        result_ = SendMessageW(Wnd, Msg, wParam, lParam);
        return;
    }
    outer_ = innermostEntry;
    innermostEntry = this;
    innermost_ = true;
}

TMessageEntry::~TMessageEntry()
{
    if (innermost_)
        innermostEntry = outer_;
    if (watchingSends_)
        StopWatchingSends();
    // A message that came while a send of ours was on its way (a procedure
    // of another module in front of the window ran a message loop first):
    // the send finds its mark again when it arrives.
    if (waitingSend_ && armedSends == waitingSend_ && !waitingSend_->Taken)
        SetMessageExtraInfo(reinterpret_cast<LPARAM>(waitingSend_));
}

bool TMessageEntry::Admitted() const
{
    return !refused_ && (origin_ != moForeign || !IsControlMessage(msg_));
}

// ---------------------------------------------------------------------------
LRESULT SendOwnMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (!IsPrivateMessage(Msg))
        return SendMessageW(Wnd, Msg, WParam, LParam);
    if (OwnThreadWindow(Wnd)) {
        TArmedSend send{Wnd, Msg, WParam, LParam, false, innermostEntry, ReceivedSendState()};
        const TArming armed(send);
        return SendMessageW(Wnd, Msg, WParam, LParam);
    }
    // Another thread of ours cannot tell an armed send from a stranger's: it
    // gets a serial. Another program's window is nobody's.
    const DWORD thread = ProcessWindowThread(Wnd);
    if (!thread)
        return SendMessageW(Wnd, Msg, WParam, LParam);
    const TSerial serial = PendingPosts().Add(Wnd, thread, Msg, WParam, LParam);
    const LRESULT result = SendMessageW(Wnd, Msg, serial.First, serial.Second);
    // Left when the window went on the way.
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    PendingPosts().Take(Wnd, Msg, serial.First, serial.Second, wParam, lParam);
    return result;
}

bool PostOwnMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    // Only a window of this process takes a serial.
    const DWORD thread = ProcessWindowThread(Wnd);
    if (!IsPrivateMessage(Msg) || !thread)
        return PostMessageW(Wnd, Msg, WParam, LParam) != FALSE;
    // Noted first: the window's thread may take it before PostMessageW returns.
    const TSerial serial = PendingPosts().Add(Wnd, thread, Msg, WParam, LParam);
    if (PostMessageW(Wnd, Msg, serial.First, serial.Second))
        return true;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    PendingPosts().Take(Wnd, Msg, serial.First, serial.Second, wParam, lParam);
    return false;
}

bool RefuseForeignPost(MSG& Msg)
{
    if (!ForeignPostOf(Msg))
        return false;
    Neutralise(Msg);
    return true;
}

TForeignPostWatch::TForeignPostWatch()
{
    if (queueWatched)
        return;
    hook_ = InstallWindowsHook(WH_GETMESSAGE, &WatchQueue, nullptr, GetCurrentThreadId());
    queueWatched = static_cast<bool>(hook_);
}

TForeignPostWatch::~TForeignPostWatch()
{
    if (hook_)
        queueWatched = false;
}

void ForgetOwnPost(const MSG& Msg)
{
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    if (IsPrivateMessage(Msg.message))
        PendingPosts().Take(Msg.hwnd, Msg.message, Msg.wParam, Msg.lParam, wParam, lParam);
}

LRESULT CallOwnWindowProc(WNDPROC Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (!IsPrivateMessage(Msg))
        return CallWindowProcW(Proc, Wnd, Msg, WParam, LParam);
    // The message this procedure took, passed on: the one below takes it the
    // same way. Anything else is a message this procedure's own code makes.
    const TMessageEntry* entry = innermostEntry;
    const bool passedOn = entry && entry->wnd_ == Wnd && entry->msg_ == Msg;
    if (passedOn && entry->origin_ == TMessageEntry::moForeign)
        return CallWindowProcW(Proc, Wnd, Msg, WParam, LParam);
    TArmedSend send{Wnd, Msg, WParam, LParam, passedOn && entry->origin_ == TMessageEntry::moPosted, entry,
                    ReceivedSendState()};
    const TArming armed(send);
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

bool ForeignMessageInHand(HWND Wnd, UINT Msg)
{
    const TMessageEntry* entry = innermostEntry;
    return entry && entry->wnd_ == Wnd && entry->msg_ == Msg && entry->origin_ == TMessageEntry::moForeign;
}

size_t OwnPostNotes()
{
    return PendingPosts().Size();
}

size_t PendingOwnPosts()
{
    return PendingPosts().LiveSize();
}
