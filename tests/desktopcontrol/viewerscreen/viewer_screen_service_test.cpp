// The viewer screen service on its own, over a real viewer window (offscreen): a host's screen,
// monitor, mode and pointer reports, sound and hostile, told on a dispatching thread as the
// controller's router tells them, and what the user then has: the monitor and resolution choices
// the viewer's owner shows, the display modes, the host's monitor count, the pointer and the
// viewer's status. A hostile value changes nothing a sound one would have changed, and a report
// about a host this side holds no viewer for reaches no viewer.
#include "desktopcontrol/viewerscreen/viewer_screen_service.h"

#include "desktopcontrol/display_mode_list.h"
#include "desktopcontrol/session/session_binding.h"
#include "desktopcontrol/session/session_event_table.h"
#include "desktopcontrol/session/session_log.h"
#include "foundation/cursor_table.h"
#include "tests/support/fake_peer.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/ui/dialog_test_support.h"
#include "ui/viewer/zrtc_win_viewer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <thread>

namespace {

using namespace peer_message;

const QString Host = QStringLiteral("h1");
// The host's monitor count a viewer starts with.
const int32_t kOneMonitor = THostPC{}._num_monitor;

class ViewerScreenServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        UT_LoadOEMCursorList2();  // the standard pointers' names, as the session's connection loads them
        TWinViewerEvents events;
        events.OnReceiveMonitorsInfo = [this](IWinViewer*, int32_t count, int32_t active, int32_t width, int32_t height) {
            Heard << QStringLiteral("monitors %1 %2 %3x%4").arg(count).arg(active).arg(width).arg(height);
        };
        events.OnChangeMonitorResolution = [this](IWinViewer*, int32_t width, int32_t height) {
            Heard << QStringLiteral("resolution %1x%2").arg(width).arg(height);
        };
        events.OnReceiveMonitorResolution = [this](IWinViewer*, const TZRTCScreenResolutions& modes) {
            QStringList names;
            for (const TZRTCScreenResolution& mode : modes)
                names << mode.id + QLatin1Char('=') + mode.Name;
            Heard << QStringLiteral("modes ") + names.join(QLatin1Char(' '));
        };
        Viewer->SetEvents(events);
        Viewer->SetStatus(ViewerStatus::Connected);
    }

    // Told on a thread of its own, as a peer's dispatch thread tells it; then what the owner
    // heard on the main thread (after a moment's pumping, so that a report that went nowhere has
    // had its chance to arrive).
    QStringList Tell(const std::function<void(ViewerScreenService&)>& Report) {
        std::thread([&] { Report(Service); }).join();
        dialog_test::pumpFor(50);
        return std::exchange(Heard, {});
    }

    QTemporaryDir NoSettings;
    std::shared_ptr<TZRTCWinViewer> Viewer =
        std::make_shared<TZRTCWinViewer>(nullptr, true, NoSettings.filePath(QStringLiteral("SConf.ini")));
    QStringList Heard;
    SessionLog Log;
    SessionEventTable Events;
    SessionBinding Binding{Log};
    ViewerScreenService Service{
        SessionParts{Log, Events, Binding},
        {.Viewer = [this](const QString& id) { return id == Host ? std::shared_ptr<IWinViewer>(Viewer) : nullptr; }}};
};

struct TReportRow {
    const char* Name;
    std::function<void(ViewerScreenService&)> Report;
    QStringList Heard;      // what the viewer's owner hears, in order
    int32_t MonitorCount;   // the host's monitor count the viewer keeps (kOneMonitor before any report)
    size_t Modes;           // the display modes the viewer keeps (it starts with none)
};

// Each report of a row as the router hands it, about the host or about one this side holds no
// viewer for.
using TReport = std::function<void(ViewerScreenService&)>;
TReport Screen(ScreenInfo M, const QString& Id = Host) {
    return [=](ViewerScreenService& s) { s.ScreenInfoTold(Id, M); };
}
TReport Monitors(MonitorsChanged M, const QString& Id = Host) {
    return [=](ViewerScreenService& s) { s.MonitorsChangedTold(Id, M); };
}
TReport Modes(const QString& List, const QString& Id = Host) {
    return [=](ViewerScreenService& s) { s.ModesTold(Id, {.List = List}); };
}
TReport Resolution(int32_t Width, int32_t Height, const QString& Id = Host) {
    return [=](ViewerScreenService& s) { s.ResolutionTold(Id, {.Width = Width, .Height = Height}); };
}

