// The controllers' input on a private Xvfb: mouse moves through the desktop event queue (DoEvent,
// the worker's interpretation, XTest) beside the same moves handed to XTest directly, as events
// per second and as the median time from the call until an X client's window sees the move.

#include "desktopcontrol/desktop_event_thread.h"
#include "desktopcontrol/zrtc_desktop_events.h"
#include "tests/support/desktop_event_services_over_control.h"
#include "tests/support/null_desktop_control.h"
#include "tests/support/x_input_probe.h"
#include "tests/support/xvfb_display.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class OneMonitorControl final : public NullDesktopControl {
public:
    QPoint TranslateCoordinatesOnActiveMonitor(int32_t X, int32_t Y) override { return {X, Y}; }
};

// One display, probe window and queue for the whole run.
struct Stage {
    Stage() {
        qputenv("DISPLAY", Xvfb.name().toLocal8Bit());
        Probe = std::make_unique<XInputProbe>(Xvfb.name(), 640, 480);
        TDesktopEventServices services = OverControl(TDesktopEventServices::Default(), Control);
        services.AttachToInputDesktop = [events = services.Events] { events->EnsureThreadConnection(); };
        Queue = std::make_unique<TTDesktopEvent>(services);
        Synthesis = IInputSynthesis::create();
    }
    static Stage& Get() {
        static Stage stage;
        return stage;
    }
    // Waits until the probe saw a move to (X, Y), looking every 50 us (the probe's own wait looks
    // far less often than the latency measured); false after ten seconds.
    bool SeenAt(int X, int Y) {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline) {
            const std::vector<XProbeEvent> events = Probe->Events();
            if (std::any_of(events.begin(), events.end(), [&](const XProbeEvent& e) {
                    return e.Kind == XProbeEvent::TKind::Motion && e.RootX == X && e.RootY == Y;
                }))
                return true;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return false;
    }
    XvfbDisplay Xvfb{640, 480};
    std::unique_ptr<XInputProbe> Probe;
    std::shared_ptr<OneMonitorControl> Control = std::make_shared<OneMonitorControl>();
    std::unique_ptr<TTDesktopEvent> Queue;
    std::shared_ptr<IInputSynthesis> Synthesis;
};

QString MoveMessage(int X, int Y) { return QStringLiteral("|Mouse|Move|%1|%2|640|480|0|0|0").arg(X).arg(Y); }

// Throughput: a burst of moves queued, waited for until the worker interpreted them all.
void BM_QueueIntoXTest(benchmark::State& state) {
    Stage& stage = Stage::Get();
    int i = 0;
    for (auto _ : state) {
        const int64_t target = stage.Queue->Counter() + 100;
        for (int n = 0; n < 100; ++n, ++i)
            stage.Queue->DoEvent(MoveMessage(i % 600, (i / 600) % 400), QStringLiteral("c"), false);
        while (stage.Queue->Counter() < target)
            std::this_thread::yield();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_QueueIntoXTest)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_BareXTest(benchmark::State& state) {
    Stage& stage = Stage::Get();
    int i = 0;
    for (auto _ : state) {
        for (int n = 0; n < 100; ++n, ++i) {
            const TInputRecord move =
                TInputRecord::Mouse(MouseFlags::Move | MouseFlags::Absolute, i % 600, (i / 600) % 400);
            stage.Synthesis->SendInput({&move, 1});
        }
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_BareXTest)->UseRealTime()->Unit(benchmark::kMillisecond);

// Latency: one move at a time until the probe window sees it; the median of the run is reported
// as the counter median_us beside the mean of the iterations.
template <class Inject>
void Latency(benchmark::State& state, Inject inject) {
    Stage& stage = Stage::Get();
    std::vector<double> samples;
    int i = 0;
    for (auto _ : state) {
        const int x = 10 + i % 500, y = 10 + (i / 500) % 300;
        ++i;
        stage.Probe->Clear();
        const auto start = Clock::now();
        inject(stage, x, y);
        if (!stage.SeenAt(x, y)) {
            state.SkipWithError("the probe window did not see the move");
            break;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        samples.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    if (!samples.empty()) {
        std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
        state.counters["median_us"] = samples[samples.size() / 2] * 1e6;
    }
}

void BM_QueueLatencyToWindow(benchmark::State& state) {
    Latency(state, [](Stage& s, int x, int y) { s.Queue->DoEvent(MoveMessage(x, y), QStringLiteral("c"), false); });
}
BENCHMARK(BM_QueueLatencyToWindow)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_BareXTestLatencyToWindow(benchmark::State& state) {
    Latency(state, [](Stage& s, int x, int y) {
        const TInputRecord move = TInputRecord::Mouse(MouseFlags::Move | MouseFlags::Absolute, x, y);
        s.Synthesis->SendInput({&move, 1});
    });
}
BENCHMARK(BM_BareXTestLatencyToWindow)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
