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
    int opcode = 0, errorBase = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (XkbQueryExtension(FDisplay, &opcode, &FXkbEventBase, &errorBase, &major, &minor))
        XkbSelectEvents(FDisplay, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                        XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
    XSync(FDisplay, False);
    FThread = std::thread([this] { Run(); });
}

XInputProbe::~XInputProbe() {
    FStop.store(true);
    if (FThread.joinable())
        FThread.join();
    if (FKeymap)
        XkbFreeKeyboard(FKeymap, 0, True);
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
        if (event.type == MappingNotify || event.type == FXkbEventBase) {
            FKeymapStale = true;
            continue;
        }
        XProbeEvent seen{};
        switch (event.type) {
        case KeyPress:
        case KeyRelease: {
            seen.Kind = event.type == KeyPress ? XProbeEvent::TKind::KeyDown : XProbeEvent::TKind::KeyUp;
            seen.Keycode = event.xkey.keycode;
            seen.State = event.xkey.state;
            seen.Keysym = LookUp(event.xkey.keycode, event.xkey.state);
            seen.Character = xkb_keysym_to_utf32(uint32_t(seen.Keysym));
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

unsigned long XInputProbe::LookUp(unsigned int keycode, unsigned int state) {
    if (FKeymapStale) {
        if (FKeymap)
            XkbFreeKeyboard(FKeymap, 0, True);
        FKeymap = XkbGetMap(FDisplay, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
        FKeymapStale = FKeymap == nullptr;
    }
    unsigned int consumed = 0;
    KeySym keysym = NoSymbol;
    if (FKeymap)
        XkbTranslateKeyCode(FKeymap, KeyCode(keycode), state, &consumed, &keysym);
    return keysym;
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

std::string XInputProbe::Described() const {
    static const char* const kinds[] = {"key-down", "key-up", "button-down", "button-up", "motion"};
    std::string text;
    for (const XProbeEvent& e : Events())
        text += std::string(kinds[int(e.Kind)]) + " keycode " + std::to_string(e.Keycode) + " keysym " +
                std::to_string(e.Keysym) + " state " + std::to_string(e.State) + " button " + std::to_string(e.Button) +
                " at " + std::to_string(e.RootX) + "," + std::to_string(e.RootY) + "\n";
    return text;
}
