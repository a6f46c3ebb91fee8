// A chunk packet as it arrives after its tag byte. A packet that reads and that a sender could
// have written is written again byte for byte.

#include "transport/file_chunk_packet.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QByteArray packet = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    FileChunkPacket parsed;
    QString error;
    if (!ParseFileChunkPacket(packet, parsed, error))
        return 0;
    if (parsed.Data.size() != packet.size() - kChunkPacketHeaderLength)
        std::abort();
    const QByteArray rebuilt = BuildFileChunkPacket(parsed.CallerType, parsed.FileId, parsed.Chunk, parsed.Data);
    if (!rebuilt.isEmpty() && rebuilt != packet)
        std::abort();
    return 0;
}
