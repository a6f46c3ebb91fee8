#pragma once
// Runs one job over bands of rows on a few threads of its own, the caller's thread taking the
// first band: a frame's conversion finishes in a fraction of the time one core takes. The
// threads live as long as the object and sleep between jobs.

#include "platform/task_group.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace quol {

class RowBands {
public:
    // `threads` in all, the caller's included (at least 1).
    explicit RowBands(int threads);
    ~RowBands();
    RowBands(const RowBands&) = delete;
    RowBands& operator=(const RowBands&) = delete;

    // Calls `band(first, end)` for consecutive bands of [0, rows) whose first row is a multiple
    // of `step`, and returns when every band is done. One caller at a time.
    void run(int rows, int step, const std::function<void(int first, int end)>& band);

private:
    void work(int index);

    std::mutex FLock;  // guards everything below but FThreads
    std::condition_variable FWake;
    std::condition_variable FDone;
    const std::function<void(int, int)>* FBand = nullptr;
    std::vector<std::pair<int, int>> FBands;  // [thread] -> rows; the caller's is [0]
    int FGeneration = 0;
    int FPending = 0;
    bool FStopping = false;
    TaskGroup FThreads;  // last: the workers start once everything they read exists
};

}  // namespace quol
