// Private messages of this process's own making, and the platform's
// notifications that carry addresses.
//
// The class library's control and reflected messages (CM_BASE up to the
// registered messages: the CM_ and CN_ numbers and the few of its libraries
// that lie among them), the numbers elsewhere that the libraries and the
// program give a meaning of their own (DeclareOwnMessage: a private
// message of a window class of ours, a registered message of ours), and the
// other private messages of the application's range (the skin library's
// command) pass between this process's objects, many with the address of
// an object or a record in wParam or lParam. Any other thread or program
// can send or post the same numbers to our windows, and a message that
// comes through the window system does not say who made it: a posted
// message, or one another thread sends while this thread waits, reaches a
// window procedure exactly like a send of the window's own thread
// (InSendMessageEx gives the same answer for a posted message as for the
// send it is dispatched within).
//
// So the sender marks what it delivers, and every window procedure of ours
// looks at a private message as it comes in (TMessageEntry):
// - SendOwnMessage arms its send to a window of this thread: the window's
//   procedure takes the message for ours only when it is that very send (the
//   same window and values, not taken before, and not sent by another
//   thread meanwhile).
// - PostOwnMessage, and SendOwnMessage to a window of another thread of
//   ours, deliver the message with a serial in place of its values and note
//   the values under it. The first procedure of ours the serial reaches
//   hands the window the message again with its own values, as ours,
//   whichever loop dispatches it and whatever send the thread answers
//   meanwhile. A serial is drawn at random, known only inside this process
//   and used once, so nothing another thread or program sends or posts is
//   taken for it. Its note goes with its message: taken, dropped when the
//   application's loop takes the message out without dispatching it, or
//   gone with the window or the window's thread; one that another loop
//   took out and dropped goes once a later post to the window with the
//   same number arrives, the window's thread posts it again, or the
//   thread's application loop finds its queue empty.
// - A procedure that passes a message on to the one below it
//   (CallOwnWindowProc) passes on what it knew of it.
// A control message or declared number that is none of these is not acted
// on: the procedure answers 0 and passes it nowhere. The other private
// messages go on, and a receiver that follows their addresses asks
// (TDeliveryPoint) whether the message in hand is the one its own code
// delivered.
//
// The platform's notifications whose lParam is an address (WM_NOTIFY, the
// owner-drawn item messages, WM_INITDIALOG) and a window's WM_DESTROY and
// WM_NCDESTROY come only from the window's own thread: one of its controls,
// dialogs or menus sends them, or DestroyWindow. One that another thread or
// program sent, or that anybody posted, is not the platform's and is not
// acted on either. A posted one, once dispatched, would look like a send of
// the thread's own: it becomes a null message as it leaves the queue. The
// application's loop looks at what it takes (RefuseForeignPost); a loop of
// the platform's runs only within a call of ours (a message box, a menu, a
// dialog) or within a procedure of the platform's that one of ours passes
// a press, a context menu or a system command to, and the queue is watched
// while that call or procedure runs (TForeignPostWatch): a hook on every
// message taken would make each post cost twice as much. The requests of
// the platform's controls take many a value as the address of a record,
// which the platform copies out of no other program (a few of the oldest
// controls' aside): at a window of ours, one from elsewhere with a value
// that can be an address is not passed on, nor one of those few naming
// memory this process cannot read and write, nor a drawing message from
// elsewhere on a device context not the screen of the window or of one
// within it. A window whose procedure is not ours (a platform control no
// class of ours wraps, a list view's header, a dialog, COM's window) is not
// judged and has nothing put in front of it: what reaches it is the
// platform's to decide. The one exception: a posted timer message naming a
// procedure, judged by the loops at every window. While a procedure of ours
// answers another thread's send, the thread's sends are watched; a platform
// window answering one tells its parent of ours with no watch running, and
// that counts as the platform's when the record is memory of this process
// naming a window of this thread: the one told, one within it, one owned by
// it or by a window it lies within (a tool tip), or for an item to measure
// a child of the one told by its id.
//
// Delivered by a direct call (Perform, a control's WindowProc), a message
// never passes through a window procedure and is ours by construction.
#pragma once

#include <windows.h>
#include <optional>
#include "UniqueHandle.h"

// WM_APP up to the registered messages, and the declared numbers.
bool IsPrivateMessage(UINT Msg);
// CM_BASE up to the registered messages, and the declared numbers: acted
// on only when made here.
bool IsControlMessage(UINT Msg);
// Msg, outside the private range, has a meaning of this process's own for
// a window of ours and is acted on only when made here. Declared once the
// number is known (a registered message) and before a window that acts on
// it exists; a number stays declared for the process's life.
void DeclareOwnMessage(UINT Msg);
// What a command of a private message (one per value of wParam, as the skin
// library's) may do when it comes from outside through the window system.
enum TCommandReach {
    // Anything: the window judges it.
    crAny,
    // It sets the window's state from its values alone: another thread's or
    // program's send of it, and a post that is not ours, are not acted on.
    crOwnThread,
    // Its values are none a window of ours is given: only a delivery of ours
    // (a send or post of ours, a direct call) is acted on.
    crOurs,
};
// Msg, a private message, carries commands that Reach sorts by their
// values: every window of ours takes them so; they reach no window that
// is not ours. Declared once for the process's one such number, before a window
// that acts on it exists; it stays declared for the process's life.
void DeclareCommandReach(UINT Msg, TCommandReach (*Reach)(WPARAM WParam, LPARAM LParam));

