// The remote file list with a listing of 100,000 entries: the time to fill and sort the list and
// the longest stretch the main thread spends without turning its event loop while it does (a
// zero-time timer notes every turn), then a re-sort by size; beside the parse of the listing alone
// in the same run, the floor any fill stands on.

#include "bench/ui/longest_stall.h"
#include "bench/ui/widget_benchmark_main.h"
#include "ui/filelist/zrtc_files_explorer.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

constexpr int kEntries = 100000;

QStringList Listing() {
    QStringList lines;
    lines.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        // A folder in ten, the rest files of varied names, sizes and dates.
        const bool folder = i % 10 == 0;
        lines << QStringLiteral("F|%1 %2.%3|2026%4%5101500|%6|%7")
                     .arg(folder ? QStringLiteral("Folder") : QStringLiteral("file"))
                     .arg((i * 7919) % kEntries)
                     .arg(folder ? QStringLiteral("d") : QStringLiteral("txt"))
                     .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                     .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                     .arg(folder ? 16 : 32)
                     .arg(folder ? 0 : (int64_t(i) * 104729) % 5000000000LL);
    }
    return lines;
}

void BM_ParseListingAlone(benchmark::State& state) {
    const QStringList lines = Listing();
    for (auto _ : state) {
        TListingRows rows = RowsOfFolderListing(QStringLiteral("C:\\Big\\"), lines);
        benchmark::DoNotOptimize(rows.Rows.data());
    }
    state.counters["entries"] = kEntries;
}
BENCHMARK(BM_ParseListingAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FillAndSortList(benchmark::State& state) {
    const QStringList lines = Listing();
    double fillStall = 0, sortStall = 0;
    for (auto _ : state) {
        TZRTCFilesExplorer list;
        list.UpdateFileList(QStringLiteral("C:\\Big\\"), QStringList());  // posted: runs at once on this thread
        fillStall = std::max(fillStall, LongestStallMs([&] { list.UpdateFileList(QStringLiteral("C:\\Big\\"), lines); }));
        sortStall = std::max(sortStall, LongestStallMs([&] { list.ColumnClick(2); }));
        if (list.topLevelItemCount() != kEntries + 1)
            state.SkipWithError("the list is not complete");
    }
    state.counters["entries"] = kEntries;
    state.counters["longest_stall_fill_ms"] = fillStall;
    state.counters["longest_stall_sort_by_size_ms"] = sortStall;
}
BENCHMARK(BM_FillAndSortList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
