// The desktop viewer program behind the main program's own road to its viewers (viewerlink/
// desktop_viewer_links.h), not the test link's pipe: the host's first frame starts the viewer and
// greets it, the session connects and is registered ("CONTOHOST"), and the main program's
// "DISEXT" removes the controller on the host and ends the viewer with status 0. The test link
// (tests/support/desktop_viewer_test_link.h) only relays the host helper's signalling.

#include "tests/apps/desktopviewer/desktop_viewer_fixture.h"
#include "viewerlink/desktop_viewer_links.h"
#include "viewerlink/pipe_viewer.h"

namespace {

using namespace std::chrono_literals;

class DesktopViewerOverTheRealLink : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(HostDisplay.started());
        ASSERT_TRUE(Logs.isValid());
        qputenv("ZRQUOL_ICE_ADDRESS", "127.0.0.1");
        qputenv("ZRQUOL_KEEPALIVE_MS", QByteArray::fromStdString(SanitizerScaledKeepAlive(100, 600, 1200)));
        const DesktopViewerTestLinkOptions defaults;
        Link = std::make_unique<DesktopViewerTestLink>(DesktopViewerTestLinkOptions{
            .viewerProgram = QStringLiteral(ZR_DESKTOP_VIEWER),
            .hostHelper = QStringLiteral(ZR_SESSION_HOST_PEER_HELPER),
            .hostEnvironment = {{"DISPLAY", HostDisplay.name().toStdString()},
                                {"ZR_HOST_LOG_FOLDER", Logs.path().toStdString()}},
            .road = [this, defaults](const QString& line) {
                Links->SendLineToViewer(ViewerLine{.hostId = defaults.hostId,
                                                   .device = QStringLiteral("PC"),
                                                   .guidHost = defaults.hostGuid,
                                                   .videoQuality = VQ_Medium,
                                                   .type = QStringLiteral("message"),
                                                   .text = line});
            }});
        Links = std::make_unique<DesktopViewerLinks>(DesktopViewerLinksParts{
            .startViewer = [this](const QString&, const QString&) { return uint32_t(Link->StartViewerProcess()); },
            .programFolder = Logs.path(),
            .requestIceServers = [] { return IceServerMap{}; },
            .request = [this](TPipeViewer&, const QString& line) { Link->ViewerSent(line); }});
        ASSERT_TRUE(Link->StartHost());
    }
    void TearDown() override {
        Links.reset();
        Link.reset();
    }

    XvfbDisplay HostDisplay{320, 240};
    QTemporaryDir Logs;
    std::unique_ptr<DesktopViewerTestLink> Link;
    std::unique_ptr<DesktopViewerLinks> Links;
};

TEST_F(DesktopViewerOverTheRealLink, ConnectsOnTheHostsOfferAndEndsOnDisext) {
    ASSERT_TRUE(Link->HostOffers());
    ASSERT_TRUE(Link->WaitForRequest(QStringLiteral("createsuccess")));
    EXPECT_EQ(Link->ViewerRequest(QStringLiteral("createsuccess"))->at(QStringLiteral("type")), QStringLiteral("answer"));
    ASSERT_TRUE(Link->WaitForRequest(QStringLiteral("CONTOHOST")));
    EXPECT_EQ(Link->ViewerRequest(QStringLiteral("CONTOHOST"))->at(QStringLiteral("id")), QStringLiteral("222222222"));
    EXPECT_TRUE(Links->HasViewer(QStringLiteral("222222222")));

    const int before = int(Link->ViewerLines().size());
    ASSERT_TRUE(Links->SendCommandToViewer(QStringLiteral("222222222"), ViewerCommand::DisconnectAndClose));
    EXPECT_EQ(Link->WaitForHostLine("deleted "), "deleted 111111111 on-main");
    ASSERT_TRUE(Link->WaitForRequest(QStringLiteral("DISTOHOST"), before));
    ASSERT_TRUE(Link->WaitForRequest(QStringLiteral("UPDSST"), before));
    EXPECT_EQ(Link->ViewerRequest(QStringLiteral("UPDSST"), before)->at(QStringLiteral("id")), QStringLiteral("222222222"));
    EXPECT_EQ(Link->WaitForViewerExit(30s), std::optional<int>(0));
    // The road forgets the viewer once its pipe closed.
    EXPECT_TRUE(Link->PumpUntil([&] { return !Links->HasViewer(QStringLiteral("222222222")); }));
}

// The outgoing connection starts the viewer before it sends "init": that viewer, already running
// and warmed up, takes the host's offer when it comes and connects the session.
TEST_F(DesktopViewerOverTheRealLink, AViewerPreparedBeforeTheOfferTakesItAndConnects) {
    const DesktopViewerTestLinkOptions defaults;
    Links->PrepareViewer(ViewerLine{.hostId = defaults.hostId, .device = QStringLiteral("PC"), .videoQuality = VQ_Medium});
    EXPECT_FALSE(Links->HasViewer(defaults.hostId));
    ASSERT_TRUE(Link->HostOffers());
    ASSERT_TRUE(Link->WaitForRequest(QStringLiteral("createsuccess")));
    ASSERT_TRUE(Link->WaitForRequest(QStringLiteral("CONTOHOST")));
    EXPECT_TRUE(Links->HasViewer(defaults.hostId));
    EXPECT_EQ(Links->list()->GF_GetViewer(defaults.hostId)->state()._guid_host, defaults.hostGuid);
}

}  // namespace
