// The relay behind a hub logged in to the local service: a scripted host's messages for this
// controller reach the viewer-links port byte for byte, and only the current target's answer
// the attempt.

#include "tests/server/relay_hub_fixture.h"

#include "tests/support/qt_gtest_printers.h"

namespace {

const QString kCandidatePayload =
    QStringLiteral(R"({"label":0,"id":"0","candidate":"candidate:1 1 UDP 2122260223 127.0.0.1 50000 typ host"})");

}  // namespace

class PeerMessageRelayServiceTest : public RelayHubTest {};

TEST_F(PeerMessageRelayServiceTest, AHostsOfferAndCandidatesReachTheViewerPortByteForByte) {
    LogInThroughTheRelay(Control);
    const auto host = Installation();
    Service.grant(OwnId, host->id());  // where-is-host, as the connection asks it
    GV_NewConnectionParam.update([&](TNewConnectionParam& attempt) { attempt.IdTHost = host->id(); });

    const QStringList sent = {
        host->peerMessage(OwnId, QStringLiteral("offer"), QStringLiteral(R"({"type":"offer","sdp":"v=0\r\ns=- \u00e9\r\n"})")),
        host->peerMessage(OwnId, QStringLiteral("candidate"), kCandidatePayload),
        host->peerMessage(OwnId, QStringLiteral("candidate"), QString(kCandidatePayload).replace(QLatin1String("50000"), QLatin1String("50001"))),
    };
    for (const QString& text : sent)
        host->send(text);
    ASSERT_TRUE(PumpUntil([&] { return Viewers.Lines.size() == sent.size(); })) << Viewers.Lines.size();
    for (qsizetype index = 0; index < sent.size(); ++index) {
        EXPECT_EQ(Viewers.Lines[index].text, sent[index]);
        EXPECT_EQ(Viewers.Lines[index].hostId, host->id());
    }
    EXPECT_TRUE(GV_NewConnectionParam.get().ResponceReceived);
    EXPECT_EQ(GV_LastPeer.get(), host->id());
}

TEST_F(PeerMessageRelayServiceTest, AnotherHostsMessageReachesNoViewerAndTheRefusalOnlyFromTheTarget) {
    LogInThroughTheRelay(Control);
    const auto host = Installation();
    const auto other = Installation();
    Service.grant(OwnId, host->id());
    Service.grant(OwnId, other->id());
    GV_NewConnectionParam.update([&](TNewConnectionParam& attempt) { attempt.IdTHost = host->id(); });

    other->send(other->peerMessage(OwnId, QStringLiteral("offer"), QStringLiteral(R"({"type":"offer","sdp":"v=0"})")));
    other->send(other->peerMessage(OwnId, QStringLiteral("notallowed")));
    // The target's own message after them: once it arrived, the others were read too.
    const QString own = host->peerMessage(OwnId, QStringLiteral("future"));
    host->send(own);
    ASSERT_TRUE(PumpUntil([&] { return !Viewers.Lines.isEmpty(); }));
    ASSERT_EQ(Viewers.Lines.size(), 1);
    EXPECT_EQ(Viewers.Lines[0].text, own);
    EXPECT_TRUE(GV_NewConnectionParam.get().ErrorType.isEmpty());

    host->send(host->peerMessage(OwnId, QStringLiteral("notallowed")));
    ASSERT_TRUE(PumpUntil([&] { return !GV_NewConnectionParam.get().ErrorType.isEmpty(); }));
    EXPECT_EQ(GV_NewConnectionParam.get().ErrorType, QStringLiteral("IDIPNOTALLOWED "));
    EXPECT_EQ(Viewers.Lines.size(), 1);
}

TEST_F(PeerMessageRelayServiceTest, AConfirmedWakeRequestIsAnsweredThroughTheService) {
    LogInThroughTheRelay(Control);
    const auto asker = Installation();
    asker->send(asker->peerMessage(OwnId, QStringLiteral("wol"),
                                   QStringLiteral(R"({"mac_addresses":"AA-BB-CC-DD-EE-FF","giveSocketMsgBack":"1"})")));
    std::optional<nlohmann::ordered_json> answer;
    ASSERT_TRUE(PumpUntil([&] {
        answer = asker->awaitFrame(QStringLiteral("message"), QStringLiteral("wolok"), 5ms);
        return answer.has_value();
    }));
    EXPECT_EQ((*answer)["from"], OwnId.toStdString());
    EXPECT_EQ((*answer)["payload"], "");
    EXPECT_EQ(RelayWindow.Calls, QStringList{QStringLiteral("wake AA-BB-CC-DD-EE-FF")});
}
