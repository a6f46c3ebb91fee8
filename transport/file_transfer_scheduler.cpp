#include "transport/file_transfer_scheduler.h"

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

void FileTransferScheduler::Wake() {
    {
        std::lock_guard lock(FLock);
        FWoken = true;
    }
    FWake.notify_all();
}

void FileTransferScheduler::SetFilesInProgress(int32_t value) {
    if (value == 0) {
        std::lock_guard lock(FLock);
        FFlights.clear();
        FShares.clear();
    }
    FFilesInProgress.store(value);
    Wake();
}

void FileTransferScheduler::Release(const QString& idFile, const QString& reason) {
    int32_t current = FFilesInProgress.load();
    while (current > 0 && !FFilesInProgress.compare_exchange_weak(current, current - 1)) {
    }
    {
        std::lock_guard lock(FLock);
        const auto flight = FFlights.constFind(idFile);
        if (flight != FFlights.constEnd()) {
            Share& share = FShares[flight->share];
            share.bytes -= flight->entry->GetSize();
            if (--share.files <= 0)
                FShares.remove(flight->share);
            FFlights.erase(flight);
        }
    }
    FEngine.WriteLog(reason + QStringLiteral(" NumFileInQueue: ") + QString::number(FFilesInProgress.load()), false);
    Wake();
}

int32_t FileTransferScheduler::InFlight(const QString& idPeer, TTRansferType direction) const {
    std::lock_guard lock(FLock);
    return FShares.value(ShareOf(idPeer, direction)).files;
}

QString FileTransferScheduler::ShareOf(const QString& idPeer, TTRansferType direction) {
    return idPeer + QLatin1Char('|') + QString::number(int(direction));
}

void FileTransferScheduler::Loop(std::stop_token stop) {
    IClock::TimePoint passStart = Clock::now();
    while (!stop.stop_requested()) {
        {
            std::unique_lock lock(FLock);
            while (!stop.stop_requested() && !FWoken) {
                const auto elapsed = Clock::now() - passStart;
                if (elapsed >= kSchedulerPass)
                    break;
                // In steps, since a replaced clock moves without telling anyone.
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(kSchedulerPass - elapsed);
                FWake.wait_for(lock, stop, std::min<std::chrono::milliseconds>(left + 1ms, kSchedulerStep),
                               [this] { return FWoken; });
            }
            FWoken = false;
        }
        if (stop.stop_requested())
            break;
        const bool pass = Clock::now() - passStart >= kSchedulerPass;
        if (pass)
            passStart = Clock::now();
        StartPending(pass);
        if (pass) {
            FEngine.EndStalledPushes();
            FEngine.EndFilesOfLostPeers();
            FEngine.CloseEndedChannels(false);
            ForgetLostFlights();
        }
    }
}

