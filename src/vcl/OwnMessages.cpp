#include "OwnMessages.h"
#include "Messages.h"
#include "OwnMessageRules.h"
#include "OwnTimers.h"
#include "UniqueHandle.h"
#include "WndProcInstance.h"
#include <ntsecapi.h>
#include <commctrl.h>
#include <richedit.h>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

extern "C" IMAGE_DOS_HEADER __ImageBase;

// A send of ours under way on this thread, or a message a procedure of ours
// passes on, armed with its mark while it lives: the next window procedure
// of ours that gets exactly this message takes it for what it was.
struct TArmedSend {
    // Posted: a posted message passed on stays a posted one. BySend:
    // delivered by SendMessageW, not passed from one procedure to the next.
    TArmedSend(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, bool Posted, bool BySend);
    ~TArmedSend();
    TArmedSend(const TArmedSend&) = delete;
    TArmedSend& operator=(const TArmedSend&) = delete;
    HWND Wnd;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    bool Posted;
    bool BySend;
    const TMessageEntry* SentWithin;
    // Whether this thread answered another thread's send when it sent: a
    // message that another thread sends meanwhile arrives with the thread
    // answering it.
    DWORD ReceivedSend;
    // Whether the thread's sends were watched when it was sent, and how
    // many were under way then.
    bool Watched;
    size_t SeenAt;
    bool Taken = false;
    TArmedSend* Outer;
    LPARAM SavedMark;
};

