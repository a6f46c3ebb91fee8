#include "platform/linux/x_server_probe.h"

#include "platform/platform_log.h"

#include <xcb/xcb.h>

#include <cstdlib>

XServerProbe::~XServerProbe() { disconnect(); }

void XServerProbe::disconnect() {
    if (FConnection)
        xcb_disconnect(FConnection);
    FConnection = nullptr;
}

bool XServerProbe::answers(const QString& display) {
    if (display.isEmpty())
        return false;
    if (display != FDisplay) {
        disconnect();
        FDisplay = display;
    }
    if (!FConnection) {
        FConnection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(FConnection)) {
            disconnect();
            return false;
        }
    }
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr);
    const bool answered = reply != nullptr;
    std::free(reply);
    if (!answered) {
        PlatformLog::write(QStringLiteral("[XServerProbe] the X server of display \"%1\" went away").arg(display), true);
        disconnect();
    }
    return answered;
}