// Round after round over the first pending entries until nothing more may start.
void FileTransferScheduler::StartPending(bool pass) {
    bool olderConsidered = false;
    for (bool started = true; started && !FTerminated.load();) {
        started = false;
        for (const IFileInfoPtr& entry : FEngine._listFiles.Front(kLookAhead)) {
            if (FTerminated.load())
                return;
            if (!MayStart(entry, pass, olderConsidered) || !FEngine._listFiles.Remove(entry))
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
    const std::shared_ptr<ITransferSession> control = FEngine.DesktopControl();
    const bool ours = control && control->PeerAcceptJSON(entry->GetHost());
    if (!ours) {
        if (!pass || olderConsidered)
            return false;
        olderConsidered = true;
    }
    if (entry->GetOnClipboard())
        return true;
    std::lock_guard lock(FLock);
    if (!ours) {
        // One file toward that peer, whatever its direction.
        int32_t held = 0;
        for (auto share = FShares.constBegin(); share != FShares.constEnd(); ++share)
            held += share.key().startsWith(entry->GetHost() + QLatin1Char('|')) ? share.value().files : 0;
        return held < 1;
    }
    const Share share = FShares.value(ShareOf(entry->GetHost(), entry->GetTransferType()));
    return share.files == 0 ||
           (share.files < kFilesInFlightPerPeer && share.bytes + entry->GetSize() <= kBytesInFlightPerPeer);
}

void FileTransferScheduler::TakePlace(const IFileInfoPtr& entry) {
    FFilesInProgress.fetch_add(1);
    std::lock_guard lock(FLock);
    if (FFlights.contains(entry->GetID()))
        return;  // the same file again: it holds one place, which its one end gives back
    const QString share = ShareOf(entry->GetHost(), entry->GetTransferType());
    FFlights.insert(entry->GetID(), Flight{share, Clock::now(), entry});
    Share& held = FShares[share];
    ++held.files;
    held.bytes += entry->GetSize();
}

void FileTransferScheduler::StartEntry(const IFileInfoPtr& entry) {
    const QString suffix = QStringLiteral(" A: ") + QString::number(entry->GetAttempt()) +
                           (entry->GetOnClipboard() ? QStringLiteral(" CLipboard") : QString()) +
                           (entry->GetOnFileTransfer() ? QStringLiteral(" FileTrasnfer") : QString());
    if (entry->GetTransferType() == TTSend) {
        TakePlace(entry);
        if (!FEngine.SendFile({.idDest = entry->GetHost(),
                               .FileName = entry->GetFileName(),
                               .DestPath = entry->GetDestPath(),
                               .FileSize = entry->GetSize(),
                               .Attempt = entry->GetAttempt(),
                               .OnFileTransfer = entry->GetOnFileTransfer(),
                               .OnClipboard = entry->GetOnClipboard()})) {
            // The receiver never hears of the file, so nothing would ever free its place.
            Release(entry->GetID(), QStringLiteral("[TTHStartTransfer] ") + entry->GetID() + QStringLiteral(" not announced"));
            FEngine.RaiseEndEvent({.idFile = entry->GetID(),
                                   .idPeer = entry->GetHost(),
                                   .size = entry->GetSize(),
                                   .fileName = entry->GetFileName(),
                                   .destPath = entry->GetDestPath(),
                                   .type = TTSend,
                                   .attributes = 0,
                                   .attempts = entry->GetAttempt(),
                                   .onFileTransfer = entry->GetOnFileTransfer(),
                                   .onClipboard = entry->GetOnClipboard(),
                                   .status = FTS_FileError,
                                   .Caller = TransferCaller::Sender});
            return;
        }
        FEngine.WriteLog(QStringLiteral("[TTHStartTransfer] Added file to queue (send ") +
                             QString::number(FFilesInProgress.load()) + QLatin1Char(')') + entry->GetID() +
                             QLatin1Char(' ') + entry->GetFileName() + suffix,
                         false);
    } else if (entry->GetTransferType() == TTReceive) {
        TakePlace(entry);
        FEngine.RequestFile({.LungChunk = kFileTransferChunkLength,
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
        FEngine.WriteLog(QStringLiteral("[TTHStartTransfer] Added file to queue (receive ") +
                             QString::number(FFilesInProgress.load()) + QStringLiteral(") ") + entry->GetID() +
                             QLatin1Char(' ') + entry->GetFileName() + suffix,
                         false);
    }
}

// A file that holds a place reaches a list of this side within a round trip of its start (the
// peer's "SendMeFile" for a push, at once for a pull). One that is in neither list long after its
// start was never taken up by the peer (the link broke after the announcement): it ends with an
// error, and its place is freed so its peer's other files are not held up for good.
void FileTransferScheduler::ForgetLostFlights() {
    QList<IFileInfoPtr> late;
    {
        std::lock_guard lock(FLock);
        const IClock::TimePoint now = Clock::now();
        for (const Flight& flight : std::as_const(FFlights))
            if (now - flight.started > TZRTCFileTransfer::kPushStallLimit)
                late.append(flight.entry);
    }
    for (const IFileInfoPtr& entry : late) {
        const QString id = entry->GetID();
        if (FEngine.TryGetFileInfo(TransferList::Queue, id) || FEngine.TryGetFileInfo(TransferList::Request, id))
            continue;
        {
            std::lock_guard lock(FLock);
            if (!FFlights.contains(id))
                continue;  // it ended meanwhile
        }
        Release(id, QStringLiteral("[TTHStartTransfer] ") + id + QStringLiteral(" never taken up, its place freed"));
        FEngine.RaiseEndEvent(
            {.idFile = id,
             .idPeer = entry->GetHost(),
             .size = entry->GetSize(),
             .fileName = entry->GetFileName(),
             .destPath = entry->GetDestPath(),
             .type = entry->GetTransferType(),
             .attributes = 0,
             .attempts = entry->GetAttempt(),
             .onFileTransfer = entry->GetOnFileTransfer(),
             .onClipboard = entry->GetOnClipboard(),
             .status = FTS_FileError,
             .Caller = entry->GetTransferType() == TTSend ? TransferCaller::Sender : TransferCaller::Receiver});
    }
}
