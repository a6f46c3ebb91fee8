// The host's monitor and status messages as its controllers receive them, over a real client on
// the fake library, with monitors the test sets: the streamed monitor's switch, the modes sent,
// display-mode changes, coordinates, rights, privacy and device commands.
#include "desktopcontrol/zrtc_desktop_control.h"

#include "foundation/main_thread_call.h"
#include "tests/support/desktop_control_fixture.h"
#include "tests/support/fake_display_configuration.h"
#include "tests/support/scoped_environment.h"

#include <QSize>
#include <atomic>

namespace {

using Fake = FakeDisplayConfiguration;

class DesktopControlMonitors : public DesktopControlFixture {
protected:
    void SetUp() override {
        DesktopControlFixture::SetUp();
        RunOnMainThreadAndWait([] {});
        Control = TZRTCDesktopControl::Create({.InputInjector = Injector, .DropPathSource = DropPaths, .Displays = Displays});
        Displays->SetMonitors({Fake::Monitor(0, 0, 1920, 1080, {{{1920, 1080}, 60}, {{1920, 1080}, 59}, {{1280, 720}, 60}}),
                               Fake::Monitor(1920, 0, 1280, 1024, {{{1280, 1024}, 75}, {{1024, 768}, 60}}),
                               Fake::Monitor(3200, 0, 800, 600)});
        Client = MakeClient();
        Control->SetClientWebRTC(Client);
        LogEverything();
        Control->EditEvents([this](TZRTCDesktopControlEvents& events) {
            events.on<control_event::OnActiveMonitorChange>(
                [this](const control_event::OnActiveMonitorChange& E) { MonitorChanges.push_back(E.ActiveMonitor); });
            events.on<control_event::OnScreenResolutionChange>(
                [this](const control_event::OnScreenResolutionChange& E) {
                    ResolutionEvents.push_back(E.ScreenSetting.Name);
                });
        });
    }
    void TearDown() override {
        EndComponent(Client);
        DesktopControlFixture::TearDown();
    }
    // Admitted controllers stream monitor 0.
    void Admit(const QString& id) { AdmitController(*Client, id); }
    static QStringList Sent() { return SentTexts(); }
    void ForgetSent() { Rtc()->ClearJournal(); }

    ScopedEnvironment NoDisplay{"DISPLAY", std::string(":987")};
    std::shared_ptr<Fake> Displays = std::make_shared<Fake>();
    std::shared_ptr<TWebRtcClientVcl> Client;
    std::vector<int32_t> MonitorChanges;  // raised on the calling (test) thread
    std::vector<QString> ResolutionEvents;
};

TEST_F(DesktopControlMonitors, TheTableIsReadAfreshAndSwappedWhole) {
    EXPECT_EQ(Control->MonitorInfo().size(), 3u);
    Displays->SetMonitors({Fake::Monitor(0, 0, 640, 480)});
    const std::vector<ZRTCMonitor> table = Control->MonitorInfo();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].wdith, 640);
    EXPECT_TRUE(LogShows(QStringLiteral("[TZRTCDesktopControl.LoadMonitorsInfo] num monitors : 1")));
}

TEST_F(DesktopControlMonitors, SwitchingTellsEveryControllerAndSendsTheNewMonitorsModes) {
    Admit(QStringLiteral("c1"));
    Admit(QStringLiteral("c2"));
    Control->LoadMonitorsInfo();
    ForgetSent();

    Control->ChangeActiveMonitor(1, false);
    EXPECT_EQ(Control->GetActiveMonitor(), 1);
    EXPECT_EQ(Rtc()->Calls("rtc_set_monitor").size(), 1u);
    EXPECT_EQ(Sent().count(QStringLiteral("|CHMon|")), 2);
    EXPECT_EQ(Sent().count(QStringLiteral("|MonRes|0:1280x1024<1:1024x768<|")), 2);
    EXPECT_EQ(MonitorChanges, std::vector<int32_t>{1});

    // The streamed one again: nothing without Force; with it, switched and sent again.
    ForgetSent();
    Control->ChangeActiveMonitor(1, false);
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_TRUE(Rtc()->Calls("rtc_set_monitor").empty());
    EXPECT_EQ(MonitorChanges.size(), 1u);
    Control->ChangeActiveMonitor(1, true);
    EXPECT_EQ(Rtc()->Calls("rtc_set_monitor").size(), 1u);
    EXPECT_EQ(Sent().count(QStringLiteral("|CHMon|")), 2);
    EXPECT_EQ(MonitorChanges.size(), 2u);
}

TEST_F(DesktopControlMonitors, WithoutTheRightToChangeResolutionNoModesFollowTheSwitch) {
    Admit(QStringLiteral("c1"));
    Control->SetAllowChangeResolution(false);
    ForgetSent();
    Control->ChangeActiveMonitor(1, true);
    EXPECT_EQ(Sent(), QStringList{QStringLiteral("|CHMon|")});
    Control->SendMonitorResolutions(QStringLiteral("c1"));
    EXPECT_EQ(Sent(), QStringList{QStringLiteral("|CHMon|")});
    EXPECT_TRUE(LogShows(QStringLiteral("[SendMonitorResolutions] : not allow")));
}

