#include "apps/desktopviewer/viewer_transfer_reports.h"

#include "transport/zrtc_file_transfer.h"

void ViewerTransferReports::Bind(const std::shared_ptr<ViewerTransferReports>& reports, TZRTCFileTransfer& engine) {
    const std::weak_ptr<ViewerTransferReports> weak = reports;
    engine.OnAddFileToList = [weak](const QString& idFile, const QString& idHost, int64_t size, const QString& name,
                                    const QString& dest, TTRansferType type) {
        if (const auto held = weak.lock())
            held->Added(idFile, idHost, size, name, dest, type);
    };
    const auto bytes = [weak](const QString& idFile, int64_t, int64_t size, int64_t done) {
        if (const auto held = weak.lock())
            held->Bytes(idFile, done, size);
    };
    engine.OnSendBytes = bytes;
    engine.OnReceiveBytes = bytes;
    engine.OnFileComplete = [weak](const QString& idFile, const QString& idHost, int64_t size, const QString& name,
                                   int32_t, TZRTCFileTrasnferStatus status, int32_t) {
        if (const auto held = weak.lock())
            held->Ended(idFile, idHost, size, name, status);
    };
    engine.OnTrasnferFileHostEvent = [weak](const QString& idFile, const QString& idHost, int64_t size,
                                            const QString& name, const QString& dest, TTRansferType type,
                                            TZRTCFileTrasnferStatus status, int64_t, int64_t done, TFT_Event event,
                                            bool onClipboard, bool dragAndDrop) {
        if (const auto held = weak.lock())
            held->HostEvent({.idFile = idFile, .idHost = idHost, .fileSize = size, .FileName = name, .DestPath = dest,
                             .TransferType = type, .FileStatus = status, .TotalBytesSendedOfFile = done,
                             .Event = event, .OnClipboard = onClipboard, .DragAndDropFile = dragAndDrop});
    };
}

void ViewerTransferReports::Added(const QString& idFile, const QString& idHost, int64_t size, const QString& name,
                                  const QString& dest, TTRansferType type) {
    const FileTransferInfo info = FileTransferInfoOf({.idFile = idFile, .idHost = idHost, .fileSize = size,
                                                      .FileName = name, .DestPath = dest, .TransferType = type,
                                                      .Event = TFT_Add});
    FRunning.insert(idFile, info);
    Send(info);
}

void ViewerTransferReports::Bytes(const QString& idFile, int64_t done, int64_t size) {
    const auto running = FRunning.find(idFile);
    if (running == FRunning.end())
        return;
    FileTransferInfo& info = running.value();
    const int32_t progress = FileTransferPercent(done, size > 0 ? size : info.filesize);
    // One line per whole percent: a large file's chunks do not flood the pipe.
    if (info.status == QLatin1String("TRANSFERING") && progress == info.progress)
        return;
    info.status = QStringLiteral("TRANSFERING");
    info.progress = progress;
    Send(info);
}

void ViewerTransferReports::Ended(const QString& idFile, const QString& idHost, int64_t size, const QString& name,
                                  TZRTCFileTrasnferStatus status) {
    const auto running = FRunning.constFind(idFile);
    // The row keeps the name and folder it began with; the end names the file by its path on the
    // side that received it.
    FileTransferInfo info = running != FRunning.constEnd()
                                ? running.value()
                                : FileTransferInfoOf({.idFile = idFile, .idHost = idHost, .fileSize = size, .FileName = name});
    info.status = FileTransferStatusText(status);
    info.progress = 100;
    // A verification still ends in its own event.
    if (status == FTS_Verifying || status == FTS_Transferring)
        FRunning.insert(idFile, info);
    else
        FRunning.remove(idFile);
    Send(info);
}

void ViewerTransferReports::HostEvent(const FileTransferHostEvent& event) { Send(FileTransferInfoOf(event)); }

void ViewerTransferReports::Send(const FileTransferInfo& info) {
    if (FSend)
        FSend(PipeJson::write(FileTransferObject(info)));
}
