#include "platform/desktop_session.h"
#include "tests/support/spawned_child.h"
#include "tests/support/x_command.h"
#include "tests/support/xvfb_display.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
// Xlib last: its macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

class DesktopSessionTest : public ::testing::Test {
protected:
    XvfbDisplay display{1920, 1080};
    void SetUp() override { ASSERT_TRUE(display.started()); }
};

// What a window manager leaves on the root window: a check window naming itself.
void ActAsWindowManager(Display* x) {
    const Window check = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    const Atom property = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    XChangeProperty(x, DefaultRootWindow(x), property, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&check), 1);
    XChangeProperty(x, check, property, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&check), 1);
    XSync(x, False);
}

TEST_F(DesktopSessionTest, SeesTheDisplayAndItsShell) {
    const auto session = IDesktopSession::create(display.name());
    EXPECT_TRUE(session->foregroundWindowReadable());
    EXPECT_FALSE(session->desktopShellRunning());
    Display* x = XOpenDisplay(display.name().toLocal8Bit().constData());
    ASSERT_NE(x, nullptr);
    ActAsWindowManager(x);
    EXPECT_TRUE(session->desktopShellRunning());
    XCloseDisplay(x);  // the check window goes with the connection
    EXPECT_FALSE(session->desktopShellRunning());

    const auto missing = IDesktopSession::create(QStringLiteral(":9999"));
    EXPECT_FALSE(missing->foregroundWindowReadable());
    EXPECT_FALSE(missing->desktopShellRunning());
    EXPECT_TRUE(missing->monitors().isEmpty());
}

TEST_F(DesktopSessionTest, FindsAProcessInItsSession) {
    // A program name no other test runs: tests in parallel run their own programs on the
    // neighbouring displays, and a plain "sleep" of theirs would be found in the other session.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString name = QStringLiteral("session_probe_%1").arg(QCoreApplication::applicationPid());
    const QString program = folder.filePath(name);
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/sleep"), program));
    SpawnedChild sleeper(program, {QStringLiteral("60")}, display.name().toLocal8Bit());  // killed when it goes
    ASSERT_TRUE(sleeper.started());
    const uint32_t sessionId = uint32_t(display.number()) + 1;
    const auto session = IDesktopSession::create(display.name());
    EXPECT_TRUE(session->isProcessRunningInSession(name.toUpper(), sessionId));
    EXPECT_TRUE(session->isProcessRunningInSession(program, sessionId));
    EXPECT_FALSE(session->isProcessRunningInSession(name, sessionId + 1));
    EXPECT_FALSE(session->isProcessRunningInSession(QStringLiteral("no-such-program"), sessionId));
}

TEST_F(DesktopSessionTest, ListsTheMonitorsInXRandROrder) {
    const auto session = IDesktopSession::create(display.name());
    EXPECT_EQ(session->monitors(), QList<QRect>({QRect(0, 0, 1920, 1080)}));
    ASSERT_TRUE(RunXCommand(display.name(), QStringLiteral("xrandr"),
                            {"--setmonitor", "left", "960/254x1080/286+0+0", "none"}));
    ASSERT_TRUE(RunXCommand(display.name(), QStringLiteral("xrandr"),
                            {"--setmonitor", "right", "960/254x1080/286+960+0", "none"}));
    const QList<QRect> monitors = session->monitors();
    EXPECT_TRUE(monitors.contains(QRect(0, 0, 960, 1080)));
    EXPECT_TRUE(monitors.contains(QRect(960, 0, 960, 1080)));
}

TEST(DesktopSession, AForwardedDisplayIsRemote) {
    if (!qEnvironmentVariable("XRDP_SESSION").isEmpty())
        GTEST_SKIP() << "runs inside a remote-desktop session";
    EXPECT_TRUE(IDesktopSession::create(QStringLiteral("localhost:10.0"))->isRemoteSession());
    EXPECT_FALSE(IDesktopSession::create(QStringLiteral(":3"))->isRemoteSession());
    EXPECT_FALSE(IDesktopSession::create(QStringLiteral("unix:3"))->isRemoteSession());
}

}  // namespace
