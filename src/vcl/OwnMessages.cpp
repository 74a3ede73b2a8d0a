#include "OwnMessages.h"
#include "Messages.h"
#include "UniqueHandle.h"
#include "WindowTable.h"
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
// What a message from outside may do. A window procedure cannot tell who
// made a message: the platform says only whether another thread or program
// sent it (InSendMessageEx), and a posted one, once dispatched, looks like
// a send of the thread's own. So a message is judged by what it is, where
// it came from as far as that goes, and whose procedure takes it:
// - ours: a window with a procedure of ours (TMessageEntry looks at what is
//   sent; the loops look at what is posted);
// - a platform control we front: a window of the platform's controls made
//   on a thread of ours (PlatformWindowFront looks at what is sent);
// - not ours: any other window (COM's apartment window, a window of another
//   module) and a thread's own messages: its traffic passes untouched.
// What is posted is judged only at a window of ours: a front stands behind
// whatever procedure a module puts on its own window later. The one
// exception is a timer's call, which the dispatch makes at any window.
// The boundary is the desktop: another program of the user can write this
// process's memory anyway. The aim is that a stray or hostile message
// crashes nothing and changes none of the user's data, and that the
// platform's own traffic goes on.
enum TMessageClass {
    // The class library's and the declared numbers (CM_, CN_ ...).
    mcControl,
    // A command that sets a window's state from its values alone
    // (DeclareCommandReach); one whose values only a delivery of ours
    // carries (crOurs) is refused from the thread's own sends outside the
    // libraries too, as a control message is.
    mcValueCommand,
    // Told a window only from within its thread: its making and end, and the
    // notifications whose lParam is a record's address.
    mcThreadOnly,
    // A control's request whose value is a handle or memory the control
    // keeps or gives out (an edit's text memory, a picture, an image list).
    mcHandleRequest,
    // A control's request with a value that is no memory this process can
    // read and write.
    mcUnusableAddress,
    // A control's request whose record the platform does not copy, with a
    // value that can be an address here.
    mcAddress,
    // A request that a platform control follows as an address, with values
    // too small to be one (none included).
    mcSmallAddress,
    // Cut, copy, paste, clear or undo with values.
    mcEditCommandWithValues,
    // A drawing message on any device context but the window's screen.
    mcOtherDeviceContext,
    // A timer message naming a procedure that no timer made in this process
    // has (any value but the platform's own handles for one): the
    // platform's dispatch calls it, whatever the window, or none.
    mcTimerCall,
    mcOther,
    MessageClasses
};

// Where it came from: the window's thread, another thread of ours, another
// program; each sent or posted. The platform does not tell another
// thread's message from another program's, nor a post of the thread's own
// from another's: the loops read a post as another program's, and a window
// a send from elsewhere as another thread's.
enum TFrom { frOwnSent, frOwnPosted, frThreadSent, frThreadPosted, frProgramSent, frProgramPosted };
enum TWindowKind { wkOurs, wkFronted, wkNotOurs };

// A: admitted. R: refused (answered 0; a post leaves the queue as a null
// message). W: ours only: a send of ours on the window's thread carries its
// mark, any other send or post of ours a serial in place of its values, and
// the window gets the message with its own values as ours; anything else
// (a send of the thread's outside the libraries too) is refused.
//                                   ours      fronted   not ours
//                                   own thread program, each sent and posted
constexpr const char* Rules[MessageClasses][3] = {
    /* mcControl               */ {"WWWWRR", "AAAAAA", "AAAAAA"},
    /* mcValueCommand          */ {"ARRRRR", "AARARA", "AAAAAA"},
    /* mcThreadOnly            */ {"ARRRRR", "AAAAAA", "AAAAAA"},
    /* mcHandleRequest         */ {"ARRRRR", "AARARA", "AAAAAA"},
    /* mcUnusableAddress       */ {"ARRRRR", "AARARA", "AAAAAA"},
    /* mcAddress               */ {"ARRRRR", "AAAAAA", "AAAAAA"},
    /* mcSmallAddress          */ {"ARRRRR", "AARARA", "AAAAAA"},
    /* mcEditCommandWithValues */ {"ARRRRR", "AARARA", "AAAAAA"},
    /* mcOtherDeviceContext    */ {"ARRRRR", "AAAAAA", "AAAAAA"},
    /* mcTimerCall             */ {"ARRRRR", "ARARAR", "ARARAR"},
    /* mcOther                 */ {"AAAAAA", "AAAAAA", "AAAAAA"},
};

bool Refused(TMessageClass Class, TWindowKind Kind, TFrom From)
{
    return Rules[Class][Kind][From] == 'R';
}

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
    if (ReachOf(Wnd, Msg, WParam, LParam) != crAny)
        return mcValueCommand;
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

// Another thread's or program's send to Wnd that the rules refuse. Judged
// before the watch of the thread's sends starts: it witnesses from then on.
bool RefusedSend(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, TWindowKind Kind)
{
    return ReceivedSendState() != ISMEX_NOSEND && !SentWithinThisThread(Wnd, Msg, WParam) &&
           Refused(ClassOf(Wnd, Msg, WParam, LParam), Kind, frThreadSent);
}

// While this thread answers another thread's send, the thread's sends are
// watched for as long as one lives. A procedure of ours that answers the
// send, or the front of a platform window, starts the watch itself; a send
// of ours made where neither has (the other thread's send came to a window
// no front could be put on) needs it too, or another thread's copy that
// comes while ours is held up looks like it.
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

