// What a host's reports do to a real viewer (offscreen): the owner's events raised with the
// viewer's values, the host description changed, and the desktop state moving the status.

#include "tests/ui/dialog_test_support.h"
#include "ui/viewer/paint_panel.h"
#include "ui/viewer/zrtc_win_viewer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(ViewerHostReports, EventsCarryTheReportsAndTheDescriptionChanges) {
    QTemporaryDir noSettings;
    TZRTCWinViewer viewer(nullptr, true, noSettings.filePath(QStringLiteral("SConf.ini")));
    QStringList heard;
    TWinViewerEvents events;
    events.OnReceiveMonitorsInfo = [&](IWinViewer* sender, int32_t count, int32_t active, int32_t width, int32_t height) {
        EXPECT_EQ(sender, static_cast<IWinViewer*>(&viewer));
        heard << QStringLiteral("monitors %1 %2 %3x%4").arg(count).arg(active).arg(width).arg(height);
    };
    events.OnChangeMonitorResolution = [&](IWinViewer*, int32_t width, int32_t height) {
        heard << QStringLiteral("resolution %1x%2").arg(width).arg(height);
    };
    events.OnChangeVideoQuality = [&](IWinViewer*, TZRTCVideoQualty quality) {
        heard << QStringLiteral("quality ") + VideoQualityName(quality);
    };
    events.OnReceiveMonitorResolution = [&](IWinViewer*, const TZRTCScreenResolutions& modes) {
        heard << QStringLiteral("modes %1").arg(modes.size());
    };
    viewer.SetEvents(events);
    IWinViewer& asHost = viewer;
    asHost.ReceiveMonitorsInfo(2, 1, 1920, 1080);
    asHost.ChangeMonitorResolution(1280, 720);
    asHost.ChangeVideoQuality(VQ_Lower);
    asHost.SetScreenResolutions({{QStringLiteral("0"), QStringLiteral("1920x1080")}});
    EXPECT_EQ(heard, (QStringList{"monitors 2 1 1920x1080", "resolution 1280x720", "quality VQ_Lower", "modes 1"}));
    EXPECT_EQ(viewer.VideoQuality(), VQ_Medium);  // the viewer's own quality stays

    viewer.SetHostPC(THostPC{._is_onBook = true, ._num_monitor = 1});
    asHost.SetHostMonitorCount(3);
    asHost.SetHostOffBook();
    EXPECT_EQ(viewer.GetHostPC()._num_monitor, 3);
    EXPECT_FALSE(viewer.GetHostPC()._is_onBook);

    viewer.SetStatus(ViewerStatus::Connected);
    asHost.SetisRDPGUI(false);
    EXPECT_EQ(viewer.Status(), ViewerStatus::RDPMinimized);
    asHost.SetisRDPGUI(true);
    EXPECT_EQ(viewer.Status(), ViewerStatus::Connected);
    asHost.SetHostResolution(2880, 1800);
    EXPECT_EQ(viewer.ResolutionWidth(), 2880);
    EXPECT_EQ(viewer.ResolutionHeigth(), 1800);
}

// The session component tells the viewer on its dispatching thread: the values are the session's
// at once, while the window and the owner's handlers hear of it on the main thread, in the order
// told, and never on the telling thread.
TEST(ViewerHostReports, ReportsFromTheDispatchingThreadReachTheOwnerOnTheMainThreadInOrder) {
    QTemporaryDir noSettings;
    TZRTCWinViewer viewer(nullptr, true, noSettings.filePath(QStringLiteral("SConf.ini")));
    QStringList heard;
    std::vector<std::thread::id> threads;
    const auto hear = [&](const QString& what) {
        heard << what;
        threads.push_back(std::this_thread::get_id());
    };
    TWinViewerEvents events;
    events.OnReceiveMonitorsInfo = [&](IWinViewer*, int32_t count, int32_t, int32_t, int32_t) {
        hear(QStringLiteral("monitors %1").arg(count));
    };
    events.OnStatusChanging = [&](IWinViewer*, ViewerStatus, ViewerStatus next, bool&) {
        hear(QStringLiteral("status %1").arg(int(next)));
    };
    events.OnPrivateModeEvent = [&](IWinViewer*, bool active) { hear(QStringLiteral("private %1").arg(active)); };
    events.OnReceiveMonitorResolution = [&](IWinViewer*, const TZRTCScreenResolutions& modes) {
        hear(QStringLiteral("modes %1").arg(modes.size()));
    };
    viewer.SetEvents(events);

    std::thread dispatching([&] {
        IWinViewer& asHost = viewer;
        asHost.ReceiveMonitorsInfo(2, 1, 1920, 1080);
        asHost.SetStatus(ViewerStatus::Connected);
        asHost.PrivateModeEvent(true);
        asHost.SetScreenResolutions({{QStringLiteral("0"), QStringLiteral("1920x1080")}});
        asHost.SetCapsLockActive(true);
        asHost.SetHostMonitorCount(2);
    });
    dispatching.join();
    EXPECT_TRUE(heard.isEmpty()) << "nothing ran on the dispatching thread";
    EXPECT_EQ(viewer.ScreenSettings().size(), 1u);
    EXPECT_TRUE(viewer.StatusCapsLockChanged());
    EXPECT_EQ(viewer.GetHostPC()._num_monitor, 2);

    ASSERT_TRUE(dialog_test::waitPumping([&] { return heard.size() == 4; }));
    EXPECT_EQ(heard, (QStringList{"monitors 2", QStringLiteral("status %1").arg(int(ViewerStatus::Connected)),
                                  "private 1", "modes 1"}));
    for (const std::thread::id thread : threads)
        EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_EQ(viewer.Status(), ViewerStatus::Connected);
    EXPECT_TRUE(viewer.PrivateModeStatus());
}

}  // namespace
