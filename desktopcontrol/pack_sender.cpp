#include "desktopcontrol/pack_sender.h"

#include "transport/peer_interface.h"

namespace {

struct TPackPayload {
    const QString& Text;
    uint64_t Channel;
    const QByteArray& Data;
};

using TPackSend = bool (*)(IPeer& Peer, const TPackPayload& Payload);

// By TPackType, in its order.
constexpr TPackSend kPackSends[] = {
    [](IPeer& p, const TPackPayload& m) { return p.SendDataToPeer(m.Text); },                       // PkT_TXT
    [](IPeer& p, const TPackPayload& m) { return p.SendClipboard(m.Data.left(kClipboardPacketLimit)); },  // PkT_CLipTXT
    [](IPeer& p, const TPackPayload& m) { return p.SendClipboardHDROP(m.Data); },                   // PkT_ClipFile
    [](IPeer& p, const TPackPayload& m) { return m.Channel != 0 && p.SendDataToPeer(m.Data, m.Channel); },  // PkT_FileChunk
    [](IPeer& p, const TPackPayload& m) { return p.SendIconToPeer(m.Data); },                       // PkT_Icon
    [](IPeer& p, const TPackPayload& m) { return p.SendDesktopEvent(m.Data); },                     // PkT_DesktopEvent
    [](IPeer& p, const TPackPayload& m) { return p.SendChatMessage(m.Data); },                      // PkT_ChatMSG
    [](IPeer& p, const TPackPayload& m) { return p.SendFileToPrinter(m.Data); },                    // PkT_FileToPrintChunk
    [](IPeer& p, const TPackPayload& m) { return p.SendFileListToPeer(m.Data); },                   // PkT_FileList
    [](IPeer& p, const TPackPayload& m) { return p.SendFileListToPeer(m.Data); },                   // PkT_FileListOO
};
static_assert(std::size(kPackSends) == size_t(PkT_FileListOO) + 1);

}  // namespace

bool SendPackOnce(IPeer& Peer, TPackType SendType, const QString& Text, uint64_t Channel, const QByteArray& Data) {
    if (size_t(SendType) >= std::size(kPackSends))
        return false;
    return kPackSends[SendType](Peer, TPackPayload{Text, Channel, Data});
}
