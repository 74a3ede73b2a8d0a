// Window messages of the class library: the message record every handler
// receives, typed views of it for the common messages, and the library's
// own control (CM_) and reflected notification (CN_) messages.
#pragma once

#include "System.h"
#include <windows.h>

// One message as it travels through WindowProc, Dispatch and the handlers.
// WParam and LParam keep the platform's widths: many carry object pointers.
struct TMessage {
    // The fields start at zero, so a record can be filled in part.
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    // A handler that sets nothing leaves the answer at 0.
    LRESULT Result = 0;

    // The halves are unsigned 16-bit cuts of the low 32 bits: WParam 0x00030041 gives 0x0041 here
    // and 3 from WParamHi. In a 64-bit build the upper 32 bits appear in neither, so handles and
    // pointers must be read whole.
    Word WParamLo() const { return LOWORD(WParam); }
    Word WParamHi() const { return HIWORD(WParam); }
    Word LParamLo() const { return LOWORD(LParam); }
    Word LParamHi() const { return HIWORD(LParam); }
};

// Typed views: each wraps the TMessage it was made from, so a handler that
// changes a field (CharCode = 0 to swallow a key) changes the message itself.
struct TWMBase {
    // The view keeps a reference and no copy, so it must not outlive the message it was made from.
    explicit TWMBase(TMessage& m) : M(m) {}
    TMessage& M;
    UINT Msg() const { return M.Msg; }
    // Returned by reference, so that a handler can answer with Result() = 1; Msg() gives a copy
    // and cannot be assigned.
    LRESULT& Result() { return M.Result; }
};

struct TWMKey : TWMBase {
    using TWMBase::TWMBase;
    // What the value means depends on the message: a virtual key code for key down and up, a
    // character for WM_CHAR.
    Word CharCode() const { return static_cast<Word>(M.WParam); }
    // Replaces the whole of WParam, so bits above the low 16 become 0.
    void SetCharCode(Word c) { M.WParam = c; }
    LPARAM KeyData() const { return M.LParam; }
};
using TWMChar = TWMKey;
using TWMKeyDown = TWMKey;
using TWMKeyUp = TWMKey;
using TWMSysKeyDown = TWMKey;
using TCMDialogKey = TWMKey;
using TCMDialogChar = TWMKey;
using TCMWantSpecialKey = TWMKey;

struct TWMMouse : TWMBase {
    using TWMBase::TWMBase;
    // The MK_ flags of the buttons and keys held down; WM_NCHITTEST does not use WParam, so there
    // this says nothing.
    WPARAM Keys() const { return M.WParam; }
    // Signed: positions left of or above a captured window are negative.
    int XPos() const { return static_cast<short>(LOWORD(M.LParam)); }
    // The cast to short restores the sign: a high word of 0xFFFB is -5, where HIWORD alone would
    // give 65531.
    int YPos() const { return static_cast<short>(HIWORD(M.LParam)); }
    POINT Pos() const { return {XPos(), YPos()}; }
};
using TWMLButtonDown = TWMMouse;
using TWMMouseMove = TWMMouse;
using TWMNCHitTest = TWMMouse;  // XPos/YPos are screen coordinates here

// Not a TWMMouse, because the wheel message packs two values into WParam and its position is in
// screen coordinates.
struct TWMMouseWheel : TWMBase {
    using TWMBase::TWMBase;
    int Keys() const { return LOWORD(M.WParam); }
    // Signed, as the direction is in the sign: 0x0078 is 120, one notch forward, and 0xFF88 is
    // -120, one notch back.
    int WheelDelta() const { return static_cast<short>(HIWORD(M.WParam)); }
    int XPos() const { return static_cast<short>(LOWORD(M.LParam)); }
    int YPos() const { return static_cast<short>(HIWORD(M.LParam)); }
};
using TCMMouseWheel = TWMMouseWheel;

struct TWMPaint : TWMBase {
    using TWMBase::TWMBase;
    // The platform sends WM_PAINT without a device context, so a null here means the handler has
    // to call BeginPaint; WM_ERASEBKGND brings the context to draw on.
    HDC DC() const { return reinterpret_cast<HDC>(M.WParam); }
};
using TWMEraseBkgnd = TWMPaint;

