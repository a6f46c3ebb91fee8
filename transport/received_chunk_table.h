#pragma once
// Which chunks of a received file have arrived, and which chunks a peer may send at all. Chunk n
// (from 1) covers the bytes from (n - 1) x chunk size, a full chunk size long except the last,
// which holds what remains of the file. Input from the peer is checked here before a byte is
// written: the chunk number, its place in the file and its length.

#include "transport/chunk_table_budget.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

class ReceivedChunkTable {
public:
    // The most chunks a table takes. The count comes from the peer, so the table holds one bit
    // per chunk and grows only as far as the highest chunk that arrived, never past its count
    // (8 MiB at most, and only for a peer that sent that chunk).
    static constexpr int32_t kMaxChunks = 1 << 26;

    // With a draw, the table never holds more than the draw pays for (ChunkTableBudget::bytesFor
    // its count): a count the draw cannot grow to is refused.
    explicit ReceivedChunkTable(int32_t chunkSize, std::shared_ptr<ChunkTableBudget::Draw> draw = nullptr)
        : FChunkSize(chunkSize), FDraw(std::move(draw)) {}

    // Makes the table exactly `count` entries long, all "not received"; a negative count, one
    // above kMaxChunks or one the draw cannot pay for leaves it empty (no chunk is then accepted)
    // and returns false.
    bool reset(int32_t count);
    // A negative size is taken as 0 (no chunk is then accepted).
    void setFileSize(int64_t size) { FFileSize = std::max<int64_t>(size, 0); }

    int32_t count() const { return FCount; }
    int32_t receivedCount() const { return FReceivedCount; }
    int64_t fileSize() const { return FFileSize; }
    int32_t chunkSize() const { return FChunkSize; }
    // The memory the table's bits hold now; never more than its draw paid for.
    int64_t bytesHeld() const { return int64_t((FReceived.capacity() + 63) / 64 * 8); }

    // 1 .. count(), false outside.
    bool isReceived(int32_t chunk) const;
    // Byte offset of a chunk (0 for a chunk number below 1); its length when the file is
    // fileSize() bytes long. Computed in 64 bits: no chunk number or size of a peer overflows.
    int64_t offsetOf(int32_t chunk) const { return (std::max<int64_t>(chunk, 1) - 1) * std::max(FChunkSize, 0); }
    int64_t expectedLength(int32_t chunk) const;

    // Empty when a chunk of that number and length may be written; otherwise why not (for the
    // log). Checks that the count agrees with the file size and chunk size, that the chunk lies in
    // 1 .. count(), and that its length is the chunk size, or what remains for the last one.
    QString refusal(int32_t chunk, int64_t length) const;

    // Marks one chunk; a chunk already marked is not counted twice.
    void markReceived(int32_t chunk);
    // Marks every chunk from `first` whose bytes lie wholly within the `bytes` bytes from its
    // start (a ten-chunk set taken from a local copy); returns how many were newly marked.
    int32_t markCovered(int32_t first, int64_t bytes);

    // The chunk count a file of `size` bytes has in chunks of `chunkSize` (0 for an empty file).
    static int64_t chunkCountFor(int64_t size, int32_t chunkSize);

private:
    int32_t FChunkSize;
    int64_t FFileSize = 0;
    int32_t FReceivedCount = 0;
    int32_t FCount = 0;
    std::vector<bool> FReceived;  // one bit per chunk, up to the highest chunk marked
    std::shared_ptr<ChunkTableBudget::Draw> FDraw;
};
