#include "transport/file_transfer_viewer_line.h"

#include <algorithm>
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

QString FileTransferOperationText(TTRansferType type) {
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

int32_t FileTransferPercent(int64_t done, int64_t size) {
    if (size <= 0)
        return 100;
    return int32_t(std::clamp<long>(std::lround(double(done) * 100.0 / double(size)), 0, 100));
}

FileTransferInfo FileTransferInfoOf(const FileTransferHostEvent& event) {
    FileTransferInfo info{.idfile = event.idFile,
                          .control = event.idHost,
                          .filesize = event.fileSize,
                          .FileName = event.FileName,
                          .destination = event.DestPath,
                          .operation = FileTransferOperationText(event.TransferType),
                          .OnClipboard = event.OnClipboard,
                          .DragDropFile = event.DragAndDropFile};
    switch (event.Event) {
    case TFT_Add:
        info.status = QStringLiteral("WAITING");
        info.progress = 0;
        break;
    case TFT_Progress:
        info.status = QStringLiteral("TRANSFERING");
        info.progress = FileTransferPercent(event.TotalBytesSendedOfFile, event.fileSize);
        break;
    case TFT_Complete:
        info.status = FileTransferStatusText(event.FileStatus);
        info.progress = 100;
        break;
    }
    return info;
}

PipeJson::Object FileTransferObject(const FileTransferInfo& info) {
    PipeJson::Object object = PipeJson::command(QStringLiteral("FILETRANS"));
    PipeJson::setText(object, "idfile", info.idfile);
    PipeJson::setText(object, "FileName", info.FileName);
    PipeJson::setText(object, "destination", info.destination);
    PipeJson::setNumber(object, "progress", info.progress);
    PipeJson::setText(object, "control", info.control);
    PipeJson::setText(object, "operation", info.operation);
    PipeJson::setText(object, "status", info.status);
    PipeJson::setNumber(object, "filesize", info.filesize);
    PipeJson::setFlag(object, "OnClipboard", info.OnClipboard);
    PipeJson::setFlag(object, "DragDropFile", info.DragDropFile);
    return object;
}
