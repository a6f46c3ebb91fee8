#pragma once
// The scheduler of the file-transfer engine: one thread that starts pending files. A file starts
// as soon as a place frees or the file is prepared, up to a bounded number of files in flight
// per peer and direction; the pass every 400 ms (on the replaceable clock) stays as the wake-up
// that retries and gives up stalled pushes. A peer older than the JSON commands (or not a "PC")
// keeps the old pace: one file at a time toward it, started only on a pass, one per pass. A
// clipboard file starts whatever the count. The scheduler owns the count of files in progress: a
// place is taken when a file starts and given back when it ends. Part of the engine
// (zrtc_file_transfer.h).

#include "platform/clock.h"
#include "transport/file_info.h"

#include <QHash>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <thread>

class TZRTCFileTransfer;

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

    explicit FileTransferScheduler(TZRTCFileTransfer& Engine) : FEngine(Engine) {}
    ~FileTransferScheduler() { Stop(); }

    // Starts the thread once; later calls do nothing.
    void Start();
    // Ends the thread and waits for it. Not from the thread itself.
    void Stop();
    // A pending file was added or a place freed: the thread looks at once. Any thread.
    void Wake();

    int32_t FilesInProgress() const { return FFilesInProgress.load(); }
    // Sets the count; 0 also forgets which files held places.
    void SetFilesInProgress(int32_t value);
    // The file's place is given back. The count never goes below 0, so a late or doubled end
    // cannot let more files run than the limit allows; a file that held no place changes no
    // peer's share.
    void Release(const QString& idFile, const QString& reason);
    // Files in flight toward that peer in that direction (tests).
    int32_t InFlight(const QString& idPeer, TTRansferType direction) const;

private:
    struct Flight {
        QString share;  // peer and direction
        IClock::TimePoint started;
        IFileInfoPtr entry;  // what was started
    };
    struct Share {
        int32_t files = 0;
        int64_t bytes = 0;
    };

    void Loop(std::stop_token stop);
    // Starts what may start now; `pass` is true on the timed pass.
    void StartPending(bool pass);
    bool MayStart(const IFileInfoPtr& entry, bool pass, bool& olderStartedThisPass);
    void StartEntry(const IFileInfoPtr& entry);
    void TakePlace(const IFileInfoPtr& entry);
    // Files that never reached either list long after their start end with an error and give
    // their places back.
    void ForgetLostFlights();
    static QString ShareOf(const QString& idPeer, TTRansferType direction);

    TZRTCFileTransfer& FEngine;
    std::atomic<int32_t> FFilesInProgress{0};
    std::atomic<bool> FTerminated{false};
    mutable std::mutex FLock;  // guards FWoken, FFlights and FShares
    std::condition_variable_any FWake;
    bool FWoken = false;
    QHash<QString, Flight> FFlights;  // files holding a place, by identifier
    QHash<QString, Share> FShares;    // places held per peer and direction
    std::jthread FThread;             // started and stopped only by the engine's own thread
};