TEST_F(ViewerScreenServiceTest, HostReportsReachTheUserOnlyWithSoundValues) {
    const QString stranger = QStringLiteral("h2");
    const QString many = QStringLiteral("0:800x600<").repeated(kDisplayModeLimit + 40);
    const QString manyHeard = "modes " + QStringLiteral("0=800x600 ").repeated(kDisplayModeLimit).chopped(1);
    const TReportRow rows[] = {
        {"screen answer", Screen({.What = "Screen", .Width = 1920, .Height = 1080, .Active = 1, .Count = 2}),
         {"monitors 2 1 1920x1080"}, kOneMonitor, 0},
        {"screen answer of no monitor", Screen({.What = "Screen", .Width = 1920, .Height = 1080, .Count = 0}),
         {}, kOneMonitor, 0},
        {"screen answer of a negative count", Screen({.What = "Screen", .Count = INT32_MIN}), {}, kOneMonitor, 0},
        {"an answer about something else", Screen({.What = "Sound", .Width = 1, .Height = 1, .Count = 3}),
         {}, kOneMonitor, 0},
        {"monitors changed", Monitors({.Count = 3, .Active = 2, .Modes = "0:1920x1080<1:1280x720<"}),
         {"monitors 3 2 0x0", "modes 0=1920x1080 1=1280x720"}, 3, 2},
        {"monitors changed to none", Monitors({.Count = 0, .Active = 0, .Modes = "0:1x1<"}), {}, kOneMonitor, 0},
        {"monitors changed to a negative count", Monitors({.Count = -5, .Modes = "0:1x1<"}), {}, kOneMonitor, 0},
        {"monitors changed, modes of junk", Monitors({.Count = 2, .Modes = "::<a<c:<x:y:z<"}), {"monitors 2 0 0x0"}, 2, 0},
        {"modes", Modes("7:2560x1440<junk<8:1024x768"), {"modes 7=2560x1440 8=1024x768"}, kOneMonitor, 2},
        {"modes of junk", Modes("<<<:::<"), {}, kOneMonitor, 0},
        {"empty modes", Modes({}), {}, kOneMonitor, 0},
        {"a flood of modes", Modes(many), {manyHeard}, kOneMonitor, size_t(kDisplayModeLimit)},
        {"resolution", Resolution(1280, 720), {"resolution 1280x720"}, kOneMonitor, 0},
        {"resolution of no width", Resolution(0, 720), {}, kOneMonitor, 0},
        {"resolution of a negative height", Resolution(1280, -1), {}, kOneMonitor, 0},
        {"resolution of the extremes", Resolution(INT32_MIN, INT32_MAX), {}, kOneMonitor, 0},
        {"a stranger's screen answer", Screen({.What = "Screen", .Count = 2}, stranger), {}, kOneMonitor, 0},
        {"a stranger's monitors", Monitors({.Count = 2, .Modes = "0:1x1<"}, stranger), {}, kOneMonitor, 0},
        {"a stranger's modes", Modes("0:1x1<", stranger), {}, kOneMonitor, 0},
        {"a stranger's resolution", Resolution(5, 5, stranger), {}, kOneMonitor, 0},
    };
    for (const TReportRow& row : rows) {
        SCOPED_TRACE(row.Name);
        Viewer->SetHostPC({});
        Viewer->SetScreenResolutions({});
        dialog_test::pumpFor(20);
        Heard.clear();
        EXPECT_EQ(Tell(row.Report), row.Heard);
        EXPECT_EQ(Viewer->GetHostPC()._num_monitor, row.MonitorCount);
        EXPECT_EQ(Viewer->ScreenSettings().size(), row.Modes);
        EXPECT_EQ(Viewer->Status(), ViewerStatus::Connected);
    }
}

// A change of monitor: the viewer shows it changing until the host's screen answer, then takes
// the next frame for the new monitor's; a mobile host's answer also gives its resolution.
TEST_F(ViewerScreenServiceTest, AChangeOfMonitorLastsUntilTheHostsAnswer) {
    Tell([](auto& s) { s.MonitorChangingTold(Host); });
    EXPECT_EQ(Viewer->Status(), ViewerStatus::ChangingScreen);
    EXPECT_TRUE(Viewer->ISChanghingScreen());
    EXPECT_FALSE(Viewer->MonitorChanged());

    Tell(Screen({.What = "Other", .Count = 2}));
    EXPECT_TRUE(Viewer->ISChanghingScreen()) << "only the screen answer ends the change";

    Viewer->SetHostPC({._device = QStringLiteral("MAC")});
    EXPECT_EQ(Tell(Screen({.What = "Screen", .Width = 2880, .Height = 1800, .Active = 0, .Count = 1})),
              QStringList{"monitors 1 0 2880x1800"});
    EXPECT_FALSE(Viewer->ISChanghingScreen());
    EXPECT_TRUE(Viewer->MonitorChanged());
    EXPECT_EQ(Viewer->ResolutionWidth(), 2880);
    EXPECT_EQ(Viewer->ResolutionHeigth(), 1800);

    Tell([](auto& s) { s.MonitorChangingTold(QStringLiteral("h2")); });
    EXPECT_FALSE(Viewer->ISChanghingScreen()) << "a stranger's change is no change of this viewer";
}

