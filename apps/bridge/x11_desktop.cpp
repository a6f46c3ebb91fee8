#include "apps/bridge/x11_desktop.h"

#include "foundation/program_log.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <vector>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// A plain Xlib connection: the bridge runs alone in its folder, without the program's shared
// libraries (so without the guarded connections of platform/x_guarded_display.h), and nothing
// else in its process speaks Xlib (Qt draws through xcb). Its errors are trapped around each use.
struct X11Desktop::Connection {
    ::Display* display = nullptr;
    ~Connection() {
        if (display)
            XCloseDisplay(display);
    }
};

namespace {

// Errors of the requests made while it lives are counted instead of ending the program (Xlib's
// default handler exits): a window or pixmap id may name nothing. The previous handler is put
// back when it goes.
class BridgeXErrorTrap {
public:
    explicit BridgeXErrorTrap(::Display* display) : FDisplay(display) {
        XSync(FDisplay, False);
        Errors = 0;
        FPrevious = XSetErrorHandler(&BridgeXErrorTrap::count);
    }
    ~BridgeXErrorTrap() {
        XSync(FDisplay, False);
        XSetErrorHandler(FPrevious);
    }
    // Whether any request so far failed (waits for the server's answers).
    bool failed() {
        XSync(FDisplay, False);
        return Errors != 0;
    }

private:
    static int count(::Display*, XErrorEvent*) {
        ++Errors;
        return 0;
    }
    static inline int Errors = 0;
    ::Display* FDisplay;
    XErrorHandler FPrevious;
};

Atom BridgeAtom(::Display* display, const char* name) { return XInternAtom(display, name, False); }

// The 32-bit items of a window property of that type; empty when it is missing.
std::vector<unsigned long> BridgeLongProperty(::Display* display, Window window, Atom property, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format, &count, &after, &data) ==
            Success &&
        data && actualType == type && format == 32)
        values.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
    if (data)
        XFree(data);
    return values;
}

QString BridgeWindowTitle(::Display* display, Window window) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    QString title;
    if (XGetWindowProperty(display, window, BridgeAtom(display, "_NET_WM_NAME"), 0, 4096, False,
                           BridgeAtom(display, "UTF8_STRING"), &actualType, &format, &count, &after, &data) == Success &&
        data && format == 8)
        title = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(count));
    if (data)
        XFree(data);
    if (!title.isEmpty())
        return title;
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = QString::fromLocal8Bit(name);
        XFree(name);
    }
    return title;
}

// The client window (the one with WM_STATE) at or below a top-level window, as a window manager
// frames it; a few levels down at most.
Window BridgeClientWindow(::Display* display, Window window, int depth) {
    if (!BridgeLongProperty(display, window, BridgeAtom(display, "WM_STATE"), BridgeAtom(display, "WM_STATE")).empty() ||
        !BridgeWindowTitle(display, window).isEmpty())
        return window;
    if (depth == 0)
        return None;
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = None;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned int i = count; i-- > 0 && found == None;)
            found = BridgeClientWindow(display, children[i], depth - 1);
        if (children)
            XFree(children);
    }
    return found;
}

std::optional<QString> BridgeFolderNamed(const QString& candidate) {
    QString path = candidate.trimmed();
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    if (!QDir::isAbsolutePath(path))
        return std::nullopt;
    const QFileInfo folder(QDir::cleanPath(path));
    if (!folder.isDir() || !folder.isWritable())
        return std::nullopt;
    return folder.absoluteFilePath();
}

}  // namespace

std::unique_ptr<X11Desktop> X11Desktop::open(const QString& displayName) {
    auto connection = std::make_unique<Connection>();
    const QByteArray name = displayName.toLocal8Bit();
    connection->display = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
    if (!connection->display)
        return nullptr;
    return std::unique_ptr<X11Desktop>(new X11Desktop(std::move(connection)));
}

X11Desktop::X11Desktop(std::unique_ptr<Connection> connection) : FConnection(std::move(connection)) {}

X11Desktop::~X11Desktop() = default;

bool X11Desktop::raiseWindow(uint64_t window) {
    ::Display* display = FConnection->display;
    const Window target = Window(window);
    const Window root = DefaultRootWindow(display);
    BridgeXErrorTrap trap(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, target, &attributes) || trap.failed())
        return false;
    // A window manager that follows the extended hints names its check window on the root.
    const Atom check = BridgeAtom(display, "_NET_SUPPORTING_WM_CHECK");
    const std::vector<unsigned long> manager = BridgeLongProperty(display, root, check, XA_WINDOW);
    if (manager.empty()) {
        XMapRaised(display, target);
        XSetInputFocus(display, target, RevertToParent, CurrentTime);
        return !trap.failed();
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = BridgeAtom(display, "_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // source: a pager, acting for the user (no focus-stealing check)
    event.xclient.data.l[1] = CurrentTime;
    event.xclient.data.l[2] = None;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    return !trap.failed();
}

void X11Desktop::hideWallpaper() {
    if (FWallpaperHidden)
        return;
    ::Display* display = FConnection->display;
    const Window root = DefaultRootWindow(display);
    XSetWindowBackground(display, root, BlackPixel(display, DefaultScreen(display)));
    XClearWindow(display, root);
    XFlush(display);
    FWallpaperHidden = true;
}

void X11Desktop::showWallpaper() {
    if (!FWallpaperHidden)
        return;
    ::Display* display = FConnection->display;
    const Window root = DefaultRootWindow(display);
    BridgeXErrorTrap trap(display);
    // Read now, not when hiding: a wallpaper set meanwhile is the one the user wants back.
    const std::vector<unsigned long> published =
        BridgeLongProperty(display, root, BridgeAtom(display, "_XROOTPMAP_ID"), XA_PIXMAP);
    Pixmap wallpaper = published.empty() ? None : Pixmap(published.front());
    if (wallpaper != None) {
        Window pixmapRoot = None;
        int x = 0;
        int y = 0;
        unsigned int width = 0;
        unsigned int height = 0;
        unsigned int border = 0;
        unsigned int depth = 0;
        if (!XGetGeometry(display, wallpaper, &pixmapRoot, &x, &y, &width, &height, &border, &depth) || trap.failed() ||
            int(depth) != DefaultDepth(display, DefaultScreen(display)))
            wallpaper = None;  // its owner went: the server's default is what is left
    }
    // None on the root window is the server's own default background, not "no background".
    XSetWindowBackgroundPixmap(display, root, wallpaper);
    XClearWindow(display, root);
    XFlush(display);
    FWallpaperHidden = false;
}

std::optional<QString> X11Desktop::folderUnderPointer() {
    ::Display* display = FConnection->display;
    const Window root = DefaultRootWindow(display);
    BridgeXErrorTrap trap(display);
    Window pointerRoot = None;
    Window topLevel = None;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned int buttons = 0;
    if (!XQueryPointer(display, root, &pointerRoot, &topLevel, &rootX, &rootY, &x, &y, &buttons) || topLevel == None)
        return std::nullopt;
    const Window client = BridgeClientWindow(display, topLevel, 3);
    if (client == None || trap.failed())
        return std::nullopt;
    const QString title = BridgeWindowTitle(display, client);
    if (std::optional<QString> folder = BridgeFolderNamed(title))
        return folder;
    // "Downloads - /home/u/Downloads - File Manager" and the like.
    for (const QString& part : title.split(QRegularExpression(QStringLiteral("\\s+[-\u2013\u2014]\\s+"))))
        if (std::optional<QString> folder = BridgeFolderNamed(part))
            return folder;
    return std::nullopt;
}
