// The engine's event raisers: every part of the engine raises its events through them, so that
// handlers always run on the thread that created the engine (the main thread), in the order the
// events were raised.

#include "transport/zrtc_file_transfer.h"


void TZRTCFileTransfer::PostEvent(std::function<void()> event) {
    // Queued to the engine's thread from any other; dropped unrun when the engine is gone first.
    _eventContext->Post(std::move(event));
}

void TZRTCFileTransfer::SyncOnAddFileToList(const IFileInfo& entry) {
    if (!entry.GetOnFileTransfer())
        return;
    PostEvent([=, this, idFile = entry.GetID(), idHost = entry.GetHost(), fileSize = entry.GetSize(),
               FileName = entry.GetFileName(), DestPath = entry.GetDestPath(), TransferType = entry.GetTransferType()] {
        if (OnAddFileToList)
            OnAddFileToList(idFile, idHost, fileSize, FileName, DestPath, TransferType);
    });
}

void TZRTCFileTransfer::SyncOnFileComplete(const FileCompleteEventParams& p) {
    if (!p.OnFileTransfer || !OnFileComplete)
        return;
    WriteLog(QStringLiteral("[SyncOnFileComplete] ") + p.idFile, false);
    PostEvent([=, this] {
        if (OnFileComplete)
            OnFileComplete(p.idFile, p.idHost, p.fileSize, p.FileName, p.FileAttributes, p.FileStatus, p.Attempt);
    });
}

void TZRTCFileTransfer::SyncOnHostEventFileTransfer(const FileTransferHostEvent& p) {
    if (!OnTrasnferFileHostEvent) {
        WriteLog(QStringLiteral("[TZRTCFileTransfer.SyncOnHostEventFileTransfer] : OnTrasnferFileHostEvent not assigned "),
                 false);
        return;
    }
    PostEvent([=, this] {
        if (OnTrasnferFileHostEvent)
            OnTrasnferFileHostEvent(p.idFile, p.idHost, p.fileSize, p.FileName, p.DestPath, p.TransferType,
                                    p.FileStatus, p.BytesSended, p.TotalBytesSendedOfFile, p.Event, p.OnClipboard,
                                    p.DragAndDropFile);
    });
}

void TZRTCFileTransfer::SyncOnReceiveBytes(const QString& idFile, int64_t BytesReceived, int64_t fileSize,
                                           int64_t TotalTBytesReceivedOfFile, bool OnFileTransfer) {
    if (!OnFileTransfer)
        return;
    PostEvent([=, this] {
        if (OnReceiveBytes)
            OnReceiveBytes(idFile, BytesReceived, fileSize, TotalTBytesReceivedOfFile);
    });
}

void TZRTCFileTransfer::SyncOnSendBytes(const QString& idFile, int64_t BytesSended, int64_t fileSize,
                                       int64_t TotalBytesSendedOfFile, bool OnFileTransfer, bool Sync) {
    auto raise = [=, this] {
        IFileControlPtr record;
        if (OnFileTransfer && OnSendBytes) {
            if (_FilesInQueue.TryGetControl(idFile, record) && !record->GetStopToTransferFile())
                OnSendBytes(idFile, BytesSended, fileSize, TotalBytesSendedOfFile);
            return;
        }
        if (OnTrasnferFileHostEvent && _RequestFile.TryGetControl(idFile, record))
            OnTrasnferFileHostEvent(idFile, record->Facts().IdPeer, record->GetSize(), record->Facts().FileName,
                                    record->Facts().DestPath, record->Facts().TransferType, FTS_Transferring,
                                    BytesSended, TotalBytesSendedOfFile, TFT_Progress, record->Facts().OnClipboard,
                                    !record->Facts().OnClipboard && !record->Facts().OnFileTransfer);
    };
    if (Sync)
        PostEvent(raise);
    else
        raise();
}
