#include "foundation/thread_pool.h"

#include "foundation/exception_text.h"

TThreadPool::TThreadPool(TThreadPoolEvent HandlePoolEvent, int MaxThreads, TDiscardEvent DiscardEvent)
    : FHandlePoolEvent(std::move(HandlePoolEvent)), FDiscardEvent(std::move(DiscardEvent)) {
    for (int i = 0; i < MaxThreads; ++i)
        FThreads.push_back(std::make_unique<TSimpleThread>(
            false, [this](TSimpleThread& thread) { WorkerLoop(thread); }, false));
}

TThreadPool::~TThreadPool() {
    FThreadQueue.Finalize();
    for (auto& thread : FThreads)
        thread->Terminate();
    while (!FThreads.empty()) {
        FThreads.front()->WaitFor();
        FThreads.erase(FThreads.begin());
    }
    for (void* item : FThreadQueue.TakeRemaining())
        if (FDiscardEvent)
            FDiscardEvent(item);
}

void TThreadPool::WorkerLoop(TSimpleThread& Thread) {
    void* data = nullptr;
    while (FThreadQueue.Pop(data)) {
        if (Thread.Terminated()) {
            if (FDiscardEvent)
                FDiscardEvent(data);
            return;
        }
        try {
            FHandlePoolEvent(data, Thread);
        } catch (...) {
            // A handler's failure is its own business; the worker goes on with the next item. A
            // pool may run per packet, or be the log's own writer: each kind is written once.
            LogCaughtExceptionOnce(QStringLiteral("TThreadPool.WorkerLoop"));
        }
    }
}
