#pragma once
// The file-transfer engine: moves files between the two peers of a session, in both directions,
// chunk by chunk, pulled one request at a time or pushed whole (optionally zlib-compressed),
// resuming from an older local copy with ten-chunk checksums. The same engine runs on both peers;
// it reaches peers only through the session component (ITransferSession) and is driven by the
// session component's dispatchers (file_transfer_dispatcher.h), its scheduler and the
// user's requests.
//
// The engine is a facade over parts it owns; each part owns its state and gets what it needs of
// the engine passed in when the engine makes it (file_transfer_basics.h), never the engine:
//   FileChunkRequests (file_chunk_requests.h)      the receiver's chunk requests, one worker per peer;
//   FileChunkReceiver (file_chunk_receiver.h)      chunks written, confirmed sets, the pushed-file watch;
//   FileTransferScheduler (file_transfer_scheduler.h)  starts pending files on its own executor, which
//                                                  owns the table of started transfers (started_transfer_table.h);
//   FileTransferCompletion (file_transfer_completion.h)  verification, putting files in place, ends.
// The facade keeps the lists, the counters, the settings, the log and the events, and every
// operation by its name. Other files of the facade, by concern: file_transfer_preparation.cpp,
// file_transfer_start.cpp (SendFile, RequestFile, SendFileInfo), file_transfer_chunk_server.cpp
// (serving chunks), file_transfer_cancellation.cpp, file_transfer_events.cpp. Calls with many
// arguments take one value of file_transfer_calls.h.
//
// Threads: the scheduler's sequenced executor, woken when a file is prepared or ends and passing
// every 400 ms (a timer on the replaceable clock), one chunk-request worker per peer, a few
// long-lived workers for the per-file work (pushes, verifications, push starts), and one-shot
// tasks (preparation, stops); all belong to the engine: its destruction stops and waits for them
// all. Events reach the thread that created the engine (the main thread) queued through its event
// loop.

#include "platform/task_group.h"
#include "transport/chunk_table_budget.h"
#include "transport/chunk_write_gate.h"
#include "transport/file_transfer_basics.h"
#include "transport/file_transfer_calls.h"
#include "transport/file_transfer_interface.h"
#include "transport/file_transfer_workers.h"
#include "transport/files_control.h"
#include "transport/files_info.h"
#include "transport/peer_command.h"
#include "transport/peer_command_sender.h"
#include "transport/peer_file_gate.h"
#include "transport/peer_request_workers.h"
#include "transport/thread_event_queue.h"
#include "transport/transfer_session.h"

namespace ZRTC {
class TTxtFileLog;
}
class FileChunkRequests;
class FileChunkReceiver;
class FileTransferScheduler;
class FileTransferCompletion;

// The compression a receiver asks for: "" (pull) for an unknown peer, a peer at full version
// 40301001 or lower, or one that is not a "PC"; otherwise "NCOMP" for a name whose extension
// marks it as already compressed, "ZLIB" for any other.
QString FileCompressionFor(const QString& FileName, bool peerKnown, const QString& peerDevice, int32_t peerFullVersion);

// Chunk lengths a transfer may use: the chunk packet's length field has six digits.
bool ValidChunkLength(int32_t length);

// The destination folder as it travels: a local absolute folder ("/tmp/in") in the wire shape
// ("C:\tmp\in"), anything else unchanged.
QString WireFolder(const QString& folder);

class TZRTCFileTransfer final : public IFileTransfer, public std::enable_shared_from_this<TZRTCFileTransfer> {
public:
    // The time a pushed file may go without data before its receiver gives it up.
    static constexpr std::chrono::milliseconds kPushStallLimit{30000};
    // Files in progress toward a peer older than the JSON commands (or not a "PC"); our own peers
    // take FileTransferScheduler::kFilesInFlightPerPeer per direction.
    static constexpr int32_t kFilesInProgressLimit = 1;

    // StartScheduler false leaves files pending until StartScheduler (tests).
    explicit TZRTCFileTransfer(bool StartScheduler = true);
    ~TZRTCFileTransfer() override;

