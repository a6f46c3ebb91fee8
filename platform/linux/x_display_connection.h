#pragma once
// An X connection for one query, closed when it goes. Every X connection the platform opens is
// one of these, because Xlib would otherwise end the process on its own: on any protocol error
// (a window that vanished between two requests) and when the X server goes away (its I/O error
// path calls exit() on whichever thread noticed). Here a protocol error is only counted, and a lost
// server marks the connection lost, logs one line and lets the query fail.
//
// Xlib gives no hook for a server lost inside XOpenDisplay's own first requests; such an open is
// rare (the server must die within the open) and still ends the process. A lost connection is
// never closed through Xlib (see the source); its socket is.

#include <QString>
#include <atomic>

// Xlib's Display, without pulling its macros into every includer (they clash with Qt's names).
struct _XDisplay;

class XDisplayConnection {
public:
    // DISPLAY when name is empty; check get() before use.
    explicit XDisplayConnection(const QString& name);
    ~XDisplayConnection();
    XDisplayConnection(const XDisplayConnection&) = delete;
    XDisplayConnection& operator=(const XDisplayConnection&) = delete;

    // Null when the display could not be opened. Stays valid after a loss: requests on a lost
    // connection return at once with nothing.
    _XDisplay* get() const { return FDisplay; }
    // The X server went away; every answer read from now on is empty. Any thread.
    bool lost() const { return FLost.load(); }
    // Opened, and a round trip to the server comes back.
    bool answers();

private:
    static void onConnectionLost(_XDisplay* display, void* self);

    QString FName;
    _XDisplay* FDisplay = nullptr;
    std::atomic<bool> FLost{false};
};
