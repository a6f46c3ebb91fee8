#pragma once
// The sender's push of a whole file: every chunk, in order, over the file's own data channel,
// throttled on the channel's buffered amount so its send queue never overflows. It never changes
// the file's status: the receiver's messages end the transfer.

#include "transport/file_transfer_interface.h"

#include <stop_token>

struct PushThresholds {
    int64_t Send = 0;      // T: wait while at least this much is queued
    int64_t LowWater = 0;  // L
};

// T = 2 x chunk (at least 131072), cut to MaxSendQueueSize - 8192 when that is known (> 0), never
// below one chunk; L = T / 2.
PushThresholds ComputePushThresholds(int32_t ChunkSize, int64_t MaxSendQueueSize);

class TTHSendCompleteFile {
public:
    TTHSendCompleteFile(IFileTransfer& FileTransfer, QString idDest, QString idFile, TransferCaller CallerType);
    // Pushes the file; returns when it is sent, stopped (the file's stop flag or the token), or
    // the connection broke. Never throws.
    void Run(std::stop_token stop);

private:
    bool Stopped(const std::stop_token& stop) const;
    void WaitWhileQueued(const std::stop_token& stop, int64_t limit, std::chrono::milliseconds maxWait);
    void Measure();
    void Log(const QString& text, bool forced = false) { _FileTransfer.WriteLog(text, forced); }

    // The session component for one use, as the engine hands it out: the push never keeps it
    // alive, and never lets it go on the push's own thread.
    std::shared_ptr<ITransferSession> Session() const { return _FileTransfer.GetDesktopControl(); }

    IFileTransfer& _FileTransfer;
    const QString _idDest;
    const QString _idFile;
    const TransferCaller _CallerType;
    IFileControlPtr _FileToSend;
    PushThresholds _thresholds;
};
