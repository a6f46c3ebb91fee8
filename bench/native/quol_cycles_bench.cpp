// 1,000 connect/close cycles of data-only peers (a connection, one message each way on every
// channel, a close): resident memory, open files and threads of the process along the way.
// Flat means the last cycles cost what the first did; the growth per cycle is taken from the
// tenth cycle on. ZR_CYCLES_BENCH_CYCLES sets another count (at least 20).

#include "tests/native/engine_peer_pair.h"
#include "tests/native/process_resources.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <thread>

using namespace quol_test;

namespace {

constexpr int WarmUp = 5;
// The cycle from which growth counts: the first ones still fill allocator caches.
constexpr int Settled = 10;

int cycleCount() {
    const char* text = std::getenv("ZR_CYCLES_BENCH_CYCLES");
    const long value = text ? std::strtol(text, nullptr, 10) : 0;
    return value >= 20 ? int(value) : 1000;
}

void BM_ConnectCloseCycles(benchmark::State& state) {
    quol::RtcEngine::init();
    const Handle factory = quol::RtcEngine::createFactory();
    for (int cycle = 0; cycle < WarmUp; ++cycle)
        EnginePeerPair::runSession(factory);
    const int cycles = cycleCount();
    const int step = cycles / 10;
    std::vector<std::pair<int, ProcessResources>> samples;
    for (auto _ : state) {
        samples.emplace_back(0, ProcessResources::now());
        for (int cycle = 1; cycle <= cycles; ++cycle) {
            if (!EnginePeerPair::runSession(factory)) {
                state.SkipWithError("a session failed");
                return;
            }
            if (cycle == Settled || cycle % step == 0)
                samples.emplace_back(cycle, ProcessResources::now());
        }
    }
    quol::RtcEngine::destroyFactory(factory);
    // Free memory the allocator still holds in its arenas goes back to the system here: what the
    // resident size loses tells fragmentation (held, free) from a leak (still in use).
    const ProcessResources beforeTrim = ProcessResources::now();
    malloc_trim(0);
    const ProcessResources afterTrim = ProcessResources::now();
    std::printf("\n  cycle  resident KiB  heap in use KiB  open files  threads\n");
    for (const auto& [cycle, sample] : samples)
        std::printf("  %5d  %12llu  %15llu  %10d  %7d\n", cycle, static_cast<unsigned long long>(sample.residentKiB),
                    static_cast<unsigned long long>(sample.heapInUseKiB), sample.openFiles, sample.threads);
    std::printf("  factory gone: resident %llu KiB, after malloc_trim(0) %llu KiB (heap in use %llu KiB)\n",
                static_cast<unsigned long long>(beforeTrim.residentKiB), static_cast<unsigned long long>(afterTrim.residentKiB),
                static_cast<unsigned long long>(afterTrim.heapInUseKiB));
    const auto settled = std::find_if(samples.begin(), samples.end(), [](const auto& entry) { return entry.first == Settled; });
    const ProcessResources& first = settled->second;
    const ProcessResources& last = samples.back().second;
    const auto perCycle = [&](std::uint64_t from, std::uint64_t to) {
        return (static_cast<double>(to) - static_cast<double>(from)) / (cycles - Settled);
    };
    state.counters["resident KiB/cycle"] = perCycle(first.residentKiB, last.residentKiB);
    state.counters["heap KiB/cycle"] = perCycle(first.heapInUseKiB, last.heapInUseKiB);
    state.counters["files+"] = last.openFiles - samples.front().second.openFiles;
    state.counters["threads+"] = last.threads - samples.front().second.threads;
}

}  // namespace

BENCHMARK(BM_ConnectCloseCycles)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    setenv("ZRQUOL_ICE_ADDRESS", "127.0.0.1", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
