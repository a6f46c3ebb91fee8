#pragma once
// The scheduler of the file-transfer engine: starts pending files on one sequenced executor. A
// file starts as soon as a place frees or the file is prepared, up to a bounded number of files
// in flight per peer and direction; a pass every 400 ms (a timer on the replaceable clock) stays
// as the wake-up that retries and gives up stalled pushes. A peer older than the JSON commands
// (or not a "PC") keeps the old pace: one file at a time toward it, started only on a pass, one
// per pass. A clipboard file starts whatever the count. The scheduler owns the count of files in
// progress and the table of the transfers it started (started_transfer_table.h), which only its executor
// touches: a place is taken when a file starts and given back when it ends.
//
// Owned by the engine (zrtc_file_transfer.h), which passes in what the scheduler needs of it.

#include "platform/sequenced_executor.h"
#include "transport/file_transfer_calls.h"
#include "transport/files_info.h"
#include "transport/started_transfer_table.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

class FileTransferScheduler {
public:
    // Files in flight toward one of our own peers, per direction: enough to keep the channel
    // busy while each small file waits out its four round trips, and within the records a side
    // keeps open per peer (TZRTCFileTransfer::kMaxOpenRecordsPerPeer) when both sides push and
    // pull at once, each file of one side holding a record on each side.
    static constexpr int32_t kFilesInFlightPerPeer = 32;
    // Bytes of those files together: a pushed file is held in memory until it is put in place,
    // so large files run fewer at once. A file larger than this runs alone.
    static constexpr int64_t kBytesInFlightPerPeer = int64_t(16) << 20;
    // Pending entries looked at per start round: a long queue of one peer's files costs no more.
    static constexpr int kLookAhead = 64;

    // What the scheduler needs of its owner. Called on the scheduler's executor.
    struct Needs {
        TFilesInfo& Pending;                                         // the pending list, internally synchronised
        std::function<bool(const QString& idPeer)> PeerTakesJson;    // one of our own peers
        std::function<bool(const SendFileParams&)> SendFile;         // announces a push; false: not sent
        std::function<void(const RequestFileParams&)> RequestFile;   // asks for a file
        std::function<bool(const QString& idFile)> Listed;           // a record of this side holds the file
        std::function<void(const TransferEndParams&)> RaiseEndEvent; // a started file that ends unrun
        std::function<void()> OnPass;                                // the owner's checks of the timed pass
        std::function<void(const QString& msg, bool Error)> WriteLog;
        std::chrono::milliseconds TakeUpLimit;                       // a start nobody takes up is given up after it
    };

    explicit FileTransferScheduler(Needs needs);
    ~FileTransferScheduler() { Stop(); }

    // Starts the passes once; before it nothing starts. Later calls do nothing.
    void Start();
    // Ends the passes and waits for a job that runs. Any thread.
    void Stop();
    // A pending file was added or a place freed: the executor looks at once. Any thread.
    void Wake();

    int32_t FilesInProgress() const { return FFilesInProgress.load(); }
    // Sets the count; 0 also forgets which files held places.
    void SetFilesInProgress(int32_t value);
    // The file's place is given back. The count never goes below 0, so a late or doubled end
    // cannot let more files run than the limit allows; a file that held no place changes no
    // peer's share. Any thread.
    void Release(const QString& idFile, const QString& reason);

private:
    // Runs `job` on the executor: at once when called from it, else queued.
    void OnExecutor(std::function<void()> job);
    void ArmPass();
    void Pass();
    // Starts what may start now; `pass` is true on the timed pass.
    void StartPending(bool pass);
    bool MayStart(const IFileInfoPtr& entry, bool pass, bool& olderConsidered);
    void StartEntry(const IFileInfoPtr& entry);
    void TakePlace(const IFileInfoPtr& entry);
    // One file fewer in progress, never below 0; the count left.
    int32_t LowerCount();
    // Files that no record holds long after their start end with an error and give their places
    // back.
    void GiveUpUnheld();

    Needs F;
    std::atomic<int32_t> FFilesInProgress{0};
    std::atomic<bool> FStarted{false};
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FWakeQueued{false};  // a start round is queued and has not begun
    StartedTransferTable FTable;                  // only the executor's jobs touch it
    SequencedExecutor FExecutor{QStringLiteral("FileTransferScheduler")};  // last: its jobs use the above
};
