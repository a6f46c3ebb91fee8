#pragma once
// What the rest of the program (preparation threads, the push sender, the window, the pipe
// server) asks of the file-transfer engine, and the events the engine raises.
//
// Lists and callers: TransferList and TransferCaller (file_transfer_types.h), which also say
// which list holds a running transfer on each side.
// Every operation may be called from any thread but the main thread, never throws, and logs its
// own failures.

#include "transport/file_control.h"
#include "transport/file_transfer_types.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class ITransferSession;

enum TFT_Event : uint8_t { TFT_Add, TFT_Progress, TFT_Complete };

using TOnAddFileToList = std::function<void(const QString& idFile, const QString& idHost, int64_t fileSize,
                                            const QString& FileName, const QString& DestPath, TTRansferType TransferType)>;
using TOnSendBytes = std::function<void(const QString& idFile, int64_t BytesSended, int64_t fileSize,
                                        int64_t TotalBytesSendedOfFile)>;
using TOnReceivedBytes = std::function<void(const QString& idFile, int64_t BytesReceived, int64_t fileSize,
                                            int64_t TotalTBytesReceivedOfFile)>;
using TOnFileComplete = std::function<void(const QString& idFile, const QString& idHost, int64_t fileSize,
                                           const QString& FileName, int32_t FileAttributes,
                                           TZRTCFileTrasnferStatus FileStatus, int32_t Attempt)>;
using TOnTrasnferFileHostEvent = std::function<void(
    const QString& idFile, const QString& idHost, int64_t fileSize, const QString& FileName, const QString& DestPath,
    TTRansferType TransferType, TZRTCFileTrasnferStatus FileStatus, int64_t BytesSended, int64_t TotalBytesSendedOfFile,
    TFT_Event Event, bool OnClipboard, bool DragAndDropFile)>;
using TonStopReceiveClipboardFiles = std::function<void()>;

class IFileTransfer {
public:
    virtual ~IFileTransfer() = default;

    // Turns local files and folders (folders expanded depth first, each file's destination
    // extended by its folders' names) into pending sends. Returns when all are listed.
    virtual void PrepareToTransferLocalFiles(const QStringList& FilesList, const QString& idHost, const QString& DestPath,
                                             const QString& DeviceSource, const QString& DeviceDest, bool OnFileTransfer,
                                             bool Onclibpard, int32_t Attempt) = 0;
    // Turns the peer's listing lines (name "|" size; a folder's name begins with ".") into
    // pending fetches; folders are asked for with "SendMeDir".
    virtual void PrepareToRequestRemoteFiles(const QStringList& FilesList, const QString& idHost, const QString& DestPath,
                                             const QString& DeviceType, bool OnFileTransfer, bool OnClipboard,
                                             int32_t Attempt) = 0;
    // The two preparations on a thread of the engine's; the caller never waits.
    virtual void StartThreadPrepareToTransferLocalFiles(const QStringList& FilesList, const QString& idHost,
                                                        const QString& DestPath, const QString& DeviceSource,
                                                        const QString& DeviceDest, bool OnFileTransfer,
                                                        bool Onclibpard) = 0;
    virtual void StartThreadPrepareToRequestRemoteFiles(const QStringList& FilesList, const QString& idHost,
                                                        const QString& DestPath, const QString& DeviceType,
                                                        bool OnFileTransfer, bool OnClipboard) = 0;
    // This side's user chose to give that peer these local files (they are on the clipboard it
    // sent there): the peer may fetch them from now on, as it may fetch a file dropped to it.
    virtual void OfferFiles(const QString& idPeer, const QStringList& LocalFiles) = 0;
    // A file of the peer's clipboard this side asks the peer to push (its own wire path): the push
    // of it is taken once; a clipboard file pushed unasked is refused. Any thread.
    virtual void ExpectClipboardFile(const QString& idPeer, const QString& wireName) = 0;
    // Cancels a pending file, or stops the running transfer in ListType and ends it cancelled.
    virtual void StopTransferFile(const QString& idFile, TransferList ListType, TransferCaller Caller) = 0;
    virtual int64_t GetTotalByteToReceive() = 0;
    virtual int64_t GetTotalByteToSend() = 0;
    virtual int32_t GetTotalFileToSend() = 0;
    virtual int32_t GetTotalFileToReceive() = 0;
    // Cancels every pending send and every transfer of the queue list; nothing when the queue
    // list is empty.
    virtual void StopSendingAllFiles() = 0;
    virtual void ResetNumFileInQueue() = 0;
    // The record in the list; null when absent (or for TransferList::None).
    virtual IFileControlPtr TryGetFileInfo(TransferList ListType, const QString& IdFile) = 0;
    virtual IFileControlPtr RemoveFileInfo(TransferList ListType, const QString& IdFile) = 0;
    // Writes to the transfer log when it is active and (Error or debug mode).
    virtual void WriteLog(const QString& msg, bool Error) = 0;
    virtual int32_t GetnumFileInQueue() = 0;
    virtual bool GetDebugOn() = 0;
    // Null once the session component is gone; the caller holds it only for the work at hand.
    virtual std::shared_ptr<ITransferSession> GetDesktopControl() = 0;
    // Takes the file out of ListType with its final status, frees its place among the files in
    // progress and raises the final event; a second removal only logs.
    virtual void DeleteFileFromList(const QString& idFile, TZRTCFileTrasnferStatus FileStatus, TransferList ListType,
                                    TransferCaller Caller) = 0;
    // Puts a completely received file in place and tells the sender how it went.
    virtual void FinalizeFile(const IFileControlPtr& FileControl, TransferCaller CallerType) = 0;
};
