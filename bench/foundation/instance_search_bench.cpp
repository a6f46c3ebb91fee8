// One full instance search over this machine's process list, as the start-up runs it every time:
// each process's executable is opened and its version block looked for. Against it, the bare walk
// of the process list the search is built on, and the version block of one file.

#include "foundation/process_functions.h"
#include "platform/process_list.h"
#include "platform/version_block.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

void BM_InstanceSearch(benchmark::State& state) {
    for (auto _ : state) {
        QStringList ids, sessions;
        benchmark::DoNotOptimize(PF_CheckAltreIstanzeExeByOriginalFileName(uint32_t(::getpid()), ids, sessions));
    }
    state.counters["processes"] = double(ListProcesses().size());
}
BENCHMARK(BM_InstanceSearch)->Unit(benchmark::kMillisecond);

void BM_ProcessListWalk(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ListProcesses().size());
}
BENCHMARK(BM_ProcessListWalk)->Unit(benchmark::kMillisecond);

void BM_OneVersionBlock(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadVersionBlock({}).has_value());
}
BENCHMARK(BM_OneVersionBlock)->Unit(benchmark::kMicrosecond);

}  // namespace