    // --- Properties -------------------------------------------------------------------------
    QString Version() const { return _version; }
    // The engine keeps only a weak reference: a session component that is gone is seen as none.
    void SetDesktopControl(const std::weak_ptr<ITransferSession>& value) {
        std::lock_guard lock(_controlLock);
        _DesktopControl = value;
    }
    void SetLogPath(const QString& value);
    QString LogPath() const;
    void SetLogActive(bool value);
    bool LogActive() const { return _LogActive.load(); }
    void SetDebugOn(bool value) { _debugOn.store(value); }
    int32_t TotalFileToStransfer() const { return _listFiles.Count(); }
    void SetNumFileInQueue(int32_t value);
    QString TempPath() const;
    void SetTempPath(const QString& value);
    void StartScheduler();
    // Bytes served and written since the last reset.
    int64_t BytesSended() const { return _BytesSended.load(); }
    int64_t BytesReceived() const { return _BytesReceived.load(); }
    const TFilesInfo& PendingFiles() const { return _listFiles; }
    // Running transfers in a list.
    int32_t CountFilesIn(TransferList ListType) {
        TFilesControl* list = ListFor(ListType);
        return list ? list->Count() : 0;
    }
    QStringList IdsIn(TransferList ListType);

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
    // The peer's answer to "SendMeDir", folder by folder, prepared on the peer's listing worker
    // (one thread per peer however many listings arrive).
    void StartThreadPrepareListing(const QString& idHost, const QList<std::pair<QString, QStringList>>& byFolder,
                                   const QString& DeviceType);
    void StopTransferFile(const QString& idFile, TransferList ListType, TransferCaller Caller) override;
    int64_t GetTotalByteToReceive() override { return _TotalBytesToReceive.load(); }
    int64_t GetTotalByteToSend() override { return _TotalBytesToSend.load(); }
    int32_t GetTotalFileToSend() override { return _TotalFileToSend.load(); }
    int32_t GetTotalFileToReceive() override { return _listFiles.Count(); }
    void StopSendingAllFiles() override;
    void ResetNumFileInQueue() override { SetNumFileInQueue(0); }
    IFileControlPtr TryGetFileInfo(TransferList ListType, const QString& IdFile) override;
    IFileControlPtr RemoveFileInfo(TransferList ListType, const QString& IdFile) override;
    void WriteLog(const QString& msg, bool Error) override;
    int32_t GetnumFileInQueue() override;
    bool GetDebugOn() override { return _debugOn.load(); }
    std::shared_ptr<ITransferSession> GetDesktopControl() override { return DesktopControl(); }
    void DeleteFileFromList(const QString& idFile, TZRTCFileTrasnferStatus FileStatus, TransferList ListType,
                            TransferCaller Caller) override;
    void FinalizeFile(const IFileControlPtr& FileControl, TransferCaller CallerType) override;

    // True when a peer's files may land in `folder` (wire or local shape): it lies within a
    // folder this side chose for that peer (the destination of its own requests, or one given
    // to AcceptFilesInto), links resolved, so that a peer's answer cannot choose where files land.
    bool IsRequestedFolder(const QString& idPeer, const QString& folder);
    // True when this side offered that peer the file (wire or local shape): it chose to send it
    // there, or listed it for that peer.
    bool IsOfferedFile(const QString& idPeer, const QString& FileName);
    void OfferFiles(const QString& idPeer, const QStringList& LocalFiles) override;
    void ExpectClipboardFile(const QString& idPeer, const QString& wireName) override { _gate.ExpectClipboardFile(idPeer, wireName); }
    // This side chose `folder` as a place where that peer may put files (the file-transfer window
    // or a drop target of this side's user).
    void AcceptFilesInto(const QString& idPeer, const QString& folder);
    // The one decision the session component's rights check will own: a host serving its
    // controller may read and write its files beyond what this side offered or chose. Until that
    // check exists every admitted controller may, as before; a controller never lets its host.
    bool PeerMayUseFilesFreely(const QString& idPeer);
    // The most transfer records one peer may hold open here; more are refused as locked files.
    static constexpr int32_t kMaxOpenRecordsPerPeer = 128;
    // What the chunk tables of the files a peer sends here hold (ChunkTableBudget): a push that
    // would take it past ChunkTableBudget::kBytesPerPeer is refused as a locked file.
    int64_t ChunkTableBytesOf(const QString& idPeer) const { return _tableBudget->drawn(idPeer); }