namespace {

constexpr UINT FirstRegisteredMessage = 0xC000;

// Plain pointers to objects on this thread's stack: a thread_local with a
// destructor is not safe with this toolchain.
thread_local TArmedSend* armedSends = nullptr;
thread_local const TMessageEntry* innermostEntry = nullptr;

DWORD ReceivedSendState()
{
    // Replying does not change who sent the message.
    return InSendMessageEx(nullptr) & ~static_cast<DWORD>(ISMEX_REPLIED);
}

// The values of posts of ours still in a queue, and of sends of ours to a
// window of another thread on their way, each under the serial its message
// carries instead, from any thread to any window of the process. A thread
// that ends takes its windows and queue along without a word to their
// procedures: a note whose window is found gone or of another thread goes.
//
// A loop of another module may take a post of ours out of the queue and
// drop it (a look with a filter that removes what it finds) without a word
// either. Posts to one window with one number leave the queue in the order
// they were posted, whatever the filter of the loop that takes them, so the
// notes of those posted before one that arrives, or before the oldest still
// waiting when the window's thread posts again, are of messages gone; and
// when the application's loop finds the thread's queue without a posted
// message, so are those of every post to the thread's windows noted before
// it looked (posts of many numbers, each dropped once, would otherwise keep
// a note each until their window goes). Such a note is dropped then, unless
// its message is in the hand of a loop of ours on its way to the window
// (TPostInHand).
using TSerial = std::pair<WPARAM, LPARAM>;

struct TPendingPost {
    HWND Wnd;
    DWORD Thread;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    TSerial Serial;
    // In the order the messages went into the queue.
    std::uint64_t Order;
    // A post, not a send to another thread.
    bool Posted;
};

// Messages this thread's loops of ours took out of the queue and have not
// handed to the window yet: plain pointers to objects on the stack.
thread_local const TPostInHand* postsInHand = nullptr;

class TPendingPosts {
public:
    TPendingPosts()
    {
        // Where the serials start: nothing outside this process sees one.
        if (!RtlGenRandom(&state_, sizeof state_))
            state_ ^= (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32) ^ GetTickCount64();
    }
    // Notes the values of a send to a window of another thread and gives
    // the serial to deliver instead.
    TSerial AddSend(HWND Wnd, DWORD Thread, UINT Msg, WPARAM WParam, LPARAM LParam)
    {
        std::lock_guard lock(mutex_);
        return Add(Wnd, Thread, Msg, WParam, LParam, false).Serial;
    }
    // Posts the message with a serial in place of its values, noted under it.
    bool Post(HWND Wnd, DWORD Thread, UINT Msg, WPARAM WParam, LPARAM LParam)
    {
        // The window's own thread sees where its posts stand.
        if (Thread == GetCurrentThreadId())
            DropLeft(Thread, Wnd, Msg);
        // Posted under the lock: the notes of one window and number keep the
        // order of their messages in the queue.
        std::lock_guard lock(mutex_);
        const TPendingPost& note = Add(Wnd, Thread, Msg, WParam, LParam, true);
        if (PostMessageW(Wnd, Msg, note.Serial.first, note.Serial.second))
            return true;
        posts_.pop_back();
        return false;
    }
    // The note of the serial that a message to Wnd of number Msg carries,
    // taken: its values. A post of the window's thread came out of its queue,
    // so the posts noted before it have too.
    std::optional<std::pair<WPARAM, LPARAM>> Take(HWND Wnd, UINT Msg, WPARAM First, LPARAM Second)
    {
        std::lock_guard lock(mutex_);
        const TPendingPost* post = Find(Wnd, Msg, {First, Second});
        if (!post)
            return std::nullopt;
        const TPendingPost taken = *post;
        posts_.erase(posts_.begin() + (post - posts_.data()));
        if (taken.Posted && taken.Thread == GetCurrentThreadId())
            std::erase_if(posts_, [&](const TPendingPost& p) { return Left(p, taken.Thread, Wnd, Msg, taken.Order); });
        return std::pair(taken.WParam, taken.LParam);
    }
    // Whether the values are the serial of a send or post of ours on its way.
    bool Noted(HWND Wnd, UINT Msg, WPARAM First, LPARAM Second)
    {
        std::lock_guard lock(mutex_);
        return Find(Wnd, Msg, {First, Second}) != nullptr;
    }
    // Called by a loop of the calling thread that found its queue empty.
    void ForgetGone() { DropLeft(GetCurrentThreadId(), nullptr, 0); }
    // The window went with messages of ours still in its queue.
    void Forget(HWND Wnd)
    {
        std::lock_guard lock(mutex_);
        std::erase_if(posts_, [Wnd](const TPendingPost& p) { return p.Wnd == Wnd; });
    }
    size_t Size()
    {
        std::lock_guard lock(mutex_);
        return posts_.size();
    }
    size_t LiveSize()
    {
        std::lock_guard lock(mutex_);
        Prune();
        return posts_.size();
    }

private:
    // Under the lock.
    const TPendingPost& Add(HWND Wnd, DWORD Thread, UINT Msg, WPARAM WParam, LPARAM LParam, bool Posted)
    {
        // Looked for once the notes have doubled: the look costs each post
        // a constant share, and notes of gone windows stay few.
        if (posts_.size() >= pruneAt_)
            Prune();
        const TSerial serial{static_cast<WPARAM>(Next()), static_cast<LPARAM>(Next())};
        posts_.push_back({Wnd, Thread, Msg, WParam, LParam, serial, nextOrder_++, Posted});
        return posts_.back();
    }
    const TPendingPost* Find(HWND Wnd, UINT Msg, const TSerial& Serial) const
    {
        for (const TPendingPost& post : posts_)
            if (post.Serial == Serial && post.Wnd == Wnd && post.Msg == Msg)
                return &post;
        return nullptr;
    }
    static bool InHand(const TPendingPost& Post)
    {
        for (const TPostInHand* hand = postsInHand; hand; hand = hand->Outer())
            if (hand->Msg().hwnd == Post.Wnd && hand->Msg().message == Post.Msg &&
                TSerial(hand->Msg().wParam, hand->Msg().lParam) == Post.Serial)
                return true;
        return false;
    }
    // A post to a window of Thread (to Wnd of number Msg, or with no Wnd to
    // any) noted before Order, whose message left the queue, and that no
    // loop of ours holds on its way to the window.
    static bool Left(const TPendingPost& Post, DWORD Thread, HWND Wnd, UINT Msg, std::uint64_t Order)
    {
        return Post.Posted && Post.Order < Order && Post.Thread == Thread &&
               (!Wnd || (Post.Wnd == Wnd && Post.Msg == Msg)) && !InHand(Post);
    }
    // On Thread, whose queue is looked at: the notes of its posts (to Wnd of
    // number Msg, or with no Wnd to any of its windows) noted before the look
    // that no longer wait in the queue go.
    void DropLeft(DWORD Thread, HWND Wnd, UINT Msg)
    {
        std::uint64_t lookedAt = 0;
        {
            std::lock_guard lock(mutex_);
            // Every post noted before the mark was posted under this lock
            // before it was taken: its message is in the queue by the look,
            // or gone. One noted later may not be in the queue yet.
            lookedAt = nextOrder_;
            // Nothing to look for where no such post has a note.
            if (std::none_of(posts_.begin(), posts_.end(),
                             [&](const TPendingPost& p) { return Left(p, Thread, Wnd, Msg, lookedAt); }))
                return;
        }
        // Only posted messages are looked at, and no send is answered
        // meanwhile; the first one waiting is the oldest.
        MSG waiting{};
        const bool anyWaiting =
            PeekMessageW(&waiting, Wnd, Msg, Msg, PM_NOREMOVE | PM_NOYIELD | (QS_POSTMESSAGE << 16)) != FALSE;
        std::lock_guard lock(mutex_);
        std::uint64_t gone = lookedAt;
        if (anyWaiting) {
            // Posted ones leave the queue in the order they went in, whatever
            // the filters that took some: those noted before the first still
            // waiting have left it. Another's message first tells nothing.
            const TPendingPost* first =
                waiting.hwnd ? Find(waiting.hwnd, waiting.message, {waiting.wParam, waiting.lParam}) : nullptr;
            gone = first && first->Thread == Thread ? std::min(gone, first->Order) : 0;
        }
        std::erase_if(posts_, [&](const TPendingPost& p) { return Left(p, Thread, Wnd, Msg, gone); });
    }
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
        std::erase_if(posts_,
                      [](const TPendingPost& p) { return GetWindowThreadProcessId(p.Wnd, nullptr) != p.Thread; });
        pruneAt_ = std::max(MinPruneAt, 2 * posts_.size());
    }
    static constexpr size_t MinPruneAt = 64;
    std::mutex mutex_;
    std::vector<TPendingPost> posts_;
    size_t pruneAt_ = MinPruneAt;
    std::uint64_t state_ = 0;
    std::uint64_t nextOrder_ = 0;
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

// The numbers declared own, a bit each.
std::atomic<std::uint32_t> declaredNumbers[0x10000 / 32];

bool Declared(UINT Msg)
{
    return Msg < 0x10000 && (declaredNumbers[Msg / 32].load(std::memory_order_relaxed) & (1u << (Msg % 32))) != 0;
}

// ---------------------------------------------------------------------------
// What a message from outside may do (OwnMessageRules.h), and what it is.
bool OneOf(UINT Msg, std::initializer_list<UINT> Numbers)
{
    return std::find(Numbers.begin(), Numbers.end(), Msg) != Numbers.end();
}

// The requests of the platform's controls (the edit's, scroll bar's and
// button's, the combo and list boxes', and the private range of every
// control class).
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
    return OneOf(Msg, {EM_GETSEL,        EM_GETRECT,           EM_SETRECT,          EM_SETRECTNP,
                       EM_REPLACESEL,    EM_GETLINE,           EM_SETTABSTOPS,      SBM_GETRANGE,
                       SBM_SETSCROLLINFO, SBM_GETSCROLLINFO,   SBM_GETSCROLLBARINFO, CB_GETEDITSEL,
                       CB_ADDSTRING,     CB_INSERTSTRING,      CB_FINDSTRING,       CB_FINDSTRINGEXACT,
                       CB_SELECTSTRING,  CB_GETLBTEXT,         CB_GETDROPPEDCONTROLRECT, CB_DIR,
                       LB_ADDSTRING,     LB_INSERTSTRING,      LB_FINDSTRING,       LB_FINDSTRINGEXACT,
                       LB_SELECTSTRING,  LB_GETTEXT,           LB_GETSELITEMS,      LB_GETITEMRECT,
                       LB_SETTABSTOPS,   LB_DIR,               LB_ADDFILE});
}

