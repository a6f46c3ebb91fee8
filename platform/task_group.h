#pragma once
// One-shot worker threads that belong to an owner: each task runs on a thread of its own, and the
// owner's destruction asks every task still running to stop and waits for it, so no task outlives
// what it works on. A wait for a task covers its thread's end, the thread-local objects it made
// included. The threads are detached and waited for through their state: programs end
// through _exit(), which joins nothing, and a finished thread kept for joining would be left
// unjoined there (the thread sanitizer reports each as a leak). Finished tasks are forgotten when
// the next task starts.
//
// Defined in this header, so that the real-time library, which links nothing of the program's,
// has its threads owned the same way.

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

class TaskGroup {
public:
    using Task = std::function<void(std::stop_token)>;

    TaskGroup() = default;
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;
    ~TaskGroup() { StopAndWait(); }

    // Starts the task at once on a new thread; after StopAndWait nothing starts. Any thread,
    // including a task of this group.
    void Launch(Task task);
    // Asks every task to stop (its stop token) and waits for all of them. From one of the group's
    // own tasks (the owner's last reference dropped there), that task is not waited for: it is let
    // go and touches nothing of the group once its work has returned.
    void StopAndWait();
    // Tasks started and not yet finished. Any thread.
    int Running() const;

private:
    struct Entry {
        std::stop_source stop;
        std::thread::id id;
        // The thread's only hold on the group's state, so that it may outlive the group.
        std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
    };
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
    void Reap();

    mutable std::mutex FLock;  // guards FEntries and FClosed
    std::list<Entry> FEntries;
    bool FClosed = false;
};

inline void TaskGroup::Launch(Task task) {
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
inline void TaskGroup::Reap() {
    for (auto it = FEntries.begin(); it != FEntries.end();) {
        if (it->done->load())
            it = FEntries.erase(it);
        else
            ++it;
    }
}

inline void TaskGroup::StopAndWait() {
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

inline int TaskGroup::Running() const {
    std::lock_guard lock(FLock);
    int running = 0;
    for (const auto& entry : FEntries)
        running += entry.done->load() ? 0 : 1;
    return running;
}

// The owner of the work that no object of the program can own and wait for: calls that may wait
// for the main thread, which therefore must never wait for them. It lives until the process ends
// and is stopped and waited for at an ordinary end (AppExit ends the process without joining).
TaskGroup& ProcessTasks();
