// Screen video of the real-time library received by a WebRTC engine nobody here wrote: aiortc, in
// a process of its own inside a network namespace this program makes (nothing but its loopback
// interface), its descriptions and candidates passed through this process the way the signalling
// service passes them. Our side is the two-process tests' helper, which loads the library as the
// program does, on a private 1920x1080 Xvfb.
//
// A still screen, VP8 and H.264: after the first picture arrived, nothing on the screen changes for
// the measured time (60 s; ZR_STILL_BENCH_SECONDS says otherwise):
//
//   frames/s        frames the other engine decoded
//   longest gap     the longest time it went without a frame (a standard receiver asks for a
//                   key frame after about 3 s; our viewer takes 6 s without one for a freeze)
//   kB/s            RTP bytes our side sent per second
//   sender          CPU time of our process over the wall time (a share of one core)
//   key frames asked  requests for a key frame that reached our encoder (from the library's log)
//   key frames made   key frames our encoder made (from the library's log)
//
// Full motion: the whole screen takes another colour 30 times a second for 10 s (a video), streamed
// at 30 fps asked, VP8 and H.264. Each change is stamped when drawn; the other engine reports the colour at
// the screen's centre of each frame it decoded, stamped here as its line arrives:
//
//   frames/s        frames the other engine decoded
//   change->decoded  from the change drawn on our screen to the first frame decoded there that
//                   shows it (median and p95): the capture's wait, encode, packetise, DTLS/SRTP,
//                   loopback, the other engine's jitter buffer and decoder
//   change->complete  the same to the moment the frame's last packet reached the other engine,
//                   before its decode ("prompt" runs)
//   where it goes   from our library's log (level 3), each frame that carried a change:
//     capture wait    from the newest change drawn before the capture's look to the look
//     capture         the look: the copy from the X server and the conversion to the encoders'
//                     format, to the frame handed to the encoder's queue
//     encode          from the encoder taking the frame to its output (the queue's wait is the
//                     rest: change->complete less these three is the queue, the way out and the
//                     other engine's receipt)
//   "decoded" is when the other engine's decoder gave the frame, before the script converts it to
//   RGB for its probe.
//   sender, kB/s, key frames asked  as above
//
// aiortc holds each frame until the next one begins to arrive, a frame interval no browser's
// engine adds: "prompt" runs have it hand each frame to its decoder at its last packet instead.
//
// ZR_VIDEO_BENCH_HELPER names another build of the helper (with its library beside it), to
// measure an older library on the same machine.

#include "bench/native/helper_figures.h"
#include "tests/native/helper_process.h"
#include "tests/native/network_namespace.h"
#include "tests/support/x_screen_painter.h"
#include "tests/support/xvfb_display.h"
#include "transport/sdp_codec_utils.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Xlib after Qt: its macros (Status, Bool) break Qt's headers.
#include "bench/native/screen_changes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

using namespace quol_test;
using screen_changes::Clock;
using screen_changes::FrameSeen;
using screen_changes::ScreenFlipper;

namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;

std::chrono::seconds stillSeconds() {
    const char* text = std::getenv("ZR_STILL_BENCH_SECONDS");
    const long value = text ? std::strtol(text, nullptr, 10) : 0;
    return std::chrono::seconds(value > 0 ? value : 60);
}

// Our helper and the other engine, introduced to each other through this process, our offer naming
// `codec` first (what the program's codec ordering does); the frames the other engine reported
// decoded, stamped as each line arrives.
class StandardPeers {
public:
    StandardPeers(const NetworkNamespace& place, const QString& display, const std::string& logFile, std::string codec)
        : FCodec(std::move(codec)) {
        const char* other = std::getenv("ZR_VIDEO_BENCH_HELPER");
        const std::string helper = other && *other ? other : ZR_QUOL_PEER_HELPER;
        const std::map<std::string, std::string> environment = {
            {"ZRQUOL_ICE_ADDRESS", "127.0.0.1"}, {"ZRQUOL_LOG_FILE", logFile}, {"DISPLAY", display.toStdString()}};
        ours = std::make_unique<HelperProcess>(place.inside({helper}), environment, relay(&theirs, true));
        theirs = std::make_unique<HelperProcess>(place.inside({"/usr/bin/python3", ZR_AIORTC_PEER_SCRIPT}),
                                                 std::map<std::string, std::string>{}, relay(&ours, false));
    }
    ~StandardPeers() {
        // The processes go before their namespace (the caller's).
        ours->send("close");
        ours->send("quit");
        theirs->send("quit");
        ours->finish();
        theirs->finish();
    }

