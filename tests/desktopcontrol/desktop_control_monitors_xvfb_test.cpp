// The host's monitors and display modes on a real X server (Xvfb with modes of real timings and
// virtual monitors): the modes offered, a mode switch that resizes the screen, coordinates on a
// right-hand monitor, the monitors' power, the desktop-shell status, a lost server, and the
// program's monitor queries and mode changes from several threads while the real-time library
// captures.
#include "desktopcontrol/zrtc_desktop_control.h"

#include "foundation/main_thread_call.h"
#include "native/quol/rtc.h"
#include "tests/support/desktop_control_fixture.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/x_window_manager_stand_in.h"
#include "tests/support/xvfb_display.h"
#include "tests/support/xvfb_test_modes.h"

#include <QSize>
#include <atomic>
#include <dlfcn.h>
// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

class MonitorsOnXvfb : public DesktopControlFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(Xvfb.started());
        ASSERT_TRUE(AddTestModes(Xvfb.name()));
        DesktopControlFixture::SetUp();
        RunOnMainThreadAndWait([] {});
        Client = MakeClient();
        Control->SetClientWebRTC(Client);
        LogEverything();
        Control->EditEvents([seen = Events](TZRTCDesktopControlEvents& events) {
            events.on<control_event::OnScreenResolutionChange>(
                [seen](const control_event::OnScreenResolutionChange&) { seen->fetch_add(1); });
        });
    }
    void TearDown() override {
        EndComponent(Client);
        DesktopControlFixture::TearDown();
    }
    void Admit(const QString& id, int32_t monitor = 0) { AdmitController(*Client, id, monitor); }
    static QStringList Sent() { return SentTexts(); }
    bool Xrandr(const QStringList& arguments) { return RunXCommand(Xvfb.name(), QStringLiteral("xrandr"), arguments); }

    XvfbDisplay Xvfb{1920, 1080};
    ScopedEnvironment Display{"DISPLAY", Xvfb.name().toStdString()};
    std::shared_ptr<TWebRtcClientVcl> Client;
    std::shared_ptr<std::atomic<int>> Events = std::make_shared<std::atomic<int>>(0);
};

TEST_F(MonitorsOnXvfb, TheOutputsModesAreOfferedJoinedBySize) {
    const std::vector<ZRTCMonitor> table = Control->MonitorInfo();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].name, QStringLiteral("screen"));
    ASSERT_EQ(table[0].DisplayModes.size(), 2u);
    EXPECT_EQ(table[0].DisplayModes[0].Frequences, (std::vector<int32_t>{60, 59}));
    EXPECT_EQ(table[0].DisplayModes[0].BitMode, (std::vector<int32_t>{24}));

    Admit(QStringLiteral("c1"));
    Control->SendMonitorResolutions(QStringLiteral("c1"));
    EXPECT_EQ(Sent(), QStringList{QStringLiteral("|MonRes|0:1920x1080<1:1280x720<|")});
}

TEST_F(MonitorsOnXvfb, AModeChangeResizesTheScreenAndASizeNoLongerOfferedAppliesNothing) {
    Control->LoadMonitorsInfo();
    EXPECT_TRUE(Control->ChangeDisplayMode(0, 1, {QStringLiteral("1"), QStringLiteral("1280x720")}));
    EXPECT_EQ(CurrentScreenSize(Xvfb.name()), QSize(1280, 720));
    EXPECT_EQ(Events->load(), 1);

    EXPECT_TRUE(Control->ChangeDisplayMode(0, 0, {QStringLiteral("0"), QStringLiteral("1920x1080")}));
    ASSERT_EQ(CurrentScreenSize(Xvfb.name()), QSize(1920, 1080));
    ASSERT_TRUE(Xrandr({QStringLiteral("--delmode"), QStringLiteral("screen"), QStringLiteral("zr720p60")}));
    EXPECT_FALSE(Control->ChangeDisplayMode(0, 1, {QStringLiteral("1"), QStringLiteral("1280x720")}));
    EXPECT_EQ(CurrentScreenSize(Xvfb.name()), QSize(1920, 1080));
    EXPECT_EQ(Events->load(), 3);
}

TEST_F(MonitorsOnXvfb, PowerOffTurnsTheScreenSaverOnAndPowerOnResetsIt) {
    const auto state = [&] {
        ::Display* display = XOpenDisplay(Xvfb.name().toLocal8Bit().constData());
        XScreenSaverInfo* info = XScreenSaverAllocInfo();
        XScreenSaverQueryInfo(display, DefaultRootWindow(display), info);
        const int value = info->state;
        XFree(info);
        XCloseDisplay(display);
        return value;
    };
    Control->SetLocalMonitorPower(true);
    EXPECT_EQ(state(), ScreenSaverOn);
    Control->SetLocalMonitorPower(false);
    EXPECT_EQ(state(), ScreenSaverOff);
}

