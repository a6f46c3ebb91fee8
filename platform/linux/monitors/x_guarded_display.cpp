#include "platform/x_guarded_display.h"

#include "platform/x_monitor_list.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include <csetjmp>
#include <csignal>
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

// An XOpenDisplay running on this thread. Xlib hands a connection over only once its own first
// requests are answered (the resource database on the root window, XKB), so until then nothing
// can guard it and its exit handler is Xlib's exit(). A server lost there jumps back to the open
// from the I/O error handler, which Xlib calls first: only Xlib's frames of that open lie between,
// and the half-made display they leave is never touched again.
struct OpenOnThisThread {
    bool running = false;
    std::jmp_buf back;
    Display* lostDisplay = nullptr;
};
thread_local OpenOnThisThread tOpening;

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
    // Not registered yet, on the thread that opens it: the display this thread is opening.
    if (tOpening.running) {
        tOpening.lostDisplay = display;
        std::longjmp(tOpening.back, 1);
    }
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

void onBrokenPipe(int) {}

// A write to a server that went away raises SIGPIPE, whose default ends the process before the
// I/O error handler above hears of the loss. Unless the program chose its own disposition, the
// signal is caught and dropped: the write fails with EPIPE and the connection is marked lost as on
// a failed read. Caught rather than ignored, so that programs started from here get the default.
void survivePipeSignals() {
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
        return;
    struct sigaction dropped {};
    dropped.sa_handler = onBrokenPipe;
    sigemptyset(&dropped.sa_mask);
    dropped.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &dropped, nullptr);
}

void installHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        XInitThreads();
        survivePipeSignals();
        GPreviousError = XSetErrorHandler(onXError);
        GPreviousIOError = XSetIOErrorHandler(onXIOError);
    });
}

// XOpenDisplay; nullptr, with the half-made display in *lostDisplay, when the server went away
// during the open's own requests. Nothing with a destructor may live in this frame across the
// jump, and what the jump must find is kept outside the frame.
Display* openSurvivingLoss(const char* name, Display** lostDisplay) {
    Display* volatile display = nullptr;
    tOpening.lostDisplay = nullptr;
    tOpening.running = true;
    if (setjmp(tOpening.back) == 0) {
        display = XOpenDisplay(name);
        // RandR's first use on a connection asks the server for the extension and records its
        // event numbers for the process; a server lost during that question leaves garbage
        // numbers behind that corrupt the next connection's set-up. Asked here, a loss there
        // falls back to this open like any other and the connection is never used.
        if (display) {
            int eventBase = 0, errorBase = 0;
            XRRQueryExtension(display, &eventBase, &errorBase);
        }
    }
    tOpening.running = false;
    *lostDisplay = tOpening.lostDisplay;
    return *lostDisplay ? nullptr : display;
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
    Display* lostDisplay = nullptr;
    Display* display = openSurvivingLoss(displayName.empty() ? nullptr : displayName.c_str(), &lostDisplay);
    if (lostDisplay) {
        // The owner hears of the loss as of any other; the half-made display is kept, not closed.
        if (lost)
            *lost = true;
        if (onLost)
            onLost(lostDisplay, context);
        keepLostDisplay(lostDisplay);
        return nullptr;
    }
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
