#include "foundation/main_thread_call.h"

#include "foundation/program_log.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <algorithm>
#include <chrono>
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
        // Once the application object goes, the main thread runs no more calls: a caller still
        // waiting then would hold the program's end (which waits for the process's tasks) for
        // ever. A call no drain has taken yet is withdrawn unrun; one being run is waited for.
        while (!FRan.wait_for(lock, kClosingDownLook, [&call] { return call.ran; })) {
            if (QCoreApplication::closingDown() && Withdraw(&call)) {
                lock.unlock();
                GF_WriteLog(QStringLiteral("[RunOnMainThreadAndWait] the application has ended: the call was not run"), true);
                return;
            }
        }
    }

private:
    struct Call {
        const std::function<void()>* work;
        bool ran = false;
    };

    static constexpr std::chrono::milliseconds kClosingDownLook{100};

    // Takes a call out of the waiting list; false when a drain has taken it already. FLock held.
    bool Withdraw(Call* call) {
        const auto found = std::find(FWaiting.begin(), FWaiting.end(), call);
        if (found == FWaiting.end())
            return false;
        FWaiting.erase(found);
        return true;
    }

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
