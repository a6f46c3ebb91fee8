#pragma once
// The desktop viewer program started as the main program starts it, greeted, and a host helper
// (a session component streaming a private display) ready to offer: the test link between them
// (tests/support/desktop_viewer_test_link.h). `ViewerEnvironment` and `HostSize` let a test give
// the viewer a display of its own.

#include "tests/support/desktop_viewer_test_link.h"
#include "tests/support/xvfb_display.h"
#include "viewerlink/viewer_hello.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

inline constexpr int kThumbnailWidth = 164;
inline constexpr int kThumbnailHeight = 110;

inline ViewerHelloFacts TestHelloFacts() {
    ViewerHelloFacts facts;
    facts.thumbnailWidth = kThumbnailWidth;
    facts.thumbnailHeight = kThumbnailHeight;
    facts.language = QStringLiteral("English");
    facts.videoQuality = VQ_Medium;
    return facts;
}

inline QString TestHello() { return WriteViewerHello(TestHelloFacts()); }

class DesktopViewerFixture : public ::testing::Test {
protected:
    DesktopViewerFixture() = default;
    // A host display of another size than the usual 320x240.
    DesktopViewerFixture(int hostWidth, int hostHeight) : HostDisplay(hostWidth, hostHeight) {}

    void SetUp() override { StartLink({}); }
    void TearDown() override { Link.reset(); }

    void StartLink(const std::map<std::string, std::string>& viewerEnvironment, QStringList viewerArguments = {},
                   const QString& hello = TestHello()) {
        ASSERT_TRUE(HostDisplay.started());
        ASSERT_TRUE(Logs.isValid());
        // The library of both processes offers loopback candidates only.
        qputenv("ZRQUOL_ICE_ADDRESS", "127.0.0.1");
        qputenv("ZRQUOL_KEEPALIVE_MS", QByteArray::fromStdString(SanitizerScaledKeepAlive(100, 600, 1200)));
        Link = std::make_unique<DesktopViewerTestLink>(DesktopViewerTestLinkOptions{
            .viewerProgram = QStringLiteral(ZR_DESKTOP_VIEWER),
            .hostHelper = QStringLiteral(ZR_SESSION_HOST_PEER_HELPER),
            .viewerEnvironment = viewerEnvironment,
            .hostEnvironment = {{"DISPLAY", HostDisplay.name().toStdString()},
                                {"ZR_HOST_LOG_FOLDER", Logs.path().toStdString()}}});
        // ZR_VIEWER_DEBUG set: the viewer logs its session into its temporary folder.
        if (qEnvironmentVariableIsSet("ZR_VIEWER_DEBUG"))
            viewerArguments << QStringLiteral("-debug=1");
        ASSERT_TRUE(Link->StartViewer(viewerArguments));
        Link->SendToViewer(hello);
        ASSERT_TRUE(Link->StartHost());
    }

    // The host offers, the viewer answers, and registers the connection once its peer connected.
    void Connect() {
        ASSERT_TRUE(Link->HostOffers());
        ASSERT_TRUE(Link->WaitForRequest(QStringLiteral("createsuccess")));
        ASSERT_TRUE(Link->WaitForRequest(QStringLiteral("CONTOHOST")));
    }

    XvfbDisplay HostDisplay{320, 240};
    QTemporaryDir Logs;
    std::unique_ptr<DesktopViewerTestLink> Link;
};
