#pragma once
// Runs one QObject on a thread of its own and lets other threads call into it, waiting for the
// answer. For the loopback helpers that tests start in-process, so that a test blocking its own
// thread never stalls them. Calls go through a queue of ours (ThreadCallQueue), so the thread
// sanitizer sees their values pass.

#include "tools/localservice/thread_call_queue.h"

#include <QThread>
#include <type_traits>
#include <utility>

template <typename Core>
class OwnThread {
public:
    // The object is made on its thread: Qt classes with members of their own (the HTTP server's
    // web-socket server) do not follow a move to another thread.
    template <typename... Args>
    explicit OwnThread(const QString& name, Args&&... args) {
        FThread.setObjectName(name);
        FCalls.moveToThread(&FThread);
        FThread.start();
        FCalls.run([&] { FCore = new Core(std::forward<Args>(args)...); });
    }
    ~OwnThread() {
        FCalls.run([core = FCore] { delete core; });
        FThread.quit();
        FThread.wait();
    }
    OwnThread(const OwnThread&) = delete;
    OwnThread& operator=(const OwnThread&) = delete;

    // Runs `work` with the object on its thread and returns its result. Not from that thread.
    template <typename Work>
    auto run(Work&& work) -> std::invoke_result_t<Work, Core&> {
        using Result = std::invoke_result_t<Work, Core&>;
        Core& core = *FCore;
        return FCalls.call([&]() -> Result { return work(core); });
    }

private:
    QThread FThread;
    ThreadCallQueue FCalls;  // lives on the thread, so that work can be sent there before the object exists
    Core* FCore = nullptr;
};
