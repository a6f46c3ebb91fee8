#include "tests/support/xvfb_test_modes.h"

#include "platform/x_guarded_display.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>

QSize CurrentScreenSize(const QString& display) {
    Display* connection = OpenGuardedXDisplay(display.toStdString());
    if (!connection)
        return {};
    const QSize size(DisplayWidth(connection, DefaultScreen(connection)),
                     DisplayHeight(connection, DefaultScreen(connection)));
    CloseGuardedXDisplay(connection);
    return size;
}
