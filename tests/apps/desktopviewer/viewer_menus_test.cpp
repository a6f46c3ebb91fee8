// The desktop viewer's menus over a viewer of no session (offscreen): the host's monitors and
// resolutions fill their menus as reported, the view's choice reaches the viewer, the privacy
// item ticks only what the host reports, and a recording that cannot start says why.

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
        Menus->SetNotice([this](const QString& text) { Notices << text; });
    }
    QAction* Action(const char* name) { return Bar.findChild<QAction*>(QLatin1String(name)); }
    QList<QAction*> Items(const char* menu) { return Bar.findChild<QMenu*>(QLatin1String(menu))->actions(); }

    QTemporaryDir Settings;
    QMenuBar Bar;
    std::shared_ptr<TZRTCWinViewer> Viewer;
    ViewerMenus* Menus = nullptr;  // owned by the bar
    QStringList Notices;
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

// The item's tick is the host's report alone; a report of "off" right after this user asked for
// the screen is the host's refusal, told as a message.
TEST_F(ViewerMenusTest, ThePrivacyTickShowsTheHostsStateAndARefusalIsTold) {
    const QString refused = QStringLiteral("The host refused the privacy screen");
    const struct {
        const char* name;
        bool clickToOn;  // the user clicks the item while it shows the screen off
        bool hostReports;
        bool ticked;
        QStringList notices;
    } rows[] = {
        {"asked, and refused", true, false, false, {refused}},
        {"asked, and granted", true, true, true, {}},
        {"not asked, the host's own state", false, true, true, {}},
        {"not asked, off", false, false, false, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Menus->SetPrivacy(false);
        Notices.clear();
        if (row.clickToOn) {
            Action("MenuPrivacy")->trigger();
            EXPECT_FALSE(Action("MenuPrivacy")->isChecked()) << "ticked before the host answered";
        }
        Menus->SetPrivacy(row.hostReports);
        EXPECT_EQ(Action("MenuPrivacy")->isChecked(), row.ticked);
        EXPECT_EQ(Notices, row.notices);
        Menus->SetPrivacy(row.hostReports);  // a later report of the same state is no new refusal
        EXPECT_EQ(Notices, row.notices);
    }
}

TEST_F(ViewerMenusTest, ARecordingThatCannotStartSaysWhy) {
    Action("MenuStartRecording")->trigger();
    ASSERT_EQ(Notices.size(), 1);
    EXPECT_EQ(Notices.back(), QStringLiteral("The recording cannot start: no folder is set for recordings"));
    Viewer->SetRecordingPath(Settings.path() + QLatin1Char('/'));
    Action("MenuStartRecording")->trigger();
    ASSERT_EQ(Notices.size(), 2);
    EXPECT_EQ(Notices.back(), QStringLiteral("The recording cannot start: the recorder library is not loaded"));
    EXPECT_FALSE(Viewer->IsRecording());
    Action("MenuStopRecording")->trigger();
    EXPECT_EQ(Notices.size(), 2) << "nothing was recorded, nothing is saved";
}

}  // namespace
