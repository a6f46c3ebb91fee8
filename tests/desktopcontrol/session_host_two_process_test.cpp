// A host and a controller in two processes over the real library on loopback: the helper's
// session component admits this process's client as a controller and streams a private display;
// this process sees the display and the cursor feed's messages as the host's pointer moves, and
// the host's closing of the call ends the controller and the stream on both sides.

#include "tests/support/scoped_environment.h"
#include "tests/support/two_client_harness.h"
#include "tests/support/x_cursor_client.h"
#include "tests/support/x_input_probe.h"
#include "tests/support/x_command.h"
#include "tests/support/x_screen_painter.h"
#include "tests/support/xvfb_display.h"

#include <algorithm>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace two_clients;

const std::string Red = " 192 0 0";  // the painted colour as remote_frame_summary.h reports it

class HostBetweenProcesses : public ::testing::Test, public TwoClientHarness {
protected:
    void SetUp() override {
        ASSERT_TRUE(Xvfb.started());
        ASSERT_TRUE(Painter.opened());
        Painter.fill(0, 0, 640, 360, 230, 30, 30);
        ASSERT_TRUE(MovePointer(600, 300));
        ASSERT_TRUE(Logs.isValid());
        ASSERT_TRUE(StartHarness(QStringLiteral(ZR_SESSION_HOST_PEER_HELPER),
                                 {{"DISPLAY", Xvfb.name().toStdString()}, {"ZR_HOST_LOG_FOLDER", Logs.path().toStdString()}}));
    }
    void TearDown() override { EXPECT_EQ(StopHarness(), ""); }

    bool MovePointer(int x, int y) {
        return RunXCommand(Xvfb.name(), QStringLiteral("xdotool"), {"mousemove", QString::number(x), QString::number(y)});
    }
    bool FrameShows(const std::string& colour) {
        return PumpUntil([&] {
            for (const QByteArray& frame : Payloads("frame"))
                if (frame.endsWith(QByteArray::fromStdString(colour)))
                    return true;
            return false;
        });
    }
    // A controller connected and seeing the host's screen, with `probe` on the host's display on a
    // US layout and emptied: what the controller's input does from here on. Null on a failure.
    std::shared_ptr<TPeer> ConnectWithProbe(XInputProbe& probe) {
        EXPECT_TRUE(probe.opened());
        RunXCommand(Xvfb.name(), QStringLiteral("setxkbmap"), {QStringLiteral("us")});
        auto peer = ConnectToHost(0);
        if (!probe.opened() || !peer || !FrameShows(Red)) {
            ADD_FAILURE() << "no controller seeing the host's screen";
            return nullptr;
        }
        probe.Clear();
        return peer;
    }
    bool PositionArrives(const QString& prefix, size_t after) {
        return PumpUntil([&] { return ReceivedText(prefix, after); });
    }
    // The helper's answer to "controls": "<registered> <streaming>".
    std::string Controls() {
        const size_t from = HelperLines.size();
        Send("controls");
        const std::string line = WaitForLine("controls ", from);
        return line.empty() ? "none" : line.substr(9);
    }

    XvfbDisplay Xvfb{640, 360};
    XScreenPainter Painter{Xvfb.name()};
    QTemporaryDir Logs;
};

TEST_F(HostBetweenProcesses, TheControllerSeesTheScreenAndThePointerAsItMoves) {
    ASSERT_TRUE(ConnectToHost(0));
    EXPECT_EQ(WaitForLine("added "), "added " + OwnId.toStdString());
    EXPECT_EQ(WaitForLine("streaming "), "streaming 1");
    EXPECT_TRUE(FrameShows(Red));

    // Each move is told once it happened, on the streamed monitor's coordinates.
    const struct {
        int X, Y;
    } moves[] = {{100, 50}, {320, 200}, {5, 355}};
    for (const auto& move : moves) {
        const size_t before = Payloads("Data").size();
        ASSERT_TRUE(MovePointer(move.X, move.Y));
        EXPECT_TRUE(PositionArrives(QStringLiteral("|Mouse|Position|%1|%2|").arg(move.X).arg(move.Y), before))
            << move.X << "," << move.Y;
    }
    EXPECT_EQ(Controls(), "1 1");
}

TEST_F(HostBetweenProcesses, APointerShapeArrivesByItsNameOrWithItsImageFirst) {
    ASSERT_TRUE(ConnectToHost(0));
    ASSERT_TRUE(FrameShows(Red));
    // Shapes set once the connection is up (a shape is told on the pass that sees it change).
    ScopedEnvironment theme("XCURSOR_THEME", "Adwaita");
    ScopedEnvironment size("XCURSOR_SIZE", "32");
    XCursorClient shapes(Xvfb.name());
    ASSERT_TRUE(shapes.opened());

    size_t before = Payloads("Data").size();
    ASSERT_TRUE(shapes.showThemed("hand2"));
    shapes.movePointer(200, 100);
    EXPECT_TRUE(PositionArrives(QStringLiteral("|Mouse|Position|200|100|OCR_HAND|"), before));

    before = Payloads("Data").size();
    const size_t icons = Payloads("CustomScreenIcon").size();
    shapes.showImage(32, 32, 3, 4, std::vector<uint32_t>(32 * 32, 0xFF00FF00u));
    shapes.movePointer(210, 110);
    EXPECT_TRUE(PositionArrives(QStringLiteral("|Mouse|Position|210|110|CUSTOM|"), before));
    ASSERT_TRUE(PumpUntil([&] { return Payloads("CustomScreenIcon").size() > icons; }));
    const QByteArray icon = Payloads("CustomScreenIcon")[icons];
    EXPECT_EQ(icon.left(10), QByteArray("CUSTOM\0\x03\0\x04", 10));
    EXPECT_TRUE(QImage::fromData(icon.mid(10), "PNG").size() == QSize(32, 32));
}

