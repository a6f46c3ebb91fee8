#include "desktopcontrol/received_peer_bytes.h"

#include <QStringDecoder>

namespace {

// The first full version whose clipboard texts travel as UTF-16.
constexpr int32_t kLastUtf8ClipboardVersion = 40301001;

uint32_t HighByteFirst(const QByteArray& Data, qsizetype At) {
    return uint32_t(uint8_t(Data.at(At))) * 256u + uint32_t(uint8_t(Data.at(At + 1)));
}

}  // namespace

QString DecodeUtf16Le(const QByteArray& Data) {
    QStringDecoder decoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
    return decoder.decode(Data.left(Data.size() - Data.size() % 2));
}

QString DecodeClipboardText(const QByteArray& Data, int32_t FullversionRemote) {
    return FullversionRemote > kLastUtf8ClipboardVersion ? DecodeUtf16Le(Data) : QString::fromUtf8(Data);
}

std::optional<QString> DecodeStrictUtf8(const QByteArray& Data, QString& Error) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(Data);
    if (decoder.hasError()) {
        Error = QStringLiteral("%1 bytes are no valid UTF-8").arg(Data.size());
        return std::nullopt;
    }
    return text;
}

std::optional<TCursorShapePacket> ReadCursorShapePacket(const QByteArray& Data) {
    if (Data.size() <= kCursorShapeHeaderBytes)
        return std::nullopt;
    TCursorShapePacket packet;
    packet.Name = QString::fromLatin1(Data.left(6));
    packet.XHotspot = HighByteFirst(Data, 6);
    packet.YHotspot = HighByteFirst(Data, 8);
    packet.Png = Data.mid(kCursorShapeHeaderBytes);
    return packet;
}