// The requests that a platform control of the libraries follows as an
// address whatever value it carries: a small one, or none where it reads
// a count of records first. Each number was sent with 1, 2 and 3 in
// either value (0 in the other) and in both to each such control; one name
// a number, though several are another control's request too. In order.
constexpr UINT FollowedAsAddress[] = {
    EM_CHARFROMPOS, CB_GETCOMBOBOXINFO, RB_INSERTBANDA, SB_GETTEXTA, RB_GETBARINFO, RB_SETBARINFO, TTM_DELTOOLA,
    RB_SETBANDINFOA, PBM_GETRANGE, RB_HITTEST, TTM_SETTOOLINFOA, RB_INSERTBANDW, RB_SETBANDINFOW,
    TTM_UPDATETIPTEXTA, TTM_ENUMTOOLSA, TTM_GETCURRENTTOOLA, TTM_WINDOWFROMPOINT, TTM_TRACKACTIVATE,
    TB_ADDBITMAP, TB_ADDBUTTONSA, TB_INSERTBUTTONA, RB_SIZETORECT, TBM_GETTHUMBRECT, TB_SAVERESTOREA,
    TTM_GETMARGIN, RB_GETBANDINFOW, RB_GETBANDINFOA, TTM_GETBUBBLESIZE, TTM_SETTITLEA, TTM_SETTITLEW,
    TB_SETROWS, TB_GETBUTTONTEXTA, TB_REPLACEBITMAP, TB_SETIMAGELIST, TTM_ADDTOOLW, TB_GETRECT, EM_EXGETSEL,
    TTM_GETTOOLINFOW, TTM_SETTOOLINFOW, EM_EXSETSEL, EM_FINDTEXT, TTM_UPDATETIPTEXTW, EM_GETCHARFORMAT,
    TTM_GETCURRENTTOOLW, EM_GETOLEINTERFACE, EM_GETPARAFORMAT, EM_GETSELTEXT, TB_GETBUTTONINFOW,
    TB_SETBUTTONINFOW, TB_GETBUTTONINFOA, TB_SETBUTTONINFOA, TB_INSERTBUTTONW, EM_SETCHARFORMAT, TB_HITTEST,
    EM_SETOLECALLBACK, EM_SETPARAFORMAT, EM_STREAMIN, EM_STREAMOUT, EM_GETTEXTRANGE, TB_SAVERESTOREW,
    TB_ADDSTRINGW, EM_FINDTEXTEX, TB_SETINSERTMARK, TB_GETMAXSIZE, EM_GETTEXTEX, EM_GETTEXTLENGTHEX,
    EM_SETTEXTEX, TB_GETIDEALSIZE, UDM_SETACCEL, UDM_GETRANGE32, UDM_GETPOS32, EM_FINDTEXTW, EM_FINDTEXTEXW,
    EM_GETSCROLLPOS, EM_SETSCROLLPOS, EM_GETZOOM, DTM_GETSYSTEMTIME, DTM_SETSYSTEMTIME, DTM_GETRANGE,
    DTM_SETRANGE, DTM_SETFORMATA, LVM_SETITEMA, LVM_INSERTITEMA, MCM_GETMINREQRECT, MCM_SETTODAY, LVM_FINDITEMA,
    MCM_HITTEST, DTM_GETIDEALSIZE, LVM_GETSTRINGWIDTHA, LVM_HITTEST, LVM_GETCOLUMNA, LVM_SETCOLUMNA,
    LVM_INSERTCOLUMNA, LVM_GETVIEWRECT, LVM_SETITEMSTATE, DTM_SETFORMATW, LVM_GETSUBITEMRECT,
    LVM_SUBITEMHITTEST, LVM_SETCOLUMNORDERARRAY, LVM_GETCOLUMNORDERARRAY, LVM_SETBKIMAGEA, LVM_GETITEMW,
    LVM_SETITEMW, LVM_INSERTITEMW, LVM_FINDITEMW, LVM_GETSTRINGWIDTHW, LVM_INSERTCOLUMNW, LVM_SETBKIMAGEW,
    LVM_SETVIEW, LVM_GETNEXTITEMINDEX, TVM_INSERTITEMA, TVM_GETITEMRECT, TVM_SETIMAGELIST, TVM_GETITEMA,
    TVM_SETITEMA, TVM_HITTEST, TVM_SORTCHILDRENCB, TVM_INSERTITEMW, TVM_GETITEMW, TVM_SETITEMW, HDM_INSERTITEMA,
    HDM_GETITEMA, HDM_SETITEMA, HDM_LAYOUT, HDM_HITTEST, HDM_GETITEMRECT, HDM_INSERTITEMW, HDM_GETITEMW,
    HDM_SETITEMW, HDM_GETORDERARRAY, HDM_SETORDERARRAY, TCM_SETIMAGELIST, TCM_GETITEMA, TCM_SETITEMA,
    TCM_INSERTITEMA, TCM_GETITEMRECT, TCM_HITTEST, TCM_ADJUSTRECT, TCM_GETITEMW, TCM_INSERTITEMW,
    TB_SETCOLORSCHEME, TB_GETCOLORSCHEME};
