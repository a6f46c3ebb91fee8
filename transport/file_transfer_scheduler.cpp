#include "transport/file_transfer_scheduler.h"

#include "platform/clock.h"
#include "transport/zrtc_file_transfer.h"

namespace {

using namespace std::chrono_literals;
constexpr auto kSchedulerPass = 400ms;
constexpr auto kSchedulerStep = 50ms;

}  // namespace

void FileTransferScheduler::Start() {
    if (!FThread.joinable() && !FTerminated.load())
        FThread = std::jthread([this](std::stop_token stop) { Loop(stop); });
}

void FileTransferScheduler::Stop() {
    FTerminated.store(true);
    if (FThread.joinable()) {
        FThread.request_stop();
        FThread.join();
    }
}

void FileTransferScheduler::Release(const QString& reason) {
    int32_t current = FFilesInProgress.load();
    while (current > 0 && !FFilesInProgress.compare_exchange_weak(current, current - 1)) {
    }
    FEngine.WriteLog(reason + QStringLiteral(" NumFileInQueue: ") + QString::number(FFilesInProgress.load()), false);
}

void FileTransferScheduler::Loop(std::stop_token stop) {
    // Each pass waits first, so that a file prepared at once after the engine's creation starts at
    // the same pace as every other.
    while (!stop.stop_requested()) {
        const IClock::TimePoint passStart = Clock::now();
        while (!stop.stop_requested() && Clock::now() - passStart < kSchedulerPass)
            Clock::sleepFor(kSchedulerStep);
        if (stop.stop_requested())
            break;
        StartNextPending();
        FEngine.EndStalledPushes();
    }
}

// At most one start per pass: the first pending entry, while fewer files than the limit are in
// progress, or at once when it belongs to a clipboard paste.
bool FileTransferScheduler::StartNextPending() {
    const QList<IFileInfoPtr> pending = FEngine._listFiles.ToArray();
    if (pending.isEmpty())
        return false;
    const IFileInfoPtr entry = pending.first();
    if (FFilesInProgress.load() >= TZRTCFileTransfer::kFilesInProgressLimit && !entry->GetOnClipboard())
        return false;
    if (!FEngine._listFiles.Remove(entry))
        return false;  // cancelled meanwhile
    const QString suffix = QStringLiteral(" A: ") + QString::number(entry->GetAttempt()) +
                           (entry->GetOnClipboard() ? QStringLiteral(" CLipboard") : QString()) +
                           (entry->GetOnFileTransfer() ? QStringLiteral(" FileTrasnfer") : QString());
    if (entry->GetTransferType() == TTSend) {
        const int32_t count = FFilesInProgress.fetch_add(1) + 1;
        if (!FEngine.SendFile(entry->GetHost(), entry->GetFileName(), entry->GetDestPath(), entry->GetSize(),
                              entry->GetAttempt(), entry->GetOnFileTransfer(), entry->GetOnClipboard())) {
            // The receiver never hears of the file, so nothing would ever free its place.
            Release(QStringLiteral("[TTHStartTransfer] ") + entry->GetID() + QStringLiteral(" not announced"));
            FEngine.RaiseEndEvent(entry->GetID(), entry->GetHost(), entry->GetSize(), entry->GetFileName(),
                                  entry->GetDestPath(), TTSend, 0, entry->GetAttempt(), entry->GetOnFileTransfer(),
                                  entry->GetOnClipboard(), FTS_FileError, TransferCaller::Sender);
            return true;
        }
        FEngine.WriteLog(QStringLiteral("[TTHStartTransfer] Added file to queue (send ") + QString::number(count) +
                             QLatin1Char(')') + entry->GetID() + QLatin1Char(' ') + entry->GetFileName() + suffix,
                         false);
    } else if (entry->GetTransferType() == TTReceive) {
        const int32_t count = FFilesInProgress.fetch_add(1) + 1;
        FEngine.RequestFile(kFileTransferChunkLength, entry->GetHost(), entry->GetFileName(), entry->GetSize(),
                            entry->GetDestPath(), entry->GetAttempt(), TransferCaller::Receiver,
                            entry->GetDeviceSource(), entry->GetDeviceDest(), entry->GetOnFileTransfer(),
                            entry->GetOnClipboard());
        FEngine.WriteLog(QStringLiteral("[TTHStartTransfer] Added file to queue (receive ") + QString::number(count) +
                             QStringLiteral(") ") + entry->GetID() + QLatin1Char(' ') + entry->GetFileName() + suffix,
                         false);
    }
    return true;
}
