// Scheduling and cancellation: the scheduler starts pending files one at a time at its pace, and
// the stop operations cancel pending and running files singly or all together.

#include "transport/zrtc_file_transfer.h"

#include "platform/clock.h"
#include "transport/peer_interface.h"

namespace {

using namespace std::chrono_literals;
constexpr auto kSchedulerPass = 400ms;
constexpr auto kSchedulerStep = 50ms;

}  // namespace

void TZRTCFileTransfer::SchedulerLoop(std::stop_token stop) {
    // Each pass waits first, so that a file prepared at once after the engine's creation starts at
    // the same pace as every other.
    while (!stop.stop_requested() && !_terminateAllThread.load()) {
        const IClock::TimePoint passStart = Clock::now();
        while (!stop.stop_requested() && !_terminateAllThread.load() && Clock::now() - passStart < kSchedulerPass)
            Clock::sleepFor(kSchedulerStep);
        if (stop.stop_requested() || _terminateAllThread.load())
            break;
        StartNextPending();
        EndStalledPushes();
    }
}

// At most one start per pass: the first pending entry, while fewer files than the limit are in
// progress, or at once when it belongs to a clipboard paste.
bool TZRTCFileTransfer::StartNextPending() {
    const QList<IFileInfoPtr> pending = _listFiles.ToArray();
    if (pending.isEmpty() || _terminateAllThread.load())
        return false;
    const IFileInfoPtr entry = pending.first();
    if (_numFileInQueue.load() >= kFilesInProgressLimit && !entry->GetOnClipboard())
        return false;
    if (!_listFiles.Remove(entry))
        return false;  // cancelled meanwhile
    const QString suffix = QStringLiteral(" A: ") + QString::number(entry->GetAttempt()) +
                           (entry->GetOnClipboard() ? QStringLiteral(" CLipboard") : QString()) +
                           (entry->GetOnFileTransfer() ? QStringLiteral(" FileTrasnfer") : QString());
    if (entry->GetTransferType() == TTSend) {
        const int32_t count = _numFileInQueue.fetch_add(1) + 1;
        if (!SendFile(entry->GetHost(), entry->GetFileName(), entry->GetDestPath(), entry->GetSize(),
                      entry->GetAttempt(), entry->GetOnFileTransfer(), entry->GetOnClipboard())) {
            // The receiver never hears of the file, so nothing would ever free its place.
            DecFilesInProgress(QStringLiteral("[TTHStartTransfer] ") + entry->GetID() + QStringLiteral(" not announced"));
            RaiseEndEvent(entry->GetID(), entry->GetHost(), entry->GetSize(), entry->GetFileName(),
                          entry->GetDestPath(), TTSend, 0, entry->GetAttempt(), entry->GetOnFileTransfer(),
                          entry->GetOnClipboard(), FTS_FileError, QLatin1Char('H'));
            return true;
        }
        WriteLog(QStringLiteral("[TTHStartTransfer] Added file to queue (send ") + QString::number(count) +
                     QLatin1Char(')') + entry->GetID() + QLatin1Char(' ') + entry->GetFileName() + suffix,
                 false);
    } else if (entry->GetTransferType() == TTReceive) {
        const int32_t count = _numFileInQueue.fetch_add(1) + 1;
        RequestFile(kFileTransferChunkLength, entry->GetHost(), entry->GetFileName(), entry->GetSize(),
                    entry->GetDestPath(), entry->GetAttempt(), QLatin1Char('C'), entry->GetDeviceSource(),
                    entry->GetDeviceDest(), entry->GetOnFileTransfer(), entry->GetOnClipboard());
        WriteLog(QStringLiteral("[TTHStartTransfer] Added file to queue (receive ") + QString::number(count) +
                     QStringLiteral(") ") + entry->GetID() + QLatin1Char(' ') + entry->GetFileName() + suffix,
                 false);
    }
    return true;
}

void TZRTCFileTransfer::StopTransferFile(const QString& idFile, QChar ListType, QChar Caller) {
    StopFile(idFile, ListType, Caller, true);
}

