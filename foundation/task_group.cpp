#include "foundation/task_group.h"

void TaskGroup::Launch(Task task) {
    std::lock_guard lock(FLock);
    if (FClosed)
        return;
    Reap();
    auto& entry = FEntries.emplace_back();
    entry.thread = std::jthread([done = entry.done, task = std::move(task)](std::stop_token stop) mutable {
        {
            const Task body = std::move(task);  // released before `done`: nothing of it outlives the group
            body(stop);
        }
        done->store(true);
    });
}

// Joins threads whose task has returned; called with FLock held. A finished thread only has its
// exit left to do, so the join is short.
void TaskGroup::Reap() {
    for (auto it = FEntries.begin(); it != FEntries.end();) {
        if (it->done->load() && it->thread.get_id() != std::this_thread::get_id()) {
            it->thread.join();
            it = FEntries.erase(it);
        } else {
            ++it;
        }
    }
}

void TaskGroup::StopAndWait() {
    std::list<Entry> entries;
    {
        std::lock_guard lock(FLock);
        FClosed = true;
        entries.splice(entries.end(), FEntries);
    }
    for (auto& entry : entries)
        entry.thread.request_stop();
    for (auto& entry : entries) {
        if (!entry.thread.joinable())
            continue;
        // A thread cannot wait for itself: the calling task goes on alone and ends by itself.
        if (entry.thread.get_id() == std::this_thread::get_id())
            entry.thread.detach();
        else
            entry.thread.join();
    }
}

int TaskGroup::Running() const {
    std::lock_guard lock(FLock);
    int running = 0;
    for (const auto& entry : FEntries)
        running += entry.done->load() ? 0 : 1;
    return running;
}
