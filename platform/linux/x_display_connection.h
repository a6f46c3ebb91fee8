#pragma once
// An X connection for one query, closed when it goes. Every X connection the platform opens is
// one of these: a guarded connection (platform/x_guarded_display.h), whose protocol errors show
// only in the failing call's result and whose lost server marks it lost, logs one line and lets
// the query fail.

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
    std::atomic<bool> FLost{false};  // before FDisplay: the open hands its address on
    _XDisplay* FDisplay = nullptr;
};
