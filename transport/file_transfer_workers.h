#pragma once
// A few long-lived worker threads of the file-transfer engine for its per-file work (pushes,
// verifications, the start of a push): tasks queue up and run in the order they came on the first
// free thread, so a folder of many small files costs no thread per file. Threads start as tasks
// come, up to the bound, and stay until the owner stops them; the stop asks running tasks to end
// (their stop token), drops those still queued and waits for the threads.

#include "platform/task_group.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

class FileTransferWorkers {
public:
    using Task = std::function<void(std::stop_token)>;

    explicit FileTransferWorkers(int maxThreads) : FMaxThreads(maxThreads) {}
    FileTransferWorkers(const FileTransferWorkers&) = delete;
    FileTransferWorkers& operator=(const FileTransferWorkers&) = delete;
    ~FileTransferWorkers() { StopAndWait(); }

    // Queues a task. Any thread, a task of this pool included; after StopAndWait nothing runs.
    void Launch(Task task);
    // Asks the running tasks to stop, drops the queued ones and waits for the threads. From a task
    // of this pool (its owner ended there), that thread is not waited for: it finishes its task
    // and leaves, touching only the state it shares with the pool.
    void StopAndWait();
    // Tasks queued or running. Any thread.
    int Pending() const;
    // Threads started so far. Any thread.
    int Threads() const;

private:
    // What the threads touch, owned by them and the pool together, so that a thread let go by
    // StopAndWait outlives the pool safely.
    struct State {
        std::mutex Lock;  // guards everything below
        std::condition_variable_any Wake;
        std::deque<Task> Tasks;
        int Idle = 0;
        int Running = 0;
        bool Closed = false;
    };
    static void Run(const std::shared_ptr<State>& state, std::stop_token stop);

    const int FMaxThreads;
    const std::shared_ptr<State> FState = std::make_shared<State>();
    mutable std::mutex FThreadsLock;  // guards FStarted; taken before FState->Lock when both are
    int FStarted = 0;
    // Its stop asks the threads to end, and it waits for them, except for the calling one.
    TaskGroup FThreads;
};
