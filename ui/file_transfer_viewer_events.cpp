#include "ui/file_transfer_viewer_events.h"

#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "transport/zrtc_file_transfer.h"


std::optional<FileTransferInfo> FileTransferInfoForViewer(const FileTransferHostEvent& event, int32_t viewerPid) {
    if (viewerPid == 0)
        return std::nullopt;
    return FileTransferInfoOf(event);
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
