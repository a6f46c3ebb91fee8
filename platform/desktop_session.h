#pragma once
// Facts about the graphical session the program serves, behind the session and desktop tests of
// the component pack: remote use, the foreground window, the desktop shell, processes per
// session and the monitor layout.

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

// The window that has the input, as a lock-screen test sees it.
struct ForegroundWindowFacts {
    bool displayOpens = false;  // the session's display accepted a connection and answered
    uint64_t window = 0;        // X window id; 0 when none is active or focused
    bool viewable = false;      // mapped, with every ancestor mapped
    QStringList classNames;     // WM_CLASS: instance name, class name; empty without one
};

class IDesktopSession {
public:
    virtual ~IDesktopSession() = default;
    // The system reports the session as used from afar: a remote-desktop X server or a display
    // forwarded over the network. Any thread.
    virtual bool isRemoteSession() const = 0;
    // The session's display answers which window has the input focus. Any thread.
    virtual bool foregroundWindowReadable() const = 0;
    // A desktop shell (a window manager) runs on the session's display; plays the role of the
    // Windows shell process running in the session. Any thread.
    virtual bool desktopShellRunning() const = 0;
    // A running process whose executable file name, or whole executable path, equals exeName
    // without regard to case ("x.exe" also matches "x") runs in sessionId (X display + 1 of its
    // DISPLAY; 0 without one; a process whose environment cannot be read is in no session).
    // Any thread.
    virtual bool isProcessRunningInSession(const QString& exeName, uint32_t sessionId) const = 0;
    // The monitors of the session's display in the order XRandR lists them; empty on failure.
    // Any thread.
    virtual QList<QRect> monitors() const = 0;
    // Milliseconds since the last keyboard or mouse input on the session's display
    // (MIT-SCREEN-SAVER); -1 when the display or the extension does not answer. Any thread.
    virtual int64_t idleMilliseconds() const = 0;
    // Maps, raises and focuses the top-level window (an X window id) and, when a window manager
    // runs, asks it to activate the window (_NET_ACTIVE_WINDOW); false when the display does not
    // answer or the window does not exist. Any thread.
    virtual bool bringToForeground(uint64_t window) const = 0;
    // The active window (_NET_ACTIVE_WINDOW, else the input focus's top-level window). Any thread.
    virtual ForegroundWindowFacts foregroundWindow() const = 0;
    // The session on displayName, or on DISPLAY when it is empty.
    static std::unique_ptr<IDesktopSession> create(const QString& displayName = {});
};