// A send of ours on its way to a window procedure (OwnMessages.cpp).
struct TArmedSend;

// While one lives on a thread, every message a loop of the thread takes out
// of the queue that nobody the window may listen to could have posted
// becomes a null message before anything dispatches it. Held around each
// call of ours that runs a loop of the platform's.
class TForeignPostWatch {
public:
    TForeignPostWatch();
    TForeignPostWatch(const TForeignPostWatch&) = delete;
    TForeignPostWatch& operator=(const TForeignPostWatch&) = delete;

private:
    THookHandle hook_;
};

// A loop of ours took Msg out of the queue: one that nobody the window may
// listen to could have posted becomes a null message.
void RefuseForeignPost(MSG& Msg);

// ---------------------------------------------------------------------------
// The window procedure's side: one on the stack of every window procedure
// of ours, made before the message goes anywhere.
class TMessageEntry {
public:
    TMessageEntry(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    ~TMessageEntry();
    TMessageEntry(const TMessageEntry&) = delete;
    TMessageEntry& operator=(const TMessageEntry&) = delete;

    // False for a control message or declared number that this process did
    // not make, for a platform notification that is not the platform's, and
    // for the carrier of a serial, whose message the window has had: the
    // procedure then answers Result() without passing the message on.
    bool Admitted() const { return !refused_; }
    // 0, or the window's answer to the message a serial stood for.
    LRESULT Result() const { return result_; }

private:
    friend class TDeliveryPoint;
    friend LRESULT CallOwnWindowProc(WNDPROC Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    friend bool ForeignMessageInHand(HWND Wnd, UINT Msg);
    enum TOrigin { moForeign, moSent, moPosted };
    HWND wnd_;
    UINT msg_;
    TOrigin origin_ = moForeign;
    // For a send of ours: the entry that was innermost when it was sent.
    const TMessageEntry* sentWithin_ = nullptr;
    const TMessageEntry* outer_ = nullptr;
    // Refused by the rules, or a serial already handed over.
    bool refused_ = false;
    // Come while the thread answers another thread's send: the thread's
    // sends are watched while this entry lasts.
    bool watchingSends_ = false;
    LRESULT result_ = 0;
    // A send of ours on its way when this message came.
    const TArmedSend* waitingSend_ = nullptr;
    // Held while a procedure of the platform's may run its loop on it.
    std::optional<TForeignPostWatch> queueWatch_;
};

// ---------------------------------------------------------------------------
// The sender's side. Wnd is a window of ours: one whose procedures make a
// TMessageEntry.

// SendMessageW, with a private message marked as this process's own for a
// window of this process.
LRESULT SendOwnMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// PostMessageW, with a private message marked as this process's own for a
// window of this process.
bool PostOwnMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// A message the application's loop took out of the queue and does not
// dispatch: if it is a post of ours, its note goes.
void ForgetOwnPost(const MSG& Msg);
// The application's loop of this thread found its queue empty (it idles, or
// has processed what waited): the notes of posts of ours to the thread's
// windows that a loop of another module took out and dropped meanwhile go.
void ForgetDroppedOwnPosts();
// Held by a loop of ours from taking a message out of the queue until it
// dispatches or forgets it: a post of ours in hand keeps its note while
// code the loop runs first posts or takes others.
class TPostInHand {
public:
    explicit TPostInHand(const MSG& Msg);
    ~TPostInHand();
    TPostInHand(const TPostInHand&) = delete;
    TPostInHand& operator=(const TPostInHand&) = delete;
    const MSG& Msg() const { return msg_; }
    const TPostInHand* Outer() const { return outer_; }

private:
    const MSG& msg_;
    const TPostInHand* outer_;
};
// CallWindowProcW from a window procedure of ours to the one it replaced:
// the procedure below takes the message for what the one above took it.
LRESULT CallOwnWindowProc(WNDPROC Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

// ---------------------------------------------------------------------------
// Where this thread's code stands: taken before a delivery, asked while the
// message is handled. Reached is true when the message in hand came from
// here: delivered by a direct call, or through the window system by sends of
// ours (SendOwnMessage, CallOwnWindowProc), and nothing else came in between
// (a message another thread or program sent or posted, dispatched by a
// nested message loop meanwhile, never reaches it).
class TDeliveryPoint {
public:
    TDeliveryPoint();
    bool Reached() const;

private:
    const TMessageEntry* entry_;
};

// Whether the private message Msg that a procedure of Wnd has in hand came
// from outside through the window system: sent by another thread or
// program, or posted not by us. A send or post of ours is not, nor a direct
// call (no procedure of ours took it as it came), also while this thread
// answers another thread's send.
bool ForeignMessageInHand(HWND Wnd, UINT Msg);

// The notes of posts of ours held now, as they are (for leak checks: a note
// stays exactly until its message is taken or goes).
size_t OwnPostNotes();
// Of those, the ones whose window still exists on the thread that had it
// (a thread that ends takes its windows and queue along without a word).
size_t PendingOwnPosts();
