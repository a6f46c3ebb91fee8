// The desktop viewer's menus over a viewer of no session (offscreen): the host's monitors and
// resolutions fill their menus as reported, and the view's choice reaches the viewer.

#include "apps/desktopviewer/viewer_menus.h"
#include "ui/viewer/zrtc_win_viewer.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ViewerMenusTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Settings.isValid());
        Viewer = std::make_shared<TZRTCWinViewer>(nullptr, true, Settings.filePath(QStringLiteral("SConf.ini")));
        Menus = new ViewerMenus(Bar, Viewer);
    }
    QAction* Action(const char* name) { return Bar.findChild<QAction*>(QLatin1String(name)); }
    QList<QAction*> Items(const char* menu) { return Bar.findChild<QMenu*>(QLatin1String(menu))->actions(); }

    QTemporaryDir Settings;
    QMenuBar Bar;
    std::shared_ptr<TZRTCWinViewer> Viewer;
    ViewerMenus* Menus = nullptr;  // owned by the bar
};

TEST_F(ViewerMenusTest, MonitorsAndResolutionsFollowTheHostsReports) {
    Menus->SetMonitors(3, 1);
    ASSERT_EQ(Items("MenuMonitors").size(), 3);
    EXPECT_TRUE(Items("MenuMonitors")[1]->isChecked());
    Menus->SetMonitors(1, 0);  // a monitor unplugged
    EXPECT_EQ(Items("MenuMonitors").size(), 1);

    Menus->SetResolutions({{QStringLiteral("0"), QStringLiteral("1920x1080")}, {QStringLiteral("1"), QStringLiteral("1280x720")}});
    ASSERT_EQ(Items("MenuResolutions").size(), 2);
    EXPECT_EQ(Items("MenuResolutions")[1]->text(), QStringLiteral("1280x720"));
}

TEST_F(ViewerMenusTest, TheViewChoiceReachesTheViewer) {
    Action("MenuOneToOne")->trigger();
    EXPECT_TRUE(Viewer->Lock1To1MAX());
    Action("MenuFitToWindow")->trigger();
    EXPECT_FALSE(Viewer->Lock1To1MAX());
    for (const char* name : {"MenuQuality", "MenuKeys", "MenuClipboard", "MenuRecording"})
        EXPECT_NE(Bar.findChild<QMenu*>(QLatin1String(name)), nullptr) << name;
}

}  // namespace
