#pragma once
// The binary packet every file chunk travels in (pull and push alike), after the channel's tag
// byte: a 48-character ASCII header - caller type (1), file identifier (32), chunk number
// (9 digits, zero-padded), data length (6 digits, zero-padded) - then the data.

#include "transport/file_transfer_types.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <cstdint>

inline constexpr int kChunkPacketHeaderLength = 48;

struct FileChunkPacket {
    TransferCaller CallerType = TransferCaller::Unknown;  // Unknown for any other letter
    QString FileId;
    int32_t Chunk = 0;
    QByteArray Data;
};

// The header followed by the data; empty when the fields cannot be written (identifier not 32
// characters, chunk outside 1..999999999, data longer than 999999 bytes, caller Unknown).
QByteArray BuildFileChunkPacket(TransferCaller CallerType, const QString& FileId, int32_t Chunk, const QByteArray& Data);

// Reads a packet without its tag. False, with the reason in Error, for a packet shorter than the
// header, a header that is not digits where digits belong, or a length field that does not
// match the data carried.
bool ParseFileChunkPacket(const QByteArray& Packet, FileChunkPacket& Result, QString& Error);