    // --- Starting transfers -----------------------------------------------------------------
    // Sending side: announces a push with "ReceiveFile"; false when the announcement could not be
    // sent.
    bool SendFile(const SendFileParams& p);
    // Receiving side: creates the record and asks for the file with "SendMeFile".
    void RequestFile(const RequestFileParams& p);
    // Sending side: opens the file and describes it with "InfoFile".
    void SendFileInfo(const SendFileInfoParams& p);
    void SendStopToReceiveClipboard(const QString& idPeer, const QString& idFile);

    // --- Chunk serving ----------------------------------------------------------------------
    void ReqFileChunk(const QString& idDest, const QString& idFile, TransferCaller CallerType, int32_t NumChunk);
    void SendRequestChunkFile(const QString& idDest, const QString& idFile, TransferCaller CallerType,
                              int32_t NumChunk, const QString& Checksum10Chunk);
    void SendFileChunk(const QString& idDest, const QString& idFile, int32_t Chunk, const QString& FChekSum,
                       TransferCaller CallerType);
    void SendRequestStartFileTransfer(const QString& idDest, const QString& idFile, TransferCaller CallerType);
    void SendCompleteFile(const QString& idDest, const QString& idFile, TransferCaller CallerType);
    QString getChecksum10(const IFileControlPtr& record, int32_t chunk);

    // --- Chunk reception --------------------------------------------------------------------
    void StartRequestChunks(const FileDescriptionParams& p);
    bool WriteFileChunk(const QString& idFile, const QByteArray& Buff, int32_t Chunk, TransferCaller CallerType,
                        QString& Compression);
    bool WriteFileSetChunkFromLocal(const QString& idFile, int32_t Chunk, TransferCaller CallerType, bool& IsEof);
    void VerifyIsEnded(const QString& idDest, const QString& idFile, TransferCaller CallerType);
    bool IsVerifyEnded(const QString& idFile, TransferCaller CallerType);
    // After a chunk or a confirmed set was stored: asks for the next one (a pull still
    // transferring, askNext), or answers "FileComplete" / "CheckingFile" by the file's status.
    void AnswerChunkStored(const QString& idPeer, const QString& idFile, TransferCaller CallerType, int32_t nextChunk,
                           bool askNext);
    // The peer's "IsVerifyEnded": "FileComplete" once the file has left the sending list here.
    void AnswerIsVerifyEnded(const QString& idPeer, const QString& idFile, TransferCaller CallerType);
    // The peer's "SendMeDir": the files below Folder, one line each ("path|size|destination
    // folder"), as a list of type 'S'.
    void AnswerFolderRequest(const QString& idPeer, const QString& Folder, const QString& DestPath);
    void UpdateFileTransferStats(const QString& idFile, TransferCaller RQType, int64_t MSToReceiveChunk,
                                 int64_t CompressedPacketSize, int64_t BytesOfFileReceived);

    // --- Completion, errors, status ---------------------------------------------------------
    TZRTCFileTrasnferStatus FileTransferStatus(const QString& idFile, TransferCaller CallerType);
    void Close0kFileTransfer(const QString& idFile, TransferCaller CallerType);
    void SetFileInError(const QString& idFile, TransferCaller CallerType);
    void SetFileInUse(const QString& FileID, const QString& IDPeer, const QString& FileName, int64_t Size,
                      bool OnFileTransfer);
    // Receiving side of an "InfoFile" that reports the source in use: the file leaves the list
    // that holds it here, with its in-use event.
    void EndReceivedFileInUse(const QString& idFile, TransferCaller CallerType);
    void SetFileInVerifingStatus(const QString& idFile, TransferList List, TransferCaller Caller);
    bool SendFileStatusToPeer(const FileStatusParams& p);
    void ResetInfo();
    void ClearFileInQueueList() { _FilesInQueue.Clear(); }
    void ClearRequestFileList() { _RequestFile.Clear(); }

