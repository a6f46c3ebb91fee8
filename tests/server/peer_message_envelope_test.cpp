// The envelopes of peer messages byte for byte, from the program-wide values of a test computer.

#include "server/peer_message_envelope.h"

#include "foundation/deployment_endpoints.h"
#include "foundation/global_vars.h"
#include "foundation/program_version.h"
#include "tests/support/qt_gtest_printers.h"

#include <gtest/gtest.h>

namespace {

// The own version's two texts, as the sender block writes them.
QString OwnVersionKeys() {
    const CT_ProgramVersionInfo own = OwnProgramVersion();
    return QStringLiteral("\"remoteversion\":\"%1.%2.%3\",\"fullremoteversion\":\"%4\"")
        .arg(own.Major)
        .arg(own.Minor)
        .arg(own.Release)
        .arg(FullRemoteVersionText(own));
}

const QString kSenderBlock = QStringLiteral(
    "\"computer_descr\":\"DESK-\\u00e91\",\"computer_name\":\"DESK-\\u00e91\",\"ipaddress_lan\":\"192.0.2.10\","
    "\"ipaddress_public\":\"198.51.100.7\",\"organization_name\":\"Acme \\\"Works\\\"\",\"device\":\"PC\",");

}  // namespace

class PeerMessageEnvelopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        GV_IDRemote = QStringLiteral("111222333");
        GV_ComputerName = QStringLiteral("DESK-\u00e91");
        GV_ComputerDescr = QStringLiteral("configured description, never sent");
        GV_ComputerInfo.update([](CT_ComputerInfo& info) {
            info.IpLan = QStringLiteral("192.0.2.10");
            info.Ip = QStringLiteral("198.51.100.7");
        });
        GV_CompanyNameOrganization = QStringLiteral("Acme \"Works\"");
        GV_GuidRemote = QStringLiteral("guid-1");
        GV_VideoCodec = int(TVideoCodec::VP9);
        GV_WebSocketHost = QStringLiteral("signal.example");
        Deployment::setEndpointsForTests({.globalSignallingHost = QStringLiteral("signal.example")});
        GV_NewConnectionParam = TNewConnectionParam{};
    }
    void TearDown() override {
        Deployment::restoreEndpoints();
        GV_IDRemote = QString();
        GV_ComputerName = QString();
        GV_ComputerDescr = QString();
        GV_ComputerInfo = CT_ComputerInfo{};
        GV_CompanyNameOrganization = QString();
        GV_GuidRemote = QString();
        GV_VideoCodec = int(TVideoCodec::H264);
        GV_WebSocketHost = QString();
        GV_NewConnectionParam = TNewConnectionParam{};
    }
};

