// Two real-time clients in two processes over the real library, connected on 127.0.0.1 only: this
// process holds one, a helper program the other; the test carries descriptions and candidates
// between them, as the signalling service will.

#include "transport/webrtc_client_vcl.h"

#include "platform/display_configuration.h"
#include "platform/x_monitor_list.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/x_command.h"
#include "tests/support/x_screen_painter.h"
#include "tests/support/xvfb_display.h"
#include "tests/support/two_client_harness.h"
#include "tests/support/xvfb_test_modes.h"

#include <QStringEncoder>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace two_clients;

const std::string PrintId = "k20250305140709042";

QByteArray Utf16(const QString& text) { return QStringEncoder(QStringEncoder::Utf16LE)(text); }

class TwoClientsTest : public ::testing::Test, public TwoClientHarness {
protected:
    void SetUp() override { ASSERT_TRUE(StartHarness(QStringLiteral(ZR_CLIENT_PEER_HELPER))); }
    void TearDown() override { EXPECT_EQ(StopHarness(), ""); }

    // The host starts streaming the display DISPLAY names.
    void StartHostStreaming() {
        Client->SetActive(true);
        Client->SetCameraId(999);
        Client->StartStreaming();
        ASSERT_TRUE(Client->InStreaming());
    }
};

TEST_F(TwoClientsTest, EveryTagRoutesToItsEvent) {
    const auto peer = Connect();
    ASSERT_TRUE(peer);
    const QByteArray binary("\x00\x01\xFE\xFF", 4);
    const struct {
        std::string kind;
        QByteArray payload;
        std::string event;
        QByteArray received;
    } cases[] = {
        {"text", "|CMD|h\xC3\xA9llo|", "Data", "|CMD|h\xC3\xA9llo|"},
        {"chunk", binary, "DataByte", binary},
        {"files-L", "a\nb", "FilesList", "a\r\nb\r\n"},
        {"files-R", "c", "FilesToDelete", "c\r\n"},
        {"files-D", "d", "FilesDeleted", "d\r\n"},
        {"files-S", "e", "FilesToSend", "e\r\n"},
        {"files-Q", "f", "FilesList", "Qf\r\n"},
        {"filesoo-L", "a\nb", "FilesListFOO", "L|#a#b"},
        {"filebytes", "2Sprebuilt", "FilesToSend", "prebuilt"},
        {"desktop", binary, "DesktopEvent", binary},
        // From a peer of 4.5.4.4 a clipboard message loses only its tag.
        {"clipboard", "\x01" "clip", "CliBoard", "\x01" "clip"},
        {"chat", "hi", "ChatMessage", "hi"},
        {"icon", binary, "CustomScreenIcon", binary},
        {"print", QByteArray::fromStdString(PrintId) + "001002000005helloSUM", "FileToPrint",
         QByteArray::fromStdString(PrintId) + "|1|2|5|SUM|hello"},
        {"hdrop", "C:\\a.txt", "CliBoardHDROP", "C:\\a.txt"},
    };
    for (const auto& c : cases) {
        const size_t before = Payloads(c.event).size();
        ASSERT_TRUE(HelperSends(c.kind, c.payload)) << c.kind;
        ASSERT_TRUE(PumpUntil([&] { return Payloads(c.event).size() > before; })) << c.kind;
        EXPECT_EQ(Payloads(c.event).back(), c.received) << c.kind;
    }

    // From a newer peer a clipboard message loses one byte more.
    peer->UpdateInfo([&](TPeerInfo& info) { info.FullversionRemote = 40504005; });
    const size_t before = Payloads("CliBoard").size();
    ASSERT_TRUE(HelperSends("clipboard", "\x01" "clip"));
    ASSERT_TRUE(PumpUntil([&] { return Payloads("CliBoard").size() > before; }));
    EXPECT_EQ(Payloads("CliBoard").back(), "clip");

    // And the other way round, on our own per-file channel.
    QString label;
    const rtc_handle channel = peer->CreateDataChannelOrdered(label, DCP_kVeryLow);
    ASSERT_NE(channel, 0u);
    ASSERT_TRUE(PumpUntil([&] { return peer->SendDataToPeer(QByteArray("chunk back"), channel); }, 10s));
    ASSERT_TRUE(peer->SendDataToPeer(QStringLiteral("|text back|")));
    EXPECT_FALSE(WaitForLine("event DataByte " + Base64("chunk back")).empty());
    EXPECT_FALSE(WaitForLine("event Data " + Base64("|text back|")).empty());
}

TEST_F(TwoClientsTest, AClipboardTextInThreePiecesRaisesOneEventWithTheWholeText) {
    ASSERT_TRUE(Connect());
    const QStringList pieces = {QStringLiteral("Grüße "), QStringLiteral("aus "), QStringLiteral("Wien")};
    const size_t before = Payloads("CliBoard").size();
    ASSERT_TRUE(HelperSends("piece-C", Utf16(pieces[0])));
    ASSERT_TRUE(HelperSends("piece-C", Utf16(pieces[1])));
    ASSERT_TRUE(HelperSends("piece-E", Utf16(pieces[2])));
    ASSERT_TRUE(PumpUntil([&] { return Payloads("CliBoard").size() > before; }));
    EXPECT_EQ(Payloads("CliBoard").back(), Utf16(pieces.join(QString())));
    EXPECT_EQ(Payloads("CliBoard").size(), before + 1);
    TWebRtcClientVcl::TPeerRef peer;
    ASSERT_TRUE(Client->GetPeer(HelperId, peer));
    EXPECT_TRUE(peer->Info().ClipboardCache.isEmpty());
}

