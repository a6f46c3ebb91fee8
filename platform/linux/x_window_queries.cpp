#include "platform/linux/x_window_queries.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/scrnsaver.h>

namespace {

Window windowProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Window value = None;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        data && type == XA_WINDOW && format == 32 && count == 1)
        value = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return value;
}

Window activeWindow(Display* display) {
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", True);
    return active == None ? None : windowProperty(display, DefaultRootWindow(display), active);
}

QStringList classNamesOf(Display* display, Window window) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint))
        return {};
    QStringList names{QString::fromLocal8Bit(hint.res_name ? hint.res_name : ""),
                      QString::fromLocal8Bit(hint.res_class ? hint.res_class : "")};
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return names;
}

// The focus may sit on a child of the application's window (or a window manager's frame above
// it): the first window upward that names a class is the application's.
Window namedWindowAbove(Display* display, Window window, QStringList& classNames) {
    const Window root = DefaultRootWindow(display);
    while (window != None && window != root) {
        classNames = classNamesOf(display, window);
        if (!classNames.isEmpty())
            return window;
        Window rootReturn = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count))
            return None;
        if (children)
            XFree(children);
        window = parent;
    }
    return None;
}

}  // namespace

int64_t XIdleMilliseconds(_XDisplay* display) {
    int eventBase = 0, errorBase = 0;
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase))
        return -1;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info)
        return -1;
    const int64_t idle = XScreenSaverQueryInfo(display, DefaultRootWindow(display), info) ? int64_t(info->idle) : -1;
    XFree(info);
    return idle;
}

bool XWindowManagerRunning(_XDisplay* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    const Window manager = windowProperty(display, DefaultRootWindow(display), check);
    return manager != None && windowProperty(display, manager, check) == manager;
}

bool XBringToForeground(_XDisplay* display, uint64_t id) {
    const Window window = static_cast<Window>(id);
    XWindowAttributes attributes{};
    if (window == None || !XGetWindowAttributes(display, window, &attributes))
        return false;
    XMapRaised(display, window);
    XSync(display, False);
    // Without a window manager the map is done now; with one, focusing an unmapped window fails
    // harmlessly (the error is only counted) and the manager focuses it on activation.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    if (XWindowManagerRunning(display)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // source: a pager, which managers obey without focus stealing checks
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }
    XSync(display, False);
    return true;
}

ForegroundWindowFacts XForegroundWindow(_XDisplay* display) {
    ForegroundWindowFacts facts;
    facts.displayOpens = true;
    Window window = activeWindow(display);
    if (window == None) {
        int revert = 0;
        XGetInputFocus(display, &window, &revert);
        if (window == PointerRoot)
            window = None;
    }
    window = namedWindowAbove(display, window, facts.classNames);
    if (window == None)
        return facts;
    facts.window = window;
    XWindowAttributes attributes{};
    facts.viewable = XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    return facts;
}
