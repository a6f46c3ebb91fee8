#pragma once
// A queue served by one worker thread: items are handled one at a time in the order they were
// added, and a burst of Add calls is drained in one wake-up. The queue owns its items; the handler
// takes each one over. An exception of the handler is logged and the worker goes on with the next
// item. Destruction lets a running handler finish, stops the worker and releases the items still
// queued without handling them.
//
// The worker's state lives in a block the worker shares: a pool destroyed from its own handler
// (the handler held the last reference to the pool's owner) lets the worker go instead of joining
// itself, and the worker leaves as soon as its handler returns.

#include "foundation/exception_text.h"
#include "foundation/program_log.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

template <class TItem>
class TSimpleThreadPool {
public:
    // The item handler; runs on the worker thread, outside the queue's lock.
    using TThreadProcedure = std::function<void(std::unique_ptr<TItem> Data)>;

    // Starts the worker at once.
    explicit TSimpleThreadPool(TThreadProcedure AProc) : FState(std::make_shared<TState>()) {
        FState->Proc = std::move(AProc);
        FThread = std::thread([state = FState] { WorkerLoop(*state); });
    }
    TSimpleThreadPool(const TSimpleThreadPool&) = delete;
    TSimpleThreadPool& operator=(const TSimpleThreadPool&) = delete;
    ~TSimpleThreadPool() {
        std::deque<std::unique_ptr<TItem>> left;
        {
            std::lock_guard lock(FState->Lock);
            FState->Terminating = true;
            FState->Signalled = true;
            // Released below, outside the lock, never handled.
            left.swap(FState->Queue);
        }
        FState->Wake.notify_all();
        if (FThread.get_id() == std::this_thread::get_id())
            FThread.detach();
        else if (FThread.joinable())
            FThread.join();
    }

    // Queues the item; never waits for a handler. After destruction has begun the item is
    // released at once. Any thread.
    void Add(std::unique_ptr<TItem> AData) {
        {
            std::lock_guard lock(FState->Lock);
            if (FState->Terminating)
                return;
            FState->Queue.push_back(std::move(AData));
            FState->Signalled = true;
        }
        FState->Wake.notify_one();
    }

    // Destruction has begun. Any thread.
    bool Terminating() const {
        std::lock_guard lock(FState->Lock);
        return FState->Terminating;
    }

private:
    struct TState {
        std::mutex Lock;  // guards Queue, Signalled and Terminating
        std::condition_variable Wake;
        std::deque<std::unique_ptr<TItem>> Queue;
        bool Signalled = false;  // an auto-reset event: one wait consumes it
        bool Terminating = false;
        TThreadProcedure Proc;
    };

    static void WorkerLoop(TState& State) {
        std::unique_lock lock(State.Lock);
        for (;;) {
            State.Wake.wait(lock, [&] { return State.Signalled; });
            State.Signalled = false;
            // The whole burst, one item at a time, the lock released around each handler.
            while (!State.Terminating && !State.Queue.empty()) {
                std::unique_ptr<TItem> item = std::move(State.Queue.front());
                State.Queue.pop_front();
                lock.unlock();
                Handle(State, std::move(item));
                lock.lock();
            }
            if (State.Terminating)
                return;
        }
    }

    static void Handle(TState& State, std::unique_ptr<TItem> Item) {
        if (!State.Proc)
            return;
        try {
            State.Proc(std::move(Item));
        } catch (...) {
            GF_WriteLog(QStringLiteral("[TSimpleThreadPool.Execute] EX ") + CurrentExceptionText(), true);
        }
    }

    std::shared_ptr<TState> FState;
    std::thread FThread;
};
