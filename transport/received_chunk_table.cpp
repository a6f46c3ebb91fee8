#include "transport/received_chunk_table.h"

#include <algorithm>

bool ReceivedChunkTable::reset(int32_t count) {
    FReceived.clear();
    FReceived.shrink_to_fit();
    FReceivedCount = 0;
    FCount = 0;
    if (count < 0 || count > kMaxChunks)
        return false;
    if (FDraw && !FDraw->resize(ChunkTableBudget::bytesFor(count)))
        return false;
    FCount = count;
    return true;
}

bool ReceivedChunkTable::isReceived(int32_t chunk) const {
    return chunk >= 1 && size_t(chunk) <= FReceived.size() && FReceived[size_t(chunk - 1)];
}

int64_t ReceivedChunkTable::expectedLength(int32_t chunk) const {
    if (chunk < 1 || FChunkSize <= 0)
        return 0;
    return std::clamp<int64_t>(FFileSize - offsetOf(chunk), 0, FChunkSize);
}

int64_t ReceivedChunkTable::chunkCountFor(int64_t size, int32_t chunkSize) {
    if (size <= 0 || chunkSize <= 0)
        return 0;
    return size / chunkSize + (size % chunkSize != 0 ? 1 : 0);
}

QString ReceivedChunkTable::refusal(int32_t chunk, int64_t length) const {
    if (FChunkSize <= 0)
        return QStringLiteral("no chunk size");
    if (chunkCountFor(FFileSize, FChunkSize) != count())
        return QStringLiteral("%1 chunks do not make a file of %2 bytes").arg(count()).arg(FFileSize);
    if (chunk < 1 || chunk > count())
        return QStringLiteral("chunk %1 outside 1..%2").arg(chunk).arg(count());
    if (length != expectedLength(chunk))
        return QStringLiteral("chunk %1 has %2 bytes, %3 expected").arg(chunk).arg(length).arg(expectedLength(chunk));
    return {};
}

void ReceivedChunkTable::markReceived(int32_t chunk) {
    if (chunk < 1 || chunk > count() || isReceived(chunk))
        return;
    if (FReceived.size() < size_t(chunk)) {
        // Grown geometrically for chunks that arrive in order, but never past the count: the
        // table's memory stays within what its draw paid for.
        if (FReceived.capacity() < size_t(chunk))
            FReceived.reserve(std::min(size_t(count()), std::max(size_t(chunk), 2 * FReceived.capacity())));
        FReceived.resize(size_t(chunk), false);
    }
    FReceived[size_t(chunk - 1)] = true;
    ++FReceivedCount;
}

int32_t ReceivedChunkTable::markCovered(int32_t first, int64_t bytes) {
    const int32_t before = FReceivedCount;
    if (first < 1 || first > count() || bytes <= 0 || FChunkSize <= 0)
        return 0;
    // Never more than ten chunks' worth from a set, so the sum cannot overflow either.
    const int64_t end = offsetOf(first) + std::min<int64_t>(bytes, int64_t(10) * FChunkSize);
    for (int32_t chunk = first; chunk <= count(); ++chunk) {
        if (offsetOf(chunk) + expectedLength(chunk) > end || expectedLength(chunk) == 0)
            break;
        markReceived(chunk);
    }
    return FReceivedCount - before;
}
