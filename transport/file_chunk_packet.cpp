#include "transport/file_chunk_packet.h"

#include "transport/peer_command.h"

namespace {

bool ReadDigits(const QByteArray& bytes, int from, int count, int64_t& value) {
    value = 0;
    for (int i = from; i < from + count; ++i) {
        const char c = bytes.at(i);
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

QByteArray BuildFileChunkPacket(TransferCaller CallerType, const QString& FileId, int32_t Chunk, const QByteArray& Data) {
    if (FileId.size() != 32 || Chunk < 1 || Chunk > 999999999 || Data.size() > 999999 ||
        CallerType == TransferCaller::Unknown)
        return {};
    QByteArray packet;
    packet.reserve(kChunkPacketHeaderLength + Data.size());
    packet.append(char(CallerTypeLetter(CallerType).unicode()));
    packet.append(FileId.toLatin1());
    packet.append(QByteArray::number(Chunk).rightJustified(9, '0'));
    packet.append(QByteArray::number(Data.size()).rightJustified(6, '0'));
    packet.append(Data);
    return packet;
}

bool ParseFileChunkPacket(const QByteArray& Packet, FileChunkPacket& Result, QString& Error) {
    if (Packet.size() < kChunkPacketHeaderLength) {
        Error = QStringLiteral("short packet ") + QString::number(Packet.size());
        return false;
    }
    Result.CallerType = CallerTypeOfLetter(QLatin1Char(Packet.at(0)));
    Result.FileId = QString::fromLatin1(Packet.mid(1, 32));
    int64_t chunk = 0;
    int64_t length = 0;
    if (!ReadDigits(Packet, 33, 9, chunk) || !ReadDigits(Packet, 42, 6, length)) {
        Error = Result.FileId + QStringLiteral(" header not readable");
        return false;
    }
    const qsizetype actual = Packet.size() - kChunkPacketHeaderLength;
    if (length != actual) {
        Error = Result.FileId + QStringLiteral(" wrong packet ") + QString::number(actual) + QStringLiteral("<>") +
                QString::number(length);
        return false;
    }
    Result.Chunk = int32_t(chunk);
    Result.Data = Packet.mid(kChunkPacketHeaderLength);
    return true;
}
