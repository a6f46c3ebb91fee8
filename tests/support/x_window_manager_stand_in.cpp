#include "tests/support/x_window_manager_stand_in.h"

#include "platform/x_guarded_display.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

XWindowManagerStandIn::XWindowManagerStandIn(const QString& display)
    : FDisplay(OpenGuardedXDisplay(display.toStdString())) {
    if (!FDisplay)
        return;
    const Window root = DefaultRootWindow(FDisplay);
    const Window check = XCreateSimpleWindow(FDisplay, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom property = XInternAtom(FDisplay, "_NET_SUPPORTING_WM_CHECK", False);
    const auto* value = reinterpret_cast<const unsigned char*>(&check);
    XChangeProperty(FDisplay, root, property, XA_WINDOW, 32, PropModeReplace, value, 1);
    XChangeProperty(FDisplay, check, property, XA_WINDOW, 32, PropModeReplace, value, 1);
    XSync(FDisplay, False);
}

XWindowManagerStandIn::~XWindowManagerStandIn() { CloseGuardedXDisplay(FDisplay); }
