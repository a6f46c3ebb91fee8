#include "transport/file_transfer_scheduler.h"

#include "transport/peer_command.h"

namespace {

constexpr std::chrono::milliseconds kSchedulerPass{400};

}  // namespace

FileTransferScheduler::FileTransferScheduler(Needs needs) : F(std::move(needs)) {}

void FileTransferScheduler::Start() {
    if (FTerminated.load() || FStarted.exchange(true))
        return;
    Wake();
    ArmPass();
}

void FileTransferScheduler::Stop() {
    FTerminated.store(true);
    FExecutor.close();
}

void FileTransferScheduler::Wake() {
    if (!FStarted.load() || FWakeQueued.exchange(true))
        return;
    FExecutor.post([this] {
        FWakeQueued.store(false);
        StartPending(false);
    });
}

void FileTransferScheduler::ArmPass() {
    FExecutor.postAfter(kSchedulerPass, [this] { Pass(); });
}

void FileTransferScheduler::Pass() {
    if (FTerminated.load())
        return;
    StartPending(true);
    F.OnPass();
    GiveUpUnheld();
    ArmPass();
}

void FileTransferScheduler::OnExecutor(std::function<void()> job) {
    if (FExecutor.onThisThread())
        job();
    else
        FExecutor.post(std::move(job));
}

void FileTransferScheduler::SetFilesInProgress(int32_t value) {
    if (value == 0)
        OnExecutor([this] { FTable.Clear(); });
    FFilesInProgress.store(value);
    Wake();
}

void FileTransferScheduler::Release(const QString& idFile, const QString& reason) {
    const int32_t left = LowerCount();
    OnExecutor([this, idFile] { FTable.End(idFile); });
    F.WriteLog(reason + QStringLiteral(" NumFileInQueue: ") + QString::number(left), false);
    Wake();
}

int32_t FileTransferScheduler::LowerCount() {
    int32_t current = FFilesInProgress.load();
    while (current > 0 && !FFilesInProgress.compare_exchange_weak(current, current - 1)) {
    }
    return std::max(current - 1, 0);
}

// Round after round over the first pending entries until nothing more may start.
void FileTransferScheduler::StartPending(bool pass) {
    if (!FStarted.load())
        return;
    bool olderConsidered = false;
    for (bool started = true; started && !FTerminated.load();) {
        started = false;
        for (const IFileInfoPtr& entry : F.Pending.Front(kLookAhead)) {
            if (FTerminated.load())
                return;
            if (!MayStart(entry, pass, olderConsidered) || !F.Pending.Remove(entry))
                continue;  // no place yet, or cancelled meanwhile
            StartEntry(entry);
            started = true;
        }
    }
}

// One of our own peers takes several files at once, as soon as a place is free. Toward an older
// peer (or one that is not a "PC") only the first of its entries is looked at, on a pass, while no
// other file runs toward it.
bool FileTransferScheduler::MayStart(const IFileInfoPtr& entry, bool pass, bool& olderConsidered) {
    if (entry->GetTransferType() == TTUnknow)
        return true;  // dropped at its turn
    const bool ours = F.PeerTakesJson(entry->GetHost());
    if (!ours) {
        if (!pass || olderConsidered)
            return false;
        olderConsidered = true;
    }
    if (entry->GetOnClipboard())
        return true;
    if (!ours)
        return FTable.FilesToward(entry->GetHost()) < 1;  // one file toward that peer, whatever its direction
    const StartedTransferTable::Share share =
        FTable.ShareOf(entry->GetHost(), StartedTransferTable::DirectionOf(entry->GetTransferType()));
    return share.files == 0 ||
           (share.files < kFilesInFlightPerPeer && share.bytes + entry->GetSize() <= kBytesInFlightPerPeer);
}

void FileTransferScheduler::TakePlace(const IFileInfoPtr& entry) {
    FFilesInProgress.fetch_add(1);
    FTable.Start(entry, Clock::now());
}