static_assert(std::is_sorted(std::begin(FollowedAsAddress), std::end(FollowedAsAddress)));

// The requests whose value is a handle or memory the control keeps, frees or
// hands out (an edit's text memory and word-break procedure, a picture, an
// icon, an image list): with small values too, it would use what is not
// its own.
bool IsHandleRequest(UINT Msg)
{
    return OneOf(Msg, {EM_SETHANDLE, EM_GETHANDLE, EM_SETWORDBREAKPROC, STM_SETICON, STM_SETIMAGE, BM_SETIMAGE,
                       LVM_SETIMAGELIST, TVM_SETIMAGELIST, TB_SETIMAGELIST, TB_SETHOTIMAGELIST,
                       TB_SETDISABLEDIMAGELIST, HDM_SETIMAGELIST, TCM_SETIMAGELIST, CBEM_SETIMAGELIST, SB_SETICON});
}

// A drawing message whose wParam is not the device context of Wnd's own
// screen or of a window within it. Across threads the platform hands a
// window only those: its own, for an erase another thread asks for, and a
// control's, whose thread asks the parent for colours (also for a part that
// is no child of the parent: a combo box's dropped list). Any other device
// context of this process is code of ours making a picture (in memory, for
// a printer, on another window), which a stranger must not draw into; and
// one that is none of this process's would fail half way.
bool NotTheWindowsDeviceContext(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    const bool asksForColours = Msg >= WM_CTLCOLORMSGBOX && Msg <= WM_CTLCOLORSTATIC;
    if (WParam == 0 || !(asksForColours || OneOf(Msg, {WM_PAINT, WM_ERASEBKGND, WM_ICONERASEBKGND, WM_PRINT,
                                                       WM_PRINTCLIENT})))
        return false;
    const auto dc = reinterpret_cast<HDC>(WParam);
    if (GetObjectType(dc) != OBJ_DC)
        return true;
    const HWND drawn = WindowFromDC(dc);
    if (!drawn)
        return true;
    if (drawn == Wnd || IsChild(Wnd, drawn))
        return false;
    return !(asksForColours && drawn == reinterpret_cast<HWND>(LParam) && ProcessWindowThread(drawn));
}