void TZRTCFileTransfer::StopTransferFileFromPeer(const QString& idFile, QChar ListType, QChar Caller) {
    StopFile(idFile, ListType, Caller, false);
}

void TZRTCFileTransfer::StopFile(const QString& idFile, QChar ListType, QChar Caller, bool tellPeer) {
    LaunchTask([=, this](std::stop_token) {
        IFileInfoPtr pending;
        if (_listFiles.TryGetFileInfo(idFile, pending) && _listFiles.Remove(pending)) {
            CancelPending(pending, Caller);
            return;
        }
        StopRunningTransfer(idFile, ListType, Caller, tellPeer);
    });
}

// A pending file is cancelled without telling the peer: it knows nothing of it yet.
void TZRTCFileTransfer::CancelPending(const IFileInfoPtr& entry, QChar Caller) {
    const std::shared_ptr<IPeer> peer = FindPeer(entry->GetHost());
    if (!peer)
        return;
    const QString id = entry->GetID();
    const bool clipboard = entry->GetOnClipboard();
    if (peer->GetPeerType() == TPType_Control) {
        WriteLog(QStringLiteral("[StopTransferFile] host ") + id + QStringLiteral(" SyncOnHostEventFileTransfer "), false);
        SyncOnHostEventFileTransfer(id, entry->GetHost(), entry->GetSize(), entry->GetFileName(), entry->GetDestPath(),
                                    entry->GetTransferType(), FTS_Cancelled, 0, 0, TFT_Complete, clipboard,
                                    !clipboard && !entry->GetOnFileTransfer());
        return;
    }
    if (entry->GetTransferType() == TTSend) {
        _TotalFileToSend.fetch_sub(1);
        _TotalBytesToSend.fetch_sub(entry->GetSize());
    } else if (entry->GetTransferType() == TTReceive) {
        _TotalFileToReceive.fetch_sub(1);
        _TotalBytesToReceive.fetch_sub(entry->GetSize());
    }
    if (!clipboard)
        SyncOnFileComplete(id, entry->GetHost(), entry->GetSize(), entry->GetFileName(), 0, FTS_Cancelled, 1,
                           entry->GetOnFileTransfer());
    else if (Caller == QLatin1Char('C'))
        SyncOnHostEventFileTransfer(id, entry->GetHost(), entry->GetSize(), entry->GetFileName(), entry->GetDestPath(),
                                    entry->GetTransferType(), FTS_Cancelled, 0, 0, TFT_Complete, true, false);
}

// Both sides hear of a stop: a host that stopped a file silently would leave its peer's transfer
// running, holding that side's place among the files in progress.
void TZRTCFileTransfer::StopRunningTransfer(const QString& idFile, QChar ListType, QChar Caller, bool tellPeer) {
    const IFileControlPtr record = TryGetFileInfo(ListType, idFile);
    if (!record || record->GetId() != idFile) {
        WriteLog(QStringLiteral("[StopTransferFile] FcP ") + idFile + QStringLiteral(" nil"), false);
        return;
    }
    record->StopTransferFile();
    const std::shared_ptr<IPeer> peer = FindPeer(record->GetIdPeer());
    const bool sending = record->GetTransferType() == TTSend;
    const bool controller = peer && peer->GetPeerType() == TPType_Host;
    const QChar side = sending == controller ? QLatin1Char('H') : QLatin1Char('C');
    if (controller) {
        if (sending) {
            _TotalFileToSend.fetch_sub(1);
            _TotalBytesToSend.fetch_sub(record->GetSize());
        } else {
            _TotalFileToReceive.fetch_sub(1);
            _TotalBytesToReceive.fetch_sub(record->GetSize());
        }
    }
    if (peer && tellPeer) {
        PeerCommand stop;
        stop.Command = PeerCommandType::StopTransferFile;
        stop.FileId = idFile;
        QString text;
        if (Send(record->GetIdPeer(), stop, &text))
            WriteLog(QStringLiteral("[StopTransferFile] ") + idFile + QStringLiteral(" send ") + text + QStringLiteral("to ") +
                         record->GetIdPeer(),
                     false);
        else
            WriteLog(QStringLiteral("[StopTransferFile] ") + idFile + QStringLiteral(" Err ") + record->GetIdPeer(), true);
    }
    WriteLog(QStringLiteral("[StopTransferFile]: DeleteFileFromList FTS_Cancelled ") + side + QLatin1Char(' ') + idFile,
             false);
    // Without the peer the file still ends here, so that it never holds its place for good.
    if (Caller == QLatin1Char('C') || Caller == QLatin1Char('H'))
        DeleteFileFromList(idFile, FTS_Cancelled, ListType, side);
}

