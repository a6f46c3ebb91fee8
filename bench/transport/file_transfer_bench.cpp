// File-transfer throughput between two real peers in two processes (this program the controller,
// the test helper program the host, both over the real library on 127.0.0.1): one file of 1 GiB
// and 1,000 small files pushed host -> controller, beside the raw data-channel throughput of the
// same library measured in the same run (chunk-sized messages, throttled as a push is). The ratio
// is the figure that counts. Peak memory (VmHWM) of both processes closes the report.
//
// Needs the helper program built (file_transfer_peer_helper, in the build's bin folder).

#include "foundation/wire_path.h"
#include "tests/support/peak_memory.h"
#include "tests/transport/file_transfer_endpoint.h"
#include "tests/transport/two_client_harness.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <map>

namespace {

using namespace two_clients;

constexpr int64_t kGiB = int64_t(1) << 30;
constexpr int kSmallFiles = 1000;
constexpr int kSmallFileSize = 16 * 1024;

std::map<std::string, double> GResults;

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "file_transfer_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

class Session : public TwoClientHarness {
public:
    bool Open() {
        App();
        KeepChunkPayloads = false;
        const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/file_transfer_peer_helper");
        if (!Dir.isValid() || !StartHarness(helper))
            return false;
        Endpoint = std::make_unique<FileTransferEndpoint>(*Client, OwnId, Dir.filePath(QStringLiteral("temp/")));
        Peer = Connect(40800001);
        if (Peer)
            Peer->UpdateInfo([](TPeerInfo& info) { info.PeerType = TPType_Host; });
        return Peer != nullptr;
    }
    ~Session() override {
        Endpoint.reset();
        StopHarness();
    }
    void Received(const std::string& event, const QByteArray& payload, const TWebRtcClientVcl::TPeerRef& peer) override {
        if (event == "DataByte" && RawMode)
            RawReceived += payload.size();
        else if (Endpoint)
            Endpoint->Forward(event, payload, peer);
    }

    // Seconds for the host to push these files here; negative on failure.
    double Push(const QStringList& files) {
        Endpoint->ResetEnds();
        QElapsedTimer timer;
        timer.start();
        QStringList paths;
        for (const QString& file : files)
            paths.append(file);
        Endpoint->Engine().AcceptFilesInto(HelperId, Dir.filePath(QStringLiteral("in")));
        Send("push " + Base64(paths.join(QLatin1Char('\n')).toUtf8()) + " " +
             Base64(LocalPathToWire(Dir.filePath(QStringLiteral("in"))).toUtf8()));
        const int count = int(files.size());
        if (!RunUntil([&] { return Endpoint->Completed() + Endpoint->Failed() == count; }, std::chrono::seconds(1800)) ||
            Endpoint->Failed() > 0)
            return -1;
        return double(timer.nsecsElapsed()) / 1e9;
    }
    // Seconds for the host to send `bytes` on a bare channel until all arrived here.
    double Raw(int64_t bytes) {
        RawMode = true;
        RawReceived = 0;
        QElapsedTimer timer;
        timer.start();
        Send("raw " + std::to_string(bytes));
        const bool done = RunUntil([&] { return RawReceived.load() >= bytes; }, std::chrono::seconds(600));
        RawMode = false;
        return done ? double(timer.nsecsElapsed()) / 1e9 : -1;
    }
    long HelperPeakKiB() {
        const size_t from = HelperLines.size();
        Send("memory");
        const std::string line = WaitForLine("memory ", from);
        return line.empty() ? -1 : std::stol(line.substr(7));
    }
    QString MakeFile(const QString& name, int64_t size) {
        const QString path = Dir.filePath(QStringLiteral("host/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (int64_t written = 0; written < size; written += block.size()) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            file.write(block.constData(), std::min<int64_t>(block.size(), size - written));
        }
        return path;
    }

    QTemporaryDir Dir;
    std::unique_ptr<FileTransferEndpoint> Endpoint;
    std::shared_ptr<TPeer> Peer;
    std::atomic<bool> RawMode{false};
    std::atomic<int64_t> RawReceived{0};
};

void Report(benchmark::State& state, const std::string& name, double seconds, int64_t bytes) {
    if (seconds <= 0) {
        state.SkipWithError("transfer failed");
        return;
    }
    state.SetIterationTime(seconds);
    const double mbps = double(bytes) / 1e6 / seconds;
    state.counters["MB/s"] = mbps;
    GResults[name] = mbps;
}

void BM_FileTransfer(benchmark::State& state) {
    Session session;
    if (!session.Open()) {
        state.SkipWithError("peers not connected");
        return;
    }
    const QString big = session.MakeFile(QStringLiteral("big.zip"), kGiB);  // sent uncompressed
    QStringList small;
    for (int i = 0; i < kSmallFiles; ++i)
        small.append(session.MakeFile(QStringLiteral("small/f%1.bin").arg(i), kSmallFileSize));
    for (auto _ : state) {
        const double raw = session.Raw(kGiB);
        const double one = session.Push({big});
        const double many = session.Push(small);
        Report(state, "raw channel, 1 GiB", raw, kGiB);
        Report(state, "file transfer, one 1 GiB file", one, kGiB);
        Report(state, "file transfer, 1000 files of 16 KiB", many, int64_t(kSmallFiles) * kSmallFileSize);
    }
    GResults["peak memory, controller (MiB)"] = double(PeakResidentKiB()) / 1024;
    GResults["peak memory, host (MiB)"] = double(session.HelperPeakKiB()) / 1024;
}
BENCHMARK(BM_FileTransfer)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

struct Summary {
    ~Summary() {
        if (GResults.empty())
            return;
        std::printf("\nFile transfer between two processes, host -> controller, 127.0.0.1:\n");
        for (const auto& [name, value] : GResults)
            std::printf("  %-42s %10.3f\n", name.c_str(), value);
        const double raw = GResults["raw channel, 1 GiB"];
        if (raw > 0) {
            std::printf("  ratio one 1 GiB file / raw channel           %9.2f\n",
                        GResults["file transfer, one 1 GiB file"] / raw);
            std::printf("  ratio 1000 small files / raw channel         %9.2f\n",
                        GResults["file transfer, 1000 files of 16 KiB"] / raw);
        }
    }
} GSummary;

}  // namespace
