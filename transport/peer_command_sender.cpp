#include "transport/peer_command_sender.h"

bool SendPeerCommand(ITransferSession& desktopControl, const QString& idPeer, const PeerCommand& command,
                     PeerCommandForm form, QString* sentText) {
    const bool json = form == PeerCommandForm::AsPeerTakes && desktopControl.PeerAcceptJSON(idPeer);
    const QString text = PeerCommandForPeer(command, json);
    if (sentText)
        *sentText = text;
    return SendPeerText(desktopControl, idPeer, text);
}

bool SendPeerText(ITransferSession& desktopControl, const QString& idPeer, const QString& text) {
    if (text.isEmpty())
        return false;
    uint64_t noChannel = 0;
    return desktopControl.SecureSendPackToPeer(idPeer, PkT_TXT, text, noChannel, false, QByteArray(),
                                               kSecureSendTimeoutMs);
}
