#pragma once
// Chunk reception on the receiving side: the sender's description taken in and the mode chosen,
// chunks written and reported, confirmed ten-chunk sets taken from the local copy, and the watch
// that gives up a pushed file whose data stopped. Owned by the file-transfer engine
// (zrtc_file_transfer.h), whose operations of the same names call it; it gets what it needs of the
// engine passed in (Needs) and asks the chunk requests and the completion, its siblings, directly.

#include "platform/clock.h"
#include "transport/chunk_write_gate.h"
#include "transport/file_control.h"
#include "transport/file_transfer_basics.h"
#include "transport/file_transfer_calls.h"
#include "transport/file_transfer_types.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

// The shortest chunk length for which a set checksum is ever computed.
inline constexpr int32_t kMinChecksumChunkLength = 4096;

// The checksum of the ten-chunk set that starts at `chunk`, sent with its request so that the
// sender may confirm the set instead of sending it: only for a set that starts a ten, lies wholly
// within the file, and of which this side holds an older copy (its temporary file or the file in
// place). Empty otherwise.
QString ChecksumSetFor(const IFileControlPtr& record, int32_t chunk);

class FileChunkRequests;
class FileTransferCompletion;

class FileChunkReceiver {
public:
    struct Needs {
        FileTransferBasics Basics;
        ChunkWriteGate& Writes;
        FileChunkRequests& Requests;          // asks the sender for a chunk
        FileTransferCompletion& Completion;   // ends a file that cannot complete
        std::atomic<int64_t>& BytesReceived;  // the engine's counter
        // Asks the sender to push the whole file ("SendFile"), off the calling thread.
        std::function<void(const QString& idDest, const QString& idFile, TransferCaller CallerType)> AskForPush;
        // The window's progress of a file received.
        std::function<void(const QString& idFile, int64_t BytesReceived, int64_t fileSize,
                           int64_t TotalTBytesReceivedOfFile, bool OnFileTransfer)>
            RaiseReceiveBytes;
        std::function<void(const FileTransferHostEvent&)> RaiseHostEvent;
        std::chrono::milliseconds PushStallLimit;  // a pushed file without data for longer is given up
    };

    explicit FileChunkReceiver(Needs needs) : F(std::move(needs)) {}

    void StartRequestChunks(const FileDescriptionParams& p);
    bool WriteFileChunk(const QString& idFile, const QByteArray& Buff, int32_t Chunk, TransferCaller CallerType,
                        QString& Compression);
    bool WriteFileSetChunkFromLocal(const QString& idFile, int32_t Chunk, TransferCaller CallerType, bool& IsEof);

    // The pushed-file watch: a pushed file received here is watched from its start until it
    // leaves its list; EndStalledPushes ends those whose data stopped for longer than the limit.
    void NoteDataArrived(const QString& idFile, TransferCaller CallerType, const QString& idPeer);
    // The file left its list: its watch and its description are forgotten.
    void ForgetDataTime(const QString& idFile);
    void EndStalledPushes();

private:
    // True the first time a record is described; later descriptions are refused. Kept in the
    // record, so a file sent again under the same identifier after its record ended starts anew.
    static bool FirstDescription(const IFileControlPtr& record);
    void ReportWritten(const IFileControlPtr& record, const QString& idFile, TransferCaller CallerType,
                       int32_t written, qsizetype arrivedLength, const QString& Compression);
    // The progress of a file received: the window's, or the host event of a file of the other side.
    void RaiseProgress(const IFileControlPtr& record, TransferCaller CallerType, int64_t bytes, int64_t total);

    struct PushedFileWatch {
        IClock::TimePoint lastData;
        TransferCaller callerType = TransferCaller::Unknown;
        QString idPeer;
    };

    Needs F;
    std::mutex FWatchLock;  // guards FLastData
    QHash<QString, PushedFileWatch> FLastData;  // pushed files being received here, by identifier
};