TEST_F(DesktopControlMonitors, ASwitchTheClientRefusesChangesNothing) {
    Control->ChangeActiveMonitor(2, true);  // not streaming: no capture source
    EXPECT_EQ(Control->GetActiveMonitor(), 0);
    EXPECT_TRUE(MonitorChanges.empty());
}

TEST_F(DesktopControlMonitors, AMonitorsUpdateTellsEveryControllerBeforeTheForcedSwitch) {
    Admit(QStringLiteral("c1"));
    Admit(QStringLiteral("c2"));
    Control->LoadMonitorsInfo();
    ForgetSent();
    Control->SendMonitorsUpdate(1);
    const QStringList sent = Sent();
    ASSERT_EQ(sent.size(), 6);
    EXPECT_EQ(sent.mid(0, 2), (QStringList{QStringLiteral("|MonCHA|3|1|"), QStringLiteral("|MonCHA|3|1|")}));
    EXPECT_EQ(sent.count(QStringLiteral("|CHMon|")), 2);
    EXPECT_EQ(Control->GetActiveMonitor(), 1);
}

TEST_F(DesktopControlMonitors, AStreamedMonitorOutsideTheTableIsReloadedAndNeverReadOutside) {
    Admit(QStringLiteral("c1"));
    Control->ChangeActiveMonitor(2, true);
    Displays->SetMonitors({Fake::Monitor(0, 0, 1920, 1080, {{{1920, 1080}, 60}})});
    ForgetSent();
    Control->SendMonitorResolutions(QStringLiteral("c1"));
    Control->SendMonitorResolutions(Control->GetPeer(QStringLiteral("c1")));
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_TRUE(LogShows(QStringLiteral("[SendMonitorResolutions] : monitor 2 of 1 streamed, no modes sent")));

    Control->SendMonitorResolutions(std::shared_ptr<IPeer>());
    EXPECT_TRUE(LogShows(QStringLiteral("[SendMonitorResolutions] : Peer NIL")));
    Displays->SetMonitors({});
    Control->SendMonitorResolutions(QStringLiteral("c1"));
    EXPECT_TRUE(LogShows(QStringLiteral("[SendMonitorResolutions] : _MonitorsInfo void")));
    Control->SendMonitorsUpdate(0);
    EXPECT_TRUE(LogShows(QStringLiteral("[SendMonitorsUpdate] SendMonitorResolutions: void")));
    EXPECT_TRUE(Sent().isEmpty());
}

// The chosen monitor's own modes are searched, not the first monitor's: 1024x768 exists only on
// monitor 1.
TEST_F(DesktopControlMonitors, AModeIsLookedUpAndAppliedOnTheChosenMonitor) {
    Control->LoadMonitorsInfo();
    EXPECT_TRUE(Control->ChangeDisplayMode(1, 1, {QStringLiteral("1"), QStringLiteral("1024x768")}));
    const auto applied = Displays->AppliedModes();
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].monitor, 1);
    EXPECT_EQ(QSize(applied[0].mode.width, applied[0].mode.height), QSize(1024, 768));
    EXPECT_EQ(ResolutionEvents, std::vector<QString>{QStringLiteral("1024x768")});
    EXPECT_TRUE(LogShows(QStringLiteral("[ChangeDisplayMode] : fake-1920 1")));
    EXPECT_TRUE(LogShows(QStringLiteral("[ChangeDisplayMode] : ChangeDisplaySettingsEx TEST 1024x768")));
    EXPECT_TRUE(LogShows(QStringLiteral("[ChangeDisplayMode] : ChangeDisplaySettingsEx TEST DONE1024x768")));
}

TEST_F(DesktopControlMonitors, AModeOrMonitorOutsideTheTableOrNoLongerOfferedGivesFalse) {
    Control->LoadMonitorsInfo();
    const struct {
        int32_t monitor;
        int32_t mode;
    } outside[] = {{3, 0}, {-1, 0}, {0, 3}, {0, -1}, {2, 0}, {INT32_MAX, INT32_MAX}};
    for (const auto& row : outside)
        EXPECT_FALSE(Control->ChangeDisplayMode(row.monitor, row.mode, {})) << row.monitor << " " << row.mode;
    EXPECT_TRUE(LogShows(QStringLiteral("[GF_ChangeDisplayMode] : EXmonitor 3 is not in the table")));
    EXPECT_TRUE(LogShows(QStringLiteral("[GF_ChangeDisplayMode] : EXmode 3 is not a mode of monitor 0")));

    // The table still offers 1280x720; the monitor no longer does.
    Displays->SetMonitors({Fake::Monitor(0, 0, 1920, 1080, {{{1920, 1080}, 60}})});
    EXPECT_FALSE(Control->ChangeDisplayMode(0, 1, {QStringLiteral("1"), QStringLiteral("1280x720")}));
    EXPECT_TRUE(Displays->AppliedModes().empty());
    EXPECT_EQ(ResolutionEvents.size(), std::size(outside) + 1);
}

