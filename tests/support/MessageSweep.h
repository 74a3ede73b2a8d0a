// Message numbers from another program at windows of ours, posted, sent and
// sent without waiting, with the address of a page nobody may touch (a
// no-access page and a guard page) or write (a writable page) in wParam and
// lParam. Afterwards each page is as it was, every window is there, and
// whatever else the caller names still holds; the application's loop runs
// after each batch, and a hang shows as the sweep not ending.
//
// Every number takes minutes a window on a loaded machine: the suites try
// a seeded draw (TAVELIN_SWEEP_SEED sets another seed), and
// TAVELIN_FULL_SWEEP=1 in the environment tries every number 0-0xFFFF;
// TAVELIN_FULL_SWEEP=FIRST-LAST (hexadecimal, 0x4000-0x7FFF) every number of
// that range, so that a full sweep can run in parts side by side; ranges
// and single numbers joined by commas (0x2A2,0x300-0x3FF) narrow down a
// pair of numbers that fails only together.
#pragma once

#include <gtest/gtest.h>
#include "ForeignSenders.h"
#include "Forms.h"
#include "TestSupport.h"
#include <commctrl.h>
#include <richedit.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace message_sweep {

using namespace foreign_senders;

// The system messages whose records the platform copies out of the sending
// program when it sends them: the copy is made from the sender's own
// memory, where the address means nothing (the sender would fault), and the
// receiver gets a record of its own.
inline const std::vector<UINT> CopiedFromTheSender = {
    WM_CREATE, WM_NCCREATE, WM_GETTEXT, WM_ASKCBFORMATNAME, WM_WININICHANGE, WM_SETTEXT, WM_DEVMODECHANGE,
    CB_DIR, LB_DIR, LB_ADDFILE, EM_REPLACESEL, WM_GETMINMAXINFO, WM_DRAWITEM, WM_MEASUREITEM, WM_DELETEITEM,
    WM_COMPAREITEM, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_COPYDATA, WM_HELP, WM_STYLECHANGING,
    WM_STYLECHANGED, WM_NCCALCSIZE, WM_GETDLGCODE, SBM_SETSCROLLINFO, SBM_GETSCROLLINFO, SBM_GETSCROLLBARINFO,
    EM_GETSEL, SBM_GETRANGE, CB_GETEDITSEL, EM_GETRECT, LB_GETITEMRECT, CB_GETDROPPEDCONTROLRECT, EM_SETRECT,
    EM_SETRECTNP, EM_GETLINE, EM_SETTABSTOPS, LB_SETTABSTOPS, CB_ADDSTRING, CB_INSERTSTRING, CB_FINDSTRING,
    CB_FINDSTRINGEXACT, CB_SELECTSTRING, CB_GETLBTEXT, LB_ADDSTRING, LB_INSERTSTRING, LB_FINDSTRING,
    LB_FINDSTRINGEXACT, LB_SELECTSTRING, LB_GETTEXT, LB_GETSELITEMS, WM_NEXTMENU, WM_SIZING, WM_MOVING,
    WM_MDICREATE, WM_MDIGETACTIVE, WM_DEVICECHANGE};

// Timer messages: the platform's dispatch calls lParam as the timer's
// procedure before any window sees the message (Windows refuses a procedure
// no timer of the thread was set with; Wine calls it): a posted one passes
// the loops only for a timer of ours on that window. Always swept.
constexpr UINT SystemTimer = 0x118;
// At a window that is neither ours nor a platform control we front (the
// platform's own windows of the thread, such as its input method window)
// the platform's traffic passes untouched, and its dispatch calls what a
// posted one names as it would for any program on the desktop: there the
// posts leave them out.
inline const std::vector<UINT> CalledByTheDispatch = {WM_TIMER, SystemTimer};

// Whether a window's procedure is this program's: a window of ours, or a
// platform control whose procedure ours fronts.
inline bool ProcedureOfThisProgram(HWND Wnd)
{
    const HMODULE self = GetModuleHandleW(nullptr);
    for (const LONG_PTR proc : {GetWindowLongPtrW(Wnd, GWLP_WNDPROC), static_cast<LONG_PTR>(GetClassLongPtrW(Wnd, GCLP_WNDPROC))}) {
        HMODULE module = nullptr;
        if (proc && GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                       reinterpret_cast<LPCWSTR>(proc), &module) &&
            module == self)
            return true;
    }
    return false;
}

