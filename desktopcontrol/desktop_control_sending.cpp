// Everything the component sends to a peer goes through the guarded send (secure_pack_send.h);
// the small senders on top of it, and the local clipboard the host sends from.
#include "desktopcontrol/zrtc_desktop_control.h"

#include "desktopcontrol/main_thread_check.h"
#include "desktopcontrol/secure_pack_send.h"
#include "foundation/main_thread_call.h"
#include "platform/clipboard.h"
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

bool TZRTCDesktopControl::SecureSendClipboardToPeer(const QString& idPeer, const QByteArray& data, int MSTimeOut) {
    return SecureSendClipboard(FBound.SendLink(), idPeer, data, MSTimeOut);
}

bool TZRTCDesktopControl::SendText(const char* Operation, const QString& idPeer, const QString& Text, bool ErrorLine) {
    if (Text.isEmpty())
        return false;  // a message the codec could not write (logged there)
    try {
        uint64_t channel = 0;
        return SecureSendPackToPeer(idPeer, PkT_TXT, Text, channel, false, QByteArray(), kSecureSendTimeoutMs);
    } catch (...) {
        WriteLog(QStringLiteral("[%1] EX ").arg(QLatin1String(Operation)) + CurrentExceptionText(), ErrorLine, false);
        return false;
    }
}

bool TZRTCDesktopControl::SendContactToControl(const QString& idControl) {
    return SendText("SendContactToControl", idControl, EncodePeerMessage(peer_message::ContactProbe{}), false);
}

bool TZRTCDesktopControl::ResponceContactToHost(const QString& idHost) {
    return SendText("ResponceContactToHost", idHost, EncodePeerMessage(peer_message::ContactAnswer{}), false);
}

void TZRTCDesktopControl::SendActiveSpecialPaste(const TPeerRef& Peer) {
    if (Peer)
        SendText("SendActiveSpecialPaste", Peer->GetIdPeer(), EncodePeerMessage(peer_message::SpecialPasteRequest{}), true);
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

// --- The local clipboard ---------------------------------------------------------------------

QByteArray TZRTCDesktopControl::ReadClipboardText(IClipboard& Clipboard) {
    QByteArray text;
    if (!Clipboard.Open()) {
        WriteLog(QStringLiteral("[GetClibBoard] EX2: the clipboard cannot be opened"), true, false);
        return text;
    }
    try {
        text = Clipboard.Text().toUtf8();
    } catch (...) {
        WriteLog(QStringLiteral("[GetClibBoard] EX1: ") + CurrentExceptionText(), true, false);
        text.clear();
    }
    try {
        Clipboard.Close();
    } catch (...) {
        WriteLog(QStringLiteral("[GetClibBoard] EX2: ") + CurrentExceptionText(), true, false);
    }
    return text;
}

QByteArray TZRTCDesktopControl::GetClibBoard() {
    const std::shared_ptr<IClipboard> clipboard = ProgramClipboard::get();
    if (!clipboard) {
        WriteLog(QStringLiteral("[GetClibBoard] EX2: no clipboard in this process"), true, false);
        return {};
    }
    // A windowing clipboard is read on the main thread; the caller, a worker as a rule, waits.
    if (!clipboard->RunsOnMainThread() || IsMainThread())
        return ReadClipboardText(*clipboard);
    QByteArray text;
    RunOnMainThreadAndWait([&] { text = ReadClipboardText(*clipboard); });
    return text;
}
