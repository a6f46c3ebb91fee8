#pragma once
// Two file-transfer engines joined through a loopback link: side A ("100") controls side B
// ("200"). Each side has its own folder under one temporary folder, its own temporary-files
// folder, and records the events its engine raises.

#include "tests/support/file_helpers.h"
#include "tests/support/loopback_desktop_control.h"
#include "tests/support/manual_clock.h"
#include "transport/file_transfer_dispatcher.h"
#include "transport/zrtc_file_transfer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <mutex>

inline constexpr int32_t kOurVersion = 40800001;

// The end of a file as one side's events told it.
struct FileEnd {
    QString idFile;
    TZRTCFileTrasnferStatus status = FTS_Transferring;
};

struct TransferSide {
    TransferSide(const QString& ownId, const QString& remoteId, TPeerType remoteType, int32_t remoteVersion,
                 const QString& folder)
        : linkOwner(std::make_shared<LoopbackDesktopControl>(
              ownId, std::make_shared<FakePeer>(remoteId, QStringLiteral("PC"), remoteVersion))),
          link(*linkOwner),
          root(folder) {
        link.Remote()->UpdateInfo([&](TPeerInfo& info) { info.PeerType = remoteType; });
        QDir().mkpath(root);
        engine = std::make_unique<TZRTCFileTransfer>();
        engine->SetTempPath(root + QStringLiteral("/ZandrexRemoteTemp/"));
        engine->SetDesktopControl(linkOwner);
        if (qEnvironmentVariableIsSet("ZR_TRANSFER_LOG")) {
            engine->SetLogPath(root + QLatin1Char('/'));
            engine->SetDebugOn(true);
            engine->SetLogActive(true);
        }
        dispatcher = std::make_unique<FileTransferDispatcher>(*engine, link);
        link.SetDispatcher(dispatcher.get());
        auto record = [this](const QString& id, TZRTCFileTrasnferStatus status) {
            if (status == FTS_Transferring || status == FTS_Verifying)
                return;
            std::lock_guard lock(endsLock);
            ends.append({id, status});
        };
        engine->OnFileComplete = [record](const QString& id, const QString&, int64_t, const QString&, int32_t,
                                          TZRTCFileTrasnferStatus status, int32_t) { record(id, status); };
        engine->OnTrasnferFileHostEvent = [record](const QString& id, const QString&, int64_t, const QString&,
                                                   const QString&, TTRansferType, TZRTCFileTrasnferStatus status,
                                                   int64_t, int64_t, TFT_Event event, bool, bool) {
            if (event == TFT_Complete)
                record(id, status);
        };
    }
    ~TransferSide() { Shutdown(); }

    void Shutdown() {
        link.SetDispatcher(nullptr);
        link.StopDelivery();
        engine.reset();
    }

    QList<FileEnd> Ends() const {
        std::lock_guard lock(endsLock);
        return ends;
    }
    int EndCount(TZRTCFileTrasnferStatus status) const {
        int count = 0;
        for (const FileEnd& end : Ends())
            count += end.status == status ? 1 : 0;
        return count;
    }
    int Running() { return engine->GetnumFileInQueue(); }
    bool Idle() {
        return engine->CountFilesIn(TransferList::Queue) == 0 && engine->CountFilesIn(TransferList::Request) == 0 &&
               engine->PendingFiles().Count() == 0;
    }

    std::shared_ptr<LoopbackDesktopControl> linkOwner;  // the engine holds it weakly
    LoopbackDesktopControl& link;
    QString root;
    std::unique_ptr<TZRTCFileTransfer> engine;
    std::unique_ptr<FileTransferDispatcher> dispatcher;
    mutable std::mutex endsLock;  // guards ends
    QList<FileEnd> ends;
};

// Waits (pumping the event loop, which carries the engines' events) until `done` holds.
template <class Pred>
bool WaitUntil(Pred done, int timeoutMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    QCoreApplication::processEvents();
    return true;
}

class FileTransferPairTest : public ::testing::Test {
protected:
    // The versions A sees B at and B sees A at: ours (push transfers, JSON) or older ones.
    void MakePair(int32_t bVersion = kOurVersion, int32_t aVersion = kOurVersion) {
        ASSERT_TRUE(dir.isValid());
        dir.setAutoRemove(!qEnvironmentVariableIsSet("ZR_TRANSFER_LOG"));  // keeps the logs for a look
        a = std::make_unique<TransferSide>(QStringLiteral("100"), QStringLiteral("200"), TPType_Host, bVersion,
                                           dir.filePath(QStringLiteral("a")));
        b = std::make_unique<TransferSide>(QStringLiteral("200"), QStringLiteral("100"), TPType_Control, aVersion,
                                           dir.filePath(QStringLiteral("b")));
        a->link.Connect(&b->link);
        b->link.Connect(&a->link);
    }
    void TearDown() override {
        if (a)
            a->Shutdown();
        if (b)
            b->Shutdown();
    }

    // Installs a clock the test moves; it outlives both engines, whose threads read it.
    ManualClock& UseManualClock() {
        manualClock = std::make_unique<ManualClock>();
        return *manualClock;
    }

    std::unique_ptr<ManualClock> manualClock;
    QTemporaryDir dir;
    std::unique_ptr<TransferSide> a;
    std::unique_ptr<TransferSide> b;
};
