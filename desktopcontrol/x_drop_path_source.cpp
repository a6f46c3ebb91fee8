#include "desktopcontrol/x_drop_path_source.h"

#include "foundation/exception_text.h"
#include "foundation/program_log.h"
#include "platform/clock.h"
#include "platform/x_guarded_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>

namespace {

// A window manager may wrap the window under the pointer in frames; the walk down stops here.
constexpr int DeepestWindowLevel = 10;
// As on the system this behaves like: the drop settles before the target is read.
constexpr auto SettleTime = std::chrono::milliseconds(100);

bool DeclaresDesktop(Display* display, Window window) {
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom desktop = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    bool isDesktop = false;
    if (XGetWindowProperty(display, window, type, 0, 16, False, XA_ATOM, &actualType, &format, &count, &remaining,
                           &data) == Success &&
        data && actualType == XA_ATOM && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i)
            isDesktop = isDesktop || atoms[i] == desktop;
    }
    if (data)
        XFree(data);
    return isDesktop;
}

struct GuardedConnection {
    explicit GuardedConnection(const std::string& name) : display(OpenGuardedXDisplay(name, &lost)) {}
    ~GuardedConnection() {
        if (display)
            CloseGuardedXDisplay(display);
    }
    std::atomic<bool> lost{false};
    Display* display;
};

}  // namespace

XDropPathSource::XDropPathSource(std::string DisplayName) : FDisplayName(std::move(DisplayName)) {}

void XDropPathSource::SetDesktopPath(const QString& Path) {
    std::lock_guard guard(FLock);
    FDesktopPath = Path;
}

void XDropPathSource::SetOnData(TOnData OnData) {
    std::lock_guard guard(FLock);
    FOnData = std::move(OnData);
}

void XDropPathSource::MouseTrapCB() {
    FDetections.post([this] { Detect(); });
}

QStringList XDropPathSource::LastPaths() const {
    std::lock_guard guard(FLock);
    return FPath;
}

// The root window, or any window on the way down to the one under the pointer that declares
// itself the desktop, makes the desktop the target.
XDropPathSource::TTarget XDropPathSource::ClassifyTargetUnderCursor() const {
    GuardedConnection connection(FDisplayName);
    Display* display = connection.display;
    if (!display)
        return NoTarget;
    Window window = DefaultRootWindow(display);
    for (int level = 0; level < DeepestWindowLevel; ++level) {
        Window root = None, child = None;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        if (!XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &mask) || connection.lost)
            return NoTarget;
        if (child == None)
            return level == 0 ? QueryIsDesktop : QueryIsExplorer;
        if (DeclaresDesktop(display, child))
            return QueryIsDesktop;
        if (connection.lost)
            return NoTarget;
        window = child;
    }
    return QueryIsExplorer;
}

void XDropPathSource::Detect() {
    try {
        const TTarget target = ClassifyTargetUnderCursor();
        {
            std::lock_guard guard(FLock);
            FPath.clear();
        }
        Clock::sleepFor(SettleTime);
        QStringList found;
        TOnData onData;
        {
            std::lock_guard guard(FLock);
            // No selection can be read on X: the desktop gives its folder, a file manager nothing.
            if (target == QueryIsDesktop && !FDesktopPath.isEmpty())
                FPath << FDesktopPath;
            found = FPath;
            onData = FOnData;
        }
        if (onData && !found.isEmpty())
            onData(found);
    } catch (...) {
        // The detection ends with what it has; the next one starts afresh.
        GF_WriteLog(QStringLiteral("[XDropPathSource.Detect] EX ") + CurrentExceptionText(), true);
    }
}
