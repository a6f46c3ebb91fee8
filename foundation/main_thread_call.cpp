#include "foundation/main_thread_call.h"

#include "foundation/program_log.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

namespace {

class MainThreadCalls final : public QObject {
    Q_OBJECT
public:
    void RunAndWait(const std::function<void()>& work) {
        Call call{&work};
        std::unique_lock lock(FLock);
        const bool wake = FWaiting.empty();
        FWaiting.push_back(&call);
        lock.unlock();
        // One wake-up per batch: a drain takes everything waiting when it runs.
        if (wake)
            QMetaObject::invokeMethod(this, "Drain", Qt::QueuedConnection);
        lock.lock();
        FRan.wait(lock, [&call] { return call.ran; });
    }

private:
    struct Call {
        const std::function<void()>* work;
        bool ran = false;
    };

    Q_INVOKABLE void Drain() {
        std::deque<Call*> batch;
        {
            std::lock_guard lock(FLock);
            batch.swap(FWaiting);
        }
        for (Call* call : batch) {
            RunGuarded(*call->work);
            std::lock_guard lock(FLock);
            call->ran = true;
        }
        FRan.notify_all();
    }

    // A call that throws still counts as run, or its caller would wait for ever.
    static void RunGuarded(const std::function<void()>& work) {
        try {
            work();
        } catch (const std::exception& error) {
            GF_WriteLog(QStringLiteral("[RunOnMainThreadAndWait] EX ") + QString::fromLocal8Bit(error.what()), true);
        } catch (...) {
            GF_WriteLog(QStringLiteral("[RunOnMainThreadAndWait] EX unknown exception"), true);
        }
    }

    std::mutex FLock;  // guards FWaiting and every Call's ran
    std::condition_variable FRan;
    std::deque<Call*> FWaiting;
};

// Lives on the main thread until the process ends. Made by the first call on the main thread
// (the start-up's), so that no thread hands the object itself to the main thread; a worker that
// comes first makes it and moves it there.
MainThreadCalls& Calls(QCoreApplication& application) {
    static MainThreadCalls* calls = [&application] {
        auto* made = new MainThreadCalls;
        made->moveToThread(application.thread());
        return made;
    }();
    return *calls;
}

}  // namespace

void RunOnMainThreadAndWait(const std::function<void()>& Work) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        Work();
        return;
    }
    MainThreadCalls& calls = Calls(*application);
    if (QThread::currentThread() == application->thread()) {
        Work();
        return;
    }
    calls.RunAndWait(Work);
}

#include "main_thread_call.moc"
