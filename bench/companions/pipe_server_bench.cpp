// The pipe server's outbound queue against a direct SendLine of the pipe layer, in the same run:
// lines per second to a companion that reads them, and the median time from handing one
// 200-byte line over to its arrival at the companion (the queue's part is what it adds to the
// direct send: its wake-up and its pause between passes).

#include "companions/pipe_server.h"
#include "platform/data_roots.h"
#include "platform/pipe_client.h"
#include "platform/pipe_server.h"
#include "tests/support/line_counter.h"

#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr int kLinesPerBatch = 1000;
const QString kLine = QStringLiteral(R"({"command":"FILETRANS","text":"%1"})").arg(QString(166, QChar('p')));

// A companion that reads every line as it comes.
struct ReadingCompanion {
    LineCounter received;
    PipeClient client{{.events = {.dataIn = [this](const QString&, bool eol) {
        if (eol)
            received.add();
    }}}};
};

QString BenchPipeName(const char* which) { return QStringLiteral("zrbench%1%2").arg(QLatin1String(which)).arg(::getpid()); }

// Either road to the companion: through the server's queue and sender thread, or SendLine of the
// pipe layer called by the measuring thread itself (retrying while the companion's buffer is full).
class Road {
public:
    virtual ~Road() = default;
    virtual bool ready() = 0;
    virtual void send(const QString& line) = 0;
    ReadingCompanion companion;
};

class QueuedRoad final : public Road {
public:
    QueuedRoad() : FServer(uint32_t(::getpid())) {}
    bool ready() override {
        if (!FServer.listen() || !companion.client.connect(FServer.pipeName(), 1s))
            return false;
        companion.client.sendLine(R"({"command":"WHOIAM","clienttype":"CLICHAT"})");
        for (int i = 0; i < 1000 && FServer.GetIdClientType(TCT_Chat) < 0; ++i)
            std::this_thread::sleep_for(1ms);
        return FServer.GetIdClientType(TCT_Chat) >= 0;
    }
    void send(const QString& line) override { FServer.SendMSgToClient(TCT_Chat, line); }

private:
    TPipeServer FServer;
};

class DirectRoad final : public Road {
public:
    bool ready() override {
        if (!FServer.listen() || !companion.client.connect(BenchPipeName("direct"), 1s))
            return false;
        for (int i = 0; i < 1000 && FId == 0; ++i)
            std::this_thread::sleep_for(1ms);
        return FId != 0;
    }
    void send(const QString& line) override {
        for (PipeSendResult result = FServer.SendLine(FId, line); result.status == PipeSendStatus::WouldBlock;
             result = FServer.SendLine(FId, line))
            std::this_thread::yield();
    }

private:
    std::atomic<int> FId{0};
    PipeServer FServer{{.pipeName = BenchPipeName("direct"), .events = {.connected = [this](int id) { FId = id; }}}};
};

// Runs Measure over a ready road of kind R, under a data root of its own for the run; a road that
// does not get ready skips the case.
template <class R, class Measure>
void OverARoad(benchmark::State& state, Measure&& measure) {
    QTemporaryDir root;
    DataRoots::setDataRoot(root.path());
    {
        R road;
        if (road.ready())
            measure(road);
        else
            state.SkipWithError("no pipe");
    }
    DataRoots::setDataRoot(QString());
}

template <class R>
void BM_LinesToAReadingCompanion(benchmark::State& state) {
    OverARoad<R>(state, [&](R& road) {
        long sent = 0;
        for (auto _ : state) {
            for (int i = 0; i < kLinesPerBatch; ++i)
                road.send(kLine);
            sent += kLinesPerBatch;
            road.companion.received.waitFor(sent);
        }
        state.SetItemsProcessed(sent);
    });
}

template <class R>
void BM_OneLineLatency(benchmark::State& state) {
    OverARoad<R>(state, [&](R& road) {
        std::vector<double> microseconds;
        long sent = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            road.send(kLine);
            road.companion.received.waitFor(++sent);
            microseconds.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        std::nth_element(microseconds.begin(), microseconds.begin() + long(microseconds.size() / 2), microseconds.end());
        state.counters["median_us"] = microseconds[microseconds.size() / 2];
    });
}

}  // namespace

BENCHMARK_TEMPLATE(BM_LinesToAReadingCompanion, QueuedRoad)->UseRealTime();
BENCHMARK_TEMPLATE(BM_LinesToAReadingCompanion, DirectRoad)->UseRealTime();
BENCHMARK_TEMPLATE(BM_OneLineLatency, QueuedRoad)->UseRealTime();
BENCHMARK_TEMPLATE(BM_OneLineLatency, DirectRoad)->UseRealTime();