// The one private message whose commands have a reach of their own.
std::atomic<UINT> reachedNumber{0};
std::atomic<TCommandReach (*)(WPARAM, LPARAM)> commandReach{nullptr};

TCommandReach ReachOf(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    const auto reach = commandReach.load();
    if (!reach || Msg != reachedNumber.load())
        return crAny;
    const TCommandReach found = reach(WParam, LParam);
    // A serial of ours stands for values of ours: its bits are drawn at
    // random and say nothing.
    return found != crAny && PendingPosts().Noted(Wnd, Msg, WParam, LParam) ? crAny : found;
}

ULONG_PTR ImageBase()
{
    return reinterpret_cast<ULONG_PTR>(&__ImageBase);
}

const IMAGE_NT_HEADERS& ImageHeaders()
{
    return *reinterpret_cast<const IMAGE_NT_HEADERS*>(ImageBase() + __ImageBase.e_lfanew);
}

// Whether a procedure is ours: in this program's image, or an instance of
// ours made for one record (a handler's subclass).
bool OurProcedure(LONG_PTR Address)
{
    const auto at = static_cast<ULONG_PTR>(Address);
    return (at >= ImageBase() && at < ImageBase() + ImageHeaders().OptionalHeader.SizeOfImage) ||
           IsLiveWndProcInstance(reinterpret_cast<WNDPROC>(Address));
}

// The timers the program made with a procedure (SetOwnTimer), by window,
// or by thread for a timer of the thread's own. Each goes with its timer's
// owner object, which kills it. Never destroyed: windows of other threads
// may still take messages while the process's statics go.
class TOwnTimers {
public:
    // Set again under its id, a timer replaces the one it had.
    void Add(HWND Wnd, DWORD Thread, UINT_PTR Id, TIMERPROC Proc)
    {
        std::lock_guard lock(mutex_);
        timers_[{Wnd, Thread, Id}] = Proc;
    }
    void Remove(HWND Wnd, DWORD Thread, UINT_PTR Id)
    {
        std::lock_guard lock(mutex_);
        timers_.erase({Wnd, Thread, Id});
    }
    bool Made(HWND Wnd, DWORD Thread, UINT_PTR Id, TIMERPROC Proc)
    {
        std::lock_guard lock(mutex_);
        const auto found = timers_.find({Wnd, Thread, Id});
        return found != timers_.end() && found->second == Proc;
    }
    size_t Size()
    {
        std::lock_guard lock(mutex_);
        return timers_.size();
    }

private:
    std::mutex mutex_;
    std::map<std::tuple<HWND, DWORD, UINT_PTR>, TIMERPROC> timers_;
};

TOwnTimers& OwnTimers()
{
    static auto* timers = new TOwnTimers;
    return *timers;
}

// A window's timer is the window's; one without a window, its thread's.
DWORD TimerThread(HWND Wnd)
{
    return Wnd ? 0 : GetCurrentThreadId();
}

// A timer message whose lParam is a procedure that no timer made here has:
// the platform's dispatch calls the lParam, whatever the window. Windows's
// checks it against the timers made; Wine's does not. Wine hands a timer
// set with a procedure its own handle for it (0xFFFF0000 and up, where no
// program has code, resolved by the platform to a procedure registered
// with it), or the procedure itself once its table of handles is full: any
// other value counts only as the procedure of a timer the program made
// with it there, under that id. Code anywhere else, another module's too,
// is no timer's.
bool NoTimersProcedure(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    constexpr UINT SystemTimer = 0x118;
    static const bool proceduresChecked = !GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version");
    const auto at = static_cast<ULONG_PTR>(LParam);
    if ((Msg != WM_TIMER && Msg != SystemTimer) || at == 0 || proceduresChecked || (at >> 16) == 0xFFFF)
        return false;
    return !(Msg == WM_TIMER && OwnTimers().Made(Wnd, TimerThread(Wnd), WParam, reinterpret_cast<TIMERPROC>(LParam)));
}

