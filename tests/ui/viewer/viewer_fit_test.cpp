#include "ui/viewer/viewer_fit.h"

#include "tests/support/qt_gtest_printers.h"

#include <gtest/gtest.h>

namespace {

struct FitCase {
    const char* Name;
    QSize Viewer;
    QSize Fit;
    bool NeverEnlarge;
    QRect Expected;
};

TEST(ViewerFit, ThePanelTakesThePicturesProportionsCentredWithHalvesToEven) {
    const FitCase cases[] = {
        {"wide host in a taller viewer", {1200, 1000}, {1920, 1080}, false, {0, 162, 1200, 675}},
        {"562.5 rounds to 562, top 219", {1000, 1000}, {1920, 1080}, false, {0, 219, 1000, 562}},
        {"smaller host kept at 1:1", {1920, 1080}, {1280, 720}, true, {320, 180, 1280, 720}},
        {"smaller host enlarged without the lock", {1920, 1080}, {1280, 720}, false, {0, 0, 1920, 1080}},
        {"larger host shrinks even with the lock", {960, 540}, {1920, 1080}, true, {0, 0, 960, 540}},
        {"tall host in a wide viewer", {1000, 500}, {1080, 1920}, false, {359, 0, 281, 500}},
        {"viewer's own size when not connected", {800, 600}, {800, 600}, false, {0, 0, 800, 600}},
    };
    for (const FitCase& c : cases)
        EXPECT_EQ(FitPanelRect(c.Viewer, c.Fit, c.NeverEnlarge), c.Expected) << c.Name;
}

TEST(ViewerFit, AnUnknownSizeChangesNothing) {
    EXPECT_TRUE(FitPanelRect({1200, 1000}, {0, 1080}, false).isNull());
    EXPECT_TRUE(FitPanelRect({1200, 1000}, {1920, 0}, true).isNull());
}

TEST(ViewerFit, TheHostsSizeIsFittedOnlyOnceConnectedOrWhileTheMonitorChanges) {
    const QSize viewer(1200, 1000), host(1920, 1080);
    EXPECT_EQ(SizeToFit(viewer, host, ViewerStatus::Connected, false), host);
    EXPECT_EQ(SizeToFit(viewer, host, ViewerStatus::Connecting, true), host);
    EXPECT_EQ(SizeToFit(viewer, host, ViewerStatus::Connecting, false), viewer);
    EXPECT_EQ(SizeToFit(viewer, QSize(0, 1080), ViewerStatus::Connected, false), viewer);
}

}  // namespace
