// The update roads of a whole main window at the local service, as they reach it from outside:
// joining or leaving the beta channel asks the web API for the latest version exactly once, and
// the server's "update" command and a controller's "CAutoUpdate" both start the silent update,
// which fetches the announced package. The package is not served, so the sequence ends at its
// download and no updater is ever started on this machine.

#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/program_version.h"
#include "server/server_part.h"
#include "tests/support/qt_pump_until.h"
#include "tests/ui/window_at_local_service_fixture.h"
#include "ui/settings/mode_switches.h"
#include "ui/settings/settings_pages.h"

#include <QAbstractButton>
#include <thread>

namespace {

using namespace std::chrono_literals;

const QString kPackagePath = QStringLiteral("/packages/ZandrexUpdate.zip");

class PrimaryFormUpdate : public WindowAtLocalServiceTest {
protected:
    void SetUp() override {
        WindowAtLocalServiceTest::SetUp();
        Server.install();  // the web API's workers, as the program's start registers them
        GV_BetaChannel = false;
        GV_ProgramVersion = OwnProgramVersion();  // as the service announces by default: up to date
        Window = std::make_unique<TPrimaryForm>();
        ShowAlone(*Window);
        ASSERT_TRUE(PumpQtUntil([&] { return !OnlineId().isEmpty(); }, 30s)) << "the window never logged in";
    }
    void TearDown() override {
        Window.reset();
        GV_BetaChannel = false;
        WindowAtLocalServiceTest::TearDown();
    }

    QString OnlineId() {
        for (const ServiceComputer& computer : Service.computers())
            if (computer.online)
                return computer.id;
        return {};
    }
    // A newer build announced, its package link at this service (which has no such file).
    void AnnounceNewerVersion() {
        const int build = kVersionBuild + 1;
        const ordered_json version = {
            {"number", QStringLiteral("%1.%2.%3.%4").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRelease).arg(build).toStdString()},
            {"priority", "0"}, {"link", Service.apiUrl(kPackagePath).toString().toStdString()},
            {"major", std::to_string(kVersionMajor)}, {"minor", std::to_string(kVersionMinor)},
            {"release", std::to_string(kVersionRelease)}, {"build", std::to_string(build)},
            {"is_beta", "0"}, {"date_of_release", "2026-12-01"}};
        Service.onServiceThread([version](LocalServiceCore& core) { core.state().latestVersion = version; });
    }
    // The requests to `path` the service received after `since`, waiting `settle` for late ones.
    int RequestsTo(const QString& path, uint64_t since, std::chrono::milliseconds settle) {
        PumpQtUntil([] { return false; }, settle);
        int count = 0;
        for (const JournalEntry& entry : Service.journal().entriesFrom(since + 1))
            if (entry.kind == JournalKind::Request && entry.path == path)
                ++count;
        return count;
    }
    bool PackageFetched(uint64_t since) {
        return Service.journal()
            .waitFor([](const JournalEntry& e) { return e.kind == JournalKind::Request && e.path == kPackagePath; }, 0ms, since)
            .has_value();
    }

    ServerPart Server;
    std::unique_ptr<TPrimaryForm> Window;
};

TEST_F(PrimaryFormUpdate, EachChangeOfTheBetaChannelAsksForTheLatestVersionOnce) {
    ModeSwitchParts& modes = Window->settings().modeSwitches().parts();
    modes.ask = [](const QString&, const QString&, int, bool) { return true; };
    auto* beta = Window->findChild<QAbstractButton*>(QStringLiteral("scGPToggleSwitch_BetaChannel"));
    ASSERT_NE(beta, nullptr);
    for (const bool join : {true, false}) {
        SCOPED_TRACE(join ? "joining" : "leaving");
        const uint64_t since = Service.journal().lastSequence();
        beta->setChecked(join);
        EXPECT_EQ(GV_BetaChannel.load(), join);
        EXPECT_EQ(RequestsTo(QStringLiteral("/api/getversion"), since, 3s), 1);
    }
}

TEST_F(PrimaryFormUpdate, TheServersUpdateCommandAndAControllersCAutoUpdateStartTheSilentUpdate) {
    AnnounceNewerVersion();
    const struct {
        const char* road;
        std::function<void()> order;
    } roads[] = {
        {"server", [&] { ASSERT_TRUE(Service.sendText(OnlineId(), QStringLiteral("{\"cmd\":\"update\"}"))); }},
        // As the component reports a controller's command: from its receive thread.
        {"controller", [&] {
             std::thread receive([&] { Window->desktopControl()->DoOnReceiveCMDAppMessage(QStringLiteral("123456789"), QStringLiteral("CAutoUpdate")); });
             receive.join();
         }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        const uint64_t since = Service.journal().lastSequence();
        road.order();
        EXPECT_TRUE(PumpQtUntil([&] { return PackageFetched(since); }, 30s)) << "the silent update never fetched the package";
        // The fetch failed, so the window stays at the service.
        EXPECT_FALSE(OnlineId().isEmpty());
    }
}

}  // namespace
