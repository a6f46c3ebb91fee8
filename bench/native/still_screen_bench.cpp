// A still 1920x1080 desktop (a private Xvfb) streamed by the real-time library to a WebRTC engine
// nobody here wrote: aiortc, in a process of its own inside a network namespace this program
// makes (nothing but its loopback interface), its descriptions and candidates passed through this
// process the way the signalling service passes them. Our side is the two-process tests' helper,
// which loads the library as the program does. After the first picture arrived, nothing on the
// screen changes for the measured time (60 s; ZR_STILL_BENCH_SECONDS says otherwise):
//
//   frames/s        frames the other engine decoded
//   longest gap     the longest time it went without a frame (a standard receiver asks for a
//                   key frame after about 3 s; our viewer takes 6 s without one for a freeze)
//   kB/s            RTP bytes our side sent per second
//   sender          CPU time of our process over the wall time (a share of one core)
//   key frames asked  requests for a key frame that reached our encoder (from the library's log)
//   key frames made   key frames our encoder made (from the library's log)
//
// ZR_VIDEO_BENCH_HELPER names another build of the helper (with its library beside it), to
// measure an older library on the same machine.

#include "tests/native/helper_process.h"
#include "tests/native/network_namespace.h"
#include "tests/support/x_screen_painter.h"
#include "tests/support/xvfb_display.h"
#include "transport/sdp_codec_utils.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace quol_test;
using StillClock = std::chrono::steady_clock;

namespace {

constexpr int StillWidth = 1920;
constexpr int StillHeight = 1080;

std::chrono::seconds stillSeconds() {
    const char* text = std::getenv("ZR_STILL_BENCH_SECONDS");
    const long value = text ? std::strtol(text, nullptr, 10) : 0;
    return std::chrono::seconds(value > 0 ? value : 60);
}

// Our helper and the other engine, introduced to each other through this process; the moments
// the other engine reported a decoded frame, stamped as each line arrives.
class StillPeers {
public:
    StillPeers(const NetworkNamespace& place, const QString& display, const std::string& logFile) {
        const char* other = std::getenv("ZR_VIDEO_BENCH_HELPER");
        const std::string helper = other && *other ? other : ZR_QUOL_PEER_HELPER;
        const std::map<std::string, std::string> environment = {
            {"ZRQUOL_ICE_ADDRESS", "127.0.0.1"}, {"ZRQUOL_LOG_FILE", logFile}, {"DISPLAY", display.toStdString()}};
        ours = std::make_unique<HelperProcess>(place.inside({helper}), environment, relay(&theirs, true));
        theirs = std::make_unique<HelperProcess>(place.inside({"/usr/bin/python3", ZR_AIORTC_PEER_SCRIPT}),
                                                 std::map<std::string, std::string>{}, relay(&ours, false));
    }
    ~StillPeers() {
        // The processes go before their namespace (the caller's).
        ours->send("close");
        ours->send("quit");
        theirs->send("quit");
        ours->finish();
        theirs->finish();
    }

    // Connected, our screen offered as VP8 first (what standard engines take from us), and a first
    // frame decoded there.
    bool connect() {
        std::size_t fromOurs = 0, fromTheirs = 0;
        if (ours->waitLine("loaded", fromOurs).empty() || theirs->waitLine("loaded", fromTheirs).empty())
            return false;
        ours->send("start W");
        theirs->send("start Q");
        ours->send("screen 30 0 0");
        if (ours->waitLine("streaming ", fromOurs) != "streaming 1")
            return false;
        ours->send("offer");
        return !theirs->waitLine("frame ", fromTheirs, std::chrono::seconds(30)).empty();
    }

    std::vector<StillClock::time_point> framesBetween(StillClock::time_point from, StillClock::time_point to) {
        std::lock_guard guard(FLock);
        std::vector<StillClock::time_point> within;
        std::copy_if(FFrames.begin(), FFrames.end(), std::back_inserter(within),
                     [&](StillClock::time_point at) { return at >= from && at < to; });
        return within;
    }

    double cpuSeconds() {
        std::size_t from = ours->lines().size();
        ours->send("cpu");
        const std::string line = ours->waitLine("cpu ", from);
        return line.empty() ? 0 : std::stod(line.substr(4));
    }

    std::uint64_t bytesSent() {
        const std::string label = "s" + std::to_string(++FStatsAsked);
        std::size_t from = ours->lines().size();
        ours->send("stats " + label);
        if (ours->waitLine("stats-done " + label, from).empty())
            return 0;
        std::uint64_t total = 0;
        for (const auto& line : ours->linesStarting("stat " + label + " outbound-rtp bytesSent "))
            total += std::strtoull(line.substr(line.rfind(' ') + 1).c_str(), nullptr, 10);
        return total;
    }

