#pragma once
// The file-transfer engine: moves files between the two peers of a session, in both directions,
// chunk by chunk, pulled one request at a time or pushed whole (optionally zlib-compressed),
// resuming from an older local copy with ten-chunk checksums. The same engine runs on both peers;
// it reaches peers only through the session component (IDesktopControl) and is driven by the
// session component's dispatchers (file_transfer_dispatcher.h), its scheduler thread and the
// user's requests.
//
// Files of the engine, by concern: zrtc_file_transfer.cpp (lists, counters, log),
// file_transfer_preparation.cpp, file_transfer_start.cpp (SendFile, RequestFile, SendFileInfo),
// file_transfer_chunk_server.cpp, file_push_sender.cpp, file_transfer_chunk_receiver.cpp,
// file_transfer_completion.cpp, file_transfer_scheduler.cpp, file_transfer_events.cpp.
//
// Threads: one scheduler thread passing every 400 ms (on the replaceable clock), one chunk-request
// worker per peer, and one-shot threads (preparation, push, finalisation, stops) that belong to
// the engine: its destruction stops and waits for them all. Events reach the thread that created the engine
// (the main thread) queued through its event loop.

#include "foundation/task_group.h"
#include "transport/desktop_control.h"
#include "transport/file_transfer_interface.h"
#include "transport/files_control.h"
#include "transport/files_info.h"
#include "transport/peer_command.h"
#include "transport/peer_command_sender.h"
#include "transport/peer_request_workers.h"
#include "transport/thread_event_queue.h"

#include <QObject>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace ZRTC {
class TTxtFileLog;
}

// The compression a receiver asks for: "" (pull) for an unknown peer, a peer at full version
// 40301001 or lower, or one that is not a "PC"; otherwise "NCOMP" for a name whose extension
// marks it as already compressed, "ZLIB" for any other.
QString FileCompressionFor(const QString& FileName, bool peerKnown, const QString& peerDevice, int32_t peerFullVersion);

// Chunk lengths a transfer may use: the chunk packet's length field has six digits.
bool ValidChunkLength(int32_t length);

// The destination folder as it travels: a local absolute folder ("/tmp/in") in the wire shape
// ("C:\tmp\in"), anything else unchanged.
QString WireFolder(const QString& folder);

class TZRTCFileTransfer final : public IFileTransfer {
public:
    // The time a pushed file may go without data before its receiver gives it up.
    static constexpr std::chrono::milliseconds kPushStallLimit{30000};
    static constexpr int32_t kFilesInProgressLimit = 1;

    // StartScheduler false leaves files pending until StartScheduler (tests).
    explicit TZRTCFileTransfer(bool StartScheduler = true);
    ~TZRTCFileTransfer() override;

    // --- Properties -------------------------------------------------------------------------
    QString Version() const { return _version; }
    // The engine keeps only a weak reference: a session component that is gone is seen as none.
    void SetDesktopControl(const std::weak_ptr<IDesktopControl>& value) {
        std::lock_guard lock(_controlLock);
        _DesktopControl = value;
    }
    void SetLogPath(const QString& value);
    QString LogPath() const;
    void SetLogActive(bool value);
    bool LogActive() const { return _LogActive.load(); }
    void SetDebugOn(bool value) { _debugOn.store(value); }
    int32_t TotalFileToStransfer() const { return _listFiles.Count(); }
    void SetNumFileInQueue(int32_t value) { _numFileInQueue.store(value); }
    QString TempPath() const;
    void SetTempPath(const QString& value);
    void StartScheduler();
    // Bytes served and written since the last reset.
    int64_t BytesSended() const { return _BytesSended.load(); }
    int64_t BytesReceived() const { return _BytesReceived.load(); }
    const TFilesInfo& PendingFiles() const { return _listFiles; }
    // Running transfers in list "Q" or "R".
    int32_t CountFilesIn(QChar ListType) {
        TFilesControl* list = ListFor(ListType);
        return list ? list->Count() : 0;
    }
    QStringList IdsIn(QChar ListType) {
        QStringList ids;
        if (TFilesControl* list = ListFor(ListType))
            for (const IFileControlPtr& record : list->ToArray())
                ids.append(record->GetId());
        return ids;
    }

    // Events; assign before the first transfer, from the thread that created the engine.
    TOnSendBytes OnSendBytes;
    TOnReceivedBytes OnReceiveBytes;
    TOnFileComplete OnFileComplete;
    TOnAddFileToList OnAddFileToList;
    TOnTrasnferFileHostEvent OnTrasnferFileHostEvent;
    TonStopReceiveClipboardFiles OnStopReceiveClipboardFiles;

