#include "tests/support/x_input_probe.h"

#include <poll.h>
#include <xkbcommon/xkbcommon.h>
// Xlib last: its macros clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

XInputProbe::XInputProbe(const QString& display, int width, int height) {
    XInitThreads();  // the probe reads on a thread of its own beside the test's connections
    FDisplay = XOpenDisplay(display.toLocal8Bit().constData());
    if (!FDisplay)
        return;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    FWindow = XCreateWindow(FDisplay, DefaultRootWindow(FDisplay), 0, 0, unsigned(width), unsigned(height), 0,
                            CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(FDisplay, FWindow);
    XSync(FDisplay, False);
    XSetInputFocus(FDisplay, FWindow, RevertToPointerRoot, CurrentTime);
    XSync(FDisplay, False);
    FThread = std::thread([this] { Run(); });
}

XInputProbe::~XInputProbe() {
    FStop.store(true);
    if (FThread.joinable())
        FThread.join();
    if (FDisplay)
        XCloseDisplay(FDisplay);
}

void XInputProbe::Run() {
    while (!FStop.load()) {
        if (XPending(FDisplay) == 0) {
            pollfd waiting{ConnectionNumber(FDisplay), POLLIN, 0};
            ::poll(&waiting, 1, 20);
            continue;
        }
        XEvent event;
        XNextEvent(FDisplay, &event);
        XProbeEvent seen{};
        switch (event.type) {
        case MappingNotify:
            XRefreshKeyboardMapping(&event.xmapping);
            continue;
        case KeyPress:
        case KeyRelease: {
            seen.Kind = event.type == KeyPress ? XProbeEvent::TKind::KeyDown : XProbeEvent::TKind::KeyUp;
            seen.Keycode = event.xkey.keycode;
            seen.State = event.xkey.state;
            unsigned int consumed = 0;
            KeySym keysym = NoSymbol;
            XkbLookupKeySym(FDisplay, KeyCode(event.xkey.keycode), event.xkey.state, &consumed, &keysym);
            seen.Keysym = keysym;
            seen.Character = xkb_keysym_to_utf32(uint32_t(keysym));
            break;
        }
        case ButtonPress:
        case ButtonRelease:
            seen.Kind = event.type == ButtonPress ? XProbeEvent::TKind::ButtonDown : XProbeEvent::TKind::ButtonUp;
            seen.Button = event.xbutton.button;
            seen.State = event.xbutton.state;
            seen.RootX = event.xbutton.x_root;
            seen.RootY = event.xbutton.y_root;
            break;
        case MotionNotify:
            seen.Kind = XProbeEvent::TKind::Motion;
            seen.State = event.xmotion.state;
            seen.RootX = event.xmotion.x_root;
            seen.RootY = event.xmotion.y_root;
            break;
        default:
            continue;
        }
        std::lock_guard lock(FLock);
        FEvents.push_back(seen);
    }
}

std::vector<XProbeEvent> XInputProbe::Events() const {
    std::lock_guard lock(FLock);
    return FEvents;
}

void XInputProbe::Clear() {
    std::lock_guard lock(FLock);
    FEvents.clear();
}

bool XInputProbe::WaitFor(const std::function<bool(const std::vector<XProbeEvent>&)>& Done,
                          std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (Done(Events()))
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::u32string XInputProbe::TypedCharacters() const {
    std::u32string text;
    for (const XProbeEvent& e : Events())
        if (e.Kind == XProbeEvent::TKind::KeyDown && e.Character != 0)
            text.push_back(e.Character);
    return text;
}

std::vector<unsigned long> XInputProbe::PressedKeysyms() const {
    std::vector<unsigned long> keysyms;
    for (const XProbeEvent& e : Events())
        if (e.Kind == XProbeEvent::TKind::KeyDown)
            keysyms.push_back(e.Keysym);
    return keysyms;
}
