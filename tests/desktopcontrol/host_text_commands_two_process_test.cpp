// A controller's text commands to a host in another process, over the real library on loopback:
// the helper's session component streams a display of two monitors, each painted its own colour,
// and answers from what the display really is: the screen information, the switch of the
// streamed monitor, and the text on the display's clipboard.

#include "foundation/string_utils.h"
#include "tests/support/two_client_harness.h"
#include "tests/support/x_command.h"
#include "tests/support/x_screen_painter.h"
#include "tests/support/xvfb_display.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace two_clients;

const std::string Red = " 192 0 0";   // the painted colours as remote_frame_summary.h reports them
const std::string Blue = " 0 0 192";

class TextCommandsBetweenProcesses : public ::testing::Test, public TwoClientHarness {
protected:
    void SetUp() override {
        ASSERT_TRUE(Xvfb.started());
        // Two monitors side by side: a wide one on the left, a square one on the right.
        for (const char* monitor : {"left 1280/339x720/191+0+0 none", "right 720/191x720/191+1280+0 none"})
            ASSERT_TRUE(RunXCommand(Xvfb.name(), QStringLiteral("xrandr"),
                                    QStringList{QStringLiteral("--setmonitor")} + QString::fromLatin1(monitor).split(' ')));
        ASSERT_TRUE(Painter.opened());
        Painter.fill(0, 0, 1280, 720, 230, 30, 30);
        Painter.fill(1280, 0, 720, 720, 30, 30, 230);
        ASSERT_TRUE(Logs.isValid());
        ASSERT_TRUE(StartHarness(QStringLiteral(ZR_TEXT_COMMANDS_HOST_PEER_HELPER),
                                 {{"DISPLAY", Xvfb.name().toStdString()},
                                  {"QT_QPA_PLATFORM", "xcb"},
                                  {"ZR_HOST_LOG_FOLDER", Logs.path().toStdString()}}));
        Host = ConnectToHost(0);
        ASSERT_TRUE(Host);
        ASSERT_TRUE(FrameShows(Red));
    }
    void TearDown() override {
        Host.reset();
        EXPECT_EQ(StopHarness(), "");
    }

    bool FrameShows(const std::string& colour) {
        return PumpUntil([&] {
            for (const QByteArray& frame : Payloads("frame"))
                if (frame.endsWith(QByteArray::fromStdString(colour)))
                    return true;
            return false;
        });
    }
    // A text from the host that begins with Start.
    bool Arrives(const QString& start) {
        return PumpUntil([&] {
            for (const QByteArray& received : Payloads("Data"))
                if (QString::fromUtf8(received).startsWith(start))
                    return true;
            return false;
        });
    }

    XvfbDisplay Xvfb{2000, 720};
    XScreenPainter Painter{Xvfb.name()};
    QTemporaryDir Logs;
    std::shared_ptr<TPeer> Host;
};

TEST_F(TextCommandsBetweenProcesses, TheScreenAnswerAndTheMonitorSwitchFollowTheRealDisplay) {
    ASSERT_TRUE(Host->SendDataToPeer(QStringLiteral("|Req|Screen|")));
    // Not a remote session; the display's own output may count as a monitor beside the two.
    EXPECT_TRUE(Arrives(QStringLiteral("|Info|Screen|1280|720|1|0|")));

    const size_t from = HelperLines.size();
    ASSERT_TRUE(Host->SendDataToPeer(QStringLiteral("|ChangeActiveMonitor|1|")));
    EXPECT_TRUE(Arrives(QStringLiteral("|CHMon|")));
    EXPECT_EQ(WaitForLine("monitor ", from), "monitor 1");
    EXPECT_TRUE(FrameShows(Blue));

    ASSERT_TRUE(Host->SendDataToPeer(QStringLiteral("|Req|Screen|")));
    EXPECT_TRUE(Arrives(QStringLiteral("|Info|Screen|720|720|1|1|")));
}

TEST_F(TextCommandsBetweenProcesses, TheHostsClipboardTextArrivesIntact) {
    const QString text = QStringLiteral("Grüße 😀");
    const size_t from = HelperLines.size();
    Send("clip " + Base64(text.toUtf8()));
    ASSERT_EQ(WaitForLine("clip ", from), "clip 1");
    ASSERT_TRUE(Host->SendDataToPeer(QStringLiteral("|GetClip|")));
    ASSERT_TRUE(PumpUntil([&] { return !Payloads("CliBoard").empty(); }));
    EXPECT_EQ(Utf16LeBytesToText(Payloads("CliBoard").front()), text);
}

}  // namespace