    void tell() {
        for (HelperProcess* side : {ours.get(), theirs.get()})
            for (const auto& line : side->lines())
                std::fprintf(stderr, "%s %s\n", side == ours.get() ? "ours:  " : "theirs:", line.substr(0, 120).c_str());
    }

    std::unique_ptr<HelperProcess> ours;
    std::unique_ptr<HelperProcess> theirs;

private:
    std::function<void(const std::string&)> relay(std::unique_ptr<HelperProcess>* other, bool fromOurs) {
        return [this, other, fromOurs](const std::string& line) {
            if (!fromOurs && line.rfind("frame ", 0) == 0) {
                std::lock_guard guard(FLock);
                FFrames.push_back(StillClock::now());
            } else if (line.rfind("sdp offer ", 0) == 0 && fromOurs) {
                const TVideoCodecPreference preference = {"VP8", "VP9", "H264", "VP8"};
                const QString offer = QString::fromUtf8(QByteArray::fromBase64(QByteArray::fromStdString(line.substr(10))));
                (*other)->send("remote offer " + ReorderVideoCodecs(offer, preference).toUtf8().toBase64().toStdString());
            } else if (line.rfind("sdp ", 0) == 0 || line.rfind("cand ", 0) == 0) {
                (*other)->send(line.rfind("sdp ", 0) == 0 ? "remote " + line.substr(4) : line);
            }
        };
    }

    std::mutex FLock;
    std::vector<StillClock::time_point> FFrames;  // guarded by FLock
    int FStatsAsked = 0;
};

void BM_StillScreenToStandardEngine(benchmark::State& state) {
    for (auto _ : state) {
        XvfbDisplay display(StillWidth, StillHeight);
        NetworkNamespace place;
        QTemporaryDir logs;
        if (!display.started() || !place.created() || std::system("/usr/bin/python3 -c 'import aiortc' 2>/dev/null") != 0) {
            state.SkipWithError("needs Xvfb, a network namespace (root) and aiortc");
            break;
        }
        // A desktop of a few areas, as still as a desktop nobody touches.
        XScreenPainter painter(display.name());
        painter.fill(0, 0, StillWidth, StillHeight, 40, 70, 110);
        painter.fill(200, 150, 900, 600, 235, 235, 235);
        painter.fill(1200, 300, 500, 500, 200, 60, 40);
        const std::string logFile = logs.filePath("ours.log").toStdString();
        {
            StillPeers peers(place, display.name(), logFile);
            if (!peers.connect()) {
                peers.tell();
                state.SkipWithError("no picture at the other engine");
                break;
            }
            const int askedBefore = countLinesContaining(logFile, "a key frame is asked for");
            const int madeBefore = countLinesContaining(logFile, "key frame made");
            const std::uint64_t bytesBefore = peers.bytesSent();
            const double cpuBefore = peers.cpuSeconds();
            const auto start = StillClock::now();
            std::this_thread::sleep_for(stillSeconds());
            const auto end = StillClock::now();
            const double wall = std::chrono::duration<double>(end - start).count();
            const double cpu = peers.cpuSeconds() - cpuBefore;
            const std::uint64_t bytesAfter = peers.bytesSent();
            const auto frames = peers.framesBetween(start, end);
            double longestGap = 0;
            auto previous = start;
            for (const auto at : frames) {
                longestGap = std::max(longestGap, std::chrono::duration<double>(at - previous).count());
                previous = at;
            }
            longestGap = std::max(longestGap, std::chrono::duration<double>(end - previous).count());
            state.counters["frames/s"] = static_cast<double>(frames.size()) / wall;
            state.counters["longest gap s"] = longestGap;
            state.counters["kB/s"] = bytesAfter > bytesBefore ? static_cast<double>(bytesAfter - bytesBefore) / 1000 / wall : 0;
            state.counters["sender"] = cpu / wall;
            state.counters["key frames asked"] = countLinesContaining(logFile, "a key frame is asked for") - askedBefore;
            state.counters["key frames made"] = countLinesContaining(logFile, "key frame made") - madeBefore;
            state.SetLabel("VP8, " + std::to_string(static_cast<int>(wall)) + " s still");
        }
    }
}

}  // namespace

BENCHMARK(BM_StillScreenToStandardEngine)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