struct TWMSetCursor : TWMBase {
    using TWMBase::TWMBase;
    HWND CursorWnd() const { return reinterpret_cast<HWND>(M.WParam); }
    // Signed because some hit codes are negative, such as HTTRANSPARENT (-1) and HTERROR (-2).
    short HitTest() const { return static_cast<short>(LOWORD(M.LParam)); }
    Word MouseMsg() const { return HIWORD(M.LParam); }
};

struct TWMSize : TWMBase {
    using TWMBase::TWMBase;
    WPARAM SizeType() const { return M.WParam; }
    // Unsigned, unlike the mouse positions: a client size is never negative, and 40000 must not
    // turn into -25536.
    int Width() const { return LOWORD(M.LParam); }
    int Height() const { return HIWORD(M.LParam); }
};

struct TWMCommand : TWMBase {
    using TWMBase::TWMBase;
    // Only 16 bits of the id travel in the message, so command ids have to stay within 0xFFFF to
    // be found again.
    Word ItemID() const { return LOWORD(M.WParam); }
    Word NotifyCode() const { return HIWORD(M.WParam); }
    // Null when the command comes from a menu or an accelerator; then NotifyCode is 0 or 1 and no
    // control's notification.
    HWND Ctl() const { return reinterpret_cast<HWND>(M.LParam); }
};

struct TWMNotify : TWMBase {
    using TWMBase::TWMBase;
    WPARAM IDCtrl() const { return M.WParam; }
    // The header is the first member of a larger structure for many notifications; check its code
    // before casting to that structure. The sender owns the memory, so do not keep the pointer
    // after the message.
    NMHDR* NMHdr() const { return reinterpret_cast<NMHDR*>(M.LParam); }
};

struct TWMDrawItem : TWMBase {
    using TWMBase::TWMBase;
    // Lent for the length of the message, its device context included; anything selected into that
    // context must be put back before returning.
    DRAWITEMSTRUCT* DrawItemStruct() const { return reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam); }
};

struct TWMMeasureItem : TWMBase {
    using TWMBase::TWMBase;
    // The handler answers by writing itemWidth and itemHeight through this pointer.
    MEASUREITEMSTRUCT* MeasureItemStruct() const { return reinterpret_cast<MEASUREITEMSTRUCT*>(M.LParam); }
};

struct TWMScroll : TWMBase {
    using TWMBase::TWMBase;
    int ScrollCode() const { return LOWORD(M.WParam); }
    // Meaningful for the SB_THUMBPOSITION and SB_THUMBTRACK codes. It holds 16 bits, so positions
    // past 32767 have to come from GetScrollInfo.
    int Pos() const { return static_cast<short>(HIWORD(M.WParam)); }
    // Null when the message comes from the window's own scroll bars and not from a scroll bar
    // control.
    HWND ScrollBar() const { return reinterpret_cast<HWND>(M.LParam); }
};
using TWMHScroll = TWMScroll;
using TWMVScroll = TWMScroll;

struct TWMSetFocus : TWMBase {
    using TWMBase::TWMBase;
    // The other window of the change: the one losing the focus for WM_SETFOCUS, the one gaining it
    // for WM_KILLFOCUS. It may be null.
    HWND FocusedWnd() const { return reinterpret_cast<HWND>(M.WParam); }
};
using TWMKillFocus = TWMSetFocus;

struct TWMActivate : TWMBase {
    using TWMBase::TWMBase;
    Word Active() const { return LOWORD(M.WParam); }
    bool Minimized() const { return HIWORD(M.WParam) != 0; }
    // The window on the other side of the change, which may be null: the one deactivated when
    // Active() is not 0, else the one activated.
    HWND ActiveWindow() const { return reinterpret_cast<HWND>(M.LParam); }
};

struct TWMTimer : TWMBase {
    using TWMBase::TWMBase;
    UINT_PTR TimerID() const { return M.WParam; }
};

