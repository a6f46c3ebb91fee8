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
