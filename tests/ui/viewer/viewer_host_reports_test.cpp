// What a host's reports do to a real viewer (offscreen): the owner's events raised with the
// viewer's values, the host description changed, and the desktop state moving the status.

#include "tests/ui/dialog_test_support.h"
#include "ui/viewer/paint_panel.h"
#include "ui/viewer/zrtc_win_viewer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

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

}  // namespace
