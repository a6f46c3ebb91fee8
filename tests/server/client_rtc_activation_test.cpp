#include "server/client_rtc_activation.h"

#include "foundation/global_vars.h"
#include "foundation/video_quality.h"
#include "tests/support/fake_rtc_library.h"
#include "tests/support/file_helpers.h"
#include "tests/support/qt_gtest_printers.h"
#include "transport/webrtc_client_vcl.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

CT_IceServer Server(const QString& url, int32_t port, const QString& transport) {
    return CT_IceServer{.id = QStringLiteral("1"), .URL = url, .username = QStringLiteral("u"), .password = QStringLiteral("p"),
                        .port = port, .TType = QStringLiteral("turn"), .Trasport = transport};
}

QStringList Urls(const TWebRtcClientVcl& client) {
    QStringList urls;
    const TIceServers servers = client.IceServers();
    for (qsizetype index = 0; index < servers.Count(); ++index)
        urls << servers.GetItem(index).Url;
    return urls;
}

}  // namespace

TEST(IceServerUrl, AddsThePortAndTheTransportOnlyWhenGiven) {
    struct Case {
        CT_IceServer server;
        QString url;
    } const cases[] = {
        {Server(QStringLiteral("relay.test"), 0, QString()), QStringLiteral("turn:relay.test")},
        {Server(QStringLiteral("relay.test"), 3478, QString()), QStringLiteral("turn:relay.test:3478")},
        {Server(QStringLiteral("relay.test"), 0, QStringLiteral("tcp")), QStringLiteral("turn:relay.test?transport=tcp")},
        {Server(QStringLiteral("relay.test"), 443, QStringLiteral("udp")), QStringLiteral("turn:relay.test:443?transport=udp")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IceServerUrl(c.server), c.url);
}

// The client over the fake native library, a program folder of the test's, the dictionary and
// the quality of the last "init" put back afterwards.
class ClientRtcActivationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        RtcLibraryFolder = QString::fromLocal8Bit(FakeRtcLibraryFolder());
        Client = std::make_shared<TWebRtcClientVcl>();
        ASSERT_TRUE(Client->ReadyForConnection());
        GV_IceServers = QMap<QString, CT_IceServer>{{QStringLiteral("7"), Server(QStringLiteral("login.test"), 3478, QStringLiteral("udp"))}};
        GV_IncomingVideoQuality = VQ_NONE;
        GV_ScreenWidth = 1280;
        GV_ScreenHeight = 720;
    }
    void TearDown() override {
        Activation.reset();
        Client.reset();
        RtcLibraryFolder = QString();
        GV_IceServers = QMap<QString, CT_IceServer>{};
        GV_IncomingVideoQuality = VQ_NONE;
    }
    void Make() {
        Activation = std::make_unique<ClientRtcActivation>(ClientRtcActivationParts{
            .rtcClient = Client,
            .ownVideoQuality = [] { return VQ_Lower; },
            .requestIceServers = [this] {
                ++Requests;
                return WebApiServers;
            },
            .programFolder = Folder.path(),
        });
    }
    void WriteFile(const QString& name, const QString& text) { ASSERT_TRUE(WriteWholeFile(Folder.filePath(name), text.toUtf8())); }

    QTemporaryDir Folder;
    std::shared_ptr<TWebRtcClientVcl> Client;
    std::unique_ptr<ClientRtcActivation> Activation;
    IceServerMap WebApiServers;
    int Requests = 0;
};

TEST_F(ClientRtcActivationTest, TheRelayFileIsTheOnlySourceEvenWhenItListsNone) {
    WriteFile(QStringLiteral("iceservers.INI"), QStringLiteral("[Info]\nrow=0\n[1]\nurl=ignored.test\ntype=turn\n"));
    Make();
    EXPECT_TRUE(Activation->QUOL_LoadIceServers(false).isEmpty());
    EXPECT_EQ(Requests, 0);
    EXPECT_TRUE(Urls(*Client).isEmpty());
}

TEST_F(ClientRtcActivationTest, TheRelayFileGivesOneEntryPerNumberedSection) {
    WriteFile(QStringLiteral("ICEServers.ini"),
              QStringLiteral("[Info]\nrow=2\n[1]\nurl=a.test\ntype=stun\nport=0\n[2]\nurl=b.test\ntype=turn\nport=x\n"
                             "transport=tcp\nusername=  user \npassword= pw\n"));
    Make();
    const IceServerMap servers = Activation->QUOL_LoadIceServers(true);
    EXPECT_EQ(servers.keys(), (QStringList{"1", "2"}));
    EXPECT_EQ(servers.value(QStringLiteral("2")).username, QStringLiteral("user"));
    EXPECT_TRUE(servers.value(QStringLiteral("2")).id.isEmpty());
    EXPECT_EQ(Urls(*Client), (QStringList{"stun:a.test", "turn:b.test?transport=tcp"}));
}