TMessageClass ClassOf(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (IsControlMessage(Msg))
        return mcControl;
    if (const TCommandReach reach = ReachOf(Wnd, Msg, WParam, LParam); reach != crAny)
        return reach == crOurs ? mcOurCommand : mcOwnThreadCommand;
    if (OneOf(Msg, {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY, WM_NOTIFY, WM_DRAWITEM, WM_MEASUREITEM,
                    WM_DELETEITEM, WM_COMPAREITEM, WM_INITDIALOG}))
        return mcThreadOnly;
    if (IsHandleRequest(Msg))
        return mcHandleRequest;
    if (IsControlRequest(Msg)) {
        if (!MayBeFollowed(WParam) || !MayBeFollowed(static_cast<ULONG_PTR>(LParam)))
            return mcUnusableAddress;
        if (!CopiedByThePlatform(Msg) && (WParam >= LowestAddress || static_cast<ULONG_PTR>(LParam) >= LowestAddress))
            return mcAddress;
        // What is left carries no address, but the control reads one.
        if (std::binary_search(std::begin(FollowedAsAddress), std::end(FollowedAsAddress), Msg))
            return mcSmallAddress;
    }
    if (Msg >= WM_CUT && Msg <= WM_UNDO && (WParam != 0 || LParam != 0))
        return mcEditCommandWithValues;
    if (NotTheWindowsDeviceContext(Wnd, Msg, WParam, LParam))
        return mcOtherDeviceContext;
    if (NoTimersProcedure(Wnd, Msg, WParam, LParam))
        return mcTimerCall;
    return mcOther;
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
// cannot tell apart: from within the thread (the platform's controls
// notifying as they do what was asked, a window destroyed, a send of ours),
// and from another thread or program while the procedure waits somewhere.
// Hooks on the thread's sends witness which, for each message as it goes
// into a window's procedures and as it comes out: the innermost send under
// way is the one a procedure has in hand, also after a procedure of another
// module in front of ours answered other sends while it held that one up.
// They cost every send a round trip to the platform's server under Wine, so
// they watch only while such a procedure runs.
// The address a message carries is not noted: the platform may hand the
// watch and the window each its own copy of the record (a window's making,
// under Wine), and the innermost send is the message in hand either way.
struct TSeenSend {
    HWND Wnd;
    UINT Msg;
    WPARAM WParam;
    bool FromThisThread;
};

// The thread's watch while anybody uses it: the sends under way, innermost
// last, and the hooks (both or neither: the one pairs what the other sees).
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

// Whether the send under way innermost on this thread is this message, from
// within the thread: only a watched send that says so (nothing is seen while
// the sends are not watched). The first procedure of ours to answer another
// thread's send has no witness yet: that send is the other thread's.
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

// A copy of the record at LParam, where it is memory of this process.
template <class TRecord>
std::optional<TRecord> RecordAt(LPARAM LParam)
{
    const auto at = static_cast<ULONG_PTR>(LParam);
    if (at < LowestAddress || !MayBeFollowed(at) || !MayBeFollowed(at + sizeof(TRecord) - 1))
        return std::nullopt;
    return *reinterpret_cast<const TRecord*>(LParam);
}

// A notification whose record is memory of this process naming a window of
// this thread: Wnd, one within it, or one that Wnd or a window it lies
// within owns (a tool tip, telling the window that holds the tool); an item
// to measure names Wnd's child by its id. What a platform control tells the
// window it serves, also while it answers another thread's send with no
// watch of ours running (nothing of ours stands in front of it). A
// stranger's value is no such record.
bool NamesAControlOfThisThread(HWND Wnd, UINT Msg, LPARAM LParam)
{
    if (Msg == WM_MEASUREITEM) {
        const auto item = RecordAt<MEASUREITEMSTRUCT>(LParam);
        // Our own controls all carry id 0: an id of 0 names no platform
        // control, and would find any child of ours.
        const HWND control = item && item->CtlType != ODT_MENU && item->CtlID != 0
                                 ? GetDlgItem(Wnd, static_cast<int>(item->CtlID))
                                 : nullptr;
        return control && GetWindowThreadProcessId(control, nullptr) == GetCurrentThreadId();
    }
    const auto named = [&](const auto& Record) -> std::pair<HWND, UINT_PTR> {
        if (!Record)
            return {nullptr, 0};
        if constexpr (std::is_same_v<std::decay_t<decltype(*Record)>, NMHDR>)
            return {Record->hwndFrom, Record->idFrom};
        else
            return {Record->hwndItem, Record->CtlID};
    };
    std::pair<HWND, UINT_PTR> control{nullptr, 0};
    switch (Msg) {
    case WM_NOTIFY: control = named(RecordAt<NMHDR>(LParam)); break;
    case WM_DRAWITEM: control = named(RecordAt<DRAWITEMSTRUCT>(LParam)); break;
    case WM_DELETEITEM: control = named(RecordAt<DELETEITEMSTRUCT>(LParam)); break;
    case WM_COMPAREITEM: control = named(RecordAt<COMPAREITEMSTRUCT>(LParam)); break;
    }
    const auto [from, id] = control;
    if (!from || GetWindowThreadProcessId(from, nullptr) != GetCurrentThreadId())
        return false;
    // A control within the window names itself by its id; a window the one
    // told owns (a tool tip) names the tool it serves instead.
    if (from == Wnd || IsChild(Wnd, from))
        return static_cast<UINT_PTR>(GetDlgCtrlID(from)) == id;
    const HWND owner = GetWindow(from, GW_OWNER);
    return owner && (owner == Wnd || IsChild(owner, Wnd));
}

// Another thread's or program's send to a window of ours that the rules
// refuse. Judged before the watch of the thread's sends starts: it witnesses
// from then on.
bool RefusedSend(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (ReceivedSendState() == ISMEX_NOSEND || SentWithinThisThread(Wnd, Msg, WParam))
        return false;
    const TMessageClass kind = ClassOf(Wnd, Msg, WParam, LParam);
    if (kind == mcThreadOnly && !sendWatch && NamesAControlOfThisThread(Wnd, Msg, LParam))
        return false;
    return Rule(kind, rwSentToOurs) == 'R';
}

// While this thread answers another thread's send, the thread's sends are
// watched for as long as one lives. A procedure of ours that answers the
// send starts the watch itself; a send of ours made where none has (the
// other thread's send came to a window of the platform's) needs it too, or
// another thread's copy that comes while ours is held up looks like it.
class TWatchWhileAnswering {
public:
    TWatchWhileAnswering() : watching_(WatchSendsWhileAnswering()) {}
    ~TWatchWhileAnswering()
    {
        if (watching_)
            StopWatchingSends();
    }
    TWatchWhileAnswering(const TWatchWhileAnswering&) = delete;
    TWatchWhileAnswering& operator=(const TWatchWhileAnswering&) = delete;

private:
    bool watching_;
};

// The mark of a send survives another thread's send that comes while a
// procedure in front of the window holds ours up, and the thread answers a
// send either way: where the sends are watched, a send of ours is the
// message in hand only while it is the innermost send under way, and a
// message passed on only while no send has come in since.
bool WitnessedAsOurs(const TArmedSend& Send)
{
    if (!Send.Watched)
        return true;
    if (!Send.BySend)
        return SeenDepth() == Send.SeenAt;
    return SentWithinThisThread(Send.Wnd, Send.Msg, Send.WParam);
}

TArmedSend* TakeArmedSend(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    for (TArmedSend* send = armedSends; send; send = send->Outer)
        if (!send->Taken && send->Wnd == Wnd && send->Msg == Msg && send->WParam == WParam &&
            send->LParam == LParam && send->ReceivedSend == ReceivedSendState() &&
            GetMessageExtraInfo() == reinterpret_cast<LPARAM>(send) && WitnessedAsOurs(*send)) {
            send->Taken = true;
            return send;
        }
    return nullptr;
}

// Whether a window's procedure is ours: the one in front (a handler of ours
// may subclass a platform window later), or its class's (a class of ours
// stays ours under another module's subclass, a tool tip's).
bool OursAt(HWND Wnd)
{
    return Wnd && (OurProcedure(GetWindowLongPtrW(Wnd, GWLP_WNDPROC)) ||
                   OurProcedure(static_cast<LONG_PTR>(GetClassLongPtrW(Wnd, GCLP_WNDPROC))));
}

} // namespace

