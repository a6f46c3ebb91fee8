#pragma once
// The receiver's chunk requests: each "SendMeChunk" is repeated until its chunk arrives (at most
// three sends, at least 1300 ms apart), and a chunk that has not arrived within about 7 s ends the
// whole file in error. The requests run on one worker per peer (PeerRequestWorkers): however many
// are pending, a peer costs one thread. Owned by the file-transfer engine (zrtc_file_transfer.h),
// which passes in what it needs of the lists, the peers and the log.

#include "platform/clock.h"
#include "transport/file_transfer_basics.h"
#include "transport/file_transfer_types.h"
#include "transport/peer_request_workers.h"

#include <QHash>
#include <QString>
#include <mutex>
#include <memory>

class IPeer;

class FileChunkRequests {
public:
    explicit FileChunkRequests(FileTransferBasics Basics) : F(std::move(Basics)) {}

    // Queues a request on the peer's worker; the first send goes out on its next pass.
    void Request(const QString& idDest, const QString& idFile, TransferCaller CallerType, int32_t NumChunk,
                 const QString& Checksum10Chunk);
    // Stops every worker and waits for it; pending requests are dropped. Not from a request.
    void StopAndWait() { FWorkers.StopAndWait(); }

private:
    struct ChunkRequest {
        QString idDest;
        QString idFile;
        TransferCaller CallerType = TransferCaller::Unknown;
        int32_t NumChunk = 0;
        QString Checksum10Chunk;
        std::shared_ptr<IPeer> peer;
        IClock::TimePoint started;
        IClock::TimePoint lastSend;
        int sends = 0;
        bool lastSendOk = false;
        uint64_t generation = 0;  // superseded when the file's latest request is a newer one
    };
    enum class State { Waiting, Answered, GivenUp };
    // One pass of the peer's worker over a request; true when it is finished.
    bool Step(ChunkRequest& request, const std::stop_token& stop);
    State StepOnce(ChunkRequest& request);
    bool Superseded(const ChunkRequest& request);
    void Finished(const ChunkRequest& request);

    FileTransferBasics F;
    // Owns the per-peer threads and their queues, under its own lock; a request's fields are
    // touched only by the worker that runs it.
    PeerRequestWorkers FWorkers{std::chrono::milliseconds(20)};
    // At most one outstanding request per file: a new request for a file supersedes the one
    // waiting, which ends at its next step (a peer confirming sets over and over costs nothing).
    std::mutex FLatestLock;                  // guards FLatest and FNextGeneration
    QHash<QString, uint64_t> FLatest;        // file identifier -> generation of its latest request
    uint64_t FNextGeneration = 0;
};
