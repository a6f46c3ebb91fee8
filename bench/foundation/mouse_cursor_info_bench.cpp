// One reading of the cursor feed (every 100 ms while a host streams) on a private Xvfb: with the
// shape unchanged, and with a new custom shape each time (whose image is converted to PNG). The
// limit beside them is the display query alone.

#include "foundation/cursor_table.h"
#include "foundation/mouse_cursor_info.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/x_cursor_client.h"
#include "tests/support/xvfb_display.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct CursorDisplay {
    XvfbDisplay xvfb{640, 480};
    ScopedEnvironment theme{"XCURSOR_THEME", "Adwaita"};
    ScopedEnvironment size{"XCURSOR_SIZE", "32"};
    ScopedEnvironment display{"DISPLAY", xvfb.name().toStdString()};
    XCursorClient client{xvfb.name()};
    CursorDisplay() { UT_LoadOEMCursorList2(); }
};

CursorDisplay& Display() {
    static CursorDisplay display;
    return display;
}

// Two 32 x 32 shapes nobody named, told apart by their colour.
std::vector<uint32_t> Shape(uint32_t colour) { return std::vector<uint32_t>(32 * 32, 0xFF000000u | colour); }

void BM_DisplayQueryAlone(benchmark::State& state) {
    Display().client.showThemed("hand2");
    for (auto _ : state)
        benchmark::DoNotOptimize(CursorImages::current());
}
BENCHMARK(BM_DisplayQueryAlone);

void BM_ReadingWithTheShapeUnchanged(benchmark::State& state) {
    Display().client.showThemed("hand2");
    TScreenInfoIcon info = CurrentCursorTable()->DefaultCursor;
    QString error;
    for (auto _ : state) {
        if (!UT_GetMouseCursorInfo2(info, error))
            state.SkipWithError("no reading");
    }
}
BENCHMARK(BM_ReadingWithTheShapeUnchanged);

void BM_ReadingWithANewCustomShape(benchmark::State& state) {
    const std::vector<uint32_t> shapes[] = {Shape(0x00FF0000u), Shape(0x000000FFu)};
    TScreenInfoIcon info = CurrentCursorTable()->DefaultCursor;
    QString error;
    size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Display().client.showImage(32, 32, 1, 1, shapes[next++ % 2]);
        state.ResumeTiming();
        if (!UT_GetMouseCursorInfo2(info, error) || !info.Custom)
            state.SkipWithError("no new custom shape");
    }
}
BENCHMARK(BM_ReadingWithANewCustomShape);

}  // namespace
