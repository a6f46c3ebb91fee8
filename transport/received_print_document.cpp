#include "transport/received_print_document.h"

#include "foundation/file_digest.h"

#include <cstring>

int64_t PrintChunkCount(int64_t Size) {
    if (Size <= 0)
        return 0;
    return Size / kPrintChunkSize + (Size % kPrintChunkSize > 0 ? 1 : 0);
}

int64_t PrintChunkLength(int64_t Size, int64_t Chunk) {
    if (Chunk < 1 || Chunk > PrintChunkCount(Size))
        return 0;
    const int64_t start = (Chunk - 1) * kPrintChunkSize;
    return std::min<int64_t>(kPrintChunkSize, Size - start);
}

QString ReceivedPrintDocument::refusal(int64_t AnnouncedSize, int32_t ChunkTot) {
    if (AnnouncedSize < 0 || AnnouncedSize > kMaxReceivedPrintDocument)
        return QStringLiteral("size %1 outside 0..%2").arg(AnnouncedSize).arg(kMaxReceivedPrintDocument);
    if (ChunkTot != PrintChunkCount(AnnouncedSize))
        return QStringLiteral("%1 chunks announced for %2 bytes, %3 expected")
            .arg(ChunkTot)
            .arg(AnnouncedSize)
            .arg(PrintChunkCount(AnnouncedSize));
    return {};
}

ReceivedPrintDocument::ReceivedPrintDocument(int64_t AnnouncedSize, int32_t ChunkTot)
    : FAnnouncedSize(AnnouncedSize), FChunkTot(ChunkTot), FRefused(!refusal(AnnouncedSize, ChunkTot).isEmpty()) {}

QString ReceivedPrintDocument::chunkRefusal(int32_t Chunk, int32_t DataLength, qsizetype BytesLength) const {
    if (FRefused)
        return QStringLiteral("the document itself was refused");
    if (Chunk < 1 || Chunk > FChunkTot)
        return QStringLiteral("chunk %1 outside 1..%2").arg(Chunk).arg(FChunkTot);
    const int64_t expected = PrintChunkLength(FAnnouncedSize, Chunk);
    if (DataLength != expected || BytesLength != expected)
        return QStringLiteral("chunk %1 of %2 bytes (%3 stated), %4 expected")
            .arg(Chunk)
            .arg(BytesLength)
            .arg(DataLength)
            .arg(expected);
    return {};
}

bool ReceivedPrintDocument::write(int32_t Chunk, const QString& Checksum, int32_t DataLength, QByteArrayView Data) {
    if (!chunkRefusal(Chunk, DataLength, Data.size()).isEmpty() || BytesMD5(Data) != Checksum)
        return false;
    const int64_t start = int64_t(Chunk - 1) * kPrintChunkSize;
    const int64_t end = start + Data.size();
    if (FBytes.size() < end)
        FBytes.resize(qsizetype(end), '\0');
    std::memcpy(FBytes.data() + start, Data.data(), size_t(Data.size()));
    return true;
}
