#include "ui/foreground_window.h"

#include "foundation/program_log.h"
#include "platform/x_guarded_display.h"

#include <X11/Xlib.h>
#include <atomic>

bool RaiseXWindowById(uint64_t windowId) {
    const QString id = QString::number(windowId);
    std::atomic<bool> lost{false};
    Display* display = OpenGuardedXDisplay(std::string(), &lost);
    if (!display) {
        GF_WriteLog(QStringLiteral("[SetAppInForeground] no X display for ") + id, false);
        return false;
    }
    XWindowAttributes attributes{};
    // On the guarded connection an unknown window only makes this request fail.
    const bool known = windowId != 0 && XGetWindowAttributes(display, Window(windowId), &attributes) != 0 && !lost;
    if (known) {
        XMapRaised(display, Window(windowId));
        XSetInputFocus(display, Window(windowId), RevertToParent, CurrentTime);
        XSync(display, False);
    } else {
        GF_WriteLog(QStringLiteral("[SetAppInForeground] unknown window ") + id, false);
    }
    const bool raised = known && !lost;
    CloseGuardedXDisplay(display);
    return raised;
}