// A procedure of ours that no timer was set with: a value of the sweep, which
// notes whether anybody called it.
inline bool sweepTrapCalled = false;
inline void CALLBACK SweepTrap(HWND, UINT, UINT_PTR, DWORD)
{
    sweepTrapCalled = true;
}

// Numbers whose meaning is a change any program may ask of any window
// (close it, end the thread's loop or the session, open its system menu or
// its context menu and wait for the user there, as the release of a right
// click does): they are what they say, and a sweep that sent them would
// sweep nothing after them.
constexpr UINT PopupSystemMenu = 0x313;
inline const std::vector<UINT> ChangesAnyoneMayAsk = {
    WM_CLOSE,      WM_QUIT,         WM_QUERYENDSESSION, WM_ENDSESSION, WM_SYSCOMMAND,
    PopupSystemMenu, WM_CONTEXTMENU, WM_RBUTTONUP,     WM_NCRBUTTONUP};

// Input: keys, characters, the mouse and its wheel, application commands.
// The platform puts real input into the queue as posts that look exactly
// like another program's, and any program on the desktop can give input,
// so these change what the same input from the user changes (a wheel
// turns a drop-down's choice). They are swept for addresses and windows
// like the rest, after the others, and what the caller names as intact
// is not asked of them.
inline bool IsInput(UINT Msg)
{
    return (Msg >= WM_KEYFIRST && Msg <= WM_KEYLAST) || (Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST) ||
           (Msg >= WM_NCMOUSEMOVE && Msg <= WM_NCXBUTTONDBLCLK) || (Msg >= WM_NCMOUSEHOVER && Msg <= WM_MOUSELEAVE) ||
           Msg == WM_INPUT || Msg == WM_APPCOMMAND || Msg == WM_IME_CHAR || Msg == WM_IME_KEYDOWN ||
           Msg == WM_IME_KEYUP;
}

// Numbers a sample always holds: what the libraries or the platform's
// controls read an address or a handle from.
inline const std::vector<UINT> AlwaysSwept = {
    WM_NOTIFY,    WM_DRAWITEM,      WM_MEASUREITEM,  WM_DELETEITEM,     WM_COMPAREITEM,  WM_INITDIALOG,
    WM_DESTROY,   WM_NCDESTROY,     WM_COMMAND,      WM_HSCROLL,        WM_VSCROLL,      WM_CTLCOLOREDIT,
    WM_PAINT,     WM_ERASEBKGND,    WM_PRINTCLIENT,  WM_SETFONT,        WM_DROPFILES,
    WM_GETOBJECT, WM_PARENTNOTIFY,  CB_GETCOMBOBOXINFO, LVM_GETITEMW,   TVM_GETITEMW,    TCM_GETITEMW,
    TB_GETBUTTON, SB_GETTEXTW,      DTM_GETSYSTEMTIME, EM_EXGETSEL,     EM_STREAMIN,     HDM_GETITEMW,
    WM_TIMER,     SystemTimer,      EM_SETHANDLE,    EM_GETHANDLE,      EM_SETWORDBREAKPROC, STM_SETIMAGE,
    BM_SETIMAGE,  LVM_SETIMAGELIST, TVM_SETIMAGELIST};

struct TTarget {
    std::string Name;
    HWND Wnd;
};