TEST_F(PeerMessageEnvelopeTest, EnvelopesMatchTheirFixtures) {
    const QString candidate = QStringLiteral("{\"label\":0,\"id\":\"0\",\"candidate\":\"a\r\nb\u00e9/\"}");
    struct Case {
        const char* name;
        PeerMessageOut message;
        bool fromInvite;
        QString expected;
    } const cases[] = {
        {"init with its video setting",
         {.peer = QStringLiteral("444555666"), .type = QStringLiteral("init"), .videoSetting = QStringLiteral("VQ_Highest")},
         false,
         QStringLiteral("{\"msg\":\"message\",\"from\":\"111222333\",\"to\":\"444555666\",\"type\":\"init\",\"payload\":\"\","
                        "\"VideoSetting\":\"VQ_Highest\",") +
             kSenderBlock + OwnVersionKeys() +
             QStringLiteral(",\"UseDefaultICE\":\"0\",\"remoteguid\":\"guid-1\",\"VideoCodec\":\"VP9\"}")},
        {"a candidate: its payload carried as an escaped string, no video setting",
         {.peer = QStringLiteral("444555666"), .type = QStringLiteral("candidate"), .payload = candidate},
         false,
         QStringLiteral("{\"msg\":\"message\",\"from\":\"111222333\",\"to\":\"444555666\",\"type\":\"candidate\","
                        "\"payload\":\"{\\\"label\\\":0,\\\"id\\\":\\\"0\\\",\\\"candidate\\\":\\\"a\\u000d\\u000ab\\u00e9/\\\"}\",") +
             kSenderBlock + OwnVersionKeys() +
             QStringLiteral(",\"UseDefaultICE\":\"0\",\"remoteguid\":\"guid-1\",\"VideoCodec\":\"VP9\"}")},
        {"init of an invitation: the four options and Invite before the codec",
         {.peer = QStringLiteral("444555666"), .type = QStringLiteral("init"), .videoSetting = QStringLiteral("VQ_Medium")},
         true,
         QStringLiteral("{\"msg\":\"message\",\"from\":\"111222333\",\"to\":\"444555666\",\"type\":\"init\",\"payload\":\"\","
                        "\"VideoSetting\":\"VQ_Medium\",") +
             kSenderBlock + OwnVersionKeys() +
             QStringLiteral(",\"UseDefaultICE\":\"0\",\"remoteguid\":\"guid-1\",\"AllowFileSharing\":\"1\",\"AllowOnlyVieving\":\"0\","
                            "\"NeedApprovation\":\"1\",\"ShareClipboard\":\"0\",\"Invite\":\"1\",\"VideoCodec\":\"VP9\"}")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GV_NewConnectionParam.update([&](TNewConnectionParam& attempt) {
            attempt.FromInvite = c.fromInvite;
            attempt.AllowFileSharing = QStringLiteral("1");
            attempt.AllowOnlyVieving = QStringLiteral("0");
            attempt.NeedApprovation = QStringLiteral("1");
            attempt.ShareClipboard = QStringLiteral("0");
        });
        EXPECT_EQ(PrepareJSONMessage(c.message), c.expected);
    }
}

TEST_F(PeerMessageEnvelopeTest, ARegionalSignallingHostAsksForDefaultRelayServers) {
    GV_WebSocketHost = QStringLiteral("eu.signal.example");
    GV_VideoCodec = 7;  // no codec of ours: named as the default
    const QString text = PrepareJSONMessage({.peer = QStringLiteral("4"), .type = QStringLiteral("wolok")});
    EXPECT_TRUE(text.endsWith(QStringLiteral(",\"UseDefaultICE\":\"1\",\"remoteguid\":\"guid-1\",\"VideoCodec\":\"H264\"}"))) << text.toStdString();
}

TEST_F(PeerMessageEnvelopeTest, AConnectionErrorCarriesOnlyTheSenderBlock) {
    GV_NewConnectionParam.update([](TNewConnectionParam& attempt) { attempt.FromInvite = true; });
    EXPECT_EQ(PrepareJSONConnERRMessage(QStringLiteral("444555666")),
              QStringLiteral("{\"msg\":\"message\",\"from\":\"111222333\",\"to\":\"444555666\",\"type\":\"conerr\",") + kSenderBlock +
                  OwnVersionKeys() + QLatin1Char('}'));
}

TEST_F(PeerMessageEnvelopeTest, TheFullVersionPadsMinorReleaseAndBuild) {
    struct Case {
        int32_t major, minor, release, build;
        const char* expected;
    } const cases[] = {
        {4, 7, 3, 3, "40703003"},
        {4, 7, 4, 5, "40704005"},
        {4, 12, 10, 123, "41210123"},
        {10, 0, 0, 0, "100000000"},
    };
    for (const Case& c : cases) {
        CT_ProgramVersionInfo version;
        version.Major = c.major;
        version.Minor = c.minor;
        version.Release = c.release;
        version.Build = c.build;
        EXPECT_EQ(FullRemoteVersionText(version), QLatin1String(c.expected));
    }
    // Our peers must take each other for current programs.
    EXPECT_GT(FullRemoteVersionText(OwnProgramVersion()).toLongLong(), 40704005);
}
