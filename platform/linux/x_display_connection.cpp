#include "platform/linux/x_display_connection.h"

#include "platform/platform_log.h"

#include <X11/Xlib.h>
#include <mutex>
#include <set>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<unsigned long> errorsSeen{0};

std::mutex ownLock;  // guards ownDisplays
std::set<Display*> ownDisplays;
std::atomic<XIOErrorHandler> previousIOHandler{nullptr};

bool isOwn(Display* display) {
    std::lock_guard guard(ownLock);
    return ownDisplays.count(display) > 0;
}

int countError(Display*, XErrorEvent*) {
    errorsSeen.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

// Xlib calls this first when a connection breaks, then the connection's exit handler. For our
// connections it returns, and our exit handler returns too, so the process goes on; any other
// connection (a library's, Qt's) gets the handler that was in place before, which may end it.
int onIOError(Display* display) {
    if (isOwn(display))
        return 0;
    const XIOErrorHandler previous = previousIOHandler;
    return previous ? previous(display) : 0;
}

// Closing a connection whose server went away runs the extensions' clean-up over state the loss
// left half made (an extension query cut short), and libXext then reads freed or unset entries.
// Such a connection is never closed: its socket is, and the little memory it holds stays
// reachable here, once per lost server.
void forgetLostDisplay(Display* display) {
    static std::mutex lostLock;
    // Never destroyed, so the displays stay reachable to the very end of the process.
    static auto* lostDisplays = new std::vector<Display*>;  // guarded by lostLock
    ::close(ConnectionNumber(display));
    std::lock_guard guard(lostLock);
    lostDisplays->push_back(display);
}

void installHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        XInitThreads();
        XSetErrorHandler(countError);
        previousIOHandler = XSetIOErrorHandler(onIOError);
    });
}

}  // namespace

XDisplayConnection::XDisplayConnection(const QString& name) : FName(name) {
    installHandlers();
    const QByteArray native = name.toLocal8Bit();
    FDisplay = XOpenDisplay(native.isEmpty() ? nullptr : native.constData());
    if (!FDisplay)
        return;
    XSetIOErrorExitHandler(FDisplay, &XDisplayConnection::onConnectionLost, this);
    std::lock_guard guard(ownLock);
    ownDisplays.insert(FDisplay);
}

XDisplayConnection::~XDisplayConnection() {
    if (!FDisplay)
        return;
    if (lost()) {
        forgetLostDisplay(FDisplay);
        return;
    }
    // Closing syncs with the server, which may be the moment its loss shows: stay ours until then.
    XCloseDisplay(FDisplay);
    std::lock_guard guard(ownLock);
    ownDisplays.erase(FDisplay);
}

bool XDisplayConnection::answers() {
    if (!FDisplay || lost())
        return false;
    XSync(FDisplay, False);
    return !lost();
}

void XDisplayConnection::onConnectionLost(_XDisplay* display, void* self) {
    auto* connection = static_cast<XDisplayConnection*>(self);
    connection->FLost = true;
    PlatformLog::write(QStringLiteral("[XDisplayConnection] the X server of display \"%1\" went away; its queries fail")
                           .arg(QString::fromLocal8Bit(DisplayString(display))),
                       true);
}
