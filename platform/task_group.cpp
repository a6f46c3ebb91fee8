#include "platform/task_group.h"

namespace {

// Marks a task done when its thread ends.
struct DoneAtThreadEnd {
    std::shared_ptr<std::atomic<bool>> done;
    ~DoneAtThreadEnd() {
        if (!done)
            return;
        done->store(true);
        done->notify_all();
    }
};

}  // namespace

void TaskGroup::Launch(Task task) {
    std::lock_guard lock(FLock);
    if (FClosed)
        return;
    Reap();
    auto& entry = FEntries.emplace_back();
    std::thread thread;
    try {
        thread = std::thread([done = entry.done, stop = entry.stop.get_token(), task = std::move(task)]() mutable {
            // Made first on the thread, so it goes last: after every thread-local object the task
            // made (the X connections kept per thread among them), which a wait for the task
            // therefore covers as a join would.
            thread_local DoneAtThreadEnd doneAtEnd;
            doneAtEnd.done = std::move(done);
            const Task body = std::move(task);  // released before `done`: nothing of it outlives the group
            body(stop);
        });
    } catch (...) {
        FEntries.pop_back();  // never started: nothing to wait for
        throw;
    }
    entry.id = thread.get_id();
    thread.detach();
}

// Forgets tasks that have returned; called with FLock held.
void TaskGroup::Reap() {
    for (auto it = FEntries.begin(); it != FEntries.end();) {
        if (it->done->load())
            it = FEntries.erase(it);
        else
            ++it;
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
        entry.stop.request_stop();
    for (auto& entry : entries) {
        // A thread cannot wait for itself: the calling task goes on alone and ends by itself.
        if (entry.id != std::this_thread::get_id())
            entry.done->wait(false);
    }
}

int TaskGroup::Running() const {
    std::lock_guard lock(FLock);
    int running = 0;
    for (const auto& entry : FEntries)
        running += entry.done->load() ? 0 : 1;
    return running;
}

TaskGroup& ProcessTasks() {
    static TaskGroup group;
    return group;
}
