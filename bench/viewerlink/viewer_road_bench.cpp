// The first frame of a host on its way to a new desktop viewer, against a bare start of the same
// program and a connection to its pipe, in the same run. The road: start the viewer, connect its
// pipe (a try every 200 ms of the program's clock), greet it (HELLO, relay servers read from the
// program's own "ICEServers.ini", so no web call), write the frame. The bare start: the same
// start, then connection tries as fast as the pipe layer allows, then the same frame. Either way
// the clock stops when the viewer stand-in's answer to the frame is back (one pipe hop more, the
// same in both). The viewer is the companion stand-in, written out of this program's resources.

#include "companions/companion_files.h"
#include "companions/companion_starts.h"
#include "foundation/global_vars.h"
#include "foundation/session_user_info.h"
#include "platform/data_roots.h"
#include "platform/pipe_client.h"
#include "viewerlink/desktop_viewer_links.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const QString kHost = QStringLiteral("123456789");
// The frame carries a command word only so that the stand-in's script can answer it.
const QString kFrame = QStringLiteral(
    R"({"command":"BENCHPING","msg":"message","from":"123456789","to":"987654321","type":"offer","payload":"{\"type\":\"offer\",\"sdp\":\"v=0\"}"})");
constexpr auto kAnswerWait = 15s;

// The viewer's answer, from whichever reader thread gets it.
class Answers {
public:
    void add() {
        {
            std::lock_guard lock(FLock);
            ++FCount;
        }
        FChanged.notify_all();
    }
    bool waitFor(int count) {
        std::unique_lock lock(FLock);
        return FChanged.wait_for(lock, kAnswerWait, [&] { return FCount >= count; });
    }

private:
    std::mutex FLock;  // guards FCount
    std::condition_variable FChanged;
    int FCount = 0;
};

// One data root, the stand-in written out as the desktop viewer, a relay-server file beside the
// "program".
struct Setting {
    QTemporaryDir root;
    bool ready = false;

    Setting() {
        qputenv("ZANDREX_DATA_ROOT", root.path().toLocal8Bit());
        qputenv("ZR_COMPANION_SCRIPT_DESKVIEWER", "on BENCHPING send {\"command\":\"PONG\"}\n");
        DataRoots::setDataRoot(root.path());
        GV_PID = int32_t(::getpid());
        GV_AppFileName = QStringLiteral("/opt/zandrex/ZandrexRemote");
        SetCompanionFolders(root.path() + QStringLiteral("/user/"), true);
        QFile ice(root.filePath(QStringLiteral("ICEServers.ini")));
        ready = CompanionFiles::prepare(CompanionProgram::DesktopViewer) && ice.open(QIODevice::WriteOnly) &&
                ice.write("[Info]\nrow=1\n[1]\nurl=127.0.0.1\ntype=turn\nport=3478\ntransport=udp\nusername=u\npassword=p\n") > 0;
    }
};

Setting& TheSetting() {
    static Setting setting;
    return setting;
}

void EndViewer(uint32_t pid) {
    if (pid > 1)
        ::kill(pid_t(pid), SIGKILL);
}

void BM_FirstFrameThroughTheRoad(benchmark::State& state) {
    if (!TheSetting().ready) {
        state.SkipWithError("no viewer stand-in");
        return;
    }
    Answers answers;
    uint32_t lastPid = 0;
    DesktopViewerLinks links({
        .startViewer = [&](const QString& host, const QString& device) {
            lastPid = GF_StartZRDesktopViewer(host, device, false);
            return lastPid;
        },
        .programFolder = TheSetting().root.path(),
        .request = [&](TPipeViewer&, const QString& line) {
            if (line.contains(QStringLiteral("PONG")))
                answers.add();
        },
    });
    int sent = 0;
    for (auto _ : state) {
        const bool delivered = links.SendLineToViewer(
            {.hostId = kHost, .device = QStringLiteral("PC"), .videoQuality = VQ_Medium, .type = QStringLiteral("offer"), .text = kFrame});
        if (!delivered || !answers.waitFor(++sent)) {
            state.SkipWithError("the frame did not reach the viewer");
            break;
        }
        state.PauseTiming();
        links.list()->GF_RemoveViewer(kHost);  // closed first: the viewer's end raises no event
        EndViewer(lastPid);
        state.ResumeTiming();
    }
    links.list()->GF_RemoveViewer(kHost);
    EndViewer(lastPid);
}

void BM_BareStartAndConnect(benchmark::State& state) {
    if (!TheSetting().ready) {
        state.SkipWithError("no viewer stand-in");
        return;
    }
    for (auto _ : state) {
        Answers answers;
        const uint32_t pid = GF_StartZRDesktopViewer(kHost, QStringLiteral("PC"), false);
        PipeClient pipe({.events = {.dataIn = [&](const QString& text, bool eol) {
            if (eol && text.contains(QStringLiteral("PONG")))
                answers.add();
        }}});
        const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
        while (!pipe.connect(QStringLiteral("desktopviewerpipe%1").arg(pid), 1s) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        const bool delivered = pipe.isConnected() && pipe.sendLine(kFrame).ok();
        if (!delivered || !answers.waitFor(1)) {
            EndViewer(pid);
            state.SkipWithError("the bare viewer did not answer");
            break;
        }
        state.PauseTiming();
        pipe.disconnect();
        EndViewer(pid);
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_BareStartAndConnect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_FirstFrameThroughTheRoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
