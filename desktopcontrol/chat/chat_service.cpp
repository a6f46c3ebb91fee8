#include "desktopcontrol/chat/chat_service.h"

#include "desktopcontrol/secure_pack_send.h"
#include "desktopcontrol/session/session_binding.h"
#include "desktopcontrol/session/session_event_table.h"
#include "desktopcontrol/session/session_log.h"
#include "foundation/exception_text.h"
#include "transport/peer_interface.h"

ChatService::ChatService(SessionParts Parts) : FParts(Parts) {}

ChatService::~ChatService() { Close(); }

void ChatService::Close() { FSends.close(); }

void ChatService::Send(const QString& idPeer, const QString& Text) {
    if (!FParts.Binding.Client() || idPeer.isEmpty() || Text.isEmpty())
        return;
    FSends.post([this, idPeer, Text] {
        const TSecurePack pack{.idPeer = idPeer, .SendType = PkT_ChatMSG, .msg_data = Text.toUtf8()};
        uint64_t channel = 0;
        SecureSendPack(FParts.Binding.SendLink(), pack, channel);  // a failure is logged there
    });
}

void ChatService::Received(const std::shared_ptr<IPeer>& Sender, const QByteArray& Data) {
    if (!Sender)
        return;
    FParts.Log.Received("ClientWebRTCReceiveChatMessage", Sender, Data.size());
    try {
        FParts.Events.Current()->Raise(
            control_event::OnReceiveChatMessage{Sender->GetIdPeer(), QString::fromUtf8(Data)});
    } catch (...) {
        FParts.Log.Write(QStringLiteral("[ClientWebRTCReceiveChatMessage] EX ") + CurrentExceptionText(), true);
    }
}