    // --- IFileTransfer ----------------------------------------------------------------------
    void PrepareToTransferLocalFiles(const QStringList& FilesList, const QString& idHost, const QString& DestPath,
                                     const QString& DeviceSource, const QString& DeviceDest, bool OnFileTransfer,
                                     bool Onclibpard, int32_t Attempt) override;
    void PrepareToRequestRemoteFiles(const QStringList& FilesList, const QString& idHost, const QString& DestPath,
                                     const QString& DeviceType, bool OnFileTransfer, bool OnClipboard,
                                     int32_t Attempt) override;
    void StartThreadPrepareToTransferLocalFiles(const QStringList& FilesList, const QString& idHost,
                                                const QString& DestPath, const QString& DeviceSource,
                                                const QString& DeviceDest, bool OnFileTransfer, bool Onclibpard) override;
    void StartThreadPrepareToRequestRemoteFiles(const QStringList& FilesList, const QString& idHost,
                                                const QString& DestPath, const QString& DeviceType, bool OnFileTransfer,
                                                bool OnClipboard) override;
    void StopTransferFile(const QString& idFile, QChar ListType, QChar Caller) override;
    int64_t GetTotalByteToReceive() override { return _TotalBytesToReceive.load(); }
    int64_t GetTotalByteToSend() override { return _TotalBytesToSend.load(); }
    int32_t GetTotalFileToSend() override { return _TotalFileToSend.load(); }
    int32_t GetTotalFileToReceive() override { return _listFiles.Count(); }
    void StopSendingAllFiles() override;
    void ResetNumFileInQueue() override { _numFileInQueue.store(0); }
    IFileControlPtr TryGetFileInfo(QChar ListType, const QString& IdFile) override;
    IFileControlPtr RemoveFileInfo(QChar ListType, const QString& IdFile) override;
    void WriteLog(const QString& msg, bool Error) override;
    int32_t GetnumFileInQueue() override { return _numFileInQueue.load(); }
    bool GetDebugOn() override { return _debugOn.load(); }
    std::shared_ptr<IDesktopControl> GetDesktopControl() override { return DesktopControl(); }
    void DeleteFileFromList(const QString& idFile, TZRTCFileTrasnferStatus FileStatus, QChar ListType,
                            QChar Caller) override;
    void FinalizeFile(const IFileControlPtr& FileControl, QChar CallerType) override;

    // True when a folder listing from a peer may put files into `folder`: it lies within a
    // destination this side gave with "SendMeDir", so that a peer's answer cannot choose where
    // files land.
    bool IsRequestedFolder(const QString& folder);

    // --- Starting transfers -----------------------------------------------------------------
    // Sending side: announces a push with "ReceiveFile"; false when the announcement could not be
    // sent.
    bool SendFile(const QString& idDest, const QString& FileName, const QString& DestPath, int64_t FileSize,
                  int32_t Attempt, bool OnFileTrasfer, bool OnClipboard);
    // Receiving side: creates the record and asks for the file with "SendMeFile".
    void RequestFile(int32_t LungChunk, const QString& idDest, const QString& FileName, int64_t FSize,
                     const QString& DestPath, int32_t Attempt, QChar CallerType, const QString& DeviceSource,
                     const QString& DeviceDest, bool OnFileTransfer, bool OnClipboard);
    // Sending side: opens the file and describes it with "InfoFile".
    void SendFileInfo(int32_t LungChunk, const QString& idDest, const QString& FileName, const QString& idFile,
                      const QString& DestPath, QChar CallerType, bool OnFileTransfer, bool OnClipboard,
                      const QString& DeviceSource, const QString& Compression, int32_t Attempt);
    void SendStopToReceiveClipboard(const QString& idPeer, const QString& idFile);

    // --- Chunk serving ----------------------------------------------------------------------
    void ReqFileChunk(const QString& idDest, const QString& idFile, QChar CallerType, int32_t NumChunk);
    void SendRequestChunkFile(const QString& idDest, const QString& idFile, QChar CallerType, int32_t NumChunk,
                              const QString& Checksum10Chunk);
    void SendFileChunk(const QString& idDest, const QString& idFile, int32_t Chunk, const QString& FChekSum,
                       QChar CallerType);
    void SendRequestStartFileTransfer(const QString& idDest, const QString& idFile, QChar CallerType);
    void SendCompleteFile(const QString& idDest, const QString& idFile, QChar CallerType);
    QString getChecksum10(const IFileControlPtr& record, int32_t chunk);

