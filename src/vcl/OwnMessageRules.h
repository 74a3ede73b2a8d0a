// The rule of the message guard (OwnMessages.cpp) as one table: what a
// message from outside may do at a window, by what it is and how it came.
//
// A window procedure cannot tell who made a message: the platform says only
// whether another thread or program sent it (InSendMessageEx), and a posted
// one, once dispatched, looks like a send of the thread's own. So a message
// is judged by what it is, how it came as far as that goes, and whose
// procedure takes it: a window whose procedure, or whose class's, is ours,
// or any other window (a platform control no class of ours wraps, a dialog,
// COM's apartment window, a window of another module), whose traffic passes
// untouched but for a timer's call, which the dispatch makes at any window.
// The boundary is the desktop: another program of the user can write this
// process's memory anyway. The aim is that a stray or hostile message
// crashes nothing and changes none of the user's data, and that the
// platform's own traffic goes on.
#pragma once

#include <windows.h>

enum TMessageClass {
    // The private numbers (IsPrivateMessage): only a delivery of ours, which
    // never goes through the window system, is taken.
    mcPrivate,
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

// How it came through the window system. The platform does not tell another
// thread's message from another program's, nor a post of the thread's own
// from another's, nor a post that a loop not ours dispatched from the
// thread's own plain send: a window of ours reads a send it did not see made
// within the thread as another thread's, and the rest as posts.
enum TWay {
    // Sent by another thread or program to a window of ours.
    rwSentToOurs,
    // Posted to a window of ours (read by the loops as the message leaves the
    // queue, and by the window's procedure for a private number that no
    // delivery of ours brought from within the thread).
    rwPostedToOurs,
    // Posted to any other window, or to the thread.
    rwPostedElsewhere,
    Ways
};

// A: passed on. R: refused (answered 0; a post leaves the queue as a null
// message).
//                                                   sent to ours, posted to ours, posted elsewhere
constexpr char Rules[MessageClasses][Ways + 1] = {
    /* mcPrivate               */ "RRA",
    /* mcThreadOnly            */ "RRA",
    /* mcHandleRequest         */ "RRA",
    /* mcUnusableAddress       */ "RRA",
    /* mcAddress               */ "RRA",
    /* mcSmallAddress          */ "RRA",
    /* mcEditCommandWithValues */ "RRA",
    /* mcOtherDeviceContext    */ "RRA",
    /* mcTimerCall             */ "RRR",
    /* mcOther                 */ "AAA",
};

constexpr char Rule(TMessageClass Class, TWay Way)
{
    return Rules[Class][Way];
}

// What a message is (OwnMessageClass.cpp).
TMessageClass ClassOf(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// A notification whose record is memory of this process naming a control
// of this thread that serves Wnd: what a platform control tells the window.
bool NamesAControlOfThisThread(HWND Wnd, UINT Msg, LPARAM LParam);
// The thread of a window of this process; 0 for another program's window,
// none, or a thread message.
DWORD ProcessWindowThread(HWND Wnd);
// Whether the program made a timer with Proc for Wnd (or, with no window,
// this thread) under Id (OwnTimers.cpp).
bool MadeOwnTimer(HWND Wnd, UINT_PTR Id, TIMERPROC Proc);
