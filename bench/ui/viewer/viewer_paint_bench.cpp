// The viewer's drawing cost: a 1920x1080 host frame painted into a 1280x720 panel, and the
// frames per second the viewer takes (one copy of the peer's frame buffer, then the paint),
// beside a bare QPainter::drawImage of the same frame into a picture of the same size in the same
// run. Argument: the interpolation mode (0 nearest, 5 smooth). Rates are per real second: Qt
// scales smoothly on threads of its own.

#include "bench/ui/widget_benchmark_main.h"
#include "transport/frame_buffer.h"
#include "ui/viewer/paint_panel.h"
#include "ui/viewer/zrtc_win_viewer.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

const QSize kHost(1920, 1080);
const QSize kPanel(1280, 720);

QImage PatternFrame() {
    QImage frame(kHost, QImage::Format_RGB32);
    for (int y = 0; y < frame.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(frame.scanLine(y));
        for (int x = 0; x < frame.width(); ++x)
            row[x] = qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
    }
    return frame;
}

// A settings file beside nothing, choosing the interpolation mode.
QString SettingsWithMode(const QTemporaryDir& Folder, int Mode) {
    const QString path = Folder.filePath(QStringLiteral("SConf.ini"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(QStringLiteral("[Rendering]\r\nInterpolationMode=%1\r\n").arg(Mode).toUtf8());
    return path;
}

void BM_BareDrawImage(benchmark::State& state) {
    const QImage frame = PatternFrame();
    QImage target(kPanel, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, state.range(0) != 0);
        painter.drawImage(QRectF(QPointF(0, 0), kPanel), frame);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareDrawImage)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PanelPaint(benchmark::State& state) {
    QTemporaryDir folder;
    TFD2DPaintPanel panel(nullptr, nullptr, SettingsWithMode(folder, int(state.range(0))));
    panel.resize(kPanel);
    panel.SetStatus(ViewerStatus::Connected);
    panel.SetDesktop(kHost.width(), kHost.height());
    panel.UpdatePanel();
    panel.SetFrame(PatternFrame());
    QImage target(kPanel, QImage::Format_RGB32);
    for (auto _ : state) {
        panel.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PanelPaint)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// What one received frame costs the viewer end to end: the copy out of the peer's buffer under
// its lock, the hand-over to the panel and the paint. Items per second are the frames per second
// the viewer can take on one core.
void BM_ViewerTakesFrame(benchmark::State& state) {
    QTemporaryDir folder;
    TZRTCWinViewer viewer(nullptr, true, SettingsWithMode(folder, int(state.range(0))));
    viewer.resize(kPanel);
    viewer.Connect(QStringLiteral("123456789"), ViewerStatus::Connecting);
    const QImage pattern = PatternFrame();
    TFrameBuffer buffer;
    buffer.Store(pattern.constBits(), kHost.width(), kHost.height(), 4, 0);
    viewer.SetDesktop(kHost.width(), kHost.height());
    QImage target(kPanel, QImage::Format_RGB32);
    for (auto _ : state) {
        viewer.SetFrame(buffer);
        viewer.Panel()->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ViewerTakesFrame)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
