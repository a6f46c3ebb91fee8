// A controller's session ended, with the pipe bridge played by the companion stand-in: after the
// last controller the bridge restores the wallpaper and shows the balloon with icon 0, and the
// workstation locks when BlockScreenOnEndSession is on; with a controller left the icon is 3.
// The state display's balloons reach the bridge with their icon numbers too.

#include "companions/companion_message_ports.h"
#include "companions/companion_part.h"
#include "foundation/global_vars.h"
#include "platform/workstation_lock.h"
#include "tests/companions/companion_messages_fixture.h"
#include "ui/connection_state_display.h"
#include "ui/controller_left.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QStatusBar>

namespace {

class RecordingWorkstationLock final : public IWorkstationLock {
public:
    bool LockWorkStation() override {
        ++Locks;
        return true;
    }
    int Locks = 0;
};

class ControllerLeft : public CompanionMessagesFixture {
protected:
    void SetUp() override {
        CompanionMessagesFixture::SetUp();
        CompanionMessagePortsSlot::install({.WindowsNotificationsOn = [] { return true; }});
        GV_PipeBridgeStarted = 777;
        // The program's own companion hooks carry the wallpaper requests to the bridge.
        Hooks.install();
    }
    void TearDown() override {
        GV_BlockScreenOnEndSession = false;
        CompanionMessagesFixture::TearDown();
    }

    static QJsonObject Json(const QString& line) { return QJsonDocument::fromJson(line.toUtf8()).object(); }

    // The bridge's lines after its tray menu, once `count` of them arrived.
    static QStringList BridgeLines(const CompanionProcess& bridge, int count) {
        bridge.waitForReceived([count](const QStringList& lines) { return withoutTrayMenu(lines).size() >= count; });
        return withoutTrayMenu(bridge.receivedLines());
    }

    RecordingWorkstationLock Lock;
    CompanionPart Hooks;
};

TEST_F(ControllerLeft, TheLastControllerBringsTheWallpaperBackLocksAndSendsIconZero) {
    CompanionProcess& bridge = startCompanion(TCT_CLIPIPE);
    GV_BlockScreenOnEndSession = true;
    QStringList removed;
    UpdateConnectedControlsState(QStringLiteral("123456789"),
                                 {.controllersConnected = [] { return 0; },
                                  .removeFromList = [&](const QString& id) { removed << id; },
                                  .lock = &Lock});
    const QStringList lines = BridgeLines(bridge, 2);
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_EQ(Json(lines[0]).value("command").toString(), QStringLiteral("SHOWWALPAPER"));
    const QJsonObject balloon = Json(lines[1]);
    EXPECT_EQ(balloon.value("command").toString(), QStringLiteral("REQTISHOW"));
    EXPECT_EQ(balloon.value("text").toString(), QStringLiteral("Remote control session ended.*ID: 123 456 789"));
    EXPECT_EQ(balloon.value("iconindex").toVariant().toString(), QStringLiteral("0"));
    EXPECT_EQ(Lock.Locks, 1);
    EXPECT_EQ(removed, QStringList{QStringLiteral("123456789")});
}

TEST_F(ControllerLeft, WithAControllerLeftTheIconIsThreeAndNothingLocks) {
    CompanionProcess& bridge = startCompanion(TCT_CLIPIPE);
    GV_BlockScreenOnEndSession = true;
    UpdateConnectedControlsState(QStringLiteral("111222333"), {.controllersConnected = [] { return 1; },
                                                               .removeFromList = [](const QString&) {
                                                                   throw std::runtime_error("list gone");
                                                               },
                                                               .lock = &Lock});
    const QStringList lines = BridgeLines(bridge, 1);
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(Json(lines[0]).value("command").toString(), QStringLiteral("REQTISHOW"));
    EXPECT_EQ(Json(lines[0]).value("iconindex").toVariant().toString(), QStringLiteral("3"));
    EXPECT_EQ(Lock.Locks, 0);
}

TEST_F(ControllerLeft, WithoutTheLockSettingTheLastControllerDoesNotLock) {
    CompanionProcess& bridge = startCompanion(TCT_CLIPIPE);
    UpdateConnectedControlsState(QStringLiteral("1"), {.controllersConnected = [] { return 0; }, .lock = &Lock});
    EXPECT_EQ(BridgeLines(bridge, 2).size(), 2);
    EXPECT_EQ(Lock.Locks, 0);
}

TEST_F(ControllerLeft, EachStateChangeReachesTheBridgeAsOneBalloonWithItsIcon) {
    CompanionProcess& bridge = startCompanion(TCT_CLIPIPE);
    QStatusBar bar;
    ConnectionStateDisplay display(&bar, {.windowVisible = [] { return false; }});
    display.updateAppState(CT_TClientState::Connected);
    display.SetFormStatus(display.state(), false);
    display.updateAppState(CT_TClientState::Disconnected);
    display.SetFormStatus(display.state(), false);
    const QStringList lines = BridgeLines(bridge, 2);
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_EQ(Json(lines[0]).value("iconindex").toVariant().toString(), QStringLiteral("0"));
    EXPECT_EQ(Json(lines[1]).value("iconindex").toVariant().toString(), QStringLiteral("1"));
    // A hidden window: only the balloons, the label untouched.
    EXPECT_TRUE(display.label()->text().isEmpty());
}

}  // namespace
