#include "transport/data_channel_dispatcher.h"

#include "foundation/program_log.h"
#include "transport/boundary_guard.h"
#include "transport/data_channel_messages.h"
#include "transport/peer_interface.h"
#include "transport/webrtc_client_interface.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <utility>

namespace {

using TPeerRef = std::shared_ptr<IPeer>;

template <class Event, class... Args>
void Raise(const Event& event, Args&&... args) {
    if (event)
        event(std::forward<Args>(args)...);
}

void RaiseText(const TWebRtcClientEvents& Events, const TPeerRef& Peer, const QByteArray& Rest) {
    Raise(Events.OnReceiveData, Peer, QString::fromUtf8(Rest));
}

// A known list type picks the event and is cut off; any other stays in front of the list.
void RaiseFilesList(const TWebRtcClientEvents& Events, const TPeerRef& Peer, const QByteArray& Rest) {
    switch (FirstUtf8Char(Rest, QLatin1Char('X')).unicode()) {
    case 'D':
        return Raise(Events.OnReceiveFilesDeleted, Peer, Rest.mid(1));
    case 'L':
        return Raise(Events.OnReceiveFilesList, Peer, Rest.mid(1));
    case 'R':
        return Raise(Events.OnReceiveFilesToDelete, Peer, Rest.mid(1));
    case 'S':
        return Raise(Events.OnReceiveFilesToSend, Peer, Rest.mid(1));
    default:
        return Raise(Events.OnReceiveFilesList, Peer, Rest);
    }
}

void RaiseFilesListOO(const TWebRtcClientEvents& Events, const TPeerRef& Peer, const QByteArray& Rest) {
    const QChar listType = FirstUtf8Char(Rest, QLatin1Char('X'));
    if (listType != QLatin1Char('X'))
        Raise(Events.OnReceiveFilesListFOO, Peer, listType, Rest.mid(1));
}

// Newer peers put one byte more in front of the clipboard bytes.
void RaiseClipboard(const TWebRtcClientEvents& Events, const TPeerRef& Peer, const QByteArray& Rest) {
    Raise(Events.OnReceiveCliBoard, Peer, Peer->Info().FullversionRemote > ClipboardExtraByteVersion ? Rest.mid(1) : Rest);
}

// One piece of a clipboard text (after a 0x00 byte): UTF-16LE, the piece marker ('C' more
// follows, 'E' last) first. Pieces gather in the peer's cache up to the largest clipboard text
// taken, and the whole text is raised once, on the last piece: raising the text so far on every
// piece copied it over and over. A text that grows past the limit is dropped whole.
constexpr qsizetype kMaxClipboardChars = 16 * 1024 * 1024;
const QString kClipboardTooLong(1, QChar(0xFFFF));  // a noncharacter: never part of a real text

void RaiseClipboardPiece(const TWebRtcClientEvents& Events, const TPeerRef& Peer, const QByteArray& Rest) {
    if (!Events.OnReceiveCliBoard)
        return;
    QStringDecoder decode(QStringDecoder::Utf16LE);
    const QString text = decode(Rest.mid(1));
    if (text.isEmpty())
        return;
    const bool lastPiece = text.front() == QLatin1Char('E');
    // The pieces are gathered, and the cache emptied after the last, in one step each, so that
    // pieces arriving on two threads never lose each other.
    QString cache;
    bool droppedNow = false;
    Peer->UpdateInfo([&](TPeerInfo& info) {
        if (info.ClipboardCache != kClipboardTooLong) {
            info.ClipboardCache += QStringView(text).mid(1);
            if (info.ClipboardCache.size() > kMaxClipboardChars) {
                info.ClipboardCache = kClipboardTooLong;
                droppedNow = true;
            }
        }
        if (lastPiece)
            cache = std::exchange(info.ClipboardCache, QString());
    });
    if (droppedNow)
        GF_WriteLog(QStringLiteral("[RaiseClipboardPiece] clipboard text longer than %1 characters dropped")
                        .arg(kMaxClipboardChars),
                    true);
    if (!lastPiece || cache == kClipboardTooLong)
        return;
    QStringEncoder encode(QStringEncoder::Utf16LE);
    Events.OnReceiveCliBoard(Peer, encode(cache));
}

void RaisePrintChunk(const TWebRtcClientEvents& Events, const TPeerRef& Peer, const QByteArray& Rest) {
    TPrintChunk chunk;
    if (ParsePrintChunk(Rest, chunk))
        Raise(Events.OnReceiveFileToPrint, Peer, chunk.IdFile, chunk.Chunk, chunk.NumChunk, chunk.ChunkSize,
              chunk.Checksum, chunk.Data);
}

template <TWebRtcClientEvents::TOnReceiveBytes TWebRtcClientEvents::*Event>
void RaiseBytes(const TWebRtcClientEvents& Events, const TPeerRef& Peer, const QByteArray& Rest) {
    Raise(Events.*Event, Peer, Rest);
}

// Every message kind a peer sends: its tag, and the handler that decodes the rest (the message
// without its tag) and raises the matching event. A new kind is one row and its handler.
struct MessageKind {
    char Tag;
    void (*Handle)(const TWebRtcClientEvents& Events, const TPeerRef& Peer, const QByteArray& Rest);
};

constexpr MessageKind kMessageKinds[] = {
    {DataChannelTag::Text, RaiseText},
    {DataChannelTag::FileChunk, RaiseBytes<&TWebRtcClientEvents::OnReceiveDataByte>},
    {DataChannelTag::FilesList, RaiseFilesList},
    {DataChannelTag::DesktopEvent, RaiseBytes<&TWebRtcClientEvents::OnReceiveDesktopEvent>},
    {DataChannelTag::Clipboard, RaiseClipboard},
    {DataChannelTag::Chat, RaiseBytes<&TWebRtcClientEvents::OnReceiveChatMessage>},
    {DataChannelTag::ScreenIcon, RaiseBytes<&TWebRtcClientEvents::OnReceiveCustomScreenIcon>},
    {DataChannelTag::FilesListOO, RaiseFilesListOO},
    {DataChannelTag::PrintChunk, RaisePrintChunk},
    {DataChannelTag::ClipboardHDROP, RaiseBytes<&TWebRtcClientEvents::OnReceiveCliBoardHDROP>},
    {DataChannelTag::ClipboardPiece, RaiseClipboardPiece},
};

}  // namespace

void DispatchDataChannelMessage(IWebrtcClient& Client, const std::shared_ptr<IPeer>& Peer, const uint8_t* Data,
                                int32_t Size) {
    if (Data == nullptr || Size <= 0 || !Peer)
        return;
    // A message that cannot be decoded, or a handler that fails on it, costs that message only:
    // the library's thread and the channel go on.
    RunGuarded([&Client](const QString& line) { Client.WriteClientLog(line); }, "DataChannelDispatcher.Dispatch", [&] {
        const char tag = char(Data[0]);
        for (const MessageKind& kind : kMessageKinds) {
            if (kind.Tag != tag)
                continue;
            const TWebRtcClientEventsPtr events = Client.Events();
            kind.Handle(*events, Peer, QByteArray(reinterpret_cast<const char*>(Data) + 1, Size - 1));
            return;
        }
        // not a tag of ours
    });
}
