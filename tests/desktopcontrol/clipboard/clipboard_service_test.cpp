// The clipboard service's own state: where a controller dropped files, as the detector reports it
// on its own thread, even when the report comes while the service goes.
#include "desktopcontrol/clipboard/clipboard_service.h"

#include "desktopcontrol/session/session_binding.h"
#include "desktopcontrol/session/session_event_table.h"
#include "desktopcontrol/session/session_log.h"

#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

// A detector that keeps every handler it was given, as a detection under way holds the one it
// took before the owner replaced it.
class HoldingDropPathSource final : public IDropPathSource {
public:
    void SetDesktopPath(const QString& Path) override {
        std::lock_guard lock(FLock);
        FDesktopPath = Path;
    }
    void SetOnData(TOnData OnData) override {
        std::lock_guard lock(FLock);
        if (OnData)
            FTaken = OnData;
        FCurrent = std::move(OnData);
    }
    void MouseTrapCB() override {}
    QString DesktopPath() const {
        std::lock_guard lock(FLock);
        return FDesktopPath;
    }
    bool HasHandler() const {
        std::lock_guard lock(FLock);
        return bool(FCurrent);
    }
    // The handler a detection took while the service still listened.
    TOnData Taken() const {
        std::lock_guard lock(FLock);
        return FTaken;
    }

private:
    mutable std::mutex FLock;  // guards the three below
    QString FDesktopPath;
    TOnData FCurrent;
    TOnData FTaken;
};

class Clipboard : public ::testing::Test {
protected:
    SessionLog Log;
    SessionEventTable Events;
    SessionBinding Binding{Log};
    std::shared_ptr<HoldingDropPathSource> Detector = std::make_shared<HoldingDropPathSource>();
    std::unique_ptr<ClipboardService> Service =
        std::make_unique<ClipboardService>(SessionParts{Log, Events, Binding}, Detector);
};

TEST_F(Clipboard, TheDetectorsPathsAreKeptOnePerLineAndItsDesktopFolderFollowsTheSession) {
    Service->SetDesktopFolder(QStringLiteral("/home/u/Desktop"));
    EXPECT_EQ(Detector->DesktopPath(), QStringLiteral("/home/u/Desktop"));
    std::thread detection([report = Detector->Taken()] {
        report({QStringLiteral("/home/u/Desktop/a b.txt"), QStringLiteral("/tmp/c")});
    });
    detection.join();
    EXPECT_EQ(Service->LastDropPaths(), QStringLiteral("/home/u/Desktop/a b.txt\r\n/tmp/c\r\n"));
    Service->SetLastDropPaths(QString());
    EXPECT_TRUE(Service->LastDropPaths().isEmpty());
}

TEST_F(Clipboard, AReportThatArrivesAsTheServiceGoesReachesNothing) {
    const IDropPathSource::TOnData late = Detector->Taken();
    ASSERT_TRUE(late);
    Service.reset();
    EXPECT_FALSE(Detector->HasHandler());
    late({QStringLiteral("/tmp/late")});  // the sanitizers see any use of the gone service
}

}  // namespace
