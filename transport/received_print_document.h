#pragma once
// The document a receiving print job assembles from a peer's chunks, in memory. Everything about
// a chunk is the peer's word: its number, its length, its bytes and its checksum. A chunk is
// taken only when its number lies in 1 .. the announced count, its length is the one the chunk
// rule gives for that number, and its bytes match the checksum; so the document never grows past
// the size announced, and that size is bounded before anything is taken.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

// Chunk n (from 1) covers bytes (n - 1) x kPrintChunkSize on, kPrintChunkSize long except the
// last, which holds what remains.
inline constexpr int32_t kPrintChunkSize = 102400;
// The most a receiving job holds in memory.
inline constexpr int64_t kMaxReceivedPrintDocument = int64_t(1) << 30;

// size div kPrintChunkSize, plus one for a remainder; 0 for an empty or negative size.
int64_t PrintChunkCount(int64_t Size);
// The length of chunk Chunk of a document of Size bytes; 0 outside 1 .. PrintChunkCount(Size).
int64_t PrintChunkLength(int64_t Size, int64_t Chunk);

class ReceivedPrintDocument {
public:
    // Why a document announced with that size and chunk count is not received; empty when it
    // is: the size lies in 0 .. kMaxReceivedPrintDocument and the count is the rule's for it.
    static QString refusal(int64_t AnnouncedSize, int32_t ChunkTot);

    // A document that refusal() refuses takes no chunk at all.
    ReceivedPrintDocument(int64_t AnnouncedSize, int32_t ChunkTot);

    // Why this chunk is not taken; empty when it is acceptable (number, stated length and the
    // length of the bytes). The checksum is not looked at here.
    QString chunkRefusal(int32_t Chunk, int32_t DataLength, qsizetype BytesLength) const;
    // Takes the chunk when it is acceptable and Checksum equals the bytes' MD5 in upper-case
    // hexadecimal exactly; the bytes are then written at the chunk's place. False otherwise,
    // with nothing written.
    bool write(int32_t Chunk, const QString& Checksum, int32_t DataLength, QByteArrayView Data);

    // The bytes so far: up to the end of the furthest chunk taken.
    const QByteArray& bytes() const { return FBytes; }

private:
    int64_t FAnnouncedSize;
    int32_t FChunkTot;
    bool FRefused;
    QByteArray FBytes;
};
