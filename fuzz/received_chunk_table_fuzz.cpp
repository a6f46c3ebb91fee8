// The received-chunk table driven as a peer drives it: a chunk size and a file size announced,
// then chunks offered with lengths, sets of ten taken from a local copy, and size changes, every
// number chosen by the peer. What the table accepts must lie inside the file, and its memory
// within what its peer's small budget paid for, however often the count is changed.

#include "transport/received_chunk_table.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto budget = std::make_shared<ChunkTableBudget>(ChunkTableBudget::bytesFor(1 << 15));
    const QString peer = QStringLiteral("peer");
    std::shared_ptr<ChunkTableBudget::Draw> draw = budget->take(peer, input.ConsumeIntegralInRange<int64_t>(-1, 1 << 14));
    if (!draw)
        return 0;
    ReceivedChunkTable table(input.ConsumeIntegral<int32_t>(), draw);
    draw.reset();  // the table holds it alone
    // Counts are kept small enough that a run does not spend its time allocating.
    table.setFileSize(input.ConsumeIntegral<int64_t>());
    table.reset(input.ConsumeIntegralInRange<int32_t>(-2, 1 << 16));
    while (input.remaining_bytes() > 0) {
        const int32_t chunk = input.ConsumeIntegral<int32_t>();
        switch (input.ConsumeIntegralInRange(0, 5)) {
        case 0: {
            const int64_t length = input.ConsumeIntegral<int64_t>();
            if (!table.refusal(chunk, length).isEmpty())
                break;
            const int64_t end = table.offsetOf(chunk) + length;
            if (table.offsetOf(chunk) < 0 || end > table.fileSize())
                std::abort();  // accepted bytes outside the file
            table.markReceived(chunk);
            break;
        }
        case 1:
            table.markCovered(chunk, input.ConsumeIntegral<int64_t>());
            break;
        case 2:
            table.setFileSize(input.ConsumeIntegral<int64_t>());
            break;
        case 3:
            table.isReceived(chunk);
            table.expectedLength(chunk);
            break;
        case 4:
            table.reset(input.ConsumeIntegralInRange<int32_t>(-2, 1 << 16));
            break;
        default:
            ReceivedChunkTable::chunkCountFor(input.ConsumeIntegral<int64_t>(), chunk);
            break;
        }
        if (table.receivedCount() < 0 || table.receivedCount() > table.count())
            std::abort();
        if (budget->drawn(peer) > budget->bytesPerPeer() ||
            table.bytesHeld() > ChunkTableBudget::bytesFor(table.count()))
            std::abort();  // more memory than the peer's account pays for
    }
    return 0;
}