// "NoExp" while a shell runs: the names read the other way round, as every peer has them.
TEST_F(MonitorsOnXvfb, TheGUIStatusTellsWhetherAWindowManagerRuns) {
    Admit(QStringLiteral("c1"));
    Control->SendGUIStatus(QStringLiteral("c1"));
    {
        XWindowManagerStandIn manager(Xvfb.name());
        ASSERT_TRUE(manager.running());
        Control->SendGUIStatus(QStringLiteral("c1"));
    }
    EXPECT_EQ(Sent(), (QStringList{QStringLiteral("|GUI|Exp|"), QStringLiteral("|GUI|NoExp|")}));
}

TEST_F(MonitorsOnXvfb, AKilledServerIsSurvivedAndEveryMonitorCallFails) {
    Control->LoadMonitorsInfo();
    Xvfb.kill();
    EXPECT_TRUE(Control->MonitorInfo().empty());
    EXPECT_FALSE(Control->ChangeDisplayMode(0, 1, {}));
    EXPECT_EQ(Control->TranslateCoordinatesOnActiveMonitor(10, 20), QPoint(10, 20));
    Control->SetLocalMonitorPower(true);
    EXPECT_TRUE(LogShows(QStringLiteral("[SetLocalMonitorPower] the display did not take the monitors off")));
}

TEST_F(MonitorsOnXvfb, CoordinatesOnARightHandMonitorMoveByItsCorner) {
    XvfbDisplay wide(3840, 1080);
    ASSERT_TRUE(wide.started());
    ScopedEnvironment display("DISPLAY", wide.name().toStdString());
    for (const char* monitor : {"left 1920/508x1080/286+0+0 none", "right 1920/508x1080/286+1920+0 none"})
        ASSERT_TRUE(RunXCommand(wide.name(), QStringLiteral("xrandr"),
                                QStringList{QStringLiteral("--setmonitor")} + QString::fromLatin1(monitor).split(' ')));
    const std::vector<ZRTCMonitor> table = Control->MonitorInfo();
    ASSERT_GE(table.size(), 2u);
    ASSERT_EQ(table[1].name, QStringLiteral("right"));
    Admit(QStringLiteral("c1"), 1);
    EXPECT_EQ(Control->TranslateCoordinatesOnActiveMonitor(10, 20), QPoint(1930, 20));
}

#ifdef ZR_QUOL_LIBRARY
// libXrandr corrupts its heap under concurrent use: the component's queries and mode changes on
// two threads, and the real library setting up and ending captures on the test thread, all take
// the one lock of the shared monitor list. Run under the sanitizers, this shows any miss.
TEST_F(MonitorsOnXvfb, QueriesAndModeChangesOnSeveralThreadsWhileTheLibraryCaptures) {
    void* library = dlopen(ZR_QUOL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto* init = reinterpret_cast<decltype(rtc_init)*>(dlsym(library, "rtc_init"));
    auto* session = reinterpret_cast<decltype(SetSessionNumber)*>(dlsym(library, "SetSessionNumber"));
    auto* createSource = reinterpret_cast<decltype(rtc_create_source)*>(dlsym(library, "rtc_create_source"));
    auto* setMonitor = reinterpret_cast<decltype(rtc_set_monitor)*>(dlsym(library, "rtc_set_monitor"));
    auto* destroySource = reinterpret_cast<decltype(rtc_destroy_video_source)*>(dlsym(library, "rtc_destroy_video_source"));
    ASSERT_TRUE(init && session && createSource && setMonitor && destroySource);
    init();
    session(uint32_t(Xvfb.number() + 1));
    Control->LoadMonitorsInfo();

    std::atomic<bool> done{false};
    std::atomic<int> emptyTables{0};
    std::atomic<int> applied{0};
    std::vector<std::jthread> program;
    program.emplace_back([&] {
        while (!done.load())
            if (Control->MonitorInfo().empty())
                ++emptyTables;
    });
    program.emplace_back([&] {
        for (int round = 0; !done.load(); ++round)
            if (Control->ChangeDisplayMode(0, round % 2, {}))
                ++applied;
    });
    int captures = 0;
    for (int round = 0; round < 8; ++round) {
        const rtc_handle source = createSource(0, 0, 30, 0, nullptr, 0);
        if (source == 0)
            continue;
        ++captures;
        setMonitor(source, 0);
        destroySource(source);
    }
    done.store(true);
    program.clear();
    EXPECT_EQ(captures, 8);
    EXPECT_EQ(emptyTables.load(), 0);
    EXPECT_GT(applied.load(), 0);
}

#endif

}  // namespace
