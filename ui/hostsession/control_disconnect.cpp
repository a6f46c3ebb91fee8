#include "ui/hostsession/control_disconnect.h"

#include "foundation/exception_text.h"
#include "foundation/program_log.h"
#include "transport/protocol/peer_codec.h"

QString ControlCloseCode(CT_TReasonsToDisconnect reason) {
    using enum CT_TReasonsToDisconnect;
    using Why = peer_message::ConnectionClosing::Reason;
    const auto closing = [](Why Reason) { return EncodePeerMessage(peer_message::ConnectionClosing{Reason}); };
    switch (reason) {
    case toUpdate: return closing(Why::ToUpdate);
    case toRestart: return closing(Why::ToRestart);
    case toDisconnect: return closing(Why::Closed);
    case toIstallService: return closing(Why::ToInstallService);
    case toChangeDisplaySettings: return closing(Why::ToChangeDisplay);
    case toRestartSystem: return closing(Why::ToRestartSystem);
    case toRefreshConnection:
    case toChangeServer: break;
    }
    return {};
}

namespace {

void SendCloseCode(const QString& id, CT_TReasonsToDisconnect reason, const HostSessionLinks& links) {
    const QString code = ControlCloseCode(reason);
    if (code.isEmpty() || !links.sendPack)
        return;
    // A failed send (closed connection, time-out) still lets the call end below.
    links.sendPack(id, PkT_TXT, code, QByteArray(), kCloseCodeTimeoutMs);
    GF_WriteLog(QStringLiteral("[DisconnectControl]: SendDataToPeer ") + code, false);
}

}  // namespace

void DisconnectControl(const QString& id, CT_TReasonsToDisconnect reason, const HostSessionLinks& links,
                       const std::function<void(const QString& id)>& peerMissing) {
    try {
        if (links.containPeer && links.containPeer(id)) {
            SendCloseCode(id, reason, links);
        } else {
            GF_WriteLog(QStringLiteral("[DisconnectControl]: Peer not found ") + id, false);
            if (peerMissing)
                peerMissing(id);
        }
    } catch (...) {
        GF_WriteLog(QStringLiteral("[DisconnectControl] EX ") + CurrentExceptionText(), false);
    }
    if (links.reqCloseCall)
        links.reqCloseCall(id);
}

void CloseAllConrtolConnection(CT_TReasonsToDisconnect reason, const HostSessionLinks& links,
                               const std::function<void(const QString& id)>& peerMissing) {
    const std::vector<IControlPCPtr> controls = links.controls ? links.controls() : std::vector<IControlPCPtr>{};
    for (const IControlPCPtr& control : controls)
        if (control)
            DisconnectControl(control->GetIdRemote(), reason, links, peerMissing);
    GF_WriteLog(QStringLiteral("[CloseAllConrtolConnection]  done "), false);
}
