// Screen video of the real-time library on a 1920x1080 desktop (a private Xvfb), host and
// controller in this one process over 127.0.0.1, beside the limit of the X server itself: how
// fast XShmGetImage copies that desktop.
//
//   frames/s      frames delivered to the controller's remote renderer
//   cores         CPU time of the whole process (sender and receiver) over the wall time
//   kB/s          RTP bytes the host sent per second
//   capture->render  from a change reaching the host's local renderer to the same picture
//                 reaching the remote renderer (encode, packetise, DTLS/SRTP, loopback, jitter
//                 buffer, decode, BGRA)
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

#include "native/quol/library_worker.h"
#include "native/quol/privacy_screen.h"
#include "native/quol/video_engine.h"
#include "native/quol/x_composed_grabber.h"
#include "native/quol/x_shm_grabber.h"
#include "tests/native/engine_peer_pair.h"
#include "tests/support/xvfb_display.h"
#include "transport/sdp_codec_utils.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>
#include <mutex>
#include <thread>

using namespace quol_test;
using quol::VideoEngine;
using Clock = std::chrono::steady_clock;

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

double percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * (values.size() - 1))];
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

// A patch of the screen (an override-redirect window) that takes the next of eight colours at
// each change; each change is stamped. Eight colours let a watcher tell which change a frame
// shows even when frames lag a few changes behind.
class ScreenFlipper {
public:
    struct Colour {
        int red, green, blue;
    };
    static constexpr int ColourCount = 8;
    static constexpr Colour Colours[ColourCount] = {{220, 40, 30}, {30, 50, 210}, {40, 200, 60}, {230, 220, 40},
                                                     {200, 40, 200}, {40, 210, 220}, {120, 120, 120}, {250, 140, 30}};

    ScreenFlipper(int x, int y, int width, int height)
        : centreX(x + width / 2), centreY(y + height / 2), FDisplay(XOpenDisplay(display().name().toLocal8Bit().constData())) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = pixel(0);
        FWindow = XCreateWindow(FDisplay, DefaultRootWindow(FDisplay), x, y, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(FDisplay, FWindow);
        XSync(FDisplay, False);
    }
    ~ScreenFlipper() {
        XDestroyWindow(FDisplay, FWindow);
        XCloseDisplay(FDisplay);
    }
    void flip() {
        std::lock_guard guard(lock);
        ++changes;
        XSetWindowBackground(FDisplay, FWindow, pixel(changes % ColourCount));
        XClearWindow(FDisplay, FWindow);
        XSync(FDisplay, False);
        changedAt[changes] = Clock::now();
    }

    const int centreX, centreY;
    std::mutex lock;  // guards changedAt and changes
    std::map<int, Clock::time_point> changedAt;
    int changes = 0;

private:
    static unsigned long pixel(int index) {
        return (Colours[index].red << 16) | (Colours[index].green << 8) | Colours[index].blue;
    }
    Display* FDisplay;
    Window FWindow = 0;
};

// When a renderer first shows the picture of each change.
class ChangeWatcher {
public:
    explicit ChangeWatcher(ScreenFlipper& flipper) : FFlipper(flipper) {}
    quol::VideoRenderer renderer() {
        quol::VideoRenderer renderer;
        renderer.frame = [this](const std::uint8_t* frame, int width, int height) {
            const auto now = Clock::now();
            if (width != Width || height != Height)
                return;
            const std::uint8_t* pixel = frame + (static_cast<std::size_t>(FFlipper.centreY) * width + FFlipper.centreX) * 4;
            std::lock_guard flipGuard(FFlipper.lock);
            std::lock_guard guard(lock);
            ++frames;
            // The newest change whose colour the frame shows.
            for (int change = FFlipper.changes; change > FFlipper.changes - ScreenFlipper::ColourCount && change > FSeen;
                 --change) {
                const auto& colour = ScreenFlipper::Colours[change % ScreenFlipper::ColourCount];
                if (std::abs(pixel[2] - colour.red) < 40 && std::abs(pixel[1] - colour.green) < 40 &&
                    std::abs(pixel[0] - colour.blue) < 40) {
                    FSeen = change;
                    seenAt[change] = now;
                    break;
                }
            }
        };
        return renderer;
    }
    int lastSeen() {
        std::lock_guard guard(lock);
        return FSeen;
    }
    std::mutex lock;  // guards frames, seenAt and FSeen
    int frames = 0;
    std::map<int, Clock::time_point> seenAt;  // change number -> first frame showing it

private:
    ScreenFlipper& FFlipper;
    int FSeen = 0;
};

