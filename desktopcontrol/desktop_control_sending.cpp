// Everything the component sends to a peer goes through the guarded send (secure_pack_send.h);
// the small senders on top of it.
#include "desktopcontrol/zrtc_desktop_control.h"

#include "desktopcontrol/secure_pack_send.h"
#include "transport/peer_interface.h"
#include "transport/protocol/peer_codec.h"

bool TZRTCDesktopControl::SecureSendPackToPeer(const QString& idPeer, TPackType SendType, const QString& msg_txt,
                                               uint64_t& datachannel, bool CreateDataChannel,
                                               const QByteArray& msg_data, int MSTimeOut) {
    const TSecurePack pack{.idPeer = idPeer,
                           .SendType = SendType,
                           .msg_txt = msg_txt,
                           .CreateDataChannel = CreateDataChannel,
                           .msg_data = msg_data,
                           .MSTimeOut = MSTimeOut};
    return SecureSendPack(FBound.SendLink(), pack, datachannel);
}

bool TZRTCDesktopControl::SendText(const char* Operation, const QString& idPeer, const QString& Text, bool ErrorLine) {
    return FBound.SendText(Operation, idPeer, Text, ErrorLine);
}

bool TZRTCDesktopControl::ResponceContactToHost(const QString& idHost) {
    return SendText("ResponceContactToHost", idHost, EncodePeerMessage(peer_message::ContactAnswer{}), false);
}

void TZRTCDesktopControl::SendLoginCMD(const QString& idHost, const QString& Username, const QString& Passwrod) {
    if (!GetClientWebRTC() || !GetPeer(idHost))
        return;
    SendText("SendLoginCMD", idHost, EncodePeerMessage(peer_message::LoginRequest{Username, Passwrod}), true);
}

void TZRTCDesktopControl::SendChatMessage(const QString& idDest, const QString& Msg) { FChat.Send(idDest, Msg); }

bool TZRTCDesktopControl::PeerAcceptJSON(const QString& idPeer) {
    const TPeerRef peer = GetPeer(idPeer);
    return peer && peer->GetAllowJSONFileTransfer();
}

bool TZRTCDesktopControl::SendLogonInfoStatusMessage(const QString& idPeer, const QString& Value) {
    if (!PeerAcceptJSON(idPeer))
        return false;
    return SendText("SendLogonInfoStatusMessage", idPeer, EncodePeerMessage(peer_message::LogonQuestion{Value}), true);
}

bool TZRTCDesktopControl::SendSimulateInput(const QString& idPeer, const QString& value, const QString& KeyboardLayout) {
    if (value.isEmpty())
        return false;
    return SendText("SendSimulateInput", idPeer, EncodePeerMessage(peer_message::TypeTextRequest{value, KeyboardLayout}),
                    true);
}