// The numbers a sweep tries: every one, or AlwaysSwept and a seeded draw
// from each range (the system's messages, the controls' requests and
// private messages, the application's, the registered ones).
inline std::vector<UINT> SweptNumbers(unsigned Seed)
{
    std::vector<UINT> numbers;
    const char* full = std::getenv("TAVELIN_FULL_SWEEP");
    if (full && *full) {
        if (std::string(full) == "1") {
            for (UINT msg = 0; msg <= 0xFFFF; ++msg)
                numbers.push_back(msg);
            return numbers;
        }
        for (const char* at = full;;) {
            char* end = nullptr;
            const UINT first = static_cast<UINT>(std::strtoul(at, &end, 16));
            const UINT last = *end == '-' ? static_cast<UINT>(std::strtoul(end + 1, &end, 16)) : first;
            if ((*end && *end != ',') || last > 0xFFFF || first > last) {
                ADD_FAILURE() << "TAVELIN_FULL_SWEEP takes 1 or ranges such as 0x4000-0x7FFF,0x8001, not " << full;
                return {};
            }
            for (UINT msg = first; msg <= last; ++msg)
                numbers.push_back(msg);
            if (!*end)
                break;
            at = end + 1;
        }
        std::sort(numbers.begin(), numbers.end());
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        return numbers;
    }
    if (const char* seed = std::getenv("TAVELIN_SWEEP_SEED"))
        Seed = static_cast<unsigned>(std::strtoul(seed, nullptr, 0));
    numbers = AlwaysSwept;
    std::mt19937 draw(Seed);
    const struct {
        UINT First, Last;
        int Count;
    } ranges[] = {{0, WM_USER - 1, 24}, {WM_USER, WM_APP - 1, 24}, {WM_APP, 0xBFFF, 12}, {0xC000, 0xFFFF, 12}};
    for (const auto& range : ranges) {
        std::uniform_int_distribution<UINT> number(range.First, range.Last);
        for (int i = 0; i < range.Count; ++i)
            numbers.push_back(number(draw));
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

// Numbers less the skipped ones, in lists short enough for a command line.
inline std::vector<std::vector<UINT>> Batches(const std::vector<UINT>& Numbers, const std::vector<UINT>& Skipped)
{
    constexpr std::size_t BatchSize = 2500;
    std::vector<std::vector<UINT>> batches(1);
    for (const UINT msg : Numbers) {
        if (std::find(Skipped.begin(), Skipped.end(), msg) != Skipped.end())
            continue;
        if (batches.back().size() == BatchSize)
            batches.emplace_back();
        batches.back().push_back(msg);
    }
    return batches;
}

// The application's loop, which every window of ours is pumped by.
inline void ApplicationLoop()
{
    Application->ProcessMessages();
}

// The numbers of Batch that touch the page on their own, found by halving.
inline std::vector<UINT> Touching(THow How, HWND Wnd, const std::vector<UINT>& Batch, TGuardPage& Page)
{
    Page.Close();
    TryFromAnotherProcess(How, Wnd, Batch, Page.Address(), Page.Address());
    ApplicationLoop();
    if (!Page.Touched())
        return {};
    if (Batch.size() == 1)
        return Batch;
    const auto half = Batch.begin() + static_cast<std::ptrdiff_t>(Batch.size() / 2);
    std::vector<UINT> found = Touching(How, Wnd, {Batch.begin(), half}, Page);
    const std::vector<UINT> more = Touching(How, Wnd, {half, Batch.end()}, Page);
    found.insert(found.end(), more.begin(), more.end());
    return found;
}

// A press and the release the poster posts after it are a whole click, and
// a click on a button answers as the user's does: a box that waits for the
// user, a file dialog. While input is swept, a dialog box of the thread is
// closed as the user closes it when it comes up, so that the sweep goes on;
// what it said is told on the output.
class TBoxCloser {
public:
    TBoxCloser() : hook_(InstallWindowsHook(WH_CBT, &Activated, nullptr, GetCurrentThreadId())) {}

private:
    static LRESULT CALLBACK Activated(int Code, WPARAM WParam, LPARAM LParam)
    {
        if (Code == HCBT_ACTIVATE) {
            const auto wnd = reinterpret_cast<HWND>(WParam);
            wchar_t name[16] = {};
            if (GetClassNameW(wnd, name, 16) && std::wstring(name) == L"#32770") {
                std::wstring said;
                for (HWND child = GetWindow(wnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
                    if (const int length = GetWindowTextLengthW(child); length > 0) {
                        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
                        text.resize(static_cast<size_t>(GetWindowTextW(child, text.data(), length + 1)));
                        said += (said.empty() ? L"" : L" | ") + text;
                    }
                std::printf("a click of the sweep opened a box, closed: %ls\n", said.c_str());
                PostMessageW(wnd, WM_CLOSE, 0, 0);
            }
        }
        return CallNextHookEx(nullptr, Code, WParam, LParam);
    }
    THookHandle hook_;
};

// Raised while the sweep runs: an exception out of a window's answer would
// otherwise show a box that waits for the user.
class TRaisedRecorder {
public:
    TRaisedRecorder() : previous_(Application->OnException)
    {
        Application->OnException = [this](TObject*, const Exception& E) { raised_.push_back(E.Message()); };
    }
    ~TRaisedRecorder() { Application->OnException = previous_; }
    TRaisedRecorder(const TRaisedRecorder&) = delete;
    TRaisedRecorder& operator=(const TRaisedRecorder&) = delete;
    // What was raised since the last call, one message a line.
    std::wstring Take()
    {
        std::wstring told;
        for (const String& message : raised_)
            told += L"\n  " + message;
        raised_.clear();
        return told;
    }

private:
    TExceptionEvent previous_;
    std::vector<String> raised_;
};

// The numbers of Batch that the platform or a window follows as an address
// on their own at Wnd with Values, found by halving: a fault the platform
// caught and went on past.
inline std::vector<UINT> Faulting(THow How, HWND Wnd, const std::vector<UINT>& Batch,
                                  const std::vector<LPARAM>& Values, bool AsInput)
{
    ULONG_PTR at = 0;
    TGuardPage::TakeStrayFaults(at);
    TryEachValueFromAnotherProcess(How, {Wnd}, Batch, Values, AsInput);
    ApplicationLoop();
    if (!TGuardPage::TakeStrayFaults(at))
        return {};
    if (Batch.size() == 1)
        return Batch;
    const auto half = Batch.begin() + static_cast<std::ptrdiff_t>(Batch.size() / 2);
    std::vector<UINT> found = Faulting(How, Wnd, {Batch.begin(), half}, Values, AsInput);
    const std::vector<UINT> more = Faulting(How, Wnd, {half, Batch.end()}, Values, AsInput);
    found.insert(found.end(), more.begin(), more.end());
    return found;
}

// Batch less the timer messages where a post of them is the platform's
// traffic (CalledByTheDispatch).
inline std::vector<UINT> SweptAt(THow How, HWND Wnd, const std::vector<UINT>& Batch)
{
    if (How != hwPost || ProcedureOfThisProgram(Wnd))
        return Batch;
    std::vector<UINT> kept;
    for (const UINT msg : Batch)
        if (std::find(CalledByTheDispatch.begin(), CalledByTheDispatch.end(), msg) == CalledByTheDispatch.end())
            kept.push_back(msg);
    return kept;
}

// Sweeps Numbers at each of Targets, each number with small values and this
// program's own addresses and handles, then with a no-access page's, a
// guard page's and a writable page's address; the application's loop runs
// after each batch, and Intact says what else is broken afterwards (empty
// when all holds). No value may be followed as an address: a fault the
// platform catches fails the sweep too.
inline void ExpectSweepIgnored(const std::vector<TTarget>& Targets, const std::vector<UINT>& Numbers,
                               const std::function<std::string()>& Intact = {})
{
    TGuardPage noAccess(TGuardPage::gkNoAccess), guard(TGuardPage::gkGuard), writable(TGuardPage::gkWritable);
    const struct {
        const char* Name;
        TGuardPage& Page;
    } pages[] = {{"no-access page", noAccess}, {"guard page", guard}, {"writable page", writable}};
    std::vector<LPARAM> ownValues = {1, 2, 3, reinterpret_cast<LPARAM>(&SweepTrap),
                                     reinterpret_cast<LPARAM>(GetModuleHandleW(nullptr))};
    for (const TTarget& target : Targets) {
        ownValues.push_back(reinterpret_cast<LPARAM>(target.Wnd));
        if (!ProcedureOfThisProgram(target.Wnd))
            std::printf("posted timer messages left out at %s, the platform's\n", target.Name.c_str());
    }
    std::vector<UINT> input, others;
    for (const UINT msg : Numbers)
        (IsInput(msg) ? input : others).push_back(msg);
    // Each number of Batch at each target with each of Values, in one request
    // for the windows that take the whole batch and one for the others.
    const auto tryAtEach = [&](THow How, const std::vector<UINT>& Batch, const std::vector<LPARAM>& Values,
                               bool AsInput) {
        std::vector<HWND> whole, less;
        for (const TTarget& target : Targets)
            (SweptAt(How, target.Wnd, Batch).size() == Batch.size() ? whole : less).push_back(target.Wnd);
        bool done = whole.empty() || TryEachValueFromAnotherProcess(How, whole, Batch, Values, AsInput);
        if (const std::vector<UINT> kept = less.empty() ? std::vector<UINT>{} : SweptAt(How, less.front(), Batch);
            !kept.empty())
            done = TryEachValueFromAnotherProcess(How, less, kept, Values, AsInput) && done;
        return done;
    };
    // Fails for each number that was followed as an address on its own.
    const auto expectNoFault = [&](THow How, const std::vector<UINT>& Batch, const std::vector<LPARAM>& Values,
                                   bool AsInput, const char* Which) {
        ULONG_PTR at = 0;
        if (!TGuardPage::TakeStrayFaults(at))
            return;
        for (const TTarget& target : Targets) {
            testing::Message faulting;
            for (const UINT msg : Faulting(How, target.Wnd, SweptAt(How, target.Wnd, Batch), Values, AsInput))
                faulting << " 0x" << std::hex << msg;
            ADD_FAILURE() << "a value was followed as an address with " << Which << " (a fault at 0x" << std::hex
                          << at << "); numbers that fault alone at " << target.Name << ":" << faulting;
        }
    };
    ULONG_PTR before = 0;
    TGuardPage::TakeStrayFaults(before);
    TRaisedRecorder raised;
    for (const bool asInput : {false, true})
        for (const THow how : AllWays) {
            SCOPED_TRACE(HowNames[how]);
            std::optional<TBoxCloser> closer;
            if (asInput)
                closer.emplace();
            std::vector<UINT> skipped = ChangesAnyoneMayAsk;
            if (how == hwSend)
                skipped.insert(skipped.end(), CopiedFromTheSender.begin(), CopiedFromTheSender.end());
            for (const std::vector<UINT>& batch : Batches(asInput ? input : others, skipped)) {
                if (batch.empty())
                    continue;
                // Values that are no page of the sweep's: small ones, this
                // program's own addresses (a procedure, its image) and
                // handles (the windows'). The platform's controls take
                // many of these as requests anyone may ask (a list emptied),
                // so what the caller names as intact is not asked here.
                sweepTrapCalled = false;
                ASSERT_TRUE(tryAtEach(how, batch, ownValues, asInput));
                ApplicationLoop();
                EXPECT_FALSE(sweepTrapCalled) << "a procedure of ours was called as a timer's";
                for (const TTarget& target : Targets)
                    ASSERT_TRUE(IsWindow(target.Wnd)) << target.Name << " went with small or own values";
                expectNoFault(how, batch, ownValues, asInput, "small or own values");
                for (const auto& page : pages)
                    page.Page.Close();
                ASSERT_TRUE(tryAtEach(how, batch, {noAccess.Address(), guard.Address(), writable.Address()}, asInput));
                ApplicationLoop();
                if (const std::wstring told = raised.Take(); !told.empty())
                    ADD_FAILURE() << "raised while the batch was answered:" << told;
                for (const auto& page : pages)
                    if (page.Page.Touched())
                        for (const TTarget& target : Targets) {
                            testing::Message touching;
                            for (const UINT msg : Touching(how, target.Wnd, SweptAt(how, target.Wnd, batch), page.Page))
                                touching << " 0x" << std::hex << msg;
                            ADD_FAILURE() << "the " << page.Name << " was touched; numbers that touch it alone at "
                                          << target.Name << ":" << touching;
                        }
                expectNoFault(how, batch, {noAccess.Address(), guard.Address(), writable.Address()}, asInput,
                              "the pages' addresses");
                for (const TTarget& target : Targets)
                    ASSERT_TRUE(IsWindow(target.Wnd)) << target.Name << " went";
                if (Intact && !asInput) {
                    const std::string broken = Intact();
                    ASSERT_TRUE(broken.empty()) << broken;
                }
            }
        }
}

} // namespace message_sweep
