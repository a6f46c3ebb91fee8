#include "companions/pipe_server_peer_commands.h"

#include "companions/pipe_server.h"
#include "companions/pipe_server_chat_message.h"
#include "companions/pipe_server_command_log.h"
#include "companions/pipe_server_commands.h"
#include "foundation/pipe_json.h"
#include "foundation/wire_path.h"
#include "transport/peer_command.h"
#include "transport/peer_command_text.h"
#include "transport/peer_interface.h"

#include <string>

namespace {

// A text command to a peer as the file transfer sends its own: on the command channel, retried
// for up to three seconds.
bool SendToPeer(IMainFormInterface& form, const QString& peer, const QString& text) {
    if (text.isEmpty())
        return false;
    uint64_t noChannel = 0;
    return form.SecureSendPackToPeer(peer, PkT_TXT, text, noChannel, false, QByteArray(), kSecureSendTimeoutMs);
}

std::shared_ptr<IPeer> FindPeer(IMainFormInterface& form, const QString& id) {
    std::shared_ptr<IPeer> peer;
    if (!form.GetPeer(id, peer))
        return nullptr;
    return peer;
}

}  // namespace

// A transfer of a host this program reaches only through its desktop viewer runs in that viewer:
// the stop goes there, the one place that can end it and take its partial file away.
bool StopFileInViewer(const PipeCommand& c, const QString& peerId, const QString& fileId) {
    const auto viaViewer = c.server.hooks().StopFileInViewer;
    if (peerId.isEmpty() || fileId.isEmpty() || !viaViewer || !viaViewer(peerId, fileId))
        return false;
    PipeCommandLog(QStringLiteral("StopFileInViewer ") + peerId + QLatin1Char(' ') + fileId);
    return true;
}

namespace {

// One clipboard file whose transfer the file-transfer viewer stops: a controller of this host is
// told to stop sending it, a host this program controls is stopped here.
void AbortOne(const PipeCommand& c, IMainFormInterface& form, const QString& peerId, const QString& fileId) {
    const std::shared_ptr<IPeer> peer = FindPeer(form, peerId);
    if (!peer) {
        StopFileInViewer(c, peerId, fileId);
        return;
    }
    if (peer->GetPeerType() == TPType_Control)
        SendToPeer(form, peerId, PeerCommandToText({.Command = PeerCommandType::STCLFI, .FileId = fileId}));
    else
        form.StopTransferFile(fileId, QLatin1Char('Q'), QLatin1Char('C'));
}

}  // namespace

void ForwardChatMessage(const PipeCommand& c) {
    const std::optional<ChatMessageForPeer> chat = BuildChatMessageForPeer(c.json);
    if (!chat)
        return;
    PipeCommandLog(QStringLiteral(" msgtopeer=") + chat->receiver);
    if (chat->message.isEmpty()) {
        PipeCommandLog(QStringLiteral("GC_SENDCHATMSG JsonMSG EX message not built"), true);
        return;
    }
    const PipeServerHooks hooks = c.server.hooks();
    const auto& send = chat->toViewer ? hooks.SendChatMSGByDeskViewer : hooks.SendChatMSGToPeer;
    if (!send) {
        PipeCommandLog(c.command + QStringLiteral(" not handled: nothing receives it"));
        return;
    }
    send(chat->receiver, chat->message);
}

// The viewer names the peer at the top ("$.peer"); a viewer that names it per file instead is
// understood too.
void AbortClipboardFiles(const PipeCommand& c) {
    const std::size_t count = c.json.childCount("$.files");
    const QString peer = c.json.textOr("$.peer");
    for (std::size_t k = 0; k < count; ++k) {
        const std::string at = "$.files[" + std::to_string(k) + "].";
        const QString id = c.json.textOr(at + "id");
        const QString filePeer = peer.isEmpty() ? c.json.textOr(at + "peer") : peer;
        if (id.isEmpty() || filePeer.isEmpty())
            continue;
        c.server.withForm([&](IMainFormInterface& form) { AbortOne(c, form, filePeer, id); });
    }
}

void FetchClipboardFile(const PipeCommand& c) {
    const QString peerId = c.json.textOr("$.peer");
    const QString completePath = c.json.textOr("$.completepath");
    const QString fileSize = c.json.textOr("$.filesize");
    c.server.withForm([&](IMainFormInterface& form) {
        PipeCommandLog(QStringLiteral("[RECLFI] StartThreadPrepareToRequestRemoteFiles: %1 - %2 from %3")
                           .arg(completePath, fileSize, peerId));
        const QString wirePath = LocalPathToWire(completePath);
        if (const std::shared_ptr<IPeer> peer = FindPeer(form, peerId)) {
            if (peer->GetPeerType() == TPType_Host) {
                form.StartThreadPrepareToRequestRemoteFiles({wirePath + QLatin1Char('|') + fileSize + QLatin1Char('|')}, peerId,
                                                            QString(), QStringLiteral("PC"), false, true);
            } else {
                // The controller pushes what is asked for: only that push is taken here.
                form.ExpectClipboardFile(peerId, wirePath);
                const PeerCommand request{.Command = PeerCommandType::RCPFILE, .Fname = wirePath, .DeviceType = QStringLiteral("PC")};
                SendToPeer(form, peerId, PeerCommandForPeer(request, peer->GetAllowJSONFileTransfer()));
            }
            return;
        }
        PipeCommandLog(QStringLiteral("[RECLFI] host "));
        const auto viaViewer = c.server.hooks().SendReceiveFileAndSendToCliboard;
        if (viaViewer && viaViewer(peerId, wirePath, PipeIntOrZero(fileSize)))
            PipeCommandLog(QStringLiteral("RECLFI SendReceiveFileAndSendToCliboard ") + completePath);
    });
}
