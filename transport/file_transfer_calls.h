#pragma once
// The arguments of the file-transfer engine's longer calls and events, one value each. Call sites
// fill them with designated initialisers, so every flag and every one of the many strings says
// what it is; fields keep the names the engine's operations give their arguments.

#include <QString>
#include <cstdint>

#include "transport/file_info.h"
#include "transport/file_transfer_interface.h"

// SendFile: the sending side announces a push with "ReceiveFile".
struct SendFileParams {
    QString idDest;
    QString FileName;  // wire shape
    QString DestPath;
    int64_t FileSize = 0;
    int32_t Attempt = 0;
    bool OnFileTransfer = false;
    bool OnClipboard = false;
};

// RequestFile: the receiving side creates its record and asks for the file with "SendMeFile".
struct RequestFileParams {
    int32_t LungChunk = 0;
    QString idDest;
    QString FileName;  // the path on the sending peer
    int64_t FSize = 0;
    QString DestPath;
    int32_t Attempt = 0;
    TransferCaller CallerType = TransferCaller::Unknown;
    QString DeviceSource;
    QString DeviceDest;
    bool OnFileTransfer = false;
    bool OnClipboard = false;
};

// SendFileInfo: the sending side opens the file and describes it with "InfoFile".
struct SendFileInfoParams {
    int32_t LungChunk = 0;
    QString idDest;
    QString FileName;
    QString idFile;
    QString DestPath;
    TransferCaller CallerType = TransferCaller::Unknown;
    bool OnFileTransfer = false;
    bool OnClipboard = false;
    QString DeviceSource;
    QString Compression;
    int32_t Attempt = 0;
};

// StartRequestChunks: the sender's description of a file ("InfoFile"), taken in by the receiver.
struct FileDescriptionParams {
    QString idHost;
    QString idFile;
    int32_t TotalChunks = 0;
    QString Chechsum;
    int64_t FSize = 0;
    int32_t FAttr = 0;
    QString sLastWrite;
    TransferCaller CallerType = TransferCaller::Unknown;
    QString Compression;
};

// SendFileStatusToPeer: how a received file ended, for its sender.
struct FileStatusParams {
    QString idPeer;
    QString idFile;
    QString FileName;
    int64_t FileSize = 0;
    TTRansferType TransferType = TTUnknow;
    TransferCaller CallerType = TransferCaller::Unknown;
    TZRTCFileTrasnferStatus Status = FTS_Transferring;
    bool OnFileTransfer = false;
    bool OnClipboard = false;
};

// OnTrasnferFileHostEvent's arguments as one value (also what the file-transfer viewer is told of).
struct FileTransferHostEvent {
    QString idFile;
    QString idHost;
    int64_t fileSize = 0;
    QString FileName;
    QString DestPath;
    TTRansferType TransferType = TTUnknow;
    TZRTCFileTrasnferStatus FileStatus = FTS_Transferring;
    int64_t BytesSended = 0;
    int64_t TotalBytesSendedOfFile = 0;
    TFT_Event Event = TFT_Add;
    bool OnClipboard = false;
    bool DragAndDropFile = false;
};

// The event of a running transfer's record: its facts, that status and that event, no bytes; a
// file of neither the file-transfer window nor the clipboard is a drag-and-drop file.
FileTransferHostEvent HostEventOf(const IFileControl& record, TZRTCFileTrasnferStatus FileStatus, TFT_Event Event);
// The same of a pending entry.
FileTransferHostEvent HostEventOf(const IFileInfo& entry, TZRTCFileTrasnferStatus FileStatus, TFT_Event Event);


// OnFileComplete's arguments, and whether the file belongs to the file-transfer window (only
// those raise it).
struct FileCompleteEventParams {
    QString idFile;
    QString idHost;
    int64_t fileSize = 0;
    QString FileName;
    int32_t FileAttributes = 0;
    TZRTCFileTrasnferStatus FileStatus = FTS_Transferring;
    int32_t Attempt = 0;
    bool OnFileTransfer = false;
};

// The end of a transfer, for its final event: which event is raised depends on who controls whom.
struct TransferEndParams {
    QString idFile;
    QString idPeer;
    int64_t size = 0;
    QString fileName;
    QString destPath;
    TTRansferType type = TTUnknow;
    int32_t attributes = 0;
    int32_t attempts = 0;
    bool onFileTransfer = false;
    bool onClipboard = false;
    TZRTCFileTrasnferStatus status = FTS_Transferring;
    TransferCaller Caller = TransferCaller::Unknown;
};
