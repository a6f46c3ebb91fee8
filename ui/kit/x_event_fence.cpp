#include "ui/kit/x_event_fence.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

constexpr char kFenceProperty[] = "_ZANDREX_EVENT_FENCE";

xcb_connection_t* QtXConnection() {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

}  // namespace

XEventFence::XEventFence() : FConnection(QtXConnection()) {
    if (!FConnection || xcb_connection_has_error(FConnection))
        return;
    FAtom = InternAtom(FConnection, kFenceProperty);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
    if (FAtom == XCB_ATOM_NONE || !screen)
        return;
    FWindow = xcb_generate_id(FConnection);
    const uint32_t events[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, FWindow, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, events);
    xcb_flush(FConnection);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

XEventFence::~XEventFence() {
    if (!FWindow)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    xcb_destroy_window(FConnection, FWindow);
    xcb_flush(FConnection);
}

void XEventFence::after(std::function<void()> work) {
    if (!FWindow) {
        work();
        return;
    }
    FWaiting.push_back(std::move(work));
    // An empty append changes nothing but is still reported, after everything sent before it.
    xcb_change_property(FConnection, XCB_PROP_MODE_APPEND, FWindow, FAtom, XCB_ATOM_INTEGER, 32, 0, nullptr);
    xcb_flush(FConnection);
}

bool XEventFence::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || FWaiting.empty())
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    if (change->window != FWindow || change->atom != FAtom)
        return false;
    const std::function<void()> work = std::move(FWaiting.front());
    FWaiting.pop_front();
    work();
    return true;
}