TEST_F(ClientRtcActivationTest, WithoutTheFileTheWebApiComesFirstAndAFailureFallsBackToTheDictionary) {
    struct Case {
        const char* name;
        bool defaultServers;
        IceServerMap webApi;
        int requests;
        QStringList urls;
    } const cases[] = {
        {"web API answers", false, {{QStringLiteral("9"), Server(QStringLiteral("api.test"), 5349, QString())}}, 1, {"turn:api.test:5349"}},
        {"web API fails", false, {}, 1, {"turn:login.test:3478?transport=udp"}},
        {"default servers", true, {{QStringLiteral("9"), Server(QStringLiteral("api.test"), 5349, QString())}}, 0,
         {"turn:login.test:3478?transport=udp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Requests = 0;
        WebApiServers = c.webApi;
        Make();
        Activation->QUOL_LoadIceServers(c.defaultServers);
        EXPECT_EQ(Requests, c.requests);
        EXPECT_EQ(Urls(*Client), c.urls);
    }
}

TEST_F(ClientRtcActivationTest, VideoOverridesOfZeroReplaceAndNegativeOnesKeepThePreset) {
    WriteFile(QStringLiteral("sconf.ini"), QStringLiteral("[Video]\nMinFramerate=0\nMaxFramerate=-1\nMaxBitRateBps=123456\n"));
    Make();
    Activation->QUOL_SetVideoStreamingParameter(TVideoCodec::VP8);
    const TZRTCVideoQualityParameter preset = VideoQualitySettings.getVideoParameters(VQ_Lower);
    const TVideoConstraints video = Client->VideoConstraints();
    EXPECT_EQ(video.MinFramerate, 0);
    EXPECT_EQ(video.MaxFramerate, preset.MaxFramerate);
    EXPECT_EQ(video.MaxBitRate, 123456);
    EXPECT_EQ(video.StartBitRate, preset.StartBitRate);
    EXPECT_EQ(video.MaxWidth, 1280);
    EXPECT_EQ(video.MaxHeight, 720);
    EXPECT_EQ(Client->VideoCodec(), TVideoCodec::VP8);
    EXPECT_EQ(Client->CameraId(), 999);
    EXPECT_FALSE(Client->AudioCallEnabled());
    EXPECT_FALSE(Client->PeerConnectionConstraints().ReceiveAudio);
}

TEST_F(ClientRtcActivationTest, TheOwnQualityHoldsOnlyUntilTheFirstInit) {
    Make();
    Activation->QUOL_SetVideoStreamingParameter(TVideoCodec::H264);
    EXPECT_EQ(Client->VideoConstraints().MaxBitRate, VideoQualitySettings.getVideoParameters(VQ_Lower).MaxBitRate);
    GV_IncomingVideoQuality = VQ_Ultra;
    Activation->QUOL_SetVideoStreamingParameter(TVideoCodec::H264);
    const TZRTCVideoQualityParameter ultra = VideoQualitySettings.getVideoParameters(VQ_Ultra);
    EXPECT_EQ(Client->VideoConstraints().MaxFramerate, ultra.MaxFramerate);
    EXPECT_EQ(Client->VideoConstraints().StartBitRate, ultra.StartBitRate);
}

TEST_F(ClientRtcActivationTest, ActivationIsAskedForAndNothingHappensWithoutTheLibrary) {
    Make();
    EXPECT_TRUE(Activation->InitializeClientRTCConnection(false, true, TVideoCodec::H264));
    EXPECT_FALSE(Client->Active());
    EXPECT_TRUE(Activation->InitializeClientRTCConnection(true, true, TVideoCodec::H264));
    EXPECT_TRUE(Client->Active());
    EXPECT_EQ(Urls(*Client), QStringList{QStringLiteral("turn:login.test:3478?transport=udp")});
    Client->SetActive(false);

    ClientRtcActivation without({.rtcClient = nullptr, .programFolder = Folder.path()});
    EXPECT_FALSE(without.InitializeClientRTCConnection(true, true, TVideoCodec::H264));
}
