// The cursor feed of a streaming host on a private Xvfb: the feed thread's own CPU time for one
// pass (read the pointer, tell each of three controllers, over the fake real-time library, which
// only keeps what it is given), with the pointer still and with the pointer moved before every
// pass; beside them one bare reading of the pointer, which every pass begins with.
//
// The feed pauses 100 ms between passes on the program's clock; here that pause is where the
// benchmark holds the feed: each iteration lets exactly one pass run and reports the CPU time
// the feed thread spent in it (manual time), so the figures hold no waiting and no other thread.

#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/cursor_table.h"
#include "foundation/main_thread_call.h"
#include "foundation/mouse_cursor_info.h"
#include "foundation/global_vars.h"
#include "platform/clock.h"
#include "platform/desktop_attachment.h"
#include "tests/support/fake_drop_path_source.h"
#include "tests/support/fake_input_injector.h"
#include "tests/support/fake_rtc_library.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/x_cursor_client.h"
#include "tests/support/xvfb_display.h"
#include "transport/peer.h"
#include "transport/webrtc_client_vcl.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The system clock, except that the feed's pause between passes (the only 100 ms sleep in this
// run) waits for the benchmark to let the next pass go, and measures the pass before it.
class PassGateClock final : public IClock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    QDateTime currentDateTime() const override { return QDateTime::currentDateTime(); }
    void sleepFor(std::chrono::milliseconds duration) override {
        if (duration != 100ms) {
            std::this_thread::sleep_for(duration);
            return;
        }
        const double end = ThreadCpuSeconds();
        std::unique_lock lock(FLock);
        if (FPassStart >= 0) {
            FLastPass = end - FPassStart;
            ++FPassesDone;
            FChanged.notify_all();
        }
        FChanged.wait(lock, [&] { return FPassesAllowed > FPassesDone || FOpen; });
        FPassStart = ThreadCpuSeconds();
    }

    // Lets one pass run and waits for its end; the feed thread's CPU seconds in it, or a negative
    // value when no pass ended within a few seconds.
    double RunOnePass() {
        std::unique_lock lock(FLock);
        const int64_t target = FPassesDone + 1;
        FPassesAllowed = target;
        FChanged.notify_all();
        if (!FChanged.wait_for(lock, 5s, [&] { return FPassesDone >= target; }))
            return -1;
        return FLastPass;
    }
    // From now on the feed runs freely (at the end of the run, so that it can end).
    void Open() {
        std::lock_guard lock(FLock);
        FOpen = true;
        FChanged.notify_all();
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    int64_t FPassesAllowed = 0;
    int64_t FPassesDone = 0;
    double FPassStart = -1;
    double FLastPass = 0;
    bool FOpen = false;
};

// A host streaming to three controllers over the fake library, on a private display.
struct FeedHost {
    int argc = 1;
    char name[8] = "bench";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    XvfbDisplay xvfb{1920, 1080};
    ScopedEnvironment theme{"XCURSOR_THEME", "Adwaita"};
    ScopedEnvironment size{"XCURSOR_SIZE", "32"};
    ScopedEnvironment display{"DISPLAY", xvfb.name().toStdString()};
    XCursorClient pointer{xvfb.name()};
    QTemporaryDir noXServers;
    PassGateClock clock;
    std::shared_ptr<TWebRtcClientVcl> client;
    std::shared_ptr<TZRTCDesktopControl> control;

    FeedHost() {
        UT_LoadOEMCursorList2();
        pointer.showThemed("left_ptr");
        pointer.movePointer(500, 500);
        DesktopAttachment::SetXSocketFolder(noXServers.path());
        RunOnMainThreadAndWait([] {});
        Clock::setClock(&clock);
        RtcLibraryFolder = QString::fromLocal8Bit(FakeRtcLibraryFolder());
        client = std::make_shared<TWebRtcClientVcl>();
        client->ReadyForConnection();
        client->SetActive(true);
        control = TZRTCDesktopControl::Create({.InputInjector = std::make_shared<FakeInputInjector>(),
                                               .DropPathSource = std::make_shared<FakeDropPathSource>()});
        control->SetClientWebRTC(client);
        TPeerValues values;
        values.Device = QStringLiteral("PC");
        values.FullRemoteVersion = 40800001;
        for (const char* id : {"c1", "c2", "c3"})
            control->AddPeer(QString::fromLatin1(id), client->FindEndPoint(), true, 0, values, false);
    }
    ~FeedHost() {
        clock.Open();
        const auto feed = control->CursorFeed();
        control.reset();
        for (int i = 0; feed && !feed->IsTerminated() && i < 500; ++i)
            std::this_thread::sleep_for(10ms);
        client.reset();
        Clock::setClock(nullptr);
    }
    bool ready() const { return control && control->GetControls().Count() == 3 && control->CursorFeed(); }
};

FeedHost& Host() {
    static FeedHost host;
    return host;
}

void RunPasses(benchmark::State& state, bool moving) {
    FeedHost& host = Host();
    if (!host.ready()) {
        state.SkipWithError("no feed with three controllers");
        return;
    }
    const size_t sentBefore = AttachFakeRtcLibrary()->SentMessages().size();
    int step = 0;
    for (auto _ : state) {
        if (moving)
            host.pointer.movePointer(400 + (++step % 2) * 40, 300 + step % 200);
        const double seconds = host.clock.RunOnePass();
        if (seconds < 0) {
            state.SkipWithError("no pass ended");
            return;
        }
        state.SetIterationTime(seconds);
    }
    const size_t sent = AttachFakeRtcLibrary()->SentMessages().size() - sentBefore;
    state.counters["sent_per_pass"] = double(sent) / double(state.iterations());
}

void BM_FeedPassStillPointerThreeControllers(benchmark::State& state) { RunPasses(state, false); }
BENCHMARK(BM_FeedPassStillPointerThreeControllers)->UseManualTime()->Iterations(300);

void BM_FeedPassMovingPointerThreeControllers(benchmark::State& state) { RunPasses(state, true); }
BENCHMARK(BM_FeedPassMovingPointerThreeControllers)->UseManualTime()->Iterations(300);

// The pointer reading alone, on this thread, pointer and shape unchanged; CPU time as above.
void BM_BareCursorReading(benchmark::State& state) {
    Host();
    TScreenInfoIcon record = CurrentCursorTable()->DefaultCursor;
    QString error;
    UT_GetMouseCursorInfo2(record, error);
    for (auto _ : state) {
        const double start = ThreadCpuSeconds();
        if (!UT_GetMouseCursorInfo2(record, error)) {
            state.SkipWithError("no reading");
            return;
        }
        state.SetIterationTime(ThreadCpuSeconds() - start);
    }
}
BENCHMARK(BM_BareCursorReading)->UseManualTime();

}  // namespace
