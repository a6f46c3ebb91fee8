// The clipboard service's own state: where a controller dropped files, as the detector reports it
// on its own thread, even when the report comes while the service goes.
#include "desktopcontrol/clipboard/clipboard_service.h"

#include "desktopcontrol/session/session_binding.h"
#include "desktopcontrol/session/session_event_table.h"
#include "desktopcontrol/session/session_log.h"
#include "tests/support/fake_drop_path_source.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

class Clipboard : public ::testing::Test {
protected:
    SessionLog Log;
    SessionEventTable Events;
    SessionBinding Binding{Log};
    std::shared_ptr<FakeDropPathSource> Detector = std::make_shared<FakeDropPathSource>();
    std::unique_ptr<ClipboardService> Service =
        std::make_unique<ClipboardService>(SessionParts{Log, Events, Binding}, Detector);
};

TEST_F(Clipboard, TheDetectorsPathsAreKeptOnePerLineAndItsDesktopFolderFollowsTheSession) {
    Service->SetDesktopFolder(QStringLiteral("/home/u/Desktop"));
    EXPECT_EQ(Detector->DesktopPath(), QStringLiteral("/home/u/Desktop"));
    std::thread detection([this] {
        EXPECT_TRUE(Detector->Find({QStringLiteral("/home/u/Desktop/a b.txt"), QStringLiteral("/tmp/c")}));
    });
    detection.join();
    EXPECT_EQ(Service->LastDropPaths(), QStringLiteral("/home/u/Desktop/a b.txt\r\n/tmp/c\r\n"));
    Service->SetLastDropPaths(QString());
    EXPECT_TRUE(Service->LastDropPaths().isEmpty());
}

TEST_F(Clipboard, AReportThatArrivesAsTheServiceGoesReachesNothing) {
    const IDropPathSource::TOnData late = Detector->TakeHandler();
    ASSERT_TRUE(late);
    Service.reset();
    EXPECT_FALSE(Detector->TakeHandler());
    late({QStringLiteral("/tmp/late")});  // the sanitizers see any use of the gone service
}

}  // namespace