struct TWMWindowPosMsg : TWMBase {
    using TWMBase::TWMBase;
    // While the position is changing, edits made through this pointer alter the move or size about
    // to happen; once it has changed they come too late.
    WINDOWPOS* WindowPos() const { return reinterpret_cast<WINDOWPOS*>(M.LParam); }
};
using TWMWindowPosChanged = TWMWindowPosMsg;
using TWMWindowPosChanging = TWMWindowPosMsg;

struct TWMCtlColor : TWMBase {
    using TWMBase::TWMBase;
    // The handler sets text and background colours on this context and gives the background brush
    // as the Result.
    HDC ChildDC() const { return reinterpret_cast<HDC>(M.WParam); }
    HWND ChildWnd() const { return reinterpret_cast<HWND>(M.LParam); }
};

// ---------------------------------------------------------------------------
// The class library's own messages. The numbers are fixed: other code (and
// the skin library's message tables) names them by value.
constexpr UINT CM_BASE = 0xB000;
// Each number is an offset from the base, so CM_ENTER is 0xB000 + 26 = 0xB01A. Add new messages at
// unused offsets and never renumber these.
constexpr UINT CM_ACTIVATE = CM_BASE + 0;
constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
constexpr UINT CM_GOTFOCUS = CM_BASE + 2;
constexpr UINT CM_LOSTFOCUS = CM_BASE + 3;
constexpr UINT CM_CANCELMODE = CM_BASE + 4;
constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr UINT CM_HITTEST = CM_BASE + 10;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
constexpr UINT CM_CTL3DCHANGED = CM_BASE + 16;
constexpr UINT CM_PARENTCTL3DCHANGED = CM_BASE + 17;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
constexpr UINT CM_MENUCHANGED = CM_BASE + 21;
constexpr UINT CM_APPKEYDOWN = CM_BASE + 22;
constexpr UINT CM_APPSYSCOMMAND = CM_BASE + 23;
constexpr UINT CM_BUTTONPRESSED = CM_BASE + 24;
constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 25;
constexpr UINT CM_ENTER = CM_BASE + 26;
constexpr UINT CM_EXIT = CM_BASE + 27;
constexpr UINT CM_DESIGNHITTEST = CM_BASE + 28;
constexpr UINT CM_ICONCHANGED = CM_BASE + 29;
constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 30;
constexpr UINT CM_INVOKEHELP = CM_BASE + 31;
constexpr UINT CM_WINDOWHOOK = CM_BASE + 32;
constexpr UINT CM_RELEASE = CM_BASE + 33;
constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 34;
constexpr UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 36;
constexpr UINT CM_WININICHANGE = CM_BASE + 37;
constexpr UINT CM_FONTCHANGE = CM_BASE + 38;
constexpr UINT CM_TIMECHANGE = CM_BASE + 39;
constexpr UINT CM_TABSTOPCHANGED = CM_BASE + 40;
constexpr UINT CM_UIACTIVATE = CM_BASE + 41;
constexpr UINT CM_UIDEACTIVATE = CM_BASE + 42;
constexpr UINT CM_DOCWINDOWACTIVATE = CM_BASE + 43;
constexpr UINT CM_CONTROLLISTCHANGE = CM_BASE + 44;
constexpr UINT CM_GETDATALINK = CM_BASE + 45;
constexpr UINT CM_CHILDKEY = CM_BASE + 46;
constexpr UINT CM_DRAG = CM_BASE + 47;
constexpr UINT CM_HINTSHOW = CM_BASE + 48;
constexpr UINT CM_DIALOGHANDLE = CM_BASE + 49;
constexpr UINT CM_ISTOOLCONTROL = CM_BASE + 50;
constexpr UINT CM_RECREATEWND = CM_BASE + 51;
constexpr UINT CM_INVALIDATE = CM_BASE + 52;
constexpr UINT CM_SYSFONTCHANGED = CM_BASE + 53;
constexpr UINT CM_CONTROLCHANGE = CM_BASE + 54;
constexpr UINT CM_CHANGED = CM_BASE + 55;
constexpr UINT CM_DOCKCLIENT = CM_BASE + 56;
constexpr UINT CM_UNDOCKCLIENT = CM_BASE + 57;
constexpr UINT CM_FLOAT = CM_BASE + 58;
constexpr UINT CM_BORDERCHANGED = CM_BASE + 59;
constexpr UINT CM_BIDIMODECHANGED = CM_BASE + 60;
constexpr UINT CM_PARENTBIDIMODECHANGED = CM_BASE + 61;
constexpr UINT CM_ALLCHILDRENFLIPPED = CM_BASE + 62;
constexpr UINT CM_ACTIONUPDATE = CM_BASE + 63;
constexpr UINT CM_ACTIONEXECUTE = CM_BASE + 64;
constexpr UINT CM_HINTSHOWPAUSE = CM_BASE + 65;
constexpr UINT CM_DOCKNOTIFICATION = CM_BASE + 66;
constexpr UINT CM_MOUSEWHEEL = CM_BASE + 67;
constexpr UINT CM_ISSHORTCUT = CM_BASE + 68;
// Offset 69 is skipped; closing the gap would shift the values that follow.
constexpr UINT CM_INVALIDATEDOCKHOST = CM_BASE + 70;
constexpr UINT CM_SETACTIVECONTROL = CM_BASE + 71;
constexpr UINT CM_POPUPHWNDDESTROY = CM_BASE + 72;
constexpr UINT CM_CREATEPOPUP = CM_BASE + 73;
constexpr UINT CM_DESTROYHANDLE = CM_BASE + 74;
constexpr UINT CM_MOUSEACTIVATE = CM_BASE + 75;
// The highest of this group, 0xB04C, which stays well below CN_BASE.
constexpr UINT CM_CONTROLLISTCHANGING = CM_BASE + 76;

