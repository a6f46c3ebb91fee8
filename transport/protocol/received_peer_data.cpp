#include "transport/protocol/received_peer_data.h"

#include <QStringDecoder>

namespace {

// A known list type picks the kind and is cut off; any other stays in front of the list.
ReceivedPeerData ReadFilesList(const QByteArray& Rest) {
    switch (FirstUtf8Char(Rest, QLatin1Char('X')).unicode()) {
    case 'D': return received::FilesDeleted{Rest.mid(1)};
    case 'L': return received::FilesList{Rest.mid(1)};
    case 'R': return received::FilesToDelete{Rest.mid(1)};
    case 'S': return received::FilesToSend{Rest.mid(1)};
    default: return received::FilesList{Rest};
    }
}

// After a 0x00 byte: UTF-16LE, the piece marker ('C' more follows, 'E' last) first.
std::optional<ReceivedPeerData> ReadClipboardPiece(const QByteArray& Rest) {
    QStringDecoder decode(QStringDecoder::Utf16LE);
    const QString text = decode(Rest.mid(1));
    if (text.isEmpty())
        return std::nullopt;
    return received::ClipboardPiece{text.mid(1), text.front() == QLatin1Char('E')};
}

}  // namespace

std::optional<ReceivedPeerData> DecodeDataChannelMessage(const QByteArray& Message, int32_t PeerVersion) {
    if (Message.isEmpty())
        return std::nullopt;
    // A deep copy: Message may be the library's buffer, gone after the callback.
    const QByteArray rest(Message.constData() + 1, Message.size() - 1);
    switch (Message.front()) {
    case DataChannelTag::Text: return received::Text{QString::fromUtf8(rest)};
    case DataChannelTag::FileChunk: return received::FileChunk{rest};
    case DataChannelTag::FilesList: return ReadFilesList(rest);
    case DataChannelTag::DesktopEvent: return received::DesktopEvent{rest};
    case DataChannelTag::Clipboard:
        // Newer peers put one byte more in front of the clipboard bytes.
        return received::Clipboard{PeerVersion > ClipboardExtraByteVersion ? rest.mid(1) : rest};
    case DataChannelTag::Chat: return received::Chat{rest};
    case DataChannelTag::ScreenIcon: return received::PointerIcon{rest};
    case DataChannelTag::FilesListOO: {
        const QChar listType = FirstUtf8Char(rest, QLatin1Char('X'));
        if (listType == QLatin1Char('X'))
            return std::nullopt;
        return received::FilesListOO{listType, rest.mid(1)};
    }
    case DataChannelTag::PrintChunk: {
        TPrintChunk chunk;
        if (!ParsePrintChunk(rest, chunk))
            return std::nullopt;
        return received::PrintChunk{std::move(chunk)};
    }
    case DataChannelTag::ClipboardHDROP: return received::ClipboardFiles{rest};
    case DataChannelTag::ClipboardPiece: return ReadClipboardPiece(rest);
    default: return std::nullopt;  // not a tag of ours
    }
}