// Sent to a window of its own thread, a message goes straight into the
// window's procedures, but a procedure of another module in front of ours
// may run a message loop or wait for another thread before it passes the
// message on, and a copy that another thread or program posted may come
// first. Retrieving a message sets the thread's extra message information
// (to 0 for a posted one) and a send within the thread leaves it alone, so
// the send puts its own mark there: a message dispatched meanwhile finds it
// gone. The send's own address is the mark: no other send of the thread
// has it while it runs, and no input device's signature looks like it.
TArmedSend::TArmedSend(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, bool Posted, bool BySend)
    : Wnd(Wnd), Msg(Msg), WParam(WParam), LParam(LParam), Posted(Posted), BySend(BySend),
      SentWithin(innermostEntry), ReceivedSend(ReceivedSendState()), Watched(sendWatch && sendWatch->Into),
      SeenAt(SeenDepth()), Outer(armedSends), SavedMark(SetMessageExtraInfo(reinterpret_cast<LPARAM>(this)))
{
    armedSends = this;
}

TArmedSend::~TArmedSend()
{
    armedSends = Outer;
    SetMessageExtraInfo(SavedMark);
}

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

void DeclareCommandReach(UINT Msg, TCommandReach (*Reach)(WPARAM WParam, LPARAM LParam))
{
    reachedNumber.store(Msg);
    commandReach.store(Reach);
}

