#pragma once
// A queue served by one worker thread: items are handled one at a time in the order they were
// added. The queue owns its items; the handler takes each one over. An exception of the handler
// is logged and the worker goes on with the next item. Destruction lets a running handler finish,
// stops the worker and releases the items still queued without handling them.
//
// The worker is a sequenced executor: a pool destroyed from its own handler (the handler held the
// last reference to the pool's owner) lets the worker go instead of waiting for itself, and the
// worker leaves as soon as its handler returns.

#include "foundation/exception_text.h"
#include "foundation/program_log.h"
#include "platform/sequenced_executor.h"

#include <functional>
#include <memory>

template <class TItem>
class TSimpleThreadPool {
public:
    // The item handler; runs on the worker thread, outside the queue's lock.
    using TThreadProcedure = std::function<void(std::unique_ptr<TItem> Data)>;

    // Starts the worker at once.
    explicit TSimpleThreadPool(TThreadProcedure AProc)
        : FProc(std::make_shared<const TThreadProcedure>(std::move(AProc))) {}
    TSimpleThreadPool(const TSimpleThreadPool&) = delete;
    TSimpleThreadPool& operator=(const TSimpleThreadPool&) = delete;

    // Queues the item; never waits for a handler. After destruction has begun the item is
    // released at once. Any thread.
    void Add(std::unique_ptr<TItem> AData) {
        // Shared, so that the job can be copied; an item never handled goes with the job.
        auto item = std::make_shared<std::unique_ptr<TItem>>(std::move(AData));
        FWorker.post([proc = FProc, item] { Handle(*proc, std::move(*item)); });
    }

    // Destruction has begun. Any thread.
    bool Terminating() const { return FWorker.isClosed(); }

private:
    static void Handle(const TThreadProcedure& Proc, std::unique_ptr<TItem> Item) {
        if (!Proc)
            return;
        try {
            Proc(std::move(Item));
        } catch (...) {
            GF_WriteLog(QStringLiteral("[TSimpleThreadPool.Execute] EX ") + CurrentExceptionText(), true);
        }
    }

    // Shared with the queued jobs: a handler running while its pool is destroyed keeps it.
    const std::shared_ptr<const TThreadProcedure> FProc;
    SequencedExecutor FWorker{QStringLiteral("TSimpleThreadPool")};  // last: ends before the handler goes
};