std::uint64_t bytesSent(quol::Handle peer) {
    std::uint64_t total = 0;
    for (const auto& item : EnginePeerPair::collectStats(peer))
        if (item.type == "outbound-rtp" && item.key == "bytesSent")
            total += std::strtoull(item.value.c_str(), nullptr, 10);
    return total;
}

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
//   frames/s   frames delivered to the controller's remote renderer
//   cores      CPU of the whole process (both ends) over the wall time
//   kB/s       RTP bytes the host sent
//   capture->render  from a change reaching the host's local renderer to it reaching the remote one
//   last seen  1 when the remote renderer shows the last change at the end
void BM_ScreenToRemoteRenderer(benchmark::State& state) {
    static const char* Codecs[] = {"VP8", "VP9", "H264"};
    const std::string codec = Codecs[state.range(0)];
    const Scene& scene = Scenes[state.range(1)];
    const std::string key = codec + "/" + scene.name;
    setenv("DISPLAY", display().name().toLocal8Bit().constData(), 1);
    setenv("ZRQUOL_KEEPALIVE_MS", "200,4000,8000", 1);
    quol::RtcEngine::setDebugLevel(1);
    for (auto _ : state) {
        // A still desktop behind the patch.
        ScreenFlipper background(0, 0, Width, Height);
        ScreenFlipper flipper(scene.x, scene.y, scene.width, scene.height);
        ChangeWatcher local(flipper), remote(flipper);
        const quol::Handle source = VideoEngine::createScreenSource(30);
        {
            EnginePeerPair pair;
            const quol::Handle stream = VideoEngine::createStream(pair.offerer.factory, "ARDAMS");
            const quol::Handle track = VideoEngine::createVideoTrack(pair.offerer.factory, source, "ARDAMSv0");
            VideoEngine::addTrack(stream, track);
            VideoEngine::addStream(pair.offerer.peer, stream);
            VideoEngine::setConnectionLimits(pair.offerer.peer, {4000000, 0, 0});
            const TVideoCodecPreference preference = {codec.c_str(), "H264", "VP9", "VP8"};
            pair.offerInTransit = [&](const std::string& text) {
                return ReorderVideoCodecs(QString::fromStdString(text), preference).toStdString();
            };
            pair.start();
            Recorder& record = pair.answerer.record;
            if (!pair.waitConnected() || !record.waitFor([&] { return !record.streams.empty(); })) {
                state.SkipWithError("no connection");
                break;
            }
            VideoEngine::addRenderer(VideoEngine::streamTrack(record.streams.front(), 0), remote.renderer());
            VideoEngine::addRenderer(track, local.renderer());
            if (scene.every.count() == 0)
                flipper.flip();
            std::this_thread::sleep_for(std::chrono::seconds(1));  // first key frame, warm caches
            const int framesBefore = [&] { std::lock_guard g(remote.lock); return remote.frames; }();
            const std::uint64_t bytesBefore = bytesSent(pair.offerer.peer);
            const double cpuBefore = processCpuSeconds();
            const auto start = Clock::now();
            if (scene.every.count() == 0)
                std::this_thread::sleep_for(scene.runTime);
            for (auto next = start; Clock::now() - start < scene.runTime && scene.every.count() > 0;) {
                flipper.flip();
                next += scene.every;
                std::this_thread::sleep_until(next);
            }
            const double wall = std::chrono::duration<double>(Clock::now() - start).count();
            const double cpu = processCpuSeconds() - cpuBefore;
            const std::uint64_t bytesAfter = bytesSent(pair.offerer.peer);
            const double kilobytes = bytesAfter > bytesBefore ? static_cast<double>(bytesAfter - bytesBefore) / 1000 : 0;
            // The last change gets a little time to arrive.
            const int lastChange = [&] { std::lock_guard g(flipper.lock); return flipper.changes; }();
            for (int wait = 0; wait < 40 && remote.lastSeen() < lastChange; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::vector<double> captureToRender;
            {
                std::lock_guard guardFlipper(flipper.lock);
                std::lock_guard guardRemote(remote.lock);
                std::lock_guard guardLocal(local.lock);
                const int frames = remote.frames - framesBefore;
                for (const auto& [change, at] : flipper.changedAt) {
                    const auto seenLocal = local.seenAt.find(change);
                    const auto seenRemote = remote.seenAt.find(change);
                    if (seenLocal != local.seenAt.end() && seenRemote != remote.seenAt.end())
                        captureToRender.push_back(
                            std::chrono::duration<double, std::milli>(seenRemote->second - seenLocal->second).count());
                }
                state.counters["frames/s"] = frames / wall;
                state.counters["cores"] = cpu / wall;
                state.counters["kB/s"] = kilobytes / wall;
                state.counters["changes"] = lastChange;
                state.counters["seen"] = static_cast<double>(captureToRender.size());
                GResults[key + "/fps"] = frames / wall;
                GResults[key + "/cores"] = cpu / wall;
                GResults[key + "/kBps"] = kilobytes / wall;
                GResults[key + "/changes"] = lastChange;
                GResults[key + "/seen"] = static_cast<double>(captureToRender.size());
            }
            state.counters["last seen"] = remote.lastSeen() == lastChange ? 1 : 0;
            state.counters["capture->render p50"] = percentile(captureToRender, 0.5);
            state.counters["capture->render p95"] = percentile(captureToRender, 0.95);
            GResults[key + "/last"] = remote.lastSeen() == lastChange ? 1 : 0;
            GResults[key + "/c2r50"] = percentile(captureToRender, 0.5);
            GResults[key + "/c2r95"] = percentile(captureToRender, 0.95);
            state.SetLabel(key);
            pair.closeAll();
        }
        VideoEngine::destroySource(source);
        quol::LibraryWorker::instance().drain();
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
    quol::RtcEngine::init();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nSummary (30 fps asked, 1920x1080; CPU of both ends in this process):\n");
    for (const char* codec : {"VP8", "VP9", "H264"})
        for (const auto& scene : Scenes) {
            const std::string key = std::string(codec) + "/" + scene.name;
            if (!GResults.count(key + "/fps"))
                continue;
            std::printf("  %-4s %-6s %5.1f frames/s, %4.2f cores, %7.1f kB/s, capture->render %5.1f ms median %5.1f ms p95, "
                        "%.0f of %.0f changes seen, last %s\n",
                        codec, scene.name, GResults[key + "/fps"], GResults[key + "/cores"], GResults[key + "/kBps"],
                        GResults[key + "/c2r50"], GResults[key + "/c2r95"], GResults[key + "/seen"],
                        GResults[key + "/changes"], GResults[key + "/last"] > 0 ? "seen" : "MISSING");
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
