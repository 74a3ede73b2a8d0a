// What a message is, for the rules of the message guard (OwnMessageRules.h).
#include "OwnMessageRules.h"
#include "OwnMessages.h"
#include <commctrl.h>
#include <richedit.h>
#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>

namespace {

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
    return !(Msg == WM_TIMER && MadeOwnTimer(Wnd, WParam, reinterpret_cast<TIMERPROC>(LParam)));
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

} // namespace

TMessageClass ClassOf(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (IsPrivateMessage(Msg))
        return mcPrivate;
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