void TZRTCFileTransfer::StopTransferDragAndDropFile(const QString& idFile) {
    LaunchTask([=, this](std::stop_token) {
        const IFileControlPtr record = TryGetFileInfo(QLatin1Char('R'), idFile);
        WriteLog(QStringLiteral("[StopTransferDragAndDropFile] ") + idFile, false);
        if (!record || record->GetId() != idFile)
            return;
        PeerCommand stop;
        stop.Command = PeerCommandType::STDDFI;
        stop.FileId = idFile;
        if (!Send(record->GetIdPeer(), stop))
            WriteLog(QStringLiteral("[StopTransferDragAndDropFile] SendMSGToPeer to ") + record->GetIdPeer() +
                         QStringLiteral(" fails"),
                     true);
    });
}

void TZRTCFileTransfer::StopSendingAllFiles() {
    if (_FilesInQueue.Count() == 0)
        return;
    LaunchTask([this](std::stop_token) { StopAllQueued(); });
}

void TZRTCFileTransfer::StopAllQueued() {
    WriteLog(QStringLiteral("[StopSendingAllFiles] _numFileInQueue= ") + QString::number(_numFileInQueue.load()), false);
    for (const IFileInfoPtr& entry : _listFiles.ToArray()) {
        if (entry->GetTransferType() != TTSend)
            continue;
        WriteLog(QStringLiteral("[StopSendingAllFiles] ") + entry->GetID() + QLatin1Char(' ') + entry->GetFileName() +
                     QStringLiteral(" removed from sending"),
                 false);
        if (entry->GetOnClipboard())
            SyncOnHostEventFileTransfer(entry->GetID(), entry->GetHost(), entry->GetSize(), entry->GetFileName(),
                                        entry->GetDestPath(), TTSend, FTS_Cancelled, 0, 0, TFT_Complete, true, false);
        else
            SyncOnFileComplete(entry->GetID(), entry->GetHost(), entry->GetSize(), entry->GetFileName(), 0,
                               FTS_Cancelled, 1, entry->GetOnFileTransfer());
    }
    _listFiles.Clear();
    for (const IFileControlPtr& record : _FilesInQueue.ToArray()) {
        WriteLog(QStringLiteral("[StopSendingAllFiles] ") + record->GetId() + QLatin1Char(' ') + record->GetFileName() +
                     QStringLiteral(" removed from queue"),
                 false);
        record->StopTransferFile();
        PeerCommand stop;
        stop.Command = PeerCommandType::StopTransferFile;
        stop.FileId = record->GetId();
        Send(record->GetIdPeer(), stop);
        SyncOnFileComplete(record->GetId(), record->GetIdPeer(), record->GetSize(), record->GetFileName(),
                           record->GetAttribute(), FTS_Cancelled, 1, record->GetOnFileTransfer());
        if (!record->GetOnFileTransfer())
            SyncOnHostEventFileTransfer(record->GetId(), record->GetIdPeer(), record->GetSize(), record->GetFileName(),
                                        record->GetDestPath(), record->GetTransferType(), FTS_Cancelled, 0, 0,
                                        TFT_Complete, false, true);
        _FilesInQueue.Remove(record);
        ForgetDataTime(record->GetId());
    }
    _numFileInQueue.store(0);
    WriteLog(QStringLiteral("[StopSendingAllFiles] _numFileInQueue= 0"), false);
}
