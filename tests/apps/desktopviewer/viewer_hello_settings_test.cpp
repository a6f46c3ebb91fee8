// What the desktop viewer keeps of "HELLO", written by the main program's own writer.

#include "apps/desktopviewer/viewer_hello_settings.h"
#include "foundation/pipe_json.h"
#include "viewerlink/viewer_hello.h"

#include <gtest/gtest.h>

namespace {

CT_IceServer Server(const QString& url, const QString& user, const QString& password) {
    CT_IceServer server;
    server.URL = url;
    server.username = user;
    server.password = password;
    server.port = 3478;
    server.TType = QStringLiteral("turn");
    server.Trasport = QStringLiteral("udp");
    return server;
}

TEST(ViewerHelloSettings, KeepsTheSettingsAndUnscramblesTheRelayServers) {
    ViewerHelloFacts facts;
    facts.thumbnailWidth = 164;
    facts.thumbnailHeight = 110;
    facts.videoQuality = VQ_Highest;
    facts.RecordingPath = QStringLiteral("/home/u/Video/");
    facts.autoRecordingSession = true;
    facts.fitToWindowAtConnection = true;
    facts.idhost = QStringLiteral("123456789");
    facts.device = QStringLiteral("PC");
    facts.servers = {Server(QStringLiteral("relay.example"), QStringLiteral("user"), QStringLiteral("pässword")),
                     Server(QStringLiteral("open.example"), QString(), QStringLiteral("ignored"))};
    const std::optional<ViewerHelloSettings> settings =
        ViewerHelloSettingsReader::read(PipeJsonReader(WriteViewerHello(facts)));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->hostId, QStringLiteral("123456789"));
    EXPECT_EQ(settings->device, QStringLiteral("PC"));
    EXPECT_EQ(settings->thumbnailWidth, 164);
    EXPECT_EQ(settings->thumbnailHeight, 110);
    EXPECT_EQ(settings->videoQuality, VQ_Highest);
    EXPECT_EQ(settings->recordingPath, QStringLiteral("/home/u/Video/"));
    EXPECT_TRUE(settings->autoRecordingSession);
    EXPECT_TRUE(settings->fitToWindowAtConnection);
    ASSERT_EQ(settings->servers.size(), 2);
    EXPECT_EQ(settings->servers[0].username, QStringLiteral("user"));
    EXPECT_EQ(settings->servers[0].password, QStringLiteral("pässword"));
    EXPECT_TRUE(settings->servers[1].username.isEmpty());
    EXPECT_TRUE(settings->servers[1].password.isEmpty());
    EXPECT_EQ(settings->servers[0].URL, QStringLiteral("relay.example"));
    EXPECT_EQ(settings->servers[0].port, 3478);
    EXPECT_EQ(settings->servers[0].TType, QStringLiteral("turn"));
    EXPECT_EQ(settings->servers[0].Trasport, QStringLiteral("udp"));
}

// An empty quality (VQ_NONE and VQ_Ultra are sent so) and an unknown one mean medium.
TEST(ViewerHelloSettings, AnEmptyOrUnknownQualityIsMedium) {
    for (const char* quality : {"", "VQ_Ultra", "VQ_NONE", "best"}) {
        const auto settings = ViewerHelloSettingsReader::read(
            PipeJsonReader(QStringLiteral("{\"command\":\"HELLO\",\"Videoquality\":\"%1\"}").arg(QLatin1String(quality))));
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->videoQuality, VQ_Medium) << quality;
    }
}

// A viewer kept warm takes its host from here: an ID that is no plain ID, or a device name beyond
// any device's, names nothing rather than something the window, the chat and the requests would
// carry.
TEST(ViewerHelloSettings, AHostOrDeviceNoMainProgramWritesReadsEmpty) {
    const QString longName(65, QLatin1Char('7'));
    const std::pair<QString, QString> hostile[] = {
        {QStringLiteral("123 456"), QStringLiteral(R"(P\u0007C)")},
        {QStringLiteral("12\u00e9"), QStringLiteral(R"(PC\nIOS)")},
        {QStringLiteral("../1"), longName},
        {longName, QString()},
    };
    for (const auto& [id, device] : hostile) {
        const QString line = QStringLiteral(R"({"command":"HELLO","idhost":"%1","device":"%2"})").arg(id, device);
        const auto settings = ViewerHelloSettingsReader::read(PipeJsonReader(line));
        ASSERT_TRUE(settings) << line.toStdString();
        EXPECT_EQ(settings->hostId, QString()) << id.toStdString();
        EXPECT_EQ(settings->device, QString()) << device.toStdString();
    }
    const auto numbers = ViewerHelloSettingsReader::read(PipeJsonReader(QStringLiteral(R"({"command":"HELLO","idhost":7,"device":[1]})")));
    ASSERT_TRUE(numbers);
    EXPECT_EQ(numbers->hostId, QString());
    EXPECT_EQ(numbers->device, QString());
}

// Hostile values: a thumbnail beyond any screen, servers that are no objects, another verb.
TEST(ViewerHelloSettings, RefusesWhatNoMainProgramSends) {
    const auto settings = ViewerHelloSettingsReader::read(PipeJsonReader(QStringLiteral(
        "{\"command\":\"HELLO\",\"THUMBNAIL_WIDTH\":\"99999999\",\"THUMBNAIL_HEIGHT\":\"-5\",\"servers\":[1,\"x\",null]}")));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->thumbnailWidth, 0);
    EXPECT_EQ(settings->thumbnailHeight, 0);
    ASSERT_EQ(settings->servers.size(), 3);
    EXPECT_TRUE(settings->servers[0].URL.isEmpty());
    EXPECT_FALSE(ViewerHelloSettingsReader::read(PipeJsonReader(QStringLiteral("{\"command\":\"GOFOGRD\"}"))));
}

}  // namespace
