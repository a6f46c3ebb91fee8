#pragma once
// The scheduler of the file-transfer engine: one thread that passes every 400 ms (on the
// replaceable clock) and starts at most one pending file per pass, while fewer files than the
// limit are in progress (a clipboard file at once), and gives up stalled pushes. It owns the
// count of files in progress: a place is taken when a file starts and given back when it ends.
// Part of the engine (zrtc_file_transfer.h).

#include <QString>
#include <atomic>
#include <cstdint>
#include <stop_token>
#include <thread>

class TZRTCFileTransfer;

class FileTransferScheduler {
public:
    explicit FileTransferScheduler(TZRTCFileTransfer& Engine) : FEngine(Engine) {}
    ~FileTransferScheduler() { Stop(); }

    // Starts the thread once; later calls do nothing.
    void Start();
    // Ends the thread and waits for it. Not from the thread itself.
    void Stop();

    int32_t FilesInProgress() const { return FFilesInProgress.load(); }
    void SetFilesInProgress(int32_t value) { FFilesInProgress.store(value); }
    // A place is given back; never below 0, so a late or doubled end cannot let more files run
    // than the limit allows.
    void Release(const QString& reason);

private:
    void Loop(std::stop_token stop);
    bool StartNextPending();

    TZRTCFileTransfer& FEngine;
    std::atomic<int32_t> FFilesInProgress{0};
    std::atomic<bool> FTerminated{false};
    std::jthread FThread;  // started and stopped only by the engine's own thread
};
