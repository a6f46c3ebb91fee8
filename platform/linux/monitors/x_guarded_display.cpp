#include "platform/x_guarded_display.h"

#include "platform/x_monitor_list.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <vector>

namespace {

struct GuardedEntry {
    std::atomic<bool>* lost = nullptr;
    XDisplayLostHandler onLost = nullptr;
    void* context = nullptr;
    bool wasLost = false;
};

// Never destroyed: a thread's own connection may close during the process's exit, after the
// static objects are gone.
std::mutex& GRegistryLock = *new std::mutex;  // guards GRegistry
std::map<Display*, GuardedEntry>& GRegistry = *new std::map<Display*, GuardedEntry>;
std::atomic<XErrorHandler> GPreviousError{nullptr};
std::atomic<XIOErrorHandler> GPreviousIOError{nullptr};

bool guarded(Display* display) {
    std::lock_guard guard(GRegistryLock);
    return GRegistry.count(display) > 0;
}

// Any other connection (a library's) gets the handler that was in place before, which may end
// the process as Xlib's default does.
int onXError(Display* display, XErrorEvent* event) {
    if (guarded(display))
        return 0;
    const XErrorHandler previous = GPreviousError;
    return previous ? previous(display, event) : 0;
}

// Xlib calls this first when a connection breaks, then the connection's exit handler.
int onXIOError(Display* display) {
    if (guarded(display))
        return 0;
    const XIOErrorHandler previous = GPreviousIOError;
    return previous ? previous(display) : 0;
}

void onConnectionLost(Display* display, void*) {
    GuardedEntry entry;
    {
        std::lock_guard guard(GRegistryLock);
        const auto found = GRegistry.find(display);
        if (found == GRegistry.end())
            return;
        found->second.wasLost = true;
        entry = found->second;
    }
    if (entry.lost)
        *entry.lost = true;
    if (entry.onLost)
        entry.onLost(display, entry.context);
}

void installHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        XInitThreads();
        GPreviousError = XSetErrorHandler(onXError);
        GPreviousIOError = XSetIOErrorHandler(onXIOError);
    });
}

void keepLostDisplay(Display* display) {
    static std::mutex lostLock;
    // Never destroyed, so the displays stay reachable to the very end of the process.
    static auto* lostDisplays = new std::vector<Display*>;  // guarded by lostLock
    ::close(ConnectionNumber(display));
    std::lock_guard guard(lostLock);
    lostDisplays->push_back(display);
}

}  // namespace

_XDisplay* OpenGuardedXDisplay(const std::string& displayName, std::atomic<bool>* lost, XDisplayLostHandler onLost,
                               void* context) {
    installHandlers();
    // Registered before the XRandR lock goes: a connection closed on another thread at the same
    // time may have had the same address.
    std::lock_guard randr(XRandRLock());
    Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display)
        return nullptr;
    XSetIOErrorExitHandler(display, onConnectionLost, nullptr);
    std::lock_guard guard(GRegistryLock);
    GRegistry[display] = GuardedEntry{lost, onLost, context, false};
    return display;
}

void CloseGuardedXDisplay(_XDisplay* display) {
    if (!display)
        return;
    const auto wasLost = [display] {
        std::lock_guard guard(GRegistryLock);
        const auto found = GRegistry.find(display);
        return found != GRegistry.end() && found->second.wasLost;
    };
    std::lock_guard randr(XRandRLock());
    if (wasLost()) {
        keepLostDisplay(display);
    } else {
        // Closing syncs with the server, which may be the moment its loss shows: stay guarded
        // until then.
        XCloseDisplay(display);
    }
    std::lock_guard guard(GRegistryLock);
    GRegistry.erase(display);
}
