#include "ui/file_transfer_viewer_events.h"

#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "transport/zrtc_file_transfer.h"

#include <cmath>

QString FileTransferStatusText(TZRTCFileTrasnferStatus status) {
    switch (status) {
    case FTS_Transferring:
        return QStringLiteral("TRANSFERING");
    case FTS_Completed:
        return QStringLiteral("COMPLETED");
    case FTS_Verifying:
        return QStringLiteral("VERIFING");
    case FTS_FileError:
        return QStringLiteral("ERROR");
    case FTS_Cancelled:
        return QStringLiteral("CANCELLED");
    case FTS_FileInUse:
        return QStringLiteral("FILEINUSE");
    }
    return QString();
}

namespace {

QString OperationText(TTRansferType type) {
    switch (type) {
    case TTSend:
        return QStringLiteral("SEND");
    case TTReceive:
        return QStringLiteral("RECEIVE");
    case TTUnknow:
        break;
    }
    return QString();
}

// An empty file has nothing left to send: it is whole, so its progress reads 100 (and no
// division by zero happens).
int32_t ProgressPercent(int64_t done, int64_t size) {
    if (size <= 0)
        return 100;
    return int32_t(std::lround(double(done) * 100.0 / double(size)));
}

}  // namespace

std::optional<FileTransferInfo> FileTransferInfoForViewer(const FileTransferHostEvent& event, int32_t viewerPid) {
    const QString statusText = FileTransferStatusText(event.FileStatus);
    if (viewerPid == 0)
        return std::nullopt;
    FileTransferInfo info{.idfile = event.idFile,
                          .control = event.idHost,
                          .filesize = event.fileSize,
                          .FileName = event.FileName,
                          .destination = event.DestPath,
                          .operation = OperationText(event.TransferType),
                          .OnClipboard = event.OnClipboard,
                          .DragDropFile = event.DragAndDropFile};
    switch (event.Event) {
    case TFT_Add:
        info.status = QStringLiteral("WAITING");
        info.progress = 0;
        break;
    case TFT_Progress:
        info.status = QStringLiteral("TRANSFERING");
        info.progress = ProgressPercent(event.TotalBytesSendedOfFile, event.fileSize);
        break;
    case TFT_Complete:
        info.status = statusText;
        info.progress = 100;
        break;
    }
    return info;
}

void BindFileTransferViewerEvents(TZRTCFileTransfer& transfer) {
    transfer.OnTrasnferFileHostEvent = [](const QString& idFile, const QString& idHost, int64_t fileSize,
                                          const QString& FileName, const QString& DestPath, TTRansferType TransferType,
                                          TZRTCFileTrasnferStatus FileStatus, int64_t, int64_t TotalBytesSendedOfFile,
                                          TFT_Event Event, bool OnClipboard, bool DragAndDropFile) {
        const std::optional<FileTransferInfo> info = FileTransferInfoForViewer(
            {.idFile = idFile, .idHost = idHost, .fileSize = fileSize, .FileName = FileName, .DestPath = DestPath,
             .TransferType = TransferType, .FileStatus = FileStatus, .TotalBytesSendedOfFile = TotalBytesSendedOfFile,
             .Event = Event, .OnClipboard = OnClipboard, .DragAndDropFile = DragAndDropFile},
            GV_PID_HostViewer.load());
        if (!info)
            return;
        if (Event == TFT_Complete)
            GF_WriteLog(QStringLiteral("[TPrimaryForm.ViewerTrasnferFileHostEvent] GF_SendInfoFileToViewer ") +
                            info->status + QLatin1Char(' ') + idFile,
                        false);
        GF_SendInfoFileToViewer(*info);
    };
    transfer.OnStopReceiveClipboardFiles = [] { GF_SendStopReceiveClipboardToFileViewer(); };
}
