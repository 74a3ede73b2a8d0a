#include "OwnMessages.h"
#include "Messages.h"
#include <algorithm>
#include <atomic>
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

// Posts of ours still in a queue, from any thread to any window of the
// process. A note goes when the window takes the post, when the
// application's loop takes it out of the queue (TakeOwnPost), when the window
// goes, or, since a thread that ends takes its windows and queue along
// without a word to their procedures, when its window is found gone or of
// another thread.
struct TPendingPost {
    HWND Wnd;
    DWORD Thread;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    size_t Count;
};

class TPendingPosts {
public:
    void Add(HWND Wnd, DWORD Thread, UINT Msg, WPARAM WParam, LPARAM LParam)
    {
        std::lock_guard lock(mutex_);
        // Looked for once the notes have doubled: the look costs each post
        // a constant share, and notes of gone windows stay few.
        if (posts_.size() >= pruneAt_)
            Prune();
        if (TPendingPost* post = Find(Wnd, Msg, WParam, LParam))
            ++post->Count;
        else
            posts_.push_back({Wnd, Thread, Msg, WParam, LParam, 1});
        size_.store(posts_.size());
    }
    bool Take(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
    {
        if (size_.load() == 0)
            return false;
        std::lock_guard lock(mutex_);
        TPendingPost* post = Find(Wnd, Msg, WParam, LParam);
        if (!post)
            return false;
        if (--post->Count == 0)
            posts_.erase(posts_.begin() + (post - posts_.data()));
        size_.store(posts_.size());
        return true;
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
    TPendingPost* Find(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
    {
        for (TPendingPost& post : posts_)
            if (post.Wnd == Wnd && post.Msg == Msg && post.WParam == WParam && post.LParam == LParam)
                return &post;
        return nullptr;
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
};

// Never destroyed: windows of other threads may still take messages while
// the process's statics go.
TPendingPosts& PendingPosts()
{
    static auto* posts = new TPendingPosts;
    return *posts;
}

// The post of ours the application's loop took out of the queue and is
// handing to DispatchMessage: the first procedure of ours it reaches takes
// it, whatever send this thread answers meanwhile (a post dispatched within
// such a send looks like the send's next message to InSendMessageEx).
thread_local TPostRecord dispatchedPost{};

bool OwnThreadWindow(HWND Wnd)
{
    return GetWindowThreadProcessId(Wnd, nullptr) == GetCurrentThreadId();
}

} // namespace

bool IsPrivateMessage(UINT Msg)
{
    return Msg >= WM_APP && Msg < FirstRegisteredMessage;
}

bool IsControlMessage(UINT Msg)
{
    return Msg >= CM_BASE && Msg < FirstRegisteredMessage;
}

// ---------------------------------------------------------------------------
TMessageEntry::TMessageEntry(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
    : wnd_(Wnd), msg_(Msg), private_(IsPrivateMessage(Msg))
{
    if (armedSends && !armedSends->Taken)
        waitingSend_ = armedSends;
    if (!private_) {
        if (Msg == WM_NCDESTROY)
            PendingPosts().Forget(Wnd);
        return;
    }
    if (const TArmedSend* send = TakeArmedSend(Wnd, Msg, WParam, LParam)) {
        origin_ = send->Posted ? moPosted : moSent;
        sentWithin_ = send->SentWithin;
    } else if (dispatchedPost.Is(Wnd, Msg, WParam, LParam)) {
        dispatchedPost.Held = false;
        origin_ = moPosted;
    } else if (PendingPosts().Size() != 0 && ReceivedSendState() == ISMEX_NOSEND &&
               PendingPosts().Take(Wnd, Msg, WParam, LParam)) {
        // Only a message that no other thread sent can be the post: while
        // this thread answers another thread's send, a post of ours looks
        // like that send's next message and is left alone.
        origin_ = moPosted;
    }
    outer_ = innermostEntry;
    innermostEntry = this;
}

TMessageEntry::~TMessageEntry()
{
    if (private_)
        innermostEntry = outer_;
    // A message that came while a send of ours was on its way (a procedure
    // of another module in front of the window ran a message loop first):
    // the send finds its mark again when it arrives.
    if (waitingSend_ && armedSends == waitingSend_ && !waitingSend_->Taken)
        SetMessageExtraInfo(reinterpret_cast<LPARAM>(waitingSend_));
}

bool TMessageEntry::Admitted() const
{
    return origin_ != moForeign || !IsControlMessage(msg_);
}

// ---------------------------------------------------------------------------
LRESULT SendOwnMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (!IsPrivateMessage(Msg) || !OwnThreadWindow(Wnd))
        return SendMessageW(Wnd, Msg, WParam, LParam);
    TArmedSend send{Wnd, Msg, WParam, LParam, false, innermostEntry, ReceivedSendState()};
    const TArming armed(send);
    return SendMessageW(Wnd, Msg, WParam, LParam);
}

bool PostOwnMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    // Only a window of this process can take a note (a thread message, one
    // for every window and one for another program's window are nobody's).
    DWORD process = 0;
    const DWORD thread = GetWindowThreadProcessId(Wnd, &process);
    if (!IsPrivateMessage(Msg) || process != GetCurrentProcessId())
        return PostMessageW(Wnd, Msg, WParam, LParam) != FALSE;
    // Noted first: the window's thread may take it before PostMessageW returns.
    PendingPosts().Add(Wnd, thread, Msg, WParam, LParam);
    if (PostMessageW(Wnd, Msg, WParam, LParam))
        return true;
    PendingPosts().Take(Wnd, Msg, WParam, LParam);
    return false;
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

bool TakeOwnPost(const MSG& Msg)
{
    return IsPrivateMessage(Msg.message) && PendingPosts().Size() != 0 &&
           PendingPosts().Take(Msg.hwnd, Msg.message, Msg.wParam, Msg.lParam);
}

TDispatchedOwnPost::TDispatchedOwnPost(const MSG& Msg) : outer_(dispatchedPost)
{
    dispatchedPost = {Msg.hwnd, Msg.message, Msg.wParam, Msg.lParam, true};
}

TDispatchedOwnPost::~TDispatchedOwnPost()
{
    dispatchedPost = outer_;
}

size_t PendingOwnPosts()
{
    return PendingPosts().LiveSize();
}