    // --- Scheduling and cancellation --------------------------------------------------------
    // The peer's "StopTransferFile" (or "STDDFI", "STCLFI"): as StopTransferFile, without telling
    // the peer again.
    void StopTransferFileFromPeer(const QString& idFile, TransferList ListType, TransferCaller Caller);
    void StopTransferDragAndDropFile(const QString& idFile);
    void StopTransfer() { _StopTransfer.store(true); }

    // --- Event raisers: on the engine's thread at once, from any other thread queued to it ----
    // The pending entry's OnAddFileToList, for a file of the file-transfer window only.
    void SyncOnAddFileToList(const IFileInfo& entry);
    void SyncOnFileComplete(const FileCompleteEventParams& p);
    void SyncOnHostEventFileTransfer(const FileTransferHostEvent& p);
    void SyncOnReceiveBytes(const QString& idFile, int64_t BytesReceived, int64_t fileSize,
                            int64_t TotalTBytesReceivedOfFile, bool OnFileTransfer);
    // Sync false raises on the calling thread.
    void SyncOnSendBytes(const QString& idFile, int64_t BytesSended, int64_t fileSize, int64_t TotalBytesSendedOfFile,
                         bool OnFileTransfer, bool Sync);

    // The list that holds a transfer on the receiving / sending side for a caller; None for
    // Unknown.
    static TransferList ReceivingList(TransferCaller CallerType) { return ReceivingListOf(CallerType); }
    static TransferList SendingList(TransferCaller CallerType) { return SendingListOf(CallerType); }
    static QString StatusWord(TZRTCFileTrasnferStatus status);

private:
    // What the parts get of the lists, the peers and the log.
    FileTransferBasics Basics();

    // The checks of the scheduler's timed pass, on its executor.
    // Ends, on both sides, every pushed file received here whose data stopped for longer than
    // kPushStallLimit.
    void EndStalledPushes();
    // Ends every running file whose peer is gone or whose connection closed or failed (or stayed
    // disconnected longer than kPushStallLimit).
    void EndFilesOfLostPeers();
    // Closes the channels of ended files whose delay ran out (all of them with `all`, from
    // the engine's destruction once the scheduler stopped).
    void CloseEndedChannels(bool all);

    // The session component for one call. The hold keeps this engine too (when shared) and is let
    // go on the release thread (off_thread_release.h): whichever thread drops it, neither the
    // component nor the engine ends under a thread of the engine or inside one of its calls.
    std::shared_ptr<ITransferSession> DesktopControl() const;
    TFilesControl* ListFor(TransferList ListType);
    bool Send(const QString& idPeer, const PeerCommand& command, QString* sentText = nullptr,
              PeerCommandForm form = PeerCommandForm::AsPeerTakes);
    std::shared_ptr<IPeer> FindPeer(const QString& idPeer);
    void LaunchTask(std::function<void(std::stop_token)> task);
    void PostEvent(std::function<void()> event);
    void DecFilesInProgress(const QString& idFile, const QString& reason);
    // A pending file was added: the scheduler looks at once.
    void PendingAdded();
    // The final event of a file, by who controls whom (nothing for an unknown peer).
    void RaiseFinalEvent(const IFileControlPtr& record, TZRTCFileTrasnferStatus status, TransferCaller Caller);
    void RaiseEndEvent(const TransferEndParams& p);
    void CancelPending(const IFileInfoPtr& entry, TransferCaller Caller);
    void StopRunningTransfer(const QString& idFile, TransferList ListType, TransferCaller Caller, bool tellPeer);
    void StopFile(const QString& idFile, TransferList ListType, TransferCaller Caller, bool tellPeer);
    void StopAllQueued();
    int32_t OpenRecordsOf(const QString& idPeer);
    void WalkRequestedFolder(const QString& idPeer, const QString& Folder, const QString& DestPath);
    // A listing answer is cut at the largest message that arrives whole between two peers.
    static constexpr qsizetype kMaxListingBytes = 16 * 1024 * 1024 - 64;
    // A request of the peer this side does not serve: logged, answered as for a missing file.
    void RefusePeerRequest(const QString& idPeer, const QString& idFile, TransferCaller CallerType,
                           const QString& what);
    // The folder of this side where clipboard files a peer sends are kept.
    QString ClipboardFolder() const;
    bool ClipboardPushAsked(const QString& idPeer, const QString& idFile, const QString& FileName);
    void EndMissingSource(const SendFileInfoParams& p);

