// 1,000 connect/close cycles of data-only peers (a connection, one message each way on every
// channel, a close): resident memory, open files and threads of the process along the way.
// Flat means the last cycles cost what the first did; the growth per cycle is taken from the
// tenth cycle on, between the two samples and as the slope fitted through every sample after it
// (one sample is a few hundred KiB up or down), and the same for the part that is no mapped file.
// Where the resident memory is, at the tenth cycle and at the last, names what grew: the main
// heap, the allocator's arenas of other threads, the memory in use in all of them, other
// anonymous memory (thread stacks, the allocator's mapped chunks, libraries' own mappings) and
// mapped files. ZR_CYCLES_BENCH_CYCLES sets another count (at least 20).

#include "tests/native/engine_peer_pair.h"
#include "tests/native/process_resources.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <sstream>
#include <string>
#include <thread>

using namespace quol_test;

namespace {

constexpr int WarmUp = 5;
// The cycle from which growth counts: the first ones still fill allocator caches.
constexpr int Settled = 10;

// The resident memory of the process by kind of mapping, from /proc/self/smaps.
struct ResidentParts {
    std::uint64_t mainHeapKiB = 0;
    int arenas = 0;  // heaps of the allocator's other arenas: 64 MiB reserved, the used part writable
    std::uint64_t arenasKiB = 0;
    std::uint64_t otherAnonymousKiB = 0;
    std::uint64_t filesKiB = 0;
    std::uint64_t inUseKiB = 0;       // allocated and not freed, all arenas
    std::uint64_t mappedChunksKiB = 0;  // allocations too large for an arena, mapped each on its own

    static ResidentParts now() {
        struct Mapping {
            std::uint64_t start = 0, end = 0;
            std::string permissions, name;
            std::uint64_t residentKiB = 0;
        };
        std::vector<Mapping> mappings;
        std::ifstream smaps("/proc/self/smaps");
        for (std::string line; std::getline(smaps, line);) {
            std::istringstream fields(line);
            std::string first;
            fields >> first;
            const auto dash = first.find('-');
            if (dash != std::string::npos && first.find(':') == std::string::npos) {
                Mapping mapping;
                mapping.start = std::stoull(first.substr(0, dash), nullptr, 16);
                mapping.end = std::stoull(first.substr(dash + 1), nullptr, 16);
                std::string offset, device, inode;
                fields >> mapping.permissions >> offset >> device >> inode;
                std::getline(fields >> std::ws, mapping.name);
                mappings.push_back(mapping);
            } else if (first == "Rss:" && !mappings.empty()) {
                fields >> mappings.back().residentKiB;
            }
        }
        constexpr std::uint64_t kArenaHeap = 64ull << 20;
        ResidentParts parts;
        for (std::size_t i = 0; i < mappings.size(); ++i) {
            const Mapping& mapping = mappings[i];
            if (mapping.name == "[heap]") {
                parts.mainHeapKiB += mapping.residentKiB;
            } else if (!mapping.name.empty() && mapping.name[0] == '/') {
                parts.filesKiB += mapping.residentKiB;
            } else if (mapping.name.empty() && mapping.permissions == "rw-p" && mapping.start % kArenaHeap == 0 &&
                       i + 1 < mappings.size() && mappings[i + 1].name.empty() && mappings[i + 1].start == mapping.end &&
                       mappings[i + 1].end - mapping.start == kArenaHeap) {
                ++parts.arenas;
                parts.arenasKiB += mapping.residentKiB;
            } else {
                parts.otherAnonymousKiB += mapping.residentKiB;
            }
        }
        const struct mallinfo2 allocator = mallinfo2();
        parts.inUseKiB = allocator.uordblks / 1024;
        parts.mappedChunksKiB = allocator.hblkhd / 1024;
        return parts;
    }

    void print(const char* when) const {
        std::printf("  %-14s main heap %6llu KiB, %2d arenas %7llu KiB, in use %6llu KiB + mapped chunks %6llu KiB, "
                    "other anonymous %6llu KiB, files %6llu KiB\n",
                    when, static_cast<unsigned long long>(mainHeapKiB), arenas, static_cast<unsigned long long>(arenasKiB),
                    static_cast<unsigned long long>(inUseKiB), static_cast<unsigned long long>(mappedChunksKiB),
                    static_cast<unsigned long long>(otherAnonymousKiB), static_cast<unsigned long long>(filesKiB));
    }
};

// The resident memory that is not a mapped file: what the process made. A loaded machine takes
// back pages of the mapped libraries and reads them in again, which moves the resident size by
// a few MiB either way without the process doing anything.
std::uint64_t AnonymousResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("RssAnon:", 0) == 0)
            return std::stoull(line.substr(8));
    return 0;
}

// The least-squares slope of KiB over cycles, through the points from cycle `from` on.
double FittedSlope(const std::vector<std::pair<int, double>>& points, int from) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& [cycle, y] : points) {
        if (cycle < from)
            continue;
        const double x = cycle;
        n += 1, sx += x, sy += y, sxx += x * x, sxy += x * y;
    }
    const double spread = n * sxx - sx * sx;
    return spread > 0 ? (n * sxy - sx * sy) / spread : 0;
}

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
    // Every tenth cycle for the fit; the table shows every step-th.
    constexpr int kSampleEvery = 10;
    std::vector<std::pair<int, ProcessResources>> samples;
    std::vector<std::pair<int, double>> resident, anonymous;  // KiB
    ResidentParts settledParts, lastParts;
    for (auto _ : state) {
        samples.emplace_back(0, ProcessResources::now());
        for (int cycle = 1; cycle <= cycles; ++cycle) {
            if (!EnginePeerPair::runSession(factory)) {
                state.SkipWithError("a session failed");
                return;
            }
            if (cycle == Settled || cycle % kSampleEvery == 0) {
                samples.emplace_back(cycle, ProcessResources::now());
                resident.emplace_back(cycle, static_cast<double>(samples.back().second.residentKiB));
                anonymous.emplace_back(cycle, static_cast<double>(AnonymousResidentKiB()));
            }
            if (cycle == Settled)
                settledParts = ResidentParts::now();
        }
        lastParts = ResidentParts::now();
    }
    quol::RtcEngine::destroyFactory(factory);
    // Free memory the allocator still holds in its arenas goes back to the system here: what the
    // resident size loses tells fragmentation (held, free) from a leak (still in use).
    const ProcessResources beforeTrim = ProcessResources::now();
    malloc_trim(0);
    const ProcessResources afterTrim = ProcessResources::now();
    std::printf("\n  cycle  resident KiB  heap in use KiB  open files  threads\n");
    for (const auto& [cycle, sample] : samples)
        if (cycle == 0 || cycle == Settled || cycle % step == 0)
            std::printf("  %5d  %12llu  %15llu  %10d  %7d\n", cycle, static_cast<unsigned long long>(sample.residentKiB),
                        static_cast<unsigned long long>(sample.heapInUseKiB), sample.openFiles, sample.threads);
    settledParts.print("cycle 10:");
    lastParts.print("last cycle:");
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
    state.counters["fitted KiB/cycle"] = FittedSlope(resident, Settled);
    state.counters["anonymous fitted KiB/cycle"] = FittedSlope(anonymous, Settled);
    state.counters["anonymous KiB/cycle"] = (anonymous.back().second - anonymous.front().second) / (cycles - Settled);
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
