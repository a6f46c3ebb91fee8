#include "native/quol/x_connection.h"

#include "native/quol/quol_log.h"
#include "platform/x_monitor_list.h"

#include <X11/Xlib.h>

#include <map>
#include <mutex>

namespace quol {
namespace {

// Errors on the library's connections are answered here; any other connection's go to the
// handler that was in place before (the program's own, or Xlib's).
std::mutex GErrorLock;  // guards GOurDisplays
std::map<Display*, std::atomic<bool>*> GOurDisplays;
std::atomic<XErrorHandler> GPrevious{nullptr};
std::atomic<XIOErrorHandler> GPreviousIO{nullptr};

bool ours(Display* display) {
    std::lock_guard guard(GErrorLock);
    return GOurDisplays.count(display) > 0;
}

// A request that fails on our connection (a window that went away between two requests, an
// area that no longer fits after a mode change) shows in the result of the call that needs it.
int onXError(Display* display, XErrorEvent* event) {
    if (ours(display))
        return 0;
    const XErrorHandler previous = GPrevious;
    return previous ? previous(display, event) : 0;
}

int onXIOError(Display* display) {
    if (ours(display))
        return 0;
    const XIOErrorHandler previous = GPreviousIO;
    return previous ? previous(display) : 0;
}

void onConnectionLost(Display* display, void*) {
    logError(std::string("[XConnection.onConnectionLost] the connection to display \"") + DisplayString(display) +
             "\" was lost");
    std::lock_guard guard(GErrorLock);
    const auto found = GOurDisplays.find(display);
    if (found != GOurDisplays.end() && found->second)
        *found->second = true;
}

void installHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        GPrevious = XSetErrorHandler(onXError);
        GPreviousIO = XSetIOErrorHandler(onXIOError);
    });
}

}  // namespace

_XDisplay* OpenXConnection(const std::string& displayName, const char* who, std::atomic<bool>* lost) {
    installHandlers();
    Display* display;
    {
        // Registered before the lock goes: a connection closed on another thread at the same
        // time may have had the same address.
        std::lock_guard guard(XRandRLock());
        display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
        if (display) {
            std::lock_guard errorGuard(GErrorLock);
            GOurDisplays[display] = lost;
        }
    }
    if (!display) {
        logError(std::string("[") + who + "] display \"" + displayName + "\" cannot be opened");
        return nullptr;
    }
    XSetIOErrorExitHandler(display, onConnectionLost, nullptr);
    return display;
}

void CloseXConnection(_XDisplay* display) {
    if (!display)
        return;
    std::lock_guard guard(XRandRLock());
    XCloseDisplay(display);
    std::lock_guard errorGuard(GErrorLock);
    GOurDisplays.erase(display);
}

}  // namespace quol
