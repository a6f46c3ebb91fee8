// The pipe layer against the raw socket it is built on, in the same run: lines per second one
// way, and the median round trip of a 200-byte line (server -> client -> server).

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
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr int kLinesPerBatch = 1000;
const QString kLine(200, QChar('p'));
const std::string kRawLine = std::string(200, 'p') + "\r\n";

QString benchPipeName() { return QStringLiteral("clientremotepipeipworks%1").arg(::getpid()); }

// Sends one line, waiting while the peer's buffer is full, as the layer's senders do.
void sendRetrying(PipeClient& client, const QString& line) {
    for (PipeSendResult result = client.sendLine(line); result.status == PipeSendStatus::WouldBlock; result = client.sendLine(line))
        std::this_thread::yield();
}

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written <= 0)
            return;
        data += written;
        size -= std::size_t(written);
    }
}

// Reads from fd until `lines` line ends went by; false at the end of the stream.
bool readLines(int fd, long lines) {
    char buffer[64 * 1024];
    while (lines > 0) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        lines -= std::count(buffer, buffer + got, '\n');
    }
    return true;
}

void reportMedian(benchmark::State& state, std::vector<double>& microseconds) {
    if (microseconds.empty())
        return;
    std::nth_element(microseconds.begin(), microseconds.begin() + long(microseconds.size() / 2), microseconds.end());
    state.counters["median_us"] = microseconds[microseconds.size() / 2];
}

void BM_PipeLinesOneWay(benchmark::State& state) {
    QTemporaryDir root;
    DataRoots::setDataRoot(root.path());
    LineCounter received;
    PipeServer server({.pipeName = benchPipeName(), .events = {.dataIn = [&](int, const QString&, bool eol) {
                           if (eol)
                               received.add();
                       }}});
    PipeClient client;
    if (!server.listen() || !client.connect(benchPipeName(), 1s)) {
        state.SkipWithError("no pipe");
        return;
    }
    long sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < kLinesPerBatch; ++i)
            sendRetrying(client, kLine);
        sent += kLinesPerBatch;
        received.waitFor(sent);
    }
    state.SetItemsProcessed(sent);
    DataRoots::setDataRoot(QString());
}

void BM_SocketpairLinesOneWay(benchmark::State& state) {
    int ends[2];
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
    LineCounter received;
    std::jthread reader([&] {
        char buffer[64 * 1024];
        for (ssize_t got; (got = ::read(ends[1], buffer, sizeof buffer)) > 0;)
            for (long n = std::count(buffer, buffer + got, '\n'); n > 0; --n)
                received.add();
    });
    long sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < kLinesPerBatch; ++i)
            writeAll(ends[0], kRawLine.data(), kRawLine.size());
        sent += kLinesPerBatch;
        received.waitFor(sent);
    }
    state.SetItemsProcessed(sent);
    ::shutdown(ends[0], SHUT_RDWR);
    reader.join();
    ::close(ends[0]);
    ::close(ends[1]);
}

void BM_PipeRoundTrip(benchmark::State& state) {
    QTemporaryDir root;
    DataRoots::setDataRoot(root.path());
    LineCounter answered;
    std::atomic<int> clientId = 0;
    PipeServer server({.pipeName = benchPipeName(),
                       .events = {.connected = [&](int id) { clientId = id; },
                                  .dataIn = [&](int, const QString&, bool eol) {
                                      if (eol)
                                          answered.add();
                                  }}});
    PipeClient* echo = nullptr;
    PipeClient client({.events = {.dataIn = [&echo](const QString& text, bool eol) {
        if (eol)
            echo->sendLine(text);
    }}});
    echo = &client;
    if (!server.listen() || !client.connect(benchPipeName(), 1s)) {
        state.SkipWithError("no pipe");
        return;
    }
    while (clientId == 0)
        std::this_thread::sleep_for(1ms);
    std::vector<double> microseconds;
    long trips = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        server.SendLine(clientId, kLine);
        answered.waitFor(++trips);
        microseconds.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    reportMedian(state, microseconds);
    DataRoots::setDataRoot(QString());
}

void BM_SocketpairRoundTrip(benchmark::State& state) {
    int ends[2];
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
    std::jthread echo([&] {
        char buffer[4096];
        for (ssize_t got; (got = ::read(ends[1], buffer, sizeof buffer)) > 0;)
            writeAll(ends[1], buffer, std::size_t(got));
    });
    std::vector<double> microseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        writeAll(ends[0], kRawLine.data(), kRawLine.size());
        if (!readLines(ends[0], 1))
            break;
        microseconds.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    reportMedian(state, microseconds);
    ::shutdown(ends[0], SHUT_RDWR);
    echo.join();
    ::close(ends[0]);
    ::close(ends[1]);
}

}  // namespace

BENCHMARK(BM_PipeLinesOneWay)->UseRealTime();
BENCHMARK(BM_SocketpairLinesOneWay)->UseRealTime();
BENCHMARK(BM_PipeRoundTrip)->UseRealTime();
BENCHMARK(BM_SocketpairRoundTrip)->UseRealTime();
