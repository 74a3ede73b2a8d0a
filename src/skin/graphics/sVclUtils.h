// How the skin library talks to windows and controls: the library command
// message delivered straight to a window's skin state or through the window
// system, broadcasts to child controls and child windows, colour and
// background queries, and the painting of graphic child controls into a DC.
//
// Arguments and answers keep the platform's widths: commands carry object
// pointers (the background request, names, managers, skin data).
#pragma once

#include "OwnMessages.h"
#include "StdCtrls.h"
#include "acEngineServices.h"
#include "sMessages.h"

class TCustomForm;

// ---------------------------------------------------------------------------
// Sending. A window whose "ACSDATA" skin state has a window method gets the
// message through that method at once, without the window system seeing it;
// any other window through the window system, as this process's own message
// (SendOwnMessage).
LRESULT SendWndMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// Graphic controls by Perform; a windowed control without a handle, or being
// destroyed, gets nothing and answers 0.
LRESULT SendControlMessage(TControl* Control, UINT Msg, WPARAM WParam, LPARAM LParam);
LRESULT SendWndCommand(HWND Wnd, int Command, LPARAM LParam);
LRESULT SendControlCommand(TControl* Control, int Command, LPARAM LParam);
LRESULT QueryControlCommand(TControl* Control, int Command);
// True only for an answer of exactly 1.
bool QueryWndCommand(HWND Wnd, int Command);
void SetWindowRedraw(HWND Wnd, WPARAM Redraw);

// ---------------------------------------------------------------------------
// Pointer commands: a name, a record to fill, a bitmap or a control in
// lParam. Any thread or program can post or send the command message, and a
// posted message arrives exactly like one sent by the window's own thread,
// so the message itself cannot say whether an address in it may be
// followed. The library's own send therefore carries no address: lParam
// holds a serial of the send, and the receiver looks the serial up among
// the library's sends open on its thread, which hold the argument. A
// message that another thread or program sends or posts, whatever address
// it carries, is never followed. Serials are not counted in the open, so
// only code that saw the library's message can repeat one; a repeat
// reaches at most the library's own argument, and only while that send is
// open, for the window or control it was sent to. The marks of this
// process's own messages (OwnMessages.h) are asked too: a repeat that
// another thread or program sends or posts is not the library's message,
// also while the library's is held up in front of the window.
class TLibraryRequest {
public:
    // For the one window or control the library sends to.
    TLibraryRequest(int Command, const void* Argument, HWND Target);
    TLibraryRequest(int Command, const void* Argument, const TControl* Target);
    // For whichever of this thread's windows gets it: a broadcast.
    TLibraryRequest(int Command, const void* Argument);
    ~TLibraryRequest();
    TLibraryRequest(const TLibraryRequest&) = delete;
    TLibraryRequest& operator=(const TLibraryRequest&) = delete;

    // The lParam the library's message carries in place of the argument.
    LPARAM Param() const { return serial_; }

private:
    friend void* LibraryRequestArgument(const TMessage& Message, HWND Receiver);
    friend void* LibraryRequestArgument(const TMessage& Message, const TControl* Receiver);
    bool Covers(const TMessage& Message) const;
    WPARAM wParam_;
    void* argument_;
    LPARAM serial_;
    HWND wnd_ = nullptr;
    const TControl* control_ = nullptr;
    TDeliveryPoint sent_;
    const TLibraryRequest* outer_;
};
// The library's own sends of a pointer command (SendWndCommand,
// SendControlCommand, SendMessageW or Perform with a TLibraryRequest for
// that window or control, its Param in lParam).
LRESULT SendWndRequest(HWND Wnd, int Command, const void* Argument);
LRESULT SendControlRequest(TControl* Control, int Command, const void* Argument);
LRESULT PerformRequest(TControl* Control, int Command, const void* Argument);
// Through the window's whole procedure chain, not straight to its handler.
LRESULT SendMessageRequest(HWND Wnd, int Command, const void* Argument);
// The argument of the library's send of Message that is open on this
// thread for Receiver (the window or control that asks): null for any
// other message.
void* LibraryRequestArgument(const TMessage& Message, HWND Receiver);
void* LibraryRequestArgument(const TMessage& Message, const TControl* Receiver);
template <class T, class TReceiver>
T* LibraryArgument(const TMessage& Message, TReceiver Receiver)
{
    return static_cast<T*>(LibraryRequestArgument(Message, Receiver));
}

// ---------------------------------------------------------------------------
// Broadcasting.

// Set while a skin-change animation covers the forms: no child refreshes.
extern bool SkinChangeAnimating;
// When set and true for a windowed child, BroadcastToChildren does not go
// into that child's own children.
using TBroadcastFilter = bool (*)(TControl* Child);
extern TBroadcastFilter BroadcastChildFilter;

// Command 6 to every child that is not going: showing windowed children with
// a handle through SendWndMessage, graphic children by Perform.
void RefreshChildControls(TWinControl* Parent);
// Command 6 to every WS_CHILD window of ParentWnd, in z-order.
void RefreshChildWindows(HWND ParentWnd);
// Depth first, stopping at the first child being destroyed; windows with a
// skin handler of their own pass it on themselves. Message.Result holds the
// last answer.
void BroadcastToChildren(TWinControl* Parent, TMessage& Message);
// To the direct child windows only.
void BroadcastToChildWindows(HWND ParentWnd, const TMessage& Message);

// ---------------------------------------------------------------------------
// Colours as RGB: a skinned control's answer to command 21, else its Color;
// 0xFF00FF for none.
TColor GetControlColor(TControl* Control);
TColor GetWindowColor(HWND Wnd);

// ---------------------------------------------------------------------------
// Small helpers.
bool IsControlReady(TControl* Control);
TCustomForm* FindOwnerForm(TComponent* Component);
// DT_LEFT, DT_RIGHT or DT_CENTER with DT_EXPANDTABS and DT_VCENTER.
UINT TextFlagsForAlignment(TControl* Control, TAlignment Alignment);
// The client rectangle in window coordinates.
void GetClientRectInWindow(HWND Wnd, TRect& R);
void GetWndClassName(HWND Wnd, String& Name);
// Whether a published font differs from its reference (the parent's font,
// else a new font) in style, size, colour or name; without CompareColor the
// colour is not compared.
bool FontNeedsStoring(TControl* Control, TFont* Font, bool CompareColor);

// ---------------------------------------------------------------------------
// Paints Parent's graphic children into DC, each at its position plus
// Offset, over Parent's background; a child that leaves its top-left pixel
// fuchsia is not copied.
void PaintGraphicControlsToDC(HDC DC, TWinControl* Parent, const TPoint& Offset, bool OnlyIfVisible);

// Background requests (command 34). The window variant answers true only
// when the window answered; the control variant always.
bool GetWindowBGInfo(TacBGRequest& Request, HWND Wnd, bool PleaseDraw);
bool GetControlBGInfo(TacBGRequest& Request, TControl* Control, bool PleaseDraw);
TCacheInfo BGInfoToCacheInfo(const TacBGRequest& Request);
