#pragma once
// Chunk reception on the receiving side: the sender's description taken in and the mode chosen,
// chunks written and reported, confirmed ten-chunk sets taken from the local copy, and the watch
// that gives up a pushed file whose data stopped. Part of the file-transfer engine
// (zrtc_file_transfer.h); the engine's operations of the same names call it.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <mutex>

#include "platform/clock.h"
#include "transport/file_control.h"
#include "transport/file_transfer_calls.h"
#include "transport/file_transfer_types.h"

class TZRTCFileTransfer;

class FileChunkReceiver {
public:
    explicit FileChunkReceiver(TZRTCFileTransfer& Engine) : FEngine(Engine) {}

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

    // Runs `work` with no chunk being written meanwhile: the release of a removed record's files
    // (cancellation, finalisation) never races a write into them.
    void WithWritesHeld(const std::function<void()>& work) {
        std::lock_guard lock(FWriteLock);
        work();
    }

private:
    // True the first time a record is described; later descriptions are refused. Kept in the
    // record, so a file sent again under the same identifier after its record ended starts anew.
    static bool FirstDescription(const IFileControlPtr& record);
    void ReportWritten(const IFileControlPtr& record, const QString& idFile, TransferCaller CallerType,
                       int32_t written, qsizetype arrivedLength, const QString& Compression);

    struct PushedFileWatch {
        IClock::TimePoint lastData;
        TransferCaller callerType = TransferCaller::Unknown;
        QString idPeer;
    };

    TZRTCFileTransfer& FEngine;
    std::mutex FWriteLock;  // held around every chunk write and around a removed record's release
    std::mutex FWatchLock;  // guards FLastData
    QHash<QString, PushedFileWatch> FLastData;  // pushed files being received here, by identifier
};