    // Connected, our screen streamed at 30 fps and a first frame decoded there. `probe` names the
    // point whose colour each frame report gives; `prompt` has the other engine decode each frame
    // at its last packet.
    bool connect(int probeX, int probeY, bool prompt, std::uint32_t bitRate, bool frameTimings = false) {
        std::size_t fromOurs = 0, fromTheirs = 0;
        if (ours->waitLine("loaded", fromOurs).empty() || theirs->waitLine("loaded", fromTheirs).empty())
            return false;
        ours->send("start W");
        theirs->send("start Q");
        theirs->send("probe " + std::to_string(probeX) + " " + std::to_string(probeY));
        if (prompt) {
            theirs->send("prompt");
            if (theirs->waitLine("prompt ", fromTheirs).empty())
                return false;
        }
        if (frameTimings)
            ours->send("debug 3");
        ours->send("screen 30 0 0");
        if (bitRate > 0)
            ours->send("limits " + std::to_string(bitRate) + " 0 0");
        if (ours->waitLine("streaming ", fromOurs) != "streaming 1")
            return false;
        ours->send("offer");
        return !theirs->waitLine("frame ", fromTheirs, std::chrono::seconds(30)).empty();
    }

    std::vector<FrameSeen> framesBetween(Clock::time_point from, Clock::time_point to, bool arrived = false) {
        std::lock_guard guard(FLock);
        const std::vector<FrameSeen>& frames = arrived ? FArrived : FFrames;
        std::vector<FrameSeen> within;
        std::copy_if(frames.begin(), frames.end(), std::back_inserter(within),
                     [&](const FrameSeen& frame) { return frame.at >= from && frame.at < to; });
        return within;
    }

    double cpuSeconds() { return helper_figures::cpuSeconds(*ours); }
    std::uint64_t bytesSent() { return helper_figures::bytesSent(*ours, "s" + std::to_string(++FStatsAsked)); }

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
            if (!fromOurs && line.rfind("arrived ", 0) == 0) {
                std::lock_guard guard(FLock);
                FArrivedAt = Clock::time_point(std::chrono::microseconds(std::strtoll(line.c_str() + 8, nullptr, 10)));
            } else if (!fromOurs && line.rfind("decoded ", 0) == 0) {
                std::lock_guard guard(FLock);
                FDecodedAt = Clock::time_point(std::chrono::microseconds(std::strtoll(line.c_str() + 8, nullptr, 10)));
            } else if (!fromOurs && line.rfind("frame ", 0) == 0) {
                // "frame <width> <height> <r,g,b>" (the colour at the probe).
                FrameSeen frame{.at = Clock::now()};
                char comma = 0;
                std::istringstream words(line.substr(6));
                words >> frame.width >> frame.height >> frame.red >> comma >> frame.green >> comma >> frame.blue;
                std::lock_guard guard(FLock);
                if (FDecodedAt)
                    frame.at = *std::exchange(FDecodedAt, std::nullopt);
                FFrames.push_back(frame);
                if (FArrivedAt) {
                    frame.at = *std::exchange(FArrivedAt, std::nullopt);
                    FArrived.push_back(frame);
                }
            } else if (line.rfind("sdp offer ", 0) == 0 && fromOurs) {
                const TVideoCodecPreference preference = {FCodec.c_str(), "VP9", "H264", "VP8"};
                const QString offer = QString::fromUtf8(QByteArray::fromBase64(QByteArray::fromStdString(line.substr(10))));
                (*other)->send("remote offer " + ReorderVideoCodecs(offer, preference).toUtf8().toBase64().toStdString());
            } else if (line.rfind("sdp ", 0) == 0 || line.rfind("cand ", 0) == 0) {
                (*other)->send(line.rfind("sdp ", 0) == 0 ? "remote " + line.substr(4) : line);
            }
        };
    }

    const std::string FCodec;
    std::mutex FLock;
    // Guarded by FLock: the frames decoded, and as they were complete before their decode (for
    // the "prompt" hand-on, which says when).
    std::vector<FrameSeen> FFrames;
    std::vector<FrameSeen> FArrived;
    std::optional<Clock::time_point> FArrivedAt;
    std::optional<Clock::time_point> FDecodedAt;
    int FStatsAsked = 0;
};

// A private display, a namespace for the other engine and a folder for our library's log; the
// benchmark is skipped when one of them or aiortc is missing.
struct Setting {
    XvfbDisplay display{Width, Height};
    NetworkNamespace place;
    QTemporaryDir logs;
    std::string logFile = logs.filePath("ours.log").toStdString();

