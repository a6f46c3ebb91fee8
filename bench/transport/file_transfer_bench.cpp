// File-transfer throughput between two real peers in two processes (this program the controller,
// the test helper program the host, each a session component with its engine over the real
// library on 127.0.0.1): files pushed host -> controller, from many small files to one of 1 GiB,
// and the same 1 GiB file pulled chunk by chunk as an older host serves it, beside the raw
// data-channel throughput of the same library measured in the same run (chunk-sized messages,
// throttled as a push is). Each case reports files per second and MB/s; the ratio to the raw
// channel is the figure that counts. Peak memory (VmHWM) of both processes closes the report.
//
// ZR_BENCH_FILE_DIVISOR=n divides the number of files of every many-files case by n (a build
// that starts one file per scheduler pass would take hours over the full counts);
// ZR_BENCH_SMALL_ONLY=1 leaves out the raw channel and the 1 GiB cases; ZR_TRANSFER_LOG=<folder>
// has both engines write their transfer logs there.
//
// Needs the helper program built (file_transfer_peer_helper, in the build's bin folder).

#include "foundation/wire_path.h"
#include "tests/support/peak_memory.h"
#include "tests/transport/file_transfer_endpoint.h"
#include "tests/support/two_client_harness.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace two_clients;

constexpr int64_t kKiB = 1024;
constexpr int64_t kMiB = kKiB * 1024;
constexpr int64_t kGiB = kMiB * 1024;
constexpr int32_t kOlderHost = 40301001;  // served by pull: one chunk request at a time

struct Case {
    std::string name;
    int files;
    int64_t size;
};

int Divisor() {
    bool ok = false;
    const int divisor = qEnvironmentVariableIntValue("ZR_BENCH_FILE_DIVISOR", &ok);
    return ok && divisor > 1 ? divisor : 1;
}

std::vector<Case> ManyFileCases() {
    const int d = Divisor();
    return {{"files of 1 KiB", 10000 / d, kKiB},
            {"files of 16 KiB", 1000 / d, 16 * kKiB},
            {"files of 1 MiB", std::max(100 / d, 10), kMiB}};
}

struct Figures {
    double seconds = -1;
    int files = 0;
    int64_t bytes = 0;
    int failed = 0;
};
std::vector<std::pair<std::string, Figures>> GResults;
double GRawMBps = 0;
long GPeakController = 0, GPeakHost = 0;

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

    // Seconds for the host to push these files here (pulled, when this side sees the host at an
    // older version); negative on failure.
    double Push(const QStringList& files, const QString& folder) {
        Endpoint->ResetEnds();
        QElapsedTimer timer;
        timer.start();
        const QString in = Dir.filePath(QStringLiteral("in/") + folder);
        QDir().mkpath(in);
        Endpoint->Engine().AcceptFilesInto(HelperId, in);
        Send("push " + Base64(files.join(QLatin1Char('\n')).toUtf8()) + " " + Base64(LocalPathToWire(in).toUtf8()));
        const int count = int(files.size());
        if (!RunUntil([&] { return Endpoint->Completed() + Endpoint->Failed() == count; }, std::chrono::seconds(3600)))
            return -1;
        LastFailed = Endpoint->Failed();
        return double(timer.nsecsElapsed()) / 1e9;
    }
    void SeeHostAt(int32_t version) {
        Peer->UpdateInfo([&](TPeerInfo& info) { info.FullversionRemote = version; });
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
        QByteArray block(int(std::min<int64_t>(size, kMiB)) + 3, Qt::Uninitialized);
        for (int64_t written = 0; written < size; written += block.size()) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            file.write(block.constData(), std::min<int64_t>(block.size(), size - written));
        }
        return path;
    }
    QStringList MakeFiles(const Case& c, int index) {
        QStringList files;
        for (int i = 0; i < c.files; ++i)
            files.append(MakeFile(QStringLiteral("set%1/f%2.bin").arg(index).arg(i), c.size));
        return files;
    }

    QTemporaryDir Dir;
    int LastFailed = 0;  // files of the last push that did not arrive
    std::unique_ptr<FileTransferEndpoint> Endpoint;
    std::shared_ptr<TPeer> Peer;
    std::atomic<bool> RawMode{false};
    std::atomic<int64_t> RawReceived{0};
};

