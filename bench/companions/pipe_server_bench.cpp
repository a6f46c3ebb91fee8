// Lines to a companion that reads them, over the same kind of pipe server, three ways in the same
// run: SendLine of the pipe layer called by the measuring thread itself (the direct send), the
// outbound queue over that server (what the queue adds: its hand-over to the sender thread), and
// the program's pipe server (the queue behind its client lookup); and the queue again while
// another companion's pipe is full. Lines per second for bursts of
// 1,000 lines, and the time from handing one 200-byte line over to its arrival at the companion,
// median and 95th percentile.

#include "companions/pipe_outbound_queue.h"
#include "companions/pipe_server.h"
#include "platform/data_roots.h"
#include "platform/pipe_client.h"
#include "platform/pipe_server.h"
#include "tests/support/line_counter.h"

#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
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

template <class Condition>
bool WaitShortly(Condition done) {
    for (int i = 0; i < 1000 && !done(); ++i)
        std::this_thread::sleep_for(1ms);
    return done();
}

class Road {
public:
    virtual ~Road() = default;
    virtual bool ready() = 0;
    virtual void send(const QString& line) = 0;
    ReadingCompanion companion;
};

// The pipe layer's server with one companion connected: what the direct and the queued road share.
class PlainServerRoad : public Road {
public:
    explicit PlainServerRoad(const char* which)
        : FServer({.pipeName = BenchPipeName(which), .events = {.connected = [this](int id) { FId = id; }}}) {}
    bool ready() override {
        return FServer.listen() && companion.client.connect(FServer.pipeName(), 1s) && WaitShortly([this] { return FId != 0; });
    }

protected:
    std::atomic<int> FId{0};
    PipeServer FServer;
};

// The measuring thread sends, waiting for the companion to make room when its buffer is full.
class DirectRoad final : public PlainServerRoad {
public:
    DirectRoad() : PlainServerRoad("direct") {}
    void send(const QString& line) override {
        for (PipeSendResult result = FServer.SendLine(FId, line); result.status == PipeSendStatus::WouldBlock;
             result = FServer.SendLine(FId, line))
            FServer.waitForRoom(FId, 1s);
    }
};

class QueuedRoad : public PlainServerRoad {
public:
    QueuedRoad() : PlainServerRoad("queued") {}
    void send(const QString& line) override { FQueue.enqueue(FId, line); }

protected:
    PipeOutboundQueue FQueue{[this](int id, const QString& text) { return FServer.SendLine(id, text); },
                             [this](int id, std::chrono::milliseconds limit) { return FServer.waitForRoom(id, limit); }};
};

// The queue while another companion, connected before the reading one, has stopped reading: its
// pipe is full and its lines wait for their retries, which the reading companion's lines must
// not wait behind.
class QueuedBesideAStalledCompanionRoad final : public QueuedRoad {
public:
    bool ready() override {
        if (!FServer.listen() || !FStalled.connect(FServer.pipeName(), 1s) || !WaitShortly([this] { return FId != 0; }))
            return false;
        const int stalled = FId.exchange(0);
        if (!companion.client.connect(FServer.pipeName(), 1s) || !WaitShortly([this] { return FId != 0; }))
            return false;
        // Twice what its socket buffers hold: lines stay queued for it through the whole case.
        for (int i = 0; i < 4000; ++i)
            FQueue.enqueue(stalled, kLine);
        return WaitShortly([this] { return FQueue.pending() < 4000; });
    }

private:
    // Its events would come only from its own doEvents: it reads nothing.
    PipeClient FStalled{{.delivery = PipeDelivery::CallingThread}};
};

// The program's pipe server: the companion says who it is, and lines go to it by its type.
class ProgramServerRoad final : public Road {
public:
    ProgramServerRoad() : FServer(uint32_t(::getpid())) {}
    bool ready() override {
        if (!FServer.listen() || !companion.client.connect(FServer.pipeName(), 1s))
            return false;
        companion.client.sendLine(R"({"command":"WHOIAM","clienttype":"CLICHAT"})");
        return WaitShortly([this] { return FServer.GetIdClientType(TCT_Chat) >= 0; });
    }
    void send(const QString& line) override { FServer.SendMSgToClient(TCT_Chat, line); }

private:
    TPipeServer FServer;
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

double Percentile(std::vector<double>& values, double fraction) {
    const auto at = values.begin() + long(double(values.size() - 1) * fraction);
    std::nth_element(values.begin(), at, values.end());
    return *at;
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
        state.counters["p50_us"] = Percentile(microseconds, 0.50);
        state.counters["p95_us"] = Percentile(microseconds, 0.95);
    });
}

}  // namespace

BENCHMARK_TEMPLATE(BM_LinesToAReadingCompanion, DirectRoad)->UseRealTime();
BENCHMARK_TEMPLATE(BM_LinesToAReadingCompanion, QueuedRoad)->UseRealTime();
BENCHMARK_TEMPLATE(BM_LinesToAReadingCompanion, ProgramServerRoad)->UseRealTime();
BENCHMARK_TEMPLATE(BM_OneLineLatency, DirectRoad)->UseRealTime();
BENCHMARK_TEMPLATE(BM_OneLineLatency, QueuedRoad)->UseRealTime();
BENCHMARK_TEMPLATE(BM_OneLineLatency, QueuedBesideAStalledCompanionRoad)->UseRealTime();
BENCHMARK_TEMPLATE(BM_OneLineLatency, ProgramServerRoad)->UseRealTime();
