// The last reference of a session component (or of the engine it keeps) falling on one of the
// engine's own threads: the engine must not end under that thread. The component stand-in below
// owns its engine, as a component's destruction holds its engine while it unbinds it; the engine's
// worker is held inside a send while the test lets go of everything else. Ended on that worker,
// the engine would free what the worker goes on using (AddressSanitizer).

#include "tests/support/poll_until.h"
#include "transport/file_transfer_workers.h"
#include "transport/off_thread_release.h"
#include "transport/transfer_session.h"
#include "transport/zrtc_file_transfer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

bool WaitFor(const std::function<bool()>& done) {
    return PollUntil(done, [] { std::this_thread::sleep_for(2ms); }, 30s);
}

// A one-way gate a thread waits at until the test opens it.
class Gate {
public:
    void Open() {
        std::lock_guard lock(FLock);
        FOpen = true;
        FChanged.notify_all();
    }
    void Pass() {
        std::unique_lock lock(FLock);
        FChanged.wait(lock, [this] { return FOpen; });
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    bool FOpen = false;
};

class OwningSession final : public ITransferSession {
public:
    struct Record {
        std::atomic<bool> sending{false};
        std::atomic<bool> ended{false};
        std::thread::id senderThread;  // written before `sending`, read after it
        std::thread::id endedOn;       // written before `ended`, read after it
        Gate leaveSend;
    };

    explicit OwningSession(std::shared_ptr<Record> record) : FRecord(std::move(record)) {}
    ~OwningSession() override {
        Engine.reset();  // the engine's last reference, when the test let go of its own
        FRecord->endedOn = std::this_thread::get_id();
        FRecord->ended.store(true);
    }

    std::shared_ptr<TZRTCFileTransfer> Engine;

    QString GetID() override { return QStringLiteral("100"); }
    std::shared_ptr<IPeer> GetPeer(const QString&) override { return nullptr; }
    int64_t GetDCBufferedAmount(uint64_t) override { return 0; }
    int64_t WaitDCBufferedBelow(uint64_t, int64_t, std::chrono::milliseconds) override { return 0; }
    bool GetDcMaxSendQueueSize(uint64_t, int64_t&) override { return false; }
    bool PeerAcceptJSON(const QString&) override { return true; }
    bool SecureSendPackToPeer(const QString&, TPackType, const QString&, uint64_t&, bool, const QByteArray&,
                              int) override {
        FRecord->senderThread = std::this_thread::get_id();
        FRecord->sending.store(true);
        FRecord->leaveSend.Pass();
        return false;  // the engine goes on with the failed start: it touches its own state again
    }

private:
    const std::shared_ptr<Record> FRecord;
};

TEST(FileTransferLastRelease, ComponentLetGoInsideAWorkersSendEndsOffThatWorker) {
    auto record = std::make_shared<OwningSession::Record>();
    auto session = std::make_shared<OwningSession>(record);
    session->Engine = std::make_shared<TZRTCFileTransfer>(false);
    std::weak_ptr<TZRTCFileTransfer> engine = session->Engine;
    session->Engine->SetDesktopControl(session);

    // The request that starts a push runs on one of the engine's workers and sends there.
    session->Engine->SendRequestStartFileTransfer(QStringLiteral("200"), QStringLiteral("file-1"),
                                                  TransferCaller::Receiver);
    ASSERT_TRUE(WaitFor([&] { return record->sending.load(); }));
    session.reset();  // only the worker's hold on the component is left
    ASSERT_FALSE(record->ended.load());
    record->leaveSend.Open();

    ASSERT_TRUE(WaitFor([&] { return record->ended.load() && engine.expired(); }));
    EXPECT_NE(record->endedOn, record->senderThread);
    WaitForOffThreadReleases();
}

TEST(FileTransferLastRelease, PoolStoppedFromItsOwnTaskLetsThatTaskFinish) {
    // The pool's owner ends inside one of the pool's tasks, which then goes on and returns; its
    // thread, let go, leaves through the state it shares with the pool.
    auto pool = std::make_unique<FileTransferWorkers>(2);
    std::atomic<bool> finished{false};
    auto token = std::make_shared<int>(0);  // held by the task until its thread is done with it
    std::weak_ptr<int> taskHeld = token;
    Gate stopped;
    pool->Launch([&, token = std::move(token)](std::stop_token) {
        stopped.Pass();
        pool.reset();  // joins the other thread, lets this one go
        finished.store(true);
    });
    pool->Launch([](std::stop_token stop) {
        while (!stop.stop_requested())
            std::this_thread::sleep_for(1ms);
    });
    stopped.Open();
    ASSERT_TRUE(WaitFor([&] { return finished.load() && taskHeld.expired(); }));
}

}  // namespace
