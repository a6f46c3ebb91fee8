// The desktop viewer's window on an X server of its own (xcb), its host on another: a window of a
// known colour on the host appears in the viewer's panel, a click in the panel lands on the host's
// probe window at the mapped position, and keys typed into the viewer reach the host. The
// viewer's display is read and driven as a user's would be: its screen's pixels, xdotool (XTEST).

#include "tests/apps/desktopviewer/desktop_viewer_fixture.h"
#include "tests/support/sanitizer_slowdown.h"
#include "tests/support/x_command.h"
#include "tests/support/x_cursor_client.h"
#include "tests/support/x_input_probe.h"
#include "tests/support/x_screen_grab.h"
#include "tests/support/x_screen_painter.h"

#include <QFile>
#include <QImage>
#include <QRect>
#include <optional>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

namespace {

using namespace std::chrono_literals;

constexpr int kHostWidth = 320;
constexpr int kHostHeight = 240;
// The markers the host shows: red in its top-left corner, blue in its bottom-right one.
const QRect kRedMarker(0, 0, 64, 48);
const QRect kBlueMarker(kHostWidth - 64, kHostHeight - 48, 64, 48);


std::optional<QRect> Find(const QImage& screen, QColor colour) { return FindColourBox(screen, colour); }

// The pointer's shape on a display as its server shows it now.
struct ShownCursor {
    int width = 0, height = 0, xHot = 0, yHot = 0;
    QColor centre;
};
std::optional<ShownCursor> CursorOf(const QString& display) {
    Display* x = XOpenDisplay(display.toLocal8Bit().constData());
    if (!x)
        return std::nullopt;
    std::optional<ShownCursor> shown;
    if (XFixesCursorImage* image = XFixesGetCursorImage(x)) {
        const unsigned long centre = image->pixels[(image->height / 2) * image->width + image->width / 2];
        shown = ShownCursor{image->width, image->height, image->xhot, image->yhot,
                            QColor::fromRgba(QRgb(uint32_t(centre)))};
        XFree(image);
    }
    XCloseDisplay(x);
    return shown;
}

// The process id of the topmost mapped window of the display (no window manager: the top-level
// windows are the root's children, bottom first); 0 when it names none.
long TopWindowPid(const QString& display) {
    Display* x = XOpenDisplay(display.toLocal8Bit().constData());
    if (!x)
        return 0;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    long pid = 0;
    const Atom pidAtom = XInternAtom(x, "_NET_WM_PID", False);
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
        for (unsigned i = count; i-- > 0;) {
            XWindowAttributes attributes{};
            if (!XGetWindowAttributes(x, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* value = nullptr;
            if (XGetWindowProperty(x, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                                   &value) == Success &&
                value && items == 1)
                pid = *reinterpret_cast<long*>(value);
            if (value)
                XFree(value);
            break;
        }
        if (children)
            XFree(children);
    }
    XCloseDisplay(x);
    return pid;
}

class DesktopViewerOnScreen : public DesktopViewerFixture {
protected:
    void SetUp() override { StartOnScreen({}); }
    void StartOnScreen(std::map<std::string, std::string> environment) {
        ASSERT_TRUE(ViewerDisplay.started());
        environment["DISPLAY"] = ViewerDisplay.name().toStdString();
        environment["QT_QPA_PLATFORM"] = "xcb";
        StartLink(environment);
    }

    void PaintMarkers(XScreenPainter& painter) {
        painter.fill(kRedMarker.x(), kRedMarker.y(), kRedMarker.width(), kRedMarker.height(), 255, 0, 0);
        painter.fill(kBlueMarker.x(), kBlueMarker.y(), kBlueMarker.width(), kBlueMarker.height(), 0, 0, 255);
    }
    // Waits until both markers show in the viewer's screen; the host's screen as the viewer
    // shows it then.
    std::optional<QRect> ShownHostScreen() {
        std::optional<QRect> shown;
        Link->PumpUntil(
            [&] {
                const QImage screen = GrabXScreen(ViewerDisplay.name());
                const std::optional<QRect> red = Find(screen, Qt::red);
                const std::optional<QRect> blue = Find(screen, Qt::blue);
                if (red && blue && blue->left() > red->right())
                    shown = QRect(red->topLeft(), blue->bottomRight());
                return shown.has_value();
            },
            60s);
        return shown;
    }
    // Paints the markers on the host, connects, and waits until they show: the host's screen as
    // the viewer shows it, nothing when it never did.
    std::optional<QRect> ConnectShowingMarkers(XScreenPainter& painter) {
        if (!painter.opened())
            return std::nullopt;
        PaintMarkers(painter);
        Connect();
        return HasFatalFailure() ? std::nullopt : ShownHostScreen();
    }
    // A host position as the viewer's screen shows it.
    static QPoint OnViewer(const QRect& shown, QPoint host) {
        return {shown.left() + host.x() * shown.width() / kHostWidth, shown.top() + host.y() * shown.height() / kHostHeight};
    }
    bool Xdotool(const QStringList& arguments) { return RunXCommand(ViewerDisplay.name(), QStringLiteral("xdotool"), arguments); }

    XvfbDisplay ViewerDisplay{1024, 768};
};

TEST_F(DesktopViewerOnScreen, ShowsTheHostAndSendsItClicksAndKeys) {
    XInputProbe probe(HostDisplay.name(), kHostWidth, kHostHeight);  // under the markers
    ASSERT_TRUE(probe.opened());
    XScreenPainter painter(HostDisplay.name());
    const std::optional<QRect> shown = ConnectShowingMarkers(painter);
    ASSERT_TRUE(shown) << "the host's markers never showed in the viewer";

    const QPoint target(200, 100);  // on the probe, clear of the markers
    const QPoint click = OnViewer(*shown, target);
    ASSERT_TRUE(Xdotool({QStringLiteral("mousemove"), QString::number(click.x()), QString::number(click.y()),
                         QStringLiteral("click"), QStringLiteral("1")}));
    std::optional<XProbeEvent> down;
    ASSERT_TRUE(Link->PumpUntil([&] {
        for (const XProbeEvent& event : probe.Events())
            if (event.Kind == XProbeEvent::TKind::ButtonDown)
                down = event;
        return down.has_value();
    })) << "no click reached the host";
    EXPECT_EQ(down->Button, 1u);
    EXPECT_NEAR(down->RootX, target.x(), 3);
    EXPECT_NEAR(down->RootY, target.y(), 3);

    ASSERT_TRUE(Xdotool({QStringLiteral("type"), QStringLiteral("zr71")}));
    EXPECT_TRUE(Link->PumpUntil([&] { return probe.TypedCharacters() == U"zr71"; }))
        << "typed on the host: " << QString::fromStdU32String(probe.TypedCharacters()).toStdString();
}

// The host's pointer shape shows as the viewer's own cursor while the mouse moves over the
// host's picture, whether or not a frame comes with it: a custom shape of the host (a green
// 32x32 square with its hot spot at 3,4) becomes the viewer's cursor.
TEST_F(DesktopViewerOnScreen, ShowsTheHostsPointerShape) {
    XScreenPainter painter(HostDisplay.name());
    const std::optional<QRect> shown = ConnectShowingMarkers(painter);
    ASSERT_TRUE(shown) << "the host's markers never showed in the viewer";

    XCursorClient shapes(HostDisplay.name());
    ASSERT_TRUE(shapes.opened());
    shapes.showImage(32, 32, 3, 4, std::vector<uint32_t>(32 * 32, 0xFF00FF00u));
    // The mouse keeps moving over the picture, as a user's does; the host's pointer follows it.
    int step = 0;
    std::optional<ShownCursor> seen;
    const bool custom = Link->PumpUntil(
        [&] {
            const QPoint at = OnViewer(*shown, QPoint(150 + (++step % 2) * 8, 120));
            Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
            seen = CursorOf(ViewerDisplay.name());
            return seen && seen->width == 32 && seen->height == 32 && seen->xHot == 3 && seen->yHot == 4 &&
                   seen->centre.green() > 200 && seen->centre.red() < 50 && seen->centre.blue() < 50;
        },
        60s);
    EXPECT_TRUE(custom) << "the viewer's cursor: "
                        << (seen ? QStringLiteral("%1x%2 hot %3,%4 centre %5")
                                       .arg(seen->width)
                                       .arg(seen->height)
                                       .arg(seen->xHot)
                                       .arg(seen->yHot)
                                       .arg(seen->centre.name(QColor::HexArgb))
                                       .toStdString()
                                 : std::string("none"));
}

// "GOFOGRD" brings the viewer's window above the windows of its display.
TEST_F(DesktopViewerOnScreen, ComesToTheFront) {
    const long viewer = Link->ViewerPid();
    ASSERT_TRUE(Link->PumpUntil([&] { return TopWindowPid(ViewerDisplay.name()) == viewer; }))
        << "the viewer's window never showed";
    XScreenPainter cover(ViewerDisplay.name());
    ASSERT_TRUE(cover.opened());
    cover.fill(0, 0, 1024, 768, 0, 0, 0);
    ASSERT_NE(TopWindowPid(ViewerDisplay.name()), viewer);
    Link->SendToViewer(QStringLiteral(R"({"command":"GOFOGRD"})"));
    EXPECT_TRUE(Link->PumpUntil([&] { return TopWindowPid(ViewerDisplay.name()) == viewer; }))
        << "the viewer's window stayed under the cover";
}

// The host is killed and started again: the viewer's watchdog asks the main program to send the
// host "init" again ("Answer"), the host's new offer replaces the lost peer, and the picture, now
// with a green window, shows again.
class DesktopViewerReconnecting : public DesktopViewerOnScreen {
protected:
    // The viewer's watchdog waits seconds between its steps: its clock runs ten times faster. Not
    // as fast in a sanitizer build: the same clock also times how long a picture may be missing
    // (6 s, then the viewer reconnects), and a slowed host missed it at every connection.
    void SetUp() override {
        StartOnScreen({{"ZR_VIEWER_CLOCK_RATE", kSanitizerSlowdown > 1 ? "2" : "10"}});
    }
};

TEST_F(DesktopViewerReconnecting, ReconnectsToAKilledAndRestartedHost) {
    XScreenPainter painter(HostDisplay.name());
    ASSERT_TRUE(ConnectShowingMarkers(painter));

    Link->KillHost();
    const int before = int(Link->ViewerLines().size());
    painter.fill(120, 90, 80, 60, 0, 255, 0);
    ASSERT_TRUE(Link->StartHost());
    ASSERT_TRUE(Link->WaitForRequest(QStringLiteral("Answer"), before, 60s));
    const auto answer = *Link->ViewerRequest(QStringLiteral("Answer"), before);
    EXPECT_EQ(answer.at(QStringLiteral("id")), QStringLiteral("222222222"));
    EXPECT_EQ(answer.at(QStringLiteral("VideoQuality")), QStringLiteral("VQ_Medium"));
    ASSERT_TRUE(Link->WaitForRequest(QStringLiteral("CONTOHOST"), before, 60s));
    EXPECT_TRUE(Link->PumpUntil([&] { return Find(GrabXScreen(ViewerDisplay.name()), Qt::green).has_value(); }, 60s))
        << "the restarted host's picture never showed";
}

}  // namespace
