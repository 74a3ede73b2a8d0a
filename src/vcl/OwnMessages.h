// Private messages of this process's own making.
//
// The class library's control and reflected messages (CM_BASE up to the
// registered messages: the CM_ and CN_ numbers and the few of its libraries
// that lie among them) and the other private messages of the application's
// range (the skin library's command) pass between this process's objects,
// many with the address of an object or a record in wParam or lParam. Any
// other thread or program can send or post the same numbers to our windows,
// and a message that comes through the window system does not say who made
// it: a posted message, or one another thread sends while this thread
// waits, reaches a window procedure exactly like a send of the window's own
// thread (InSendMessageEx gives the same answer for a posted message as for
// the send it is dispatched within).
//
// So the sender marks what it delivers, and every window procedure of ours
// looks at a private message as it comes in (TMessageEntry):
// - SendOwnMessage arms its send to a window of this thread: the window's
//   procedure takes the message for ours only when it is that very send (the
//   same window and values, not taken before, and not sent by another
//   thread meanwhile). A send to another thread's window is nobody's there:
//   that thread cannot tell it from a stranger's.
// - PostOwnMessage notes its post until the application's loop takes it
//   out of the queue (and hands it to the window as ours), another loop
//   dispatches it, or the window or its thread goes; a message sent from
//   another thread never passes for it.
// - A procedure that passes a message on to the one below it
//   (CallOwnWindowProc) passes on what it knew of it.
// A control message that is none of these is not acted on: the procedure
// answers 0 and passes it nowhere. The other private messages go on, and a
// receiver that follows their addresses asks (TDeliveryPoint) whether the
// message in hand is the one its own code delivered.
//
// Delivered by a direct call (Perform, a control's WindowProc), a message
// never passes through a window procedure and is ours by construction.
#pragma once

#include <windows.h>

// WM_APP up to the registered messages.
bool IsPrivateMessage(UINT Msg);
// CM_BASE up to the registered messages: acted on only when made here.
bool IsControlMessage(UINT Msg);

// A send of ours on its way to a window procedure (OwnMessages.cpp).
struct TArmedSend;

// ---------------------------------------------------------------------------
// The window procedure's side: one on the stack of every window procedure
// of ours, made before the message goes anywhere.
class TMessageEntry {
public:
    TMessageEntry(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    ~TMessageEntry();
    TMessageEntry(const TMessageEntry&) = delete;
    TMessageEntry& operator=(const TMessageEntry&) = delete;

    // False for a control message that this process did not make: the
    // procedure answers 0 without passing it on.
    bool Admitted() const;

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
    bool private_;
    // A send of ours on its way when this message came.
    const TArmedSend* waitingSend_ = nullptr;
};

// ---------------------------------------------------------------------------
// The sender's side.

// SendMessageW, with a private message marked as this thread's own for a
// window of this thread.
LRESULT SendOwnMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// PostMessageW, with a private message noted until the window takes it.
bool PostOwnMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// A message the application's loop took out of the queue: whether it is a
// post of ours. Its note goes here, whether the loop dispatches it or not.
bool TakeOwnPost(const MSG& Msg);

struct TPostRecord {
    HWND Wnd;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    bool Held;
    bool Is(HWND W, UINT M, WPARAM WP, LPARAM LP) const
    {
        return Held && Wnd == W && Msg == M && WParam == WP && LParam == LP;
    }
};

// Around the application loop's DispatchMessage of a post TakeOwnPost found
// ours: the window's procedure takes it for ours, even while this thread
// answers another thread's send.
class TDispatchedOwnPost {
public:
    explicit TDispatchedOwnPost(const MSG& Msg);
    ~TDispatchedOwnPost();
    TDispatchedOwnPost(const TDispatchedOwnPost&) = delete;
    TDispatchedOwnPost& operator=(const TDispatchedOwnPost&) = delete;

private:
    TPostRecord outer_;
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

// The application's posts of ours still waiting in a queue of a window
// that exists (for leak checks).
size_t PendingOwnPosts();