// The pointer: a standard shape, the host's own image moved, the desktop state only outside a
// change of monitor, and a report of anything but a position ignored.
TEST_F(ViewerScreenServiceTest, PointerReportsMoveThePointerAndTheDesktopState) {
    Tell([](auto& s) {
        s.PointerTold(Host,
                      {.What = "Position", .X = 10, .Y = 20, .Shape = "OCR_IBEAM", .Desktop = "NoGUI", .Caps = true});
    });
    EXPECT_EQ(Viewer->ScreeCursroInfo().Position, QPoint(10, 20));
    EXPECT_EQ(Viewer->ScreeCursroInfo().Name, QStringLiteral("OCR_IBEAM"));
    EXPECT_FALSE(Viewer->isRDPGUI());
    EXPECT_TRUE(Viewer->CapsLockActive());

    Tell([](auto& s) {
        s.PointerTold(Host, {.What = "Shape", .X = 99, .Y = 99, .Shape = "OCR_HAND", .Desktop = "GUI"});
    });
    EXPECT_EQ(Viewer->ScreeCursroInfo().Position, QPoint(10, 20));
    EXPECT_FALSE(Viewer->isRDPGUI());

    Tell([](auto& s) {
        s.PointerTold(Host, {.What = "Position", .X = -7, .Y = INT32_MAX, .Shape = "CUSTOM", .Desktop = "Maybe"});
    });
    EXPECT_EQ(Viewer->ScreeCursroInfo().Position, QPoint(-7, INT32_MAX));
    EXPECT_EQ(Viewer->ScreeCursroInfo().Name, QStringLiteral("OCR_IBEAM")) << "only the place of the host's own image";
    EXPECT_FALSE(Viewer->isRDPGUI()) << "a desktop word of no meaning changes nothing";

    Viewer->SetChangingScreen(true);
    Tell([](auto& s) { s.PointerTold(Host, {.What = "Position", .Desktop = "GUI"}); });
    EXPECT_FALSE(Viewer->isRDPGUI()) << "not during a change of monitor";
    Viewer->SetChangingScreen(false);
    Tell([](auto& s) { s.PointerTold(Host, {.What = "Position", .Desktop = "GUI"}); });
    EXPECT_TRUE(Viewer->isRDPGUI());
}

// The pointer image is a host's: the same packet from a controller of this computer that carries
// the host's id draws nothing.
TEST_F(ViewerScreenServiceTest, OnlyAHostDrawsItsPointerImage) {
    const QByteArray png("\x89PNG\r\n\x1a\n-image", 14);
    const QByteArray packet = QByteArray("CUSTOM\x00\x03\x00\x04", 10) + png;
    const auto host = std::make_shared<FakePeer>(Host, QStringLiteral("PC"), 40800001, TPType_Host);
    const auto controller = std::make_shared<FakePeer>(Host, QStringLiteral("PC"), 40800001, TPType_Control);
    Service.PointerImageReceived(controller, packet);
    EXPECT_TRUE(Viewer->ScreeCursroInfo().Img.isEmpty());
    Service.PointerImageReceived(host, packet.left(10));
    EXPECT_TRUE(Viewer->ScreeCursroInfo().Img.isEmpty());
    Service.PointerImageReceived(host, packet);
    EXPECT_EQ(Viewer->ScreeCursroInfo().Img, png);
    EXPECT_EQ(Viewer->ScreeCursroInfo().IconInfo.xHotspot, 3u);
}

// What the program hands in: the same effects, and nothing for a host without a viewer; a
// request for the host's monitors' power goes nowhere without a client.
TEST_F(ViewerScreenServiceTest, TheProgramsReportsReachTheViewerOfThatHostOnly) {
    EXPECT_EQ(Tell([](auto& s) {
                  s.ShowModes(Host, {{QStringLiteral("0"), QStringLiteral("1024x768")}});
                  s.ShowResolution(Host, 1024, 768);
                  s.ShowModes(QStringLiteral("h2"), {{QStringLiteral("1"), QStringLiteral("1x1")}});
                  s.ShowResolution(QStringLiteral("h2"), 1, 1);
                  s.ShowDesktopState(Host, false);
                  s.ShowCursorView(QStringLiteral("h2"), {.CType = QStringLiteral("OCR_HAND"), .IsGUIActive = true});
                  s.RequestMonitorPower(Host, true);
              }),
              (QStringList{"modes 0=1024x768", "resolution 1024x768"}));
    EXPECT_FALSE(Viewer->isRDPGUI());
    Tell([](auto& s) {
        s.ShowCursorView(Host, {.CType = QStringLiteral("OCR_HAND"), .Position = {3, 4}, .IsGUIActive = true,
                                .AltKeyboard = true});
    });
    EXPECT_TRUE(Viewer->isRDPGUI());
    EXPECT_TRUE(Viewer->AltKeyboard());
    EXPECT_EQ(Viewer->ScreeCursroInfo().Name, QStringLiteral("OCR_HAND"));
    EXPECT_EQ(Viewer->ScreeCursroInfo().Position, QPoint(3, 4));
}

}  // namespace
