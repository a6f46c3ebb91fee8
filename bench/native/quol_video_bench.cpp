// Screen video of the real-time library on a 1920x1080 desktop (a private Xvfb), host and
// controller each a process of its own (the two-process tests' helper, which loads the library as
// the program does), introduced to each other over pipes through this process and connected over
// 127.0.0.1, beside the limit of the X server itself: how fast XShmGetImage copies that desktop.
//
//   frames/s      frames delivered to the controller's remote renderer
//   sender, receiver  CPU time of the host's and of the controller's process over the wall time
//   X             CPU time of the X server over the wall time (the copies it makes for the host,
//                 and the painting of the scene)
//   kB/s          RTP bytes the host sent per second
//   change->render  from the change drawn on the host's screen to the same picture reaching the
//                 remote renderer: what a user waits for, the capture's wait for the change
//                 included (X DAMAGE, the frame-rate ceiling), then encode, packetise, DTLS/SRTP,
//                 loopback, jitter buffer, decode, BGRA; all stamped on the machine's monotonic
//                 clock
//   capture->render  the same from the change reaching the host's local renderer (the capture's
//                 wait and copy left out)
//
// Three screens: full motion (the whole screen changes every frame), typing (a 200x30 patch
// changes ten times a second) and still (one change, then nothing for 10 s). Each change is one
// latency sample. A summary follows the table.
//
// The capture alone, as fast as it goes, with the privacy screen off (the plain XShm copy) and on
// (each frame composed on the server from the windows' contents, the privacy windows left out):
//   frames/s      frames captured
//   cpu ms/frame  CPU time of this process and of the X server together, per frame (composing
//                 costs the server, not us)
//
// ZR_VIDEO_BENCH_HELPER names another build of the helper (with its library beside it), to
// measure an older library in the same run.

#include "bench/native/helper_figures.h"
#include "native/quol/privacy_screen.h"
#include "native/quol/x_composed_grabber.h"
#include "native/quol/x_shm_grabber.h"
#include "tests/native/helper_process.h"
#include "tests/support/xvfb_display.h"
#include "transport/sdp_codec_utils.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

// Xlib after Qt: its macros (Status, Bool) break Qt's headers.
#include "bench/native/screen_changes.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace quol_test;
using screen_changes::Clock;
using screen_changes::FrameSeen;
using screen_changes::percentile;
using screen_changes::ScreenFlipper;

namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;

std::map<std::string, double> GResults;

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

XvfbDisplay& display() {
    static XvfbDisplay instance(Width, Height);
    return instance;
}

// The fields of /proc/<pid>/stat after the command name (the third field first).
std::vector<std::string> processStat(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto afterName = text.rfind(')');
    std::vector<std::string> fields;
    if (afterName == std::string::npos)
        return fields;
    std::istringstream words(text.substr(afterName + 2));
    for (std::string word; words >> word;)
        fields.push_back(word);
    return fields;
}