TEST_F(HostBetweenProcesses, TheHostClosingTheCallRemovesTheControllerAndStopsStreaming) {
    const auto peer = ConnectToHost(0);
    ASSERT_TRUE(peer);
    ASSERT_TRUE(FrameShows(Red));
    const size_t from = HelperLines.size();
    Send("reqclose");
    // The controller goes on the feed's next pass: the stream stops, then OnDeleteControl runs on
    // the host's main thread.
    EXPECT_EQ(WaitForLine("streaming ", from), "streaming 0");
    EXPECT_EQ(WaitForLine("deleted ", from), "deleted " + OwnId.toStdString() + " on-main");
    EXPECT_EQ(Controls(), "0 0");
    // The close reaches this side on the wire.
    EXPECT_TRUE(PumpUntil([&] {
        for (const QByteArray& state : Payloads("state"))
            if (state == QByteArray::number(int(TWebrtcState::CLOSED)))
                return true;
        return false;
    }));
}

// The controller's input messages reach a client window on the host's display; once the host
// makes the controller view-only, its messages are dropped.
TEST_F(HostBetweenProcesses, AControllersInputReachesTheHostsWindowUnlessItIsViewOnly) {
    XInputProbe probe(Xvfb.name(), 640, 360);
    const auto peer = ConnectWithProbe(probe);
    ASSERT_TRUE(peer);
    ASSERT_TRUE(peer->SendDesktopEvent("|Mouse|Move|123|45|640|360|0|0|0"));
    ASSERT_TRUE(peer->SendDesktopEvent("|KeySTD|Down|65|a|00000409"));
    ASSERT_TRUE(peer->SendDesktopEvent("|KeySTD|Up|65|a|00000409"));
    // Everything sent so far is in, the key's release last: what the host had queued before it
    // turns view-only is still carried out, and must not be taken for input let through after.
    ASSERT_TRUE(PumpUntil([&] {
        const auto events = probe.Events();
        return !events.empty() && events.back().Kind == XProbeEvent::TKind::KeyUp && events.back().Character == U'a';
    })) << probe.Described();
    EXPECT_EQ(probe.TypedCharacters(), U"a");
    const auto events = probe.Events();
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const XProbeEvent& e) {
        return e.Kind == XProbeEvent::TKind::Motion && e.RootX == 123 && e.RootY == 45;
    }));

    const size_t from = HelperLines.size();
    Send("viewonly");
    ASSERT_EQ(WaitForLine("viewonly", from), "viewonly");
    probe.Clear();
    ASSERT_TRUE(peer->SendDesktopEvent("|Mouse|Move|300|200|640|360|0|0|0"));
    ASSERT_TRUE(peer->SendDesktopEvent("|KeySTD|Down|66|b|00000409"));
    ASSERT_TRUE(peer->SendDesktopEvent("|KeySTD|Up|66|b|00000409"));
    // Nothing may arrive; a generous pause in which it would have.
    PumpUntil([&] { return !probe.Events().empty(); }, std::chrono::seconds(5));
    EXPECT_TRUE(probe.Events().empty()) << probe.Described();
}

// Commands on the host's command channel: a JSON "SimulateInput" is typed on the host's display,
// and a text that is no JSON goes to the text dispatcher, which never sees the JSON one.
TEST_F(HostBetweenProcesses, TextAndJsonCommandsReachTheirDispatchersOnTheHost) {
    XInputProbe probe(Xvfb.name(), 640, 360);
    const auto peer = ConnectWithProbe(probe);
    ASSERT_TRUE(peer);
    ASSERT_TRUE(peer->SendDataToPeer(QStringLiteral(R"({"Command":"SimulateInput","Value":"abc","KeyboardLayout":"00000409"})")));
    ASSERT_TRUE(peer->SendDataToPeer(QStringLiteral("|NoSuchCommand|x|")));
    EXPECT_TRUE(PumpUntil([&] { return probe.TypedCharacters() == U"abc"; })) << probe.Described();
    const auto hostLog = [&] {
        QString text;
        for (const QString& name : QDir(Logs.path()).entryList({QStringLiteral("ZRTC_DControl_*.log")}, QDir::Files)) {
            QFile file(Logs.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    };
    const QString textLine = QStringLiteral("[ClientWebRTCReceiveData]: ") + OwnId + QStringLiteral(" |NoSuchCommand| of 17 characters");
    EXPECT_TRUE(PumpUntil([&] { return hostLog().contains(textLine); }));
    EXPECT_FALSE(hostLog().contains(QStringLiteral("[ClientWebRTCReceiveData]: ") + OwnId + QStringLiteral(" {")));
}

}  // namespace
