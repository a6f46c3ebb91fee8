// A receiving print job driven as a peer drives it: a size and a chunk count announced, then
// chunks with numbers, stated lengths, bytes and checksums, every one of them the peer's choice
// (the checksum is right about half the time, so that accepted chunks are reached). What the
// document takes must lie inside what was announced, and only an acceptable chunk is taken.

#include "foundation/file_digest.h"
#include "transport/received_print_document.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // Mostly sizes of a few chunks, so that right lengths are reachable; now and then anything.
    const int64_t announced = input.ConsumeBool() ? input.ConsumeIntegralInRange<int64_t>(-2, 3 * kPrintChunkSize + 7)
                                                  : input.ConsumeIntegral<int64_t>();
    const int32_t count = input.ConsumeBool() ? int32_t(PrintChunkCount(announced)) : input.ConsumeIntegral<int32_t>();
    const bool refused = !ReceivedPrintDocument::refusal(announced, count).isEmpty();
    ReceivedPrintDocument document(announced, count);
    while (input.remaining_bytes() > 0) {
        const int32_t chunk = input.ConsumeIntegralInRange<int32_t>(-1, 5);
        const bool ruleLength = input.ConsumeBool();
        const int64_t length = ruleLength ? PrintChunkLength(announced, chunk) : input.ConsumeIntegralInRange<int64_t>(0, 300);
        const uint8_t fill = input.ConsumeIntegral<uint8_t>();
        const QByteArray bytes{qsizetype(length), char(fill)};
        const int32_t stated = input.ConsumeBool() ? int32_t(length) : input.ConsumeIntegral<int32_t>();
        const QString checksum = input.ConsumeBool() ? BytesMD5(bytes) : QString::fromStdString(input.ConsumeRandomLengthString(40));
        const bool acceptable = document.chunkRefusal(chunk, stated, bytes.size()).isEmpty();
        const bool taken = document.write(chunk, checksum, stated, bytes);
        if (taken && (!acceptable || refused))
            std::abort();  // took a chunk it should have refused
        if (document.bytes().size() > std::max<int64_t>(announced, 0))
            std::abort();  // grew past what was announced
    }
    return 0;
}