    mutable std::mutex _controlLock;                 // guards _DesktopControl
    std::weak_ptr<ITransferSession> _DesktopControl;  // the session component may go first
    // The lists and counters are internally synchronised (registries with their own reader-writer
    // locks, atomics).
    TFilesInfo _listFiles;        // pending files
    TFilesControl _FilesInQueue;  // TransferList::Queue
    TFilesControl _RequestFile;   // TransferList::Request
    std::atomic<int64_t> _TotalBytesToSend{0}, _TotalBytesToReceive{0};
    std::atomic<int64_t> _BytesSended{0}, _BytesReceived{0};
    std::atomic<int32_t> _TotalFileToSend{0}, _TotalFileToReceive{0};
    std::atomic<bool> _PreparingQueue{false};
    std::atomic<bool> _StopTransfer{false};
    std::atomic<bool> _LogActive{false};
    std::atomic<bool> _debugOn{false};
    mutable std::mutex _settingsLock;  // guards _LogPath, _logControl and _tempPath
    QString _LogPath;
    std::unique_ptr<ZRTC::TTxtFileLog> _logControl;
    QString _tempPath;
    QString _version;

    static constexpr std::chrono::milliseconds kChannelCloseDelay{1000};
    struct ClosingChannel {
        QString idPeer;
        uint64_t channel = 0;
        std::chrono::steady_clock::time_point due;
        bool reusable = false;  // its file was sent whole, to one of our own peers
    };
    // The channel of a file that ended: closed a little later, unless the next push toward the
    // same peer takes it up first (`reusable`).
    void CloseChannelSoon(const QString& idPeer, uint64_t channel, bool reusable);
    // A channel of a file that ended, left open toward that peer, for a push about to start; 0
    // when there is none.
    uint64_t TakeEndedChannel(const QString& idPeer);
    std::mutex _closingLock;  // guards _closingChannels
    QList<ClosingChannel> _closingChannels;
    // Peers seen disconnected, since when; only the scheduler's pass (EndFilesOfLostPeers, on the
    // scheduler's executor) touches it.
    QHash<QString, std::chrono::steady_clock::time_point> _peersDownSince;
    PeerFileGate _gate;  // internally synchronised: what each peer was offered and where it may write
    // Internally synchronised; held by the records' draws too, which may outlive the engine.
    const std::shared_ptr<ChunkTableBudget> _tableBudget = std::make_shared<ChunkTableBudget>();

    // Threads that push whole files at once: more pushes wait for a free one.
    static constexpr int kPushThreads = 32;
    std::unique_ptr<ThreadEventQueue> _eventContext;  // lives on the creating thread; queued events die with it
    TaskGroup _tasks;                                 // one-shot threads
    PeerRequestWorkers _folderWalks{std::chrono::milliseconds(20)};  // "SendMeDir" answers, one worker per peer
    // The parts; each owns its state and its lock. Stopped in the destructor in this order:
    // scheduler, chunk requests, one-shot threads.
    ChunkWriteGate _chunkWrites;  // shared by the receiver (writes) and the completion and cancellation (releases)
    std::unique_ptr<FileTransferScheduler> _scheduler;
    std::unique_ptr<FileChunkRequests> _chunkRequests;
    std::unique_ptr<FileTransferCompletion> _completion;  // before the receiver, which ends files through it
    std::unique_ptr<FileChunkReceiver> _receiver;
    // Pushes of whole files, one task per file on a few long-lived threads.
    FileTransferWorkers _pushes{kPushThreads};
    // Short per-file steps (the request that starts a push).
    FileTransferWorkers _steps{4};
};
