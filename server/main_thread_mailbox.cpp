#include "server/main_thread_mailbox.h"

#include "foundation/program_log.h"

#include <QObject>
#include <deque>
#include <exception>
#include <mutex>

class MainThreadMailbox::Receiver final : public QObject {
    Q_OBJECT
public:
    void Post(std::function<void()> work) {
        std::unique_lock lock(FLock);
        const bool wake = FWaiting.empty();
        FWaiting.push_back(std::move(work));
        lock.unlock();
        // One wake-up per batch: a drain takes everything waiting when it runs.
        if (wake)
            QMetaObject::invokeMethod(this, "Drain", Qt::QueuedConnection);
    }

private:
    Q_INVOKABLE void Drain() {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard lock(FLock);
            batch.swap(FWaiting);
        }
        for (const std::function<void()>& work : batch)
            RunGuarded(work);
    }

    static void RunGuarded(const std::function<void()>& work) {
        try {
            work();
        } catch (const std::exception& error) {
            GF_WriteLog(QStringLiteral("[MainThreadMailbox.Drain] EX ") + QString::fromUtf8(error.what()), true);
        } catch (...) {
            GF_WriteLog(QStringLiteral("[MainThreadMailbox.Drain] EX unknown"), true);
        }
    }

    std::mutex FLock;  // guards FWaiting
    std::deque<std::function<void()>> FWaiting;
};

MainThreadMailbox::MainThreadMailbox() : FReceiver(std::make_unique<Receiver>()) {}

MainThreadMailbox::~MainThreadMailbox() = default;

void MainThreadMailbox::Post(std::function<void()> work) { FReceiver->Post(std::move(work)); }

#include "main_thread_mailbox.moc"
