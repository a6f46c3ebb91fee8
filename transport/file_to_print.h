#pragma once
// One remote-print job: a spooled file cut into chunks of 102,400 bytes with an MD5 check per
// chunk, on the peer that sends it, and the document assembled in memory on the peer that prints
// it. Jobs are shared: the job list and the threads that send, fetch and store chunks each hold
// one, and every operation here may be called from any of them.

#include "foundation/guarded_value.h"
#include "platform/clock.h"
#include "transport/received_print_document.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class TPeer;

// The state of one print job in the session component's print queue.
enum class TFileToPrintStatus : uint8_t { Queded, Sending, Error, Aborted, Complete };

class TTFileToPrint {
public:
    // A job that sends FileName to Peer. The file is opened for reading, others may read it but
    // not write it; ID is a new message identifier. Error tells why the job is unusable: "Void
    // filename", "File " + name + " not exist", "Peer " + id + " not exist" (no file opened then;
    // id is the job's, empty for a sending job), or the open's failure.
    static std::shared_ptr<TTFileToPrint> ForSending(std::shared_ptr<TPeer> Peer, const QString& FileName);
    // A job that receives the document IDFile of FileSize bytes in ChunkTot chunks from Peer.
    // A size above what a receiving job holds, or a count that is not the chunk rule's for the
    // size, is refused here with a log line: Error is set and no chunk is ever taken.
    static std::shared_ptr<TTFileToPrint> ForReceiving(std::shared_ptr<TPeer> Peer, const QString& IDFile,
                                                       int64_t FileSize, int32_t ChunkTot);
    ~TTFileToPrint();
    TTFileToPrint(const TTFileToPrint&) = delete;
    TTFileToPrint& operator=(const TTFileToPrint&) = delete;

    QString ID() const { return FId; }
    QString Title() const { return FTitle; }
    void SetTitle(const QString& Value) { FTitle = Value; }
    std::shared_ptr<TPeer> Peer() const { return FPeer; }
    int32_t Chunk_tot() const { return FChunkTot; }
    QString Filename() const { return FFilename; }
    QString Error() const { return FErr; }
    QString Sender() const { return FSender; }
    int64_t FileSize() const { return FFileSize; }

    // Sending side: chunk numchunk (1 .. Chunk_tot) of the file, 102,400 bytes or the rest;
    // cheksum its MD5 in upper-case hexadecimal; perc the share of the file sent once it is out
    // (chunk end x 100 div size). Empty bytes, and the outputs untouched, on any failure (no
    // file, a number out of range, a short read).
    QByteArray GetChunk(int32_t numchunk, int32_t& size, QString& cheksum, int32_t& perc);
    // Receiving side: takes chunk numchunk when its number, length and checksum hold (see
    // ReceivedPrintDocument); the position then becomes numchunk. False, position unchanged,
    // otherwise.
    bool WriteChunk(int32_t numchunk, const QString& chechksum, int32_t dataLenght, const QByteArray& data);
    // The number of the last chunk written and verified; 0 before any.
    int32_t GetPosition() const { return FChunk.load(); }
    // Receiving side: when the position last moved, on the program's clock (the epoch before).
    IClock::TimePoint LastWritten() const;
    // Receiving side: the document as assembled so far.
    QByteArray FileW() const;

    // MD5 of all the bytes, as 32 upper-case hexadecimal digits.
    static QString GetBufferChecksum(QByteArrayView Buffer);

private:
    TTFileToPrint(std::shared_ptr<TPeer> Peer, QString Id, int64_t FileSize, int32_t ChunkTot);
    void OpenForSending(const QString& FileName);

    std::shared_ptr<TPeer> FPeer;
    QString FId;
    GuardedValue<QString> FTitle;
    QString FFilename;
    QString FErr;
    QString FSender;
    int64_t FFileSize = 0;
    int32_t FChunkTot = 0;
    std::atomic<int32_t> FChunk{0};

    mutable std::mutex FStreamLock;  // guards FFileR, FFileW and FWrittenAt
    IClock::TimePoint FWrittenAt{};
    std::unique_ptr<QFile> FFileR;
    std::unique_ptr<ReceivedPrintDocument> FFileW;
};