// Notifications a parent window receives about a child, sent back to the
// child's control as CN_BASE + the original message.
constexpr UINT CN_BASE = 0xBC00;
// The sum keeps each message distinct from its original: WM_COMMAND (0x0111) becomes 0xBD11.
// System messages end at 0x03FF, so the sums stay below 0xC000, where registered messages begin.
constexpr UINT CN_CHARTOITEM = CN_BASE + WM_CHARTOITEM;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_COMPAREITEM = CN_BASE + WM_COMPAREITEM;
constexpr UINT CN_CTLCOLORBTN = CN_BASE + WM_CTLCOLORBTN;
constexpr UINT CN_CTLCOLORDLG = CN_BASE + WM_CTLCOLORDLG;
constexpr UINT CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT;
constexpr UINT CN_CTLCOLORLISTBOX = CN_BASE + WM_CTLCOLORLISTBOX;
constexpr UINT CN_CTLCOLORMSGBOX = CN_BASE + WM_CTLCOLORMSGBOX;
constexpr UINT CN_CTLCOLORSCROLLBAR = CN_BASE + WM_CTLCOLORSCROLLBAR;
// Read-only and disabled edit controls ask for their colours with the static message, so they
// arrive here and not as CN_CTLCOLOREDIT.
constexpr UINT CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC;
constexpr UINT CN_DELETEITEM = CN_BASE + WM_DELETEITEM;
constexpr UINT CN_DRAWITEM = CN_BASE + WM_DRAWITEM;
constexpr UINT CN_HSCROLL = CN_BASE + WM_HSCROLL;
constexpr UINT CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM;
constexpr UINT CN_PARENTNOTIFY = CN_BASE + WM_PARENTNOTIFY;
constexpr UINT CN_VKEYTOITEM = CN_BASE + WM_VKEYTOITEM;
constexpr UINT CN_VSCROLL = CN_BASE + WM_VSCROLL;
// The platform sends key messages to the focused window itself, so these five do not begin as a
// notification to its parent.
constexpr UINT CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
constexpr UINT CN_KEYUP = CN_BASE + WM_KEYUP;
constexpr UINT CN_CHAR = CN_BASE + WM_CHAR;
constexpr UINT CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN;
constexpr UINT CN_SYSCHAR = CN_BASE + WM_SYSCHAR;
constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;
