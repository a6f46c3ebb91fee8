#include "native/quol/row_bands.h"

#include <algorithm>

namespace quol {

RowBands::RowBands(int threads) : FBands(static_cast<std::size_t>(std::max(1, threads))) {
    for (int index = 1; index < static_cast<int>(FBands.size()); ++index)
        FThreads.Launch([this, index](std::stop_token) { work(index); });
}

RowBands::~RowBands() {
    {
        std::lock_guard guard(FLock);
        FStopping = true;
    }
    FWake.notify_all();
    FThreads.StopAndWait();
}

void RowBands::run(int rows, int step, const std::function<void(int, int)>& band) {
    const int count = static_cast<int>(FBands.size());
    step = std::max(1, step);
    // Bands of whole steps, as even as they come.
    const int steps = (rows + step - 1) / step;
    for (int index = 0, first = 0; index < count; ++index) {
        const int end = std::min(rows, first + (steps * (index + 1) / count - steps * index / count) * step);
        FBands[static_cast<std::size_t>(index)] = {first, end};
        first = end;
    }
    if (count > 1) {
        std::lock_guard guard(FLock);
        FBand = &band;
        FPending = count - 1;
        ++FGeneration;
    }
    FWake.notify_all();
    band(FBands[0].first, FBands[0].second);
    if (count == 1)
        return;
    std::unique_lock guard(FLock);
    FDone.wait(guard, [this] { return FPending == 0; });
    FBand = nullptr;
}

void RowBands::work(int index) {
    int seen = 0;
    std::unique_lock guard(FLock);
    for (;;) {
        FWake.wait(guard, [&] { return FStopping || FGeneration != seen; });
        if (FStopping)
            return;
        seen = FGeneration;
        const auto [first, end] = FBands[static_cast<std::size_t>(index)];
        const auto* band = FBand;
        guard.unlock();
        if (first < end)
            (*band)(first, end);
        guard.lock();
        if (--FPending == 0)
            FDone.notify_one();
    }
}

}  // namespace quol
