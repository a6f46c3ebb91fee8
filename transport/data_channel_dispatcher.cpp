#include "transport/data_channel_dispatcher.h"

#include "foundation/program_log.h"
#include "transport/boundary_guard.h"
#include "transport/data_channel_messages.h"
#include "transport/protocol/received_peer_data.h"
#include "transport/peer_interface.h"
#include "transport/webrtc_client_interface.h"

#include <QStringEncoder>
#include <utility>

namespace {

using TPeerRef = std::shared_ptr<IPeer>;

// Pieces of a clipboard text gather in the peer's cache up to the largest clipboard text taken,
// and the whole text is routed once, on the last piece: routing the text so far on every piece
// copied it over and over. A text that grows past the limit is dropped whole.
constexpr qsizetype kMaxClipboardChars = 16 * 1024 * 1024;
const QString kClipboardTooLong(1, QChar(0xFFFF));  // a noncharacter: never part of a real text

void GatherClipboardPiece(const DataChannelRouter& Router, const TPeerRef& Peer, const received::ClipboardPiece& Piece) {
    if (!Router.Handles<received::Clipboard>())
        return;
    // The pieces are gathered, and the cache emptied after the last, in one step each, so that
    // pieces arriving on two threads never lose each other.
    QString cache;
    bool droppedNow = false;
    Peer->UpdateInfo([&](TPeerInfo& info) {
        if (info.ClipboardCache != kClipboardTooLong) {
            info.ClipboardCache += Piece.Text;
            if (info.ClipboardCache.size() > kMaxClipboardChars) {
                info.ClipboardCache = kClipboardTooLong;
                droppedNow = true;
            }
        }
        if (Piece.Last)
            cache = std::exchange(info.ClipboardCache, QString());
    });
    if (droppedNow)
        GF_WriteLog(QStringLiteral("[RaiseClipboardPiece] clipboard text longer than %1 characters dropped")
                        .arg(kMaxClipboardChars),
                    true);
    if (!Piece.Last || cache == kClipboardTooLong)
        return;
    QStringEncoder encode(QStringEncoder::Utf16LE);
    Router.Route(Peer, received::Clipboard{encode(cache)});
}

}  // namespace

void DispatchDataChannelMessage(IWebrtcClient& Client, const std::shared_ptr<IPeer>& Peer, const uint8_t* Data,
                                int32_t Size) {
    if (Data == nullptr || Size <= 0 || !Peer)
        return;
    // A message that cannot be decoded, or a handler that fails on it, costs that message only:
    // the library's thread and the channel go on.
    RunGuarded([&Client](const QString& line) { Client.WriteClientLog(line); }, "DataChannelDispatcher.Dispatch", [&] {
        const TWebRtcClientEventsPtr events = Client.Events();
        if (!events->Received)
            return;
        // Not copied here: the decoder copies the payload once, cut off its tag.
        const std::optional<ReceivedPeerData> message = DecodeDataChannelMessage(
            QByteArray::fromRawData(reinterpret_cast<const char*>(Data), Size), Peer->Info().FullversionRemote);
        if (!message)
            return;
        if (const auto* piece = std::get_if<received::ClipboardPiece>(&*message))
            GatherClipboardPiece(*events->Received, Peer, *piece);
        else
            events->Received->Route(Peer, *message);
    });
}
