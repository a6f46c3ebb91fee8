#include "transport/file_transfer_calls.h"

FileTransferHostEvent HostEventOf(const IFileControl& record, TZRTCFileTrasnferStatus FileStatus, TFT_Event Event) {
    const TFileControlFacts& facts = record.Facts();
    return {.idFile = facts.Id,
            .idHost = facts.IdPeer,
            .fileSize = record.GetSize(),
            .FileName = facts.FileName,
            .DestPath = facts.DestPath,
            .TransferType = facts.TransferType,
            .FileStatus = FileStatus,
            .Event = Event,
            .OnClipboard = facts.OnClipboard,
            .DragAndDropFile = !facts.OnClipboard && !facts.OnFileTransfer};
}

FileTransferHostEvent HostEventOf(const IFileInfo& entry, TZRTCFileTrasnferStatus FileStatus, TFT_Event Event) {
    return {.idFile = entry.GetID(),
            .idHost = entry.GetHost(),
            .fileSize = entry.GetSize(),
            .FileName = entry.GetFileName(),
            .DestPath = entry.GetDestPath(),
            .TransferType = entry.GetTransferType(),
            .FileStatus = FileStatus,
            .Event = Event,
            .OnClipboard = entry.GetOnClipboard(),
            .DragAndDropFile = !entry.GetOnClipboard() && !entry.GetOnFileTransfer()};
}
