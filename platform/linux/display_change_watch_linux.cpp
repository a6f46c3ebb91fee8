#include "platform/display_change_watch.h"

#include "platform/linux/x_display_connection.h"
#include "platform/platform_log.h"
#include "platform/x_monitor_list.h"

#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <unistd.h>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

struct PendingChange {
    bool seen = false;
    int width = 0;
    int height = 0;
};

// Selects the root window's screen-change notifications; the event base, or -1 without RandR.
int selectScreenChanges(Display* display) {
    std::lock_guard guard(XRandRLock());
    int eventBase = 0, errorBase = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase))
        return -1;
    XRRSelectInput(display, DefaultRootWindow(display), RRScreenChangeNotifyMask);
    return eventBase;
}

// Reads every event queued so far; a screen change updates Xlib's idea of the screen and is
// remembered with the new size.
void readEvents(Display* display, int eventBase, PendingChange& change) {
    std::lock_guard guard(XRandRLock());
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != eventBase + RRScreenChangeNotify)
            continue;
        XRRUpdateConfiguration(&event);
        const auto& screen = reinterpret_cast<const XRRScreenChangeNotifyEvent&>(event);
        const bool turned = (screen.rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0;
        change = PendingChange{true, turned ? screen.height : screen.width, turned ? screen.width : screen.height};
    }
}

}  // namespace

DisplayChangeWatch::DisplayChangeWatch(const QString& displayName, Handler onChange, std::chrono::milliseconds settle)
    : FDisplayName(displayName), FOnChange(std::move(onChange)), FSettle(settle) {
    int pipeEnds[2] = {-1, -1};
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) == 0) {
        FWakeRead = pipeEnds[0];
        FWakeWrite = pipeEnds[1];
    }
    if (!open()) {
        PlatformLog::write(QStringLiteral("[DisplayChangeWatch] display \"%1\" cannot be watched").arg(FDisplayName), true);
        FConnection.reset();
        FEnded.store(true);
        return;
    }
    FWatching.store(true);
    FThread.Launch([this](std::stop_token) { run(); });
}

bool DisplayChangeWatch::open() {
    FConnection = std::make_unique<XDisplayConnection>(FDisplayName);
    Display* display = FConnection->get();
    FEventBase = display && FWakeRead >= 0 ? selectScreenChanges(display) : -1;
    return FEventBase >= 0 && FConnection->answers();
}

DisplayChangeWatch::~DisplayChangeWatch() {
    if (FWakeWrite >= 0) {
        const char wake = 1;
        [[maybe_unused]] const ssize_t written = ::write(FWakeWrite, &wake, 1);
    }
    FThread.StopAndWait();
    FConnection.reset();
    for (const int end : {FWakeRead, FWakeWrite})
        if (end >= 0)
            ::close(end);
}

void DisplayChangeWatch::run() {
    const XDisplayConnection& connection = *FConnection;
    Display* display = connection.get();
    const int eventBase = FEventBase;
    PendingChange change;
    while (!connection.lost()) {
        // Events Xlib has already read off the socket would never wake the poll.
        if (XQLength(display) > 0)
            readEvents(display, eventBase, change);
        pollfd waits[2] = {{ConnectionNumber(display), POLLIN, 0}, {FWakeRead, POLLIN, 0}};
        const int timeout = change.seen ? int(FSettle.count()) : -1;
        const int ready = ::poll(waits, 2, timeout);
        if (waits[1].revents != 0)
            break;
        if (ready == 0 && change.seen) {
            // Quiet for the settle time: the burst of notifications is over.
            if (FOnChange)
                FOnChange(change.width, change.height);
            change = PendingChange{};
            continue;
        }
        if (ready > 0)
            readEvents(display, eventBase, change);
    }
    if (connection.lost())
        PlatformLog::write(QStringLiteral("[DisplayChangeWatch] display \"%1\" went away; display changes are no longer "
                                          "told")
                               .arg(FDisplayName),
                           true);
    FEnded.store(true);
}