void FileTransferScheduler::StartEntry(const IFileInfoPtr& entry) {
    const QString suffix = QStringLiteral(" A: ") + QString::number(entry->GetAttempt()) +
                           (entry->GetOnClipboard() ? QStringLiteral(" CLipboard") : QString()) +
                           (entry->GetOnFileTransfer() ? QStringLiteral(" FileTrasnfer") : QString());
    if (entry->GetTransferType() == TTSend) {
        TakePlace(entry);
        if (!F.SendFile({.idDest = entry->GetHost(),
                         .FileName = entry->GetFileName(),
                         .DestPath = entry->GetDestPath(),
                         .FileSize = entry->GetSize(),
                         .Attempt = entry->GetAttempt(),
                         .OnFileTransfer = entry->GetOnFileTransfer(),
                         .OnClipboard = entry->GetOnClipboard()})) {
            // The receiver never hears of the file, so nothing would ever free its place.
            Release(entry->GetID(), QStringLiteral("[TTHStartTransfer] ") + entry->GetID() + QStringLiteral(" not announced"));
            F.RaiseEndEvent({.idFile = entry->GetID(),
                             .idPeer = entry->GetHost(),
                             .size = entry->GetSize(),
                             .fileName = entry->GetFileName(),
                             .destPath = entry->GetDestPath(),
                             .type = TTSend,
                             .attempts = entry->GetAttempt(),
                             .onFileTransfer = entry->GetOnFileTransfer(),
                             .onClipboard = entry->GetOnClipboard(),
                             .status = FTS_FileError,
                             .Caller = TransferCaller::Sender});
            return;
        }
        F.WriteLog(QStringLiteral("[TTHStartTransfer] Added file to queue (send ") +
                       QString::number(FFilesInProgress.load()) + QLatin1Char(')') + entry->GetID() + QLatin1Char(' ') +
                       entry->GetFileName() + suffix,
                   false);
    } else if (entry->GetTransferType() == TTReceive) {
        TakePlace(entry);
        F.RequestFile({.LungChunk = kFileTransferChunkLength,
                       .idDest = entry->GetHost(),
                       .FileName = entry->GetFileName(),
                       .FSize = entry->GetSize(),
                       .DestPath = entry->GetDestPath(),
                       .Attempt = entry->GetAttempt(),
                       .CallerType = TransferCaller::Receiver,
                       .DeviceSource = entry->GetDeviceSource(),
                       .DeviceDest = entry->GetDeviceDest(),
                       .OnFileTransfer = entry->GetOnFileTransfer(),
                       .OnClipboard = entry->GetOnClipboard()});
        F.WriteLog(QStringLiteral("[TTHStartTransfer] Added file to queue (receive ") +
                       QString::number(FFilesInProgress.load()) + QStringLiteral(") ") + entry->GetID() +
                       QLatin1Char(' ') + entry->GetFileName() + suffix,
                   false);
    }
}

// A file that holds a place reaches a list of this side within a round trip of its start (the
// peer's "SendMeFile" for a push, at once for a pull). One that is in neither list long after its
// start was never taken up by the peer (the link broke after the announcement), or left without
// giving its place back: it ends with an error, and its place is freed so its peer's other files
// are not held up for good.
void FileTransferScheduler::GiveUpUnheld() {
    const QList<IFileInfoPtr> givenUp = FTable.GiveUpUnheld(Clock::now(), F.TakeUpLimit, F.Listed);
    for (const IFileInfoPtr& entry : givenUp) {
        const QString id = entry->GetID();
        // The table gave the place back already; the count follows.
        const int32_t left = LowerCount();
        F.WriteLog(QStringLiteral("[TTHStartTransfer] ") + id + QStringLiteral(" never taken up, its place freed") +
                       QStringLiteral(" NumFileInQueue: ") + QString::number(left),
                   false);
        F.RaiseEndEvent({.idFile = id,
                         .idPeer = entry->GetHost(),
                         .size = entry->GetSize(),
                         .fileName = entry->GetFileName(),
                         .destPath = entry->GetDestPath(),
                         .type = entry->GetTransferType(),
                         .attempts = entry->GetAttempt(),
                         .onFileTransfer = entry->GetOnFileTransfer(),
                         .onClipboard = entry->GetOnClipboard(),
                         .status = FTS_FileError,
                         .Caller = entry->GetTransferType() == TTSend ? TransferCaller::Sender
                                                                      : TransferCaller::Receiver});
    }
    if (!givenUp.isEmpty())
        Wake();
}
