// Private messages of this process's own making, and the platform's
// notifications that carry addresses.
//
// The class library's control and reflected messages (CM_BASE up to the
// registered messages), the other numbers of the application's range (the
// skin library's command) and the numbers elsewhere that the libraries and
// the program give a meaning of their own (DeclareOwnMessage) pass between
// this process's objects, many with the address of an object or a record in
// wParam or lParam. Any other thread or program can send or post the same
// numbers, and a message that comes through the window system does not say
// who made it. So our private numbers never go through the window system:
// - SendOwnMessage to a window of its own thread calls the window's
//   procedures directly, under a delivery record that the first procedure
//   of ours taking exactly that message takes once.
// - PostOwnMessage, and SendOwnMessage to a window of another thread, put
//   the message in a box of our own kept per thread and post one wake that
//   carries no values. Any wake reaching a procedure of ours, and the
//   application loop's idle point, deliver what waits in the thread's box,
//   in order, each under its delivery record: a wake that another loop
//   drops delays the work and loses none. A window's end drops its items.
// Any private number that arrives through the window system (from another
// thread or program, posted, or the thread's own plain SendMessageW) is
// refused: the procedure answers 0 and passes it nowhere. A number of the
// private range that other programs send by design is declared public.
//
// The platform's notifications whose lParam is a record's address
// (WM_NOTIFY, the owner-drawn item messages, WM_INITDIALOG) and a window's
// making and end come only from the window's own thread. One that another
// thread or program sent is taken only when a send watch of ours saw it
// sent within the thread, or, with no procedure of ours answering, when its
// record is memory of this process naming a control of this thread; one
// that anybody posted is refused as it leaves the queue, by the
// application's loop (RefuseForeignPost) and by the platform's loops that
// run within a call of ours (TForeignPostWatch). Requests of the
// platform's controls and drawing messages from elsewhere are judged by
// their values (OwnMessageRules.h). A window whose procedure is not ours is
// not judged and has nothing put in front of it; the one exception is a
// posted timer message naming a procedure, judged by our loops at every
// window.
#pragma once

#include <windows.h>
#include <optional>
#include "UniqueHandle.h"

// CM_BASE's range, the application's range and the declared numbers, less
// the public ones.
bool IsPrivateMessage(UINT Msg);
// Msg, outside the private range, has a meaning of this process's own for
// a window of ours. Declared once the number is known (a registered
// message) and before a window that acts on it exists; it stays declared
// for the process's life.
void DeclareOwnMessage(UINT Msg);
// Msg, in the private range, is one that another program sends by design:
// it passes through the window system as the platform's messages do.
void DeclarePublicMessage(UINT Msg);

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

// A delivery of ours on its way to a window procedure (OwnMessages.cpp).
struct TOwnDelivery;

// ---------------------------------------------------------------------------
// The window procedure's side: one on the stack of every window procedure
// of ours, made before the message goes anywhere.
class TMessageEntry {
public:
    TMessageEntry(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    ~TMessageEntry();
    TMessageEntry(const TMessageEntry&) = delete;
    TMessageEntry& operator=(const TMessageEntry&) = delete;

    // False for a private number that no delivery of ours brought, for a
    // message from elsewhere that the rules refuse and for a wake: the
    // procedure then answers Result() without passing the message on.
    bool Admitted() const { return !refused_; }
    LRESULT Result() const { return 0; }

private:
    friend class TDeliveryPoint;
    friend LRESULT CallOwnWindowProc(WNDPROC Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    enum TOrigin { moForeign, moSent, moPosted };
    HWND wnd_;
    UINT msg_;
    TOrigin origin_ = moForeign;
    // For a send of ours: the entry that was innermost when it was sent.
    const TMessageEntry* sentWithin_ = nullptr;
    const TMessageEntry* outer_ = nullptr;
    bool refused_ = false;
    // Come while the thread answers another thread's send: the thread's
    // sends are watched while this entry lasts.
    bool watchingSends_ = false;
    // A delivery of ours on its way when this message came.
    const TOwnDelivery* waiting_ = nullptr;
    // Held while a procedure of the platform's may run its loop on it.
    std::optional<TForeignPostWatch> queueWatch_;
};

// ---------------------------------------------------------------------------
// The sender's side. A message that is not private, or a window of another
// program, goes through the window system as it is.
LRESULT SendOwnMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
bool PostOwnMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// Delivers what waits in this thread's box (the application loop idles).
void DeliverOwnPosts();
// Whether a post of ours to Wnd numbered First to Last waits in a box.
bool OwnPostWaiting(HWND Wnd, UINT First, UINT Last);
// CallWindowProcW from a window procedure of ours to the one it replaced:
// the procedure below takes a private message as a delivery of ours.
LRESULT CallOwnWindowProc(WNDPROC Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

// ---------------------------------------------------------------------------
// Where this thread's code stands: taken before a delivery, asked while the
// message is handled. Reached is true when the message in hand came from
// here: by a direct call, or by sends of ours (SendOwnMessage to the
// thread's own window, CallOwnWindowProc) with nothing else in between.
class TDeliveryPoint {
public:
    TDeliveryPoint();
    bool Reached() const;

private:
    const TMessageEntry* entry_;
};

// The items in the boxes now (for leak checks: an item stays exactly until
// it is delivered or its window goes).
size_t OwnPostNotes();
// Of those, the ones whose window still exists on the thread that had it
// (a thread that ends takes its windows along without a word).
size_t PendingOwnPosts();
