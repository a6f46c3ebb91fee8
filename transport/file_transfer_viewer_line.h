#pragma once
// One event of a file transfer as the file-transfer viewer reads it (its FILETRANS line). The main
// program writes it for the transfers of its own engine; a desktop viewer writes it for the
// transfers of its session, and the main program passes that line on unchanged, so that the user
// sees the progress wherever the transfer was started. Pure; any thread.

#include "foundation/pipe_json.h"
#include "transport/file_transfer_calls.h"

#include <QString>
#include <cstdint>

struct FileTransferInfo {
    QString idfile{};
    QString control{};  // the peer's identifier
    int64_t filesize = 0;
    QString FileName{};
    QString destination{};
    QString operation{};  // "SEND" or "RECEIVE"
    QString status{};     // "WAITING", "TRANSFERING", "COMPLETED", "VERIFING", "ERROR", "CANCELLED", "FILEINUSE"
    int32_t progress = 0;
    bool OnClipboard = false;
    bool DragDropFile = false;
};

// The viewer's status text of a transfer status ("TRANSFERING", "COMPLETED", ...).
QString FileTransferStatusText(TZRTCFileTrasnferStatus status);
// "SEND", "RECEIVE", or empty.
QString FileTransferOperationText(TTRansferType type);
// `done` of `size` in whole percent; an empty file has nothing left to send, so it reads 100.
int32_t FileTransferPercent(int64_t done, int64_t size);
// What the viewer is told of `event`: "WAITING" at 0 when added, "TRANSFERING" with the percentage
// while it runs, the final status at 100 when it ends.
FileTransferInfo FileTransferInfoOf(const FileTransferHostEvent& event);
// The FILETRANS object: keys "command", "idfile", "FileName", "destination", "progress", "control",
// "operation", "status", "filesize", "OnClipboard", "DragDropFile", in this order.
PipeJson::Object FileTransferObject(const FileTransferInfo& info);
