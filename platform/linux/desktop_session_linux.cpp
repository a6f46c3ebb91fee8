#include "platform/desktop_session.h"

#include "platform/last_error.h"
#include "platform/linux/x_display_connection.h"
#include "platform/linux/x_window_queries.h"
#include "platform/process_list.h"
#include "platform/x_monitor_list.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>

namespace {

class LinuxDesktopSession final : public IDesktopSession {
public:
    explicit LinuxDesktopSession(const QString& displayName)
        : FDisplayName(displayName.isEmpty() ? qEnvironmentVariable("DISPLAY") : displayName) {}

    bool isRemoteSession() const override {
        if (!qEnvironmentVariable("XRDP_SESSION").isEmpty())
            return true;
        const QString host = FDisplayName.section(QLatin1Char(':'), 0, 0);
        return !host.isEmpty() && host != QLatin1String("unix");
    }

    bool foregroundWindowReadable() const override {
        const XDisplayConnection connection(FDisplayName);
        if (!connection.get())
            return false;
        Window focus = None;
        int revert = 0;
        XGetInputFocus(connection.get(), &focus, &revert);
        return !connection.lost();
    }

    bool desktopShellRunning() const override {
        XDisplayConnection connection(FDisplayName);
        return connection.get() && XWindowManagerRunning(connection.get()) && !connection.lost();
    }

    bool isProcessRunningInSession(const QString& exeName, uint32_t sessionId) const override {
        return FindProcess(exeName, sessionId).has_value();
    }

    QList<QRect> monitors() const override {
        const XDisplayConnection connection(FDisplayName);
        QList<QRect> rectangles;
        for (const MonitorArea& area : ListXMonitors(connection.get()))
            rectangles.append(QRect(area.x, area.y, area.width, area.height));
        if (connection.lost())
            rectangles.clear();
        return rectangles;
    }

    int64_t idleMilliseconds() const override {
        XDisplayConnection connection(FDisplayName);
        if (!opened(connection))
            return -1;
        const int64_t idle = XIdleMilliseconds(connection.get());
        if (idle < 0)
            LastError::set(LastError::NotSupported);
        return connection.lost() ? -1 : idle;
    }

    bool bringToForeground(uint64_t window) const override {
        XDisplayConnection connection(FDisplayName);
        if (!opened(connection))
            return false;
        const bool done = XBringToForeground(connection.get(), window);
        if (!done)
            LastError::set(LastError::InvalidParameter);
        return done && connection.answers();
    }

    ForegroundWindowFacts foregroundWindow() const override {
        XDisplayConnection connection(FDisplayName);
        if (!opened(connection))
            return {};
        const ForegroundWindowFacts facts = XForegroundWindow(connection.get());
        return connection.lost() ? ForegroundWindowFacts{} : facts;
    }

private:
    // Leaves the thread's last error: 0 when the display answered, else "not ready".
    static bool opened(XDisplayConnection& connection) {
        constexpr uint32_t NotReady = 21;
        const bool open = connection.get() != nullptr;
        LastError::set(open ? LastError::NoError : NotReady);
        return open;
    }

    const QString FDisplayName;
};

}  // namespace

std::unique_ptr<IDesktopSession> IDesktopSession::create(const QString& displayName) {
    return std::make_unique<LinuxDesktopSession>(displayName);
}
