#include "platform/linux/x_display_connection.h"

#include "platform/platform_log.h"
#include "platform/x_guarded_display.h"

#include <X11/Xlib.h>

XDisplayConnection::XDisplayConnection(const QString& name)
    : FName(name),
      FDisplay(OpenGuardedXDisplay(name.toLocal8Bit().toStdString(), &FLost, &XDisplayConnection::onConnectionLost)) {}

XDisplayConnection::~XDisplayConnection() { CloseGuardedXDisplay(FDisplay); }

bool XDisplayConnection::answers() {
    if (!FDisplay || lost())
        return false;
    XSync(FDisplay, False);
    return !lost();
}

void XDisplayConnection::onConnectionLost(_XDisplay* display, void*) {
    PlatformLog::write(QStringLiteral("[XDisplayConnection] the X server of display \"%1\" went away; its queries fail")
                           .arg(QString::fromLocal8Bit(DisplayString(display))),
                       true);
}