TEST_F(DesktopControlMonitors, CoordinatesMoveByTheStreamedMonitorsCorner) {
    Displays->SetMonitors({Fake::Monitor(-1920, 0, 1920, 1080), Fake::Monitor(0, 0, 1920, 1080)});
    EXPECT_EQ(Control->TranslateCoordinatesOnActiveMonitor(10, 20), QPoint(-1910, 20));
    Control->StartStreaming(1);
    EXPECT_EQ(Control->TranslateCoordinatesOnActiveMonitor(10, 20), QPoint(10, 20));
    Control->StartStreaming(5);
    EXPECT_EQ(Control->TranslateCoordinatesOnActiveMonitor(10, 20), QPoint(10, 20));
}

TEST_F(DesktopControlMonitors, ChangedResolutionRightsAndPrivacyReachTheControllers) {
    Admit(QStringLiteral("c1"));
    Admit(QStringLiteral("c2"));
    ForgetSent();
    Control->SendChangeResolution(1280, 720);
    EXPECT_EQ(Sent().count(QStringLiteral("|ICHMonRes|1280|720")), 2);
    EXPECT_TRUE(Control->SendRigthsToControl(QStringLiteral("c1"), true, false, false));
    EXPECT_FALSE(Control->SendRigthsToControl(QStringLiteral("gone"), true, false, false));
    Control->SendPrivateModeStatusToControls(QStringLiteral("1"));
    Control->SendPrivateModeStatus(QStringLiteral("c2"), QStringLiteral("0"));
    Control->SendHostInfo(QStringLiteral("c1"));
    const QStringList sent = Sent();
    EXPECT_EQ(sent.count(QStringLiteral("|CORIGHTS|1|0|0|")), 1);
    EXPECT_EQ(sent.count(QStringLiteral("|PRVMode|1|")), 2);
    EXPECT_EQ(sent.count(QStringLiteral("|PRVMode|0|")), 1);
    EXPECT_EQ(sent.count(QStringLiteral("|IHostInfo|")), 1);
    EXPECT_TRUE(LogShows(QStringLiteral("[SendHostInfo] : |IHostInfo|")));
}

TEST_F(DesktopControlMonitors, PrivacyWithoutControllersIsOnlyLogged) {
    Control->SendPrivateModeStatusToControls(QStringLiteral("1"));
    EXPECT_TRUE(LogShows(QStringLiteral("[SendPrivateModeStatusToControls] no control to send ")));
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(DesktopControlMonitors, DeviceAndPowerCommandsGoToTheirPeer) {
    Admit(QStringLiteral("c1"));
    const auto peer = Control->GetPeer(QStringLiteral("c1"));
    ASSERT_NE(peer, nullptr);
    const std::pair<void (TZRTCDesktopControl::*)(const std::shared_ptr<IPeer>&), QString> commands[] = {
        {&TZRTCDesktopControl::SendRotateScreen, QStringLiteral("|rotate|")},
        {&TZRTCDesktopControl::SendLockToDevice, QStringLiteral("|lockdc|")},
        {&TZRTCDesktopControl::SendBackToDevice, QStringLiteral("|backdc|")},
        {&TZRTCDesktopControl::SendRecentsToDevice, QStringLiteral("|recentsdc|")},
        {&TZRTCDesktopControl::SendVolumeUpToDevice, QStringLiteral("|volumeupdc|")},
        {&TZRTCDesktopControl::SendVolumeDownToDevice, QStringLiteral("|volumedowndc|")},
        {&TZRTCDesktopControl::SendPowerToDevice, QStringLiteral("|powerdc|")},
        {&TZRTCDesktopControl::SendSettingsToDevice, QStringLiteral("|settingsdc|")},
        {&TZRTCDesktopControl::SendHomeToDevice, QStringLiteral("|homedc|")},
    };
    for (const auto& [send, text] : commands) {
        ForgetSent();
        (Control.get()->*send)(nullptr);
        EXPECT_TRUE(Sent().isEmpty()) << text.toStdString();
        (Control.get()->*send)(peer);
        EXPECT_EQ(Sent(), QStringList{text});
    }
    ForgetSent();
    Control->PowerOffPeerMonitor(QStringLiteral("c1"), true);
    Control->PowerOffPeerMonitor(QStringLiteral("c1"), false);
    Control->PowerOffPeerMonitor(QStringLiteral("nobody"), true);
    EXPECT_EQ(Sent(), (QStringList{QStringLiteral("|PowerOFFMon|"), QStringLiteral("|PowerONMon|")}));
}

}  // namespace