// CPU seconds the X server of our display has used: the Xvfb this process started.
double serverCpuSeconds() {
    static const long serverPid = [] {
        long found = 0;
        DIR* processes = opendir("/proc");
        while (dirent* entry = processes ? readdir(processes) : nullptr) {
            const long pid = std::atol(entry->d_name);
            std::ifstream name("/proc/" + std::string(entry->d_name) + "/comm");
            std::string command;
            std::getline(name, command);
            const auto fields = pid > 0 && command == "Xvfb" ? processStat(pid) : std::vector<std::string>{};
            if (fields.size() > 1 && std::atol(fields[1].c_str()) == static_cast<long>(getpid()))
                found = pid;
        }
        if (processes)
            closedir(processes);
        return found;
    }();
    const auto fields = serverPid ? processStat(serverPid) : std::vector<std::string>{};
    if (fields.size() < 13)
        return 0;
    // utime and stime, the 14th and 15th fields of the line.
    return (std::stod(fields[11]) + std::stod(fields[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The limit: XShmGetImage of the whole desktop, alone, and with the copy out of the shared image
// that the library makes for every frame.
void BM_XShmGetImage(benchmark::State& state) {
    quol::XShmGrabber grabber(display().name().toStdString());
    if (!grabber.open() || !grabber.setArea({0, 0, Width, Height})) {
        state.SkipWithError("no XShm capture");
        return;
    }
    const bool withCopy = state.range(0) != 0;
    std::vector<std::uint8_t> copy(static_cast<std::size_t>(Width) * Height * 4);
    const auto start = Clock::now();
    for (auto _ : state) {
        grabber.grab();
        if (withCopy)
            std::memcpy(copy.data(), grabber.pixels(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    GResults[withCopy ? "xshm+copy" : "xshm"] = state.iterations() / seconds;
    state.SetLabel(withCopy ? "grab + copy" : "grab");
}

// A desktop of a few overlapping windows, and with `privacy` the privacy screen over it: the
// capture of the whole screen, composed when the privacy screen is up.
void BM_CaptureWithPrivacy(benchmark::State& state) {
    const bool privacy = state.range(0) != 0;
    const std::string name = display().name().toStdString();
    Display* painter = XOpenDisplay(name.c_str());
    for (int index = 0; index < 6; ++index) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = 0x203040UL * static_cast<unsigned long>(index + 1);
        const Window window = XCreateWindow(painter, DefaultRootWindow(painter), 150 * index, 90 * index, 900, 600, 0,
                                            CopyFromParent, InputOutput, CopyFromParent,
                                            CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(painter, window);
    }
    XSync(painter, False);
    quol::PrivacyScreen screen(name);
    std::unique_ptr<quol::ScreenGrabber> grabber;
    if (privacy) {
        screen.activate("The screen is in use by a supporter", "Privacy");
        while (screen.windows().empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        grabber = std::make_unique<quol::XComposedGrabber>(std::make_unique<quol::XShmGrabber>(name),
                                                           [&] { return screen.windows(); });
    } else {
        grabber = std::make_unique<quol::XShmGrabber>(name);
    }
    if (!grabber->open() || !grabber->setArea({0, 0, Width, Height})) {
        state.SkipWithError("no capture");
        XCloseDisplay(painter);
        return;
    }
    std::vector<std::uint8_t> copy(static_cast<std::size_t>(Width) * Height * 4);
    const double cpuBefore = processCpuSeconds() + serverCpuSeconds();
    const auto start = Clock::now();
    for (auto _ : state) {
        grabber->grab();
        std::memcpy(copy.data(), grabber->pixels(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = processCpuSeconds() + serverCpuSeconds() - cpuBefore;
    const double frames = static_cast<double>(state.iterations());
    state.counters["frames/s"] = frames / seconds;
    state.counters["cpu ms/frame"] = cpu * 1000 / frames;
    GResults[privacy ? "privacy/fps" : "plain/fps"] = frames / seconds;
    GResults[privacy ? "privacy/cpu" : "plain/cpu"] = cpu * 1000 / frames;
    state.SetLabel(privacy ? "privacy on: composed" : "privacy off: XShm");
    grabber.reset();
    XCloseDisplay(painter);
}

// A frame a helper reported: "local|frame <monotonic us> <width> <height> <red> <green> <blue>".
std::vector<FrameSeen> framesReported(HelperProcess& helper, const std::string& kind) {
    std::vector<FrameSeen> frames;
    for (const auto& line : helper.linesStarting(kind + " ")) {
        std::istringstream words(line.substr(kind.size() + 1));
        long long micros = 0;
        FrameSeen frame;
        if (words >> micros >> frame.width >> frame.height >> frame.red >> frame.green >> frame.blue) {
            frame.at = Clock::time_point(std::chrono::microseconds(micros));
            frames.push_back(frame);
        }
    }
    return frames;
}

std::map<int, Clock::time_point> firstShown(const std::vector<FrameSeen>& frames, const ScreenFlipper& flipper) {
    return screen_changes::firstShown(frames, flipper, Width, Height);
}

// Host and controller, each a helper process of its own, introduced through this process the way
// the signalling service introduces two computers; the host's offer names `codec` first, as the
// program's codec ordering makes it.
class VideoPeers {
public:
    explicit VideoPeers(const std::string& codec) : FCodec(codec) {
        const char* other = std::getenv("ZR_VIDEO_BENCH_HELPER");
        const std::string helper = other && *other ? other : ZR_QUOL_PEER_HELPER;
        const std::map<std::string, std::string> environment = {{"ZRQUOL_ICE_ADDRESS", "127.0.0.1"},
                                                                {"ZRQUOL_KEEPALIVE_MS", "200,4000,8000"},
                                                                {"ZRQUOL_LOG_FILE", "/dev/null"},
                                                                {"DISPLAY", display().name().toStdString()}};
        sender = std::make_unique<HelperProcess>(helper, environment, relay(&receiver, true));
        receiver = std::make_unique<HelperProcess>(helper, environment, relay(&sender, false));
    }
    ~VideoPeers() {
        for (HelperProcess* side : {sender.get(), receiver.get()}) {
            side->send("close");
            side->send("quit");
        }
        sender->finish();
        receiver->finish();
    }

    // The host streams the screen at `fps`, probed locally at the patch's centre; true once
    // connected and the controller has the stream.
    bool connect(int fps, const ScreenFlipper& patch) {
        std::size_t fromSender = 0, fromReceiver = 0;
        if (sender->waitLine("loaded", fromSender).empty() || receiver->waitLine("loaded", fromReceiver).empty())
            return false;
        sender->send("start C");
        receiver->send("start H");
        receiver->send("probe " + std::to_string(patch.centreX) + " " + std::to_string(patch.centreY));
        sender->send("screen " + std::to_string(fps) + " " + std::to_string(patch.centreX) + " " +
                     std::to_string(patch.centreY));
        sender->send("limits 4000000 0 0");
        if (sender->waitLine("streaming ", fromSender) != "streaming 1")
            return false;
        sender->send("offer");
        if (receiver->waitLine("video ", fromReceiver).empty())
            return false;
        for (std::string line; !(line = sender->waitLine("ice ", fromSender)).empty();)
            if (line == "ice 2" || line == "ice 3")
                return true;
        return false;
    }

    // What each side said, on standard error (after a failure).
    void tell() {
        for (HelperProcess* side : {sender.get(), receiver.get()})
            for (const auto& line : side->lines())
                std::fprintf(stderr, "%s %s\n", side == sender.get() ? "sender:  " : "receiver:", line.substr(0, 120).c_str());
    }

    static double cpuSeconds(HelperProcess& side) { return helper_figures::cpuSeconds(side); }
    // RTP bytes the host has sent.
    std::uint64_t bytesSent() { return helper_figures::bytesSent(*sender, "b" + std::to_string(++FStatsAsked)); }

    std::unique_ptr<HelperProcess> sender;
    std::unique_ptr<HelperProcess> receiver;

private:
    std::function<void(const std::string&)> relay(std::unique_ptr<HelperProcess>* other, bool fromSender) {
        return [this, other, fromSender](const std::string& line) {
            if (line.rfind("sdp offer ", 0) == 0 && fromSender) {
                const TVideoCodecPreference preference = {FCodec.c_str(), "H264", "VP9", "VP8"};
                const QString offer = QString::fromUtf8(QByteArray::fromBase64(QByteArray::fromStdString(line.substr(10))));
                (*other)->send("remote offer " + ReorderVideoCodecs(offer, preference).toUtf8().toBase64().toStdString());
            } else if (line.rfind("sdp ", 0) == 0) {
                (*other)->send("remote " + line.substr(4));
            } else if (line.rfind("cand ", 0) == 0) {
                (*other)->send(line);
            }
        };
    }
    std::string FCodec;
    int FStatsAsked = 0;
};

// What the screen does while it is streamed.
struct Scene {
    const char* name;
    int x, y, width, height;         // the patch that changes
    std::chrono::milliseconds every;  // how often it changes; 0: once, before the measurement
    std::chrono::seconds runTime;
};
const Scene Scenes[] = {
    {"motion", 0, 0, Width, Height, std::chrono::milliseconds(33), std::chrono::seconds(8)},
    {"typing", 860, 525, 200, 30, std::chrono::milliseconds(100), std::chrono::seconds(8)},
    {"still", 0, 0, Width, Height, std::chrono::milliseconds(0), std::chrono::seconds(10)},
};

// The screen under a scene, streamed at 30 fps asked from the host to the controller.
void BM_ScreenToRemoteRenderer(benchmark::State& state) {
    static const char* Codecs[] = {"VP8", "VP9", "H264"};
    const std::string codec = Codecs[state.range(0)];
    const Scene& scene = Scenes[state.range(1)];
    const std::string key = codec + "/" + scene.name;
    for (auto _ : state) {
        // A still desktop behind the patch.
        ScreenFlipper background(display().name().toStdString(), 0, 0, Width, Height);
        ScreenFlipper flipper(display().name().toStdString(), scene.x, scene.y, scene.width, scene.height);
        VideoPeers peers(codec);
        if (!peers.connect(30, flipper)) {
            peers.tell();
            state.SkipWithError("no connection");
            break;
        }
        if (scene.every.count() == 0)
            flipper.flip();
        std::this_thread::sleep_for(std::chrono::seconds(1));  // first key frame, warm caches
        const std::uint64_t bytesBefore = peers.bytesSent();
        const double senderBefore = VideoPeers::cpuSeconds(*peers.sender);
        const double receiverBefore = VideoPeers::cpuSeconds(*peers.receiver);
        const double serverBefore = serverCpuSeconds();
        const auto start = Clock::now();
        if (scene.every.count() == 0)
            std::this_thread::sleep_for(scene.runTime);
        for (auto next = start; Clock::now() - start < scene.runTime && scene.every.count() > 0;) {
            flipper.flip();
            next += scene.every;
            std::this_thread::sleep_until(next);
        }
        const auto end = Clock::now();
        const double wall = std::chrono::duration<double>(end - start).count();
        const double senderCpu = VideoPeers::cpuSeconds(*peers.sender) - senderBefore;
        const double receiverCpu = VideoPeers::cpuSeconds(*peers.receiver) - receiverBefore;
        const double serverCpu = serverCpuSeconds() - serverBefore;
        const std::uint64_t bytesAfter = peers.bytesSent();
        const double kilobytes = bytesAfter > bytesBefore ? static_cast<double>(bytesAfter - bytesBefore) / 1000 : 0;
        // The last change gets a little time to arrive.
        const int lastChange = flipper.changes();
        std::map<int, Clock::time_point> remote;
        for (int wait = 0; wait < 40; ++wait) {
            remote = firstShown(framesReported(*peers.receiver, "frame"), flipper);
            if (remote.count(lastChange))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const auto local = firstShown(framesReported(*peers.sender, "local"), flipper);
        std::vector<double> captureToRender;
        const std::vector<double> changeToRender = screen_changes::changeToShown(remote, flipper);
        for (const auto& [change, at] : remote) {
            if (const auto captured = local.find(change); captured != local.end())
                captureToRender.push_back(std::chrono::duration<double, std::milli>(at - captured->second).count());
        }
        const auto received = framesReported(*peers.receiver, "frame");
        const auto frames = std::count_if(received.begin(), received.end(),
                                          [&](const FrameSeen& frame) { return frame.at >= start && frame.at < end; });
        const std::map<std::string, double> figures = {
            {"frames/s", static_cast<double>(frames) / wall},
            {"sender", senderCpu / wall},
            {"receiver", receiverCpu / wall},
            {"X", serverCpu / wall},
            {"kB/s", kilobytes / wall},
            {"changes", lastChange},
            {"seen", static_cast<double>(remote.size())},
            {"last seen", remote.count(lastChange) ? 1 : 0},
            {"change->render p50", percentile(changeToRender, 0.5)},
            {"change->render p95", percentile(changeToRender, 0.95)},
            {"capture->render p50", percentile(captureToRender, 0.5)},
            {"capture->render p95", percentile(captureToRender, 0.95)},
        };
        for (const auto& [name, value] : figures) {
            state.counters[name] = value;
            GResults[key + "/" + name] = value;
        }
        state.SetLabel(key);
    }
}

BENCHMARK(BM_XShmGetImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CaptureWithPrivacy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ScreenToRemoteRenderer)->ArgsProduct({{0, 1, 2}, {0, 1, 2}})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!display().started()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nSummary (30 fps asked, 1920x1080; cores: the sender's process, the receiver's, the X server):\n");
    for (const char* codec : {"VP8", "VP9", "H264"})
        for (const auto& scene : Scenes) {
            const std::string key = std::string(codec) + "/" + scene.name + "/";
            if (!GResults.count(key + "frames/s"))
                continue;
            std::printf("  %-4s %-6s %5.1f frames/s, cores %5.3f sender %5.3f receiver %5.3f X, %7.1f kB/s, "
                        "change->render %5.1f ms median %5.1f ms p95, capture->render %5.1f ms median %5.1f ms p95, "
                        "%.0f of %.0f changes seen, last %s\n",
                        codec, scene.name, GResults[key + "frames/s"], GResults[key + "sender"],
                        GResults[key + "receiver"], GResults[key + "X"], GResults[key + "kB/s"],
                        GResults[key + "change->render p50"], GResults[key + "change->render p95"],
                        GResults[key + "capture->render p50"], GResults[key + "capture->render p95"],
                        GResults[key + "seen"], GResults[key + "changes"], GResults[key + "last seen"] > 0 ? "seen" : "MISSING");
        }
    std::printf("  XShmGetImage alone: %.0f frames/s (%.2f ms each); with the copy the library makes: %.0f frames/s\n",
                GResults["xshm"], GResults["xshm"] > 0 ? 1000 / GResults["xshm"] : 0, GResults["xshm+copy"]);
    std::printf("  Capture with the privacy screen off: %.0f frames/s, %.2f ms CPU per frame (ours + X server); on "
                "(composed): %.0f frames/s (%.0f %% of off), %.2f ms CPU per frame\n",
                GResults["plain/fps"], GResults["plain/cpu"], GResults["privacy/fps"],
                GResults["plain/fps"] > 0 ? GResults["privacy/fps"] * 100 / GResults["plain/fps"] : 0,
                GResults["privacy/cpu"]);
    return 0;
}