TEST_F(TwoClientsTest, ARepeatedIdentifierReplacesItsCallAndTheOldOneLeavesNoTrace) {
    const auto first = Connect();
    ASSERT_TRUE(first);
    // The controller reconnects under the same identifier: both sides add the peer again.
    const auto second = Connect();
    ASSERT_TRUE(second);
    ASSERT_NE(first, second);
    // The first call was closed natively; give its connection the time in which the library would
    // report it gone, then the new call must be the registered one and still carry data.
    const auto quiet = two_clients::Clock::now() + 1500ms;
    PumpUntil([&] { return two_clients::Clock::now() > quiet; }, 3s);
    TWebRtcClientVcl::TPeerRef registered;
    ASSERT_TRUE(Client->GetPeer(HelperId, registered));
    EXPECT_EQ(registered, second);
    EXPECT_TRUE(Payloads("removed").empty());
    const size_t before = Payloads("ChatMessage").size();
    ASSERT_TRUE(HelperSends("chat", "still here"));
    ASSERT_TRUE(PumpUntil([&] { return Payloads("ChatMessage").size() > before; }));
    EXPECT_EQ(Client->CountPeer(), 1);
}

TEST_F(TwoClientsTest, DeactivatingClosesTheConnectionsItHolds) {
    ASSERT_TRUE(Connect());
    const size_t from = HelperLines.size();
    Client->SetActive(false);
    EXPECT_EQ(Client->CountPeer(), 0);
    // The close reaches the helper on the wire: its side of the connection is closed at once.
    EXPECT_EQ(WaitForLine("state " + std::to_string(int(TWebrtcState::CLOSED)), from),
              "state " + std::to_string(int(TWebrtcState::CLOSED)));
}

}  // namespace

namespace {

TEST_F(TwoClientsTest, TheControllerReceivesTheHostsMonitorAndFollowsAMonitorSwitch) {
    // This process is the host: it captures a private display split into two virtual monitors.
    XvfbDisplay display(640, 360);
    ASSERT_TRUE(display.started());
    XScreenPainter painter(display.name());
    ASSERT_TRUE(painter.opened());
    painter.fill(0, 0, 320, 360, 230, 30, 30);
    painter.fill(320, 0, 320, 360, 20, 40, 220);
    ASSERT_TRUE(RunXCommand(display.name(), "xrandr", {"--setmonitor", "left", "320/100x360/100+0+0", "none"}));
    ASSERT_TRUE(RunXCommand(display.name(), "xrandr", {"--setmonitor", "right", "320/100x360/100+320+0", "none"}));
    const auto monitors = ListXMonitors(display.name().toStdString());
    const auto indexOf = [&](MonitorArea area) {
        return static_cast<int32_t>(std::find(monitors.begin(), monitors.end(), area) - monitors.begin());
    };
    const ScopedEnvironment streamed("DISPLAY", display.name().toStdString());
    ASSERT_NO_FATAL_FAILURE(StartHostStreaming());
    ASSERT_TRUE(Client->ChangeMonitor(indexOf({0, 0, 320, 360})));
    ASSERT_TRUE(Connect());
    // Centre pixels in steps of 64: red, then blue once the host switches monitors.
    EXPECT_FALSE(WaitForLine("frame 320 360 192 0 0").empty());
    const size_t from = HelperLines.size();
    EXPECT_TRUE(Client->ChangeMonitor(indexOf({320, 0, 320, 360})));
    EXPECT_FALSE(WaitForLine("frame 320 360 0 0 192", from).empty());
    EXPECT_TRUE(Client->ChangeFPS(5));
    EXPECT_FALSE(Client->ChangeMonitor(static_cast<int32_t>(monitors.size())));

    Client->CloseCall(HelperId, true);
    Client->StopStreaming();
}

// A RandR mode switch of the streamed monitor while the host streams: the capture finds its area
// changed under it, reads it again, and the controller gets frames of the new size; both
// processes live on.
TEST_F(TwoClientsTest, AModeSwitchWhileStreamingReachesTheControllerInTheNewSize) {
    XvfbDisplay display(1920, 1080);
    ASSERT_TRUE(display.started());
    ASSERT_TRUE(AddTestModes(display.name()));
    XScreenPainter painter(display.name());
    ASSERT_TRUE(painter.opened());
    painter.fill(0, 0, 1920, 1080, 230, 30, 30);
    const ScopedEnvironment streamed("DISPLAY", display.name().toStdString());
    ASSERT_NO_FATAL_FAILURE(StartHostStreaming());
    ASSERT_TRUE(Client->ChangeMonitor(0));
    ASSERT_TRUE(Connect());
    EXPECT_FALSE(WaitForLine("frame 1920 1080 192 0 0").empty());

    const size_t from = HelperLines.size();
    const auto displays = IDisplayConfiguration::create(display.name());
    const std::vector<MonitorModes> monitors = displays->monitors();
    ASSERT_EQ(monitors.size(), 1u);
    const auto small = std::find_if(monitors[0].modes.begin(), monitors[0].modes.end(),
                                    [](const DisplayMode& mode) { return mode.width == 1280; });
    ASSERT_NE(small, monitors[0].modes.end());
    ASSERT_TRUE(displays->applyMode(0, *small));
    painter.fill(0, 0, 1280, 720, 20, 40, 220);
    EXPECT_FALSE(WaitForLine("frame 1280 720 0 0 192", from).empty());
    EXPECT_FALSE(Helper->exited());

    Client->CloseCall(HelperId, true);
    Client->StopStreaming();
}

}  // namespace