// The procedures behind the fronts of the platform's windows made on a
// thread of ours (PlatformWindowFront), by window, for every thread: a window
// that goes with its thread tells nobody, and a table of the thread's own
// could go before the platform's last words to the thread's windows. Never
// destroyed: windows of other threads may still take messages while the
// process's statics go.
using TFrontedWindows = TWindowTable<std::remove_pointer_t<WNDPROC>>;

TFrontedWindows& FrontedWindows()
{
    static auto* windows = new TFrontedWindows;
    return *windows;
}

LRESULT CALLBACK PlatformWindowFront(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    const WNDPROC next = FrontedWindows().Find(Wnd);
    if (!next)
        return DefWindowProcW(Wnd, Msg, WParam, LParam);
    // Sends from elsewhere are judged here; posted ones at the loops.
    if (RefusedSend(Wnd, Msg, WParam, LParam, wkFronted))
        return 0;
    const TWatchWhileAnswering watch;
    const LRESULT result = CallWindowProcW(next, Wnd, Msg, WParam, LParam);
    if (Msg == WM_NCDESTROY)
        FrontedWindows().Unbind(Wnd, next);
    return result;
}

// Whether a procedure is one of the platform's controls' (the window
// library's, the common controls', the rich edit's): the front goes on
// those, not on the windows of other modules (COM's apartment window).
bool PlatformControlProcedure(WNDPROC Proc)
{
    HMODULE module = nullptr;
    wchar_t path[MAX_PATH] = {};
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(Proc), &module) ||
        !GetModuleFileNameW(module, path, MAX_PATH))
        return false;
    const wchar_t* name = wcsrchr(path, L'\\') ? wcsrchr(path, L'\\') + 1 : path;
    for (const wchar_t* control : {L"user32.dll", L"comctl32.dll", L"riched20.dll", L"msftedit.dll"})
        if (_wcsicmp(name, control) == 0)
            return true;
    return false;
}

TWindowKind KindOf(HWND Wnd)
{
    if (!Wnd)
        return wkNotOurs;
    // The procedure in front decides: a handler of ours may subclass a
    // fronted window later, and another module may subclass it instead.
    const LONG_PTR proc = GetWindowLongPtrW(Wnd, GWLP_WNDPROC);
    if (proc == reinterpret_cast<LONG_PTR>(&PlatformWindowFront))
        return wkFronted;
    // A class of ours stays ours under another module's subclass (a tool
    // tip's).
    return OurProcedure(proc) || OurProcedure(GetClassLongPtrW(Wnd, GCLP_WNDPROC)) ? wkOurs : wkNotOurs;
}

// Sees every window the thread makes, before its first message.
LRESULT CALLBACK FrontPlatformWindows(int Code, WPARAM WParam, LPARAM LParam)
{
    if (Code == HCBT_CREATEWND) {
        const auto wnd = reinterpret_cast<HWND>(WParam);
        const auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd, GWLP_WNDPROC));
        // An 8-bit window would turn into a UTF-16 one behind the front: it
        // is left as it is.
        if (proc && PlatformControlProcedure(proc) && IsWindowUnicode(wnd)) {
            // Noted before the window can take a message through the front.
            FrontedWindows().Bind(wnd, proc);
            const auto replaced = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PlatformWindowFront)));
            if (!replaced)
                FrontedWindows().Unbind(wnd, proc);
        }
    }
    return CallNextHookEx(nullptr, Code, WParam, LParam);
}

// The thread's hook goes as the thread ends.
void CALLBACK UnhookAtThreadEnd(void* Hook)
{
    THookHandle(static_cast<HHOOK>(Hook));
}

// Whether this thread's hook was set up: once per thread that has a window
// of ours, from its first message on.
thread_local bool platformWindowsFronted = false;

void FrontPlatformWindowsOfThisThread()
{
    if (platformWindowsFronted)
        return;
    platformWindowsFronted = true;
    static const DWORD slot = FlsAlloc(&UnhookAtThreadEnd);
    if (slot == FLS_OUT_OF_INDEXES)
        return;
    THookHandle hook = InstallWindowsHook(WH_CBT, &FrontPlatformWindows, nullptr, GetCurrentThreadId());
    if (hook && FlsSetValue(slot, hook.Get()))
        hook.Release();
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
    FrontPlatformWindowsOfThisThread();
    if (MayOpenPlatformLoop(Msg))
        queueWatch_.emplace();
    if (armedSends && !armedSends->Taken)
        waitingSend_ = armedSends;
    refused_ = RefusedSend(Wnd, Msg, WParam, LParam, wkOurs);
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
    if (origin_ == moForeign && (IsControlMessage(Msg) || ReachOf(Wnd, Msg, WParam, LParam) == crOurs))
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
    // A post, of ours or not (the platform does not tell). The class
    // library's own are the window's procedure's to judge, which knows a
    // serial of ours.
    const TMessageClass kind = ClassOf(Msg.hwnd, Msg.message, Msg.wParam, Msg.lParam);
    if (kind == mcControl || !Refused(kind, KindOf(Msg.hwnd), frProgramPosted))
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
    if (made && Proc)
        OwnTimers().Add(Wnd, TimerThread(Wnd), Wnd ? Id : made, Proc);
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