    bool ready(benchmark::State& state) const {
        if (display.started() && place.created() && std::system("/usr/bin/python3 -c 'import aiortc' 2>/dev/null") == 0)
            return true;
        state.SkipWithError("needs Xvfb, a network namespace (root) and aiortc");
        return false;
    }
};

// Milliseconds between stamps `from` and `to` of each entry in `stamps` whose stamp `to` lies in
// [start, end).
std::vector<double> spans(const std::vector<std::vector<Clock::time_point>>& stamps, std::size_t from, std::size_t to,
                          Clock::time_point start, Clock::time_point end) {
    std::vector<double> milliseconds;
    for (const auto& line : stamps)
        if (line.size() > std::max(from, to) && line[to] >= start && line[to] < end)
            milliseconds.push_back(std::chrono::duration<double, std::milli>(line[to] - line[from]).count());
    return milliseconds;
}

// Where the time from a change to the encoded frame went, from our library's log (see the top).
void reportFrameTimings(benchmark::State& state, const std::string& logFile, const ScreenFlipper& flipper,
                        Clock::time_point start, Clock::time_point end) {
    using screen_changes::percentile;
    // looked at, copied at, handed on at
    const auto captures = helper_figures::stampsLogged(logFile, "[ScreenSource.deliverImage]");
    std::vector<double> waits;
    for (const auto& line : captures) {
        const auto change = std::upper_bound(flipper.issuedAt.begin(), flipper.issuedAt.end(), line.front());
        if (line.front() >= start && line.front() < end && change != flipper.issuedAt.begin())
            waits.push_back(std::chrono::duration<double, std::milli>(line.front() - *std::prev(change)).count());
    }
    const std::vector<double> capture = spans(captures, 0, 2, start, end);
    // taken at, encoded at
    const std::vector<double> encode = spans(helper_figures::stampsLogged(logFile, "[VideoSender.encoded]"), 0, 1, start, end);
    state.counters["capture wait p95"] = percentile(waits, 0.95);
    state.counters["capture p50"] = percentile(capture, 0.5);
    state.counters["capture p95"] = percentile(capture, 0.95);
    state.counters["encode p50"] = percentile(encode, 0.5);
    state.counters["encode p95"] = percentile(encode, 0.95);
}

const char* const Codecs[] = {"VP8", "H264"};

// The other engine's answer picks the codec: figures under a codec's name are that codec's.
bool answeredWith(benchmark::State& state, const std::string& logFile, const std::string& codec) {
    if (countLinesContaining(logFile, "[VideoSender.negotiated] sending " + codec + " ") > 0)
        return true;
    state.SkipWithError(("the other engine's answer chose another codec than " + codec).c_str());
    return false;
}

// range(0) picks the codec.
void BM_StillScreenToStandardEngine(benchmark::State& state) {
    const std::string codec = Codecs[state.range(0)];
    for (auto _ : state) {
        Setting setting;
        if (!setting.ready(state))
            break;
        // A desktop of a few areas, as still as a desktop nobody touches.
        XScreenPainter painter(setting.display.name());
        painter.fill(0, 0, Width, Height, 40, 70, 110);
        painter.fill(200, 150, 900, 600, 235, 235, 235);
        painter.fill(1200, 300, 500, 500, 200, 60, 40);
        const std::string& logFile = setting.logFile;
        StandardPeers peers(setting.place, setting.display.name(), logFile, codec);
        if (!peers.connect(Width / 2, Height / 2, false, 0)) {
            peers.tell();
            state.SkipWithError("no picture at the other engine");
            break;
        }
        if (!answeredWith(state, logFile, codec))
            break;
        const int askedBefore = countLinesContaining(logFile, "a key frame is asked for");
        const int madeBefore = countLinesContaining(logFile, "key frame made");
        const std::uint64_t bytesBefore = peers.bytesSent();
        const double cpuBefore = peers.cpuSeconds();
        const auto start = Clock::now();
        std::this_thread::sleep_for(stillSeconds());
        const auto end = Clock::now();
        const double wall = std::chrono::duration<double>(end - start).count();
        const double cpu = peers.cpuSeconds() - cpuBefore;
        const std::uint64_t bytesAfter = peers.bytesSent();
        const auto frames = peers.framesBetween(start, end);
        double longestGap = 0;
        auto previous = start;
        for (const auto& frame : frames) {
            longestGap = std::max(longestGap, std::chrono::duration<double>(frame.at - previous).count());
            previous = frame.at;
        }
        longestGap = std::max(longestGap, std::chrono::duration<double>(end - previous).count());
        state.counters["frames/s"] = static_cast<double>(frames.size()) / wall;
        state.counters["longest gap s"] = longestGap;
        state.counters["kB/s"] = bytesAfter > bytesBefore ? static_cast<double>(bytesAfter - bytesBefore) / 1000 / wall : 0;
        state.counters["sender"] = cpu / wall;
        state.counters["key frames asked"] = countLinesContaining(logFile, "a key frame is asked for") - askedBefore;
        state.counters["key frames made"] = countLinesContaining(logFile, "key frame made") - madeBefore;
        state.SetLabel(codec + ", " + std::to_string(static_cast<int>(wall)) + " s still");
    }
}

