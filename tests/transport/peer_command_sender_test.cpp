// Sending a command: the form the peer takes, as a text packet with the usual time-out, and
// nothing at all when the command cannot be written.

#include "transport/peer_command_sender.h"

#include "tests/support/fake_desktop_control.h"
#include "tests/support/program_log_capture.h"
#include "tests/transport/peer_command_fixtures.h"

#include <gtest/gtest.h>

namespace {

class PeerCommandSenderTest : public ::testing::Test {
protected:
    void SetUp() override { desktop.peersTakingJson = {QStringLiteral("111222333")}; }

    FakeDesktopControl desktop;
    const PeerCommand fileError{.Command = PeerCommandType::FileError, .CallerType = TransferCaller::Receiver, .FileId = kTestFileId};
};

}  // namespace

TEST_F(PeerCommandSenderTest, EachPeerGetsTheFormItTakesAsATextPacket) {
    QString sent;
    ASSERT_TRUE(SendPeerCommand(desktop, QStringLiteral("111222333"), fileError, PeerCommandForm::AsPeerTakes, &sent));
    ASSERT_TRUE(SendPeerCommand(desktop, QStringLiteral("444555666"), fileError));

    const auto packets = desktop.Sent();
    ASSERT_EQ(packets.size(), 2);
    EXPECT_EQ(packets[0].text, QStringLiteral(R"({"Command":"FileError","CallerType":"C","FileId":"%1"})").arg(kTestFileId));
    EXPECT_EQ(sent, packets[0].text);
    EXPECT_EQ(packets[1].text, QStringLiteral("|FileError|C|%1|").arg(kTestFileId));
    for (const auto& packet : packets) {
        EXPECT_EQ(packet.kind, PkT_TXT);
        EXPECT_EQ(packet.timeoutMs, 3000);
        EXPECT_TRUE(packet.data.isEmpty());
    }
}

TEST_F(PeerCommandSenderTest, TextOnlyCommandsAndTextAnswersGoAsTextEvenToAJsonPeer) {
    const PeerCommand confirm{.Command = PeerCommandType::Checkusum10OK, .CallerType = TransferCaller::Receiver, .FileId = kTestFileId,
                              .ActChunk = 11};
    ASSERT_TRUE(SendPeerCommand(desktop, QStringLiteral("111222333"), confirm));
    EXPECT_EQ(desktop.Sent().at(0).text, QStringLiteral("|Checkusum10OK|C|%1|11|").arg(kTestFileId));
    // An answer the caller asks for in the text form goes so to a JSON peer too.
    ASSERT_TRUE(SendPeerCommand(desktop, QStringLiteral("111222333"), fileError, PeerCommandForm::Text));
    EXPECT_EQ(desktop.Sent().at(1).text, QStringLiteral("|FileError|C|%1|").arg(kTestFileId));
}

TEST_F(PeerCommandSenderTest, AFailedSendIsReportedAndAnUnwritableCommandIsNeverSent) {
    desktop.sendSucceeds = false;
    EXPECT_FALSE(SendPeerCommand(desktop, QStringLiteral("111222333"), fileError));
    EXPECT_EQ(desktop.Sent().size(), 1);

    ProgramLogCapture log;
    const PeerCommand barInName{.Command = PeerCommandType::SendMeDir, .Fname = "/srv/a|b", .DestPath = "C:\\"};
    QString sent = QStringLiteral("stale");
    EXPECT_FALSE(SendPeerCommand(desktop, QStringLiteral("444555666"), barInName, PeerCommandForm::AsPeerTakes, &sent));
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(desktop.Sent().size(), 1);
    EXPECT_TRUE(log.text().contains(QStringLiteral("[PeerCommandToText] SendMeDir not written")));
}
