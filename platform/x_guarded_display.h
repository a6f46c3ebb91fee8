#pragma once
// The one way every part of the process opens an X connection of its own: Xlib would otherwise
// end the process by itself, on any protocol error (a window that vanished between two requests)
// and when the X server goes away (its I/O error path calls exit() on whichever thread noticed,
// with every other thread still running). On a guarded connection a protocol error shows only in
// the result of the call that caused it, and a lost server marks the connection lost, calls the
// owner's handler and lets every later request on it return at once with nothing.
//
// Free of Qt and part of the shared monitor-list library, so the program and the native
// real-time library share one registry and one pair of Xlib handlers (two copies would each take
// the other's connections for foreign ones and hand their loss to Xlib's exit()).
//
// A server lost inside XOpenDisplay's own first requests, before the connection is handed over,
// fails the open: the owner hears of the loss as of any other, and gets no connection.

#include <atomic>
#include <string>

struct _XDisplay;

// Called once, on the thread whose request found the loss, with Xlib's lock on the display held:
// log or set a flag, make no request on the display.
using XDisplayLostHandler = void (*)(_XDisplay* display, void* context);

// Opens displayName (DISPLAY when empty) under the XRandR lock; nullptr when it cannot be opened.
// `lost`, when given, turns true when the server goes away, before onLost is called; both also
// when it goes away during the open, which then gives nullptr.
_XDisplay* OpenGuardedXDisplay(const std::string& displayName, std::atomic<bool>* lost = nullptr,
                               XDisplayLostHandler onLost = nullptr, void* context = nullptr);

// Closes a connection made by OpenGuardedXDisplay. A lost one is not closed through Xlib: the
// extensions' clean-up would run over state the loss left half made (libXext then reads freed or
// unset entries). Its socket is closed, and the little memory it holds stays reachable, once per
// lost server.
void CloseGuardedXDisplay(_XDisplay* display);