// ---------------------------------------------------------------------------
TMessageEntry::TMessageEntry(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) : wnd_(Wnd), msg_(Msg)
{
    if (MayOpenPlatformLoop(Msg))
        queueWatch_.emplace();
    if (armedSends && !armedSends->Taken)
        waitingSend_ = armedSends;
    refused_ = RefusedSend(Wnd, Msg, WParam, LParam);
    watchingSends_ = WatchSendsWhileAnswering();
    if (!IsPrivateMessage(Msg)) {
        if (Msg == WM_NCDESTROY && !refused_)
            PendingPosts().Forget(Wnd);
        return;
    }
    if (const TArmedSend* send = TakeArmedSend(Wnd, Msg, WParam, LParam)) {
        origin_ = send->Posted ? moPosted : moSent;
        sentWithin_ = send->SentWithin;
    } else if (const auto values = PendingPosts().Take(Wnd, Msg, WParam, LParam)) {
        // The serial of a post of ours, or of a send of ours from another
        // thread: the window gets the message with its own values, from the
        // top of its procedures, as ours.
        refused_ = true;
        const auto [wParam, lParam] = *values;
        TArmedSend handed(Wnd, Msg, wParam, lParam, true, true);
        result_ = SendMessageW(Wnd, Msg, wParam, lParam);
        return;
    }
    // Neither ours nor another thread's: this thread's own send outside the
    // libraries, or a post that a loop other than ours dispatched.
    if (origin_ == moForeign && Rule(ClassOf(Wnd, Msg, WParam, LParam), rwSentToOurs) == 'W')
        refused_ = true;
    outer_ = innermostEntry;
    innermostEntry = this;
}

TMessageEntry::~TMessageEntry()
{
    if (innermostEntry == this)
        innermostEntry = outer_;
    if (watchingSends_)
        StopWatchingSends();
    // A message that came while a send of ours was on its way (a procedure
    // of another module in front of the window ran a message loop first):
    // the send finds its mark again when it arrives.
    if (waitingSend_ && armedSends == waitingSend_ && !waitingSend_->Taken)
        SetMessageExtraInfo(reinterpret_cast<LPARAM>(waitingSend_));
}

// ---------------------------------------------------------------------------
LRESULT SendOwnMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    // Another program's window is nobody's.
    const DWORD thread = IsPrivateMessage(Msg) ? ProcessWindowThread(Wnd) : 0;
    if (!thread)
        return SendMessageW(Wnd, Msg, WParam, LParam);
    if (thread == GetCurrentThreadId()) {
        const TWatchWhileAnswering watch;
        TArmedSend send(Wnd, Msg, WParam, LParam, false, true);
        return SendMessageW(Wnd, Msg, WParam, LParam);
    }
    // Another thread of ours cannot tell an armed send from a stranger's: it
    // gets a serial.
    const TSerial serial = PendingPosts().AddSend(Wnd, thread, Msg, WParam, LParam);
    const LRESULT result = SendMessageW(Wnd, Msg, serial.first, serial.second);
    // Left when the window went on the way.
    PendingPosts().Take(Wnd, Msg, serial.first, serial.second);
    return result;
}

bool PostOwnMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    // Only a window of this process takes a serial.
    const DWORD thread = ProcessWindowThread(Wnd);
    if (!IsPrivateMessage(Msg) || !thread)
        return PostMessageW(Wnd, Msg, WParam, LParam) != FALSE;
    return PendingPosts().Post(Wnd, thread, Msg, WParam, LParam);
}

void RefuseForeignPost(MSG& Msg)
{
    // A post, of ours or not (the platform does not tell). What only a
    // delivery of ours may carry is the window's procedure's to judge, which
    // knows a serial of ours.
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

TPostInHand::TPostInHand(const MSG& Msg) : msg_(Msg), outer_(postsInHand)
{
    postsInHand = this;
}

TPostInHand::~TPostInHand()
{
    postsInHand = outer_;
}

void ForgetDroppedOwnPosts()
{
    PendingPosts().ForgetGone();
}

void ForgetOwnPost(const MSG& Msg)
{
    PendingPosts().Take(Msg.hwnd, Msg.message, Msg.wParam, Msg.lParam);
}

LRESULT CallOwnWindowProc(WNDPROC Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    // The message this procedure took, passed on: the one below takes it the
    // same way. Anything else is a message this procedure's own code makes.
    const TMessageEntry* entry = innermostEntry;
    const bool passedOn = entry && entry->wnd_ == Wnd && entry->msg_ == Msg;
    std::optional<TArmedSend> send;
    if (IsPrivateMessage(Msg) && !(passedOn && entry->origin_ == TMessageEntry::moForeign))
        send.emplace(Wnd, Msg, WParam, LParam, passedOn && entry->origin_ == TMessageEntry::moPosted, false);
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

UINT_PTR SetOwnTimer(HWND Wnd, UINT_PTR Id, UINT Elapse, TIMERPROC Proc)
{
    const UINT_PTR made = SetTimer(Wnd, Id, Elapse, Proc);
    // Set again under its id without a procedure, a timer has none any more.
    if (made && Proc)
        OwnTimers().Add(Wnd, TimerThread(Wnd), Wnd ? Id : made, Proc);
    else if (made)
        OwnTimers().Remove(Wnd, TimerThread(Wnd), Wnd ? Id : made);
    return made;
}

void KillOwnTimer(HWND Wnd, UINT_PTR Id)
{
    KillTimer(Wnd, Id);
    OwnTimers().Remove(Wnd, TimerThread(Wnd), Id);
}

size_t OwnTimerNotes()
{
    return OwnTimers().Size();
}
