// One walk of this machine's process list, as every name search does it (the instance search
// runs one at every start), against the bare directory listing of /proc it is built on.

#include "platform/process_list.h"

#include <benchmark/benchmark.h>
#include <dirent.h>

namespace {

void BM_ListProcesses(benchmark::State& state) {
    for (auto _ : state) {
        const QList<ProcessEntry> processes = ListProcesses();
        benchmark::DoNotOptimize(processes.size());
        state.counters["processes"] = double(processes.size());
    }
}
BENCHMARK(BM_ListProcesses)->Unit(benchmark::kMillisecond);

void BM_FindMissingProcess(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(FindProcess(QStringLiteral("no_such_program.exe")).has_value());
}
BENCHMARK(BM_FindMissingProcess)->Unit(benchmark::kMillisecond);

void BM_ListProcFolderOnly(benchmark::State& state) {
    for (auto _ : state) {
        DIR* folder = ::opendir("/proc");
        int entries = 0;
        while (::readdir(folder) != nullptr)
            ++entries;
        ::closedir(folder);
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_ListProcFolderOnly)->Unit(benchmark::kMillisecond);

}  // namespace