    // --- Chunk reception --------------------------------------------------------------------
    void StartRequestChunks(const QString& idHost, const QString& idFile, int32_t TotalChunks, const QString& Chechsum,
                            int64_t FSize, int32_t FAttr, const QString& sLastWrite, QChar CallerType,
                            const QString& Compression);
    bool WriteFileChunk(const QString& idFile, const QByteArray& Buff, int32_t Chunk, QChar CallerType,
                        QString& Compression);
    bool WriteFileSetChunkFromLocal(const QString& idFile, int32_t Chunk, QChar CallerType, bool& IsEof);
    void VerifyIsEnded(const QString& idDest, const QString& idFile, QChar CallerType);
    bool IsVerifyEnded(const QString& idFile, QChar CallerType);
    // After a chunk or a confirmed set was stored: asks for the next one (a pull still
    // transferring, askNext), or answers "FileComplete" / "CheckingFile" by the file's status.
    void AnswerChunkStored(const QString& idPeer, const QString& idFile, QChar CallerType, int32_t nextChunk,
                           bool askNext);
    // The peer's "IsVerifyEnded": "FileComplete" once the file has left the sending list here.
    void AnswerIsVerifyEnded(const QString& idPeer, const QString& idFile, QChar CallerType);
    // The peer's "SendMeDir": the files below Folder, one line each ("path|size|destination
    // folder"), as a list of type 'S'.
    void AnswerFolderRequest(const QString& idPeer, const QString& Folder, const QString& DestPath);
    void UpdateFileTransferStats(const QString& idFile, QChar RQType, int64_t MSToReceiveChunk,
                                 int64_t CompressedPacketSize, int64_t BytesOfFileReceived);
    // Ends, on both sides, every pushed file received here whose data stopped for longer than
    // kPushStallLimit. The scheduler calls it on every pass.
    void EndStalledPushes();

    // --- Completion, errors, status ---------------------------------------------------------
    TZRTCFileTrasnferStatus FileTransferStatus(const QString& idFile, QChar CallerType);
    void Close0kFileTransfer(const QString& idFile, QChar CallerType);
    void SetFileInError(const QString& idFile, QChar CallerType);
    void SetFileInUse(const QString& FileID, const QString& IDPeer, const QString& FileName, int64_t Size,
                      bool OnFileTransfer);
    // Receiving side of an "InfoFile" that reports the source in use: the file leaves the list
    // that holds it here, with its in-use event.
    void EndReceivedFileInUse(const QString& idFile, QChar CallerType);
    void SetFileInVerifingStatus(const QString& idFile, QChar List, QChar Caller);
    bool SendFileStatusToPeer(const QString& idPeer, const QString& idFile, const QString& FileName, int64_t FileSize,
                              QChar TransferType, QChar CallerType, TZRTCFileTrasnferStatus Status,
                              bool OnFileTransfer, bool OnClipboard);
    void ResetInfo();
    void ClearFileInQueueList() { _FilesInQueue.Clear(); }
    void ClearRequestFileList() { _RequestFile.Clear(); }

    // --- Scheduling and cancellation --------------------------------------------------------
    // The peer's "StopTransferFile" (or "STDDFI", "STCLFI"): as StopTransferFile, without telling
    // the peer again.
    void StopTransferFileFromPeer(const QString& idFile, QChar ListType, QChar Caller);
    void StopTransferDragAndDropFile(const QString& idFile);
    void StopTransfer() { _StopTransfer.store(true); }

    // --- Event raisers: on the engine's thread at once, from any other thread queued to it ----
    void SyncOnAddFileToList(const QString& idFile, const QString& idHost, int64_t fileSize, const QString& FileName,
                             const QString& DestPath, TTRansferType TransferType, bool OnFileTransfer);
    void SyncOnFileComplete(const QString& idFile, const QString& idHost, int64_t fileSize, const QString& FileName,
                            int32_t FileAttributes, TZRTCFileTrasnferStatus FileStatus, int32_t Attempt,
                            bool OnFileTransfer);
    void SyncOnHostEventFileTransfer(const QString& idFile, const QString& idHost, int64_t fileSize,
                                     const QString& FileName, const QString& DestPath, TTRansferType TransferType,
                                     TZRTCFileTrasnferStatus FileStatus, int64_t BytesSended,
                                     int64_t TotalBytesSendedOfFile, TFT_Event Event, bool OnClipboard,
                                     bool DragAndDropFile);
    void SyncOnReceiveBytes(const QString& idFile, int64_t BytesReceived, int64_t fileSize,
                            int64_t TotalTBytesReceivedOfFile, bool OnFileTransfer);
    // Sync false raises on the calling thread.
    void SyncOnSendBytes(const QString& idFile, int64_t BytesSended, int64_t fileSize, int64_t TotalBytesSendedOfFile,
                         bool OnFileTransfer, bool Sync);

