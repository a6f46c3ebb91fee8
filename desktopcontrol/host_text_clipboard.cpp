// Host side: a controller's clipboard requests: the host's clipboard text sent to it, and its paste
// requests handed to the program.
#include "desktopcontrol/host_text_handlers.h"

#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/string_utils.h"
#include "transport/data_channel_messages.h"
#include "transport/peer_interface.h"

namespace {

// Peers up to this full version read a clipboard text as UTF-8, newer ones as UTF-16LE.
constexpr int32_t kLastUtf8ClipboardVersion = 40301001;

void RaiseClipboardRequest(const THostTextCall& Call, const QString& Format) {
    Call.Control.Events()->Raise(control_event::OnReceiveClipboard{Call.Sender, Format, QString()});
}

}  // namespace

void HostSendClipboard(const peer_message::ClipboardRequest&, const THostTextCall& Call) {
    const std::shared_ptr<IPeer> peer = Call.HeldPeer();
    if (!peer)
        return;
    const TPeerInfo info = Call.Sender->Info();
    if (!info.ShareClipboard) {
        Call.Log(QStringLiteral("[ClientWebRTCReceiveData]: GetClip refused: ") + Call.Id +
                     QStringLiteral(" does not share the clipboard"),
                 true);
        return;
    }
    const QByteArray utf8 = Call.Control.GetClibBoard();
    if (utf8.isEmpty())
        return;
    // Written as the program writes copied text to each peer, which reads it by the same rule.
    const int32_t version = info.FullversionRemote;
    const QByteArray text = version <= kLastUtf8ClipboardVersion ? utf8 : TextToUtf16LeBytes(QString::fromUtf8(utf8));
    if (version > ClipboardExtraByteVersion)
        Call.Control.SecureSendClipboardToPeer(Call.Id, text, kSecureSendTimeoutMs);
    else
        peer->SendClipboard(text);
}

void HostClipboardFilesRequest(const peer_message::ClipboardFilesRequest&, const THostTextCall& Call) {
    if (Call.HeldPeer())
        Call.Log(QStringLiteral("[ClientWebRTCReceiveData]: idPeer: ") + Call.Id);
}

void HostReadClipboardRequest(const peer_message::ClipboardReadRequest&, const THostTextCall& Call) {
    if (Call.HeldPeer())
        RaiseClipboardRequest(Call, QStringLiteral("READ"));
}

// The viewer's paste request ("DOSPEPASTE") is reported with the same format word as the host's
// own "ACSPEPASTE": the program reads both alike.
void HostSpecialPasteRequest(const peer_message::SpecialPasteRequest&, const THostTextCall& Call) {
    if (Call.HeldPeer())
        RaiseClipboardRequest(Call, QStringLiteral("ACSPEPASTE"));
}
