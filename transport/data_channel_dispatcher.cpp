#include "transport/data_channel_dispatcher.h"

#include "transport/boundary_guard.h"
#include "transport/data_channel_messages.h"
#include "transport/peer_interface.h"
#include "transport/webrtc_client_interface.h"

namespace {

// '2': a known list type picks the event and is cut off; any other stays in front of the list.
void DispatchFilesList(IWebrtcClient& Client, const std::shared_ptr<IPeer>& Peer, const QByteArray& Rest) {
    switch (FirstUtf8Char(Rest, QLatin1Char('X')).unicode()) {
    case 'D':
        Client.DoReceiveFilesDeleted(Peer, Rest.mid(1));
        return;
    case 'L':
        Client.DoReceiveFilesList(Peer, Rest.mid(1));
        return;
    case 'R':
        Client.DoReceiveFilesToDelete(Peer, Rest.mid(1));
        return;
    case 'S':
        Client.DoReceiveFilesToSend(Peer, Rest.mid(1));
        return;
    default:
        Client.DoReceiveFilesList(Peer, Rest);
    }
}

void DispatchFilesListOO(IWebrtcClient& Client, const std::shared_ptr<IPeer>& Peer, const QByteArray& Rest) {
    const QChar listType = FirstUtf8Char(Rest, QLatin1Char('X'));
    if (listType == QLatin1Char('X'))
        return;
    Client.DoReceiveFilesListFOO(Peer, listType, Rest.mid(1));
}

void DispatchPrintChunk(IWebrtcClient& Client, const std::shared_ptr<IPeer>& Peer, const QByteArray& Rest) {
    TPrintChunk chunk;
    if (!ParsePrintChunk(Rest, chunk))
        return;
    Client.DoReceiveFileToPrint(Peer, chunk.IdFile, chunk.Chunk, chunk.NumChunk, chunk.ChunkSize, chunk.Checksum,
                                chunk.Data);
}

}  // namespace

void DispatchDataChannelMessage(IWebrtcClient& Client, const std::shared_ptr<IPeer>& Peer, const uint8_t* Data,
                                int32_t Size) {
    // A message that cannot be decoded, or a handler that fails on it, costs that message only:
    // the library's thread and the channel go on.
    RunGuarded([&Client](const QString& line) { Client.WriteClientLog(line); }, "DataChannelDispatcher.Dispatch", [&] {
        if (Data == nullptr || Size <= 0 || !Peer)
            return;
        const QByteArray message(reinterpret_cast<const char*>(Data), Size);
        const QByteArray rest = message.mid(1);
        switch (message.front()) {
        case DataChannelTag::Text:
            Client.DoReceiveData(Peer, QString::fromUtf8(rest));
            return;
        case DataChannelTag::FileChunk:
            Client.DoReceiveDataByte(Peer, rest);
            return;
        case DataChannelTag::FilesList:
            DispatchFilesList(Client, Peer, rest);
            return;
        case DataChannelTag::DesktopEvent:
            Client.DoReceiveDesktopEvent(Peer, rest);
            return;
        case DataChannelTag::Clipboard:
            // Newer peers put one byte more in front of the clipboard bytes.
            Client.DoReceiveClipboard(Peer,
                                      Peer->GetFullversionRemote() > ClipboardExtraByteVersion ? rest.mid(1) : rest);
            return;
        case DataChannelTag::Chat:
            Client.DoReceiveChatMessage(Peer, rest);
            return;
        case DataChannelTag::ScreenIcon:
            Client.DoReceiveCustomScreenIcon(Peer, rest);
            return;
        case DataChannelTag::FilesListOO:
            DispatchFilesListOO(Client, Peer, rest);
            return;
        case DataChannelTag::PrintChunk:
            DispatchPrintChunk(Client, Peer, rest);
            return;
        case DataChannelTag::ClipboardHDROP:
            Client.DoReceiveClipboardHDROP(Peer, rest);
            return;
        case DataChannelTag::ClipboardPiece:
            Client.DoReceiveClipboardEX(Peer, message.mid(2));
            return;
        default:
            return;  // not a tag of ours
        }
    });
}