    // The list that holds a transfer on the receiving / sending side for a caller type; a null
    // character for any other caller type.
    static QChar ReceivingList(QChar CallerType);
    static QChar SendingList(QChar CallerType);
    static QString StatusWord(TZRTCFileTrasnferStatus status);

private:
    std::shared_ptr<IDesktopControl> DesktopControl() const {
        std::lock_guard lock(_controlLock);
        return _DesktopControl.lock();
    }
    TFilesControl* ListFor(QChar ListType);
    bool Send(const QString& idPeer, const PeerCommand& command, QString* sentText = nullptr,
              PeerCommandForm form = PeerCommandForm::AsPeerTakes);
    std::shared_ptr<IPeer> FindPeer(const QString& idPeer);
    void LaunchTask(std::function<void(std::stop_token)> task);
    void PostEvent(std::function<void()> event);
    void DecFilesInProgress(const QString& reason);
    // The final event of a file, by who controls whom (nothing for an unknown peer).
    void RaiseFinalEvent(const IFileControlPtr& record, TZRTCFileTrasnferStatus status, QChar Caller);
    void RaiseEndEvent(const QString& idFile, const QString& idPeer, int64_t size, const QString& fileName,
                       const QString& destPath, TTRansferType type, int32_t attributes, int32_t attempts,
                       bool onFileTransfer, bool onClipboard, TZRTCFileTrasnferStatus status, QChar Caller);
    struct ChunkRequest;
    enum class ChunkRequestState { Waiting, Answered, GivenUp };
    // One pass of the peer's request worker over a chunk request; true when it is finished.
    bool StepChunkRequest(ChunkRequest& request, const std::stop_token& stop);
    ChunkRequestState StepChunkRequestOnce(ChunkRequest& request);
    void SchedulerLoop(std::stop_token stop);
    bool StartNextPending();
    void CancelPending(const IFileInfoPtr& entry, QChar Caller);
    void StopRunningTransfer(const QString& idFile, QChar ListType, QChar Caller, bool tellPeer);
    void StopFile(const QString& idFile, QChar ListType, QChar Caller, bool tellPeer);
    void StopAllQueued();
    void EndMissingSource(const QString& idDest, const QString& idFile, const QString& FileName, QChar CallerType,
                          bool OnFileTransfer, bool OnClipboard);
    // Ends a received file that cannot complete (a chunk that does not decode), on both sides.
    void FailReceivedFile(const IFileControlPtr& record, QChar CallerType);
    bool SaveReceivedFile(const IFileControlPtr& record, QString& failure);
    void NoteDataArrived(const QString& idFile, QChar CallerType, const QString& idPeer);
    void ForgetDataTime(const QString& idFile);

    mutable std::mutex _controlLock;             // guards _DesktopControl
    std::weak_ptr<IDesktopControl> _DesktopControl;  // the session component may go first
    TFilesInfo _listFiles;     // pending files
    TFilesControl _FilesInQueue;  // "Q"
    TFilesControl _RequestFile;   // "R"
    std::atomic<int64_t> _TotalBytesToSend{0}, _TotalBytesToReceive{0};
    std::atomic<int64_t> _BytesSended{0}, _BytesReceived{0};
    std::atomic<int32_t> _TotalFileToSend{0}, _TotalFileToReceive{0};
    std::atomic<bool> _PreparingQueue{false};
    std::atomic<bool> _StopTransfer{false};
    std::atomic<bool> _terminateAllThread{false};
    std::atomic<bool> _LogActive{false};
    std::atomic<bool> _debugOn{false};
    std::atomic<int32_t> _numFileInQueue{0};
    mutable std::mutex _settingsLock;  // guards _LogPath, _logControl and _tempPath
    QString _LogPath;
    std::unique_ptr<ZRTC::TTxtFileLog> _logControl;
    QString _tempPath;
    QString _version;

    struct PushedFileWatch {
        std::chrono::steady_clock::time_point lastData;
        QChar callerType;
        QString idPeer;
    };
    std::mutex _foldersLock;          // guards _requestedFolders
    QStringList _requestedFolders;    // local, cleaned destinations of "SendMeDir" requests
    std::mutex _writeLock;  // serialises chunk writes with the release of a removed record's files
    std::mutex _dataTimesLock;  // guards _lastDataTimes
    QHash<QString, PushedFileWatch> _lastDataTimes;  // pushed files being received here

    std::unique_ptr<ThreadEventQueue> _eventContext;  // lives on the creating thread; queued events die with it
    TaskGroup _tasks;                        // one-shot threads
    PeerRequestWorkers _chunkRequests{std::chrono::milliseconds(20)};  // the receiver's chunk requests
    std::jthread THStartTransfer;            // the scheduler
};
