// Print-relay throughput between two real peers in two processes (this program the receiving
// controller, the tests' printing host helper the sender, both over the real library on
// 127.0.0.1): a document of 20 MiB offered by the host and fetched here chunk by chunk, from the
// offer until the document is handed to the program, beside the raw data-channel throughput of the
// same library measured in the same run (print-packet-sized messages on an ordered channel at the
// channel's own pace, not throttled as any of our transfers is). The fetch keeps a few chunk
// requests out ahead of the chunk it verifies, so the channel, not the round trip, should bind it.
//
// ZR_BENCH_PRINT_RUNS=n relays the document n times (3 unless given).
//
// Needs the helper program built (print_relay_peer_helper, in the build's bin folder).

#include "tests/desktopcontrol/print_relay_two_process.h"
#include "tests/support/file_helpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <vector>

namespace {

using namespace print_relay_two_process;

constexpr int64_t kMiB = 1024 * 1024;
constexpr int64_t kDocument = 20 * kMiB;
constexpr int64_t kRawBytes = 200 * kMiB;

int Runs() {
    bool ok = false;
    const int runs = qEnvironmentVariableIntValue("ZR_BENCH_PRINT_RUNS", &ok);
    return ok && runs > 0 ? runs : 3;
}

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "print_relay_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

std::vector<double> GRelaySeconds;  // negative: the run failed
double GRawSeconds = -1;

class Session : public PrintReceiver {
public:
    bool Start() {
        App();
        KeepChunkPayloads = false;
        const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/print_relay_peer_helper");
        return Spool.isValid() && StartAndConnect(helper);
    }
    void Received(const std::string& event, const QByteArray& payload, const TWebRtcClientVcl::TPeerRef&) override {
        if (event == "DataByte")
            RawReceived += payload.size();
    }

    // Seconds for the host to send `bytes` on a bare channel until all arrived here; negative on
    // a failure. Before BindComponent: the harness counts what arrives.
    double Raw(int64_t bytes) {
        RawReceived = 0;
        QElapsedTimer timer;
        timer.start();
        Send("raw " + std::to_string(bytes));
        const bool done = RunUntil([&] { return RawReceived.load() >= bytes; }, std::chrono::seconds(600));
        return done ? double(timer.nsecsElapsed()) / 1e9 : -1;
    }

    // Seconds from the offer until the document was handed over here whole; negative on a failure.
    double Relay(int run) {
        const QByteArray content = RandomBytes(kDocument);
        const QString path = Spool.filePath(QStringLiteral("document%1.prn").arg(run));
        if (!WriteWholeFile(path, content))
            return -1;
        ClearReceptions();
        QElapsedTimer timer;
        timer.start();
        if (!Print(path) ||
            !WaitFor([&] { return !ReceptionsOf(TFileToPrintStatus::Complete).empty(); }, std::chrono::seconds(600)))
            return -1;
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const bool whole = ReceptionsOf(TFileToPrintStatus::Complete).front().document == content;
        // The host's end of the job, before the next offer.
        WaitFor([&] { return HostCounters() == "0 0 0"; }, std::chrono::seconds(30));
        return whole ? seconds : -1;
    }

private:
    static QByteArray RandomBytes(int64_t size) {
        QByteArray bytes(qsizetype(size), Qt::Uninitialized);
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        return bytes;
    }

    QTemporaryDir Spool;
    std::atomic<int64_t> RawReceived{0};
};

void BM_PrintRelay(benchmark::State& state) {
    Session session;
    if (!session.Start()) {
        state.SkipWithError("peers not connected");
        return;
    }
    for (auto _ : state) {
        GRawSeconds = session.Raw(kRawBytes);
        session.BindComponent();
        double total = 0;
        for (int run = 0; run < Runs(); ++run) {
            GRelaySeconds.push_back(session.Relay(run));
            total += std::max(GRelaySeconds.back(), 0.0);
            if (GRelaySeconds.back() < 0)
                state.SkipWithError("relay failed");
        }
        state.SetIterationTime(std::max(total, 1e-3));
    }
}
BENCHMARK(BM_PrintRelay)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

struct Summary {
    ~Summary() {
        if (GRelaySeconds.empty())
            return;
        const double rawMBps = GRawSeconds > 0 ? double(kRawBytes) / 1e6 / GRawSeconds : 0;
        const int chunks = int((kDocument + kPrintChunkSize - 1) / kPrintChunkSize);
        std::printf("\nPrint relay between two processes, host -> controller, 127.0.0.1:\n");
        std::printf("  raw channel, %3lld MiB                       %10.3f MB/s\n", (long long)(kRawBytes / kMiB), rawMBps);
        std::printf("  %-40s %10s %10s %12s %8s\n", "relay", "seconds", "MB/s", "ms per chunk", "of raw");
        for (size_t i = 0; i < GRelaySeconds.size(); ++i) {
            const double s = GRelaySeconds[i];
            const std::string name = "document of 20 MiB (" + std::to_string(chunks) + " chunks), run " + std::to_string(i + 1);
            if (s <= 0) {
                std::printf("  %-40s %10s\n", name.c_str(), "failed");
                continue;
            }
            const double mbps = double(kDocument) / 1e6 / s;
            std::printf("  %-40s %10.3f %10.3f %12.2f %7.1f%%\n", name.c_str(), s, mbps, 1000 * s / chunks,
                        rawMBps > 0 ? 100 * mbps / rawMBps : 0.0);
        }
    }
} GSummary;

}  // namespace