// The whole screen changes 30 times a second; range(0) picks the codec, range(1) the prompt hand-on.
void BM_MotionToStandardEngine(benchmark::State& state) {
    const std::string codec = Codecs[state.range(0)];
    const bool prompt = state.range(1) != 0;
    constexpr auto Every = std::chrono::microseconds(33333);
    constexpr auto RunTime = std::chrono::seconds(10);
    for (auto _ : state) {
        Setting setting;
        if (!setting.ready(state))
            break;
        const std::string display = setting.display.name().toStdString();
        ScreenFlipper flipper(display, 0, 0, Width, Height);
        StandardPeers peers(setting.place, setting.display.name(), setting.logFile, codec);
        if (!peers.connect(flipper.centreX, flipper.centreY, prompt, 4000000, true)) {
            peers.tell();
            state.SkipWithError("no picture at the other engine");
            break;
        }
        if (!answeredWith(state, setting.logFile, codec))
            break;
        std::this_thread::sleep_for(std::chrono::seconds(1));  // the first key frame, warm caches
        const int askedBefore = countLinesContaining(setting.logFile, "a key frame is asked for");
        const std::uint64_t bytesBefore = peers.bytesSent();
        const double cpuBefore = peers.cpuSeconds();
        const auto start = Clock::now();
        for (auto next = start; Clock::now() - start < RunTime;) {
            flipper.flip();
            next += Every;
            std::this_thread::sleep_until(next);
        }
        const auto end = Clock::now();
        const double wall = std::chrono::duration<double>(end - start).count();
        const double cpu = peers.cpuSeconds() - cpuBefore;
        const std::uint64_t bytesAfter = peers.bytesSent();
        // The last change gets a little time to arrive.
        std::map<int, Clock::time_point> shown;
        for (int wait = 0; wait < 40; ++wait) {
            shown = screen_changes::firstShown(peers.framesBetween(start, Clock::now()), flipper, Width, Height);
            if (shown.count(flipper.changes()))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (shown.empty()) {
            peers.tell();
            state.SkipWithError("no change seen at the other engine");
            break;
        }
        const std::vector<double> delays = screen_changes::changeToShown(shown, flipper);
        const auto complete = screen_changes::firstShown(peers.framesBetween(start, Clock::now(), true), flipper, Width, Height);
        const std::vector<double> arrivals = screen_changes::changeToShown(complete, flipper);
        if (prompt) {
            state.counters["change->complete p50"] = screen_changes::percentile(arrivals, 0.5);
            state.counters["change->complete p95"] = screen_changes::percentile(arrivals, 0.95);
        }
        state.counters["frames/s"] = static_cast<double>(peers.framesBetween(start, end).size()) / wall;
        state.counters["change->decoded p50"] = screen_changes::percentile(delays, 0.5);
        state.counters["change->decoded p95"] = screen_changes::percentile(delays, 0.95);
        state.counters["seen"] = static_cast<double>(shown.size()) / flipper.changes();
        state.counters["sender"] = cpu / wall;
        state.counters["kB/s"] = bytesAfter > bytesBefore ? static_cast<double>(bytesAfter - bytesBefore) / 1000 / wall : 0;
        state.counters["key frames asked"] = countLinesContaining(setting.logFile, "a key frame is asked for") - askedBefore;
        reportFrameTimings(state, setting.logFile, flipper, start, end);
        state.SetLabel(codec + (prompt ? ", decoded at the last packet" : ", aiortc's own hand-on"));
    }
}

}  // namespace

BENCHMARK(BM_StillScreenToStandardEngine)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_MotionToStandardEngine)->ArgsProduct({{0, 1}, {0, 1}})->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
