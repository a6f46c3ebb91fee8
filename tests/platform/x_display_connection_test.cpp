#include "platform/linux/x_display_connection.h"

#include "platform/desktop_attachment.h"
#include "platform/desktop_session.h"
#include "platform/x_monitor_list.h"
#include "tests/support/platform_log_capture.h"
#include "tests/support/x_server_cutter.h"
#include "tests/support/xvfb_display.h"

#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>

namespace {

constexpr uint8_t GetProperty = 20;
constexpr uint8_t GetInputFocus = 43;

// Xlib's own handlers would end this test program with exit(1) in each case below; passing means
// the process lived through the loss and the query reported failure.
TEST(XDisplayConnectionTest, AServerKilledBetweenTwoQueriesFailsTheSecondAndIsLogged) {
    PlatformLogCapture log;
    XvfbDisplay xvfb(320, 240);
    ASSERT_TRUE(xvfb.started());
    XDisplayConnection connection(xvfb.name());
    ASSERT_TRUE(connection.answers());

    xvfb.kill();
    Window focus = None;
    int revert = 0;
    XGetInputFocus(connection.get(), &focus, &revert);
    EXPECT_TRUE(connection.lost());
    EXPECT_FALSE(connection.answers());
    EXPECT_TRUE(log.text().contains(QStringLiteral("[XDisplayConnection] the X server of display \"%1\" went away")
                                        .arg(xvfb.name())))
        << log.text().toStdString();
}

// A write that finds the server gone raises SIGPIPE; whether Xlib's read notices the loss first is
// a matter of timing (a program injecting input died of it). The signal reaching the process at
// such a moment is survived, and the next request reports the loss.
TEST(XDisplayConnectionTest, APipeSignalFromAServerThatWentAwayIsSurvived) {
    XvfbDisplay xvfb(320, 240);
    ASSERT_TRUE(xvfb.started());
    XDisplayConnection connection(xvfb.name());
    ASSERT_TRUE(connection.answers());
    xvfb.kill();
    ASSERT_EQ(::raise(SIGPIPE), 0);
    EXPECT_FALSE(connection.answers());
}

// XOpenDisplay makes requests of its own before it hands the connection over (the resource
// database on the root window, then XKB): a server lost there fails the open. The process can
// still open connections afterwards: the abandoned open left no lock of Xlib's held.
TEST(XDisplayConnectionTest, AServerKilledWhileTheConnectionOpensFailsTheOpenAndIsLogged) {
    const struct {
        const char* during;
        XServerCutter::Trigger trigger;
    } cases[] = {
        {"the resource database read", XServerCutter::onOpcode(GetProperty)},
        {"the XKB set-up", XServerCutter::onExtensionQuery("XKEYBOARD")},
    };
    for (const auto& open : cases) {
        SCOPED_TRACE(open.during);
        PlatformLogCapture log;
        XvfbDisplay xvfb(320, 240);
        ASSERT_TRUE(xvfb.started());
        XServerCutter cutter(xvfb, open.trigger);
        ASSERT_TRUE(cutter.listening());

        XDisplayConnection connection(cutter.displayName());
        EXPECT_TRUE(cutter.serverKilled());
        EXPECT_EQ(connection.get(), nullptr);
        EXPECT_TRUE(connection.lost());
        EXPECT_TRUE(log.text().contains(QStringLiteral("[XDisplayConnection] the X server of display \"%1\" went away")
                                            .arg(cutter.displayName())))
            << log.text().toStdString();

        XvfbDisplay next(320, 240);
        ASSERT_TRUE(next.started());
        EXPECT_TRUE(XDisplayConnection(next.name()).answers());
    }
}

TEST(XDisplayConnectionTest, AServerKilledDuringTheMonitorQueryGivesNoMonitors) {
    PlatformLogCapture log;
    XvfbDisplay xvfb(320, 240);
    ASSERT_TRUE(xvfb.started());
    XServerCutter cutter(xvfb, XServerCutter::onExtensionQuery("RANDR"));
    ASSERT_TRUE(cutter.listening());

    EXPECT_TRUE(IDesktopSession::create(cutter.displayName())->monitors().isEmpty());
    EXPECT_TRUE(cutter.serverKilled());
    EXPECT_TRUE(log.text().contains(QStringLiteral("went away"))) << log.text().toStdString();
}

// The query by display name opens a connection of its own; the native real-time library lists
// monitors this way while it captures, so a server lost at that moment must not end the process.
TEST(XDisplayConnectionTest, AServerKilledDuringAMonitorQueryByNameGivesNoMonitors) {
    XvfbDisplay xvfb(320, 240);
    ASSERT_TRUE(xvfb.started());
    XServerCutter cutter(xvfb, XServerCutter::onExtensionQuery("RANDR"));
    ASSERT_TRUE(cutter.listening());

    EXPECT_TRUE(ListXMonitors(cutter.displayName().toStdString()).empty());
    EXPECT_TRUE(cutter.serverKilled());
}

TEST(XDisplayConnectionTest, AServerKilledDuringTheAttachmentProbeLeavesTheDisplayAlone) {
    PlatformLogCapture log;
    XvfbDisplay xvfb(320, 240);
    ASSERT_TRUE(xvfb.started());
    XServerCutter cutter(xvfb, XServerCutter::onOpcode(GetInputFocus));
    ASSERT_TRUE(cutter.listening());
    const QByteArray savedDisplay = qgetenv("DISPLAY");
    QTemporaryDir noLocalServers;
    DesktopAttachment::SetXSocketFolder(noLocalServers.path());
    qputenv("DISPLAY", cutter.displayName().toLocal8Bit());

    DesktopAttachment::AttachToInteractiveWindowStation();
    EXPECT_TRUE(cutter.serverKilled());
    EXPECT_EQ(DesktopAttachment::ProcessDisplayName(), cutter.displayName());
    EXPECT_TRUE(log.text().contains(QStringLiteral("[XServerProbe] the X server of display \"%1\" went away")
                                        .arg(cutter.displayName())))
        << log.text().toStdString();

    DesktopAttachment::SetXSocketFolder(QString());
    qputenv("DISPLAY", savedDisplay);
}

}  // namespace
