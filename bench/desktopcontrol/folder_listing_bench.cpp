// A controller asks its host for a folder of 100,000 entries: the host's listing alone, and the
// whole answer through the session component (listing, the PC-form packet, its hand-over to the
// controller's peer on the fake real-time library, which only keeps what it is given), in the
// same run, so the second reads as a ratio of the first.

#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/main_thread_call.h"
#include "foundation/global_vars.h"
#include "foundation/remote_file_listing.h"
#include "foundation/wire_path.h"
#include "platform/desktop_attachment.h"
#include "tests/support/fake_display_configuration.h"
#include "tests/support/fake_drop_path_source.h"
#include "tests/support/fake_input_injector.h"
#include "tests/support/fake_rtc_library.h"
#include "tests/support/scoped_environment.h"
#include "transport/peer.h"
#include "transport/webrtc_client_vcl.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kEntries = 100000;

struct ListingHost {
    int argc = 1;
    char name[8] = "bench";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    ScopedEnvironment display{"DISPLAY", std::string(":987")};
    QTemporaryDir noXServers;
    QTemporaryDir folder;
    std::shared_ptr<TWebRtcClientVcl> client;
    std::shared_ptr<TZRTCDesktopControl> control;
    QString wireFolder;

    ListingHost() {
        for (int i = 0; i < kEntries; ++i) {
            QFile file(folder.filePath(QStringLiteral("entry-%1.dat").arg(i, 6, 10, QLatin1Char('0'))));
            if (!file.open(QIODevice::WriteOnly))
                return;
        }
        wireFolder = LocalPathToWire(folder.path());
        DesktopAttachment::SetXSocketFolder(noXServers.path());
        RunOnMainThreadAndWait([] {});
        RtcLibraryFolder = QString::fromLocal8Bit(FakeRtcLibraryFolder());
        client = std::make_shared<TWebRtcClientVcl>();
        client->ReadyForConnection();
        client->SetActive(true);
        auto displays = std::make_shared<FakeDisplayConfiguration>();
        displays->SetMonitors({FakeDisplayConfiguration::Monitor(0, 0, 1920, 1080, {{{1920, 1080}, 60}})});
        control = TZRTCDesktopControl::Create({.InputInjector = std::make_shared<FakeInputInjector>(),
                                               .DropPathSource = std::make_shared<FakeDropPathSource>(),
                                               .Displays = displays,
                                               .RemoteSession = [] { return false; }});
        control->SetClientWebRTC(client);
        TPeerValues values;
        values.Device = QStringLiteral("PC");
        values.FullRemoteVersion = 40800001;
        if (const auto peer = control->AddPeer(QStringLiteral("c1"), client->FindEndPoint(), true, 0, values, false))
            peer->UpdateInfo([](TPeerInfo& info) {
                info.ConnectionStatus = pcCONNECTED;
                info.ShareFiles = true;
                info.OnlyWieving = false;
            });
    }
    ~ListingHost() {
        control.reset();
        client.reset();
        DesktopAttachment::SetXSocketFolder(QString());
    }
    bool ready() const { return control && control->GetControls().Count() == 1 && !wireFolder.isEmpty(); }
};

ListingHost& Host() {
    static ListingHost host;
    return host;
}

void BM_ListingAlone(benchmark::State& state) {
    ListingHost& host = Host();
    if (!host.ready()) {
        state.SkipWithError("no folder or no controller");
        return;
    }
    for (auto _ : state) {
        QStringList lines;
        ListDrivesOrFolder(host.wireFolder, QStringLiteral("*.*"), lines);
        if (lines.size() != kEntries + 1) {
            state.SkipWithError("listing incomplete");
            return;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.counters["entries"] = kEntries;
}
BENCHMARK(BM_ListingAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ListingSentThroughTheComponent(benchmark::State& state) {
    ListingHost& host = Host();
    if (!host.ready()) {
        state.SkipWithError("no folder or no controller");
        return;
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        AttachFakeRtcLibrary()->ClearJournal();
        host.control->SendDirecotryFilesListToPeer(QStringLiteral("c1"), host.wireFolder);
        state.PauseTiming();
        bytes = 0;
        for (const FakeRtcSent& sent : AttachFakeRtcLibrary()->SentMessages())
            if (!sent.Data.empty() && sent.Data.front() == '2')
                bytes = int64_t(sent.Data.size());
        state.ResumeTiming();
        if (bytes == 0) {
            state.SkipWithError("no listing went out");
            return;
        }
    }
    state.counters["packet_bytes"] = double(bytes);
}
BENCHMARK(BM_ListingSentThroughTheComponent)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