void Record(benchmark::State& state, const std::string& name, double seconds, int files, int64_t size, int failed) {
    GResults.emplace_back(name, Figures{seconds, files, int64_t(files) * size, failed});
    if (seconds <= 0)
        state.SkipWithError(("transfer failed: " + name).c_str());
}

void BM_FileTransfer(benchmark::State& state) {
    Session session;
    if (!session.Open()) {
        state.SkipWithError("peers not connected");
        return;
    }
    const std::vector<Case> cases = ManyFileCases();
    std::vector<QStringList> sets;
    for (size_t i = 0; i < cases.size(); ++i)
        sets.push_back(session.MakeFiles(cases[i], int(i)));
    const bool smallOnly = qEnvironmentVariableIsSet("ZR_BENCH_SMALL_ONLY");
    const QString big = smallOnly ? QString() : session.MakeFile(QStringLiteral("big.zip"), kGiB);  // sent uncompressed
    double total = 0;
    for (auto _ : state) {
        const double raw = smallOnly ? 0 : session.Raw(kGiB);
        GRawMBps = raw > 0 ? double(kGiB) / 1e6 / raw : 0;
        for (size_t i = 0; i < cases.size(); ++i) {
            const double seconds = session.Push(sets[i], QStringLiteral("set%1").arg(i));
            Record(state, std::to_string(cases[i].files) + " " + cases[i].name, seconds, cases[i].files, cases[i].size,
                   session.LastFailed);
            total += std::max(seconds, 0.0);
        }
        if (smallOnly) {
            state.SetIterationTime(std::max(total, 1e-3));
            continue;
        }
        const double one = session.Push({big}, QStringLiteral("big"));
        Record(state, "one file of 1 GiB", one, 1, kGiB, session.LastFailed);
        session.SeeHostAt(kOlderHost);
        const double pulled = session.Push({big}, QStringLiteral("pulled"));
        session.SeeHostAt(40800001);
        Record(state, "one file of 1 GiB, pulled (older host)", pulled, 1, kGiB, session.LastFailed);
        total += std::max(one, 0.0) + std::max(pulled, 0.0);
        state.SetIterationTime(std::max(total, 1e-3));
    }
    GPeakController = PeakResidentKiB();
    GPeakHost = session.HelperPeakKiB();
}
BENCHMARK(BM_FileTransfer)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

struct Summary {
    ~Summary() {
        if (GResults.empty())
            return;
        std::printf("\nFile transfer between two processes, host -> controller, 127.0.0.1 (file divisor %d):\n",
                    Divisor());
        std::printf("  raw channel, 1 GiB                         %10.3f MB/s\n", GRawMBps);
        std::printf("  %-40s %10s %10s %10s %8s %7s\n", "case", "seconds", "files/s", "MB/s", "of raw", "failed");
        for (const auto& [name, f] : GResults) {
            if (f.seconds <= 0) {
                std::printf("  %-40s %10s\n", name.c_str(), "failed");
                continue;
            }
            const double mbps = double(f.bytes) / 1e6 / f.seconds;
            std::printf("  %-40s %10.3f %10.2f %10.3f %7.1f%% %7d\n", name.c_str(), f.seconds, f.files / f.seconds, mbps,
                        GRawMBps > 0 ? 100 * mbps / GRawMBps : 0.0, f.failed);
        }
        std::printf("  peak memory, controller                    %10.1f MiB\n", double(GPeakController) / 1024);
        std::printf("  peak memory, host                          %10.1f MiB\n", double(GPeakHost) / 1024);
    }
} GSummary;

}  // namespace
